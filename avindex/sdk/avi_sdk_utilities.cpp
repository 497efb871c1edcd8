// The library's utilities: its error return, the index's date-time arithmetic (seconds
// since 1972-01-01 00:00:00 in 32 bits), the list iterator's fetches, the AviUtil file
// functions and the file-state and check-mode mappings.
#include <cstdio>
#include <cstring>

#include "avindex/port/avi_port_services.h"
#include "avindex/port/avi_dsc_mon.h"
#include "avindex/sdk/avi_sdk.h"

namespace {

// Converts between calendar records and 32-bit seconds, reads id lists in chunks, and wraps file
// checks and creation. Date conversion goes through avi_lib_WideDateTimeToSec one way and
// avi_lib_SecToWideDateTime the other; the functions around them add clamping, zones and whole-day
// bounds. The list fetches share one windowed read and differ in the SDK function they pass to it.
// State lives with the caller, in the iterator or the file object. Errors found here go through
// avi_lib_LogError, which hands the code back so that it can be returned at once.
constexpr uint32_t kAviUtilModule = 6;
// Function numbers that go into the log with an error. They are what tells the list fetches apart
// there, since those share one body and so the same source lines.
enum : uint32_t {
    kAviUtilWideDateTimeToSec = 377,
    kAviUtilIsExistFile = 378,
    kAviUtilCreateSizedFile = 379,
    kAviUtilIsExistDirectory = 380,
    kAviUtilFolderEntry = 382,
    kAviUtilType11Entry = 383,
    kAviUtilCollectionItemEntry = 384,
    kAviUtilCollectionFolderEntry = 385,
    kAviUtilType12Entry = 386,
    kAviUtilGroupMember = 387,
    kAviUtilGroupSetEntry = 388,
};
// 366 and 365 days of 86400 seconds.
constexpr uint32_t kAviLeapYearSeconds = 31622400;
constexpr uint32_t kAviYearSeconds = 31536000;
constexpr uint32_t kAviDaySeconds = 86400;
// Both marks stand for a zone without an offset, but they are treated differently:
// avi_lib_UtcSecToLocalDateTime replaces kAviZoneUnknown by the caller's default zone and
// kAviZoneNone by 0. Going from local time to seconds, neither shifts anything.
constexpr int16_t kAviZoneUnknown = 0x7FFF;
constexpr int16_t kAviZoneNone = -32768;

// Full Gregorian rule. The range reaches into 2108, so 2100 counts: 2100 % 400 is 100, which makes
// it a common year, while 2000 gives 0 and is a leap year. Testing only for divisibility by 4
// would put every date from March 2100 on a day off.
bool avi_util_leap(uint32_t year) {
    uint32_t r = year % 400;
    return year % 4 == 0 && r != 100 && r != 200 && r != 300;
}

// The month has to be 1 to 12, as it indexes the table unchecked. The callers here test it or
// count within that range first.
uint32_t avi_util_month_days(uint32_t year, uint32_t month) {
    static constexpr uint8_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && avi_util_leap(year) ? 29 : kDays[month - 1];
}

// 1 when the record lies after 2108-02-07 06:28:15 (compared field by field).
bool avi_util_too_late(const avi_DateTime& t) {
    // The limit is where 32 bits end: 0xFFFFFFFF seconds after the start of 1972. Within 2108 the
    // first field that differs from the limit decides, so 06:28:16 on 7 February is too late and
    // 06:28:15 is not.
    if (t.year >= 2109) return true;
    if (t.year < 2108) return false;
    const uint32_t fields[5] = {t.month, t.day, t.hour, t.minute, t.second};
    const uint32_t limit[5] = {2, 7, 6, 28, 15};
    for (int i = 0; i < 5; ++i)
        if (fields[i] != limit[i]) return fields[i] > limit[i];
    return false;
}

// The list iterator's fetch through one SDK list read.
using AviListRead = uint32_t (*)(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t, uint32_t*);
// Serves a position from the iterator's window if it lies there, else reads a new window starting
// at that position. Walking forward therefore costs one SDK read per chunkSize entries, while
// stepping back before the window reads again. The cache array has to hold at least chunkSize ids,
// and one even when chunkSize is 0.
uint32_t avi_util_fetch(avi_ListIterator* it, uint32_t position, qmf_AviEntryId* entry, AviListRead read,
                        uint32_t function) {
    if (it == nullptr || entry == nullptr)
        return avi_lib_LogError(nullptr, kAviUtilModule, AVI_LIB_ERR_ARGUMENT, function, __LINE__);
    if (it->cacheValid != 0 && it->firstCached <= position && position <= it->lastCached) {
        *entry = it->cache[position - it->firstCached];
        return 0;
    }
    if (position >= it->totalCount)
        return avi_lib_LogError(nullptr, kAviUtilModule, AVI_LIB_ERR_ARGUMENT, function, __LINE__);
    uint32_t count = it->chunkSize;
    if (count == 0) count = 1;
    // Cuts the last chunk at the end of the list: with totalCount 10, chunkSize 4 and position 8
    // the count becomes 2 and the window covers 8 to 9. The subtraction cannot wrap, because
    // position was found to be below totalCount just before.
    if (count > it->totalCount - position) count = it->totalCount - position;
    uint32_t r = read(it->owner, it->listKey, position, count, it->cache);
    if (r != 0) {
        it->cacheValid = 0;  // the read may have written into the window
        return avi_lib_LogError(nullptr, kAviUtilModule, r, function, __LINE__);
    }
    it->cacheValid = 1;
    it->firstCached = position;
    // The last position is inclusive, matching the <= in the window test above.
    it->lastCached = position + count - 1;
    *entry = it->cache[0];
    return 0;
}

avi_DateTime avi_util_date_time(uint16_t year, uint32_t month, uint32_t day, uint32_t hour, uint32_t minute,
                                uint32_t second) {
    // The zone stays 0, so avi_lib_LocalDateTimeToSec applies no shift to records built here.
    avi_DateTime t{};
    t.year = year;
    t.month = static_cast<uint8_t>(month);
    t.day = static_cast<uint8_t>(day);
    t.hour = static_cast<uint8_t>(hour);
    t.minute = static_cast<uint8_t>(minute);
    t.second = static_cast<uint8_t>(second);
    return t;
}

// Dates outside the 32-bit range become its ends without an error. A date inside the range with
// impossible fields, such as 30 February, still fails in the conversion.
uint32_t avi_util_range_sec(const avi_DateTime& t, uint32_t* seconds) {
    uint32_t late = 0, early = 0;
    avi_lib_CheckDateTimeRange(&t, &late, &early);
    if (late != 0) {
        *seconds = 0xFFFFFFFFu;
        return 0;
    }
    if (early != 0) {
        *seconds = 0;
        return 0;
    }
    return avi_lib_LocalDateTimeToSec(&t, seconds);
}

}  // namespace

// ---- the error return ---------------------------------------------------------------------

uint32_t avi_lib_LogError(CS_AviLog* log, uint32_t module, uint32_t code, uint32_t function, uint32_t line) {
    // Without a log object the entry goes to the library's own static log, so callers that have
    // none simply pass null.
    if (log != nullptr)
        log->LogError(module, function, code, line);
    else
        CS_AviLog::LogLibError(module, function, code, line);
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelError) != 0) {
        // the monitor's printer takes no widths: the line is formatted here
        char text[80];
        // The longest possible line has 78 characters, which fits the 80 bytes with its
        // terminator. The casts make each argument match its format.
        std::snprintf(text, sizeof text, "module = %d, func = %d, err = 0x%08lX, line = %lu\n", static_cast<int>(module),
                      static_cast<int>(function), static_cast<unsigned long>(code), static_cast<unsigned long>(line));
        AviDscMon::Print(AviDscMon::kPrefixNone, 1, "%s", text);
    }
    return code;
}

// ---- dates and times ----------------------------------------------------------------------

uint32_t avi_lib_WideDateTimeToSec(const avi_WideDateTime* t, uint32_t* seconds) {
    if (t == nullptr || seconds == nullptr)
        return avi_lib_LogError(nullptr, kAviUtilModule, AVI_LIB_ERR_ARGUMENT, kAviUtilWideDateTimeToSec, __LINE__);
    uint64_t s = 0;
    // Adds the whole years before the given one. For 1972 the loop does not run and the sum starts
    // at 0.
    for (uint32_t y = 1972; y < t->year; ++y) s += avi_util_leap(y) ? kAviLeapYearSeconds : kAviYearSeconds;
    bool valid = t->month >= 1 && t->month <= 12;
    if (valid) {
        uint32_t days = 0;
        // Runs only for a month of 1 to 12, which keeps the table lookups in range. For 1 March
        // 1972 it adds 31 + 29 = 60 days, giving 60 * 86400 = 5184000 seconds.
        for (uint32_t m = 1; m < t->month; ++m) days += avi_util_month_days(t->year, m);
        valid = t->day >= 1 && t->day <= avi_util_month_days(t->year, t->month);
        s += uint64_t(kAviDaySeconds) * (days + t->day - 1);
    }
    valid = valid && t->hour <= 23 && t->minute <= 59 && t->second <= 59;
    if (!valid) {
        const uint32_t fields[6] = {t->year, t->month, t->day, t->hour, t->minute, t->second};
        // On a bad date the six fields are logged before the error, numbered 15 to 20 with the
        // year first. The result is left unwritten in that case.
        for (uint32_t i = 0; i < 6; ++i) CS_AviLog::LogParamDefault(kAviUtilModule, 15 + i, fields[i]);
        return avi_lib_LogError(nullptr, kAviUtilModule, AVI_LIB_ERR_DATE_TIME, kAviUtilWideDateTimeToSec, __LINE__);
    }
    s += t->hour * 3600u + t->minute * 60u + t->second;
    *seconds = static_cast<uint32_t>(s);
    return 0;
}

uint32_t avi_lib_DateTimeToSec(const avi_DateTime* t, uint32_t* seconds, uint32_t* rangeFlag) {
    if (t == nullptr || seconds == nullptr)
        return avi_lib_LogError(nullptr, kAviUtilModule, AVI_LIB_ERR_ARGUMENT, kAviUtilWideDateTimeToSec, __LINE__);
    uint32_t flag = 0;
    uint32_t r = 0;
    // Out-of-range dates are clamped and still return 0; only rangeFlag tells a clamped result
    // from a real one. Filtering here also keeps the sum in the wide conversion within 32 bits.
    if (t->year <= 1971) {
        *seconds = 0;
        flag = 1;
    } else if (avi_util_too_late(*t)) {
        *seconds = 0xFFFFFFFFu;
        flag = 1;
    } else {
        const avi_WideDateTime w{t->td, t->year, t->month, t->day, t->hour, t->minute, t->second};
        r = avi_lib_WideDateTimeToSec(&w, seconds);
    }
    if (rangeFlag != nullptr) *rangeFlag = flag;
    return r;
}

uint32_t avi_lib_LocalDateTimeToSec(const avi_DateTime* t, uint32_t* seconds) {
    uint32_t s = 0, flag = 0;
    uint32_t r = avi_lib_DateTimeToSec(t, &s, &flag);
    if (r != 0) return r;
    // The zone is in minutes east of UTC and is subtracted to get UTC. A result clamped by the
    // range check is left alone, since shifting it would turn the end of the range into an
    // ordinary time.
    if (t->td != kAviZoneUnknown && t->td != kAviZoneNone && flag == 0) {
        // Signed 64 bits let both directions be tested before narrowing. With td 540, 09:00 on 2
        // January 1972 is 118800 - 32400 = 86400, while 05:00 on 1 January (18000) would fall
        // below zero and becomes 0.
        const int64_t z = int64_t(t->td) * 60;
        if (z >= 0)
            s = z > int64_t(s) ? 0 : static_cast<uint32_t>(s - z);
        else
            s = int64_t(s) - z > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(s - z);
    }
    *seconds = s;
    return 0;
}

void avi_lib_SecToWideDateTime(uint32_t seconds, avi_WideDateTime* t) {
    if (t == nullptr) return;
    uint32_t s = seconds;
    uint32_t y = 1972;
    // Takes off whole years until the rest fits in one. It ends after at most 136 rounds, since 32
    // bits of seconds reach no further than 2108.
    for (;;) {
        uint32_t length = avi_util_leap(y) ? kAviLeapYearSeconds : kAviYearSeconds;
        if (s < length) break;
        s -= length;
        ++y;
    }
    uint32_t m = 1;
    // Stops at 12 without subtracting December, as what is left then lies within it. 5184000 loses
    // 2678400 for January and 2505600 for the leap February, leaving 0 in month 3, so the day
    // becomes 0 + 1.
    for (; m < 12; ++m) {
        uint32_t length = avi_util_month_days(y, m) * kAviDaySeconds;
        if (s < length) break;
        s -= length;
    }
    // Only whole days have been taken off, so the remainder is still the time of day.
    const uint32_t r = s % kAviDaySeconds;
    t->timeZone = 0;
    t->year = static_cast<uint16_t>(y);
    t->month = static_cast<uint16_t>(m);
    t->day = static_cast<uint16_t>(s / kAviDaySeconds + 1);
    t->hour = static_cast<uint16_t>(r / 3600);
    t->minute = static_cast<uint16_t>(r % 3600 / 60);
    t->second = static_cast<uint16_t>(r % 60);
}

void avi_lib_SecToDateTime(uint32_t seconds, int16_t zone, avi_DateTime* t) {
    if (t == nullptr) return;
    avi_WideDateTime w{};
    avi_lib_SecToWideDateTime(seconds, &w);
    // Field by field into a zeroed record: a record returned by value leaves its padding
    // undefined, and these records are stored whole (the card's private index holds them).
    const avi_DateTime fields = avi_util_date_time(w.year, w.month, w.day, w.hour, w.minute, w.second);
    std::memset(t, 0, sizeof *t);
    // The zone is only recorded, not applied: the seconds have to be in local time already, as
    // avi_lib_UtcSecToLocalDateTime prepares them.
    t->td = zone;
    t->year = fields.year;
    t->month = fields.month;
    t->day = fields.day;
    t->hour = fields.hour;
    t->minute = fields.minute;
    t->second = fields.second;
}

void avi_lib_UtcSecToLocalDateTime(uint32_t utcSeconds, int16_t zone, int16_t defaultZone, avi_DateTime* t,
                                   uint32_t* localSeconds) {
    uint32_t local = utcSeconds;
    if (zone == kAviZoneNone) {
        zone = 0;
    } else {
        // The replaced zone is also what the record gets, so it shows the offset actually used and
        // not the mark.
        if (zone == kAviZoneUnknown) zone = defaultZone;
        avi_lib_AddZoneOffset(utcSeconds, zone, &local);
    }
    avi_lib_SecToDateTime(local, zone, t);
    if (localSeconds != nullptr) *localSeconds = local;
}

uint32_t avi_lib_SecToDateOnly(uint32_t seconds, avi_Date* date) {
    if (date == nullptr) return avi_lib_LogError(nullptr, kAviUtilModule, AVI_LIB_ERR_ARGUMENT, 0, __LINE__);
    avi_WideDateTime w{};
    avi_lib_SecToWideDateTime(seconds, &w);
    date->year = w.year;
    date->month = static_cast<uint8_t>(w.month);
    date->day = static_cast<uint8_t>(w.day);
    return 0;
}

uint32_t avi_lib_GetDateStartSec(const avi_Date* date, uint32_t* seconds) {
    if (date == nullptr || seconds == nullptr)
        return avi_lib_LogError(nullptr, kAviUtilModule, AVI_LIB_ERR_ARGUMENT, 0, __LINE__);
    avi_DateTime t = avi_util_date_time(1972, 1, 1, 0, 0, 0);
    // Zero fields widen the date to its earliest day: 2020-00-00 starts on 1 January 2020 and
    // 2020-05-00 on 1 May. A day without a month is ignored, and year 0 means the start of the
    // whole range.
    if (date->year != 0) t = avi_util_date_time(date->year, date->month != 0 ? date->month : 1,
                                                date->month != 0 && date->day != 0 ? date->day : 1, 0, 0, 0);
    return avi_util_range_sec(t, seconds);
}

uint32_t avi_lib_GetDateEndSec(const avi_Date* date, uint32_t* seconds) {
    if (date == nullptr || seconds == nullptr)
        return avi_lib_LogError(nullptr, kAviUtilModule, AVI_LIB_ERR_ARGUMENT, 0, __LINE__);
    avi_DateTime t = avi_util_date_time(2108, 2, 7, 6, 28, 15);
    // The counterpart widens to the latest second: 2020-02-00 ends on 29 February at 23:59:59.
    // Year 0 keeps the last time that 32 bits can hold. The month test before the table lookup
    // sends a month above 12 to the last case, where the conversion rejects it.
    if (date->year != 0) {
        if (date->month == 0)
            t = avi_util_date_time(date->year, 12, 31, 23, 59, 59);
        else if (date->day == 0 && date->month <= 12)
            t = avi_util_date_time(date->year, date->month, avi_util_month_days(date->year, date->month), 23, 59, 59);
        else
            t = avi_util_date_time(date->year, date->month, date->day, 23, 59, 59);
    }
    return avi_util_range_sec(t, seconds);
}

// Both ends are worked out even if the first fails, so a good end is still delivered. When both
// fail, the start's error is the one returned.
uint32_t avi_lib_GetDateRangeSec(const avi_Date* first, const avi_Date* last, uint32_t* start, uint32_t* end) {
    uint32_t r = avi_lib_GetDateStartSec(first, start);
    uint32_t r2 = avi_lib_GetDateEndSec(last, end);
    return r != 0 ? r : r2;
}

uint32_t avi_lib_IsSameDateTimeSec(uint32_t seconds, int16_t zone, const avi_DateTime* t) {
    if (t == nullptr) return 0;
    uint32_t s = 0;
    // Compares the moment in UTC and the stored zone. Two records of the same moment with
    // different zones count as different, and a record that cannot be converted matches nothing.
    return avi_lib_LocalDateTimeToSec(t, &s) == 0 && s == seconds && t->td == zone ? 1 : 0;
}

uint32_t avi_lib_CheckDateTimeRange(const avi_DateTime* t, uint32_t* tooLate, uint32_t* tooEarly) {
    if (tooLate != nullptr) *tooLate = 0;
    if (tooEarly != nullptr) *tooEarly = 0;
    if (t == nullptr) return 0;
    // The two flags exclude each other, as one needs a year up to 1971 and the other a later one.
    // The return is always 0, so only the flags carry the answer.
    if (t->year <= 1971 && tooEarly != nullptr) *tooEarly = 1;
    if (t->year > 1971 && avi_util_too_late(*t) && tooLate != nullptr) *tooLate = 1;
    return 0;
}

// ---- the list iterator's fetches ----------------------------------------------------------

uint32_t avi_util_GetFolderEntry(avi_ListIterator* it, uint32_t position, qmf_AviEntryId* entry) {
    return avi_util_fetch(it, position, entry, avi_sdk_GetFolderEntryList, kAviUtilFolderEntry);
}
uint32_t avi_util_GetType11Entry(avi_ListIterator* it, uint32_t position, qmf_AviEntryId* entry) {
    return avi_util_fetch(it, position, entry, avi_sdk_GetType11EntryList, kAviUtilType11Entry);
}
uint32_t avi_util_GetCollectionItemEntry(avi_ListIterator* it, uint32_t position, qmf_AviEntryId* entry) {
    return avi_util_fetch(it, position, entry, avi_sdk_GetCollectionItemEntryList, kAviUtilCollectionItemEntry);
}
uint32_t avi_util_GetCollectionFolderEntry(avi_ListIterator* it, uint32_t position, qmf_AviEntryId* entry) {
    return avi_util_fetch(it, position, entry, avi_sdk_GetCollectionFolderEntryList, kAviUtilCollectionFolderEntry);
}
uint32_t avi_util_GetType12Entry(avi_ListIterator* it, uint32_t position, qmf_AviEntryId* entry) {
    return avi_util_fetch(it, position, entry, avi_sdk_GetType12EntryList, kAviUtilType12Entry);
}
uint32_t avi_util_GetGroupMember(avi_ListIterator* it, uint32_t position, qmf_AviEntryId* entry) {
    return avi_util_fetch(it, position, entry, avi_sdk_GetGroupMemberList, kAviUtilGroupMember);
}
uint32_t avi_util_GetGroupSetEntry(avi_ListIterator* it, uint32_t position, qmf_AviEntryId* entry) {
    return avi_util_fetch(it, position, entry, avi_sdk_GetGroupSetList, kAviUtilGroupSetEntry);
}

// ---- the AviUtil file functions -----------------------------------------------------------

uint32_t avi_util_IsExistFile(CS_AviAcsr* owner, const char* path, uint32_t* found, uint64_t* size,
                              avi_WideDateTime* dateTimeA, avi_WideDateTime* dateTimeB) {
    CS_AviLog::LogFuncCallDefault(kAviUtilModule, kAviUtilIsExistFile);
    uint8_t exists = 0, ro = 0, sys = 0, hidden = 0;
    uint32_t kind = 0, high = 0, low = 0;
    avi_WideDateTime a{}, b{};
    if (found != nullptr) *found = 0;
    uint32_t r = avi_io_IsExistFile(owner, path, &exists, &kind, &high, &low, &a, &b, &ro, &sys, &hidden);
    // A missing path is no error: the return is 0 and found stays 0. Size and dates are written
    // only for a file that exists, so the caller must look at found before using them.
    if (r != 0 || exists == 0) return r;
    if (kind != 0) return avi_lib_LogError(nullptr, kAviUtilModule, AVI_LIB_ERR_NOT_A_FILE, kAviUtilIsExistFile, __LINE__);
    if (found != nullptr) *found = 1;
    // The halves join into 64 bits: high 1 and low 5 give 4294967301. Widening before the shift
    // keeps the upper half.
    if (size != nullptr) *size = uint64_t(high) << 32 | low;
    if (dateTimeA != nullptr) *dateTimeA = a;
    if (dateTimeB != nullptr) *dateTimeB = b;
    return 0;
}

uint32_t avi_util_IsExistDirectory(CS_AviAcsr* owner, const char* path, uint32_t* found) {
    CS_AviLog::LogFuncCallDefault(kAviUtilModule, kAviUtilIsExistDirectory);
    uint8_t exists = 0;
    uint32_t kind = 0;
    if (found != nullptr) *found = 0;
    uint32_t r = avi_io_IsExistPath(owner, path, &exists, &kind);
    if (r != 0 || exists == 0) return r;
    // The mirror of the file check: kind 0, accepted there, is the error here.
    if (kind == 0)
        return avi_lib_LogError(nullptr, kAviUtilModule, AVI_LIB_ERR_NOT_A_FOLDER, kAviUtilIsExistDirectory, __LINE__);
    if (found != nullptr) *found = 1;
    return 0;
}

// A file of exactly that size, left open in the caller's file object; on a failure the
// file is closed again.
uint32_t avi_util_CreateSizedFile(CS_AviAcsr* owner, const char* path, uint64_t size, qmf_AviFile* file) {
    CS_AviLog::LogFuncCallDefault(kAviUtilModule, kAviUtilCreateSizedFile);
    if (file == nullptr)
        return avi_lib_LogError(nullptr, kAviUtilModule, AVI_LIB_ERR_ARGUMENT, kAviUtilCreateSizedFile, __LINE__);
    uint32_t found = 0;
    uint32_t r = avi_util_IsExistFile(owner, path, &found, nullptr, nullptr, nullptr);
    // Removes the read-only and system attributes first so that they do not stand in the way of
    // the deletion. A folder under this name never gets here, as the existence check returns an
    // error for it.
    if (r == 0 && found != 0) r = avi_io_ModChmod(owner, path, 0, QMF_AVI_ATTR_READ_ONLY | QMF_AVI_ATTR_SYSTEM);
    if (r == 0 && found != 0) r = avi_io_DeleteFile(owner, path);
    if (r == 0) r = avi_io_FOpen(path, QMF_AVI_OPEN_CREATE, file);
    if (r == 0 && size > 0xFFFFFFFFull)
        r = avi_lib_LogError(nullptr, kAviUtilModule, AVI_LIB_ERR_ARGUMENT, kAviUtilCreateSizedFile, __LINE__);
    // The file gets its length by writing one byte at its last position: for size 10 the seek goes
    // to 9 and the write ends at 10. Size 0 needs neither step, and size - 1 would wrap there.
    if (r == 0 && size > 0) r = avi_io_FSeekUInt32(file, static_cast<uint32_t>(size - 1), QMF_AVI_SEEK_SET);
    const uint8_t zero = 0;
    if (r == 0 && size > 0) r = avi_io_FWrite(&zero, 1, file);
    // Clearing the handle after the close keeps the caller from closing it a second time.
    if (r != 0 && file->handle != nullptr) {
        avi_io_FClose(file);
        file->handle = nullptr;
    }
    return r;
}

// ---- file state and check mode, decimal texts ---------------------------------------------

uint32_t avi_lib_CheckModeToFileState(uint32_t kind, uint32_t source, uint32_t* fileState) {
    uint32_t state = CS_AviFileState::NORMAL;
    // A kind of 0 wins over any source. For kinds other than 0 and 1 the source picks the state,
    // and a source that is neither 1 nor 2 leaves it at NORMAL.
    if (kind == 0)
        state = CS_AviFileState::NEED_FORMAT;
    else if (kind != 1 && source == 1)
        state = CS_AviFileState::NEED_ORIGINAL_RESTORE;
    else if (kind != 1 && source == 2)
        state = CS_AviFileState::NEED_BACKUP_RESTORE;
    if (fileState != nullptr) *fileState = state;
    return 0;
}

uint32_t avi_lib_FileStateToCheckMode(uint32_t fileState, uint32_t* kind, uint32_t* source) {
    uint32_t k = 0, s = 0;
    switch (fileState) {
        case CS_AviFileState::NORMAL: k = 1; break;
        case CS_AviFileState::NEED_ORIGINAL_RESTORE: k = 2; s = 1; break;
        case CS_AviFileState::NEED_BACKUP_RESTORE: k = 2; s = 2; break;
        // NEED_FORMAT and unknown states end here with kind 0 and source 0, which
        // avi_lib_CheckModeToFileState turns back into NEED_FORMAT.
        default: break;
    }
    if (kind != nullptr) *kind = k;
    if (source != nullptr) *source = s;
    return 0;
}

// No buffer size is passed on, so the caller has to provide for the longest value: 4294967295 has
// ten digits.
char* avi_lib_ValueToDecStr(uint32_t value, char* buffer) { return CS_AviStdlib::ValueToDecStr(value, buffer); }
uint32_t avi_lib_DecStrToValue(const char* text) { return CS_AviStdlib::DecStrToValue(text); }
