// The editor's group edits through their frame, on an editor the accessor made: no editor,
// the state gate, the original property file opened for writing, the refused arguments,
// and the failures that break the editor and put the medium's index in doubt. The group
// and entry wrappers under them are the library core's, which answers its internal
// failure so far.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "avindex/agent/tests/avi_editor_case.h"

namespace edit_groups_test {

class AviEditGroups : public AviEditorCase {
protected:
    // The medium's original property file, so that the frame opens it.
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
    struct Op {
        const char* name;
        uint32_t refusedArgument;  // what a refused argument comes back as
        std::function<uint32_t(avi_AVIndexEditor*, const avi_DateTime*)> call;
    };
    std::vector<Op> ops() {
        return {
            {"SetContentPairRecord", AVI_ERR_RANGE,
             [this](avi_AVIndexEditor* e, const avi_DateTime* t) {
                 return avi_edit_SetContentPairRecord(e, 1, &position_, t, pair_);
             }},
            {"NewCode7Group", AVI_ERR_INTERNAL,
             [this](avi_AVIndexEditor* e, const avi_DateTime* t) { return avi_edit_NewCode7Group(e, t, t, &group_); }},
            {"SetEntryAttr7", AVI_ERR_INTERNAL,
             [](avi_AVIndexEditor* e, const avi_DateTime* t) { return avi_edit_SetEntryAttr7(e, 5, 7, t); }},
            {"SetEntryGroupId", AVI_ERR_INTERNAL,
             [](avi_AVIndexEditor* e, const avi_DateTime* t) { return avi_edit_SetEntryGroupId(e, 5, 8, t); }},
            {"PruneGroupRelations", AVI_ERR_INTERNAL,
             [](avi_AVIndexEditor* e, const avi_DateTime* t) { return avi_edit_PruneGroupRelations(e, 5, t); }},
            {"RemoveGroupRelation", AVI_ERR_INTERNAL,
             [](avi_AVIndexEditor* e, const avi_DateTime* t) { return avi_edit_RemoveGroupRelation(e, 5, 6, t); }},
            {"TouchGroupRelation", AVI_ERR_INTERNAL,
             [](avi_AVIndexEditor* e, const avi_DateTime* t) { return avi_edit_TouchGroupRelation(e, 5, 6, t); }},
            {"DeleteGroupWithMembers", AVI_ERR_INTERNAL,
             [](avi_AVIndexEditor* e, const avi_DateTime* t) { return avi_edit_DeleteGroupWithMembers(e, t, 5); }},
        };
    }
    const avi_DateTime when_{540, 2009, 3, 5, 12, 0, 0};
    const avi_ContentPosition position_{1, 1};
    uint32_t pair_[10] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1};
    qmf_AviEntryId group_ = 0;
};

TEST_F(AviEditGroups, EveryEditRunsTheFrameAndAFailureAfterTheGateBreaksTheEditor) {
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
        EXPECT_EQ(avi_edit_GetState(editor_), 10u) << op.name << ": broken";
        EXPECT_EQ(state_.GetState(), uint32_t{CS_AviFileState::NEED_ORIGINAL_RESTORE}) << op.name;
        EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_COMPLETE) << op.name;
        EXPECT_EQ(op.call(editor_, &when_), AVI_ERR_STATE) << op.name << ": a broken editor admits nothing";
        reset();
    }
}

TEST_F(AviEditGroups, WithTheOriginalOpenedARefusedDateTimeOrTheIndexsFailureBreaksTheEditor) {
    original();  // before the file objects first look at it: they keep what they found
    for (const Op& op : ops()) {
        // The file opened, the date-time refused.
        EXPECT_EQ(op.call(editor_, nullptr), op.refusedArgument) << op.name;
        EXPECT_TRUE(open()) << op.name << ": opened for writing";
        EXPECT_EQ(avi_edit_GetState(editor_), 10u) << op.name;
        reset();
        // The index's wrappers answer the library core's internal failure so far; the pair
        // record finds no content at its position first, and the edits that first look at
        // the group's entry find entry 5 unused: a refused argument.
        const std::string name = op.name;
        if (name == "NewCode7Group") {
            // The group wrappers are built: the group set made, the group in it with its
            // type code 7.
            ASSERT_EQ(op.call(editor_, &when_), 0u);
            ASSERT_NE(group_, 0u);
            uint32_t valid = 0, count = 0;
            uint8_t type = 0, code = 0;
            ASSERT_EQ(avi_sdk_GetEntryInfo(&owner_, group_, &valid, &type), 0u);
            EXPECT_EQ(valid, 1u);
            EXPECT_EQ(type, 5u);
            ASSERT_EQ(avi_sdk_GetEntryByteCount(&owner_, group_, &count), 0u);
            ASSERT_EQ(count, 1u);
            ASSERT_EQ(avi_sdk_GetEntryByteList(&owner_, group_, 0, 1, &code), 0u);
            EXPECT_EQ(code, 7u);
            EXPECT_NE(avi_edit_GetState(editor_), 10u);
            EXPECT_NE(editor_->values.modifyState, AVI_MODIFY_COMPLETE) << "the edit recorded";
            editor_->values.modifyState = AVI_MODIFY_COMPLETE;
            group_ = 0;
            reset();
            continue;
        }
        const bool kindFirst = name == "PruneGroupRelations" || name == "RemoveGroupRelation" ||
                               name == "TouchGroupRelation" || name == "DeleteGroupWithMembers";
        // The item wrappers are built: the library finds entry 5 unused.
        const bool item = name == "SetEntryAttr7" || name == "SetEntryGroupId";
        EXPECT_EQ(op.call(editor_, &when_), op.refusedArgument == AVI_ERR_RANGE ? AVI_ERR_RANGE
                                            : kindFirst                         ? AVI_ERR_INTERNAL
                                            : item                              ? 0x8013u
                                                                                : AVI_SDK_ERR_INTERNAL)
            << op.name;
        EXPECT_EQ(avi_edit_GetState(editor_), 10u) << op.name;
        EXPECT_EQ(state_.GetState(), uint32_t{CS_AviFileState::NEED_ORIGINAL_RESTORE}) << op.name;
        EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_COMPLETE) << op.name << ": nothing recorded";
        reset();
    }
    EXPECT_EQ(group_, 0u) << "no group left over";
}

TEST_F(AviEditGroups, APairRecordWithoutBothFlagsOrOfAStillIsNoEdit) {
    original();
    struct {
        uint32_t kind, flag8, flag9, result, state;
        bool opened;
    } cases[] = {
        {1, 1, 0, 0, 0, false},  // only one flag: nothing to pair, nothing opened
        {2, 0, 1, 0, 0, false},
        {2, 0, 0, 0, 0, false},
        {0, 1, 1, AVI_ERR_RANGE, 10, false},  // a still has no pair
        {3, 1, 1, AVI_ERR_RANGE, 10, false},
        {2, 1, 1, AVI_ERR_RANGE, 10, true},  // no content registered at the position
    };
    for (const auto& c : cases) {
        pair_[8] = c.flag8;
        pair_[9] = c.flag9;
        EXPECT_EQ(avi_edit_SetContentPairRecord(editor_, c.kind, &position_, &when_, pair_), c.result) << c.kind;
        EXPECT_EQ(avi_edit_GetState(editor_), c.state) << c.kind;
        EXPECT_EQ(open(), c.opened) << c.kind;
        EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_COMPLETE) << c.kind;
        reset();
    }
    EXPECT_EQ(avi_edit_SetContentPairRecord(editor_, 1, nullptr, &when_, pair_), AVI_ERR_RANGE);
    reset();
    EXPECT_EQ(avi_edit_NewCode7Group(editor_, &when_, &when_, nullptr), AVI_ERR_INTERNAL) << "4119 as 4114";
    reset();
}

}  // namespace edit_groups_test
