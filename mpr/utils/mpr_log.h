// The media core's event log: every module writes 16-byte event records into a table in
// the shared work area "MPR Log", which lasts as long as that memory does (a restart of
// the application keeps it) and can be read from the companion side. "LOG" prints,
// clears and controls it.
//
// Area: a 28-byte header {current index, start count, magic 1, magic 2, clock flag,
// clock weight, clock frequency}, then (size - 28) / 16 records. Record: bytes 0-2 the
// low 24 bits of the clock counter and bytes 3-4 its upper word (most significant byte
// first), byte 5 main id (0 = empty), bytes 6-7 sub id, bytes 8-13 three data words,
// bytes 14-15 the checksum (low 16 bits of the sum of the other fields); 16-bit fields
// little-endian.
#pragma once

#include "mpr/utils/mpr_types.h"

// Writers: `log` is a class (not a namespace) so that it lives beside the C library's
// log() function.
class log {
public:
    static constexpr UInt8 kMainTimeMark = 255;
    static constexpr UInt8 kMainConflict = 254;
    static constexpr UInt8 kMainConsoleStall = 253;

    // kind 2 traces, 16 errors; while the mask is 0 records of odd kinds are dropped.
    static void Put(UInt32 kind, UInt32 main, UInt32 sub, UInt32 data1, UInt32 data2, UInt32 data3);
    // Attaches the area; a header whose magics or index are wrong is cleared.
    static void Init();
    // Media-core start: Init, ring mode, start count + 1, mask 255, a time mark.
    static void Start();
    static void Clear();
    static UInt32 GetTableNum();
    static bool IsValid();
    static void PutTimeMark();
    // The log time base on the console: valid flag, tick multiplier, counter frequency.
    static void PrintTimeBase();

    static UInt8 m_mask;
    static UInt8 m_exclusion;  // nesting of writers and readers
};

struct LogMngInfo {
    UInt32 index;
    UInt32 startCount;
    UInt32 magic1;
    UInt32 magic2;
    UInt32 clockFlag;
    UInt32 clockWeight;
    UInt32 clockFrequency;
};
static_assert(sizeof(LogMngInfo) == 28, "log header");

class log_template {
public:
    static constexpr UInt32 kMagic1 = 0xA0A00A0A;
    static constexpr UInt32 kMagic2 = 0x0A0A0A0A;
    static constexpr UInt32 kRecordSize = 16;

    static LogMngInfo* m_pLogMngInfo;
    static UInt8* m_pBuffer;
    static UInt32 m_tableNum;
    static UInt32 m_pLogAreaBufPhysical;
    static void* m_pLogAreaBufLogical;
    static UInt32 m_logAreaSize;
    static UInt8 m_bRing;
    static UInt8 m_bStop;
};

class log_Mcmd {
public:
    static int Log(long argc, char** argv);
    static bool mb_dispOldFormatLog;
};
