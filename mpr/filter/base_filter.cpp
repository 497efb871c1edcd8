/*
 * Carries events up from a filter and, for filters with a thread, commands down to it. Callback
 * forwards each event through a function pointer that is never null, and ReportResult uses it to
 * answer a command. In the threaded class, SetCommand posts to a queue and GetCommand takes from
 * it on the filter's thread. One mutex and condition variable tie the queue to the sleeping
 * thread. StartThread must succeed before JoinThread has any effect.
 */
#include "mpr/filter/base_filter.h"

#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_util_msgq.h"
#include "mpr/utils/mpr_util_thread.h"
#include "platform/sys/sys.h"

BaseFilter::BaseFilter()
    : m_filterState(0), mp_callback(&BaseFilter::DummyCallback), m_callbackId(0), mp_callbackContext(nullptr) {}

BaseFilter::~BaseFilter() = default;

UInt32 BaseFilter::SetCallback(UInt32 id, EventCallback callback, void* context) {
    // Refusing null keeps mp_callback callable, so Callback needs no check of its own.
    if (callback == nullptr) return E_INVALID_ARG;
    m_callbackId = id;
    mp_callback = callback;
    mp_callbackContext = context;
    return 0;
}

UInt32 BaseFilter::Callback(UInt32 event, void* param, UInt32 size, bool sync) {
    Int32 accepted = mp_callback(m_callbackId, event, param, size, sync, mp_callbackContext);
    // A refusal counts only for a synchronous event; otherwise the return value is 0 whatever the
    // receiver said.
    return sync && accepted == 0 ? static_cast<UInt32>(E_CALLBACK_REJECTED) : 0u;
}

UInt32 BaseFilter::ReportResult(UInt32 command, UInt32 result) {
    // The receiver gets a pointer to this local, so it must copy the value before it returns.
    UInt32 param = result;
    return Callback(command, &param, sizeof param, false);
}

// Returns 1, meaning accepted, so a synchronous event sent before SetCallback does not count as
// rejected.
Int32 BaseFilter::DummyCallback(unsigned long, unsigned long, void*, unsigned long, bool, void*) { return 1; }

// ---- BaseThreadFilter ---------------------------------------------------------------------------

BaseThreadFilter::BaseThreadFilter(ThreadInfo::Tid tid, UInt32 queueCount, UInt32 queueSize)
    : mp_thread(nullptr), mp_cmdQueue(new MprUtil_MsgQueue(queueCount, queueSize)), m_cmdData(0),
      mb_started(false), mb_joined(false) {
    // The thread only gets its entry point here; it must not run yet, because Main() belongs to a
    // derived class still to be constructed.
    mp_thread = new MprUtil_Thread(&BaseThreadFilter::ThreadInit, this, tid);
}

BaseThreadFilter::~BaseThreadFilter() {
    delete mp_cmdQueue;
    mp_cmdQueue = nullptr;
    if (mp_thread != nullptr) {
        // Calls JoinThread rather than the virtual Terminate, since the derived part is already
        // destroyed here. It returns at once if the thread was joined before or never started.
        JoinThread();
        delete mp_thread;
        mp_thread = nullptr;
    }
}

void BaseThreadFilter::StartThread() {
    mb_started = mp_thread->Start() == 0;
}

int BaseThreadFilter::ThreadInit(void* filter) {
    static_cast<BaseThreadFilter*>(filter)->Main();
    return 0;
}

// A post that must wait for room waits in the queue without the command mutex, so the
// filter thread can still take commands; the mutex covers only the queued post and its
// signal.
bool BaseThreadFilter::SetCommand(UInt32 command, int wait) {
    m_cmdMutex.lock();
    // Wait 0 keeps this post from blocking while the mutex is held.
    UInt32 rc = mp_cmdQueue->Send(command, 0, &m_cmdData, 0, 0);
    if (rc == MprUtil_MsgQueue::kOk) m_cmdCond.broadcast();
    m_cmdMutex.unlock();
    if (rc == MprUtil_MsgQueue::kFull && wait != 0) {
        rc = mp_cmdQueue->Send(command, 0, &m_cmdData, 0, wait);
        if (rc == MprUtil_MsgQueue::kOk) {
            // Taking the mutex means the signal cannot fall between GetCommand's look at the empty
            // queue and its wait, where it would be lost.
            m_cmdMutex.lock();
            m_cmdCond.broadcast();
            m_cmdMutex.unlock();
        }
    }
    return rc == MprUtil_MsgQueue::kOk;
}

void BaseThreadFilter::CutCommandWait() {
    m_cmdMutex.lock();
    mb_cutWait = true;
    m_cmdCond.broadcast();
    m_cmdMutex.unlock();
}

void BaseThreadFilter::CutCommandWaitOf(void* filter) { static_cast<BaseThreadFilter*>(filter)->CutCommandWait(); }

// A wake-up finds the queue empty when the post it signals was taken before this thread
// ran (a waiting post signals after its message is in): the wait goes on, within the
// timeout, rather than hand out a command that was never sent.
UInt32 BaseThreadFilter::GetCommand(int timeout, UInt32* command) {
    m_cmdMutex.lock();
    UInt32 taken = 0;
    if (mp_cmdQueue->GetNum() == 0) {
        if (timeout == 0) {
            m_cmdMutex.unlock();
            return E_CMD_NOT_REACHED;
        }
        if (timeout == kWaitForever) {
            while (mp_cmdQueue->GetNum() == 0) {
                // Wakes at least once a second to look at the queue again, so even a missed signal
                // delays a command only briefly.
                if (MprUtil_CondTimedWait(1000, &m_cmdCond, &m_cmdMutex) == MPRUTIL_ETIMEDOUT &&
                    mp_cmdQueue->GetNum() != 0) {
                    MonLib::PutStr(" ##### ( timeout == ETIMEDOUT ) #####\r\n");
                    break;
                }
            }
        } else {
            const int64_t deadline = sys::monotonic_ns() + int64_t(timeout) * 1000000;
            while (mp_cmdQueue->GetNum() == 0) {
                // Rounds up to whole milliseconds: 2,300,000 ns left waits 3 ms, and 0 is reached
                // only once the deadline has passed.
                int64_t left_ms = (deadline - sys::monotonic_ns() + 999999) / 1000000;
                if (mb_cutWait || left_ms <= 0 ||
                    (MprUtil_CondTimedWait(int(left_ms), &m_cmdCond, &m_cmdMutex) == MPRUTIL_ETIMEDOUT &&
                     mp_cmdQueue->GetNum() == 0)) {
                    // The cut is used up here, so it ends one timed wait and not the following
                    // ones.
                    mb_cutWait = false;
                    m_cmdMutex.unlock();
                    return E_CMD_TIMEOUT;
                }
            }
        }
    }
    UInt32 size = 0;
    if (mp_cmdQueue->Receive(&taken, nullptr, &m_cmdData, &size, 0) != MprUtil_MsgQueue::kOk) {
        m_cmdMutex.unlock();
        return E_CMD_NOT_REACHED;
    }
    *command = taken;
    m_cmdMutex.unlock();
    return 0;
}

void BaseThreadFilter::JoinThread() {
    if (!mb_started || mb_joined) return;
    mp_thread->Join();
    mb_joined = true;
}

void BaseThreadFilter::Terminate() { JoinThread(); }

void BaseThreadFilter::TerminateAll(std::initializer_list<BaseThreadFilter*> filters) {
    for (BaseThreadFilter* filter : filters)
        if (filter != nullptr) filter->Terminate();
}

void BaseThreadFilter::Sleep(UInt32 milliseconds) { MprUtil_SleepMs(static_cast<int>(milliseconds)); }
