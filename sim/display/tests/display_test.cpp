#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdio>

#include "platform/hw/hw.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/display/display.h"
#include "sim/scenario/scenario.h"
#include "sim/testkit/testkit.h"

namespace {

class Display : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("display-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    }
};

TEST_F(Display, TheFrameBufferNodeWaitsForItsDriver) {
    // The boot stage makes the node; without corehub_drv's major 29 it has no driver.
    EXPECT_EQ(posix::open("/dev/fb0", O_RDWR), -1);
    EXPECT_EQ(errno, ENXIO);
}

TEST_F(Display, TheSnapshotShowsThePanelEachNibbleTimesSeventeen) {
    auto* panel = static_cast<uint16_t*>(hw::ram_ptr(hw::phys_rd32(0x100000E0), 640 * 480 * 2));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel, sim::display_panel_pixels());
    panel[0] = 0xF80F;
    panel[640 * 480 - 1] = 0x1230;  // opacity is dropped
    sim::display_register_verbs();
    sim::ScenarioResult r = sim::scenario_run_text("snapshot shot.png\n");
    ASSERT_FALSE(r.ended) << r.message;
    std::vector<uint32_t> rgb;
    uint32_t w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(sim::display_read_png(sys::host_path("/shot.png"), &rgb, &w, &h, &error)) << error;
    EXPECT_EQ(rgb[0], 0xFF8800u);
    EXPECT_EQ(rgb[640 * 480 - 1], 0x112233u);
    EXPECT_EQ(rgb[1], 0u);
}

// The external output's plane is its own 1920 x 1080 picture; only "external" names it.
TEST_F(Display, TheExternalSnapshotShowsTheExternalPlane) {
    uint32_t* plane = sim::display_external_plane();
    plane[0] = 0x102030;
    plane[size_t(sim::kExternalWidth) * sim::kExternalHeight - 1] = 0xFFFFFF;
    sim::display_register_verbs();
    sim::ScenarioResult r = sim::scenario_run_text("snapshot tv.png external\n");
    ASSERT_FALSE(r.ended) << r.message;
    std::vector<uint32_t> rgb;
    uint32_t w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(sim::display_read_png(sys::host_path("/tv.png"), &rgb, &w, &h, &error)) << error;
    ASSERT_EQ(w, 1920u);
    ASSERT_EQ(h, 1080u);
    EXPECT_EQ(rgb[0], 0x102030u);
    EXPECT_EQ(rgb.back(), 0xFFFFFFu);
    plane[0] = 0;
    plane[size_t(sim::kExternalWidth) * sim::kExternalHeight - 1] = 0;
    sim::ScenarioResult bad = sim::scenario_run_text("snapshot tv.png panel\n");
    EXPECT_TRUE(bad.ended);
}

// A machine started again shows what its own start leaves: both image planes black and
// hidden, at full brightness, whatever the earlier machine showed.
TEST_F(Display, AMachineStartedAgainShowsNoImagePlane) {
    sim::display_image_plane()[0] = 0xFFFFFF;
    sim::display_external_plane()[0] = 0xFFFFFF;
    sim::display_show_image_plane(true);
    sim::display_set_image_level(0);
    testkit::fresh_machine("display-again");
    EXPECT_FALSE(sim::display_image_plane_shown());
    EXPECT_EQ(sim::display_image_level(), sim::kImageLevelFull);
    EXPECT_EQ(sim::display_image_plane()[0], 0u);
    EXPECT_EQ(sim::display_external_plane()[0], 0u);
}

// A live watcher of the panel sees what the snapshot writes: the sources it compares tell
// a change of the OSD or the plane, and the picture they make is the snapshot's, shown
// plane or not; the PNG in memory is the file's.
TEST_F(Display, ThePanelsSourcesMakeTheSnapshotsPicture) {
    auto* panel = static_cast<uint16_t*>(hw::ram_ptr(hw::phys_rd32(0x100000E0), 640 * 480 * 2));
    ASSERT_NE(panel, nullptr);
    panel[0] = 0xF80F;
    panel[1] = 0x8887;  // half opaque over the plane
    uint32_t* plane = sim::display_image_plane();
    plane[1] = 0x204060;
    plane[2] = 0xFFFFFF;
    sim::display_register_verbs();
    std::vector<uint32_t> rgb, png_rgb;
    uint32_t w = 0, h = 0;
    std::string error;
    sim::PanelSources first, second;
    for (bool shown : {false, true}) {
        sim::display_show_image_plane(shown);
        ASSERT_TRUE(sim::display_panel_sources(&first));
        ASSERT_FALSE(sim::scenario_run_text("snapshot shot.png\n").ended);
        ASSERT_TRUE(sim::display_read_png(sys::host_path("/shot.png"), &png_rgb, &w, &h, &error)) << error;
        sim::display_compose(first, &rgb);
        EXPECT_EQ(rgb, png_rgb) << "plane shown " << shown;
        std::string bytes, file = sys::host_path("/bytes.png");
        ASSERT_TRUE(sim::display_snapshot_bytes(&bytes, &error)) << error;
        FILE* out = std::fopen(file.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        ASSERT_TRUE(sim::display_read_png(file, &png_rgb, &w, &h, &error)) << error;
        EXPECT_EQ(rgb, png_rgb);
    }
    EXPECT_EQ(rgb[1], (0x88u * 7 + 0x20 * 8 + 7) / 15 << 16 | (0x88u * 7 + 0x40 * 8 + 7) / 15 << 8 | (0x88u * 7 + 0x60 * 8 + 7) / 15);
    EXPECT_TRUE(sim::display_sources_current(first));
    plane[2] = 0xFFFFFE;  // under a transparent OSD pixel: a change
    EXPECT_FALSE(sim::display_sources_current(first));
    plane[2] = 0xFFFFFF;
    panel[640 * 480 - 1] = 0x1230;
    EXPECT_FALSE(sim::display_sources_current(first));
    panel[640 * 480 - 1] = 0;
    EXPECT_TRUE(sim::display_sources_current(first));
    sim::display_set_image_level(128);
    EXPECT_FALSE(sim::display_sources_current(first)) << "the plane's brightness";
    sim::display_set_image_level(sim::kImageLevelFull);
    sim::display_show_image_plane(false);
    EXPECT_FALSE(sim::display_sources_current(first)) << "the plane hidden";
    ASSERT_TRUE(sim::display_panel_sources(&second));
    EXPECT_TRUE(sim::display_sources_current(second));
}

}  // namespace
