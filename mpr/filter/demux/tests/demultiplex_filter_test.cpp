// The demultiplexer base through a scripted demultiplexer: the phase cycle, a check that
// answers "not yet" retried every 100 ms while commands are taken, completion, the error
// stop with its delay and the codes refused.
#include <gtest/gtest.h>

#include <deque>
#include <mutex>

#include "mpr/filter/demux/base/base_demultiplex_filter.h"
#include "mpr/filter/write/base/plain_movie_writer_filter.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"

namespace demultiplex_filter_test {

constexpr int kWait = 20000;

void nap(int64_t ms) { sys::sleep_ns(ms * 1000000); }

// The checks and steps run on the filter's thread while the test scripts and reads them from its
// own, so the mutex guards the script and all counters.
class ScriptDmx : public BaseDemultiplexFilter {
public:
    explicit ScriptDmx(bool delay) : BaseDemultiplexFilter(44) { mb_errorReportDelay = delay; }
    // Terminate is called here and not left to the base destructor: by then the overrides and the
    // members they lock would already be gone.
    ~ScriptDmx() override { Terminate(); }
    // Statuses answered by the checks in the order asked: the phase letter and the status.
    void Script(std::initializer_list<Int32> setInfoStatuses) {
        std::lock_guard<sys::Mutex> g(m_mutex);
        for (Int32 s : setInfoStatuses) m_setInfo.push_back(s);
    }
    // This status stays in force until it is changed, unlike the set-info statuses, of which each
    // check uses up one.
    void SetDmxStatus(Int32 s) {
        std::lock_guard<sys::Mutex> g(m_mutex);
        m_dmxStatus = s;
    }
    UInt32 DmxChecks() {
        std::lock_guard<sys::Mutex> g(m_mutex);
        return m_dmxChecks;
    }
    UInt32 Cycles() {
        std::lock_guard<sys::Mutex> g(m_mutex);
        return m_cycles;
    }
    UInt32 Stops() {
        std::lock_guard<sys::Mutex> g(m_mutex);
        return m_stops;
    }

protected:
    UInt32 Run() override { return 0; }
    UInt32 Stop() override {
        std::lock_guard<sys::Mutex> g(m_mutex);
        ++m_stops;
        return 0;
    }
    UInt32 CheckExecutableDemultiplex(Int32* status) override {
        std::lock_guard<sys::Mutex> g(m_mutex);
        ++m_dmxChecks;
        *status = m_dmxStatus;
        return 0;
    }
    UInt32 demultiplex() override { return 0; }
    UInt32 CheckExecutableXfer(Int32* status) override {
        *status = STATUS_RUN;
        return 0;
    }
    UInt32 Xfer() override { return 0; }
    UInt32 CheckExecutableSetInfo(Int32* status) override {
        std::lock_guard<sys::Mutex> g(m_mutex);
        *status = m_setInfo.empty() ? STATUS_RUN : m_setInfo.front();
        // Each check takes one scripted status. Once the script is used up the answer is
        // STATUS_RUN, so the cycle goes on until a command stops it.
        if (!m_setInfo.empty()) m_setInfo.pop_front();
        return 0;
    }
    UInt32 SetInfo() override {
        std::lock_guard<sys::Mutex> g(m_mutex);
        // Counts executed steps, not checks, so a status that skips or fails the step leaves it
        // unchanged.
        ++m_cycles;
        return 0;
    }

private:
    sys::Mutex m_mutex;
    std::deque<Int32> m_setInfo;
    Int32 m_dmxStatus = STATUS_RUN;
    UInt32 m_dmxChecks = 0;
    UInt32 m_cycles = 0;
    UInt32 m_stops = 0;
};

class DmxTest : public ::testing::Test {
protected:
    void SetUp() override { testkit::fresh_machine("demultiplex-base"); }
    void Make(bool delay) {
        mp_dmx = new ScriptDmx(delay);
        mp_dmx->SetCallback(0, &MovieWriterEvents::Receive, &m_events);
    }
    void TearDown() override { delete mp_dmx; }
    UInt32 Do(UInt32 command) {
        // The count is taken before the command is sent, so event n is the answer to this call and
        // not to an earlier one. A second run command, for example, has n = 1, waits for two
        // events and reads the one at index 1.
        UInt32 n = m_events.Count(command);
        EXPECT_EQ(mp_dmx->Control(command), 0u);
        EXPECT_TRUE(m_events.WaitFor(command, n + 1, kWait));
        return m_events.Get(command, n).word0;
    }
    sys::AttachThread m_attached;
    MovieWriterEvents m_events;
    ScriptDmx* mp_dmx = nullptr;
};

TEST_F(DmxTest, ANotYetCheckIsRetriedEvery100MsAndCommandsAreTaken) {
    Make(true);
    // Set before the run command, so that even the first check answers "not yet".
    mp_dmx->SetDmxStatus(BaseDemultiplexFilter::STATUS_NOT_YET);
    ASSERT_EQ(Do(BaseDemultiplexFilter::CMD_DMX_RUN), 0u);
    int64_t start = sys::monotonic_ns();
    nap(1000);
    UInt32 checks = mp_dmx->DmxChecks();
    // One second at 100 ms gives about ten checks; the bounds leave room for the first immediate
    // check and for scheduling.
    EXPECT_GE(checks, 9u);
    EXPECT_LE(checks, 12u) << (sys::monotonic_ns() - start) / 1000000 << " ms";
    // Control accepts the command and returns 0. The refusal arrives as the result word of the
    // command's event.
    EXPECT_EQ(Do(BaseDemultiplexFilter::CMD_DMX_RUN), 0x5b000005u) << "taken while waiting, running already";
    EXPECT_EQ(mp_dmx->GetState(), BaseDemultiplexFilter::ST_DMX);
    ASSERT_EQ(Do(BaseDemultiplexFilter::CMD_DMX_STOP), 0u);
    EXPECT_EQ(mp_dmx->Stops(), 1u);
    EXPECT_EQ(Do(BaseDemultiplexFilter::CMD_DMX_STOP), 0u) << "stopped: nothing";
    EXPECT_EQ(mp_dmx->Stops(), 1u);
}

TEST_F(DmxTest, ABadSetInfoStatusStopsWithErrorZeroAfterTheDelay) {
    Make(true);
    // The first status lets one set-info step run. The second, 7, is no known status and ends the
    // cycle before another step, hence one cycle below.
    mp_dmx->Script({BaseDemultiplexFilter::STATUS_RUN, 7});
    int64_t start = sys::monotonic_ns();
    ASSERT_EQ(Do(BaseDemultiplexFilter::CMD_DMX_RUN), 0u);
    ASSERT_TRUE(m_events.WaitFor(BaseDemultiplexFilter::EVT_DMX_STOP_ERROR, 1, kWait));
    EXPECT_GE(sys::monotonic_ns() - start, 1000000000) << "one second after the failure";
    // The error word is 0 because the check itself returned 0; only its status was bad.
    EXPECT_EQ(m_events.Get(BaseDemultiplexFilter::EVT_DMX_STOP_ERROR, 0).word0, 0u);
    EXPECT_EQ(mp_dmx->Cycles(), 1u);
    // The event can arrive before the state has changed, so the state is polled for up to a
    // second.
    for (int i = 0; i < 100 && mp_dmx->GetState() != BaseDemultiplexFilter::ST_STOP; ++i) nap(10);
    EXPECT_EQ(mp_dmx->GetState(), BaseDemultiplexFilter::ST_STOP);
    EXPECT_EQ(mp_dmx->Stops(), 1u);
}

TEST_F(DmxTest, CompletionStopsAndReportsAndBadCodesAreRefused) {
    Make(false);
    // An event code is not a command: Control refuses it directly, with no event to wait for.
    EXPECT_EQ(mp_dmx->Control(BaseDemultiplexFilter::EVT_DMX_COMPLETE), 0x5b000002u);
    // The run status gives the first set-info step, the skip status gives none, and the complete
    // status gives one last step before the stop: two cycles from three checks.
    mp_dmx->Script({BaseDemultiplexFilter::STATUS_RUN, BaseDemultiplexFilter::STATUS_SKIP,
                    BaseDemultiplexFilter::STATUS_COMPLETE});
    ASSERT_EQ(Do(BaseDemultiplexFilter::CMD_DMX_RUN), 0u);
    ASSERT_TRUE(m_events.WaitFor(BaseDemultiplexFilter::EVT_DMX_COMPLETE, 1, kWait));
    EXPECT_EQ(mp_dmx->Cycles(), 2u) << "one set-info step and the final one";
    EXPECT_EQ(m_events.Count(BaseDemultiplexFilter::EVT_DMX_STOP_ERROR), 0u);
    // Read without polling, so Stop must have run before completion is reported.
    EXPECT_EQ(mp_dmx->Stops(), 1u);
    // With the script used up this run would never end by itself; deleting the filter in TearDown
    // ends it.
    EXPECT_EQ(Do(BaseDemultiplexFilter::CMD_DMX_RUN), 0u) << "a stopped demultiplexer runs again";
}

}  // namespace demultiplex_filter_test
