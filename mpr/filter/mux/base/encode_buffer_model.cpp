/*
 * Frames wait in a 64-slot ring, oldest at idx, until the clock read through the caller's pointer
 * passes their decoding time; Update then drops them and takes their bytes off the fill level.
 * Callers ask CanBuffer or CanAddFrame first, record a whole frame with AddFrame, and raise the
 * level separately with AddBufferingSize as its packets go out. Without a clock pointer the time
 * counts as 0.
 */
#include "mpr/filter/mux/base/encode_buffer_model.h"

#include "mpr/filter/mux/base/base_multiplex_filter.h"

namespace {

UInt64 ebm_clock(const UInt64* clock) { return clock != nullptr ? *clock : 0; }

}  // namespace

EncodeBufferModel::EncodeBufferModel()
    : m_ebSize(0), m_ebFrameLimit(0), m_ebBufferingSize(0), mp_clock(nullptr), m_frameTbl() {}

void EncodeBufferModel::Init(const Param* param) {
    if (param != nullptr) {
        m_ebSize = param->ebSize;
        m_ebBufferingSize = param->ebBufferingSize;
        m_ebFrameLimit = param->ebFrameLimit;
        mp_clock = param->p_clock;
    }
    // The table is emptied even for a null param, which leaves the sizes and the clock pointer as
    // they were.
    m_frameTbl.num = 0;
    m_frameTbl.idx = 0;
}

void EncodeBufferModel::Clear() {
    m_ebSize = m_ebFrameLimit = m_ebBufferingSize = 0;
    m_frameTbl.num = m_frameTbl.idx = 0;
}

UInt32 EncodeBufferModel::AddFrame(UInt32 size, UInt64 time90k) {
    if (size > m_ebSize) return ER_FRAME_TOO_LARGE;
    if (m_frameTbl.num > kSlots - 1) return ER_TABLE_FULL;
    // The mask wraps the ring, so kSlots must stay a power of two: with idx 62 and num 3 the slot
    // is 65 & 63 = 1.
    UInt32 slot = (m_frameTbl.num + m_frameTbl.idx) & (kSlots - 1);
    m_frameTbl.size[slot] = size;
    m_frameTbl.time[slot] = time90k * 300;
    ++m_frameTbl.num;
    return 0;
}

UInt32 EncodeBufferModel::AddBufferingSize(UInt32 size) {
    if (!CanBuffer(size)) return ER_OVERFLOW;
    m_ebBufferingSize += size;
    return 0;
}

bool EncodeBufferModel::CanBuffer(UInt32 size) const { return UInt64{m_ebBufferingSize} + size <= m_ebSize; }

bool EncodeBufferModel::CanAddFrame(UInt32 size, UInt64 time90k) const {
    if (!CanBuffer(size) || UInt64{m_frameTbl.num} + 1 >= m_ebFrameLimit) return false;
    // The limit is one 90 kHz tick (300 clocks) short of a second ahead; FrameTimeTable::CanAdd
    // allows the full second.
    return time90k * 300 < ebm_clock(mp_clock) + 26999700u;
}

UInt32 EncodeBufferModel::Update() {
    UInt64 clock = ebm_clock(mp_clock);
    // The test is strict: a frame whose time equals the clock stays until the next tick.
    while (m_frameTbl.num != 0 && m_frameTbl.time[m_frameTbl.idx] < clock) {
        UInt32 size = m_frameTbl.size[m_frameTbl.idx];
        // Clamped at 0, as a frame's whole size is recorded before all its bytes are counted.
        m_ebBufferingSize = size <= m_ebBufferingSize ? m_ebBufferingSize - size : 0;
        m_frameTbl.idx = (m_frameTbl.idx + 1) & (kSlots - 1);
        --m_frameTbl.num;
    }
    return 0;
}

void EncodeBufferModel::Dump() const {
    BaseMultiplexMon::PrintDec("m_ebSize          :", m_ebSize);
    BaseMultiplexMon::PrintDec("m_ebFrameLimit    :", m_ebFrameLimit);
    BaseMultiplexMon::PrintDec("m_ebBufferingSize :", m_ebBufferingSize);
    BaseMultiplexMon::PrintDec("m_frameTbl.num    :", m_frameTbl.num);
    BaseMultiplexMon::PrintDec("m_frameTbl.idx    :", m_frameTbl.idx);
}

FrameTimeTable::FrameTimeTable() : m_limit(0), mp_clock(nullptr), m_num(0), m_idx(0), m_time() {}

void FrameTimeTable::Init(UInt32 limit, const UInt64* p_clock) {
    m_limit = limit;
    mp_clock = p_clock;
    m_num = m_idx = 0;
}

UInt32 FrameTimeTable::Add(UInt64 time90k) {
    if (m_num > kSlots - 1) return EncodeBufferModel::ER_TABLE_FULL;
    m_time[(m_num + m_idx) & (kSlots - 1)] = time90k * 300;
    ++m_num;
    return 0;
}

bool FrameTimeTable::CanAdd(UInt64 time90k) const {
    if (UInt64{m_num} + 1 >= m_limit) return false;
    return time90k * 300 < ebm_clock(mp_clock) + 27000000u;
}

UInt32 FrameTimeTable::Update() {
    UInt64 clock = ebm_clock(mp_clock);
    while (m_num != 0 && m_time[m_idx] < clock) {
        m_idx = (m_idx + 1) & (kSlots - 1);
        --m_num;
    }
    return 0;
}
