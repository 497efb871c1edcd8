// The recording screen's direct live view: start and display types, draw, idle with the
// magnified display (DEL cycles the level, the cursor keys move the window, a timer ends it),
// the magnified state that waits for the display's answer, and the exposure update with its
// two mode changes, where AEL steps the magnification. A capture or self-timer event, or any
// key that needs the mirror, first leaves the direct form (the direct exit).
#include "app/capture/rec_cam.h"
#include "app/capture/rec_expo.h"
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

uint8_t d_setting(uint32_t id, uint8_t fallback = 0) { return rec_cmn_Setting(id, fallback); }
int32_t d_post(const EvthContext* ctx, uint32_t event) { return evth_Post(ctx, event); }
uint8_t d_level() {
    uint8_t level = 0;
    app_Rec_GetZoomPos(nullptr, nullptr, &level);
    return level;
}
void d_erase_guide() {
    dlg_EraseGuide();
    rec_model().dial_guide = 0;
    rec_model().guide_flag = 0;
}
int32_t d_view() {
    if (rec_view_SetView() != 0) {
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
    if (d_level() != 0) return d_post(ctx, QVT_REC_EXPANSION_START);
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
        APP_KillInvalidityDlgTimer();
        dlg_DrawReq_InvGuide(APP_GetInvalidityDlgID());
        APP_SetInvalidityDlgTimer();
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

// DEL: the magnified display on, or one level further; the timer ends it when left alone.
int32_t d_del(const EvthContext* ctx) {
    d_erase_guide();
    app_Rec_StartZoomTimer();
    if (d_level() == 0) app_Rec_ZoomPosInit();
    app_Rec_ZoomLevelCycle();
    if (app_Rec_ZoomSendWindow(0) != 0) rec_cmn_Log("zoom_window_error");
    return d_post(ctx, QVT_REC_ZOOM);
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

// A capture or self-timer start needs the mirror: the event waits for the direct form's end.
int32_t d_defer(const EvthContext* ctx) {
    RecModel& m = rec_model();
    m.deferred_event = static_cast<uint16_t>(ctx->params != nullptr && ctx->param_count > 0 ? ctx->params[0] : 0);
    return d_post(ctx, QVT_REC_OTHERSTATE);
}
int32_t d_zoom_timeout(const EvthContext* ctx) { return d_level() != 0 ? d_exit_zoom_end(ctx) : 0; }
int32_t d_play(const EvthContext* ctx) { return d_leave(ctx, 1); }
int32_t d_slideshow(const EvthContext* ctx) { return d_leave(ctx, 2); }
int32_t d_cec_menu(const EvthContext* ctx) { return d_leave(ctx, 18); }
int32_t d_cec_standby(const EvthContext* ctx) { return d_leave(ctx, 17); }
int32_t d_apo(const EvthContext* ctx) { return d_leave(ctx, 12); }
int32_t d_menu_event(const EvthContext* ctx) { return d_leave(ctx, 3); }
int32_t d_hdmi_play(const EvthContext* ctx) {
    dlg_EraseGuide();
    if (REC_CAM_IsBusy() == 1) {
        APP_ReleaseBusy();
        return d_post(ctx, QVT_REC_UPDATE);
    }
    return d_leave(ctx, 16);
}
int32_t d_usb(const EvthContext* ctx) { return rec_cmn_LeaveFor(ctx, 9); }
int32_t d_power_off(const EvthContext* ctx) { return rec_cmn_LeaveFor(ctx, 11); }
int32_t d_repair(const EvthContext* ctx) { return rec_cmn_LeaveFor(ctx, 24); }
int32_t d_dial_guide(const EvthContext* ctx) {
    rec_model().dial_guide = ctx->event_data[0];
    return 0;
}

// ---- 445: the magnified display waits for the display's answer -----------------------------------------

int32_t d_zoom_entry(const EvthContext*) {
    // MF peaking stays on while magnified only when the backup store asks for it.
    if (CMN_BkupRead(0x1131000) != 1) DRAW_OSD_ResetPeaking();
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
    if (reason == 16 && REC_CAM_IsBusy() == 1) {
        APP_ReleaseBusy();
        return d_post(ctx, QVT_REC_UPDATE);
    }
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
int32_t d_exp_up(const EvthContext*) {
    if (app_Rec_ExpCompStepUp() == 1) d_view();
    return 0;
}
int32_t d_exp_down(const EvthContext*) {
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
constexpr EvthHandlerRow k421[] = {{QVT_ENTRY, d_draw}};
constexpr EvthHandlerRow k422[] = {
    {QVT_USB_OUT, rec_cmn_UsbOut}, {QVT_ENTRY, d_idle},        {4042, d_tick_update},          {4023, d_busy_clear},     {QVT_COMPLETE_MOUNT, d_busy_clear},
    {QVT_KEY_PLAY, d_play},     {QVT_KEY_RMCN_PLAY, d_play}, {QVT_KEY_MENU, d_exit},  {3901, d_busy_clear},
    {3701, d_busy_clear},       {3702, d_busy_clear},      {3401, d_busy_clear},     {3402, d_busy_clear},
    {3631, d_busy_clear},       {3632, d_busy_clear},      {QVT_KEY_DEL, d_del},     {3121, d_up},
    {3123, d_up},               {3124, d_down},            {3126, d_down},           {3127, d_left},
    {3129, d_left},             {3130, d_right},           {3132, d_right},          {3134, d_up_right},
    {3136, d_up_right},         {3137, d_up_left},         {3139, d_up_left},        {3140, d_down_right},
    {3142, d_down_right},       {3143, d_down_left},       {3145, d_down_left},      {QVT_USB_IN, d_usb},
    {QVT_SW_PWER_OFF, d_power_off}, {4310, d_repair},      {4069, d_dial_guide},     {4041, d_apo},
    {QVT_CAPT_START, d_defer},  {QVT_SELFTIMER_STATUS_COUNTDOWN, d_defer}, {4301, d_defer},
    {4196, d_exit},             {QVT_KEY_S2_ON, d_exit},   {QVT_RELEASE_LOCK_ON, d_update}, {4181, d_hdmi_play},
    {3708, d_slideshow},        {3761, d_cec_menu},        {3762, d_cec_menu},       {3751, d_cec_standby},
    {3371, d_exit_zoom_end},    {3372, d_exit_zoom_end},   {3381, d_exit_zoom_end},  {3382, d_exit_zoom_end},
    {3201, d_exit_zoom_end},    {3202, d_exit_zoom_end},   {3351, d_exit_zoom_end},  {3352, d_exit_zoom_end},
    {3851, d_exit_zoom_end},    {3855, d_exit_zoom_end},   {3147, d_exit_zoom_end},  {3391, d_exit_zoom_end},
    {QVT_KEY_MODE_MEDIA, d_exit_zoom_end}, {QVT_KEY_S1_ON, d_exit_zoom_end}, {3052, d_exit_zoom_end},
    {3807, d_busy_clear},       {QVT_ZOOM_TIMER_TIMEOUT, d_zoom_timeout}, {4147, d_menu_event}, {4601, evth_Nothing},
};
constexpr EvthHandlerRow k436[] = {
    {QVT_USB_OUT, rec_cmn_UsbOut}, {QVT_ENTRY, d_exp_entry},   {4042, d_refresh},         {3127, d_exp_down},       {3129, d_exp_down},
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
constexpr EvthHandlerRow k445[] = {
    {QVT_ENTRY, d_zoom_entry},  {QVT_ZOOM_RATE_FINISH, d_zoom_done}, {QVT_ZOOM_WINDOW_FINISH, d_zoom_done},
    {QVT_COMPLETE_MOUNT, evth_Nothing}, {QVT_CAPT_START, d_defer}, {4301, d_defer},
    {QVT_SELFTIMER_STATUS_COUNTDOWN, d_defer}, {QVT_SW_PWER_OFF, d_zoom_interrupt}, {4041, d_zoom_interrupt},
    {QVT_USB_IN, d_zoom_interrupt}, {4310, d_zoom_interrupt}, {4181, d_zoom_interrupt}, {3381, d_zoom_interrupt},
    {3382, d_zoom_interrupt},   {3147, d_zoom_interrupt},  {3851, d_zoom_interrupt}, {3852, d_zoom_interrupt},
    {3853, d_zoom_interrupt},   {3854, d_zoom_interrupt},  {3855, d_zoom_interrupt}, {3860, d_zoom_interrupt},
    {3391, d_zoom_interrupt},   {QVT_KEY_S1_ON, d_zoom_interrupt}, {3052, d_zoom_interrupt},
    {QVT_KEY_S2_ON, d_zoom_interrupt},
};

}  // namespace direct
}  // namespace

const EvthHandlerTable kRecDirectTables[kRecDirectStateCount] = {
    evth_Table(direct::k401), evth_Table(direct::k403), evth_Table(direct::k402), evth_Table(direct::k404),
    evth_Table(direct::k421), evth_Table(direct::k422), evth_Table(direct::k436), evth_Table(direct::k437),
    evth_Table(direct::k438), evth_Table(direct::k445),
};
