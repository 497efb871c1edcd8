// The scenario verbs of the card slots:
//   insert card vx|sd IMAGE                       a card (IMAGE under $CAMERA_ROOT/media/)
//   remove card vx|sd                             takes it out
//   card vx|sd wp on|off                          the write-protect switch
//   card vx|sd fail read|write FIRST COUNT [once] [short]
//                                                 transfers touching the sectors fail
//   card vx|sd crash-after N                      the card stores no write after N more
//   card vx|sd glitch MS                          the detect lines bounce for MS milliseconds
//   card vx|sd slow MS                            each write takes MS milliseconds (0: at once)
//   card vx|sd mount-fail RESULT [TIMES]          the driver's next mounts answer RESULT
//   card vx badblocks-after N                     bad blocks run out after N more writes
//   card sd wireless version|capability|status|param11|answer-on-read N
//   card sd wireless silent on|off                the wireless card's answers (wireless.h)
//   card vx|sd copy IMAGE                         a copy of the card in the slot as it is now,
//                                                 as IMAGE in $CAMERA_ROOT/media/ (replaced)
//   card vx|sd new IMAGE MIB                      a new card of MIB mebibytes (1-65536) in
//                                                 $CAMERA_ROOT/media/, formatted as the card
//                                                 formats itself; refused when IMAGE is there
//   mounted S                                     waits until the camera's file server has
//                                                 ended a mount since the last card went in,
//                                                 at most S seconds (the line fails when none)
//
// IMAGE is a file name in $CAMERA_ROOT/media/: a name with a '/' or ".." is refused by the
// check, before anything is opened.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/posix/blog.h"
#include "platform/sys/sys.h"
#include "sim/cardslot/cardslot.h"
#include "sim/cardslot/wireless.h"
#include "sim/scenario/scenario.h"

namespace sim {

namespace {

bool parse_kind(const std::string& word, CardKind* out) {
    if (word == "vx") *out = CardKind::Vx;
    else if (word == "sd") *out = CardKind::Sd;
    else return false;
    return true;
}

bool parse_count(const std::string& text, uint64_t limit, uint64_t* out) {
    if (text.empty() || text[0] == '-') return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || v > limit) return false;
    *out = v;
    return true;
}

std::string check_image(const std::string& image) {
    if (image.empty() || image.find('/') != std::string::npos || image.find("..") != std::string::npos)
        return "bad image name " + image + " (a file name in $CAMERA_ROOT/media/)";
    return "";
}

// Each verb checks its words (`run` false: nothing happens, the text is what the run would
// refuse) or runs.
// The end of a mount, as the camera writes it anyway: the event manager's record (module
// 0x84, code 0x82000003) of the completed mount (event 0x7004) it takes for the application,
// which the media server forwards once its own part of the mount is done (the file server's
// completion comes before that part, the screen's "[Mount]" stays until this one).
constexpr const char* kEventLog = "/dev/blog_event";
constexpr uint8_t kMountEndRecord[] = {0x01, 0x84, 0x00, 0x03, 0x00, 0x00, 0x82, 0x70, 0x04};

// Where the event log stood when the last card went in: its size and the machine's time.
struct InsertMark {
    uint64_t offset = 0;
    uint64_t microseconds = 0;
};
InsertMark s_last_insert;
// The slot of the card the last `insert card` line put in, while it stays in.
std::optional<CardKind> s_inserted;

uint64_t event_log_size() {
    struct stat st {};
    const std::string host = sys::host_path(kEventLog);
    return !host.empty() && ::stat(host.c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
}

// Whether the event log holds a mount's end written at or after `since`, read from its
// offset on (from the start when the log dropped its oldest records meanwhile).
bool mount_ended_since(const InsertMark& since) {
    for (const posix::BlogRecord& r : posix::blog_read_whole(sys::host_path(kEventLog), since.offset).records) {
        if (!r.run_mark && r.microseconds >= since.microseconds && r.bytes.size() >= sizeof kMountEndRecord &&
            std::memcmp(r.bytes.data(), kMountEndRecord, sizeof kMountEndRecord) == 0)
            return true;
    }
    return false;
}

constexpr int64_t kMountPollNs = 10 * 1000 * 1000;

std::string verb_mounted(const std::vector<std::string>& args, bool run) {
    double seconds = 0;
    if (args.size() != 1 || !scenario_parse_seconds(args[0], 3600, &seconds)) return "mounted takes SECONDS (0 to 3600)";
    if (!run) return "";
    const int64_t deadline = sys::monotonic_ns() + static_cast<int64_t>(seconds * 1e9);
    while (!mount_ended_since(s_last_insert)) {
        if (sys::monotonic_ns() >= deadline) return "mounted: the camera ended no mount since the card went in";
        sys::sleep_ns(kMountPollNs);
    }
    return "";
}

std::string verb_insert(const std::vector<std::string>& args, bool run) {
    CardKind kind;
    if (args.size() != 3 || args[0] != "card" || !parse_kind(args[1], &kind)) return "insert takes: card vx|sd IMAGE";
    if (std::string e = check_image(args[2]); !e.empty()) return e;
    if (!run) return "";
    const InsertMark mark{event_log_size(), uint64_t(sys::sched_clock_us())};
    std::string error = cardslot_insert(kind, args[2]);
    if (error.empty()) {
        s_last_insert = mark;
        s_inserted = kind;
    }
    return error;
}

std::string verb_remove(const std::vector<std::string>& args, bool run) {
    CardKind kind;
    if (args.size() != 2 || args[0] != "card" || !parse_kind(args[1], &kind)) return "remove takes: card vx|sd";
    if (!run) return "";
    cardslot_remove(kind);
    if (s_inserted == kind) s_inserted.reset();
    return "";
}

constexpr uint64_t kMiB = 1ull << 20;
constexpr uint64_t kLargestNewCardMiB = 65536;

std::string verb_card(const std::vector<std::string>& args, bool run) {
    CardKind kind;
    if (args.size() < 2 || !parse_kind(args[0], &kind)) return "card takes vx or sd first";
    const std::string& what = args[1];
    if (what == "new") {
        uint64_t mib = 0;
        if (args.size() != 4 || !parse_count(args[3], kLargestNewCardMiB, &mib) || mib == 0)
            return "card new takes IMAGE MIB (1 to 65536)";
        if (std::string e = check_image(args[2]); !e.empty()) return e;
        return run ? cardslot_make_card(kind, args[2], mib * kMiB) : "";
    }
    if (what == "copy") {
        if (args.size() != 3) return "card copy takes IMAGE";
        if (std::string e = check_image(args[2]); !e.empty()) return e;
        return run ? cardslot_copy_card(kind, args[2]) : "";
    }
    if (what == "wp") {
        if (args.size() != 3 || (args[2] != "on" && args[2] != "off")) return "card wp takes on or off";
        if (run) cardslot_set_write_protect(kind, args[2] == "on");
        return "";
    }
    if (what == "fail") {
        uint64_t first = 0, count = 0;
        if (args.size() < 5 || (args[2] != "read" && args[2] != "write") || !parse_count(args[3], 0xFFFFFFFF, &first) ||
            !parse_count(args[4], 0xFFFFFFFF, &count))
            return "card fail takes read|write FIRST COUNT [once] [short]";
        bool once = false, short_transfer = false;
        for (size_t i = 5; i < args.size(); ++i) {
            if (args[i] == "once") once = true;
            else if (args[i] == "short") short_transfer = true;
            else return "card fail: unknown word " + args[i];
        }
        if (run) cardslot_fail(kind, args[2] == "write", uint32_t(first), uint32_t(count), once, short_transfer);
        return "";
    }
    if (what == "crash-after") {
        uint64_t n = 0;
        if (args.size() != 3 || !parse_count(args[2], 1ull << 40, &n)) return "card crash-after takes a count of writes";
        if (run) cardslot_crash_after(kind, int64_t(n), cardslot_scenario_cut());
        return "";
    }
    if (what == "glitch") {
        uint64_t ms = 0;
        if (args.size() != 3 || !parse_count(args[2], 60000, &ms)) return "card glitch takes milliseconds";
        if (run) cardslot_detect_glitch(kind, uint32_t(ms));
        return "";
    }
    if (what == "slow") {
        uint64_t ms = 0;
        if (args.size() != 3 || !parse_count(args[2], 60000, &ms)) return "card slow takes milliseconds";
        if (run) cardslot_slow_writes(kind, uint32_t(ms));
        return "";
    }
    if (what == "mount-fail") {
        char* end = nullptr;
        long result = args.size() >= 3 ? std::strtol(args[2].c_str(), &end, 0) : 0;
        uint64_t times = 1;
        if (args.size() < 3 || args.size() > 4 || end == args[2].c_str() || *end != '\0' ||
            (args.size() == 4 && !parse_count(args[3], 1000, &times)))
            return "card mount-fail takes RESULT [TIMES]";
        if (run) cardslot_mount_fails(kind, int32_t(result), int32_t(times));
        return "";
    }
    if (what == "badblocks-after") {
        uint64_t n = 0;
        if (args.size() != 3 || !parse_count(args[2], 1ull << 40, &n)) return "card badblocks-after takes a count of writes";
        if (run) cardslot_badblocks_after(kind, int64_t(n));
        return "";
    }
    if (what == "wireless") {
        if (kind != CardKind::Sd) return "card wireless: only an SD card is a wireless card";
        WirelessCardControls k = wireless_controls();
        uint64_t n = 0;
        if (args.size() == 4 && args[2] == "silent" && (args[3] == "on" || args[3] == "off")) {
            k.silent = args[3] == "on";
        } else if (args.size() == 4 && args[2] == "answer-on-read" && parse_count(args[3], 1000, &n)) {
            k.answer_on_read = uint32_t(n);
        } else if (args.size() == 4 && parse_count(args[3], 255, &n) &&
                   (args[2] == "version" || args[2] == "capability" || args[2] == "status" || args[2] == "param11")) {
            uint8_t v = uint8_t(n);
            if (args[2] == "version") k.version = v;
            else if (args[2] == "capability") k.capability = v;
            else if (args[2] == "status") k.status = v;
            else k.param11 = v;
        } else {
            return "card wireless takes version|capability|status|param11|answer-on-read N, or silent on|off";
        }
        if (run) wireless_set_controls(k);
        return "";
    }
    return "card: unknown setting " + what;
}

}  // namespace

bool cardslot_mount_awaited() {
    return s_inserted.has_value() && cardslot_present(*s_inserted) && !mount_ended_since(s_last_insert);
}

void cardslot_register_verbs() {
    scenario_register_step_verb("insert", verb_insert);
    scenario_register_step_verb("remove", verb_remove);
    scenario_register_step_verb("card", verb_card);
    scenario_register_step_verb("mounted", verb_mounted, true);
}

}  // namespace sim
