#include "mpr/player/base_cc.h"

#include <vector>

#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_util_lock.h"
#include "mpr/utils/mpr_util_msgq.h"
#include "mpr/utils/mpr_util_thread.h"

BaseCc::BaseCc(UInt32 tid, UInt32 commandCount, UInt32 commandSize, UInt32 callbackCount, UInt32 callbackSize)
    : m_tid(tid),
      mp_thread(nullptr),
      mp_event(new MprUtil_Event()),
      mp_commands(new MprUtil_MsgQueue(commandCount, commandSize)),
      mp_callbacks(new MprUtil_MsgQueue(callbackCount, callbackSize)),
      m_commandSize(commandSize),
      m_callbackSize(callbackSize) {
    mp_thread = new MprUtil_Thread(Entry, this, tid);
}

BaseCc::~BaseCc() {
    delete mp_event;
    delete mp_commands;
    delete mp_callbacks;
    delete mp_thread;
}

UInt32 BaseCc::SetCallback(UInt32 user, MprCallbackFunc fn, void* owner) {
    if (fn == nullptr || owner == nullptr) return CcErr::kInvalidArg;
    mp_callbackFn = fn;
    mp_callbackOwner = owner;
    m_callbackUser = user;
    return 0;
}

UInt32 BaseCc::NotifyCallback(UInt32 event, void* data, UInt32 size) {
    if (mp_callbackFn == nullptr) return 0;
    return mp_callbackFn(m_callbackUser, event, data, size, mp_callbackOwner);
}

UInt32 BaseCc::SetCommand(UInt32 id, const void* data, UInt32 size) {
    if (mp_commands->Send(id, 0, data, size, MPRUTIL_NO_WAIT) != MprUtil_MsgQueue::kOk) {
        MonLib::PutStr("[Mpr]### SetCommand Error!! ###\r\n");
        return 0;
    }
    mp_event->Set(id);
    return 1;
}

UInt32 BaseCc::CallbackFromFilter(UInt32 id, UInt32 parameter, const void* data, UInt32 size, bool, void* owner) {
    BaseCc* self = static_cast<BaseCc*>(owner);
    if (self == nullptr) return 0;
    if (self->mp_callbacks->Send(id, parameter, data, size, MPRUTIL_NO_WAIT) == MprUtil_MsgQueue::kFull) {
        MonLib::PutStr("[Mpr]### Callback Queue is Full!! ###\r\n");
        return 0;
    }
    self->mp_event->Set(2);
    return 1;
}

UInt32 BaseCc::GetCommand() {
    std::vector<UInt8> buffer(m_commandSize);
    if (mp_commands->GetNum() == 0) mp_event->Wait(-1);
    UInt32 id = 0;
    UInt32 parameter = 0;
    UInt32 size = 0;
    if (mp_commands->Receive(&id, &parameter, buffer.data(), &size, MPRUTIL_NO_WAIT) != MprUtil_MsgQueue::kOk) {
        return 0;
    }
    return id;
}

UInt32 BaseCc::StartThread() {
    if (mb_started) return 0;
    mb_started = true;
    return static_cast<UInt32>(mp_thread->Start());
}

UInt32 BaseCc::JoinThread() {
    if (!mb_started || mb_joined) return 0;
    mb_joined = true;
    return static_cast<UInt32>(mp_thread->Join());
}

int BaseCc::Entry(void* argument) {
    static_cast<BaseCc*>(argument)->Run();
    return 0;
}

BaseCcIf::~BaseCcIf() = default;
