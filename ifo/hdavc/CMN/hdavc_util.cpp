#include "ifo/hdavc/CMN/hdavc_util.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "mpr/filter/copy/dub_progress.h"
#include "mpr/memlib/mem_noncache.h"
#include "mpr/playback/progress.h"
#include "mpr/utils/byte_order.h"
#include "mpr/utils/clock_lib.h"
#include "platform/posix/posix.h"

namespace {
Int64 hdavc_now_us() {
    timespec now{};
    if (posix::clock_gettime(CLOCK_MONOTONIC, &now) != 0) return -1;
    return static_cast<Int64>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}
}  // namespace

void hdAvcIfo_Util::StartTime(StopWatch* watch) {
    watch->startUs = hdavc_now_us();
    watch->stopUs = watch->startUs;
}

void hdAvcIfo_Util::StopTime(StopWatch* watch) { watch->stopUs = hdavc_now_us(); }

const char* hdAvcIfo_Util::GetTimeString(const char* message, const StopWatch* watch) {
    static char text[64];
    char head[31];
    std::snprintf(head, sizeof head, "%s", message != nullptr ? message : "time :");
    if (watch->startUs < 0 || watch->stopUs < 0) {
        std::snprintf(text, sizeof text, "%s????????", head);
        return text;
    }
    Int64 elapsed = watch->stopUs - watch->startUs;
    std::snprintf(text, sizeof text, "%s%lld.%03lld sec", head, static_cast<long long>(elapsed / 1000000),
                  static_cast<long long>(elapsed / 1000 % 1000));
    return text;
}

void hdAvcIfo_Util::NumToDigits(UInt32 value, char* destination, UInt32 n) {
    if (destination == nullptr) return;
    for (UInt32 i = n; i > 0; --i) {
        destination[i - 1] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

UInt32 hdAvcIfo_Util::StrLen(const char* text) { return static_cast<UInt32>(std::strlen(text)); }
char* hdAvcIfo_Util::StrCpy(char* destination, const char* source) { return std::strcpy(destination, source); }
char* hdAvcIfo_Util::StrCat(char* destination, const char* source) { return std::strcat(destination, source); }
char* hdAvcIfo_Util::StrNCpy(char* destination, const char* source, UInt32 n) {
    return std::strncpy(destination, source, n);
}
int hdAvcIfo_Util::StrCmp(const char* a, const char* b) { return std::strcmp(a, b); }
int hdAvcIfo_Util::StrNCmp(const char* a, const char* b, UInt32 n) { return std::strncmp(a, b, n); }

void hdAvcIfo_Util::MemSet(void* destination, UInt8 value, UInt32 length) {
    MemCache::WordFill(destination, value, length);
}
void hdAvcIfo_Util::MemCpy(void* destination, const void* source, UInt32 length) {
    MemCache::WordCopy(destination, source, length);
}

int hdAvcIfo_Util::StrICmp(const char* a, const char* b) {
    for (;; ++a, ++b) {
        int ca = *a >= 'a' && *a <= 'z' ? *a - 32 : *a;
        int cb = *b >= 'a' && *b <= 'z' ? *b - 32 : *b;
        if (ca != cb) return 1;
        if (ca == 0) return 0;
    }
}

UInt32 hdAvcIfo_Util::HexStrToInt(const char* text) {
    UInt32 value = 0;
    for (; text != nullptr && *text != 0; ++text) {
        char c = *text;
        UInt32 digit;
        if (c >= '0' && c <= '9') digit = static_cast<UInt32>(c - '0');
        else if (c >= 'a' && c <= 'f') digit = static_cast<UInt32>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = static_cast<UInt32>(c - 'A' + 10);
        else break;
        value = value * 16 + digit;
    }
    return value;
}

UInt32 hdAvcIfo_Util::DecStrToInt(const char* text) {
    UInt32 value = 0;
    for (; text != nullptr && *text >= '0' && *text <= '9'; ++text) value = value * 10 + static_cast<UInt32>(*text - '0');
    return value;
}

UInt32 hdAvcIfo_Util::DigitsToNum(const char* text) {
    if (text == nullptr) return 0;
    UInt32 value = 0;
    for (int i = 0; i < 5; ++i) value = value * 10 + static_cast<UInt32>(text[i] - '0');
    return value;
}

char* hdAvcIfo_Util::NumToStr(UInt32 value, char* buffer) {
    if (buffer != nullptr) std::snprintf(buffer, 11, "%u", value);
    return buffer;
}

int hdAvcIfo_Util::StrNICmp(const char* a, const char* b, UInt32 n) {
    for (UInt32 i = 0; i < n; ++i, ++a, ++b) {
        int ca = *a >= 'a' && *a <= 'z' ? *a - 32 : *a;
        int cb = *b >= 'a' && *b <= 'z' ? *b - 32 : *b;
        if (ca != cb) return 1;
        if (ca == 0) return 0;
    }
    return 0;
}

void hdAvcIfo_Util::SetBE16(UInt16 value, UInt8* d) { ByteOrder_WriteBE16(d, value); }
void hdAvcIfo_Util::SetBE32(UInt32 value, UInt8* d) { ByteOrder_WriteBE32(d, value); }
UInt16 hdAvcIfo_Util::GetBE16(const UInt8* s) { return ByteOrder_ReadBE16(s); }
UInt32 hdAvcIfo_Util::GetBE32(const UInt8* s) { return ByteOrder_ReadBE32(s); }

UInt32 hdAvcIfo_Util::BitMask(UInt32 n) { return n <= 31 ? (1u << n) - 1 : 0; }

namespace {
template <class Word>
UInt32 hdavc_set_bits(UInt32 limit, UInt32 shift, UInt32 width, UInt32 value, Word* word) {
    if (shift + width > limit || shift >= limit) return width;
    UInt32 mask = hdAvcIfo_Util::BitMask(width);
    *word = static_cast<Word>((*word & ~(mask << shift)) | (value & mask) << shift);
    return value & mask;
}
UInt32 hdavc_get_bits(UInt32 limit, UInt32 shift, UInt32 width, UInt32 word) {
    if (shift + width > limit || shift >= limit) return 0;
    return word >> shift & hdAvcIfo_Util::BitMask(width);
}
bool hdavc_leap(UInt32 year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }
UInt32 hdavc_month_days(UInt32 month, UInt32 year) {
    switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    case 4: case 6: case 9: case 11: return 30;
    default: return hdavc_leap(year) ? 29 : 28;
    }
}
}  // namespace

UInt32 hdAvcIfo_Util::SetBits32(UInt32 s, UInt32 w, UInt32 v, UInt32* word) { return hdavc_set_bits(32, s, w, v, word); }
UInt32 hdAvcIfo_Util::SetBits16(UInt32 s, UInt32 w, UInt32 v, UInt16* word) { return hdavc_set_bits(16, s, w, v, word); }
UInt32 hdAvcIfo_Util::SetBits8(UInt32 s, UInt32 w, UInt32 v, UInt8* word) { return hdavc_set_bits(8, s, w, v, word); }
UInt32 hdAvcIfo_Util::GetBits32(UInt32 s, UInt32 w, UInt32 word) { return hdavc_get_bits(32, s, w, word); }
UInt32 hdAvcIfo_Util::GetBits16(UInt32 s, UInt32 w, UInt16 word) { return hdavc_get_bits(16, s, w, word); }
UInt32 hdAvcIfo_Util::GetBits8(UInt32 s, UInt32 w, UInt8 word) { return hdavc_get_bits(8, s, w, word); }

void hdAvcIfo_Util::SplitDateTime(const DateTimeRecord* r, TimeZoneForm* zone, DateValues* values) {
    if (r == nullptr) return;
    UInt32 magnitude = r->timezone < 0 ? static_cast<UInt32>(-r->timezone) : static_cast<UInt32>(r->timezone);
    if (zone != nullptr) {
        zone->dst = r->dst;
        zone->negative = r->timezone < 0 ? 1 : 0;
        zone->halfHour = magnitude % 60 != 0 ? 1 : 0;
        zone->hours = static_cast<UInt8>(magnitude / 60);
    }
    if (values != nullptr) *values = {r->year, r->month, r->day, r->hour, r->minute, r->second};
}

void hdAvcIfo_Util::JoinDateTime(const TimeZoneForm* zone, const DateValues* v, UInt8* valid, DateTimeRecord* r) {
    if (zone == nullptr || v == nullptr || valid == nullptr || r == nullptr) return;
    if (v->year == 0 && v->month == 0 && v->day == 0 && v->hour == 0 && v->minute == 0 && v->second == 0) {
        *valid = 0;
        return;
    }
    *valid = 1;
    Int32 offset = zone->hours == kUnknownHours ? 0 : zone->hours * 60 + zone->halfHour * 30;
    if (zone->hours != kUnknownHours && zone->negative != 0) offset = -offset;
    r->timezone = static_cast<Int16>(offset);
    r->year = static_cast<UInt16>(v->year);
    r->month = static_cast<UInt8>(v->month);
    r->day = static_cast<UInt8>(v->day);
    r->hour = static_cast<UInt8>(v->hour);
    r->minute = static_cast<UInt8>(v->minute);
    r->second = static_cast<UInt8>(v->second);
    r->dst = zone->dst;
}

UInt8 hdAvcIfo_Util::GetCurrentDateTime(TimeZoneForm* zone, DateValues* values) {
    ClockLib::DateTime now{};
    ClockLib::GetDateTime(&now);
    DateTimeRecord record = {now.timezone, now.year, now.month, now.day, now.hour, now.minute, now.second,
                             ClockLib::IsDst()};
    SplitDateTime(&record, zone, values);
    return record.dst;
}

void hdAvcIfo_Util::AddTime(UInt32 ticks, DateValues* v) {
    if (v == nullptr) return;
    UInt32 carry = 0;
    v->second += ticks / kTicksPerSecond % 60;
    if (v->second > 59) v->second -= 60, carry = 1;
    v->minute += ticks / 2700000 % 60 + carry;
    carry = 0;
    if (v->minute > 59) v->minute -= 60, carry = 1;
    v->hour += ticks / 162000000 % 24 + carry;
    if (v->hour > 23) v->hour -= 24, v->day += 1;
    if (ticks >= kTicksPerDay) v->day += 1;
    UInt32 length = hdavc_month_days(v->month, v->year);
    if (v->day > length) v->day -= length, v->month += 1;
    if (v->month > 12) v->month -= 12, v->year += 1;
}

void hdAvcIfo_Util::SubTime(UInt32 ticks, DateValues* v) {
    if (v == nullptr) return;
    Int32 second = static_cast<Int32>(v->second) - static_cast<Int32>(ticks / kTicksPerSecond % 60);
    Int32 minute = static_cast<Int32>(v->minute) - static_cast<Int32>(ticks / 2700000 % 60);
    Int32 hour = static_cast<Int32>(v->hour) - static_cast<Int32>(ticks / 162000000 % 24);
    Int32 day = static_cast<Int32>(v->day);
    if (second < 0) second += 60, minute -= 1;
    if (minute < 0) minute += 60, hour -= 1;
    if (hour < 0) hour += 24, day -= 1;
    if (ticks >= kTicksPerDay) day -= 1;
    if (day < 1 || day > 31) {
        if (v->month <= 1) v->month = 12, v->year -= 1;
        else v->month -= 1;
        day += static_cast<Int32>(hdavc_month_days(v->month, v->year));
    }
    v->second = static_cast<UInt32>(second);
    v->minute = static_cast<UInt32>(minute);
    v->hour = static_cast<UInt32>(hour);
    v->day = static_cast<UInt32>(day);
}

UInt32 hdAvcIfo_Util::SetProgress(UInt32 percentage) { return Progress::SetProgress(6, percentage); }

UInt32 hdAvcIfo_Util::SetDubTotal(UInt64 totalFileSize, UInt32 bitRate, UInt32 otherTime) {
    DubProgress::SetTotalInfo(totalFileSize, bitRate, otherTime);
    return DubProgress::GetTotalTime();
}
UInt32 hdAvcIfo_Util::GetDubTotalTime() { return DubProgress::GetTotalTime(); }
void hdAvcIfo_Util::StartDubOtherProgress() { DubProgress::ClearProgress(); }
void hdAvcIfo_Util::AddDubOtherProgress(UInt32 time) { DubProgress::AddOtherTime(time); }
void hdAvcIfo_Util::CompleteDubOtherProgress() { DubProgress::CompleteOtherTime(); }
