// The settings screens on camera_main: the white-balance screen opened from the menu writes
// each move to the settings store at once, and MENU writes the backup back and returns to
// recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
    // The first place at or after `from` where `seen` holds the state, else seen.size().
    static size_t first_of(const std::vector<std::pair<int, int>>& seen, int type, int state, size_t from) {
        for (size_t i = from; i < seen.size(); ++i)
            if (seen[i] == std::make_pair(type, state)) return i;
        return seen.size();
    }
    // MENU, the Brightness/Color tab (three to the right), its White Balance row (two down)
    // and SET: the menu opens the white-balance screen.
    static std::string open_white_balance() {
        return "wait mark \"drawsrv\" 10\navwait cmd 2 1 5 6\nwait 1\n" + key("menu", "1", "0.3") + key("right", "0.3") +
               key("right", "0.3") + key("right", "0.3") + key("ENTER", "1") + key("down", "0.3") + key("down", "0.3") +
               key("ENTER", "2");
    }
    static std::string expect_mode(int value) {
        return "testcmd stgsrv getval,0,28\nwait out \"val = " + std::to_string(value) + " \" 5\n";
    }
    // `count` snapshots NAME0.png ... 50 ms apart while a key is held.
    static std::string held_snapshots(const char* key_name, const char* name, int count) {
        std::string out = std::string("press ") + key_name + "\n";
        for (int i = 0; i < count; ++i) out += "wait 0.05\nsnapshot " + std::string(name) + std::to_string(i) + ".png\n";
        return out + "release " + key_name + "\nwait 1\n";
    }
    std::vector<uint32_t> picture(const std::string& snapshot) {
        std::vector<uint32_t> pixels;
        uint32_t w = 0, h = 0;
        std::string error;
        EXPECT_TRUE(sim::display_read_png((root_ / "root" / snapshot).string(), &pixels, &w, &h, &error)) << error;
        if (w != 640 || h != 480) pixels.assign(640 * 480, 0);
        return pixels;
    }
    static bool same(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, uint32_t y0, uint32_t y1) {
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = 0; x < 640; ++x)
                if (a[y * 640 + x] != b[y * 640 + x]) return false;
        return true;
    }
    // Whether one of the held key's snapshots shows the screen that follows (its title bar)
    // with its rows not yet where they settle.
    bool slid_into_place(const char* name, int count, const std::string& settled) {
        std::vector<uint32_t> end = picture(settled);
        for (int i = 0; i < count; ++i) {
            std::vector<uint32_t> at = picture(name + std::to_string(i) + ".png");
            if (same(at, end, 0, 64) && !same(at, end, 70, 330)) return true;
        }
        return false;
    }
};

// UP on "Auto WB" wraps to "Custom Setup" (160), DOWN twice reaches "Daylight" (32), DEL tunes
// its shift, SET keeps it, and MENU restores "Auto WB" (16) and returns to recording.
TEST_F(SettingsScreen, WhiteBalanceWritesEveryMoveAndMenuRestoresIt) {
    std::string scenario = open_white_balance() + key("up", "1") + expect_mode(160) +
                           "snapshot wb_custom_setup.png\n" + key("down", "0.3") + key("down", "1") + expect_mode(32) +
                           key("del", "1") + key("up", "1") + "snapshot wb_daylight_shift.png\n" +
                           key("ENTER", "1") + key("menu", "2") + expect_mode(16) +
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

// The white balance's ends: UP on "Auto WB" gives "Custom Setup", DOWN there "Auto WB" again;
// Daylight's shift stops at +3 and -3; the colour temperature row is stored as mode 240 and its
// values stop at 2500 K and 9900 K, the filter at -9 and +9 (held keys repeat); MENU in the
// values and MENU in the list write every backed-up setting back and return to recording.
TEST_F(SettingsScreen, TheWhiteBalanceShiftTemperatureAndFilterStopAtTheirEnds) {
    auto expect = [](int setting, int value) {
        return "testcmd stgsrv getval,0," + std::to_string(setting) + "\nwait out \"val = " + std::to_string(value) +
               " \" 5\n";
    };
    std::string scenario = open_white_balance() + key("up", "1") + expect_mode(160) + key("down", "1") +
                           expect_mode(16) + key("down", "1") + expect_mode(32) + key("del", "1");
    for (int i = 0; i < 5; ++i) scenario += key("up", "0.3");
    scenario += expect(31, 3);
    for (int i = 0; i < 7; ++i) scenario += key("down", "0.3");
    scenario += expect(31, 253) + key("ENTER", "1");
    for (int i = 0; i < 6; ++i) scenario += key("down", "0.3");
    scenario += expect_mode(240) + key("del", "1") + key("up", "1", "8") + expect(37, 99) +
                "snapshot wb_temperature.png\n" + key("down", "1", "12") + expect(37, 25) + key("right", "1") +
                key("up", "1", "4") + expect(38, 9) + key("down", "1", "6") + expect(38, 247) + key("menu", "1") +
                key("menu", "2") + expect_mode(16) + expect(31, 0) + expect(37, 55) + expect(38, 0) + "end\n";
    ASSERT_EQ(run(scenario, 120), 0) << err();
    std::vector<std::pair<int, int>> seen = states();
    auto values = std::find(seen.begin(), seen.end(), std::make_pair(int(kTypeStg), 3591));
    ASSERT_NE(values, seen.end()) << "the colour temperature's state";
    EXPECT_NE(std::find(values, seen.end(), std::make_pair(int(kTypeRec), 301)), seen.end()) << "MENU returns to recording";
    // The temperature at its top with the filter beside it, in the value strip.
    expect_golden("wb_temperature.png", "stg_wb_temperature");
}

// A cursor move turns the white balance's list round its middle row: for a few frames after
// DOWN the rows lie between their old and their new places under the fixed cursor bar.
TEST_F(SettingsScreen, TheListTurnsIntoPlaceAfterACursorMove) {
    std::string scenario = open_white_balance() + held_snapshots("down", "turn", 6) + "snapshot turned.png\nend\n";
    ASSERT_EQ(run(scenario), 0) << err();
    EXPECT_TRUE(slid_into_place("turn", 6, "turned.png")) << "no frame of the turn";
}

// The power switch in a settings screen leaves through the stop judgement and the module change
// for the power-off sequence, and the camera suspends.
TEST_F(SettingsScreen, ThePowerSwitchInAScreenPowersTheCameraOff) {
    ASSERT_EQ(run(open_white_balance() + "poweroff\n"), 0) << err();
    std::vector<std::pair<int, int>> seen = states();
    auto first = [&](int type, int state, size_t from) { return first_of(seen, type, state, from); };
    size_t layer = first(kTypeStg, 3331, 0), judge = first(kTypeStg, 3011, layer), change = first(kTypeStg, 3020, judge);
    ASSERT_LT(change, seen.size());
    EXPECT_LT(first(kTypeTop, 182, change), seen.size()) << "the top module runs the power-off";
}

// ISO from the menu's Brightness/Color tab: UP from AUTO wraps to 12800, MENU writes AUTO back.
TEST_F(SettingsScreen, IsoWrapsAndMenuRestoresIt) {
    std::string scenario = "wait mark \"drawsrv\" 10\navwait cmd 2 1 5 6\nwait 1\n" + key("menu", "1", "0.3") +
                           key("right", "0.3") + key("right", "0.3") + key("right", "0.3") + key("ENTER", "1") + key("down", "0.3") +
                           key("ENTER", "2") + key("up", "1") +
                           "testcmd stgsrv getval,0,24\nwait out \"val = 104 \" 5\nsnapshot iso_12800.png\n" +
                           key("menu", "2") + "testcmd stgsrv getval,0,24\nwait out \"val = 0 \" 5\nend\n";
    ASSERT_EQ(run(scenario), 0) << err();
    expect_golden("iso_12800.png", "stg_iso_12800");
}

// The ISO key of a body that has one (key layout 2, backup item 0x1120400), pressed on the
// recording screen.
class SettingsIsoKey : public SettingsScreen {
protected:
    void SetUp() override {
        SettingsScreen::SetUp();
        std::filesystem::create_directories(root_ / "root" / "nv");
        std::ofstream(root_ / "root" / "nv" / "bkup.txt") << "01120400 02\n";
    }
    static std::string from_recording(const std::string& before) {
        return "wait mark \"drawsrv\" 10\navwait cmd 2 1 5 6\n" + before + "wait 1\n" + key("iso", "1");
    }
    size_t count(int type, int state) {
        std::vector<std::pair<int, int>> seen = states();
        return static_cast<size_t>(std::count(seen.begin(), seen.end(), std::make_pair(type, state)));
    }
};

// The centre key of the live view set to the quick function (18) opens the screen of the
// quick function's first slot (ISO) in quick-function mode, whose title bar guides to the
// other slots; RIGHT opens the next one (white balance), again in that mode, its list coming
// in from the right.
TEST_F(SettingsScreen, TheCentreKeyOpensTheQuickFunctionWithItsGuide) {
    std::string scenario = "wait mark \"drawsrv\" 10\navwait cmd 2 1 5 6\nwait 1\n"
                           "testcmd stgsrv setval,0,267,18,d\nwait out \"completed.\" 5\n"
                           "dial LV_OVF_Change off\nwait mark \"-> App Start Comp.\" 5\nwait 2\n" +
                           key("ENTER", "2") + "snapshot quick.png\n" + held_snapshots("right", "jump", 8) +
                           "snapshot quick_next.png\nend\n";
    ASSERT_EQ(run(scenario), 0) << err();
    std::vector<std::pair<int, int>> seen = states();
    auto iso = std::find(seen.begin(), seen.end(), std::make_pair(int(kTypeStg), 3334));
    ASSERT_NE(iso, seen.end()) << "the ISO screen";
    EXPECT_NE(std::find(iso, seen.end(), std::make_pair(int(kTypeStg), 3331)), seen.end()) << "then white balance";
    expect_golden("quick.png", "stg_quick_function");
    expect_golden("quick_next.png", "stg_quick_function_next");
    // The next slot's screen comes in from the right: a frame with its title and the list on its way.
    EXPECT_TRUE(slid_into_place("jump", 8, "quick_next.png")) << "no frame of the slide";
}

// The key opens the ISO list on the stored value (AUTO); MENU returns to recording.
TEST_F(SettingsIsoKey, TheIsoKeyOpensTheIsoScreen) {
    std::string scenario = from_recording("") + "snapshot iso_key.png\n" + key("menu", "2") +
                           "testcmd stgsrv getval,0,24\nwait out \"val = 0 \" 5\nend\n";
    ASSERT_EQ(run(scenario), 0) << err();
    EXPECT_GT(count(kTypeStg, 3333), 0u) << "no ISO screen";
    std::vector<std::pair<int, int>> seen = states();
    auto iso = std::find(seen.begin(), seen.end(), std::make_pair(int(kTypeStg), 3333));
    EXPECT_NE(std::find(iso, seen.end(), std::make_pair(int(kTypeRec), 301)), seen.end()) << "MENU returns to recording";
    expect_golden("iso_key.png", "stg_iso_key");
}

// In Intelligent Auto ISO is disabled: no ISO screen, and the recording screen shows the
// invalid-operation guide of the shooting mode over itself.
TEST_F(SettingsIsoKey, WithIsoDisabledTheKeyShowsTheInvalidGuide) {
    std::string scenario = from_recording("testcmd stgsrv setval,0,180,64,d\nwait out \"completed.\" 5\n") +
                           "snapshot iso_refused.png\nend\n";
    ASSERT_EQ(run(scenario), 0) << err();
    EXPECT_EQ(count(kTypeStg, 3333), 0u) << "the ISO screen opened";
    std::vector<uint32_t> shot;
    uint32_t w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(sim::display_read_png((root_ / "root/iso_refused.png").string(), &shot, &w, &h, &error)) << error;
    ASSERT_EQ(w, 640u);
    constexpr uint32_t kBox = 0x333355, kWhite = 0xffffff;
    EXPECT_EQ(shot[142 * 640 + 82], kBox) << "no guide box";
    EXPECT_EQ(shot[357 * 640 + 557], kBox) << "no guide box";
    int text = 0;
    for (uint32_t y = 180; y < 256; ++y)
        for (uint32_t x = 160; x < 540; ++x) text += shot[y * 640 + x] == kWhite ? 1 : 0;
    EXPECT_GT(text, 200) << "Invalid in this shooting mode.";
}

// The exposure mode from the menu's mode entry: DOWN from Manual (1) wraps to Intelligent Auto
// (64) and turns Grin Trigger off; MENU writes the saved mode back and returns to the menu.
TEST_F(SettingsScreen, ExposureModeWritesTheModeAndMenuReturnsToTheMenu) {
    std::string scenario = "wait mark \"drawsrv\" 10\navwait cmd 2 1 5 6\nwait 1\n" +
                           std::string("testcmd stgsrv setval,0,180,1\nwait out \"completed.\" 5\nwait 1\n") +
                           key("menu", "1", "0.3") + key("ENTER", "2") + key("down", "1") +
                           "testcmd stgsrv getval,0,180\nwait out \"val = 64 \" 5\n"
                           "testcmd stgsrv getval,0,22\nwait out \"val = 1 \" 5\nsnapshot mode_iauto.png\n" +
                           key("menu", "2") + "testcmd stgsrv getval,0,180\nwait out \"val = 1 \" 5\nend\n";
    ASSERT_EQ(run(scenario), 0) << err();
    std::vector<std::pair<int, int>> seen = states();
    auto first = [&](int type, int state, size_t from) { return first_of(seen, type, state, from); };
    size_t layer = first(kTypeStg, 3602, 0), change = first(kTypeStg, 3020, layer);
    EXPECT_LT(layer, seen.size());
    EXPECT_LT(change, seen.size());
    EXPECT_LT(first(kTypeMenu, 501, change), seen.size()) << "MENU returns to the menu";
    // The modes round Intelligent Auto with their marks and its description below them.
    expect_golden("mode_iauto.png", "stg_exposure_mode");
}

// SET in the live view of a mode the tables do not hold (65) opens the exposure mode directly
// from recording (kind 38) on its first row; UP writes the last row's mode (Manual) and turns
// Grin Trigger off, and MENU writes 65 back and returns to recording, not to the menu.
TEST_F(SettingsScreen, ExposureModeFromTheRecordingScreenStartsOnTheFirstRowAndReturnsThere) {
    std::string scenario = "wait mark \"drawsrv\" 10\navwait cmd 2 1 5 6\nwait 1\n"
                           "testcmd stgsrv setval,0,180,65,d\nwait out \"completed.\" 5\n"
                           "dial LV_OVF_Change off\nwait mark \"-> App Start Comp.\" 5\nwait 2\n" +
                           key("ENTER", "2") + "snapshot mode_first.png\n" + key("up", "1") +
                           "testcmd stgsrv getval,0,180\nwait out \"val = 1 \" 5\n"
                           "testcmd stgsrv getval,0,22\nwait out \"val = 1 \" 5\n" +
                           key("menu", "2") + "testcmd stgsrv getval,0,180\nwait out \"val = 65 \" 5\nend\n";
    ASSERT_EQ(run(scenario), 0) << err();
    std::vector<std::pair<int, int>> seen = states();
    auto layer = std::find(seen.begin(), seen.end(), std::make_pair(int(kTypeStg), 3602));
    ASSERT_NE(layer, seen.end());
    EXPECT_NE(std::find(layer, seen.end(), std::make_pair(int(kTypeRec), 301)), seen.end()) << "MENU returns to recording";
    EXPECT_EQ(std::find(layer, seen.end(), std::make_pair(int(kTypeMenu), 501)), seen.end()) << "not to the menu";
    // The first row (Intelligent Auto) under the cursor, as from the menu with that mode.
    expect_golden("mode_first.png", "stg_exposure_mode");
}

// FUNC in the recording screen opens the recording-function menu on drive mode; one click of
// the command dial steps single to continuous in place, DOWN moves to the flash mode and FUNC
// returns to recording with the new drive mode kept.
TEST_F(SettingsScreen, TheFunctionMenuStepsTheDriveModeWithTheDial) {
    std::string scenario = "wait mark \"drawsrv\" 10\navwait cmd 2 1 5 6\nwait 1\n" +
                           std::string("testcmd stgsrv setval,0,180,2\nwait out \"completed.\" 5\n"
                                       "testcmd stgsrv setval,0,3,10\nwait out \"completed.\" 5\nwait 1\n") +
                           key("func", "2") + "snapshot fn_menu.png\ndial command +1\nwait 1\n" +
                           "testcmd stgsrv getval,0,3\nwait out \"val = 32 \" 5\nsnapshot fn_menu_drive.png\n" +
                           key("down", "1") + key("func", "2") +
                           "testcmd stgsrv getval,0,3\nwait out \"val = 32 \" 5\nend\n";
    ASSERT_EQ(run(scenario), 0) << err();
    std::vector<std::pair<int, int>> seen = states();
    auto first = [&](int type, int state, size_t from) { return first_of(seen, type, state, from); };
    size_t layer1 = first(kTypeStg, 3401, 0), layer2 = first(kTypeStg, 3402, layer1);
    size_t change = first(kTypeStg, 3020, layer2);
    EXPECT_LT(layer2, seen.size()) << "the dial opens the value arch";
    EXPECT_LT(first(kTypeRec, 301, change), seen.size()) << "FUNC returns to recording";
    expect_golden("fn_menu.png", "stg_fn_menu");
    expect_golden("fn_menu_drive.png", "stg_fn_menu_drive");
}


// MENU in the function menu opened from recording opens the menu on its top page, drawn as
// MENU in recording draws it, and MENU there goes back to recording.
TEST_F(SettingsScreen, TheFunctionMenusMenuKeyOpensTheMenusTopPage) {
    std::string scenario = "wait mark \"drawsrv\" 10\navwait cmd 2 1 5 6\nwait 1\n" + key("menu", "1", "0.3") +
                           "snapshot menu_from_rec.png\n" + key("menu", "2") + key("func", "2") +
                           key("menu", "2") + "snapshot menu_from_fn.png\n" + key("menu", "2") +
                           "end\n";
    ASSERT_EQ(run(scenario), 0) << err();
    std::vector<std::pair<int, int>> seen = states();
    auto first = [&](int type, int state, size_t from) { return first_of(seen, type, state, from); };
    size_t layer1 = first(kTypeStg, 3401, 0), entry = first(kTypeMenu, 501, layer1);
    ASSERT_LT(entry, seen.size()) << "MENU opens the menu";
    EXPECT_LT(first(kTypeMenu, 556, entry), seen.size()) << "on its top page";
    EXPECT_EQ(first(kTypeMenu, 502, entry), seen.size()) << "not a list";
    EXPECT_LT(first(kTypeRec, 301, entry), seen.size()) << "MENU on the top page returns to recording";
    EXPECT_TRUE(same(picture("menu_from_fn.png"), picture("menu_from_rec.png"), 0, 480));
}

// A settings screen the menu opened that leaves straight for recording (the half press) ends
// the menu's hand-over: FUNC, MENU from recording later opens the menu's top page, not the
// white-balance list the menu had handed over from.
TEST_F(SettingsScreen, ASettingsScreenLeftForRecordingLeavesNoListToReturnTo) {
    std::string scenario = open_white_balance() + key("S1", "2") + key("func", "2") +
                           key("menu", "2") + "end\n";
    ASSERT_EQ(run(scenario), 0) << err();
    std::vector<std::pair<int, int>> seen = states();
    size_t wb = seen.size(), rec = seen.size(), fn = seen.size(), entry = seen.size();
    for (size_t i = 0; i < seen.size(); ++i) {
        if (wb == seen.size() && seen[i].first == kTypeStg) wb = i;
        else if (wb < i && rec == seen.size() && seen[i] == std::make_pair(int(kTypeRec), 301)) rec = i;
        else if (rec < i && fn == seen.size() && seen[i] == std::make_pair(int(kTypeStg), 3401)) fn = i;
        else if (fn < i && entry == seen.size() && seen[i] == std::make_pair(int(kTypeMenu), 501)) entry = i;
    }
    ASSERT_LT(rec, seen.size()) << "the half press leaves the white-balance screen for recording";
    ASSERT_LT(fn, seen.size()) << "FUNC opens the function menu";
    ASSERT_LT(entry, seen.size()) << "MENU there opens the menu";
    bool top = false, list = false;
    for (size_t i = entry; i < seen.size(); ++i) {
        top = top || seen[i] == std::make_pair(int(kTypeMenu), 556);
        list = list || seen[i] == std::make_pair(int(kTypeMenu), 502);
    }
    EXPECT_TRUE(top) << "the top page";
    EXPECT_FALSE(list) << "not the old list";
}

// The keys the application's common table turns into its recording events leave the screen
// they are pressed in: the movie key in the function menu (3903) and AEL in playback (3901),
// both of which were dropped before.
TEST_F(SettingsScreen, TheMovieKeyInTheFunctionMenuAndAelInPlaybackLeaveForRecording) {
    struct Case {
        const char* open;
        const char* press;
        int type, state;  // the screen the key is pressed in
    };
    const Case cases[] = {{"func", "MOVIE", kTypeStg, 3400}, {"play", "AEL", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press);
        std::string scenario = "wait mark \"drawsrv\" 10\navwait cmd 2 1 5 6\nwait 1\n" + key(c.open, "2") +
                               key(c.press, "3") + "end\n";
        ASSERT_EQ(run(scenario), 0) << err();
        std::vector<std::pair<int, int>> seen = states();
        size_t opened = seen.size();
        for (size_t i = 0; i < seen.size() && opened == seen.size(); ++i) {
            if (c.type != 0 ? seen[i] == std::make_pair(c.type, c.state) : seen[i].second == 7100) opened = i;
        }
        ASSERT_LT(opened, seen.size()) << c.open << " opens its screen";
        bool back = false;
        for (size_t i = opened; i < seen.size(); ++i) back = back || seen[i] == std::make_pair(int(kTypeRec), 301);
        EXPECT_TRUE(back) << c.press << " leaves for recording";
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
}

// FUNC reaches the screen it is pressed in once: the recording screen (which opens the
// function menu), the function menu (back to recording), the menu (the function menu over it)
// and playback. The application's event history holds each press once.
TEST_F(SettingsScreen, FuncReachesTheScreenItIsPressedInOnce) {
    std::string scenario = "wait mark \"drawsrv\" 10\navwait cmd 2 1 5 6\nwait 1\n" + key("func", "2") +
                           key("func", "2") + key("menu", "2", "0.3") + key("func", "2") +
                           key("func", "2") + key("play", "3") + key("func", "2") +
                           "testcmd app event\nwait out \"] \" 5\nwait 1\nend\n";
    ASSERT_EQ(run(scenario), 0) << err();
    std::string out = read_file(root_ / "stdout.txt");
    size_t presses = 0;
    for (size_t at = out.find("] 3116\n"); at != std::string::npos; at = out.find("] 3116\n", at + 1)) ++presses;
    EXPECT_EQ(presses, 5u) << out;
    std::vector<std::pair<int, int>> seen = states();
    auto first = [&](int type, int state, size_t from) { return first_of(seen, type, state, from); };
    size_t fn = first(kTypeStg, 3401, 0), rec = first(kTypeRec, 301, fn), menu = first(kTypeMenu, 556, rec);
    size_t fn_over_menu = first(kTypeStg, 3401, menu);
    ASSERT_LT(rec, seen.size()) << "FUNC in the function menu returns to recording";
    ASSERT_LT(menu, seen.size()) << "MENU opens the menu";
    EXPECT_LT(fn_over_menu, seen.size()) << "FUNC in the menu opens the function menu";
}

// The keys and switches the settings screens' tables take, pressed in a settings screen (the
// function menu; the ISO screen on the body with the ISO key, which starts in the live view),
// leave it for recording: AEL, the second AEL key, focus hold and the lens's AF/MF switch were
// dropped before; the LV/OVF switch both ways.
TEST_F(SettingsScreen, TheRecordingKeysTheScreensTakeLeaveForRecording) {
    struct Case {
        const char* what;
        bool iso_body;  // the body with the ISO key; else FUNC opens the function menu
        std::string action;
    };
    const Case cases[] = {
        {"AEL", false, key("AEL", "3")},
        {"focus hold", false, key("FH", "3")},
        {"lens AF/MF switch", false, "dial Lens_AF_MF_CHANGE on\nwait 3\n"},
        {"LV/OVF switch to the live view", false, "dial LV_OVF_Change off\nwait 3\n"},
        {"second AEL key", true, key("VG_AEL", "3")},
        {"LV/OVF switch to the finder", true, "dial LV_OVF_Change on\nwait 3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.iso_body) {
            std::filesystem::create_directories(root_ / "root" / "nv");
            std::ofstream(root_ / "root" / "nv" / "bkup.txt") << "01120400 02\n";
        }
        std::string scenario = "wait mark \"drawsrv\" 10\navwait cmd 2 1 5 6\nwait 1\n" +
                               key(c.iso_body ? "iso" : "func", "2") + c.action + "end\n";
        ASSERT_EQ(run(scenario), 0) << err();
        std::vector<std::pair<int, int>> seen = states();
        auto opened = std::find(seen.begin(), seen.end(), std::make_pair(int(kTypeStg), c.iso_body ? 3333 : 3401));
        ASSERT_NE(opened, seen.end()) << "the settings screen opens";
        EXPECT_NE(std::find(opened, seen.end(), std::make_pair(int(kTypeRec), 301)), seen.end()) << "and is left";
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
}

// The other shooting keys and switches in the function menu and in the menu do what the
// screens' tables bind them to (before, no scene handed them on while those ran): the exposure
// compensation, Tone Lifter, drive and ISO keys open their settings screens; the flash pop-up,
// the AF/MF switch, AEL and focus hold leave for recording.
TEST_F(SettingsScreen, TheShootingKeysInTheFunctionMenuAndTheMenuDoWhatTheirTablesSay) {
    struct Case {
        const char* what;
        bool iso_body;      // the body with the drive and ISO keys
        const char* open;   // the screen's key: func (the function menu) or menu
        std::string action;
        int type, state;    // what follows
    };
    const Case cases[] = {
        {"EV key in the function menu", false, "func", key("exp_bias", "3"), kTypeStg, 3348},
        {"Tone Lifter key in the function menu", false, "func", key("T_LIFT", "3"), kTypeStg, 3360},
        {"flash pop-up in the function menu", false, "func", key("FLASH_POPUP", "3"), kTypeRec, 301},
        {"AF/MF switch in the function menu", false, "func", "dial AF_MF_Change on\nwait 3\n", kTypeRec, 301},
        {"AEL in the menu", false, "menu", key("AEL", "3"), kTypeRec, 301},
        {"focus hold in the menu", false, "menu", key("FH", "3"), kTypeRec, 301},
        {"EV key in the menu", false, "menu", key("exp_bias", "3"), kTypeStg, 3348},
        {"drive key in the menu", true, "menu", key("drive", "3"), kTypeStg, 3357},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.iso_body) {
            std::filesystem::create_directories(root_ / "root" / "nv");
            std::ofstream(root_ / "root" / "nv" / "bkup.txt") << "01120400 02\n";
        }
        std::string scenario = "wait mark \"drawsrv\" 10\navwait cmd 2 1 5 6\nwait 1\n" + key(c.open, "2", "0.3") +
                               c.action + "end\n";
        ASSERT_EQ(run(scenario), 0) << err();
        std::vector<std::pair<int, int>> seen = states();
        auto opened = std::find(seen.begin(), seen.end(),
                                std::string(c.open) == "func" ? std::make_pair(int(kTypeStg), 3401)
                                                              : std::make_pair(int(kTypeMenu), 556));
        ASSERT_NE(opened, seen.end()) << c.open << " opens its screen";
        EXPECT_NE(std::find(opened, seen.end(), std::make_pair(c.type, c.state)), seen.end());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
}

// The drive mode from the menu's camera tab: the self-timer with its delays at the second depth;
// MENU there writes only the delay back and stays, a second MENU leaves.
TEST_F(SettingsScreen, TheDriveModeOpensTheSelfTimersDelays) {
    std::string scenario = "wait mark \"drawsrv\" 10\navwait cmd 2 1 5 6\nwait 1\n" +
                           std::string("testcmd stgsrv setval,0,180,2\nwait out \"completed.\" 5\n"
                                       "testcmd stgsrv setval,0,3,10\nwait out \"completed.\" 5\nwait 1\n") +
                           key("menu", "1", "0.3") + key("right", "0.3") + key("ENTER", "1") + key("ENTER", "2") +
                           key("down", "0.3") + key("down", "1") + "snapshot drive_self.png\n" + key("del", "1") +
                           key("down", "1") + "snapshot drive_delay.png\n" +
                           "testcmd stgsrv getval,0,3\nwait out \"val = 80 \" 5\n" + key("menu", "1") +
                           key("menu", "2") + "testcmd stgsrv getval,0,3\nwait out \"val = 16 \" 5\nend\n";
    ASSERT_EQ(run(scenario), 0) << err();
    std::vector<std::pair<int, int>> seen = states();
    EXPECT_NE(std::find(seen.begin(), seen.end(), std::make_pair(int(kTypeStg), 3358)), seen.end());
    expect_golden("drive_self.png", "stg_drive_self");
    expect_golden("drive_delay.png", "stg_drive_delay");
}

// The Mood style from the Brightness/Color tab: DEL opens the adjustments of the style, UP
// raises its contrast.
TEST_F(SettingsScreen, TheMoodStyleAdjustsTheContrastOfTheStyle) {
    std::string scenario = "wait mark \"drawsrv\" 10\navwait cmd 2 1 5 6\nwait 1\n" +
                           std::string("testcmd stgsrv setval,0,180,2\nwait out \"completed.\" 5\nwait 1\n") +
                           key("menu", "1", "0.3") + key("right", "0.3") + key("right", "0.3") + key("right", "0.3") +
                           key("ENTER", "1");
    for (int i = 0; i < 6; ++i) scenario += key("down", "0.3");
    scenario += key("ENTER", "2") + key("down", "1") + key("del", "1") + key("up", "1") +
                "snapshot mood_adjust.png\ntestcmd stgsrv getval,0,70\nwait out \"val = 1 \" 5\n" +
                key("menu", "1") + key("menu", "2") + "testcmd stgsrv getval,0,70\nwait out \"val = 0 \" 5\nend\n";
    ASSERT_EQ(run(scenario), 0) << err();
    expect_golden("mood_adjust.png", "stg_mood_adjust");
}

// LCD Brightness from the Setup tab: SET, Manual in the mode select and SET open the manual
// state on the level row; LEFT writes the darker level -1 (stored as its byte) and the scale's
// marker moves one cell to the left; MENU in the mode select writes nothing.
TEST_F(SettingsScreen, TheBrightnessLevelScaleMovesWithEachWrittenLevel) {
    std::string down;
    for (int i = 0; i < 29; ++i) down += key("down", "0.2", "0.1");
    std::string scenario = "wait mark \"drawsrv\" 10\navwait cmd 2 1 5 6\nwait 1\n" + key("menu", "1", "0.3");
    for (int i = 0; i < 5; ++i) scenario += key("right", "0.2", "0.1");
    scenario += key("ENTER", "1") + down + key("ENTER", "2") + key("ENTER", "1") + key("down", "0.3") +
                key("ENTER", "1") + key("left", "0.3") + "snapshot bright_manual.png\n" +
                "testcmd stgsrv getval,0,156\nwait out \"val = 255 \" 5\n" + key("up", "0.3") + key("ENTER", "1") +
                key("up", "0.3") + key("menu", "0.3") + "testcmd stgsrv getval,0,155\nwait out \"val = 2 \" 5\nend\n";
    ASSERT_EQ(run(scenario), 0) << err();
    std::vector<std::pair<int, int>> seen = states();
    EXPECT_NE(std::find(seen.begin(), seen.end(), std::make_pair(int(kTypeStg), 3379)), seen.end())
        << "the manual state";
    expect_golden("bright_manual.png", "stg_bright_manual");
}

// A level of 3 in the backup store (outside -2..+2) shows and edits as 0: the Manual state's
// scale has its marker in the middle, and LEFT on the level row writes -1.
TEST_F(SettingsScreen, AStoredBrightnessLevelOfThreeShowsAsZero) {
    std::filesystem::create_directories(root_ / "root/nv");
    // LCD_BRIGHTNESS Manual and LCD_BRIGHTNESS_LEVEL 3, both slots.
    std::ofstream(root_ / "root/nv/bkup.txt") << "0210b400 02\n0211b400 02\n0210b500 03\n0211b500 03\n";
    std::string scenario = "wait mark \"drawsrv\" 10\navwait cmd 2 1 5 6\n"
                           "testcmd stgsrv getval,0,156\nwait out \"val = 3 \" 5\nwait 1\n" +
                           key("menu", "1", "0.3");
    for (int i = 0; i < 5; ++i) scenario += key("right", "0.2", "0.1");
    scenario += key("ENTER", "1");
    for (int i = 0; i < 29; ++i) scenario += key("down", "0.2", "0.1");
    scenario += key("ENTER", "2") + "snapshot bright_zero.png\n" + key("down", "0.3") + key("left", "0.3") +
                "testcmd stgsrv getval,0,156\nwait out \"val = 255 \" 5\nend\n";
    ASSERT_EQ(run(scenario), 0) << err();
    expect_golden("bright_zero.png", "stg_bright_zero");
}

// Sunny Weather takes the monitor's level of its own: the level in use (slot 0) reads 3 while
// it is chosen, the level the person set in Manual (slot 1, here -1) stays, and Manual chosen
// again uses that level once more (the screen's scale on -1, LEFT then writes -2 to both
// slots). The backup store holds the Manual level after the power switch.
TEST_F(SettingsScreen, SunnyWeatherKeepsTheManualLevelForManual) {
    std::filesystem::create_directories(root_ / "root/nv");
    // LCD_BRIGHTNESS Manual and LCD_BRIGHTNESS_LEVEL -1, both slots.
    std::ofstream(root_ / "root/nv/bkup.txt") << "0210b400 02\n0211b400 02\n0210b500 ff\n0211b500 ff\n";
    auto level = [](int slot, int value) {
        return "testcmd stgsrv getval," + std::to_string(slot) + ",156\nwait out \"val = " + std::to_string(value) + " \" 5\n";
    };
    std::string scenario = "wait mark \"drawsrv\" 10\navwait cmd 2 1 5 6\nwait 1\n" + key("menu", "1", "0.3");
    for (int i = 0; i < 5; ++i) scenario += key("right", "0.2", "0.1");
    scenario += key("ENTER", "1");
    for (int i = 0; i < 29; ++i) scenario += key("down", "0.2", "0.1");
    // Manual's state: SET opens the mode select on Manual, DOWN and SET choose Sunny Weather.
    scenario += key("ENTER", "2") + key("ENTER", "1") + key("down", "0.3") + key("ENTER", "1") +
                "testcmd stgsrv getval,0,155\nwait out \"val = 3 \" 5\n" + level(0, 3) + level(1, 255) +
                // Back to Manual: SET, UP, SET; the level row takes LEFT.
                key("ENTER", "1") + key("up", "0.3") + key("ENTER", "1") + level(0, 255) + level(1, 255) +
                "snapshot bright_back.png\n" + key("left", "0.3") + level(0, 254) + level(1, 254) + key("menu", "1") +
                "poweroff\n";
    ASSERT_EQ(run(scenario), 0) << err();
    const std::string store = read_file(root_ / "root/nv/bkup.txt");
    EXPECT_NE(store.find("0210b500 fe"), std::string::npos) << store;
    EXPECT_NE(store.find("0211b500 fe"), std::string::npos) << store;
}

// The delete and protect-release screens, opened from the playback menu over a card of one
// folder of pictures.
class SettingsAllImages : public SettingsScreen {
protected:
    std::string card() { return (root_ / "root/media/card.img").string(); }
    std::string on_card(int n) {
        char name[48];
        std::snprintf(name, sizeof name, "::DCIM/100VXDCF/DSC%05d.JPG", n);
        return name;
    }
    bool on_card_exists(int n) { return sh("mdir -b -i " + card() + " " + on_card(n) + " >/dev/null 2>&1") == 0; }
    // A FAT32 card with `count` small grey pictures in folder 100 and the auto power off off.
    void make_card(int count) {
        std::filesystem::create_directories(root_ / "root/media");
        std::filesystem::create_directories(root_ / "root/nv");
        std::ofstream(root_ / "root/nv/bkup.txt") << "0110f000 401f0000\n0110d200 70170000\n00115000 00\n";
        ASSERT_EQ(sh("mkfs.fat -C -F 32 " + card() + " 262144 >/dev/null 2>&1"), 0);
        ASSERT_EQ(sh("mmd -i " + card() + " ::DCIM ::DCIM/100VXDCF"), 0);
        std::string ppm = (root_ / "p.ppm").string(), jpg = (root_ / "p.jpg").string();
        {
            std::ofstream out(ppm, std::ios::binary);
            out << "P6\n64 48\n255\n" << std::string(64 * 48 * 3, '\x80');
        }
        ASSERT_EQ(sh("cjpeg -quality 90 " + ppm + " >" + jpg), 0);
        for (int n = 1; n <= count; ++n) ASSERT_EQ(sh("mcopy -i " + card() + " " + jpg + " " + on_card(n)), 0);
    }
    // Playback, its menu on the playback tab, `down` rows down and SET: a screen of the tab.
    static std::string open_from_play_menu(int down) {
        std::string s = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 2\n" + key("play", "2") +
                        key("menu", "1", "0.3") + key("ENTER", "1");
        for (int i = 0; i < down; ++i) s += key("down", "0.3");
        return s + key("ENTER", "2");
    }
    std::vector<std::pair<int, int>>::size_type first(const std::vector<std::pair<int, int>>& seen, int type, int state,
                                                      size_t from = 0) {
        for (size_t i = from; i < seen.size(); ++i)
            if (seen[i] == std::make_pair(type, state)) return i;
        return seen.size();
    }
    void SetUp() override {
        SettingsScreen::SetUp();
        for (const char* tool : {"mkfs.fat", "mcopy", "mdir", "mattrib", "cjpeg", "fsck.fat"})
            if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    static constexpr int kTypePlay = 10;
};

// ALL, and the question's DEL (its Enter key): the progress bar, every picture of the folder gone, a
// card fsck finds clean, and playback next.
TEST_F(SettingsAllImages, DeleteAllInTheFolderEmptiesItAndReturnsToPlayback) {
    make_card(4);
    std::string scenario = open_from_play_menu(0) + "snapshot del_items.png\n" + key("down", "1") +
                           "snapshot del_all.png\n" + key("ENTER", "1") + "snapshot del_ask.png\n" +
                           key("del", "0.1") + "snapshot del_progress.png\nwait 3\nend\n";
    ASSERT_EQ(run(scenario), 0) << err();
    for (int n = 1; n <= 4; ++n) EXPECT_FALSE(on_card_exists(n)) << n;
    EXPECT_EQ(sh("fsck.fat -n " + card() + " >/dev/null 2>&1"), 0);
    std::vector<std::pair<int, int>> seen = states();
    size_t layer = first(seen, kTypeStg, 3502), ask = first(seen, kTypeStg, 3504, layer);
    size_t progress = first(seen, kTypeStg, 3506, ask), change = first(seen, kTypeStg, 3020, progress);
    ASSERT_LT(change, seen.size()) << "the screen ran to its change";
    bool play_after = false;
    for (size_t i = change; i < seen.size(); ++i) play_after = play_after || seen[i].first == kTypePlay;
    EXPECT_TRUE(play_after) << "playback follows";
    expect_golden("del_all.png", "stg_del_all");
    expect_golden("del_ask.png", "stg_del_ask");
    // The question's icon is a mark on its light plate, not a dark block filling it.
    std::vector<uint32_t> ask_shot = picture("del_ask.png");
    size_t dark = 0, all = 0;
    for (uint32_t y = 198; y < 238; ++y)
        for (uint32_t x = 100; x < 140; ++x, ++all) {
            uint32_t p = ask_shot[y * 640 + x];
            dark += ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) < 3 * 0x60;
        }
    EXPECT_GT(dark, 0u);
    EXPECT_LT(dark * 4, all) << dark << " of " << all << " dark";
}

// The power switch while the folder is deleted: the screen waits for the file server and then
// powers the camera off.
TEST_F(SettingsAllImages, ThePowerSwitchDuringTheDeleteWaitsForTheFileServerAndPowersOff) {
    make_card(40);
    std::string scenario = open_from_play_menu(0) + key("down", "1") + key("ENTER", "1") +
                           key("del", "", "0.1") + "poweroff\n";
    ASSERT_EQ(run(scenario), 0) << err();
    for (int n = 1; n <= 40; ++n) EXPECT_FALSE(on_card_exists(n)) << n;
    EXPECT_EQ(sh("fsck.fat -n " + card() + " >/dev/null 2>&1"), 0);
    std::vector<std::pair<int, int>> seen = states();
    size_t progress = first(seen, kTypeStg, 3506), cancel = first(seen, kTypeStg, 3507, progress);
    size_t change = first(seen, kTypeStg, 3020, cancel);
    ASSERT_LT(change, seen.size()) << "the cancel state waits, then the change";
    EXPECT_LT(first(seen, kTypeTop, 182, change), seen.size()) << "the top module runs the power-off";
}

// The protect release of all images: the read-only attributes are cleared.
TEST_F(SettingsAllImages, ReleasingAllProtectionsClearsTheReadOnlyAttributes) {
    make_card(3);
    for (int n = 1; n <= 3; ++n) ASSERT_EQ(sh("mattrib -i " + card() + " +r " + on_card(n)), 0);
    std::string scenario = open_from_play_menu(7) + key("down", "1") + "snapshot protect_all.png\n" +
                           key("ENTER", "1") + key("del", "3") + "end\n";
    ASSERT_EQ(run(scenario), 0) << err();
    std::string listing = (root_ / "attr.txt").string();
    ASSERT_EQ(sh("mattrib -i " + card() + " ::DCIM/100VXDCF/* >" + listing), 0);
    std::string attrs = read_file(listing);
    EXPECT_EQ(attrs.find(" R "), std::string::npos) << attrs;
    for (int n = 1; n <= 3; ++n) EXPECT_TRUE(on_card_exists(n)) << n;
    std::vector<std::pair<int, int>> seen = states();
    EXPECT_LT(first(seen, kTypeStg, 3516), seen.size()) << "the progress state ran";
    expect_golden("protect_all.png", "stg_protect_all");
}

// The slideshow settings from the playback menu: the interval's list open on the panel.
TEST_F(SettingsAllImages, TheSlideshowScreenShowsItsInterval) {
    make_card(2);
    std::string scenario = open_from_play_menu(1) + key("down", "1") + key("ENTER", "1") +
                           key("down", "1") + "snapshot slideshow.png\nend\n";
    ASSERT_EQ(run(scenario), 0) << err();
    expect_golden("slideshow.png", "stg_slideshow_interval");
}

// Settings set on the screens are the user's: they come back at the next start, as the store
// brings the user's values back over the effective ones (the screens wrote the effective value
// alone, and a restart undid it). The date format (M-D-Y) on the date screen, the monitor's
// manual brightness +2, and the slideshow's 5 s interval (written when DEL starts the show),
// then a power cycle: each reads back from both slots of the store, and each screen opens on
// the next run as it showed once set (and not as it showed before).
TEST_F(SettingsAllImages, TheSettingsSetOnTheScreensAreKeptAcrossARestart) {
    make_card(2);
    auto keys = [](const char* name, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) out += key(name, "0.2", "0.1");
        return out;
    };
    std::string set = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 2\n" + key("menu", "1", "0.3") +
                      keys("right", 5) + key("ENTER", "1") + keys("down", 25) + key("ENTER", "2") +
                      "snapshot date_first.png\n" + key("left", "0.3") + key("up", "0.3") + key("ENTER", "1") +
                      key("ENTER", "1") + key("ENTER", "2") + "snapshot date_set.png\n" +
                      key("menu", "1") + keys("down", 4) + key("ENTER", "2") + "snapshot bright_first.png\n" +
                      key("ENTER", "1") + key("down", "0.3") + key("ENTER", "1") + key("right", "0.3") + key("right", "0.3") +
                      key("menu", "1") + key("ENTER", "2") + "snapshot bright_set.png\n" +
                      key("menu", "1") + key("menu", "1") + key("left", "0.3") + key("ENTER", "1") +
                      key("down", "0.3") + key("ENTER", "2") + key("down", "1") + "snapshot slide_first.png\n" +
                      key("ENTER", "1") + key("down", "0.3") + key("down", "0.3") + key("ENTER", "1") +
                      "snapshot slide_set.png\n" + key("del", "2") + "poweroff\n";
    ASSERT_EQ(run(set), 0) << err();
    // The menu opens where it was left (the Playback tab, on Slide Show), the Setup tab's list
    // where it was left (on LCD Brightness).
    std::string next = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 2\n";
    for (int id : {163, 155, 156, 149}) {
        for (int slot : {0, 1}) {
            next += "testcmd stgsrv getval," + std::to_string(slot) + "," + std::to_string(id) + "\nwait 0.3\n";
        }
    }
    next += key("menu", "1", "0.3") + key("ENTER", "1") + key("ENTER", "2") + key("down", "1") +
            "snapshot slide_next.png\n" + key("menu", "1") + key("menu", "1") + key("right", "0.3") +
            key("ENTER", "1") + key("ENTER", "2") + "snapshot bright_next.png\n" + key("menu", "1") +
            keys("up", 4) + key("ENTER", "2") + "snapshot date_next.png\nend\n";
    ASSERT_EQ(run(next), 0) << err();
    struct Kept {
        int id;
        int value;
    };
    const std::string out = read_file(root_ / "stdout.txt");
    for (const Kept& k : {Kept{163, 2}, Kept{155, 2}, Kept{156, 2}, Kept{149, 5}}) {
        for (int slot : {0, 1}) {
            std::string line = "area =" + std::to_string(slot) + ", ID =" + std::to_string(k.id) + " (";
            size_t at = out.find(line);
            ASSERT_NE(at, std::string::npos) << line << "\n" << out;
            size_t value = out.find("--> val = ", at);
            ASSERT_NE(value, std::string::npos) << out;
            EXPECT_EQ(std::atoi(out.c_str() + value + 10), k.value) << "setting " << k.id << ", slot " << slot;
        }
    }
    for (const char* screen : {"date", "bright", "slide"}) {
        SCOPED_TRACE(screen);
        std::vector<uint32_t> first = picture(std::string(screen) + "_first.png");
        std::vector<uint32_t> set_shot = picture(std::string(screen) + "_set.png");
        std::vector<uint32_t> next_shot = picture(std::string(screen) + "_next.png");
        EXPECT_TRUE(next_shot == set_shot) << "the screen as set";
        EXPECT_FALSE(next_shot == first) << "not as it was before";
    }
}

// The image index from the playback menu: "12 Images" and SET opens the playback index.
TEST_F(SettingsAllImages, TheIndexScreenOpensThePlaybackIndex) {
    make_card(2);
    std::string scenario = open_from_play_menu(3) + key("down", "1") + "snapshot index.png\n" +
                           key("ENTER", "3") + "end\n";
    ASSERT_EQ(run(scenario), 0) << err();
    std::vector<std::pair<int, int>> seen = states();
    size_t layer = first(seen, kTypeStg, 3542), change = first(seen, kTypeStg, 3020, layer);
    ASSERT_LT(change, seen.size());
    bool play_after = false;
    for (size_t i = change; i < seen.size(); ++i) play_after = play_after || seen[i].first == kTypePlay;
    EXPECT_TRUE(play_after) << "SET opens the playback index";
    expect_golden("index.png", "stg_index_twelve");
}

// Still/Movie Select from the playback menu: with recording under way (the event console's
// application action bit 0) SET on "Movie" shows dialog 3586 and SET goes back to the list;
// once recording has ended SET writes PLAYMODE 2 and returns to playback.
TEST_F(SettingsAllImages, TheViewChangeRefusesMoviesWhileRecording) {
    make_card(2);
    std::string scenario = open_from_play_menu(2) + "testcmd evntsrv ActChg,1,1\nwait 0.5\n" + key("down", "0.3") +
                           key("ENTER", "1") + "snapshot view_refused.png\n" + key("ENTER", "1") +
                           "testcmd stgsrv getval,0,207\nwait out \"val = 1 \" 5\n"
                           "testcmd evntsrv ActChg,1,0\nwait 0.5\n" + key("ENTER", "2") +
                           "testcmd stgsrv getval,0,207\nwait out \"val = 2 \" 5\nend\n";
    ASSERT_EQ(run(scenario), 0) << err();
    std::vector<std::pair<int, int>> seen = states();
    size_t refused = first(seen, kTypeStg, 3573), back = first(seen, kTypeStg, 3572, refused);
    ASSERT_LT(back, seen.size()) << "the error dialog's state, then the list again";
    size_t change = first(seen, kTypeStg, 3020, back);
    ASSERT_LT(change, seen.size());
    bool play_after = false;
    for (size_t i = change; i < seen.size(); ++i) play_after = play_after || seen[i].first == kTypePlay;
    EXPECT_TRUE(play_after) << "SET returns to playback";
    expect_golden("view_refused.png", "stg_view_refused");
}

}  // namespace

}  // namespace settings_screen_test
