// The recording screen on camera_main: the shutter keys take a picture through the screen's
// capture states, the finder information screen shows the shooting information, and a
// camera without a usable medium warns on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <string>
#include <vector>

#include "main/tests/camera_run.h"
#include "sim/display/display.h"

// The file's own names: a unity batch compiles it with the other test sources beside it.
namespace rec_screen_test {

namespace {

constexpr uint8_t kTypeRec = 15;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGround = 0x223344;

struct Picture {
    std::vector<uint32_t> rgb;
    uint32_t width = 0, height = 0;
    uint32_t at(uint32_t x, uint32_t y) const { return rgb[y * width + x]; }
    int count(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint32_t colour) const {
        int n = 0;
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x) n += at(x, y) == colour ? 1 : 0;
        return n;
    }
};

class RecScreen : public CameraRun {
protected:
    // A snapshot compared pixel by pixel with main/tests/golden/NAME.png; with
    // CAMERA_UPDATE_GOLDENS=1 (scripts/update_goldens.sh) it becomes the golden picture.
    void expect_golden(const char* snapshot, const std::string& name) {
        std::filesystem::path golden = camera_test_built(CAMERA_GOLDEN_DIR) + "/" + name + ".png";
        const char* update = std::getenv("CAMERA_UPDATE_GOLDENS");
        if (update != nullptr && std::string(update) == "1") {
            std::filesystem::copy_file(root_ / "root" / snapshot, golden, std::filesystem::copy_options::overwrite_existing);
            std::printf("wrote %s\n", golden.string().c_str());
            return;
        }
        Picture want = picture_at(golden);
        Picture got = picture_at(root_ / "root" / snapshot);
        size_t differing = 0, first = 0;
        for (size_t i = 0; i < want.rgb.size() && i < got.rgb.size(); ++i) {
            if (want.rgb[i] != got.rgb[i] && differing++ == 0) first = i;
        }
        EXPECT_EQ(differing, 0u) << name << ": first difference at (" << first % 640 << ", " << first / 640
                                 << ") (scripts/update_goldens.sh writes the golden pictures)";
    }
    std::string image() { return (root_ / "root/media/card.img").string(); }
    std::vector<int> states() {
        std::vector<int> out;
        for (const posix::BlogRecord& r : blog("app"))
            if (r.bytes.size() >= 3 && r.bytes[0] == kTypeRec) out.push_back(r.bytes[1] | r.bytes[2] << 8);
        return out;
    }
    Picture picture(const char* name) { return picture_at(root_ / "root" / name); }
    static Picture picture_at(const std::filesystem::path& path) {
        Picture p;
        std::string error;
        EXPECT_TRUE(sim::display_read_png(path.string(), &p.rgb, &p.width, &p.height, &error)) << path << ": " << error;
        if (p.width != 640 || p.height != 480) p.rgb.assign(640 * 480, 0), p.width = 640, p.height = 480;
        return p;
    }
    // The LV/OVF switch to live view: the display is switched first, then the live view starts.
    static constexpr const char* kToLiveView = "dial LV_OVF_Change off\nwait mark \"-> App Start Comp.\" 5\nwait 2\n";
    // The same, with the live-view request {1} (the display control {1, 0}) seen by the companion.
    static constexpr const char* kToLiveViewChecked =
        "dial LV_OVF_Change off\navwait cmd 53 1 5 1\nwait mark \"-> App Start Comp.\" 5\nwait 2\n";
    // The second body, which boots into the live view (its switch stands at LV): that start's
    // mark comes first, so that each wait after it meets the mark of its own switch. The
    // switch is moved to the finder, and its LV button opens the direct live view ({2} to the
    // companion's display control).
    void second_body() {
        std::filesystem::create_directories(root_ / "root/nv");
        std::ofstream(root_ / "root/nv/bkup.txt") << "01120400 02\n";
    }
    static std::string to_direct_live_view() {
        return "wait mark \"drawsrv\" 10\nwait mark \"-> App Start Comp.\" 10\nwait 2\n"
               "dial LV_OVF_Change on\nwait mark \"-> App Start Comp.\" 5\nwait 1\n" +
               key("LV_CHANGE", "", "") + "avwait cmd 53 1 5 2\nwait mark \"-> App Start Comp.\" 5\nwait 1\n";
    }
};

// A run with a card and the four key lines: a picture in the first DCF folder
// that exiftool validates, with no release-lock factor looked past; the screen shows the
// shots left, the battery, the mode and one line a setting, and no warning.
TEST_F(RecScreen, TheShutterKeysTakeAPictureAndTheScreenShowsTheShootingInformation) {
    for (const char* tool : {"mkfs.fat", "mcopy", "exiftool"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    std::filesystem::create_directories(root_ / "root/media");
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + image() + " 262144 >/dev/null 2>&1"), 0);
    ASSERT_EQ(run(std::string("insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\nsnapshot rec_info.png\n") +
                  shutter("2", "0.3") + "snapshot rec_after.png\nend\n"),
              0)
        << err();
    EXPECT_NE(marks().find("App RL CLR."), std::string::npos);
    std::string jpeg = (root_ / "first.jpg").string();
    ASSERT_EQ(sh("mcopy -o -i " + image() + " ::DCIM/100VXDCF/DSC00001.JPG " + jpeg), 0) << err();
    std::string report = (root_ / "exif.txt").string();
    ASSERT_EQ(sh("exiftool -validate -warning -a " + jpeg + " >" + report), 0);
    EXPECT_NE(read_file(report).find("Validate                        : OK"), std::string::npos) << read_file(report);

    // Start, then the shot: mute, capture, start of NR, review (off: straight back to draw).
    std::vector<int> s = states();
    ASSERT_GE(s.size(), 5u);
    EXPECT_EQ(std::vector<int>(s.begin(), s.begin() + 5), (std::vector<int>{301, 311, 313, 321, 322}));
    const std::vector<int> shot = {324, 325, 337, 329, 321, 322};
    EXPECT_NE(std::search(s.begin(), s.end(), shot.begin(), shot.end()), s.end());
    EXPECT_EQ(s.back(), 322);

    for (const char* page : {"rec_info.png", "rec_after.png"}) {
        Picture p = picture(page);
        EXPECT_GT(p.count(24, 20, 224, 52, kWhite), 40) << page << ": the shots left";
        EXPECT_GT(p.count(416, 20, 616, 52, kWhite), 40) << page << ": the battery";
        EXPECT_GT(p.count(24, 60, 164, 124, 0xFFFF00), 40) << page << ": the mode letter";
        EXPECT_GT(p.count(416, 76, 616, 108, kWhite), 40) << page << ": the shutter speed and aperture metered";
        for (uint32_t row = 0; row < 6; ++row) {
            EXPECT_GT(p.count(24, 134 + 36 * row, 400, 166 + 36 * row, kWhite), 40) << page << ": setting row " << row;
        }
        EXPECT_GT(p.count(24, 20, 90, 52, kWhite), 40) << page << ": the card's mark";
        EXPECT_EQ(p.count(24, 360, 616, 424, kRed), 0) << page << ": no warning";
        EXPECT_EQ(p.at(320, 440), kGround) << page;
    }
    expect_golden("rec_info.png", "rec_finder_info");
}

// No card: the shutter still fires (the shot has nowhere to go), and the screen says so in
// its warning line, with no count of shots left.
TEST_F(RecScreen, WithoutACardTheScreenWarnsThatNoPictureIsSaved) {
    ASSERT_EQ(run(std::string("wait mark \"drawsrv\" 10\nwait 3\n") + shutter("2", "0.3") + "snapshot rec_nocard.png\nend\n"), 0)
        << err();
    Picture p = picture("rec_nocard.png");
    EXPECT_GT(p.count(24, 360, 616, 424, kRed), 200) << "the warning's two lines";
    EXPECT_GT(p.count(24, 20, 90, 52, kRed), 40) << "the medium's mark: no card";
    EXPECT_EQ(p.count(96, 20, 276, 52, kWhite), 0) << "no shots left without a card";
    EXPECT_EQ(states().back(), 322);
    expect_golden("rec_nocard.png", "rec_finder_nocard");
}

// The live view (the LV/OVF switch moved to it): the EV key opens the
// exposure update through the mode change, UP raises the compensation a third of a stop, and the
// screen shows the value on its adjustment line.
TEST_F(RecScreen, TheEvKeyInTheLiveViewRaisesTheExposureCompensation) {
    ASSERT_EQ(run(std::string("wait mark \"drawsrv\" 10\nwait 3\n") + kToLiveView + "snapshot rec_lv.png\n" +
                              key("exp_bias", "1", "0.3") + key("up", "") +
                              "wait 1\nsnapshot rec_lv_ev.png\nend\n"),
              0)
        << err();
    std::vector<int> s = states();
    const std::vector<int> start = {301, 302, 351};
    EXPECT_NE(std::search(s.begin(), s.end(), start.begin(), start.end()), s.end());
    const std::vector<int> exposure = {372, 383, 382};
    EXPECT_NE(std::search(s.begin(), s.end(), exposure.begin(), exposure.end()), s.end());
    EXPECT_EQ(s.back(), 382);
    // The graphic display of the live view: mode, quality, size, shots left and battery, not the
    // drive, flash and focus lines of the information display; the exposure update shows only
    // its value.
    Picture lv = picture("rec_lv.png");
    EXPECT_GT(lv.count(24, 134, 400, 166, kWhite), 40) << "quality";
    EXPECT_EQ(lv.count(24, 206, 340, 310, kWhite), 0) << "flash, focus, drive";
    EXPECT_EQ(lv.count(24, 410, 616, 442, 0xFFFF00), 0) << "no adjustment before EV";
    EXPECT_EQ(picture("rec_lv_ev.png").count(24, 134, 340, 166, kWhite), 0) << "quality during the update";
    EXPECT_GT(picture("rec_lv_ev.png").count(24, 410, 616, 442, 0xFFFF00), 200) << "the compensation's line";
    expect_golden("rec_lv_ev.png", "rec_lv_exposure");
}

// The half press ends the live view's exposure update: through the mode change back (384) to
// the idle, whose screen is the graphic display again, without the compensation's line.
TEST_F(RecScreen, TheHalfPressEndsTheLiveViewsExposureUpdateAndItsDisplay) {
    ASSERT_EQ(run(std::string("wait mark \"drawsrv\" 10\nwait 3\n") + kToLiveView +
                  key("exp_bias", "1", "0.3") + key("up", "") +
                  "wait 1\n" + key("S1", "2", "") + "snapshot rec_lv_ev_done.png\nend\n"),
              0)
        << err();
    std::vector<int> s = states();
    const std::vector<int> back = {382, 384, 372};
    EXPECT_NE(std::search(s.begin(), s.end(), back.begin(), back.end()), s.end());
    EXPECT_EQ(s.back(), 372);
    Picture done = picture("rec_lv_ev_done.png");
    EXPECT_EQ(done.count(24, 410, 616, 442, 0xFFFF00), 0) << "the compensation's line gone";
    EXPECT_GT(done.count(24, 134, 400, 166, kWhite), 40) << "the quality line again";
}

// Fn in the live view at P opens the help guide on its P pages: DOWN scrolls the first page's
// description, LEFT on the first page shows the last.
TEST_F(RecScreen, FnInTheLiveViewOpensTheHelpGuideOfTheModeDial) {
    ASSERT_EQ(run(std::string("wait mark \"drawsrv\" 10\nwait 3\n") + kToLiveView +
                  key("func", "3", "") + key("down", "0.5", "") +
                              key("down", "1", "") + "snapshot rec_help.png\n" + key("left", "", "") +
                              "wait 1\nsnapshot rec_help_last.png\nend\n"),
              0)
        << err();
    bool guide = false;
    for (const posix::BlogRecord& r : blog("app"))
        if (r.bytes.size() >= 3 && r.bytes[0] == 34 && (r.bytes[1] | r.bytes[2] << 8) == 9002) guide = true;
    EXPECT_TRUE(guide) << "the guide's page state";
    Picture help = picture("rec_help.png");
    EXPECT_GT(help.count(24, 20, 400, 56, 0xFFFF00), 100) << "the title";
    EXPECT_GT(help.count(24, 180, 560, 372, kWhite), 500) << "the description";
    EXPECT_GT(picture("rec_help_last.png").count(24, 20, 400, 56, 0xFFFF00), 100);
    expect_golden("rec_help.png", "rec_help_guide");
}

// Shooting in the live view, looking at the picture and going back with the half press: the
// live view's picture stands under the screen again (it was dark after playback), and the
// next shot is the second picture on the card.
TEST_F(RecScreen, AfterPlaybackTheHalfPressReturnsToTheLiveViewAndItsPicture) {
    for (const char* tool : {"mkfs.fat", "mdir"})
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    std::filesystem::create_directories(root_ / "root/media");
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + image() + " 262144 >/dev/null 2>&1"), 0);
    ASSERT_EQ(run(std::string("insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\n") + kToLiveView +
                  "snapshot rec_lv_before.png\n" + shutter("2", "0.3") + "wait 1\n" + key("play", "3", "") +
                  key("S1", "2", "0.5") + "snapshot rec_lv_again.png\n" + shutter("2", "0.3") + "wait 1\nend\n"),
              0)
        << err();
    std::vector<int> s = states();
    EXPECT_EQ(s.back(), 372) << "the live view's idle";
    // The sky right of the tree, below the top lines: the test picture, not the bare panel.
    Picture before = picture("rec_lv_before.png"), again = picture("rec_lv_again.png");
    ASSERT_NE(before.at(600, 130), kGround);
    EXPECT_EQ(again.at(600, 130), before.at(600, 130)) << "the live view's picture again";
    EXPECT_GT(again.count(24, 20, 224, 52, kWhite), 40) << "the shots left";
    std::string listing = (root_ / "dir.txt").string();
    ASSERT_EQ(sh("mdir -b -i " + image() + " ::DCIM/100VXDCF > " + listing), 0);
    std::string files = read_file(listing);
    EXPECT_NE(files.find("DSC00002.JPG"), std::string::npos) << files;
}

// The LV/OVF switch moved to live view while setting 186 names the finder: no family starts
// until the display is switched, the switch's completion starts the live view ("-> App Start
// Comp."); the movie key then records a movie (beep, event-log record {144, 0x8E0000AD}, the
// counter running on the screen) until the key again stops it, and the still live view returns.
// The movie is an MP4 (movie type 2): the card has no AVCHD database, on which the media core
// does not let the camera's default AVCHD recording start. The companion is told the movie
// format first (129: AVC MP4 at the larger size).
TEST_F(RecScreen, TheSwitchToLiveViewThenTheMovieKeyRecordsAMovieUntilPressedAgain) {
    if (!have("mkfs.fat")) GTEST_SKIP() << "mkfs.fat missing";
    std::filesystem::create_directories(root_ / "root/media");
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + image() + " 262144 >/dev/null 2>&1"), 0);
    ASSERT_EQ(run(std::string("insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\nsetting MOVIE_TYPE 2\n") +
                      kToLiveViewChecked +
                  movie() + "avwait cmd 2 1 5 10\navwait cmd 120 1 5 129\nwait 3.5\n"
                  "snapshot rec_movie.png\n" +
                  movie() + "avwait param 39 2 5\nwait 3\nsnapshot rec_movie_end.png\nend\n"),
              0)
        << err();
    std::vector<int> s = states();
    const std::vector<int> start = {301, 311, 313, 321, 322};
    EXPECT_EQ(std::vector<int>(s.begin(), s.begin() + 5), start);
    const std::vector<int> to_live = {322, 484, 301, 302, 351};
    EXPECT_NE(std::search(s.begin(), s.end(), to_live.begin(), to_live.end()), s.end()) << "no family between";
    const std::vector<int> movie = {372, 392, 470, 461, 462, 464, 468, 465, 484, 301, 302, 351};
    EXPECT_NE(std::search(s.begin(), s.end(), movie.begin(), movie.end()), s.end());
    EXPECT_EQ(s.back(), 372);
    std::string m = marks();
    size_t first = m.find("-> App Start Comp.");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(m.find("-> App Start Comp.", first + 1), std::string::npos) << "the switch's own mark";
    // The recording entry's camera mode switch, one event-log record a step: asked, the half
    // press inhibited, the companion's mode switched (callback 19, which takes the camera into
    // its movie mode: the switch to mode 10 above, the movie flag of record 39 set and cleared).
    std::vector<uint32_t> entry;
    for (const posix::BlogRecord& r : blog("event")) {
        if (r.bytes.size() < 7) continue;
        uint32_t code = r.bytes[3] | r.bytes[4] << 8 | r.bytes[5] << 16 | uint32_t{r.bytes[6]} << 24;
        // Other tasks' records of the same block (0x8E0000B3, ...) may fall between the steps.
        if ((r.bytes[1] | r.bytes[2] << 8) == 144 && (code == 0x8E0000ADu || code == 0x8E0000B2u || code == 0x8E0000AEu))
            entry.push_back(code);
    }
    const std::vector<uint32_t> steps = {0x8E0000ADu, 0x8E0000B2u, 0x8E0000AEu};
    EXPECT_NE(std::search(entry.begin(), entry.end(), steps.begin(), steps.end()), entry.end())
        << "the recording entry's event-log records";
    Picture rec = picture("rec_movie.png");
    EXPECT_GT(rec.count(24, 20, 224, 52, kRed), 100) << "the red counter";
    EXPECT_EQ(picture("rec_movie_end.png").count(24, 20, 224, 52, kRed), 0) << "the still live view again";
    expect_golden("rec_movie.png", "rec_movie_recording");
}

// The movie key without a card: dialog 780 says no movie can be recorded, and the live view
// stays.
TEST_F(RecScreen, TheMovieKeyWithoutACardSaysSo) {
    ASSERT_EQ(run(std::string("wait mark \"drawsrv\" 10\nwait 3\n") + kToLiveView +
                  movie("1") + "snapshot rec_movie_nocard.png\nend\n"),
              0)
        << err();
    std::vector<int> s = states();
    const std::vector<int> refused = {392, 470, 468, 465, 484, 301, 302};
    EXPECT_NE(std::search(s.begin(), s.end(), refused.begin(), refused.end()), s.end());
    EXPECT_EQ(std::count(s.begin(), s.end(), 461), 0) << "no recording started";
    EXPECT_GT(picture("rec_movie_nocard.png").count(100, 200, 540, 300, kWhite), 500) << "the dialog's two lines";
    expect_golden("rec_movie_nocard.png", "rec_movie_nocard");
}

// Power off during noise reduction with auto review on: the capture's NR dialog, the HDR step
// after the NR end (which the scenario sends), no review, the camera powered off and the
// picture on the card.
TEST_F(RecScreen, PowerOffDuringNoiseReductionSkipsTheReviewAndKeepsThePicture) {
    for (const char* tool : {"mkfs.fat", "mcopy"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    std::filesystem::create_directories(root_ / "root/media");
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + image() + " 262144 >/dev/null 2>&1"), 0);
    ASSERT_EQ(run("insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\ntestcmd stgsrv setval,1,140,10\n"
                  "wait 1\navcapt nr on\n" + shutter("1", "0.3") +
                  "snapshot rec_nr.png\npoweroff\nwait 1\navsend 51\nwait 2\n"),
              0)
        << err();
    std::vector<int> s = states();
    const std::vector<int> shot = {324, 325, 337, 326, 327, 329, 484};
    EXPECT_NE(std::search(s.begin(), s.end(), shot.begin(), shot.end()), s.end());
    Picture nr = picture("rec_nr.png");
    EXPECT_GT(nr.count(100, 200, 540, 300, kWhite), 500) << "the NR dialog";
    std::string jpeg = (root_ / "first.jpg").string();
    EXPECT_EQ(sh("mcopy -o -i " + image() + " ::DCIM/100VXDCF/DSC00001.JPG " + jpeg), 0) << err();
}

// A card put in during noise reduction with auto review on: the NR state keeps the mount for
// the review's entry, which drops the review and draws the screen again with the card's count.
TEST_F(RecScreen, ACardPutInDuringNoiseReductionDropsTheReviewForTheScreen) {
    if (!have("mkfs.fat")) GTEST_SKIP() << "mkfs.fat missing";
    std::filesystem::create_directories(root_ / "root/media");
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + image() + " 262144 >/dev/null 2>&1"), 0);
    ASSERT_EQ(run(std::string("wait mark \"drawsrv\" 10\nwait 3\ntestcmd stgsrv setval,1,140,10\nwait 1\navcapt nr on\n") +
                  shutter("2", "0.3") + "insert card vx card.img\nwait 2\navsend 51\nwait 2\nsnapshot rec_nr_card.png\nend\n"),
              0)
        << err();
    std::vector<int> s = states();
    const std::vector<int> shot = {324, 325, 337, 326, 327, 329, 321, 322};
    EXPECT_NE(std::search(s.begin(), s.end(), shot.begin(), shot.end()), s.end());
    EXPECT_EQ(std::count(s.begin(), s.end(), 330), 0) << "no review";
    EXPECT_EQ(s.back(), 322);
    Picture p = picture("rec_nr_card.png");
    EXPECT_EQ(p.count(24, 360, 616, 424, kRed), 0) << "no warning with the card in";
}

// The cable of an update host plugged as the recording application starts: while its screen
// still picks its family (state 301, as a run alone finds it) the jack waits in 481 for the
// application change's end; later (a loaded machine) another state takes it. Either way the
// camera goes into its USB mode.
TEST_F(RecScreen, ACablePluggedAsTheScreenStartsTakesTheCameraToUsb) {
    const int port = camera_test_free_port();
    ASSERT_EQ(run("wait mark \"App Changed\" 20\nusb plug update " + std::to_string(port) + "\nwait 3\nend\n"), 0)
        << err();
    std::vector<int> s = states();
    ASSERT_GE(s.size(), 3u);
    EXPECT_EQ(s[0], 301);
    if (s[1] == 481) {
        EXPECT_EQ(s[2], 484);
    }
    size_t changed = 0;
    for (size_t at = marks().find("App Changed"); at != std::string::npos; at = marks().find("App Changed", at + 1)) ++changed;
    EXPECT_EQ(changed, 2u) << marks();
}

// The media switch of the second body: the drive the switch names differs from the card drive
// of setting 169, so the screen runs the card-drive change (491) through mode control, which
// ends in the idle again: on the second slot, empty, the screen warns that no card is in; back
// on the first, the card's count of shots returns.
TEST_F(RecScreen, TheMediaSwitchChangesTheCardDriveAndTheScreenFollows) {
    if (!have("mkfs.fat")) GTEST_SKIP() << "mkfs.fat missing";
    second_body();
    std::filesystem::create_directories(root_ / "root/media");
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + image() + " 262144 >/dev/null 2>&1"), 0);
    ASSERT_EQ(run("insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 2\ndial Media_Change on\nwait 0.05\n"
                  "snapshot rec_drive_wait.png\nwait 1.95\n"
                  "snapshot rec_drive_b.png\ndial Media_Change off\nwait 2\nsnapshot rec_drive_a.png\nend\n"),
              0)
        << err();
    std::vector<int> s = states();
    EXPECT_EQ(std::count(s.begin(), s.end(), 491), 2);
    const std::vector<int> change = {491, 372};
    EXPECT_NE(std::search(s.begin(), s.end(), change.begin(), change.end()), s.end());
    EXPECT_EQ(s.back(), 372);
    EXPECT_GT(picture("rec_drive_b.png").count(24, 360, 616, 424, kRed), 200) << "no card in the second slot";
    EXPECT_EQ(picture("rec_drive_a.png").count(24, 360, 616, 424, kRed), 0) << "the card of the first slot";
    // While the drive changes, the shots-left place shows the wait mark ("[Wait]", wider than
    // the "[----]" of the empty slot after it).
    Picture waiting = picture("rec_drive_wait.png"), after = picture("rec_drive_b.png");
    EXPECT_GT(waiting.count(90, 20, 120, 50, kWhite), after.count(90, 20, 120, 50, kWhite)) << "the wait mark";
    // The change's own draw is the live view's graphic display it was started from: none of
    // the finder's lines (flash, focus, drive) over the live picture.
    EXPECT_EQ(waiting.count(24, 206, 340, 310, kWhite), 0) << "the finder's lines during the drive change";
}

// The LV button of the second body at the finder: the screen asks mode control for the direct
// live view, capture control raises the mirror for the manual-focus check (the companion's
// ready flag, the live view in its MFC kind, the mirror's completion), and the direct form
// starts over the live picture; the half press leaves it for the finder again.
TEST_F(RecScreen, TheLvButtonOpensTheDirectLiveViewAndTheHalfPressLeavesIt) {
    second_body();
    ASSERT_EQ(run(to_direct_live_view() +
                  "snapshot rec_direct.png\n" + key("S1", "", "") +
                  "avwait cmd 53 2 5 0\nwait mark \"-> App Start Comp.\" 5\nwait 1\nsnapshot rec_direct_left.png\nend\n"),
              0)
        << err();
    std::vector<int> s = states();
    const std::vector<int> to_direct = {322, 484, 301, 401};
    auto at = std::search(s.begin(), s.end(), to_direct.begin(), to_direct.end());
    ASSERT_NE(at, s.end());
    const std::vector<int> direct_idle = {421, 422};
    auto idle = std::search(at, s.end(), direct_idle.begin(), direct_idle.end());
    ASSERT_NE(idle, s.end());
    const std::vector<int> to_finder = {422, 484, 301, 311};
    EXPECT_NE(std::search(idle, s.end(), to_finder.begin(), to_finder.end()), s.end());
    EXPECT_EQ(s.back(), 322);
    Picture direct = picture("rec_direct.png");
    EXPECT_NE(direct.at(320, 100), kGround) << "the live picture under the screen";
    EXPECT_GT(direct.count(24, 20, 224, 52, kRed), 40) << "no card in the medium's place";
    EXPECT_EQ(picture("rec_direct_left.png").at(320, 440), kGround) << "the finder's screen again";
    expect_golden("rec_direct.png", "rec_direct_lv");
}

// Auto HDR on (setting 55 = 16) with auto review off: after the capture the screen shows the
// HDR processing (328, dialog 771) until the companion reports its end, then the idle again.
TEST_F(RecScreen, AnAutoHdrShotShowsTheProcessingUntilItsEnd) {
    ASSERT_EQ(run(std::string("wait mark \"drawsrv\" 10\nwait 2\ntestcmd stgsrv setval,1,55,10\n"
                              "testcmd stgsrv setval,1,140,80\nwait 1\navcapt hdr on\n") +
                  shutter("2", "0.3") + "end\n"),
              0)
        << err();
    std::vector<int> s = states();
    const std::vector<int> shot = {324, 325, 337, 327, 328, 329, 321, 322};
    EXPECT_NE(std::search(s.begin(), s.end(), shot.begin(), shot.end()), s.end());
    EXPECT_EQ(s.back(), 322);
}

// The live view's histogram display (setting 204 = 3): the information display's lines and
// the histogram of the live view that mode control keeps, drawn from the 128 bins the
// companion reports.
TEST_F(RecScreen, TheHistogramDisplayShowsTheInformationAndTheHistogram) {
    ASSERT_EQ(run(std::string("wait mark \"drawsrv\" 10\nwait 3\ntestcmd stgsrv setval,1,204,3\nwait 1\n") +
                  kToLiveView + "snapshot rec_lv_hist.png\nend\n"),
              0)
        << err();
    std::vector<int> s = states();
    const std::vector<int> start = {301, 302, 351, 354};
    EXPECT_NE(std::search(s.begin(), s.end(), start.begin(), start.end()), s.end());
    Picture hist = picture("rec_lv_hist.png");
    EXPECT_GT(hist.count(24, 206, 400, 310, kWhite), 100) << "flash, focus, drive of the information display";
    EXPECT_GT(hist.count(488, 240, 616, 330, kWhite), 2000) << "the histogram's bars";
    EXPECT_EQ(hist.count(488, 240, 500, 300, kWhite), 0) << "no bars at the dark end";
    expect_golden("rec_lv_hist.png", "rec_lv_histogram");
}

// A fresh 4 GiB card of 32 KiB clusters with the size items of a fine picture of 6,000,000
// bytes: the finder shows the 699 shots that fit beside the AV index files the mount makes
// (the capture storage's own count).
TEST_F(RecScreen, TheFinderShowsTheShotsThatFitOnTheCard) {
    for (const char* tool : {"mkfs.fat", "truncate"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    std::filesystem::create_directories(root_ / "root/nv");
    std::ofstream(root_ / "root/nv/bkup.txt") << "01104000 808d5b00\n01107d00 0c000000\n"
                                                  "01107c00 0a000000\n01107e00 00000000\n";
    std::filesystem::create_directories(root_ / "root/media");
    ASSERT_EQ(sh("truncate -s " + std::to_string((uint64_t{4} << 21) * 512) + " " + image() +
                 " && mkfs.fat -F 32 -s 64 " + image() + " >/dev/null 2>&1"),
              0);
    ASSERT_EQ(run("insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\nsnapshot rec_699.png\nend\n"), 0)
        << err();
    EXPECT_EQ(picture("rec_699.png").count(24, 360, 616, 424, kRed), 0) << "no warning";
    expect_golden("rec_699.png", "rec_finder_699");
}

// A card with no room for one more picture of the size items: the shots-left place shows the
// full mark and the warning line says the card is full.
TEST_F(RecScreen, AFullCardShowsItsMarkAndTheWarning) {
    if (!have("mkfs.fat")) GTEST_SKIP() << "mkfs.fat missing";
    std::filesystem::create_directories(root_ / "root/nv");
    std::ofstream(root_ / "root/nv/bkup.txt") << "01104000 808d5b00\n01107d00 0c000000\n"
                                                  "01107c00 0a000000\n01107e00 00000000\n";
    std::filesystem::create_directories(root_ / "root/media");
    ASSERT_EQ(sh("mkfs.fat -C " + image() + " 4096 >/dev/null 2>&1"), 0);
    ASSERT_EQ(run("insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\nsnapshot rec_full.png\nend\n"), 0) << err();
    Picture full = picture("rec_full.png");
    EXPECT_GT(full.count(24, 20, 224, 52, kWhite), 100) << "the full mark";
    EXPECT_GT(full.count(24, 360, 616, 424, kRed), 200) << "the card-full warning";
}

// The finder's sixth lines and the medium's mark: the lens's stabiliser with its shake scale,
// then its shake warning (red, blinking: one of two snapshots half a second apart has it);
// at M the control dial moves the exposure away from the metered one, and the EV line shows
// how far (1/125 s to 1/60 s is a stop over). The live view's information display adds the
// flash compensation.
TEST_F(RecScreen, TheFinderShowsTheStabiliserTheMeteredDifferenceAndTheLiveViewTheFlashCompensation) {
    if (!have("mkfs.fat")) GTEST_SKIP() << "mkfs.fat missing";
    std::filesystem::create_directories(root_ / "root/media");
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + image() + " 262144 >/dev/null 2>&1"), 0);
    ASSERT_EQ(run(std::string("insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\n"
                              "dial stabiliser 3\nwait 1\nsnapshot rec_stab.png\n"
                              "dial shake on\nwait 1.2\nsnapshot rec_shake_a.png\nwait 0.5\nsnapshot rec_shake_b.png\n"
                              "dial shake off\ndial stabiliser 0\ndial mode 4\nwait 2\n" + key("left", "1", "") +
                              "snapshot rec_auto.png\ndial mode 3\nwait 2\n" + key("left", "1", "") +
                              "snapshot rec_m.png\ndial command -3\navwait param 50 1 2\nwait 1\nwait 1\n"
                              "snapshot rec_m_dial.png\ndial mode 0\nwait 1\n" + key("left", "", "") +
                              "testcmd stgsrv setval,1,204,16\nwait 1\n") +
                  kToLiveView + "snapshot rec_lv_info.png\nend\n"),
              0)
        << err();
    constexpr uint32_t kYellow = 0xFFFF00;
    Picture stab = picture("rec_stab.png");
    EXPECT_GT(stab.count(24, 314, 340, 346, kWhite), 200) << "the stabiliser with its scale";
    expect_golden("rec_stab.png", "rec_finder_stabiliser");
    int shake = picture("rec_shake_a.png").count(24, 314, 340, 346, kRed) + picture("rec_shake_b.png").count(24, 314, 340, 346, kRed);
    EXPECT_GT(shake, 200) << "the shake warning";
    // At the auto position the camera chooses white balance, ISO, Tone Lifter, metering and the
    // AF area: the right column and the AF area's line are empty.
    Picture automatic = picture("rec_auto.png");
    EXPECT_EQ(automatic.count(352, 134, 616, 346, kWhite), 0) << "no white balance, ISO, metering, Tone Lifter, EV";
    EXPECT_EQ(automatic.count(24, 428, 616, 460, kWhite), 0) << "no AF area";
    EXPECT_GT(automatic.count(24, 206, 340, 238, kWhite), 100) << "the flash line";
    expect_golden("rec_auto.png", "rec_finder_auto");
    // The metering is the exposure set at first, then a stop over once the shutter is slower.
    Picture m = picture("rec_m.png"), dial = picture("rec_m_dial.png");
    EXPECT_GT(m.count(352, 278, 616, 310, kWhite), 100) << "the metered difference at M";
    int differing = 0;
    for (uint32_t y = 278; y < 310; ++y)
        for (uint32_t x = 352; x < 616; ++x) differing += m.at(x, y) != dial.at(x, y) ? 1 : 0;
    EXPECT_GT(differing, 50) << "the dial moved the metered difference";
    expect_golden("rec_m_dial.png", "rec_finder_manual");
    Picture lv = picture("rec_lv_info.png");
    EXPECT_GT(lv.count(352, 314, 616, 346, kWhite), 100) << "the flash compensation in the live view";
    EXPECT_GT(lv.count(24, 206, 340, 238, kWhite), 100) << "the flash line of the information display";
    EXPECT_GT(lv.count(24, 60, 176, 124, kYellow), 40) << "the mode letter";
    expect_golden("rec_lv_info.png", "rec_lv_info");
}

// The finder's graphic display (its stored display type 17): the shutter-speed and aperture
// scales stand where the information display has the white balance and the metering, the
// exposure compensation on its scale; at S the control dial moves the shutter speed's place.
TEST_F(RecScreen, TheFinderGraphicDisplayPlacesTheShutterSpeedAndTheApertureOnTheirScales) {
    if (!have("mkfs.fat")) GTEST_SKIP() << "mkfs.fat missing";
    std::filesystem::create_directories(root_ / "root/media");
    std::filesystem::create_directories(root_ / "root/nv");
    std::ofstream(root_ / "root/nv/bkup.txt") << "02120400 11\n";
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + image() + " 262144 >/dev/null 2>&1"), 0);
    ASSERT_EQ(run("insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\nsnapshot rec_graphic.png\n"
                  "dial mode 2\nwait 2\n" + key("left", "1", "") + "snapshot rec_graphic_s.png\n"
                  "dial command +3\navwait param 50 1 2\nwait 1\nwait 1\nsnapshot rec_graphic_dial.png\nend\n"),
              0)
        << err();
    Picture p = picture("rec_graphic.png");
    for (uint32_t y : {134u, 206u, 278u})
        EXPECT_GT(p.count(352, y, 616, y + 32, kWhite), 100) << "the shutter scale, the aperture scale, the EV scale at " << y;
    expect_golden("rec_graphic.png", "rec_finder_graphic");
    // A stop faster: the shutter speed's mark moves along its scale, the aperture's stays.
    Picture s = picture("rec_graphic_s.png"), dial = picture("rec_graphic_dial.png");
    auto differing = [&](uint32_t y0) {
        int n = 0;
        for (uint32_t y = y0; y < y0 + 32; ++y)
            for (uint32_t x = 352; x < 616; ++x) n += s.at(x, y) != dial.at(x, y) ? 1 : 0;
        return n;
    };
    EXPECT_GT(differing(134), 20) << "the shutter scale";
    EXPECT_EQ(differing(206), 0) << "the aperture scale";
}

// An idle screen where nothing moves is not drawn again (its draw state 321 is not entered
// from one tick to the next), and what moves still shows: the control dial at S makes
// capture control send its dial record, the companion meters the faster shutter, and the
// screen shows it. The snapshot waits two seconds in two steps: under load the key-scan
// task's hold of the map that carries the new exposure has once waited a second of machine
// time (until the scenario's next step), and the shutter speed then came after a one-step
// wait.
TEST_F(RecScreen, TheIdleScreenIsDrawnAgainOnlyWhenWhatItShowsChanges) {
    ASSERT_EQ(run("wait mark \"drawsrv\" 10\ndial mode 2\nwait 3\nsnapshot rec_s.png\nwait 3\n"
                  "dial command +2\navwait param 50 1 2\nwait 1\nwait 1\nsnapshot rec_s_dial.png\nend\n"),
              0)
        << err();
    std::vector<uint64_t> draws;
    for (const posix::BlogRecord& r : blog("app"))
        if (r.bytes.size() >= 3 && r.bytes[0] == kTypeRec && (r.bytes[1] | r.bytes[2] << 8) == 321)
            draws.push_back(r.microseconds);
    ASSERT_FALSE(draws.empty());
    // The three seconds between the two snapshots' waits hold no draw but the dial's (the
    // guide's end and the new shutter speed, in one draw or two).
    uint64_t last = draws.back();
    size_t late = static_cast<size_t>(std::count_if(draws.begin(), draws.end(), [&](uint64_t t) { return t + 2500000 > last; }));
    EXPECT_LE(late, 2u) << draws.size() << " draws, the last at " << last << " us";
    // The shutter speed's place (the top right line) changed: 1/125 became 1/200.
    Picture before = picture("rec_s.png"), after = picture("rec_s_dial.png");
    int differing = 0;
    for (uint32_t y = 70; y < 115; ++y)
        for (uint32_t x = 440; x < 620; ++x) differing += before.at(x, y) != after.at(x, y) ? 1 : 0;
    EXPECT_GT(differing, 20) << "the dial's shutter speed is shown";
}

// The full press in the direct live view: capture control's release start leaves the direct
// form for the finder the switch names with the manual-focus check kept (425), releases (448),
// and the shot runs its mute, capture and noise reduction (dialog 770) as the finder's does,
// onto the card; the review's entry then starts the finder's family.
TEST_F(RecScreen, TheFullPressInTheDirectLiveViewTakesAPictureThroughItsNoiseReduction) {
    for (const char* tool : {"mkfs.fat", "mcopy", "exiftool"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    second_body();
    std::filesystem::create_directories(root_ / "root/media");
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + image() + " 262144 >/dev/null 2>&1"), 0);
    ASSERT_EQ(run(std::string("insert card vx card.img\n") + to_direct_live_view() +
                  "avcapt nr on\nsnapshot rec_direct_card.png\n" + key("S2", "1", "0.3") +
                  "snapshot rec_direct_nr.png\navsend 51\nwait 2\nsnapshot rec_direct_shot.png\nend\n"),
              0)
        << err();
    std::vector<int> s = states();
    const std::vector<int> shot = {422, 425, 448, 424, 426, 440, 427, 428, 430, 484, 301, 311};
    EXPECT_NE(std::search(s.begin(), s.end(), shot.begin(), shot.end()), s.end());
    EXPECT_EQ(s.back(), 322);
    std::string jpeg = (root_ / "direct.jpg").string();
    ASSERT_EQ(sh("mcopy -o -i " + image() + " ::DCIM/100VXDCF/DSC00001.JPG " + jpeg), 0) << err();
    std::string report = (root_ / "exif.txt").string();
    ASSERT_EQ(sh("exiftool -validate -warning -a " + jpeg + " >" + report), 0);
    EXPECT_NE(read_file(report).find("Validate                        : OK"), std::string::npos) << read_file(report);
    Picture direct = picture("rec_direct_card.png"), nr = picture("rec_direct_nr.png"), shot_done = picture("rec_direct_shot.png");
    EXPECT_NE(direct.at(320, 100), kGround) << "the live picture under the direct form";
    EXPECT_GT(nr.count(100, 200, 540, 300, kWhite), 500) << "the NR dialog";
    EXPECT_EQ(nr.at(320, 440), kGround) << "the finder's screen under the dialog";
    EXPECT_NE(nr.at(540, 350), kGround) << "the dialog's panel";
    EXPECT_EQ(shot_done.at(540, 350), kGround) << "the dialog gone";
    EXPECT_GT(shot_done.count(24, 20, 224, 52, kWhite), 40) << "the finder's shots left again";
}

// The full press while the direct live view is magnified: DEL's magnification starts through
// its start state (395); the release start ends it (396) and, once the display has answered,
// the direct capture runs onto the card.
TEST_F(RecScreen, AFullPressWhileMagnifiedEndsTheMagnificationAndTakesThePicture) {
    for (const char* tool : {"mkfs.fat", "mdir"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " missing";
    }
    second_body();
    std::filesystem::create_directories(root_ / "root/media");
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + image() + " 262144 >/dev/null 2>&1"), 0);
    ASSERT_EQ(run(std::string("insert card vx card.img\n") + to_direct_live_view() +
                  key("del", "0.5", "") + "snapshot rec_zoom_start.png\n" + key("S2", "", "0.3") +
                  "wait 2\nend\n"),
              0)
        << err();
    std::vector<int> s = states();
    const std::vector<int> start = {422, 395, 445, 421, 422};
    const std::vector<int> shot = {422, 396, 425, 448, 424, 426, 440, 430, 484, 301, 311};
    auto at = std::search(s.begin(), s.end(), start.begin(), start.end());
    ASSERT_NE(at, s.end());
    EXPECT_NE(std::search(at, s.end(), shot.begin(), shot.end()), s.end());
    EXPECT_EQ(s.back(), 322);
    std::string listing = (root_ / "dir.txt").string();
    ASSERT_EQ(sh("mdir -b -i " + image() + " ::DCIM/100VXDCF >" + listing), 0) << err();
    EXPECT_NE(read_file(listing).find(".JPG"), std::string::npos) << read_file(listing);
    Picture zoom = picture("rec_zoom_start.png");
    EXPECT_GT(zoom.count(24, 410, 400, 442, 0xFFFF00), 100) << "the magnification";
}

// DEL in the direct live view magnifies it, level 2, 3, then 2 again (7 and 14 times): the
// screen keeps the battery and the magnification; left alone for the timer's 2 s the direct
// form ends, back to the finder the switch names.
TEST_F(RecScreen, DelMagnifiesTheDirectLiveViewUntilItsTimerEndsIt) {
    second_body();
    ASSERT_EQ(run(to_direct_live_view() +
                  key("del", "0.5", "") + "snapshot rec_zoom2.png\n" + key("del", "", "") +
                  "wait 0.5\nsnapshot rec_zoom3.png\n" + key("del", "1", "") + "snapshot rec_zoom_back.png\n"
                  "wait 3\nend\n"),
              0)
        << err();
    std::vector<int> s = states();
    EXPECT_EQ(std::count(s.begin(), s.end(), 445), 3) << "three magnifications";
    const std::vector<int> timer_end = {422, 484, 301, 311};
    EXPECT_NE(std::search(s.begin(), s.end(), timer_end.begin(), timer_end.end()), s.end()) << "the timer ends it";
    EXPECT_EQ(s.back(), 322);
    Picture two = picture("rec_zoom2.png"), three = picture("rec_zoom3.png"), back = picture("rec_zoom_back.png");
    EXPECT_GT(two.count(24, 410, 400, 442, 0xFFFF00), 100) << "the magnification";
    EXPECT_EQ(two.count(24, 134, 400, 202, kWhite), 0) << "no quality and size lines while magnified";
    EXPECT_GT(two.count(416, 20, 616, 52, kWhite), 40) << "the battery";
    auto line_differs = [](const Picture& a, const Picture& b) {
        int n = 0;
        for (uint32_t y = 410; y < 440; ++y)
            for (uint32_t x = 24; x < 400; ++x) n += a.at(x, y) != b.at(x, y) ? 1 : 0;
        return n;
    };
    EXPECT_GT(line_differs(two, three), 20) << "14 times at level 3";
    // The map of the whole picture at the bottom right, the window in its middle: a seventh of
    // the picture at level 2, a fourteenth at level 3.
    constexpr uint32_t kWindow = 0xFFDD44;
    EXPECT_GT(two.count(500, 320, 596, 324, kWhite), 300) << "the map's top edge";
    const int window2 = two.count(504, 324, 592, 388, kWindow), window3 = three.count(504, 324, 592, 388, kWindow);
    EXPECT_GT(window3, 0) << "the window at level 3";
    EXPECT_GT(window2, window3) << "the window smaller at level 3";
    EXPECT_GT(two.count(536, 344, 560, 368, kWindow), window2 / 2) << "the window in the map's middle";
    EXPECT_EQ(line_differs(two, back), 0) << "level 2 again";
}

// The half press focuses: in the focus mode that shows the AF area (setting 19 at 18) the live
// view shows the area's points (all 15 of the wide area) in white, the companion reports the
// centre in focus, and the point turns green with the focus mark beside the soft-key guide;
// the release takes both away again.
TEST_F(RecScreen, TheHalfPressShowsThePointInFocus) {
    ASSERT_EQ(run(std::string("wait mark \"drawsrv\" 10\nwait 3\ntestcmd stgsrv setval,1,19,12\nwait 1\n") + kToLiveView +
                  "snapshot rec_af_area.png\npress S1\nwait 1\nsnapshot rec_af_focus.png\nrelease S1\nwait 1\n"
                  "snapshot rec_af_released.png\nend\n"),
              0)
        << err();
    constexpr uint32_t kGreen = 0x00FF00;
    Picture area = picture("rec_af_area.png"), focus = picture("rec_af_focus.png"), released = picture("rec_af_released.png");
    EXPECT_GT(area.count(300, 220, 340, 260, kWhite), 40) << "the centre point";
    EXPECT_GT(area.count(110, 220, 150, 260, kWhite), 40) << "the left end's point";
    EXPECT_GT(focus.count(300, 220, 340, 260, kGreen), 40) << "the centre in focus";
    EXPECT_EQ(focus.count(110, 220, 150, 260, kWhite), 0) << "the other points give way";
    EXPECT_GT(focus.count(572, 378, 620, 410, kGreen), 40) << "the focus mark";
    EXPECT_EQ(released.count(300, 220, 340, 260, kGreen), 0);
    EXPECT_EQ(released.count(572, 378, 620, 410, kGreen), 0);
    expect_golden("rec_af_area.png", "rec_lv_af_points");
    expect_golden("rec_af_focus.png", "rec_lv_af_focus");
}

// The Grin Trigger on: the live view shows the smile gauge, empty without a face, with the
// normal sensitivity's release mark; the sweep panorama (the mode dial's position 12) names
// its size in the image size's place and shows the direction to sweep (right: the arrow at
// the picture's left side).
TEST_F(RecScreen, TheGrinTriggerShowsItsGaugeAndTheSweepPanoramaItsDirection) {
    ASSERT_EQ(run(std::string("wait mark \"drawsrv\" 10\nwait 3\n") + kToLiveView +
                  "testcmd stgsrv setval,1,22,10\nwait 1\nsnapshot rec_grin.png\n"
                  "dial mode 12\nwait 2\nsnapshot rec_panorama.png\nend\n"),
              0)
        << err();
    Picture grin = picture("rec_grin.png"), panorama = picture("rec_panorama.png");
    EXPECT_GT(grin.count(300, 378, 564, 410, kWhite), 200) << "the gauge";
    EXPECT_GT(panorama.count(28, 200, 92, 272, kWhite), 100) << "the arrow to the right";
    EXPECT_GT(panorama.count(24, 170, 400, 202, kWhite), 200) << "the panorama's size";
    expect_golden("rec_grin.png", "rec_lv_grin");
    expect_golden("rec_panorama.png", "rec_lv_panorama");
}

// The AF illuminator: while the companion reports the lamp lit (its key-scan map's lamp bit,
// which capture control keeps as the display record's AF illuminator byte), the live view
// marks it in yellow above the focus mark; the lamp off takes the mark away.
TEST_F(RecScreen, TheLiveViewMarksTheAfIlluminatorWhileItIsOn) {
    ASSERT_EQ(run(std::string("wait mark \"drawsrv\" 10\nwait 3\n") + kToLiveView +
                  "dial illuminator on\nwait 1\nsnapshot lamp_on.png\ndial illuminator off\nwait 1\nsnapshot lamp_off.png\nend\n"),
              0)
        << err();
    constexpr uint32_t kYellow = 0xFFFF00;
    EXPECT_GT(picture("lamp_on.png").count(416, 346, 616, 378, kYellow), 200) << "the mark";
    EXPECT_EQ(picture("lamp_off.png").count(416, 346, 616, 378, kYellow), 0) << "no mark";
}

// A sweep panorama (mode dial 12) in the live view: the shutter starts the sweep, whose screen
// (394) shows only where to sweep, with the arrow moving on as the companion counts the frames
// (half of them: the arrow half way across); the sweep's end stitches the panorama in the HDR
// state (its "please wait" dialog), whose end goes back to the idle. A sweep that failed goes
// straight back with the invalid-operation guide of its failure.
TEST_F(RecScreen, TheSweepPanoramaShowsItsProgressThenStitches) {
    if (!have("mkfs.fat")) GTEST_SKIP() << "mkfs.fat missing";
    std::filesystem::create_directories(root_ / "root/media");
    for (int result : {0, 2}) {
        SCOPED_TRACE(result);
        std::filesystem::remove(image());
        ASSERT_EQ(sh("mkfs.fat -C -F 32 " + image() + " 262144 >/dev/null 2>&1"), 0);
        const std::string end = "avsend 134 " + std::to_string(result) + " 0 0 0\nwait 3\n";
        ASSERT_EQ(run(std::string("insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\n") + kToLiveView +
                      "dial mode 12\nwait 2\navcapt sweep scenario\n" + shutter("") +
                      "wait 1\nsnapshot sweep_start.png\navsend 127 3 0 0 0 6 0 0 0 0\nwait 1\nsnapshot sweep_half.png\n" +
                      end + "snapshot sweep_done.png\nend\n"),
                  0)
            << err();
        std::vector<int> s = states();
        const std::vector<int> sweep = result == 0 ? std::vector<int>{394, 378, 379} : std::vector<int>{394, 379};
        EXPECT_NE(std::search(s.begin(), s.end(), sweep.begin(), sweep.end()), s.end()) << ::testing::PrintToString(s);
        EXPECT_EQ(s.back(), 372);
        std::filesystem::remove(root_ / "root/dev/blog_app");
        if (result != 0) continue;
        Picture start = picture("sweep_start.png"), half = picture("sweep_half.png");
        // The arrow at the left (the sweep to the right), then half way across (x 28 + 520 / 2).
        EXPECT_GT(start.count(28, 200, 92, 272, kWhite), 100) << "the arrow where the sweep starts";
        EXPECT_EQ(half.count(28, 200, 92, 272, kWhite), 0) << "the arrow has moved on";
        EXPECT_GT(half.count(288, 200, 352, 272, kWhite), 100) << "the arrow half way";
        EXPECT_GT(start.count(100, 80, 540, 112, 0xFFFF00), 200) << "where to sweep";
        EXPECT_EQ(start.count(100, 140, 320, 330, kWhite), 0) << "no shooting information while the sweep is taken";
        expect_golden("sweep_half.png", "rec_lv_sweep");
    }
}

// The live view frames what the picture records, where it focuses and meters: a 16:9 picture's
// band with its ratio, the spot metering's area in the middle, the flexible spot where setting
// 219 puts it (the grid's top left corner);
// DEL starts moving the spot, whose arrows show where it can still go (not up, not left at
// the corner), and RIGHT moves the frame one column.
TEST_F(RecScreen, TheLiveViewFramesTheRecordedAreaAndTheFlexibleSpot) {
    ASSERT_EQ(run(std::string("wait mark \"drawsrv\" 10\nwait 3\ntestcmd stgsrv setval,1,107,8\n"
                              "testcmd stgsrv setval,1,20,4\ntestcmd stgsrv setval,1,219,1\n"
                              "testcmd stgsrv setval,1,25,3\nwait 1\n") +
                  kToLiveView + "snapshot rec_lv_frames.png\n" + key("del", "1", "") + "snapshot rec_lv_spot.png\n" +
                  key("right", "1", "") + "snapshot rec_lv_spot_right.png\nend\n"),
              0)
        << err();
    std::vector<int> s = states();
    EXPECT_NE(std::find(s.begin(), s.end(), 393), s.end()) << "the flexible spot's adjustment";
    constexpr uint32_t kAspect = 0xDDDDDD, kYellow = 0xFFFF00;
    Picture frames = picture("rec_lv_frames.png");
    // The 16:9 band: 616 x 346 in the 616 x 456 picture, its top edge at 67, its foot at 409.
    EXPECT_GT(frames.count(12, 67, 628, 71, kAspect), 1500) << "the band's top edge";
    EXPECT_GT(frames.count(12, 409, 628, 413, kAspect), 1500) << "the band's foot";
    EXPECT_GT(frames.count(560, 380, 620, 404, kWhite), 20) << "its ratio";
    // The spot at column 0, row 0: x 12 + 48 + 520 * 120 / 1200 - 16, y 12 + 115 * 456 / 800 - 16.
    EXPECT_GT(frames.count(96, 61, 128, 65, kWhite), 100) << "the spot's top edge";
    EXPECT_GT(frames.count(96, 61, 100, 93, kWhite), 100) << "the spot's left edge";
    // Spot metering: its area in the middle, 48 pixels square.
    EXPECT_GT(frames.count(296, 216, 344, 220, kWhite), 150) << "the spot metering's top edge";
    EXPECT_GT(frames.count(296, 260, 344, 264, kWhite), 150) << "the spot metering's foot";
    Picture spot = picture("rec_lv_spot.png"), right = picture("rec_lv_spot_right.png");
    EXPECT_GT(spot.count(132, 61, 160, 93, kYellow), 20) << "the arrow to the right";
    EXPECT_GT(spot.count(96, 93, 128, 125, kYellow), 20) << "the arrow down";
    EXPECT_EQ(spot.count(70, 61, 96, 93, kYellow), 0) << "no arrow to the left at the grid's edge";
    EXPECT_EQ(right.count(96, 61, 100, 93, kWhite), 0) << "the spot moved from its first column";
    EXPECT_GT(right.count(121, 61, 125, 93, kWhite), 100) << "the spot one column on (26 pixels)";
    expect_golden("rec_lv_frames.png", "rec_lv_frames");
    expect_golden("rec_lv_spot.png", "rec_lv_flexspot");
}

// The temperature warning (the event server's thermal message with 4): the live view warns in
// red on its warning line and shooting goes on; the warning's end (6) takes it away.
TEST_F(RecScreen, TheLiveViewWarnsThatTheInsideIsHot) {
    if (!have("mkfs.fat")) GTEST_SKIP() << "mkfs.fat missing";
    std::filesystem::create_directories(root_ / "root/media");
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + image() + " 262144 >/dev/null 2>&1"), 0);
    ASSERT_EQ(run(std::string("insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\n") + kToLiveView +
                  "snapshot rec_cool.png\nthermal 4\nwait 1\nsnapshot rec_hot.png\nthermal 6\nwait 1\n"
                  "snapshot rec_cool_again.png\nend\n"),
              0)
        << err();
    EXPECT_EQ(picture("rec_cool.png").count(24, 352, 616, 416, kRed), 0);
    EXPECT_GT(picture("rec_hot.png").count(24, 352, 616, 416, kRed), 200) << "Internal temperature high";
    EXPECT_EQ(picture("rec_cool_again.png").count(24, 352, 616, 416, kRed), 0);
    EXPECT_EQ(states().back(), 372) << "the live view's idle";
}

// The live view's information display names the picture style (setting 57) below the right
// column at P, A, S and M, gives its place to the temperature warning, and has none at the
// auto position, where the camera chooses the style.
TEST_F(RecScreen, TheLiveViewNamesThePictureStyleWhereItIsChosen) {
    if (!have("mkfs.fat")) GTEST_SKIP() << "mkfs.fat missing";
    std::filesystem::create_directories(root_ / "root/media");
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + image() + " 262144 >/dev/null 2>&1"), 0);
    // The information display (setting 204 at 16) in the live view.
    ASSERT_EQ(run(std::string("insert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\ntestcmd stgsrv setval,1,204,16\nwait 1\n") +
                  kToLiveView + "snapshot rec_style.png\ntestcmd stgsrv setval,1,57,32,d\nwait 1\nsnapshot rec_style_vivid.png\n"
                  "thermal 4\nwait 1\nsnapshot rec_style_hot.png\nthermal 6\nwait 1\ndial mode 4\nwait 2\n"
                  "snapshot rec_style_auto.png\nend\n"),
              0)
        << err();
    const uint32_t x0 = 352, y0 = 350, x1 = 616, y1 = 382;
    Picture standard = picture("rec_style.png"), vivid = picture("rec_style_vivid.png");
    EXPECT_GT(standard.count(x0, y0, x1, y1, kWhite), 100) << "Style  Standard";
    EXPECT_GT(vivid.count(x0, y0, x1, y1, kWhite), 100) << "Style  Vivid";
    int differing = 0;
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x) differing += standard.at(x, y) != vivid.at(x, y) ? 1 : 0;
    EXPECT_GT(differing, 100) << "the style's name follows the setting";
    EXPECT_EQ(picture("rec_style_hot.png").count(x0, y0, x1, y1, kWhite), 0) << "the warning's place";
    EXPECT_EQ(picture("rec_style_auto.png").count(x0, y0, x1, y1, kWhite), 0) << "none at the auto position";
}

// The mode dial turned at the finder: the guide of the new mode (its name, what it does and
// how the guide is turned off) takes the place of the setting lines, until a key erases it.
TEST_F(RecScreen, TheModeDialShowsTheGuideOfTheNewModeUntilAKeyErasesIt) {
    ASSERT_EQ(run("wait mark \"drawsrv\" 10\nwait 3\ndial mode 2\nwait 1\nsnapshot rec_guide.png\n" +
                  key("left", "1", "") + "snapshot rec_guide_gone.png\nend\n"),
              0)
        << err();
    EXPECT_EQ(states().back(), 322);
    Picture guide = picture("rec_guide.png"), gone = picture("rec_guide_gone.png");
    EXPECT_GT(guide.count(24, 152, 400, 184, 0xFFFF00), 100) << "the guide's title";
    EXPECT_GT(guide.count(24, 192, 616, 300, kWhite), 1000) << "the mode's description";
    EXPECT_EQ(guide.count(352, 152, 616, 184, kWhite), 0) << "no setting line beside it";
    EXPECT_EQ(gone.count(24, 152, 400, 184, 0xFFFF00), 0) << "the guide erased";
    EXPECT_GT(gone.count(352, 152, 616, 184, kWhite), 40) << "the white balance line again";
    expect_golden("rec_guide.png", "rec_finder_mode_guide");
}

}  // namespace

}  // namespace rec_screen_test
