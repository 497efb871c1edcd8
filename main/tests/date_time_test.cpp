// The date and time and the area screens on camera_main, opened from the menu's Setup tab: a
// date set and confirmed dates the next shot; the area's confirmation writes the zone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "main/tests/camera_run.h"
#include "main/tests/golden_check.h"
#include "sim/display/display.h"

// The file's own names: a unity batch compiles it with the other test sources beside it.
namespace date_time_test {

namespace {

class DateTime : public CameraRun {
protected:
    static std::string keys(const char* name, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) out += key(name, "0.2", "0.1");
        return out;
    }
    // MENU, the Setup tab (five to the right), its Date/Time Setup row and SET.
    static std::string open_date() {
        return "wait mark \"drawsrv\" 10\navwait cmd 2 1 5 6\nwait 1\n" + key("menu", "1", "0.3") + keys("right", 5) +
               key("ENTER", "1") + keys("down", 25) + key("ENTER", "2");
    }
    // On the date screen, from 2025-01-01 00:00 to 2026-12-15 10:00 (the cursor then on the hour).
    static std::string to_the_fifteenth() {
        return key("right", "0.3") + key("up", "0.3") + key("right", "0.3") + key("down", "0.3") + key("right", "0.3") + keys("up", 14) + key("right", "0.3") +
               keys("up", 10);
    }
    // A fresh FAT32 card image in the root's media folder; its path.
    std::string fresh_card() {
        std::string image = (root_ / "root/media/card.img").string();
        std::filesystem::create_directories(root_ / "root/media");
        EXPECT_EQ(sh("mkfs.fat -C -F 32 " + image + " 262144 >/dev/null 2>&1"), 0);
        return image;
    }
};

// 2026-12-15 10:00 set from 2025-01-01 00:00 and confirmed in dialog 1793: the clock runs from
// there, and a shot taken 5 s later is dated 2026:12:15 10:00:05.
TEST_F(DateTime, TheConfirmedDateDatesTheNextShot) {
    for (const char* tool : {"mkfs.fat", "mcopy", "exiftool"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    std::string image = fresh_card();
    std::string scenario = "insert card vx card.img\n" + open_date() + "snapshot date_start.png\n" + to_the_fifteenth() +
                           "snapshot date_set.png\n" + key("ENTER", "1") +
                           "snapshot date_check.png\n" +
                           // The confirmation returns to the menu's list; MENU twice leaves the
                           // menu for recording, and the full press 5 s after the confirmation
                           // takes the shot.
                           key("ENTER", "0.8") + key("menu", "0.8") +
                           key("menu", "2.7") +
                           shutter("3", "0.3") + "end\n";
    ASSERT_EQ(run(scenario, 120), 0) << err();
    std::string jpeg = (root_ / "shot.jpg").string();
    ASSERT_EQ(sh("mcopy -o -i " + image + " ::DCIM/100VXDCF/DSC00001.JPG " + jpeg), 0) << err();
    std::string report = (root_ / "date.txt").string();
    ASSERT_EQ(sh("exiftool -s3 -DateTimeOriginal " + jpeg + " >" + report), 0);
    EXPECT_EQ(read_file(report), "2026:12:15 10:00:05\n");
    // The screen as it opens, the date set (the cursor on the hour), and its dialog.
    camera_expect_golden(root_ / "root/date_start.png", "stg_date_start");
    camera_expect_golden(root_ / "root/date_set.png", "stg_date_set");
    camera_expect_golden(root_ / "root/date_check.png", "stg_date_check");
}

// The date set on the date screen is the camera's clock after a power cycle, as a real
// camera's battery-backed clock keeps it (the camera started at 2025-01-01 again): the next
// run's date screen shows it as the first run's did once set, and a shot of the next run is
// dated from it.
TEST_F(DateTime, TheDateSetInTheMenuIsTheClockOfTheNextStart) {
    for (const char* tool : {"mkfs.fat", "mcopy", "exiftool"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    std::string image = fresh_card();
    // 2026-12-15 10:00, confirmed; the screen opened again from the menu's list.
    std::string set = "insert card vx card.img\n" + open_date() + to_the_fifteenth() + key("ENTER", "1") +
                      key("ENTER", "1") + key("ENTER", "2") + "snapshot date_set.png\npoweroff\n";
    ASSERT_EQ(run(set, 120), 0) << err();
    // The menu opens where it was left: the Setup tab, on its Date/Time Setup row.
    std::string next = "insert card vx card.img\nwait mark \"drawsrv\" 10\navwait cmd 2 1 5 6\nwait 1\n" +
                       key("menu", "1", "0.3") + key("ENTER", "1") + key("ENTER", "2") +
                       "snapshot date_next.png\n" + key("menu", "0.8") + key("menu", "0.8") +
                       key("menu", "2") + shutter("3", "0.3") + "end\n";
    ASSERT_EQ(run(next, 120), 0) << err();
    std::vector<uint32_t> before, after;
    uint32_t w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(sim::display_read_png((root_ / "root/date_set.png").string(), &before, &w, &h, &error)) << error;
    ASSERT_TRUE(sim::display_read_png((root_ / "root/date_next.png").string(), &after, &w, &h, &error)) << error;
    EXPECT_TRUE(before == after) << "the date screen after the restart shows what it showed once the date was set";
    std::string jpeg = (root_ / "shot.jpg").string();
    ASSERT_EQ(sh("mcopy -o -i " + image + " ::DCIM/100VXDCF/DSC00001.JPG " + jpeg), 0) << err();
    std::string report = (root_ / "date.txt").string();
    ASSERT_EQ(sh("exiftool -s3 -DateTimeOriginal " + jpeg + " >" + report), 0);
    EXPECT_EQ(read_file(report).substr(0, 16), "2026:12:15 10:00") << read_file(report);
}

// The area screen from the Setup tab (the row after Date/Time Setup): a stored London moves
// thirteen zones right to "Tokyo/Seoul", its clock runs on the map, and the confirmation writes
// TIMEZONE 19.
TEST_F(DateTime, TheAreaScreenWritesTheZoneOnItsConfirmation) {
    std::string scenario = "wait mark \"drawsrv\" 10\navwait cmd 2 1 5 6\n"
                           "testcmd stgsrv setval,0,224,1\nwait out \"completed.\" 5\nwait 1\n" +
                           key("menu", "1", "0.3") + keys("right", 5) + key("ENTER", "1") + keys("down", 26) +
                           key("ENTER", "2") + keys("right", 13) + "snapshot area_a.png\nwait 2\n" +
                           "snapshot area_b.png\n" + key("ENTER", "1") + key("ENTER", "2") +
                           "testcmd stgsrv getval,0,224\nwait out \"val = 19 \" 5\nend\n";
    ASSERT_EQ(run(scenario, 120), 0) << err();
    std::vector<uint32_t> a, b;
    uint32_t w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(sim::display_read_png((root_ / "root/area_a.png").string(), &a, &w, &h, &error)) << error;
    ASSERT_TRUE(sim::display_read_png((root_ / "root/area_b.png").string(), &b, &w, &h, &error)) << error;
    // The clock's row (the panel's third) changed within the two seconds; the zone's did not.
    auto differs = [&](uint32_t y0, uint32_t y1) {
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = 40; x < 400; ++x)
                if (a[y * 640 + x] != b[y * 640 + x]) return true;
        return false;
    };
    EXPECT_TRUE(differs(176, 216)) << "the clock advances";
    EXPECT_FALSE(differs(80, 120)) << "the zone stays";
    camera_expect_golden(root_ / "root/area_a.png", "stg_area_tokyo");
}

// A stored zone the list does not hold (2) starts the area screen on "Midway Is. /Samoa"; LEFT
// there gives "Fiji/Wellington", UP and DOWN toggle summer time, and the confirmation writes
// TIMEZONE 25 with SUMMERTIME on (16).
TEST_F(DateTime, AZoneOutsideTheListStartsOnTheFirstAndLeftWrapsToTheLast) {
    std::string scenario = "wait mark \"drawsrv\" 10\navwait cmd 2 1 5 6\n"
                           "testcmd stgsrv setval,0,224,2\nwait out \"completed.\" 5\nwait 1\n" +
                           key("menu", "1", "0.3") + keys("right", 5) + key("ENTER", "1") + keys("down", 26) +
                           key("ENTER", "2") + "snapshot area_first.png\n" + key("left", "1") +
                           key("up", "1") + key("down", "1") + key("up", "1") +
                           key("ENTER", "1") + "snapshot area_check.png\n" + key("ENTER", "2") +
                           "testcmd stgsrv getval,0,224\nwait out \"val = 25 \" 5\n"
                           "testcmd stgsrv getval,0,225\nwait out \"val = 16 \" 5\nend\n";
    ASSERT_EQ(run(scenario, 120), 0) << err();
    camera_expect_golden(root_ / "root/area_first.png", "stg_area_midway");
    camera_expect_golden(root_ / "root/area_check.png", "stg_area_check");
}

// A clock that is not set at the start opens the area screen (kind 14) instead of recording;
// SET hands the zone (two to the right of London: Helsinki, 5) to the date screen without
// writing it, whose confirmation (dialog 1806 with the zone) writes TIMEZONE and leaves for
// recording.
TEST_F(DateTime, TheFirstStartAsksForTheAreaAndTheDateAndWritesTheZone) {
    std::string scenario = "clock unset\nwait mark \"drawsrv\" 10\nwait 3\n" + key("right", "0.3") + key("right", "0.3") +
                           key("ENTER", "2") + "testcmd stgsrv getval,0,224\nwait out \"val = 1 \" 5\n" +
                           key("ENTER", "1") + "snapshot first_check.png\n" + key("ENTER", "2") +
                           "testcmd stgsrv getval,0,224\nwait out \"val = 5 \" 5\nend\n";
    ASSERT_EQ(run(scenario, 120), 0) << err();
    std::vector<std::pair<int, int>> seen;
    for (const posix::BlogRecord& r : blog("app"))
        if (r.bytes.size() >= 3) seen.push_back({r.bytes[0], r.bytes[1] | r.bytes[2] << 8});
    auto at = [&](int type, int state, size_t from) {
        for (size_t i = from; i < seen.size(); ++i)
            if (seen[i] == std::make_pair(type, state)) return i;
        return seen.size();
    };
    constexpr int kStg = 21, kRec = 15;
    size_t area = at(kStg, 3702, 0), date = at(kStg, 3384, area), check = at(kStg, 3386, date);
    ASSERT_LT(check, seen.size()) << "the area, the date and its dialog";
    EXPECT_LT(at(kStg, 3702, 0), at(kRec, 301, 0)) << "the area screen before any recording screen";
    EXPECT_LT(at(kRec, 301, check), seen.size()) << "the confirmation leaves for recording";
    camera_expect_golden(root_ / "root/first_check.png", "stg_date_first_check");
}

}  // namespace

}  // namespace date_time_test
