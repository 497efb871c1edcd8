#include "mpr/filter/demux/base/dmac_linked_list.h"

#include <fcntl.h>

#include "platform/posix/posix.h"

namespace {

// The controller's request record and control word.
struct DmacRequest {
    UInt32 source;
    UInt32 destination;
    UInt32 next;
    UInt32 control;
    UInt32 zero;
    UInt32 channel;
};
static_assert(sizeof(DmacRequest) == 24, "request record");

constexpr unsigned long kDmacRequest = 0x40046720;
constexpr unsigned long kDmacEnableSync = 0x40046725;
constexpr unsigned long kDmacFree = 0x40046722;
constexpr UInt32 kDmacSrcIncrement = 1u << 26;
constexpr UInt32 kDmacDstIncrement = 1u << 27;
constexpr UInt32 kDmacLast = 1u << 31;

}  // namespace

DmacLinkedList::DmacLinkedList(void* areaVirtual, UInt32 areaSize, intptr_t addressOffset, UInt32 parameter)
    : mp_items(static_cast<Item*>(areaVirtual)), m_capacity(areaVirtual != nullptr ? areaSize / kItemBytes : 0),
      m_count(0), m_offset(addressOffset), m_channel(parameter < 8 ? parameter : 0),
      m_device(posix::open("/dev/dma", O_RDWR)) {}

DmacLinkedList::~DmacLinkedList() {
    if (m_device >= 0) posix::close(m_device);
}

UInt32 DmacLinkedList::PhysicalOf(UInt32 index) const {
    return static_cast<UInt32>(reinterpret_cast<intptr_t>(&mp_items[index]) - m_offset);
}

UInt32 DmacLinkedList::AddPhysical(UInt32 destination, UInt32 source, UInt32 bytes) {
    UInt32 pieces = (bytes + kPieceBytes - 1) / kPieceBytes;
    if (pieces > m_capacity - m_count) return ER_FULL;
    while (bytes > 0) {
        UInt32 n = bytes < kPieceBytes ? bytes : kPieceBytes;
        mp_items[m_count] = Item{source, destination, 0, n | kDmacSrcIncrement | kDmacDstIncrement};
        ++m_count;
        source += n;
        destination += n;
        bytes -= n;
    }
    return 0;
}

UInt32 DmacLinkedList::Add(const void* destination, const void* source, intptr_t destinationOffset,
                           intptr_t sourceOffset, UInt32 bytes) {
    return AddPhysical(static_cast<UInt32>(reinterpret_cast<intptr_t>(destination) - destinationOffset),
                       static_cast<UInt32>(reinterpret_cast<intptr_t>(source) - sourceOffset), bytes);
}

UInt32 DmacLinkedList::Execute() {
    if (m_count == 0) return 0;
    for (UInt32 i = 0; i + 1 < m_count; ++i) mp_items[i].next = PhysicalOf(i + 1);
    mp_items[m_count - 1].next = 0;
    mp_items[m_count - 1].control |= kDmacLast;
    DmacRequest request{mp_items[0].source, mp_items[0].destination, mp_items[0].next, mp_items[0].control, 0,
                        m_channel};
    m_count = 0;
    if (m_device < 0 || posix::ioctl(m_device, kDmacRequest, &request) == -1) return ER_REQUEST;
    void* channel = reinterpret_cast<void*>(static_cast<uintptr_t>(m_channel));
    UInt32 result = 0;
    if (posix::ioctl(m_device, kDmacEnableSync, channel) == -1) result = ER_TRANSFER;
    if (posix::ioctl(m_device, kDmacFree, channel) == -1 && result == 0) result = ER_FREE;
    return result;
}

UInt32 DmacLinkedList::Clear() {
    m_count = 0;
    return 0;
}
