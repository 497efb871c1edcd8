#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/osal/osal.h"
#include "platform/sys/sys.h"

namespace {

class Osal : public ::testing::Test {
protected:
    void SetUp() override {
        sys::set_time_mode(sys::TimeMode::Virtual);
        osal_reset();
    }
    void TearDown() override { osal_reset(); }
};

TEST_F(Osal, MessagesArriveInOrderAndAreFreedOnce) {
    ASSERT_EQ(osal_cre_msgq(0x8104, 24), OSAL_E_OK);
    EXPECT_EQ(osal_cre_msgq(0x8104, 24), OSAL_E_OBJ);
    for (int i = 0; i < 3; ++i) {
        void* m = nullptr;
        ASSERT_EQ(osal_valloc_msg_wait(0x8104, 24, &m), OSAL_E_OK);
        std::memcpy(m, &i, sizeof i);
        ASSERT_EQ(osal_snd_msg(0x8104, m), OSAL_E_OK);
    }
    OSAL_T_RMSGQ st{};
    ASSERT_EQ(osal_stat_msgq(0x8104, &st), OSAL_E_OK);
    EXPECT_EQ(st.msg_count, 3u);
    for (int i = 0; i < 3; ++i) {
        void* m = nullptr;
        ASSERT_EQ(osal_rcv_msg_tmo(0x8104, &m, -1), OSAL_E_OK);
        int v;
        std::memcpy(&v, m, sizeof v);
        EXPECT_EQ(v, i);
        EXPECT_EQ(osal_free_msg(0x8104, m), OSAL_E_OK);
        EXPECT_EQ(osal_free_msg(0x8104, m), OSAL_E_OBJ);
    }
}

TEST_F(Osal, BadNumbersSizesAndPollsGiveTheirCodes) {
    ASSERT_EQ(osal_cre_msgq(0x13C, 24), OSAL_E_OK);
    void* m = nullptr;
    EXPECT_EQ(osal_valloc_msg_wait(0x13D, 24, &m), OSAL_E_ID);
    EXPECT_EQ(osal_valloc_msg_wait(0x13C, 25, &m), OSAL_E_PAR);
    EXPECT_EQ(osal_rcv_msg_tmo(0x13C, &m, 0), OSAL_E_TMOUT);
    int64_t t0 = sys::monotonic_ns();
    EXPECT_EQ(osal_rcv_msg_tmo(0x13C, &m, 30), OSAL_E_TMOUT);
    EXPECT_EQ(sys::monotonic_ns() - t0, 30 * 1000000);
    EXPECT_EQ(osal_wai_sem_tmo(0x8110, 0), OSAL_E_ID);
}

TEST_F(Osal, SemaphorePollTimesOutWhileTakenAndWaitersWakeOnSignal) {
    ASSERT_EQ(osal_cre_sem(0xC400, 1, 1), OSAL_E_OK);
    EXPECT_EQ(osal_wai_sem_tmo(0xC400, 0), OSAL_E_OK);
    EXPECT_EQ(osal_wai_sem_tmo(0xC400, 0), OSAL_E_TMOUT);
    OSAL_T_RSEM st{};
    ASSERT_EQ(osal_stat_sem(0xC400, &st), OSAL_E_OK);
    EXPECT_EQ(st.count, 0);

    sys::ThreadHandle h;
    ASSERT_EQ(sys::thread_create(&h, {}, [](void*) -> void* {
        sys::sleep_ns(20 * 1000000);
        osal_sig_sem(0xC400);
        return nullptr;
    }, nullptr), 0);
    EXPECT_EQ(osal_wai_sem_tmo(0xC400, -1), OSAL_E_OK);
    sys::thread_join(h);
    EXPECT_EQ(osal_sig_sem(0xC400), OSAL_E_OK);
    EXPECT_EQ(osal_sig_sem(0xC400), OSAL_E_OBJ);  // above its maximum
}

// A poll never sees an object as a lower task would not on the target: a task above the
// poller that is ready to run (here woken by the poller's own message, and still busy on the
// host when the poll comes) runs first, so the slot it gives back is there for the poll. A
// mailbox sender that found every slot taken would otherwise sleep for a second of machine
// time while the receiver had long emptied them.
TEST_F(Osal, APollLetsTheReadyTasksAboveTheCallerRunFirst) {
    constexpr uint32_t kQueue = 0x8105, kSlot = 0xC401, kReply = 0x8106;
    ASSERT_EQ(osal_cre_msgq(kQueue, 24), OSAL_E_OK);
    ASSERT_EQ(osal_cre_msgq(kReply, 24), OSAL_E_OK);
    ASSERT_EQ(osal_cre_sem(kSlot, 0, 1), OSAL_E_OK);
    sys::AttachThread attached;  // the poller is a task of the machine, below the receiver
    sys::ThreadAttr attr;
    attr.policy = sys::Policy::Fifo;
    attr.priority = 90;
    attr.name = "receiver";
    sys::ThreadHandle h;
    ASSERT_EQ(sys::thread_create(&h, attr, [](void*) -> void* {
        for (int round = 0; round < 2; ++round) {
            void* m = nullptr;
            if (osal_rcv_msg_tmo(kQueue, &m, -1) != OSAL_E_OK) return nullptr;
            osal_free_msg(kQueue, m);
            // Work that takes host time but no machine time, before the slot is given back.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));  // real time: host work
            if (round == 0) {
                osal_sig_sem(kSlot);
            } else if (osal_valloc_msg_wait(kReply, 24, &m) == OSAL_E_OK) {
                osal_snd_msg(kReply, m);
            }
        }
        return nullptr;
    }, nullptr), 0);
    // The receiver started and blocked in its receive before thread_create returned.
    int64_t start = sys::monotonic_ns();
    void* m = nullptr;
    ASSERT_EQ(osal_valloc_msg_wait(kQueue, 24, &m), OSAL_E_OK);
    ASSERT_EQ(osal_snd_msg(kQueue, m), OSAL_E_OK);
    EXPECT_EQ(osal_wai_sem_tmo(kSlot, 0), OSAL_E_OK) << "the semaphore poll ran before the receiver";
    // The same for a message poll: the reply comes from the task above.
    ASSERT_EQ(osal_valloc_msg_wait(kQueue, 24, &m), OSAL_E_OK);
    ASSERT_EQ(osal_snd_msg(kQueue, m), OSAL_E_OK);
    ASSERT_EQ(osal_rcv_msg_tmo(kReply, &m, 0), OSAL_E_OK) << "the message poll ran before the receiver";
    EXPECT_EQ(osal_free_msg(kReply, m), OSAL_E_OK);
    sys::thread_join(h);
    // With nobody above ready to run, polls report at once.
    EXPECT_EQ(osal_rcv_msg_tmo(kReply, &m, 0), OSAL_E_TMOUT);
    EXPECT_EQ(osal_wai_sem_tmo(kSlot, 0), OSAL_E_TMOUT);
    EXPECT_EQ(sys::monotonic_ns(), start) << "no machine time passed";
}

// A reset removes the objects a task waits on: its wait ends with OSAL_E_ID, also when the
// objects of the same numbers are made again before it runs, so a task of an earlier
// machine takes nothing from the next one's.
TEST_F(Osal, AResetEndsTheWaitsOnTheObjectsItRemoves) {
    constexpr uint32_t kQueue = 0x8107, kSem = 0xC402;
    ASSERT_EQ(osal_cre_msgq(kQueue, 24), OSAL_E_OK);
    ASSERT_EQ(osal_cre_sem(kSem, 0, 1), OSAL_E_OK);
    struct Waits {
        int32_t received = -1, taken = -1;
    } waits;
    sys::ThreadHandle receiver, taker;
    ASSERT_EQ(sys::thread_create(&receiver, {}, [](void* p) -> void* {
        void* m = nullptr;
        static_cast<Waits*>(p)->received = osal_rcv_msg_tmo(kQueue, &m, -1);
        return nullptr;
    }, &waits), 0);
    ASSERT_EQ(sys::thread_create(&taker, {}, [](void* p) -> void* {
        static_cast<Waits*>(p)->taken = osal_wai_sem_tmo(kSem, -1);
        return nullptr;
    }, &waits), 0);
    for (OSAL_T_RMSGQ st{}; osal_stat_msgq(kQueue, &st) == OSAL_E_OK && st.wait_count == 0;) sys::sleep_ns(1000000);
    for (OSAL_T_RSEM st{}; osal_stat_sem(kSem, &st) == OSAL_E_OK && st.waiter == 0;) sys::sleep_ns(1000000);
    osal_reset();
    ASSERT_EQ(osal_cre_msgq(kQueue, 24), OSAL_E_OK);
    ASSERT_EQ(osal_cre_sem(kSem, 0, 1), OSAL_E_OK);
    void* m = nullptr;
    ASSERT_EQ(osal_valloc_msg_wait(kQueue, 24, &m), OSAL_E_OK);
    ASSERT_EQ(osal_snd_msg(kQueue, m), OSAL_E_OK);
    ASSERT_EQ(osal_sig_sem(kSem), OSAL_E_OK);
    sys::thread_join(receiver);
    sys::thread_join(taker);
    EXPECT_EQ(waits.received, OSAL_E_ID);
    EXPECT_EQ(waits.taken, OSAL_E_ID);
    OSAL_T_RMSGQ queue{};
    ASSERT_EQ(osal_stat_msgq(kQueue, &queue), OSAL_E_OK);
    EXPECT_EQ(queue.msg_count, 1u) << "the new machine's message is still there";
    EXPECT_EQ(queue.wait_count, 0u);
    OSAL_T_RSEM sem{};
    ASSERT_EQ(osal_stat_sem(kSem, &sem), OSAL_E_OK);
    EXPECT_EQ(sem.count, 1);
}

}  // namespace
