// camera_main and the faults a random user found: each case runs the scenario kept in
// main/scenarios/found/ (with, where it says so, a few lines of its own after it) and checks
// what the person holding the camera would see: the run ends as its last line says, the
// picture is on the card and other programs read it, the camera suspends, the USB host
// takes the function the camera starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "main/tests/camera_run.h"
#include "main/tests/golden_check.h"

namespace {

class Found : public CameraRun {
protected:
    // The kept scenario of that name.
    static std::string kept(const std::string& name) {
        const std::string text = read_file(std::filesystem::path(camera_test_built(CAMERA_FOUND_DIR)) / name);
        EXPECT_FALSE(text.empty()) << name << " is missing";
        return text;
    }
    std::string image() { return (root_ / "root/media/card.img").string(); }
    // The card's volume behind its partition table, as a file the FAT tools read.
    std::string volume() {
        const std::string out = (root_ / "volume.img").string();
        EXPECT_TRUE(copy_volume(image(), out));
        return out;
    }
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
        EXPECT_EQ(sh("mcopy -n -i " + volume() + " " + card_path + " " + jpeg), 0) << card_path;
        EXPECT_EQ(sh("exiftool -validate -warning -a " + jpeg + " >" + report), 0) << read_file(report);
        EXPECT_NE(read_file(report).find("Validate"), std::string::npos);
        EXPECT_EQ(sh("djpeg " + jpeg + " >/dev/null"), 0);
        EXPECT_EQ(sh("exiftool -s3 -ImageSize " + jpeg + " >" + report), 0);
        std::string size = read_file(report);
        while (!size.empty() && size.back() == '\n') size.pop_back();
        return size;
    }
    bool card_clean() { return sh("fsck.fat -n " + volume() + " >/dev/null 2>&1") == 0; }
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

}  // namespace
