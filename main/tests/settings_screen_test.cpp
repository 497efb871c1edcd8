// The settings screens on camera_main: the white-balance screen opened from the menu writes
// each move to the settings store at once, and MENU writes the backup back and returns to
// recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "main/tests/camera_run.h"

namespace {

constexpr uint8_t kTypeStg = 21, kTypeRec = 15, kTypeMenu = 8;

class SettingsScreen : public CameraRun {
protected:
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

// UP on "Auto WB" wraps to "Custom Setup" (160), DOWN twice reaches "Daylight" (32), and MENU
// restores "Auto WB" (16) and returns to recording.
TEST_F(SettingsScreen, WhiteBalanceWritesEveryMoveAndMenuRestoresIt) {
    std::string scenario = open_white_balance() + key("up", "0.2", "1") + expect_mode(160) + key("down") +
                           key("down", "0.2", "1") + expect_mode(32) + key("menu", "0.2", "2") + expect_mode(16) +
                           "end\n";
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

}  // namespace
