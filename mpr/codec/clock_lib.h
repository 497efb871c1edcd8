// The media core's clock library, the part the runtime uses: the fine log time from the
// video field counter (a 180 kHz tick register and a field count on a register page
// mapped from /dev/mem), its time base, and the local time of day for log stamps.
#pragma once

#include "mpr/utils/mpr_types.h"

class ClockLib {
public:
    static constexpr UInt32 kCounterPagePhys = 0x7A802000;
    static constexpr UInt32 kTickOffset = 0x48;   // low 16 bits: ticks since the field began
    static constexpr UInt32 kFieldOffset = 0x4C;  // low 24 bits: fields counted
    static constexpr UInt32 kFrequency = 180000;  // ticks per second

    struct LogTimeInfo {
        UInt8 fieldRateFlag;   // 1: 50 fields per second
        UInt32 ticksPerField;  // 3003 or 3600
        UInt32 frequency;      // always 180,000
    };

    // Maps the counter page once; a set flag selects 50 fields per second. 1 mapped (now
    // or before), 0 on failure.
    static int OpenLogTime(int fiftyFields);
    // Ticks (upper word) and fields (low 24 bits), re-read when the field changed between
    // the readings; 0 and 0 while the page is not mapped.
    static int GetRawCounter(UInt32* upper, UInt32* lower);
    static int GetLogTimeInfo(LogTimeInfo* out);
    // The local time of day from the system clock.
    static int GetTimeOfDay(UInt32* hour, UInt32* minute, UInt32* second, UInt32* millisecond);

    // The time zone of content times (a time difference as the application gives it) and
    // the daylight-saving flag; 0.
    static int SetTimeZone(UInt32 timeDifference, bool summerTime);
    static UInt32 GetTimeDifference() { return s_timeDifference; }
    static bool GetSummerTime() { return s_summerTime; }

private:
    static UInt32 s_timeDifference;
    static bool s_summerTime;
};
