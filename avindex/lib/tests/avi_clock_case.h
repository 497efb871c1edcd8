// Test helper: the camera clock set for one case, and the clock's local seconds since 1972
// of a UTC second (the UTC second moved by the camera's zone and summer time).
#pragma once

#include <ctime>

#include "avindex/acsr/tests/avi_clock_at.h"
#include "avindex/lib/avi_lib.h"

inline uint32_t avi_clock_local_since_1972(int64_t utcSince1970) {
    Int16 zone = 0;
    UInt8 dst = 0;
    ClockLib::GetTimezone(&zone, &dst);
    const time_t t = static_cast<time_t>(utcSince1970 + (zone + (dst != 0 ? 60 : 0)) * 60);
    tm local{};
    gmtime_r(&t, &local);
    const qmf_AviDateTime d{static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint8_t>(local.tm_mon + 1),
                            static_cast<uint8_t>(local.tm_mday),         static_cast<uint8_t>(local.tm_hour),
                            static_cast<uint8_t>(local.tm_min),          static_cast<uint8_t>(local.tm_sec)};
    uint32_t s = 0;
    qmf_avi_DateToSecondsStrict(&d, &s);
    return s;
}
