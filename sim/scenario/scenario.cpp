/*
 * Reads scenario text line by line and does what each line says through a table of named verbs;
 * wait and end are built in. The same walk either checks a text or runs it, and live lines take a
 * shorter path through the same verb step. A started script has its own thread, and its end may
 * end the process. The rest is a handshake for suspend, kept in one state under the kernel lock:
 * the machine sleeps in scenario_suspend_wait, scenario_wake releases it, and scenario_resumed
 * lets the waker go on.
 */
#include "sim/scenario/scenario.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/posix/sched_clock.h"
#include "platform/sys/console.h"
#include "platform/sys/process_end.h"
#include "platform/sys/sys.h"

namespace sim {

namespace {

// Both functions take the words after the verb and return "" for success or the reason for
// failure. An empty check accepts any arguments.
struct Verb {
    ScenarioVerb handler;
    ScenarioVerb check;
    bool waits = false;  // waits on the machine: a script's, refused on a live line
};
sys::Mutex g_verbs_mutex;
// Made on first use and never destroyed, so threads still running at process exit can use it.
// Callers hold g_verbs_mutex.
std::map<std::string, Verb>& verbs() {
    static auto* m = new std::map<std::string, Verb>();
    return *m;
}

// The limit keeps the later sum in nanoseconds within 64 bits: 1e7 s is 1e16 ns, and an int64_t
// holds about 9.2e18.
bool parse_seconds(const std::string& text, double* out) { return scenario_parse_seconds(text, 1e7, out); }

int64_t deadline_after(double seconds) {
    return sys::monotonic_ns() + static_cast<int64_t>(seconds * 1e9);
}

// Where the next mark wait and the next output wait begin to look. Both start at 0, so something
// that appeared before the wait line was reached still satisfies it.
struct Cursor {
    int64_t next_mark = 0;
    int64_t next_out = 0;
};

// The suspend's state, under the kernel lock.
struct Power {
    // True from just before the script's thread is made until its last line is done; while it
    // holds, a suspend may expect a wake.
    bool script_running = false;
    bool live_driver = false;  // a front panel: a suspend sleeps until a wake, never ends the run
    bool suspended = false;
    bool resuming = false;  // woken, the devices not back yet
    sys::WaitQueue changed;
};
Power& power() {
    static auto* p = new Power();
    return *p;
}

// Reached when nothing is left that could wake the machine. The process ends with status 0, as
// this is no failure of the run.
[[noreturn]] void end_suspended() {
    std::fprintf(stderr, "camera_main: suspended with no scenario line to come, stopping\n");
    sys::end_process(0);
}

ScenarioResult failed(int status, int line, const std::string& what) {
    ScenarioResult r;
    r.ended = true;
    r.status = status;
    r.message = "scenario: line " + std::to_string(line) + ": " + what;
    return r;
}

constexpr const char* kWaitUsage = "wait takes SECONDS, or mark|out \"TEXT\" SECONDS";

// A wait line's form: 1 a pause, 2 a mark or output wait, 0 not a wait line that can be read.
int wait_form(const std::vector<std::string>& words, double* seconds) {
    // The count includes "wait" itself: `wait 2` has two words and is a pause, `wait mark "ready"
    // 5` has four. `wait mark 5` has three and is refused.
    if (words.size() == 2 && parse_seconds(words[1], seconds)) return 1;
    if (words.size() == 4 && (words[1] == "mark" || words[1] == "out") && parse_seconds(words[3], seconds)) return 2;
    return 0;
}

// Copies the verb out, so that its functions run without the mutex and may use the table
// themselves.
bool find_verb(const std::string& name, Verb* out) {
    std::lock_guard<sys::Mutex> guard(g_verbs_mutex);
    auto it = verbs().find(name);
    if (it == verbs().end()) return false;
    *out = it->second;
    return true;
}

constexpr const char* kLiveWait = ": a line given live runs at once; waits belong in a scenario file";

std::atomic<ScenarioLineListener> s_line_listener{nullptr};

// One verb line's words: checked by the verb's check, or (`run`) done by its handler, the
// listener told of it. `live`: a line given live, where a verb that waits is refused.
std::string verb_step(const std::string& line, const std::vector<std::string>& words, bool run, bool live) {
    // The verb is looked up at each step, so a script can use a verb registered after it was
    // started.
    Verb found;
    if (!find_verb(words[0], &found)) return "unknown verb \"" + words[0] + "\"";
    if (live && found.waits) return words[0] + kLiveWait;
    std::vector<std::string> args(words.begin() + 1, words.end());
    const ScenarioVerb& step = run ? found.handler : found.check;
    // Only an unset function gets here, and it counts as success.
    if (!step) return std::string();
    const int64_t start = sys::monotonic_ns();
    std::string error = step(args);
    // The listener hears only of lines that ran and succeeded, and not of verbs that wait.
    if (!run || !error.empty() || found.waits) return error;
    if (ScenarioLineListener listener = s_line_listener.load()) listener(line, start, sys::monotonic_ns());
    return error;
}

// Runs (`run`) or only checks the lines. Checking stops at the first `end`.
ScenarioResult walk(const std::string& text, bool run) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    Cursor cursor;
    while (std::getline(in, line)) {
        ++number;
        // Accepts files with CR LF line ends; the "\r" would otherwise stick to the last word.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> words;
        if (!scenario_split(line, &words)) return failed(kScenarioBadLine, number, "unterminated quote");
        // Such lines still count in `number`, so messages match the file. A first word written as
        // "" is empty, and [0] then reads the null character.
        if (words.empty() || words[0][0] == '#') continue;
        const std::string& verb = words[0];

        if (verb == "end") {
            ScenarioResult r;
            // In a check, `ended` means a bad line, so reaching `end` leaves it false. In a run it
            // tells the caller that the script asked to stop.
            r.ended = run;
            return r;
        }
        if (verb == "wait") {
            double seconds = 0;
            int form = wait_form(words, &seconds);
            if (form == 0) return failed(kScenarioBadLine, number, kWaitUsage);
            // In a check only the form of the wait matters, and no time passes.
            if (!run) continue;
            if (form == 1) {
                sys::sleep_ns(static_cast<int64_t>(seconds * 1e9));
                continue;
            }
            int64_t deadline = deadline_after(seconds);
            if (words[1] == "mark") {
                int64_t found = posix::sched_clock_wait(words[2], cursor.next_mark, deadline);
                if (found < 0) return failed(kScenarioTimedOut, number, "wait mark \"" + words[2] + "\" timed out");
                // The next search starts past this mark, so two equal waits need two marks. The
                // output wait below goes on from the position it was given.
                cursor.next_mark = found + 1;
            } else {
                int64_t end = sys::console_wait(words[2], cursor.next_out, deadline);
                if (end < 0) return failed(kScenarioTimedOut, number, "wait out \"" + words[2] + "\" timed out");
                cursor.next_out = end;
            }
            continue;
        }

        std::string error = verb_step(line, words, run, false);
        if (!error.empty()) return failed(kScenarioBadLine, number, error);
    }
    // Running out of lines is not an end: `ended` stays false and the process goes on.
    return ScenarioResult{};
}

// A live line's words, or the reason it is refused (*words empty for a blank line).
std::string live_words(const std::string& line, std::vector<std::string>* words) {
    // A line break would smuggle a second line past the checks, which look at the first word only.
    if (line.find_first_of("\r\n") != std::string::npos) return "one line at a time";
    if (!scenario_split(line, words)) return "unterminated quote";
    if (words->empty() || (*words)[0][0] == '#') return "no verb on the line";
    const std::string& verb = (*words)[0];
    // These two mean something only within a script, which walk handles; verb_step would call them
    // unknown.
    if (verb == "wait" || verb == "end") return verb + kLiveWait;
    return std::string();
}

}  // namespace

void scenario_register_verb(const std::string& verb, ScenarioVerb handler, ScenarioVerb check) {
    std::lock_guard<sys::Mutex> guard(g_verbs_mutex);
    // A second registration under the same name replaces the first.
    verbs()[verb] = Verb{std::move(handler), std::move(check), false};
}

void scenario_register_step_verb(const std::string& verb, ScenarioStep step, bool waits) {
    std::lock_guard<sys::Mutex> guard(g_verbs_mutex);
    // One function serves as both handler and check; the flag tells it whether to act (true) or
    // only to look at the arguments (false).
    verbs()[verb] = Verb{[step](const std::vector<std::string>& args) { return step(args, true); },
                         [step](const std::vector<std::string>& args) { return step(args, false); }, waits};
}

std::string scenario_check_live_line(const std::string& line) {
    std::vector<std::string> words;
    if (std::string why = live_words(line, &words); !why.empty()) return why;
    return verb_step(line, words, false, true);
}

std::string scenario_run_live_line(const std::string& line) {
    std::vector<std::string> words;
    if (std::string why = live_words(line, &words); !why.empty()) return why;
    // The check comes first, so a line with bad arguments is refused before its handler has done
    // anything.
    if (std::string why = verb_step(line, words, false, true); !why.empty()) return why;
    return verb_step(line, words, true, true);
}

void scenario_set_line_listener(ScenarioLineListener listener) { s_line_listener = listener; }

void scenario_add_live_driver() {
    sys::KernelLock lock = sys::kernel_lock();
    // Nothing here clears it again: from now on a suspend waits for a wake even with no script
    // running.
    power().live_driver = true;
}

bool scenario_registered_verb(const std::string& verb, ScenarioVerb* handler, ScenarioVerb* check) {
    Verb found;
    if (!find_verb(verb, &found)) return false;
    // A caller may pass null for a function it does not need.
    if (handler != nullptr) *handler = found.handler;
    if (check != nullptr) *check = found.check;
    return true;
}

bool scenario_parse_seconds(const std::string& text, double most, double* seconds) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // Refuses text with no number, text with something after it ("5s"), negatives and values over
    // `most`. Writing !(v >= 0) also catches NaN, for which every comparison is false. *seconds is
    // written only on success.
    if (end == text.c_str() || *end != '\0' || !(v >= 0) || v > most) return false;
    *seconds = v;
    return true;
}

// Splits at spaces and tabs. `wait out "a \"b\"" 5` gives four words, the third being a "b". On
// false, *words holds the words before the open quote.
bool scenario_split(const std::string& line, std::vector<std::string>* words) {
    words->clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        std::string word;
        // Only a # at the start of the line opens a comment; in `key #1` it belongs to the second
        // word.
        if (words->empty() && line[i] == '#') {
            // A comment is free text to the line's end: a quote in it (a kept scenario's note
            // of what broke, cut short) opens nothing.
            words->push_back(line.substr(i));
            return true;
        }
        // A quote counts only at the start of a word: `a"b c"` splits into a"b and c". After the
        // closing quote a new word may follow without a space.
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                // A backslash takes the next character as it is, so \" is a quote and \n is just
                // n.
                if (line[i] == '\\' && i + 1 < line.size()) {
                    word += line[i + 1];
                    i += 2;
                } else if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                } else {
                    word += line[i++];
                }
            }
            if (!closed) return false;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') word += line[i++];
        }
        words->push_back(word);
    }
    return true;
}

ScenarioResult scenario_check_text(const std::string& text) { return walk(text, false); }

ScenarioResult scenario_run_text(const std::string& text) {
    ScenarioResult checked = scenario_check_text(text);
    // A bad line anywhere before the first `end` stops the text here, before any verb has run.
    if (checked.ended) return checked;
    return walk(text, true);
}

bool scenario_read_file(const std::string& path, std::string* text, std::string* error) {
    std::error_code ec;
    // Tested first because a directory can be opened as a stream on some systems and fails only
    // when read.
    if (std::filesystem::is_directory(path, ec)) {
        *error = std::strerror(EISDIR);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = std::strerror(errno != 0 ? errno : ENOENT);
        return false;
    }
    std::ostringstream all;
    // An empty file sets a fail bit on `all`, not on `in`, so it is read as empty text without an
    // error.
    all << in.rdbuf();
    if (in.bad()) {
        *error = "read error";
        return false;
    }
    *text = all.str();
    return true;
}

bool scenario_start_text(const std::string& text) {
    // The thread outlives this call, so it gets its own copy and deletes it; if the thread cannot
    // be made, it is deleted here.
    auto* script = new std::string(text);
    sys::ThreadAttr attr;
    attr.name = "scenario";
    // What the script does is the world's and the simulated hardware's (a key pressed, the
    // companion's capture of the `shoot` verb): it runs as soon as its wait ends, as the
    // hardware does, not after the tasks of the same instant.
    attr.role = sys::ThreadRole::Device;
    sys::ThreadHandle handle;
    {
        sys::KernelLock lock = sys::kernel_lock();
        // Set before the thread exists, so that a suspend in between does not conclude that no
        // script is coming.
        power().script_running = true;
    }
    int rc = sys::thread_create(&handle, attr, [](void* p) -> void* {
        auto* script = static_cast<std::string*>(p);
        sys::outside_machine();  // its waits go on while the machine is suspended
        ScenarioResult r = walk(*script, true);
        delete script;
        {
            sys::KernelLock lock = sys::kernel_lock();
            power().script_running = false;
            // The script was the last one able to wake the machine. A script that ended by `end`
            // or an error is left out, since it stops the process below with its own status.
            if (!r.ended && power().suspended && !power().live_driver) end_suspended();
            power().changed.wake_all(lock);
        }
        if (r.ended) {
            // `end` carries no message; a failed line does.
            if (!r.message.empty()) std::fprintf(stderr, "%s\n", r.message.c_str());
            sys::end_process(r.status);
        }
        return nullptr;
    }, script);
    if (rc != 0) {
        sys::KernelLock lock = sys::kernel_lock();
        // Takes back the flag set above, or a later suspend would wait for a script that never
        // ran.
        power().script_running = false;
        lock.unlock();
        delete script;
        return false;
    }
    return true;
}

void scenario_suspend_wait() {
    sys::KernelLock lock = sys::kernel_lock();
    Power& p = power();
    if (!p.script_running && !p.live_driver) end_suspended();
    // Wakes whoever waits for the suspend, then sleeps until scenario_wake clears the flag. The
    // caller brings the devices back afterwards and reports it with scenario_resumed.
    p.suspended = true;
    p.changed.wake_all(lock);
    while (p.suspended) p.changed.wait(lock);
}

namespace {

// Waits, the kernel lock held, until the machine is suspended or the machine's clock reaches
// `deadline`; false in the second case.
bool wait_suspended_locked(sys::KernelLock& lock, Power& p, int64_t deadline) {
    // The flag is tested again after each wake-up, because `changed` is shared by all changes of
    // this state.
    while (!p.suspended) {
        if (!p.changed.wait(lock, deadline)) return false;
    }
    return true;
}

}  // namespace

bool scenario_wake(int64_t timeout_ns) {
    // Taken before the lock, so time spent waiting for the lock counts too.
    int64_t deadline = sys::monotonic_ns() + timeout_ns;
    sys::KernelLock lock = sys::kernel_lock();
    Power& p = power();
    if (!wait_suspended_locked(lock, p, deadline)) return false;
    // Both flags change under one hold of the lock, so no thread sees the machine as neither
    // suspended nor resuming. The wait for scenario_resumed below has no deadline; timeout_ns
    // bounds only the wait for the suspend.
    p.suspended = false;
    p.resuming = true;
    p.changed.wake_all(lock);
    while (p.resuming) p.changed.wait(lock);
    return true;
}

bool scenario_wait_suspended(int64_t timeout_ns) {
    int64_t deadline = sys::monotonic_ns() + timeout_ns;
    sys::KernelLock lock = sys::kernel_lock();
    return wait_suspended_locked(lock, power(), deadline);
}

void scenario_resumed() {
    sys::KernelLock lock = sys::kernel_lock();
    Power& p = power();
    // Releases the scenario_wake that is waiting for the devices.
    p.resuming = false;
    p.changed.wake_all(lock);
}

bool scenario_suspended() {
    sys::KernelLock lock = sys::kernel_lock();
    // Already false while the devices are still coming back, since the wake clears it first.
    return power().suspended;
}

}  // namespace sim
