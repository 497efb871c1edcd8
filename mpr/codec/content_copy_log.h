// The content-copy buffer filter's records in the media core's event log, all under main
// id 151. An error takes two records: its code, then where it was found.
#pragma once

#include "mpr/utils/mpr_types.h"

class ContentCopyLog {
public:
    static constexpr UInt32 kMain = 151;
    enum Sub : UInt32 { kErrorCode = 1, kLocation = 2, kBegin = 5, kEnd = 6 };

    static void Put(UInt32 level, UInt32 sub, UInt32 d0, UInt32 d1, UInt32 d2);
    static void PutErrorCode(UInt32 code);
    static void PutLocation(UInt32 identifier, UInt32 line);
    static void PutBegin(UInt32 identifier);
    static void PutEnd(UInt32 identifier, UInt32 value);
    static void PutError(UInt32 code, UInt32 identifier, UInt32 line);
};
