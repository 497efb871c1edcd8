// The packed date-time (seven BCD bytes) and time-zone byte of the database files, to and
// from the plain records the library passes around. No state; every operation does
// nothing when its output (for the encoders also the input record) is null.
#pragma once

#include "ifo/hdavc/CMN/hdavc_util.h"

class hdAvcIfo_DbTimeUtil {
public:
    // Year, month, day, hour, minute, second.
    using DateTimeRecord = hdAvcIfo_Util::DateValues;
    // f0 daylight saving (bit 6), f1 sign (bit 5), f2 half hour (bit 0), f3 hours (bits 4-1).
    using TimeZoneRecord = hdAvcIfo_Util::TimeZoneForm;

    static void EncodeDateTime(UInt8* packed, const DateTimeRecord* record);
    static void DecodeDateTime(const UInt8* packed, DateTimeRecord* record);
    // Bits 6-0; bit 7 is left as it was.
    static void EncodeTimeZone(UInt8* packed, const TimeZoneRecord* record);
    static void DecodeTimeZone(const UInt8* packed, TimeZoneRecord* record);
};
