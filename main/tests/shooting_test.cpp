// camera_main and the shooting states: the camera-parameter records the companion
// acknowledges, and the self-timer's countdown before the companion may release.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "main/tests/camera_run.h"

namespace {

class Shooting : public CameraRun {
protected:
    std::string image() { return (root_ / "root/media/card.img").string(); }
    void fresh_card() {
        std::filesystem::create_directories(root_ / "root/media");
        ASSERT_EQ(sh("truncate -s " + std::to_string(262144ull * 512) + " " + image() + " && mkfs.fat -F 32 " + image() +
                     " >/dev/null 2>&1"),
                  0);
    }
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
    // Backup items of both settings slots: {slot-0 item, value}; slot 1 is 0x10000 above.
    void seed(const std::vector<std::pair<uint32_t, uint8_t>>& items) {
        std::filesystem::create_directories(root_ / "root/nv");
        std::ofstream out(root_ / "root/nv/bkup.txt");
        char line[64];
        for (const auto& [item, value] : items) {
            std::snprintf(line, sizeof line, "%08x %02x\n%08x %02x\n", item, value, item + 0x10000, value);
            out << line;
        }
    }
    static constexpr const char* kStart = "insert card vx card.img\n"
                                          "wait mark \"drawsrv\" 10\n"
                                          "wait 2\n"
                                          "avcapt ignore 0x08203801\n";
};

// The records arrive once the mode controller allows them, each is acknowledged, and the
// release lock they hold while unacknowledged does not keep the shutter shut.
TEST_F(Shooting, TheCompanionAcknowledgesTheStatusRecordsAndTheShotIsTaken) {
    for (const char* tool : {"mkfs.fat", "mdir"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    fresh_card();
    int status = run(std::string(kStart) +
                     "avwait param 48 1 5\n"
                     "avwait param 49 1 5\n"
                     "shoot 1\n"
                     "wait 2\n"
                     "end\n");
    ASSERT_EQ(status, 0) << err();
    EXPECT_EQ(stills(), std::vector<std::string>{"::/DCIM/100VXDCF/DSC00001.JPG"});
    EXPECT_EQ(err().find("no command of the application"), std::string::npos) << err();
}

// Drive mode self-timer with its 2 s length: the companion's release waits for the
// countdown (16 lamp ticks, then the lamp off) and each shot counts down again.
TEST_F(Shooting, ASelfTimerShotWaitsForTheCountdownEachTime) {
    for (const char* tool : {"mkfs.fat", "mdir"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    seed({{0x02101B00, 80}, {0x02102000, 82}});  // DRIVE_MODE self-timer, DRIVE_MODE_SELF_TIMER 2 s
    fresh_card();
    int status = run(std::string(kStart) +
                     "shoot 1\n"
                     "avwait cmd 131 17 0\n"
                     "wait 2\n"
                     "shoot 1\n"
                     "avwait cmd 131 34 0\n"
                     "wait 2\n"
                     "end\n");
    ASSERT_EQ(status, 0) << err();
    EXPECT_EQ(stills(), (std::vector<std::string>{"::/DCIM/100VXDCF/DSC00001.JPG", "::/DCIM/100VXDCF/DSC00002.JPG"}));
}

}  // namespace
