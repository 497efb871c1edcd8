// The currency of every plug call: BaseList, a bounded list of areas {pointer, size} of a
// buffer that belongs to the filter serving it, and RingBuffer, a byte ring (or a ring of
// record slots) over a buffer its creator owns, which cuts its used or free bytes into one
// or two list areas. Neither locks: one producer on the write side and one consumer on the
// read side may share them across two threads; anything else needs the owner's lock.
#pragma once

#include "mpr/utils/mpr_types.h"

class BaseList {
public:
    struct Area {
        void* pointer;
        UInt32 size;  // bytes, or the record size for tables of records
    };

    explicit BaseList(UInt32 capacity);
    virtual ~BaseList();
    BaseList(const BaseList&) = delete;
    BaseList& operator=(const BaseList&) = delete;

    bool IsFull() const;
    // 0, or E_INVALID_ARG (0x50000001) when full.
    UInt32 Add(void* pointer, UInt32 size);
    UInt32 GetNum() const;
    UInt32 GetMaxNum() const { return m_slotCount - 1; }
    // Area i counted from the oldest; E_INVALID_ARG beyond the held areas.
    UInt32 Get(UInt32 i, void** pointer, UInt32* size) const;
    // Drops n areas from the head; E_INVALID_ARG (nothing dropped) when fewer are held.
    UInt32 Del(UInt32 n);
    // Consumes bytes from the head: whole areas are dropped, the rest shortens the head
    // area. E_INVALID_ARG with the list empty when more bytes than listed are consumed.
    UInt32 DelByLen(UInt32 bytes);
    UInt32 Clear();
    // Clears the destination and copies the held areas into it until it is full.
    UInt32 CopyTo(BaseList* destination) const;

private:
    UInt32 Next(UInt32 index) const { return index + 1 == m_slotCount ? 0 : index + 1; }

    Area* mp_slots;
    UInt32 m_slotCount;  // capacity + 1: one slot stays empty so full and empty differ
    volatile UInt32 m_readIndex;
    volatile UInt32 m_writeIndex;
};

class RingBuffer {
public:
    RingBuffer(void* top, UInt32 size);
    ~RingBuffer() = default;
    RingBuffer(const RingBuffer&) = delete;
    RingBuffer& operator=(const RingBuffer&) = delete;

    void Init(void* top, UInt32 size);
    void GetBuffer(void** top, UInt32* size) const;
    UInt32 GetBufferSize() const { return m_size; }
    // Free bytes: one byte always stays free, so a ring of n holds at most n - 1.
    UInt32 GetRemainSize() const;
    UInt32 GetUsedSize() const;
    // Bytes from (position + extra) up to the write offset; 0 for a null position or one
    // outside the buffer, or an extra above the size.
    UInt32 GetUsedSizeFrom(const void* position, UInt32 extra) const;
    UInt8* GetReadPointer() const { return mp_top + m_readOffset; }
    UInt8* GetWritePointer() const { return mp_top + m_writeOffset; }
    UInt32 GetReadOffset() const { return m_readOffset; }
    UInt32 GetWriteOffset() const { return m_writeOffset; }
    // The callers never advance past the used or free bytes; the offsets wrap at the size.
    void SetReadSize(UInt32 n);
    void SetWriteSize(UInt32 n);
    void Clear();
    // n bytes from start as one area, or two where they wrap; an empty list when its
    // capacity is below 2.
    void GetUsedList(const void* start, UInt32 n, BaseList* list) const;
    // Every free byte from the write offset, as one or two areas.
    void GetRemainList(BaseList* list) const;

private:
    UInt8* mp_top;
    UInt32 m_size;
    volatile UInt32 m_writeOffset;
    volatile UInt32 m_readOffset;
};
