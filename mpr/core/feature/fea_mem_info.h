// The feature core's memory service: the one stream area the application hands to the
// media core, registered with the memory configuration before each media operation and
// checked for the operation's use; the memory table (the per-use lay-out of the stream
// area) for a medium; and blocks from the heap or from the non-cached area.
#pragma once

#include "mpr/utils/mpr_types.h"

struct MemAreaInfo;
class MonCtrl;

class FeaMemInfo {
public:
    static constexpr UInt32 kPage = 4096;
    static constexpr UInt32 kMaxBufferType = 14;
    static constexpr UInt32 kOtherSubType = 6;
    enum AllocType : UInt32 { kAtFront = 0, kAtRear = 1 };

    struct StreamArea {
        UInt8 valid;
        UInt32 addr;
        UInt32 size;
    };
    static StreamArea m_stream;

    static void Init();
    // 5 for a zero address or size, or for an area that holds nothing once its start is
    // moved up to the next page; else stored and 0.
    static UInt32 SetStreamArea(UInt32 addr, UInt32 size);
    static UInt32 ClearStreamArea();
    // Registers the stream area for the use: 0 when it holds the use's areas, else 38.
    static UInt32 AllocStreamForUse(UInt32 bufferType);
    static UInt32 FreeStreamArea();
    // The memory table of the use on that medium (its sub type chosen from the medium's
    // codec and kind); null on any failure.
    static MemAreaInfo* GetMemoryInformation(UInt32 mmgrId, UInt32 bufferType, bool bChange);
    // The sub type GetMemoryInformation lays the use out with; false when the medium
    // cannot answer.
    static bool GetSubType(UInt32 mmgrId, UInt32 bufferType, UInt32* subType);

    static bool GetMemFromHeapArea(UInt32 size, void** logicalAddr);
    static bool ClearMemFromHeapArea(void* logicalAddr);
    static bool GetMemNonCache(UInt32 size, UInt32 allocType, void** logicalAddr);
    static bool ClearMemNonCache(void* logicalAddr);

private:
    static const MonCtrl* mp_mon;
    static const MonCtrl* mp_err;
    static const MonCtrl* mp_frq;
};
