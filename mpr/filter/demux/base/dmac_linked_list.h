// DmacLinkedList: a chain of DMA transfer descriptors in an area of physical memory, run as
// one transfer by the system DMA controller ("/dev/dma"). Copies are added piece by piece
// (at most 4,080 bytes a descriptor); Execute runs the chain and empties it. The area's
// virtual and physical addresses differ by a fixed offset (virtual minus physical).
#pragma once

#include <cstdint>

#include "mpr/utils/mpr_types.h"

class DmacLinkedList {
public:
    enum Result : UInt32 {
        ER_REQUEST = 0xC8000001, ER_TRANSFER = 0xC8000002, ER_FREE = 0xC8000003, ER_FULL = 0xC8001001
    };
    static constexpr UInt32 kItemBytes = 16;
    static constexpr UInt32 kPieceBytes = 4080;

    // `parameter` is the DMA channel (0 to 7).
    DmacLinkedList(void* areaVirtual, UInt32 areaSize, intptr_t addressOffset, UInt32 parameter);
    virtual ~DmacLinkedList();
    DmacLinkedList(const DmacLinkedList&) = delete;
    DmacLinkedList& operator=(const DmacLinkedList&) = delete;

    // 0, or ER_FULL (nothing added) when the chain cannot take the whole copy.
    UInt32 AddPhysical(UInt32 destination, UInt32 source, UInt32 bytes);
    UInt32 Add(const void* destination, const void* source, intptr_t destinationOffset, intptr_t sourceOffset,
               UInt32 bytes);
    UInt32 Execute();
    UInt32 Clear();
    UInt32 GetCapacity() const { return m_capacity; }
    UInt32 GetCount() const { return m_count; }

private:
    struct Item {
        UInt32 source;
        UInt32 destination;
        UInt32 next;
        UInt32 control;
    };
    UInt32 PhysicalOf(UInt32 index) const;

    Item* mp_items;
    UInt32 m_capacity;
    UInt32 m_count;
    intptr_t m_offset;
    UInt32 m_channel;
    int m_device;
};
