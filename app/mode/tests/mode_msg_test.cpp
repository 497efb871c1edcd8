// The mode message and the engine: conversion into sequence events, the request functions'
// messages, transitions and the NONE/OFF state handler, and the task's receive loop.
#include <array>

#include "app/mode/tests/mode_fixture.h"
#include "sim/testkit/testkit.h"

namespace {

using Engine = ModeMachine;

struct ConversionCase {
    uint16_t operation;
    std::vector<uint8_t> payload;  // from byte 4
    uint16_t event;
    std::array<uint32_t, 5> values;
};

TEST_F(Engine, EveryOperationBecomesItsEventWithItsValues) {
    const std::vector<uint8_t> bytes = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                                        0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x01};
    const ConversionCase cases[] = {
        {0, bytes, 0, {0x11, 0x22, 0x33, 0, 0}},
        {1, bytes, 3, {0x2211, 0, 0, 0, 0}},
        {2, bytes, 1, {0x11, 0, 0, 0, 0}},
        {3, bytes, 2, {0x11, 0x22, 0, 0, 0}},
        {4, bytes, 4, {0x44332211, 0, 0, 0, 0}},
        {8, bytes, 9, {0x11, 0, 0, 0, 0}},
        {9, bytes, 8, {0x11, 0, 0, 0, 0}},
        {10, bytes, 10, {0, 0, 0, 0, 0}},
        {11, bytes, 11, {0x44332211, 0x88776655, 0, 0, 0}},
        {13, bytes, 13, {0x2211, 0, 0, 0, 0}},
        {18, bytes, 18, {0x2211, 0x33, 0, 0, 0}},
        {20, bytes, 20, {0x11, 0x22, 0, 0, 0}},
        {21, bytes, 21, {0x11, 0x22, 0x33, 0x44, 0}},
        {22, bytes, 22, {0x11, 0x22, 0x33, 0x44, 0}},
        {23, bytes, 41, {0, 0, 0, 0, 0}},
        {25, bytes, 41, {0, 0, 0, 0, 0}},
        {29, bytes, 29, {0, 0, 0, 0, 0}},
        {30, bytes, 30, {0, 0, 0, 0, 0}},
        {31, bytes, 31, {0x2211, 0, 0, 0, 0}},
        {33, bytes, 33, {0x44332211, 0, 0, 0, 0}},
        {37, bytes, 37, {0x11, 0x22, 0x33, 0x44, 0x55}},
        {39, bytes, 39, {0x11, 0x22, 0x33, 0x88776655, 0xCCBBAA99}},
        {40, bytes, 40, {0, 0, 0, 0, 0}},
        {41, bytes, 41, {0, 0, 0, 0, 0}},
        {0xFFFF, bytes, 41, {0, 0, 0, 0, 0}},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "operation " << c.operation);
        ModeMsg m = msg(c.operation, c.payload);
        ModeSeqEvent event;
        std::memset(&event, 0xA5, sizeof event);
        ASSERT_EQ(mode_ctrl_MsgToEvent(&m, &event), 0);
        EXPECT_EQ(event.code, c.event);
        EXPECT_EQ((std::array<uint32_t, 5>{event.val1, event.val2, event.val3, event.val4, event.val5}), c.values);
        EXPECT_EQ(event.spare[91], 0) << "the record is cleared";
    }
    EXPECT_EQ(mode_ctrl_MsgToEvent(nullptr, nullptr), 1);
    EXPECT_EQ(mode_ctrl_SeqMsg(nullptr), 1);
    EXPECT_EQ(mode_ctrl_Dispatch(nullptr), 1);
}

int32_t app_change_done(uint8_t*) { return 0; }

TEST_F(Engine, AnApplicationChangeKeepsItsCallbackAndThePreOffInformation) {
    ModeMsg m = msg(0, {5, 4, 30});
    ModeCtrlCallback cb = app_change_done;
    std::memcpy(reinterpret_cast<uint8_t*>(&m) + 8, &cb, sizeof cb);
    ModeSeqEvent event;
    ASSERT_EQ(mode_ctrl_MsgToEvent(&m, &event), 0);
    EXPECT_EQ(mode_ctrl_GetAppChangeCb(), cb);
    uint8_t factor = 0, seconds = 0;
    mode_ctrl_GetPreOffInfo(&factor, &seconds);
    EXPECT_EQ(factor, 4);
    EXPECT_EQ(seconds, 30);
    // Any other target: off factor 1, no delay.
    m.payload[0] = 2;
    ASSERT_EQ(mode_ctrl_MsgToEvent(&m, &event), 0);
    mode_ctrl_GetPreOffInfo(&factor, &seconds);
    EXPECT_EQ(factor, 1);
    EXPECT_EQ(seconds, 0);
}

TEST_F(Engine, ModeSwCompletionsSetTheLastSwitchedKind) {
    EXPECT_EQ(mode_ctrl_GetLastModeSwKind(), 1);
    ModeSeqEvent event;
    ModeMsg sw = msg(3, {9, 0});
    mode_ctrl_MsgToEvent(&sw, &event);
    EXPECT_EQ(mode_ctrl_GetLastModeSwKind(), 9);
    ModeMsg cancel = msg(17, {17});
    mode_ctrl_MsgToEvent(&cancel, &event);
    EXPECT_EQ(event.code, 17);
    EXPECT_EQ(mode_ctrl_GetLastModeSwKind(), 17);
}

// The transition records {module 136, 0x8600000D, main, sub}.
std::vector<std::pair<int, int>> transitions() {
    std::vector<std::pair<int, int>> pairs;
    for (const posix::BlogRecord& r : testkit::blog("/dev/blog_event")) {
        const uint8_t* b = r.bytes.data();
        if (r.bytes.size() < 11 || (b[1] | b[2] << 8) != MODE_CTRL_BLOG_ID) continue;
        uint32_t code = b[3] | b[4] << 8 | b[5] << 16 | static_cast<uint32_t>(b[6]) << 24;
        if (code == MODE_BLOG_SET_STATE) pairs.emplace_back(b[7] | b[8] << 8, b[9] | b[10] << 8);
    }
    return pairs;
}

TEST_F(Engine, SettingTheCurrentPairIsLoggedAndRunsNoStep) {
    ASSERT_EQ(mode_ctrl_SetState(MODE_MAIN_NONE, MODE_SUB_NONE), 0);
    EXPECT_EQ(transitions(), (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_EQ(state(), std::make_pair(MODE_MAIN_NONE, MODE_SUB_NONE));
    EXPECT_EQ(mark_count("IPCM Open Req."), 0);
}

TEST_F(Engine, AnEntryThatMovesOnRunsTheNextEntryWithinTheSameCall) {
    // WAIT_TASK_START's entry goes straight on to WAIT_BOOT_COMP, whose entry checks the link.
    ASSERT_EQ(mode_ctrl_SetState(MODE_MAIN_OFF, MODE_SUB_OFF_WAIT_TASK_START), 0);
    EXPECT_EQ(state(), std::make_pair(MODE_MAIN_OFF, MODE_SUB_OFF_WAIT_BOOT_COMP));
    EXPECT_EQ(transitions(), (std::vector<std::pair<int, int>>{{1, 0}, {1, 3}}));
    EXPECT_EQ(mark_count("IPCM Open Req."), 1);
    EXPECT_EQ(sent_count(EXTIF_CMD_ID_CHECK_IPCM_TRAFFIC), 1);
}

TEST_F(Engine, TheStartEventLeadsFromNoneToTheLinkCheck) {
    seq(MODE_OP_START);
    EXPECT_EQ(state(), std::make_pair(MODE_MAIN_OFF, MODE_SUB_OFF_WAIT_BOOT_COMP));
    EXPECT_EQ(transitions(), (std::vector<std::pair<int, int>>{{1, 0}, {1, 3}}));
    EXPECT_EQ(sent_count(EXTIF_CMD_ID_CHECK_IPCM_TRAFFIC), 1);
    // A second start event in OFF is declined by its steps and changes nothing.
    seq(MODE_OP_START);
    EXPECT_EQ(state(), std::make_pair(MODE_MAIN_OFF, MODE_SUB_OFF_WAIT_BOOT_COMP));
    EXPECT_EQ(sent_count(EXTIF_CMD_ID_CHECK_IPCM_TRAFFIC), 1);
}

TEST_F(Engine, NoneAndOffKeepOnlyConnectionSubKindsTenAndEleven) {
    struct Case {
        uint8_t kind;
        uint8_t kept;
    } cases[] = {{10, 10}, {3, 10}, {11, 11}, {0, 11}, {7, 11}};
    for (bool in_off : {false, true}) {
        if (in_off) seq(MODE_OP_START);
        for (const Case& c : cases) {
            seq(8, {c.kind});
            EXPECT_EQ(mode_ctrl_GetLastConnectionSubKind(), c.kept)
                << int(c.kind) << " in " << (in_off ? "OFF" : "NONE");
        }
        seq(26, {1});  // a service status change is consumed without effect
    }
    EXPECT_EQ(state(), std::make_pair(MODE_MAIN_OFF, MODE_SUB_OFF_WAIT_BOOT_COMP));
}

// ---- request functions -------------------------------------------------------------------------------

TEST_F(Engine, ATaskStartIsLoggedAndPostedAsOperationOne) {
    ASSERT_EQ(MODE_CTRL_NotifyTaskStart(MODE_TASK_START_PLAY), 0);
    ModeMsg got{};
    int length = 0;
    ASSERT_TRUE(next_mode_msg(&got, &length));
    EXPECT_EQ(length, MODE_MSG_SIZE);
    EXPECT_EQ(got.msg_class, MODE_MSG_CLASS_MODE);
    EXPECT_EQ(got.operation, MODE_OP_TASK_START);
    uint32_t id = 0;
    std::memcpy(&id, got.payload, sizeof id);
    EXPECT_EQ(id, 25u);
    bool logged = false;
    for (const posix::BlogRecord& r : testkit::blog("/dev/blog_event")) {
        const uint8_t* b = r.bytes.data();
        logged |= r.bytes.size() >= 11 && (b[1] | b[2] << 8) == MODE_CTRL_BLOG_ID && b[3] == 0x02 && b[6] == 0x86 &&
                  b[7] == 25;
    }
    EXPECT_TRUE(logged);
    EXPECT_EQ(MODE_CTRL_SendMsg(nullptr, 0), 1);
}

// ---- the task ------------------------------------------------------------------------------------------

TEST_F(Engine, TheTaskDropsMessagesOfOtherLengthsAndUnknownClasses) {
    sys::ThreadHandle task;
    ASSERT_EQ(sys::thread_create(&task, {}, [](void*) -> void* {
        tsk_mode();
        return nullptr;
    }, nullptr), 0);
    ASSERT_TRUE(ipcm_test::wait_until([] { return mark_count("IPCM Open Req.") == 1; }));

    ModeMsg app = msg(MODE_OP_TASK_START, {26});
    ASSERT_EQ(CMN_SndMbfTmo(MODE_CTRL_MBF, &app, 24, 0), 0);  // too short
    ModeMsg other_class = msg(MODE_OP_TASK_START, {26});
    other_class.msg_class = 64;
    ASSERT_EQ(MODE_CTRL_SendMsg(&other_class, 0), 0);
    other_class.msg_class = MODE_MSG_CLASS_MODE | MODE_MSG_CLASS_POWER;
    ASSERT_EQ(MODE_CTRL_SendMsg(&other_class, 0), 0);
    ASSERT_EQ(MODE_CTRL_NotifyTaskStart(MODE_TASK_START_REC_STRG), 0);

    ASSERT_TRUE(ipcm_test::wait_until([] { return mark_count("recS STRT Comp.") == 1; }));
    EXPECT_EQ(mark_count("App STRT Comp."), 0);
    EXPECT_EQ(mode_ctrl_StartTask, 0x002u);
}

}  // namespace
