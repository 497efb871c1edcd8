// Clips named alike picked by their match number, and the stopped state of a movie tree
// reported upwards to the owner once every clip in it has stopped.
#include <filesystem>
#include <vector>

#include "gui/play2d/tests/player_fixture.h"

namespace {

using playertest::Player;
using scenegen::SwfBuilder;

struct StateLog {
    std::vector<int32_t> calls;
    static void state(void* owner, FlashMovie*, int32_t stopped) {
        static_cast<StateLog*>(owner)->calls.push_back(stopped);
    }
};

class StopState : public Player {
protected:
    // One root frame: "twin" at depths 1 and 2 (one-frame clips), "holder" with one more
    // "twin" inside, and "clip", two frames, the second of which stops it.
    static std::vector<uint8_t> movie() {
        SwfBuilder empty;
        empty.show_frame();
        SwfBuilder holder;
        holder.place(1, 2, {}, "twin");
        holder.show_frame();
        SwfBuilder clip;
        clip.show_frame();
        clip.actions(SwfBuilder::simple(0x07));
        clip.show_frame();
        SwfBuilder b;
        b.background(0, 0, 0);
        b.sprite(2, 1, empty);
        b.sprite(3, 1, holder);
        b.sprite(4, 2, clip);
        b.place(1, 2, {}, "twin");
        b.place(2, 2, {}, "twin");
        b.place(3, 3, {}, "holder");
        b.place(4, 4, {}, "clip");
        b.show_frame();
        return b.finish(16, 16, 1);
    }
    void SetUp() override {
        Player::SetUp();
        ASSERT_EQ(start(movie()), 0);
        Play2DOwnerCallbacks callbacks{};
        callbacks.movieState = &StateLog::state;
        ASSERT_EQ(Play2D_SetOwnerCallbacks(player_, &callbacks), 0);
        ASSERT_EQ(Play2D_ObjSetOwnerData(root(), &log_), 0);
    }
    FlashMovie* root() { return Play2D_GetRootMovie(player_); }
    FlashMovie* top() { return Play2D_CurrentTarget(player_); }
    StateLog log_;
};

TEST_F(StopState, TheNthMatchOfANameIsPushed) {
    ASSERT_EQ(Play2D_PushTargetNth(player_, "twin", 0), 0);
    FlashMovie* first = top();
    ASSERT_NE(first, root());
    EXPECT_EQ(Play2D_ObjGetDepth(first), 1);
    ASSERT_EQ(Play2D_PushTargetNth(player_, "twin", 1), 0);
    EXPECT_EQ(Play2D_ObjGetDepth(top()), 2);
    EXPECT_EQ(Play2D_PushTargetNth(player_, "twin", 2), PLAY2D_ERR_TARGET) << "only two at the root";
    // "*" counts the root's clips first, then each clip's own.
    ASSERT_EQ(Play2D_PushTargetNth(player_, "*.twin", 2), 0);
    EXPECT_EQ(top(), Play2D_FindMovie(player_, "holder.twin"));
    EXPECT_EQ(Play2D_PushTargetNth(player_, "*.twin", 3), PLAY2D_ERR_TARGET);
    EXPECT_EQ(Play2D_PushTargetNth(player_, "holder.twin", 1), PLAY2D_ERR_TARGET)
        << "the count runs on over the path's elements";
    EXPECT_EQ(player_->targetCount, 3);
    ASSERT_EQ(Play2D_PushTargetNth(player_, "", 1), 0);  // pops
    EXPECT_EQ(player_->targetCount, 2);
    while (player_->targetCount < 10) ASSERT_EQ(Play2D_PushTargetNth(player_, "twin", 1), 0);
    EXPECT_EQ(Play2D_PushTargetNth(player_, "twin", 1), QV_ERR_FAILED) << "ten deep";
}

TEST_F(StopState, TheRootReportsStoppedOnceEveryClipHasStopped) {
    // Started: "clip" built both its frames and stopped; the one-frame movies stopped
    // themselves; the root reported before it had an owner.
    FlashMovie* clip = Play2D_FindMovie(player_, "clip");
    FlashMovie* twin = Play2D_FindMovie(player_, "twin");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(Play2D_ObjIsPlaying(root()), 0);
    EXPECT_EQ(Play2D_ObjIsPlaying(twin), 0);
    EXPECT_EQ(Play2D_ObjIsStopReported(twin), 1);
    EXPECT_EQ(Play2D_ObjIsAtEnd(clip), 1);
    EXPECT_EQ(Play2D_ObjIsStopReported(root()), 1);
    EXPECT_TRUE(log_.calls.empty());

    ASSERT_EQ(Play2D_ObjPlay(clip), 0);
    EXPECT_EQ(Play2D_ObjIsStopReported(root()), 0);
    EXPECT_EQ(log_.calls, (std::vector<int32_t>{0}));
    ASSERT_EQ(Play2D_Step(player_), 0);  // clip loops to its first frame
    EXPECT_EQ(Play2D_ObjIsAtEnd(clip), 0);
    EXPECT_EQ(Play2D_ObjIsStopReported(clip), 0);
    EXPECT_EQ(log_.calls, (std::vector<int32_t>{0}));
    ASSERT_EQ(Play2D_Step(player_), 0);  // its second frame stops it
    EXPECT_EQ(Play2D_ObjIsAtEnd(clip), 1);
    EXPECT_EQ(Play2D_ObjIsStopReported(clip), 1);
    EXPECT_EQ(Play2D_ObjIsStopReported(root()), 1);
    EXPECT_EQ(log_.calls, (std::vector<int32_t>{0, 1}));

    // A one-frame clip set playing counts as playing until its next step stops it again.
    ASSERT_EQ(Play2D_ObjPlay(twin), 0);
    EXPECT_EQ(log_.calls, (std::vector<int32_t>{0, 1, 0}));
    ASSERT_EQ(Play2D_Step(player_), 0);
    EXPECT_EQ(Play2D_ObjIsPlaying(twin), 0);
    EXPECT_EQ(log_.calls, (std::vector<int32_t>{0, 1, 0, 1}));
    EXPECT_EQ(Play2D_ObjIsStopReported(nullptr), 0);
    EXPECT_EQ(Play2D_ObjIsAtEnd(nullptr), 0);
}

TEST_F(StopState, RemovingTheLastPlayingClipLetsTheRootReport) {
    ASSERT_EQ(Play2D_ObjPlay(Play2D_FindMovie(player_, "clip")), 0);
    ASSERT_EQ(log_.calls, (std::vector<int32_t>{0}));
    // Rewinding the root takes every clip with it: nothing plays below the stopped root.
    ASSERT_EQ(Play2D_RewindCurrent(player_), 0);
    EXPECT_EQ(Play2D_ObjIsStopReported(root()), 1);
    EXPECT_EQ(log_.calls, (std::vector<int32_t>{0, 1}));
}

TEST_F(StopState, APaletteIsKeptInThePlayersByteOrder) {
    const uint32_t colours[2] = {0x80FF2010u, 0xFF000000u};
    ASSERT_EQ(Play2D_SetPalette(player_, 2, colours), 0);
    EXPECT_EQ(player_->paletteCount, 2);
    EXPECT_EQ(player_->palette[0], 0x1020FF80u);
    EXPECT_EQ(player_->palette[1], 0x000000FFu);
    std::vector<uint32_t> many(257, 0);
    EXPECT_EQ(Play2D_SetPalette(player_, 257, many.data()), QV_ERR_ARGUMENT);
    EXPECT_EQ(Play2D_SetPalette(player_, 1, nullptr), QV_ERR_ARGUMENT);
    EXPECT_EQ(player_->paletteCount, 2);
}

TEST_F(StopState, TheGeneratedMovieReadsInAnotherParser) {
    if (!std::filesystem::exists("/usr/bin/swfparser")) GTEST_SKIP() << "swfparser (python3-yaswfp) is not installed";
    std::string out;
    EXPECT_EQ(playertest::swfparser(movie(), &out), 0) << out;
    EXPECT_NE(out.find("DefineSprite"), std::string::npos) << out;
}

}  // namespace
