// The multiplexer base through a scripted multiplexer: paced steps, a stop answered at the
// end of the input, the internal stop, hook errors, and the codes Control refuses.
#include <gtest/gtest.h>

#include <deque>
#include <mutex>

#include "mpr/filter/mux/base/base_multiplex_filter.h"
#include "mpr/filter/write/base/plain_movie_writer_filter.h"
#include "mpr/utils/mpr_util_str.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"

namespace multiplex_filter_test {

// Drives BaseMultiplexFilter from a queue of steps: Script adds them, the two multiplex hooks take
// them off, and the outcome arrives as events that the tests wait for in m_events. Control's
// return value only tells whether a command was taken; its result is word0 of the event with the
// same code. The queue and the counters are used from both the test and the hooks, so one mutex
// guards them. kWait limits how long a test waits for an event.
constexpr int kWait = 20000;

// Milliseconds to nanoseconds: 1000 becomes 1,000,000,000. The constants are wide enough because
// ms is 64 bits.
void nap(int64_t ms) { sys::sleep_ns(ms * 1000000); }

// One step serves a whole cycle: if checkStatus is 0, the Multiplex call that follows uses rc and
// end of the same step; otherwise those two are ignored.
struct Step {
    UInt32 checkStatus;  // what CheckExecutableMultiplex reports
    UInt32 rc;           // Multiplex's result
    UInt32 end;
};

class ScriptMux : public BaseMultiplexFilter {
public:
    ScriptMux() : BaseMultiplexFilter(44) {}
    // Terminate is called here, while the overrides and the members they use still exist; by the
    // time the base destructor runs, virtual calls no longer reach this class.
    ~ScriptMux() override { Terminate(); }
    // Appends to the queue, so a test can supply more steps while the filter is already running.
    void Script(std::initializer_list<Step> steps) {
        std::lock_guard<sys::Mutex> g(m_mutex);
        for (const Step& s : steps) m_steps.push_back(s);
    }
    UInt32 Checks() {
        std::lock_guard<sys::Mutex> g(m_mutex);
        return m_checks;
    }
    UInt32 Stops() {
        std::lock_guard<sys::Mutex> g(m_mutex);
        return m_stops;
    }
    UInt32 ForceStops() {
        std::lock_guard<sys::Mutex> g(m_mutex);
        return m_forceStops;
    }

protected:
    UInt32 Run() override { return 0; }
    UInt32 Stop() override {
        std::lock_guard<sys::Mutex> g(m_mutex);
        ++m_stops;
        return 0;
    }
    UInt32 ForceStop() override {
        std::lock_guard<sys::Mutex> g(m_mutex);
        ++m_forceStops;
        return 0;
    }
    UInt32 CheckExecutableMultiplex(UInt32* status) override {
        std::lock_guard<sys::Mutex> g(m_mutex);
        ++m_checks;
        *status = m_steps.empty() ? 1 : m_steps.front().checkStatus;
        // A step reporting 0 stays in the queue for Multiplex; any other status uses it up here.
        // With an empty queue the hook goes on reporting 1, input too short, so the filter keeps
        // polling until Script adds something.
        if (!m_steps.empty() && m_steps.front().checkStatus != 0) m_steps.pop_front();
        return 0;
    }
    UInt32 Multiplex(UInt32* end) override {
        std::lock_guard<sys::Mutex> g(m_mutex);
        // Reads the front without asking whether there is one: it relies on following a check that
        // reported 0, which left its step in place.
        Step s = m_steps.front();
        m_steps.pop_front();
        *end = s.end;
        return s.rc;
    }

private:
    sys::Mutex m_mutex;
    std::deque<Step> m_steps;
    UInt32 m_checks = 0;
    UInt32 m_stops = 0;
    UInt32 m_forceStops = 0;
};

class MuxTest : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("multiplex-base");
        mp_mux = new ScriptMux();
        // The events object is handed over as the callback's context. TearDown deletes the filter
        // before the fixture's members go, so no event can reach a destroyed m_events.
        mp_mux->SetCallback(0, &MovieWriterEvents::Receive, &m_events);
    }
    void TearDown() override { delete mp_mux; }
    // Polls every 10 ms for about 20 seconds at most, then reads the state once more, so a change
    // during the last nap still counts.
    bool WaitState(UInt32 state) {
        for (int i = 0; i < 2000 && mp_mux->GetState() != state; ++i) nap(10);
        return mp_mux->GetState() == state;
    }
    sys::AttachThread m_attached;
    MovieWriterEvents m_events;
    ScriptMux* mp_mux = nullptr;
};

TEST(MultiplexDumps, RecordingUnitAndVideoUnitListLines) {
    RuvTable::RuvInfo r{};
    r.firstRuv = 1;
    r.epuNum = 12;
    r.ruvSize = 6144;
    r.ruvTopAddress = 0x80001000;
    // 0x5 sets bits 0 and 2, which print as videoEndPts32 and videoEndDts32; the audio flag
    // between them stays 0.
    r.bits = 0x5;
    r.videoEndPts = 900900;
    // The type is printed in hexadecimal, the length in decimal and the times as eight hexadecimal
    // digits, so 0x0F00 appears as 00000F00.
    const BaseMultiplexMon::VideoUnit units[2] = {{0x1B, 1, 1500, 0x1000, 0x0F00}, {0x0F, 0, 23, 0x2000, 0x2000}};
    testing::internal::CaptureStdout();
    BaseMultiplexMon::PrintRuvInfo(7, r);
    BaseMultiplexMon::PrintVideoUnitList(units, 2);
    std::string out = testing::internal::GetCapturedStdout();
    const char* lines[] = {
        "--Multiplex RUV Info------------------------[         7]\r\n",
        " lastRuv                   : false\r\n",
        " firstRuv                  : true\r\n",
        " vobu(ep) Num              : 12\r\n",
        " ruvTopAddress             : 0x80001000\r\n",
        " videoEndPts32             : 1\r\n",
        " audioEndPts32             : 0\r\n",
        " videoEndDts32             : 1\r\n",
        " videoEndPts               : 900900\r\n",
        (" endScrBase                : 0\r\n"
         "----------------------------------------------------------\r\n"),
        "--Video Info----------------------------------------------\r\nNum : 2\r\n type unit   len      pts       dts\r\n",
        "   1B   01   1500 00001000 00000F00\r\n",
        "   0F   00     23 00002000 00002000\r\n",
    };
    for (const char* line : lines) EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
}

TEST_F(MuxTest, AStopWhileRunningIsAnsweredAfterTheEnd) {
    // Both steps report short input; after them the empty queue reports the same, so the filter
    // cannot reach an end by itself.
    mp_mux->Script({{1, 0, 0}, {1, 0, 0}});
    ASSERT_EQ(mp_mux->Control(BaseMultiplexFilter::CMD_MUX_RUN), 0u);
    ASSERT_TRUE(m_events.WaitFor(BaseMultiplexFilter::CMD_MUX_RUN, 1, kWait));
    EXPECT_EQ(m_events.Get(BaseMultiplexFilter::CMD_MUX_RUN, 0).word0, 0u);
    ASSERT_EQ(mp_mux->Control(BaseMultiplexFilter::CMD_MUX_STOP), 0u);
    nap(1000);
    EXPECT_EQ(m_events.Count(BaseMultiplexFilter::CMD_MUX_STOP), 0u) << "not before the input ends";
    // One second at one check per 100 ms makes about ten; the range from 9 to 12 leaves room for
    // the check at the start and for timing.
    EXPECT_GE(mp_mux->Checks(), 9u) << "a check every 100 ms while input is short";
    EXPECT_LE(mp_mux->Checks(), 12u);
    // The first step multiplexes and goes on, the second reports the end, and only then is the
    // waiting stop answered.
    mp_mux->Script({{0, 0, 0}, {0, 0, 1}});
    ASSERT_TRUE(m_events.WaitFor(BaseMultiplexFilter::CMD_MUX_STOP, 1, kWait));
    EXPECT_EQ(m_events.Get(BaseMultiplexFilter::CMD_MUX_STOP, 0).word0, 0u);
    EXPECT_EQ(mp_mux->Stops(), 1u);
    EXPECT_EQ(mp_mux->GetState(), BaseMultiplexFilter::ST_STOP);
}

TEST_F(MuxTest, TheInfoDumpShowsTheTargetsEventCallback) {
    testing::internal::CaptureStdout();
    BaseMultiplexMcmd::Info(0, nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    char hex[9];
    // The dump shows the low 32 bits of the address, so the pointer is cut to eight digits; the
    // ninth place in hex is for the terminator.
    MprUtil_UIntToHex(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(&MovieWriterEvents::Receive)), hex);
    EXPECT_NE(out.find(std::string("mp_callback          : 0x") + hex), std::string::npos) << out;
    EXPECT_NE(out.find("m_state              : ST_STOP"), std::string::npos) << out;
}

TEST_F(MuxTest, AHookErrorIsReportedAndRunIsRefusedUntilAStop) {
    // Status 0 lets Multiplex run, and its error code must reach the event unchanged.
    mp_mux->Script({{0, 0x5F770001, 0}});
    ASSERT_EQ(mp_mux->Control(BaseMultiplexFilter::CMD_MUX_RUN), 0u);
    ASSERT_TRUE(m_events.WaitFor(BaseMultiplexFilter::EVT_MUX_ERROR, 1, kWait));
    EXPECT_EQ(m_events.Get(BaseMultiplexFilter::EVT_MUX_ERROR, 0).word0, 0x5F770001u);
    // The state is polled because the error event by itself does not prove that the filter has
    // already changed state.
    ASSERT_TRUE(WaitState(BaseMultiplexFilter::ST_INTERNALSTOP));
    // Control still takes the command; the refusal is in the second RUN event, which is index 1.
    ASSERT_EQ(mp_mux->Control(BaseMultiplexFilter::CMD_MUX_RUN), 0u);
    ASSERT_TRUE(m_events.WaitFor(BaseMultiplexFilter::CMD_MUX_RUN, 2, kWait));
    EXPECT_EQ(m_events.Get(BaseMultiplexFilter::CMD_MUX_RUN, 1).word0, 0x5F000005u);
    ASSERT_EQ(mp_mux->Control(BaseMultiplexFilter::CMD_MUX_STOP), 0u);
    ASSERT_TRUE(m_events.WaitFor(BaseMultiplexFilter::CMD_MUX_STOP, 1, kWait));
    EXPECT_EQ(m_events.Get(BaseMultiplexFilter::CMD_MUX_STOP, 0).word0, 0u) << "answered at once";
    EXPECT_EQ(mp_mux->GetState(), BaseMultiplexFilter::ST_STOP);
    // The first stop cleared the error state, so a second one finds the filter already in ST_STOP
    // and is answered with an error code.
    ASSERT_EQ(mp_mux->Control(BaseMultiplexFilter::CMD_MUX_STOP), 0u);
    ASSERT_TRUE(m_events.WaitFor(BaseMultiplexFilter::CMD_MUX_STOP, 2, kWait));
    EXPECT_EQ(m_events.Get(BaseMultiplexFilter::CMD_MUX_STOP, 1).word0, 0x5F000007u);
}

TEST_F(MuxTest, BadValuesForceStopAndControlCodes) {
    // These codes are turned down by Control itself, through its return value, and not by an
    // event.
    EXPECT_EQ(mp_mux->Control(BaseMultiplexFilter::EVT_MUX_ERROR), 0x5F000002u);
    EXPECT_EQ(mp_mux->Control(BaseMultiplexFilter::CMD_MUX_NULL), 0x5F000002u);
    ASSERT_EQ(mp_mux->Control(BaseMultiplexFilter::CMD_MUX_FORCE_STOP), 0u);
    ASSERT_TRUE(m_events.WaitFor(BaseMultiplexFilter::CMD_MUX_FORCE_STOP, 1, kWait));
    EXPECT_EQ(m_events.Get(BaseMultiplexFilter::CMD_MUX_FORCE_STOP, 0).word0, 0u);
    EXPECT_EQ(mp_mux->ForceStops(), 0u) << "nothing to stop";
    // A check may report 0 or 1. With 7 the base stops with an error of its own, and since the
    // check used the step up, the queue is empty again.
    mp_mux->Script({{7, 0, 0}});
    ASSERT_EQ(mp_mux->Control(BaseMultiplexFilter::CMD_MUX_RUN), 0u);
    ASSERT_TRUE(m_events.WaitFor(BaseMultiplexFilter::EVT_MUX_ERROR, 1, kWait));
    EXPECT_EQ(m_events.Get(BaseMultiplexFilter::EVT_MUX_ERROR, 0).word0, 0x5F00000Cu);
    ASSERT_EQ(mp_mux->Control(BaseMultiplexFilter::CMD_MUX_FORCE_STOP), 0u);
    ASSERT_TRUE(m_events.WaitFor(BaseMultiplexFilter::CMD_MUX_FORCE_STOP, 2, kWait));
    // Unlike the first forced stop, this one follows a run that failed, so the ForceStop hook is
    // called, and the filter can be run again afterwards.
    EXPECT_EQ(mp_mux->ForceStops(), 1u);
    // The end value has just two meanings, 0 and 1; a 2 from Multiplex is reported with a code
    // different from that of the bad status.
    mp_mux->Script({{0, 0, 2}});
    ASSERT_EQ(mp_mux->Control(BaseMultiplexFilter::CMD_MUX_RUN), 0u);
    ASSERT_TRUE(m_events.WaitFor(BaseMultiplexFilter::EVT_MUX_ERROR, 2, kWait));
    EXPECT_EQ(m_events.Get(BaseMultiplexFilter::EVT_MUX_ERROR, 1).word0, 0x5F00000Bu);
}

}  // namespace multiplex_filter_test
