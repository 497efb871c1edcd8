// The key content of a group and the editor's group filter of a content. A group's key
// content is, going through its ordered member list from the last position to the first,
// the first entry still a member of the group, else (an empty list, or none of it a member
// any more) its first member; a group without members has none. The filter passes a content
// by the slots of its groups and, with the key-content flag, when it is the key content of
// its key group: the group parked in the entry cache's work list when the content belongs to
// it, else the first open group of the content (in no slot and with a reference item of type
// 7), whose key content is computed and parked. The open groups of the group folder listed
// from a start on, with a filter those with a member of a listed kind at or before its bound.
#include <cstdint>

#include "avindex/agent/avi_editor.h"

namespace {

enum : uint32_t {
    kKeyListGroups = 271,
    kKeyGroupKey = 272,
    kKeyGroupKeyContent = 273,
    kKeyMatchFilter = 395,
};
constexpr uint8_t kKeyGroupType = 5;
constexpr uint8_t kKeyOpenItem = 7;
constexpr uint32_t kKeyNoSlot = 5, kKeyNoExtra = 2;
constexpr uint32_t kKeyBatch = 64;

// Whether the entry is one of the group's members, read in batches.
uint32_t key_is_member(CS_AviAcsr* owner, qmf_AviEntryId group, qmf_AviEntryId entry, bool* member) {
    *member = false;
    uint32_t count = 0;
    uint32_t r = avi_sdk_GetGroupMemberCount(owner, group, &count);
    qmf_AviEntryId batch[kKeyBatch];
    for (uint32_t start = 0; r == 0 && start < count && !*member; start += kKeyBatch) {
        const uint32_t n = count - start < kKeyBatch ? count - start : kKeyBatch;
        r = avi_sdk_GetGroupMemberList(owner, group, start, n, batch);
        for (uint32_t i = 0; r == 0 && i < n; ++i) *member = *member || batch[i] == entry;
    }
    return r;
}

// The key content with where it came from (the ordered list or the first member).
uint32_t key_content(avi_AVIndexEditor* editor, qmf_AviEntryId group, uint8_t* found, qmf_AviEntryId* key,
                     uint8_t* fromOrdered) {
    CS_AviAcsr* owner = editor->head.owner;
    *found = 0;
    *key = 0;
    *fromOrdered = 0;
    uint32_t ordered = 0, members = 0;
    uint32_t r = avi_sdk_GetFolderValueCount(owner, group, &ordered);
    for (uint32_t i = ordered; r == 0 && i > 0; --i) {
        uint32_t value = 0;
        bool member = false;
        if ((r = avi_sdk_GetFolderValueList(owner, group, i - 1, 1, &value)) != 0) break;
        if ((r = key_is_member(owner, group, value, &member)) != 0) break;
        if (!member) continue;
        *found = 1;
        *key = value;
        *fromOrdered = 1;
        return 0;
    }
    if (r == 0) r = avi_sdk_GetGroupMemberCount(owner, group, &members);
    if (r != 0 || members == 0) return r;
    if ((r = avi_sdk_GetGroupMemberList(owner, group, 0, 1, key)) != 0) return r;
    *found = 1;
    return 0;
}

// The frame of the two group-key operations: the gate, the original open for reading and a
// group entry (type 5) asked about.
uint32_t key_enter(avi_AVIndexEditor* editor, qmf_AviEntryId group) {
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, kKeyGroupKey, __LINE__);
    avi_edit_Trace(editor, kKeyGroupKey);
    uint32_t r = avi_edit_CheckState(editor, kKeyGroupKey);
    if (r == 0) r = avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 0);
    uint32_t valid = 0;
    uint8_t type = 0;
    if (r == 0) r = avi_sdk_GetEntryInfo(editor->head.owner, group, &valid, &type);
    if (r == 0 && (valid == 0 || type != kKeyGroupType)) r = AVI_ERR_RANGE;
    return r != 0 ? avi_edit_Fail(editor, kKeyGroupKey, r, __LINE__) : 0;
}

// Whether the group fills a slot (one of the four or the extra one), and its slot number.
bool key_slot_group(avi_EntryCache* cache, qmf_AviEntryId group, uint32_t* slot) {
    uint32_t extra = kKeyNoExtra;
    *slot = kKeyNoSlot;
    avi_cache_GetGroupSlotNo(cache, group, slot);
    avi_cache_GetGroupExtraNo(cache, group, &extra);
    return *slot != kKeyNoSlot || extra != kKeyNoExtra;
}

// An open group: in no slot, with a reference item of type 7.
uint32_t key_is_open(avi_AVIndexEditor* editor, qmf_AviEntryId group, bool* open) {
    *open = false;
    uint32_t slot = 0;
    if (key_slot_group(editor->values.pEntryCache, group, &slot)) return 0;
    uint32_t items = 0;
    uint32_t r = avi_sdk_GetEntryByteCount(editor->head.owner, group, &items);
    for (uint32_t i = 0; r == 0 && i < items && !*open; ++i) {
        uint8_t type = 0;
        if ((r = avi_sdk_GetEntryByteList(editor->head.owner, group, i, 1, &type)) == 0) *open = type == kKeyOpenItem;
    }
    return r;
}

}  // namespace

uint32_t avi_edit_GetGroupKeyContent(avi_AVIndexEditor* editor, uint32_t group, uint8_t* foundFlag,
                                     uint32_t* keyContent) {
    if (editor == nullptr)
        return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, kKeyGroupKeyContent, __LINE__);
    if (foundFlag == nullptr || keyContent == nullptr)
        return avi_edit_Fail(editor, kKeyGroupKeyContent, AVI_ERR_INTERNAL, __LINE__);
    uint8_t fromOrdered = 0;
    uint32_t r = key_content(editor, group, foundFlag, keyContent, &fromOrdered);
    return r != 0 ? avi_edit_Fail(editor, kKeyGroupKeyContent, r, __LINE__) : 0;
}

uint32_t avi_edit_GetGroupKey(avi_AVIndexEditor* editor, uint32_t groupEntry, uint8_t* foundFlag, uint32_t* keyContent) {
    if (editor != nullptr && (foundFlag == nullptr || keyContent == nullptr))
        return avi_edit_Fail(editor, kKeyGroupKey, AVI_ERR_INTERNAL, __LINE__);
    if (editor != nullptr) {
        *foundFlag = 0;
        *keyContent = 0;
    }
    uint32_t r = key_enter(editor, groupEntry);
    if (r != 0) return r;
    uint8_t fromOrdered = 0;
    r = key_content(editor, groupEntry, foundFlag, keyContent, &fromOrdered);
    return r != 0 ? avi_edit_Fail(editor, kKeyGroupKey, r, __LINE__) : 0;
}

uint32_t avi_edit_IsGroupKeyContent(avi_AVIndexEditor* editor, uint32_t groupEntry, uint32_t content,
                                    uint8_t* isKeyContent, uint8_t* fromOrderedList) {
    if (editor != nullptr && (isKeyContent == nullptr || fromOrderedList == nullptr))
        return avi_edit_Fail(editor, kKeyGroupKey, AVI_ERR_INTERNAL, __LINE__);
    if (editor != nullptr) {
        *isKeyContent = 0;
        *fromOrderedList = 0;
    }
    uint32_t r = key_enter(editor, groupEntry);
    if (r != 0) return r;
    uint8_t found = 0;
    qmf_AviEntryId key = 0;
    if ((r = key_content(editor, groupEntry, &found, &key, fromOrderedList)) != 0)
        return avi_edit_Fail(editor, kKeyGroupKey, r, __LINE__);
    *isKeyContent = found != 0 && key == content ? 1 : 0;
    return 0;
}

uint32_t avi_edit_MatchGroupFilter(avi_AVIndexEditor* editor, uint32_t content, const void* slotNumberList,
                                   uint32_t listLength, uint8_t keyContentFlag, uint8_t* matchFlag) {
    constexpr uint32_t fn = kKeyMatchFilter;
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, fn, __LINE__);
    if (matchFlag == nullptr || (listLength != 0 && slotNumberList == nullptr))
        return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    *matchFlag = 0;
    if (listLength == 0 && keyContentFlag == 0) {
        *matchFlag = 1;
        return 0;
    }
    CS_AviAcsr* owner = editor->head.owner;
    avi_EntryCache* cache = editor->values.pEntryCache;
    const auto* slots = static_cast<const uint32_t*>(slotNumberList);
    const qmf_AviEntryId parked = static_cast<qmf_AviEntryId>(reinterpret_cast<uintptr_t>(avi_cache_GetWorkList(cache)));
    bool typeTest = listLength == 0, inParked = false;
    qmf_AviEntryId firstOpen = 0;
    uint32_t groups = 0;
    uint32_t r = avi_sdk_GetMemberGroupCount(owner, content, &groups);
    for (uint32_t i = 0; r == 0 && i < groups; ++i) {
        qmf_AviEntryId group = 0;
        if ((r = avi_sdk_GetMemberGroupList(owner, content, i, 1, &group)) != 0) break;
        uint32_t slot = 0;
        if (key_slot_group(cache, group, &slot))
            for (uint32_t k = 0; k < listLength && !typeTest; ++k) typeTest = slots[k] == slot;
        if (parked != 0 && group == parked) inParked = true;
        bool open = false;
        if (firstOpen == 0 && (r = key_is_open(editor, group, &open)) == 0 && open) firstOpen = group;
    }
    if (r != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    bool keyTest = keyContentFlag == 0;
    if (!keyTest && inParked) {
        keyTest = avi_cache_GetWorkListCount(cache) == content;
    } else if (!keyTest && firstOpen != 0) {
        uint8_t found = 0, fromOrdered = 0;
        qmf_AviEntryId key = 0;
        if ((r = key_content(editor, firstOpen, &found, &key, &fromOrdered)) != 0)
            return avi_edit_Fail(editor, fn, r, __LINE__);
        avi_cache_SetWorkList(cache, reinterpret_cast<void*>(static_cast<uintptr_t>(firstOpen)), key);
        keyTest = found != 0 && key == content;
    }
    *matchFlag = typeTest && keyTest ? 1 : 0;
    return 0;
}

namespace {

// A member's kind by its category folder (0, 3, 4 or 5), 7 for any other; its access path.
uint32_t key_member_place(avi_AVIndexEditor* editor, qmf_AviEntryId member, uint32_t* kind,
                          avi_ContentPosition* path) {
    *kind = 7;
    uint32_t r = avi_edit_GetContentKind(editor, member, kind);
    if (r == AVI_ERR_RANGE) {
        *kind = 7;
        return 0;
    }
    return r != 0 ? r : avi_edit_GetEntryIdOf(editor, member, path);
}

bool key_within(const avi_ContentPosition& path, const avi_GroupFilter& bound) {
    return path.dateNumber < bound.dateNumber ||
           (path.dateNumber == bound.dateNumber && path.contentNumber <= bound.contentNumber);
}

// Whether one of the group's members passes one of the filters.
uint32_t key_group_passes(avi_AVIndexEditor* editor, qmf_AviEntryId group, const avi_GroupFilter* filters,
                          uint32_t filterCount, bool* passes) {
    *passes = false;
    uint32_t members = 0;
    uint32_t r = avi_sdk_GetGroupMemberCount(editor->head.owner, group, &members);
    for (uint32_t i = 0; r == 0 && i < members && !*passes; ++i) {
        qmf_AviEntryId member = 0;
        uint32_t kind = 7;
        avi_ContentPosition path{};
        if ((r = avi_sdk_GetGroupMemberList(editor->head.owner, group, i, 1, &member)) != 0) break;
        if ((r = key_member_place(editor, member, &kind, &path)) != 0) break;
        for (uint32_t f = 0; f < filterCount && !*passes; ++f)
            *passes = filters[f].kind == kind && kind != 7 && key_within(path, filters[f]);
    }
    return r;
}

}  // namespace

uint32_t avi_edit_ListGroups(avi_AVIndexEditor* editor, const void* filters, uint32_t filterCount, uint32_t start,
                             uint32_t capacity, uint32_t* count, uint32_t* entries) {
    constexpr uint32_t fn = kKeyListGroups;
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, fn, __LINE__);
    avi_edit_Trace(editor, fn);
    uint32_t r = avi_edit_CheckState(editor, fn);
    if (r != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    if ((capacity != 0 && (count == nullptr || entries == nullptr)) || (filterCount != 0 && filters == nullptr))
        return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    if (count != nullptr) *count = 0;
    if ((r = avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 0)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    const qmf_AviEntryId folder = avi_cache_GetGroupFolder(editor->values.pEntryCache);
    if (folder == 0 || capacity == 0) return 0;
    const auto* filter = static_cast<const avi_GroupFilter*>(filters);
    uint32_t groups = 0, qualifying = 0;
    if ((r = avi_sdk_GetGroupSetCount(editor->head.owner, folder, &groups)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    for (uint32_t i = 0; i < groups && *count < capacity; ++i) {
        qmf_AviEntryId group = 0;
        bool open = false, passes = true;
        if ((r = avi_sdk_GetGroupSetList(editor->head.owner, folder, i, 1, &group)) != 0 ||
            (r = key_is_open(editor, group, &open)) != 0)
            return avi_edit_Fail(editor, fn, r, __LINE__);
        if (!open) continue;
        if (filterCount != 0 && (r = key_group_passes(editor, group, filter, filterCount, &passes)) != 0)
            return avi_edit_Fail(editor, fn, r, __LINE__);
        if (!passes) continue;
        if (qualifying++ < start) continue;
        entries[(*count)++] = group;
    }
    return 0;
}

uint32_t avi_edit_IsOpenGroup(avi_AVIndexEditor* editor, uint32_t group, uint8_t* open) {
    if (editor == nullptr || open == nullptr) return AVI_ERR_INTERNAL;
    bool isOpen = false;
    const uint32_t r = key_is_open(editor, group, &isOpen);
    *open = isOpen ? 1 : 0;
    return r;
}

uint32_t avi_edit_GetMemberPlace(avi_AVIndexEditor* editor, uint32_t member, uint32_t* kind,
                                 avi_ContentPosition* accessPath) {
    if (editor == nullptr || kind == nullptr || accessPath == nullptr) return AVI_ERR_INTERNAL;
    return key_member_place(editor, member, kind, accessPath);
}

uint32_t avi_edit_IsWithinFilter(const avi_ContentPosition* accessPath, const avi_GroupFilter* filter) {
    return accessPath != nullptr && filter != nullptr && key_within(*accessPath, *filter) ? 1 : 0;
}
