// The editor's read-only queries of the play-list entry's bodies and of a content's
// reference record the accessor fetches one to one: the number of bodies, a body's item
// count, its sub-items counted and read by number, and a content's reference check. Each
// runs the readers' frame: no editor 4105, the state gate, the original property file opened
// for reading; a missing play-list entry or body counts nothing.
#include "avindex/agent/avi_editor.h"

namespace {

enum : uint32_t {
    kBodyContentRef = 269,
    kBodyCountSubItems = 288,
    kBodySubItem = 289,
    kBodyCount = 290,
    kBodyItemCount = 291,
};
constexpr uint32_t kBodyDateList = 0;

uint32_t body_enter(avi_AVIndexEditor* editor, uint32_t function) {
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, function, __LINE__);
    avi_edit_Trace(editor, function);
    uint32_t r = avi_edit_CheckState(editor, function);
    if (r != 0) return avi_edit_Fail(editor, function, r, __LINE__);
    r = avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 0);
    return r != 0 ? avi_edit_Fail(editor, function, r, __LINE__) : 0;
}

uint32_t body_done(avi_AVIndexEditor* editor, uint32_t function, uint32_t r, uint32_t line) {
    return r != 0 ? avi_edit_Fail(editor, function, r, line) : 0;
}

}  // namespace

uint32_t avi_edit_GetPlayListBodyCount(avi_AVIndexEditor* editor, void* numberOfPlay) {
    constexpr uint32_t fn = kBodyCount;
    uint32_t r = body_enter(editor, fn);
    if (r != 0) return r;
    if (numberOfPlay == nullptr) return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    auto* count = static_cast<uint32_t*>(numberOfPlay);
    *count = 0;
    qmf_AviEntryId entry = 0;
    if ((r = avi_edit_GetPlayListEntry(editor, &entry)) != 0 || entry == 0) return body_done(editor, fn, r, __LINE__);
    return body_done(editor, fn, avi_sdk_GetPlayListFolderCount(editor->head.owner, entry, count), __LINE__);
}

uint32_t avi_edit_GetPlayListBodyItemCount(avi_AVIndexEditor* editor, uint32_t bodyNumber, uint32_t* itsItemCount) {
    constexpr uint32_t fn = kBodyItemCount;
    uint32_t r = body_enter(editor, fn);
    if (r != 0) return r;
    if (itsItemCount == nullptr) return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    *itsItemCount = 0;
    qmf_AviEntryId body = 0;
    if ((r = avi_edit_GetPlayListBody(editor, bodyNumber, &body)) != 0 || body == 0)
        return body_done(editor, fn, r, __LINE__);
    return body_done(editor, fn, avi_sdk_GetPlayListItemEntryCount(editor->head.owner, body, itsItemCount), __LINE__);
}

// A body number outside the bodies hands the index no body, whose refusal is the answer.
uint32_t avi_edit_CountPlayListSubItems(avi_AVIndexEditor* editor, uint32_t bodyNumber, uint32_t* totalSubItem) {
    constexpr uint32_t fn = kBodyCountSubItems;
    uint32_t r = body_enter(editor, fn);
    if (r != 0) return r;
    if (totalSubItem == nullptr) return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    *totalSubItem = 0;
    qmf_AviEntryId body = 0;
    if ((r = avi_edit_GetPlayListBody(editor, bodyNumber, &body)) != 0) return body_done(editor, fn, r, __LINE__);
    return body_done(editor, fn, avi_sdk_GetMplsTotalMarkCount(editor->head.owner, body, totalSubItem), __LINE__);
}

// The sub-item of a number from 1 as an avi_PlayListSubItem: type 1 with its value for a
// sub-item of type 1, else type 0 and value 0 (a number past the total reads so too).
uint32_t avi_edit_GetPlayListSubItem(avi_AVIndexEditor* editor, uint32_t bodyNumber, uint32_t subItemNumber,
                                     void* typeValueType) {
    constexpr uint32_t fn = kBodySubItem;
    uint32_t r = body_enter(editor, fn);
    if (r != 0) return r;
    if (typeValueType == nullptr) return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    auto* out = static_cast<avi_PlayListSubItem*>(typeValueType);
    *out = avi_PlayListSubItem{};
    if (subItemNumber == 0) return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    qmf_AviEntryId body = 0;
    qmf_AviPlayListPair pair{};
    r = avi_edit_GetPlayListBody(editor, bodyNumber, &body);
    if (r == 0) r = avi_sdk_FindMplsMark(editor->head.owner, body, subItemNumber - 1, &pair);
    if (r != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    if (pair.first == 1) *out = avi_PlayListSubItem{1, pair.second};
    return 0;
}

uint32_t avi_edit_CheckContentRef(avi_AVIndexEditor* editor, uint32_t kind, const avi_ContentPosition* accessPath,
                                  uint32_t value, uint32_t selector, uint8_t* first, uint8_t* second) {
    constexpr uint32_t fn = kBodyContentRef;
    uint32_t r = body_enter(editor, fn);
    if (r != 0) return r;
    if (first == nullptr || second == nullptr) return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    if ((kind != 1 && kind != 2) || accessPath == nullptr) return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    qmf_AviEntryId content = 0;
    uint32_t count = 0, flag1 = 0, flag2 = 0;
    r = avi_edit_GetContentAt(editor, kind, kBodyDateList, accessPath, &content, &count);
    if (r == 0) r = avi_sdk_GetContentExtFlags(editor->head.owner, content, value, selector, &flag1, &flag2);
    if (r != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    *first = static_cast<uint8_t>(flag1);
    *second = static_cast<uint8_t>(flag2);
    return 0;
}
