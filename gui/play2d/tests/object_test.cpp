// The player's target stack and its single-object operations: positions and colours set
// through the API hold against the timeline until they are reapplied or restored.
#include "gui/play2d/tests/player_fixture.h"

namespace {

using playertest::Player;
using scenegen::SwfBuilder;

// Each test starts with the root stopped and the box still at the top of the stage. A test that
// needs the root running has to start it again.
class Object : public Player {
protected:
    // A 16 x 16 stage: a red 4 x 4 box "box" at (0, 0) inside the sprite "spr" at depth 1;
    // the sprite moves its box 8 pixels down on its frame 2.
    void SetUp() override {
        Player::SetUp();
        SwfBuilder inner;
        inner.place(1, 1, {}, "box");
        inner.show_frame();
        inner.move(1, SwfBuilder::Matrix{0x10000, 0, 0, 0x10000, 0, 8});
        inner.show_frame();
        SwfBuilder b;
        b.background(0, 0, 0);
        b.rect_shape(1, 0, 0, 4, 4, 0xFF0000FFu);
        b.sprite(2, 2, inner);
        b.place(1, 2, {}, "spr");
        b.show_frame();
        b.show_frame();
        ASSERT_EQ(start(b.finish(16, 16, 2)), 0);
        ASSERT_EQ(Play2D_Step(player_), 0);
        Play2D_ObjStop(Play2D_GetRootMovie(player_));  // the root stays on its frame
    }
    // Each call draws the whole stage afresh, which also clears the redraw flag that the tests
    // read afterwards. Pixels hold four bits each of red, green, blue and opacity, so opaque red
    // 0xFF0000FF reads back as 0xF00F and the background as 0x000F. Both coordinates must lie in
    // 0..15.
    uint16_t at(int32_t x, int32_t y) { return render(16, 16)[static_cast<size_t>(y) * 16 + x]; }
};

TEST_F(Object, TheTargetStackPicksTheClipThatControlOperationsAct) {
    FlashMovie* spr = Play2D_FindMovie(player_, "spr");
    ASSERT_NE(spr, nullptr);
    // SetUp stopped the root; it has to play again so that the checks below can tell that only the
    // sprite was stopped.
    Play2D_ObjPlay(Play2D_GetRootMovie(player_));
    EXPECT_EQ(Play2D_PushTargetFromRoot(player_, "nobody"), PLAY2D_ERR_TARGET);
    ASSERT_EQ(Play2D_PushTargetFromRoot(player_, "spr"), 0);
    EXPECT_EQ(Play2D_StopCurrent(player_), 0);
    EXPECT_EQ(Play2D_ObjIsPlaying(spr), 0);
    EXPECT_EQ(Play2D_ObjIsPlaying(Play2D_GetRootMovie(player_)), 1);
    uint32_t frames = 0;
    EXPECT_EQ(Play2D_GetFrameCount(player_, &frames), 0);
    EXPECT_EQ(frames, 2u);
    // "_parent" is resolved from spr, so each push names the root. These nine and the sprite
    // pushed above fill the stack to ten.
    for (int32_t i = 1; i < 10; ++i) ASSERT_EQ(Play2D_PushTarget(player_, spr, "_parent"), 0) << i;
    // The same path was accepted above, so only the depth of the stack can refuse it here.
    EXPECT_EQ(Play2D_PushTargetFromRoot(player_, "spr"), QV_ERR_FAILED);  // ten deep
    // A null base with an empty path pops one entry instead of pushing.
    for (int32_t i = 0; i < 10; ++i) ASSERT_EQ(Play2D_PushTarget(player_, nullptr, ""), 0);
    EXPECT_EQ(player_->targetCount, 0);
    EXPECT_EQ(Play2D_PushTarget(player_, nullptr, nullptr), 0);  // popping an empty stack
    EXPECT_EQ(Play2D_CurrentTarget(player_), Play2D_GetRootMovie(player_));
}

TEST_F(Object, APositionHoldsAgainstTheTimelineUntilReapplied) {
    FlashDisplayListObj* box = Play2D_FindObject(player_, "spr.box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Play2D_ExistsByPath(player_, "spr.box"), 1);
    EXPECT_EQ(Play2D_ExistsByPath(player_, "spr.nobody"), 0);
    EXPECT_EQ(Play2D_ExistsByPath(player_, ""), 0);
    EXPECT_EQ(at(1, 1), 0xF00F);
    int32_t flag = -1;
    ASSERT_EQ(Play2D_NeedsRedraw(player_, &flag), 0);
    EXPECT_EQ(flag, 0);

    // Positions are 16.16 fixed point: 10 << 16 is 10 pixels, so the box now covers columns 10 to
    // 13 and column 1 shows the background.
    ASSERT_EQ(Play2D_SetPositionByPath(player_, "spr.box", 10 << 16, 0), 0);
    ASSERT_EQ(Play2D_NeedsRedraw(player_, &flag), 0);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(at(1, 1), 0x000F);
    EXPECT_EQ(at(11, 1), 0xF00F);
    int32_t x = 0, y = 0;
    ASSERT_EQ(Play2D_GetPositionByPath(player_, "spr.box", &x, &y), 0);
    EXPECT_EQ(x, 10 << 16);
    // The render in the pixel check above cleared the flag, so a flag set now could only come from
    // this call.
    EXPECT_EQ(Play2D_ObjSetPosition(box, 10 << 16, 0), 0);  // unchanged: nothing to draw
    ASSERT_EQ(Play2D_NeedsRedraw(player_, &flag), 0);
    EXPECT_EQ(flag, 0);

    // The sprite's second frame moves the box down; the API position stays.
    ASSERT_EQ(Play2D_Step(player_), 0);
    EXPECT_EQ(at(11, 1), 0xF00F);
    EXPECT_EQ(at(1, 9), 0x000F);
    // Reapplied, the timeline's move shows.
    ASSERT_EQ(Play2D_ObjReapplyTransform(box), 0);
    // The move made while the API position held was not lost: the box now covers rows 8 to 11 and
    // columns 0 to 3.
    EXPECT_EQ(at(1, 9), 0xF00F);
    EXPECT_EQ(at(11, 1), 0x000F);
    ASSERT_EQ(Play2D_ObjGetWorldPosition(box, &x, &y), 0);
    // The sprite is placed without a transform, so the box's world position equals its position
    // inside the sprite.
    EXPECT_EQ(y, 8 << 16);
    EXPECT_EQ(Play2D_SetPositionByPath(player_, "spr.nobody", 0, 0), QV_ERR_FAILED);
    EXPECT_EQ(Play2D_GetPositionByPath(player_, "spr.box", nullptr, &y), QV_ERR_FAILED);
}

TEST_F(Object, TintOpacityAndVisibilityChangeWhatIsDrawn) {
    // The tint is 0xRRGGBB without opacity. It works by zeroing the colour multipliers and adding
    // the tint, while the opacity multiplier stays at 0x10000, which is 1.0.
    ASSERT_EQ(Play2D_SetTintByPath(player_, "spr.box", 0x0000FF), 0);
    EXPECT_EQ(at(1, 1), 0x00FF);
    FlashDisplayListObj* box = Play2D_FindObject(player_, "spr.box");
    int32_t mul[4], add[4];
    ASSERT_EQ(Play2D_ObjGetColor(box, mul, add), 0);
    EXPECT_EQ(mul[0], 0);
    EXPECT_EQ(mul[3], 0x10000);
    EXPECT_EQ(add[2], 255);
    ASSERT_EQ(Play2D_SetOpacityByPath(player_, "spr.box", 0), 0);
    EXPECT_EQ(at(1, 1), 0x000F);  // fully transparent over the black background
    // One call undoes both the tint and the opacity set above.
    ASSERT_EQ(Play2D_ObjRestoreColor(box), 0);
    EXPECT_EQ(at(1, 1), 0xF00F);
    ASSERT_EQ(Play2D_ObjGetColor(box, mul, add), 0);
    EXPECT_EQ(mul[0], 0x10000);
    // Hiding the sprite hides the box inside it, though the box itself is not touched.
    ASSERT_EQ(Play2D_ShowByPath(player_, "spr", 0), 0);
    EXPECT_EQ(Play2D_ObjIsVisible(Play2D_FindObject(player_, "spr")), 0);
    EXPECT_EQ(at(1, 1), 0x000F);
    ASSERT_EQ(Play2D_ShowByPath(player_, "spr", 1), 0);
    EXPECT_EQ(at(1, 1), 0xF00F);
    EXPECT_EQ(Play2D_ObjGetKind(box), FLASH_KIND_SHAPE);
    EXPECT_EQ(Play2D_ObjGetDepth(box), 1);
}

TEST_F(Object, ExactLabelsMatchOnlyTheirOwnLetters) {
    SwfBuilder b;
    b.show_frame();
    b.label("Menu");
    b.show_frame();
    // start() replaces movie_, the buffer SetUp's movie was loaded from, so that movie is unloaded
    // first.
    ASSERT_EQ(Play2D_Unload(player_), 0);
    ASSERT_EQ(start(b.finish(8, 8, 2)), 0);
    FlashMovie* root = Play2D_GetRootMovie(player_);
    EXPECT_EQ(Play2D_ObjGotoLabelExact(root, "menu"), PLAY2D_ERR_UNREACHABLE);
    EXPECT_EQ(Play2D_ObjGotoLabel(root, "menu"), 0);
    EXPECT_EQ(root->currentFrame, 1);
    // Frame numbers passed to the API count from 1, while currentFrame counts from 0. Going back
    // to the first frame makes the exact jump below prove that it moves.
    EXPECT_EQ(Play2D_ObjGotoFrame(root, 1), 0);
    // No target is pushed, so the current clip is the root.
    EXPECT_EQ(Play2D_GotoLabelExactCurrent(player_, "Menu"), 0);
    EXPECT_EQ(root->currentFrame, 1);
    EXPECT_EQ(Play2D_ObjGetFrameCount(root), 2);
}

TEST_F(Object, TimelineObjectsCarryTheirOwnerTag) {
    EXPECT_EQ(Play2D_ObjGetOwnerTag(Play2D_FindObject(player_, "spr")), 1);
    EXPECT_EQ(Play2D_ObjGetOwnerTag(Play2D_FindObject(player_, "spr.box")), 1);
    // The root is not placed by a timeline tag and reports 0, the same value as a null object.
    EXPECT_EQ(Play2D_ObjGetOwnerTag(Play2D_GetRootMovie(player_)), 0);
    EXPECT_EQ(Play2D_ObjGetOwnerTag(nullptr), 0);
}

}  // namespace
