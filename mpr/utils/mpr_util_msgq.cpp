#include "mpr/utils/mpr_util_msgq.h"

#include <cstdint>
#include <cstring>

#include "mpr/utils/mon_ctrl.h"
#include "platform/bytes/byte_order.h"

namespace {

constexpr UInt32 kSlotHeader = 12;  // id, parameter, data size

int wait_on(sys::CondVar& cond, sys::Mutex& mutex, int timeout, const timespec& deadline) {
    return MprUtil_CondWaitUntil(&cond, &mutex, timeout, deadline);
}


}  // namespace

MprUtil_MsgQueue::MprUtil_MsgQueue(UInt32 count, UInt32 size)
    : m_maxCount(count), m_maxSize(size), m_head(0), m_count(0),
      mp_buffer(new UInt8[static_cast<size_t>(count) * (kSlotHeader + size)]), m_waitSenders(0), m_waitReceivers(0) {}

MprUtil_MsgQueue::~MprUtil_MsgQueue() { delete[] mp_buffer; }

UInt8* MprUtil_MsgQueue::SlotOf(UInt32 n) const {
    return mp_buffer + static_cast<size_t>((m_head + n) % m_maxCount) * (kSlotHeader + m_maxSize);
}

UInt32 MprUtil_MsgQueue::Send(UInt32 id, UInt32 param, const void* data, UInt32 size, int timeout) {
    if ((size > 0 && data == nullptr) || size > m_maxSize) return kBadArgument;
    m_mutex.lock();
    if (m_count >= m_maxCount) {
        if (timeout == MPRUTIL_NO_WAIT) {
            m_mutex.unlock();
            return kFull;
        }
        timespec deadline{};
        if (timeout != MPRUTIL_WAIT_FOREVER) MprUtil_GetAbsTime(timeout, &deadline);
        ++m_waitSenders;
        while (m_count >= m_maxCount) {
            int rc = wait_on(m_notFull, m_mutex, timeout, deadline);
            if (rc != 0 && m_count >= m_maxCount) {
                --m_waitSenders;
                m_mutex.unlock();
                return rc == MPRUTIL_ETIMEDOUT ? kTimeout : kWaitError;
            }
        }
        --m_waitSenders;
    }
    UInt8* slot = SlotOf(m_count);
    ByteOrder_WriteLE32(slot, id);
    ByteOrder_WriteLE32(slot + 4, param);
    ByteOrder_WriteLE32(slot + 8, size);
    if (size > 0) std::memcpy(slot + kSlotHeader, data, size);
    ++m_count;
    bool wake = m_waitReceivers > 0;
    m_mutex.unlock();
    // Woken after the unlock, so a receiver does not wake only to wait for the mutex.
    if (wake) m_notEmpty.broadcast();
    return kOk;
}

UInt32 MprUtil_MsgQueue::Receive(UInt32* id, UInt32* param, void* data, UInt32* size, int timeout) {
    m_mutex.lock();
    if (m_count == 0) {
        if (timeout == MPRUTIL_NO_WAIT) {
            m_mutex.unlock();
            return kEmpty;
        }
        timespec deadline{};
        if (timeout != MPRUTIL_WAIT_FOREVER) MprUtil_GetAbsTime(timeout, &deadline);
        ++m_waitReceivers;
        while (m_count == 0) {
            int rc = wait_on(m_notEmpty, m_mutex, timeout, deadline);
            if (rc != 0 && m_count == 0) {
                --m_waitReceivers;
                m_mutex.unlock();
                return rc == MPRUTIL_ETIMEDOUT ? kTimeout : kWaitError;
            }
        }
        --m_waitReceivers;
    }
    const UInt8* slot = SlotOf(0);
    UInt32 length = ByteOrder_ReadLE32(slot + 8);
    if (id != nullptr) *id = ByteOrder_ReadLE32(slot);
    if (param != nullptr) *param = ByteOrder_ReadLE32(slot + 4);
    if (size != nullptr) *size = length;
    if (data != nullptr && length > 0) std::memcpy(data, slot + kSlotHeader, length);
    m_head = (m_head + 1) % m_maxCount;
    --m_count;
    bool wake = m_waitSenders > 0;
    m_mutex.unlock();
    if (wake) m_notFull.broadcast();
    return kOk;
}

UInt32 MprUtil_MsgQueue::Peek(UInt32 index, UInt32* id, UInt32* param, void* data, UInt32* size) {
    m_mutex.lock();
    UInt32 result = kOk;
    if (m_count == 0) {
        result = kEmpty;
    } else if (index >= m_count) {
        result = kBadArgument;
    } else {
        const UInt8* slot = SlotOf(index);
        UInt32 length = ByteOrder_ReadLE32(slot + 8);
        if (id != nullptr) *id = ByteOrder_ReadLE32(slot);
        if (param != nullptr) *param = ByteOrder_ReadLE32(slot + 4);
        if (size != nullptr) *size = length;
        if (data != nullptr && length > 0) std::memcpy(data, slot + kSlotHeader, length);
    }
    m_mutex.unlock();
    return result;
}

UInt32 MprUtil_MsgQueue::PeekField(UInt32 index, UInt32 selector, UInt32* out) {
    if (selector > 1 || out == nullptr) return kBadArgument;
    return selector == 0 ? Peek(index, out, nullptr, nullptr, nullptr) : Peek(index, nullptr, out, nullptr, nullptr);
}

UInt32 MprUtil_MsgQueue::Flush() {
    UInt32 result;
    while ((result = Receive(nullptr, nullptr, nullptr, nullptr, MPRUTIL_NO_WAIT)) == kOk) {
    }
    return result;
}

UInt32 MprUtil_MsgQueue::GetNum() {
    m_mutex.lock();
    UInt32 count = m_count;
    m_mutex.unlock();
    return count;
}

void MprUtil_MsgQueue::Dump(MonCtrl* mon, bool withData) {
    static MonCtrl* s_channel = new MonCtrl("MsgQueue", true);  // built on first use, kept
    if (mon == nullptr) mon = s_channel;
    m_mutex.lock();
    mon->PutTag();
    mon->PutStr("THIS:");
    mon->PutHex(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(this)));
    mon->PutStr(" MAXCOUNT:");
    mon->PutHex(8, m_maxCount);
    mon->PutStr(" MAXSIZE:");
    mon->PutHex(8, m_maxSize);
    mon->PutStr(" BUFFERADDR:");
    mon->PutHex(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(mp_buffer)));
    mon->PutCrLf();
    for (UInt32 n = 0; n < m_count; ++n) {
        const UInt8* slot = SlotOf(n);
        UInt32 length = ByteOrder_ReadLE32(slot + 8);
        mon->PutDecWidth(3, n);
        mon->PutStr(" / ");
        mon->PutDecWidth(3, m_count);
        mon->PutStr(" PARAM1:");
        mon->PutHex(8, ByteOrder_ReadLE32(slot));
        mon->PutStr(" PARAM2:");
        mon->PutHex(8, ByteOrder_ReadLE32(slot + 4));
        mon->PutStr(" SIZE:");
        mon->PutHex(8, length);
        mon->PutCrLf();
        if (withData && length > 0) mon->Dump(0, slot + kSlotHeader, length, true);
    }
    m_mutex.unlock();
}
