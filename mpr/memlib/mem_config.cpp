#include "mpr/memlib/mem_config.h"

MemConfigArea MemConfig::m_streamArea = {0, 0, MemConfig::kStream, nullptr};
MemConfigArea MemConfig::m_workArea = {0, 0, MemConfig::kWork, nullptr};
MemConfigArea MemConfig::m_dualRecArea = {};
MemConfigArea MemConfig::m_dubbingArea = {};
UInt32 MemConfig::m_validAreaNum = 0;
bool MemConfig::mb_streamCounted = false;

namespace {
bool mem_config_in_chain(const MemConfigArea* head, const MemConfigArea* area) {
    for (const MemConfigArea* a = head; a != nullptr; a = a->next)
        if (a == area) return true;
    return false;
}
}  // namespace

MemConfigArea* MemConfig::SetArea(UInt32 type, UInt32 address, UInt32 length) {
    MemConfigArea* last = GetLastArea();
    switch (type) {
    case kStream:
        // The stream area heads the chain whether set or not; set again, it is not counted again.
        m_streamArea.physical = address, m_streamArea.length = length, m_streamArea.type = kStream;
        if (!mb_streamCounted) ++m_validAreaNum;
        mb_streamCounted = true;
        break;
    case kWork: m_workArea = MemConfigArea{address, length, kWork, nullptr}; break;
    case kDualRec:
    case kDubbing: {
        MemConfigArea* area = type == kDualRec ? &m_dualRecArea : &m_dubbingArea;
        if (mem_config_in_chain(&m_streamArea, area)) {
            // Set again: replaced in its place (linking it behind itself would close the chain).
            area->physical = address, area->length = length;
            break;
        }
        *area = MemConfigArea{address, length, type, nullptr};
        last->next = area;
        ++m_validAreaNum;
        break;
    }
    default: break;
    }
    return last;
}

UInt32 MemConfig::GetValidAreaNum() { return m_validAreaNum; }

void MemConfig::GetAreas(MemConfigAreaCopy* out) {
    if (out == nullptr) return;
    const MemConfigArea* a = &m_streamArea;
    for (UInt32 i = 0; i < m_validAreaNum && a != nullptr; ++i, a = a->next) out[i] = {a->physical, a->length, a->type};
}

void MemConfig::GetWorkArea(MemConfigAreaCopy* out) {
    if (out != nullptr) *out = {m_workArea.physical, m_workArea.length, m_workArea.type};
}

void MemConfig::ClearAreas() {
    MemConfigArea* a = &m_streamArea;
    while (a != nullptr && a->next != nullptr) {
        MemConfigArea* next = a->next;
        *a = MemConfigArea{};
        a = next;
    }
    m_validAreaNum = 0;
    mb_streamCounted = false;
}

MemConfigArea* MemConfig::GetLastArea() {
    MemConfigArea* a = &m_streamArea;
    while (a->next != nullptr) a = a->next;
    return a;
}
