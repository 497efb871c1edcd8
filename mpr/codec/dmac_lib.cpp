#include "mpr/codec/dmac_lib.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_util_lock.h"
#include "platform/hw/hw.h"
#include "platform/posix/posix.h"

namespace {

constexpr unsigned long kRequestDma = 0x40046720;
constexpr unsigned long kEnableDmaSync = 0x40046725;
constexpr unsigned long kFreeDma = 0x40046722;
constexpr UInt32 kChainLimit = 30000;

MonCtrl s_monDmacLib("DMACLIB", false);

// Open, close and every execution: the device sees one chain at a time.
MprUtil_RwLock& dmac_lock() {
    static auto* lock = new MprUtil_RwLock();
    return *lock;
}

void lock() { dmac_lock().Lock(1, MPRUTIL_WAIT_FOREVER); }
void unlock() { dmac_lock().Unlock(); }

void print_failure(const char* what, int ret) {
    int error = errno;
    MonLib::PutStr(what);
    MonLib::PutStr("\r\n   ret   = 0x");
    MonLib::PutHex(8, static_cast<UInt32>(ret));
    MonLib::PutStr("\r\n   errno = 0x");
    MonLib::PutHex(8, static_cast<UInt32>(error));
    MonLib::PutCrLf();
}

UInt32 burst_of(UInt32 width) { return width == dmac::kByte ? 3 : width == dmac::kHalfword ? 2 : 1; }

}  // namespace

int DmacLib::m_fd_dma = -1;
UInt8 DmacLib::m_useDmac = 1;
UInt32 DmacLib::m_useCnt = 0;
UInt8 DmacLib::mb_useDmacCh5 = 0;
Int64 DmacLib::m_offset = 0;

UInt32 DmacLib::Open() {
    lock();
    if (m_fd_dma < 0) {
        m_fd_dma = posix::open("/dev/dma", O_RDWR | O_CLOEXEC);
        if (m_fd_dma < 0) {
            m_fd_dma = -1;
            s_monDmacLib.PutStrLn("/dev/dma open failed");
        }
    }
    ++m_useCnt;
    unlock();
    return 0;
}

UInt32 DmacLib::Close() {
    lock();
    if (m_useCnt == 0) {
        MonLib::PutStr("DMA Close Error\r\n");
    } else {
        if (m_useCnt == 1 && m_fd_dma >= 0) {
            posix::close(m_fd_dma);
            m_fd_dma = -1;
        }
        --m_useCnt;
    }
    unlock();
    return 0;
}

UInt32 DmacLib::Execute(DmacRequest* request) {
    if (request == nullptr) return 1;
    lock();
    UInt32 channel = 4;
    if (mb_useDmacCh5 == 0) {
        channel = 5;
        mb_useDmacCh5 = 1;
    }
    request->channel = channel;
    bool device = m_fd_dma >= 0 && m_useDmac != 0;
    UInt32 result = 0;
    auto arg = reinterpret_cast<void*>(static_cast<uintptr_t>(channel));
    int ret = 0;
    if (device && (ret = posix::ioctl(m_fd_dma, kRequestDma, request)) == -1) {
        print_failure("ioctl REQUEST_DMA faild", ret);
        result = kErrRequest;
    } else {
        if (device) {
            ret = posix::ioctl(m_fd_dma, kEnableDmaSync, arg);
        } else {
            ret = CopyByCpu(&request->first);
        }
        if (ret == -1) {
            print_failure("ioctl ENABLE_DMA_SYNC faild", ret);
            result = kErrTransfer;
        }
        if (device && (ret = posix::ioctl(m_fd_dma, kFreeDma, arg)) == -1) {
            print_failure("ioctl FREE_DMA faild", ret);
            if (result == 0) result = kErrFree;
        }
    }
    if (channel == 5) mb_useDmacCh5 = 0;
    unlock();
    return result;
}

int DmacLib::CopyByCpu(const DmacLinkItem* first) {
    DmacLinkItem item = *first;
    for (UInt32 n = 0; n < kChainLimit; ++n) {
        UInt32 width = item.control >> dmac::kSrcWidthShift & 3;
        UInt32 unit = width == dmac::kHalfword ? 2 : width == dmac::kWord ? 4 : 1;
        UInt32 bytes = (item.control & dmac::kCountMask) * unit;
        // The chain comes from memory others write: each range must lie in RAM.
        if (bytes > 0) {
            if (hw::ram_ptr(item.source, bytes) == nullptr || hw::ram_ptr(item.destination, bytes) == nullptr) {
                return -1;
            }
            auto* src = reinterpret_cast<const UInt8*>(static_cast<intptr_t>(item.source + m_offset));
            auto* dst = reinterpret_cast<UInt8*>(static_cast<intptr_t>(item.destination + m_offset));
            std::memmove(dst, src, bytes);
        }
        if (item.next == 0) return 0;
        if (hw::ram_ptr(item.next, sizeof item) == nullptr) return -1;
        std::memcpy(&item, reinterpret_cast<const void*>(static_cast<intptr_t>(item.next + m_offset)), sizeof item);
    }
    return -1;
}

// ---- link lists ---------------------------------------------------------------------------

MonCtrl DmacLinkedList::m_monDmacLinkList("DMACLINKLIST", false);

DmacLinkedList::DmacLinkedList(void* area, UInt32 size, Int64 offset, Int64 secondValue)
    : mp_items(static_cast<DmacLinkItem*>(area)),
      m_physical(static_cast<UInt32>(reinterpret_cast<intptr_t>(area) - offset)),
      m_capacity(area != nullptr ? size / sizeof(DmacLinkItem) : 0),
      m_num(0) {
    (void)secondValue;  // kept by the callers' interface, not used
    const MonCtrl& m = m_monDmacLinkList;
    m.PutStr("LinkListAreaStartAddressVirtual  : 0x");
    m.PutHexLn(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(area)));
    m.PutStr("LinkListAreaStartAddressPhysical : 0x");
    m.PutHexLn(8, m_physical);
    m.PutStr("LinkListAreaSize                 : ");
    m.PutDecLn(size);
    m.PutStr("LinkListItemMaxNum               : ");
    m.PutDecLn(m_capacity);
    DmacLib::Open();
    DmacLib::SetOffset(offset);
}

DmacLinkedList::~DmacLinkedList() { DmacLib::Close(); }

UInt32 DmacLinkedList::AddPhysical(UInt32 dst, UInt32 src, UInt32 n) {
    while (n > 0) {
        UInt32 dstWidth = dst % 2 != 0 ? dmac::kByte : dmac::kHalfword;
        UInt32 srcWidth = src % 2 != 0 ? dmac::kByte : dmac::kHalfword;
        UInt32 piece = 0, count = 0;
        if (n <= dmac::kMaxPiece && n % 4 != 0) {
            piece = n;
            if (n % 2 != 0) {
                dstWidth = srcWidth = dmac::kByte;
                count = n;
            } else {
                count = srcWidth == dmac::kByte ? n : n / 2;
            }
        } else {
            piece = n < dmac::kMaxPiece ? n : dmac::kMaxPiece;
            if (dst % 4 == 0) dstWidth = dmac::kWord;
            if (src % 4 == 0) {
                srcWidth = dmac::kWord;
                count = piece / 4;
            } else {
                count = srcWidth == dmac::kByte ? piece : piece / 2;
            }
        }
        if (m_num >= m_capacity) return kErrFull;
        DmacLinkItem& item = mp_items[m_num];
        item.source = src;
        item.destination = dst;
        item.next = m_physical + (m_num + 1) * static_cast<UInt32>(sizeof(DmacLinkItem));
        item.control = dmac::kSrcIncrement | dmac::kDstIncrement | dstWidth << dmac::kDstWidthShift |
                       srcWidth << dmac::kSrcWidthShift | burst_of(dstWidth) << dmac::kDstBurstShift |
                       burst_of(srcWidth) << dmac::kSrcBurstShift | (count & dmac::kCountMask);
        ++m_num;
        dst += piece;
        src += piece;
        n -= piece;
    }
    return 0;
}

UInt32 DmacLinkedList::Add(void* destination, const void* source, Int64 destinationOffset, Int64 sourceOffset,
                           UInt32 length) {
    auto dst = static_cast<UInt32>(reinterpret_cast<intptr_t>(destination) - destinationOffset);
    auto src = static_cast<UInt32>(reinterpret_cast<intptr_t>(source) - sourceOffset);
    return AddPhysical(dst, src, length);
}

UInt32 DmacLinkedList::Execute() {
    if (m_num == 0) return 0;
    DmacLinkItem& last = mp_items[m_num - 1];
    last.next = 0;
    last.control |= dmac::kInterrupt;
    Dump();
    DmacRequest request{mp_items[0], 0, 0};
    UInt32 result = DmacLib::Execute(&request);
    m_num = 0;
    return result;
}

void DmacLinkedList::Dump() const {
    const MonCtrl& m = m_monDmacLinkList;
    if (!m.GetEnable()) return;
    m.PutStrLn("-- Linked List -------------------------------------");
    m.PutStr("  num : ");
    m.PutDecLn(m_num);
    for (UInt32 i = 0; i < m_num; ++i) {
        const DmacLinkItem& item = mp_items[i];
        m.PutStr("  [");
        m.PutDecWidth(3, i);
        m.PutStr("] dst 0x");
        m.PutHex(8, item.destination);
        m.PutStr(" src 0x");
        m.PutHex(8, item.source);
        m.PutStr(" cnt ");
        m.PutDecWidth(4, item.control & dmac::kCountMask);
        m.PutStr(" next 0x");
        m.PutHex(8, item.next);
        m.PutStr(" ctrl 0x");
        m.PutHexLn(8, item.control);
    }
    m.PutStrLn("----------------------------------------------------");
}
