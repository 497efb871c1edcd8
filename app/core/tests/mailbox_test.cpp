#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "app/core/cmn.h"
#include "platform/osal/osal.h"
#include "sim/testkit/testkit.h"

namespace {

class Mailbox : public ::testing::Test {
protected:
    void SetUp() override { testkit::fresh_machine("mailbox"); }
    sys::AttachThread attach_;
};

TEST_F(Mailbox, NamesFollowTheTables) {
    struct Case {
        int32_t id;
        const char* mbf_name;
    } cases[] = {{1, "tsk_file_dfm"}, {4, "tsk_app"}, {9, "tsk_player"}, {11, "tsk_hdmi"}, {18, "tsk_sys_send"},
                 {0, "MBF-ID NG"}, {19, "MBF-ID NG"}, {20, "MBF-ID NG"}, {60, "MBF-ID NG"}, {-1, "MBF-ID NG"}};
    for (const Case& c : cases) EXPECT_STREQ(CMN_GetMbfName(c.id), c.mbf_name) << c.id;
    EXPECT_STREQ(CMN_GetTidName(0), "UNKNOWN TASK   ");
    EXPECT_STREQ(CMN_GetTidName(4), "tsk_sys_timer_mgr ");
    EXPECT_STREQ(CMN_GetTidName(23), "tsk_testcmd       ");
    EXPECT_STREQ(CMN_GetTidName(24), "CMN_GetTidName NG");
    EXPECT_EQ(CMN_MbfSlotSemNo(4, 0), 0xC400u);
    EXPECT_EQ(CMN_MbfSlotSemNo(18, 127), 0xD27Fu);
}

TEST_F(Mailbox, EverySlotMailboxCarriesMessagesUpToItsSlotSize) {
    std::vector<uint8_t> out(512);
    for (int32_t i = 0; i < CMN_MbfSlotRowCount(); ++i) {
        CmnMbfSlotRow* row = CMN_MbfSlotRowAt(i);
        std::vector<uint8_t> msg(static_cast<size_t>(row->slot_size) + 1);
        for (size_t b = 0; b < msg.size(); ++b) msg[b] = static_cast<uint8_t>(b + i);
        EXPECT_EQ(CMN_SndMbf(row->mbfid, msg.data(), row->slot_size + 1), -1) << row->mbfid;
        // Two passes over all slots: the slots are used round-robin and each comes back.
        for (int32_t n = 0; n < 2 * row->slot_count; ++n) {
            ASSERT_EQ(CMN_SndMbf(row->mbfid, msg.data(), row->slot_size), 0) << row->mbfid;
            ASSERT_EQ(CMN_RcvMbf(row->mbfid, out.data()), row->slot_size) << row->mbfid;
            ASSERT_EQ(std::memcmp(out.data(), msg.data(), static_cast<size_t>(row->slot_size)), 0);
        }
        EXPECT_EQ(row->next_slot.load(), 0) << row->mbfid;
    }
}

TEST_F(Mailbox, ShortMessagesAreAlwaysTwentyFourBytes) {
    uint8_t msg[25] = {1, 2, 3};
    uint8_t out[24];
    EXPECT_EQ(CMN_SndMbf(61, msg, 25), -1);
    ASSERT_EQ(CMN_SndMbf(61, msg, 3), 0);
    EXPECT_EQ(CMN_RcvMbf(61, out), 24);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[2], 3);
    EXPECT_EQ(CMN_RcvMbfTmo(61, out, 0), -1);
}

TEST_F(Mailbox, RefusedIdsAndBuffers) {
    uint8_t b[4] = {};
    for (int32_t id : {0, 21, 59, 64, -3}) EXPECT_EQ(CMN_SndMbf(id, b, 4), -1) << id;
    EXPECT_EQ(CMN_RcvMbf(4, nullptr), -1);
    EXPECT_EQ(CMN_RcvMbfTmo(33, b, 0), -1);
}

struct Sender {
    std::atomic<bool> done{false};
    int32_t result = 1;
};

TEST_F(Mailbox, AFullMailboxBlocksTheSenderUntilOneIsReceived) {
    uint8_t msg[128] = {};
    for (int i = 0; i < 32; ++i) ASSERT_EQ(CMN_SndMbf(4, msg, 128), 0);
    Sender sender;
    sys::ThreadHandle h;
    ASSERT_EQ(sys::thread_create(&h, {}, [](void* p) -> void* {
        auto* s = static_cast<Sender*>(p);
        uint8_t last[128];
        std::memset(last, 0x5A, sizeof last);
        s->result = CMN_SndMbf(4, last, 128);
        s->done = true;
        return nullptr;
    }, &sender), 0);
    CMN_DlyTsk(5000);
    EXPECT_FALSE(sender.done.load());
    uint8_t out[128];
    ASSERT_EQ(CMN_RcvMbf(4, out), 128);
    ASSERT_EQ(sys::thread_join(h), 0);
    EXPECT_EQ(sender.result, 0);
    for (int i = 0; i < 31; ++i) ASSERT_EQ(CMN_RcvMbf(4, out), 128);
    ASSERT_EQ(CMN_RcvMbf(4, out), 128);
    EXPECT_EQ(out[0], 0x5A);  // the blocked message arrives last
}

TEST_F(Mailbox, ASendThatMustNotWaitGivesUpAtOnceOnAFullMailbox) {
    uint8_t msg[128] = {};
    for (int i = 0; i < 32; ++i) ASSERT_EQ(CMN_SndMbfNoWait(4, msg, 128), 0);
    int64_t t0 = sys::monotonic_ns();
    EXPECT_EQ(CMN_SndMbfNoWait(4, msg, 128), -1);
    EXPECT_EQ(sys::monotonic_ns(), t0);  // no pause between the attempts
    uint8_t out[128];
    ASSERT_EQ(CMN_RcvMbf(4, out), 128);
    EXPECT_EQ(CMN_SndMbfNoWait(4, msg, 128), 0);
    EXPECT_EQ(CMN_SndMbfNoWait(4, msg, 129), -1);
}

// Senders on several tasks at once share the slots (and the hint of where to look first):
// every message arrives once, intact, each sender's in the order it sent them.
TEST_F(Mailbox, SendersOnSeveralTasksEachGetASlotAndEveryMessageArrivesOnce) {
    constexpr int kSenders = 4;
    constexpr int kEach = 150;
    struct Task {
        int id = 0;
        std::atomic<int> failed{0};
    } tasks[kSenders];
    sys::ThreadHandle threads[kSenders];
    for (int t = 0; t < kSenders; ++t) {
        tasks[t].id = t;
        ASSERT_EQ(sys::thread_create(&threads[t], {}, [](void* p) -> void* {
            auto* task = static_cast<Task*>(p);
            for (int n = 0; n < kEach; ++n) {
                uint8_t msg[128];
                std::memset(msg, task->id * 16 + n % 16, sizeof msg);
                msg[0] = uint8_t(task->id);
                msg[1] = uint8_t(n);
                if (CMN_SndMbf(4, msg, 128) != 0) task->failed++;
            }
            return nullptr;
        }, &tasks[t]), 0);
    }
    int next[kSenders] = {};
    for (int i = 0; i < kSenders * kEach; ++i) {
        uint8_t out[128];
        ASSERT_EQ(CMN_RcvMbf(4, out), 128);
        int t = out[0], n = out[1];
        ASSERT_LT(t, kSenders);
        EXPECT_EQ(n, next[t]) << "sender " << t;
        next[t] = n + 1;
        for (int b = 2; b < 128; ++b) ASSERT_EQ(out[b], uint8_t(t * 16 + n % 16)) << "sender " << t << " message " << n;
    }
    for (int t = 0; t < kSenders; ++t) {
        ASSERT_EQ(sys::thread_join(threads[t]), 0);
        EXPECT_EQ(tasks[t].failed.load(), 0);
        EXPECT_EQ(next[t], kEach);
    }
    uint8_t out[128];
    EXPECT_EQ(CMN_RcvMbfTmo(4, out, 0), -1);  // nothing more
}

TEST_F(Mailbox, AFailedPostGivesItsSlotBack) {
    // Mailbox 13's slots exist but its queue does not: every send fails, and none may keep
    // a slot, or the sixth send would wait for ever.
    osal_reset();
    for (int32_t slot = 0; slot < 5; ++slot) ASSERT_EQ(osal_cre_sem(CMN_MbfSlotSemNo(13, slot), 1, 1), 0);
    uint8_t msg[8] = {};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(CMN_SndMbf(13, msg, 8), -1);
    OSAL_T_RSEM st{};
    for (int32_t slot = 0; slot < 5; ++slot) {
        ASSERT_EQ(osal_stat_sem(CMN_MbfSlotSemNo(13, slot), &st), 0);
        EXPECT_EQ(st.count, 1);
    }
}

TEST_F(Mailbox, LockSemaphoresAndSleeps) {
    ASSERT_EQ(CMN_WaiSem(16), 0);
    OSAL_T_RSEM st{};
    ASSERT_EQ(osal_stat_sem(0x8110, &st), 0);
    EXPECT_EQ(st.count, 0);
    EXPECT_EQ(CMN_SigSem(16), 0);
    EXPECT_EQ(CMN_WaiSem(200), -1);  // no such lock
    EXPECT_EQ(CMN_PolSem(16), 0);
    EXPECT_EQ(CMN_PolSem(16), -1);  // taken: the poll does not wait
    EXPECT_EQ(CMN_SigSem(16), 0);
    int64_t t0 = sys::monotonic_ns();
    EXPECT_EQ(CMN_DlyTsk(1500), 0);
    EXPECT_EQ(sys::monotonic_ns() - t0, 1500 * 1000000LL);
}

}  // namespace
