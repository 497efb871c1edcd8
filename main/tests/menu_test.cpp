// The tabbed menu on camera_main, driven by the keys: the menu's states as the application
// log records them and the settings the menu writes.
#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "main/tests/camera_run.h"
#include "main/tests/golden_check.h"
#include "sim/display/display.h"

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
    // Whether a menu state was entered after the repair screen's leave (state 1402).
    bool menu_after_repair() {
        uint64_t left = 0, menu = 0;
        for (const posix::BlogRecord& r : blog("app")) {
            if (r.bytes.size() < 3) continue;
            int state = r.bytes[1] | r.bytes[2] << 8;
            if (r.bytes[0] == 35 && state == 1402) left = r.microseconds;
            if (r.bytes[0] == kTypeMenu && left != 0) menu = r.microseconds;
        }
        return left != 0 && menu >= left;
    }
};

std::string open_menu() {
    return "wait mark \"drawsrv\" 10\n"
           "avwait cmd 2 1 5 6\n"
           "wait 1\n" +
           CameraRun::key("menu", "1", "0.3");
}

TEST_F(Menu, TheMenuKeyOpensTheTopPageAndEnterOnTheCameraEntryOpensItsList) {
    ASSERT_EQ(run(open_menu() + key("right") + key("ENTER") + "end\n"), 0) << err();
    EXPECT_EQ(states(kTypeMenu), (std::vector<int>{501, 556, 502}));
    EXPECT_EQ(written(kSettingTopCursor), 2);  // the camera entry, position 1
}

TEST_F(Menu, MenuClimbsBackUpTheLayersAndLeavesForRecording) {
    ASSERT_EQ(run(open_menu() + key("right") + key("right") + key("ENTER") + key("ENTER") + key("menu") +
                  key("menu") + key("menu") + "wait 1\nend\n"),
              0)
        << err();
    EXPECT_EQ(states(kTypeMenu), (std::vector<int>{501, 556, 502, 503, 502, 556}));
    std::vector<int> top = states(1);
    ASSERT_FALSE(top.empty());
    EXPECT_EQ(top.back(), 131);  // the recording screen
}

// The half press leaves the menu for recording from its top page and from a tab's list.
TEST_F(Menu, TheHalfPressLeavesTheMenuForRecordingFromTheTopPageAndFromAList) {
    ASSERT_EQ(run(open_menu() + key("S1") + "wait 1\n" + key("menu") + "wait 0.5\n" + key("right") +
                  key("ENTER") + key("S1") + "wait 1\nend\n"),
              0)
        << err();
    EXPECT_EQ(states(kTypeMenu), (std::vector<int>{501, 556, 501, 556, 502}));
    std::vector<int> top = states(1);
    EXPECT_EQ(std::count(top.begin(), top.end(), 131), 3) << "recording at the start and after each half press";
    ASSERT_FALSE(top.empty());
    EXPECT_EQ(top.back(), 131);
}

TEST_F(Menu, ASecondDialStepWithinAHundredMillisecondsIsIgnored) {
    ASSERT_EQ(run(open_menu() +
                  "dial command +1\nwait 0.05\ndial command +2\nwait 0.5\n"  // the second is ignored
                  "dial command +3\nwait 0.5\n" + key("ENTER") + "end\n"),
              0)
        << err();
    EXPECT_EQ(written(kSettingTopCursor), 3);  // two steps: the size entry
}

TEST_F(Menu, DownOnTheLastItemWrapsPastTheHeaderToTheFirstItem) {
    // The Image Size list begins with a header: up from its first item goes to the last, down
    // from there wraps over the header onto the image size, whose values ENTER opens.
    ASSERT_EQ(run(open_menu() + key("right") + key("right") + key("ENTER") + key("up") + key("down") +
                  key("ENTER") + key("down") + key("ENTER") + "end\n"),
              0)
        << err();
    EXPECT_EQ(states(kTypeMenu), (std::vector<int>{501, 556, 502, 503, 502}));
    EXPECT_EQ(written(106), 22);  // IMAGE_SIZE: the second value, M of 3:2
}

TEST_F(Menu, EnterOnAGrayedItemShowsTheGuideAndOpensNothing) {
    // Without a card the playback list's items are grayed.
    ASSERT_EQ(run(open_menu() + key("right") + key("right") + key("right") + key("right") + key("ENTER") +
                  key("ENTER") + "end\n"),
              0)
        << err();
    EXPECT_EQ(states(kTypeMenu), (std::vector<int>{501, 556, 502}));
    std::vector<int> dialog = states(kTypeDialog);
    EXPECT_FALSE(dialog.empty());  // the invalid-operation guide's dialog states
}

// In a manual mode the centre soft key is given the quick function, which makes the quick-
// function slots choosable; the first slot is given white balance. The store gets the codes
// the recording screens read (18 quick function; 22 white balance).
TEST_F(Menu, TheCentreKeyAndAQuickFunctionSlotAreChosenInTheSetupList) {
    std::string downs;
    for (int i = 0; i < 18; ++i) downs += key("down");  // from the first item to the centre key's
    ASSERT_EQ(run(std::string("dial mode 3\n") + open_menu() + key("right") + key("right") + key("right") + key("right") + key("right") + key("ENTER") + downs +
                  key("ENTER") + key("down") + key("ENTER") +  // the centre key: quick function
                  key("down") + key("ENTER") + key("down") + key("ENTER") + "end\n"),  // slot 1: white balance
              0)
        << err();
    EXPECT_EQ(states(kTypeMenu), (std::vector<int>{501, 556, 502, 503, 502, 503, 502}));
    EXPECT_EQ(written(267), 18);  // SKCENTER_CUSTOMFUNCTION
    EXPECT_EQ(written(263), 22);  // QUICKFUNCTION1
}

// The menu's trace in the event log (kind 10): each item operation's entry has its exit under
// the same name, and entering a list leaves its messages (the remembered cursor's checks).
TEST_F(Menu, TheMenuTraceInTheEventLogPairsEveryEntryWithItsExit) {
    ASSERT_EQ(run(open_menu() + key("right") + key("ENTER") + "end\n"), 0) << err();
    ASSERT_EQ(states(kTypeMenu), (std::vector<int>{501, 556, 502}));
    auto word = [](const std::vector<uint8_t>& b, size_t at) {
        return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
    };
    std::vector<uint32_t> open;  // the names of the operations not yet left
    int entries = 0, messages = 0;
    for (const posix::BlogRecord& r : blog("event")) {
        const std::vector<uint8_t>& b = r.bytes;
        if (b.size() < 15 || b[0] != 1 || (b[1] | b[2] << 8) != 10) continue;
        uint32_t code = word(b, 3), name = word(b, 7);
        if (code == 0x10000) {
            open.push_back(name);
            ++entries;
        } else if (code == 0x20000) {
            ASSERT_FALSE(open.empty()) << "an exit without its entry";
            EXPECT_EQ(open.back(), name) << "exits in the reverse order of the entries";
            open.pop_back();
        } else {
            EXPECT_LT(code, 0x10000u) << "a message's source line";
            ++messages;
        }
    }
    EXPECT_TRUE(open.empty());
    EXPECT_GT(entries, 10);
    EXPECT_GE(messages, 2);  // at least the layer-1 entry's
}

// Colours of the menu scene as the panel shows them (RGBA4444: each nibble x 17).
constexpr uint32_t kOrange = 0xEE7711;      // the cursor, a focused entry, the tab icon's entry
constexpr uint32_t kEntry = 0x334455;       // a top-page entry
constexpr uint32_t kNoEntry = 0x112233;     // a top-page cell without an entry
constexpr uint32_t kScreen = 0x111122;      // the menu's ground
constexpr uint32_t kRow = 0x223344;         // a list row
constexpr uint32_t kHeader = 0x112222;      // a list header
constexpr uint32_t kValue = 0x334466;       // a row of the value list
constexpr uint32_t kValuePanel = 0x667799;  // the value list's panel round its rows
constexpr uint32_t kWhite = 0xFFFFFF;       // texts
constexpr uint32_t kSlate = 0x556688;       // the tab icon's other entries, the MENU key's cap

struct Picture {
    std::vector<uint32_t> rgb;
    uint32_t width = 0, height = 0;
    uint32_t at(uint32_t x, uint32_t y) const { return rgb[y * width + x]; }
    // Text pixels in [x0, x1) x [y0, y1).
    int lit(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) const {
        int n = 0;
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x) n += at(x, y) == kWhite ? 1 : 0;
        return n;
    }
};

// The snapshots of a run by their file names, read from the camera's root; false (with the
// reason) when one cannot be read.
bool read_pictures(const std::filesystem::path& root, std::initializer_list<const char*> pages,
                   std::map<std::string, Picture>* out, std::string* error) {
    for (const char* page : pages) {
        Picture& p = (*out)[page];
        if (!sim::display_read_png((root / page).string(), &p.rgb, &p.width, &p.height, error)) {
            *error = std::string(page) + ": " + *error;
            return false;
        }
    }
    return true;
}

// The walk of docs/screens.md runs as written and keeps a picture of each page: the top page
// with the cursor on its first entry, the Image Size list with the cursor on its first item
// below the header, the item's three values beside it, and the top page again with the
// cursor where ENTER left it; and no menu once it is left.
TEST_F(Menu, TheMenuWalkScenarioRunsAndKeepsEachPage) {
    std::string walk = read_file(camera_test_built(CAMERA_MENU_WALK_PATH));
    ASSERT_FALSE(walk.empty());
    ASSERT_EQ(run(walk), 0) << err();
    EXPECT_EQ(states(kTypeMenu), (std::vector<int>{501, 556, 502, 503, 502, 556}));
    // Every row's value and icon rest on labels the menu scene has: the walk prints no error.
    const std::string out = read_file(root_ / "stdout.txt");
    EXPECT_EQ(out.find("[ERR]"), std::string::npos) << out;
    struct Spot {
        const char* page;
        uint32_t x, y;
        uint32_t rgb;
        const char* what;
    };
    const Spot spots[] = {
        {"menu_top.png", 45, 89, kOrange, "the first entry has the cursor"},
        {"menu_top.png", 235, 89, kEntry, "the second entry"},
        {"menu_top.png", 45, 319, kNoEntry, "the last row has no entries"},
        {"menu_top.png", 5, 470, kScreen, "the ground"},
        {"menu_size_list.png", 60, 34, kOrange, "the tab's icon: its own entry (the top row's third) lit"},
        {"menu_size_list.png", 36, 34, kSlate, "the tab's icon: the first entry not lit"},
        {"menu_size_list.png", 60, 46, kSlate, "the tab's icon: the entry below not lit"},
        {"menu_size_list.png", 35, 24, kScreen, "the tab's icon is no block over the title's height"},
        {"menu_size_list.png", 29, 89, kHeader, "the header row"},
        {"menu_size_list.png", 21, 81, kScreen, "no cursor on the header"},
        {"menu_size_list.png", 21, 137, kOrange, "the cursor on the first item"},
        {"menu_size_list.png", 29, 201, kRow, "an item row"},
        {"menu_size_list.png", 588, 146, kRow, "no value list yet"},
        {"menu_size_values.png", 331, 137, kOrange, "the cursor on the first value"},
        {"menu_size_values.png", 588, 146, kValue, "the first value beside its item"},
        {"menu_size_values.png", 588, 258, kValue, "the third value"},
        {"menu_size_values.png", 588, 314, kHeader, "no fourth value: the next header shows"},
        {"menu_size_values.png", 588, 245, kValuePanel, "the values' panel joins the second row to the third"},
        {"menu_size_values.png", 331, 244, kValuePanel, "the panel on the list's left edge"},
        {"menu_size_values.png", 29, 201, kRow, "the list stays below"},
        {"menu_top_again.png", 425, 89, kOrange, "the cursor stays on the size entry"},
        {"menu_top_again.png", 45, 89, kEntry, "the first entry lost the cursor"},
        {"menu_top.png", 620, 404, kScreen, "the recording screen's shutter square stays under the menu"},
        {"menu_size_list.png", 620, 404, kScreen, "the shutter square stays under the list"},
        {"menu_size_values.png", 620, 404, kScreen, "the shutter square stays under the value list"},
        {"menu_top_again.png", 620, 404, kScreen, "the shutter square stays under the top page"},
        {"menu_left.png", 0, 0, 0xFF8800, "the recording screen's frame, no menu over it"},
        {"menu_left.png", 320, 240, 0x223344, "the recording screen's clear colour"},
    };
    std::map<std::string, Picture> pictures;
    for (const char* page :
         {"menu_top.png", "menu_size_list.png", "menu_size_values.png", "menu_top_again.png", "menu_left.png"}) {
        Picture& p = pictures[page];
        std::string error;
        ASSERT_TRUE(sim::display_read_png((root_ / "root" / page).string(), &p.rgb, &p.width, &p.height, &error))
            << page << ": " << error;
        ASSERT_EQ(p.width, 640u);
        ASSERT_EQ(p.height, 480u);
    }
    for (const Spot& s : spots)
        EXPECT_EQ(pictures[s.page].at(s.x, s.y), s.rgb) << s.page << " (" << s.x << ", " << s.y << "): " << s.what;
    EXPECT_GT(pictures["menu_left.png"].lit(416, 20, 616, 52), 40) << "the recording screen's battery once the menu is gone";
    // The texts: the title, the entries' names, the tab's name, the rows and the values.
    EXPECT_GT(pictures["menu_top.png"].lit(40, 24, 440, 60), 50) << "MENU";
    EXPECT_GT(pictures["menu_top.png"].lit(40, 144, 220, 184), 30) << "the first entry's name";
    EXPECT_GT(pictures["menu_size_list.png"].lit(80, 24, 480, 60), 50) << "Image Size";
    EXPECT_GT(pictures["menu_size_list.png"].lit(36, 136, 320, 180), 10) << "the first item's name";
    EXPECT_GT(pictures["menu_size_values.png"].lit(374, 136, 596, 180), 30) << "the first value";
    // The MENU key's cap beside the return text carries its name.
    for (const char* page : {"menu_size_list.png", "menu_size_values.png"})
        EXPECT_GT(pictures[page].lit(410, 434, 498, 466), 30) << page << ": MENU on the key's cap";
}

// A display language without texts of its own shows the menu in English: with Arabic (13,
// written right to left), Finnish (24) and a language past the tables (30) the top page, the
// Image Size list and its values are the English menu's pictures pixel for pixel (no
// missing-text mark, nothing mirrored).
TEST_F(Menu, ALanguageWithoutItsOwnTextsShowsTheMenuInEnglish) {
    const char* const kPages[] = {"lang_top.png", "lang_list.png", "lang_values.png"};
    // Each walk on a new camera: the menu remembers where it was left.
    auto walk = [&](int language, std::map<std::string, Picture>* pictures) {
        std::filesystem::remove_all(root_ / "root");
        std::string scenario = "wait mark \"drawsrv\" 10\navwait cmd 2 1 5 6\nsetting LANGUAGE " +
                               std::to_string(language) + "\nwait 1\n" + key("menu") + "wait 0.5\nsnapshot lang_top.png\n" +
                               key("right") + key("right") + key("ENTER") + "snapshot lang_list.png\n" + key("ENTER") +
                               "snapshot lang_values.png\nend\n";
        ASSERT_EQ(run(scenario), 0) << err();
        ASSERT_EQ(written(164), language) << "the store took the language";
        for (const char* page : kPages) {
            Picture& p = (*pictures)[page];
            std::string error;
            ASSERT_TRUE(sim::display_read_png((root_ / "root" / page).string(), &p.rgb, &p.width, &p.height, &error))
                << page << ": " << error;
            ASSERT_EQ(p.width, 640u);
        }
    };
    std::map<std::string, Picture> english;
    ASSERT_NO_FATAL_FAILURE(walk(0, &english));
    EXPECT_GT(english["lang_list.png"].lit(80, 24, 480, 60), 50) << "Image Size";
    EXPECT_GT(english["lang_values.png"].lit(374, 136, 596, 180), 30) << "the first value";
    for (int language : {13, 24, 30}) {
        std::map<std::string, Picture> shown;
        ASSERT_NO_FATAL_FAILURE(walk(language, &shown));
        for (const char* page : kPages) EXPECT_TRUE(shown[page].rgb == english[page].rgb) << "language " << language << ": " << page;
    }
}

// The invalid-operation dialog of a grayed item on the panel: the box over the menu with its
// message and only the centre key, OK, on the lit key background.
// The tab's icon beside the list's title lights the tab's own entry (Brightness/Color: the
// second row's first) on the list's first page and still when the cursor has gone round from
// the last item to the first.
TEST_F(Menu, TheTabsIconLightsItsEntryAlsoWhenTheCursorGoesRoundTheList) {
    std::string walk = open_menu() + key("right") + key("right") + key("right") + key("ENTER") +
                       "snapshot tab_first.png\n";
    // Seven items: seven steps down bring the cursor round onto the first again.
    for (int i = 0; i < 7; ++i) walk += key("down");
    ASSERT_EQ(run(walk + "snapshot tab_round.png\nend\n"), 0) << err();
    for (const char* page : {"tab_first.png", "tab_round.png"}) {
        Picture p;
        std::string error;
        ASSERT_TRUE(sim::display_read_png((root_ / "root" / page).string(), &p.rgb, &p.width, &p.height, &error))
            << page << ": " << error;
        ASSERT_EQ(p.width, 640u);
        EXPECT_EQ(p.at(36, 46), kOrange) << page << ": the tab's entry lit";
        EXPECT_EQ(p.at(36, 34), kSlate) << page << ": the entry above not lit";
        EXPECT_EQ(p.at(60, 34), kSlate) << page << ": the Image Size entry not lit";
        EXPECT_EQ(p.at(21, 81), kOrange) << page << ": the cursor on the first item";
    }
}

TEST_F(Menu, TheInvalidOperationDialogShowsItsBoxMessageAndOkKeyOverTheMenu) {
    ASSERT_EQ(run(open_menu() + key("right") + key("right") + key("right") + key("right") + key("ENTER") +
                  key("ENTER") + "wait 0.5\nsnapshot menu_dialog.png\n" + key("ENTER") + "wait 0.5\nsnapshot menu_dialog_closed.png\nend\n"),
              0)
        << err();
    Picture p;
    std::string error;
    ASSERT_TRUE(sim::display_read_png((root_ / "root" / "menu_dialog.png").string(), &p.rgb, &p.width, &p.height, &error))
        << error;
    ASSERT_EQ(p.width, 640u);
    ASSERT_EQ(p.height, 480u);
    constexpr uint32_t kBox = 0x333355;  // the box's lit background
    EXPECT_EQ(p.at(82, 142), kBox);
    EXPECT_EQ(p.at(557, 357), kBox);
    EXPECT_EQ(p.at(5, 470), kScreen) << "the menu's ground around the box";
    EXPECT_EQ(p.at(30, 390), kRow) << "the list's last row below the box";
    EXPECT_GT(p.lit(120, 200, 520, 236), 100) << "Invalid operation.";
    EXPECT_GT(p.lit(254, 314, 386, 350), 20) << "OK";
    EXPECT_EQ(p.lit(114, 314, 246, 350), 0) << "no left key";
    EXPECT_EQ(p.lit(394, 314, 526, 350), 0) << "no right key";
    // OK closes it: the list shows again where the box was.
    Picture closed;
    ASSERT_TRUE(sim::display_read_png((root_ / "root" / "menu_dialog_closed.png").string(), &closed.rgb, &closed.width,
                                      &closed.height, &error))
        << error;
    EXPECT_EQ(closed.at(82, 142), p.at(30, 390)) << "a list row where the box was";
    EXPECT_EQ(closed.lit(254, 314, 386, 350), 0) << "no OK key";
}

// A mounted card is formatted from the setup list: its Format entry is offered, ENTER asks the
// two-line question, SK2 (the delete key) starts the format with its progress box, the result
// box says "Format complete." and the card is an empty volume that fsck and mtools accept.
TEST_F(Menu, AMountedCardIsFormattedFromTheSetupList) {
    for (const char* tool : {"mkfs.fat", "mcopy", "mdir", "fsck.fat"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    std::filesystem::create_directories(root_ / "root/media");
    std::string image = (root_ / "root/media/card.img").string();
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + image + " 262144 >/dev/null 2>&1"), 0);
    std::string junk = (root_ / "junk.txt").string();
    std::ofstream(junk) << "an old picture";
    ASSERT_EQ(sh("mcopy -i " + image + " " + junk + " ::/OLD.TXT"), 0);
    std::string walk = std::string("insert card vx card.img\n") + open_menu() + key("right") + key("right") + key("right") +
                       key("right") + key("right") + key("ENTER");
    // Up from the first item wraps to the list's end; seven steps up reach Format.
    for (int i = 0; i < 7; ++i) walk += key("up");
    walk += "snapshot format_row.png\n" + key("ENTER") + "wait 0.5\nsnapshot format_confirm.png\n" + key("del", "0.1") +
            "snapshot format_progress.png\nwait 3\nsnapshot format_done.png\nwait 3\nend\n";
    ASSERT_EQ(run(walk), 0) << err();
    std::vector<int> menu = states(kTypeMenu);
    for (int state : {510, 593, 511, 594, 512, 596, 513})
        EXPECT_NE(std::find(menu.begin(), menu.end(), state), menu.end()) << state;
    EXPECT_EQ(menu.back(), 502) << "back on the list";
    std::map<std::string, Picture> pictures;
    for (const char* page : {"format_row.png", "format_confirm.png", "format_progress.png", "format_done.png"}) {
        Picture& p = pictures[page];
        std::string error;
        ASSERT_TRUE(sim::display_read_png((root_ / "root" / page).string(), &p.rgb, &p.width, &p.height, &error))
            << page << ": " << error;
    }
    constexpr uint32_t kBox = 0x333355;  // the lit box
    EXPECT_EQ(pictures["format_row.png"].at(21, 137), kOrange) << "the cursor on the Format row";
    EXPECT_GT(pictures["format_row.png"].lit(36, 146, 200, 176), 30) << "Format, not grayed";
    const Picture& confirm = pictures["format_confirm.png"];
    EXPECT_EQ(confirm.at(82, 142), kBox);
    EXPECT_GT(confirm.lit(150, 178, 554, 214), 100) << "the question's first line";
    EXPECT_GT(confirm.lit(150, 220, 554, 256), 100) << "its second line";
    EXPECT_GT(confirm.lit(114, 314, 246, 350), 20) << "Cancel";
    EXPECT_GT(confirm.lit(394, 314, 526, 350), 20) << "Enter";
    EXPECT_GT(pictures["format_progress.png"].lit(120, 180, 520, 240), 100) << "Formatting...";
    EXPECT_EQ(pictures["format_progress.png"].at(160, 280), 0x111122) << "the bar's frame";
    EXPECT_GT(pictures["format_done.png"].lit(120, 210, 520, 290), 100) << "Format complete.";
    // The card: an MBR whose first partition holds the new volume.
    std::ifstream card(image, std::ios::binary);
    uint8_t mbr[512] = {};
    card.read(reinterpret_cast<char*>(mbr), sizeof mbr);
    ASSERT_EQ(mbr[510] | mbr[511] << 8, 0xAA55);
    uint32_t first = mbr[454] | mbr[455] << 8 | mbr[456] << 16 | uint32_t(mbr[457]) << 24;
    ASSERT_GT(first, 0u);
    std::string volume = (root_ / "volume.img").string();
    ASSERT_TRUE(copy_from(image, uint64_t(first) * 512, volume));
    EXPECT_EQ(sh("fsck.fat -n " + volume + " >/dev/null 2>&1"), 0);
    std::string listing = (root_ / "listing.txt").string();
    ASSERT_EQ(sh("mdir -a -i " + image + "@@" + std::to_string(uint64_t(first) * 512) + " :: >" + listing + " 2>&1"), 0)
        << read_file(listing);
    EXPECT_EQ(read_file(listing).find("OLD"), std::string::npos) << read_file(listing);
}

// A card with pictures formatted from the setup list with the keys the box names (ENTER on
// Format, the Enter soft key, DEL): the question, the bar, "Format complete."; MENU twice leaves
// for the recording screen, whose count is the empty card's again, and PLAY finds no image. The
// card holds an empty volume that fsck accepts.
TEST_F(Menu, ACardWithPicturesFormattedFromTheMenuIsEmptyOnTheScreensAndTheCard) {
    for (const char* tool : {"mkfs.fat", "mdir", "fsck.fat"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    std::filesystem::create_directories(root_ / "root/media");
    const std::string image = (root_ / "root/media/card.img").string();
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + image + " 262144 >/dev/null 2>&1"), 0);
    std::string walk = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 2\nshoot 3\nwait 2\n"
                       "snapshot format_shots.png\n" + key("menu", "1", "0.3");
    walk += to_format_row();
    walk += key("ENTER") + key("del", "0.1") + "snapshot format_bar.png\nwait 3\nsnapshot format_complete.png\nwait 3\n" +
            key("menu") + key("menu") + "wait 2\nsnapshot format_rec.png\n" + key("play", "0.3") +
            "snapshot format_play.png\nend\n";
    ASSERT_EQ(run(walk, 90), 0) << err();
    std::vector<int> menu = states(kTypeMenu);
    for (int state : {510, 593, 511, 594, 512})
        EXPECT_NE(std::find(menu.begin(), menu.end(), state), menu.end()) << state;
    std::map<std::string, Picture> pictures;
    std::string error;
    ASSERT_TRUE(read_pictures(root_ / "root", {"format_shots.png", "format_bar.png", "format_complete.png", "format_rec.png", "format_play.png"}, &pictures, &error)) << error;
    EXPECT_GT(pictures["format_bar.png"].lit(120, 180, 520, 240), 100) << "Formatting...";
    EXPECT_GT(pictures["format_complete.png"].lit(120, 210, 520, 290), 100) << "Format complete.";
    // The count in the top line: three pictures fewer before the format than after it.
    EXPECT_NE(pictures["format_shots.png"].lit(90, 20, 200, 52), pictures["format_rec.png"].lit(90, 20, 200, 52));
    camera_expect_golden(root_ / "root/format_play.png", "play_no_images");
    // The card: an MBR whose first partition holds an empty, sound volume.
    const std::string volume = (root_ / "volume.img").string();
    ASSERT_TRUE(copy_volume(image, volume));
    EXPECT_EQ(sh("fsck.fat -n " + volume + " >/dev/null 2>&1"), 0);
    const std::string listing = (root_ / "listing.txt").string();
    sh("mdir -/ -b -i " + volume + " :: >" + listing + " 2>&1");
    EXPECT_EQ(read_file(listing).find(".JPG"), std::string::npos) << read_file(listing);
}

// Display Card Space of the setup list: the box names the shots left (the capture storage's
// count, on its own line above its unit) and the movie time of the movie type set (AVCHD:
// the media core's figure), beside the recording mode's plate, which names the quality, the
// picture size and the movie size the figures count with; no placeholder.
TEST_F(Menu, TheCardSpaceBoxShowsTheShotsTheMovieTimeAndTheModesIcons) {
    if (!have("mkfs.fat")) GTEST_SKIP() << "mkfs.fat missing";
    std::filesystem::create_directories(root_ / "root/media");
    const std::string image = (root_ / "root/media/card.img").string();
    ASSERT_EQ(sh("truncate -s 1G " + image + " && mkfs.fat -F 32 " + image + " >/dev/null 2>&1"), 0);
    std::string walk = std::string("insert card vx card.img\n") + open_menu();
    for (int i = 0; i < 5; ++i) walk += key("right");
    walk += key("ENTER") + key("up") + key("ENTER") + "wait 1\nsnapshot card_space.png\n" + key("ENTER") +
            "wait 0.5\nsnapshot card_space_closed.png\nend\n";
    ASSERT_EQ(run(walk), 0) << err();
    Picture p, closed;
    std::string error;
    ASSERT_TRUE(sim::display_read_png((root_ / "root/card_space.png").string(), &p.rgb, &p.width, &p.height, &error))
        << error;
    ASSERT_TRUE(sim::display_read_png((root_ / "root/card_space_closed.png").string(), &closed.rgb, &closed.width,
                                      &closed.height, &error))
        << error;
    EXPECT_GT(p.lit(100, 204, 390, 230), 60) << "the count of shots";
    EXPECT_GT(p.lit(100, 230, 390, 258), 40) << "its unit";
    EXPECT_GT(p.lit(100, 286, 390, 312), 40) << "the movie time";
    constexpr uint32_t kPlate = 0xCCCCDD, kDark = 0x000000;  // the plate as the display shows it
    EXPECT_EQ(p.at(400, 202), kPlate) << "the recording mode's plate";
    // Each line is a label in thin dark strokes, not a block standing in for an icon.
    int dark[3] = {}, longest_run[3] = {};
    for (uint32_t row = 0; row < 3; ++row)
        for (uint32_t y = 206 + 31 * row; y < 230 + 31 * row; ++y) {
            int run = 0;
            for (uint32_t x = 404; x < 540; ++x) {
                run = p.at(x, y) == kDark ? run + 1 : 0;
                dark[row] += run != 0 ? 1 : 0;
                longest_run[row] = std::max(longest_run[row], run);
            }
        }
    EXPECT_GT(dark[0], 40) << "the quality";
    EXPECT_GT(dark[1], 40) << "the picture size";
    EXPECT_GT(dark[2], 80) << "the movie size";
    for (int row = 0; row < 3; ++row) EXPECT_LT(longest_run[row], 16) << "line " << row << ": a label, no placeholder";
    camera_expect_golden(root_ / "root/card_space.png", "menu_card_space");
    EXPECT_EQ(closed.lit(100, 204, 390, 230), 0) << "OK closes the box";
}

// "Recover Image DB" of the setup list, with the keys: the question, the check, the notice
// that the database will be rebuilt, the second question, the repair's bar and its end box;
// OK there brings the menu back. The card keeps its pictures and stays sound.
constexpr uint8_t kTypeRepair = 35;
std::string repair_walk(bool shots) {
    std::string walk = std::string("insert card vx card.img\n") + open_menu();
    if (shots) walk = std::string("insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 2\nshoot 2\nwait 1\n") +
                      CameraRun::key("menu", "1", "0.3");
    for (int i = 0; i < 5; ++i) walk += CameraRun::key("right");
    walk += CameraRun::key("ENTER");
    // Up from the first item wraps to the list's end: Display Card Space, then Recover Image DB.
    return walk + CameraRun::key("up") + CameraRun::key("up") + CameraRun::key("ENTER");
}

TEST_F(Menu, RecoverImageDbRunsTheRepairWithItsBarAndComesBackToTheMenu) {
    for (const char* tool : {"mkfs.fat", "mdir", "fsck.fat"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    std::filesystem::create_directories(root_ / "root/media");
    std::string image = (root_ / "root/media/card.img").string();
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + image + " 262144 >/dev/null 2>&1"), 0);
    std::string walk = repair_walk(true) + "wait 0.5\nsnapshot repair_ask.png\n" + key("ENTER") + "wait 3\n" +
                       "snapshot repair_ask_again.png\n" + key("ENTER", "0.05") + "snapshot repair_bar.png\nwait 3\nsnapshot repair_done.png\n" + key("ENTER") +
                       "wait 1\nsnapshot repair_menu.png\nend\n";
    ASSERT_EQ(run(walk, 90), 0) << err();
    std::vector<int> repair = states(kTypeRepair);
    repair.erase(std::unique(repair.begin(), repair.end()), repair.end());  // a state drawn again
    EXPECT_EQ(repair, (std::vector<int>{1401, 1450, 1451, 1456, 1452, 1453, 1457, 1402}));
    EXPECT_TRUE(menu_after_repair()) << "the menu again";
    std::map<std::string, Picture> pictures;
    std::string error;
    ASSERT_TRUE(read_pictures(root_ / "root", {"repair_ask.png", "repair_ask_again.png", "repair_bar.png", "repair_done.png", "repair_menu.png"}, &pictures, &error)) << error;
    constexpr uint32_t kBox = 0x333355;
    for (const char* page : {"repair_ask.png", "repair_ask_again.png", "repair_bar.png", "repair_done.png"}) {
        EXPECT_EQ(pictures[page].at(82, 142), kBox) << page << ": a box, not a blank panel";
        EXPECT_GT(pictures[page].lit(120, 180, 520, 260), 100) << page << ": its message";
    }
    EXPECT_EQ(pictures["repair_bar.png"].at(300, 260), 0x44DD66u) << "the bar, full";
    EXPECT_GT(pictures["repair_menu.png"].lit(40, 24, 440, 60), 50) << "MENU";
    std::string listing = (root_ / "listing.txt").string();
    ASSERT_EQ(sh("mdir -b -/ -i " + image + " :: >" + listing), 0);
    EXPECT_NE(read_file(listing).find("DSC00002.JPG"), std::string::npos) << read_file(listing);
    EXPECT_EQ(sh("fsck.fat -n " + image + " >/dev/null 2>&1"), 0);
}

// The power switch ends the repair screen wherever it stands, on both time modes: the camera
// goes off (the run ends with its suspend); MENU on the first question is its Cancel.
struct RepairLeave {
    const char* name;
    std::string steps;  // after the first question is shown
    const char* time_mode;
    int last_state;     // the repair's state before it leaves
};
TEST_F(Menu, ThePowerSwitchAndCancelLeaveTheRepairScreen) {
    if (!have("mkfs.fat")) GTEST_SKIP() << "mkfs.fat missing";
    const RepairLeave kCases[] = {
        {"off at the question", "wait 0.5\npoweroff\n", "virtual", 1450},
        {"off at the second question", key("ENTER", "3") + "poweroff\n", "virtual", 1452},
        {"off at the end box", key("ENTER", "3") + key("ENTER", "3") + "poweroff\n", "virtual", 1457},
        {"off at the question, real time", "wait 0.5\npoweroff\n", "real", 1450},
        {"cancel", "wait 0.5\n" + key("menu", "1") + "end\n", "virtual", 1450},
    };
    for (const RepairLeave& c : kCases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(root_ / "root");
        std::filesystem::create_directories(root_ / "root/media");
        ASSERT_EQ(sh("mkfs.fat -C -F 32 " + (root_ / "root/media/card.img").string() + " 262144 >/dev/null 2>&1"), 0);
        EXPECT_EQ(wait_for(spawn(repair_walk(false) + c.steps, c.time_mode), 90), 0) << err();
        std::vector<int> repair = states(kTypeRepair);
        ASSERT_GE(repair.size(), 2u);
        EXPECT_EQ(repair[repair.size() - 2], c.last_state);
        EXPECT_EQ(repair.back(), 1402) << "the screen's leave";
    }
    EXPECT_TRUE(menu_after_repair()) << "Cancel: the menu again";
}

}  // namespace
