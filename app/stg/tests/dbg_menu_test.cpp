// The settings debug menu: its commands and their exact texts.
#include <string>
#include <vector>

#include "app/stg/tests/stg_fixture.h"

namespace {

using stgtest::StgMachine;

// Drives the settings debug menu through STG_DbgMenu and compares what it prints, character for
// character. Each test hands a word list to run, which captures standard output around one menu
// call and returns the text. The words start with the command itself, with no program name before
// it. Commands within a test act on the same settings, so their order matters: a value that one
// adds is listed by the next. Text printed after the menu call has returned is not in the result.
std::string run(const std::vector<const char*>& words) {
    ::testing::internal::CaptureStdout();
    STG_DbgMenu(static_cast<int32_t>(words.size()), words.data());
    return ::testing::internal::GetCapturedStdout();
}

using SettingMenu = StgMachine;

TEST_F(SettingMenu, ValuesAreShownAndSet) {
    EXPECT_EQ(run({"getval", "0", "158"}),
              "area =0, ID =158 (POWER_SAVE_LV), enabled =1\n"
              "  --> val = 101 0x65\n"
              "  --> 60 sec.\n");
    // Without a radix word the value is read as hex, so 1e stores 30. The id is decimal either
    // way.
    EXPECT_EQ(run({"setval", "1", "140", "1e"}),
              "Set parameter value (hex) ...\n\n"
              "area =1, ID =140 (AUTO_REVIEW), enabled =1\n"
              "  --> val = 30 0x1e\n"
              "  --> 30 sec.\n"
              "completed.\n");
    // The trailing d makes the value decimal. 9 is above the maximum of 3, so the set is refused,
    // yet the menu goes on to print the unchanged 0 and the closing line.
    EXPECT_EQ(run({"setval", "1", "31", "9", "d"}),
              "Set parameter value (dec) ...\n\n"
              "  --> STG_ERR_INVALID_RANGE !!\n"
              "area =1, ID =31 (WB_DAYLIGHT), enabled =1\n"
              "  --> val = 0 0x0\n"
              "completed.\n");
    EXPECT_EQ(run({"setval", "1", "31"}), "[Usage] setval <area> <id(dec)> <value> [d/x]\n");
    EXPECT_EQ(run({"getval", "1"}), "[Usage] getval <area> <id(dec)>\n");
    // This command takes no area: the id comes first, then the value, in hex unless d follows.
    // Here 40 means 0x40, which is 64.
    EXPECT_EQ(run({"enaval", "180", "40"}),
              "ID =180 (MODE_DIAL), enabled = TRUE[1]\n"
              "val =0x40 --> enabled = TRUE[1]\n");
    EXPECT_EQ(run({"enaval", "2", "128", "d"}),
              "ID =2 (EXPOSURE_COMP), enabled = FALSE[0]\n"
              "val =128 --> enabled = FALSE[0]\n");
}

TEST_F(SettingMenu, ValueListCommands) {
    EXPECT_EQ(run({"getvals", "152"}),
              "ID =152 (PRINT_PAPER_SIZE)\n"
              "number of enum = 1\n"
              "  --> [ 0] enum =0x01, enabled =1\n");
    // The new value a is stored as 0x0A behind the fixed entry 0x01, and the whole list is printed
    // after the add.
    EXPECT_EQ(run({"setvals", "152", "a"}),
              "value (hex) ...\n"
              "completed.\n\n"
              "number of enum = 2\n"
              "  --> [ 0] enum =0x01, enabled =1\n"
              "  --> [ 1] enum =0x0A, enabled =1\n");
    // With an index only that entry is printed, without the count line.
    EXPECT_EQ(run({"getvals", "152", "1"}), "ID =152 (PRINT_PAPER_SIZE)\n  --> [ 1] enum =0x0A, enabled =1\n");
    // Clearing removes the added entry but keeps the first, so the count returns to 1 and not to
    // 0.
    EXPECT_EQ(run({"clrvals", "152"}),
              "ID =152 (PRINT_PAPER_SIZE)\n"
              "clear completed.\n\n"
              "number of enum = 1\n"
              "  --> [ 0] enum =0x01, enabled =1\n");
    EXPECT_EQ(run({"clrvals", "17"}), "ID =17 (AF_MODE)\ncannot clear the ID.\n");
    // AF_MODE has no value list. Here that shows as the usage text, printed after the heading,
    // whereas clrvals names the refusal.
    EXPECT_EQ(run({"setvals", "17", "1"}), "value (hex) ...\n[Usage] setvals <id(dec)> <value> [d/x]\n");
    EXPECT_EQ(run({"getvals"}), "[Usage] getvals <id(dec)> [index(dec)]\n");
}

TEST_F(SettingMenu, IdsAndValuesOfTheTable) {
    EXPECT_EQ(run({"id", "31"}),
              "WB_DAYLIGHT = 31\n"
              "    enabled.\n"
              "    max =3, min =-3, step =1\n");
    EXPECT_EQ(run({"id", "1"}), "USER_APERTURE = 1\n    enabled.\n    not NUMERIC.\n");
    EXPECT_EQ(run({"id", "300"}), "    i must register the name. id = 300\n");
    // Without an id the whole table is listed, and the search below checks that no entry lacks a
    // name.
    std::string all = run({"id"});
    EXPECT_EQ(all.find("register the name"), std::string::npos);
    EXPECT_EQ(all.rfind("AF_ADJUST_REGIST_ENABLE = 291\n", std::string::npos) != std::string::npos, true);
    EXPECT_EQ(run({"val", "21", "1"}), "FACE_MODE = 21\n    val = 1 : DISABLED.\n");
    // The value argument is hex, so 10 is looked up and printed as 16.
    EXPECT_EQ(run({"val", "180", "10"}), "MODE_DIAL = 180\n    val = 16 : enabled.\n");
    std::string ids = run({"paramId"});
    EXPECT_EQ(ids.substr(0, ids.find('\n') + 1), "                           USER_SHUTTER_SPEED,    0, 0x00\n");
    std::string values = run({"printvals", "1"});
    EXPECT_EQ(values.substr(0, values.find('\n') + 1),
              "ID =000 (            USER_SHUTTER_SPEED), enabled =1  val =    0 0x00\n");
    EXPECT_NE(values.find("ID =161 ("), std::string::npos);
    EXPECT_EQ(values.find("ID =162 ("), std::string::npos) << "stops at the first setting without a slot 1";
}

TEST_F(SettingMenu, ResetReleaseAndTheRest) {
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_AUTO_REVIEW, 3), STG_OK);
    EXPECT_EQ(run({"rel"}), "release: LOCKING !!!\n") << "the AV link is not on yet";
    EXPECT_EQ(run({"rel", "0"}), "release: LOCKING !!!\n") << "only while the AV link is on";
    // The release is granted only after the link request has been processed and the page
    // acknowledged, so these three steps must come before the next rel.
    ASSERT_EQ(STG_StartAvSyncReq(), STG_OK);
    settle();
    acknowledge_page();
    EXPECT_EQ(run({"rel"}), "release: unlock\n");
    EXPECT_EQ(run({"rel", "1"}), "[Usage] rel [0]\n");

    // The reset type is read as hex, and 3 is not an accepted type.
    EXPECT_EQ(run({"reset", "3"}), "[Usage] reset <type(h)> [s/a]\n");
    EXPECT_EQ(run({"reset", "10"}), "reset REC MODE (sync)...\ndone.\n");
    EXPECT_EQ(run({"reset", "40", "s"}), "reset DEFAULT (sync)...\ndone.\n");
    ::testing::internal::CaptureStdout();
    // The callback line appears only after the menu call has returned. The helper run would end
    // its capture too early, so the capture is kept open here until settle has let the reset
    // finish.
    const char* async[] = {"reset", "80", "a"};
    STG_DbgMenu(3, async);
    settle(2);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "reset INITIAL (ASYNC)...\ndone.\nCALLBACK done. (stat =0)\n");
    EXPECT_EQ(run({"ss"}), "");
    EXPECT_EQ(run({"ss", "0", "1"}), "[Usage] ss [0]\n");
    EXPECT_EQ(run({"getshm"}), "");
    EXPECT_EQ(run({"tbl"}), "");
    EXPECT_EQ(run({"exit"}), "");
    std::string ver = run({"ver"});
    EXPECT_EQ(ver.substr(0, ver.find('\n') + 1),
              ": RS-232C Serial Debug Monitor Ver. 0.02: Current Command Table = Setting Menu Table\n");
}

TEST_F(SettingMenu, UnknownCommandsGetTheHelp) {
    std::string help = run({"help"});
    // The heading takes 14 characters, so 15 also covers the first letter of the first command.
    EXPECT_EQ(help.substr(0, 15), "\n*** Help ***\n" "v");
    EXPECT_NE(help.find("setval\t:\tSet parameter value.\n"), std::string::npos);
    EXPECT_NE(help.find("val\t:\tShow infomation of parameter value.\n"), std::string::npos);
    EXPECT_NE(help.find("exit\t:\tGo to Top Menu.\n"), std::string::npos);
    EXPECT_EQ(run({"nosuch"}), "Unknown Command\n" + help);
    // An empty word list passes a count of 0, and data() of an empty vector may be null. The
    // answer is the same as for an unknown word.
    EXPECT_EQ(run({}), "Unknown Command\n" + help);
}

}  // namespace
