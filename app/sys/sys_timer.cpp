#include "app/sys/sys_timer.h"

#include <atomic>
#include <cstring>
#include <ctime>

#include "app/core/cmn.h"
#include "app/sys/sys_dbg.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"

uint8_t aguc_dbgTimerEntryCount;
uint8_t aguc_dbgTimerEntryCount_Max;
uint32_t adjustCounter;
uint32_t getCounter;
uint32_t remainCounter;
char timerName[32];

namespace {

constexpr int32_t kTimerSem = 16;
constexpr uint32_t kNsPerSec = 1000000000u;
constexpr uint32_t kTickNs = 10000000u;
constexpr uint32_t kTickThresholdNs = 10999999u;  // a tick counts once more than this gathered
constexpr int32_t kErrLogGroup = 108;
// The most ticks the task sleeps over at once (well below the second the nanosecond field
// can tell apart), even with no timer due sooner.
constexpr uint32_t kMostTicksASleep = 50;

SysTimerEntry s_timers[SYS_TIMER_NUM];
// Bumped at every start and release, so the tick can tell that a callback stopped (and
// perhaps restarted) its own entry.
uint32_t s_generation[SYS_TIMER_NUM];
uint8_t s_cursor;  // number given out last, 0 at start
// Starts of the timer task. Only the latest ticks the table: a task started again (a host
// process builds a fresh machine over the same table) takes over, and the earlier one ends.
// Two tasks ticking at once would each find a due entry before the other has marked it, so a
// once timer's callback would run twice and every tick could count twice.
std::atomic<uint32_t> s_task_starts{0};

// The task sleeps to the tick on which the first timer acts (an expiry), not from tick to
// tick: the ticks between are counted all at once when it wakes, as the accounting counts
// the ticks of any pause. A start wakes it to look at the new timer's expiry, and the new
// entry leaves out the ticks that had gone by before its start but are not counted yet
// (those of the sleep so far, and those of a count still running), so it expires on the
// tick its interval names after its start, as when the task woke every tick.
bool s_task_running = false;     // a timer task cycles (the pending ticks are its clock's)
uint32_t s_batch_left = 0;       // ticks of the running count not yet run, under the semaphore
uint32_t s_skip[SYS_TIMER_NUM];  // ticks each entry leaves out before it counts
sys::Mutex s_wake_mutex;
sys::CondVar s_wake;
bool s_wake_asked = false;  // under s_wake_mutex

void wake_task() {
    s_wake_mutex.lock();
    s_wake_asked = true;
    s_wake.broadcast();
    s_wake_mutex.unlock();
}

void release_locked(int32_t index) {
    std::memset(&s_timers[index], 0, sizeof s_timers[index]);
    s_skip[index] = 0;
    s_generation[index]++;
    if (aguc_dbgTimerEntryCount > 0) aguc_dbgTimerEntryCount--;
}

int64_t monotonic_nsec_field() {
    // Only the nanosecond field takes part in the accounting.
    timespec ts{};
    if (posix::clock_gettime(CLOCK_MONOTONIC, &ts) != 0) return -1;
    return ts.tv_nsec;
}

// The ticks a pending cycle would count with the reading `now` (the accounting below,
// without changing it), or 0 when the clock cannot be read.
uint32_t ticks_pending_at(int64_t now_nsec_field) {
    if (now_nsec_field < 0) return 0;
    auto now = static_cast<uint32_t>(now_nsec_field);
    uint32_t delta = now >= adjustCounter ? now - adjustCounter : kNsPerSec - adjustCounter + now;
    uint64_t sum = uint64_t(delta) + remainCounter;
    return sum > kTickThresholdNs ? static_cast<uint32_t>(sum / kTickNs) : 0;
}

// Ticks until an entry in use acts: it counts down while its remaining time is above one
// tick and expires on the tick after (a dormant entry never does: UINT32_MAX).
uint32_t ticks_to_expiry_locked(int32_t index) {
    const SysTimerEntry& e = s_timers[index];
    if (e.mode == SYS_TIMER_MODE_ONCE && e.fire_count != 0 && e.remaining <= SYS_TIMER_TICK_MS) return UINT32_MAX;
    uint32_t down = e.remaining > SYS_TIMER_TICK_MS ? (e.remaining - 1) / SYS_TIMER_TICK_MS : 0;
    return s_skip[index] + down + 1;
}

// `n` ticks in which no entry expires, at once: each entry in use leaves out its skipped
// ticks first, then counts down while above one tick.
void pass_quiet_ticks_locked(uint32_t n) {
    for (int32_t i = 0; i < SYS_TIMER_NUM; ++i) {
        SysTimerEntry& e = s_timers[i];
        if (e.state == 0) continue;
        uint32_t left = n;
        const uint32_t skipped = s_skip[i] < left ? s_skip[i] : left;
        s_skip[i] -= skipped;
        left -= skipped;
        while (left > 0 && e.remaining > SYS_TIMER_TICK_MS) {
            e.remaining -= SYS_TIMER_TICK_MS;
            --left;
        }
    }
}

// One expiry check of one entry, for one tick, with the semaphore held (let go and taken
// again around the callback).
void tick_entry_locked(int32_t index) {
    SysTimerEntry& e = s_timers[index];
    if (e.state == 0) return;
    if (s_skip[index] > 0) {
        s_skip[index]--;
        return;
    }
    if (e.remaining > SYS_TIMER_TICK_MS) {
        e.remaining -= SYS_TIMER_TICK_MS;
        return;
    }
    if (e.mode == SYS_TIMER_MODE_ONCE && e.fire_count != 0) return;  // dormant after its expiry
    SysTimerCallback callback = e.callback;
    uint32_t generation = s_generation[index];
    CMN_SigSem(kTimerSem);

    // The callback runs without the lock: it may start and stop timers, its own included.
    if (callback != nullptr) callback(static_cast<uint8_t>(index + 1));

    CMN_WaiSem(kTimerSem);
    if (e.state != 0 && s_generation[index] == generation) {
        e.fire_count++;
        if (e.mode == SYS_TIMER_MODE_PERIODIC) {
            e.remaining = e.interval;
        } else if (e.mode != SYS_TIMER_MODE_ONCE) {
            e.mode--;
            if (e.mode == 0) release_locked(index);
            else e.remaining = e.interval;
        }
    }
}

}  // namespace

uint8_t SYS_TIMER_Start(const SysTimerSetting* setting, SysTimerCallback callback, uint8_t* out_number) {
    if (setting == nullptr || callback == nullptr || out_number == nullptr) return SYS_TIMER_NULL;
    CMN_WaiSem(kTimerSem);
    int32_t found = -1;
    for (int32_t step = 0; step < SYS_TIMER_NUM; ++step) {
        int32_t index = (s_cursor + step) % SYS_TIMER_NUM;  // the entry after the last given
        if (s_timers[index].state == 0) {
            found = index;
            break;
        }
    }
    if (found < 0) {
        *out_number = 0;
        CMN_SigSem(kTimerSem);
        SYS_ErrLog(kErrLogGroup, 1);
        return SYS_TIMER_NO_FREE;
    }
    SysTimerEntry& e = s_timers[found];
    s_cursor = static_cast<uint8_t>(found + 1);
    *out_number = s_cursor;
    e.mode = setting->mode;
    e.interval = setting->interval < SYS_TIMER_TICK_MS ? SYS_TIMER_TICK_MS : setting->interval;
    e.remaining = e.interval;
    e.fire_count = 0;
    e.callback = callback;
    e.owner = CMN_GetTid();
    e.state = 1;
    s_skip[found] = 0;
    if (s_task_running) {
        timespec ts{};
        s_skip[found] = s_batch_left + ticks_pending_at(posix::clock_gettime(CLOCK_MONOTONIC, &ts) == 0 ? ts.tv_nsec : -1);
    }
    s_generation[found]++;
    aguc_dbgTimerEntryCount++;
    if (aguc_dbgTimerEntryCount > aguc_dbgTimerEntryCount_Max) aguc_dbgTimerEntryCount_Max = aguc_dbgTimerEntryCount;
    const bool running = s_task_running;
    CMN_SigSem(kTimerSem);
    if (running) wake_task();  // it sleeps to the expiry it knew of
    return SYS_TIMER_OK;
}

uint8_t SYS_TIMER_Stop(uint8_t number) {
    if (number < 1 || number > SYS_TIMER_NUM) return SYS_TIMER_RANGE;
    CMN_WaiSem(kTimerSem);
    uint8_t rc = SYS_TIMER_NOT_IN_USE;
    if (s_timers[number - 1].state != 0) {
        release_locked(number - 1);
        rc = SYS_TIMER_OK;
    }
    CMN_SigSem(kTimerSem);
    return rc;
}

uint8_t SYS_TIMER_GetRemain(uint8_t number, uint32_t* out_ms) {
    if (out_ms == nullptr) return SYS_TIMER_NULL;
    if (number < 1 || number > SYS_TIMER_NUM) return SYS_TIMER_RANGE;
    CMN_WaiSem(kTimerSem);
    uint8_t rc = SYS_TIMER_NOT_IN_USE;
    if (s_timers[number - 1].state != 0) {
        *out_ms = s_timers[number - 1].remaining;
        rc = SYS_TIMER_OK;
    }
    CMN_SigSem(kTimerSem);
    return rc;
}

void SYS_TIMER_Init() {
    for (int32_t i = 0; i < SYS_TIMER_NUM; ++i) {
        std::memset(&s_timers[i], 0, sizeof s_timers[i]);
        s_skip[i] = 0;
        s_generation[i]++;
    }
    aguc_dbgTimerEntryCount = 0;
    aguc_dbgTimerEntryCount_Max = 0;
    int64_t now = monotonic_nsec_field();
    adjustCounter = now < 0 ? 0 : static_cast<uint32_t>(now);
    remainCounter = 0;
}

namespace {

// `task` is the start of the task that cycles (0: a caller outside the task); a later start
// stops it between ticks. The ticks in which no entry expires pass at once; each tick with an
// expiry visits the entries in order.
uint32_t cycle(int64_t now_nsec_field, uint32_t task) {
    CMN_WaiSem(kTimerSem);
    uint32_t ticks;
    if (now_nsec_field < 0) {
        ticks = 1;  // a failing clock still advances the timers
        remainCounter = 0;
    } else {
        auto now = static_cast<uint32_t>(now_nsec_field);
        uint32_t delta = now >= adjustCounter ? now - adjustCounter : kNsPerSec - adjustCounter + now;
        adjustCounter = now;
        getCounter = now;
        uint64_t sum = uint64_t(delta) + remainCounter;
        if (sum > kTickThresholdNs) {
            ticks = static_cast<uint32_t>(sum / kTickNs);
            remainCounter = static_cast<uint32_t>(sum % kTickNs);
        } else {
            ticks = 0;
            remainCounter = static_cast<uint32_t>(sum);
        }
    }
    s_batch_left = ticks;
    while (s_batch_left > 0) {
        if (task != 0 && s_task_starts.load() != task) break;
        uint32_t quiet = s_batch_left;
        for (int32_t i = 0; i < SYS_TIMER_NUM && quiet > 0; ++i) {
            if (s_timers[i].state == 0) continue;
            const uint32_t expiry = ticks_to_expiry_locked(i);
            if (expiry - 1 < quiet) quiet = expiry - 1;
        }
        if (quiet > 0) {
            pass_quiet_ticks_locked(quiet);
            s_batch_left -= quiet;
            continue;
        }
        s_batch_left--;
        for (int32_t i = 0; i < SYS_TIMER_NUM; ++i) tick_entry_locked(i);
    }
    s_batch_left = 0;
    CMN_SigSem(kTimerSem);
    return ticks;
}

// The monotonic time at which the next cycle after the reading `last` counts the tick on
// which the first entry expires (at most kMostTicksASleep ticks on): the first tick counts
// once more than kTickThresholdNs gathered, each further one 10 milliseconds later. -1 when no
// entry will expire (none in use, or only dormant ones): the ticks would change nothing, and
// the next start wakes the task.
int64_t next_wake_ns(const timespec& last) {
    CMN_WaiSem(kTimerSem);
    uint32_t first = UINT32_MAX;
    for (int32_t i = 0; i < SYS_TIMER_NUM; ++i) {
        if (s_timers[i].state == 0) continue;
        const uint32_t expiry = ticks_to_expiry_locked(i);
        if (expiry < first) first = expiry;
    }
    const uint32_t carried = remainCounter < kTickThresholdNs ? remainCounter : 0;
    CMN_SigSem(kTimerSem);
    if (first == UINT32_MAX) return -1;
    const uint32_t ticks = first < kMostTicksASleep ? first : kMostTicksASleep;
    int64_t gather = int64_t(ticks) * kTickNs;
    if (gather < int64_t(kTickThresholdNs) + 1) gather = int64_t(kTickThresholdNs) + 1;
    return int64_t(last.tv_sec) * kNsPerSec + last.tv_nsec + gather - carried;
}

}  // namespace

uint32_t sys_timer_Cycle(int64_t now_nsec_field) { return cycle(now_nsec_field, 0); }

void tsk_sys_timer_mgr() {
    const uint32_t task = ++s_task_starts;
    wake_task();  // an earlier task ends at once
    CMN_SchedClockMark("tsk_sys_timer_mgr");
    std::strncpy(timerName, "[TIMERMGR]", sizeof timerName - 1);
    SYS_TIMER_Init();
    timespec last{};
    bool have_last = posix::clock_gettime(CLOCK_MONOTONIC, &last) == 0;
    CMN_WaiSem(kTimerSem);
    s_task_running = true;
    CMN_SigSem(kTimerSem);
    for (;;) {
        // Sleep until the moment the tick of the first expiry will count, or a start asks
        // for another look; the elapsed-time accounting itself is unchanged.
        if (have_last) {
            const int64_t deadline = next_wake_ns(last);
            s_wake_mutex.lock();
            if (!s_wake_asked) s_wake.wait_until_monotonic(s_wake_mutex, deadline);
            const bool asked = s_wake_asked;
            s_wake_asked = false;
            s_wake_mutex.unlock();
            if (s_task_starts.load() != task) return;  // a later start ticks the table now
            // A start: the sleep goes on to the expiry that is now the first (the clock is
            // read at the moments the ticks fall due, as before).
            if (asked) {
                const int64_t next = next_wake_ns(last);
                if (next < 0 || sys::monotonic_ns() < next) continue;
            }
        } else {
            timespec tick{0, static_cast<long>(kTickNs)};
            posix::clock_nanosleep(CLOCK_MONOTONIC, 0, &tick, nullptr);
        }
        if (s_task_starts.load() != task) return;  // a later start ticks the table now
        have_last = posix::clock_gettime(CLOCK_MONOTONIC, &last) == 0;
        cycle(have_last ? last.tv_nsec : -1, task);
    }
}

void sys_timer_EndTaskForTest() {
    ++s_task_starts;
    CMN_WaiSem(kTimerSem);
    s_task_running = false;
    CMN_SigSem(kTimerSem);
    wake_task();
    SYS_TIMER_Init();
    s_cursor = 0;
}
