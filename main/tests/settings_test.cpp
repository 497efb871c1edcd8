// The settings store in camera_main: settings survive a restart on the same CAMERA_ROOT, the
// settings page reaches the companion processor, and a beep is asked of it, waits for the
// player, and comes from beep data on the card.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "main/tests/camera_run.h"

namespace {

class Settings : public CameraRun {
protected:
    std::string out() { return read_file(root_ / "stdout.txt"); }
};

TEST_F(Settings, ChangedSettingsAreReadBackAfterARestart) {
    int status = run("wait mark \"drawsrv\" 5\n"
                     "wait 1\n"
                     "testcmd stgsrv setval,1,140,1e\n"
                     "wait out \"completed.\" 5\n"
                     "wait 1\n"
                     "testcmd stgsrv setval,1,31,fe\n"
                     "wait out \"completed.\" 5\n"
                     "wait 1\n"
                     "testcmd stgsrv setval,1,108,0\n"
                     "wait out \"completed.\" 5\n"
                     "wait 1\n"
                     "testcmd stgsrv setval,1,31,9,d\n"
                     "wait out \"STG_ERR_INVALID_RANGE\" 5\n"
                     "end\n");
    ASSERT_EQ(status, 0) << err();
    EXPECT_NE(out().find("area =1, ID =140 (AUTO_REVIEW), enabled =1\n  --> val = 30 0x1e\n  --> 30 sec.\n"),
              std::string::npos)
        << out();

    status = run("wait mark \"drawsrv\" 5\n"
                 "wait 1\n"
                 "testcmd stgsrv getval,1,140\n"
                 "wait out \"sec.\" 5\n"
                 "wait 1\n"
                 "testcmd stgsrv getval,1,31\n"
                 "wait out \"ID =31\" 5\n"
                 "wait 1\n"
                 "testcmd stgsrv getval,1,108\n"
                 "wait out \"ID =108\" 5\n"
                 "wait 1\n"
                 "end\n");
    ASSERT_EQ(status, 0) << err();
    std::string text = out();
    EXPECT_NE(text.find("area =1, ID =140 (AUTO_REVIEW), enabled =1\n  --> val = 30 0x1e\n"), std::string::npos) << text;
    EXPECT_NE(text.find("area =1, ID =31 (WB_DAYLIGHT), enabled =1\n  --> val = 254 0xfe\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ID =108 (IMAGE_QUALITY), enabled =1\n  --> val = 0 0x0\n"), std::string::npos)
        << "a choice of 0 is kept\n"
        << text;
}

TEST_F(Settings, TheSettingsPageReachesTheCompanion) {
    // AUTO_REVIEW is entry 50 of the page; its default is 128.
    int status = run("wait mark \"drawsrv\" 5\n"
                     "avwait stg 50 128 10\n"
                     "wait 1\n"
                     "testcmd stgsrv setval,1,140,5\n"
                     "avwait stg 50 5 10\n"
                     "wait 1\n"
                     "testcmd stgsrv setval,0,180,1\n"
                     "avwait stg 5 1 10\n"
                     "end\n");
    EXPECT_EQ(status, 0) << err();
}

// The settings page the wake-up sends the companion holds the settings as they were: the
// settings server reads its whole store as it resumes and the page goes out at the companion
// link's opening, both before the mode task starts the backup store again after the shut-off
// stopped it (a stopped store refused every read: each entry of the page came as 255, and the
// camera shot with those until a setting changed).
class SettingsAfterWake : public Settings, public testing::WithParamInterface<const char*> {};

TEST_P(SettingsAfterWake, TheWakeUpSendsTheCompanionTheSettingsAsTheyWere) {
    const std::string off = std::string(GetParam()) == "PowerKey" ? "poweroff\n" : "";
    int status = run("wait mark \"drawsrv\" 5\n"
                     "avwait stg 50 128 10\n"
                     "wait 1\n"
                     "setting IMAGE_QUALITY 7\n"
                     "avwait stg 15 7 10\n"
                     "wait 1\n"
                     "setting AUTO_REVIEW 5\n"
                     "avwait stg 50 5 10\n"
                     "wait 1\n" + off +
                     "wait mark \"PMD ST CHG Req.\" 80\n"
                     "wake\n"
                     "wait mark \"Resume 11\" 10\n"
                     "wait mark \"App Start Comp.\" 10\n"
                     "wait 3\n"
                     "avwait stg 15 7 1\n"
                     "avwait stg 50 5 1\n"
                     "end\n",
                     120);
    EXPECT_EQ(status, 0) << err();
}

INSTANTIATE_TEST_SUITE_P(Offs, SettingsAfterWake, testing::Values("PowerKey", "AutoPowerOff"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST_F(Settings, ABeepIsPlayedByTheCompanion) {
    int status = run("wait mark \"drawsrv\" 5\n"
                     "wait 1\n"
                     "testcmd soundsrv init\n"
                     "wait 1\n"
                     "testcmd soundsrv play,3\n"
                     "avwait cmd 107 1 5\n"
                     "end\n");
    EXPECT_EQ(status, 0) << err();
}

// The player stays busy while the companion keeps the end of the first beep back: the
// second request for sound 1 waits and plays when the end is reported.
TEST_F(Settings, ABeepWaitsWhileAnotherPlays) {
    int status = run("wait mark \"drawsrv\" 5\n"
                     "wait 1\n"
                     "testcmd soundsrv init\n"
                     "wait 1\n"
                     "answer 107 none\n"
                     "testcmd soundsrv play,1\n"
                     "avwait cmd 107 1 5\n"
                     "wait 1\n"
                     "testcmd soundsrv play,1\n"
                     "wait 1\n"
                     "avsend raw 0x120 0x8004\n"
                     "avwait cmd 107 2 5\n"
                     "end\n");
    EXPECT_EQ(status, 0) << err();
}

// "vx" reads the beep files from the card in the vx slot: the samples land in the sample
// area at 0x12C91E00, and a missing table file still loads (a table of zeros, so no sound).
TEST_F(Settings, BeepDataComesFromTheCard) {
    for (const char* tool : {"mkfs.fat", "mcopy"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    std::filesystem::create_directories(root_ / "root/media");
    std::string image = (root_ / "root/media/card.img").string();
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + image + " 262144 >/dev/null 2>&1"), 0);
    std::vector<char> samples(3000);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<char>(i * 7 + 1);
    std::string bin = (root_ / "BEEPDATA.BIN").string();
    std::ofstream(bin, std::ios::binary).write(samples.data(), static_cast<std::streamsize>(samples.size()));
    std::string csv = (root_ / "BEEPDATA.csv").string();
    std::ofstream(csv, std::ios::binary) << "beep\t\t     256,       0,      64,       0,\n";
    ASSERT_EQ(sh("mcopy -i " + image + " " + bin + " ::BEEPDATA.BIN"), 0);
    ASSERT_EQ(sh("mcopy -i " + image + " " + csv + " ::BEEPDATA.csv"), 0);
    const char* scenario = "insert card vx card.img\n"
                           "wait mark \"drawsrv\" 10\n"
                           "wait 2\n"
                           "testcmd soundsrv init\n"
                           "wait 1\n"
                           "testcmd soundsrv vx\n"
                           "wait 1\n"
                           "testcmd soundsrv play,0\n"
                           "avwait cmd 107 1 5\n"
                           "end\n";
    ASSERT_EQ(run(scenario), 0) << err();
    // The samples, as the simulated RAM holds them.
    std::ifstream ram(root_ / "root/sim/ram.bin", std::ios::binary);
    ram.seekg(0x12C91E00 - 0x10000000);
    std::vector<char> held(samples.size());
    ram.read(held.data(), static_cast<std::streamsize>(held.size()));
    EXPECT_EQ(held, samples);

    // Without the table file every sound of the loaded table is empty: sound 0 does not play.
    ASSERT_EQ(sh("mdel -i " + image + " ::BEEPDATA.csv"), 0);
    int status = run("insert card vx card.img\n"
                     "wait mark \"drawsrv\" 10\n"
                     "wait 2\n"
                     "testcmd soundsrv init\n"
                     "wait 1\n"
                     "testcmd soundsrv play,0\n"
                     "avwait cmd 107 1 5\n"
                     "testcmd soundsrv vx\n"
                     "wait 1\n"
                     "testcmd soundsrv play,0\n"
                     "avwait cmd 107 2 3\n"
                     "end\n");
    EXPECT_NE(status, 0);
    EXPECT_NE(err().find("line 11: the companion received 1 messages of command 107, not 2"), std::string::npos)
        << "sound 0 played from a table without rows\n"
        << err();
}

}  // namespace
