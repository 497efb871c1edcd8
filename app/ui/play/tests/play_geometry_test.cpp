// The playback layouts' rectangles as the screens keep them: read from a scene that places
// some of the objects on stage, the others left empty, and the histogram page's picture at
// its own place while its layout gives none.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/ui/play/play_local.h"
#include "gui/engine/tests/engine_fixture.h"

namespace {

// The scene: the shooting data's shutter speed, two of the histogram page's graphs and the
// magnifier's area on stage; no histogram picture, no rotation, no index cells.
constexpr const char* kScene =
    "scenario g.qvf\nscreen 640 480\nroot frames 1\n"
    " clip play_info_on\n  movie Shutter stage 96 28 rect 0x303A46FF at 24 400\n end\n"
    " clip play_hist\n  clip Hist\n   movie HistY stage 128 74 rect 0x303A46FF at 440 48\n   movie HistB stage 128 74 rect 0x303A46FF at 440 282\n  end\n end\n"
    " clip magni\n  clip Area\n   movie Top stage 200 4 rect 0x303A46FF at 220 40\n   movie LB stage 8 8 rect 0x303A46FF at 220 300\n  end\n end\n"
    "end\n";

class OsdGeometry : public enginetest::Engine {
protected:
    void SetUp() override {
        Engine::SetUp();
        image_ = scene_bytes(kScene);
        ASSERT_FALSE(image_.empty());
        ASSERT_EQ(QvEngine_loadTopScenarioData(&engine_, image_.data(), static_cast<uint32_t>(image_.size())), QV_OK);
        QvEngine_update();
    }
    void TearDown() override {
        play_InitOsdGeometry(nullptr);  // the kept rectangles empty again, as a new camera has them
        Engine::TearDown();
    }
    QvEngineObject* root() { return QvEngine_getLevelRoot(&engine_, 0); }

    std::vector<uint8_t> image_;
};

std::vector<int16_t> values(const PlayOsdRect& r) { return {r.x, r.y, r.w, r.h}; }

TEST_F(OsdGeometry, TheKeptRectanglesAreTheLayoutsAndAnObjectTheyLackLeavesTheScreensOwnPlace) {
    ASSERT_NE(root(), nullptr);
    play_InitOsdGeometry(root());
    struct Row {
        const char* what;
        const PlayOsdRect* rect;
        std::vector<int16_t> expected;
    } rows[] = {
        {"shutter, mode 2", play_GetOsdShutterRect(2), {24, 400, 96, 28}},
        {"shutter, mode 1", play_GetOsdShutterRect(1), {24, 400, 96, 28}},
        {"histogram picture", &play_GetOsdHistRects()[0], {0, 0, 0, 0}},
        {"graph Y", &play_GetOsdHistRects()[1], {440, 48, 128, 74}},
        {"graph R", &play_GetOsdHistRects()[2], {0, 0, 0, 0}},
        {"graph B", &play_GetOsdHistRects()[4], {440, 282, 128, 74}},
        {"magnifier top, mode 2", &play_GetOsdMagniRects(2)[0], {220, 40, 200, 4}},
        {"magnifier lower left, mode 2", &play_GetOsdMagniRects(2)[1], {220, 300, 8, 8}},
        {"magnifier top, mode 1", &play_GetOsdMagniRects(1)[0], {220, 40, 200, 4}},
        {"rotation", play_GetOsdRotateRect(), {0, 0, 0, 0}},
        {"index of 4", &play_GetOsdIndex4Rects()[0], {0, 0, 0, 0}},
        {"index of 9", &play_GetOsdIndex9Rects()[8], {0, 0, 0, 0}},
        {"index of 6", &play_GetOsdIndex6Rects()[5], {0, 0, 0, 0}},
        {"index of 12", &play_GetOsdIndex12Rects()[0], {0, 0, 0, 0}},
        {"folder jump", &play_GetOsdJumpRects()[0], {0, 0, 0, 0}},
    };
    for (const Row& r : rows) EXPECT_EQ(values(*r.rect), r.expected) << r.what;
    // The histogram page's picture: the layout gives none, so it stands where it always has.
    const uint16_t* hist = view_DispLayoutRect(true);
    EXPECT_EQ(std::vector<uint16_t>(hist, hist + 4), (std::vector<uint16_t>{16, 48, 384, 288}));

    // Read again without a root: every rectangle empty.
    play_InitOsdGeometry(nullptr);
    for (const Row& r : rows) EXPECT_EQ(values(*r.rect), (std::vector<int16_t>{0, 0, 0, 0})) << r.what;
}

// A kept rectangle stands for its screen's place only when it has a size on the screen.
TEST_F(OsdGeometry, AKeptRectangleWithASizeTakesTheConstantsPlace) {
    const uint16_t own[4] = {84, 104, 160, 120};
    struct Row {
        PlayOsdRect kept;
        std::vector<uint16_t> expected;
    } rows[] = {
        {{40, 60, 200, 150}, {40, 60, 200, 150}}, {{0, 0, 640, 480}, {0, 0, 640, 480}},
        {{0, 0, 0, 0}, {84, 104, 160, 120}},       {{40, 60, 0, 150}, {84, 104, 160, 120}},
        {{40, 60, 200, -1}, {84, 104, 160, 120}},  {{-8, 60, 200, 150}, {84, 104, 160, 120}},
    };
    for (const Row& r : rows) {
        uint16_t out[4] = {1, 1, 1, 1};
        play_OsdRectOr(r.kept, own, out);
        EXPECT_EQ(std::vector<uint16_t>(out, out + 4), r.expected) << r.kept.x << " " << r.kept.y << " " << r.kept.w << " " << r.kept.h;
    }
}

}  // namespace
