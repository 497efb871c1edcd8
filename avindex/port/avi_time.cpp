// The accessor's clock (log module 5): the camera clock's date and time in the AV-index
// date-time record, calendar seconds split into that record, and the millisecond and
// microsecond ticks of the time of day.
#include <sys/time.h>

#include <ctime>

#include "avindex/port/avi_port_services.h"
#include "mpr/utils/clock_lib.h"
#include "platform/posix/posix.h"

namespace {

constexpr uint32_t kAviTimeModule = 5;
constexpr uint32_t kAviTimeClockError = 0x1012;
enum : uint32_t { kFnGetCurrentDateTime = 0, kFnGetMicroSecond = 1, kFnGetMilliSecond = 2, kFnFromCalendarTime = 3 };

// The casts narrow each field to the width the AV-index record gives it. Calendar values fit, and
// a zone west of Greenwich such as -300 keeps its sign in the 16-bit field.
void avi_time_copy(const CS_AviTime::TimeRecord& t, CS_AviDateTime* out) {
    out->timeZone = static_cast<int16_t>(t.timeZone);
    out->year = static_cast<uint16_t>(t.year);
    out->month = static_cast<uint8_t>(t.month);
    out->day = static_cast<uint8_t>(t.day);
    out->hour = static_cast<uint8_t>(t.hour);
    out->minute = static_cast<uint8_t>(t.minute);
    out->second = static_cast<uint8_t>(t.second);
}

}  // namespace

// Hands the error back unchanged, so a caller can log and return in one statement. The line is a
// parameter because __LINE__ expanded here would name this function instead of the place that
// failed.
uint32_t CS_AviTime::ReturnError(uint32_t error, uint32_t function, uint32_t line) {
    CS_AviLog::LogLibError(kAviTimeModule, function, error, line);
    return error;
}

// The record is written after the clock library has answered with 0, so a failed read leaves the
// caller's record as it was. The error is this module's own code; the entry points translate it
// with CS_AviToIntErrCd before returning it.
uint32_t CS_AviTime::ReadClock(TimeRecord* time) {
    if (time == nullptr) return kAviTimeClockError;
    ClockLib::DateTime now{};
    if (ClockLib::GetDateTime(&now) != 0) return kAviTimeClockError;
    time->timeZone = now.timezone;
    time->year = now.year;
    time->month = now.month;
    time->day = now.day;
    time->hour = now.hour;
    time->minute = now.minute;
    time->second = now.second;
    return 0;
}

// The time-zone offset is the camera's configured one (the clock library's), the zone the
// platform gives its calendar conversions.
uint32_t CS_AviTime::SplitCalendarTime(int64_t secondsSince1970, TimeRecord* time) {
    if (time == nullptr) return kAviTimeClockError;
    const time_t seconds = static_cast<time_t>(secondsSince1970);
    tm utc{};
    // The split is in UTC, so the offset read below is stored beside the fields and not added to
    // them: 86400 gives 1970-01-02 00:00:00 whatever the zone. gmtime_r returns null when the year
    // does not fit its int field.
    if (gmtime_r(&seconds, &utc) == nullptr) return kAviTimeClockError;
    Int16 offsetMinutes = 0;
    UInt8 isDst = 0;
    ClockLib::GetTimezone(&offsetMinutes, &isDst);
    time->timeZone = offsetMinutes;
    // tm counts years from 1900 and months from 0: 126 and 0 become 2026 and 1.
    time->year = static_cast<uint32_t>(1900 + utc.tm_year);
    time->month = static_cast<uint32_t>(utc.tm_mon + 1);
    time->day = static_cast<uint32_t>(utc.tm_mday);
    time->hour = static_cast<uint32_t>(utc.tm_hour);
    time->minute = static_cast<uint32_t>(utc.tm_min);
    time->second = static_cast<uint32_t>(utc.tm_sec);
    return 0;
}

uint32_t CS_AviTime::ReadTimeOfDay(uint32_t* seconds, uint32_t* microseconds) {
    *seconds = 0;
    *microseconds = 0;
    timeval now{};
    // A clock that cannot be read leaves both values at the 0 set above, and the result is 0
    // either way.
    if (posix::gettimeofday(&now) == 0) {
        *seconds = static_cast<uint32_t>(now.tv_sec);
        *microseconds = static_cast<uint32_t>(now.tv_usec);
    }
    return 0;
}

uint32_t CS_AviTime::GetCurrentDateTime(CS_AviDateTime* dateTime) {
    CS_AviLog::LogFuncCallDefault(kAviTimeModule, kFnGetCurrentDateTime);
    if (dateTime == nullptr) return ReturnError(INT_ERCD_INTERNAL, kFnGetCurrentDateTime, __LINE__);
    // The clock is read into a local record, so *dateTime changes when the read succeeds and not
    // otherwise.
    TimeRecord t{};
    uint32_t r = ReadClock(&t);
    if (r != 0) return ReturnError(CS_AviToIntErrCd(r), kFnGetCurrentDateTime, __LINE__);
    avi_time_copy(t, dateTime);
    return 0;
}

// The time of day as one 32-bit tick count (modulo 2^32): seconds times perSecond plus the
// microseconds divided by perTick.
static uint32_t avi_time_ticks(uint32_t function, uint32_t perSecond, uint32_t perTick, uint32_t* ticks, uint32_t line) {
    // For 5 s and 250000 us the millisecond call gives 250000 / 1000 + 5 * 1000 = 5250, the
    // microsecond call 5250000. The microsecond count wraps after about 71.6 minutes, the
    // millisecond count after about 49.7 days; unsigned subtraction of two readings still gives a
    // span shorter than that.
    CS_AviLog::LogFuncCallDefault(kAviTimeModule, function);
    if (ticks == nullptr) return CS_AviTime::ReturnError(INT_ERCD_INTERNAL, function, line);
    uint32_t s = 0, us = 0;
    CS_AviTime::ReadTimeOfDay(&s, &us);
    *ticks = us / perTick + s * perSecond;
    return 0;
}

uint32_t CS_AviTime::GetMicroSecond(uint32_t* microseconds) {
    return avi_time_ticks(kFnGetMicroSecond, 1000000u, 1, microseconds, __LINE__);
}

uint32_t CS_AviTime::GetMilliSecond(uint32_t* milliseconds) {
    return avi_time_ticks(kFnGetMilliSecond, 1000u, 1000, milliseconds, __LINE__);
}

uint32_t CS_AviTime::GetDateTimeFromCalendarTime(int64_t secondsSince1970, CS_AviDateTime* dateTime) {
    if (dateTime == nullptr) return ReturnError(INT_ERCD_INTERNAL, kFnFromCalendarTime, __LINE__);
    TimeRecord t{};
    uint32_t r = SplitCalendarTime(secondsSince1970, &t);
    if (r != 0) return ReturnError(CS_AviToIntErrCd(r), kFnFromCalendarTime, __LINE__);
    avi_time_copy(t, dateTime);
    return 0;
}
