// The recording screen's direct live view: start and display types, draw, idle with the
// magnified display (DEL cycles the level, the cursor keys move the window, a timer ends it),
// the magnified state that waits for the display's answer, and the exposure update with its
// two mode changes, where AEL steps the magnification; the direct capture (the display changed
// out of the direct form, the release, mute, capture, NR, HDR, review) and its dialog; the AF
// check (the direct form left while capture control focuses, then back). A capture
// or self-timer event of the companion's own, or any key that needs the mirror, first leaves
// the direct form (the direct exit).
#include "app/capture/rec_cam.h"
#include "app/capture/rec_ctrl.h"
#include "app/capture/rec_expo.h"
#include "app/capture/rec_shoot.h"
#include "app/core/app/app.h"
#include "app/core/app/app_evth.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/stg/stg.h"
#include "app/ui/dlg.h"
#include "app/ui/draw_osd.h"
#include "app/ui/rec/rec.h"
#include "app/ui/rec/rec_local.h"

// Named apart from the other families' file-private names, which share a unity batch.
namespace {
namespace direct {

constexpr uint32_t kSettingExpComp = 2;
constexpr uint32_t kSettingDrive = 3;
constexpr uint32_t kSettingIso = 24;
constexpr uint32_t kSettingToneLifter = 50;
constexpr uint8_t kDispNoInfo = 1, kDispHist = 3, kDispInfo = 16, kDispGraphic = 17;
constexpr uint8_t kWaitZoom = 7;
constexpr uint8_t kDialManual = 4;
// Capture control's release start during the manual-focus check (its event 0x8023), and its
// report that the companion did not start the capture.
constexpr uint32_t kMfcReleaseStart = 4064;
constexpr uint32_t kCaptNotStarted = 4073;

uint8_t d_setting(uint32_t id, uint8_t fallback = 0) { return rec_cmn_Setting(id, fallback); }
int32_t d_post(const EvthContext* ctx, uint32_t event) { return evth_Post(ctx, event); }
uint8_t d_level() {
    uint8_t level = 0;
    app_Rec_GetZoomPos(nullptr, nullptr, &level);
    return level;
}
void d_erase_guide() {
    evth_rec_cmn_EraseGuide();
    rec_model().dial_guide = 0;
}
int32_t d_view() {
    if (view_rec_cmn_SetView() != 0) {
        rec_cmn_Log("setview_error");
        return 1;
    }
    return 0;
}
int32_t d_refresh(const EvthContext*) {
    d_view();
    return 0;
}

// Leaving the direct form: the family restarts from state 301 by exit reason 0.
int32_t d_exit(const EvthContext* ctx) {
    RecModel& m = rec_model();
    d_erase_guide();
    m.exit_reason = 0;
    m.direct_change = 1;
    return d_post(ctx, QVT_REC_OTHERSTATE);
}
int32_t d_exit_zoom_end(const EvthContext* ctx) {
    rec_model().zoom_end = 1;
    return d_exit(ctx);
}
int32_t d_leave(const EvthContext* ctx, uint8_t reason) {
    d_erase_guide();
    return rec_cmn_Leave(ctx, reason);
}

// ---- 401-404, 421: start, display types, draw ------------------------------------------------------

int32_t d_top(const EvthContext* ctx) {
    evth_Stg_SetGrinTriggerOff();
    APP_PostRedrawIfReady(ctx->engine);
    rec_cmn_TakeUsbPending(false);
    if (d_level() != 0) return d_post(ctx, QVT_REC_EXPANSION_START);
    APP_SetScreenCode(APP_SCREEN_CODE_LV);
    APP_SetScreenStateBit(4, 0);
    rec_model().direct_change = 0;
    uint8_t type = app_Rec_GetDispType(REC_KIND_DIRECT);
    switch (type) {
        case kDispNoInfo: return d_post(ctx, QVT_REC_NOINFO_START);
        case kDispGraphic: return d_post(ctx, QVT_REC_GRAPHIC_START);
        case kDispHist:
        case kDispInfo: return d_post(ctx, QVT_REC_INFO_START);
        default:
            // A type the direct form does not know would leave it in its top state.
            rec_cmn_Log("reclv_direct_top disp type", type);
            return d_post(ctx, QVT_REC_INFO_START);
    }
}
int32_t d_info(const EvthContext*) {
    // The histogram of the live view shows as the information display here, and stays stored.
    app_Rec_SetDispType(REC_KIND_DIRECT, app_Rec_GetDispType(REC_KIND_DIRECT) == kDispHist ? kDispHist : kDispInfo);
    return 0;
}
int32_t d_graphic(const EvthContext*) {
    app_Rec_SetDispType(REC_KIND_DIRECT, kDispGraphic);
    return 0;
}
int32_t d_noinfo(const EvthContext*) {
    app_Rec_SetDispType(REC_KIND_DIRECT, kDispNoInfo);
    return 0;
}
int32_t d_draw(const EvthContext* ctx) {
    rec_model().selftimer_flag = 0;
    rec_model().af_phase = 0;
    d_view();
    return d_post(ctx, QVT_REC_IDLE);
}

// ---- 422: idle -------------------------------------------------------------------------------------------

int32_t d_idle(const EvthContext* ctx) {
    RecModel& m = rec_model();
    m.wait_reason = REC_WAIT_IDLE;
    uint8_t request = m.lv_request;
    m.lv_request = 0;
    int32_t result = 0;
    if ((APP_GetMediaCheck() & APP_MEDIA_CHECK_BITS) != 0) {
        d_erase_guide();
        m.dialog_id = d_setting(169) == 1 ? 777 : 775;
        result = d_post(ctx, QVT_REC_DLG);
    } else if (request == 2) {
        result = d_post(ctx, QVT_REC_CHG_APP_MODE);
    } else if (request == 4) {
        result = d_post(ctx, QVT_REC_FLEXSPOT_START);
    } else if (APP_AdjustInvalidityType() != 0) {
        rec_cmn_ShowInvGuide();
    }
    if (result == 0) result = app_Rec_ThinkingIfDriveChangeDue(ctx);
    APP_SetInvalidityType(0);
    return result;
}

int32_t d_update(const EvthContext* ctx) { return d_post(ctx, QVT_REC_UPDATE); }
int32_t d_tick_update(const EvthContext* ctx) { return rec_view_TickUpdate(ctx, d_update); }
int32_t d_busy_clear(const EvthContext*) {
    APP_ReleaseBusy();
    d_erase_guide();
    return 0;
}
// The card's unmount: the guides erased and the dial guide's mode and blink reset.
int32_t d_unmount(const EvthContext*) {
    d_erase_guide();
    app_Rec_BlinkStopAll();
    return 0;
}

// DEL: the magnified display one level further; the timer ends it when left alone.
int32_t d_del(const EvthContext* ctx) {
    d_erase_guide();
    app_Rec_StartZoomTimer();
    if (d_level() == 0) app_Rec_ZoomPosInit();
    app_Rec_ZoomLevelCycle();
    if (app_Rec_ZoomSendWindow(0) != 0) rec_cmn_Log("zoom_window_error");
    APP_SetDlgKeyMask(16, 2);
    return d_post(ctx, QVT_REC_ZOOM);
}
// DEL in the idle: unmagnified, the magnified display's start state sets it up first.
int32_t d_idle_del(const EvthContext* ctx) {
    if (d_level() == 0) {
        d_erase_guide();
        return d_post(ctx, QVT_REC_DIRECT_ZOOM_START);
    }
    return d_del(ctx);
}
// A cursor key moves the window while magnified (and the move is shown at levels 2 and 3).
int32_t d_move(const EvthContext* ctx, void (*step)(), void (*second)()) {
    d_erase_guide();
    app_Rec_StartZoomTimer();
    uint8_t level = d_level();
    if (level == 0) return 0;
    step();
    if (second != nullptr) second();
    if (level == 1) return 0;
    if (app_Rec_ZoomSendRate() != 0) rec_cmn_Log("zoom_rate_error");
    return d_post(ctx, QVT_REC_ZOOM);
}
int32_t d_up(const EvthContext* ctx) { return d_move(ctx, app_Rec_ZoomPosUp, nullptr); }
int32_t d_down(const EvthContext* ctx) { return d_move(ctx, app_Rec_ZoomPosDown, nullptr); }
int32_t d_left(const EvthContext* ctx) { return d_move(ctx, app_Rec_ZoomPosLeft, nullptr); }
int32_t d_right(const EvthContext* ctx) { return d_move(ctx, app_Rec_ZoomPosRight, nullptr); }
int32_t d_up_right(const EvthContext* ctx) { return d_move(ctx, app_Rec_ZoomPosUp, app_Rec_ZoomPosRight); }
int32_t d_up_left(const EvthContext* ctx) { return d_move(ctx, app_Rec_ZoomPosUp, app_Rec_ZoomPosLeft); }
int32_t d_down_right(const EvthContext* ctx) { return d_move(ctx, app_Rec_ZoomPosDown, app_Rec_ZoomPosRight); }
int32_t d_down_left(const EvthContext* ctx) { return d_move(ctx, app_Rec_ZoomPosDown, app_Rec_ZoomPosLeft); }

// A capture, self-timer or panorama start of the companion's own: the event is held and the
// magnified display's end (396) replays it.
int32_t d_defer(const EvthContext* ctx) {
    RecModel& m = rec_model();
    m.deferred_event = static_cast<uint16_t>(ctx->params != nullptr && ctx->param_count > 0 ? ctx->params[0] : 0);
    return d_post(ctx, QVT_REC_DIRECT_ZOOM_END);
}
int32_t d_zoom_timeout(const EvthContext* ctx) { return d_level() != 0 ? d_exit_zoom_end(ctx) : 0; }
// The focus ring turned: the magnified display stays while the focus is being set.
int32_t d_focus_ring(const EvthContext*) {
    app_Rec_StartZoomTimer();
    return 0;
}
int32_t d_play(const EvthContext* ctx) { return d_leave(ctx, 1); }
int32_t d_slideshow(const EvthContext* ctx) { return d_leave(ctx, 2); }
int32_t d_cec_menu(const EvthContext* ctx) { return d_leave(ctx, 18); }
int32_t d_cec_standby(const EvthContext* ctx) { return d_leave(ctx, 17); }
int32_t d_apo(const EvthContext* ctx) { return d_leave(ctx, 12); }
int32_t d_menu_event(const EvthContext* ctx) { return d_leave(ctx, 3); }
int32_t d_hdmi_play(const EvthContext* ctx) {
    dlg_EraseGuide();
    if (REC_CAM_IsBusy() == 1) return rec_cmn_HdmiPlayWhileBusy(ctx);
    return d_leave(ctx, 16);
}
int32_t d_usb(const EvthContext* ctx) { return rec_cmn_LeaveFor(ctx, 9); }
int32_t d_power_off(const EvthContext* ctx) { return rec_cmn_LeaveFor(ctx, 11); }
int32_t d_repair(const EvthContext* ctx) { return rec_cmn_LeaveFor(ctx, 24); }
int32_t d_dial_guide(const EvthContext* ctx) {
    rec_model().dial_guide = ctx->event_data[0];
    app_Rec_DialGuideBlinkStart();
    return 0;
}

// ---- 425, 448, 423, 424, 426-431, 440, 441: the direct capture ------------------------------------------

// The shot leaves the direct form first: the display goes to the path the LV/OVF switch names
// with the manual-focus check kept (sub-kind 4), the release follows once it is there, and the
// capture runs as in the other families; its interruptions wait in the pending byte for the
// review's entry, and the family choice then starts the family of that path.
constexpr uint8_t kPendMount = 0x01, kPendSwitch = 0x02, kPendMedia = 0x04, kPendPowerOff = 0x08, kPendUsb = 0x10;
constexpr uint8_t kPendEvents = 0x1F;
constexpr uint8_t kDriveSelfTimer = 80;
constexpr uint32_t kSettingAutoReview = 140;
constexpr uint8_t kAutoReviewOff = 128;
constexpr uint32_t kSettingLvOvf = 186;
constexpr uint8_t kLvOvfFinder = 16, kLvOvfLive = 34, kLvOvfDirect = 33;
constexpr uint8_t kDispSubCapture = 4;
constexpr uint8_t kMfcStop = 2, kMfcReleaseStep = 1;
constexpr uint8_t kChgResultPowerOff = 5, kChgResultRepeat = 4;
constexpr uint16_t kDialogNr = 770, kDialogHdr = 771, kDialogHdrWarning = 772;
constexpr uint8_t kStopCauseNoAbort = 12;
// Byte 48 of the service status area: the service host asks for no auto review.
constexpr uint32_t kVarselNoReview = 48;

void d_hold() {
    dlg_CaptBegin();
    dlg_EraseRequest(11);
}
void d_release_hold() {
    rec_model().direct_hold = 0;
    dlg_CaptEnd_ReDraw();
}
void d_ctrl_mfc(uint8_t mode) {
    RecCamMfcReq request{mode, nullptr};
    if (REC_CAM_ReqCtrlMfc(&request) != 0) rec_cmn_Log("ctrl_mfc_error", mode);
}
// The display change out of the direct form for the path the switch names.
int32_t d_req_disp(uint8_t sub) {
    uint8_t path = APP_GetSwitchState(APP_SW_LV_OVF) == 2 ? 1 : 0;
    APP_SetDisplayBit(2, 1);
    if (APP_ReqLiveViewChange(path, sub) != 0) {
        rec_cmn_Log("direct_disp_ctl_error", sub);
        return 1;
    }
    return 0;
}
int32_t d_pend(uint8_t bit) {
    rec_model().pending |= bit;
    return 0;
}
int32_t d_pend_mount(const EvthContext*) { return d_pend(kPendMount); }
int32_t d_pend_switch(const EvthContext*) { return d_pend(kPendSwitch); }
int32_t d_pend_media(const EvthContext*) { return d_pend(kPendMedia); }
int32_t d_pend_power_off(const EvthContext*) { return d_pend(kPendPowerOff); }
int32_t d_pend_usb(const EvthContext*) { return d_pend(kPendUsb); }
// Power off during NR: NR is cancelled (unless the stop cause keeps it), the review waits.
int32_t d_pend_power_off_nr(const EvthContext*) {
    if (APP_GetStopCause() != kStopCauseNoAbort) REC_CAM_ReqAbortFpnr(nullptr);
    return d_pend(kPendPowerOff);
}

// The release start of capture control (the full press or the remote's release during the
// manual-focus check) in the idle: the shot begins by leaving the direct form.
// Magnified, the magnified display ends first and its end (396) replays the release start.
int32_t d_release_start(const EvthContext* ctx) {
    d_erase_guide();
    if (d_level() != 0) {
        rec_model().deferred_event = static_cast<uint16_t>(kMfcReleaseStart);
        return d_post(ctx, QVT_REC_DIRECT_ZOOM_END);
    }
    return d_post(ctx, QVT_REC_DIRECT_CANCEL);
}

int32_t d_cancel_entry(const EvthContext*) {
    RecModel& m = rec_model();
    uint8_t drive = 0;
    if (STG_GetValue(1, kSettingDrive, &drive) != 0) drive = 0;
    m.direct_hold = drive == kDriveSelfTimer ? 1 : 0;
    if (m.direct_hold == 0) d_hold();
    m.pending = d_setting(kSettingAutoReview) == kAutoReviewOff ? 0 : REC_PENDING_REVIEW;
    return d_req_disp(kDispSubCapture);
}
// The display's answer {path, -, result}: 5 the power-off wait, 4 the request again, else the
// family setting of the path reached and the release.
int32_t d_cancel_fin(const EvthContext* ctx) {
    RecModel& m = rec_model();
    uint8_t path = ctx->event_data[0];
    uint8_t result = ctx->event_data[2];
    if (result == kChgResultPowerOff) {
        d_release_hold();
        APP_ReleaseBusy();
        m.wait_reason = REC_WAIT_POWER_OFF_HDMI;
        return d_post(ctx, QVT_REC_WAIT_PROC_END);
    }
    if (result == kChgResultRepeat) return d_req_disp(kDispSubCapture);
    evth_Stg_SetValue(kSettingLvOvf, path == 1 ? kLvOvfLive : path == 2 ? kLvOvfDirect : kLvOvfFinder);
    APP_SetDisplayBit(2, 0);
    return d_post(ctx, QVT_REC_CAPTURE_START);
}
int32_t d_cancel_power_off(const EvthContext* ctx) {
    d_release_hold();
    APP_ReleaseBusy();
    rec_model().wait_reason = REC_WAIT_POWER_OFF;
    return d_post(ctx, QVT_REC_WAIT_PROC_END);
}

int32_t d_capture_start_entry(const EvthContext*) {
    RecCamMfcReq request{kMfcReleaseStep, nullptr};
    if (REC_CAM_ReqMfcRelease(&request) != 0) rec_cmn_Log("mfc_release_error");
    return 0;
}
int32_t d_capture_start_selftimer(const EvthContext* ctx) {
    d_erase_guide();
    return rec_cmn_SelfTimerStart(ctx);
}
int32_t d_capt_start(const EvthContext* ctx) {
    RecModel& m = rec_model();
    m.nr_flag = 0;
    m.hdr_flag = 0;
    return d_post(ctx, QVT_REC_MUTE);
}
int32_t d_capture_start_power_off(const EvthContext* ctx) {
    d_release_hold();
    return rec_cmn_LeaveFor(ctx, 11);
}
// The companion did not start the capture: the check ends and the family starts again.
int32_t d_capt_not_started(const EvthContext* ctx) {
    RecModel& m = rec_model();
    d_ctrl_mfc(kMfcStop);
    d_erase_guide();
    app_Rec_BlinkStopAll();
    m.exit_reason = 0;
    APP_SetTransInfoRec(0);
    d_release_hold();
    return d_post(ctx, QVT_REC_OTHERSTATE);
}

// 423: the self-timer counts down outside the direct form.
int32_t d_self_entry(const EvthContext*) {
    RecModel& m = rec_model();
    if ((m.pending & kPendEvents) == 0) {
        d_view();
        return 0;
    }
    // What came while the display changed ends the countdown at once.
    APP_SetTransInfoRec(0);
    rec_cmn_SelfTimerNote(1);
    m.pending = static_cast<uint8_t>(m.pending & ~kPendEvents);
    return 0;
}
int32_t d_self_capt_start(const EvthContext* ctx) {
    if (rec_cmn_SelfTimerWaits()) d_ctrl_mfc(kMfcStop);
    return rec_cmn_SelfTimerCaptStart(ctx);
}
int32_t d_self_none(const EvthContext* ctx) {
    rec_cmn_SelfTimerEnd();
    d_ctrl_mfc(kMfcStop);
    d_release_hold();
    rec_cmn_OsdClear("selftimer_exit_error");
    return d_post(ctx, QVT_REC_OTHERSTATE);
}
int32_t d_self_end(uint8_t action) {
    rec_cmn_SelfTimerNote(action);
    return 0;
}
int32_t d_self_power_off(const EvthContext*) { return d_self_end(8); }
int32_t d_self_usb(const EvthContext*) { return d_self_end(6); }
int32_t d_self_switch(const EvthContext*) {
    APP_SetTransInfoRec(0);
    return d_self_end(4);
}
int32_t d_self_stay(const EvthContext*) {
    APP_SetTransInfoRec(0);
    return d_self_end(1);
}
int32_t d_self_drive(const EvthContext*) {
    if (STG_IsEnabled(kSettingDrive)) return d_self_end(3);
    APP_SetInvalidityType(5);
    return d_self_end(1);
}
int32_t d_self_popup(const EvthContext*) {
    APP_SetInvalidityType(3);
    APP_SetTransInfoRec(0);
    return d_self_end(1);
}
int32_t d_self_mode_dial(const EvthContext*) {
    dlg_EraseRequest(11);
    APP_SetTransInfoRec(3);
    return d_self_end(1);
}
int32_t d_self_media(const EvthContext*) {
    APP_SetTransInfoRec(0);
    d_self_end(1);
    dlg_EraseRequest(11);
    return 0;
}

int32_t d_mute_entry(const EvthContext* ctx) {
    if (rec_model().direct_hold == 1) d_hold();
    APP_SetScreenStateBit(1, 1);
    return d_post(ctx, QVT_REC_CAPTURE);
}
// The capture's end, payload {NR, HDR}: the manual-focus check ends with it.
int32_t d_capt_end(const EvthContext* ctx) {
    RecModel& m = rec_model();
    m.nr_flag = ctx->event_data[0] == 1 ? 1 : 0;
    m.hdr_flag = ctx->event_data[1] == 1 ? 1 : 0;
    d_ctrl_mfc(kMfcStop);
    return d_post(ctx, QVT_REC_START_NR);
}
int32_t d_nr_entry(const EvthContext*) { return dlg_DrawRequest(kDialogNr, 1945) == 0 ? 0 : 1; }
int32_t d_hdr_entry(const EvthContext*) { return dlg_DrawRequest(kDialogHdr, 2054) == 0 ? 0 : 1; }
int32_t d_hdr_warning_entry(const EvthContext*) { return dlg_DrawRequest(kDialogHdrWarning, 2112) == 0 ? 0 : 1; }

// 430: the review of the shot, or what waited for its end; the family of the path the shot
// was taken on starts after it.
int32_t d_autoreview(const EvthContext* ctx) {
    RecModel& m = rec_model();
    uint8_t pending = m.pending;
    if (pRam_VarselAddr_L_0 != nullptr && pRam_VarselAddr_L_0[kVarselNoReview] == 1) {
        pending = static_cast<uint8_t>(pending & ~REC_PENDING_REVIEW);
    }
    if (pending == REC_PENDING_REVIEW) {
        m.exit_reason = 10;
        APP_SetScreenStateBit(kScreenBit31, 1);
    } else {
        m.exit_reason = 0;
    }
    APP_SetTransInfoRec(0);
    m.direct_change = 1;
    APP_SetScreenStateBit(1, 0);
    int32_t result = 0;
    if ((pending & kPendPowerOff) != 0) result = rec_cmn_LeaveFor(ctx, 11);
    else if ((pending & kPendUsb) != 0) result = rec_cmn_LeaveFor(ctx, 9);
    else result = d_post(ctx, QVT_REC_OTHERSTATE);
    m.pending = 0;
    d_release_hold();
    return result;
}

// 431: the dialog the idle stored (the media checks).
int32_t d_dialog_entry(const EvthContext*) { return rec_cmn_DialogDraw(3269); }
void d_dialog_forget() { rec_cmn_DialogForget(); }
int32_t d_dialog_finish(const EvthContext* ctx) {
    d_dialog_forget();
    return d_post(ctx, QVT_REC_UPDATE);
}
int32_t d_dialog_exit(const EvthContext* ctx) {
    d_dialog_forget();
    app_Rec_BlinkStopAll();
    return d_exit(ctx);
}
int32_t d_dialog_usb(const EvthContext* ctx) {
    d_dialog_forget();
    return rec_cmn_LeaveFor(ctx, 9);
}
int32_t d_cancel_selftimer(const EvthContext*) { return REC_CAM_ReqCmd50(nullptr) != 0 ? 1 : 0; }

// ---- 433-435, 449, 450: the AF check -------------------------------------------------------------------

// The AF press during the manual-focus check (capture control's key state, payload {0 press /
// 1 release, key}) leaves the direct form for the path the switch names, where capture control
// focuses; its release (or the end of the leave, when it came first) ends the check and the
// display goes back to the direct form. The phase of the check:
constexpr uint8_t kAfNone = 0;
constexpr uint8_t kAfBackToCancel = 1;    // a shot asked for: the direct capture once back
constexpr uint8_t kAfReleasedLeaving = 2; // released while the direct form was left
constexpr uint8_t kAfStopLeaving = 3;     // interrupted while the direct form was left
constexpr uint8_t kAfStopChecking = 4;    // interrupted once the check ran: the end leaves
constexpr uint8_t kAfChecking = 5;        // the check runs (or has just ended by the release)
constexpr uint8_t kAfLeaving = 6;         // leaving the direct form for the check
constexpr uint8_t kAfHeld = 7;            // the check shown, the AF key still held
constexpr uint8_t kAfStopStarting = 8;    // interrupted on the way back: the end leaves
constexpr uint32_t kMfcLvAf = 4066;
constexpr uint32_t kMfcNoOperate = 4067;
constexpr uint32_t kRestartAfFin = 4019;
constexpr uint16_t kAppEventAfEnd = 25;
constexpr uint8_t kDispSubAf = 5;
constexpr uint8_t kDispPathDirect = 2, kDispSubDirect = 2;
constexpr uint32_t kScreenBitAfCheck = 64;
constexpr uint8_t kMfcAfStart = 1, kMfcAfEnd = 0;

int32_t d_af_key(const EvthContext* ctx) {
    RecModel& m = rec_model();
    bool release = ctx->event_data[0] == 1;
    if (!release && m.af_phase == kAfNone) {
        m.af_phase = kAfLeaving;
        m.af_check = 1;
        dlg_EraseRequest(11);
        APP_SetDisplayBit(2, 1);
        return d_post(ctx, QVT_REC_RAF_DIRECT_CANCEL);
    }
    if (release && m.af_phase == kAfLeaving) {
        m.af_phase = kAfReleasedLeaving;
    } else if (release && m.af_phase == kAfHeld) {
        APP_SetDisplayBit(2, 1);
        m.af_phase = kAfChecking;
        return d_post(ctx, QVT_REC_RAF_DIRECT_START);
    }
    return 0;
}

// Capture control's AF end; its answer comes back as QVT_RESTART_AF_FIN (application event 25,
// {result kind, result byte}). The callback runs in capture control's task and only posts.
int32_t d_af_end_done(uint8_t* record) {
    uint8_t payload[2] = {record != nullptr ? record[0] : uint8_t{1}, record != nullptr ? record[4] : uint8_t{0}};
    return APP_PostEvent(APP_SRC_REC, kAppEventAfEnd, payload, sizeof payload) == 0 ? 0 : 1;
}
void d_af_end() {
    RecCamMfcReq request{kMfcAfEnd, d_af_end_done};
    if (REC_CAM_ReqMfcAf(&request) != 0) rec_cmn_Log("mfc_af_end_error");
    rec_model().af_check = 0;
}
int32_t d_af_end_if_running(const EvthContext*) {
    uint8_t phase = rec_model().af_phase;
    if (phase == kAfStopChecking || phase == kAfChecking) d_af_end();
    return 0;
}

// The display's answer to a change of the check, {path, -, result}: 5 the power-off wait, 4
// the request again (false: nothing more to do here).
bool d_af_answer(const EvthContext* ctx, int32_t (*again)(), int32_t* result) {
    uint8_t answer = ctx->event_data[2];
    if (answer == kChgResultPowerOff) {
        APP_ReleaseBusy();
        rec_model().wait_reason = REC_WAIT_POWER_OFF_HDMI;
        *result = d_post(ctx, QVT_REC_WAIT_PROC_END);
        return false;
    }
    if (answer == kChgResultRepeat) {
        *result = again();
        return false;
    }
    return true;
}
int32_t d_af_req_leave() { return d_req_disp(kDispSubAf); }
int32_t d_af_req_back() {
    APP_SetDisplayBit(2, 1);
    if (APP_ReqLiveViewChange(kDispPathDirect, kDispSubDirect) != 0) {
        rec_cmn_Log("direct_disp_ctl_error", kDispSubDirect);
        return 1;
    }
    return 0;
}
// Out of the direct form for the check: the family setting of the path the switch names.
void d_af_left() {
    if (APP_GetSwitchState(APP_SW_LV_OVF) == 2) {
        app_Rec_SetDispType(REC_KIND_LV, app_Rec_GetDispType(REC_KIND_LV));
        evth_Stg_SetValue(kSettingLvOvf, kLvOvfLive);
    } else {
        APP_SetScreenStateBit(kScreenBitAfCheck, 1);
        evth_Stg_SetValue(kSettingLvOvf, kLvOvfFinder);
    }
    APP_SetDisplayBit(2, 0);
}

int32_t d_raf_cancel_entry(const EvthContext*) { return d_af_req_leave(); }
int32_t d_raf_cancel_fin(const EvthContext* ctx) {
    int32_t result = 0;
    if (!d_af_answer(ctx, d_af_req_leave, &result)) return result;
    RecCamMfcReq request{kMfcAfStart, nullptr};
    if (REC_CAM_ReqMfcAf(&request) != 0) rec_cmn_Log("mfc_af_error");
    d_af_left();
    return d_post(ctx, QVT_REC_RAF);
}
// An interruption while leaving or during the check: the end (449) finishes it and leaves by
// the reason.
int32_t d_af_interrupt(const EvthContext* ctx, uint8_t reason) {
    RecModel& m = rec_model();
    if (m.af_phase != kAfLeaving && m.af_phase != kAfHeld) m.af_check = 0;
    m.exit_reason = reason;
    APP_SetTransInfoRec(0);
    m.af_phase = m.af_phase == kAfLeaving ? kAfStopLeaving : kAfStopChecking;
    return d_post(ctx, QVT_REC_WAIT_PROC_RAF_END);
}
int32_t d_af_interrupt_restart(const EvthContext* ctx) { return d_af_interrupt(ctx, 0); }
int32_t d_af_interrupt_usb(const EvthContext* ctx) { return d_af_interrupt(ctx, 9); }
int32_t d_af_interrupt_power_off(const EvthContext* ctx) { return d_af_interrupt(ctx, 11); }

int32_t d_raf_entry(const EvthContext* ctx) {
    RecModel& m = rec_model();
    int32_t result = 0;
    if (m.af_phase == kAfReleasedLeaving) {
        APP_SetDisplayBit(2, 1);
        m.af_phase = kAfChecking;
        result = d_post(ctx, QVT_REC_RAF_DIRECT_START);
    } else if (m.af_phase == kAfLeaving) {
        m.af_phase = kAfHeld;
    }
    d_view();
    return result;
}
int32_t d_raf_popup(const EvthContext* ctx) {
    APP_SetInvalidityType(3);
    return d_post(ctx, QVT_REC_UPDATE);
}
int32_t d_raf_usb_out(const EvthContext* ctx) {
    APP_ReleaseBusy();
    d_erase_guide();
    return rec_cmn_UsbOut(ctx);
}
// The full press during the check: the check ends, and once the display is back in the direct
// form the direct capture starts from there.
int32_t d_raf_release_start(const EvthContext* ctx) {
    RecModel& m = rec_model();
    if (m.af_phase != kAfChecking && m.af_phase != kAfHeld) return 0;
    d_af_end();
    APP_SetDisplayBit(2, 1);
    m.af_phase = kAfBackToCancel;
    return d_post(ctx, QVT_REC_RAF_DIRECT_START);
}

int32_t d_raf_back(const EvthContext*) { return d_af_req_back(); }
// Back in the direct form: what the phase asked for.
int32_t d_raf_back_fin(const EvthContext* ctx) {
    RecModel& m = rec_model();
    int32_t result = 0;
    if (!d_af_answer(ctx, d_af_req_back, &result)) return result;
    if (APP_GetSwitchState(APP_SW_LV_OVF) == 2) app_Rec_SetDispType(REC_KIND_DIRECT, app_Rec_GetDispType(REC_KIND_DIRECT));
    else APP_SetScreenStateBit(kScreenBitAfCheck, 0);
    evth_Stg_SetValue(kSettingLvOvf, kLvOvfDirect);
    APP_SetDisplayBit(2, 0);
    uint8_t phase = m.af_phase;
    m.af_phase = kAfNone;
    switch (phase) {
        case kAfBackToCancel: return d_post(ctx, QVT_REC_DIRECT_CANCEL);
        case kAfChecking:
            if (d_level() != 0) {
                app_Rec_SetZoomLevel(0);
                if (app_Rec_ZoomSendWindow(1) == 0) return 0;  // its answer redraws
                rec_cmn_Log("raf_zoom_end_error");
            }
            return d_post(ctx, QVT_REC_UPDATE);
        case kAfStopStarting: return d_post(ctx, QVT_REC_OTHERSTATE);
        default: return 0;
    }
}
int32_t d_raf_zoom_done(const EvthContext* ctx) {
    return d_post(ctx, d_level() != 0 ? QVT_REC_UPDATE : QVT_REC_NORMAL_START);
}
int32_t d_raf_start_interrupt(const EvthContext* ctx, uint8_t reason) {
    RecModel& m = rec_model();
    APP_SetScreenStateBit(kScreenBitAfCheck, 0);
    m.af_check = 0;
    m.exit_reason = reason;
    APP_SetTransInfoRec(0);
    m.direct_change = 1;
    m.af_phase = kAfStopStarting;
    return d_post(ctx, QVT_REC_WAIT_PROC_RAF_END);
}
int32_t d_raf_start_restart(const EvthContext* ctx) { return d_raf_start_interrupt(ctx, 0); }
int32_t d_raf_start_usb(const EvthContext* ctx) { return d_raf_start_interrupt(ctx, 9); }
int32_t d_raf_start_power_off(const EvthContext* ctx) { return d_raf_start_interrupt(ctx, 11); }

// 449: an interrupted check ends; the family starts again by the reason once capture control
// has answered.
int32_t d_raf_end_af(const EvthContext* ctx) {
    RecModel& m = rec_model();
    APP_SetScreenStateBit(kScreenBitAfCheck, 0);
    uint8_t phase = m.af_phase;
    m.af_phase = kAfNone;
    if (phase != kAfStopChecking) return 0;
    d_ctrl_mfc(kMfcStop);
    return d_post(ctx, QVT_REC_OTHERSTATE);
}
// The leave the check was interrupted in has finished: the check's end is asked for now.
int32_t d_raf_end_left(const EvthContext* ctx) {
    int32_t result = 0;
    if (!d_af_answer(ctx, d_af_req_leave, &result)) return result;
    d_af_left();
    rec_model().af_phase = kAfStopChecking;
    d_af_end();
    return 0;
}
// USB and power off while an interrupted check ends: the reason changes, the end goes on.
int32_t d_raf_end_usb(const EvthContext*) {
    rec_model().exit_reason = 9;
    return 0;
}
int32_t d_raf_end_power_off(const EvthContext*) {
    rec_model().exit_reason = 11;
    return 0;
}

// ---- 411-413: the exposure adjustment's display (magnification 1) ----------------------------------

int32_t d_exp_top(const EvthContext* ctx) {
    APP_SetScreenCode(APP_SCREEN_CODE_LV);
    APP_SetScreenStateBit(4, 0);
    app_Rec_SetZoomLevel(1);
    app_Rec_ZoomPosInit();
    uint8_t type = app_Rec_GetDispType(REC_KIND_EXPOSURE);
    if (type == kDispNoInfo) return d_post(ctx, QVT_REC_NOINFO_START);
    // A type the display does not know (only 1 and 16 are) would leave it in its top state.
    if (type != kDispInfo) rec_cmn_Log("reclv_direct_exp_top disp type", type);
    return d_post(ctx, QVT_REC_INFO_START);
}
int32_t d_exp_info(const EvthContext*) {
    app_Rec_SetDispType(REC_KIND_EXPOSURE, kDispInfo);
    return 0;
}
int32_t d_exp_noinfo(const EvthContext*) {
    app_Rec_SetDispType(REC_KIND_EXPOSURE, kDispNoInfo);
    return 0;
}

// ---- 395, 396: the magnified display's start and end ------------------------------------------------

// The start: the exposure display's information type, the window at its first place, capture
// control's dials off while magnified, then DEL's first level.
int32_t d_zoom_start(const EvthContext* ctx) {
    RecModel& m = rec_model();
    app_Rec_SetDispType(REC_KIND_EXPOSURE, kDispInfo);
    m.direct_change = 0;
    app_Rec_SetZoomLevel(0);
    app_Rec_ZoomPosInit();
    REC_CAM_SetDialEnable(0);
    m.af_phase = 0;
    m.deferred_event = REC_DEFERRED_NONE;
    m.zoom_end = 0;
    d_view();
    return d_del(ctx);
}
// The held event again, now that the magnified display is over: a capture runs the direct
// capture's mute, a self-timer its countdown, capture control's release start the direct
// capture from its beginning; a panorama (which the direct form has no capture state for)
// leaves the direct form.
int32_t d_replay(const EvthContext* ctx) {
    RecModel& m = rec_model();
    uint16_t event = m.deferred_event;
    m.deferred_event = REC_DEFERRED_NONE;
    switch (event) {
        case QVT_CAPT_START:
            m.direct_hold = 1;
            m.pending = d_setting(kSettingAutoReview) == kAutoReviewOff ? 0 : REC_PENDING_REVIEW;
            return d_capt_start(ctx);
        case QVT_SELFTIMER_STATUS_COUNTDOWN:
            m.direct_hold = 1;
            m.pending = d_setting(kSettingAutoReview) == kAutoReviewOff ? 0 : REC_PENDING_REVIEW;
            return rec_cmn_SelfTimerStart(ctx);
        case kMfcReleaseStart: return d_release_start(ctx);
        default: return d_exit(ctx);
    }
}
int32_t d_zoom_end(const EvthContext* ctx) {
    RecModel& m = rec_model();
    bool magnified = d_level() != 0;
    app_Rec_SetZoomLevel(0);
    int32_t sent = m.zoom_end != 0 ? app_Rec_ZoomSendWindow(0) : app_Rec_ZoomSendWindow(1);
    if (sent != 0) rec_cmn_Log("zoom_end_window_error");
    REC_CAM_SetDialEnable(1);
    app_Rec_SetDispType(REC_KIND_LV, app_Rec_GetDispType(REC_KIND_LV));
    m.zoom_end = 0;
    // Magnified, the display's answer comes first (below); else the event goes on at once.
    if (magnified && sent == 0) return 0;
    return d_replay(ctx);
}
int32_t d_zoom_end_done(const EvthContext* ctx) {
    app_Rec_SetDispType(REC_KIND_LV, app_Rec_GetDispType(REC_KIND_LV));
    if (rec_model().deferred_event != REC_DEFERRED_NONE) return d_replay(ctx);
    return d_exit(ctx);
}

// ---- 445: the magnified display waits for the display's answer -----------------------------------------

int32_t d_zoom_entry(const EvthContext*) {
    // MF peaking stays on while magnified only when the backup store asks for it.
    if (CMN_BkupRead(0x1131000) != 1) app_Rec_PeakingOff();
    return 0;
}
int32_t d_zoom_done(const EvthContext* ctx) {
    return d_post(ctx, rec_model().wait_reason == kWaitZoom ? QVT_REC_OTHERSTATE : QVT_REC_UPDATE);
}
// An event that ends the magnified display while its request runs: the reason is kept for
// the answer (a reason already chosen by one of them stays).
int32_t d_zoom_interrupt(const EvthContext* ctx) {
    RecModel& m = rec_model();
    int32_t event = ctx->params != nullptr && ctx->param_count > 0 ? ctx->params[0] : 0;
    uint8_t reason = 0;
    switch (event) {
        case QVT_SW_PWER_OFF: reason = 11; break;
        case 4041: reason = 12; break;
        case QVT_USB_IN: reason = 9; break;
        case 4310: reason = 24; break;
        case 4181: reason = 16; break;
        case 3052: reason = 0; break;
        default:
            m.zoom_end = 1;
            reason = 0;
            break;
    }
    uint8_t current = m.exit_reason;
    bool kept = m.wait_reason == kWaitZoom &&
                (current == 11 || current == 12 || current == 9 || current == 24 || current == 16);
    if (reason == 16 && REC_CAM_IsBusy() == 1) return rec_cmn_HdmiPlayWhileBusy(ctx);
    if (!kept) m.exit_reason = reason;
    m.wait_reason = kWaitZoom;
    return 0;
}

// ---- 436-438: exposure update and its mode changes -------------------------------------------------------

int32_t d_chg_mode_stg(const EvthContext*) {
    rec_model().exp_exit = 0;
    dlg_EraseRequest(11);
    if (evth_Mode_ReqChangeApp(7, 0) != 0) rec_cmn_Log("chg_mode_stg_error");
    return 0;
}
int32_t d_chg_mode_stg_fin(const EvthContext* ctx) { return d_post(ctx, QVT_REC_EXP_UPDATE); }
int32_t d_chg_mode_rec(const EvthContext*) {
    RecModel& m = rec_model();
    // The exposure update is over: its display mode and the dialog timer go with it.
    m.disp_mode = 0;
    m.exp_exit = 1;
    APP_StopDlgTimer();
    if (evth_Mode_ReqChangeApp(1, 0) != 0) rec_cmn_Log("chg_mode_rec_error");
    return 0;
}
// Back from the exposure update: the restart a magnification step asked for (13, 14, 15),
// else the normal display with no reason set, else the reason's way out.
int32_t d_chg_mode_rec_fin(const EvthContext* ctx) {
    RecModel& m = rec_model();
    uint8_t reason = m.exit_reason;
    if (reason == 13) {
        m.exit_reason = REC_EXIT_NONE;
        return d_post(ctx, QVT_REC_NORMAL_START);
    }
    if (reason == 14 || reason == 15) {
        m.exit_reason = REC_EXIT_NONE;
        return d_post(ctx, QVT_REC_EXPANSION_START);
    }
    return d_post(ctx, reason != REC_EXIT_NONE ? QVT_REC_OTHERSTATE : QVT_REC_UPDATE);
}
int32_t d_wait_usb(const EvthContext* ctx) { return rec_cmn_WaitUsb(ctx); }
int32_t d_wait_power_off(const EvthContext* ctx) { return rec_cmn_WaitPowerOff(ctx); }

int32_t d_exp_entry(const EvthContext* ctx) {
    RecModel& m = rec_model();
    if (!STG_IsEnabled(kSettingExpComp)) {
        APP_SetInvalidityType(1);
        return d_post(ctx, QVT_REC_CHG_APP_MODE);
    }
    m.saved_exp_comp = d_setting(kSettingExpComp, 0x80);
    m.disp_mode = 1;
    d_view();
    return 0;
}
// Leaving the exposure update by any way: its display mode, the help guide's timer and guide go
// with it (the restart a magnification step asked for is the mode change's, 438).
int32_t d_exp_exit(const EvthContext*) {
    RecModel& m = rec_model();
    m.disp_mode = 0;
    APP_StopDlgTimer();
    dlg_EraseRequest(3);
    m.exp_exit = 1;
    return 0;
}
int32_t d_exp_up(const EvthContext*) {
    APP_SetDlgKeyMask(kKeySoundExposure, 4);
    if (app_Rec_ExpCompStepUp() == 1) d_view();
    return 0;
}
int32_t d_exp_down(const EvthContext*) {
    APP_SetDlgKeyMask(kKeySoundExposure, 5);
    if (app_Rec_ExpCompStepDown() == 1) d_view();
    return 0;
}
int32_t d_exp_done(const EvthContext* ctx) {
    rec_model().exit_reason = REC_EXIT_NONE;
    return d_post(ctx, QVT_REC_CHG_APP_MODE);
}
int32_t d_exp_leave(const EvthContext* ctx) {
    RecModel& m = rec_model();
    d_erase_guide();
    m.exit_reason = 0;
    m.direct_change = 1;
    return d_post(ctx, QVT_REC_CHG_APP_MODE);
}
int32_t d_exp_key(const EvthContext* ctx, uint32_t setting_id, uint8_t reason, int32_t invalid_type) {
    if (STG_IsEnabled(setting_id)) return d_leave(ctx, reason);
    APP_SetInvalidityType(invalid_type);
    return d_post(ctx, QVT_REC_CHG_APP_MODE);
}
int32_t d_exp_drive(const EvthContext* ctx) { return d_exp_key(ctx, kSettingDrive, 4, 5); }
int32_t d_exp_iso(const EvthContext* ctx) { return d_exp_key(ctx, kSettingIso, 7, 2); }
int32_t d_exp_tone_lifter(const EvthContext* ctx) { return d_exp_key(ctx, kSettingToneLifter, 8, 4); }
int32_t d_exp_fn(const EvthContext* ctx) { return d_leave(ctx, 5); }
int32_t d_exp_menu(const EvthContext* ctx) { return d_leave(ctx, 3); }
int32_t d_exp_popup(const EvthContext* ctx) {
    d_erase_guide();
    APP_SetInvalidityType(3);
    return d_post(ctx, QVT_REC_CHG_APP_MODE);
}
int32_t d_exp_telecon(const EvthContext* ctx) {
    d_erase_guide();
    APP_SetInvalidityType(8);
    return d_post(ctx, QVT_REC_CHG_APP_MODE);
}
// EV again: a magnified display ends, else back to the normal display.
int32_t d_exp_ev(const EvthContext* ctx) {
    APP_ReleaseBusy();
    dlg_EraseGuide();
    if (app_Rec_GetRecMode() == kDialManual) return 0;
    if (d_level() != 0) {
        app_Rec_SetZoomLevel(0);
        app_Rec_ZoomSendWindow(1);
        return d_post(ctx, QVT_REC_UPDATE);
    }
    if (!STG_IsEnabled(kSettingExpComp)) return rec_cmn_Refuse(ctx, 1);
    return d_post(ctx, QVT_REC_CHG_APP_MODE);
}
// AEL steps the magnification: 0 -> 1 and 2 -> 3 restart the expanded display (15), 3 -> 0 the
// normal one (13); each step leaves the exposure update through the mode change.
int32_t d_exp_ael(const EvthContext* ctx) {
    RecModel& m = rec_model();
    uint8_t level = app_Rec_ZoomLevelCycleAll();
    switch (level) {
        case 1: m.exit_reason = 15; break;
        case 2: m.exit_reason = REC_EXIT_NONE; break;
        case 3:
            app_Rec_ZoomSendWindow(0);
            m.exit_reason = 15;
            break;
        default:
            app_Rec_ZoomSendWindow(1);
            m.exit_reason = 13;
            break;
    }
    return d_post(ctx, QVT_REC_CHG_APP_MODE);
}

// ---- the tables ----------------------------------------------------------------------------------------------

constexpr EvthHandlerRow k401[] = {{QVT_ENTRY, d_top}};
constexpr EvthHandlerRow k403[] = {{QVT_ENTRY, d_info}};
constexpr EvthHandlerRow k402[] = {{QVT_ENTRY, d_graphic}};
constexpr EvthHandlerRow k404[] = {{QVT_ENTRY, d_noinfo}};
constexpr EvthHandlerRow k411[] = {{QVT_ENTRY, d_exp_top}};
constexpr EvthHandlerRow k412[] = {{QVT_ENTRY, d_exp_info}};
constexpr EvthHandlerRow k413[] = {{QVT_ENTRY, d_exp_noinfo}};
constexpr EvthHandlerRow k421[] = {{QVT_ENTRY, d_draw}};
constexpr EvthHandlerRow k395[] = {{QVT_ENTRY, d_zoom_start}};
// The zoom end's interruptions wait as the zoom's do (445).
constexpr EvthHandlerRow k396[] = {
    {QVT_ENTRY, d_zoom_end}, {QVT_ZOOM_RATE_FINISH, d_zoom_end_done}, {QVT_ZOOM_WINDOW_FINISH, d_zoom_end_done},
    {QVT_COMPLETE_MOUNT, evth_Nothing}, {QVT_CAPT_START, d_defer}, {4301, d_defer},
    {QVT_SELFTIMER_STATUS_COUNTDOWN, d_defer}, {kMfcReleaseStart, d_defer}, {QVT_SW_PWER_OFF, d_zoom_interrupt},
    {4041, d_zoom_interrupt}, {QVT_USB_IN, d_zoom_interrupt}, {4310, d_zoom_interrupt}, {4181, d_zoom_interrupt},
};
constexpr EvthHandlerRow k422[] = {
    {QVT_USB_OUT, rec_cmn_UsbOut}, {QVT_ENTRY, d_idle},        {4042, d_tick_update},          {4023, d_busy_clear},     {QVT_COMPLETE_MOUNT, d_busy_clear},
    {QVT_KEY_PLAY, d_play},     {QVT_KEY_RMCN_PLAY, d_play}, {QVT_KEY_MENU, d_exit},  {3901, d_busy_clear},
    {3701, d_busy_clear},       {3702, d_busy_clear},      {3401, d_busy_clear},     {3402, d_busy_clear},
    {3631, d_busy_clear},       {3632, d_busy_clear},      {QVT_KEY_DEL, d_idle_del}, {3121, d_up},
    {3123, d_up},               {3124, d_down},            {3126, d_down},           {3127, d_left},
    {3129, d_left},             {3130, d_right},           {3132, d_right},          {3134, d_up_right},
    {3136, d_up_right},         {3137, d_up_left},         {3139, d_up_left},        {3140, d_down_right},
    {3142, d_down_right},       {3143, d_down_left},       {3145, d_down_left},      {QVT_USB_IN, d_usb},
    {QVT_SW_PWER_OFF, d_power_off}, {4310, d_repair},      {4069, d_dial_guide},     {4041, d_apo},
    {QVT_CAPT_START, d_defer},  {QVT_SELFTIMER_STATUS_COUNTDOWN, d_defer}, {4301, d_defer},
    // The full press goes to capture control, whose release start (below) begins the shot here.
    {4196, d_exit},             {QVT_KEY_S2_ON, evth_Nothing}, {QVT_RELEASE_LOCK_ON, d_update}, {4181, d_hdmi_play},
    {4182, rec_cmn_HdmiRedraw},
    {3708, d_slideshow},        {3761, d_cec_menu},        {3762, d_cec_menu},       {3751, d_cec_standby},
    {3371, d_exit_zoom_end},    {3372, d_exit_zoom_end},   {3381, d_exit_zoom_end},  {3382, d_exit_zoom_end},
    {3201, d_exit_zoom_end},    {3202, d_exit_zoom_end},   {3351, d_exit_zoom_end},  {3352, d_exit_zoom_end},
    {3851, d_exit_zoom_end},    {3852, d_exit_zoom_end},   {3853, d_exit_zoom_end},  {3854, d_exit_zoom_end},
    {3855, d_exit_zoom_end},    {3860, d_exit_zoom_end},   {3147, d_exit_zoom_end},  {3391, d_exit_zoom_end},
    {QVT_KEY_MODE_MEDIA, d_exit_zoom_end}, {QVT_KEY_S1_ON, d_exit_zoom_end}, {3052, d_exit_zoom_end},
    {QVT_EVENT_3807, d_focus_ring}, {QVT_ZOOM_TIMER_TIMEOUT, d_zoom_timeout}, {4147, d_menu_event}, {4601, evth_Nothing},
    {3903, d_exit},             {QVT_COMPLETE_UNMOUNT, d_unmount}, {kInvDlgTimeout, rec_cmn_InvDlgTimeout},
    {kMfcReleaseStart, d_release_start}, {kMfcLvAf, d_af_key},
};
// The switches, mount and media events of the capture's states: kept for the review.
constexpr EvthHandlerRow kCapturePendRows[] = {
    {QVT_SW_LV_OVF_CHANGE_OVF, d_pend_switch}, {QVT_SW_LV_OVF_CHANGE_LV, d_pend_switch}, {QVT_COMPLETE_MOUNT, d_pend_mount},
    {QVT_COMPLETE_UNMOUNT, d_pend_mount},      {QVT_MOUNT_START, d_pend_mount},         {QVT_KEY_MODE_MEDIA, d_pend_media},
};
constexpr EvthHandlerTable kCapturePend = evth_Table(kCapturePendRows);
constexpr EvthHandlerRow k423[] = {
    {QVT_USB_OUT, rec_cmn_UsbOut}, {QVT_ENTRY, d_self_entry}, {4042, d_refresh}, {QVT_CAPT_START, d_self_capt_start},
    {QVT_SELFTIMER_STATUS_COUNTDOWN_NONE, d_self_none}, {QVT_SW_PWER_OFF, d_self_power_off},
    {QVT_SW_LV_OVF_CHANGE_OVF, d_self_switch}, {QVT_SW_LV_OVF_CHANGE_LV, d_self_switch},
    {QVT_COMPLETE_MOUNT, d_self_stay}, {QVT_COMPLETE_UNMOUNT, d_self_stay}, {3371, d_self_stay}, {3372, d_self_stay},
    {3381, d_self_stay}, {3382, d_self_stay}, {3391, d_self_stay}, {3201, d_self_stay}, {3202, d_self_stay},
    {3351, d_self_stay}, {3352, d_self_stay}, {3851, d_self_stay}, {3852, d_self_stay}, {3853, d_self_stay},
    {3854, d_self_stay}, {3855, d_self_stay}, {3064, d_self_drive}, {3146, d_self_popup},
    {QVT_KEY_MODE_MEDIA, d_self_media}, {4181, rec_cmn_SelfTimerHdmiPlay}, {QVT_USB_IN, d_self_usb}, {3751, d_cec_standby},
    {3451, d_self_mode_dial}, {3452, d_self_mode_dial}, {3453, d_self_mode_dial}, {3454, d_self_mode_dial},
    {3455, d_self_mode_dial}, {3456, d_self_mode_dial}, {3457, d_self_mode_dial}, {3458, d_self_mode_dial},
    {3459, d_self_mode_dial}, {3460, d_self_mode_dial}, {3461, d_self_mode_dial}, {3462, d_self_mode_dial},
};
constexpr EvthHandlerRow k424[] = {{QVT_ENTRY, d_mute_entry}, {kCaptNotStarted, d_capt_not_started}};
constexpr EvthHandlerRow k425[] = {
    {QVT_ENTRY, d_cancel_entry}, {QVT_LV_OVF_CHG_FIN, d_cancel_fin}, {QVT_DISP_CTL_OVFLV_FIN, evth_Nothing},
    {QVT_SW_PWER_OFF, d_cancel_power_off},
};
constexpr EvthHandlerRow k448[] = {
    {QVT_ENTRY, d_capture_start_entry}, {QVT_SELFTIMER_STATUS_COUNTDOWN, d_capture_start_selftimer},
    {QVT_CAPT_START, d_capt_start}, {QVT_SW_PWER_OFF, d_capture_start_power_off}, {kCaptNotStarted, d_capt_not_started},
};
constexpr EvthHandlerRow k426[] = {
    {QVT_ENTRY, d_refresh}, {4042, d_refresh}, {QVT_CAPT_END, d_capt_end}, {QVT_SW_PWER_OFF, d_cancel_power_off},
    {kCaptNotStarted, d_capt_not_started},
};
constexpr EvthHandlerRow k440[] = {{QVT_ENTRY, rec_cmn_StartNr}};
constexpr EvthHandlerRow k427[] = {
    {QVT_ENTRY, d_nr_entry}, {QVT_NR_END, rec_cmn_NrEnd}, {QVT_USB_IN, d_pend_usb}, {QVT_SW_PWER_OFF, d_pend_power_off_nr},
};
constexpr EvthHandlerRow k428[] = {{QVT_ENTRY, rec_cmn_StartHdr}};
constexpr EvthHandlerRow k429[] = {
    {QVT_USB_OUT, rec_cmn_UsbOut}, {QVT_ENTRY, d_hdr_entry}, {QVT_AUTO_HDR_INFO, rec_cmn_HdrEnd}, {QVT_USB_IN, d_pend_usb},
    {QVT_SW_PWER_OFF, d_pend_power_off},
};
constexpr EvthHandlerRow k441[] = {
    {QVT_USB_OUT, rec_cmn_UsbOut}, {QVT_ENTRY, d_hdr_warning_entry}, {QVT_KEY_SET, rec_cmn_HdrWarningSet},
    {QVT_USB_IN, d_pend_usb}, {QVT_SW_PWER_OFF, d_pend_power_off},
};
constexpr EvthHandlerRow k430[] = {{QVT_ENTRY, d_autoreview}};
constexpr EvthHandlerRow k431[] = {
    {QVT_USB_OUT, rec_cmn_UsbOut}, {QVT_ENTRY, d_dialog_entry}, {4042, d_refresh}, {3901, d_refresh},
    {QVT_RELEASE_LOCK_ON, d_dialog_finish}, {QVT_RELEASE_LOCK_OFF, d_dialog_finish}, {QVT_KEY_MODE_MEDIA, d_dialog_finish},
    {QVT_SW_LV_OVF_CHANGE_OVF, d_dialog_exit}, {QVT_SW_LV_OVF_CHANGE_LV, d_dialog_exit}, {3382, d_dialog_exit},
    {3451, d_dialog_exit}, {3452, d_dialog_exit}, {3453, d_dialog_exit}, {3454, d_dialog_exit}, {3455, d_dialog_exit},
    {3456, d_dialog_exit}, {3457, d_dialog_exit}, {3458, d_dialog_exit}, {3459, d_dialog_exit}, {3460, d_dialog_exit},
    {3461, d_dialog_exit}, {3462, d_dialog_exit}, {QVT_USB_IN, d_dialog_usb}, {QVT_SW_PWER_OFF, d_power_off},
    {QVT_SELFTIMER_STATUS_COUNTDOWN, d_cancel_selftimer},
};
constexpr EvthHandlerRow k436[] = {
    {QVT_USB_OUT, rec_cmn_UsbOut}, {QVT_ENTRY, d_exp_entry},   {QVT_EXIT, d_exp_exit},   {4042, d_refresh},         {3127, d_exp_down},       {3129, d_exp_down},
    {kHelpGuideStart, rec_cmn_HelpGuideStart}, {kHelpGuideTimeout, rec_cmn_HelpGuideTimeout},
    {3402, d_exp_down},         {3130, d_exp_up},          {3132, d_exp_up},         {3401, d_exp_up},
    {QVT_KEY_SET, d_exp_done},  {QVT_KEY_S1_ON, d_exp_done}, {3901, d_exp_done},     {QVT_SW_LV_OVF_CHANGE_OVF, d_exp_leave},
    {QVT_SW_LV_OVF_CHANGE_LV, d_exp_leave}, {3361, d_exp_leave}, {3371, d_exp_leave}, {3372, d_exp_leave},
    {3381, d_exp_leave},        {3382, d_exp_leave},       {4601, evth_Nothing},     {QVT_KEY_PLAY, d_play},
    {QVT_KEY_RMCN_PLAY, d_play}, {QVT_KEY_MENU, d_exp_menu}, {3064, d_exp_drive},    {3116, d_exp_fn},
    {3111, d_exp_ev},           {3621, d_exp_ev},          {3065, d_exp_iso},        {3066, d_exp_tone_lifter},
    {3067, d_exp_telecon},      {3146, d_exp_popup},       {QVT_USB_IN, d_usb},      {QVT_SW_PWER_OFF, d_power_off},
    {4041, d_apo},              {3708, d_slideshow},       {3761, d_cec_menu},       {3762, d_cec_menu},
    {3751, d_cec_standby},      {4181, d_hdmi_play},       {3061, d_exp_ael},        {3611, d_exp_ael},
    {3451, d_exp_leave}, {3452, d_exp_leave}, {3453, d_exp_leave}, {3454, d_exp_leave}, {3455, d_exp_leave},
    {3456, d_exp_leave}, {3457, d_exp_leave}, {3458, d_exp_leave}, {3459, d_exp_leave}, {3460, d_exp_leave},
    {3461, d_exp_leave}, {3462, d_exp_leave},
};
constexpr EvthHandlerRow k437[] = {{QVT_USB_OUT, rec_cmn_UsbOut}, {QVT_ENTRY, d_chg_mode_stg}, {QVT_APP_CHG_FIN, d_chg_mode_stg_fin},
                                   {QVT_USB_IN, d_wait_usb},     {QVT_SW_PWER_OFF, d_wait_power_off}};
constexpr EvthHandlerRow k438[] = {{QVT_USB_OUT, rec_cmn_UsbOut}, {QVT_ENTRY, d_chg_mode_rec}, {QVT_APP_CHG_FIN, d_chg_mode_rec_fin},
                                   {QVT_USB_IN, d_wait_usb},     {QVT_SW_PWER_OFF, d_wait_power_off}};
// The interruptions of the direct form's leave and of the check.
constexpr EvthHandlerRow kAfStopRows[] = {
    {QVT_SW_LV_OVF_CHANGE_OVF, d_af_interrupt_restart}, {QVT_SW_LV_OVF_CHANGE_LV, d_af_interrupt_restart},
    {3371, d_af_interrupt_restart}, {3372, d_af_interrupt_restart}, {3381, d_af_interrupt_restart},
    {3382, d_af_interrupt_restart}, {3451, d_af_interrupt_restart}, {3452, d_af_interrupt_restart},
    {3453, d_af_interrupt_restart}, {3454, d_af_interrupt_restart}, {3455, d_af_interrupt_restart},
    {3456, d_af_interrupt_restart}, {3457, d_af_interrupt_restart}, {3458, d_af_interrupt_restart},
    {3459, d_af_interrupt_restart}, {3460, d_af_interrupt_restart}, {3461, d_af_interrupt_restart},
    {3462, d_af_interrupt_restart}, {QVT_USB_IN, d_af_interrupt_usb}, {QVT_SW_PWER_OFF, d_af_interrupt_power_off},
};
constexpr EvthHandlerTable kAfStop = evth_Table(kAfStopRows);
constexpr EvthHandlerRow k433[] = {
    {QVT_ENTRY, d_raf_cancel_entry}, {QVT_LV_OVF_CHG_FIN, d_raf_cancel_fin}, {kMfcLvAf, d_af_key},
};
constexpr EvthHandlerRow k434[] = {
    {QVT_ENTRY, d_raf_entry}, {4042, d_refresh}, {kMfcLvAf, d_af_key}, {kMfcNoOperate, d_af_interrupt_restart},
    {4196, d_af_interrupt_restart}, {QVT_COMPLETE_MOUNT, d_busy_clear}, {QVT_COMPLETE_UNMOUNT, d_busy_clear},
    {3901, d_busy_clear}, {QVT_KEY_SET, d_busy_clear}, {3146, d_raf_popup}, {QVT_USB_OUT, d_raf_usb_out},
    {4069, d_dial_guide}, {4041, d_apo}, {QVT_RELEASE_LOCK_ON, d_update}, {4181, d_hdmi_play},
    {kMfcReleaseStart, d_raf_release_start},
};
constexpr EvthHandlerRow k435[] = {
    {QVT_ENTRY, d_af_end_if_running}, {kRestartAfFin, d_raf_back}, {QVT_LV_OVF_CHG_FIN, d_raf_back_fin},
    {QVT_ZOOM_RATE_FINISH, d_raf_zoom_done}, {QVT_ZOOM_WINDOW_FINISH, d_raf_zoom_done},
    {QVT_SW_LV_OVF_CHANGE_OVF, d_raf_start_restart}, {QVT_SW_LV_OVF_CHANGE_LV, d_raf_start_restart},
    {3371, d_raf_start_restart}, {3372, d_raf_start_restart}, {3381, d_raf_start_restart}, {3382, d_raf_start_restart},
    {3451, d_raf_start_restart}, {3452, d_raf_start_restart}, {3453, d_raf_start_restart}, {3454, d_raf_start_restart},
    {3455, d_raf_start_restart}, {3456, d_raf_start_restart}, {3457, d_raf_start_restart}, {3458, d_raf_start_restart},
    {3459, d_raf_start_restart}, {3460, d_raf_start_restart}, {3461, d_raf_start_restart}, {3462, d_raf_start_restart},
    {QVT_USB_IN, d_raf_start_usb}, {QVT_SW_PWER_OFF, d_raf_start_power_off},
};
constexpr EvthHandlerRow k449[] = {
    {QVT_ENTRY, d_af_end_if_running}, {kRestartAfFin, d_raf_end_af}, {QVT_LV_OVF_CHG_FIN, d_raf_end_left},
    {QVT_USB_IN, d_raf_end_usb}, {QVT_SW_PWER_OFF, d_raf_end_power_off},
};
constexpr EvthHandlerRow k450[] = {
    {kRestartAfFin, d_raf_back}, {QVT_LV_OVF_CHG_FIN, d_raf_back_fin}, {QVT_USB_IN, d_raf_end_usb},
    {QVT_SW_PWER_OFF, d_raf_end_power_off},
};
constexpr EvthHandlerRow k445[] = {
    {QVT_ENTRY, d_zoom_entry},  {QVT_ZOOM_RATE_FINISH, d_zoom_done}, {QVT_ZOOM_WINDOW_FINISH, d_zoom_done},
    {QVT_COMPLETE_MOUNT, evth_Nothing}, {QVT_CAPT_START, d_defer}, {4301, d_defer},
    {QVT_SELFTIMER_STATUS_COUNTDOWN, d_defer}, {kMfcReleaseStart, d_defer}, {QVT_SW_PWER_OFF, d_zoom_interrupt},
    {4041, d_zoom_interrupt}, {QVT_USB_IN, d_zoom_interrupt}, {4310, d_zoom_interrupt}, {4181, d_zoom_interrupt},
    {3381, d_zoom_interrupt},
    {3382, d_zoom_interrupt},   {3147, d_zoom_interrupt},  {3851, d_zoom_interrupt}, {3852, d_zoom_interrupt},
    {3853, d_zoom_interrupt},   {3854, d_zoom_interrupt},  {3855, d_zoom_interrupt}, {3860, d_zoom_interrupt},
    {3391, d_zoom_interrupt},   {QVT_KEY_S1_ON, d_zoom_interrupt}, {3052, d_zoom_interrupt},
    {QVT_KEY_S2_ON, d_zoom_interrupt},
};

}  // namespace direct
}  // namespace

// In the order of kRecDirectStates.
const EvthHandlerTable kRecDirectTables[kRecDirectStateCount] = {
    evth_Table(direct::k401), evth_Table(direct::k403), evth_Table(direct::k402), evth_Table(direct::k404),
    evth_Table(direct::k411), evth_Table(direct::k412), evth_Table(direct::k413), evth_Table(direct::k421), evth_Table(direct::k422), evth_Table(direct::k423),
    evth_Table(direct::k424), evth_Table(direct::k425, &direct::kCapturePend), evth_Table(direct::k448, &direct::kCapturePend),
    evth_Table(direct::k426, &direct::kCapturePend), evth_Table(direct::k440), evth_Table(direct::k427, &direct::kCapturePend),
    evth_Table(direct::k428), evth_Table(direct::k429, &direct::kCapturePend), evth_Table(direct::k441, &direct::kCapturePend),
    evth_Table(direct::k430), evth_Table(direct::k431), evth_Table(direct::k433, &direct::kAfStop),
    evth_Table(direct::k434, &direct::kAfStop), evth_Table(direct::k435), evth_Table(direct::k449), evth_Table(direct::k450),
    evth_Table(direct::k445), evth_Table(direct::k437),
    evth_Table(direct::k438), evth_Table(direct::k436), evth_Table(direct::k395), evth_Table(direct::k396),
};
