#include <gtest/gtest.h>

#include <sys/time.h>

#include <cstddef>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "app/core/cmn.h"
#include "app/extif/extif.h"
#include "app/stg/stg.h"
#include "app/sys/sys_rl.h"
#include "app/sys/sys_dbg.h"
#include "app/sys/sys_rtc.h"
#include "app/sys/sys_upcalls.h"
#include "platform/bkup/bkup.h"
#include "platform/posix/posix.h"
#include "sim/testkit/testkit.h"

namespace {

// The release-lock factors are the task's, started once a power-on: each machine's end ends
// them, so that a case that never starts the task reads none, whichever cases ran before.
[[maybe_unused]] const bool s_rl_end_registered = [] {
    testkit::at_machine_end(sys_rl_End);
    return true;
}();

static_assert(offsetof(SysDbgMenuRow, handler) == 16, "name field first");
static_assert(offsetof(SysDbgMenuRow, help) == 16 + sizeof(void*), "help text after the handler");

using Dispatcher = int32_t (*)(int32_t, const char* const*);

// Runs one command line through a dispatcher; returns what it printed.
std::string run(const std::vector<const char*>& words, Dispatcher dispatch = sys_dbg_Dispatch,
                int32_t* result = nullptr) {
    ::testing::internal::CaptureStdout();
    int32_t rc = dispatch(static_cast<int32_t>(words.size()), words.data());
    if (result != nullptr) *result = rc;
    return ::testing::internal::GetCapturedStdout();
}

class SystemMenu : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("sysdbg");
        ASSERT_EQ(Bkup_init(), 0);
        ASSERT_EQ(Bkup_start(), 0);
        // What the program start hands the system services: the companion's requests (the
        // clock's, "rcv_ipcm", "ipcmon") and the settings.
        EXTIF_InstallServiceRequests();
        SYS_SetSettingSource(STG_GetValue);
    }
    // The backup store's workers and whatever a command started stop with the case's machine:
    // none of them moves the next case's clock.
    void TearDown() override { testkit::end_machine(); }
};

TEST_F(SystemMenu, RowsInOrder) {
    const char* names[] = {"ver",   "help",    "exit",    "getrl",    "setrl",     "resetrl", "getled",
                           "ledtest", "btinf", "int",     "rtcbc",    "rtcwait",   "systime", "gpio",
                           "rcv_ipcm", "lens_info", "ipcmon", "ipcmoff", "timediff", "uni"};
    ASSERT_EQ(std::size(names), size_t(SYS_DBG_SYSTEM_ROWS));
    for (int32_t i = 0; i < SYS_DBG_SYSTEM_ROWS; ++i) {
        EXPECT_STREQ(sys_dbg_SystemMenuTable[i].name, names[i]);
        EXPECT_NE(sys_dbg_SystemMenuTable[i].handler, nullptr);
    }
    const char* player[] = {"ver",       "help",      "play", "playcb", "getmic", "setmic", "setvolau",
                            "setvolsys", "selectmic", "init", "vx",     "hdmi",   "cancel"};
    ASSERT_EQ(std::size(player), size_t(SYS_DBG_PLAYER_ROWS));
    for (int32_t i = 0; i < SYS_DBG_PLAYER_ROWS; ++i) EXPECT_STREQ(sys_dbg_PlayerMenuTable[i].name, player[i]);
}

TEST_F(SystemMenu, CommandOutputs) {
    struct Case {
        std::vector<const char*> words;
        const char* printed;
    } cases[] = {
        {{"gpio", "0x10", "1"}, "tcmd_gpio 0x10, 1"},
        {{"gpio", "16", "0"}, "tcmd_gpio 0x10, 0"},
        {{"gpio", "0x10"}, "param error 2\n"},
        {{"gpio"}, "param error 1\n"},
        {{"gpio", "1", "2", "3"}, "param error 4\n"},
        {{"getrl"},
         "[SysTest] (HOST) RL fact        = 0x00000000\n"
         "[SysTest] (HOST) RL mask sum    = 0x00000000\n"
         "[SysTest] (HOST) Masked RL fact = 0x00000000\n"},
        {{"getrl", "1"}, ""},
        {{"setrl", "0x10"}, "coming soon ...\n"},
        {{"resetrl", "0x10"}, "coming soon ...\n"},
        {{"setrl"}, ""},
        {{"getled"}, "[SysTest] Access LED fact = 0x00000000\n"},
        {{"getled", "1"}, ""},
        {{"btinf"},
         "[SysTest] HotCold = 0\n[SysTest] BcLock = 0\n[SysTest] VGrip = 0\n[SysTest] ErrReboot = 0\n"
         "[SysTest] BootMode = 0\n[SysTest] MediaSel = 0\n[SysTest] CfRemove = 1\n[SysTest] VxRemove = 1\n"
         "[SysTest] system_state = 0\n[SysTest] ntsc_pal = 0\n"},
        {{"lens_info"}, "major = 0x0, minor = 0x0, model = 0x0, region = 0x0\n"},
        {{"ver"}, ""},  // the banner goes through the print hook, which shows nothing
        {{"exit"}, ""},
        {{"ledtest"}, ""},
        {{"int", "0x1F7"}, ""},
        {{"rcv_ipcm", "0x1440", "5"}, ""},
        {{"rcv_ipcm"}, ""},
        {{"nosuch"}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.words), c.printed) << c.words[0];
}

TEST_F(SystemMenu, UnknownCommandsAndEmptyLinesDoNothing) {
    int32_t rc = 0;
    EXPECT_EQ(run({"Ver"}, sys_dbg_Dispatch, &rc), "");
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(sys_dbg_Dispatch(0, nullptr), -1);
    const char* null_word[] = {nullptr};
    EXPECT_EQ(sys_dbg_Dispatch(1, null_word), -1);
}

TEST_F(SystemMenu, HelpListsEveryRow) {
    std::string out = run({"help"});
    std::string expected = "\n*** Help ***\n";
    for (const SysDbgMenuRow& row : sys_dbg_SystemMenuTable) {
        expected += std::string(row.name) + "\t:\t" + row.help + "\n";
    }
    EXPECT_EQ(out, expected);
    EXPECT_NE(out.find("rtcbc\t:\trelease pthread_cond_timedwait().\n"), std::string::npos);
    EXPECT_NE(out.find("ipcmoff\t:\t[IPCM] printf log off\n"), std::string::npos);
}

TEST_F(SystemMenu, UniShowsTheBaseDateAndOneHourLater) {
    ASSERT_EQ(Bkup_write(0x1108A00, 11), 0);
    ASSERT_EQ(Bkup_write(0x1108B00, 12), 0);
    ASSERT_EQ(Bkup_write(0x1108C00, 31), 0);
    ASSERT_EQ(Bkup_write(0x1108D00, 23), 0);
    ASSERT_EQ(Bkup_write(0x1108E00, 30), 0);
    SysRtcDateTime companion{15, 6, 1, 0, 0, 0, 0};
    ASSERT_EQ(SYS_RTC_SetSysTime(&companion, SYS_RTC_MODE_SET), 0);
    EXPECT_EQ(run({"uni"}),
              "[TESTCMD]tcmd_universal IN\n"
              "[TESTCMD] SYS_RTC_GetInitialRtc = 0x0\n"
              "Y=2011\nM=12\nD=31\nH=23\nM=30\nS=0\n"
              "rtc->set_state = 0\n"
              "[TESTCMD] SYS_RTC_GetRtcAddXSec = 0x0\n"
              "Y=2012\nM=1\nD=1\nH=0\nM=30\nS=0\n");
}

TEST_F(SystemMenu, ClockCommands) {
    ASSERT_EQ(STG_SetValue(0, STG_PARAM_ID_TIMEZONE, 17), STG_OK);
    ASSERT_EQ(STG_SetValue(0, STG_PARAM_ID_SUMMERTIME, 16), STG_OK);
    EXPECT_EQ(run({"timediff"}), "tcmd_timeDiff IN\n[TESTCMD] time diff = 32400[sec]\n");

    timeval tv{};
    tv.tv_sec = 1433127845;  // 2015-06-01 03:04:05 UTC
    ASSERT_EQ(posix::settimeofday(&tv), 0);
    EXPECT_EQ(run({"systime"}),
              "[TESTCMD] tcmd_rtcGetSysTime\n[TEMP] tcmd_rtcWaitStart\n"
              "[TEMP] tm.tm_year = 115\n[TEMP] tm.tm_mon = 5\n[TEMP] tm.tm_mday = 1\n"
              "[TEMP] tm.tm_hour = 3\n[TEMP] tm.tm_min = 4\n[TEMP] tm.tm_sec = 5\n"
              "[TEMP] timeout.tv_sec = 1433127845\n[TEMP] timeout.tv_nsec = 0\n");

    EXPECT_EQ(run({"rtcbc"}), "[TESTCMD] tcmd_rtcBroadCast\n[TESTCMD] rtc_cond_waitflag = 0\n");
    EXPECT_EQ(run({"rtcwait"}), "[TESTCMD] tcmd_rtcWaitStart\n");
    uint8_t kick[8];
    EXPECT_EQ(CMN_RcvMbfTmo(17, kick, 0), 8);  // the clock task was kicked
}

TEST_F(SystemMenu, IpcmTraceSwitch) {
    run({"ipcmon"});
    EXPECT_EQ(ipcm_printf, 1);
    run({"ipcmoff"});
    EXPECT_EQ(ipcm_printf, 0);
}

TEST(SysDbgNumbers, DecimalOrHexadecimalAfter0x) {
    struct Case {
        const char* text;
        uint32_t value;
    } cases[] = {
        {"0", 0},          {"123", 123},     {"0x10", 16},     {"0xff", 255},       {"0xFF", 255},
        {"0xaBc", 0xABC},  {"12ab", 12},     {"0x1g", 1},      {"", 0},             {"0x", 0},
        {"-5", 0},         {"0XFF", 0},      {"0xFFFFFFFF", 0xFFFFFFFFu},           {"4294967295", 0xFFFFFFFFu},
    };
    for (const Case& c : cases) EXPECT_EQ(sys_dbg_ParseNumber(c.text), c.value) << c.text;
    EXPECT_EQ(sys_dbg_ParseNumber(nullptr), 0u);
}

// A number word that is not a whole number (or too big for its field) is answered and
// nothing is written, sent or played.
TEST_F(SystemMenu, AnUnusableNumberWordIsAnsweredAndNothingHappens) {
    struct Case {
        Dispatcher dispatch;
        std::vector<const char*> words;
        const char* printed;
    } cases[] = {
        {sys_dbg_Dispatch, {"gpio", "zz", "1"}, "param error zz\n"},
        {sys_dbg_Dispatch, {"gpio", "0x10", "1x"}, "param error 1x\n"},
        {sys_dbg_Dispatch, {"int", "0x1F7g"}, "param error 0x1F7g\n"},
        {sys_dbg_Dispatch, {"int", "4294967296"}, "param error 4294967296\n"},
        {sys_dbg_Dispatch, {"rcv_ipcm", "0x", "5"}, "param error 0x\n"},
        {sys_dbg_Dispatch, {"rcv_ipcm", "0x1440", ""}, "param error \n"},
        {sys_dbg_PlayerDispatch, {"play", "-1"}, "param error -1\n"},
        {sys_dbg_PlayerDispatch, {"setmic", "1", "256"}, "param error 256\n"},
        {sys_dbg_PlayerDispatch, {"setvolau", "three"}, "param error three\n"},
        {sys_dbg_PlayerDispatch, {"setvolsys", "0x110"}, "param error 0x110\n"},
        {sys_dbg_PlayerDispatch, {"selectmic", "a", "1"}, "param error a\n"},
        {sys_dbg_PlayerDispatch, {"hdmi", "on"}, "param error on\n"},
    };
    for (const Case& c : cases) {
        int32_t rc = 0;
        EXPECT_EQ(run(c.words, c.dispatch, &rc), c.printed) << c.words[0];
        EXPECT_EQ(rc, -1) << c.words[0];
    }
}

TEST_F(SystemMenu, PlayerCommandsNameTheirOperation) {
    // Each command gives its operation's result: a beep request 1 (played, or dropped while
    // the player is busy), loading the beep data 255 without the card's files, the rest 0.
    struct Case {
        std::vector<const char*> words;
        const char* tag;
        int32_t result;
    } cases[] = {
        {{"play", "3"}, "[SOD_Play]_", 1},
        {{"play", "40"}, "[SOD_Play]_", 1},
        {{"playcb"}, "[SOD_PlayCB]_", 0},
        {{"getmic"}, "[SOD_GetMIC]_", 0},
        {{"setmic", "1", "0"}, "[SOD_SetMIC]_", 0},
        {{"setvolau", "3"}, "[SOD_SetVolAudio]_", 0},
        {{"setvolsys", "16"}, "[SOD_SetVolSound]_", 0},
        {{"selectmic"}, "[SOD_SelectMIC]_", 0},
        {{"selectmic", "1", "1"}, "[SOD_SelectMIC]_", 0},
        {{"init"}, "[SOD_Init]_", 0},
        {{"hdmi", "0"}, "[SOD_SetHDMI]_", 0},
        {{"vx"}, "", 255},
        {{"cancel"}, "", 0},
        {{"ver"}, "", 0},
        {{"help"}, "", 0},
        {{"nosuch"}, "", 0},
    };
    for (const Case& c : cases) {
        int32_t rc = -7;
        EXPECT_EQ(run(c.words, sys_dbg_PlayerDispatch, &rc), "") << c.words[0];  // nothing is printed
        EXPECT_STREQ(sys_dbg_PlayerTag(), c.tag) << c.words[0];
        EXPECT_EQ(rc, c.result) << c.words[0];
    }
    EXPECT_EQ(sys_dbg_PlayerDispatch(0, nullptr), 0);  // the help handler's result
}

}  // namespace
