// Mirrored clips: the image turned about a stage column, or only its place mirrored with
// the content the right way round; clearing the mirror puts the clip back.
#include <filesystem>
#include <vector>

#include "gui/play2d/tests/player_fixture.h"

// The file's own names: a unity batch compiles it with the other test sources beside it.
namespace mirror_test {

namespace {

using playertest::Player;
using scenegen::SwfBuilder;

constexpr int32_t kW = 32, kH = 8;
constexpr uint16_t kRed = 0xF00F, kGreen = 0x0F0F, kBlack = 0x000F;

class Mirror : public Player {
protected:
    // "clip": a red 4 x 4 box at (0, 0) and a green one at (4, 0); "box" a shape at the root.
    static std::vector<uint8_t> movie() {
        SwfBuilder inner;
        inner.place(1, 1, {}, "red");
        inner.place(2, 2, {}, "green");
        inner.show_frame();
        SwfBuilder b;
        b.background(0, 0, 0);
        b.rect_shape(1, 0, 0, 4, 4, 0xFF0000FFu);
        b.rect_shape(2, 4, 0, 4, 4, 0x00FF00FFu);
        b.sprite(3, 1, inner);
        b.place(1, 3, {}, "clip");
        b.place(2, 1, SwfBuilder::Matrix{0x10000, 0, 0, 0x10000, 0, 4}, "box");
        b.show_frame();
        return b.finish(kW, kH, 1);
    }
    void SetUp() override {
        Player::SetUp();
        ASSERT_EQ(start(movie()), 0);
        clip_ = Play2D_FindObject(player_, "clip");
        ASSERT_NE(clip_, nullptr);
    }
    // The colours of the top row in 4-pixel steps.
    std::vector<uint16_t> row() {
        std::vector<uint16_t> frame = render(kW, kH), out;
        for (int32_t x = 0; x < kW; x += 4) {
            for (int32_t i = 1; i < 4; ++i) EXPECT_EQ(frame[x + i], frame[x]) << "column " << x + i;
            out.push_back(frame[x]);
        }
        return out;
    }
    FlashDisplayListObj* clip_ = nullptr;
};

TEST_F(Mirror, TheImageTurnsAboutItsLine) {
    const std::vector<uint16_t> plain{kRed, kGreen, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack};
    EXPECT_EQ(row(), plain);
    ASSERT_EQ(Play2D_ObjSetMirror(clip_, 16, 0), 0);
    EXPECT_EQ(row(), (std::vector<uint16_t>{kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kGreen, kRed}));
    ASSERT_EQ(Play2D_ObjSetMirror(clip_, 8, 0), 0);  // about column 8: onto 8..16
    EXPECT_EQ(row(), (std::vector<uint16_t>{kBlack, kBlack, kGreen, kRed, kBlack, kBlack, kBlack, kBlack}));
    int32_t flag = 1;
    ASSERT_EQ(Play2D_ObjSetMirror(clip_, 8, 0), 0);
    ASSERT_EQ(Play2D_NeedsRedraw(player_, &flag), 0);
    EXPECT_EQ(flag, 0) << "the same setting again changes nothing";
    ASSERT_EQ(Play2D_ObjClearMirror(clip_), 0);
    EXPECT_EQ(row(), plain);
    ASSERT_EQ(Play2D_ObjClearMirror(clip_), 0);
    ASSERT_EQ(Play2D_NeedsRedraw(player_, &flag), 0);
    EXPECT_EQ(flag, 0);
    // The shape outside the clip stays where it was.
    EXPECT_EQ(render(kW, kH)[5 * kW + 1], kRed);
}

TEST_F(Mirror, PositionMirroringKeepsTheContentTheRightWayRound) {
    ASSERT_EQ(Play2D_ObjSetMirror(clip_, 16, PLAY2D_MIRROR_POSITION), 0);
    EXPECT_EQ(row(), (std::vector<uint16_t>{kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kRed, kGreen}));
    // Switching to the image mode is a change.
    ASSERT_EQ(Play2D_ObjSetMirror(clip_, 16, 0), 0);
    EXPECT_EQ(row(), (std::vector<uint16_t>{kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kGreen, kRed}));
}

TEST_F(Mirror, OnlyClipsMirror) {
    FlashDisplayListObj* box = Play2D_FindObject(player_, "box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Play2D_ObjSetMirror(box, 16, 0), QV_ERR_ARGUMENT);
    EXPECT_EQ(Play2D_ObjClearMirror(box), QV_ERR_ARGUMENT);
    EXPECT_EQ(Play2D_ObjSetMirror(nullptr, 16, 0), QV_ERR_FAILED);
    // A line far off the stage moves the clip out of sight without overflowing.
    ASSERT_EQ(Play2D_ObjSetMirror(clip_, 0x7FFFFFFF, 0), 0);
    EXPECT_EQ(row(), (std::vector<uint16_t>(8, kBlack)));
    // So does a position at the end of the 16.16 range.
    ASSERT_EQ(Play2D_ObjSetPosition(box, 0x7FFFFFF0, 0), 0);
    EXPECT_EQ(render(kW, kH)[5 * kW + 1], kBlack);
}

TEST_F(Mirror, TheGeneratedMovieReadsInAnotherParser) {
    if (!std::filesystem::exists("/usr/bin/swfparser")) GTEST_SKIP() << "swfparser (python3-yaswfp) is not installed";
    std::string out;
    EXPECT_EQ(playertest::swfparser(movie(), &out), 0) << out;
    EXPECT_NE(out.find("PlaceObject2"), std::string::npos) << out;
}

}  // namespace

}  // namespace mirror_test
