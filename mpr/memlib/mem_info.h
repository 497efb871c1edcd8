// Where the media core's shared memory lies: five work areas (log buffers, monitor
// space) at the start of the configured work area, ten fixed areas at the start of the
// shared stream area, and the stream buffer laid out anew for each use (movie playback,
// still playback, movie recording, index playback, thumbnail recording, content edit),
// published in the 49-slot stream-buffer table that players, recorders and codec drivers
// read. The console command "MEMI" shows and changes the lay-out.
#pragma once

#include "mpr/memlib/mem_config.h"
#include "mpr/memlib/mem_noncache.h"
#include "mpr/utils/mon_ctrl.h"
#include "mpr/utils/mpr_types.h"

class MemInfo_MonCtrl : public MonCtrl {
public:
    using MonCtrl::MonCtrl;
};

class MemInfo {
public:
    static constexpr UInt32 kWorkAreaNum = 5;
    static constexpr UInt32 kFixedAreaNum = 10;
    static constexpr UInt32 kStreamBufferNum = 49;
    static constexpr UInt32 kTypeNum = 15;
    static constexpr UInt32 kSubTypeNum = 6;
    static constexpr UInt32 kNoType = 16;
    static constexpr UInt32 kNoSubType = 6;
    static constexpr UInt32 kLayoutSlack = 4104;  // alignment room of a page-aligned block

    typedef MemAreaInfo MemTbl[kStreamBufferNum];

    // Media-core start-up: takes the work area and lays the five work areas out.
    static void InitWorkArea();
    // Maps the configured areas, lays the fixed areas out and checks that the shared area
    // holds them and the use's buffers; then the distributer covers the rest. 1 or 0.
    static UInt32 Setup(UInt32 use);
    static MemAreaInfo* AllocStreamArea(UInt32 type, UInt32 subType);
    // Lays another use out inside the block already allocated.
    static MemAreaInfo* ChangeStreamArea(UInt32 type, UInt32 subType);
    // 1 freed (or the configuration cleared), 0 when there was nothing.
    static UInt32 FreeStreamArea();
    // Ids 0, 1, 3, 4: work areas "MPR Log", "Monitor", "Fsys Log", "DMsg"; 5, 6, 7: fixed
    // areas "AV comm (MprLib)", "DecStlOnMem info", "IPCM Payload"; others zeros. Returns
    // the size.
    static UInt32 GetArea(UInt32 id, UInt32* physical, void** logical, UInt32* size);
    // A mapped area kept by its type: 1 the shared area, 2 the work area, 3 and 4 the
    // first and second extended areas (then valid); other types change nothing.
    static void SetConfiguredArea(const MemMapArea& mapped);
    // Clears n records.
    static void InitAreaInfos(MemAreaInfo* entries, UInt32 n);
    // Consecutive areas from `base`: entry i gets sizes[i], physical base + the sizes before
    // it, logical that plus the 64-bit offset (its low and high words). Returns the total.
    static UInt32 LayOutAreas(MemAreaInfo* entries, const UInt32* sizes, UInt32 n, UInt32 base, UInt32 offsetLow,
                              UInt32 offsetHigh);

    static MemAreaInfo m_workConfig;
    static MemAreaInfo m_configured;
    static MemAreaInfo m_extended[2];
    static bool mb_extendedValid[2];
    static MemAreaInfo m_workArea[kWorkAreaNum];
    static UInt32 m_workAreaTotal;
    static MemAreaInfo m_fixedArea[kFixedAreaNum];
    static UInt32 m_fixedAreaTotal;
    static MemTbl m_streamBuffer;
    static UInt32 m_maxStreamAreaSize;
    static UInt32 m_allocatedSize;
    static void* mp_streamAreaAddr;
    static UInt32 m_streamBlockSize;  // the sum of the allocated use's buffers
    static UInt32 m_streamBufferType;
    static UInt32 m_streamBufferSubType;

    static MemInfo_MonCtrl m_msg;  // "MemInfo", filter group "MEMI" flag "MSG"
};

class MemInfo_Mcmd {
public:
    static int ExecCmd(long argc, char** argv);
    static void PrintMemoryMap();
    // Registers "MEMI" and its filter group.
    static void Register();
};
