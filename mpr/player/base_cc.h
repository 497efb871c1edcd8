// The control-component base of every player and recorder: one thread of its own, a
// command queue (requests from the feature core and the consoles), a callback queue
// (results of the filters and sequencers it drives) and one event that wakes the thread
// when either receives something. Results go up through one registered callback.
//
// The event holds one payload word and does not count: several posts between two waits
// give one wake-up. A consumer therefore asks the queues for their counts and drains them
// before it waits again.
#pragma once

#include "mpr/mprif/mpr_def.h"
#include "mpr/utils/mpr_types.h"

class MprUtil_Event;
class MprUtil_MsgQueue;
class MprUtil_Thread;

// Player and recorder result codes.
namespace CcErr {
constexpr UInt32 kInvalidArg = 0x1C000001;
}  // namespace CcErr

class BaseCc {
public:
    // The thread is made, not started: the subclass starts it once its dummy callback is in.
    BaseCc(UInt32 tid, UInt32 commandCount, UInt32 commandSize, UInt32 callbackCount, UInt32 callbackSize);
    // Frees the event, the queues and the thread object; the subclass has stopped the
    // thread before.
    virtual ~BaseCc();
    BaseCc(const BaseCc&) = delete;
    BaseCc& operator=(const BaseCc&) = delete;

    // 0x1C000001 (nothing changed) for a null function or owner; else 0.
    UInt32 SetCallback(UInt32 user, MprCallbackFunc fn, void* owner);
    UInt32 NotifyCallback(UInt32 event, void* data, UInt32 size);
    // Queues a command without waiting and wakes the thread: 1; 0 with the console's
    // "SetCommand Error" when the queue refuses it (full, or a block too large).
    UInt32 SetCommand(UInt32 id, const void* data, UInt32 size);
    // The callback of every filter, sequencer and recording media the component makes:
    // queued without waiting; 0 with the console's "Callback Queue is Full" when full, else
    // 1 (a block larger than the callback size is dropped by the queue).
    static UInt32 CallbackFromFilter(UInt32 id, UInt32 parameter, const void* data, UInt32 size,
                                     bool synchronous, void* owner);
    // The next command's id, waiting while no command is queued; 0 when the wake-up came
    // from a callback. The command's block is discarded.
    UInt32 GetCommand();

    MprUtil_MsgQueue& CommandQueue() { return *mp_commands; }
    MprUtil_MsgQueue& CallbackQueue() { return *mp_callbacks; }
    MprUtil_Event& EventFlag() { return *mp_event; }
    UInt32 GetCommandSize() const { return m_commandSize; }
    UInt32 GetCallbackSize() const { return m_callbackSize; }
    UInt32 GetPriority() const { return m_tid; }  // the thread number, which gives the priority

protected:
    virtual void Run() = 0;
    UInt32 StartThread();
    UInt32 JoinThread();
    bool IsThreadStarted() const { return mb_started; }

private:
    static int Entry(void* argument);

    MprCallbackFunc mp_callbackFn = nullptr;
    void* mp_callbackOwner = nullptr;
    UInt32 m_callbackUser = 0;
    UInt32 m_tid;
    MprUtil_Thread* mp_thread;
    MprUtil_Event* mp_event;
    MprUtil_MsgQueue* mp_commands;
    MprUtil_MsgQueue* mp_callbacks;
    UInt32 m_commandSize;
    UInt32 m_callbackSize;
    bool mb_started = false;
    bool mb_joined = false;
};

// The base of the interface objects through which the feature core reaches a component.
class BaseCcIf {
public:
    virtual UInt32 SetCallback(UInt32 user, MprCallbackFunc fn, void* owner) = 0;
    virtual ~BaseCcIf();
    // For the console: the interface's own information, and the component behind it.
    virtual void PrintInfo() {}
    virtual BaseCc* GetComponent() { return nullptr; }
};
