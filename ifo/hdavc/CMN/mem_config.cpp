/*
 * Records the memory areas given to the media core and lays buffers out back to back inside one.
 * Stream areas live in a fixed array and are chained in the order of the SetArea calls; Clear must
 * come before a new configuration, or stream areas are added to the old ones.
 */
#include "ifo/hdavc/CMN/mem_config.h"

#include <cstdint>

UInt32 MemConfig::m_validAreaNum = 0;
MemConfigArea* MemConfig::m_streamArea = nullptr;
MemConfigArea MemConfig::m_workArea = {0, 0, MemConfig::kWork, nullptr};

namespace {
MemConfigArea s_areas[MemConfig::kMaxStreamAreas];
}

UInt32 MemConfig::SetArea(UInt32 type, UInt32 address, UInt32 length) {
    if (type == kWork) {
        // A later work area replaces the earlier one and uses no stream slot.
        m_workArea = MemConfigArea{address, length, kWork, nullptr};
        return 0;
    }
    if ((type != kStream && type != kDualRec && type != kDubbing) || m_validAreaNum >= kMaxStreamAreas) return 1;
    MemConfigArea* area = &s_areas[m_validAreaNum];
    *area = MemConfigArea{address, length, type, nullptr};
    if (m_validAreaNum > 0) s_areas[m_validAreaNum - 1].next = area;
    else m_streamArea = area;
    ++m_validAreaNum;
    return 0;
}

void MemConfig::Clear() {
    m_validAreaNum = 0;
    m_streamArea = nullptr;
    m_workArea = MemConfigArea{0, 0, kWork, nullptr};
}

UInt32 MemArea_LayOut(MemAreaInfo* records, UInt32 count, const UInt32* sizes, UInt32 physicalStart, Int64 offset) {
    UInt32 total = 0;
    for (UInt32 i = 0; i < count; ++i) {
        UInt32 physical = physicalStart + total;
        records[i].physical = physical;
        // The sum is formed in 64 bits, so the logical address may lie above the 32-bit physical
        // range. With start 0x1000 and sizes 0x200 and 0x300, the records begin at 0x1000 and
        // 0x1200 and the function returns 0x500.
        records[i].logical = reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<Int64>(physical) + offset));
        records[i].size = sizes[i];
        records[i].type = 0;
        records[i].offset = offset;
        total += sizes[i];
    }
    return total;
}

void MemArea_Clear(MemAreaInfo* records, UInt32 count) {
    for (UInt32 i = 0; i < count; ++i) records[i].Init(false);
}
