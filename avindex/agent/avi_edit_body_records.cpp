// The editor's reader of a play-list body's marks the accessor calls one to one: the marks
// of two ids (an id 0 asks for none) read by the index from body n of the play-list entry
// and handed back in the API's form (avi_PlayListTypeRecord each), not present when the
// body holds no mark of that id. A number outside the bodies hands the index no body, whose
// refusal is the answer. It writes no trace record, opens the original property file for
// reading and changes nothing.
#include "avindex/agent/avi_editor.h"

namespace {

constexpr uint32_t kBodyRecordsMarks = 287;

}  // namespace

uint32_t avi_edit_GetPlayListMarks(avi_AVIndexEditor* editor, uint32_t bodyNumber, const uint32_t* twoMarkIds,
                                   void* twoMarkRecords) {
    constexpr uint32_t fn = kBodyRecordsMarks;
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, fn, __LINE__);
    uint32_t r = avi_edit_CheckState(editor, fn);
    if (r != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    if (twoMarkIds == nullptr || twoMarkRecords == nullptr) return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    auto* out = static_cast<avi_PlayListTypeRecord*>(twoMarkRecords);
    out[0] = out[1] = avi_PlayListTypeRecord{};
    if ((r = avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 0)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    qmf_AviEntryId body = 0;
    qmf_AviPlayListMark marks[2] = {};
    r = avi_edit_GetPlayListBody(editor, bodyNumber, &body);
    if (r == 0) r = avi_sdk_UpdateMplsRange(editor->head.owner, body, twoMarkIds[0], twoMarkIds[1], &marks[0], &marks[1]);
    if (r != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    avi_edit_FromLibTypeRecord(editor, &marks[0], &out[0]);
    avi_edit_FromLibTypeRecord(editor, &marks[1], &out[1]);
    return 0;
}
