// The filter bases: event reports to the owner, and the thread filter's command queue.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "mpr/filter/base_filter.h"
#include "mpr/filter/base_plug.h"
#include "sim/testkit/testkit.h"

namespace {

class PassiveFilter : public BaseFilter {
public:
    UInt32 Control(UInt32) override { return E_INTERNAL; }
};

Int32 refuse(unsigned long, unsigned long, void*, unsigned long, bool, void*) { return 0; }

struct Seen {
    unsigned long id = 0, event = 0;
    void* context = nullptr;
};
Int32 record(unsigned long id, unsigned long event, void*, unsigned long, bool, void* context) {
    auto* seen = static_cast<Seen*>(context);
    seen->id = id;
    seen->event = event;
    seen->context = context;
    return 1;
}

}  // namespace

TEST(BaseFilterCallback, DefaultAcceptsRefusalsCountOnlyWhenSynchronous) {
    PassiveFilter filter;
    EXPECT_EQ(filter.Callback(1, nullptr, 0, true), 0u) << "the dummy accepts";
    EXPECT_EQ(filter.SetCallback(3, nullptr, nullptr), 0x50000001u);
    EXPECT_EQ(filter.Callback(1, nullptr, 0, true), 0u) << "a refused null keeps the dummy";
    ASSERT_EQ(filter.SetCallback(3, refuse, nullptr), 0u);
    EXPECT_EQ(filter.Callback(1, nullptr, 0, false), 0u);
    EXPECT_EQ(filter.Callback(1, nullptr, 0, true), 0x50000005u);
    Seen seen;
    ASSERT_EQ(filter.SetCallback(2, record, &seen), 0u);
    EXPECT_EQ(filter.Callback(0x77, nullptr, 0, true), 0u);
    EXPECT_EQ(seen.id, 2u);
    EXPECT_EQ(seen.event, 0x77u);
    EXPECT_EQ(seen.context, &seen);
}

namespace {

// Takes commands until 99, each under the given timeout, and keeps every answer.
class RecordingFilter : public BaseThreadFilter {
public:
    RecordingFilter(UInt32 count, bool start) : BaseThreadFilter(44, count, 4) {
        if (start) StartThread();
    }
    UInt32 Control(UInt32 command) override { return SetCommand(command, -1) ? 0u : static_cast<UInt32>(E_INTERNAL); }
    UInt32 Main() override {
        for (;;) {
            UInt32 command = 0;
            if (GetCommand(-1, &command) != 0) continue;
            if (command == 99) return 0;
            m_commands.push_back(command);
        }
    }
    using BaseThreadFilter::GetCommand;
    using BaseThreadFilter::SetCommand;
    std::vector<UInt32> m_commands;
};

class ThreadFilterCommands : public ::testing::Test {
protected:
    void SetUp() override { testkit::fresh_machine("thread-filter"); }
    sys::AttachThread m_attached;
};

}  // namespace

TEST_F(ThreadFilterCommands, PollAndTimedWaitOnAnEmptyQueue) {
    RecordingFilter filter(1, false);
    UInt32 command = 0xAAAA;
    EXPECT_EQ(filter.GetCommand(0, &command), 0x50000007u);
    int64_t start = sys::monotonic_ns();
    EXPECT_EQ(filter.GetCommand(250, &command), 0x50000006u);
    EXPECT_GE(sys::monotonic_ns() - start, 249LL * 1000 * 1000);
    EXPECT_EQ(command, 0xAAAAu) << "neither failure changes the out command";
    EXPECT_TRUE(filter.SetCommand(5, 0));
    EXPECT_FALSE(filter.SetCommand(6, 0)) << "a full queue refuses a post without wait";
    EXPECT_EQ(filter.GetCommand(0, &command), 0u);
    EXPECT_EQ(command, 5u);
    filter.JoinThread();  // never started: returns at once
}

TEST_F(ThreadFilterCommands, CommandsReachTheFilterThreadInOrder) {
    auto* filter = new RecordingFilter(30, true);
    for (UInt32 c : {1u, 2u, 3u, 99u}) EXPECT_EQ(filter->Control(c), 0u);
    filter->JoinThread();
    EXPECT_EQ(filter->m_commands, (std::vector<UInt32>{1, 2, 3}));
    delete filter;
    // A one-message queue: each unlimited post waits until the thread took the one before.
    auto* single = new RecordingFilter(1, true);
    for (UInt32 c : {7u, 8u, 9u, 99u}) EXPECT_EQ(single->Control(c), 0u);
    single->JoinThread();
    EXPECT_EQ(single->m_commands, (std::vector<UInt32>{7, 8, 9}));
    delete single;
}

namespace {

// Ends its thread on command 99 (its Terminate posts it and joins); the thread notes its end
// in the shared list.
class EndingFilter : public BaseThreadFilter {
public:
    EndingFilter(UInt32 name, std::vector<UInt32>* ended) : BaseThreadFilter(46, 2, 4), m_name(name), mp_ended(ended) {
        StartThread();
    }
    ~EndingFilter() override { Terminate(); }
    UInt32 Control(UInt32 command) override { return SetCommand(command, -1) ? 0u : static_cast<UInt32>(E_INTERNAL); }
    UInt32 Main() override {
        for (;;) {
            UInt32 command = 0;
            if (GetCommand(-1, &command) == 0 && command == 99) break;
        }
        mp_ended->push_back(m_name);  // the joins order the writes
        m_ended = true;
        return 0;
    }
    void Terminate() override {
        if (!m_ended) Control(99);
        JoinThread();
        ++m_terminates;
    }
    UInt32 m_name;
    std::vector<UInt32>* mp_ended;
    std::atomic<bool> m_ended{false};
    int m_terminates = 0;
};

}  // namespace

// A graph's tear-down: every thread ended, in the order given, before TerminateAll returns
// and before any filter is deleted; null entries are passed over, and a filter's destructor
// ending it again does nothing more.
TEST_F(ThreadFilterCommands, TerminateAllEndsEveryThreadBeforeItReturns) {
    std::vector<UInt32> ended;
    auto* reader = new EndingFilter(1, &ended);
    auto* demux = new EndingFilter(2, &ended);
    BaseThreadFilter::TerminateAll({reader, nullptr, demux});
    EXPECT_EQ(ended, (std::vector<UInt32>{1, 2}));
    EXPECT_TRUE(reader->m_ended && demux->m_ended);
    BaseThreadFilter::TerminateAll({demux});
    EXPECT_EQ(demux->m_terminates, 2);
    delete reader;
    delete demux;
    EXPECT_EQ(ended, (std::vector<UInt32>{1, 2})) << "each thread ended once";
}

namespace {

// Counts the timed waits of its thread that end without a command, until command 99.
class LookingFilter : public BaseThreadFilter {
public:
    LookingFilter() : BaseThreadFilter(45, 4, 4) {}
    UInt32 Control(UInt32 command) override { return SetCommand(command, -1) ? 0u : static_cast<UInt32>(E_INTERNAL); }
    UInt32 Main() override {
        for (;;) {
            UInt32 command = 0;
            const UInt32 r = GetCommand(m_forever ? -1 : 60000, &command);
            if (r == 0 && command == 99) return 0;
            if (r == 0) m_forever = command == 1;
            if (r == E_CMD_TIMEOUT) ++m_looks;
        }
    }
    using BaseThreadFilter::GetCommand;
    std::atomic<int> m_looks{0};
    std::atomic<bool> m_forever{false};
};

UInt32 no_list(BaseList*, void*) { return 0; }
UInt32 no_count(unsigned long, void*) { return 0; }

}  // namespace

// A cut ends the timed wait going on, or the next one, at once as its time-out would; a wait
// without limit goes on. A plug's notice is run by its connected peer's NotifyPeer.
TEST_F(ThreadFilterCommands, ACutEndsATimedWaitAtOnceAndAPlugNoticeCutsIt) {
    RecordingFilter idle(2, false);
    UInt32 command = 0xAAAA;
    idle.CutCommandWait();
    EXPECT_EQ(idle.GetCommand(0, &command), 0x50000007u) << "a poll leaves the cut for the next wait";
    int64_t start = sys::monotonic_ns();
    EXPECT_EQ(idle.GetCommand(60000, &command), 0x50000006u);
    EXPECT_LT(sys::monotonic_ns() - start, 1000LL * 1000 * 1000) << "the cut wait ended at once";
    start = sys::monotonic_ns();
    EXPECT_EQ(idle.GetCommand(250, &command), 0x50000006u);
    EXPECT_GE(sys::monotonic_ns() - start, 249LL * 1000 * 1000) << "one cut ends one wait";
    EXPECT_EQ(command, 0xAAAAu);

    auto* filter = new LookingFilter;
    filter->StartThread();
    BaseOutputPlug output(no_list, no_count, nullptr);
    BaseInputPlug input(no_list, no_count, nullptr);
    input.SetNotice(&BaseThreadFilter::CutCommandWaitOf, filter);
    output.NotifyPeer();  // not connected yet: nothing
    ASSERT_EQ(input.Connect(&output), 0u);
    start = sys::monotonic_ns();
    output.NotifyPeer();
    while (filter->m_looks.load() == 0) BaseThreadFilter::Sleep(1);
    EXPECT_LT(sys::monotonic_ns() - start, 1000LL * 1000 * 1000) << "the notice ended the 60 s wait";
    input.NotifyPeer();  // the output end has no notice: nothing
    EXPECT_EQ(filter->Control(1), 0u);
    while (!filter->m_forever.load()) BaseThreadFilter::Sleep(1);
    const int looks = filter->m_looks.load();
    output.NotifyPeer();
    BaseThreadFilter::Sleep(2000);
    EXPECT_EQ(filter->m_looks.load(), looks) << "a wait without limit goes on";
    EXPECT_EQ(filter->Control(99), 0u);
    filter->JoinThread();
    delete filter;
}

namespace {

// A machine of the shape the families fill in: idle (0) -> ready (1) on 4, work (5) only when
// ready, a counting state (2) entered by 6 that steps three times on 10 ms waits and then
// goes back to ready, 7 ends the thread (state 3). What it does is logged in order.
class MachineFilter : public BaseThreadFilter {
public:
    enum : UInt32 { IDLE = 0, READY = 1, COUNTING = 2, ENDED = 3 };
    MachineFilter() : BaseThreadFilter(47, 8, 4) {
        m_filterState = IDLE;
        StartThread();
    }
    ~MachineFilter() override { JoinThread(); }
    UInt32 Control(UInt32 command) override { return SetCommand(command, -1) ? 0u : static_cast<UInt32>(E_INTERNAL); }
    UInt32 Main() override { return RunMachine(Machine()); }

    std::vector<std::string> m_log;  // read after the join
    UInt32 m_steps = 0;

private:
    static const FilterMachine<MachineFilter>& Machine() {
        using M = FilterMachine<MachineFilter>;
        using F = MachineFilter;
        static const M::Transition kTransitions[] = {
            {4, M::In(IDLE), nullptr, READY, true},
            {4, M::kAnyState, [](F&, UInt32) { return UInt32{0xE4}; }, M::kSameState, true},
            {5, M::In(READY), [](F& f, UInt32) { return f.m_filterState == READY ? UInt32{0x55} : UInt32{0}; },
             M::kSameState, true},
            {6, M::In(READY), nullptr, COUNTING, false},
            {7, M::kAnyState, nullptr, ENDED, false},
        };
        static const M::Step kSteps[] = {
            {COUNTING,
             [](F& f) {
                 f.m_log.push_back("step");
                 if (++f.m_steps == 3) f.m_filterState = READY;
                 return 10;
             },
             false},
            {ENDED, nullptr, true},
        };
        static const M kMachine{
            .transitions = kTransitions,
                .steps = kSteps,
                .received = [](F& f, UInt32 command) { f.m_log.push_back("take " + std::to_string(command)); },
            .unknownCommand = [](F& f, UInt32 command) { f.m_log.push_back("unknown " + std::to_string(command)); },
            .timedOut = [](F& f) { f.m_log.push_back("timeout"); },
            .enter =
                [](F& f, UInt32 state) {
                    f.m_log.push_back("enter " + std::to_string(state));
                    f.m_filterState = state;
                },
            .answer =
                [](F& f, UInt32 command, UInt32 result) {
                    f.m_log.push_back("answer " + std::to_string(command) + "=" + std::to_string(result));
                },
            .ended =
                [](F& f) {
                    f.m_log.push_back("ended");
                    return UInt32{0x77};
                },
        };
        return kMachine;
    }
};

}  // namespace

// The transitions by command and state, each state's step between commands, the answers to
// the owner and the end, as one loop runs them for every family.
TEST_F(ThreadFilterCommands, TheMachineRunsTheFirstMatchingTransitionAndOneStepATurn) {
    auto* filter = new MachineFilter();
    // 5 before ready: no row matches; 4 twice: the second in ready is refused by its catch-all.
    for (UInt32 c : {5u, 4u, 4u, 5u, 9u, 6u}) EXPECT_EQ(filter->Control(c), 0u);
    BaseThreadFilter::Sleep(200);  // virtual time: the counting state's three steps and waits
    EXPECT_EQ(filter->Control(7), 0u);
    filter->JoinThread();
    const std::vector<std::string> expected = {
        "take 5", "unknown 5",                            // no transition of 5 out of ready
        "take 4", "enter 1", "answer 4=0",                // the state changes before the answer
        "take 4", "answer 4=228",                         // the catch-all row
        "take 5", "answer 5=85",                          // runs in ready
        "take 9", "unknown 9",                            //
        "take 6", "enter 2",                              // not answered
        "step",   "timeout", "step", "timeout", "step",   // a step a turn, 10 ms waits between
        "timeout",                                        // back in ready after the third: no step
        "take 7", "enter 3", "ended",
    };
    EXPECT_EQ(filter->m_log, expected);
    EXPECT_EQ(filter->m_steps, 3u);
    delete filter;
}

namespace {

// A table that gives no answer of its own: 4 is answered with 0x44, 5 and 7 (the end) are not.
class DefaultAnswerFilter : public BaseThreadFilter {
public:
    enum : UInt32 { IDLE = 0, ENDED = 3 };
    DefaultAnswerFilter(EventCallback callback, void* context) : BaseThreadFilter(48, 8, 4) {
        m_filterState = IDLE;
        SetCallback(9, callback, context);
        StartThread();
    }
    ~DefaultAnswerFilter() override { JoinThread(); }
    UInt32 Control(UInt32 command) override { return SetCommand(command, -1) ? 0u : static_cast<UInt32>(E_INTERNAL); }
    UInt32 Main() override { return RunMachine(Machine()); }

private:
    static const FilterMachine<DefaultAnswerFilter>& Machine() {
        using M = FilterMachine<DefaultAnswerFilter>;
        using F = DefaultAnswerFilter;
        static const M::Transition kTransitions[] = {
            {4, M::kAnyState, [](F&, UInt32) { return UInt32{0x44}; }, M::kSameState, true},
            {5, M::kAnyState, nullptr, M::kSameState, false},
            {7, M::kAnyState, nullptr, ENDED, false},
        };
        static const M::Step kSteps[] = {{ENDED, nullptr, true}};
        static const M kMachine{.transitions = kTransitions, .steps = kSteps};
        return kMachine;
    }
};

struct Answers {
    std::vector<std::pair<unsigned long, UInt32>> got;  // read after the join
};
Int32 keep_answer(unsigned long, unsigned long event, void* param, unsigned long size, bool, void* context) {
    UInt32 result = 0xFFFFFFFFu;
    if (param != nullptr && size == sizeof result) std::memcpy(&result, param, sizeof result);
    static_cast<Answers*>(context)->got.emplace_back(event, result);
    return 1;
}

}  // namespace

// A table that names no answer of its own answers as most families do: the command's event
// with its 4-byte result, for the rows that answer only.
TEST_F(ThreadFilterCommands, ATableWithoutItsOwnAnswerReportsTheCommandsResult) {
    Answers answers;
    auto* filter = new DefaultAnswerFilter(keep_answer, &answers);
    for (UInt32 c : {4u, 5u, 4u, 7u}) EXPECT_EQ(filter->Control(c), 0u);
    filter->JoinThread();
    const std::vector<std::pair<unsigned long, UInt32>> expected = {{4, 0x44}, {4, 0x44}};
    EXPECT_EQ(answers.got, expected);
    delete filter;
}
