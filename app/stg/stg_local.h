// The settings store's own parts: the parameter table's row layout, the per-row state, and
// the internal operations the get/set interface, the server, the rules, the resets and the
// debug menu share. Not for other modules.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "app/stg/stg.h"

// ---- the parameter table --------------------------------------------------------------------

constexpr int32_t STG_KIND_LIST = 1;   // editable value list
constexpr int32_t STG_KIND_RANGE = 2;  // numeric range
constexpr int32_t STG_KIND_PLAIN = 3;  // plain enumeration

constexpr int32_t STG_LIST_SIZE = 32;
constexpr uint8_t STG_NO_AV_INDEX = 0xFF;
constexpr int32_t STG_AV_PAGE_ENTRIES = 73;
constexpr int32_t STG_NOTIFY_ENTRIES = 35;  // 34 receivers and the terminator
constexpr int32_t STG_HOST_MAP_ENTRIES = 255;  // plus the terminator
constexpr int32_t STG_RAM_ITEMS = 37;
constexpr int32_t STG_REGION_ROWS = 15;

constexpr uint32_t STG_RAM_ITEM_FIRST = 0x0A000000;
constexpr uint32_t STG_RAM_ITEM_LAST = 0x0A000024;

constexpr int32_t STG_MODULE = 82;  // the settings' module number in error reports
// Backup items: the region kind (1 or 2: dial, focus and AF/MF status start at their defaults)
// and the rule of the movie types.
constexpr uint32_t STG_REGION_KIND_ITEM = 0x01120400;
constexpr uint32_t STG_MOVIE_TYPE_RULE_ITEM = 0x01120600;

// Row flag: 0 is one of the setting's values, so a stored 0 is kept once the store has been
// formatted (a never-written item also reads 0).
constexpr uint8_t STG_ROW_ZERO_IS_VALUE = 0x01;

using StgEnableCheck = int32_t (*)(int32_t id, uint8_t value);
using StgOnChange = int32_t (*)(int32_t mode, int32_t id, uint8_t value, int32_t flag);
using StgRefresh = int32_t (*)(int32_t mode, int32_t source, int32_t id);

struct StgValueEntry {
    uint8_t value;
    int32_t enabled;
};

struct StgParamRow {
    int32_t id;
    std::atomic<int32_t>* enabledCache;
    uint32_t item[2];
    uint8_t defaultValue;
    uint8_t resetMask;
    int32_t kind;
    int8_t* valueCount;
    StgValueEntry* valueList;
    StgEnableCheck enableCheck;
    uint8_t rangeMax;
    int8_t rangeMin;
    uint8_t rangeStep;
    StgOnChange onChange;
    StgRefresh refresh;
    int32_t nextInChain;
    int8_t* notifyCount;
    const StgNotifyEntry** notifyList;
    uint8_t avPageIndex;
    uint8_t flags;
    const char* name;
};

extern const std::array<StgParamRow, STG_PARAM_ID_NUM> stg_ParamTable;
// The per-row state the table points at.
extern std::atomic<int32_t> stg_EnabledState[STG_PARAM_ID_NUM];
extern int8_t stg_ValueCountState[STG_PARAM_ID_NUM];
extern int8_t stg_NotifyCountState[STG_PARAM_ID_NUM];
extern const StgNotifyEntry* stg_NotifyListState[STG_PARAM_ID_NUM];

// The module notification table, ended by an entry with id 0x7FFF.
extern std::array<StgNotifyEntry, STG_NOTIFY_ENTRIES> stg_NotifyTable;
// STG_End: the table as built, without the callbacks the receivers entered.
void stg_NotifyTableEnd();

// RAM items: pseudo items held in bytes of the second Varsel RAM window.
struct StgRamItem {
    uint32_t item;
    uint8_t offset;
};
extern const std::array<StgRamItem, STG_RAM_ITEMS> stg_RamItemMap;
constexpr uint32_t STG_VARSEL_OVERRIDE_OFFSET = 0xFE;  // while non-zero everything is enabled

// Host item codes of the service host, by setting: category and slot codes.
struct StgHostCode {
    int32_t id;
    uint8_t category;
    uint32_t code[2];
};
extern const StgHostCode stg_HostCodeMap[STG_HOST_MAP_ENTRIES + 1];

// Regions by localized code: frame rate, language group and default language.
struct StgRegion {
    int32_t code;
    const char* region;
    int32_t language;
    const char* language_name;
    uint8_t group;
    uint8_t frame_rate;
};
extern const StgRegion stg_RegionTable[STG_REGION_ROWS];

// The table's own consistency: ids in order, state wired to element n, ranges with a step,
// lists present, a slot-0 item. 0, or the first failing id + 1.
int32_t stg_SelfCheck();

// ---- rows, items and the write ---------------------------------------------------------------

const StgParamRow* stg_GetRow(int32_t id);  // null for ids outside 0..291
bool stg_IsRamItem(uint32_t item);
// The byte of a RAM item in the Varsel window; null when unmapped.
uint8_t* stg_RamByte(uint32_t item);
uint8_t stg_ItemRead(const StgParamRow* row, int32_t slot);  // 187 for a slot without an item
// False when the backup store refused the value (a slot without an item takes any).
bool stg_ItemWrite(const StgParamRow* row, int32_t slot, uint8_t value);
// Effective and user value of a setting; 187 for an unknown id or a missing slot.
uint8_t stg_Value(int32_t id);
uint8_t stg_UserValue(int32_t id);

bool stg_IsEqual(int32_t mode, int32_t id, uint8_t value);
// Whether a value from outside (a set, a service host) may be stored: 0, -96 outside a range or
// a non-empty value list, -1 for a localized code without a region.
int32_t stg_CheckValue(const StgParamRow* row, uint8_t value);
// The write of one change: items, AV page entry and a change record. -99, -94, -1 when the
// backup store refused an item, or 0.
int32_t stg_Write(int32_t mode, int32_t id, uint8_t value, int32_t flag);
// The write with its consequences: onChange, the chain and the FLASH_MODE mirror.
int32_t stg_InternalSet(int32_t mode, int32_t id, uint8_t value, int32_t flag);
int32_t stg_Refresh(int32_t mode, int32_t source, int32_t target);
// Runs a row's onChange with its current effective value; 0 when it has none.
int32_t stg_RunOnChange(int32_t mode, int32_t id, int32_t flag);

// The allowed-language test of a language code under the current language group.
bool stg_LanguageAllowed(uint8_t language);

// Bulk resets set the suppress flag: writes then run no onChange and no chain.
extern std::atomic<bool> stg_suppress;
// The effective MODE_DIAL before the last change of it (64 after start).
extern std::atomic<uint8_t> stg_prevModeDial;
extern std::atomic<bool> stg_initialised;

// ---- the settings lock ---------------------------------------------------------------------------

// Semaphore 20, taken once per thread: a thread that holds it (a set and its callbacks) may
// take it again without waiting.
class StgLock {
public:
    StgLock();
    ~StgLock();
    StgLock(const StgLock&) = delete;
    StgLock& operator=(const StgLock&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
    bool taken_ = false;
};

// ---- server ----------------------------------------------------------------------------------------

// Whether the store itself holds release-lock factor 16 (set by a change with consequences,
// cleared by the idle check).
void stg_SetReleaseLock();
bool stg_ReleaseLockHeld();
void stg_ClearReleaseLock();  // only while the AV link is on
// Queues a change record; -94 when the queue is full.
int32_t stg_QueueChange(int32_t id, int32_t flag, uint8_t new_value, uint8_t old_value, const StgParamRow* row,
                        uint8_t* page);
// Stores a mirrored setting's value in the active AV page; the page, or null before the
// server has published the pages.
uint8_t* stg_AvPageStore(uint8_t index, uint8_t value);
int32_t stg_Dispatch();
int32_t stg_Deliver();
int32_t stg_SyncWholePage();
void stg_SetAvLink(bool on);
bool stg_AvLink();
void stg_ResetNotifyState();
void stg_ServerInit();

// ---- resets -------------------------------------------------------------------------------------------

int32_t stg_GroupReset(int32_t kind, int32_t target);
void stg_AfterReset();
void stg_ApplyMovieTypeRule();
// Passes USER_SHUTTER_SPEED and USER_APERTURE to capture control; 0, or -1 when the post failed.
int32_t stg_PassUserExposure(int32_t id, uint8_t value);
void stg_ForgetResetCallback();
void stg_ForgetPeers();  // STG_End: no peer installed
bool stg_ResetPending();
int32_t stg_RunReset(int32_t kind);  // the body of STG_Reset
int32_t stg_PostReset(int32_t kind);  // server message 6

// ---- rules -----------------------------------------------------------------------------------------

void stg_RulesReset();       // flash rule flag 0, shutter latch clear, saved set state 1
void stg_RulesEnd();         // as a power-on: the above, and no snapshot or saved set taken
void stg_ClearShutterLatch();
void stg_SetSpecialState(uint8_t state);

// ---- logs and marks --------------------------------------------------------------------------------

void stg_Blog(uint32_t code, const uint8_t data[7]);
void stg_MarkEnter(int32_t call);
void stg_MarkLeave(int32_t call);
