// The editor's edit of a content's marks the accessor calls one to one: the mark records of
// the caller's mark data (avi_MarkData) written to the content, or to the part its index
// names, for the target's modification time at the edit's date-time, each record's time less
// the data's base time. It takes no part in the modification cycle: its failures are the
// caller's to act on, and nothing of the editor's state changes.
#include "avindex/agent/avi_editor.h"

namespace {

constexpr uint32_t kMarksSetContentMarks = 61;
constexpr uint32_t kMarksDateList = 0;

// The content itself for part 0 when it has no parts, else its part n (from 1); a play list
// has none. A part index that does not match the parts is refused.
uint32_t marks_part(avi_AVIndexEditor* editor, qmf_AviEntryId content, uint32_t partIndex, qmf_AviEntryId* target,
                    bool* refused) {
    *refused = false;
    uint8_t playList = 0;
    uint32_t parts = 0;
    uint32_t r = avi_edit_IsPlayListEntry(editor, content, &playList);
    if (r == 0 && playList == 0) r = avi_sdk_GetChildEntryCount(editor->head.owner, content, &parts);
    if (r != 0) return r;
    if ((partIndex == 0 && parts != 0) || partIndex > parts) {
        *refused = true;
        return AVI_ERR_RANGE;
    }
    if (partIndex == 0) {
        *target = content;
        return 0;
    }
    return avi_sdk_GetChildEntryList(editor->head.owner, content, partIndex - 1, 1, target);
}

}  // namespace

uint32_t avi_edit_SetContentMarks(avi_AVIndexEditor* editor, uint32_t kind, const avi_ContentPosition* entryId,
                                  uint32_t partIndex, const avi_DateTime* dateTime, const void* markData) {
    constexpr uint32_t fn = kMarksSetContentMarks;
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, fn, __LINE__);
    avi_edit_Trace(editor, fn);
    uint32_t r = avi_edit_CheckState(editor, fn);
    if (r != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    if ((kind != 1 && kind != 2) || entryId == nullptr || dateTime == nullptr || markData == nullptr)
        return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    const auto* marks = static_cast<const avi_MarkData*>(markData);
    if (marks->count != 0 && marks->records == nullptr) return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    if ((r = avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 1)) != 0) return r;
    qmf_AviEntryId content = 0, target = 0;
    uint32_t count = 0, owner = 0, seconds = 0;
    bool refused = false;
    if ((r = avi_edit_GetContentAt(editor, kind, kMarksDateList, entryId, &content, &count)) != 0) return r;
    if ((r = marks_part(editor, content, partIndex, &target, &refused)) != 0)
        return refused ? avi_edit_Fail(editor, fn, r, __LINE__) : r;
    if ((r = avi_sdk_GetContentModificationTime(editor->head.owner, target, &owner)) != 0) return r;
    if ((r = avi_lib_LocalDateTimeToSec(dateTime, &seconds)) != 0) return r;
    return avi_edit_SetMarks(editor, target, seconds, owner, marks->value16, marks->data, marks->count,
                             marks->baseTime, marks->records);
}
