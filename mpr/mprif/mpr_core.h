// The media core's start: it checks and stores the memory configuration the application
// hands over, then brings the runtime up in order (counted allocation, non-cached memory,
// the work areas, the log time, the event log, the console and the console commands).
// Entry 0 of its function table is the console loop, which whoever starts the console
// runs on a thread of its own.
#pragma once

#include "ifo/hdavc/CMN/mem_config.h"
#include "mpr/utils/mpr_types.h"

struct MprCoreInitData {
    UInt32 workAreaPhysical;  // the media core's work area (logs, console rings)
    UInt32 workAreaSize;
    UInt32 streamAreaNum;     // shared stream areas that follow
    struct {
        UInt32 physical;
        UInt32 size;
        UInt32 type;  // 1 stream, 3 dual recording, 4 dubbing
    } streamArea[MemConfig::kMaxStreamAreas];
    UInt8 videoSystemPal;  // 1: 50 fields per second
};

class MprCore {
public:
    static constexpr UInt32 kOk = 0;
    static constexpr UInt32 kBadInitData = 5;
    static constexpr int kFuncNum = 10;

    static UInt32 Init(const MprCoreInitData* data);
    static const MprCoreInitData* GetInitData();

    // Self-check codes (kind 0-31), each issued once per run; so far only marked, for the
    // callback of the media-core interface to report.
    static void IssueSelfCheckCode(UInt32 kind);
    static bool IsSelfCheckCodeIssued(UInt32 kind);
    static UInt32 GetSelfCheckIssueCount(UInt32 kind);
    static void ClearSelfCheckCodes();

    typedef void (*Func)();
    static Func pfunc_table[kFuncNum];
};
