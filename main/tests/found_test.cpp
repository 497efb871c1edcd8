// camera_main and the faults a random user found: each case runs the scenario kept in
// main/scenarios/found/ (with, where it says so, a few lines of its own after it) and checks
// what the person holding the camera would see: the run ends as its last line says, the
// picture is on the card and other programs read it, the camera suspends, the USB host
// takes the function the camera starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "main/tests/camera_run.h"
#include "main/tests/golden_check.h"
#include "sim/display/display.h"

namespace {

// The recording screens' records in the application's log: {15, state low, state high}.
constexpr uint8_t kRecScreenLog = 15;

class Found : public CameraRun {
protected:
    // The kept scenario of that name.
    static std::string kept(const std::string& name) {
        const std::string text = read_file(std::filesystem::path(camera_test_built(CAMERA_FOUND_DIR)) / name);
        EXPECT_FALSE(text.empty()) << name << " is missing";
        return text;
    }
    std::string image() { return (root_ / "root/media" / card_).string(); }
    // The card's volume behind its partition table, as a file the FAT tools read: copied once
    // for each state of the image (no camera started since, the image's size and times the
    // same), so that the checks of one state share one copy.
    std::string volume() {
        const std::string out = (root_ / "volume.img").string();
        struct stat now {};
        const bool known = ::stat(image().c_str(), &now) == 0;
        const std::string state = image() + " " + std::to_string(spawned_.size()) + " " + std::to_string(now.st_ino) +
                                  " " + std::to_string(now.st_size) + " " + std::to_string(now.st_mtim.tv_sec) + "." +
                                  std::to_string(now.st_mtim.tv_nsec) + " " + std::to_string(now.st_ctim.tv_sec) + "." +
                                  std::to_string(now.st_ctim.tv_nsec);
        if (known && state == volume_state_ && std::filesystem::exists(out)) return out;
        volume_state_.clear();
        const bool copied = copy_volume(image(), out);
        EXPECT_TRUE(copied);
        if (copied && known) volume_state_ = state;
        return out;
    }
    std::string volume_state_;  // the state of the image volume.img was copied from, else ""
    // The stills of the card's first DCF folder, by name.
    std::vector<std::string> stills() {
        const std::string listing = (root_ / "listing.txt").string();
        std::vector<std::string> out;
        if (sh("mdir -b -/ -i " + volume() + " ::DCIM >" + listing + " 2>/dev/null") != 0) return out;
        std::istringstream in(read_file(listing));
        for (std::string line; std::getline(in, line);) {
            if (line.size() > 4 && line.compare(line.size() - 4, 4, ".JPG") == 0) out.push_back(line);
        }
        return out;
    }
    // A still copied off the card, checked by exiftool and djpeg; its picture size.
    std::string readable_still(const std::string& card_path) {
        const std::string jpeg = (root_ / "still.jpg").string();
        const std::string report = (root_ / "exif.txt").string();
        std::filesystem::remove(jpeg);
        EXPECT_EQ(sh("mcopy -n -i " + volume() + " " + card_path + " " + jpeg), 0) << card_path;
        // One exiftool run (a Perl program's start each) for the check and the size.
        EXPECT_EQ(sh("exiftool -s -validate -warning -a -ImageSize " + jpeg + " >" + report), 0) << read_file(report);
        const std::string said = read_file(report);
        EXPECT_NE(said.find("Validate"), std::string::npos) << said;
        EXPECT_EQ(sh("djpeg " + jpeg + " >/dev/null"), 0);
        std::istringstream lines(said);
        for (std::string line; std::getline(lines, line);) {
            const size_t colon = line.find(':');
            if (line.compare(0, 9, "ImageSize") != 0 || colon == std::string::npos) continue;
            std::string size = line.substr(colon + 1);
            size.erase(0, size.find_first_not_of(' '));
            while (!size.empty() && (size.back() == '\n' || size.back() == ' ')) size.pop_back();
            return size;
        }
        ADD_FAILURE() << "no picture size: " << said;
        return "";
    }
    bool card_clean() { return sh("fsck.fat -n " + volume() + " >/dev/null 2>&1") == 0; }
    // The index's three files on the card, none of them empty.
    void expect_index_files_whole() {
        for (const char* name : {"AVIN0001.INP", "AVIN0001.BNP", "AVIN0001.INT"}) {
            const std::filesystem::path copy = root_ / name;
            std::filesystem::remove(copy);
            ASSERT_EQ(sh("mcopy -n -i " + volume() + " ::AVF_INFO/" + name + " " + copy.string()), 0) << name;
            EXPECT_GT(std::filesystem::file_size(copy), 0u) << name;
        }
    }
    // The contents the card's AV index lists (its entries of kind 17, as avidx dumps them).
    size_t indexed_contents() { return indexed_contents(volume()); }
    // The same of the volume copied to `volume_path` (another card's).
    size_t indexed_contents(const std::string& volume_path) { return indexed_entries(volume_path, 17); }
    // The entries of a kind (17 a content, 18 an AVCHD clip) the AV index of the volume copied to
    // `volume_path` lists; 0 where it has no index.
    size_t indexed_entries(const std::string& volume_path, int kind) {
        const std::string index = (root_ / "avin.inp").string(), dumped = (root_ / "dump.txt").string();
        std::filesystem::remove(index);
        if (sh("mcopy -n -i " + volume_path + " ::AVF_INFO/AVIN0001.INP " + index) != 0) return 0;
        EXPECT_EQ(sh(camera_test_built(AVIDX_PATH) + " dump " + index + " > " + dumped + " 2>&1"), 0);
        const std::string listed = read_file(dumped), mark = " kind=" + std::to_string(kind) + " ";
        size_t entries = 0;
        for (size_t at = listed.find(mark); at != std::string::npos; at = listed.find(mark, at + 1)) ++entries;
        return entries;
    }
    // The share of a snapshot of the run (root/NAME: the panel's, or the TV's with "external")
    // that is not black; -1 when it cannot be read.
    double lit_share(const std::string& name) {
        std::vector<uint32_t> rgb;
        uint32_t width = 0, height = 0;
        std::string error;
        if (!sim::display_read_png((root_ / "root" / name).string(), &rgb, &width, &height, &error) || rgb.empty()) {
            ADD_FAILURE() << error;
            return -1;
        }
        size_t lit = 0;
        for (uint32_t v : rgb) lit += (v & 0xFFFFFF) != 0 ? 1 : 0;
        return double(lit) / double(rgb.size());
    }
    std::string card_ = "card.img";  // the card image the checks read, in root/media
    // An SD card's AVCHD tree after the camera's own repair: its database, each stream's clip
    // information, the tree read by libbluray, a clip of the AV index for each stream, and a
    // clean volume.
    void expect_sd_avchd_whole(const std::string& image) {
        const std::string sd = (root_ / "sd-volume.img").string(), listing = (root_ / "sd-listing.txt").string();
        ASSERT_TRUE(copy_volume(image, sd));
        EXPECT_EQ(sh("fsck.fat -n " + sd + " >/dev/null 2>&1"), 0);
        ASSERT_EQ(sh("mdir -/ -b -i " + sd + " ::/PRIVATE/AVCHD/BDMV >" + listing + " 2>/dev/null"), 0);
        const std::string files = read_file(listing);
        EXPECT_NE(files.find("/BDMV/INDEX.BDM"), std::string::npos) << files;
        EXPECT_NE(files.find("/BDMV/MOVIEOBJ.BDM"), std::string::npos) << files;
        size_t streams = 0;
        for (size_t at = files.find(".MTS"); at != std::string::npos && at >= 5; at = files.find(".MTS", at + 1)) {
            const std::string number = files.substr(at - 5, 5);
            ++streams;
            EXPECT_NE(files.find("/CLIPINF/" + number + ".CPI"), std::string::npos) << number << " in " << files;
        }
        const std::string tree = (root_ / "tree").string(), info = (root_ / "info.txt").string();
        std::filesystem::remove_all(tree);
        std::filesystem::create_directories(tree);
        ASSERT_EQ(sh("mcopy -s -n -i " + sd + " ::/PRIVATE/AVCHD " + tree), 0);
        EXPECT_EQ(sh("bd_info " + tree + "/AVCHD > " + info + " 2>&1"), 0) << read_file(info);
        EXPECT_EQ(indexed_entries(sd, 18), streams) << "a clip of the index for each stream";
    }
    // The power-on with the SD card, the recovery's two questions answered, and the power-off.
    static std::string sd_power_on_answered() {
        const std::string enter = "press ENTER\nwait 0.2\nrelease ENTER\n";
        return "insert card sd sd.img\nwait mark \"drawsrv\" 10\nwait mark \"-> App Start Comp.\" 30\nwait 3\n" + enter +
               "wait 1\n" + enter + "settled 15\npoweroff\nsuspended 60\n";
    }
    static bool tools_missing() {
        for (const char* tool : {"mdir", "mcopy", "fsck.fat", "exiftool", "djpeg"}) {
            if (!have(tool)) return true;
        }
        return false;
    }
};

// A sweep panorama in live view, shot again after the scenario's lines to show the camera
// still shoots: the lines after the kept scenario's last power-off.
const char* const kSweepAgain =
    "wake\nwait mark \"Resume 11\" 30\nwait 2\ndial LV_OVF_Change off\nwait 1.8\npress S1\nwait 0.5\n"
    "press S2\nwait 0.3\nrelease S2\nrelease S1\nwait 2\npoweroff\n";

// The sweep panorama (mode dial 12) with the optical finder, where no frame of a sweep
// reaches the sensor: the shutter is not released, so no capture is left half done. The
// power-off after it suspends, the camera wakes, and a sweep in live view then writes its
// stitched picture. Before, the companion ran no sweep: the capture waited for the sweep's
// end for ever, the power key was held behind it and the camera never suspended (status 2).
TEST_F(Found, ASweepWithTheOpticalFinderFiresNothingAndThePowerOffSuspends) {
    if (tools_missing()) GTEST_SKIP() << "mtools, fsck.fat, exiftool and djpeg are needed";
    ASSERT_EQ(run(kept("R1_panorama_shot_then_poweroff_no_suspend.txt") + kSweepAgain, 120), 0) << err();
    EXPECT_NE(err().find("sweep panorama with the optical finder"), std::string::npos) << err();
    const std::vector<std::string> shot = stills();
    ASSERT_EQ(shot.size(), 1u) << "only the sweep in live view writes a picture";
    EXPECT_NE(shot[0].find("DSC00001.JPG"), std::string::npos) << shot[0];
    EXPECT_EQ(readable_still("::DCIM/100VXDCF/DSC00001.JPG"), "4912x1080");
    EXPECT_TRUE(card_clean());
}

// The same press with the USB cable in and out after it: the USB host takes the camera's
// mass-storage function and the run ends with the power-off (before, it never ended).
TEST_F(Found, ASweepWithTheOpticalFinderLeavesTheUsbFunctionAndThePowerOff) {
    if (tools_missing()) GTEST_SKIP() << "mtools, fsck.fat, exiftool and djpeg are needed";
    ASSERT_EQ(run(kept("R2b_panorama_shot_then_usb_hang.txt"), 60), 0) << err();
    EXPECT_TRUE(stills().empty());
    EXPECT_TRUE(card_clean());
}

// A sweep that the companion shot as the finder switch turned to the optical finder (its
// answers late): the screens that took the sweep's end were not the sweep's, and the camera
// asks for the stitch itself. The stitched picture is on the card and the power-off
// suspends. Before, nobody asked for the stitch, the capture waited for it and the camera
// never suspended.
TEST_F(Found, ASweepWhoseEndNoSweepScreenTookIsStitchedAndThePowerOffSuspends) {
    if (tools_missing()) GTEST_SKIP() << "mtools, fsck.fat, exiftool and djpeg are needed";
    ASSERT_EQ(run(kept("sweep_as_the_finder_turns_to_the_optical_finder_then_poweroff_never_suspends.txt"), 120), 0)
        << err();
    EXPECT_EQ(err().find("never asked for the stitch"), std::string::npos) << err();
    const std::vector<std::string> shot = stills();
    ASSERT_EQ(shot.size(), 1u);
    EXPECT_EQ(readable_still("::DCIM/100VXDCF/DSC00001.JPG"), "4912x1080");
    EXPECT_TRUE(card_clean());
}

// The mode dial turned to the sweep panorama at the instant of a full press in live view:
// the companion shoots the plain still its settings page still asks for, and the camera takes
// it as that still. It is on the card, the power-off suspends, and after the wake a sweep
// writes its stitched picture. Before, the live-view screen went to the sweep's state at the
// capture's start and waited there for a sweep's end (and capture control for its stitch):
// the power-off never suspended.
TEST_F(Found, AFullPressAsTheDialTurnsToTheSweepWritesItsStillAndASweepFollows) {
    if (tools_missing()) GTEST_SKIP() << "mtools, fsck.fat, exiftool and djpeg are needed";
    const std::string scenario = kept("sweep_dial_and_full_press_in_one_instant_in_live_view_then_poweroff_never_suspends.txt");
    ASSERT_EQ(run(scenario + "release S2\nrelease S1\n" + kSweepAgain, 120), 0) << err();
    const std::vector<std::string> shot = stills();
    ASSERT_EQ(shot.size(), 3u) << "the first press's still, the one at the dial's instant and the sweep";
    EXPECT_EQ(readable_still("::DCIM/100VXDCF/DSC00002.JPG"), "4272x2400") << "the size the settings gave";
    EXPECT_EQ(readable_still("::DCIM/100VXDCF/DSC00003.JPG"), "4912x1080");
    EXPECT_TRUE(card_clean());
}

// A sweep panorama in live view: the sweep's frames, its end, the stitch the screen asks
// for and the stitched picture written under the number the sweep's start took; then the
// USB host takes the mass-storage function and the power-off suspends. Before, the sweep
// never ended and the cable found no USB function (the line failed).
TEST_F(Found, ASweepInLiveViewWritesItsStitchedPictureAndUsbStarts) {
    if (tools_missing()) GTEST_SKIP() << "mtools, fsck.fat, exiftool and djpeg are needed";
    ASSERT_EQ(run(kept("R2_panorama_lv_shot_then_usb_no_function.txt"), 120), 0) << err();
    const std::string m = marks();
    const size_t sweep_end = m.find("companion: end of sweep");
    const size_t stitch = m.find("companion: stitch");
    ASSERT_NE(sweep_end, std::string::npos) << m;
    ASSERT_NE(stitch, std::string::npos) << m;
    EXPECT_LT(sweep_end, stitch);
    EXPECT_NE(m.find("companion: write request", stitch), std::string::npos) << m;
    const std::vector<std::string> shot = stills();
    ASSERT_EQ(shot.size(), 1u);
    EXPECT_EQ(readable_still("::DCIM/100VXDCF/DSC00001.JPG"), "4912x1080");
    EXPECT_TRUE(card_clean());
}

// The USB cable put in at the instant of a wake: its jack is reported while the camera
// resumes, before the application's boot starts, and the boot's start cleared the factor it
// had raised while the jack stayed recorded as in; no later report repeats it. The first
// screen is now the USB connection: the host takes the mass-storage function, the cable comes
// out and the power-off suspends. Before, the `usb plug` line failed: no USB function.
TEST_F(Found, ACablePluggedAtTheInstantOfAWakeStartsTheUsbFunction) {
    ASSERT_EQ(run(kept("R3_usb_plug_at_wake_missed.txt"), 60), 0) << err();
    EXPECT_EQ(err().find("started no USB function"), std::string::npos) << err();
}

// The card pulled while the USB host holds it as mass storage, then a power cycle with the
// cable in, the cable out and in again: the file server unmounts the pulled card when the
// USB side answers its mark, so after the power-on the media server finds no medium instead
// of waiting for the lent card's unmount, and the next cable starts the USB function again.
// Then the card goes back in and a shot reaches it. Before, the last `usb plug` failed.
TEST_F(Found, ACardPulledInUsbModeLeavesTheUsbFunctionAfterAPowerCycle) {
    if (tools_missing()) GTEST_SKIP() << "mtools, fsck.fat, exiftool and djpeg are needed";
    std::string scenario = kept("R10_card_pulled_in_usb_then_powercycle_usb_replug_no_function.txt");
    const size_t end = scenario.rfind("end\n");
    ASSERT_NE(end, std::string::npos);
    scenario.replace(end, std::string::npos,
                     "wait 2\nusb unplug\nwait 2\ninsert card vx card.img\nwait 3\npress S2\nrelease S2\nwait 3\npoweroff\n");
    ASSERT_EQ(run(scenario, 60), 0) << err();
    EXPECT_EQ(err().find("started no USB function"), std::string::npos) << err();
    const std::vector<std::string> shot = stills();
    ASSERT_EQ(shot.size(), 1u);
    EXPECT_EQ(readable_still("::DCIM/100VXDCF/DSC00001.JPG"), "4272x2848");
    EXPECT_TRUE(card_clean());
}

// Mode dial at 15 with the USB cable in, a power cycle, then the power-off: the main
// switch reaches the application directly, with the mark of the change it starts, and
// through capture control, whose copy starts the change and ends the mark. When capture
// control and the application ran before the event manager had delivered the marked copy,
// the mark came after the change had ended and stayed: the next power key waited in the
// latch for ever and the camera never suspended. The window is a thread switch wide: the
// case runs the camera on one processor, repeats the cable and the power cycle ten times a
// run and makes three runs (before the mend 21 runs in 24 failed at a power key that waited,
// the scenario as found 2 in 30 beside nine others; after it none of either).
TEST_F(Found, ThePowerOffAfterAPowerCycleInUsbModeAlwaysSuspends) {
    std::string scenario = kept("R9_mode15_usb_powercycle_poweroff_intermittent.txt");
    const size_t last = scenario.rfind("poweroff\n");
    ASSERT_NE(last, std::string::npos);
    scenario.erase(last);
    for (int i = 0; i < 10; ++i) {
        scenario += "poweroff\nwait 1.5\nwake\nwait mark \"Resume 11\" 30\nwait 2\nusb unplug\nwait 2\n"
                    "usb plug\nwait 1.14\n";
    }
    scenario += "poweroff\n";
    cpu_ = one_allowed_cpu();
    for (int run_number = 0; run_number < 3; ++run_number) {
        SCOPED_TRACE(run_number);
        std::filesystem::remove_all(root_ / "root");
        ASSERT_EQ(run(scenario, 120), 0) << err();
    }
}

// A movie whose card is pulled leaves the camera a restore to offer for that card; at each
// power-on without the card the media server tells the application so. When the notice came
// while the application booted, the boot took it for a repair to start (with whatever repair
// a screen before the power-off had left): its repair screen was the first screen, went on
// with no card, and the shooting screen ("App Start Comp.") never came. The kept scenario
// (seed 37) is long; the case runs its cause: the movie, the pull, twelve power cycles, on one
// processor (before the mend 8 runs in 8 failed at one of the cycles, and the kept scenario 2
// to 3 runs in 6; after it none of either), then the card put back asks for the recovery.
TEST_F(Found, EveryWakeAfterAMoviesCardWasPulledShowsTheShootingScreen) {
    EXPECT_FALSE(kept("R8_seed37_no_app_start_after_resume.txt").empty());
    std::string scenario =
        "card vx new card.img 256\ninsert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\n"
        "dial LV_OVF_Change off\nwait 2\npress MOVIE\nwait 0.1\nrelease MOVIE\nwait 3\nremove card vx\nwait 3\n";
    for (int i = 0; i < 12; ++i) {
        scenario += "poweroff\nwait 0.3\nwake\nwait mark \"Resume 11\" 30\nwait mark \"App Start Comp.\" 30\nwait 1\n";
    }
    scenario += "poweroff\nwait 0.3\ninsert card vx card.img\nwake\nwait mark \"Resume 11\" 30\nwait 8\nsnapshot " +
                (root_ / "back.png").string() + "\npoweroff\n";
    cpu_ = one_allowed_cpu();
    ASSERT_EQ(run(scenario, 120), 0) << err();
    camera_expect_golden(root_ / "back.png", "found_recover_interrupted_movie");
}

// A TV on the HDMI cable from the start and the half press while the output goes over to
// it: the recording screen, asked to hand over to playback while capture control is busy,
// stays and answers the output's redraw, so that the output's change ends. The full press
// then writes its picture and the power-off suspends; after the wake PLAY shows the picture on
// the TV. Before, the request was dropped: the output's change never ended, the event manager
// held the main switch's off in its latch for ever and the camera never suspended (status 2).
TEST_F(Found, AHalfPressWhileTheOutputGoesOverToTheTvLeavesThePowerOff) {
    if (tools_missing()) GTEST_SKIP() << "mtools, fsck.fat, exiftool and djpeg are needed";
    std::string scenario = kept("hdmi_at_start_half_press_then_poweroff_never_suspends.txt");
    const size_t off = scenario.rfind("poweroff\n");
    ASSERT_NE(off, std::string::npos);
    scenario.replace(off, std::string::npos,
                     "wait 0.5\npress S2\nwait 0.3\nrelease S2\nrelease S1\nwait 4\npoweroff\nsuspended 60\nwake\n"
                     "wait mark \"Resume 11\" 30\nwait mark \"App Start Comp.\" 30\nwait 2\n" +
                         key("play", "3") + "snapshot tv.png external\npoweroff\nsuspended 60\n");
    ASSERT_EQ(run(scenario, 60), 0) << err();
    const std::vector<std::string> shot = stills();
    ASSERT_EQ(shot.size(), 1u);
    EXPECT_EQ(readable_still("::DCIM/100VXDCF/DSC00001.JPG"), "4272x2848");
    EXPECT_TRUE(card_clean());
    EXPECT_GT(lit_share("tv.png"), 0.5) << "the TV shows the picture";
}

// A still shot while a movie records, in each movie type: the media core takes no change of
// the card's index while a recording writes, so the still's registration is held and made when
// the recording's writer has ended; an MP4 recording holds its number from its start, so the
// still takes the next one. After the power-off the index lists the movie and the still.
// Before, the refused registration was dropped (the index listed the movie alone, and no later
// power-on learnt the still), and in MP4 the still took the recording's number, under which the
// index kept only the movie.
TEST_F(Found, AStillShotWhileAMovieRecordsIsInTheCardsIndex) {
    if (tools_missing()) GTEST_SKIP() << "mtools, fsck.fat, exiftool and djpeg are needed";
    const std::string found = kept("still_during_avchd_movie_not_in_index.txt");
    const std::string booted = "wait mark \"drawsrv\" 10\n";
    const size_t at = found.find(booted);
    ASSERT_NE(at, std::string::npos);
    struct Row {
        const char* type;  // MOVIE_TYPE: 1 AVCHD, 2 MP4
        const char* still;
        const char* movie;  // a file of the movie's, by its path on the card
    };
    for (const Row& row : {Row{"1", "DSC00001.JPG", "AVCHD/BDMV/STREAM/00000.MTS"},
                           Row{"2", "DSC00002.JPG", "MP_ROOT/100ANV01/MAH00001.MP4"}}) {
        SCOPED_TRACE(row.type);
        std::filesystem::remove_all(root_ / "root");
        std::string scenario = found;
        scenario.insert(at + booted.size(), std::string("setting MOVIE_TYPE ") + row.type + "\nwait 1\n");
        ASSERT_EQ(run(scenario, 60), 0) << err();
        const std::vector<std::string> shot = stills();
        ASSERT_EQ(shot.size(), 1u);
        EXPECT_NE(shot[0].find(row.still), std::string::npos) << shot[0];
        EXPECT_EQ(readable_still(std::string("::DCIM/100VXDCF/") + row.still), "4272x2848");
        EXPECT_EQ(sh("mdir -i " + volume() + " ::" + row.movie + " >/dev/null 2>&1"), 0) << row.movie;
        EXPECT_EQ(indexed_contents(), 2u) << "the movie and the still";
        EXPECT_TRUE(card_clean());
    }
}

// In playback a TV on the HDMI cable and AEL 0.68 s later, while the output goes over to the
// TV: the screen's mute, answered busy by the display control while it switches the output,
// is asked for again a tick later and the switch ends; back in shooting a shot is written,
// PLAY shows it on the TV and the power-off suspends. Before, the mute was asked for again at once: the answer and the request chased
// each other between the application and the mode task, the tasks that end the switch never
// ran, the clock stood still and the camera never ended.
TEST_F(Found, AelWhileTheOutputGoesOverToTheTvInPlaybackLeavesTheCameraWorking) {
    if (tools_missing()) GTEST_SKIP() << "mtools, fsck.fat, exiftool and djpeg are needed";
    std::string scenario = kept("play_tv_plugged_then_ael_spins_the_scene_engine.txt");
    const size_t end = scenario.rfind("end\n");
    ASSERT_NE(end, std::string::npos);
    // Then back to shooting, a shot, and PLAY shows it on the TV.
    scenario.replace(end, std::string::npos,
                     key("play", "3") + shutter() + key("play", "3") + "snapshot tv.png external\npoweroff\nsuspended 60\n");
    ASSERT_EQ(run(scenario, 60), 0) << err();
    EXPECT_EQ(readable_still("::DCIM/100VXDCF/DSC00001.JPG"), "4272x2848");
    EXPECT_TRUE(card_clean());
    EXPECT_GT(lit_share("tv.png"), 0.5) << "the TV shows the picture";
}

// A key held through the power-off and the wake, the Fn key as a person holds it while
// switching on (the kept scenario: in mass storage, a card swap, PLAY, a full press, then Fn
// pressed and the camera switched off with it down; the cable out while it sleeps). A wake
// starts with factor below 2, where the held keys choose no first screen: the camera comes
// back to the shooting screen, and after the key is let go a shot is written. Before, the Fn
// key raised 0x2000 at every start, which below 2 is the HDMI cable's factor: the camera woke
// to playback on a TV that was not there and the shooting screen never came (status 3).
TEST_F(Found, AKeyHeldThroughAWakeLeavesTheShootingScreenFirst) {
    if (tools_missing()) GTEST_SKIP() << "mtools, fsck.fat, exiftool and djpeg are needed";
    EXPECT_FALSE(kept("usb_card_swap_then_cable_out_asleep_no_app_start.txt").empty());
    for (const char* held : {"func", "play"}) {
        SCOPED_TRACE(held);
        std::filesystem::remove_all(root_ / "root");
        const std::string scenario = std::string("card vx new card.img 256\ninsert card vx card.img\nwait mark \"drawsrv\" 10\n"
                                                 "wait 3\npress ") + held + "\nwait 0.3\npoweroff\nsuspended 60\nwait 1\nwake\n"
                                     "wait mark \"Resume 11\" 30\nwait mark \"App Start Comp.\" 30\nwait 2\n"
                                     "snapshot woke.png\nrelease " + held + "\nwait 1\n" + shutter() + "poweroff\nsuspended 60\n";
        ASSERT_EQ(run(scenario, 60), 0) << err();
        EXPECT_GT(lit_share("woke.png"), 0.1) << "the panel shows the shooting screen";
        const std::vector<std::string> shot = stills();
        ASSERT_EQ(shot.size(), 1u);
        EXPECT_EQ(readable_still("::DCIM/100VXDCF/DSC00001.JPG"), "4272x2848");
        EXPECT_TRUE(card_clean());
    }
}

// A PC's cable in and out in mass storage, a half press, the service tool's cable, the main
// switch off. The service cable's USB connection starts before the tool's host configures
// anything; when the card's mount notice came after the card state USB control started with,
// the card change was still waiting in the unit's queue when the mode task's USB restart asked
// for the stop, which now flushes the change through the first class of the list (no class
// is active before a configuration) and ends. Before, only an active class was flushed: the
// stop was never answered, the mode task waited in its USB restart step and the main
// switch's pre-off stayed parked there, so the camera never suspended (status 2). The thread
// order decides: the case makes four runs on one processor (before the mend the first run
// failed so in 5 cases of 5, and the kept scenario on the release build in 5 runs of 14;
// after it no case of 10 and no run of 10); each run then takes the cable out, wakes the
// camera and writes a shot.
TEST_F(Found, TheServiceCableAfterMassStorageLeavesThePowerOff) {
    if (tools_missing()) GTEST_SKIP() << "mtools, fsck.fat, exiftool and djpeg are needed";
    const std::string port = std::to_string(camera_test_free_port());
    std::string scenario = kept("usb_then_half_press_then_service_cable_poweroff_intermittent.txt");
    const std::string kept_port = "usb plug service 20160\n";
    const size_t plug = scenario.find(kept_port);
    ASSERT_NE(plug, std::string::npos);
    scenario.replace(plug, kept_port.size(), "usb plug service " + port + "\n");
    scenario += "usb unplug\nwake\nwait mark \"Resume 11\" 30\nwait mark \"App Start Comp.\" 30\nwait 1\n" + shutter() +
                "poweroff\nsuspended 60\n";
    cpu_ = one_allowed_cpu();
    for (int run_number = 0; run_number < 4; ++run_number) {
        SCOPED_TRACE(run_number);
        std::filesystem::remove_all(root_ / "root");
        ASSERT_EQ(run(scenario, 60), 0) << err();
        const std::vector<std::string> shot = stills();
        ASSERT_EQ(shot.size(), 1u);
        EXPECT_EQ(readable_still("::DCIM/100VXDCF/DSC00001.JPG"), "4272x2848");
        EXPECT_TRUE(card_clean());
    }
}

// A new card and the main switch off as the drawing starts, while the card's AV index is
// being made: the media server's off takes it to its suspend, which comes after the work it
// has queued (the index's making among it), and the mode task hears the off at the
// suspend's end; the next power-on finds the three index files whole. Before, the server
// answered the off at once, the card was unmounted under the index being written, and
// AVIN0001.INT, .BNP or .INP stayed 0 bytes through every later power-on (the kept scenario
// with every fault kind on: 4 runs in 10 on the release build; after it none in 10). Each
// run here a seed of its own.
TEST_F(Found, APowerOffWhileANewCardsIndexIsMadeLeavesItWhole) {
    if (tools_missing()) GTEST_SKIP() << "mtools, fsck.fat, exiftool and djpeg are needed";
    const std::string found = kept("new_card_poweroff_at_first_mount_empty_index_file.txt");
    const std::string again = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait mark \"-> App Start Comp.\" 30\n"
                              "wait 3\npoweroff\nsuspended 60\n";
    for (int run_number = 0; run_number < 4; ++run_number) {
        SCOPED_TRACE(run_number);
        std::filesystem::remove_all(root_ / "root");
        env_ = {{"CAMERA_FAULTS", "all"}, {"CAMERA_SEED", std::to_string(47 + run_number)}};
        ASSERT_EQ(run(found, 60), 0) << err();
        env_.clear();
        ASSERT_EQ(run(again, 60), 0) << err();
        ASSERT_NO_FATAL_FAILURE(expect_index_files_whole());
        EXPECT_EQ(indexed_contents(), 0u);
        EXPECT_TRUE(card_clean());
    }
}

// A new card and the battery out while its AV index is being formatted: the journal keeps the
// format open, and the next power-on asks for the recovery; answered, the index's salvage
// clears what the format left and a new index is made from what the card holds, so the
// camera shoots and the still is in the index, every index file whole. Before, the mount
// never asked the index for its salvage (AVIN0001.INT stayed 0 bytes through every power-on),
// and once it did, the salvage left the card without an index ("Memory card error.", the
// release locked).
TEST_F(Found, ABatteryOutWhileANewCardsIndexIsFormattedIsRecoveredAndTheCameraShoots) {
    if (tools_missing()) GTEST_SKIP() << "mtools, fsck.fat, exiftool and djpeg are needed";
    const std::string found = kept("new_card_battery_out_at_first_mount_empty_preview_file.txt");
    const std::string enter = "press ENTER\nwait 0.2\nrelease ENTER\n";
    const std::string again = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait mark \"-> App Start Comp.\" 30\n"
                              "wait 3\n" + enter + "wait 1\n" + enter + "settled 15\nshoot 1\nwait 3\npoweroff\nsuspended 60\n";
    for (int run_number = 0; run_number < 2; ++run_number) {
        SCOPED_TRACE(run_number);
        std::filesystem::remove_all(root_ / "root");
        env_ = {{"CAMERA_FAULTS", "all"}, {"CAMERA_SEED", "39"}};
        ASSERT_EQ(run(found, 60), 0) << err();
        env_.clear();
        ASSERT_EQ(run(again, 90), 0) << err() << "the shot after the recovery";
        for (const char* name : {"AVIN0001.INP", "AVIN0001.BNP", "AVIN0001.INT", "PRV00001.BIN", "STAT0000.BIN"}) {
            const std::filesystem::path copy = root_ / name;
            std::filesystem::remove(copy);
            ASSERT_EQ(sh("mcopy -n -i " + volume() + " ::AVF_INFO/" + name + " " + copy.string()), 0) << name;
            EXPECT_GT(std::filesystem::file_size(copy), 0u) << name;
        }
        ASSERT_EQ(stills().size(), 1u);
        EXPECT_EQ(readable_still("::DCIM/100VXDCF/DSC00001.JPG"), "4272x2848");
        EXPECT_EQ(indexed_contents(), 1u);
        EXPECT_TRUE(card_clean());
    }
}

// A new card whose AV index the camera makes (the card refusing one of its writes, so that
// AVIN0001.INP stays 0 bytes), pulled, an SD card mounted in the same slot, the power off: the
// flash's journals now describe the SD card. At the next power-on with the first card the
// quick mount finds another card than the one it recorded, so the journals go and the index
// is read from the card's own files: found unusable, it is made anew, every index file whole,
// and the shot after it is in it. Before, the quick mount took the SD card's journal as the
// first card's index, which read nothing from the empty file, and AVIN0001.INP stayed 0 bytes.
TEST_F(Found, ACardAnotherCardFollowedInTheSlotHasItsIndexMadeAgainFromItsOwnFiles) {
    if (tools_missing()) GTEST_SKIP() << "mtools, fsck.fat, exiftool and djpeg are needed";
    const std::string found = kept("new_card_pulled_while_its_index_is_made_then_sd_card_empty_index_file.txt");
    const std::string again = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait mark \"-> App Start Comp.\" 30\n"
                              "wait 3\nshoot 1\nwait 3\npoweroff\nsuspended 60\n";
    for (const char* seed : {"1", "11"}) {
        SCOPED_TRACE(seed);
        std::filesystem::remove_all(root_ / "root");
        std::filesystem::create_directories(root_ / "root/nv");
        // Auto power off off, both slots watched (the SD card is seen), as the random user runs.
        std::ofstream(root_ / "root/nv/bkup.txt") << "00115000 00\n01031000 03\n";
        env_ = {{"CAMERA_FAULTS", "all"}, {"CAMERA_SEED", seed}};
        ASSERT_EQ(run(found, 60), 0) << err();
        env_.clear();
        ASSERT_EQ(run(again, 60), 0) << err();
        ASSERT_NO_FATAL_FAILURE(expect_index_files_whole());
        ASSERT_EQ(stills().size(), 1u);
        EXPECT_EQ(indexed_contents(), 1u);
        EXPECT_TRUE(card_clean());
    }
}

// The HDMI cable plugged while a late companion answer keeps the display control busy: each
// request for the TV is answered busy, and the application asks again a millisecond after
// each answer, so the machine's time goes on, the companion's answer comes and the output's
// change ends as it does with no late answer (the recording screen hands over to playback:
// the panel the same, pixel for pixel), and the power-off suspends. Before, the application
// asked again at once: the application and mode tasks passed the request back and forth in
// one instant for ever, and the run never ended.
TEST_F(Found, AnHdmiCablePluggedWhileTheDisplayIsBusyGetsTheTvOnceItIsFree) {
    std::string scenario = kept("hdmi_plugged_while_the_display_is_busy_spins_the_device_request.txt");
    const size_t unplug = scenario.rfind("hdmi unplug\n");
    ASSERT_NE(unplug, std::string::npos);
    scenario.insert(unplug, "wait 7\nsnapshot panel.png\n");
    std::string unhurried;
    for (const char* seed : {"", "2", "7"}) {
        SCOPED_TRACE(seed);
        std::filesystem::remove_all(root_ / "root");
        env_.clear();
        if (*seed != '\0') env_ = {{"CAMERA_FAULTS", "companion-late=0.3"}, {"CAMERA_SEED", seed}};
        ASSERT_EQ(run(scenario, 60), 0) << err();
        const std::string panel = read_file(root_ / "root/panel.png");
        ASSERT_FALSE(panel.empty());
        if (*seed == '\0') unhurried = panel;
        else EXPECT_TRUE(panel == unhurried) << "the panel after the output's change, as with no late answer";
    }
    env_.clear();
}

// Live view, a movie whose card refuses a write at its start, the main switch off at once: the
// wake finds the movie's recording still open in the card's index and asks for its recovery
// over the movie screen; answered, the recording application's start completes, and after the
// next power-on (the card mounted afresh, its recovery asked and answered) a shot is written
// and read. Before, the questions followed the recovery the wake runs, with the media server
// still in that recovery, which goes nowhere but back to neutral: the recovery asked of it
// never started, "Recovering the movie..." stayed up and "App Start Comp." never came. With the
// tasks' turns on virtual time the seed decides the order; before, the host's schedule did,
// and in some orders the answers ended without the recording application's start.
TEST_F(Found, AMovieLeftOpenByTheOffIsRecoveredAtTheWakeWhenAsked) {
    if (tools_missing()) GTEST_SKIP() << "mtools, fsck.fat, exiftool and djpeg are needed";
    const std::string found = kept("movie_recording_then_main_switch_off_repair_at_wake.txt");
    const std::string enter = "press ENTER\nwait 0.2\nrelease ENTER\n";
    const std::string again = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait mark \"-> App Start Comp.\" 30\n"
                              "wait 3\n" + enter + "wait 1\n" + enter + "settled 15\nshoot 1\nwait 3\npoweroff\nsuspended 60\n";
    // The card's refusal alone: the other kinds' draws (a flash page, a slow write) move the
    // card's second refusal into the recovery in some thread orders.
    env_ = {{"CAMERA_FAULTS", "card-write-fail=0.002"}, {"CAMERA_SEED", "34"}};
    ASSERT_EQ(run(found, 90), 0) << err() << "the recording application's start after the answers";
    env_.clear();
    ASSERT_EQ(run(again, 90), 0) << err();
    ASSERT_EQ(stills().size(), 1u);
    EXPECT_EQ(readable_still("::DCIM/100VXDCF/DSC00001.JPG"), "4272x2848");
    EXPECT_TRUE(card_clean());
}

// Live view, a movie whose card refuses a write 1.5 s in: the camera asks at once, over the
// movie screen, to recover it; the cable plugged while the question is up waits for the
// recovery screen's end, so a person answers both questions first, after which the cable's
// function starts (the PC takes the camera's drive) and, the next power-on's recovery answered
// too, the card is consistent and takes a shot. The random user plugged the cable without
// answering, and the cable's wait ran out ("the camera started no USB function").
TEST_F(Found, ACableAfterAMovieTheCardCutStartsItsFunctionOnceTheRecoveryIsAnswered) {
    if (tools_missing()) GTEST_SKIP() << "mtools, fsck.fat, exiftool and djpeg are needed";
    std::string found = kept("movie_card_write_fail_recovery_question_then_usb_no_function.txt");
    const size_t end = found.rfind("end\n");
    ASSERT_NE(end, std::string::npos);
    found.replace(end, 4, "wait 2\nusb unplug\nwait 2\npoweroff\nsuspended 60\n");
    const std::string enter = "press ENTER\nwait 0.2\nrelease ENTER\n";
    const std::string again = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait mark \"-> App Start Comp.\" 30\n"
                              "wait 3\n" + enter + "wait 1\n" + enter + "settled 15\nshoot 1\nwait 3\npoweroff\nsuspended 60\n";
    env_ = {{"CAMERA_FAULTS", "card-write-fail=0.002"}, {"CAMERA_SEED", "40"}};
    ASSERT_EQ(run(found, 90), 0) << err() << "the cable's function after the answers";
    env_.clear();
    ASSERT_EQ(run(again, 90), 0) << err();
    ASSERT_EQ(stills().size(), 1u);
    EXPECT_EQ(readable_still("::DCIM/100VXDCF/DSC00001.JPG"), "4272x2848");
    EXPECT_TRUE(card_clean());
}

// Live view, a movie whose card refuses a write 1.5 s in: the camera asks to recover it, and
// the card is pulled with the question up. The person's two answers then leave the recovery
// screen for the shooting screen ("No card"), the cable's function starts, and the card, put
// back at the next power-on, is asked about once more, recovered, and takes a shot. The random
// user pulled an SD card 1 s after a movie so: the go-ahead found the card's movie database
// unreadable, "Repair failed." stayed up waiting for a card that was not there, and the cable
// started no function.
TEST_F(Found, ACardPulledUnderTheRecoveryQuestionLeavesTheScreenAndTheCableStartsItsFunction) {
    if (tools_missing()) GTEST_SKIP() << "mtools, fsck.fat, exiftool and djpeg are needed";
    const std::string enter = "press ENTER\nwait 0.2\nrelease ENTER\n";
    const std::string pulled = "card vx new card.img 256\ninsert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\n"
                               "dial LV_OVF_Change off\nwait 0.76\npress MOVIE\nrelease MOVIE\nwait 1.55\npress MOVIE\n"
                               "wait 0.85\nrelease MOVIE\nwait 3\nremove card vx\nwait 2\n" + enter + "wait 1\n" + enter +
                               "wait 3\nusb plug\nwait 2\nusb unplug\nwait 2\npoweroff\nsuspended 60\n";
    const std::string again = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait mark \"-> App Start Comp.\" 30\n"
                              "wait 3\n" + enter + "wait 1\n" + enter + "settled 15\nshoot 1\nwait 3\npoweroff\nsuspended 60\n";
    env_ = {{"CAMERA_FAULTS", "card-write-fail=0.002"}, {"CAMERA_SEED", "40"}};
    ASSERT_EQ(run(pulled, 90), 0) << err() << "the cable's function after the answers with the card out";
    env_.clear();
    ASSERT_EQ(run(again, 90), 0) << err();
    ASSERT_EQ(stills().size(), 1u);
    EXPECT_EQ(readable_still("::DCIM/100VXDCF/DSC00001.JPG"), "4272x2848");
    EXPECT_TRUE(card_clean());
}

// A still whose registration in the card's AV index did not finish: the battery taken out as
// it is registered (the next power-on's salvage rolls the index back to before it), or the
// card refusing the write of the index's first sector as it is registered (the index left to
// be rescued, then the card pulled and put back, and a second still shot). After one more
// power-on, with the recovery's questions answered, and a shot, the index holds every still
// the card holds and each reads. Before, the picture stayed on the card and out of the index
// for good: the salvage's rollback was never followed by what the card held, and nothing
// rescued an index left so at the next mount (the second row's later still was lost too).
TEST_F(Found, AStillWhoseRegistrationWasCutIsInTheCardsIndexAfterThePowerOn) {
    if (tools_missing()) GTEST_SKIP() << "mtools, fsck.fat, exiftool and djpeg are needed";
    const std::string enter = "press ENTER\nwait 0.2\nrelease ENTER\n";
    const std::string again = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait mark \"-> App Start Comp.\" 30\n"
                              "wait 3\n" + enter + "wait 1\n" + enter + "settled 15\nshoot 1\nwait 3\npoweroff\nsuspended 60\n";
    struct Row {
        const char* file;
        const char* faults;  // CAMERA_FAULTS of the kept scenario's run ("" none)
        const char* seed;
        size_t stills;       // on the card after the shot that follows
    };
    for (const Row& row : {Row{"battery_out_as_a_still_is_registered_not_in_index.txt", "all", "2", 2},
                           Row{"index_write_refused_at_a_still_then_later_stills_not_in_index.txt", "", "6", 3}}) {
        SCOPED_TRACE(row.file);
        std::filesystem::remove_all(root_ / "root");
        env_ = {{"CAMERA_SEED", row.seed}};
        if (row.faults[0] != '\0') env_.push_back({"CAMERA_FAULTS", row.faults});
        ASSERT_EQ(run(kept(row.file), 60), 0) << err();
        env_.clear();
        ASSERT_EQ(run(again, 90), 0) << err() << "the shot after the power-on";
        const std::vector<std::string> shot = stills();
        ASSERT_EQ(shot.size(), row.stills);
        EXPECT_EQ(indexed_contents(), row.stills) << "every still the card holds";
        for (const std::string& line : shot) {
            const std::string name = line.substr(line.rfind('/') + 1);
            EXPECT_EQ(readable_still("::DCIM/100VXDCF/" + name), "4272x2848") << name;
        }
        EXPECT_TRUE(card_clean());
    }
}

// A still the card's AV index lists whose file the card does not hold: a registration that
// reached the card while the card refused the still's own directory and FAT writes (the card
// takes none until it is mounted again), or a still a computer removed. At the next power-on
// the load removes it from the index, so the index lists what the card holds and the next
// still takes a number of its own. Before, the index kept it for good: the load registered
// what the index lacked, and looked no further once it listed as many stills as the card held
// or more.
TEST_F(Found, AStillTheIndexListsAndTheCardLacksGoesFromTheIndexAtThePowerOn) {
    if (tools_missing() || !have("mdel")) GTEST_SKIP() << "mtools, fsck.fat, exiftool and djpeg are needed";
    const std::string on = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait mark \"-> App Start Comp.\" 30\nwait 3\n";
    const std::string off = "wait 3\npoweroff\nsuspended 60\n";
    ASSERT_EQ(run("card vx new card.img 256\n" + on + "shoot 1\nwait 3\nshoot 1\n" + off, 90), 0) << err();
    ASSERT_EQ(stills().size(), 2u);
    ASSERT_EQ(indexed_contents(), 2u);
    const uint64_t start = volume_start(image());
    ASSERT_NE(start, 0u);
    ASSERT_EQ(sh("mdel -i " + image() + "@@" + std::to_string(start) + " ::DCIM/100VXDCF/DSC00002.JPG"), 0);
    ASSERT_EQ(run(on + off, 60), 0) << err();
    ASSERT_EQ(stills().size(), 1u);
    EXPECT_EQ(indexed_contents(), 1u) << "the still the card lacks";
    ASSERT_EQ(run(on + "shoot 1\n" + off, 60), 0) << err();
    const std::vector<std::string> shot = stills();
    ASSERT_EQ(shot.size(), 2u);
    EXPECT_EQ(indexed_contents(), 2u);
    for (const std::string& line : shot) {
        const std::string name = line.substr(line.rfind('/') + 1);
        EXPECT_EQ(readable_still("::DCIM/100VXDCF/" + name), "4272x2848") << name;
    }
    EXPECT_TRUE(card_clean());
}

// A new card that refuses a write as its AV index is made, and again at the wake, as the index
// made anew writes its private file: PRV00001.BIN stays on the card with no bytes. The next
// power-on's load removes it (it is missing to the index either way), so the card lists no
// empty file, and the first still's registration writes it whole. Before, each power-on loaded
// it as missing and left it 0 bytes until a still was registered.
TEST_F(Found, APrivateIndexFileACardRefusedIsNotLeftEmptyByThePowerOnAfter) {
    if (tools_missing()) GTEST_SKIP() << "mtools, fsck.fat, exiftool and djpeg are needed";
    const std::string found = kept("new_card_write_refused_as_its_index_is_made_empty_private_index_file.txt");
    const std::string on = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait mark \"-> App Start Comp.\" 30\nwait 3\n";
    const std::string off = "wait 3\npoweroff\nsuspended 60\n";
    const std::filesystem::path copy = root_ / "PRV00001.BIN";
    env_ = {{"CAMERA_FAULTS", "all"}, {"CAMERA_SEED", "39"}};
    ASSERT_EQ(run(found, 60), 0) << err();
    env_.clear();
    ASSERT_EQ(run(on + off, 60), 0) << err();
    std::filesystem::remove(copy);
    if (sh("mcopy -n -i " + volume() + " ::AVF_INFO/PRV00001.BIN " + copy.string() + " 2>/dev/null") == 0) {
        EXPECT_GT(std::filesystem::file_size(copy), 0u) << "listed, and empty";
    }
    EXPECT_TRUE(card_clean());
    ASSERT_EQ(run(on + "shoot 1\n" + off, 60), 0) << err();
    for (const char* name : {"AVIN0001.INP", "AVIN0001.BNP", "AVIN0001.INT", "PRV00001.BIN", "STAT0000.BIN"}) {
        const std::filesystem::path file = root_ / name;
        std::filesystem::remove(file);
        ASSERT_EQ(sh("mcopy -n -i " + volume() + " ::AVF_INFO/" + name + " " + file.string()), 0) << name;
        EXPECT_GT(std::filesystem::file_size(file), 0u) << name;
    }
    ASSERT_EQ(stills().size(), 1u);
    EXPECT_EQ(readable_still("::DCIM/100VXDCF/DSC00001.JPG"), "4272x2848");
    EXPECT_EQ(indexed_contents(), 1u);
    EXPECT_TRUE(card_clean());
}

// An SD card's first AVCHD movie started, the card pulled a quarter of a second in and another
// card put in at once, the power off: the SD card keeps an AVCHD root that holds only an empty
// stream (the database is written at the recording's close), and the journal that knew of the
// recording went with the other card's mount. At the SD card's next mount the root goes, so
// the card lists no empty stream and records its next movie as a fresh card does, and other
// programs read it. Before, the empty stream stayed, the database never loaded ("Image
// database is damaged." at the movie key) and the card recorded no movie.
TEST_F(Found, AnSdCardPulledAtItsFirstMoviesStartRecordsItsNextMovie) {
    if (tools_missing()) GTEST_SKIP() << "mtools, fsck.fat, exiftool and djpeg are needed";
    std::string found = kept("sd_card_pulled_at_an_avchd_movies_start_another_card_in_empty_stream_left.txt");
    std::filesystem::create_directories(root_ / "root/media");
    std::filesystem::create_directories(root_ / "root/nv");
    std::ofstream(root_ / "root/nv/bkup.txt") << "00115000 00\n01031000 03\n";
    const std::string pc = (root_ / "root/media/pc.img").string();
    ASSERT_EQ(sh("truncate -s 64M " + pc + " && /sbin/mkfs.fat -F 32 " + pc + " >/dev/null"), 0);
    ASSERT_EQ(run(found, 60), 0) << err();
    const std::string on = "wait mark \"drawsrv\" 10\nwait mark \"-> App Start Comp.\" 30\nwait 3\n";
    ASSERT_EQ(run("insert card sd pc.img\n" + on + "poweroff\nsuspended 60\n", 60), 0) << err();
    ASSERT_EQ(run("insert card sd sd.img\n" + on + "dial LV_OVF_Change off\nwait 1\npress MOVIE\nwait 0.2\n"
                  "release MOVIE\nwait 4\npress MOVIE\nwait 0.2\nrelease MOVIE\nwait 3\npoweroff\nsuspended 60\n", 90),
              0)
        << err();
    const std::string sd = (root_ / "sd-volume.img").string(), listing = (root_ / "sd-listing.txt").string();
    ASSERT_TRUE(copy_volume((root_ / "root/media/sd.img").string(), sd));
    EXPECT_EQ(sh("fsck.fat -n " + sd + " >/dev/null 2>&1"), 0);
    ASSERT_EQ(sh("mdir -/ -a -i " + sd + " ::/PRIVATE/AVCHD/BDMV >" + listing + " 2>/dev/null"), 0);
    const std::string tree = read_file(listing);
    EXPECT_NE(tree.find("INDEX    BDM"), std::string::npos) << tree;
    EXPECT_NE(tree.find("00000    CPI"), std::string::npos) << tree;
    const std::string stream = (root_ / "00000.MTS").string();
    std::filesystem::remove(stream);
    ASSERT_EQ(sh("mcopy -n -i " + sd + " ::/PRIVATE/AVCHD/BDMV/STREAM/00000.MTS " + stream), 0);
    EXPECT_GT(std::filesystem::file_size(stream), 0u);
    EXPECT_EQ(sh("ffprobe -v error " + stream + " >/dev/null 2>&1"), 0);
}

// An SD card in the slot the Vexa Card left, MP4, a still, then a still shot while an MP4
// recording writes, in either slot: the recording takes its numbers from the tables of the
// drive it records to and holds its number there, so the still takes the one after it and the
// index lists both stills and the movie. Before, on the SD card the recording numbered from the
// Vexa Card's tables and held its number there: the still took the recording's number
// (DSC00002 beside MAH00002.MP4) and the index kept one content under it.
TEST_F(Found, AStillShotWhileAnMp4RecordsOnEitherCardTakesTheNumberAfterIt) {
    if (tools_missing()) GTEST_SKIP() << "mtools, fsck.fat, exiftool and djpeg are needed";
    const std::string found = kept("sd_card_still_shot_while_an_mp4_records_takes_the_recordings_number.txt");
    const std::string to_sd = "remove card vx\ncard sd new sd.img 128\ninsert card sd sd.img\n";
    ASSERT_NE(found.find(to_sd), std::string::npos);
    for (const char* image : {"sd.img", "card.img"}) {
        SCOPED_TRACE(image);
        std::filesystem::remove_all(root_ / "root");
        std::string scenario = found;
        if (std::string(image) == "card.img") scenario.erase(scenario.find(to_sd), to_sd.size());
        std::filesystem::create_directories(root_ / "root/nv");
        // Auto power off off, both slots watched (the SD card is seen), as the random user runs.
        std::ofstream(root_ / "root/nv/bkup.txt") << "00115000 00\n01031000 03\n";
        ASSERT_EQ(run(scenario, 60), 0) << err();
        const std::string volume = (root_ / "volume.img").string(), listing = (root_ / "listing.txt").string();
        ASSERT_TRUE(copy_volume((root_ / "root/media" / image).string(), volume));
        ASSERT_EQ(sh("mdir -b -/ -i " + volume + " ::DCIM ::MP_ROOT >" + listing + " 2>/dev/null"), 0);
        const std::string files = read_file(listing);
        for (const char* name : {"DSC00001.JPG", "DSC00003.JPG", "MAH00002.MP4"}) {
            EXPECT_NE(files.find(name), std::string::npos) << name << " in\n" << files;
        }
        EXPECT_EQ(files.find("DSC00002.JPG"), std::string::npos) << files;
        EXPECT_EQ(indexed_contents(volume), 3u) << "both stills and the movie";
        EXPECT_EQ(sh("fsck.fat -n " + volume + " >/dev/null 2>&1"), 0);
    }
}

// A movie's recovery asked at the wake and answered, the main switch off while the media
// server still recovers the movie ("Recovering the movie...", slow with the card's faults):
// the recovery ends and the camera goes off and suspends, and the card is consistent after the
// next power-on. Before, the off reached the recovery's screen, which had no rule for it: it
// was dropped, the recording application started after the recovery and the camera never
// suspended.
TEST_F(Found, AMainSwitchOffWhileAMovieIsRecoveredSuspendsAtTheRecoverysEnd) {
    if (tools_missing()) GTEST_SKIP() << "mtools, fsck.fat, exiftool and djpeg are needed";
    const std::string found = kept("movie_recovery_running_then_main_switch_off_never_suspends.txt");
    const std::string enter = "press ENTER\nwait 0.2\nrelease ENTER\n";
    const std::string again = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait mark \"-> App Start Comp.\" 30\n"
                              "wait 3\n" + enter + "wait 1\n" + enter + "settled 15\npoweroff\nsuspended 60\n";
    std::filesystem::create_directories(root_ / "root/nv");
    // Auto power off off, both slots watched, as the random user runs.
    std::ofstream(root_ / "root/nv/bkup.txt") << "00115000 00\n01031000 03\n";
    env_ = {{"CAMERA_FAULTS", "all"}, {"CAMERA_SEED", "74"}};
    ASSERT_EQ(run(found, 120), 0) << err() << "the suspend after the off given during the recovery";
    env_.clear();
    ASSERT_EQ(run(again, 90), 0) << err();
    EXPECT_TRUE(card_clean());
}

// A new card's first AVCHD movie, the card cut (the power gone) at a write of the movie's
// last second or of its stop, the battery out; at the next power-on the recovery is asked
// and answered. The movie is recovered from the journals on the internal flash as far as the
// card holds it: recovered, the card's AVCHD tree reads in libbluray as one title of one clip
// and the AV index lists it; cut before the stream's first entry point reached the card, the
// movie is removed and the tree reads with no title. Either way the card is consistent.
// Before, the simulated flash went on storing after the card's cut: its journals said the
// movie was stopped and its database written, nothing was asked, and the card kept
// 00000.MTS with no index, movie object, play list or clip information, out of the AV index.
TEST_F(Found, ANewCardsFirstAvchdMovieCutAtItsStopIsRecoveredAtTheNextPowerOn) {
    if (tools_missing() || !have("bd_info") || !have("bd_list_titles"))
        GTEST_SKIP() << "mtools, fsck.fat, exiftool, djpeg and libbluray's tools are needed";
    const std::string found = kept("avchd_first_movie_cut_at_its_close_recovered_at_the_next_power_on.txt");
    const std::string cut = "card vx crash-after 49\n";
    ASSERT_NE(found.find(cut), std::string::npos);
    const std::string enter = "press ENTER\nwait 0.2\nrelease ENTER\n";
    const std::string again = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait mark \"-> App Start Comp.\" 30\n"
                              "wait 3\n" + enter + "wait 1\n" + enter + "settled 15\npoweroff\nsuspended 60\n";
    struct Row {
        const char* cut;     // the card's write at which the power goes
        const char* faults;  // CAMERA_FAULTS of the recording's run ("" none)
        bool recovered;      // the movie kept, else removed
    };
    for (const Row& row : {Row{"49", "all", true}, Row{"49", "", true}, Row{"44", "", false}}) {
        SCOPED_TRACE(std::string("cut at write ") + row.cut + (*row.faults != '\0' ? " with every fault kind" : ""));
        std::filesystem::remove_all(root_ / "root");
        std::filesystem::create_directories(root_ / "root/nv");
        // Auto power off off, both slots watched, as the random user runs.
        std::ofstream(root_ / "root/nv/bkup.txt") << "00115000 00\n01031000 03\n";
        std::string scenario = found;
        scenario.replace(scenario.find(cut), cut.size(), std::string("card vx crash-after ") + row.cut + "\n");
        env_.clear();
        if (*row.faults != '\0') env_ = {{"CAMERA_FAULTS", row.faults}, {"CAMERA_SEED", "64"}};
        ASSERT_EQ(run(scenario, 60), 0) << err();
        env_.clear();
        ASSERT_EQ(run(again, 90), 0) << err();
        const std::string tree = (root_ / "tree").string(), listing = (root_ / "titles.txt").string();
        std::filesystem::remove_all(tree);
        std::filesystem::create_directories(tree);
        ASSERT_EQ(sh("mcopy -s -n -i " + volume() + " ::/AVCHD " + tree), 0);
        const std::string bdmv = tree + "/AVCHD/BDMV/";
        EXPECT_TRUE(std::filesystem::exists(bdmv + "INDEX.BDM"));
        EXPECT_TRUE(std::filesystem::exists(bdmv + "MOVIEOBJ.BDM"));
        for (const char* file : {"CLIPINF/00000.CPI", "STREAM/00000.MTS"})
            EXPECT_EQ(std::filesystem::exists(bdmv + file), row.recovered) << file;
        if (row.recovered) {
            EXPECT_TRUE(std::filesystem::exists(bdmv + "PLAYLIST/00000.MPL"));
            EXPECT_EQ(bluray_title_clips(tree + "/AVCHD", listing), 1) << read_file(listing);
        } else {
            EXPECT_EQ(sh("bd_info " + tree + "/AVCHD > " + listing + " 2>&1"), 0) << read_file(listing);
        }
        EXPECT_EQ(indexed_contents(), row.recovered ? 1u : 0u) << "the movie in the AV index";
        EXPECT_TRUE(card_clean());
        std::filesystem::remove_all(tree);
    }
}

// A card (a Vexa Card, an SD card) pulled at the instant the main switch goes off while the
// card's first mount still writes to it, slowly (a slow card): the off stops the media
// detection's notices, but the card that left is still rejected, so the card's driver ends
// the write it waits in at once; the camera suspends within seconds, wakes with the card back
// in and writes a shot that other programs read. Before, the driver was never told: each
// write waited out its time-out (a Vexa Card's program 20 s) and the camera suspended minutes
// later (status 2 at the suspend).
TEST_F(Found, ACardPulledAsTheMainSwitchGoesOffUnderASlowWriteLetsTheCameraSuspend) {
    if (tools_missing()) GTEST_SKIP() << "mtools, fsck.fat, exiftool and djpeg are needed";
    EXPECT_FALSE(kept("new_card_pulled_at_the_poweroff_under_a_slow_write_suspends_minutes_late.txt").empty());
    struct Row {
        const char* slot;   // vx or sd
        const char* made;   // the new card's image and its size in MiB
        const char* slow;   // each write's time in ms
        const char* after;  // seconds after the start at which the card goes
    };
    for (const Row& row : {Row{"vx", "card.img 256", "10", "3"}, Row{"vx", "card.img 256", "200", "0.74"},
                           Row{"sd", "sd.img 128", "10", "3"}}) {
        SCOPED_TRACE(std::string(row.slot) + " " + row.slow);
        std::filesystem::remove_all(root_ / "root");
        std::filesystem::create_directories(root_ / "root/nv");
        // Both slots watched (the SD card's too), auto power off off.
        std::ofstream(root_ / "root/nv/bkup.txt") << "00115000 00\n01031000 03\n";
        const std::string made = row.made;
        card_ = made.substr(0, made.find(' '));
        const std::string card = std::string("card ") + row.slot;
        const std::string scenario =
            card + " new " + made + "\n" + card + " slow " + row.slow + "\ninsert " + card + " " + card_ +
            "\nwait mark \"drawsrv\" 10\nwait " + row.after + "\nremove " + card + "\npoweroff\nsuspended 5\n" + card +
            " slow 0\ninsert " + card + " " + card_ + "\nwake\nwait mark \"Resume 11\" 30\nwait mark \"App Start Comp.\" 30\n"
            "wait 2\n" + shutter() + "poweroff\nsuspended 60\n";
        ASSERT_EQ(run(scenario, 60), 0) << err();
        const std::vector<std::string> shot = stills();
        ASSERT_EQ(shot.size(), 1u);
        EXPECT_EQ(readable_still("::DCIM/100VXDCF/" + shot[0].substr(shot[0].rfind('/') + 1)), "4272x2848");
        EXPECT_TRUE(card_clean());
    }
    card_ = "card.img";
}

// The dynamic-range key (T_LIFT) and the right arrow choose the auto HDR, then a full press
// and the main switch off: the companion ends the HDR processing the camera asked for once
// the press's writes are settled, the screen's "Processing the HDR image..." leaves and the
// camera suspends, with the card's faults (the seed it was found with) and without; after one
// more power-on the card is consistent. Before, the companion ended the processing only when a line told it to:
// the screen stayed and the camera never suspended (status 2).
TEST_F(Found, AnAutoHdrShotEndsItsProcessingAndThePowerOffSuspends) {
    if (tools_missing()) GTEST_SKIP() << "mtools, fsck.fat, exiftool and djpeg are needed";
    std::string scenario = kept("auto_hdr_shot_then_poweroff_never_suspends.txt");
    const size_t off = scenario.rfind("poweroff\n");
    ASSERT_NE(off, std::string::npos);
    scenario.replace(off, std::string::npos,
                     "wait 0.5\nrelease S2\nrelease S1\nrelease T_LIFT\nrelease down\nwait 3\nsnapshot done.png\n"
                     "poweroff\nsuspended 60\n");
    for (const char* faults : {"none", "all"}) {
        SCOPED_TRACE(faults);
        std::filesystem::remove_all(root_ / "root");
        env_ = {{"CAMERA_FAULTS", faults}, {"CAMERA_SEED", "93"}};
        ASSERT_EQ(run(scenario, 60), 0) << err();
        env_.clear();
        EXPECT_NE(marks().find("PMD ST CHG Comp."), std::string::npos) << "the suspend";
        // The recording screen leaves the HDR processing's state (328) for the auto review's
        // (329).
        std::vector<int> states;
        for (const posix::BlogRecord& r : blog("app"))
            if (r.bytes.size() >= 3 && r.bytes[0] == kRecScreenLog) states.push_back(r.bytes[1] | r.bytes[2] << 8);
        const auto processing = std::find(states.begin(), states.end(), 328);
        ASSERT_NE(processing, states.end()) << "no HDR processing";
        EXPECT_NE(std::find(processing, states.end(), 329), states.end()) << "the processing never ended";
        // The processing's dialog (x 80-560, y 140-360) is gone: its place shows the screen's
        // ground, as the right-hand margin does. With the card's faults a picture's write is
        // refused, and the card's error is shown there instead.
        std::vector<uint32_t> rgb;
        uint32_t width = 0, height = 0;
        std::string error;
        ASSERT_TRUE(sim::display_read_png((root_ / "root/done.png").string(), &rgb, &width, &height, &error)) << error;
        ASSERT_EQ(width, 640u);
        ASSERT_GE(height, 480u);
        if (std::string(faults) == "none") {
            EXPECT_EQ(rgb[345 * width + 320] & 0xFFFFFF, rgb[400 * width + 600] & 0xFFFFFF) << "the dialog stayed";
            EXPECT_EQ(stills().size(), 2u) << "the frame and the HDR picture";
        }
        // One more clean power-on, as the random user checks the card: its own repair runs.
        ASSERT_EQ(run("insert card vx card.img\nwait mark \"drawsrv\" 10\nwait mark \"-> App Start Comp.\" 30\n"
                      "wait 3\npoweroff\nsuspended 60\n"),
                  0)
            << err();
        EXPECT_TRUE(card_clean());
    }
}

// The auto HDR chosen with the keys, the full press, a TV on the HDMI cable once the shot is
// taken and the main switch off 0.37 s later: capture control takes the end of the HDR
// processing itself (its phase and the capture-processing status end, the companion gets its
// answer), so the output goes over to the TV, the off is taken and the camera suspends, with
// the card's faults of the seed it was found with and without; without them the card holds
// the frame and the HDR picture. Before, the event manager's own row for the end of the HDR
// processing took it from capture control: the capture-processing status stayed on, the
// output's change to the TV never ended, its application-change bit held the off in the
// event manager's latch and the camera never suspended (status 2).
TEST_F(Found, AnAutoHdrShotThenATvAndTheOffSuspends) {
    if (tools_missing()) GTEST_SKIP() << "mtools, fsck.fat, exiftool and djpeg are needed";
    const std::string scenario = kept("auto_hdr_shot_with_a_tv_plugged_then_poweroff_never_suspends.txt");
    for (const char* faults : {"all", "none"}) {
        SCOPED_TRACE(faults);
        std::filesystem::remove_all(root_ / "root");
        env_ = {{"CAMERA_FAULTS", faults}, {"CAMERA_SEED", "93"}};
        ASSERT_EQ(run(scenario, 60), 0) << err();
        env_.clear();
        EXPECT_NE(marks().find("PO Req."), std::string::npos) << "the off";
        EXPECT_NE(marks().find("PMD ST CHG Comp."), std::string::npos) << "the suspend";
    }
    const std::vector<std::string> shot = stills();
    ASSERT_EQ(shot.size(), 2u);
    for (const std::string& name : shot) {
        EXPECT_EQ(readable_still("::DCIM/100VXDCF/" + name.substr(name.rfind('/') + 1)), "4272x2848") << name;
    }
    EXPECT_TRUE(card_clean());
}

// The finder switch turned off and on again while the camera sleeps, the main switch off
// either as the application starts or once it runs: the settings page each change makes
// goes out while the companion's link sleeps and is dropped; the wake's settings start
// forgets the page it waited for, sends its own, and the recording application's start
// completes; a shot is written. Before, the dropped page's acknowledgement was waited for
// by every later page: the start never completed (status 3).
TEST_F(Found, TheFinderSwitchedWhileTheCameraSleepsLeavesTheWakesStart) {
    if (tools_missing()) GTEST_SKIP() << "mtools, fsck.fat, exiftool and djpeg are needed";
    const std::string found = kept("poweroff_at_the_start_finder_switched_asleep_no_app_start.txt");
    const std::string booted = "wait mark \"drawsrv\" 10\n";
    const size_t at = found.find(booted);
    const size_t end = found.rfind("end\n");
    ASSERT_NE(at, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    for (const char* before_off : {"", "wait 3\n"}) {
        SCOPED_TRACE(before_off);
        std::filesystem::remove_all(root_ / "root");
        std::string scenario = found.substr(0, end) + "wait 2\n" + shutter() + "poweroff\nsuspended 60\n";
        scenario.insert(at + booted.size(), before_off);
        ASSERT_EQ(run(scenario, 60), 0) << err();
        const std::vector<std::string> shot = stills();
        ASSERT_EQ(shot.size(), 1u);
        EXPECT_EQ(readable_still("::DCIM/100VXDCF/" + shot[0].substr(shot[0].rfind('/') + 1)), "4272x2848");
        EXPECT_TRUE(card_clean());
    }
}

// An SD card's AVCHD movie whose card refuses a write 2 s in: the recording stops and its
// recovery fails, the card takes no more writes in that mount. The card is pulled, its switch
// slid to write-protect, put back, and the restore the camera asks for is answered: nothing is
// salvaged on a card that takes no writes, and the journals stay on the flash through the
// power-off. With the switch back, the next power-on's restore runs and the card's tree is
// whole. Before, the restore on the protected card failed, the database read again from the
// card dropped the journal it replays, and the stream stayed without its database for good
// (the random user's seed 132: a card prepared by a computer, pulled 0.06 s after MOVIE
// under slow writes).
TEST_F(Found, AMovieRestoreAWriteProtectedCardHeldBackRunsAtTheCardsNextWritableMount) {
    if (tools_missing() || !have("bd_info")) GTEST_SKIP() << "mtools, fsck.fat and bd_info are needed";
    const std::string found =
        kept("sd_card_write_refused_in_a_movie_then_write_protected_its_restore_kept_for_the_next_mount.txt");
    std::filesystem::create_directories(root_ / "root/nv");
    // Auto power off off, both slots watched, as the random user runs.
    std::ofstream(root_ / "root/nv/bkup.txt") << "00115000 00\n01031000 03\n";
    ASSERT_EQ(run(found, 90), 0) << err();
    ASSERT_EQ(run(sd_power_on_answered(), 90), 0) << err();
    expect_sd_avchd_whole((root_ / "root/media/sd.img").string());
}

// An SD card's AVCHD movie whose card refuses a write 2 s in: the recording stops, its
// recovery fails and the medium waits for its salvage. A still shot in live view after it is
// written to the card but not taken into the AV index, the card is pulled and the camera
// switched off. The power-on with the card asks for the restore and runs it: the card's tree
// is whole, the movie kept from the groups of pictures its stream holds (the journal had taken
// none of its entry points, and the restore removed it), and the still is in the index
// (registered at the load after the salvage). Before, the still's registration changed the index while the salvage was pending, which
// closed the journal's open recording: the power-on found no salvage order, asked nothing,
// and the card kept a stream without its database (the random user's seed 189).
TEST_F(Found, AStillAfterAMoviesFailedRecoveryLeavesItsSalvageToTheNextPowerOn) {
    if (tools_missing() || !have("bd_info")) GTEST_SKIP() << "mtools, fsck.fat and bd_info are needed";
    const std::string found = kept("sd_card_movie_write_refused_then_a_still_then_pulled_stream_without_database.txt");
    std::filesystem::create_directories(root_ / "root/nv");
    // Auto power off off, both slots watched, as the random user runs.
    std::ofstream(root_ / "root/nv/bkup.txt") << "00115000 00\n01031000 03\n";
    ASSERT_EQ(run(found, 90), 0) << err();
    ASSERT_EQ(run(sd_power_on_answered(), 90), 0) << err();
    const std::string sd = (root_ / "root/media/sd.img").string();
    expect_sd_avchd_whole(sd);
    card_ = "sd.img";
    const std::vector<std::string> shot = stills();
    ASSERT_EQ(shot.size(), 1u);
    EXPECT_EQ(indexed_contents(), 2u) << "the still and the movie's play list, in the index after the salvage";
    EXPECT_EQ(sh("mdir -i " + (root_ / "sd-volume.img").string() + " ::/PRIVATE/AVCHD/BDMV/STREAM/00000.MTS >/dev/null 2>&1"), 0)
        << "the movie, kept";
}

// An SD card's AVCHD movie, the card pulled as the movie stops, slid to write-protect and put
// back: the restore the camera asks for is answered and held back (the card takes no
// writes). The camera mounts the card again, finds the salvage pending and is not asked for
// it again; then the card is lent to a computer in mass storage and the battery goes out.
// The journals stay on the flash through the unmount for the mass storage (the computer
// cannot write the protected card either), and the power-on with the switch back restores
// the movie: the card holds its stream with its database and clip information. Before, the
// unmount of that second mount dropped the journals, and the stream stayed without its
// database for good (the random user's seed 140).
TEST_F(Found, AMovieRestoreHeldBackOnAWriteProtectedCardOutlastsItsMassStorageSession) {
    if (tools_missing() || !have("bd_info")) GTEST_SKIP() << "mtools, fsck.fat and bd_info are needed";
    const std::string found =
        kept("sd_card_movie_pulled_at_its_close_write_protected_then_lent_to_a_pc_stream_without_database.txt");
    std::filesystem::create_directories(root_ / "root/nv");
    std::ofstream(root_ / "root/nv/bkup.txt") << "00115000 00\n01031000 03\n";
    env_ = {{"CAMERA_FAULTS", "all"}, {"CAMERA_SEED", "140"}};
    ASSERT_EQ(run(found, 120), 0) << err();
    env_.clear();
    ASSERT_EQ(run(sd_power_on_answered(), 90), 0) << err();
    const std::string sd = (root_ / "root/media/sd.img").string();
    expect_sd_avchd_whole(sd);
    const std::string copy = (root_ / "sd-volume.img").string();
    EXPECT_EQ(sh("mdir -i " + copy + " ::/PRIVATE/AVCHD/BDMV/STREAM/00000.MTS >/dev/null 2>&1"), 0)
        << "the movie, restored";
}

// A card cut in a scenario takes the machine's power with it: the internal flash keeps its
// journals as they stood at the cut. The random user's seed 196: an SD card's movie, a still,
// the card cut at its 44th write as the next movie starts, the battery out. The power-on
// after it finds the journals as the cut left them and recovers the card: its tree is whole.
// Before, the flash went on taking the camera's writes after the cut (the movie's close, the
// database's in the journal) that the card never got: the power-on loaded the database from
// the journal as though the card held its files, asked nothing, and the card stayed with a
// stream but no database (a state no power cut leaves, where the flash goes with the card).
TEST_F(Found, ACardCutInAMovieLeavesTheFlashsJournalsAsTheCutFoundThem) {
    if (tools_missing() || !have("bd_info")) GTEST_SKIP() << "mtools, fsck.fat and bd_info are needed";
    const std::string found = kept("sd_card_cut_as_a_movie_starts_the_flash_journal_went_on_without_the_card.txt");
    std::filesystem::create_directories(root_ / "root/nv");
    std::ofstream(root_ / "root/nv/bkup.txt") << "00115000 00\n01031000 03\n";
    env_ = {{"CAMERA_FAULTS", "all"}, {"CAMERA_SEED", "196"}};
    ASSERT_EQ(run(found, 90), 0) << err();
    env_.clear();
    ASSERT_EQ(run(sd_power_on_answered(), 90), 0) << err();
    expect_sd_avchd_whole((root_ / "root/media/sd.img").string());
}

// Live view, an AVCHD movie started and stopped at once while a card write is refused, the
// switch back at the finder, the main switch off, the wake: the recovery question is answered
// and the recording screen starts at once, since its setting and the switch agree (no display
// switch). Its start completes all the same: "App Start Comp." comes, the shutter is free (a
// still lands on the card), the camera suspends and the card reads clean. Before, only a
// display switch's end completed the start: the mark never came, and the media notices the
// mount held (a medium to restore) stayed held, with their release lock on the shutter.
TEST_F(Found, ARecordingScreenStartedAtOnceAfterTheWakesRecoveryCompletesItsStart) {
    if (tools_missing()) GTEST_SKIP() << "mtools, fsck.fat, exiftool and djpeg are needed";
    std::string scenario = kept("movie_write_refused_finder_back_then_off_recovery_at_wake_starts_the_finder_screen.txt");
    const std::string last = "wait mark \"App Start Comp.\" 30\nend\n";
    ASSERT_EQ(scenario.size() - scenario.rfind(last), last.size());
    scenario.erase(scenario.size() - std::string("end\n").size());
    scenario += "wait 1\npress S1\nwait 0.5\npress S2\nwait 0.3\nrelease S2\nwait 0.2\nrelease S1\nwait 5\n"
                "poweroff\nsuspended 60\n";
    std::filesystem::create_directories(root_ / "root/nv");
    // Auto power off off, both slots watched, as the random user runs.
    std::ofstream(root_ / "root/nv/bkup.txt") << "00115000 00\n01031000 03\n";
    env_ = {{"CAMERA_FAULTS", "card-write-fail=0.002"}, {"CAMERA_SEED", "130"}};
    ASSERT_EQ(run(scenario, 120), 0) << err();
    env_.clear();
    EXPECT_EQ(err().find("shutter not released"), std::string::npos) << err();
    const std::vector<std::string> shot = stills();
    ASSERT_EQ(shot.size(), 1u) << "the still shot after the start";
    EXPECT_TRUE(card_clean());
}

// An SD card, two stills, an MP4 recording stopped half a second after its start (one write
// unit), the card cut at its N-th write, the battery out; then a clean power-on with the
// card, the recovery's questions answered. Whatever write the cut took, the card holds no
// movie a reader refuses and no record: the movie is whole (its close came before the cut),
// rebuilt from its recovery record, or gone with its record when no picture of it reached the
// card; the index lists what the card holds, and the card reads clean. Before, a recording of
// one unit wrote no recovery record (only the units before the last did): a cut between its
// media and the close's movie box (writes 48 to 56 here) left media with no movie box that
// nothing described ("moov atom not found"), listed as a movie. A cut after the movie box,
// before the record's removal (writes 67 and 68), leaves a whole movie beside its record: the
// repair's walk removes the record, which otherwise stayed beside the movie for good.
TEST_F(Found, AnMp4OfOneWriteUnitCutAtItsCloseIsWholeRebuiltOrGone) {
    if (tools_missing()) GTEST_SKIP() << "mtools, fsck.fat, exiftool and djpeg are needed";
    if (sh("command -v ffprobe >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffprobe is needed";
    const std::string found = kept("sd_card_short_mp4_cut_at_its_close_media_without_movie_box.txt");
    const std::string cut = "card sd crash-after 51\n";
    ASSERT_NE(found.find(cut), std::string::npos);
    const std::string enter = "press ENTER\nwait 0.2\nrelease ENTER\n";
    const std::string again = "insert card sd sd.img\nwait mark \"drawsrv\" 10\nwait mark \"-> App Start Comp.\" 30\n"
                              "wait 3\n" + enter + "wait 1\n" + enter + "settled 15\npoweroff\nsuspended 60\n";
    const struct {
        int write;          // the write the card is cut at
        size_t movies;      // the movies the card holds after the clean power-on
    } rows[] = {{48, 0}, {52, 0}, {56, 0}, {58, 1}, {67, 1}, {68, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE("cut at write " + std::to_string(row.write));
        std::filesystem::remove_all(root_ / "root");
        std::string scenario = found;
        scenario.replace(scenario.find(cut), cut.size(), "card sd crash-after " + std::to_string(row.write) + "\n");
        std::filesystem::create_directories(root_ / "root/nv");
        // Auto power off off, both slots watched (the SD card is seen), as the random user runs.
        std::ofstream(root_ / "root/nv/bkup.txt") << "00115000 00\n01031000 03\n";
        ASSERT_EQ(run(scenario, 60), 0) << err();
        ASSERT_EQ(run(again, 90), 0) << err();
        const std::string volume = (root_ / "volume.img").string(), listing = (root_ / "listing.txt").string();
        ASSERT_TRUE(copy_volume((root_ / "root/media/sd.img").string(), volume));
        ASSERT_EQ(sh("mdir -b -/ -i " + volume + " ::DCIM ::MP_ROOT >" + listing + " 2>/dev/null"), 0);
        std::istringstream in(read_file(listing));
        size_t stills = 0, movies = 0;
        for (std::string line; std::getline(in, line);) {
            const std::string ext = line.size() > 4 ? line.substr(line.size() - 4) : "";
            EXPECT_TRUE(ext != ".TMP" && ext != ".TM2") << line << ": a record left";
            if (ext == ".JPG") ++stills;
            if (ext != ".MP4") continue;
            ++movies;
            const std::string movie = (root_ / "movie.mp4").string(), said = (root_ / "ffprobe.txt").string();
            std::filesystem::remove(movie);
            ASSERT_EQ(sh("mcopy -n -i " + volume + " '::" + line.substr(line.find('/', 1)) + "' " + movie), 0) << line;
            EXPECT_EQ(sh("ffprobe -v error " + movie + " >" + said + " 2>&1"), 0) << line << read_file(said);
            EXPECT_EQ(read_file(said), "") << line;
        }
        EXPECT_EQ(stills, 2u);
        EXPECT_EQ(movies, row.movies);
        EXPECT_EQ(indexed_contents(volume), stills + movies) << "the stills and the movies the card holds";
        EXPECT_EQ(sh("fsck.fat -n " + volume + " >/dev/null 2>&1"), 0);
    }
}

// An MP4 movie whose card refuses the write of its FAT as the movie closes, which leaves the
// card read-only for that mount and the movie without its index box: the mount asks to repair
// the movie database, the person says yes, and the repair, which can write nothing, ends with
// "Repair failed." (the end screen 1443); the wake mounts the card writable again, asks
// again, and the repair then ends with "Database rebuilt." (1442) and the movie in the index.
// Before, the repair on the read-only card said "Database rebuilt." too.
TEST_F(Found, AnMp4RepairOnACardThatTakesNoWritesSaysItFailed) {
    if (tools_missing()) GTEST_SKIP() << "mtools, fsck.fat, exiftool and djpeg are needed";
    std::filesystem::create_directories(root_ / "root/nv");
    std::ofstream(root_ / "root/nv/bkup.txt") << "00115000 00\n01031000 03\n";
    env_.emplace_back("CAMERA_FAULTS", "all");
    env_.emplace_back("CAMERA_SEED", "236");
    ASSERT_EQ(run(kept("mp4_movie_card_refuses_a_fat_write_then_off_and_wake_ptpip_cable_never_starts.txt"), 120), 0)
        << err();
    // The repair screen's states: {35, state low, state high}.
    std::vector<int> ends;
    for (const posix::BlogRecord& r : blog("app")) {
        if (r.bytes.size() < 3 || r.bytes[0] != 35) continue;
        const int state = r.bytes[1] | r.bytes[2] << 8;
        if (state == 1442 || state == 1443) ends.push_back(state);
    }
    EXPECT_EQ(ends, (std::vector<int>{1443, 1442})) << "failed on the read-only card, rebuilt after the wake";
    EXPECT_EQ(indexed_contents(), 1u) << "the movie in the index";
}

// The thumbnail files of the card's movie folders, by name, and their sizes, as the camera's
// own file system lists them.
std::vector<std::pair<std::string, uint64_t>> movie_thumbnails(const std::string& listing) {
    std::vector<std::pair<std::string, uint64_t>> out;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);) {
        // "<size> <date> <time> \MP_ROOT\100ANV01\MAH00001.THM"
        std::istringstream row(line);
        uint64_t size = 0;
        std::string date, time, path;
        if (!(row >> size >> date >> time >> path) || path.size() < 4 || path.compare(path.size() - 4, 4, ".THM") != 0)
            continue;
        out.emplace_back(path.substr(path.rfind('\\') + 1), size);
    }
    return out;
}

// An MP4 movie whose thumbnail file the card refused to fill (a write of its FAT refused just
// after the file was made: the card takes no change for the rest of that mount, so the file
// could not be removed either) was left with an empty thumbnail, MAH00003.THM of 0 bytes. The
// next power-on's load of the index removes it; every movie left keeps its thumbnail. Before,
// the empty file stayed on the card for good. The scenario's faults come from its seed's
// draws, which move with what the camera does: since a settings write the stopped backup
// store refuses queues nothing, the seed no longer reaches the refused write, and the case
// keeps the scenario's invariants; the removal itself is pinned by the case after it.
TEST_F(Found, AnMp4ThumbnailTheCardRefusedIsNotLeftEmptyByThePowerOnAfter) {
    if (tools_missing()) GTEST_SKIP() << "mtools, fsck.fat, exiftool and djpeg are needed";
    const std::string enter = "press ENTER\nwait 0.2\nrelease ENTER\n";
    const std::string again = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait mark \"-> App Start Comp.\" 30\n"
                              "wait 3\n" + enter + "wait 1\n" + enter + "settled 15\npoweroff\nsuspended 60\n";
    env_ = {{"CAMERA_FAULTS", "all"}, {"CAMERA_SEED", "398"}};
    ASSERT_EQ(run(kept("mp4_thumbnail_write_refused_empty_thumbnail_file.txt"), 120), 0) << err();
    env_.clear();
    ASSERT_EQ(run(again, 90), 0) << err();
    const std::string listing = (root_ / "found.txt").string();
    ASSERT_EQ(sh(camera_test_built(CARDIMG_PATH) + " find " + image() + " /MP_ROOT >" + listing), 0);
    const std::string found = read_file(listing);
    const auto thumbnails = movie_thumbnails(found);
    EXPECT_FALSE(thumbnails.empty()) << found;
    for (const auto& [name, size] : thumbnails) EXPECT_GT(size, 0u) << name << " listed, and empty";
    EXPECT_TRUE(card_clean());
}

// A movie folder's empty thumbnail file (one a card refused to fill) goes at the next
// power-on, whichever movie it stands beside; a whole thumbnail stays as it was.
TEST_F(Found, AnEmptyMovieThumbnailGoesAtThePowerOnAndAWholeOneStays) {
    if (tools_missing()) GTEST_SKIP() << "mtools, fsck.fat, exiftool and djpeg are needed";
    const std::string on = "insert card vx card.img\nwait mark \"drawsrv\" 10\nwait mark \"-> App Start Comp.\" 30\nwait 3\n";
    const std::string off = "wait 3\npoweroff\nsuspended 60\n";
    std::filesystem::create_directories(root_ / "root/nv");
    // Auto power off off, as the random user runs.
    std::ofstream(root_ / "root/nv/bkup.txt") << "00115000 00\n";
    const std::string recorded = "card vx new card.img 256\ninsert card vx card.img\nwait mark \"drawsrv\" 10\nwait 3\n"
                                 "setting MOVIE_TYPE 2\nwait 1\ndial LV_OVF_Change off\nwait 1\n";
    ASSERT_EQ(run(recorded + movie("3") + movie("3") + off, 90), 0) << err();
    const std::string cardimg = camera_test_built(CARDIMG_PATH), listing = (root_ / "found.txt").string();
    ASSERT_EQ(sh(cardimg + " find " + image() + " /MP_ROOT >" + listing), 0);
    const auto before = movie_thumbnails(read_file(listing));
    ASSERT_EQ(before.size(), 1u) << read_file(listing);
    ASSERT_EQ(before[0].first, "MAH00001.THM");
    ASSERT_GT(before[0].second, 0u);
    // One beside the movie, one beside none.
    const std::string empty = (root_ / "empty.thm").string();
    std::ofstream{empty};
    for (const char* path : {"/MP_ROOT/100ANV01/MAH00002.THM", "/MP_ROOT/100ANV01/MAH00009.THM"})
        ASSERT_EQ(sh(cardimg + " put " + image() + " " + empty + " " + path), 0) << path;
    ASSERT_EQ(run(on + off, 90), 0) << err();
    ASSERT_EQ(sh(cardimg + " find " + image() + " /MP_ROOT >" + listing), 0);
    EXPECT_EQ(movie_thumbnails(read_file(listing)), before) << read_file(listing);
    EXPECT_NE(read_file(listing).find("MAH00001.MP4"), std::string::npos);
    EXPECT_EQ(indexed_contents(), 1u) << "the movie";
    EXPECT_TRUE(card_clean());
}

// A movie on the Vexa Card whose stop the card refused at the main switch's off (the media
// server's recovery of it failed there), the card swapped for a new SD card while the camera
// slept, the wake, SET twice, the USB cable: the SD card's mount finds the journals another
// card's, and the recovery's end told at the wake asks nothing of it: the repair screen leaves
// without "Recover the interrupted movie?" (1430) and its go-ahead (1433), and the Vexa Card
// put back later is asked at its own mount and reads whole. Before, the SD card was asked the
// other card's questions, and answered yes the go-ahead's "Repair failed." waited for a card
// that was not there (seed 417 of the cards profile).
TEST_F(Found, AnotherCardsFailedRecoveryIsNotAskedOfTheCardPutInWhileTheCameraSlept) {
    if (tools_missing()) GTEST_SKIP() << "mtools, fsck.fat, exiftool and djpeg are needed";
    std::filesystem::create_directories(root_ / "root/nv");
    std::ofstream(root_ / "root/nv/bkup.txt") << "00115000 00\n01031000 03\n";
    env_ = {{"CAMERA_FAULTS", "all"}, {"CAMERA_SEED", "417"}};
    ASSERT_EQ(run(kept("vx_card_movie_then_off_card_swapped_for_sd_recovery_questions_answered_repair_failed_usb_no_function.txt"),
                  60),
              0)
        << err();
    env_.clear();
    auto repair_states = [&] {
        std::vector<int> out;
        for (const posix::BlogRecord& r : blog("app"))
            if (r.bytes.size() >= 3 && r.bytes[0] == 35) out.push_back(r.bytes[1] | r.bytes[2] << 8);
        return out;
    };
    const std::vector<int> swapped = repair_states();
    ASSERT_NE(std::find(swapped.begin(), swapped.end(), 1410), swapped.end()) << "the recovery's end told at the wake";
    for (int question : {1430, 1431, 1432, 1433, 1435}) {
        EXPECT_EQ(std::find(swapped.begin(), swapped.end(), question), swapped.end()) << question << " asked of the SD card";
    }
    const std::string enter = "press ENTER\nwait 0.2\nrelease ENTER\n";
    ASSERT_EQ(run("insert card vx card.img\nwait mark \"drawsrv\" 10\nwait mark \"-> App Start Comp.\" 30\nwait 3\n" + enter +
                      "wait 1\n" + enter + "settled 15\npoweroff\nsuspended 60\n",
                  90),
              0)
        << err();
    const std::vector<int> back = repair_states();
    EXPECT_NE(std::find(back.begin() + static_cast<std::ptrdiff_t>(swapped.size()), back.end(), 1430), back.end())
        << "the Vexa Card asked at its mount";
    EXPECT_TRUE(card_clean());
}

// The mode dial turned to 5, where the tone lift's effective value (16) is not the user's
// (1), then the power off and the wake: the wake's mode-dial rules run before the backup store
// takes writes again, and the tone lift's rules set the user's value, which the store did not
// take, and so on each other again. A refused write now fails the set that made it: the
// camera starts, and the setting asked after the start is taken and kept. Before, the rules
// went round until the change queue was full, and every set after it was refused (-94).
TEST_F(Found, SettingsAfterAWakeWhoseModeDialRulesFoundTheBackupStoreStoppedAreTaken) {
    std::filesystem::create_directories(root_ / "root/nv");
    std::ofstream(root_ / "root/nv/bkup.txt") << "00115000 00\n01031000 03\n";
    ASSERT_EQ(run(kept("dial_to_mode_5_then_off_and_wake_every_setting_refused.txt"), 120), 0) << err();
    EXPECT_EQ(err().find("the settings store refused"), std::string::npos) << err();
    // The store's file logs each change as "ITEM VALUE [CHECK]": the last line on the movie
    // type's user item holds the value set.
    std::istringstream log(read_file(root_ / "root/nv/bkup.txt"));
    std::string movie_type;
    for (std::string line; std::getline(log, line);) {
        std::istringstream words(line);
        std::string item, value;
        if (words >> item >> value && item == "02117600") movie_type = value;
    }
    EXPECT_EQ(movie_type, "02") << "MOVIE_TYPE 2 kept";
}

// A movie on a Vexa Card that refuses one of its writes; the repair its end asks for is
// answered with ENTER and the main switch goes off in the instant the repair ends, before its
// end's dialog: the camera goes off and suspends, and the card is consistent. Before, the
// running repair took the off (to go off at its end), and "Database rebuilt." came next and
// waited for a key: the camera never suspended.
TEST_F(Found, AnOffAsAMoviesRepairEndsSuspendsWithoutItsEndDialog) {
    if (tools_missing()) GTEST_SKIP() << "mtools, fsck.fat, exiftool and djpeg are needed";
    env_ = {{"CAMERA_FAULTS", "card-write-fail=0.002"}, {"CAMERA_SEED", "30013"}};
    ASSERT_EQ(run(kept("vx_card_movie_a_card_write_refused_its_repair_answered_then_off_as_the_repair_ends_never_suspends.txt"), 60),
              0)
        << err();
    // The card the refused write left is put right by the next power-on's mount, as on any card
    // cut under a movie.
    env_.clear();
    ASSERT_EQ(run("insert card vx card.img\nwait mark \"drawsrv\" 10\nwait mark \"-> App Start Comp.\" 30\nsettled 15\n"
                  "poweroff\nsuspended 60\n",
                  90),
              0)
        << err();
    EXPECT_TRUE(card_clean());
}

// The self-timer chosen and a full press while the camera switches its mode: the switch
// cancels the countdown, and the companion's confirmation lifts the self-timer's release lock,
// so the cancelled countdown fires nothing and the second full press counts down and writes the
// one still, which other programs read. Before, the confirmation never reached capture control:
// the lock stayed and the second press was refused (status 2).
TEST_F(Found, AFullPressDuringTheModeSwitchIsCancelledAndTheNextOneTakesItsPicture) {
    if (tools_missing()) GTEST_SKIP() << "mtools, fsck.fat, exiftool and djpeg are needed";
    std::filesystem::create_directories(root_ / "root/nv");
    std::ofstream(root_ / "root/nv/bkup.txt") << "00115000 00\n01031000 03\n";
    ASSERT_EQ(run(kept("self_timer_full_press_during_the_mode_switch_then_a_second_full_press_takes_its_picture.txt"), 60), 0)
        << err();
    EXPECT_NE(err().find("self-timer of 10 s cancelled"), std::string::npos) << err();
    const std::vector<std::string> shot = stills();
    ASSERT_EQ(shot.size(), 1u) << "the second press's still alone";
    EXPECT_EQ(readable_still("::DCIM/100VXDCF/" + shot[0].substr(shot[0].rfind('/') + 1)), "4272x2848");
    EXPECT_TRUE(card_clean());
}

}  // namespace
