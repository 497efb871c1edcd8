// Two descriptors a playback object can carry instead of asking again and again: the
// services of the medium being played (taken from its media manager once) and the 24
// stream-buffer areas a movie playback uses, picked out of the stream-buffer table. Both
// only hold: they start no thread and own nothing they point to.
#pragma once

#include "mpr/memlib/mem_info.h"
#include "mpr/utils/mpr_types.h"

class MMgr;
class DriveMonitor;
class dfs_If;

class PlayMediaInfo {
public:
    PlayMediaInfo();
    virtual ~PlayMediaInfo();
    PlayMediaInfo(const PlayMediaInfo&) = delete;
    PlayMediaInfo& operator=(const PlayMediaInfo&) = delete;

    // 0x1C000001 for a null manager (nothing changed), else 0.
    UInt32 SetMediaInfo(MMgr* mmgr);
    // Null, with a line on the error channel, before SetMediaInfo or when the manager
    // had none.
    DriveMonitor* GetDriveMonitorInstance();
    void** GetDcfInstance();
    dfs_If* GetDfsInstance();
    void* GetBgmIfoInstance();
    void ShowDebugInfo();

private:
    bool mb_setMediaInfoFlag = false;
    MMgr* mp_mmgr = nullptr;
    void* mp_bgmIfo = nullptr;
    dfs_If* mp_dfs = nullptr;
    void** mpp_dcf = nullptr;
    DriveMonitor* mp_driveMonitor = nullptr;
};

class PlayMemInfo {
public:
    static constexpr UInt32 kAreaNum = 24;

    PlayMemInfo();
    virtual ~PlayMemInfo();
    PlayMemInfo(const PlayMemInfo&) = delete;
    PlayMemInfo& operator=(const PlayMemInfo&) = delete;

    void SetMemInfo(const MemInfo::MemTbl& table);
    // 0x1C000010 before SetMemInfo (the caller's records untouched), else 0.
    UInt32 GetMemInfo(MemAreaInfo (&out)[kAreaNum]);
    // The named areas (21 of the 24).
    void PrintMemInfo();

    // The stream-buffer table entry each area is copied from.
    static const UInt32 kTableEntry[kAreaNum];

private:
    bool mb_setMemInfoFlag = false;
    MemAreaInfo m_area[kAreaNum];
};
