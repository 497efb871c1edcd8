// The application's serial debug monitor: its dispatch, its texts and the notifications it
// injects into the application.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/core/app/app.h"
#include "app/core/cmn.h"
#include "app/debug/app_dbg.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"

namespace {

class Monitor : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("appdbg-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        CMN_Setconf_Param();
    }
    // Runs one command as the test FIFO hands it over and gives what it printed.
    static std::string run(int32_t (*menu)(int32_t, const char* const*), std::vector<const char*> words) {
        testing::internal::CaptureStdout();
        menu(static_cast<int32_t>(words.size()), words.data());
        return testing::internal::GetCapturedStdout();
    }
    // The application event the command injected, if any.
    static bool injected(AppMsg* out) {
        alignas(AppMsg) uint8_t buffer[APP_MSG_SIZE] = {};
        if (CMN_RcvMbfTmo(APP_MBF, buffer, 0) != APP_MSG_SIZE) return false;
        std::memcpy(out, buffer, sizeof *out);
        return true;
    }
    sys::AttachThread attach_;
};

TEST_F(Monitor, AnUnknownWordShowsTheHelpAndATableWithoutItsCommandSaysSo) {
    std::string help = run(APP_DbgMenu, {"nonsense"});
    EXPECT_NE(help.find("decodelog\t:\t"), std::string::npos) << help;
    EXPECT_EQ(run(APP_DbgMenu, {"cmn"}), "app_cmn_tbl param error!!\n");
    EXPECT_EQ(run(APP_DbgMenu, {"play"}), "app_play_tbl param error!!\n");
    std::string cmn_help = run(APP_DbgMenu, {"cmn", "nonsense"});
    EXPECT_NE(cmn_help.find("checkTimer\t:\t"), std::string::npos) << cmn_help;
}

TEST_F(Monitor, ACecKeyWithRepeatIsInjectedAsTheCecRemote) {
    EXPECT_EQ(run(APP_DbgMenu, {"hdmi", "cec", "up_rep"}), "CEC_RMCN_UP_REP!\n");
    AppMsg msg{};
    ASSERT_TRUE(injected(&msg));
    EXPECT_EQ(msg.event_id, 0x7035);
    EXPECT_EQ(std::vector<uint8_t>(msg.payload, msg.payload + 3), (std::vector<uint8_t>{3, 1, 1}));
    EXPECT_EQ(run(APP_DbgMenu, {"hdmi", "cec", "select"}), "CEC_RMCN_SELECT!\n");
}

TEST_F(Monitor, TheReleaseLockReasonsAreInjectedWithTheirTexts) {
    EXPECT_EQ(run(APP_DbgMenuRec, {"rl", "card"}), "Release Lock NO CARD!\n");
    AppMsg msg{};
    ASSERT_TRUE(injected(&msg));
    EXPECT_EQ(msg.event_id, 0x704F);
    EXPECT_EQ(std::vector<uint8_t>(msg.payload, msg.payload + 3), (std::vector<uint8_t>{0x2, 0, 1}));
    run(APP_DbgMenu, {"rec", "rl", "off"});
    ASSERT_TRUE(injected(&msg));
    EXPECT_EQ(std::vector<uint8_t>(msg.payload, msg.payload + 3), (std::vector<uint8_t>{0x4, 0, 0}));
}

TEST_F(Monitor, TheHdmiMenuTakesInOrOutOnly) {
    EXPECT_EQ(run(APP_DbgMenu, {"hdmi", "hdmi", "in"}), "HDMI IN!\n");
    AppMsg msg{};
    ASSERT_TRUE(injected(&msg));
    EXPECT_EQ(msg.event_id, 0x7033);
    EXPECT_EQ(msg.payload[0], 1);
    EXPECT_EQ(run(APP_DbgMenu, {"hdmi", "hdmi", "sideways"}), "NOT ACCEPT!!!\n");
    EXPECT_EQ(run(APP_DbgMenu, {"hdmi", "hdmi"}), "Error! No Argument!!!\n");
    EXPECT_FALSE(injected(&msg));
}

TEST_F(Monitor, CommandsWithoutTheirArgumentsSayHowTheyAreUsed) {
    EXPECT_EQ(run(APP_DbgMenu, {"dds", "1", "2"}), "error cmd: usage dds xx xx xx xx xx xx xx xx\n");
    EXPECT_EQ(run(APP_DbgMenu, {"rec", "sweep"}), "set_SweepComp param error!!\n");
    EXPECT_EQ(run(APP_DbgMenu, {"rec", "stitch"}), "set_StitchComp param error!!\n");
    EXPECT_EQ(run(APP_DbgMenu, {"cmn", "timer"}), "s_TIMER_RESULT_FLG = 0\ns_TIMER_FLG = 0\n");
    std::string check = run(APP_DbgMenu, {"cmn", "checkTimer"});
    EXPECT_EQ(check, "GetTimer result = 255\ntimerID         = 0\nremain          = 0\n");
}

}  // namespace
