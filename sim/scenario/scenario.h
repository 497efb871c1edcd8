// Scenario files: one verb a line, driving the simulated machine and waiting on what the
// camera already writes (marks, its own output). Verbs of other devices register here.
//
//   # comment
//   wait 2.5                  pause, in the simulated machine's time
//   wait mark "TEXT" 10       until a mark containing TEXT is written, at most 10 s
//   wait out "TEXT" 10        until the program's output contains TEXT, at most 10 s
//   end                       ends the run now with status 0
//
// Waits for a mark or for output look only past what the previous such wait matched, so
// a scenario reads in order. A wait that runs out ends the run with status 3, naming its
// line; a line that cannot be read ends it with status 2. Every line up to the first `end`
// is checked before the first one runs, so a bad line 40 is reported before lines 1 to 39
// have driven the camera.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace sim {

constexpr int kScenarioTimedOut = 3;
constexpr int kScenarioBadLine = 2;

// A verb's handler: the words after the verb (quotes removed); returns an empty string on
// success, else the reason the line failed (the run then ends with status 2). Its check,
// run on every line before the first line runs, gives the same reason for words the
// handler would refuse, without doing anything; a verb without one is checked for its
// name only.
using ScenarioVerb = std::function<std::string(const std::vector<std::string>& args)>;
void scenario_register_verb(const std::string& verb, ScenarioVerb handler, ScenarioVerb check = nullptr);
// A verb whose handler and check are one function: `run` false checks the words and does
// nothing. `waits`: a verb that waits on the machine (`avwait`), a script's alone, refused
// on a line given live.
using ScenarioStep = std::string (*)(const std::vector<std::string>& args, bool run);
void scenario_register_step_verb(const std::string& verb, ScenarioStep step, bool waits = false);
// The handler and check a verb has now (false when it has none): a device that adds forms to
// another device's verb registers its own handler in front of them.
bool scenario_registered_verb(const std::string& verb, ScenarioVerb* handler, ScenarioVerb* check);

// Splits a line into words; a double-quoted word may hold blanks and \" escapes. A comment
// (a first word that starts with '#') is one word to the line's end, quotes and all.
// Returns false for an unterminated quote.
bool scenario_split(const std::string& line, std::vector<std::string>* words);

// A line's SECONDS: a plain number from 0 to `most`, as a wait line reads them. Returns false
// for anything else (nothing, trailing text, a negative number, NaN, more than `most`).
bool scenario_parse_seconds(const std::string& text, double most, double* seconds);

struct ScenarioResult {
    bool ended = false;  // the script asked to end, or a line failed
    int status = 0;
    std::string message;
};

// Checks every line up to the first `end`; a result that has not ended when all pass.
ScenarioResult scenario_check_text(const std::string& text);
// Checks the lines, then runs them in the calling thread; returns when the script is done
// or ends the run.
ScenarioResult scenario_run_text(const std::string& text);

// Reads a scenario file; false with the reason ("Is a directory", ...) when it cannot.
bool scenario_read_file(const std::string& path, std::string* text, std::string* error);
// Starts a thread that runs the text (checked already) and ends the process with the
// run's status when the script ends it (after its last line the camera just runs on).
bool scenario_start_text(const std::string& text);

// ---- lines given live (the front panel) ---------------------------------------------------
// A driver that is no script gives one line at a time, as a person acts: the same verbs, the
// same checks. It has nothing to wait in, so `wait`, `end` and the wait verbs are refused.

// "" when the line's verb accepts its words, else the reason (its check's own text).
std::string scenario_check_live_line(const std::string& line);
// Checks the line, then runs it in the calling thread: "" when done, else the reason (the
// check's: nothing was done; the handler's: the verb failed on the way).
std::string scenario_run_live_line(const std::string& line);
// Told of every verb line done without a failure, by a script or live (waits are not told),
// with the machine's times at its start and its end: what the front panel keeps as its
// session. Called in the thread that ran the line; one listener at a time (null: none).
using ScenarioLineListener = void (*)(const std::string& line, int64_t start_ns, int64_t end_ns);
void scenario_set_line_listener(ScenarioLineListener listener);
// From now on, for the rest of the process, a suspend never ends the run: the machine
// sleeps until a `wake` (or a signal ends the process), as a camera in a person's hands.
void scenario_add_live_driver();

// ---- the simulated suspend ---------------------------------------------------------------

// Called in the suspending thread: blocks until scenario_wake. When no script runs, or the
// running one reaches its end while the machine sleeps, the process ends with status 0,
// unless a live driver is there (scenario_add_live_driver).
void scenario_suspend_wait();
// Called in the suspending thread once the devices are back (scenario_suspend_wait returned).
void scenario_resumed();
// Ends the suspend, waiting up to `timeout_ns` of machine time for one to begin; false
// when none began. It returns once the suspending thread has resumed the devices: what the
// script does next (a switch, a key) reaches a machine whose drivers are back, as the tasks
// of a real one stay frozen until the resume has ended.
bool scenario_wake(int64_t timeout_ns);
// Waits up to `timeout_ns` of machine time for the machine to be suspended, and leaves it so;
// false when it did not suspend in that time.
bool scenario_wait_suspended(int64_t timeout_ns);
bool scenario_suspended();

}  // namespace sim
