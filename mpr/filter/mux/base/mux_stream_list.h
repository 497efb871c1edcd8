// MuxStreamList: the segment list through which the transport-stream multiplexers see a
// buffer: areas {address, size} of a peer's ring (free space to fill, or data to take),
// filled by a plug's read- or write-pointer call, with the buffer's virtual-minus-physical
// address offset so that DMA descriptors can be made for its bytes, and the byte total
// consumed from or appended to the list since its last reset. Every operation works on the
// areas from the head.
//
// Threads: none of its own; a list belongs to the multiplexer that made it.
#pragma once

#include "mpr/filter/base_list.h"

class DmacLinkedList;
class MonCtrl;

class MuxStreamList : public BaseList {
public:
    static constexpr UInt32 kErrFillGet = 0x60003001;
    static constexpr UInt32 kErrFillConsume = 0x60003002;
    static constexpr UInt32 kErrFillDrop = 0x60003003;
    static constexpr UInt32 kErrConsumeGet = 0x60003004;
    static constexpr UInt32 kErrConsumeDel = 0x60003005;
    static constexpr UInt32 kErrDmaSourceGet = 0x60003007;
    static constexpr UInt32 kErrDmaDestinationGet = 0x60003008;
    static constexpr UInt32 kErrDmaAdd = 0x60003009;
    static constexpr UInt32 kErrNoTotal = 0x6000300A;
    static constexpr UInt32 kErrLocateGet = 0x6000300B;

    MuxStreamList(UInt32 capacity, Int64 offset);
    ~MuxStreamList() override;

    // 0 with the byte total, or kErrNoTotal without an out pointer.
    UInt32 GetTotal(UInt32* total) const;
    UInt32 ClearTotal();
    Int64 GetOffset() const { return m_offset; }
    // Address of area 0, or null for an empty list.
    void* GetFirstAddress() const;
    // The address of byte `position` counted across the areas; null past the end.
    UInt32 GetAddress(UInt32 position, void** address) const;
    UInt32 GetStreamSize(UInt32* bytes) const;
    // Takes n bytes from the head (an empty head area is dropped on the way).
    UInt32 Consume(UInt32 n);
    // Copies n bytes into the free areas from the head, consuming each as it fills.
    UInt32 Fill(const void* source, UInt32 n);
    // DMA descriptors for n bytes from this list's head into the destination list's head
    // areas; both lists are consumed. The copy runs when the caller executes `dma`.
    UInt32 CopyToListByDmac(MuxStreamList* destination, UInt32 n, DmacLinkedList* dma);
    // DMA descriptors for n bytes from this list's head to a physical address.
    UInt32 CopyOutByDmac(UInt32 physical, UInt32 n, DmacLinkedList* dma);
    void Dump(const MonCtrl& mon) const;

private:
    // Drops a head area of size 0; false when there is none to drop.
    bool DropEmptyHead();

    UInt32 m_total;
    Int64 m_offset;
};
