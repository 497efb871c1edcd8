// The roots of the media filter graph. BaseFilter owns a filter's one upward channel, the
// event callback to the component that built the graph; a passive filter runs Control in
// its caller's thread. BaseThreadFilter adds a thread of its own and a command queue:
// Control posts, the filter thread's Main() runs the family's state machine (RunMachine),
// which takes the commands with GetCommand.
#pragma once

#include <initializer_list>
#include <span>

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
    // A command's answer: the event `command` with its 4-byte result, not synchronous.
    UInt32 ReportResult(UInt32 command, UInt32 result);
    static Int32 DummyCallback(unsigned long id, unsigned long event, void* param, unsigned long size, bool sync,
                               void* context);
    // The event callback in force, for the consoles' dumps.
    EventCallback GetCallback() const { return mp_callback; }

protected:
    UInt32 m_filterState;  // the derived filter's state, which RunMachine moves as its family's machine says

private:
    EventCallback mp_callback;
    UInt32 m_callbackId;
    void* mp_callbackContext;
};

// A thread filter's state machine, as its family fills it in: the transitions (what a command
// does in which states, and the state it leaves), and what each state does between commands.
// BaseThreadFilter::RunMachine runs it, one state step a turn:
//   1. the current state's step (its row; a state without a row runs `otherState`), which gives
//      how long to wait for the next command; a state whose row `ends` ends the thread
//      (`ended` gives Main's result);
//   2. the wait for a command: a command runs the first transition whose command and states
//      match (`received` first, for the traces; a command without a matching row goes to
//      `unknownCommand`), then `afterCommand`; a wait that ran out runs `timedOut`.
// A transition's `run` gives the command's result; `next` then becomes the state (through
// `enter` where the family logs its changes), and a transition that `answers` hands the
// result to `answer`, the family's report to the owner (its event callback). Failures travel
// to the owner the same way, as the family's events. Every hook may be null; `answer` is, unless
// a table says otherwise, the answer most families give (ReportResult), so a table lists only
// what its family does differently.
template <class Filter>
struct FilterMachine {
    static constexpr UInt32 kAnyState = 0xFFFFFFFFu;   // a transition's states: every state
    static constexpr UInt32 kSameState = 0xFFFFFFFFu;  // a transition's next: as `run` left it
    // The states' bits of a transition (states below 32).
    template <class... States>
    static constexpr UInt32 In(States... states) {
        return ((1u << static_cast<UInt32>(states)) | ...);
    }

    // The answer most families give: the command's event with its 4-byte result.
    static void ReportResult(Filter& filter, UInt32 command, UInt32 result) { filter.ReportResult(command, result); }

    struct Transition {
        UInt32 command;
        UInt32 states;  // In(...) or kAnyState
        UInt32 (*run)(Filter& filter, UInt32 command);  // null: nothing to do, result 0
        UInt32 next;
        bool answers;
    };
    struct Step {
        UInt32 state;
        int (*run)(Filter& filter);  // one step in the state: the next command wait; null: kWaitForever
        bool ends;
    };

    std::span<const Transition> transitions{};  // the first row that matches runs
    std::span<const Step> steps{};
    int (*otherState)(Filter& filter) = nullptr;  // a state without a step row; null: kWaitForever
    void (*received)(Filter& filter, UInt32 command) = nullptr;
    void (*unknownCommand)(Filter& filter, UInt32 command) = nullptr;
    void (*afterCommand)(Filter& filter, UInt32 command) = nullptr;
    void (*timedOut)(Filter& filter) = nullptr;
    void (*enter)(Filter& filter, UInt32 state) = nullptr;  // null: the state is set as it is
    // Where a family keeps its state when other threads read it (an atomic); null: m_filterState.
    UInt32 (*state)(const Filter& filter) = nullptr;
    void (*answer)(Filter& filter, UInt32 command, UInt32 result) = &FilterMachine::ReportResult;
    UInt32 (*ended)(Filter& filter) = nullptr;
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

protected:
    // The thread's loop over the family's machine (FilterMachine); a family's Main() returns it.
    template <class Filter>
    UInt32 RunMachine(const FilterMachine<Filter>& machine);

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

template <class Filter>
UInt32 BaseThreadFilter::RunMachine(const FilterMachine<Filter>& machine) {
    using Machine = FilterMachine<Filter>;
    Filter& filter = static_cast<Filter&>(*this);
    auto current = [&] { return machine.state != nullptr ? machine.state(filter) : m_filterState; };
    auto stepOf = [&](UInt32 state) -> const typename Machine::Step* {
        for (const typename Machine::Step& step : machine.steps)
            if (step.state == state) return &step;
        return nullptr;
    };
    auto ends = [&] {
        const typename Machine::Step* step = stepOf(current());
        return step != nullptr && step->ends;
    };
    for (;;) {
        if (ends()) return machine.ended != nullptr ? machine.ended(filter) : 0;
        const typename Machine::Step* step = stepOf(current());
        int wait = kWaitForever;
        if (step == nullptr) {
            if (machine.otherState != nullptr) wait = machine.otherState(filter);
        } else if (step->run != nullptr) {
            wait = step->run(filter);
        }
        if (ends()) continue;  // the step ended the machine
        UInt32 command = 0;
        UInt32 taken = GetCommand(wait, &command);
        if (taken == E_CMD_TIMEOUT) {
            if (machine.timedOut != nullptr) machine.timedOut(filter);
            continue;
        }
        if (taken != 0) continue;
        if (machine.received != nullptr) machine.received(filter, command);
        const UInt32 state = current();
        const typename Machine::Transition* row = nullptr;
        for (const typename Machine::Transition& t : machine.transitions) {
            if (t.command != command) continue;
            if (t.states == Machine::kAnyState || (state < 32 && (t.states & (1u << state)) != 0)) {
                row = &t;
                break;
            }
        }
        if (row == nullptr) {
            if (machine.unknownCommand != nullptr) machine.unknownCommand(filter, command);
        } else {
            UInt32 result = row->run != nullptr ? row->run(filter, command) : 0;
            if (row->next != Machine::kSameState) {
                if (machine.enter != nullptr) machine.enter(filter, row->next);
                else m_filterState = row->next;
            }
            if (row->answers && machine.answer != nullptr) machine.answer(filter, command, result);
        }
        if (machine.afterCommand != nullptr) machine.afterCommand(filter, command);
    }
}
