// The media core's clock library: the fine log time from the video field counter (a
// 180 kHz tick register and a field count on a register page mapped from /dev/mem) and
// its time base, the local time of day for log stamps, the camera's time zone, and
// calendar helpers (local time to UTC, adding days).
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
    // The camera's local time of day: the system clock (UTC) plus the time zone and summer
    // time set here.
    static int GetTimeOfDay(UInt32* hour, UInt32* minute, UInt32* second, UInt32* millisecond);

    // Milliseconds, seconds and microseconds, or hours to milliseconds of the field
    // counter (0 while the page is not mapped).
    static int GetLogTime(UInt32* milliseconds);
    static int GetLogTimeSec(UInt32* seconds, UInt32* microseconds);
    static int GetLogTimeHms(UInt32* hours, UInt32* minutes, UInt32* seconds, UInt32* milliseconds);

    // The time-zone offset in minutes east of UTC and the daylight-saving flag (which
    // counts 60 minutes more). An offset of a day or more is refused (1, nothing changes).
    static constexpr Int32 kMaxOffsetMinutes = 1439;
    static int SetTimezone(Int16 offsetMinutes, UInt8 isDst);
    static int GetTimezone(Int16* offsetMinutes, UInt8* isDst);
    static UInt8 IsDst() { return m_isDst; }
    // The media-core interface's form: the time difference in minutes (two's complement
    // for west of UTC) and the summer-time flag; 0 or 1 as SetTimezone.
    static int SetTimeZone(UInt32 timeDifference, bool summerTime);
    static UInt32 GetTimeDifference() { return static_cast<UInt32>(static_cast<Int32>(m_timezone)); }
    static bool GetSummerTime() { return m_isDst != 0; }

    struct DateTime {
        Int16 timezone;  // minutes
        UInt16 year;
        UInt8 month, day, hour, minute, second;
    };
    struct UtcTime {
        UInt16 year;
        UInt8 month, day, hour, minute, second;
    };
    // The camera's local date and time (the system clock's UTC plus the time zone and
    // summer time set here) and the stored time-zone offset.
    static int GetDateTime(DateTime* out);
    static int LocalToUtc(const DateTime& local, UInt8 isDst, UtcTime* out);
    // Adds `days` (-30000..30000) to the date: 1 done, 0 out of range (nothing changes).
    static int AddDays(UInt16* year, UInt8* month, UInt8* day, Int16 days);
    static UInt8 DaysInMonth(UInt32 year, UInt32 month);

private:
    static Int16 m_timezone;
    static UInt8 m_isDst;
};
