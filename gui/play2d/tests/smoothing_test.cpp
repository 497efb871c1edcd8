// Smoothed clipped bitmaps: a 2 x 2 bitmap drawn four times its size, sampled bilinearly
// once smoothing is set on the object, against a reference computed here from the nibble
// interpolation rule (texels outside the bitmap are transparent black).
#include <filesystem>
#include <random>
#include <vector>

#include "gui/play2d/tests/player_fixture.h"

namespace {

using playertest::Player;
using scenegen::SwfBuilder;

constexpr int32_t kW = 16, kH = 8;
constexpr int32_t kScale = 4;
const std::vector<uint16_t> kTexels = {0xF00F, 0x0F0F, 0x00FF, 0xFFFF};  // red green / blue white

int32_t nibble_step(int32_t d, int32_t f) {
    int32_t m = d < 0 ? -d : d;
    int32_t v = d == 0 ? 0 : f * (m + 1) / 16;
    return d < 0 ? -v : v;
}

uint16_t towards(uint16_t p, uint16_t q, int32_t f) {
    uint16_t out = 0;
    for (int32_t ch = 0; ch < 4; ++ch) {
        int32_t a = (p >> (4 * ch)) & 0xF, b = (q >> (4 * ch)) & 0xF;
        out = static_cast<uint16_t>(out | ((a + nibble_step(b - a, f)) << (4 * ch)));
    }
    return out;
}

uint16_t texel(int32_t x, int32_t y) { return x < 0 || y < 0 || x > 1 || y > 1 ? 0 : kTexels[y * 2 + x]; }

// The sample at the centre of screen pixel (x, y) of the quadruple-size bitmap.
uint16_t expected_sample(int32_t x, int32_t y) {
    int32_t u = ((x << 16) + 0x8000) / kScale - 0x8000, v = ((y << 16) + 0x8000) / kScale - 0x8000;
    int32_t tu = u >> 16, tv = v >> 16, fu = (u >> 12) & 0xF, fv = (v >> 12) & 0xF;
    if (fu == 0 && fv == 0) return texel(tu, tv);
    uint16_t left = towards(texel(tu, tv), texel(tu, tv + 1), fv);
    uint16_t right = towards(texel(tu + 1, tv), texel(tu + 1, tv + 1), fv);
    return towards(left, right, fu);
}

// A sample over the opaque black stage: opaque ones replace it, the others blend.
uint16_t over_black(uint16_t s) {
    int32_t a = (s & 0xF) * 17;
    if (a == 255) return s;
    uint16_t out = 0;
    for (int32_t ch = 1; ch < 4; ++ch) {
        int32_t c = ((s >> (4 * ch)) & 0xF) * 16;
        out = static_cast<uint16_t>(out | ((((c * a) >> 8) >> 4) << (4 * ch)));
    }
    return static_cast<uint16_t>(out | 0xF);
}

class Smoothing : public Player {
protected:
    // The bitmap at four times its size as "big" at (0, 0) and as "plain" at (8, 0).
    static std::vector<uint8_t> movie() {
        SwfBuilder b;
        b.background(0, 0, 0);
        b.bitmap(2, 2, 2, kTexels, 0);
        b.bitmap_shape(3, 2, 8, 8, SwfBuilder::Matrix{kScale << 16, 0, 0, kScale << 16, 0, 0});
        b.place(1, 3, {}, "big");
        b.place(2, 3, SwfBuilder::Matrix{0x10000, 0, 0, 0x10000, 8, 0}, "plain");
        b.show_frame();
        return b.finish(kW, kH, 1);
    }
    void SetUp() override {
        Player::SetUp();
        ASSERT_EQ(start(movie()), 0);
    }
    int32_t smooth(const char* path, int32_t on) {
        Play2DBitmapProperties p{};
        p.flags = PLAY2D_BITMAP_SMOOTHING;
        p.smoothing = on;
        return Play2D_SetBitmapPropertiesByPath(player_, path, &p);
    }
};

TEST_F(Smoothing, ASmoothedObjectIsSampledBilinearlyWithSoftEdges) {
    ASSERT_EQ(smooth("big", 1), 0);
    std::vector<uint16_t> frame = render(kW, kH);
    int32_t blended = 0;
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            uint16_t s = expected_sample(x, y);
            blended += (s & 0xF) != 0xF;
            EXPECT_EQ(frame[static_cast<size_t>(y) * kW + x], over_black(s)) << "pixel " << x << ", " << y;
        }
    EXPECT_GT(blended, 0) << "the outer ring reads transparent texels beyond the bitmap";
    // Inside, the colours run between the texels instead of four hard blocks.
    EXPECT_NE(frame[3 * kW + 3], kTexels[0]);
    EXPECT_NE(frame[3 * kW + 3], frame[3 * kW + 4]);
    // The other object of the same shape keeps the shared bitmap's hard blocks.
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 8; x < 16; ++x) {
            uint16_t want = kTexels[(y / kScale) * 2 + (x - 8) / kScale];
            EXPECT_EQ(frame[static_cast<size_t>(y) * kW + x], want) << "pixel " << x << ", " << y;
        }
}

TEST_F(Smoothing, WithoutSmoothingEachPixelTakesTheNearestTexel) {
    std::vector<uint16_t> before = render(kW, kH);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(before[static_cast<size_t>(y) * kW + x], kTexels[(y / kScale) * 2 + x / kScale]);
    // Smoothing on and off again draws the blocks again.
    ASSERT_EQ(smooth("big", 1), 0);
    EXPECT_NE(render(kW, kH), before);
    ASSERT_EQ(smooth("big", 0), 0);
    EXPECT_EQ(render(kW, kH), before);
}

TEST_F(Smoothing, TheGeneratedMovieReadsInAnotherParser) {
    if (!std::filesystem::exists("/usr/bin/swfparser")) GTEST_SKIP() << "swfparser (python3-yaswfp) is not installed";
    std::string out;
    EXPECT_EQ(playertest::swfparser(movie(), &out), 0) << out;
    EXPECT_NE(out.find("PlaceObject2"), std::string::npos) << out;
}

// The rule once more for any bitmap: the sample at (u, v), 16.16 texels, of a w x h bitmap.
uint16_t sample_of(const std::vector<uint16_t>& px, int32_t w, int32_t h, int32_t u, int32_t v) {
    auto at = [&](int32_t x, int32_t y) -> uint16_t {
        return x < 0 || y < 0 || x >= w || y >= h ? 0 : px[static_cast<size_t>(y) * w + x];
    };
    int32_t tu = u >> 16, tv = v >> 16, fu = (u >> 12) & 0xF, fv = (v >> 12) & 0xF;
    uint16_t left = towards(at(tu, tv), at(tu, tv + 1), fv);
    uint16_t right = towards(at(tu + 1, tv), at(tu + 1, tv + 1), fv);
    return towards(left, right, fu);
}

// A sample laid over a pixel without a colour transform: opaque ones replace it.
uint16_t over(uint16_t d, uint16_t s) {
    if ((s & 0xF) == 0xF) return s;
    int32_t a = (s & 0xF) * 17;
    if (a == 0) return d;
    uint16_t out = 0;
    for (int32_t ch = 1; ch < 4; ++ch) {
        int32_t c = ((s >> (4 * ch)) & 0xF) * 16, p = ((d >> (4 * ch)) & 0xF) * 16;
        p += ((c - p) * a) >> 8;
        out = static_cast<uint16_t>(out | ((p >> 4) & 0xF) << (4 * ch));
    }
    int32_t da = (d & 0xF) * 17;
    da += (a * (255 - da)) >> 8;
    return static_cast<uint16_t>(out | ((da >> 4) & 0xF));
}

// Runs along and across the bitmap, forwards and backwards, short and longer than a block
// of columns, starting outside it and leaving it, over a row of mixed pixels: every pixel
// as the rule gives it.
TEST(SmoothedRun, EveryStepAndDirectionFollowsTheSamplingRule) {
    std::mt19937 random(20261215);
    constexpr int32_t w = 23, h = 17;
    for (int32_t trial = 0; trial < 400; ++trial) {
        int32_t count = trial % 5 == 4 ? 700 : 96;
        std::vector<uint16_t> px(w * h);
        for (uint16_t& p : px) {
            p = static_cast<uint16_t>(random());
            if (trial % 3 == 0) p |= 0xF;  // opaque bitmaps too
        }
        auto coordinate = [&](int32_t extent) { return static_cast<int32_t>(random() % ((extent + 8) << 16)) - (4 << 16); };
        // Longer runs step less, so that they stay near the bitmap.
        int32_t most = count > 96 ? 0x2000 : 0x18000;
        auto step = [&]() { return static_cast<int32_t>(random() % (2 * most)) - most; };
        int32_t u = coordinate(w), v = coordinate(h);
        int32_t du = step(), dv = trial % 2 == 0 ? 0 : step();
        if (trial % 7 == 0) du = 0;
        std::vector<uint16_t> row(count);
        for (uint16_t& p : row) p = static_cast<uint16_t>(random());
        std::vector<uint16_t> want = row;
        for (int32_t i = 0; i < count; ++i) want[i] = over(row[i], sample_of(px, w, h, u + i * du, v + i * dv));
        FlashSmoothedRun(row.data(), count, px.data(), w, h, w, u, v, du, dv, nullptr);
        ASSERT_EQ(row, want) << "trial " << trial << ": u " << u << " v " << v << " du " << du << " dv " << dv;
    }
}

}  // namespace
