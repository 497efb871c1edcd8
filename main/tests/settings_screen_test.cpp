// The settings screens on camera_main: the white-balance screen opened from the menu writes
// each move to the settings store at once, and MENU writes the backup back and returns to
// recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "main/tests/camera_run.h"
#include "main/tests/golden_check.h"
#include "sim/display/display.h"

// The file's own names: a unity batch compiles it with the other test sources beside it.
namespace settings_screen_test {

namespace {

constexpr uint8_t kTypeStg = 21, kTypeRec = 15, kTypeMenu = 8, kTypeTop = 1;

class SettingsScreen : public CameraRun {
protected:
    void expect_golden(const char* snapshot, const std::string& name) {
        camera_expect_golden(root_ / "root" / snapshot, name);
    }
    // The states of the application's modules, in order, as {type, state}.
    std::vector<std::pair<int, int>> states() {
        std::vector<std::pair<int, int>> out;
        for (const posix::BlogRecord& r : blog("app"))
            if (r.bytes.size() >= 3) out.push_back({r.bytes[0], r.bytes[1] | r.bytes[2] << 8});
        return out;
    }
    static std::string key(const char* name, const char* hold = "0.2", const char* after = "0.3") {
        return std::string("press ") + name + "\nwait " + hold + "\nrelease " + name + "\nwait " + after + "\n";
    }
    // MENU, the Brightness/Color tab (three to the right), its White Balance row (two down)
    // and SET: the menu opens the white-balance screen.
    static std::string open_white_balance() {
        return "wait mark \"drawsrv\" 10\navwait cmd 2 1 5 6\nwait 1\n" + key("menu", "0.3", "1") + key("right") +
               key("right") + key("right") + key("ENTER", "0.2", "1") + key("down") + key("down") +
               key("ENTER", "0.2", "2");
    }
    static std::string expect_mode(int value) {
        return "testcmd stgsrv getval,0,28\nwait out \"val = " + std::to_string(value) + " \" 5\n";
    }
};

// UP on "Auto WB" wraps to "Custom Setup" (160), DOWN twice reaches "Daylight" (32), DEL tunes
// its shift, SET keeps it, and MENU restores "Auto WB" (16) and returns to recording.
TEST_F(SettingsScreen, WhiteBalanceWritesEveryMoveAndMenuRestoresIt) {
    std::string scenario = open_white_balance() + key("up", "0.2", "1") + expect_mode(160) +
                           "snapshot wb_custom_setup.png\n" + key("down") + key("down", "0.2", "1") + expect_mode(32) +
                           key("del", "0.2", "1") + key("up", "0.2", "1") + "snapshot wb_daylight_shift.png\n" +
                           key("ENTER", "0.2", "1") + key("menu", "0.2", "2") + expect_mode(16) +
                           "snapshot wb_left.png\nend\n";
    ASSERT_EQ(run(scenario), 0) << err();
    std::vector<std::pair<int, int>> seen = states();
    auto at = [&](int type, int state) {
        return static_cast<size_t>(std::find(seen.begin(), seen.end(), std::make_pair(type, state)) - seen.begin());
    };
    size_t layer = at(kTypeStg, 3331), change = at(kTypeStg, 3020), rec = seen.size();
    for (size_t i = change; i < seen.size(); ++i)
        if (seen[i] == std::make_pair(int(kTypeRec), 301)) {
            rec = i;
            break;
        }
    EXPECT_LT(at(kTypeStg, 3103), layer);
    EXPECT_LT(at(kTypeStg, 3101), layer) << "the entry judges the live view first";
    EXPECT_LT(layer, change);
    EXPECT_LT(change, rec) << "MENU returns to recording";
    EXPECT_LT(rec, seen.size());
    // The list around "Custom Setup", then Daylight's shift at +1; the screen goes when it is left.
    expect_golden("wb_custom_setup.png", "stg_wb_custom_setup");
    expect_golden("wb_daylight_shift.png", "stg_wb_daylight_shift");
    std::vector<uint32_t> left;
    uint32_t w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(sim::display_read_png((root_ / "root/wb_left.png").string(), &left, &w, &h, &error)) << error;
    EXPECT_NE(left[100 * 640 + 300], 0x111122u) << "no white-balance panel over the recording screen";
}

// The power switch in a settings screen leaves through the stop judgement and the module change
// for the power-off sequence, and the camera suspends.
TEST_F(SettingsScreen, ThePowerSwitchInAScreenPowersTheCameraOff) {
    ASSERT_EQ(run(open_white_balance() + "poweroff\n"), 0) << err();
    std::vector<std::pair<int, int>> seen = states();
    auto first = [&](int type, int state, size_t from) {
        for (size_t i = from; i < seen.size(); ++i)
            if (seen[i] == std::make_pair(type, state)) return i;
        return seen.size();
    };
    size_t layer = first(kTypeStg, 3331, 0), judge = first(kTypeStg, 3011, layer), change = first(kTypeStg, 3020, judge);
    ASSERT_LT(change, seen.size());
    EXPECT_LT(first(kTypeTop, 182, change), seen.size()) << "the top module runs the power-off";
}

// ISO from the menu's Brightness/Color tab: UP from AUTO wraps to 12800, MENU writes AUTO back.
TEST_F(SettingsScreen, IsoWrapsAndMenuRestoresIt) {
    std::string scenario = "wait mark \"drawsrv\" 10\navwait cmd 2 1 5 6\nwait 1\n" + key("menu", "0.3", "1") +
                           key("right") + key("right") + key("right") + key("ENTER", "0.2", "1") + key("down") +
                           key("ENTER", "0.2", "2") + key("up", "0.2", "1") +
                           "testcmd stgsrv getval,0,24\nwait out \"val = 104 \" 5\nsnapshot iso_12800.png\n" +
                           key("menu", "0.2", "2") + "testcmd stgsrv getval,0,24\nwait out \"val = 0 \" 5\nend\n";
    ASSERT_EQ(run(scenario), 0) << err();
    expect_golden("iso_12800.png", "stg_iso_12800");
}

// The exposure mode from the menu's mode entry: DOWN from Manual (1) wraps to Intelligent Auto
// (64) and turns Grin Trigger off; MENU writes the saved mode back and returns to the menu.
TEST_F(SettingsScreen, ExposureModeWritesTheModeAndMenuReturnsToTheMenu) {
    std::string scenario = "wait mark \"drawsrv\" 10\navwait cmd 2 1 5 6\nwait 1\n" +
                           std::string("testcmd stgsrv setval,0,180,1\nwait out \"completed.\" 5\nwait 1\n") +
                           key("menu", "0.3", "1") + key("ENTER", "0.2", "2") + key("down", "0.2", "1") +
                           "testcmd stgsrv getval,0,180\nwait out \"val = 64 \" 5\n"
                           "testcmd stgsrv getval,0,22\nwait out \"val = 1 \" 5\n" +
                           key("menu", "0.2", "2") + "testcmd stgsrv getval,0,180\nwait out \"val = 1 \" 5\nend\n";
    ASSERT_EQ(run(scenario), 0) << err();
    std::vector<std::pair<int, int>> seen = states();
    auto first = [&](int type, int state, size_t from) {
        for (size_t i = from; i < seen.size(); ++i)
            if (seen[i] == std::make_pair(type, state)) return i;
        return seen.size();
    };
    size_t layer = first(kTypeStg, 3602, 0), change = first(kTypeStg, 3020, layer);
    EXPECT_LT(layer, seen.size());
    EXPECT_LT(change, seen.size());
    EXPECT_LT(first(kTypeMenu, 501, change), seen.size()) << "MENU returns to the menu";
}

// FUNC in the recording screen opens the recording-function menu on drive mode; one click of
// the command dial steps single to continuous in place, DOWN moves to the flash mode and FUNC
// returns to recording with the new drive mode kept.
TEST_F(SettingsScreen, TheFunctionMenuStepsTheDriveModeWithTheDial) {
    std::string scenario = "wait mark \"drawsrv\" 10\navwait cmd 2 1 5 6\nwait 1\n" +
                           std::string("testcmd stgsrv setval,0,180,2\nwait out \"completed.\" 5\n"
                                       "testcmd stgsrv setval,0,3,10\nwait out \"completed.\" 5\nwait 1\n") +
                           key("func", "0.2", "2") + "snapshot fn_menu.png\ndial command +1\nwait 1\n" +
                           "testcmd stgsrv getval,0,3\nwait out \"val = 32 \" 5\nsnapshot fn_menu_drive.png\n" +
                           key("down", "0.2", "1") + key("func", "0.2", "2") +
                           "testcmd stgsrv getval,0,3\nwait out \"val = 32 \" 5\nend\n";
    ASSERT_EQ(run(scenario), 0) << err();
    std::vector<std::pair<int, int>> seen = states();
    auto first = [&](int type, int state, size_t from) {
        for (size_t i = from; i < seen.size(); ++i)
            if (seen[i] == std::make_pair(type, state)) return i;
        return seen.size();
    };
    size_t layer1 = first(kTypeStg, 3401, 0), layer2 = first(kTypeStg, 3402, layer1);
    size_t change = first(kTypeStg, 3020, layer2);
    EXPECT_LT(layer2, seen.size()) << "the dial opens the value arch";
    EXPECT_LT(first(kTypeRec, 301, change), seen.size()) << "FUNC returns to recording";
    expect_golden("fn_menu.png", "stg_fn_menu");
    expect_golden("fn_menu_drive.png", "stg_fn_menu_drive");
}

}  // namespace

}  // namespace settings_screen_test
