// The mode debug commands: each reaches its request or section, wrong argument counts do
// nothing, report lines replace each other, and the command-module registration is made once.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/mode/tests/mode_run.h"
#include "platform/cmm/cmm.h"

namespace {

class Debug : public ModeRun {
protected:
    // The service host's command modules live in the process, not in the machine: a
    // registration a case made goes with it, as the link goes at a power-off.
    void TearDown() override {
        setinfo_cmm_unregist(nullptr);
        user_operation_cmm_unregist(nullptr);
        ModeRun::TearDown();
    }
    static int32_t menu(std::vector<const char*> args) {
        return MODE_DbgMenu(static_cast<int32_t>(args.size()), args.data());
    }
    static int waiting() {
        int n = 0;
        alignas(ModeMsg) uint8_t buffer[MODE_MSG_SIZE];
        while (CMN_RcvMbfTmo(MODE_CTRL_MBF, buffer, 0) == MODE_MSG_SIZE) ++n;
        return n;
    }
};

TEST_F(Debug, WrongArgumentCountsPostNothing) {
    waiting();
    menu({"display", "lvchg", "1"});
    menu({"display", "mute"});
    menu({"display", "dev", "4"});
    menu({"mode", "appchg", "4"});
    menu({"nosuch"});
    menu({});
    EXPECT_EQ(waiting(), 0);
    menu({"display", "lvchg", "1", "0"});
    EXPECT_EQ(waiting(), 1);
}

TEST_F(Debug, AnApplicationChangeIsReportedWithItsAnswer) {
    boot_to_off();
    menu({"mode", "appchg", "4", "0", "0"});
    pump();
    EXPECT_STREQ(mode_ctrl_DbgLastLine(), ": event_id = 0 ,action = 4 ,result = 0");
    EXPECT_EQ(state().first, MODE_MAIN_MENU);
}

TEST_F(Debug, SectionCommandsEnterAndLeaveOnlyKnownBits) {
    menu({"warn", "0", "3"});
    EXPECT_STREQ(mode_ctrl_DbgLastLine(), "[warn] Warning Section Test Err End \n");
    EXPECT_EQ(mode_ctrl_GetWarnSection().current, 0);
    menu({"warn", "0", "2"});
    EXPECT_EQ(mode_ctrl_GetWarnSection().current, 2);
    menu({"warn", "1", "2"});
    EXPECT_EQ(mode_ctrl_GetWarnSection().current, 0);
    menu({"crit", "0", "8"});
    EXPECT_EQ(mode_ctrl_GetCritSection().current, 8);
    menu({"crit", "2", "8"});
    EXPECT_STREQ(mode_ctrl_DbgLastLine(), "[crit] Warning Section Test Err End \n");
}

TEST_F(Debug, TheStateReportEndsWithItsLastLine) {
    boot_into(MODE_APP_REC);
    menu({"state"});
    EXPECT_STREQ(mode_ctrl_DbgLastLine(), "[StateInfo] Debug Info End \n");
}

TEST_F(Debug, TheSetInformationIsRegisteredOnceAndOnlyWhereTheSystemCodeAllowsIt) {
    std::ofstream(sys::host_path("/usr/bin/app/deviceInfo.xml", true)) << "<deviceInfo/>\n";
    ASSERT_EQ(CMN_BkupWrite(0x10efa00, 1), 0);
    EXPECT_EQ(menu({"lumo"}), 1) << "system code 1 has no set information";
    EXPECT_FALSE(cmm_host_setinfo_registered());
    ASSERT_EQ(CMN_BkupWrite(0x10efa00, 2), 0);
    EXPECT_EQ(menu({"lumo"}), 0);
    EXPECT_TRUE(cmm_host_setinfo_registered());
    EXPECT_EQ(menu({"lumo"}), 0) << "a second registration is not made";
    std::vector<uint8_t> data = cmm_host_setinfo_data();
    EXPECT_EQ(std::string(data.begin(), data.end()), "<deviceInfo/>\n");
}

// The registrations go with the power: after a power cycle (the command modules' link gone
// with it) the next start's registrations are made afresh, not taken as made already.
TEST_F(Debug, APowerOnRegistersWithTheCommandModulesAgain) {
    std::ofstream(sys::host_path("/usr/bin/app/deviceInfo.xml", true)) << "<deviceInfo/>\n";
    ASSERT_EQ(CMN_BkupWrite(0x10efa00, 2), 0);
    mode_ctrl_HostRegist();
    ASSERT_TRUE(cmm_host_setinfo_registered());
    ASSERT_TRUE(cmm_host_user_operation_registered());
    setinfo_cmm_unregist(nullptr);
    user_operation_cmm_unregist(nullptr);
    mode_ctrl_InitStartUp();
    mode_ctrl_HostRegist();
    EXPECT_TRUE(cmm_host_setinfo_registered());
    EXPECT_TRUE(cmm_host_user_operation_registered());
    EXPECT_EQ(mode_ctrl_GetLumoRegistered(), 1);
    EXPECT_EQ(mode_ctrl_GetUlogRegistered(), 1);
}

}  // namespace
