// The recording screen's live-view family: start and display types (also of the expanded
// display), draw and idle with the keys that leave for the settings screens, the capture
// sequence (mute, capture, NR, HDR, auto review), the sweep panorama's capture and stitching,
// the dialog state, the exposure update with its two mode changes, and the AF point /
// flexible-spot adjustment. The interruptions of a capture are kept in the pending byte and
// carried out by the review's entry, so the image is always finished first.
#include "app/capture/rec_cam.h"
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
#include "app/ui/rec/rec.h"
#include "app/ui/rec/rec_local.h"

// Named apart from the finder family's file-private names, which share a unity batch.
namespace {
namespace lv {

constexpr uint32_t kSettingExpComp = 2;
constexpr uint32_t kSettingDrive = 3;
constexpr uint32_t kSettingFlash = 16;
[[maybe_unused]] constexpr uint32_t kSettingAfArea = 20;
constexpr uint32_t kSettingIso = 24;
constexpr uint32_t kSettingToneLifter = 50;
constexpr uint32_t kSettingCtrlDialSetup = 132;
constexpr uint32_t kSettingGuidance = 168;
constexpr uint32_t kSettingLvZoom = 188;
constexpr uint32_t kSettingSceneRecognised = 197;
constexpr uint32_t kSettingPlayMode = 207;
constexpr uint32_t kSettingAfMethod = 245;
constexpr uint32_t kSettingSk2Function = 266;
constexpr uint32_t kSettingSkCenterFunction = 267;
constexpr uint32_t kSettingAfMfDisp = 19;
constexpr uint32_t kSettingMfAssist = 217;
constexpr uint8_t kFocusManual = 32, kFocusDirectManual = 48;
constexpr uint16_t kCaptureStatusFocused = 0x700;
constexpr uint8_t kDispNoInfo = 1, kDispHist = 3, kDispInfo = 16, kDispGraphic = 17;
constexpr uint16_t kDialogNr = 770, kDialogHdr = 771, kDialogHdrWarning = 772;
constexpr uint16_t kDialogNoCard = 769, kDialogMedium = 775, kDialogMediumOther = 777;
constexpr uint32_t kAppStatusGrinOff = 0x800;
constexpr uint16_t kAppMsgDispKey = 28742;
constexpr uint8_t kDialManual = 4;
constexpr uint8_t kDialSmartAuto = 64;
constexpr uint8_t kDialS3Panorama = 57;
constexpr uint32_t kSettingAutoReview = 140;
constexpr uint8_t kAutoReviewOff = 128;

uint8_t lv_setting(uint32_t id, uint8_t fallback = 0) { return rec_cmn_Setting(id, fallback); }
int32_t lv_post(const EvthContext* ctx, uint32_t event) { return evth_Post(ctx, event); }
bool lv_pasm(uint8_t dial) { return app_Rec_IsPASM(dial) != 0; }

// The recording state back to normal: display mode 0, restart kind 0, capture control's dials on.
void lv_state_reset() {
    RecModel& m = rec_model();
    m.disp_mode = 0;
    m.restart_kind = 0;
    REC_CAM_SetDialEnable(1);
}

// The expanded display's flag; capture control's control dials are locked while it is on (the
// front dial steps the magnification then) and free again when it goes off.
void lv_set_zoom(uint8_t on) {
    rec_model().lv_zoom = on;
    REC_CAM_SetDialEnable(on != 0 ? 0 : 1);
}

int32_t lv_leave(const EvthContext* ctx, uint8_t reason) {
    rec_cmn_ClearGuides();
    return rec_cmn_Leave(ctx, reason);
}

// A key whose setting may be disabled: its settings screen, or the invalid-operation guide.
int32_t lv_key_setting(const EvthContext* ctx, uint32_t setting_id, uint8_t reason, int32_t invalid_type) {
    rec_cmn_ClearGuides();
    if (!STG_IsEnabled(setting_id)) return rec_cmn_Refuse(ctx, invalid_type);
    return rec_cmn_Leave(ctx, reason);
}

// ---- 302, 351-365: start and display types ---------------------------------------------------------

int32_t lv_start(const EvthContext* ctx) {
    return lv_post(ctx, rec_model().lv_zoom != 0 ? QVT_REC_EXPANSION_START : QVT_REC_NORMAL_START);
}

// The display-type request for a stored type; a type outside the four the screen knows is taken
// as the information display, so that the screen never stays in its top state.
uint32_t lv_type_request(uint8_t type) {
    switch (type) {
        case kDispNoInfo: return QVT_REC_NOINFO_START;
        case kDispHist: return QVT_REC_HIST_START;
        case kDispGraphic: return QVT_REC_GRAPHIC_START;
        case kDispInfo: return QVT_REC_INFO_START;
        default: rec_cmn_Log("reclv_top disp type", type); return QVT_REC_INFO_START;
    }
}

int32_t lv_top(const EvthContext* ctx) {
    APP_PostRedrawIfReady(ctx->engine);
    RecModel& m = rec_model();
    int32_t result = 0;
    if (m.lv_zoom == 0) {
        lv_set_zoom(0);
        APP_SetScreenCode(APP_SCREEN_CODE_LV);
        APP_SetScreenStateBit(4, 0);
        result = lv_post(ctx, lv_type_request(app_Rec_GetDispType(REC_KIND_LV)));
    } else {
        result = lv_post(ctx, QVT_REC_EXPANSION_START);
    }
    rec_cmn_TakeUsbPending(true);
    return result;
}

int32_t lv_telecon_top(const EvthContext* ctx) {
    evth_Stg_SetGrinTriggerOff();
    lv_set_zoom(1);
    APP_SetScreenCode(APP_SCREEN_CODE_LV);
    APP_SetScreenStateBit(4, 0);
    return lv_post(ctx, lv_type_request(app_Rec_GetDispType(REC_KIND_LV_EXPANDED)));
}

int32_t lv_store_type(uint8_t type) {
    app_Rec_SetDispType(REC_KIND_LV, type);
    return 0;
}
int32_t lv_info(const EvthContext*) { return lv_store_type(kDispInfo); }
int32_t lv_graphic(const EvthContext*) { return lv_store_type(kDispGraphic); }
int32_t lv_hist(const EvthContext*) { return lv_store_type(kDispHist); }
int32_t lv_noinfo(const EvthContext*) { return lv_store_type(kDispNoInfo); }
int32_t lv_telecon_store(uint8_t type) {
    app_Rec_SetDispType(REC_KIND_LV_EXPANDED, type);
    return 0;
}
int32_t lv_telecon_info(const EvthContext*) { return lv_telecon_store(kDispInfo); }
int32_t lv_telecon_hist(const EvthContext*) { return lv_telecon_store(kDispHist); }
int32_t lv_telecon_noinfo(const EvthContext*) { return lv_telecon_store(kDispNoInfo); }
int32_t lv_telecon_graphic(const EvthContext*) { return lv_telecon_store(kDispGraphic); }

// ---- 371, 372: draw and idle -------------------------------------------------------------------------

int32_t lv_view() {
    if (view_rec_cmn_SetView() != 0) {
        rec_cmn_Log("setview_error");
        return 1;
    }
    return 0;
}
int32_t lv_refresh(const EvthContext*) {
    lv_view();
    return 0;
}

int32_t lv_draw(const EvthContext* ctx) {
    rec_model().selftimer_flag = 0;
    lv_view();
    uint8_t level = 0;
    app_Rec_GetZoomPos(nullptr, nullptr, &level);
    const int32_t result = lv_post(ctx, level != 0 ? QVT_REC_EVENT_7433 : QVT_REC_IDLE);
    app_Rec_ApplyPeaking();
    return result;
}

int32_t lv_idle(const EvthContext* ctx) {
    RecModel& m = rec_model();
    m.wait_reason = REC_WAIT_IDLE;
    if (m.lv_request == 4 && app_Rec_IsFlexSpotAdjustable() == 0) {
        lv_state_reset();
        m.lv_request = 0;
    }
    uint8_t request = m.lv_request;
    uint32_t check = APP_GetMediaCheck() & APP_MEDIA_CHECK_BITS;
    if (check != 0) {
        rec_cmn_ClearGuides();
        m.lv_request = 0;
        m.dialog_id = (check & APP_MEDIA_CHECK_NO_CARD) != 0 ? kDialogNoCard : lv_setting(169) == 1 ? kDialogMediumOther : kDialogMedium;
        APP_SetInvalidityType(0);
        return lv_post(ctx, QVT_REC_DLG);
    }
    int32_t result = 0;
    if (request == 0) {
        if (APP_AdjustInvalidityType() != 0) rec_cmn_ShowInvGuide();
        result = app_Rec_ThinkingIfDriveChangeDue(ctx);
    } else {
        m.lv_request = 0;
        result = lv_post(ctx, request == 2 ? QVT_REC_CHG_APP_MODE : request == 3 ? QVT_REC_MOVIE_START
                                                                                 : QVT_REC_FLEXSPOT_START);
    }
    APP_SetInvalidityType(0);
    return result;
}

int32_t lv_update(const EvthContext* ctx) { return lv_post(ctx, QVT_REC_UPDATE); }
int32_t lv_tick_update(const EvthContext* ctx) { return rec_view_TickUpdate(ctx, lv_update); }
int32_t lv_busy_clear(const EvthContext*) {
    APP_ReleaseBusy();
    rec_cmn_ClearGuides();
    return 0;
}
// A recording key (the shutter, a switch the common table passes on as 3901).
int32_t lv_rec_key(const EvthContext*) {
    rec_cmn_ClearGuides();
    return 0;
}
// The teleconverter key has nothing to switch in the live view; a card's mount starting takes
// the guides away too.
int32_t lv_telecon_key(const EvthContext*) {
    evth_rec_cmn_EraseGuide();
    rec_model().dial_guide = 0;
    return 0;
}
int32_t lv_mount_start(const EvthContext*) {
    evth_rec_cmn_EraseGuide();
    return 0;
}
int32_t lv_to_ovf(const EvthContext* ctx) {
    rec_cmn_ClearGuides();
    rec_model().exit_reason = 0;
    rec_cmn_OsdClear("change_ovf_osdclear_error");
    return lv_post(ctx, QVT_REC_OTHERSTATE);
}
int32_t lv_play(const EvthContext* ctx) { return lv_leave(ctx, lv_setting(kSettingPlayMode) == 2 ? 19 : 1); }
int32_t lv_slideshow(const EvthContext* ctx) { return lv_leave(ctx, 2); }
int32_t lv_cec_menu(const EvthContext* ctx) { return lv_leave(ctx, 18); }
int32_t lv_cec_standby(const EvthContext* ctx) { return lv_leave(ctx, 17); }
int32_t lv_apo(const EvthContext* ctx) { return lv_leave(ctx, 12); }
int32_t lv_hdmi_play(const EvthContext* ctx) {
    evth_rec_cmn_EraseGuide();
    if (REC_CAM_IsBusy() == 1) return rec_cmn_HdmiPlayWhileBusy(ctx);
    return lv_leave(ctx, 16);
}
// The LV button: to the direct live view, through the family choice with its transition info.
int32_t lv_lv_button(const EvthContext* ctx) {
    APP_SetTransInfoRec(REC_TRANS_LV_BUTTON);
    return lv_to_ovf(ctx);
}

// The expanded display off: the magnification back to none, the dials free.
void lv_expansion_off() {
    evth_Stg_SetValue(kSettingLvZoom, 16);
    lv_set_zoom(0);
}
// The end of the expanded display: the normal display starts again.
int32_t lv_expansion_end(const EvthContext* ctx) {
    RecModel& m = rec_model();
    rec_cmn_ClearGuides();
    if (m.lv_zoom == 0) return 0;
    lv_expansion_off();
    m.exit_reason = 13;
    return lv_post(ctx, QVT_REC_NORMAL_START);
}
// The intelligent auto's background defocus ends with the idle's leave for the menu and with
// a lens locked or detached.
void lv_defocus_off() {
    if (app_Rec_GetRecMode() == kDialSmartAuto && REC_CAM_GetBokeMode() != 0) app_Rec_SetSmartAutoStatus(0);
}
int32_t lv_lens(const EvthContext* ctx) {
    lv_defocus_off();
    return lv_expansion_end(ctx);
}

int32_t lv_menu(const EvthContext* ctx) {
    RecModel& m = rec_model();
    rec_cmn_ClearGuides();
    if (m.lv_zoom != 0) {
        APP_ReleaseBusy();
        return lv_expansion_end(ctx);
    }
    // The intelligent auto's background defocus: MENU ends it before it opens the menu.
    if (app_Rec_GetRecMode() == kDialSmartAuto && REC_CAM_GetBokeMode() != 0) {
        app_Rec_SetSmartAutoStatus(0);
        APP_ReleaseBusy();
        return lv_post(ctx, QVT_REC_UPDATE);
    }
    return rec_cmn_Leave(ctx, 3, "key_menu_osdclear_error");
}
int32_t lv_drive(const EvthContext* ctx) {
    rec_cmn_ClearGuides();
    if (STG_IsEnabled(kSettingDrive)) return rec_cmn_Leave(ctx, 4);
    uint8_t dial = app_Rec_GetRecMode();
    bool scene = dial == 56 || dial == 57 || dial == 80 || dial == 96;
    return rec_cmn_Refuse(ctx, scene ? 15 : 5);
}
int32_t lv_flash(const EvthContext* ctx) {
    rec_cmn_ClearGuides();
    if (STG_IsEnabled(kSettingFlash)) return rec_cmn_Leave(ctx, 20);
    uint8_t dial = app_Rec_GetRecMode();
    bool scene = (dial >= 54 && dial <= 57) || dial == 80 || dial == 96;
    return rec_cmn_Refuse(ctx, scene ? 15 : 14);
}

// The help guide's page set for the mode dial (the help guide screen opens on it).
uint8_t lv_help_index(uint8_t dial) {
    struct Row {
        uint8_t dial, index;
    };
    static constexpr Row kRows[] = {{1, 19},  {2, 20},  {3, 21},  {4, 22},  {49, 11}, {50, 10}, {51, 9}, {52, 14},
                                    {53, 16}, {54, 13}, {55, 12}, {56, 18}, {57, 24}, {80, 15}, {96, 17}};
    for (const Row& r : kRows)
        if (r.dial == dial) return r.index;
    if (dial == kDialSmartAuto) {
        static constexpr uint8_t kScenes[10] = {0, 0, 7, 8, 4, 5, 6, 2, 1, 3};
        uint8_t scene = lv_setting(kSettingSceneRecognised);
        return scene < 10 ? kScenes[scene] : 0;
    }
    return 0;
}
int32_t lv_help(const EvthContext* ctx) {
    rec_model().help_index = lv_help_index(app_Rec_GetRecMode());
    return lv_leave(ctx, 21);
}

int32_t lv_set(const EvthContext* ctx) {
    RecModel& m = rec_model();
    evth_rec_cmn_EraseGuide();
    app_Rec_BlinkStopAll();
    int32_t result = 0;
    if (m.lv_zoom != 0 || m.dial_guide != 0) {
        // the expanded display and the dial guide take SET for themselves
    } else if (lv_pasm(app_Rec_GetRecMode())) {
        if (lv_setting(kSettingSkCenterFunction) != 18) {
            result = rec_cmn_Leave(ctx, 23);
        } else if (appstg_AdjustQuickFunctionCursorFwd() == 1) {
            result = rec_cmn_Leave(ctx, 30);
        } else {
            result = rec_cmn_Refuse(ctx, 26);
        }
    } else if (app_Rec_GetRecMode() != kDialSmartAuto) {
        result = rec_cmn_Leave(ctx, 23);
    } else if (APP_GetLensState() == 2 && REC_CAM_GetBokeMode() == 0) {
        // The intelligent auto: SET defocuses the background (the front dial then sets how far).
        app_Rec_SetSmartAutoStatus(1);
        app_Rec_BlinkStart(5, 1);
        result = lv_post(ctx, QVT_REC_UPDATE);
    }
    m.dial_guide = 0;
    return result;
}

int32_t lv_ev(const EvthContext* ctx) {
    rec_cmn_ClearGuides();
    APP_ReleaseBusy();
    if (app_Rec_GetRecMode() == kDialManual) return 0;  // no compensation in manual exposure
    if (!STG_IsEnabled(kSettingExpComp)) {
        APP_SetInvalidityType(1);
        return lv_post(ctx, QVT_REC_UPDATE);
    }
    return lv_post(ctx, QVT_REC_CHG_APP_MODE);
}
// DOWN at manual exposure switches which value the control dial sets; elsewhere it is EV.
int32_t lv_down(const EvthContext* ctx) {
    if (app_Rec_GetRecMode() != kDialManual) return lv_ev(ctx);
    rec_cmn_ClearGuides();
    uint8_t next = lv_setting(kSettingCtrlDialSetup, 1) == 1 ? 2 : 1;
    evth_Stg_SetValue(kSettingCtrlDialSetup, next);
    // The guide of the value the dial now sets, for the dial guide's time.
    rec_model().dial_guide = next;
    app_Rec_DialGuideBlinkStart();
    return 0;
}
int32_t lv_iso(const EvthContext* ctx) { return lv_key_setting(ctx, kSettingIso, 7, 2); }
int32_t lv_tone_lifter(const EvthContext* ctx) { return lv_key_setting(ctx, kSettingToneLifter, 8, 4); }
int32_t lv_disp(const EvthContext* ctx) {
    rec_cmn_ClearGuides();
    APP_SendMsgToApp(kAppMsgDispKey, nullptr, 0);
    APP_SetDlgKeyMask(11, 4);
    return lv_post(ctx, QVT_CHG_DISP_STYLE);
}
int32_t lv_popup(const EvthContext* ctx) {
    rec_cmn_ClearGuides();
    APP_SetInvalidityType(3);
    return lv_post(ctx, QVT_REC_UPDATE);
}

// The custom key (DEL) at P, A, S and M: the function setting 266 gives it.
int32_t lv_custom_key(const EvthContext* ctx) {
    struct Row {
        uint8_t function;
        uint32_t setting;
        uint8_t reason;
    };
    static constexpr Row kRows[] = {{16, 180, 23}, {21, 24, 7},  {22, 28, 28}, {23, 50, 8},
                                    {24, 20, 25},  {25, 25, 26}, {26, 26, 27}, {27, 15, 20}, {28, 57, 29}};
    uint8_t function = lv_setting(kSettingSk2Function);
    if (function == 17) return lv_help(ctx);
    if (function == 20 && STG_IsEnabled(kSettingLvZoom)) {
        // The teleconverter: the family choice turns the expanded display on.
        APP_SetTransInfoRec(REC_TRANS_TELECON);
        rec_model().exit_reason = 0;
        rec_cmn_OsdClear("telecon_osdclear_error");
        return lv_post(ctx, QVT_REC_OTHERSTATE);
    }
    if (function == 19 || function == 20) return rec_cmn_Refuse(ctx, 26);
    for (const Row& r : kRows) {
        if (r.function != function) continue;
        if (!STG_IsEnabled(r.setting)) return rec_cmn_Refuse(ctx, 26);
        return rec_cmn_Leave(ctx, r.reason);
    }
    return 1;
}
// The movie key: the still screen's state reset, then the movie recording screen.
int32_t lv_movie_key(const EvthContext* ctx) {
    rec_cmn_ClearGuides();
    app_Rec_ResetMode();
    return lv_post(ctx, QVT_REC_MOVIE_START);
}
// The magnified manual-focus view: available by the MF-assist test of the mode dial and the AF
// display type capture control reports.
bool lv_mf_assist_available() {
    uint8_t record[224] = {};
    const uint8_t af_type = REC_CAM_GetDispCtrlInfo(record) == 0 ? record[0] : 0;
    return app_Rec_MfAssistTest(app_Rec_GetRecMode(), af_type);
}
// The focus ring turned: in manual focus, or in direct manual focus once the AF holds its
// subject (capture status bits 0x700) and nothing is magnified yet, the magnified view starts.
int32_t lv_focus_ring(const EvthContext* ctx) {
    if (rec_model().lv_zoom != 0 || lv_setting(kSettingMfAssist) == 1) return 0;
    const uint8_t focus = lv_setting(kSettingAfMfDisp);
    uint8_t level = 0;
    app_Rec_GetZoomPos(nullptr, nullptr, &level);
    const bool held = focus == kFocusDirectManual && (app_Rec_GetCaptureStatus() & kCaptureStatusFocused) != 0 && level == 0;
    if (focus != kFocusManual && !held) return 0;
    rec_cmn_ClearGuides();
    return lv_post(ctx, QVT_REC_MF_ASSIST_START);
}
int32_t lv_del(const EvthContext* ctx) {
    RecModel& m = rec_model();
    rec_cmn_ClearGuides();
    if (m.lv_zoom != 0) return 0;
    if (lv_mf_assist_available()) return lv_post(ctx, QVT_REC_MF_ASSIST_START);
    if (app_Rec_IsFlexSpotAdjustable() == 1) {
        m.flexspot_flag = 1;
        return lv_post(ctx, QVT_REC_FLEXSPOT_START);
    }
    if (lv_pasm(app_Rec_GetRecMode())) return lv_custom_key(ctx);
    return lv_help(ctx);
}

int32_t lv_capt_start(const EvthContext* ctx) {
    RecModel& m = rec_model();
    m.nr_flag = 0;
    m.hdr_flag = 0;
    rec_cmn_ClearGuides();
    evth_Stg_SetValue(kSettingPlayMode, 1);
    return lv_post(ctx, QVT_REC_MUTE);
}
// A sweep panorama's capture starts: its progress from nothing, the panorama's capture state.
int32_t lv_arc_start(const EvthContext* ctx) {
    RecModel& m = rec_model();
    for (auto& pair : m.arc_progress) pair[0] = pair[1] = 0;
    rec_cmn_ClearGuides();
    evth_Stg_SetValue(kSettingPlayMode, 1);
    return lv_post(ctx, QVT_REC_ARCSTITCH_START);
}
int32_t lv_selftimer(const EvthContext* ctx) {
    rec_cmn_ClearGuides();
    return rec_cmn_SelfTimerStart(ctx);
}
int32_t lv_mode_dial(const EvthContext*) {
    if (lv_setting(kSettingGuidance) == 16) dlg_EraseRequest(11);
    rec_cmn_ClearGuides();
    app_Rec_ArmModeGuide(3);
    app_Rec_SetGuideFromSetting();
    return 0;
}
int32_t lv_dial_guide(const EvthContext* ctx) {
    rec_model().dial_guide = ctx->event_data[0];
    app_Rec_DialGuideBlinkStart();
    return 0;
}
// The front dial: the expanded display's magnification (setting 188, tens in the high nibble,
// 0x11 to 0xA0: 1.1 to 10.0 times) one step, else nothing of the screen's own (capture control takes the dial).
int32_t lv_front_dial_step(int32_t step) {
    if (rec_model().lv_zoom != 0) {
        uint8_t zoom = lv_setting(kSettingLvZoom, 16);
        int32_t value = (zoom >> 4) * 10 + (zoom & 0x0F) + step;
        if ((step > 0 && zoom < 0xA0) || (step < 0 && zoom > 0x11)) {
            evth_Stg_SetValue(kSettingLvZoom, static_cast<uint8_t>((value / 10) << 4 | (value % 10)));
        }
        return 0;
    }
    APP_ReleaseBusy();
    evth_rec_cmn_EraseGuide();
    app_Rec_BlinkStopAll();
    return 0;
}
int32_t lv_front_plus(const EvthContext*) { return lv_front_dial_step(1); }
int32_t lv_front_minus(const EvthContext*) { return lv_front_dial_step(-1); }
int32_t lv_repair(const EvthContext* ctx) { return rec_cmn_LeaveFor(ctx, 24); }
int32_t lv_usb(const EvthContext* ctx) { return rec_cmn_LeaveFor(ctx, 9); }
int32_t lv_power_off(const EvthContext* ctx) { return rec_cmn_LeaveFor(ctx, 11); }
int32_t lv_menu_event(const EvthContext* ctx) { return lv_leave(ctx, 3); }
// The idle's leave for the menu: the screen comes back with the normal display.
int32_t lv_idle_menu_event(const EvthContext* ctx) {
    if (rec_model().lv_zoom != 0) lv_expansion_off();
    lv_defocus_off();
    return lv_leave(ctx, 3);
}

// ---- 373: self-timer ------------------------------------------------------------------------------------

int32_t lv_self_note(uint8_t action) {
    rec_cmn_SelfTimerNote(action);
    return 0;
}
int32_t lv_self_stay(const EvthContext*) { return lv_self_note(1); }
int32_t lv_self_power(const EvthContext*) { return lv_self_note(8); }
int32_t lv_self_usb(const EvthContext*) { return lv_self_note(6); }
int32_t lv_self_ovf(const EvthContext*) { return lv_self_note(4); }
int32_t lv_self_mode(const EvthContext*) {
    rec_model().dial_guide = 0;
    app_Rec_BlinkStopAll();
    app_Rec_ArmModeGuide(3);
    return lv_self_note(2);
}
int32_t lv_self_drive(const EvthContext*) {
    if (STG_IsEnabled(kSettingDrive)) return lv_self_note(3);
    APP_SetInvalidityType(5);
    return lv_self_note(1);
}
int32_t lv_self_popup(const EvthContext*) {
    APP_SetInvalidityType(3);
    return lv_self_note(1);
}
// The lens locked or detached: the countdown ends in a redraw, the expanded display ends now.
int32_t lv_self_lens(const EvthContext* ctx) {
    lv_self_note(1);
    return lv_expansion_end(ctx);
}
// The movie key: the countdown's end restarts the screen with transition info 7.
int32_t lv_self_movie(const EvthContext*) { return lv_self_note(7); }
int32_t lv_self_media(const EvthContext*) {
    dlg_EraseRequest(11);
    return lv_self_note(1);
}
int32_t lv_self_capt_start(const EvthContext* ctx) {
    evth_Stg_SetValue(kSettingPlayMode, 1);
    return rec_cmn_SelfTimerCaptStart(ctx);
}
// The countdown ended without a shot: the remembered action leaves by its exit reason (0, a
// redraw of the family, when nothing interrupted it).
int32_t lv_self_none(const EvthContext* ctx) {
    RecModel& m = rec_model();
    static const uint8_t kReasons[10] = {0, 0, 0, 4, 0, 16, 9, 0, 11, 24};
    uint8_t action = m.selftimer_action;
    m.selftimer_action = 0;
    m.selftimer_flag = 0;
    if (action <= 2) {
        // The mode dial turned during the countdown: the new mode's guide follows.
        if (action == 2) {
            rec_cmn_ClearGuides();
            app_Rec_SetGuideFromSetting();
        }
        return lv_post(ctx, QVT_REC_UPDATE);
    }
    m.exit_reason = action < 10 ? kReasons[action] : 0;
    if (action == 4) APP_SetTransInfoRec(0);
    if (action == 7) APP_SetTransInfoRec(7);
    rec_cmn_OsdClear("selftimer_exit_error");
    return lv_post(ctx, QVT_REC_OTHERSTATE);
}

// ---- 374-379, 386, 387: the capture sequence ------------------------------------------------------------

int32_t lv_mute(const EvthContext* ctx) {
    dlg_EraseRequest(11);
    return rec_cmn_MuteEntry(ctx);
}
// The capture's end, payload {NR, HDR, HDR with progress, review}: a review byte 0 drops the review.
int32_t lv_capt_end(const EvthContext* ctx) {
    RecModel& m = rec_model();
    const uint8_t* d = ctx->event_data;
    m.nr_flag = d[0] == 1 ? 1 : 0;
    m.hdr_flag = d[1] == 1 ? 1 : d[2] == 1 ? 2 : 0;
    if (d[3] == 0) m.pending = 0;
    return lv_post(ctx, QVT_REC_START_NR);
}
int32_t lv_capture_usb(const EvthContext*) {
    EVNT_MGR_SetAppChangeStatus(2, 0);
    APP_SetJackFlag(0);
    APP_ReleaseBusy();
    return 0;
}
int32_t lv_nr(const EvthContext*) { return dlg_DrawRequest(kDialogNr, 1663) == 0 ? 0 : 1; }
int32_t lv_hdr(const EvthContext*) {
    uint8_t flag = rec_model().hdr_flag;
    return dlg_DrawRequest(kDialogHdr, flag == 3 ? 1790 : 1783) == 0 ? 0 : 1;
}
int32_t lv_hdr_warning(const EvthContext*) { return dlg_DrawRequest(kDialogHdrWarning, 1861) == 0 ? 0 : 1; }
int32_t lv_pend_repair(const EvthContext*) {
    rec_model().pending |= 0x10;
    return 0;
}

int32_t lv_autoreview(const EvthContext* ctx) {
    RecModel& m = rec_model();
    uint8_t pending = m.pending;
    m.pending = 0;
    int32_t result = 0;
    if (pending == REC_PENDING_REVIEW) {
        m.exit_reason = 10;
        APP_SetScreenStateBit(kScreenBit31, 1);
        APP_SetScreenStateBit(1, 0);
        result = lv_post(ctx, QVT_REC_OTHERSTATE);
    } else {
        APP_SetScreenStateBit(1, 0);
        if ((pending & REC_PENDING_POWER_OFF) != 0) {
            result = rec_cmn_LeaveFor(ctx, 11);
        } else if ((pending & REC_PENDING_USB) != 0) {
            result = rec_cmn_LeaveFor(ctx, 9);
        } else if ((pending & 0x10) != 0) {
            result = rec_cmn_LeaveFor(ctx, 24);
        } else if ((pending & REC_PENDING_LV) != 0) {
            result = lv_to_ovf(ctx);
        } else {
            result = lv_post(ctx, QVT_REC_UPDATE);
        }
    }
    m.direct_change = 1;
    dlg_CaptEnd_ReDraw();
    return result;
}

// ---- 394: the sweep panorama's capture -----------------------------------------------------------------

// The sweep runs with its guide (the arrow moves on with the frames taken); its end comes as
// QVT_ARCSTITCH_CAPT_COMP with the result: 0 the stitching in the HDR state, else the
// invalid-operation guide of the failure after the review (which is not shown).
int32_t lv_arc_entry(const EvthContext*) {
    dlg_EraseRequest(11);
    dlg_CaptBegin();
    rec_model().pending = lv_setting(kSettingAutoReview) == kAutoReviewOff ? 0 : REC_PENDING_REVIEW;
    lv_view();
    return 0;
}
int32_t lv_arc_capt_comp(const EvthContext* ctx) {
    RecModel& m = rec_model();
    const uint8_t result = ctx != nullptr && ctx->event_data != nullptr ? ctx->event_data[0] : 1;
    if (result != 0) {
        int32_t type = result == 2 ? 18 : result == 3 ? 19 : 20;
        if (app_Rec_GetRecMode() == kDialS3Panorama) type += 3;
        APP_SetInvalidityType(type);
        m.pending = static_cast<uint8_t>(m.pending & ~REC_PENDING_REVIEW);
        return lv_post(ctx, QVT_REC_AUTOREVIEW);
    }
    m.hdr_flag = 3;
    APP_SetScreenStateBit(1, 1);
    REC_CAM_ReqStartStitch();
    return lv_post(ctx, QVT_REC_ARCSTITCH_STITCH);
}
int32_t lv_arc_repair(const EvthContext* ctx) {
    rec_model().wait_reason = 6;
    return lv_post(ctx, QVT_REC_WAIT_PROC_END);
}

// ---- 380: the dialog state --------------------------------------------------------------------------------

int32_t lv_dialog(const EvthContext*) { return rec_cmn_DialogDraw(3795); }
void lv_dialog_forget() { rec_cmn_DialogForget(); }
int32_t lv_dialog_finish(const EvthContext* ctx) {
    lv_dialog_forget();
    return lv_post(ctx, QVT_REC_UPDATE);
}
int32_t lv_dialog_ovf(const EvthContext* ctx) {
    lv_dialog_forget();
    return lv_to_ovf(ctx);
}
int32_t lv_dialog_usb(const EvthContext* ctx) {
    lv_dialog_forget();
    return rec_cmn_LeaveFor(ctx, 9);
}
int32_t lv_dialog_selftimer(const EvthContext*) {
    REC_CAM_ReqCmd50(nullptr);
    return 0;
}

// ---- 382-384: exposure update and the mode changes ------------------------------------------------------

int32_t lv_chg_mode_stg(const EvthContext*) {
    RecModel& m = rec_model();
    m.exp_exit = 0;
    dlg_EraseRequest(11);
    if (evth_Mode_ReqChangeApp(7, 0) != 0) rec_cmn_Log("chg_mode_stg_error");
    return 0;
}
int32_t lv_chg_mode_stg_fin(const EvthContext* ctx) { return lv_post(ctx, QVT_REC_EXP_UPDATE); }
// The exposure update is over: its display mode, the dialog timer and guide go with it. The
// mode change back does this as the update's exit does, since nothing raises that exit when
// the scenario leaves the state.
void lv_exp_close() {
    RecModel& m = rec_model();
    m.disp_mode = 0;
    APP_StopDlgTimer();
    dlg_EraseRequest(3);
    m.exp_exit = 1;
    if (lv_setting(22) == 16) EVNT_STAT_SetAppStatus(kAppStatusGrinOff, 1, "evth_rec_exp_exit", __LINE__);
}
int32_t lv_chg_mode_rec(const EvthContext*) {
    lv_exp_close();
    if (evth_Mode_ReqChangeApp(1, 0) != 0) rec_cmn_Log("chg_mode_rec_error");
    return 0;
}
// Back from the exposure update: a leaving reason leaves, otherwise the normal display again.
int32_t lv_chg_mode_rec_fin(const EvthContext* ctx) {
    uint8_t reason = rec_model().exit_reason;
    if (reason == 0 || reason == 22) return lv_post(ctx, QVT_REC_OTHERSTATE);
    return lv_post(ctx, QVT_REC_UPDATE);
}
int32_t lv_wait_repair(const EvthContext* ctx) {
    rec_model().wait_reason = REC_WAIT_REPAIR;
    return lv_post(ctx, QVT_REC_WAIT_PROC_END);
}

int32_t lv_exp_entry(const EvthContext* ctx) {
    RecModel& m = rec_model();
    if (!STG_IsEnabled(kSettingExpComp)) {
        APP_SetInvalidityType(1);
        return lv_post(ctx, QVT_REC_CHG_APP_MODE);
    }
    APP_ReqResetBracket();
    m.saved_exp_comp = lv_setting(kSettingExpComp, 0x80);
    m.disp_mode = 1;
    lv_view();
    EVNT_STAT_SetAppStatus(kAppStatusGrinOff, 0, "evth_rec_exp_info_entry", __LINE__);
    return 0;
}
int32_t lv_exp_exit(const EvthContext* ctx) {
    RecModel& m = rec_model();
    lv_exp_close();
    int32_t result = 0;
    if (m.exit_reason == 13) {
        m.exit_reason = REC_EXIT_NONE;
        result = lv_post(ctx, QVT_REC_NORMAL_START);
    } else if (m.exit_reason == 14 || m.exit_reason == 15) {
        m.exit_reason = REC_EXIT_NONE;
        result = lv_post(ctx, QVT_REC_EXPANSION_START);
    }
    return result;
}
int32_t lv_exp_up(const EvthContext*) {
    APP_SetDlgKeyMask(kKeySoundExposure, 4);
    if (app_Rec_ExpCompStepUp() == 1) lv_view();
    return 0;
}
int32_t lv_exp_down(const EvthContext*) {
    APP_SetDlgKeyMask(kKeySoundExposure, 5);
    if (app_Rec_ExpCompStepDown() == 1) lv_view();
    return 0;
}
// SET, S1, MENU and the REC key end the adjustment with the value as it is.
int32_t lv_exp_done(const EvthContext* ctx) {
    rec_model().exit_reason = REC_EXIT_NONE;
    return lv_post(ctx, QVT_REC_CHG_APP_MODE);
}
int32_t lv_exp_leave(const EvthContext* ctx, int32_t trans_info) {
    APP_SetTransInfoRec(trans_info);
    rec_model().exit_reason = 0;
    rec_cmn_OsdClear("change_ovf_osdclear_error");
    return lv_post(ctx, QVT_REC_CHG_APP_MODE);
}
int32_t lv_exp_leave_ovf(const EvthContext* ctx) { return lv_exp_leave(ctx, 0); }
int32_t lv_exp_lv_button(const EvthContext* ctx) { return lv_exp_leave(ctx, REC_TRANS_LV_BUTTON); }
int32_t lv_exp_lens(const EvthContext* ctx) {
    if (rec_model().lv_zoom != 0) lv_expansion_off();
    rec_model().exit_reason = 13;
    return lv_post(ctx, QVT_REC_CHG_APP_MODE);
}
int32_t lv_exp_mode_dial(const EvthContext* ctx) { return lv_post(ctx, QVT_REC_CHG_APP_MODE); }

// ---- 392, 393: movie entry and the AF point / flexible-spot adjustment -----------------------------------

int32_t lv_movie_entry(const EvthContext*) {
    evth_SetListener(evth_MovieRecListener);
    return 0;
}

int32_t lv_flex_entry(const EvthContext*) {
    RecModel& m = rec_model();
    m.disp_mode = 2;
    m.lv_zoom_return = 0;
    m.restart_kind = 4;
    m.flexspot_flag = 0;
    REC_CAM_SetDialEnable(0);
    lv_view();
    return 0;
}
// One move: the AF point with AF method 1, the flexible spot otherwise.
int32_t lv_flex_move(int32_t direction) {
    if (lv_setting(kSettingAfMethod) == 1) {
        app_Rec_MoveFocusFrame(direction);
    } else {
        switch (direction) {
            case 0: app_Rec_FlexSpotUp(); break;
            case 1: app_Rec_FlexSpotDown(); break;
            case 2: app_Rec_FlexSpotRight(); break;
            default: app_Rec_FlexSpotLeft(); break;
        }
    }
    lv_view();
    return 0;
}
// The AF point's keys sound as the adjustment's (up 4, down 5, left 6, right 7, SET 3, the
// dial's plus 8 and minus 9).
constexpr uint32_t kKeySoundFlexSpot = 15;
int32_t lv_flex_up(const EvthContext*) {
    APP_SetDlgKeyMask(kKeySoundFlexSpot, 4);
    return lv_flex_move(0);
}
int32_t lv_flex_down(const EvthContext*) {
    APP_SetDlgKeyMask(kKeySoundFlexSpot, 5);
    return lv_flex_move(1);
}
int32_t lv_flex_right(const EvthContext*) {
    APP_SetDlgKeyMask(kKeySoundFlexSpot, 7);
    return lv_flex_move(2);
}
int32_t lv_flex_left(const EvthContext*) {
    APP_SetDlgKeyMask(kKeySoundFlexSpot, 6);
    return lv_flex_move(3);
}
int32_t lv_flex_dial(int32_t direction) {
    if (lv_setting(kSettingAfMethod) == 1 && REC_CAM_IsIdle() == 1) {
        app_Rec_MoveFocusFrame(direction);
        lv_view();
    }
    return 0;
}
int32_t lv_flex_dial_plus(const EvthContext*) {
    APP_SetDlgKeyMask(kKeySoundFlexSpot, 8);
    return lv_flex_dial(4);
}
int32_t lv_flex_dial_minus(const EvthContext*) {
    APP_SetDlgKeyMask(kKeySoundFlexSpot, 9);
    return lv_flex_dial(5);
}
int32_t lv_flex_done(const EvthContext* ctx) {
    lv_state_reset();
    return lv_post(ctx, QVT_REC_UPDATE);
}
int32_t lv_flex_set(const EvthContext* ctx) {
    APP_SetDlgKeyMask(kKeySoundFlexSpot, 3);
    return lv_flex_done(ctx);
}
int32_t lv_flex_lens(const EvthContext* ctx) {
    lv_state_reset();
    return lv_expansion_end(ctx);
}

// ---- the tables ----------------------------------------------------------------------------------------------

constexpr uint32_t kModeKeys[] = {3451, 3452, 3453, 3454, 3455, 3456, 3457, 3458, 3459, 3460, 3461, 3462};

// The events that leave from the idle, the exposure update and the adjustment alike.
constexpr EvthHandlerRow kLvLeaveRows[] = {
    {QVT_KEY_PLAY, lv_play},  {QVT_KEY_RMCN_PLAY, lv_play}, {3708, lv_slideshow}, {3761, lv_cec_menu},
    {3762, lv_cec_menu},      {3751, lv_cec_standby},       {4041, lv_apo},       {4181, lv_hdmi_play},
    {4182, rec_cmn_HdmiRedraw},
    {QVT_USB_IN, lv_usb},     {QVT_SW_PWER_OFF, lv_power_off}, {4310, lv_repair}, {4147, lv_menu_event},
    {3903, lv_movie_key},
};
constexpr EvthHandlerTable kLvLeave = evth_Table(kLvLeaveRows);

constexpr EvthHandlerRow k302[] = {{QVT_ENTRY, lv_start}};
constexpr EvthHandlerRow k351[] = {{QVT_ENTRY, lv_top}};
constexpr EvthHandlerRow k353[] = {{QVT_ENTRY, lv_info}};
constexpr EvthHandlerRow k352[] = {{QVT_ENTRY, lv_graphic}};
constexpr EvthHandlerRow k354[] = {{QVT_ENTRY, lv_hist}};
constexpr EvthHandlerRow k355[] = {{QVT_ENTRY, lv_noinfo}};
constexpr EvthHandlerRow k361[] = {{QVT_ENTRY, lv_telecon_top}};
constexpr EvthHandlerRow k362[] = {{QVT_ENTRY, lv_telecon_info}};
constexpr EvthHandlerRow k363[] = {{QVT_ENTRY, lv_telecon_hist}};
constexpr EvthHandlerRow k364[] = {{QVT_ENTRY, lv_telecon_noinfo}};
constexpr EvthHandlerRow k365[] = {{QVT_ENTRY, lv_telecon_graphic}};
constexpr EvthHandlerRow k371[] = {{QVT_ENTRY, lv_draw}};
constexpr EvthHandlerRow k372[] = {
    {QVT_USB_OUT, rec_cmn_UsbOut}, {QVT_ENTRY, lv_idle},           {4042, lv_tick_update},           {QVT_SW_LV_OVF_CHANGE_OVF, lv_to_ovf},
    {kInvDlgTimeout, rec_cmn_InvDlgTimeout},
    {4601, evth_Nothing},           {4023, lv_mount_start},      {QVT_COMPLETE_MOUNT, lv_busy_clear},
    {QVT_COMPLETE_UNMOUNT, lv_busy_clear}, {3701, lv_busy_clear}, {3702, lv_busy_clear},
    {QVT_KEY_MENU, lv_menu},        {3064, lv_drive},            {3127, lv_drive},
    {3116, lv_help},                {QVT_KEY_SET, lv_set},       {3111, lv_ev},
    {3621, lv_ev},                  {3065, lv_iso},              {3066, lv_tone_lifter},
    {3102, lv_disp},                {3121, lv_disp},             {QVT_KEY_DEL, lv_del},
    {3903, lv_movie_key},           {QVT_EVENT_3807, lv_focus_ring}, {3901, lv_rec_key},
    {3067, lv_telecon_key},         {3146, lv_popup},            {3124, lv_down},
    {3130, lv_flash},               {3361, lv_lv_button},        {QVT_CAPT_START, lv_capt_start},
    {4301, lv_arc_start},
    {QVT_SELFTIMER_STATUS_COUNTDOWN, lv_selftimer}, {QVT_RELEASE_LOCK_ON, lv_update},
    {3401, lv_front_plus},          {3402, lv_front_minus},      {3631, lv_front_plus},
    {3632, lv_front_minus},          {4069, lv_dial_guide},       {3371, lv_lens},
    {3381, lv_lens},                {3382, lv_lens},             {QVT_KEY_MODE_MEDIA, lv_update},
    {4147, lv_idle_menu_event},
    {kModeKeys[0], lv_mode_dial},   {kModeKeys[1], lv_mode_dial}, {kModeKeys[2], lv_mode_dial},
    {kModeKeys[3], lv_mode_dial},   {kModeKeys[4], lv_mode_dial}, {kModeKeys[5], lv_mode_dial},
    {kModeKeys[6], lv_mode_dial},   {kModeKeys[7], lv_mode_dial}, {kModeKeys[8], lv_mode_dial},
    {kModeKeys[9], lv_mode_dial},   {kModeKeys[10], lv_mode_dial}, {kModeKeys[11], lv_mode_dial},
};
constexpr EvthHandlerRow k373[] = {
    {QVT_USB_OUT, rec_cmn_UsbOut}, {QVT_ENTRY, lv_refresh},         {4042, lv_refresh},          {QVT_CAPT_START, lv_self_capt_start},
    {QVT_SELFTIMER_STATUS_COUNTDOWN_NONE, lv_self_none}, {QVT_SW_PWER_OFF, lv_self_power},
    {QVT_SW_LV_OVF_CHANGE_OVF, lv_self_ovf}, {QVT_COMPLETE_MOUNT, lv_self_stay}, {QVT_COMPLETE_UNMOUNT, lv_self_stay},
    {4023, lv_self_stay},            {3391, lv_self_stay},        {3201, lv_self_stay},
    {3202, lv_self_stay},            {3351, lv_self_stay},        {3352, lv_self_stay},
    {3851, lv_self_stay},            {3855, lv_self_stay},        {4103, lv_self_stay},
    {3064, lv_self_drive},           {3127, lv_self_drive},       {3146, lv_self_popup},
    {QVT_KEY_MODE_MEDIA, lv_self_media}, {QVT_USB_IN, lv_self_usb}, {3751, lv_cec_standby},
    {4181, rec_cmn_SelfTimerHdmiPlay},
    {3371, lv_self_lens},            {3372, lv_self_lens},        {3381, lv_self_lens},
    {3382, lv_self_lens},            {3383, lv_self_lens},        {3903, lv_self_movie},
    {kModeKeys[0], lv_self_mode},   {kModeKeys[1], lv_self_mode}, {kModeKeys[2], lv_self_mode},
    {kModeKeys[3], lv_self_mode},   {kModeKeys[4], lv_self_mode}, {kModeKeys[5], lv_self_mode},
    {kModeKeys[6], lv_self_mode},   {kModeKeys[7], lv_self_mode}, {kModeKeys[8], lv_self_mode},
    {kModeKeys[9], lv_self_mode},   {kModeKeys[10], lv_self_mode}, {kModeKeys[11], lv_self_mode},
};
constexpr EvthHandlerRow k374[] = {{QVT_ENTRY, lv_mute}};
constexpr EvthHandlerRow k375[] = {
    {QVT_ENTRY, lv_refresh},   {4042, lv_refresh},         {QVT_CAPT_END, lv_capt_end},
    {QVT_USB_IN, lv_capture_usb}, {QVT_USB_OUT, lv_capture_usb}, {QVT_SW_LV_OVF_CHANGE_OVF, rec_cmn_PendSwitch},
    {QVT_COMPLETE_MOUNT, rec_cmn_PendMedia}, {QVT_COMPLETE_UNMOUNT, rec_cmn_PendMedia}, {4023, rec_cmn_PendMedia},
    {QVT_SW_PWER_OFF, rec_cmn_WaitPowerOff},
};
constexpr EvthHandlerRow k386[] = {{QVT_ENTRY, rec_cmn_StartNr}};
constexpr EvthHandlerRow k376[] = {
    {QVT_ENTRY, lv_nr},         {QVT_NR_END, rec_cmn_NrEnd},  {QVT_SW_LV_OVF_CHANGE_OVF, rec_cmn_PendSwitch},
    {QVT_COMPLETE_MOUNT, rec_cmn_PendMedia}, {QVT_COMPLETE_UNMOUNT, rec_cmn_PendMedia}, {4023, rec_cmn_PendMedia},
    {QVT_KEY_MODE_MEDIA, rec_cmn_PendMedia}, {QVT_USB_IN, rec_cmn_PendUsb}, {QVT_SW_PWER_OFF, rec_cmn_PendPowerOffNr},
};
constexpr EvthHandlerRow k377[] = {{QVT_ENTRY, rec_cmn_StartHdr}};
constexpr EvthHandlerRow k378[] = {
    {QVT_ENTRY, lv_hdr},        {4144, rec_cmn_HdrEnd},       {QVT_AUTO_HDR_INFO, rec_cmn_HdrEnd}, {4042, lv_refresh},
    {4303, rec_cmn_HdrEnd},     {QVT_SW_LV_OVF_CHANGE_OVF, rec_cmn_PendSwitch},
    {QVT_COMPLETE_MOUNT, rec_cmn_PendMedia}, {QVT_COMPLETE_UNMOUNT, rec_cmn_PendMedia}, {4023, rec_cmn_PendMedia},
    {QVT_KEY_MODE_MEDIA, rec_cmn_PendMedia}, {QVT_USB_IN, rec_cmn_PendUsb}, {QVT_SW_PWER_OFF, rec_cmn_PendPowerOff},
};
constexpr EvthHandlerRow k387[] = {
    {QVT_USB_OUT, rec_cmn_UsbOut}, {QVT_ENTRY, lv_hdr_warning}, {QVT_KEY_SET, rec_cmn_HdrWarningSet}, {QVT_SW_LV_OVF_CHANGE_OVF, rec_cmn_PendSwitch},
    {QVT_COMPLETE_MOUNT, rec_cmn_PendMedia}, {QVT_COMPLETE_UNMOUNT, rec_cmn_PendMedia}, {4023, rec_cmn_PendMedia},
    {QVT_KEY_MODE_MEDIA, rec_cmn_PendMedia}, {QVT_USB_IN, rec_cmn_PendUsb}, {QVT_SW_PWER_OFF, rec_cmn_PendPowerOff},
    {4310, lv_pend_repair},
};
constexpr EvthHandlerRow k379[] = {{QVT_ENTRY, lv_autoreview}};
constexpr EvthHandlerRow k383[] = {{QVT_USB_OUT, rec_cmn_UsbOut}, {QVT_ENTRY, lv_chg_mode_stg},           {QVT_APP_CHG_FIN, lv_chg_mode_stg_fin},
                                   {QVT_USB_IN, rec_cmn_WaitUsb},          {QVT_SW_PWER_OFF, rec_cmn_WaitPowerOff},
                                   {4310, lv_wait_repair}};
constexpr EvthHandlerRow k384[] = {{QVT_USB_OUT, rec_cmn_UsbOut}, {QVT_ENTRY, lv_chg_mode_rec},           {QVT_APP_CHG_FIN, lv_chg_mode_rec_fin},
                                   {QVT_USB_IN, rec_cmn_WaitUsb},          {QVT_SW_PWER_OFF, rec_cmn_WaitPowerOff},
                                   {4310, lv_wait_repair}};
constexpr EvthHandlerRow k382[] = {
    {QVT_USB_OUT, rec_cmn_UsbOut}, {QVT_ENTRY, lv_exp_entry},  {4002, lv_exp_exit},        {4042, lv_refresh},   {kHelpGuideStart, rec_cmn_HelpGuideStart},
    {kHelpGuideTimeout, rec_cmn_HelpGuideTimeout},
    {3124, lv_exp_down},        {3126, lv_exp_down},        {3402, lv_exp_down},  {3127, lv_exp_down},
    {3129, lv_exp_down},        {3121, lv_exp_up},          {3123, lv_exp_up},    {3401, lv_exp_up},
    {3130, lv_exp_up},          {3132, lv_exp_up},          {QVT_KEY_SET, lv_exp_done}, {QVT_KEY_S1_ON, lv_exp_done},
    {QVT_KEY_MENU, lv_exp_done}, {3901, lv_exp_done},       {QVT_SW_LV_OVF_CHANGE_OVF, lv_exp_leave_ovf},
    {3361, lv_exp_lv_button},   {4601, evth_Nothing},       {3371, lv_exp_lens},  {3381, lv_exp_lens},
    {3382, lv_exp_lens},
    {kModeKeys[0], lv_exp_mode_dial}, {kModeKeys[1], lv_exp_mode_dial}, {kModeKeys[2], lv_exp_mode_dial},
    {kModeKeys[3], lv_exp_mode_dial}, {kModeKeys[4], lv_exp_mode_dial}, {kModeKeys[5], lv_exp_mode_dial},
    {kModeKeys[6], lv_exp_mode_dial}, {kModeKeys[7], lv_exp_mode_dial}, {kModeKeys[8], lv_exp_mode_dial},
    {kModeKeys[9], lv_exp_mode_dial}, {kModeKeys[10], lv_exp_mode_dial}, {kModeKeys[11], lv_exp_mode_dial},
};
constexpr EvthHandlerRow k380[] = {
    {QVT_USB_OUT, rec_cmn_UsbOut}, {QVT_ENTRY, lv_dialog},          {4042, lv_refresh},       {QVT_RELEASE_LOCK_ON, lv_dialog_finish},
    {QVT_RELEASE_LOCK_OFF, lv_dialog_finish}, {QVT_KEY_MODE_MEDIA, lv_dialog_finish},
    {QVT_SW_LV_OVF_CHANGE_OVF, lv_dialog_ovf}, {QVT_USB_IN, lv_dialog_usb}, {QVT_SW_PWER_OFF, lv_power_off},
    {QVT_SELFTIMER_STATUS_COUNTDOWN, lv_dialog_selftimer}, {4310, lv_repair},
    // A mode-dial turn or a recording key shows its values under the dialog.
    {3901, lv_refresh},
    {kModeKeys[0], lv_refresh},   {kModeKeys[1], lv_refresh}, {kModeKeys[2], lv_refresh},
    {kModeKeys[3], lv_refresh},   {kModeKeys[4], lv_refresh}, {kModeKeys[5], lv_refresh},
    {kModeKeys[6], lv_refresh},   {kModeKeys[7], lv_refresh}, {kModeKeys[8], lv_refresh},
    {kModeKeys[9], lv_refresh},   {kModeKeys[10], lv_refresh}, {kModeKeys[11], lv_refresh},
};
constexpr EvthHandlerRow k394[] = {
    {QVT_ENTRY, lv_arc_entry},      {4042, lv_refresh},          {4302, lv_arc_capt_comp},
    {QVT_USB_IN, lv_capture_usb},   {QVT_USB_OUT, lv_capture_usb}, {QVT_COMPLETE_MOUNT, rec_cmn_PendMedia},
    {QVT_COMPLETE_UNMOUNT, rec_cmn_PendMedia}, {4023, rec_cmn_PendMedia}, {QVT_SW_PWER_OFF, rec_cmn_WaitPowerOff},
    {4310, lv_arc_repair},
};
constexpr EvthHandlerRow k392[] = {{QVT_ENTRY, lv_movie_entry}};
constexpr EvthHandlerRow k393[] = {
    {QVT_USB_OUT, rec_cmn_UsbOut}, {QVT_ENTRY, lv_flex_entry},   {4042, lv_refresh},         {3901, lv_refresh},    {QVT_COMPLETE_UNMOUNT, lv_refresh},
    {kInvDlgTimeout, rec_cmn_InvDlgTimeout},
    {3127, lv_flex_left},         {3129, lv_flex_left},       {3130, lv_flex_right}, {3132, lv_flex_right},
    {3121, lv_flex_up},           {3123, lv_flex_up},         {3124, lv_flex_down},  {3126, lv_flex_down},
    {QVT_KEY_SET, lv_flex_set},   {3391, lv_flex_done},       {3382, lv_flex_lens},  {3371, lv_flex_lens},
    {3381, lv_flex_lens},         {4601, evth_Nothing},       {3701, evth_Nothing},  {3702, evth_Nothing},
    {4023, evth_Nothing},         {QVT_COMPLETE_MOUNT, evth_Nothing}, {QVT_CAPT_START, lv_capt_start}, {4301, lv_arc_start},
    {QVT_SELFTIMER_STATUS_COUNTDOWN, lv_selftimer}, {QVT_RELEASE_LOCK_ON, lv_update}, {4069, lv_dial_guide},
    {QVT_KEY_MODE_MEDIA, lv_update}, {3402, lv_flex_dial_minus}, {3401, lv_flex_dial_plus},
};

}  // namespace lv
}  // namespace

const EvthHandlerTable kRecLvTables[kRecLvStateCount] = {
    evth_Table(lv::k302), evth_Table(lv::k351), evth_Table(lv::k353), evth_Table(lv::k352), evth_Table(lv::k354),
    evth_Table(lv::k355), evth_Table(lv::k361), evth_Table(lv::k362), evth_Table(lv::k363), evth_Table(lv::k364),
    evth_Table(lv::k365), evth_Table(lv::k371), evth_Table(lv::k372, &lv::kLvLeave), evth_Table(lv::k373), evth_Table(lv::k374),
    evth_Table(lv::k375), evth_Table(lv::k386), evth_Table(lv::k376), evth_Table(lv::k377), evth_Table(lv::k378),
    evth_Table(lv::k387), evth_Table(lv::k379), evth_Table(lv::k383), evth_Table(lv::k384), evth_Table(lv::k382, &lv::kLvLeave),
    evth_Table(lv::k380), evth_Table(lv::k392), evth_Table(lv::k393, &lv::kLvLeave), evth_Table(lv::k394),
};

// The help guide's page set the live view left for.
uint8_t app_Rec_GetHelpGuideIndex() { return rec_model().help_index; }
