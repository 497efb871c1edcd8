// Auto review: the picture just taken is shown for the time of setting AUTO_REVIEW, then the
// camera returns to shooting by itself. The shutter returns at once; the playback keys turn
// the review into ordinary playback (single image, index, menu). The review starts while the
// camera is in its shooting mode, so a change to a playback screen goes through the
// application change to playback. The picture is drawn by the single image's view.
#include <cstring>

#include "app/core/app/app.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/evnt/evnt_mgr.h"
#include "app/playsrv/play_still.h"
#include "app/ui/dlg.h"
#include "app/ui/play/play.h"
#include "app/ui/play/play_family.h"
#include "app/ui/play/play_local.h"

namespace {

constexpr uint32_t kSettingAutoReview = 140;
constexpr uint8_t kAutoReviewOneSecond = 128;  // the setting's "1 s" value
constexpr uint16_t kAppEventReviewTimeout = 22;  // the application's event: QVT_AUTOREVIEW_TIMEOUT
constexpr uint32_t kAppStatusReview = 0x20;
constexpr uint32_t QVT_DIALOG_FINISH_AREV = 8312;  // QVT_DIALOG_FINISH

struct ArevValues {
    bool first;       // set by the top entry: the idle entry starts the timer once
    PlayTimer timer;  // armed from its start to the review's end
    PlayPending pending;
};
ArevValues s_arev;

int32_t post_arev(const EvthContext* ctx, uint32_t event) { return play_Post(ctx, event); }
void record_arev(const EvthContext* ctx) { play_RecordState(ctx); }

// The timer task: the timeout goes to the application task with its generation.
int32_t evth_play_arev_timer_cb(uint8_t number) { return play_TimerExpired(&s_arev.timer, number, kAppEventReviewTimeout); }

// Every key that ends the review: the timer stops and the timeout is not taken any more.
void disarm_arev() { play_TimerStop(&s_arev.timer); }

int32_t change_arev(const EvthContext* ctx, uint32_t type) {
    disarm_arev();
    return evth_play_cmn_GoChgStateProc(ctx, type);
}

// ---- top, file and draw steps -----------------------------------------------------------------------

int32_t arev_top_entry(const EvthContext* ctx) {
    play_log_in(60, "evth_play_arev_top_entry");
    s_arev.first = true;
    s_arev.pending = PlayPending{0, 0};
    app_PlayMng_SetMcrState(PLAY_MCR_AREV);
    return post_arev(ctx, QVT_FILE_PROC_START);
}

int32_t evth_play_arev_fileProc_entry(const EvthContext* ctx) {
    play_log_in(61, "evth_play_arev_fileProc_entry");
    record_arev(ctx);
    if (play_LoadCurrentImageInfo() != 0 || play_GetInfo()->count == 0) {
        // Nothing to review: back to shooting.
        s_arev.pending = PlayPending{0, 1};
        return post_arev(ctx, QVT_WAIT_FINISH);
    }
    return post_arev(ctx, QVT_VIEW_PROC_START);
}

int32_t evth_play_arev_drawProc_entry(const EvthContext* ctx) {
    play_log_in(62, "evth_play_arev_drawProc_entry");
    record_arev(ctx);
    if (play_OneFrameDrawStart() != 0) {
        play_log_err(5, play_GetCurObject());
        s_arev.pending = PlayPending{0, 1};
        return post_arev(ctx, QVT_WAIT_FINISH);
    }
    return 0;
}

int32_t evth_play_arev_drawProc_fin(const EvthContext* ctx) {
    int32_t result = play_OneFrameDrawResult();
    // The reviewed shot carries the information of its display type, as in the single image.
    if (result == 0) play_OneFrameShowOverlays();
    // The shot's image memory goes back to the file server: playback reads it afresh once
    // the camera is in its playback mode.
    if (PLAY_PANORAMA_FreeMagCache(play_GetCurObject()) != 0) play_log_err(1, play_GetCurObject());
    PlayObjectSlot* slot = play_GetSlot(play_GetCurObject());
    if (slot != nullptr) slot->draw_code = static_cast<uint16_t>(result);
    if (result != 0) {
        play_log_inf("func = evth_play_arev_drawProc_fin, play result = ", static_cast<uint32_t>(result));
        s_arev.pending = PlayPending{0, 1};
        return post_arev(ctx, QVT_WAIT_FINISH);
    }
    if (s_arev.pending.type != 0) return post_arev(ctx, QVT_WAIT_FINISH);
    return post_arev(ctx, QVT_IDLE_START);
}

// ---- idle ---------------------------------------------------------------------------------------------

int32_t evth_play_arev_idle_entry(const EvthContext* ctx) {
    play_log_in(63, "evth_play_arev_idle_entry");
    record_arev(ctx);
    APP_PostRedrawIfReady(ctx != nullptr ? ctx->engine : nullptr);
    uint8_t value = 2;
    if (evth_Stg_GetValue(kSettingAutoReview, &value) != 0) play_log_err(12, kSettingAutoReview);
    uint32_t seconds = value == kAutoReviewOneSecond ? 1 : value;
    if (seconds == 0) seconds = 1;
    if (!s_arev.first) return 0;  // a redraw: the running review keeps its time
    s_arev.first = false;
    play_TimerStart(&s_arev.timer, seconds * 1000, evth_play_arev_timer_cb);
    EVNT_STAT_SetAppStatus(kAppStatusReview, 1, "evth_play_arev_idle_entry", __LINE__);
    return 0;
}

int32_t evth_play_arev_idle_timeout(const EvthContext* ctx) {
    if (!play_TimerIsCurrent(&s_arev.timer, ctx)) return 0;
    disarm_arev();
    return evth_play_cmn_GoChgStateProc(ctx, 1);
}

int32_t evth_play_arev_gorec(const EvthContext* ctx) { return change_arev(ctx, 1); }
// The other controls of shooting, the movie key, repair, the medium key: as in playback, the
// review's timer stopped first.
int32_t evth_play_arev_leave(const EvthContext* ctx) {
    disarm_arev();
    return evth_play_cmn_leave(ctx);
}
int32_t evth_play_arev_pwrOff(const EvthContext* ctx) { return change_arev(ctx, 23); }
int32_t evth_play_arev_pushPlayKey(const EvthContext* ctx) {
    APP_SetBeep(19, 0);
    return change_arev(ctx, 14);
}
int32_t evth_play_arev_pushMenuKey(const EvthContext* ctx) {
    APP_SetBeep(19, 1);
    return change_arev(ctx, 12);
}
bool no_card_arev() { return APP_GetMountType() == 0; }
// The delete key: the single image shows the shot and asks for its delete on arrival.
int32_t evth_play_arev_pushDelKey(const EvthContext* ctx) {
    if (no_card_arev()) return 0;
    APP_SetBeep(19, 2);
    app_PlayMng_SetSubMode(2);
    return change_arev(ctx, 14);
}
// SET scrolls a panorama (without the sound for the second size shot across, which cannot be
// scrolled); any other shot it magnifies, as the zoom keys do: in the playback's zoom, or
// without a card in the review's own zoom.
int32_t evth_play_arev_pushSetKey(const EvthContext* ctx) {
    const uint32_t fit = play_GetPanoramaFitClass(), size = play_GetPanoramaSizeClass();
    if (fit == 2 || fit == 3 || size != 0) {
        disarm_arev();
        if (!(size == 2 && play_GetScrollDirection(play_GetCurObject()) <= 1)) APP_SetBeep(19, 3);
        play_Set3DScrollFlag(0);
        return change_arev(ctx, no_card_arev() ? 33 : 32);
    }
    APP_SetBeep(19, 3);
    return change_arev(ctx, no_card_arev() ? 27 : 16);
}
int32_t evth_play_arev_pushZoomKey(const EvthContext* ctx) {
    APP_SetBeep(19, 3);
    return change_arev(ctx, no_card_arev() ? 27 : 16);
}
// Fn turns the shot in the rotation view.
int32_t evth_play_arev_pushFnKey(const EvthContext* ctx) {
    if (no_card_arev()) return evth_play_cmn_NoCard_pushInvKey(ctx);
    return change_arev(ctx, 17);
}
// The remote's histogram key shows the shot with the histogram, or takes it away again.
int32_t evth_play_arev_histgramKey(const EvthContext* ctx) {
    APP_SetBeep(19, 11);
    uint32_t type = play_GetOnePlayDispType();
    if (type == 1 || type == 16) play_SetdispTypeOnePlay(17);
    else if (type == 17) play_SetdispTypeOnePlay(1);
    else play_log_err(19, type);
    return change_arev(ctx, 14);
}
int32_t evth_play_arev_pushSlideshowKey(const EvthContext* ctx) {
    if (no_card_arev()) return evth_play_cmn_NoCard_pushInvKey(ctx);
    disarm_arev();
    return evth_play_cmn_slideshowKey(ctx);
}
// The remote release shoots again only while the review's time runs.
int32_t evth_play_arev_rmcnReleaseKey(const EvthContext* ctx) {
    if (!s_arev.timer.armed) return 0;
    return change_arev(ctx, 1);
}
// The HDMI requests: while the review's time runs as the play key (4181) or back to shooting
// (4182); else the shot is read and drawn again.
int32_t evth_play_arev_hdmi(const EvthContext* ctx) {
    bool play = ctx != nullptr && ctx->param_count > 0 && ctx->params[0] == 4181;
    if (s_arev.timer.armed) return play ? (APP_SetBeep(19, 0), change_arev(ctx, 14)) : change_arev(ctx, 1);
    return post_arev(ctx, QVT_FILE_PROC_START);
}
int32_t evth_play_arev_pushIndexKey(const EvthContext* ctx) {
    if (no_card_arev()) return evth_play_cmn_NoCard_pushInvKey(ctx);
    APP_SetBeep(19, 5);
    return change_arev(ctx, 15);
}
// The down keys: the single image opens the media selection on arrival when its item is
// shown (which key it was, 3124 and 3126 or 3755 and 3756), else as the index key.
int32_t evth_play_arev_key_down(const EvthContext* ctx) {
    if (no_card_arev() || !play_IsMediaSelectShown()) return evth_play_arev_pushIndexKey(ctx);
    const int32_t key = ctx != nullptr && ctx->param_count > 0 ? ctx->params[0] : 0;
    app_PlayMng_SetSubMode(key == 3755 || key == 3756 ? 8 : 7);
    return change_arev(ctx, 14);
}
int32_t evth_play_arev_pushDispKey(const EvthContext* ctx) {
    APP_SetBeep(19, 4);
    if (no_card_arev()) return change_arev(ctx, 26);
    play_SetNextDispType(PLAY_MCR_ONE);
    return change_arev(ctx, 14);
}
int32_t step_arev(const EvthContext* ctx, int32_t move) {
    if (no_card_arev()) return 0;
    APP_SetBeep(19, move > 0 ? 7 : 6);
    play_SetOneFrameMove(move);
    return change_arev(ctx, 14);
}
int32_t evth_play_arev_pushRightKey(const EvthContext* ctx) { return step_arev(ctx, +1); }
int32_t evth_play_arev_pushLeftKey(const EvthContext* ctx) { return step_arev(ctx, -1); }
// The eye sensor returns to shooting while the review's time runs, unless the finder is the
// live view's (LV_OVF_MODE 32) or the eye start only switches the finder off and focuses.
bool eye_returns_arev() {
    if (!s_arev.timer.armed) return false;
    uint8_t lv_ovf = 0, auto_off = 0, eye_af = 0;
    if (evth_Stg_GetValue(185, &lv_ovf) != 0) play_log_err(12, 185);
    if (lv_ovf == 32) return false;
    if (evth_Stg_GetValue(141, &auto_off) != 0) play_log_err(12, 141);
    if (evth_Stg_GetValue(123, &eye_af) != 0) play_log_err(12, 123);
    return !(auto_off == 1 && eye_af == 1);
}
int32_t evth_play_arev_eyeSensor(const EvthContext* ctx) { return eye_returns_arev() ? change_arev(ctx, 1) : 0; }
int32_t evth_play_arev_cec_key_menu(const EvthContext* ctx) {
    disarm_arev();
    return evth_play_cec_key_menu(ctx);
}
int32_t evth_play_arev_usbJackIn(const EvthContext* ctx) {
    disarm_arev();
    return evth_play_usb_in(ctx);
}
int32_t evth_play_arev_usbJackOut(const EvthContext* ctx) {
    disarm_arev();
    return evth_play_usb_out(ctx);
}

// ---- busy steps, wait and change ----------------------------------------------------------------------

int32_t evth_play_arev_gorec_cancel(const EvthContext* ctx) { return evth_play_cmn_gorec_cancel(ctx, &s_arev.pending); }
int32_t evth_play_arev_pwrOff_cancel(const EvthContext* ctx) { return evth_play_power_off_cancel(ctx, &s_arev.pending); }
int32_t evth_play_arev_cancel_script(const EvthContext* ctx) { return evth_play_cancel_script(ctx, &s_arev.pending); }
int32_t evth_play_arev_leave_cancel(const EvthContext* ctx) { return evth_play_cmn_leave_cancel(ctx, &s_arev.pending); }
// A card put in while the review's zoom draws: the playback dialog of the new card once the
// drawing ends.
int32_t evth_play_arev_mount_cancel(const EvthContext* ctx) { return evth_play_cmn_drv_mount_cancel(ctx, &s_arev.pending); }
int32_t evth_play_arev_eyeSensor_cancel(const EvthContext* ctx) {
    return eye_returns_arev() ? evth_play_arev_gorec_cancel(ctx) : 0;
}
int32_t evth_play_arev_rmcnReleaseKey_cancel(const EvthContext* ctx) {
    return s_arev.timer.armed ? evth_play_arev_gorec_cancel(ctx) : 0;
}
// The auto power-off and the TV's standby while the shot is drawn: off at once.
int32_t evth_play_arev_powerOffNow(const EvthContext*) {
    disarm_arev();
    return APP_TransToPowerOff();
}

// Without a pending change the review ends in shooting.
int32_t evth_play_arev_waiFin_entry(const EvthContext* ctx) { return play_WaitEntry(ctx, &s_arev.pending, 1); }
int32_t evth_play_arev_waiFin_procFin(const EvthContext* ctx) { return play_WaitDone(ctx, &s_arev.pending, 1); }

// The playback screen a change code opens after the application change to playback: the
// transition information of the playback top (0 for the codes that leave playback).
int32_t playback_entry_of(uint32_t type) {
    switch (type) {
        case 14: case 24: case 25: case 26: return 25;
        case 15: return 26;
        case 16: return 6;
        case 17: return 7;
        case 18: return 8;
        case 19: return 21;
        case 20: return 24;
        case 29: return 14;
        case 39: return 29;
        default: return 0;
    }
}

int32_t evth_play_arev_chgStateProc_entry(const EvthContext* ctx) {
    play_log_in(64, "evth_play_arev_chgStateProc_entry");
    disarm_arev();
    record_arev(ctx);
    EVNT_STAT_SetAppStatus(kAppStatusReview, 0, "evth_play_arev_chgStateProc_entry", __LINE__);
    // The shot's information goes with the review; a playback screen draws its own.
    view_HideOSD_OneFrame();
    uint32_t type = play_GetChgStateType();
    if (type == 27) {
        // The review's zoom stays in the review: the shot is magnified where it is.
        play_SetChgStateType(0);
        return play_ArevZoomStart(ctx);
    }
    if (type == 32 || type == 33) {
        // A panorama's scroll starts from the review: the scroll asks for its own application
        // type and returns to playback's at its end.
        play_SetChgStateType(0);
        app_PlayMng_SetNextState(PLAY_MCR_ONE);
        app_PlayMng_SetMcrState(PLAY_MCR_PANORAMA);
        return post_arev(ctx, 8114);
    }
    int32_t entry = playback_entry_of(type);
    if (entry == 0) return evth_play_cmn_chgStateProc_entry(ctx);
    play_SetChgStateType(0);
    APP_SyncAppState();
    app_PlayMng_SetNextState(type == 15 ? PLAY_MCR_IDX : PLAY_MCR_ONE);
    int32_t result = APP_TransToPlay(entry);
    if (result != 0) play_log_err(15, static_cast<uint32_t>(result));
    return result;
}

// ---- the review's dialog and the histogram's end ----------------------------------------------------

// The dialog over the shot: without a card the no-card dialog of the key that needs one.
int32_t evth_play_arev_dialog_entry(const EvthContext* ctx) {
    play_log_in(65, "evth_play_arev_dialog_entry");
    record_arev(ctx);
    int32_t result = no_card_arev() ? evth_play_cmn_NoCard_ErrorDlg_Entry() : evth_play_delete_dispDialog();
    APP_PostRedrawIfReady(ctx != nullptr ? ctx->engine : nullptr);
    return result;
}

// SET (or the dialog's own answer) closes it; the review's key asked for playback, so the
// change that follows opens the single image.
int32_t evth_play_arev_dialog_exit(const EvthContext* ctx) {
    play_log_in(66, "evth_play_arev_dialog_exit");
    if (no_card_arev()) return evth_play_cmn_NoCard_ErrorDlg_Exit(ctx);
    play_RaiseChgStateType(14);
    if (dlg_EraseGuide() != 0) play_log_err(1, 0);
    return post_arev(ctx, QVT_DIALOG_FINISH_AREV);
}

// The other keys close the dialog first and then do what they do in the review.
int32_t close_arev_dialog() {
    int32_t result = dlg_EraseGuide();
    if (result != 0) play_log_err(1, 0);
    return result;
}
int32_t evth_play_arev_dialog_menuKey(const EvthContext* ctx) {
    close_arev_dialog();
    return evth_play_arev_pushMenuKey(ctx);
}
int32_t evth_play_arev_dialog_playKey(const EvthContext* ctx) {
    close_arev_dialog();
    return evth_play_arev_pushPlayKey(ctx);
}
int32_t evth_play_arev_dialog_gorec(const EvthContext* ctx) {
    close_arev_dialog();
    return evth_play_arev_gorec(ctx);
}
int32_t evth_play_arev_dialog_leave(const EvthContext* ctx) {
    close_arev_dialog();
    return evth_play_arev_leave(ctx);
}
int32_t evth_play_arev_dialog_pwrOff(const EvthContext* ctx) {
    close_arev_dialog();
    return evth_play_arev_pwrOff(ctx);
}
int32_t evth_play_arev_dialog_usb(const EvthContext* ctx) {
    close_arev_dialog();
    bool in = ctx != nullptr && ctx->param_count > 0 && ctx->params[0] == static_cast<int32_t>(QVT_USB_IN);
    return in ? evth_play_arev_usbJackIn(ctx) : evth_play_arev_usbJackOut(ctx);
}
// The review's time runs on under the dialog: at its end the dialog goes and the camera
// returns to shooting, as it would from the shot alone.
int32_t evth_play_arev_dialog_timeout(const EvthContext* ctx) {
    if (!play_TimerIsCurrent(&s_arev.timer, ctx)) return 0;
    close_arev_dialog();
    disarm_arev();
    return evth_play_cmn_GoChgStateProc(ctx, 1);
}

// The histogram page's end before a change: its graphs and data leave the panel, then the
// change goes on.
int32_t evth_play_autoreview_bwStopProc_entry(const EvthContext* ctx) {
    play_log_in(67, "evth_play_autoreview_bwStopProc_entry");
    record_arev(ctx);
    play_SetHistogram(0, nullptr);
    view_HideOSD_OneFrame();
    // The page's YUV mode goes off first where it is on: the end of that request asks for
    // the change.
    if (play_OneFrameHistYuvOff()) return 0;
    return post_arev(ctx, QVT_CHG_STATE_PROC_START);
}
int32_t evth_play_autoreview_bwStopProc_fin(const EvthContext* ctx) { return post_arev(ctx, QVT_CHG_STATE_PROC_START); }

const EvthHandlerRow kTopRows_arev[] = {{EVTH_EVENT_STATE_ENTRY, arev_top_entry}};
const EvthHandlerRow kIdleRows_arev[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_arev_idle_entry},
    {QVT_AUTOREVIEW_TIMEOUT, evth_play_arev_idle_timeout},
    {QVT_KEY_S1, evth_play_arev_gorec},          {QVT_KEY_S2, evth_play_arev_gorec},
    {3901, evth_play_arev_gorec},                {QVT_DRV_UNMOUNT, evth_play_arev_gorec},
    {QVT_SW_PWER_OFF, evth_play_arev_pwrOff},    {QVT_KEY_PLAY, evth_play_arev_pushPlayKey},
    {QVT_KEY_MENU, evth_play_arev_pushMenuKey},  {QVT_KEY_DEL, evth_play_arev_pushDelKey},
    {QVT_KEY_SET, evth_play_arev_pushSetKey},    {QVT_KEY_EV_ON, evth_play_arev_pushIndexKey},
    {QVT_KEY_DOWN_ON, evth_play_arev_key_down},  {QVT_KEY_UP_ON, evth_play_arev_pushDispKey},
    {QVT_KEY_UP_REP, evth_play_arev_pushDispKey}, {3703, evth_play_arev_pushDispKey},
    {QVT_KEY_DISP, evth_play_arev_pushDispKey},  {QVT_KEY_RIGHT_ON, evth_play_arev_pushRightKey},
    {QVT_KEY_LEFT_ON, evth_play_arev_pushLeftKey}, {QVT_USB_IN, evth_play_arev_usbJackIn},
    {QVT_USB_OUT, evth_play_arev_usbJackOut},     {4021, evth_play_arev_gorec},
    PLAY_LEAVE_EVENTS(evth_play_arev_leave),
    {3401, evth_play_arev_pushRightKey},          {3631, evth_play_arev_pushRightKey},
    {3402, evth_play_arev_pushLeftKey},           {3632, evth_play_arev_pushLeftKey},
    {QVT_KEY_AEL_ON, evth_play_arev_pushZoomKey}, {3611, evth_play_arev_pushZoomKey},
    {3709, evth_play_arev_pushZoomKey},           {QVT_KEY_FUNC, evth_play_arev_pushFnKey},
    {3706, evth_play_arev_pushFnKey},             {3704, evth_play_arev_histgramKey},
    {3621, evth_play_arev_pushIndexKey},          {3705, evth_play_arev_pushIndexKey},
    {3763, evth_play_arev_pushIndexKey},          {3126, evth_play_arev_key_down},
    {3755, evth_play_arev_key_down},              {3756, evth_play_arev_key_down},
    {QVT_KEY_RMCN_SLIDESHOW, evth_play_arev_pushSlideshowKey}, {3766, evth_play_arev_pushSlideshowKey},
    {3701, evth_play_arev_rmcnReleaseKey},        {3702, evth_play_arev_rmcnReleaseKey},
    {4181, evth_play_arev_hdmi},                  {4182, evth_play_arev_hdmi},
    {3751, evth_play_arev_pwrOff},                {4071, evth_play_arev_eyeSensor},
    {4018, evth_play_arev_gorec},                 {3761, evth_play_arev_cec_key_menu},
    {3762, evth_play_arev_cec_key_menu},
    {QVT_KEY_DRIVE, evth_play_arev_leave},        {QVT_KEY_ISO, evth_play_arev_leave},
    {QVT_KEY_T_LIFT, evth_play_arev_leave},
};
// The file step: repair, power, USB and the medium key wait for it.
const EvthHandlerRow kFileRows_arev[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_arev_fileProc_entry}, {QVT_SW_PWER_OFF, evth_play_arev_pwrOff_cancel},
    {4310, evth_play_arev_leave_cancel},                     {QVT_USB_IN, evth_play_arev_leave_cancel},
    {QVT_USB_OUT, evth_play_arev_leave_cancel},              {QVT_KEY_MODE_MEDIA, evth_play_arev_leave_cancel},
};
// The draw step: every control of shooting waits for it too (the medium key does not).
const EvthHandlerRow kDrawRows_arev[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_arev_drawProc_entry}, {QVT_DRAW_FINISH, evth_play_arev_drawProc_fin},
    {QVT_DRV_UNMOUNT, evth_play_arev_gorec_cancel},        {4021, evth_play_arev_gorec_cancel},
    {QVT_SW_PWER_OFF, evth_play_arev_pwrOff_cancel},       {QVT_KEY_MODE_MEDIA, nullptr},
    {4071, evth_play_arev_eyeSensor_cancel},               {3701, evth_play_arev_rmcnReleaseKey_cancel},
    {3702, evth_play_arev_rmcnReleaseKey_cancel},          {4041, evth_play_arev_powerOffNow},
    {3751, evth_play_arev_powerOffNow},
    PLAY_LEAVE_BUSY_EVENTS(evth_play_arev_leave_cancel),
};
const EvthHandlerRow kChgRows_arev[] = {{EVTH_EVENT_STATE_ENTRY, evth_play_arev_chgStateProc_entry}};
const EvthHandlerRow kWaitRows_arev[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_arev_waiFin_entry}, {QVT_DRAW_FINISH, evth_play_arev_waiFin_procFin},
    {QVT_SW_PWER_OFF, evth_play_arev_cancel_script},       {QVT_USB_IN, evth_play_arev_cancel_script},
    {QVT_USB_OUT, evth_play_arev_cancel_script},           {4310, evth_play_arev_cancel_script},
    {QVT_KEY_MODE_MEDIA, evth_play_arev_cancel_script},
};

// The dialog over the shot (the review's and the review zoom's).
const EvthHandlerRow kDialogRows_arev[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_arev_dialog_entry},
    {QVT_DLG_YES, evth_play_arev_dialog_exit},       {QVT_DLG_NO, evth_play_arev_dialog_exit},
    {QVT_DLG_TIMEOUT, evth_play_arev_dialog_exit},   {QVT_KEY_SET, evth_play_arev_dialog_exit},
    {QVT_KEY_DEL, evth_play_arev_dialog_exit},
    {QVT_KEY_MENU, evth_play_arev_dialog_menuKey},   {QVT_KEY_PLAY, evth_play_arev_dialog_playKey},
    {QVT_AUTOREVIEW_TIMEOUT, evth_play_arev_dialog_timeout},
    {QVT_KEY_S1, evth_play_arev_dialog_gorec},       {QVT_KEY_S2, evth_play_arev_dialog_gorec},
    {3901, evth_play_arev_dialog_gorec},             {QVT_DRV_UNMOUNT, evth_play_arev_dialog_gorec},
    {4021, evth_play_arev_dialog_gorec},             {QVT_SW_PWER_OFF, evth_play_arev_dialog_pwrOff},
    {3751, evth_play_arev_dialog_pwrOff},            {4041, evth_play_arev_dialog_pwrOff},
    {QVT_USB_IN, evth_play_arev_dialog_usb},         {QVT_USB_OUT, evth_play_arev_dialog_usb},
    PLAY_LEAVE_EVENTS(evth_play_arev_dialog_leave),
};
// The histogram's end: power and the leaving events wait for the change it leads to.
const EvthHandlerRow kBwStopRows_arev[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_autoreview_bwStopProc_entry}, {QVT_DRAW_FINISH, evth_play_autoreview_bwStopProc_fin},
    {4041, evth_play_arev_pwrOff},  {QVT_SW_PWER_OFF, evth_play_arev_pwrOff},
    {4310, nullptr}, {QVT_USB_IN, nullptr}, {QVT_USB_OUT, nullptr}, {QVT_KEY_MODE_MEDIA, nullptr},
};

const EvthHandlerTable kTop_arev = evth_Table(kTopRows_arev);
const EvthHandlerTable kDialog_arev = evth_Table(kDialogRows_arev);
const EvthHandlerTable kBwStop_arev = evth_Table(kBwStopRows_arev);
const EvthHandlerTable kIdle_arev = evth_Table(kIdleRows_arev, &play_RmcnKeyTbl);
const EvthHandlerTable kFile_arev = evth_Table(kFileRows_arev);
const EvthHandlerTable kDraw_arev = evth_Table(kDrawRows_arev);
const EvthHandlerTable kChg_arev = evth_Table(kChgRows_arev);
const EvthHandlerTable kWait_arev = evth_Table(kWaitRows_arev);
// The review zoom's wait: the auto power off powers off too.
const EvthHandlerRow kZoomWaitRows_arev[] = {{4041, evth_play_arev_pwrOff}};
const EvthHandlerTable kZoomWait_arev = evth_Table(kZoomWaitRows_arev, &kWait_arev);

// The review zoom's file and draw steps: leaving events wait for the step.
const EvthHandlerRow kBusyRows_arev[] = {
    {QVT_SW_PWER_OFF, evth_play_arev_pwrOff_cancel}, {4041, evth_play_arev_pwrOff_cancel},
    {3751, evth_play_arev_pwrOff_cancel},            {4023, evth_play_arev_mount_cancel},
    PLAY_LEAVE_BUSY_EVENTS(evth_play_arev_leave_cancel),
};

}  // namespace

const EvthHandlerTable play_ArevBusy = evth_Table(kBusyRows_arev);
PlayPending* play_ArevPending() { return &s_arev.pending; }

// The three display families of the review share one table per role; the review's zoom has
// two families of its own steps with the review's change and wait.
#define PLAY_AREV_STEPS(B) {B, &kIdle_arev}, {B + 1, &kFile_arev}, {B + 2, &kDraw_arev}, {B + 3, &kChg_arev}, {B + 4, &kWait_arev}
#define PLAY_AREV_FAMILY(B) PLAY_AREV_STEPS(B), {B + 7, &kDialog_arev}
#define PLAY_AREV_ZOOM_FAMILY(B)                                                                                  \
    {B, &play_ArevZoomIdle}, {B + 1, &play_ArevZoomFile}, {B + 2, &play_ArevZoomDraw}, {B + 3, &kChg_arev}, \
        {B + 4, &kZoomWait_arev}, {B + 7, &kDialog_arev}
const EvthStateRow play_ArevStates[] = {
    {7250, &kTop_arev}, PLAY_AREV_FAMILY(7601), PLAY_AREV_FAMILY(7621), PLAY_AREV_STEPS(7641),
    // The histogram family: its dialog follows the histogram's end.
    {7648, &kBwStop_arev}, {7649, &kDialog_arev},
    PLAY_AREV_ZOOM_FAMILY(7661), PLAY_AREV_ZOOM_FAMILY(7681), {0, nullptr},
};
#undef PLAY_AREV_FAMILY
#undef PLAY_AREV_STEPS
#undef PLAY_AREV_ZOOM_FAMILY
