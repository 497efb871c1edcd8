// The custom white balance on camera_main: SET on "Custom Setup" opens the custom white-balance
// screen, a shot of a grey subject is decoded and measured, the measurement becomes the custom
// white balance, and the screen leaves by its keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "main/tests/camera_run.h"
#include "main/tests/golden_check.h"

// The file's own names: a unity batch compiles it with the other test sources beside it.
namespace custom_wb_test {

namespace {

constexpr int kTypeCwb = 5, kTypeStg = 21, kTypeRec = 15;

class CustomWb : public CameraRun {
protected:
    std::vector<std::pair<int, int>> states() {
        std::vector<std::pair<int, int>> out;
        for (const posix::BlogRecord& r : blog("app"))
            if (r.bytes.size() >= 3) out.push_back({r.bytes[0], r.bytes[1] | r.bytes[2] << 8});
        return out;
    }
    size_t first(int type, int state, size_t from = 0) {
        std::vector<std::pair<int, int>> seen = states();
        for (size_t i = from; i < seen.size(); ++i)
            if (seen[i] == std::make_pair(type, state)) return i;
        return static_cast<size_t>(-1);
    }
    // The module states seen, for a failure's message.
    std::string trail() {
        std::string out = "\nstates:";
        for (const auto& [type, state] : states()) out += " " + std::to_string(type) + ":" + std::to_string(state);
        return out;
    }
    static std::string expect(int setting, int value) {
        return "testcmd stgsrv getval,0," + std::to_string(setting) + "\nwait out \"val = " + std::to_string(value) +
               " \" 5\n";
    }
    // A card, the menu's White Balance row, UP to "Custom Setup" and SET.
    std::string open_custom() {
        std::filesystem::create_directories(root_ / "root/media");
        EXPECT_EQ(sh("mkfs.fat -C -F 32 " + (root_ / "root/media/card.img").string() + " 262144 >/dev/null 2>&1"), 0);
        return "insert card vx card.img\nwait mark \"drawsrv\" 10\navwait cmd 2 1 5 6\nwait 2\n" +
               key("menu", "1", "0.3") + key("right", "0.3") + key("right", "0.3") + key("right", "0.3") + key("ENTER", "1") +
               key("down", "0.3") + key("down", "0.3") + key("ENTER", "2") + key("up", "1") + key("ENTER", "3");
    }
};

// A grey shot runs the screen through the capture, the viewfinder judgement, the mode change
// and the measurement's drawing to the result: the kept shot comes from the companion's own
// picture cache, its measurement (5500 K, no filter, every gain 1.0, measured) becomes the
// custom white balance, WB_MODE stays custom (160) and SET returns to recording.
TEST_F(CustomWb, AShotRunsTheScreenToItsResultAndSetReturnsToRecording) {
    if (!have("mkfs.fat")) GTEST_SKIP() << "mkfs.fat missing";
    std::string measured;
    // WB_CUSTOM_1_TEMP, _FILTER, the six gains (high and low bytes of 256) and WB_CUSTOM_1.
    const std::pair<int, int> kMeasured[] = {{40, 55}, {41, 0}, {42, 1}, {43, 0}, {44, 1}, {45, 0},
                                             {46, 1},  {47, 0}, {39, 16}};
    for (const auto& [setting, value] : kMeasured) measured += expect(setting, value);
    std::string scenario = open_custom() + expect(28, 160) + "snapshot cwb_wait.png\navcapt colour 0x808080\n" + shutter("4", "0.3") +
                           "snapshot cwb_result.png\n" + expect(28, 160) + measured + key("ENTER", "3") + "end\n";
    ASSERT_EQ(run(scenario, 90), 0) << err() << trail();
    size_t idle = first(kTypeCwb, 6003);
    ASSERT_NE(idle, static_cast<size_t>(-1)) << "the custom white-balance screen waits for the shot";
    size_t drawn = first(kTypeCwb, 6008, idle);
    ASSERT_NE(drawn, static_cast<size_t>(-1)) << "the measurement is shown";
    size_t change = first(kTypeCwb, 6012, drawn);
    ASSERT_NE(change, static_cast<size_t>(-1));
    EXPECT_NE(first(kTypeRec, 301, change), static_cast<size_t>(-1)) << "SET returns to recording";
    camera_expect_golden(root_ / "root/cwb_wait.png", "stg_cwb_wait");
    camera_expect_golden(root_ / "root/cwb_result.png", "stg_cwb_result");
}

// MENU while the screen waits for the shot returns to the white-balance screen with the cursor
// on "Custom Setup"; MENU there writes the backup (Auto WB) back.
TEST_F(CustomWb, MenuBeforeTheShotReturnsToTheWhiteBalanceScreen) {
    if (!have("mkfs.fat")) GTEST_SKIP() << "mkfs.fat missing";
    std::string scenario = open_custom() + key("menu", "3") + expect(28, 160) + "snapshot cwb_back.png\n" +
                           key("menu", "3") + expect(28, 16) + "end\n";
    ASSERT_EQ(run(scenario, 90), 0) << err();
    size_t idle = first(kTypeCwb, 6003);
    ASSERT_NE(idle, static_cast<size_t>(-1));
    size_t back = first(kTypeStg, 3331, idle);
    EXPECT_NE(back, static_cast<size_t>(-1)) << "MENU returns to the white-balance list";
    // The list with its cursor on "Custom Setup", where the screen was left.
    camera_expect_golden(root_ / "root/cwb_back.png", "stg_cwb_back");
}

}  // namespace

}  // namespace custom_wb_test
