// The editor's small members on an editor the accessor made: the record of an edit's time,
// the judgement flag, the accessor's value and the cancel request; the begin of the MPLS
// file check and the end of a play-list edit through the state gate.
#include "avindex/agent/tests/avi_editor_case.h"

namespace edit_head_test {

// The fixture adds nothing of its own. GoogleTest builds a new one for each test, so editor state
// set in one test does not reach the next.
class AviEditHead : public AviEditorCase {};

TEST_F(AviEditHead, AnEditsTimeAndZoneAreRecordedAndTheSmallMembersKeepTheirValues) {
    // One call fills four fields: the time, the signed zone offset (-300 must come back negative),
    // the pending state and the mark that a time was given.
    ASSERT_EQ(avi_edit_SetModifyTime(editor_, 0x1234567, -300), 0u);
    EXPECT_EQ(editor_->values.modifyTime, 0x1234567u);
    EXPECT_EQ(editor_->values.modifyTzOffset, -300);
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_NEED_FLUSH);
    EXPECT_EQ(editor_->values.modifyTimeSet, 1u);
    EXPECT_STREQ(avi_head_ModifyStateStr(editor_->values.modifyState), "Need Flush");
    EXPECT_EQ(avi_edit_SetModifyTime(nullptr, 1, 0), AVI_ERR_NULL_HANDLE);
    editor_->values.modifyState = AVI_MODIFY_COMPLETE;  // nothing for the deletion to lose

    EXPECT_EQ(avi_edit_GetIndexFlagB(editor_), 1u) << "1 until the index is read";
    editor_->indexFlagB = 0;
    EXPECT_EQ(avi_edit_GetIndexFlagB(editor_), 0u);
    // A null editor reads as 0, the same answer as a cleared flag, so 0 alone does not prove that
    // there is an editor.
    EXPECT_EQ(avi_edit_GetIndexFlagB(nullptr), 0u);

    // The setter answers the value it was given, not a status, so the 0 expected further down is
    // the stored value. Neither call takes an editor, hence the return to 0 at the end.
    EXPECT_EQ(avi_edit_SetAcsrValue(0xCAFE), 0xCAFEu);
    EXPECT_EQ(avi_edit_GetAcsrValue(), 0xCAFEu);
    EXPECT_EQ(avi_edit_SetAcsrValue(0), 0u);
    EXPECT_EQ(avi_edit_ReturnZero(), 0u);

    EXPECT_FALSE(avi_edit_IsCancelRequested(editor_));
    EXPECT_EQ(avi_edit_SetCancelFlag(editor_), 0u);
    EXPECT_TRUE(avi_edit_IsCancelRequested(editor_));
    EXPECT_EQ(avi_edit_ClearCancelFlag(editor_), 0u);
    EXPECT_FALSE(avi_edit_IsCancelRequested(editor_));
    EXPECT_EQ(avi_edit_SetCancelFlag(nullptr), AVI_ERR_NULL_HANDLE);
    EXPECT_EQ(avi_edit_ClearCancelFlag(nullptr), AVI_ERR_NULL_HANDLE);
    // The query has no way to report an error: null reads as "not requested", while the two
    // setters answer the null-handle code.
    EXPECT_FALSE(avi_edit_IsCancelRequested(nullptr));
}

TEST_F(AviEditHead, TheMplsFileCheckBeginsFromIdleInMode1Only) {
    struct {
        uint32_t state, mode, result, after;
    } cases[] = {
        {0, 1, 0, 11},
        {0, 0, AVI_ERR_RANGE, 0},  // refused, the editor not broken
        {0, 2, AVI_ERR_RANGE, 0},
        {5, 1, AVI_ERR_STATE, 5},   // in the middle of an edit
        {11, 1, AVI_ERR_STATE, 11},  // begun already
        {10, 1, AVI_ERR_STATE, 10},  // broken
    };
    for (const auto& c : cases) {
        avi_edit_SetState(editor_, c.state);
        EXPECT_EQ(avi_edit_BeginMplsFileCheck(editor_, c.mode), c.result) << c.state << " " << c.mode;
        EXPECT_EQ(avi_edit_GetState(editor_), c.after) << c.state << " " << c.mode;
        // The file state is not reset between rows, so a row that disturbed it would fail here.
        EXPECT_EQ(state_.GetState(), uint32_t{CS_AviFileState::NORMAL}) << "the medium's index is not put in doubt";
        EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_COMPLETE) << "no edit recorded";
    }
    avi_edit_SetState(editor_, 0);
    EXPECT_EQ(avi_edit_BeginMplsFileCheck(nullptr, 1), AVI_ERR_NULL_HANDLE);
}

TEST_F(AviEditHead, EndingAPlayListEditForgetsItAndLeavesTheEditorIdle) {
    uint32_t points[8];
    // The editor borrows this stack array, so it must be detached before the test returns. The
    // length counts 32-bit words, not bytes.
    editor_->workArray = points;
    editor_->workArrayWords = 8;
    struct {
        uint32_t state, result, after;
    } cases[] = {{0, 0, 0}, {3, 0, 0}, {11, 0, 0}, {16, 0, 0}, {10, AVI_ERR_STATE, 10}};
    for (const auto& c : cases) {
        // Refilled for each row because a successful end clears them; otherwise the next row would
        // pass on leftover zeros.
        for (uint32_t& p : points) p = 0xABCD;
        editor_->playListEditMode = 4;
        editor_->playListType = 2;
        for (uint32_t& f : editor_->playListEditFields) f = 9;
        avi_edit_SetState(editor_, c.state);
        EXPECT_EQ(avi_edit_EndPlayListEdit(editor_), c.result) << c.state;
        EXPECT_EQ(avi_edit_GetState(editor_), c.after) << c.state;
        // From state 3 the mode goes 4 to 0, the type 2 to 7 (its empty value is not 0) and the
        // points 0xABCD to 0; from state 10 all stay.
        const bool ended = c.result == 0;
        EXPECT_EQ(editor_->playListEditMode, ended ? 0u : 4u) << c.state;
        EXPECT_EQ(editor_->playListType, ended ? 7u : 2u) << c.state;
        for (uint32_t f : editor_->playListEditFields) EXPECT_EQ(f, ended ? 0u : 9u) << c.state;
        for (uint32_t p : points) EXPECT_EQ(p, ended ? 0u : 0xABCDu) << c.state;
        EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_COMPLETE) << "nothing written";
    }
    // The last row left state 10, which would be refused before the missing array mattered.
    avi_edit_SetState(editor_, 0);
    editor_->workArray = nullptr;
    editor_->workArrayWords = 0;
    EXPECT_EQ(avi_edit_EndPlayListEdit(editor_), 0u) << "an accessor without a work array";
    EXPECT_EQ(avi_edit_EndPlayListEdit(nullptr), AVI_ERR_NULL_HANDLE);
}

}  // namespace edit_head_test
