// Copies between physical buffers by the DMA controller ("/dev/dma"). DmacLinkedList
// builds a chain of 16-byte link-list items in a caller-given area; DmacLib (statics) owns
// the device and runs one chain at a time, or copies by processor when DMA is switched
// off or the device is missing.
#pragma once

#include "mpr/utils/mon_ctrl.h"
#include "mpr/utils/mpr_types.h"

// One hardware link-list item, little-endian, as the controller reads it.
struct DmacLinkItem {
    UInt32 source;       // physical
    UInt32 destination;  // physical
    UInt32 next;         // physical address of the next item; 0 ends the chain
    UInt32 control;
};
static_assert(sizeof(DmacLinkItem) == 16, "link-list item");

// Control word bits.
namespace dmac {
constexpr UInt32 kCountMask = 0xFFF;  // transfers, in units of the source width
constexpr UInt32 kSrcBurstShift = 12;
constexpr UInt32 kDstBurstShift = 15;
constexpr UInt32 kSrcWidthShift = 18;
constexpr UInt32 kDstWidthShift = 21;
constexpr UInt32 kSrcIncrement = 1u << 26;
constexpr UInt32 kDstIncrement = 1u << 27;
constexpr UInt32 kInterrupt = 1u << 31;
constexpr UInt32 kMaxPiece = 4080;  // bytes of one item
enum Width : UInt32 { kByte = 0, kHalfword = 1, kWord = 2 };
}  // namespace dmac

// The record REQUEST_DMA takes: the first item, a zero word, the channel.
struct DmacRequest {
    DmacLinkItem first;
    UInt32 zero;
    UInt32 channel;
};
static_assert(sizeof(DmacRequest) == 24, "DMA request record");

class DmacLib {
public:
    static constexpr UInt32 kErrRequest = 0xC8000001;
    static constexpr UInt32 kErrTransfer = 0xC8000002;
    static constexpr UInt32 kErrFree = 0xC8000003;

    // Counts a user; the first opens the device (a missing one leaves the processor copy).
    static UInt32 Open();
    static UInt32 Close();
    static void SetUseDmac(bool use) { m_useDmac = use ? 1 : 0; }
    static void SetOffset(Int64 offset) { m_offset = offset; }
    // Runs the chain of the record: 0, 1 for a null record, or one of the three errors.
    static UInt32 Execute(DmacRequest* request);
    // Copies a chain by processor from its first item: 0, or -1 after 30000 items (or an
    // item outside mapped memory).
    static int CopyByCpu(const DmacLinkItem* first);

    static int GetFd() { return m_fd_dma; }
    static UInt32 GetUseCount() { return m_useCnt; }

private:
    static int m_fd_dma;
    static UInt8 m_useDmac;
    static UInt32 m_useCnt;
    static UInt8 mb_useDmacCh5;
    static Int64 m_offset;
};

class DmacLinkedList {
public:
    static constexpr UInt32 kErrFull = 0xC8001001;

    // The item area: its virtual address, size and virtual-minus-physical offset.
    DmacLinkedList(void* area, UInt32 size, Int64 offset, Int64 secondValue = 0);
    virtual ~DmacLinkedList();  // the demultiplexers' transfer list is one
    DmacLinkedList(const DmacLinkedList&) = delete;
    DmacLinkedList& operator=(const DmacLinkedList&) = delete;

    // Appends the items of one copy: 0, or kErrFull (the items that fit stay).
    UInt32 AddPhysical(UInt32 destination, UInt32 source, UInt32 length);
    // The same for virtual addresses with their own offsets.
    UInt32 Add(void* destination, const void* source, Int64 destinationOffset, Int64 sourceOffset, UInt32 length);
    void Clear() { m_num = 0; }
    // Runs and empties the chain: DmacLib::Execute's result, 0 for an empty list.
    UInt32 Execute();
    void Dump() const;

    UInt32 GetNum() const { return m_num; }
    UInt32 GetCapacity() const { return m_capacity; }
    const DmacLinkItem* GetItem(UInt32 index) const { return index < m_num ? &mp_items[index] : nullptr; }

    static MonCtrl m_monDmacLinkList;

private:
    DmacLinkItem* mp_items;
    UInt32 m_physical;
    UInt32 m_capacity;
    UInt32 m_num;
};
