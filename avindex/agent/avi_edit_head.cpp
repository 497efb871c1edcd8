// The editor's small members the accessor and the editor's modules call: the record of an
// edit's time, the judgement flag, the accessor's value, the cancel request, and the two
// operations that move the editor between the MPLS file check, a play-list edit and idle.
#include <cstring>

#include "avindex/agent/avi_editor.h"

namespace {

enum : uint32_t {
    kAviEditEndPlayListEdit = 71,
    kAviEditBeginMplsFileCheck = 72,
};
constexpr uint32_t kHeadStateIdle = 0;
constexpr uint32_t kHeadStateMplsCheck = 11;
constexpr uint32_t kHeadMplsCheckMode = 1;
constexpr uint32_t kHeadNoPlayListType = 7;

uint32_t g_aviEditAcsrValue = 0;

}  // namespace

uint32_t avi_edit_SetModifyTime(avi_AVIndexEditor* editor, uint32_t seconds, int16_t timeZoneOffset) {
    if (editor == nullptr) return AVI_ERR_NULL_HANDLE;
    editor->values.modifyTzOffset = timeZoneOffset;
    editor->values.modifyState = AVI_MODIFY_NEED_FLUSH;
    editor->values.modifyTime = seconds;
    editor->values.modifyTimeSet = 1;
    return 0;
}

uint8_t avi_edit_GetIndexFlagB(avi_AVIndexEditor* editor) { return editor != nullptr ? editor->indexFlagB : 0; }

uint32_t avi_edit_SetAcsrValue(uint32_t value) {
    g_aviEditAcsrValue = value;
    return value;
}
uint32_t avi_edit_GetAcsrValue() { return g_aviEditAcsrValue; }
uint32_t avi_edit_ReturnZero() { return 0; }

uint32_t avi_edit_SetCancelFlag(avi_AVIndexEditor* editor) {
    if (editor == nullptr) return AVI_ERR_NULL_HANDLE;
    editor->cancelRequest = 1;
    return 0;
}
uint32_t avi_edit_ClearCancelFlag(avi_AVIndexEditor* editor) {
    if (editor == nullptr) return AVI_ERR_NULL_HANDLE;
    editor->cancelRequest = 0;
    return 0;
}
bool avi_edit_IsCancelRequested(avi_AVIndexEditor* editor) { return editor != nullptr && editor->cancelRequest != 0; }

// The check's begin opens no file and records no edit; a mode it does not know is refused
// without breaking the editor.
uint32_t avi_edit_BeginMplsFileCheck(avi_AVIndexEditor* editor, uint32_t mode) {
    if (editor == nullptr)
        return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, kAviEditBeginMplsFileCheck, __LINE__);
    uint32_t r = avi_edit_CheckState(editor, kAviEditBeginMplsFileCheck);
    if (r != 0) return avi_edit_Fail(editor, kAviEditBeginMplsFileCheck, r, __LINE__);
    if (mode != kHeadMplsCheckMode) return avi_edit_Fail(editor, kAviEditBeginMplsFileCheck, AVI_ERR_RANGE, __LINE__);
    avi_edit_SetState(editor, kHeadStateMplsCheck);
    return 0;
}

uint32_t avi_edit_EndPlayListEdit(avi_AVIndexEditor* editor) {
    if (editor == nullptr)
        return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, kAviEditEndPlayListEdit, __LINE__);
    avi_edit_Trace(editor, kAviEditEndPlayListEdit);
    uint32_t r = avi_edit_CheckState(editor, kAviEditEndPlayListEdit);
    if (r != 0) return avi_edit_Fail(editor, kAviEditEndPlayListEdit, r, __LINE__);
    std::memset(editor->playListEditFields, 0, sizeof editor->playListEditFields);
    editor->playListEditMode = 0;
    editor->playListType = kHeadNoPlayListType;
    if (editor->workArray != nullptr)
        std::memset(editor->workArray, 0, size_t(editor->workArrayWords) * sizeof editor->workArray[0]);
    avi_edit_SetState(editor, kHeadStateIdle);
    return 0;
}
