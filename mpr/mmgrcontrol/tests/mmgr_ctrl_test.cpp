// The manager controller on a started media core (whose start starts the controller):
// suspend and resume on the control thread, the order of the managers, remount checks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mpr/mmgrcontrol/mmgr_ctrl.h"
#include "mpr/mprif/mpr_core.h"
#include "mpr/utils/tests/console_fixture.h"

namespace mmgr_ctrl_test {

using namespace MMgrGlobal;

// The calls the managers received, in order: "SA0" is a suspend of A with 0 content types, "RA1" a
// resume of A with the power-off flag set. The suspend and resume calls append here from the
// control thread, so the tests compare it only after waiting for the answer.
std::vector<std::string> g_calls;

// A manager that answers the controller at once from the caller's thread; its suspend
// may wait for a gate and may fail.
class CtrlMgr : public MMgr {
public:
    explicit CtrlMgr(const char* name, ErrCd suspendResult = ER_OK) : m_name(name), m_suspendResult(suspendResult) {}
    ErrCd SetCallbackFunc(MMgrCallbackFunc, unsigned long, void*) override { return ER_OK; }
    ErrCd ClearCallbackFunc() override { return ER_OK; }
    ErrCd SetFeaCallbackFunc(MMgrCallbackFunc, unsigned long, void*) override { return ER_OK; }
    ErrCd ClearFeaCallbackFunc() override { return ER_OK; }
    // The one callback setter that keeps its arguments: the answers below go through this slot, so
    // it must be set before a suspend or resume arrives.
    ErrCd SetCtrlCallbackFunc(MMgrCallbackFunc f, unsigned long t, void* u) override {
        m_ctrl = {f, t, u};
        return ER_OK;
    }
    ErrCd ClearCtrlCallbackFunc() override {
        m_ctrl = {};
        return ER_OK;
    }
    // Logs the call before waiting at the gate, and answers before it returns, so the controller
    // has to accept an answer that comes during its own call. A failure travels only in the
    // answer's word; the return value stays ER_OK.
    ErrCd Suspend(const UInt32*, UInt32 n) override {
        g_calls.push_back(std::string("S") + m_name + std::to_string(n));
        if (m_gated) m_gate.Wait(MPRUTIL_WAIT_FOREVER);
        UInt32 word = m_suspendResult;
        m_ctrl.func(m_ctrl.targetId, MMgrId::CB_SUSPEND_DONE, &word, 4, m_ctrl.user);
        return ER_OK;
    }
    ErrCd Resume(bool off) override {
        g_calls.push_back(std::string("R") + m_name + (off ? "1" : "0"));
        UInt32 word = ER_OK;
        m_ctrl.func(m_ctrl.targetId, MMgrId::CB_RESUME_DONE, &word, 4, m_ctrl.user);
        return ER_OK;
    }
    const char* m_name;
    ErrCd m_suspendResult;
    bool m_gated = false;
    MprUtil_Event m_gate;
    MMgrCallbackSlot m_ctrl = {};
};

struct Answer {
    UInt32 id = 0, err = 0, target = 0;
    MprUtil_Event done;
};

// Runs on the thread that delivers the answer. The fields are filled before the event is set, so
// the waiting test reads a complete answer. An answer shorter than 8 bytes leaves the target of
// the previous one in place.
UInt32 ctrl_answer(unsigned long, unsigned long id, void* data, unsigned long size, void* user) {
    Answer* a = static_cast<Answer*>(user);
    a->id = static_cast<UInt32>(id);
    std::memcpy(&a->err, data, 4);
    if (size >= 8) std::memcpy(&a->target, static_cast<UInt8*>(data) + 4, 4);
    a->done.Set(1);
    return 0;
}

class MMgrCtrlTest : public mprtest::ConsoleTest {
protected:
    const char* MachineName() const override { return "mmgr-ctrl"; }
    void SetUp() override {
        ConsoleTest::SetUp();
        g_calls.clear();
        MMgrCtrl::SetCallbackFunc(&ctrl_answer, 0, &m_answer);
    }
    // The managers are locals of the test body and are already destroyed here, so the table's
    // pointers to them are dropped before the base takes the rest down.
    void TearDown() override {
        MMgrCtrlState::Init();
        ConsoleTest::TearDown();
    }
    Answer m_answer;
};

TEST_F(MMgrCtrlTest, SuspendWithNoManagerAndASecondSuspendWhileOneRuns) {
    ASSERT_EQ(MMgrCtrl::Suspend(), ER_OK);
    m_answer.done.Wait(MPRUTIL_WAIT_FOREVER);
    EXPECT_EQ(m_answer.id, MMgrCtrl::CB_SUSPEND);
    EXPECT_EQ(m_answer.err, ER_OK);
    // With no failed manager to name, the target word is the free id.
    EXPECT_EQ(m_answer.target, 0xFFFFFFFFu);

    CtrlMgr a("A");
    a.m_gated = true;
    ASSERT_EQ(MMgrCtrlState::SetMMgrInstance(1, &a), ER_OK);
    ASSERT_EQ(MMgrCtrl::Suspend(), ER_OK);
    // A is held at its gate, so the first suspend cannot finish before these two calls and both
    // conflicts are certain, whatever the thread timing.
    EXPECT_EQ(MMgrCtrl::Suspend(), ER_CMD_CONFLICT);
    EXPECT_EQ(MMgrCtrl::Resume(true), ER_CMD_CONFLICT);
    a.m_gate.Set(1);
    m_answer.done.Wait(MPRUTIL_WAIT_FOREVER);
    EXPECT_EQ(m_answer.err, ER_OK);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"SA0"}));
    // Accepted again after the answer.
    a.m_gated = false;
    // A resume lets the media core issue its self-check codes again.
    MprCore::IssueSelfCheckCode(MprCore::kSelfCheckCard);
    ASSERT_TRUE(MprCore::IsSelfCheckIssued(MprCore::kSelfCheckCard));
    ASSERT_EQ(MMgrCtrl::Resume(true), ER_OK);
    m_answer.done.Wait(MPRUTIL_WAIT_FOREVER);
    EXPECT_EQ(m_answer.id, MMgrCtrl::CB_RESUME);
    EXPECT_EQ(g_calls.back(), "RA1");
    EXPECT_FALSE(MprCore::IsSelfCheckIssued(MprCore::kSelfCheckCard));
}

// Registered as 10, 11, 12, 13 with masks 0, 0x2 and so on, but ordered by content: 11 with
// nothing loaded, 12 with stills, 10 with AVCHD, 13 with DVD and AVCHD. The order follows neither
// the registration nor the numeric value of the masks.
TEST_F(MMgrCtrlTest, ManagersAreOrderedByWhatTheyHaveLoaded) {
    CtrlMgr a("A"), b("B"), c("C"), d("D");
    MMgrCtrlState::SetMMgrInstance(10, &a);
    MMgrCtrlState::SetMMgrInstance(11, &b);
    MMgrCtrlState::SetMMgrInstance(12, &c);
    MMgrCtrlState::SetMMgrInstance(13, &d);
    MMgrCtrlState::SetMMgrLoadInfo(10, MMgrCtrlState::kLoadAvcHd);
    MMgrCtrlState::SetMMgrLoadInfo(12, MMgrCtrlState::kLoadStill);
    MMgrCtrlState::SetMMgrLoadInfo(13, MMgrCtrlState::kLoadDvd | MMgrCtrlState::kLoadAvcHd);
    MMgrCtrl::SuspendOrderList list[5];
    bool flag = true;
    ASSERT_EQ(MMgrCtrl::GetSuspendOrderList(list, 5, &flag), ER_OK);
    EXPECT_FALSE(flag);
    UInt32 ids[4] = {list[0].mmgrId, list[1].mmgrId, list[2].mmgrId, list[3].mmgrId};
    EXPECT_EQ(std::vector<UInt32>(ids, ids + 4), (std::vector<UInt32>{11, 12, 10, 13}));
    // Four managers are registered, so room for three is refused rather than filled with a
    // shortened list.
    EXPECT_EQ(MMgrCtrl::GetSuspendOrderList(list, 3, &flag), ER_INVALID_PARAM);
    // The suspend goes in that order, each with its content types.
    ASSERT_EQ(MMgrCtrl::Suspend(), ER_OK);
    m_answer.done.Wait(MPRUTIL_WAIT_FOREVER);
    EXPECT_EQ(m_answer.err, ER_OK);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"SB0", "SC1", "SA1", "SD2"}));
    // A removed entry moves the later ones down.
    EXPECT_EQ(MMgrCtrlState::ClearMMgrInstance(11, &b), ER_OK);
    UInt32 id = 0;
    // The table is now 10, 12, 13: place 1 holds 12, and place 3 is free but still a valid index.
    EXPECT_EQ(MMgrCtrlState::GetMMgrIdByIndex(1, &id), ER_OK);
    EXPECT_EQ(id, 12u);
    EXPECT_EQ(MMgrCtrlState::GetMMgrIdByIndex(3, &id), ER_OK);
    EXPECT_EQ(id, 0xFFFFFFFFu);
    EXPECT_EQ(MMgrCtrlState::ClearMMgrInstance(11, &b), ER_INTERNAL);
}

// B fails as the second of three, so C is never asked to suspend, yet all three are resumed, C
// included. The answer carries B's error and B's id, and the resumes have the power-off flag
// clear.
TEST_F(MMgrCtrlTest, AFailedSuspendInTheMiddleResumesEveryManager) {
    CtrlMgr a("A"), b("B", ER_DRIVE), c("C");
    MMgrCtrlState::SetMMgrInstance(20, &a);
    MMgrCtrlState::SetMMgrInstance(21, &b);
    MMgrCtrlState::SetMMgrInstance(22, &c);
    ASSERT_EQ(MMgrCtrl::Suspend(), ER_OK);
    m_answer.done.Wait(MPRUTIL_WAIT_FOREVER);
    EXPECT_EQ(m_answer.err, ER_DRIVE);
    EXPECT_EQ(m_answer.target, 21u);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"SA0", "SB0", "RA0", "RB0", "RC0"}));
}

TEST_F(MMgrCtrlTest, RemountRefusesBadListsBeforeTouchingAManager) {
    CtrlMgr a("A");
    MMgrCtrlState::SetMMgrInstance(30, &a);
    MMgr* list[2] = {&a, nullptr};
    MMgrCtrl::RemountInfo info[2];
    EXPECT_EQ(MMgrCtrl::Remount(2, list, info), ER_INVALID_PARAM);
    EXPECT_EQ(MMgrCtrl::Remount(1, nullptr, info), ER_INVALID_PARAM);
    // With a count of 1 the null second element is not part of the list, so this call gets past
    // the list checks and fails on the manager's state.
    EXPECT_EQ(MMgrCtrl::Remount(1, list, info), ER_SEQUENCE);  // not mounted
    EXPECT_EQ(MMgrCtrl::Remount(0, list, info), ER_OK);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(MMgrCtrl::EnterRecovery(0, list), ER_OK);
    // The list was empty, yet A refuses to enter recovery: the controller has already put every
    // registered manager into it, whatever the list says. After ExitRecovery the same call
    // succeeds.
    EXPECT_EQ(a.EnterRecovery(), ER_SEQUENCE);
    EXPECT_EQ(MMgrCtrl::ExitRecovery(0, list), ER_OK);
    EXPECT_EQ(a.EnterRecovery(), ER_OK);
    a.ExitRecovery();
    EXPECT_EQ(MMgrCtrl::EnterRecovery(2, list), ER_INVALID_PARAM);
}

}  // namespace mmgr_ctrl_test
