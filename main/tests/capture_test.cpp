// camera_main and still capture: the companion's release refused while the release lock is
// set, shots written to a card image that other programs read, and the capture debug menus
// on the test FIFO.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "main/tests/camera_run.h"

namespace {

class Capture : public CameraRun {
protected:
    static bool have(const char* tool) {
        return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
    }
    int sh(const std::string& command) { return std::system(command.c_str()); }
    std::string image() { return (root_ / "root/media/card.img").string(); }
    // A fresh FAT32 card image of `sectors` 512-byte sectors, sparse.
    void fresh_card(uint64_t sectors) {
        std::filesystem::create_directories(root_ / "root/media");
        ASSERT_EQ(sh("truncate -s " + std::to_string(sectors * 512) + " " + image() + " && mkfs.fat -F 32 " + image() +
                     " >/dev/null 2>&1"),
                  0);
    }
    // The still files of the card, in directory order.
    std::vector<std::string> stills() {
        std::string listing = (root_ / "listing.txt").string();
        EXPECT_EQ(sh("mdir -b -/ -i " + image() + " :: >" + listing), 0);
        std::vector<std::string> out;
        std::istringstream in(read_file(listing));
        for (std::string line; std::getline(in, line);) {
            if (line.size() > 4 && line.compare(line.size() - 4, 4, ".JPG") == 0) out.push_back(line);
        }
        return out;
    }
    static std::vector<std::string> numbered(const std::string& folder, int from, int to) {
        std::vector<std::string> out;
        for (int n = from; n <= to; ++n) {
            char name[64];
            std::snprintf(name, sizeof name, "::/DCIM/%s/DSC%05d.JPG", folder.c_str(), n);
            out.push_back(name);
        }
        return out;
    }
    static constexpr const char* kStart = "insert card vx card.img\n"
                                          "wait mark \"drawsrv\" 10\n"
                                          "wait 2\n"
                                          "avcapt ignore 0x08203801\n";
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

// The end-of-capture lock of one shot is lifted by the companion's acknowledgement, so a
// later release is taken and numbered after the first.
TEST_F(Capture, EachShotAfterTheFirstTakesTheNextNumber) {
    for (const char* tool : {"mkfs.fat", "mdir", "fsck.fat"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    fresh_card(262144);
    int status = run(std::string(kStart) + "shoot 1\nwait 2\nshoot 1\nwait 2\nend\n");
    ASSERT_EQ(status, 0) << err();
    EXPECT_EQ(stills(), numbered("100VXDCF", 1, 2));
    EXPECT_EQ(sh("fsck.fat -n " + image() + " >/dev/null 2>&1"), 0);
}

TEST_F(Capture, AContinuousBurstIsWrittenInShootingOrder) {
    for (const char* tool : {"mkfs.fat", "mdir", "fsck.fat"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    fresh_card(262144);
    int status = run(std::string(kStart) + "avcapt burst 10\nshoot\nwait 2\nend\n");
    ASSERT_EQ(status, 0) << err();
    EXPECT_EQ(stills(), numbered("100VXDCF", 1, 10));
    EXPECT_EQ(sh("fsck.fat -n " + image() + " >/dev/null 2>&1"), 0);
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
