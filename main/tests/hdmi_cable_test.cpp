// The HDMI cable and the TV from a scenario: a sink plugged and pulled, the TV's power and
// a remote key on the CEC line, and the line's trace as the pin analyser of cec-ctl reads it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "main/tests/camera_run.h"

namespace {

using HdmiCable = CameraRun;

TEST_F(HdmiCable, TheTvsKeyCrossesTheCecLineAsTheAnalyserReadsIt) {
    if (!have("cec-ctl")) GTEST_SKIP() << "cec-ctl missing (scripts/setup.sh installs v4l-utils)";
    ASSERT_EQ(run("wait mark \"App Changed\" 30\nhdmi plug varied:3\nwait 2\ntv power standby\ntv key 05\nwait 2\n"
                  "cec trace cec.trace\nhdmi unplug\nwait 1\nend\n"),
              0)
        << err();
    const std::string out = (root_ / "analysis.txt").string();
    ASSERT_EQ(sh("cec-ctl --analyze-pin " + (root_ / "root/cec.trace").string() + " >" + out + " 2>&1"), 0);
    const std::string analysis = read_file(out);
    EXPECT_NE(analysis.find("Transmit from TV to Playback Device 1 (0 to 4)"), std::string::npos) << analysis;
    EXPECT_NE(analysis.find("USER_CONTROL_PRESSED (0x44)"), std::string::npos) << analysis;
    EXPECT_NE(analysis.find("ui-cmd: right-up (0x05)"), std::string::npos) << analysis;
}

// The bridge on the running camera: the sink's physical address 1.0.0.0 read from its EDID,
// the first free playback address taken and reported, the on-screen name on the TV's asking.
TEST_F(HdmiCable, TheCameraTakesAPlaybackAddressReportsItsPhysicalAddressAndName) {
    if (!have("cec-ctl")) GTEST_SKIP() << "cec-ctl missing (scripts/setup.sh installs v4l-utils)";
    ASSERT_EQ(run("wait mark \"App Changed\" 30\nhdmi plug varied:12\nwait 4\ntv send 04 46\nwait 2\n"
                  "cec trace cec.trace\nhdmi unplug\nwait 1\nend\n"),
              0)
        << err();
    const std::string out = (root_ / "analysis.txt").string();
    ASSERT_EQ(sh("cec-ctl --analyze-pin " + (root_ / "root/cec.trace").string() + " >" + out + " 2>&1"), 0);
    const std::string analysis = read_file(out);
    const size_t report = analysis.find("Transmit from Playback Device 1 to all (4 to 15):\nREPORT_PHYSICAL_ADDR (0x84):");
    ASSERT_NE(report, std::string::npos) << analysis;
    EXPECT_NE(analysis.find("phys-addr: 1.0.0.0", report), std::string::npos) << analysis;
    EXPECT_NE(analysis.find("prim-devtype: playback (0x04)", report), std::string::npos) << analysis;
    EXPECT_NE(analysis.find("SET_OSD_NAME (0x47)"), std::string::npos) << analysis;
    EXPECT_NE(analysis.find("name: Digital Camera"), std::string::npos) << analysis;
}

TEST_F(HdmiCable, LinesTheVerbsRefuseEndTheRunBeforeItStarts) {
    for (const char* line : {"hdmi plug", "hdmi plug varied:x", "tv key 1FF", "tv power off", "cec trace", "tv send",
                             "tv send 1FF"}) {
        SCOPED_TRACE(line);
        std::filesystem::remove_all(root_ / "root");
        EXPECT_EQ(run(std::string(line) + "\n"), 2) << err();
    }
}

// What the bridge tells the system of the TV, as the event manager routes it (blogdump's
// records of the routes): the TV's Standby is EXTIF 78 (event 0x7034), a remote key EXTIF 79
// (event 0x7035) whose first word holds the key's bit inside 0x1FFFF while it is pressed and
// 0 after its release; Right-Up (0x05) is no key of this camera and sends nothing.
TEST_F(HdmiCable, TheTvsStandbyAndItsKeysReachTheSystemAsTheirExternalInterfaceNotices) {
    ASSERT_EQ(run("wait mark \"App Changed\" 30\nhdmi plug varied:12\nwait 4\n"
                  "tv send 04 44 05\nwait 1\ntv send 04 45\nwait 1\n"
                  "tv send 04 44 01\nwait 1\ntv send 04 45\nwait 1\n"
                  "tv send 0F 36\nwait 2\nhdmi unplug\nwait 1\nend\n"),
              0)
        << err();
    // Route records: byte 6 0x82, the event's code (big-endian), the receiver slot
    // (0xFFFF: the event as it came in) and the first parameter bytes.
    struct Route {
        uint64_t at;
        uint32_t word0;
    };
    std::vector<Route> keys;
    int standby = 0;
    for (const posix::BlogRecord& r : blog("event")) {
        if (r.bytes.size() < 16 || r.bytes[6] != 0x82 || r.bytes[9] != 0xFF || r.bytes[10] != 0xFF) continue;
        const uint16_t code = uint16_t(r.bytes[7] << 8 | r.bytes[8]);
        if (code == 0x7034) ++standby;
        if (code == 0x7035) {
            keys.push_back({r.microseconds, uint32_t(r.bytes[11]) | uint32_t(r.bytes[12]) << 8 |
                                                 uint32_t(r.bytes[13]) << 16 | uint32_t(r.bytes[14]) << 24});
        }
    }
    EXPECT_EQ(standby, 1);
    // Up pressed, then released: two notices; nothing for Right-Up before them.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_NE(keys[0].word0, 0u);
    EXPECT_EQ(keys[0].word0 & ~0x1FFFFu, 0u);
    EXPECT_EQ(keys[1].word0, 0u);
    EXPECT_GT(keys[1].at, keys[0].at);
}

}  // namespace
