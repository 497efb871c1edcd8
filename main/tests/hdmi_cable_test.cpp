// The HDMI cable and the TV from a scenario: a sink plugged and pulled, the TV's power and
// a remote key on the CEC line, and the line's trace as the pin analyser of cec-ctl reads it.
#include <gtest/gtest.h>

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

TEST_F(HdmiCable, LinesTheVerbsRefuseEndTheRunBeforeItStarts) {
    for (const char* line : {"hdmi plug", "hdmi plug varied:x", "tv key 1FF", "tv power off", "cec trace"}) {
        SCOPED_TRACE(line);
        std::filesystem::remove_all(root_ / "root");
        EXPECT_EQ(run(std::string(line) + "\n"), 2) << err();
    }
}

}  // namespace
