#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstddef>
#include <limits>
#include <thread>

#include "platform/sys/sys.h"

namespace {

class VirtualTime : public ::testing::Test {
protected:
    void SetUp() override { sys::set_time_mode(sys::TimeMode::Virtual); }
};

struct SleepArgs {
    int64_t ns;
    int64_t woke_at;
};

void* sleeper(void* p) {
    auto* a = static_cast<SleepArgs*>(p);
    sys::sleep_ns(a->ns);
    a->woke_at = sys::monotonic_ns();
    return nullptr;
}

TEST_F(VirtualTime, SleepsEndInDeadlineOrderWithoutRealWaiting) {
    // Held by this thread until its join, so both sleeps start at the same virtual time.
    sys::AttachThread attach;
    int64_t t0 = sys::monotonic_ns();
    SleepArgs a{3 * sys::kNsPerSec, 0}, b{1 * sys::kNsPerSec, 0};
    sys::ThreadHandle ha, hb;
    ASSERT_EQ(sys::thread_create(&ha, {}, sleeper, &a), 0);
    ASSERT_EQ(sys::thread_create(&hb, {}, sleeper, &b), 0);
    ASSERT_EQ(sys::thread_join(ha), 0);
    ASSERT_EQ(sys::thread_join(hb), 0);
    EXPECT_EQ(b.woke_at - t0, sys::kNsPerSec);
    EXPECT_LT(b.woke_at, a.woke_at);
    EXPECT_EQ(a.woke_at - t0, 3 * sys::kNsPerSec);
}

// The machine's clock is its own: a switch to virtual time goes on where virtual time last
// stood (0 in a fresh process), never from what the host's clock read at the switch, so that
// two runs of one scenario stamp every mark alike. Host time spent on real time in between
// (a start-up, a case on the host's clock) leaves it where it was.
TEST_F(VirtualTime, TheClockGoesOnWhereVirtualTimeLeftItWhateverTheHostTook) {
    const int64_t stood = sys::monotonic_ns();
    for (int64_t host_ms : {0, 3, 25}) {
        SCOPED_TRACE(host_ms);
        sys::set_time_mode(sys::TimeMode::Real);
        const auto from = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - from < std::chrono::milliseconds(host_ms)) sys::sleep_ns(1000000);
        EXPECT_GE(sys::monotonic_ns(), stood + host_ms * 1000000) << "the host's clock goes on from the machine's";
        sys::set_time_mode(sys::TimeMode::Virtual);
        EXPECT_EQ(sys::monotonic_ns(), stood);
    }
}

TEST_F(VirtualTime, AttachedThreadHoldsTimeWhileItRuns) {
    sys::AttachThread attach;
    SleepArgs a{sys::kNsPerSec, 0};
    sys::ThreadHandle h;
    int64_t t0 = sys::monotonic_ns();
    ASSERT_EQ(sys::thread_create(&h, {}, sleeper, &a), 0);
    // This thread is runnable, so the sleeper cannot wake however long we spin here.
    for (int i = 0; i < 1000000; ++i) asm volatile("");
    EXPECT_EQ(sys::monotonic_ns(), t0);
    ASSERT_EQ(sys::thread_join(h), 0);
    EXPECT_GE(sys::monotonic_ns() - t0, sys::kNsPerSec);
}

struct Handoff {
    sys::WaitQueue queue;
    bool posted = false;
    int64_t seen_at = -1;
};

void* receiver(void* p) {
    auto* h = static_cast<Handoff*>(p);
    sys::KernelLock lock = sys::kernel_lock();
    while (!h->posted) h->queue.wait(lock);
    h->seen_at = sys::monotonic_ns();
    return nullptr;
}

TEST_F(VirtualTime, WakeHandsTheRunnableCreditOn) {
    // The poster sleeps right after posting; time must not move before the receiver runs.
    sys::AttachThread attach;
    Handoff h;
    sys::ThreadHandle th;
    ASSERT_EQ(sys::thread_create(&th, {}, receiver, &h), 0);
    sys::sleep_ns(10 * 1000000);
    int64_t posted_at;
    {
        sys::KernelLock lock = sys::kernel_lock();
        h.posted = true;
        posted_at = sys::monotonic_ns();
        h.queue.wake_one(lock);
    }
    sys::sleep_ns(5 * sys::kNsPerSec);
    ASSERT_EQ(sys::thread_join(th), 0);
    EXPECT_EQ(h.seen_at, posted_at);
}

// A wait told to end at a deadline: the waiter stays blocked, and the clock moves, until
// the earliest of the deadlines posted and its own.
struct LaterWake {
    sys::WaitQueue queue;
    int64_t own_deadline = -1;
    int64_t woke_at = -1;
};

void* later_waiter(void* p) {
    auto* w = static_cast<LaterWake*>(p);
    sys::KernelLock lock = sys::kernel_lock();
    (void)w->queue.wait(lock, w->own_deadline);
    w->woke_at = sys::monotonic_ns();
    return nullptr;
}

struct LaterWakeCase {
    const char* name;
    int64_t own_ms;       // the waiter's own deadline after the posts (-1: none)
    int64_t posts_ms[2];  // the deadlines posted, after the posts' instant (-1: no second)
    int64_t woke_ms;
};

TEST_F(VirtualTime, AWakeAtADeadlineEndsTheWaitThenAndNotBefore) {
    const LaterWakeCase cases[] = {
        {"one deadline", -1, {3, -1}, 3},
        {"the earlier of two", -1, {5, 2}, 2},
        {"the later of two", -1, {2, 5}, 2},
        {"its own deadline first", 1, {4, -1}, 1},
        {"a deadline reached", -1, {0, -1}, 0},
    };
    sys::AttachThread attach;
    for (const LaterWakeCase& c : cases) {
        SCOPED_TRACE(c.name);
        constexpr int64_t kMs = 1000000;
        LaterWake w;
        const int64_t posted_at = sys::monotonic_ns() + 10 * kMs;
        if (c.own_ms >= 0) w.own_deadline = posted_at + c.own_ms * kMs;
        sys::ThreadHandle th;
        ASSERT_EQ(sys::thread_create(&th, {}, later_waiter, &w), 0);
        sys::sleep_until_ns(posted_at);
        {
            sys::KernelLock lock = sys::kernel_lock();
            for (int64_t ms : c.posts_ms) {
                if (ms >= 0) {
                    EXPECT_TRUE(w.queue.wake_one_at(lock, posted_at + ms * kMs));
                }
            }
        }
        ASSERT_EQ(sys::thread_join(th), 0);
        EXPECT_EQ(w.woke_at - posted_at, c.woke_ms * kMs);
        sys::KernelLock lock = sys::kernel_lock();
        EXPECT_FALSE(w.queue.wake_one_at(lock, posted_at)) << "nobody waits any more";
    }
}

struct Instant {
    int64_t at = 0;
    std::atomic<int> steps{0};
};

void* stepper(void* p) {
    auto* s = static_cast<Instant*>(p);
    sys::sleep_until_ns(s->at);
    // The instant's work takes real time; the clock stands still meanwhile.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
    while (std::chrono::steady_clock::now() < until) {
    }
    s->steps = 1;
    sys::sleep_until_ns(s->at + 1000000);
    s->steps = 2;
    return nullptr;
}

TEST_F(VirtualTime, TheInstantsEndComesWhenEveryThreadWokenAtItWaitsAgain) {
    // Both wake at the same time: the one at the instant's end sees the other's work of the
    // instant done and its next step, a millisecond later, not yet.
    sys::AttachThread attach;
    Instant s;
    s.at = sys::monotonic_ns() + sys::kNsPerSec;
    sys::ThreadHandle h;
    ASSERT_EQ(sys::thread_create(&h, {}, stepper, &s), 0);
    sys::sleep_until_ns(s.at);
    sys::wait_instant_end();
    EXPECT_EQ(sys::monotonic_ns(), s.at);
    EXPECT_EQ(s.steps.load(), 1);
    ASSERT_EQ(sys::thread_join(h), 0);
    EXPECT_EQ(s.steps.load(), 2);
}

TEST_F(VirtualTime, TimedWaitReportsTimeout) {
    sys::WaitQueue q;
    sys::KernelLock lock = sys::kernel_lock();
    int64_t t0 = sys::monotonic_ns();
    EXPECT_FALSE(q.wait(lock, t0 + 250 * 1000000));
    EXPECT_EQ(sys::monotonic_ns(), t0 + 250 * 1000000);
}

TEST_F(VirtualTime, CondVarRealtimeDeadlineFollowsTheSetClock) {
    sys::Mutex m;
    sys::CondVar c;
    sys::set_realtime_ns(2000000000LL * sys::kNsPerSec);
    int64_t t0 = sys::monotonic_ns();
    m.lock();
    EXPECT_FALSE(c.wait_until_realtime(m, 2000000002LL * sys::kNsPerSec));
    m.unlock();
    EXPECT_GE(sys::monotonic_ns() - t0, 2 * sys::kNsPerSec);
    EXPECT_LT(sys::monotonic_ns() - t0, 3 * sys::kNsPerSec);
}

struct Ticker {
    std::atomic<int> ticks{0};
    std::atomic<bool> stop{false};
};

void* ticker(void* p) {
    auto* t = static_cast<Ticker*>(p);
    while (!t->stop) {
        sys::sleep_ns(10 * 1000000);
        ++t->ticks;
    }
    return nullptr;
}

struct OutsideSleep {
    int64_t ns;
    int64_t woke_at;
};

void* outside_sleeper(void* p) {
    auto* a = static_cast<OutsideSleep*>(p);
    sys::outside_machine();
    sys::sleep_ns(a->ns);
    a->woke_at = sys::monotonic_ns();
    return nullptr;
}

// A suspended machine's timers stand still: an hour's wait outside it passes in one step of
// the clock, without one tick of the machine's 10 ms timer, which ticks again at the resume.
TEST_F(VirtualTime, ASuspendedMachineSleepsUntilSomethingOutsideItMoves) {
    sys::AttachThread attach;
    Ticker t;
    sys::ThreadHandle th;
    ASSERT_EQ(sys::thread_create(&th, {}, ticker, &t), 0);
    sys::sleep_ns(100 * 1000000);
    EXPECT_GE(t.ticks.load(), 9);

    sys::machine_suspend_begin();
    EXPECT_TRUE(sys::machine_suspended());
    int before = t.ticks.load();
    int64_t t0 = sys::monotonic_ns();
    OutsideSleep hour{3600 * sys::kNsPerSec, 0};
    sys::ThreadHandle outside;
    ASSERT_EQ(sys::thread_create(&outside, {}, outside_sleeper, &hour), 0);
    ASSERT_EQ(sys::thread_join(outside), 0);
    EXPECT_EQ(hour.woke_at - t0, 3600 * sys::kNsPerSec);
    EXPECT_LE(t.ticks.load() - before, 1);  // one may have been on its way when the suspend began
    int asleep = t.ticks.load();

    sys::machine_suspend_end();
    EXPECT_FALSE(sys::machine_suspended());
    sys::sleep_ns(100 * 1000000);
    EXPECT_GE(t.ticks.load() - asleep, 9);
    t.stop = true;
    ASSERT_EQ(sys::thread_join(th), 0);
}

// On the host's own clock; the mode the program had comes back after the case.
class RealTime : public ::testing::Test {
protected:
    void SetUp() override {
        before_ = sys::time_mode();
        sys::set_time_mode(sys::TimeMode::Real);
    }
    void TearDown() override { sys::set_time_mode(before_); }
    sys::TimeMode before_ = sys::TimeMode::Real;
};

// A sleep and a timed wait on real time last as long as asked, whatever fraction of a second
// their deadline falls on: the kernel is handed the deadline's whole time (a 32-bit build
// with 64-bit times must use the call that reads a 64-bit one).
TEST_F(RealTime, SleepsAndTimedWaitsLastAsLongAsAsked) {
    for (int64_t ms : {1, 20, 130}) {
        SCOPED_TRACE(ms);
        const auto slept_from = std::chrono::steady_clock::now();
        sys::sleep_ns(ms * 1000000);
        EXPECT_GE(std::chrono::steady_clock::now() - slept_from, std::chrono::milliseconds(ms));
        sys::WaitQueue q;
        sys::KernelLock lock = sys::kernel_lock();
        const auto waited_from = std::chrono::steady_clock::now();
        EXPECT_FALSE(q.wait(lock, sys::monotonic_ns() + ms * 1000000));
        EXPECT_GE(std::chrono::steady_clock::now() - waited_from, std::chrono::milliseconds(ms));
    }
}

TEST(Threads, IntendedPolicyAndPriorityStayQueryable) {
    sys::ThreadAttr attr;
    attr.policy = sys::Policy::Fifo;
    attr.priority = 42;
    attr.explicit_sched = true;
    attr.name = "tsk_probe";
    sys::ThreadHandle h;
    static std::atomic<sys::ThreadHandle> self{nullptr};
    ASSERT_EQ(sys::thread_create(&h, attr, [](void*) -> void* { self = sys::thread_self(); return nullptr; }, nullptr), 0);
    ASSERT_EQ(sys::thread_join(h), 0);
    EXPECT_EQ(self.load(), h);
    EXPECT_EQ(sys::thread_priority(h), 42);
    EXPECT_EQ(sys::thread_policy(h), sys::Policy::Fifo);
    EXPECT_EQ(sys::thread_name(h), "tsk_probe");
    EXPECT_EQ(sys::thread_self(), nullptr);
}

}  // namespace

// A virtual clock that ran far ahead (a wait on a distant deadline) reads the latest wall time
// there is, and setting the wall clock there still holds. In a child: the jump is for good.
TEST_F(VirtualTime, TheWallClockOfAFarAheadVirtualClockStopsAtTheEndOfTheRange) {
    EXPECT_EXIT(
        {
            sys::WaitQueue q;
            {
                sys::KernelLock lock = sys::kernel_lock();
                q.wait(lock, 7700000000000000000LL);
            }
            bool ok = sys::monotonic_ns() == 7700000000000000000LL &&
                      sys::realtime_ns() == std::numeric_limits<int64_t>::max();
            sys::set_realtime_ns(1767225600LL * sys::kNsPerSec);
            ok = ok && sys::realtime_ns() == 1767225600LL * sys::kNsPerSec;
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

namespace {

// A forked child has only the thread that forked: the waits of the others are not its own.
// Their records lay on stacks the child's new threads are given again, so a queue or a new
// wait that still reached them would write into those threads' frames.
TEST(ForkedChild, KeepsNoWaitOfTheThreadsThatStayedInTheParent) {
    static sys::WaitQueue queue;
    static std::atomic<bool> waiting{false};
    static bool woken = false;
    std::thread parked([] {
        sys::KernelLock lock = sys::kernel_lock();
        waiting = true;
        while (!woken) queue.wait(lock);
    });
    for (;;) {
        sys::KernelLock lock = sys::kernel_lock();
        if (waiting && !queue.empty()) break;
        lock.unlock();
        std::this_thread::yield();
    }
    EXPECT_EXIT(
        {
            bool ok;
            {
                sys::KernelLock lock = sys::kernel_lock();
                ok = queue.empty();
            }
            // A new thread takes the stack the parked one left behind, its frames filled;
            // waits begun and queues woken meanwhile leave them as they were.
            static std::atomic<int> step{0};
            static bool intact = false;
            std::thread fresh([] {
                constexpr std::size_t kSize = 256 * 1024;
                volatile unsigned char frame[kSize];
                for (std::size_t i = 0; i < kSize; ++i) frame[i] = 0xA5;
                step = 1;
                while (step.load() != 2) std::this_thread::yield();
                bool same = true;
                for (std::size_t i = 0; i < kSize; ++i) same = same && frame[i] == 0xA5;
                intact = same;
            });
            while (step.load() != 1) std::this_thread::yield();
            sys::sleep_ns(1000);
            {
                sys::KernelLock lock = sys::kernel_lock();
                queue.wake_all(lock);
            }
            step = 2;
            fresh.join();
            std::_Exit(ok && intact ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    {
        sys::KernelLock lock = sys::kernel_lock();
        woken = true;
        queue.wake_all(lock);
    }
    parked.join();
    sys::KernelLock lock = sys::kernel_lock();
    woken = false;
    waiting = false;
    EXPECT_TRUE(queue.empty());
}

}  // namespace
