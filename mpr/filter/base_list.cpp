/*
 * Passes stretches of memory between filters without copying their bytes. A ring buffer tracks its
 * filled and free parts by two offsets and writes them into a list as one or two areas; the reader
 * or writer works through those areas, then reports its progress with SetReadSize or SetWriteSize.
 * The list is itself a ring of slots, where Add moves only the write index and Del only the read
 * index.
 */
#include "mpr/filter/base_list.h"

#include "mpr/filter/base_filter.h"

BaseList::BaseList(UInt32 capacity)
    : mp_slots(new Area[capacity + 1]()), m_slotCount(capacity + 1), m_readIndex(0), m_writeIndex(0) {}

BaseList::~BaseList() { delete[] mp_slots; }

bool BaseList::IsFull() const { return Next(m_writeIndex) == m_readIndex; }

UInt32 BaseList::Add(void* pointer, UInt32 size) {
    if (IsFull()) return BaseFilter::E_INVALID_ARG;
    UInt32 w = m_writeIndex;
    mp_slots[w].pointer = pointer;
    mp_slots[w].size = size;
    // The index moves last, because GetNum counts a slot as held as soon as it has moved.
    m_writeIndex = Next(w);
    return 0;
}

UInt32 BaseList::GetNum() const {
    UInt32 r = m_readIndex, w = m_writeIndex;
    // With 5 slots, read index 3 and write index 1, the count is 1 + 5 - 3 = 3.
    return w >= r ? w - r : w + m_slotCount - r;
}

UInt32 BaseList::Get(UInt32 i, void** pointer, UInt32* size) const {
    if (i >= GetNum()) return BaseFilter::E_INVALID_ARG;
    const Area& a = mp_slots[(m_readIndex + i) % m_slotCount];
    if (pointer != nullptr) *pointer = a.pointer;
    if (size != nullptr) *size = a.size;
    return 0;
}

UInt32 BaseList::Del(UInt32 n) {
    if (n > GetNum()) return BaseFilter::E_INVALID_ARG;
    for (UInt32 i = 0; i < n; ++i) m_readIndex = Next(m_readIndex);
    return 0;
}

// For areas of 100 and 50 bytes, consuming 120 drops the first, then moves the second's pointer on
// by 20 and leaves it 30 bytes.
UInt32 BaseList::DelByLen(UInt32 bytes) {
    if (bytes == 0) return 0;
    while (GetNum() != 0) {
        UInt32 s = mp_slots[m_readIndex].size;
        if (bytes < s) break;
        Del(1);
        bytes -= s;
        if (bytes == 0) return 0;
    }
    if (bytes == 0) return 0;
    if (GetNum() == 0) return BaseFilter::E_INVALID_ARG;
    Area& head = mp_slots[m_readIndex];
    head.pointer = static_cast<UInt8*>(head.pointer) + bytes;
    head.size -= bytes;
    return 0;
}

// Moves both indices, so neither side may be using the list meanwhile.
UInt32 BaseList::Clear() {
    m_readIndex = 0;
    m_writeIndex = 0;
    return 0;
}

// Returns 0 even if the destination filled up before every area was copied. Given itself as
// destination, the list ends up empty.
UInt32 BaseList::CopyTo(BaseList* destination) const {
    destination->Clear();
    UInt32 n = GetNum();
    for (UInt32 i = 0; i < n && !destination->IsFull(); ++i) {
        const Area& a = mp_slots[(m_readIndex + i) % m_slotCount];
        destination->Add(a.pointer, a.size);
    }
    return 0;
}

// ---- RingBuffer ---------------------------------------------------------------------------------

RingBuffer::RingBuffer(void* top, UInt32 size) : mp_top(nullptr), m_size(0), m_writeOffset(0), m_readOffset(0) {
    Init(top, size);
}

void RingBuffer::Init(void* top, UInt32 size) {
    mp_top = static_cast<UInt8*>(top);
    m_size = size;
    m_writeOffset = 0;
    m_readOffset = 0;
}

void RingBuffer::GetBuffer(void** top, UInt32* size) const {
    if (top != nullptr) *top = mp_top;
    if (size != nullptr) *size = m_size;
}

UInt32 RingBuffer::GetRemainSize() const {
    if (m_size == 0) return 0;
    UInt32 r = m_readOffset, w = m_writeOffset;
    // With size 100, read offset 10 and write offset 90, 19 bytes are free and 80 used; the two
    // always add up to size - 1.
    return (r + m_size - w - 1) % m_size;
}

UInt32 RingBuffer::GetUsedSize() const {
    if (m_size == 0) return 0;
    UInt32 r = m_readOffset, w = m_writeOffset;
    return (w + m_size - r) % m_size;
}

UInt32 RingBuffer::GetUsedSizeFrom(const void* position, UInt32 extra) const {
    if (position == nullptr || m_size == 0) return 0;
    const UInt8* p8 = static_cast<const UInt8*>(position);
    if (p8 < mp_top) return 0;
    UInt64 offset = static_cast<UInt64>(p8 - mp_top);
    // An offset equal to the size is accepted and wraps to the top of the buffer.
    if (offset > m_size || extra > m_size) return 0;
    UInt32 p = static_cast<UInt32>((offset + extra) % m_size);
    UInt32 w = m_writeOffset;
    // With size 100, position offset 95, extra 10 and write offset 20, p wraps to 5 and the result
    // is 15. The read offset plays no part.
    return w >= p ? w - p : w + m_size - p;
}

void RingBuffer::SetReadSize(UInt32 n) {
    // The 64-bit sum keeps a large n from overflowing before the modulo.
    if (m_size != 0) m_readOffset = static_cast<UInt32>((static_cast<UInt64>(m_readOffset) + n) % m_size);
}

void RingBuffer::SetWriteSize(UInt32 n) {
    if (m_size != 0) m_writeOffset = static_cast<UInt32>((static_cast<UInt64>(m_writeOffset) + n) % m_size);
}

void RingBuffer::Clear() {
    m_writeOffset = 0;
    m_readOffset = 0;
}

void RingBuffer::GetUsedList(const void* start, UInt32 n, BaseList* list) const {
    list->Clear();
    // Room for two areas is checked up front because the results of Add are ignored below.
    if (list->GetMaxNum() < 2) return;
    UInt8* s = const_cast<UInt8*>(static_cast<const UInt8*>(start));
    // Bytes from start to the buffer's end, so start must lie inside the buffer. With 20 left
    // there and n of 30, the list gets 20 at start and 10 at the top.
    UInt32 b = static_cast<UInt32>(mp_top + m_size - s);
    if (b >= n) {
        list->Add(s, n);
    } else {
        list->Add(s, b);
        list->Add(mp_top, n - b);
    }
}

void RingBuffer::GetRemainList(BaseList* list) const {
    list->Clear();
    if (list->GetMaxNum() < 2) return;
    UInt32 free = GetRemainSize();
    if (free == 0) return;
    UInt32 w = m_writeOffset;
    // With size 100, write offset 90 and 19 bytes free, the areas are 10 bytes at offset 90 and 9
    // at the top.
    if (w + free <= m_size) {
        list->Add(mp_top + w, free);
    } else {
        list->Add(mp_top + w, m_size - w);
        list->Add(mp_top, w + free - m_size);
    }
}
