// Entries found by their place in the index rather than by an id: the play-list entry and
// its bodies, a content's kind and id, the group slots and typed lists the entry cache
// keeps, the date folder of a day and the date folders within a time window.
#include <initializer_list>

#include "avindex/agent/avi_editor.h"

namespace {

enum : uint32_t {
    kEntGetDateFolderPos = 307,
    kEntCollectDateFolders = 308,
    kEntGetListKeyByType = 310,
    kEntIsInTypedList = 311,
    kEntFindGroupBySlot = 312,
    kEntFindDateFolder = 314,
    kEntGetGroupSlotOf = 315,
    kEntIsInGroupSlots = 316,
    kEntGetContentKind = 317,
    kEntGetListKindCode = 318,
    kEntGetGroupExtraOf = 319,
    kEntGetGroupState = 323,
    kEntGetPlayListEntry = 334,
    kEntGetPlayListBody = 335,
    kEntGetPlayListBodyItem = 336,
    kEntGetEntryValuePairs = 257,
};
constexpr uint32_t kEntPlayListEntryCode = 144;
constexpr uint32_t kEntItemPlayListTops = 3;  // the parameter record of more than one top
constexpr uint32_t kEntListTypes = 9;
constexpr uint32_t kEntKinds = 6;
constexpr uint8_t kEntPlayListType = 18;
constexpr uint32_t kEntBatch = 64;  // the children read at a time while searching
constexpr uint32_t kEntGroupCodes = 7;
constexpr uint32_t kEntSdkNoItem = 0x800C;  // the library's 12: no item at that index

struct EntListKind {
    uint32_t code, sizeHint;
};
constexpr EntListKind kEntListKinds[kEntListTypes] = {{16, 4}, {7, 4}, {6, 4}, {48, 4}, {50, 4},
                                                      {49, 4}, {32, 180}, {34, 180}, {33, 180}};

// The SDK's failure reported once under the operation's number.
uint32_t ent_sdk(avi_AVIndexEditor* editor, uint32_t function, uint32_t status, uint32_t line) {
    return status != 0 ? avi_edit_Fail(editor, function, status, line) : 0;
}

// The 0-based position of wanted in a list read count at a time, or not found.
template <typename List>
uint32_t ent_position(uint32_t total, List list, qmf_AviEntryId wanted, bool* found, uint32_t* position) {
    *found = false;
    qmf_AviEntryId ids[kEntBatch];
    for (uint32_t start = 0; start < total; start += kEntBatch) {
        const uint32_t n = total - start < kEntBatch ? total - start : kEntBatch;
        uint32_t r = list(start, n, ids);
        if (r != 0) return r;
        for (uint32_t i = 0; i < n; ++i) {
            if (ids[i] != wanted) continue;
            *found = true;
            *position = start + i;
            return 0;
        }
    }
    return 0;
}

}  // namespace

uint32_t avi_edit_GetListKindCode(avi_AVIndexEditor* editor, uint32_t listType, uint32_t* kindCode,
                                  uint32_t* sizeHint) {
    avi_edit_Trace(editor, kEntGetListKindCode);
    if (kindCode == nullptr || sizeHint == nullptr)
        return avi_edit_Fail(editor, kEntGetListKindCode, AVI_ERR_INTERNAL, __LINE__);
    *kindCode = 0;
    *sizeHint = 0;
    if (listType >= kEntListTypes) return avi_edit_Fail(editor, kEntGetListKindCode, AVI_ERR_RANGE, __LINE__);
    *kindCode = kEntListKinds[listType].code;
    *sizeHint = kEntListKinds[listType].sizeHint;
    return 0;
}

uint32_t avi_edit_GetPlayListEntry(avi_AVIndexEditor* editor, qmf_AviEntryId* entry) {
    if (entry != nullptr) *entry = 0;
    // a null editor as every editor operation answers it, without a log object
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, kEntGetPlayListEntry, __LINE__);
    avi_edit_Trace(editor, kEntGetPlayListEntry);
    if (entry == nullptr) return avi_edit_Fail(editor, kEntGetPlayListEntry, AVI_ERR_INTERNAL, __LINE__);
    CS_AviAcsr* owner = editor->head.owner;
    qmf_AviEntryId root = 0, top = 0;
    uint32_t tops = 0, children = 0;
    uint32_t r = avi_sdk_GetRootEntry(owner, &root);
    if (r == 0) r = avi_sdk_GetPlayListFolderCount(owner, root, &tops);
    if (r != 0) return ent_sdk(editor, kEntGetPlayListEntry, r, __LINE__);
    if (tops == 0) return avi_edit_Fail(editor, kEntGetPlayListEntry, AVI_ERR_UNEXPECTED, __LINE__);
    if (tops > 1) {
        avi_edit_Param(editor, kEntItemPlayListTops, tops);
        return avi_edit_Fail(editor, kEntGetPlayListEntry, AVI_ERR_NOT_ONE, __LINE__);
    }
    r = avi_sdk_GetPlayListFolderList(owner, root, 0, 1, &top);
    if (r == 0) r = avi_sdk_GetPlayListFolderCount(owner, top, &children);
    for (uint32_t i = 0; r == 0 && i < children; ++i) {
        qmf_AviEntryId child = 0;
        uint32_t code = 0;
        if ((r = avi_sdk_GetPlayListFolderList(owner, top, i, 1, &child)) != 0) break;
        if ((r = avi_sdk_GetFolderCategory(owner, child, &code)) != 0) break;
        if (code == kEntPlayListEntryCode) {
            *entry = child;
            return 0;
        }
    }
    return ent_sdk(editor, kEntGetPlayListEntry, r, __LINE__);
}

uint32_t avi_edit_GetPlayListBody(avi_AVIndexEditor* editor, uint32_t bodyNumber, qmf_AviEntryId* body) {
    if (body != nullptr) *body = 0;
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, kEntGetPlayListBody, __LINE__);
    avi_edit_Trace(editor, kEntGetPlayListBody);
    if (body == nullptr) return avi_edit_Fail(editor, kEntGetPlayListBody, AVI_ERR_INTERNAL, __LINE__);
    qmf_AviEntryId entry = 0;
    uint32_t r = avi_edit_GetPlayListEntry(editor, &entry);
    if (r != 0 || entry == 0 || bodyNumber == 0) return r;
    uint32_t count = 0;
    r = avi_sdk_GetPlayListFolderCount(editor->head.owner, entry, &count);
    if (r == 0 && bodyNumber <= count) r = avi_sdk_GetPlayListFolderList(editor->head.owner, entry, bodyNumber - 1, 1, body);
    return ent_sdk(editor, kEntGetPlayListBody, r, __LINE__);
}

uint32_t avi_edit_GetPlayListBodyItem(avi_AVIndexEditor* editor, uint32_t bodyNumber, uint32_t itemNumber,
                                      qmf_AviEntryId* item) {
    avi_edit_Trace(editor, kEntGetPlayListBodyItem);
    if (editor == nullptr || item == nullptr)
        return avi_edit_Fail(editor, kEntGetPlayListBodyItem, AVI_ERR_INTERNAL, __LINE__);
    *item = 0;
    qmf_AviEntryId body = 0;
    uint32_t r = avi_edit_GetPlayListBody(editor, bodyNumber, &body);
    if (r != 0) return r;
    if (body == 0) return avi_edit_Fail(editor, kEntGetPlayListBodyItem, AVI_ERR_RANGE, __LINE__);
    uint32_t count = 0;
    if ((r = avi_sdk_GetPlayListItemEntryCount(editor->head.owner, body, &count)) != 0)
        return ent_sdk(editor, kEntGetPlayListBodyItem, r, __LINE__);
    if (itemNumber == 0 || itemNumber > count)
        return avi_edit_Fail(editor, kEntGetPlayListBodyItem, AVI_ERR_RANGE, __LINE__);
    return ent_sdk(editor, kEntGetPlayListBodyItem,
                   avi_sdk_GetPlayListItemEntryList(editor->head.owner, body, itemNumber - 1, 1, item), __LINE__);
}

uint32_t avi_edit_GetGroupSlotOf(avi_AVIndexEditor* editor, qmf_AviEntryId entry, uint32_t* slot) {
    avi_edit_Trace(editor, kEntGetGroupSlotOf);
    if (editor == nullptr || slot == nullptr)
        return avi_edit_Fail(editor, kEntGetGroupSlotOf, AVI_ERR_INTERNAL, __LINE__);
    return avi_cache_GetGroupSlotNo(editor->values.pEntryCache, entry, slot);
}

uint32_t avi_edit_GetGroupExtraOf(avi_AVIndexEditor* editor, qmf_AviEntryId entry, uint32_t* extra) {
    avi_edit_Trace(editor, kEntGetGroupExtraOf);
    if (editor == nullptr || extra == nullptr)
        return avi_edit_Fail(editor, kEntGetGroupExtraOf, AVI_ERR_INTERNAL, __LINE__);
    return avi_cache_GetGroupExtraNo(editor->values.pEntryCache, entry, extra);
}

uint32_t avi_edit_GetGroupState(avi_AVIndexEditor* editor, qmf_AviEntryId groupEntry, uint32_t codeCount,
                                avi_GroupDesc* descriptor) {
    avi_edit_Trace(editor, kEntGetGroupState);
    if (editor == nullptr || descriptor == nullptr)
        return avi_edit_Fail(editor, kEntGetGroupState, AVI_ERR_INTERNAL, __LINE__);
    *descriptor = avi_GroupDesc{};
    avi_cache_GetGroupSlotNo(editor->values.pEntryCache, groupEntry, &descriptor->slotType);
    avi_cache_GetGroupExtraNo(editor->values.pEntryCache, groupEntry, &descriptor->extraNumber);
    descriptor->groupEntry = groupEntry;
    for (uint32_t i = 0; i < codeCount && descriptor->codeCount < kEntGroupCodes; ++i) {
        uint8_t type = 0;
        uint32_t r = avi_sdk_GetEntryByteList(editor->head.owner, groupEntry, i, 1, &type);
        if (r == kEntSdkNoItem) continue;
        if (r != 0) return ent_sdk(editor, kEntGetGroupState, r, __LINE__);
        uint32_t code = 0;
        switch (type) {
        case 1: code = 1; break;
        case 2: code = 2; break;
        case 5: code = 3; break;
        case 6: code = 4; break;
        case 7: code = 5; break;
        case 8: code = 6; break;
        default: break;
        }
        descriptor->codes[descriptor->codeCount++] = code;
    }
    return 0;
}

uint32_t avi_edit_IsInGroupSlots(avi_AVIndexEditor* editor, qmf_AviEntryId entry, const uint32_t* slotList,
                                 uint32_t slotCount, uint8_t* flag) {
    avi_edit_Trace(editor, kEntIsInGroupSlots);
    if (editor == nullptr || flag == nullptr || (slotList == nullptr && slotCount != 0))
        return avi_edit_Fail(editor, kEntIsInGroupSlots, AVI_ERR_INTERNAL, __LINE__);
    *flag = 0;
    uint32_t groups = 0;
    uint32_t r = avi_sdk_GetMemberGroupCount(editor->head.owner, entry, &groups);
    for (uint32_t i = 0; r == 0 && i < groups; ++i) {
        qmf_AviEntryId group = 0;
        uint32_t slot = 0;
        if ((r = avi_sdk_GetMemberGroupList(editor->head.owner, entry, i, 1, &group)) != 0) break;
        avi_cache_GetGroupSlotNo(editor->values.pEntryCache, group, &slot);
        for (uint32_t k = 0; k < slotCount; ++k) {
            if (slotList[k] != slot) continue;
            *flag = 1;
            return 0;
        }
    }
    return ent_sdk(editor, kEntIsInGroupSlots, r, __LINE__);
}

uint32_t avi_edit_FindGroupBySlot(avi_AVIndexEditor* editor, uint32_t slot, qmf_AviEntryId* groupEntry) {
    avi_edit_Trace(editor, kEntFindGroupBySlot);
    if (editor == nullptr || groupEntry == nullptr)
        return avi_edit_Fail(editor, kEntFindGroupBySlot, AVI_ERR_INTERNAL, __LINE__);
    *groupEntry = 0;
    avi_EntryCache* cache = editor->values.pEntryCache;
    const qmf_AviEntryId folder = avi_cache_GetGroupFolder(cache);
    if (folder == 0) return 0;
    uint32_t children = 0;
    uint32_t r = avi_sdk_GetGroupSetCount(editor->head.owner, folder, &children);
    if (r != 0) return ent_sdk(editor, kEntFindGroupBySlot, r, __LINE__);
    // the cache's slots in their order when they are all the folder holds, else the index's
    const bool cached = children == avi_cache_CountGroupSlots(cache, folder);
    for (uint32_t i = 0; i < children; ++i) {
        qmf_AviEntryId child = 0;
        uint32_t childSlot = 5, extra = 2;
        if (cached) {
            avi_cache_GetGroupSlotByOrder(cache, folder, i, &child, &childSlot, &extra);
        } else {
            if ((r = avi_sdk_GetGroupSetList(editor->head.owner, folder, i, 1, &child)) != 0)
                return ent_sdk(editor, kEntFindGroupBySlot, r, __LINE__);
            avi_cache_GetGroupSlotNo(cache, child, &childSlot);
        }
        if (child != 0 && childSlot == slot) {
            *groupEntry = child;
            return 0;
        }
    }
    return 0;
}

uint32_t avi_edit_GetContentKind(avi_AVIndexEditor* editor, qmf_AviEntryId content, uint32_t* kind) {
    avi_edit_Trace(editor, kEntGetContentKind);
    if (editor == nullptr || kind == nullptr)
        return avi_edit_Fail(editor, kEntGetContentKind, AVI_ERR_INTERNAL, __LINE__);
    *kind = 0;
    qmf_AviEntryId dateFolder = 0, category = 0;
    uint32_t type = 0;
    uint32_t r = avi_sdk_GetParentEntry(editor->head.owner, content, &dateFolder);
    if (r == 0) r = avi_sdk_GetParentEntry(editor->head.owner, dateFolder, &category);
    if (r == 0) r = avi_sdk_GetFolderCategory(editor->head.owner, category, &type);
    if (r != 0) return ent_sdk(editor, kEntGetContentKind, r, __LINE__);
    // DCF, LMODE and the two MP4 kinds; M2PS and AVCHD are not told here.
    for (uint32_t k : {0u, 3u, 4u, 5u})
        if (kAviCategoryType[k] == type) {
            *kind = k;
            return 0;
        }
    return avi_edit_Fail(editor, kEntGetContentKind, AVI_ERR_RANGE, __LINE__);
}

uint32_t avi_edit_GetEntryIdOf(avi_AVIndexEditor* editor, qmf_AviEntryId content, avi_ContentPosition* entryId) {
    if (editor == nullptr || entryId == nullptr)
        return avi_edit_Fail(editor, kEntGetContentKind, AVI_ERR_INTERNAL, __LINE__);
    *entryId = avi_ContentPosition{0, 0};
    CS_AviAcsr* owner = editor->head.owner;
    qmf_AviEntryId dateFolder = 0, category = 0;
    uint32_t folders = 0, contents = 0;
    uint8_t type = 0;
    uint32_t r = avi_sdk_GetParentEntry(owner, content, &dateFolder);
    if (r == 0) r = avi_sdk_GetParentEntry(owner, dateFolder, &category);
    if (r == 0) r = avi_sdk_GetFolderEntryCount(owner, category, &folders);
    if (r == 0) r = avi_sdk_GetEntryType(owner, content, &type);
    // an AVCHD content sits in its date folder's list of play-list entries
    const bool playList = type == kEntPlayListType;
    if (r == 0)
        r = playList ? avi_sdk_GetType12EntryCount(owner, dateFolder, &contents)
                     : avi_sdk_GetType11EntryCount(owner, dateFolder, &contents);
    if (r != 0) return ent_sdk(editor, kEntGetContentKind, r, __LINE__);
    bool found = false;
    uint32_t folderAt = 0, contentAt = 0;
    r = ent_position(
        folders, [&](uint32_t s, uint32_t n, qmf_AviEntryId* ids) { return avi_sdk_GetFolderEntryList(owner, category, s, n, ids); },
        dateFolder, &found, &folderAt);
    if (r == 0 && found)
        r = ent_position(
            contents,
            [&](uint32_t s, uint32_t n, qmf_AviEntryId* ids) {
                return playList ? avi_sdk_GetType12EntryList(owner, dateFolder, s, n, ids)
                                : avi_sdk_GetType11EntryList(owner, dateFolder, s, n, ids);
            },
            content, &found, &contentAt);
    if (r != 0) return ent_sdk(editor, kEntGetContentKind, r, __LINE__);
    if (!found) return avi_edit_Fail(editor, kEntGetContentKind, AVI_ERR_INTERNAL, __LINE__);
    *entryId = avi_ContentPosition{folderAt + 1, contentAt + 1};
    return 0;
}

uint32_t avi_edit_FindDateFolder(avi_AVIndexEditor* editor, uint32_t kind, const avi_DateTime* dateTime,
                                 qmf_AviEntryId* folder) {
    avi_edit_Trace(editor, kEntFindDateFolder);
    if (editor == nullptr || dateTime == nullptr || folder == nullptr)
        return avi_edit_Fail(editor, kEntFindDateFolder, AVI_ERR_INTERNAL, __LINE__);
    *folder = 0;
    if (kind >= kEntKinds) return avi_edit_Fail(editor, kEntFindDateFolder, AVI_ERR_RANGE, __LINE__);
    const qmf_AviEntryId category = avi_cache_GetCategoryFolder(editor->values.pEntryCache, kind);
    if (category == 0) return 0;
    uint32_t seconds = 0, outOfRange = 0, position = 0;
    uint8_t found = 0;
    uint32_t r = avi_lib_DateTimeToSec(dateTime, &seconds, &outOfRange);
    if (r != 0) return avi_edit_Fail(editor, kEntFindDateFolder, r, __LINE__);
    r = avi_sdk_GetContentPositionC(editor->head.owner, category, seconds, static_cast<uint16_t>(kQmfAviZoneNone), &found,
                                    &position);
    if (r == 0 && found != 0) r = avi_sdk_GetFolderEntryList(editor->head.owner, category, position, 1, folder);
    return ent_sdk(editor, kEntFindDateFolder, r, __LINE__);
}

uint32_t avi_edit_IsInTypedList(avi_AVIndexEditor* editor, qmf_AviEntryId entry, uint32_t listType, uint8_t* flag) {
    avi_edit_Trace(editor, kEntIsInTypedList);
    if (editor == nullptr || flag == nullptr)
        return avi_edit_Fail(editor, kEntIsInTypedList, AVI_ERR_INTERNAL, __LINE__);
    *flag = 0;
    qmf_AviEntryId parent = 0;
    if (avi_sdk_GetParentEntry(editor->head.owner, entry, &parent) != 0)
        return avi_edit_Fail(editor, kEntIsInTypedList, AVI_ERR_INTERNAL, __LINE__);
    uint32_t list = 0;
    avi_cache_GetListNo(editor->values.pEntryCache, parent, &list);
    *flag = parent != 0 && list == listType ? 1 : 0;
    return 0;
}

uint32_t avi_edit_GetListKeyByType(avi_AVIndexEditor* editor, uint32_t listType, qmf_AviEntryId* key) {
    avi_edit_Trace(editor, kEntGetListKeyByType);
    if (editor == nullptr || key == nullptr)
        return avi_edit_Fail(editor, kEntGetListKeyByType, AVI_ERR_INTERNAL, __LINE__);
    *key = 0;
    for (uint32_t i = 0; i < kEntListTypes; ++i) {
        const qmf_AviEntryId k = avi_cache_GetListKey(editor->values.pEntryCache, i);
        uint32_t list = 0;
        avi_cache_GetListNo(editor->values.pEntryCache, k, &list);
        if (k != 0 && list == listType) {
            *key = k;
            return 0;
        }
    }
    return 0;
}

uint32_t avi_edit_GetDateFolderPos(avi_AVIndexEditor* editor, qmf_AviEntryId folder, uint32_t time, uint32_t* position,
                                   uint32_t* folderCount) {
    avi_edit_Trace(editor, kEntGetDateFolderPos);
    if (editor == nullptr || position == nullptr || folderCount == nullptr)
        return avi_edit_Fail(editor, kEntGetDateFolderPos, AVI_ERR_INTERNAL, __LINE__);
    *position = 0;
    *folderCount = 0;
    if (folder == 0) return 0;
    uint8_t found = 0;
    uint32_t r = avi_sdk_GetFolderEntryCount(editor->head.owner, folder, folderCount);
    if (r == 0)
        r = avi_sdk_GetContentPositionC(editor->head.owner, folder, time, static_cast<uint16_t>(kQmfAviZoneNone), &found,
                                        position);
    if (r == 0 && found == 0) r = avi_sdk_GetContentPositionB(editor->head.owner, folder, time, kQmfAviZoneNone, position);
    return ent_sdk(editor, kEntGetDateFolderPos, r, __LINE__);
}

uint32_t avi_edit_CollectDateFolders(avi_AVIndexEditor* editor, const qmf_AviEntryId* categoryFolders, uint32_t count,
                                     uint32_t startTime, uint32_t endTime, qmf_AviEntryId* folders,
                                     uint32_t* positions) {
    avi_edit_Trace(editor, kEntCollectDateFolders);
    if (editor == nullptr || (count != 0 && (categoryFolders == nullptr || folders == nullptr || positions == nullptr)))
        return avi_edit_Fail(editor, kEntCollectDateFolders, AVI_ERR_INTERNAL, __LINE__);
    for (uint32_t i = 0; i < count; ++i) {
        folders[i] = 0;
        positions[i] = 0;
        uint32_t position = 0, total = 0, registered = 0;
        uint32_t r = avi_edit_GetDateFolderPos(editor, categoryFolders[i], startTime, &position, &total);
        if (r != 0) return r;
        if (position >= total) continue;
        qmf_AviEntryId folder = 0;
        if ((r = avi_sdk_GetFolderEntryList(editor->head.owner, categoryFolders[i], position, 1, &folder)) != 0)
            return ent_sdk(editor, kEntCollectDateFolders, r, __LINE__);
        if ((r = avi_edit_GetLocalRegisterTime(editor, folder, &registered)) != 0) return r;
        if (registered < startTime || registered > endTime) continue;
        folders[i] = folder;
        positions[i] = position;
    }
    return 0;
}

uint32_t avi_edit_GetEntryValuePairs(avi_AVIndexEditor* editor, const qmf_AviEntryId* entries, uint32_t count,
                                     avi_EntryValuePair* pairs) {
    constexpr uint32_t fn = kEntGetEntryValuePairs;
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, fn, __LINE__);
    avi_edit_Trace(editor, fn);
    uint32_t r = avi_edit_CheckState(editor, fn);
    if (r != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    if (count == 0) return 0;
    if (entries == nullptr || pairs == nullptr) return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    if ((r = avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 0)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    for (uint32_t i = 0; i < count; ++i)
        if ((r = avi_sdk_GetContentId(editor->head.owner, entries[i], &pairs[i].high, &pairs[i].low)) != 0)
            return avi_edit_Fail(editor, fn, r, __LINE__);
    return 0;
}
