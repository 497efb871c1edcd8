// Thread start in priority order: a creator that starts a real-time thread above its own
// priority goes on only once no thread above it is left runnable, as the target's
// scheduler would let it.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/sys/sys.h"

namespace {

class ThreadStart : public ::testing::Test {
protected:
    void SetUp() override { sys::set_time_mode(sys::TimeMode::Virtual); }
};

sys::ThreadAttr fifo(int priority) {
    sys::ThreadAttr attr;
    attr.policy = sys::Policy::Fifo;
    attr.priority = priority;
    attr.explicit_sched = true;
    return attr;
}

void spin() {
    for (int i = 0; i < 2000000; ++i) asm volatile("");
}

struct Starter {
    std::atomic<int> done{0};
    sys::WaitQueue park;
};

// Works a while before it first blocks; then waits for ever (the test ends it).
void* worker(void* p) {
    auto* s = static_cast<Starter*>(p);
    spin();
    s->done.fetch_add(1);
    sys::KernelLock lock = sys::kernel_lock();
    while (s->done.load() >= 0) s->park.wait(lock, sys::monotonic_ns() + sys::kNsPerSec);
    return nullptr;
}

// The case's workers, told to end and joined however the case ends.
struct Workers {
    Starter s;
    std::vector<sys::ThreadHandle> handles;
    ~Workers() {
        s.done = -100;
        {
            sys::KernelLock lock = sys::kernel_lock();
            s.park.wake_all(lock);
        }
        for (sys::ThreadHandle h : handles) sys::thread_join(h);
    }
};

TEST_F(ThreadStart, AHigherThreadHasRunToItsFirstWaitWhenTheCreatorGoesOn) {
    sys::AttachThread attach;
    Workers workers;
    for (int i = 1; i <= 5; ++i) {
        sys::ThreadHandle h;
        ASSERT_EQ(sys::thread_create(&h, fifo(40 + i), worker, &workers.s), 0);
        workers.handles.push_back(h);
        EXPECT_EQ(workers.s.done.load(), i) << "thread " << i << " had not reached its first wait";
    }
}

struct Chain {
    sys::WaitQueue queue;
    bool posted = false;
    std::atomic<int> woken_work{0};
    std::atomic<bool> stop{false};
};

// Priority 70: waits for a post, then works before it waits again.
void* high_waiter(void* p) {
    auto* c = static_cast<Chain*>(p);
    sys::KernelLock lock = sys::kernel_lock();
    while (!c->posted) c->queue.wait(lock);
    lock.unlock();
    spin();
    c->woken_work = 1;
    lock.lock();
    while (!c->stop) c->queue.wait(lock, sys::monotonic_ns() + sys::kNsPerSec);
    return nullptr;
}

// Priority 50: posts to the waiter above it and blocks.
void* poster(void* p) {
    auto* c = static_cast<Chain*>(p);
    sys::KernelLock lock = sys::kernel_lock();
    c->posted = true;
    c->queue.wake_all(lock);
    while (!c->stop) c->queue.wait(lock, sys::monotonic_ns() + sys::kNsPerSec);
    return nullptr;
}

TEST_F(ThreadStart, TheCreatorAlsoWaitsForAHigherThreadTheNewOneWoke) {
    sys::AttachThread attach;
    Chain c;
    sys::ThreadHandle a, b;
    ASSERT_EQ(sys::thread_create(&a, fifo(70), high_waiter, &c), 0);
    ASSERT_EQ(sys::thread_create(&b, fifo(50), poster, &c), 0);
    EXPECT_EQ(c.woken_work.load(), 1);
    c.stop = true;
    {
        sys::KernelLock lock = sys::kernel_lock();
        c.queue.wake_all(lock);
    }
    EXPECT_EQ(sys::thread_join(a), 0);
    EXPECT_EQ(sys::thread_join(b), 0);
}

struct Lower {
    std::atomic<bool> creator_done{false};
    std::atomic<bool> saw_creator_done{false};
};

void* lower_child(void* p) {
    auto* l = static_cast<Lower*>(p);
    while (!l->creator_done) sys::sleep_ns(1000000);
    l->saw_creator_done = true;
    return nullptr;
}

// Priority 60 creates a thread at 30 that only ends once its creator went on: a creator
// never waits for threads below it.
void* higher_creator(void* p) {
    auto* l = static_cast<Lower*>(p);
    sys::ThreadHandle h;
    if (sys::thread_create(&h, fifo(30), lower_child, l) != 0) return nullptr;
    l->creator_done = true;
    sys::thread_join(h);
    return nullptr;
}

TEST_F(ThreadStart, ACreatorDoesNotWaitForAThreadBelowIt) {
    sys::AttachThread attach;
    Lower l;
    sys::ThreadHandle h;
    ASSERT_EQ(sys::thread_create(&h, fifo(60), higher_creator, &l), 0);
    ASSERT_EQ(sys::thread_join(h), 0);
    EXPECT_TRUE(l.saw_creator_done.load());
}

}  // namespace
