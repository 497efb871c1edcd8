// The demultiplexers' lists of stream pieces: DmxStreamList, a BaseList of {pointer, size}
// areas that is consumed byte by byte, copied out by the processor, or moved by the DMA
// engine into another list's areas, counting the bytes consumed; and DmxLinkedList, which
// gathers moves found one by one while parsing and runs them as one chained DMA transfer.
// Each list knows the offset of its memory's virtual addresses over the physical ones.
#pragma once

#include <cstdint>

#include "mpr/filter/base_list.h"
#include "mpr/codec/dmac_lib.h"

class DmxLinkedList;

class DmxStreamList : public BaseList {
public:
    enum Result : UInt32 {
        ER_NO_TRANSFER = 0x50000001, ER_SIZE_GET = 0x5c003001, ER_READ_GET = 0x5c003002, ER_READ_DEL_LEN = 0x5c003003,
        ER_READ_DEL = 0x5c003004, ER_CONSUME_GET = 0x5c003005, ER_CONSUME_DEL_LEN = 0x5c003006,
        ER_CONSUME_DEL = 0x5c003007, ER_COPY_GET = 0x5c003008, ER_DMA_SOURCE_GET = 0x5c003009,
        ER_DMA_DESTINATION_GET = 0x5c00300a, ER_DMA_ADD = 0x5c00300b
    };

    DmxStreamList(UInt32 count, intptr_t addressOffset, UInt32 parameter);
    ~DmxStreamList() override;

    UInt32 GetTotal(UInt32* total) const;
    UInt32 GetStreamSize(UInt32* size) const;
    UInt32 Clear();
    UInt32 Consume(UInt32 bytes);
    UInt32 Read(void* buffer, UInt32 length);
    UInt32 Copy(DmxStreamList* destination, UInt32 bytes, DmxLinkedList* transfer);
    UInt32 DmaCopy(DmxStreamList* destination, UInt32 bytes, DmacLinkedList* link);
    static void Dump(const BaseList* list);

    intptr_t GetAddressOffset() const { return m_addressOffset; }
    UInt32 GetParameter() const { return m_parameter; }

private:
    UInt32 m_total;
    intptr_t m_addressOffset;
    UInt32 m_parameter;
};

class DmxLinkedList : public DmacLinkedList {
public:
    enum Result : UInt32 {
        ER_PUSH_FULL = 0x5c002001, ER_XFER_GET = 0x5c002002, ER_XFER_ADD = 0x5c002003, ER_XFER_DEL = 0x5c002004,
        ER_XFER_EXECUTE = 0x5c002005, ER_CLEAR = 0x5c002006
    };

    DmxLinkedList(void* areaVirtual, UInt32 areaSize, intptr_t addressOffset, UInt32 parameter);
    ~DmxLinkedList() override;

    UInt32 Push(DmxStreamList* destination, UInt32 sourcePhysical, UInt32 size);
    UInt32 Xfer();
    UInt32 Clear();
    UInt32 GetPendingCount() const { return m_pendingCount; }

private:
    struct Pending {
        UInt32 source;
        DmxStreamList* destination;
        UInt32 remaining;
    };
    Pending* mp_pending;
    UInt32 m_pendingCapacity;
    UInt32 m_pendingCount;
};
