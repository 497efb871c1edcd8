// camera_main and still capture: the companion's release refused while the release lock is
// set, and the capture debug menus on the test FIFO.
#include <gtest/gtest.h>

#include <string>

#include "main/tests/camera_run.h"

namespace {

class Capture : public CameraRun {};

TEST_F(Capture, TheCompanionRefusesTheReleaseWhileAReleaseLockFactorIsSet) {
    int status = run("wait mark \"drawsrv\" 10\n"
                     "wait 1\n"
                     "shoot\n"
                     "end\n");
    EXPECT_EQ(status, 2) << "the shot's line fails the run";
    EXPECT_NE(err().find("companion: release refused: release-lock mask 0x"), std::string::npos) << err();
    EXPECT_NE(err().find("line 3: release locked"), std::string::npos) << err();
}

TEST_F(Capture, TheCaptureMenusAnswerOnTheTestFifo) {
    int status = run("wait mark \"drawsrv\" 10\n"
                     "wait 1\n"
                     "testcmd recsrv help\n"
                     "testcmd recsrv ver\n"
                     "testcmd recsrv strg,req_off\n"
                     "wait 1\n"
                     "end\n");
    ASSERT_EQ(status, 0) << err();
    EXPECT_NE(read_file(root_ / "stdout.txt").find("recstart\t:\tRec Start Capt."), std::string::npos) << read_file(root_ / "stdout.txt");
    EXPECT_NE(read_file(root_ / "stdout.txt").find(": Current Command Table = Rec Menu Table\n"), std::string::npos) << read_file(root_ / "stdout.txt");
    EXPECT_NE(read_file(root_ / "stdout.txt").find("-------\ntest_cb\n-------\n"), std::string::npos) << read_file(root_ / "stdout.txt");
}

}  // namespace
