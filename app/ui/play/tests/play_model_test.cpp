// The playback manager and the index model without the servers: the display types from the
// backup store, the change-state priorities, and the index's cursor moves on a folder of 14
// images in the six-image layout.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/ui/osd_tables.h"
#include "app/ui/play/play.h"
#include "app/ui/play/play_family.h"
#include "app/ui/play/play_idx.h"
#include "app/ui/play/play_local.h"
#include "app/ui/play/play_sel.h"
#include "connect/prtctrl/pb_print.h"
#include "connect/prtctrl/prt_ctrl.h"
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
    EXPECT_EQ(app_PlayMng_GetZoomDispType(), 1u);
    EXPECT_EQ(app_PlayMng_GetSlideShowDispType(), 16u);
    EXPECT_EQ(app_PlayMng_SetMovieRetState(8019), 0);
    EXPECT_EQ(app_PlayMng_GetMovieRetState(), 8019u);
    app_PlayMng_SetMovieRetState(0);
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
    EXPECT_EQ(play_SetJumpKind(4), 0);
    EXPECT_EQ(play_SetJumpKind(9), 1);
    EXPECT_EQ(play_GetJumpKind(), 4u) << "a kind above 8 is refused and the kind kept";
}

TEST_F(PlayManager, AMountStartOpensTheAccessDialogAtOnceOrAfterTheBusyStep) {
    evth_play_init();
    play_SetDlgKind(0);
    play_SetChgStateType(0);
    EXPECT_EQ(evth_play_cmn_drv_mount(nullptr), 0);
    EXPECT_EQ(play_GetDlgKind(), 5u) << "the medium is being accessed";
    EXPECT_EQ(play_GetChgStateType(), 25u) << "the playback dialog screen";
    // In a busy step the change waits for the step's end.
    play_SetDlgKind(0);
    PlayPending pending{};
    EXPECT_EQ(evth_play_cmn_drv_mount_cancel(nullptr, &pending), 0);
    EXPECT_EQ(play_GetDlgKind(), 5u);
    EXPECT_EQ(pending.wait, 2u);
    EXPECT_EQ(pending.type, 25u);
}

// The controls of shooting, the movie key, repair and the medium key leave playback with the
// change of each: at once from an idle state, after the running step from a busy one; while
// choosing pictures to print only repair leaves.
TEST_F(PlayManager, TheLeaveScreenFamilyAsksEachControlsChange) {
    struct Row {
        int32_t event;
        uint32_t change;
    };
    const Row rows[] = {
        // (the finder, live-view and shooting keys also count the application's busy down,
        // which needs the release lock's task: camera_main's part)
        {3051, 1}, {3202, 1}, {3351, 1}, {3601, 1}, {3903, 6}, {4310, 38}, {3067, 3},
        {3146, 1}, {3451, 4}, {3462, 4}, {3371, 5}, {3382, 5}, {3392, 1},
    };
    evth_play_init();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.event);
        const int32_t params[2] = {r.event, 0};
        EvthContext ctx{nullptr, nullptr, params, 2, nullptr};
        play_SetChgStateType(0);
        APP_SetInvalidityType(0);
        EXPECT_EQ(evth_play_cmn_leave(&ctx), 0);
        EXPECT_EQ(play_GetChgStateType(), r.change);
        EXPECT_EQ(APP_AdjustInvalidityType(), r.event == 3146 ? 3 : 0) << "the pop-up says why it stayed down";
        APP_SetInvalidityType(0);
        PlayPending pending{};
        EXPECT_EQ(evth_play_cmn_leave_cancel(&ctx, &pending), 0);
        EXPECT_EQ(pending.wait, 2u);
        EXPECT_EQ(pending.type, r.change);
        // While choosing pictures to print.
        ASSERT_EQ(evth_play_select_SetMode(PLAY_SEL_PRINT), 0);
        play_SetChgStateType(0);
        pending = PlayPending{};
        int32_t direct = evth_play_cmn_leave(&ctx), cancel = evth_play_cmn_leave_cancel(&ctx, &pending);
        if (r.event == 4310) {
            EXPECT_EQ(play_GetChgStateType(), 38u) << "repair leaves all the same";
            EXPECT_EQ(pending.type, 38u);
        } else {
            EXPECT_EQ(direct, 2);
            EXPECT_EQ(play_GetChgStateType(), 0u);
            EXPECT_EQ(pending.type, 0u);
            // The shutter's and the movie key's cancel forms answer 0, the others 2.
            const bool shutter = r.event == 3051 || r.event == 3202 || r.event == 3351 || r.event == 3601;
            EXPECT_EQ(cancel, r.event == 3903 || shutter ? 0 : 2);
        }
        ASSERT_EQ(evth_play_select_SetMode(PLAY_SEL_NONE), 0);
    }
    // A busy step ignores the zoom keys; an event outside the family is refused.
    const int32_t zoom[2] = {QVT_KEY_AEL_ON, 0}, other[2] = {3104, 0};
    EvthContext zoom_ctx{nullptr, nullptr, zoom, 2, nullptr}, other_ctx{nullptr, nullptr, other, 2, nullptr};
    PlayPending pending{};
    EXPECT_EQ(evth_play_cmn_leave_cancel(&zoom_ctx, &pending), 0);
    EXPECT_EQ(pending.type, 0u);
    EXPECT_EQ(evth_play_cmn_leave(&other_ctx), 3);
}

// The drive-mode, ISO and Tone Lifter keys open their setting screens, at once or after the
// busy step; while choosing pictures to print they do nothing.
TEST_F(PlayManager, TheShootingSettingKeysOpenTheirSettingScreens) {
    evth_play_init();
    // (the idle tables' rows also count the application's busy down, which needs the release
    // lock's task: the direct forms are asked here)
    struct Row {
        int32_t event;
        EvthHandler direct;
        uint32_t change;
    };
    const Row rows[] = {{3064, evth_play_cmn_DriveKey, 7}, {3065, evth_play_cmn_ISOKey, 8},
                        {3066, evth_play_cmn_ToneLiftKey, 9}};
    for (const Row& row : rows) {
        const uint32_t r[2] = {static_cast<uint32_t>(row.event), row.change};
        SCOPED_TRACE(r[0]);
        const int32_t params[2] = {row.event, 0};
        EvthContext ctx{nullptr, nullptr, params, 2, nullptr};
        play_SetChgStateType(0);
        EXPECT_EQ(row.direct(&ctx), 0);
        EXPECT_EQ(play_GetChgStateType(), r[1]);
        PlayPending pending{};
        EXPECT_EQ(evth_play_cmn_leave_cancel(&ctx, &pending), 0);
        EXPECT_EQ(pending.wait, 2u);
        EXPECT_EQ(pending.type, r[1]);
        ASSERT_EQ(evth_play_select_SetMode(PLAY_SEL_PRINT), 0);
        play_SetChgStateType(0);
        pending = PlayPending{};
        EXPECT_EQ(row.direct(&ctx), 0);
        EXPECT_EQ(evth_play_cmn_leave_cancel(&ctx, &pending), 0);
        EXPECT_EQ(play_GetChgStateType(), 0u);
        EXPECT_EQ(pending.type, 0u);
        ASSERT_EQ(evth_play_select_SetMode(PLAY_SEL_NONE), 0);
    }
}

// A printer error of a playback screen: codes 1, 4 and 7 open the playback dialog of their
// kind, other codes change nothing; a busy step keeps the change for its end.
TEST_F(PlayManager, APrinterErrorOfAScreenOpensThePlaybackDialogOfItsKind) {
    evth_play_init();
    const uint32_t rows[][2] = {{1, 11}, {4, 9}, {7, 13}, {2, 0}, {0, 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r[0]);
        uint8_t data[120] = {static_cast<uint8_t>(r[0])};
        const int32_t params[2] = {4135, 0};
        EvthContext ctx{nullptr, nullptr, params, 2, data};
        play_SetDlgKind(3);
        play_SetChgStateType(0);
        evth_play_cmn_print_error(&ctx);
        EXPECT_EQ(play_GetDlgKind(), r[1] != 0 ? r[1] : 3u);
        EXPECT_EQ(play_GetChgStateType(), r[1] != 0 ? 25u : 0u);
        PlayPending pending{};
        play_SetDlgKind(3);
        EXPECT_EQ(evth_play_cmn_print_error_cancel(&ctx, &pending), 0);
        EXPECT_EQ(pending.wait, r[1] != 0 ? 1u : 0u);
        EXPECT_EQ(pending.type, r[1] != 0 ? 25u : 0u);
    }
}

// Events that interrupt a stopping screen keep the strongest change; the medium key while
// choosing prints only clears its change status.
TEST_F(PlayManager, TheInterruptingEventsKeepTheStrongestChange) {
    evth_play_init();
    auto bw = [](int32_t event) {
        const int32_t params[2] = {event, 0};
        EvthContext ctx{nullptr, nullptr, params, 2, nullptr};
        return evth_play_bw_script(&ctx);
    };
    play_SetChgStateType(0);
    bw(4135);
    EXPECT_EQ(play_GetChgStateType(), 25u);
    bw(3801);
    EXPECT_EQ(play_GetChgStateType(), 21u) << "USB over the dialog";
    bw(4135);
    EXPECT_EQ(play_GetChgStateType(), 21u);
    bw(4041);
    EXPECT_EQ(play_GetChgStateType(), 23u) << "the auto power-off powers off";
    bw(4310);
    EXPECT_EQ(play_GetChgStateType(), 23u) << "no repair over a power-off";

    ASSERT_EQ(evth_play_select_SetMode(PLAY_SEL_PRINT), 0);
    EVNT_MGR_SetAppChangeStatus(8, 1);
    const int32_t media[2] = {QVT_KEY_MODE_MEDIA, 0};
    EvthContext ctx{nullptr, nullptr, media, 2, nullptr};
    PlayPending pending{2, 12};
    EXPECT_EQ(evth_play_cancel_script(&ctx, &pending), 0);
    EXPECT_EQ(pending.type, 12u);
    EXPECT_EQ(EVNT_MGR_GetAppChangeStatus() & 8, 0);
    ASSERT_EQ(evth_play_select_SetMode(PLAY_SEL_NONE), 0);
}

// The slideshow key: the slideshow of stills (19) or movies (36), back to the single image
// from a running one; a medium without pictures and a print selection change nothing.
TEST_F(PlayManager, TheSlideshowKeyByThePlayModeAndTheScreen) {
    evth_play_init();
    APP_SetMountType(1);
    struct Row {
        uint8_t mode;
        uint32_t mcr, count, sel, change;
    };
    const Row rows[] = {
        {1, PLAY_MCR_ONE, 1, PLAY_SEL_NONE, 19},  {2, PLAY_MCR_MOVIE_ONE, 1, PLAY_SEL_NONE, 36},
        {1, PLAY_MCR_SSS, 1, PLAY_SEL_NONE, 14},  {1, PLAY_MCR_ONE, 0, PLAY_SEL_NONE, 0},
        {2, PLAY_MCR_MOVIE_ONE, 0, PLAY_SEL_NONE, 36}, {1, PLAY_MCR_IDX, 1, PLAY_SEL_DELETE, 19},
        {1, PLAY_MCR_ONE, 1, PLAY_SEL_PRINT, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mcr);
        ASSERT_EQ(evth_Stg_SetValue(207, r.mode), 0);
        app_PlayMng_SetMcrState(r.mcr);
        play_GetInfo()->count = r.count;
        ASSERT_EQ(evth_play_select_SetMode(r.sel), 0);
        play_SetChgStateType(0);
        EXPECT_EQ(evth_play_cmn_slideshowKey(nullptr), 0);
        EXPECT_EQ(play_GetChgStateType(), r.change);
        EXPECT_EQ(evth_play_select_GetMode(), r.sel == PLAY_SEL_PRINT ? PLAY_SEL_PRINT : PLAY_SEL_NONE)
            << "a selection ends";
        evth_play_select_Reset();
    }
    ASSERT_EQ(evth_Stg_SetValue(207, 1), 0);
}

// The still sizes: the six still sizes from the store or the body's fixed ones, the panorama
// and 3D sizes always from the store; the size classes of 3:2 and 16:9.
TEST_F(PlayManager, TheStillSizesAndTheirClasses) {
    ASSERT_EQ(CMN_BkupWrite(0x110d000, 6000), 0);
    ASSERT_EQ(CMN_BkupWrite(0x110d200, 4000), 0);
    ASSERT_EQ(CMN_BkupWrite(0x110e400, 1920), 0);
    ASSERT_EQ(CMN_BkupWrite(0x110e600, 1080), 0);
    ASSERT_EQ(CMN_BkupWrite(0x110cc00, 3000), 0);
    ASSERT_EQ(CMN_BkupWrite(0x110ce00, 1000), 0);
    ASSERT_EQ(CMN_BkupWrite(0x1130300, 0x100), 0);  // the low byte 0: the store's sizes
    evth_play_init();
    uint32_t kind = 99, w = 0, h = 0;
    EXPECT_EQ(play_GetSize32Kind(6000, 4000, &kind), 0);
    EXPECT_EQ(kind, 16u);
    EXPECT_EQ(play_GetSize32Kind(4272, 2848, &kind), 1);
    EXPECT_EQ(kind, 0u);
    EXPECT_EQ(play_GetSize169Kind(1920, 1080, &kind), 0);
    EXPECT_EQ(kind, 18u);
    EXPECT_EQ(play_GetSize169Kind(6000, 4000, &kind), 1);
    EXPECT_EQ(kind, 1u) << "outside the 16:9 table is 1";
    EXPECT_EQ(play_GetSize169Kind(0, 0, &kind), 1) << "an unset pair matches no size";
    ASSERT_EQ(CMN_BkupWrite(0x1130300, 1), 0);
    evth_play_init();
    EXPECT_EQ(play_GetSize32Kind(6000, 4000, &kind), 1);
    EXPECT_EQ(play_GetSize32Kind(3104, 2072, &kind), 0);
    EXPECT_EQ(kind, 17u);
    EXPECT_EQ(play_GetSize169Kind(2128, 1192, &kind), 0);
    EXPECT_EQ(kind, 18u);
    ASSERT_EQ(play_GetSizePair(12, &w, &h), 0);
    EXPECT_EQ(w, 3000u) << "the 3D sizes stay the store's";
    EXPECT_EQ(h, 1000u);
    EXPECT_EQ(play_GetSizePair(13, &w, &h), 1);
}

TEST_F(PlayManager, APrinterErrorGivesTheKindOfItsCode) {
    struct Row {
        uint8_t code;
        uint32_t current;
        bool from_dialog;
        uint32_t kind;
    };
    const Row rows[] = {
        {4, 10, false, 10}, {4, 9, false, 9},  {1, 9, false, 11}, {1, 12, false, 12}, {7, 14, false, 14},
        {7, 11, false, 13}, {1, 2, true, 10},  {4, 1, true, 10},  {7, 2, true, 14},   {2, 10, false, 0},
        {0, 10, true, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(evth_play_dlg_PrintErrorKind(r.code, r.current, r.from_dialog), r.kind)
            << int(r.code) << " at kind " << r.current << (r.from_dialog ? " from another dialog" : "");
    }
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

// The index's entries choose its layout: the six-image index from 7211 (and the movie index's
// 7291), the twelve-image one from 7212 (7292); the 25-image entry 7213 has no drawing of its
// own and opens the six-image index.
TEST_F(IndexModel, TheEntryStateChoosesTheLayout) {
    const std::pair<int32_t, uint32_t> rows[] = {{7211, 6}, {7291, 6}, {7212, 12}, {7292, 12}, {7213, 6}};
    for (auto [state, per_page] : rows) {
        play_SetdispTypeIndexPlay(state == 7213 ? 4 : 1);  // another layout before
        const int32_t params[2] = {4001, state};
        EvthContext ctx{nullptr, nullptr, params, 2, nullptr};
        EXPECT_EQ(evth_play_idx_cmn_entry(&ctx), 0) << state;
        EXPECT_EQ(app_PlayModelIdx_PerPage(), per_page) << state;
        EXPECT_EQ(app_PlayMng_GetLev2State(), static_cast<uint32_t>(state));
    }
}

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

namespace play_model_test {

// The single image's layouts on each output and the histogram page's common graph scale.
class OneFrameLayout : public ::testing::Test {
protected:
    void SetUp() override { testkit::fresh_machine("play-one-layout"); }
    void TearDown() override {
        APP_SetOutputSignalType(0);
        play_SetHistogram(0, nullptr);
    }
};

TEST_F(OneFrameLayout, The1080LineOutputsScaleTheRectangleAndUnknownOutputsAreRefused) {
    struct Row {
        uint8_t kind;
        int32_t result;
        std::array<uint16_t, 4> image, hist;
    };
    const Row rows[] = {
        {0, 0, {0, 0, 640, 480}, {16, 48, 384, 288}},
        {1, 0, {0, 0, 640, 480}, {16, 48, 384, 288}},
        {3, 0, {0, 0, 640, 480}, {16, 48, 384, 288}},
        {2, 0, {0, 0, 1920, 1080}, {48, 108, 1152, 648}},
        {4, 0, {0, 0, 1920, 1080}, {48, 108, 1152, 648}},
        {5, 1, {7, 7, 7, 7}, {7, 7, 7, 7}},
    };
    for (const Row& r : rows) {
        APP_SetOutputSignalType(r.kind);
        std::array<uint16_t, 4> image{7, 7, 7, 7}, hist{7, 7, 7, 7};
        EXPECT_EQ(view_GetDispLayout(image.data()), r.result) << int(r.kind);
        EXPECT_EQ(view_GetDispLayout_Hist(hist.data()), r.result) << int(r.kind);
        EXPECT_EQ(image, r.image) << int(r.kind);
        EXPECT_EQ(hist, r.hist) << int(r.kind);
    }
    uint16_t in[4] = {10, 20, 100, 40}, out[4] = {};
    play_ScaleLayoutRect(in, 2, out);
    EXPECT_EQ((std::array<uint16_t, 4>{out[0], out[1], out[2], out[3]}), (std::array<uint16_t, 4>{30, 45, 300, 90}));
}

TEST_F(OneFrameLayout, TheGraphScaleIsTheHighestColourBinAndAtMost1024) {
    constexpr uint32_t kObject = 0x01000002;
    struct Row {
        const char* what;
        uint16_t luminance, red, green, blue;
        uint32_t scale;
    };
    const Row rows[] = {
        {"the highest colour bin", 900, 300, 700, 500, 700},
        {"luminance takes no part", 1500, 100, 200, 300, 300},
        {"a bin of 1024", 0, 1024, 1, 1, 1024},
        {"a bin above the scale", 0, 1, 1, 60000, 1024},
    };
    for (const Row& r : rows) {
        PlayHistogram h{};
        h.valid = 1;
        h.bins[0][64] = r.luminance;
        h.bins[1][10] = r.red;
        h.bins[2][100] = r.green;
        h.bins[3][127] = r.blue;
        play_SetHistogram(kObject, &h);
        EXPECT_EQ(view_HistGraphScale(kObject), r.scale) << r.what;
        EXPECT_EQ(view_HistGraphScale(kObject + 1), 1024u) << "another object's histogram is not held";
    }
    PlayHistogram invalid{};
    invalid.bins[1][0] = 5;
    play_SetHistogram(kObject, &invalid);
    EXPECT_EQ(view_HistGraphScale(kObject), 1024u) << "an invalid histogram";
    EXPECT_EQ(view_ChkOSD_Hist_Graph(kObject, 772, 5), 5u) << "not a graph";
}

// The shooting data items from a picture's Exif record: each item's rule, absent data drawing
// nothing, the shooting date in the three date forms, only the current object's record held.
TEST_F(OneFrameLayout, TheShootingDataItemsFollowTheirRulesAndAbsentDataDrawsNothing) {
    constexpr uint32_t kObject = 0x01000003;
    STL_ParseData parse{};
    parse.ok_flg = STL_OK_EXIF;
    parse.exposure_time = {1, 125};
    parse.f_number = {56, 10};
    parse.exposure_bias_value = {20, 10};
    parse.focal_length = {50, 1};
    parse.iso_speed = 200;
    parse.metering_mode = 3;
    parse.exposure_program = 4;
    std::memcpy(parse.date_time_original, "2026:12:15 10:30:00", 20);
    play_SetImageExifInfo(kObject, &parse);
    ASSERT_NE(play_GetImageExifInfo(kObject), nullptr);
    EXPECT_EQ(play_GetImageExifInfo(kObject + 1), nullptr);
    auto text = [&](uint32_t item) {
        char out[48];
        view_ExifItemText(play_GetImageExifInfo(kObject), item, out, sizeof out);
        return std::string(out);
    };
    EXPECT_EQ(text(PLAY_EXIF_SHUTTER), "1/125");
    EXPECT_EQ(text(PLAY_EXIF_APERTURE), "F5.6");
    EXPECT_EQ(text(PLAY_EXIF_ISO), "ISO 200");
    EXPECT_EQ(text(PLAY_EXIF_EXPCOMP), "+2.0");
    EXPECT_EQ(text(PLAY_EXIF_METERING), "Spot");
    EXPECT_EQ(text(PLAY_EXIF_FOCAL), "50mm");
    EXPECT_EQ(text(PLAY_EXIF_AEMODE), "S");
    EXPECT_EQ(text(PLAY_EXIF_FLASHCOMP), "");
    struct Form {
        uint8_t form;
        const char* date;
    };
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    for (const Form& f : {Form{1, "2026-12-15 10:30"}, Form{2, "DEC-15-2026 10:30"}, Form{3, "15-12-2026 10:30"}}) {
        ASSERT_EQ(evth_Stg_SetValue(163, f.form), 0);
        EXPECT_EQ(text(PLAY_EXIF_DATE), f.date) << int(f.form);
    }
    ASSERT_EQ(evth_Stg_SetValue(163, 1), 0);
    Bkup_stop();
    // Compensation in tenths: drawn for -99..99 only, never for a zero or -1/-1 denominator.
    struct Comp {
        int32_t num, den;
        bool drawn;
        int32_t tenths;
    };
    for (const Comp& c : {Comp{20, 10, true, 20}, Comp{100, 10, false, 0}, Comp{-3, 10, true, -3}, Comp{-99, 10, true, -99},
                          Comp{5, 0, false, 0}, Comp{-1, -1, false, 0}, Comp{-10, 1, false, 0}, Comp{-98, 10, true, -98}}) {
        int32_t tenths = 7;
        EXPECT_EQ(view_CompTenths(STL_SRational{c.num, c.den}, &tenths), c.drawn) << c.num << "/" << c.den;
        EXPECT_EQ(tenths, c.tenths) << c.num << "/" << c.den;
    }
    // Absent or out-of-range data draws nothing; long and whole exposures read as seconds.
    parse.exposure_time = {15, 10};
    parse.f_number = {0, 0};
    parse.focal_length = {10000, 1};
    parse.iso_speed = 0;
    std::memcpy(parse.date_time_original, "2026:13:15 10:30:00", 20);
    play_SetImageExifInfo(kObject, &parse);
    EXPECT_EQ(text(PLAY_EXIF_SHUTTER), "1.5\"");
    EXPECT_EQ(text(PLAY_EXIF_APERTURE), "");
    EXPECT_EQ(text(PLAY_EXIF_FOCAL), "");
    EXPECT_EQ(text(PLAY_EXIF_ISO), "");
    EXPECT_EQ(text(PLAY_EXIF_DATE), "") << "month 13";
    // A header without Exif data holds nothing.
    parse.ok_flg = 0;
    play_SetImageExifInfo(kObject, &parse);
    EXPECT_EQ(play_GetImageExifInfo(kObject), nullptr);
    EXPECT_EQ(text(PLAY_EXIF_SHUTTER), "");
    // The picture's size from the primary picture, else from the Exif pixel dimensions; a
    // half-given size is no size.
    parse.ok_flg = STL_OK_EXIF;
    parse.pri_img.width = 4912;
    parse.pri_img.height = 3264;
    play_SetImageExifInfo(kObject, &parse);
    EXPECT_EQ(text(PLAY_EXIF_SIZE), "4912x3264");
    parse.pri_img = STL_ImgInfo{};
    parse.pixel_x_dimension = 1920;
    parse.pixel_y_dimension = 1080;
    play_SetImageExifInfo(kObject, &parse);
    EXPECT_EQ(text(PLAY_EXIF_SIZE), "1920x1080");
    parse.pixel_y_dimension = 0;
    play_SetImageExifInfo(kObject, &parse);
    EXPECT_EQ(text(PLAY_EXIF_SIZE), "");
    // An Exif header without the shooting tags: the parser leaves their words all ones, and
    // none is drawn (not 1" F1.0, ISO 65535 or the defaults of the coded items).
    STL_ParseData bare{};
    std::memset(&bare, 0xFF, sizeof bare);
    bare.ok_flg = STL_OK_EXIF;
    std::memset(bare.date_time_original, 0, sizeof bare.date_time_original);
    std::memset(bare.date_time, 0, sizeof bare.date_time);
    play_SetImageExifInfo(kObject, &bare);
    ASSERT_NE(play_GetImageExifInfo(kObject), nullptr);
    for (uint32_t item : {PLAY_EXIF_SHUTTER, PLAY_EXIF_APERTURE, PLAY_EXIF_ISO, PLAY_EXIF_EXPCOMP, PLAY_EXIF_METERING,
                          PLAY_EXIF_FOCAL, PLAY_EXIF_WB, PLAY_EXIF_AEMODE, PLAY_EXIF_DATE, PLAY_EXIF_SIZE}) {
        EXPECT_EQ(text(item), "") << "item " << item;
    }
    // A shutter of one second is drawn.
    bare.exposure_time = {1, 1};
    play_SetImageExifInfo(kObject, &bare);
    EXPECT_EQ(text(PLAY_EXIF_SHUTTER), "1\"");
}

// The picture style and Tone Lifter of the histogram page, from the camera's maker note: each
// code's text, "Other" for a style code without a name, Tone Lifter's automatic level by its
// level word, and nothing where the note does not carry them (the parser's all-ones fill) or
// for a mode without a meaning.
TEST_F(OneFrameLayout, ThePictureStyleAndToneLifterComeFromTheMakerNote) {
    constexpr uint32_t kObject = 0x01000005;
    constexpr uint32_t kNone = 0xFFFFFFFF;
    struct Case {
        uint32_t style, mode, level;
        const char* style_text;
        const char* tlr_text;
    };
    const Case cases[] = {
        {0, 3, kNone, "Standard", "TL Off"},
        {1, 16, kNone, "Vivid", "TL Lv1"},
        {2, 20, kNone, "Portrait", "TL Lv5"},
        {3, 0, 0x10013, "Landscape", "TL Auto+25"},  // measured, level code 19
        {4, 0, 0x1001A, "Sunset", "TL Auto+60"},
        {6, 0, 0x10001, "B&W", "TL Auto"},  // measured, no level
        {5, 0, 0x1001B, "Other", "TL Auto"},  // a level code without a level
        {8, 0, 0x20010, "Other", "TL Scene"},
        {7, 0, 0x30016, "Other", "TL Scene"},
        {kNone, 0, 0x00010, "", "TL Lv0"},
        {kNone, 8, 0x10010, "", ""},  // a mode the table has no meaning for
        {kNone, kNone, kNone, "", ""},
    };
    for (const Case& c : cases) {
        STL_ParseData parse{};
        parse.ok_flg = STL_OK_EXIF;
        parse.mn_0102 = c.style;
        parse.mn_b025 = c.mode;
        parse.mn_b027 = c.level;
        play_SetImageExifInfo(kObject, &parse);
        char out[48];
        view_ExifItemText(play_GetImageExifInfo(kObject), PLAY_EXIF_PICSTYLE, out, sizeof out);
        EXPECT_STREQ(out, c.style_text) << c.style;
        view_ExifItemText(play_GetImageExifInfo(kObject), PLAY_EXIF_TLR, out, sizeof out);
        EXPECT_STREQ(out, c.tlr_text) << c.mode << " " << std::hex << c.level;
    }
    play_SetImageExifInfo(0, nullptr);
    EXPECT_EQ(view_SetOSD_Hist_RecInfoFrame(nullptr, nullptr), 1) << "no root";
    EXPECT_EQ(view_SetOsd_HdrWarn(nullptr, nullptr, 1), 1) << "no root";
}

// The 3D kind of a picture the file server does not list as two-picture: by the views of its
// own multi-picture index (two views: a 3D picture, of kind 1-3 by the 3D size pairs of the
// backup store, else 4); a picture without the index, with one view or with its header not
// read is of none; a listed two-picture file is of the general kind whatever its index says.
TEST_F(OneFrameLayout, TheExifMultiPictureViewsGiveThe3DKind) {
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    const uint32_t pairs[3][2] = {{0x110f800, 0x110fa00}, {0x110fc00, 0x110fe00}, {0x110cc00, 0x110ce00}};
    const uint16_t sizes[3][2] = {{1920, 1080}, {1280, 720}, {640, 480}};
    int32_t kept[3][2];
    for (int i = 0; i < 3; ++i) {
        kept[i][0] = CMN_BkupRead(pairs[i][0]);
        kept[i][1] = CMN_BkupRead(pairs[i][1]);
        ASSERT_EQ(CMN_BkupWrite(pairs[i][0], sizes[i][0]), 0);
        ASSERT_EQ(CMN_BkupWrite(pairs[i][1], sizes[i][1]), 0);
    }
    play_LoadSizeTbl(0);
    play_ClearInfoCache();
    constexpr uint32_t kObject = 0x04190007;
    FileCtrlObjectInfo info{};
    info.kinds = 0x01;
    play_AllocSlot(kObject);
    play_SetObjectInfo(&info, kObject);
    play_SetCurObject(kObject);
    struct Case {
        uint32_t views;  // the parser's count, all ones when it found no index
        uint16_t width, height;
        uint8_t kinds;
        uint32_t kind;
    };
    const Case cases[] = {
        {2, 1920, 1080, 0x01, 1}, {2, 1280, 720, 0x01, 2}, {2, 640, 480, 0x01, 3},
        {2, 4272, 2848, 0x01, 4},  // two views of a size the 3D table lacks
        {1, 1920, 1080, 0x01, 0},  {0, 1920, 1080, 0x01, 0}, {0xFFFFFFFF, 1920, 1080, 0x01, 0},
        {0, 4272, 2848, 0x81, 4},  // listed as two-picture by the file server
    };
    for (const Case& c : cases) {
        STL_ParseData parse{};
        parse.ok_flg = STL_OK_EXIF;
        parse.mp_view_count = c.views;
        parse.pri_img.width = c.width;
        parse.pri_img.height = c.height;
        play_SetImageExifInfo(kObject, &parse);
        info.kinds = c.kinds;
        play_SetObjectInfo(&info, kObject);
        uint32_t kind = 9;
        EXPECT_EQ(play_Get3DKind(&kind), 0);
        EXPECT_EQ(kind, c.kind) << c.views << " views, " << c.width << "x" << c.height << ", kinds " << int(c.kinds);
        if (c.kinds == 0x01) {
            kind = 9;
            EXPECT_EQ(play_Get3DKindFromExif(&kind), 0);
            EXPECT_EQ(kind, c.kind);
        }
    }
    // Another object's record is not the picture being read; without a record, none.
    STL_ParseData parse{};
    parse.ok_flg = STL_OK_EXIF;
    parse.mp_view_count = 2;
    parse.pri_img.width = 1920;
    parse.pri_img.height = 1080;
    play_SetImageExifInfo(kObject + 1, &parse);
    uint32_t kind = 9;
    EXPECT_EQ(play_Get3DKindFromExif(&kind), 0);
    EXPECT_EQ(kind, 0u);
    play_SetImageExifInfo(0, nullptr);
    EXPECT_EQ(play_Get3DKindFromExif(&kind), 0);
    EXPECT_EQ(kind, 0u);
    EXPECT_EQ(play_Get3DKindFromExif(nullptr), 1);
    play_ClearInfoCache();
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 2; ++k) {
            if (kept[i][k] >= 0) {
                EXPECT_EQ(CMN_BkupWrite(pairs[i][k], kept[i][k]), 0);
            }
        }
    }
    int32_t fixed = CMN_BkupRead(0x1130300);
    play_LoadSizeTbl(fixed < 0 ? 0u : static_cast<uint32_t>(fixed) & 0xFF);
    Bkup_stop();
}

// Which items the single image shows: by whether the card's information is held, whether it
// has pictures and whether the picture was drawn; a picture not drawn has no shooting data and
// no graphs, a picture without card information says "No card" and has no place on the card.
// A shooting date is drawn only with all eight date and six time digits in their places and
// a year from 1975 to 3000.
TEST_F(OneFrameLayout, AShootingDateOutsideTheClocksYearsOrShortOfDigitsIsNotDrawn) {
    constexpr uint32_t kObject = 0x01000004;
    struct Case {
        const char* exif;
        const char* shown;
    };
    for (const Case& c : {Case{"1975:01:01 00:00:00", "1975-01-01 00:00"}, Case{"3000:12:31 23:59:59", "3000-12-31 23:59"},
                          Case{"1974:12:31 23:59:59", ""}, Case{"3001:01:01 00:00:00", ""},
                          Case{"2026:1:15 10:30:00", ""}, Case{"2026:12:15 10:30:0", ""},
                          Case{"2026:12:15 10:3a:00", ""}, Case{"2026-12-15 10:30:00", ""}}) {
        STL_ParseData parse{};
        parse.ok_flg = STL_OK_EXIF;
        std::memcpy(parse.date_time_original, c.exif, std::strlen(c.exif) + 1);
        play_SetImageExifInfo(kObject, &parse);
        char out[48];
        view_ExifItemText(play_GetImageExifInfo(kObject), PLAY_EXIF_DATE, out, sizeof out);
        EXPECT_STREQ(out, c.shown) << c.exif;
    }
}

TEST_F(OneFrameLayout, TheItemListFollowsTheCardAndTheDrawResult) {
    struct Row {
        bool media_info, content;
        int32_t result;
        char list;
        uint32_t has, lacks;
    };
    constexpr uint32_t kPlace = PLAY_ITEM_NUMBER | PLAY_ITEM_PROTECT | PLAY_ITEM_TOTAL | PLAY_ITEM_SELECT;
    constexpr uint32_t kShot = PLAY_ITEM_SHOOTING | PLAY_ITEM_DATE | PLAY_ITEM_SIZE;
    // The card's mark and the playback mark with the card's information only; the temperature
    // warning on every list.
    constexpr uint32_t kCard = PLAY_ITEM_MEDIA | PLAY_ITEM_VIEW;
    constexpr uint32_t kState = PLAY_ITEM_STATE;
    const Row rows[] = {
        {true, true, 0, 'A', kCard | kState | kPlace | kShot | PLAY_ITEM_BATTERY | PLAY_ITEM_GRAPH, PLAY_ITEM_NOCARD},
        {true, true, 3, 'B', kCard | kState | kPlace | PLAY_ITEM_BATTERY, kShot | PLAY_ITEM_GRAPH | PLAY_ITEM_NOCARD},
        {true, false, 0, 'C', kCard | kState | PLAY_ITEM_BATTERY, kPlace | kShot | PLAY_ITEM_GRAPH},
        {true, false, 5, 'C', kCard | kState | PLAY_ITEM_BATTERY, kPlace | kShot | PLAY_ITEM_GRAPH},
        {false, true, 0, 'D', kState | kShot | PLAY_ITEM_BATTERY | PLAY_ITEM_NOCARD | PLAY_ITEM_GRAPH, kPlace | kCard},
        {false, false, 0, 'D', kState | kShot | PLAY_ITEM_NOCARD, kPlace | kCard},
        {false, true, -1, 'E', kState | PLAY_ITEM_BATTERY | PLAY_ITEM_NOCARD, kCard | kPlace | kShot | PLAY_ITEM_GRAPH},
    };
    for (const Row& r : rows) {
        char list = view_OneFrameItemList(r.media_info, r.content, r.result);
        EXPECT_EQ(list, r.list) << r.media_info << r.content << r.result;
        uint32_t hist = view_OneFrameItems(list, true);
        EXPECT_EQ(hist & r.has, r.has) << list;
        EXPECT_EQ(hist & r.lacks, 0u) << list;
        EXPECT_EQ(view_OneFrameItems(list, false) & PLAY_ITEM_GRAPH, 0u) << "graphs on the histogram page only, " << list;
        // The HDR mark on the information page of a card's picture, drawn or not, and of a
        // picture without the card's information.
        EXPECT_EQ(view_OneFrameItems(list, false) & PLAY_ITEM_HDR, list == 'A' || list == 'B' || list == 'D' ? PLAY_ITEM_HDR : 0u)
            << list;
        EXPECT_EQ(hist & PLAY_ITEM_HDR, 0u) << "not on the histogram page, " << list;
    }
    EXPECT_EQ(view_OneFrameItems('F', false), 0u) << "not a list";
    // The page without information: the selection's mark, the grid, the key guide and "No
    // card", never the place, the battery or the shooting data.
    constexpr uint32_t kNeverOff = kPlace & ~PLAY_ITEM_SELECT;
    const std::pair<char, uint32_t> off[] = {
        {'A', PLAY_ITEM_SELECT | PLAY_ITEM_GRID | PLAY_ITEM_KEYGUIDE | kState},
        {'B', PLAY_ITEM_SELECT | PLAY_ITEM_KEYGUIDE | kState},
        {'C', PLAY_ITEM_KEYGUIDE | kState},
        {'D', PLAY_ITEM_NOCARD | PLAY_ITEM_GRID | PLAY_ITEM_KEYGUIDE | kState},
        {'E', PLAY_ITEM_NOCARD | PLAY_ITEM_KEYGUIDE | kState},
    };
    for (const auto& [list, items] : off) {
        EXPECT_EQ(view_OneFrameItemsOff(list), items) << list;
        EXPECT_EQ(view_OneFrameItemsOff(list) & (kNeverOff | kShot | PLAY_ITEM_BATTERY | PLAY_ITEM_GRAPH), 0u) << list;
    }
    EXPECT_EQ(view_OneFrameItemsOff('F'), 0u);
    // The quality by the picture's files; none for a 3D picture.
    EXPECT_STREQ(view_QualityText(0x01), "JPEG");
    EXPECT_STREQ(view_QualityText(0x05), "RAW+JPEG");
    EXPECT_STREQ(view_QualityText(0x04), "RAW");
    EXPECT_STREQ(view_QualityText(0x81), "");
    EXPECT_STREQ(view_QualityText(0x00), "");
}

// The card's mark by the mounted card (none without the card's information), and the
// temperature warning only while the camera warns (state 5) and no selection runs.
TEST_F(OneFrameLayout, TheCardMarkAndTheTemperatureWarning) {
    evth_play_init();
    struct Card {
        uint8_t mount;
        bool in;
        const char* text;
    };
    for (const Card& c : {Card{1, true, "VX"}, Card{2, true, "SD"}, Card{0, true, ""}, Card{3, true, ""}, Card{1, false, ""}}) {
        FileCtrlDriveInfo drive{};
        drive.mount = c.in ? 1 : 0;
        drive.status = c.in ? 0 : 1;
        play_SetDriveState(&drive);
        APP_SetMountType(c.mount);
        EXPECT_EQ(APP_IsNoMediaInfo() != 0, c.in) << "the drive copy says a card is in";
        EXPECT_STREQ(view_MediaText(), c.text) << static_cast<int>(c.mount) << c.in;
    }
    APP_SetMountType(0);
    struct Heat {
        uint8_t state;  // the event server's report 0..7
        uint32_t selection;
        const char* text;
    };
    for (const Heat& h : {Heat{4, 0, "High temp"}, Heat{5, 0, ""}, Heat{4, 3, ""}, Heat{3, 0, ""}}) {
        APP_SetThermalErrState(h.state);
        evth_play_select_Reset();
        if (h.selection != 0) { ASSERT_EQ(evth_play_select_Start(h.selection), 0); }
        EXPECT_STREQ(view_StateMarkText(), h.text) << static_cast<int>(h.state) << " " << h.selection;
        EXPECT_EQ(view_IsThermalIconShown(), h.text[0] != 0);
    }
    evth_play_select_Reset();
    // The panorama view shows the warning only while its picture scrolls.
    APP_SetThermalErrState(4);
    app_PlayMng_SetMcrState(PLAY_MCR_PANORAMA);
    for (auto [state, shown] : {std::pair<uint32_t, bool>{8205, false}, {8206, true}}) {
        app_PlayMng_SetCurState(state);
        EXPECT_EQ(view_IsThermalIconShown(), shown) << state;
    }
    app_PlayMng_SetMcrState(PLAY_MCR_ONE);
    APP_SetThermalErrState(6);
}

// The key guide of the single image by the card and the selection: "Mode", "Delete" and
// "Magnify" on a card's picture; only "Mode" on an empty card; no "Delete" without a mounted
// card; a selection's "Cancel", "Enter" and the SET key's mark or unmark; nothing on the other
// screens.
TEST_F(OneFrameLayout, TheKeyGuideFollowsTheCardAndTheSelection) {
    evth_play_init();
    play_ClearInfoCache();
    uint32_t object = 0x04190001;
    FileCtrlObjectInfo info{};
    info.fileNo = 1;
    info.folderNo = 100;
    info.kinds = 0x01;
    play_AllocSlot(object);
    play_SetObjectInfo(&info, object);
    play_SetCurObject(object);
    FileCtrlDriveInfo drive{};
    drive.totalFileNum = 3;
    drive.mount = 1;
    play_SetDriveInfo(&drive);
    play_SetDriveState(&drive);
    APP_SetMountType(1);
    app_PlayMng_SetMcrState(PLAY_MCR_ONE);
    auto guide = [] {
        uint16_t ids[3];
        view_GetKeyGuideTexts(ids);
        return std::array<uint16_t, 3>{ids[0], ids[1], ids[2]};
    };
    constexpr uint16_t kNone = PLAY_KEYGUIDE_NONE;
    using G = std::array<uint16_t, 3>;
    EXPECT_EQ(guide(), (G{684, 710, 707}));
    app_PlayMng_SetMcrState(PLAY_MCR_AREV);
    EXPECT_EQ(guide(), (G{684, 710, 707})) << "the review as the single image";
    APP_SetMountType(0);
    EXPECT_EQ(guide(), (G{684, kNone, 707})) << "no card to delete from";
    APP_SetMountType(1);
    ASSERT_EQ(evth_play_select_Start(3), 0);
    EXPECT_EQ(guide(), (G{712, 975, 1836})) << "delete selection, not marked";
    EXPECT_EQ(evth_play_select_ToggleObject(object), 0u);
    EXPECT_EQ(guide(), (G{712, 975, 1597})) << "delete selection, marked";
    evth_play_select_Reset();
    ASSERT_EQ(evth_play_select_Start(4), 0);
    EXPECT_EQ(guide(), (G{712, 975, 1834})) << "print order";
    evth_play_select_Reset();
    drive.totalFileNum = 0;
    play_SetDriveInfo(&drive);
    EXPECT_EQ(guide(), (G{684, kNone, kNone})) << "an empty card";
    app_PlayMng_SetMcrState(PLAY_MCR_IDX);
    EXPECT_EQ(guide(), (G{kNone, kNone, kNone})) << "the index has its own";
    for (uint16_t id : {684, 710, 707, 712, 975, 1597, 1834, 1836}) EXPECT_NE(kOsdStringsEnglish[id], nullptr) << id;
    APP_SetMountType(0);
    play_ClearInfoCache();
}

}  // namespace play_model_test

namespace play_model_test {

// The selection's marks without the file server: the pictures' information comes from the
// playback cache, the lists are the file server's keyed lists.
class Selection : public ::testing::Test {
protected:
    static constexpr uint32_t kFirst = 0x04190001;  // 100-0001 on drive 0
    void SetUp() override {
        testkit::fresh_machine("play-selection");
        evth_play_init();
        play_ClearInfoCache();
    }
    // Print control's part of a print, as its task would do it without a print connection
    // (the print waits in its mailbox, holding one of its two settings objects).
    void TearDown() override {
        evth_play_select_Reset();
        prt_ctrl_RunPending();
        PB_PRINT_EndJob();
    }
    // Picture `n` of folder 100 in the cache: a JPEG, protected or not, drawn or not.
    static uint32_t picture(uint16_t n, bool protect = false, uint16_t draw_code = 0) {
        uint32_t object = kFirst + n - 1;
        FileCtrlObjectInfo info{};
        info.fileNo = n;
        info.folderNo = 100;
        info.kinds = 0x01;
        info.attr = protect ? 1 : 0;
        play_AllocSlot(object);
        play_SetObjectInfo(&info, object);
        play_SetSlotDrawCode(object, draw_code);
        return object;
    }
    // Fills a list with `count` entries of other folders' objects.
    static void fill(DfmListHeader* list, uint32_t count, uint32_t record_bytes) {
        uint8_t record[26] = {1};
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t object = 0x04000000u | (200u + i / 9000u) << 14 | (1u + i % 9000u);
            ASSERT_EQ(FILE_CTRL_OperateList(1, object, list, record), 0) << i << " of " << record_bytes;
        }
    }
};

// PLAY in a family's error dialog: without a selection it leaves playback for shooting (the
// change of the shutter key); in a certification dialog it only closes the dialog; with
// pictures marked both end the selection and ask for a redraw instead; while choosing
// pictures to print the error dialog ignores it.
TEST_F(Selection, PlayInADialogLeavesForShootingOrClosesIt) {
    auto handler_of = [](const EvthHandlerTable* table) -> EvthHandler {
        for (const EvthHandlerTable* t = table; t != nullptr; t = t->parent) {
            for (uint32_t i = 0; i < t->count; ++i) {
                if (t->rows[i].event == QVT_KEY_PLAY) return t->rows[i].handler;
            }
        }
        return nullptr;
    };
    const int32_t params[2] = {static_cast<int32_t>(QVT_KEY_PLAY), 0};
    EvthContext ctx{nullptr, nullptr, params, 2, nullptr};
    struct Row {
        const EvthHandlerTable* dialog;
        uint32_t entry;  // 0: no selection
        uint32_t change;
        uint32_t mode_after;
    } rows[] = {
        {&play_FamErrorDlg, 0, 1, PLAY_SEL_NONE},  {&play_FamErrorDlg, 3, 0, PLAY_SEL_NONE},
        {&play_FamErrorDlg, 23, 0, PLAY_SEL_PRINT}, {&play_FamCertDlg, 0, 0, PLAY_SEL_NONE},
        {&play_FamCertDlg, 5, 0, PLAY_SEL_NONE},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << (r.dialog == &play_FamCertDlg ? "cert " : "error ") << r.entry);
        EvthHandler handler = handler_of(r.dialog);
        ASSERT_NE(handler, nullptr) << "the dialog takes PLAY";
        evth_play_select_Reset();
        if (r.entry != 0) { ASSERT_EQ(evth_play_select_Start(r.entry), 0); }
        play_SetChgStateType(0);
        handler(&ctx);
        EXPECT_EQ(play_GetChgStateType(), r.change);
        EXPECT_EQ(evth_play_select_GetMode(), r.mode_after);
    }
}

TEST_F(Selection, EntryTypesGiveTheirModesAndOthersAreRefused) {
    struct Row {
        uint32_t entry;
        int32_t result;
        uint32_t mode;
    };
    const Row rows[] = {{3, 0, PLAY_SEL_DELETE}, {4, 0, PLAY_SEL_DPOF}, {5, 0, PLAY_SEL_PROTECT}, {23, 0, PLAY_SEL_PRINT},
                        {6, 1, PLAY_SEL_NONE}};
    for (const Row& r : rows) {
        evth_play_select_Reset();
        EXPECT_EQ(evth_play_select_Start(r.entry), r.result) << r.entry;
        EXPECT_EQ(evth_play_select_GetMode(), r.mode) << r.entry;
        EXPECT_EQ(evth_play_select_GetCount(r.mode), 0u) << "an empty list";
    }
    evth_play_select_Start(4);
    EXPECT_EQ(evth_play_select_GetDpofLoad(), 1u) << "the drive's print orders are read before the first drawing";
}

TEST_F(Selection, DeleteMarksToggleAndTheHundredAndFirstIsRefused) {
    ASSERT_EQ(evth_play_select_Start(3), 0);
    uint32_t one = picture(1), locked = picture(2, true);
    uint32_t marked = 9;
    EXPECT_EQ(evth_play_select_ToggleObject(one), 0u);
    ASSERT_EQ(evth_play_select_IsDeleteMarked(&marked, one), 0);
    EXPECT_EQ(marked, 1u);
    EXPECT_EQ(evth_play_select_GetCount(PLAY_SEL_DELETE), 1u);
    EXPECT_EQ(evth_play_select_ToggleObject(one), 0u) << "SET again unmarks";
    evth_play_select_IsDeleteMarked(&marked, one);
    EXPECT_EQ(marked, 0u);
    EXPECT_EQ(evth_play_select_ToggleObject(locked), 12u);
    EXPECT_EQ(evth_play_select_GetErrDlgId(12), 1286u);
    EXPECT_EQ(evth_play_select_GetCount(PLAY_SEL_DELETE), 0u) << "a protected picture is not marked";
    fill(evth_play_select_GetListContext(), 100, 4);
    EXPECT_EQ(evth_play_select_ToggleObject(one), 13u);
    EXPECT_EQ(evth_play_select_GetErrDlgId(13), 1290u);
    EXPECT_EQ(evth_play_select_GetCount(PLAY_SEL_DELETE), 100u);
}

// The delete key on one image or a folder: an inhibited card gives its certification dialog
// first, a recording camera refuses with 3586 (closed by the delete key that opened it) before
// the picture is read; with neither, a picture that cannot be read gives the card's error.
TEST_F(Selection, TheDeleteKeyIsRefusedOnAnInhibitedCardAndWhileRecording) {
    struct Row {
        uint32_t media_state;
        bool recording;
        bool folder;
        uint16_t dialog;
        uint32_t open_key;  // set by the error dialogs only
    };
    const Row rows[] = {
        {0x0, true, false, 3586, QVT_KEY_DEL},  {0x0, true, true, 3586, QVT_KEY_DEL},
        {0x4, true, false, 272, 0},             {0x8, true, true, 279, 0},
        {0x10, false, false, 258, 0},           {0x0, false, true, 1281, 0},
        {0x0, false, false, 2819, QVT_KEY_DEL},  // no current picture on this machine
    };
    for (const Row& r : rows) {
        FileCtrlDriveInfo drive{};
        drive.mount = 1;
        drive.status = r.media_state;
        play_SetDriveInfo(&drive);
        EVNT_STAT_SetAppActForRec(1, r.recording ? 1 : 0);
        play_SetDlgOpenKey(0);
        play_SetDeleteDlg(4096);
        if (r.folder) {
            evth_play_delete_OperateFolderDelete(nullptr);
        } else {
            evth_play_delete_OperateOneDelete(nullptr);
        }
        EXPECT_EQ(play_GetDeleteDlg(), r.dialog) << r.media_state << (r.recording ? " recording" : "") << r.folder;
        EXPECT_EQ(play_GetDlgOpenKey(), r.open_key) << r.dialog;
    }
    EVNT_STAT_SetAppActForRec(1, 0);
    play_SetDeleteDlg(4096);
}

TEST_F(Selection, ProtectMarksHoldTheProtectionToSet) {
    ASSERT_EQ(evth_play_select_Start(5), 0);
    uint32_t open = picture(1), locked = picture(2, true);
    uint32_t current = 9, marked = 9;
    EXPECT_EQ(evth_play_select_ToggleObject(open), 0u);
    EXPECT_EQ(evth_play_select_ToggleObject(locked), 0u);
    evth_play_select_GetProtectState(&current, &marked, open);
    EXPECT_EQ(current, 0u);
    EXPECT_EQ(marked, 1u);
    evth_play_select_GetProtectState(&current, &marked, locked);
    EXPECT_EQ(current, 1u);
    EXPECT_EQ(marked, 0u);
    fill(evth_play_select_GetListContext(), 98, 1);
    EXPECT_EQ(evth_play_select_ToggleObject(picture(3)), 13u) << "the 101st";
    EXPECT_EQ(evth_play_select_ToggleObject(open), 0u) << "removing is always possible";
}

TEST_F(Selection, PrintOrdersCountCopiesUpToNineThenRemoveAndStopAbove997) {
    ASSERT_EQ(evth_play_select_Start(4), 0);
    uint32_t one = picture(1), raw = picture(2), failed = picture(3, false, 1);
    FileCtrlObjectInfo not_still{};
    not_still.kinds = 0x04;  // a raw file alone
    play_SetObjectInfo(&not_still, raw);
    // The first copy goes in with the picture's DCF name, which needs the card: the
    // picture's entry is put in as the drive's print order would bring it.
    DfmListHeader* dpof = evth_play_select_GetDpofListContext();
    DfmDpofClientJob first{};
    first.quantity = 1;
    ASSERT_EQ(DFM_ListAdd(dpof, 100u << 16 | 1u, &first), DFM_ERR_OK);  // the list's key: folder, file
    uint32_t current = 0, copies = 0;
    evth_play_select_GetDpofState(&current, &copies, one);
    EXPECT_EQ(copies, 1u);
    for (uint32_t n = 2; n <= 9; ++n) {
        ASSERT_EQ(evth_play_select_ToggleObject(one), 0u) << n;
        evth_play_select_GetDpofState(&current, &copies, one);
        EXPECT_EQ(copies, n);
    }
    EXPECT_EQ(evth_play_select_ToggleObject(one), 0u) << "SET at 9 copies";
    evth_play_select_GetDpofState(&current, &copies, one);
    EXPECT_EQ(copies, 0u) << "removes it";
    EXPECT_EQ(evth_play_select_ToggleObject(raw), 16u);
    EXPECT_EQ(evth_play_select_ToggleObject(failed), 18u);
    EXPECT_EQ(evth_play_select_GetErrDlgId(16), 1291u);
    for (uint32_t i = 0; i < 998; ++i) {
        DfmDpofClientJob job{};
        job.quantity = 1;
        ASSERT_EQ(DFM_ListAdd(dpof, (200u + i / 999u) << 16 | (1u + i % 999u), &job), DFM_ERR_OK) << i;
    }
    EXPECT_EQ(evth_play_select_ToggleObject(one), 13u) << "above 997 images";
}

// Printing the marked pictures hands the print control each of them in the list's order with
// its folder and file numbers; a second start while the job is held is refused.
TEST_F(Selection, DirectPrintHandsThePrintControlTheMarkedPicturesInOrder) {
    ASSERT_EQ(evth_play_select_Start(23), 0);
    for (uint16_t n : {3, 1, 2}) ASSERT_EQ(evth_play_select_ToggleObject(picture(n)), 0u) << n;
    ASSERT_EQ(evth_play_select_StartPrint(), 0);
    ASSERT_EQ(PB_PRINT_JobCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        PbPrintJobEntry e{};
        ASSERT_TRUE(PB_PRINT_JobEntry(i, &e)) << i;
        EXPECT_EQ(e.entry.folder, 100u) << i;
        EXPECT_EQ(e.entry.file, i + 1) << "in the list's order";
        EXPECT_EQ(e.entry.flags, 0x01u) << i;
        EXPECT_EQ(std::strlen(e.date), 19u) << "the capture date's 19 characters";
    }
    PbPrintJobEntry past{};
    EXPECT_FALSE(PB_PRINT_JobEntry(3, &past));
    EXPECT_EQ(evth_play_select_StartPrint(), 2) << "a job is held";
    PB_PRINT_EndJob();
    EXPECT_EQ(PB_PRINT_JobCount(), 0u);
    PbPrintStartReq empty{nullptr, nullptr, 1};
    EXPECT_EQ(PB_PRINT_Start(&empty), 1);
    EXPECT_EQ(PB_PRINT_Start(nullptr), 1);
}

TEST_F(Selection, ConfirmingWithNothingMarkedGivesItsDialogAndTheResultsTheirKinds) {
    ASSERT_EQ(evth_play_select_Start(3), 0);
    EXPECT_EQ(evth_play_select_ConfirmStill(nullptr), 1) << "posted nothing without a dispatch record";
    EXPECT_EQ(evth_play_select_GetDlgId(), 1283u);
    EXPECT_EQ(play_GetDlgOpenKey(), 3101u) << "closed by MENU";
    ASSERT_EQ(evth_play_select_ToggleObject(picture(1)), 0u);
    evth_play_select_ConfirmStill(nullptr);
    EXPECT_EQ(evth_play_select_GetDlgId(), 1282u);
    struct Row {
        uint32_t result, kind;
        uint16_t dialog;
    };
    const Row rows[] = {{0, 0, 4096},         {19, 0, 4096},      {12, 7, 1292},   {13, 15, 1287},
                        {14, 4, 2819},        {0x2000000a, 4, 2819}, {18, 13, 1290}, {0x10000005, 5, 256},
                        {0x20000008, 6, 279}, {17, 11, 4096},     {99, 2, 4096}};
    for (const Row& r : rows) {
        EXPECT_EQ(evth_play_select_ResultToKind(r.result), r.kind) << r.result;
        EXPECT_EQ(evth_play_select_GetErrDlgId(r.kind), r.dialog) << r.result;
    }
    EXPECT_EQ(evth_play_select_ProgressFin(13), 15u);
    EXPECT_EQ(evth_play_select_GetDlgId(), 1287u) << "the certification dialog is left pending";
}

// The panorama scroll's rules: the end kind's precedence, the scroll picture and the run's start
// offset, the position mark and the change each end kind asks for.
TEST(PanoramaRules, TheEndKindKeepsPowerOffThenUsbThenTheRepair) {
    struct Case {
        std::array<uint32_t, 3> sets;
        uint32_t kind;
    };
    const Case cases[] = {
        {{10, 12, 1}, 12}, {{12, 10, 1}, 12}, {{10, 8, 5}, 10}, {{8, 10, 5}, 10},
        {{8, 5, 2}, 8},    {{5, 2, 3}, 3},    {{12, 0, 5}, 5},  {{1, 14, 0}, 0},
    };
    for (const Case& c : cases) {
        play_pano_SetEndKind(0);
        for (uint32_t k : c.sets) play_pano_SetEndKind(k);
        EXPECT_EQ(play_pano_GetEndKind(), c.kind) << c.sets[0] << " " << c.sets[1] << " " << c.sets[2];
    }
    play_pano_SetEndKind(0);
}

TEST(PanoramaRules, TheScrollPictureAndTheStartOffsetFollowTheDirection) {
    struct Case {
        uint32_t direction, size_class, a, b, kind;
        PlayPanoSize exif;
        int32_t result;
        uint16_t width, height;
        uint32_t length;
        PlayPanoPos first, second;
    };
    const Case cases[] = {
        // A horizontal panorama of 4912 x 1080: the picture as decoded, the run 2992 from the end.
        {0, 1, 4912, 1080, 0, {}, 0, 4912, 1080, 2992, {0, 0}, {2992, 0}},
        {1, 1, 4912, 1080, 0, {}, 0, 4912, 1080, 2992, {2992, 0}, {0, 0}},
        // Raised to a multiple of 4 (kinds 0, 1, 3) or of 16 on both sides (kinds 6, 8).
        {0, 3, 4910, 1080, 3, {}, 0, 4912, 1080, 2992, {0, 0}, {2992, 0}},
        {0, 3, 4900, 1080, 6, {}, 0, 4912, 1088, 2992, {0, 0}, {2992, 0}},
        // Vertical: the window's width, the height from the sizes' ratio.
        {2, 2, 4912, 1920, 0, {}, 0, 1920, 4912, 3832, {0, 3832}, {0, 0}},
        {3, 4, 4912, 1920, 0, {}, 0, 1920, 4912, 3832, {0, 0}, {0, 3832}},
        // No size class: the Exif size stands.
        {0, 0, 0, 0, 0, {6000, 1080}, 0, 6000, 1080, 4080, {0, 0}, {4080, 0}},
        // Not scrollable: class 2 shot sideways, a size of 0 (no division by it), no size at all.
        {0, 2, 4912, 1080, 0, {}, 1, 0, 0, 0, {}, {}},
        {1, 1, 4912, 0, 0, {}, 1, 0, 0, 0, {}, {}},
        {2, 1, 0, 1080, 0, {}, 1, 0, 0, 0, {}, {}},
        {0, 0, 0, 0, 0, {}, 1, 0, 0, 0, {}, {}},
        {0, 1, 65535, 1, 0, {}, 1, 0, 0, 0, {}, {}},
    };
    for (const Case& c : cases) {
        PlayPanoSize size;
        ASSERT_EQ(play_pano_ScrollSize(c.direction, c.size_class, c.a, c.b, c.kind, c.exif, &size), c.result)
            << c.direction << " " << c.size_class << " " << c.a << " " << c.b;
        if (c.result != 0) continue;
        EXPECT_EQ(size.width, c.width) << c.a;
        EXPECT_EQ(size.height, c.height) << c.a;
        PlayPanoPos pos[2];
        EXPECT_EQ(play_pano_StartPositions(c.direction, size, pos), c.length) << c.direction;
        EXPECT_EQ(pos[0].x, c.first.x);
        EXPECT_EQ(pos[0].y, c.first.y);
        EXPECT_EQ(pos[1].x, c.second.x);
        EXPECT_EQ(pos[1].y, c.second.y);
    }
}

TEST(PanoramaRules, ThePositionMarkStaysOnItsTrackAndEachEndKindItsChange) {
    EXPECT_EQ(view_PanoPercent(0, 2992), 0u);
    EXPECT_EQ(view_PanoPercent(1496, 2992), 50u);
    EXPECT_EQ(view_PanoPercent(2992, 2992), 100u);
    EXPECT_EQ(view_PanoPercent(60000, 2992), 100u) << "a report past the end";
    EXPECT_EQ(view_PanoPercent(100, 0), 0u) << "no length";
    EXPECT_EQ(view_PanoMarkPlace(0, 500, 20, 69), 69);
    EXPECT_EQ(view_PanoMarkPlace(100, 500, 20, 69), 549);
    EXPECT_EQ(view_PanoMarkPlace(250, 500, 20, 69), 549) << "clamped to the track";
    EXPECT_EQ(view_PanoMarkPlace(50, 10, 20, 93), 93) << "a mark wider than its track";
    const std::array<std::array<uint32_t, 2>, 15> codes = {{{0, 14}, {1, 16}, {2, 15}, {3, 17}, {4, 19}, {5, 12},
                                                            {6, 1}, {7, 6}, {8, 38}, {9, 25}, {10, 21}, {11, 14},
                                                            {12, 23}, {13, 10}, {99, 14}}};
    for (const auto& c : codes) EXPECT_EQ(play_pano_ChangeCode(c[0]), c[1]) << c[0];
    EXPECT_EQ(play_pano_ChangeCode(PLAY_PANO_END_3D), 0u);
}

// The panorama queries of the current picture: its kind among the body's four panorama sizes
// (read from the backup store at each call), the direction it scrolls in and its decode sizes
// (the long side first), all from its Exif size; a picture of another size, or without Exif
// information, is none. The scroll record is the current object's only.
class PanoramaQueries : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("play-panorama");
        ASSERT_EQ(Bkup_init(), 0);
        ASSERT_EQ(Bkup_start(), 0);
    }
    void TearDown() override {
        play_SetImageExifInfo(0, nullptr);
        Bkup_stop();
    }
    static void picture(uint32_t object, uint16_t width, uint16_t height) {
        STL_ParseData parse{};
        parse.ok_flg = STL_OK_EXIF;
        parse.pri_img.width = width;
        parse.pri_img.height = height;
        play_SetImageExifInfo(object, &parse);
        play_SetCurObject(object);
    }
};

TEST_F(PanoramaQueries, ThePanoramaKindComesFromTheBodysSizesAndTheExifSize) {
    constexpr uint32_t kObject = 0x04190001;
    const std::array<std::array<uint32_t, 2>, 4> sizes = {{{4912, 1080}, {3424, 1920}, {1080, 4912}, {8192, 1856}}};
    const uint32_t items[4][2] = {{0x110e800, 0x110ea00}, {0x110ec00, 0x110ee00}, {0x110f000, 0x110f200}, {0x110f400, 0x110f600}};
    for (uint32_t k = 0; k < 4; ++k) {
        ASSERT_EQ(CMN_BkupWrite(items[k][0], sizes[k][0]), 0);
        ASSERT_EQ(CMN_BkupWrite(items[k][1], sizes[k][1]), 0);
    }
    struct Case {
        uint16_t width, height;
        uint32_t kind, direction, a, b;
    };
    const Case cases[] = {
        {4912, 1080, 1, 0, 4912, 1080}, {3424, 1920, 2, 0, 3424, 1920}, {1080, 4912, 3, 3, 4912, 1080},
        {8192, 1856, 4, 0, 8192, 1856}, {4912, 1088, 0, 0, 4912, 1088}, {1080, 1080, 0, 0, 1080, 1080},
    };
    for (const Case& c : cases) {
        picture(kObject, c.width, c.height);
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(play_GetPanoramaSizeClass(), c.kind);
        EXPECT_EQ(play_IsPanoramaSizeByBackup(play_GetImageExifInfo(kObject)), c.kind != 0 ? 1 : 0);
        EXPECT_EQ(play_GetScrollDirection(kObject), c.direction);
        PlayDecodeInfo info{};
        ASSERT_EQ(play_GetDecodeInfo(kObject, &info), 0);
        EXPECT_EQ(info.kind, 0u);
        EXPECT_EQ(info.a, c.a);
        EXPECT_EQ(info.b, c.b);
        EXPECT_EQ(play_GetPanoramaFitClass(), 4u) << "no fitted sizes";
    }
    // A size changed in the store counts from the next call.
    picture(kObject, 4912, 1080);
    ASSERT_EQ(CMN_BkupWrite(0x110e800, 6000), 0);
    EXPECT_EQ(play_GetPanoramaSizeClass(), 0u);
    // Without Exif information: no panorama, no decode sizes.
    play_SetImageExifInfo(0, nullptr);
    EXPECT_EQ(play_GetPanoramaSizeClass(), 0u);
    EXPECT_EQ(play_IsPanoramaSizeByBackup(nullptr), 2);
    PlayDecodeInfo none{};
    EXPECT_EQ(play_GetDecodeInfo(kObject, &none), 1);
    EXPECT_EQ(play_GetDecodeInfo(kObject, nullptr), 1);
    EXPECT_EQ(play_GetScrollDirection(kObject), 0u);
}

TEST_F(PanoramaQueries, TheScrollRecordIsTheCurrentPicturesOnly) {
    play_SetCurObject(0x04190001);
    play_SetScrollPos(1, 2992);
    play_SetScrollPos(2, 640);
    play_SetScrollPos(3, 70000);  // held in 16 bits, at their top
    play_SetScrollPos(4, 1);      // no such item
    EXPECT_EQ(play_GetScrollPos(1), 2992u);
    EXPECT_EQ(play_GetScrollPos(2), 640u);
    EXPECT_EQ(play_GetScrollPos(3), 0xFFFFu);
    EXPECT_EQ(play_GetScrollPos(4), 0u);
    play_SetCurObject(0x04190002);
    EXPECT_EQ(play_GetScrollPos(1), 0u) << "another picture has none";
    play_SetScrollPos(2, 10);
    EXPECT_EQ(play_GetScrollPos(1), 0u) << "its own record, begun afresh";
    EXPECT_EQ(play_GetScrollPos(2), 10u);
}

}  // namespace play_model_test

namespace play_model_test {

// The page's object-number request starts at the cursor's cell back (at the current object with
// the view tab focused); without a file server's answer the model keeps its current object.
TEST_F(IndexModel, ThePagesRequestStartsAtTheCursorAndACurrentObjectFailureKeepsTheObject) {
    struct Case {
        int8_t cell;
        uint8_t tab;
        int32_t start;
    } const cases[] = {{0, 0, 0}, {4, 0, -4}, {4, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.cell));
        at(1, c.cell, 6);
        app_PlayModelIdx_GetModel()->tab_focus = c.tab;
        app_PlayModelIdx_ReqObjectNo();
        EXPECT_EQ(app_PlayModelIdx_GetStartOffset(), c.start);
    }
    play_SetCurObject(7);
    EXPECT_EQ(app_SetPlayModelIdx_CurrObjNo(), 1) << "no card: the file server cannot say";
    EXPECT_EQ(play_GetCurObject(), 7u);
}

}  // namespace play_model_test
