// The tabbed menu on camera_main, driven by the keys: the menu's states as the application
// log records them and the settings the menu writes.
#include <string>
#include <vector>

#include "main/tests/camera_run.h"

namespace {

constexpr uint8_t kTypeMenu = 8;
constexpr uint8_t kTypeDialog = 6;
constexpr uint32_t kSettingTopCursor = 268;  // the top page's entry + 1, written on ENTER

class Menu : public CameraRun {
protected:
    // The states of one application type, in the order they were entered.
    std::vector<int> states(uint8_t type) {
        std::vector<int> out;
        for (const posix::BlogRecord& r : blog("app"))
            if (r.bytes.size() >= 3 && r.bytes[0] == type) out.push_back(r.bytes[1] | r.bytes[2] << 8);
        return out;
    }
    // The last value a setting was given (the start writes the defaults first); -1 none.
    int written(uint32_t setting) {
        std::vector<int> all = values(setting);
        return all.empty() ? -1 : all.back();
    }
    std::vector<int> values(uint32_t setting) {
        std::vector<int> out;
        for (const posix::BlogRecord& r : blog("stg")) {
            const std::vector<uint8_t>& b = r.bytes;
            if (b.size() >= 6 && (b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24) == setting) out.push_back(b[5]);
        }
        return out;
    }
    static std::string key(const char* name) {
        return std::string("press ") + name + "\nwait 0.2\nrelease " + name + "\nwait 0.5\n";
    }
};

constexpr const char* kOpenMenu = "wait mark \"drawsrv\" 10\n"
                                  "avwait cmd 2 1 5 6\n"
                                  "wait 1\n"
                                  "press menu\nwait 0.3\nrelease menu\nwait 1\n";

TEST_F(Menu, TheMenuKeyOpensTheTopPageAndEnterOnTheCameraEntryOpensItsList) {
    ASSERT_EQ(run(std::string(kOpenMenu) + key("right") + key("ENTER") + "end\n"), 0) << err();
    EXPECT_EQ(states(kTypeMenu), (std::vector<int>{501, 556, 502}));
    EXPECT_EQ(written(kSettingTopCursor), 2);  // the camera entry, position 1
}

TEST_F(Menu, MenuClimbsBackUpTheLayersAndLeavesForRecording) {
    ASSERT_EQ(run(std::string(kOpenMenu) + key("right") + key("right") + key("ENTER") + key("ENTER") + key("menu") +
                  key("menu") + key("menu") + "wait 1\nend\n"),
              0)
        << err();
    EXPECT_EQ(states(kTypeMenu), (std::vector<int>{501, 556, 502, 503, 502, 556}));
    std::vector<int> top = states(1);
    ASSERT_FALSE(top.empty());
    EXPECT_EQ(top.back(), 131);  // the recording screen
}

TEST_F(Menu, ASecondDialStepWithinAHundredMillisecondsIsIgnored) {
    ASSERT_EQ(run(std::string(kOpenMenu) +
                  "dial command +1\nwait 0.05\ndial command +2\nwait 0.5\n"  // the second is ignored
                  "dial command +3\nwait 0.5\n" + key("ENTER") + "end\n"),
              0)
        << err();
    EXPECT_EQ(written(kSettingTopCursor), 3);  // two steps: the size entry
}

TEST_F(Menu, DownOnTheLastItemWrapsPastTheHeaderToTheFirstItem) {
    // The Image Size list begins with a header: up from its first item goes to the last, down
    // from there wraps over the header onto the image size, whose values ENTER opens.
    ASSERT_EQ(run(std::string(kOpenMenu) + key("right") + key("right") + key("ENTER") + key("up") + key("down") +
                  key("ENTER") + key("down") + key("ENTER") + "end\n"),
              0)
        << err();
    EXPECT_EQ(states(kTypeMenu), (std::vector<int>{501, 556, 502, 503, 502}));
    EXPECT_EQ(written(106), 22);  // IMAGE_SIZE: the second value, M of 3:2
}

TEST_F(Menu, EnterOnAGrayedItemShowsTheGuideAndOpensNothing) {
    // Without a card the playback list's items are grayed.
    ASSERT_EQ(run(std::string(kOpenMenu) + key("right") + key("right") + key("right") + key("right") + key("ENTER") +
                  key("ENTER") + "end\n"),
              0)
        << err();
    EXPECT_EQ(states(kTypeMenu), (std::vector<int>{501, 556, 502}));
    std::vector<int> dialog = states(kTypeDialog);
    EXPECT_FALSE(dialog.empty());  // the invalid-operation guide's dialog states
}

// The walk of the README runs as written and keeps a picture of each page.
TEST_F(Menu, TheMenuWalkScenarioRunsAndKeepsEachPage) {
    std::string walk = read_file(camera_test_built(CAMERA_MENU_WALK_PATH));
    ASSERT_FALSE(walk.empty());
    ASSERT_EQ(run(walk), 0) << err();
    EXPECT_EQ(states(kTypeMenu), (std::vector<int>{501, 556, 502, 503, 502, 556}));
    for (const char* p : {"menu_top.png", "menu_size_list.png", "menu_size_values.png", "menu_top_again.png"})
        EXPECT_TRUE(std::filesystem::exists(root_ / "root" / p)) << p;
}

}  // namespace
