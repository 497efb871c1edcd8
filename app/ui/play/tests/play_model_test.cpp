// The playback manager and the index model without the servers: the display types from the
// backup store, the change-state priorities, and the index's cursor moves on a folder of 14
// images in the six-image layout.
#include <gtest/gtest.h>

#include "app/core/cmn.h"
#include "app/ui/play/play.h"
#include "app/ui/play/play_idx.h"
#include "app/ui/play/play_local.h"
#include "platform/bkup/bkup.h"
#include "sim/testkit/testkit.h"

namespace play_model_test {

class PlayManager : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("play-manager");
        ASSERT_EQ(Bkup_init(), 0);
        ASSERT_EQ(Bkup_start(), 0);
    }
    void TearDown() override { Bkup_stop(); }
};

TEST_F(PlayManager, OutOfRangeDisplayTypesFallBack) {
    ASSERT_EQ(CMN_BkupWrite(0x2120100, 2), 0);
    ASSERT_EQ(CMN_BkupWrite(0x2120200, 7), 0);
    ASSERT_EQ(CMN_BkupWrite(0x2120900, 0), 0);
    evth_play_init();
    EXPECT_EQ(play_GetIndexPlayDispType(), 3u) << "2 only comes from an entry type";
    EXPECT_EQ(play_GetZoomPlayDispType(), 1u);
    EXPECT_EQ(play_GetSlideShowDispType(), 16u);
    play_SetdispTypeOnePlay(0);
    EXPECT_EQ(play_GetOnePlayDispType(), 16u);
    for (uint32_t t : {0u, 1u, 3u, 4u}) {
        play_SetdispTypeIndexPlay(t);
        EXPECT_EQ(play_GetIndexPlayDispType(), t);
    }
}

TEST_F(PlayManager, APendingChangeOfHigherPriorityStands) {
    evth_play_init();
    struct Row {
        uint32_t pending, asked, kept;
    };
    const Row rows[] = {
        {0, 14, 14},   // nothing pending: the new type
        {23, 1, 23},   // power-off beats everything
        {1, 23, 23},
        {25, 24, 25},  // equal priority: the pending one stays
        {14, 15, 14},  // types without a row never replace a pending type
        {6, 1, 1},
    };
    for (const Row& r : rows) {
        play_SetChgStateType(r.pending);
        EXPECT_EQ(play_RaiseChgStateType(r.asked), r.kept) << r.pending << " then " << r.asked;
        EXPECT_EQ(play_GetChgStateType(), r.kept);
    }
    play_SetJumpKind(9);
    EXPECT_EQ(play_GetJumpKind(), 1u) << "a kind above 8 is stored as 1";
}

// The index of six on a folder of 14 images: the page holds `on_page` images, the cursor is on
// `cell` of page `page`.
class IndexModel : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("play-index-model");
        evth_play_init();
        play_SetdispTypeIndexPlay(3);
        app_PlayMng_SetMcrState(PLAY_MCR_IDX);
        app_PlayModelIdx_Init();
    }
    void at(uint32_t page, int8_t cell, uint32_t on_page) {
        IdxPage* p = app_PlayModelIdx_GetPage();
        p->page = page;
        p->page_count = 3;
        p->total = 14;
        p->on_page = on_page;
        IdxModel* m = app_PlayModelIdx_GetModel();
        m->cur_pos = cell;
        m->prev_pos = cell;
        m->tab_focus = 0;
    }
    const IdxModel& model() { return *app_PlayModelIdx_GetModel(); }
};

TEST_F(IndexModel, TheArrowsOfTheThirdPage) {
    int16_t offset = 0;
    // Image 13 (page 3, cell 0): up goes to image 10 on page 2 and redraws the page.
    at(3, 0, 2);
    ASSERT_EQ(app_PlayModelIdx_MoveUp_Still(&offset), 0);
    EXPECT_EQ(offset, -3);
    EXPECT_EQ(model().cur_pos, 3);
    EXPECT_EQ(model().draw_kind, IDX_DRAW_PAGE);
    // Right on 13: image 14, the cursor only.
    at(3, 0, 2);
    ASSERT_EQ(app_PlayModelIdx_MoveRight_StillMovie(&offset), 0);
    EXPECT_EQ(offset, 1);
    EXPECT_EQ(model().cur_pos, 1);
    EXPECT_EQ(model().draw_kind, IDX_DRAW_CURSOR);
    // Right on 14, the page's last image: the next page, and the view tab takes the focus.
    ASSERT_EQ(app_PlayModelIdx_MoveRight_StillMovie(&offset), 0);
    EXPECT_EQ(offset, 1);
    EXPECT_EQ(model().cur_pos, 0);
    EXPECT_EQ(model().draw_kind, IDX_DRAW_PAGE);
    EXPECT_EQ(model().tab_focus, 1);
}

TEST_F(IndexModel, LeftOnTheFirstCellOfTheOnlyFolderWrapsToItsLastImage) {
    int16_t offset = 0;
    at(1, 0, 6);
    // The first column gives the tab the focus; a second left then wraps.
    ASSERT_EQ(app_PlayModelIdx_MoveLeft_Still(&offset), 0);
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(model().tab_focus, 1);
    ASSERT_EQ(app_PlayModelIdx_MoveLeft_Still(&offset), 0);
    EXPECT_EQ(offset, -1);
    EXPECT_EQ(model().cur_pos, 1) << "14 images: the last page holds 2";
    EXPECT_EQ(model().draw_kind, IDX_DRAW_PAGE);
    EXPECT_EQ(model().tab_focus, 0);
}

TEST_F(IndexModel, MovesOutsideTheIndexAreRefused) {
    int16_t offset = 0;
    at(1, 0, 6);
    app_PlayMng_SetMcrState(PLAY_MCR_ONE);
    EXPECT_EQ(app_PlayModelIdx_MoveRight_StillMovie(&offset), 3);
    EXPECT_EQ(app_PlayModelIdx_MoveUp_Still(&offset), 3);
    app_PlayMng_SetMcrState(PLAY_MCR_IDX);
    // Up on the still entry of the tab and down on the movie entry do nothing.
    app_PlayModelIdx_SetTabFocus(1);
    EXPECT_EQ(app_PlayModelIdx_MoveUp_Still(&offset), 3);
    app_PlayModelIdx_SetTabFocus(2);
    EXPECT_EQ(app_PlayModelIdx_MoveDown_Still(&offset), 3);
    EXPECT_EQ(app_PlayModelIdx_SetTabFocus(7), 0) << "values other than 0, 1, 2 store 0";
}

TEST_F(IndexModel, DownFromTheLastRowGoesToTheSameColumnOfTheNextPage) {
    int16_t offset = 0;
    at(2, 4, 6);  // image 11
    ASSERT_EQ(app_PlayModelIdx_MoveDown_Still(&offset), 0);
    EXPECT_EQ(model().cur_pos, 1) << "image 14";
    EXPECT_EQ(offset, 3);
    EXPECT_EQ(model().draw_kind, IDX_DRAW_PAGE);
    at(2, 5, 6);  // image 12: the next page has no third column
    ASSERT_EQ(app_PlayModelIdx_MoveDown_Still(&offset), 0);
    EXPECT_EQ(model().cur_pos, 1);
    EXPECT_EQ(offset, 2);
}

}  // namespace play_model_test
