// The memory configuration of the media core: the areas the application hands to it at
// start (the work area, the shared stream areas) and the memory-area record with its
// lay-out helper.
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

struct MemConfigArea {
    UInt32 physical;
    UInt32 length;
    UInt32 type;
    MemConfigArea* next;
};

class MemConfig {
public:
    enum AreaType : UInt32 { kStream = 1, kWork = 2, kDualRec = 3, kDubbing = 4 };
    static constexpr UInt32 kMaxStreamAreas = 4;

    // Type 2 sets the work area; types 1, 3 and 4 append a stream area. 0 stored; 1 for
    // another type or a full list.
    static UInt32 SetArea(UInt32 type, UInt32 address, UInt32 length);
    static void Clear();

    static UInt32 m_validAreaNum;        // configured stream areas
    static MemConfigArea* m_streamArea;  // their list, null when none
    static MemConfigArea m_workArea;     // physical 0 when none
};

// Fills `count` records from a size list, each buffer starting where the previous one
// ends, logical = physical + offset; returns the total size.
UInt32 MemArea_LayOut(MemAreaInfo* records, UInt32 count, const UInt32* sizes, UInt32 physicalStart, Int64 offset);
void MemArea_Clear(MemAreaInfo* records, UInt32 count);
