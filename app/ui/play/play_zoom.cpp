// The zoom view: the current still enlarged over the whole panel, the zoom keys (AEL in,
// the exposure-bias key out) changing the magnification one step and the arrow keys moving
// the visible part. Still play keeps the window inside the picture and answers with the
// step, the edges reached and the navigator's box; with information on the whole picture
// stands small in the corner with a frame round the part on screen. SET, PLAY and MENU go
// back to the screen the zoom was opened from. A panorama is zoomed with the application in
// its panorama type, and the playback type comes back when the zoom is left.
#include <cstring>

#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/playsrv/play_still.h"
#include "app/ui/draw_osd.h"
#include "app/ui/play/play.h"
#include "app/ui/play/play_family.h"
#include "app/ui/play/play_local.h"
#include "platform/bkup/bkup.h"

namespace {

constexpr uint32_t QVT_DISP_ZOOM_INFO_ON_START = 8221;
constexpr uint32_t QVT_DISP_ZOOM_INFO_OFF_START = 8222;
constexpr uint32_t QVT_MOUNT_START_ZOOM = 4023;
constexpr uint32_t QVT_KEY_RMCN_ZOOMOUT_ON = 3711;
constexpr uint32_t QVT_KEY_RMCN_ZOOMOUT_REP = 3712;
constexpr uint32_t QVT_KEY_UP_RIGHT_ON = 3134;
constexpr uint32_t QVT_KEY_UP_RIGHT_REP = 3136;
constexpr uint32_t QVT_KEY_UP_LEFT_ON = 3137;
constexpr uint32_t QVT_KEY_UP_LEFT_REP = 3139;
constexpr uint32_t QVT_KEY_DOWN_RIGHT_ON = 3140;
constexpr uint32_t QVT_KEY_DOWN_RIGHT_REP = 3142;
constexpr uint32_t QVT_KEY_DOWN_LEFT_ON = 3143;
constexpr uint32_t QVT_KEY_DOWN_LEFT_REP = 3145;

constexpr uint32_t PLAY_VIEW_ZOOM = 11;
// The backup item of the horizontal scroll step: 0 and 2 the wide step.
constexpr uint32_t kBkupScrollStep = 0x1100c00;
constexpr int32_t kStepVertical = 128;
constexpr int32_t kStepWide = 512;
constexpr int32_t kStepNarrow = 128;
// The view's private events after the plane's steps: shown, the zoom drawn, a frame edge painted.
constexpr uint8_t kEvShown = 8;
constexpr uint8_t kEvDrawn = 10;
constexpr uint8_t kEvEdge = 20;  // 20..23 the edges, 24 the frame done
constexpr uint8_t kEvDone = 24;
// The layouts of the zoom on the 640 x 480 screen: the magnified picture and the navigator.
constexpr uint16_t kZoomImageRect[4] = {0, 0, 640, 480};
constexpr uint16_t kZoomNaviRect[4] = {472, 344, 144, 108};
constexpr uint32_t kFrameColour = 0x8080EB;  // Y, Cb, Cr packed from the low byte: white
constexpr uint32_t kFrameWidth = 2;
// The application types of the zoom: a panorama's and every other picture's.
constexpr int32_t kZoomAppPanorama = 16;
constexpr int32_t kZoomAppPlay = 2;
constexpr uint8_t kZoomAppRepeat = 4;   // the mode controller's answer: ask again
constexpr uint32_t kZoomAppRepeats = 3;  // then the change counts as failed
constexpr uint32_t kZoomMuteBit = 0x80000000u;

// What the screen asks of still play and what it answered.
struct ZoomRequest {
    uint32_t kind;    // 1 the first request of an image, 2 an update
    uint32_t change;  // 0 image, 1 magnification, 2 position
    int32_t x, y;
    int32_t step;
};
struct ZoomValues {
    ZoomRequest req;
    PlayZoomResult state;  // the last answer
    bool have_state;
    bool initial;      // the next display entry is the first of this zoom
    bool drawing;      // a zoom view request runs
    int32_t draw_result;
    uint32_t edge;     // the frame edge being painted
    uint32_t count_before_delete;  // the card's files before the delete key's dialog; 0 none asked
    PlayZoomPos pos;
    PlayImageRect rects[2];
    bool first_entry;        // the zoom's first picture, or one after a change of screen
    int32_t app_type;        // the application type asked for
    uint32_t app_repeats;    // the answers "ask again" to it
};
ZoomValues s_zoom;

int32_t post_zoom(const EvthContext* ctx, uint32_t event) { return play_Post(ctx, event); }

// ---- the view (tsk_app, the view task's callbacks) --------------------------------------------------

// Still play's client (its task): the picture's result, then the request's end with the report.
void zoom_decode_cb(const PlayClientEvent* e) {
    if (e == nullptr) return;
    if (e->event == PLAY_EVENT_COMP_DRAW && e->slot != nullptr) {
        if (e->slot->result != 0 && s_zoom.draw_result == 0) s_zoom.draw_result = e->slot->result;
        return;
    }
    if (e->event != PLAY_EVENT_COMP && e->event != PLAY_EVENT_CANCEL_END) return;
    if (e->data != nullptr) {
        s_zoom.state = *static_cast<const PlayZoomResult*>(e->data);
        s_zoom.have_state = true;
        // The request follows what the server settled on, so that the next key moves from it.
        if (s_zoom.req.kind == 1 || s_zoom.req.change == 1) s_zoom.req.step = static_cast<int32_t>(s_zoom.state.step);
        if (s_zoom.req.kind == 1 || s_zoom.req.change == 2) {
            s_zoom.req.x = static_cast<int32_t>(s_zoom.state.x);
            s_zoom.req.y = static_cast<int32_t>(s_zoom.state.y);
        }
    } else if (s_zoom.draw_result == 0) {
        s_zoom.draw_result = PLAY_ERR_NG;
    }
    play_ViewResponse(kEvDrawn);
}

int32_t request_zoom() {
    uint16_t width = 640, height = 480;
    uint32_t kind = play_GetOutputSize(&width, &height);
    uint32_t object = play_GetCurObject();
    bool navigator = app_PlayMng_GetZoomDispType() == 1;
    for (uint32_t i = 0; i < 2; ++i) {
        const uint16_t* layout = i == 0 ? kZoomImageRect : kZoomNaviRect;
        PlayImageRect& r = s_zoom.rects[i];
        std::memcpy(r.panel, layout, sizeof r.panel);
        play_ScaleLayoutRect(layout, kind, r.ext);
        r.object = object;
    }
    s_zoom.pos = PlayZoomPos{static_cast<uint32_t>(s_zoom.req.x < 0 ? 0 : s_zoom.req.x),
                             static_cast<uint32_t>(s_zoom.req.y < 0 ? 0 : s_zoom.req.y),
                             static_cast<uint32_t>(s_zoom.req.step < 0 ? 0 : s_zoom.req.step)};
    uint8_t display = 0;
    uint32_t rotate = evth_Stg_GetValue(147, &display) == 0 && display == 2 ? 0 : 1;
    PlayZoomReq req{APP_VIEW, 2, 0, s_zoom.req.kind == 1 ? PLAY_ZOOM_POS_NEW : PLAY_ZOOM_POS_CLIENT, 0,
                    kind == 0 ? rotate : 1, zoom_decode_cb, kind == 0 ? 0u : PLAY_OUTPUT_EXTERNAL, 640, 480, width,
                    height, s_zoom.rects, &s_zoom.pos, navigator ? 2u : 1u};
    s_zoom.draw_result = 0;
    return PLAY_STILL_ReqZoomDecode(&req);
}

int32_t edge_done(uint32_t*, uint32_t, uint32_t, uint32_t) {
    play_ViewResponse(static_cast<uint8_t>(kEvEdge + s_zoom.edge + 1));
    return 0;
}

// One edge of the frame round the navigator's box, painted into the image plane of the panel.
int32_t paint_edge(uint32_t edge) {
    const uint32_t* box = s_zoom.state.box;
    uint32_t x = box[0], y = box[1], w = box[2], h = box[3];
    if (w < 2 * kFrameWidth || h < 2 * kFrameWidth || x + w > 640 || y + h > 480) return 1;
    DrawOsdYuvRect r{};
    switch (edge) {
        case 0: r = {uint16_t(x), uint16_t(y), uint16_t(w), uint16_t(kFrameWidth), 640, 480}; break;
        case 1: r = {uint16_t(x), uint16_t(y + h - kFrameWidth), uint16_t(w), uint16_t(kFrameWidth), 640, 480}; break;
        case 2: r = {uint16_t(x), uint16_t(y), uint16_t(kFrameWidth), uint16_t(h), 640, 480}; break;
        default: r = {uint16_t(x + w - kFrameWidth), uint16_t(y), uint16_t(kFrameWidth), uint16_t(h), 640, 480}; break;
    }
    s_zoom.edge = edge;
    DrawOsdPaintReq req{1, 1, 1, &r, &r, kFrameColour, edge_done};
    return DRAW_OSD_PaintYuv(&req) == 0 ? 0 : 1;
}

// ---- the information over the magnified picture ------------------------------------------------------

constexpr const char* kZoomLayout = "_qvroot.playmode.play_layouts.layoutzoom";
constexpr const char* kZoomKeyGuide = "_qvroot.playmode.play_layouts.layoutzoom.KeyGuide";
constexpr uint16_t kStrBack_zoom = 702, kStrDelete_zoom = 710;

struct ZoomOsd {
    uint32_t total, battery, nocard;  // registered once
    uint32_t caps[2], texts[2];
};
ZoomOsd s_zoom_osd;

void register_zoom_osd() {
    if (s_zoom_osd.total != 0) return;
    s_zoom_osd.total = play_RegisterStagePath(kZoomLayout, "Total");
    s_zoom_osd.battery = play_RegisterStagePath(kZoomLayout, "Battery");
    s_zoom_osd.nocard = play_RegisterStagePath(kZoomLayout, "NoCard");
    view_RegisterKeyGuide(kZoomLayout, 2, s_zoom_osd.caps, s_zoom_osd.texts);
}

QvEngineObject* zoom_root() { return QvEngineContext_GetRoot(APP_GetCurrentContext()); }

}  // namespace

// With information (display type 1): the picture's place, "No card" without the card's
// information, the battery, an arrow at each side the picture goes on beyond the part shown,
// and the key guide; without (0): the battery alone.
int32_t view_SetOSD_Zoom(uint32_t disp_type, uint32_t edges, bool edges_known) {
    QvEngineObject* root = zoom_root();
    if (root == nullptr) return 1;
    register_zoom_osd();
    bool info = disp_type == 1;
    uint32_t object = play_GetCurObject();
    char number[16] = " ";
    char place[24] = " ";
    if (info && play_GetObjectInfo(object) != nullptr) view_OneFrameNumberTexts(object, number, sizeof number, place, sizeof place);
    bool media_info = APP_IsNoMediaInfo();
    int32_t result = play_PutStageText(root, s_zoom_osd.total, place);
    result |= play_PutStageText(root, s_zoom_osd.nocard, info && !media_info ? "No card" : " ");
    result |= view_PutBatteryText(root, s_zoom_osd.battery);
    struct Arrow {
        const char* path;
        uint32_t edge;
    };
    static constexpr Arrow kArrows[4] = {
        {"_qvroot.playmode.play_layouts.layoutzoom.ArrowTop", PLAY_ZOOM_EDGE_TOP},
        {"_qvroot.playmode.play_layouts.layoutzoom.ArrowBottom", PLAY_ZOOM_EDGE_BOTTOM},
        {"_qvroot.playmode.play_layouts.layoutzoom.ArrowLeft", PLAY_ZOOM_EDGE_LEFT},
        {"_qvroot.playmode.play_layouts.layoutzoom.ArrowRight", PLAY_ZOOM_EDGE_RIGHT},
    };
    for (const Arrow& a : kArrows) result |= play_ShowStageObject(root, a.path, info && edges_known && (edges & a.edge) == 0);
    // MENU (as SET and PLAY) goes back; DEL deletes the picture, not without a card.
    static const char* const kCaps[2] = {"MENU", "DEL"};
    const uint16_t ids[2] = {kStrBack_zoom, play_IsNoMedium() ? PLAY_KEYGUIDE_NONE : kStrDelete_zoom};
    const PlayKeyGuideOsd guide{kZoomKeyGuide, 2, s_zoom_osd.caps, s_zoom_osd.texts};
    result |= view_PutKeyGuide(root, guide, kCaps, ids, info);
    result |= play_ShowStageObject(root, kZoomLayout, true);
    return result != 0 ? 1 : 0;
}

void view_HideOSD_Zoom() {
    QvEngineObject* root = zoom_root();
    if (root != nullptr && play_ShowStageObject(root, kZoomLayout, false) != 0) play_log_err(5, 0);
}

namespace {

int32_t zoom_drawn() {
    view_ResumeDraw(false);
    return 0;
}

// The information once the picture is drawn (none over a picture that could not be drawn).
void zoom_show_overlays() {
    if (s_zoom.draw_result == 0 && view_SetOSD_Zoom(app_PlayMng_GetZoomDispType(), s_zoom.state.edges, s_zoom.have_state) != 0) {
        play_log_err(5, kEvDone);
    }
}

bool frame_wanted() {
    uint16_t width = 640, height = 480;
    return app_PlayMng_GetZoomDispType() == 1 && play_GetOutputSize(&width, &height) == 0 && s_zoom.draw_result == 0;
}

int32_t view_Play_Zoom(void* data) {
    uint8_t event = play_ViewEvent(data);
    int32_t plane = play_ViewPlaneStep(event);
    if (plane >= 0) return plane;
    switch (event) {
        case kEvShown:
            if (request_zoom() != 0) {
                play_log_err(5, kEvShown);
                s_zoom.draw_result = PLAY_ERR_NG;
                view_ResumeDraw(false);
                return 0;
            }
            return 2;
        case kEvDrawn:
            if (frame_wanted() && paint_edge(0) == 0) return 2;
            return zoom_drawn();
        case kEvEdge + 1: case kEvEdge + 2: case kEvEdge + 3:
            if (paint_edge(event - kEvEdge) == 0) return 2;
            play_log_err(5, event);
            return zoom_drawn();
        case kEvDone:
            return zoom_drawn();
        default: play_log_err(19, event); return 1;
    }
}

// ---- entries and steps ----------------------------------------------------------------------------

int32_t evth_play_lev2_zom_top_entry(const EvthContext* ctx) {
    play_log_in(90, "evth_play_lev2_zom_top_entry");
    play_RecordState(ctx);
    s_zoom.initial = true;
    s_zoom.first_entry = true;
    uint32_t type = app_PlayMng_GetZoomDispType();
    if (type > 1) play_log_err(19, type);
    return post_zoom(ctx, type == 0 ? QVT_DISP_ZOOM_INFO_OFF_START : QVT_DISP_ZOOM_INFO_ON_START);
}

int32_t evth_play_lev2_zom_play_cmn_top_entry(const EvthContext* ctx) {
    uint32_t state = ctx != nullptr && ctx->param_count > 1 ? static_cast<uint32_t>(ctx->params[1]) : 0;
    play_SetdispTypeZoomPlay(state == 7221 || state == 7254 ? 0 : 1);
    app_PlayMng_SetLev2State(state);
    if (s_zoom.initial) {
        s_zoom.initial = false;
        s_zoom.req = ZoomRequest{1, 0, 0, 0, 0};
        s_zoom.state = PlayZoomResult{};
        s_zoom.have_state = false;
    }
    return post_zoom(ctx, QVT_FILE_PROC_START);
}

// The result of the mode controller's answer {application type, result}.
uint8_t zoom_app_result(const EvthContext* ctx) {
    return ctx != nullptr && ctx->event_data != nullptr ? ctx->event_data[1] : 1;
}
int32_t zoom_request_app(int32_t type) {
    s_zoom.app_type = type;
    return evth_Mode_ReqChangeApp(type, 0);
}
// An answer "ask again" asks again, at most a few times; true when the request went out.
bool zoom_app_again(uint8_t result) {
    if (result != kZoomAppRepeat || s_zoom.app_repeats >= kZoomAppRepeats) return false;
    ++s_zoom.app_repeats;
    return zoom_request_app(s_zoom.app_type) == 0;
}

// The picture is zoomed in the application type its size asks for: a panorama in the
// panorama type (muting the panel while the application changes, on the zoom's first
// picture), any other in the playback type; the answer comes in the file step.
int32_t zoom_change_app(const EvthContext* ctx) {
    int32_t type = kZoomAppPlay;
    if (play_GetPanoramaSizeClass() != 0) {
        if (s_zoom.first_entry) APP_SetScreenStateBit(kZoomMuteBit, 1);
        type = kZoomAppPanorama;
    }
    s_zoom.first_entry = true;
    s_zoom.app_repeats = 0;
    if (zoom_request_app(type) == 0) return 0;
    play_log_err(10, static_cast<uint32_t>(type));
    *play_FamPending() = PlayPending{0, 14};
    return post_zoom(ctx, QVT_WAIT_FINISH);
}

int32_t go_dialog(const EvthContext* ctx, uint32_t dialog_kind) {
    play_SetDlgKind(dialog_kind);
    *play_FamPending() = PlayPending{0, 25};
    return post_zoom(ctx, QVT_WAIT_FINISH);
}

int32_t evth_play_zoom_fileProc_entry(const EvthContext* ctx) {
    play_RecordState(ctx);
    uint32_t before = s_zoom.count_before_delete;
    s_zoom.count_before_delete = 0;
    if (play_LoadCurrentImageInfo() != 0) return go_dialog(ctx, play_GetDlgKind());
    if (play_GetInfo()->count == 0) return go_dialog(ctx, 2);
    // After a deletion the single image shows the picture that is current now.
    if (play_GetDriveInfo()->totalFileNum < before) return evth_play_cmn_GoChgStateProc(ctx, 14);
    return zoom_change_app(ctx);
}

// A step's answer from the file server (the image moved under the zoom, a deletion).
int32_t evth_play_zoom_fileProc_finSetObjNo(const EvthContext* ctx) {
    uint32_t result = play_AnswerResult(ctx);
    if (play_IsCardErrorAnswer(result)) return go_dialog(ctx, 7);
    if (result == 2 || result == 4) {
        // The server could not move: the picture on screen stays.
        play_log_err(103, result);
        return post_zoom(ctx, QVT_IDLE_START);
    }
    return zoom_change_app(ctx);
}

// The file step's application change: done draws, "ask again" asks a few times more, and
// anything else goes back to the single image.
int32_t evth_play_zoom_fileProc_appChgFin(const EvthContext* ctx) {
    uint8_t result = zoom_app_result(ctx);
    if (result == 0) {
        if (play_FamPending()->type != 0) return post_zoom(ctx, QVT_WAIT_FINISH);
        return post_zoom(ctx, QVT_VIEW_PROC_START);
    }
    if (zoom_app_again(result)) return 0;
    play_log_err(10, result);
    *play_FamPending() = PlayPending{0, 14};
    return post_zoom(ctx, QVT_WAIT_FINISH);
}

int32_t evth_play_zoom_drawProc_entry(const EvthContext* ctx) {
    play_RecordState(ctx);
    view_SetExecutor(PLAY_VIEW_ZOOM, view_Play_Zoom);
    s_zoom.drawing = true;
    if (play_ViewRequest(PLAY_VIEW_ZOOM, 7) != 0) {
        s_zoom.drawing = false;
        play_log_err(5, PLAY_VIEW_ZOOM);
        return post_zoom(ctx, QVT_IDLE_START);
    }
    return 0;
}

int32_t evth_play_zoom_drawProc_finDraw(const EvthContext* ctx) {
    s_zoom.drawing = false;
    zoom_show_overlays();
    if (s_zoom.draw_result != 0) {
        play_log_inf("pImage->result =", static_cast<uint32_t>(s_zoom.draw_result));
        return go_dialog(ctx, 6);
    }
    if (play_FamPending()->type != 0) return post_zoom(ctx, QVT_WAIT_FINISH);
    return post_zoom(ctx, QVT_IDLE_START);
}

// A draw cancelled by a battery event: the same view again once it has ended.
int32_t evth_play_zoom_drawCancel_entry(const EvthContext* ctx) {
    play_RecordState(ctx);
    if (!s_zoom.drawing) return post_zoom(ctx, QVT_FILE_PROC_START);
    return 0;
}
int32_t evth_play_zoom_drawCancel_fin(const EvthContext* ctx) {
    s_zoom.drawing = false;
    return post_zoom(ctx, QVT_FILE_PROC_START);
}

// ---- keys ------------------------------------------------------------------------------------------

int32_t redraw_with(const EvthContext* ctx, uint32_t change) {
    s_zoom.req.kind = 2;
    s_zoom.req.change = change;
    return post_zoom(ctx, QVT_VIEW_PROC_START);
}

int32_t evth_play_zoom_pushZoomIn(const EvthContext* ctx) {
    APP_SetBeep(27, 8);
    s_zoom.req.step = static_cast<int32_t>(s_zoom.state.step) + 1;
    return redraw_with(ctx, 1);
}

int32_t evth_play_zoom_pushZoomOut(const EvthContext* ctx) {
    APP_SetBeep(27, 9);
    if (s_zoom.state.step == 0) return 0;
    s_zoom.req.step = static_cast<int32_t>(s_zoom.state.step) - 1;
    return redraw_with(ctx, 1);
}

// The move keys: {vertical, horizontal} in -1, 0, +1; the edges reached hold that part back.
int32_t move_zoom(const EvthContext* ctx, int32_t vertical, int32_t horizontal) {
    int32_t h = Bkup_read(kBkupScrollStep);
    int32_t step_h = h == 0 || h == 2 ? kStepWide : kStepNarrow;
    uint32_t edges = s_zoom.state.edges;
    int32_t dy = 0, dx = 0;
    if (vertical < 0 && (edges & PLAY_ZOOM_EDGE_TOP) == 0) dy = -kStepVertical;
    if (vertical > 0 && (edges & PLAY_ZOOM_EDGE_BOTTOM) == 0) dy = kStepVertical;
    if (horizontal < 0 && (edges & PLAY_ZOOM_EDGE_LEFT) == 0) dx = -step_h;
    if (horizontal > 0 && (edges & PLAY_ZOOM_EDGE_RIGHT) == 0) dx = step_h;
    int32_t x = static_cast<int32_t>(s_zoom.state.x) + dx;
    int32_t y = static_cast<int32_t>(s_zoom.state.y) + dy;
    s_zoom.req.x = x < 0 ? 0 : x;
    s_zoom.req.y = y < 0 ? 0 : y;
    s_zoom.req.step = static_cast<int32_t>(s_zoom.state.step);
    return redraw_with(ctx, 2);
}
int32_t key_up_zoom(const EvthContext* ctx) { APP_SetBeep(27, 4); return move_zoom(ctx, -1, 0); }
int32_t key_down_zoom(const EvthContext* ctx) { APP_SetBeep(27, 5); return move_zoom(ctx, +1, 0); }
int32_t key_left_zoom(const EvthContext* ctx) { APP_SetBeep(27, 6); return move_zoom(ctx, 0, -1); }
int32_t key_right_zoom(const EvthContext* ctx) { APP_SetBeep(27, 7); return move_zoom(ctx, 0, +1); }
int32_t key_up_right(const EvthContext* ctx) { return move_zoom(ctx, -1, +1); }
int32_t key_up_left(const EvthContext* ctx) { return move_zoom(ctx, -1, -1); }
int32_t key_down_right(const EvthContext* ctx) { return move_zoom(ctx, +1, +1); }
int32_t key_down_left(const EvthContext* ctx) { return move_zoom(ctx, +1, -1); }

// Back to the screen the zoom was opened from: the index, else the single image.
uint32_t return_change() {
    uint32_t from = play_GetPlayState();
    if (from == PLAY_MCR_IDX) return 15;
    if (from != PLAY_MCR_ONE && from != PLAY_MCR_PANORAMA) play_log_err(19, from);
    return 14;
}
int32_t evth_play_zoom_pushPlayKey(const EvthContext* ctx) {
    APP_SetBeep(27, 0);
    return evth_play_cmn_GoChgStateProc(ctx, return_change());
}

int32_t evth_play_zoom_pushDelKey(const EvthContext* ctx) {
    if (play_IsNoMedium()) return 0;
    APP_SetBeep(27, 2);
    if (play_IsSelecting() || play_IsPrintSelecting()) return 0;
    s_zoom.count_before_delete = play_GetDriveInfo()->totalFileNum;
    return evth_play_delete_OperateOneDelete(ctx);
}

// The display key turns the navigator on and off and draws again at the same place.
int32_t evth_play_zoom_pushDispKey(const EvthContext* ctx) {
    APP_SetBeep(19, 4);
    play_SetNextDispType(PLAY_MCR_ZOOM);
    s_zoom.req.step = static_cast<int32_t>(s_zoom.state.step);
    return redraw_with(ctx, 0);
}

int32_t evth_play_zoom_pushFnKey(const EvthContext* ctx) { return evth_play_cmn_fnKey(ctx); }

// ---- leaving -----------------------------------------------------------------------------------------

// The change itself; the slideshow, the rotation and the playback dialog start on a muted panel.
int32_t evth_play_zoom_chgStateProc_entry(const EvthContext* ctx) {
    view_HideOSD_Zoom();
    uint32_t type = play_GetChgStateType();
    if (type == 19 || type == 17 || type == 25) {
        play_log_inf("MUTE", type);
        view_SuspendDraw();
        APP_SetScreenStateBit(kZoomMuteBit, 1);
    }
    return evth_play_cmn_chgStateProc_entry(ctx);
}

// Leaving a panorama's zoom the playback type comes back first.
int32_t evth_play_zoom_chgState_entry(const EvthContext* ctx) {
    s_zoom.first_entry = true;
    play_RecordState(ctx);
    if (play_GetPanoramaSizeClass() == 0) return evth_play_zoom_chgStateProc_entry(ctx);
    APP_SetScreenStateBit(kZoomMuteBit, 1);
    s_zoom.app_repeats = 0;
    if (zoom_request_app(kZoomAppPlay) == 0) return 0;
    play_log_err(10, kZoomAppPlay);
    play_RaiseChgStateType(14);
    return evth_play_zoom_chgStateProc_entry(ctx);
}

// A change that failed leaves for the single image, unless the change asked for weighs more
// (the power switch, USB, the card).
int32_t evth_play_zoom_chgState_appChgFin(const EvthContext* ctx) {
    s_zoom.first_entry = true;
    uint8_t result = zoom_app_result(ctx);
    if (result != 0) {
        if (zoom_app_again(result)) return 0;
        play_log_err(10, result);
        play_RaiseChgStateType(14);
    }
    return evth_play_zoom_chgStateProc_entry(ctx);
}

// A battery change draws the same view again.
int32_t evth_play_zoom_chgBat(const EvthContext* ctx) {
    s_zoom.first_entry = false;
    s_zoom.req.step = static_cast<int32_t>(s_zoom.state.step);
    s_zoom.req.x = static_cast<int32_t>(s_zoom.state.x);
    s_zoom.req.y = static_cast<int32_t>(s_zoom.state.y);
    s_zoom.req.change = 0;
    return post_zoom(ctx, QVT_FILE_PROC_START);
}
int32_t evth_play_zoom_chgBat_busy(const EvthContext* ctx) { return post_zoom(ctx, QVT_VIEW_PROC_CANCEL); }

// The remote's index key: the index, without a card the no-card refusal, nothing while choosing
// pictures to print; its rotate key and Fn without a card refused too.
int32_t evth_play_zoom_pushIndexKey(const EvthContext* ctx) {
    if (play_IsNoMedium()) return evth_play_cmn_NoCard_pushInvKey(ctx);
    if (play_IsPrintSelecting()) return 0;
    return evth_play_cmn_GoChgStateProc(ctx, 15);
}
int32_t evth_play_zoom_pushRotateKey(const EvthContext* ctx) {
    if (play_IsNoMedium()) return evth_play_cmn_NoCard_pushInvKey(ctx);
    return evth_play_zoom_pushFnKey(ctx);
}
// A mount that starts while the zoom reads or draws waits for the step, then opens the dialog.
int32_t evth_play_zoom_mount_cancel(const EvthContext* ctx) {
    return evth_play_cmn_drv_mount_cancel(ctx, play_FamPending());
}
// The HDMI output's requests read and draw the view again.
int32_t evth_play_zoom_hdmi(const EvthContext* ctx) { return evth_play_zoom_chgBat(ctx); }

const EvthHandlerRow kTopRows_zoom[] = {{EVTH_EVENT_STATE_ENTRY, evth_play_lev2_zom_top_entry}};
const EvthHandlerRow kDispRows_zoom[] = {{EVTH_EVENT_STATE_ENTRY, evth_play_lev2_zom_play_cmn_top_entry}};
const EvthHandlerRow kIdleRows_zoom[] = {
    {EVTH_EVENT_STATE_ENTRY, play_IdleRedrawEntry},
    {QVT_KEY_AEL_ON, evth_play_zoom_pushZoomIn},          {QVT_KEY_AEL_REP, evth_play_zoom_pushZoomIn},
    {QVT_KEY_RMCN_ZOOMIN_ON, evth_play_zoom_pushZoomIn},  {QVT_KEY_RMCN_ZOOMIN_REP, evth_play_zoom_pushZoomIn},
    {QVT_KEY_EV_ON, evth_play_zoom_pushZoomOut},          {QVT_KEY_EV_REP, evth_play_zoom_pushZoomOut},
    {QVT_KEY_RMCN_ZOOMOUT_ON, evth_play_zoom_pushZoomOut}, {QVT_KEY_RMCN_ZOOMOUT_REP, evth_play_zoom_pushZoomOut},
    {QVT_KEY_UP_ON, key_up_zoom},                         {QVT_KEY_UP_REP, key_up_zoom},
    {QVT_KEY_DOWN_ON, key_down_zoom},                     {QVT_KEY_DOWN_REP, key_down_zoom},
    {QVT_KEY_LEFT_ON, key_left_zoom},                     {QVT_KEY_LEFT_REP, key_left_zoom},
    {QVT_KEY_RIGHT_ON, key_right_zoom},                   {QVT_KEY_RIGHT_REP, key_right_zoom},
    {QVT_KEY_UP_RIGHT_ON, key_up_right},                  {QVT_KEY_UP_RIGHT_REP, key_up_right},
    {QVT_KEY_UP_LEFT_ON, key_up_left},                    {QVT_KEY_UP_LEFT_REP, key_up_left},
    {QVT_KEY_DOWN_RIGHT_ON, key_down_right},              {QVT_KEY_DOWN_RIGHT_REP, key_down_right},
    {QVT_KEY_DOWN_LEFT_ON, key_down_left},                {QVT_KEY_DOWN_LEFT_REP, key_down_left},
    {QVT_KEY_SET, evth_play_zoom_pushPlayKey},            {QVT_KEY_PLAY, evth_play_zoom_pushPlayKey},
    {QVT_KEY_MENU, evth_play_zoom_pushPlayKey},           {QVT_KEY_DEL, evth_play_zoom_pushDelKey},
    {QVT_KEY_DISP, evth_play_zoom_pushDispKey},           {QVT_KEY_FUNC, evth_play_zoom_pushRotateKey},
    {QVT_BATTERY_PREEND, evth_play_zoom_chgBat},          {QVT_BATTERY_CHANGE, evth_play_zoom_chgBat},
    {QVT_KEY_RMCN_SLIDESHOW, evth_play_cmn_slideshowKey},
    // The grip's zoom keys and the front dial magnify as the main ones.
    {3611, evth_play_zoom_pushZoomIn},                    {3613, evth_play_zoom_pushZoomIn},
    {3401, evth_play_zoom_pushZoomIn},                    {3621, evth_play_zoom_pushZoomOut},
    {3623, evth_play_zoom_pushZoomOut},                   {3402, evth_play_zoom_pushZoomOut},
    {3703, evth_Nothing},                                 {3704, evth_play_cmn_histgramKey},
    {3705, evth_play_zoom_pushIndexKey},                  {3706, evth_play_zoom_pushRotateKey},
    {3766, evth_play_cmn_slideshowKey},                   {3776, evth_play_cmn_slideshowKey},
    {3805, evth_play_zoom_chgBat},                        {3806, evth_play_zoom_chgBat},
    {4181, evth_play_zoom_hdmi},                          {4182, evth_play_zoom_hdmi},
    // A mount's start opens the access dialog; the television's menus and content menu as in
    // the single image.
    {QVT_MOUNT_START_ZOOM, evth_play_cmn_drv_mount},
    {3761, evth_play_cec_key_menu},                       {3762, evth_play_cec_key_menu},
    {3763, evth_play_cec_key_index},
};
const EvthHandlerRow kFileRows_zoom[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_zoom_fileProc_entry},
    {QVT_FILESRV_COMP, evth_play_zoom_fileProc_finSetObjNo},
    {QVT_APP_CHG_FIN, evth_play_zoom_fileProc_appChgFin}, {QVT_MOUNT_START_ZOOM, evth_play_zoom_mount_cancel}};
const EvthHandlerRow kDrawRows_zoom[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_zoom_drawProc_entry}, {QVT_DRAW_FINISH, evth_play_zoom_drawProc_finDraw},
    {QVT_BATTERY_PREEND, evth_play_zoom_chgBat_busy},        {QVT_BATTERY_CHANGE, evth_play_zoom_chgBat_busy},
    {3805, evth_play_zoom_chgBat_busy},                      {3806, evth_play_zoom_chgBat_busy},
    {QVT_MOUNT_START_ZOOM, evth_play_zoom_mount_cancel}};
const EvthHandlerRow kChgRows_zoom[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_zoom_chgState_entry}, {QVT_APP_CHG_FIN, evth_play_zoom_chgState_appChgFin}};
const EvthHandlerRow kCancelRows_zoom[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_zoom_drawCancel_entry}, {QVT_DRAW_FINISH, evth_play_zoom_drawCancel_fin}};

const EvthHandlerTable kTop_zoom = evth_Table(kTopRows_zoom);
const EvthHandlerTable kDisp_zoom = evth_Table(kDispRows_zoom);
const EvthHandlerTable kIdle_zoom = evth_Table(kIdleRows_zoom, &play_CmnIdleTbl);
const EvthHandlerTable kFile_zoom = evth_Table(kFileRows_zoom, &play_FamBusy);
const EvthHandlerTable kDraw_zoom = evth_Table(kDrawRows_zoom, &play_FamBusy);
const EvthHandlerTable kCancel_zoom = evth_Table(kCancelRows_zoom, &play_FamBusy);
const EvthHandlerTable kChg_zoom = evth_Table(kChgRows_zoom);

// ---- the review's zoom: the shot just taken, magnified without leaving the review --------------

int32_t arevzom_file_entry(const EvthContext* ctx) {
    play_RecordState(ctx);
    return post_zoom(ctx, QVT_VIEW_PROC_START);
}

int32_t evth_play_arevzom_drawProc_fin(const EvthContext* ctx) {
    s_zoom.drawing = false;
    zoom_show_overlays();
    PlayPending* pending = play_ArevPending();
    if (s_zoom.draw_result != 0) {
        play_log_inf("func = evth_play_arevzom_drawProc_fin, play result = ", static_cast<uint32_t>(s_zoom.draw_result));
        play_SetDlgKind(6);
        *pending = PlayPending{0, 25};
        return post_zoom(ctx, QVT_WAIT_FINISH);
    }
    if (pending->type != 0) return post_zoom(ctx, QVT_WAIT_FINISH);
    return post_zoom(ctx, QVT_IDLE_START);
}
// A draw that could not be asked for leaves the review's zoom through the playback dialog.
int32_t evth_play_arevzom_drawProc_entry(const EvthContext* ctx) {
    play_RecordState(ctx);
    view_SetExecutor(PLAY_VIEW_ZOOM, view_Play_Zoom);
    s_zoom.drawing = true;
    s_zoom.draw_result = 0;
    if (play_ViewRequest(PLAY_VIEW_ZOOM, 7) != 0) {
        play_log_err(5, PLAY_VIEW_ZOOM);
        s_zoom.draw_result = PLAY_ERR_NG;
        return evth_play_arevzom_drawProc_fin(ctx);
    }
    return 0;
}

// SET, MENU and PLAY end the review in the single image; the remote's histogram key there with
// the histogram.
int32_t evth_play_arevzom_pushPlayKey(const EvthContext* ctx) {
    APP_SetBeep(19, 0);
    return evth_play_cmn_GoChgStateProc(ctx, 14);
}
int32_t evth_play_arevzom_histgramKey(const EvthContext* ctx) {
    APP_SetBeep(19, 11);
    play_SetdispTypeOnePlay(17);
    return evth_play_cmn_GoChgStateProc(ctx, 14);
}
int32_t zoom_out_repeat(const EvthContext* ctx) {
    if (s_zoom.state.step == 0) return 0;
    s_zoom.req.step = static_cast<int32_t>(s_zoom.state.step) - 1;
    return redraw_with(ctx, 1);
}

int32_t arevzom_refuse(const EvthContext* ctx) { return APP_GetMountType() == 0 ? evth_play_cmn_NoCard_pushInvKey(ctx) : 0; }

const EvthHandlerRow kArevIdleRows_zoom[] = {
    {EVTH_EVENT_STATE_ENTRY, play_IdleRedrawEntry},
    {QVT_KEY_AEL_ON, evth_play_zoom_pushZoomIn},          {QVT_KEY_AEL_REP, evth_play_zoom_pushZoomIn},
    {3611, evth_play_zoom_pushZoomIn},                    {3613, evth_play_zoom_pushZoomIn},
    {QVT_KEY_RMCN_ZOOMIN_ON, evth_play_zoom_pushZoomIn},  {QVT_KEY_RMCN_ZOOMIN_REP, evth_play_zoom_pushZoomIn},
    {3401, evth_play_zoom_pushZoomIn},
    {QVT_KEY_EV_ON, evth_play_zoom_pushZoomOut},          {3621, evth_play_zoom_pushZoomOut},
    {QVT_KEY_RMCN_ZOOMOUT_ON, evth_play_zoom_pushZoomOut}, {3402, evth_play_zoom_pushZoomOut},
    {QVT_KEY_EV_REP, zoom_out_repeat},                    {3623, zoom_out_repeat},
    {QVT_KEY_RMCN_ZOOMOUT_REP, zoom_out_repeat},
    {QVT_KEY_UP_ON, key_up_zoom},                         {QVT_KEY_UP_REP, key_up_zoom},
    {QVT_KEY_DOWN_ON, key_down_zoom},                     {QVT_KEY_DOWN_REP, key_down_zoom},
    {QVT_KEY_LEFT_ON, key_left_zoom},                     {QVT_KEY_LEFT_REP, key_left_zoom},
    {QVT_KEY_RIGHT_ON, key_right_zoom},                   {QVT_KEY_RIGHT_REP, key_right_zoom},
    {QVT_KEY_UP_RIGHT_ON, key_up_right},                  {QVT_KEY_UP_RIGHT_REP, key_up_right},
    {QVT_KEY_UP_LEFT_ON, key_up_left},                    {QVT_KEY_UP_LEFT_REP, key_up_left},
    {QVT_KEY_DOWN_RIGHT_ON, key_down_right},              {QVT_KEY_DOWN_RIGHT_REP, key_down_right},
    {QVT_KEY_DOWN_LEFT_ON, key_down_left},                {QVT_KEY_DOWN_LEFT_REP, key_down_left},
    {QVT_KEY_SET, evth_play_arevzom_pushPlayKey},         {QVT_KEY_PLAY, evth_play_arevzom_pushPlayKey},
    {QVT_KEY_MENU, evth_play_arevzom_pushPlayKey},        {3704, evth_play_arevzom_histgramKey},
    {4023, evth_play_cmn_drv_mount},
    // The index, rotation and slideshow keys of the remote and the television are refused:
    // without a card (the review's zoom is the zoom of a review without one) with its dialog.
    {3705, arevzom_refuse}, {3706, arevzom_refuse}, {QVT_KEY_RMCN_SLIDESHOW, arevzom_refuse}, {3763, arevzom_refuse},
    {3766, arevzom_refuse}, {3776, arevzom_refuse},
};
const EvthHandlerRow kArevFileRows_zoom[] = {{EVTH_EVENT_STATE_ENTRY, arevzom_file_entry}};
const EvthHandlerRow kArevDrawRows_zoom[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_arevzom_drawProc_entry}, {QVT_DRAW_FINISH, evth_play_arevzom_drawProc_fin}};

}  // namespace

// Both working families of the zoom share the tables: idle B, file B+1, draw B+2, draw
// cancel B+3, change B+4, wait B+5, progress B+6 and its cancel B+7, dialogs B+8..B+10, the
// screen fill B+11.
#define PLAY_ZOOM_FAMILY(B)                                                                                      \
    {B, &kIdle_zoom}, {B + 1, &kFile_zoom}, {B + 2, &kDraw_zoom}, {B + 3, &kCancel_zoom},                         \
        {B + 4, &kChg_zoom}, {B + 5, &play_FamWaitFinish}, {B + 6, &play_FamProgress},                            \
        {B + 7, &play_FamProgressCancel}, {B + 8, &play_FamErrorDlg}, {B + 9, &play_FamCertDlg},                  \
        {B + 10, &play_FamSelectDlg}, {B + 11, &play_FamYuvFill}
const EvthStateRow play_ZoomStates[] = {
    {7220, &kTop_zoom}, {7221, &kDisp_zoom}, {7222, &kDisp_zoom}, {7254, &kDisp_zoom}, {7255, &kDisp_zoom},
    PLAY_ZOOM_FAMILY(7521), PLAY_ZOOM_FAMILY(7541), {0, nullptr},
};
#undef PLAY_ZOOM_FAMILY

const EvthHandlerTable play_ArevZoomIdle = evth_Table(kArevIdleRows_zoom, &play_CmnIdleTbl);
const EvthHandlerTable play_ArevZoomFile = evth_Table(kArevFileRows_zoom, &play_ArevBusy);
const EvthHandlerTable play_ArevZoomDraw = evth_Table(kArevDrawRows_zoom, &play_ArevBusy);

// The review's zoom opens on the whole shot: the page of information its display type names.
int32_t play_ArevZoomStart(const EvthContext* ctx) {
    s_zoom.initial = false;
    s_zoom.req = ZoomRequest{1, 0, 0, 0, 0};
    s_zoom.state = PlayZoomResult{};
    s_zoom.have_state = false;
    uint32_t type = app_PlayMng_GetZoomDispType();
    if (type > 1) play_log_err(19, type);
    return post_zoom(ctx, type == 0 ? QVT_DISP_ZOOM_INFO_OFF_START : QVT_DISP_ZOOM_INFO_ON_START);
}

void play_ScaleLayoutRect(const uint16_t in[4], uint32_t kind, uint16_t out[4]) {
    if (kind == 2 || kind == 4) {
        out[0] = static_cast<uint16_t>(in[0] * 3);
        out[1] = static_cast<uint16_t>(in[1] * 9 / 4);
        out[2] = static_cast<uint16_t>(in[2] * 3);
        out[3] = static_cast<uint16_t>(in[3] * 9 / 4);
    } else {
        std::memcpy(out, in, 4 * sizeof(uint16_t));
    }
}
