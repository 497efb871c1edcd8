// The single image as far as the other playback screens need it here: its three display
// families (without information, with information, with histogram) read the current
// object, have still play draw it over the black panel, step to the next or previous object
// with the arrow keys, open the index with the index key and delete with the delete key.
// A picture that cannot be drawn leaves the panel black with the "cannot be played" dialog,
// and the arrow keys step on from it.
#include <cstring>

#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/evnt/evnt_mgr.h"
#include "app/playsrv/play_still.h"
#include "app/ui/dlg.h"
#include "app/ui/draw_osd.h"
#include "app/ui/play/play.h"
#include "app/ui/play/play_family.h"
#include "app/ui/play/play_local.h"
#include "app/ui/play/play_sel.h"
#include "mprsrv/src/cmn/mprsrv_api.h"

namespace {

constexpr uint16_t kDlgCannotPlay = 1034;  // "This file cannot be played."
constexpr uint16_t kDlgRecording_one = 3586;  // the camera still writes its pictures
constexpr uint32_t kKeyCecDown_one = 3755;    // the television remote's down key

struct OneScreen {
    bool drawing;         // a view request runs
    int32_t draw_result;  // of the last drawing: 0 shown
    bool message;         // the cannot-play dialog is up
    bool stepping;        // an object assignment runs
    bool redraw_posted;   // a battery change's file step is on its way
    int32_t move;         // the step the next file step takes: +1, -1 or 0
    bool hist_yuv;        // the histogram page's YUV mode is on
    bool decode_after_off;  // the mode goes off first, then the page's next picture is decoded
};
OneScreen s_one;
PlayImageRect s_one_rect[1];

int32_t post_one(const EvthContext* ctx, uint32_t event) { return ctx == nullptr ? 1 : evth_Post(ctx, event); }

// Still play's client (its task): the drawn image's result, then the request's end.
void one_draw_cb(const PlayClientEvent* e) {
    if (e == nullptr) return;
    if (e->event == PLAY_EVENT_COMP_DRAW && e->slot != nullptr) {
        // The picture's shooting data comes with its header (read before the request's end
        // is posted, so the application task sees it whole at the overlay step).
        const CacheHeader* block = e->slot->result == 0 ? e->slot->block : nullptr;
        play_SetImageExifInfo(e->slot->object, block != nullptr ? &block->parse_data : nullptr);
        s_one.draw_result = e->slot->result;
    } else if (e->event == PLAY_EVENT_COMP || e->event == PLAY_EVENT_CANCEL_END) {
        play_ViewResponse(10);
    }
}

// The information pages draw the picture over the panel, the histogram page smaller beside
// its graphs, with the companion's histogram of it.
int32_t request_draw() {
    uint16_t width = 640, height = 480;
    uint32_t kind = play_GetOutputSize(&width, &height);
    uint32_t object = play_GetCurObject();
    bool histogram = play_GetOnePlayDispType() == 17;
    uint16_t ext[4] = {0, 0, width, height};
    const uint16_t* panel = view_DispLayoutRect(histogram);
    if ((histogram ? view_GetDispLayout_Hist(ext) : view_GetDispLayout(ext)) != 0) play_log_err(19, kind);
    s_one_rect[0] = PlayImageRect{{panel[0], panel[1], panel[2], panel[3]}, {ext[0], ext[1], ext[2], ext[3]}, object};
    uint8_t display = 0;
    uint32_t rotate = evth_Stg_GetValue(147, &display) == 0 && display == 2 ? 0 : 1;
    PlayDrawImagesReq req{APP_VIEW, PLAY_DRAW_PRIMARY_FIRST, 0, 1, kind == 0 ? rotate : 1, one_draw_cb,
                          kind == 0 ? 0u : PLAY_OUTPUT_EXTERNAL, 640, 480, width, height, s_one_rect, 1};
    s_one.draw_result = -1;
    play_SetHistogram(0, nullptr);
    play_SetImageExifInfo(0, nullptr);
    return histogram ? PLAY_STILL_ReqDecodeHistogram(&req) : PLAY_STILL_ReqDecode(&req);
}

// The histogram page of the single image and of the review (the slideshow shows its pictures
// without their page).
bool histogram_page() {
    uint32_t mcr = app_PlayMng_GetMcrState();
    return play_GetOnePlayDispType() == 17 && (mcr == PLAY_MCR_ONE || mcr == PLAY_MCR_AREV);
}

int32_t decode_one() {
    if (request_draw() != 0) {
        s_one.draw_result = PLAY_ERR_NG;
        return 0;
    }
    return 2;
}

// The view handler of the single image: clear the plane, show it, draw the picture. The
// histogram page has the companion's YUV mode of its own: off while its next picture is
// decoded, on once that picture is drawn, off again before the page is left (event 16).
int32_t view_Play_One(void* data) {
    int32_t plane = play_ViewPlaneStep(play_ViewEvent(data));
    if (plane >= 0) return plane;
    switch (play_ViewEvent(data)) {
        case 8:
            if (s_one.hist_yuv && histogram_page()) {
                if (view_SetYUV_Hist(0) == 0) {
                    s_one.decode_after_off = true;
                    return 2;
                }
                s_one.hist_yuv = false;
            }
            s_one.decode_after_off = false;
            return decode_one();
        case 10:
            if (histogram_page() && !s_one.hist_yuv) {
                if (view_SetYUV_Hist(1) == 0) {
                    s_one.hist_yuv = true;
                    return 2;  // its answer resumes the drawing (15)
                }
            }
            view_ResumeDraw(false);
            return 0;
        case 15:
            view_ResumeDraw(false);
            return 0;
        case 16:
            s_one.decode_after_off = false;
            if (view_SetYUV_Hist(0) == 0) return 2;
            s_one.hist_yuv = false;
            return 0;
        case 17:
            s_one.hist_yuv = false;
            if (s_one.decode_after_off) {
                s_one.decode_after_off = false;
                return decode_one();
            }
            return 0;
        default: play_log_err(19, play_ViewEvent(data)); return 1;
    }
}

// The companion's answers to the histogram page's YUV mode: the view's next event.
int32_t hist_yuv_on_done(uint32_t*, uint32_t, uint32_t, uint32_t) {
    play_ViewResponse(15);
    return 0;
}
int32_t hist_yuv_off_done(uint32_t*, uint32_t, uint32_t, uint32_t) {
    play_ViewResponse(17);
    return 0;
}

int32_t detail_entry(const EvthContext* ctx) {
    play_log_in(40, "evth_play_oneframe_detail_entry");
    app_PlayMng_SetMcrState(PLAY_MCR_ONE);
    uint32_t state = ctx != nullptr && ctx->param_count > 1 ? static_cast<uint32_t>(ctx->params[1]) : 0;
    if (state != 0) app_PlayMng_SetLev2State(state);
    // Each top state stands for its display type: without information, with it, the histogram.
    switch (state) {
        case 7202: play_SetdispTypeOnePlay(1); break;
        case 7203: play_SetdispTypeOnePlay(16); break;
        case 7204: play_SetdispTypeOnePlay(17); break;
        default: play_log_err(19, state); break;
    }
    return post_one(ctx, QVT_FILE_PROC_START);
}

int32_t load_and_draw_one(const EvthContext* ctx);

int32_t file_proc_entry_one(const EvthContext* ctx) {
    play_log_in(41, "evth_play_one_fileProc_entry");
    s_one.redraw_posted = false;
    if (s_one.message) {
        dlg_EraseRequest(1);
        s_one.message = false;
    }
    // A print-order selection just begun reads the card's order into its marks first; the
    // step runs again when it is read.
    if (evth_play_select_GetMode() == PLAY_SEL_DPOF && evth_play_select_GetDpofLoad() != 0 &&
        selList_DpofListInit() == 0) {
        return 0;
    }
    int32_t move = s_one.move;
    s_one.move = 0;
    if (move != 0 && play_GetInfo()->count != 0) {
        MPRSRV_SetPlayFlagInSharedRam(1);
        if (evth_AssignPlayObject(move) == 0) return 0;
    }
    return load_and_draw_one(ctx);
}

// A card that failed under the move opens the playback dialog of the card's error once the
// wait state is entered; true when it did.
bool card_error_one(const EvthContext* ctx, uint32_t result) {
    if (!play_IsCardErrorAnswer(result)) return false;
    play_SetDlgKind(7);
    *play_FamPending() = PlayPending{0, 25};
    post_one(ctx, QVT_WAIT_FINISH);
    return true;
}

// The file step's answer of the move: a card error opens its dialog; any other result is
// logged and the image it reached is drawn.
int32_t file_proc_moved_one(const EvthContext* ctx) {
    uint32_t result = play_AnswerResult(ctx);
    if (card_error_one(ctx, result)) return 0;
    if (result != 0) play_log_err(15, result);
    return load_and_draw_one(ctx);
}

int32_t load_and_draw_one(const EvthContext* ctx) {
    int32_t r = play_LoadCurrentImageInfo();
    if (r != 0) return evth_play_cmn_GoChgStateProc(ctx, 25);
    if (play_GetInfo()->count == 0) {
        play_SetDlgKind(2);
        return evth_play_cmn_GoChgStateProc(ctx, 25);
    }
    return post_one(ctx, QVT_VIEW_PROC_START);
}

// An arrival from the review whose delete key handed over (actions 1 and 2): the review's
// picture is on the panel already, so nothing is drawn again; the histogram page only has its
// YUV mode switched on (the executor's step 10, which ends the request).
int32_t evth_play_oneframe_bwStart_from_arev_Proc(const EvthContext* ctx) {
    play_log_in(48, "evth_play_oneframe_bwStart_from_arev_Proc");
    view_SetExecutor(PLAY_VIEW_ONE, view_Play_One);
    s_one.drawing = true;
    if (play_ViewRequestAt(PLAY_VIEW_ONE, 10, 3) != 0) {
        s_one.drawing = false;
        return post_one(ctx, QVT_IDLE_START);
    }
    return 0;
}

int32_t view_proc_entry(const EvthContext* ctx) {
    const uint32_t action = app_PlayMng_GetSubMode();
    uint16_t width = 0, height = 0;
    if ((action == 1 || action == 2) && play_GetOutputSize(&width, &height) == 0) {
        if (histogram_page()) return evth_play_oneframe_bwStart_from_arev_Proc(ctx);
        return post_one(ctx, QVT_IDLE_START);
    }
    view_SetExecutor(PLAY_VIEW_ONE, view_Play_One);
    s_one.drawing = true;
    if (play_ViewRequest(PLAY_VIEW_ONE, 3) != 0) {
        s_one.drawing = false;
        s_one.draw_result = PLAY_ERR_NG;
        return post_one(ctx, QVT_IDLE_START);
    }
    return 0;
}

int32_t view_proc_done(const EvthContext* ctx) {
    s_one.drawing = false;
    play_OneFrameShowOverlays();
    PlayObjectSlot* slot = play_GetSlot(play_GetCurObject());
    if (slot != nullptr) slot->draw_code = static_cast<uint16_t>(s_one.draw_result);
    if (play_FamPending()->type != 0) return post_one(ctx, QVT_WAIT_FINISH);
    return post_one(ctx, QVT_IDLE_START);
}

int32_t key_delete(const EvthContext* ctx);

// What the screen that handed over to the single image asked for on its arrival (the playback
// sub-mode): the delete key (1, 2 and 4; the auto review's delete key leaves 2), or the down
// key once more (7 the body's, 8 the television remote's). Done once, then cleared.
int32_t act_on_arrival_one(const EvthContext* ctx) {
    uint32_t action = app_PlayMng_GetSubMode();
    if (action == 0) return 0;
    app_PlayMng_SetSubMode(0);
    switch (action) {
        case 1: case 2: case 4: return key_delete(ctx);
        case 7: return post_one(ctx, QVT_KEY_DOWN_ON);
        case 8: return post_one(ctx, kKeyCecDown_one);
        default: return 0;
    }
}

int32_t idle_entry_one(const EvthContext* ctx) {
    // The media server's shared word: the single image is at rest (1 while it moves).
    MPRSRV_SetPlayFlagInSharedRam(0);
    if (ctx != nullptr && ctx->param_count > 1) app_PlayMng_SetCurState(static_cast<uint32_t>(ctx->params[1]));
    // An HDMI change waits for the screen drawn on its new output.
    APP_PostRedrawIfReady(ctx != nullptr ? ctx->engine : nullptr);
    if (s_one.draw_result != 0 && !s_one.message) {
        // The panel stays black under the message; the arrow keys step on.
        s_one.message = dlg_DrawRequest(kDlgCannotPlay, 0) == 0;
    }
    return act_on_arrival_one(ctx);
}

// Without a card the arrows say so; with a card but nothing to show they do nothing; which
// picture comes next at either end of the card is the file server's answer.
int32_t step(const EvthContext* ctx, int32_t offset) {
    if (play_IsNoMedium()) return evth_play_cmn_NoCard_pushInvKey(ctx);
    if (s_one.stepping || play_GetInfo()->count == 0) return 0;
    APP_SetBeep(19, offset > 0 ? 7 : 6);
    MPRSRV_SetPlayFlagInSharedRam(1);
    if (evth_AssignPlayObject(offset) != 0) {
        MPRSRV_SetPlayFlagInSharedRam(0);
        return 1;
    }
    s_one.stepping = true;
    return 0;
}
int32_t key_left(const EvthContext* ctx) { return step(ctx, -1); }
int32_t key_right(const EvthContext* ctx) { return step(ctx, +1); }

int32_t stepped(const EvthContext* ctx) {
    if (!s_one.stepping) return 1;
    s_one.stepping = false;
    uint32_t result = play_AnswerResult(ctx);
    if (card_error_one(ctx, result)) return 0;
    if (result != 0) play_log_err(15, result);
    return post_one(ctx, QVT_FILE_PROC_START);
}

// The display key steps the display type (1, 16, 17) and shows the image again in it.
int32_t key_disp_one(const EvthContext* ctx) {
    if (play_IsSelecting()) return 0;
    if (s_one.message) {
        dlg_EraseRequest(1);
        s_one.message = false;
    }
    APP_SetBeep(19, 4);
    play_SetNextDispType(PLAY_MCR_ONE);
    return evth_play_cmn_GoChgStateProc(ctx, 14);
}

// A battery change redraws the same image; a second change that comes before the redraw
// has begun is the same redraw (two posted file steps would start a drawing over the one
// running, which fails and leaves the cannot-play message over the picture).
int32_t battery_changed_one(const EvthContext* ctx) {
    if (s_one.redraw_posted) return 0;
    s_one.move = 0;
    s_one.redraw_posted = post_one(ctx, QVT_FILE_PROC_START) == 0;
    return 0;
}

// The same events while the picture is being drawn: the drawing is cancelled, and once it has
// ended the draw cancel wait selects and draws the same picture again.
int32_t battery_changed_drawing_one(const EvthContext* ctx) {
    s_one.move = 0;
    return post_one(ctx, QVT_VIEW_PROC_CANCEL);
}
int32_t draw_cancel_entry_one(const EvthContext* ctx) {
    play_RecordState(ctx);
    return s_one.drawing ? 0 : post_one(ctx, QVT_FILE_PROC_START);
}
int32_t draw_cancel_done_one(const EvthContext* ctx) {
    if (!s_one.drawing) return 0;
    s_one.drawing = false;
    return post_one(ctx, QVT_FILE_PROC_START);
}

// The index key: without a card the no-card refusal, nothing while choosing pictures to print.
int32_t key_index(const EvthContext* ctx) {
    if (play_IsNoMedium()) return evth_play_cmn_NoCard_pushInvKey(ctx);
    if (play_IsPrintSelecting()) return 0;
    if (s_one.message) {
        dlg_EraseRequest(1);
        s_one.message = false;
    }
    return evth_play_cmn_indexKey(ctx);
}

// The down keys open the 3D dialog when a 3D output is there, else the index.
int32_t key_down_one(const EvthContext* ctx) {
    if (!play_IsMediaSelectShown()) return key_index(ctx);
    if (s_one.message) {
        dlg_EraseRequest(1);
        s_one.message = false;
    }
    return evth_play_cmn_go3D(ctx);
}

int32_t key_delete(const EvthContext* ctx) {
    // Nothing to delete from without a card.
    if (play_IsNoMedium()) return 0;
    if (s_one.message) {
        dlg_EraseRequest(1);
        s_one.message = false;
    }
    // While selecting, and while choosing pictures to print, the delete key confirms the marked
    // pictures: it never deletes one then.
    if (play_IsSelecting() || play_IsPrintSelecting()) return evth_play_select_ConfirmStill(ctx);
    return evth_play_delete_OperateOneDelete(ctx);
}

// While the camera still writes its pictures neither the zoom nor the panorama scroll opens:
// the recording dialog of the family says so (SET or MENU closes it).
bool refused_while_recording_one(const EvthContext* ctx) {
    if ((EVNT_STAT_GetAppActForRec() & 1u) == 0) return false;
    play_SetDeleteDlg(kDlgRecording_one);
    play_SetDlgOpenKey(ctx != nullptr && ctx->param_count > 0 ? static_cast<uint32_t>(ctx->params[0]) : 0);
    post_one(ctx, QVT_ERROR_DIALOG_START);
    return true;
}

// SET and the zoom key open the zoom on the image shown; a picture that could not be drawn
// has nothing to enlarge.
int32_t key_zoom_one(const EvthContext* ctx) {
    if (play_GetInfo()->count == 0) return 0;
    // While selecting SET marks the picture; while choosing pictures to print it confirms.
    if (play_IsSelecting()) {
        if (s_one.message) {
            dlg_EraseRequest(1);
            s_one.message = false;
        }
        return evth_play_select_ToggleStill(ctx);
    }
    if (play_IsPrintSelecting()) return evth_play_select_ConfirmStill(ctx);
    if (refused_while_recording_one(ctx)) return 0;
    if (s_one.draw_result != 0) return 0;
    APP_SetBeep(19, 15);
    play_SetPlayState(PLAY_MCR_ONE);
    return evth_play_cmn_GoChgStateProc(ctx, 16);
}

// SET on a panorama scrolls it (sound 19, 3, but for a picture of the second size shot across,
// which says that it cannot be scrolled); on any other picture it magnifies.
int32_t key_set_one(const EvthContext* ctx) {
    if (play_GetInfo()->count == 0 || play_IsSelecting() || play_IsPrintSelecting() || s_one.draw_result != 0) {
        return key_zoom_one(ctx);
    }
    if (refused_while_recording_one(ctx)) return 0;
    const uint32_t fit = play_GetPanoramaFitClass();
    const uint32_t size = play_GetPanoramaSizeClass();
    if (fit != 2 && fit != 3 && size == 0) return key_zoom_one(ctx);
    play_Set3DScrollFlag(0);
    if (fit != 2 && fit != 3 && !(size == 2 && play_GetScrollDirection(play_GetCurObject()) <= 1)) APP_SetBeep(19, 3);
    play_SetPlayState(PLAY_MCR_ONE);
    return evth_play_cmn_GoChgStateProc(ctx, 32);
}

// The remote's histogram key opens the histogram page from the page without information;
// nothing while selecting.
int32_t key_histogram_one(const EvthContext* ctx) {
    APP_SetBeep(19, 11);
    if (play_IsSelecting() || play_GetOnePlayDispType() != 1) return 0;
    if (s_one.message) {
        dlg_EraseRequest(1);
        s_one.message = false;
    }
    return evth_play_cmn_GoChgStateProc(ctx, 29);
}

// The zoom key magnifies only outside a selection.
int32_t key_ael_one(const EvthContext* ctx) {
    if (play_IsSelecting() || play_IsPrintSelecting()) return 0;
    return key_zoom_one(ctx);
}

// The Fn key opens the rotation on the image shown.
int32_t key_fn_one(const EvthContext* ctx) {
    if (play_IsNoMedium()) return evth_play_cmn_NoCard_pushInvKey(ctx);
    if (play_IsSelecting() || play_IsPrintSelecting() || play_GetInfo()->count == 0) return 0;
    if (s_one.message) {
        dlg_EraseRequest(1);
        s_one.message = false;
    }
    // A write-protected or full card cannot take the turned picture: its dialog instead.
    if (evth_play_delete_OperateRoll(ctx) != 0) return 0;
    APP_SetBeep(19, 13);
    play_SetPlayState(PLAY_MCR_ONE);
    return evth_play_cmn_GoChgStateProc(ctx, 17);
}

// The remote's print key confirms the pictures chosen to print; anywhere else it is refused.
int32_t key_print_one(const EvthContext* ctx) {
    if (!play_IsPrintSelecting()) return 1;
    return evth_play_select_ConfirmStill(ctx);
}

int32_t dialog_timeout_one(const EvthContext*) {
    s_one.message = false;
    if (dlg_EraseGuide() != 0) play_log_err(2, QVT_DLG_TIMEOUT);
    return 0;
}

// A mount that starts while the file step runs waits for the step, then opens the dialog.
int32_t mount_cancel_one(const EvthContext* ctx) { return evth_play_cmn_drv_mount_cancel(ctx, play_FamPending()); }
// A printer's error while the picture is read or drawn waits for the step's end with the
// families' pending change, as a change asked for in a busy step does.
int32_t print_error_one(const EvthContext* ctx) { return evth_play_cmn_print_error_cancel(ctx, play_FamPending()); }

constexpr uint32_t QVT_MOUNT_START_ONE = 4023;
const EvthHandlerRow kDetailRows[] = {{EVTH_EVENT_STATE_ENTRY, detail_entry}};
const EvthHandlerRow kIdleRows_one[] = {
    {EVTH_EVENT_STATE_ENTRY, idle_entry_one}, {QVT_KEY_LEFT_ON, key_left},   {QVT_KEY_LEFT_REP, key_left},
    {QVT_KEY_RIGHT_ON, key_right},        {QVT_KEY_RIGHT_REP, key_right}, {QVT_FILESRV_COMP, stepped},
    {QVT_KEY_EV_ON, key_index},           {QVT_KEY_DEL, key_delete},      {QVT_KEY_DISP, key_disp_one},
    {QVT_KEY_UP_ON, key_disp_one},            {QVT_BATTERY_PREEND, battery_changed_one}, {QVT_BATTERY_CHANGE, battery_changed_one},
    {QVT_KEY_RMCN_SLIDESHOW, evth_play_cmn_slideshowKey}, {QVT_KEY_SET, key_set_one},
    {QVT_KEY_AEL_ON, key_ael_one},                         {QVT_KEY_FUNC, key_fn_one},
    {QVT_MOUNT_START_ONE, evth_play_cmn_drv_mount},
    // The front dial and the grip's dial step like the arrows; the grip's zoom, the remote's
    // zoom, rotate and index keys and the down key act as their body twins (no media
    // selection here); the other supply, heat and output events redraw as the battery does.
    {3401, key_right}, {3631, key_right}, {3402, key_left}, {3632, key_left},
    {3611, key_ael_one}, {3709, key_ael_one}, {3706, key_fn_one}, {3704, key_histogram_one},
    {3621, key_index}, {3705, key_index}, {QVT_KEY_DOWN_ON, key_down_one}, {3755, key_down_one},
    PLAY_REDRAW_EVENTS(battery_changed_one),
    // The remote's display key as the body's; the television's play keys start the slideshow,
    // its root and setup menus open the menu, its content menu the index; a dialog's time
    // takes its guide away.
    {3703, key_disp_one}, {3766, evth_play_cmn_slideshowKey}, {3776, evth_play_cmn_slideshowKey},
    {3761, evth_play_cec_key_menu}, {3762, evth_play_cec_key_menu}, {3763, evth_play_cec_key_index},
    {QVT_DLG_TIMEOUT, dialog_timeout_one}, {3724, key_print_one},
};
const EvthHandlerRow kFileRows_one[] = {{EVTH_EVENT_STATE_ENTRY, file_proc_entry_one},
                                        {QVT_FILESRV_COMP, file_proc_moved_one},
                                        {QVT_GET_DPOFLIST_FIN, file_proc_entry_one},
                                        {QVT_MOUNT_START_ONE, mount_cancel_one},
                                        {QVT_PRINT_ERROR, print_error_one}};
const EvthHandlerRow kViewRows_one[] = {
    {EVTH_EVENT_STATE_ENTRY, view_proc_entry},      {QVT_DRAW_FINISH, view_proc_done},
    {QVT_BATTERY_PREEND, battery_changed_drawing_one}, {QVT_BATTERY_CHANGE, battery_changed_drawing_one},
    PLAY_REDRAW_EVENTS(battery_changed_drawing_one), {QVT_PRINT_ERROR, print_error_one},
};
const EvthHandlerRow kCancelRows_one[] = {{EVTH_EVENT_STATE_ENTRY, draw_cancel_entry_one},
                                          {QVT_DRAW_FINISH, draw_cancel_done_one}};

// The confirm dialog's yes over the single image: no move is left for the next file step,
// and the picture is drawn again where the dialog was.
int32_t cert_exit_one(const EvthContext* ctx) {
    s_one.move = 0;
    return evth_play_dialog_Exit_certDlg(ctx);
}
const EvthHandlerRow kCertRows_one[] = {{QVT_DLG_YES, cert_exit_one}};

// The histogram page's end before a change: its YUV mode goes off, then the change is asked
// for again (the scenario then enters the change step).
int32_t evth_play_oneframe_bwStopProc_entry(const EvthContext* ctx) {
    play_log_in(47, "evth_play_oneframe_bwStopProc_entry");
    play_RecordState(ctx);
    if (play_OneFrameHistYuvOff()) return 0;
    return post_one(ctx, QVT_CHG_STATE_PROC_START);
}
int32_t evth_play_oneframe_bwStopProc_fin(const EvthContext* ctx) { return post_one(ctx, QVT_CHG_STATE_PROC_START); }
// The power switch, the APO time, the cable, the card's repair, the media key and a printer's
// error while the page ends raise the change it leads to (a power-off above all): dropped here,
// the change asked for before them would go on and the camera would not go off.
const EvthHandlerRow kBwStopRows_one[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_oneframe_bwStopProc_entry}, {QVT_DRAW_FINISH, evth_play_oneframe_bwStopProc_fin},
    {QVT_SW_PWER_OFF, evth_play_bw_script}, {4041, evth_play_bw_script},        {QVT_USB_IN, evth_play_bw_script},
    {QVT_USB_OUT, evth_play_bw_script},     {4310, evth_play_bw_script}, {QVT_KEY_MODE_MEDIA, evth_play_bw_script},
    {QVT_PRINT_ERROR, evth_play_bw_script},
};

const EvthHandlerTable kDetail = evth_Table(kDetailRows);
const EvthHandlerTable kCert_one = evth_Table(kCertRows_one, &play_FamCertDlg);
const EvthHandlerTable kIdle_one = evth_Table(kIdleRows_one, &play_CmnIdleTbl);
const EvthHandlerTable kFile_one = evth_Table(kFileRows_one, &play_FamBusy);
const EvthHandlerTable kView_one = evth_Table(kViewRows_one, &play_FamBusy);
const EvthHandlerTable kCancel_one = evth_Table(kCancelRows_one, &play_FamBusy);
const EvthHandlerTable kBwStop_one = evth_Table(kBwStopRows_one);

}  // namespace

// The three families share their handlers: IDLE B, FILE_PROC B+1, VIEW_PROC B+2, the draw
// cancel wait B+3, CHG B+4, WAIT_FINISH B+5, PROGRESS B+6 and its cancel B+7, ERROR/CERT/SELECT
// dialogs B+8..B+10, the screen fill B+11.
#define PLAY_ONE_FAMILY(B)                                                                              \
    {B, &kIdle_one}, {B + 1, &kFile_one}, {B + 2, &kView_one}, {B + 3, &kCancel_one},                   \
        {B + 4, &play_FamChgState}, {B + 5, &play_FamWaitFinish},                                        \
        {B + 6, &play_FamProgress}, {B + 7, &play_FamProgressCancel}, {B + 8, &play_FamErrorDlg},          \
        {B + 9, &kCert_one}, {B + 10, &play_FamSelectDlg}, {B + 11, &play_FamYuvFill}
const EvthStateRow play_OneStates[] = {
    {7202, &kDetail}, {7203, &kDetail}, {7204, &kDetail},
    PLAY_ONE_FAMILY(7401), PLAY_ONE_FAMILY(7421), PLAY_ONE_FAMILY(7441), {7453, &kBwStop_one},
    {0, nullptr},
};
#undef PLAY_ONE_FAMILY

void play_SetOneFrameMove(int32_t move) { s_one.move = move < 0 ? -1 : move > 0 ? 1 : 0; }

int32_t play_OneFrameDrawStart() {
    view_SetExecutor(PLAY_VIEW_ONE, view_Play_One);
    s_one.draw_result = -1;
    return play_ViewRequest(PLAY_VIEW_ONE, 3);
}
int32_t play_OneFrameDrawResult() { return s_one.draw_result; }

int32_t view_SetYUV_Hist(uint32_t on) {
    DrawOsdCautionReq req{2, static_cast<uint8_t>(on != 0 ? 1 : 0), on != 0 ? hist_yuv_on_done : hist_yuv_off_done};
    if (DRAW_OSD_SetBwCaution(&req) != 0) {
        play_log_err(5, on);
        return 1;
    }
    return 0;
}

bool play_OneFrameHistYuvOff() {
    if (!s_one.hist_yuv) return false;
    view_SetExecutor(PLAY_VIEW_ONE, view_Play_One);
    if (play_ViewRequestAt(PLAY_VIEW_ONE, 16, 3) != 0) {
        s_one.hist_yuv = false;
        return false;
    }
    return true;
}
bool play_OneFrameHistYuvIsOn() { return s_one.hist_yuv; }

void play_OneFrameShowOverlays() {
    // The histogram page's graphs show the companion's histogram of the picture drawn (none
    // for one that could not be drawn).
    if (play_GetOnePlayDispType() == 17 && s_one.draw_result == 0) play_TakeHistogram(play_GetCurObject());
    else play_SetHistogram(0, nullptr);
    // The single image and the review carry the picture's information; the slideshow shows
    // the picture alone.
    uint32_t mcr = app_PlayMng_GetMcrState();
    if (mcr == PLAY_MCR_ONE || mcr == PLAY_MCR_AREV) view_SetOSD_OneFrameResult(play_GetOnePlayDispType(), s_one.draw_result);
    else view_HideOSD_OneFrame();
}
