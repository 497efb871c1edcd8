// camera_main's companion and the scenario verbs that drive it.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <algorithm>
#include <atomic>

#include "app/core/cmn_conf_map.h"
#include "platform/hw/hw.h"
#include "platform/posix/blog.h"
#include "platform/sys/sys.h"
#include "sim/boot/boot.h"
#include "sim/cardslot/cardslot.h"
#include "sim/companion/capture.h"
#include "sim/companion/companion.h"
#include "sim/companion/screens.h"
#include "sim/scenario/scenario.h"

namespace sim {

namespace {

Companion* s_companion = nullptr;

bool parse_number(const std::string& text, unsigned long limit, unsigned long* out) {
    if (text.empty() || text[0] == '-') return false;
    char* end = nullptr;
    errno = 0;
    unsigned long v = std::strtoul(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || v > limit) return false;
    *out = v;
    return true;
}

// Payload bytes from the words at `first` onwards.
std::string parse_bytes(const std::vector<std::string>& args, size_t first, std::vector<uint8_t>* out) {
    for (size_t i = first; i < args.size(); ++i) {
        unsigned long v = 0;
        if (!parse_number(args[i], 255, &v)) return "byte " + args[i] + " is not a number from 0 to 255";
        out->push_back(static_cast<uint8_t>(v));
    }
    if (out->size() > 16) return "a payload holds at most 16 bytes";
    return std::string();
}

std::string need_companion() { return s_companion == nullptr ? "no companion processor on this machine" : ""; }

// Each verb either checks its words (`run` false: nothing happens, the text is what the run
// would refuse) or runs. A check needs no companion: camera_main checks a scenario before
// it makes the machine.

std::string check_map(bool is_dial, const std::string& name, const std::string& value) {
    return s_companion != nullptr ? s_companion->check_map(is_dial, name, value)
                                  : Companion::check_default_map(is_dial, name, value);
}

std::string verb_key(const std::vector<std::string>& args, bool down, bool run) {
    if (args.size() != 1) return down ? "press takes one key" : "release takes one key";
    if (!run) return check_map(false, args[0], down ? "on" : "off");
    if (std::string e = need_companion(); !e.empty()) return e;
    if (!down) return s_companion->release(args[0]);
    if (std::string e = s_companion->press(args[0]); !e.empty()) return e;
    // The full press of the shutter: the companion fires when the release lock lets it.
    std::string key = args[0];
    for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (key == "s2") return capture::full_press(*s_companion);
    return std::string();
}

std::string verb_dial(const std::vector<std::string>& args, bool run) {
    if (args.size() != 2) return "dial takes a name and a position";
    if (!run) return check_map(true, args[0], args[1]);
    if (std::string e = need_companion(); !e.empty()) return e;
    return s_companion->dial(args[0], args[1]);
}

std::string verb_answer(const std::vector<std::string>& args, bool run) {
    if (run && s_companion == nullptr) return need_companion();
    unsigned long id = 0;
    if (args.size() < 2 || !parse_number(args[0], 255, &id)) return "answer takes a command id and bytes, none or default";
    auto cmd_id = static_cast<uint32_t>(id);
    if (args.size() == 2 && args[1] == "none") {
        return run ? s_companion->set_no_answer(cmd_id) : Companion::check_answer(cmd_id, true, 0);
    }
    if (args.size() == 2 && args[1] == "default") {
        return run ? s_companion->reset_answer(cmd_id) : Companion::check_answer(cmd_id, false, 0);
    }
    std::vector<uint8_t> bytes;
    if (std::string e = parse_bytes(args, 1, &bytes); !e.empty()) return e;
    return run ? s_companion->set_answer(cmd_id, bytes) : Companion::check_answer(cmd_id, true, bytes.size());
}

std::string verb_avsend(const std::vector<std::string>& args, bool run) {
    if (run && s_companion == nullptr) return need_companion();
    if (!args.empty() && args[0] == "raw") {
        unsigned long mid = 0;
        unsigned long code = 0;
        if (args.size() < 3 || !parse_number(args[1], 0xFFFF, &mid) || !parse_number(args[2], 0xFFFF, &code)) {
            return "avsend raw takes a message id, a code and bytes";
        }
        std::vector<uint8_t> bytes;
        if (std::string e = parse_bytes(args, 3, &bytes); !e.empty()) return e;
        if (run) s_companion->send_wire(static_cast<uint32_t>(mid), static_cast<uint16_t>(code), bytes);
        return std::string();
    }
    unsigned long id = 0;
    if (args.empty() || !parse_number(args[0], 255, &id)) return "avsend takes a command id and bytes";
    std::vector<uint8_t> bytes;
    if (std::string e = parse_bytes(args, 1, &bytes); !e.empty()) return e;
    auto cmd_id = static_cast<uint32_t>(id);
    return run ? s_companion->send_command(cmd_id, bytes) : Companion::check_send(cmd_id, bytes.size());
}

// The longest wait a waiting verb's line may ask for (avwait, answered, settled, movie).
constexpr double kWaitMostSeconds = 3600;

// avwait cmd ID COUNT SECONDS and avwait stg INDEX VALUE SECONDS.
std::string verb_avwait_value(const std::vector<std::string>& args, bool run) {
    unsigned long key = 0;
    unsigned long wanted = 0;
    double seconds = 0;
    if (!parse_number(args[1], 255, &key) || !parse_number(args[2], 0xFFFFFFFF, &wanted) ||
        !scenario_parse_seconds(args[3], kWaitMostSeconds, &seconds)) {
        return "avwait " + args[0] + " takes two numbers and seconds";
    }
    if (args[0] == "stg" && (wanted > 255 || key >= static_cast<unsigned long>(Companion::kSettingsEntries))) {
        return "avwait stg takes an entry 0-72, a value 0-255 and seconds";
    }
    if (!run) return std::string();
    auto timeout = static_cast<int64_t>(seconds * 1e9);
    if (args[0] == "param") {
        auto kind = static_cast<uint8_t>(key);
        if (s_companion->wait_camera_parameters(kind, static_cast<uint32_t>(wanted), timeout)) return std::string();
        uint32_t seen = 0;
        for (const Companion::CameraParameter& p : s_companion->camera_parameters()) seen += p.bytes[0] == kind ? 1 : 0;
        return "the companion received " + std::to_string(seen) + " camera-parameter records of kind " + args[1] +
               ", not " + args[2];
    }
    if (args[0] == "cmd") {
        auto id = static_cast<uint32_t>(key);
        if (s_companion->wait_received_count(id, static_cast<uint32_t>(wanted), timeout)) return std::string();
        return "the companion received " + std::to_string(s_companion->received_count(id)) + " messages of command " +
               args[1] + ", not " + args[2];
    }
    if (s_companion->wait_setting(static_cast<int>(key), static_cast<uint8_t>(wanted), timeout)) return std::string();
    return "settings-page entry " + args[1] + " holds " + std::to_string(s_companion->settings()[key]) + ", not " +
           args[2] + " (" + std::to_string(s_companion->settings_pages()) + " pages taken)";
}

// avwait cmd ID COUNT SECONDS BYTE...: messages whose payload begins with the bytes.
std::string verb_avwait_payload(const std::vector<std::string>& args, bool run) {
    unsigned long id = 0;
    unsigned long wanted = 0;
    double seconds = 0;
    if (!parse_number(args[1], 255, &id) || !parse_number(args[2], 0xFFFFFFFF, &wanted) ||
        !scenario_parse_seconds(args[3], kWaitMostSeconds, &seconds)) {
        return "avwait cmd takes an id, a count, seconds and payload bytes";
    }
    std::vector<uint8_t> prefix;
    for (size_t i = 4; i < args.size(); ++i) {
        unsigned long b = 0;
        if (!parse_number(args[i], 255, &b)) return "avwait cmd: \"" + args[i] + "\" is no byte";
        prefix.push_back(static_cast<uint8_t>(b));
    }
    if (!run) return std::string();
    auto cmd = static_cast<uint32_t>(id);
    if (s_companion->wait_received_matching(cmd, prefix, static_cast<uint32_t>(wanted),
                                            static_cast<int64_t>(seconds * 1e9))) {
        return std::string();
    }
    return "the companion received " + std::to_string(s_companion->received_matching(cmd, prefix)) +
           " messages of command " + args[1] + " with that payload, not " + args[2];
}

// avwait taken|rl COUNT SECONDS: until the companion has seen that many key-scan
// handshakes or release-lock signals, in machine time.
std::string verb_avwait(const std::vector<std::string>& args, bool run) {
    if (run && s_companion == nullptr) return need_companion();
    if (args.size() == 4 && (args[0] == "cmd" || args[0] == "stg" || args[0] == "param")) {
        return verb_avwait_value(args, run);
    }
    if (args.size() > 4 && args[0] == "cmd") return verb_avwait_payload(args, run);
    unsigned long count = 0;
    double seconds = 0;
    if (args.size() != 3 || (args[0] != "taken" && args[0] != "rl") || !parse_number(args[1], 0xFFFFFFFF, &count) ||
        !scenario_parse_seconds(args[2], kWaitMostSeconds, &seconds)) {
        return "avwait takes taken or rl, a count and seconds";
    }
    if (!run) return std::string();
    auto timeout = static_cast<int64_t>(seconds * 1e9);
    auto n = static_cast<uint32_t>(count);
    if (args[0] == "taken") {
        if (s_companion->wait_maps_taken(n, timeout)) return std::string();
        return "the camera took " + std::to_string(s_companion->maps_taken()) + " of " +
               std::to_string(s_companion->maps_posted()) + " key-scan maps, not " + args[1];
    }
    if (s_companion->wait_release_lock_changes(n, timeout)) return std::string();
    return "the companion saw " + std::to_string(s_companion->release_lock_masks().size()) +
           " release-lock changes, not " + args[1];
}

// hostram OFFSET BYTE...: a service host writes bytes of the Varsel RAM area (shared memory
// the camera reads at run time, such as its key-repeat times).
std::string verb_hostram(const std::vector<std::string>& args, bool run) {
    unsigned long offset = 0;
    if (args.size() < 2 || !parse_number(args[0], 0xFFFF, &offset)) return "hostram takes an offset and bytes";
    std::vector<uint8_t> bytes;
    if (std::string e = parse_bytes(args, 1, &bytes); !e.empty()) return e;
    const AreaLayout* area = area_layout(CNF_HOST_VARSEL_RAM);
    if (area == nullptr || offset + bytes.size() > area->size) return "the bytes do not fit the Varsel RAM area";
    if (!run) return std::string();
    auto* ram = static_cast<uint8_t*>(hw::ram_ptr(area->start + static_cast<uint32_t>(offset), bytes.size()));
    if (ram == nullptr) return "the Varsel RAM area is not in the simulated RAM";
    for (size_t i = 0; i < bytes.size(); ++i) std::atomic_ref<uint8_t>(ram[i]).store(bytes[i]);
    return std::string();
}

// shoot [COUNT]: the companion's capture sequence, COUNT shots (default: the burst length).
std::string verb_shoot(const std::vector<std::string>& args, bool run) {
    if (run && s_companion == nullptr) return need_companion();
    unsigned long count = 0;
    if (args.size() > 1 || (args.size() == 1 && (!parse_number(args[0], 9999, &count) || count == 0))) {
        return "shoot takes a count of shots from 1 to 9999, or none";
    }
    if (!run) return std::string();
    return capture::shoot(*s_companion, static_cast<uint32_t>(count));
}

// avcapt burst N | size BYTES | nowrite WORD | ignore FACTORS | picture WIDTH HEIGHT |
// colour RGB|card | nr on|off | hdr on|off | sweep RESULT|scenario: the capture controls
// (colour: shots of one colour 0xRRGGBB, or the test card; nr: the end of capture announces
// noise reduction; hdr: the end of the auto-HDR processing follows each press's writes;
// sweep: the result the end of a sweep panorama reports, 0 good, 1-255 a failed sweep, or
// the scenario counting the sweep's frames and ending it itself).
std::string verb_avcapt(const std::vector<std::string>& args, bool run) {
    unsigned long a = 0;
    unsigned long b = 0;
    capture::Controls& c = capture::controls();
    if (args.size() == 2 && args[0] == "burst" && parse_number(args[1], 999, &a) && a > 0) {
        if (run) c.burst = static_cast<uint32_t>(a);
    } else if (args.size() == 2 && args[0] == "size" && parse_number(args[1], 0xFFFFFFFF, &a)) {
        if (run) c.forced_size = static_cast<uint32_t>(a);
    } else if (args.size() == 2 && args[0] == "ignore" && parse_number(args[1], 0xFFFFFFFF, &a)) {
        if (run) c.lock_ignored = static_cast<uint32_t>(a);
    } else if (args.size() == 2 && args[0] == "nowrite" && parse_number(args[1], 0xFFFFFFFF, &a)) {
        if (run) c.forced_nowrite = static_cast<uint32_t>(a);
    } else if (args.size() == 3 && args[0] == "picture" && parse_number(args[1], 8192, &a) && a >= 16 &&
               parse_number(args[2], 8192, &b) && b >= 16) {
        if (run) {
            c.width = static_cast<uint32_t>(a);
            c.height = static_cast<uint32_t>(b);
        }
    } else if (args.size() == 2 && args[0] == "nr" && (args[1] == "on" || args[1] == "off")) {
        if (run) c.noise_reduction = args[1] == "on";
    } else if (args.size() == 2 && args[0] == "hdr" && (args[1] == "on" || args[1] == "off")) {
        if (run) c.auto_hdr = args[1] == "on";
    } else if (args.size() == 2 && args[0] == "sweep" && args[1] == "scenario") {
        if (run) c.sweep_by_scenario = true;
    } else if (args.size() == 2 && args[0] == "sweep" && parse_number(args[1], 255, &a)) {
        if (run) {
            c.sweep_result = static_cast<uint8_t>(a);
            c.sweep_by_scenario = false;
        }
    } else if (args.size() == 2 && args[0] == "colour" && args[1] == "card") {
        if (run) c.flat = -1;
    } else if (args.size() == 2 && args[0] == "colour" && parse_number(args[1], 0xFFFFFF, &a)) {
        if (run) c.flat = static_cast<int32_t>(a);
    } else {
        return "avcapt takes burst N, size BYTES, nowrite WORD, ignore FACTORS, picture WIDTH HEIGHT, colour "
               "RGB|card, nr on|off, hdr on|off or sweep RESULT|scenario";
    }
    return std::string();
}

// clock YYYY-MM-DD HH:MM:SS: the wall clock both processors read (UTC), set from here on;
// the camera's date and time follow it at once (once its first key-scan map, which carries
// the time of its posting, has been taken).
std::string verb_clock(const std::vector<std::string>& args, bool run) {
    const char* usage = "clock takes a date YYYY-MM-DD and a time HH:MM:SS (UTC), or unset";
    if (args.size() == 1 && args[0] == "unset") {
        if (!run) return std::string();
        if (std::string e = need_companion(); !e.empty()) return e;
        return s_companion->report_clock_unset();
    }
    if (args.size() != 2) return usage;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char end = 0;
    if (std::sscanf(args[0].c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &end) != 3 ||
        std::sscanf(args[1].c_str(), "%2d:%2d:%2d%c", &hour, &minute, &second, &end) != 3) {
        return usage;
    }
    int64_t wall_ns = 0;
    if (year < 1970 || !companion_utc_ns(year, month, day, hour, minute, second, &wall_ns)) {
        return "clock: " + args[0] + " " + args[1] + " is not a date and time";
    }
    if (run) {
        sys::set_realtime_ns(wall_ns);
        companion_keep_clock(wall_ns);
    }
    return std::string();
}
// ---- answered: the recovery's questions, as a person sees them on the screen ----------------
//
// The camera logs each state its screens enter (dev/blog_app: {screen type, state: 16 bits}).
// The top screen's state 184 is the media repair screen (type 35), whose states name what it
// shows: a question or a dialog that waits for SET (the states below), or a check, a repair or
// a step of its own. A person answers what is up and goes on once the shooting screen is back
// and stays (its dialogs and playback may go on changing: a warning shown again and again).
constexpr const char* kAppLog = "/dev/blog_app";
using screens::one_of;

struct ScreenLog {
    int top = 0;
    int rec = 0;
    int repair = 0;
    uint64_t repair_us = 0;   // when the repair screen entered `repair`
    size_t repair_entries = 0;  // how many repair states it entered: a new entry is a new question
    // The last change of the top screen, the recording screen or the repair screen: a dialog's
    // own states (a warning shown again and again), playback's and the recording screen drawn
    // again over its idle (an indicator that blinks for as long as its cause stays) are no
    // change of these.
    uint64_t last_us = 0;
};

// The screens' states of this run, as the log holds them (state from the last run mark on),
// read on from where the last reading ended.
struct ScreenReader {
    uint64_t offset = 0;
    ScreenLog log;

    const ScreenLog& read() {
        const std::string host = sys::host_path(kAppLog);
        if (host.empty()) return log;
        const posix::BlogFileRead file = posix::blog_read_whole(host, offset);
        if (file.size < offset) log = ScreenLog{};  // read from the start: the log dropped its oldest records
        for (const posix::BlogRecord& r : file.records) {
            if (r.run_mark) {
                log = ScreenLog{};
                continue;
            }
            if (r.bytes.size() < 3) continue;
            const int type = r.bytes[0];
            const int state = r.bytes[1] | r.bytes[2] << 8;
            const bool redrawn = type == screens::kRec && screens::redrawn_in_idle(log.rec, state);
            if ((type == screens::kTop || type == screens::kRec || type == screens::kRepair) && !redrawn)
                log.last_us = r.microseconds;
            if (type == screens::kTop) log.top = state;
            if (type == screens::kRec) log.rec = state;
            if (type == screens::kRepair) {
                log.repair = state;
                log.repair_us = r.microseconds;
                ++log.repair_entries;
            }
        }
        offset = file.read;
        return log;
    }
};

constexpr uint64_t kSeeQuestionUs = 500 * 1000;       // a question on the screen this long is read
constexpr uint64_t kAskAgainUs = 3 * 1000 * 1000;    // SET that changed nothing is pressed again
constexpr uint64_t kSettledUs = 2 * 1000 * 1000;     // the screens unchanged this long: nothing comes
constexpr int64_t kAnswerHoldNs = 200 * 1000 * 1000;  // SET held as a person presses it
constexpr int64_t kAnsweredPollNs = 50 * 1000 * 1000;

// Whether a repair question on the screen counts as the camera at rest (`settled`: it waits for
// a key) or as still busy (`answered`: it is there to be answered).
enum class RepairQuestion { kAtRest, kBusy };

// The screens still on their way somewhere: a repair up (a question on it as `question` says),
// the application changing over, or the recording screen with a movie starting, recording or
// closing, or the card put in not yet mounted.
bool screens_busy(const ScreenLog& log, RepairQuestion question) {
    const bool repair_up = log.top == screens::kTopRepair;
    const bool asking = repair_up && one_of(log.repair, screens::kRepairQuestions);
    return (repair_up && (question == RepairQuestion::kBusy || !asking)) || log.top == screens::kTopChanging ||
           (log.top == screens::kTopRecording && (one_of(log.rec, screens::kMovieStates) || cardslot_mount_awaited()));
}

std::string verb_answered(const std::vector<std::string>& args, bool run) {
    double seconds = 0;
    if (args.size() != 1 || !scenario_parse_seconds(args[0], kWaitMostSeconds, &seconds))
        return "answered takes SECONDS (0 to 3600)";
    if (!run) return check_map(false, "ENTER", "on");
    if (std::string e = need_companion(); !e.empty()) return e;
    const int64_t deadline = sys::monotonic_ns() + static_cast<int64_t>(seconds * 1e9);
    size_t pressed_for = 0;  // the repair entry SET last answered
    uint64_t pressed_us = 0;
    ScreenReader reader;
    for (;;) {
        const ScreenLog log = reader.read();
        const uint64_t now = uint64_t(sys::sched_clock_us());
        const bool repair_up = log.top == screens::kTopRepair;
        const bool question = repair_up && one_of(log.repair, screens::kRepairQuestions);
        if (question && now >= log.repair_us + kSeeQuestionUs &&
            (pressed_for != log.repair_entries || now >= pressed_us + kAskAgainUs)) {
            if (std::string e = s_companion->press("ENTER"); !e.empty()) return "answered: " + e;
            sys::sleep_ns(kAnswerHoldNs);
            if (std::string e = s_companion->release("ENTER"); !e.empty()) return "answered: " + e;
            pressed_for = log.repair_entries;
            pressed_us = uint64_t(sys::sched_clock_us());
            continue;
        }
        // The shooting screen back: no repair up or being asked for, no movie closing and the
        // card put in mounted (each can still bring a question), and nothing changed since.
        if (!screens_busy(log, RepairQuestion::kBusy) && now >= log.last_us + kSettledUs) return "";
        if (sys::monotonic_ns() >= deadline) {
            if (question) return "answered: a question of the recovery is still up (repair state " + std::to_string(log.repair) + ")";
            if (repair_up && one_of(log.repair, screens::kRepairTimed))
                return "answered: a dialog of the repair waits for its time (repair state " + std::to_string(log.repair) + ")";
            if (repair_up) return "answered: the camera's repair still runs (repair state " + std::to_string(log.repair) + ")";
            return "answered: the shooting screen did not settle";
        }
        sys::sleep_ns(kAnsweredPollNs);
    }
}

// ---- settled: what a power-on started has ended, as a person waits before the off ----------
//
// No repair step running (the repair screen, where it is up, waits for a key), no application
// change, no movie starting, recording or closing, the card put in last mounted, and the top,
// recording and repair screens unchanged for 2 s since the line began: nothing presses a key
// and nothing more comes, so a power-off now finds what one S seconds later would. At most S
// seconds, as `wait S`: the line never fails, a camera still busy then goes on as after a wait.
std::string verb_settled(const std::vector<std::string>& args, bool run) {
    double seconds = 0;
    if (args.size() != 1 || !scenario_parse_seconds(args[0], kWaitMostSeconds, &seconds))
        return "settled takes SECONDS (0 to 3600)";
    if (!run) return std::string();
    const int64_t deadline = sys::monotonic_ns() + static_cast<int64_t>(seconds * 1e9);
    const uint64_t began_us = uint64_t(sys::sched_clock_us());
    ScreenReader reader;
    for (;;) {
        const ScreenLog log = reader.read();
        const uint64_t now = uint64_t(sys::sched_clock_us());
        if (!screens_busy(log, RepairQuestion::kAtRest) && now >= std::max(log.last_us, began_us) + kSettledUs)
            return "";
        const int64_t left = deadline - sys::monotonic_ns();
        if (left <= 0) return "";
        sys::sleep_ns(std::min(left, kAnsweredPollNs));
    }
}

// ---- movie: MOVIE as a person presses it, from what the screen shows -------------------------
//
// A MOVIE read while no recording screen is up (the top screen still changing over after a
// card, a cable or the boot) starts nothing, and one pressed while the camera switches over to
// the movie it started is dropped; a person looks first. `movie ready` waits for the shooting
// screen at rest (the top screen's recording state, the live view idle, the card put in
// mounted), before the MOVIE that starts a movie; a screen that stays elsewhere (a card's
// error that keeps the keys, the finder's switch not taken) is where a person presses MOVIE
// all the same, and what it started is read by the stop. `movie stop` reads whether a movie
// records: once it shows recording, MOVIE stops it; a movie that never came (its start
// refused: a locked or full card) or ended on its own (a refused write) leaves the screen at
// rest, and nothing is pressed.
constexpr uint64_t kReadyUs = 500 * 1000;             // the shooting screen unchanged this long is up
constexpr uint64_t kElsewhereUs = 10 * 1000 * 1000;   // another screen unchanged this long stays
constexpr uint64_t kSeeRecordingUs = 300 * 1000;      // the recording mark seen before MOVIE stops it
constexpr int64_t kMovieHoldNs = 200 * 1000 * 1000;   // MOVIE held as a person taps it

std::string movie_state(const ScreenLog& log) {
    return "(top screen state " + std::to_string(log.top) + ", recording screen state " + std::to_string(log.rec) + ")";
}

std::string tap_movie() {
    if (std::string e = s_companion->press("MOVIE"); !e.empty()) return e;
    sys::sleep_ns(kMovieHoldNs);
    return s_companion->release("MOVIE");
}

std::string verb_movie(const std::vector<std::string>& args, bool run) {
    double seconds = 0;
    if (args.size() != 2 || (args[0] != "ready" && args[0] != "stop") ||
        !scenario_parse_seconds(args[1], kWaitMostSeconds, &seconds))
        return "movie takes ready or stop and SECONDS (0 to 3600)";
    if (!run) return check_map(false, "MOVIE", "on");
    if (std::string e = need_companion(); !e.empty()) return e;
    const bool ready = args[0] == "ready";
    const int64_t deadline = sys::monotonic_ns() + static_cast<int64_t>(seconds * 1e9);
    ScreenReader reader;
    for (;;) {
        const ScreenLog log = reader.read();
        const uint64_t now = uint64_t(sys::sched_clock_us());
        const bool at_rest = log.top == screens::kTopRecording && log.rec == screens::kRecReady;
        if (ready && at_rest && !cardslot_mount_awaited() && now >= log.last_us + kReadyUs) return "";
        if (ready && log.top != screens::kTopChanging && !cardslot_mount_awaited() && now >= log.last_us + kElsewhereUs)
            return "";
        const bool recording = log.top == screens::kTopRecording && one_of(log.rec, screens::kMovieRecording);
        if (!ready && recording && now >= log.last_us + kSeeRecordingUs) {
            if (std::string e = tap_movie(); !e.empty()) return "movie stop: " + e;
            // The stop taken: the movie screen leaves its recording states.
            for (;;) {
                const ScreenLog after = reader.read();
                if (!(after.top == screens::kTopRecording && one_of(after.rec, screens::kMovieRecording))) return "";
                if (sys::monotonic_ns() >= deadline) return "movie stop: the movie records on after MOVIE " + movie_state(after);
                sys::sleep_ns(kAnsweredPollNs);
            }
        }
        // No movie to stop: none starting or recording, and the screens unchanged a while.
        const bool starting = log.top == screens::kTopRecording && one_of(log.rec, screens::kMovieStarting);
        if (!ready && !recording && !starting && now >= log.last_us + kSettledUs) return "";
        if (sys::monotonic_ns() >= deadline) {
            if (ready) return "movie ready: the shooting screen did not come to rest " + movie_state(log);
            return "movie stop: the movie did not come to record " + movie_state(log);
        }
        sys::sleep_ns(kAnsweredPollNs);
    }
}

}  // namespace

Companion* companion_install(pl320::Pl320& mailbox) {
    // Lives for the whole process: the mailbox's thread may call it until the end.
    auto* companion = new Companion(mailbox);
    s_companion = companion;
    companion->start();
    return companion;
}

void companion_use(Companion* companion) { s_companion = companion; }

Companion* companion_instance() { return s_companion; }

void companion_register_verbs() {
    scenario_register_step_verb("press", [](const std::vector<std::string>& a, bool run) { return verb_key(a, true, run); });
    scenario_register_step_verb("release",
                                [](const std::vector<std::string>& a, bool run) { return verb_key(a, false, run); });
    scenario_register_step_verb("dial", verb_dial);
    scenario_register_step_verb("answer", verb_answer);
    scenario_register_step_verb("avsend", verb_avsend);
    scenario_register_step_verb("avwait", verb_avwait, true);
    scenario_register_step_verb("hostram", verb_hostram);
    scenario_register_step_verb("shoot", verb_shoot);
    scenario_register_step_verb("avcapt", verb_avcapt);
    scenario_register_step_verb("clock", verb_clock);
    scenario_register_step_verb("answered", verb_answered, true);
    scenario_register_step_verb("settled", verb_settled, true);
    scenario_register_step_verb("movie", verb_movie, true);
}

}  // namespace sim
