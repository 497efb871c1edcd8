// The built-in flash (charge, pop-up, flash lock, AF assist) as bits of the status-B record,
// and the external flash (attach state, charge, type, the strobe link).
#include <atomic>
#include <cstdio>
#include <cstring>

#include "app/capture/rec_shoot.h"
#include "app/capture/rec_cam_shared.h"
#include "app/extif/extif_ops.h"
#include "app/stg/stg.h"
#include "app/sys/sys_sound.h"
#include "app/sys/sys_timer.h"

// fl_printf: the flash flash_trace switch of the "Rec Menu Table" (capture storage defines it).

namespace {

// A charged flash rests in status 1 for two minutes; then command 71 raises event 11, which
// requests the charge again.
constexpr uint32_t kChargeHoldMs = 120000;
// How long the assist stays in state 2 after it is no longer wanted, so that a new request within
// ten seconds finds it still on.
constexpr uint32_t kAssistTimeoutMs = 10000;
// These commands are posted from this module to its own handlers: 71 and 72 by the timer
// callbacks, 75 after a completed charge, 119 to replay a completion that was held back.
constexpr uint32_t kCmdChargeTimeout = 71;
constexpr uint32_t kCmdAssistTimeout = 72;
constexpr uint32_t kCmdChargeDone = 75;
constexpr uint32_t kCmdChargeComp = 119;
constexpr uint8_t kNoTimer = SYS_TIMER_NULL;
constexpr uint32_t kSoundLinkBit = 2;

// A time-out command carries the sequence of its start. Together with the number this lets the
// handler drop one that was already queued when the timer was stopped or started again.
struct Timer {
    uint8_t number;    // kNoTimer when not running
    uint8_t sequence;  // 1..255, increased before each start
};

// Status is the centre of this record: the inputs become events for rec_cam_FlashCtrl, which picks
// the next status, and rec_cam_SetChargeStatus alone changes it and drives the charge bit and the
// hold timer.
struct FlashData {
    uint8_t status;         // 0 off, 1 charged and holding, 2 charge requested, 3 kept charging
    uint8_t owner;          // 1 built-in, 2 external flash attached
    uint8_t fire;           // 0..2
    uint8_t assist;         // 0 off, 1 on, 2 on until the time-out
    // Set by event 14 and cleared by event 13; while set it counts as a wanted assist even with
    // `assist` at 0.
    uint8_t lingering;
    uint8_t key_state;      // command 24
    uint8_t ext_state;      // command 28: 0 none, 1, 2 attached
    uint8_t ext_charge;     // command 66
    uint8_t charge_info;    // command 67
    uint8_t comp_pending;   // a completion arrived while the status was 3
    uint8_t link;           // the strobe link flag (command 114)
    Timer hold;
    Timer assist_timer;
};
FlashData s_fl{};

// The sequence numbers of the running timers, read by their callbacks on the timer task.
std::atomic<uint8_t> s_hold_sequence{0};
std::atomic<uint8_t> s_assist_sequence{0};

void flash_trace(const char* format, int a = 0, int b = 0) {
    if (fl_printf == 1) std::printf(format, a, b);
}

void flash_set_setting(int32_t id, uint8_t value) {
    if (rec_cam_GetSetting(id) != value) STG_SetValue(STG_MODE_EFFECTIVE, id, value);
}

// Assist state 2 counts as wanted too, so charging is kept up until the time-out; with fire 0
// nothing is wanted.
bool flash_assist_wanted() { return s_fl.fire != 0 && (s_fl.assist != 0 || s_fl.lingering == 1); }

void set_charge_bit(uint8_t on) {
    // The camera parameters are sent again when the bit really changes, not on each repeat.
    if (rec_cam_ParamBits().charge_request == on) return;
    rec_cam_ParamBits().charge_request = on;
    rec_cam_UpdateCamParam();
}

// Called from the timer callbacks, so it just posts: the flash state is then changed on
// tsk_rec_cam and not on the timer task.
int32_t post_timeout(uint32_t command, uint8_t sequence) {
    RecCamCmd record;
    rec_ctrl_ClearCmd(&record);
    record.id = command;
    record.param[0] = sequence;
    return REC_CAM_PostCmd(&record);
}

int32_t on_hold_timeout(uint8_t) { return post_timeout(kCmdChargeTimeout, s_hold_sequence); }
int32_t on_assist_timeout(uint8_t) { return post_timeout(kCmdAssistTimeout, s_assist_sequence); }

void timer_stop(Timer* t) {
    // Makes a second stop harmless. Clearing the number below also tells the time-out handlers to
    // ignore a command still in the queue.
    if (t->number == kNoTimer) return;
    SYS_TIMER_Stop(t->number);
    t->number = kNoTimer;
}

void timer_start(Timer* t, uint32_t ms, SysTimerCallback callback, std::atomic<uint8_t>* published) {
    timer_stop(t);
    // Runs 254, 255, 1 and skips 0. It is published before the timer starts, so that even an
    // immediate callback reads the new number.
    t->sequence = static_cast<uint8_t>(t->sequence == 255 ? 1 : t->sequence + 1);
    *published = t->sequence;
    SysTimerSetting s{SYS_TIMER_MODE_ONCE, ms};
    uint8_t number = kNoTimer;
    // If the start fails the number stays kNoTimer and no time-out follows, so the state lasts
    // until another event changes it.
    if (SYS_TIMER_Start(&s, callback, &number) == SYS_TIMER_OK) t->number = number;
}

void start_charge() {
    // Status 3 needs both a flash mode other than 1 and a wanted assist; otherwise an ordinary
    // charge is requested.
    rec_cam_SetChargeStatus(rec_cam_GetSetting(STG_PARAM_ID_FLASH_MODE) != 1 && flash_assist_wanted() ? 3 : 2);
}

void set_assist(uint8_t request) {
    if (request == s_fl.assist) return;
    // Stored before rec_cam_FlashCtrl runs, because events 6 and 7 decide by flash_assist_wanted,
    // which reads it.
    s_fl.assist = request;
    if (request == 2) {
        // State 2 raises no event: the charge status stays as it is while the time-out runs.
        timer_start(&s_fl.assist_timer, kAssistTimeoutMs, on_assist_timeout, &s_assist_sequence);
    } else {
        timer_stop(&s_fl.assist_timer);
        rec_cam_FlashCtrl(request == 1 ? 6 : 7);
    }
}

// The shared sound-control byte tells the companion whether the external flash is linked.
void report_linked(uint8_t linked) { SOUND_CTRL_SetHostBit(kSoundLinkBit, linked); }

void strobe(bool in) {
    ExtifCbReq request{nullptr};
    if (in) EXTIF_REC_CamStrobeIn(&request);
    else EXTIF_REC_CamStrobeOut(&request);
}

void ext_flash_setting(uint8_t value) {
    // Value 1 without a link sends nothing more. Another value with a link just reports the link,
    // and without one it takes the strobe out and reports it unlinked.
    flash_set_setting(STG_PARAM_ID_EXT_FLASH, value);
    if (value == 1) {
        if (s_fl.link) {
            strobe(true);
            report_linked(1);
        }
    } else if (s_fl.link) {
        report_linked(1);
    } else {
        strobe(false);
        report_linked(0);
    }
}

}  // namespace

int32_t rec_cam_FlashCtrl(uint32_t event) {
    if (event > 14) return 3;
    // Each event acts from certain statuses and is ignored in the others, so callers may raise one
    // without checking first. Only an event above 14 is refused with 3.
    uint8_t st = s_fl.status;
    uint32_t state = rec_ctrl_GetState();
    switch (event) {
        case 0:
        case 4:
            if (st != 0) rec_cam_SetChargeStatus(0);
            break;
        case 1:
            // Event 1 needs the built-in flash as owner, whereas event 5 asks for a capture state
            // of 1 to 5 or 12; both start from status 0.
            if (st == 0 && s_fl.owner == 1) start_charge();
            break;
        case 5:
            if (st == 0 && ((state >= 1 && state <= 5) || state == 12)) start_charge();
            break;
        case 2:
        case 8:
            if (st == 3) rec_cam_SetChargeStatus(2);
            break;
        case 3:
        case 9:
            // From status 1 without a wanted assist this goes to 2, which ends the hold and
            // requests the charge anew.
            if (st == 1 || st == 2) rec_cam_SetChargeStatus(flash_assist_wanted() ? 3 : 2);
            break;
        case 6:
            if ((st == 1 || st == 2) && flash_assist_wanted()) rec_cam_SetChargeStatus(3);
            break;
        case 7:
        case 10:
            // Keeping the charge ends when nothing wants it any more; an assist in state 2 or the
            // lingering flag still holds status 3.
            if (st == 3 && !flash_assist_wanted()) rec_cam_SetChargeStatus(2);
            break;
        case 11:
            if (st == 1) rec_cam_SetChargeStatus(2);
            break;
        case 12:
            if (st == 2) rec_cam_SetChargeStatus(1);
            break;
        case 13:
            // The flag changes first because event 7 tests it through flash_assist_wanted; the
            // nested call goes one level deep.
            s_fl.lingering = 0;
            return rec_cam_FlashCtrl(7);
        case 14:
            s_fl.lingering = 1;
            return rec_cam_FlashCtrl(6);
    }
    flash_trace("CTRL_CHG_STATUS[%d]\n", s_fl.status);
    return 0;
}

int32_t rec_cam_SetChargeStatus(uint8_t status) {
    if (status > 3) return 3;
    uint8_t old = s_fl.status;
    if (status == old) return 0;
    // Set before the actions below, since switching the assist off raises event 7. That event must
    // find status 0; finding the old 3, it could ask for a charge again.
    s_fl.status = status;
    flash_trace("CHG_STATUS[%d -> %d]\n", old, status);
    // Actions for leaving the old status come before those for entering the new one, so going from
    // 3 to 2 first drops the charge bit and then raises it again.
    if (old == 1) timer_stop(&s_fl.hold);
    if (old == 3) {
        flash_trace("FLKEEP=%d\n", 0);
        set_charge_bit(0);
    }
    switch (status) {
        case 0:
            rec_cam_FlashAssistOff();
            flash_trace("FLCHG_STOP\n");
            set_charge_bit(0);
            break;
        case 1: timer_start(&s_fl.hold, kChargeHoldMs, on_hold_timeout, &s_hold_sequence); break;
        case 2:
            // A charge completed during status 3 is not requested again. Command 119 replays the
            // completion: its handler posts 75 and clears the flag, and 75 raises event 12, which
            // moves status 2 to 1 and starts the hold.
            if (s_fl.comp_pending) {
                RecCamCmd record;
                rec_ctrl_ClearCmd(&record);
                record.id = kCmdChargeComp;
                record.param[1] = 1;
                REC_CAM_PostCmd(&record);
            } else {
                flash_trace("FLCHG_REQ\n");
                set_charge_bit(1);
            }
            break;
        case 3:
            flash_trace("FLKEEP=%d\n", 1);
            set_charge_bit(1);
            break;
    }
    return 0;
}

void rec_cam_FlashAssist(uint8_t wanted) {
    // Going from wanted to not wanted leads to state 2 and its time-out; a new request in that
    // time returns to 1 and stops the timer. Repeated requests to end it do not restart the
    // time-out.
    if (wanted && (s_fl.assist == 0 || s_fl.assist == 2)) set_assist(1);
    else if (!wanted && s_fl.assist == 1) set_assist(2);
}

void rec_cam_FlashAssistOff() {
    // Ends just the trailing state; an assist that is still wanted (1) stays on when charging
    // stops.
    if (s_fl.assist == 2) set_assist(0);
}

void rec_cam_FlashLockRequest() {
    // The lock belongs to the built-in flash, so the request is ignored while an external flash is
    // the owner.
    if (s_fl.owner != 1) return;
    rec_cam_ParamBits().flash_lock_pulse = 1;
    rec_cam_UpdateCamParam();
}

void rec_cam_ExtFlashReset() {
    s_fl.ext_state = 0;
    s_fl.owner = 1;
    // Starts a charge if the status is 0 and the capture state allows it. The setting is then
    // written directly, without the strobe and link reports of ext_flash_setting.
    rec_cam_FlashCtrl(5);
    flash_set_setting(STG_PARAM_ID_EXT_FLASH, 1);
}

uint8_t rec_cam_FlashOwner() { return s_fl.owner; }
uint8_t rec_cam_FlashKeyState() { return s_fl.key_state; }
uint8_t rec_cam_ExtFlashState() { return s_fl.ext_state; }
void rec_cam_SetStrobeLink(uint8_t linked) { s_fl.link = linked; }
uint8_t REC_CAM_GetFlashChargeStatus() { return s_fl.status; }
uint8_t rec_cam_GetExtChargeByte() { return s_fl.ext_charge; }
void rec_cam_GetFlashInfo(uint8_t* out5) {
    if (out5 != nullptr) rec_cam_FlashDispInfo(out5);
}
void rec_cam_SetFlashAfAssist(uint8_t on) { rec_cam_FlashAssist(on); }

void rec_cam_FlashDispInfo(uint8_t out[5]) {
    uint8_t mode = rec_cam_GetSetting(STG_PARAM_ID_FLASH_MODE);
    bool red_eye_mode = mode >= 16 && mode <= 18;
    out[0] = s_fl.fire != 0 && flash_assist_wanted() ? 1 : 0;
    out[1] = s_fl.charge_info;
    out[2] = s_fl.ext_charge;
    out[3] = s_fl.fire == 2 ? 1 : 0;
    // Both owners accept flash modes 16 to 18. An external flash also accepts mode 20, provided
    // rec_flash_ExtType has set the flash info to 2.
    bool red_eye = rec_cam_GetSetting(STG_PARAM_ID_RED_EYE_REDUCE) == 16 &&
                   ((s_fl.owner == 1 && red_eye_mode) ||
                    (s_fl.owner == 2 && (red_eye_mode || (mode == 20 && rec_cam_GetSetting(STG_PARAM_ID_FLASH_INFO) == 2))));
    out[4] = red_eye ? 1 : 0;
}

void rec_cam_FlashPopupKey(const RecCamCmd* record) {
    uint32_t state = rec_ctrl_GetState();
    // A release withdraws the request if it is still pending; rec_flash_PopupInfo may already have
    // cleared it.
    bool press = record->param[0] != 0;
    if (press) {
        static constexpr bool kPressStates[21] = {1, 1, 1, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 0, 0, 1, 1};
        // The state was read before this cancel, so the press goes on as state 3, which the next
        // test lets through although its table entry is 0. The bound of 21 is tested first and
        // keeps the index inside the table.
        if (state == 3) rec_cam_CancelRunningCapture();
        if (state >= 21 || (!kPressStates[state] && state != 3)) return;
        RecCamModeWords w = rec_cam_GetModeWords();
        if (w.d != 0 || w.c != 0 || w.e == 1) return;
        if (s_fl.owner != 1) return;
        uint8_t dial = rec_cam_GetSetting(STG_PARAM_ID_MODE_DIAL);
        // Mode dials 1 to 4 ask the companion for the pop-up; on any other dial an event goes out
        // and no request is made.
        if (dial >= 1 && dial <= 4) {
            flash_trace("FL_POPUP\n");
            rec_cam_ParamBits().popup_request = 1;
            rec_cam_UpdateCamParam();
        } else {
            rec_ctrl_SendEvent(0x0001, nullptr, 0);
        }
    } else if (rec_cam_ParamBits().popup_request) {
        flash_trace("FL_POPUP_STOP\n");
        rec_cam_ParamBits().popup_request = 0;
        rec_cam_UpdateCamParam();
    }
}

// The timer manager has dropped every timer (the wake-up): the charge hold's and the assist's
// numbers may already belong to other owners, so the next change must not stop them.
void rec_flash_TimersDropped() {
    // With no number held, a time-out command already in the mailbox is dropped by its handler as
    // well.
    s_fl.hold.number = kNoTimer;
    s_fl.assist_timer.number = kNoTimer;
}

void rec_flash_Init() {
    // Stopped before the record is cleared, which would lose the numbers. The timers are then put
    // back so that their sequences run on, and a time-out queued before the reset cannot match the
    // next start.
    timer_stop(&s_fl.hold);
    timer_stop(&s_fl.assist_timer);
    Timer hold = s_fl.hold;
    Timer assist = s_fl.assist_timer;
    s_fl = FlashData{};
    s_fl.owner = 1;
    s_fl.hold = hold;
    s_fl.assist_timer = assist;
}

// ---- handlers ---------------------------------------------------------------------------------

int32_t rec_flash_FireStatus(const RecCamCmd* r) {
    uint8_t v = r->param[0];
    if (v > 2) return 3;
    uint8_t old = s_fl.fire;
    // Stored ahead of the events because flash_assist_wanted reads it. Only a change between 0 and
    // non-zero raises one; 1 to 2 is just kept for the display.
    s_fl.fire = v;
    if (old != v) flash_trace("FIRE_STATUS[%d -> %d]\n", old, v);
    if (old == 0 && v != 0) rec_cam_FlashCtrl(9);
    else if (old != 0 && v == 0) rec_cam_FlashCtrl(8);
    return 0;
}

int32_t rec_flash_ExtCharge(const RecCamCmd* r) {
    s_fl.ext_charge = r->param[0];
    // In release state 5 a report of 1 triggers key action 11; other reports are just stored.
    if (r->param[0] == 1 && rec_cam_GetReleaseState() == 5) rec_cam_KeyAction(11);
    return 0;
}

int32_t rec_flash_ChargeInfo(const RecCamCmd* r) {
    s_fl.charge_info = r->param[0];
    return 0;
}

int32_t rec_flash_ChargeTimeout(const RecCamCmd* r) {
    // If the hold stopped at sequence 7 and started again as 8, a queued command carrying 7 is
    // dropped. The number test catches a timer that was stopped and not restarted.
    if (r->param[0] != s_fl.hold.sequence || s_fl.hold.number == kNoTimer) return 0;
    timer_stop(&s_fl.hold);
    return rec_cam_FlashCtrl(11);
}

int32_t rec_flash_AssistTimeout(const RecCamCmd* r) {
    if (r->param[0] != s_fl.assist_timer.sequence || s_fl.assist_timer.number == kNoTimer) return 0;
    timer_stop(&s_fl.assist_timer);
    if (s_fl.assist == 2) s_fl.assist = 0;
    return 0;
}

// Event 12 acts in status 2 alone, so a flash switched off or kept charging in the meantime does
// not enter the hold.
int32_t rec_flash_ChargeDone(const RecCamCmd*) { return rec_cam_FlashCtrl(12); }

int32_t rec_flash_ChargeComp(const RecCamCmd* r) {
    // Any other value withdraws a remembered completion, so the next move to status 2 requests a
    // real charge.
    if (r->param[1] != 1) {
        s_fl.comp_pending = 0;
        return 0;
    }
    flash_trace("FLCHG_COMP\n");
    RecCamCmd done;
    rec_ctrl_ClearCmd(&done);
    done.id = kCmdChargeDone;
    REC_CAM_PostCmd(&done);
    // In status 3 the charge bit stays up and the completion is remembered for the later move to
    // 2; in the other statuses the bit is dropped now.
    if (s_fl.status == 3) {
        s_fl.comp_pending = 1;
    } else {
        s_fl.comp_pending = 0;
        set_charge_bit(0);
    }
    return 0;
}

int32_t rec_flash_PopupInfo(const RecCamCmd* r) {
    // Clears the bit once the pop-up is reported done; a report with no request pending sends
    // nothing.
    if (r->param[0] == 1 && rec_cam_ParamBits().popup_request) {
        flash_trace("FL_POPUP_COMP\n");
        rec_cam_ParamBits().popup_request = 0;
        rec_cam_UpdateCamParam();
    }
    return 0;
}

int32_t rec_flash_KeyState(const RecCamCmd* r) {
    uint8_t v = r->param[0];
    if (v > 1) return 3;
    // Read before and after the status setting is written, to see whether that write moved the
    // flash mode.
    uint8_t mode_before = rec_cam_GetSetting(STG_PARAM_ID_FLASH_MODE);
    s_fl.key_state = v;
    flash_set_setting(STG_PARAM_ID_FLASH_STATUS, v == 0 ? 1 : 2);
    uint8_t mode_now = rec_cam_GetSetting(STG_PARAM_ID_FLASH_MODE);
    // Mode 1 to 16 resets the bracket and ends the AE lock. Mode 16 to 17 resets just the bracket,
    // and 1 to 1 does neither.
    if (!(mode_before == 1 && mode_now == 1)) rec_cam_BracketResetRequest();
    if ((mode_before == 1) != (mode_now == 1)) rec_cam_AeLockOff();
    if (rec_cam_GetModeWords().mfc == 2) rec_cam_SetMfcMode(1);
    return 0;
}

int32_t rec_flash_ExtDetect(const RecCamCmd* r) {
    uint8_t v = r->param[0];
    if (v > 2) return 3;
    uint8_t mode_before = rec_cam_GetSetting(STG_PARAM_ID_FLASH_MODE);
    uint8_t old = s_fl.ext_state;
    s_fl.ext_state = v;
    // Report 0 gives setting 1 and returns ownership to the built-in flash; 2 gives setting 2,
    // makes the external flash the owner and stops the charge by event 4. Report 1 gives setting 3
    // and leaves owner and charge alone.
    uint8_t ext = 1;
    if (v == 0) {
        s_fl.owner = 1;
        rec_cam_FlashCtrl(5);
    } else if (v == 1) {
        ext = 3;
    } else {
        s_fl.owner = 2;
        rec_cam_FlashCtrl(4);
        ext = 2;
    }
    uint8_t mode_now = rec_cam_GetSetting(STG_PARAM_ID_FLASH_MODE);
    if (!(mode_before == 1 && mode_now == 1)) rec_cam_BracketResetRequest();
    // Entering or leaving the attached state 2 ends the AE lock even if the flash mode did not
    // change.
    if ((old == 2) != (v == 2) || (mode_before == 1) != (mode_now == 1)) rec_cam_AeLockOff();
    if (rec_cam_GetModeWords().mfc == 2) rec_cam_SetMfcMode(1);
    ext_flash_setting(ext);
    return 0;
}

int32_t rec_flash_Link(const RecCamCmd* r) {
    uint8_t d2 = r->param[2];
    uint8_t d3 = r->param[3];
    uint32_t state = rec_ctrl_GetState();
    uint8_t ext = rec_cam_GetSetting(STG_PARAM_ID_EXT_FLASH);
    // A link needs both bytes at 5 and a state other than 10; in state 10 the same bytes end the
    // link.
    if (state != 10 && d2 == 5 && d3 == 5) {
        s_fl.link = 1;
        if (ext == 1) strobe(true);
        // The cancel is posted, so it runs as a command of its own after this handler has
        // returned.
        if (state == 2) {
            RecCamCmd cancel;
            rec_ctrl_ClearCmd(&cancel);
            cancel.id = RECCAM_CMD_CANCEL_SELFTIMER;
            REC_CAM_PostCmd(&cancel);
        }
        report_linked(1);
    } else if (state != 10 && s_fl.link == 0) {
        // Already unlinked: the report is repeated without taking the strobe out again.
        report_linked(0);
    } else if (state == 10 && ext == 1) {
        // In state 10 with setting 1 the link is dropped without the strobe-out command, which the
        // last branch does send.
        s_fl.link = 0;
        report_linked(0);
    } else {
        s_fl.link = 0;
        strobe(false);
        report_linked(0);
    }
    return 0;
}

int32_t rec_flash_ExtType(const RecCamCmd* r) {
    const uint8_t* b = r->param;
    // One exact pattern of six bytes, 0 0 1 0 1 1, gives 2; a difference in any of them gives 1.
    // The event goes out just when the stored value changes.
    uint8_t info = (b[0] == 0 && b[1] == 0 && b[2] == 1 && b[3] == 0 && b[4] == 1 && b[5] == 1) ? 2 : 1;
    if (rec_cam_GetSetting(STG_PARAM_ID_FLASH_INFO) != info) {
        STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_FLASH_INFO, info);
        rec_ctrl_SendEvent(0x704A, nullptr, 0);
    }
    return 0;
}
