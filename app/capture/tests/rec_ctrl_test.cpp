// Capture control on a machine: the companion's capture commands reach its mailbox whatever
// order the start-up registers the callbacks in, and the end-of-capture lock is lifted by
// the companion's acknowledgement.
#include <gtest/gtest.h>

#include <cstring>

#include "app/capture/rec_ctrl.h"
#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/extif/extif.h"
#include "app/extif/extif_conv.h"
#include "app/sys/sys_rl.h"
#include "app/sys/sys_tasks.h"
#include "app/sys/tests/sys_task_fixture.h"

namespace {

using systest::run_task;
using systest::settle;

// What a companion command's callback put into mailbox 7: {kind, host-command index}.
struct Posted {
    int32_t length = 0;
    uint16_t kind = 0xFFFF;
    uint32_t index = 0xFFFFFFFF;
};

Posted deliver_and_take(uint32_t cmd_id) {
    alignas(8) uint8_t record[EXTIF_RECV_RECORD_SIZE] = {};
    ExtifCmdDesc desc{cmd_id, EXTIF_KIND_REQ, record};
    ExtifCallback callback = extif_GetCallback(cmd_id);
    Posted p;
    if (callback == nullptr) return p;
    callback(record, 0, &desc);
    uint8_t buffer[256] = {};
    p.length = CMN_RcvMbfTmo(REC_CAM_MBF, buffer, 0);
    std::memcpy(&p.kind, buffer, sizeof p.kind);
    std::memcpy(&p.index, buffer + 4 + RECCAM_PARAM_SIZE, sizeof p.index);
    return p;
}

// Each case's machine ends with it: the tasks it started (the event manager's among them,
// which would take the next case's events) stop, and the event manager's start-up and the
// release lock's factors start again with the next machine.
template <typename Base>
class MachineCase : public Base {
protected:
    void SetUp() override {
        testkit::at_machine_end(evnt_mgr_End);
        testkit::at_machine_end(sys_rl_End);
    }
    void TearDown() override { testkit::end_machine(); }
};

class CaptureCallbacks : public MachineCase<::testing::TestWithParam<bool>> {};
class CaptureSequence : public MachineCase<::testing::Test> {};
class CaptureControl : public MachineCase<::testing::Test> {};

TEST_P(CaptureCallbacks, StartAndEndOfCaptureReachCaptureControlInEitherOrder) {
    systest::start_machine("capt-cb");
    bool capture_first = GetParam();
    if (capture_first) rec_ctrl_RegisterExtifCallbacks();
    evnt_mgr_Init();
    if (!capture_first) rec_ctrl_RegisterExtifCallbacks();
    Posted start = deliver_and_take(EXTIF_CMD_ID_START_CAPT);
    EXPECT_EQ(start.length, REC_CAM_MSG_SIZE);
    EXPECT_EQ(start.kind, RECCAM_MSG_EXTIF);
    EXPECT_EQ(start.index, 0u);
    Posted end = deliver_and_take(EXTIF_CMD_ID_END_CAPT);
    EXPECT_EQ(end.kind, RECCAM_MSG_EXTIF);
    EXPECT_EQ(end.index, 1u);
}
INSTANTIATE_TEST_SUITE_P(Order, CaptureCallbacks, ::testing::Values(false, true));

TEST_F(CaptureSequence, TheEndOfCaptureLockHoldsUntilTheCompanionAcknowledges) {
    systest::start_machine("capt-end");
    run_task(tsk_sys_rl);
    run_task(tsk_evnt_mgr);
    settle();
    SYS_RL_Set(SYS_RL_INITIAL_MASK, SYS_RL_MODE_CLEAR);
    settle();
    RecCamCmd end{};
    rec_ctrl_ClearCmd(&end);
    end.id = RECCAM_CMD_END_CAPT;
    // An end outside a capture (the debug menu's "recend") is answered and locks nothing.
    ASSERT_EQ(rec_ctrl_Dispatch(&end), 0);
    settle();
    EXPECT_EQ(SYS_RL_GetSharedStatus() & SYS_RLH_END_CAPT, 0u) << "an end with no capture";
    EXPECT_EQ(rec_cam_HostAckPending(), 0);
    for (int shot = 0; shot < 2; ++shot) {
        rec_cam_SetCapturePhase(2);  // as the start of the capture leaves it
        ASSERT_EQ(rec_ctrl_Dispatch(&end), 0);
        settle();
        EXPECT_NE(SYS_RL_GetSharedStatus() & SYS_RLH_END_CAPT, 0u) << "shot " << shot;
        EXPECT_EQ(rec_cam_HostAckPending(), 1);
        RecCamCmd ack{};
        rec_ctrl_ClearCmd(&ack);
        ack.id = RECCAM_CMD_END_CAPT_HOST_COMM;
        ASSERT_EQ(rec_ctrl_Dispatch(&ack), 0);
        settle();
        EXPECT_EQ(SYS_RL_GetSharedStatus() & SYS_RLH_END_CAPT, 0u) << "the next shot is not refused";
        EXPECT_EQ(rec_cam_HostAckPending(), 0);
    }
}

TEST_F(CaptureControl, RecordsOutsideTheTableAreDroppedAndConversionsCheckTheirValues) {
    systest::start_machine("capt-conv");
    RecCamCmd record{};
    rec_ctrl_ClearCmd(&record);
    EXPECT_EQ(rec_ctrl_Dispatch(&record), 1) << "no command";
    record.id = RECCAM_CMD_NUM;
    EXPECT_EQ(rec_ctrl_Dispatch(&record), 1);
    record.id = RECCAM_CMD_NONE;
    EXPECT_EQ(rec_ctrl_Dispatch(&record), 0);

    struct Case {
        uint16_t event;
        uint8_t d[3];
        int32_t result;
        uint32_t command;
    };
    const Case kCases[] = {
        {0x703A, {1, 3, 1}, 0, RECCAM_CMD_CTRL_CHANGE},
        {0x703A, {1, 3, 0}, 0, RECCAM_CMD_NONE_ID},
        {0x703A, {3, 3, 1}, 3, RECCAM_CMD_CTRL_CHANGE},
        {0x703A, {1, 16, 1}, 3, RECCAM_CMD_CTRL_CHANGE},
        {0x0002, {0, 0, 0}, 0, RECCAM_CMD_NONE_ID},
        {0x0002, {1, 0, 0}, 0, RECCAM_CMD_POWER_DOWN_A},
        {0x0000, {4, 0, 0}, 0, RECCAM_CMD_NONE_ID},
        {0x4000, {37, 1, 0}, 2, RECCAM_CMD_NONE_ID},
    };
    for (const Case& c : kCases) {
        uint8_t event[28] = {};
        std::memcpy(event + 2, &c.event, 2);
        std::memcpy(event + 4, c.d, 3);
        rec_ctrl_ClearCmd(&record);
        EXPECT_EQ(rec_ctrl_ConvEvent(event, &record), c.result) << std::hex << c.event;
        EXPECT_EQ(record.id, c.command) << std::hex << c.event;
    }

    uint8_t payload[REC_CAM_CMD_SIZE] = {};
    uint32_t index = 59;  // auto HDR information: 0..2 only
    std::memcpy(payload + RECCAM_PARAM_SIZE, &index, 4);
    payload[0] = 3;
    rec_ctrl_ClearCmd(&record);
    EXPECT_EQ(rec_ctrl_ConvExtif(payload, &record), 3);
    index = 28;  // registered, but no command of its own
    std::memcpy(payload + RECCAM_PARAM_SIZE, &index, 4);
    rec_ctrl_ClearCmd(&record);
    EXPECT_EQ(rec_ctrl_ConvExtif(payload, &record), 0);
    EXPECT_EQ(record.id, RECCAM_CMD_NONE_ID);
}

}  // namespace
