#include "sim/companion/answers.h"
#include "platform/bytes/byte_order.h"
#include "sim/companion/still_draw.h"

#include <cstdio>
#include <cstring>

#include "app/core/cmn_conf_map.h"
#include "platform/hw/hw.h"
#include "sim/boot/boot.h"
#include "sim/stillenc/stillenc.h"

namespace sim::answers {

namespace {

constexpr uint32_t kPhysFlag = 0x80000000u;  // bit 31 of an exchanged physical address
constexpr uint8_t kError = 1;                // the error code the companion answers with

// Answers that come as more than the completion of the request's own id: the sound
// player acknowledges first and reports the end of the play after the completion.
struct Extra {
    uint32_t cmd_id;
    uint32_t before;  // EXTIF_CMD_ID_NUM: none
    uint32_t after;
};
constexpr Extra kExtras[] = {
    {EXTIF_CMD_ID_SOUND_PLAY, EXTIF_CMD_ID_SOUND_PLAY_ACK, EXTIF_CMD_ID_SOUND_PLAY_PRECOMP},
};

constexpr uint32_t kHistogramBins = 128;

// The size of the live view the companion reports.
constexpr uint16_t kLiveViewWidth = 640;
constexpr uint16_t kLiveViewHeight = 480;

// Where the error code sits in the answer of a command that carries a draw-cache header.
struct CacheRequest {
    uint32_t cmd_id;
    bool echoes_id;     // bytes 12-15 carry header word 3, most significant first
    int error_byte;     // in the answer
    bool echoes_header; // the answer carries the header's address in word 0
};
constexpr CacheRequest kCacheRequests[] = {
    {EXTIF_CMD_ID_DECDRAW_YUV, true, 0, false},
    {EXTIF_CMD_ID_PAINT_YUV, false, 0, false},
    {EXTIF_CMD_ID_GET_HISTOGRAM_DATA, true, 8, true},
    {EXTIF_CMD_ID_GET_PICTURE, true, 8, true},
    {EXTIF_CMD_ID_SCROLL_OPEN, true, 0, false},
    {EXTIF_CMD_ID_SCROLL_DISPLAY, true, 0, false},
};

// Requests and informations that carry one physical address in a payload word: the
// record it names must lie wholly in one configuration area.
struct AddressWord {
    uint32_t cmd_id;
    int word_byte;
    uint32_t length;  // bytes of the record at the address
};
constexpr AddressWord kAddressWords[] = {
    {EXTIF_CMD_ID_DISP_OSD, 4, 4},
    {EXTIF_CMD_ID_SETTING_INFO, 0, 4},
    {EXTIF_CMD_ID_LENS_UPDATE, 0, 4},
};

// The movie thumbnail (a 160 x 120 JPEG) lies in the shared area's playback memory, in
// the first block behind its information block and small blocks (which end by 0x31000),
// where neither the lent blocks nor a kept picture reach; playback is closed while a movie
// records.
constexpr uint32_t kThumbnailOffset = (16u << 20) + 0x80000;
constexpr uint32_t kThumbnailRoom = 0x80000;
constexpr uint32_t kThumbnailWidth = 160;
constexpr uint32_t kThumbnailHeight = 120;
uint32_t s_thumbnails_made = 0;

// Makes the thumbnail and gives {0, its flagged address, bytes} in `out`.
std::string make_mp4_thumbnail(uint8_t* out) {
    const AreaLayout* area = area_layout(CNF_AV_DATAFLOW);
    if (area == nullptr || area->size < kThumbnailOffset + kThumbnailRoom) return "no room for the movie thumbnail";
    std::vector<uint8_t> jpeg = stillenc::encode_plain(kThumbnailWidth, kThumbnailHeight, ++s_thumbnails_made, 85);
    if (jpeg.empty() || jpeg.size() > kThumbnailRoom) return "the movie thumbnail could not be encoded";
    uint32_t phys = area->start + kThumbnailOffset;
    auto* at = static_cast<uint8_t*>(hw::ram_ptr(phys, static_cast<uint32_t>(jpeg.size())));
    if (at == nullptr) return "the movie thumbnail's memory is not in RAM";
    std::memcpy(at, jpeg.data(), jpeg.size());
    ByteOrder_WriteLE32(out, 0);
    ByteOrder_WriteLE32(out + 4, phys | kPhysFlag);
    ByteOrder_WriteLE32(out + 8, static_cast<uint32_t>(jpeg.size()));
    return std::string();
}

const CacheRequest* find_cache_request(uint32_t cmd_id) {
    for (const CacheRequest& c : kCacheRequests) {
        if (c.cmd_id == cmd_id) return &c;
    }
    return nullptr;
}

// The area that holds [phys, phys + length) wholly, or -1.
int area_of(uint32_t phys, uint32_t length) {
    for (int32_t id = 0; id < CNF_ID_NUM; ++id) {
        const AreaLayout* area = area_layout(id);
        if (area == nullptr) continue;
        uint64_t end = uint64_t{phys} + length;
        if (phys >= area->start && end <= uint64_t{area->start} + area->size) return id;
    }
    return -1;
}

// An exchanged address word: bit 31 set and the record inside one area.
std::string check_address(const char* what, uint32_t word, uint32_t length, uint32_t* phys) {
    char text[160];
    if ((word & kPhysFlag) == 0) {
        std::snprintf(text, sizeof text, "%s 0x%08x lacks the physical-address flag", what, word);
        return text;
    }
    *phys = word & ~kPhysFlag;
    if (area_of(*phys, length) < 0) {
        std::snprintf(text, sizeof text, "%s 0x%08x (%u bytes) is not inside a configuration area", what, word, length);
        return text;
    }
    return std::string();
}

// A draw-cache header the application refers to: inside an area, its identification as
// the request says, and every physical word of its address pairs either 0 or a flagged
// RAM address.
std::string check_cache_header(const CacheRequest& c, const uint8_t* request, uint32_t* header_phys) {
    std::string problem = check_address("draw-cache header", ByteOrder_ReadLE32(request), EXTIF_CACHE_HEADER_SIZE, header_phys);
    if (!problem.empty()) return problem;
    const auto* words = static_cast<const uint32_t*>(hw::ram_ptr(*header_phys, EXTIF_CACHE_HEADER_SIZE));
    if (words == nullptr) return "draw-cache header is not in RAM";
    char text[160];
    if (c.echoes_id && ByteOrder_ReadBE32(request + 12) != words[EXTIF_CACHE_HEADER_ID_WORD]) {
        std::snprintf(text, sizeof text, "draw-cache header id 0x%08x, the request says 0x%08x",
                      words[EXTIF_CACHE_HEADER_ID_WORD], ByteOrder_ReadBE32(request + 12));
        return text;
    }
    if (ByteOrder_ReadLE32(request + 4) != EXTIF_CACHE_REQUEST_SIZE) {
        std::snprintf(text, sizeof text, "draw-cache request size %u, not %u", ByteOrder_ReadLE32(request + 4),
                      EXTIF_CACHE_REQUEST_SIZE);
        return text;
    }
    for (const ExtifAddrRun& run : EXTIF_CACHE_RUNS) {
        for (uint16_t i = 0; i < run.count; ++i) {
            uint32_t word = words[run.physical + i];
            if (word == 0) continue;
            if ((word & kPhysFlag) == 0 || hw::ram_ptr(word & ~kPhysFlag) == nullptr) {
                std::snprintf(text, sizeof text, "draw-cache header word %u holds 0x%08x, not a physical address",
                              run.physical + i, word);
                return text;
            }
        }
    }
    return std::string();
}

}  // namespace

const ExtifRoute* find_application_route(uint32_t message_id, uint16_t code) {
    for (const ExtifRoute& r : EXTIF_SLAVE_ROUTES) {
        if (r.message_id == message_id && r.code == code) return &r;
    }
    return nullptr;
}

const ExtifRoute* find_application_command(uint32_t cmd_id, uint32_t kind) {
    for (const ExtifRoute& r : EXTIF_SLAVE_ROUTES) {
        if (r.cmd_id == cmd_id && r.kind == kind) return &r;
    }
    return nullptr;
}

const ExtifRoute* find_companion_route(uint32_t cmd_id) {
    for (const ExtifRoute& r : EXTIF_MASTER_ROUTES) {
        if (r.cmd_id == cmd_id) return &r;
    }
    return nullptr;
}

namespace {

// The companion's answer route of a command: a completion of the same id, on the
// request's own message id where the command has two. One command (the lens's current
// version) is answered by a request-kind message of the same id.
const ExtifRoute* answer_route(uint32_t cmd_id, uint32_t message_id) {
    const ExtifRoute* found = nullptr;
    for (const ExtifRoute& r : EXTIF_MASTER_ROUTES) {
        if (r.cmd_id != cmd_id || r.kind == EXTIF_KIND_INF) continue;
        if (r.message_id == message_id) return &r;
        if (found == nullptr) found = &r;
    }
    return found;
}

bool application_requests(uint32_t cmd_id) {
    for (const ExtifRoute& r : EXTIF_SLAVE_ROUTES) {
        if (r.cmd_id == cmd_id && r.kind == EXTIF_KIND_REQ) return true;
    }
    return false;
}

}  // namespace

std::vector<Step> answer_steps(uint32_t cmd_id, uint32_t message_id) {
    std::vector<Step> steps;
    if (!application_requests(cmd_id)) return steps;
    const ExtifRoute* main_route = answer_route(cmd_id, message_id);
    if (main_route == nullptr) return steps;
    const Extra* extra = nullptr;
    for (const Extra& e : kExtras) {
        if (e.cmd_id == cmd_id) extra = &e;
    }
    auto add = [&](uint32_t id, bool main) {
        const ExtifRoute* r = main ? main_route : answer_route(id, message_id);
        if (r != nullptr) steps.push_back(Step{id, r->message_id, r->code, main});
    };
    if (extra != nullptr && extra->before < EXTIF_CMD_ID_NUM) add(extra->before, false);
    add(cmd_id, true);
    if (extra != nullptr && extra->after < EXTIF_CMD_ID_NUM) add(extra->after, false);
    return steps;
}

bool is_answered(uint32_t cmd_id) { return !answer_steps(cmd_id, 0).empty(); }

void default_payload(const Step& step, const uint8_t* request, uint8_t* out, std::string* problem) {
    std::memset(out, 0, IPCM_PAYLOAD_SIZE);
    problem->clear();
    if (!step.main) return;
    if (const CacheRequest* c = find_cache_request(step.cmd_id)) {
        uint32_t header_phys = 0;
        *problem = check_cache_header(*c, request, &header_phys);
        if (problem->empty() && step.cmd_id == EXTIF_CMD_ID_SCROLL_OPEN) *problem = still_draw::scroll_open(header_phys);
        // The open scroll's decode goes into its scroll buffer, which the panel does not show.
        if (problem->empty() && step.cmd_id == EXTIF_CMD_ID_DECDRAW_YUV) {
            *problem = still_draw::is_scroll_header(header_phys) ? still_draw::scroll_decode(header_phys)
                                                                 : still_draw::decode_and_draw(header_phys);
        }
        if (problem->empty() && step.cmd_id == EXTIF_CMD_ID_SCROLL_DISPLAY) {
            // The answer names the run: started, or the one stopped.
            uint8_t run_id = 0;
            *problem = still_draw::scroll_display(header_phys, &run_id);
            out[2] = run_id;
        }
        if (problem->empty() && step.cmd_id == EXTIF_CMD_ID_PAINT_YUV) *problem = still_draw::paint_yuv(header_phys);
        if (problem->empty() && step.cmd_id == EXTIF_CMD_ID_GET_HISTOGRAM_DATA) *problem = still_draw::histogram_data(header_phys);
        if (c->echoes_header) ByteOrder_WriteLE32(out, ByteOrder_ReadLE32(request));
        if (!problem->empty()) out[c->error_byte] = kError;
        return;
    }
    switch (step.cmd_id) {
    case EXTIF_CMD_ID_MAKE_MP4_THUMBNAIL:
        *problem = make_mp4_thumbnail(out);
        if (!problem->empty()) out[0] = kError;
        break;
    case EXTIF_CMD_ID_SCROLL_CLOSE:
        still_draw::scroll_close();
        break;
    case EXTIF_CMD_ID_SWITCH_MODE:
        out[0] = request[0];  // the mode reached is the mode asked for
        still_draw::switch_mode(request[0]);
        break;
    case EXTIF_CMD_ID_DISP_YUV:
        still_draw::disp_yuv(request);
        break;
    case EXTIF_CMD_ID_SET_LIVEVIEW_MODE:
        still_draw::live_view(request[0]);
        ByteOrder_WriteLE16(out + 2, kLiveViewWidth);
        ByteOrder_WriteLE16(out + 4, kLiveViewHeight);
        break;
    case EXTIF_CMD_ID_HISTOGRAM_START: {
        // The live view's histogram: 128 bins (16-bit counts) of a picture of mid tones.
        const AreaLayout* area = area_layout(CNF_HISTOGRAM_BUFFER);
        ByteOrder_WriteLE32(out, area->start | kPhysFlag);
        if (auto* bins = static_cast<uint8_t*>(hw::ram_ptr(area->start, kHistogramBins * 2))) {
            for (uint32_t i = 0; i < kHistogramBins; ++i) {
                int32_t d = static_cast<int32_t>(i) - 60;
                int32_t count = 400 - d * d * 400 / 2500;
                ByteOrder_WriteLE16(bins + 2 * i, static_cast<uint16_t>(count > 8 ? count : 8));
            }
        }
        break;
    }
    case EXTIF_CMD_ID_SOUND_PLAY: {
        // Samples: the first block must be in RAM; the second is flagged 0 when absent.
        uint32_t length = uint32_t{request[2]} | (uint32_t{request[3]} << 8);
        uint32_t first = ByteOrder_ReadLE32(request + 8);
        uint32_t second = ByteOrder_ReadLE32(request + 12);
        char text[128];
        if ((first & kPhysFlag) == 0 || hw::ram_ptr(first & ~kPhysFlag, length == 0 ? 1 : length) == nullptr) {
            std::snprintf(text, sizeof text, "sound samples at 0x%08x (%u bytes) are not in RAM", first, length);
            *problem = text;
        } else if ((second & kPhysFlag) == 0) {
            std::snprintf(text, sizeof text, "second sound block 0x%08x lacks the physical-address flag", second);
            *problem = text;
        }
        if (!problem->empty()) out[0] = kError;
        break;
    }
    default:
        for (const AddressWord& a : kAddressWords) {
            if (a.cmd_id != step.cmd_id) continue;
            uint32_t phys = 0;
            *problem = check_address("record", ByteOrder_ReadLE32(request + a.word_byte), a.length, &phys);
            if (!problem->empty()) out[0] = kError;
        }
        break;
    }
}

std::string check_unanswered(uint32_t cmd_id, const uint8_t* request) {
    for (const AddressWord& a : kAddressWords) {
        if (a.cmd_id != cmd_id) continue;
        uint32_t phys = 0;
        return check_address("record", ByteOrder_ReadLE32(request + a.word_byte), a.length, &phys);
    }
    return std::string();
}

}  // namespace sim::answers
