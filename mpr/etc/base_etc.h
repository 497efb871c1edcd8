// BaseEtc: the thread and event queue under both side-information managers. Producers
// post event ids (the decoder and encoder interfaces through BaseEtc::Event, the players
// their own); the thread hands each to EventProcess in posting order, and posts a time-out
// event itself whenever 100 milliseconds pass without a post. The owner's callback is
// called on this thread.
//
// The thread holds the mutex while it processes: neither EventProcess nor the owner's
// callback may post to the same object.
#pragma once

#include "mpr/utils/mpr_types.h"
#include "mpr/utils/thread_info.h"
#include "platform/sys/sys.h"

class MprUtil_MsgQueue;
class MprUtil_Thread;

class BaseEtc {
public:
    static constexpr UInt32 kQueueCount = 32;
    static constexpr int kTimeOutMs = 100;
    static constexpr UInt32 EVENT_FACTOR_TIME_OUT = 0;
    static constexpr UInt32 kErrNullCallback = 0x1d000001;

    // (user data, event id, data, size, synchronous, owner).
    typedef UInt32 (*Callback_t)(UInt32 user, UInt32 event, void* data, UInt32 size, bool synchronous, void* owner);

    explicit BaseEtc(ThreadInfo::Tid tid);
    // Does not stop the thread: the derived destructor calls StopThread first.
    virtual ~BaseEtc();
    BaseEtc(const BaseEtc&) = delete;
    BaseEtc& operator=(const BaseEtc&) = delete;

    void StopThread();
    static void Event(UInt32 event, void* self);
    // A full queue drops the event silently.
    void PostEvent(UInt32 event);
    UInt32 SetCallback(UInt32 user, Callback_t callback, void* owner);
    // caller: the manager that reports, for the console's trace (null: this object).
    UInt32 Callback(UInt32 event, void* data, UInt32 size, const void* caller = nullptr);
    static UInt32 DummyCallback(UInt32, UInt32, void*, UInt32, bool, void*) { return 0; }

protected:
    virtual void EventProcess(UInt32) {}
    void SetAccepting(bool on) { mb_accepting = on; }

private:
    static int Main(void* self);
    void Loop();

    MprUtil_Thread* mp_thread;
    sys::Mutex m_mutex;
    sys::CondVar m_cond;
    bool mb_stop = false;
    bool mb_accepting = false;
    bool mb_posted = false;
    MprUtil_MsgQueue* mp_queue;
    Callback_t mp_callback = &DummyCallback;
    UInt32 m_user = 0;
    void* mp_owner = nullptr;
};
