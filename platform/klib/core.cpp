// The kernel layer's processor: the interrupt lock, the interrupt thread (hard interrupts,
// tasklets, timers), tasks and signals, sleeps, memory and kernel messages.
#include <execinfo.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "platform/klib/delay.h"
#include "platform/klib/dma.h"
#include "platform/klib/host.h"
#include "platform/klib/interrupt.h"
#include "platform/klib/internal.h"
#include "platform/klib/sched.h"
#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"
#include "platform/klib/timer.h"
#include "platform/klib/wait.h"
#include "platform/sys/process_end.h"
#include "platform/sys/sys.h"
#include "platform/sys/thread_tracked.h"

namespace {

constexpr int64_t kTickNs = sys::kNsPerSec / HZ;

struct IrqAction {
    irq_handler_t handler;
    void* dev_id;
    std::string name;
};

// The interrupt thread's work at a timer's tick, done on virtual time by the thread whose
// wait moves the clock to that tick (sys::DeviceAction): it runs the tick's timers itself, in
// softirq context and with the interrupt thread's rank, and the interrupt thread sleeps on.
// A driver that polls through a timer (the HDMI link's executor arms one for each reading)
// would otherwise hand the turn to the interrupt thread and on to the timer's worker at
// every tick, two hand-overs where the worker that waits for its timer needs none.
struct TimerTick final : sys::DeviceAction {
    bool may_run_here() override { return klib::takes_interrupts_at_once(); }
    void run() override;
};

// The one processor. Fields under the interrupt lock unless marked.
struct Cpu {
    // A host lock: taken with interrupts off, where no switch of the turns happens
    // (preempt_disable), and let go before every sleep of the kernel layer.
    std::recursive_mutex irq_mutex;
    std::map<unsigned int, std::vector<IrqAction>> actions;
    std::map<unsigned int, unsigned long> counts;
    std::set<unsigned int> unhandled_said;
    std::map<unsigned int, int> disabled;  // disable depth per line
    std::set<unsigned int> held_lines;     // asserted while disabled
    tasklet_struct* tasklet_head = nullptr;
    tasklet_struct* tasklet_tail = nullptr;
    list_head timers = LIST_HEAD_INIT(timers);

    // Under the kernel lock: what the interrupt thread is to do.
    std::set<unsigned int> pending_lines;
    bool softirq_work = false;
    int64_t next_timer_ns = -1;
    sys::WaitQueue wake;  // the interrupt thread's, alone
    TimerTick timer_tick;

    std::once_flag started;
};

Cpu& cpu() {
    static Cpu* c = new Cpu();  // never destroyed: the interrupt thread outlives main's statics
    return *c;
}

thread_local int t_irq_depth = 0;
thread_local bool t_in_irq = false;
thread_local bool t_in_softirq = false;
thread_local int t_io_depth = 0;        // device register accesses under way (DeviceAccess)
thread_local bool t_io_raised = false;  // one of them raised interrupts this thread takes
thread_local bool t_own_held = false;   // an untracked thread holds virtual time for its own work

// ---- tasks ---------------------------------------------------------------------------------

struct TaskRec {
    task_struct task;  // first: the record is found from the task
    std::atomic<bool> sigpending{false};
    sys::WaitQueue* waiting = nullptr;  // under the kernel lock
};

sys::Mutex g_tasks_mutex;
std::vector<TaskRec*>& all_tasks() {
    static auto* v = new std::vector<TaskRec*>();  // kept for the whole run
    return *v;
}
thread_local TaskRec* t_task = nullptr;

TaskRec* task_rec() {
    if (t_task == nullptr) {
        auto* rec = new TaskRec();
        std::lock_guard<sys::Mutex> guard(g_tasks_mutex);
        rec->task.pid = 100 + static_cast<int>(all_tasks().size());
        rec->task.mm = klib_current_mm();
        std::snprintf(rec->task.comm, sizeof rec->task.comm, "%s", sys::thread_name(sys::thread_self()).c_str());
        all_tasks().push_back(rec);
        t_task = rec;
    }
    return t_task;
}

// ---- interrupt lock helpers ------------------------------------------------------------------

void start_cpu_thread();

void cpu_kick_locked(sys::KernelLock& lock) { cpu().wake.wake_all(lock); }

// Whether the calling thread takes the interrupt work it causes itself, as a processor takes
// a pending interrupt when it enables interrupts again: at its own last release of the
// interrupt lock while it holds the lock, and at the end of a device register access made
// with interrupts enabled (DeviceAccess), as a processor takes the interrupt after the store
// that raised it. Waking the interrupt thread and sleeping until it has run would cost two
// thread switches each (a flash driver's table scan makes thousands). An untracked thread
// (a test's main thread loading a driver) holds virtual time from the work's start until it
// has taken it, as the interrupt thread it would have woken would. Inside a handler or a
// tasklet, the loop that runs them takes the new work next.
bool takes_own_interrupts() { return t_irq_depth > 0 || t_io_depth > 0; }

// Called with the kernel lock by the thread that causes interrupt work: whether it takes the
// work itself (the time held for an untracked one), or else the interrupt thread is woken.
void own_or_kick_locked(sys::KernelLock& lock) {
    if (!takes_own_interrupts()) {
        cpu_kick_locked(lock);
        return;
    }
    if (t_irq_depth == 0) t_io_raised = true;
    if (!t_own_held && !sys::thread_tracked()) {
        sys::hold_time_locked(lock);
        t_own_held = true;
    }
}

// After the thread took its own work (or handed it to the interrupt thread).
void release_own_hold() {
    if (!t_own_held) return;
    t_own_held = false;
    sys::release_time();
}

// Lets go of every level the thread holds, without telling pollers (the caller holds the
// kernel lock). Returns the depth to take again.
int irq_drop_all(sys::KernelLock& lock) {
    int depth = t_irq_depth;
    for (int i = 0; i < depth; ++i) {
        cpu().irq_mutex.unlock();
        sys::preempt_enable();  // under the kernel lock: no switch here, the sleep is one
    }
    t_irq_depth = 0;
    // Work this thread left for its own last release (interrupts it raised while holding
    // the lock) goes to the interrupt thread now.
    Cpu& c = cpu();
    if (depth > 0 && (!c.pending_lines.empty() || c.softirq_work)) cpu_kick_locked(lock);
    if (t_own_held) {  // the interrupt thread has the work now
        t_own_held = false;
        sys::release_time_locked(lock);
    }
    return depth;
}

void irq_retake(int depth) {
    for (int i = 0; i < depth; ++i) {
        sys::preempt_disable();
        cpu().irq_mutex.lock();
    }
    t_irq_depth = depth;
}

void report_atomic_sleep(const char* what) {
    printk(KERN_ERR "BUG: %s while atomic: %s/%d\n", what, get_current()->comm, get_current()->pid);
    dump_stack();
}

// ---- timers (interrupt lock held) --------------------------------------------------------------

void timers_changed() {
    Cpu& c = cpu();
    int64_t next = -1;
    timer_list* t;
    list_for_each_entry(t, &c.timers, entry) {
        int64_t ns = static_cast<int64_t>(t->expires) * kTickNs;
        if (next < 0 || ns < next) next = ns;
    }
    start_cpu_thread();
    sys::KernelLock lock = sys::kernel_lock();
    c.next_timer_ns = next;
    // On real time the interrupt thread is woken to look. On virtual time its wait moves to
    // the earliest tick instead, sooner only (a later one it finds when it wakes, as it would
    // have found none), and the tick may be done by the thread whose wait brings the clock
    // there (TimerTick): no wake-up now only to look and sleep again, two hand-overs at each
    // timer armed. A tick due already wakes it now.
    if (sys::time_mode() != sys::TimeMode::Virtual) {
        cpu_kick_locked(lock);
    } else if (next >= 0) {
        c.wake.wake_one_at(lock, next, &c.timer_tick);
    }
}

void run_timers() {
    Cpu& c = cpu();
    for (;;) {
        unsigned long now = jiffies;
        timer_list* due = nullptr;
        timer_list* t;
        list_for_each_entry(t, &c.timers, entry) {
            if (time_after_eq(now, t->expires) && (due == nullptr || time_before(t->expires, due->expires))) due = t;
        }
        if (due == nullptr) break;
        list_del_init(&due->entry);
        if (due->function != nullptr) due->function(due->data);
    }
    timers_changed();  // also clears a deadline whose timer was deleted meanwhile
}

void run_tasklets() {
    Cpu& c = cpu();
    for (int round = 0; round < 16 && c.tasklet_head != nullptr; ++round) {
        tasklet_struct* list = c.tasklet_head;
        c.tasklet_head = c.tasklet_tail = nullptr;
        while (list != nullptr) {
            tasklet_struct* t = list;
            list = t->next;
            t->next = nullptr;
            clear_bit(0, &t->state);
            t->func(t->data);
        }
    }
    if (c.tasklet_head != nullptr) {
        sys::KernelLock lock = sys::kernel_lock();
        c.softirq_work = true;  // more next round: hard interrupts get their turn first
    }
}

// Runs the handlers of the lines taken (interrupt lock held, in interrupt context).
void handle_lines(const std::set<unsigned int>& lines) {
    Cpu& c = cpu();
    for (unsigned int line : lines) {
        auto off = c.disabled.find(line);
        if (off != c.disabled.end() && off->second > 0) {
            c.held_lines.insert(line);
            continue;
        }
        auto it = c.actions.find(line);
        if (it == c.actions.end() || it->second.empty()) {
            if (c.unhandled_said.insert(line).second) printk(KERN_ERR "irq %u: nobody cared\n", line);
            continue;
        }
        std::vector<IrqAction> actions = it->second;  // a handler may free its line
        for (const IrqAction& a : actions) a.handler(static_cast<int>(line), a.dev_id);
        c.counts[line]++;
    }
}

// The interrupt thread's round with interrupts off: the handlers of the lines taken, then
// the tasklets and the timers due.
void run_interrupt_round(const std::set<unsigned int>& lines) {
    unsigned long flags = klib_irq_save();
    t_in_irq = true;
    handle_lines(lines);
    t_in_irq = false;
    t_in_softirq = true;
    run_tasklets();
    run_timers();
    t_in_softirq = false;
    klib_irq_restore(flags);
}

void* cpu_main(void*) {
    Cpu& c = cpu();
    for (;;) {
        std::set<unsigned int> lines;
        {
            sys::KernelLock lock = sys::kernel_lock();
            for (;;) {
                bool timer_due = c.next_timer_ns >= 0 && c.next_timer_ns <= sys::monotonic_ns();
                if (!c.pending_lines.empty() || c.softirq_work || timer_due) break;
                c.wake.wait(lock, c.next_timer_ns, &c.timer_tick);
            }
            lines.swap(c.pending_lines);
            c.softirq_work = false;
        }
        run_interrupt_round(lines);
    }
    return nullptr;
}

// The round the interrupt thread would make at the tick, when a timer is due there still. A
// tick that moved later since (its timer deleted, another armed) is the interrupt thread's
// deadline again; with no timer left it sleeps on, as it would have after a look.
void TimerTick::run() {
    Cpu& c = cpu();
    std::set<unsigned int> lines;
    {
        sys::KernelLock lock = sys::kernel_lock();
        if (c.next_timer_ns < 0) return;
        if (c.next_timer_ns > sys::monotonic_ns()) {
            c.wake.wake_one_at(lock, c.next_timer_ns, this);
            return;
        }
        lines.swap(c.pending_lines);
        c.softirq_work = false;
    }
    run_interrupt_round(lines);
}

// At a thread's last release of the interrupt lock (still held once): the interrupts and
// tasklets pending now run here, on the thread that enables interrupts again, instead of
// waking the interrupt thread and sleeping until it has run them. Timers stay with the
// interrupt thread.
void take_pending_interrupts() {
    Cpu& c = cpu();
    for (int round = 0; round < 16; ++round) {
        std::set<unsigned int> lines;
        {
            sys::KernelLock lock = sys::kernel_lock();
            if (c.pending_lines.empty() && !c.softirq_work && c.tasklet_head == nullptr) return;
            lines.swap(c.pending_lines);
            c.softirq_work = false;
        }
        t_in_irq = true;
        handle_lines(lines);
        t_in_irq = false;
        t_in_softirq = true;
        run_tasklets();
        t_in_softirq = false;
    }
    sys::KernelLock lock = sys::kernel_lock();
    c.softirq_work = true;  // an interrupt storm: the rest in the interrupt thread's turn
    cpu_kick_locked(lock);
}

void start_cpu_thread() {
    // The interrupt thread comes before its creator: the switch to it waits until the
    // creator has left call_once, which the interrupt thread itself comes through.
    sys::preempt_disable();
    std::call_once(cpu().started, [] {
        sys::ThreadAttr attr;
        attr.name = "ksoftirqd";
        attr.role = sys::ThreadRole::Interrupts;
        attr.outlives_machine = true;  // made once, it serves every machine of the process
        sys::ThreadHandle handle;
        if (sys::thread_create(&handle, attr, cpu_main, nullptr) != 0) {
            std::fprintf(stderr, "klib: the interrupt thread cannot be started\n");
            std::abort();
        }
    });
    sys::preempt_enable();
}

// ---- printk ring ----------------------------------------------------------------------------------

constexpr size_t kRingLines = 4096;
sys::Mutex g_ring_mutex;
std::deque<std::string>& ring() {
    static auto* r = new std::deque<std::string>();
    return *r;
}
std::atomic<int> g_console_loglevel{7};
constexpr int kDefaultMessageLevel = 4;

std::atomic<int> g_fail_allocations{0};
std::atomic<int> g_pass_allocations{0};  // allocations that succeed before the failures begin

}  // namespace

// ---- interrupt lock -----------------------------------------------------------------------------

unsigned long klib_irq_save(void) {
    sys::preempt_disable();
    cpu().irq_mutex.lock();
    return static_cast<unsigned long>(t_irq_depth++);
}

void klib_irq_restore(unsigned long flags) {
    (void)flags;
    if (t_irq_depth <= 0) {
        klib_warn_at(__FILE__, __LINE__, __func__);
        return;
    }
    bool last = t_irq_depth == 1 && !t_in_irq && !t_in_softirq && t_io_depth == 0;
    if (last && (sys::thread_tracked() || t_own_held)) take_pending_interrupts();
    --t_irq_depth;
    cpu().irq_mutex.unlock();
    if (last) release_own_hold();
    if (t_irq_depth == 0) klib::detail::notify_flush();
    sys::preempt_enable();  // a task the section woke above this one runs now
}

bool klib_irqs_disabled(void) { return t_irq_depth > 0; }
void klib_spin_lock(void) { (void)klib_irq_save(); }
void klib_spin_unlock(void) { klib_irq_restore(0); }

int klib::detail::irq_depth() { return t_irq_depth; }

// ---- context ----------------------------------------------------------------------------------------

task_struct* get_current(void) { return &task_rec()->task; }
bool klib_in_irq(void) { return t_in_irq; }

bool klib_in_softirq(void) { return t_in_softirq; }

bool signal_pending(task_struct* task) {
    return reinterpret_cast<TaskRec*>(task)->sigpending.load();
}

void klib::detail::deliver_signals() { task_rec()->sigpending.store(false); }

void klib_might_sleep(const char* file, int line) {
    if (in_interrupt() || t_irq_depth > 0) {
        printk(KERN_ERR "BUG: sleeping function called from invalid context at %s:%d\n", file, line);
        dump_stack();
    }
}

unsigned long klib_jiffies(void) { return static_cast<unsigned long>(sys::monotonic_ns() / kTickNs); }

unsigned long get_seconds(void) { return static_cast<unsigned long>(sys::realtime_ns() / 1000000000); }

void rtc_time_to_tm(unsigned long time, struct rtc_time* tm) {
    time_t t = static_cast<time_t>(time);
    struct tm c;
    gmtime_r(&t, &c);
    *tm = rtc_time{c.tm_sec, c.tm_min, c.tm_hour, c.tm_mday, c.tm_mon, c.tm_year, c.tm_wday, c.tm_yday, 0};
}

void schedule(void) { sys::sleep_ns(0); }

signed long schedule_timeout(signed long timeout) {
    if (timeout > 0) sys::sleep_ns(timeout * kTickNs);
    return 0;
}

void msleep(unsigned int ms) { sys::sleep_ns(int64_t(ms) * 1000000); }

// ---- delays ---------------------------------------------------------------------------------

static void delay_ns(int64_t ns) {
    if (in_interrupt() || t_irq_depth > 0) return;  // atomic: no time can pass (see delay.h)
    sys::sleep_ns(ns);
}

void udelay(unsigned long usecs) { delay_ns(int64_t(usecs) * 1000); }
void ndelay(unsigned long nsecs) { delay_ns(int64_t(nsecs)); }
void mdelay(unsigned long msecs) { delay_ns(int64_t(msecs) * 1000000); }
void cpu_relax(void) { delay_ns(1000); }

// ---- interrupts ----------------------------------------------------------------------------------------

int request_irq(unsigned int irq, irq_handler_t handler, unsigned long flags, const char* name, void* dev_id) {
    if (handler == nullptr) return -EINVAL;
    Cpu& c = cpu();
    start_cpu_thread();
    unsigned long f = klib_irq_save();
    auto& list = c.actions[irq];
    int rc = 0;
    if (!list.empty() && !((flags & IRQF_SHARED) != 0 && dev_id != nullptr)) rc = -EBUSY;
    if (rc == 0) list.push_back(IrqAction{handler, dev_id, name != nullptr ? name : ""});
    klib_irq_restore(f);
    return rc;
}

void free_irq(unsigned int irq, void* dev_id) {
    Cpu& c = cpu();
    unsigned long f = klib_irq_save();
    bool found = false;
    auto it = c.actions.find(irq);
    if (it != c.actions.end()) {
        for (auto a = it->second.begin(); a != it->second.end(); ++a) {
            if (a->dev_id == dev_id) {
                it->second.erase(a);
                found = true;
                break;
            }
        }
    }
    klib_irq_restore(f);
    if (!found) {
        printk(KERN_ERR "Trying to free already-free IRQ %u\n", irq);
        dump_stack();
    }
}

void disable_irq(unsigned int irq) {
    unsigned long f = klib_irq_save();  // a running handler finishes first
    cpu().disabled[irq]++;
    klib_irq_restore(f);
}

void enable_irq(unsigned int irq) {
    Cpu& c = cpu();
    unsigned long f = klib_irq_save();
    auto it = c.disabled.find(irq);
    bool kick = false;
    if (it == c.disabled.end() || it->second <= 0) {
        printk(KERN_WARNING "Unbalanced enable for IRQ %u\n", irq);
    } else if (--it->second == 0 && c.held_lines.erase(irq) != 0) {
        kick = true;
    }
    klib_irq_restore(f);
    if (kick) klib::raise_irq(irq);
}

void klib::raise_irq(unsigned int line) {
    start_cpu_thread();
    Cpu& c = cpu();
    sys::KernelLock lock = sys::kernel_lock();
    c.pending_lines.insert(line);
    own_or_kick_locked(lock);
}

void klib::raise_irq_and_take(unsigned int line) {
    detail::DeviceAccess access;  // its end takes what the line raised
    raise_irq(line);
}

bool klib::takes_interrupts_at_once() {
    return sys::thread_tracked() && t_irq_depth == 0 && !t_in_irq && !t_in_softirq && t_io_depth == 0 && !t_own_held;
}

klib::detail::DeviceAccess::DeviceAccess() { ++t_io_depth; }

klib::detail::DeviceAccess::~DeviceAccess() {
    if (--t_io_depth > 0 || !t_io_raised) return;
    t_io_raised = false;
    // The last release of the interrupt lock takes what is pending (under a lock taken
    // during the access and still held, that lock's release does).
    if (t_irq_depth == 0) klib_irq_restore(klib_irq_save());
}

unsigned long klib::irq_count(unsigned int line) {
    unsigned long f = klib_irq_save();
    unsigned long n = cpu().counts[line];
    klib_irq_restore(f);
    return n;
}

// ---- tasklets ----------------------------------------------------------------------------------------

void tasklet_init(tasklet_struct* t, void (*func)(unsigned long), unsigned long data) {
    t->next = nullptr;
    t->state = 0;
    t->func = func;
    t->data = data;
}

void tasklet_schedule(tasklet_struct* t) {
    Cpu& c = cpu();
    start_cpu_thread();
    unsigned long f = klib_irq_save();
    if (!test_and_set_bit(0, &t->state)) {
        t->next = nullptr;
        if (c.tasklet_tail != nullptr) c.tasklet_tail->next = t; else c.tasklet_head = t;
        c.tasklet_tail = t;
    }
    {
        sys::KernelLock lock = sys::kernel_lock();
        c.softirq_work = true;
        own_or_kick_locked(lock);
    }
    klib_irq_restore(f);
}

void tasklet_kill(tasklet_struct* t) {
    // Tasklets run with the interrupt lock held: holding it, this one is not running.
    Cpu& c = cpu();
    unsigned long f = klib_irq_save();
    if (test_and_clear_bit(0, &t->state)) {
        tasklet_struct* prev = nullptr;
        for (tasklet_struct* p = c.tasklet_head; p != nullptr; prev = p, p = p->next) {
            if (p != t) continue;
            if (prev != nullptr) prev->next = p->next; else c.tasklet_head = p->next;
            if (c.tasklet_tail == p) c.tasklet_tail = prev;
            break;
        }
        t->next = nullptr;
    }
    klib_irq_restore(f);
}

// ---- timers -------------------------------------------------------------------------------------------

void init_timer(timer_list* timer) {
    INIT_LIST_HEAD(&timer->entry);
    timer->expires = 0;
    timer->function = nullptr;
    timer->data = 0;
}

int timer_pending(const timer_list* timer) {
    return timer->entry.next != nullptr && !list_empty(&timer->entry);
}

static int detach_timer(timer_list* timer) {
    if (!timer_pending(timer)) {
        INIT_LIST_HEAD(&timer->entry);
        return 0;
    }
    list_del_init(&timer->entry);
    return 1;
}

int mod_timer(timer_list* timer, unsigned long expires) {
    unsigned long f = klib_irq_save();
    int was = detach_timer(timer);
    timer->expires = expires;
    list_add_tail(&timer->entry, &cpu().timers);
    timers_changed();
    klib_irq_restore(f);
    return was;
}

void add_timer(timer_list* timer) { (void)mod_timer(timer, timer->expires); }

int del_timer(timer_list* timer) {
    unsigned long f = klib_irq_save();
    int was = detach_timer(timer);
    if (was) timers_changed();
    klib_irq_restore(f);
    return was;
}

// Timer functions run with the interrupt lock held, so none is running once it is taken.
int del_timer_sync(timer_list* timer) { return del_timer(timer); }

// ---- wait queues -----------------------------------------------------------------------------------------

void init_waitqueue_head(wait_queue_head_t* wq) { new (&wq->queue) sys::WaitQueue(); }

void klib_wake_up(wait_queue_head_t* wq) {
    unsigned long f = klib_irq_save();  // orders the wake after a waiter's condition check
    {
        sys::KernelLock lock = sys::kernel_lock();
        wq->queue.wake_all(lock);
    }
    klib::detail::notify_mark(wq);
    klib_irq_restore(f);
}

long klib_wait_event(wait_queue_head_t* wq, bool (*condition)(void*), void* context, bool interruptible,
                     long timeout) {
    if (in_interrupt()) {
        report_atomic_sleep("sleeping in interrupt");
        return 0;
    }
    TaskRec* me = task_rec();
    int64_t deadline = timeout < 0 ? -1 : sys::monotonic_ns() + int64_t(timeout) * kTickNs;
    for (;;) {
        unsigned long f = klib_irq_save();
        if (condition(context)) {
            klib_irq_restore(f);
            if (deadline < 0) return 1;
            long left = static_cast<long>((deadline - sys::monotonic_ns() + kTickNs - 1) / kTickNs);
            return left > 0 ? left : 1;
        }
        if (interruptible && me->sigpending.load()) {
            klib_irq_restore(f);
            return -ERESTARTSYS;
        }
        if (deadline >= 0 && sys::monotonic_ns() >= deadline) {
            klib_irq_restore(f);
            return 0;
        }
        sys::KernelLock lock = sys::kernel_lock();
        int depth = irq_drop_all(lock);
        if (depth > 1) report_atomic_sleep("scheduling with interrupts disabled");
        me->waiting = &wq->queue;
        if (!(interruptible && me->sigpending.load())) wq->queue.wait(lock, deadline);
        me->waiting = nullptr;
        lock.unlock();
        irq_retake(depth - 1);
    }
}

// ---- semaphores and mutexes ----------------------------------------------------------------------------

void sema_init(semaphore* sem, int count) {
    new (&sem->waiters) sys::WaitQueue();
    sem->count = count;
}

static int down_common(semaphore* sem, bool interruptible) {
    if (in_interrupt()) {
        report_atomic_sleep("semaphore in interrupt");
        return -EINTR;
    }
    TaskRec* me = task_rec();
    sys::KernelLock lock = sys::kernel_lock();
    int depth = 0;
    bool dropped = false;
    while (sem->count <= 0) {
        if (interruptible && me->sigpending.load()) {
            lock.unlock();
            if (dropped) irq_retake(depth);
            return -EINTR;
        }
        if (!dropped) {
            depth = irq_drop_all(lock);
            dropped = true;
            if (depth > 0) report_atomic_sleep("semaphore with interrupts disabled");
        }
        me->waiting = &sem->waiters;
        sem->waiters.wait(lock);
        me->waiting = nullptr;
    }
    sem->count--;
    lock.unlock();
    if (dropped) irq_retake(depth);
    return 0;
}

void down(semaphore* sem) { (void)down_common(sem, false); }
int down_interruptible(semaphore* sem) { return down_common(sem, true); }

int down_trylock(semaphore* sem) {
    sys::KernelLock lock = sys::kernel_lock();
    if (sem->count <= 0) return 1;
    sem->count--;
    return 0;
}

void up(semaphore* sem) {
    {
        sys::KernelLock lock = sys::kernel_lock();
        sem->count++;
        sem->waiters.wake_all(lock);  // an interrupted waiter must not swallow the wake-up
    }
    sys::preempt_point();
}

void mutex_init(struct mutex* lock) { sema_init(&lock->sem, 1); }
void mutex_lock(struct mutex* lock) { down(&lock->sem); }
int mutex_lock_interruptible(struct mutex* lock) { return down_interruptible(&lock->sem); }
int mutex_trylock(struct mutex* lock) { return down_trylock(&lock->sem) == 0 ? 1 : 0; }
void mutex_unlock(struct mutex* lock) { up(&lock->sem); }

// ---- signals --------------------------------------------------------------------------------------------

task_struct* klib::current_task() { return &task_rec()->task; }

void klib::send_signal(task_struct* task) {
    auto* rec = reinterpret_cast<TaskRec*>(task);
    sys::KernelLock lock = sys::kernel_lock();
    rec->sigpending.store(true);
    if (rec->waiting != nullptr) rec->waiting->wake_all(lock);
}

// ---- memory ----------------------------------------------------------------------------------------------

// The calling thread's own injection (fail_this_threads_allocations_after).
static thread_local int t_pass_allocations = 0;
static thread_local int t_fail_allocations = 0;

static bool allocation_fails(gfp_t flags) {
    if ((flags & 0x10u) != 0) might_sleep();  // __GFP_WAIT
    if (t_fail_allocations > 0) {
        if (t_pass_allocations > 0) {
            --t_pass_allocations;
        } else {
            --t_fail_allocations;
            return true;
        }
    }
    int n = g_fail_allocations.load();
    if (n <= 0) return false;
    for (int pass = g_pass_allocations.load(); pass > 0;) {
        if (g_pass_allocations.compare_exchange_weak(pass, pass - 1)) return false;
    }
    while (n > 0) {
        if (g_fail_allocations.compare_exchange_weak(n, n - 1)) return true;
    }
    return false;
}

void* kmalloc(size_t size, gfp_t flags) {
    if (allocation_fails(flags)) return nullptr;
    if ((flags & GFP_DMA) != 0) return klib::detail::zone_alloc(size != 0 ? size : 1, 32);
    return std::malloc(size != 0 ? size : 1);
}

void* kzalloc(size_t size, gfp_t flags) {
    void* p = kmalloc(size, flags);
    if (p != nullptr) std::memset(p, 0, size);
    return p;
}

void kfree(const void* object) {
    if (object != nullptr && klib::detail::zone_free(object)) return;
    std::free(const_cast<void*>(object));
}

void klib::fail_next_allocations(int count) { fail_allocations_after(0, count); }

void klib::fail_this_threads_allocations_after(int pass, int count) {
    t_pass_allocations = pass > 0 ? pass : 0;
    t_fail_allocations = count > 0 ? count : 0;
}

void klib::fail_allocations_after(int pass, int count) {
    g_pass_allocations.store(pass > 0 ? pass : 0);
    g_fail_allocations.store(count > 0 ? count : 0);
}

// ---- kernel messages ---------------------------------------------------------------------------------------

int printk(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0) return n;
    int level = kDefaultMessageLevel;
    const char* body = text;
    if (text[0] == '<' && text[1] >= '0' && text[1] <= '7' && text[2] == '>') {
        level = text[1] - '0';
        body = text + 3;
    }
    {
        std::lock_guard<sys::Mutex> guard(g_ring_mutex);
        ring().emplace_back(text);
        if (ring().size() > kRingLines) ring().pop_front();
    }
    if (level < g_console_loglevel.load()) std::fputs(body, stderr);
    klib::detail::console_print(text);
    return n;
}

void dump_stack(void) {
    void* frames[32];
    int n = backtrace(frames, 32);
    char** names = backtrace_symbols(frames, n);
    printk(KERN_WARNING "Call trace:\n");
    for (int i = 1; i < n; ++i) printk(KERN_WARNING " [<%p>] %s\n", frames[i], names != nullptr ? names[i] : "?");
    std::free(names);
}

void panic(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    printk(KERN_EMERG "Kernel panic - not syncing: %s\n", text);
    std::fflush(stdout);
    std::fprintf(stderr, "klib: kernel panic (%s); the machine stops\n", text);
    sys::end_process(KLIB_PANIC_EXIT_STATUS);
}

void klib_warn_at(const char* file, int line, const char* function) {
    printk(KERN_WARNING "WARNING: at %s:%d %s()\n", file, line, function);
    dump_stack();
}

std::vector<std::string> klib::printk_lines() {
    std::lock_guard<sys::Mutex> guard(g_ring_mutex);
    return std::vector<std::string>(ring().begin(), ring().end());
}

void klib::printk_clear() {
    std::lock_guard<sys::Mutex> guard(g_ring_mutex);
    ring().clear();
}

void klib::set_console_loglevel(int level) { g_console_loglevel.store(level); }
