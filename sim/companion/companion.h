// The simulated companion AV processor: the far end of the camera's EXTIF link.
//
// It sits behind the simulated PL320 mailbox, so every exchange runs through the real
// application, "/dev/ipcm" and the IPCM and mailbox drivers. It answers each command the
// application sends with a default answer per command id (scenarios may change one),
// keeps the key-scan map (the system-information block) in configuration area 4 with its
// handshake, writes the start information in area 8, keeps the heartbeat counter (and steps
// a running panorama scroll each beat), and watches the software interrupts and the
// release-lock area.
//
// Threads: messages are handled on the mailbox model's companion thread; scenario verbs
// and the software-interrupt listener call in from theirs; the heartbeat has its own. One
// mutex guards the state; it is taken before the mailbox's and the kernel lock, never
// while the kernel lock is held.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sys/sys.h"
#include "sim/boot/boot.h"
#include "sim/pl320/pl320.h"

namespace sim {

namespace answers {
struct Step;
}

// The key-scan map: 372 bytes at the start of configuration area 4; byte 0 is the
// new-data flag the application clears once it has taken the map.
constexpr uint32_t kKeyScanMapSize = 372;

// The heartbeat area (laid out by the boot stage, sim/boot): the companion advances the
// counter at byte 4 of it every kHeartbeatPeriodNs.
constexpr int64_t kHeartbeatPeriodNs = 100 * 1000 * 1000;

class Companion {
public:
    struct Options {
        // Key-bit layout of the body (0, 1 or 2). -1: the variant item of the backup
        // store's image (as the boot stage loaded it) at the start.
        int variant = -1;
        // Start information (configuration area 8), bytes 0-3.
        uint8_t start_info[4] = {0, 0, 0, 0};
    };

    // A message as the companion saw it arrive.
    struct Received {
        uint32_t message_id = 0;
        uint16_t attribute = 0;
        uint16_t code = 0;
        uint32_t cmd_id = 0;  // EXTIF_CMD_ID_NONE when no route of the application matches
        uint32_t kind = 0;
        uint8_t payload[16] = {};
    };

    explicit Companion(pl320::Pl320& mailbox);
    Companion(pl320::Pl320& mailbox, const Options& options);
    ~Companion();
    Companion(const Companion&) = delete;
    Companion& operator=(const Companion&) = delete;

    // Needs the RAM with its memory map filled and the devices installed. Writes the start
    // information, the heartbeat area and the first key-scan map (raising
    // "/dev/input/event0"), binds to the mailbox and the software interrupts and starts the
    // heartbeat. stop undoes the bindings and ends the heartbeat.
    void start();
    void stop();

    // ---- answers -------------------------------------------------------------------------
    // The payload of the answer to command `cmd_id` (its completion of the same id); bytes
    // not given are 0. Returns an error text for an id the application never requests.
    std::string set_answer(uint32_t cmd_id, const std::vector<uint8_t>& payload);
    std::string set_no_answer(uint32_t cmd_id);   // requests of the id go unanswered
    std::string reset_answer(uint32_t cmd_id);    // back to the default answer
    // A request the capture sequence answers itself once its work is done (the stitch of a
    // sweep panorama, which ends when the stitched picture is written): while held, requests
    // of the id are recorded and counted but not answered.
    void hold_answer(uint32_t cmd_id, bool held);

    // ---- what the companion sends of its own -----------------------------------------------
    // A command of the companion's routes by id (its first row), with the payload given.
    std::string send_command(uint32_t cmd_id, const std::vector<uint8_t>& payload);
    // A message exactly as given, known to the routes or not.
    void send_wire(uint32_t message_id, uint16_t code, const std::vector<uint8_t>& payload, uint16_t attribute = 0);

    // ---- key-scan map ----------------------------------------------------------------------
    // By the names of the key tables (case does not matter). Returns an error text for an
    // unknown key or one the body's variant does not have.
    std::string press(const std::string& key);
    std::string release(const std::string& key);
    // Dials and switches: "mode" (the position as the camera reads it), "command" (a signed
    // step), "main", "eye", "gps", "dc" and the switch keys (on/off or 1/0), "direction" (0-3).
    std::string dial(const std::string& name, const std::string& position);
    // The keys the map holds pressed now (switch keys: on), by their names.
    std::vector<std::string> pressed_keys();
    // The end-of-capture acknowledgement: the flag set in the next map posted and cleared
    // in the one after it (one map raises it, however many maps wait behind it).
    void acknowledge_end_capture();

    // ---- checks for a scenario read ahead -----------------------------------------------------
    // The error text the call above would give, without doing anything; empty when it would
    // be taken. check_answer: `needs_answer` for set_answer and set_no_answer, not for
    // reset_answer. check_map: `is_dial` for dial, else press or release.
    // The static ones need no companion: a scenario is checked before the machine exists.
    // check_default_map: check_map for a companion with the default options, before one is
    // made (the body variant of the backup item in $CAMERA_ROOT/nv, the map at power-on).
    static std::string check_answer(uint32_t cmd_id, bool needs_answer, size_t payload_size);
    static std::string check_send(uint32_t cmd_id, size_t payload_size);
    std::string check_map(bool is_dial, const std::string& name, const std::string& value);
    static std::string check_default_map(bool is_dial, const std::string& name, const std::string& value);

    // ---- observation -------------------------------------------------------------------------
    std::vector<Received> received();  // the latest messages, oldest first (bounded)
    // The latest `count` messages of a command id among those kept, oldest first.
    std::vector<Received> received_latest(uint32_t cmd_id, size_t count);
    // Waits (machine time) until a message of the command id has arrived since start.
    bool wait_received(uint32_t cmd_id, int64_t timeout_ns);
    // Messages of a command id since start; waits until `count` have arrived.
    uint32_t received_count(uint32_t cmd_id);
    bool wait_received_count(uint32_t cmd_id, uint32_t count, int64_t timeout_ns);
    // Messages of a command id whose payload begins with `prefix`, among the latest kept;
    // waits until `count` of them have arrived.
    uint32_t received_matching(uint32_t cmd_id, const std::vector<uint8_t>& prefix);
    bool wait_received_matching(uint32_t cmd_id, const std::vector<uint8_t>& prefix, uint32_t count,
                                int64_t timeout_ns);

    // ---- the settings pages ------------------------------------------------------------------
    // The companion takes each settings page the application sends (EXTIF_CMD_ID_SETTING_INFO):
    // the entries marked changed update its copy of the 73 mirrored settings (187 until one
    // arrives).
    static constexpr int kSettingsEntries = 73;
    std::vector<uint8_t> settings();
    uint32_t settings_pages();
    bool wait_setting(int index, uint8_t value, int64_t timeout_ns);
    // The key-scan maps report the clock as not set (its backup ran out) until the camera sets
    // the time; refused (with the reason) once the camera has read its first map, where it
    // learns the clock's state at the start.
    std::string report_clock_unset();
    uint32_t maps_posted();         // maps written with the new-data flag and signalled
    uint32_t maps_taken();          // handshakes completed: flag cleared, interrupt seen
    bool wait_maps_taken(uint32_t count, int64_t timeout_ns);
    // Camera-parameter records (MID_CAM), each acknowledged with CAM_SET_PARAM_COMP: bytes
    // 4..19 of each record (the kind first), oldest first (bounded); waits until `count`
    // records of a kind have arrived since start.
    struct CameraParameter {
        uint8_t bytes[16] = {};
    };
    std::vector<CameraParameter> camera_parameters();
    bool wait_camera_parameters(uint8_t kind, uint32_t count, int64_t timeout_ns);
    // The camera's last auto-HDR record (camera parameter 44) says its HDR processing runs:
    // the capture's end waits for the companion's AUTO_HDR_INFO.
    bool auto_hdr_asked() const { return auto_hdr_asked_.load(); }
    // The camera shoots a movie (camera parameter 39's movie flag, the map's movie/still state).
    bool movie_shooting();
    // Countdowns the application cancelled (rises of status B's self-timer cancel) since start.
    uint32_t selftimer_cancels() const { return selftimer_cancels_.load(); }
    std::vector<uint32_t> release_lock_masks();  // effective masks seen, in order
    bool wait_release_lock_changes(uint32_t count, int64_t timeout_ns);
    std::vector<uint32_t> soft_interrupts();     // every software interrupt seen
    uint32_t heartbeat();
    std::vector<uint8_t> key_scan_map();  // the map as the companion keeps it

private:
    struct AnswerOverride {
        bool silent = false;
        std::vector<uint8_t> payload;
    };

    void on_message(const pl320::Message& message);
    void on_soft_interrupt(uint32_t value);
    void answer_request(const Received& request);
    void send_answers_locked(const Received& request, const std::vector<answers::Step>& steps);
    void send_locked(uint32_t message_id, uint16_t code, const uint8_t* payload, uint16_t attribute);
    void send_scroll_notices_locked();
    std::string change_map(const std::string& what, bool (*apply)(uint8_t* map, int variant, const std::string&,
                                                                  const std::string&, std::string* error),
                           const std::string& name, const std::string& value);
    void post_map_locked();
    int variant_locked();
    static int stored_variant();
    static std::string check_map_on(const uint8_t* map, int variant, bool is_dial, const std::string& name,
                                    const std::string& value);
    void record_locked(const Received& r);
    void take_settings_page_locked(const Received& r);
    void take_camera_parameter(const Received& r);
    void pulse_flag_locked(uint32_t byte, uint32_t bit);
    void take_mfc_zoom_locked(uint8_t zoom_bits);
    void take_selftimer_cancel_locked(bool cancel);
    void take_movie_mode_locked(bool movie);
    static void* heartbeat_main(void* self);
    void wake_waiters();

    pl320::Pl320& mailbox_;
    Options options_;

    sys::Mutex mutex_;
    bool started_ = false;
    int variant_ = 1;  // the body's key-bit layout, taken at the start
    int32_t listener_ = 0;
    std::optional<AnswerOverride> overrides_[256];
    bool held_answers_[256] = {};
    std::deque<Received> received_;
    std::optional<Received> fade_request_;  // a fade of the image plane, answered when it has run
    uint32_t outstanding_requests_[256] = {};  // the companion's requests awaiting completion
    uint8_t map_[kKeyScanMapSize] = {};
    bool map_dirty_ = false;       // map_ differs from the posted one
    bool awaiting_taken_ = false;  // a posted map waits for its handshake
    // Flags that map_ carries for one posted map, by byte (byte 72's end-of-capture
    // acknowledgement and mirror completions, byte 47's self-timer confirmation): the map
    // after it clears them again.
    std::vector<std::pair<uint32_t, uint8_t>> pulsed_;
    bool clock_unset_ = false;  // the maps report the clock as not set (until EXTIF_CMD_ID_SET_TIME)
    // The manual-focus check: the zoom bits of the last status-B record, and a mirror raised
    // for it whose completion waits for the live view's change to the MFC kind.
    uint8_t mfc_zoom_bits_ = 0;
    bool mirror_up_pending_ = false;
    // The self-timer cancel of the last status-B record.
    bool selftimer_cancel_ = false;
    std::vector<uint32_t> rl_masks_;
    std::vector<uint32_t> soft_ints_;

    // Read without the mutex by the waits (which hold the kernel lock).
    std::atomic<uint32_t> arrived_[256];  // messages per command id since start
    std::atomic<uint32_t> maps_posted_{0};
    std::atomic<uint32_t> selftimer_cancels_{0};
    std::atomic<uint32_t> maps_taken_{0};
    std::atomic<uint32_t> rl_changes_{0};
    std::atomic<uint8_t> settings_[kSettingsEntries];
    std::atomic<uint32_t> settings_pages_{0};
    std::vector<CameraParameter> camera_parameters_;
    std::atomic<uint32_t> camera_parameter_count_[256] = {};
    std::atomic<bool> auto_hdr_asked_{false};

    // Under the kernel lock.
    bool stopping_ = false;
    sys::WaitQueue heartbeat_queue_;
    sys::WaitQueue changed_;
    sys::ThreadHandle heartbeat_thread_ = nullptr;
};

// The companion's clock, the wall clock both processors read, is kept across power cycles
// like a real one's: each setting of it (the camera's EXTIF_CMD_ID_SET_TIME, the scenario's
// `clock` verb) writes its offset to "$CAMERA_ROOT/sim/clock.txt" (nanoseconds, one line),
// and the companion's start sets the clock from it. The offset is from the host's clock on
// real time, so the clock runs on while the camera is off; on virtual time it is from the
// virtual epoch (2025-01-01), so the next run starts at the time set. A file that cannot be
// read as one number is named on standard error and the clock runs from its base.
void companion_keep_clock(int64_t wall_ns);
void companion_restore_clock();
// The wall clock (nanoseconds since 1970) of a date and time read as UTC; false when a field
// is out of its range (31 June, hour 24).
bool companion_utc_ns(int year, int month, int day, int hour, int minute, int second, int64_t* out);

// The companion of camera_main's machine and the scenario verbs that drive it:
//   press KEY / release KEY
//   dial NAME POSITION
//   answer ID BYTE... | answer ID none | answer ID default
//   avsend ID [BYTE...]              a command of the companion's routes
//   avsend raw MID CODE [BYTE...]    any message, for bad input
//   avwait taken|rl COUNT SECONDS    until that many key-scan handshakes or release-lock
//                                    signals were seen; else the line fails
//   avwait cmd ID COUNT SECONDS [BYTE...]
//                                    until that many messages of command ID arrived (with
//                                    payloads beginning with the bytes, when given)
//   avwait stg INDEX VALUE SECONDS   until the companion's copy of settings-page entry INDEX
//                                    holds VALUE
//   hostram OFFSET BYTE...           a service host writes bytes of the Varsel RAM area
//   shoot [COUNT]                    the capture sequence (sim/companion/capture.h); the
//                                    line fails when a shot is refused or goes unanswered
//   avwait param KIND COUNT SECONDS  until that many camera-parameter records of KIND arrived
//   avcapt burst N | size BYTES | nowrite WORD | ignore FACTORS | picture WIDTH HEIGHT
//                                    shots of a plain `shoot`, a forced JPEG total, the
//                                    header's no-write word, release-lock factors a shot
//                                    does not wait for, the main picture's size
// Numbers may be decimal or 0x-hexadecimal.
Companion* companion_install(pl320::Pl320& mailbox);
// One line "companion: TEXT" on standard error: what the companion refuses or drops.
void companion_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The HDMI bridge's notices of the cable to the AV processor: EXTIF 77 (HDMI detection,
// its flag), 78 (CEC system standby) and 79 (CEC remote control, the bridge's words 0 and
// 3). The application posts them locally (to its event manager); the
// program start tells the companion too, which prints each as one line on standard output,
// for a scenario's `wait out` (77 when the detection changes: the bridge's report of 0 at
// its start prints nothing):
//   "companion: EXTIF 77 HDMI detection 1"
//   "companion: EXTIF 78 CEC system standby"
//   "companion: EXTIF 79 CEC remote control 0x00008000 0x00000000"
void companion_hear_hdmi_notice(uint32_t cmd_id, const uint32_t* words);
// The companion the verbs drive (tests bind their own; null unbinds).
void companion_use(Companion* companion);
Companion* companion_instance();
void companion_register_verbs();

}  // namespace sim
