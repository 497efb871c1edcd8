// Small services of the AVCHD database library: strings, digits, bit fields, big-endian
// access, date-time arithmetic in the database's 45 kHz clock, the stopwatch texts of the
// command log and the progress forward. Its parameters and version record have headers
// of their own, included here for the callers that take all three.
#pragma once

#include "ifo/hdavc/CMN/hdavc_param.h"
#include "ifo/hdavc/CMN/hdavc_ver.h"
#include "mpr/utils/mpr_types.h"

class hdAvcIfo_Util {
public:
    struct StopWatch {
        Int64 startUs;  // -1 when the clock could not be read
        Int64 stopUs;
    };
    // The packed date-time record (10 bytes as laid out).
    struct DateTimeRecord {
        Int16 timezone;  // minutes
        UInt16 year;
        UInt8 month, day, hour, minute, second;
        UInt8 dst;
    };
    // The time-zone form: daylight saving, sign (1 negative), half hour, whole hours (15 unknown).
    struct TimeZoneForm {
        UInt8 dst, negative, halfHour, hours;
    };
    // The value form: year, month, day, hour, minute, second.
    struct DateValues {
        UInt32 year, month, day, hour, minute, second;
    };
    static constexpr UInt32 kTicksPerSecond = 45000;
    static constexpr UInt32 kTicksPerDay = 3888000000u;
    static constexpr UInt8 kUnknownHours = 15;

    static void StartTime(StopWatch* watch);
    static void StopTime(StopWatch* watch);
    // "message" (at most 30 characters, "time :" without one) and " S.mmm sec"; a static buffer.
    static const char* GetTimeString(const char* message, const StopWatch* watch);

    // Exactly n digits, zero-filled, no terminator; higher digits dropped.
    static void NumToDigits(UInt32 value, char* destination, UInt32 n);
    // Five characters, each minus '0', accumulated × 10, unchecked; 0 for null.
    static UInt32 DigitsToNum(const char* text);
    static char* NumToStr(UInt32 value, char* buffer);
    // Digits from the first character up to the first other one, no prefix; wraps at 32 bits.
    static UInt32 HexStrToInt(const char* text);
    static UInt32 DecStrToInt(const char* text);
    // As the C library's string functions; StrCat returns the destination.
    static UInt32 StrLen(const char* text);
    static char* StrCpy(char* destination, const char* source);
    static char* StrCat(char* destination, const char* source);
    static char* StrNCpy(char* destination, const char* source, UInt32 n);
    static int StrCmp(const char* a, const char* b);
    static int StrNCmp(const char* a, const char* b, UInt32 n);
    static int StrICmp(const char* a, const char* b);
    static int StrNICmp(const char* a, const char* b, UInt32 n);

    // Fill and copy in aligned 32-bit accesses only.
    static void MemSet(void* destination, UInt8 value, UInt32 length);
    static void MemCpy(void* destination, const void* source, UInt32 length);

    static void SetBE16(UInt16 value, UInt8* destination);
    static void SetBE32(UInt32 value, UInt8* destination);
    static UInt16 GetBE16(const UInt8* source);
    static UInt32 GetBE32(const UInt8* source);

    // (1 << n) - 1 up to 31, else 0.
    static UInt32 BitMask(UInt32 n);
    // A field of `width` bits at `shift` set to the value; the width when it does not fit
    // (word unchanged), else the stored value.
    static UInt32 SetBits32(UInt32 shift, UInt32 width, UInt32 value, UInt32* word);
    static UInt32 SetBits16(UInt32 shift, UInt32 width, UInt32 value, UInt16* word);
    static UInt32 SetBits8(UInt32 shift, UInt32 width, UInt32 value, UInt8* word);
    static UInt32 GetBits32(UInt32 shift, UInt32 width, UInt32 word);
    static UInt32 GetBits16(UInt32 shift, UInt32 width, UInt16 word);
    static UInt32 GetBits8(UInt32 shift, UInt32 width, UInt8 word);

    static void SplitDateTime(const DateTimeRecord* record, TimeZoneForm* zone, DateValues* values);
    static void JoinDateTime(const TimeZoneForm* zone, const DateValues* values, UInt8* valid, DateTimeRecord* record);
    // The clock's local date and time in both forms; the daylight-saving flag.
    static UInt8 GetCurrentDateTime(TimeZoneForm* zone, DateValues* values);
    static void AddTime(UInt32 ticks, DateValues* values);
    static void SubTime(UInt32 ticks, DateValues* values);

    // The progress of step 6 of the medium operations.
    static UInt32 SetProgress(UInt32 percentage);
    // The dubbing progress: the total (bytes of the file part, write rate in bits per second,
    // the other time in milliseconds) with the expected total time it gives; that time again;
    // the progress begun again; the part that is not file writing advanced, or completed.
    static UInt32 SetDubTotal(UInt64 totalFileSize, UInt32 bitRate, UInt32 otherTime);
    static UInt32 GetDubTotalTime();
    static void StartDubOtherProgress();
    static void AddDubOtherProgress(UInt32 time);
    static void CompleteDubOtherProgress();
};
