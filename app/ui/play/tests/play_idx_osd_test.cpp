// The index's view tab over the generated playback scene: which of its entries stand, and in
// which state, by the index shown, the focus, a selection and the date view's jump.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/play/play.h"
#include "app/ui/play/play_idx.h"
#include "app/ui/play/play_local.h"
#include "app/ui/tests/osd_fixture.h"

namespace {

class IndexViewTab : public osdtest::OsdScene {
protected:
    // The playback module started: its layouts on stage (the second frame of its clip).
    void SetUp() override {
        OsdScene::SetUp();
        QvEngineObject* mode = QvEngineMovie_findObject(root("play"), "_qvroot.playmode");
        ASSERT_NE(mode, nullptr);
        ASSERT_GE(QvEngineObjectEntity_gotoFrameOnDemand(QvEngineObject_getMovie(mode), 2), 0);
        QvEngine_update();
    }
    void TearDown() override {
        evth_play_select_Reset();
        play_SetJumpKind(0);
        app_PlayModelIdx_SetTabFocus(0);
        OsdScene::TearDown();
    }
    // The state the entry shows ("normal", "focus", "disable"; "" none, "several").
    std::string state_of(const std::string& entry) {
        std::string found;
        for (const char* state : {"normal", "focus", "disable"}) {
            QvEngineObject* o = QvEngineMovie_findObject(root("play"), (entry + "." + state).c_str());
            EXPECT_NE(o, nullptr) << entry << "." << state;
            if (o != nullptr && shown(o)) found = found.empty() ? state : "several";
        }
        return found;
    }
};

TEST_F(IndexViewTab, TheEntriesShowTheFocusAVeilDuringASelectionAndStandPlainInTheDateViewsJump) {
    const std::string tab = "_qvroot.playmode.play_layouts.layout6.ViewTab.";
    struct Row {
        uint32_t selection;
        uint32_t jump;
        uint8_t focus;
        const char* still;
        const char* movie;
    } rows[] = {
        {PLAY_SEL_NONE, 0, 0, "normal", "normal"},      {PLAY_SEL_NONE, 0, 1, "focus", "normal"},
        {PLAY_SEL_NONE, 0, 2, "normal", "focus"},       {PLAY_SEL_DELETE, 0, 1, "disable", "disable"},
        {PLAY_SEL_PROTECT, 0, 0, "disable", "disable"}, {PLAY_SEL_NONE, 6, 1, "normal", "normal"},
        {PLAY_SEL_DELETE, 6, 1, "normal", "normal"},    {PLAY_SEL_DPOF, 6, 0, "normal", "normal"},
    };
    app_PlayMng_SetMcrState(PLAY_MCR_IDX);
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "selection " << r.selection << ", jump " << r.jump << ", focus " << int(r.focus));
        ASSERT_EQ(evth_play_select_SetMode(r.selection), 0);
        play_SetJumpKind(r.jump);
        app_PlayModelIdx_SetTabFocus(r.focus);
        EXPECT_EQ(view_SetOSD_ViewTab_Index(root("play"), "_qvroot.playmode.play_layouts.layout6"), 0);
        // The still index: its own still entry and the movie index's entry.
        EXPECT_EQ(state_of(tab + "StillActive"), r.still);
        EXPECT_EQ(state_of(tab + "MoviNonAct"), r.movie);
        evth_play_select_Reset();
    }
    EXPECT_EQ(view_SetOSD_ViewTab_Index(root("play"), "_qvroot.playmode.play_layouts.layout9"), 1) << "no such layout";
}

// Before the print screen: the print selection's guide, arrows and picture mark leave the
// single image's page.
TEST_F(IndexViewTab, ThePrintSelectionsMarksLeaveTheSingleImageBeforeThePrintScreen) {
    const std::string one = "_qvroot.playmode.play_layouts.layoutone.";
    QvEngineObject* stage = root("play");
    ASSERT_NE(stage, nullptr);
    for (const char* mark : {"Guide", "BigArrow", "CenterIcon"}) {
        ASSERT_EQ(play_ShowStageObject(stage, (one + mark).c_str(), true), 0) << mark;
    }
    EXPECT_EQ(view_ResetPictBridgePrintBefore_Off(stage), 0);
    for (const char* mark : {"Guide", "BigArrow", "CenterIcon"}) {
        QvEngineObject* o = QvEngineMovie_findObject(root("play"), (one + mark).c_str());
        ASSERT_NE(o, nullptr) << mark;
        EXPECT_FALSE(shown(o)) << mark;
    }
}

// The cannot-play message through its setter, into the rotation's object over its picture; a
// missing root draws nothing.
TEST_F(IndexViewTab, TheCannotPlayMessageIsDrawnIntoTheScreensObject) {
    const std::string path = "_qvroot.playmode.play_layouts.layoutroll.Undisplay";
    uint32_t id = play_RegisterStagePath("_qvroot.playmode.play_layouts.layoutroll", "Undisplay");
    QvEngineObject* o = QvEngineMovie_findObject(root("play"), path.c_str());
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(view_SetOsd_Undiplay(root("play"), id), 0);
    QvPropertyEntry* e = QvPropertyList_find(o->properties, false, QV_PROP_TEXTS);
    auto* head = e != nullptr ? reinterpret_cast<QvPropertyHead*>(e->value) : nullptr;
    ASSERT_TRUE(head != nullptr && head->first != nullptr);
    auto* r = static_cast<const QvTextRecord*>(head->first->setting);
    ASSERT_NE(r->text, nullptr);
    EXPECT_STREQ(static_cast<const char*>(r->text), "This file cannot be played.");
    EXPECT_EQ(view_SetOsd_Undiplay(nullptr, id), 1);
}


// The layouts' rectangles kept at the first playback top entry. Over the generated scenes
// here the playback layers are not on stage, and the rows the list leaves unnamed have no
// object at all: every rectangle stays empty, and the screens that read one keep their own
// places (the histogram page's picture at 16, 48 and 384 x 288).
TEST_F(IndexViewTab, ARectangleTheLayoutsDoNotGiveStaysEmptyAndItsScreenKeepsItsOwnPlace) {
    QvEngineObject* scenes = holder("_qvroot.play_hist.Hist.HistY");
    ASSERT_NE(scenes, nullptr);
    const uint16_t own[4] = {16, 48, 384, 288};
    for (QvEngineObject* root : {scenes, static_cast<QvEngineObject*>(nullptr)}) {
        SCOPED_TRACE(root != nullptr ? "the scenes' root" : "no root");
        play_InitOsdGeometry(root);
        const PlayOsdRect* rows[] = {
            play_GetOsdShutterRect(2), play_GetOsdShutterRect(1), &play_GetOsdHistRects()[0], &play_GetOsdHistRects()[1],
            &play_GetOsdHistRects()[4], &play_GetOsdMagniRects(2)[0], &play_GetOsdMagniRects(1)[1], play_GetOsdRotateRect(),
            &play_GetOsdIndex4Rects()[3], &play_GetOsdIndex9Rects()[8], &play_GetOsdJumpRects()[24],
            &play_GetOsdIndex6Rects()[0], &play_GetOsdIndex12Rects()[PLAY_OSD_INDEX12_RECTS - 1]};
        for (const PlayOsdRect* r : rows) {
            EXPECT_EQ(r->x | r->y | r->w | r->h, 0) << r->x << " " << r->y << " " << r->w << " " << r->h;
        }
        const uint16_t* hist = view_DispLayoutRect(true);
        EXPECT_EQ(std::vector<uint16_t>(hist, hist + 4), std::vector<uint16_t>(own, own + 4));
        uint16_t out[4] = {0, 0, 0, 0};
        ASSERT_EQ(view_GetDispLayout_Hist(out), 0);
        EXPECT_EQ(std::vector<uint16_t>(out, out + 4), std::vector<uint16_t>(own, own + 4));
    }
}

}  // namespace
