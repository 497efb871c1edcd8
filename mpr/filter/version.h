// The version identification of the media core: its banner, and one-byte BCD answers for
// the version numbers in it, the build date and the service protocol's program-database
// version, for callers that report versions in a fixed binary form.
#pragma once

#include "mpr/utils/mpr_types.h"

class Version {
public:
    static const char* const ver;
    static const UInt8 pdb_varsel_ver[4];

    // 0-3 the two version numbers (major, minor each), 9-11 build day, month, year,
    // 12-15 the program-database bytes; 0 for any other type.
    static UInt8 GetVersion(UInt32 type);
    // {0x06, 0, major and minor of the core version, major and minor of the format version}.
    static void GetVersionRecord(UInt8 out[6]);

    // The helpers behind them (BCD of the digits; 0 for texts that do not fit).
    static UInt8 MajorPart(const char* text);
    static UInt8 MinorPart(const char* text);
    static UInt8 MonthBcd(const char* name);
    static UInt8 Bcd(UInt32 n);
};
