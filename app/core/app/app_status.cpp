// The application status block, its initialisation, the first screen after boot, the
// screen-module transitions, the state bookkeeping and the requests to the mode task.
#include "app/core/app/app_status.h"

#include <atomic>
#include <cstring>

#include "app/capture/rec_cam.h"
#include "app/core/app/app.h"
#include "app/core/app/app_evth.h"
#include "app/core/app/app_view.h"
#include "app/core/app_log.h"
#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/evnt/measure/measure.h"
#include "app/mode/mode_ctrl.h"
#include "app/stg/stg.h"
#include "app/sys/sys_info.h"
#include "app/sys/sys_rl.h"
#include "app/sys/sys_sound.h"
#include "app/ui/dlg.h"
#include "app/ui/play/play.h"
#include "app/ui/rec/rec.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "mprsrv/src/cmn/mprsrv.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"

namespace {

constexpr uint16_t kStatusLog = APP_LOG_MODULE_MAIN;
constexpr uint16_t kLocStatus = 170;
// The static_assert below ties Fields to this limit, and APP_GetStatusDescriptor reports it as the
// block's length, so a new field has to fit the spare bytes or this number has to grow.
constexpr int32_t kStatusBlockSize = 280;
// Held while s_busy is above zero: APP_AddBusy sets this factor and APP_ReleaseBusy clears it with
// the last release.
constexpr uint32_t kRlFactorBusy = 0x200000;
constexpr uint32_t kQueuedBeeps = 0x2;  // the sounds that may wait for the player: sound 1
constexpr uint32_t kWbMask = 0xfffef;
// Marks wb_slot as holding no mask. Zero cannot do that job, because APP_ReleaseWbRlMask would
// take it for a real slot number.
constexpr uint8_t kNoSlot = 255;
// The settings cache answers with this for a failed load or an id out of range. It has the type of
// an ordinary value, so a caller cannot tell it from a setting that really holds 187.
constexpr uint8_t kNoValue = 187;

// The module current states, one per application type of the table below.
struct StateRange {
    // Both bounds are inclusive. Ranges may overlap: the two play types share 7001 to 8998, and
    // drive, stg and time share 3001 to 5998. A state alone therefore doesn't identify its type,
    // and lookups go by type.
    int32_t type;
    int32_t first;
    int32_t last;
    const char* line;  // the information line of SetNowState; null for none
    // Set for APP_TYPE_PLAY_SUB alone: SetNowState then stores the state even outside the range,
    // where the other types keep their previous one.
    bool stored_always;
};
// A row's position is also its index in Fields::now_state, so each type needs one row here before
// it can have a current state.
constexpr StateRange kRanges[] = {
    {APP_TYPE_TOP, 101, 298, "SetNowState top", false},
    {APP_TYPE_STG_SUB, 6001, 6998, nullptr, false},
    {APP_TYPE_DLG, 901, 1098, "SetNowState dlg", false},
    {APP_TYPE_MENU, 501, 698, "SetNowState menu", false},
    {APP_TYPE_PLAY, 7001, 8998, "SetNowState play", false},
    {APP_TYPE_PLAY_SUB, 7001, 8998, nullptr, true},
    {APP_TYPE_DRIVE, 3001, 5998, "SetNowState drive", false},
    {APP_TYPE_REC, 301, 498, "SetNowState rec", false},
    {APP_TYPE_STG, 3001, 5998, "SetNowState stg", false},
    {APP_TYPE_TIME, 3001, 5998, "SetNowState time", false},
    {APP_TYPE_UUD, 1301, 1398, nullptr, false},
    {APP_TYPE_USB, 701, 898, "SetNowState usb", false},
    {APP_TYPE_HDMI, 1201, 1298, "SetNowState hdmi", false},
    {APP_TYPE_MOVIE, 9001, 9998, nullptr, false},
    {APP_TYPE_REPAIR, 1401, 1498, nullptr, false},
};
// Sizes now_state as well, so every added row makes the status block four bytes longer.
constexpr int32_t kRangeCount = sizeof kRanges / sizeof kRanges[0];

// APP_StatusInit clears these fields with memset, so they must stay plain data for which zero is a
// usable start. The exceptions, wb_slot and last_logged_state, get their values right after the
// clearing. Access goes through st() without a lock; the counter that other threads change is kept
// outside as an atomic.
struct Fields {
    QvEngineContext* context;
    uint8_t start_factor;
    uint16_t boot_flags;
    // Written by transition() before its event is posted, so the handler of that event can read
    // where to go.
    int32_t top_next_type;
    // One argument per destination, stored before the transition is posted. Play, play menu and
    // play info share trans_play, so the latest of them overwrites the others' value.
    int32_t trans_rec, trans_play, trans_menu, trans_stg_menu, trans_repair, trans_play_menu;
    int32_t trans_extra[2];
    // Indexed by the row number from range_index, not by the application type.
    int32_t now_state[kRangeCount];
    int32_t last_state;
    // Starts at -1 so that the first reported state is logged even if it is 0.
    int32_t last_logged_state;
    uint32_t app_flag;
    uint8_t jack_bits;
    uint8_t jack_flag;
    // Indexed by the APP_SW_ kind. For most kinds 1 and 2 are the two positions and 0 means
    // nothing reported yet.
    uint8_t switches[12];
    // While set, key 44 reads as 0, but its last real position stays in switches.
    uint8_t key44_hold;
    uint8_t mount_type;
    uint16_t mount_state;
    uint8_t mount_flags;
    uint8_t media_check;
    // Entry 0 is the body's battery, entry 1 the grip's.
    AppBatteryInfo battery[2];
    uint8_t fake_battery;
    uint8_t thermal;
    uint8_t thermal_notice;  // APP_SetThermalNotice: notice + 1, 0 none
    uint8_t stop_cause;
    uint32_t capt_remain;
    uint8_t busy_flag;
    uint8_t cwb_flag;
    uint8_t wb_slot;
    uint8_t setting169_is2;
    uint8_t setting206;
    uint8_t output_signal;
    uint8_t as_hw;
    uint8_t capt_hide;
    uint8_t vh, eye, rl_info, flash_type, prev_flash_type, ca_error, new_menu, mark7047, user_update;
    uint8_t stat92;
    uint32_t stat200;
    uint8_t lv_kind, mfc_state;
    int32_t last_requested_app;
    uint8_t spin[10][8];
};
// The raw view pads the block to its full 280 bytes, so clearing it and handing it out through the
// descriptor cover the spare bytes after Fields too.
union Block {
    Fields f;
    uint8_t raw[kStatusBlockSize];
};
static_assert(sizeof(Fields) <= kStatusBlockSize, "the status block fits its 280 bytes");

Block s_block;
std::atomic<uint8_t> s_busy{0};  // also counted up by the notification entry's thread
// Lies outside the block, so APP_StatusInit leaves it alone. An entry is 0 until APP_StgCacheLoad
// or APP_StgCacheSet fills it.
uint8_t s_stg_cache[STG_PARAM_ID_NUM];

Fields& st() { return s_block.f; }

// Gives -1 for a type that has no row, which callers must test before using the result as an index
// into kRanges or now_state.
int32_t range_index(int32_t type) {
    for (int32_t i = 0; i < kRangeCount; ++i) {
        if (kRanges[i].type == type) return i;
    }
    return -1;
}

int32_t post_scene(uint32_t event) { return evth_PostQvtEvent(st().context, event); }

// Every transition: the screen code (unless told), the top listener, the next type and the
// change event; the post's result (0 when the scene engine took the event).
int32_t transition(int32_t next_type, bool screen_code = true, uint32_t event = 5503) {
    if (screen_code) APP_SetScreenCode(APP_SCREEN_CODE_TRANS);
    // The listener and next type are in place before the post, so that whoever handles the event
    // does not see those of the previous screen.
    evth_SetListener(evth_TopListener);
    st().top_next_type = next_type;
    return post_scene(event);
}

// The limits belong to the lower class: 81 gives 0, 80 gives 1, 50 gives 2, 20 gives 3, and just
// an empty 0 gives 4.
uint8_t level_class(uint8_t level) {
    if (level > 80) return 0;
    if (level > 50) return 1;
    if (level > 20) return 2;
    if (level > 0) return 3;
    return 4;
}

// For requests that take a callback but whose completion nobody here waits for.
int32_t noop_capture_cb(uint8_t*) { return 0; }

// The completion of a mode request: {event, byte 1, byte 2[, byte 3]} posted as a mode-task
// event. Runs in the mode task's thread.
int32_t post_mode_answer(const uint8_t* record, uint32_t bytes) {
    // The test keeps a two-byte answer from reading a fourth record byte that it may not have.
    uint8_t payload[3] = {record[1], record[2], bytes > 2 ? record[3] : uint8_t{0}};
    if (app_PostEventNoWait(APP_SRC_MODE, record[0], payload, bytes) != 0) {
        APP_LogErr(kStatusLog, kLocStatus, 10, record[0]);
        return 2;
    }
    return 0;
}

int32_t app_change_cb(uint8_t* record) {
    if (record == nullptr) return 2;
    // The pause happens before the post and in the mode task's own thread, so that task also waits
    // for it.
    if (record[2] == 4) CMN_DlyTsk(1);
    // The dialog's erase is requested before the answer is posted, so the request precedes
    // whatever the application does on that event.
    if (record[1] == 5) dlg_EraseRequest(12);
    return post_mode_answer(record, 2);
}

// Works as app_change_cb does, but the answer is one byte longer, so the value 4 that calls for
// the pause sits in byte 3 instead of byte 2.
int32_t live_view_cb(uint8_t* record) {
    if (record == nullptr) return 2;
    if (record[3] == 4) CMN_DlyTsk(1);
    return post_mode_answer(record, 3);
}

// Factors 1 to 8 pass unchanged, 11 to 14 move down by two, and 9, 10 and 15 fold onto 6, 7 and 1.
// Anything else, negative numbers included, gives 0.
uint8_t end_factor_of(int32_t factor) {
    if (factor >= 1 && factor <= 8) return static_cast<uint8_t>(factor);
    switch (factor) {
        case 9: return 6;
        case 10: return 7;
        case 11: return 9;
        case 12: return 10;
        case 13: return 11;
        case 14: return 12;
        case 15: return 1;
        default: return 0;
    }
}

// Takes the caller's factor, not the one end_factor_of returns. The difference matters: 9 and 6
// both become end factor 6, yet 9 gets 60 here and 6 gets the default 5.
uint8_t timeout_of(int32_t factor) {
    switch (factor) {
        case 1: case 2: case 3: case 11: case 12: case 14: return 0;
        case 9: case 10: return 60;
        case 4: return 180;
        default: return 5;
    }
}

}  // namespace

// ---- initialisation -----------------------------------------------------------------------------

void APP_StatusInit() {
    // This also drops the scene engine's context, so APP_SetCurrentContext has to be called after
    // this, before anything is posted.
    std::memset(&s_block, 0, sizeof s_block);
    // The counter is not part of the block, so the memset above does not reach it.
    s_busy.store(0);
    st().wb_slot = kNoSlot;
    st().last_logged_state = -1;
    APP_MuteReset();
    // A nonzero selection becomes 2 and zero becomes 1. That number is written to setting 169, and
    // setting169_is2 keeps the answer so that readers need not ask the store.
    uint8_t media_select = SYS_GetMediaSel() != 0 ? 2 : 1;
    evth_Stg_SetValue(169, media_select);
    st().setting169_is2 = media_select == 2 ? 1 : 0;
    uint8_t value = 0;
    // If the read fails, the field keeps the 0 from the clearing.
    if (evth_Stg_GetValue(206, &value) == 0) st().setting206 = value;
}

// A partial reset: the context, boot flags, transition arguments, batteries, mount fields and the
// switches not named here keep their values, and so does the busy counter. Use APP_StatusInit when
// everything must go.
void APP_StatusReset() {
    st().stop_cause = 0;
    st().flash_type = 0;
    st().prev_flash_type = 0;
    uint8_t value = 0;
    // Unlike at initialisation, a failed read here leaves the earlier value in place.
    if (evth_Stg_GetValue(206, &value) == 0) st().setting206 = value;
    st().switches[APP_SW_KEY32] = 0;
    st().rl_info = 0;
    st().switches[APP_SW_KEY44] = 0;
    st().switches[APP_SW_KEY49] = 0;
    st().key44_hold = 0;
    st().jack_bits = 0;
    st().output_signal = 0;
    st().app_flag = 0;
}

int32_t evth_Init() {
    APP_LogIn(kStatusLog, kLocStatus, 0, nullptr, "evth_Init");
    // Must come first, because it clears fields that later steps fill, among them the start
    // factor.
    APP_StatusInit();
    dlg_Init();
    // Also empties the boot flags, so these can be collected only after this point.
    APP_ReadStartFactor();
    evth_SetListener(evth_TopListener);
    app_Rec_Init();
    evth_play_init();
    APP_LogInf(kStatusLog, kLocStatus, 0, 0, "evth_varsel_init");
    // The address may be absent; the element is cleared only when there is something to write to.
    if (pRam_VarselAddr_L_2 != nullptr) pRam_VarselAddr_L_2[1] = 0;
    // From here on the media server and the player deliver their messages through the
    // application's own senders.
    MPRSRV_SetCallbackFunc(APP_SendMsgMprSrv);
    PLAY_SetAppEventCallback(APP_SendMsgPlaySrv);
    PLAY_SetAppEventCallback2(APP_SendMsgPlaySrv);
    // Every sound allowed; only the sound of bit 1 may wait while another one plays.
    SOUND_CTRL_SetMasks(0xFFFFFFFFu);
    SOUND_CTRL_SetQueueMask(kQueuedBeeps);
    APP_SetPendingBeep(0);
    play_ResetDisplay();
    return 0;
}

// Call it after evth_Init, whose clearing of the block would otherwise set the context back to
// null.
void APP_SetCurrentContext(QvEngineContext* engine) { st().context = engine; }
QvEngineContext* APP_GetCurrentContext() { return st().context; }

uint8_t APP_GetBootTrigger() { return st().start_factor; }
uint16_t APP_GetBootFlags() { return st().boot_flags; }
// Only 1 sets and only 0 clears; any other value leaves the flags as they are.
void APP_SetBootFlags(uint16_t bits, uint8_t on) {
    if (on == 1) st().boot_flags = static_cast<uint16_t>(st().boot_flags | bits);
    else if (on == 0) st().boot_flags = static_cast<uint16_t>(st().boot_flags & ~bits);
}
void APP_ReadStartFactor() {
    // Keeps the low two bits, so the trigger is 0 to 3. evth_GetBootApp treats 0 and 1 as early, 2
    // and 3 as late.
    st().start_factor = static_cast<uint8_t>(SYS_GetStartFactor() & 0x03);
    st().boot_flags = 0;
}

// ---- the first screen ------------------------------------------------------------------------

int32_t evth_GetBootApp() {
    APP_LogIn(kStatusLog, kLocStatus, 0, nullptr, "evth_GetBootApp");
    // Both tables are indexed by bit number. The early one has 0 for bits 5 to 9, a value that
    // evth_BootChgState rejects in its default branch.
    static const int32_t kEarly[16] = {26, 28, 30, 29, 32, 0, 0, 0, 0, 0, 23, 24, 31, 25, 22, 35};
    static const int32_t kLate[16] = {26, 28, 30, 29, 24, 35, 15, 15, 18, 15, 15, 10, 8, 21, 31, 15};
    uint16_t flags = st().boot_flags;
    int32_t result = 15;
    if (flags != 0) {
        // The count of trailing zeros is undefined for 0, so the test of flags above has to stay.
        int32_t bit = __builtin_ctz(flags);
        bool early = st().start_factor < 2;
        result = early ? kEarly[bit] : kLate[bit];
        // An exception to the lowest-bit rule: with flags 0xA000 bit 13 picks 25, HDMI, but bit 15
        // is set as well, so the early boot goes to repair.
        if (early && result == 25 && (flags & 0x8000) != 0) result = 35;
    }
    // Only boots into the menu, playback, recording or the Fn screen take this step; errors,
    // updates and cable modes skip it even in a nonzero operating mode.
    if (CMN_GetOperatingMode() != 0 && (result == 8 || result == 10 || result == 15 || result == 21)) {
        MEASURE_ReqCipaStep();
    }
    APP_LogInf(kStatusLog, kLocStatus, 0, static_cast<uint32_t>(result), "--- BootApp Is ---");
    return result;
}

// Carries out the number evth_GetBootApp chose. Every way out clears status bit 0x4000, and a new
// case that returns early has to do so too. A result of 0 says that the type was known; the
// results of the posts themselves are not passed on.
int32_t evth_BootChgState(int32_t type) {
    auto go = [](const char* what) { APP_LogInf(kStatusLog, kLocStatus, 0, 0, what); };
    int32_t result = 0;
    // Despite its name this holds no result: it tells whether the HDMI step after the switch still
    // applies.
    bool transition_result = true;
    switch (type) {
        case 8: go("evth_BootChgState Go Menu"); APP_TransToMenu(0); break;
        case 10: go("evth_BootChgState Go Play"); APP_TransToPlay(33); break;
        case 15: go("evth_BootChgState Go Rec"); APP_TransToRec(0); break;
        case 18: go("evth_BootChgState Go MovieRec"); APP_TransToRecLv7(); break;
        case 21: go("evth_BootChgState Go Fn"); APP_TransToStgMenu(0); break;
        case 22: go("evth_BootChgState Go TimeStg"); APP_TransToStgMenu(14); break;
        // Takes no part in transition(): the update has its own event, and the listener and next
        // type stay as they were. It returns here, so the HDMI step below is skipped too.
        case 23:
            go("evth_BootChgState Go Userupdate");
            EVNT_STAT_SetAppStatus(256, 1, "evth_BootChgState", 593);
            post_scene(6301);
            st().user_update = 1;
            EVNT_MGR_SetAppChangeStatus(0x4000, 0);
            return 0;
        case 24:
            go("evth_BootChgState Go USB");
            EVNT_MGR_SetAppChangeStatus(2, 1);
            APP_TransToUsb();
            break;
        case 25:
            go("evth_BootChgState Go HDMI");
            // The output is switched on before the move to playback. The common step after the
            // switch would do the same again, which is why transition_result goes false.
            APP_SetHdmiOutState(APP_HDMI_ACTIVE);
            post_scene(13000);
            APP_TransToPlay(33);
            transition_result = false;
            break;
        case 26:
            go("evth_BootChgState Go PreOff");
            st().top_next_type = 0;
            APP_TransToPowerOff();
            transition_result = false;
            break;
        // The error boots 28, 29, 30 and 32 follow one pattern: request the dialog first, then
        // APP_TransToError with the cause (7, 6, 6 and 4), which posts the power-off.
        case 28:
            go("evth_BootChgState Go Thermal Err");
            dlg_DrawRequest(2816, 657);
            APP_TransToError(7);
            break;
        case 29:
            go("evth_BootChgState Go BC Lock");
            dlg_DrawRequest(2, 3567);
            APP_TransToError(6);
            break;
        case 30:
            go("evth_BootChgState Go Fake Battery");
            // Status 0 and any other status have their own dialogs. evth_GetFakeBatteryStatus logs
            // on each call, so this line leaves two log entries.
            dlg_DrawRequest(evth_GetFakeBatteryStatus() == 0 ? 0 : 1, evth_GetFakeBatteryStatus() == 0 ? 3534 : 3540);
            APP_TransToError(6);
            break;
        // Unlike the error boots around it, a mount error only requests its dialog and then goes
        // on to recording.
        case 31:
            go("evth_BootChgState Go Mount Err");
            evth_BootMountErrDlgDispReq();
            APP_TransToRec(0);
            break;
        case 32:
            go("evth_BootChgState Go CA Err");
            dlg_DrawRequest(2818, 3384);
            APP_TransToError(4);
            break;
        // Hands on the stored argument, so APP_SetTransInfoRepair must be called beforehand if it
        // is to be other than 0.
        case 35: go("evth_BootChgState Go Repair"); APP_TransToRepair(st().trans_repair); break;
        default:
            APP_LogErr(kStatusLog, kLocStatus, 1, static_cast<uint32_t>(type));
            EVNT_MGR_SetAppChangeStatus(0x4000, 0);
            return 1;
    }
    // The plug was already in at boot, so the output is started after the screen's own transition
    // has been posted.
    if (transition_result && (st().jack_bits & APP_JACK_HDMI) != 0) {
        APP_SetHdmiOutState(APP_HDMI_ACTIVE);
        post_scene(13000);
    }
    EVNT_MGR_SetAppChangeStatus(0x4000, 0);
    return result;
}

// ---- state bookkeeping ---------------------------------------------------------------------------

int32_t evth_StateRangeCheck(int32_t state, int32_t type) {
    int32_t i = range_index(type);
    if (i < 0) {
        APP_LogInf(kStatusLog, kLocStatus, 0, 0, "evth_StateRangeCheck Err RangeErr");
        APP_LogInf(kStatusLog, kLocStatus, 0, static_cast<uint32_t>(type), "apptype");
        APP_LogInf(kStatusLog, kLocStatus, 0, static_cast<uint32_t>(state), "state");
        return 1;
    }
    return state >= kRanges[i].first && state <= kRanges[i].last ? 0 : 1;
}

void SetNowState(int32_t state, int32_t type) {
    // Taken before any check, so APP_GetLastState also shows states of unknown types and states
    // out of range.
    st().last_state = state;
    // State 371 is neither logged nor remembered, so it does not break up a run: 7101, 371, 7101
    // leaves a single entry. Repeats of the same state are dropped the same way.
    if (state != 371 && state != st().last_logged_state) {
        CMN_BlogApp(static_cast<uint8_t>(type), static_cast<uint16_t>(state));
        st().last_logged_state = state;
    }
    int32_t i = range_index(type);
    if (i < 0) {
        APP_LogInf(kStatusLog, kLocStatus, 0, 0, "SetNowState Err SetStateErr");
        APP_LogInf(kStatusLog, kLocStatus, 0, static_cast<uint32_t>(type), "apptype");
        APP_LogInf(kStatusLog, kLocStatus, 0, static_cast<uint32_t>(state), "state");
        return;
    }
    bool in_range = state >= kRanges[i].first && state <= kRanges[i].last;
    // A state from outside the range is ignored, and the type keeps the last one that fitted.
    if (!in_range && !kRanges[i].stored_always) return;
    st().now_state[i] = state;
    if (kRanges[i].line != nullptr) APP_LogInf(kStatusLog, kLocStatus, 0, static_cast<uint32_t>(state), kRanges[i].line);
}

int32_t evth_GetNowState(int32_t type) {
    // For these two types the answer is 0 even though SetNowState stores their states.
    if (type == APP_TYPE_PLAY_SUB || type == APP_TYPE_DRIVE) return 0;
    int32_t i = range_index(type);
    return i < 0 ? 0 : st().now_state[i];
}

int32_t APP_GetLastState() { return st().last_state; }

// ---- transitions -----------------------------------------------------------------------------------

void APP_SetTopNextAppType(int32_t type) { st().top_next_type = type; }
int32_t APP_GetTopNextAppType() { return st().top_next_type; }

int32_t APP_TransToRec(int32_t info) {
    st().trans_rec = info;
    return transition(0);
}
int32_t APP_TransToRecLv7() { return APP_TransToRec(7); }
// Preparing the media play/record server for playback comes with that server's request.
int32_t APP_TransToPlay(int32_t info) {
    st().trans_play = info;
    // APP_JudgePlayType reads trans_play, so the argument must be stored before this line. The
    // next type is 9 when playback returns to the place it was left, otherwise 1.
    return transition(APP_JudgePlayType() == 9 ? 9 : 1);
}
int32_t APP_TransToStgMenu(int32_t info) {
    st().trans_stg_menu = info;
    return transition(5);
}
int32_t APP_TransToMenu(int32_t info) {
    st().trans_menu = info;
    return transition(4);
}
int32_t APP_TransToUsb() {
    // The dialog is requested ahead of the change event.
    dlg_DrawRequest(2048, 3035);
    return transition(3);
}
int32_t APP_TransToRepair(int32_t info) {
    st().trans_repair = info;
    return transition(11);
}
// Goes straight to type 9 without asking APP_JudgePlayType, but replaces the same trans_play
// argument.
int32_t APP_TransToPlayMenu(int32_t info) {
    st().trans_play = info;
    return transition(9);
}
void APP_TransToPlayInfo(int32_t info) {
    st().trans_play = info;
    transition(2);
}
void APP_TransToType6() { transition(6); }
void APP_TransToPlayApp(int32_t extra) {
    st().trans_extra[0] = extra;
    transition(10);
}
// Keeps the current screen code and posts 6113 instead of the usual change event.
int32_t APP_TransToPowerOff() { return transition(7, false, 6113); }
// A boot into an error: the camera shows the error's dialog and goes off with its cause.
void APP_TransToError(int32_t stop_cause) {
    // Stored before the power-off is posted, so the cause is known by the time that event is
    // handled. It is cut to one byte.
    st().stop_cause = static_cast<uint8_t>(stop_cause);
    APP_TransToPowerOff();
}

// Gives the next type for playback, 1 or 9. Setting 207 decides first: 1 ends it at once, and an
// unreadable or unexpected value is logged and treated like 1. Only value 2 looks at the
// transition argument.
int32_t APP_JudgePlayType() {
    uint8_t mode = 0;
    if (STG_GetValue(0, 207, &mode) != STG_OK) {
        APP_LogInf(kStatusLog, kLocStatus, 0, 0, "evth_Stg_GetValue() w/STG_PARAM_ID_PLAYMODE err");
        return 1;
    }
    if (mode == 1) return 1;
    if (mode != 2) {
        APP_LogInf(kStatusLog, kLocStatus, 0, 0, "evth_Stg_GetValue() w/STG_PARAM_ID_PLAYMODE err");
        return 1;
    }
    // Arguments not listed go to type 9. The 33 that the boot passes to APP_TransToPlay is one of
    // them.
    switch (st().trans_play) {
        case 1: case 4: case 6: case 7: case 8: case 9: case 15: case 16: case 17: case 18: case 19:
        case 22: case 23: case 24: case 26: case 29: case 30: return 1;
        case 2: case 3: case 5: case 10: case 20: case 25: case 28: {
            // These go back to where playback was left. Its index draws the thumbnails with
            // the still play's cache, which only the playback mode starts, so an index to go
            // back to gives 1 too: left from inside the index (its drawing's or a dialog's
            // state, a held arrow's move), the play state is not the index's own.
            int32_t play = evth_GetNowState(APP_TYPE_PLAY);
            uint32_t back = app_PlayMng_GetNextState();
            bool index = play == 7102 || play == 7111 || back == 7102 || back == 7111;
            return index ? 1 : 9;
        }
        default: return 9;
    }
}

int32_t APP_GetTransInfoRec() { return st().trans_rec; }
void APP_SetTransInfoRec(int32_t info) { st().trans_rec = info; }
int32_t APP_GetTransInfoPlay() { return st().trans_play; }
void APP_SetTransInfoPlay(int32_t info) { st().trans_play = info; }
int32_t APP_GetTransInfoMenu() { return st().trans_menu; }
void APP_SetTransInfoMenu(int32_t info) { st().trans_menu = info; }
int32_t APP_GetTransInfoStgMenu() { return st().trans_stg_menu; }
void APP_SetTransInfoStgMenu(int32_t info) { st().trans_stg_menu = info; }
int32_t APP_GetTransInfoRepair() { return st().trans_repair; }
void APP_SetTransInfoRepair(int32_t info) { st().trans_repair = info; }

// ---- requests to the mode task --------------------------------------------------------------------

int32_t evth_Mode_ReqChangeApp(int32_t application, int32_t end_factor) {
    // The display preference of the on-screen display layer comes with that layer.
    view_SetFlags(VIEW_FLAG_MODE_CHANGE, 1);
    st().last_requested_app = application;
    APP_SetAppFlag(APP_FLAG_APP_CHANGE, 1);
    ModeAppChangeReq req{};
    // An application outside 1 to 17 is sent as 0, while last_requested_app keeps the caller's
    // number: 18 is remembered as 18 but requested as 0.
    req.application = static_cast<uint8_t>(application >= 1 && application <= 17 ? application : 0);
    // Both fields start from the caller's factor: 9 is sent as end factor 6 with timer 60.
    req.end_factor = end_factor_of(end_factor);
    req.timer = timeout_of(end_factor);
    req.callback = app_change_cb;
    if (MODE_CTRL_ReqAppChange(&req) != 0) {
        APP_LogErr(kStatusLog, kLocStatus, 10, static_cast<uint32_t>(application));
        return 1;
    }
    return 0;
}

int32_t APP_GetLastRequestedApp() { return st().last_requested_app; }

// For mode requests whose answer needs nothing but forwarding; the USB stop below uses it.
int32_t APP_ModeCtrlCallback(uint8_t* record) {
    if (record == nullptr) return 2;
    return post_mode_answer(record, 2);
}

int32_t APP_RequestUsbOutMode() {
    view_SetFlags(VIEW_FLAG_MODE_CHANGE, 1);
    APP_SetAppFlag(APP_FLAG_USB_OUT, 1);
    ModeUsbStopReq req{0, APP_ModeCtrlCallback};
    if (MODE_CTRL_ReqUsbStop(&req) != 0) {
        APP_LogErr(kStatusLog, kLocStatus, 10, 0);
        return 1;
    }
    return 0;
}

// The kind and state are kept in the block as well as sent. The answer comes back through
// live_view_cb with three payload bytes, one more than the other mode requests.
int32_t APP_ReqLiveViewChange(uint8_t kind, uint8_t mfc_state) {
    st().lv_kind = kind;
    st().mfc_state = mfc_state;
    view_SetFlags(VIEW_FLAG_MODE_CHANGE, 1);
    APP_SetAppFlag(APP_FLAG_LV_CHANGE, 1);
    ModeLiveViewReq req{kind, mfc_state, live_view_cb};
    if (MODE_CTRL_ReqLiveViewChange(&req) != 0) {
        APP_LogErr(kStatusLog, kLocStatus, 10, kind);
        return 1;
    }
    return 0;
}

// ---- plain fields ----------------------------------------------------------------------------------

void APP_SetAppFlag(uint32_t bits, uint8_t on) {
    if (on == 1) st().app_flag |= bits;
    else if (on == 0) st().app_flag &= ~bits;
}
uint32_t APP_GetAppFlag() { return st().app_flag; }

void APP_SetJackState(uint8_t bits, uint8_t on) {
    if (on != 0) st().jack_bits = static_cast<uint8_t>(st().jack_bits | bits);
    else st().jack_bits = static_cast<uint8_t>(st().jack_bits & ~bits);
}
uint8_t APP_GetJackState() { return st().jack_bits; }
void APP_SetJackFlag(uint8_t value) { st().jack_flag = value; }
int32_t APP_SetMediaDrive(uint8_t drive) {
    const int32_t rc = evth_Stg_SetValue(STG_PARAM_ID_MEMORY_CARD, drive != 0 ? 2 : 1);
    // The stored answer follows the setting only if the write succeeded, so the two do not drift
    // apart after a failure.
    if (rc == 0) st().setting169_is2 = drive != 0 ? 1 : 0;
    return rc;
}
uint8_t APP_GetJackFlag() { return st().jack_flag; }

// Turns the raw reports into kept values, in most cases 1 or 2, so that 0 can stand for a switch
// not yet reported. Kinds outside the enumerated range are ignored, which also protects the array
// index.
void APP_SetSwitchState(int32_t kind, uint8_t state) {
    if (kind < APP_SW_MAIN || kind > APP_SW_KEY32) return;
    uint8_t value = 0;
    switch (kind) {
        case APP_SW_MAIN: value = state == 1 ? 1 : 2; break;
        case APP_SW_LV_OVF:
            value = state == 1 ? 1 : 2;
            // This switch also drives a setting: position 1 writes 16 to setting 185, position 2
            // writes 32.
            evth_Stg_SetValue(185, value == 1 ? 16 : 32);
            break;
        // The sense is reversed against the other switches: raw 0 gives 1 and everything else
        // gives 2.
        case APP_SW_AF_MF: value = state == 0 ? 1 : 2; break;
        // Shifted by one to keep 0 free: dial 0 to 11 becomes 1 to 12, and a raw state above 11
        // reads as 0.
        case APP_SW_MODE_DIAL: value = state <= 11 ? static_cast<uint8_t>(state + 1) : 0; break;
        // The media switch is kept as the keys are (1 for state 1, 2 for state 0), the values
        // the mount completion compares with its drive: drive 0 mounts while the switch reads
        // 0, drive 1 while it reads 1; 0 until the switch is first reported.
        case APP_SW_MEDIA: value = state == 1 ? 1 : 2; break;
        case APP_SW_KEY32: value = state; break;
        case APP_SW_KEY44:
            // A hold returns before the store below, so the last position survives. The next
            // report of another state ends the hold.
            if (state == 3) {
                st().key44_hold = 1;
                return;
            }
            st().key44_hold = 0;
            value = state == 1 ? 1 : state == 0 ? 2 : 0;
            break;
        default: value = state == 1 ? 1 : 2; break;  // keys 39, 41, 43, 49
    }
    st().switches[kind] = value;
}

uint8_t APP_GetSwitchState(int32_t kind) {
    if (kind < APP_SW_MAIN || kind > APP_SW_KEY32) return 0;
    // The hold hides the position only from readers; the stored one stays untouched.
    if (kind == APP_SW_KEY44 && st().key44_hold != 0) return 0;
    return st().switches[kind];
}

void APP_SetMountType(uint8_t type) { st().mount_type = type; }
uint8_t APP_GetMountType() { return st().mount_type; }
bool APP_IsMountType2() { return st().mount_type == 2; }
void APP_SetMountState(uint16_t state) { st().mount_state = state; }
uint16_t APP_GetMountState() { return st().mount_state; }
void APP_SetMountFlags(uint8_t bits, uint8_t on) {
    if (on != 0) st().mount_flags = static_cast<uint8_t>(st().mount_flags | bits);
    else st().mount_flags = static_cast<uint8_t>(st().mount_flags & ~bits);
}
uint8_t APP_GetMountFlags() { return st().mount_flags; }
void APP_SetMediaCheck(uint8_t bits, uint8_t on) {
    // Bits outside the permitted set are dropped first, so a caller can neither set nor clear
    // them.
    bits = static_cast<uint8_t>(bits & APP_MEDIA_CHECK_BITS);
    if (on != 0) st().media_check = static_cast<uint8_t>(st().media_check | bits);
    else st().media_check = static_cast<uint8_t>(st().media_check & ~bits);
}
uint8_t APP_GetMediaCheck() { return st().media_check; }

// Reads five bytes: status, body level, body type, grip level, grip type. Status 2 means both
// batteries, 3 the body's alone. From {2, 65, 3, 15, 6} the body gets type 3 and class 1; the grip
// gets class 3 and, as 6 is above the highest type, type 0. Levels are stored even when presence
// is 0.
void APP_SetBatteryInfo(const uint8_t* report) {
    if (report == nullptr) return;
    uint8_t status = report[0];
    AppBatteryInfo& body = st().battery[0];
    body.presence = status == 2 || status == 3 ? 1 : 0;
    body.level = report[1];
    body.type = report[2] <= 5 ? report[2] : 0;
    body.level_class = level_class(body.level);
    AppBatteryInfo& grip = st().battery[1];
    grip.presence = status == 2 ? 1 : 0;
    grip.level = report[3];
    grip.type = report[4] <= 5 ? report[4] : 0;
    grip.level_class = level_class(grip.level);
}
// The pointer leads into the live block, so the contents change with the next report. Any index
// other than 0 or 1 gives null.
const AppBatteryInfo* APP_GetBatteryInfo(int32_t which) {
    return which == 0 || which == 1 ? &st().battery[which] : nullptr;
}

// Needs two readable bytes. The second decides first: 0 gives status 0 and anything above 1 gives
// 4. When it is 1, the first byte selects 1 or 2, with 3 for the rest.
void evth_SetFakeBatteryStatus(const uint8_t* data) {
    uint8_t status = 4;
    if (data[1] == 0) status = 0;
    else if (data[1] == 1) status = data[0] == 1 ? 1 : data[0] == 2 ? 2 : 3;
    st().fake_battery = status;
    APP_LogInf(kStatusLog, kLocStatus, 0, status, "evth_SetFakeBatteryStatus SetStatus");
}
uint8_t evth_GetFakeBatteryStatus() {
    APP_LogInf(kStatusLog, kLocStatus, 0, st().fake_battery, "evth_GetFakeBatteryStatus GetStatus");
    return st().fake_battery;
}

// Stored one higher so that 0 can mean no state set: 0 is kept as 1 and 7 as 8. Values above 7 are
// ignored.
void APP_SetThermalErrState(uint8_t value) {
    if (value <= 7) st().thermal = static_cast<uint8_t>(value + 1);
}
uint8_t APP_GetThermalErrState() { return st().thermal; }
void APP_SetThermalNotice(uint8_t notice) {
    if (notice <= 7) st().thermal_notice = static_cast<uint8_t>(notice + 1);
}
uint8_t APP_GetThermalNotice() { return st().thermal_notice; }
// Detection values 16 and 17 become 1 and 2. A failed read and any other value both give 0, so 0
// does not tell them apart.
uint8_t APP_GetLensState() {
    uint8_t detect = 0;
    if (STG_GetValue(0, STG_PARAM_ID_LENS_DETECT, &detect) != STG_OK) return 0;
    return detect == 16 ? 1 : detect == 17 ? 2 : 0;
}
void APP_SetStopCause(uint8_t cause) { st().stop_cause = cause; }
uint8_t APP_GetStopCause() { return st().stop_cause; }
// A new remaining-shot count ends the 0x7047 condition; the dialog layer's remaining-shot
// display follows it once it draws.
void APP_SetCaptRemain(uint32_t count) {
    st().capt_remain = count;
    // A count of 0 leaves the mark alone, since no shot has become possible.
    if (count != 0) st().mark7047 = 0;
}
uint32_t APP_GetCaptRemain() { return st().capt_remain; }
void APP_SetMark7047(uint8_t value) { st().mark7047 = value; }
uint8_t APP_GetMark7047() { return st().mark7047; }
void APP_SetCaErrorByte(uint8_t value) { st().ca_error = value; }
uint8_t APP_GetCaErrorByte() { return st().ca_error; }
void APP_SetVhState(uint8_t value) { st().vh = value; }
uint8_t APP_GetVhState() { return st().vh; }
void APP_SetEyeState(uint8_t value) { st().eye = value; }
uint8_t APP_GetEyeState() { return st().eye; }
void APP_SetRlInfo(uint8_t value) { st().rl_info = value; }
uint8_t APP_GetRlInfo() { return st().rl_info; }
void APP_SetFlashType(uint8_t current, uint8_t previous) {
    st().flash_type = current;
    st().prev_flash_type = previous;
}
uint8_t APP_GetFlashType() { return st().flash_type; }
uint8_t APP_GetPrevFlashType() { return st().prev_flash_type; }
void APP_SetAsHwStatus(uint8_t value) { st().as_hw = value; }
uint8_t APP_GetAsHwStatus() { return st().as_hw; }
void APP_SetOutputSignalType(uint8_t value) { st().output_signal = value; }
uint8_t APP_GetOutputSignalType() { return st().output_signal; }
void APP_SetCaptHideFlag(uint8_t value) { st().capt_hide = value; }
uint8_t APP_GetCaptHideFlag() { return st().capt_hide; }
void APP_SetCwbFlag(uint8_t value) { st().cwb_flag = value; }
uint8_t APP_GetCwbFlag() { return st().cwb_flag; }
uint8_t APP_GetNewMenuFlag() { return st().new_menu; }
void APP_SetMenuColor(uint8_t colour) { st().new_menu = colour; }
void APP_SetStat92(uint8_t value) { st().stat92 = value; }
uint8_t APP_GetStat92() { return st().stat92; }
void APP_SetStat200(uint32_t value) { st().stat200 = value; }
uint32_t APP_GetStat200() { return st().stat200; }
void APP_SetUserUpdateMark(uint8_t value) { st().user_update = value; }
uint8_t APP_GetUserUpdateMark() { return st().user_update; }
bool APP_IsSetting169Two() { return st().setting169_is2 != 0; }

AppSetting169State APP_UpdateSetting169State() {
    uint8_t value = 0;
    // A failed read keeps the previous answer, and that is what the returned state then shows.
    if (evth_Stg_GetValue(STG_PARAM_ID_MEMORY_CARD, &value) == 0) st().setting169_is2 = value == 2 ? 1 : 0;
    return AppSetting169State{st().setting169_is2 != 0 ? 1u : 0u};
}
uint8_t APP_GetSetting206() { return st().setting206; }

// ---- busy counter and release lock ------------------------------------------------------------------

void APP_AddBusy() {
    s_busy.fetch_add(1);
    SYS_RL_Set(kRlFactorBusy, SYS_RL_MODE_SET);
}

void APP_ReleaseBusy() {
    uint8_t count = s_busy.load();
    // A failed exchange reloads count, so a change made by another thread in between is taken into
    // account. Stopping at 0 keeps a surplus release from wrapping the byte to 255.
    while (count > 0 && !s_busy.compare_exchange_weak(count, static_cast<uint8_t>(count - 1))) {
    }
    // The variable still holds the count from before the decrement: 1 means this was the last
    // hold, and 0 that there was none. With 2, one hold remains and the lock stays.
    if (count <= 1) SYS_RL_Set(kRlFactorBusy, SYS_RL_MODE_CLEAR);
}

uint8_t APP_GetBusyCount() { return s_busy.load(); }
// A separate flag that has no link to the counter or the release lock.
void APP_SetBusyOn() { st().busy_flag = 1; }
uint8_t APP_GetBusyFlag() { return st().busy_flag; }
void APP_ClearBusyFlag() { st().busy_flag = 0; }

void APP_ReleaseBusyIfLocked() {
    // Releases one hold only while the cwb flag is clear and bit 0 of the lock status is set;
    // otherwise the counter stays as it is.
    if (st().cwb_flag == 0 && (SYS_RL_GetStatus() & 1u) != 0) APP_ReleaseBusy();
}

// Any value other than 1 clears the factors, so 2 does not count as on.
void APP_SetRlFactor(uint32_t factors, uint8_t on) { SYS_RL_Set(factors, on == 1 ? SYS_RL_MODE_SET : SYS_RL_MODE_CLEAR); }

void APP_TakeWbRlMask() {
    uint8_t slot = kNoSlot;
    // With no free slot nothing is masked and wb_slot keeps its value, so a later release cannot
    // clear a slot that was never obtained.
    if (SYS_RL_GetFreeMaskSlot(&slot) != 0) return;
    SYS_RL_SetMask(slot, kWbMask);
    st().wb_slot = slot;
}

void APP_ReleaseWbRlMask() {
    // Makes a second release, or one without a successful take, do nothing.
    if (st().wb_slot == kNoSlot) return;
    SYS_RL_ClearMask(st().wb_slot);
    st().wb_slot = kNoSlot;
}

uint8_t APP_GetWbRlMaskSlot() { return st().wb_slot; }

// ---- settings ---------------------------------------------------------------------------------------

int32_t evth_Stg_GetValue(uint32_t id, uint8_t* out) {
    if (STG_GetValue(0, id, out) != STG_OK) {
        APP_LogErr(kStatusLog, kLocStatus, 12, id);
        return 1;
    }
    return 0;
}

// Through the user's slot as well: the store brings the user's values back as the effective
// ones at the next start, so a value written to the effective slot alone lasted one run.
int32_t evth_Stg_SetValue(uint32_t id, uint8_t value) {
    if (STG_SetValue(STG_MODE_USER, id, value) != STG_OK) {
        APP_LogErr(kStatusLog, kLocStatus, 12, id);
        return 1;
    }
    return 0;
}

void evth_Stg_SetGrinTriggerOff() {
    evth_Stg_SetValue(22, 1);
    // The same status bit that APP_SyncAppState raises when app_Rec_GetIAutoStatus is nonzero.
    EVNT_STAT_SetAppStatus(0x800, 0, "evth_Stg_SetGrinTriggerOff", 3884);
}

void APP_StgCacheLoad(uint32_t id) {
    if (id >= STG_PARAM_ID_NUM) return;
    uint8_t value = 0;
    s_stg_cache[id] = STG_GetValue(0, id, &value) == STG_OK ? value : kNoValue;
}
uint8_t APP_StgCacheGet(uint32_t id) { return id < STG_PARAM_ID_NUM ? s_stg_cache[id] : kNoValue; }
void APP_StgCacheSet(uint32_t id, uint8_t value) {
    if (id < STG_PARAM_ID_NUM) s_stg_cache[id] = value;
}
// Writes whatever the cache holds, so the entry must have been loaded or set before; an untouched
// one would store 0.
int32_t APP_StgCacheStore(uint32_t id) {
    if (id >= STG_PARAM_ID_NUM) return 1;
    return evth_Stg_SetValue(id, s_stg_cache[id]);
}

// Copies exactly eight bytes, so the source must hold that many. Rows run from 0 to 9.
int32_t APP_SetSpinMemory(uint32_t row, const uint8_t* bytes) {
    if (row > 9 || bytes == nullptr) return 1;
    std::memcpy(st().spin[row], bytes, 8);
    return 0;
}
const uint8_t* APP_GetSpinMemory(uint32_t row) { return row <= 9 ? st().spin[row] : nullptr; }

// ---- further operations ----------------------------------------------------------------------------

void APP_ResetPlaySettings() {
    CMN_BkupWrite(0x210d800, 16);
    CMN_BkupWrite(0x2120100, 3);
    CMN_BkupWrite(0x2120200, 1);
    CMN_BkupWrite(0x2120900, 16);
    play_SetdispTypeOnePlay(16);
    play_SetdispTypeIndexPlay(3);
    play_SetdispTypeZoomPlay(1);
    play_SetdispTypeSlideShow(16);
    play_SetPlayState(7101);
    CMN_BkupWrite(0x2120400, 17);
    CMN_BkupWrite(0x2120600, 17);
    CMN_BkupWrite(0x2120700, 16);
    CMN_BkupWrite(0x2120800, 16);
    play_ResetSelection();
    CMN_BkupWrite(0x2120300, 0);
}

// The counterpart for the running player: it saves its four display types under the same backup
// ids that APP_ResetPlaySettings fills.
void APP_SavePlaySettings() {
    CMN_BkupWrite(0x210d800, play_GetOnePlayDispType());
    CMN_BkupWrite(0x2120100, play_GetIndexPlayDispType());
    CMN_BkupWrite(0x2120200, app_PlayMng_GetZoomDispType());
    CMN_BkupWrite(0x2120900, app_PlayMng_GetSlideShowDispType());
}

void APP_SyncAppState() {
    evth_Stg_SetValue(188, 16);
    app_Rec_ResetMode();
    // Asked after the mode reset above, so that the status reflects the mode now in force.
    if (app_Rec_GetIAutoStatus() != 0) EVNT_STAT_SetAppStatus(0x800, 1, "APP_SyncAppState", 0);
}

void APP_DisplayCheck() {
    // With the eye state at 1 the screen bit is left as it is, neither set nor cleared.
    if (st().eye == 1) return;
    uint8_t value = 0;
    // The setting is read only when the output signal is 0. A failed read counts as off.
    bool on = st().output_signal == 0 && evth_Stg_GetValue(141, &value) == 0 && value == 16;
    APP_SetScreenStateBit(2, on ? 1 : 0);
}

// The medium status comes from the file server's drive information, which comes with the
// file server; until then the mount fields keep what the mount notifications gave.
void APP_MountRefresh() {}

// Returns 0 when movies can be played and 1 otherwise. All three media must answer without an
// inhibit, and codec types 3 and 4 together must have some content: counts of 0 and 2 pass, 0 and
// 0 do not.
int32_t APP_MovieCheck() {
    for (uint32_t medium : {1u, 2u, 4u}) {
        uint32_t inhibit = 0;
        if (MPRSRV_MEDIA_DB_GetMoviePlayInhInfo(medium, &inhibit) != 0 || inhibit != 0) return 1;
    }
    uint32_t count3 = 0;
    uint32_t count4 = 0;
    if (MPRSRV_GetContentsCountByCodecType(3, &count3) != 0 || MPRSRV_GetContentsCountByCodecType(4, &count4) != 0 ||
        count3 + count4 == 0) {
        return 1;
    }
    return 0;
}

bool APP_IsMediaSelectItemEnabled() {
    uint8_t capability = 0;
    if (MODE_CTRL_GetHdmiCapability(&capability) != 0) return false;
    // Either condition is enough, but a failed capability query has already answered no, whatever
    // the backup value says.
    return CMN_BkupRead(0x113c100) != 0 || capability == 1;
}

// The number returned is what FILE_CTRL_GetCurrentObjectID delivers for kind 8 (mount type 0 or 3)
// or kind 1 (the others). A failed query gives 0.
uint32_t APP_GetDeleteTargetCount() {
    uint8_t type = st().mount_type;
    uint8_t kind = type == 0 || type == 3 ? 8 : 1;
    uint32_t object = 0;
    return FILE_CTRL_GetCurrentObjectID(kind, &object) == 0 ? object : 0;
}

// Compares three things with their expected state and writes a seven-byte log record for each that
// differs, led by 170, 187 or 204. No check ends the function early, so one call can leave three
// records. Returns 1 only if none was written.
int32_t APP_StateConsistencyRecord() {
    bool clean = true;
    if (st().stop_cause != 1) {
        const uint8_t data[7] = {170, st().stop_cause, 0, 0, 0, 0, 0};
        CMN_BlogEventDataArgs(0, 3, data);
        clean = false;
    }
    uint32_t display = APP_GetDisplayBits();
    // Bit 0x02 may be set without counting as a deviation. The value goes into the record highest
    // byte first, so 0x102 appears as 0, 0, 1, 2.
    if ((display & ~0x02u) != 0) {
        const uint8_t data[7] = {187, static_cast<uint8_t>(display >> 24), static_cast<uint8_t>(display >> 16),
                                 static_cast<uint8_t>(display >> 8), static_cast<uint8_t>(display), 0, 0};
        CMN_BlogEventDataArgs(0, 3, data);
        clean = false;
    }
    uint32_t hide = APP_GetScreenStateBits();
    // Here the top bit is the one that is tolerated.
    if ((hide & ~0x80000000u) != 0) {
        const uint8_t data[7] = {204, static_cast<uint8_t>(hide >> 24), static_cast<uint8_t>(hide >> 16),
                                 static_cast<uint8_t>(hide >> 8), static_cast<uint8_t>(hide), 0, 0};
        CMN_BlogEventDataArgs(0, 3, data);
        clean = false;
    }
    return clean ? 1 : 0;
}

// More than a query: each call can write the log records of the check it runs.
bool APP_CheckPowerOffOperation() { return APP_StateConsistencyRecord() != 0; }

int32_t APP_ReqResetBracket() { return REC_CAM_ReqResetBracket(noop_capture_cb); }
void APP_SelfTimerCancel() { REC_CAM_ReqCmd50(noop_capture_cb); }

// Passes out the live block and the event history, not copies. The history length is converted
// from words to bytes.
AppStatusDescriptor APP_GetStatusDescriptor() {
    return {&s_block, kStatusBlockSize, APP_DbgEventHistory(), APP_EVENT_HISTORY_WORDS * 4};
}

// Looks up the dialog number for a group and item: group 3, item 5 gives 2819 and group 4, item 7
// gives 2315. Unlisted items and other groups give 0.
uint16_t APP_DebugDialogOf(uint32_t group, uint32_t item) {
    static const uint16_t kGroup3[][2] = {{1, 262},  {2, 258},  {3, 257},  {5, 2819}, {6, 264},  {9, 512},
                                          {10, 513}, {11, 518}, {12, 514}, {14, 3335}, {16, 3336}, {17, 772},
                                          {18, 270}, {19, 273}, {20, 274}, {21, 268}, {23, 524}};
    static const uint16_t kGroup4[][2] = {{1, 2049},  {2, 2322},  {5, 2325},  {7, 2315}, {8, 2314},
                                          {12, 2321}, {13, 2320}, {14, 2326}, {17, 2311}};
    if (group == 3) {
        for (const auto& row : kGroup3) {
            if (row[0] == item) return row[1];
        }
    } else if (group == 4) {
        for (const auto& row : kGroup4) {
            if (row[0] == item) return row[1];
        }
    }
    return 0;
}

namespace {
// Kept outside the status block, so neither APP_StatusInit nor APP_StatusReset clears it; it lasts
// until APP_SetMp4RepairDeclined changes it.
std::atomic<bool> s_mp4_repair_declined{false};
}  // namespace

void APP_SetMp4RepairDeclined(bool declined) { s_mp4_repair_declined.store(declined); }
bool APP_IsMp4RepairDeclined() { return s_mp4_repair_declined.load(); }

// True when the medium needs a repair the user has not declined. When the state cannot be read, or
// the repair was declined, the movie release lock is freed here, since no repair screen will
// follow to do it.
bool APP_MediaNoticeAsksRepair() {
    uint32_t state = 0;
    uint32_t kind = 0;
    if (MPRSRV_MEDIA_DB_GetMediaState(&state, &kind) != 0) {
        MPRSRV_ChangeReleaseLock(APP_RL_FACTOR_MOVIE, 0);
        return false;
    }
    const uint32_t steps = state & MPRSRV_MEDIA_STATE_AVI_STEPS;
    // The MP4 bit counts whatever else is set, while the AVI steps must equal the AVCHD repair
    // value exactly. If neither fits, the lock is left untouched.
    if ((state & MPRSRV_MEDIA_STATE_MP4_REPAIR) == 0 && steps != MPRSRV_MEDIA_STATE_AVCHD_REPAIR) return false;
    // Declined for this medium: the notice (after a recording, a deletion, a wake-up ...) only
    // frees the movie release lock it set, as the repair screen's entry does.
    if (APP_IsMp4RepairDeclined()) {
        MPRSRV_ChangeReleaseLock(APP_RL_FACTOR_MOVIE, 0);
        return false;
    }
    return true;
}

// Only the success of the query matters; the words it fills are thrown away.
bool APP_IsMediumInfoKnown() {
    uint32_t media[MPRSRV_MEDIA_DB_MEDIA_WORDS];
    return MPRSRV_MEDIA_DB_GetMediaInfo(media) == 0;
}

bool APP_IsRestoreAnotherCards() {
    uint32_t media[MPRSRV_MEDIA_DB_MEDIA_WORDS];
    // The word is looked at only after a successful query, because the array is uninitialised
    // until then.
    return MPRSRV_MEDIA_DB_GetMediaInfo(media) == 0 && media[6] == MPRSRV_MEDIA_NEED_RESTORE_OTHER_CARD;
}

// The order is not that of the events: 16582 gives 3 and 16583 gives 2. Events not listed give 0.
int32_t APP_RepairTransitionOf(uint32_t event) {
    switch (event) {
        case 16581: return 1;
        case 16582: return 3;
        case 16583: return 2;
        case 16584: return 4;
        default: return 0;
    }
}

namespace {
// An atomic outside the block, so it can be used from several threads and survives APP_StatusInit.
std::atomic<uint32_t> s_last_error_code{0};
}  // namespace

uint32_t APP_GetLastErrorCode() { return s_last_error_code.load(); }
void APP_SetLastErrorCode(uint32_t code) { s_last_error_code.store(code); }
int32_t APP_CheckFormatResult() { return 0; }
