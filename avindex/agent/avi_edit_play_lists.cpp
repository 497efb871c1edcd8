// The editor's edits of play-list bodies and typed lists the accessor calls one to one: a
// body emptied, a sub-item appended, a body's state written, a content linked into a body, a
// body prepared, and a new item of a typed list; with the least of the lookups under them
// (the play-list entry, its bodies, the typed lists' kind codes). The edits run the frame of
// the group edits: no editor 4105, the state gate, the original property file opened for
// writing, the edit's time; a success records the edit, a failure puts the medium's index in
// doubt and breaks the editor. A record the conversion refuses, and a typed list's type
// outside the table, are refused (4119; the typed list's 4114) before anything is written:
// the editor and the medium's file state stay as they were.
#include "avindex/agent/avi_editor.h"

namespace {

enum : uint32_t {
    kAviEditPreparePlayListBody = 146,
    kAviEditSetPlayListState = 147,
    kAviEditSetPlayListContent = 149,
    kAviEditAddPlayListSubItem = 150,
    kAviEditClearPlayListBody = 151,
    kAviEditNewTypedListItem = 144,
    kAviEditGetPlayListEntry = 334,
    kAviEditGetPlayListBody = 335,
    kAviEditGetListKindCode = 318,
};
constexpr uint32_t kListsBroken = 10;
constexpr uint32_t kListsListEntryType = 18;
constexpr uint32_t kListsItemEntryType = 49;
constexpr uint32_t kListsRootSizeHint = 4;
constexpr uint32_t kListsTypes = 9;
constexpr uint32_t kListsDateList = 0;

struct ListKind {
    uint32_t kindCode, sizeHint, itemSizeHint;
};
constexpr ListKind kListKinds[kListsTypes] = {
    {16, 4, 37}, {7, 4, 37}, {6, 4, 37}, {48, 4, 37}, {50, 4, 37}, {49, 4, 37}, {32, 180, 4}, {34, 180, 4}, {33, 180, 4},
};

// A failure after the gate: reported, the medium's index to be restored from the original,
// the editor broken. The typed list's item answers a refused argument as 4114.
uint32_t lists_fail(avi_AVIndexEditor* editor, uint32_t function, uint32_t error, uint32_t line) {
    avi_edit_Fail(editor, function, error, line);
    if (editor->head.pFileState != nullptr) editor->head.pFileState->SetState(CS_AviFileState::NEED_ORIGINAL_RESTORE);
    avi_edit_SetState(editor, kListsBroken);
    if (function == kAviEditNewTypedListItem && error == AVI_ERR_RANGE) return AVI_ERR_INTERNAL;
    return error;
}

// A refusal before the index is touched: reported, nothing else.
uint32_t lists_refuse(avi_AVIndexEditor* editor, uint32_t function, uint32_t error, uint32_t line) {
    return avi_edit_Fail(editor, function, error, line);
}

// Steps 1 to 5 of the frame; a refusal of the gate leaves the editor as it is. The body
// edits but the preparation are not traced.
uint32_t lists_enter(avi_AVIndexEditor* editor, uint32_t function, bool traced, const avi_DateTime* dateTime,
                     uint32_t* seconds) {
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, function, __LINE__);
    if (traced) avi_edit_Trace(editor, function);
    uint32_t r = avi_edit_CheckState(editor, function);
    if (r != 0) return avi_edit_Fail(editor, function, r, __LINE__);
    r = avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 1);
    if (r == 0) r = dateTime == nullptr ? AVI_ERR_RANGE : avi_lib_LocalDateTimeToSec(dateTime, seconds);
    return r != 0 ? lists_fail(editor, function, r, __LINE__) : 0;
}

// Body n of the play-list entry; a body that is not there is refused.
uint32_t lists_body(avi_AVIndexEditor* editor, uint32_t bodyNumber, qmf_AviEntryId* body) {
    uint32_t r = avi_edit_GetPlayListBody(editor, bodyNumber, body);
    return r == 0 && *body == 0 ? AVI_ERR_RANGE : r;
}

}  // namespace

uint32_t avi_edit_ClearPlayListBody(avi_AVIndexEditor* editor, const avi_DateTime* dateTime, uint32_t bodyNumber) {
    constexpr uint32_t fn = kAviEditClearPlayListBody;
    uint32_t seconds = 0;
    uint32_t r = lists_enter(editor, fn, false, dateTime, &seconds);
    if (r != 0) return r;
    qmf_AviEntryId body = 0;
    if ((r = lists_body(editor, bodyNumber, &body)) == 0)
        r = avi_sdk_UpdateMplsItems(editor->head.owner, body, seconds, 1, 1);
    if (r != 0) return lists_fail(editor, fn, r, __LINE__);
    return avi_edit_SetModifyTime(editor, seconds, dateTime->td);
}

uint32_t avi_edit_AddPlayListSubItem(avi_AVIndexEditor* editor, const avi_DateTime* dateTime, uint32_t bodyNumber,
                                     const avi_PlayListSubItem* subItem, uint32_t* result) {
    constexpr uint32_t fn = kAviEditAddPlayListSubItem;
    uint32_t seconds = 0;
    uint32_t r = lists_enter(editor, fn, false, dateTime, &seconds);
    if (r != 0) return r;
    qmf_AviEntryId body = 0;
    if (subItem == nullptr || result == nullptr) r = AVI_ERR_RANGE;
    if (r == 0) r = lists_body(editor, bodyNumber, &body);
    if (r == 0) {
        const qmf_AviPlayListPair pair{subItem->typeByte != 0 ? 1u : 0u, subItem->value};
        r = avi_sdk_SetMplsValueA(editor->head.owner, body, &pair, result);
    }
    if (r != 0) return lists_fail(editor, fn, r, __LINE__);
    return avi_edit_SetModifyTime(editor, seconds, dateTime->td);
}

uint32_t avi_edit_SetPlayListState(avi_AVIndexEditor* editor, const avi_DateTime* dateTime, uint32_t bodyNumber,
                                   const void* stateDescription) {
    constexpr uint32_t fn = kAviEditSetPlayListState;
    uint32_t seconds = 0;
    uint32_t r = lists_enter(editor, fn, false, dateTime, &seconds);
    if (r != 0) return r;
    qmf_AviEntryId body = 0;
    qmf_AviPlayListStateRecord record{};
    if (stateDescription == nullptr) r = AVI_ERR_RANGE;
    if (r == 0) r = lists_body(editor, bodyNumber, &body);
    if (r != 0) return lists_fail(editor, fn, r, __LINE__);
    // the edit's time and zone are the state's first date; a refusal is the converter's to report
    if (avi_edit_ToLibNamedRecord(editor, seconds, dateTime->td, stateDescription, &record) != 0) return AVI_ERR_RANGE;
    if ((r = avi_sdk_SetMplsInfoB(editor->head.owner, body, &record)) != 0) return lists_fail(editor, fn, r, __LINE__);
    return avi_edit_SetModifyTime(editor, seconds, dateTime->td);
}

// The content at the id of the record's kind in the date lists; a record not present names
// no range and is refused.
uint32_t avi_edit_SetPlayListContent(avi_AVIndexEditor* editor, const avi_DateTime* dateTime, uint32_t bodyNumber,
                                     const avi_ContentPosition* entryId, const void* itemRecord, uint32_t* result) {
    constexpr uint32_t fn = kAviEditSetPlayListContent;
    uint32_t seconds = 0;
    uint32_t r = lists_enter(editor, fn, false, dateTime, &seconds);
    if (r != 0) return r;
    qmf_AviEntryId body = 0, content = 0;
    uint32_t contents = 0;
    if (entryId == nullptr || itemRecord == nullptr || result == nullptr) r = AVI_ERR_RANGE;
    if (r == 0) r = lists_body(editor, bodyNumber, &body);
    if (r != 0) return lists_fail(editor, fn, r, __LINE__);
    const auto* span = static_cast<const avi_PlayListSpanRecord*>(itemRecord);
    qmf_AviPlayListDescription description{};
    if (span->present == 0) return lists_refuse(editor, fn, AVI_ERR_RANGE, __LINE__);
    if (avi_edit_ToLibSpanRecord(editor, span, &description) != 0) return AVI_ERR_RANGE;  // reported there
    CS_AviAcsr* owner = editor->head.owner;
    if ((r = avi_edit_GetContentAt(editor, span->kind, kListsDateList, entryId, &content, &contents)) != 0)
        return lists_fail(editor, fn, r, __LINE__);
    if (span->sizeRequest != 0) {
        // the content profile's picture: visual size and pixel aspect ratio, 0 and 0 without one
        uint16_t profile = 0;
        avi_ProfileRecord picture{};
        r = avi_sdk_GetContentProfileIndex(owner, content, &profile);
        if (r == 0 && profile != 0) r = avi_edit_ProfileRecord(editor, profile, &picture);
        if (r != 0) return lists_fail(editor, fn, r, __LINE__);
        description.item.v[0] = picture.words[AVI_PROFILE_VISUAL_SIZE_WORD];
        description.item.v[1] = picture.words[AVI_PROFILE_PIXEL_ASPECT_WORD];
    }
    if ((r = avi_sdk_AddMplsItem(owner, body, content, seconds, &description, result)) != 0)
        return lists_fail(editor, fn, r, __LINE__);
    return avi_edit_SetModifyTime(editor, seconds, dateTime->td);
}

uint32_t avi_edit_PreparePlayListBody(avi_AVIndexEditor* editor, const avi_DateTime* dateTime, uint32_t bodyNumber) {
    constexpr uint32_t fn = kAviEditPreparePlayListBody;
    uint32_t seconds = 0;
    uint32_t r = lists_enter(editor, fn, true, dateTime, &seconds);
    if (r != 0) return r;
    const void* indexTemplate = nullptr;
    qmf_AviEntryId body = 0;
    if (bodyNumber == 0) r = AVI_ERR_RANGE;
    if (r == 0) r = avi_sdk_GetIndexSpecTable(editor->head.owner, 0, &indexTemplate);
    if (r == 0)
        r = avi_sdk_NewMpls(editor->head.owner, bodyNumber - 1, seconds, editor->values.defaultTzOffset, indexTemplate, 1,
                            1, &body);
    if (r != 0) return lists_fail(editor, fn, r, __LINE__);
    return avi_edit_SetModifyTime(editor, seconds, dateTime->td);
}

uint32_t avi_edit_NewTypedListItem(avi_AVIndexEditor* editor, uint32_t listType, uint32_t position,
                                   const avi_DateTime* dateTimeA, const avi_DateTime* dateTimeB, qmf_AviEntryId* item) {
    constexpr uint32_t fn = kAviEditNewTypedListItem;
    if (item != nullptr) *item = 0;
    uint32_t timeA = 0, timeB = 0;
    uint32_t r = lists_enter(editor, fn, true, dateTimeA, &timeA);
    if (r != 0) return r;
    // a type without a kind code makes nothing, the lists' root neither
    if (listType >= kListsTypes) return lists_refuse(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    if (dateTimeB == nullptr || item == nullptr) return lists_fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    if ((r = avi_lib_LocalDateTimeToSec(dateTimeB, &timeB)) != 0) return lists_fail(editor, fn, r, __LINE__);
    CS_AviAcsr* owner = editor->head.owner;
    avi_EntryCache* cache = editor->values.pEntryCache;
    const int16_t tdA = dateTimeA->td;
    qmf_AviEntryId key = avi_cache_GetListKey(cache, listType);
    if (key == 0) {
        // The lists' root under the index root, then the type's key under it.
        qmf_AviEntryId root = avi_cache_GetListRoot(cache), indexRoot = 0;
        if (root == 0) {
            r = avi_sdk_GetRootEntry(owner, &indexRoot);
            if (r == 0)
                r = avi_sdk_CreateCollectionFolder(owner, indexRoot, timeA, kListsListEntryType, tdA, kListsRootSizeHint,
                                                   &root);
            if (r == 0) r = avi_cache_SetListRoot(cache, root);
        }
        uint32_t code = 0, hint = 0;
        if (r == 0) r = avi_edit_GetListKindCode(editor, listType, &code, &hint);
        if (r == 0) r = avi_sdk_CreateCollectionFolder(owner, root, timeA, kListsListEntryType, tdA, hint, &key);
        if (r == 0) r = avi_sdk_SetFolderCategory(owner, key, code);
        if (r == 0) r = avi_cache_SetListKey(cache, key, listType);
    }
    if (r == 0)
        r = avi_sdk_NewChildEntry(owner, key, position, timeA, kListsItemEntryType, tdA,
                                  kListKinds[listType].itemSizeHint, item);
    if (r == 0) r = avi_sdk_SetFolderModificationTime(owner, *item, timeB);
    if (r != 0) {
        *item = 0;
        return lists_fail(editor, fn, r, __LINE__);
    }
    return avi_edit_SetModifyTime(editor, timeB, dateTimeB->td);
}
