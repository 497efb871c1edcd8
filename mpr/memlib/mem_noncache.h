// The non-cached memory of the media core: the physical stream areas shared with the
// companion processor's hardware (mapped from /dev/stream) and the work area (mapped from
// /dev/mem), with aligned buffers handed out from one distributer; and MemCache, one
// physical range of /dev/mem with copy, compare and fill routines that touch memory only
// through aligned 32-bit words.
#pragma once

#include "mpr/memlib/mem_base.h"
#include "mpr/memlib/mem_config.h"
#include "mpr/utils/mpr_util_lock.h"

struct MemMapArea {
    UInt32 physical;
    void* logical;  // null when the mapping failed
    UInt32 length;
    UInt32 type;
};

class Mem_NonCache {
public:
    enum InitError : UInt32 { kOpenFailed = 1, kMapFailed = 2, kAllocFailed = 4 };
    static constexpr int kLockTimeout = 10000;  // milliseconds

    // Opens the devices, maps the work area and the configured stream areas. Failures are
    // only recorded in m_initErr.
    static void Init();
    static void PrintInitError();
    static void CreateDistributer(void* logical, UInt32 length);
    // An address aligned as asked (a multiple of 4; others are raised), from the front
    // or the rear; `consumed` receives how much the used size grew. Null on failure.
    static void* Alloc(UInt32 size, bool front, UInt32 alignment, UInt32 kind, UInt32* consumed);
    // `released` receives the drop of the used size (0 when not yet reclaimed).
    static UInt32 Free(void* address, UInt32* released);
    static UInt32 GetFreeSize();
    static int CheckLeak();
    static UInt32 GetPhysAddr(const void* logical);
    static int IsMapped(const void* logical, UInt32 length);
    // Mapped (IsMapped) or inside the work area: the memory the console's commands may touch.
    static bool IsSharedMemory(const void* logical, UInt32 length);
    static UInt32 GetAreaNum();
    static int GetArea(UInt32 index, UInt32* physical, void** logical, UInt32* length);
    static UInt32 GetAreaTable(MemMapArea* out);
    static void GetWorkArea(MemAreaInfo* out);
    static void Display();
    static void UnmapAreas();
    static void MapAreas();
    static void Term();

    static UInt32 m_initErr;

private:
    static int m_streamFd;
    static int m_memFd;
    static MprUtil_RwLock* mp_lockObj;
    static Mem_Distributer* m_pMemDist;
    static MemMapArea* mp_mapAreaTbl;
    static UInt32 m_mapAreaTblNum;
    static MemMapArea* mp_mapWorkArea;
};

class MemCache {
public:
    static constexpr UInt32 kMaxRecords = 16;
    // 1 mapped, 0 on failure.
    static int Open(UInt32 physical, UInt32 length);
    static void Close();
    // Fills count consecutive records from the start of the mapping outward; 0 when
    // already allocated, count above 16, a start below the mapping or a sum beyond it.
    static int Allocate(UInt32 physical, const UInt32* sizes, UInt32 count, MemAreaInfo* out);
    static void Free();
    static void WordCopy(void* destination, const void* source, UInt32 n);
    // 0 when equal, else the difference of the first differing (masked) words.
    static Int32 WordCompare(const void* a, const void* b, UInt32 n);
    static void WordFill(void* destination, UInt8 value, UInt32 n);

private:
    static int m_fd;
    static MemAreaInfo m_map;
    static bool mb_isAllocated;
};
