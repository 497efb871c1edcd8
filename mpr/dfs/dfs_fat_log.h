// The FAT access log: a ring of 12-byte records behind a 36-byte header in the reserved
// memory area "Fsys Log" (area type 3), kept across restarts of the application. Every
// call of the FAT back end into Fsys is traced with its result and the names it touches,
// so that after a crash the last file-system operations can be read in order. Writers run
// on any thread without a lock; a re-entry counter marks overlaps with a conflict record.
#pragma once

#include <atomic>

#include "mpr/utils/mpr_types.h"

class dfs_FatLog {
public:
    static constexpr UInt32 kMagic1 = 0x50500505;
    static constexpr UInt32 kMagic2 = 0x05050505;
    static constexpr UInt32 kHeaderSize = 36;
    static constexpr UInt32 kRecordSize = 12;

    struct Info {
        UInt32 magicNumber1;
        UInt32 entryCount;
        UInt32 entryOffset;
        UInt32 wrapFlag;
        UInt32 resetCount;
        UInt32 isPal;
        UInt32 frameDuration;
        UInt32 clock;
        UInt32 magicNumber2;
    };

    enum Kind : UInt8 {
        kInitMark = 0, kFsysCall = 1, kFsysReturn = 2, kCallbackCall = 3, kCallbackReturn = 4, kName = 5,
        kNameTail = 6, kFuncIn = 7, kFuncOut = 8, kConflict = 15,
    };
    enum CallbackId : UInt8 { CB_ChmodAll = 0, CB_RemoveAll = 1, CB_FormatProgess = 2 };

    // Address 0 takes the configured area (type 3); an area below 48 bytes leaves the log
    // off.
    static void Init(void* address, UInt32 size);
    static void Append(const UInt8 record[kRecordSize]);
    static void LogFsysCall(UInt8 device, UInt8 id, UInt32 value);
    static void LogFsysReturn(UInt8 device, UInt8 id, UInt32 value);
    static void LogCallbackCall(UInt8 device, UInt8 id, UInt32 value);
    static void LogCallbackReturn(UInt8 device, UInt8 id, UInt32 value);
    static void LogFuncIn(UInt8 device, UInt32 funcId, UInt32 value);
    static void LogFuncOut(UInt8 device, UInt32 funcId, UInt32 value);
    static void LogName(UInt8 device, const char* path);
    static UInt8 GetDeviceCode(const char* devicePath);
    static void Clear();
    static void PrintInfo();
    // The newest `count` records (0 all), decoded or as bytes.
    static void Dump(UInt32 count, bool decoded);

    static UInt32 m_pLogAreaBufPhysical;
    static UInt8* m_pLogAreaBufLogical;
    static UInt32 m_logAreaSize;
    static Info* m_pinfo;
    static UInt8* m_ptable;
    static std::atomic<Int32> m_exclusion;
};
