/*
 * Each operation takes the head area, handles as many bytes as both the request and the area
 * allow, removes them and goes on with the next area. The running total grows with the bytes
 * removed, so after a step it tells the owner how much to commit to or release from the plug. The
 * DMA variants only queue descriptors, yet they advance the lists at once, so CPU-written headers
 * and DMA-copied payload can follow one another in the same list.
 */
#include "mpr/filter/mux/base/mux_stream_list.h"

#include <cstring>

#include "mpr/codec/dmac_lib.h"
#include "mpr/utils/mon_ctrl.h"

MuxStreamList::MuxStreamList(UInt32 capacity, Int64 offset) : BaseList(capacity), m_total(0), m_offset(offset) {}

MuxStreamList::~MuxStreamList() = default;

UInt32 MuxStreamList::GetTotal(UInt32* total) const {
    if (total == nullptr) return kErrNoTotal;
    *total = m_total;
    return 0;
}

UInt32 MuxStreamList::ClearTotal() {
    m_total = 0;
    return 0;
}

void* MuxStreamList::GetFirstAddress() const {
    void* pointer = nullptr;
    UInt32 size = 0;
    if (GetNum() == 0 || Get(0, &pointer, &size) != 0) return nullptr;
    return pointer;
}

// Walks the areas, adding up their sizes: with areas of 100 and 50 bytes, position 120 gives the
// second area's address plus 20. A position past the end also returns 0, so callers must test the
// address itself.
UInt32 MuxStreamList::GetAddress(UInt32 position, void** address) const {
    *address = nullptr;
    UInt64 start = 0;
    for (UInt32 i = 0; i < GetNum(); ++i) {
        void* pointer = nullptr;
        UInt32 size = 0;
        if (Get(i, &pointer, &size) != 0) return kErrLocateGet;
        if (start + size > position) {
            *address = static_cast<UInt8*>(pointer) + (position - start);
            return 0;
        }
        start += size;
    }
    return 0;
}

UInt32 MuxStreamList::GetStreamSize(UInt32* bytes) const {
    UInt32 sum = 0;
    for (UInt32 i = 0; i < GetNum(); ++i) {
        void* pointer = nullptr;
        UInt32 size = 0;
        if (Get(i, &pointer, &size) == 0) sum += size;
    }
    *bytes = sum;
    return 0;
}

UInt32 MuxStreamList::Consume(UInt32 n) {
    while (n > 0) {
        void* pointer = nullptr;
        UInt32 size = 0;
        if (Get(0, &pointer, &size) != 0) return kErrConsumeGet;
        const UInt32 c = n < size ? n : size;
        // An empty head area is removed as a whole; taking 0 bytes from it would leave n unchanged
        // and the loop would never end.
        const UInt32 result = c > 0 ? DelByLen(c) : Del(1);
        m_total += c;
        if (result != 0) return kErrConsumeDel;
        n -= c;
    }
    return 0;
}

// Splits the source over as many areas as needed: 10 bytes into areas of 4 and 20 become copies of
// 4 and 6. An error midway leaves the earlier pieces written and counted in the total.
UInt32 MuxStreamList::Fill(const void* source, UInt32 n) {
    const UInt8* from = static_cast<const UInt8*>(source);
    while (n > 0) {
        void* pointer = nullptr;
        UInt32 size = 0;
        if (Get(0, &pointer, &size) != 0) return kErrFillGet;
        const UInt32 len = n < size ? n : size;
        if (len > 0) {
            std::memcpy(pointer, from, len);
            const UInt32 result = DelByLen(len);
            m_total += len;
            if (result != 0) return kErrFillConsume;
        } else if (Del(1) != 0) {
            return kErrFillDrop;
        }
        from += len;
        n -= len;
    }
    return 0;
}

bool MuxStreamList::DropEmptyHead() {
    void* pointer = nullptr;
    UInt32 size = 0;
    return Get(0, &pointer, &size) == 0 && size == 0 && Del(1) == 0;
}

UInt32 MuxStreamList::CopyToListByDmac(MuxStreamList* destination, UInt32 n, DmacLinkedList* dma) {
    while (n > 0) {
        void* from = nullptr;
        void* to = nullptr;
        UInt32 fromSize = 0, toSize = 0;
        if (Get(0, &from, &fromSize) != 0) return kErrDmaSourceGet;
        if (destination->Get(0, &to, &toSize) != 0) return kErrDmaDestinationGet;
        // A step is the smallest of the request, the source area and the destination area, so one
        // descriptor never crosses an area border. 184 bytes from areas of 100 and 500 into one
        // large area give steps of 100 and 84.
        UInt32 len = n < fromSize ? n : fromSize;
        if (toSize < len) len = toSize;
        if (len == 0) {
            // An empty head area would give steps of 0 bytes for ever: drop it and go on.
            if (fromSize == 0) DropEmptyHead();
            if (toSize == 0) destination->DropEmptyHead();
            continue;
        }
        if (dma->Add(to, from, destination->m_offset, m_offset, len) != 0) return kErrDmaAdd;
        n -= len;
        UInt32 result = Consume(len);
        if (result == 0) result = destination->Consume(len);
        if (result != 0) return result;
    }
    return 0;
}

UInt32 MuxStreamList::CopyOutByDmac(UInt32 physical, UInt32 n, DmacLinkedList* dma) {
    while (n > 0) {
        void* from = nullptr;
        UInt32 size = 0;
        if (Get(0, &from, &size) != 0) return kErrDmaSourceGet;
        const UInt32 len = n < size ? n : size;
        if (len == 0) {
            DropEmptyHead();
            continue;
        }
        // The offset is virtual minus physical, so subtracting it gives the physical address the
        // descriptor needs.
        const auto source = static_cast<UInt32>(reinterpret_cast<intptr_t>(from) - m_offset);
        if (dma->AddPhysical(physical, source, len) != 0) return kErrDmaAdd;
        const UInt32 result = Consume(len);
        if (result != 0) return result;
        n -= len;
        physical += len;
    }
    return 0;
}

void MuxStreamList::Dump(const MonCtrl& mon) const {
    static const char kDashes[] = "-----------------------------------------";
    mon.PutStrLn(kDashes);
    mon.PutStr("list num : ");
    mon.PutDecLn(GetNum());
    for (UInt32 i = 0; i < GetNum(); ++i) {
        void* pointer = nullptr;
        UInt32 size = 0;
        if (Get(i, &pointer, &size) != 0) break;
        mon.PutStr("list[");
        mon.PutDec(i);
        mon.PutStr("] addr:0x");
        mon.PutHex(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(pointer)));
        mon.PutStr("  size:");
        mon.PutDecLn(size);
    }
    mon.PutStrLn(kDashes);
}
