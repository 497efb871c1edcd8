#include "sim/companion/companion.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include "app/capture/rec_cam_shared.h"
#include "app/core/cmn_conf_map.h"
#include "app/extif/extif_defs.h"
#include "app/extif/extif_haif.h"
#include "app/sys/sys_hwdefs.h"
#include "platform/bkup/bkup.h"
#include "platform/bytes/byte_order.h"
#include "platform/hw/hw.h"
#include "sim/boot/boot.h"
#include "sim/companion/answers.h"
#include "sim/faults/faults.h"
#include "sim/companion/still_draw.h"
#include "sim/companion/keyscan.h"
#include "sim/devices/devices.h"
#include "platform/sys/sys.h"

namespace sim {

namespace {

// The messages kept for the scenario's counts: enough for minutes of a screen redrawn at its
// tick. Camera-parameter records are few.
constexpr size_t kReceivedKept = 65536;
constexpr size_t kParametersKept = 1024;
constexpr uint32_t kVariantItem = 0x1120400;  // backup item: the body's key-bit layout
// The release-lock area (configuration area 5): the effective mask and the pending flag.
constexpr uint32_t kRlMaskOffset = 0;
constexpr uint32_t kRlPendingOffset = 8;
// A settings page: {value, state} per mirrored setting; state 1 marks an entry changed.
constexpr uint8_t kNoSetting = 187;
constexpr uint8_t kEntryChanged = 1;
constexpr uint32_t kPhysAddressFlag = 0x80000000u;
constexpr uint8_t kLiveViewMfc = 2;  // EXTIF_CMD_ID_SET_LIVEVIEW_MODE's kind of the manual-focus check
// Camera-parameter record 39 carries the movie flag (0x80 in its data byte); the map's
// movie/still state is bit 7 of byte 63.
constexpr uint8_t kMovieParameter = 39;
// The auto-HDR record: bit 5 of its first byte while the camera waits for the HDR picture.
constexpr uint8_t kAutoHdrParameter = 44;
constexpr uint8_t kAutoHdrRunning = 0x20;
constexpr uint32_t kMovieStillByte = 63;
constexpr uint8_t kMovieStillFlag = 0x80;

uint8_t* area_bytes(int32_t id, uint32_t length) {
    const AreaLayout* area = area_layout(id);
    if (area == nullptr || length > area->size) return nullptr;
    return static_cast<uint8_t*>(hw::ram_ptr(area->start, length));
}

// Words and the flag byte of shared RAM are read and written whole: the application's
// threads touch the same bytes.
uint32_t load32(const uint8_t* p) { return std::atomic_ref<const uint32_t>(*reinterpret_cast<const uint32_t*>(p)).load(); }
void store32(uint8_t* p, uint32_t v) { std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(p)).store(v); }
uint8_t load8(const uint8_t* p) { return std::atomic_ref<const uint8_t>(*p).load(); }
void store8(uint8_t* p, uint8_t v) { std::atomic_ref<uint8_t>(*p).store(v); }

// The clock the wall clock runs on: the host's on real time; on virtual time the epoch the
// machine's time starts from (the machine's time since its start taken off).
int64_t clock_base_ns() {
    int64_t base = sys::realtime_ns() - sys::realtime_offset_ns();
    return sys::time_mode() == sys::TimeMode::Virtual ? base - sys::monotonic_ns() : base;
}

constexpr const char* kKeptClockPath = "/sim/clock.txt";

// EXTIF_CMD_ID_SET_TIME's payload: {year - 2000, month, day, hour, minute, second}, UTC.
void keep_set_time(const uint8_t* payload) {
    int64_t wall_ns = 0;
    if (!companion_utc_ns(2000 + payload[0], payload[1], payload[2], payload[3], payload[4], payload[5], &wall_ns)) {
        companion_log("set time %u-%u-%u %u:%u:%u is no date and time: the clock is not kept", payload[0], payload[1],
                      payload[2], payload[3], payload[4], payload[5]);
        return;
    }
    companion_keep_clock(wall_ns);
}

}  // namespace

void companion_log(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::fprintf(stderr, "companion: %s\n", text);
}

void companion_hear_hdmi_notice(uint32_t cmd_id, const uint32_t* words) {
    // The detection as last printed: the bridge's first report at its start (0) is no change.
    static std::atomic<uint32_t> s_detection{0};
    const uint32_t w0 = words != nullptr ? words[0] : 0;
    const uint32_t w3 = words != nullptr ? words[3] : 0;
    switch (cmd_id) {
    case EXTIF_CMD_ID_HDMI_DETECT: {
        const uint32_t detected = w0 == 1 ? 1u : 0u;
        if (s_detection.exchange(detected) == detected) return;
        std::printf("companion: EXTIF 77 HDMI detection %u\n", detected);
        break;
    }
    case EXTIF_CMD_ID_CEC_SYSTEM_STANDBY: std::printf("companion: EXTIF 78 CEC system standby\n"); break;
    case EXTIF_CMD_ID_CEC_REMOCON:
        std::printf("companion: EXTIF 79 CEC remote control 0x%08x 0x%08x\n", w0, w3);
        break;
    default: return;
    }
    std::fflush(stdout);
}

Companion::Companion(pl320::Pl320& mailbox) : Companion(mailbox, Options()) {}

Companion::Companion(pl320::Pl320& mailbox, const Options& options) : mailbox_(mailbox), options_(options) {
    keyscan::keyscan_init(map_);
    for (auto& entry : settings_) entry = kNoSetting;
}

Companion::~Companion() { stop(); }

void Companion::start() {
    {
        std::lock_guard<sys::Mutex> guard(mutex_);
        if (started_) return;
        started_ = true;
        // Its clock runs on from where it was kept, before the first map carries it.
        companion_restore_clock();
        // The body is what it is from power-on: its variant is taken once, from the image
        // the boot stage loaded, while the application has not started the store yet.
        variant_ = options_.variant >= 0 ? options_.variant : stored_variant();
        // Its drawing starts afresh: a mode, lent memory or scroll of an earlier run is gone.
        still_draw::power_on();
        if (uint8_t* start_info = area_bytes(CNF_DD_COMM_DATA, sizeof options_.start_info)) {
            std::memcpy(start_info, options_.start_info, sizeof options_.start_info);
        }
        hw::phys_wr32(kHeartbeatAddrWordPhys, kHeartbeatAreaPhys);
        hw::phys_wr32(kHeartbeatSizeWordPhys, kHeartbeatAreaSize);
        if (void* beat = hw::ram_ptr(kHeartbeatAreaPhys, kHeartbeatAreaSize)) std::memset(beat, 0, kHeartbeatAreaSize);
        map_dirty_ = true;
        awaiting_taken_ = false;
        post_map_locked();
    }
    {
        sys::KernelLock lock = sys::kernel_lock();
        stopping_ = false;
    }
    listener_ = soft_int_listen([this](uint32_t value) { on_soft_interrupt(value); });
    mailbox_.set_receiver([this](const pl320::Message& m) { on_message(m); });
    sys::ThreadAttr attr;
    attr.name = "companion-heartbeat";
    attr.role = sys::ThreadRole::Device;
    sys::thread_create(&heartbeat_thread_, attr, heartbeat_main, this);
}

void Companion::stop() {
    {
        std::lock_guard<sys::Mutex> guard(mutex_);
        if (!started_) return;
        started_ = false;
    }
    mailbox_.set_receiver(nullptr);
    soft_int_unlisten(listener_);
    {
        sys::KernelLock lock = sys::kernel_lock();
        stopping_ = true;
        heartbeat_queue_.wake_all(lock);
    }
    if (heartbeat_thread_ != nullptr) sys::thread_join(heartbeat_thread_);
    heartbeat_thread_ = nullptr;
}

void* Companion::heartbeat_main(void* self) {
    auto* c = static_cast<Companion*>(self);
    uint8_t* beat = static_cast<uint8_t*>(hw::ram_ptr(kHeartbeatAreaPhys, kHeartbeatAreaSize));
    for (;;) {
        {
            sys::KernelLock lock = sys::kernel_lock();
            int64_t deadline = sys::monotonic_ns() + kHeartbeatPeriodNs;
            while (!c->stopping_ && sys::monotonic_ns() < deadline) c->heartbeat_queue_.wait(lock, deadline);
            if (c->stopping_) return nullptr;
        }
        if (beat != nullptr) store32(beat + kHeartbeatCounterOffset, load32(beat + kHeartbeatCounterOffset) + 1);
        {
            // A panorama scroll runs one step a beat, and so does a fade of the image plane.
            std::lock_guard<sys::Mutex> guard(c->mutex_);
            still_draw::scroll_step();
            c->send_scroll_notices_locked();
            if (still_draw::fade_step() && c->fade_request_) {
                Received faded = *c->fade_request_;
                c->fade_request_.reset();
                c->send_answers_locked(faded, answers::answer_steps(faded.cmd_id, faded.message_id));
            }
        }
        // The mailbox model keeps every message it carried; the companion keeps its own.
        c->mailbox_.clear_received();
    }
}

void Companion::wake_waiters() {
    sys::KernelLock lock = sys::kernel_lock();
    changed_.wake_all(lock);
}

// ---- messages -------------------------------------------------------------------------------

void Companion::record_locked(const Received& r) {
    if (received_.size() >= kReceivedKept) received_.pop_front();
    received_.push_back(r);
    if (r.cmd_id < EXTIF_CMD_ID_NUM) arrived_[r.cmd_id]++;
}

// Mutex held.
void Companion::take_settings_page_locked(const Received& r) {
    uint32_t phys = ByteOrder_ReadLE32(r.payload) & ~kPhysAddressFlag;
    const auto* page = static_cast<const uint8_t*>(hw::ram_ptr(phys, 2 * kSettingsEntries));
    if (page == nullptr) return;  // the answer reports the bad address
    for (int e = 0; e < kSettingsEntries; ++e) {
        if (load8(page + 2 * e + 1) == kEntryChanged) settings_[e] = load8(page + 2 * e);
    }
    settings_pages_++;
}

void Companion::on_message(const pl320::Message& message) {
    if (message.destination != IPCM_EP_COMPANION || message.source != IPCM_EP_AP) {
        companion_log("message id 0x%04x from endpoint %u to %u dropped: not from the application to the companion",
            message.id, message.source, message.destination);
        return;
    }
    if (message.length != IPCM_MSG_SIZE) {
        companion_log("message id 0x%04x dropped: %u bytes, not %u", message.id, message.length, IPCM_MSG_SIZE);
        return;
    }
    Received r;
    r.message_id = message.id;
    r.attribute = static_cast<uint16_t>(message.data[0] | (message.data[1] << 8));
    r.code = static_cast<uint16_t>(message.data[2] | (message.data[3] << 8));
    std::memcpy(r.payload, message.data + 4, sizeof r.payload);
    const ExtifRoute* route = answers::find_application_route(r.message_id, r.code);
    // A display cancel travels on the display request's message id and code; its byte 3,
    // which a display request never sets, tells it apart. It is no request: nothing answers it.
    if (route != nullptr && route->cmd_id == EXTIF_CMD_ID_DISP_YUV && r.payload[3] == 1) {
        route = answers::find_application_command(EXTIF_CMD_ID_DISP_YUV_CANCEL, EXTIF_KIND_INF);
    }
    r.cmd_id = route != nullptr ? route->cmd_id : EXTIF_CMD_ID_NONE;
    r.kind = route != nullptr ? route->kind : EXTIF_KIND_NONE;
    // A busy companion takes a request late: this answer and every message after it wait, in
    // their order, while the heartbeat and the keys go on.
    if (r.kind == EXTIF_KIND_REQ && fault_strikes(FaultKind::CompanionLate)) {
        const uint32_t ms = fault_delay_ms(FaultKind::CompanionLate);
        fault_report(FaultKind::CompanionLate, "command " + std::to_string(r.cmd_id) + " answered " + std::to_string(ms) +
                                                   " ms late");
        sys::sleep_ns(int64_t(ms) * 1000000);
    }
    if (r.message_id == IPCM_MID_CAM && r.code == 0) {
        take_camera_parameter(r);
        return;
    }
    {
        std::lock_guard<sys::Mutex> guard(mutex_);
        record_locked(r);
        if (r.cmd_id == EXTIF_CMD_ID_SET_TIME) clock_unset_ = false;  // the camera set the time
        if (route != nullptr && r.cmd_id == EXTIF_CMD_ID_SETTING_INFO && route->kind == EXTIF_KIND_REQ) {
            take_settings_page_locked(r);
        }
        if (route == nullptr) {
            companion_log("message id 0x%04x code 0x%04x is no command of the application: not answered", r.message_id, r.code);
        } else if (route->kind == EXTIF_KIND_REQ) {
            answer_request(r);
        } else if (route->kind == EXTIF_KIND_CMP) {
            if (outstanding_requests_[r.cmd_id] == 0) {
                companion_log("completion of command %u arrived without a request of the companion", r.cmd_id);
            } else {
                outstanding_requests_[r.cmd_id]--;
            }
        } else if (r.cmd_id == EXTIF_CMD_ID_NOTIFY_IPCM_TRAFFIC || r.cmd_id == EXTIF_CMD_ID_MFC_GET_IMAGE_SIZE) {
            companion_log("command %u arrived on the wire: the application answers it itself", r.cmd_id);
        } else {
            std::string problem = answers::check_unanswered(r.cmd_id, r.payload);
            if (!problem.empty()) companion_log("command %u: %s", r.cmd_id, problem.c_str());
        }
    }
    if (r.cmd_id == EXTIF_CMD_ID_SET_TIME) keep_set_time(r.payload);
    wake_waiters();
}

// A camera-parameter record (MID_CAM, code 0, the record's kind in payload byte 0): kept,
// and acknowledged at once with CAM_SET_PARAM_COMP, one for each record.
void Companion::take_camera_parameter(const Received& r) {
    {
        std::lock_guard<sys::Mutex> guard(mutex_);
        record_locked(r);
        CameraParameter p;
        std::memcpy(p.bytes, r.payload, sizeof p.bytes);
        if (camera_parameters_.size() >= kParametersKept) camera_parameters_.erase(camera_parameters_.begin());
        camera_parameters_.push_back(p);
        camera_parameter_count_[r.payload[0]]++;
        if (r.payload[0] == REC_CAM_PARAM_DIAL &&
            keyscan::keyscan_apply_dial_record(map_, r.payload[REC_CAM_PARAM_DATA_AT - REC_CAM_PARAM_KIND_AT])) {
            // The dial moved the exposure: the companion reports the new values.
            map_dirty_ = true;
            post_map_locked();
        }
        if (r.payload[0] == kAutoHdrParameter) {
            auto_hdr_asked_ = (r.payload[REC_CAM_PARAM_DATA_AT - REC_CAM_PARAM_KIND_AT] & kAutoHdrRunning) != 0;
        }
        if (r.payload[0] == kMovieParameter) {
            // The movie flag of record 39: the camera mode goes over to movie shooting (or
            // back), and the companion tells the movie/still transition in its map.
            take_movie_mode_locked((r.payload[REC_CAM_PARAM_DATA_AT - REC_CAM_PARAM_KIND_AT] & 0x80) != 0);
        }
        if (r.payload[0] == RECCAM_PARAM_STATUS_B) {
            // The payload holds the record from its byte 4 (the kind).
            constexpr uint32_t kZoomAt = RECCAM_STATUS_B_ZOOM_BYTE - 4;
            take_mfc_zoom_locked(r.payload[kZoomAt] & (RECCAM_STATUS_B_ZOOM_IN | RECCAM_STATUS_B_ZOOM_OUT));
            constexpr uint32_t kSelfTimerAt = RECCAM_STATUS_B_SELFTIMER_BYTE - 4;
            take_selftimer_cancel_locked((r.payload[kSelfTimerAt] & RECCAM_STATUS_B_SELFTIMER_CANCEL) != 0);
        }
        const ExtifRoute* ack = answers::find_companion_route(EXTIF_CMD_ID_CAM_SET_PARAM_COMP);
        uint8_t payload[IPCM_PAYLOAD_SIZE] = {};
        if (ack != nullptr) send_locked(ack->message_id, ack->code, payload, 0);
    }
    wake_waiters();
}

std::vector<Companion::CameraParameter> Companion::camera_parameters() {
    std::lock_guard<sys::Mutex> guard(mutex_);
    return camera_parameters_;
}

bool Companion::wait_camera_parameters(uint8_t kind, uint32_t count, int64_t timeout_ns) {
    int64_t deadline = sys::monotonic_ns() + timeout_ns;
    sys::KernelLock lock = sys::kernel_lock();
    while (camera_parameter_count_[kind].load() < count) {
        if (!changed_.wait(lock, deadline)) return false;
    }
    return true;
}

// Mutex held.
void Companion::send_answers_locked(const Received& request, const std::vector<answers::Step>& steps) {
    const std::optional<AnswerOverride>& custom = overrides_[request.cmd_id];
    for (const answers::Step& step : steps) {
        uint8_t payload[IPCM_PAYLOAD_SIZE];
        std::string problem;
        answers::default_payload(step, request.payload, payload, &problem);
        if (!problem.empty()) companion_log("command %u: %s: answered with an error", request.cmd_id, problem.c_str());
        if (step.main && custom) {
            std::memset(payload, 0, sizeof payload);
            std::copy_n(custom->payload.begin(), std::min(custom->payload.size(), sizeof payload), payload);
        }
        send_locked(step.message_id, step.code, payload, 0);
    }
}

// Mutex held.
void Companion::answer_request(const Received& request) {
    std::vector<answers::Step> steps = answers::answer_steps(request.cmd_id, request.message_id);
    if (steps.empty()) {
        std::string problem = answers::check_unanswered(request.cmd_id, request.payload);
        if (!problem.empty()) companion_log("command %u: %s", request.cmd_id, problem.c_str());
        return;
    }
    const std::optional<AnswerOverride>& custom = overrides_[request.cmd_id];
    if (custom && custom->silent) return;
    if (held_answers_[request.cmd_id]) return;
    if (request.cmd_id == EXTIF_CMD_ID_DISP_YUV) {
        // A display request cuts a fade short: the fade's answer goes first. A fade is
        // answered when it has run (the heartbeat ends it).
        if (fade_request_) {
            Received faded = *fade_request_;
            fade_request_.reset();
            send_answers_locked(faded, steps);
        }
        if (still_draw::fade_start(request.payload)) {
            fade_request_ = request;
            return;
        }
    }
    send_answers_locked(request, steps);
    // A scroll stopped is told after its answer.
    if (request.cmd_id == EXTIF_CMD_ID_SCROLL_DISPLAY) send_scroll_notices_locked();
    // The live view runs in the MFC kind: the mirror raised for it has finished its move.
    if (request.cmd_id == EXTIF_CMD_ID_SET_LIVEVIEW_MODE && request.payload[0] == kLiveViewMfc && mirror_up_pending_) {
        mirror_up_pending_ = false;
        pulse_flag_locked(EXTIF_HAIF_MFC_BYTE, EXTIF_HAIF_MIRROR_UP_BIT);
    }
    // In playback the camera gets memory for its image caches.
    if (request.cmd_id == EXTIF_CMD_ID_SWITCH_MODE && still_draw::lends_play_memory(request.payload[0])) {
        const ExtifRoute* route = answers::find_companion_route(EXTIF_CMD_ID_MEMORY_INFO);
        uint32_t info = still_draw::lend_play_memory();
        if (route != nullptr && info != 0) {
            uint8_t payload[IPCM_PAYLOAD_SIZE] = {};
            ByteOrder_WriteLE32(payload, info);
            send_locked(route->message_id, route->code, payload, 0);
        }
    }
    // The live view's histogram area is reported once its histogram runs.
    if (request.cmd_id == EXTIF_CMD_ID_HISTOGRAM_START) {
        const ExtifRoute* route = answers::find_companion_route(EXTIF_CMD_ID_HISTOGRAM_AREA_INFO);
        const AreaLayout* area = area_layout(CNF_HISTOGRAM_BUFFER);
        if (route != nullptr && area != nullptr) {
            uint8_t payload[IPCM_PAYLOAD_SIZE] = {};
            ByteOrder_WriteLE32(payload, area->start | CMN_PHYS_FLAG);
            send_locked(route->message_id, route->code, payload, 0);
        }
    }
    // Key scanning starts, and the boot keys are reported, with a fresh map.
    if (request.cmd_id == EXTIF_CMD_ID_HAIF_START || request.cmd_id == EXTIF_CMD_ID_BOOT_KEY_STATUS) {
        map_dirty_ = true;
        post_map_locked();
    }
}

// Mutex held. The scroll's notices: {kind, 0, run, 0, x, y} (16-bit little-endian values).
void Companion::send_scroll_notices_locked() {
    const ExtifRoute* route = answers::find_companion_route(EXTIF_CMD_ID_SCROLL_DISPLAY_NOTIFY);
    for (const still_draw::ScrollNotice& n : still_draw::scroll_take_notices()) {
        if (route == nullptr) continue;
        uint8_t payload[IPCM_PAYLOAD_SIZE] = {};
        payload[0] = n.kind;
        payload[2] = n.run_id;
        ByteOrder_WriteLE16(payload + 4, n.x);
        ByteOrder_WriteLE16(payload + 6, n.y);
        send_locked(route->message_id, route->code, payload, 0);
    }
}

void Companion::send_locked(uint32_t message_id, uint16_t code, const uint8_t* payload, uint16_t attribute) {
    pl320::Message m;
    m.mailbox = 1;
    m.source = IPCM_EP_COMPANION;
    m.destination = IPCM_EP_AP;
    m.id = message_id;
    m.length = IPCM_MSG_SIZE;
    ByteOrder_WriteLE16(m.data, attribute);
    ByteOrder_WriteLE16(m.data + 2, code);
    std::memcpy(m.data + 4, payload, IPCM_PAYLOAD_SIZE);
    mailbox_.send(m);
}

std::string Companion::check_answer(uint32_t cmd_id, bool needs_answer, size_t payload_size) {
    if (needs_answer && (cmd_id >= EXTIF_CMD_ID_NUM || !answers::is_answered(cmd_id))) {
        return "command " + std::to_string(cmd_id) + " is no request the companion answers";
    }
    if (cmd_id >= EXTIF_CMD_ID_NUM) return "command " + std::to_string(cmd_id) + " does not exist";
    if (payload_size > IPCM_PAYLOAD_SIZE) return "an answer holds at most 16 bytes";
    return std::string();
}

std::string Companion::check_send(uint32_t cmd_id, size_t payload_size) {
    if (answers::find_companion_route(cmd_id) == nullptr) {
        return "command " + std::to_string(cmd_id) + " has no route from the companion";
    }
    if (payload_size > IPCM_PAYLOAD_SIZE) return "a payload holds at most 16 bytes";
    return std::string();
}

std::string Companion::check_map_on(const uint8_t* map, int variant, bool is_dial, const std::string& name,
                                    const std::string& value) {
    uint8_t scratch[kKeyScanMapSize];
    std::memcpy(scratch, map, sizeof scratch);
    std::string error;
    bool ok = is_dial ? keyscan::keyscan_set_dial(scratch, variant, name, value, &error)
                      : keyscan::keyscan_set_key(scratch, variant, name, value, &error);
    return ok ? std::string() : (is_dial ? "dial: " : value == "on" ? "press: " : "release: ") + error;
}

std::string Companion::check_map(bool is_dial, const std::string& name, const std::string& value) {
    std::lock_guard<sys::Mutex> guard(mutex_);
    return check_map_on(map_, variant_locked(), is_dial, name, value);
}

std::string Companion::check_default_map(bool is_dial, const std::string& name, const std::string& value) {
    uint8_t map[kKeyScanMapSize];
    keyscan::keyscan_init(map);
    return check_map_on(map, stored_variant(), is_dial, name, value);
}

std::string Companion::set_answer(uint32_t cmd_id, const std::vector<uint8_t>& payload) {
    if (std::string e = check_answer(cmd_id, true, payload.size()); !e.empty()) return e;
    std::lock_guard<sys::Mutex> guard(mutex_);
    overrides_[cmd_id] = AnswerOverride{false, payload};
    return std::string();
}

std::string Companion::set_no_answer(uint32_t cmd_id) {
    if (std::string e = check_answer(cmd_id, true, 0); !e.empty()) return e;
    std::lock_guard<sys::Mutex> guard(mutex_);
    overrides_[cmd_id] = AnswerOverride{true, {}};
    return std::string();
}

std::string Companion::reset_answer(uint32_t cmd_id) {
    if (std::string e = check_answer(cmd_id, false, 0); !e.empty()) return e;
    std::lock_guard<sys::Mutex> guard(mutex_);
    overrides_[cmd_id].reset();
    return std::string();
}

void Companion::hold_answer(uint32_t cmd_id, bool held) {
    if (cmd_id >= 256) return;
    std::lock_guard<sys::Mutex> guard(mutex_);
    held_answers_[cmd_id] = held;
}

std::string Companion::send_command(uint32_t cmd_id, const std::vector<uint8_t>& payload) {
    if (std::string e = check_send(cmd_id, payload.size()); !e.empty()) return e;
    const ExtifRoute* route = answers::find_companion_route(cmd_id);
    uint8_t bytes[IPCM_PAYLOAD_SIZE] = {};
    std::copy(payload.begin(), payload.end(), bytes);
    std::lock_guard<sys::Mutex> guard(mutex_);
    // A request is completed; so is an information the application acknowledges (the end of
    // the noise reduction, of the HDR processing), whose completion is then no stray one.
    if (route->kind == EXTIF_KIND_REQ ||
        (route->kind == EXTIF_KIND_INF && answers::find_application_command(cmd_id, EXTIF_KIND_CMP) != nullptr))
        outstanding_requests_[cmd_id]++;
    send_locked(route->message_id, route->code, bytes, 0);
    return std::string();
}

void Companion::send_wire(uint32_t message_id, uint16_t code, const std::vector<uint8_t>& payload,
                          uint16_t attribute) {
    uint8_t bytes[IPCM_PAYLOAD_SIZE] = {};
    std::copy_n(payload.begin(), std::min(payload.size(), sizeof bytes), bytes);
    std::lock_guard<sys::Mutex> guard(mutex_);
    send_locked(message_id, code, bytes, attribute);
}

// ---- key-scan map ------------------------------------------------------------------------------

// Mutex held. The body's variant: the one taken at the start, and before it the one the
// start would take.
int Companion::variant_locked() {
    if (started_) return variant_;
    return options_.variant >= 0 ? options_.variant : stored_variant();
}

// The variant item as the machine's backup image holds it (the value the application reads
// once it has started the store), its seed when it names no layout.
int Companion::stored_variant() {
    int32_t item = bkup_host_peek(kVariantItem);
    return item >= 0 && item < keyscan::kVariants ? item : Bkup_default(kVariantItem);
}

// Mutex held. Writes the map when it changed and the previous one has been taken: all
// bytes but the flag first, then the flag, then the wake-up of the notification task.
void Companion::post_map_locked() {
    if (!map_dirty_ || awaiting_taken_) return;
    uint8_t* area = area_bytes(CNF_SIC, kKeyScanMapSize);
    if (area == nullptr) return;
    keyscan::keyscan_stamp_clock(map_, sys::realtime_ns());
    if (clock_unset_) keyscan::keyscan_mark_clock_unset(map_);
    std::memcpy(area + 1, map_ + 1, kKeyScanMapSize - 1);
    store8(area, 1);
    map_dirty_ = false;
    awaiting_taken_ = true;
    maps_posted_++;
    if (!pulsed_.empty()) {
        // Posted once: the next map clears the flags again.
        for (const auto& [byte, flags] : pulsed_) map_[byte] &= static_cast<uint8_t>(~flags);
        pulsed_.clear();
        map_dirty_ = true;
    }
    event0_raise();
}

// Mutex held. A flag of the map set in the next map posted and cleared in the one after it
// (one map raises it, however many maps wait behind it).
void Companion::pulse_flag_locked(uint32_t byte, uint32_t bit) {
    uint8_t flag = static_cast<uint8_t>(1u << bit);
    map_[byte] |= flag;
    auto at = std::find_if(pulsed_.begin(), pulsed_.end(), [&](const auto& p) { return p.first == byte; });
    if (at != pulsed_.end()) {
        at->second |= flag;
    } else {
        pulsed_.emplace_back(byte, flag);
    }
    map_dirty_ = true;
    post_map_locked();
}

// Mutex held. The movie/still state of the map (byte 63, bit 7): a change is posted at once,
// which the application reads as the movie/still transition.
void Companion::take_movie_mode_locked(bool movie) {
    uint8_t before = map_[kMovieStillByte];
    uint8_t after = movie ? static_cast<uint8_t>(before | kMovieStillFlag) : static_cast<uint8_t>(before & ~kMovieStillFlag);
    if (after == before) return;
    map_[kMovieStillByte] = after;
    map_dirty_ = true;
    post_map_locked();
}

bool Companion::movie_shooting() {
    std::lock_guard<sys::Mutex> guard(mutex_);
    return (map_[kMovieStillByte] & kMovieStillFlag) != 0;
}

void Companion::acknowledge_end_capture() {
    std::lock_guard<sys::Mutex> guard(mutex_);
    pulse_flag_locked(EXTIF_HAIF_END_CAPT_BYTE, EXTIF_HAIF_END_CAPT_BIT);
}

// Mutex held. Capture control asks for the mirror through status B's zoom bits. Up (the
// manual-focus check starts): the MFC picture is ready at once (the MFC-ready flag stays set
// while the mirror is up); the mirror's up-completion follows once mode control has switched
// the live view to the MFC kind, which it does only after the ready flag, so capture
// control's answer reaches mode control in the order it waits for. Down: the ready flag
// goes, and the down-completion comes at once.
void Companion::take_mfc_zoom_locked(uint8_t zoom_bits) {
    uint8_t rising = static_cast<uint8_t>(zoom_bits & ~mfc_zoom_bits_);
    mfc_zoom_bits_ = zoom_bits;
    constexpr uint8_t kReady = 1u << EXTIF_HAIF_MFC_READY_BIT;
    if ((rising & RECCAM_STATUS_B_ZOOM_IN) != 0) {
        map_[EXTIF_HAIF_MFC_BYTE] |= kReady;
        mirror_up_pending_ = true;
        map_dirty_ = true;
        post_map_locked();
    }
    if ((rising & RECCAM_STATUS_B_ZOOM_OUT) != 0) {
        map_[EXTIF_HAIF_MFC_BYTE] &= static_cast<uint8_t>(~kReady);
        mirror_up_pending_ = false;
        pulse_flag_locked(EXTIF_HAIF_MFC_BYTE, EXTIF_HAIF_MIRROR_DOWN_BIT);
    }
}

// Mutex held. A countdown the application cancelled (status B's self-timer cancel rises):
// the companion stops its own count and confirms with its self-timer flag, set in the next
// map posted and cleared in the one after it; the fall is the confirmation capture control
// waits for before it lifts the self-timer's release lock.
void Companion::take_selftimer_cancel_locked(bool cancel) {
    bool rising = cancel && !selftimer_cancel_;
    selftimer_cancel_ = cancel;
    if (!rising) return;
    selftimer_cancels_.fetch_add(1);
    pulse_flag_locked(EXTIF_HAIF_SELFTIMER_BYTE, EXTIF_HAIF_SELFTIMER_BIT);
}

std::string Companion::change_map(const std::string& what,
                                  bool (*apply)(uint8_t*, int, const std::string&, const std::string&, std::string*),
                                  const std::string& name, const std::string& value) {
    std::string error;
    {
        std::lock_guard<sys::Mutex> guard(mutex_);
        uint8_t changed[kKeyScanMapSize];
        std::memcpy(changed, map_, sizeof changed);
        if (!apply(changed, variant_locked(), name, value, &error)) return what + ": " + error;
        if (std::memcmp(changed, map_, sizeof changed) != 0) {
            std::memcpy(map_, changed, sizeof changed);
            map_dirty_ = true;
            post_map_locked();
        }
    }
    return std::string();
}

std::string Companion::press(const std::string& key) {
    return change_map("press", keyscan::keyscan_set_key, key, "on");
}

std::string Companion::release(const std::string& key) {
    return change_map("release", keyscan::keyscan_set_key, key, "off");
}

std::string Companion::dial(const std::string& name, const std::string& position) {
    return change_map("dial", keyscan::keyscan_set_dial, name, position);
}

std::vector<std::string> Companion::pressed_keys() {
    std::lock_guard<sys::Mutex> guard(mutex_);
    return keyscan::keyscan_pressed_keys(map_, variant_locked());
}

// ---- software interrupts -------------------------------------------------------------------------

// In the writing thread: records, takes the change and returns without blocking.
void Companion::on_soft_interrupt(uint32_t value) {
    {
        std::lock_guard<sys::Mutex> guard(mutex_);
        soft_ints_.push_back(value);
        if (value == SYS_SOFTINT_RL_CHANGE) {
            // The effective mask is published before the interrupt; taking it clears the
            // pending flag.
            if (uint8_t* rl = area_bytes(CNF_CMN_SYS_RL, kRlPendingOffset + 4)) {
                rl_masks_.push_back(load32(rl + kRlMaskOffset));
                rl_changes_++;
                store32(rl + kRlPendingOffset, 0);
            }
        } else if (value == SYS_SOFTINT_SIC_TAKEN) {
            uint8_t* area = area_bytes(CNF_SIC, kKeyScanMapSize);
            if (!awaiting_taken_) {
                companion_log("system-information block acknowledged while none was posted");
            } else if (area != nullptr && load8(area) != 0) {
                companion_log("system-information block acknowledged but its new-data flag is still set");
            } else {
                awaiting_taken_ = false;
                maps_taken_++;
                post_map_locked();
            }
        }
    }
    wake_waiters();
}

// ---- observation ------------------------------------------------------------------------------------

std::vector<Companion::Received> Companion::received() {
    std::lock_guard<sys::Mutex> guard(mutex_);
    return std::vector<Received>(received_.begin(), received_.end());
}

std::vector<Companion::Received> Companion::received_latest(uint32_t cmd_id, size_t count) {
    std::lock_guard<sys::Mutex> guard(mutex_);
    std::vector<Received> latest;
    for (auto it = received_.rbegin(); it != received_.rend() && latest.size() < count; ++it)
        if (it->cmd_id == cmd_id) latest.push_back(*it);
    std::reverse(latest.begin(), latest.end());
    return latest;
}

bool Companion::wait_received(uint32_t cmd_id, int64_t timeout_ns) {
    int64_t deadline = sys::monotonic_ns() + timeout_ns;
    sys::KernelLock lock = sys::kernel_lock();
    if (cmd_id >= EXTIF_CMD_ID_NUM) return false;
    while (arrived_[cmd_id].load() == 0) {
        if (!changed_.wait(lock, deadline)) return false;
    }
    return true;
}

uint32_t Companion::received_count(uint32_t cmd_id) { return cmd_id < EXTIF_CMD_ID_NUM ? arrived_[cmd_id].load() : 0; }

bool Companion::wait_received_count(uint32_t cmd_id, uint32_t count, int64_t timeout_ns) {
    int64_t deadline = sys::monotonic_ns() + timeout_ns;
    sys::KernelLock lock = sys::kernel_lock();
    if (cmd_id >= EXTIF_CMD_ID_NUM) return false;
    while (arrived_[cmd_id].load() < count) {
        if (!changed_.wait(lock, deadline)) return false;
    }
    return true;
}

uint32_t Companion::received_matching(uint32_t cmd_id, const std::vector<uint8_t>& prefix) {
    std::lock_guard<sys::Mutex> guard(mutex_);
    uint32_t n = 0;
    for (const Received& r : received_) {
        if (r.cmd_id != cmd_id || prefix.size() > sizeof r.payload) continue;
        if (std::equal(prefix.begin(), prefix.end(), r.payload)) ++n;
    }
    return n;
}

bool Companion::wait_received_matching(uint32_t cmd_id, const std::vector<uint8_t>& prefix, uint32_t count,
                                       int64_t timeout_ns) {
    if (cmd_id >= EXTIF_CMD_ID_NUM) return false;
    int64_t deadline = sys::monotonic_ns() + timeout_ns;
    for (;;) {
        uint32_t seen = arrived_[cmd_id].load();
        if (received_matching(cmd_id, prefix) >= count) return true;
        sys::KernelLock lock = sys::kernel_lock();
        while (arrived_[cmd_id].load() == seen) {
            if (!changed_.wait(lock, deadline)) return false;
        }
    }
}

std::vector<uint8_t> Companion::settings() {
    std::vector<uint8_t> out;
    for (const auto& entry : settings_) out.push_back(entry.load());
    return out;
}

uint32_t Companion::settings_pages() { return settings_pages_.load(); }

bool Companion::wait_setting(int index, uint8_t value, int64_t timeout_ns) {
    if (index < 0 || index >= kSettingsEntries) return false;
    int64_t deadline = sys::monotonic_ns() + timeout_ns;
    sys::KernelLock lock = sys::kernel_lock();
    while (settings_[index].load() != value) {
        if (!changed_.wait(lock, deadline)) return false;
    }
    return true;
}

std::string Companion::report_clock_unset() {
    std::lock_guard<sys::Mutex> guard(mutex_);
    uint8_t* area = area_bytes(CNF_SIC, kKeyScanMapSize);
    if (maps_taken_.load() != 0 || maps_posted_.load() != 1 || area == nullptr || load8(area) == 0)
        return "clock unset: the camera has read its first key-scan map already";
    clock_unset_ = true;
    keyscan::keyscan_mark_clock_unset(area);  // the posted map, as yet unread
    return std::string();
}

uint32_t Companion::maps_posted() { return maps_posted_.load(); }

uint32_t Companion::maps_taken() { return maps_taken_.load(); }

bool Companion::wait_maps_taken(uint32_t count, int64_t timeout_ns) {
    int64_t deadline = sys::monotonic_ns() + timeout_ns;
    sys::KernelLock lock = sys::kernel_lock();
    while (maps_taken_.load() < count) {
        if (!changed_.wait(lock, deadline)) return false;
    }
    return true;
}

std::vector<uint32_t> Companion::release_lock_masks() {
    std::lock_guard<sys::Mutex> guard(mutex_);
    return rl_masks_;
}

bool Companion::wait_release_lock_changes(uint32_t count, int64_t timeout_ns) {
    int64_t deadline = sys::monotonic_ns() + timeout_ns;
    sys::KernelLock lock = sys::kernel_lock();
    while (rl_changes_.load() < count) {
        if (!changed_.wait(lock, deadline)) return false;
    }
    return true;
}

std::vector<uint32_t> Companion::soft_interrupts() {
    std::lock_guard<sys::Mutex> guard(mutex_);
    return soft_ints_;
}

uint32_t Companion::heartbeat() {
    const uint8_t* beat = static_cast<const uint8_t*>(hw::ram_ptr(kHeartbeatAreaPhys, kHeartbeatAreaSize));
    return beat != nullptr ? load32(beat + kHeartbeatCounterOffset) : 0;
}

std::vector<uint8_t> Companion::key_scan_map() {
    std::lock_guard<sys::Mutex> guard(mutex_);
    return std::vector<uint8_t>(map_, map_ + kKeyScanMapSize);
}

bool companion_utc_ns(int year, int month, int day, int hour, int minute, int second, int64_t* out) {
    tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    time_t seconds = timegm(&t);
    // timegm normalises: a field out of range shows as a different date.
    if (t.tm_year != year - 1900 || t.tm_mon != month - 1 || t.tm_mday != day || t.tm_hour != hour ||
        t.tm_min != minute || t.tm_sec != second) {
        return false;
    }
    *out = static_cast<int64_t>(seconds) * sys::kNsPerSec;
    return true;
}

void companion_keep_clock(int64_t wall_ns) {
    // Written beside and renamed over: a run that ends mid-write leaves the last whole value.
    std::string path = sys::host_path(kKeptClockPath, true);
    std::string fresh = path + ".new";
    {
        std::ofstream out(fresh, std::ios::trunc);
        out << (wall_ns - clock_base_ns()) << "\n";
        if (!out.flush()) {
            companion_log("the clock could not be kept in %s", path.c_str());
            return;
        }
    }
    if (std::rename(fresh.c_str(), path.c_str()) != 0) companion_log("the clock could not be kept in %s", path.c_str());
}

void companion_restore_clock() {
    std::string path = sys::host_path(kKeptClockPath);
    std::ifstream in(path);
    if (!in) return;  // never set: the clock runs from its base
    long long offset = 0;
    std::string rest;
    if (!(in >> offset) || (in >> rest)) {
        companion_log("%s holds no offset of the clock: the clock runs from its base", path.c_str());
        return;
    }
    sys::set_realtime_ns(clock_base_ns() + offset);
}

}  // namespace sim
