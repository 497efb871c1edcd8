// Application events into scene events: the dispatch by source, the per-source tables, the
// handling of every event-server notification, the deferral of four codes, and the key,
// dial, remote-control and CEC tables.
#include <atomic>
#include <cstring>

#include "app/capture/rec_ctrl.h"
#include "app/core/app/app.h"
#include "app/core/app/app_evth.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/core/app_log.h"
#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/mode/mode_ctrl.h"
#include "app/sys/sys_rl.h"
#include "app/sys/sys_timer.h"
#include "app/ui/dlg.h"
#include "app/ui/rec/rec.h"
#include "platform/bytes/byte_order.h"

namespace {

constexpr uint16_t kConvLog = APP_LOG_MODULE_MAIN;
constexpr uint16_t kLocConv = 400;
// Release-lock factor set while a 0x7028 or 0x705C notice waits its delay; evth_DispatchDeferred
// clears it when the notice comes back.
constexpr uint32_t kRlFactorDeferred = 0x80000000u;
// How long a notice is held back before its record is posted to the application's own mailbox.
constexpr uint32_t kDeferMs = 100;
// Bit of the application status that capture_processing tests. While it is set, deferred notices
// are not flushed by tail, and evth_DispatchDeferred drops or postpones some of them.
constexpr uint32_t kAppStatusCaptProc = 0x10;
// Marks a key table cell for which no scene event is posted.
constexpr int32_t kNone = -1;

// Target of conv_post. evth_DispatchEvent sets it at the start of each message, so the handlers
// below need no engine parameter, but it is null until the first dispatch.
QvEngineContext* s_engine = nullptr;

void conv_post(uint32_t event) { evth_PostQvtEvent(s_engine, event); }
// A sweep's end (4302) was posted to the screens and not yet seen delivered (tsk_app).
bool s_sweep_end_posted = false;
void conv_line(const char* text, uint32_t value) { APP_LogInf(kConvLog, kLocConv, 0, value, text); }
bool capture_processing() { return (EVNT_STAT_GetAppStatus() & kAppStatusCaptProc) != 0; }

// A scene event per id: {id, event}.
struct IdRow {
    uint32_t id;
    uint32_t event;
};
// Posts the event of the first row with this id and reports whether there was one. An id without a
// row posts nothing; from_app logs that case, the other callers let it pass silently.
template <size_t N>
bool post_from(const IdRow (&rows)[N], uint32_t id) {
    for (const IdRow& row : rows) {
        if (row.id == id) {
            conv_post(row.event);
            return true;
        }
    }
    return false;
}

// ---- dial state --------------------------------------------------------------------------------

uint8_t s_dial_direction = 0;  // 0 none, 1 up, 2 down
uint8_t s_dial_pending = 0;

void dial_count_down() {
    // Stops at 0, since the unsigned count would otherwise wrap to 255.
    if (s_dial_pending > 0) --s_dial_pending;
}

// ---- deferral ------------------------------------------------------------------------------------

struct DeferSlot {
    uint16_t code;
    uint16_t value;
    std::atomic<uint8_t> timer;  // 0 none; read by the timer callback
};
DeferSlot s_deferred[4];
// Entry i belongs to s_deferred[i], so the two arrays must keep the same length and order. One
// slot per code means that at most one notice of each code is waiting.
constexpr uint16_t kDeferCodes[4] = {0x7028, 0x705C, 0x3000, 0x7033};

// A null result also answers whether a code can be deferred at all; defer_now and evth_DeferEvent
// rely on that.
DeferSlot* slot_of(uint16_t code) {
    for (int32_t i = 0; i < 4; ++i) {
        if (kDeferCodes[i] == code) return &s_deferred[i];
    }
    return nullptr;
}

// Builds the four-byte record that evth_DispatchDeferred reads back: a 0x3000 notice for jack type
// 2, state 0 becomes 00 30 02 00. The copies use the processor's byte order and the reader takes
// little-endian, so the two match on a little-endian processor. The post does not wait, because it
// runs in the timer task and also in the application task, which empties this mailbox itself.
void post_deferred(uint16_t code, uint16_t value) {
    uint8_t record[4];
    std::memcpy(record, &code, 2);
    std::memcpy(record + 2, &value, 2);
    app_PostEventNoWait(APP_SRC_APP, APP_EVT_DEFERRED, record, sizeof record);
}

void post_deferred(const DeferSlot& slot) { post_deferred(slot.code, slot.value); }

// Runs in the timer task: only posts the deferred notification. The slot lets its timer go
// (and frees it) as it posts, so a slot that holds a timer again when the record is dispatched has a newer
// notice of its code waiting (the record is stale), and a flush does not post it twice.
int32_t deferred_expired(uint8_t number) {
    // Zero marks an empty slot, so without this test a number of 0 would match each slot that has
    // nothing waiting.
    if (number == 0) return 0;
    for (DeferSlot& slot : s_deferred) {
        if (slot.timer.load() != number) continue;
        // Read before the slot is let go: the application task writes a slot only after it
        // took the slot's timer.
        uint16_t code = slot.code;
        uint16_t value = slot.value;
        uint8_t expected = number;
        // If the application task stopped or flushed the slot since the load above, the swap fails
        // and the notice is left to that side. This is what keeps a notice from being posted by
        // both.
        if (!slot.timer.compare_exchange_strong(expected, 0)) continue;
        SYS_TIMER_Stop(number);  // a one-shot timer stays allocated after its expiry
        // Posts the copies, not the slot: once the timer is let go, the application task may
        // already be writing a newer notice there.
        post_deferred(code, value);
    }
    return 0;
}

// Drops a waiting notice without posting it. Because the number is swapped out, a callback that
// runs at the same moment finds 0 and does nothing.
void stop_slot(DeferSlot* slot) {
    uint8_t timer = slot->timer.exchange(0);
    if (timer != 0) SYS_TIMER_Stop(timer);
}

// Defers a notification unless release-lock bit 0 is set; true when it was deferred (and so
// is not to be handled now).
bool defer_now(uint16_t code, const uint8_t* payload) {
    // Order of use matters to the callers: a true result has already started the delay, so this
    // must be asked only for a notice that may really wait.
    if (slot_of(code) == nullptr || (SYS_RL_GetStatus() & 1u) != 0) return false;
    evth_DeferEvent(code, payload);
    return true;
}

// ---- conversions ---------------------------------------------------------------------------------

uint8_t jack_bit(uint8_t type) { return type == 0 ? APP_JACK_USB : type == 2 ? APP_JACK_HDMI : APP_JACK_THIRD; }

// With the HDMI screen allowed, the screens get 3803 for a connection and 3804 for a removal.
// Otherwise the output is recorded as active and 13000 is posted, whichever way the state went.
void hdmi_screen(uint8_t state) {
    if (APP_IsHdmiScreenAllowed() != 0) {
        conv_post(state != 0 ? 3803 : 3804);
    } else {
        APP_SetHdmiOutState(APP_HDMI_ACTIVE);
        conv_post(13000);
    }
}

// Handles a jack report: byte 0 is the jack type, byte 1 the state, where any nonzero value counts
// as connected. The report is compared with the recorded state first, and only a real change is
// recorded and passed to the screens.
void conv_jack(const uint8_t* payload) {
    uint8_t type = payload[0];
    uint8_t state = payload[1] != 0 ? 1 : 0;
    uint8_t bit = jack_bit(type);
    bool recorded = (APP_GetJackState() & bit) != 0;
    if ((state != 0) == recorded) {
        // A report of the state already recorded (a latched edge the event manager hands on
        // again once a change ends) was marked in transit on its way here and, for USB,
        // counted busy: nothing changes, so both must go, or the jack's next change stays
        // latched and the shutter locked for good. The boot queueing clears the mark for an
        // unchanged state of any jack too.
        if (type == 0 && evth_IsBootComplete()) APP_ReleaseBusy();
        EVNT_MGR_SetAppChangeStatus(2, 0);
        return;
    }
    // Recorded before the scene event is posted, so a screen that asks for the jack state while
    // handling the event sees the new one.
    APP_SetJackState(bit, state);
    if (type == 0) {
        APP_ReleaseBusyIfLocked();
        if (state == 1) {
            conv_post(3801);
        } else {
            // Status 4096 is the 0x1000 that key_sw tests for key 16: while it is set, moving that
            // switch is recorded but not announced to the screens.
            EVNT_STAT_SetAppStatus(4096, 1, "evth_convQvtEvnt_Jack_Detect", 4343);
            // Holds back drawing in qvt_Update, unless a forced draw is asked for, so the pass
            // that delivers 3802 does not draw just because of it.
            view_SetFlags(VIEW_FLAG_USB_PULLED, 1);
            APP_SetJackFlag(1);
            conv_post(3802);
        }
    } else if (type == 1) {
        conv_post(state == 1 ? 3805 : 3806);
    } else {
        hdmi_screen(state);
    }
}

// Handles the 0x7033 report, which has its own change mark: an unchanged state ends mark 4 here,
// where conv_jack ends mark 2. A changed state is recorded under the same jack bit that conv_jack
// uses for type 2.
void conv_hdmi(uint8_t value) {
    uint8_t state = value != 0 ? 1 : 0;
    bool recorded = (APP_GetJackState() & APP_JACK_HDMI) != 0;
    if ((state != 0) == recorded) {
        EVNT_MGR_SetAppChangeStatus(4, 0);
        return;
    }
    APP_SetJackState(APP_JACK_HDMI, state);
    APP_ReleaseBusyIfLocked();
    hdmi_screen(state);
}

// The key layout of the body (backup item 0x1120400): only layout 2 has the media switch.
constexpr uint32_t kKeyLayoutItem = 0x1120400;
constexpr int32_t kKeyLayoutWithMediaSwitch = 2;

// Records a finished mount and announces it with 4021. Byte 0 tells the slot and bytes 2 and 3
// hold the mount state, little-endian.
void conv_complete_mount(const uint8_t* payload) {
    uint8_t result = payload[0];
    uint8_t media_sw = APP_GetSwitchState(APP_SW_MEDIA);
    // The media switch names the slot the camera records on; a mount of the other slot (one
    // that was under way when the switch moved) is not the camera's medium. A body without
    // the switch reads it at the first slot for ever: there the card the file server mounted,
    // in either slot, is the medium the camera records on, and the screens follow it.
    bool switched = CMN_BkupRead(kKeyLayoutItem) == kKeyLayoutWithMediaSwitch;
    // With a media switch, result 0 belongs to switch position 2 and result 1 to position 1.
    // Result 1 with the switch at 2 is ignored: nothing is recorded or posted.
    if (switched && ((result == 0 && media_sw != 2) || (result == 1 && media_sw != 1))) return;
    // The same result is stored in two numberings: result 1 gives mount type 2 and media slot 1,
    // any other result type 1 and slot 0. Type 0 is kept for no medium, as conv_complete_unmount
    // sets it.
    APP_SetMountType(result == 1 ? 2 : 1);
    APP_SetMountState(ByteOrder_ReadLE16(payload + 2));
    MODE_CTRL_NoteMediaSlot(result == 1 ? 1 : 0);
    conv_post(4021);
    evth_MountErrDlgDispReq();
    if ((APP_GetMountFlags() & 0x01) == 0) {
        dlg_SetFactor(2048, 1);
        APP_SetMountFlags(0x02, 0);
    }
}

// Undoes what a mount recorded. Type and state go to 0 before 4022 is posted, and pending dialogs
// are then dropped, since they may concern the medium that has gone.
void conv_complete_unmount() {
    APP_SetMountType(0);
    APP_SetMountState(0);
    conv_post(4022);
    dlg_ResetPending();
    dlg_EraseRequest(2);
    if ((APP_GetBootFlags() & 0x4000) != 0) APP_SetBootFlags(0x4000, 0);
}

// Each switch change is recorded with APP_SetSwitchState before its event is posted; key 20 has no
// recorded state and only posts.
void key_sw(const uint8_t* payload) {
    uint8_t key = payload[0];
    uint8_t state = payload[1];
    switch (key) {
        case 16:
            APP_SetSwitchState(APP_SW_LV_OVF, state);
            // The state is recorded and the busy state released in either case; only the
            // announcement is withheld while status bit 0x1000 is set.
            if ((EVNT_STAT_GetAppStatus() & 0x1000) == 0) conv_post(state == 0 ? 3251 : 3252);
            APP_ReleaseBusyIfLocked();
            return;
        case 17:
            APP_SetSwitchState(APP_SW_AF_MF, state);
            conv_post(state == 0 ? 3201 : 3202);
            return;
        case 18:
            APP_SetSwitchState(APP_SW_MODE_DIAL, state);
            // The twelve positions 0 to 11 map to 3451 to 3462; position 4, for example, gives
            // 3455. A higher value is recorded but not announced.
            if (state <= 11) conv_post(3451u + state);
            return;
        case 19:
            APP_SetSwitchState(APP_SW_MEDIA, state);
            dlg_ResetPending();
            APP_ReqResetBracket();
            // With USB connected or status bit 0x100 set, the switch change ends here: its mark 8
            // is cleared, the busy state released, and the recorded mount stays. Otherwise the
            // mount is forgotten at once and 3392 tells the screens, until a mount report fills it
            // in again.
            if ((APP_GetJackState() & APP_JACK_USB) != 0 || (EVNT_STAT_GetAppStatus() & 0x100) != 0) {
                EVNT_MGR_SetAppChangeStatus(8, 0);
                APP_ReleaseBusy();
            } else {
                APP_SetMountType(0);
                APP_SetMountState(0);
                conv_post(3392);
            }
            return;
        case 20: conv_post(3391); return;
        default: return;
    }
}

void key_dial(const uint8_t* payload) {
    if (payload[0] > 1) return;
    // The step byte is signed: 0x01 is one step up and posts 3401, 0xFF is -1 and posts 3402. Only
    // the sign counts, so a step of 3 also posts a single event, and a step of 0 posts none.
    auto step = static_cast<int8_t>(payload[1]);
    if (step > 0) {
        s_dial_direction = 1;
        s_dial_pending = 1;
        conv_post(3401);
    } else {
        s_dial_direction = 2;
        s_dial_pending = 1;
        if (step < 0) conv_post(3402);
    }
    dial_count_down();
}

// A key table row: key code, event of a normal and of a repeated event (-1 none).
struct KeyRow {
    uint8_t key;
    int32_t normal;
    int32_t repeated;
};

// Byte 0 of the payload is the key, and byte 2 is 1 for a repeat. In key_normal's table, key 4
// gives 3111 at first and 3113 on a repeat, while a repeat of key 0 hits kNone and posts nothing.
// A key without a row is ignored.
template <size_t N>
void key_table(const KeyRow (&rows)[N], const uint8_t* payload) {
    for (const KeyRow& row : rows) {
        if (row.key != payload[0]) continue;
        int32_t event = payload[2] == 1 ? row.repeated : row.normal;
        if (event != kNone) conv_post(static_cast<uint32_t>(event));
        return;
    }
}

void key_normal(const uint8_t* payload) {
    static const KeyRow kRows[] = {{0, 3104, kNone}, {1, 3101, kNone}, {2, 3102, kNone}, {3, 3103, kNone},
                                   {4, 3111, 3113},  {9, 3111, 3113},  {5, 3116, kNone}, {6, 3115, kNone},
                                   {7, 3064, kNone}, {8, 3065, kNone}};
    uint8_t key = payload[0];
    // Keys 2 and 3 leave the busy state as it is; the other keys of the table release it if it is
    // locked, before their event is posted.
    if (key <= 1 || (key >= 4 && key <= 9)) APP_ReleaseBusyIfLocked();
    key_table(kRows, payload);
}

// Each of the eight codes has its own pair of events, the repeated one being two above the normal
// one: key 1 gives 3121, then 3123. The codes 5, 6, 9 and 10 have rows of their own and are not
// split into two keys.
void key_cursor(const uint8_t* payload) {
    static const KeyRow kRows[] = {{1, 3121, 3123}, {2, 3124, 3126}, {8, 3127, 3129}, {4, 3130, 3132},
                                   {5, 3134, 3136}, {9, 3137, 3139}, {6, 3140, 3142}, {10, 3143, 3145}};
    key_table(kRows, payload);
}

// Keys whose press and release differ, or whose state must be remembered, are handled in the
// switch. The others fall through to the table, which looks at the repeat byte and not at the
// state byte.
void key_capture(const uint8_t* payload) {
    static const KeyRow kRows[] = {{45, 3601, kNone}, {32, 3053, kNone}, {34, 3061, 3063}, {35, 3611, 3613},
                                   {36, 3147, kNone}, {37, 3066, kNone}, {38, 3067, kNone}, {40, 3146, kNone},
                                   {42, 3148, kNone}, {46, 3133, kNone}, {47, 3149, kNone}};
    uint8_t key = payload[0];
    uint8_t state = payload[1];
    switch (key) {
        case 33: conv_post(state == 0 ? 3052 : 3051); return;
        case 39:
            APP_SetSwitchState(APP_SW_KEY39, state);
            conv_post(state == 1 ? 3351 : 3352);
            return;
        case 41:
            APP_SetSwitchState(APP_SW_KEY41, state);
            if (state == 1) APP_ReleaseBusy();
            conv_post(state == 1 ? 3361 : 3362);
            return;
        case 49:
            APP_SetSwitchState(APP_SW_KEY49, state);
            conv_post(state == 1 ? 3383 : 3384);
            return;
        // Recorded only; no scene event follows for this key.
        case 43: APP_SetSwitchState(APP_SW_KEY43, state); return;
        case 44:
            // Only states 0 and 1 are announced. The same switch also takes the values 2 and 3,
            // which the 0x7055 notification records.
            APP_SetSwitchState(APP_SW_KEY44, state);
            if (state == 1) conv_post(3381);
            else if (state == 0) conv_post(3382);
            return;
        // The release is an extra step, so this case breaks out to the table, which then posts
        // 3066.
        case 37:
            APP_ReleaseBusy();
            break;
        default: break;
    }
    key_table(kRows, payload);
}

// Remote-control keys pass one of two gates. Keys 1, 2 and 25 depend on a setting, the others on
// whether there is an output signal.
void key_remocon(const uint8_t* payload) {
    uint8_t key = payload[0];
    if (key == 1 || key == 2 || key == 25) {
        uint8_t value = 0;
        // Only the upper four bits of setting 3 count, and they must be 0xC: a value of 0xC2 lets
        // the key through, 0xB2 does not. If the setting cannot be read, the key is dropped.
        if (evth_Stg_GetValue(3, &value) == 0 && (value & 0xF0) == 0xC0) {
            conv_post(key == 1 ? 3701 : key == 2 ? 3702 : 3725);
        }
        return;
    }
    // Without an output signal none of the remaining keys reaches the screens. Keys 7, 8 and 17
    // still release the busy state, as no event will follow that could lead to it.
    if (APP_GetOutputSignalType() == 0) {
        if (key == 7 || key == 8 || key == 17) APP_ReleaseBusy();
        return;
    }
    static const KeyRow kRows[] = {{3, 3703, kNone},  {4, 3704, kNone},  {5, 3705, kNone},  {6, 3706, kNone},
                                   {7, 3707, kNone},  {8, 3708, kNone},  {9, 3709, 3710},   {16, 3711, 3712},
                                   {17, 3713, kNone}, {18, 3714, kNone}, {19, 3715, kNone}, {20, 3716, 3717},
                                   {21, 3718, 3719},  {22, 3720, 3721},  {23, 3722, 3723},  {24, 3724, kNone}};
    key_table(kRows, payload);
}

// CEC keys are ignored while a USB connection is recorded.
void key_cec(const uint8_t* payload) {
    if ((APP_GetJackState() & APP_JACK_USB) != 0) return;
    static const KeyRow kRows[] = {{2, 3752, kNone}, {3, 3753, 3754}, {4, 3755, 3756}, {5, 3757, 3758},
                                   {6, 3759, 3760}};
    uint8_t key = payload[0];
    // Keys 7 to 23 map in a row to 3761 to 3777, key 10 giving 3764, and they have no separate
    // repeat event. Keys 2 to 6 go through the table.
    if (key >= 7 && key <= 23) {
        conv_post(3761u + (key - 7));
        return;
    }
    key_table(kRows, payload);
}

void flash_change(const uint8_t* payload) {
    uint8_t type = payload[0];
    if (type > 3) return;
    // Read first, because the event depends on both the old and the new type. The last line of the
    // function stores the new type together with this previous one.
    uint8_t previous = APP_GetFlashType();
    if (type == 0) conv_post(3851);
    else if (type == 3) conv_post(3854);
    else if (type == 1) conv_post(previous == 2 ? 3855 : 3852);
    else conv_post(previous == 1 ? 3855 : 3853);
    // True only between type 3 and types 1 or 2, in either direction. Going from 3 to 1 posts 3852
    // and then 4103; a change to or from type 0 posts no 4103.
    bool mode_change = ((type == 1 || type == 2) && previous == 3) || (type == 3 && (previous == 1 || previous == 2));
    if (mode_change) conv_post(4103);
    APP_SetFlashType(type, previous);
}

void media_switch_setting_change() {
    // Does nothing at all when the item is disabled. Otherwise the three settings are written
    // before 3708, the event that remote-control key 8 also posts, so the screens find the new
    // values.
    if (!APP_IsMediaSelectItemEnabled()) return;
    evth_Stg_SetValue(207, 2);
    evth_Stg_SetValue(150, 16);
    evth_Stg_SetValue(221, 1);
    conv_post(3708);
}

// Run after the notices that end a capture step: once processing is over, waiting notices need not
// sit out the rest of their delay.
void tail() {
    if (!capture_processing()) evth_FlushDeferred();
}

// ---- the event server ------------------------------------------------------------------------------

void from_event_server(uint16_t code, const uint8_t* payload) {
    conv_line("evth_DispatchEvent_FromEventSrv eventid dmp", code);
    switch (code) {
        case 0x6000: case 0x2000: case 0x1000: case 0x4000: case 0x7004: case 0x705E: evth_ResetDialState(); break;
        default: break;
    }
    switch (code) {
        case 0x0000: {
            conv_line("evth_DispatchEvent_FromEventSrv Thermal Err!!", 0);
            APP_SetThermalErrState(static_cast<uint8_t>(ByteOrder_ReadLE32(payload)));
            uint8_t state = APP_GetThermalErrState();
            if (state >= 1 && state <= 4) {
                // The paths here that post 3302 because of a fault or a power-off set a stop cause
                // first: 7 here, 4, 6, 1, 2 or 12 elsewhere. The self-timer notice 0x800D later
                // tests that cause.
                APP_SetStopCause(7);
                conv_post(4191);
                conv_post(3302);
            } else if (state == 5) {
                conv_post(4192);
            } else if (state == 6) {
                // State 6 is the one thermal state here that posts two events without a stop, 4196
                // first and then 4194.
                conv_post(4196);
                conv_post(4194);
            } else if (state == 7) {
                conv_post(4193);
            } else if (state == 8) {
                conv_post(4195);
            }
            return;
        }
        case 0x0002:
            APP_SetCaErrorByte(payload[0]);
            APP_SetStopCause(4);
            conv_post(4402);
            conv_post(3302);
            return;
        case 0x0003:
            APP_SetStopCause(6);
            conv_post(4163);
            conv_post(3302);
            return;
        case 0x0004:
            conv_line("---Fake Battery Notify---", 0);
            evth_SetFakeBatteryStatus(payload);
            APP_SetStopCause(6);
            conv_post(4162);
            conv_post(3302);
            return;
        case 0x1000:
            // The switch state is recorded for any key of this group, but only key 48 goes on to
            // post the on event 3301 or the off event 3302.
            APP_SetSwitchState(APP_SW_MAIN, payload[1]);
            if (payload[0] != 48) return;
            if (payload[1] == 1) {
                conv_post(3301);
            } else {
                APP_SetStopCause(1);
                conv_post(3302);
            }
            return;
        case 0x2000: key_sw(payload); return;
        case 0x3000:
            // A report with state 1 is handled at once; other states wait 100 ms unless
            // release-lock bit 0 is set. The state is tested first because defer_now already
            // starts the delay.
            if (payload[1] != 1 && defer_now(code, payload)) return;
            conv_jack(payload);
            return;
        case 0x4000: key_capture(payload); return;
        case 0x5000:
            key_dial(payload);
            // Done for each dial notice, also one that key_dial ignored: the notification entry
            // counted it up, and a missing step down would leave the count too high. The cursor
            // notice 0x9000 does the same.
            app_PendingDialCursorDown();
            return;
        case 0x6000: key_normal(payload); return;
        case 0x6001: conv_post(3807); return;
        case 0x7004:
        case 0x705E:
            // The mark set by 0x7047 ends with the next mount or unmount report, before that
            // report is handled, even if the mount then turns out to be for the other slot.
            APP_SetMark7047(0);
            conv_complete_mount(payload);
            return;
        case 0x7005:
            APP_SetMark7047(0);
            conv_complete_unmount();
            return;
        case 0x7009:
            if (payload[0] <= 9) conv_post(4111u + payload[0]);
            return;
        case 0x7011: {
            // The two tables are indexed by the payload, and the middle values are crossed over:
            // payload 1 gives state 2 and event 4083, payload 2 gives state 1 and event 4082.
            static const uint8_t kState[4] = {0, 2, 1, 3};
            static const uint32_t kEvent[4] = {4081, 4083, 4082, 4084};
            if (payload[0] > 3) return;
            APP_SetVhState(kState[payload[0]]);
            conv_post(kEvent[payload[0]]);
            return;
        }
        case 0x7012: conv_post(payload[0] == 1 ? 4091 : 4092); return;
        case 0x7017:
            conv_post(4053);
            tail();
            return;
        case 0x7028:
            if (defer_now(code, payload)) return;
            APP_SetStopCause(2);
            conv_post(3302);
            return;
        case 0x702E:
            APP_SetCaptRemain(ByteOrder_ReadLE32(payload));
            conv_post(4062);
            return;
        case 0x7031: {
            APP_SetBatteryInfo(payload);
            // One battery of type 4 among the two is enough to post 4164 instead of 4165.
            bool fake = APP_GetBatteryInfo(0)->type == 4 || APP_GetBatteryInfo(1)->type == 4;
            conv_post(fake ? 4164 : 4165);
            return;
        }
        case 0x7033:
            if (defer_now(code, payload)) return;
            conv_hdmi(payload[0]);
            return;
        case 0x7034:
            // While USB is connected the request is not carried out. Its change mark 32 still has
            // to be cleared, since no later step of this path would end it.
            if ((APP_GetJackState() & APP_JACK_USB) != 0) {
                EVNT_MGR_SetAppChangeStatus(32, 0);
                return;
            }
            APP_SetStopCause(12);
            conv_post(3302);
            return;
        case 0x7035: key_cec(payload); return;
        case 0x7037: conv_post(payload[0] == 0 ? 4245 : 4246); return;
        case 0x703C:
            APP_SetMountState(3);
            conv_post(4023);
            return;
        case 0x7042:
            if (payload[0] > 1) return;
            APP_SetAsHwStatus(payload[0]);
            conv_post(payload[0] == 0 ? 4201 : 4202);
            return;
        case 0x7047:
            APP_SetMark7047(1);
            app_Rec_OnMediaNotify();
            return;
        case 0x704F: {
            uint16_t value = ByteOrder_ReadLE16(payload);
            // Keeps bit 1 and moves bit 2 down to bit 0: 6 becomes 3, 4 becomes 1 and 2 stays 2. A
            // value of 1 has neither bit, gives 0 and posts 4212.
            uint8_t g = static_cast<uint8_t>((value & 2) | ((value >> 2) & 1));
            APP_SetRlInfo(g);
            conv_post(g != 0 ? 4211 : 4212);
            return;
        }
        case 0x7055: APP_SetSwitchState(APP_SW_KEY44, payload[0] == 0 ? 3 : 2); return;
        case 0x705C:
            if (defer_now(code, payload)) return;
            media_switch_setting_change();
            return;
        case 0x8000: {
            // The flush only posts records to the mailbox, so the waiting notices are dispatched
            // in later passes, after the event posted below.
            evth_FlushDeferred();
            // The sweep's start only for a capture that capture control took as a sweep: a plain
            // shot at the sweep's dial ends as a shot, and the sweep's state would wait for good.
            uint8_t mode = app_Rec_GetRecMode();
            // Capture control is asked last, and only when the flag is 0 and the recording mode is
            // 80 or 57. Any other capture posts 4051.
            const bool sweep = APP_GetCwbFlag() == 0 && (mode == 80 || mode == 57) && REC_CAM_SweepStarted() != 0;
            conv_post(sweep ? 4301 : 4051);
            return;
        }
        case 0x8001:
            conv_post(4052);
            tail();
            return;
        case 0x8003:
            if (payload[0] == 1) {
                APP_SetEyeState(1);
                // Run after the eye state is stored, so the check works with the new state.
                APP_DisplayCheck();
            } else {
                APP_SetEyeState(0);
                APP_SetScreenStateBit(2, 0);
            }
            conv_post(payload[0] == 1 ? 4071 : 4072);
            return;
        case 0x8004: key_remocon(payload); return;
        case 0x800D:
            if (payload[0] != 1) {
                conv_post(4102);
            } else if (APP_GetStopCause() != 0) {
                APP_SelfTimerCancel();
            } else {
                conv_post(4101);
            }
            return;
        case 0x800E: flash_change(payload); return;
        case 0x801A:
            conv_line("evth_DispatchEvent_3rdLens_Change", 0);
            conv_post(3860);
            return;
        case 0x801D: app_Rec_SetConstRemain(ByteOrder_ReadLE32(payload)); return;
        case 0x8026:
        case 0x8028:
        case 0x8029:
            conv_post(code == 0x8026 ? 4054 : code == 0x8028 ? 4302 : 4303);
            // Noted for evth_AfterUpdate, which waits until the engine's queue is empty before it
            // asks capture control for the owed stitch.
            if (code == 0x8028) s_sweep_end_posted = true;
            tail();
            return;
        case 0x9000:
            key_cursor(payload);
            app_PendingDialCursorDown();
            return;
        default: {
            // Notifications that need no payload and no recorded state, only an event. New ones of
            // that kind belong in this table.
            static const IdRow kSimple[] = {{0x700C, 4135}, {0x700D, 4131}, {0x700E, 4132}, {0x700F, 4134},
                                            {0x7010, 4133}, {0x702D, 4063}, {0x702F, 4151}, {0x7030, 4152},
                                            {0x7039, 4070}, {0x7040, 4069}, {0x7041, 4067}, {0x7044, 4403},
                                            {0x7048, 4073}, {0x704A, 4235}, {0x7053, 4523}, {0x7054, 4524},
                                            {0x705A, 4525}, {0x705B, 4526}, {0x8014, 4061}, {0x8023, 4064},
                                            {0x8024, 4065}, {0x8025, 4066}};
            post_from(kSimple, code);
            return;
        }
    }
}

// ---- the other sources --------------------------------------------------------------------------------

// The application's own events by name, as its information line gives them.
struct AppEventName {
    uint16_t id;
    const char* line;
};
const AppEventName kAppEventNames[] = {
    {0, "evth_DispatchEvent_FromApp Draw Update Finish"},
    {3, "evth_DispatchEvent_FromApp Image Ctrl Finish"},
    {5, "evth_DispatchEvent_FromApp Dial Continue"},
    {12, "evth_DispatchEvent_FromApp DDS Start"},
    {13, "evth_DispatchEvent_FromApp DDS Finish"},
    {18, "evth_DispatchEvent_FromApp Dlg Timeout or Dlg ProgUpdateFin"},
    {19, "evth_DispatchEvent_FromApp Dlg Timeout or Dlg ProgUpdateFin"},
    {22, "evth_DispatchEvent_FromApp Arev Timeout"},
    {33, "evth_DispatchEvent_FromApp Slideshow Timeout"},
    {34, "evth_DispatchEvent_FromApp Play Dlg Timeout"},
    {35, "evth_DispatchEvent_FromApp Draw Zoom Rate Finish"},
    {36, "evth_DispatchEvent_FromApp Draw Zoom Window Finish"},
    {37, "evth_DispatchEvent_FromApp InvDlg Timeout"},
    {38, "evth_DispatchEvent_FromApp HelpGuide Start"},
    {39, "evth_DispatchEvent_FromApp HelpGuide Timeout"},
    {40, "evth_DispatchEvent_FromApp Debug Dlg Draw Req"},
    {41, "evth_DispatchEvent_FromApp Debug Movie Play Pause Timeout"},
    {42, "evth_DispatchEvent_FromApp Debug Movie Play Dec Err Timeout"},
};

// Serves three sources, APP_SRC_APP, APP_SRC_APP2 and APP_SRC_DDS, so an id means the same from
// each of them. The source itself is only passed on with the dialog timer events.
void from_app(uint16_t source, uint16_t id, const uint8_t* payload) {
    // The id first, as every source's line gives it, then the event's name where it has one.
    conv_line("evth_DispatchEvent_FromApp eventid dmp", id);
    for (const AppEventName& n : kAppEventNames) {
        if (n.id == id) conv_line(n.line, 0);
    }
    static const IdRow kRows[] = {{3, 8313},  {12, 6701}, {13, 6702}, {22, 4614}, {33, 4617}, {34, 4618},
                                  {35, 4213}, {36, 4214}, {37, 4220}, {38, 4230}, {39, 4231}, {40, 15000},
                                  {41, 8440}, {42, 8441}, {43, 7438}, {52, 12418}};
    switch (id) {
        case APP_EVT_DRAW_UPDATE_FIN:
            conv_post(4601);
            if (s_dial_pending != 0) APP_PostEvent(APP_SRC_APP, APP_EVT_DIAL_CONTINUE, nullptr, 0);
            return;
        case APP_EVT_DIAL_CONTINUE:
            if (s_dial_pending != 0) {
                conv_post(s_dial_direction == 1 ? 3401 : 3402);
                dial_count_down();
            }
            return;
        case APP_EVT_TICK:
            // The expired one-shot timer is still allocated, so it is stopped here to free it. The
            // app_SetTimer call at the end of the same pass can then start the next one.
            app_KillTimer();
            // With an application flag set the tick does not ask for a redraw, but the engine
            // still receives the tick event.
            if (APP_GetAppFlag() == 0) view_SetFlags(VIEW_FLAG_TICK, 1);
            conv_post(EVTH_EVENT_TICK);
            return;
        case 18:
        case 19: {
            // The dialog code takes a whole message, so one is rebuilt here. Byte 0 of the payload
            // is the sequence number of the timer that ran out.
            DlgTimerEventMsg event{};
            event.type = APP_MSG_EVENT;
            event.source = source;
            event.event_id = id;
            event.sequence = payload[0];
            dlg_TimerEvent(&event);
            return;
        }
        case APP_EVT_DEFERRED: evth_DispatchDeferred(payload); return;
        case APP_EVT_MUTE_RETRY: APP_MuteRetry(); return;
        case DLG_APP_EVENT_REQUEST: dlg_TakeForwardedRequest(payload); return;
        default:
            if (!post_from(kRows, id)) conv_line("evth_DispatchEvent_FromApp unexpected switch root", id);
            return;
    }
}

// Mode control reports a finished change. For ids 0, 2 and 5 the MODE_CHANGE view flag and the
// matching application flag are cleared before the event is posted; while that view flag is set,
// qvt_Update draws only when forced.
void from_mode(uint16_t id) {
    conv_line("evth_DispatchEvent_FromModeSrv eventid dmp", id);
    switch (id) {
        case 0:
            conv_line("evth_DispatchEvent_FromModeSrv APP Chg Fin", 0);
            view_SetFlags(VIEW_FLAG_MODE_CHANGE, 0);
            APP_SetAppFlag(APP_FLAG_APP_CHANGE, 0);
            conv_post(4011);
            return;
        case 1: conv_line("evth_DispatchEvent_FromModeSrv Dev Chg Fin", 0); conv_post(4018); return;
        case 2:
            conv_line("evth_DispatchEvent_FromModeSrv USB Out Fin", 0);
            view_SetFlags(VIEW_FLAG_MODE_CHANGE, 0);
            APP_SetAppFlag(APP_FLAG_USB_OUT, 0);
            conv_post(4013);
            return;
        case 3: conv_line("evth_DispatchEvent_FromModeSrv Mute Ctrl Fin", 0); conv_post(4014); return;
        case 4: conv_line("evth_DispatchEvent_FromModeSrv Dev Ctrl Fin", 0); conv_post(4015); return;
        case 5:
            conv_line("evth_DispatchEvent_FromModeSrv OVF/LV Chg Fin", 0);
            view_SetFlags(VIEW_FLAG_MODE_CHANGE, 0);
            APP_SetAppFlag(APP_FLAG_LV_CHANGE, 0);
            conv_post(4016);
            return;
        case 7: conv_line("evth_DispatchEvent_FromModeSrv Yuv_Mute Fin", 0); conv_post(4020); return;
        default: conv_line("evth_DispatchEvent_FromModeSrv unexpected switch root", id); return;
    }
}

void from_mpr(uint16_t id, const uint8_t* payload) {
    conv_line("evth_DispatchEvent_FromMprSrv eventid dmp", id);
    // Id 2 is a carrier: the real code is the 32-bit word at byte 4 of the payload, and only three
    // codes are passed on.
    if (id == 2) {
        static const IdRow kWord[] = {{0x8001, 16500}, {0x8002, 16501}, {0x8006, 16505}};
        post_from(kWord, ByteOrder_ReadLE32(payload + 4));
        return;
    }
    struct Range {
        uint32_t first, last, event;
    };
    // Consecutive ids map to consecutive events from the row's first one: id 7 lies in 4 to 10 and
    // gives 16050 + 3 = 16053, and 0x8009 gives 16552. An id outside the ranges posts nothing.
    static const Range kRanges[] = {{1, 1, 16000},           {3, 3, 16002},           {4, 10, 16050},
                                    {11, 11, 16070},         {12, 12, 16071},         {13, 15, 16101},
                                    {16, 19, 16150},         {20, 30, 16200},         {0x8003, 0x8003, 16502},
                                    {0x8004, 0x8004, 16503}, {0x8005, 0x8005, 16504}, {0x8007, 0x8010, 16550},
                                    {0x8011, 0x8015, 16580}, {0x8016, 0x8016, 16600}, {0x8017, 0x8017, 16601},
                                    {0x8018, 0x8018, 16650}, {0x8019, 0x8019, 16651}, {0x801A, 0x801A, 16700},
                                    {0x801B, 0x801B, 16701}};
    for (const Range& r : kRanges) {
        if (id >= r.first && id <= r.last) {
            conv_post(r.event + (id - r.first));
            return;
        }
    }
}

}  // namespace

// ---- interface -------------------------------------------------------------------------------------------

namespace {
// The slot's delay started again; false when the timer manager refused it.
bool start_delay(DeferSlot* slot) {
    SysTimerSetting setting{SYS_TIMER_MODE_ONCE, kDeferMs};
    uint8_t number = 0;
    if (SYS_TIMER_Start(&setting, deferred_expired, &number) != SYS_TIMER_OK) return false;
    // Stored only after a successful start. On a refusal the slot keeps its 0 if the caller had
    // emptied it, so a record posted directly is not taken for stale.
    slot->timer.store(number);
    return true;
}
}  // namespace

// Puts a notice into its slot and starts the delay. A code without a slot is ignored.
void evth_DeferEvent(uint16_t code, const uint8_t* payload) {
    DeferSlot* slot = slot_of(code);
    if (slot == nullptr) return;
    if (code == 0x7028 || code == 0x705C) SYS_RL_Set(kRlFactorDeferred, SYS_RL_MODE_SET);
    // A second notification within the delay keeps only its own value.
    stop_slot(slot);
    // Written only after stop_slot has taken the timer, because the callback reads code and value
    // while the slot still holds its number.
    slot->code = code;
    // The jack and HDMI notices keep their first two payload bytes; the other two codes need no
    // value, and their payload is not read.
    slot->value = code == 0x3000 || code == 0x7033 ? ByteOrder_ReadLE16(payload) : 0;
    if (!start_delay(slot)) {
        APP_LogErr(kConvLog, kLocConv, 14, code);
        // Without a timer the notice is posted straight away: it loses its delay but still takes
        // the same way through the mailbox.
        post_deferred(*slot);
    }
}

// Ends the delay of each waiting notice early. Taking the number first means that a notice whose
// timer has just expired is left to the callback.
void evth_FlushDeferred() {
    for (DeferSlot& slot : s_deferred) {
        uint8_t timer = slot.timer.exchange(0);
        if (timer == 0) continue;
        SYS_TIMER_Stop(timer);
        post_deferred(slot);
    }
}

void evth_DispatchDeferred(const uint8_t* record) {
    uint16_t code = ByteOrder_ReadLE16(record);
    uint16_t value = ByteOrder_ReadLE16(record + 2);
    // A newer notice of the code waits its own delay: this record is stale, the newer one
    // comes with that delay.
    if (DeferSlot* slot = slot_of(code); slot != nullptr && slot->timer.load() != 0) return;
    // Restores the two payload bytes so that the ordinary handlers can be used: value 0x0002
    // becomes 02 00, jack type 2 with state 0.
    uint8_t payload[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    switch (code) {
        case 0x3000: conv_jack(payload); return;
        case 0x7028:
            // Cleared before the processing test, so the lock factor also goes when the notice is
            // dropped because a capture is being processed.
            SYS_RL_Set(kRlFactorDeferred, SYS_RL_MODE_CLEAR);
            if (!capture_processing()) {
                APP_SetStopCause(2);
                conv_post(3302);
            }
            return;
        case 0x7033:
            // Under a shot's processing the output does not change. The report came marked
            // in transit (application-change bit 4, under which the event manager holds the
            // jacks' later reports and the main switch), and only the output's change ends
            // that mark: recorded and dropped here, it was never handed on, and the USB cable
            // and the off waited for good. The report waits its delay again instead, until the
            // processing has ended, and is then handled as any other (a newer one replaces it).
            // Only when no delay can be started is it recorded as it stands.
            if (capture_processing()) {
                if (DeferSlot* slot = slot_of(code)) {
                    // The record was found not to be stale, so the slot holds no timer and may be
                    // written here. Its code is still the one stored when the notice was first
                    // deferred.
                    slot->value = value;
                    if (start_delay(slot)) return;
                }
                APP_SetJackState(APP_JACK_HDMI, payload[0] != 0 ? 1 : 0);
                if (payload[0] == 1) APP_ReleaseBusy();
            } else {
                conv_hdmi(payload[0]);
            }
            return;
        case 0x705C:
            SYS_RL_Set(kRlFactorDeferred, SYS_RL_MODE_CLEAR);
            // The lock factor is released in any case, but the settings are left alone if a
            // capture is still being processed.
            if (!capture_processing()) media_switch_setting_change();
            return;
        default: return;
    }
}

// Forgets the waiting notices: their timers are stopped and nothing is posted, unlike
// evth_FlushDeferred.
void evth_ResetDeferred() {
    for (DeferSlot& slot : s_deferred) stop_slot(&slot);
}

void evth_ResetDialState() {
    s_dial_direction = 0;
    s_dial_pending = 0;
}

// Called by app_Step after each update. An empty queue shows that the posted sweep end has been
// delivered; until then the flag stays and the next pass looks again. It is cleared before the
// request, so one posted sweep end leads to one request.
void evth_AfterUpdate(QvEngineContext* engine) {
    if (!s_sweep_end_posted || QvEngineContext_GetQueuedEvents(engine) != 0) return;
    s_sweep_end_posted = false;
    REC_CAM_AskOwedStitch();
}

// Entry point for application events. The message starts with the source and the id, two
// little-endian bytes each, and the payload follows from byte 4.
void evth_DispatchEvent(const uint8_t* message, QvEngineContext* engine) {
    if (message == nullptr) return;
    s_engine = engine;
    uint16_t source = ByteOrder_ReadLE16(message);
    uint16_t id = ByteOrder_ReadLE16(message + 2);
    const uint8_t* payload = message + 4;
    // Until the boot is complete, events of every source go to the boot queueing and none is
    // converted here.
    if (!evth_IsBootComplete()) {
        evth_BootEventQueueing(source, id, payload);
        return;
    }
    switch (source) {
        case APP_SRC_APP:
        case APP_SRC_APP2:
        case APP_SRC_DDS: from_app(source, id, payload); return;
        case APP_SRC_EVNT: from_event_server(id, payload); return;
        case APP_SRC_REC: {
            conv_line("evth_DispatchEvent_FromRec eventid dmp", id);
            static const IdRow kRows[] = {{25, 4019}, {27, 4660}, {28, 4661}};
            post_from(kRows, id);
            return;
        }
        case APP_SRC_PLAY: {
            conv_line("evth_DispatchEvent_FromPlaySrv eventid dmp", id);
            // Ids 50 and 51 share event 8361; the screens cannot tell them apart.
            static const IdRow kRows[] = {{44, 8358}, {45, 8359}, {46, 8360}, {47, 8362},
                                          {48, 8363}, {49, 8364}, {50, 8361}, {51, 8361}};
            post_from(kRows, id);
            return;
        }
        case APP_SRC_MODE: from_mode(id); return;
        case APP_SRC_STG: {
            conv_line("evth_DispatchEvent_FromStgSrv eventid dmp", id);
            static const IdRow kRows[] = {{9, 4651}};
            post_from(kRows, id);
            return;
        }
        case APP_SRC_FILE: {
            conv_line("evth_DispatchEvent_FromFileSrv eventid dmp", id);
            static const IdRow kRows[] = {{1, 4611},  {2, 4613},  {3, 8313},  {6, 4650},  {7, 4240},  {10, 4652},
                                          {14, 4653}, {15, 4654}, {20, 4655}, {21, 4656}, {23, 4657}, {24, 4658},
                                          {26, 4659}, {29, 4520}, {30, 4521}, {31, 4522}, {32, 4616}};
            post_from(kRows, id);
            return;
        }
        case APP_SRC_MPR: from_mpr(id, payload); return;
        case APP_SRC_EF: {
            conv_line("evth_DispatchEvent_FromEfSrv eventid dmp", id);
            static const IdRow kRows[] = {{0x704D, 4024}};
            post_from(kRows, id);
            return;
        }
        // An event of an unknown source is dropped without a log line.
        default: return;
    }
}
