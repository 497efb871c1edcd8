/*
 * Runs a worker thread that takes events from a queue and passes them one by one to EventProcess.
 * PostEvent queues an event and wakes the thread; when none comes in time, Loop queues a time-out
 * event itself. One mutex guards the posted and stop flags. Results go out through Callback, so
 * SetCallback has to succeed before that is used. StopThread sets the stop flag and waits for the
 * thread to end.
 */
#include "mpr/etc/base_etc.h"

#include <mutex>

#include "mpr/etc/etc_mon_lib.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_util_msgq.h"
#include "mpr/utils/mpr_util_thread.h"

BaseEtc::BaseEtc(ThreadInfo::Tid tid) : mp_queue(new MprUtil_MsgQueue(kQueueCount, 0)) {
    EtcMonLib::EventTrace(EtcMonLib::kBase, EtcMonLib::kConstruct);
    mp_thread = new MprUtil_Thread(&Main, this, tid);
    mp_thread->Start();
}

BaseEtc::~BaseEtc() {
    delete mp_thread;
    delete mp_queue;
    EtcMonLib::EventTrace(EtcMonLib::kBase, EtcMonLib::kDestruct);
}

void BaseEtc::StopThread() {
    {
        std::lock_guard<sys::Mutex> hold(m_mutex);
        mb_stop = true;
        m_cond.signal();
    }
    mp_thread->Join();
}

void BaseEtc::Event(UInt32 event, void* self) {
    if (self != nullptr) static_cast<BaseEtc*>(self)->PostEvent(event);
}

void BaseEtc::PostEvent(UInt32 event) {
    std::lock_guard<sys::Mutex> hold(m_mutex);
    mp_queue->Send(event, 0, nullptr, 0, 0);
    mb_posted = true;
    m_cond.signal();
}

UInt32 BaseEtc::SetCallback(UInt32 user, Callback_t callback, void* owner) {
    if (EtcMonLib::IsDebugOn(EtcMonLib::kBase)) {
        EtcMonLib::DebugHead(EtcMonLib::kBase, 1);
        MonLib::PutStr("SetCallback()\r\n");
    }
    // A null callback is refused before anything is stored, so an earlier registration stays in
    // force.
    if (callback == nullptr) return kErrNullCallback;
    mp_owner = owner;
    mp_callback = callback;
    m_user = user;
    return 0;
}

UInt32 BaseEtc::Callback(UInt32 event, void* data, UInt32 size, const void* caller) {
    EtcMonLib::CallbackTrace(event, mp_owner, caller != nullptr ? caller : this, data, size);
    return mp_callback(m_user, event, data, size, false, mp_owner);
}

int BaseEtc::Main(void* self) {
    static_cast<BaseEtc*>(self)->Loop();
    return 0;
}

// A post that came while the thread was processing is seen before it waits again, so no
// event waits for the next time-out.
void BaseEtc::Loop() {
    std::unique_lock<sys::Mutex> hold(m_mutex);
    for (;;) {
        if (!mb_posted && !mb_stop) {
            // The deadline is fixed once, so a wake-up without a post does not lengthen the wait.
            int64_t deadline = sys::monotonic_ns() + int64_t{kTimeOutMs} * 1000 * 1000;
            while (!mb_posted && !mb_stop) {
                if (!m_cond.wait_until_monotonic(m_mutex, deadline)) break;
            }
            if (!mb_posted && !mb_stop) mp_queue->Send(EVENT_FACTOR_TIME_OUT, 0, nullptr, 0, 0);
        }
        mb_posted = false;
        // Stopping comes before the queue is read: events still in it are not processed.
        if (mb_stop) return;
        UInt32 n = mp_queue->GetNum();
        for (UInt32 i = 0; i < n; ++i) {
            UInt32 id = 0;
            if (mp_queue->Receive(&id, nullptr, nullptr, nullptr, 0) != 0) break;
            // While mb_accepting is false, events are taken off the queue and dropped, not kept
            // for later.
            if (mb_accepting) EventProcess(id);
        }
    }
}
