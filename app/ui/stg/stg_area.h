// The area setting screen's model: the zone under the cursor and the summer-time flag.
// Application task only.
#pragma once

#include <cstdint>

#include "app/sys/sys_rtc.h"

constexpr int32_t STG_AREA_ZONES = 30;

struct StgAreaSts {
    int32_t index;   // 0 .. 29
    uint8_t summer;  // 0 off, 1 on
};

const StgAreaSts* appStg_AreaMdl_Get();
// The stored zone (index 0 when it is not in the list) and summer time.
void appStg_AreaMdl_InitialSts();
// One zone to the right (+1) or left (-1), wrapping.
void appStg_AreaMdl_Move(int32_t delta);
void appStg_AreaMdl_ToggleSummer();
// Writes TIMEZONE and SUMMERTIME; 1 when the store refused either.
int32_t appStg_AreaMdl_SetCurrValue();
uint8_t appStg_AreaMdl_ZoneValue(int32_t index);
uint16_t appStg_AreaMdl_ZoneText(int32_t index);
// The current time in the zone under the cursor, with its summer time; 1 when the clock
// cannot be read.
int32_t appStg_AreaMdl_ZoneTime(SysRtcDateTime* out);
