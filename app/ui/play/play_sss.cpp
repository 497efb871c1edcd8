// The still-image slideshow: the card's pictures one after another, each for the interval of
// setting SLIDE_SHOW_INTERVAL (0 counts as 3 s); with SLIDE_SHOW_REPEAT 1 the show ends on the
// last picture of one pass in the single image, else it goes round. At the end of a picture's
// time it fades out, and each picture fades in once drawn (while the output is switched over
// to or from HDMI the pictures change without fades). Right and left step at once; PLAY and
// SET end the show on the picture shown. The show draws through its own view (kind 12): the
// plane cleared, the picture decoded, the fade in; the fade out is a request of its own.
#include <cstring>

#include "app/core/app/app.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/evnt/evnt_mgr.h"
#include "app/playsrv/play_still.h"
#include "app/ui/dlg.h"
#include "app/ui/draw_osd.h"
#include "app/ui/play/play.h"
#include "app/ui/play/play_local.h"

namespace {

constexpr uint32_t kSettingInterval = 149;
constexpr uint32_t kSettingRepeat = 150;
constexpr uint16_t kAppEventSlideshowTimeout = 33;  // the application's event: QVT_SLIDESHOW_TIMEOUT
constexpr uint32_t kAppStatusSlideshow = 0x80;
constexpr uint32_t kViewSlideshow = 12;
constexpr uint32_t kFadeFinished = 8319;  // scene event: the view's fade has run
// The view's private events.
constexpr uint8_t kStepPlane = 0, kStepDecode = 3, kStepFadeDone = 8, kStepShown = 10, kStepOverlay = 13,
                  kStepFadeOut = 18;

struct SssValues {
    bool first_draw;
    bool stepping;       // an object assignment runs
    PlayTimer timer;     // the interval
    uint8_t repeat;      // 1: one pass only
    uint32_t interval;   // seconds
    int32_t move;        // +1, -1 or 0 for the next file step
    uint32_t remaining;  // pictures still to come in this pass
    uint32_t count;      // pictures of the pass
    bool overlay_only;   // the next draw step redraws the information alone
    PlayPending pending;
};
SssValues s_sss;

// The view's own values: the display mode of the running request (1 information on, 2 off),
// the result of the picture drawn (0 shown, -1 none yet) and the fade marks.
struct SssView {
    uint8_t mode;
    int32_t draw_result;
    bool fade_mark;  // the picture shown faded out; the next one fades in after it
    bool fade_done;  // the last fade (or the plain show in its place) has run
};
SssView s_view{1, -1, false, false};
PlayImageRect s_sss_rect[1];

int32_t post_sss(const EvthContext* ctx, uint32_t event) { return play_Post(ctx, event); }
void record_sss(const EvthContext* ctx) { play_RecordState(ctx); }

uint8_t setting_or(uint32_t id, uint8_t fallback) {
    uint8_t value = fallback;
    if (evth_Stg_GetValue(id, &value) != 0) {
        play_log_err(12, id);
        return fallback;
    }
    return value;
}

void sss_file_cb(const void*) {}

int32_t evth_play_slideshow_timer_cb(uint8_t number) {
    return play_TimerExpired(&s_sss.timer, number, kAppEventSlideshowTimeout);
}

void disarm_sss() { play_TimerStop(&s_sss.timer); }

// ---- the view ---------------------------------------------------------------------------------------

// The display mode of a state of the show: 2 in the family without information, 1 with it.
uint8_t view_mode_of(const EvthContext* ctx) {
    uint32_t state = ctx != nullptr && ctx->param_count > 1 ? static_cast<uint32_t>(ctx->params[1]) : 0;
    if (state >= 7581 && state <= 7587) return 2;
    if (state < 7591 || state > 7597) play_log_err(19, state);
    return 1;
}

// Still play's client (its task): the drawn picture's result, then the decode's end.
void sss_draw_cb(const PlayClientEvent* e) {
    if (e == nullptr) return;
    if (e->event == PLAY_EVENT_COMP_DRAW && e->slot != nullptr) {
        const CacheHeader* block = e->slot->result == 0 ? e->slot->block : nullptr;
        play_SetImageExifInfo(e->slot->object, block != nullptr ? &block->parse_data : nullptr);
        s_view.draw_result = e->slot->result;
        if (e->slot->result != 0) play_log_err(15, static_cast<uint32_t>(e->slot->result));
    } else if (e->event == PLAY_EVENT_COMP || e->event == PLAY_EVENT_CANCEL_END) {
        play_ViewResponse(kStepShown);
    }
}

// The current picture over the whole panel (or the external output), without its information.
int32_t view_DrawImages_Slideshow() {
    uint32_t object = play_GetCurObject();
    if (object == 0) return 1;
    uint16_t width = 640, height = 480;
    uint32_t kind = play_GetOutputSize(&width, &height);
    uint16_t ext[4] = {0, 0, width, height};
    const uint16_t* panel = view_DispLayoutRect(false);
    if (view_GetDispLayout(ext) != 0) play_log_err(19, kind);
    s_sss_rect[0] = PlayImageRect{{panel[0], panel[1], panel[2], panel[3]}, {ext[0], ext[1], ext[2], ext[3]}, object};
    uint8_t display = 0;
    uint32_t rotate = evth_Stg_GetValue(147, &display) == 0 && display == 2 ? 0 : 1;
    PlayDrawImagesReq req{APP_VIEW, PLAY_DRAW_PRIMARY_FIRST, 0, 1, kind == 0 ? rotate : 1, sss_draw_cb,
                          kind == 0 ? 0u : PLAY_OUTPUT_EXTERNAL, 640, 480, width, height, s_sss_rect, 1};
    play_SetImageExifInfo(0, nullptr);
    if (PLAY_STILL_ReqDecode(&req) != 0) {
        play_log_err(5, object);
        return 1;
    }
    return 0;
}

// The fade's completion (the AV processor's answer): the view's next step.
int32_t fade_cb(uint32_t*, uint32_t, uint32_t, uint32_t) {
    play_ViewResponse(kStepFadeDone);
    return 0;
}

// A fade of the picture, or, while the output is switched to or from HDMI, the plane shown at
// once; both end in the view's fade-done step. 0 asked, 1 refused.
int32_t view_SSS_SetYUV_Fade(uint32_t kind) {
    uint8_t hdmi = APP_GetHdmiOutState();
    if (hdmi == APP_HDMI_ACTIVE || hdmi == APP_HDMI_REDRAW) return play_DispYuv(0);
    DrawOsdFadeReq req{kind, fade_cb, s_view.draw_result != 0 ? 1u : 0u};
    return DRAW_OSD_FadeYuv(&req) == 0 ? 0 : 1;
}

// View 12: returns 2 while the request goes on, 0 at its end.
int32_t view_Play_Slideshow(void* data) {
    uint8_t step = play_ViewEvent(data);
    switch (step) {
        case kStepPlane:
            s_view.mode = play_ViewFlag(data);
            s_view.draw_result = -1;
            s_view.fade_done = false;
            if (play_PaintYuv(0) != 0) play_log_err(5, step);
            return 2;
        case kStepDecode:
            if (view_DrawImages_Slideshow() != 0) {
                // Nothing to decode: the plane stays black and the show goes on.
                s_view.draw_result = PLAY_ERR_NG;
                view_ResumeDraw(false);
                return 0;
            }
            return 2;
        case kStepShown:
            play_OneFrameShowOverlays();
            if (view_SSS_SetYUV_Fade(DRAW_OSD_FADE_IN) != 0) {
                play_log_err(5, step);
                view_ResumeDraw(false);
                return 0;
            }
            return 2;
        case kStepFadeDone:
            s_view.fade_done = true;
            if (evth_PostQvtEvent(APP_GetCurrentContext(), kFadeFinished) != 0) play_log_err(1, kFadeFinished);
            view_ResumeDraw(false);
            return 0;
        case kStepOverlay:
            s_view.mode = play_ViewFlag(data);
            play_OneFrameShowOverlays();
            view_ResumeDraw(false);
            return 0;
        case kStepFadeOut:
            s_view.mode = play_ViewFlag(data);
            s_view.fade_done = false;
            if (view_SSS_SetYUV_Fade(DRAW_OSD_FADE_OUT) != 0) {
                play_log_err(5, step);
                view_ResumeDraw(false);
                return 0;
            }
            return 2;
        default: play_log_err(19, step); return 2;
    }
}

// ---- top, file and draw steps ----------------------------------------------------------------------

int32_t evth_play_slideshow_top_entry(const EvthContext* ctx) {
    play_log_in(70, "evth_play_slideshow_top_entry");
    record_sss(ctx);
    play_TimerStop(&s_sss.timer);
    uint8_t generation = s_sss.timer.generation;
    s_sss = SssValues{};
    s_sss.timer.generation = generation;  // an expiry still queued stays stale
    s_sss.first_draw = true;
    s_sss.repeat = setting_or(kSettingRepeat, 0);
    s_sss.interval = setting_or(kSettingInterval, 0);
    if (s_sss.interval == 0) s_sss.interval = 3;
    app_PlayMng_SetMcrState(PLAY_MCR_SSS);
    // The read-ahead of the next picture, as the single image has it; the capture numbering
    // is left alone.
    uint32_t id = 0;
    FileCtrlCacheAheadReq ahead{1, sss_file_cb};
    if (FILE_CTRL_SetCacheAhead(&ahead, &id) != 0) play_log_err(1, 1);
    FileCtrlCacheAheadReq type{2, sss_file_cb};
    if (FILE_CTRL_SetCacheAheadType(&type, &id) != 0) play_log_err(1, 2);
    uint32_t disp = app_PlayMng_GetSlideShowDispType();
    if (disp != 1 && disp != 16) play_log_err(19, disp);
    play_SetdispTypeSlideShow(disp == 1 ? 1 : 16);
    return post_sss(ctx, QVT_FILE_PROC_START);
}

int32_t load_sss(const EvthContext* ctx) {
    if (play_LoadCurrentImageInfo() != 0 || play_GetInfo()->count == 0) {
        s_sss.pending = PlayPending{0, 25};
        return post_sss(ctx, QVT_WAIT_FINISH);
    }
    return post_sss(ctx, QVT_VIEW_PROC_START);
}

int32_t evth_play_slideshow_fileProc_entry(const EvthContext* ctx) {
    record_sss(ctx);
    int32_t move = s_sss.move;
    s_sss.move = 0;
    if (move != 0) {
        if (evth_AssignPlayObject(move) == 0) {
            s_sss.stepping = true;
            return 0;
        }
        play_log_err(1, static_cast<uint32_t>(move));
    }
    return load_sss(ctx);
}

int32_t evth_play_slideshow_fileProc_fin(const EvthContext* ctx) {
    if (!s_sss.stepping) return 1;
    s_sss.stepping = false;
    uint32_t result = play_AnswerResult(ctx);
    if (result != 0) play_log_err(15, result);
    if (play_IsCardErrorAnswer(result)) {
        play_SetDlgKind(7);
        s_sss.pending = PlayPending{0, 25};
        return post_sss(ctx, QVT_WAIT_FINISH);
    }
    if (result == 2 || result == 4) {
        // The move failed: the picture shown stays and the show goes on from it.
        return post_sss(ctx, QVT_IDLE_START);
    }
    return load_sss(ctx);
}

int32_t evth_play_slideshow_drawProc_entry(const EvthContext* ctx) {
    record_sss(ctx);
    if (s_sss.first_draw) {
        // One pass is the card's pictures (the playback list of the single image holds only
        // the one shown).
        s_sss.first_draw = false;
        s_sss.count = play_GetDriveInfo()->totalFileNum;
        s_sss.remaining = s_sss.count > 0 ? s_sss.count - 1 : 0;
    }
    view_SetExecutor(kViewSlideshow, view_Play_Slideshow);
    // A battery change redraws the information over the picture shown, without a decode.
    uint8_t step = s_sss.overlay_only ? kStepOverlay : kStepPlane;
    s_sss.overlay_only = false;
    if (play_ViewRequestAt(kViewSlideshow, step, view_mode_of(ctx)) != 0) {
        play_log_err(5, play_GetCurObject());
        return post_sss(ctx, QVT_IDLE_START);
    }
    return 0;
}

int32_t evth_play_slideshow_drawProc_fin(const EvthContext* ctx) {
    s_view.fade_mark = false;
    int32_t result = s_view.draw_result;
    PlayObjectSlot* slot = play_GetSlot(play_GetCurObject());
    if (slot != nullptr) slot->draw_code = static_cast<uint16_t>(result);
    if (result != 0) play_log_err(15, static_cast<uint32_t>(result));
    return post_sss(ctx, QVT_IDLE_START);
}

// ---- idle ---------------------------------------------------------------------------------------------

int32_t evth_play_slideshow_idle_entry(const EvthContext* ctx) {
    record_sss(ctx);
    APP_PostRedrawIfReady(ctx != nullptr ? ctx->engine : nullptr);
    EVNT_STAT_SetAppStatus(kAppStatusSlideshow, 1, "evth_play_slideshow_idle_entry", __LINE__);
    play_TimerStart(&s_sss.timer, s_sss.interval * 1000, evth_play_slideshow_timer_cb);
    return 0;
}

bool more_ahead() { return s_sss.repeat != 1 || s_sss.remaining != 0; }
bool more_behind() { return s_sss.repeat != 1 || s_sss.remaining + 1 < s_sss.count; }

int32_t evth_play_slideshow_timeout(const EvthContext* ctx) {
    if (!play_TimerIsCurrent(&s_sss.timer, ctx)) return 0;
    disarm_sss();
    if (more_ahead()) return post_sss(ctx, QVT_SLIDESHOW_NEXT);
    return evth_play_cmn_GoChgStateProc(ctx, 14);
}

void step_forward() {
    if (s_sss.remaining > 0) --s_sss.remaining;
    else s_sss.remaining = s_sss.count > 0 ? s_sss.count - 1 : 0;
    s_sss.move = +1;
}
int32_t sss_forward(const EvthContext* ctx) {
    step_forward();
    return post_sss(ctx, QVT_FILE_PROC_START);
}
int32_t sss_backward(const EvthContext* ctx) {
    if (s_sss.remaining + 1 < s_sss.count) ++s_sss.remaining;
    else s_sss.remaining = 0;
    s_sss.move = -1;
    return post_sss(ctx, QVT_FILE_PROC_START);
}

int32_t evth_play_slideshow_pushRightKey(const EvthContext* ctx) {
    APP_SetBeep(26, 7);
    disarm_sss();
    return more_ahead() ? sss_forward(ctx) : evth_play_cmn_GoChgStateProc(ctx, 14);
}
int32_t evth_play_slideshow_pushRightKey_rep(const EvthContext* ctx) {
    if (!more_ahead()) return 0;
    APP_SetBeep(26, 7);
    disarm_sss();
    return sss_forward(ctx);
}
int32_t evth_play_slideshow_pushLeftKey(const EvthContext* ctx) {
    APP_SetBeep(26, 6);
    disarm_sss();
    return more_behind() ? sss_backward(ctx) : evth_play_cmn_GoChgStateProc(ctx, 14);
}
int32_t evth_play_slideshow_pushLeftKey_rep(const EvthContext* ctx) {
    if (!more_behind()) return 0;
    APP_SetBeep(26, 6);
    disarm_sss();
    return sss_backward(ctx);
}
int32_t evth_play_slideshow_pushPlayKey(const EvthContext* ctx) {
    APP_SetBeep(26, 0);
    disarm_sss();
    return evth_play_cmn_GoChgStateProc(ctx, 14);
}
int32_t evth_play_slideshow_gorec(const EvthContext* ctx) {
    disarm_sss();
    return evth_play_cmn_gorec(ctx);
}
int32_t evth_play_slideshow_pwrOff(const EvthContext* ctx) {
    disarm_sss();
    return evth_play_power_off(ctx);
}

// The picture's time is over: it fades out, then the next one is read and drawn. A refused
// fade takes the step at once (the view is busy: nothing else would end the step).
int32_t evth_play_slideshow_fadeoutProc_entry(const EvthContext* ctx) {
    record_sss(ctx);
    view_SetExecutor(kViewSlideshow, view_Play_Slideshow);
    if (play_ViewRequestAt(kViewSlideshow, kStepFadeOut, view_mode_of(ctx)) != 0) {
        play_log_err(5, kStepFadeOut);
        return sss_forward(ctx);
    }
    step_forward();
    s_view.fade_mark = true;
    return 0;
}
int32_t evth_play_slideshow_fadeoutProc_fin(const EvthContext* ctx) { return post_sss(ctx, QVT_FILE_PROC_START); }

// The battery, power-supply, thermal and wireless-card events: the information is redrawn over
// the picture shown.
int32_t evth_play_slideshow_chgBat(const EvthContext* ctx) {
    disarm_sss();
    s_sss.overlay_only = true;
    s_sss.move = 0;
    return post_sss(ctx, QVT_FILE_PROC_START);
}
// The TV remote's menus: the menu of the playback (change 11).
int32_t evth_play_sss_cec_key_menu(const EvthContext* ctx) {
    disarm_sss();
    dlg_EraseGuide();
    return evth_play_cmn_GoChgStateProc(ctx, 11);
}
int32_t evth_play_slideshow_cec_key_index(const EvthContext* ctx) {
    disarm_sss();
    return evth_play_cec_key_index(ctx);
}
int32_t evth_play_slideshow_dispKey(const EvthContext* ctx) {
    disarm_sss();
    return evth_play_cmn_dispKey(ctx);
}
int32_t evth_play_slideshow_goplay(const EvthContext* ctx) {
    disarm_sss();
    return evth_play_cmn_goplay(ctx);
}
// The controls of shooting and the repair leave the show.
int32_t evth_play_slideshow_leave(const EvthContext* ctx) {
    disarm_sss();
    return evth_play_cmn_leave(ctx);
}
// The TV's standby request goes through the wait state as from a busy step; the picture is
// shown and no step runs, so there is nothing to wait for: the wait state powers off at once.
int32_t evth_play_slideshow_standby(const EvthContext* ctx) {
    disarm_sss();
    s_sss.pending = PlayPending{0, 23};
    return post_sss(ctx, QVT_WAIT_FINISH);
}

// ---- busy steps, wait and change ----------------------------------------------------------------------

int32_t evth_play_slideshow_pushPlayKey_cancel(const EvthContext* ctx) {
    APP_SetBeep(26, 0);
    play_HoldChange(&s_sss.pending, 2, 14);
    return post_sss(ctx, QVT_WAIT_FINISH);
}
int32_t evth_play_slideshow_gorec_cancel(const EvthContext* ctx) { return evth_play_cmn_gorec_cancel(ctx, &s_sss.pending); }
int32_t evth_play_slideshow_pwrOff_cancel(const EvthContext* ctx) { return evth_play_power_off_cancel(ctx, &s_sss.pending); }
int32_t evth_play_sss_cancel_script(const EvthContext* ctx) { return evth_play_cancel_script(ctx, &s_sss.pending); }
int32_t evth_play_slideshow_leave_cancel(const EvthContext* ctx) { return evth_play_cmn_leave_cancel(ctx, &s_sss.pending); }
int32_t evth_play_slideshow_pushDispKey_cancel(const EvthContext* ctx) {
    return evth_play_cmn_dispKey_cancel(ctx, &s_sss.pending);
}
int32_t evth_play_slideshow_pushRinkMenuKey_cancel(const EvthContext* ctx) {
    play_HoldChange(&s_sss.pending, 2, 11);
    return post_sss(ctx, QVT_WAIT_FINISH);
}
int32_t evth_play_slideshow_pushConKey_cancel(const EvthContext* ctx) {
    play_HoldChange(&s_sss.pending, 2, 15);
    return post_sss(ctx, QVT_WAIT_FINISH);
}
int32_t evth_play_slideshow_goplay_cancel(const EvthContext* ctx) { return evth_play_cmn_goplay_cancel(ctx, &s_sss.pending); }
int32_t evth_play_slideshow_unmount_cancel(const EvthContext* ctx) {
    return evth_play_cmn_drv_unmount_cancel(ctx, &s_sss.pending);
}

// Without a pending change the show ends in the single image.
int32_t evth_play_slideshow_waiFin_entry(const EvthContext* ctx) { return play_WaitEntry(ctx, &s_sss.pending, 14); }
int32_t evth_play_slideshow_waiFin_fin(const EvthContext* ctx) {
    s_sss.stepping = false;
    return play_WaitDone(ctx, &s_sss.pending, 14);
}

int32_t evth_play_sss_chgStateProc_entry(const EvthContext* ctx) {
    record_sss(ctx);
    disarm_sss();
    EVNT_STAT_SetAppStatus(kAppStatusSlideshow, 0, "evth_play_sss_chgStateProc_entry", __LINE__);
    return evth_play_cmn_chgStateProc_entry(ctx);
}

const EvthHandlerRow kTopRows_sss[] = {{EVTH_EVENT_STATE_ENTRY, evth_play_slideshow_top_entry}};
const EvthHandlerRow kIdleRows_sss[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_slideshow_idle_entry},
    {QVT_SLIDESHOW_TIMEOUT, evth_play_slideshow_timeout},
    {QVT_KEY_RIGHT_ON, evth_play_slideshow_pushRightKey},  {QVT_KEY_RIGHT_REP, evth_play_slideshow_pushRightKey_rep},
    {QVT_KEY_LEFT_ON, evth_play_slideshow_pushLeftKey},    {QVT_KEY_LEFT_REP, evth_play_slideshow_pushLeftKey_rep},
    {QVT_KEY_PLAY, evth_play_slideshow_pushPlayKey},       {QVT_KEY_SET, evth_play_slideshow_pushPlayKey},
    {QVT_KEY_S1, evth_play_slideshow_gorec},               {QVT_KEY_S2, evth_play_slideshow_gorec},
    {QVT_SW_PWER_OFF, evth_play_slideshow_pwrOff},         {QVT_USB_IN, evth_play_usb_in},
    {QVT_USB_OUT, evth_play_usb_out},                      {QVT_DRV_UNMOUNT, evth_play_cmn_drv_unmount},
    // The front dial and the TV remote's forward and backward keys step as right and left.
    {3401, evth_play_slideshow_pushRightKey}, {3771, evth_play_slideshow_pushRightKey},
    {3773, evth_play_slideshow_pushRightKey}, {3402, evth_play_slideshow_pushLeftKey},
    {3772, evth_play_slideshow_pushLeftKey},  {3774, evth_play_slideshow_pushLeftKey},
    {QVT_KEY_RMCN_SLIDESHOW, evth_play_slideshow_pushPlayKey}, {3767, evth_play_slideshow_pushPlayKey},
    {3775, evth_play_slideshow_pushPlayKey},  {3766, evth_play_cmn_ignore}, {3776, evth_play_cmn_ignore},
    {QVT_KEY_DISP, evth_play_slideshow_dispKey}, {3703, evth_play_slideshow_dispKey},
    {QVT_KEY_UP_ON, evth_play_slideshow_dispKey}, {3761, evth_play_sss_cec_key_menu},
    {3762, evth_play_sss_cec_key_menu},       {3763, evth_play_slideshow_cec_key_index},
    {3751, evth_play_slideshow_standby},      {3901, evth_play_slideshow_gorec},
    PLAY_LEAVE_EVENTS(evth_play_slideshow_leave),
    {QVT_KEY_DRIVE, evth_play_slideshow_leave}, {QVT_KEY_ISO, evth_play_slideshow_leave},
    {QVT_KEY_T_LIFT, evth_play_slideshow_leave}, {QVT_KEY_AEL_ON, evth_play_cmn_zoomKey},
    {3611, evth_play_cmn_zoomKey},            {4181, evth_play_slideshow_goplay},
    {4182, evth_play_slideshow_goplay},       {QVT_BATTERY_PREEND, evth_play_slideshow_chgBat},
    {QVT_BATTERY_CHANGE, evth_play_slideshow_chgBat}, {3805, evth_play_slideshow_chgBat},
    {3806, evth_play_slideshow_chgBat},       {4192, evth_play_slideshow_chgBat},
    {4193, evth_play_slideshow_chgBat},       {4024, evth_play_slideshow_chgBat},
};
const EvthHandlerRow kBusyRows_sss[] = {
    {QVT_KEY_PLAY, evth_play_slideshow_pushPlayKey_cancel}, {QVT_KEY_SET, evth_play_slideshow_pushPlayKey_cancel},
    {QVT_KEY_RMCN_SLIDESHOW, evth_play_slideshow_pushPlayKey_cancel}, {3767, evth_play_slideshow_pushPlayKey_cancel},
    {3775, evth_play_slideshow_pushPlayKey_cancel},  {3766, evth_play_slideshow_pushPlayKey_cancel},
    {3776, evth_play_slideshow_pushPlayKey_cancel},
    {QVT_KEY_S1, evth_play_slideshow_gorec_cancel},         {QVT_KEY_S2, evth_play_slideshow_gorec_cancel},
    {3901, evth_play_slideshow_gorec_cancel},  {3251, evth_play_slideshow_gorec_cancel},
    {3252, evth_play_slideshow_gorec_cancel},
    {QVT_SW_PWER_OFF, evth_play_slideshow_pwrOff_cancel},   {3751, evth_play_slideshow_pwrOff_cancel},
    {QVT_KEY_DISP, evth_play_slideshow_pushDispKey_cancel}, {3703, evth_play_slideshow_pushDispKey_cancel},
    {3761, evth_play_slideshow_pushRinkMenuKey_cancel},     {3762, evth_play_slideshow_pushRinkMenuKey_cancel},
    {3763, evth_play_slideshow_pushConKey_cancel},
    {3903, evth_play_slideshow_leave_cancel}, {4310, evth_play_slideshow_leave_cancel},
    {3361, evth_play_slideshow_leave_cancel}, {3067, evth_play_slideshow_leave_cancel},
    {3146, evth_play_slideshow_leave_cancel}, {3371, evth_play_slideshow_leave_cancel},
    {3381, evth_play_slideshow_leave_cancel}, {3382, evth_play_slideshow_leave_cancel},
    {3451, evth_play_slideshow_leave_cancel}, {3452, evth_play_slideshow_leave_cancel},
    {3453, evth_play_slideshow_leave_cancel}, {3454, evth_play_slideshow_leave_cancel},
    {3455, evth_play_slideshow_leave_cancel}, {3456, evth_play_slideshow_leave_cancel},
    {3457, evth_play_slideshow_leave_cancel}, {3458, evth_play_slideshow_leave_cancel},
    {3459, evth_play_slideshow_leave_cancel}, {3460, evth_play_slideshow_leave_cancel},
    {3461, evth_play_slideshow_leave_cancel}, {3462, evth_play_slideshow_leave_cancel},
    {QVT_KEY_DRIVE, evth_play_slideshow_leave_cancel}, {QVT_KEY_ISO, evth_play_slideshow_leave_cancel},
    {QVT_KEY_T_LIFT, evth_play_slideshow_leave_cancel}, {QVT_KEY_AEL_ON, evth_play_slideshow_leave_cancel},
    {3611, evth_play_slideshow_leave_cancel}, {QVT_DRV_UNMOUNT, evth_play_slideshow_unmount_cancel},
    {QVT_USB_IN, evth_play_slideshow_leave_cancel}, {QVT_USB_OUT, evth_play_slideshow_leave_cancel},
    {4181, evth_play_slideshow_goplay_cancel}, {4182, evth_play_slideshow_goplay_cancel},
};
const EvthHandlerRow kFileRows_sss[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_slideshow_fileProc_entry}, {QVT_FILESRV_COMP, evth_play_slideshow_fileProc_fin}};
const EvthHandlerRow kDrawRows_sss[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_slideshow_drawProc_entry}, {QVT_DRAW_FINISH, evth_play_slideshow_drawProc_fin}};
const EvthHandlerRow kFadeRows_sss[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_slideshow_fadeoutProc_entry}, {QVT_DRAW_FINISH, evth_play_slideshow_fadeoutProc_fin}};
const EvthHandlerRow kChgRows_sss[] = {{EVTH_EVENT_STATE_ENTRY, evth_play_sss_chgStateProc_entry}};
const EvthHandlerRow kWaitRows_sss[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_slideshow_waiFin_entry}, {QVT_DRAW_FINISH, evth_play_slideshow_waiFin_fin},
    {QVT_FILESRV_COMP, evth_play_slideshow_waiFin_fin},        {QVT_SW_PWER_OFF, evth_play_sss_cancel_script},
    {QVT_USB_IN, evth_play_sss_cancel_script},                 {QVT_USB_OUT, evth_play_sss_cancel_script},
    {4310, evth_play_sss_cancel_script},                       {QVT_KEY_MODE_MEDIA, evth_play_sss_cancel_script},
};

const EvthHandlerTable kTop_sss = evth_Table(kTopRows_sss);
const EvthHandlerTable kIdle_sss = evth_Table(kIdleRows_sss, &play_RmcnKeyTbl);
const EvthHandlerTable kBusy_sss = evth_Table(kBusyRows_sss);
const EvthHandlerTable kFile_sss = evth_Table(kFileRows_sss, &kBusy_sss);
const EvthHandlerTable kDraw_sss = evth_Table(kDrawRows_sss, &kBusy_sss);
const EvthHandlerTable kFade_sss = evth_Table(kFadeRows_sss, &kBusy_sss);
const EvthHandlerTable kChg_sss = evth_Table(kChgRows_sss);
const EvthHandlerTable kWait_sss = evth_Table(kWaitRows_sss);

}  // namespace

// Both display families of the show (with and without information) share the tables:
// idle B, file B+1, draw B+2, draw cancel B+3, change B+4, wait B+5, next picture B+6.
#define PLAY_SSS_FAMILY(B)                                                                                        \
    {B, &kIdle_sss}, {B + 1, &kFile_sss}, {B + 2, &kDraw_sss}, {B + 3, &kWait_sss}, {B + 4, &kChg_sss},           \
        {B + 5, &kWait_sss}, {B + 6, &kFade_sss}
const EvthStateRow play_SssStates[] = {
    {7241, &kTop_sss}, PLAY_SSS_FAMILY(7581), PLAY_SSS_FAMILY(7591), {0, nullptr},
};
#undef PLAY_SSS_FAMILY
