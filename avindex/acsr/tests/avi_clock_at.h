// Test helper: the camera clock at a chosen UTC second and time-zone offset for one case,
// put back when the case ends (the wall clock and the zone are process-wide).
#pragma once

#include <cstdint>

#include "mpr/utils/clock_lib.h"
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

private:
    int64_t savedWall_;
    int64_t savedMono_;
    Int16 savedZone_ = 0;
    UInt8 savedDst_ = 0;
};
