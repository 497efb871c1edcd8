// A play-list body's records in the API's forms and the index's, on the play-list entry (the
// play-list folder of code 144) with one body: its marks (each type's detail survives the
// round trip, a missing id reads as not present, a body number outside the bodies is refused
// by the index) and the editor's own mark edit over the conversion; its state written and
// read back through the named record; a movie linked into it and its detail read back through
// the span record; the converters' codes and refusals.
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

// A named record's present flag of 2 stops its conversion behind the id, and a date the
// calendar does not have (2100 has no 29 February) stops it at that date: both 4119 under
// function 397, the fields behind as they were.
TEST_F(AviEditBodyRecordsLog, ARefusedNamedRecordIsFunction397) {
    avi_PlayListNamedRecord named{};
    named.id = 7;
    named.present = 2;
    std::memcpy(named.name, "TESTPL", 6);
    named.type = 2;
    named.kind = 1;
    named.dates[1] = avi_DateTime{0, 2009, 1, 1, 0, 0, 0};
    named.dates[2] = avi_DateTime{0, 2009, 1, 1, 0, 0, 0};
    qmf_AviPlayListStateRecord untouched;
    std::memset(&untouched, 0xA5, sizeof untouched);
    qmf_AviPlayListStateRecord lib = untouched;
    errorFunctions();
    EXPECT_EQ(avi_edit_ToLibNamedRecord(editor_, 1000, 540, &named, &lib), AVI_ERR_RANGE);
    EXPECT_EQ(errorFunctions(), std::vector<uint32_t>{397});
    EXPECT_EQ(lib.value, 7u) << "the id";
    lib.value = untouched.value;
    EXPECT_EQ(std::memcmp(&lib, &untouched, sizeof lib), 0) << "nothing more written";
    // the body's state edit refuses it once, as the converter's
    const avi_DateTime now{540, 2009, 4, 1, 9, 0, 0};
    EXPECT_EQ(avi_edit_SetPlayListState(editor_, &now, 1, &named), AVI_ERR_RANGE);
    EXPECT_EQ(errorFunctions(), std::vector<uint32_t>{397});
    EXPECT_EQ(avi_edit_GetState(editor_), 0u);

    named.present = 1;
    named.dates[2] = avi_DateTime{0, 2100, 2, 29, 0, 0, 0};
    lib = untouched;
    EXPECT_EQ(avi_edit_ToLibNamedRecord(editor_, 1000, 540, &named, &lib), AVI_ERR_RANGE);
    EXPECT_EQ(errorFunctions(), std::vector<uint32_t>{397});
    EXPECT_EQ(lib.info.e, 1000u) << "the first date written";
    EXPECT_EQ(static_cast<int16_t>(lib.info.f), 540);
    EXPECT_EQ(lib.info.i, untouched.info.i) << "stopped at the third";
    EXPECT_EQ(lib.info.j, untouched.info.j);

    named.dates[2] = avi_DateTime{0, 2100, 2, 28, 0, 0, 0};
    lib = untouched;
    ASSERT_EQ(avi_edit_ToLibNamedRecord(editor_, 1000, 540, &named, &lib), 0u);
    EXPECT_EQ(lib.info.a, 4u);
    EXPECT_EQ(lib.info.b, 2u);
    EXPECT_TRUE(errorFunctions().empty());
    avi_PlayListNamedRecord back{};
    ASSERT_EQ(avi_edit_FromLibNamedRecord(editor_, &lib, &back), 0u);
    EXPECT_EQ(back.type, 2u);
    EXPECT_EQ(back.kind, 1u);
    EXPECT_EQ(std::memcmp(back.name, "TESTPL", 6), 0);
    EXPECT_EQ(back.dates[0].td, 540) << "the first date in its own zone";
    EXPECT_TRUE(avi_lib_IsEqualDateTime(&back.dates[2], &named.dates[2]));
    EXPECT_EQ(avi_edit_ToLibNamedRecord(editor_, 0, 0, nullptr, &lib), AVI_ERR_RANGE);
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
    // A record the conversion refuses is refused before the body changes: the editor and the
    // file state stay as they were.
    const avi_PlayListTypeRecord noSuchType{1, 16, 0, {}, {}, 0, {}};
    uint32_t marks = 0;
    ASSERT_EQ(qmf_AviApi_CountPlayListSubItems(index(), body_, &marks), 0u);
    EXPECT_EQ(avi_edit_AddPlayListMark(editor_, &now, 1, &noSuchType, &ids[0]), AVI_ERR_RANGE);
    EXPECT_EQ(avi_edit_GetState(editor_), 0u) << "not broken";
    EXPECT_EQ(editor_->head.pFileState->GetState(), uint32_t{CS_AviFileState::NORMAL});
    const uint32_t again[2] = {ids[1] + 1, 0};
    avi_PlayListTypeRecord none[2] = {};
    ASSERT_EQ(avi_edit_GetPlayListMarks(editor_, 1, again, none), 0u);
    EXPECT_EQ(none[0].present, 0u) << "no mark added";
    // A body outside the bodies, or no record, breaks the editor with the index to be restored.
    struct Refused {
        uint32_t body;
        const avi_PlayListTypeRecord* record;
    } refused[] = {{2, &records[0]}, {1, nullptr}};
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

// A body's state words: a body without a header answers them without a state record; a body
// with a current header gives its state record in the API's form. The index keeps the type
// and kind in its own codes; the first date is the edit's.
TEST_F(AviEditBodyRecords, AStatesNameTypeKindAndDatesReadBack) {
    qmf_AviEntryId bare = 0;
    ASSERT_EQ(qmf_AviApi_AppendPlayListFolderEntry(index(), entry_, 1, kQmfAviHoldsPlayListItems, kQmfAviNoUserCode, 4,
                                                   &bare),
              0u);
    uint32_t words[3] = {9, 9, 9};
    avi_PlayListNamedRecord back{};
    ASSERT_EQ(avi_edit_GetPlayListState(editor_, 2, words, &back), 0u);
    EXPECT_TRUE(words[0] == 0 && words[1] == 0 && words[2] == 0) << words[0] << words[1] << words[2];

    const avi_DateTime now{540, 2009, 4, 1, 9, 30, 15};
    avi_PlayListNamedRecord state{};
    state.id = 7;
    state.present = 1;
    state.bytes[0] = 0x31;
    state.bytes[1] = 0x32;
    state.word = 0x4142;
    std::memcpy(state.name, "PLAYLISTSTATE001", 16);
    state.type = 2;
    state.kind = 1;
    state.words[0] = 0x11111111;
    state.words[1] = 0x22222222;
    state.dates[0] = avi_DateTime{0, 1999, 1, 1, 0, 0, 0};  // the edit's takes its place
    state.dates[1] = avi_DateTime{60, 2008, 12, 31, 23, 59, 58};
    state.dates[2] = avi_DateTime{-300, 2009, 2, 28, 1, 2, 3};
    ASSERT_EQ(avi_edit_SetPlayListState(editor_, &now, 1, &state), 0u);
    EXPECT_EQ(avi_edit_GetState(editor_), 0u);
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_NEED_FLUSH);

    // the index's form: type 4, kind 2, the words swapped, each date as seconds and its zone
    uint32_t items = 0, header = 0, current = 0;
    qmf_AviPlayListStateRecord stored{};
    ASSERT_EQ(qmf_AviApi_GetPlayListState(index(), body_, &items, &header, &current, &stored), 0u);
    EXPECT_EQ(stored.value, 7u);
    EXPECT_EQ(stored.info.a, 4u);
    EXPECT_EQ(stored.info.b, 2u);
    EXPECT_EQ(stored.info.c, 0x22222222u);
    EXPECT_EQ(stored.info.d, 0x11111111u);
    uint32_t edit = 0, second = 0;
    ASSERT_EQ(avi_lib_LocalDateTimeToSec(&now, &edit), 0u);
    ASSERT_EQ(avi_lib_LocalDateTimeToSec(&state.dates[1], &second), 0u);
    EXPECT_EQ(stored.info.e, edit);
    EXPECT_EQ(static_cast<int16_t>(stored.info.f), 540);
    EXPECT_EQ(stored.info.g, second);
    EXPECT_EQ(static_cast<int16_t>(stored.info.h), 60);
    EXPECT_EQ(static_cast<int16_t>(stored.info.j), -300);
    // the header stamped with the play list's modification time, its sections flagged 13
    uint32_t found = 0, modified = 0;
    qmf_AviExt205Header h{};
    qmf_AviEntryId ext = 0;
    ASSERT_EQ(qmf_AviApi_GetExtensionEntryList(index(), body_, 0, 1, &ext), 0u);
    ASSERT_EQ(qmf_AviApi_GetExtData205Header(index(), ext, &found, &h), 0u);
    ASSERT_EQ(qmf_AviApi_GetFolderModificationTime(index(), body_, &modified), 0u);
    EXPECT_EQ(h.stamp, modified);
    EXPECT_EQ(h.sectionFlags, 13u);

    ASSERT_EQ(avi_edit_GetPlayListState(editor_, 1, words, &back), 0u);
    EXPECT_TRUE(words[0] == 0 && words[1] == 1 && words[2] == 1) << words[0] << words[1] << words[2];
    EXPECT_EQ(back.id, 7u);
    EXPECT_EQ(back.present, 1u);
    EXPECT_EQ(back.bytes[0], 0x31u);
    EXPECT_EQ(back.bytes[1], 0x32u);
    EXPECT_EQ(back.word, 0x4142u);
    EXPECT_EQ(std::memcmp(back.name, "PLAYLISTSTATE001", 16), 0);
    EXPECT_EQ(back.type, 2u);
    EXPECT_EQ(back.kind, 1u);
    EXPECT_EQ(back.words[0], 0x11111111u);
    EXPECT_EQ(back.words[1], 0x22222222u);
    EXPECT_TRUE(avi_lib_IsEqualDateTime(&back.dates[0], &now)) << "the edit's date-time";
    EXPECT_TRUE(avi_lib_IsEqualDateTime(&back.dates[1], &state.dates[1]));
    EXPECT_TRUE(avi_lib_IsEqualDateTime(&back.dates[2], &state.dates[2]));

    // A present flag of 2 is refused before the body changes.
    avi_PlayListNamedRecord refused = state;
    refused.present = 2;
    refused.id = 8;
    editor_->values.modifyState = AVI_MODIFY_COMPLETE;
    EXPECT_EQ(avi_edit_SetPlayListState(editor_, &now, 1, &refused), AVI_ERR_RANGE);
    EXPECT_EQ(avi_edit_GetState(editor_), 0u) << "not broken";
    EXPECT_EQ(editor_->head.pFileState->GetState(), uint32_t{CS_AviFileState::NORMAL});
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_COMPLETE);
    ASSERT_EQ(avi_edit_GetPlayListState(editor_, 1, words, &back), 0u);
    EXPECT_EQ(back.id, 7u) << "the state as it was";

    EXPECT_NE(avi_edit_GetPlayListState(editor_, 3, words, &back), 0u) << "no third body";
    EXPECT_EQ(avi_edit_GetPlayListState(editor_, 2, nullptr, &back), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_edit_GetPlayListState(nullptr, 2, words, &back), AVI_ERR_NULL_HANDLE);
    avi_edit_SetState(editor_, 1);
    EXPECT_EQ(avi_edit_GetPlayListState(editor_, 2, words, &back), AVI_ERR_STATE);
    EXPECT_EQ(avi_edit_SetPlayListState(editor_, &now, 1, &state), AVI_ERR_STATE);
    EXPECT_EQ(avi_edit_GetState(editor_), 1u);
}

// A movie linked into the body over its range: its detail reads back present with its kind
// and both positions (40 bits each), the sub-item's length the range's; an item without such
// a sub-item reads as not present. The picture's size comes from the movie's profile when
// the record asks for it.
TEST_F(AviEditBodyRecords, AMovieLinkedIntoTheBodyReadsBackWithItsKindAndRange) {
    const avi_StillDescription still{640, 480, 0x1000};
    avi_ContentRegInfo reg{};
    ASSERT_EQ(avi_edit_MakeStillRegInfo(editor_, &still, "\x02" "100MSDCF/DSC00001.JPG", &reg), 0u);
    const qmf_AviEntryId movie = add(1, 5, 8, "PRG001.MOD", 180000, reg.profileId);
    const avi_DateTime now{540, 2009, 4, 1, 9, 0, 0};
    avi_PlayListSpanRecord span{};
    span.present = 1;
    span.kind = 1;
    span.value = 0x51;
    span.pairA[0] = 1, span.pairA[1] = 2;
    span.pairB[0] = 3, span.pairB[1] = 4;
    span.start = 0x123456789Aull;
    span.end = 0x12345689ABull;
    span.sizeRequest = 1;
    const avi_ContentPosition movieAt{1, 1};
    uint32_t id = 0;
    ASSERT_EQ(avi_edit_SetPlayListContent(editor_, &now, 1, &movieAt, &span, &id), 0u);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(avi_edit_GetState(editor_), 0u);
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_NEED_FLUSH);
    uint32_t lists = 0;
    ASSERT_EQ(qmf_AviApi_GetPlayListFolderEntryCount(index(), movie, &lists), 0u);
    EXPECT_EQ(lists, 1u) << "the movie lists the play list";

    const uint32_t key[2] = {1, 1};
    avi_PlayListSpanRecord back{};
    ASSERT_EQ(avi_edit_GetPlayListItemDetail(editor_, key, &back, nullptr), 0u);
    EXPECT_EQ(back.present, 1u);
    EXPECT_EQ(back.kind, 1u);
    EXPECT_EQ(back.value, 0x51u);
    EXPECT_EQ(back.pairA[0], 1u);
    EXPECT_EQ(back.pairA[1], 2u);
    EXPECT_EQ(back.pairB[1], 4u);
    EXPECT_EQ(back.start, 0x123456789Aull);
    EXPECT_EQ(back.end, 0x12345689ABull);
    EXPECT_EQ(back.visualSize, 640u << 16 | 480u) << "the movie profile's picture";
    qmf_AviPlayListItemDetail detail{};
    ASSERT_EQ(qmf_AviApi_GetPlayListItemDetail(index(), body_, 0, &detail), 0u);
    EXPECT_EQ(uint64_t{detail.subItem.g[0]} << 32 | detail.subItem.g[1], 0x12345689ABull - 0x123456789Aull)
        << "the sub-item's length";

    // without a profile the picture is 0 and 0; without the request it is the caller's
    const qmf_AviEntryId plain = add(1, 6, 9, "PRG002.MOD", 90000, 0);
    (void)plain;
    const avi_ContentPosition plainAt{2, 1};
    span.visualSize = span.pixelAspectRatio = 0x77;
    ASSERT_EQ(avi_edit_SetPlayListContent(editor_, &now, 1, &plainAt, &span, &id), 0u);
    span.sizeRequest = 0;
    ASSERT_EQ(avi_edit_SetPlayListContent(editor_, &now, 1, &movieAt, &span, &id), 0u);
    const uint32_t second[2] = {1, 2}, third[2] = {1, 3};
    ASSERT_EQ(avi_edit_GetPlayListItemDetail(editor_, second, &back, nullptr), 0u);
    EXPECT_EQ(back.present, 1u);
    EXPECT_EQ(back.visualSize, 0u);
    EXPECT_EQ(back.pixelAspectRatio, 0u);
    ASSERT_EQ(avi_edit_GetPlayListItemDetail(editor_, third, &back, nullptr), 0u);
    EXPECT_EQ(back.visualSize, 0x77u);

    // an item without a sub-item naming it: not present, no failure
    const uint32_t past[2] = {1, 9};
    back.present = 9;
    ASSERT_EQ(avi_edit_GetPlayListItemDetail(editor_, past, &back, nullptr), 0u);
    EXPECT_EQ(back.present, 0u);

    // a record not present names no range: refused with nothing written, the editor as it was
    editor_->values.modifyState = AVI_MODIFY_COMPLETE;
    span.present = 0;
    EXPECT_EQ(avi_edit_SetPlayListContent(editor_, &now, 1, &movieAt, &span, &id), AVI_ERR_RANGE);
    EXPECT_EQ(avi_edit_GetState(editor_), 0u);
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_COMPLETE);
    uint32_t listed = 0;
    ASSERT_EQ(qmf_AviApi_GetPlayListItemEntryCount(index(), body_, &listed), 0u);
    EXPECT_EQ(listed, 3u);
    // a content not at the id breaks the editor, as the other body edits' failures do
    span.present = 1;
    const avi_ContentPosition nowhere{9, 1};
    EXPECT_EQ(avi_edit_SetPlayListContent(editor_, &now, 1, &nowhere, &span, &id), AVI_ERR_RANGE);
    EXPECT_EQ(avi_edit_GetState(editor_), 10u);
    EXPECT_EQ(editor_->head.pFileState->GetState(), uint32_t{CS_AviFileState::NEED_ORIGINAL_RESTORE});

    const uint32_t itemZero[2] = {1, 0};
    avi_edit_SetState(editor_, 0);
    EXPECT_EQ(avi_edit_GetPlayListItemDetail(editor_, itemZero, &back, nullptr), AVI_ERR_RANGE) << "items from 1";
    EXPECT_EQ(avi_edit_GetPlayListItemDetail(editor_, nullptr, &back, nullptr), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_edit_GetPlayListItemDetail(nullptr, key, &back, nullptr), AVI_ERR_NULL_HANDLE);
    EXPECT_EQ(avi_edit_SetPlayListContent(nullptr, &now, 1, &movieAt, &span, &id), AVI_ERR_NULL_HANDLE);
}

// A damaged body: a header without its info record answers the state words without a record;
// a sub-item naming an entry the play list no longer lists reads as not present; an item the
// body keeps as not valid is the index's 13.
TEST_F(AviEditBodyRecords, ADamagedBodyAnswersTheIndexsCodesAndNoRecord) {
    qmf_AviEntryId other = 0, ext = 0;
    ASSERT_EQ(qmf_AviApi_AppendPlayListFolderEntry(index(), entry_, 1, kQmfAviHoldsPlayListItems, kQmfAviNoUserCode, 4,
                                                   &other),
              0u);
    ASSERT_EQ(qmf_AviApi_CreateExtensionEntry(index(), other, 1, kQmfAviNoUserCode, 8, &ext), 0u);
    uint32_t modified = 0;
    ASSERT_EQ(qmf_AviApi_GetFolderModificationTime(index(), other, &modified), 0u);
    const uint8_t g[16] = {};
    ASSERT_EQ(qmf_AviApi_CreateExtData205(index(), ext, modified, 0, 4, 0, 0, 0, 0, g), 0u);  // marks, no section 1
    uint32_t words[3] = {9, 9, 9};
    avi_PlayListNamedRecord back{};
    back.id = 77;
    ASSERT_EQ(avi_edit_GetPlayListState(editor_, 2, words, &back), 0u);
    EXPECT_EQ(words[1], 1u) << "a header";
    EXPECT_EQ(words[2], 0u) << "without its info record: no state";
    EXPECT_EQ(back.id, 77u) << "the record untouched";

    add(1, 5, 8, "PRG001.MOD", 90000);
    const avi_DateTime now{540, 2009, 4, 1, 9, 0, 0};
    avi_PlayListSpanRecord span{};
    span.present = 1;
    span.kind = 1;
    span.end = 10;
    const avi_ContentPosition movieAt{1, 1};
    uint32_t id = 0;
    ASSERT_EQ(avi_edit_SetPlayListContent(editor_, &now, 1, &movieAt, &span, &id), 0u);
    ASSERT_EQ(qmf_AviApi_DeletePlayListItemEntryAt(index(), body_, 1, 0), 0u);  // the sub-item stays
    const uint32_t key[2] = {1, 1};
    avi_PlayListSpanRecord detail{};
    detail.present = 9;
    ASSERT_EQ(avi_edit_GetPlayListItemDetail(editor_, key, &detail, nullptr), 0u);
    EXPECT_EQ(detail.present, 0u) << "its entry is no more the play list's";
    qmf_AviEntryId body = 0;
    ASSERT_EQ(qmf_AviApi_GetExtensionEntryList(index(), body_, 0, 1, &body), 0u);
    ASSERT_EQ(qmf_AviApi_SetSegmentEntryFlag(index(), body, 1, 0, 0), 0u);
    ASSERT_EQ(avi_edit_SetPlayListContent(editor_, &now, 1, &movieAt, &span, &id), 0u);
    EXPECT_EQ(avi_edit_GetPlayListItemDetail(editor_, key, &detail, nullptr), 0x800Du) << "an item not valid: 13";
    EXPECT_EQ(avi_edit_GetState(editor_), 0u) << "a reader breaks nothing";
}

// The span record's codes and its 40-bit counters; a record not present writes the present
// word alone.
TEST_F(AviEditBodyRecords, TheSpanRecordsKindsAndCountersBothWays) {
    const uint32_t toLib[][2] = {{1, 3}, {2, 2}, {0, 1}, {5, 0}};
    for (const auto& k : toLib) EXPECT_EQ(avi_edit_ToLibSpanKind(k[0]), k[1]) << k[0];
    const uint32_t fromLib[][2] = {{2, 2}, {3, 1}, {1, 0}, {9, 7}, {0, 7}};
    for (const auto& k : fromLib) EXPECT_EQ(avi_edit_FromLibSpanKind(k[0]), k[1]) << k[0];

    avi_PlayListSpanRecord span{};
    span.present = 1;
    span.kind = 2;
    span.start = 0x00000123456789ABull;
    span.end = 5;
    span.pairA[0] = 10, span.pairA[1] = 11;
    qmf_AviPlayListDescription lib{};
    ASSERT_EQ(avi_edit_ToLibSpanRecord(editor_, &span, &lib), 0u);
    const uint8_t expected[5] = {0x23, 0x45, 0x67, 0x89, 0xAB};
    EXPECT_EQ(std::memcmp(lib.start, expected, 5), 0);
    EXPECT_EQ(lib.item.enabled, 1u);
    EXPECT_EQ(lib.item.r, 2u);
    EXPECT_EQ(lib.item.p[0], 11u) << "swapped";
    EXPECT_EQ(lib.item.p[1], 10u);
    qmf_AviPlayListItemDetail detail{};
    detail.entry = 77;
    detail.item = lib.item;
    std::memcpy(detail.subItem.e, lib.start, 5);
    std::memcpy(detail.subItem.f, lib.end, 5);
    avi_PlayListSpanRecord back{};
    ASSERT_EQ(avi_edit_FromLibSpanRecord(editor_, &detail, &back), 0u);
    EXPECT_EQ(back.start, 0x23456789ABull) << "the low 40 bits";
    EXPECT_EQ(back.end, 5u);
    EXPECT_EQ(back.kind, 2u);
    EXPECT_EQ(back.pairA[0], 10u);

    qmf_AviPlayListDescription untouched;
    std::memset(&untouched, 0xA5, sizeof untouched);
    qmf_AviPlayListDescription seen = untouched;
    span.present = 0;
    ASSERT_EQ(avi_edit_ToLibSpanRecord(editor_, &span, &seen), 0u);
    EXPECT_EQ(seen.item.enabled, 0u) << "the present word";
    seen.item.enabled = untouched.item.enabled;
    EXPECT_EQ(std::memcmp(&seen, &untouched, sizeof seen), 0) << "nothing else written";
    EXPECT_EQ(avi_edit_ToLibSpanRecord(editor_, nullptr, &seen), AVI_ERR_RANGE);
}

// The named record's codes: types and kinds both ways, unknown ones to their own codes.
TEST_F(AviEditBodyRecords, TheNamedRecordsTypesAndKindsBothWays) {
    const uint32_t types[][2] = {{1, 1}, {2, 4}, {3, 3}, {4, 2}, {0, 0}, {5, 0}};
    for (const auto& t : types) EXPECT_EQ(avi_edit_ToLibNamedType(t[0]), t[1]) << t[0];
    const uint32_t typesBack[][2] = {{0, 0}, {1, 1}, {2, 4}, {3, 3}, {4, 2}, {9, 5}};
    for (const auto& t : typesBack) EXPECT_EQ(avi_edit_FromLibNamedType(t[0]), t[1]) << t[0];
    const uint32_t kinds[][2] = {{1, 2}, {2, 1}, {0, 0}, {3, 0}};
    for (const auto& k : kinds) EXPECT_EQ(avi_edit_ToLibNamedKind(k[0]), k[1]) << k[0];
    const uint32_t kindsBack[][2] = {{0, 0}, {1, 2}, {2, 1}, {3, 3}, {200, 3}};
    for (const auto& k : kindsBack) EXPECT_EQ(avi_edit_FromLibNamedKind(k[0]), k[1]) << k[0];
    // read back, a present flag is at most 2
    qmf_AviPlayListStateRecord lib{};
    lib.valueC = 7;
    avi_PlayListNamedRecord back{};
    ASSERT_EQ(avi_edit_FromLibNamedRecord(editor_, &lib, &back), 0u);
    EXPECT_EQ(back.present, 2u);
}
}  // namespace edit_body_records_test
