// The recording screen's states: the common states (family choice, waiting, leaving) and the
// optical-finder information family, with the capture sequence a shot runs through (mute,
// capture, NR, HDR, auto review). A handler never sets the next state itself: it posts the
// request event that the recording scenario answers with the state's entry.
#include <cstdio>

#include "app/capture/rec_cam.h"
#include "app/capture/rec_ctrl.h"
#include "app/capture/rec_expo.h"
#include "app/core/app/app.h"
#include "app/core/app/app_evth.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/core/app_log.h"
#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/mode/mode_ctrl.h"
#include "app/stg/stg.h"
#include "app/ui/dlg.h"
#include "app/ui/rec/rec.h"
#include "app/ui/rec/rec_local.h"
#include "mprsrv/src/cmn/mprsrv_api.h"

namespace {

constexpr uint16_t kRecLog = APP_LOG_MODULE_OTHE;
constexpr uint16_t kLocRec = 144;

constexpr uint32_t kSettingAutoReview = 140;
constexpr uint8_t kAutoReviewOff = 128;
constexpr uint32_t kSettingCtrlDialSetup = 132;
constexpr uint32_t kSettingLvOvf = 186;
constexpr uint32_t kSettingGrinTrigger = 22;
constexpr uint8_t kLvOvfFinder = 16;
constexpr uint8_t kLvOvfLive = 34;
constexpr uint8_t kLvOvfDirect = 33;
constexpr uint8_t kLvOvfNone = 0;  // no family: the display switch names it
constexpr uint32_t kSettingLvZoom = 188;
constexpr uint8_t kLvZoomOff = 16, kLvZoomOn = 17;
constexpr uint8_t kModeManual = 4;
// Invalid-operation guides of the LV button: the expanded display is on; no lens.
constexpr int32_t kInvalidLvButtonZoom = 9, kInvalidLvButtonNoLens = 10;
// The thermal-error state that limits the manual-focus check, and the notice it records.
constexpr uint8_t kThermalMfcLimit = 5, kThermalNoticeMfc = 7;
// The display-type store of the optical-finder screen (kind 0).
constexpr uint8_t kDispNoInfo = 1;
constexpr uint8_t kDispInfo = 16;
constexpr uint8_t kDispGraphic = 17;
constexpr uint32_t kAppStatusRecScreen = 0x40;
constexpr uint32_t kAppStatusGrinOff = 0x800;
constexpr uint16_t kDialogNr = 770, kDialogHdr = 771, kDialogHdrWarning = 772;
constexpr uint16_t kDialogNoCard = 768, kDialogMedium = 774, kDialogMediumOther = 776;
constexpr uint16_t kAppMsgHdrWarningDone = 28741;
constexpr uint32_t kTopChangeApp = 5503;
constexpr uint32_t kReqRepair = 4310;
constexpr uint32_t kSwLvOn = 3361;
constexpr uint32_t kStartAfMethod = 245, kStartAfArea = 20, kFinderGuidance = 168;
constexpr uint8_t kAfAreaFlexibleSpot = 4;
constexpr uint16_t kAppMsgDispKey = 28742;
constexpr uint32_t QVT_CHG_DISP_STYLE_KEY = 4615;

void rec_line(const char* text, uint32_t value = 0) { APP_LogInf(kRecLog, kLocRec, 0, value, text); }

uint8_t setting(uint32_t id, uint8_t fallback = 0) {
    uint8_t value = fallback;
    if (evth_Stg_GetValue(id, &value) != 0) return fallback;
    return value;
}
uint8_t lv_ovf() { return setting(kSettingLvOvf, kLvOvfFinder); }
// The LV/OVF switch: 1 finder, 2 live view; a switch not reported yet reads as the finder.
uint8_t lv_ovf_switch() { return APP_GetSwitchState(APP_SW_LV_OVF) == 2 ? 2 : 1; }

int32_t post(const EvthContext* ctx, uint32_t event) { return evth_Post(ctx, event); }

// The guides erased: the dialog layer's guide, and the mode-dial guide of the view.
void erase_guides() { evth_rec_cmn_EraseGuide(); }

// The view-clearing step before a screen is left; a failure is logged and the leave goes on.
void osd_clear(const char* failure) {
    if (view_rec_cmn_OsdClear() != 0) rec_line(failure);
}

// Exit reason n: the reason is stored and QVT_MCR_REC_OTHER leaves by it.
int32_t leave(const EvthContext* ctx, uint8_t reason, const char* failure = "osdclear_error") {
    erase_guides();
    osd_clear(failure);
    rec_model().exit_reason = reason;
    return post(ctx, QVT_REC_OTHERSTATE);
}

// Leaving for USB (9), power off (11) or repair (24) from a family: through the closing
// animation in the finder family, straight to QVT_MCR_REC_OTHER in the live-view families.
int32_t leave_for(const EvthContext* ctx, uint8_t reason) {
    uint8_t v = lv_ovf();
    if (reason == 9) {
        dlg_EraseGuide();
        APP_SetScreenStateBit(1, 0);
    }
    erase_guides();
    rec_model().exit_reason = reason;
    osd_clear("leave_osdclear_error");
    if (v == kLvOvfFinder) return post(ctx, QVT_REC_RECEND);
    if (v == kLvOvfDirect || v == kLvOvfLive) return post(ctx, QVT_REC_OTHERSTATE);
    return 1;
}

void clear_start_factors() {
    RecModel& m = rec_model();
    if (m.start_factors_cleared != 0) return;
    m.start_factors_cleared = 1;
    APP_SetRlFactor(REC_RL_START_FACTORS, 0);
}

// The busy display off and the busy counter back to 0 (the counter's factor with it).
void clear_busy() {
    do {
        APP_ReleaseBusy();
    } while (APP_GetBusyCount() > 0);
}

// ---- 301: the family choice -----------------------------------------------------------------------

int32_t start_family(const EvthContext* ctx, uint32_t request) {
    rec_model().start_request = request;
    return post(ctx, request);
}

// The recording screen's start is complete (its family chosen): marked, and the screen takes
// the media server's notices now: a notice the first mount held while the camera started (a
// medium to restore or salvage, one that wants its repair) comes through the common handler,
// which leaves for the repair screen. Held any longer, the notice would keep the shutter
// locked and the medium's question unasked.
void start_complete() {
    CMN_SchedClockMark("-> App Start Comp.");
    MPRSRV_ReleaseMediaNotify();
}

void request_display(uint8_t target, uint8_t sub) {
    RecModel& m = rec_model();
    m.disp_target = target;
    m.disp_sub = sub;
    m.disp_pending = 1;
    APP_SetDisplayBit(2, 1);
}

int32_t evth_rec_change_state(const EvthContext* ctx) {
    RecModel& m = rec_model();
    clear_start_factors();
    m.disp_pending = 0;
    m.lv_refused = 0;
    m.start_request = 0;
    m.exit_reason = REC_EXIT_NONE;
    EVNT_STAT_SetAppStatus(kAppStatusRecScreen, 1, "evth_rec_change_state", __LINE__);
    uint8_t dial = app_Rec_GetRecMode();
    if (dial != m.remembered_dial) {
        evth_Stg_SetValue(kSettingCtrlDialSetup, 1);
        m.remembered_dial = dial;
    }
    uint8_t s = lv_ovf_switch();
    uint8_t v = lv_ovf();
    int32_t result = 0;
    // The flexible spot's position goes to capture control at each start while it is the AF area.
    if (setting(kStartAfMethod) != 1 && setting(kStartAfArea) == kAfAreaFlexibleSpot) {
        result = app_Rec_SendFlexSpotPosition();
    }
    bool display_asked = false;  // the transition asked for a display switch of its own
    int32_t t = APP_GetTransInfoRec();
    if (t == 3) {
        // The direct form was left by the mode dial: the new mode's guide follows.
        APP_SetTransInfoRec(0);
        if (setting(kFinderGuidance) == 16) m.guide_flag = 1;
    } else if (t == 5) {
        APP_SetTransInfoRec(0);
        t = 0;
        m.direct_change = 1;
        APP_SyncAppState();
    }
    // The direct live view's display request by the switch: {0, 3} at the finder, {1, 3} at the
    // live view.
    auto request_direct = [&]() {
        request_display(s == 1 ? 0 : 1, 3);
        display_asked = true;
    };
    switch (t) {
        case REC_TRANS_LV_BUTTON:
            // The LV button: to the direct live view (the manual-focus check), or from it back to
            // the display the switch names. Refused while the expanded display is on or the lens
            // is missing outside manual exposure.
            if ((v == kLvOvfLive && m.lv_zoom != 0) || setting(kSettingLvZoom, kLvZoomOff) != kLvZoomOff) {
                APP_SetInvalidityType(kInvalidLvButtonZoom);
            } else if (APP_GetLensState() == 0 && app_Rec_GetRecMode() != kModeManual) {
                APP_SetInvalidityType(kInvalidLvButtonNoLens);
            } else {
                if (APP_GetThermalErrState() == kThermalMfcLimit) APP_SetThermalNotice(kThermalNoticeMfc);
                if (v == kLvOvfDirect) {
                    request_direct();
                } else {
                    request_display(2, 1);
                    display_asked = true;
                }
            }
            break;
        case REC_TRANS_TELECON:
            if (v == kLvOvfDirect) {
                APP_SetInvalidityType(8);
            } else if (s == 1) {
                APP_SetInvalidityType(6);
            } else if (STG_IsEnabled(kSettingLvZoom) == 1) {
                if (setting(kSettingLvZoom, kLvZoomOff) == kLvZoomOff) {
                    evth_Stg_SetValue(kSettingLvZoom, kLvZoomOn);
                    // The image size the expanded display takes blinks for its hold.
                    app_Rec_BlinkStart(1, 1);
                    m.lv_zoom = 1;
                    REC_CAM_SetDialEnable(0);
                }
            } else {
                APP_SetInvalidityType(7);
            }
            break;
        case 3:
            if (v == kLvOvfDirect) request_direct();
            break;
        case 4: m.restart_kind = v == kLvOvfDirect || v == kLvOvfLive ? 2 : 0; break;
        case 6:
            if (v == kLvOvfDirect) app_Rec_ZoomLevelCycleAll();
            APP_SetTransInfoRec(0);
            break;
        case 7: m.restart_kind = 3; break;
        case 8:
            m.lv_zoom_return = 1;
            m.restart_kind = v == kLvOvfDirect || v == kLvOvfLive ? 4 : 0;
            break;
        default: break;
    }
    // The family starts at once when setting 186 and the switch agree; otherwise the display is
    // switched first and the switch's completion names the family.
    switch (display_asked ? kLvOvfNone : v) {
        case kLvOvfNone: break;
        case kLvOvfLive:
            if (s == 2) result = start_family(ctx, QVT_REC_RECLV_START);
            else request_display(0, 0);
            break;
        case kLvOvfDirect:
            if (m.direct_change == 0 && m.before_ovf_lv_sw == s) {
                result = start_family(ctx, QVT_REC_RECLV_DIRECT_START);
            } else {
                request_display(s == 1 ? 0 : 1, 3);
            }
            m.direct_change = 0;
            break;
        case kLvOvfFinder:
            if (s == 1) result = start_family(ctx, QVT_REC_RECINFO_START);
            else request_display(1, 0);
            break;
        default:
            // A value the screen has no family for: the finder information, never a stuck screen.
            rec_line("evth_rec_change_state lv_ovf", v);
            result = start_family(ctx, QVT_REC_RECINFO_START);
            break;
    }
    // A family started at once completes the start here; a display switch completes it when
    // the switch's completion comes (lv_ovf_change_fin). A start from the repair screen after
    // a wake, with the switch at the finder, takes this road.
    if (m.start_request != 0) start_complete();
    clear_busy();
    if (setting(kSettingGrinTrigger) == 16) {
        EVNT_STAT_SetAppStatus(kAppStatusGrinOff, 1, "evth_rec_change_state", __LINE__);
    }
    APP_SetTransInfoRec(0);
    return result;
}

// The finder / live-view switch's completion in state 301, payload {path, -, result}: the path
// names the family to start and the value setting 186 takes. A path outside 0-2 starts no
// family and leaves setting 186 as it was.
constexpr uint16_t kAppMsgLvOvfState = 32789;
int32_t lv_ovf_change_fin(const EvthContext* ctx) {
    RecModel& m = rec_model();
    uint8_t path = ctx->event_data[0];
    uint8_t result = ctx->event_data[2];
    if (result == 5) {
        APP_ReleaseBusy();
        m.wait_reason = REC_WAIT_POWER_OFF_HDMI;
        return post(ctx, QVT_REC_WAIT_PROC_END);
    }
    if (result == 4) {
        // The display was busy (another of its requests still running): the stored request goes
        // again at once. Waiting for a later display-off completion would wait for ever when the
        // busy request was a second mute that completes without one.
        if (APP_ReqLiveViewChange(m.disp_target, m.disp_sub) != 0) {
            rec_line("lv_ovf_change_fin request", m.disp_target);
            return 1;
        }
        return 0;
    }
    if (result != 0) {
        // Refused (the mode takes no live-view change) or failed: the display stays as it was.
        // It comes back on and the family setting 186 names starts, as if the switch had not
        // moved; waiting on, the screen would start none and hold a power-off or a USB
        // connection for ever. Its return (QVT_DISP_CTL_ON_OVFLV_FIN) must not choose again:
        // the switch still stands against the setting and the change would be refused again.
        rec_line("lv_ovf_change_fin result", result);
        uint8_t v = lv_ovf();
        m.start_request = v == kLvOvfLive ? QVT_REC_RECLV_START
                          : v == kLvOvfDirect ? QVT_REC_RECLV_DIRECT_START : QVT_REC_RECINFO_START;
        m.disp_pending = 0;
        m.lv_refused = 1;
        APP_SetDisplayBit(2, 0);
        start_complete();
        return 0;
    }
    uint8_t v = 0;
    uint8_t message = 1;
    switch (path) {
        case 0:
            m.start_request = QVT_REC_RECINFO_START;
            v = kLvOvfFinder;
            message = 0;
            break;
        case 1:
            m.start_request = QVT_REC_RECLV_START;
            v = kLvOvfLive;
            break;
        case 2:
            m.start_request = QVT_REC_RECLV_DIRECT_START;
            v = kLvOvfDirect;
            break;
        default: rec_line("lv_ovf_change_fin path", path); return 1;
    }
    APP_SendMsgToApp(kAppMsgLvOvfState, &message, 1);
    evth_Stg_SetValue(kSettingLvOvf, v);
    m.direct_change = 0;
    m.disp_pending = 0;
    APP_SetDisplayBit(2, 0);
    start_complete();
    return 0;
}

// The display is off for the switch: the stored display-control request goes to mode control.
int32_t disp_ctl_off_fin(const EvthContext*) {
    RecModel& m = rec_model();
    if (m.disp_pending == 0) return 0;
    m.disp_pending = 0;
    if (APP_ReqLiveViewChange(m.disp_target, m.disp_sub) != 0) {
        rec_line("disp_ctl_off_fin request", m.disp_target);
        return 1;
    }
    return 0;
}

// The display is on again after the switch: the stored family starts, unless the switch stands
// against setting 186 now, which restarts the family choice.
int32_t restart_choice(const EvthContext* ctx) {
    erase_guides();
    RecModel& m = rec_model();
    m.dial_guide = 0;
    APP_SetTransInfoRec(0);
    return post(ctx, QVT_REC_CHG_MODE_RESTART);
}
int32_t disp_ctl_on_fin(const EvthContext* ctx) {
    if (rec_model().lv_refused != 0) {
        rec_model().lv_refused = 0;
        return start_family(ctx, rec_model().start_request);
    }
    uint8_t v = lv_ovf();
    uint8_t s = lv_ovf_switch();
    if (v == kLvOvfFinder && s == 2) return restart_choice(ctx);
    if (v == kLvOvfLive && s == 1) {
        evth_Stg_SetValue(kSettingLvZoom, kLvZoomOff);
        return restart_choice(ctx);
    }
    // The direct live view needs a lens, unless the exposure is manual: without one the choice
    // runs again and leaves the direct form.
    if (v == kLvOvfDirect && APP_GetLensState() == 0 && app_Rec_GetRecMode() != kModeManual) {
        rec_model().direct_change = 1;
        return restart_choice(ctx);
    }
    uint32_t request = rec_model().start_request;
    if (request == 0) return restart_choice(ctx);
    return start_family(ctx, request);
}

// 481's display completions: the display-control request, and the USB, power-off and repair
// exits once the display is on again.
int32_t wait_disp_on(const EvthContext* ctx) {
    uint8_t reason = rec_model().wait_reason;
    uint8_t exit = reason == REC_WAIT_USB ? 9 : reason == REC_WAIT_POWER_OFF ? 11 : reason == REC_WAIT_REPAIR ? 24 : 0;
    if (exit == 0) return 1;
    erase_guides();
    rec_model().exit_reason = exit;
    osd_clear("leave_osdclear_error");
    return post(ctx, QVT_REC_OTHERSTATE);
}

// USB, power off and repair while the family is chosen: the choice is held in the waiting
// state until the running step (the display switch, the application change) reports its end.
int32_t choice_wait(const EvthContext* ctx, uint8_t reason) {
    APP_ReleaseBusy();
    rec_model().wait_reason = reason;
    return post(ctx, QVT_REC_WAIT_PROC_END);
}
int32_t choice_usb(const EvthContext* ctx) { return choice_wait(ctx, REC_WAIT_USB); }
int32_t choice_power_off(const EvthContext* ctx) { return choice_wait(ctx, REC_WAIT_POWER_OFF); }
int32_t choice_repair(const EvthContext* ctx) {
    rec_model().wait_reason = REC_WAIT_REPAIR;
    return post(ctx, QVT_REC_WAIT_PROC_END);
}
int32_t cancel_selftimer(const EvthContext*) {
    const int32_t rc = REC_CAM_ReqCmd50(nullptr);
    if (rc != 0) rec_line("selftimer_cancel_error", static_cast<uint32_t>(rc));
    return rc != 0 ? 1 : 0;
}
// A repair request while waiting: a USB or restart wait becomes the repair.
int32_t wait_repair(const EvthContext*) {
    uint8_t& reason = rec_model().wait_reason;
    if (reason == REC_WAIT_USB || reason == REC_WAIT_RESTART) reason = REC_WAIT_REPAIR;
    return 0;
}

// ---- 311-315: the information screen's display types -------------------------------------------

int32_t recinfo_top(const EvthContext* ctx) {
    evth_Stg_SetGrinTriggerOff();
    APP_SyncAppState();
    APP_PostRedrawIfReady(ctx->engine);
    APP_SetScreenCode(APP_SCREEN_CODE_FINDER);
    int32_t type = app_Rec_GetDispType(REC_KIND_FINDER);
    // A stored type outside the three the screen knows is taken as the information display.
    uint32_t request = type == kDispNoInfo ? QVT_REC_NOINFO_START : type == kDispGraphic ? QVT_REC_GRAPHIC_START
                                                                                         : QVT_REC_INFO_START;
    if (type != kDispNoInfo && type != kDispInfo && type != kDispGraphic) rec_line("recinfo_top disp type", type);
    int32_t result = post(ctx, request);
    rec_cmn_TakeUsbPending(false);
    APP_RefreshMountDialog();
    return result;
}

int32_t store_disp_type(uint8_t type) {
    app_Rec_SetDispType(REC_KIND_FINDER, type);
    APP_SetScreenStateBit(4, type == kDispNoInfo ? 1 : 0);
    // The objects of the type left go before the new type's first draw.
    if (view_rec_cmn_ViewRequest(0) != 0 || view_rec_cmn_ViewRequest(1) != 0) rec_line("disp_type view request");
    return 0;
}
int32_t disp_info(const EvthContext*) { return store_disp_type(kDispInfo); }
int32_t disp_graphic(const EvthContext*) { return store_disp_type(kDispGraphic); }
int32_t disp_noinfo(const EvthContext*) { return store_disp_type(kDispNoInfo); }

// ---- 321, 322: draw and idle ---------------------------------------------------------------------------

int32_t recinfo_draw(const EvthContext* ctx) {
    rec_model().selftimer_flag = 0;
    if (view_rec_cmn_SetView() != 0) rec_line("setview_error");
    return post(ctx, QVT_REC_IDLE);
}

int32_t recinfo_idle(const EvthContext* ctx) {
    RecModel& m = rec_model();
    m.wait_reason = REC_WAIT_IDLE;
    uint32_t check = APP_GetMediaCheck() & APP_MEDIA_CHECK_BITS;
    if (check != 0) {
        erase_guides();
        m.dialog_id = (check & APP_MEDIA_CHECK_NO_CARD) != 0 ? kDialogNoCard : setting(169) == 2 ? kDialogMediumOther : kDialogMedium;
        APP_SetInvalidityType(0);
        m.restart_kind = 0;
        return post(ctx, QVT_REC_DLG);
    }
    if (APP_AdjustInvalidityType() != 0) {
        rec_cmn_ShowInvGuide();
        APP_SetInvalidityType(0);
    }
    m.restart_kind = 0;
    return app_Rec_ThinkingIfDriveChangeDue(ctx);
}

int32_t redraw(const EvthContext* ctx) { return post(ctx, QVT_REC_UPDATE); }
// Capture control's control-dial guide (4069): which value the dial sets, shown for the
// guide's time.
int32_t dial_guide(const EvthContext* ctx) {
    rec_model().dial_guide = ctx->event_data[0];
    app_Rec_DialGuideBlinkStart();
    return 0;
}
int32_t tick_redraw(const EvthContext* ctx) { return rec_view_TickUpdate(ctx, redraw); }
// The media switch in idle: the drive change when one is due, else a redraw.
int32_t media_switch(const EvthContext* ctx) {
    if (app_Rec_IsDriveChangeDue()) return post(ctx, QVT_REC_THINKING_S);
    return redraw(ctx);
}
int32_t busy_redraw(const EvthContext* ctx) {
    APP_ReleaseBusy();
    return post(ctx, QVT_REC_UPDATE);
}
// The card removed in idle: the guides and the dial guide go with it; the screen is drawn again.
int32_t unmount_done(const EvthContext* ctx) {
    erase_guides();
    rec_model().dial_guide = 0;
    return busy_redraw(ctx);
}

// A key whose setting is disabled shows the invalid-operation guide at the next idle entry.
int32_t key_leave_or_refuse(const EvthContext* ctx, uint32_t setting_id, int32_t invalid_type, uint8_t reason) {
    if (!STG_IsEnabled(setting_id)) {
        APP_ReleaseBusy();
        APP_SetInvalidityType(invalid_type);
        return post(ctx, QVT_REC_UPDATE);
    }
    return leave(ctx, reason);
}
int32_t key_play(const EvthContext* ctx) { return leave(ctx, 1, "key_play_osdclear_error"); }
int32_t key_slideshow(const EvthContext* ctx) { return leave(ctx, 2, "key_play_osdclear_error"); }
int32_t key_menu(const EvthContext* ctx) { return leave(ctx, 3, "key_menu_osdclear_error"); }
int32_t key_drive(const EvthContext* ctx) { return key_leave_or_refuse(ctx, 3, 5, 4); }
int32_t key_fn(const EvthContext* ctx) { return leave(ctx, 5, "key_fn_osdclear_error"); }
int32_t key_cec_menu(const EvthContext* ctx) { return leave(ctx, 18, "cec_key_menu_osdclear_error"); }
int32_t key_cec_standby(const EvthContext* ctx) { return leave(ctx, 17); }
// The teleconverter key: the family choice turns the expanded display on, or names why not.
int32_t key_telecon(const EvthContext* ctx) {
    APP_SetTransInfoRec(REC_TRANS_TELECON);
    return leave(ctx, 0, "telecon_osdclear_error");
}
int32_t key_popup(const EvthContext* ctx) {
    erase_guides();
    APP_SetInvalidityType(3);
    return post(ctx, QVT_REC_UPDATE);
}
int32_t key_disp(const EvthContext* ctx) {
    rec_cmn_ClearGuides();
    APP_SendMsgToApp(kAppMsgDispKey, nullptr, 0);
    APP_SetDlgKeyMask(11, 4);
    return post(ctx, QVT_CHG_DISP_STYLE_KEY);
}
// A recording key (the shutter, a switch the common table passes on as 3901).
int32_t rec_key(const EvthContext*) {
    rec_cmn_ClearGuides();
    return 0;
}
// The external flash's other status: the invalid-operation guide closes, the dial guide ends.
int32_t flash_other(const EvthContext*) {
    RecModel& m = rec_model();
    if (m.inv_guide != 0) {
        APP_KillInvalidityDlgTimer();
        dlg_EraseRequest(4);
        m.inv_guide = 0;
    }
    m.dial_guide = 0;
    return 0;
}
int32_t key_dial(const EvthContext*) {
    APP_ReleaseBusy();
    erase_guides();
    return 0;
}
int32_t hdmi_play(const EvthContext* ctx) {
    if (REC_CAM_IsBusy() == 1) return rec_cmn_HdmiPlayWhileBusy(ctx);
    return leave(ctx, 16, "hdmi_in_osdclear_error");
}
int32_t key_ev(const EvthContext* ctx) {
    if (app_Rec_GetRecMode() == 4) return 0;  // no compensation in manual exposure
    return key_leave_or_refuse(ctx, 2, 1, 6);
}
int32_t key_iso(const EvthContext* ctx) { return key_leave_or_refuse(ctx, 24, 2, 7); }
int32_t key_tone_lifter(const EvthContext* ctx) { return key_leave_or_refuse(ctx, 50, 4, 8); }
int32_t key_other(const EvthContext*) {
    APP_ReleaseBusy();
    erase_guides();
    rec_model().dial_guide = 0;
    return 0;
}
// The mode dial turned: the guide of the new mode is shown (while setting 168 asks for it),
// and the graphic display's scales are drawn again.
int32_t mode_dial(const EvthContext* ctx) {
    erase_guides();
    rec_model().dial_guide = 0;
    app_Rec_ArmModeGuide(3);
    app_Rec_SetGuideFromSetting();
    return post(ctx, QVT_REC_UPDATE);
}
int32_t usb_in(const EvthContext* ctx) { return leave_for(ctx, 9); }
int32_t power_off(const EvthContext* ctx) { return leave_for(ctx, 11); }
int32_t apo_timeout(const EvthContext* ctx) { return leave_for(ctx, 12); }
// A medium that asks for its repair: to the repair screen.
int32_t repair_request(const EvthContext* ctx) { return leave_for(ctx, 24); }
// The LV button: the family choice switches to the direct live view by the transition info.
int32_t lv_button(const EvthContext* ctx) {
    APP_SetTransInfoRec(REC_TRANS_LV_BUTTON);
    return leave(ctx, 0, "direct_osdclear_error");
}
int32_t switch_to_lv(const EvthContext* ctx) {
    osd_clear("change_lv_osdclear_error");
    rec_model().exit_reason = 0;
    return post(ctx, QVT_REC_RECEND);
}
int32_t mount_done(const EvthContext* ctx) {
    APP_ReleaseBusy();
    rec_model().dial_guide = 0;
    return post(ctx, QVT_REC_UPDATE);
}
// A mount starts: the guides go; the screen is drawn again when the mount is complete.
int32_t mount_start(const EvthContext*) {
    erase_guides();
    return 0;
}
int32_t capt_start(const EvthContext* ctx) {
    RecModel& m = rec_model();
    m.nr_flag = 0;
    m.hdr_flag = 0;
    erase_guides();
    return post(ctx, QVT_REC_MUTE);
}
int32_t selftimer_start(const EvthContext* ctx) {
    RecModel& m = rec_model();
    erase_guides();
    m.selftimer_flag = 1;
    m.selftimer_action = 0;
    int32_t result = post(ctx, QVT_REC_SELFTIMER);
    if (view_rec_cmn_SetView() != 0) rec_line("selftimer_start_error");
    return result;
}

// ---- 323: self-timer -------------------------------------------------------------------------------------

// An interruption of the countdown: the countdown is cancelled and the action remembered;
// power off outranks USB and repair, which outrank an HDMI play request.
void selftimer_note(uint8_t action) {
    RecModel& m = rec_model();
    REC_CAM_ReqCmd50(nullptr);
    uint8_t& pending = m.selftimer_action;
    if (pending == 8) return;
    if ((pending == 6 || pending == 9) && action != 8) return;
    if (pending == 5 && action != 6 && action != 8) return;
    pending = action;
}
int32_t self_usb(const EvthContext*) {
    selftimer_note(6);
    return 0;
}
int32_t self_power(const EvthContext*) {
    selftimer_note(8);
    return 0;
}
int32_t self_stay(const EvthContext*) {
    selftimer_note(1);
    return 0;
}
int32_t self_lv(const EvthContext*) {
    selftimer_note(4);
    return 0;
}
// A mode-dial turn during the countdown: the dial guide off, the scales' redraw armed.
int32_t self_mode_dial(const EvthContext*) {
    rec_model().dial_guide = 0;
    app_Rec_ArmModeGuide(3);
    selftimer_note(2);
    return 0;
}
int32_t self_drive(const EvthContext*) {
    if (STG_IsEnabled(3) != 1) {
        APP_SetInvalidityType(5);
        selftimer_note(1);
    } else {
        selftimer_note(3);
    }
    return 0;
}
int32_t self_popup(const EvthContext*) {
    APP_SetInvalidityType(3);
    selftimer_note(1);
    return 0;
}
int32_t self_hdmi_play(const EvthContext* ctx) {
    if (REC_CAM_IsBusy() == 1) return rec_cmn_HdmiPlayWhileBusy(ctx);
    selftimer_note(5);
    return 0;
}
int32_t self_view(const EvthContext*) {
    if (view_rec_cmn_SetView() != 0) rec_line("selftimer_setview_error");
    return 0;
}
void selftimer_end() {
    RecModel& m = rec_model();
    static const uint8_t kReasons[10] = {0, 0, 0, 4, 0, 16, 9, 0, 11, 24};
    uint8_t action = m.selftimer_action;
    m.exit_reason = action < 10 ? kReasons[action] : 0;
    if (action == 2 && setting(kFinderGuidance) == 16) m.guide_flag = 1;
    if (action == 4) APP_SetTransInfoRec(0);
    if (action == 7) APP_SetTransInfoRec(7);
    m.selftimer_action = 0;
    m.selftimer_flag = 0;
}
int32_t self_none(const EvthContext* ctx) {
    selftimer_end();
    return post(ctx, QVT_REC_RECEND);
}
uint8_t selftimer_wait(uint8_t action) {
    static const uint8_t kWaits[10] = {0, 0, 0, 0, REC_WAIT_RESTART, 0, REC_WAIT_USB, 0, REC_WAIT_POWER_OFF, REC_WAIT_REPAIR};
    return action < 10 ? kWaits[action] : 0;
}
int32_t self_capt_start(const EvthContext* ctx) {
    RecModel& m = rec_model();
    m.selftimer_flag = 0;
    uint8_t action = m.selftimer_action;
    m.selftimer_action = 0;
    uint8_t wait = selftimer_wait(action);
    if (action == 5) APP_ReleaseBusy();
    if (wait != 0) {
        m.wait_reason = wait;
        APP_SetScreenStateBit(1, 1);
        return post(ctx, QVT_REC_WAIT_PROC_END);
    }
    m.nr_flag = 0;
    m.hdr_flag = 0;
    return post(ctx, QVT_REC_MUTE);
}

// ---- 324-338: the capture sequence ------------------------------------------------------------------------

int32_t mute_entry(const EvthContext* ctx) {
    APP_SetScreenStateBit(1, 1);
    dlg_CaptBegin();
    rec_model().pending = setting(kSettingAutoReview) == kAutoReviewOff ? 0 : REC_PENDING_REVIEW;
    return post(ctx, QVT_REC_CAPTURE);
}

// The capture state's view: the information as capture control reports it during the shot.
int32_t capture_view(const EvthContext*) {
    if (view_rec_cmn_SetView() != 0) rec_line("capture_setview_error");
    return 0;
}
int32_t capt_end(const EvthContext* ctx) {
    RecModel& m = rec_model();
    m.nr_flag = ctx->event_data[0] == 1 ? 1 : 0;
    m.hdr_flag = ctx->event_data[1] == 1 ? 1 : 0;
    return post(ctx, QVT_REC_START_NR);
}
int32_t pend_media(const EvthContext*) {
    rec_model().pending |= REC_PENDING_MEDIA;
    return 0;
}
int32_t pend_lv(const EvthContext*) {
    rec_model().pending |= REC_PENDING_LV;
    return 0;
}
int32_t wait_usb(const EvthContext* ctx) {
    APP_ReleaseBusy();
    rec_model().wait_reason = REC_WAIT_USB;
    return post(ctx, QVT_REC_WAIT_PROC_END);
}
int32_t wait_power_off(const EvthContext* ctx) {
    APP_ReleaseBusy();
    rec_model().wait_reason = REC_WAIT_POWER_OFF;
    return post(ctx, QVT_REC_WAIT_PROC_END);
}

int32_t start_nr(const EvthContext* ctx) {
    const RecModel& m = rec_model();
    return post(ctx, m.nr_flag != 0 ? QVT_REC_NR : m.hdr_flag != 0 ? QVT_REC_START_HDR : QVT_REC_AUTOREVIEW);
}
int32_t nr_entry(const EvthContext*) { return dlg_DrawRequest(kDialogNr, 1214) == 0 ? 0 : 1; }
int32_t nr_end(const EvthContext* ctx) {
    dlg_EraseGuide();
    return post(ctx, QVT_REC_START_HDR);
}
int32_t evth_recinfo_autoreview_cancel_usb_in(const EvthContext*) {
    rec_model().pending |= REC_PENDING_USB;
    return 0;
}
// Power off during NR: the review is dropped; NR is cancelled unless the stop cause is 12.
int32_t evth_recinfo_autoreview_cancel_pwroff(const EvthContext*) {
    rec_model().pending |= REC_PENDING_POWER_OFF;
    if (APP_GetStopCause() != 12) REC_CAM_ReqAbortFpnr(nullptr);
    return 0;
}
int32_t evth_recinfo_autoreview_cancel_pwroff_hdr(const EvthContext*) {
    rec_model().pending |= REC_PENDING_POWER_OFF;
    return 0;
}
// Power off while noise reduction runs, for a state that takes it at once: NR is cancelled
// and the camera goes off, unless the stop cause keeps NR running (12), where the power-off
// waits for the end of NR in its own state.
int32_t nr_cancel(const EvthContext* ctx) {
    rec_line("evth_recinfo_nr_cancel");
    if (APP_GetStopCause() == 12) return post(ctx, QVT_REC_WAIT_PROC_NR_END);
    dlg_EraseGuide();
    REC_CAM_ReqAbortFpnr(nullptr);
    return leave_for(ctx, 11);
}
int32_t start_hdr(const EvthContext* ctx) {
    return post(ctx, rec_model().hdr_flag != 0 ? QVT_REC_HDR : QVT_REC_AUTOREVIEW);
}
int32_t hdr_entry(const EvthContext*) { return dlg_DrawRequest(kDialogHdr, 1323) == 0 ? 0 : 1; }
int32_t hdr_warning_entry(const EvthContext*) { return dlg_DrawRequest(kDialogHdrWarning, 1381) == 0 ? 0 : 1; }
int32_t hdr_end(const EvthContext* ctx) {
    dlg_EraseGuide();
    return post(ctx, QVT_REC_AUTOREVIEW);
}
int32_t hdr_warning_set(const EvthContext* ctx) {
    dlg_EraseGuide();
    APP_SendMsgToApp(kAppMsgHdrWarningDone, nullptr, 0);
    return post(ctx, QVT_REC_AUTOREVIEW);
}

int32_t autoreview_entry(const EvthContext* ctx) {
    RecModel& m = rec_model();
    uint8_t pending = m.pending;
    m.pending = 0;
    APP_SetScreenStateBit(kScreenBit31, 1);
    APP_SetScreenStateBit(1, 0);
    int32_t result = 0;
    if (pending == REC_PENDING_REVIEW) {
        m.exit_reason = 10;
        result = post(ctx, QVT_REC_WAIT_CANCEL_MUTE);
    } else if ((pending & REC_PENDING_POWER_OFF) != 0) {
        result = leave_for(ctx, 11);
    } else if ((pending & REC_PENDING_USB) != 0) {
        result = leave_for(ctx, 9);
    } else if ((pending & REC_PENDING_LV) != 0) {
        m.exit_reason = 0;
        result = post(ctx, QVT_REC_RECEND);
    } else {
        result = post(ctx, QVT_REC_UPDATE);
    }
    dlg_CaptEnd_ReDraw();
    return result;
}

int32_t wait_cancel_mute(const EvthContext* ctx) {
    osd_clear("cancelmute_osdclear_error");
    return post(ctx, QVT_REC_RECEND);
}

// ---- 331: the dialog state ------------------------------------------------------------------------------

// The stored dialog drawn with the family's value; forgotten when it closes.
int32_t dialog_draw(uint16_t value) {
    uint16_t id = rec_model().dialog_id;
    if (id == REC_DIALOG_NONE) return 0;
    return dlg_DrawRequest(id, value) == 0 ? 0 : 1;
}
void dialog_forget() {
    if (dlg_EraseRequest(7) != 0) rec_line("dlg_fin");
    rec_model().dialog_id = REC_DIALOG_NONE;
}
int32_t dialog_entry(const EvthContext*) { return dialog_draw(2310); }
int32_t dialog_finish(const EvthContext* ctx) {
    dialog_forget();
    return post(ctx, QVT_REC_UPDATE);
}
int32_t dialog_usb(const EvthContext* ctx) {
    dialog_forget();
    return leave_for(ctx, 9);
}
int32_t dialog_power_off(const EvthContext* ctx) {
    dialog_forget();
    return leave_for(ctx, 11);
}
int32_t dialog_view(const EvthContext*) {
    if (view_rec_cmn_SetView() != 0) rec_line("dlg_setview_error");
    return 0;
}
// The LV/OVF switch to LV closes the dialog and then switches as in idle.
int32_t dialog_to_lv(const EvthContext* ctx) {
    dialog_forget();
    return switch_to_lv(ctx);
}

// ---- 480, 481: waiting for the processing's end -------------------------------------------------------

int32_t carry_out_wait(const EvthContext* ctx) {
    switch (rec_model().wait_reason) {
        case REC_WAIT_USB: return leave_for(ctx, 9);
        case REC_WAIT_POWER_OFF: return leave_for(ctx, 11);
        case REC_WAIT_REPAIR: return leave_for(ctx, 24);
        case REC_WAIT_RESTART:
            rec_model().exit_reason = 0;
            return post(ctx, lv_ovf() == kLvOvfFinder ? QVT_REC_RECEND : QVT_REC_OTHERSTATE);
        default: return 1;
    }
}
int32_t wait_capt_end(const EvthContext* ctx) {
    if (lv_ovf() == kLvOvfFinder) {
        APP_SetScreenStateBit(kScreenBit31, 1);
        APP_SetScreenStateBit(1, 0);
    }
    return carry_out_wait(ctx);
}
int32_t wait_nr_end(const EvthContext* ctx) {
    uint8_t reason = rec_model().wait_reason;
    if (reason != REC_WAIT_USB && reason != REC_WAIT_POWER_OFF && reason != REC_WAIT_REPAIR) return 1;
    return carry_out_wait(ctx);
}
int32_t wait_power_switch(const EvthContext* ctx) {
    if (rec_model().wait_reason != REC_WAIT_POWER_OFF_HDMI) return 0;
    return leave_for(ctx, 11);
}

// ---- 482, 483: the display back to the finder before the screen is left ------------------------------

// The reasons that leave the screen once the display is switched (only the display goes off
// here; the switch's completion carries the leave out).
bool leaves_after_switch(uint8_t reason) {
    switch (reason) {
        case 1: case 2: case 3: case 6: case 9: case 10: case 11: case 12: case 16: case 17: case 18: case 19:
        case 21: case 22: case 24: return true;
        default: return false;
    }
}
int32_t dispmode_redraw(const EvthContext* ctx) {
    if (view_rec_cmn_SetView() != 0) rec_line("chg_dispmode_setview_error");
    uint8_t reason = rec_model().exit_reason;
    if (leaves_after_switch(reason)) {
        APP_SetDisplayBit(2, 1);
        return 0;
    }
    return reason < REC_EXIT_NONE ? post(ctx, QVT_REC_RECEND) : 0;
}
int32_t chg_dispmode_entry(const EvthContext* ctx) {
    uint8_t level = 0;
    app_Rec_GetZoomPos(nullptr, nullptr, &level);
    int32_t result = 0;
    if (level != 0) {
        // The magnified view ends first; its rate completion redraws.
        app_Rec_SetZoomLevel(0);
        if (app_Rec_ZoomSendWindow(1) != 0) rec_line("chg_dispmode_zoom_error");
        REC_CAM_SetDialEnable(1);
    } else {
        result = dispmode_redraw(ctx);
    }
    dlg_EraseRequest(11);
    return result;
}
int32_t chg_dispmode_off(const EvthContext* ctx) { return post(ctx, QVT_REC_CHG_MODE_OVFLV_START); }

int32_t chg_ovf_entry(const EvthContext*) {
    uint8_t v = lv_ovf();
    request_display(0, v == kLvOvfFinder || v == kLvOvfLive ? 0 : 3);
    RecModel& m = rec_model();
    m.disp_pending = 0;
    return APP_ReqLiveViewChange(m.disp_target, m.disp_sub) != 0 ? 1 : 0;
}
int32_t chg_ovf_fin(const EvthContext* ctx) {
    if (ctx->event_data[2] != 0) {
        const RecModel& m = rec_model();
        return APP_ReqLiveViewChange(m.disp_target, m.disp_sub) != 0 ? 1 : 0;
    }
    evth_Stg_SetValue(kSettingLvOvf, kLvOvfFinder);
    APP_SetDisplayBit(2, 0);
    return 0;
}
int32_t chg_ovf_done(const EvthContext* ctx) { return post(ctx, QVT_REC_RECEND); }
// During the switch USB, power off and mode or media events only change where the running
// transition leads.
int32_t switching_reason(uint8_t reason) {
    rec_model().exit_reason = reason;
    return 0;
}
int32_t switching_usb(const EvthContext*) { return switching_reason(9); }
int32_t switching_power_off(const EvthContext*) { return switching_reason(11); }
int32_t switching_restart(const EvthContext*) { return switching_reason(0); }
// The media key: a plain restart, whatever transition (the LV button, the teleconverter) was asked.
int32_t switching_media(const EvthContext*) {
    APP_SetTransInfoRec(0);
    return switching_reason(0);
}
int32_t switching_repair(const EvthContext*) { return switching_reason(24); }
int32_t switching_mount(const EvthContext*) {
    if (rec_model().exit_reason == 10) {
        rec_model().exit_reason = 0;
        APP_SetTransInfoRec(0);
    }
    return 0;
}

// ---- 491: the card-drive change --------------------------------------------------------------------

// Mode control's answer {1, drive, result} comes back as QVT_DRIVE_CTRL_FIN {drive, result}.
int32_t drive_change_entry(const EvthContext*) {
    RecModel& m = rec_model();
    m.drive_change = 1;
    APP_ReleaseBusy();
    int32_t result = 0;
    if (app_Rec_ReqDriveChange() != 0) {
        rec_line("drive_change_entry request");
        result = 1;
    }
    if (view_rec_cmn_SetView() != 0) rec_line("drive_change_setview_error");
    APP_SetScreenFlagEx(2, 1);
    return result;
}
int32_t drive_change_fin(const EvthContext* ctx) { 
    RecModel& m = rec_model();
    if (ctx->event_data[1] == 0) APP_SetMediaDrive(ctx->event_data[0] != 0 ? 1 : 0);
    m.drive_change = 0;
    int32_t result = post(ctx, QVT_REC_UPDATE);
    EVNT_MGR_SetAppChangeStatus(8, 0);
    APP_SetScreenFlagEx(2, 0);
    return result;
}
// The LV/OVF switch and the LV button during the change: the handler of the family the
// switch and setting 186 name.
int32_t drive_change_lv(const EvthContext* ctx) {
    if (lv_ovf() == kLvOvfDirect) return rec_cmn_Leave(ctx, 0, "direct_osdclear_error");
    return switch_to_lv(ctx);
}
int32_t drive_change_ovf(const EvthContext* ctx) {
    rec_model().exit_reason = 0;
    return lv_ovf() == kLvOvfFinder ? 0 : post(ctx, QVT_REC_OTHERSTATE);
}
int32_t drive_change_lv_button(const EvthContext* ctx) {
    if (lv_ovf() == kLvOvfDirect || lv_ovf_switch() == 2) return rec_cmn_Leave(ctx, 0, "direct_osdclear_error");
    return switch_to_lv(ctx);
}

// ---- 484: leaving by the exit reason ----------------------------------------------------------------------

void to_settings(int32_t kind) { APP_TransToStgMenu(kind); }
void to_power_off() {
    APP_SetTopNextAppType(0);
    APP_TransToPowerOff();
}
// The auto review after a capture: the recording's mute ends, and the top module takes over
// with next application type 2.
void to_auto_review(const EvthContext* ctx) {
    if (app_Rec_ReqUnmute() != 0) rec_line("auto review unmute refused", 0);
    view_rec_cmn_OsdClear();
    APP_SetTopNextAppType(2);
    APP_SetTransInfoPlay(1);
    evth_SetListener(evth_TopListener);
    post(ctx, kTopChangeApp);
}

int32_t evth_rec_chg_state(const EvthContext* ctx) {
    RecModel& m = rec_model();
    uint8_t reason = m.exit_reason;
    uint8_t v = lv_ovf();
    if (v == kLvOvfFinder && reason != 0) clear_busy();
    uint32_t request = QVT_REC_STANDBY;
    switch (reason) {
        case 0: request = QVT_REC_CHG_MODE; break;
        case 1: APP_TransToPlay(0); break;
        case 2:
            view_SuspendDraw();
            APP_SetScreenStateBit(kScreenBit31, 1);
            APP_TransToPlay(27);
            break;
        case 3: APP_TransToMenu(0); break;
        case 4: to_settings(32); break;
        case 5: to_settings(0); break;
        case 6: to_settings(9); break;
        case 7: to_settings(8); break;
        case 8: to_settings(6); break;
        case 9: APP_TransToUsb(); break;
        case 10: to_auto_review(ctx); break;
        case 11:
        case 12:
            evth_Stg_SetValue(kSettingLvOvf, kLvOvfFinder);
            to_power_off();
            break;
        case 13: request = QVT_REC_NORMAL_START; break;
        case 14:
        case 15: request = QVT_REC_EXPANSION_START; break;
        case 16: APP_TransToPlay(0); break;
        case 17: to_power_off(); break;
        case 18: APP_TransToMenu(3); break;
        case 19: APP_TransToPlayMenu(0); break;
        case 20: to_settings(33); break;
        case 21:
            APP_SetTopNextAppType(10);
            evth_SetListener(evth_TopListener);
            post(ctx, kTopChangeApp);
            break;
        case 22: APP_TransToMenu(4); break;
        case 23: to_settings(38); break;
        case 24: APP_TransToRepair(APP_GetTransInfoRepair()); break;
        case 25: to_settings(5); break;
        case 26: to_settings(4); break;
        case 27: to_settings(11); break;
        case 28: to_settings(3); break;
        case 29: to_settings(10); break;
        case 30: to_settings(41); break;
        default:
            // A reason without a row restarts the family rather than leave the screen stuck.
            rec_line("evth_rec_chg_state reason", reason);
            request = QVT_REC_CHG_MODE;
            break;
    }
    m.before_ovf_lv_sw = lv_ovf_switch();
    // Whatever the screen showed goes with it: the magnified view, the control dial's guide
    // and the blinks; the state reset waits for the auto review, which still shows the shot.
    // The live view's picture is whole again at once (the live view's MF assist); the direct
    // form's goes with its display switch.
    uint8_t level = 0;
    app_Rec_GetZoomPos(nullptr, nullptr, &level);
    app_Rec_SetZoomLevel(0);
    if (level != 0 && v == kLvOvfLive && app_Rec_ZoomSendWindow(1) != 0) rec_line("evth_rec_chg_state zoom", level);
    REC_CAM_SetDialEnable(1);
    if (reason != 10) {
        app_Rec_ResetMode();
        APP_RecStateReset();
    }
    m.dial_guide = 0;
    app_Rec_DialGuideBlink(0);
    app_Rec_BlinkStopAll();
    m.disp_mode = 0;
    if (request == QVT_REC_STANDBY) {
        EVNT_STAT_SetAppStatus(kAppStatusGrinOff, 0, "evth_rec_chg_state", __LINE__);
        app_Rec_PeakingOff();
    }
    return post(ctx, request);
}

}  // namespace

int32_t app_Rec_IsDriveChangeDue() {
    uint8_t sw = APP_GetSwitchState(APP_SW_MEDIA);
    if (sw != 1 && sw != 2) return 0;
    uint8_t card = setting(169);
    return (sw == 2) == (card == 2) ? 1 : 0;
}
int32_t app_Rec_ThinkingIfDriveChangeDue(const EvthContext* ctx) {
    if (!app_Rec_IsDriveChangeDue()) return 0;
    return post(ctx, QVT_REC_THINKING_S);
}

// ---- what the live-view family shares with these states ------------------------------------------------

void evth_rec_cmn_EraseGuide() {
    RecModel& m = rec_model();
    if (m.inv_guide != 0) {
        APP_KillInvalidityDlgTimer();
        dlg_EraseRequest(4);
        m.inv_guide = 0;
    }
    dlg_EraseGuide();
    m.guide_flag = 0;
}
void rec_cmn_ClearGuides() {
    evth_rec_cmn_EraseGuide();
    rec_model().dial_guide = 0;
    app_Rec_BlinkStopAll();
}
void rec_cmn_ShowInvGuide() {
    APP_KillInvalidityDlgTimer();
    dlg_DrawReq_InvGuide(APP_GetInvalidityDlgID());
    rec_model().inv_guide = 1;
    APP_SetInvalidityDlgTimer();
}
void rec_cmn_Log(const char* text, uint32_t value) { rec_line(text, value); }
uint8_t rec_cmn_Setting(uint32_t id, uint8_t fallback) { return setting(id, fallback); }
void rec_cmn_OsdClear(const char* failure) { osd_clear(failure); }
int32_t rec_cmn_Leave(const EvthContext* ctx, uint8_t reason, const char* failure) { return leave(ctx, reason, failure); }
int32_t rec_cmn_LeaveFor(const EvthContext* ctx, uint8_t reason) { return leave_for(ctx, reason); }
int32_t rec_cmn_Refuse(const EvthContext* ctx, int32_t invalid_type) {
    APP_ReleaseBusy();
    APP_SetInvalidityType(invalid_type);
    return post(ctx, QVT_REC_UPDATE);
}
void rec_cmn_SelfTimerNote(uint8_t action) { selftimer_note(action); }
void rec_cmn_SelfTimerEnd() { selftimer_end(); }
int32_t rec_cmn_SelfTimerHdmiPlay(const EvthContext* ctx) { return self_hdmi_play(ctx); }
int32_t rec_cmn_DialogDraw(uint16_t value) { return dialog_draw(value); }
void rec_cmn_DialogForget() { dialog_forget(); }
bool rec_cmn_SelfTimerWaits() { return selftimer_wait(rec_model().selftimer_action) != 0; }
int32_t rec_cmn_SelfTimerStart(const EvthContext* ctx) { return selftimer_start(ctx); }
int32_t rec_cmn_SelfTimerCaptStart(const EvthContext* ctx) { return self_capt_start(ctx); }
int32_t rec_cmn_MuteEntry(const EvthContext* ctx) { return mute_entry(ctx); }
int32_t rec_cmn_PendMedia(const EvthContext* ctx) { return pend_media(ctx); }
int32_t rec_cmn_PendSwitch(const EvthContext* ctx) { return pend_lv(ctx); }
int32_t rec_cmn_PendUsb(const EvthContext* ctx) { return evth_recinfo_autoreview_cancel_usb_in(ctx); }
int32_t evth_recinfo_nr_cancel(const EvthContext* ctx) { return nr_cancel(ctx); }

int32_t app_Rec_ReqDriveChange() {
    // To the card the media switch does not name: drive 0 while the switch reads 2, else 1.
    ModeMediaChangeReq request{static_cast<uint8_t>(APP_GetSwitchState(APP_SW_MEDIA) == 2 ? 0 : 1), APP_ModeCtrlCallback};
    return MODE_CTRL_ReqMediaChange(&request) != 0 ? 1 : 0;
}
int32_t rec_cmn_PendPowerOff(const EvthContext* ctx) { return evth_recinfo_autoreview_cancel_pwroff_hdr(ctx); }
int32_t rec_cmn_PendPowerOffNr(const EvthContext* ctx) { return evth_recinfo_autoreview_cancel_pwroff(ctx); }
int32_t rec_cmn_WaitUsb(const EvthContext* ctx) { return wait_usb(ctx); }
int32_t rec_cmn_WaitPowerOff(const EvthContext* ctx) { return wait_power_off(ctx); }
int32_t rec_cmn_StartNr(const EvthContext* ctx) { return start_nr(ctx); }
int32_t rec_cmn_StartHdr(const EvthContext* ctx) { return start_hdr(ctx); }
int32_t rec_cmn_NrEnd(const EvthContext* ctx) { return nr_end(ctx); }
int32_t rec_cmn_HdrEnd(const EvthContext* ctx) { return hdr_end(ctx); }
int32_t rec_cmn_HdrWarningSet(const EvthContext* ctx) { return hdr_warning_set(ctx); }
// A cable pulled while another screen ran (the USB screen leaves for recording) leaves the
// jack flag set and the event manager's application-change bit 2 set, which holds the jack's
// next change in its latch: each start of the recording screen takes the pending pull.
void rec_cmn_TakeUsbPending(bool view_flag) {
    if (APP_GetJackFlag() != 1) return;
    EVNT_MGR_SetAppChangeStatus(2, 0);
    APP_SetJackFlag(0);
    if (view_flag) view_SetFlags(VIEW_FLAG_USB_PULLED, 0);
}
int32_t rec_cmn_UsbOut(const EvthContext*) {
    EVNT_MGR_SetAppChangeStatus(2, 0);
    APP_SetJackFlag(0);
    APP_RequestUsbOutMode();
    RecModel& m = rec_model();
    if (m.exit_reason == 9) m.exit_reason = 0;
    return 0;
}
int32_t rec_cmn_HdmiRedraw(const EvthContext* ctx) {
    APP_PostRedrawIfReady(ctx->engine);
    return post(ctx, QVT_REC_UPDATE);
}
int32_t rec_cmn_HdmiPlayWhileBusy(const EvthContext* ctx) {
    APP_ReleaseBusy();
    return rec_cmn_HdmiRedraw(ctx);
}
int32_t rec_cmn_InvDlgTimeout(const EvthContext* ctx) {
    if (ctx->event_data[0] == APP_GetInvalidityDlgTimerSeq()) evth_rec_cmn_EraseGuide();
    return 0;
}
int32_t rec_cmn_HelpGuideStart(const EvthContext*) {
    APP_ArmDlgTimer();
    return 0;
}
int32_t rec_cmn_HelpGuideTimeout(const EvthContext* ctx) {
    constexpr uint16_t kExposureGuide = 3073;
    if (APP_CheckDlgTimerType(ctx->event_data[0]) == 0) dlg_DrawReq_FnGuide(kExposureGuide);
    return 0;
}

namespace {

// ---- the tables --------------------------------------------------------------------------------------------

// The keys and switches that leave the screen from the finder family's idle, dialog and
// waiting states alike.
constexpr EvthHandlerRow kLeaveKeys[] = {
    {QVT_KEY_PLAY, key_play},     {QVT_KEY_RMCN_PLAY, key_play}, {3708, key_slideshow},
    {QVT_KEY_MENU, key_menu},     {3064, key_drive},             {3116, key_fn},
    {3111, key_ev},               {3621, key_ev},                {3065, key_iso},
    {3066, key_tone_lifter},      {QVT_USB_IN, usb_in},          {QVT_SW_PWER_OFF, power_off},
    {4041, apo_timeout},          {kReqRepair, repair_request},
};
constexpr EvthHandlerTable kLeaveTable = evth_Table(kLeaveKeys);

constexpr EvthHandlerRow k301[] = {{QVT_ENTRY, evth_rec_change_state},
                                   {QVT_REC_CHG_MODE_RESTART, evth_rec_change_state},
                                   {QVT_LV_OVF_CHG_FIN, lv_ovf_change_fin},
                                   {QVT_DISP_CTL_OFF_OVFLV_FIN, disp_ctl_off_fin},
                                   {QVT_DISP_CTL_ON_OVFLV_FIN, disp_ctl_on_fin},
                                   {QVT_USB_IN, choice_usb},
                                   {QVT_USB_OUT, rec_cmn_UsbOut},
                                   {QVT_SW_PWER_OFF, choice_power_off},
                                   {QVT_SELFTIMER_STATUS_COUNTDOWN, cancel_selftimer},
                                   {kReqRepair, choice_repair}};
constexpr EvthHandlerRow k311[] = {{QVT_ENTRY, recinfo_top}};
constexpr EvthHandlerRow k313[] = {{QVT_ENTRY, disp_info}};
constexpr EvthHandlerRow k312[] = {{QVT_ENTRY, disp_graphic}};
constexpr EvthHandlerRow k315[] = {{QVT_ENTRY, disp_noinfo}};
constexpr EvthHandlerRow k321[] = {{QVT_ENTRY, recinfo_draw}};
constexpr EvthHandlerRow k322[] = {
    {QVT_ENTRY, recinfo_idle},          {4042, tick_redraw},        {kInvDlgTimeout, rec_cmn_InvDlgTimeout},
    {QVT_SW_LV_OVF_CHANGE_LV, switch_to_lv}, {kSwLvOn, lv_button},
    {QVT_MOUNT_START, mount_start}, {QVT_COMPLETE_MOUNT, mount_done},
    {QVT_COMPLETE_UNMOUNT, unmount_done}, {QVT_KEY_MODE_MEDIA, media_switch},
    {QVT_KEY_DEL, key_other},           {QVT_KEY_SET, key_other},
    {3121, key_other},                  {3124, key_other},
    {3127, key_other},                  {3130, key_other},
    {QVT_CAPT_START, capt_start},       {QVT_SELFTIMER_STATUS_COUNTDOWN, selftimer_start},
    {QVT_RELEASE_LOCK_ON, redraw},      {QVT_RELEASE_LOCK_OFF, redraw},
    {3451, mode_dial}, {3452, mode_dial}, {3453, mode_dial}, {3454, mode_dial}, {3455, mode_dial}, {3456, mode_dial},
    {3457, mode_dial}, {3458, mode_dial}, {3459, mode_dial}, {3460, mode_dial}, {3461, mode_dial}, {3462, mode_dial},
    {3134, key_other}, {3137, key_other}, {3140, key_other}, {3143, key_other}, {3701, key_other}, {3702, key_other},
    {3401, key_dial}, {3402, key_dial}, {3631, key_dial}, {3632, key_dial},
    {3067, key_telecon}, {3146, key_popup}, {3102, key_disp}, {4181, hdmi_play}, {4182, rec_cmn_HdmiRedraw},
    {3761, key_cec_menu}, {3762, key_cec_menu}, {3751, key_cec_standby}, {4069, dial_guide},
    {3901, rec_key}, {3855, flash_other}, {QVT_USB_OUT, rec_cmn_UsbOut},
};
constexpr EvthHandlerRow k323[] = {
    {QVT_USB_OUT, rec_cmn_UsbOut}, {QVT_ENTRY, self_view}, {4042, self_view},
    {QVT_CAPT_START, self_capt_start}, {QVT_SELFTIMER_STATUS_COUNTDOWN_NONE, self_none},
    {QVT_USB_IN, self_usb},    {QVT_SW_PWER_OFF, self_power},      {QVT_SW_LV_OVF_CHANGE_LV, self_lv},
    {QVT_COMPLETE_MOUNT, self_stay}, {QVT_COMPLETE_UNMOUNT, self_stay}, {QVT_KEY_MODE_MEDIA, self_stay},
    // Lens, AF/MF and flash switches, the external flash: the countdown ends in a redraw.
    {3371, self_stay}, {3372, self_stay}, {3381, self_stay}, {3382, self_stay}, {3391, self_stay}, {3201, self_stay},
    {3202, self_stay}, {3351, self_stay}, {3352, self_stay}, {3851, self_stay}, {3852, self_stay}, {3853, self_stay},
    {3854, self_stay}, {3855, self_stay},
    {3064, self_drive}, {3146, self_popup}, {4181, self_hdmi_play}, {3751, key_cec_standby},
    {3451, self_mode_dial}, {3452, self_mode_dial}, {3453, self_mode_dial}, {3454, self_mode_dial},
    {3455, self_mode_dial}, {3456, self_mode_dial}, {3457, self_mode_dial}, {3458, self_mode_dial},
    {3459, self_mode_dial}, {3460, self_mode_dial}, {3461, self_mode_dial}, {3462, self_mode_dial},
};
constexpr EvthHandlerRow k324[] = {{QVT_ENTRY, mute_entry}};
constexpr EvthHandlerRow k325[] = {
    {QVT_USB_OUT, rec_cmn_UsbOut}, {QVT_ENTRY, capture_view}, {4042, capture_view}, {QVT_CAPT_END, capt_end}, {QVT_COMPLETE_MOUNT, pend_media},
    {QVT_COMPLETE_UNMOUNT, pend_media}, {QVT_MOUNT_START, pend_media}, {QVT_KEY_MODE_MEDIA, pend_media}, {QVT_SW_LV_OVF_CHANGE_LV, pend_lv},
    {QVT_USB_IN, wait_usb},     {QVT_SW_PWER_OFF, wait_power_off},
};
constexpr EvthHandlerRow k337[] = {{QVT_ENTRY, start_nr}};
// What NR, HDR and the HDR warning keep for the auto review's entry: a media or mount change,
// the LV/OVF switch, USB out at once.
constexpr EvthHandlerRow kProcessing[] = {
    {QVT_COMPLETE_MOUNT, pend_media}, {QVT_COMPLETE_UNMOUNT, pend_media}, {QVT_MOUNT_START, pend_media},
    {QVT_KEY_MODE_MEDIA, pend_media}, {QVT_SW_LV_OVF_CHANGE_LV, pend_lv},  {QVT_USB_OUT, rec_cmn_UsbOut},
};
constexpr EvthHandlerTable kProcessingTable = evth_Table(kProcessing);
constexpr EvthHandlerRow k326[] = {{QVT_ENTRY, nr_entry}, {QVT_NR_END, nr_end}, {QVT_USB_IN, evth_recinfo_autoreview_cancel_usb_in},
                                   {QVT_SW_PWER_OFF, evth_recinfo_autoreview_cancel_pwroff}};
constexpr EvthHandlerRow k327[] = {{QVT_ENTRY, start_hdr}};
constexpr EvthHandlerRow k328[] = {{QVT_ENTRY, hdr_entry}, {QVT_AUTO_HDR_INFO, hdr_end}, {QVT_USB_IN, evth_recinfo_autoreview_cancel_usb_in},
                                   {QVT_SW_PWER_OFF, evth_recinfo_autoreview_cancel_pwroff_hdr}};
constexpr EvthHandlerRow k338[] = {{QVT_ENTRY, hdr_warning_entry}, {QVT_KEY_SET, hdr_warning_set},
                                   {QVT_USB_IN, evth_recinfo_autoreview_cancel_usb_in}, {QVT_SW_PWER_OFF, evth_recinfo_autoreview_cancel_pwroff_hdr}};
constexpr EvthHandlerRow k329[] = {{QVT_ENTRY, autoreview_entry}};
constexpr EvthHandlerRow k330[] = {{QVT_ENTRY, wait_cancel_mute}};
constexpr EvthHandlerRow k331[] = {{QVT_USB_OUT, rec_cmn_UsbOut}, {QVT_ENTRY, dialog_entry}, {QVT_RELEASE_LOCK_ON, dialog_finish},
                                   {QVT_RELEASE_LOCK_OFF, dialog_finish}, {QVT_KEY_MODE_MEDIA, dialog_finish},
                                   {QVT_COMPLETE_MOUNT, dialog_finish}, {QVT_USB_IN, dialog_usb},
                                   {QVT_SW_LV_OVF_CHANGE_LV, dialog_to_lv}, {4042, dialog_view},
                                   {QVT_SW_PWER_OFF, dialog_power_off},
                                   {QVT_SELFTIMER_STATUS_COUNTDOWN, cancel_selftimer}};
constexpr EvthHandlerRow k480[] = {{QVT_ENTRY, evth_Nothing}, {QVT_NR_END, wait_nr_end}};
constexpr EvthHandlerRow k481[] = {{QVT_ENTRY, evth_Nothing}, {QVT_CAPT_END, wait_capt_end}, {4302, wait_capt_end},
                                   {QVT_LV_OVF_CHG_FIN, carry_out_wait}, {QVT_SW_PWER_OFF, wait_power_switch},
                                   {QVT_APP_CHG_FIN, carry_out_wait}, {QVT_DISP_CTL_OFF_OVFLV_FIN, disp_ctl_off_fin},
                                   {QVT_DISP_CTL_ON_OVFLV_FIN, wait_disp_on}, {kReqRepair, wait_repair}};
constexpr EvthHandlerRow kSwitching[] = {
    {QVT_USB_IN, switching_usb},           {QVT_SW_PWER_OFF, switching_power_off}, {QVT_KEY_MODE_MEDIA, switching_media},
    {QVT_USB_OUT, rec_cmn_UsbOut},
    {3451, switching_restart}, {3452, switching_restart}, {3453, switching_restart}, {3454, switching_restart},
    {3455, switching_restart}, {3456, switching_restart}, {3457, switching_restart}, {3458, switching_restart},
    {3459, switching_restart}, {3460, switching_restart}, {3461, switching_restart}, {3462, switching_restart},
    {QVT_COMPLETE_MOUNT, switching_mount}, {4310, switching_repair},
};
constexpr EvthHandlerTable kSwitchingTable = evth_Table(kSwitching);
constexpr EvthHandlerRow k482[] = {{QVT_ENTRY, chg_dispmode_entry}, {QVT_ZOOM_RATE_FINISH, dispmode_redraw},
                                   {QVT_DISP_CTL_OVFLV_FIN, chg_dispmode_off},
                                   {QVT_SELFTIMER_STATUS_COUNTDOWN, cancel_selftimer}};
constexpr EvthHandlerRow k483[] = {{QVT_ENTRY, chg_ovf_entry}, {QVT_LV_OVF_CHG_FIN, chg_ovf_fin},
                                   {QVT_DISP_CTL_OVFLV_FIN, chg_ovf_done},
                                   {QVT_SELFTIMER_STATUS_COUNTDOWN, cancel_selftimer}};
constexpr EvthHandlerRow k484[] = {{QVT_ENTRY, evth_rec_chg_state}};
constexpr EvthHandlerRow k491[] = {{QVT_ENTRY, drive_change_entry},
                                   {QVT_DRIVE_CTRL_FIN, drive_change_fin},
                                   {QVT_SW_LV_OVF_CHANGE_LV, drive_change_lv},
                                   {QVT_SW_LV_OVF_CHANGE_OVF, drive_change_ovf},
                                   {kSwLvOn, drive_change_lv_button},
                                   {QVT_SELFTIMER_STATUS_COUNTDOWN, cancel_selftimer}};

constexpr EvthHandlerTable kT301 = evth_Table(k301), kT311 = evth_Table(k311), kT313 = evth_Table(k313),
                           kT312 = evth_Table(k312), kT315 = evth_Table(k315), kT321 = evth_Table(k321),
                           kT322 = evth_Table(k322, &kLeaveTable), kT323 = evth_Table(k323), kT324 = evth_Table(k324),
                           kT325 = evth_Table(k325), kT337 = evth_Table(k337), kT326 = evth_Table(k326, &kProcessingTable),
                           kT327 = evth_Table(k327), kT328 = evth_Table(k328, &kProcessingTable), kT338 = evth_Table(k338, &kProcessingTable),
                           kT329 = evth_Table(k329), kT330 = evth_Table(k330), kT331 = evth_Table(k331, &kLeaveTable),
                           kT480 = evth_Table(k480), kT481 = evth_Table(k481), kT482 = evth_Table(k482, &kSwitchingTable),
                           kT483 = evth_Table(k483, &kSwitchingTable), kT484 = evth_Table(k484),
                           kT491 = evth_Table(k491);

// The direct form's row of a state: its handler table in rec_direct.cpp's list.
constexpr uint32_t direct_index(uint32_t state) {
    for (uint32_t i = 0; i < kRecDirectStateCount; ++i)
        if (kRecDirectStates[i] == state) return i;
    return kRecDirectStateCount;
}
constexpr EvthStateRow direct_row(uint32_t state) { return {state, &kRecDirectTables[direct_index(state)]}; }
constexpr bool direct_states_listed() {
    for (uint32_t i = 0; i < kRecDirectStateCount; ++i)
        if (direct_index(kRecDirectStates[i]) != i) return false;
    return true;
}
static_assert(direct_states_listed(), "each direct state once in kRecDirectStates");

}  // namespace

const EvthStateRow kRecStateTable[] = {
    {301, &kT301}, {302, &kRecLvTables[0]}, {311, &kT311}, {313, &kT313}, {312, &kT312}, {315, &kT315}, {321, &kT321}, {322, &kT322},
    {323, &kT323}, {324, &kT324}, {325, &kT325}, {337, &kT337}, {326, &kT326}, {327, &kT327}, {328, &kT328},
    {338, &kT338}, {329, &kT329}, {330, &kT330}, {331, &kT331},
    {351, &kRecLvTables[1]}, {353, &kRecLvTables[2]}, {352, &kRecLvTables[3]}, {354, &kRecLvTables[4]},
    {355, &kRecLvTables[5]}, {361, &kRecLvTables[6]}, {362, &kRecLvTables[7]}, {363, &kRecLvTables[8]},
    {364, &kRecLvTables[9]}, {365, &kRecLvTables[10]}, {371, &kRecLvTables[11]}, {372, &kRecLvTables[12]},
    {373, &kRecLvTables[13]}, {374, &kRecLvTables[14]}, {375, &kRecLvTables[15]}, {386, &kRecLvTables[16]},
    {376, &kRecLvTables[17]}, {377, &kRecLvTables[18]}, {378, &kRecLvTables[19]}, {387, &kRecLvTables[20]},
    {379, &kRecLvTables[21]}, {383, &kRecLvTables[22]}, {384, &kRecLvTables[23]}, {382, &kRecLvTables[24]},
    {380, &kRecLvTables[25]}, {392, &kRecLvTables[26]}, {393, &kRecLvTables[27]},
    {394, &kRecLvTables[28]},
    direct_row(401), direct_row(403), direct_row(402), direct_row(404), direct_row(411), direct_row(412),
    direct_row(413), direct_row(421), direct_row(422),
    direct_row(423), direct_row(424), direct_row(425), direct_row(448), direct_row(426), direct_row(440),
    direct_row(427), direct_row(428), direct_row(429), direct_row(441), direct_row(430), direct_row(431),
    direct_row(433), direct_row(434), direct_row(435), direct_row(449), direct_row(450), direct_row(445), direct_row(437), direct_row(438), direct_row(436),
    {480, &kT480}, {481, &kT481}, {482, &kT482}, {483, &kT483}, {484, &kT484}, {491, &kT491},
    direct_row(395), direct_row(396),
    {0, nullptr},
};

const EvthStateRow* evth_RecStates() { return kRecStateTable; }
