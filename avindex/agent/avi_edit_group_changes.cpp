// The editor's changes of a content's group memberships and of a date folder's attribute
// the accessor calls one to one: a content out of the groups it leaves (a group left without
// members deleted with its attached entries and forgotten by the entry cache) and into the
// groups it joins, an existing one when it is the one described, else a new one made as the
// descriptor's slot or extra number or its type codes ask; and the attribute (item 5) of a
// kind's date folder of a date. Each runs the editor's frame: no editor 4105, the trace, the
// state gate, the original property file opened for writing; a success records the edit at
// its time (the current one for the date folder's attribute), a failure puts the medium's
// index in doubt and breaks the editor, a refused argument coming back as 4114.
#include <cstring>

#include "avindex/agent/avi_editor.h"

namespace {

enum : uint32_t {
    kChangeDateFolderAttribute = 125,
    kChangeContentGroups = 126,
};
constexpr uint32_t kChangeBroken = 10;
constexpr uint32_t kChangeNoSlot = 5, kChangeNoExtra = 2;
constexpr uint32_t kChangeCodes = 7;
constexpr int16_t kChangeNoZone = static_cast<int16_t>(0x8000);
constexpr uint16_t kChangeSlotAttributes[4] = {256, 512, 896, 897};
// The descriptor's codes 1 to 6 as the group's reference items keep them.
constexpr uint8_t kChangeStoredCodes[7] = {0, 1, 2, 5, 6, 7, 8};

uint32_t change_fail(avi_AVIndexEditor* editor, uint32_t function, uint32_t error, uint32_t line) {
    avi_edit_Fail(editor, function, error, line);
    if (editor->head.pFileState != nullptr) editor->head.pFileState->SetState(CS_AviFileState::NEED_ORIGINAL_RESTORE);
    avi_edit_SetState(editor, kChangeBroken);
    return error == AVI_ERR_RANGE ? AVI_ERR_INTERNAL : error;
}

// The frame up to the edit's time: the date-time given, else the current one.
uint32_t change_enter(avi_AVIndexEditor* editor, uint32_t function, const avi_DateTime* dateTime,
                      avi_DateTime* edit, uint32_t* seconds) {
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, function, __LINE__);
    avi_edit_Trace(editor, function);
    uint32_t r = avi_edit_CheckState(editor, function);
    if (r != 0) return avi_edit_Fail(editor, function, r, __LINE__);
    r = avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 1);
    if (r == 0 && dateTime != nullptr) {
        *edit = *dateTime;
    } else if (r == 0) {
        CS_AviDateTime current{};
        r = CS_AviTime::GetCurrentDateTime(&current);
        static_assert(sizeof current == sizeof *edit, "the two date-time records");
        std::memcpy(edit, &current, sizeof *edit);
    }
    if (r == 0) r = avi_lib_LocalDateTimeToSec(edit, seconds);
    return r != 0 ? change_fail(editor, function, r, __LINE__) : 0;
}

// A group matches a descriptor by its slot, its extra number, or a code at the same place.
bool change_matches(const avi_GroupDesc& group, const avi_GroupDesc& descriptor) {
    if (group.slotType != kChangeNoSlot && group.slotType == descriptor.slotType) return true;
    if (group.extraNumber != kChangeNoExtra && group.extraNumber == descriptor.extraNumber) return true;
    for (uint32_t k = 0; k < group.codeCount && k < kChangeCodes; ++k)
        if (group.codes[k] != 0 && group.codes[k] == descriptor.codes[k]) return true;
    return false;
}

// The content out of a group and out of its ordered member list; the group deleted when no
// member is left.
uint32_t change_leave(avi_AVIndexEditor* editor, qmf_AviEntryId group, qmf_AviEntryId content, uint32_t time) {
    CS_AviAcsr* owner = editor->head.owner;
    uint32_t ordered = 0, members = 0;
    uint32_t r = avi_sdk_RemoveGroupMember(owner, group, time, content);
    if (r == 0) r = avi_sdk_GetFolderValueCount(owner, group, &ordered);
    for (uint32_t i = 0; r == 0 && i < ordered; ++i) {
        uint32_t value = 0;
        if ((r = avi_sdk_GetFolderValueList(owner, group, i, 1, &value)) != 0 || value != content) continue;
        r = avi_sdk_RemoveFolderValue(owner, group, content);
        break;
    }
    if (r == 0) r = avi_sdk_GetGroupMemberCount(owner, group, &members);
    if (r != 0 || members != 0) return r;
    if ((r = avi_edit_DeleteAttachedEntries(editor, group)) != 0) return r;
    if ((r = avi_sdk_DeleteGroupEntry(owner, group)) != 0) return r;
    return avi_cache_ForgetGroupEntry(editor->values.pEntryCache, group);
}

// A new group under the group folder as the descriptor asks: in its slot with the slot's
// attribute, as the extra group, or with its type codes.
uint32_t change_new_group(avi_AVIndexEditor* editor, qmf_AviEntryId folder, const avi_GroupDesc& descriptor,
                          uint32_t time, qmf_AviEntryId* group) {
    CS_AviAcsr* owner = editor->head.owner;
    avi_EntryCache* cache = editor->values.pEntryCache;
    uint32_t r = avi_sdk_CreateGroupEntry(owner, folder, time, kChangeNoZone, nullptr, group);
    if (r != 0) return r;
    if (descriptor.slotType < 4) {
        r = avi_sdk_SetEntryItem4(owner, *group, kChangeSlotAttributes[descriptor.slotType]);
        return r != 0 ? r : avi_cache_SetGroupSlot(cache, *group, descriptor.slotType, kChangeNoExtra);
    }
    if (descriptor.extraNumber == 0) {
        r = avi_sdk_SetEntryItem6(owner, *group, 1, 0);
        return r != 0 ? r : avi_cache_SetGroupSlot(cache, *group, kChangeNoSlot, 0);
    }
    const uint32_t count = descriptor.codeCount < kChangeCodes ? descriptor.codeCount : kChangeCodes;
    for (uint32_t k = 0; r == 0 && k < count; ++k) {
        const uint32_t code = descriptor.codes[k];
        const uint8_t stored = code < sizeof kChangeStoredCodes ? kChangeStoredCodes[code] : 0;
        if (stored != 0) r = avi_sdk_AddEntryByte(owner, *group, stored);
    }
    return r;
}

uint32_t change_join(avi_AVIndexEditor* editor, const avi_GroupDesc& descriptor, qmf_AviEntryId content,
                     uint32_t time) {
    CS_AviAcsr* owner = editor->head.owner;
    avi_EntryCache* cache = editor->values.pEntryCache;
    qmf_AviEntryId folder = avi_cache_GetGroupFolder(cache), group = descriptor.groupEntry;
    uint32_t r = 0;
    if (folder == 0) {
        r = avi_sdk_CreateGroupSetEntry(owner, nullptr, &folder);
        if (r == 0) r = avi_cache_SetGroupFolder(cache, folder);
        if (r != 0) return r;
    }
    if (group != 0) {
        avi_GroupDesc state{};
        if ((r = avi_edit_GetGroupState(editor, group, kChangeCodes, &state)) != 0) return r;
        if (!change_matches(state, descriptor)) return 0;  // not the group described: passed over
    } else if ((r = change_new_group(editor, folder, descriptor, time, &group)) != 0) {
        return r;
    }
    return avi_sdk_AddGroupMember(owner, group, time, content);
}

}  // namespace

uint32_t avi_edit_SetContentsAttributeList(avi_AVIndexEditor* editor, uint32_t contentEntry, uint32_t leaveCount,
                                           const avi_GroupDesc* leave, uint32_t joinCount,
                                           const avi_GroupDesc* const* join, const avi_DateTime* dateTime) {
    constexpr uint32_t fn = kChangeContentGroups;
    if (editor != nullptr && dateTime == nullptr) return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    avi_DateTime edit{};
    uint32_t seconds = 0;
    uint32_t r = change_enter(editor, fn, dateTime, &edit, &seconds);
    if (r != 0) return r;
    if ((leaveCount != 0 && leave == nullptr) || (joinCount != 0 && join == nullptr))
        return change_fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    for (uint32_t i = 0; i < leaveCount; ++i) {
        const qmf_AviEntryId group = leave[i].groupEntry;
        avi_GroupDesc state{};
        if ((r = avi_edit_GetGroupState(editor, group, kChangeCodes, &state)) != 0)
            return change_fail(editor, fn, r, __LINE__);
        if (!change_matches(state, leave[i])) continue;
        if ((r = change_leave(editor, group, contentEntry, seconds)) != 0) return change_fail(editor, fn, r, __LINE__);
    }
    for (uint32_t i = 0; i < joinCount; ++i) {
        if (join[i] == nullptr) return change_fail(editor, fn, AVI_ERR_RANGE, __LINE__);
        if ((r = change_join(editor, *join[i], contentEntry, seconds)) != 0) return change_fail(editor, fn, r, __LINE__);
    }
    return avi_edit_SetModifyTime(editor, seconds, edit.td);
}

uint32_t avi_edit_SetDateFolderAttribute(avi_AVIndexEditor* editor, uint32_t kind, const avi_DateTime* date,
                                         uint32_t attributeValue) {
    constexpr uint32_t fn = kChangeDateFolderAttribute;
    if (editor != nullptr && date == nullptr) return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    avi_DateTime edit{};
    uint32_t seconds = 0;
    uint32_t r = change_enter(editor, fn, nullptr, &edit, &seconds);
    if (r != 0) return r;
    qmf_AviEntryId folder = 0;
    if ((r = avi_edit_FindDateFolder(editor, kind, date, &folder)) != 0) return change_fail(editor, fn, r, __LINE__);
    if (folder == 0) return change_fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    if ((r = avi_sdk_SetEntryItem5(editor->head.owner, folder, 0, attributeValue)) != 0)
        return change_fail(editor, fn, r, __LINE__);
    return avi_edit_SetModifyTime(editor, seconds, edit.td);
}
