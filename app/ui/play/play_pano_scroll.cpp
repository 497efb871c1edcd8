// The panorama scroll: a panorama picture scrolled through a 1920 x 1080 window on the panel
// or the external output, in the direction it was shot, paused and resumed with SET, its
// number, place, date and battery and a position mark over it. The application runs in its
// panorama type (16) while it scrolls; still play's scroll steps (open, decode, run, stop,
// close) move the picture, and their answers come back as scene events.
//
// The states: the top 7256 / 7320, then 8201 the change to the panorama type and the scroll's
// preparation, 8202 the hand-over, 8203 the decode, 8204 the run's start or resume, 8205
// scrolling, 8206 paused, 8207 the end and the change back, 8208-8210 the error, confirm and
// select dialogs, 8211 the progress, 8214 the dialog of a picture that cannot be scrolled,
// 8215 the change of screen. The scenario maps the screen's own events onto them: 8350 -> 8202,
// 8351 -> 8203, 8352 -> 8204, 8353 -> 8205, 8354 -> 8206, 8355 -> 8207, 8365 -> 8214 and the
// change event (8308) -> 8215; 8356, 8357 and the answers 8358-8364 are handled where they
// arrive. Everything runs in tsk_app but the scroll client (tsk_play), which only posts.
#include <cstdio>
#include <cstring>

#include "app/core/app/app.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/evnt/evnt_mgr.h"
#include "app/playsrv/play_still.h"
#include "app/ui/dlg.h"
#include "app/ui/draw_osd.h"
#include "app/ui/play/play.h"
#include "app/ui/play/play_family.h"
#include "app/ui/play/play_local.h"
#include "platform/bytes/byte_order.h"

namespace {

// ---- states and events ---------------------------------------------------------------------------

constexpr uint32_t kPanoTopState = 7256, kPanoTop3DState = 7320;
constexpr uint32_t kPanoPrepare = 8201, kPanoHandOver = 8202, kPanoDecode = 8203, kPanoRun = 8204, kPanoScrolling = 8205,
                   kPanoPaused = 8206, kPanoEnd = 8207, kPanoErrorDlg = 8208, kPanoCertDlg = 8209, kPanoSelectDlg = 8210,
                   kPanoProgress = 8211, kPanoEndDlg = 8214, kPanoChange = 8215;

constexpr uint32_t QVT_PANO_HANDOVER = 8350, QVT_PANO_DECODE = 8351, QVT_PANO_RUN = 8352, QVT_PANO_SCROLL = 8353,
                   QVT_PANO_PAUSE = 8354, QVT_PANO_END = 8355, QVT_PANO_PREPARE = 8356, QVT_PANO_APP_BACK = 8357,
                   QVT_PANO_OPEN_DONE = 8358, QVT_PANO_DECODE_DONE = 8359, QVT_PANO_RUN_DONE = 8360,
                   QVT_PANO_REPORT = 8361, QVT_PANO_FINISHED = 8362, QVT_PANO_PAUSE_DONE = 8363,
                   QVT_PANO_END_DONE = 8364, QVT_PANO_CANNOT = 8365;
constexpr uint32_t QVT_BACK_TO_3D = 8502;
constexpr uint32_t QVT_CHG_FINISH_3D = 8516;
constexpr uint32_t QVT_MOUNT_START = 4023;

constexpr int32_t kPanoAppPanorama = 16;
constexpr int32_t kPanoAppPlay = 2;
constexpr uint32_t kPanoApoHold = 0x20;  // application status: no auto power off while it scrolls
constexpr uint32_t kPanoMuteBit = 0x80000000u;
constexpr uint16_t kPanoDlgCannotScroll = 1030;
constexpr uint32_t kPanoView = 13;
constexpr uint16_t kPanoWindowW = 1920, kPanoWindowH = 1080;

// Why the scroll is being stopped.
enum PanoFactor : uint32_t {
    kPanoNone = 0,
    kPanoPause = 1,
    kPanoFinish = 2,   // PLAY, a display change, HDMI, the histogram, the run's end
    kPanoMedium = 3,   // a mount or unmount
    kPanoLeave = 4,    // another screen
    kPanoDelete = 5,
    kPanoRotate = 6,
    kPanoFailed = 7,
};

// What event 8360 does in 8204 (selector 1) and what its entry does (selector 2).
constexpr uint32_t kPanoCheckRun = 5, kPanoToPause = 7;                     // selector 1
constexpr uint32_t kPanoStartRun = 3, kPanoNoRequest = 5, kPanoResumeRun = 7;   // selector 2

struct PanoScroll {
    uint32_t factor = kPanoNone;
    uint32_t step1 = 0, step2 = 0;
    uint32_t finish_event = QVT_CHG_STATE_PROC_START;
    uint32_t object = 0;
    uint32_t direction = 0;
    PlayDecodeInfo decode{};
    PlayPanoSize size{};
    uint8_t run_id = 0;
    bool end_dialog_shown = false;
    bool pause_sent = false;  // the stop of the run asked for, its report not yet handled
    bool deleted = false;     // the picture was deleted: its block is gone with it
    // A leaving event while the scroll was still being prepared: the stop it asks for once the
    // scroll runs (0 none).
    uint32_t pending_factor = kPanoNone;
};
PanoScroll s_pano;

// The records the still-play requests copy.
uint8_t s_pano_open[PLAY_SCROLL_OPEN_BYTES];
uint8_t s_pano_decode[PLAY_SCROLL_DECODE_BYTES];
uint8_t s_pano_display[PLAY_SCROLL_DISPLAY_BYTES];
PlayImageRect s_pano_image{};
PlayDrawImagesReq s_pano_request{};

bool pano_is_3d() { return play_Get3DScrollFlag() == 1; }
bool pano_has_card() { return APP_GetMountType() != 0; }
uint32_t pano_cur_state() { return app_PlayMng_GetCurState(); }
bool pano_running() { return pano_cur_state() == kPanoRun || pano_cur_state() == kPanoScrolling; }
bool pano_dialog_state() {
    uint32_t s = pano_cur_state();
    return s == kPanoErrorDlg || s == kPanoCertDlg || s == kPanoSelectDlg || s == kPanoEndDlg;
}

int32_t pano_post(const EvthContext* ctx, uint32_t event) { return play_Post(ctx, event); }
uint32_t pano_even(uint32_t v) { return v + (v & 1u); }
uint32_t pano_up_to(uint32_t v, uint32_t m) { return (v + m - 1) / m * m; }

// The answer bytes of the still-play event being handled: {result, run id, x, y}.
uint8_t pano_answer_result(const EvthContext* ctx) { return ctx != nullptr && ctx->event_data != nullptr ? ctx->event_data[0] : 1; }
uint8_t pano_answer_id(const EvthContext* ctx) { return ctx != nullptr && ctx->event_data != nullptr ? ctx->event_data[1] : 0; }
uint16_t pano_answer16(const EvthContext* ctx, uint32_t at) {
    if (ctx == nullptr || ctx->event_data == nullptr) return 0;
    return static_cast<uint16_t>(ByteOrder_ReadLE16(ctx->event_data + at));
}

// The scroll client (tsk_play): each step's answer and each notice go to the application as
// still play's event, the scene event of the answer.
void pano_scroll_client(const PlayPanoramaNotice* notice) {
    if (notice == nullptr) return;
    uint8_t record[4 + sizeof notice->data] = {};
    record[0] = static_cast<uint8_t>(notice->event);
    record[2] = static_cast<uint8_t>(notice->length < sizeof notice->data ? notice->length : sizeof notice->data);
    std::memcpy(record + 4, notice->data, sizeof notice->data);
    if (APP_SendMsgPlaySrv(record) != 0) play_log_err(1, notice->event);
}

// ---- the overlay -------------------------------------------------------------------------------

constexpr const char* kPanoLayout = "_qvroot.playmode.play_layouts.layoutpano";
struct PanoOsd {
    uint32_t number, place, date, battery, status, cap, guide;
};
PanoOsd s_pano_osd{};

void pano_register_osd() {
    if (s_pano_osd.number != 0) return;
    s_pano_osd.number = play_RegisterStagePath(kPanoLayout, "FileNum");
    s_pano_osd.place = play_RegisterStagePath(kPanoLayout, "Total");
    s_pano_osd.date = play_RegisterStagePath(kPanoLayout, "Date");
    s_pano_osd.battery = play_RegisterStagePath(kPanoLayout, "Battery");
    s_pano_osd.status = play_RegisterStagePath(kPanoLayout, "Status");
    s_pano_osd.cap = play_RegisterStagePath(kPanoLayout, "Guide.CapText");
    s_pano_osd.guide = play_RegisterStagePath(kPanoLayout, "Guide.Text");
}

QvEngineObject* pano_find(QvEngineObject* root, const char* child) {
    char path[112];
    std::snprintf(path, sizeof path, "%s.%s", kPanoLayout, child);
    return root != nullptr ? QvEngineMovie_findObject(root, path) : nullptr;
}
int32_t pano_show(QvEngineObject* root, const char* child, bool shown) {
    char path[112];
    std::snprintf(path, sizeof path, "%s.%s", kPanoLayout, child);
    return play_ShowStageObject(root, path, shown);
}

// The position mark on its track: along the bottom for a scroll along the width, down the
// right edge for one along the height; where the window stands in percent of the scroll.
constexpr int32_t kPanoTrackLength = 276, kPanoTrackHeight = 352, kPanoMarkSize = 16;
int32_t pano_put_position(QvEngineObject* root, bool shown) {
    const bool vertical = s_pano.direction >= 2;
    int32_t result = pano_show(root, "TrackH", shown && !vertical);
    result |= pano_show(root, "TrackV", shown && vertical);
    if (!shown) return result;
    const uint32_t length = play_GetScrollPos(1);
    const uint32_t at = vertical ? play_GetScrollPos(3) : play_GetScrollPos(2);
    // The run goes from the second position back to the first for directions 1 and 2.
    uint32_t percent = view_PanoPercent(at, length);
    const int32_t place = view_PanoMarkPlace(percent, vertical ? kPanoTrackHeight : kPanoTrackLength, kPanoMarkSize, 0);
    QvEngineObject* mark = pano_find(root, vertical ? "TrackV.Mark" : "TrackH.Mark");
    if (mark == nullptr) return 1;
    const int32_t x = vertical ? -4 : place, y = vertical ? place : -4;
    QvEngineObjectEntity_setPosition(mark, x * 65536, y * 65536);
    return result;
}

// The panorama's information: its number, place, shooting day and the battery with the
// information on (display types 16, 17); the state ("Scrolling", "Paused", "Panorama") and the
// position mark with it; the SET key's guide ("Pause" while it scrolls, "Play" while paused),
// which the page without information shows only while paused.
int32_t view_SetOSD_Pano() {
    pano_register_osd();
    QvEngineObject* root = view_PushScenario(static_cast<int32_t>(kPanoView));
    const uint32_t state = pano_cur_state();
    const bool info = play_GetOnePlayDispType() != 1 && !pano_is_3d();
    char number[16], place[24], date[40] = " ";
    view_OneFrameNumberTexts(s_pano.object, number, sizeof number, place, sizeof place);
    if (const PlayExifInfo* exif = play_GetImageExifInfo(s_pano.object)) {
        // The day the picture was shot, without its time.
        view_ExifItemText(exif, PLAY_EXIF_DATE, date, sizeof date);
        if (char* space = std::strchr(date, ' ')) *space = 0;
        if (date[0] == 0) std::snprintf(date, sizeof date, " ");
    }
    const char* status = state == kPanoScrolling ? "Scrolling" : state == kPanoPaused ? "Paused" : "Panorama";
    const char* guide = state == kPanoScrolling ? "Pause" : state == kPanoPaused ? "Play" : nullptr;
    const bool guide_shown = guide != nullptr && (info || state == kPanoPaused);
    int32_t result = play_PutStageText(root, s_pano_osd.number, info ? number : " ");
    result |= play_PutStageText(root, s_pano_osd.place, info ? place : " ");
    result |= play_PutStageText(root, s_pano_osd.date, info ? date : " ");
    result |= info ? view_PutBatteryText(root, s_pano_osd.battery) : play_PutStageText(root, s_pano_osd.battery, " ");
    result |= play_PutStageText(root, s_pano_osd.status, info ? status : " ");
    result |= play_PutStageText(root, s_pano_osd.cap, guide_shown ? "SET" : " ");
    result |= play_PutStageText(root, s_pano_osd.guide, guide_shown ? guide : " ");
    result |= pano_show(root, "Guide", guide_shown);
    result |= pano_put_position(root, info);
    result |= play_ShowStageObject(root, kPanoLayout, true);
    view_PopScenario();
    return result != 0 ? 1 : 0;
}

void view_HideOSD_Pano() {
    QvEngineObject* root = view_PushScenario(static_cast<int32_t>(kPanoView));
    if (play_ShowStageObject(root, kPanoLayout, false) != 0) play_log_err(5, kPanoView);
    view_PopScenario();
}

// The view of the overlay: one step that draws it.
int32_t view_Play_Panorama(void*) {
    if (view_SetOSD_Pano() != 0) play_log_err(5, pano_cur_state());
    view_ResumeDraw(false);
    return 0;
}

// Refreshes the overlay, but not while the medium goes.
void pano_refresh() {
    if (s_pano.factor == kPanoMedium) return;
    view_SetExecutor(kPanoView, view_Play_Panorama);
    if (play_ViewRequest(kPanoView, 1) != 0) play_log_err(5, kPanoView);
}

// ---- still play's requests -------------------------------------------------------------------------

int32_t pano_request_open() {
    std::memset(s_pano_open, 0, sizeof s_pano_open);
    const uint16_t head[6] = {1, 8, 0, 1, 1, s_pano.size.width};
    const uint32_t tail[5] = {s_pano.size.height, kPanoWindowW, kPanoWindowH, kPanoWindowW, kPanoWindowH};
    std::memcpy(s_pano_open, head, sizeof head);
    std::memcpy(s_pano_open + sizeof head, tail, sizeof tail);
    s_pano_image = PlayImageRect{{0, 0, 640, 480}, {0, 0, kPanoWindowW, kPanoWindowH}, s_pano.object};
    s_pano_request = PlayDrawImagesReq{};
    s_pano_request.requester = APP_VIEW;
    s_pano_request.images = &s_pano_image;
    s_pano_request.count = 1;
    const void* record = s_pano_open;
    if (pano_is_3d()) {
        PLAY_STILL_SetS3DScrollCallback(pano_scroll_client);
        return PLAY_STILL_ReqS3DScrollOpen(&record, &s_pano_request);
    }
    PLAY_STILL_SetScrollCallback(pano_scroll_client);
    return PLAY_STILL_ReqScrollOpen(&record, &s_pano_request);
}

uint8_t pano_format_code(uint32_t kind) {
    switch (kind) {
        case 3: return 2;
        case 6: return 1;
        case 8: return 3;
        default: return 0;
    }
}

int32_t pano_request_decode() {
    std::memset(s_pano_decode, 0, sizeof s_pano_decode);
    uint16_t w = 0, h = 0;
    const uint32_t output = play_GetOutputSize(&w, &h);
    // The picture's own size: its long side a along the scroll.
    const uint32_t src_w = s_pano.direction <= 1 ? s_pano.decode.a : s_pano.decode.b;
    const uint32_t src_h = s_pano.direction <= 1 ? s_pano.decode.b : s_pano.decode.a;
    s_pano_decode[offsetof(DecParamArea, mode)] = 1;
    s_pano_decode[offsetof(DecParamArea, select)] = pano_format_code(s_pano.decode.kind);
    ByteOrder_WriteLE16(s_pano_decode + (offsetof(DecParamArea, src_width)), pano_up_to(src_w, 16));
    ByteOrder_WriteLE16(s_pano_decode + (offsetof(DecParamArea, src_height)), pano_up_to(src_h, 8));
    const uint32_t crop_at[3] = {offsetof(DecParamArea, src_crop), offsetof(DecParamArea, panel_crop),
                                 offsetof(DecParamArea, ext_crop)};
    for (uint32_t i = 0; i < 3; ++i) {
        ByteOrder_WriteLE16(s_pano_decode + crop_at[i] + 4, i == 0 ? src_w : pano_even(src_w));
        ByteOrder_WriteLE16(s_pano_decode + crop_at[i] + 6, i == 0 ? src_h : pano_even(src_h));
    }
    s_pano_decode[offsetof(DecParamArea, dest)] = output != 0 ? DEC_DEST_EXTERNAL : DEC_DEST_PANEL;
    ByteOrder_WriteLE16(s_pano_decode + (offsetof(DecParamArea, ext_dst) + 4), pano_even(s_pano.size.width));
    ByteOrder_WriteLE16(s_pano_decode + (offsetof(DecParamArea, ext_dst) + 6), pano_even(s_pano.size.height));
    s_pano_decode[offsetof(DecParamArea, byte108)] = pano_is_3d() ? 0 : 1;
    s_pano_decode[offsetof(DecParamArea, tone)] = 127;
    s_pano_decode[offsetof(DecParamArea, tone) + 1] = 127;
    // The panel's window at 124: {0, 0, 640, 480}.
    ByteOrder_WriteLE16(s_pano_decode + 128, 640);
    ByteOrder_WriteLE16(s_pano_decode + 130, 480);
    PlayScrollDecodeReq req{s_pano_decode, 0};
    return pano_is_3d() ? PLAY_STILL_ReqS3DScrollDecode(&req) : PLAY_STILL_ReqScrollDecode(&req);
}

// The run: start mode 1 from the start, 2 from where it stopped; between two positions of the
// scroll, each with its window, the one offset by the direction.
int32_t pano_request_run(uint16_t start_mode) {
    std::memset(s_pano_display, 0, sizeof s_pano_display);
    uint16_t w = 0, h = 0;
    const uint32_t output = play_GetOutputSize(&w, &h);
    PlayPanoPos pos[2];
    const uint32_t length = play_pano_StartPositions(s_pano.direction, s_pano.size, pos);
    play_SetScrollPos(1, length);
    ByteOrder_WriteLE16(s_pano_display + 0, start_mode);
    ByteOrder_WriteLE16(s_pano_display + 2, 1);
    ByteOrder_WriteLE16(s_pano_display + 4, 8);
    ByteOrder_WriteLE16(s_pano_display + 6, 8);
    ByteOrder_WriteLE16(s_pano_display + 8, pano_is_3d() ? 7 : 2);
    ByteOrder_WriteLE16(s_pano_display + 10, output != 0 ? 2 : 1);
    ByteOrder_WriteLE16(s_pano_display + 12, pos[0].x);
    ByteOrder_WriteLE16(s_pano_display + 14, pos[0].y);
    ByteOrder_WriteLE16(s_pano_display + 20, pos[1].x);
    ByteOrder_WriteLE16(s_pano_display + 22, pos[1].y);
    for (uint32_t at : {24u, 36u}) {
        ByteOrder_WriteLE16(s_pano_display + at, kPanoWindowW);
        ByteOrder_WriteLE16(s_pano_display + at + 2, kPanoWindowH);
    }
    PlayScrollDisplayReq req{s_pano_display, 0};
    return pano_is_3d() ? PLAY_STILL_ReqS3DScrollDisplay(&req) : PLAY_STILL_ReqScrollDisplay(&req);
}

int32_t pano_request_pause() {
    ByteOrder_WriteLE16(s_pano_display + 0, 0);
    PlayScrollDisplayReq req{s_pano_display, 1};
    return pano_is_3d() ? PLAY_STILL_ReqS3DScrollDisplay(&req) : PLAY_STILL_ReqScrollDisplay(&req);
}

int32_t pano_request_end() {
    if (pano_is_3d()) return PLAY_STILL_ReqS3DScrollClose();
    // A deleted picture has no block to give back; any other gives its block back.
    return s_pano.deleted ? PLAY_STILL_ReqScrollCloseOnly() : PLAY_STILL_ReqScrollClose();
}

// Stops a running scroll for `factor`: the run step sends no request and goes to the pause.
int32_t pano_stop(const EvthContext* ctx, uint32_t factor) {
    s_pano.step1 = kPanoToPause;
    s_pano.step2 = kPanoNoRequest;
    s_pano.factor = factor;
    return pano_post(ctx, QVT_PANO_RUN);
}

// ---- the states ------------------------------------------------------------------------------------

int32_t evth_play_panorama_top_entry(const EvthContext* ctx) {
    play_log_in(130, "evth_play_panorama_top_entry");
    play_RecordState(ctx);
    app_PlayMng_SetMcrState(PLAY_MCR_PANORAMA);
    app_PlayMng_SetLev2State(PLAY_MCR_PANORAMA);
    return 0;
}

int32_t evth_play_panorama_start_entry(const EvthContext* ctx) {
    play_log_in(131, "evth_play_panorama_start_entry");
    play_RecordState(ctx);
    s_pano = PanoScroll{};
    s_pano.finish_event = pano_is_3d() ? QVT_CHG_FINISH_3D : QVT_CHG_STATE_PROC_START;
    play_pano_SetEndKind(0);
    if (pano_is_3d()) play_pano_SetEndKind(PLAY_PANO_END_3D);
    view_HideOSD_OneFrame();
    APP_SetScreenStateBit(kPanoMuteBit, 1);
    if (evth_Mode_ReqChangeApp(kPanoAppPanorama, 0) == 0) return 0;
    // Refused: the end, with nothing opened to close.
    s_pano.end_dialog_shown = true;
    return pano_post(ctx, QVT_PANO_END);
}

int32_t evth_play_panorama_scroll_modechange_cb(const EvthContext* ctx) {
    play_log_in(132, "evth_play_panorama_scroll_modechange_cb");
    EVNT_STAT_SetAppStatus(kPanoApoHold, 1, "evth_play_panorama_scroll_modechange_cb", __LINE__);
    return pano_post(ctx, QVT_PANO_PREPARE);
}

int32_t evth_play_panorama_prepare(const EvthContext* ctx) {
    play_log_in(133, "evth_play_panorama_prepare");
    s_pano.object = play_GetCurObject();
    s_pano.direction = play_GetScrollDirection(s_pano.object);
    PlayPanoSize exif_size{};
    if (const PlayExifInfo* exif = play_GetImageExifInfo(s_pano.object); exif != nullptr && play_GetPanoramaFitClass() != 0) {
        exif_size = PlayPanoSize{exif->width, exif->height};
    }
    // A picture without its sizes, or of a size that cannot be scrolled: the dialog that says so.
    if (play_GetDecodeInfo(s_pano.object, &s_pano.decode) != 0 ||
        play_pano_ScrollSize(s_pano.direction, play_GetPanoramaSizeClass(), s_pano.decode.a, s_pano.decode.b,
                             s_pano.decode.kind, exif_size, &s_pano.size) != 0) {
        return pano_post(ctx, QVT_PANO_CANNOT);
    }
    if (pano_request_open() != 0) play_log_err(1, s_pano.object);  // its failure comes as a failed open
    return 0;
}

int32_t evth_play_panorama_open_done(const EvthContext* ctx) {
    const uint8_t result = pano_answer_result(ctx);
    if (result == 0) return pano_post(ctx, QVT_PANO_HANDOVER);
    if (result == 1) {
        // The picture could not be opened: the scroll ends.
        pano_post(ctx, QVT_PANO_END);
        return 1;
    }
    play_log_err(1, result);
    pano_post(ctx, QVT_PANO_END);
    return 3;
}

int32_t evth_play_panorama_handover_entry(const EvthContext* ctx) {
    play_RecordState(ctx);
    return pano_post(ctx, QVT_PANO_DECODE);
}

int32_t evth_play_panorama_decode_entry(const EvthContext* ctx) {
    play_log_in(134, "evth_play_panorama_decode_entry");
    play_RecordState(ctx);
    if (pano_request_decode() != 0) {
        play_log_err(1, s_pano.object);
        return pano_post(ctx, QVT_PANO_END);
    }
    return 0;
}

int32_t evth_play_panorama_decode_done(const EvthContext* ctx) {
    if (pano_answer_result(ctx) != 0) {
        play_log_err(1, pano_answer_result(ctx));
        pano_post(ctx, QVT_PANO_END);
        return 3;
    }
    s_pano.step1 = kPanoCheckRun;
    s_pano.step2 = kPanoStartRun;
    return pano_post(ctx, QVT_PANO_RUN);
}

int32_t evth_play_panorama_run_entry(const EvthContext* ctx) {
    play_log_in(135, "evth_play_panorama_run_entry");
    play_RecordState(ctx);
    if (s_pano.step2 == kPanoNoRequest) return pano_post(ctx, QVT_PANO_RUN_DONE);
    s_pano.pause_sent = false;
    if (pano_request_run(s_pano.step2 == kPanoResumeRun ? 2 : 1) != 0) {
        play_log_err(1, s_pano.step2);
        return pano_post(ctx, QVT_PANO_PAUSE);
    }
    return 0;
}

int32_t evth_play_panorama_run_done(const EvthContext* ctx) {
    pano_refresh();
    if (s_pano.step1 == kPanoToPause) return pano_post(ctx, QVT_PANO_PAUSE);
    const uint8_t result = pano_answer_result(ctx);
    if (result != 0) {
        pano_post(ctx, QVT_PANO_PAUSE);
        if (result == 1 || result == 2) return 1;
        play_log_err(1, result);
        return 3;
    }
    s_pano.run_id = pano_answer_id(ctx);
    return pano_post(ctx, QVT_PANO_SCROLL);
}

int32_t evth_play_panorama_scrolling_entry(const EvthContext* ctx) {
    play_log_in(136, "evth_play_panorama_scrolling_entry");
    play_RecordState(ctx);
    s_pano.factor = kPanoNone;
    pano_refresh();
    // A leaving event of the preparation stops it at once.
    if (s_pano.pending_factor != kPanoNone) {
        const uint32_t factor = s_pano.pending_factor;
        s_pano.pending_factor = kPanoNone;
        return pano_stop(ctx, factor);
    }
    return 0;
}

// Reports of the run: steps of the running scroll move the mark; another run's are not its.
int32_t evth_play_panorama_scrolling_report(const EvthContext* ctx) {
    if (pano_answer_id(ctx) != s_pano.run_id) return 1;
    const uint8_t result = pano_answer_result(ctx);
    if (result == 0) {
        play_SetScrollPos(2, pano_answer16(ctx, 2));
        play_SetScrollPos(3, pano_answer16(ctx, 4));
        pano_refresh();
        return 0;
    }
    if (result != 1) play_log_err(1, result);
    pano_stop(ctx, kPanoFailed);
    return 3;
}

int32_t evth_play_panorama_scrolling_finished(const EvthContext* ctx) {
    if (pano_answer_id(ctx) != s_pano.run_id) return 1;
    const uint8_t result = pano_answer_result(ctx);
    if (result == 1) return pano_stop(ctx, kPanoFinish);
    play_log_err(1, result);
    return pano_stop(ctx, kPanoFailed);
}

int32_t evth_play_panorama_paused_entry(const EvthContext* ctx) {
    play_log_in(137, "evth_play_panorama_paused_entry");
    play_RecordState(ctx);
    // One stop for each run: a second way into the pause (a run's answer crossing the stop)
    // asks for none.
    if (s_pano.factor >= kPanoPause && s_pano.factor <= kPanoFailed && !s_pano.pause_sent) {
        s_pano.pause_sent = true;
        if (pano_request_pause() != 0) {
            play_log_err(1, s_pano.factor);
            return pano_post(ctx, QVT_PANO_END);
        }
    }
    pano_refresh();
    return 0;
}

int32_t evth_play_panorama_pause_done(const EvthContext* ctx) {
    pano_refresh();
    const uint8_t result = pano_answer_result(ctx);
    if (result == 0) return 0;
    pano_post(ctx, QVT_PANO_END);
    if (result == 1 || result == 2) return 0;
    play_log_err(1, result);
    return 3;
}

// The stop's report: the reason of the stop decides what follows.
int32_t evth_play_panorama_paused_report(const EvthContext* ctx) {
    const uint8_t result = pano_answer_result(ctx);
    if (result == 0 || !s_pano.pause_sent) return 3;  // a step of the run before the stop
    s_pano.pause_sent = false;
    if (result != 1) {
        play_log_err(1, result);
        return pano_post(ctx, QVT_PANO_END);
    }
    switch (s_pano.factor) {
        case kPanoDelete: return evth_play_delete_OperateOneDelete(ctx);
        case kPanoNone:
        case kPanoPause: return 0;
        case kPanoRotate:  // the rotation screen turns the picture
        case kPanoFinish:
        case kPanoMedium:
        case kPanoLeave:
        case kPanoFailed: return pano_post(ctx, QVT_PANO_END);
        default: play_log_err(19, s_pano.factor); return pano_post(ctx, QVT_PANO_END);
    }
}

// Right and left while paused: the next or previous picture, shown in the single image.
int32_t pano_step_to(int32_t offset) {
    APP_SetBeep(pano_cur_state() == kPanoPaused ? 22 : 21, offset > 0 ? 7 : 6);
    // A 3D picture's scroll steps to no neighbour: the next 3D picture is the 3D view's to
    // find (its own search), once the scroll has returned to it.
    if (pano_is_3d()) return 0;
    return evth_AssignPlayObject(offset) != 0 ? 1 : 0;
}
int32_t pano_key_next(const EvthContext*) { return pano_step_to(+1); }
int32_t pano_key_previous(const EvthContext*) { return pano_step_to(-1); }
int32_t pano_stepped(const EvthContext* ctx) { return pano_post(ctx, QVT_PANO_END); }

int32_t evth_play_panorama_end_entry(const EvthContext* ctx) {
    play_log_in(138, "evth_play_panorama_end_entry");
    play_RecordState(ctx);
    if (s_pano.end_dialog_shown) {
        s_pano.end_dialog_shown = false;
        return pano_post(ctx, QVT_PANO_APP_BACK);
    }
    if (pano_request_end() != 0) {
        play_log_err(1, s_pano.factor);
        return pano_post(ctx, QVT_PANO_APP_BACK);
    }
    return 0;
}

int32_t evth_play_panorama_end_done(const EvthContext* ctx) {
    pano_post(ctx, QVT_PANO_APP_BACK);
    if (pano_answer_result(ctx) == 0) return 0;
    play_log_err(1, pano_answer_result(ctx));
    return 3;
}

int32_t evth_play_panorama_app_back(const EvthContext*) {
    play_log_in(139, "evth_play_panorama_app_back");
    APP_SetScreenStateBit(kPanoMuteBit, 1);
    return evth_Mode_ReqChangeApp(kPanoAppPlay, 0);
}

int32_t evth_play_panorama_scrollfin_modechange_cb(const EvthContext* ctx) {
    play_log_in(140, "evth_play_panorama_scrollfin_modechange_cb");
    EVNT_STAT_SetAppStatus(kPanoApoHold, 0, "evth_play_panorama_scrollfin_modechange_cb", __LINE__);
    view_HideOSD_Pano();
    const uint32_t kind = play_pano_GetEndKind();
    s_pano.factor = kPanoNone;
    play_pano_SetEndKind(0);
    dlg_EraseGuide();
    if (kind == PLAY_PANO_END_3D) return pano_post(ctx, QVT_BACK_TO_3D);
    return play_SetChgStateTypeAndPost(ctx, play_pano_ChangeCode(kind), s_pano.finish_event);
}

// ---- keys -----------------------------------------------------------------------------------------

// A key that ends the scroll: a running scroll stops for `factor` (sound 21, n), otherwise the
// end comes at once (sound 22, n); the end kind says where to go after it (-1 none). While
// the scroll is still prepared the end waits for it to run; a dialog's guide goes first.
int32_t pano_end_by(const EvthContext* ctx, uint32_t factor, int32_t end_kind, int32_t sound) {
    if (end_kind >= 0) play_pano_SetEndKind(static_cast<uint32_t>(end_kind));
    const uint32_t state = pano_cur_state();
    if (pano_running()) {
        if (sound >= 0) APP_SetBeep(21, static_cast<uint32_t>(sound));
        return pano_stop(ctx, factor);
    }
    if (state == kPanoPrepare || state == kPanoHandOver || state == kPanoDecode) {
        s_pano.pending_factor = factor;
        return 0;
    }
    if (state == kPanoEnd) return 0;  // ends already, with the end kind just set
    if (sound >= 0) APP_SetBeep(22, static_cast<uint32_t>(sound));
    if (pano_dialog_state()) dlg_EraseGuide();
    return pano_post(ctx, QVT_PANO_END);
}

// SET pauses the scroll and resumes it from the same place.
int32_t pano_key_set(const EvthContext* ctx) {
    if (pano_cur_state() == kPanoScrolling) {
        APP_SetBeep(21, 3);
        return pano_stop(ctx, kPanoPause);
    }
    if (pano_cur_state() == kPanoPaused) {
        APP_SetBeep(22, 3);
        s_pano.step1 = kPanoCheckRun;
        s_pano.step2 = kPanoResumeRun;
        return pano_post(ctx, QVT_PANO_RUN);
    }
    return 0;
}

int32_t pano_key_play(const EvthContext* ctx) {
    if (play_pano_GetEndKind() == PLAY_PANO_END_3D) play_pano_SetEndKind(0);
    return pano_end_by(ctx, kPanoFinish, -1, 0);
}

int32_t pano_key_down(const EvthContext* ctx) { return pano_is_3d() ? pano_key_play(ctx) : 0; }

// The display key: information on and off (the histogram page goes to the page without).
int32_t pano_key_disp(const EvthContext*) {
    if (pano_is_3d()) return 0;
    const uint32_t state = pano_cur_state();
    if (state != kPanoScrolling && state != kPanoPaused) return 0;
    APP_SetBeep(state == kPanoScrolling ? 21 : 22, 4);
    play_SetdispTypeOnePlay(play_GetOnePlayDispType() == 1 ? 16 : 1);
    pano_refresh();
    return 0;
}

// The keys that end the scroll only from the scroll itself (8205) or the pause (8206).
int32_t pano_end_from_scroll(const EvthContext* ctx, uint32_t factor, int32_t end_kind, int32_t sound) {
    const uint32_t state = pano_cur_state();
    if (state != kPanoScrolling && state != kPanoPaused) return 0;
    return pano_end_by(ctx, factor, end_kind, sound);
}

int32_t pano_key_menu(const EvthContext* ctx) { return pano_is_3d() ? 0 : pano_end_by(ctx, kPanoLeave, 5, 1); }
int32_t pano_key_delete(const EvthContext* ctx) {
    if (pano_is_3d()) return 0;
    if (pano_cur_state() == kPanoScrolling) return pano_has_card() ? pano_end_by(ctx, kPanoDelete, -1, 2) : 0;
    if (pano_cur_state() == kPanoPaused) return pano_end_by(ctx, kPanoDelete, 1, 2);
    return 0;
}
int32_t pano_key_histogram(const EvthContext* ctx) {
    if (pano_is_3d()) return 0;
    play_SetdispTypeOnePlay(17);
    return pano_end_from_scroll(ctx, kPanoFinish, -1, 11);
}
int32_t pano_key_index(const EvthContext* ctx) { return pano_is_3d() || !pano_has_card() ? 0 : pano_end_by(ctx, kPanoLeave, 2, 12); }
int32_t pano_key_rotate(const EvthContext* ctx) {
    return pano_is_3d() || !pano_has_card() ? 0 : pano_end_from_scroll(ctx, kPanoRotate, 3, 13);
}
int32_t pano_key_slideshow(const EvthContext* ctx) { return pano_is_3d() || !pano_has_card() ? 0 : pano_end_by(ctx, kPanoLeave, 4, 14); }
int32_t pano_key_zoom(const EvthContext* ctx) { return pano_is_3d() ? 0 : pano_end_from_scroll(ctx, kPanoLeave, 1, 15); }
int32_t pano_key_cec_menu(const EvthContext* ctx) { return pano_is_3d() ? 0 : pano_end_by(ctx, kPanoLeave, 13, -1); }
int32_t pano_key_shoot(const EvthContext* ctx) { return pano_end_by(ctx, kPanoLeave, 6, -1); }
int32_t pano_key_movie(const EvthContext* ctx) { return pano_end_by(ctx, kPanoLeave, 7, -1); }

// Power off, USB and the repair: a progress bar running finishes as a dialog first.
int32_t pano_leave_busy(const EvthContext* ctx, int32_t end_kind) {
    if (pano_cur_state() == kPanoProgress) {
        play_pano_SetEndKind(static_cast<uint32_t>(end_kind));
        dlg_EraseGuide();
        return pano_post(ctx, QVT_DIALOG_FINISH);
    }
    return pano_end_by(ctx, kPanoLeave, end_kind, -1);
}
int32_t pano_key_repair(const EvthContext* ctx) { return pano_leave_busy(ctx, PLAY_PANO_END_REPAIR); }
int32_t pano_key_power_off(const EvthContext* ctx) { return pano_leave_busy(ctx, PLAY_PANO_END_POWER_OFF); }
int32_t pano_key_usb(const EvthContext* ctx) { return pano_leave_busy(ctx, PLAY_PANO_END_USB); }

// The card: its access (a mount) or its removal; the playback dialog tells it afterwards.
int32_t pano_medium(const EvthContext* ctx, uint32_t dialog_kind) {
    play_SetDlgKind(dialog_kind);
    return pano_end_by(ctx, kPanoMedium, 9, -1);
}
int32_t pano_mount_start(const EvthContext* ctx) { return pano_medium(ctx, 5); }
int32_t pano_unmount(const EvthContext* ctx) { return pano_medium(ctx, 1); }

int32_t pano_hdmi(const EvthContext* ctx) {
    const uint32_t id = ctx != nullptr && ctx->param_count > 0 ? static_cast<uint32_t>(ctx->params[0]) : 0;
    if (id == 4182 && pano_is_3d()) play_pano_SetEndKind(0);
    return pano_end_by(ctx, kPanoFinish, -1, -1);
}

int32_t pano_battery(const EvthContext*) {
    pano_refresh();
    return 0;
}

// ---- the dialogs: the delete's and the one of a picture that cannot be scrolled ------------------

int32_t pano_dialog_exit(const EvthContext* ctx) {
    dlg_EraseGuide();
    play_SetDeleteDlg(4096);
    return pano_post(ctx, QVT_PANO_END);
}

int32_t pano_dialog_entry(const EvthContext* ctx) {
    play_RecordState(ctx);
    if (evth_play_delete_dispDialog() != 0) play_log_err(17, play_GetDeleteDlg());
    APP_PostRedrawIfReady(ctx != nullptr ? ctx->engine : nullptr);
    return 0;
}

int32_t pano_error_key(const EvthContext* ctx) {
    const uint32_t id = ctx != nullptr && ctx->param_count > 0 ? static_cast<uint32_t>(ctx->params[0]) : 0;
    if (id == QVT_KEY_DEL && play_GetDlgOpenKey() != QVT_KEY_DEL) return 0;
    play_SetDlgOpenKey(0);
    return pano_dialog_exit(ctx);
}

int32_t pano_select_yes(const EvthContext* ctx) {
    dlg_EraseGuide();
    s_pano.deleted = true;
    return evth_play_delete_Exec(ctx);
}

int32_t pano_progress_entry(const EvthContext* ctx) {
    play_RecordState(ctx);
    evth_play_delete_ProgressUpdate();
    return 0;
}

// The delete's end: the scroll ends and the single image shows what follows (the card's error
// dialog there for a failed delete).
int32_t pano_progress_done(const EvthContext* ctx) {
    const uint32_t result = play_AnswerResult(ctx);
    evth_play_delete_ProgressFin();
    if (result != 0 && result != 19) play_log_err(15, result);
    return pano_dialog_exit(ctx);
}

int32_t pano_end_dialog_entry(const EvthContext* ctx) {
    play_log_in(141, "evth_play_panorama_end_dialog_entry");
    play_RecordState(ctx);
    s_pano.end_dialog_shown = true;
    if (dlg_DrawRequest(kPanoDlgCannotScroll, 0) != 0) play_log_err(17, kPanoDlgCannotScroll);
    return 0;
}

int32_t pano_chg_entry(const EvthContext* ctx) { return evth_play_cmn_chgStateProc_entry(ctx); }

// ---- the tables -------------------------------------------------------------------------------------

// The keys of the scroll and of its pause (and of the run's step between them).
const EvthHandlerRow kPanoKeyRows[] = {
    {QVT_KEY_SET, pano_key_set},          {QVT_KEY_PLAY, pano_key_play},         {3707, pano_key_play},
    {QVT_KEY_DOWN_ON, pano_key_down},     {QVT_KEY_DOWN_REP, pano_key_down},     {QVT_KEY_UP_ON, pano_key_disp},
    {QVT_KEY_UP_REP, pano_key_disp},      {3703, pano_key_disp},                 {QVT_KEY_DISP, pano_key_disp},
    {QVT_KEY_MENU, pano_key_menu},        {QVT_KEY_DEL, pano_key_delete},        {3704, pano_key_histogram},
    {3705, pano_key_index},               {3763, pano_key_index},                {3706, pano_key_rotate},
    {QVT_KEY_RMCN_SLIDESHOW, pano_key_slideshow}, {3766, pano_key_slideshow},    {3776, pano_key_slideshow},
    {3709, pano_key_zoom},                {3710, pano_key_zoom},                 {3761, pano_key_cec_menu},
    {3762, pano_key_cec_menu},
    {QVT_KEY_S1, pano_key_shoot},         {3901, pano_key_shoot},                {3381, pano_key_shoot},
    {3382, pano_key_shoot},               {3903, pano_key_movie},                {4310, pano_key_repair},
    {QVT_SW_PWER_OFF, pano_key_power_off}, {QVT_USB_IN, pano_key_usb},           {QVT_MOUNT_START, pano_mount_start},
    {QVT_DRV_UNMOUNT, pano_unmount},      {4181, pano_hdmi},                     {4182, pano_hdmi},
    {QVT_BATTERY_PREEND, pano_battery},   {QVT_BATTERY_CHANGE, pano_battery},    {3805, pano_battery},
    {3806, pano_battery},                 {4192, pano_battery},                  {4193, pano_battery},
    {4024, pano_battery},                 {QVT_DRAW_FINISH, nullptr},       {QVT_KEY_LEFT_ON, nullptr},
    {QVT_KEY_LEFT_REP, nullptr},     {QVT_KEY_RIGHT_ON, nullptr},      {QVT_KEY_RIGHT_REP, nullptr},
    {3401, nullptr},                 {3402, nullptr},
};
const EvthHandlerTable kPanoKeys = evth_Table(kPanoKeyRows, &play_RmcnKeyTbl);

// The dialogs' parent: the arrows masked, the other keys as in the scroll.
const EvthHandlerRow kPanoDialogKeyRows[] = {
    {QVT_KEY_UP_ON, nullptr},    {QVT_KEY_UP_REP, nullptr},    {QVT_KEY_DOWN_ON, nullptr},
    {QVT_KEY_DOWN_REP, nullptr}, {QVT_KEY_LEFT_ON, nullptr},   {QVT_KEY_LEFT_REP, nullptr},
    {QVT_KEY_RIGHT_ON, nullptr}, {QVT_KEY_RIGHT_REP, nullptr},
};
const EvthHandlerTable kPanoDialogKeys = evth_Table(kPanoDialogKeyRows, &kPanoKeys);

// While the scroll is prepared or ends: its steps' answers; the keys that leave wait for it.
const EvthHandlerRow kPanoStepKeyRows[] = {
    {QVT_KEY_S1, pano_key_shoot},         {3901, pano_key_shoot},        {3903, pano_key_movie},  {4310, pano_key_repair},
    {QVT_SW_PWER_OFF, pano_key_power_off}, {QVT_USB_IN, pano_key_usb},   {QVT_MOUNT_START, pano_mount_start},
    {QVT_DRV_UNMOUNT, pano_unmount},      {4181, pano_hdmi},             {4182, pano_hdmi},       {QVT_DRAW_FINISH, nullptr},
    {QVT_KEY_SET, nullptr},          {QVT_KEY_PLAY, nullptr},  {QVT_KEY_MENU, nullptr}, {QVT_KEY_DEL, nullptr},
    {QVT_KEY_UP_ON, nullptr},        {QVT_KEY_DOWN_ON, nullptr}, {QVT_KEY_LEFT_ON, nullptr},
    {QVT_KEY_RIGHT_ON, nullptr},     {QVT_KEY_DISP, nullptr},  {QVT_KEY_EV_ON, nullptr}, {3707, nullptr},
};
const EvthHandlerTable kPanoStepKeys = evth_Table(kPanoStepKeyRows);

const EvthHandlerRow kPanoTopRows[] = {{EVTH_EVENT_STATE_ENTRY, evth_play_panorama_top_entry}};
const EvthHandlerRow kPanoPrepareRows[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_panorama_start_entry},
    {QVT_APP_CHG_FIN, evth_play_panorama_scroll_modechange_cb},
    {QVT_PANO_PREPARE, evth_play_panorama_prepare},
    {QVT_PANO_OPEN_DONE, evth_play_panorama_open_done},
};
const EvthHandlerRow kPanoHandOverRows[] = {{EVTH_EVENT_STATE_ENTRY, evth_play_panorama_handover_entry}};
const EvthHandlerRow kPanoDecodeRows[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_panorama_decode_entry},
    {QVT_PANO_DECODE_DONE, evth_play_panorama_decode_done},
};
const EvthHandlerRow kPanoRunRows[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_panorama_run_entry},
    {QVT_PANO_RUN_DONE, evth_play_panorama_run_done},
};
const EvthHandlerRow kPanoScrollingRows[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_panorama_scrolling_entry},
    {QVT_PANO_REPORT, evth_play_panorama_scrolling_report},
    {QVT_PANO_FINISHED, evth_play_panorama_scrolling_finished},
};
const EvthHandlerRow kPanoPausedRows[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_panorama_paused_entry},
    {QVT_PANO_PAUSE_DONE, evth_play_panorama_pause_done},
    {QVT_PANO_REPORT, evth_play_panorama_paused_report},
    {QVT_KEY_RIGHT_ON, pano_key_next},   {QVT_KEY_RIGHT_REP, pano_key_next},   {3401, pano_key_next},
    {QVT_KEY_LEFT_ON, pano_key_previous}, {QVT_KEY_LEFT_REP, pano_key_previous}, {3402, pano_key_previous},
    {QVT_FILESRV_COMP, pano_stepped},
};
const EvthHandlerRow kPanoEndRows[] = {
    {EVTH_EVENT_STATE_ENTRY, evth_play_panorama_end_entry},
    {QVT_PANO_END_DONE, evth_play_panorama_end_done},
    {QVT_PANO_APP_BACK, evth_play_panorama_app_back},
    {QVT_APP_CHG_FIN, evth_play_panorama_scrollfin_modechange_cb},
};
const EvthHandlerRow kPanoSelectRows[] = {
    {EVTH_EVENT_STATE_ENTRY, pano_dialog_entry}, {QVT_DLG_YES, pano_select_yes}, {QVT_DLG_NO, pano_dialog_exit},
    {QVT_KEY_DEL, pano_dialog_exit},             {QVT_KEY_MENU, pano_dialog_exit},
};
const EvthHandlerRow kPanoErrorRows[] = {
    {EVTH_EVENT_STATE_ENTRY, pano_dialog_entry}, {QVT_KEY_DEL, pano_error_key}, {QVT_KEY_SET, pano_error_key},
    {QVT_KEY_MENU, pano_error_key},              {QVT_DLG_YES, pano_dialog_exit}, {QVT_DLG_TIMEOUT, pano_dialog_exit},
};
const EvthHandlerRow kPanoProgressRows[] = {
    {EVTH_EVENT_STATE_ENTRY, pano_progress_entry}, {QVT_IMAGE_CTRL_FINISH, pano_progress_done},
    {QVT_DIALOG_FINISH, pano_dialog_exit},
};
const EvthHandlerRow kPanoEndDialogRows[] = {
    {EVTH_EVENT_STATE_ENTRY, pano_end_dialog_entry}, {QVT_DLG_TIMEOUT, pano_dialog_exit}, {QVT_KEY_MENU, nullptr},
    {QVT_KEY_SET, nullptr},                     {QVT_KEY_DEL, nullptr},         {QVT_KEY_PLAY, nullptr},
    {3707, nullptr},
};
const EvthHandlerRow kPanoChangeRows[] = {{EVTH_EVENT_STATE_ENTRY, pano_chg_entry}};

const EvthHandlerTable kPanoTopTable = evth_Table(kPanoTopRows);
const EvthHandlerTable kPanoPrepareTable = evth_Table(kPanoPrepareRows, &kPanoStepKeys);
const EvthHandlerTable kPanoHandOverTable = evth_Table(kPanoHandOverRows, &kPanoStepKeys);
const EvthHandlerTable kPanoDecodeTable = evth_Table(kPanoDecodeRows, &kPanoStepKeys);
const EvthHandlerTable kPanoRunTable = evth_Table(kPanoRunRows, &kPanoKeys);
const EvthHandlerTable kPanoScrollingTable = evth_Table(kPanoScrollingRows, &kPanoKeys);
const EvthHandlerTable kPanoPausedTable = evth_Table(kPanoPausedRows, &kPanoKeys);
const EvthHandlerTable kPanoEndTable = evth_Table(kPanoEndRows, &kPanoStepKeys);
const EvthHandlerTable kPanoSelectTable = evth_Table(kPanoSelectRows, &kPanoDialogKeys);
const EvthHandlerTable kPanoErrorTable = evth_Table(kPanoErrorRows, &kPanoDialogKeys);
const EvthHandlerTable kPanoProgressTable = evth_Table(kPanoProgressRows, &kPanoStepKeys);
const EvthHandlerTable kPanoEndDialogTable = evth_Table(kPanoEndDialogRows, &kPanoDialogKeys);
const EvthHandlerTable kPanoChangeTable = evth_Table(kPanoChangeRows);

}  // namespace

const EvthStateRow play_PanoStates[] = {
    {kPanoTopState, &kPanoTopTable},          {kPanoTop3DState, &kPanoTopTable},          {kPanoPrepare, &kPanoPrepareTable},
    {kPanoHandOver, &kPanoHandOverTable}, {kPanoDecode, &kPanoDecodeTable},     {kPanoRun, &kPanoRunTable},
    {kPanoScrolling, &kPanoScrollingTable}, {kPanoPaused, &kPanoPausedTable},   {kPanoEnd, &kPanoEndTable},
    {kPanoErrorDlg, &kPanoErrorTable},   {kPanoCertDlg, &kPanoErrorTable},      {kPanoSelectDlg, &kPanoSelectTable},
    {kPanoProgress, &kPanoProgressTable}, {kPanoEndDlg, &kPanoEndDialogTable},  {kPanoChange, &kPanoChangeTable},
    {0, nullptr},
};
