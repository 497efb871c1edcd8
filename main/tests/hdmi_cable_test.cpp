// The HDMI cable and the TV from a scenario: a sink plugged and pulled, the TV's power and
// a remote key on the CEC line, and the line's trace as the pin analyser of cec-ctl reads it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "main/tests/camera_run.h"
#include "sim/display/display.h"

namespace {

class HdmiCable : public CameraRun {
protected:
    // The line's trace the scenario wrote ("cec trace cec.trace"), as the pin analyser reads it.
    std::string analysed_trace() {
        const std::string out = (root_ / "analysis.txt").string();
        EXPECT_EQ(sh("cec-ctl --analyze-pin " + (root_ / "root/cec.trace").string() + " >" + out + " 2>&1"), 0);
        return read_file(out);
    }
    // What a faithful line shows of the camera's frames: each starts only after the signal
    // free time, 5 bit periods after another initiator's frame and 7 after its own. The
    // analyser's line of each byte carries
    // the time its bit period ended; the header's line names the initiator; a frame started
    // 4.5 ms (its start bit) and 24 ms (its header) before its header's time. Returns the
    // number of the camera's frames that follow another initiator's (its answers).
    int expect_a_faithful_line(const std::string& analysis) {
        struct Frame {
            double first = 0, last = 0;
            bool camera = false;
        };
        std::vector<Frame> frames;
        std::istringstream lines(analysis);
        std::string line;
        bool open = false;
        while (std::getline(lines, line)) {
            if (line.find(": rx 0x") == std::string::npos) continue;
            const double at = std::strtod(line.c_str(), nullptr);
            if (!open) {
                frames.push_back({at, at, line.find(": Playback Device 1 to ") != std::string::npos});
                open = true;
            }
            frames.back().last = at;
            if (line.find(" EOM ") != std::string::npos) open = false;
        }
        constexpr double kBit = 0.0024, kLead = 0.0045 + 0.024;
        int answers = 0;
        for (size_t i = 1; i < frames.size(); ++i) {
            if (!frames[i].camera) continue;
            const double free_periods = (frames[i].first - kLead - frames[i - 1].last) / kBit;
            EXPECT_GE(free_periods, (frames[i - 1].camera ? 7 : 5) - 0.05) << "frame at " << frames[i].first << "\n" << analysis;
            answers += frames[i - 1].camera ? 0 : 1;
        }
        return answers;
    }
};

TEST_F(HdmiCable, TheTvsKeyCrossesTheCecLineAsTheAnalyserReadsIt) {
    if (!have("cec-ctl")) GTEST_SKIP() << "cec-ctl missing (scripts/setup.sh installs v4l-utils)";
    ASSERT_EQ(run("wait mark \"App Changed\" 30\nhdmi plug varied:3\nwait 2\ntv power standby\ntv key 05\nwait 2\n"
                  "cec trace cec.trace\nhdmi unplug\nwait 1\nend\n"),
              0)
        << err();
    const std::string analysis = analysed_trace();
    EXPECT_NE(analysis.find("Transmit from TV to Playback Device 1 (0 to 4)"), std::string::npos) << analysis;
    // With this sink the camera takes no logical address (it sends nothing on the line):
    // nobody acknowledges the TV's frames to address 4.
    EXPECT_NE(analysis.find("rx 0x04 NACK: TV to Playback Device 1"), std::string::npos) << analysis;
    EXPECT_NE(analysis.find("USER_CONTROL_PRESSED (0x44)"), std::string::npos) << analysis;
    EXPECT_NE(analysis.find("ui-cmd: right-up (0x05)"), std::string::npos) << analysis;
    expect_a_faithful_line(analysis);
}

// The bridge on the running camera: the sink's physical address 1.0.0.0 read from its EDID,
// the first free playback address taken and reported, the on-screen name on the TV's asking.
TEST_F(HdmiCable, TheCameraTakesAPlaybackAddressReportsItsPhysicalAddressAndName) {
    if (!have("cec-ctl")) GTEST_SKIP() << "cec-ctl missing (scripts/setup.sh installs v4l-utils)";
    ASSERT_EQ(run("wait mark \"App Changed\" 30\nhdmi plug varied:12\nwait 4\ntv send 04 46\nwait 2\n"
                  "cec trace cec.trace\nhdmi unplug\nwait 1\nend\n"),
              0)
        << err();
    const std::string analysis = analysed_trace();
    const size_t report = analysis.find("Transmit from Playback Device 1 to all (4 to 15):\nREPORT_PHYSICAL_ADDR (0x84):");
    ASSERT_NE(report, std::string::npos) << analysis;
    EXPECT_NE(analysis.find("phys-addr: 1.0.0.0", report), std::string::npos) << analysis;
    EXPECT_NE(analysis.find("prim-devtype: playback (0x04)", report), std::string::npos) << analysis;
    EXPECT_NE(analysis.find("SET_OSD_NAME (0x47)"), std::string::npos) << analysis;
    EXPECT_NE(analysis.find("name: Digital Camera"), std::string::npos) << analysis;
    // Holding address 4, the camera acknowledges the TV's Give OSD Name.
    EXPECT_NE(analysis.find("rx 0x04 ACK: TV to Playback Device 1"), std::string::npos) << analysis;
    EXPECT_EQ(analysis.find("NACK: TV to Playback Device 1"), std::string::npos) << analysis;
    EXPECT_GE(expect_a_faithful_line(analysis), 1) << "the name answers the TV's asking";
}

// One Touch Play on entering playback and the TV's Give Device Power Status, as the pin
// analyser decodes the line: the camera acknowledges the TV's frames to it, and starts
// each frame of its own only after the signal free time (5 bit periods after another
// initiator's frame, 7 after its own).
TEST_F(HdmiCable, OneTouchPlayAndThePowerStatusAnswerAreAcknowledgedAndWaitTheFreeTime) {
    if (!have("cec-ctl")) GTEST_SKIP() << "cec-ctl missing (scripts/setup.sh installs v4l-utils)";
    // The plug hands over to playback; PLAY leaves it for recording and PLAY enters it again.
    ASSERT_EQ(run("wait mark \"App Changed\" 30\nhdmi plug varied:12\nwait 4\n" + key("play", "4", "0.3") +
                  key("play", "4", "0.3") + "tv send 04 8F\nwait 2\ncec trace cec.trace\nhdmi unplug\nwait 1\nend\n"),
              0)
        << err();
    const std::string analysis = analysed_trace();
    EXPECT_NE(analysis.find("TEXT_VIEW_ON"), std::string::npos) << analysis;
    EXPECT_NE(analysis.find("ACTIVE_SOURCE (0x82):\n\tphys-addr: 1.0.0.0"), std::string::npos) << analysis;
    EXPECT_NE(analysis.find("Transmit from Playback Device 1 to TV (4 to 0):\nREPORT_POWER_STATUS (0x90):"),
              std::string::npos)
        << analysis;
    EXPECT_NE(analysis.find("rx 0x04 ACK: TV to Playback Device 1"), std::string::npos) << analysis;
    EXPECT_EQ(analysis.find("NACK: TV to Playback Device 1"), std::string::npos) << analysis;
    EXPECT_GE(expect_a_faithful_line(analysis), 1) << "an answer to the TV's request";
}

// The cable plugged in while the recording screen shows hands over to playback, which the TV
// shows (the redraw request read a byte of the status block for "an HDMI output is active",
// never set, so the camera stayed in recording); PLAY from there is the recording screen
// drawn for the TV (its texts bold), and the cable pulled there draws it again for the panel:
// the screen of before, pixel for pixel (it kept the TV's bold texts, cut off in their
// fields, until a key redrew it). Through the finder and in the live view.
TEST_F(HdmiCable, ThePlugHandsOverToPlaybackAndThePullDrawsThePanelsScreenAgain) {
    const std::string key_play = key("play", "2");
    for (const char* framing : {"", "dial LV_OVF_Change off\nwait 3\n"}) {
        SCOPED_TRACE(*framing == 0 ? "finder" : "live view");
        ASSERT_EQ(run(std::string("card vx new card.img 64\ninsert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\n") +
                          framing + "avcapt colour 0x2020E0\nshoot 1\nwait 3\nsnapshot panel.png\nhdmi plug varied:1\nwait 4\n"
                          "snapshot plugged.png external\n" + key_play +
                          "snapshot tv_rec.png\nhdmi unplug\nwait 4\nsnapshot pulled.png\nend\n"),
                  0)
            << err();
        std::vector<uint32_t> rgb;
        uint32_t width = 0, height = 0;
        std::string error;
        ASSERT_TRUE(sim::display_read_png((root_ / "root/plugged.png").string(), &rgb, &width, &height, &error)) << error;
        size_t blue = 0;
        for (uint32_t v : rgb) blue += (v & 0xFF) > 0xA0 && (v >> 16 & 0xFF) < 0x60 && (v >> 8 & 0xFF) < 0x60 ? 1 : 0;
        EXPECT_GT(double(blue) / double(rgb.size()), 0.5) << "playback shows the picture on the TV";
        EXPECT_NE(read_file(root_ / "root/tv_rec.png"), read_file(root_ / "root/panel.png")) << "drawn for the TV";
        EXPECT_EQ(read_file(root_ / "root/pulled.png"), read_file(root_ / "root/panel.png"));
        std::filesystem::remove_all(root_ / "root");  // the next framing's camera starts afresh
    }
}

// The cable pulled under a menu page and under its value list (the shooting screen brought up
// on the TV by a half press, the menu, Setup, its first item opened): the menu draws itself on
// the panel again and answers the output's redraw, which ends the output's change. The event
// manager holds the jacks' reports until that end: a USB cable plugged after the pull under the
// value list started no function.
TEST_F(HdmiCable, ThePullUnderAMenuEndsTheOutputsChangeAndAUsbCableAfterItStartsItsFunction) {
    for (const char* opened : {"", "value list"}) {
        SCOPED_TRACE(*opened == 0 ? "page" : opened);
        std::filesystem::remove_all(root_ / "root");
        const std::string path = key("S1", "1") + key("menu", "1") + key("left", "1") + key("ENTER", "1") +
                                 (*opened == 0 ? "" : key("ENTER", "1"));
        ASSERT_EQ(run("card vx new card.img 64\ninsert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\n"
                      "hdmi plug varied:2\nwait 4\n" + path + "hdmi unplug\nwait 2\nusb plug\nwait 2\nend\n"),
                  0)
            << err();
    }
}

TEST_F(HdmiCable, LinesTheVerbsRefuseEndTheRunBeforeItStarts) {
    for (const char* line : {"hdmi plug", "hdmi plug varied:x", "tv key 1FF", "tv power off", "cec trace", "tv send",
                             "tv send 1FF"}) {
        SCOPED_TRACE(line);
        std::filesystem::remove_all(root_ / "root");
        EXPECT_EQ(run(std::string(line) + "\n"), 2) << err();
    }
}

// What the bridge tells the system of the TV, as the companion prints it and as the event
// manager routes it (blogdump's records of the routes): the detection is EXTIF 77, the TV's
// Standby EXTIF 78 (event 0x7034), a remote key EXTIF 79 (event 0x7035) whose first word
// holds the key's bit inside 0x1FFFF while it is pressed and 0 after its release; Right-Up
// (0x05) is no key of this camera and sends nothing.
TEST_F(HdmiCable, TheTvsStandbyAndItsKeysReachTheSystemAsTheirExternalInterfaceNotices) {
    // The companion hears each notice and prints it: the scenario follows them.
    ASSERT_EQ(run("wait mark \"App Changed\" 30\nhdmi plug varied:12\n"
                  "wait out \"companion: EXTIF 77 HDMI detection 1\" 10\nwait 2\n"
                  "tv send 04 44 05\nwait 1\ntv send 04 45\nwait 1\n"
                  "tv send 04 44 01\nwait out \"companion: EXTIF 79 CEC remote control 0x00008000 0x00000000\" 5\n"
                  "tv send 04 45\nwait out \"companion: EXTIF 79 CEC remote control 0x00000000 0x00000000\" 5\n"
                  "tv send 0F 36\nwait out \"companion: EXTIF 78 CEC system standby\" 5\n"
                  "hdmi unplug\nwait out \"companion: EXTIF 77 HDMI detection 0\" 5\nend\n"),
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
