// Test help for timers whose number outlives them (a wake-up's timer reset, a once-timer that
// ran out): another owner's timer is made to hold that number, so that a case can show the
// first owner neither holds nor stops it afterwards.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "app/sys/sys_timer.h"

namespace timer_testing {

inline int32_t other_owner(uint8_t) { return 0; }

// Starts once-timers of `other_owner` (each `period_ms` long) until one of them holds `number`,
// then stops the others again; `*started` says whether one of them took it (it may run
// already). Call it under ASSERT_NO_FATAL_FAILURE.
inline void hold_number_for_another_owner(uint8_t number, uint32_t period_ms, bool* started = nullptr) {
    std::vector<uint8_t> started_numbers;
    uint32_t ms = 0;
    const SysTimerSetting once{SYS_TIMER_MODE_ONCE, period_ms};
    for (int i = 0; i < SYS_TIMER_NUM && SYS_TIMER_GetRemain(number, &ms) != SYS_TIMER_OK; ++i) {
        uint8_t started_number = 0;
        ASSERT_EQ(SYS_TIMER_Start(&once, other_owner, &started_number), SYS_TIMER_OK);
        started_numbers.push_back(started_number);
    }
    ASSERT_EQ(SYS_TIMER_GetRemain(number, &ms), SYS_TIMER_OK);
    for (uint8_t n : started_numbers) {
        if (n != number) SYS_TIMER_Stop(n);
    }
    if (started != nullptr) {
        *started = std::find(started_numbers.begin(), started_numbers.end(), number) != started_numbers.end();
    }
}

// The first running timer whose remaining time lies in (above_ms, up_to_ms]: the number a
// module's timer of that length holds; 0 when none does.
inline uint8_t running_timer_with_remain(uint32_t above_ms, uint32_t up_to_ms) {
    uint32_t ms = 0;
    for (uint8_t n = 1; n <= SYS_TIMER_NUM; ++n) {
        if (SYS_TIMER_GetRemain(n, &ms) == SYS_TIMER_OK && ms > above_ms && ms <= up_to_ms) return n;
    }
    return 0;
}

}  // namespace timer_testing
