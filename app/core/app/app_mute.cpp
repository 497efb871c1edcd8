// Display-mute control (what the screens want hidden, and the mode task's mute and unmute
// requests when that changes), the mount-error dialogs, and the dialog gates and beep.
#include <atomic>
#include <cstring>

#include "app/core/app/app.h"
#include "app/core/app/app_evth.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/core/app_log.h"
#include "app/evnt/evnt_mgr.h"
#include "app/mode/mode_ctrl.h"
#include "app/sys/sys_timer.h"
#include "app/ui/dlg.h"

namespace {

// Decides whether the display has to be muted and gets it there through the mode task. The setters
// change words in s_mute, request_step compares the wanted state with the last completed one, and
// either the completion events go out at once or a request is sent and stays pending until
// APP_MuteCompletion gets a matching answer. A second mute/unmute pair, driven by state bit 1,
// runs beside it with its own pending and completed fields. The rest picks mount-error dialogs
// from the mount type, mount state and switches, and gates the dialog listener, beep and display
// factors.
constexpr uint16_t kMuteLog = APP_LOG_MODULE_MAIN;
constexpr uint16_t kLocMute = 600;
// Set at reset, and again when state bit 4 is cleared or display bit 2 goes off. A screen whose
// code has this bit then stays muted until APP_SetScreenStateBit clears it.
constexpr uint32_t kBit31 = 0x80000000u;
constexpr uint8_t kMute = 1;
constexpr uint8_t kUnmute = 2;

struct MuteBlock {
    uint32_t screen_code;
    // Tested against screen_code: one common bit is enough to want a mute.
    uint32_t hide_bits;
    uint32_t display_word;  // bit 0
    uint8_t extra_flag;
    uint32_t second_word;
    uint32_t display_bits;
    // Indexed by the kind itself, so element 0 stays empty. Bits collect over several requests
    // until completion_events reports and clears them together.
    uint32_t accumulated[4];  // kinds 1-3
    uint8_t pending;          // 0 none, 1 mute, 2 unmute
    uint8_t pending_second;
    uint8_t bit_state[3];     // display bits 1 and 2: 1 on, 2 off
    // Last state an answer confirmed, 0 when unknown or while a request is on its way. The 0 keeps
    // an outdated state from passing for the wanted one.
    uint8_t completed;
    uint8_t completed_second;
    uint8_t active;
    uint32_t pending_display_on;
    uint32_t pending_display_off;
};
MuteBlock s_mute;
uint8_t s_dialog_shown = 0;

// A mute the display control answered busy (it is switching an output, changing the live view
// or its MFC rate) is asked for again one screen tick later, not at once: asked at once, the
// answer and the request chase each other between this task and the mode task without a wait,
// and the tasks that would end the switch never run. The timer's number, read by its callback.
constexpr uint32_t kMuteRetryMs = 67;
// Atomic because the timer task's callback clears it while the application task sets it; 0 means
// that no retry is expected.
std::atomic<uint8_t> s_retry_timer{0};

// Leaves s_mute alone and only posts, without waiting: the answer's id becomes the event, its
// bytes 2 and 3 the two-byte payload that APP_MuteCompletion reads as result and status.
int32_t mute_cb(uint8_t* record) {
    if (record == nullptr) return 2;
    uint8_t payload[2] = {record[2], record[3]};
    return app_PostEventNoWait(APP_SRC_MODE, record[0], payload, sizeof payload) == 0 ? 0 : 2;
}

void mute_post(uint32_t event) { evth_PostQvtEvent(APP_GetCurrentContext(), event); }

uint8_t direction() { return (s_mute.screen_code & s_mute.hide_bits) != 0 ? kMute : kUnmute; }

// Reports what was collected since the last completion, then clears it. Display bit 2 switched
// off, for example, leaves accumulated[3] = 2 and bit_state[2] = 2, which posts 4175 and then
// 4177. Clearing pending also means that a late answer to a dropped request matches nothing.
void completion_events() {
    if (s_mute.accumulated[1] != 0 || s_mute.accumulated[2] != 0) mute_post(4171);
    if ((s_mute.accumulated[3] & 1) != 0) {
        mute_post(4172);
        mute_post(s_mute.bit_state[1] == 1 ? 4173 : 4174);
    }
    if ((s_mute.accumulated[3] & 2) != 0) {
        mute_post(4175);
        mute_post(s_mute.bit_state[2] == 1 ? 4176 : 4177);
    }
    s_mute.pending = 0;
    s_mute.bit_state[1] = s_mute.bit_state[2] = 0;
    std::memset(s_mute.accumulated, 0, sizeof s_mute.accumulated);
}

void send_mute(uint8_t d) {
    ModeMuteReq req{0, mute_cb};
    if (d == kMute) {
        req.control_id = 23;
    } else {
        // An unmute depends on the output signal: type 0 asks for control 22, types 1 to 4 for
        // control 19, and a higher type sends no request.
        uint8_t signal = APP_GetOutputSignalType();
        if (signal == 0) req.control_id = 22;
        else if (signal <= 4) req.control_id = 19;
        else return;
    }
    if (MODE_CTRL_ReqDispMute(&req) != 0) APP_LogErr(kMuteLog, kLocMute, 10, req.control_id);
}

void request_step(uint8_t d, uint32_t bits, int32_t kind) {
    if (s_mute.active == 0) return;
    // Collected before the test below, so that a change needing no request is still reported by
    // completion_events.
    s_mute.accumulated[kind] |= bits;
    bool any_display = s_mute.display_bits != 0;
    bool shown = (s_mute.hide_bits & s_mute.screen_code) != 0;
    // The callers pass direction(), so `shown` is true exactly for a mute. An unmute then counts
    // as reached when it was the last completed state or any display bit is set; a mute when it
    // was the last completed state, or when no display bit is set and second_word is not 0.
    bool reached = d == kUnmute ? (s_mute.completed == kUnmute || any_display || (s_mute.second_word == 0 && shown))
                                : (s_mute.completed == kMute || (!any_display && (s_mute.second_word != 0 || !shown)));
    if (reached) {
        completion_events();
        return;
    }
    s_mute.completed = 0;
    s_mute.pending = d;
    send_mute(d);
}

// completed_second and pending_second are not both set: sending clears the first, a matching
// answer the second. A resend therefore passes the test below and really asks again. Unlike
// request_step, this does not look at `active`.
void second_step(uint8_t d) {
    if (s_mute.completed_second == d) {
        mute_post(4171);
        return;
    }
    // As for the screen's request: the last completed state no longer holds once a change is
    // on its way, so a change back before its answer is asked for too.
    s_mute.completed_second = 0;
    s_mute.pending_second = d;
    ModeMuteReq req{d == kMute ? 39u : 32u, mute_cb};
    if (MODE_CTRL_ReqDispMute(&req) != 0) APP_LogErr(kMuteLog, kLocMute, 10, req.control_id);
}

bool app_status(uint32_t bit) { return (EVNT_STAT_GetAppStatus() & bit) != 0; }

// Sends the directions pending now, which may differ from the one that was answered busy. If both
// pairs are pending, both are asked for again.
void resend_pending() {
    if (s_mute.pending != 0) send_mute(s_mute.pending);
    if (s_mute.pending_second != 0) second_step(s_mute.pending_second);
}

// Runs in the timer task: frees the one-shot timer and posts the retry to the application
// task; a timer a reset forgot posts nothing.
int32_t retry_expired(uint8_t number) {
    SYS_TIMER_Stop(number);
    uint8_t expected = number;
    // After a reset the stored number is 0, so a timer number 0 would match it; the first test
    // keeps that from posting. The exchange lets just the timer still on record post, and frees
    // the slot for the next retry.
    if (number != 0 && s_retry_timer.compare_exchange_strong(expected, 0))
        app_PostEventNoWait(APP_SRC_APP, APP_EVT_MUTE_RETRY, nullptr, 0);
    return 0;
}

void retry_later() {
    if (s_retry_timer.load() != 0) return;  // a retry is on its way already
    SysTimerSetting setting{SYS_TIMER_MODE_ONCE, kMuteRetryMs};
    uint8_t number = 0;
    if (SYS_TIMER_Start(&setting, retry_expired, &number) == SYS_TIMER_OK) {
        s_retry_timer.store(number);
        return;
    }
    // No timer free: asked again at once, as nothing else would ask.
    APP_LogErr(kMuteLog, kLocMute, 11, 0);
    resend_pending();
}

}  // namespace

void APP_MuteReset() {
    // A retry's timer still running frees itself when it fires and then posts nothing; a wake
    // may have dropped it already, so its number is only forgotten, never stopped here.
    s_retry_timer.store(0);
    // With these start values direction() gives a mute, since the all-ones screen code meets bit
    // 31. The completed states are 0, so nothing is taken as already muted or unmuted.
    s_mute = MuteBlock{};
    s_mute.screen_code = 0xFFFFFFFFu;
    s_mute.hide_bits = kBit31;
    s_mute.active = 1;
}

// Sends nothing by itself. While inactive, the bit setters still store their changes but
// request_step ignores them, and a new screen code is not even stored.
void APP_SetMuteActive(uint8_t active) { s_mute.active = active; }

void APP_SetScreenCode(uint32_t code) {
    if (s_mute.active == 0) return;
    s_mute.screen_code = code;
    request_step(direction(), s_mute.hide_bits, 1);
}

uint32_t APP_GetScreenCode() { return s_mute.screen_code; }

void APP_SetScreenStateBit(uint32_t bits, uint8_t on) {
    // Just the exact value 1 goes to the second pair; a combination such as 3 is handled as hide
    // bits below.
    if (bits == 1) {
        if (on != 0) s_mute.display_word |= 1;
        else s_mute.display_word &= ~1u;
        second_step(on != 0 ? kMute : kUnmute);
        return;
    }
    uint32_t before = s_mute.hide_bits;
    if (on != 0) {
        s_mute.hide_bits |= bits;
    } else {
        // Clearing bit 4 hands the hiding over to bit 31: hide_bits 4 becomes 0x80000000, so a
        // screen with bit 31 in its code stays muted. Bit 31 goes in before `bits` are removed, so
        // a call that clears both ends with both clear.
        if ((bits & 4) != 0 && (before & 4) != 0) s_mute.hide_bits |= kBit31;
        s_mute.hide_bits &= ~bits;
        if ((bits & 2) != 0 && (before & 2) != 0 && s_mute.screen_code == 0x8000007fu && s_mute.extra_flag != 0) {
            s_mute.extra_flag = 1;
            s_mute.hide_bits |= kBit31;
        }
    }
    // Clearing bit 31 again after a render changes nothing to ask for.
    if (bits == kBit31 && on == 0 && before == s_mute.hide_bits) return;
    request_step(direction(), bits, 1);
}

uint32_t APP_GetScreenStateBits() { return s_mute.hide_bits; }

void APP_SetScreenFlagEx(uint32_t type, uint8_t on) {
    if (on != 0) s_mute.second_word |= type;
    else s_mute.second_word &= ~type;
    request_step(direction(), type, 2);
}

void APP_SetDisplayBit(uint32_t bit, uint8_t on) {
    if (on != 0) s_mute.display_bits |= bit;
    else s_mute.display_bits &= ~bit;
    // The test also keeps the index inside bit_state, which has three elements.
    if (bit == 1 || bit == 2) s_mute.bit_state[bit] = on != 0 ? 1 : 2;
    if (bit == 2 && on == 0) s_mute.hide_bits |= kBit31;
    request_step(direction(), bit, 3);
}

uint32_t APP_GetDisplayBits() { return s_mute.display_bits; }

void APP_ApplyPendingDisplayBits() {
    uint32_t on = s_mute.pending_display_on;
    uint32_t off = s_mute.pending_display_off;
    s_mute.pending_display_on = s_mute.pending_display_off = 0;
    for (uint32_t bit : {1u, 2u}) {
        if ((on & bit) != 0) APP_SetDisplayBit(bit, 1);
        if ((off & bit) != 0) APP_SetDisplayBit(bit, 0);
    }
}

int32_t APP_MuteCompletion(const uint8_t* payload) {
    if (payload == nullptr) return 1;
    uint8_t result = payload[0];
    uint8_t status = payload[1];
    if (status == 4) {
        retry_later();
        return 0;
    }
    if (status != 0) return 0;
    // Muted means that all three low bits are set; a single clear bit counts as unmuted. Bits 4 to
    // 6 tell the same for the second pair. Result 0x07 thus completes a pending mute here and a
    // pending unmute there.
    bool all_low = (result & 0x07) == 0x07;
    if ((s_mute.pending == kMute && all_low) || (s_mute.pending == kUnmute && !all_low)) {
        // Must come before completion_events, which sets pending to 0.
        s_mute.completed = s_mute.pending;
        completion_events();
    }
    bool all_high = (result & 0x70) == 0x70;
    if ((s_mute.pending_second == kMute && all_high) || (s_mute.pending_second == kUnmute && !all_high)) {
        s_mute.completed_second = s_mute.pending_second;
        s_mute.pending_second = 0;
        mute_post(4171);
    }
    return 0;
}

void APP_MuteRetry() {
    if (s_mute.active != 0) resend_pending();
}

void APP_SetDialogShown(uint8_t shown) { s_dialog_shown = shown; }
uint8_t APP_GetDialogShown() { return s_dialog_shown; }

// ---- mount-error dialogs ----------------------------------------------------------------------

void evth_MountErrDlgDispReq() {
    APP_LogIn(kMuteLog, kLocMute, 0, nullptr, "evth_MountErrDlgDispReq");
    uint8_t type = APP_GetMountType();
    if (type == 0) return;
    uint8_t drive = 0;
    if (evth_Stg_GetValue(186, &drive) != 0) return;
    if (app_status(0x100)) return;
    uint16_t state = APP_GetMountState();
    APP_LogInf(kMuteLog, kLocMute, type, state, "mnt_type =, mnt_state =");
    APP_LogInf(kMuteLog, kLocMute, drive, APP_GetSwitchState(APP_SW_LV_OVF), "drv_type =, lvOvfStatis =");
    // Selects the alternative dialog columns. Mount type 2 in state 1, for example, gives 518, or
    // 519 with status 0x40 set and a drive value other than 16.
    bool alt = app_status(0x40) && drive != 16;
    bool hidden = app_status(0x1000);
    bool second = type == 2;
    struct Row {
        uint16_t state;
        uint16_t first, second, alt_first, alt_second;
        bool erase;
        bool starred;
    };
    static const Row kRows[] = {
        {1, 262, 518, 263, 519, false, false},   {2, 278, 278, 278, 278, true, true},
        {4, 270, 270, 271, 271, false, true},    {8, 279, 279, 265, 265, true, true},
        {16, 256, 256, 256, 256, true, true},    {32, 257, 513, 257, 513, false, false},
        {64, 273, 524, 273, 524, false, false},  {128, 268, 268, 269, 269, false, false},
        {256, 257, 513, 257, 513, false, false}, {512, 258, 514, 259, 515, false, true},
    };
    for (const Row& row : kRows) {
        // States are compared as whole values, not as bits, so a state without a row, such as 3,
        // draws nothing.
        if (row.state != state) continue;
        if (row.starred && hidden) return;
        uint16_t dialog = alt ? (second ? row.alt_second : row.alt_first) : (second ? row.second : row.first);
        // The refresh dialogs stay away while another dialog is shown.
        if ((dialog == 256 || dialog == 278) && s_dialog_shown != 0) return;
        // Comes after the returns above, so a suppressed dialog does not erase the one on the
        // screen.
        if (row.erase) dlg_EraseRequest(1);
        dlg_DrawRequest(dialog, 4851);
        return;
    }
}

void evth_BootMountErrDlgDispReq() {
    APP_LogIn(kMuteLog, kLocMute, 0, nullptr, "evth_BootMountErrDlgDispReq");
    uint8_t type = APP_GetMountType();
    uint16_t state = APP_GetMountState();
    uint8_t drive = 0;
    evth_Stg_GetValue(186, &drive);
    uint8_t lv_ovf = APP_GetSwitchState(APP_SW_LV_OVF);
    APP_LogInf(kMuteLog, kLocMute, type, state, "mnt_type =, mnt_state =");
    APP_LogInf(kMuteLog, kLocMute, drive, lv_ovf, "drv_type =, sw_lvOvf =");
    if (type == 0) return;
    if (state == 16 || (state == 2 && lv_ovf != 1)) {
        // Lifts the hold on dialogs 256 and 278, which evth_MountErrDlgDispReq picks for these
        // same two states.
        s_dialog_shown = 0;
        return;
    }
    if (lv_ovf != 1) return;
    bool second = type == 2;
    uint16_t dialog = 0;
    switch (state) {
        case 8: dialog = second ? 520 : 264; break;
        case 512: dialog = second ? 514 : 258; break;
        // 0 stands for no dialog: mount type 2 has none for states 2 and 4 here.
        case 2: dialog = second ? 0 : 274; break;
        case 4: dialog = second ? 0 : 270; break;
        default: break;
    }
    if (dialog != 0) dlg_DrawRequest(dialog, 4971);
}

void APP_RefreshMountDialog() {
    view_SetFlags(VIEW_FLAG_USB_PULLED, 0);
    uint8_t type = APP_GetMountType();
    if (type != 1 && type != 2) return;
    uint16_t state = APP_GetMountState();
    uint16_t dialog = 0;
    if (type == 1) {
        switch (state) {
            case 1: dialog = 262; break;
            case 2: dialog = 274; break;
            case 4: dialog = 270; break;
            case 8: dialog = 264; break;
            case 16: dialog = 256; break;
            case 32: case 256: dialog = 257; break;
            case 64: dialog = 273; break;
            case 128: dialog = 268; break;
            case 512: dialog = 258; break;
            // 283, and 526 for mount type 2, mark that there is nothing to draw; both are filtered
            // out before the request.
            default: dialog = 283; break;
        }
    } else {
        switch (state) {
            case 1: dialog = 518; break;
            case 8: dialog = 520; break;
            case 16: dialog = 512; break;
            case 32: case 256: dialog = 513; break;
            case 64: dialog = 524; break;
            case 512: dialog = 514; break;
            default: dialog = 526; break;
        }
    }
    if ((APP_GetBootFlags() & 0x4000) != 0) {
        // The boot flag works once. It drops the dialog chosen above except for four states of
        // mount type 2: state 8 turns 520 into 526 and draws nothing, while state 32 keeps 513.
        APP_SetBootFlags(0x4000, 0);
        bool kept = type == 2 && (state == 1 || state == 32 || state == 256 || state == 64);
        if (!kept) dialog = type == 1 ? 283 : 526;
    }
    uint8_t flags = APP_GetMountFlags();
    // Placed after the boot flag's step so that 2819 replaces even a dropped dialog. The flags
    // must equal 1 or 2; a value of 3 does not count.
    if (flags == 1 || flags == 2) dialog = 2819;
    if (dialog == 283 || dialog == 526) return;
    dlg_DrawRequest(dialog, type == 1 ? 5702 : 5798);
}

// ---- dialog gates and beep -------------------------------------------------------------------------

int32_t APP_DlgListenerGate(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2) {
    // Returns 2 without calling the dialog listener while the layer takes no events.
    if (dlg_GetLayerState() != DLG_LAYER_TAKES_EVENTS) return 2;
    return evth_DlgListener(user, engine, count, event, user2);
}

int32_t APP_DlgIsNot601() { return dlg_GetCurrentRequest()->dlg_id != 0x601 ? 1 : 0; }
int32_t APP_DlgIsE03() { return dlg_GetCurrentRequest()->dlg_id == 0xE03 ? 1 : 0; }

// Both ends of a range belong to it: 275 and 277 beep, 276 does not. In movie mode no dialog
// beeps.
void APP_DlgBeep(uint16_t id) {
    static const uint16_t kRanges[][2] = {
        {256, 266},   {270, 275},   {277, 281},   {779, 783},   {785, 785},   {1026, 1027}, {1029, 1030},
        {1040, 1041}, {1283, 1283}, {1286, 1287}, {1290, 1293}, {1798, 1798}, {2049, 2049}, {2819, 2821},
        {3328, 3328}, {3331, 3331}, {3333, 3333}, {3335, 3335}, {3337, 3337}, {3340, 3340}, {3343, 3343},
        {3345, 3347}, {3350, 3354}, {3356, 3360}, {3586, 3586},
    };
    if (MODE_CTRL_IsNotMovieMode() == 0) return;
    for (const auto& r : kRanges) {
        if (id >= r[0] && id <= r[1]) {
            APP_SetBeep(31, 27);
            return;
        }
    }
}

// The second argument is inverted: 0 switches the factor on, so release-lock factor 8 gets 1 for
// it. A value above 1 skips the RLOOK step but still reaches dlg_SetDispFactor, as 1.
uint32_t dlg_SetFactor(uint32_t bits, uint32_t off) {
    if ((bits & DLG_FACTOR_RLOOK) != 0 && off <= 1) {
        dlg_Setrlook(bits, off);
        APP_SetRlFactor(8, off == 0 ? 1 : 0);
    }
    return dlg_SetDispFactor(bits, off == 0 ? 0 : 1);
}
