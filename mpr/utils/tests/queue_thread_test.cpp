// Message queues, arrays and media-core threads, on virtual time.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "mpr/utils/mpr_util_array.h"
#include "mpr/utils/mpr_util_msgq.h"
#include "mpr/utils/mpr_util_thread.h"
#include "mpr/utils/onew.h"
#include "mpr/utils/thread_info.h"
#include "sim/testkit/testkit.h"

// The file's own names: a unity batch compiles it with the other test sources beside it.
namespace queue_thread_test {

namespace {

class MprQueues : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("mpr-queues");
        onew::Init();
    }
    void TearDown() override {
        onew::End();
        testkit::end_machine();
    }
    sys::AttachThread m_attached;
};

int64_t ms_since(int64_t start) { return (sys::monotonic_ns() - start + 500000) / 1000000; }

}  // namespace

TEST_F(MprQueues, OneSlotQueueRefusesTheSecondMessage) {
    MprUtil_MsgQueue queue(1, 4);
    UInt32 word = 0x11223344;
    EXPECT_EQ(queue.Send(1, 2, &word, 4, 0), 0u);
    EXPECT_EQ(queue.Send(3, 4, &word, 4, 0), 2u);
    EXPECT_EQ(queue.GetNum(), 1u);
    UInt32 id = 0, param = 0, size = 0, data = 0;
    EXPECT_EQ(queue.Receive(&id, &param, &data, &size, 0), 0u);
    EXPECT_EQ(id, 1u);
    EXPECT_EQ(param, 2u);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(data, word);
    EXPECT_EQ(queue.Send(3, 4, &word, 4, 0), 0u);
}

TEST_F(MprQueues, ArgumentsAreCheckedBeforeAnythingIsWritten) {
    MprUtil_MsgQueue queue(2, 8);
    UInt8 nine[9] = {};
    EXPECT_EQ(queue.Send(1, 0, nine, 9, 0), 1u) << "one byte past the maximum, even when empty";
    EXPECT_EQ(queue.Send(1, 0, nullptr, 4, 0), 1u);
    EXPECT_EQ(queue.GetNum(), 0u);
    EXPECT_EQ(queue.Send(5, 6, nullptr, 0, 0), 0u);
    UInt32 size = 99;
    UInt8 data[8] = {0xAA};
    EXPECT_EQ(queue.Receive(nullptr, nullptr, data, &size, 0), 0u);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(data[0], 0xAA) << "nothing copied for size 0";
    EXPECT_EQ(queue.Receive(nullptr, nullptr, nullptr, nullptr, 0), 3u);
}

TEST_F(MprQueues, ReceiveTimesOutOnTheMachineClock) {
    MprUtil_MsgQueue queue(4, 4);
    int64_t start = sys::monotonic_ns();
    EXPECT_EQ(queue.Receive(nullptr, nullptr, nullptr, nullptr, 100), 4u);
    EXPECT_EQ(ms_since(start), 100);
    UInt32 word = 1;
    for (int i = 0; i < 4; ++i) queue.Send(i, 0, &word, 4, 0);
    start = sys::monotonic_ns();
    EXPECT_EQ(queue.Send(9, 0, &word, 4, 250), 4u);
    EXPECT_EQ(ms_since(start), 250);
}

TEST_F(MprQueues, PeekAndOrderAcrossTheWrap) {
    MprUtil_MsgQueue queue(3, 4);
    UInt32 field = 0;
    EXPECT_EQ(queue.Peek(0, nullptr, nullptr, nullptr, nullptr), 3u);
    for (UInt32 round = 0; round < 5; ++round) {
        ASSERT_EQ(queue.Send(round * 10, round, nullptr, 0, 0), 0u);
        ASSERT_EQ(queue.Send(round * 10 + 1, round, nullptr, 0, 0), 0u);
        EXPECT_EQ(queue.Peek(2, nullptr, nullptr, nullptr, nullptr), 1u);
        EXPECT_EQ(queue.PeekField(1, 0, &field), 0u);
        EXPECT_EQ(field, round * 10 + 1);
        EXPECT_EQ(queue.PeekField(1, 2, &field), 1u);
        UInt32 id = 0;
        queue.Receive(&id, nullptr, nullptr, nullptr, 0);
        EXPECT_EQ(id, round * 10);
        queue.Receive(&id, nullptr, nullptr, nullptr, 0);
        EXPECT_EQ(id, round * 10 + 1);
    }
    queue.Send(1, 0, nullptr, 0, 0);
    queue.Send(2, 0, nullptr, 0, 0);
    EXPECT_EQ(queue.Flush(), 3u);
    EXPECT_EQ(queue.GetNum(), 0u);
}

namespace {
struct PingPong {
    MprUtil_MsgQueue requests{4, 16};
    MprUtil_MsgQueue answers{4, 16};
};
int echo_entry(void* arg) {
    auto* p = static_cast<PingPong*>(arg);
    for (;;) {
        UInt32 id = 0, param = 0, size = 0;
        char data[16];
        if (p->requests.Receive(&id, &param, data, &size, -1) != 0 || id == 0) return 0;
        p->answers.Send(id, param + 1, data, size, -1);
    }
}
}  // namespace

TEST_F(MprQueues, TwoThreadsTalkThroughQueues) {
    PingPong pp;
    MprUtil_Thread thread(echo_entry, &pp, 69);
    ASSERT_EQ(thread.Start(), 0);
    for (UInt32 i = 1; i <= 50; ++i) {
        ASSERT_EQ(pp.requests.Send(i, i * 2, "payload", 8, -1), 0u);
        UInt32 id = 0, param = 0, size = 0;
        char data[16] = {};
        ASSERT_EQ(pp.answers.Receive(&id, &param, data, &size, 1000), 0u);
        EXPECT_EQ(id, i);
        EXPECT_EQ(param, i * 2 + 1);
        EXPECT_STREQ(data, "payload");
    }
    pp.requests.Send(0, 0, nullptr, 0, -1);
    EXPECT_EQ(thread.Join(), 0);
}

TEST_F(MprQueues, ArraysNeverWritePastTheirEnd) {
    MprUtil_Array array(3, 8);
    const char* fits[] = {"ab", "cd", "e"};
    EXPECT_EQ(array.SetStrings(fits, 3), 1);
    EXPECT_STREQ(array.GetString(2), "e");
    EXPECT_EQ(array.GetString(3), nullptr);
    const char* tooLong[] = {"abcd", "efgh"};  // 10 bytes with their zeros
    EXPECT_EQ(array.SetStrings(tooLong, 2), 0);
    EXPECT_EQ(array.GetType(), 0u);
    EXPECT_EQ(array.GetString(0), nullptr);
    const char* four[] = {"a", "b", "c", "d"};
    EXPECT_EQ(array.SetStrings(four, 4), 0) << "more than the capacity";
    UInt32 words[] = {7, 8};
    EXPECT_EQ(array.SetWords(words, 2), 1);
    EXPECT_EQ(array.GetWord(1), 8u);
    EXPECT_EQ(array.GetWord(2), 0xFFFFFFFFu);
    EXPECT_EQ(array.GetString(0), nullptr);

    MprUtil_LockArray locked(2, 6);
    EXPECT_EQ(locked.AddString("ab"), 1);
    EXPECT_EQ(locked.AddString("xyz"), 0) << "3 + 4 bytes exceed 6";
    EXPECT_EQ(locked.AddString("c"), 1);
    EXPECT_EQ(locked.AddString("d"), 0) << "capacity";
    const char* const* table = nullptr;
    UInt32 count = 0;
    EXPECT_EQ(locked.GetStrings(&table, &count), 1);
    EXPECT_EQ(count, 2u);
    EXPECT_STREQ(table[1], "c");
    EXPECT_EQ(locked.GetStrings(nullptr, &count), 0);
}

namespace {
std::atomic<Int32> s_tidSeen{-2};
std::atomic<bool> s_release{false};
int record_tid(void*) {
    s_tidSeen = onew::GetTid(MprUtil_Thread::GetSelf());
    while (!s_release) sys::sleep_ns(1000000);
    return 0;
}
}  // namespace

TEST_F(MprQueues, ThreadsTakeTheirTidsScheduleAndRegister) {
    UInt32 policy = 9, priority = 9;
    ThreadInfo::GetSchedParam(81, &policy, &priority);
    EXPECT_EQ(policy, 0u);
    ThreadInfo::GetSchedParam(200, &policy, &priority);
    EXPECT_EQ(priority, 0u);
    EXPECT_STREQ(ThreadInfo::GetName(200), "undecleared");
    EXPECT_EQ(ThreadInfo::GetId(0), 0x06000000u);
    EXPECT_EQ(ThreadInfo::GetId(40), 0x06010028u);
    EXPECT_STREQ(ThreadInfo::GetName(76), "MMgr Ctrl");

    MprUtil_Thread idle(record_tid, nullptr, 1);
    EXPECT_EQ(idle.Join(), 0) << "never started: at once";
    EXPECT_EQ(idle.GetPolicy(), 2u);
    EXPECT_EQ(idle.GetPriority(), 90u);
    {
        s_release = false;
        MprUtil_Thread thread(record_tid, nullptr, 76);
        ASSERT_EQ(thread.Start(), 0);
        EXPECT_EQ(thread.SetNormalPolicy(), 0);
        EXPECT_EQ(thread.GetPolicy(), 2u) << "refused once started";
        while (s_tidSeen == -2) sys::sleep_ns(1000000);
        EXPECT_EQ(s_tidSeen.load(), 76);
        ThreadList::Record records[ThreadList::kMaxRecords];
        ThreadList::Snapshot(records);
        bool listed = false;
        for (const auto& r : records) listed = listed || (r.used != 0 && r.tid == 76 && r.priority == 88);
        EXPECT_TRUE(listed);
        s_release = true;
        EXPECT_EQ(thread.Join(), 0);
    }
    ThreadList::Record records[ThreadList::kMaxRecords];
    ThreadList::Snapshot(records);
    for (const auto& r : records) EXPECT_FALSE(r.used != 0 && r.tid == 76) << "unregistered by the destructor";

    MprUtil_Thread normal(record_tid, nullptr, 5);
    EXPECT_EQ(normal.SetNormalPolicy(), 1);
    EXPECT_EQ(normal.GetPolicy(), 0u);
}

}  // namespace queue_thread_test
