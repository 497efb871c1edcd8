// The movie recording screen: entered from the still live view's movie key (state 392 makes
// this listener current), it judges whether a movie can be recorded, shows why not, drives the
// media server through the recording, lets the exposure compensation be adjusted while it runs,
// stops at the time limit and hands the screen back to the still recording listener. Its states
// share the recording module's range and current-state slot.
#include "app/capture/rec_shoot.h"
#include "app/core/app/app.h"
#include "app/core/app/app_evth.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/core/app_log.h"
#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/stg/stg.h"
#include "app/sys/sys_sound.h"
#include "app/ui/dlg.h"
#include "app/ui/rec/rec.h"
#include "app/ui/rec/rec_local.h"
#include "mprsrv/src/cmn/mprsrv.h"
#include "mprsrv/src/cmn/mprsrv_api.h"
#include "mprsrv/src/cmn/mprsrv_api_movie.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"
#include "mprsrv/src/rec/mprsrv_rec.h"
#include "platform/bytes/byte_order.h"
#include "recsrv/src/recstrg/rec_strg.h"

namespace {
namespace movie {

// Requests the movie states post; the recording scene names the state each one enters.
constexpr uint32_t QVT_MOVIE_EVENT_7500 = 7500;  // recording (again)
constexpr uint32_t QVT_MOVIE_EVENT_7501 = 7501;  // stop request
constexpr uint32_t QVT_MOVIE_EVENT_7502 = 7502;  // leave the movie screen
constexpr uint32_t QVT_MOVIE_EVENT_7503 = 7503;  // show the stored movie dialog
constexpr uint32_t QVT_MOVIE_EVENT_7505 = 7505;  // cancel before recording
constexpr uint32_t QVT_MOVIE_EVENT_7508 = 7508;  // exposure adjustment
constexpr uint32_t QVT_MOVIE_EVENT_7509 = 7509;  // recording may start
constexpr uint32_t QVT_REC_MOVIE_END = 7432;

// The media server's callbacks and notifications as the application core posts them.
constexpr uint32_t QVT_MPR_EVENT_16000 = 16000, QVT_MPR_EVENT_16002 = 16002, QVT_MPR_EVENT_16103 = 16103,
                   QVT_MPR_REC_CHECK_FIN = 16152, QVT_MPR_EVENT_16153 = 16153, QVT_MPR_REC_STOP_NOTICE = 16501,
                   QVT_MPR_REC_TIME = 16502, QVT_MPR_REC_TIME2 = 16503, QVT_MPR_EVENT_16505 = 16505;

constexpr uint32_t QVT_APP_CMN_MOVIE_REC_KEY_ON = 3903;
constexpr uint32_t QVT_KEY_UP_ON = 3121, QVT_KEY_UP_REPEAT = 3123, QVT_KEY_DOWN_ON = 3124, QVT_KEY_DOWN_REPEAT = 3126;
constexpr uint32_t QVT_KEY_DIAL_FRONT_PLUS = 3401, QVT_KEY_DIAL_FRONT_MINUS = 3402;
constexpr uint32_t QVT_ANIME_TIMER_TIMEOUT = 4042;
constexpr uint32_t QVT_REQ_REPAIR = 4310;
// The lens events that stop or cancel a movie: lock on, detach on and off.
constexpr uint32_t kLensEvents[] = {3371, 3381, 3382};

constexpr uint16_t kMovieLog = APP_LOG_MODULE_OTHE;
constexpr uint16_t kLocMovie = 144;
constexpr uint32_t kAppStatusMovie = 32;
constexpr uint32_t kSettingExpComp = 2;
constexpr uint32_t kSettingLvZoom = 188;
constexpr uint32_t kSettingPlayMode = 207;
constexpr uint32_t kBeepMovieStart = 512;
// The time limit: 1790 s of recording, unless this backup item lifts it.
constexpr uint32_t kTimeLimitSeconds = 1790;
constexpr uint32_t kBkupNoTimeLimit = 0x1103200;
constexpr uint16_t kDialogNoCard = 780, kDialogNoLens = 779, kDialogWriting = 3586, kDialogMediaError = 270,
                   kDialogFull = 785, kDialogInhibitA = 782, kDialogInhibitB = 781, kDialogInhibitC = 279,
                   kDialogRecError = 784, kDialogDatabase = 276;
// The inhibit of a medium whose movie information is not usable (its AVCHD database did not
// load): "Image database is damaged.", not the bad blocks' message.
constexpr uint32_t kInhInvalidMovieInfo = 0x40;

// The way back to still shooting after a recording given up once the camera went over to movie
// shooting (state 466): none, parameter 39 sent off, the still application asked for.
enum class BackToStill : uint8_t { kNone, kParamOff, kAppAsked };

struct MovieModel {
    uint8_t cancel;
    uint16_t dialog;
    uint32_t recorded;
    int32_t recorded2;
    BackToStill back;
};
MovieModel s_movie{0, REC_DIALOG_NONE, 0, -1, BackToStill::kNone};

void movie_line(const char* text, uint32_t value = 0) { APP_LogInf(kMovieLog, kLocMovie, 0, value, text); }
int32_t post(const EvthContext* ctx, uint32_t event) { return evth_Post(ctx, event); }
uint32_t word_at(const uint8_t* data, uint32_t offset) {
    return data == nullptr ? 0 : ByteOrder_ReadLE32(data + offset);
}

// The recording mark stands in the start, the recording and its exposure adjustment.
bool recording_state() {
    const int32_t state = evth_GetNowState(APP_TYPE_REC);
    return state == 461 || state == 462 || state == 469;
}

int32_t movie_view() {
    int32_t rc = rec_view_MovieView(s_movie.recorded, recording_state() ? 1 : 0);
    if (rc != 0) movie_line("movie view error");
    APP_SetBusyOn();
    return rc;
}

// ---- 470: the judge ------------------------------------------------------------------------------------

int32_t store_dialog(const EvthContext* ctx, uint16_t dialog) {
    s_movie.dialog = dialog;
    return post(ctx, QVT_MOVIE_EVENT_7503);
}

int32_t evth_movieRec_judge(const EvthContext* ctx) {
    s_movie = MovieModel{0, REC_DIALOG_NONE, 0, -1, BackToStill::kNone};
    rec_model().exit_reason = 0;
    EVNT_STAT_SetAppStatus(kAppStatusMovie, 1, "evth_movieRec_judge", 285);
    uint8_t mount = APP_GetMountType();
    if (mount == 0 || mount == 3) return store_dialog(ctx, kDialogNoCard);
    // A medium that cannot take a recording names its own dialog; a usable one asks the server,
    // a full one too: its answer names the full card ("Card is full", not the bad blocks).
    const uint16_t warning = rec_view_MediumWarning();
    if (warning != 0 && warning != rec_view_kWarningCardFull) return store_dialog(ctx, kDialogMediaError);
    if (rec_cmn_Setting(136) == 2 && rec_cam_LensBitsAllowed() == 0) return store_dialog(ctx, kDialogNoLens);
    if (mprsrv_SndOtherRequest0D() != 0) return store_dialog(ctx, kDialogMediaError);
    return 0;
}

int32_t check_fin(const EvthContext* ctx) {
    if (s_movie.cancel != 0) return post(ctx, QVT_MOVIE_EVENT_7503);
    if ((EVNT_STAT_GetAppActForRec() & 1) != 0) return store_dialog(ctx, kDialogWriting);
    uint32_t flags = 0;
    if (MPRSRV_MEDIA_DB_GetMovieRecInhInfo(&flags) != 0) return store_dialog(ctx, kDialogMediaError);
    bool shots = REC_STRG_GetRemainDisp() != 0;
    if (flags == 0 && shots) return post(ctx, QVT_MOVIE_EVENT_7509);
    uint16_t dialog = (flags & 0x400010) != 0 ? kDialogInhibitA
                      : (flags & 4) != 0      ? kDialogInhibitB
                      : (flags & 0x1000) != 0 || !shots ? kDialogFull
                      : (flags & 0xC0000) != 0          ? kDialogInhibitC
                      : (flags & kInhInvalidMovieInfo) != 0 ? kDialogDatabase
                                                        : kDialogMediaError;
    return store_dialog(ctx, dialog);
}

int32_t judge_cancel(const EvthContext*) {
    s_movie.cancel = 1;
    return 0;
}
int32_t judge_power_off(const EvthContext*) {
    s_movie.cancel = 1;
    rec_model().exit_reason = 11;
    return 0;
}
int32_t judge_usb(const EvthContext*) {
    s_movie.cancel = 1;
    rec_model().exit_reason = 9;
    return 0;
}

// ---- 461: the start --------------------------------------------------------------------------------------

int32_t movie_start(const EvthContext*) {
    s_movie.back = BackToStill::kNone;
    mprsrv_SetSharedMovieWord(1);
    mprsrv_PrepareMovieRec();
    mprsrv_SetMovieFlag(1);
    APP_SetScreenStateBit(kScreenBit31, 1);
    SOUND_CTRL_ReqBeep(kBeepMovieStart);
    evth_Stg_SetValue(kSettingLvZoom, 16);
    rec_model().lv_zoom = 0;
    mprsrv_EnterMovieRec();
    return 0;
}
int32_t start_exif_mode(const EvthContext*) { return evth_Mode_ReqChangeApp(14, 0); }
int32_t start_app_fin(const EvthContext* ctx) {
    uint8_t result = ctx->event_data != nullptr ? ctx->event_data[2] : 0;
    if (result == 0) {
        app_Rec_EnterMovieMode();
        REC_CAM_SendParam39(1);
        return movie_view();
    }
    if (result == 4) return evth_Mode_ReqChangeApp(14, 0);
    return post(ctx, QVT_MOVIE_EVENT_7503);
}
// The recording entry's completion, two words {0, 1}: the recording itself is asked for.
int32_t start_rec_entered(const EvthContext* ctx) {
    if (word_at(ctx->event_data, 0) != 0 || word_at(ctx->event_data, 4) != 1) return 0;
    evth_Stg_SetValue(kSettingPlayMode, 2);
    if (MPRSRV_REC_Start() != 0) movie_line("rec request 04 error");
    return 0;
}
// The start's answer {failed, the core's result}: a refused start because the medium is full
// (a card a recording filled) says so after the stop; any start goes on to the recording state,
// whose stop notice ends it.
constexpr uint32_t kStartMediaFull = 18;  // MPR_MOV_ER_MEDIA_FULL
int32_t start_recording(const EvthContext* ctx) {
    if (word_at(ctx->event_data, 0) != 0 && word_at(ctx->event_data, 4) == kStartMediaFull) s_movie.dialog = kDialogFull;
    return post(ctx, QVT_MOVIE_EVENT_7500);
}
int32_t start_stop_notice(const EvthContext* ctx) { return post(ctx, QVT_MOVIE_EVENT_7501); }
int32_t start_cancel(const EvthContext* ctx) { return post(ctx, QVT_MOVIE_EVENT_7505); }
int32_t start_power_off(const EvthContext* ctx) {
    rec_model().exit_reason = 11;
    return post(ctx, QVT_MOVIE_EVENT_7505);
}
int32_t start_usb(const EvthContext* ctx) {
    rec_model().exit_reason = 9;
    return post(ctx, QVT_MOVIE_EVENT_7505);
}

// ---- 462: recording -------------------------------------------------------------------------------------

bool time_limit_reached() { return s_movie.recorded >= kTimeLimitSeconds && CMN_BkupRead(kBkupNoTimeLimit) == 0; }

int32_t rec_entry(const EvthContext*) { return movie_view(); }
int32_t rec_refresh(const EvthContext*) { return movie_view(); }
int32_t rec_time(const EvthContext* ctx) {
    s_movie.recorded = word_at(ctx->event_data, 0);
    movie_view();
    if (!time_limit_reached()) return 0;
    dlg_EraseGuide();
    return post(ctx, QVT_MOVIE_EVENT_7501);
}
int32_t rec_time2(const EvthContext* ctx) {
    s_movie.recorded2 = static_cast<int32_t>(word_at(ctx->event_data, 0));
    return movie_view();
}
int32_t rec_stop(const EvthContext* ctx) {
    dlg_EraseGuide();
    return post(ctx, QVT_MOVIE_EVENT_7501);
}
int32_t rec_exposure(const EvthContext* ctx) { return post(ctx, QVT_MOVIE_EVENT_7508); }
// UP cycles the display type of the current kind: 1 -> 17, 16 -> 1, 17 -> 16.
int32_t rec_disp_type(const EvthContext*) {
    dlg_EraseGuide();
    uint8_t kind = 0, type = 0;
    app_Rec_GetCurDispType(&kind, &type);
    app_Rec_SetDispType(kind, type == 1 ? 17 : type == 16 ? 1 : 16);
    return movie_view();
}
int32_t rec_power_off(const EvthContext* ctx) {
    dlg_EraseGuide();
    rec_model().exit_reason = 11;
    return post(ctx, QVT_MOVIE_EVENT_7501);
}
int32_t rec_usb(const EvthContext* ctx) {
    dlg_EraseGuide();
    rec_model().exit_reason = 9;
    return post(ctx, QVT_MOVIE_EVENT_7501);
}

// ---- 463, 464, 466: error stop, stop, waiting ----------------------------------------------------------

int32_t error_entry(const EvthContext*) {
    if (MPRSRV_REC_Stop() != 0) movie_line("rec request 07 error");
    return dlg_DrawRequest(kDialogRecError, 1007) == 0 ? 0 : 1;
}
int32_t error_end(const EvthContext* ctx) {
    dlg_EraseGuide();
    uint32_t repair = 0;
    if (MPRSRV_MEDIA_DB_GetRepairInfo(&repair) == 0 && repair != 0) rec_model().exit_reason = 24;
    return post(ctx, QVT_MOVIE_EVENT_7502);
}
int32_t set_power_off(const EvthContext*) {
    rec_model().exit_reason = 11;
    return 0;
}
int32_t set_usb(const EvthContext*) {
    rec_model().exit_reason = 9;
    return 0;
}
int32_t stop_entry(const EvthContext*) {
    if (MPRSRV_REC_Exit() != 0) movie_line("rec request 01 error");
    return 0;
}
int32_t stop_done(const EvthContext*) {
    mprsrv_SetMovieFlag(0);
    movie_view();
    APP_SetScreenStateBit(kScreenBit31, 1);
    app_Rec_LeaveMovieMode();
    REC_CAM_SendParam39(0);
    return 0;
}
// The recording entry's end after the stop {0, 0}: back to the still display mode, whose
// application change ends the stop.
int32_t stop_left(const EvthContext* ctx) {
    if (word_at(ctx->event_data, 0) != 0 || word_at(ctx->event_data, 4) != 0) return 0;
    if (evth_Mode_ReqChangeApp(1, 0) != 0) return post(ctx, QVT_MOVIE_EVENT_7503);
    return 0;
}
int32_t stop_app_fin(const EvthContext* ctx) { return post(ctx, QVT_MOVIE_EVENT_7503); }
int32_t wait_entered(const EvthContext* ctx) { return post(ctx, QVT_MOVIE_EVENT_7503); }
// The companion's movie/still notice {0, 1}: the camera went over to movie shooting for the
// recording the key gave up before it was asked for. Left so, the next recording's start would
// wait for that notice for good (the companion tells a change only) in the movie application,
// so the screen goes back as after a stop: parameter 39 off, at the still notice {0, 0} the
// still application, and once that change ends the stored dialog and the still screen. Any
// other notice leaves at once.
int32_t wait_left(const EvthContext* ctx) {
    const bool movie = word_at(ctx->event_data, 0) == 0 && word_at(ctx->event_data, 4) == 1;
    switch (s_movie.back) {
        case BackToStill::kNone:
            if (!movie) return post(ctx, QVT_MOVIE_EVENT_7502);
            s_movie.back = BackToStill::kParamOff;
            return stop_done(ctx);
        case BackToStill::kParamOff:
            if (word_at(ctx->event_data, 0) != 0 || word_at(ctx->event_data, 4) != 0) return 0;
            s_movie.back = BackToStill::kAppAsked;
            return stop_left(ctx);
        case BackToStill::kAppAsked: return 0;
    }
    return 0;
}
int32_t wait_started(const EvthContext* ctx) { return post(ctx, QVT_MOVIE_EVENT_7501); }
int32_t wait_app_fin(const EvthContext* ctx) {
    if (s_movie.back == BackToStill::kAppAsked) return stop_app_fin(ctx);
    app_Rec_EnterMovieMode();
    REC_CAM_SendParam39(1);
    return 0;
}

// ---- 468: the stored dialog; 465: back to the still recording screen ------------------------------------

int32_t dialog_entry(const EvthContext* ctx) {
    uint16_t dialog = s_movie.dialog;
    if (dialog != REC_DIALOG_NONE && dlg_DrawRequest(dialog, 1007) != 0) movie_line("movie dialog error", dialog);
    return post(ctx, QVT_MOVIE_EVENT_7502);
}

int32_t evth_movieRec_otherstate(const EvthContext* ctx) {
    s_movie.recorded = 0;
    s_movie.recorded2 = 0;
    mprsrv_SetMovieFlag(0);
    // The half-press hold the entry took (mprsrv_EnterMovieRec) ends with the screen, also when
    // no recording entry ran to let go of it (the key again before the recording).
    mprsrv_SetS1InhFlag(0);
    // A recording ended by an error has not written the still mode back yet.
    app_Rec_LeaveMovieMode();
    EVNT_STAT_SetAppStatus(kAppStatusMovie, 0, "evth_movieRec_otherstate", 1211);
    evth_SetListener(evth_RecListener);
    int32_t result = post(ctx, QVT_REC_MOVIE_END);
    mprsrv_SetSharedMovieWord(0);
    return result;
}

// ---- 469: the exposure adjustment while recording ------------------------------------------------------

void end_adjustment() {
    RecModel& m = rec_model();
    m.disp_mode = 0;
    APP_StopDlgTimer();
    dlg_EraseRequest(3);
    m.exp_exit = 1;
}
int32_t exp_entry(const EvthContext* ctx) {
    if (!STG_IsEnabled(kSettingExpComp)) return post(ctx, QVT_MOVIE_EVENT_7500);
    RecModel& m = rec_model();
    m.exp_exit = 0;
    dlg_EraseRequest(11);
    m.disp_mode = 1;
    return movie_view();
}
int32_t exp_time(const EvthContext* ctx) {
    s_movie.recorded = word_at(ctx->event_data, 0);
    if (!time_limit_reached()) return movie_view();
    end_adjustment();
    movie_view();
    dlg_EraseGuide();
    return post(ctx, QVT_MOVIE_EVENT_7501);
}
int32_t exp_stop(const EvthContext* ctx) {
    end_adjustment();
    movie_view();
    return post(ctx, QVT_MOVIE_EVENT_7501);
}
int32_t exp_up(const EvthContext*) {
    if (app_Rec_ExpCompStepUp() == 1) movie_view();
    return 0;
}
int32_t exp_down(const EvthContext*) {
    if (app_Rec_ExpCompStepDown() == 1) movie_view();
    return 0;
}
int32_t exp_done(const EvthContext* ctx) {
    end_adjustment();
    movie_view();
    return post(ctx, QVT_MOVIE_EVENT_7500);
}
int32_t exp_power_off(const EvthContext* ctx) {
    end_adjustment();
    movie_view();
    rec_model().exit_reason = 11;
    return post(ctx, QVT_MOVIE_EVENT_7501);
}
int32_t exp_usb(const EvthContext* ctx) {
    end_adjustment();
    movie_view();
    rec_model().exit_reason = 9;
    return post(ctx, QVT_MOVIE_EVENT_7501);
}

// ---- shared rows ---------------------------------------------------------------------------------------

int32_t usb_out(const EvthContext*) {
    APP_RequestUsbOutMode();
    EVNT_MGR_SetAppChangeStatus(2, 0);
    APP_SetJackFlag(0);
    return 0;
}
// A repair asked for while the screen already leaves for the power-off or the USB connection
// waits for the medium's next mount: the person's choice stands.
int32_t repair(const EvthContext*) {
    uint8_t& reason = rec_model().exit_reason;
    if (reason != 11 && reason != 9) reason = 24;
    return 0;
}

constexpr EvthHandlerRow kShared[] = {{QVT_USB_OUT, usb_out}, {QVT_REQ_REPAIR, repair}};
constexpr EvthHandlerTable kSharedTable = evth_Table(kShared);

constexpr EvthHandlerRow k470[] = {
    {QVT_ENTRY, evth_movieRec_judge},    {QVT_MPR_REC_CHECK_FIN, check_fin},     {QVT_APP_CMN_MOVIE_REC_KEY_ON, judge_cancel},
    {kLensEvents[0], judge_cancel},      {kLensEvents[1], judge_cancel},         {kLensEvents[2], judge_cancel},
    {QVT_SW_PWER_OFF, judge_power_off},  {QVT_USB_IN, judge_usb},
};
constexpr EvthHandlerRow k461[] = {
    {QVT_ENTRY, movie_start},           {QVT_MPR_EVENT_16153, start_exif_mode},  {QVT_APP_CHG_FIN, start_app_fin},
    {QVT_MPR_EVENT_16103, start_rec_entered}, {QVT_MPR_EVENT_16000, start_recording},
    {QVT_MPR_REC_STOP_NOTICE, start_stop_notice}, {QVT_APP_CMN_MOVIE_REC_KEY_ON, start_cancel},
    {kLensEvents[0], start_cancel},     {kLensEvents[1], start_cancel},          {kLensEvents[2], start_cancel},
    {QVT_SW_PWER_OFF, start_power_off}, {QVT_USB_IN, start_usb},
};
constexpr EvthHandlerRow k462[] = {
    {QVT_ENTRY, rec_entry},             {QVT_ANIME_TIMER_TIMEOUT, rec_refresh},  {QVT_MPR_REC_TIME, rec_time},
    {QVT_MPR_REC_TIME2, rec_time2},     {QVT_MPR_REC_STOP_NOTICE, rec_stop},     {QVT_APP_CMN_MOVIE_REC_KEY_ON, rec_stop},
    {kLensEvents[0], rec_stop},         {kLensEvents[1], rec_stop},              {kLensEvents[2], rec_stop},
    {QVT_KEY_DOWN_ON, rec_exposure},    {QVT_KEY_UP_ON, rec_disp_type},          {QVT_SW_PWER_OFF, rec_power_off},
    {QVT_USB_IN, rec_usb},              {kInvDlgTimeout, rec_cmn_InvDlgTimeout},
};
constexpr EvthHandlerRow k463[] = {
    {QVT_ENTRY, error_entry},          {QVT_MPR_EVENT_16505, error_end},        {QVT_MPR_REC_STOP_NOTICE, evth_Nothing},
    {QVT_SW_PWER_OFF, set_power_off},  {QVT_USB_IN, set_usb},
};
constexpr EvthHandlerRow k464[] = {
    {QVT_ENTRY, stop_entry},           {QVT_MPR_EVENT_16002, stop_done},        {QVT_MPR_EVENT_16103, stop_left},
    {QVT_APP_CHG_FIN, stop_app_fin},   {QVT_SW_PWER_OFF, set_power_off},        {QVT_USB_IN, set_usb},
};
constexpr EvthHandlerRow k465[] = {{QVT_ENTRY, evth_movieRec_otherstate}};
constexpr EvthHandlerRow k466[] = {
    {QVT_ENTRY, evth_Nothing},         {QVT_MPR_EVENT_16153, wait_entered},     {QVT_MPR_EVENT_16103, wait_left},
    {QVT_MPR_EVENT_16000, wait_started}, {QVT_APP_CHG_FIN, wait_app_fin},       {QVT_SW_PWER_OFF, set_power_off},
    {QVT_USB_IN, set_usb},
};
constexpr EvthHandlerRow k468[] = {{QVT_ENTRY, dialog_entry}};
constexpr EvthHandlerRow k469[] = {
    {QVT_ENTRY, exp_entry},            {QVT_MPR_REC_TIME, exp_time},            {QVT_MPR_REC_TIME2, rec_time2},
    {QVT_ANIME_TIMER_TIMEOUT, rec_refresh}, {QVT_MPR_REC_STOP_NOTICE, exp_stop}, {QVT_APP_CMN_MOVIE_REC_KEY_ON, exp_stop},
    {kLensEvents[0], exp_stop},        {kLensEvents[1], exp_stop},              {kLensEvents[2], exp_stop},
    {QVT_KEY_UP_ON, exp_up},           {QVT_KEY_UP_REPEAT, exp_up},             {QVT_KEY_DIAL_FRONT_PLUS, exp_up},
    {QVT_KEY_DOWN_ON, exp_down},       {QVT_KEY_DOWN_REPEAT, exp_down},         {QVT_KEY_DIAL_FRONT_MINUS, exp_down},
    {QVT_KEY_SET, exp_done},           {QVT_KEY_S1_ON, exp_done},               {QVT_KEY_MENU, exp_done},
    {QVT_SW_PWER_OFF, exp_power_off},  {QVT_USB_IN, exp_usb},
    {kHelpGuideStart, rec_cmn_HelpGuideStart}, {kHelpGuideTimeout, rec_cmn_HelpGuideTimeout},
};

constexpr EvthHandlerTable kT470 = evth_Table(k470, &kSharedTable), kT461 = evth_Table(k461, &kSharedTable),
                           kT462 = evth_Table(k462, &kSharedTable), kT463 = evth_Table(k463, &kSharedTable),
                           kT464 = evth_Table(k464, &kSharedTable), kT465 = evth_Table(k465),
                           kT466 = evth_Table(k466, &kSharedTable), kT468 = evth_Table(k468),
                           kT469 = evth_Table(k469, &kSharedTable);

const EvthStateRow kMovieStateTable[] = {
    {470, &kT470}, {461, &kT461}, {462, &kT462}, {463, &kT463}, {464, &kT464},
    {465, &kT465}, {466, &kT466}, {468, &kT468}, {469, &kT469}, {0, nullptr},
};

}  // namespace movie
}  // namespace

uint32_t app_Rec_MovieRecordedSeconds() { return movie::s_movie.recorded; }
uint16_t app_Rec_MovieDialog() { return movie::s_movie.dialog; }

int32_t evth_MovieRecListener(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2) {
    return evth_StateDispatch(user, engine, count, event, user2, movie::kMovieStateTable, APP_TYPE_REC, 1);
}

const EvthStateRow* evth_MovieRecStates() { return movie::kMovieStateTable; }
