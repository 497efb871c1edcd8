// MprUtil_MsgQueue: the bounded message queue that carries commands to every media-core
// thread. A message is an id, a parameter word and up to the queue's maximum size of
// data, copied into the queue. Messages leave in the order they were sent.
#pragma once

#include "mpr/utils/mpr_util_lock.h"
#include "mpr/utils/mpr_types.h"

class MonCtrl;

class MprUtil_MsgQueue : public MprUtil_Base {
public:
    enum Result : UInt32 { kOk = 0, kBadArgument = 1, kFull = 2, kEmpty = 3, kTimeout = 4, kWaitError = 5 };

    // One block of count x (12 + size) bytes; throws std::bad_alloc when out of memory.
    MprUtil_MsgQueue(UInt32 count, UInt32 size);
    ~MprUtil_MsgQueue() override;
    MprUtil_MsgQueue(const MprUtil_MsgQueue&) = delete;
    MprUtil_MsgQueue& operator=(const MprUtil_MsgQueue&) = delete;

    // Copies the data; 1 for a size above the maximum or data missing for a non-zero size.
    UInt32 Send(UInt32 id, UInt32 param, const void* data, UInt32 size, int timeout);
    // Takes the oldest message; every output may be null. `data` must hold the maximum.
    UInt32 Receive(UInt32* id, UInt32* param, void* data, UInt32* size, int timeout);
    // Copies message `index` (0 = oldest) without removing it: 3 empty, 1 not present.
    UInt32 Peek(UInt32 index, UInt32* id, UInt32* param, void* data, UInt32* size);
    // selector 0 the id, 1 the parameter.
    UInt32 PeekField(UInt32 index, UInt32 selector, UInt32* out);
    // Receives without waiting until nothing is left; returns 3.
    UInt32 Flush();
    UInt32 GetNum();
    // With a null channel, a static one tagged "MsgQueue" is used.
    void Dump(MonCtrl* mon, bool withData);

private:
    UInt8* SlotOf(UInt32 n) const;

    UInt32 m_maxCount;
    UInt32 m_maxSize;
    UInt32 m_head;
    UInt32 m_count;
    UInt8* mp_buffer;
    sys::Mutex m_mutex;
    sys::CondVar m_notFull;
    sys::CondVar m_notEmpty;
    UInt32 m_waitSenders;
    UInt32 m_waitReceivers;
};
