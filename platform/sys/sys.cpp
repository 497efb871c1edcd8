#include "platform/sys/sys.h"
#include "platform/sys/thread_tracked.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/personality.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <vector>

namespace sys {

namespace {

// The virtual machine's wall clock starts at 2025-01-01 00:00:00 UTC, so runs repeat.
constexpr int64_t kVirtualEpochNs = 1735689600LL * kNsPerSec;

constexpr int kRtPriorityMax = 99;

// Ranks of the turns (virtual time): a task's is its real-time priority (0 for the default
// policy); the interrupt thread and the device threads come above every task.
constexpr int kRankInterrupts = kRtPriorityMax + 1;
constexpr int kRankDevice = kRtPriorityMax + 2;

}  // namespace

// A tracked thread's place in the turns. Its word is the host wait of a thread waiting for
// its turn: bumped (kernel lock held) each time the thread is given the turn.
struct Runner {
    std::atomic<uint32_t> word{0};
    int rank = 0;
    uint64_t serial = 0;    // the order the threads were made in (or attached)
    bool yielding = false;  // ready after sys::yield: below every rank until it runs
};

namespace {

struct Kernel {
    std::mutex mutex;
    std::atomic<TimeMode> mode{TimeMode::Real};
    // The turns under virtual time, under the kernel lock: the thread that runs, the threads
    // ready to run in the order they became so, and those back from outside the platform
    // while another ran (they join the ready ones when none is left).
    std::atomic<Runner*> running{nullptr};
    std::vector<Runner*> ready;
    std::vector<Runner*> returned;
    std::atomic<bool> preempt_pending{false};  // a thread above the running one became ready
    Schedule schedule;
    uint64_t random_state = 0;
    uint64_t next_serial = 1;
    std::atomic<uint64_t> switches{0};     // the turn given to another thread than the last
    uint64_t last_turn = 0;                 // the serial of the thread the turn went to last
    int runnable = 0;                       // tracked threads not blocked in a wait
    // Of those, the real-time ones by their intended priority (index 0 unused): what a
    // creator waits on after starting a thread above its own priority.
    int runnable_rt[kRtPriorityMax + 1] = {};
    WaitQueue* creators = nullptr;          // creators waiting for the higher threads to block
    WaitQueue* instant_end = nullptr;       // threads waiting for the instant's end (virtual mode)
    std::atomic<int64_t> virtual_now{0};    // ns since start, virtual mode
    std::multimap<int64_t, Waiter*> timed;  // pending deadlines
    std::atomic<int64_t> wall_offset{0};    // set by set_realtime_ns
    bool suspended = false;                 // the machine is suspended (machine_suspend_begin)
    uint64_t generation = 0;                // machines ended (machine_end)
    Waiter* waiting = nullptr;              // every waiter in a wait, for machine_end
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

// A forked child: see forget_other_threads below.
void hold_kernel_for_fork();
void release_kernel_in_parent();
void forget_other_threads();

Kernel& kernel() {
    static Kernel* k = [] {
        auto* made = new Kernel();  // never destroyed: threads may outlive main's statics
        pthread_atfork(hold_kernel_for_fork, release_kernel_in_parent, forget_other_threads);
        return made;
    }();
    return *k;
}

thread_local bool t_tracked = false;
thread_local ThreadRec* t_self = nullptr;
thread_local int t_rt_priority = 0;  // 0: not a real-time thread
thread_local bool t_outside = false;  // outside the machine: its waits end while it is suspended
thread_local Runner* t_runner = nullptr;  // the thread's place in the turns, once it was tracked
thread_local Runner t_attached_runner;    // that of a thread attached with AttachThread
thread_local int t_no_preempt = 0;        // preempt_disable depth
thread_local int t_locks_held = 0;        // Mutex locks held (a switch for a wake-up waits for 0)
thread_local int t_kernel_held = 0;       // the kernel lock is held (no switch under it)
thread_local int t_points_in_turn = 0;    // preempt points passed since the thread last waited
constexpr int kPointsInTurn = 10000;
// The machine a thread made by thread_create belongs to (Kernel::generation when it was made);
// it stops at its machine's end unless it outlives machines.
thread_local uint64_t t_generation = 0;
thread_local bool t_retires = false;
thread_local int t_mutex_waits = 0;         // waits for a Mutex under way (no device action in them)
thread_local bool t_in_action = false;      // running a device action for a device's thread
thread_local Runner t_action_runner;        // the thread's place in the turns while it does

// The priority a real-time thread is scheduled by (1..99), 0 for the default policy.
int rt_priority_of(const ThreadAttr& attr) {
    if (attr.policy == Policy::Other) return 0;
    return attr.priority < 1 ? 1 : attr.priority > kRtPriorityMax ? kRtPriorityMax : attr.priority;
}

// A tracked thread became runnable (+1) or stopped being so (-1). Kernel lock held. When a
// real-time thread stops, waiting creators look again whether they may go on.
void count_runnable(KernelLock& lock, int rt_priority, int delta);

std::string g_root;
std::mutex g_root_mutex;
std::atomic<bool> g_host_paths{false};

// With `blocker`, the caller is a tracked thread that has just left its turn to wait: it may
// run a device action due next (DeviceAction).
void advance_locked(KernelLock& lock, bool blocker = false);
bool higher_runnable(int priority);

}  // namespace

// The host's wait of a waiting thread: a futex on a word of its waiter, bumped (kernel lock
// held) at each telling. Telling is the futex's wake on the word's address, which may come
// after the kernel lock's release and even after the waiter has gone (its thread saw
// `woken` and returned): a wake of an address no one waits on does nothing, and one that
// reaches a later wait there is a spurious wake-up, which every wait of the host re-checks.
static void futex_tell(std::atomic<uint32_t>* word) {
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

// The futex call that reads the build's own timespec: a 32-bit build with 64-bit times
// (_TIME_BITS=64) must take the 64-bit-time call, since the plain one of a 32-bit kernel
// reads a timespec of two 32-bit words and would take the seconds' upper half for the
// nanoseconds (every timed wait then ended at the whole second before its deadline).
#if defined(SYS_futex_time64)
static constexpr long kFutexTimedCall = sizeof(timespec::tv_sec) > sizeof(long) ? SYS_futex_time64 : SYS_futex;
#else
static constexpr long kFutexTimedCall = SYS_futex;
#endif

// Sleeps while the word still holds `seen`, at most until the monotonic clock reaches
// `until` (null: no limit). False when the limit passed.
static bool futex_sleep(std::atomic<uint32_t>* word, uint32_t seen, const timespec* until) {
    long r = syscall(kFutexTimedCall, reinterpret_cast<uint32_t*>(word), FUTEX_WAIT_BITSET_PRIVATE, seen, until,
                     nullptr, FUTEX_BITSET_MATCH_ANY);
    return r == 0 || errno != ETIMEDOUT;
}

namespace {

bool turns_taken() { return kernel().mode.load() == TimeMode::Virtual; }

// The next number of the schedule's random stream (splitmix64). Kernel lock held.
uint64_t next_random() {
    uint64_t z = (kernel().random_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Whether the schedule lets this switch point happen: exploring, one in `one_in`.
bool explore_draw(uint64_t one_in) {
    return kernel().schedule.pick == SchedulePick::Explore && next_random() % one_in == 0;
}

// The place in `ready` of the thread to run next: the highest rank, and among equals the one
// ready longest or one drawn from the seed. Kernel lock held, `ready` not empty.
int effective_rank(const Runner* r) { return r->yielding ? -1 : r->rank; }

size_t pick_ready() {
    const Kernel& k = kernel();
    int best = -2;
    size_t first = 0, equals = 0;
    for (size_t i = 0; i < k.ready.size(); ++i) {
        const int rank = effective_rank(k.ready[i]);
        if (rank > best) {
            best = rank;
            first = i;
            equals = 1;
        } else if (rank == best) {
            equals++;
        }
    }
    if (equals == 1 || k.schedule.pick == SchedulePick::InOrder) return first;
    uint64_t nth = next_random() % equals;
    for (size_t i = first;; ++i) {
        if (effective_rank(k.ready[i]) == best && nth-- == 0) return i;
    }
}

// Counts the turn going to `r`. Kernel lock held.
void count_turn(Runner* r) {
    Kernel& k = kernel();
    // A thread given the turn back after its own wait (a wake-up it caused itself, a device
    // action it ran) is no switch: no other thread ran meanwhile.
    if (r->serial != k.last_turn) k.switches.fetch_add(1, std::memory_order_relaxed);
    k.last_turn = r->serial;
}

// Gives the turn to `r`, which nobody else holds now. Kernel lock held.
void give_turn(Runner* r) {
    Kernel& k = kernel();
    k.running.store(r);
    count_turn(r);
    r->word.fetch_add(1, std::memory_order_release);
    futex_tell(&r->word);
}

// Nobody holds the turn: the next ready thread gets it. When none is ready, the threads back
// from outside join the ready ones first, in the order they were made. Kernel lock held.
void dispatch_locked() {
    Kernel& k = kernel();
    if (!turns_taken() || k.running.load() != nullptr) return;
    const bool only_yielding = std::all_of(k.ready.begin(), k.ready.end(), [](const Runner* r) { return r->yielding; });
    if (only_yielding && !k.returned.empty()) {
        std::sort(k.returned.begin(), k.returned.end(), [](const Runner* a, const Runner* b) { return a->serial < b->serial; });
        k.ready.insert(k.ready.begin(), k.returned.begin(), k.returned.end());
        k.returned.clear();
    }
    if (k.ready.empty()) return;
    size_t next = pick_ready();
    Runner* r = k.ready[next];
    k.ready.erase(k.ready.begin() + static_cast<std::ptrdiff_t>(next));
    r->yielding = false;
    k.preempt_pending.store(false, std::memory_order_relaxed);
    give_turn(r);
}

// The calling thread gives up its turn, if it holds it (it waits, ends or goes outside).
// Kernel lock held.
void leave_turn_locked() {
    Kernel& k = kernel();
    if (t_runner == nullptr || k.running.load() != t_runner) return;
    k.running.store(nullptr);
    dispatch_locked();
}

// A tracked thread is ready to run (woken or just made). `first`: before the others of its
// rank (a thread that lost its turn to a higher one, as the target's scheduler puts it back
// at the head of its priority). Kernel lock held.
void make_ready(Runner* r, bool first = false) {
    Kernel& k = kernel();
    if (first) k.ready.insert(k.ready.begin(), r);
    else k.ready.push_back(r);
    Runner* running = k.running.load();
    if (running != nullptr && r->rank > running->rank) k.preempt_pending.store(true, std::memory_order_relaxed);
}

// Blocks the calling thread, kernel lock held, until it holds the turn (at once under real time).
void await_turn(KernelLock& lock, Runner* me) {
    Kernel& k = kernel();
    t_points_in_turn = 0;
    while (turns_taken() && k.running.load() != me) {
        const uint32_t seen = me->word.load(std::memory_order_acquire);
        lock.unlock();
        futex_sleep(&me->word, seen, nullptr);
        lock.lock();
    }
}

// A tracked thread runnable again after it was outside the platform (or just attached): it
// takes the turn when nobody holds it (nothing is ready then), else waits among the threads
// back from outside. Kernel lock held.
void come_back_locked(KernelLock& lock) {
    Kernel& k = kernel();
    Runner* me = t_runner;
    if (!turns_taken() || me == nullptr || k.running.load() == me) return;
    if (k.running.load() == nullptr && k.ready.empty()) {
        k.running.store(me);
        count_turn(me);
        return;
    }
    k.returned.push_back(me);
    await_turn(lock, me);
}

// The running thread hands its turn to the ready thread the rule puts first when that one
// ranks above it, or (exploring, now and then) when it ranks the same; with `device_now`
// false, exploring may keep a ready device thread waiting. Returns once the caller holds the
// turn again; whether it switched. Kernel lock held.
bool switch_locked(KernelLock& lock, bool device_now) {
    Kernel& k = kernel();
    Runner* me = t_runner;
    k.preempt_pending.store(false, std::memory_order_relaxed);
    if (me == nullptr || k.running.load() != me || k.ready.empty()) return false;
    size_t next = pick_ready();
    Runner* r = k.ready[next];
    const int rank = effective_rank(r);
    bool go = rank > me->rank;
    if (go && !device_now && rank == kRankDevice && me->rank != kRankDevice) go = !explore_draw(2);
    if (!go && rank == me->rank) go = explore_draw(4);
    if (!go) return false;
    k.ready.erase(k.ready.begin() + static_cast<std::ptrdiff_t>(next));
    r->yielding = false;
    make_ready(me, true);
    give_turn(r);
    await_turn(lock, me);
    return true;
}

}  // namespace

struct Waiter {
    std::atomic<uint32_t> word{0};
    void tell() { futex_tell(&word); }
    Runner* runner = nullptr;  // a wait that takes turns: woken through the ready threads
    WaitQueue* queue = nullptr;
    Waiter* prev = nullptr;
    Waiter* next = nullptr;
    bool woken = false;
    bool timed_out = false;
    bool tracked = false;
    bool outside = false;
    int rt_priority = 0;
    bool has_deadline = false;
    std::multimap<int64_t, Waiter*>::iterator timed_it;
    DeviceAction* action = nullptr;  // the device's work due at the deadline (wait, wake_one_at)
    // Its thread's machine, and whether that machine's end stops it (retired: it has).
    uint64_t generation = 0;
    bool retires = false;
    bool retired = false;
    Waiter* waiting_prev = nullptr;  // in Kernel::waiting
    Waiter* waiting_next = nullptr;

    void unlink() {
        if (queue != nullptr) {
            if (prev != nullptr) prev->next = next; else queue->head_ = next;
            if (next != nullptr) next->prev = prev; else queue->tail_ = prev;
            queue = nullptr;
            prev = next = nullptr;
        }
        if (has_deadline) {
            kernel().timed.erase(timed_it);
            has_deadline = false;
        }
        action = nullptr;
    }

    // Kernel lock held. The waker hands its runnable credit on, so virtual time cannot
    // advance between the wake-up and the moment this thread runs again.
    void wake(KernelLock& lock, bool by_timeout, DeferredWakes* later = nullptr) {
        unlink();
        woken = true;
        timed_out = by_timeout;
        if (tracked) count_runnable(lock, rt_priority, +1);
        if (runner != nullptr) {
            if (turns_taken()) {
                make_ready(runner);
                return;
            }
            runner->word.fetch_add(1, std::memory_order_release);
            futex_tell(&runner->word);
        }
        word.fetch_add(1, std::memory_order_release);
        if (later == nullptr || !later->add(this)) tell();
    }
};

bool DeferredWakes::add(Waiter* waiter) {
    if (count_ == kMax) return false;
    words_[count_++] = &waiter->word;
    return true;
}

void DeferredWakes::notify() {
    for (int i = 0; i < count_; ++i) futex_tell(words_[i]);
    count_ = 0;
}

namespace {

void count_runnable(KernelLock& lock, int rt_priority, int delta) {
    Kernel& k = kernel();
    k.runnable += delta;
    if (rt_priority <= 0) return;
    k.runnable_rt[rt_priority] += delta;
    if (delta < 0 && k.creators != nullptr) wake_ready_creators(lock);
}

}  // namespace

// Wakes the creators that no runnable thread above them holds back any more. A creator
// waits with its own priority in its waiter.
void wake_ready_creators(KernelLock& lock) {
    WaitQueue* q = kernel().creators;
    Waiter* w = q->head_;
    while (w != nullptr) {
        Waiter* next = w->next;
        if (!higher_runnable(w->rt_priority)) w->wake(lock, false);
        w = next;
    }
}

namespace {

// Whether a tracked real-time thread above `priority` is runnable. Kernel lock held.
bool higher_runnable(int priority) {
    const Kernel& k = kernel();
    for (int p = priority + 1; p <= kRtPriorityMax; ++p) {
        if (k.runnable_rt[p] > 0) return true;
    }
    return false;
}

int64_t real_monotonic_ns() {
    auto d = std::chrono::steady_clock::now() - kernel().start;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
}

// The earliest deadline that may end now: any, or while the machine is suspended only
// those of threads outside it. Kernel lock held.
std::multimap<int64_t, Waiter*>::iterator next_due() {
    Kernel& k = kernel();
    auto it = k.timed.begin();
    if (k.suspended) {
        while (it != k.timed.end() && !it->second->outside) ++it;
    }
    return it;
}

// Ends the waits whose deadlines have passed and may end. Kernel lock held.
void wake_due(KernelLock& lock) {
    Kernel& k = kernel();
    int64_t now = k.mode.load() == TimeMode::Virtual ? k.virtual_now.load() : real_monotonic_ns();
    for (auto it = next_due(); it != k.timed.end() && it->first <= now; it = next_due()) it->second->wake(lock, true);
}

// Whether the calling thread, blocking, may run a device action: a tracked thread of the
// turns in no section where a switch waits (preemption off, a Mutex held, the kernel lock
// taken twice), not waiting for a Mutex (the action may need it), not inside an action, inside
// the machine and of a machine not ended. Kernel lock held.
bool acts_here() {
    const Kernel& k = kernel();
    return t_tracked && t_runner != nullptr && !t_in_action && t_no_preempt == 0 && t_locks_held == 0 &&
           t_kernel_held == 1 && t_mutex_waits == 0 && !t_outside && !(t_retires && t_generation < k.generation) &&
           !k.suspended && k.running.load() == nullptr;
}

// Whether the deadline at `it` is the only one of its instant.
bool due_alone(std::multimap<int64_t, Waiter*>::iterator it) {
    auto next = std::next(it);
    return next == kernel().timed.end() || next->first != it->first;
}

// The calling thread runs the device action due at `it` in place of the device's thread,
// which stays blocked: the clock moves to its instant, and the thread takes the turn as the
// device's (its rank, its priority, a machine-independent thread) until the action returns.
// Kernel lock held; released while the action runs.
void run_device_action_locked(KernelLock& lock, std::multimap<int64_t, Waiter*>::iterator it) {
    Kernel& k = kernel();
    Waiter* w = it->second;
    DeviceAction* action = w->action;
    if (it->first > k.virtual_now.load()) k.virtual_now.store(it->first);
    k.timed.erase(it);
    w->has_deadline = false;
    w->action = nullptr;

    Runner* const own_runner = t_runner;
    const int own_priority = t_rt_priority;
    const int own_points = t_points_in_turn;
    const bool own_retires = t_retires;
    if (t_action_runner.serial == 0) t_action_runner.serial = k.next_serial++;
    // The rank of the thread it stands in for: a device's, or the interrupt thread's (its
    // timers), so that a thread the work wakes preempts it or waits as it would that thread.
    t_action_runner.rank = w->runner != nullptr ? w->runner->rank : kRankDevice;
    t_runner = &t_action_runner;
    t_rt_priority = 0;
    t_points_in_turn = 0;
    t_retires = false;
    t_in_action = true;
    count_runnable(lock, 0, +1);
    k.running.store(&t_action_runner);

    lock.unlock();
    action->run();
    lock.lock();

    // The turn is the action runner's again here (a wait inside the action took it back);
    // the caller's advance hands it on.
    if (k.running.load() == &t_action_runner) k.running.store(nullptr);
    count_runnable(lock, 0, -1);
    t_in_action = false;
    t_retires = own_retires;
    t_points_in_turn = own_points;
    t_rt_priority = own_priority;
    t_runner = own_runner;
}

void advance_locked(KernelLock& lock, bool blocker) {
    Kernel& k = kernel();
    if (k.mode.load() != TimeMode::Virtual) return;
    while (k.runnable == 0) {
        // The instant's end comes before the clock moves on.
        if (k.instant_end != nullptr && !k.instant_end->empty()) {
            k.instant_end->wake_all(lock);
            continue;
        }
        auto it = next_due();
        if (it == k.timed.end()) break;
        if (blocker && it->second->action != nullptr && due_alone(it) && acts_here() &&
            it->second->action->may_run_here()) {
            run_device_action_locked(lock, it);
            continue;
        }
        if (it->first > k.virtual_now.load()) k.virtual_now.store(it->first);
        wake_due(lock);
    }
    // Every thread the step woke is ready: the turn goes to the first of them by the rule.
    dispatch_locked();
}

}  // namespace

// ---- start-up -----------------------------------------------------------------------------

void init_from_env() {
    const char* root_env = std::getenv("CAMERA_ROOT");
    set_root(root_env != nullptr && *root_env != '\0' ? root_env : "./camera-root");
    const char* time_env = std::getenv("CAMERA_TIME");
    if (time_env != nullptr && std::string(time_env) == "virtual") {
        set_time_mode(TimeMode::Virtual);
    }
    Schedule from_env;
    std::string error;
    if (parse_schedule(std::getenv("CAMERA_SEED"), &from_env, &error)) set_schedule(from_env);
}

TimeMode time_mode() { return kernel().mode.load(); }

namespace {
// The process id of a machine on virtual time (the target's first application process is
// somewhere near; any fixed number serves).
constexpr int kMachineProcessId = 500;
}  // namespace

int process_id() { return time_mode() == TimeMode::Virtual ? kMachineProcessId : static_cast<int>(::getpid()); }

uint32_t address_word(const void* address) {
    const auto value = reinterpret_cast<uintptr_t>(address);
    if (time_mode() != TimeMode::Virtual) return static_cast<uint32_t>(value);
    if (address == nullptr) return 0;
    // Never destroyed: any thread may log while the process ends. The host's lock: short
    // bookkeeping, no switch of the turns under it.
    static auto* names = new std::map<uintptr_t, uint32_t>();
    static auto* lock = new std::mutex();
    std::lock_guard<std::mutex> guard(*lock);
    return names->emplace(value, static_cast<uint32_t>(names->size() + 1)).first->second;
}

void restart_without_address_randomisation(const char* argv0) {
    const int current = ::personality(0xffffffff);
    if (current == -1 || (current & ADDR_NO_RANDOMIZE) != 0) return;
    const char* preload = std::getenv("LD_PRELOAD");
    if (preload != nullptr && std::strstr(preload, "vgpreload") != nullptr) return;
    if (::personality(static_cast<unsigned long>(current) | ADDR_NO_RANDOMIZE) == -1) return;
    char* const argv[] = {const_cast<char*>(argv0 != nullptr ? argv0 : "camera_main"), nullptr};
    ::execv("/proc/self/exe", argv);
    ::personality(static_cast<unsigned long>(current));  // the start again failed: as it was
}

void set_time_mode(TimeMode mode) {
    KernelLock lock = kernel_lock();
    Kernel& k = kernel();
    if (k.mode.load() == mode) return;
    // The machine's clock is its own: virtual time goes on where it last stood (0 in a fresh
    // process), never from the host's clock at the switch (the microseconds a start-up took
    // differ from run to run, and every mark's time with them). The host's clock goes on from
    // the machine's.
    if (mode == TimeMode::Real) {
        k.start = std::chrono::steady_clock::now() - std::chrono::nanoseconds(k.virtual_now.load());
    }
    k.mode.store(mode);
    if (mode == TimeMode::Virtual) {
        // The turns begin with the caller's, when it is tracked; threads already running
        // join them at their next wait.
        if (t_tracked && t_runner != nullptr && k.running.load() == nullptr) {
            k.running.store(t_runner);
        }
        return;
    }
    // Real time: every thread runs at once again, those waiting for a turn or with a
    // deadline told to look again.
    k.running.store(nullptr);
    for (Runner* r : k.ready) {
        r->word.fetch_add(1, std::memory_order_release);
        futex_tell(&r->word);
    }
    for (Runner* r : k.returned) {
        r->word.fetch_add(1, std::memory_order_release);
        futex_tell(&r->word);
    }
    k.ready.clear();
    k.returned.clear();
    for (auto& pending : k.timed) {
        if (Runner* r = pending.second->runner) {
            r->word.fetch_add(1, std::memory_order_release);
            futex_tell(&r->word);
        }
    }
}

// ---- paths ----------------------------------------------------------------------------------

std::string root() {
    std::lock_guard<std::mutex> guard(g_root_mutex);
    if (g_root.empty()) g_root = "./camera-root";
    return g_root;
}

void set_root(const std::string& path) {
    std::lock_guard<std::mutex> guard(g_root_mutex);
    g_root = path;
    while (g_root.size() > 1 && g_root.back() == '/') g_root.pop_back();
}

void use_host_paths() { g_host_paths.store(true); }

std::string program_file(const char* name, const char* built) {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    std::filesystem::path beside = folder / name;
    if (!error && std::filesystem::exists(beside, error)) return beside.string();
    return (folder / built).lexically_normal().string();
}

bool host_paths() { return g_host_paths.load(); }

int listen_loopback(uint16_t port, int backlog, uint16_t* bound) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -errno;
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        int e = errno;
        ::close(fd);
        return -e;
    }
    if (bound != nullptr) *bound = ntohs(address.sin_port);
    return fd;
}

std::string host_path(const std::string& product_path, bool make_parents) {
    if (host_paths()) return product_path;
    std::filesystem::path rel;
    for (const auto& part : std::filesystem::path(product_path)) {
        if (part == "..") return std::string();
        if (part == "/" || part == "." || part.empty()) continue;
        rel /= part;
    }
    std::filesystem::path full = std::filesystem::path(root()) / rel;
    if (make_parents) make_folders(full.parent_path().string());
    return full.string();
}

bool make_folders(const std::string& host_folder) {
    if (host_folder.empty()) return false;
    struct stat st {};
    if (::stat(host_folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    std::filesystem::path parent = std::filesystem::path(host_folder).parent_path();
    if (!parent.empty() && parent != std::filesystem::path(host_folder)) make_folders(parent.string());
    // Another thread may make it at the same time.
    return ::mkdir(host_folder.c_str(), kFolderMode) == 0 || (::stat(host_folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

std::FILE* create_file(const std::string& host_file, bool append) {
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    int fd = ::open(host_file.c_str(), flags, kFileMode);
    if (fd < 0) return nullptr;
    std::FILE* stream = ::fdopen(fd, append ? "a" : "w");
    if (stream == nullptr) ::close(fd);
    return stream;
}

bool write_file(const std::string& host_file, const std::string& bytes) {
    std::FILE* stream = create_file(host_file);
    if (stream == nullptr) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
    ok = std::fclose(stream) == 0 && ok;
    if (!ok) ::unlink(host_file.c_str());
    return ok;
}

// ---- clocks ----------------------------------------------------------------------------------

int64_t monotonic_ns() {
    if (kernel().mode.load() == TimeMode::Virtual) return kernel().virtual_now.load();
    return real_monotonic_ns();
}

namespace {

// Clock sums stop at the ends of the range: a virtual clock that ran far ahead (a case that
// waited on a distant deadline) reads the latest time there is rather than wrapping.
int64_t saturating_add(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

int64_t saturating_sub(int64_t a, int64_t b) {
    int64_t difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

// The wall clock before the set offset.
int64_t unset_realtime_ns() {
    if (kernel().mode.load() == TimeMode::Virtual) return saturating_add(kVirtualEpochNs, kernel().virtual_now.load());
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

int64_t realtime_ns() { return saturating_add(unset_realtime_ns(), kernel().wall_offset.load()); }

void set_realtime_ns(int64_t ns) { kernel().wall_offset.store(saturating_sub(ns, unset_realtime_ns())); }

int64_t realtime_offset_ns() { return kernel().wall_offset.load(); }

timespec to_timespec(int64_t ns) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(ns / kNsPerSec);
    ts.tv_nsec = static_cast<long>(ns % kNsPerSec);
    if (ts.tv_nsec < 0) {
        ts.tv_nsec += kNsPerSec;
        ts.tv_sec -= 1;
    }
    return ts;
}

int64_t from_timespec(const timespec& ts) {
    return static_cast<int64_t>(ts.tv_sec) * kNsPerSec + ts.tv_nsec;
}

// ---- kernel lock and waits -----------------------------------------------------------------

void KernelLock::lock() {
    mutex_->lock();
    owns_ = true;
    ++t_kernel_held;
}

void KernelLock::unlock() {
    owns_ = false;
    --t_kernel_held;
    mutex_->unlock();
}

KernelLock kernel_lock() { return KernelLock(kernel().mutex); }

WaitQueue::~WaitQueue() {
    // A queue must not die with waiters; wake them rather than leave dangling links.
    if (head_ != nullptr) {
        KernelLock lock = kernel_lock();
        wake_all(lock);
    }
}

namespace {

void tell_joiners_parked(KernelLock& lock);

// A thread whose machine has ended stops here for good: it no longer counts for virtual time
// (`runnable`: it still did, it was not waiting), and nothing wakes it. Kernel lock held.
[[noreturn]] void park_for_good(KernelLock& lock, bool runnable) {
    if (t_tracked && runnable) count_runnable(lock, t_rt_priority, -1);
    if (t_runner != nullptr) {
        // Out of the turns for good: never given one again, and the one it holds goes on.
        Kernel& k = kernel();
        k.ready.erase(std::remove(k.ready.begin(), k.ready.end(), t_runner), k.ready.end());
        k.returned.erase(std::remove(k.returned.begin(), k.returned.end(), t_runner), k.returned.end());
        leave_turn_locked();
    }
    if (t_tracked && runnable) advance_locked(lock);
    t_tracked = false;
    tell_joiners_parked(lock);
    std::atomic<uint32_t> word{0};
    for (;;) {
        lock.unlock();
        futex_sleep(&word, 0, nullptr);
        lock.lock();
    }
}

}  // namespace

bool WaitQueue::wait(KernelLock& lock, int64_t deadline_ns, DeviceAction* action) {
    Kernel& k = kernel();
    if (t_retires && t_generation < k.generation) park_for_good(lock, true);
    if (deadline_ns >= 0 && deadline_ns <= monotonic_ns()) return false;

    Waiter w;
    w.queue = this;
    w.prev = tail_;
    if (tail_ != nullptr) tail_->next = &w; else head_ = &w;
    tail_ = &w;
    w.tracked = t_tracked;
    w.outside = t_outside;
    w.rt_priority = t_rt_priority;
    if (deadline_ns >= 0) {
        w.timed_it = k.timed.emplace(deadline_ns, &w);
        w.has_deadline = true;
        w.action = action;
    }
    w.generation = t_generation;
    w.retires = t_retires;
    w.waiting_next = k.waiting;
    if (k.waiting != nullptr) k.waiting->waiting_prev = &w;
    k.waiting = &w;
    if (w.tracked) count_runnable(lock, w.rt_priority, -1);
    if (w.tracked && t_runner != nullptr && turns_taken()) {
        // The turn goes on to the next thread; this one waits for its wake-up and its turn,
        // both on its runner's word (a deadline ends through the clock's step).
        w.runner = t_runner;
        t_points_in_turn = 0;
        leave_turn_locked();
        advance_locked(lock, true);
        while (!w.woken || (turns_taken() && k.running.load() != w.runner)) {
            if (w.retired) park_for_good(lock, w.woken);  // its machine ended while it waited
            if (!turns_taken()) break;  // real time again: the wait goes on below
            const uint32_t seen = w.runner->word.load(std::memory_order_acquire);
            lock.unlock();
            futex_sleep(&w.runner->word, seen, nullptr);
            lock.lock();
        }
    } else {
        advance_locked(lock);
    }

    while (!w.woken) {
        if (w.retired) park_for_good(lock, false);  // its machine ended while it waited
        // A machine thread's deadline that passes while the machine is suspended is kept
        // for the resume (machine_suspend_end ends the wait).
        const bool timed = k.mode.load() == TimeMode::Real && deadline_ns >= 0 && (!k.suspended || w.outside);
        timespec until{};
        if (timed) {
            const auto at = k.start.time_since_epoch() + std::chrono::nanoseconds(deadline_ns);  // CLOCK_MONOTONIC
            until = to_timespec(std::chrono::duration_cast<std::chrono::nanoseconds>(at).count());
        }
        const uint32_t seen = w.word.load(std::memory_order_acquire);
        lock.unlock();
        const bool in_time = futex_sleep(&w.word, seen, timed ? &until : nullptr);
        lock.lock();
        if (!in_time && !w.woken && !w.retired && (!k.suspended || w.outside)) w.wake(lock, true);
    }
    // Woken as its machine ended: out of the machine's waiters already, it parks.
    if (w.retired) park_for_good(lock, true);
    if (w.waiting_prev != nullptr) w.waiting_prev->waiting_next = w.waiting_next; else k.waiting = w.waiting_next;
    if (w.waiting_next != nullptr) w.waiting_next->waiting_prev = w.waiting_prev;
    return !w.timed_out;
}

namespace {

// Whether this thread took the kernel lock for its fork (not when it already held it).
thread_local bool t_forking = false;

// The kernel's lists are whole while a thread forks, and the child's lock is free.
void hold_kernel_for_fork() {
    t_forking = t_kernel_held == 0;
    if (t_forking) kernel().mutex.lock();
}

void release_kernel_in_parent() {
    if (t_forking) kernel().mutex.unlock();
    t_forking = false;
}

// In a forked child only the forking thread runs; the other threads' waits and turns stayed
// in the parent. Their records lie on those threads' stacks, which the child hands to the
// threads it makes next: a wake of their queue, a deadline passing or the next wait's link
// would write into the new threads' frames. The forking thread was running, not waiting, so
// no waiter, deadline or turn it counts on is dropped.
void forget_other_threads() {
    Kernel& k = kernel();
    for (Waiter *w = k.waiting, *next = nullptr; w != nullptr; w = next) {
        next = w->waiting_next;
        w->unlink();
        w->waiting_prev = w->waiting_next = nullptr;
    }
    k.waiting = nullptr;
    k.timed.clear();
    k.ready.clear();
    k.returned.clear();
    if (k.running.load() != t_runner) k.running.store(nullptr);
    k.preempt_pending = false;
    k.runnable = t_tracked ? 1 : 0;
    for (int& n : k.runnable_rt) n = 0;
    if (t_tracked && t_rt_priority > 0) k.runnable_rt[t_rt_priority] = 1;
    if (t_forking) k.mutex.unlock();
    t_forking = false;
}

}  // namespace

bool WaitQueue::wake_one(KernelLock& lock, DeferredWakes* later) {
    if (head_ == nullptr) return false;
    head_->wake(lock, false, later);
    dispatch_locked();  // a waker without the turn (outside the machine) when nobody holds it
    return true;
}

void WaitQueue::wake_all(KernelLock& lock, DeferredWakes* later) {
    while (head_ != nullptr) head_->wake(lock, false, later);
    dispatch_locked();
}

bool WaitQueue::wake_one_at(KernelLock& lock, int64_t deadline_ns, DeviceAction* action) {
    if (head_ == nullptr) return false;
    Kernel& k = kernel();
    if (!turns_taken() || deadline_ns <= k.virtual_now.load()) return wake_one(lock);
    Waiter* w = head_;
    if (w->has_deadline) {
        if (w->timed_it->first <= deadline_ns) return true;  // it wakes earlier (its action too)
        k.timed.erase(w->timed_it);
    }
    w->timed_it = k.timed.emplace(deadline_ns, w);
    w->has_deadline = true;
    w->action = action;
    return true;
}

void sleep_until_ns(int64_t monotonic_deadline_ns) {
    WaitQueue queue;
    KernelLock lock = kernel_lock();
    while (queue.wait(lock, monotonic_deadline_ns)) {
    }
}

void sleep_ns(int64_t ns) {
    if (ns <= 0) {
        // The shortest sleep still yields, and lets virtual time move when all are idle.
        sleep_until_ns(monotonic_ns() + 1);
        return;
    }
    sleep_until_ns(monotonic_ns() + ns);
}

void wait_instant_end() {
    Kernel& k = kernel();
    if (k.mode.load() != TimeMode::Virtual || !t_tracked) return;
    KernelLock lock = kernel_lock();
    if (k.instant_end == nullptr) k.instant_end = new WaitQueue();  // lives for the whole run
    k.instant_end->wait(lock);
}

namespace {

// The calling tracked thread goes outside the platform for a host call; with `hold` the clock
// stays as if it still ran. Kernel lock held.
void go_outside_locked(KernelLock& lock, bool hold) {
    if (hold) kernel().runnable++;
    count_runnable(lock, t_rt_priority, -1);
    t_tracked = false;
    leave_turn_locked();
    if (!hold) advance_locked(lock);
}

// It is back: runnable again, and with a turn once it is given one. Kernel lock held.
void come_inside_locked(KernelLock& lock, bool held) {
    count_runnable(lock, t_rt_priority, +1);
    t_tracked = true;
    come_back_locked(lock);
    if (held) kernel().runnable--;
}

}  // namespace

OutsideWait::OutsideWait() : tracked_(t_tracked) {
    if (!tracked_) return;
    KernelLock lock = kernel_lock();
    go_outside_locked(lock, false);
}

OutsideWait::~OutsideWait() {
    if (!tracked_) return;
    KernelLock lock = kernel_lock();
    come_inside_locked(lock, false);
}

OutsideWork::OutsideWork() : tracked_(t_tracked) {
    if (!tracked_) return;
    KernelLock lock = kernel_lock();
    go_outside_locked(lock, true);
}

OutsideWork::~OutsideWork() {
    if (!tracked_) return;
    KernelLock lock = kernel_lock();
    come_inside_locked(lock, true);
}

bool thread_tracked() { return t_tracked; }

void hold_time() {
    KernelLock lock = kernel_lock();
    kernel().runnable++;
}

void release_time() {
    KernelLock lock = kernel_lock();
    release_time_locked(lock);
}

void hold_time_locked(KernelLock& lock) {
    (void)lock;
    kernel().runnable++;
}

void release_time_locked(KernelLock& lock) {
    kernel().runnable--;
    advance_locked(lock);
}

AttachThread::AttachThread() : attached_(!t_tracked) {
    if (!attached_) return;
    KernelLock lock = kernel_lock();
    kernel().runnable++;
    t_tracked = true;
    if (t_runner == nullptr) {
        t_runner = &t_attached_runner;
        t_runner->serial = kernel().next_serial++;
    }
    come_back_locked(lock);
}

AttachThread::~AttachThread() {
    if (!attached_) return;
    KernelLock lock = kernel_lock();
    kernel().runnable--;
    t_tracked = false;
    leave_turn_locked();
    advance_locked(lock);
}

// ---- mutex and condition variable ---------------------------------------------------------------

namespace {

// Exploring, a lock taken or let go is a switch point too, now and then.
void explore_point() {
    if (kernel().schedule.pick == SchedulePick::Explore) preempt_point();
}

void lock_taken() { ++t_locks_held; }

// A switch for a wake-up held back while the lock was held comes at the last one's release.
void lock_released() {
    if (t_locks_held > 0) --t_locks_held;
    if (t_locks_held == 0) preempt_point();
}

}  // namespace

void Mutex::lock() {
    explore_point();
    int expected = 0;
    if (!state_.compare_exchange_strong(expected, 1, std::memory_order_acquire)) {
        if (t_kernel_held > 0) {
            // Its wait would take the kernel lock again: a lock taken under it is a fault of
            // the caller's. Said once; the thread spins for it meanwhile.
            say_once("mutex-under-kernel-lock", "a Mutex was waited for under the kernel lock");
            for (;;) {
                expected = 0;
                if (state_.compare_exchange_weak(expected, 1, std::memory_order_acquire)) break;
                sched_yield();
            }
            lock_taken();
            return;
        }
        KernelLock kl = kernel_lock();
        // An unlock that sees 2 takes the kernel lock before it wakes, so it cannot slip in
        // between the exchange and the wait.
        ++t_mutex_waits;
        while (state_.exchange(2, std::memory_order_acquire) != 0) waiters_.wait(kl);
        --t_mutex_waits;
    }
    lock_taken();
}

void Mutex::unlock() {
    if (state_.exchange(0, std::memory_order_release) == 2) {
        if (t_kernel_held > 0) {
            KernelLock held;  // stands for the caller's: the wake-up only passes it on
            waiters_.wake_one(held);
        } else {
            DeferredWakes later;  // told after the kernel lock's release
            KernelLock kl = kernel_lock();
            waiters_.wake_one(kl, &later);
            kl.unlock();
        }
    }
    lock_released();
}

bool Mutex::try_lock() {
    int expected = 0;
    if (!state_.compare_exchange_strong(expected, 1, std::memory_order_acquire)) return false;
    lock_taken();
    return true;
}

namespace {
thread_local char t_thread_tag;  // its address names the thread
}  // namespace

void RecursiveMutex::lock() {
    if (owner_.load(std::memory_order_relaxed) == &t_thread_tag) {
        ++depth_;
        return;
    }
    inner_.lock();
    owner_.store(&t_thread_tag, std::memory_order_relaxed);
    depth_ = 1;
}

void RecursiveMutex::unlock() {
    if (--depth_ > 0) return;
    owner_.store(nullptr, std::memory_order_relaxed);
    inner_.unlock();
}

bool RecursiveMutex::try_lock() {
    if (owner_.load(std::memory_order_relaxed) == &t_thread_tag) {
        ++depth_;
        return true;
    }
    if (!inner_.try_lock()) return false;
    owner_.store(&t_thread_tag, std::memory_order_relaxed);
    depth_ = 1;
    return true;
}

void CondVar::broadcast() {
    {
        DeferredWakes later;  // told after the kernel lock's release
        KernelLock kl = kernel_lock();
        waiters_.wake_all(kl, &later);
        kl.unlock();
    }
    preempt_point();
}

void CondVar::signal() {
    {
        DeferredWakes later;
        KernelLock kl = kernel_lock();
        waiters_.wake_one(kl, &later);
        kl.unlock();
    }
    preempt_point();
}

bool CondVar::wait_until_monotonic(Mutex& mutex, int64_t deadline_ns) {
    KernelLock kl = kernel_lock();
    // Releasing the mutex and joining the condition's queue under the one kernel lock:
    // a signal (which takes the kernel lock) cannot come between them.
    if (mutex.state_.exchange(0, std::memory_order_release) == 2) mutex.waiters_.wake_one(kl);
    if (t_locks_held > 0) --t_locks_held;
    bool signalled = waiters_.wait(kl, deadline_ns);
    ++t_mutex_waits;
    while (mutex.state_.exchange(2, std::memory_order_acquire) != 0) mutex.waiters_.wait(kl);
    --t_mutex_waits;
    ++t_locks_held;
    return signalled;
}

bool CondVar::wait(Mutex& mutex) { return wait_until_monotonic(mutex, -1); }

bool CondVar::wait_until_realtime(Mutex& mutex, int64_t deadline_ns) {
    int64_t mono = monotonic_ns() + (deadline_ns - realtime_ns());
    if (mono < 0) mono = 0;
    return wait_until_monotonic(mutex, mono);
}

// ---- threads ------------------------------------------------------------------------------------

struct ThreadRec {
    pthread_t pthread{};
    ThreadAttr attr;
    int rt_priority = 0;
    Runner runner;
    uint64_t generation = 0;  // its machine (Kernel::generation when it was made)
    void* (*entry)(void*) = nullptr;
    void* arg = nullptr;
    void* result = nullptr;
    bool done = false;
    bool joined = false;
    bool parked = false;  // its machine ended: it never returns (machine_end)
    WaitQueue join_queue;
};

namespace {

// A parked thread's joiner goes on without it. Kernel lock held.
void tell_joiners_parked(KernelLock& lock) {
    if (t_self == nullptr) return;
    t_self->parked = true;
    t_self->join_queue.wake_all(lock);
}

}  // namespace

namespace {

// The records of the threads made, but those joined that nobody keeps the handle of
// (ThreadAttr::handle_outlives_join): the others' handles stay valid for the whole run.
std::mutex g_threads_mutex;
std::vector<ThreadRec*>& all_threads() {
    static auto* v = new std::vector<ThreadRec*>();  // lives for the whole run
    return *v;
}
void forget_thread(ThreadRec* rec) {
    {
        std::lock_guard<std::mutex> guard(g_threads_mutex);
        std::vector<ThreadRec*>& v = all_threads();
        v.erase(std::remove(v.begin(), v.end(), rec), v.end());
    }
    delete rec;
}

void* thread_trampoline(void* p) {
    auto* rec = static_cast<ThreadRec*>(p);
    t_self = rec;
    t_tracked = true;  // the creator counted this thread as runnable already
    t_rt_priority = rec->rt_priority;
    t_runner = &rec->runner;
    t_generation = rec->generation;
    t_retires = !rec->attr.outlives_machine;
    if (!rec->attr.name.empty()) {
        pthread_setname_np(pthread_self(), rec->attr.name.substr(0, 15).c_str());
    }
    {
        KernelLock lock = kernel_lock();
        Kernel& k = kernel();
        // Made ready by its creator; made on real time and started after the switch to virtual
        // time, it takes its turn as a thread back from outside does.
        if (turns_taken() && k.running.load() != t_runner &&
            std::find(k.ready.begin(), k.ready.end(), t_runner) == k.ready.end()) {
            come_back_locked(lock);
        } else {
            await_turn(lock, t_runner);
        }
    }
    void* result = rec->entry(rec->arg);
    KernelLock lock = kernel_lock();
    rec->result = result;
    rec->done = true;
    count_runnable(lock, rec->rt_priority, -1);
    t_tracked = false;
    rec->join_queue.wake_all(lock);
    leave_turn_locked();
    advance_locked(lock);
    return nullptr;
}

}  // namespace

namespace {
std::atomic<SuspendHandler> g_suspend_handler{nullptr};
}  // namespace

void set_suspend_handler(SuspendHandler handler) { g_suspend_handler = handler; }

int suspend_to_ram() {
    SuspendHandler handler = g_suspend_handler;
    return handler != nullptr ? handler() : 0;
}

void machine_suspend_begin() {
    KernelLock lock = kernel_lock();
    kernel().suspended = true;
}

void machine_suspend_end() {
    KernelLock lock = kernel_lock();
    Kernel& k = kernel();
    k.suspended = false;
    wake_due(lock);
    // On the host's clock a wait begun in the suspend waits without its deadline: each still
    // pending looks at its deadline again.
    if (k.mode.load() == TimeMode::Real) {
        for (auto& pending : k.timed) {
            pending.second->word.fetch_add(1, std::memory_order_release);
            pending.second->tell();
        }
    }
    advance_locked(lock);
}

void machine_end() {
    KernelLock lock = kernel_lock();
    Kernel& k = kernel();
    ++k.generation;
    // The waiting threads of the ended machine leave their queues and deadlines now, so
    // that nothing of the next machine wakes them; each parks when it next looks.
    for (Waiter *w = k.waiting, *next = nullptr; w != nullptr; w = next) {
        next = w->waiting_next;
        if (!w->retires || w->generation >= k.generation) continue;
        w->unlink();
        if (w->waiting_prev != nullptr) w->waiting_prev->waiting_next = w->waiting_next; else k.waiting = w->waiting_next;
        if (w->waiting_next != nullptr) w->waiting_next->waiting_prev = w->waiting_prev;
        w->waiting_prev = w->waiting_next = nullptr;
        w->retired = true;
        w->word.fetch_add(1, std::memory_order_release);
        w->tell();
        if (w->runner != nullptr) {  // it waits on its turn's word
            w->runner->word.fetch_add(1, std::memory_order_release);
            futex_tell(&w->runner->word);
        }
    }
    k.suspended = false;
    advance_locked(lock);
}

uint64_t machines_ended() {
    KernelLock lock = kernel_lock();
    return kernel().generation;
}

bool machine_suspended() {
    KernelLock lock = kernel_lock();
    return kernel().suspended;
}

void outside_machine() { t_outside = true; }

void say_once(const std::string& key, const std::string& text) {
    static std::mutex m;
    static std::set<std::string>* said = new std::set<std::string>();
    std::lock_guard<std::mutex> guard(m);
    if (said->insert(key).second) std::fprintf(stderr, "sys: %s\n", text.c_str());
}

namespace {

// The queue of the threads that wait for the runnable threads above them to block: creators
// of higher threads and pollers. Kernel lock held.
WaitQueue& creators_queue() {
    Kernel& k = kernel();
    if (k.creators == nullptr) k.creators = new WaitQueue();  // lives for the whole run
    return *k.creators;
}

}  // namespace

int thread_create(ThreadHandle* out, const ThreadAttr& attr, void* (*entry)(void*), void* arg) {
    if (out == nullptr || entry == nullptr) return EINVAL;
    auto* rec = new ThreadRec();
    rec->attr = attr;
    rec->rt_priority = rt_priority_of(attr);
    rec->runner.rank = attr.role == ThreadRole::Device       ? kRankDevice
                       : attr.role == ThreadRole::Interrupts ? kRankInterrupts
                                                             : rec->rt_priority;
    rec->entry = entry;
    rec->arg = arg;
    {
        std::lock_guard<std::mutex> guard(g_threads_mutex);
        all_threads().push_back(rec);
    }
    {
        KernelLock lock = kernel_lock();
        rec->runner.serial = kernel().next_serial++;
        count_runnable(lock, rec->rt_priority, +1);
        // A thread its machine's thread makes belongs to that machine, ended or not.
        rec->generation = t_retires ? t_generation : kernel().generation;
        if (turns_taken()) make_ready(&rec->runner);
    }

    // A thread of an ended machine parks for good with its stack, and a process holds one
    // machine after another: in a 32-bit address space the host's default 8 MiB a thread runs
    // out after some 350 threads, so a thread there takes 2 MiB (the camera's tasks need far
    // less). A 64-bit process keeps the host's default.
    constexpr size_t kStack32 = size_t(2) << 20;
    const auto init_attr = [](pthread_attr_t* a) {
        pthread_attr_init(a);
        if (sizeof(void*) == 4) pthread_attr_setstacksize(a, kStack32);
    };
    pthread_attr_t pattr;
    init_attr(&pattr);
    bool want_fifo = attr.policy != Policy::Other;
    if (want_fifo && time_mode() == TimeMode::Virtual) {
        // Under virtual time a real-time policy would only let an idle loop starve the host.
        say_once("virtual-fifo", "virtual time: tasks run with the default policy, priorities kept as set");
        want_fifo = false;
    }
    int rc = 0;
    if (want_fifo) {
        sched_param param{};
        param.sched_priority = attr.priority;
        pthread_attr_setschedpolicy(&pattr, attr.policy == Policy::RoundRobin ? SCHED_RR : SCHED_FIFO);
        pthread_attr_setschedparam(&pattr, &param);
        if (attr.explicit_sched) pthread_attr_setinheritsched(&pattr, PTHREAD_EXPLICIT_SCHED);
        rc = pthread_create(&rec->pthread, &pattr, thread_trampoline, rec);
        if (rc == EPERM || rc == EINVAL) {
            say_once("fifo-refused", "real-time scheduling refused by the host: tasks run with the default policy, priorities kept as set");
            pthread_attr_destroy(&pattr);
            init_attr(&pattr);
            rc = pthread_create(&rec->pthread, &pattr, thread_trampoline, rec);
        }
    } else {
        rc = pthread_create(&rec->pthread, &pattr, thread_trampoline, rec);
    }
    pthread_attr_destroy(&pattr);
    if (rc != 0) {
        std::fprintf(stderr, "sys: cannot create thread %s: error %d\n", attr.name.c_str(), rc);
        KernelLock lock = kernel_lock();
        Kernel& k = kernel();
        count_runnable(lock, rec->rt_priority, -1);
        k.ready.erase(std::remove(k.ready.begin(), k.ready.end(), &rec->runner), k.ready.end());
        if (k.running.load() == &rec->runner) k.running.store(nullptr);
        advance_locked(lock);
        return rc;
    }
    *out = rec;
    // The target's scheduler runs a new real-time thread above its creator at once, and
    // the creator only again when no thread above it is left runnable: so a task's start
    // (its ports opened, its mailbox served) is done before a lower task is created.
    // Under virtual time the creator hands its turn on (or the new thread takes the one
    // nobody holds); under real time it waits here for the same moment.
    if (turns_taken()) {
        {
            KernelLock lock = kernel_lock();
            dispatch_locked();
        }
        preempt_point();
        return 0;
    }
    int creator = t_tracked ? t_rt_priority : 0;
    if (rec->rt_priority > creator) {
        KernelLock lock = kernel_lock();
        WaitQueue& q = creators_queue();
        while (higher_runnable(creator)) q.wait(lock);
    }
    return 0;
}

bool yield_to_higher(KernelLock& lock) {
    if (!t_tracked) return false;
    if (turns_taken()) return t_no_preempt == 0 && switch_locked(lock, true);
    if (!higher_runnable(t_rt_priority)) return false;
    WaitQueue& q = creators_queue();
    while (higher_runnable(t_rt_priority)) q.wait(lock);
    return true;
}

void preempt_point() {
    if (!t_tracked || t_no_preempt > 0 || t_locks_held > 0 || t_kernel_held > 0) return;
    Kernel& k = kernel();
    if (!turns_taken()) return;
    // A thread that comes through this many switch points in one turn spins on something
    // (a filter's loop with nothing to wait for, a poll): it lets every other ready thread
    // run once, as the host's parallel threads would have, rather than stop the machine. A
    // count of the thread's own steps, so the order is the seed's still.
    if (++t_points_in_turn >= kPointsInTurn) {
        t_points_in_turn = 0;
        yield();
        return;
    }
    if (!k.preempt_pending.load(std::memory_order_relaxed) && k.schedule.pick != SchedulePick::Explore) return;
    KernelLock lock = kernel_lock();
    switch_locked(lock, false);
}

void yield() {
    Kernel& k = kernel();
    if (!t_tracked || t_runner == nullptr || !turns_taken() || t_kernel_held > 0) {
        sched_yield();
        return;
    }
    KernelLock lock = kernel_lock();
    Runner* me = t_runner;
    if (k.running.load() != me || (k.ready.empty() && k.returned.empty())) return;
    // The caller comes after every rank until it is taken again: once no other is ready.
    me->yielding = true;
    k.ready.push_back(me);
    k.running.store(nullptr);
    dispatch_locked();
    await_turn(lock, me);
}

void preempt_disable() { ++t_no_preempt; }

void preempt_enable() {
    if (t_no_preempt > 0 && --t_no_preempt == 0) preempt_point();
}

bool parse_schedule(const char* text, Schedule* out, std::string* error) {
    Schedule parsed;
    if (text == nullptr) {
        *out = parsed;
        return true;
    }
    std::string value(text);
    std::string number = value;
    const std::string explore = "explore:";
    if (value.compare(0, explore.size(), explore) == 0) {
        parsed.pick = SchedulePick::Explore;
        number = value.substr(explore.size());
    }
    // A decimal number, or a hexadecimal one after 0x; 64 bits at most.
    const bool hex = number.size() > 2 && number[0] == '0' && (number[1] == 'x' || number[1] == 'X');
    const std::string digits = hex ? number.substr(2) : number;
    const bool readable = !digits.empty() && digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") == std::string::npos;
    errno = 0;
    const unsigned long long seed = readable ? std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10) : 0;
    if (!readable || errno == ERANGE) {
        *error = "CAMERA_SEED is \"" + value + "\"; it takes a decimal or 0x hexadecimal number, or explore:NUMBER";
        return false;
    }
    parsed.seed = seed;
    if (parsed.pick != SchedulePick::Explore && parsed.seed != 0) parsed.pick = SchedulePick::Seeded;
    *out = parsed;
    return true;
}

void set_schedule(const Schedule& schedule) {
    KernelLock lock = kernel_lock();
    Kernel& k = kernel();
    k.schedule = schedule;
    k.random_state = schedule.seed;
}

Schedule schedule() {
    KernelLock lock = kernel_lock();
    return kernel().schedule;
}

uint64_t turn_switches() { return kernel().switches.load(std::memory_order_relaxed); }

int thread_join(ThreadHandle handle, void** result) {
    if (handle == nullptr) return ESRCH;
    if (handle == t_self) return EDEADLK;
    {
        KernelLock lock = kernel_lock();
        if (handle->joined) return EINVAL;
        handle->joined = true;
        while (!handle->done && !handle->parked) handle->join_queue.wait(lock);
        if (!handle->done) {
            // Its machine ended and it stays parked: nothing to take from it.
            pthread_detach(handle->pthread);
            return 0;
        }
        if (result != nullptr) *result = handle->result;
    }
    pthread_join(handle->pthread, nullptr);
    // It has ended for good; nothing but its joiner knew it.
    if (!handle->attr.handle_outlives_join) forget_thread(handle);
    return 0;
}

ThreadHandle thread_self() { return t_self; }
int thread_priority(ThreadHandle handle) { return handle != nullptr ? handle->attr.priority : 0; }
Policy thread_policy(ThreadHandle handle) { return handle != nullptr ? handle->attr.policy : Policy::Other; }
const std::string& thread_name(ThreadHandle handle) {
    static const std::string none;
    return handle != nullptr ? handle->attr.name : none;
}

}  // namespace sys
