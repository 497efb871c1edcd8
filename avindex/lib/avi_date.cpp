// Date, time and wide-number utilities: seconds since 1972-01-01 00:00:00 and 64-bit
// values kept as two 32-bit words.
#include "avindex/lib/avi_lib.h"

namespace {

// Seconds in 366 days, 365 days and one day. kAviYearRoom is the largest sum to which a leap year
// can still be added without passing 32 bits.
constexpr uint32_t kAviLeapYearSeconds = 31622400;
constexpr uint32_t kAviYearSeconds = 31536000;
constexpr uint32_t kAviDaySeconds = 86400;
constexpr uint32_t kAviYearRoom = 0xFFFFFFFFu - kAviLeapYearSeconds;  // 4263344895

// Of the century years only those divisible by 400 are leap years: 2000 leaves 0 and counts, 2100
// leaves 100 and does not.
bool avi_is_leap(uint32_t year) {
    if (year % 4 != 0) return false;
    uint32_t r = year % 400;
    return r != 100 && r != 200 && r != 300;
}

// month must be 1 to 12, as it indexes the table directly; the field check tests the month before
// calling this.
uint32_t avi_month_days(uint32_t year, uint32_t month) {
    static const uint8_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && avi_is_leap(year) ? 29 : kDays[month - 1];
}

bool avi_fields_valid(const qmf_AviDateTime* d) {
    if (d->month == 0 || d->month > 12) return false;
    if (d->day == 0 || d->day > avi_month_days(d->year, d->month)) return false;
    return d->hour <= 23 && d->minute <= 59 && d->second <= 59;
}

// The seconds of the whole years 1972 .. year - 1; false on overflow (sum partial).
bool avi_year_seconds(uint32_t year, uint32_t* sum) {
    *sum = 0;
    // The room test comes before each addition, so the sum can't wrap. Year 2108 still passes with
    // 4291747200, while 2109 and later stop there and return false. This also bounds the loop for
    // very large years.
    for (uint32_t y = 1972; y < year; ++y) {
        if (*sum > kAviYearRoom) return false;
        *sum += avi_is_leap(y) ? kAviLeapYearSeconds : kAviYearSeconds;
    }
    return true;
}

// Counts whole months only, so March gives 59 days, or 60 in a leap year. Month 1 gives 0.
uint32_t avi_days_before_month(uint32_t year, uint32_t month) {
    uint32_t days = 0;
    for (uint32_t m = 1; m < month; ++m) days += avi_month_days(year, m);
    return days;
}

}  // namespace

// A date outside the 32-bit range is a success reported through *flag: -1 before 1972, 1 past the
// end. *seconds then holds the part summed so far. The last date that fits is 2108-02-07 06:28:15.
uint32_t qmf_avi_DateToSeconds(const qmf_AviDateTime* date, int32_t* flag, uint32_t* seconds) {
    if (date == nullptr || flag == nullptr || seconds == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *flag = 0;
    *seconds = 0;
    if (date->year < 1972) {
        *flag = -1;
        return avi_fields_valid(date) ? 0 : QMF_AVI_ERR_BAD_ARGUMENT;
    }
    uint32_t sum;
    // A year too far ahead is reported before the other fields are checked, so a wrong month in
    // 2109 still returns 0 with the flag at 1.
    if (!avi_year_seconds(date->year, &sum)) {
        *flag = 1;
        *seconds = sum;
        return 0;
    }
    if (!avi_fields_valid(date)) {
        *seconds = sum;
        return QMF_AVI_ERR_BAD_ARGUMENT;
    }
    uint64_t days = uint64_t(avi_days_before_month(date->year, date->month) + date->day - 1) * kAviDaySeconds;
    if (sum + days > 0xFFFFFFFFull) {
        *flag = 1;
        *seconds = sum;
        return 0;
    }
    sum += static_cast<uint32_t>(days);
    uint32_t rest = uint32_t(date->hour) * 3600 + uint32_t(date->minute) * 60 + date->second;
    // Here sum already includes the whole days. For 2108-02-07 07:00:00 it is 4294944000, and
    // 25200 more seconds would not fit, so midnight of that day is returned with the flag at 1.
    if (uint64_t(sum) + rest > 0xFFFFFFFFull) {
        *flag = 1;
        *seconds = sum;
        return 0;
    }
    *seconds = sum + rest;
    return 0;
}

uint32_t qmf_avi_DateToSecondsStrict(const qmf_AviDateTime* date, uint32_t* seconds) {
    if (date == nullptr || seconds == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *seconds = 0;
    // Years before 1972 and years past the range are errors in this variant, not flags. The first
    // leaves *seconds at 0, the second sets it to all ones.
    if (date->year <= 1971) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t sum;
    if (!avi_year_seconds(date->year, &sum)) {
        *seconds = 0xFFFFFFFFu;
        return QMF_AVI_ERR_BAD_ARGUMENT;
    }
    if (!avi_fields_valid(date)) return QMF_AVI_ERR_BAD_ARGUMENT;
    // Without the overflow checks of the flagged variant; the sum wraps as on the camera.
    *seconds = sum + (avi_days_before_month(date->year, date->month) + date->day - 1) * kAviDaySeconds +
               uint32_t(date->hour) * 3600 + uint32_t(date->minute) * 60 + date->second;
    return 0;
}

uint32_t qmf_avi_SecondsToDate(uint32_t seconds, qmf_AviDateTime* date) {
    if (date == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t rest = seconds;
    uint32_t year = 1972;
    // Peels off whole years, then whole months, and splits what is left. 36720000 loses 31622400
    // for 1972, then January and February of 1973, and gives 1973-03-01 00:00:00.
    for (;;) {
        uint32_t len = avi_is_leap(year) ? kAviLeapYearSeconds : kAviYearSeconds;
        if (rest < len) break;
        rest -= len;
        ++year;
    }
    uint32_t month = 1;
    // After the year loop rest is shorter than the year, so this stops at month 12 at the latest
    // and the day table is never read past its end.
    while (rest >= avi_month_days(year, month) * kAviDaySeconds) {
        rest -= avi_month_days(year, month) * kAviDaySeconds;
        ++month;
    }
    date->year = static_cast<uint16_t>(year);
    date->month = static_cast<uint8_t>(month);
    date->day = static_cast<uint8_t>(rest / kAviDaySeconds + 1);
    rest %= kAviDaySeconds;
    date->hour = static_cast<uint8_t>(rest / 3600);
    date->minute = static_cast<uint8_t>(rest / 60 % 60);
    date->second = static_cast<uint8_t>(rest % 60);
    return 0;
}

uint32_t qmf_avi_Compare64(uint32_t aHigh, uint32_t aLow, uint32_t bHigh, uint32_t bLow, int32_t* out) {
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint64_t a = uint64_t(aHigh) << 32 | aLow, b = uint64_t(bHigh) << 32 | bLow;
    *out = a > b ? 1 : a < b ? -1 : 0;
    return 0;
}

uint32_t qmf_avi_Add64(uint32_t aHigh, uint32_t aLow, uint32_t bHigh, uint32_t bLow, uint32_t* high,
                       uint32_t* low) {
    if (high == nullptr || low == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint64_t a = uint64_t(aHigh) << 32 | aLow, b = uint64_t(bHigh) << 32 | bLow;
    // ~b is the largest value that can be added to b, so a larger a would overflow. The result is
    // then held at all ones and 1 is returned in place of 0.
    if (a > ~b) {
        *high = *low = 0xFFFFFFFFu;
        return 1;
    }
    *high = static_cast<uint32_t>((a + b) >> 32);
    *low = static_cast<uint32_t>(a + b);
    return 0;
}

uint32_t qmf_avi_Sub64(uint32_t aHigh, uint32_t aLow, uint32_t bHigh, uint32_t bLow, uint32_t* high,
                       uint32_t* low) {
    if (high == nullptr || low == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint64_t a = uint64_t(aHigh) << 32 | aLow, b = uint64_t(bHigh) << 32 | bLow;
    // A negative difference is held at zero and reported by returning 1.
    if (b > a) {
        *high = *low = 0;
        return 1;
    }
    *high = static_cast<uint32_t>((a - b) >> 32);
    *low = static_cast<uint32_t>(a - b);
    return 0;
}

// The five bytes are big-endian; the first is the whole high word, which therefore stays within 0
// to 255.
uint32_t qmf_avi_Read40(const uint8_t* bytes, uint32_t* high, uint32_t* low) {
    if (bytes == nullptr || high == nullptr || low == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *high = bytes[0];
    *low = uint32_t(bytes[1]) << 24 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 8 | bytes[4];
    return 0;
}

uint32_t qmf_avi_Write40(uint32_t high, uint32_t low, uint8_t* bytes) {
    if (bytes == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    // Only the low eight bits of high fit the format: 0x123 is stored as 0x23.
    bytes[0] = static_cast<uint8_t>(high);
    bytes[1] = static_cast<uint8_t>(low >> 24);
    bytes[2] = static_cast<uint8_t>(low >> 16);
    bytes[3] = static_cast<uint8_t>(low >> 8);
    bytes[4] = static_cast<uint8_t>(low);
    return 0;
}
