#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "app/core/cmn.h"
#include "app/sys/sys_timer.h"
#include "sim/testkit/testkit.h"

namespace {

std::vector<uint8_t> g_fired;
int32_t record(uint8_t number) {
    g_fired.push_back(number);
    return 0;
}
int32_t stop_self(uint8_t number) {
    g_fired.push_back(number);
    SYS_TIMER_Stop(number);
    return 0;
}

// Drives the tick accounting directly with nanosecond-field readings.
class TimerTable : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("timer");
        sys_timer_EndTaskForTest();  // the table as at a power-on, whatever an earlier case gave out
        g_fired.clear();
        now_ = adjustCounter;
    }
    void TearDown() override { sys_timer_EndTaskForTest(); }
    // Advances the reading by `ns` (wrapping the nanosecond field) and runs one cycle.
    uint32_t cycle(uint32_t ns) {
        now_ = (now_ + ns) % 1000000000u;
        return sys_timer_Cycle(now_);
    }
    // Runs exactly `ticks` ticks: the first cycle needs 11 ms gathered, then 10 ms each.
    void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            uint32_t counted = cycle(remainCounter == 0 ? 11000000u : 10000000u);
            ASSERT_EQ(counted, 1u);
        }
    }
    uint8_t start(uint8_t mode, uint32_t interval, SysTimerCallback cb = record) {
        SysTimerSetting s{mode, interval};
        uint8_t number = 0;
        EXPECT_EQ(SYS_TIMER_Start(&s, cb, &number), SYS_TIMER_OK);
        return number;
    }
    uint32_t now_ = 0;
};

TEST_F(TimerTable, ShortIntervalsBehaveAsTenMilliseconds) {
    uint8_t n = start(SYS_TIMER_MODE_ONCE, 3);
    uint32_t remain = 0;
    EXPECT_EQ(SYS_TIMER_GetRemain(n, &remain), SYS_TIMER_OK);
    EXPECT_EQ(remain, 10u);
}

TEST_F(TimerTable, ExpiryComesOnTheTickTheIntervalNames) {
    struct Case {
        uint32_t interval;
        int tick;
    } cases[] = {{10, 1}, {20, 2}, {25, 3}, {100, 10}};
    for (const Case& c : cases) {
        SYS_TIMER_Init();
        g_fired.clear();
        now_ = adjustCounter;
        uint8_t n = start(SYS_TIMER_MODE_ONCE, c.interval);
        ticks(c.tick - 1);
        EXPECT_TRUE(g_fired.empty()) << c.interval;
        ticks(1);
        EXPECT_EQ(g_fired, std::vector<uint8_t>{n}) << c.interval;
    }
}

TEST_F(TimerTable, ModesOnceCountedAndPeriodic) {
    uint8_t once = start(SYS_TIMER_MODE_ONCE, 10);
    uint8_t three = start(3, 10);
    uint8_t periodic = start(SYS_TIMER_MODE_PERIODIC, 20);
    ticks(10);
    int once_count = 0, three_count = 0, periodic_count = 0;
    for (uint8_t f : g_fired) {
        once_count += f == once;
        three_count += f == three;
        periodic_count += f == periodic;
    }
    EXPECT_EQ(once_count, 1);
    EXPECT_EQ(three_count, 3);
    EXPECT_EQ(periodic_count, 5);
    uint32_t remain;
    EXPECT_EQ(SYS_TIMER_GetRemain(three, &remain), SYS_TIMER_NOT_IN_USE);  // released itself
    EXPECT_EQ(SYS_TIMER_GetRemain(once, &remain), SYS_TIMER_OK);           // dormant, kept
    EXPECT_EQ(SYS_TIMER_Stop(once), SYS_TIMER_OK);
    EXPECT_EQ(SYS_TIMER_Stop(once), SYS_TIMER_NOT_IN_USE);
}

TEST_F(TimerTable, ACallbackThatStopsItsTimerIsNotReloaded) {
    uint8_t n = start(SYS_TIMER_MODE_PERIODIC, 10, stop_self);
    ticks(3);
    EXPECT_EQ(g_fired, std::vector<uint8_t>{n});
    uint32_t remain;
    EXPECT_EQ(SYS_TIMER_GetRemain(n, &remain), SYS_TIMER_NOT_IN_USE);
    EXPECT_EQ(aguc_dbgTimerEntryCount, 0);
}

TEST_F(TimerTable, NumbersRotateAndRunOut) {
    std::vector<uint8_t> numbers;
    for (int i = 0; i < 32; ++i) numbers.push_back(start(SYS_TIMER_MODE_ONCE, 1000));
    for (int i = 0; i < 32; ++i) EXPECT_EQ(numbers[i], i + 1);
    SysTimerSetting s{0, 10};
    uint8_t number = 99;
    EXPECT_EQ(SYS_TIMER_Start(&s, record, &number), SYS_TIMER_NO_FREE);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(aguc_dbgTimerEntryCount_Max, 32);

    SYS_TIMER_Init();
    for (int i = 0; i < 5; ++i) start(SYS_TIMER_MODE_ONCE, 1000);
    EXPECT_EQ(SYS_TIMER_Stop(5), SYS_TIMER_OK);
    EXPECT_EQ(start(SYS_TIMER_MODE_ONCE, 1000), 6);  // not the number just released
}

TEST_F(TimerTable, BadArguments) {
    SysTimerSetting s{0, 10};
    uint8_t number;
    uint32_t remain;
    EXPECT_EQ(SYS_TIMER_Start(nullptr, record, &number), SYS_TIMER_NULL);
    EXPECT_EQ(SYS_TIMER_Start(&s, nullptr, &number), SYS_TIMER_NULL);
    EXPECT_EQ(SYS_TIMER_Start(&s, record, nullptr), SYS_TIMER_NULL);
    EXPECT_EQ(SYS_TIMER_Stop(0), SYS_TIMER_RANGE);
    EXPECT_EQ(SYS_TIMER_Stop(33), SYS_TIMER_RANGE);
    EXPECT_EQ(SYS_TIMER_GetRemain(1, nullptr), SYS_TIMER_NULL);
    EXPECT_EQ(SYS_TIMER_GetRemain(33, &remain), SYS_TIMER_RANGE);
    EXPECT_EQ(SYS_TIMER_Stop(7), SYS_TIMER_NOT_IN_USE);
}

TEST_F(TimerTable, ElapsedTimeIsCarriedBetweenCycles) {
    EXPECT_EQ(cycle(10500000), 0u);  // 10.5 ms gathered: no tick yet
    EXPECT_EQ(remainCounter, 10500000u);
    EXPECT_EQ(cycle(1000000), 1u);
    EXPECT_EQ(remainCounter, 1500000u);
    EXPECT_EQ(cycle(35000000), 3u);
    EXPECT_EQ(remainCounter, 6500000u);
    // The nanosecond field wraps at one second.
    adjustCounter = 999000000u;
    remainCounter = 0;
    EXPECT_EQ(sys_timer_Cycle(12000000), 1u);  // 13 ms
    EXPECT_EQ(remainCounter, 3000000u);
    // A failing clock counts one tick and drops the carry.
    EXPECT_EQ(sys_timer_Cycle(-1), 1u);
    EXPECT_EQ(remainCounter, 0u);
}

// The timer task itself, on virtual time: callbacks run in its thread and post to a
// mailbox, as the servers' callbacks do.
std::atomic<int64_t> g_posted_at[8];
std::atomic<int> g_posts{0};
std::atomic<int> g_held_calls{0};
std::atomic<int> g_tasks_ended{0};

// Each case counts its own calls and tasks from none; its timer tasks end with its machine,
// so that none of them ticks on, or ends, in a later case.
class TimerTask : public ::testing::Test {
protected:
    void SetUp() override {
        g_posts = 0;
        for (std::atomic<int64_t>& at : g_posted_at) at = 0;
        g_held_calls = 0;
        g_tasks_ended = 0;
    }
    void TearDown() override { testkit::end_machine(); }
};
int32_t post(uint8_t number) {
    int i = g_posts++;
    if (i < 8) g_posted_at[i] = sys::monotonic_ns();
    uint8_t msg[8] = {number};
    CMN_SndMbf(6, msg, 8);
    return 0;
}

// The timer task in a thread of its own.
void start_timer_task() {
    sys::ThreadHandle h;
    ASSERT_EQ(sys::thread_create(&h, {}, [](void*) -> void* {
        tsk_sys_timer_mgr();
        return nullptr;
    }, nullptr), 0);
}

TEST_F(TimerTask, PeriodicCallbacksPostOnTimeFromTheTimerTask) {
    testkit::fresh_machine("timer-task");
    sys::AttachThread attach;
    ASSERT_NO_FATAL_FAILURE(start_timer_task());
    CMN_DlyTsk(50);  // let the task initialise its table
    int64_t t0 = sys::monotonic_ns();
    SysTimerSetting s{SYS_TIMER_MODE_PERIODIC, 100};
    uint8_t number = 0;
    ASSERT_EQ(SYS_TIMER_Start(&s, post, &number), SYS_TIMER_OK);
    uint8_t msg[32];
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(CMN_RcvMbf(6, msg), 8);
        EXPECT_EQ(msg[0], number);
    }
    ASSERT_EQ(SYS_TIMER_Stop(number), SYS_TIMER_OK);
    for (int i = 0; i < 4; ++i) {
        int64_t at = g_posted_at[i] - t0;
        EXPECT_GE(at, (i + 1) * 100 * 1000000LL - 10 * 1000000LL) << i;
        EXPECT_LE(at, (i + 1) * 100 * 1000000LL + 11 * 1000000LL) << i;
    }
}

// A host process that builds a fresh machine starts the timer task again over the same
// table. The later start ticks alone: a once timer whose callback is held up (the clock moves
// on meanwhile, as on a loaded host) runs once, and the earlier task ends.
int32_t held_up(uint8_t) {
    g_held_calls++;
    CMN_DlyTsk(30);
    return 0;
}
void* timer_task(void*) {
    tsk_sys_timer_mgr();
    g_tasks_ended++;
    return nullptr;
}

TEST_F(TimerTask, AStartAgainTicksAloneAndTheEarlierTaskEnds) {
    testkit::fresh_machine("timer-task-again");
    sys::AttachThread attach;
    sys::ThreadHandle first, second;
    ASSERT_EQ(sys::thread_create(&first, {}, timer_task, nullptr), 0);
    CMN_DlyTsk(55);
    ASSERT_EQ(sys::thread_create(&second, {}, timer_task, nullptr), 0);
    CMN_DlyTsk(50);
    EXPECT_EQ(g_tasks_ended.load(), 1) << "the earlier task ended at its next wake-up";
    SysTimerSetting s{SYS_TIMER_MODE_ONCE, 100};
    uint8_t number = 0;
    ASSERT_EQ(SYS_TIMER_Start(&s, held_up, &number), SYS_TIMER_OK);
    CMN_DlyTsk(400);
    EXPECT_EQ(g_held_calls.load(), 1) << "one expiry, one call";
    EXPECT_EQ(SYS_TIMER_Stop(number), SYS_TIMER_OK) << "kept after its expiry";
}

}  // namespace

namespace {

// The timer task sleeps to the first expiry it knows of, or with no timer counting until a
// start: a timer started meanwhile counts its ticks from its own start, not from the task's
// last look at the clock.
std::atomic<int64_t> g_expired_at[2];
int32_t expired_first(uint8_t) {
    g_expired_at[0] = sys::monotonic_ns();
    return 0;
}
int32_t expired_second(uint8_t) {
    g_expired_at[1] = sys::monotonic_ns();
    return 0;
}

TEST_F(TimerTask, ATimerStartedWhileTheTaskSleepsExpiresAfterItsOwnInterval) {
    testkit::fresh_machine("timer-task-sleeps");
    sys::AttachThread attach;
    ASSERT_NO_FATAL_FAILURE(start_timer_task());
    CMN_DlyTsk(50);
    struct Row {
        const char* what;
        uint32_t first_interval;  // a timer counting when the second starts (0: none)
        int64_t start_after_ms;   // the second's start after the first's (or after the task's last tick)
        uint32_t second_interval;
    } rows[] = {
        {"beside a timer due later", 400, 150, 50},
        {"with none counting, past the second the clock's field tells apart", 0, 3350, 100},
        {"beside a dormant once timer", 10, 1270, 30},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        g_expired_at[0] = 0;
        g_expired_at[1] = 0;
        uint8_t first = 0, second = 0;
        const int64_t t0 = sys::monotonic_ns();
        if (row.first_interval != 0) {
            SysTimerSetting s{SYS_TIMER_MODE_ONCE, row.first_interval};
            ASSERT_EQ(SYS_TIMER_Start(&s, expired_first, &first), SYS_TIMER_OK);
        }
        CMN_DlyTsk(static_cast<uint32_t>(row.start_after_ms));
        const int64_t t1 = sys::monotonic_ns();
        SysTimerSetting s{SYS_TIMER_MODE_ONCE, row.second_interval};
        ASSERT_EQ(SYS_TIMER_Start(&s, expired_second, &second), SYS_TIMER_OK);
        CMN_DlyTsk(row.first_interval + row.second_interval + 100);
        ASSERT_NE(g_expired_at[1].load(), 0);
        const double after = double(g_expired_at[1] - t1) / 1e6;
        EXPECT_GE(after, row.second_interval - 10.0);
        EXPECT_LE(after, row.second_interval + 11.0);
        if (row.first_interval != 0) {
            ASSERT_NE(g_expired_at[0].load(), 0);
            const double first_after = double(g_expired_at[0] - t0) / 1e6;
            EXPECT_GE(first_after, row.first_interval - 10.0);
            EXPECT_LE(first_after, row.first_interval + 11.0);
            EXPECT_EQ(SYS_TIMER_Stop(first), SYS_TIMER_OK);
        }
        EXPECT_EQ(SYS_TIMER_Stop(second), SYS_TIMER_OK);
    }
    sys_timer_EndTaskForTest();
}

}  // namespace
