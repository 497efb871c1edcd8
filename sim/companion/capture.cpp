#include "sim/companion/capture.h"

#include <fcntl.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "app/core/cmn_conf_map.h"
#include "app/extif/extif_defs.h"
#include "app/extif/extif_spool.h"
#include "app/sys/sys_rl_factors.h"
#include "platform/bytes/byte_order.h"
#include "platform/hw/hw.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/boot/boot.h"
#include "sim/cardslot/cardslot.h"
#include "sim/scene/scene.h"
#include "sim/stillenc/stillenc.h"

namespace sim::capture {

namespace {
std::atomic<uint32_t> s_captures_started{0};
}  // namespace

namespace {

constexpr uint32_t kPhysFlag = 0x80000000u;
constexpr uint32_t kSlots = 4;
constexpr uint32_t kSlotBytes = 4u << 20;      // header page, then the encoded file
constexpr uint32_t kDataOffset = 4096;
constexpr int64_t kAnswerTimeoutNs = 5'000'000'000;
constexpr int64_t kWriteTimeoutNs = 60'000'000'000;
// The release-lock word is re-read this often while a burst waits for it: the application
// interrupts the companion only when the whole effective mask changes between zero and
// non-zero, not when the factors a scenario ignores are all that is left.
constexpr int64_t kLockPollNs = 1'000'000;
constexpr int64_t kLockWaitNs = 5'000'000'000;
// A full press of the shutter waits this long for a passing lock (a camera-parameter record
// being acknowledged) before it counts as locked.
constexpr int64_t kPressLockWaitNs = 1'000'000'000;
// Exposure compensation in the settings block: the setting's own value, 0x80 for 0 EV and
// steps of 8 a third of a stop (0x50 -2 EV .. 0xB0 +2 EV).
constexpr uint8_t kExposureZero = 0x80;
constexpr uint8_t kExposureStep = 8;
constexpr uint8_t kSettingExposureComp = 3;  // byte of the settings block
constexpr uint8_t kSettingImageSize = 9;
// The image quality (byte 11): standard (7) is encoded coarser than fine and the rest.
constexpr uint8_t kSettingImageQuality = 11;
constexpr uint8_t kQualityStandard = 7;
constexpr int kJpegQualityFine = 85;
constexpr int kJpegQualityStandard = 70;

// The sweep panorama (mode dial values 80, and 57 for its 3D kind): the camera's mode dial
// value as the companion's mirror of the settings pages holds it (page entry 5), and the
// settings block's bytes that choose the stitched picture (size and direction).
constexpr int kPageModeDial = 5;
// The finder the camera frames with (page entry 9, LV_OVF_STATUS): 16 the optical finder,
// where the mirror is down and no frame of a sweep reaches the sensor.
constexpr int kPageFinder = 9;
constexpr uint8_t kFinderOptical = 16;
constexpr uint8_t kDialPanorama = 80;
constexpr uint8_t kDialS3Panorama = 57;
constexpr uint8_t kSettingModeDial = 5;
constexpr uint8_t kSettingPanoramaSize = 50;
constexpr uint8_t kSettingPanoramaDirection = 51;
constexpr uint8_t kSettingS3Size = 54;
constexpr uint8_t kSettingS3Direction = 55;
// Hand-held night (mode dial values 56 and 96, unless the auto HDR, page entry 47, takes
// the shot): the frames the companion merges follow the end of the capture, counted with
// PROGRESS_NOTIFY, and the camera's processing ends when the count is full.
constexpr uint8_t kDialHandHeldNight = 56;
constexpr uint8_t kDialHandHeldNightMotion = 96;
constexpr int kPageAutoHdr = 47;
constexpr uint8_t kAutoHdrOn = 16;
constexpr uint8_t kAutoHdrOnLevel = 17;
constexpr uint32_t kNightFrames = 6;
constexpr int64_t kNightFrameNs = 100'000'000;
// The step byte of the capture start: the image of a sweep or a hand-held night shot (the
// sweep's end comes as the stitch, the night shot's with its frames), and the first image of
// an auto-HDR shot, whose second image and end are starts of their own.
constexpr uint8_t kStepImage = 1;
constexpr uint8_t kStepHdrSecond = 2;
constexpr uint8_t kStepHdrEnd = 3;
// The frames of one sweep, counted to the camera as they are taken.
constexpr uint32_t kSweepFrames = 6;
constexpr int64_t kSweepFrameNs = 150'000'000;

// The camera's picture sizes by its image-size value (L, M, S at 3:2, then at 16:9); any
// other value is the large 3:2 size, as the camera's own estimates take it.
struct PictureSize {
    uint8_t value;
    uint32_t width, height;
};
constexpr PictureSize kPictureSizes[] = {{21, 4272, 2848}, {22, 3104, 2072}, {23, 2128, 1416},
                                         {25, 4272, 2400}, {26, 3104, 1744}, {27, 2128, 1192}};

// The stitched picture of a sweep: normal and wide, across (right or left) and upright (up or
// down), each within the largest picture the camera's still play draws (8192 x 2848, its
// factory data); the 3D kind sweeps across only, its third size 16:9.
struct SweepSize {
    uint32_t width, height;
};
constexpr SweepSize kSweepAcross[2] = {{4912, 1080}, {7152, 1080}};
constexpr SweepSize kSweepUpright[2] = {{1424, 2848}, {1080, 2848}};
constexpr SweepSize kSweepS3[3] = {{4912, 1080}, {7152, 1080}, {1920, 1080}};

Controls s_controls;
std::atomic<uint32_t> s_busy[kSlots];  // 1 while a slot's image waits for its write

// Writes asked for and not yet answered, oldest first: the count of completions seen before
// each request, and its slot. The application answers them in order.
struct PendingWrite {
    uint32_t before;
    int slot;
};
std::vector<PendingWrite> s_pending;

// The object numbers' drive bits: a number without them names no file on a card.
constexpr uint32_t kObjectDriveMask = 0x1C000000;
sys::Mutex s_kept_mutex;  // the scenario thread keeps, the companion's answers read
KeptPicture s_kept;


uint32_t release_lock_mask() {
    const AreaLayout* rl = area_layout(CNF_CMN_SYS_RL);
    if (rl == nullptr) return 0xFFFFFFFFu;
    return hw::phys_rd32(rl->start) & ~s_controls.lock_ignored;
}

// The latest completion of a command after `count` messages of its id had arrived.
bool wait_completion(Companion& c, uint32_t cmd_id, uint32_t count, int64_t timeout, uint8_t out[16]) {
    if (!c.wait_received_count(cmd_id, count + 1, timeout)) return false;
    std::vector<Companion::Received> seen = c.received();
    for (auto it = seen.rbegin(); it != seen.rend(); ++it) {
        if (it->cmd_id == cmd_id && it->kind == EXTIF_KIND_CMP) {
            std::memcpy(out, it->payload, 16);
            return true;
        }
    }
    return false;
}

// Sends a request of the companion and waits for its completion.
std::string request(Companion& c, uint32_t cmd_id, const std::vector<uint8_t>& payload, int64_t timeout,
                    uint8_t answer[16]) {
    uint32_t before = c.received_count(cmd_id);
    if (std::string e = c.send_command(cmd_id, payload); !e.empty()) return e;
    if (!wait_completion(c, cmd_id, before, timeout, answer)) {
        return std::string("no answer to ") + std::to_string(cmd_id);
    }
    return std::string();
}

// Waits until the release-lock word is non-zero (`closed`) or zero.
bool wait_lock(bool closed, int64_t timeout) {
    int64_t deadline = sys::monotonic_ns() + timeout;
    while ((release_lock_mask() != 0) != closed) {
        if (sys::monotonic_ns() >= deadline) return false;
        sys::sleep_ns(kLockPollNs);
    }
    return true;
}

bool wait_lock_open(int64_t timeout) { return wait_lock(false, timeout); }

// A countdown of `seconds`: the application sets its self-timer lock before it answers, but
// through its release-lock task, which may publish the lock only after the answer has come.
// The release waits for the lock to close first and then for the countdown's end to lift it.
bool wait_countdown(uint8_t seconds) {
    return wait_lock(true, kLockWaitNs) &&
           wait_lock_open(static_cast<int64_t>(seconds) * 1'000'000'000 + kLockWaitNs);
}

// Waits for the oldest outstanding write and frees its slot; false when it never came.
bool settle_oldest(Companion& c) {
    if (s_pending.empty()) return true;
    PendingWrite oldest = s_pending.front();
    s_pending.erase(s_pending.begin());
    uint8_t done[16];
    bool answered = wait_completion(c, EXTIF_CMD_ID_WRITE_CAPT_FILE, oldest.before, kWriteTimeoutNs, done);
    if (!answered) companion_log("write of spool slot %d never answered", oldest.slot);
    s_busy[oldest.slot] = 0;
    return answered;
}

int take_slot(Companion& c) {
    for (;;) {
        for (uint32_t i = 0; i < kSlots; ++i) {
            uint32_t expected = 0;
            if (s_busy[i].compare_exchange_strong(expected, 1)) return static_cast<int>(i);
        }
        if (s_pending.empty() || !settle_oldest(c)) return -1;
    }
}

// Settings block bytes to the Exif exposure fields: the companion reads the settings' own
// values and turns them into what it records. A compensation outside its 13 codes counts 0.
void exposure_from_settings(const uint8_t* settings, stillenc::StillInfo* info) {
    uint8_t iso = settings[2];
    info->iso = (iso == 0 || iso >= 187) ? 100 : static_cast<uint16_t>(100u << ((iso % 48) / 8));
    uint8_t comp = settings[kSettingExposureComp];
    bool valid = comp >= kExposureZero - 6 * kExposureStep && comp <= kExposureZero + 6 * kExposureStep &&
                 comp % kExposureStep == 0;
    info->bias_thirds = valid ? static_cast<int8_t>((comp - kExposureZero) / kExposureStep) : 0;
    uint8_t shutter = settings[0];
    info->exposure_den = (shutter == 0 || shutter >= 187) ? 125 : 1u << (shutter % 13);
}

std::string fixed_text(const uint8_t* p, size_t n) {
    size_t len = 0;
    while (len < n && p[len] != 0) ++len;
    return std::string(reinterpret_cast<const char*>(p), len);
}

// The stitched picture a sweep's settings ask for (the settings block the camera filled).
SweepSize sweep_size(const uint8_t* settings) {
    if (settings[kSettingModeDial] == kDialS3Panorama) {
        uint8_t size = settings[kSettingS3Size];
        return kSweepS3[size >= 1 && size <= 3 ? size - 1 : 0];
    }
    int wide = settings[kSettingPanoramaSize] == 2 ? 1 : 0;
    uint8_t direction = settings[kSettingPanoramaDirection];
    return direction == 3 || direction == 4 ? kSweepUpright[wide] : kSweepAcross[wide];
}

// The scene as the shots see it: one reader for every shot (the scenario's thread and the
// front panel's take turns).
std::mutex s_scene_mutex;
SceneReader& shot_scene() {
    static auto* reader = new SceneReader();  // a shot may come at the process's end
    return *reader;
}

// The encoded file into the slot, and the header's data fields: the scene as it was at
// `exposed_ns`, the shot's moment; `stitched`: the picture stitched from a sweep, of the size
// its settings ask for.
bool encode_into(uint8_t* header, uint32_t header_phys, uint32_t seed, int64_t exposed_ns, bool stitched = false) {
    auto* h = reinterpret_cast<SpoolHeader*>(header);
    stillenc::StillInfo info;
    info.width = s_controls.width;
    info.height = s_controls.height;
    if (stitched) {
        SweepSize size = sweep_size(h->settings);
        info.width = size.width;
        info.height = size.height;
    } else if (info.width == 0 || info.height == 0) {
        info.width = kPictureSizes[0].width;
        info.height = kPictureSizes[0].height;
        for (const PictureSize& size : kPictureSizes) {
            if (size.value != h->settings[kSettingImageSize]) continue;
            info.width = size.width;
            info.height = size.height;
        }
    }
    info.make = fixed_text(reinterpret_cast<const uint8_t*>(h->maker), sizeof h->maker);
    info.model = fixed_text(reinterpret_cast<const uint8_t*>(h->model), sizeof h->model);
    info.software = "1.00";
    const SpoolDateTime& date = h->date;
    info.date = {date.year, date.month, date.day, date.hour, date.minute, date.second};
    exposure_from_settings(h->settings, &info);
    info.quality = h->settings[kSettingImageQuality] == kQualityStandard ? kJpegQualityStandard : kJpegQualityFine;
    info.seed = seed;
    info.flat = s_controls.flat;
    info.picture = [exposed_ns](uint32_t width, uint32_t height, bool whole, uint8_t* rgb) {
        SceneView view;
        view.width = width;
        view.height = height;
        view.whole = whole;
        ScenePlanes to;
        to.data[0] = rgb;
        to.stride[0] = static_cast<int>(width * 3);
        std::lock_guard<std::mutex> lock(s_scene_mutex);
        return shot_scene().take(exposed_ns, view, ScenePixels::Rgb24, to);
    };
    // Within what the camera reserved for the shot (it keeps no file over it): a detailed
    // picture is encoded coarser to fit.
    info.size_limit = h->primaryLimit[0];
    std::vector<uint8_t> file = stillenc::encode_still(info);
    if (info.size_limit != 0 && file.size() > info.size_limit)
        companion_log("a picture of %zu bytes at the lowest quality is over the %u bytes reserved for it", file.size(),
                      info.size_limit);
    if (file.empty() || file.size() > kSlotBytes - kDataOffset) return false;
    std::memcpy(header + kDataOffset, file.data(), file.size());
    if (h->object != 0 && (h->object & kObjectDriveMask) == 0) {
        std::lock_guard<sys::Mutex> lock(s_kept_mutex);
        s_kept.object = h->object;
        s_kept.file = file;
    }
    h->jpegArea[0] = SpoolArea{(header_phys + kDataOffset) | kPhysFlag, 0, static_cast<uint32_t>(kSlotBytes - kDataOffset)};
    h->jpegOffset = 0;
    h->jpegTotal = s_controls.forced_size != 0 ? s_controls.forced_size : static_cast<uint32_t>(file.size());
    h->noWrite = s_controls.forced_nowrite;
    return true;
}

std::atomic<uint32_t> s_seed{0};

// A scheduler-clock mark of the companion, on the clock of the application's marks and
// binary log: where a shot's phases on this side begin (the capture benchmark reads them).
void mark(const char* text) {
    int fd = posix::open("/proc/sched_clock", O_WRONLY);
    if (fd < 0) return;
    posix::write(fd, text, std::strlen(text));
    posix::close(fd);
}

// The encoded image of a slot asked to be written (WRITE_CAPT_FILE); its completion is
// awaited with the slot's other pending writes. The slot is free again when the ask failed.
std::string request_write(Companion& c, uint32_t phys, int slot) {
    std::vector<uint8_t> write;
    ByteOrder_AppendLE32(write, phys | kPhysFlag);
    ByteOrder_AppendLE32(write, static_cast<uint32_t>(slot));
    uint32_t before = c.received_count(EXTIF_CMD_ID_WRITE_CAPT_FILE);
    mark("companion: write request");
    if (std::string e = c.send_command(EXTIF_CMD_ID_WRITE_CAPT_FILE, write); !e.empty()) {
        s_busy[slot] = 0;
        return e;
    }
    s_pending.push_back({before, slot});
    return std::string();
}

// The camera's mode dial is at a sweep panorama (as its settings pages told the companion)
// and no movie is shot: a full press during a movie takes a still during the movie, which
// the camera counts as such whatever its mode dial.
bool sweeping(Companion& c) {
    if (c.movie_shooting()) return false;
    std::vector<uint8_t> page = c.settings();
    if (page.size() <= static_cast<size_t>(kPageFinder)) return false;
    return page[kPageModeDial] == kDialPanorama || page[kPageModeDial] == kDialS3Panorama;
}

// The camera's auto HDR is on (as its settings pages told the companion).
bool auto_hdr_chosen(Companion& c) {
    std::vector<uint8_t> page = c.settings();
    if (page.size() <= static_cast<size_t>(kPageAutoHdr)) return false;
    return page[kPageAutoHdr] == kAutoHdrOn || page[kPageAutoHdr] == kAutoHdrOnLevel;
}

// The camera's mode dial is at hand-held night, and no auto HDR takes the shot instead.
bool handheld_night(Companion& c) {
    std::vector<uint8_t> page = c.settings();
    if (page.size() <= static_cast<size_t>(kPageAutoHdr) || auto_hdr_chosen(c)) return false;
    return page[kPageModeDial] == kDialHandHeldNight || page[kPageModeDial] == kDialHandHeldNightMotion;
}

// The frames of a multi-frame shot (a sweep's, a hand-held night shot's merged ones), `total`
// of them `apart` nanoseconds apart, counted to the camera as they are taken (PROGRESS_NOTIFY,
// the main pair); the last makes the count full.
std::string count_frames(Companion& c, uint32_t total, int64_t apart) {
    for (uint32_t n = 1; n <= total; ++n) {
        sys::sleep_ns(apart);
        std::vector<uint8_t> progress;
        ByteOrder_AppendLE32(progress, n);
        ByteOrder_AppendLE32(progress, total);
        progress.push_back(0);
        if (std::string e = c.send_command(EXTIF_CMD_ID_PROGRESS_NOTIFY, progress); !e.empty()) return e;
    }
    return std::string();
}

// A sweep takes its frames from the live image: with the optical finder there is none.
bool sweep_without_live_view(Companion& c) {
    std::vector<uint8_t> page = c.settings();
    return sweeping(c) && page[kPageFinder] == kFinderOptical;
}

// Until the camera has taken the sweep's end (its release lock holds the panorama factor):
// only then may the host side of the capture end follow, or the camera would find no
// acknowledgement pending when it comes and keep the lock.
bool wait_sweep_taken() {
    int64_t deadline = sys::monotonic_ns() + kLockWaitNs;
    while ((release_lock_mask() & SYS_RLH_PANORAMA_CAPT) == 0) {
        if (sys::monotonic_ns() >= deadline) return false;
        sys::sleep_ns(kLockPollNs);
    }
    return true;
}

// The rest of a sweep panorama once the camera has started it: the frames, counted to the
// camera; the end of the capture; the end of the sweep with its result (ARC_STITCH); the
// host side of the capture end. A sweep that failed ends there (the camera gives its number
// back and says why). Otherwise the camera asks for the stitch (START_STITCH): the stitched
// picture is written under the number the sweep's start took, and the stitch is answered
// once the write is, so that the camera's review finds the picture on the card.
std::string sweep_shot(Companion& c, uint8_t* header, uint32_t phys, int slot) {
    if (s_controls.sweep_by_scenario) {
        // The scenario counts the frames and ends the sweep itself (avsend): only the end of
        // the capture comes from here, with its host side.
        s_busy[slot] = 0;
        uint8_t answer[16] = {};
        std::vector<uint8_t> end;
        ByteOrder_AppendLE32(end, 0);
        if (std::string e = request(c, EXTIF_CMD_ID_END_CAPT, end, kAnswerTimeoutNs, answer); !e.empty()) return e;
        c.acknowledge_end_capture();
        return std::string();
    }
    if (std::string e = count_frames(c, kSweepFrames, kSweepFrameNs); !e.empty()) {
        s_busy[slot] = 0;
        return e;
    }
    uint8_t answer[16] = {};
    std::vector<uint8_t> end;
    ByteOrder_AppendLE32(end, 0);
    if (std::string e = request(c, EXTIF_CMD_ID_END_CAPT, end, kAnswerTimeoutNs, answer); !e.empty()) {
        s_busy[slot] = 0;
        return e;
    }
    // The camera asks for the stitch as soon as it learns of the sweep's end: its request
    // waits for the stitched picture's write instead of the default answer.
    struct Hold {
        Companion& c;
        explicit Hold(Companion& companion) : c(companion) { c.hold_answer(EXTIF_CMD_ID_START_STITCH, true); }
        ~Hold() { c.hold_answer(EXTIF_CMD_ID_START_STITCH, false); }
    } hold(c);
    const uint32_t asked = c.received_count(EXTIF_CMD_ID_START_STITCH);
    const uint8_t result = s_controls.sweep_result;
    mark("companion: end of sweep");
    if (std::string e = c.send_command(EXTIF_CMD_ID_ARC_STITCH, {result, 0, 0, 0}); !e.empty()) {
        s_busy[slot] = 0;
        return e;
    }
    if (!wait_sweep_taken()) companion_log("the end of the sweep was not taken: release-lock mask 0x%08x", release_lock_mask());
    c.acknowledge_end_capture();
    if (result != 0) {
        s_busy[slot] = 0;
        return std::string();
    }
    if (!c.wait_received_count(EXTIF_CMD_ID_START_STITCH, asked + 1, kAnswerTimeoutNs)) {
        companion_log("the camera never asked for the stitch of its sweep: nothing written");
        s_busy[slot] = 0;
        return std::string();
    }
    mark("companion: stitch");
    if (!encode_into(header, phys, s_seed++, sys::monotonic_ns(), true)) {
        s_busy[slot] = 0;
        return "encoding failed";
    }
    if (std::string e = request_write(c, phys, slot); !e.empty()) return e;
    bool written = settle_oldest(c);
    // The stitch's own result: 0, the picture is written.
    std::string e = c.send_command(EXTIF_CMD_ID_START_STITCH, {0, 0, 0, 0});
    if (!written) return "a write was never answered";
    return e;
}

// The start of a capture (START_CAPT) for the header at `phys`, with its step byte.
std::vector<uint8_t> start_request(uint32_t phys, uint8_t step) {
    std::vector<uint8_t> start;
    ByteOrder_AppendLE32(start, phys | kPhysFlag);
    ByteOrder_AppendLE32(start, 0);
    start.insert(start.end(), {0, 0, step, 0});
    return start;
}

// The header of spool slot `slot` and its physical address; null without the spool area.
uint8_t* slot_header(int slot, uint32_t* phys) {
    const AreaLayout* spool = area_layout(CNF_AV_DATAFLOW);
    if (spool == nullptr || spool->size < kSlots * kSlotBytes) return nullptr;
    *phys = spool->start + static_cast<uint32_t>(slot) * kSlotBytes;
    return static_cast<uint8_t*>(hw::ram_ptr(*phys, kSlotBytes));
}

// One image of a capture of several (an auto-HDR shot's slots 1 and 2): its number and the
// limits capture storage promised for it.
struct SlotImage {
    uint32_t object = 0;
    uint32_t primary = 0, screen = 0, thumb = 0;
};

SlotImage slot_image(const SpoolHeader* h, uint32_t slot) {
    return SlotImage{h->slotObject[slot - 1], h->primaryLimit[slot], h->screenLimit[slot], h->thumbSize[slot]};
}

// The header made the write record of that one image, as a single image's: its number in
// word 5, its limits in slot 0's places, the other slots empty. The file server writes the
// file word 5 names, within slot 0's limit.
void as_single_image(SpoolHeader* h, const SlotImage& image) {
    h->object = image.object;
    std::memset(h->slotObject, 0, sizeof h->slotObject);
    std::memset(h->primaryLimit, 0, sizeof h->primaryLimit);
    std::memset(h->screenLimit, 0, sizeof h->screenLimit);
    std::memset(h->thumbSize, 0, sizeof h->thumbSize);
    h->primaryLimit[0] = image.primary;
    h->screenLimit[0] = image.screen;
    h->thumbSize[0] = image.thumb;
}

// The rest of an auto-HDR shot once the camera has taken its first image (slot 1 of the
// header): the second image's start (step 2, slot 2), the end of the sequence (step 3), the
// end of the capture and its host side. Then each image is written from a header of its own:
// first the frame at the exposure the camera set, then the HDR picture merged from the
// frames (a spool slot of its own, the header copied). A second image the camera refuses (no
// room for it) is not made; the frame is written all the same. The end of the HDR processing
// (AUTO_HDR_INFO) follows the writes (run_shots).
std::string hdr_shot(Companion& c, uint8_t* header, uint32_t phys, int slot, int64_t exposed_ns) {
    auto* h = reinterpret_cast<SpoolHeader*>(header);
    uint8_t answer[16] = {};
    const auto fail = [&](const std::string& e) {
        s_busy[slot] = 0;
        return e;
    };
    if (std::string e = request(c, EXTIF_CMD_ID_START_CAPT, start_request(phys, kStepHdrSecond), kAnswerTimeoutNs, answer);
        !e.empty())
        return fail(e);
    bool second = answer[8] != 1 && h->slotObject[1] != 0;
    if (!second) companion_log("the camera took no HDR picture after the frame of its auto-HDR shot: the frame alone is written");
    if (std::string e = request(c, EXTIF_CMD_ID_START_CAPT, start_request(phys, kStepHdrEnd), kAnswerTimeoutNs, answer);
        !e.empty())
        return fail(e);
    std::vector<uint8_t> end;
    ByteOrder_AppendLE32(end, s_controls.noise_reduction ? 1 : 0);
    if (std::string e = request(c, EXTIF_CMD_ID_END_CAPT, end, kAnswerTimeoutNs, answer); !e.empty()) return fail(e);
    c.acknowledge_end_capture();

    const SlotImage frame = slot_image(h, 1), merged = slot_image(h, 2);
    int merged_slot = -1;
    uint32_t merged_phys = 0;
    uint8_t* merged_header = nullptr;
    if (second) {
        merged_slot = take_slot(c);
        if (merged_slot >= 0) merged_header = slot_header(merged_slot, &merged_phys);
        if (merged_header == nullptr) {
            companion_log("no spool slot for the HDR picture: the frame alone is written");
            if (merged_slot >= 0) s_busy[merged_slot] = 0;
            second = false;
        } else {
            std::memcpy(merged_header, header, SPOOL_HEADER_SIZE);
            as_single_image(reinterpret_cast<SpoolHeader*>(merged_header), merged);
        }
    }
    as_single_image(h, frame);
    if (!encode_into(header, phys, s_seed++, exposed_ns)) {
        if (second) s_busy[merged_slot] = 0;
        return fail("encoding failed");
    }
    if (std::string e = request_write(c, phys, slot); !e.empty()) {
        if (second) s_busy[merged_slot] = 0;
        return e;
    }
    if (!second) return std::string();
    if (!encode_into(merged_header, merged_phys, s_seed++, exposed_ns)) {
        s_busy[merged_slot] = 0;
        return "encoding failed";
    }
    return request_write(c, merged_phys, merged_slot);
}

// A capture of several images (an auto-HDR sequence, a white-balance bracket): the camera
// numbered them in slots 1 and on and left slot 0 without a number.
bool several_images(const uint8_t* header) {
    const auto* h = reinterpret_cast<const SpoolHeader*>(header);
    return h->object == 0 && h->slotObject[0] != 0;
}

// Each image of a bracket is a file of its own: written from a spool slot of its own (the
// first from the capture's), its header the capture's made the write record of that one
// image, one write request each, in the order of the slots.
std::string bracket_writes(Companion& c, uint8_t* header, uint32_t phys, int slot, int64_t exposed_ns) {
    const SpoolHeader capture = *reinterpret_cast<const SpoolHeader*>(header);
    for (uint32_t n = 1; n < SPOOL_IMAGE_SLOTS && capture.slotObject[n - 1] != 0; ++n) {
        int image_slot = n == 1 ? slot : take_slot(c);
        if (image_slot < 0) return "no free spool slot";
        uint32_t image_phys = phys;
        uint8_t* image = n == 1 ? header : slot_header(image_slot, &image_phys);
        if (image == nullptr) {
            s_busy[image_slot] = 0;
            return "no spool area";
        }
        std::memcpy(image, &capture, sizeof capture);
        as_single_image(reinterpret_cast<SpoolHeader*>(image), slot_image(&capture, n));
        if (!encode_into(image, image_phys, s_seed++, exposed_ns)) {
            s_busy[image_slot] = 0;
            return "encoding failed";
        }
        if (std::string e = request_write(c, image_phys, image_slot); !e.empty()) return e;
    }
    return std::string();
}

std::string one_shot(Companion& c, bool first) {
    if (first) {
        if (uint32_t mask = release_lock_mask(); mask != 0) {
            companion_log("release refused: release-lock mask 0x%08x", mask);
            return "release locked";
        }
    } else if (!wait_lock_open(kLockWaitNs)) {
        companion_log("burst stopped: release-lock mask 0x%08x", release_lock_mask());
        return "release locked";
    }
    if (sweep_without_live_view(c)) {
        companion_log("sweep panorama with the optical finder: the shutter is not released");
        return "release locked";
    }
    uint8_t answer[16] = {};
    mark("companion: S2 permission");
    const uint32_t cancels = c.selftimer_cancels();
    if (std::string e = request(c, EXTIF_CMD_ID_S2_PERMISSION, {}, kAnswerTimeoutNs, answer); !e.empty()) return e;
    // A countdown: the application lifts the self-timer's release lock when it ends, or when
    // the companion has confirmed its cancel, which comes first: a cancelled countdown
    // releases nothing.
    if (answer[1] != 0 && !wait_countdown(answer[1])) {
        companion_log("self-timer of %u s never released: release-lock mask 0x%08x", answer[1], release_lock_mask());
        return "release locked";
    }
    if (answer[1] != 0 && c.selftimer_cancels() != cancels) {
        companion_log("self-timer of %u s cancelled: the shutter is not released", answer[1]);
        return "self-timer cancelled";
    }

    uint32_t phys = 0;
    if (slot_header(0, &phys) == nullptr) return "no spool area";
    int slot = take_slot(c);
    if (slot < 0) return "no free spool slot";
    uint8_t* header = slot_header(slot, &phys);
    std::memset(header, 0, SPOOL_HEADER_SIZE);
    uint32_t type = SPOOL_RECORD_TYPE_STILL;
    std::memcpy(header, &type, sizeof type);

    // A sweep, a hand-held night shot and an auto-HDR shot start with their (first) image;
    // the other kinds take no step.
    const bool sweep = sweeping(c);
    const bool hdr = !sweep && auto_hdr_chosen(c);
    const bool night = !sweep && !hdr && handheld_night(c);
    mark("companion: start of capture");
    const int64_t exposed_ns = sys::monotonic_ns();
    if (std::string e = request(c, EXTIF_CMD_ID_START_CAPT, start_request(phys, sweep || night || hdr ? kStepImage : 0),
                                kAnswerTimeoutNs, answer);
        !e.empty()) {
        s_busy[slot] = 0;
        return e;
    }
    if (answer[8] == 1) {
        // The application answers a refusal without its reason; the usual ones are the card's.
        std::string why = cardslot_recording_problem();
        if (why.empty()) why = "the card looks usable: the camera's output may say why";
        companion_log("capture refused by the application: %s", why.c_str());
        s_busy[slot] = 0;
        return "capture refused: " + why;
    }
    ++s_captures_started;
    if (sweep) return sweep_shot(c, header, phys, slot);
    // The camera took the image as the first of an auto-HDR sequence (slot 1), not as a
    // single image (a still during a movie takes slot 0 whatever the setting).
    if (hdr && several_images(header)) return hdr_shot(c, header, phys, slot, exposed_ns);
    // A kept shot is in the companion's own picture cache before its end is told: the review
    // that follows may ask for it at once.
    const uint32_t object = reinterpret_cast<const SpoolHeader*>(header)->object;
    const bool kept = object != 0 && (object & kObjectDriveMask) == 0;
    if (kept && !encode_into(header, phys, s_seed++, exposed_ns)) {
        s_busy[slot] = 0;
        return "encoding failed";
    }
    std::vector<uint8_t> end;
    ByteOrder_AppendLE32(end, s_controls.noise_reduction ? 1 : 0);
    if (std::string e = request(c, EXTIF_CMD_ID_END_CAPT, end, kAnswerTimeoutNs, answer); !e.empty()) {
        s_busy[slot] = 0;
        return e;
    }
    // The host side of the capture end comes with the key-scan map: the application lifts
    // its end-of-capture lock when it sees the acknowledgement flag.
    c.acknowledge_end_capture();
    if (several_images(header)) return bracket_writes(c, header, phys, slot, exposed_ns);
    if (!kept && !encode_into(header, phys, s_seed++, exposed_ns)) {
        s_busy[slot] = 0;
        return "encoding failed";
    }
    if (std::string e = request_write(c, phys, slot); !e.empty()) return e;
    return night ? count_frames(c, kNightFrames, kNightFrameNs) : std::string();
}

}  // namespace

Controls& controls() { return s_controls; }

namespace {

// `count` shots, then every write settled; a first shot that finds the lock set is refused
// when `refuse_locked`, else it waits for the lock like the later shots of a burst.
std::string run_shots(Companion& companion, uint32_t count, bool refuse_locked) {
    std::string problem;
    for (uint32_t n = 0; n < count && problem.empty(); ++n) problem = one_shot(companion, n == 0 && refuse_locked);
    while (!s_pending.empty()) {
        if (!settle_oldest(companion) && problem.empty()) problem = "a write was never answered";
    }
    // The HDR picture is made from the press's frames once they are written: its end comes
    // when the camera asked for the processing (its auto-HDR setting), or always by the verb.
    if (problem.empty() && (s_controls.auto_hdr || companion.auto_hdr_asked())) {
        std::vector<uint8_t> result;
        result.push_back(0);
        result.push_back(0);
        problem = companion.send_command(EXTIF_CMD_ID_AUTO_HDR_INFO, result);
    }
    return problem;
}

}  // namespace

std::string shoot(Companion& companion, uint32_t shots) {
    return run_shots(companion, shots != 0 ? shots : s_controls.burst, true);
}

std::string full_press(Companion& companion) {
    if (!wait_lock_open(kPressLockWaitNs)) {
        companion_log("shutter not released: release-lock mask 0x%08x", release_lock_mask());
        return std::string();
    }
    std::string problem = run_shots(companion, s_controls.burst, false);
    if (problem.rfind("capture refused", 0) == 0 || problem == "release locked" || problem == "self-timer cancelled") {
        companion_log("shutter press: %s", problem.c_str());
        return std::string();
    }
    return problem;
}

KeptPicture kept_picture() {
    std::lock_guard<sys::Mutex> lock(s_kept_mutex);
    return s_kept;
}

void keep_picture(const KeptPicture& picture) {
    std::lock_guard<sys::Mutex> lock(s_kept_mutex);
    s_kept = picture;
}

uint32_t captures_started() { return s_captures_started.load(); }

uint32_t slots_in_use() {
    uint32_t used = 0;
    for (auto& b : s_busy) used += b.load();
    return used;
}

}  // namespace sim::capture
