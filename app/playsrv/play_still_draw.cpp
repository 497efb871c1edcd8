// The draw pipeline: a read stage that obtains each image's data block (from the file server
// or from the companion's picture cache) and a draw stage that has the companion decode it,
// overlapping. A picture that cannot be decoded is read again from another picture of the
// same file (thumbnail, primary, preview). Every step runs in tsk_play; the completions only
// post.
#include <cstring>

#include "app/core/cmn.h"
#include "app/extif/extif_conv.h"
#include "app/extif/extif_ops.h"
#include "app/playsrv/play_still_local.h"
#include "fs/file_ctrl/file_img.h"

namespace {

PlayPipeline& P = play_still_pipe;

constexpr uint32_t FILE_CTRL_ERR_STEP = 2;  // a step that could not be issued (maps to 1)
constexpr int32_t kDrawWaitMs = 100;
// The thumbnail of this size is the camera's own 4:3 preview format and is not drawn.
constexpr uint32_t kThumbSkipWidth = 640;
constexpr uint32_t kThumbSkipHeight = 480;

struct PictureMsg {
    uint16_t result;
    CacheHeader* block;
};
static_assert(sizeof(PictureMsg) <= 28, "a still-play payload is 28 bytes");

// The commands each request posts to itself: read step, file read done, picture obtained,
// decode done.
struct VariantCmds {
    uint32_t read, file_done, picture_done, decode_done;
};
constexpr VariantCmds kCmds[] = {
    {PLAY_CMD_READ, PLAY_CMD_FILE_READ_DONE, PLAY_CMD_PICTURE_DONE, PLAY_CMD_DECODE_DONE},
    {PLAY_CMD_HIST_READ, PLAY_CMD_HIST_FILE_READ_DONE, PLAY_CMD_HIST_PICTURE_DONE, PLAY_CMD_HIST_DECODE_DONE},
    {PLAY_CMD_ZOOM_READ, PLAY_CMD_ZOOM_FILE_READ_DONE, PLAY_CMD_ZOOM_PICTURE_DONE, PLAY_CMD_ZOOM_DECODE_DONE},
};
const VariantCmds& cmds() { return kCmds[P.variant <= PLAY_VAR_ZOOM ? P.variant : PLAY_VAR_DRAW]; }
bool zoom() { return P.variant == PLAY_VAR_ZOOM; }
bool histogram() { return P.variant == PLAY_VAR_HISTOGRAM; }
void post_read() { play_still_Post(cmds().read, nullptr, 0); }

// Counts the hold releases that moved the read stage back: a read's tail that sees one
// during its draw step leaves the read stage to the posted read.
uint32_t s_read_restarts = 0;
// The companion's picture of a shot whose files are still being written: how often the
// read has waited for the files.
uint32_t s_picture_waits = 0;
constexpr uint32_t kPictureWaitsMax = 40;  // 2 s of PLAY_BUSY_RETRY_MS
// How often one image's read has been answered busy in a row. The file server answers so while
// its image memory is taken (a read of another client holds it) and also while it has none
// at all (a mode that lent it elsewhere): after 4 s the image is not drawn and the request
// goes on, so that a drawing the screen waits for always ends.
uint32_t s_busy_waits = 0;
constexpr uint32_t kBusyWaitsMax = 80;  // 4 s of PLAY_BUSY_RETRY_MS

// Trace records of the pipeline's steps (source 137): the draw, the zoom draw and the
// histogram variant each have four codes from their base.
constexpr uint32_t kBlogBase[] = {0x87000002, 0x8700000a, 0x87000006};
enum : uint32_t { TRACE_READ_START = 0, TRACE_READ_DONE = 1, TRACE_DECODE_SENT = 2, TRACE_DECODE_DONE = 3 };

void trace(uint32_t step, uint32_t result, uint32_t index) {
    uint32_t object = index < PLAY_STILL_SLOTS ? P.slots[index].object : 0;
    const uint8_t data[7] = {static_cast<uint8_t>(result),      static_cast<uint8_t>(index),
                             static_cast<uint8_t>(index < PLAY_STILL_SLOTS ? P.source[index] : 0),
                             static_cast<uint8_t>(object >> 24), static_cast<uint8_t>(object >> 16),
                             static_cast<uint8_t>(object >> 8),  static_cast<uint8_t>(object)};
    CMN_BlogEventDataArgs(PLAY_BLOG_SOURCE, kBlogBase[P.variant <= PLAY_VAR_ZOOM ? P.variant : 0] + step, data);
}

bool is_movie(uint32_t object) { return (object & (PLAY_MOVIE_MP4 | PLAY_MOVIE_AVCHD)) != 0; }
uint32_t last_index() { return P.req.count - 1; }

uint32_t read_flags(uint8_t source) {
    switch (source) {
    case PLAY_SRC_THUMBNAIL: return FILE_IMG_THM;
    case PLAY_SRC_PRIMARY: return FILE_IMG_PRI;
    case PLAY_SRC_PREVIEW: return FILE_IMG_SCN;
    default: return zoom() ? FILE_IMG_THM : FILE_IMG_SCN;
    }
}

bool size_in_limits(const STL_ImgInfo& img) { return play_still_InLimits(img.width, img.height); }

void free_block(uint32_t object) { play_still_FreeBlock(object); }

// Gives the block of image i back to the file server when it came from there.
void release_block(uint32_t i) {
    if (P.slots[i].block != nullptr && P.pending_id[i] != 0) free_block(P.slots[i].object);
    P.slots[i].block = nullptr;
    P.pending_id[i] = 0;
}

void client(uint32_t event, PlayImageSlot* slot) {
    PlayClientEvent record{event, slot, nullptr};
    if (P.req.client != nullptr) P.req.client(&record);
}

// ---- completions: in the file server's and the IPCM threads ------------------------------------

int32_t draw_picture_cb(void* data, uint32_t, ExtifCmdDesc*) {
    if (data == nullptr || P.read_state != 2) return 10;
    const auto* done = static_cast<const ExtifPictureCmp*>(data);
    PictureMsg msg{done->errCode, reinterpret_cast<CacheHeader*>(done->cacheAddr)};
    return play_still_Post(cmds().picture_done, &msg, sizeof msg) == 0 ? 0 : 10;
}

int32_t decode_cb(void* data, uint32_t, ExtifCmdDesc*) {
    if (data == nullptr || P.draw_state != 4) return 10;
    uint8_t result = *static_cast<const uint8_t*>(data);
    return play_still_Post(cmds().decode_done, &result, sizeof result) == 0 ? 0 : 10;
}

int32_t histogram_cb(void* data, uint32_t, ExtifCmdDesc*) {
    if (data == nullptr || P.draw_state != 4) return 10;
    uint8_t result = *static_cast<const uint8_t*>(data);
    return play_still_Post(PLAY_CMD_HIST_DATA_DONE, &result, sizeof result) == 0 ? 0 : 10;
}

void finish_check();
void finish_check_cb(const void*) { finish_check(); }

// ---- the stages ---------------------------------------------------------------------------------

void record_read(uint32_t r, int32_t code, CacheHeader* block) {
    P.read_state = 1;
    PlayImageSlot& slot = P.slots[r];
    if (code != 0) {
        slot.block = nullptr;
        P.read_status[r] = PLAY_RD_FAILED;
        P.draw_status[r] = PLAY_DR_NOTHING;
        P.pending_id[r] = 0;
    } else {
        slot.block = block;
        P.read_status[r] = PLAY_RD_READ;
        P.draw_status[r] = PLAY_DR_READY;
    }
    slot.result = code;
    if (P.cache_reported[r] == 0) {
        slot.own_camera = play_still_OwnCamera(slot.block);
        P.cache_reported[r] = 1;
        client(PLAY_EVENT_GET_CACHE, &slot);
    }
}

void read_again(uint8_t source) {
    P.source[P.read_index] = source;
    P.read_state = 1;
    post_read();
}

void hold_release() {
    for (uint32_t i = P.draw_index; i < P.req.count; ++i) {
        if (P.slots[i].block != nullptr && P.pending_id[i] != 0) release_block(i);
        // The images after it are read again too: their blocks went, and a draw of one still
        // marked ready would find none and fail it.
        if (i > P.draw_index) {
            P.read_status[i] = PLAY_RD_NONE;
            P.draw_status[i] = PLAY_DR_WAIT;
        }
    }
    P.read_index = P.draw_index;
    P.hold = 0;
    P.read_state = 1;
    ++s_read_restarts;
    post_read();
}

// The picture of image D could not be decoded: read it again from the next picture.
bool source_retry() {
    uint32_t d = P.draw_index;
    if (is_movie(P.slots[d].object)) return false;
    if (P.source[d] != PLAY_SRC_THUMBNAIL && P.source[d] != PLAY_SRC_PRIMARY) return false;
    release_block(d);
    P.source[d] = P.source[d] == PLAY_SRC_THUMBNAIL ? PLAY_SRC_PRIMARY : PLAY_SRC_PREVIEW;
    P.draw_status[d] = PLAY_DR_WAIT;
    P.read_status[d] = PLAY_RD_NONE;
    P.draw_state = 3;
    P.hold = 1;
    if (P.read_state == 2) {
        FILE_CTRL_CancelOperate(P.pending_id[P.read_index]);
    } else {
        hold_release();
    }
    return true;
}

void finish_image(bool failed) {
    uint32_t d = P.draw_index;
    P.draw_status[d] = failed ? PLAY_DR_FAILED : PLAY_DR_DRAWN;
    P.slots[d].result = failed ? PLAY_ERR_NG : PLAY_OK;
    client(PLAY_EVENT_COMP_DRAW, &P.slots[d]);
    if (P.pending_id[d] != 0) release_block(d);
    if (!failed && P.read_status[d] == PLAY_RD_READ) {
        P.read_status[d] = PLAY_RD_RELEASED;
        P.draw_status[d] = PLAY_DR_DONE;
    }
}

// Moves the draw stage to the next image: true when there is one to look at.
bool advance_draw() {
    if (P.draw_index >= last_index()) {
        P.draw_state = 9;
        return false;
    }
    ++P.draw_index;
    P.draw_state = 3;
    return true;
}

// One step of the draw stage; true when it asks to be run again.
bool draw_step() {
    if (P.draw_state == 4 || P.draw_state == 9) return false;
    uint32_t d = P.draw_index;
    if (P.draw_status[d] == PLAY_DR_READY) {
        CacheHeader* block = P.slots[d].block;
        int32_t built = zoom() ? play_still_BuildZoomParam(d, P.source[d], block)
                               : play_still_BuildDecParam(&P.req, d, P.source[d], block);
        if (built == 0) {
            P.draw_status[d] = PLAY_DR_BUILT;
            ExtifCacheReq send{block, decode_cb};
            P.draw_state = 4;
            P.draw_status[d] = PLAY_DR_DECODING;
            trace(TRACE_DECODE_SENT, 0, d);
            if (EXTIF_PLAY_DecDrawYuv(&send) == 0) return false;
            P.draw_state = 3;
        } else if (source_retry()) {
            return false;
        }
        finish_image(true);
        if (advance_draw()) return true;
        finish_check();
        return false;
    }
    if (P.draw_status[d] == PLAY_DR_NOTHING) {
        finish_image(true);
        if (advance_draw()) return true;
        finish_check();
    }
    return false;
}

void run_draw() {
    while (draw_step()) {
    }
}

void cancel_procedure();

// After a read (or a failed one) is recorded: draw what is ready and read the next image.
void read_tail(bool after_picture) {
    if (P.cancel_pending != 0) {
        cancel_procedure();
        return;
    }
    uint32_t restarts = s_read_restarts;
    run_draw();
    if (restarts != s_read_restarts) return;
    if (P.read_index >= last_index()) {
        P.read_state = 5;
        finish_check();
        return;
    }
    ++P.read_index;
    P.read_state = 1;
    // The histogram variant reads the next picture at once.
    if (after_picture && !histogram()) play_still_Post(PLAY_CMD_WAIT_DRAW, nullptr, 0);
    else play_still_ReadStep();
}

void finish_check() {
    if (P.draw_state != 9 || P.read_state != 5) return;
    for (uint32_t i = 0; i < P.req.count; ++i) {
        if (P.slots[i].block != nullptr && P.pending_id[i] != 0) {
            FileCtrlFreeImageReq req{P.slots[i].object, finish_check_cb};
            P.slots[i].block = nullptr;
            P.pending_id[i] = 0;
            uint32_t id = 0;
            if (FILE_CTRL_FreeImageMemory(&req, &id) == 0) return;
        }
    }
    uint32_t event = P.cancel_pending != 0 ? PLAY_EVENT_CANCEL_END : PLAY_EVENT_COMP;
    PlayClientFn fn = P.req.client;
    // The zoom result outlives the pipeline's words: its copy is the client's to read.
    static PlayZoomResult zoom_result;
    const void* data = nullptr;
    if (zoom()) {
        zoom_result = play_still_zoom.result;
        data = &zoom_result;
    }
    play_still_ClearPipeline();
    PlayClientEvent record{event, nullptr, data};
    if (fn != nullptr) fn(&record);
}

void cancel_procedure() {
    if (P.read_state == 0 && P.draw_state == 0) return;
    if (P.draw_state == 0) {
        P.draw_state = 9;
    } else if (P.draw_state == 3) {
        P.cancel_pending = 1;
        P.draw_state = 9;
    } else if (P.draw_state == 4) {
        P.cancel_pending = 1;
    }
    if (P.read_state == 1) {
        P.cancel_pending = 1;
        P.read_state = 5;
    } else if (P.read_state == 2) {
        P.cancel_pending = 1;
        if (P.pending_id[P.read_index] == 0) FILE_CTRL_CancelOperate(0);
        return;  // the read's completion goes on
    }
    finish_check();
}

}  // namespace

int32_t play_still_MapFileResult(uint32_t result) {
    if (result == 0) return PLAY_OK;
    if (result == 1) return PLAY_ERR_CANCEL;
    if (result == 3) return PLAY_ERR_PARAM;
    if (result == 16) return PLAY_ERR_FILE_BUSY;
    if (result >= 0x10000005 && result <= 0x1000000a) return PLAY_ERR_MEDIA0;
    if (result >= 0x20000005 && result <= 0x2000000a) return PLAY_ERR_MEDIA1;
    return PLAY_ERR_NG;
}

void play_still_FreeBlock(uint32_t object) {
    FileCtrlFreeImageReq req{object, nullptr};
    uint32_t id = 0;
    FILE_CTRL_FreeImageMemory(&req, &id);
}

void play_still_FileReadCb(const void* completion) {
    if (completion == nullptr || P.read_state != 2) return;
    const auto* done = static_cast<const FileCtrlImageDone*>(completion);
    PlayFileReadMsg msg{done->header, done->result};
    uint32_t command = zoom() && play_still_zoom.size_read != 0 ? PLAY_CMD_ZOOM_SIZE_DONE : cmds().file_done;
    play_still_Post(command, &msg, sizeof msg);
}

void play_still_ClearPipeline() {
    PlayDrawImagesReq empty{};
    P.req = empty;
    play_still_ZoomClear();
    P.read_index = 0;
    P.draw_index = 0;
    P.cancel_pending = 0;
    P.hold = 0;
    s_busy_waits = 0;
    for (uint32_t i = 0; i < PLAY_STILL_SLOTS; ++i) {
        P.slots[i] = PlayImageSlot{};
        P.read_status[i] = 0;
        P.draw_status[i] = 0;
        P.source[i] = 0;
        P.cache_reported[i] = 0;
        P.pending_id[i] = 0;
    }
    P.draw_state = 0;
    P.read_state = 0;
    P.variant = PLAY_VAR_DRAW;
}

void play_still_StartDecode(bool histogram_variant) {
    for (uint32_t i = 0; i < P.req.count; ++i) {
        bool primary = !histogram_variant && P.req.draw_kind == PLAY_DRAW_PRIMARY_FIRST;
        P.source[i] = primary ? PLAY_SRC_PRIMARY : PLAY_SRC_THUMBNAIL;
        P.slots[i].object = P.req.images[i].object;
    }
    P.draw_state = 3;
    play_still_ReadStep();
}

void play_still_StartZoom() {
    for (uint32_t i = 0; i < P.req.count; ++i) {
        P.source[i] = PLAY_SRC_PRIMARY;
        P.slots[i].object = P.req.images[i].object;
    }
    P.draw_state = 3;
    play_still_ReadStep();
}

void play_still_ReadStep() {
    if (P.cancel_pending != 0) {
        cancel_procedure();
        return;
    }
    if (P.read_state != 1) return;
    uint32_t r = P.read_index;
    uint32_t object = P.req.images[r].object;
    uint32_t failure = FILE_CTRL_ERR_STEP;
    if (zoom() && r == 0 && play_still_ZoomBeforeRead(r)) return;
    trace(TRACE_READ_START, 0, r);
    P.read_status[r] = PLAY_RD_READING;
    P.read_state = 2;
    // The histogram variant asks the file server about every object alike.
    if (is_movie(object) && !histogram()) {
        // An MP4 movie's thumbnail is the picture of the thumbnail file beside it; an AVCHD
        // movie's is the one its recording left in the medium's AV index, which the file
        // server asks of the media server's own manager (handle 0).
        P.source[r] = PLAY_SRC_PRIMARY;
        int32_t result = -1;
        uint32_t id = 0;
        if ((object & PLAY_MOVIE_MP4) != 0 && (object & PLAY_MOVIE_AVCHD) == 0) {
            FileCtrlGetImageReq req{object, FILE_IMG_PRI, play_still_FileReadCb};
            result = FILE_CTRL_GetMp4ThmImage(&req, &id);
        } else if (play_still_IsAvchd(object)) {
            FileCtrlAvcHdThmReq req{object, 0, play_still_FileReadCb};
            result = FILE_CTRL_GetAvcHdThmImage(&req, &id);
        }
        if (result == 0) {
            P.pending_id[r] = id;
            return;
        }
        if (result > 0) failure = static_cast<uint32_t>(result);
    } else {
        uint8_t status = 0;
        if (FILE_CTRL_GetObjectStatus(object, &status) != 0) status = 0;
        if (status == 1) {
            auto* header = static_cast<CacheHeader*>(EXTIF_PLAY_GetCacheHeader());
            P.pending_id[r] = 0;
            if (header != nullptr) {
                header->dcf_obj_no = object;
                ExtifCacheReq send{header, draw_picture_cb};
                if (EXTIF_PLAY_GetPicture(&send) == 0) return;
            }
        } else if (status == 2) {
            FileCtrlGetImageReq req{object, read_flags(P.source[r]), play_still_FileReadCb};
            uint32_t id = 0;
            int32_t result = FILE_CTRL_GetImage(&req, &id);
            if (result == 0) {
                P.pending_id[r] = id;
                return;
            }
            failure = static_cast<uint32_t>(result);
        }
    }
    // The step could not be issued: complete it at once as a failed read.
    PlayFileReadMsg failed{nullptr, failure};
    play_still_FileReadDone(reinterpret_cast<const uint8_t*>(&failed));
}

void play_still_FileReadDone(const uint8_t* payload) {
    PlayFileReadMsg msg{};
    std::memcpy(&msg, payload, sizeof msg);
    uint32_t r = P.read_index;
    int32_t code = play_still_MapFileResult(msg.result);
    bool movie = is_movie(P.slots[r].object);
    trace(TRACE_READ_DONE, static_cast<uint32_t>(code), r);
    if (P.hold != 0) {
        if (code == 0) record_read(r, 0, msg.block);
        hold_release();
        return;
    }
    if (code == 0 && msg.block != nullptr) {
        s_busy_waits = 0;
        const STL_ParseData& pd = msg.block->parse_data;
        P.slots[r].block = msg.block;
        uint8_t source = P.source[r];
        if (source == PLAY_SRC_THUMBNAIL) {
            bool skip = pd.thm_img.width == kThumbSkipWidth && pd.thm_img.height == kThumbSkipHeight;
            if (skip || !size_in_limits(pd.thm_img)) {
                release_block(r);
                read_again(zoom() || size_in_limits(pd.pri_img) ? PLAY_SRC_PRIMARY : PLAY_SRC_PREVIEW);
                return;
            }
        } else if (source == PLAY_SRC_PRIMARY) {
            if (!size_in_limits(pd.pri_img)) {
                release_block(r);
                if (!movie) {
                    read_again(PLAY_SRC_PREVIEW);
                    return;
                }
                // A movie's thumbnail that is too large is not drawn.
                record_read(r, PLAY_ERR_NG, nullptr);
                read_tail(false);
                return;
            }
        } else if (source == PLAY_SRC_PREVIEW_SIZE && size_in_limits(pd.pri_img)) {
            release_block(r);
            read_again(PLAY_SRC_PRIMARY);
            return;
        } else if (source == PLAY_SRC_PREVIEW_SIZE) {
            P.source[r] = PLAY_SRC_PREVIEW;
            source = PLAY_SRC_PREVIEW;
        }
        if (source == PLAY_SRC_PREVIEW && !size_in_limits(pd.scn_img)) {
            release_block(r);
            record_read(r, PLAY_ERR_NG, nullptr);
        } else {
            record_read(r, 0, msg.block);
        }
        read_tail(false);
        return;
    }
    if (code == 0) code = PLAY_ERR_NG;  // a success without a block
    if (code == PLAY_ERR_CANCEL) {
        P.read_state = 1;
        read_tail(false);
        return;
    }
    if (code == PLAY_ERR_FILE_BUSY && s_busy_waits < kBusyWaitsMax) {
        ++s_busy_waits;
        CMN_DlyTsk(PLAY_BUSY_RETRY_MS);
        P.read_state = 1;
        post_read();
        return;
    }
    P.pending_id[r] = 0;
    if (code == PLAY_ERR_FILE_BUSY) {
        // Busy for good: the image fails whatever picture of it is left to try.
        s_busy_waits = 0;
        record_read(r, code, nullptr);
        read_tail(false);
        return;
    }
    s_busy_waits = 0;
    switch (P.source[r]) {
    case PLAY_SRC_PRIMARY:
        if (!movie) {
            read_again(PLAY_SRC_PREVIEW);
            return;
        }
        break;
    case PLAY_SRC_THUMBNAIL: read_again(zoom() ? PLAY_SRC_PRIMARY : PLAY_SRC_PREVIEW_SIZE); return;
    case PLAY_SRC_PREVIEW_SIZE: read_again(PLAY_SRC_PRIMARY); return;
    default: break;
    }
    record_read(r, code, nullptr);
    read_tail(false);
}

void play_still_PictureDone(const uint8_t* payload) {
    PictureMsg msg{};
    std::memcpy(&msg, payload, sizeof msg);
    trace(TRACE_READ_DONE, msg.result, P.read_index);
    if (P.hold != 0) {
        hold_release();
        return;
    }
    // A header without any of the images holds no picture to draw.
    bool failed = msg.result != 0 || msg.block == nullptr ||
                  (msg.block->cache_type & (FILE_IMG_PRI | FILE_IMG_SCN | FILE_IMG_THM)) == 0;
    uint8_t status = 0;
    if (failed && s_picture_waits < kPictureWaitsMax &&
        FILE_CTRL_GetObjectStatus(P.req.images[P.read_index].object, &status) == 0 && (status == 1 || status == 2)) {
        // The companion had no picture of the shot: it is read from its files once they
        // are written.
        ++s_picture_waits;
        if (status == 1) CMN_DlyTsk(PLAY_BUSY_RETRY_MS);
        P.read_state = 1;
        post_read();
        return;
    }
    s_picture_waits = 0;
    // The zoom draw needs the picture's aspect: a block that cannot tell it is not drawn.
    if (!failed && zoom() && !play_still_ZoomAspectFromBlock(msg.block)) failed = true;
    record_read(P.read_index, failed ? PLAY_ERR_NG : PLAY_OK, failed ? nullptr : msg.block);
    read_tail(true);
}

void play_still_WaitDraw() {
    uint32_t previous = P.read_index == 0 ? 0 : P.read_index - 1;
    uint8_t status = P.draw_status[previous];
    if (status == PLAY_DR_WAIT || status == PLAY_DR_READY || status == PLAY_DR_BUILT || status == PLAY_DR_DECODING) {
        CMN_DlyTsk(kDrawWaitMs);
        play_still_Post(PLAY_CMD_WAIT_DRAW, nullptr, 0);
        return;
    }
    post_read();
}

namespace {

// After an image is finished: the cancel, or the next image and the finish check.
void after_image() {
    if (P.cancel_pending != 0) {
        cancel_procedure();
        return;
    }
    if (advance_draw()) run_draw();
    finish_check();
}

}  // namespace

void play_still_DecodeDone(const uint8_t* payload) {
    uint8_t result = payload[0];
    P.draw_state = 3;
    bool failed = result != 0;
    trace(TRACE_DECODE_DONE, result, P.draw_index);
    if (failed && source_retry()) return;
    if (histogram() && !failed) {
        if (P.cancel_pending != 0) {
            cancel_procedure();
            return;
        }
        // The histogram of the drawn picture goes into its block before the client hears.
        ExtifCacheReq send{P.slots[P.draw_index].block, histogram_cb};
        P.draw_state = 4;
        if (EXTIF_PLAY_GetHistogramData(&send) == 0) return;
        P.draw_state = 3;
        failed = true;  // no histogram comes: the image fails and the others go on
    } else if (histogram()) {
        // A picture of the histogram variant that cannot be drawn ends the draw stage.
        finish_image(true);
        P.draw_state = 9;
        finish_check();
        return;
    }
    finish_image(failed);
    after_image();
}

void play_still_HistogramDone(const uint8_t*) {
    P.draw_state = 3;
    finish_image(false);
    after_image();
}

void play_still_Cancel(uint32_t kind) {
    // Kinds 0, 2 and 3 (the draw, its histogram variant and the zoom draw) run on the same
    // pipeline words and share its cancel.
    if (kind == 0 || kind == 2 || kind == 3) {
        if (P.cancel_pending == 0) cancel_procedure();
        return;
    }
    play_still_FetchCancel();
}
