#include <gtest/gtest.h>

#include "app/core/cmn.h"
#include "app/sys/sys_send.h"
#include "platform/osal/osal.h"
#include "sim/testkit/testkit.h"

namespace {

// Each case starts its own send task; at its end the task goes with the machine's mailboxes
// (it ends when its receive fails), and the task numbers and upcalls it set are cleared, so
// no task of the case takes the next one's relays.
class SendTask : public ::testing::Test {
protected:
    void TearDown() override {
        osal_reset();
        if (send_task_ != nullptr) sys::thread_join(send_task_);
        for (int32_t tid : {9, 20}) CMN_SetTid(nullptr, tid);
        CMN_SetUpcalls(CmnUpcalls{});
    }

    void start_send_task() {
        ASSERT_EQ(sys::thread_create(&send_task_, {}, [](void*) -> void* {
            tsk_sys_send();
            return nullptr;
        }, nullptr), 0);
    }

    sys::ThreadHandle send_task_ = nullptr;
};

TEST_F(SendTask, RelayMessagesKeepTheirOrderAndLength) {
    testkit::fresh_machine("relay");
    sys::AttachThread attach;
    start_send_task();
    for (uint8_t i = 0; i < 10; ++i) {
        uint8_t data[12] = {i};
        ASSERT_EQ(sys_send_Relay(6, data, 1 + i), 0);
    }
    uint8_t out[32];
    for (uint8_t i = 0; i < 10; ++i) {
        ASSERT_EQ(CMN_RcvMbf(6, out), 1 + i);
        EXPECT_EQ(out[0], i);
    }
    uint8_t big[245] = {};
    EXPECT_EQ(sys_send_Relay(6, big, 245), -1);
    // A relay message that claims more than it carries is cut to what it carries; the
    // destination's slot size then refuses it instead of reading past the message.
    SysSendRelayMsg forged{};
    forged.destination = 6;
    forged.length = 100000;
    ASSERT_EQ(CMN_SndMbf(18, &forged, sizeof forged), 0);
    uint8_t probe[8] = {42};
    ASSERT_EQ(sys_send_Relay(6, probe, 1), 0);
    ASSERT_EQ(CMN_RcvMbf(6, out), 1);
    EXPECT_EQ(out[0], 42);
}

struct OwnSend {
    int32_t result = -2;
    int64_t returned_at = -1;
};

TEST_F(SendTask, ASendToTheSendersOwnMailboxIsRelayedAfterWhatIsQueued) {
    testkit::fresh_machine("ownsend");
    sys::AttachThread attach;
    // Task 9 is the send task, task 20 owns mailbox 4.
    static CmnTaskRow table[CMN_TASK_NUM] = {};
    table[9].mbfid = CMN_MBF_SYS_SEND;
    table[20].mbfid = 4;
    CmnUpcalls upcalls{};
    upcalls.task_table = table;
    upcalls.relay = sys_send_Relay;
    CMN_SetUpcalls(upcalls);
    start_send_task();
    CMN_SetTid(send_task_, 9);
    uint8_t first[4] = {1};
    ASSERT_EQ(CMN_SndMbf(4, first, 4), 0);

    OwnSend own;
    sys::ThreadHandle app;
    ASSERT_EQ(sys::thread_create(&app, {}, [](void* p) -> void* {
        auto* o = static_cast<OwnSend*>(p);
        while (CMN_GetTid() != 20) CMN_DlyTsk(1);
        uint8_t msg[4] = {2};
        o->result = CMN_SndMbf(4, msg, 4);
        o->returned_at = sys::monotonic_ns();
        return nullptr;
    }, &own), 0);
    CMN_SetTid(app, 20);
    ASSERT_EQ(sys::thread_join(app), 0);
    EXPECT_EQ(own.result, 0);

    uint8_t out[128];
    ASSERT_EQ(CMN_RcvMbf(4, out), 4);
    EXPECT_EQ(out[0], 1);
    ASSERT_EQ(CMN_RcvMbf(4, out), 4);
    EXPECT_EQ(out[0], 2);

    uint8_t big[245] = {};
    CMN_SetTid(sys::thread_self(), 20);
    EXPECT_EQ(CMN_SndMbf(4, big, 245), -1);  // longer than a relay message carries
    CMN_SetTid(nullptr, 20);
}

}  // namespace
