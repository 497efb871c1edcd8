// The editor's queries of the groups that need no walk of the index: the number of groups
// an entry belongs to, and the group that fills the slots of a slot number and an extra
// number, from the entry cache's slots.
#include "avindex/agent/avi_editor.h"

namespace {

enum : uint32_t {
    kGroupEntryGroupCount = 235,
    kGroupFindSlotEntry = 274,
};

// The common frame: a null editor, the trace, the gate, the output cleared and the original
// property file opened for reading.
uint32_t group_begin(avi_AVIndexEditor* editor, uint32_t function, uint32_t* out, uint32_t line) {
    if (editor == nullptr) return avi_edit_Fail(nullptr, function, AVI_ERR_NULL_HANDLE, line);
    avi_edit_Trace(editor, function);
    uint32_t r = avi_edit_CheckState(editor, function);
    if (r != 0) return avi_edit_Fail(editor, function, r, line);
    if (out == nullptr) return avi_edit_Fail(editor, function, AVI_ERR_INTERNAL, line);
    *out = 0;
    r = avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 0);
    return r != 0 ? avi_edit_Fail(editor, function, r, line) : 0;
}

}  // namespace

uint32_t avi_edit_GetEntryGroupCount(avi_AVIndexEditor* editor, uint32_t entry, uint32_t* count) {
    uint32_t r = group_begin(editor, kGroupEntryGroupCount, count, __LINE__);
    if (r != 0) return r;
    r = avi_sdk_GetMemberGroupCount(editor->head.owner, entry, count);
    return r != 0 ? avi_edit_Fail(editor, kGroupEntryGroupCount, r, __LINE__) : 0;
}

uint32_t avi_edit_FindGroupSlotEntry(avi_AVIndexEditor* editor, uint32_t slotNumber, uint32_t extraNumber,
                                     uint32_t* entry) {
    uint32_t r = group_begin(editor, kGroupFindSlotEntry, entry, __LINE__);
    if (r != 0) return r;
    avi_EntryCache* cache = editor->values.pEntryCache;
    const qmf_AviEntryId folder = avi_cache_GetGroupFolder(cache);
    if (folder == 0) return 0;  // an index without groups
    const uint32_t filled = avi_cache_CountGroupSlots(cache, folder);
    for (uint32_t i = 0; i < filled; ++i) {
        qmf_AviEntryId group = 0;
        uint32_t ignoredSlot = 0, ignoredExtra = 0;
        avi_cache_GetGroupSlotByOrder(cache, folder, i, &group, &ignoredSlot, &ignoredExtra);
        // a group may fill a slot and the extra slot both: its own numbers are compared
        uint32_t slot = 5, extra = 2;
        avi_cache_GetGroupSlotNo(cache, group, &slot);
        avi_cache_GetGroupExtraNo(cache, group, &extra);
        if (group != 0 && slot == slotNumber && extra == extraNumber) {
            *entry = group;
            return 0;
        }
    }
    return 0;  // no slot of those numbers is filled
}
