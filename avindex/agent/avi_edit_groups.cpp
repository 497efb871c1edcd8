// The editor's group edits the accessor calls one to one: a movie's pair record with its
// membership of the group holder, a new group of type code 7, the attribute 7 and the
// group id of an entry, and a group's relations pruned, removed, touched or deleted with
// its members. Each runs the editor's frame: no editor 4105, the state gate, the original
// property file opened for writing, the edit's time; a success records the edit, a failure
// puts the medium's index in doubt and breaks the editor.
#include "avindex/agent/avi_editor.h"

namespace {

enum : uint32_t {
    kAviEditDeleteGroupWithMembers = 139,
    kAviEditTouchGroupRelation = 140,
    kAviEditRemoveGroupRelation = 141,
    kAviEditPruneGroupRelations = 142,
    kAviEditSetEntryGroupId = 143,
    kAviEditSetEntryAttr7 = 145,
    kAviEditNewCode7Group = 138,
    kAviEditSetContentPairRecord = 152,
};
constexpr uint32_t kGroupsBroken = 10;
constexpr uint8_t kGroupsGroupKind = 5;
constexpr uint8_t kGroupsMemberKind = 17;
constexpr uint8_t kGroupsHolderCode = 8;
constexpr uint8_t kGroupsCode7 = 7;
constexpr uint32_t kGroupsBatch = 64;

// A failure after the gate: reported, the medium's index to be restored from the original,
// the editor broken. The operations 138 to 145 (all but the pair record) answer a refused
// argument as 4114.
uint32_t groups_fail(avi_AVIndexEditor* editor, uint32_t function, uint32_t error, uint32_t line) {
    avi_edit_Fail(editor, function, error, line);
    if (editor->head.pFileState != nullptr) editor->head.pFileState->SetState(CS_AviFileState::NEED_ORIGINAL_RESTORE);
    avi_edit_SetState(editor, kGroupsBroken);
    if (function >= kAviEditNewCode7Group && function <= kAviEditSetEntryAttr7 && error == AVI_ERR_RANGE)
        return AVI_ERR_INTERNAL;
    return error;
}

// Steps 1 to 3 of the frame: a refusal of the gate leaves the editor as it is.
uint32_t groups_enter(avi_AVIndexEditor* editor, uint32_t function) {
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, function, __LINE__);
    avi_edit_Trace(editor, function);
    uint32_t r = avi_edit_CheckState(editor, function);
    return r != 0 ? avi_edit_Fail(editor, function, r, __LINE__) : 0;
}

// Steps 4 and 5: the original property file open for writing, the edit's time in seconds.
uint32_t groups_open(avi_AVIndexEditor* editor, const avi_DateTime* dateTime, uint32_t* seconds) {
    uint32_t r = avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 1);
    if (r != 0) return r;
    if (dateTime == nullptr) return AVI_ERR_RANGE;
    return avi_lib_LocalDateTimeToSec(dateTime, seconds);
}

uint32_t groups_kind(CS_AviAcsr* owner, qmf_AviEntryId entry, uint8_t kind) {
    uint32_t valid = 0;
    uint8_t type = 0;
    uint32_t r = avi_sdk_GetEntryInfo(owner, entry, &valid, &type);
    if (r != 0) return r;
    return valid != 0 && type == kind ? 0 : AVI_ERR_RANGE;
}

// Whether the entry is one of the group's members, read in batches.
uint32_t groups_is_member(CS_AviAcsr* owner, qmf_AviEntryId group, qmf_AviEntryId entry, bool* member) {
    *member = false;
    uint32_t count = 0;
    uint32_t r = avi_sdk_GetGroupMemberCount(owner, group, &count);
    qmf_AviEntryId batch[kGroupsBatch];
    for (uint32_t start = 0; r == 0 && start < count && !*member; start += kGroupsBatch) {
        const uint32_t n = count - start < kGroupsBatch ? count - start : kGroupsBatch;
        r = avi_sdk_GetGroupMemberList(owner, group, start, n, batch);
        for (uint32_t i = 0; r == 0 && i < n; ++i)
            if (batch[i] == entry) *member = true;
    }
    return r;
}

// The group folder of the cache, made when it has none.
uint32_t groups_folder(avi_AVIndexEditor* editor, qmf_AviEntryId* folder) {
    avi_EntryCache* cache = editor->values.pEntryCache;
    *folder = avi_cache_GetGroupFolder(cache);
    if (*folder != 0) return 0;
    uint32_t r = avi_sdk_CreateGroupSetEntry(editor->head.owner, nullptr, folder);
    return r != 0 ? r : avi_cache_SetGroupFolder(cache, *folder);
}

// A new group under the group folder with its type code.
uint32_t groups_new(avi_AVIndexEditor* editor, uint32_t time, int16_t td, uint8_t code, qmf_AviEntryId* group) {
    qmf_AviEntryId folder = 0;
    uint32_t r = groups_folder(editor, &folder);
    if (r == 0) r = avi_sdk_CreateGroupEntry(editor->head.owner, folder, time, td, nullptr, group);
    if (r == 0) r = avi_sdk_AddEntryByte(editor->head.owner, *group, code);
    return r;
}

}  // namespace

uint32_t avi_edit_SetContentPairRecord(avi_AVIndexEditor* editor, uint32_t kind, const avi_ContentPosition* entryId,
                                       const avi_DateTime* dateTime, const uint32_t* pairRecord) {
    constexpr uint32_t fn = kAviEditSetContentPairRecord;
    uint32_t r = groups_enter(editor, fn);
    if (r != 0) return r;
    if ((kind != 1 && kind != 2) || entryId == nullptr || pairRecord == nullptr)
        return groups_fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    if (pairRecord[8] == 0 || pairRecord[9] == 0) return 0;  // nothing to pair
    uint32_t seconds = 0;
    if ((r = groups_open(editor, dateTime, &seconds)) != 0) return groups_fail(editor, fn, r, __LINE__);
    CS_AviAcsr* owner = editor->head.owner;
    avi_EntryCache* cache = editor->values.pEntryCache;
    qmf_AviEntryId movie = 0, holder = 0;
    uint32_t count = 0, modified = 0;
    r = avi_common_GetContentAt(owner, cache, editor->log, kind, 0, entryId, &movie, &count);
    if (r == 0) r = avi_sdk_GetContentModificationTime(owner, movie, &modified);
    if (r == 0) r = avi_sdk_SetEntryItem9(owner, movie, modified, pairRecord);
    if (r == 0 && (holder = avi_cache_GetGroupHolder(cache)) == 0) {
        r = groups_new(editor, seconds, dateTime->td, kGroupsHolderCode, &holder);
        if (r == 0) r = avi_cache_SetGroupHolder(cache, holder);
    }
    if (r == 0) r = avi_sdk_AddGroupMember(owner, holder, seconds, movie);
    if (r != 0) return groups_fail(editor, fn, r, __LINE__);
    return avi_edit_SetModifyTime(editor, seconds, dateTime->td);
}

uint32_t avi_edit_NewCode7Group(avi_AVIndexEditor* editor, const avi_DateTime* groupTime, const avi_DateTime* editTime,
                                qmf_AviEntryId* group) {
    constexpr uint32_t fn = kAviEditNewCode7Group;
    if (group != nullptr) *group = 0;
    uint32_t r = groups_enter(editor, fn);
    if (r != 0) return r;
    if (group == nullptr) return groups_fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    uint32_t made = 0, edited = 0;
    if ((r = groups_open(editor, groupTime, &made)) != 0) return groups_fail(editor, fn, r, __LINE__);
    if (editTime == nullptr) return groups_fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    if ((r = avi_lib_LocalDateTimeToSec(editTime, &edited)) != 0) return groups_fail(editor, fn, r, __LINE__);
    if ((r = groups_new(editor, made, groupTime->td, kGroupsCode7, group)) != 0) {
        *group = 0;
        return groups_fail(editor, fn, r, __LINE__);
    }
    return avi_edit_SetModifyTime(editor, edited, editTime->td);
}

uint32_t avi_edit_SetEntryAttr7(avi_AVIndexEditor* editor, qmf_AviEntryId entry, uint32_t value,
                                const avi_DateTime* dateTime) {
    constexpr uint32_t fn = kAviEditSetEntryAttr7;
    uint32_t r = groups_enter(editor, fn);
    if (r != 0) return r;
    uint32_t seconds = 0;
    if ((r = groups_open(editor, dateTime, &seconds)) == 0) r = avi_sdk_SetEntryItem7(editor->head.owner, entry, value);
    if (r != 0) return groups_fail(editor, fn, r, __LINE__);
    return avi_edit_SetModifyTime(editor, seconds, dateTime->td);
}

uint32_t avi_edit_SetEntryGroupId(avi_AVIndexEditor* editor, qmf_AviEntryId entry, uint32_t value,
                                  const avi_DateTime* dateTime) {
    constexpr uint32_t fn = kAviEditSetEntryGroupId;
    uint32_t r = groups_enter(editor, fn);
    if (r != 0) return r;
    uint32_t seconds = 0;
    if ((r = groups_open(editor, dateTime, &seconds)) == 0) r = avi_sdk_SetEntryItem8(editor->head.owner, entry, value);
    if (r != 0) return groups_fail(editor, fn, r, __LINE__);
    return avi_edit_SetModifyTime(editor, seconds, dateTime->td);
}

uint32_t avi_edit_PruneGroupRelations(avi_AVIndexEditor* editor, qmf_AviEntryId group, const avi_DateTime* dateTime) {
    constexpr uint32_t fn = kAviEditPruneGroupRelations;
    uint32_t r = groups_enter(editor, fn);
    if (r != 0) return r;
    CS_AviAcsr* owner = editor->head.owner;
    uint32_t seconds = 0, relations = 0;
    if ((r = groups_open(editor, dateTime, &seconds)) == 0) r = groups_kind(owner, group, kGroupsGroupKind);
    if (r == 0) r = avi_sdk_GetFolderValueCount(owner, group, &relations);
    if (r == 0 && relations == 0) return 0;  // nothing to prune: no edit
    for (uint32_t i = relations; r == 0 && i > 0; --i) {
        uint32_t relation = 0;
        bool member = false;
        if ((r = avi_sdk_GetFolderValueList(owner, group, i - 1, 1, &relation)) != 0) break;
        if ((r = groups_is_member(owner, group, relation, &member)) != 0) break;
        if (!member) r = avi_sdk_RemoveFolderValue(owner, group, relation);
    }
    if (r != 0) return groups_fail(editor, fn, r, __LINE__);
    return avi_edit_SetModifyTime(editor, seconds, dateTime->td);
}

uint32_t avi_edit_RemoveGroupRelation(avi_AVIndexEditor* editor, qmf_AviEntryId group, qmf_AviEntryId entry,
                                      const avi_DateTime* dateTime) {
    constexpr uint32_t fn = kAviEditRemoveGroupRelation;
    uint32_t r = groups_enter(editor, fn);
    if (r != 0) return r;
    CS_AviAcsr* owner = editor->head.owner;
    uint32_t seconds = 0, relations = 0;
    if ((r = groups_open(editor, dateTime, &seconds)) == 0) r = groups_kind(owner, group, kGroupsGroupKind);
    if (r == 0) r = groups_kind(owner, entry, kGroupsMemberKind);
    if (r == 0) r = avi_sdk_GetFolderValueCount(owner, group, &relations);
    if (r == 0 && relations == 0) r = AVI_ERR_RANGE;
    for (uint32_t i = relations; r == 0 && i > 0; --i) {
        uint32_t relation = 0;
        if ((r = avi_sdk_GetFolderValueList(owner, group, i - 1, 1, &relation)) == 0 && relation == entry)
            r = avi_sdk_RemoveFolderValue(owner, group, relation);
    }
    if (r != 0) return groups_fail(editor, fn, r, __LINE__);
    return avi_edit_SetModifyTime(editor, seconds, dateTime->td);
}

uint32_t avi_edit_TouchGroupRelation(avi_AVIndexEditor* editor, qmf_AviEntryId group, qmf_AviEntryId member,
                                     const avi_DateTime* dateTime) {
    constexpr uint32_t fn = kAviEditTouchGroupRelation;
    uint32_t r = groups_enter(editor, fn);
    if (r != 0) return r;
    CS_AviAcsr* owner = editor->head.owner;
    uint32_t seconds = 0, relations = 0;
    bool isMember = false;
    if ((r = groups_open(editor, dateTime, &seconds)) == 0) r = groups_kind(owner, group, kGroupsGroupKind);
    if (r == 0) r = groups_kind(owner, member, kGroupsMemberKind);
    if (r == 0) r = groups_is_member(owner, group, member, &isMember);
    if (r == 0 && !isMember) r = AVI_ERR_INTERNAL;
    if (r == 0) r = avi_sdk_GetFolderValueCount(owner, group, &relations);
    // The newest relation goes first, then every other relation to the member.
    for (uint32_t i = relations; r == 0 && i > 0; --i) {
        uint32_t relation = 0;
        if ((r = avi_sdk_GetFolderValueList(owner, group, i - 1, 1, &relation)) != 0) break;
        if (i == relations || relation == member) r = avi_sdk_RemoveFolderValue(owner, group, relation);
    }
    if (r == 0) r = avi_sdk_AddFolderValue(owner, group, member);
    if (r != 0) return groups_fail(editor, fn, r, __LINE__);
    return avi_edit_SetModifyTime(editor, seconds, dateTime->td);
}

uint32_t avi_edit_DeleteGroupWithMembers(avi_AVIndexEditor* editor, const avi_DateTime* dateTime, qmf_AviEntryId group) {
    constexpr uint32_t fn = kAviEditDeleteGroupWithMembers;
    uint32_t r = groups_enter(editor, fn);
    if (r != 0) return r;
    CS_AviAcsr* owner = editor->head.owner;
    uint32_t seconds = 0, items = 0, members = 0;
    if ((r = groups_open(editor, dateTime, &seconds)) == 0) r = groups_kind(owner, group, kGroupsGroupKind);
    if (r == 0) r = avi_sdk_GetEntryByteCount(owner, group, &items);
    if (r == 0 && items == 0) r = AVI_ERR_RANGE;
    if (r == 0) r = avi_sdk_GetGroupMemberCount(owner, group, &members);
    for (uint32_t i = members; r == 0 && i > 0; --i) {
        qmf_AviEntryId m = 0;
        if ((r = avi_sdk_GetGroupMemberList(owner, group, i - 1, 1, &m)) == 0)
            r = avi_sdk_RemoveGroupMember(owner, group, seconds, m);
    }
    if (r == 0) r = avi_sdk_DeleteGroupEntry(owner, group);
    if (r != 0) return groups_fail(editor, fn, r, __LINE__);
    return avi_edit_SetModifyTime(editor, seconds, dateTime->td);
}
