#include <gtest/gtest.h>

#include <cstring>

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

}  // namespace
