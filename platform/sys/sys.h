// Host platform: threads, clocks (real or virtual), blocking waits and sandbox paths.
//
// Every blocking wait of the platform layers goes through WaitQueue under the one kernel
// lock. That lets virtual time work: a thread created through thread_create (or attached
// with AttachThread) is "tracked"; while at least one tracked thread is runnable, virtual
// time stands still, and when none is, the clock jumps to the earliest pending deadline.
// Real time uses the same code with the host's monotonic clock.
//
// Under virtual time the tracked threads also take turns: one runs at a time, the one that
// holds the turn, and the next is chosen where the running one waits, wakes a thread, exits
// or yields (the switch points), by the target's fixed-priority rule and, among equals, by
// the run's seed (CAMERA_SEED, docs/host.md). So a run is a function of its scenario and
// its seed: the same seed gives the same order of everything the threads do.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace sys {

// ---- start-up -------------------------------------------------------------------------

enum class TimeMode { Real, Virtual };

// Reads CAMERA_ROOT, CAMERA_TIME and CAMERA_SEED. Called once by main() and by test
// fixtures; later calls only re-read the root.
void init_from_env();

TimeMode time_mode();

// The process id the camera's software sees (its logs' and consoles' "pid"): the host's on
// real time; on virtual time a fixed one, so that two runs write the same.
int process_id();
// The word that stands for a host address in what the camera writes (its binary logs' records,
// its traces): on real time the address's low 32 bits, as the target's records hold an
// address; on virtual time the order in which this run first named it (1, 2, ...; null stays
// 0). The host lays its heap and its threads' stacks out by the timing of its own threads,
// outside the turns, so two runs of a seed would otherwise write other addresses.
uint32_t address_word(const void* address);
// For a program that runs the machine on virtual time: starts the program again (the same
// executable, no arguments, the same environment) with the host's address-space
// randomisation off for it, unless it is off already, under valgrind (which lays the process
// out itself), or the host refuses. So the addresses the camera's records hold (the RAM's,
// its mappings', the heap's) are the same in every run of a seed. Call it first in main,
// before any thread exists. Returns only when the program goes on as it is.
void restart_without_address_randomisation(const char* argv0);
// Switches the time base; only while no tracked thread and no wait exists (tests).
void set_time_mode(TimeMode mode);

// ---- the turns of the tracked threads (virtual time) --------------------------------------

// How the next thread is chosen among ready threads of the same rank. In order: the one
// ready longest, as the target's FIFO scheduler does (the default). Seeded: one drawn from
// the seed. Explore: drawn from the seed too, and at every switch point (a lock taken or
// let go, a wake, a poll) the running thread may also hand its turn to a ready thread of its
// own rank, and a ready device thread may be kept waiting: orders a quick host never shows,
// to find races on purpose.
enum class SchedulePick { InOrder, Seeded, Explore };
struct Schedule {
    SchedulePick pick = SchedulePick::InOrder;
    uint64_t seed = 0;
};
// CAMERA_SEED's forms: unset or "0" in order; a number N (decimal, or hexadecimal after 0x)
// seeded by N; "explore:N" exploring from N. False with the reason for anything else (an
// empty value too). The simulator's faults draw from the same number.
bool parse_schedule(const char* text, Schedule* out, std::string* error);
// The schedule of the runs from now on (tests; camera_main takes CAMERA_SEED at its start).
// The random stream starts afresh from the seed.
void set_schedule(const Schedule& schedule);
Schedule schedule();
// How many times the turn went from one thread to another since the start (the cost of the
// turns; what the cases look at). A thread given the turn back with no other between (after a
// wait that it ended itself) counts none.
uint64_t turn_switches();

// A switch point for a wake-up: when the caller holds the turn and a thread of a higher rank
// became ready meanwhile (or, exploring, one of its own), that one runs now, as the target
// runs a woken task above the waker at once; the caller goes on when it is chosen again.
// Called by the platform's own hand-overs (a semaphore given, a message sent, a mutex let go,
// a condition signalled, a kernel wait queue woken); nothing happens between
// preempt_disable and preempt_enable (the kernel layer's interrupts-off sections), where the
// switch waits for preempt_enable.
void preempt_point();
void preempt_disable();
void preempt_enable();

// ---- sandbox paths ----------------------------------------------------------------------

// The sandbox folder ($CAMERA_ROOT, default ./camera-root), created on first use. A copy:
// a task still running from an earlier test machine may read it while the next one sets it.
std::string root();
void set_root(const std::string& path);
// Host path of a product path: "/boot/dsc/X" -> "$CAMERA_ROOT/boot/dsc/X". Creates the
// parent folders when `make_parents` is set. Paths with ".." components are refused ("").
std::string host_path(const std::string& product_path, bool make_parents = false);
// For a host tool whose arguments name the host's own files: from now on every path is the
// host's, as given (no root before it, no folders made for it, ".." kept, and a "/dev/" or
// "/proc/" path that names no registered node is the host's file, not a missing node).
// Device nodes the process registers are still served by their drivers. Never the camera's.
void use_host_paths();
bool host_paths();
// What the camera makes under its root is its owner's alone, whatever the process umask:
// folders 0700, files 0600 (a mode a caller asks for loses its group and other bits).
constexpr unsigned kFolderMode = 0700;
constexpr unsigned kFileMode = 0600;
inline unsigned owner_only(unsigned mode) { return mode & 0700u; }
// Makes the host folder and its missing parents, each with kFolderMode; true when it is a
// folder afterwards.
bool make_folders(const std::string& host_folder);
// Creates (or truncates) the host file with kFileMode and writes the bytes; false on a
// failure (a partly written file is removed).
bool write_file(const std::string& host_file, const std::string& bytes);
// The host file created (or truncated) with kFileMode and opened for writing as a stdio
// stream ("w" or "a" for appending); null with errno on a failure.
std::FILE* create_file(const std::string& host_file, bool append = false);
// A file the build made for this program (a kernel module's loadable twin, the scenario
// files): `name` beside the running program when it is there (an installed copy), else
// `built`, relative to the program's folder (where the build left it).
std::string program_file(const char* name, const char* built);

// ---- the host's loopback --------------------------------------------------------------

// A TCP socket listening on 127.0.0.1 only (the peers the simulated cables and the network
// services meet are on this host), close-on-exec, its address free again at once after a
// close; port 0 lets the system choose, the port bound going to *bound when given. The
// descriptor, or -errno.
int listen_loopback(uint16_t port, int backlog, uint16_t* bound = nullptr);

// ---- clocks -----------------------------------------------------------------------------

constexpr int64_t kNsPerSec = 1000000000;

// Nanoseconds since the process (or the virtual machine) started.
int64_t monotonic_ns();
// Wall clock in nanoseconds since 1970 (UTC). Settable (settimeofday never touches the host).
int64_t realtime_ns();
void set_realtime_ns(int64_t ns);
// What set_realtime_ns keeps: the wall clock less the clock it runs on (the host's, or the
// virtual epoch 2025-01-01 plus the machine's time); 0 until the clock is set.
int64_t realtime_offset_ns();
// Microseconds since start, as the kernel's scheduler clock shows it.
inline int64_t sched_clock_us() { return monotonic_ns() / 1000; }

timespec to_timespec(int64_t ns);
int64_t from_timespec(const timespec& ts);

// ---- kernel lock and wait queues ---------------------------------------------------------

// The one lock that guards the state of every platform wait object (queues, semaphores,
// device files). Held only for short bookkeeping, never while product code runs. The lock
// knows its holder's thread holds it: no switch of the turns happens under it.
class KernelLock {
public:
    KernelLock() = default;
    explicit KernelLock(std::mutex& mutex) : mutex_(&mutex) { lock(); }
    KernelLock(KernelLock&& other) noexcept : mutex_(other.mutex_), owns_(other.owns_) { other.owns_ = false; }
    KernelLock(const KernelLock&) = delete;
    KernelLock& operator=(const KernelLock&) = delete;
    ~KernelLock() {
        if (owns_) unlock();
    }
    void lock();
    void unlock();
    bool owns_lock() const { return owns_; }

private:
    std::mutex* mutex_ = nullptr;
    bool owns_ = false;
};
KernelLock kernel_lock();

struct Waiter;
class WaitQueue;
void wake_ready_creators(KernelLock& lock);

// A device model's work that ends at a later instant (a bus frame's end after its transfer
// time, a kernel timer's tick), for the device's thread waiting in a queue (WaitQueue::wait
// with a deadline, WaitQueue::wake_one_at). Under virtual time, when the clock moves to that
// instant because a thread blocks and nothing else is ready, that thread (the last to block,
// whose wait hands the turn on) runs the work itself, as the device's thread would: at that
// instant, with that thread's rank (above every task), with the turn held, so no
// thread wakes only to run it and hand the turn back. The device's thread does the work where
// that cannot be: on real time, when the blocking thread holds a Mutex or has preemption off,
// waits for a Mutex, is inside another action or refuses it (may_run_here), or when another
// deadline ends at the same instant (those end together and the turns order them as ever).
// The model makes sure the work is done once whichever thread comes to it.
class DeviceAction {
public:
    // Whether the calling thread may run the work now. Kernel lock held: it looks at nothing
    // but the thread's own state (the device's layer's sections it is in).
    virtual bool may_run_here() = 0;
    // The work, on the calling thread, no lock held; the clock stands at its instant.
    virtual void run() = 0;

protected:
    ~DeviceAction() = default;
};

// Waiters woken under the kernel lock whose threads are told once it is released (notify()
// after the lock's end, which the destructor does too): a thread told while its waker still
// held the lock would wake only to wait for it, a second sleep and wake-up for each hand-over.
// At most kMax a batch; more are told at once.
class DeferredWakes {
public:
    DeferredWakes() = default;
    DeferredWakes(const DeferredWakes&) = delete;
    DeferredWakes& operator=(const DeferredWakes&) = delete;
    ~DeferredWakes() { notify(); }
    // Kernel lock held; false when the batch is full.
    bool add(Waiter* waiter);
    // Kernel lock released.
    void notify();

private:
    static constexpr int kMax = 8;
    std::atomic<uint32_t>* words_[kMax] = {};  // the waiters' wake-up words
    int count_ = 0;
};

class WaitQueue {
public:
    WaitQueue() = default;
    WaitQueue(const WaitQueue&) = delete;
    WaitQueue& operator=(const WaitQueue&) = delete;
    ~WaitQueue();

    // Blocks until woken or until the monotonic deadline (ns since start; negative: none).
    // The kernel lock must be held; it is released while blocked. Returns false on time-out.
    // Spurious wake-ups do not happen: callers still re-check their condition in a loop.
    // With an action, the work the caller (a device's thread) does when its deadline comes:
    // under virtual time the thread whose wait lets the clock reach the deadline may run the
    // action there and then instead (the caller then stays blocked, its deadline gone), as
    // DeviceAction says and as for wake_one_at.
    bool wait(KernelLock& lock, int64_t deadline_ns = -1, DeviceAction* action = nullptr);
    // Wakes the oldest waiter / every waiter. Kernel lock held. Returns whether one woke.
    // With `later`, their threads are told when it notifies (after the lock's release).
    bool wake_one(KernelLock& lock, DeferredWakes* later = nullptr);
    void wake_all(KernelLock& lock, DeferredWakes* later = nullptr);
    // Under virtual time, the oldest waiter wakes when the clock reaches the monotonic
    // deadline instead of now (at its own deadline if that comes first), as a timed wait
    // ends: it stays blocked, and virtual time may move on, until then. A device model's
    // thread told of work that ends later wakes once, at the end, instead of waking now only
    // to sleep again. Under real time, or with the deadline reached, it wakes now. Kernel
    // lock held. Returns whether a waiter was there.
    // With an action, the device's work due at the deadline: under virtual time the thread
    // whose wait lets the clock reach it may run the action there and then instead (the
    // waiter then stays blocked, its deadline gone), as DeviceAction says.
    bool wake_one_at(KernelLock& lock, int64_t deadline_ns, DeviceAction* action = nullptr);
    bool empty() const { return head_ == nullptr; }

private:
    friend struct Waiter;
    friend void wake_ready_creators(KernelLock& lock);
    Waiter* head_ = nullptr;
    Waiter* tail_ = nullptr;
};

// The target's scheduler never lets a task look at a shared object while a task above it
// is ready to run: that task runs first. A poll that would report "not available" calls
// this (kernel lock held) before it does: a tracked thread waits until no tracked
// real-time thread above its own priority is runnable, then the caller looks again.
// Returns whether it waited. Untracked threads return at once.
bool yield_to_higher(KernelLock& lock);

// The host's sched_yield for a thread that spins on what another thread does: under virtual
// time the caller hands its turn to the next ready thread, whatever its rank, and goes on
// once every thread that was ready then has had a turn; under real time, or untracked, the
// host's yield.
void yield();

// Sleeps the calling thread. Interrupted sleeps do not exist here.
void sleep_ns(int64_t ns);
void sleep_until_ns(int64_t monotonic_deadline_ns);

// Under virtual time, blocks the calling tracked thread until the machine has done all it
// does at the present instant: every other tracked thread waits and no deadline up to now is
// left; the clock has not moved meanwhile. What the machine shows then is the instant's end,
// not a moment inside another thread's work of the same instant (a frame half drawn). Under
// real time, or from a thread not tracked, it returns at once.
void wait_instant_end();

// For a real blocking host call (a FIFO read): the thread stops holding virtual time
// while it is blocked outside the platform. Under virtual time it gives up its turn too, and
// takes one again when it comes back: at once when the machine is idle, else once every
// thread that is ready now has waited (threads back from outside take their turns in the
// order they were made, not in the order the host let them come back).
class OutsideWait {
public:
    OutsideWait();
    ~OutsideWait();
    OutsideWait(const OutsideWait&) = delete;
    OutsideWait& operator=(const OutsideWait&) = delete;

private:
    bool tracked_;
};

// Work on the host that ends by itself (a host file read, a host command, another processor's
// work): the thread is outside the platform as with OutsideWait, but the machine's time stands
// still until it is back, and on virtual time it takes its turn at the first moment no other
// thread is ready after the work began, however long the host took.
class OutsideWork {
public:
    OutsideWork();
    ~OutsideWork();
    OutsideWork(const OutsideWork&) = delete;
    OutsideWork& operator=(const OutsideWork&) = delete;

private:
    bool tracked_;
};

// Work handed to a tracked thread blocked outside the platform's waits (bytes written into
// a host FIFO that a camera task polls): while any is held, virtual time stands still as
// if one more thread were runnable. Every hold is released exactly once.
void hold_time();
void release_time();
// The same under the kernel lock the caller holds.
void hold_time_locked(KernelLock& lock);
void release_time_locked(KernelLock& lock);

// Makes the calling thread (a test's main thread, camera_main's entry thread) hold
// virtual time while it runs, like a thread made by thread_create.
class AttachThread {
public:
    AttachThread();
    ~AttachThread();
    AttachThread(const AttachThread&) = delete;
    AttachThread& operator=(const AttachThread&) = delete;

private:
    bool attached_;
};

// ---- mutex and condition variable -------------------------------------------------------------

// Uncontended lock and unlock take no kernel lock; a thread that has to wait waits in the
// mutex's wait queue, so virtual time sees it, and under virtual time gives its turn to the
// holder's side. Every lock of the platform layers and the simulator is one of these (or a
// RecursiveMutex), never a host mutex: a host mutex held by a thread that has given up its
// turn would stop the thread that wants it with the turn in hand, and the machine with it.
// Never taken under the kernel lock. A switch for a wake-up (preempt_point) waits while the
// thread holds one, until its last one is let go.
class Mutex {
public:
    void lock();
    void unlock();
    bool try_lock();

private:
    friend class CondVar;
    std::atomic<int> state_{0};  // 0 free, 1 locked, 2 locked and a thread may be waiting
    WaitQueue waiters_;
};

// A mutex its holder may take again (the FAT engine's, the buses'), let go when each lock
// has its unlock.
class RecursiveMutex {
public:
    void lock();
    void unlock();
    bool try_lock();

private:
    Mutex inner_;
    std::atomic<const void*> owner_{nullptr};  // the holder's thread, null when free
    int depth_ = 0;                            // the holder's locks; changed by the holder alone
};

class CondVar {
public:
    void broadcast();
    void signal();
    // Waits with the mutex held; returns false on time-out (ETIMEDOUT).
    bool wait(Mutex& mutex);
    bool wait_until_monotonic(Mutex& mutex, int64_t deadline_ns);
    // A pthread_cond_timedwait on CLOCK_REALTIME: the deadline is wall-clock nanoseconds.
    bool wait_until_realtime(Mutex& mutex, int64_t deadline_ns);

private:
    WaitQueue waiters_;
};

// ---- threads ------------------------------------------------------------------------------

enum class Policy { Other, Fifo, RoundRobin };

// What a thread is to the turns under virtual time. A task is scheduled by its policy and
// priority; the interrupt thread comes before every task, as interrupts do; a device thread
// (the simulated hardware: another processor, a card, the mailbox) comes before them all,
// since its processor never waits for the application processor's.
enum class ThreadRole { Task, Interrupts, Device };

struct ThreadAttr {
    Policy policy = Policy::Other;
    int priority = 0;
    bool explicit_sched = false;
    std::string name;
    ThreadRole role = ThreadRole::Task;
    // A thread of the host process that serves every simulated machine it holds (the
    // interrupt thread, a bus model made once): machine_end leaves it running.
    bool outlives_machine = false;
    // Whether the thread's handle may be kept after its join. The camera knows its tasks by
    // their handles (its task tables, the OS layer's task numbers, the media core's thread
    // lists), so a record stays for the whole run and no later thread is ever given its
    // address. False for a thread that only its joiner knows (a bridge's pumps, two for each
    // PC's session): its record is freed at its join, and a process that makes and joins such
    // threads for ever holds none of them.
    bool handle_outlives_join = true;
};

struct ThreadRec;
using ThreadHandle = ThreadRec*;

// Creates a tracked thread. Returns 0 or an error number. With SCHED_FIFO or SCHED_RR
// refused by the host (or under virtual time) the thread runs with the default policy;
// that is said once on standard error and the intended policy and priority stay
// queryable.
int thread_create(ThreadHandle* out, const ThreadAttr& attr, void* (*entry)(void*), void* arg);
// Waits for the thread's end. A thread made with handle_outlives_join false: its handle is
// not valid afterwards.
int thread_join(ThreadHandle handle, void** result = nullptr);
// The handle of the calling thread; null for threads not made by thread_create.
ThreadHandle thread_self();
int thread_priority(ThreadHandle handle);   // the intended priority
Policy thread_policy(ThreadHandle handle);  // the intended policy
const std::string& thread_name(ThreadHandle handle);

// ---- suspend to RAM -----------------------------------------------------------------------------

// "mem" written to "/sys/power/state" suspends the simulated machine: its handler (the
// machine's devices go down, the caller blocks until the machine is woken, the devices come
// back) runs in the writing thread. 0 when the machine was suspended and resumed, else a
// negative error number; without a handler the machine has nothing to suspend and 0 is
// returned at once.
using SuspendHandler = int (*)();
void set_suspend_handler(SuspendHandler handler);
int suspend_to_ram();

// While the machine is suspended (between machine_suspend_begin and machine_suspend_end,
// which the suspend handler calls) nothing in it runs until something outside it moves:
// a timed wait of the machine's threads does not end on time, and under virtual time the
// clock moves only to the deadlines of threads outside the machine (outside_machine). The
// clock itself goes on, as one that counts the suspend: the waits whose deadlines passed
// end at the resume.
void machine_suspend_begin();
void machine_suspend_end();
bool machine_suspended();

// Ends the simulated machine's threads, for a process that holds one machine after another
// (a test program whose cases each make their own): every thread made by thread_create
// until now (but those made with outlives_machine) stops for good, one in a wait now at
// once, one that runs at its next wait, and never counts for virtual time again. The
// tasks of a camera never return, so a machine's end parks them, as a power cut would,
// rather than joining them. A suspend of the machine ends too. The caller's thread and
// threads made afterwards belong to the next machine.
void machine_end();
// How many machines have ended so far (machine_end's count): a module that keeps a thread of
// a machine in the process's state sees by it that the thread stopped with its machine.
uint64_t machines_ended();
// Marks the calling thread as outside the simulated machine (the scenario runner): its
// timed waits end on time while the machine is suspended.
void outside_machine();

// Says a line once per key on standard error ("sys: ..."): host adaptations.
void say_once(const std::string& key, const std::string& text);

}  // namespace sys
