// The application's serial debug monitor: its dispatch, its texts and the notifications it
// injects into the application.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/app/app.h"
#include "app/core/app/app_status.h"
#include "app/core/app_log.h"
#include "app/core/cmn.h"
#include "app/debug/app_dbg.h"
#include "app/extif/extif_ops.h"
#include "platform/bkup/bkup.h"
#include "app/ui/play/play.h"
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

TEST_F(Monitor, SweepAndStitchInjectTheWholeResultWord) {
    struct Case {
        const char* command;
        const char* value;
        uint16_t event;
        uint32_t word;
    };
    for (const Case& c : {Case{"sweep", "0x100", 0x8028, 0x100}, Case{"stitch", "0x12345678", 0x8029, 0x12345678},
                          Case{"sweep", "7", 0x8028, 7}}) {
        EXPECT_EQ(run(APP_DbgMenu, {"rec", c.command, c.value}), "");
        AppMsg msg{};
        ASSERT_TRUE(injected(&msg)) << c.command;
        EXPECT_EQ(msg.event_id, c.event);
        uint32_t word = 0;
        std::memcpy(&word, msg.payload, sizeof word);
        EXPECT_EQ(word, c.word) << c.command << " " << c.value << ": a failed capture must not read as done";
    }
}

// A word the command cannot use changes nothing and is answered, whatever it is.
TEST_F(Monitor, AMissingOrUnusableArgumentIsAnsweredAndChangesNothing) {
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    struct StoreEnds {
        ~StoreEnds() { Bkup_final(); }
    } store_ends;
    ASSERT_EQ(APP_LogSetLevel(0x04), 0);
    app_SetTimerResultFlag(3);
    struct Case {
        std::vector<const char*> words;
        const char* answer;
    };
    const Case cases[] = {
        {{"cmn", "log"}, "log param error!!\n"},
        {{"cmn", "log", "zz"}, "log param error!!\n"},
        {{"cmn", "log", "0x100"}, "log param error!!\n"},
        {{"cmn", "log", "12abc"}, "log param error!!\n"},
        {{"cmn", "log", "0x"}, "log param error!!\n"},
        {{"cmn", "setTimFlg", ""}, "setTimFlg param error!!\n"},
        {{"cmn", "setTimFlg", "99999999999"}, "setTimFlg param error!!\n"},
        {{"cmn", "disp"}, "disp param error!!\n"},
        {{"cmn", "disp", "musk", "all"}, "disp param error!!\n"},
        {{"cmn", "disp", "off", "capt"}, "disp param error!!\n"},
        {{"cmn", "disp", "off", "lens", "in"}, "disp param error!!\n"},
        {{"cmn", "disp", "on-f", "up"}, "disp param error!!\n"},
        {{"cmn", "disp", "off-f", "lv", "half"}, "disp param error!!\n"},
        {{"cmn", "battery", "1", "2", "3", "4"}, "battery param error!!\n"},
        {{"cmn", "battery", "1", "2", "3", "4", "256"}, "battery param error!!\n"},
        {{"rec", "sweep", "done"}, "set_SweepComp param error!!\n"},
        {{"rec", "rl", "sideways"}, "rl param error!!\n"},
        {{"rec", "rl"}, "rl param error!!\n"},
        {{"rec", "fc", "fn7"}, "fc param error!!\n"},
        {{"rec", "fc_all", "blink"}, "fc_all param error!!\n"},
        {{"hdmi", "cec", "jump"}, "cec param error!!\n"},
        {{"hdmi", "wr"}, "wr param error!!\n"},
        {{"play", "panorama", "-"}, "panorama param error!!\n"},
        {{"play", "picture", "0xg"}, "picture param error!!\n"},
        {{"dialog", "one"}, "dialog param error!!\n"},
        {{"dialog"}, "dialog param error!!\n"},
        {{"dialog", "0x10100"}, "dialog param error!!\n"},
        {{"dialog", "-1"}, "dialog param error!!\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(APP_DbgMenu, c.words), c.answer) << c.words[1 % c.words.size()];
        AppMsg msg{};
        EXPECT_FALSE(injected(&msg)) << c.answer;
    }
    EXPECT_EQ(APP_LogIsEnabled(APP_LOG_MODULE_PLAY), 1) << "the debug level is kept";
    EXPECT_EQ(app_GetTimerResultFlag(), 3);
    EXPECT_EQ(APP_GetScreenStateBits(), 0u);
    EXPECT_EQ(run(APP_DbgMenu, {"cmn", "disp", "off", "eye", "in"}), "");
    EXPECT_EQ(APP_GetScreenStateBits(), 0x2u);
    EXPECT_EQ(run(APP_DbgMenu, {"cmn", "disp", "off", "eye", "out"}), "");
    EXPECT_EQ(APP_GetScreenStateBits(), 0u);
    // The numbers it does take: decimal with a sign, hexadecimal after 0x, up to 32 bits.
    EXPECT_EQ(run(APP_DbgMenu, {"play", "panorama", "-2"}), "app_play_chg_panorama\npanoFlg -> -2\n");
    EXPECT_EQ(run(APP_DbgMenu, {"play", "picture", "0xFFFFFFFF"}), "app_play_chg_picture\npicEffect -> -1\n");
    EXPECT_EQ(run(APP_DbgMenu, {"cmn", "log", "0x02"}), "");
    EXPECT_EQ(APP_LogIsEnabled(APP_LOG_MODULE_REC), 1);
    app_SetTimerResultFlag(0);
}

uint32_t g_dds_words[2];
int32_t g_dds_calls = 0;
int32_t keep_dds(uint32_t word0, uint32_t word1) {
    g_dds_words[0] = word0;
    g_dds_words[1] = word1;
    ++g_dds_calls;
    return 0;
}

TEST_F(Monitor, DdsHandsBothWordsToTheDdsDataPath) {
    g_dds_calls = 0;  // this case's calls only
    ASSERT_EQ(EXTIF_DRAW_DdsSetCallback(1, keep_dds), 0);
    EXTIF_DRAW_DdsSetState(0x20);  // a state of the 0x2x group: DDS data goes to type 1
    EXPECT_EQ(run(APP_DbgMenu, {"dds", "12", "34", "56", "78", "9a", "bc", "de", "f0"}), "");
    ASSERT_EQ(g_dds_calls, 1);
    EXPECT_EQ(g_dds_words[0], 0x12345678u);
    EXPECT_EQ(g_dds_words[1], 0x9ABCDEF0u);
    // A word that is not one hexadecimal byte: the usage, nothing handed on.
    for (const char* bad : {"100", "zz", "1g", ""}) {
        EXPECT_EQ(run(APP_DbgMenu, {"dds", "1", "2", "3", "4", "5", "6", "7", bad}),
                  "error cmd: usage dds xx xx xx xx xx xx xx xx\n")
            << bad;
    }
    EXPECT_EQ(g_dds_calls, 1);
    EXTIF_DRAW_DdsSetCallback(1, nullptr);
}

TEST_F(Monitor, SelmodeNeedsACurrentObject) {
    ASSERT_EQ(evth_play_select_SetMode(PLAY_SEL_NONE), 0);
    for (const char* word : {"del", "pro", "dpof", "pict"}) {
        EXPECT_EQ(run(APP_DbgMenu, {"play", "selmode", word}), "Please change CURRENT-OBJECT.\n") << word;
    }
    EXPECT_EQ(evth_play_select_GetMode(), PLAY_SEL_NONE);
    EXPECT_EQ(run(APP_DbgMenu, {"play", "selmode", "other"}), "selmode param error!!\n");
}

TEST_F(Monitor, TheSelectionModeStore) {
    struct Case {
        uint32_t mode;
        int32_t result, mark, print;
    };
    for (const Case& c : {Case{0, 0, 0, 0}, Case{1, 0, 1, 0}, Case{2, 0, 1, 0}, Case{3, 0, 1, 0}, Case{4, 0, 0, 1}}) {
        EXPECT_EQ(evth_play_select_SetMode(c.mode), c.result);
        EXPECT_EQ(evth_play_select_GetMode(), c.mode);
        EXPECT_EQ(evth_play_select_IsMarkMode(), c.mark) << c.mode;
        EXPECT_EQ(evth_play_select_IsPrintMode(), c.print) << c.mode;
    }
    EXPECT_EQ(evth_play_select_SetMode(5), 2);
    EXPECT_EQ(evth_play_select_GetMode(), PLAY_SEL_PRINT) << "a refused mode changes nothing";
    evth_play_select_Reset();
    EXPECT_EQ(evth_play_select_GetMode(), PLAY_SEL_NONE);
}

// One trace record line as the event log holds it: the fields in hexadecimal, the kind as
// 16 bits and the last three as 32 bits in the processor's byte order.
std::string log_line(uint16_t kind, uint32_t mark, uint32_t number, uint32_t name) {
    auto le32 = [](uint32_t v) {
        char t[9];
        std::snprintf(t, sizeof t, "%02x%02x%02x%02x", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, v >> 24);
        return std::string(t);
    };
    char head[24];
    std::snprintf(head, sizeof head, "%08x%08x%02x%02x%02x", 0x11u, 0x22u, 0x33u, kind & 0xFF, kind >> 8);
    return std::string(head) + le32(mark) + le32(number) + le32(name) + "\n";
}

TEST_F(Monitor, DecodelogPrintsTheTextsOfTheRecords) {
    static const char kName[] = "menu_ItemEnter";
    static const char kMessage[] = "value out of range";
    static const char kLine[] = "kept line\n";
    uint32_t name = APP_LogTextToken(kName);
    uint32_t message = APP_LogTextToken(kMessage);
    uint32_t line = APP_LogTextToken(kLine);
    ASSERT_NE(name, 0u);
    EXPECT_EQ(APP_LogTextToken(kName), name) << "one token a text";
    std::ofstream(sys::host_path("/eventlog.dat"))
        << log_line(10, 0x10000, 3, name) << log_line(14, 0x20000, 7, name) << log_line(10, message, 5, name)
        << log_line(14, line, 9, name) << log_line(12, 0x10000, 1, name) << log_line(10, 0x10000, 4, 0x7777)
        << "not a record\n";
    std::string out = run(APP_DbgMenu, {"decodelog"});
    EXPECT_EQ(out,
              "[MENU] >>menu_ItemEnter(): 3\n"
              "[STG] <<menu_ItemEnter(): 7\n"
              "[MENU] menu_ItemEnter(): 5: value out of range\n"
              "[STG] menu_ItemEnter(): 9: kept line\n"
              "[MENU] >><00007777>(): 4\n");
}

TEST_F(Monitor, DecodelogReadsTheRestOfALongLineAsTheNextLine) {
    static const char kName[] = "stg_Write";
    uint32_t name = APP_LogTextToken(kName);
    ASSERT_NE(name, 0u);
    // 255 characters fill a line; the record right after them is read as a line of its own.
    std::ofstream(sys::host_path("/eventlog.dat")) << std::string(255, '-') << log_line(14, 0x10000, 2, name);
    EXPECT_EQ(run(APP_DbgMenu, {"decodelog"}), "[STG] >>stg_Write(): 2\n");
}

TEST_F(Monitor, DecodelogFallsBackToTheBinaryLogDevice) {
    std::string out = run(APP_DbgMenu, {"decodelog"});
    EXPECT_EQ(out.rfind("OPEN ERROR: eventlog.dat\n", 0), 0u) << out;
}

}  // namespace
