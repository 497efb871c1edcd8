// Clip layers: a rectangle placed with a clip depth is not drawn and limits the objects
// above it, up to that depth, to its area, whichever way they are drawn; other mask shapes
// are reported and leave the objects unclipped.
#include <filesystem>
#include <string>
#include <vector>

#include "gui/play2d/tests/player_fixture.h"

// The file's own names: a unity batch compiles it with the other test sources beside it.
namespace clip_test {

namespace {

using playertest::Player;
using scenegen::SwfBuilder;

constexpr int32_t kW = 64, kH = 48;
constexpr uint16_t kBlack = 0x000F, kRed = 0xF00F, kBlue = 0x00FF, kGreen = 0x0F0F;

SwfBuilder::Matrix at(int32_t x, int32_t y) { return SwfBuilder::Matrix{0x10000, 0, 0, 0x10000, x, y}; }

class Clip : public Player {
protected:
    uint16_t px(const std::vector<uint16_t>& f, int32_t x, int32_t y) { return f[static_cast<size_t>(y) * kW + x]; }
    // The pixels of `f` equal to `v` are exactly those where inside(x, y) holds.
    template <typename Inside>
    void expect_where(const std::vector<uint16_t>& f, uint16_t v, Inside inside, const char* what) {
        int32_t wrong = 0;
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                if ((px(f, x, y) == v) != inside(x, y) && ++wrong <= 3) ADD_FAILURE() << what << " at " << x << "," << y;
    }
    void expect_only_inside(const std::vector<uint16_t>& f, uint16_t v, int32_t x0, int32_t y0, int32_t x1,
                            int32_t y1, const char* what) {
        expect_where(f, v, [&](int32_t x, int32_t y) { return x >= x0 && x < x1 && y >= y0 && y < y1; }, what);
    }
};

TEST_F(Clip, ARectangleLayerClipsFillsBitmapsAndRasterisedShapesUpToItsDepth) {
    SwfBuilder b;
    b.background(0, 0, 0);
    b.rect_shape(1, 0, 0, 20, 16, 0xFFFF00FFu);  // the mask (yellow, never drawn)
    b.rect_shape(2, 0, 0, 64, 48, 0xFF0000FFu);  // red everywhere
    b.bitmap(3, 8, 8, std::vector<uint16_t>(64, kGreen), 0);
    b.bitmap_shape(4, 3, 8, 8, {});
    b.polygon_shape(5, {{0, 0}, {64, 0}, {64, 48}, {0, 48}, {0, 0}}, 0x0000FFFFu);
    b.place_clip(1, 1, 3, at(10, 8), "mask");
    b.place(2, 2, {}, "red");
    b.place(3, 4, at(26, 20), "bitmap");  // half inside the mask
    b.place(4, 4, at(40, 30), "free");    // above the clip depth: not clipped
    b.show_frame();
    ASSERT_EQ(start(b.finish(kW, kH, 1)), 0);
    std::vector<uint16_t> f = render(kW, kH);
    expect_only_inside(f, 0xFF0F, 0, 0, 0, 0, "the mask's own colour");
    auto in = [](int32_t x, int32_t y, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        return x >= x0 && x < x1 && y >= y0 && y < y1;
    };
    // Mask (10, 8)-(30, 24); the clipped bitmap's visible part (26, 20)-(30, 24); the free
    // bitmap whole at (40, 30).
    expect_where(f, kRed, [&](int32_t x, int32_t y) { return in(x, y, 10, 8, 30, 24) && !in(x, y, 26, 20, 30, 24); },
                 "the red fill");
    expect_where(f, kGreen, [&](int32_t x, int32_t y) { return in(x, y, 26, 20, 30, 24) || in(x, y, 40, 30, 48, 38); },
                 "the bitmaps");
    EXPECT_EQ(px(f, 5, 5), kBlack);
    EXPECT_EQ(Play2D_GetRenderCounts(player_).fills, 1u) << "the clipped fill stays one copy-engine fill";

    // The same with a rasterised shape under the layer.
    SwfBuilder r;
    r.background(0, 0, 0);
    r.rect_shape(1, 0, 0, 20, 16, 0xFFFF00FFu);
    r.polygon_shape(2, {{0, 0}, {64, 0}, {64, 48}, {0, 48}, {0, 0}}, 0x0000FFFFu);
    r.place_clip(1, 1, 2, at(10, 8), "mask");
    r.place(2, 2, {}, "poly");
    r.show_frame();
    Play2D_Unload(player_);
    ASSERT_EQ(start(r.finish(kW, kH, 1)), 0);
    f = render(kW, kH);
    expect_only_inside(f, kBlue, 10, 8, 30, 24, "the rasterised polygon");
}

TEST_F(Clip, ALayerClipsWhatASpriteAboveItHolds) {
    SwfBuilder inner;
    inner.place(1, 2, {}, "fill");
    inner.show_frame();
    SwfBuilder b;
    b.background(0, 0, 0);
    b.rect_shape(1, 0, 0, 16, 16, 0xFFFF00FFu);
    b.rect_shape(2, 0, 0, 40, 40, 0xFF0000FFu);
    b.sprite(3, 1, inner);
    b.place_clip(1, 1, 5, at(4, 4), "mask");
    b.place(2, 3, at(8, 8), "spr");
    b.show_frame();
    ASSERT_EQ(start(b.finish(kW, kH, 1)), 0);
    ASSERT_EQ(Play2D_Step(player_), 0);
    std::vector<uint16_t> f = render(kW, kH);
    expect_only_inside(f, kRed, 8, 8, 20, 20, "the sprite's fill");
    // Moving the layer moves the clip, and the masked area is redrawn.
    ASSERT_EQ(Play2D_ObjSetPosition(Play2D_FindObject(player_, "mask"), 20 << 16, 20 << 16), 0);
    f = render(kW, kH);
    expect_only_inside(f, kRed, 20, 20, 36, 36, "after the move");
}

TEST_F(Clip, AMaskThatIsNoRectangleIsReportedAndClipsNothing) {
    SwfBuilder b;
    b.background(0, 0, 0);
    b.polygon_shape(1, {{0, 0}, {20, 0}, {10, 20}, {0, 0}}, 0xFFFF00FFu);
    b.rect_shape(2, 0, 0, 10, 10, 0xFF0000FFu);
    b.place_clip(1, 1, 2, at(30, 30), "triangle");
    b.place(2, 2, at(2, 2), "red");
    b.show_frame();
    ASSERT_EQ(start(b.finish(kW, kH, 1)), 0);
    testing::internal::CaptureStdout();
    std::vector<uint16_t> f = render(kW, kH);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Not supported Flash mask rect. [triangle]\n"), std::string::npos) << out;
    expect_only_inside(f, kRed, 2, 2, 12, 12, "the unclipped box");
    expect_only_inside(f, 0xFF0F, 0, 0, 0, 0, "the triangle");
}

// A rectangle layer squeezed to no width is still a rectangle: an empty one, which shows
// nothing of what it masks, whether filled by the copy engine or rasterised.
TEST_F(Clip, ALayerOfNoWidthShowsNothingOfWhatItMasks) {
    SwfBuilder b;
    b.background(0, 0, 0);
    b.rect_shape(1, 0, 0, 20, 16, 0xFFFF00FFu);
    b.rect_shape(2, 0, 0, 10, 10, 0xFF0000FFu);
    b.polygon_shape(3, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 0x0000FFFFu);
    b.place_clip(1, 1, 3, SwfBuilder::Matrix{0, 0, 0, 0x10000, 4, 4}, "flat");
    b.place(2, 2, at(2, 2), "red");
    b.place(3, 3, at(20, 2), "poly");
    b.place(4, 2, at(40, 30), "free");  // above the clip depth
    b.show_frame();
    ASSERT_EQ(start(b.finish(kW, kH, 1)), 0);
    testing::internal::CaptureStdout();
    std::vector<uint16_t> f = render(kW, kH);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("Not supported Flash mask rect."), std::string::npos) << out;
    expect_only_inside(f, kRed, 40, 30, 50, 40, "the red boxes");
    expect_only_inside(f, kBlue, 0, 0, 0, 0, "the polygon");
}

// A build holds 255 rectangle layers. The 256th fails the build: what came before it is
// drawn, nothing after, and the failure is reported on every render, the list staying due
// for a new build.
TEST_F(Clip, A256thClipLayerFailsTheBuildWhichDrawsWhatCameBefore) {
    SwfBuilder b;
    b.background(0, 0, 0);
    b.rect_shape(1, 0, 0, 1, 1, 0xFFFF00FFu);
    b.rect_shape(2, 0, 0, 64, 48, 0xFF0000FFu);
    for (int32_t i = 0; i < 256; ++i) {
        auto depth = static_cast<uint16_t>(2 * i + 1);
        b.place_clip(depth, 1, static_cast<uint16_t>(depth + 1), at(i % 64, i / 64));
        b.place(static_cast<uint16_t>(depth + 1), 2);  // shows one pixel: its layer's
    }
    b.show_frame();
    ASSERT_EQ(start(b.finish(kW, kH, 1)), 0);
    for (int32_t pass = 0; pass < 2; ++pass) {
        std::vector<uint16_t> f(static_cast<size_t>(kW) * kH, 0);
        EXPECT_EQ(Play2D_RenderFull(player_, f.data(), kW * 2), QV_ERR_FAILED) << pass;
        expect_where(f, kRed, [](int32_t x, int32_t y) { return y * 64 + x < 255; }, "the first 255 layers' pixels");
        int32_t redraw = 0;
        ASSERT_EQ(Play2D_NeedsRedraw(player_, &redraw), 0);
        EXPECT_EQ(redraw, 1) << pass;
    }
}

TEST_F(Clip, GeneratedClipLayersAreReadByAnIndependentSwfReader) {
    if (!std::filesystem::exists("/usr/bin/swfparser")) GTEST_SKIP() << "swfparser (python3-yaswfp) is not installed";
    SwfBuilder b;
    b.rect_shape(1, 0, 0, 16, 16, 0xFFFF00FFu);
    b.rect_shape(2, 0, 0, 40, 40, 0xFF0000FFu);
    b.place_clip(1, 1, 2, at(4, 4), "mask");
    b.place(2, 2);
    b.show_frame();
    auto movie = b.finish(kW, kH, 1);
    std::string out;
    EXPECT_EQ(playertest::swfparser(movie, &out), 0) << out;
    EXPECT_EQ(out.find("Traceback"), std::string::npos) << out;
    EXPECT_NE(out.find("PlaceObject2"), std::string::npos) << out;
}

}  // namespace

}  // namespace clip_test
