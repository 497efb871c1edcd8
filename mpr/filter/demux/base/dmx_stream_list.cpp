#include "mpr/filter/demux/base/dmx_stream_list.h"

#include <cstring>

#include "mpr/utils/mon_lib.h"

DmxStreamList::DmxStreamList(UInt32 count, intptr_t addressOffset, UInt32 parameter)
    : BaseList(count), m_total(0), m_addressOffset(addressOffset), m_parameter(parameter) {}

DmxStreamList::~DmxStreamList() = default;

UInt32 DmxStreamList::GetTotal(UInt32* total) const {
    if (total != nullptr) *total = m_total;
    return 0;
}

UInt32 DmxStreamList::GetStreamSize(UInt32* size) const {
    UInt32 sum = 0;
    for (UInt32 i = 0; i < GetNum(); ++i) {
        void* p = nullptr;
        UInt32 s = 0;
        if (Get(i, &p, &s) != 0) return ER_SIZE_GET;
        sum += s;
    }
    if (size != nullptr) *size = sum;
    return 0;
}

UInt32 DmxStreamList::Clear() {
    BaseList::Clear();
    m_total = 0;
    return 0;
}

UInt32 DmxStreamList::Consume(UInt32 bytes) {
    while (bytes > 0) {
        void* p = nullptr;
        UInt32 s = 0;
        if (Get(0, &p, &s) != 0) return ER_CONSUME_GET;
        UInt32 k = bytes < s ? bytes : s;
        if (k > 0) {
            if (DelByLen(k) != 0) return ER_CONSUME_DEL_LEN;
        } else if (Del(1) != 0) {
            return ER_CONSUME_DEL;
        }
        m_total += k;
        bytes -= k;
    }
    return 0;
}

UInt32 DmxStreamList::Read(void* buffer, UInt32 length) {
    UInt8* out = static_cast<UInt8*>(buffer);
    while (length > 0) {
        void* p = nullptr;
        UInt32 s = 0;
        if (Get(0, &p, &s) != 0) return ER_READ_GET;
        UInt32 k = length < s ? length : s;
        if (k > 0) {
            std::memcpy(out, p, k);
            out += k;
            if (DelByLen(k) != 0) return ER_READ_DEL_LEN;
        } else if (Del(1) != 0) {
            return ER_READ_DEL;
        }
        m_total += k;
        length -= k;
    }
    return 0;
}

UInt32 DmxStreamList::Copy(DmxStreamList* destination, UInt32 bytes, DmxLinkedList* transfer) {
    if (transfer == nullptr) return ER_NO_TRANSFER;
    while (bytes > 0) {
        void* p = nullptr;
        UInt32 s = 0;
        if (Get(0, &p, &s) != 0) return ER_COPY_GET;
        UInt32 k = bytes < s ? bytes : s;
        if (k == 0) {
            if (Del(1) != 0) return ER_CONSUME_DEL;  // an empty area: dropped, nothing moved
            continue;
        }
        UInt32 rc = transfer->Push(destination, static_cast<UInt32>(reinterpret_cast<intptr_t>(p) - m_addressOffset), k);
        if (rc == 0) rc = Consume(k);
        if (rc != 0) return rc;
        bytes -= k;
    }
    return 0;
}

UInt32 DmxStreamList::DmaCopy(DmxStreamList* destination, UInt32 bytes, DmacLinkedList* link) {
    if (link == nullptr || destination == nullptr) return ER_NO_TRANSFER;
    while (bytes > 0) {
        void* sp = nullptr;
        UInt32 ss = 0;
        if (Get(0, &sp, &ss) != 0) return ER_DMA_SOURCE_GET;
        void* dp = nullptr;
        UInt32 ds = 0;
        if (destination->Get(0, &dp, &ds) != 0) return ER_DMA_DESTINATION_GET;
        // Empty areas at either head are dropped without moving anything.
        if (ss == 0) {
            if (Del(1) != 0) return ER_CONSUME_DEL;
            continue;
        }
        if (ds == 0) {
            if (destination->Del(1) != 0) return ER_CONSUME_DEL;
            continue;
        }
        UInt32 k = ds < ss ? ds : ss;
        if (bytes < k) k = bytes;
        if (link->Add(dp, sp, destination->m_addressOffset, m_addressOffset, k) != 0) return ER_DMA_ADD;
        UInt32 rc = Consume(k);
        if (rc == 0) rc = destination->Consume(k);
        if (rc != 0) return rc;
        bytes -= k;
    }
    return 0;
}

void DmxStreamList::Dump(const BaseList* list) {
    for (int i = 0; i < 41; ++i) MonLib::PutChar('-');
    MonLib::PutCrLf();
    UInt32 n = list != nullptr ? list->GetNum() : 0;
    MonLib::PutStr("list num : ");
    MonLib::PutDec(n);
    MonLib::PutCrLf();
    for (UInt32 i = 0; i < n; ++i) {
        void* p = nullptr;
        UInt32 s = 0;
        list->Get(i, &p, &s);
        MonLib::PutStr("list[");
        MonLib::PutDec(i);
        MonLib::PutStr("] addr:0x");
        MonLib::PutHex(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(p)));
        MonLib::PutStr("  size:");
        MonLib::PutDec(s);
        MonLib::PutCrLf();
    }
    for (int i = 0; i < 41; ++i) MonLib::PutChar('-');
    MonLib::PutCrLf();
}

DmxLinkedList::DmxLinkedList(void* areaVirtual, UInt32 areaSize, intptr_t addressOffset, UInt32 parameter)
    : DmacLinkedList(areaVirtual, areaSize, addressOffset, parameter), mp_pending(nullptr),
      m_pendingCapacity(GetCapacity()), m_pendingCount(0) {
    mp_pending = new Pending[m_pendingCapacity != 0 ? m_pendingCapacity : 1]();
}

DmxLinkedList::~DmxLinkedList() { delete[] mp_pending; }

UInt32 DmxLinkedList::Push(DmxStreamList* destination, UInt32 sourcePhysical, UInt32 size) {
    if (m_pendingCount >= m_pendingCapacity || destination == nullptr) return ER_PUSH_FULL;
    mp_pending[m_pendingCount++] = Pending{sourcePhysical, destination, size};
    return 0;
}

UInt32 DmxLinkedList::Xfer() {
    UInt32 rc = 0;
    for (UInt32 i = 0; i < m_pendingCount && rc == 0; ++i) {
        Pending& e = mp_pending[i];
        while (e.remaining != 0 && rc == 0) {
            void* p = nullptr;
            UInt32 s = 0;
            if (e.destination->Get(0, &p, &s) != 0) {
                rc = ER_XFER_GET;
                break;
            }
            if (s == 0) {
                if (e.destination->Del(1) != 0) rc = ER_XFER_DEL;
                continue;
            }
            UInt32 k = e.remaining < s ? e.remaining : s;
            if (AddPhysical(static_cast<UInt32>(reinterpret_cast<intptr_t>(p) - e.destination->GetAddressOffset()),
                            e.source, k) != 0) {
                rc = ER_XFER_ADD;
                break;
            }
            if (e.destination->DelByLen(k) != 0) {
                rc = ER_XFER_DEL;
                break;
            }
            e.source += k;
            e.remaining -= k;
        }
    }
    m_pendingCount = 0;
    if (rc != 0) {
        DmacLinkedList::Clear();
        return rc;
    }
    return Execute() != 0 ? UInt32{ER_XFER_EXECUTE} : 0u;
}

UInt32 DmxLinkedList::Clear() {
    m_pendingCount = 0;
    DmacLinkedList::Clear();
    return 0;
}
