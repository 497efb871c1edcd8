// The editor's read-only queries of the play-list entry's bodies and of a content's
// reference record, on an editor's index with the play-list entry (the play-list folder of
// code 144 under the root's play-list folder) and its bodies, their sub-items added through
// the editor's own edit: the body count, a body's item count, its sub-items counted and read by
// number, and the refusals and empty answers around them; none changes the editor.
#include <filesystem>
#include <fstream>
#include <vector>

#include "avindex/agent/tests/avi_content_case.h"

namespace edit_body_queries_test {

// Builds a play-list tree straight through the index calls and then asks the editor about it by
// number. playListEntry() has to run before body(), which appends to entry_. Bodies count from 1
// in the order they are appended.
class AviEditBodyQueries : public AviContentCase {
protected:
    // State 0 lets the queries through; in state 10, for example, they are refused with
    // AVI_ERR_STATE.
    void SetUp() override {
        AviContentCase::SetUp();
        avi_edit_SetState(editor_, 0);
        editor_->head.pFileState->SetState(CS_AviFileState::NORMAL);
    }
    void TearDown() override {
        avi_man_CloseAviFiles(editor_->head.pAviFileMan);
        AviContentCase::TearDown();
    }
    // The play-list entry under the root's one play-list folder.
    void playListEntry() {
        // Two levels are built: base hangs under the root and entry_ under base. The code 144 is
        // what makes entry_ the play-list entry, as the first test shows by changing it to 145.
        qmf_AviEntryId root = 0, base = 0;
        ASSERT_EQ(qmf_AviApi_GetRootEntry(index(), &root), 0u);
        ASSERT_EQ(qmf_AviApi_AppendPlayListFolderEntry(index(), root, 1, kQmfAviHoldsPlayListFolders,
                                                       kQmfAviNoUserCode, 4, &base),
                  0u);
        ASSERT_EQ(qmf_AviApi_AppendPlayListFolderEntry(index(), base, 1, kQmfAviHoldsPlayListFolders,
                                                       kQmfAviNoUserCode, 4, &entry_),
                  0u);
        ASSERT_EQ(qmf_AviApi_SetFolderCode(index(), entry_, 144), 0u);
    }
    // A body of the play-list entry, its extension block current, holding the contents.
    qmf_AviEntryId body(const std::vector<qmf_AviEntryId>& holds) {
        // ASSERT cannot be used in a function that returns a value, so a failed step is reported
        // by EXPECT and the remaining steps still run.
        qmf_AviEntryId pl = 0, ext = 0;
        EXPECT_EQ(qmf_AviApi_AppendPlayListFolderEntry(index(), entry_, 1, kQmfAviHoldsPlayListItems,
                                                       kQmfAviNoUserCode, 4, &pl),
                  0u);
        for (qmf_AviEntryId c : holds) EXPECT_EQ(qmf_AviApi_AppendPlayListItemEntry(index(), pl, 2, c), 0u);
        // The time is read after the contents are appended and is then written into the extension
        // data as its stamp. The stamp has to match the list's modification time for the block to
        // be current; read earlier, it could be older than the finished list.
        uint32_t modified = 0;
        EXPECT_EQ(qmf_AviApi_GetFolderModificationTime(index(), pl, &modified), 0u);
        EXPECT_EQ(qmf_AviApi_CreateExtensionEntry(index(), pl, 1, kQmfAviNoUserCode, 8, &ext), 0u);
        const uint8_t g[16] = {};
        EXPECT_EQ(qmf_AviApi_CreateExtData205(index(), ext, modified, 0, 13, 0, 0, 0, 0, g), 0u);
        qmf_AviExt205Section1 info{};
        EXPECT_EQ(qmf_AviApi_SetExtData205Section1(index(), ext, &info), 0u);
        return pl;
    }
    uint32_t bodyCount() {
        // 99 is no count these tests expect, so a call that succeeds without writing its output is
        // caught.
        uint32_t count = 99;
        EXPECT_EQ(avi_edit_GetPlayListBodyCount(editor_, &count), 0u);
        return count;
    }
    // The edit time handed to each sub-item add.
    const avi_DateTime when_{540, 2009, 3, 5, 12, 0, 0};
    qmf_AviEntryId entry_ = 0;
};

TEST_F(AviEditBodyQueries, WithoutAPlayListEntryEveryCountIsZero) {
    uint32_t count = 99;
    // A missing play-list folder is an error, whereas a folder without an entry of code 144 is a
    // success with a count of 0.
    EXPECT_EQ(avi_edit_GetPlayListBodyCount(editor_, &count), AVI_ERR_UNEXPECTED) << "no play-list folder at all";
    playListEntry();
    // The tree keeps its shape and only the code changes, so the zero that follows comes from the
    // code and not from a missing folder.
    ASSERT_EQ(qmf_AviApi_SetFolderCode(index(), entry_, 145), 0u);
    EXPECT_EQ(bodyCount(), 0u) << "no folder of code 144: no play-list entry";
    count = 99;
    EXPECT_EQ(avi_edit_GetPlayListBodyItemCount(editor_, 1, &count), 0u);
    EXPECT_EQ(count, 0u);
    // Filled with 9s, so that the check of typeByte shows the output being cleared even though the
    // call fails.
    avi_PlayListSubItem sub{9, 9};
    EXPECT_NE(avi_edit_GetPlayListSubItem(editor_, 1, 1, &sub), 0u) << "no body to hand the index";
    EXPECT_EQ(sub.typeByte, 0u);
    EXPECT_EQ(avi_edit_GetState(editor_), 0u);
}

TEST_F(AviEditBodyQueries, TheBodiesTheirItemsAndSubItemsAreCountedAndRead) {
    playListEntry();
    EXPECT_EQ(bodyCount(), 0u);
    const qmf_AviEntryId a = add(1, 5, 1, "PRIVATE/M0001.MPG"), b = add(1, 5, 2, "PRIVATE/M0002.MPG");
    // The empty body is appended first, so it is body 1, and the one holding a and b is body 2.
    body({});
    body({a, b});
    EXPECT_EQ(bodyCount(), 2u);
    uint32_t items = 99;
    ASSERT_EQ(avi_edit_GetPlayListBodyItemCount(editor_, 2, &items), 0u);
    EXPECT_EQ(items, 2u);
    ASSERT_EQ(avi_edit_GetPlayListBodyItemCount(editor_, 1, &items), 0u);
    EXPECT_EQ(items, 0u);
    // The item count of a body that does not exist is a success with 0, but the sub-item count of
    // body 3 further down fails. A caller cannot treat the two alike.
    ASSERT_EQ(avi_edit_GetPlayListBodyItemCount(editor_, 3, &items), 0u);
    EXPECT_EQ(items, 0u) << "no third body";

    // Sub-items of type 1 and of another type, read back by number from 1.
    const avi_PlayListSubItem written[] = {{1, 0x1234}, {0, 77}, {5, 0xBEEF}};
    uint32_t result = 0;
    for (const avi_PlayListSubItem& s : written) {
        // Each add starts from state 0, whatever the one before it left.
        avi_edit_SetState(editor_, 0);
        ASSERT_EQ(avi_edit_AddPlayListSubItem(editor_, &when_, 2, &s, &result), 0u);
    }
    uint32_t total = 99;
    ASSERT_EQ(avi_edit_CountPlayListSubItems(editor_, 2, &total), 0u);
    EXPECT_EQ(total, 3u);
    // A type other than 0 comes back as 1 with its value kept: the third sub-item was written as
    // type 5 and reads as 1 with 0xBEEF. The second was written as type 0 with 77 and reads as 0
    // and 0, so its value does not come back. Number 4 lies behind the last sub-item and gives the
    // same zeros without an error.
    struct Row {
        uint32_t number;
        uint8_t type;
        uint32_t value;
    } rows[] = {{1, 1, 0x1234}, {2, 0, 0}, {3, 1, 0xBEEF}, {4, 0, 0}};
    for (const Row& row : rows) {
        // The 9s are no expected answer, so rows 2 and 4 prove that zeros are really written.
        avi_PlayListSubItem sub{9, 9};
        ASSERT_EQ(avi_edit_GetPlayListSubItem(editor_, 2, row.number, &sub), 0u) << row.number;
        EXPECT_EQ(sub.typeByte, row.type) << row.number;
        EXPECT_EQ(sub.value, row.value) << row.number;
    }
    avi_PlayListSubItem sub{};
    EXPECT_EQ(avi_edit_GetPlayListSubItem(editor_, 2, 0, &sub), AVI_ERR_RANGE) << "numbers count from 1";
    ASSERT_EQ(avi_edit_CountPlayListSubItems(editor_, 1, &total), 0u);
    EXPECT_EQ(total, 0u) << "the first body has none";
    EXPECT_NE(avi_edit_CountPlayListSubItems(editor_, 3, &total), 0u) << "no third body";
    EXPECT_EQ(avi_edit_GetState(editor_), 0u) << "no query changes the editor";

    // The frame: no editor, missing outputs, the gate.
    EXPECT_EQ(avi_edit_GetPlayListBodyCount(nullptr, &total), AVI_ERR_NULL_HANDLE);
    EXPECT_EQ(avi_edit_GetPlayListBodyItemCount(editor_, 1, nullptr), AVI_ERR_INTERNAL);
    // Set last, because this state shuts the queries out. The arguments below are valid, so the
    // refusal comes from the state.
    avi_edit_SetState(editor_, 10);
    EXPECT_EQ(avi_edit_CountPlayListSubItems(editor_, 2, &total), AVI_ERR_STATE);
    EXPECT_EQ(avi_edit_GetPlayListSubItem(editor_, 2, 1, &sub), AVI_ERR_STATE);
}

TEST_F(AviEditBodyQueries, AContentsReferenceCheckAnswersTheIndexsTwoFlags) {
    const qmf_AviEntryId movie = add(1, 5, 1, "PRIVATE/M0001.MPG");
    avi_ContentPosition id{};
    // The editor's check takes a position, so the entry is first turned into its folder and
    // content number.
    ASSERT_EQ(avi_edit_GetEntryIdOf(editor_, movie, &id), 0u);
    uint8_t first = 9, second = 9;
    uint32_t flag1 = 0, flag2 = 0;
    // The expected answer, return code included, is taken from the index for the same content and
    // numbers, so the test holds whatever the flags turn out to be. The local variable index hides
    // the fixture's index() from here to the end of the test.
    const uint32_t index = avi_sdk_GetContentExtFlags(&owner_, movie, 1000, 90000, &flag1, &flag2);
    ASSERT_EQ(avi_edit_CheckContentRef(editor_, 1, &id, 1000, 90000, &first, &second), index);
    EXPECT_EQ(first, flag1);
    EXPECT_EQ(second, flag2);
    // The arguments are those of the accepted call except for the 0 in place of 1.
    EXPECT_EQ(avi_edit_CheckContentRef(editor_, 0, &id, 1000, 90000, &first, &second), AVI_ERR_RANGE);
    // The one movie registered is content 1 of folder 1, so content 9 does not exist.
    const avi_ContentPosition missing{1, 9};
    EXPECT_EQ(avi_edit_CheckContentRef(editor_, 1, &missing, 1000, 90000, &first, &second), AVI_ERR_RANGE);
    EXPECT_EQ(avi_edit_CheckContentRef(editor_, 1, &id, 1000, 90000, nullptr, &second), AVI_ERR_INTERNAL);
    // After three refusals the state is still 0: a refused query does not break the editor.
    EXPECT_EQ(avi_edit_GetState(editor_), 0u);
}

}  // namespace edit_body_queries_test
