// The memory configuration of the media core: the areas the application hands to it at
// start. The stream area (type 1) heads a chain to which the dual-recording (3) and dubbing
// (4) areas are appended; the work area (2) stands apart. The memory library reads the
// chain and the work area when it maps them. The memory-area record of the laid-out buffers
// is defined here too; the memory information (mpr/memlib) lays them out.
#pragma once

#include "mpr/utils/mpr_types.h"

// One laid-out buffer. In-process only: the logical address is a host pointer.
struct MemAreaInfo {
    void* logical;
    UInt32 physical;
    UInt32 size;
    UInt32 type;
    Int64 offset;  // logical - physical

    void Init(bool) { *this = MemAreaInfo{}; }
};

// A record of the chain.
struct MemConfigArea {
    UInt32 physical;
    UInt32 length;
    UInt32 type;
    MemConfigArea* next;
};

// What callers receive of an area.
struct MemConfigAreaCopy {
    UInt32 physical;
    UInt32 length;
    UInt32 type;
};

class MemConfig {
public:
    enum AreaType : UInt32 { kStream = 1, kWork = 2, kDualRec = 3, kDubbing = 4 };
    static constexpr UInt32 kMaxStreamAreas = 4;  // of a start record; the chain holds at most 3
    static constexpr UInt32 kChainAreas = 3;

    // Type 1 replaces the stream area in its place, type 2 the work area; types 3 and 4
    // append the dual-recording or the dubbing area to the chain. Types 1, 3 and 4 count as
    // valid areas once each (an area set again is replaced, not counted again). Returns the
    // last record of the chain as it was before the call.
    static MemConfigArea* SetArea(UInt32 type, UInt32 address, UInt32 length);
    static UInt32 GetValidAreaNum();
    // GetValidAreaNum areas, from the stream area along the chain.
    static void GetAreas(MemConfigAreaCopy* out);
    static void GetWorkArea(MemConfigAreaCopy* out);
    // Every record with a successor is zeroed and unlinked (so the stream area is cleared
    // whenever anything was appended); the count becomes 0.
    static void ClearAreas();
    // The last record of the chain: the stream area when nothing is appended.
    static MemConfigArea* GetLastArea();

private:
    static MemConfigArea m_streamArea;
    static MemConfigArea m_workArea;
    static MemConfigArea m_dualRecArea;
    static MemConfigArea m_dubbingArea;
    static UInt32 m_validAreaNum;
    static bool mb_streamCounted;
};
