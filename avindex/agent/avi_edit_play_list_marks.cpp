// A mark appended to a play-list body: the caller's typed record (avi_PlayListTypeRecord)
// converted into the index's form and added to the body's marks, the index answering the
// new mark's id. The edit runs the frame of the other body edits (untraced): no editor 4105,
// the state gate, the original property file opened for writing, the edit's time; a success
// records the edit, a failure puts the medium's index in doubt and breaks the editor, but for
// a record the conversion refuses (4119), which leaves the editor and the file state as they
// were.
#include "avindex/agent/avi_editor.h"

namespace {

constexpr uint32_t kAviEditAddPlayListMark = 148;
constexpr uint32_t kMarksBroken = 10;

uint32_t marks_fail(avi_AVIndexEditor* editor, uint32_t error, uint32_t line) {
    avi_edit_Fail(editor, kAviEditAddPlayListMark, error, line);
    if (editor->head.pFileState != nullptr) editor->head.pFileState->SetState(CS_AviFileState::NEED_ORIGINAL_RESTORE);
    avi_edit_SetState(editor, kMarksBroken);
    return error;
}

}  // namespace

uint32_t avi_edit_AddPlayListMark(avi_AVIndexEditor* editor, const avi_DateTime* dateTime, uint32_t bodyNumber,
                                  const void* markDescription, uint32_t* result) {
    constexpr uint32_t fn = kAviEditAddPlayListMark;
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, fn, __LINE__);
    uint32_t r = avi_edit_CheckState(editor, fn);
    if (r != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    uint32_t seconds = 0;
    r = avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 1);
    if (r == 0) r = dateTime == nullptr ? AVI_ERR_RANGE : avi_lib_LocalDateTimeToSec(dateTime, &seconds);
    if (r == 0 && (markDescription == nullptr || result == nullptr)) r = AVI_ERR_RANGE;
    qmf_AviEntryId body = 0;
    if (r == 0 && (r = avi_edit_GetPlayListBody(editor, bodyNumber, &body)) == 0 && body == 0) r = AVI_ERR_RANGE;
    if (r != 0) return marks_fail(editor, r, __LINE__);
    // a record the conversion refuses (reported there) is refused before the body changes
    qmf_AviPlayListMark mark{};
    if (avi_edit_ToLibTypeRecord(editor, markDescription, &mark) != 0) return AVI_ERR_RANGE;
    if ((r = avi_sdk_SetMplsRecord(editor->head.owner, body, &mark, result)) != 0) return marks_fail(editor, r, __LINE__);
    return avi_edit_SetModifyTime(editor, seconds, dateTime->td);
}
