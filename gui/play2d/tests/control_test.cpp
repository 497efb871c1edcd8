// The player's frame-level control: the dirty areas a change leaves, the update rectangle,
// scale and rotation of objects and of the whole screen, queued actions, polled objects and
// the pointer.
#include <array>
#include <string>
#include <vector>

#include "gui/play2d/tests/player_fixture.h"

// The file's own names: a unity batch compiles it with the other test sources beside it.
namespace control_test {

namespace {

using playertest::Player;
using scenegen::SwfBuilder;

constexpr int32_t kW = 100, kH = 50;
constexpr uint16_t kBlack = 0x000F, kRed = 0xF00F, kGreen = 0x0F0F;

SwfBuilder::Matrix at(int32_t x, int32_t y) { return SwfBuilder::Matrix{0x10000, 0, 0, 0x10000, x, y}; }

struct Area {
    int32_t x0, y0, x1, y1;
};

class Control : public Player {
protected:
    // A black 100 x 50 stage: red 10 x 10 boxes "a" at (10, 10) and "b" at (60, 10); on the
    // root's frame 2 "b" moves to (60, 30).
    void SetUp() override {
        Player::SetUp();
        SwfBuilder b;
        b.background(0, 0, 0);
        b.rect_shape(1, 0, 0, 10, 10, 0xFF0000FFu);
        b.place(1, 1, at(10, 10), "a");
        b.place(2, 1, at(60, 10), "b");
        b.show_frame();
        b.move(2, at(60, 30));
        b.show_frame();
        b.show_frame();
        ASSERT_EQ(start(b.finish(kW, kH, 3)), 0);
        Play2D_ObjStop(Play2D_GetRootMovie(player_));
        render(kW, kH);
    }
    FlashDisplayListObj* obj(const char* name) { return Play2D_FindObject(player_, name); }
    // The dirty areas now, moved out of the player.
    std::vector<Area> dirty() {
        QvRegion region;
        QvRegion_init(&region);
        QvRegion_setBounds(&region, kW, kH);
        EXPECT_EQ(Play2D_CollectDirtyRegion(player_, &region, 0), 0);
        std::vector<Area> out;
        for (QvRect* r = QvRegion_head(&region); r != nullptr; r = r->next)
            out.push_back(Area{r->left, r->top, r->right, r->bottom});
        QvRegion_clear(&region);
        return out;
    }
    static bool covers(const std::vector<Area>& areas, int32_t x, int32_t y) {
        for (const Area& a : areas)
            if (x >= a.x0 && x < a.x1 && y >= a.y0 && y < a.y1) return true;
        return false;
    }
};

TEST_F(Control, AChangeLeavesItsOldAndNewAreaDirtyAndNothingElse) {
    EXPECT_TRUE(dirty().empty()) << "nothing changed since the render";
    ASSERT_EQ(Play2D_ObjSetPosition(obj("a"), 10 << 16, 30 << 16), 0);
    std::vector<Area> d = dirty();
    EXPECT_TRUE(covers(d, 10, 10) && covers(d, 19, 19)) << "where it was";
    EXPECT_TRUE(covers(d, 10, 30) && covers(d, 19, 39)) << "where it is";
    EXPECT_FALSE(covers(d, 65, 15)) << "the other box";
    EXPECT_TRUE(dirty().empty()) << "collected once";

    // A timeline move marks its areas as well; a render empties the region.
    Play2D_ObjPlay(Play2D_GetRootMovie(player_));
    ASSERT_EQ(Play2D_Step(player_), 0);
    Play2D_ObjStop(Play2D_GetRootMovie(player_));
    ASSERT_EQ(Play2D_CollectDirtyRegion(player_, nullptr, 0), 0);
    render(kW, kH);
    EXPECT_TRUE(dirty().empty());
    ASSERT_EQ(Play2D_ObjSetColor(obj("b"), std::array<int32_t, 4>{0, 0x10000, 0, 0x10000}.data(),
                                 std::array<int32_t, 4>{0, 0, 0, 0}.data()),
              0);
    d = dirty();
    EXPECT_TRUE(covers(d, 65, 35));
    EXPECT_FALSE(covers(d, 15, 35));

    ASSERT_EQ(Play2D_MarkAllDirty(player_), 0);
    d = dirty();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].x1 - d[0].x0, kW);
    EXPECT_EQ(d[0].y1 - d[0].y0, kH);
}

// Invalidating everything leaves the area of every drawn object dirty, and only those.
TEST_F(Control, InvalidatingEverythingLeavesEveryDrawnAreaDirty) {
    EXPECT_TRUE(dirty().empty());
    ASSERT_EQ(Play2D_InvalidateAll(player_), 0);
    int32_t redraw = 0;
    ASSERT_EQ(Play2D_NeedsRedraw(player_, &redraw), 0);
    EXPECT_EQ(redraw, 1);
    std::vector<Area> d = dirty();
    EXPECT_TRUE(covers(d, 10, 10) && covers(d, 19, 19)) << "box a";
    EXPECT_TRUE(covers(d, 60, 10) && covers(d, 69, 19)) << "box b";
    EXPECT_FALSE(covers(d, 40, 40)) << "the empty stage";
    render(kW, kH);
    EXPECT_TRUE(dirty().empty());
}

TEST_F(Control, TheUpdateRectangleLimitsWhatARenderTouches) {
    const int32_t green[4] = {0, 0, 0, 0x10000}, add[4] = {0, 255, 0, 0};
    ASSERT_EQ(Play2D_ObjSetColor(obj("a"), green, add), 0);
    ASSERT_EQ(Play2D_ObjSetColor(obj("b"), green, add), 0);
    std::vector<uint16_t> px(static_cast<size_t>(kW) * kH, 0x1234);
    ASSERT_EQ(Play2D_SetUpdateRect(player_, 0, 0, 50, kH), 0);
    ASSERT_EQ(Play2D_RenderFull(player_, px.data(), kW * 2), 0);
    EXPECT_EQ(px[15 * kW + 15], kGreen);
    EXPECT_EQ(px[15 * kW + 65], 0x1234) << "right of the update rectangle: untouched";
    EXPECT_EQ(px[5 * kW + 5], kBlack);
    // Wholly outside the stage: nothing drawn.
    std::vector<uint16_t> untouched(static_cast<size_t>(kW) * kH, 0x1234);
    ASSERT_EQ(Play2D_SetUpdateRect(player_, 200, 0, 10, 10), 0);
    ASSERT_EQ(Play2D_RenderFull(player_, untouched.data(), kW * 2), 0);
    EXPECT_EQ(untouched[5 * kW + 5], 0x1234);
    ASSERT_EQ(Play2D_ResetUpdateRect(player_), 0);
    ASSERT_EQ(Play2D_RenderFull(player_, px.data(), kW * 2), 0);
    EXPECT_EQ(px[15 * kW + 65], kGreen);
}

TEST_F(Control, ScaleAndRotationOfAnObject) {
    FlashDisplayListObj* a = obj("a");
    ASSERT_EQ(Play2D_ObjSetScale(a, 2 << 16, 3 << 16), 0);
    ASSERT_EQ(Play2D_ObjSetRotation(a, 90 << 16), 0);
    const SwfMatrix& m = *a->localMatrix;
    EXPECT_EQ(m.a, 0);
    EXPECT_EQ(m.b, 2 << 16);
    EXPECT_EQ(m.c, -(3 << 16));
    EXPECT_EQ(m.d, 0);
    EXPECT_EQ(m.tx, 10 << 16) << "the position is kept";
    int32_t angle = 0;
    ASSERT_EQ(Play2D_ObjGetRotation(a, &angle), 0);
    EXPECT_EQ(angle, 90 << 16);
    // The same values again change nothing and leave the display list as it was.
    render(kW, kH);
    ASSERT_EQ(Play2D_ObjSetRotation(a, 90 << 16), 0);
    int32_t redraw = 1;
    ASSERT_EQ(Play2D_NeedsRedraw(player_, &redraw), 0);
    EXPECT_EQ(redraw, 0);

    // Read from the matrix: a = 0 with c = -1.0 is 90 degrees, with c = +1.0 it is 270.
    struct Case {
        int32_t c;
        int32_t degrees;
    } cases[] = {{-0x10000, 90}, {0x10000, 270}};
    for (const Case& k : cases) {
        FlashDisplayListObj* b = obj("b");
        b->overrideFlags = 0;
        SetMatrixSlot(&swfIdentityMatrix, &b->localMatrix);
        b->localMatrix->a = 0;
        b->localMatrix->c = k.c;
        ASSERT_EQ(Play2D_ObjGetRotation(b, &angle), 0);
        EXPECT_NEAR(angle, k.degrees << 16, 0x100) << k.c;
    }
    obj("b")->localMatrix->a = 300 << 16;
    EXPECT_EQ(Play2D_ObjGetRotation(obj("b"), &angle), PLAY2D_ERR_RANGE);
    EXPECT_EQ(Play2D_ObjSetScale(obj("b"), 0x10000, 0x10000), PLAY2D_ERR_RANGE);

    int32_t x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(Play2D_ObjGetBounds(obj("a"), &x, &y, &w, &h), 0);
    EXPECT_EQ(w, 30);  // the turned box: 3 x 10 wide, 2 x 10 high
    EXPECT_EQ(h, 20);
}

// A new scale keeps the turn the timeline gave an object: placed a quarter turn either way
// (a = d = 0), it stays turned; unturned, it takes the scale; a mirrored scale (a < 0) is
// replaced by the new one.
TEST_F(Control, ANewScaleKeepsTheTimelinesTurn) {
    struct Case {
        SwfBuilder::Matrix placed;
        SwfMatrix scaled;  // after a scale of (2, 3)
        int32_t degrees;
    } cases[] = {
        {{0, 0x10000, -0x10000, 0, 20, 10}, {0, 2 << 16, -(3 << 16), 0, 20 << 16, 10 << 16}, 90},
        {{0, -0x10000, 0x10000, 0, 20, 10}, {0, -(2 << 16), 3 << 16, 0, 20 << 16, 10 << 16}, 270},
        {{0x10000, 0, 0, 0x10000, 20, 10}, {2 << 16, 0, 0, 3 << 16, 20 << 16, 10 << 16}, 0},
        {{-0x10000, 0, 0, 0x10000, 20, 10}, {2 << 16, 0, 0, 3 << 16, 20 << 16, 10 << 16}, 0},
    };
    for (const Case& k : cases) {
        SwfBuilder b;
        b.rect_shape(1, 0, 0, 10, 10, 0xFF0000FFu);
        b.place(1, 1, k.placed, "box");
        b.show_frame();
        Play2D_Unload(player_);
        ASSERT_EQ(start(b.finish(kW, kH, 1)), 0);
        ASSERT_EQ(Play2D_Step(player_), 0);
        FlashDisplayListObj* box = obj("box");
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(Play2D_ObjSetScale(box, 2 << 16, 3 << 16), 0);
        const SwfMatrix& m = *box->localMatrix;
        EXPECT_EQ(m.a, k.scaled.a) << k.degrees;
        EXPECT_EQ(m.b, k.scaled.b) << k.degrees;
        EXPECT_EQ(m.c, k.scaled.c) << k.degrees;
        EXPECT_EQ(m.d, k.scaled.d) << k.degrees;
        EXPECT_EQ(m.tx, k.scaled.tx) << k.degrees;
        int32_t angle = -1;
        ASSERT_EQ(Play2D_ObjGetRotation(box, &angle), 0);
        EXPECT_NEAR(angle, k.degrees << 16, 0x100) << k.degrees;
    }
}

// Reapplied, the timeline's matrix rules again: the scale and turn set before are forgotten,
// and the next ones are taken from the timeline's matrix.
TEST_F(Control, AReappliedTransformForgetsTheScaleAndTurnSetBefore) {
    FlashDisplayListObj* a = obj("a");
    ASSERT_EQ(Play2D_ObjSetRotation(a, 90 << 16), 0);
    ASSERT_EQ(Play2D_ObjSetScale(a, 2 << 16, 2 << 16), 0);
    ASSERT_EQ(Play2D_ObjReapplyTransform(a), 0);
    int32_t angle = -1;
    ASSERT_EQ(Play2D_ObjGetRotation(a, &angle), 0);
    EXPECT_EQ(angle, 0);
    ASSERT_EQ(Play2D_ObjSetScale(a, 3 << 16, 3 << 16), 0);
    const SwfMatrix& m = *a->localMatrix;
    EXPECT_EQ(m.a, 3 << 16);
    EXPECT_EQ(m.b, 0);
    EXPECT_EQ(m.c, 0);
    EXPECT_EQ(m.d, 3 << 16);
    EXPECT_EQ(m.tx, 10 << 16);
    ASSERT_EQ(Play2D_ObjReapplyTransform(a), 0);
    ASSERT_EQ(Play2D_ObjSetRotation(a, 180 << 16), 0);
    EXPECT_EQ(a->localMatrix->a, -0x10000) << "the timeline's unit scale, not the 3 set before";
    EXPECT_EQ(a->localMatrix->d, -0x10000);
}

// An edge that finds no memory stops the build: the boxes before it are drawn, the failure
// is returned and the list stays due for a new build, which draws everything once memory
// is there again.
TEST_F(Control, ABuildOutOfMemoryDrawsWhatItBuiltAndTriesAgain) {
    SwfBuilder b;
    b.background(0, 0, 0);
    b.rect_shape(1, 0, 0, 10, 10, 0xFF0000FFu);
    for (int32_t i = 0; i < 3; ++i) b.place(static_cast<uint16_t>(i + 1), 1, at(10 + 30 * i, 20), "box" + std::to_string(i));
    b.show_frame();
    Play2D_Unload(player_);
    ASSERT_EQ(start(b.finish(kW, kH, 1)), 0);
    ASSERT_EQ(Play2D_Step(player_), 0);
    // Drawn once without the third box: the others keep what they were drawn with, the third
    // needs memory for its next build.
    ASSERT_EQ(Play2D_ObjShow(obj("box2"), 0), 0);
    render(kW, kH);
    ASSERT_EQ(Play2D_ObjShow(obj("box2"), 1), 0);
    std::vector<void*> hog;
    for (size_t n = size_t{1} << 20; n >= 8; n /= 2)
        while (void* p = qvMalloc(n)) hog.push_back(p);
    std::vector<uint16_t> f(static_cast<size_t>(kW) * kH, 0);
    EXPECT_EQ(Play2D_RenderFull(player_, f.data(), kW * 2), QV_ERR_MEMORY);
    EXPECT_EQ(f[25 * kW + 15], kRed);
    EXPECT_EQ(f[25 * kW + 45], kRed);
    EXPECT_EQ(f[25 * kW + 75], kBlack) << "the box that found no memory";
    EXPECT_EQ(f[5 * kW + 5], kBlack) << "nothing drawn out of place";
    int32_t redraw = 0;
    ASSERT_EQ(Play2D_NeedsRedraw(player_, &redraw), 0);
    EXPECT_EQ(redraw, 1);
    for (void* p : hog) qvFree(p);
    std::vector<uint16_t> again = render(kW, kH);
    EXPECT_EQ(again[25 * kW + 75], kRed);
    ASSERT_EQ(Play2D_NeedsRedraw(player_, &redraw), 0);
    EXPECT_EQ(redraw, 0);
}

// Bounds are where an object lies, shown or not: a hidden box has its place, a clip covers
// what it shows (not its hidden objects, not its clip layers), one that shows nothing has
// no bounds.
TEST_F(Control, BoundsAreWhereAnObjectLiesShownOrNot) {
    SwfBuilder inner;
    inner.place(1, 1, at(0, 0), "first");
    inner.place(2, 1, at(30, 5), "second");
    inner.place(3, 1, at(60, 0), "hidden");
    inner.place_clip(4, 1, 5, at(-20, -20), "layer");
    inner.show_frame();
    SwfBuilder b;
    b.background(0, 0, 0);
    b.rect_shape(1, 0, 0, 10, 10, 0xFF0000FFu);
    b.sprite(2, 1, inner);
    b.sprite(3, 1, SwfBuilder{});
    b.place(1, 2, at(5, 20), "clip");
    b.place(2, 1, at(70, 30), "box");
    b.place(3, 3, at(0, 0), "empty");
    b.show_frame();
    Play2D_Unload(player_);
    ASSERT_EQ(start(b.finish(kW, kH, 1)), 0);
    ASSERT_EQ(Play2D_Step(player_), 0);
    ASSERT_EQ(Play2D_ObjShow(obj("clip.hidden"), 0), 0);
    ASSERT_EQ(Play2D_ObjShow(obj("box"), 0), 0);
    ASSERT_EQ(Play2D_ObjShow(obj("clip"), 0), 0);
    struct Case {
        const char* path;
        int32_t x, y, w, h;
    } cases[] = {
        {"box", 70, 30, 10, 10},          // hidden itself
        {"clip", 5, 20, 40, 15},          // first and second; hidden is not shown
        {"clip.second", 35, 25, 10, 10},  // inside a hidden clip
    };
    for (const Case& k : cases) {
        int32_t x = -1, y = -1, w = -1, h = -1;
        ASSERT_EQ(Play2D_ObjGetBounds(obj(k.path), &x, &y, &w, &h), 0) << k.path;
        EXPECT_EQ(x, k.x) << k.path;
        EXPECT_EQ(y, k.y) << k.path;
        EXPECT_EQ(w, k.w) << k.path;
        EXPECT_EQ(h, k.h) << k.path;
    }
    int32_t x = 0, y = 0, w = 0, h = 0;
    EXPECT_EQ(Play2D_ObjGetBounds(obj("empty"), &x, &y, &w, &h), static_cast<int32_t>(0x80000000u));
}

TEST_F(Control, TheScreenTurnsAndTurnsBack) {
    int32_t origin[2] = {0, 0}, changed = 0;
    ASSERT_EQ(Play2D_RotateScreen(player_, 1, 640, 480, origin, &changed), 0);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(player_->displayList->stageWidth, kH);
    EXPECT_EQ(player_->displayList->stageHeight, kW);
    EXPECT_EQ(origin[0], 640 - kH);
    EXPECT_EQ(origin[1], 0);
    EXPECT_EQ(player_->rootMatrix.tx, kH << 16);
    // Box "a" (10..20, 10..20) turned a quarter: x' = 50 - y, y' = x.
    std::vector<uint16_t> turned(static_cast<size_t>(kW) * kH);
    ASSERT_EQ(Play2D_RenderFull(player_, turned.data(), kH * 2), 0);
    EXPECT_EQ(turned[15 * kH + 35], kRed);
    EXPECT_EQ(turned[15 * kH + 15], kBlack);
    ASSERT_EQ(Play2D_RotateScreen(player_, 1, 640, 480, origin, &changed), 0);
    EXPECT_EQ(changed, 0) << "already turned";
    ASSERT_EQ(Play2D_RotateScreen(player_, 0, 640, 480, origin, &changed), 0);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(origin[0], 0);
    EXPECT_EQ(origin[1], 0);
    EXPECT_EQ(player_->displayList->stageWidth, kW);
    EXPECT_EQ(render(kW, kH)[15 * kW + 15], kRed);
    EXPECT_EQ(Play2D_RotateScreen(player_, 4, 640, 480, origin, &changed), static_cast<int32_t>(0x80000000u));
}

TEST_F(Control, QueuedActionsRunInOrderAndCanBeCancelled) {
    FlashMovie* root = Play2D_GetRootMovie(player_);
    ASSERT_EQ(Play2D_QueueAction(player_, root, nullptr, 3, 1, nullptr), 0);  // frame 2, stop
    ASSERT_EQ(Play2D_QueueAction(player_, nullptr, "nobody", 0, 0, nullptr), 0);
    EXPECT_EQ(player_->queuedActionCount, 2);
    ASSERT_EQ(Play2D_RunQueuedActions(player_, 1), 0);
    EXPECT_EQ(player_->queuedActionCount, 0);
    EXPECT_EQ(root->currentFrame, 1);
    EXPECT_EQ(root->playing, 0);
    // noStep: the clip does not step in the same frame; it was stopped anyway, so play it.
    ASSERT_EQ(Play2D_QueueAction(player_, root, nullptr, 2, 0, nullptr), 0);  // frame 1, play
    ASSERT_EQ(Play2D_RunQueuedActions(player_, 1), 0);
    EXPECT_EQ(root->currentFrame, 0);
    ASSERT_EQ(Play2D_Step(player_), 0);
    EXPECT_EQ(root->currentFrame, 0) << "skipped once";
    ASSERT_EQ(Play2D_Step(player_), 0);
    EXPECT_EQ(root->currentFrame, 1);

    Play2DQueuedAction unresolved{nullptr, 0, 0, nullptr, nullptr, nullptr};
    char path[] = "nobody";
    unresolved.targetPath = path;
    EXPECT_EQ(Play2D_ExecuteQueuedAction(player_, &unresolved, 0), PLAY2D_ERR_TARGET);
    ASSERT_EQ(Play2D_QueueAction(player_, root, nullptr, 1, 0, nullptr), 0);
    ASSERT_EQ(Play2D_CancelQueuedActions(player_, root), 0);
    EXPECT_EQ(player_->queuedActionCount, 0);
    EXPECT_EQ(player_->actionHead, nullptr);
    // Left in the queue at unload: freed.
    ASSERT_EQ(Play2D_QueueAction(player_, root, nullptr, 1, 0, "x"), 0);
    ASSERT_EQ(Play2D_Unload(player_), 0);
    EXPECT_EQ(player_->queuedActionCount, 0);
}

TEST_F(Control, GotoFrameZeroOfTheCurrentTargetGoesToTheLastFrame) {
    ASSERT_EQ(Play2D_GotoFrameCurrent(player_, 0), 0);
    EXPECT_EQ(Play2D_GetRootMovie(player_)->currentFrame, 2);
}

// Frames count from 1: frame 0 of a clip is refused and leaves it where it is.
TEST_F(Control, FrameZeroOfAClipIsRefused) {
    FlashMovie* root = Play2D_GetRootMovie(player_);
    ASSERT_EQ(Play2D_ObjGotoFrame(root, 2), 0);
    EXPECT_EQ(Play2D_ObjGotoFrame(root, 0), QV_ERR_ARGUMENT);
    EXPECT_EQ(Play2D_ObjGetCurrentFrame(root), 1);
    ASSERT_EQ(Play2D_ObjGotoFrame(root, 1), 0);
    EXPECT_EQ(Play2D_ObjGetCurrentFrame(root), 0);
}

// Without a movie the current-target operations have nothing to act on.
TEST_F(Control, CurrentTargetOperationsWithoutAMovieAreRefused) {
    ASSERT_EQ(Play2D_Unload(player_), 0);
    EXPECT_EQ(Play2D_PlayCurrent(player_), QV_ERR_ARGUMENT);
    EXPECT_EQ(Play2D_StopCurrent(player_), QV_ERR_ARGUMENT);
    EXPECT_EQ(Play2D_RewindCurrent(player_), QV_ERR_ARGUMENT);
}

TEST_F(Control, TheCurrentLabelIsThatOfTheCurrentFrame) {
    SwfBuilder b;
    b.show_frame();
    b.label("second");
    b.show_frame();
    Play2D_Unload(player_);
    ASSERT_EQ(start(b.finish(kW, kH, 2)), 0);
    FlashMovie* root = Play2D_GetRootMovie(player_);
    EXPECT_EQ(Play2D_ObjGetCurrentLabel(root), nullptr);
    ASSERT_EQ(Play2D_ObjGotoLabel(root, "second"), 0);
    ASSERT_NE(Play2D_ObjGetCurrentLabel(root), nullptr);
    EXPECT_STREQ(Play2D_ObjGetCurrentLabel(root), "second");
}

TEST_F(Control, APolledObjectThatReportsAChangeIsRedrawn) {
    static int32_t answer;
    answer = 0;  // on every run of the test, repeated too
    Play2DPollEntry entry{obj("b"), [](Play2DPollEntry*) { return answer; }, nullptr};
    ASSERT_EQ(Play2D_AddPollEntry(player_, &entry), 0);
    ASSERT_EQ(Play2D_AddPollEntry(player_, &entry), 0);  // once only
    int32_t changed = 1;
    ASSERT_EQ(Play2D_PollObjects(player_, &changed), 0);
    EXPECT_EQ(changed, 0);
    answer = 1;
    ASSERT_EQ(Play2D_PollObjects(player_, &changed), 0);
    EXPECT_EQ(changed, 1);
    std::vector<Area> d = dirty();
    EXPECT_TRUE(covers(d, 65, 15));
    EXPECT_FALSE(covers(d, 15, 15));
    ASSERT_EQ(Play2D_RemovePollEntry(player_, &entry), 0);
    EXPECT_EQ(player_->pollList, nullptr);
    // A timer link goes with its object.
    ASSERT_EQ(Play2D_AddTimerObject(player_, obj("a")), 0);
    ASSERT_EQ(Play2D_RemoveTimerObject(player_, obj("a")), 0);
    EXPECT_EQ(player_->timerObjects, nullptr);
}

TEST_F(Control, APressAndReleaseOnAnEmptySpotSendsNothing) {
    ASSERT_EQ(Play2D_PointerEvent(player_, 1, 5, 5), 0);
    ASSERT_EQ(Play2D_PointerEvent(player_, 2, 5, 5), 0);
    EXPECT_EQ(player_->hoverObject, nullptr);
    EXPECT_EQ(player_->pressedObject, nullptr);
    EXPECT_EQ(Play2D_RefreshButtons(player_), 0);
}

}  // namespace

}  // namespace control_test
