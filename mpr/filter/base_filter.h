// The roots of the media filter graph. BaseFilter owns a filter's one upward channel, the
// event callback to the component that built the graph; a passive filter runs Control in
// its caller's thread. BaseThreadFilter adds a thread of its own and a command queue:
// Control posts, the filter thread's Main() takes commands with GetCommand.
#pragma once

#include <initializer_list>

#include "mpr/utils/mpr_types.h"
#include "mpr/utils/mpr_util_lock.h"
#include "mpr/utils/thread_info.h"

class MprUtil_Thread;
class MprUtil_MsgQueue;

class BaseFilter {
public:
    // Framework result codes (the families add their own).
    enum Result : UInt32 {
        E_INVALID_ARG = 0x50000001,
        E_INTERNAL = 0x50000002,
        E_ALREADY_CONNECTED = 0x50000003,
        E_NOT_CONNECTED = 0x50000004,
        E_CALLBACK_REJECTED = 0x50000005,
        E_CMD_TIMEOUT = 0x50000006,
        E_CMD_NOT_REACHED = 0x50000007,
        E_NOT_IMPLEMENTED = 0x50000008,
        E_DRV_OPEN_FAILED = 0x5000000A,
        E_DRV_CLOSE_FAILED = 0x5000000B,
        E_DRV_IOCTL_FAILED = 0x5000000C,
    };

    // (callback id, event id, parameter, parameter size, synchronous, context) -> accepted.
    typedef Int32 (*EventCallback)(unsigned long id, unsigned long event, void* param, unsigned long size, bool sync,
                                   void* context);

    BaseFilter();
    virtual ~BaseFilter();
    BaseFilter(const BaseFilter&) = delete;
    BaseFilter& operator=(const BaseFilter&) = delete;

    virtual UInt32 Control(UInt32 command) = 0;

    // E_INVALID_ARG and no change for a null function.
    UInt32 SetCallback(UInt32 id, EventCallback callback, void* context);
    // Reports an event; a refused synchronous report gives E_CALLBACK_REJECTED.
    UInt32 Callback(UInt32 event, void* param, UInt32 size, bool sync);
    static Int32 DummyCallback(unsigned long id, unsigned long event, void* param, unsigned long size, bool sync,
                               void* context);
    // The event callback in force, for the consoles' dumps.
    EventCallback GetCallback() const { return mp_callback; }

protected:
    UInt32 m_filterState;  // the derived filter's state machine; the bases never touch it

private:
    EventCallback mp_callback;
    UInt32 m_callbackId;
    void* mp_callbackContext;
};

class BaseThreadFilter : public BaseFilter {
public:
    static constexpr int kWaitForever = -1;

    BaseThreadFilter(ThreadInfo::Tid tid, UInt32 queueCount, UInt32 queueSize);
    // Joins a started thread that was not joined yet; the filter's Main() must have ended
    // (or never started) by then.
    ~BaseThreadFilter() override;

    virtual UInt32 Main() = 0;

    // Derived constructors call it last: the new thread at once runs the virtual Main().
    void StartThread();
    static int ThreadInit(void* filter);
    // 1 queued, 0 refused (full without waiting, wait expired, queue failure).
    bool SetCommand(UInt32 command, int wait);
    // 0 with the command stored, E_CMD_NOT_REACHED (poll, empty) or E_CMD_TIMEOUT.
    UInt32 GetCommand(int timeout, UInt32* command);
    // Ends the thread's timed command wait now, or its next one at once, as its time-out
    // would (E_CMD_TIMEOUT); a wait without limit goes on. For a filter that waits between
    // looks at its neighbours: a neighbour that has just made the change it waits for.
    void CutCommandWait();
    // CutCommandWait of the filter `filter` points at: a plug notice (BaseInputPlug::SetNotice).
    static void CutCommandWaitOf(void* filter);
    void JoinThread();
    // Ends the thread (each family posts its own terminate command) and joins it; a second
    // call does nothing. This base only joins: for a thread that ends by itself.
    virtual void Terminate();
    // Terminate of each filter given, in order, null entries passed over. A graph ends the
    // threads of all its filters before it deletes any of them: a filter's thread reads its
    // neighbours' lists and tells them of its own changes through their plugs, so whichever
    // filter went first, a neighbour still running would reach into it.
    static void TerminateAll(std::initializer_list<BaseThreadFilter*> filters);
    static void Sleep(UInt32 milliseconds);

private:
    sys::Mutex m_cmdMutex;
    sys::CondVar m_cmdCond;
    MprUtil_Thread* mp_thread;
    MprUtil_MsgQueue* mp_cmdQueue;
    UInt32 m_cmdData;
    bool mb_cutWait = false;  // under m_cmdMutex
    bool mb_started;
    bool mb_joined;
};
