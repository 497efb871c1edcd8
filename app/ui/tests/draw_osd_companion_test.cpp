// The YUV paint and peaking requests over the whole link: EXTIF, "/dev/ipcm", corehub_drv
// and the simulated PL320, with the simulated companion at the far end recording what
// arrives.
#include <gtest/gtest.h>

#include <vector>

#include "app/core/cmn.h"
#include "app/extif/extif.h"
#include "app/extif/extif_ipcm.h"
#include "app/extif/tests/companion_link_fixture.h"
#include "app/ui/draw_osd.h"
#include "drivers/corehub/corehub.h"
#include "platform/klib/host.h"
#include "platform/sys/sys.h"
#include "sim/companion/companion.h"
#include "sim/display/display.h"
#include "sim/pl320/pl320.h"
#include "sim/testkit/testkit.h"

namespace {

constexpr int64_t kSecond = 1000 * 1000 * 1000;

int g_paints = 0;
int32_t painted(uint32_t*, uint32_t, uint32_t, uint32_t) {
    ++g_paints;
    return 0;
}
int g_displays = 0;
int32_t displayed(uint32_t*, uint32_t, uint32_t, uint32_t) {
    ++g_displays;
    return 0;
}
int g_peakings = 0;
int32_t peaked(uint32_t*, uint32_t, uint32_t, uint32_t) {
    ++g_peakings;
    return 0;
}

// The case's link to the companion.
ipcm_test::CompanionLink s_link;

class DrawOsdCompanion : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("osd-companion");
        g_paints = g_displays = g_peakings = 0;
        ASSERT_NO_FATAL_FAILURE(s_link.start());
    }
    void TearDown() override { s_link.end(); }

    // The payloads of the messages of one command the companion has seen, oldest first.
    static std::vector<std::vector<uint8_t>> seen(uint32_t cmd_id) {
        std::vector<std::vector<uint8_t>> out;
        for (const sim::Companion::Received& r : s_link.companion()->received())
            if (r.cmd_id == cmd_id) out.emplace_back(r.payload, r.payload + sizeof r.payload);
        return out;
    }
    static void settle() { sys::sleep_ns(50 * 1000 * 1000); }

    sys::AttachThread attach_;
};

TEST_F(DrawOsdCompanion, PaintsReachTheCompanionAndItsAnswersTheCallers) {
    const DrawOsdYuvRect source{8, 8, 64, 48, 640, 480};
    DrawOsdPaintReq full{0, 0, 1, nullptr, nullptr, 0x102030, painted};
    DrawOsdPaintReq part{1, 1, 3, &source, nullptr, 0, painted};
    ASSERT_EQ(DRAW_OSD_PaintYuv(&full), 0);
    ASSERT_TRUE(s_link.companion()->wait_received_count(EXTIF_CMD_ID_PAINT_YUV, 1, kSecond));
    ASSERT_EQ(DRAW_OSD_PaintYuv(&part), 0);
    ASSERT_TRUE(s_link.companion()->wait_received_count(EXTIF_CMD_ID_PAINT_YUV, 2, kSecond));
    settle();
    EXPECT_EQ(s_link.companion()->received_count(EXTIF_CMD_ID_PAINT_YUV), 2u);
    EXPECT_EQ(g_paints, 2) << "the companion answers each paint, and its header held up";
    // A refused request sends nothing.
    DrawOsdPaintReq refused{0, 0, 4, nullptr, nullptr, 0, painted};
    EXPECT_EQ(DRAW_OSD_PaintYuv(&refused), 1);
    settle();
    EXPECT_EQ(s_link.companion()->received_count(EXTIF_CMD_ID_PAINT_YUV), 2u);
}

// A painted plane stays on the panel only until a display request turns it off, and comes
// back with the next one that turns it on.
TEST_F(DrawOsdCompanion, TheDisplayRequestShowsAndHidesThePaintedPlane) {
    sim::display_show_image_plane(false);
    sim::display_image_plane()[0] = 0xFFFFFF;
    const DrawOsdYuvRect rect{0, 0, 640, 480, 640, 480};
    DrawOsdPaintReq black{1, 0, 1, &rect, &rect, 0x808000, painted};
    ASSERT_EQ(DRAW_OSD_PaintYuv(&black), 0);
    ASSERT_TRUE(s_link.companion()->wait_received_count(EXTIF_CMD_ID_PAINT_YUV, 1, kSecond));
    settle();
    EXPECT_TRUE(sim::display_image_plane_shown());
    EXPECT_EQ(sim::display_image_plane()[0] & 0xFFFFFFu, 0u) << "packed Y 0, Cb 128, Cr 128 is black";
    DrawOsdDispYuvReq off{0, displayed, 0}, on{0, displayed, 1};
    ASSERT_EQ(DRAW_OSD_DispYuv(&off, 0), 0);
    ASSERT_TRUE(s_link.companion()->wait_received_count(EXTIF_CMD_ID_DISP_YUV, 1, kSecond));
    settle();
    EXPECT_FALSE(sim::display_image_plane_shown());
    ASSERT_EQ(DRAW_OSD_DispYuv(&on, 1), 0);
    ASSERT_TRUE(s_link.companion()->wait_received_count(EXTIF_CMD_ID_DISP_YUV, 2, kSecond));
    settle();
    EXPECT_TRUE(sim::display_image_plane_shown());
    EXPECT_EQ(g_displays, 2);
    sim::display_show_image_plane(false);
}

int g_fades = 0;
int32_t faded(uint32_t*, uint32_t, uint32_t, uint32_t) {
    ++g_fades;
    return 0;
}

// The fade of the plane: the companion steps its brightness down (or up) over five heartbeats
// and answers once it has run; the plane stays black after a fade out until a fade in. A plain
// display request cuts a fade short (its answer first); a plane without a picture is at once as
// the fade leaves it; other kinds are refused and send nothing.
TEST_F(DrawOsdCompanion, AFadeStepsThePlanesBrightnessAndAnswersWhenItHasRun) {
    DrawOsdFadeReq bad_kind{3, faded, 0}, none{0, faded, 0};
    EXPECT_EQ(DRAW_OSD_FadeYuv(nullptr), 1);
    EXPECT_EQ(DRAW_OSD_FadeYuv(&bad_kind), 1);
    EXPECT_EQ(DRAW_OSD_FadeYuv(&none), 1);
    settle();
    EXPECT_EQ(s_link.companion()->received_count(EXTIF_CMD_ID_DISP_YUV), 0u);
    sim::display_show_image_plane(true);
    // Runs a fade, sampling the level until it is answered: the levels seen, in order.
    auto run = [](uint32_t kind, uint32_t sent) {
        std::vector<uint32_t> levels;
        const int before = g_fades;
        DrawOsdFadeReq req{kind, faded, 0};
        EXPECT_EQ(DRAW_OSD_FadeYuv(&req), 0);
        EXPECT_TRUE(s_link.companion()->wait_received_count(EXTIF_CMD_ID_DISP_YUV, sent, kSecond));
        for (int i = 0; i < 200 && g_fades == before; ++i) {
            if (levels.empty() || levels.back() != sim::display_image_level()) levels.push_back(sim::display_image_level());
            sys::sleep_ns(5 * 1000 * 1000);
        }
        EXPECT_EQ(g_fades, before + 1) << "answered once the fade has run";
        return levels;
    };
    std::vector<uint32_t> out = run(DRAW_OSD_FADE_OUT, 1);
    EXPECT_GE(out.size(), 4u) << "the fade out in steps";
    for (size_t i = 1; i < out.size(); ++i) EXPECT_LT(out[i], out[i - 1]) << i;
    EXPECT_EQ(sim::display_image_level(), 0u) << "black";
    EXPECT_TRUE(sim::display_image_plane_shown());
    std::vector<uint32_t> in = run(DRAW_OSD_FADE_IN, 2);
    EXPECT_GE(in.size(), 4u) << "the fade in in steps";
    for (size_t i = 1; i < in.size(); ++i) EXPECT_GT(in[i], in[i - 1]) << i;
    EXPECT_EQ(sim::display_image_level(), sim::kImageLevelFull);
    // A fade out cut short by a display request: both answered, the plane at full brightness.
    const int fades = g_fades, displays = g_displays;
    DrawOsdFadeReq out_req{DRAW_OSD_FADE_OUT, faded, 0};
    ASSERT_EQ(DRAW_OSD_FadeYuv(&out_req), 0);
    ASSERT_TRUE(s_link.companion()->wait_received_count(EXTIF_CMD_ID_DISP_YUV, 3, kSecond));
    DrawOsdDispYuvReq on{0, displayed, 1};
    ASSERT_EQ(DRAW_OSD_DispYuv(&on, 1), 0);
    ASSERT_TRUE(s_link.companion()->wait_received_count(EXTIF_CMD_ID_DISP_YUV, 4, kSecond));
    settle();
    EXPECT_EQ(g_fades, fades + 1);
    EXPECT_EQ(g_displays, displays + 1);
    EXPECT_EQ(sim::display_image_level(), sim::kImageLevelFull);
    // Without a picture a fade out is black at once, and answered at once.
    DrawOsdFadeReq empty{DRAW_OSD_FADE_OUT, faded, 1};
    ASSERT_EQ(DRAW_OSD_FadeYuv(&empty), 0);
    ASSERT_TRUE(s_link.companion()->wait_received_count(EXTIF_CMD_ID_DISP_YUV, 5, kSecond));
    settle();
    EXPECT_EQ(g_fades, fades + 2);
    EXPECT_EQ(sim::display_image_level(), 0u);
    sim::display_set_image_level(sim::kImageLevelFull);
    sim::display_show_image_plane(false);
}

TEST_F(DrawOsdCompanion, AtMostOnePeakingSettingIsOutstandingAndTheNewestFollows) {
    // The companion holds its answers back, then completes them one at a time.
    ASSERT_EQ(s_link.companion()->set_no_answer(EXTIF_CMD_ID_SET_PEAKING), "");
    DRAW_OSD_ResetPeaking();
    DrawOsdPeaking levels[] = {{{0, 1, 2, 0, 0, 0, 0}, 0x00FF00, peaked},
                               {{0, 1, 3, 0, 0, 0, 0}, 0x00FF00, peaked},
                               {{0, 1, 4, 0, 0, 0, 0}, 0x0000FF, peaked}};
    for (const DrawOsdPeaking& p : levels) {
        EXPECT_EQ(DRAW_OSD_SetPeaking(&p), 1);
        settle();
    }
    EXPECT_EQ(s_link.companion()->received_count(EXTIF_CMD_ID_SET_PEAKING), 1u);
    ASSERT_EQ(s_link.companion()->send_command(EXTIF_CMD_ID_SET_PEAKING, {0}), "");
    ASSERT_TRUE(s_link.companion()->wait_received_count(EXTIF_CMD_ID_SET_PEAKING, 2, kSecond));
    ASSERT_EQ(s_link.companion()->send_command(EXTIF_CMD_ID_SET_PEAKING, {0}), "");
    settle();
    std::vector<std::vector<uint8_t>> sent = seen(EXTIF_CMD_ID_SET_PEAKING);
    ASSERT_EQ(sent.size(), 2u) << "the middle setting was replaced while it waited";
    EXPECT_EQ(sent[0][2], 2);
    EXPECT_EQ(sent[1][2], 4);
    EXPECT_EQ(g_peakings, 2);
}

}  // namespace
