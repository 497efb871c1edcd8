// The editor's play-list body and typed-list edits through their frame, on an editor the
// accessor made over a just created index: no editor, the state gate, the original
// property file opened for writing, the refused arguments, and the failures that break the
// editor and put the medium's index in doubt; the typed lists' kind table and the
// play-list lookups. The play-list and list wrappers of the index under them are the
// library core's, which answers its internal failure so far.
#include <filesystem>
#include <fstream>
#include <functional>

#include "avindex/agent/tests/avi_editor_case.h"

namespace edit_play_lists_test {

class AviEditPlayLists : public AviEditorCase {
protected:
    void original() {
        std::filesystem::create_directories(sys::host_path(root_ + "/AVF_INFO"));
        std::ofstream(sys::host_path(root_ + "/AVF_INFO/AVIN0001.INP")).close();
    }
    bool open() { return avi_file_IsOpen(avi_man_GetOrigPropFile(editor_->head.pAviFileMan)) != 0; }
    void reset() {
        avi_edit_SetState(editor_, 0);
        state_.SetState(CS_AviFileState::NORMAL);
        avi_man_CloseAviFiles(editor_->head.pAviFileMan);
    }
    void expect_broken(const char* name) {
        EXPECT_EQ(avi_edit_GetState(editor_), 10u) << name << ": broken";
        EXPECT_EQ(state_.GetState(), uint32_t{CS_AviFileState::NEED_ORIGINAL_RESTORE}) << name;
        EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_COMPLETE) << name << ": nothing recorded";
    }
    struct Op {
        const char* name;
        uint32_t refusedArgument;  // what a refused argument comes back as
        uint32_t failure;          // what the edit on the new index answers (0: it is made)
        std::function<uint32_t(avi_AVIndexEditor*, const avi_DateTime*)> call;
    };
    std::vector<Op> ops() {
        return {
            {"ClearPlayListBody", AVI_ERR_RANGE, AVI_ERR_UNEXPECTED,
             [](avi_AVIndexEditor* e, const avi_DateTime* t) { return avi_edit_ClearPlayListBody(e, t, 1); }},
            {"AddPlayListSubItem", AVI_ERR_RANGE, AVI_ERR_UNEXPECTED,
             [this](avi_AVIndexEditor* e, const avi_DateTime* t) {
                 return avi_edit_AddPlayListSubItem(e, t, 1, &subItem_, &result_);
             }},
            {"SetPlayListState", AVI_ERR_RANGE, AVI_ERR_UNEXPECTED,
             [this](avi_AVIndexEditor* e, const avi_DateTime* t) {
                 return avi_edit_SetPlayListState(e, t, 1, description_);
             }},
            {"PreparePlayListBody", AVI_ERR_RANGE, 0x8010,
             [](avi_AVIndexEditor* e, const avi_DateTime* t) { return avi_edit_PreparePlayListBody(e, t, 1); }},
            {"NewTypedListItem", AVI_ERR_INTERNAL, 0,
             [this](avi_AVIndexEditor* e, const avi_DateTime* t) {
                 return avi_edit_NewTypedListItem(e, 2, 0, t, &when_, &item_);
             }},
        };
    }
    const avi_DateTime when_{540, 2009, 3, 5, 12, 0, 0};
    const avi_PlayListSubItem subItem_{3, 77};
    const uint8_t description_[16] = {};
    uint32_t result_ = 0;
    qmf_AviEntryId item_ = 0;
};

TEST_F(AviEditPlayLists, TheTypedListsKindTableAnswersTypes0To8Only) {
    const struct {
        uint32_t kindCode, sizeHint;
    } table[] = {{16, 4}, {7, 4}, {6, 4}, {48, 4}, {50, 4}, {49, 4}, {32, 180}, {34, 180}, {33, 180}};
    for (uint32_t type = 0; type < 9; ++type) {
        uint32_t code = 0, hint = 0;
        EXPECT_EQ(avi_edit_GetListKindCode(editor_, type, &code, &hint), 0u) << type;
        EXPECT_EQ(code, table[type].kindCode) << type;
        EXPECT_EQ(hint, table[type].sizeHint) << type;
    }
    uint32_t code = 5, hint = 6;
    EXPECT_EQ(avi_edit_GetListKindCode(editor_, 9, &code, &hint), AVI_ERR_RANGE);
    EXPECT_EQ(avi_edit_GetListKindCode(editor_, 0xFFFFFFFF, &code, &hint), AVI_ERR_RANGE);
    EXPECT_EQ(code, 0u) << "cleared";
    EXPECT_EQ(hint, 0u);
    EXPECT_EQ(avi_edit_GetListKindCode(editor_, 0, nullptr, &hint), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_edit_GetListKindCode(nullptr, 8, &code, &hint), 0u) << "a table: no editor needed";
    EXPECT_EQ(code, 33u);
    EXPECT_EQ(avi_edit_GetState(editor_), 0u) << "a lookup breaks nothing";
}

TEST_F(AviEditPlayLists, ThePlayListLookupsAnswerTheIndexsFailureAndNoEntry) {
    qmf_AviEntryId entry = 9, body = 9;
    EXPECT_EQ(avi_edit_GetPlayListEntry(nullptr, &entry), AVI_ERR_NULL_HANDLE);
    EXPECT_EQ(entry, 0u);
    EXPECT_EQ(avi_edit_GetPlayListBody(nullptr, 1, &body), AVI_ERR_NULL_HANDLE);
    EXPECT_EQ(body, 0u);
    EXPECT_EQ(avi_edit_GetPlayListEntry(editor_, nullptr), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_edit_GetPlayListBody(editor_, 1, nullptr), AVI_ERR_INTERNAL);
    // The new index's root has no play-list folder.
    entry = body = 9;
    EXPECT_EQ(avi_edit_GetPlayListEntry(editor_, &entry), AVI_ERR_UNEXPECTED);
    EXPECT_EQ(entry, 0u);
    EXPECT_EQ(avi_edit_GetPlayListBody(editor_, 1, &body), AVI_ERR_UNEXPECTED);
    EXPECT_EQ(body, 0u);
    EXPECT_EQ(avi_edit_GetState(editor_), 0u) << "a lookup breaks nothing";
    EXPECT_EQ(state_.GetState(), uint32_t{CS_AviFileState::NORMAL});
}

TEST_F(AviEditPlayLists, EveryEditRunsTheFrameAndAFailureAfterTheGateBreaksTheEditor) {
    for (const Op& op : ops()) {
        EXPECT_EQ(op.call(nullptr, &when_), AVI_ERR_NULL_HANDLE) << op.name;

        // Refused by the gate in the middle of another edit: the editor as it was.
        avi_edit_SetState(editor_, 5);
        EXPECT_EQ(op.call(editor_, &when_), AVI_ERR_STATE) << op.name;
        EXPECT_EQ(avi_edit_GetState(editor_), 5u) << op.name;
        EXPECT_EQ(state_.GetState(), uint32_t{CS_AviFileState::NORMAL}) << op.name;
        EXPECT_FALSE(open()) << op.name;
        reset();

        // The medium without its original property file: the open fails.
        EXPECT_EQ(op.call(editor_, &when_), AVI_ERR_INTERNAL) << op.name;
        expect_broken(op.name);
        EXPECT_EQ(op.call(editor_, &when_), AVI_ERR_STATE) << op.name << ": a broken editor admits nothing";
        reset();
    }
}

TEST_F(AviEditPlayLists, WithTheOriginalOpenedARefusedDateTimeOrTheIndexsFailureBreaksTheEditor) {
    original();  // before the file objects first look at it: they keep what they found
    for (const Op& op : ops()) {
        EXPECT_EQ(op.call(editor_, nullptr), op.refusedArgument) << op.name;
        EXPECT_TRUE(open()) << op.name << ": opened for writing";
        expect_broken(op.name);
        reset();
        // The new index's root has no play-list folder for the bodies' lookup (4104) nor for
        // the body prepared from the template (16385 as 0x8010); the typed list's item is
        // made with the lists' root and the type's key.
        EXPECT_EQ(op.call(editor_, &when_), op.failure) << op.name;
        if (op.failure != 0) {
            expect_broken(op.name);
            EXPECT_EQ(item_, 0u) << op.name << ": no item on a failure";
        } else {
            EXPECT_EQ(avi_edit_GetState(editor_), 0u) << op.name;
            EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_NEED_FLUSH) << op.name << ": recorded";
            EXPECT_NE(item_, 0u) << op.name;
        }
        reset();
    }
    avi_EntryCache* cache = editor_->values.pEntryCache;
    const qmf_AviEntryId root = avi_cache_GetListRoot(cache), key = avi_cache_GetListKey(cache, 2);
    EXPECT_NE(root, 0u) << "the root made";
    qmf_AviEntryId parent = 0;
    ASSERT_EQ(avi_sdk_GetParentEntry(&owner_, item_, &parent), 0u);
    EXPECT_EQ(parent, key) << "the item under the type's key";
    ASSERT_EQ(avi_sdk_GetParentEntry(&owner_, key, &parent), 0u);
    EXPECT_EQ(parent, root) << "the key under the lists' root";
    uint32_t code = 0;
    ASSERT_EQ(avi_sdk_GetFolderCategory(&owner_, key, &code), 0u);
    EXPECT_EQ(code, 6u) << "type 2's kind code";
}

TEST_F(AviEditPlayLists, RefusedArgumentsOfTheBodyEditsAndTheTypedListBreakTheEditor) {
    original();
    avi_EntryCache* cache = editor_->values.pEntryCache;
    const struct {
        const char* name;
        std::function<uint32_t()> call;
        uint32_t result;
    } cases[] = {
        {"body 0 prepared", [&] { return avi_edit_PreparePlayListBody(editor_, &when_, 0); }, AVI_ERR_RANGE},
        {"no sub-item", [&] { return avi_edit_AddPlayListSubItem(editor_, &when_, 1, nullptr, &result_); },
         AVI_ERR_RANGE},
        {"no result", [&] { return avi_edit_AddPlayListSubItem(editor_, &when_, 1, &subItem_, nullptr); },
         AVI_ERR_RANGE},
        {"no state", [&] { return avi_edit_SetPlayListState(editor_, &when_, 1, nullptr); }, AVI_ERR_RANGE},
        {"no item out", [&] { return avi_edit_NewTypedListItem(editor_, 2, 0, &when_, &when_, nullptr); },
         AVI_ERR_INTERNAL},
        {"no time B", [&] { return avi_edit_NewTypedListItem(editor_, 2, 0, &when_, nullptr, &item_); },
         AVI_ERR_INTERNAL},
        // A cached key: the item is made at once under it, here an id the index does not use.
        {"cached key",
         [&] {
             avi_cache_SetListKey(cache, 4343, 2);
             return avi_edit_NewTypedListItem(editor_, 2, 0, &when_, &when_, &item_);
         },
         0x8013},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.call(), c.result) << c.name;
        expect_broken(c.name);
        reset();
    }
    EXPECT_EQ(avi_cache_GetListKey(cache, 2), 4343u) << "the cached key stays";
    EXPECT_EQ(item_, 0u);
}

// A type without a kind code is refused before anything is made: no lists' root, the editor
// and the medium's file state as they were.
TEST_F(AviEditPlayLists, ATypedListTypeWithoutAKindCodeIsRefusedBeforeTheListsRootIsMade) {
    original();
    avi_EntryCache* cache = editor_->values.pEntryCache;
    for (uint32_t type : {9u, 0xFFFFFFFFu}) {
        EXPECT_EQ(avi_edit_NewTypedListItem(editor_, type, 0, &when_, &when_, &item_), AVI_ERR_INTERNAL) << type;
        EXPECT_EQ(avi_cache_GetListRoot(cache), 0u) << type << ": no root made";
        EXPECT_EQ(avi_edit_GetState(editor_), 0u) << type;
        EXPECT_EQ(state_.GetState(), uint32_t{CS_AviFileState::NORMAL}) << type;
        EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_COMPLETE) << type;
        EXPECT_EQ(item_, 0u) << type;
    }
    // the same editor makes a list of type 2 afterwards
    EXPECT_EQ(avi_edit_NewTypedListItem(editor_, 2, 0, &when_, &when_, &item_), 0u);
    EXPECT_NE(avi_cache_GetListRoot(cache), 0u);
    reset();
}

}  // namespace edit_play_lists_test
