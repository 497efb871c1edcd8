// Interrupts, tasklets, timers, sleeps and signals of the kernel layer, on virtual time.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/hw/hw.h"
#include "platform/klib/host.h"
#include "platform/klib/interrupt.h"
#include "platform/klib/io.h"
#include "platform/klib/sched.h"
#include "platform/klib/timer.h"
#include "platform/klib/wait.h"
#include "platform/sys/sys.h"

namespace {

constexpr unsigned kLine = 77;
constexpr int64_t kMs = 1000000;

struct Trace {
    std::vector<std::string> events;  // under the interrupt lock
    tasklet_struct tasklet;
    wait_queue_head_t wq;
    int flag = 0;
    std::thread::id irq_thread;  // the thread of the handler's last run
};
Trace* g_trace = nullptr;

void add_event(const std::string& e) {
    unsigned long f;
    local_irq_save(f);
    g_trace->events.push_back(e);
    local_irq_restore(f);
}

void trace_tasklet(unsigned long data) {
    add_event(std::string("tasklet ") + (in_softirq() && !in_irq() ? "soft" : "?") + " " + std::to_string(data));
    g_trace->flag = 1;
    wake_up_interruptible(&g_trace->wq);
}

irqreturn_t trace_irq(int irq, void* dev) {
    add_event(std::string("irq ") + std::to_string(irq) + (in_irq() && irqs_disabled() ? " hard" : " ?"));
    static_cast<Trace*>(dev)->irq_thread = std::this_thread::get_id();
    tasklet_schedule(&static_cast<Trace*>(dev)->tasklet);
    return IRQ_HANDLED;
}

class KernelContext : public ::testing::Test {
protected:
    void SetUp() override {
        sys::set_time_mode(sys::TimeMode::Virtual);
        g_trace = &trace;
        init_waitqueue_head(&trace.wq);
        tasklet_init(&trace.tasklet, trace_tasklet, 5);
        // The line's count goes on from the cases before this one in the process.
        counted_before = klib::irq_count(kLine);
        ASSERT_EQ(request_irq(kLine, trace_irq, IRQF_SHARED, "trace", &trace), 0);
        // The interrupt thread, which the request starts, looks at the pending lines once
        // before its first wait and would take a line raised before then itself (a case that
        // raises with interrupts off would find its handler run elsewhere, later). Virtual
        // time moves only once it waits.
        sys::sleep_ns(kMs);
    }
    void TearDown() override {
        free_irq(kLine, &trace);
        tasklet_kill(&trace.tasklet);
        g_trace = nullptr;
    }
    sys::AttachThread attach;
    Trace trace;
    unsigned long counted_before = 0;
};

TEST_F(KernelContext, InterruptRunsItsHandlerThenItsTaskletAndWaitsForEnabledInterrupts) {
    unsigned long flags;
    local_irq_save(flags);
    klib::raise_irq(kLine);
    // The handler cannot run while interrupts are disabled here (a sleep would be a bug:
    // a short real pause instead).
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // real time: interrupts are off
    EXPECT_TRUE(trace.events.empty());
    local_irq_restore(flags);

    EXPECT_EQ(wait_event_interruptible(trace.wq, trace.flag != 0), 0);
    local_irq_save(flags);
    std::vector<std::string> seen = trace.events;
    local_irq_restore(flags);
    EXPECT_EQ(seen, (std::vector<std::string>{"irq 77 hard", "tasklet soft 5"}));
    EXPECT_EQ(klib::irq_count(kLine) - counted_before, 1u);

    // A second handler on a shared line needs its own cookie; an exclusive request is refused.
    EXPECT_EQ(request_irq(kLine, trace_irq, 0, "other", nullptr), -EBUSY);
}

// A processor takes a pending interrupt as soon as it enables interrupts again: a thread
// that raised a line with interrupts off runs its handler and tasklet itself at its last
// restore, before the restore returns. A thread raising one with interrupts on leaves it to
// the interrupt thread.
TEST_F(KernelContext, AnInterruptRaisedWithInterruptsOffRunsAtTheRestoreOnTheRaisingThread) {
    unsigned long flags;
    local_irq_save(flags);
    local_irq_save(flags);
    klib::raise_irq(kLine);
    local_irq_restore(flags);  // still off once: nothing runs yet
    EXPECT_TRUE(trace.events.empty());
    local_irq_restore(flags);
    EXPECT_EQ(trace.events, (std::vector<std::string>{"irq 77 hard", "tasklet soft 5"}));
    EXPECT_EQ(trace.flag, 1);

    trace.flag = 0;
    std::thread outside([] { klib::raise_irq(kLine); });
    outside.join();
    EXPECT_EQ(wait_event_interruptible(trace.wq, trace.flag != 0), 0);
    local_irq_save(flags);
    size_t seen = trace.events.size();
    local_irq_restore(flags);
    EXPECT_EQ(seen, 4u);
}

// A device whose register write raises the line, in the writing thread, as the models do.
class RaisingRegister : public hw::RegisterModel {
public:
    uint32_t read32(uint32_t) override { return 0; }
    void write32(uint32_t, uint32_t value) override {
        if (value != 0) klib::raise_irq(kLine);
    }
};

// The interrupt a register write raises is taken by the writing thread when the write ends,
// as a processor takes it after the store: the handler and its tasklet have run before the
// write returns, on a thread outside virtual time too; with interrupts off, at the restore.
TEST_F(KernelContext, AnInterruptARegisterWriteRaisesHasRunWhenTheWriteReturns) {
    constexpr uint32_t kRegisters = 0xE7F00000;
    RaisingRegister device;
    hw::map_registers(kRegisters, 0x1000, &device);
    void __iomem* registers = ioremap(kRegisters, 0x1000);
    ASSERT_NE(registers, nullptr);
    unsigned long before = klib::irq_count(kLine);

    writel(1, registers);
    EXPECT_EQ(trace.events, (std::vector<std::string>{"irq 77 hard", "tasklet soft 5"}));

    size_t seen_outside = 0;
    std::thread outside([&] {
        writel(1, registers);
        unsigned long f;
        local_irq_save(f);
        seen_outside = trace.events.size();
        local_irq_restore(f);
    });
    outside.join();
    EXPECT_EQ(seen_outside, 4u);

    unsigned long flags;
    local_irq_save(flags);
    writel(1, registers);
    EXPECT_EQ(trace.events.size(), 4u);
    local_irq_restore(flags);
    EXPECT_EQ(trace.events.size(), 6u);
    EXPECT_EQ(klib::irq_count(kLine), before + 3);
    hw::unmap_registers(kRegisters);
}

// A device model's own thread that raises a line and takes it (the I2C bus model at the end
// of each frame) has run the handler and its tasklet on itself when the call returns, a
// thread outside virtual time too.
TEST_F(KernelContext, ALineRaisedAndTakenByADeviceThreadHasRunOnItWhenTheCallReturns) {
    klib::raise_irq_and_take(kLine);
    EXPECT_EQ(trace.events, (std::vector<std::string>{"irq 77 hard", "tasklet soft 5"}));
    EXPECT_EQ(trace.irq_thread, std::this_thread::get_id());

    std::vector<std::string> seen_outside;
    std::thread::id outside_id;
    std::thread outside([&] {
        outside_id = std::this_thread::get_id();
        klib::raise_irq_and_take(kLine);
        unsigned long f;
        local_irq_save(f);
        seen_outside = trace.events;
        local_irq_restore(f);
    });
    outside.join();
    EXPECT_EQ(seen_outside.size(), 4u);
    EXPECT_EQ(trace.irq_thread, outside_id);
}

TEST_F(KernelContext, ADisabledLineKeepsItsAssertionUntilEnabled) {
    unsigned long before = klib::irq_count(kLine);
    disable_irq(kLine);
    disable_irq(kLine);
    klib::raise_irq(kLine);
    sys::sleep_ns(50 * kMs);
    EXPECT_EQ(klib::irq_count(kLine), before);
    enable_irq(kLine);  // still disabled once
    sys::sleep_ns(50 * kMs);
    EXPECT_EQ(klib::irq_count(kLine), before);
    enable_irq(kLine);
    EXPECT_EQ(wait_event_interruptible(trace.wq, trace.flag != 0), 0);
    EXPECT_EQ(klib::irq_count(kLine), before + 1);
}

struct TimerHit {
    std::atomic<unsigned long> at{0};
    std::atomic<int> runs{0};
};

void timer_fn(unsigned long data) {
    auto* hit = reinterpret_cast<TimerHit*>(data);
    hit->at = jiffies;
    hit->runs++;
}

TEST_F(KernelContext, TimersFireOnTheirTickOfVirtualTime) {
    TimerHit hit;
    timer_list timer;
    setup_timer(&timer, timer_fn, reinterpret_cast<unsigned long>(&hit));
    unsigned long start = jiffies;
    mod_timer(&timer, start + 10);
    EXPECT_TRUE(timer_pending(&timer));

    timer_list cancelled;
    TimerHit never;
    setup_timer(&cancelled, timer_fn, reinterpret_cast<unsigned long>(&never));
    mod_timer(&cancelled, start + 5);
    EXPECT_EQ(del_timer(&cancelled), 1);

    int64_t t0 = sys::monotonic_ns();
    // Nothing wakes this queue: the wait ends by its own time-out, 20 ticks later.
    EXPECT_EQ(wait_event_timeout(trace.wq, false, 20), 0);
    EXPECT_GE(sys::monotonic_ns() - t0, 190 * kMs);
    EXPECT_LE(sys::monotonic_ns() - t0, 200 * kMs);
    EXPECT_EQ(hit.runs.load(), 1);
    EXPECT_EQ(hit.at.load(), start + 10);
    EXPECT_FALSE(timer_pending(&timer));
    EXPECT_EQ(never.runs.load(), 0);
    EXPECT_EQ(del_timer_sync(&timer), 0);
}

// A worker that arms a timer and waits for its function, which wakes it, as a driver's
// executor waits for its poll's timer; and what the function saw.
struct TickWaiter {
    unsigned long first = 0;  // ticks after the start the timer is armed for
    unsigned long then = 0;   // armed again for this many, when not 0, before the wait
    timer_list timer;
    wait_queue_head_t wq;
    std::atomic<int> runs{0};
    std::thread::id self;
    std::thread::id ran_on;
    bool in_softirq_off = false;  // the function ran in softirq context, interrupts off
    unsigned long started = 0;
    unsigned long ran_at = 0;
    unsigned long woke_at = 0;
};

void tick_fn(unsigned long data) {
    auto* w = reinterpret_cast<TickWaiter*>(data);
    w->ran_on = std::this_thread::get_id();
    w->ran_at = jiffies;
    w->in_softirq_off = in_softirq() && !in_irq() && irqs_disabled();
    w->runs++;
    wake_up(&w->wq);
}

void* tick_waiter_main(void* p) {
    auto* w = static_cast<TickWaiter*>(p);
    w->self = std::this_thread::get_id();
    w->started = jiffies;
    mod_timer(&w->timer, w->started + w->first);
    if (w->then != 0) mod_timer(&w->timer, w->started + w->then);
    wait_event(w->wq, w->runs.load() > 0);
    w->woke_at = jiffies;
    return nullptr;
}

void* sleep_until_main(void* p) {
    sys::sleep_until_ns(*static_cast<int64_t*>(p));
    return nullptr;
}

struct TickCase {
    const char* name;
    unsigned long first, then;
    bool sleep_to_the_tick;  // another thread's sleep ends at the same instant
    bool on_waiter;          // the function runs on the waiting worker's thread
};

// The thread whose wait brings the virtual clock to a timer's tick runs the tick's timers
// itself, as the interrupt thread would (softirq context, at the tick, once); the interrupt
// thread does where another deadline ends at the same instant, and the turns order those.
TEST_F(KernelContext, ATimersTickRunsOnTheThreadWaitingForItWhereItEndsAlone) {
    const TickCase cases[] = {
        {"the waiting worker runs its timer", 10, 0, false, true},
        {"a timer armed again later runs at its later tick", 5, 12, false, true},
        {"a timer armed again sooner runs at its sooner tick", 12, 5, false, true},
        {"a sleep ending at the tick", 10, 0, true, false},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.name);
        TickWaiter w;
        w.first = c.first;
        w.then = c.then;
        init_waitqueue_head(&w.wq);
        setup_timer(&w.timer, tick_fn, reinterpret_cast<unsigned long>(&w));
        const unsigned long due = jiffies + (c.then != 0 ? c.then : c.first);
        int64_t sleep_end = int64_t(due) * (sys::kNsPerSec / HZ);
        sys::ThreadHandle sleeper = nullptr;
        if (c.sleep_to_the_tick) {
            ASSERT_EQ(sys::thread_create(&sleeper, {}, sleep_until_main, &sleep_end), 0);
        }
        sys::ThreadHandle worker;
        ASSERT_EQ(sys::thread_create(&worker, {}, tick_waiter_main, &w), 0);
        ASSERT_EQ(sys::thread_join(worker), 0);
        if (sleeper != nullptr) {
            ASSERT_EQ(sys::thread_join(sleeper), 0);
        }
        ASSERT_EQ(w.started + (c.then != 0 ? c.then : c.first), due) << "the worker started at once";
        EXPECT_EQ(w.runs.load(), 1);
        EXPECT_EQ(w.ran_at, due);
        EXPECT_EQ(w.woke_at, due);
        EXPECT_TRUE(w.in_softirq_off);
        EXPECT_FALSE(timer_pending(&w.timer));
        if (c.on_waiter) {
            EXPECT_EQ(w.ran_on, w.self) << "the interrupt thread slept through the tick";
        } else {
            EXPECT_NE(w.ran_on, w.self) << "the interrupt thread ran the tick";
        }
    }
}

struct Sleeper {
    wait_queue_head_t wq;
    semaphore sem;
    std::atomic<task_struct*> task{nullptr};
    std::atomic<long> result{1};
    std::atomic<int64_t> ended_at{0};
};

void* wait_main(void* p) {
    auto* s = static_cast<Sleeper*>(p);
    s->task = get_current();
    s->result = wait_event_interruptible(s->wq, false);
    s->ended_at = sys::monotonic_ns();
    return nullptr;
}

void* down_main(void* p) {
    auto* s = static_cast<Sleeper*>(p);
    s->task = get_current();
    s->result = down_interruptible(&s->sem);
    s->ended_at = sys::monotonic_ns();
    return nullptr;
}

TEST_F(KernelContext, ASignalEndsInterruptibleSleepsAndUpWakesADown) {
    struct Case {
        void* (*entry)(void*);
        long expected;
    };
    for (const Case& c : {Case{wait_main, -ERESTARTSYS}, Case{down_main, -EINTR}}) {
        Sleeper s;
        init_waitqueue_head(&s.wq);
        sema_init(&s.sem, 0);
        sys::ThreadHandle h;
        ASSERT_EQ(sys::thread_create(&h, {}, c.entry, &s), 0);
        sys::sleep_ns(10 * kMs);
        ASSERT_NE(s.task.load(), nullptr);
        EXPECT_EQ(s.result.load(), 1);  // still asleep
        int64_t sent = sys::monotonic_ns();
        klib::send_signal(s.task.load());
        sys::thread_join(h);
        EXPECT_EQ(s.result.load(), c.expected);
        EXPECT_EQ(s.ended_at.load(), sent);
    }

    Sleeper s;
    sema_init(&s.sem, 0);
    sys::ThreadHandle h;
    ASSERT_EQ(sys::thread_create(&h, {}, down_main, &s), 0);
    sys::sleep_ns(10 * kMs);
    up(&s.sem);
    sys::thread_join(h);
    EXPECT_EQ(s.result.load(), 0);
    EXPECT_EQ(down_trylock(&s.sem), 1);  // the one count was taken
}

}  // namespace
