#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "platform/posix/posix.h"
#include "platform/posix/sched_clock.h"
#include "platform/sys/console.h"
#include "platform/sys/sys.h"
#include "sim/scenario/scenario.h"

namespace {

class Scenario : public ::testing::Test {
protected:
    void SetUp() override {
        sys::set_time_mode(sys::TimeMode::Virtual);
        sys::set_root((std::filesystem::temp_directory_path() / ("scenario-" + std::to_string(::getpid()))).string());
        posix::sched_clock_install();
        sys::console_install();
    }
    void TearDown() override { std::filesystem::remove_all(sys::root()); }
    sys::AttachThread attach_;
};

void* mark_later(void* p) {
    sys::sleep_ns(2 * sys::kNsPerSec);
    int fd = posix::open("/proc/sched_clock", O_WRONLY);
    posix::write(fd, static_cast<const char*>(p), 9);
    posix::close(fd);
    std::printf("console says hello\n");
    return nullptr;
}

TEST_F(Scenario, WaitsFollowMarksAndOutputInOrder) {
    sys::ThreadHandle h;
    ASSERT_EQ(sys::thread_create(&h, {}, mark_later, const_cast<char*>("App Ready")), 0);
    int64_t t0 = sys::monotonic_ns();
    auto r = sim::scenario_run_text("# boot\nwait 0.5\nwait mark \"Ready\" 5\nwait out \"says hello\" 1\n");
    EXPECT_FALSE(r.ended) << r.message;
    EXPECT_GE(sys::monotonic_ns() - t0, 2 * sys::kNsPerSec);
    sys::thread_join(h);
    // The same mark does not satisfy a second wait: waits read in order.
    r = sim::scenario_run_text("wait mark \"Ready\" 1\nwait mark \"Ready\" 1\n");
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.status, sim::kScenarioTimedOut);
    EXPECT_EQ(r.message, "scenario: line 2: wait mark \"Ready\" timed out");
}

TEST_F(Scenario, BadLinesEndTheRunWithStatusTwo) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"wait\n", "scenario: line 1: wait takes SECONDS, or mark|out \"TEXT\" SECONDS"},
        {"\nwait mark \"open 3\n", "scenario: line 2: unterminated quote"},
        {"wait -1\n", "scenario: line 1: wait takes SECONDS, or mark|out \"TEXT\" SECONDS"},
        {"fly away\n", "scenario: line 1: unknown verb \"fly\""},
    };
    for (const Case& c : cases) {
        auto r = sim::scenario_run_text(c.text);
        EXPECT_TRUE(r.ended) << c.text;
        EXPECT_EQ(r.status, sim::kScenarioBadLine) << c.text;
        EXPECT_EQ(r.message, c.message);
    }
    // A comment is free text: a quote in it, cut short as a kept scenario's note may be, opens
    // nothing, and the line after it runs.
    auto r = sim::scenario_run_text("# what: wait mark \"App S\nwait 0.01\n  # \"\nfly away\n");
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.status, sim::kScenarioBadLine);
    EXPECT_EQ(r.message, "scenario: line 4: unknown verb \"fly\"");
    r = sim::scenario_run_text("end\nfly away\n");
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.status, 0);
}

TEST_F(Scenario, RegisteredVerbsGetTheirWords) {
    std::vector<std::string> got;
    sim::scenario_register_verb("press", [&](const std::vector<std::string>& args) {
        got = args;
        return args.size() == 1 ? std::string() : std::string("press takes KEY");
    });
    EXPECT_FALSE(sim::scenario_run_text("press \"SHUTTER\"\n").ended);
    EXPECT_EQ(got, std::vector<std::string>{"SHUTTER"});
    auto r = sim::scenario_run_text("press a b\n");
    EXPECT_EQ(r.message, "scenario: line 1: press takes KEY");
}

// Every line is checked before the first one runs: a bad line, or words a verb's check
// refuses, end the run with nothing done; lines after `end` are not looked at.
TEST_F(Scenario, TheWholeScriptIsCheckedBeforeItsFirstLine) {
    int runs = 0;
    sim::scenario_register_verb(
        "count", [&](const std::vector<std::string>&) {
            ++runs;
            return std::string();
        },
        [](const std::vector<std::string>& args) {
            return args.size() <= 1 ? std::string() : std::string("count takes at most one word");
        });
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"count\nwait 1\nfly away\n", "scenario: line 3: unknown verb \"fly\""},
        {"count\ncount a b\n", "scenario: line 2: count takes at most one word"},
        {"count\nwait 1\nwait mark \"x\n", "scenario: line 3: unterminated quote"},
        {"count\n\n\nwait soon\n", "scenario: line 4: wait takes SECONDS, or mark|out \"TEXT\" SECONDS"},
    };
    int64_t t0 = sys::monotonic_ns();
    for (const Case& c : cases) {
        sim::ScenarioResult r = sim::scenario_run_text(c.text);
        EXPECT_EQ(r.status, sim::kScenarioBadLine) << c.text;
        EXPECT_EQ(r.message, c.message);
    }
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(sys::monotonic_ns(), t0) << "no wait ran either";
    EXPECT_FALSE(sim::scenario_check_text("count\nend\nfly away\n").ended);
    EXPECT_EQ(sim::scenario_run_text("count\nend\nfly away\n").status, 0);
    EXPECT_EQ(runs, 1);
}

// A line given live (the front panel) goes through the same verb table: its verb's check
// first (a refused line does nothing), then its handler; it has no script to wait in, so
// the runner's waits, `end` and the verbs that wait are refused. The listener hears of every
// verb line done, a script's or a live one, with its start and end, and of no wait.
TEST_F(Scenario, LiveLinesUseTheVerbsChecksAndTheListenerHearsWhatWasDone) {
    static std::vector<std::string> heard;
    static std::vector<std::pair<int64_t, int64_t>> times;
    heard.clear();
    times.clear();
    int runs = 0;
    sim::scenario_register_verb(
        "tap", [&](const std::vector<std::string>& args) {
            ++runs;
            sys::sleep_ns(sys::kNsPerSec / 4);
            return args.size() == 1 && args[0] == "fail" ? std::string("tap failed") : std::string();
        },
        [](const std::vector<std::string>& args) {
            return args.size() <= 1 ? std::string() : std::string("tap takes at most one word");
        });
    sim::scenario_register_step_verb(
        "hold", [](const std::vector<std::string>&, bool) { return std::string(); }, true);
    sim::scenario_set_line_listener([](const std::string& line, int64_t start, int64_t end) {
        heard.push_back(line);
        times.push_back({start, end});
    });
    struct Case {
        const char* line;
        const char* reason;
    } refused[] = {
        {"tap a b", "tap takes at most one word"},
        {"wait 3", "wait: a line given live runs at once; waits belong in a scenario file"},
        {"end", "end: a line given live runs at once; waits belong in a scenario file"},
        {"hold 1", "hold: a line given live runs at once; waits belong in a scenario file"},
        {"fly away", "unknown verb \"fly\""},
        {"tap \"open", "unterminated quote"},
        {"", "no verb on the line"},
        {"# a comment", "no verb on the line"},
        {"tap\ntap", "one line at a time"},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(sim::scenario_check_live_line(c.line), c.reason) << c.line;
        EXPECT_EQ(sim::scenario_run_live_line(c.line), c.reason) << c.line;
    }
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(heard.empty());

    EXPECT_EQ(sim::scenario_check_live_line("tap"), "");
    EXPECT_EQ(runs, 0) << "a check does nothing";
    const int64_t t0 = sys::monotonic_ns();
    EXPECT_EQ(sim::scenario_run_live_line("tap one"), "");
    EXPECT_EQ(sim::scenario_run_live_line("tap fail"), "tap failed");
    EXPECT_EQ(runs, 2);
    // A script's lines: its verbs are heard, its waits are not.
    EXPECT_FALSE(sim::scenario_run_text("wait 1\ntap  two \nhold\n").ended);
    sim::scenario_set_line_listener(nullptr);
    EXPECT_EQ(sim::scenario_run_live_line("tap three"), "");
    ASSERT_EQ(heard, (std::vector<std::string>{"tap one", "tap  two "}));
    EXPECT_EQ(times[0].first, t0);
    EXPECT_EQ(times[0].second, t0 + sys::kNsPerSec / 4);
    EXPECT_EQ(times[1].first, t0 + sys::kNsPerSec / 2 + sys::kNsPerSec);
}

}  // namespace
