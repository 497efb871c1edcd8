// The pre-off sequence (main state PREOFF) and the off-factor bookkeeping: capture is
// ended, the file server's cache stopped, every service prepared for power-off and the
// companion processor switched to its pre-off mode; the camera then rests in PREOFF until it
// is asked to shut off or, after a recorded cancellation, to enter another application.
#include "app/core/cmn.h"
#include "app/mode/mode_local.h"
#include "app/mode/mode_req.h"
#include "app/mode/mode_seq.h"
#include "app/sys/sys_led.h"

namespace {

enum : uint16_t {
    kPreoffIn = 0,
    kPreoffWaitCaptEnd = 1,
    kWaitCaptCancelEnd = 2,
    kWaitPreOffComp = 3,
    kPreoffWaitMediaStop = 5,
    kPreoffWaitUsbStop = 6,
    kPreOff = 7,
    kWaitCacheStop = 8,
    kWaitShutTimer = 10,
    kWaitShutTimerForCancel = 11,
    kPreoffWaitEvntCtrlStart = 12,
    kPreoffWaitEvntCtrlEnd = 13,
};

constexpr uint32_t kPreOffComplete = 0x100007DE;
constexpr uint32_t kPreOffModeSwBit = 0x10000000;
constexpr uint8_t kModeSwPreOff = 16;

// Off Factor, Err Factor and the companion's code.
uint8_t s_off_factor = 0;
uint8_t s_err_factor = 0;
uint8_t s_off_factor_ca = 0;

uint8_t s_cancel = 0;
uint8_t s_steady = 0;
uint32_t s_preoff_capt_end_id = 0;
uint32_t s_capt_cancel_id = 0;
uint32_t s_cache_stop_id = 0;
uint8_t s_shut_timer = 0;
uint32_t s_preoff_response = 0;

struct PreOffModuleRow {
    uint32_t module;
    uint32_t bit;
    const char* mark;
};
constexpr PreOffModuleRow kPreOffTable[] = {
    {9, 0x002, "evnt PO Comp."},  {10, 0x004, "recCam PO Comp."}, {25, 0x008, "play PO Comp."},
    {8, 0x010, "stg PO Comp."},   {13, 0x020, nullptr},           {14, 0x040, "prt PO Comp."},
    {11, 0x080, "file PO Comp."}, {39, 0x100, "mpr PO Comp."},    {43, 0x200, "level PO Comp."},
    {42, 0x400, "gps PO Comp."},  {26, 0x000, "App PO Comp."},
};

void preoff_go(uint16_t sub) { mode_ctrl_SetState(MODE_MAIN_PREOFF, sub); }

bool target_is(const ModeSeqEvent* e, uint32_t target) { return e->val1 == target; }

// Hooks of the mode module's error report; they do nothing in this system.
void report() {}

// ---- steps ------------------------------------------------------------------------------------------

void preoff_in_entry() {
    s_steady = 0;
    uint8_t factor = 1;
    uint8_t delay = 0;
    mode_ctrl_GetPreOffInfo(&factor, &delay);
    mode_ctrl_SetOffFactor(factor);
    preoff_go(factor >= 4 && factor <= 7 && delay != 0 ? kWaitShutTimer : kPreoffWaitCaptEnd);
}

void shut_timer_entry() {
    mode_ctrl_ReqCmd53();
    uint8_t delay = 0;
    mode_ctrl_GetPreOffInfo(nullptr, &delay);
    s_shut_timer = mode_ctrl_StartShutTimer(delay);
    if (s_shut_timer == 0) preoff_go(kPreoffWaitCaptEnd);
}

void shut_timer_exit() {
    mode_ctrl_StopShutTimer(s_shut_timer);
    s_shut_timer = 0;
}

int32_t shut_timer_handler(const ModeSeqEvent* e) {
    switch (e->code) {
        case MODE_EVT_SHUT_TIMER:
            if (e->val1 != s_shut_timer || e->val2 != mode_ctrl_ShutTimerCount()) return 1;
            preoff_go(kPreoffWaitCaptEnd);
            return 0;
        case MODE_EVT_APP_CHANGE_REQ:
            if (target_is(e, MODE_APP_PREOFF) && e->val2 == 1) {
                mode_ctrl_SetOffFactor(1);
                preoff_go(kWaitShutTimerForCancel);
                return 0;
            }
            if (target_is(e, MODE_APP_PREOFF) && e->val2 == 10 && (s_off_factor == 6 || s_off_factor == 7)) {
                preoff_go(kWaitShutTimerForCancel);
                return 0;
            }
            if (target_is(e, MODE_APP_SHUTOFF)) {
                mode_ctrl_Park(e);
                preoff_go(kWaitShutTimerForCancel);
                return 0;
            }
            return 1;
        case MODE_EVT_USB_STOP_REQ: return mode_ctrl_Park(e);
        default: return 1;
    }
}

void shut_timer_cancel_entry() { preoff_go(kPreoffWaitCaptEnd); }

void preoff_capt_end_entry() {
    s_preoff_capt_end_id = mode_ctrl_NewRequestId();
    mode_ctrl_ReqCaptEnd(s_preoff_capt_end_id);
}

int32_t preoff_capt_end_handler(const ModeSeqEvent* e) {
    switch (e->code) {
        case MODE_EVT_APP_CHANGE_REQ:
            if (target_is(e, MODE_APP_PREOFF)) {
                mode_ctrl_SetOffFactor(static_cast<uint8_t>(e->val2));
            } else if (target_is(e, MODE_APP_SHUTOFF)) {
                mode_ctrl_Park(e);
            } else if (s_err_factor == 0) {
                s_cancel = 1;
                mode_ctrl_Park(e);
                mode_ctrl_SetOffFactor(0);
                preoff_go(kWaitCaptCancelEnd);
            }
            return 0;
        case MODE_EVT_USB_STOP_REQ: return mode_ctrl_Park(e);
        case MODE_EVT_CAPT_END:
            if (e->val1 != s_preoff_capt_end_id) {
                report();
                return 0;
            }
            preoff_go(kWaitCacheStop);
            return 0;
        default: return 1;
    }
}

void capt_cancel_entry() {
    s_capt_cancel_id = mode_ctrl_NewRequestId();
    mode_ctrl_ReqCaptCancel(s_capt_cancel_id);
    preoff_go(kPreoffWaitEvntCtrlEnd);
}

int32_t capt_cancel_handler(const ModeSeqEvent* e) {
    if (mode_ctrl_Park(e) == 0) return 0;
    if (e->code != MODE_EVT_CAPT_CANCEL_COMP) return 1;
    preoff_go(kPreoffWaitEvntCtrlEnd);
    return 0;
}

void cache_stop_entry() {
    mode_ctrl_ReqCacheStop(&s_cache_stop_id);
    SYS_LED_AccessSet(MODE_LED_FACTOR_MODE, 1);
}

int32_t cache_stop_handler(const ModeSeqEvent* e) {
    switch (e->code) {
        case MODE_EVT_CACHE_STOP_COMP:
            if (e->val1 != s_cache_stop_id || e->val2 != 0) return 1;
            mode_ctrl_LeaveCrit(MODE_SECT_APP_CHANGE);
            preoff_go(kWaitPreOffComp);
            return 0;
        case MODE_EVT_APP_CHANGE_REQ: return target_is(e, MODE_APP_SHUTOFF) ? mode_ctrl_Park(e) : 1;
        case MODE_EVT_USB_STOP_REQ: return mode_ctrl_Park(e);
        default: return 1;
    }
}

void preoff_comp_entry() {
    s_preoff_response = 0;
    mode_ctrl_ReqCmd53();
    mode_ctrl_ReqPreOff();
}

int32_t preoff_comp_handler(const ModeSeqEvent* e) {
    switch (e->code) {
        case MODE_EVT_PREOFF_COMP:
            for (const PreOffModuleRow& row : kPreOffTable) {
                if (row.module != e->val1) continue;
                s_preoff_response |= row.bit;
                if (row.mark != nullptr) CMN_SchedClockMark(row.mark);
            }
            if (e->val1 == MODE_MODULE_GPS) mode_ctrl_ReqModeSw(kModeSwPreOff, mode_ctrl_GetOffFactorCA() == 1 ? 1 : 0);
            break;
        case MODE_EVT_MODE_SW_COMP:
            if (mode_ctrl_FirstModeSwFlag == 0) mode_ctrl_FirstModeSwFlag = static_cast<uint8_t>(e->val2);
            if (e->val1 == kModeSwPreOff) {
                mode_ctrl_LeaveCrit(MODE_SECT_APP_CHANGE);
                s_preoff_response |= kPreOffModeSwBit;
            } else {
                mode_ctrl_ReqModeSw(kModeSwPreOff, 0);
            }
            break;
        case MODE_EVT_APP_CHANGE_REQ: return target_is(e, MODE_APP_SHUTOFF) ? mode_ctrl_Park(e) : 1;
        case MODE_EVT_USB_STOP_REQ: return mode_ctrl_Park(e);
        default: return 1;
    }
    if (s_preoff_response == kPreOffComplete) preoff_go(kPreoffWaitEvntCtrlEnd);
    return 0;
}

void preoff_evnt_ctrl_end_entry() {
    if (s_steady == 1) {
        preoff_go(kPreOff);
        return;
    }
    mode_ctrl_ReqEvntCtrl(MODE_APP_PREOFF, 1);
}

int32_t preoff_evnt_ctrl_end_handler(const ModeSeqEvent* e) {
    switch (e->code) {
        case MODE_EVT_EVNT_CTRL_END_COMP:
            if (e->val4 != 1) report();
            preoff_go(kPreOff);
            return 0;
        case MODE_EVT_APP_CHANGE_REQ:
            if (s_cancel != 0) {
                if (target_is(e, MODE_APP_PREOFF)) {
                    mode_ctrl_SetOffFactor(static_cast<uint8_t>(e->val2));
                    mode_ctrl_Park(e);
                } else if (target_is(e, MODE_APP_SHUTOFF)) {
                    report();
                    mode_ctrl_NotifyAppChanged(MODE_APP_PREOFF, 2);
                } else {
                    mode_ctrl_Park(e);
                }
                return 0;
            }
            return target_is(e, MODE_APP_SHUTOFF) ? mode_ctrl_Park(e) : 1;
        case MODE_EVT_USB_STOP_REQ: return mode_ctrl_Park(e);
        default: return 1;
    }
}

void preoff_entry() {
    s_steady = 1;
    mode_ctrl_ReqCmd53();
    mode_ctrl_ReleaseParked(MODE_APP_PREOFF, 0);
}

int32_t preoff_handler(const ModeSeqEvent* e) {
    if (e->code == MODE_EVT_USB_STOP_REQ) {
        if (mode_ctrl_ConnState == MODE_CONN_VARSEL) {
            mode_ctrl_VarselOff();
            mode_ctrl_ConnState = MODE_CONN_NONE;
            mode_ctrl_NotifyUsbStop(MODE_APP_PREOFF, 0);
            mode_ctrl_UsbServiceStart();
            mode_ctrl_ReplayParkedApp();  // PREOFF is not entered again: a parked change goes on now
        } else {
            preoff_go(kPreoffWaitUsbStop);
        }
        return 0;
    }
    if (e->code != MODE_EVT_APP_CHANGE_REQ) return 1;
    uint32_t target = e->val1;
    if (target == 0 || target >= 17) {
        report();
    } else if (target == MODE_APP_PREOFF) {
        if (s_cancel != 0) {
            s_cancel = 0;
            mode_ctrl_SetOffFactor(static_cast<uint8_t>(e->val2));
            preoff_go(kPreoffWaitCaptEnd);
        } else {
            mode_ctrl_NotifyAppChanged(MODE_APP_PREOFF, 0);
            mode_ctrl_ReqTarget = 0;
        }
    } else if (target == MODE_APP_SHUTOFF) {
        if (s_cancel != 0) {
            mode_ctrl_NotifyAppChanged(MODE_APP_SHUTOFF, 2);
            mode_ctrl_ReqTarget = 0;
        } else {
            mode_ctrl_ReqTarget = MODE_APP_SHUTOFF;
            preoff_go(kPreoffWaitEvntCtrlStart);
        }
    } else if (s_cancel != 0) {
        s_cancel = 0;
        mode_ctrl_ReqTarget = static_cast<uint8_t>(target);
        preoff_go(kPreoffWaitEvntCtrlStart);
    } else {
        mode_ctrl_NotifyAppChanged(MODE_APP_PREOFF, 2);
        mode_ctrl_ReqTarget = 0;
    }
    return 0;
}

// Steps 5 and 6 park an application change when (cancel flag set) differs from (target 6).
int32_t park_by_cancel(const ModeSeqEvent* e) {
    if ((s_cancel != 0) != target_is(e, MODE_APP_SHUTOFF)) return mode_ctrl_Park(e);
    return 1;
}

void preoff_usb_stop_entry() { mode_ctrl_ReqUsbStop(); }

int32_t preoff_usb_stop_handler(const ModeSeqEvent* e) {
    switch (e->code) {
        case MODE_EVT_USB_STOP_COMP:
            if (mode_ctrl_ConnState == MODE_CONN_STOPPING) {
                mode_ctrl_UsbServiceStop();
                preoff_go(kPreoffWaitMediaStop);
            } else {
                mode_ctrl_ConnState = MODE_CONN_NONE;
                mode_ctrl_NotifyUsbStop(MODE_APP_PREOFF, 0);
                preoff_go(kPreoffWaitEvntCtrlEnd);
            }
            return 0;
        case MODE_EVT_APP_CHANGE_REQ: return park_by_cancel(e);
        case MODE_EVT_USB_STOP_REQ: return mode_ctrl_Park(e);
        default: return 1;
    }
}

void preoff_media_stop_entry() { mode_ctrl_ReqMediaStartStop(1); }

int32_t preoff_media_stop_handler(const ModeSeqEvent* e) {
    switch (e->code) {
        case MODE_EVT_MEDIA_STOP_COMP:
            if (e->val1 != mode_ctrl_GetMediaRequestId()) return 1;
            mode_ctrl_ReqMprStartStop(1);
            return 0;
        case MODE_EVT_MPR_STOP_COMP:
            mode_ctrl_VarselOn();
            mode_ctrl_ConnState = MODE_CONN_VARSEL;
            preoff_go(kPreoffWaitEvntCtrlEnd);
            return 0;
        case MODE_EVT_APP_CHANGE_REQ: return park_by_cancel(e);
        case MODE_EVT_USB_STOP_REQ: return mode_ctrl_Park(e);
        default: return 1;
    }
}

void preoff_evnt_ctrl_start_entry() {
    if (mode_ctrl_ReqEvntCtrl(mode_ctrl_ReqTarget, 0) != 0) report();
}

int32_t preoff_evnt_ctrl_start_handler(const ModeSeqEvent* e) {
    if (mode_ctrl_Park(e) == 0) return 0;
    if (e->code != MODE_EVT_EVNT_CTRL_START_COMP) return 1;
    if (e->val4 != 1) {
        report();
        preoff_go(kPreOff);
        return 0;
    }
    uint8_t target = mode_ctrl_ReqTarget;
    if (target >= 1 && target <= 16) mode_ctrl_SetState(static_cast<uint16_t>(target + 1), 0);
    return 0;
}

constexpr ModeStepRow kPreoffRows[] = {
    {preoff_in_entry, nullptr, nullptr},                                      // 0 IN
    {preoff_capt_end_entry, preoff_capt_end_handler, nullptr},                // 1 WAIT_CAPT_END
    {capt_cancel_entry, capt_cancel_handler, nullptr},                        // 2 WAIT_CAPT_CANCEL_END
    {preoff_comp_entry, preoff_comp_handler, nullptr},                        // 3 WAIT_PREOFF_COMP
    {nullptr, nullptr, nullptr},                                              // 4 WAIT_PREOFF_CANCEL_COMP
    {preoff_media_stop_entry, preoff_media_stop_handler, nullptr},            // 5 WAIT_MEDIA_STOP
    {preoff_usb_stop_entry, preoff_usb_stop_handler, nullptr},                // 6 WAIT_USB_STOP
    {preoff_entry, preoff_handler, nullptr},                                  // 7 PREOFF
    {cache_stop_entry, cache_stop_handler, nullptr},                          // 8 WAIT_CACHE_STOP
    {nullptr, nullptr, nullptr},                                              // 9 WAIT_CACHE_STOP_FOR_CANCEL
    {shut_timer_entry, shut_timer_handler, shut_timer_exit},                  // 10 WAIT_SHUTDOWN_SEQ_TIMER
    {shut_timer_cancel_entry, nullptr, nullptr},                              // 11 ..._FOR_CANCEL
    {preoff_evnt_ctrl_start_entry, preoff_evnt_ctrl_start_handler, nullptr},  // 12 WAIT_EVNT_CTRL_START_COMP
    {preoff_evnt_ctrl_end_entry, preoff_evnt_ctrl_end_handler, nullptr},      // 13 WAIT_EVNT_CTRL_END_COMP
};

}  // namespace

const ModeStepTable mode_ctrl_PreOffSteps = {kPreoffRows, 14};

void mode_ctrl_OfferErrFactor(uint8_t factor) {
    if (factor >= 4 && factor <= 7 && s_err_factor == 0) s_err_factor = factor;
}

void mode_ctrl_SetOffFactor(uint8_t f) {
    mode_ctrl_OfferErrFactor(f);
    uint8_t c = s_off_factor;
    switch (c) {
        case 1:
            if (f == 0) s_off_factor = 0;
            break;
        case 2:
        case 10:
            if (f == 0 || f == 1 || f == 4 || f == 6 || f == 7) s_off_factor = f;
            break;
        case 3: case 5: case 8: case 9: case 12: case 13: case 14: case 15: break;
        case 4:
            if (f == 1) s_off_factor = 13;
            break;
        case 6:
            if (f == 1) s_off_factor = 14;
            break;
        case 7:
            if (f == 1) s_off_factor = 15;
            break;
        case 11:
            if (f == 1) s_off_factor = 1;
            break;
        default: s_off_factor = f >= 1 && f <= 12 ? f : 0; break;
    }
}

uint8_t mode_ctrl_GetOffFactor() { return s_off_factor; }
uint8_t mode_ctrl_GetErrFactor() { return s_err_factor; }
uint8_t mode_ctrl_GetStoredOffFactorCA() { return s_off_factor_ca; }

uint8_t mode_ctrl_GetOffFactorCA() {
    // Bytes 65 and 66 of the first service RAM window: the service host's link is busy.
    bool host_busy = pRam_VarselAddr_L_0 != nullptr && (pRam_VarselAddr_L_0[65] != 0 || pRam_VarselAddr_L_0[66] != 0);
    uint8_t code;
    switch (s_off_factor) {
        case 1: code = 1; break;
        case 2: code = host_busy ? 6 : 2; break;
        case 10: code = 2; break;
        case 3: code = 254; break;
        case 4: code = 3; break;
        case 5: code = 255; break;
        case 6: code = 4; break;
        case 7: code = 5; break;
        case 8: code = 6; break;
        case 9: case 11: case 12: code = 7; break;
        case 13: code = 8; break;
        case 14: code = 9; break;
        case 15: code = 10; break;
        default: code = 0; break;
    }
    s_off_factor_ca = code;
    return code;
}

void mode_ctrl_ResetFactors() {
    if (s_off_factor != 4 && s_off_factor != 6 && s_off_factor != 7) s_off_factor = 0;
    s_err_factor = 0;
    s_cancel = 0;
}

void mode_ctrl_ClearFactors() {
    s_off_factor = 0;
    s_err_factor = 0;
    s_off_factor_ca = 0;
}

uint32_t mode_ctrl_GetPreOffResponse() { return s_preoff_response; }

void mode_ctrl_InitPreOff() {
    s_cancel = 0;
    s_steady = 0;
    s_preoff_capt_end_id = 0;
    s_capt_cancel_id = 0;
    s_cache_stop_id = 0;
    s_shut_timer = 0;
    s_preoff_response = 0;
    mode_ctrl_ResetShutTimerCount();
}

ModeShutTimerInfo mode_ctrl_GetShutTimerInfo() { return ModeShutTimerInfo{s_shut_timer, mode_ctrl_ShutTimerCount(), 0, 0}; }
