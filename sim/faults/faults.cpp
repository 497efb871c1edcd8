/*
 * Turns fault settings given as text into a rate per kind, and decides by seeded draws which
 * events strike. Text from the environment or a scenario step becomes a list of Setting, and only
 * a list that parsed whole reaches set_streams, which writes s_streams under s_mutex. The
 * simulation then asks fault_strikes about an event and can take a length from fault_delay_ms.
 * Both step the same stream of the kind, so the order of these calls is part of what a seed
 * replays. faults_seed and faults_reset start the streams over; a change of rates leaves them
 * where they stand.
 */
#include "sim/faults/faults.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/sys/sys.h"
#include "sim/scenario/scenario.h"

namespace sim {

namespace {

constexpr int kKinds = static_cast<int>(FaultKind::Count);

// One row of kInfo, which is indexed by FaultKind's value, so the rows must keep the enum's order.
// A kind added without a row would get a null name, which name_hash and kind_of would then read.
struct KindInfo {
    const char* name;
    double default_rate;     // the rate "all" gives it
    uint32_t default_max_ms;  // 0: the kind has no duration
};
// The default rates are those of a soak: a fault now and then in each run of a few minutes.
constexpr KindInfo kInfo[kKinds] = {
    {"card-write-fail", 0.002, 0},
    {"card-read-error", 0.002, 0},
    {"slow-card", 0.05, kSlowCardWorstMs},
    {"companion-late", 0.01, kCompanionLateMs},
    {"usb-disconnect", 0.01, 0},
    {"flash-program-fail", 0.01, 0},
};

// rate and struck are atomic because they are read without the lock; max_ms and state are touched
// only under s_mutex.
struct Stream {
    std::atomic<double> rate{0};
    uint32_t max_ms = 0;
    uint64_t state = 0;
    std::atomic<uint64_t> struck{0};
};

std::mutex s_mutex;  // the streams' states and maxima; held for a draw, never while waiting
Stream s_streams[kKinds];
uint64_t s_seed = 1;

// Gives each name its own starting point. Renaming a kind or changing these constants changes
// which events strike under an existing seed.
uint64_t name_hash(const char* name) {
    uint64_t h = 1469598103934665603ull;
    for (const char* c = name; *c != '\0'; ++c) h = (h ^ static_cast<uint8_t>(*c)) * 1099511628211ull;
    return h;
}

// As with the other _locked functions, the caller holds s_mutex, which is not recursive.
void restart_locked() {
    for (int k = 0; k < kKinds; ++k) s_streams[k].state = s_seed ^ name_hash(kInfo[k].name);
}

// splitmix64: a small generator whose streams of nearby seeds do not resemble each other.
uint64_t next_locked(Stream& s) {
    uint64_t z = (s.state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits and divides by 2^53, giving a value from 0 up to but not including 1. So a
// rate of 1 hits on every draw and a rate of 0 on none.
double unit_locked(Stream& s) { return static_cast<double>(next_locked(s) >> 11) * (1.0 / 9007199254740992.0); }

int kind_of(const std::string& name) {
    for (int k = 0; k < kKinds; ++k)
        if (name == kInfo[k].name) return k;
    return -1;
}

std::string kind_list() {
    std::string out;
    for (int k = 0; k < kKinds; ++k) out += std::string(k ? ", " : "") + kInfo[k].name;
    return out;
}

bool parse_number(const std::string& text, double* out) {
    // strtod would leave `end` at the terminator of an empty text, which would then pass as 0.
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    // Written as !(v >= 0) so that NaN is refused along with negative numbers. Infinity passes
    // here and falls to the callers' upper limits.
    if (*end != '\0' || errno != 0 || !(v >= 0)) return false;
    *out = v;
    return true;
}

struct Setting {
    int kind;
    double rate;
    uint32_t max_ms;
};

// One "KIND=RATE[:MAX]" (or "all[=RATE]"), added to `out`; "" or the reason.
std::string parse_item(const std::string& item, std::vector<Setting>* out) {
    const size_t eq = item.find('=');
    const std::string name = item.substr(0, eq);
    const bool all = name == "all";
    const int kind = all ? -1 : kind_of(name);
    if (!all && kind < 0) return "unknown fault kind \"" + name + "\" (kinds: " + kind_list() + ", all)";
    if (eq == std::string::npos && !all) return "fault " + name + " needs a rate (" + name + "=RATE)";
    // -1 and a max_ms of 0 mean "not given". A rate of 0 is a real setting, which turns the kind
    // off.
    double rate = -1;
    uint32_t max_ms = 0;
    if (eq != std::string::npos) {
        std::string value = item.substr(eq + 1);
        const size_t colon = value.find(':');
        if (colon != std::string::npos) {
            double max = 0;
            if (all || kInfo[kind].default_max_ms == 0) return "fault " + name + " takes no MAX";
            if (!parse_number(value.substr(colon + 1), &max) || max < 1 || max > 60000)
                return "fault " + name + ": MAX \"" + value.substr(colon + 1) + "\" is not 1 to 60000 milliseconds";
            // Drops the fraction: 1.5 becomes 1. The check above refuses values below 1, so the
            // result cannot be 0 and be taken for "not given".
            max_ms = static_cast<uint32_t>(max);
            value = value.substr(0, colon);
        }
        if (!parse_number(value, &rate) || rate > 1) return "fault " + name + ": rate \"" + value + "\" is not 0 to 1";
    }
    for (int k = 0; k < kKinds; ++k) {
        if (!all && k != kind) continue;
        // "slow-card=0.1" gives 0.1 and the default 250 ms, "slow-card=0.1:40" gives 0.1 and 40
        // ms, and "all" gives slow-card 0.05 and 250 ms.
        out->push_back(Setting{k, rate >= 0 ? rate : kInfo[k].default_rate, max_ms ? max_ms : kInfo[k].default_max_ms});
    }
    return std::string();
}

std::string parse_spec(const std::string& spec, std::vector<Setting>* out) {
    if (spec.empty() || spec == "none") return std::string();
    size_t from = 0;
    // <= lets a trailing comma run one more round, where the empty item is refused.
    while (from <= spec.size()) {
        const size_t comma = spec.find(',', from);
        const std::string item = spec.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        if (item.empty()) return "an empty item in the fault list \"" + spec + "\"";
        if (std::string why = parse_item(item, out); !why.empty()) return why;
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return std::string();
}

void set_streams(const std::vector<Setting>& settings, bool all_off_first) {
    std::lock_guard<std::mutex> guard(s_mutex);
    if (all_off_first)
        for (Stream& s : s_streams) s.rate = 0;
    // Applied in list order, so a later item overrides an earlier one: "all,slow-card=0.5" leaves
    // slow-card at 0.5.
    for (const Setting& set : settings) {
        s_streams[set.kind].rate = set.rate;
        s_streams[set.kind].max_ms = set.max_ms;
    }
}

// `fault KIND RATE[:MAX]`, `fault KIND off`, `fault all [RATE]`, `fault none`.
std::string fault_step(const std::vector<std::string>& args, bool run) {
    constexpr const char* kUsage = "fault takes KIND RATE[:MAX], KIND off, all [RATE] or none";
    std::vector<Setting> settings;
    bool all_off = false;
    if (args.size() == 1 && args[0] == "none") {
        all_off = true;
    } else if (args.size() == 1 && args[0] == "all") {
        if (std::string why = parse_item("all", &settings); !why.empty()) return why;
    } else if (args.size() == 2 && args[1] == "off") {
        if (args[0] != "all" && kind_of(args[0]) < 0)
            return "unknown fault kind \"" + args[0] + "\" (kinds: " + kind_list() + ", all)";
        if (std::string why = parse_item(args[0] + "=0", &settings); !why.empty()) return why;
    } else if (args.size() == 2) {
        if (std::string why = parse_item(args[0] + "=" + args[1], &settings); !why.empty()) return why;
    } else {
        return kUsage;
    }
    // With `run` false the step is only checked and no stream changes.
    if (run) set_streams(settings, all_off);
    return std::string();
}

}  // namespace

const char* fault_name(FaultKind kind) {
    const int k = static_cast<int>(kind);
    return k >= 0 && k < kKinds ? kInfo[k].name : "?";
}

std::string faults_configure(const std::string& spec, bool apply_it) {
    std::vector<Setting> settings;
    if (std::string why = parse_spec(spec, &settings); !why.empty()) return why;
    if (apply_it) set_streams(settings, true);
    return std::string();
}

void faults_seed(uint64_t seed) {
    std::lock_guard<std::mutex> guard(s_mutex);
    s_seed = seed;
    restart_locked();
}

bool faults_from_env(std::string* error) {
    // The run's one seed, read as the turns read it (explore:N draws from N as well).
    uint64_t seed = 1;
    if (const char* text = std::getenv("CAMERA_SEED"); text != nullptr) {
        sys::Schedule schedule;
        if (!sys::parse_schedule(text, &schedule, error)) return false;
        seed = schedule.seed;
    }
    const char* spec = std::getenv("CAMERA_FAULTS");
    if (spec != nullptr) {
        // Checked before anything is set, so a bad list leaves both the seed and the rates
        // untouched.
        if (std::string why = faults_configure(spec, false); !why.empty()) {
            *error = "CAMERA_FAULTS: " + why;
            return false;
        }
    }
    faults_seed(seed);
    if (spec != nullptr) faults_configure(spec, true);
    return true;
}

void faults_register_verbs() { scenario_register_step_verb("fault", fault_step); }

bool fault_enabled(FaultKind kind) {
    return s_streams[static_cast<int>(kind)].rate.load(std::memory_order_relaxed) > 0;
}

bool fault_strikes(FaultKind kind) {
    const int k = static_cast<int>(kind);
    Stream& s = s_streams[k];
    // Returns before drawing, so asking about a kind that is off does not move its stream.
    if (s.rate.load(std::memory_order_relaxed) <= 0) return false;
    std::lock_guard<std::mutex> guard(s_mutex);
    // The rate is read again because set_streams may have changed it before the lock was taken.
    const bool hit = unit_locked(s) < s.rate.load(std::memory_order_relaxed);
    if (hit) s.struck.fetch_add(1);
    return hit;
}

uint32_t fault_delay_ms(FaultKind kind) {
    const int k = static_cast<int>(kind);
    Stream& s = s_streams[k];
    std::lock_guard<std::mutex> guard(s_mutex);
    if (s.max_ms == 0) return 0;
    // With a maximum of 250 the remainder is 0 to 249 and the delay 1 to 250. The return above
    // keeps a maximum of 0 out of the division.
    return 1 + static_cast<uint32_t>(next_locked(s) % s.max_ms);
}

void fault_report(FaultKind kind, const std::string& what) {
    std::fprintf(stderr, "sim: fault %s: %s\n", fault_name(kind), what.c_str());
}

uint64_t fault_count(FaultKind kind) { return s_streams[static_cast<int>(kind)].struck.load(); }

void faults_reset() {
    std::lock_guard<std::mutex> guard(s_mutex);
    for (int k = 0; k < kKinds; ++k) {
        s_streams[k].rate = 0;
        s_streams[k].max_ms = kInfo[k].default_max_ms;
        s_streams[k].struck = 0;
    }
    s_seed = 1;
    restart_locked();
}

}  // namespace sim
