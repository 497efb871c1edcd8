// Settings store: every camera setting as one byte by setting id (0..291), with its
// default, value list, storage items in the backup store, dependency rules and change
// notification; and the settings server task tsk_stg (mailbox 10) that shares the
// mirrored settings with the companion processor.
//
// Slot 0 is the effective value the camera uses, slot 1 the user's choice. 187 (0xBB) is
// "no value". Reads run in the caller's thread without a lock; a set runs the whole
// change (write, dependent settings, notification) in the caller's thread under the
// settings semaphore (lock semaphore 20).
#pragma once

#include <cstdint>

#include "app/stg/stg_defs.h"

// ---- reads and sets ----------------------------------------------------------------------------

// -99 for a null output, an unknown id or a slot without an item. LANGUAGE, LANG_GROUP and
// TIMEZONE pass their correction readers first (a corrected value is stored, then read).
int32_t STG_GetValue(int32_t slot, int32_t id, uint8_t* out);
// The full set in the caller's thread. 0 when done or already equal; -96 for a value
// outside the setting's range or value list (nothing is stored); -99 for an unknown id;
// -94 when a queue or table is full; -1 when the settings semaphore fails. Must not be
// called from a change or notification callback.
int32_t STG_SetValue(int32_t mode, int32_t id, uint8_t value);

int32_t STG_IsEnabled(int32_t id);                      // 0 or 1
int32_t STG_IsValueEnabled(int32_t id, uint8_t value);  // 0 or 1

// Editable value lists (PRINT_PAPER_SIZE, PRINT_DATE_IMPRINT, LANGUAGE): 32 entries.
int32_t STG_ClearValueList(int32_t id);
int32_t STG_AddValueToList(int32_t id, uint8_t value);
int32_t STG_GetValueListCount(int32_t id);
int32_t STG_GetValueListItem(int32_t id, int32_t n, uint8_t* out, int32_t* out_enabled);
// Numeric-range settings: their maximum, minimum (a signed byte) and step.
int32_t STG_GetRange(int32_t id, uint8_t* max, uint8_t* min, uint8_t* step);
int32_t STG_SetDefaultValue(int32_t id);

// Time settings as seconds; -1 when the read fails.
int32_t STG_GetAutoReviewSec(int32_t slot, int32_t id, uint16_t* out);  // 128 reads as 0
int32_t STG_GetSecValue(int32_t slot, int32_t id, uint16_t* out);
int32_t STG_GetPowerSaveSec(int32_t slot, int32_t id, uint16_t* out);   // above 100: minutes

// ---- resets ---------------------------------------------------------------------------------------

// Kinds STG_RESET_DEFAULT and STG_RESET_INITIAL. The synchronous form runs in the caller; the
// asynchronous one runs in tsk_stg and calls back with 0 or -1 (-98 at once when a reset is
// already pending).
using StgResultCallback = int32_t (*)(int32_t result);
int32_t STG_Reset(int32_t kind);
int32_t STG_ResetAsync(int32_t kind, StgResultCallback callback);

// ---- the companion processor ---------------------------------------------------------------------

// The companion interface (app/extif) builds on this store, so it hands down how a page of
// changed settings reaches the companion processor (EXTIF_STG_SettingInfo), at its start: the
// sink answers STG_SINK_PENDING while the previous page waits for its acknowledgement, 0 when
// the page is sent. Without a sink no page is sent and the notification fails.
// The forget hook drops the page the sink holds as waiting: the server's start and resume
// drop every record of a page handed over before, whose acknowledgement may never come (a
// page sent as the power went off was discarded with the companion's link asleep).
using StgSettingInfoSink = int32_t (*)(uintptr_t token, void* page, uint32_t size);
using StgSettingInfoForget = void (*)();
constexpr int32_t STG_SINK_PENDING = 7;  // the companion interface's EXTIF_ERR_STG_PENDING
void STG_SetSettingInfoSink(StgSettingInfoSink sink, StgSettingInfoForget forget = nullptr);

// ---- lifecycle ----------------------------------------------------------------------------------

// Initialises the parameter table (defaults into never-written items, value lists,
// notification lists) and hands the system services its value lookup (SYS_SetSettingSource);
// 0, or -1 when the table's self-check fails. Run by the program start after the AV-processor
// interface's start, and by resume.
int32_t STG_Init();
void tsk_stg();
// The store and its server as a power-on finds them, once their machine's tasks have ended:
// no change queued or record open, no page area until the next server start, the release
// lock not held, the rules' saved states and the receivers' callbacks as built, no peers.
// The next machine's STG_Init and tsk_stg then start it as at a power-on.
void STG_End();

// Completion callbacks of the mode task's steps; called with 8 (the store's module number).
using StgDoneCallback = int32_t (*)(int32_t module);
int32_t STG_StartAvSyncReq();
int32_t STG_PreOffReq(StgDoneCallback callback);
int32_t STG_IdleWaitReq(StgDoneCallback callback);
int32_t STG_OffReq(StgDoneCallback callback);
int32_t STG_ResumeReq(StgDoneCallback callback);

// ---- change notification ----------------------------------------------------------------------

// Returns STG_OK_SYNC to keep the record until STG_NotifyAck, anything else to complete it.
// Runs in whichever thread delivers (a setter's or tsk_stg); it must not set settings.
using StgNotifyCallback = int32_t (*)(const StgNotifyView* record);

struct StgNotifyEntry {
    int32_t id;
    uint16_t module_id;
    uint16_t callback_count;
    StgNotifyCallback callbacks[3];
};

// The receivers of a setting's changes live above the store and enter their callback into
// its entry of the module notification table when they start: (setting id, module id).
// 0, or -99 when the table has no such entry.
int32_t STG_SetNotifyCallback(int32_t id, uint16_t module_id, StgNotifyCallback callback);

int32_t STG_NotifyAck(uint32_t token, uint16_t module_id);
// The companion processor has taken the AV page sent under `token` (the status is not
// consulted). Called by the AV-processor interface's receive task.
int32_t STG_ExtifNotifyAck(uintptr_t token, uint8_t status);

// ---- services the store calls above it -----------------------------------------------------------

// Installed by the program start; a null member is a service not linked here, whose step
// the store skips.
struct StgPeers {
    // Capture control's request 52: a user shutter speed or aperture (setting 0 or 1) about to
    // be stored. 0 posted.
    int32_t (*user_exposure)(int32_t (*done)(void*), int32_t id, uint8_t value);
    // The application's default playback display types, after a reset.
    void (*reset_play_settings)();
    // The connectivity's own items, in the initial reset.
    void (*reset_connect_items)();
};
void STG_SetPeers(const StgPeers& peers);

// ---- service host (Varsel) ---------------------------------------------------------------------

// Rows of the Varsel command table: page 0x21/0x22 item codes and page 0x26 RAM bytes are
// item writes; page 0x26 address 0x80FF data 1 starts the initial reset.
int32_t STG_VarselItemWrite(uint8_t sect, uint8_t page, uint16_t addr, uint32_t size, uint8_t data,
                            uint8_t* location);
int32_t STG_VarselReset(uint8_t sect, uint8_t page, uint16_t addr, uint32_t size, uint8_t data,
                        uint8_t* location);

// ---- names and the debug menu ------------------------------------------------------------------

const char* STG_GetParamName(int32_t id);      // "EVERYTHING", "(no name)"
const char* STG_GetModuleName(uint16_t id);    // "" for an unknown module
const char* STG_GetResultName(int32_t result);  // "Unknown STG_Result"
const char* STG_GetBoolName(int32_t value);     // "Unknown STG_Bool"

// Settings-menu pages 1..5: their cursor and item-count settings (index 0 holds 0x7FFF).
extern const int32_t stg_cursor_position_list[6];
extern const int32_t stg_item_count_list[6];

// The "Setting Menu Table" on the test FIFO ("stgsrv"): argv[0] is the command.
int32_t STG_DbgMenu(int32_t argc, const char* const* argv);
