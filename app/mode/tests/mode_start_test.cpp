// The start-up sequence from the start event to OFF/OFF, and the completions of its
// requests to the companion processor.
#include "app/mode/mode_req.h"
#include "app/mode/tests/mode_fixture.h"

namespace {

class StartUp : public ModeMachine {
protected:
    void SetUp() override {
        ModeMachine::SetUp();
        seq(MODE_OP_START);
        ASSERT_EQ(state(), std::make_pair(MODE_MAIN_OFF, MODE_SUB_OFF_WAIT_BOOT_COMP));
    }
    static void link_checked(uint8_t open) { seq(MODE_OP_IPCM_OPEN_COMP, {open}); }
};

TEST_F(StartUp, AClosedLinkSetsOnlyItsBitAndAsksForNoBootKey) {
    link_checked(0);
    EXPECT_EQ(mode_ctrl_GetBootCompState(), MODE_BOOT_COMP_IPCM);
    EXPECT_EQ(mark_count("BootKey Req."), 0);
    EXPECT_EQ(sent_count(EXTIF_CMD_ID_BOOT_KEY_STATUS), 0);
    EXPECT_EQ(state(), std::make_pair(MODE_MAIN_OFF, MODE_SUB_OFF_WAIT_BOOT_COMP));
}

TEST_F(StartUp, AnOpenLinkAsksForTheBootKeyAndItsAnswerStartsTheMediaCheck) {
    link_checked(1);
    EXPECT_EQ(mode_ctrl_GetBootCompState(), MODE_BOOT_COMP_IPCM);
    EXPECT_EQ(mark_count("BootKey Req."), 1);
    EXPECT_EQ(sent_count(EXTIF_CMD_ID_BOOT_KEY_STATUS), 1);
    EXPECT_EQ(sent_count(EXTIF_CMD_ID_MEDIA_CHECK_START), 0);
    seq(MODE_OP_BOOT_KEY_COMP);
    EXPECT_EQ(mode_ctrl_GetBootCompState(), MODE_BOOT_COMP_IPCM | MODE_BOOT_COMP_BOOT_KEY);
    EXPECT_EQ(sent_count(EXTIF_CMD_ID_MEDIA_CHECK_START), 1);
}

TEST_F(StartUp, EachServiceSetsItsBitOnceAndUnknownModulesChangeNothing) {
    started(26);
    started(26);
    EXPECT_EQ(mode_ctrl_StartTask, 0x001u);
    EXPECT_EQ(mark_count("App STRT Comp."), 2);
    started(77);
    started(13);
    EXPECT_EQ(mode_ctrl_StartTask, 0x001u);
    EXPECT_EQ(mode_ctrl_GetBootCompState(), 0u);
    started(24);
    EXPECT_EQ(mode_ctrl_GetBootCompState(), 0u);
    started(25);
    EXPECT_EQ(mode_ctrl_StartTask, 0x007u);
    EXPECT_EQ(mode_ctrl_GetBootCompState(), MODE_BOOT_COMP_TASKS);
    EXPECT_EQ(mark_count("recS STRT Comp."), 1);
    EXPECT_EQ(mark_count("play STRT Comp."), 1);
}

// The awaited reports in a shuffled order; only the last one completes the target of 23.
TEST_F(StartUp, ReachingTheTargetEntersOffAndOpensTheKeyInputLink) {
    started(25);
    seq(MODE_OP_BOOT_KEY_COMP);
    started(26);
    link_checked(1);
    seq(MODE_OP_MEDIA_CHECK_START_COMP);
    EXPECT_EQ(mode_ctrl_GetBootCompState(), 19u);
    EXPECT_EQ(mark_count("HAIF Open Req."), 0);
    started(24);
    EXPECT_EQ(mode_ctrl_GetBootCompState(), MODE_BOOT_COMP_TARGET_POWER_ON);
    EXPECT_EQ(state(), std::make_pair(MODE_MAIN_OFF, MODE_SUB_OFF_OFF));
    EXPECT_EQ(mark_count("HAIF Open Req."), 1);
    EXPECT_EQ(sent_count(EXTIF_CMD_ID_HAIF_START), 1);
    EXPECT_EQ(mark_count("Backup Started."), 1);
    // OFF/OFF no longer counts reports.
    started(26);
    EXPECT_EQ(mark_count("App STRT Comp."), 1);
}

// At power-on the file server is not awaited; a report from it all the same starts the
// media check and does not hold the start.
TEST_F(StartUp, AFileServerReportAtPowerOnStartsTheMediaCheckAndDoesNotHoldTheStart) {
    started(11);
    EXPECT_EQ(mark_count("file STRT Comp."), 1);
    EXPECT_EQ(mode_ctrl_GetBootCompState(), MODE_BOOT_COMP_FILE);
    EXPECT_EQ(mode_ctrl_StartTask, 0u);
    EXPECT_EQ(sent_count(EXTIF_CMD_ID_MEDIA_CHECK_START), 1);
    started(9);  // the event manager is not awaited at power-on either
    for (uint8_t id : {26, 24, 25}) started(id);
    link_checked(1);
    seq(MODE_OP_BOOT_KEY_COMP);
    seq(MODE_OP_MEDIA_CHECK_START_COMP);
    EXPECT_EQ(state(), std::make_pair(MODE_MAIN_OFF, MODE_SUB_OFF_OFF));
}

// ---- completions -------------------------------------------------------------------------------------

TEST_F(StartUp, TheLinkCheckAnswerOpensTheTrafficAndPostsItsEvent) {
    ASSERT_EQ(extif_ipcmTraffic.open, 0u);
    // The companion answers the check with error 0: the link is open.
    ASSERT_EQ(dev_->inject(IPCM_MID_AVIF_MODESW, ipcm_test::message(0x8000, {0})), 1);
    ModeMsg got{};
    ASSERT_TRUE(next_mode_msg(&got));
    EXPECT_EQ(got.msg_class, MODE_MSG_CLASS_MODE);
    EXPECT_EQ(got.operation, MODE_OP_IPCM_OPEN_COMP);
    EXPECT_EQ(got.payload[0], 1);
    EXPECT_EQ(extif_ipcmTraffic.open, 1u) << "the traffic notice comes before the event";
}

TEST_F(StartUp, ALinkCheckAnswerOtherThanOpenOrClosedIsRefused) {
    struct Case {
        uint8_t answer;
        int32_t result;
        uint8_t open;
    } cases[] = {{2, 1, 0}, {0xFF, 1, 0}, {0, 0, 0}, {1, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.answer));
        uint8_t data = c.answer;
        EXPECT_EQ(mode_ctrl_CbIpcmOpenComp(&data, 0, nullptr), c.result);
        EXPECT_EQ(extif_ipcmTraffic.open, c.open);
        ModeMsg got{};
        bool posted = next_mode_msg(&got);
        EXPECT_EQ(posted, c.result == 0);
        if (posted) {
            EXPECT_EQ(got.payload[0], c.answer);
        }
    }
    EXPECT_EQ(mode_ctrl_CbIpcmOpenComp(nullptr, 0, nullptr), 1);
}

TEST_F(StartUp, BootKeyAndMediaCheckAnswersPostTheirOperations) {
    struct Case {
        ExtifCallback completion;
        uint16_t operation;
    } cases[] = {{mode_ctrl_CbBootKeyComp, MODE_OP_BOOT_KEY_COMP},
                 {mode_ctrl_CbMediaCheckStartComp, MODE_OP_MEDIA_CHECK_START_COMP}};
    for (const Case& c : cases) {
        uint8_t data[8] = {};
        EXPECT_EQ(c.completion(data, 0, nullptr), 0);
        ModeMsg got{};
        ASSERT_TRUE(next_mode_msg(&got));
        EXPECT_EQ(got.msg_class, MODE_MSG_CLASS_MODE);
        EXPECT_EQ(got.operation, c.operation);
    }
}

}  // namespace
