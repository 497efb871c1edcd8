// The editor's MPLS file check, step by step over the reconstructor: the index's MPLS
// information first, then the play-list files of the medium, each phase begun, run in the
// caller's batches and ended, the editor moving through states 11 to 15; the check's end
// with its verdict from any state but the broken one. And the close of the index files when
// the accessor lets the medium go, with the files and "AVF_INFO" left hidden and read-only.
#include "avindex/agent/avi_editor.h"

namespace {

enum : uint32_t {
    kMplsBeginIndex = 73,
    kMplsRunIndex = 74,
    kMplsEndIndex = 75,
    kMplsBeginFiles = 76,
    kMplsRunFiles = 77,
    kMplsEndFiles = 78,
    kMplsEnd = 79,
    kMplsCloseAndProtect = 396,
};
constexpr uint32_t kMplsStateIdle = 0;
constexpr uint32_t kMplsStateIndexRunning = 12;
constexpr uint32_t kMplsStateIndexEnded = 13;
constexpr uint32_t kMplsStateFilesRunning = 14;
constexpr uint32_t kMplsStateFilesEnded = 15;
constexpr uint32_t kMplsCheckKind = 3;
constexpr uint32_t kMplsCheckReconstructor = 0;

// The common frame of a step: a null editor, the trace, the gate and the property file the
// file state selects, opened for reading; each failure recorded under the step's number.
uint32_t mpls_begin(avi_AVIndexEditor* editor, uint32_t function, uint32_t line) {
    if (editor == nullptr) return avi_edit_Fail(nullptr, function, AVI_ERR_NULL_HANDLE, line);
    avi_edit_Trace(editor, function);
    uint32_t r = avi_edit_CheckState(editor, function);
    if (r != 0) return avi_edit_Fail(editor, function, r, line);
    r = avi_man_OpenCurPropFile(editor->head.owner, editor->head.pAviFileMan, 0);
    return r != 0 ? avi_edit_Fail(editor, function, r, line) : 0;
}

// A step's result: its failure recorded and returned with the state left as it was, its
// success moving the editor on (a run step keeps its state).
uint32_t mpls_end(avi_AVIndexEditor* editor, uint32_t function, uint32_t r, uint32_t nextState, uint32_t line) {
    if (r != 0) return avi_edit_Fail(editor, function, r, line);
    avi_edit_SetState(editor, nextState);
    return 0;
}

void mpls_release_reconstructor(avi_AVIndexEditor* editor) {
    if (editor->head.rcstHandle == nullptr) return;
    avi_sdk_DeleteReconstructor(editor->head.owner);
    editor->head.rcstHandle = nullptr;
}

}  // namespace

uint32_t avi_edit_BeginAviMplsCheck(avi_AVIndexEditor* editor, uint32_t* itemCount) {
    uint32_t r = mpls_begin(editor, kMplsBeginIndex, __LINE__);
    if (r != 0) return r;
    // A begin that failed after the reconstructor was made leaves it behind; a second begin
    // makes its own, so the first goes before it.
    mpls_release_reconstructor(editor);
    CS_AviSetDef* setDef = editor->head.setDef;
    r = avi_sdk_NewReconstructor(static_cast<uint16_t>(setDef->GetOwnerId()), setDef->GetManagedContCateFlags(),
                                 editor->head.separator, avi_man_GetRootPath(editor->head.pAviFileMan),
                                 kMplsCheckReconstructor, editor->head.owner);
    if (r == 0) r = avi_sdk_TransitToCheckMode(editor->head.owner);
    if (r != 0) return avi_edit_Fail(editor, kMplsBeginIndex, r, __LINE__);
    r = avi_sdk_StartMplsCheck(editor->head.owner, kMplsCheckKind, itemCount);
    return mpls_end(editor, kMplsBeginIndex, r, kMplsStateIndexRunning, __LINE__);
}

uint32_t avi_edit_RunAviMplsCheck(avi_AVIndexEditor* editor, uint32_t count, uint32_t* progress) {
    uint32_t r = mpls_begin(editor, kMplsRunIndex, __LINE__);
    if (r != 0) return r;
    r = avi_sdk_ExecMplsCheck(editor->head.owner, count, progress);
    return mpls_end(editor, kMplsRunIndex, r, kMplsStateIndexRunning, __LINE__);
}

uint32_t avi_edit_EndAviMplsCheck(avi_AVIndexEditor* editor) {
    uint32_t r = mpls_begin(editor, kMplsEndIndex, __LINE__);
    if (r != 0) return r;
    r = avi_sdk_EndMplsCheck(editor->head.owner);
    return mpls_end(editor, kMplsEndIndex, r, kMplsStateIndexEnded, __LINE__);
}

uint32_t avi_edit_BeginRealMplsCheck(avi_AVIndexEditor* editor, uint32_t count, void** itemRecord) {
    uint32_t r = mpls_begin(editor, kMplsBeginFiles, __LINE__);
    if (r != 0) return r;
    r = avi_sdk_StartRealMplsCheck(editor->head.owner, count, itemRecord);
    return mpls_end(editor, kMplsBeginFiles, r, kMplsStateFilesRunning, __LINE__);
}

uint32_t avi_edit_RunRealMplsCheck(avi_AVIndexEditor* editor, uint32_t count, uint32_t* progress) {
    uint32_t r = mpls_begin(editor, kMplsRunFiles, __LINE__);
    if (r != 0) return r;
    r = avi_sdk_ExecRealMplsCheck(editor->head.owner, count, progress);
    return mpls_end(editor, kMplsRunFiles, r, kMplsStateFilesRunning, __LINE__);
}

uint32_t avi_edit_EndRealMplsCheck(avi_AVIndexEditor* editor) {
    uint32_t r = mpls_begin(editor, kMplsEndFiles, __LINE__);
    if (r != 0) return r;
    r = avi_sdk_EndRealMplsCheck(editor->head.owner);
    if (r != 0) return avi_edit_Fail(editor, kMplsEndFiles, r, __LINE__);
    avi_man_CloseAviFiles(editor->head.pAviFileMan);  // the check is over; its result stays
    avi_edit_SetState(editor, kMplsStateFilesEnded);
    return 0;
}

uint32_t avi_edit_EndMplsCheck(avi_AVIndexEditor* editor, uint8_t* consistent) {
    if (editor == nullptr) return avi_edit_Fail(nullptr, kMplsEnd, AVI_ERR_NULL_HANDLE, __LINE__);
    avi_edit_Trace(editor, kMplsEnd);
    uint32_t r = avi_edit_CheckState(editor, kMplsEnd);
    if (r != 0) return avi_edit_Fail(editor, kMplsEnd, r, __LINE__);
    uint8_t verdict = 1;  // a check given up before its end found nothing
    if (avi_edit_GetState(editor) == kMplsStateFilesEnded) {
        uint32_t indexDiff = 0, fileDiff = 0;
        r = avi_sdk_GetMplsCheckResult(editor->head.owner, &indexDiff, &fileDiff);
        if (r != 0) return avi_edit_Fail(editor, kMplsEnd, r, __LINE__);
        verdict = indexDiff == 0 && fileDiff == 0 ? 1 : 0;
    }
    if (consistent != nullptr) *consistent = verdict;
    mpls_release_reconstructor(editor);
    avi_edit_SetState(editor, kMplsStateIdle);
    return 0;
}

uint32_t avi_edit_CloseAndProtectFiles(avi_AVIndexEditor* editor) {
    if (editor == nullptr) return avi_edit_Fail(nullptr, kMplsCloseAndProtect, AVI_ERR_NULL_HANDLE, __LINE__);
    avi_edit_Trace(editor, kMplsCloseAndProtect);
    const uint32_t modify = editor->values.modifyState;
    // A change not yet written or not yet backed up is lost with the close: the files are
    // closed and protected all the same, and the caller told.
    uint32_t result = 0;
    if (editor->head.pAviStatus != nullptr && avi_status_IsAviStatus(editor->head.pAviStatus, AVI_STATUS_OPEN) &&
        (modify == AVI_MODIFY_NEED_FLUSH || modify == AVI_MODIFY_NEED_BACKUP))
        result = avi_edit_Fail(editor, kMplsCloseAndProtect, AVI_ERR_STATE, __LINE__);
    const uint32_t closed = avi_man_CloseAviFiles(editor->head.pAviFileMan);
    if (result == 0 && closed != 0) result = avi_edit_Fail(editor, kMplsCloseAndProtect, closed, __LINE__);
    CS_AviAcsr* owner = editor->head.owner;
    const uint32_t hidden = avi_man_SetHidden(owner, editor->head.pAviFileMan);
    const uint32_t readOnly = avi_man_SetReadOnly(owner, editor->head.pAviFileMan);
    if (result != 0) return result;
    if (hidden != 0) return avi_edit_Fail(editor, kMplsCloseAndProtect, hidden, __LINE__);
    if (readOnly != 0) return avi_edit_Fail(editor, kMplsCloseAndProtect, readOnly, __LINE__);
    return 0;
}
