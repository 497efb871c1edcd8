// A play-list body's marks read back in the API's typed-record form, on the play-list entry
// (the play-list folder of code 144) with one body whose marks are added through the index in
// the library's form converted from the API's: each type's detail survives the round trip, a
// missing id reads as not present, a body number outside the bodies is refused by the index;
// and the editor's own mark edit over the conversion.
#include <cstring>
#include <filesystem>
#include <vector>

#include "avindex/agent/tests/avi_content_case.h"
#include "platform/posix/blog.h"

namespace edit_body_records_test {

class AviEditBodyRecords : public AviContentCase {
protected:
    void SetUp() override {
        AviContentCase::SetUp();
        avi_edit_SetState(editor_, 0);
        editor_->head.pFileState->SetState(CS_AviFileState::NORMAL);
        qmf_AviEntryId root = 0, base = 0, ext = 0;
        ASSERT_EQ(qmf_AviApi_GetRootEntry(index(), &root), 0u);
        ASSERT_EQ(qmf_AviApi_AppendPlayListFolderEntry(index(), root, 1, kQmfAviHoldsPlayListFolders,
                                                       kQmfAviNoUserCode, 4, &base),
                  0u);
        ASSERT_EQ(qmf_AviApi_AppendPlayListFolderEntry(index(), base, 1, kQmfAviHoldsPlayListFolders,
                                                       kQmfAviNoUserCode, 4, &entry_),
                  0u);
        ASSERT_EQ(qmf_AviApi_SetFolderCode(index(), entry_, 144), 0u);
        ASSERT_EQ(qmf_AviApi_AppendPlayListFolderEntry(index(), entry_, 1, kQmfAviHoldsPlayListItems,
                                                       kQmfAviNoUserCode, 4, &body_),
                  0u);
        uint32_t modified = 0;
        ASSERT_EQ(qmf_AviApi_GetFolderModificationTime(index(), body_, &modified), 0u);
        ASSERT_EQ(qmf_AviApi_CreateExtensionEntry(index(), body_, 1, kQmfAviNoUserCode, 8, &ext), 0u);
        const uint8_t g[16] = {};
        ASSERT_EQ(qmf_AviApi_CreateExtData205(index(), ext, modified, 0, 13, 0, 0, 0, 0, g), 0u);
        qmf_AviExt205Section1 info{};
        ASSERT_EQ(qmf_AviApi_SetExtData205Section1(index(), ext, &info), 0u);
    }
    void TearDown() override {
        avi_man_CloseAviFiles(editor_->head.pAviFileMan);
        AviContentCase::TearDown();
    }
    uint32_t addMark(const avi_PlayListTypeRecord& record) {
        qmf_AviPlayListMark mark{};
        EXPECT_EQ(avi_edit_ToLibTypeRecord(editor_, &record, &mark), 0u);
        uint32_t id = 0;
        EXPECT_EQ(qmf_AviApi_AddPlayListMark(index(), body_, &mark, &id), 0u);
        return id;
    }
    static bool same(const avi_PlayListTypeRecord& a, const avi_PlayListTypeRecord& b) {
        return a.present == b.present && a.type == b.type && a.format == b.format &&
               std::memcmp(a.flags, b.flags, sizeof a.flags) == 0 && std::memcmp(a.bytes, b.bytes, 3) == 0 &&
               a.subType == b.subType && std::memcmp(a.moreBytes, b.moreBytes, 3) == 0;
    }
    qmf_AviEntryId entry_ = 0;  // the play-list entry
    qmf_AviEntryId body_ = 0;
};

TEST_F(AviEditBodyRecords, EachTypesDetailComesBackInTheApisForm) {
    // the index keeps some of a kind's flags: the first and the last are kept by every kind
    // with flags, and compared
    const avi_PlayListTypeRecord records[] = {
        {1, 1, 0, {1, 1, 0, 0}, {1, 2, 3}, 0, {}},
        {1, 9, 0, {}, {4, 5, 6}, 0, {}},
        {1, 12, 3, {1, 0, 1, 0}, {7, 8, 9}, 0, {}},
        {1, 14, 22, {0, 1, 1, 1}, {10, 11, 12}, 2, {13, 14, 15}},
    };
    std::vector<uint32_t> ids;
    for (const auto& r : records) ids.push_back(addMark(r));
    for (uint32_t i = 0; i < 4; i += 2) {
        const uint32_t two[2] = {ids[i], ids[i + 1]};
        avi_PlayListTypeRecord back[2] = {};
        ASSERT_EQ(avi_edit_GetPlayListMarks(editor_, 1, two, back), 0u) << i;
        for (uint32_t k = 0; k < 2; ++k) {
            avi_PlayListTypeRecord expected = records[i + k];
            EXPECT_EQ(back[k].present, 1u) << i + k;
            EXPECT_EQ(back[k].type, expected.type) << i + k;
            EXPECT_EQ(back[k].format, expected.format) << i + k;
            EXPECT_EQ(std::memcmp(back[k].bytes, expected.bytes, 3), 0) << i + k;
            EXPECT_EQ(back[k].subType, expected.subType) << i + k;
            EXPECT_EQ(std::memcmp(back[k].moreBytes, expected.moreBytes, 3), 0) << i + k;
            EXPECT_EQ(back[k].flags[0], expected.flags[0]) << i + k;
            EXPECT_EQ(back[k].flags[3], expected.flags[3]) << i + k;
        }
    }
    // An id without a mark, and 0, read as not present; a body outside the bodies is refused.
    const uint32_t missing[2] = {ids[3] + 10, 0};
    avi_PlayListTypeRecord back[2] = {};
    back[0].present = back[1].present = 9;
    ASSERT_EQ(avi_edit_GetPlayListMarks(editor_, 1, missing, back), 0u);
    EXPECT_EQ(back[0].present, 0u);
    EXPECT_EQ(back[1].present, 0u);
    EXPECT_NE(avi_edit_GetPlayListMarks(editor_, 2, missing, back), 0u);
    EXPECT_EQ(avi_edit_GetPlayListMarks(editor_, 1, nullptr, back), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_edit_GetPlayListMarks(nullptr, 1, missing, back), AVI_ERR_NULL_HANDLE);
    avi_edit_SetState(editor_, 1);
    EXPECT_EQ(avi_edit_GetPlayListMarks(editor_, 1, missing, back), AVI_ERR_STATE);
    EXPECT_EQ(avi_edit_GetState(editor_), 1u);
}

// The error records of a refused conversion, on a binary log of the case's own.
class AviEditBodyRecordsLog : public AviEditBodyRecords {
protected:
    void SetUp() override {
        AviEditBodyRecords::SetUp();
        std::filesystem::create_directories(sys::host_path("/dev", true));
        posix::blog_install();
        CS_AviLog::Close();
        std::error_code ec;
        std::filesystem::remove(sys::host_path("/dev/blog_avi", true), ec);
        CS_AviLog::Open(nullptr);
    }
    void TearDown() override {
        CS_AviLog::Close();
        std::error_code ec;
        std::filesystem::remove(sys::host_path("/dev/blog_avi", true), ec);
        AviEditBodyRecords::TearDown();
    }
    // The function numbers of the error records written since the last look.
    std::vector<uint32_t> errorFunctions() {
        std::vector<uint32_t> functions;
        const auto all = posix::blog_read_file(sys::host_path("/dev/blog_avi", true));
        for (size_t i = seen_; i < all.size(); ++i) {
            const std::vector<uint8_t>& b = all[i].bytes;
            if (b.size() != 24 || (b[0] | b[1] << 8) != 4099) continue;
            functions.push_back(static_cast<uint32_t>(b[8] | b[9] << 8 | b[10] << 16 | b[11] << 24));
        }
        seen_ = all.size();
        return functions;
    }
    size_t seen_ = 0;
};

// The type's code and the flags of types 1 to 11 are refused as function 398, the detail of
// types 12 and 13 as function 399 and that of types 14 and 15 as function 400.
TEST_F(AviEditBodyRecordsLog, ARefusedDetailIsReportedAsTheFunctionOfItsTypes) {
    const struct {
        avi_PlayListTypeRecord record;
        uint32_t function;
    } cases[] = {
        {{1, 16, 0, {}, {}, 0, {}}, 398},         // no such type
        {{1, 2, 0, {2, 0, 0, 0}, {}, 0, {}}, 398},  // a flag neither 0 nor 1
        {{1, 13, 23, {}, {}, 0, {}}, 399},         // no such format
        {{1, 12, 1, {0, 3, 0, 0}, {}, 0, {}}, 399},  // a format type's flag
        {{1, 14, 0, {}, {}, 0, {}}, 400},          // no such format
        {{1, 15, 1, {}, {}, 3, {}}, 400},          // no such sub-type
    };
    errorFunctions();
    for (const auto& c : cases) {
        qmf_AviPlayListMark mark{};
        EXPECT_EQ(avi_edit_ToLibTypeRecord(editor_, &c.record, &mark), AVI_ERR_RANGE) << c.record.type;
        EXPECT_EQ(errorFunctions(), std::vector<uint32_t>{c.function}) << c.record.type;
    }
}

TEST_F(AviEditBodyRecords, TheApiFormIsCheckedOnItsWayToTheLibrary) {
    qmf_AviPlayListMark mark{};
    const avi_PlayListTypeRecord refused[] = {
        {1, 16, 0, {}, {}, 0, {}},          // no such type
        {1, 0, 0, {}, {}, 0, {}},
        {1, 2, 0, {2, 0, 0, 0}, {}, 0, {}},  // a flag neither 0 nor 1
        {1, 13, 23, {}, {}, 0, {}},         // no such format
        {1, 15, 1, {}, {}, 3, {}},          // no such sub-type
    };
    for (const auto& r : refused) EXPECT_EQ(avi_edit_ToLibTypeRecord(editor_, &r, &mark), AVI_ERR_RANGE) << r.type;
    const avi_PlayListTypeRecord absent{0, 5, 0, {}, {}, 0, {}};
    mark.value = 7;
    ASSERT_EQ(avi_edit_ToLibTypeRecord(editor_, &absent, &mark), 0u);
    EXPECT_EQ(mark.value, 0u) << "not present";
    avi_PlayListTypeRecord back{};
    back.present = 9;
    ASSERT_EQ(avi_edit_FromLibTypeRecord(editor_, &mark, &back), 0u);
    EXPECT_EQ(back.present, 0u);
    EXPECT_EQ(avi_edit_ToLibTypeRecord(editor_, nullptr, &mark), AVI_ERR_RANGE);
}

// The editor's mark edit: the API's record converted and appended to the body, read back in
// the same form, the edit recorded; a record the conversion refuses, or a body outside the
// bodies, breaks the editor with the index to be restored.
TEST_F(AviEditBodyRecords, AMarkAddedByTheEditorReadsBackAndIsRecorded) {
    const avi_DateTime now{540, 2009, 4, 1, 9, 0, 0};
    const avi_PlayListTypeRecord records[2] = {
        {1, 3, 0, {0, 1, 0, 1}, {1, 2, 3}, 0, {}},
        {1, 15, 5, {1, 1, 0, 0}, {4, 5, 6}, 1, {7, 8, 9}},
    };
    uint32_t ids[2] = {};
    for (uint32_t i = 0; i < 2; ++i) ASSERT_EQ(avi_edit_AddPlayListMark(editor_, &now, 1, &records[i], &ids[i]), 0u) << i;
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_NEED_FLUSH);
    avi_PlayListTypeRecord back[2] = {};
    ASSERT_EQ(avi_edit_GetPlayListMarks(editor_, 1, ids, back), 0u);
    for (uint32_t k = 0; k < 2; ++k) {
        EXPECT_TRUE(back[k].present == 1 && back[k].type == records[k].type && back[k].format == records[k].format &&
                    std::memcmp(back[k].bytes, records[k].bytes, 3) == 0 && back[k].subType == records[k].subType &&
                    std::memcmp(back[k].moreBytes, records[k].moreBytes, 3) == 0 &&
                    back[k].flags[3] == records[k].flags[3])
            << k;
    }
    EXPECT_EQ(avi_edit_AddPlayListMark(nullptr, &now, 1, &records[0], &ids[0]), AVI_ERR_NULL_HANDLE);
    editor_->values.modifyState = AVI_MODIFY_COMPLETE;
    const avi_PlayListTypeRecord noSuchType{1, 16, 0, {}, {}, 0, {}};
    struct Refused {
        uint32_t body;
        const avi_PlayListTypeRecord* record;
    } refused[] = {{1, &noSuchType}, {2, &records[0]}, {1, nullptr}};
    for (const Refused& c : refused) {
        EXPECT_EQ(avi_edit_AddPlayListMark(editor_, &now, c.body, c.record, &ids[0]), AVI_ERR_RANGE) << c.body;
        EXPECT_EQ(avi_edit_GetState(editor_), 10u) << "broken";
        EXPECT_EQ(editor_->head.pFileState->GetState(), uint32_t{CS_AviFileState::NEED_ORIGINAL_RESTORE});
        EXPECT_EQ(avi_edit_AddPlayListMark(editor_, &now, 1, &records[0], &ids[0]), AVI_ERR_STATE)
            << "a broken editor admits nothing";
        avi_edit_SetState(editor_, 0);
        editor_->head.pFileState->SetState(CS_AviFileState::NORMAL);
    }
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_COMPLETE) << "no refused edit recorded";
}

// A body's state words: a body without a header answers them without a state record; the
// first body's header is current, and its record's conversion into the API's form is not
// built yet. An item's detail always goes through that conversion.
TEST_F(AviEditBodyRecords, ABodysStateWordsAndItsRecordWhenTheHeaderIsCurrent) {
    qmf_AviEntryId bare = 0;
    ASSERT_EQ(qmf_AviApi_AppendPlayListFolderEntry(index(), entry_, 1, kQmfAviHoldsPlayListItems, kQmfAviNoUserCode, 4,
                                                   &bare),
              0u);
    uint32_t words[3] = {9, 9, 9};
    uint8_t record[64] = {};
    ASSERT_EQ(avi_edit_GetPlayListState(editor_, 2, words, record), 0u);
    EXPECT_TRUE(words[0] == 0 && words[1] == 0 && words[2] == 0) << words[0] << words[1] << words[2];
    EXPECT_EQ(avi_edit_GetPlayListState(editor_, 1, words, record), AVI_SDK_ERR_INTERNAL) << "the record's conversion";
    EXPECT_TRUE(words[1] == 1 && words[2] == 1) << "a header carrying the play list's modification time";
    EXPECT_NE(avi_edit_GetPlayListState(editor_, 3, words, record), 0u) << "no third body";
    EXPECT_EQ(avi_edit_GetPlayListState(editor_, 2, nullptr, record), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_edit_GetPlayListState(nullptr, 2, words, record), AVI_ERR_NULL_HANDLE);

    const uint32_t item[2] = {1, 1}, itemZero[2] = {1, 0};
    EXPECT_EQ(avi_edit_GetPlayListItemDetail(editor_, item, record, nullptr), AVI_SDK_ERR_INTERNAL);
    EXPECT_EQ(avi_edit_GetPlayListItemDetail(editor_, itemZero, record, nullptr), AVI_ERR_RANGE) << "items from 1";
    EXPECT_EQ(avi_edit_GetPlayListItemDetail(editor_, nullptr, record, nullptr), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_edit_GetPlayListItemDetail(nullptr, item, record, nullptr), AVI_ERR_NULL_HANDLE);
    avi_edit_SetState(editor_, 1);
    EXPECT_EQ(avi_edit_GetPlayListState(editor_, 2, words, record), AVI_ERR_STATE);
    EXPECT_EQ(avi_edit_GetPlayListItemDetail(editor_, item, record, nullptr), AVI_ERR_STATE);
    EXPECT_EQ(avi_edit_GetState(editor_), 1u);
}

}  // namespace edit_body_records_test
