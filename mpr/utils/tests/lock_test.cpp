// Semaphores, events and the shared/exclusive lock, on virtual time.
#include <gtest/gtest.h>

#include <functional>

#include "mpr/utils/mpr_util_lock.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"

namespace {

// Runs a function on a platform thread (so virtual time sees its waits).
class Runner {
public:
    explicit Runner(std::function<void()> body) : m_body(std::move(body)) {
        sys::ThreadAttr attr;
        attr.name = "lock test";
        EXPECT_EQ(sys::thread_create(&m_thread, attr, &Runner::Entry, this), 0);
    }
    ~Runner() { sys::thread_join(m_thread); }

private:
    static void* Entry(void* self) {
        static_cast<Runner*>(self)->m_body();
        return nullptr;
    }
    std::function<void()> m_body;
    sys::ThreadHandle m_thread = nullptr;
};

// Runs a function on a platform thread to its end.
void run_on_thread(std::function<void()> body) { Runner runner(std::move(body)); }

// Rounded: deadlines come from the time of day, which has microsecond steps.
int64_t ms_since(int64_t start) { return (sys::monotonic_ns() - start + 500000) / 1000000; }

class MprLocks : public ::testing::Test {
protected:
    void SetUp() override { testkit::fresh_machine("mpr-locks"); }
    sys::AttachThread m_attached;
};

}  // namespace

TEST_F(MprLocks, SemaphoreOfZeroIsAlwaysEmpty) {
    MprUtil_Semaphore sem(0);
    EXPECT_EQ(sem.Post(), 2u);
    EXPECT_EQ(sem.Wait(0), 1u);
}

TEST_F(MprLocks, SemaphoreCountsUpToItsInitialValue) {
    MprUtil_Semaphore sem(2);
    EXPECT_EQ(sem.Post(), 2u);
    EXPECT_EQ(sem.Wait(0), 0u);
    EXPECT_EQ(sem.Wait(0), 0u);
    EXPECT_EQ(sem.Wait(0), 1u);
    int64_t start = sys::monotonic_ns();
    EXPECT_EQ(sem.Wait(250), 1u);
    EXPECT_EQ(ms_since(start), 250);
    EXPECT_EQ(sem.Post(), 0u);
    EXPECT_EQ(sem.Wait(-1), 0u);
}

TEST_F(MprLocks, SemaphoreWaiterWakesOnPost) {
    MprUtil_Semaphore sem(1);
    ASSERT_EQ(sem.Wait(0), 0u);
    int64_t start = sys::monotonic_ns();
    {
        Runner poster([&] {
            MprUtil_SleepMilli(40);
            sem.Post();
        });
        EXPECT_EQ(sem.Wait(-1), 0u);
    }
    EXPECT_EQ(ms_since(start), 40);
}

TEST_F(MprLocks, LongTimeOutsExpireOnTimeNotAtOnce) {
    // 3,000,000 ms is past the 35 minutes a 32-bit microsecond sum can hold.
    MprUtil_Semaphore sem(0);
    int64_t start = sys::monotonic_ns();
    EXPECT_EQ(sem.Wait(3000000), 1u);
    EXPECT_EQ(ms_since(start), 3000000);
}

TEST_F(MprLocks, EventKeepsTheFirstValue) {
    MprUtil_Event event;
    EXPECT_EQ(event.Wait(0), 0u);
    EXPECT_EQ(event.Set(7), 1);
    EXPECT_EQ(event.Set(9), 0);
    EXPECT_EQ(event.Wait(-1), 7u);
    int64_t start = sys::monotonic_ns();
    EXPECT_EQ(event.Wait(30), 0u);  // cleared by the previous wait
    EXPECT_EQ(ms_since(start), 30);
}

TEST_F(MprLocks, EventWakesItsWaiter) {
    MprUtil_Event event;
    Runner setter([&] {
        MprUtil_SleepMilli(10);
        event.Set(0x55);
    });
    EXPECT_EQ(event.Wait(-1), 0x55u);
}

TEST_F(MprLocks, RecursiveOwnerNestsAndOnlyTheLastUnlockFrees) {
    MprUtil_RwLock lock(MprUtil_RwLock::kRecursive);
    ASSERT_EQ(lock.Lock(1, -1), 0);
    EXPECT_EQ(lock.Lock(1, -1), 0);
    EXPECT_EQ(lock.Lock(0, -1), 0);  // a shared request of the owner nests too
    int other = -1;
    run_on_thread([&] { other = lock.Lock(0, 0); });
    EXPECT_EQ(other, 1);
    EXPECT_EQ(lock.Unlock(), 0);
    EXPECT_EQ(lock.Unlock(), 0);
    run_on_thread([&] { other = lock.Lock(1, 0); });
    EXPECT_EQ(other, 1);  // still held
    EXPECT_EQ(lock.Unlock(), 0);
    run_on_thread([&] {
        other = lock.Lock(1, 0);
        lock.Unlock();
    });
    EXPECT_EQ(other, 0);
    EXPECT_EQ(lock.Unlock(), 3);
}

TEST_F(MprLocks, ErrorCheckRefusesDeadlocks) {
    MprUtil_RwLock lock(MprUtil_RwLock::kErrorCheck);
    ASSERT_EQ(lock.Lock(1, -1), 0);
    EXPECT_EQ(lock.Lock(1, -1), 2);
    int other = -1;
    run_on_thread([&] { other = lock.Unlock(); });
    EXPECT_EQ(other, 3);  // not the owner
    EXPECT_EQ(lock.Unlock(), 0);
    ASSERT_EQ(lock.Lock(0, -1), 0);
    EXPECT_EQ(lock.Lock(1, -1), 2);  // a shared holder asking for exclusive
    run_on_thread([&] { other = lock.Unlock(); });
    EXPECT_EQ(other, 3);  // not a holder
    EXPECT_EQ(lock.Unlock(), 0);
}

TEST_F(MprLocks, FastLockTracksNobody) {
    MprUtil_RwLock lock;
    ASSERT_EQ(lock.Lock(0, -1), 0);
    int other = -1;
    run_on_thread([&] { other = lock.Unlock(); });
    EXPECT_EQ(other, 0);
    EXPECT_EQ(lock.Unlock(), 3);
}

TEST_F(MprLocks, BusyForBothModesWithoutWaiting) {
    MprUtil_RwLock lock(MprUtil_RwLock::kErrorCheck);
    int shared = -1, exclusive = -1, timed = -1;
    int64_t waited = 0;
    run_on_thread([&] { ASSERT_EQ(lock.Lock(1, -1), 0); });
    EXPECT_EQ(lock.Lock(0, 0), 1);
    EXPECT_EQ(lock.Lock(1, 0), 1);
    run_on_thread([&] {
        shared = lock.Lock(0, 0);
        exclusive = lock.Lock(1, 0);
        int64_t start = sys::monotonic_ns();
        timed = lock.Lock(1, 120);
        waited = ms_since(start);
    });
    EXPECT_EQ(shared, 1);
    EXPECT_EQ(exclusive, 1);
    EXPECT_EQ(timed, 1);
    EXPECT_EQ(waited, 120);
}

TEST_F(MprLocks, ExclusiveWaiterGoesFirstThenSharedOnes) {
    MprUtil_RwLock lock;
    std::string order;
    sys::Mutex order_mutex;
    auto note = [&](char c) {
        order_mutex.lock();
        order += c;
        order_mutex.unlock();
    };
    ASSERT_EQ(lock.Lock(1, -1), 0);
    {
        Runner shared1([&] {
            MprUtil_SleepMilli(5);
            lock.Lock(0, -1);
            note('s');
            MprUtil_SleepMilli(20);
            lock.Unlock();
        });
        Runner exclusive([&] {
            MprUtil_SleepMilli(10);
            lock.Lock(1, -1);
            note('x');
            MprUtil_SleepMilli(20);
            lock.Unlock();
        });
        MprUtil_SleepMilli(50);
        lock.Unlock();
    }
    EXPECT_EQ(order, "xs");
}
