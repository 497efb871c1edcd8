// The panorama scroll: the panorama's data block is handed to the companion, which opens a
// scroll buffer, decodes the picture into it and scrolls it across the screen; every step's
// answer and every scroll notice of the companion reach the one scroll client as a panorama
// notice, called in tsk_play. Completions and notices run in the file server's and the
// IPCM threads and only post.
#include <atomic>
#include <cstring>

#include "app/extif/extif.h"
#include "app/extif/extif_conv.h"
#include "app/extif/extif_defs.h"
#include "app/extif/extif_ops.h"
#include "app/playsrv/play_still_local.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "fs/file_ctrl/file_img.h"

namespace {

// Where the records go in the block the companion reads.
constexpr uint32_t kOpenAt = 3128;     // six 16-bit fields, then five 32-bit fields at 3140
// Bytes 18 and 19 of the display record are a gap that no write touches. The open record ends at
// 3160, so the two records don't overlap.
constexpr uint32_t kDisplayAt = 3244;  // the display record's fields at 0-16 and 20-42
constexpr uint32_t kNoticeKind = 97;   // the companion's scroll notices
static_assert(kOpenAt + 32 <= EXTIF_CACHE_HEADER_SIZE && kDisplayAt + PLAY_SCROLL_DISPLAY_BYTES <= EXTIF_CACHE_HEADER_SIZE,
              "the scroll records lie in the block's header");

PlayScrollFn s_client = nullptr;
// Set by open_with and cleared by close. Decode and display report a failure while it is null.
CacheHeader* s_block = nullptr;             // the panorama's block (tsk_play)
// 0 means there is nothing to give back. A nonzero value makes PLAY_STILL_ReqScrollClose free the
// image before it posts the close.
std::atomic<uint32_t> gCurDCFObjectNo{0};   // its object while the file server holds it
std::atomic<uint8_t> gUnique_id{255};       // the current run
// At the initial 2 an answer is reported as a play finish, but its run id is not stored.
std::atomic<uint8_t> s_run{2};              // 0 started, 1 stopped
// The request functions copy the caller's records here, so these need not outlive the call. There
// is one copy of each, so a new request replaces a record that is still waiting for its command.
uint8_t s_open[PLAY_SCROLL_OPEN_BYTES];
uint8_t s_decode[PLAY_SCROLL_DECODE_BYTES];
uint8_t s_display[PLAY_SCROLL_DISPLAY_BYTES];
uint32_t s_display_mode = 0;

uint8_t* bytes(CacheHeader* block) { return reinterpret_cast<uint8_t*>(block); }

// Posts a notice for the client (command 28).
void report_scroll(uint16_t event, const void* data, uint16_t length) {
    play_still_PostNotice(PLAY_CMD_SCROLL_REPORT, event, data, length);
}

void report_failed(uint16_t event) {
    // A first byte of 1 marks the failure. The other bytes of the notice stay 0.
    const uint8_t failed[3] = {1, 0, 0};
    report_scroll(event, failed, sizeof failed);
}

// The first 12 bytes of the answer go to the client as they are. No result byte is tested here, so
// the client has to judge them.
int32_t open_answer_cb(void* data, uint32_t, ExtifCmdDesc*) {
    if (data == nullptr) report_failed(PLAY_PANORAMA_OPEN_FINISH);
    else report_scroll(PLAY_PANORAMA_OPEN_FINISH, data, 12);
    return 0;
}

// The decode's answer is its result byte; the rest of the report stays 0.
int32_t decode_answer_cb(void* data, uint32_t, ExtifCmdDesc*) {
    if (data == nullptr) report_failed(PLAY_PANORAMA_DEC_FINISH);
    else report_scroll(PLAY_PANORAMA_DEC_FINISH, data, 1);
    return 0;
}

int32_t display_answer_cb(void* data, uint32_t, ExtifCmdDesc*) {
    // The answer doesn't say whether it belongs to a start or a stop. s_run does, which is why
    // display() sets it before sending.
    play_still_ScrollDisplayAnswer(data, s_run.load(), &gUnique_id, PLAY_CMD_SCROLL_REPORT);
    return 0;
}

int32_t close_answer_cb(void* data, uint32_t, ExtifCmdDesc*) {
    // A missing answer counts as result 1, so the client still gets its close notice.
    uint8_t result = data != nullptr ? *static_cast<const uint8_t*>(data) : uint8_t{1};
    report_scroll(PLAY_PANORAMA_CLOSE_FINISH, &result, 1);
    return 0;
}

// Posts the close once the file server has answered the release, which keeps the order: free the
// image first, then close the companion's scroll.
void close_free_cb(const void*) { play_still_Post(PLAY_CMD_SCROLL_CLOSE, nullptr, 0); }

// Commands 24, 29 and 30: the block the scroll opens on.
void open_with(CacheHeader* block) {
    // Stored even when null, so that a later decode or display fails instead of working on the
    // block of an earlier panorama.
    s_block = block;
    if (block == nullptr) {
        report_failed(PLAY_PANORAMA_OPEN_FINISH);
        return;
    }
    std::memcpy(bytes(block) + kOpenAt, s_open, 12);
    std::memcpy(bytes(block) + kOpenAt + 12, s_open + 12, 20);
    ExtifCacheReq send{block, open_answer_cb};
    if (EXTIF_PLAY_ScrollOpen(&send) != 0) report_failed(PLAY_PANORAMA_OPEN_FINISH);
}

// Command 25: the decode record's fields into the block's decode parameters.
void decode() {
    if (s_block == nullptr) {
        report_failed(PLAY_PANORAMA_DEC_FINISH);
        return;
    }
    // The record has the same layout as the decode parameters, so one offset serves both sides.
    // Bytes outside the spans keep what the block already holds. The last span needs a record of
    // at least 132 bytes.
    uint8_t* area = bytes(s_block) + offsetof(CacheHeader, dec_param);
    struct Span {
        uint32_t from, to;  // [from, to)
    };
    constexpr Span kCopied[] = {{2, 4}, {12, 40}, {40, 42}, {48, 49}, {54, 62}, {78, 79},
                                {84, 92}, {108, 112}, {120, 121}, {124, 132}};
    for (const Span& s : kCopied) std::memcpy(area + s.from, s_decode + s.from, s.to - s.from);
    ExtifCacheReq send{s_block, decode_answer_cb};
    if (EXTIF_PLAY_DecDrawYuv(&send) != 0) report_failed(PLAY_PANORAMA_DEC_FINISH);
}

// Command 26: a start writes the display record, a stop its first field.
void display() {
    if (s_block == nullptr) {
        const uint8_t failed[2] = {1, 0};
        // The event comes from s_display_mode, because s_run still describes the previous request
        // at this point.
        report_scroll(s_display_mode == 0 ? PLAY_PANORAMA_PLAY_FINISH : PLAY_PANORAMA_STOP_FINISH, failed, sizeof failed);
        return;
    }
    play_still_ScrollWriteDisplay(s_block, s_display, s_display_mode);
    // Must be stored before the request is sent: the answer runs in another thread and reads it to
    // choose between play finish and stop finish.
    s_run.store(s_display_mode == 0 ? 0 : 1);
    ExtifCacheReq send{s_block, display_answer_cb};
    if (EXTIF_PLAY_ScrollDisplay(&send) != 0) {
        const uint8_t failed[2] = {1, 0};
        report_scroll(s_display_mode == 0 ? PLAY_PANORAMA_PLAY_FINISH : PLAY_PANORAMA_STOP_FINISH, failed, sizeof failed);
    }
}

void close() {
    // Cleared before the request goes out, so decode and display commands handled after this one
    // fail. The close is sent even if no block was open.
    s_block = nullptr;
    ExtifReqHead send{SRV_PLAY_STILL, close_answer_cb};
    if (EXTIF_PLAY_ScrollClose(&send) != 0) report_failed(PLAY_PANORAMA_CLOSE_FINISH);
}

}  // namespace

int32_t PLAY_STILL_SetScrollCallback(PlayScrollFn client) {
    if (client == nullptr) return PLAY_ERR_PARAM;
    s_client = client;
    return PLAY_OK;
}

// Takes the picture at the pipeline's read index. Depending on the object's status it comes
// through the companion (1) or from the file server (2), and either way the completion ends in
// open_with. Each failure here is both returned and reported as an open finish.
int32_t PLAY_STILL_ReqScrollOpen(const void* const* open_record, const PlayDrawImagesReq* req) {
    if (open_record == nullptr || *open_record == nullptr || req == nullptr || req->images == nullptr ||
        play_still_pipe.read_index >= req->count) {
        report_failed(PLAY_PANORAMA_OPEN_FINISH);
        return PLAY_ERR_PARAM;
    }
    std::memcpy(s_open, *open_record, sizeof s_open);
    uint32_t object = req->images[play_still_pipe.read_index].object;
    gCurDCFObjectNo.store(object);
    uint8_t status = 0;
    // A status that cannot be read, or tells neither source, is a failed open: the client
    // would otherwise wait for an answer that never comes.
    if (FILE_CTRL_GetObjectStatus(object, &status) != 0 || (status != 1 && status != 2)) {
        gCurDCFObjectNo.store(0);
        report_failed(PLAY_PANORAMA_OPEN_FINISH);
        return PLAY_ERR_NG;
    }
    if (status == 1) {
        // The companion delivers this picture, so the file server holds nothing that a close would
        // have to free.
        gCurDCFObjectNo.store(0);
        auto* header = static_cast<CacheHeader*>(EXTIF_PLAY_GetCacheHeader());
        if (header == nullptr) {
            report_failed(PLAY_PANORAMA_OPEN_FINISH);
            return PLAY_ERR_NG;
        }
        header->dcf_obj_no = object;
        ExtifCacheReq send{header, play_still_BlockPictureCb<PLAY_CMD_SCROLL_PICTURE_DONE>};
        if (EXTIF_PLAY_GetPicture(&send) != 0) {
            report_failed(PLAY_PANORAMA_OPEN_FINISH);
            return PLAY_ERR_NG;
        }
        return PLAY_OK;
    }
    FileCtrlGetImageReq read{object, FILE_IMG_PRI, play_still_BlockFileCb<PLAY_CMD_SCROLL_FILE_DONE>};
    uint32_t id = 0;
    if (FILE_CTRL_GetImage(&read, &id) != 0) {
        // The read was refused, so the object is forgotten; otherwise a close would ask to free an
        // image that was never read.
        gCurDCFObjectNo.store(0);
        report_failed(PLAY_PANORAMA_OPEN_FINISH);
        return PLAY_ERR_FILE_BUSY;
    }
    return PLAY_OK;
}

int32_t PLAY_STILL_ReqScrollDecode(const PlayScrollDecodeReq* req) {
    if (req == nullptr || req->record == nullptr) return PLAY_ERR_PARAM;
    std::memcpy(s_decode, req->record, sizeof s_decode);
    return play_still_Post(PLAY_CMD_SCROLL_DECODE, nullptr, 0) == 0 ? PLAY_OK : PLAY_ERR_NG;
}

int32_t PLAY_STILL_ReqScrollDisplay(const PlayScrollDisplayReq* req) {
    if (req == nullptr || req->record == nullptr || req->mode > 1) return PLAY_ERR_PARAM;
    std::memcpy(s_display, req->record, sizeof s_display);
    // The mode travels in the message rather than through s_display_mode, so that variable changes
    // only when the command is handled, together with the display it belongs to.
    uint32_t mode = req->mode;
    return play_still_Post(PLAY_CMD_SCROLL_DISPLAY, &mode, sizeof mode) == 0 ? PLAY_OK : PLAY_ERR_NG;
}

int32_t PLAY_STILL_ReqScrollClose() {
    // Takes the object and clears it in one step, so two closes can't both free it. If the file
    // server refuses the release, the close is posted directly below.
    uint32_t object = gCurDCFObjectNo.exchange(0);
    if (object != 0) {
        FileCtrlFreeImageReq req{object, close_free_cb};
        uint32_t id = 0;
        if (FILE_CTRL_FreeImageMemory(&req, &id) == 0) return PLAY_OK;
    }
    return play_still_Post(PLAY_CMD_SCROLL_CLOSE, nullptr, 0) == 0 ? PLAY_OK : PLAY_ERR_NG;
}

// Closes the scroll but leaves the image with the file server. The object number stays set, so a
// later PLAY_STILL_ReqScrollClose can still free it.
int32_t PLAY_STILL_ReqScrollCloseOnly() {
    return play_still_Post(PLAY_CMD_SCROLL_CLOSE, nullptr, 0) == 0 ? PLAY_OK : PLAY_ERR_NG;
}

int32_t PLAY_STILL_ScrollDispNotifyCb(void* data, uint32_t, ExtifCmdDesc*) {
    if (data == nullptr) return 1;
    uint8_t raw[10];
    // Event 0 means that the notice fits neither the current run nor the end of the next one. It
    // is then dropped and 1 is returned.
    uint16_t event = play_still_ScrollNoticeEvent(static_cast<const ExtifScrollDisplayNotify*>(data), &gUnique_id, true, raw);
    if (event == 0) return 1;
    report_scroll(event, raw, sizeof raw);
    return 0;
}

void play_still_PostBlock(uint32_t command, CacheHeader* block, uint32_t result) {
    PlayFileReadMsg msg{block, result};
    play_still_Post(command, &msg, sizeof msg);
}

void play_still_PostNotice(uint32_t command, uint16_t event, const void* data, uint16_t length) {
    PlayPanoramaNotice notice{event, length, {}};
    // Copies no more than the notice can hold. Bytes after the copied part stay 0.
    if (data != nullptr) std::memcpy(notice.data, data, length < sizeof notice.data ? length : sizeof notice.data);
    play_still_Post(command, &notice, sizeof notice);
}

// Sorts a notice by its kind and run id. With run 7 current, kind 0 and id 7 is progress, an
// ending kind with id 7 is the end of play, and an ending kind with id 8 is a stop, which makes 8
// the current run. The raw bytes are filled in every case, even when 0 is returned.
uint16_t play_still_ScrollNoticeEvent(const ExtifScrollDisplayNotify* notice, std::atomic<uint8_t>* run_id, bool kind6,
                                      uint8_t raw[10]) {
    uint8_t kind = notice->byte0, id = notice->byte2;
    uint8_t current = run_id->load();
    // The id after 254 is 0, so counting up never yields 255, the value held before the first run.
    uint8_t next = static_cast<uint8_t>((current + 1u) % 255u);
    raw[0] = notice->byte0;
    raw[1] = notice->byte2;
    std::memcpy(raw + 2, notice->value, sizeof notice->value);
    bool ends = kind == 1 || (kind6 && kind == 6);
    if (kind == 0 && id == current) return PLAY_PANORAMA_DISP_NOTIFY;
    if (ends && id == current) return PLAY_PANORAMA_PLAY_END;
    if (ends && id == next) {
        run_id->store(next);
        return PLAY_PANORAMA_STOP_NOTIFY;
    }
    return 0;
}

void play_still_ScrollWriteDisplay(CacheHeader* block, const uint8_t* record, uint32_t mode) {
    uint8_t* at = bytes(block) + kDisplayAt;
    if (mode == 0) {
        std::memcpy(at, record, 18);
        std::memcpy(at + 20, record + 20, 24);
    } else {
        // A stop changes just the first two bytes; the rest of the start's record stays in the
        // block.
        std::memcpy(at, record, 2);
    }
}

// The run id and the command come from the caller, so the function is not tied to this file's
// scroll. Returns true if the step succeeded.
bool play_still_ScrollDisplayAnswer(const void* data, uint8_t run, std::atomic<uint8_t>* run_id, uint32_t command) {
    const auto* answer = static_cast<const uint8_t*>(data);
    uint16_t event = run == 1 ? PLAY_PANORAMA_STOP_FINISH : PLAY_PANORAMA_PLAY_FINISH;
    // A failed step is reported too: the client would wait for ever.
    if (answer == nullptr || answer[0] != 0) {
        const uint8_t failed[2] = {1, answer != nullptr ? answer[1] : uint8_t{0}};
        play_still_PostNotice(command, event, failed, sizeof failed);
        return false;
    }
    const uint8_t done[2] = {0, answer[1]};
    // The companion names the run in its answer to a start. It is stored before the notice is
    // posted, so the run is current by the time the client hears of it. A stop leaves the id
    // alone.
    if (run == 0) run_id->store(answer[1]);
    play_still_PostNotice(command, event, done, sizeof done);
    return true;
}

uint8_t play_still_ScrollRunId() { return gUnique_id.load(); }

void play_still_ScrollInit() {
    ExtifEventReg reg{SRV_PLAY_STILL, kNoticeKind, PLAY_STILL_ScrollDispNotifyCb};
    EXTIF_SetEventCallback(&reg);
}

void play_still_ScrollCommand(uint32_t command, const uint8_t* payload) {
    switch (command) {
        // Opens again on the block already held. After a close there is none, and open_with
        // reports a failed open.
        case PLAY_CMD_SCROLL_OPEN_HELD: open_with(s_block); return;
        case PLAY_CMD_SCROLL_FILE_DONE:
        case PLAY_CMD_SCROLL_PICTURE_DONE: {
            PlayFileReadMsg msg{};
            std::memcpy(&msg, payload, sizeof msg);
            // A read that brought no block leaves nothing to free, so the object is forgotten
            // before the failure is reported.
            if (command == PLAY_CMD_SCROLL_FILE_DONE && msg.block == nullptr) gCurDCFObjectNo.store(0);
            open_with(msg.block);
            return;
        }
        case PLAY_CMD_SCROLL_DECODE: decode(); return;
        case PLAY_CMD_SCROLL_DISPLAY:
            std::memcpy(&s_display_mode, payload, sizeof s_display_mode);
            display();
            return;
        case PLAY_CMD_SCROLL_CLOSE: close(); return;
        case PLAY_CMD_SCROLL_REPORT: {
            PlayPanoramaNotice notice{};
            std::memcpy(&notice, payload, sizeof notice);
            // The notice lives on this stack frame, so the client must copy what it wants to keep.
            // Without a client it is dropped.
            if (s_client != nullptr) s_client(&notice);
            return;
        }
        default: return;
    }
}
// Returns the pipeline's live request, not a copy, so its contents change with the next request.
const PlayDrawImagesReq* play_still_get_ReqDrawImagesInfo() { return &play_still_pipe.req; }
