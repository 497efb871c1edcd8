#include "app/sys/sys_timer.h"

#include <atomic>
#include <cstring>
#include <ctime>

#include "app/core/cmn.h"
#include "app/sys/sys_dbg.h"
#include "platform/posix/posix.h"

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

void release_locked(int32_t index) {
    std::memset(&s_timers[index], 0, sizeof s_timers[index]);
    s_generation[index]++;
    if (aguc_dbgTimerEntryCount > 0) aguc_dbgTimerEntryCount--;
}

int64_t monotonic_nsec_field() {
    // Only the nanosecond field takes part in the accounting.
    timespec ts{};
    if (posix::clock_gettime(CLOCK_MONOTONIC, &ts) != 0) return -1;
    return ts.tv_nsec;
}

// One expiry check of one entry, for one tick.
void tick_entry(int32_t index) {
    CMN_WaiSem(kTimerSem);
    SysTimerEntry& e = s_timers[index];
    if (e.state == 0) {
        CMN_SigSem(kTimerSem);
        return;
    }
    if (e.remaining > SYS_TIMER_TICK_MS) {
        e.remaining -= SYS_TIMER_TICK_MS;
        CMN_SigSem(kTimerSem);
        return;
    }
    if (e.mode == SYS_TIMER_MODE_ONCE && e.fire_count != 0) {  // dormant after its expiry
        CMN_SigSem(kTimerSem);
        return;
    }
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
    CMN_SigSem(kTimerSem);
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
    s_generation[found]++;
    aguc_dbgTimerEntryCount++;
    if (aguc_dbgTimerEntryCount > aguc_dbgTimerEntryCount_Max) aguc_dbgTimerEntryCount_Max = aguc_dbgTimerEntryCount;
    CMN_SigSem(kTimerSem);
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
// stops it between ticks.
uint32_t cycle(int64_t now_nsec_field, uint32_t task) {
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
    for (uint32_t t = 0; t < ticks; ++t) {
        if (task != 0 && s_task_starts.load() != task) break;
        for (int32_t i = 0; i < SYS_TIMER_NUM; ++i) tick_entry(i);
    }
    return ticks;
}

}  // namespace

uint32_t sys_timer_Cycle(int64_t now_nsec_field) { return cycle(now_nsec_field, 0); }

void tsk_sys_timer_mgr() {
    const uint32_t task = ++s_task_starts;
    CMN_SchedClockMark("tsk_sys_timer_mgr");
    std::strncpy(timerName, "[TIMERMGR]", sizeof timerName - 1);
    SYS_TIMER_Init();
    timespec last{};
    bool have_last = posix::clock_gettime(CLOCK_MONOTONIC, &last) == 0;
    for (;;) {
        // Sleep until the moment the next tick will count, rather than spinning at
        // real-time priority; the elapsed-time accounting itself is unchanged.
        if (have_last) {
            uint32_t carried = remainCounter < kTickThresholdNs ? remainCounter : 0;
            int64_t deadline = int64_t(last.tv_sec) * kNsPerSec + last.tv_nsec + (kTickThresholdNs + 1 - carried);
            timespec until{static_cast<time_t>(deadline / kNsPerSec), static_cast<long>(deadline % kNsPerSec)};
            posix::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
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
    SYS_TIMER_Init();
    s_cursor = 0;
}
