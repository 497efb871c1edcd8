// The 3D panorama scroll: both pictures of a 3D panorama are read into one data block and
// decoded into the two halves of the companion's scroll buffer (side by side), then scrolled
// as the panorama scroll does, with its own client and run id. While it is open it takes the
// companion's scroll notices; its close gives them back to the panorama scroll.
#include <atomic>
#include <cstring>

#include "app/extif/extif.h"
#include "app/extif/extif_conv.h"
#include "app/extif/extif_defs.h"
#include "app/extif/extif_ops.h"
#include "app/playsrv/play_still_local.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "fs/file_ctrl/file_img.h"
#include "platform/bytes/byte_order.h"

namespace s3d_scroll {

constexpr uint32_t kOpenAt = 3128;
// play_still_ScrollWriteDisplay fills the display record and display() then patches widths at this
// offset, so the two must agree on where the record lies.
constexpr uint32_t kDisplayAt = 3244;
constexpr uint32_t kNoticeKind = 97;
static_assert(kDisplayAt + PLAY_SCROLL_DISPLAY_BYTES <= EXTIF_CACHE_HEADER_SIZE, "the records lie in the block's header");
constexpr uint32_t k3DMinWidth = 16, k3DMaxWidth = 7152, k3DMinHeight = 8, k3DMaxHeight = 3056;
constexpr uint8_t kSelectLeftPrimary = 0, kSelectRightPrimary = 3;

// Read states 1 ready, 2 reading, 5 read; decode states 3 waiting, 4 decoding, 9 done; 0 idle.
std::atomic<uint8_t> s_read_l{0}, s_read_r{0}, s_dec_l{0}, s_dec_r{0};
PlayScrollFn s_client = nullptr;
std::atomic<uint32_t> s_object{0};
// Counts the reads the file server completed, because req_close must give back exactly that many.
// A picture handed over by the companion is not counted.
std::atomic<uint32_t> s_reads{0};
// Not atomic, unlike the states: only the steps run from command() touch it, while requests and
// answer callbacks change the states as well.
CacheHeader* s_block = nullptr;
std::atomic<uint8_t> s_run_id{255};
// 0 once a start has been sent, 1 once a stop has been sent, 2 before either. The display answer
// is judged by it.
std::atomic<uint8_t> s_run{2};
uint8_t s_open[PLAY_SCROLL_OPEN_BYTES];
uint8_t s_decode[PLAY_SCROLL_DECODE_BYTES];
uint8_t s_display[PLAY_SCROLL_DISPLAY_BYTES];
uint32_t s_display_mode = 0;

uint8_t* bytes(CacheHeader* block) { return reinterpret_cast<uint8_t*>(block); }

// Leaves s_object, s_reads and s_block alone, so a close after a failure can still give the
// pictures back. All four states at 0 is also what lets req_open start again.
void clear_states() {
    s_read_l.store(0);
    s_read_r.store(0);
    s_dec_l.store(0);
    s_dec_r.store(0);
}

// Posts the notice instead of calling the client, so callbacks may use it from their own threads;
// the client is called when command() handles the post.
void report(uint16_t event, const void* data, uint16_t length) {
    play_still_PostNotice(PLAY_CMD_S3D_REPORT, event, data, length);
}

// A failed open, decode or close step ends the 3D scroll's states and tells the client.
void fail(uint16_t event) {
    clear_states();
    const uint8_t failed[3] = {1, 0, 0};
    report(event, failed, sizeof failed);
}

// Reads the left picture (read flags 1) or, once it is in, the right one (8).
bool read_next() {
    // The left state tells whose turn it is: 1 reads the left picture, 5 the right one. The right
    // state must still be 1, so no picture is asked for twice. On false nothing will complete, and
    // the caller has to report the failure.
    bool right = s_read_l.load() == 5;
    if (!(s_read_l.load() == 1 || right) || s_read_r.load() != 1) return false;
    uint32_t object = s_object.load();
    uint8_t status = 0;
    if (FILE_CTRL_GetObjectStatus(object, &status) != 0) return false;
    if (status == 1) {
        auto* header = static_cast<CacheHeader*>(EXTIF_PLAY_GetCacheHeader());
        if (header == nullptr) return false;
        header->dcf_obj_no = object;
        (right ? s_read_r : s_read_l).store(2);
        // The state is set to 2 before the request goes out, because the completion looks for 2 to
        // know which picture arrived.
        ExtifCacheReq send{header, play_still_BlockPictureCb<PLAY_CMD_S3D_PICTURE_DONE>};
        return EXTIF_PLAY_GetPicture(&send) == 0;
    }
    if (status != 2) return false;
    (right ? s_read_r : s_read_l).store(2);
    FileCtrlGetImageReq read{object, right ? FILE_IMG_PRI_R : FILE_IMG_PRI, play_still_BlockFileCb<PLAY_CMD_S3D_FILE_DONE>};
    uint32_t id = 0;
    return FILE_CTRL_GetImage(&read, &id) == 0;
}

// An answer without data counts as a failed open; otherwise its first 12 bytes go to the client
// unchanged, so the data must hold that many.
int32_t open_answer_cb(void* data, uint32_t, ExtifCmdDesc*) {
    if (data == nullptr) fail(PLAY_PANORAMA_OPEN_FINISH);
    else report(PLAY_PANORAMA_OPEN_FINISH, data, 12);
    return 0;
}

// The right picture's primary record, beside the left one's.
STL_ImgInfo right_primary(CacheHeader* block) { return play_still_RightPrimary(block); }

bool in_3d_limits(const STL_ImgInfo& p) {
    return p.width >= k3DMinWidth && p.width <= k3DMaxWidth && p.height >= k3DMinHeight && p.height <= k3DMaxHeight;
}

// Command 40: the half whose decode state waits (the left first).
void decode_half();

int32_t decode_answer_cb(void* data, uint32_t, ExtifCmdDesc*) {
    // The decode's answer is its result byte; the rest of the report stays 0.
    uint8_t answer[12] = {1};
    if (data != nullptr) answer[0] = *static_cast<const uint8_t*>(data);
    // While the right half decodes the left state is already 9, so this branch is taken for the
    // left half only.
    if (s_dec_l.load() == 4 && answer[0] == 0) {
        // The left half is in: the right one follows without a report between.
        s_dec_l.store(9);
        play_still_Post(PLAY_CMD_S3D_DECODE, nullptr, 0);
        return 0;
    }
    // No half is decoding, for example because a failure or a close cleared the states meanwhile:
    // the answer is reported as failed whatever it says.
    if (s_dec_l.load() != 4 && s_dec_r.load() != 4) {
        answer[0] = 1;
        report(PLAY_PANORAMA_DEC_FINISH, answer, sizeof answer);
        return 10;
    }
    if (s_dec_r.load() == 4 && answer[0] == 0) s_dec_r.store(9);
    report(PLAY_PANORAMA_DEC_FINISH, answer, sizeof answer);
    return 0;
}

// Sends one half per call. The decode request brings the first call for the left half, and that
// half's good answer posts the second for the right. Both pictures must be read and within the
// limits, and no half may be decoding.
void decode_half() {
    bool ready = s_read_l.load() == 5 && s_read_r.load() == 5 && s_dec_l.load() != 4 && s_dec_r.load() != 4 &&
                 s_block != nullptr && play_still_PictureCount(s_block) == 2 &&
                 in_3d_limits(s_block->parse_data.pri_img) && in_3d_limits(right_primary(s_block));
    // The right half waits until the left one is done (9). With both at 9 neither applies, and a
    // further decode request fails.
    bool left = s_dec_l.load() == 3, right = s_dec_l.load() == 9 && s_dec_r.load() == 3;
    if (!ready || !(left || right)) {
        fail(PLAY_PANORAMA_DEC_FINISH);
        return;
    }
    uint8_t* area = bytes(s_block) + offsetof(CacheHeader, dec_param);
    struct Span {
        uint32_t from, to;
    };
    // Ranges run from the first byte up to, not including, the second. The record and the area
    // share their offsets; byte 3 and bytes 84 to 91 are left out because they differ per half and
    // are written below.
    constexpr Span kCopied[] = {{2, 3}, {12, 24}, {32, 40}, {40, 42}, {78, 79}, {108, 112}, {120, 121}, {124, 132}};
    for (const Span& s : kCopied) std::memcpy(area + s.from, s_decode + s.from, s.to - s.from);
    // Side by side: each half gets half the record's width, the right one behind the left.
    uint16_t x = ByteOrder_ReadLE16(s_decode + 84), y = ByteOrder_ReadLE16(s_decode + 86), w = ByteOrder_ReadLE16(s_decode + 88), h = ByteOrder_ReadLE16(s_decode + 90);
    uint16_t source_w = ByteOrder_ReadLE16(s_decode + 12);
    area[3] = left ? kSelectLeftPrimary : kSelectRightPrimary;
    // With x 100, w 2000 and a source width of 4096 the left half starts at 50 and the right one
    // at 50 + 2048 = 2098, each 1000 wide. y and h are not halved.
    ByteOrder_WriteLE16(area + 84, static_cast<uint16_t>(left ? x / 2 : x / 2 + source_w / 2));
    ByteOrder_WriteLE16(area + 86, y);
    ByteOrder_WriteLE16(area + 88, static_cast<uint16_t>(w / 2));
    ByteOrder_WriteLE16(area + 90, h);
    (left ? s_dec_l : s_dec_r).store(4);
    // State 4 is stored before the send, since the answer callback finds the half it belongs to by
    // that value.
    ExtifCacheReq send{s_block, decode_answer_cb};
    if (EXTIF_PLAY_DecDrawYuv(&send) != 0) fail(PLAY_PANORAMA_DEC_FINISH);
}

// Runs once both pictures are in. It builds the open record inside the block from the client's
// copy, because the companion is given the block and not the copy.
void open_on_block() {
    if (s_block == nullptr) {
        fail(PLAY_PANORAMA_OPEN_FINISH);
        return;
    }
    uint8_t* at = bytes(s_block) + kOpenAt;
    for (uint32_t i = 0; i < 3; ++i) ByteOrder_WriteLE16(at + 2 * i, ByteOrder_ReadLE16(s_open + 2 * i));
    ByteOrder_WriteLE16(at + 6, 2);  // side by side
    ByteOrder_WriteLE16(at + 8, 1);
    // The 16-bit value at 10 and the 32-bit values at 16 and 24 are halved for the side by side
    // layout; the others go over as the client gave them.
    ByteOrder_WriteLE16(at + 10, static_cast<uint16_t>(ByteOrder_ReadLE16(s_open + 10) / 2));
    for (uint32_t i = 0; i < 5; ++i) {
        uint32_t v = ByteOrder_ReadLE32(s_open + 12 + 4 * i);
        ByteOrder_WriteLE32(at + 12 + 4 * i, i == 1 || i == 3 ? v / 2 : v);
    }
    ExtifCacheReq send{s_block, open_answer_cb};
    if (EXTIF_PLAY_ScrollOpen(&send) != 0) fail(PLAY_PANORAMA_OPEN_FINISH);
}

// A failed display step ends the states; the client hears of it rather than waiting.
int32_t display_answer_cb(void* data, uint32_t, ExtifCmdDesc*) {
    if (!play_still_ScrollDisplayAnswer(data, s_run.load(), &s_run_id, PLAY_CMD_S3D_REPORT)) clear_states();
    return 0;
}

// Mode 0 starts the scroll and mode 1 stops it; the mode also chooses which finish event a failure
// is reported with.
void display() {
    if (s_block == nullptr) {
        clear_states();
        const uint8_t failed[2] = {1, 0};
        report(s_display_mode == 0 ? PLAY_PANORAMA_PLAY_FINISH : PLAY_PANORAMA_STOP_FINISH, failed, sizeof failed);
        return;
    }
    play_still_ScrollWriteDisplay(s_block, s_display, s_display_mode);
    if (s_display_mode == 0) {
        // Side by side: each half scrolls half the widths.
        uint8_t* at = bytes(s_block) + kDisplayAt;
        // The values are read from the client's copy and written to the block, so the halving does
        // not depend on what the block held before.
        for (uint32_t f : {24u, 28u, 32u, 36u}) ByteOrder_WriteLE16(at + f, static_cast<uint16_t>(ByteOrder_ReadLE16(s_display + f) / 2));
    }
    // Must be set before the send, because the answer callback reads it to tell a start from a
    // stop.
    s_run.store(s_display_mode == 0 ? 0 : 1);
    ExtifCacheReq send{s_block, display_answer_cb};
    if (EXTIF_PLAY_ScrollDisplay(&send) != 0) {
        clear_states();
        const uint8_t failed[2] = {1, 0};
        report(s_display_mode == 0 ? PLAY_PANORAMA_PLAY_FINISH : PLAY_PANORAMA_STOP_FINISH, failed, sizeof failed);
    }
}

// The states are cleared even when the close failed or brought no data (counted as 1), so a new
// open is possible either way.
int32_t close_answer_cb(void* data, uint32_t, ExtifCmdDesc*) {
    uint8_t result = data != nullptr ? *static_cast<const uint8_t*>(data) : uint8_t{1};
    clear_states();
    report(PLAY_PANORAMA_CLOSE_FINISH, &result, 1);
    // The companion's scroll notices go back to the panorama scroll.
    play_still_ScrollInit();
    return 0;
}

void close() {
    // Dropped first, so an open, decode or display step that still arrives finds no block and
    // fails instead of writing into memory already given back.
    s_block = nullptr;
    ExtifReqHead send{SRV_PLAY_STILL, close_answer_cb};
    if (EXTIF_PLAY_ScrollClose(&send) != 0) {
        fail(PLAY_PANORAMA_CLOSE_FINISH);
        // Without a request on its way no answer will come, so the scroll notices are given back
        // here.
        play_still_ScrollInit();
    }
}

// Runs when the file server has freed the last picture, and only posts, so the close itself runs
// from command().
void close_free_cb(const void*) { play_still_Post(PLAY_CMD_S3D_CLOSE, nullptr, 0); }

int32_t set_callback(PlayScrollFn client) {
    if (client == nullptr) return PLAY_ERR_PARAM;
    s_client = client;
    return PLAY_OK;
}

// Returns 1 when there is no data or the notice stands for no event (0); otherwise the client gets
// the event with its 10 bytes.
int32_t notify_cb(void* data, uint32_t, ExtifCmdDesc*) {
    if (data == nullptr) return 1;
    uint8_t raw[10];
    uint16_t event = play_still_ScrollNoticeEvent(static_cast<const ExtifScrollDisplayNotify*>(data), &s_run_id, false, raw);
    if (event == 0) return 1;
    report(event, raw, sizeof raw);
    return 0;
}

// Returns once the left picture is asked for; the right read, the open on the block and the finish
// event follow through commands.
int32_t req_open(const void* const* open_record, const PlayDrawImagesReq* req) {
    // Only one 3D scroll at a time: a second open changes nothing.
    if (s_read_l.load() != 0 || s_read_r.load() != 0 || s_dec_l.load() != 0 || s_dec_r.load() != 0) {
        // Reported directly and not through fail(), which would clear the states of the scroll
        // already running.
        const uint8_t failed[3] = {1, 0, 0};
        report(PLAY_PANORAMA_OPEN_FINISH, failed, sizeof failed);
        return PLAY_ERR_BUSY;
    }
    if (open_record == nullptr || *open_record == nullptr || req == nullptr || req->images == nullptr ||
        play_still_pipe.read_index >= req->count) {
        fail(PLAY_PANORAMA_OPEN_FINISH);
        return PLAY_ERR_PARAM;
    }
    // The notices are taken over before the first read, so a failed read below has to give them
    // back.
    ExtifEventReg reg{SRV_PLAY_STILL, kNoticeKind, PLAY_STILL_S3DScrollNotifyCb};
    EXTIF_SetEventCallback(&reg);
    std::memcpy(s_open, *open_record, sizeof s_open);
    s_object.store(req->images[play_still_pipe.read_index].object);
    s_reads.store(0);
    s_read_l.store(1);
    s_read_r.store(1);
    // Both states are 1 by now, as read_next requires. On failure the object goes back to 0, which
    // leaves a later close nothing to free.
    if (!read_next()) {
        s_object.store(0);
        fail(PLAY_PANORAMA_OPEN_FINISH);
        play_still_ScrollInit();
        return PLAY_ERR_NG;
    }
    return PLAY_OK;
}

// The record is copied because decode_half runs later, once for each half, when the caller's
// record may be gone. A refused request is both reported to the client and returned.
int32_t req_decode(const PlayScrollDecodeReq* req) {
    if (req == nullptr || req->record == nullptr) {
        fail(PLAY_PANORAMA_DEC_FINISH);
        return PLAY_ERR_PARAM;
    }
    std::memcpy(s_decode, req->record, sizeof s_decode);
    if (play_still_Post(PLAY_CMD_S3D_DECODE, nullptr, 0) != 0) {
        fail(PLAY_PANORAMA_DEC_FINISH);
        return PLAY_ERR_NG;
    }
    return PLAY_OK;
}

// Wrong arguments are only returned, with no notice to the client, unlike in open and decode. The
// mode travels with the command, the record in s_display.
int32_t req_display(const PlayScrollDisplayReq* req) {
    if (req == nullptr || req->record == nullptr || req->mode > 1) return PLAY_ERR_PARAM;
    std::memcpy(s_display, req->record, sizeof s_display);
    uint32_t mode = req->mode;
    return play_still_Post(PLAY_CMD_S3D_DISPLAY, &mode, sizeof mode) == 0 ? PLAY_OK : PLAY_ERR_NG;
}

int32_t req_close() {
    // Taking both values with an exchange means a second close finds 0 and frees nothing again.
    uint32_t object = s_object.exchange(0);
    uint32_t reads = s_reads.exchange(0);
    if (object != 0 && reads != 0) {
        // The file server added a picture to the object's block per read: each goes back,
        // the last one's completion closes.
        bool freed = true;
        // With two reads the first free has no completion and the second carries close_free_cb. If
        // a free is refused the loop stops and the close is posted below, so it still happens.
        for (uint32_t i = 0; i < reads && freed; ++i) {
            FileCtrlFreeImageReq req{object, i + 1 == reads ? close_free_cb : nullptr};
            uint32_t id = 0;
            freed = FILE_CTRL_FreeImageMemory(&req, &id) == 0;
        }
        if (freed) return PLAY_OK;
    }
    return play_still_Post(PLAY_CMD_S3D_CLOSE, nullptr, 0) == 0 ? PLAY_OK : PLAY_ERR_NG;
}

uint8_t run_id() { return s_run_id.load(); }

// Messages are copied out of the payload because a byte pointer promises no alignment for their
// types.
void command(uint32_t cmd, const uint8_t* payload) {
    switch (cmd) {
        case PLAY_CMD_S3D_OPEN: open_on_block(); return;
        case PLAY_CMD_S3D_DECODE: decode_half(); return;
        case PLAY_CMD_S3D_DISPLAY:
            std::memcpy(&s_display_mode, payload, sizeof s_display_mode);
            display();
            return;
        case PLAY_CMD_S3D_CLOSE: close(); return;
        case PLAY_CMD_S3D_REPORT: {
            PlayPanoramaNotice notice{};
            std::memcpy(&notice, payload, sizeof notice);
            if (s_client != nullptr) s_client(&notice);
            return;
        }
        case PLAY_CMD_S3D_FILE_DONE: {
            PlayFileReadMsg msg{};
            std::memcpy(&msg, payload, sizeof msg);
            if (msg.result != 0 || msg.block == nullptr) {
                fail(PLAY_PANORAMA_OPEN_FINISH);
                return;
            }
            // Counted as soon as the block is in, before anything later can fail, so the close
            // gives this read back too.
            s_reads.fetch_add(1);
            s_block = msg.block;
            if (s_read_l.load() == 2) {
                // Has to be 5 before read_next runs, since that is what turns it to the right
                // picture.
                s_read_l.store(5);
                if (!read_next()) fail(PLAY_PANORAMA_OPEN_FINISH);
                return;
            }
            s_read_r.store(5);
            // Both halves wait for decoding before the open is posted, so a decode request that
            // follows the open finish finds them ready.
            s_dec_l.store(3);
            s_dec_r.store(3);
            play_still_Post(PLAY_CMD_S3D_OPEN, nullptr, 0);
            return;
        }
        case PLAY_CMD_S3D_PICTURE_DONE: {
            PlayFileReadMsg msg{};
            std::memcpy(&msg, payload, sizeof msg);
            if (msg.result != 0 || msg.block == nullptr) {
                fail(PLAY_PANORAMA_OPEN_FINISH);
                return;
            }
            // The companion hands both pictures over at once.
            if (s_read_l.load() == 2) {
                // One delivery moves both pictures to read and both halves to waiting, with no
                // second read. A delivery that finds the left state other than 2 belongs to no
                // running read and is ignored.
                s_read_l.store(5);
                s_read_r.store(5);
                s_dec_l.store(3);
                s_dec_r.store(3);
                s_block = msg.block;
                play_still_Post(PLAY_CMD_S3D_OPEN, nullptr, 0);
            }
            return;
        }
        default: return;
    }
}

}  // namespace s3d_scroll

// The entry points from here on keep no state of their own; requests return at once and their
// outcome reaches the client set here, if there is one.
int32_t PLAY_STILL_SetS3DScrollCallback(PlayScrollFn client) { return s3d_scroll::set_callback(client); }
int32_t PLAY_STILL_S3DScrollNotifyCb(void* data, uint32_t reserved, ExtifCmdDesc* desc) {
    return s3d_scroll::notify_cb(data, reserved, desc);
}
int32_t PLAY_STILL_ReqS3DScrollOpen(const void* const* open_record, const PlayDrawImagesReq* req) {
    return s3d_scroll::req_open(open_record, req);
}
int32_t PLAY_STILL_ReqS3DScrollDecode(const PlayScrollDecodeReq* req) { return s3d_scroll::req_decode(req); }
int32_t PLAY_STILL_ReqS3DScrollDisplay(const PlayScrollDisplayReq* req) { return s3d_scroll::req_display(req); }
int32_t PLAY_STILL_ReqS3DScrollClose() { return s3d_scroll::req_close(); }
uint8_t play_still_S3DScrollRunId() { return s3d_scroll::run_id(); }
void play_still_S3DScrollCommand(uint32_t command, const uint8_t* payload) { s3d_scroll::command(command, payload); }
