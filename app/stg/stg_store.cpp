// The get and set interface: items, the write with its consequences, the correction readers,
// enable queries, value lists, ranges, time converters and the table's initialisation.
#include <bit>
#include <cstring>

#include "app/core/cmn.h"
#include "app/evnt/measure/measure_monitor.h"
#include "app/stg/stg_local.h"
#include "app/sys/sys_dbg.h"
#include "app/sys/sys_upcalls.h"

std::atomic<bool> stg_suppress{false};
std::atomic<uint8_t> stg_prevModeDial{64};
std::atomic<bool> stg_initialised{false};

namespace {

constexpr uint16_t kBlogId = 140;
constexpr int32_t kStgSem = 20;
constexpr int32_t kLanguageGroupAll = 136;
constexpr uint32_t kAllLanguagesMaskItem = 0x121400;
// Written once the store has given its never-written items their defaults: from then on a
// stored 0 of a setting whose values include 0 is the user's choice, not an empty item. The
// slot-1 twin of SUMMERTIME's offset, which no setting uses.
constexpr uint32_t kFormattedItem = 0x0211F500;

// Call codes of the entry and exit reports.
constexpr int32_t kCallSet = 0;
constexpr int32_t kCallClearList = 4;
constexpr int32_t kCallAddList = 5;
constexpr int32_t kCallListCount = 6;
constexpr int32_t kCallListItem = 7;
constexpr int32_t kCallRange = 8;
constexpr int32_t kCallSetDefault = 13;
constexpr int32_t kCallInit = 14;

thread_local bool t_holds_lock = false;

bool override_on() {
    return pRam_VarselAddr_L_1 != nullptr && pRam_VarselAddr_L_1[STG_VARSEL_OVERRIDE_OFFSET] != 0;
}

bool has_consequence(const StgParamRow& row) {
    return row.avPageIndex != STG_NO_AV_INDEX || row.onChange != nullptr || *row.notifyCount > 0 ||
           row.nextInChain != STG_PARAM_ID_EVERYTHING;
}

// A value the setting can hold: inside a numeric range on its step, or in a non-empty value
// list. Plain enumerations carry no value set in the table.
bool in_value_set(const StgParamRow& row, uint8_t value) {
    if (row.kind == STG_KIND_RANGE) {
        int32_t v = row.rangeMin < 0 ? static_cast<int8_t>(value) : value;
        if (v < row.rangeMin || v > row.rangeMax) return false;
        return (v - row.rangeMin) % row.rangeStep == 0;
    }
    if (row.kind == STG_KIND_LIST && *row.valueCount > 0) {
        for (int32_t i = 0; i < *row.valueCount; ++i) {
            if (row.valueList[i].value == value) return true;
        }
        return false;
    }
    return true;
}

void write_present_slots(const StgParamRow& row, uint8_t value) {
    for (int32_t slot = 0; slot < 2; ++slot) {
        if (row.item[slot] != 0) stg_ItemWrite(&row, slot, value);
    }
}

// LANGUAGE: a missing value becomes DEFAULT_LANGUAGE (0 when that is missing too or every
// language is allowed), a language outside the current group DEFAULT_LANGUAGE.
void check_language(int32_t slot) {
    const StgParamRow* row = stg_GetRow(STG_PARAM_ID_LANGUAGE);
    uint8_t value = stg_ItemRead(row, slot);
    uint8_t replacement;
    if (value == STG_NO_VALUE) {
        replacement = stg_Value(STG_PARAM_ID_DEFAULT_LANGUAGE);
        uint8_t group = 0;
        STG_GetValue(0, STG_PARAM_ID_LANG_GROUP, &group);
        if (replacement == STG_NO_VALUE || group == kLanguageGroupAll) replacement = 0;
    } else if (stg_LanguageAllowed(value)) {
        return;
    } else {
        replacement = stg_Value(STG_PARAM_ID_DEFAULT_LANGUAGE);
    }
    StgLock lock;
    if (lock.ok()) stg_Write(slot, STG_PARAM_ID_LANGUAGE, replacement, 0);
}

}  // namespace

int32_t stg_CheckValue(const StgParamRow* row, uint8_t value) {
    if (row == nullptr) return STG_ERR_PARAMETER;
    if (!in_value_set(*row, value)) return STG_ERR_INVALID_RANGE;
    if (row->id == STG_PARAM_ID_LOCALIZED_CODE && value >= STG_REGION_ROWS) return STG_NG;
    return STG_OK;
}

// ---- lock, logs and marks --------------------------------------------------------------------------

StgLock::StgLock() {
    if (t_holds_lock) {
        ok_ = true;
        return;
    }
    if (CMN_WaiSem(kStgSem) != 0) return;
    ok_ = true;
    taken_ = true;
    t_holds_lock = true;
}

StgLock::~StgLock() {
    if (!taken_) return;
    t_holds_lock = false;
    CMN_SigSem(kStgSem);
}

void stg_Blog(uint32_t code, const uint8_t data[7]) { CMN_BlogEventParamArgs(kBlogId, code, kBlogId, data); }

void stg_MarkEnter(int32_t call) {
    MEASURE_IncSyncCount(SRV_STG_PARAM, 0);
    SYS_ErrReport(STG_MODULE, 3, 0, call);
}

void stg_MarkLeave(int32_t call) {
    MEASURE_DecSyncCount(SRV_STG_PARAM, 0);
    SYS_ErrReport(STG_MODULE, 3, 1, call);
}

// ---- rows and items -------------------------------------------------------------------------------------

const StgParamRow* stg_GetRow(int32_t id) {
    if (id < 0 || id >= STG_PARAM_ID_NUM) return nullptr;
    return &stg_ParamTable[static_cast<size_t>(id)];
}

bool stg_IsRamItem(uint32_t item) { return item >= STG_RAM_ITEM_FIRST && item <= STG_RAM_ITEM_LAST; }

uint8_t* stg_RamByte(uint32_t item) {
    if (pRam_VarselAddr_L_1 == nullptr) return nullptr;
    for (const StgRamItem& r : stg_RamItemMap) {
        if (r.item == item) return pRam_VarselAddr_L_1 + r.offset;
    }
    return nullptr;
}

uint8_t stg_ItemRead(const StgParamRow* row, int32_t slot) {
    if (row == nullptr || slot < 0 || slot > 1 || row->item[slot] == 0) return STG_NO_VALUE;
    uint32_t item = row->item[slot];
    if (stg_IsRamItem(item)) {
        const uint8_t* byte = stg_RamByte(item);
        return byte != nullptr ? std::atomic_ref<const uint8_t>(*byte).load() : STG_NO_VALUE;
    }
    return static_cast<uint8_t>(CMN_BkupRead(item));
}

bool stg_ItemWrite(const StgParamRow* row, int32_t slot, uint8_t value) {
    if (row == nullptr || slot < 0 || slot > 1 || row->item[slot] == 0) return true;
    uint32_t item = row->item[slot];
    if (stg_IsRamItem(item)) {
        if (uint8_t* byte = stg_RamByte(item)) std::atomic_ref<uint8_t>(*byte).store(value);
        return true;
    }
    return CMN_BkupWrite(item, value) == 0;
}

uint8_t stg_Value(int32_t id) { return stg_ItemRead(stg_GetRow(id), 0); }
uint8_t stg_UserValue(int32_t id) { return stg_ItemRead(stg_GetRow(id), 1); }

// ---- the write and its consequences --------------------------------------------------------------------

bool stg_IsEqual(int32_t mode, int32_t id, uint8_t value) {
    const StgParamRow* row = stg_GetRow(id);
    if (row == nullptr || mode == STG_MODE_FORCE) return false;
    uint8_t effective = stg_ItemRead(row, 0);
    bool equal = effective == value;
    uint8_t in_slot = effective;
    if (mode == STG_MODE_USER && row->item[1] != 0) {
        in_slot = stg_ItemRead(row, 1);
        equal = equal && in_slot == value;
    }
    CMN_BlogStg(static_cast<uint32_t>(id), in_slot, value, static_cast<uint8_t>(mode));
    return equal;
}

int32_t stg_Write(int32_t mode, int32_t id, uint8_t value, int32_t flag) {
    const StgParamRow* row = stg_GetRow(id);
    if (row == nullptr) return STG_ERR_PARAMETER;
    uint8_t old_value = STG_NO_VALUE;
    // A value the backup store does not take (it takes none between the shut-off's stop and
    // the next start) fails the write: nothing changed, so no change is queued, and the rules
    // that set each other until their values agree do not go round on a value never stored.
    bool written = true;
    if (mode == STG_MODE_FORCE) {
        for (int32_t slot = 0; slot < 2; ++slot) {
            if (row->item[slot] != 0 && stg_ItemRead(row, slot) != value) written = stg_ItemWrite(row, slot, value) && written;
        }
    } else {
        old_value = stg_ItemRead(row, 0);
        bool equal = old_value == value;
        const bool both = mode == STG_MODE_USER && row->item[1] != 0;
        // The user value before this write: read first, as a setting may keep both slots in
        // one item (SUMMERTIME), which the slot-0 write already changes.
        const uint8_t old_user = both ? stg_ItemRead(row, 1) : STG_NO_VALUE;
        if (both) equal = equal && old_user == value;
        if (flag == 1 && equal) return STG_OK;
        written = stg_ItemWrite(row, 0, value);
        if (both) {
            old_value = old_user;
            written = stg_ItemWrite(row, 1, value) && written;
        }
    }
    if (!written) return STG_NG;
    uint8_t* page = nullptr;
    if (row->avPageIndex != STG_NO_AV_INDEX) page = stg_AvPageStore(row->avPageIndex, value);
    return stg_QueueChange(id, flag, value, old_value, row, page);
}

int32_t stg_InternalSet(int32_t mode, int32_t id, uint8_t value, int32_t flag) {
    if (flag == 1 && stg_IsEqual(mode, id, value)) return STG_OK;
    const StgParamRow* row = stg_GetRow(id);
    if (row == nullptr) return STG_ERR_PARAMETER;
    if (id == STG_PARAM_ID_MODE_DIAL) stg_prevModeDial = stg_Value(STG_PARAM_ID_MODE_DIAL);
    int32_t rc = stg_Write(mode, id, value, flag);
    if (rc != STG_OK) return rc;
    if (stg_suppress) return STG_OK;
    if (row->onChange != nullptr) {
        rc = row->onChange(mode, id, stg_Value(id), flag);
        if (rc != STG_OK) return rc;
    }
    // The chain: each linked setting recomputes from the one before it. The walk is bounded by
    // the table's size, so a table with a loop cannot hang a set.
    int32_t previous = id;
    int32_t next = row->nextInChain;
    for (int32_t steps = 0; next != STG_PARAM_ID_EVERYTHING && steps < STG_PARAM_ID_NUM; ++steps) {
        const StgParamRow* linked = stg_GetRow(next);
        if (linked == nullptr || linked->refresh == nullptr) return STG_ERR_ILLEGAL_DATA;
        rc = linked->refresh(mode, previous, next);
        if (rc != STG_OK) return rc;
        previous = next;
        next = linked->nextInChain;
    }
    if (id == STG_PARAM_ID_FLASH_MODE && flag == 0) stg_Write(STG_MODE_EFFECTIVE, STG_PARAM_ID_FLASH_SETTING, value, 0);
    return STG_OK;
}

int32_t stg_Refresh(int32_t mode, int32_t source, int32_t target) {
    const StgParamRow* row = stg_GetRow(target);
    if (row == nullptr || row->refresh == nullptr) return STG_ERR_ILLEGAL_DATA;
    return row->refresh(mode, source, target);
}

int32_t stg_RunOnChange(int32_t mode, int32_t id, int32_t flag) {
    const StgParamRow* row = stg_GetRow(id);
    if (row == nullptr || row->onChange == nullptr) return STG_OK;
    return row->onChange(mode, id, stg_Value(id), flag);
}

bool stg_LanguageAllowed(uint8_t language) {
    static constexpr uint32_t kLanguageBits[25] = {
        0x1,      0x2,     0x4,     0x20,     0x8,      0x10,      0x800,   0x1000,  0x100,
        0x40,     0x400000, 0x80,   0x400,    0x200,    0x8000,    0x4000,  0x800000, 0x40000,
        0x100000, 0x80000, 0x1000000, 0x2000, 0x200000, 0x10000,   0x20000,
    };
    uint8_t group = 0;
    STG_GetValue(0, STG_PARAM_ID_LANG_GROUP, &group);
    uint32_t mask_item;
    switch (group) {
        case 1: mask_item = 0x120400; break;
        case 2: mask_item = 0x120800; break;
        case 3: mask_item = 0x120C00; break;
        case 4: mask_item = 0x121000; break;
        case 5:
        case kLanguageGroupAll: mask_item = kAllLanguagesMaskItem; break;
        default: return false;
    }
    auto mask = static_cast<uint32_t>(CMN_BkupRead(mask_item));
    if (language <= 24) return (mask & kLanguageBits[language]) != 0;
    return std::popcount(mask) >= 2;
}

// ---- reads ----------------------------------------------------------------------------------------------

int32_t STG_GetValue(int32_t slot, int32_t id, uint8_t* out) {
    const StgParamRow* row = stg_GetRow(id);
    if (out == nullptr || row == nullptr || slot < 0 || slot > 1 || row->item[slot] == 0) return STG_ERR_PARAMETER;
    uint8_t value = stg_ItemRead(row, slot);
    // The correction readers store what they correct; they take the settings lock for it, as
    // every other write does.
    if (id == STG_PARAM_ID_LANGUAGE) {
        check_language(slot);
        value = stg_ItemRead(row, slot);
    } else if (id == STG_PARAM_ID_LANG_GROUP && value == 0) {
        StgLock lock;
        if (lock.ok()) {
            stg_Write(slot, id, kLanguageGroupAll, 0);
            CMN_BkupWrite(kAllLanguagesMaskItem, 0xFFFFFFFFu);
        }
        value = stg_ItemRead(row, slot);
    } else if (id == STG_PARAM_ID_TIMEZONE && value == STG_NO_VALUE) {
        StgLock lock;
        if (lock.ok()) stg_Write(slot, id, stg_Value(STG_PARAM_ID_DEFAULT_AREA), 1);
        value = stg_ItemRead(row, slot);
    }
    *out = value;
    return STG_OK;
}

// ---- the set ---------------------------------------------------------------------------------------------

int32_t STG_SetValue(int32_t mode, int32_t id, uint8_t value) {
    uint8_t data[7] = {static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id), value,
                       static_cast<uint8_t>(mode >> 8), static_cast<uint8_t>(mode), 0, 0};
    stg_Blog(0x8A000001, data);
    stg_MarkEnter(kCallSet);
    const StgParamRow* row = stg_GetRow(id);
    int32_t result = STG_OK;
    if (row == nullptr) {
        result = STG_ERR_PARAMETER;
    } else if ((result = stg_CheckValue(row, value)) != STG_OK) {
        // refused before anything is stored
    } else if (!stg_IsEqual(mode, id, value)) {
        StgLock lock;
        if (!lock.ok()) {
            result = STG_NG;
        } else {
            if (has_consequence(*row)) stg_SetReleaseLock();
            result = stg_InternalSet(mode, id, value, 0);
            if (result == STG_OK) result = stg_Dispatch();
            if (result == STG_OK) result = stg_Deliver();
        }
    }
    stg_MarkLeave(kCallSet);
    return result;
}

// ---- enable queries ---------------------------------------------------------------------------------------

int32_t STG_IsEnabled(int32_t id) {
    const StgParamRow* row = stg_GetRow(id);
    if (row == nullptr) return 0;
    if (override_on()) return 1;
    if (row->enableCheck != nullptr) row->enabledCache->store(row->enableCheck(id, STG_NO_VALUE));
    return row->enabledCache->load();
}

int32_t STG_IsValueEnabled(int32_t id, uint8_t value) {
    const StgParamRow* row = stg_GetRow(id);
    if (row == nullptr) return 0;
    if (override_on()) return 1;
    if (row->enableCheck != nullptr) return row->enableCheck(id, value);
    for (int32_t i = 0; i < *row->valueCount; ++i) {
        if (row->valueList[i].value == value) return row->valueList[i].enabled;
    }
    return 1;
}

// ---- value lists and ranges ------------------------------------------------------------------------------

int32_t STG_ClearValueList(int32_t id) {
    stg_MarkEnter(kCallClearList);
    const StgParamRow* row = stg_GetRow(id);
    int32_t result = STG_OK;
    if (row == nullptr) result = STG_ERR_PARAMETER;
    else if (row->kind != STG_KIND_LIST) result = STG_ERR_INVALID_OPERATION;
    else *row->valueCount = 1;
    stg_MarkLeave(kCallClearList);
    return result;
}

int32_t STG_AddValueToList(int32_t id, uint8_t value) {
    stg_MarkEnter(kCallAddList);
    const StgParamRow* row = stg_GetRow(id);
    int32_t result = STG_OK;
    if (row == nullptr) {
        result = STG_ERR_PARAMETER;
    } else if (row->kind != STG_KIND_LIST) {
        result = STG_ERR_INVALID_OPERATION;
    } else {
        int32_t count = *row->valueCount;
        // The date imprint always offers both of its choices together.
        if (id == STG_PARAM_ID_PRINT_DATE_IMPRINT) {
            if (count + 2 > STG_LIST_SIZE) {
                result = STG_ERR_AREA_FULL;
            } else {
                row->valueList[count] = StgValueEntry{0x11, 1};
                row->valueList[count + 1] = StgValueEntry{0x12, 1};
                *row->valueCount = static_cast<int8_t>(count + 2);
            }
        } else if (count >= STG_LIST_SIZE) {
            result = STG_ERR_AREA_FULL;
        } else {
            row->valueList[count] = StgValueEntry{value, 1};
            *row->valueCount = static_cast<int8_t>(count + 1);
        }
    }
    stg_MarkLeave(kCallAddList);
    return result;
}

int32_t STG_GetValueListCount(int32_t id) {
    stg_MarkEnter(kCallListCount);
    const StgParamRow* row = stg_GetRow(id);
    int32_t count = row != nullptr ? *row->valueCount : 0;
    stg_MarkLeave(kCallListCount);
    return count;
}

int32_t STG_GetValueListItem(int32_t id, int32_t n, uint8_t* out, int32_t* out_enabled) {
    stg_MarkEnter(kCallListItem);
    const StgParamRow* row = stg_GetRow(id);
    int32_t result = STG_ERR_PARAMETER;
    if (row != nullptr && out != nullptr && n >= 0 && n < *row->valueCount) {
        *out = row->valueList[n].value;
        if (out_enabled != nullptr) *out_enabled = 1;
        result = STG_OK;
    }
    stg_MarkLeave(kCallListItem);
    return result;
}

int32_t STG_GetRange(int32_t id, uint8_t* max, uint8_t* min, uint8_t* step) {
    stg_MarkEnter(kCallRange);
    const StgParamRow* row = stg_GetRow(id);
    int32_t result = STG_OK;
    if (row == nullptr || max == nullptr || min == nullptr || step == nullptr) {
        result = STG_ERR_PARAMETER;
    } else if (row->kind != STG_KIND_RANGE) {
        result = STG_ERR_INVALID_OPERATION;
    } else {
        *max = row->rangeMax;
        *min = static_cast<uint8_t>(row->rangeMin);
        *step = row->rangeStep;
    }
    stg_MarkLeave(kCallRange);
    return result;
}

int32_t STG_SetDefaultValue(int32_t id) {
    const StgParamRow* row = stg_GetRow(id);
    if (row == nullptr) return STG_NG;
    uint8_t data[7] = {static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id), 0, 0, 0, 0, 0};
    stg_Blog(0x8A000006, data);
    stg_MarkEnter(kCallSetDefault);
    STG_SetValue(STG_MODE_USER, id, row->defaultValue);
    if (id == STG_PARAM_ID_MOVIE_TYPE) stg_ApplyMovieTypeRule();
    stg_MarkLeave(kCallSetDefault);
    return STG_OK;
}

// ---- time converters ------------------------------------------------------------------------------------

int32_t STG_GetAutoReviewSec(int32_t slot, int32_t id, uint16_t* out) {
    uint8_t value = 0;
    if (out == nullptr || STG_GetValue(slot, id, &value) != STG_OK) return STG_NG;
    *out = value == 128 ? 0 : value;
    return STG_OK;
}

int32_t STG_GetSecValue(int32_t slot, int32_t id, uint16_t* out) {
    uint8_t value = 0;
    if (out == nullptr || STG_GetValue(slot, id, &value) != STG_OK) return STG_NG;
    *out = value;
    return STG_OK;
}

int32_t STG_GetPowerSaveSec(int32_t slot, int32_t id, uint16_t* out) {
    uint8_t value = 0;
    if (out == nullptr || STG_GetValue(slot, id, &value) != STG_OK) return STG_NG;
    *out = value <= 100 ? value : static_cast<uint16_t>((value - 100) * 60);
    return STG_OK;
}

// ---- initialisation ----------------------------------------------------------------------------------------

int32_t STG_Init() {
    stg_MarkEnter(kCallInit);
    SYS_SetSettingSource(STG_GetValue);
    stg_initialised = true;
    stg_ForgetResetCallback();
    if (stg_SelfCheck() != 0) {
        SYS_ErrReport(STG_MODULE, 1, 4, 0);
        stg_MarkLeave(kCallInit);
        return STG_NG;
    }
    const bool formatted = CMN_BkupRead(kFormattedItem) == 1;
    const int32_t region_kind = CMN_BkupRead(STG_REGION_KIND_ITEM) & 0xFF;
    for (const StgParamRow& row : stg_ParamTable) {
        const int32_t id = row.id;
        *row.valueCount = 0;
        *row.notifyCount = 0;
        *row.notifyList = nullptr;
        row.enabledCache->store(1);

        if (id == STG_PARAM_ID_USER_SHUTTER_SPEED || id == STG_PARAM_ID_VIDEO_FRAME_RATE ||
            id == STG_PARAM_ID_DEFAULT_LANGUAGE || id == STG_PARAM_ID_DEFAULT_AREA) {
            // their stored values stand as they are
        } else if (id == STG_PARAM_ID_AF_MF_DISP || (id >= STG_PARAM_ID_AF_MF_BUTTON && id <= STG_PARAM_ID_ISCENE) ||
                   (id >= STG_PARAM_ID_PLAYTRANS_INDEX && id <= STG_PARAM_ID_PLAYTRANS_PRINT)) {
            write_present_slots(row, row.defaultValue);
        } else if (id == STG_PARAM_ID_LANGUAGE) {
            for (int32_t slot = 0; slot < 2; ++slot) {
                if (row.item[slot] != 0) check_language(slot);
            }
        } else {
            // A backup item that was never written reads 0.
            const bool keep_zero = formatted && (row.flags & STG_ROW_ZERO_IS_VALUE) != 0;
            for (int32_t slot = 0; slot < 2; ++slot) {
                if (row.item[slot] != 0 && stg_ItemRead(&row, slot) == 0 && !keep_zero) {
                    stg_ItemWrite(&row, slot, row.defaultValue);
                }
            }
        }
        if ((id == STG_PARAM_ID_AF_MF_STATUS || id == STG_PARAM_ID_MODE_DIAL || id == STG_PARAM_ID_FOCUS_MODE) &&
            (region_kind == 1 || region_kind == 2)) {
            write_present_slots(row, row.defaultValue);
        }
        if (row.kind == STG_KIND_LIST && id != STG_PARAM_ID_LANGUAGE) {
            row.valueList[0] = StgValueEntry{row.defaultValue, 1};
            *row.valueCount = 1;
        }
        for (int32_t e = 0; e < STG_NOTIFY_ENTRIES && stg_NotifyTable[e].id != STG_PARAM_ID_EVERYTHING; ++e) {
            if (stg_NotifyTable[e].id != id) continue;
            int8_t count = 0;
            while (e + count < STG_NOTIFY_ENTRIES && stg_NotifyTable[e + count].id == id) ++count;
            *row.notifyList = &stg_NotifyTable[e];
            *row.notifyCount = count;
            break;
        }
    }
    // The MOVIE_TYPE rule: once for the whole pass (it gives the same stored value every row).
    if (CMN_BkupRead(STG_MOVIE_TYPE_RULE_ITEM) == 4) {
        StgLock lock;
        if (lock.ok()) stg_Write(STG_MODE_USER, STG_PARAM_ID_MOVIE_TYPE, 3, 0);
    }
    if (!formatted) CMN_BkupWrite(kFormattedItem, 1);
    stg_MarkLeave(kCallInit);
    return STG_OK;
}
