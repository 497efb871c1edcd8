// The level gauge's settings and calibration, and GPS control's finalisation and steps.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/core/cmn.h"
#include "app/sys/sys_gps.h"
#include "app/sys/sys_level.h"
#include "app/sys/sys_tasks.h"
#include "app/sys/tests/sys_task_fixture.h"
#include "platform/bkup/bkup.h"
#include "platform/gps/gps.h"
#include "platform/osal/osal.h"

namespace {

std::atomic<int> g_gps_calls{0};
std::atomic<int> g_gps_module{0};
int32_t done(int32_t module) {
    g_gps_calls++;
    g_gps_module = module;
    return 7;
}

// Real time: a task that never waits keeps the turn, and virtual time with it, so a case
// whose task spins would hang for ever. This host thread, outside the machine, makes the
// mailboxes again after `limit` (the spinning task then waits in its receive and the case
// goes on) and tells the case that it had to.
class MailboxGuard {
public:
    explicit MailboxGuard(std::chrono::seconds limit)
        : thread_([this, limit] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!cond_.wait_for(lock, limit, [this] { return done_; })) {
                  fired_ = true;
                  CMN_CreateOsalObjects();
              }
          }) {}
    ~MailboxGuard() { finish(); }
    MailboxGuard(const MailboxGuard&) = delete;
    MailboxGuard& operator=(const MailboxGuard&) = delete;

    // Stops the guard; whether it had to make the mailboxes again.
    bool finish() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        cond_.notify_all();
        if (thread_.joinable()) thread_.join();
        return fired_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cond_;
    bool done_ = false;
    bool fired_ = false;
    std::thread thread_;
};

class LevelGps : public ::testing::Test {
protected:
    void SetUp() override {
        systest::start_machine("levelgps");
        ASSERT_EQ(Bkup_init(), 0);
        ASSERT_EQ(Bkup_start(), 0);
        LEVEL_ResetSettings();
        gps_host_reset();
        g_gps_calls = 0;
        g_gps_module = 0;
    }
    // The tasks a case started end with its machine: none of them runs on into the next case.
    void TearDown() override { testkit::end_machine(); }
    sys::AttachThread attach_;
};

TEST_F(LevelGps, TheHostSetsTheSensor) {
    EXPECT_EQ(LEVEL_VarselSet(0, 0x21, 0x8401, 1, 6, nullptr), 0);
    EXPECT_EQ(LEVEL_GetSettings().period_us, 200000u);
    EXPECT_EQ(LEVEL_GetSettings().average, 0) << "unchanged";
    LEVEL_VarselSet(0, 0x21, 0x8401, 1, 9, nullptr);
    EXPECT_EQ(LEVEL_GetSettings().period_us, 100000u);
    LEVEL_VarselSet(0, 0x21, 0x8402, 1, 0, nullptr);
    EXPECT_EQ(LEVEL_GetSettings().average, 1);
    LEVEL_VarselSet(0, 0x21, 0x8402, 1, 4, nullptr);
    EXPECT_EQ(LEVEL_GetSettings().average, 4);
    LEVEL_VarselSet(0, 0x21, 0x8400, 1, 5, nullptr);
    EXPECT_EQ(LEVEL_GetSettings().range, 12);
    LEVEL_VarselSet(0, 0x21, 0x8400, 1, 4, nullptr);
    EXPECT_EQ(LEVEL_GetSettings().range, 11);
    LEVEL_VarselSet(0, 0x22, 0x8400, 1, 1, nullptr);
    EXPECT_EQ(LEVEL_GetSettings().range, 11) << "another page is ignored";
}

TEST_F(LevelGps, CalibrationStoresTheAngleOfTheReference) {
    // R0 = 1000, R1 = 500, R2 = 0 (low byte, high byte).
    for (auto [item, v] : {std::pair{0x130C00u, 0xE8u}, {0x130D00u, 0x03u}, {0x130E00u, 0xF4u}, {0x130F00u, 0x01u},
                           {0x131000u, 0u}, {0x131100u, 0u}}) {
        ASSERT_EQ(Bkup_write(item, v), 0);
    }
    LEVEL_SetAverage(0x0102, 0, -1);
    EXPECT_EQ(LEVEL_VarselCalib(0, 0x21, 0x8420, 1, 1, nullptr), 0);
    EXPECT_EQ(Bkup_read(0x131200), 0x67);
    EXPECT_EQ(Bkup_read(0x131300), 0xC5);
    EXPECT_EQ(Bkup_read(0x130000), 0x01);
    EXPECT_EQ(Bkup_read(0x130100), 0x02);
    EXPECT_EQ(Bkup_read(0x130800), 0xF6) << "y - 2560";
    EXPECT_EQ(Bkup_read(0x130900), 0x00);
    EXPECT_EQ(Bkup_read(0x130A00), 0xFF);
    EXPECT_EQ(Bkup_read(0x130B00), 0xFF);
    // Set 2 lies 0x2000 higher; its reference is all 0: atan2(0, 0) is 0.
    EXPECT_EQ(LEVEL_VarselCalib(0, 0x21, 0x8420, 1, 2, nullptr), 0);
    EXPECT_EQ(Bkup_read(0x132000), 0x01);
    EXPECT_EQ(Bkup_read(0x133200), 0);
    EXPECT_EQ(LEVEL_VarselCalib(0, 0x21, 0x8421, 1, 1, nullptr), 0);
}

TEST_F(LevelGps, TheirSequenceStepsCompleteAtOnce) {
    EXPECT_EQ(LEVEL_ReqResume(done), 7);
    EXPECT_EQ(g_gps_module.load(), 43);
    LEVEL_ReqPreOff(done);
    LEVEL_ReqPreOffCancel(done);
    LEVEL_ReqOff(done);
    EXPECT_EQ(g_gps_calls.load(), 4);
    EXPECT_EQ(LEVEL_ReqOff(nullptr), 0);
    EXPECT_EQ(GPS_ReqPreOff(done), 7);
    EXPECT_EQ(g_gps_module.load(), 42);
    GPS_ReqPreOffCancel(done);
    GPS_ReqOff(done);
    GPS_ReqResume(done);
    EXPECT_EQ(g_gps_calls.load(), 8);
    EXPECT_EQ(GPS_StartStep(5), 5);
}

TEST_F(LevelGps, FinalisingWithoutAReceiverCompletesAtOnce) {
    systest::run_task(tsk_gps);
    systest::settle();
    ASSERT_EQ(GPS_ReqFinalize(done), 0);
    systest::settle();
    EXPECT_EQ(g_gps_calls.load(), 1);
    EXPECT_EQ(g_gps_module.load(), 42);
}

TEST_F(LevelGps, ARunningReceiverCompletesWhenItHasPoweredDown) {
    systest::run_task(tsk_gps);
    systest::settle();
    gps_host_fix(GpsFix{355000000, 1395000000, 4000, 1500000000, 7});
    ASSERT_EQ(GPS_ReqFinalize(done), 0);
    systest::settle(GPS_FINALIZE_NS / 2);
    EXPECT_EQ(g_gps_calls.load(), 0);
    systest::settle(GPS_FINALIZE_NS);
    EXPECT_EQ(g_gps_calls.load(), 1);
    EXPECT_FALSE(gps_running());
}

// A receive that fails (the mailboxes gone, as at a machine's end) is tried again only after a
// pause, so virtual time and the tasks below go on; once the mailbox is back the task serves
// it again.
TEST_F(LevelGps, AFailedReceivePausesTheGpsTaskUntilItsMailboxIsBack) {
    systest::run_task(tsk_gps);
    systest::settle();
    MailboxGuard guard(std::chrono::seconds(10));
    osal_reset();
    int64_t before = sys::monotonic_ns();
    systest::settle();
    EXPECT_GE(sys::monotonic_ns() - before, sys::kNsPerSec);
    ASSERT_FALSE(guard.finish()) << "the task tried its receive again at once and kept the turn";
    CMN_CreateOsalObjects();
    ASSERT_EQ(GPS_ReqFinalize(done), 0);
    systest::settle();
    EXPECT_EQ(g_gps_calls.load(), 1);
    EXPECT_EQ(g_gps_module.load(), 42);
}

TEST_F(LevelGps, TheLevelTaskWaitsForItsPeriod) {
    systest::run_task(tsk_level);
    systest::settle();
    EXPECT_EQ(systest::count_marks("tsk_level"), 1u);
    LEVEL_VarselSet(0, 0x21, 0x8401, 1, 1, nullptr);
    systest::settle();
}

}  // namespace
