// Timer manager: 32 software timers with a 10-millisecond tick, run by the timer task.
// Callbacks run in the timer task's thread, one after another; they should only post a
// message and return.
#pragma once

#include <cstdint>

constexpr int32_t SYS_TIMER_NUM = 32;
constexpr uint32_t SYS_TIMER_TICK_MS = 10;

constexpr uint8_t SYS_TIMER_MODE_PERIODIC = 0;
constexpr uint8_t SYS_TIMER_MODE_ONCE = 255;  // fires once, then stays allocated until stopped

constexpr uint8_t SYS_TIMER_OK = 0;
constexpr uint8_t SYS_TIMER_NO_FREE = 1;
constexpr uint8_t SYS_TIMER_RANGE = 2;
constexpr uint8_t SYS_TIMER_NOT_IN_USE = 3;
constexpr uint8_t SYS_TIMER_NULL = 255;

struct SysTimerSetting {
    uint8_t mode;       // 0 periodic, 1..254 that many expiries, 255 once and kept
    uint32_t interval;  // milliseconds, at least 10
};

using SysTimerCallback = int32_t (*)(uint8_t number);

struct SysTimerEntry {
    uint8_t state;       // 0 free, 1 in use
    uint8_t fire_count;  // expiries since the start (wraps at 256)
    uint16_t owner;      // task index of the starter
    uint8_t mode;
    uint32_t interval;
    uint32_t remaining;  // milliseconds to the next expiry, in steps of 10
    SysTimerCallback callback;
};

uint8_t SYS_TIMER_Start(const SysTimerSetting* setting, SysTimerCallback callback, uint8_t* out_number);
uint8_t SYS_TIMER_Stop(uint8_t number);
uint8_t SYS_TIMER_GetRemain(uint8_t number, uint32_t* out_ms);
void SYS_TIMER_Init();

// One cycle of the timer task's accounting: the monotonic nanosecond field read now
// (negative when the clock could not be read); returns the ticks it counted and runs them.
uint32_t sys_timer_Cycle(int64_t now_nsec_field);

// The timer task. Started again (a fresh machine in the same host process), the later start
// ticks the table and the earlier task returns at its next wake-up.
void tsk_sys_timer_mgr();
// For tests: ends the timer task (it returns at its next wake-up, ticking nothing more) and
// clears the table, so a case leaves no task ticking the next case's timers; the numbers
// given out start again from the first, as at a power-on.
void sys_timer_EndTaskForTest();

extern uint8_t aguc_dbgTimerEntryCount;
extern uint8_t aguc_dbgTimerEntryCount_Max;
extern uint32_t adjustCounter;
extern uint32_t getCounter;
extern uint32_t remainCounter;
extern char timerName[32];
