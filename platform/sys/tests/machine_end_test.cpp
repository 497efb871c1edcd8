// The end of a simulated machine in a process that holds one after another: its threads stop
// for good, whether they wait or still run, a joiner goes on without them, virtual time runs
// for the next machine alone, and a thread made to outlive machines goes on serving.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/sys/sys.h"

namespace machine_end_test {
namespace {

constexpr int64_t kMs = 1000000;

class MachineEnd : public ::testing::Test {
protected:
    void SetUp() override { sys::set_time_mode(sys::TimeMode::Virtual); }
    // Whatever a case leaves running goes with it.
    void TearDown() override { sys::machine_end(); }
    // The case's own thread holds the machine's time while it runs, as a task's would.
    sys::AttachThread attach_;
};

// A task's loop: it counts each turn and waits a tick (10 ms of machine time) between turns.
struct Ticker {
    std::atomic<int> turns{0};
    std::atomic<bool> stop{false};  // for the one that outlives machines
    sys::WaitQueue tick;
};

void* tick_for_ever(void* p) {
    auto* t = static_cast<Ticker*>(p);
    sys::KernelLock lock = sys::kernel_lock();
    while (!t->stop.load()) {
        t->turns.fetch_add(1);
        t->tick.wait(lock, sys::monotonic_ns() + 10 * kMs);
    }
    return nullptr;
}

// Works before its first wait: it is still running when its machine ends.
struct Busy {
    std::atomic<bool> started{false};
    std::atomic<bool> go_on{false};
    std::atomic<int> waits{0};
    sys::WaitQueue queue;
};

void* busy_then_wait(void* p) {
    auto* b = static_cast<Busy*>(p);
    b->started = true;
    while (!b->go_on.load()) sys::yield();  // one thread runs at a time: the case's goes on
    sys::KernelLock lock = sys::kernel_lock();
    for (;;) {
        b->waits.fetch_add(1);
        b->queue.wait(lock, sys::monotonic_ns() + kMs);
    }
}

// Records of threads that stay parked when their machine ends: they keep using theirs for
// the whole run, so each run of a case makes its own (a case run again starts from new ones)
// and all stay reachable until the process ends.
template <typename Record>
Record* kept_for_the_run(size_t count = 1) {
    static auto* kept = new std::vector<Record*>();
    kept->push_back(new Record[count]);
    return kept->back();
}

sys::ThreadHandle start(void* (*entry)(void*), void* arg, bool outlives = false) {
    sys::ThreadAttr attr;
    attr.outlives_machine = outlives;
    sys::ThreadHandle h = nullptr;
    EXPECT_EQ(sys::thread_create(&h, attr, entry, arg), 0);
    return h;
}

TEST_F(MachineEnd, AWaitingThreadStopsForGoodAndItsJoinerGoesOn) {
    auto* t = kept_for_the_run<Ticker>();
    sys::ThreadHandle h = start(tick_for_ever, t);
    sys::sleep_ns(100 * kMs);
    ASSERT_GE(t->turns.load(), 10);
    sys::machine_end();
    const int at_end = t->turns.load();
    sys::sleep_ns(sys::kNsPerSec);
    EXPECT_EQ(t->turns.load(), at_end) << "an ended machine's thread ran on";
    EXPECT_EQ(sys::thread_join(h), 0);
}

TEST_F(MachineEnd, AThreadRunningAtTheEndStopsAtItsNextWait) {
    auto* b = kept_for_the_run<Busy>();
    sys::ThreadHandle h = start(busy_then_wait, b);
    while (!b->started.load()) sys::yield();
    sys::machine_end();
    b->go_on = true;
    EXPECT_EQ(sys::thread_join(h), 0);  // it parks at its first wait, which ends the join
    EXPECT_EQ(b->waits.load(), 1);
    sys::sleep_ns(100 * kMs);
    EXPECT_EQ(b->waits.load(), 1);
}

TEST_F(MachineEnd, TheNextMachinesTimeRunsForItsOwnThreadsAlone) {
    auto* old_ticker = kept_for_the_run<Ticker>();
    start(tick_for_ever, old_ticker);
    sys::sleep_ns(50 * kMs);
    sys::machine_end();
    auto* next_ticker = kept_for_the_run<Ticker>();
    start(tick_for_ever, next_ticker);
    const int64_t before = sys::monotonic_ns();
    const int old_turns = old_ticker->turns.load();
    sys::sleep_ns(200 * kMs);
    EXPECT_EQ(sys::monotonic_ns() - before, 200 * kMs);
    EXPECT_EQ(old_ticker->turns.load(), old_turns);
    EXPECT_GE(next_ticker->turns.load(), 20);
}

TEST_F(MachineEnd, AThreadThatOutlivesMachinesServesTheNextOne) {
    Ticker t;
    sys::ThreadHandle h = start(tick_for_ever, &t, true);
    sys::sleep_ns(50 * kMs);
    sys::machine_end();
    const int at_end = t.turns.load();
    sys::sleep_ns(100 * kMs);
    EXPECT_GE(t.turns.load(), at_end + 10);
    t.stop = true;
    EXPECT_EQ(sys::thread_join(h), 0);
    EXPECT_GT(t.turns.load(), at_end);
}

TEST_F(MachineEnd, ASuspendedMachineEndsAwake) {
    sys::machine_suspend_begin();
    sys::machine_end();
    EXPECT_FALSE(sys::machine_suspended());
}

// A process holds one machine after another, and every ended machine's threads stay parked
// with their stacks: 600 of them (past what a 32-bit process has room for at the host's 8 MiB
// a stack) leave room for the next machine's thread.
TEST_F(MachineEnd, SixHundredParkedThreadsLeaveRoomForTheNextMachinesThread) {
    auto* tickers = kept_for_the_run<Ticker>(600);
    for (int machine = 0; machine < 600; ++machine) {
        SCOPED_TRACE(machine);
        sys::ThreadHandle h = start(tick_for_ever, &tickers[machine]);
        ASSERT_NE(h, nullptr);
        sys::sleep_ns(10 * kMs);
        sys::machine_end();
    }
    auto* last = kept_for_the_run<Ticker>();
    sys::ThreadHandle h = start(tick_for_ever, last);
    ASSERT_NE(h, nullptr) << "no room for the next machine's thread";
    sys::sleep_ns(30 * kMs);
    EXPECT_GE(last->turns.load(), 2);
    sys::machine_end();
    EXPECT_EQ(sys::thread_join(h), 0);
}

}  // namespace
}  // namespace machine_end_test
