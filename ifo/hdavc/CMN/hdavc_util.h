// Small services of the AVCHD database library: its parameters, stopwatch and text
// routines, and the version data its database writers take.
#pragma once

#include "mpr/utils/mpr_types.h"

// The library's parameters. Until the backup store holds items for them they read as
// their defaults.
class hdAvcIfo_Param {
public:
    static UInt16 GetMaxClipNum() { return 4000; }
    // Format time of a recording device kind, in tenths of seconds' steps of the front end.
    static UInt32 GetFormatTime(UInt32 deviceKind) { return deviceKind == 0 || deviceKind == 4 ? 30 : 10; }
    static bool GetOpFlagBit5() { return false; }
    // The stop-on-error switch of the log (bit 4 of the flag byte).
    static bool IsCommandErrorStop() { return s_commandErrorStop; }
    static void SetCommandErrorStop(bool on) { s_commandErrorStop = on; }

private:
    static bool s_commandErrorStop;
};

class hdAvcIfo_Util {
public:
    struct StopWatch {
        Int64 startUs;  // -1 when the clock could not be read
        Int64 stopUs;
    };
    static void StartTime(StopWatch* watch);
    static void StopTime(StopWatch* watch);
    // "message" (at most 30 characters, "time :" without one) and " S.mmm sec"; a static buffer.
    static const char* GetTimeString(const char* message, const StopWatch* watch);
    // Exactly n digits, zero-filled, no terminator; higher digits dropped.
    static void NumToDigits(UInt32 value, char* destination, UInt32 n);
    static int StrICmp(const char* a, const char* b);
    // Digits from the first character up to the first other one, no prefix; wraps at 32 bits.
    static UInt32 HexStrToInt(const char* text);
    static UInt32 DecStrToInt(const char* text);
};

class hdAvcIfo_Ver {
public:
    static constexpr UInt32 kProductNameLength = 16;
    // At most 16 characters; the field is cleared first; null leaves it.
    void SetProductName(const char* name);
    const char* GetProductName() const { return m_productName; }

private:
    char m_productName[kProductNameLength + 1] = {};
};
