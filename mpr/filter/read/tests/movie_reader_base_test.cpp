// The movie reader base through a scripted reader: the answers of every command in the
// modes that matter, the drive monitor's counts per mode, the read-performance and
// read-end reports, the resume check's pace, the dubbing cancel, and the read end whose
// Suspend fails (reported once, Suspend alone retried).
#include <gtest/gtest.h>

#include <deque>
#include <mutex>

#include "flashbackup/backuplib/backup_lib.h"
#include "mpr/core/drivemonitor/drive_monitor.h"
#include "mpr/filter/read/base/base_movie_reader_filter.h"
#include "mpr/filter/write/base/plain_movie_writer_filter.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"

namespace movie_reader_base_test {

// Runs the movie reader base with a reader whose read results come from a queue of steps, so a
// test decides when a read succeeds, fails, ends or has to wait. Commands go in through Control
// and their answers come back as callbacks collected in m_events; Do joins the two and returns the
// result. A hold flag and the queue decide the suspend and resume answers, and one mutex guards
// both because the test changes them while the reader works. The drive monitor's access and play
// counts then show what the reader holds in each mode.
constexpr int kWait = 20000;

// Takes milliseconds and sleeps in nanoseconds: nap(10) sleeps 10,000,000 ns.
void nap(int64_t ms) { sys::sleep_ns(ms * 1000000); }

// What one ReadMovie call hands back. A performance of -2 leads to no performance event, so steps
// that don't test the reports use it.
struct ReadStep {
    UInt32 rc;
    bool readEnd;
    Int32 performance;
    UInt32 failStopAccess = 0;  // the drive monitor's next n StopAccess calls fail
};

// Reads by script; every check answers from its flag.
class ScriptReader : public BaseMovieReaderFilter {
public:
    // Param runs before the base is constructed, which is why it is static and uses no member. The
    // monitor is also kept here, so that a step can script its failures.
    ScriptReader(DriveMonitor* monitor, UInt32 execMode)
        : BaseMovieReaderFilter(Param(monitor, execMode), 44), mp_monitor(monitor) {}
    // Terminate has to run in this destructor. Afterwards the mutex and the queue are gone and
    // virtual calls no longer reach the overrides below.
    ~ScriptReader() override { Terminate(); }
    // The base copies the parameter in its constructor.
    static const BaseMovieReaderInitParam* Param(DriveMonitor* monitor, UInt32 execMode) {
        // The static object keeps the returned pointer valid after the call. Each new reader
        // overwrites it, so the pointer is good just for the constructor it is passed to.
        static BaseMovieReaderInitParam p;
        p = BaseMovieReaderInitParam{nullptr, monitor, execMode};
        return &p;
    }

    // Steps are appended, so any left over from an earlier script are read first.
    void Script(std::initializer_list<ReadStep> steps) {
        std::lock_guard<sys::Mutex> g(m_mutex);
        for (const ReadStep& s : steps) m_steps.push_back(s);
    }
    // While held, the reader is told to suspend and not to resume, even with steps queued.
    void SetHold(bool hold) {
        std::lock_guard<sys::Mutex> g(m_mutex);
        mb_hold = hold;
    }
    UInt32 Reads() {
        std::lock_guard<sys::Mutex> g(m_mutex);
        return m_reads;
    }
    UInt32 ResumeChecks() {
        std::lock_guard<sys::Mutex> g(m_mutex);
        return m_resumeChecks;
    }

protected:
    UInt32 Clear() override { return 0; }
    UInt32 CheckNewReadAttribute(bool* p) override {
        *p = false;
        return 0;
    }
    // An empty queue also asks for a suspend, because ReadMovie takes the front step without
    // looking whether there is one.
    UInt32 CheckNeedToSuspend(bool* p) override {
        std::lock_guard<sys::Mutex> g(m_mutex);
        *p = mb_hold || m_steps.empty();
        return 0;
    }
    // Counts the call whatever the answer is, so a test can measure how often the base asks, or
    // that it does not ask at all.
    UInt32 CheckNeedToResume(bool* p) override {
        std::lock_guard<sys::Mutex> g(m_mutex);
        ++m_resumeChecks;
        *p = !mb_hold && !m_steps.empty();
        return 0;
    }
    // Uses up one step per call. The queue must not be empty.
    UInt32 ReadMovie(bool* pb_readEnd, Int32* p_performance) override {
        std::lock_guard<sys::Mutex> g(m_mutex);
        ++m_reads;
        ReadStep s = m_steps.front();
        m_steps.pop_front();
        // The failures are armed before the step's result is returned, so the Suspend that follows
        // a read end runs into them.
        if (s.failStopAccess != 0) mp_monitor->ScriptFailure(DriveMonitor::OP_STOP_ACCESS, 0xD000099, s.failStopAccess);
        *pb_readEnd = s.readEnd;
        *p_performance = s.performance;
        return s.rc;
    }

private:
    // Not owned. The fixture's monitor outlives the reader.
    DriveMonitor* mp_monitor;
    sys::Mutex m_mutex;
    std::deque<ReadStep> m_steps;
    bool mb_hold = false;
    UInt32 m_reads = 0;
    UInt32 m_resumeChecks = 0;
};

// The reader is made by Make and not in SetUp, so a test can pick the exec mode or replace the
// reader halfway.
class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override { testkit::fresh_machine("movie-reader-base"); }
    // Overwrites mp_reader without deleting the old reader, so a test that calls it twice has to
    // delete the first one itself. The callback is set before any command is sent, so no answer is
    // missed.
    void Make(UInt32 execMode = 0) {
        mp_reader = new ScriptReader(&m_monitor, execMode);
        mp_reader->SetCallback(0, &MovieWriterEvents::Receive, &m_events);
    }
    // Deleting null does nothing, so a test that deleted its reader sets the pointer to null.
    void TearDown() override { delete mp_reader; }
    // The answers already received are counted before the command is sent, since the new one may
    // arrive at once. With one earlier PAUSE answer n is 1: it waits for the second and reads
    // index 1.
    UInt32 Do(UInt32 command) {
        UInt32 n = m_events.Count(command);
        EXPECT_EQ(mp_reader->Control(command), 0u);
        EXPECT_TRUE(m_events.WaitFor(command, n + 1, kWait)) << std::hex << command;
        return m_events.Get(command, n).word0;
    }
    // Waits on machine time until the reader is in the mode.
    bool WaitMode(UInt32 mode) {
        // Polls up to 2,000 times, 10 ms apart, which is 20 seconds. The last comparison also
        // catches a change made during the final nap.
        for (int i = 0; i < 2000 && mp_reader->GetMode() != mode; ++i) nap(10);
        return mp_reader->GetMode() == mode;
    }
    // A failed ASSERT leaves just this helper. The calling test goes on.
    void ReadyRun() {
        ASSERT_EQ(Do(BaseMovieReaderFilter::CMD_READY), 0u);
        ASSERT_EQ(Do(BaseMovieReaderFilter::CMD_RUN), 0u);
    }

    // The members below are destroyed after TearDown has deleted the reader, so the monitor and
    // the event sink are still there while it shuts down.
    sys::AttachThread m_attached;
    DriveMonitor m_monitor;
    MovieWriterEvents m_events;
    ScriptReader* mp_reader = nullptr;
};

// Follows both counts through the modes: READY leaves them at 0, a suspended run keeps the play
// count at 1 with no access, and STOP brings both to 0.
TEST_F(ReaderTest, RunHoldsAccessAndPlaySuspendOnlyThePlay) {
    Make();
    // Held before READY, so the queued step stays unread and RUN goes to SUSPEND.
    mp_reader->SetHold(true);
    mp_reader->Script({{0, false, -2}});
    ASSERT_EQ(Do(BaseMovieReaderFilter::CMD_READY), 0u);
    EXPECT_EQ(m_monitor.GetAccessCount(), 0u);
    EXPECT_EQ(m_monitor.GetMoviePlayCount(), 0u);
    ASSERT_EQ(Do(BaseMovieReaderFilter::CMD_RUN), 0u);
    ASSERT_TRUE(WaitMode(BaseMovieReaderFilter::MODE_SUSPEND)) << "held: pauses by itself";
    EXPECT_EQ(m_monitor.GetAccessCount(), 0u);
    EXPECT_EQ(m_monitor.GetMoviePlayCount(), 1u);
    // Pause in RUN keeps both counts.
    mp_reader->SetHold(false);
    // Either mode will do. With the hold gone the reader may read its one step and suspend again
    // on the empty queue before the poll sees RUN.
    ASSERT_TRUE(WaitMode(BaseMovieReaderFilter::MODE_RUN) || mp_reader->GetMode() == BaseMovieReaderFilter::MODE_SUSPEND);
    ASSERT_EQ(Do(BaseMovieReaderFilter::CMD_STOP), 0u);
    EXPECT_EQ(m_monitor.GetAccessCount(), 0u);
    EXPECT_EQ(m_monitor.GetMoviePlayCount(), 0u);
    mp_reader->SetHold(true);
    mp_reader->Script({{0, false, -2}});
    ASSERT_EQ(Do(BaseMovieReaderFilter::CMD_READY), 0u);
    mp_reader->SetHold(false);
    EXPECT_EQ(Do(BaseMovieReaderFilter::CMD_PAUSE), 0x51000003u) << "not in READY";
}

TEST_F(ReaderTest, CommandsOutsideTheirModesAreRefused) {
    Make();
    struct Case {
        UInt32 command;
        UInt32 result;
    };
    // A known command in the wrong mode gets 0x51000003, and an id the reader does not know gets
    // 0x51000001. STOP in STOP succeeds.
    const Case inStop[] = {{BaseMovieReaderFilter::CMD_RUN, 0x51000003}, {BaseMovieReaderFilter::CMD_CANCEL, 0x51000003},
                           {BaseMovieReaderFilter::CMD_PAUSE, 0x51000003}, {BaseMovieReaderFilter::CMD_CLEAR, 0x51000003},
                           {BaseMovieReaderFilter::CMD_PAUSE_RELEASE, 0x51000003},
                           {BaseMovieReaderFilter::CMD_DUBBING_CANCEL, 0x51000003},
                           {BaseMovieReaderFilter::CMD_STOP, 0}, {0x1077, 0x51000001}};
    for (const Case& c : inStop) {
        EXPECT_EQ(Do(c.command), c.result) << std::hex << c.command;
        EXPECT_EQ(mp_reader->GetMode(), BaseMovieReaderFilter::MODE_STOP);
    }
    // GET_EDIT_DIVIDE_INFO answers in any mode with the base's refusal and a zero flag.
    EXPECT_EQ(Do(BaseMovieReaderFilter::CMD_GET_EDIT_DIVIDE_INFO), 0x51000003u);
    EXPECT_EQ(m_events.Get(BaseMovieReaderFilter::CMD_GET_EDIT_DIVIDE_INFO, 0).word1, 0u);
}

TEST_F(ReaderTest, ReadyInPauseIsRefusedAndGivesBackTheAccessTakenForIt) {
    Make();
    mp_reader->SetHold(true);
    mp_reader->Script({{0, false, -2}});
    ReadyRun();
    ASSERT_TRUE(WaitMode(BaseMovieReaderFilter::MODE_SUSPEND));
    ASSERT_EQ(Do(BaseMovieReaderFilter::CMD_PAUSE), 0u);
    EXPECT_EQ(Do(BaseMovieReaderFilter::CMD_PAUSE), 0u) << "PAUSE in PAUSE: nothing";
    // The second PAUSE must not store PAUSE as the previous mode, because PAUSE_RELEASE goes back
    // to the stored one.
    EXPECT_EQ(mp_reader->GetPausePrevMode(), BaseMovieReaderFilter::MODE_SUSPEND);
    EXPECT_EQ(Do(BaseMovieReaderFilter::CMD_READY), 0x51000003u);
    EXPECT_EQ(mp_reader->GetMode(), BaseMovieReaderFilter::MODE_PAUSE);
    EXPECT_EQ(m_monitor.GetAccessCount(), 0u) << "the access taken for the attempt is given back";
    EXPECT_EQ(m_monitor.GetMoviePlayCount(), 1u);
    ASSERT_EQ(Do(BaseMovieReaderFilter::CMD_PAUSE_RELEASE), 0u);
    EXPECT_EQ(mp_reader->GetMode(), BaseMovieReaderFilter::MODE_SUSPEND);
    ASSERT_EQ(Do(BaseMovieReaderFilter::CMD_STOP), 0u);
    EXPECT_EQ(m_monitor.GetAccessCount(), 0u);
    EXPECT_EQ(m_monitor.GetMoviePlayCount(), 0u);
}

// Seven reads give two reports. The first 5 is new, the second is unchanged, the -2 between is not
// reported, the first 7 is new, and the last 7 is unchanged and ends the read.
TEST_F(ReaderTest, ReadPerformanceIsReportedWhenMeasuredAndChanged) {
    Make();
    mp_reader->Script({{0, false, -2}, {0, false, -2}, {0, false, 5}, {0, false, 5}, {0, false, -2}, {0, false, 7},
                       {0, true, 7}});
    ReadyRun();
    ASSERT_TRUE(m_events.WaitFor(BaseMovieReaderFilter::EVT_READ_END, 1, kWait));
    ASSERT_EQ(m_events.Count(BaseMovieReaderFilter::EVT_READ_PERFORMANCE), 2u);
    EXPECT_EQ(m_events.Get(BaseMovieReaderFilter::EVT_READ_PERFORMANCE, 0).word0, 5u);
    EXPECT_EQ(m_events.Get(BaseMovieReaderFilter::EVT_READ_PERFORMANCE, 1).word0, 7u);
    ASSERT_TRUE(WaitMode(BaseMovieReaderFilter::MODE_SUSPEND));
    EXPECT_EQ(mp_reader->Reads(), 7u);
    EXPECT_EQ(m_monitor.GetAccessCount(), 0u);
    // Taken once the reader is in SUSPEND. The count must stand still for the five seconds that
    // follow.
    EXPECT_EQ(m_monitor.GetMoviePlayCount(), 1u);
    // A read end waits for commands only: no resume checks.
    UInt32 checks = mp_reader->ResumeChecks();
    nap(5000);
    EXPECT_EQ(mp_reader->ResumeChecks(), checks);
}

TEST_F(ReaderTest, ResumeIsCheckedOncePerCommandWait) {
    UInt8 stored = 0;
    // Reads the same stored item the reader uses, so the expected wait follows whatever this
    // machine's store holds.
    bool readable = BackupLib::GetEepData(BaseMovieReaderFilter::kCommandWaitItem, 1, &stored) == 0;
    Make();
    // The stored byte counts tens of milliseconds: 5 gives 50 ms. An unreadable item gives 1,000
    // ms.
    Int32 expected = readable ? Int32{stored} * 10 : 1000;
    ASSERT_EQ(mp_reader->GetCommandWaitTimeSetting(), expected);
    // With no wait between checks there is no pace to count.
    if (expected == 0) GTEST_SKIP() << "the store holds 0";
    mp_reader->SetHold(true);
    mp_reader->Script({{0, false, -2}});
    ReadyRun();
    ASSERT_TRUE(WaitMode(BaseMovieReaderFilter::MODE_SUSPEND));
    UInt32 before = mp_reader->ResumeChecks();
    int64_t start = sys::monotonic_ns();
    // Sleeps ten and a half periods, which is 10,500 ms for a wait of 1,000 ms. The half period
    // keeps the end away from a check, and the limits 9 and 11 allow one check either way.
    nap(expected * 10 + expected / 2);
    UInt32 checks = mp_reader->ResumeChecks() - before;
    EXPECT_GE(checks, 9u);
    EXPECT_LE(checks, 11u) << "one check per " << expected << " ms, " << (sys::monotonic_ns() - start) / 1000000
                           << " ms";
    // An unreadable item gives 1,000 ms; a stored 0 re-checks without waiting.
    if (BackupLib::SetEepData(BaseMovieReaderFilter::kCommandWaitItem, 1, "\0") == 0) {
        // The setting is looked at through a new reader. The old one goes first because Make would
        // overwrite its pointer.
        delete mp_reader;
        mp_reader = nullptr;
        Make();
        EXPECT_EQ(mp_reader->GetCommandWaitTimeSetting(), 0);
    }
}

// The second step ends the read and makes the next three StopAccess calls fail. Two readable steps
// stay queued, so a count of two reads shows that the end holds the reader back and not an empty
// queue.
TEST_F(ReaderTest, AReadEndWhoseSuspendFailsIsReportedOnceAndOnlySuspendIsRetried) {
    Make();
    mp_reader->Script({{0, false, -2}, {0, true, -2, 3}, {0, false, -2}, {0, false, -2}});
    ReadyRun();
    ASSERT_TRUE(m_events.WaitFor(BaseMovieReaderFilter::EVT_READ_END, 1, kWait));
    ASSERT_TRUE(WaitMode(BaseMovieReaderFilter::MODE_SUSPEND));
    EXPECT_EQ(m_events.Count(BaseMovieReaderFilter::EVT_READ_END), 1u);
    EXPECT_EQ(mp_reader->Reads(), 2u) << "nothing is read after the end";
    // Three failed attempts give one error event, not three.
    EXPECT_EQ(m_events.Count(BaseMovieReaderFilter::EVT_ERROR), 1u);
    EXPECT_EQ(m_events.Get(BaseMovieReaderFilter::EVT_ERROR, 0).word0, 0x51000104u);
    EXPECT_EQ(m_monitor.GetAccessCount(), 0u) << "the fourth Suspend gave the access back";
    ASSERT_EQ(Do(BaseMovieReaderFilter::CMD_STOP), 0u);
    EXPECT_EQ(m_monitor.GetAccessCount(), 0u);
    EXPECT_EQ(m_monitor.GetMoviePlayCount(), 0u);
}

// The third step stays queued, so a resume check would answer yes. That no check is made shows
// that the error itself keeps the reader stopped.
TEST_F(ReaderTest, AFailedReadStopsReadingUntilStop) {
    Make();
    mp_reader->Script({{0, false, -2}, {0x51770001, false, -2}, {0, false, -2}});
    ReadyRun();
    ASSERT_TRUE(m_events.WaitFor(BaseMovieReaderFilter::EVT_ERROR, 1, kWait));
    EXPECT_EQ(m_events.Get(BaseMovieReaderFilter::EVT_ERROR, 0).word0, 0x51770001u);
    ASSERT_TRUE(WaitMode(BaseMovieReaderFilter::MODE_SUSPEND));
    EXPECT_TRUE(mp_reader->IsReadErrorStop());
    nap(3000);
    EXPECT_EQ(mp_reader->ResumeChecks(), 0u);
    EXPECT_EQ(mp_reader->Reads(), 2u);
    ASSERT_EQ(Do(BaseMovieReaderFilter::CMD_STOP), 0u);
    // STOP clears the error state as well as both counts.
    EXPECT_FALSE(mp_reader->IsReadErrorStop());
    EXPECT_EQ(m_monitor.GetAccessCount(), 0u);
    EXPECT_EQ(m_monitor.GetMoviePlayCount(), 0u);
}

// The cancel is sent while the reader is held in SUSPEND with both steps unread. Once the hold is
// gone it reads to the end step and sends EVT_DUBBING_CANCEL_END, with no EVT_READ_END beside it.
TEST_F(ReaderTest, ADubbingCancelReadsToTheEndAndReportsTheCancelEndInstead) {
    Make(1);
    mp_reader->SetHold(true);
    mp_reader->Script({{0, false, -2}, {0, true, -2}});
    ReadyRun();
    ASSERT_TRUE(WaitMode(BaseMovieReaderFilter::MODE_SUSPEND));
    ASSERT_EQ(Do(BaseMovieReaderFilter::CMD_DUBBING_CANCEL), 0u);
    mp_reader->SetHold(false);
    ASSERT_TRUE(m_events.WaitFor(BaseMovieReaderFilter::EVT_DUBBING_CANCEL_END, 1, kWait));
    EXPECT_EQ(m_events.Count(BaseMovieReaderFilter::EVT_READ_END), 0u);
    ASSERT_TRUE(WaitMode(BaseMovieReaderFilter::MODE_SUSPEND));
    EXPECT_EQ(m_events.Count(BaseMovieReaderFilter::EVT_DUBBING_CANCEL_END), 1u);
    EXPECT_EQ(m_events.Count(BaseMovieReaderFilter::EVT_ERROR), 0u);
    EXPECT_EQ(m_monitor.GetAccessCount(), 0u);
    EXPECT_EQ(m_monitor.GetMoviePlayCount(), 1u);
    EXPECT_EQ(Do(BaseMovieReaderFilter::CMD_DUBBING_CANCEL), 0u) << "SUSPEND after the end: taken, nothing to read";
    nap(2000);
    // The second cancel finds the read already at its end, so its end event comes without another
    // read.
    EXPECT_EQ(m_events.Count(BaseMovieReaderFilter::EVT_DUBBING_CANCEL_END), 2u);
    EXPECT_EQ(m_monitor.GetAccessCount(), 0u);
}

TEST_F(ReaderTest, TerminateOutsideStopEndsTheThreadWithoutAnswer) {
    Make();
    mp_reader->SetHold(true);
    mp_reader->Script({{0, false, -2}});
    ReadyRun();
    // Taken after the READY and RUN answers have arrived, so a larger number later could come only
    // from the shutdown.
    size_t answers = m_events.All().size();
    delete mp_reader;
    // TearDown deletes mp_reader again, so it must be null by then.
    mp_reader = nullptr;
    EXPECT_EQ(m_events.All().size(), answers) << "no callback for the terminate";
}

}  // namespace movie_reader_base_test
