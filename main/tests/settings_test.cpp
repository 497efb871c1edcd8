// The settings store in camera_main: settings survive a restart on the same CAMERA_ROOT, the
// settings page reaches the companion processor, and a beep is asked of it.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
