// camera_main and still capture: the companion's release refused while the release lock is
// set, shots written to a card image that other programs read, and the capture debug menus
// on the test FIFO.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "main/tests/camera_run.h"

namespace {

class Capture : public CameraRun {
protected:
    static bool have(const char* tool) {
        return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
    }
    int sh(const std::string& command) { return std::system(command.c_str()); }
    std::string image() { return (root_ / "root/media/card.img").string(); }
};

// A shot on camera_main: the recording screens that clear the start-up release-lock factors
// are not built yet, so the companion is told to look past them.
TEST_F(Capture, AShotBecomesADcfFileThatOtherProgramsRead) {
    for (const char* tool : {"mkfs.fat", "mcopy", "mdir", "fsck.fat", "exiftool", "djpeg"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    std::filesystem::create_directories(root_ / "root/media");
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + image() + " 262144 >/dev/null 2>&1"), 0);
    int status = run("insert card vx card.img\n"
                     "wait mark \"drawsrv\" 10\n"
                     "wait 2\n"
                     "avcapt ignore 0x08203801\n"
                     "shoot 1\n"
                     "wait 2\n"
                     "end\n");
    ASSERT_EQ(status, 0) << err();
    std::string listing = root_ / "listing.txt";
    ASSERT_EQ(sh("mdir -b -/ -i " + image() + " :: >" + listing), 0);
    std::string files = read_file(listing);
    EXPECT_NE(files.find("::/DCIM/100VXDCF/DSC00001.JPG"), std::string::npos) << files;
    EXPECT_NE(files.find("::/MISC/"), std::string::npos) << files;
    EXPECT_EQ(sh("fsck.fat -n " + image() + " >/dev/null 2>&1"), 0);
    std::string jpeg = (root_ / "first.jpg").string();
    ASSERT_EQ(sh("mcopy -o -i " + image() + " ::DCIM/100VXDCF/DSC00001.JPG " + jpeg), 0);
    std::string report = (root_ / "exif.txt").string();
    ASSERT_EQ(sh("exiftool -validate -warning -a " + jpeg + " >" + report), 0);
    EXPECT_NE(read_file(report).find("Validate                        : OK"), std::string::npos) << read_file(report);
    EXPECT_EQ(sh("djpeg " + jpeg + " >/dev/null"), 0);
}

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
