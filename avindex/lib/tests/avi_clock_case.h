// Test helper: the camera clock at a chosen UTC second and time-zone offset for one case,
// put back when the case ends (the wall clock and the zone are process-wide).
#pragma once

#include <ctime>

#include "avindex/lib/avi_lib.h"
#include "mpr/codec/clock_lib.h"
#include "platform/sys/sys.h"

class AviClockAt {
public:
    AviClockAt(int64_t utcSince1970, int16_t zoneMinutes)
        : savedWall_(sys::realtime_ns()), savedMono_(sys::monotonic_ns()) {
        ClockLib::GetTimezone(&savedZone_, &savedDst_);
        ClockLib::SetTimezone(zoneMinutes, 0);
        sys::set_realtime_ns(utcSince1970 * sys::kNsPerSec);
    }
    ~AviClockAt() {
        sys::set_realtime_ns(savedWall_ + (sys::monotonic_ns() - savedMono_));
        ClockLib::SetTimezone(savedZone_, savedDst_);
    }
    AviClockAt(const AviClockAt&) = delete;
    AviClockAt& operator=(const AviClockAt&) = delete;

    // The clock's local seconds since 1972 of a UTC second: the clock reads the host's
    // local time of day, whatever zone the camera is set to.
    static uint32_t local_since_1972(int64_t utcSince1970) {
        const time_t t = static_cast<time_t>(utcSince1970);
        tm local{};
        localtime_r(&t, &local);
        const qmf_AviDateTime d{static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint8_t>(local.tm_mon + 1),
                                static_cast<uint8_t>(local.tm_mday),         static_cast<uint8_t>(local.tm_hour),
                                static_cast<uint8_t>(local.tm_min),          static_cast<uint8_t>(local.tm_sec)};
        uint32_t s = 0;
        qmf_avi_DateToSecondsStrict(&d, &s);
        return s;
    }

private:
    int64_t savedWall_;
    int64_t savedMono_;
    Int16 savedZone_ = 0;
    UInt8 savedDst_ = 0;
};
