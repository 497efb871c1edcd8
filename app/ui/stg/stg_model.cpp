// The settings screens' screen-status model: cursors and window tops over item trees of up
// to three levels, the values the selected rows stand for, and the backups a screen takes
// before it writes values live so that a cancel can write them back.
#include <cstring>

#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/stg/stg.h"
#include "app/ui/stg/stg_cmn.h"
#include "app/ui/stg/stg_local.h"

// Cursor moves and setting writes are separate steps here: the init and cursor functions read
// settings but change only the caller's StgScreenSts, and mdl_stgcmn_ApplyScreenSts then writes
// the values of the selected rows. The caller sets the status's level count before the init call.
// A move on one level derives the levels below it again from the stored settings, top down, since
// each list hangs on the row selected above it. Backups live in two static stores, each with an
// in-use flag; a screen takes one before it writes, and a restore writes the values back and
// empties it.
uint8_t main_setting_store_using = 0;
uint8_t partial_setting_store_using = 0;

namespace {

// Entries are packed from the front and a setting of 0 marks the first free one, so the loops over
// a store stop there.
StgBackupEntry s_main_store[STG_BACKUP_ENTRIES];
StgBackupEntry s_partial_store[STG_BACKUP_ENTRIES];

bool is_end(const StgItem& item) { return item.id == STG_ITEM_END; }

// The list's row at an index, or null past its end.
const StgItem* row_at(const StgItem* list, int32_t index) {
    // A null list, a negative index or one at or past the end row gives null, which lets callers
    // chain lookups without checking the count first.
    if (list == nullptr || index < 0) return nullptr;
    for (int32_t i = 0; !is_end(list[i]); ++i)
        if (i == index) return &list[i];
    return nullptr;
}

const StgItem* child_of(const StgItem* list, int32_t index) {
    const StgItem* row = row_at(list, index);
    return row != nullptr ? row->child : nullptr;
}

// The initial window top of a level: the cursor shown in the last window when it lies
// beyond the first one.
int32_t initial_top(int32_t cursor, int32_t window, int32_t count) {
    // With 8 rows and a window of 5, cursor 4 keeps top 0, while cursor 5, 6 or 7 gives top 3, the
    // last full window.
    if (cursor > window - 1) {
        int32_t top = count - window;
        return top > 0 ? top : 0;
    }
    return 0;
}

void derive_level(const StgItem* list, int32_t window, int32_t* cursor, int32_t* top) {
    *cursor = mdl_stgcmn_GetCurrentItemIndex(list);
    *top = initial_top(*cursor, window, mdl_stgcmn_ItemCount(list));
}

// A level's cursor and top from the current setting values after a move of the level above:
// the top follows the direction of the move.
void follow_level(const StgItem* list, int32_t window, int32_t* cursor, int32_t* top, bool forwards) {
    *cursor = mdl_stgcmn_GetCurrentItemIndex(list);
    *top = 0;
    int32_t count = mdl_stgcmn_ItemCount(list);
    // The top was reset to 0, so the direction decides where a far cursor lands. With 8 rows, a
    // window of 5 and cursor 6, forwards gives top 2 (the cursor on the bottom line) and backwards
    // gives top 3 (the last window).
    if (forwards) {
        mdl_stgcmn_ScrollNext(*cursor, top, window, count, true);
    } else {
        mdl_stgcmn_ScrollPrev(*cursor, top, window, count);
    }
}

void step(int32_t* cursor, int32_t* top, int32_t window, int32_t count, bool forwards) {
    // An empty list has no row to wrap to; without this exit a step back would set the cursor to
    // -1.
    if (count <= 0) return;
    if (forwards) {
        // Moves wrap at both ends: with 8 rows, forwards from row 7 goes to 0 and backwards from 0
        // goes to 7. The wrap is passed on so that the window can return to the top.
        bool wrapped = *cursor >= count - 1;
        *cursor = wrapped ? 0 : *cursor + 1;
        mdl_stgcmn_ScrollNext(*cursor, top, window, count, !wrapped);
    } else {
        *cursor = *cursor <= 0 ? count - 1 : *cursor - 1;
        mdl_stgcmn_ScrollPrev(*cursor, top, window, count);
    }
}

void level3_follows(const StgItem* items, const uint8_t* windows, StgScreenSts* sts, bool forwards) {
    // Cleared first, so that a row without a third list leaves cursor and top at 0 and not at the
    // values of the row left behind. cursor2 must already be final, because it selects the list.
    mdl_stgcmn_ClearScreenStsLevel(sts, 3);
    if (sts->levels < 3) return;
    const StgItem* list = mdl_stgcmn_Level3ListOf(items, sts);
    if (list != nullptr) follow_level(list, windows[2], &sts->cursor3, &sts->top3, forwards);
}

// The lower cursors come from the stored settings and not from their former positions, so a newly
// selected row opens on its current value.
void levels_follow(const StgItem* items, const uint8_t* windows, StgScreenSts* sts, bool forwards) {
    mdl_stgcmn_ClearScreenStsLevel(sts, 2);
    mdl_stgcmn_ClearScreenStsLevel(sts, 3);
    if (sts->levels < 2) return;
    const StgItem* list = child_of(items, sts->cursor1);
    if (list == nullptr) return;
    follow_level(list, windows[1], &sts->cursor2, &sts->top2, forwards);
    level3_follows(items, windows, sts, forwards);
}

void apply_row(const StgItem* row) {
    // Rows that only open a list or carry no value are passed over. For the rest the low byte of
    // the value is written.
    if (row == nullptr || row->setting == STG_NO_SETTING || row->value == STG_NO_VALUE) return;
    stg_write(row->setting, static_cast<uint8_t>(row->value & 0xff));
}

bool in_store(const StgBackupEntry* store, uint32_t setting) {
    for (uint32_t i = 0; i < STG_BACKUP_ENTRIES && store[i].setting != 0; ++i)
        if (store[i].setting == setting) return true;
    return false;
}

int32_t free_entry(const StgBackupEntry* store) {
    for (uint32_t i = 0; i < STG_BACKUP_ENTRIES; ++i)
        if (store[i].setting == 0) return static_cast<int32_t>(i);
    return -1;
}

// Depth first over a tree of at most three levels; the count of the entries added.
int32_t collect(const StgItem* list, StgBackupEntry* store, int32_t depth) {
    // The depth limit matches the three cursor levels of the status; a list nested deeper is not
    // backed up.
    if (list == nullptr || depth > 3) return 0;
    int32_t added = 0;
    for (int32_t i = 0; !is_end(list[i]); ++i) {
        const StgItem& item = list[i];
        // Rows of one list often share a setting, so it is stored once, with its current value and
        // not the row's. Setting 0 has to be left out because it marks a free entry.
        if (item.setting != STG_NO_SETTING && item.setting != 0 && item.value != STG_NO_VALUE &&
            !in_store(store, item.setting)) {
            int32_t slot = free_entry(store);
            uint8_t value = 0;
            // A setting is left out when the store is full or its value cannot be read, and a
            // later restore then does not touch it.
            if (slot >= 0 && evth_Stg_GetValue(item.setting, &value) == 0) {
                store[slot] = StgBackupEntry{item.setting, value};
                ++added;
            }
        }
        added += collect(item.child, store, depth + 1);
    }
    return added;
}

void restore(StgBackupEntry* store, uint8_t* using_flag, const char* none, const char* go) {
    // The flag, not the store's content, tells whether a backup was taken. It is cleared after the
    // restore, so a second call only traces.
    if (*using_flag == 0) {
        appstg_TraceInfo(none);
        return;
    }
    appstg_TraceInfo(go);
    mdl_stgcmn_RestoreSettingInternal(store);
    *using_flag = 0;
}

}  // namespace

uint8_t stg_setting(uint32_t id, uint8_t fallback) {
    uint8_t value = fallback;
    // A failed read returns the fallback itself, so it does not matter what the call left in the
    // local.
    if (evth_Stg_GetValue(id, &value) != 0) return fallback;
    return value;
}

// The user's choice: both the effective value and the choice the screens' cursors start from.
int32_t stg_write(uint32_t id, uint8_t value) {
    // The second write is tried only when the first is not accepted, and its result is then the
    // caller's.
    if (STG_SetValue(STG_MODE_USER, static_cast<int32_t>(id), value) == STG_OK) return 0;
    return evth_Stg_SetValue(id, value);
}

int32_t mdl_stgcmn_ItemCount(const StgItem* list) {
    int32_t n = 0;
    if (list == nullptr) return 0;
    while (!is_end(list[n])) ++n;
    return n;
}

int32_t mdl_stgcmn_GetCurrentItemIndex(const StgItem* list) {
    // The first row stands for the whole list: if it has no setting or no value, the cursor starts
    // at 0 without any read.
    if (list == nullptr || is_end(list[0]) || list[0].setting == STG_NO_SETTING || list[0].value == STG_NO_VALUE)
        return 0;
    for (int32_t i = 0; !is_end(list[i]); ++i) {
        int32_t setting = static_cast<int32_t>(list[i].setting);
        uint8_t current = 0, slot1 = 0;
        bool have = STG_GetValue(0, setting, &current) == STG_OK;
        // Slot 1 wins over slot 0 when it can be read and its value is enabled. With 17 in slot 0
        // and 18 in slot 1, a list of 17, 18, 19 gives index 1, but index 0 if 18 is disabled.
        if (STG_GetValue(1, setting, &slot1) == STG_OK && STG_IsValueEnabled(setting, slot1) == 1) {
            current = slot1;
            have = true;
        }
        if (have && (list[i].value & 0xff) == current) return i;
    }
    // A stored value that matches no row also gives 0, so the result alone does not prove that row
    // 0 is the current one.
    return 0;
}

// A cursor already visible leaves the window alone. Otherwise, with 8 rows and a window of 5 (last
// top 3), cursor 2 under top 3 becomes the top row, and cursor 7 after a wrap from 0 gives top 3.
void mdl_stgcmn_ScrollPrev(int32_t cursor, int32_t* top, int32_t window, int32_t count) {
    if (cursor >= *top && cursor <= *top + window - 1) return;
    int32_t last = count - window;
    if (last < 0) last = 0;
    if (cursor >= 1 && cursor <= last - 1) {
        *top = cursor;
    } else if (cursor == 0) {
        *top = 0;
    } else if (cursor >= last && cursor <= count - 1) {
        *top = last;
    } else {
        *top = 0;
    }
}

// Scrolls just far enough to put the cursor on the bottom line: cursor 5 with top 0 and a window
// of 5 gives top 1. A cursor above the window, as after a wrap to 0, returns the top to 0 when it
// fits in the first window.
void mdl_stgcmn_ScrollNext(int32_t cursor, int32_t* top, int32_t window, int32_t, bool not_wrapped) {
    if (cursor >= *top && cursor <= *top + window - 1) {
        if (!not_wrapped && cursor <= window - 1) *top = 0;
        return;
    }
    if (cursor > *top + window - 1) {
        *top = cursor - window + 1;
    } else {
        *top = cursor > window - 1 ? cursor : 0;
    }
    if (*top < 0) *top = 0;
}

// Level 255 clears all three levels; the level count and the mode are kept.
void mdl_stgcmn_ClearScreenStsLevel(StgScreenSts* sts, int32_t level) {
    if (sts == nullptr) return;
    if (level == 1 || level == 255) sts->cursor1 = sts->top1 = 0;
    if (level == 2 || level == 255) sts->cursor2 = sts->top2 = 0;
    if (level == 3 || level == 255) sts->cursor3 = sts->top3 = 0;
}

const StgItem* mdl_stgcmn_Level2List(const StgItem* items, const StgScreenSts* sts) {
    return child_of(items, sts->cursor1);
}
const StgItem* mdl_stgcmn_Level3ListOf(const StgItem* items, const StgScreenSts* sts) {
    return child_of(mdl_stgcmn_Level2List(items, sts), sts->cursor2);
}

void mdl_stgcmn_InitScreenSts(const StgItem* items, const uint8_t* windows, StgScreenSts* sts) {
    // Clearing first means that each early return below leaves the remaining levels at 0. Every
    // list is found through the cursor derived just before it, so the order cannot change.
    mdl_stgcmn_ClearScreenStsLevel(sts, 255);
    if (sts->levels <= 0 || items == nullptr) return;
    derive_level(items, windows[0], &sts->cursor1, &sts->top1);
    if (sts->levels < 2) return;
    const StgItem* list2 = child_of(items, sts->cursor1);
    if (list2 == nullptr) return;
    derive_level(list2, windows[1], &sts->cursor2, &sts->top2);
    if (sts->levels < 3) return;
    const StgItem* list3 = child_of(list2, sts->cursor2);
    if (list3 != nullptr) derive_level(list3, windows[2], &sts->cursor3, &sts->top3);
}

void mdl_stgcmn_CursorPrevScreenStsLevel1(const StgItem* items, const uint8_t* windows, StgScreenSts* sts) {
    if (sts->levels <= 0) return;
    // The step comes first because the lower lists are looked up through the new cursor1.
    step(&sts->cursor1, &sts->top1, windows[0], mdl_stgcmn_ItemCount(items), false);
    levels_follow(items, windows, sts, false);
}
void mdl_stgcmn_CursorNextScreenStsLevel1(const StgItem* items, const uint8_t* windows, StgScreenSts* sts) {
    if (sts->levels <= 0) return;
    step(&sts->cursor1, &sts->top1, windows[0], mdl_stgcmn_ItemCount(items), true);
    levels_follow(items, windows, sts, true);
}
void mdl_stgcmn_CursorPrevScreenStsLevel2(const StgItem* items, const uint8_t* windows, StgScreenSts* sts) {
    // Without a second level, or on a row that has no list, the move does nothing and the status
    // stays as it was.
    const StgItem* list = sts->levels >= 2 ? mdl_stgcmn_Level2List(items, sts) : nullptr;
    if (list == nullptr) return;
    step(&sts->cursor2, &sts->top2, windows[1], mdl_stgcmn_ItemCount(list), false);
    level3_follows(items, windows, sts, false);
}
void mdl_stgcmn_CursorNextScreenStsLevel2(const StgItem* items, const uint8_t* windows, StgScreenSts* sts) {
    const StgItem* list = sts->levels >= 2 ? mdl_stgcmn_Level2List(items, sts) : nullptr;
    if (list == nullptr) return;
    step(&sts->cursor2, &sts->top2, windows[1], mdl_stgcmn_ItemCount(list), true);
    level3_follows(items, windows, sts, true);
}
void mdl_stgcmn_CursorPrevScreenStsLevel3(const StgItem* items, const uint8_t* windows, StgScreenSts* sts) {
    const StgItem* list = sts->levels >= 3 ? mdl_stgcmn_Level3ListOf(items, sts) : nullptr;
    if (list != nullptr) step(&sts->cursor3, &sts->top3, windows[2], mdl_stgcmn_ItemCount(list), false);
}
void mdl_stgcmn_CursorNextScreenStsLevel3(const StgItem* items, const uint8_t* windows, StgScreenSts* sts) {
    const StgItem* list = sts->levels >= 3 ? mdl_stgcmn_Level3ListOf(items, sts) : nullptr;
    if (list != nullptr) step(&sts->cursor3, &sts->top3, windows[2], mdl_stgcmn_ItemCount(list), true);
}

// Writes the parent's value before the child's and stops at the first level without a row. It
// follows the tree and not the status's level count, so a list under the selected row is written
// even when the count is 1.
void mdl_stgcmn_ApplyScreenSts(const StgItem* items, const StgScreenSts* sts) {
    const StgItem* row1 = row_at(items, sts->cursor1);
    if (row1 == nullptr) return;
    apply_row(row1);
    const StgItem* row2 = row_at(row1->child, sts->cursor2);
    if (row2 == nullptr) return;
    apply_row(row2);
    apply_row(row_at(row2->child, sts->cursor3));
}

const StgItem* mdl_stgcmn_GetLevel3List(const StgItem* items, const StgScreenSts* sts, uint8_t* no_list,
                                        uint8_t* last) {
    *no_list = 0;
    *last = 0;
    // Outside mode 2 the caller gets the top list back with both flags 0. In mode 2 the result is
    // the list under cursor2, null with no_list set when there is none; last is 1 on the final
    // row, such as cursor2 3 of 4 rows.
    if (sts->mode != 2) return items;
    const StgItem* list2 = mdl_stgcmn_Level2List(items, sts);
    *last = sts->cursor2 == mdl_stgcmn_ItemCount(list2) - 1 ? 1 : 0;
    const StgItem* list3 = child_of(list2, sts->cursor2);
    *no_list = list3 == nullptr ? 1 : 0;
    return list3;
}

int32_t mdl_stgcmn_StopDlgTimer() {
    APP_StopDlgTimer();
    return 0;
}

// ---- backups ---------------------------------------------------------------------------------------

int32_t mdl_stgcmn_CollectSettings(const StgItem* items, StgBackupEntry* store) { return collect(items, store, 1); }

// Drops both backups without writing anything back, so the values written live stay in force.
void mdl_stgcmn_ClearBackup() {
    main_setting_store_using = 0;
    partial_setting_store_using = 0;
    std::memset(s_main_store, 0, sizeof s_main_store);
    std::memset(s_partial_store, 0, sizeof s_partial_store);
}

void mdl_stgcmn_BackupSetting(const StgItem* items) {
    // The flag is raised even if nothing gets collected. Zeroing the store discards an earlier
    // backup and gives the collector the free entries it looks for.
    main_setting_store_using = 1;
    std::memset(s_main_store, 0, sizeof s_main_store);
    mdl_stgcmn_CollectSettings(items, s_main_store);
}
// Uses its own store and flag, so a part of the tree can be backed up and restored while the main
// backup stays intact.
void mdl_stgcmn_BackupSettingPartial(const StgItem* items) {
    partial_setting_store_using = 1;
    std::memset(s_partial_store, 0, sizeof s_partial_store);
    mdl_stgcmn_CollectSettings(items, s_partial_store);
}

void mdl_stgcmn_RestoreSettingInternal(StgBackupEntry* store) {
    for (uint32_t i = 0; i < STG_BACKUP_ENTRIES && store[i].setting != 0; ++i) {
        appstg_TraceInfo("restore paramid = %d\n", store[i].setting);
        stg_write(store[i].setting, static_cast<uint8_t>(store[i].value & 0xff));
    }
    // The parameter is a pointer, so the size is computed from the entry count; the caller's array
    // must hold STG_BACKUP_ENTRIES entries.
    std::memset(store, 0, sizeof(StgBackupEntry) * STG_BACKUP_ENTRIES);
}

void mdl_stgcmn_RestoreSetting() {
    restore(s_main_store, &main_setting_store_using, "mdl_stgcmn_RestoreSetting(): backup no created\n",
            "mdl_stgcmn_RestoreSetting(): go restore\n");
}
void mdl_stgcmn_RestoreSettingPartial() {
    restore(s_partial_store, &partial_setting_store_using, "mdl_stgcmn_RestoreSettingPartial(): backup no created\n",
            "mdl_stgcmn_RestoreSettingPartial(): go restore\n");
}

// Both accessors give a view of the live store, whose content changes with the next backup,
// restore or clear.
const StgBackupEntry* mdl_stgcmn_MainStore() { return s_main_store; }
const StgBackupEntry* mdl_stgcmn_PartialStore() { return s_partial_store; }
