// The stream cache's three print channels: errors "[CACHE]", messages "[cache]" and
// debug "[CACHE:DEBUG]". The cache, its cell buffer, its read-cancel set and its preload
// list print through them; each prints only while its flag is set.
#pragma once

#include "mpr/utils/mpr_types.h"

struct T_LTM;

class StreamCacheMon {
public:
    enum Channel : UInt32 { CH_ERR = 0, CH_MSG = 1, CH_DEBUG = 2 };

    static bool mb_errFlg;
    static bool mb_msgFlg;
    static bool mb_debugFlg;

    static bool On(UInt32 channel);
    static void Tag(UInt32 channel);
    static void Str(UInt32 channel, const char* text);
    static void StrLn(UInt32 channel, const char* text);
    static void Dec(UInt32 channel, UInt32 value);
    static void Hex(UInt32 channel, UInt32 digits, UInt32 value);
    // More than 8 digits: the high word with digits - 8, then the low word with 8.
    static void Hex64(UInt32 channel, UInt32 digits, UInt64 value);
    static void Ltm(UInt32 channel, const T_LTM& time);
    static void CrLf(UInt32 channel);
    // Tag, text, value in hex, line end.
    static void LineHex(UInt32 channel, const char* text, UInt32 digits, UInt32 value);
    static void Pause(UInt32 channel);
    // "[CACHE]ERROR(" code "h)" on the error channel when code is not 0.
    static void ErrorCode(UInt32 code);
};
