// The editor's read-only walks over the groups of the group folder the accessor steps
// through: the members of the open groups one a step with their group's key content, the
// walk kept in the editor between the steps; and the members of one described group from a
// start on, with a filter of member kinds and bounds.
#include "avindex/agent/avi_editor.h"

namespace {

enum : uint32_t {
    kGroupWalkListMembers = 239,
    kGroupWalkFirst = 247,
    kGroupWalkNext = 248,
    kGroupWalkStep = 250,
    kGroupWalkStepInner = 251,
};
constexpr uint8_t kGroupWalkGroupType = 5;
constexpr uint32_t kGroupWalkWantedType = 5;  // a described type 5 asks for a stored item 7
constexpr uint8_t kGroupWalkOpenItem = 7;
constexpr uint32_t kGroupWalkNoKind = 7;

uint32_t walk_enter(avi_AVIndexEditor* editor, uint32_t function) {
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, function, __LINE__);
    avi_edit_Trace(editor, function);
    uint32_t r = avi_edit_CheckState(editor, function);
    if (r != 0) return avi_edit_Fail(editor, function, r, __LINE__);
    r = avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 0);
    return r != 0 ? avi_edit_Fail(editor, function, r, __LINE__) : 0;
}

// The next member of an open group from where the walk stands; the groups' own count at the
// begin bounds the walk, the members are read at every step.
uint32_t walk_next(avi_AVIndexEditor* editor, uint8_t* found, avi_GroupMemberRecord* record) {
    CS_AviAcsr* owner = editor->head.owner;
    avi_GroupWalk& walk = editor->groupWalk;
    const qmf_AviEntryId folder = avi_cache_GetGroupFolder(editor->values.pEntryCache);
    for (;;) {
        if (walk.group != 0 && walk.nextMember < walk.memberCount) {
            qmf_AviEntryId member = 0;
            uint32_t r = avi_sdk_GetGroupMemberList(owner, walk.group, walk.nextMember, 1, &member);
            if (r != 0) return r;
            *record = avi_GroupMemberRecord{walk.nextMember == 0 ? 1u : 0u, walk.group, walk.keyContent, member};
            *found = 1;
            ++walk.nextMember;
            return 0;
        }
        walk.group = 0;
        if (folder == 0 || walk.nextGroup >= walk.groupCount) return 0;  // past the last member
        qmf_AviEntryId group = 0;
        uint8_t open = 0, hasKey = 0;
        uint32_t r = avi_sdk_GetGroupSetList(owner, folder, walk.nextGroup++, 1, &group);
        if (r == 0) r = avi_edit_IsOpenGroup(editor, group, &open);
        if (r != 0) return r;
        if (open == 0) continue;
        walk.keyContent = 0;
        r = avi_edit_GetGroupKeyContent(editor, group, &hasKey, &walk.keyContent);
        if (r == 0) r = avi_sdk_GetGroupMemberCount(owner, group, &walk.memberCount);
        if (r != 0) return r;
        walk.group = group;
        walk.nextMember = 0;
    }
}

uint32_t group_walk_step(avi_AVIndexEditor* editor, uint8_t* found, avi_GroupMemberRecord* record) {
    avi_edit_Trace(editor, kGroupWalkStep);
    uint32_t r = walk_next(editor, found, record);
    if (r == 0) return 0;
    avi_edit_Fail(editor, kGroupWalkStepInner, r, __LINE__);
    return avi_edit_Fail(editor, kGroupWalkStep, r, __LINE__);
}

}  // namespace

uint32_t avi_edit_FirstGroupMember(avi_AVIndexEditor* editor, void** iterator, uint8_t* found, void* record) {
    constexpr uint32_t fn = kGroupWalkFirst;
    if (iterator != nullptr) *iterator = nullptr;
    uint32_t r = walk_enter(editor, fn);
    if (r != 0) return r;
    if (iterator == nullptr || found == nullptr || record == nullptr)
        return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    auto* out = static_cast<avi_GroupMemberRecord*>(record);
    *found = 0;
    *out = avi_GroupMemberRecord{};
    editor->groupWalk = avi_GroupWalk{1, 0, 0, 0, 0, 0, 0};
    const qmf_AviEntryId folder = avi_cache_GetGroupFolder(editor->values.pEntryCache);
    if (folder != 0 && (r = avi_sdk_GetGroupSetCount(editor->head.owner, folder, &editor->groupWalk.groupCount)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    *iterator = &editor->groupWalk;
    r = group_walk_step(editor, found, out);
    return r != 0 ? avi_edit_Fail(editor, fn, r, __LINE__) : 0;
}

uint32_t avi_edit_NextGroupMember(avi_AVIndexEditor* editor, void* iterator, uint8_t* found, void* record) {
    constexpr uint32_t fn = kGroupWalkNext;
    uint32_t r = walk_enter(editor, fn);
    if (r != 0) return r;
    if (found == nullptr || record == nullptr) return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    auto* out = static_cast<avi_GroupMemberRecord*>(record);
    *found = 0;
    *out = avi_GroupMemberRecord{};
    // Only the walk this editor handed out, and only once begun.
    if (iterator != &editor->groupWalk || editor->groupWalk.begun == 0)
        return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    r = group_walk_step(editor, found, out);
    return r != 0 ? avi_edit_Fail(editor, fn, r, __LINE__) : 0;
}

namespace {

// The group is the one described: its numbers in the entry cache and its reference items.
uint32_t members_described(avi_AVIndexEditor* editor, const avi_GroupMemberQuery& query, bool* described) {
    *described = false;
    uint32_t slot = 5, extra = 2, items = 0;
    avi_cache_GetGroupSlotNo(editor->values.pEntryCache, query.group, &slot);
    avi_cache_GetGroupExtraNo(editor->values.pEntryCache, query.group, &extra);
    if (slot != query.slotNumber || extra != query.extraNumber) return 0;
    uint32_t r = avi_sdk_GetEntryByteCount(editor->head.owner, query.group, &items);
    if (r != 0) return r;
    if (query.itemTypeCount == 0) {
        *described = items == 0;
        return 0;
    }
    for (uint32_t k = 0; k < query.itemTypeCount; ++k) {
        if (query.itemTypes[k] != kGroupWalkWantedType) continue;
        uint8_t type = 0;
        if (k >= items) return 0;
        if ((r = avi_sdk_GetEntryByteList(editor->head.owner, query.group, k, 1, &type)) != 0) return r;
        if (type != kGroupWalkOpenItem) return 0;
    }
    *described = true;
    return 0;
}

// A member passes the filters when one of them is of its kind and bounds its access path.
uint32_t members_passes(avi_AVIndexEditor* editor, const avi_GroupMemberQuery& query, qmf_AviEntryId member,
                        bool* passes) {
    *passes = false;
    uint32_t kind = kGroupWalkNoKind;
    avi_ContentPosition path{};
    uint32_t r = avi_edit_GetMemberPlace(editor, member, &kind, &path);
    if (r != 0 || kind == kGroupWalkNoKind) return r;
    for (uint32_t f = 0; f < query.filterCount && !*passes; ++f)
        *passes = query.filters[f].kind == kind && avi_edit_IsWithinFilter(&path, &query.filters[f]) != 0;
    return 0;
}

}  // namespace

uint32_t avi_edit_ListGroupMembers(avi_AVIndexEditor* editor, const void* parameterBlock, uint32_t* count,
                                   uint32_t* entries) {
    constexpr uint32_t fn = kGroupWalkListMembers;
    uint32_t r = walk_enter(editor, fn);
    if (r != 0) return r;
    const auto* query = static_cast<const avi_GroupMemberQuery*>(parameterBlock);
    if (query == nullptr || count == nullptr || (query->capacity != 0 && entries == nullptr) ||
        (query->itemTypeCount != 0 && query->itemTypes == nullptr) ||
        (query->filterCount != 0 && query->filters == nullptr))
        return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    *count = 0;
    CS_AviAcsr* owner = editor->head.owner;
    uint32_t valid = 0, members = 0;
    uint8_t type = 0;
    bool described = false;
    if ((r = avi_sdk_GetEntryInfo(owner, query->group, &valid, &type)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    if (valid == 0 || type != kGroupWalkGroupType) return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    if ((r = members_described(editor, *query, &described)) != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    if (!described) return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    if ((r = avi_sdk_GetGroupMemberCount(owner, query->group, &members)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    for (uint32_t i = query->start; i < members && *count < query->capacity; ++i) {
        qmf_AviEntryId member = 0;
        bool passes = true;
        if ((r = avi_sdk_GetGroupMemberList(owner, query->group, i, 1, &member)) != 0 ||
            (query->memberFilter != 0 && (r = members_passes(editor, *query, member, &passes)) != 0))
            return avi_edit_Fail(editor, fn, r, __LINE__);
        if (passes) entries[(*count)++] = member;
    }
    return 0;
}
