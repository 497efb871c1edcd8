// The editor's MPLS file check through the state gate: each step only in its state, the
// property file the file state selects opened first, the reconstructor's answers passed
// on with the state kept, the end's verdict from every state but the broken one; and the
// close of the index files with a change not yet written or backed up.
#include "avindex/agent/tests/avi_content_case.h"

namespace edit_mpls_check_test {

class AviEditMplsCheck : public AviContentCase {
protected:
    void TearDown() override {
        avi_man_CloseAviFiles(editor_->head.pAviFileMan);
        AviContentCase::TearDown();
    }
    // The backup and the thumbnail file beside the case's original.
    void make_files() {
        put("AVF_INFO/AVIN0001.BNP", 512, "2009-03-06 00:00:00");
        put("AVF_INFO/AVIN0001.INT", 12288, "2009-03-07 00:00:00");
        ASSERT_EQ(avi_man_CheckAviFiles(&owner_, editor_->head.pAviFileMan), 0u);  // the manager looks anew
    }
    bool open(avi_FileObject* file) { return avi_file_IsOpen(file) != 0; }
    avi_FileObject* orig() { return avi_man_GetOrigPropFile(editor_->head.pAviFileMan); }
    avi_FileObject* bkup() { return avi_man_GetBkupPropFile(editor_->head.pAviFileMan); }
};

// Every step of the check, by its function number's state.
struct Step {
    const char* name;
    uint32_t state;  // the one state that admits it
    uint32_t (*run)(avi_AVIndexEditor*);
};
uint32_t g_count = 0;
void* g_record = nullptr;
const Step kSteps[] = {
    {"BeginAviMplsCheck", 11, [](avi_AVIndexEditor* e) { return avi_edit_BeginAviMplsCheck(e, &g_count); }},
    {"RunAviMplsCheck", 12, [](avi_AVIndexEditor* e) { return avi_edit_RunAviMplsCheck(e, 5, &g_count); }},
    {"EndAviMplsCheck", 12, [](avi_AVIndexEditor* e) { return avi_edit_EndAviMplsCheck(e); }},
    {"BeginRealMplsCheck", 13, [](avi_AVIndexEditor* e) { return avi_edit_BeginRealMplsCheck(e, 5, &g_record); }},
    {"RunRealMplsCheck", 14, [](avi_AVIndexEditor* e) { return avi_edit_RunRealMplsCheck(e, 5, &g_count); }},
    {"EndRealMplsCheck", 14, [](avi_AVIndexEditor* e) { return avi_edit_EndRealMplsCheck(e); }},
};

TEST_F(AviEditMplsCheck, EachStepRunsOnlyInItsStateAndANullEditorIsRefused) {
    for (const Step& s : kSteps) {
        EXPECT_EQ(s.run(nullptr), AVI_ERR_NULL_HANDLE) << s.name;
        for (uint32_t state : {0u, 1u, 10u, 11u, 12u, 13u, 14u, 15u, 16u}) {
            if (state == s.state) continue;
            avi_edit_SetState(editor_, state);
            EXPECT_EQ(s.run(editor_), AVI_ERR_STATE) << s.name << " in state " << state;
            EXPECT_EQ(avi_edit_GetState(editor_), state) << s.name;
        }
    }
    EXPECT_FALSE(open(orig())) << "a refused step opens nothing";
    EXPECT_EQ(editor_->head.pFileState->GetState(), uint32_t{CS_AviFileState::NORMAL}) << "nor puts the index in doubt";
    uint8_t flag = 7;
    EXPECT_EQ(avi_edit_EndMplsCheck(nullptr, &flag), AVI_ERR_NULL_HANDLE);
    EXPECT_EQ(avi_edit_CloseAndProtectFiles(nullptr), AVI_ERR_NULL_HANDLE);
    avi_edit_SetState(editor_, 0);
}

TEST_F(AviEditMplsCheck, AStepWhoseFileDoesNotOpenAnswersThatFailure) {
    // No backup beside the original: the property file of the file state cannot open.
    state_.SetState(CS_AviFileState::NEED_BACKUP_RESTORE);
    const uint32_t expected = avi_man_OpenBkupPropFile(&owner_, editor_->head.pAviFileMan, 0);
    ASSERT_NE(expected, 0u);
    for (const Step& s : kSteps) {
        avi_edit_SetState(editor_, s.state);
        EXPECT_EQ(s.run(editor_), expected) << s.name;
        EXPECT_EQ(avi_edit_GetState(editor_), s.state) << s.name;
    }
    EXPECT_EQ(editor_->head.rcstHandle, nullptr) << "no reconstructor made";
    avi_edit_SetState(editor_, 0);
}

TEST_F(AviEditMplsCheck, AReconstructorsAnswerIsPassedOnWithTheStateKept) {
    make_files();
    // Without a reconstructor every run and end of a phase fails as the reconstructor's
    // call fails, with the state kept; the file state selects which file is read.
    struct {
        uint32_t fileState;
        bool origOpen, bkupOpen;
    } files[] = {
        {CS_AviFileState::NORMAL, true, false},
        {CS_AviFileState::NEED_ORIGINAL_RESTORE, true, false},
        {CS_AviFileState::NEED_BACKUP_RESTORE, false, true},
    };
    for (const auto& f : files) {
        state_.SetState(f.fileState);
        struct {
            const char* name;
            uint32_t state;
            uint32_t editorResult, sdkResult;
        } cases[] = {
            {"RunAviMplsCheck", 12, 0, 0},
            {"EndAviMplsCheck", 12, 0, 0},
            {"BeginRealMplsCheck", 13, 0, 0},
            {"RunRealMplsCheck", 14, 0, 0},
            {"EndRealMplsCheck", 14, 0, 0},
        };
        uint32_t count = 0;
        void* record = nullptr;
        avi_edit_SetState(editor_, 12);
        cases[0].editorResult = avi_edit_RunAviMplsCheck(editor_, 3, &count);
        cases[0].sdkResult = avi_sdk_ExecMplsCheck(&owner_, 3, &count);
        EXPECT_EQ(open(orig()), f.origOpen) << f.fileState;
        EXPECT_EQ(open(bkup()), f.bkupOpen) << f.fileState;
        avi_man_CloseAviFiles(editor_->head.pAviFileMan);
        cases[1].editorResult = avi_edit_EndAviMplsCheck(editor_);
        cases[1].sdkResult = avi_sdk_EndMplsCheck(&owner_);
        avi_edit_SetState(editor_, 13);
        cases[2].editorResult = avi_edit_BeginRealMplsCheck(editor_, 3, &record);
        cases[2].sdkResult = avi_sdk_StartRealMplsCheck(&owner_, 3, &record);
        avi_edit_SetState(editor_, 14);
        cases[3].editorResult = avi_edit_RunRealMplsCheck(editor_, 3, &count);
        cases[3].sdkResult = avi_sdk_ExecRealMplsCheck(&owner_, 3, &count);
        cases[4].editorResult = avi_edit_EndRealMplsCheck(editor_);
        cases[4].sdkResult = avi_sdk_EndRealMplsCheck(&owner_);
        for (const auto& c : cases) {
            EXPECT_NE(c.sdkResult, 0u) << c.name << ": nothing to check without a reconstructor";
            EXPECT_EQ(c.editorResult, c.sdkResult) << c.name;
        }
        EXPECT_EQ(avi_edit_GetState(editor_), 14u) << "no step moved the check on";
        EXPECT_EQ(open(orig()), f.origOpen) << "the file phase's end failed: the files stay open";
        avi_man_CloseAviFiles(editor_->head.pAviFileMan);
    }
    // The begin makes a reconstructor of the index's owner and puts it in check mode; it
    // fails as the reconstructor's creation fails here, and a second begin is as the first.
    state_.SetState(CS_AviFileState::NORMAL);
    for (int i = 0; i < 2; ++i) {
        avi_edit_SetState(editor_, 11);
        uint32_t count = 9;
        const uint32_t r = avi_edit_BeginAviMplsCheck(editor_, &count);
        EXPECT_EQ(avi_edit_GetState(editor_), r == 0 ? 12u : 11u) << r;
    }
    uint8_t flag = 0;
    EXPECT_EQ(avi_edit_EndMplsCheck(editor_, &flag), 0u);
    EXPECT_EQ(flag, 1u);
    EXPECT_EQ(editor_->head.rcstHandle, nullptr) << "the end lets the reconstructor go";
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_COMPLETE) << "a check writes nothing";
}

TEST_F(AviEditMplsCheck, TheEndIsConsistentForACheckGivenUpAndAsksTheReconstructorAfterTheFilePhase) {
    struct {
        uint32_t state, result, after;
        uint8_t flag;
    } cases[] = {
        {0, 0, 0, 1},  {11, 0, 0, 1}, {12, 0, 0, 1}, {13, 0, 0, 1},
        {14, 0, 0, 1}, {1, 0, 0, 1},  {16, 0, 0, 1}, {10, AVI_ERR_STATE, 10, 7},
    };
    for (const auto& c : cases) {
        avi_edit_SetState(editor_, c.state);
        uint8_t flag = 7;
        EXPECT_EQ(avi_edit_EndMplsCheck(editor_, &flag), c.result) << c.state;
        EXPECT_EQ(flag, c.flag) << c.state;
        EXPECT_EQ(avi_edit_GetState(editor_), c.after) << c.state;
    }
    // After the file phase the verdict is the reconstructor's: its failure is the answer,
    // the check left where it was.
    avi_edit_SetState(editor_, 15);
    uint32_t indexDiff = 0, fileDiff = 0;
    const uint32_t expected = avi_sdk_GetMplsCheckResult(&owner_, &indexDiff, &fileDiff);
    ASSERT_NE(expected, 0u) << "no reconstructor, no verdict";
    uint8_t flag = 7;
    EXPECT_EQ(avi_edit_EndMplsCheck(editor_, &flag), expected);
    EXPECT_EQ(flag, 7u);
    EXPECT_EQ(avi_edit_GetState(editor_), 15u);
    EXPECT_EQ(avi_edit_EndMplsCheck(editor_, nullptr), expected) << "asked again";
    avi_edit_SetState(editor_, 0);
    EXPECT_EQ(avi_edit_EndMplsCheck(editor_, nullptr), 0u) << "a flag nobody reads";
}

TEST_F(AviEditMplsCheck, AnUnsavedChangeIsClosedAndProtectedAnswering4102) {
    make_files();
    struct {
        uint32_t status, modify, result;
    } cases[] = {
        {AVI_STATUS_OPEN, AVI_MODIFY_NEED_FLUSH, AVI_ERR_STATE},
        {AVI_STATUS_OPEN, AVI_MODIFY_NEED_BACKUP, AVI_ERR_STATE},
        {AVI_STATUS_OPEN, AVI_MODIFY_COMPLETE, 0},
        {AVI_STATUS_INIT, AVI_MODIFY_NEED_FLUSH, 0},  // no index open: nothing to lose
        {AVI_STATUS_NEED_RESTORE, AVI_MODIFY_NEED_BACKUP, 0},
    };
    // A sandbox folder keeps no attributes: the file interface's answer to the first of
    // them is the close's answer when the close itself succeeded (on a card it is 0).
    const uint32_t protect = avi_man_SetHidden(&owner_, editor_->head.pAviFileMan);
    for (const auto& c : cases) {
        ASSERT_EQ(avi_edit_OpenAVIndexFiles(editor_), 0u);
        ASSERT_TRUE(open(orig()));
        avi_status_SetAviStatus(editor_->head.pAviStatus, c.status, AVI_RESTORE_UNKNOWN);
        editor_->values.modifyState = c.modify;
        for (uint32_t state : {0u, 10u}) {
            avi_edit_SetState(editor_, state);
            EXPECT_EQ(avi_edit_CloseAndProtectFiles(editor_), c.result != 0 ? c.result : protect)
                << c.status << " " << c.modify;
            EXPECT_FALSE(open(orig())) << c.status << " " << c.modify;
            EXPECT_FALSE(open(bkup())) << c.status << " " << c.modify;
            const qmf_AviFile* thumb = avi_man_GetThumPictHandle(editor_->head.pAviFileMan);
            EXPECT_TRUE(thumb == nullptr || thumb->handle == nullptr) << c.status << " " << c.modify;
            EXPECT_EQ(avi_edit_GetState(editor_), state) << "the editor's state is not the close's";
            EXPECT_EQ(editor_->values.modifyState, c.modify) << "the change is not forgotten";
        }
    }
    editor_->values.modifyState = AVI_MODIFY_COMPLETE;
    avi_edit_SetState(editor_, 0);
}

}  // namespace edit_mpls_check_test
