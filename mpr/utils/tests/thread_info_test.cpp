// Thread identities, the thread list and the "PLOT" console command.
#include <gtest/gtest.h>

#include <atomic>

#include "mpr/utils/mpr_util_thread.h"
#include "mpr/utils/thread_info.h"
#include "sim/testkit/testkit.h"

namespace {

struct SchedCase {
    ThreadInfo::Tid tid;
    UInt32 policy;
    UInt32 priority;
    const char* name;
};

int count_tid(ThreadInfo::Tid tid) {
    ThreadList::Record records[ThreadList::kMaxRecords];
    ThreadList::Snapshot(records);
    int n = 0;
    for (const auto& r : records) n += (r.used != 0 && r.tid == tid) ? 1 : 0;
    return n;
}

}  // namespace

TEST(ThreadTable, IdentitiesGiveTheirPolicyPriorityAndName) {
    const SchedCase cases[] = {
        {5, 2, 89, "Player"},    {0, 0, 0, "dummy"},         {1, 2, 90, "MprIf"},
        {31, 0, 0, "monio(input)"}, {81, 0, 0, "undecleared"}, {90, 0, 0, "undecleared"},
    };
    for (const SchedCase& c : cases) {
        UInt32 policy = 7, priority = 7;
        EXPECT_EQ(ThreadInfo::GetSchedParam(c.tid, &policy, &priority), c.tid);
        EXPECT_EQ(policy, c.policy) << c.tid;
        EXPECT_EQ(priority, c.priority) << c.tid;
        EXPECT_STREQ(ThreadInfo::GetName(c.tid), c.name) << c.tid;
    }
    EXPECT_EQ(ThreadInfo::GetId(1), 0x06010001u);
    EXPECT_EQ(ThreadInfo::GetId(81), 0x06FFFFFFu);
}

TEST(ThreadTable, BothRegistrationsMeetInOneSlotAndUnregisterFreesIt) {
    ThreadList::Reset(false);
    auto handle = reinterpret_cast<sys::ThreadHandle>(0x1234);
    ThreadList::RegisterSelf(40, 2, 82);  // the new thread may run first
    ThreadList::Register(40, handle);
    ThreadList::Register(40, handle);
    EXPECT_EQ(ThreadList::m_cnt, 1);
    EXPECT_EQ(ThreadList::m_list[0].id, 0x06010028u);
    EXPECT_EQ(ThreadList::m_list[0].priority, 82u);
    EXPECT_EQ(ThreadList::m_list[0].thread, handle);
    EXPECT_EQ(ThreadList::Unregister(handle), 1);
    EXPECT_EQ(ThreadList::m_cnt, 0);
    EXPECT_EQ(ThreadList::Unregister(handle), 1) << "nothing matches: nothing changes";
    EXPECT_EQ(ThreadList::m_cnt, 0);
    // 32 identities fill the list; a 33rd is not listed.
    for (ThreadInfo::Tid tid = 1; tid <= 33; ++tid) ThreadList::Register(tid, reinterpret_cast<sys::ThreadHandle>(0x100 + tid));
    EXPECT_EQ(ThreadList::m_cnt, 32);
    EXPECT_EQ(count_tid(33), 0);
    ThreadList::Reset(false);
    EXPECT_EQ(ThreadList::m_cnt, 0);
}

namespace {
std::atomic<bool> s_threadRelease{false};
int wait_for_release(void*) {
    while (!s_threadRelease) sys::sleep_ns(1000000);
    return 0;
}
}  // namespace

class ThreadListLive : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("thread-list");
        ThreadList::Reset(false);
    }
    sys::AttachThread m_attached;
};

TEST_F(ThreadListLive, StartedThreadsAreListedWhileTheirObjectLives) {
    s_threadRelease = false;
    {
        MprUtil_Thread a(wait_for_release, nullptr, 44);
        MprUtil_Thread b(wait_for_release, nullptr, 44);
        ASSERT_EQ(a.Start(), 0);
        ASSERT_EQ(b.Start(), 0);
        while (ThreadList::m_list[0].pid == 0) sys::sleep_ns(1000000);
        EXPECT_EQ(count_tid(44), 1) << "two threads of one identity share a slot";
        s_threadRelease = true;
        a.Join();
        b.Join();
    }
    EXPECT_EQ(count_tid(44), 0);
}

