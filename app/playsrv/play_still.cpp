// The still-play task: its start, its mailbox loop and the request functions that post to
// it. All work on the server's state runs in tsk_play, one command at a time; the request
// functions only read and set the busy states (plain words: the server has one client
// thread, the application task).
#include <atomic>
#include <cstring>

#include "app/core/cmn.h"
#include "app/mode/mode_ctrl.h"
#include "app/playsrv/play_still.h"
#include "app/playsrv/play_still_local.h"
#include "app/sys/sys_info.h"
#include "platform/bkup/bkup.h"

PlayPipeline play_still_pipe;

namespace {

constexpr uint32_t kBlogCommand = 0x87000001;
constexpr uint32_t kBkupHalfGrid = 0x113c000;
constexpr uint32_t kBkupXMax = 0x110f000;
constexpr uint32_t kBkupYMax = 0x110d200;
constexpr uint32_t kSizeItems[8] = {0x110e800, 0x110ea00, 0x110ec00, 0x110ee00,
                                    0x110f000, 0x110f200, 0x110f400, 0x110f600};

bool pipeline_busy() { return play_still_pipe.read_state != 0 || play_still_pipe.draw_state != 0; }

// The pipeline taken for `variant`, its start posted; undone when the post fails.
int32_t start_pipeline(uint32_t command, uint32_t variant) {
    play_still_pipe.variant = variant;
    play_still_pipe.read_state = 1;
    if (play_still_Post(command, nullptr, 0) != 0) {
        play_still_pipe.read_state = 0;
        return PLAY_ERR_NG;
    }
    return PLAY_OK;
}

int32_t post_request(uint32_t command, uint32_t variant, const PlayDrawImagesReq* req) {
    if (pipeline_busy()) return PLAY_ERR_BUSY;
    if (req == nullptr || req->client == nullptr || req->images == nullptr || req->count == 0) return PLAY_ERR_PARAM;
    // The slots hold 25 images; a longer list is refused rather than overrun.
    if (req->count > PLAY_STILL_SLOTS) return PLAY_ERR_PARAM;
    play_still_pipe.req = *req;
    return start_pipeline(command, variant);
}

int32_t mode_step(PlayModeFn fn) { return fn != nullptr ? fn(PLAY_STILL_MODULE_NO) : 0; }

void run(uint32_t command, const uint8_t* payload) {
    switch (command) {
    case PLAY_CMD_DECODE: play_still_StartDecode(false); return;
    case PLAY_CMD_HISTOGRAM: play_still_StartDecode(true); return;
    case PLAY_CMD_ZOOM: play_still_StartZoom(); return;
    case PLAY_CMD_ZOOM_SIZE_DONE: play_still_ZoomSizeDone(payload); return;
    case PLAY_CMD_HIST_DATA_DONE: play_still_HistogramDone(payload); return;
    case PLAY_CMD_MAG_FILE_DONE:
    case PLAY_CMD_MAG_PICTURE_DONE: play_still_MagCacheDone(command, payload); return;
    // The three requests of the pipeline share its steps; the pipeline knows which runs.
    case PLAY_CMD_READ:
    case PLAY_CMD_HIST_READ:
    case PLAY_CMD_ZOOM_READ: play_still_ReadStep(); return;
    case PLAY_CMD_DECODE_DONE:
    case PLAY_CMD_HIST_DECODE_DONE:
    case PLAY_CMD_ZOOM_DECODE_DONE: play_still_DecodeDone(payload); return;
    case PLAY_CMD_FILE_READ_DONE:
    case PLAY_CMD_HIST_FILE_READ_DONE:
    case PLAY_CMD_ZOOM_FILE_READ_DONE: play_still_FileReadDone(payload); return;
    case PLAY_CMD_PICTURE_DONE:
    case PLAY_CMD_HIST_PICTURE_DONE:
    case PLAY_CMD_ZOOM_PICTURE_DONE: play_still_PictureDone(payload); return;
    case PLAY_CMD_FETCH: play_still_FetchStart(); return;
    case PLAY_CMD_FETCH_FILE_DONE: play_still_FetchFileDone(payload); return;
    case PLAY_CMD_FETCH_PICTURE_DONE: play_still_FetchPictureDone(payload); return;
    case PLAY_CMD_CANCEL: {
        uint32_t kind = 0;
        std::memcpy(&kind, payload, sizeof kind);
        play_still_Cancel(kind);
        return;
    }
    case PLAY_CMD_WAIT_DRAW: play_still_WaitDraw(); return;
    case PLAY_CMD_SCROLL_OPEN_HELD:
    case PLAY_CMD_SCROLL_DECODE:
    case PLAY_CMD_SCROLL_DISPLAY:
    case PLAY_CMD_SCROLL_CLOSE:
    case PLAY_CMD_SCROLL_REPORT:
    case PLAY_CMD_SCROLL_FILE_DONE:
    case PLAY_CMD_SCROLL_PICTURE_DONE: play_still_ScrollCommand(command, payload); return;
    case PLAY_CMD_S3D_DRAW:
    case PLAY_CMD_S3D_DRAW_READ:
    case PLAY_CMD_S3D_DRAW_FILE_DONE:
    case PLAY_CMD_S3D_DRAW_PICTURE_DONE:
    case PLAY_CMD_S3D_DRAW_DECODE_DONE: play_still_S3DDrawCommand(command, payload); return;
    case PLAY_CMD_S3D_OPEN:
    case PLAY_CMD_S3D_DECODE:
    case PLAY_CMD_S3D_DISPLAY:
    case PLAY_CMD_S3D_CLOSE:
    case PLAY_CMD_S3D_REPORT:
    case PLAY_CMD_S3D_FILE_DONE:
    case PLAY_CMD_S3D_PICTURE_DONE: play_still_S3DScrollCommand(command, payload); return;
    default: return;  // a command id the server does not know is dropped
    }
}

}  // namespace

int32_t play_still_Post(uint32_t command, const void* payload, uint32_t length) {
    uint8_t message[PLAY_STILL_MSG_SIZE] = {};
    std::memcpy(message, &command, sizeof command);
    if (payload != nullptr) std::memcpy(message + 4, payload, length < 28 ? length : 28);
    return CMN_SndMbf(PLAY_STILL_MBF, message, sizeof message) == 0 ? 0 : 1;
}

int32_t PLAY_STILL_ReqDecode(const PlayDrawImagesReq* req) {
    return post_request(PLAY_CMD_DECODE, PLAY_VAR_DRAW, req);
}
int32_t PLAY_STILL_ReqDecodeHistogram(const PlayDrawImagesReq* req) {
    return post_request(PLAY_CMD_HISTOGRAM, PLAY_VAR_HISTOGRAM, req);
}

int32_t PLAY_STILL_ReqZoomDecode(const PlayZoomReq* req) {
    if (pipeline_busy()) return PLAY_ERR_BUSY;
    if (req == nullptr || req->client == nullptr || req->images == nullptr || req->pos == nullptr || req->count == 0)
        return PLAY_ERR_PARAM;
    // Entry 0 is the magnified view, entry 1 the navigator: nothing else is drawn.
    if (req->count > 2) return PLAY_ERR_PARAM;
    play_still_zoom.req = *req;
    play_still_zoom.pos = *req->pos;
    // The pipeline's own copy carries what its shared steps read.
    PlayDrawImagesReq& copy = play_still_pipe.req;
    copy = PlayDrawImagesReq{req->requester, req->kind, req->reserved, req->word16, req->rotate, req->client,
                             req->output, req->panel_plane_width, req->panel_plane_height, req->ext_plane_width,
                             req->ext_plane_height, req->images, req->count};
    return start_pipeline(PLAY_CMD_ZOOM, PLAY_VAR_ZOOM);
}

int32_t PLAY_STILL_ReqCancel(uint32_t kind) { return play_still_Post(PLAY_CMD_CANCEL, &kind, sizeof kind); }

int32_t PLAY_STILL_ReqPreoff(PlayModeFn fn) { return mode_step(fn); }
int32_t PLAY_STILL_ReqPreoffCancel(PlayModeFn fn) { return mode_step(fn); }
int32_t PLAY_STILL_ReqOff(PlayModeFn fn) { return mode_step(fn); }

void play_still_Init() {
    play_still_pipe.half_grid = Bkup_read(kBkupHalfGrid) == 1 ? 1 : 0;
    SYS_GetMakerName(play_still_pipe.maker);
    SYS_GetModelName(play_still_pipe.model);
    play_still_ImageXMAX = static_cast<uint32_t>(Bkup_read(kBkupXMax));
    play_still_ImageYMAX = static_cast<uint32_t>(Bkup_read(kBkupYMax));
    play_still_ImageXMIN = 16;
    play_still_ImageYMIN = 8;
    play_still_ZoomInit();
    play_still_ClearPipeline();
    play_still_ClearFetch();
    for (uint32_t i = 0; i < 8; ++i) play_still_pipe.sizes[i] = static_cast<uint32_t>(Bkup_read(kSizeItems[i]));
}

uint32_t play_still_OwnCamera(const CacheHeader* block) {
    if (block == nullptr) return 0;
    return std::memcmp(block->parse_data.make, play_still_pipe.maker, 4) == 0 &&
                   std::memcmp(block->parse_data.model, play_still_pipe.model, 9) == 0
               ? 1
               : 0;
}

void tsk_play() {
    CMN_SchedClockMark("tsk_play");
    play_still_Init();
    play_still_ScrollInit();
    MODE_CTRL_NotifyTaskStart(MODE_TASK_START_PLAY);
    for (;;) {
        uint8_t buffer[CMN_RELAY_MSG_SIZE] = {};
        int32_t length = CMN_RcvMbf(PLAY_STILL_MBF, buffer);
        play_still_Dispatch(buffer, length);
    }
}

void play_still_Dispatch(const uint8_t* message, int32_t length) {
    uint32_t command = 0;
    if (length == PLAY_STILL_MSG_SIZE) std::memcpy(&command, message, sizeof command);
    const uint8_t data[7] = {static_cast<uint8_t>(command >> 24), static_cast<uint8_t>(command >> 16),
                             static_cast<uint8_t>(command >> 8), static_cast<uint8_t>(command), 0, 0, 0};
    CMN_BlogEventDataArgs(PLAY_BLOG_SOURCE, kBlogCommand, data);
    if (command < PLAY_CMD_FIRST || command > PLAY_CMD_LAST) return;
    run(command, message + 4);
}
