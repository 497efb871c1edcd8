/*
 * Two separate clocks are served here: a log time counted by hardware and a calendar time taken
 * from the system clock. OpenLogTime has to map the counter page first; until then the log-time
 * calls give zeros. They go through read_counter to GetRawCounter, which pairs a tick reading with
 * its field count, and the results are scaled by the ticks per field. Calendar calls share
 * camera_local_now, which shifts UTC by the zone last stored through SetTimezone. LocalToUtc and
 * AddDays work on the caller's values alone and carry over month ends with DaysInMonth.
 */
#include "mpr/utils/clock_lib.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/time.h>

#include <ctime>

#include "platform/hw/hw.h"
#include "platform/posix/posix.h"

namespace {

// fd and page are set together once the mapping has succeeded, so a failed open leaves both unset
// and can be tried again.
struct {
    UInt8 fieldRateFlag = 0;
    // At 180,000 ticks per second, 3003 ticks make about 59.94 fields per second and 3600 make 50.
    UInt32 ticksPerField = 3003;
    int fd = -1;
    UInt8* page = nullptr;
} s_logTime;

UInt32 read_ticks() { return hw::rd32(s_logTime.page + ClockLib::kTickOffset) & 0xFFFF; }
UInt32 read_fields() { return hw::rd32(s_logTime.page + ClockLib::kFieldOffset) & 0xFFFFFF; }

}  // namespace

int ClockLib::OpenLogTime(int fiftyFields) {
    // Taken before the test for an earlier mapping, so a later call with the flag set still
    // switches the rate. A zero flag leaves the rate as it is.
    if (fiftyFields != 0) {
        s_logTime.ticksPerField = 3600;
        s_logTime.fieldRateFlag = 1;
    }
    if (s_logTime.fd >= 0) return 1;
    int fd = posix::open("/dev/mem", O_RDWR | O_SYNC);
    if (fd < 0) return 0;
    void* page = posix::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, kCounterPagePhys);
    if (page == MAP_FAILED || page == nullptr) {
        posix::close(fd);
        return 0;
    }
    s_logTime.fd = fd;
    s_logTime.page = static_cast<UInt8*>(page);
    return 1;
}

int ClockLib::GetRawCounter(UInt32* upper, UInt32* lower) {
    if (s_logTime.page == nullptr) {
        *upper = 0;
        *lower = 0;
        return 0;
    }
    UInt32 ticks = read_ticks();
    UInt32 fields = read_fields();
    UInt32 again = read_ticks();
    // Ticks start again with each field, so a smaller second reading means a field ended in
    // between. After 3000 and then 4, the 4 is kept and the count is read anew, so both belong to
    // the new field.
    if (again < ticks) {
        ticks = again;
        fields = read_fields();
    }
    *upper = ticks;
    *lower = fields;
    return 0;
}

int ClockLib::GetLogTimeInfo(LogTimeInfo* out) {
    out->fieldRateFlag = s_logTime.fieldRateFlag;
    out->ticksPerField = s_logTime.ticksPerField;
    out->frequency = kFrequency;
    return 0;
}

// ---- the camera's local time ----------------------------------------------------------

Int16 ClockLib::m_timezone = 0;
UInt8 ClockLib::m_isDst = 0;

namespace {

// The system clock keeps UTC (the camera's clock sets it so); the camera's local time is
// that plus the time zone and, in summer time, an hour more: the time the camera shows and
// the one its records on the media carry. The host's own zone has no say in it.
void camera_local_now(tm* local, UInt32* millisecond) {
    timeval now{};
    posix::gettimeofday(&now);
    Int16 offset = 0;
    UInt8 dst = 0;
    ClockLib::GetTimezone(&offset, &dst);
    // The zone is already added here, so gmtime_r has to split the seconds; localtime_r would add
    // the host's zone on top. Offset 60 with summer time adds 120 minutes, or 7200 seconds.
    const time_t seconds = now.tv_sec + static_cast<time_t>(offset + (dst != 0 ? 60 : 0)) * 60;
    *local = tm{};
    gmtime_r(&seconds, local);
    if (millisecond != nullptr) *millisecond = static_cast<UInt32>(now.tv_usec / 1000);
}

}  // namespace

int ClockLib::GetTimeOfDay(UInt32* hour, UInt32* minute, UInt32* second, UInt32* millisecond) {
    tm local{};
    UInt32 ms = 0;
    camera_local_now(&local, &ms);
    *hour = static_cast<UInt32>(local.tm_hour);
    *minute = static_cast<UInt32>(local.tm_min);
    *second = static_cast<UInt32>(local.tm_sec);
    *millisecond = ms;
    return 0;
}

// ---- log time ---------------------------------------------------------------------------

namespace {
// One field count and tick reading with the carry rule, and the ticks per field.
bool read_counter(UInt32* fields, UInt32* ticks, UInt32* perField) {
    UInt32 t = 0, f = 0;
    ClockLib::GetRawCounter(&t, &f);
    // GetRawCounter returns 0 in either case, so the page pointer tells an unmapped counter from a
    // true reading of zero.
    if (s_logTime.page == nullptr) return false;
    *fields = f;
    *ticks = t;
    *perField = s_logTime.ticksPerField;
    return true;
}
}  // namespace

// A millisecond is 180 ticks. For 200 fields of 3003 ticks plus 90 ticks: 1 * 3003 + (20 * 3003 +
// 90) / 180 = 3003 + 334 = 3337.
int ClockLib::GetLogTime(UInt32* milliseconds) {
    UInt32 f = 0, t = 0, m = 0;
    if (!read_counter(&f, &t, &m)) {
        *milliseconds = 0;
        return 0;
    }
    // Split so that fields x ticks per field is never formed whole.
    *milliseconds = (f / 180) * m + ((f % 180) * m + t) / 180;
    return 0;
}

int ClockLib::GetLogTimeSec(UInt32* seconds, UInt32* microseconds) {
    UInt32 f = 0, t = 0, m = 0;
    if (!read_counter(&f, &t, &m)) {
        *seconds = 0;
        *microseconds = 0;
        return 0;
    }
    // The remainder stays near 648 million at most, so it fits 32 bits. 60 fields of 3003 ticks
    // leave 180,180 ticks: 1 second and 180 ticks, which are 1000 microseconds.
    UInt32 rest = (f % kFrequency) * m + t;
    *seconds = (f / kFrequency) * m + rest / kFrequency;
    *microseconds = (rest % kFrequency) * 1000 / 180;
    return 0;
}

// Hours are not reduced to a day and can pass 23. 3,725,004 ms gives 1 h, 2 min, 5 s and 4 ms.
int ClockLib::GetLogTimeHms(UInt32* hours, UInt32* minutes, UInt32* seconds, UInt32* milliseconds) {
    UInt32 ms = 0;
    GetLogTime(&ms);
    *hours = ms / 3600000;
    *minutes = ms / 60000 % 60;
    *seconds = ms / 1000 % 60;
    *milliseconds = ms % 1000;
    return 0;
}

// ---- time zone and calendar --------------------------------------------------------------

int ClockLib::SetTimezone(Int16 offsetMinutes, UInt8 isDst) {
    if (offsetMinutes > kMaxOffsetMinutes || offsetMinutes < -kMaxOffsetMinutes) return 1;
    m_timezone = offsetMinutes;
    m_isDst = isDst != 0 ? 1 : 0;
    return 0;
}

int ClockLib::GetTimezone(Int16* offsetMinutes, UInt8* isDst) {
    *offsetMinutes = m_timezone;
    *isDst = m_isDst;
    return 0;
}

int ClockLib::SetTimeZone(UInt32 timeDifference, bool summerTime) {
    auto minutes = static_cast<Int32>(timeDifference);
    // Tested on 32 bits before the narrowing, since 65,596 would become 60 as an Int16. 0xFFFFFED4
    // reads as -300, five hours west.
    if (minutes > kMaxOffsetMinutes || minutes < -kMaxOffsetMinutes) return 1;
    return SetTimezone(static_cast<Int16>(minutes), summerTime ? 1 : 0);
}

int ClockLib::GetDateTime(DateTime* out) {
    tm local{};
    camera_local_now(&local, nullptr);
    // The offset goes out without the summer hour, though the hour below includes it, so
    // LocalToUtc needs the flag separately.
    out->timezone = m_timezone;
    out->year = static_cast<UInt16>(local.tm_year + 1900);
    out->month = static_cast<UInt8>(local.tm_mon + 1);
    out->day = static_cast<UInt8>(local.tm_mday);
    out->hour = static_cast<UInt8>(local.tm_hour);
    out->minute = static_cast<UInt8>(local.tm_min);
    out->second = static_cast<UInt8>(local.tm_sec);
    return 0;
}

UInt8 ClockLib::DaysInMonth(UInt32 year, UInt32 month) {
    static const UInt8 kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 31;
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Minutes are settled before hours and hours before days, since each step may carry into the next.
// 1 March 2024 00:20 at +330: the minute becomes 50 with an hour borrowed, the hour becomes 18
// with a day borrowed, and day 0 becomes 29 February.
int ClockLib::LocalToUtc(const DateTime& local, UInt8 isDst, UtcTime* out) {
    Int32 year = local.year, month = local.month, day = local.day;
    Int32 hour = local.hour, minute = local.minute;
    Int32 offset = local.timezone + (isDst != 0 ? 60 : 0);
    Int32 sign = offset < 0 ? -1 : 1;
    Int32 magnitude = offset < 0 ? -offset : offset;
    minute -= sign * (magnitude % 60);
    if (minute > 59) {
        minute -= 60;
        hour += 1;
    }
    if (minute < 0) {
        minute += 60;
        hour -= 1;
    }
    hour -= sign * (magnitude / 60);
    if (hour > 23) {
        hour -= 24;
        day += 1;
    }
    if (hour < 0) {
        hour += 24;
        day -= 1;
    }
    if (day == 0) {
        month -= 1;
        if (month < 1) {
            month = 12;
            year -= 1;
        }
        day = DaysInMonth(static_cast<UInt32>(year), static_cast<UInt32>(month));
    }
    Int32 length = DaysInMonth(static_cast<UInt32>(year), static_cast<UInt32>(month));
    // Reached going forward, west of UTC: 31 December 23:00 at -120 becomes day 32 at 01:00, then
    // 1 January of the next year.
    if (day > length) {
        day -= length;
        month += 1;
        if (month > 12) {
            month -= 12;
            year += 1;
        }
    }
    out->year = static_cast<UInt16>(year);
    out->month = static_cast<UInt8>(month);
    out->day = static_cast<UInt8>(day);
    out->hour = static_cast<UInt8>(hour);
    out->minute = static_cast<UInt8>(minute);
    out->second = local.second;
    return 0;
}

int ClockLib::AddDays(UInt16* year, UInt8* month, UInt8* day, Int16 days) {
    if (days < -30000 || days > 30000) return 0;
    Int32 y = *year, m = *month, n = days + static_cast<Int32>(*day);
    if (m < 1 || m > 12) return 0;
    // n counts days from the start of month m, so 0 is the last day of the month before. The month
    // steps back first, because its own length is what has to be added: 1 March 2024 less one day
    // gives 0 + 29.
    while (n < 1) {
        if (--m < 1) {
            m = 12;
            --y;
        }
        n += DaysInMonth(static_cast<UInt32>(y), static_cast<UInt32>(m));
    }
    // 31 January 2023 plus 30 days starts at 61, drops 31 and then 28, and ends at 2 March.
    while (n > DaysInMonth(static_cast<UInt32>(y), static_cast<UInt32>(m))) {
        n -= DaysInMonth(static_cast<UInt32>(y), static_cast<UInt32>(m));
        if (++m > 12) {
            m = 1;
            ++y;
        }
    }
    *year = static_cast<UInt16>(y);
    *month = static_cast<UInt8>(m);
    *day = static_cast<UInt8>(n);
    return 1;
}
