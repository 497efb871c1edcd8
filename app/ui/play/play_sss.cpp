// The still-image slideshow: the card's pictures one after another, each for the interval of
// setting SLIDE_SHOW_INTERVAL (0 counts as 3 s); with SLIDE_SHOW_REPEAT 1 the show ends on the
// last picture of one pass in the single image, else it goes round. Right and left step at
// once; PLAY and SET end the show on the picture shown. The pictures are drawn by the single
// image's view; the step to the next picture has no fade.
#include <cstring>

#include "app/core/app/app.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/evnt/evnt_mgr.h"
#include "app/ui/play/play.h"
#include "app/ui/play/play_local.h"

namespace {

constexpr uint32_t kSettingInterval = 149;
constexpr uint32_t kSettingRepeat = 150;
constexpr uint16_t kAppEventSlideshowTimeout = 33;  // the application's event: QVT_SLIDESHOW_TIMEOUT
constexpr uint32_t kAppStatusSlideshow = 0x80;

struct SssValues {
    bool first_draw;
    bool stepping;       // an object assignment runs
    PlayTimer timer;     // the interval
    uint8_t repeat;      // 1: one pass only
    uint32_t interval;   // seconds
    int32_t move;        // +1, -1 or 0 for the next file step
    uint32_t remaining;  // pictures still to come in this pass
    uint32_t count;      // pictures of the pass
    PlayPending pending;
};
SssValues s_sss;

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
    uint32_t disp = play_GetSlideShowDispType();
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
    if (play_OneFrameDrawStart() != 0) {
        play_log_err(5, play_GetCurObject());
        return post_sss(ctx, QVT_IDLE_START);
    }
    return 0;
}

int32_t evth_play_slideshow_drawProc_fin(const EvthContext* ctx) {
    int32_t result = play_OneFrameDrawResult();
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

int32_t sss_forward(const EvthContext* ctx) {
    if (s_sss.remaining > 0) --s_sss.remaining;
    else s_sss.remaining = s_sss.count > 0 ? s_sss.count - 1 : 0;
    s_sss.move = +1;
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

// The next picture: the step is taken at once (the show has no fade).
int32_t evth_play_slideshow_fadeoutProc_entry(const EvthContext* ctx) {
    record_sss(ctx);
    return sss_forward(ctx);
}

// ---- busy steps, wait and change ----------------------------------------------------------------------

int32_t evth_play_slideshow_pushPlayKey_cancel(const EvthContext* ctx) {
    APP_SetBeep(26, 0);
    s_sss.pending = PlayPending{2, 14};
    return post_sss(ctx, QVT_WAIT_FINISH);
}
int32_t evth_play_slideshow_gorec_cancel(const EvthContext* ctx) { return evth_play_cmn_gorec_cancel(ctx, &s_sss.pending); }
int32_t evth_play_slideshow_pwrOff_cancel(const EvthContext* ctx) { return evth_play_power_off_cancel(ctx, &s_sss.pending); }
int32_t evth_play_sss_cancel_script(const EvthContext* ctx) { return evth_play_cancel_script(ctx, &s_sss.pending); }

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
};
const EvthHandlerRow kBusyRows_sss[] = {
    {QVT_KEY_PLAY, evth_play_slideshow_pushPlayKey_cancel}, {QVT_KEY_SET, evth_play_slideshow_pushPlayKey_cancel},
    {QVT_KEY_S1, evth_play_slideshow_gorec_cancel},         {QVT_KEY_S2, evth_play_slideshow_gorec_cancel},
    {QVT_SW_PWER_OFF, evth_play_slideshow_pwrOff_cancel},
};
const EvthHandlerRow kFileRows_sss[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_slideshow_fileProc_entry}, {QVT_FILESRV_COMP, evth_play_slideshow_fileProc_fin}};
const EvthHandlerRow kDrawRows_sss[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_slideshow_drawProc_entry}, {QVT_DRAW_FINISH, evth_play_slideshow_drawProc_fin}};
const EvthHandlerRow kFadeRows_sss[] = {{EVTH_EVENT_STATE_ENTRY, evth_play_slideshow_fadeoutProc_entry}};
const EvthHandlerRow kChgRows_sss[] = {{EVTH_EVENT_STATE_ENTRY, evth_play_sss_chgStateProc_entry}};
const EvthHandlerRow kWaitRows_sss[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_slideshow_waiFin_entry}, {QVT_DRAW_FINISH, evth_play_slideshow_waiFin_fin},
    {QVT_FILESRV_COMP, evth_play_slideshow_waiFin_fin},        {QVT_SW_PWER_OFF, evth_play_sss_cancel_script},
    {QVT_USB_IN, evth_play_sss_cancel_script},                 {QVT_USB_OUT, evth_play_sss_cancel_script},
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
