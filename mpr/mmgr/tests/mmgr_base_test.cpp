// The managers' base on a started media core: the busy mark, the command thread and its
// queue, the derived states, recovery, the interface table and the path conversions.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mpr/mmgr/mmgr.h"
#include "mpr/mmgr/mmgr_err.h"
#include "mpr/utils/mpr_util_lock.h"
#include "mpr/utils/tests/console_fixture.h"

namespace mmgr_base_test {

using namespace MMgrGlobal;

// A manager whose handler holds the mount command until the test opens the gate, then
// answers it through the general callback.
class GateMgr : public MMgrBaseThread {
public:
    GateMgr() {
        std::strcpy(m_pathPrefix, "/mnt/vx");
        m_state = MMgrState::Init;
    }
    ~GateMgr() override {
        m_gate.Set(1);
        StopThread();
    }
    ErrCd SetCallbackFunc(MMgrCallbackFunc f, unsigned long t, void* u) override {
        m_clientCallback = {f, t, u};
        return ER_OK;
    }
    ErrCd ClearCallbackFunc() override { return ER_OK; }
    ErrCd SetFeaCallbackFunc(MMgrCallbackFunc, unsigned long, void*) override { return ER_OK; }
    ErrCd ClearFeaCallbackFunc() override { return ER_OK; }
    ErrCd ClearCancel() override {
        ++m_clears;
        return ER_OK;
    }
    void Main(UInt32 id, void* data) override {
        if (id == MMgrId::CMD_DESTRUCT) return;
        m_execLock.m_mutex.lock();
        UInt32 word = 0;
        std::memcpy(&word, data, 4);
        m_seen.push_back(id);
        if (id == MMgrId::CMD_MOUNT) {
            m_entered.Set(1);
            m_gate.Wait(MPRUTIL_WAIT_FOREVER);
        }
        m_execLock.m_mutex.unlock();
        ChangeNotBusy();
        SetCurrentCommandId(0);
        UInt32 record[2] = {ER_OK, word};
        CallCallback(m_clientCallback, MMgrId::CB_MOUNT, record, sizeof record);
    }
    void SetState(UInt32 s) { ChangeState(1, s); }
    MprUtil_Event m_gate;
    MprUtil_Event m_entered;
    std::vector<UInt32> m_seen;
    int m_clears = 0;
};

UInt32 gate_done(unsigned long, unsigned long eventId, void* msg, unsigned long, void* user) {
    UInt32 word = 0;
    std::memcpy(&word, static_cast<UInt32*>(msg) + 1, 4);
    static_cast<MprUtil_Event*>(user)->Set(eventId == MMgrId::CB_MOUNT ? word + 1 : 0);
    return 0;
}

class MMgrBase : public mprtest::ConsoleTest {
protected:
    const char* MachineName() const override { return "mmgr-base"; }
};

TEST_F(MMgrBase, OneCommandAtATimeAndTheMarkComesBackWithTheCompletion) {
    MprUtil_Event done;  // outlives the manager, whose thread may still complete a command
    GateMgr m;
    m.SetCallbackFunc(&gate_done, 0, &done);
    ASSERT_EQ(m.Init(true, 49), ER_OK);
    ASSERT_EQ(m.StartThread(), ER_OK);
    UInt32 arg = 7;
    EXPECT_EQ(m.PostRequest(2, 10, MMgrId::CMD_MOUNT, &arg, 4, "f", "t", 1, true), ER_OK);
    EXPECT_EQ(m.m_clears, 1);
    UInt32 state = 0;
    EXPECT_EQ(m.GetState(&state), ER_OK);
    EXPECT_EQ(state, MMgrState::Busy);
    // Refused while queued or running, and nothing is posted.
    EXPECT_EQ(m.PostRequest(2, 10, MMgrId::CMD_UNMOUNT, nullptr, 0, "f", "t", 1, false), ER_CMD_CONFLICT);
    m.m_gate.Set(1);
    EXPECT_EQ(done.Wait(MPRUTIL_WAIT_FOREVER), 8u);
    EXPECT_FALSE(m.IsBusy());
    EXPECT_EQ(m.PostRequest(2, 11, MMgrId::CMD_UNMOUNT, nullptr, 0, "f", "t", 1, false), ER_OK);
    EXPECT_EQ(done.Wait(MPRUTIL_WAIT_FOREVER), 1u);
    EXPECT_EQ(m.m_seen, (std::vector<UInt32>{MMgrId::CMD_MOUNT, MMgrId::CMD_UNMOUNT}));
}

TEST_F(MMgrBase, ARefusedPostGivesTheBusyMarkBack) {
    MprUtil_Event done;  // outlives the manager, whose thread may still complete a command
    GateMgr m;
    m.SetCallbackFunc(&gate_done, 0, &done);
    ASSERT_EQ(m.Init(true, 49), ER_OK);
    ASSERT_EQ(m.StartThread(), ER_OK);
    // Too long a message is refused by the queue.
    std::vector<UInt8> big(513);
    EXPECT_EQ(m.PostRequest(2, 10, MMgrId::CMD_LOAD, big.data(), 513, "f", "t", 1, false), ER_CMD_CONFLICT);
    EXPECT_FALSE(m.IsBusy());
    EXPECT_EQ(m.GetCurrentCommandId(), 0u);
    // A full queue too: the handler holds a mount while 16 messages wait.
    UInt32 arg = 0;
    ASSERT_TRUE(m.PostCommand(MMgrId::CMD_MOUNT, &arg, 4));
    ASSERT_EQ(m.m_entered.Wait(MPRUTIL_WAIT_FOREVER), 1u);
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(m.PostCommand(MMgrId::CMD_LOAD, &arg, 4)) << i;
    EXPECT_FALSE(m.PostCommand(MMgrId::CMD_LOAD, &arg, 4));
    EXPECT_EQ(m.PostRequest(2, 10, MMgrId::CMD_LOAD, &arg, 4, "f", "t", 1, false), ER_CMD_CONFLICT);
    EXPECT_FALSE(m.IsBusy());
    m.m_gate.Set(1);
    // No thread: nothing can be posted.
    GateMgr lone;
    EXPECT_EQ(lone.PostRequest(2, 1, MMgrId::CMD_MOUNT, nullptr, 0, "f", "t", 1, false), ER_CMD_CONFLICT);
    EXPECT_FALSE(lone.IsBusy());
}

TEST(MMgrStates, DerivedStatesAndTheStateMask) {
    class Plain : public GateMgr {};
    Plain m;
    const struct {
        UInt32 state;
        int reads, writes;
        UInt32 reported;
        UInt32 trueMask, falseMask;
    } cases[] = {
        {MMgrState::Init, 0, 0, MMgrState::Init, 0x2, 0x4},
        {MMgrState::Mount, 0, 0, MMgrState::Mount, 0x4, 0x20},
        {MMgrState::Mount, 1, 0, MMgrState::ReadRun, 0x20, 0x4},
        {MMgrState::Mount, 0, 2, MMgrState::WriteRun, 0x40, 0x24},
        {MMgrState::Mount, 1, 1, MMgrState::WriteRun, 0, 0x64},
        {MMgrState::Unmount, 0, 0, MMgrState::Unmount, 0x8, 0x4},
        {MMgrState::Suspend, 0, 0, MMgrState::Suspend, 0x400, 0x4},
    };
    for (const auto& c : cases) {
        m.SetState(c.state);
        m.AddRunCounts(c.reads, c.writes);
        UInt32 out = 0;
        EXPECT_EQ(m.GetState(&out), ER_OK);
        EXPECT_EQ(out, c.reported) << c.state;
        if (c.trueMask != 0) {
            EXPECT_TRUE(m.CheckState(c.trueMask)) << c.state;
        }
        EXPECT_FALSE(m.CheckState(c.falseMask)) << c.state;
        m.AddRunCounts(-c.reads, -c.writes);
    }
    EXPECT_EQ(m.GetState(nullptr), ER_INVALID_PARAM);
    EXPECT_EQ(m.ChangeNotBusy(), ER_SEQUENCE);
    EXPECT_EQ(m.ChangeBusy(), ER_OK);
    EXPECT_EQ(m.ChangeBusy(), ER_SEQUENCE);
    EXPECT_EQ(m.ChangeNotBusy(), ER_OK);
    // Recovery keeps the execution lock; a second entry is refused without touching it.
    EXPECT_EQ(m.EnterRecovery(), ER_OK);
    EXPECT_EQ(m.EnterRecovery(), ER_SEQUENCE);
    EXPECT_FALSE(m.ExecLock().try_lock());
    EXPECT_EQ(m.ExitRecovery(), ER_OK);
    EXPECT_EQ(m.ExitRecovery(), ER_OK);
    EXPECT_TRUE(m.ExecLock().try_lock());
    m.ExecLock().unlock();
}

TEST(MMgrStates, TheTableTakesFiveInterfaces) {
    MMgr::InitStatic();
    MMgrIf* fakes[6];
    for (int i = 0; i < 6; ++i) fakes[i] = reinterpret_cast<MMgrIf*>(static_cast<uintptr_t>(0x1000 + 16 * i));
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(MMgr::AddMMgrIf(fakes[i]));
    EXPECT_FALSE(MMgr::AddMMgrIf(fakes[5]));
    MMgr::RemoveMMgrIf(fakes[2]);
    MMgrIf* out = nullptr;
    EXPECT_FALSE(MMgr::GetMMgrIf(2, &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(MMgr::GetMMgrIf(3, &out));
    EXPECT_EQ(out, fakes[3]);
    EXPECT_FALSE(MMgr::GetMMgrIf(5, &out));
    EXPECT_TRUE(MMgr::AddMMgrIf(fakes[5]));
    EXPECT_TRUE(MMgr::GetMMgrIf(2, &out));
    EXPECT_EQ(out, fakes[5]);
    MMgr::InitStatic();
}

TEST(MMgrStates, PathConversionsKeepToTheirBuffer) {
    GateMgr m;
    char out[16];
    EXPECT_EQ(MMgr::MakeRelativePath(&m, "/mnt/vx/DCIM/A.JPG", sizeof out, out), ER_OK);
    EXPECT_STREQ(out, "\\DCIM\\A.JPG");
    EXPECT_EQ(MMgr::MakeFullPath(&m, "\\DCIM", sizeof out, out), ER_OK);
    EXPECT_STREQ(out, "/mnt/vx/DCIM");
    EXPECT_EQ(m.MakeDfsPath("/mnt/vx/AVCHD", sizeof out, out), ER_OK);
    EXPECT_STREQ(out, "\\\\AVCHD");
    // Too long for the buffer: refused, never cut.
    EXPECT_EQ(MMgr::MakeFullPath(&m, "\\DCIM\\100TEST", sizeof out, out), ER_INVALID_PARAM);
    EXPECT_EQ(MMgr::MakeRelativePath(&m, "/mnt/vx/0123456789ABCDEF", sizeof out, out), ER_INVALID_PARAM);
    EXPECT_EQ(MMgr::MakeRelativePath(&m, nullptr, sizeof out, out), ER_INVALID_PARAM);
}

}  // namespace mmgr_base_test
