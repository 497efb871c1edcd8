// The review of a shot on the application task, without a card: the keys that need one open
// the no-card dialog over the shot, whose end leads on to the single image; the review's time
// ends the dialog too. The playback start's dialog colour state and the histogram's end
// before a change. The scene stand-in hands every posted scene event back; a case enters
// the states the playback scenario answers them with.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "app/core/app/app.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/core/app/tests/app_fixture.h"
#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/extif/extif_ops.h"
#include "app/ui/dlg.h"
#include "app/ui/play/play.h"
#include "app/ui/play/play_family.h"
#include "app/ui/play/play_idx.h"
#include "app/ui/play/play_local.h"
#include "app/ui/play/play_sel.h"
#include "fs/file_ctrl/stl_parse.h"
#include "mprsrv/src/cmn/mprsrv_api.h"

namespace play_arev_test {

constexpr uint32_t kAppTransition = 5503;  // the application's change of screens, to the top
constexpr uint32_t kErrorDialogStart = 8309, kDialogFinish = 8312, kChgStateStart = 8308, kPlayTopStart = 8100;
constexpr uint16_t kNoCardDialog = 261;  // "No memory card." of the playback dialogs

class ReviewDialog : public apptest::AppMachine {
protected:
    void SetUp() override {
        AppMachine::SetUp();
        boot();
        evth_SetListener(evth_PlayListener);
        evth_play_init();
        APP_SetMountType(0);
        app_PlayMng_SetMcrState(PLAY_MCR_AREV);
        APP_DbgEventHistoryClear();
    }
    static std::vector<uint32_t> on(uint32_t event) {
        APP_DbgEventHistoryClear();
        scene({event});
        pump();
        return history();
    }
    static std::vector<uint32_t> entering(uint32_t state) {
        APP_DbgEventHistoryClear();
        enter(state);
        pump();
        return history();
    }
    static bool has(const std::vector<uint32_t>& events, uint32_t event) {
        return std::find(events.begin(), events.end(), event) != events.end();
    }
};

TEST_F(ReviewDialog, TheKeysThatNeedACardOpenTheNoCardDialogAndItsEndOpensTheSingleImage) {
    struct Row {
        uint32_t state;  // the review family's idle state, or the review zoom's
        uint32_t key;
        uint32_t dialog;  // the family's dialog state
    };
    const Row rows[] = {
        {7601, 3111, 7608}, {7601, 3124, 7608}, {7621, 3116, 7628}, {7621, 3706, 7628},
        {7601, 3708, 7608}, {7601, 3766, 7608}, {7661, 3705, 7668}, {7681, 3708, 7688},
        {7661, 3776, 7668},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.key << " in " << r.state);
        play_SetChgStateType(0);
        entering(r.state);
        EXPECT_TRUE(has(on(r.key), kErrorDialogStart)) << "the no-card refusal";
        entering(r.dialog);
        EXPECT_EQ(dlg_GetLastRequestId(), kNoCardDialog);
        EXPECT_EQ(app_PlayMng_GetCurState(), r.dialog);
        EXPECT_TRUE(has(on(QVT_KEY_SET), kDialogFinish));
        // The review's own dialogs lead on to the single image, the zoom's back to the zoom.
        EXPECT_EQ(play_GetChgStateType(), r.dialog == 7668 || r.dialog == 7688 ? 0u : 14u);
    }
    // With a card the same keys turn the review into playback at once.
    APP_SetMountType(1);
    entering(7601);
    EXPECT_FALSE(has(on(3111), kErrorDialogStart));
    EXPECT_EQ(play_GetChgStateType(), 15u) << "the index";
}

TEST_F(ReviewDialog, TheDialogsOtherKeysCloseItAndDoWhatTheyDoInTheReview) {
    struct Row {
        uint32_t key;
        uint32_t change;
    };
    const Row rows[] = {{QVT_KEY_MENU, 12}, {QVT_KEY_PLAY, 14}, {3051, 1}, {3302, 23}, {3451, 4}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        play_SetChgStateType(0);
        entering(7608);
        std::vector<uint32_t> after = on(r.key);
        EXPECT_TRUE(has(after, kChgStateStart));
        EXPECT_FALSE(has(after, kDialogFinish));
        EXPECT_EQ(play_GetChgStateType(), r.change);
    }
}

// The single image's confirm dialog (its three families) ends on its yes with the picture
// drawn again where the dialog was, and no move is left for the file step that follows.
TEST_F(ReviewDialog, TheSingleImagesConfirmDialogEndsWithThePictureDrawnAgain) {
    for (uint32_t state : {7410u, 7430u, 7450u}) {
        SCOPED_TRACE(state);
        app_PlayMng_SetMcrState(PLAY_MCR_ONE);
        entering(state);
        play_SetOneFrameMove(1);
        EXPECT_TRUE(has(on(QVT_DLG_YES), QVT_REDRAW_START));
    }
    play_SetOneFrameMove(0);
}

// The plane's second black covers the output's whole picture (the video outputs' 720 lines
// wide pictures too); the first black keeps the drawing size of the output.
TEST_F(ReviewDialog, TheSecondBlackFillsTheWholePictureOfTheOutput) {
    ASSERT_NE(EXTIF_DRAW_GetCacheHeader(), nullptr);
    struct Row {
        uint8_t kind;
        uint16_t first[2], whole[2];
    };
    const Row rows[] = {
        {0, {640, 480}, {640, 480}},   {1, {640, 480}, {720, 576}},   {2, {1920, 1080}, {1920, 1080}},
        {3, {640, 480}, {720, 480}},   {4, {1920, 1080}, {1920, 1080}},
    };
    // The destination rectangle the fill's record carries: {full width, full height, x, y,
    // width, height}, 16 bits each.
    auto filled = [](uint32_t type) {
        play_PaintYuv(type);
        uint16_t r[6];
        std::memcpy(r, static_cast<const uint8_t*>(EXTIF_DRAW_GetCacheHeader()) + 776, sizeof r);
        return std::array<uint16_t, 4>{r[0], r[1], r[4], r[5]};
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.kind));
        APP_SetOutputSignalType(r.kind);
        uint16_t w = 7, h = 7;
        EXPECT_EQ(play_GetOutputSizeFull(&w, &h), r.kind);
        EXPECT_EQ(w, r.whole[0]);
        EXPECT_EQ(h, r.whole[1]);
        const std::array<uint16_t, 4> first{r.first[0], r.first[1], r.first[0], r.first[1]};
        const std::array<uint16_t, 4> whole{r.whole[0], r.whole[1], r.whole[0], r.whole[1]};
        EXPECT_EQ(filled(0), first);
        EXPECT_EQ(filled(2), first);
        EXPECT_EQ(filled(1), whole);
        EXPECT_EQ(filled(3), whole);
    }
    APP_SetOutputSignalType(5);
    uint16_t w = 7, h = 7;
    EXPECT_EQ(play_GetOutputSizeFull(&w, &h), 5u);
    EXPECT_EQ(w, 7u) << "another kind leaves the size alone";
    EXPECT_EQ(h, 7u);
    APP_SetOutputSignalType(0);
}

TEST_F(ReviewDialog, TheReviewsTimeEndsTheDialogInShooting) {
    APP_SetMountType(1);
    // The review's top, its steps, then the idle state starts the review's time.
    uint8_t one_second = 128;
    ASSERT_EQ(evth_Stg_SetValue(140, one_second), 0);
    entering(7250);
    entering(7601);
    APP_SetMountType(0);
    EXPECT_TRUE(has(on(3111), kErrorDialogStart));
    entering(7608);
    play_SetChgStateType(0);
    APP_DbgEventHistoryClear();
    apptest::settle(1200);
    pump();
    EXPECT_TRUE(saw(kChgStateStart)) << "the review's timeout in the dialog";
    EXPECT_EQ(play_GetChgStateType(), 1u) << "back to shooting";
}

// The eye sensor returns to shooting while the review's time runs, in the idle state at once
// and from the draw step after it; not with the live view's finder, nor when the eye start only
// switches the finder off and focuses.
TEST_F(ReviewDialog, TheEyeSensorReturnsToShootingWhileTheReviewRuns) {
    struct Row {
        uint8_t lv_ovf, auto_off, eye_af;
        bool returns;
    };
    const Row rows[] = {{0, 0, 0, true}, {32, 0, 0, false}, {0, 1, 1, false}, {0, 1, 0, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << int(r.lv_ovf) << " " << int(r.auto_off) << " " << int(r.eye_af));
        ASSERT_EQ(evth_Stg_SetValue(185, r.lv_ovf), 0);
        ASSERT_EQ(evth_Stg_SetValue(141, r.auto_off), 0);
        ASSERT_EQ(evth_Stg_SetValue(123, r.eye_af), 0);
        entering(7250);
        entering(7601);  // the review's time starts
        play_SetChgStateType(0);
        EXPECT_EQ(has(on(4071), kChgStateStart), r.returns);
        EXPECT_EQ(play_GetChgStateType(), r.returns ? 1u : 0u);
        entering(7250);
        entering(7601);
        entering(7603);
        EXPECT_EQ(has(on(4071), 8307), r.returns) << "the draw step waits";
        if (r.returns) {
            entering(7605);
            EXPECT_TRUE(has(on(QVT_DRAW_FINISH), kChgStateStart)) << "the change after the drawing";
            EXPECT_EQ(play_GetChgStateType(), 1u);
        }
    }
    evth_Stg_SetValue(185, 0);
    evth_Stg_SetValue(141, 0);
    evth_Stg_SetValue(123, 0);
}

// With a card the display keys (the camera's up and display keys, held or pressed, and the
// remote's display key) turn the review into the single image, and the review's time no
// longer takes the camera back to shooting once it runs out.
TEST_F(ReviewDialog, TheDisplayKeysOfTheCameraAndTheRemoteEndTheReviewInTheSingleImage) {
    APP_SetMountType(1);
    uint8_t one_second = 128;
    ASSERT_EQ(evth_Stg_SetValue(140, one_second), 0);
    for (uint32_t key : {QVT_KEY_UP_ON, QVT_KEY_UP_REP, QVT_KEY_DISP, 3703u}) {
        SCOPED_TRACE(key);
        entering(7250);
        entering(7601);  // the review's time starts
        play_SetChgStateType(0);
        EXPECT_TRUE(has(on(key), kChgStateStart));
        EXPECT_EQ(play_GetChgStateType(), 14u) << "the single image";
        play_SetChgStateType(0);
        APP_DbgEventHistoryClear();
        apptest::settle(1200);
        pump();
        EXPECT_FALSE(saw(kChgStateStart)) << "the review's time is over with the review";
    }
}

TEST_F(ReviewDialog, TheHistogramsEndLeadsToTheChange) {
    EXPECT_TRUE(has(entering(7648), kChgStateStart));
    EXPECT_EQ(app_PlayMng_GetCurState(), 7648u);
    EXPECT_TRUE(has(on(QVT_DRAW_FINISH), kChgStateStart)) << "a drawing that ends late";
}

TEST_F(ReviewDialog, ThePlaybackStartTakesTheMenusColourSchemeThenOpensTheTop) {
    struct Row {
        uint8_t colour;
        const char* scheme;
    };
    const Row rows[] = {{1, "_qvroot.play_dialog_black"}, {3, "_qvroot.play_dialog_blue"}, {5, "_qvroot.play_dialog_blue"},
                        {4, "_qvroot.play_dialog_pink"},  {0, "_qvroot.play_dialog_white"}, {2, "_qvroot.play_dialog_white"}};
    for (const Row& r : rows) EXPECT_STREQ(play_DialogScheme(r.colour), r.scheme) << int(r.colour);
    APP_SetMenuColor(4);
    EXPECT_TRUE(has(entering(7116), kPlayTopStart));
}

// The review's delete key asks the single image for the shot's delete on its arrival; the down
// keys open the index while the media selection's item is not shown (without the external
// output's capability).
TEST_F(ReviewDialog, TheDeleteKeyLeavesItsSubModeForTheSingleImage) {
    APP_SetMountType(1);
    struct Row {
        uint32_t key;
        uint32_t change, sub_mode;
    };
    const Row rows[] = {{QVT_KEY_DEL, 14, 2}, {QVT_KEY_DOWN_ON, 15, 0}, {3126, 15, 0}, {3755, 15, 0}, {3756, 15, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        ASSERT_EQ(app_PlayMng_SetSubMode(0), 0);
        play_SetChgStateType(0);
        entering(7601);
        EXPECT_TRUE(has(on(r.key), kChgStateStart));
        EXPECT_EQ(play_GetChgStateType(), r.change);
        EXPECT_EQ(app_PlayMng_GetSubMode(), r.sub_mode);
    }
    ASSERT_EQ(app_PlayMng_SetSubMode(7), 0);
    EXPECT_EQ(app_PlayMng_SetSubMode(9), 1);
    EXPECT_EQ(app_PlayMng_GetSubMode(), 7u) << "a refused sub-mode keeps the one held";
    app_PlayMng_SetSubMode(0);
}

// The single image reached by the review's delete key (sub-modes 1 and 2) on the panel draws
// nothing again: the review's picture is there. Its draw step goes on to the idle state at
// once; the histogram page only runs the view's step that switches the histogram's YUV mode
// on, whose end (the drawing's finish) leads to the idle state. Reached any other way, the
// draw step asks for the picture's decode and waits for it.
TEST_F(ReviewDialog, TheSingleImageReachedByTheReviewsDeleteKeyDrawsNothingAgain) {
    struct Row {
        uint32_t top, draw, sub_mode;
        bool idle, view_finished;
    };
    const Row rows[] = {{7202, 7423, 2, true, false}, {7203, 7403, 1, true, false}, {7204, 7443, 2, true, true},
                        {7202, 7423, 0, false, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.draw);
        SCOPED_TRACE(r.sub_mode);
        app_PlayMng_SetMcrState(PLAY_MCR_ONE);
        entering(r.top);
        ASSERT_EQ(app_PlayMng_SetSubMode(r.sub_mode), 0);
        const std::vector<uint32_t> events = entering(r.draw);
        EXPECT_EQ(has(events, QVT_IDLE_START), r.idle);
        EXPECT_EQ(has(events, QVT_DRAW_FINISH), r.view_finished);
        app_PlayMng_SetSubMode(0);
        play_ViewCancelRequest(PLAY_VIEW_ONE);
        pump();
    }
}

// The index's file step on a mounted card that the file server cannot read leaves the card's
// error dialog (change 25) pending for the wait state; the application ending first leaves it
// undone. The playback's next start begins with no change pending: the single image's
// histogram page reached by the review's delete key then ends its YUV step in the idle state,
// not in the wait for the earlier start's change.
TEST_F(ReviewDialog, AChangeLeftWaitingBeforeTheStartIsNotTheNextStarts) {
    APP_SetMountType(1);
    app_PlayMng_SetMcrState(PLAY_MCR_IDX);
    entering(7211);
    entering(7462);
    ASSERT_EQ(play_FamPending()->type, 25u) << "the card's error dialog waits";
    evth_play_init();
    EXPECT_EQ(play_FamPending()->type, 0u);
    APP_SetMountType(0);
    app_PlayMng_SetMcrState(PLAY_MCR_ONE);
    entering(7204);
    ASSERT_EQ(app_PlayMng_SetSubMode(2), 0);
    const std::vector<uint32_t> events = entering(7443);
    EXPECT_TRUE(has(events, QVT_IDLE_START));
    EXPECT_FALSE(has(events, QVT_WAIT_FINISH));
    app_PlayMng_SetSubMode(0);
    play_ViewCancelRequest(PLAY_VIEW_ONE);
    pump();
}

// SET on a panorama shot scrolls it from the review (with a card or without); on any other
// shot it magnifies.
TEST_F(ReviewDialog, SetOnAPanoramaOpensItsScroll) {
    constexpr uint32_t kObject = 0x04190001;
    ASSERT_EQ(CMN_BkupWrite(0x110e800, 4912), 0);  // the first panorama size
    ASSERT_EQ(CMN_BkupWrite(0x110ea00, 1080), 0);
    struct Row {
        uint16_t width, height;
        uint8_t mount_type;
        uint32_t change;
    };
    const Row rows[] = {{4912, 1080, 1, 32}, {4912, 1080, 0, 33}, {4000, 3000, 1, 16}, {4000, 3000, 0, 27}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.width << "x" << r.height << " mount " << int(r.mount_type));
        STL_ParseData parse{};
        parse.ok_flg = STL_OK_EXIF;
        parse.pri_img.width = r.width;
        parse.pri_img.height = r.height;
        play_SetImageExifInfo(kObject, &parse);
        play_SetCurObject(kObject);
        APP_SetMountType(r.mount_type);
        play_Set3DScrollFlag(1);
        play_SetChgStateType(0);
        entering(7601);
        EXPECT_TRUE(has(on(QVT_KEY_SET), kChgStateStart));
        EXPECT_EQ(play_GetChgStateType(), r.change);
        if (r.change != 32 && r.change != 33) continue;
        EXPECT_EQ(play_Get3DScrollFlag(), 0u);
        EXPECT_TRUE(has(entering(7604), 8114)) << "the panorama's top";
        EXPECT_EQ(app_PlayMng_GetMcrState(), PLAY_MCR_PANORAMA);
        EXPECT_EQ(play_GetChgStateType(), 0u);
    }
    play_SetImageExifInfo(0, nullptr);
}

// The auto power off in the review zoom's wait state powers off; the review's own wait state
// leaves it to the common table.
TEST_F(ReviewDialog, TheAutoPowerOffInTheReviewZoomsWaitPowersOff) {
    APP_SetMountType(1);
    for (uint32_t wait : {7665u, 7685u, 7605u}) {
        SCOPED_TRACE(wait);
        entering(wait);
        play_SetChgStateType(0);
        const bool zoom = wait != 7605;
        EXPECT_EQ(has(on(4041), kChgStateStart), zoom);
        EXPECT_EQ(play_GetChgStateType(), zoom ? 23u : 0u);
    }
}

// The playback top in movie play: the delete, print-order and protect entries start their
// selection as in still play, and the display entries set the single image's and the index's
// display types.
class PlaybackTop : public ReviewDialog {
protected:
    void SetUp() override {
        ReviewDialog::SetUp();
        APP_SetMountType(1);
        APP_SetMountState(0);
        ASSERT_EQ(evth_Stg_SetValue(207, 2), 0);
    }
    void TearDown() override {
        evth_play_select_Reset();
        evth_Stg_SetValue(207, 1);
        ReviewDialog::TearDown();
    }
    static std::vector<uint32_t> top(int32_t entry) {
        APP_SetTransInfoPlay(entry);
        return entering(7100);
    }
};

TEST_F(PlaybackTop, TheMovieEntriesSetTheSelectionAndTheDisplayTypes) {
    struct Row {
        int32_t entry;
        uint32_t mode;
    };
    const Row selections[] = {{3, PLAY_SEL_DELETE}, {4, PLAY_SEL_DPOF}, {5, PLAY_SEL_PROTECT}, {2, PLAY_SEL_NONE}};
    for (const Row& r : selections) {
        evth_play_select_Reset();
        EXPECT_TRUE(has(top(r.entry), 8110)) << r.entry;
        EXPECT_EQ(evth_play_select_GetMode(), r.mode) << r.entry;
        EXPECT_EQ(app_PlayMng_GetMcrState(), PLAY_MCR_MOVIE_ONE);
    }
    const uint32_t singles[][2] = {{13, 1}, {14, 17}, {12, 16}};
    for (const auto& r : singles) {
        EXPECT_TRUE(has(top(static_cast<int32_t>(r[0])), 8110)) << r[0];
        EXPECT_EQ(play_GetOnePlayDispType(), r[1]) << r[0];
    }
    const uint32_t indexes[][2] = {{15, 0}, {16, 1}, {19, 4}, {17, 2}, {18, 3}};
    for (const auto& r : indexes) {
        EXPECT_TRUE(has(top(static_cast<int32_t>(r[0])), 8111)) << r[0];
        EXPECT_EQ(app_PlayMng_GetDispState(), r[1]) << r[0];
        EXPECT_EQ(app_PlayMng_GetMcrState(), PLAY_MCR_MOVIE_IDX);
    }
}

// The playback top with a mount dialog up: any entry but the review's opens the playback
// dialog instead of its screen; only the flag 2 of the first card kind counts.
TEST_F(PlaybackTop, AMountDialogTurnsTheEntryIntoThePlaybackDialog) {
    struct Row {
        uint8_t flags, mount_type;
        int32_t entry;
        bool dialog;
    };
    const Row rows[] = {{1, 1, 2, true}, {1, 2, 12, true}, {2, 1, 3, true}, {2, 2, 2, false},
                        {0, 1, 2, false}, {1, 1, 1, false}, {3, 1, 2, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << int(r.flags) << " " << int(r.mount_type) << " " << r.entry);
        evth_play_select_Reset();
        play_SetDlgKind(0);
        APP_SetMountType(r.mount_type);
        APP_SetMountFlags(0xff, 0);
        APP_SetMountFlags(r.flags, 1);
        std::vector<uint32_t> events = top(r.entry);
        EXPECT_EQ(has(events, QVT_PLAY_DIALOG_START), r.dialog);
        EXPECT_EQ(app_PlayMng_GetMcrState() == PLAY_MCR_DLG, r.dialog);
        EXPECT_EQ(play_GetDlgKind(), r.dialog ? 7u : 0u);
        if (r.dialog) { EXPECT_EQ(evth_play_select_GetMode(), PLAY_SEL_NONE) << "the entry ends before its selection"; }
    }
    APP_SetMountFlags(0xff, 0);
}

// Each entry but the review's and the index's return asks the mode task for the display's
// one-touch start, unless the external output is being redrawn already.
TEST_F(PlaybackTop, TheEntryAsksTheModeTaskForTheDisplayUnlessItIsRedrawn) {
    struct Row {
        int32_t entry;
        uint8_t hdmi;
        bool asked;
    };
    const Row rows[] = {{12, APP_HDMI_NORMAL, true}, {25, APP_HDMI_ACTIVE, true}, {2, APP_HDMI_NORMAL, false},
                        {1, APP_HDMI_NORMAL, false}, {12, APP_HDMI_REDRAW, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.entry << " " << int(r.hdmi));
        APP_SetHdmiOutState(r.hdmi);
        size_t before = apptest::mode_requests(0x86000008).size();
        top(r.entry);
        EXPECT_EQ(apptest::mode_requests(0x86000008).size(), before + (r.asked ? 1 : 0));
    }
    APP_SetHdmiOutState(APP_HDMI_NORMAL);
}

// The changes that leave playback answer with their transition's result: without the scene's
// context their change event cannot be posted.
TEST_F(PlaybackTop, AChangeThatLeavesPlaybackAnswersWithItsTransitionsResult) {
    const uint32_t types[] = {6, 7, 8, 9, 10, 11, 12, 13, 21, 34, 36, 38, 1, 23};
    const int32_t params[2] = {static_cast<int32_t>(EVTH_EVENT_STATE_ENTRY), 7405};
    EvthContext ctx{nullptr, nullptr, params, 2, nullptr};
    // Each change switches the file server's read-ahead off; no file server takes the requests.
    auto file_server_drained = [] {
        constexpr int32_t kFileServerMailbox = 2;
        alignas(8) uint8_t buffer[4096];
        while (CMN_RcvMbfTmo(kFileServerMailbox, buffer, 0) >= 0) {
        }
    };
    for (uint32_t type : types) {
        play_SetChgStateType(type);
        file_server_drained();
        EXPECT_EQ(evth_play_cmn_chgStateProc_entry(&ctx), 0) << type;
    }
    QvEngineContext* context = APP_GetCurrentContext();
    APP_SetCurrentContext(nullptr);
    for (uint32_t type : types) {
        play_SetChgStateType(type);
        file_server_drained();
        EXPECT_NE(evth_play_cmn_chgStateProc_entry(&ctx), 0) << type;
        EXPECT_EQ(play_GetChgStateType(), 0u);
    }
    APP_SetCurrentContext(context);
    file_server_drained();
}

// The slideshow's other keys: the front dial and the TV remote's keys step, stop or leave as
// their body keys; a busy step keeps the change for its end; a battery change redraws.
class StillSlideshowKeys : public ReviewDialog {
protected:
    void SetUp() override {
        ReviewDialog::SetUp();
        app_PlayMng_SetMcrState(PLAY_MCR_SSS);
        ASSERT_EQ(evth_Stg_SetValue(150, 2), 0);  // repeat
        entering(7241);
    }
    // The change a key asks for in the idle state (0: none); `posted` is what else it posts.
    uint32_t idle_change(uint32_t key, uint32_t posted = 0) {
        entering(7581);
        play_SetChgStateType(0);
        std::vector<uint32_t> events = on(key);
        if (posted != 0) { EXPECT_TRUE(has(events, posted)) << key; }
        return play_GetChgStateType();
    }
};

TEST_F(StillSlideshowKeys, TheIdleKeysStepStopOrLeave) {
    for (uint32_t key : {3401u, 3771u, 3773u, 3402u, 3772u, 3774u}) EXPECT_EQ(idle_change(key, 8302), 0u) << key;
    const uint32_t rows[][2] = {{3708, 14}, {3767, 14}, {3775, 14}, {3102, 26}, {3703, 26},
                                {3761, 11}, {3762, 11}, {4182, 14}, {3064, 7},  {3451, 4}};
    for (const auto& r : rows) EXPECT_EQ(idle_change(r[0], kChgStateStart), r[1]) << r[0];
    EXPECT_EQ(idle_change(3766), 0u) << "the TV's play key does nothing while the show runs";
    EXPECT_EQ(idle_change(QVT_BATTERY_CHANGE, 8302), 0u) << "the information is redrawn";
    EXPECT_EQ(idle_change(3763, kErrorDialogStart), 0u) << "without a card the content menu is refused";
}

TEST_F(StillSlideshowKeys, ABusyStepKeepsTheChangeForItsEnd) {
    const uint32_t rows[][2] = {{3708, 14}, {3761, 11}, {3763, 15}, {3102, 26}, {4182, 14}, {3751, 23}, {3451, 4}};
    for (const auto& r : rows) {
        entering(7583);
        play_SetChgStateType(0);
        EXPECT_TRUE(has(on(r[0]), 8307)) << r[0];
        EXPECT_EQ(play_GetChgStateType(), 0u) << r[0];
        entering(7586);
        EXPECT_TRUE(has(on(QVT_DRAW_FINISH), kChgStateStart)) << r[0] << ": after the drawing's end";
        EXPECT_EQ(play_GetChgStateType(), r[1]) << r[0];
    }
}

// The television's standby while a picture is shown: no step runs, so the wait state powers
// off when it is entered, and the picture's time no longer runs.
TEST_F(StillSlideshowKeys, TheTelevisionsStandbyInTheIdleStatePowersOffAtOnce) {
    ASSERT_EQ(evth_Stg_SetValue(149, 1), 0);  // one second a picture
    entering(7241);
    entering(7581);
    play_SetChgStateType(0);
    EXPECT_TRUE(has(on(3751), 8307));
    EXPECT_TRUE(has(entering(7586), kChgStateStart)) << "nothing to wait for";
    EXPECT_EQ(play_GetChgStateType(), 23u);
    APP_DbgEventHistoryClear();
    apptest::settle(1200);
    pump();
    EXPECT_FALSE(saw(8317)) << "no fade out after the standby";
}

// The folder jump's idle keys beyond the arrows: the TV remote's content menu opens the index
// on the folder shown (nothing on an empty page); the battery and HDMI events redraw.
class FolderJumpKeys : public ReviewDialog {
protected:
    void SetUp() override {
        ReviewDialog::SetUp();
        *play_FamPending() = PlayPending{0, 0};  // none left by a case before in this process
    }
};

TEST_F(FolderJumpKeys, TheContentMenuOpensTheIndexAndTheRedrawsReadNothing) {
    app_PlayMng_SetMcrState(PLAY_MCR_FJMP);
    entering(7701);
    play_GetInfo()->count = 0;
    play_SetChgStateType(0);
    EXPECT_FALSE(has(on(3763), kChgStateStart)) << "an empty page";
    play_GetInfo()->count = 3;
    EXPECT_TRUE(has(on(3763), kChgStateStart));
    EXPECT_EQ(play_GetChgStateType(), 15u);
    for (uint32_t event : {QVT_BATTERY_CHANGE, 4024u, 4182u}) {
        entering(7701);
        EXPECT_TRUE(has(on(event), QVT_FILE_PROC_START)) << event;
        EXPECT_TRUE(has(entering(7702), QVT_VIEW_PROC_START)) << event << ": drawn without a folder read";
    }
}

// PLAY on the folder jump's error dialog opens the index of the folder shown (change 15) when
// the page lists pictures; while choosing pictures to print it does nothing.
TEST_F(FolderJumpKeys, PlayOnItsErrorDialogOpensTheIndex) {
    APP_SetMountType(1);
    app_PlayMng_SetMcrState(PLAY_MCR_FJMP);
    struct Case {
        uint32_t selection, count, change;
    } const cases[] = {{PLAY_SEL_NONE, 3, 15}, {PLAY_SEL_NONE, 0, 0}, {PLAY_SEL_PRINT, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "selection " << c.selection << ", count " << c.count);
        ASSERT_EQ(evth_play_select_SetMode(c.selection), 0);
        entering(7709);
        play_GetInfo()->count = c.count;
        play_SetChgStateType(0);
        EXPECT_EQ(has(on(QVT_KEY_PLAY), kChgStateStart), c.change != 0);
        EXPECT_EQ(play_GetChgStateType(), c.change);
        evth_play_select_Reset();
    }
}

// Up and down while the folder jump draws a page: the drawing is let finish and the file
// processing then runs for the key, whether the drawing ends in the cancel state or before
// it was entered; an HDMI redraw request waits the same way.
TEST_F(FolderJumpKeys, AMoveWhileAPageIsDrawnWaitsForTheDrawingsEnd) {
    app_PlayMng_SetMcrState(PLAY_MCR_FJMP);
    for (uint32_t key : {QVT_KEY_DOWN_ON, QVT_KEY_UP_REP, 4182u}) {
        SCOPED_TRACE(key);
        entering(7703);
        EXPECT_TRUE(has(on(key), QVT_VIEW_PROC_CANCEL));
        EXPECT_FALSE(has(entering(7704), QVT_FILE_PROC_START)) << "the drawing runs on";
        EXPECT_TRUE(has(on(QVT_DRAW_FINISH), QVT_FILE_PROC_START));
        // The drawing's end before the cancel state.
        entering(7703);
        on(key);
        std::vector<uint32_t> done = on(QVT_DRAW_FINISH);
        EXPECT_FALSE(has(done, QVT_IDLE_START) || has(done, QVT_FILE_PROC_START));
        EXPECT_TRUE(has(entering(7704), QVT_FILE_PROC_START));
    }
}

// The review's grid: with the grid setting on it stands over a still, but not over a panorama
// (its size one of the body's panorama sizes) or a two-picture 3D file, nor outside the review
// or with the setting off.
TEST_F(ReviewDialog, TheGridStandsOverTheReviewsStillsOnly) {
    constexpr uint32_t kObject = 0x04190001;
    constexpr uint16_t kPanoWidth = 4912, kPanoHeight = 1080;
    ASSERT_EQ(CMN_BkupWrite(0x110e800, kPanoWidth), 0);
    ASSERT_EQ(CMN_BkupWrite(0x110ea00, kPanoHeight), 0);
    ASSERT_EQ(evth_Stg_SetValue(144, 16), 0);
    struct Row {
        uint16_t kinds;  // the picture's files: 0x01 JPEG, 0x80 two-picture
        uint16_t width, height;
        uint32_t mcr;
        bool shown;
    } rows[] = {
        {0x01, 3104, 2072, PLAY_MCR_AREV, true},       {0x01, kPanoWidth, kPanoHeight, PLAY_MCR_AREV, false},
        {0x80, 3104, 2072, PLAY_MCR_AREV, false},      {0x01, 3104, 2072, PLAY_MCR_ONE, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.kinds << " " << r.width << " " << r.mcr);
        FileCtrlObjectInfo info{};
        info.fileNo = 1;
        info.folderNo = 100;
        info.kinds = r.kinds;
        play_AllocSlot(kObject);
        play_SetObjectInfo(&info, kObject);
        play_SetCurObject(kObject);
        STL_ParseData parse{};
        parse.ok_flg = STL_OK_EXIF;
        parse.pri_img.width = r.width;
        parse.pri_img.height = r.height;
        play_SetImageExifInfo(kObject, &parse);
        app_PlayMng_SetMcrState(r.mcr);
        EXPECT_EQ(view_IsGridShown(), r.shown);
    }
    app_PlayMng_SetMcrState(PLAY_MCR_AREV);
    ASSERT_EQ(evth_Stg_SetValue(144, 1), 0);
    play_SetImageExifInfo(kObject, nullptr);
    EXPECT_FALSE(view_IsGridShown()) << "the setting off";
}

// The zoom's other keys: the grip's zoom keys and the front dial magnify, the remote's index,
// rotate and histogram keys, the TV remote's play keys and the HDMI requests.
class ZoomKeys : public ReviewDialog {
protected:
    std::vector<uint32_t> idle(uint32_t key) {
        entering(7521);
        play_SetChgStateType(0);
        return on(key);
    }
};

TEST_F(ZoomKeys, TheGripDialAndRemoteKeysOfTheZoom) {
    app_PlayMng_SetMcrState(PLAY_MCR_ZOOM);
    for (uint32_t key : {3611u, 3613u, 3401u}) EXPECT_TRUE(has(idle(key), QVT_VIEW_PROC_START)) << key;
    EXPECT_TRUE(has(idle(3705), kErrorDialogStart)) << "no card";
    EXPECT_TRUE(has(idle(3706), kErrorDialogStart)) << "no card";
    std::vector<uint32_t> del = idle(QVT_KEY_DEL);
    EXPECT_FALSE(has(del, kErrorDialogStart) || has(del, 8311) || has(del, kChgStateStart)) << "no card: nothing to delete";
    EXPECT_TRUE(has(idle(4182), QVT_FILE_PROC_START));
    std::vector<uint32_t> disp = idle(3703);
    EXPECT_FALSE(has(disp, kChgStateStart) || has(disp, QVT_VIEW_PROC_START)) << "the remote's display key is ignored";
    APP_SetMountType(1);
    EXPECT_TRUE(has(idle(3705), kChgStateStart));
    EXPECT_EQ(play_GetChgStateType(), 15u);
    EXPECT_TRUE(has(idle(3704), kChgStateStart));
    EXPECT_EQ(play_GetChgStateType(), 14u) << "the single image with its histogram";
    EXPECT_EQ(play_GetOnePlayDispType(), 17u);
}

// The controls that leave a screen close its dialogs first and then leave; a selection ends
// with them; while choosing pictures to print only USB, the card and the power switch act.
class DialogLeaveKeys : public ReviewDialog {};

TEST_F(DialogLeaveKeys, ADialogClosesThenTheControlLeaves) {
    APP_SetMountType(1);
    app_PlayMng_SetMcrState(PLAY_MCR_IDX);
    const uint32_t rows[][3] = {{7471, 3051, 1}, {7469, 3451, 4}, {7471, 3903, 6}, {7469, 3064, 7}};
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r[1] << " in " << r[0]);
        ASSERT_EQ(evth_play_select_SetMode(PLAY_SEL_DELETE), 0);
        entering(r[0]);
        play_SetChgStateType(0);
        EXPECT_TRUE(has(on(r[1]), kChgStateStart));
        EXPECT_EQ(play_GetChgStateType(), r[2]);
        EXPECT_EQ(evth_play_select_GetMode(), PLAY_SEL_NONE) << "the selection ends";
    }
    ASSERT_EQ(evth_play_select_SetMode(PLAY_SEL_PRINT), 0);
    entering(7471);
    play_SetChgStateType(0);
    EXPECT_FALSE(has(on(3051), kChgStateStart)) << "the shutter while choosing prints";
    EXPECT_TRUE(has(on(QVT_USB_IN), kChgStateStart));
    EXPECT_EQ(play_GetChgStateType(), 21u);
    evth_play_select_Reset();
}

// While choosing pictures to print the delete key of the index and of the single image confirms
// the choice, as it does in the other selections: it never opens the delete of the picture.
class PrintSelectionKeys : public ReviewDialog {};

TEST_F(PrintSelectionKeys, TheDeleteKeyConfirmsTheChoiceAndDeletesNothing) {
    APP_SetMountType(1);
    struct Row {
        uint32_t play;
        uint32_t idle;
    };
    for (const Row& r : {Row{PLAY_MCR_IDX, 7461}, Row{PLAY_MCR_ONE, 7401}}) {
        SCOPED_TRACE(r.idle);
        app_PlayMng_SetMcrState(r.play);
        ASSERT_EQ(evth_play_select_SetMode(PLAY_SEL_PRINT), 0);
        if (r.play == PLAY_MCR_IDX) entering(7211);  // the index's model afresh: the cursor on the grid
        entering(r.idle);
        play_SetDeleteDlg(4096);
        evth_play_select_SetDlgId(4096);
        EXPECT_TRUE(has(on(QVT_KEY_DEL), kErrorDialogStart));
        EXPECT_EQ(play_GetDeleteDlg(), 4096u) << "no delete dialog";
        // No current picture on this machine: the print check's card error.
        EXPECT_EQ(evth_play_select_GetDlgId(), 2819u);
        EXPECT_EQ(evth_play_select_GetMode(), PLAY_SEL_PRINT);
        evth_play_select_Reset();
    }
}

// The single image's remote histogram key: from the page without information the histogram
// page (whose top state stands for its display type); nothing on the other pages or while
// selecting.
class OneFrameKeys : public ReviewDialog {};

TEST_F(OneFrameKeys, TheHistogramKeyOpensTheHistogramPageFromThePageWithoutInformation) {
    APP_SetMountType(1);
    app_PlayMng_SetMcrState(PLAY_MCR_ONE);
    struct Row {
        uint32_t type;
        uint32_t selection;
        bool opens;
    };
    for (const Row& r : {Row{1, PLAY_SEL_NONE, true}, Row{16, PLAY_SEL_NONE, false}, Row{17, PLAY_SEL_NONE, false},
                         Row{1, PLAY_SEL_DELETE, false}, Row{1, PLAY_SEL_DPOF, false}}) {
        SCOPED_TRACE(testing::Message() << "type " << r.type << ", selection " << r.selection);
        ASSERT_EQ(evth_play_select_SetMode(r.selection), 0);
        entering(7401);
        play_SetdispTypeOnePlay(r.type);
        play_SetChgStateType(0);
        EXPECT_EQ(has(on(3704), kChgStateStart), r.opens);
        EXPECT_EQ(play_GetChgStateType(), r.opens ? 29u : 0u);
        evth_play_select_Reset();
    }
    play_SetChgStateType(0);
    for (const auto& top : {std::pair<uint32_t, uint32_t>{7204, 17}, {7203, 16}, {7202, 1}}) {
        entering(top.first);
        EXPECT_EQ(play_GetOnePlayDispType(), top.second) << top.first;
    }
}

}  // namespace play_arev_test

namespace play_arev_test {

// The index's zoom key magnifies the picture under the cursor, at once or once the page is
// drawn, and the zoom's play key comes back to the index; the movie index, the view tab and
// a marking selection keep the key quiet, choosing pictures to print does not.
class IndexZoomKey : public ReviewDialog {};

TEST_F(IndexZoomKey, TheZoomOpensOverTheIndexAndGoesBackToIt) {
    APP_SetMountType(1);
    struct Row {
        uint32_t play;
        uint32_t selection;
        uint8_t tab;
        bool opens;
    } rows[] = {
        {PLAY_MCR_IDX, PLAY_SEL_NONE, 0, true},        {PLAY_MCR_IDX, PLAY_SEL_PRINT, 0, true},
        {PLAY_MCR_IDX, PLAY_SEL_NONE, 1, false},       {PLAY_MCR_IDX, PLAY_SEL_DELETE, 0, false},
        {PLAY_MCR_IDX, PLAY_SEL_DPOF, 0, false},       {PLAY_MCR_MOVIE_IDX, PLAY_SEL_NONE, 0, false},
    };
    entering(7211);  // the index's model afresh: the cursor on the grid
    for (uint32_t key : {3061u, 3611u, 3709u}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message() << "key " << key << ", play " << r.play << ", selection " << r.selection
                                            << ", tab " << static_cast<int>(r.tab));
            app_PlayMng_SetMcrState(r.play);
            ASSERT_EQ(evth_play_select_SetMode(r.selection), 0);
            entering(7461);
            app_PlayModelIdx_SetTabFocus(r.tab);
            play_SetChgStateType(0);
            play_SetPlayState(0);
            EXPECT_EQ(has(on(key), kChgStateStart), r.opens);
            EXPECT_EQ(play_GetChgStateType(), r.opens ? 16u : 0u);
            evth_play_select_Reset();
        }
    }
    // While the page is drawn the zoom waits for the drawing.
    app_PlayMng_SetMcrState(PLAY_MCR_IDX);
    app_PlayModelIdx_SetTabFocus(0);
    entering(7463);
    play_SetChgStateType(0);
    EXPECT_TRUE(has(on(QVT_KEY_AEL_ON), QVT_WAIT_FINISH));
    EXPECT_EQ(play_GetChgStateType(), 0u);
    entering(7466);
    on(QVT_DRAW_FINISH);  // the cancelled drawing's end
    EXPECT_EQ(play_GetChgStateType(), 16u);
    // The zoom's play key returns to the index it was opened from.
    app_PlayMng_SetMcrState(PLAY_MCR_ZOOM);
    entering(7521);
    play_SetChgStateType(0);
    EXPECT_TRUE(has(on(QVT_KEY_PLAY), kChgStateStart));
    EXPECT_EQ(play_GetChgStateType(), 15u);
}

// An HDMI request while a key's change waits for the index's drawing to be cancelled changes
// nothing: the change goes on at the cancel's end (the next screen draws for the new output).
TEST_F(IndexZoomKey, AnHdmiRequestWhileAChangeWaitsKeepsTheChange) {
    APP_SetMountType(1);
    entering(7211);
    for (uint32_t hdmi : {4181u, 4182u}) {
        SCOPED_TRACE(hdmi);
        app_PlayMng_SetMcrState(PLAY_MCR_IDX);
        app_PlayModelIdx_SetTabFocus(0);
        ASSERT_EQ(evth_play_select_SetMode(PLAY_SEL_NONE), 0);
        entering(7463);
        play_SetChgStateType(0);
        ASSERT_TRUE(has(on(QVT_KEY_AEL_ON), QVT_WAIT_FINISH));
        entering(7466);
        std::vector<uint32_t> events = on(hdmi);
        EXPECT_FALSE(has(events, QVT_VIEW_PROC_CANCEL)) << "no redraw replaces the waiting change";
        EXPECT_FALSE(has(events, kChgStateStart));
        on(QVT_DRAW_FINISH);  // the cancelled drawing's end
        EXPECT_EQ(play_GetChgStateType(), 16u);
        play_SetChgStateType(0);
    }
}

// An HDMI request while a delete's progress runs, in the index and in the folder jump, leaves
// the progress where it is: the operation's answer still comes to it, and the page is drawn
// again once the operation has ended.
TEST_F(IndexZoomKey, AnHdmiRequestDuringAProgressLeavesTheProgress) {
    APP_SetMountType(1);
    for (uint32_t progress : {7467u, 7487u, 7507u, 7707u}) {
        for (uint32_t hdmi : {4181u, 4182u}) {
            SCOPED_TRACE(testing::Message() << progress << ", " << hdmi);
            entering(progress);
            std::vector<uint32_t> events = on(hdmi);
            EXPECT_FALSE(has(events, QVT_REDRAW_START));
            EXPECT_FALSE(has(events, QVT_FILE_PROC_START));
            EXPECT_FALSE(has(events, kChgStateStart));
        }
    }
    dlg_EraseRequest(1);
    EVNT_STAT_SetAppStatus(32, 0, "play_arev_test", __LINE__);  // the progress's own status bit
}

// An external flash fitted or taken off while a picture is played reaches the screens as the
// recording key (the common table's 3901 marked as the flash's), which leaves playback neither
// from an idle screen nor once a busy one has stopped; the recording key itself leaves.
TEST_F(IndexZoomKey, TheExternalFlashsStatusLeavesPlaybackAsItIs) {
    APP_SetMountType(1);
    entering(7211);
    struct Row {
        uint32_t state;  // the index's idle or its drawing
        uint32_t event;
        uint32_t change;  // 0: none
    } rows[] = {
        {7461, 3851, 0}, {7461, 3855, 0}, {7461, 3901, 1}, {7463, 3853, 0}, {7463, 3901, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "state " << r.state << ", event " << r.event);
        app_PlayMng_SetMcrState(PLAY_MCR_IDX);
        entering(r.state);
        app_PlayModelIdx_SetTabFocus(0);
        play_SetChgStateType(0);
        std::vector<uint32_t> events = on(r.event);
        if (r.state == 7463) {
            EXPECT_EQ(has(events, QVT_WAIT_FINISH), r.change != 0);
            if (r.change != 0) {
                entering(7466);
                on(QVT_DRAW_FINISH);  // the drawing's end
            }
        } else {
            EXPECT_EQ(has(events, kChgStateStart), r.change != 0);
        }
        EXPECT_EQ(play_GetChgStateType(), r.change);
    }
}

// While the capture storage still writes a shot to the card (the recording bit of the
// application's activity word) the index's zoom key gives the recording dialog and no zoom,
// in any index, before its other checks; once the writing is done the zoom opens. The key
// pressed while the page is drawn only waits for the drawing.
TEST_F(IndexZoomKey, TheZoomWaitsForTheCardToBeWritten) {
    APP_SetMountType(1);
    struct Restore {
        ~Restore() {
            EVNT_STAT_SetAppActForRec(1, 0);
            play_SetDeleteDlg(4096);
        }
    } restore;
    entering(7211);
    struct Row {
        uint32_t play;
        uint32_t selection;
        bool writing;
        uint32_t change;  // 0: none
        uint16_t dialog;  // 4096: none
    } rows[] = {
        {PLAY_MCR_IDX, PLAY_SEL_NONE, true, 0, 3586},  {PLAY_MCR_IDX, PLAY_SEL_PRINT, true, 0, 3586},
        {PLAY_MCR_MOVIE_IDX, PLAY_SEL_NONE, true, 0, 3586}, {PLAY_MCR_IDX, PLAY_SEL_NONE, false, 16, 4096},
    };
    for (uint32_t key : {3061u, 3611u, 3709u}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message() << "key " << key << ", play " << r.play << ", selection " << r.selection
                                            << (r.writing ? ", writing" : ""));
            app_PlayMng_SetMcrState(r.play);
            ASSERT_EQ(evth_play_select_SetMode(r.selection), 0);
            entering(7461);
            app_PlayModelIdx_SetTabFocus(0);
            EVNT_STAT_SetAppActForRec(1, r.writing ? 1 : 0);
            play_SetChgStateType(0);
            play_SetDeleteDlg(4096);
            std::vector<uint32_t> events = on(key);
            EXPECT_EQ(play_GetChgStateType(), r.change);
            EXPECT_EQ(has(events, kChgStateStart), r.change != 0);
            EXPECT_EQ(play_GetDeleteDlg(), r.dialog);
            EXPECT_EQ(has(events, kErrorDialogStart), r.dialog != 4096);
            evth_play_select_Reset();
        }
    }
    app_PlayMng_SetMcrState(PLAY_MCR_IDX);
    EVNT_STAT_SetAppActForRec(1, 1);
    entering(7463);
    play_SetChgStateType(0);
    play_SetDeleteDlg(4096);
    EXPECT_TRUE(has(on(QVT_KEY_AEL_ON), QVT_WAIT_FINISH));
    EXPECT_EQ(play_GetDeleteDlg(), 4096);
    entering(7466);
    on(QVT_DRAW_FINISH);
    EXPECT_EQ(play_GetChgStateType(), 16u);
}

}  // namespace play_arev_test

namespace play_arev_test {

// The index's display keys change the display style (the remote's one also while the page is
// drawn) and the remote's histogram key opens the picture with its histogram; on the view tab
// neither acts, and the histogram not over movies.
TEST_F(IndexZoomKey, TheDisplayAndHistogramKeysOfTheIndex) {
    APP_SetMountType(1);
    struct Row {
        uint32_t play;
        uint32_t key;
        uint8_t tab;
        uint32_t change;  // 0: nothing
    } rows[] = {
        {PLAY_MCR_IDX, QVT_KEY_DISP, 0, 26}, {PLAY_MCR_IDX, 3703, 0, 26},       {PLAY_MCR_IDX, QVT_KEY_DISP, 1, 0},
        {PLAY_MCR_MOVIE_IDX, 3703, 0, 26},   {PLAY_MCR_IDX, 3704, 0, 14},       {PLAY_MCR_IDX, 3704, 2, 0},
        {PLAY_MCR_MOVIE_IDX, 3704, 0, 0},
    };
    entering(7211);
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "key " << r.key << ", play " << r.play << ", tab " << static_cast<int>(r.tab));
        app_PlayMng_SetMcrState(r.play);
        entering(7461);
        app_PlayModelIdx_SetTabFocus(r.tab);
        play_SetChgStateType(0);
        play_SetdispTypeOnePlay(1);
        EXPECT_EQ(has(on(r.key), kChgStateStart), r.change != 0);
        EXPECT_EQ(play_GetChgStateType(), r.change);
        if (r.change == 14) { EXPECT_EQ(play_GetOnePlayDispType(), 17u) << "the histogram page"; }
    }
    app_PlayMng_SetMcrState(PLAY_MCR_IDX);
    app_PlayModelIdx_SetTabFocus(0);
    entering(7463);
    play_SetChgStateType(0);
    EXPECT_TRUE(has(on(3703), QVT_WAIT_FINISH));
    entering(7466);
    on(QVT_DRAW_FINISH);
    EXPECT_EQ(play_GetChgStateType(), 26u);
}

}  // namespace play_arev_test

namespace play_arev_test {

// The index's Fn key (and the remote's rotate key) rotates the picture under the cursor and the
// rotation comes back to the index; a write-protected card or a movie gives its dialog instead,
// and on the view tab or while pictures are chosen the key does nothing.
TEST_F(IndexZoomKey, TheFnKeyRotatesThePictureUnderTheCursorOrSaysWhyNot) {
    APP_SetMountType(1);
    struct Row {
        uint32_t play;
        uint32_t media_state;
        uint32_t selection;
        uint8_t tab;
        uint32_t change;  // 0: none
        uint16_t dialog;  // 4096: none
    } rows[] = {
        {PLAY_MCR_IDX, 0x0, PLAY_SEL_NONE, 0, 17, 4096},      {PLAY_MCR_IDX, 0x4, PLAY_SEL_NONE, 0, 0, 272},
        {PLAY_MCR_MOVIE_IDX, 0x0, PLAY_SEL_NONE, 0, 0, 1027}, {PLAY_MCR_IDX, 0x0, PLAY_SEL_NONE, 1, 0, 4096},
        {PLAY_MCR_IDX, 0x0, PLAY_SEL_DELETE, 0, 0, 4096},    {PLAY_MCR_IDX, 0x0, PLAY_SEL_PRINT, 0, 0, 4096},
    };
    entering(7211);
    for (uint32_t key : {QVT_KEY_FUNC, 3706u}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message() << "key " << key << ", play " << r.play << ", card " << r.media_state
                                            << ", selection " << r.selection << ", tab " << static_cast<int>(r.tab));
            app_PlayMng_SetMcrState(r.play);
            ASSERT_EQ(evth_play_select_SetMode(r.selection), 0);
            entering(7461);
            FileCtrlDriveInfo drive{};
            drive.mount = 1;
            drive.status = r.media_state;
            play_SetDriveInfo(&drive);
            app_PlayModelIdx_SetTabFocus(r.tab);
            play_SetChgStateType(0);
            play_SetDeleteDlg(4096);
            std::vector<uint32_t> events = on(key);
            EXPECT_EQ(play_GetChgStateType(), r.change);
            EXPECT_EQ(play_GetDeleteDlg(), r.dialog);
            EXPECT_EQ(has(events, 8310), r.dialog != 4096) << "the certification dialog";
            play_SetDeleteDlg(4096);
            evth_play_select_Reset();
        }
    }
    // The rotation's end goes back to the index.
    app_PlayMng_SetMcrState(PLAY_MCR_IDX);
    entering(7461);
    const FileCtrlDriveInfo usable{};
    play_SetDriveInfo(&usable);
    app_PlayModelIdx_SetTabFocus(0);
    on(QVT_KEY_FUNC);
    ASSERT_EQ(play_GetChgStateType(), 17u);
    EXPECT_EQ(play_GetPlayState(), PLAY_MCR_IDX);
}

}  // namespace play_arev_test

namespace play_arev_test {

// The single image's and the zoom's Fn key open the rotation on a usable card and the card's
// dialog on a write-protected or full one.
TEST_F(IndexZoomKey, TheSingleImageAndZoomFnKeyAskTheCardFirst) {
    APP_SetMountType(1);
    struct Row {
        uint32_t play;
        uint32_t idle;
        uint32_t media_state;
        uint32_t change;
        uint16_t dialog;
    } rows[] = {
        {PLAY_MCR_ONE, 7401, 0x0, 17, 4096},  {PLAY_MCR_ONE, 7401, 0x4, 0, 272},  {PLAY_MCR_ONE, 7401, 0x8, 0, 279},
        {PLAY_MCR_ZOOM, 7521, 0x0, 17, 4096}, {PLAY_MCR_ZOOM, 7521, 0x10, 0, 258},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "screen " << r.idle << ", card " << r.media_state);
        app_PlayMng_SetMcrState(r.play);
        entering(r.idle);
        play_GetInfo()->count = 1;
        FileCtrlDriveInfo drive{};
        drive.mount = 1;
        drive.status = r.media_state;
        play_SetDriveInfo(&drive);
        play_SetChgStateType(0);
        play_SetDeleteDlg(4096);
        std::vector<uint32_t> events = on(QVT_KEY_FUNC);
        EXPECT_EQ(play_GetChgStateType(), r.change);
        EXPECT_EQ(play_GetDeleteDlg(), r.dialog);
        EXPECT_EQ(has(events, 8310), r.dialog != 4096);
        play_SetDeleteDlg(4096);
    }
    const FileCtrlDriveInfo usable{};
    play_SetDriveInfo(&usable);
}

}  // namespace play_arev_test

namespace play_arev_test {

class IndexRedraw : public ReviewDialog {};

// The supply, heat and wireless-card events draw the index's cursor and information again, the
// HDMI requests its whole page; in the draw step the drawing is cancelled first.
TEST_F(IndexRedraw, TheSupplyAndOutputEventsDrawTheIndexAgain) {
    APP_SetMountType(1);
    app_PlayMng_SetMcrState(PLAY_MCR_IDX);
    entering(7211);
    struct Case {
        uint32_t event;
        uint8_t kind;
    } const cases[] = {{3805, IDX_DRAW_CURSOR}, {4165, IDX_DRAW_CURSOR}, {4024, IDX_DRAW_CURSOR},
                       {4181, IDX_DRAW_PAGE},   {4182, IDX_DRAW_PAGE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        const uint8_t other = c.kind == IDX_DRAW_PAGE ? IDX_DRAW_CURSOR : IDX_DRAW_PAGE;
        entering(7461);
        app_PlayModelIdx_SetDrawKind(other);
        EXPECT_TRUE(has(on(c.event), QVT_FILE_PROC_START));
        EXPECT_EQ(app_PlayModelIdx_GetDrawKind(), c.kind);
        entering(7463);
        app_PlayModelIdx_SetDrawKind(other);
        EXPECT_TRUE(has(on(c.event), QVT_VIEW_PROC_CANCEL)) << "in the draw step";
        EXPECT_EQ(app_PlayModelIdx_GetDrawKind(), c.kind);
    }
}

// The TV's remote keys on the index: its menu opens the menu (change 10), its content menu the
// index again (14), in the idle step and while the page is drawn; nothing there while choosing
// pictures to print. A dialog's time out outside the dialogs takes the guide away.
TEST_F(IndexRedraw, TheTvRemotesKeysAndTheGuidesTimeOut) {
    APP_SetMountType(1);
    app_PlayMng_SetMcrState(PLAY_MCR_IDX);
    entering(7211);
    struct Case {
        uint32_t state, event, selection, change;
    } const cases[] = {
        {7461, 3761, PLAY_SEL_NONE, 10}, {7461, 3763, PLAY_SEL_NONE, 14}, {7463, 3762, PLAY_SEL_NONE, 10},
        {7463, 3763, PLAY_SEL_NONE, 14}, {7463, 3761, PLAY_SEL_PRINT, 0}, {7463, 3763, PLAY_SEL_PRINT, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.event << " in " << c.state << ", selection " << c.selection);
        ASSERT_EQ(evth_play_select_SetMode(c.selection), 0);
        entering(c.state);
        play_SetChgStateType(0);
        EXPECT_EQ(has(on(c.event), kChgStateStart), c.change != 0);
        EXPECT_EQ(play_GetChgStateType(), c.change);
        evth_play_select_Reset();
    }
    for (uint32_t state : {7461u, 7462u, 7463u, 7464u}) {
        SCOPED_TRACE(state);
        entering(state);
        dlg_EraseRequest(9);
        on(QVT_DLG_TIMEOUT);
        EXPECT_EQ(dlg_GetLastEraseType(), 1u) << "the guide erased";
    }
}

// The index's dialogs: the certification's end draws the page again; MENU ends the dialog while
// pictures are chosen (or the view tab has the focus), else it opens the menu; PLAY ends a
// selection with the dialog and draws the page again, else it closes the dialog only.
TEST_F(IndexRedraw, TheDialogsKeysOfTheIndex) {
    APP_SetMountType(1);
    app_PlayMng_SetMcrState(PLAY_MCR_IDX);
    entering(7211);
    struct Case {
        uint32_t state, event, selection;
        uint8_t tab;
        uint32_t posted, change;
    } const cases[] = {
        {7470, QVT_DLG_YES, PLAY_SEL_NONE, 0, QVT_REDRAW_START, 0},
        {7470, QVT_DLG_NO, PLAY_SEL_NONE, 0, QVT_REDRAW_START, 0},
        {7471, QVT_KEY_MENU, PLAY_SEL_DELETE, 0, QVT_IDLE_START, 0},
        {7471, QVT_KEY_MENU, PLAY_SEL_NONE, 1, QVT_IDLE_START, 0},
        {7471, QVT_KEY_MENU, PLAY_SEL_NONE, 0, kChgStateStart, 12},
        {7470, QVT_KEY_PLAY, PLAY_SEL_DELETE, 0, QVT_REDRAW_START, 0},
        {7471, QVT_KEY_PLAY, PLAY_SEL_NONE, 0, QVT_IDLE_START, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.event << " in " << c.state << ", selection " << c.selection);
        ASSERT_EQ(evth_play_select_SetMode(c.selection), 0);
        entering(c.state);
        app_PlayModelIdx_SetTabFocus(c.tab);
        play_SetChgStateType(0);
        EXPECT_TRUE(has(on(c.event), c.posted));
        EXPECT_EQ(play_GetChgStateType(), c.change);
        if (c.event == QVT_KEY_PLAY && c.selection != PLAY_SEL_NONE) {
            EXPECT_EQ(evth_play_select_GetMode(), PLAY_SEL_NONE) << "the selection ends with the dialog";
        }
        app_PlayModelIdx_SetTabFocus(0);
        evth_play_select_Reset();
    }
}

// An HDMI request while a dialog of the index or of the folder jump is up closes the dialog and
// draws the whole page again.
TEST_F(IndexRedraw, AnHdmiRequestOverADialogDrawsThePageAgain) {
    APP_SetMountType(1);
    struct Case {
        uint32_t play, state, event;
    } const cases[] = {{PLAY_MCR_IDX, 7469, 4182}, {PLAY_MCR_IDX, 7470, 4181}, {PLAY_MCR_IDX, 7471, 4182},
                       {PLAY_MCR_FJMP, 7709, 4182}, {PLAY_MCR_FJMP, 7710, 4181}, {PLAY_MCR_FJMP, 7711, 4182}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.event << " in " << c.state);
        app_PlayMng_SetMcrState(c.play);
        entering(c.state);
        app_PlayModelIdx_SetDrawKind(IDX_DRAW_CURSOR);
        EXPECT_TRUE(has(on(c.event), QVT_REDRAW_START));
        EXPECT_EQ(app_PlayModelIdx_GetDrawKind(), IDX_DRAW_PAGE);
    }
}

class FnKey : public ReviewDialog {};

// The Fn key opens the rotation (change 17), in a busy step once the step has ended; while
// pictures are chosen for deleting or printing it does nothing.
TEST_F(FnKey, OpensTheRotationUnlessPicturesAreChosen) {
    APP_SetMountType(1);
    app_PlayMng_SetMcrState(PLAY_MCR_ONE);
    const int32_t params[] = {static_cast<int32_t>(QVT_KEY_FUNC)};
    const EvthContext ctx{APP_GetCurrentContext(), nullptr, params, 1, nullptr};
    for (uint32_t selection : {PLAY_SEL_NONE, PLAY_SEL_DELETE, PLAY_SEL_PRINT}) {
        SCOPED_TRACE(selection);
        const bool opens = selection == PLAY_SEL_NONE;
        ASSERT_EQ(evth_play_select_SetMode(selection), 0);
        play_SetChgStateType(0);
        APP_DbgEventHistoryClear();
        EXPECT_EQ(evth_play_cmn_fnKey(&ctx), 0);
        pump();
        EXPECT_EQ(has(history(), kChgStateStart), opens);
        EXPECT_EQ(play_GetChgStateType(), opens ? 17u : 0u);
        PlayPending pending{1, 0};
        APP_DbgEventHistoryClear();
        EXPECT_EQ(evth_play_cmn_fnKey_cancel(&ctx, &pending), 0);
        pump();
        EXPECT_EQ(has(history(), QVT_WAIT_FINISH), opens);
        EXPECT_EQ(pending.wait, opens ? 2u : 1u);
        EXPECT_EQ(pending.type, opens ? 17u : 0u);
        evth_play_select_Reset();
    }
}

class DialogScreenKeys : public ReviewDialog {
protected:
    void SetUp() override {
        ReviewDialog::SetUp();
        APP_SetMountType(1);
    }
    void TearDown() override {
        evth_play_select_Reset();
        play_SetDlgKind(0);
        ReviewDialog::TearDown();
    }
};

// On the playback dialog screen ("No images.", 7804) the shooting controls, the movie key, the
// lens, the setting keys and USB leave through their common handlers and take the dialog with
// them; a change the common handler refuses (a shooting control while choosing pictures to
// print) leaves the dialog up. An HDMI request draws the screen again; on the zoom-not-possible
// dialog (7806) it opens the playback top.
TEST_F(DialogScreenKeys, TheLeavingControlsTakeTheDialogWithThem) {
    struct Case {
        uint32_t state, event, selection, change;
        bool hidden;
    } const cases[] = {
        {7804, 3361, PLAY_SEL_NONE, 2, true},   {7804, 3067, PLAY_SEL_NONE, 3, true},
        {7804, 3455, PLAY_SEL_NONE, 0, true},   {7804, 3903, PLAY_SEL_NONE, 6, true},
        {7804, 3064, PLAY_SEL_NONE, 7, true},   {7804, 3065, PLAY_SEL_NONE, 8, true},
        {7804, 3066, PLAY_SEL_NONE, 9, true},   {7804, 3802, PLAY_SEL_NONE, 22, true},
        {7804, 3361, PLAY_SEL_PRINT, 0, false}, {7804, 3064, PLAY_SEL_PRINT, 0, false},
        {7806, 4182, PLAY_SEL_NONE, 24, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.event << " in " << c.state << ", selection " << c.selection);
        play_SetDlgKind(c.state == 7806 ? 6 : 2);
        ASSERT_EQ(evth_play_select_SetMode(c.selection), 0);
        entering(c.state);
        play_SetChgStateType(0);
        dlg_DrawRequest(1025, 0);
        const uint32_t erased_before = dlg_GetLastEraseType();
        dlg_EraseRequest(9);  // a mark to see whether the dialog's own erase follows
        std::vector<uint32_t> events = on(c.event);
        EXPECT_EQ(dlg_GetLastEraseType() != 9, c.hidden) << "before: " << erased_before;
        if (c.change != 0) {
            EXPECT_EQ(play_GetChgStateType(), c.change);
        }
        if (c.event == 3455) {
            EXPECT_TRUE(has(events, kChgStateStart)) << "the mode dial";
        }
        if (!c.hidden) {
            EXPECT_FALSE(has(events, kChgStateStart));
        }
        evth_play_select_Reset();
    }
    play_SetDlgKind(2);
    entering(7804);
    EXPECT_TRUE(has(on(4182), QVT_PLAY_DIALOG_START)) << "the HDMI request draws the screen again";
    // A printer's error dialog is drawn without blanking the plane, after a redraw with it.
    play_SetDlgKind(9);
    EXPECT_TRUE(has(entering(7812), 4635u)) << "no blanking for the printer's error";
    entering(7807);
    EXPECT_TRUE(has(on(4182), QVT_PLAY_DIALOG_START));
    EXPECT_FALSE(has(entering(7812), 4635u)) << "the redraw blanks the plane";
}

// On the zoom-not-possible dialog (7806) the remote's slideshow key and the TV's play keys take
// the dialog away and enter playback again for the slideshow (entry 27): the transition's
// event goes to the top, and the dialog screen asks for no change of its own after it. The
// slideshow key does nothing while pictures are chosen for printing.
TEST_F(DialogScreenKeys, TheSlideshowKeysOnTheZoomDialogStartTheSlideshow) {
    struct Case {
        uint32_t event, selection;
        bool starts;
    } const cases[] = {
        {QVT_KEY_RMCN_SLIDESHOW, PLAY_SEL_NONE, true}, {3766, PLAY_SEL_NONE, true}, {3776, PLAY_SEL_NONE, true},
        {QVT_KEY_RMCN_SLIDESHOW, PLAY_SEL_PRINT, false}, {3766, PLAY_SEL_PRINT, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.event << ", selection " << c.selection);
        evth_SetListener(evth_PlayListener);
        play_SetDlgKind(6);
        ASSERT_EQ(evth_play_select_SetMode(c.selection), 0);
        entering(7806);
        play_SetChgStateType(0);
        const int32_t entry_before = APP_GetTransInfoPlay();
        dlg_EraseRequest(9);  // a mark to see whether the dialog's own erase follows
        std::vector<uint32_t> events = on(c.event);
        EXPECT_EQ(dlg_GetLastEraseType() != 9, c.starts);
        EXPECT_EQ(APP_GetTransInfoPlay(), c.starts ? 27 : entry_before);
        EXPECT_EQ(has(events, kAppTransition), c.starts);
        EXPECT_FALSE(has(events, kChgStateStart));
        evth_play_select_Reset();
    }
    evth_SetListener(evth_PlayListener);
}

// The invalid-operation guide's screen (7809) ends with its own timer's time-out and opens the
// playback top; the time-out of an older timer is ignored.
TEST_F(DialogScreenKeys, TheInvalidGuidesTimeOutOpensThePlaybackTop) {
    ASSERT_EQ(APP_SetInvalidityDlgTimer(), 0);
    const uint8_t sequence = APP_GetInvalidityDlgTimerSeq();
    for (bool current : {false, true}) {
        SCOPED_TRACE(current);
        entering(7809);
        play_SetChgStateType(0);
        dlg_EraseRequest(9);
        std::memset(APP_CurrentEventData, 0, sizeof APP_CurrentEventData);
        APP_CurrentEventData[0] = static_cast<uint8_t>(current ? sequence : sequence - 1);
        std::vector<uint32_t> events = on(4220);
        EXPECT_EQ(dlg_GetLastEraseType() != 9, current);
        EXPECT_EQ(has(events, kChgStateStart), current);
        EXPECT_EQ(play_GetChgStateType(), current ? 24u : 0u);
    }
    std::memset(APP_CurrentEventData, 0, sizeof APP_CurrentEventData);
    APP_KillInvalidityDlgTimer();
    APP_SetInvalidityType(0);
}

// While the plane is blanked before the dialog (7812) a leaving control waits for the blanking:
// its change is made at the blanking's end in the waiting state (7813), for the kinds a leave
// may cancel; a printer error's dialog stays. An HDMI request then blanks once more.
TEST_F(DialogScreenKeys, WhileBlankingALeaveWaitsForTheBlankingsEnd) {
    struct Case {
        uint32_t kind, event, change;
    } const cases[] = {{2, 3361, 2}, {1, 3903, 6}, {2, 3801, 21}, {2, 3251, 1}, {9, 3361, 0}, {9, 3251, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.event << " kind " << c.kind);
        play_SetDlgKind(c.kind);
        entering(7812);
        play_SetChgStateType(0);
        std::vector<uint32_t> events = on(c.event);
        EXPECT_FALSE(has(events, kChgStateStart));
        EXPECT_EQ(has(events, QVT_WAIT_FINISH), c.change != 0);
        if (c.change == 0) continue;
        entering(7813);
        EXPECT_EQ(play_GetChgStateType(), 0u) << "the blanking has not ended";
        EXPECT_TRUE(has(on(QVT_DRAW_FINISH), kChgStateStart));
        EXPECT_EQ(play_GetChgStateType(), c.change);
    }
    play_SetDlgKind(2);
    entering(7812);
    on(4182);
    EXPECT_FALSE(has(on(QVT_DRAW_FINISH), 4635u)) << "the blanking runs again before the dialog is ready";
    EXPECT_EQ(evth_play_dlg_judgeCancel(), 1);
    play_SetDlgKind(7);
    EXPECT_EQ(evth_play_dlg_judgeCancel(), 0) << "the card error's dialog";
}

class RotationKeys : public ReviewDialog {};

// The rotation's idle state: the dials step as the arrows, the grip's zoom key does nothing,
// the television's play keys start the slideshow, and the supply, heat, wireless-card and HDMI
// events draw the picture again; in the draw step they cancel the drawing first.
TEST_F(RotationKeys, TheDialsStepAndTheSupplyAndOutputEventsRedraw) {
    APP_SetMountType(1);
    app_PlayMng_SetMcrState(PLAY_MCR_ONE);
    for (uint32_t key : {3401u, 3631u, 3402u, 3632u, 3805u, 3806u, 4192u, 4193u, 4024u, 4181u, 4182u}) {
        SCOPED_TRACE(key);
        entering(7561);
        play_SetChgStateType(0);
        std::vector<uint32_t> events = on(key);
        EXPECT_TRUE(has(events, QVT_FILE_PROC_START));
        EXPECT_FALSE(has(events, kChgStateStart));
        if (key == 3401 || key == 3631 || key == 3402 || key == 3632) continue;
        entering(7563);
        EXPECT_TRUE(has(on(key), QVT_VIEW_PROC_CANCEL)) << "in the draw step";
    }
    for (uint32_t key : {3766u, 3776u}) {
        SCOPED_TRACE(key);
        entering(7561);
        play_GetInfo()->count = 1;
        play_SetChgStateType(0);
        EXPECT_TRUE(has(on(key), kChgStateStart));
        EXPECT_EQ(play_GetChgStateType(), 19u) << "the slideshow";
    }
    entering(7561);
    play_SetChgStateType(0);
    std::vector<uint32_t> zoom = on(3611);
    EXPECT_FALSE(has(zoom, kChgStateStart) || has(zoom, QVT_FILE_PROC_START)) << "the grip's zoom key";
    EXPECT_EQ(play_GetChgStateType(), 0u);
}

}  // namespace play_arev_test

namespace play_arev_test {

// The single image's arrows and dials: without a card the no-card dialog, with a card but no
// picture nothing; the remote's display key and the television's keys as in the other idle
// states.
TEST_F(OneFrameKeys, TheArrowsWithoutACardAndTheRemoteAndTelevisionKeys) {
    app_PlayMng_SetMcrState(PLAY_MCR_ONE);
    for (uint32_t key : {QVT_KEY_RIGHT_ON, QVT_KEY_LEFT_ON, QVT_KEY_RIGHT_REP, QVT_KEY_LEFT_REP, 3401u, 3402u, 3631u, 3632u}) {
        SCOPED_TRACE(key);
        APP_SetMountType(0);
        entering(7401);
        EXPECT_TRUE(has(on(key), kErrorDialogStart)) << "no card";
        APP_SetMountType(1);
        entering(7401);
        play_GetInfo()->count = 0;
        std::vector<uint32_t> events = on(key);
        EXPECT_FALSE(has(events, kErrorDialogStart) || has(events, QVT_FILE_PROC_START) || has(events, kChgStateStart))
            << "no picture";
    }
    APP_SetMountType(1);
    struct Row {
        uint32_t key;
        uint32_t change;
    } rows[] = {{3703, 14}, {3766, 19}, {3776, 19}, {3761, 10}, {3762, 10}, {3763, 15}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        entering(7421);
        play_GetInfo()->count = 1;
        play_SetChgStateType(0);
        EXPECT_TRUE(has(on(r.key), kChgStateStart));
        EXPECT_EQ(play_GetChgStateType(), r.change);
    }
    play_SetdispTypeOnePlay(1);
}

}  // namespace play_arev_test

namespace play_arev_test {

// The zoom's Fn key without a card gives the no-card refusal as the remote's rotate key does;
// a mount's start opens the access dialog at once in the idle state and after the running step
// in the file and draw steps; the television's menu keys as in the single image; a DC change
// cancels the drawing as a battery change does.
TEST_F(ZoomKeys, TheFnKeyWithoutACardTheMountAndTheTelevisionKeys) {
    app_PlayMng_SetMcrState(PLAY_MCR_ZOOM);
    EXPECT_TRUE(has(idle(QVT_KEY_FUNC), kErrorDialogStart)) << "no card";
    APP_SetMountType(1);
    for (uint32_t state : {7521u, 7522u, 7523u}) {
        SCOPED_TRACE(state);
        entering(state);
        play_SetChgStateType(0);
        play_SetDlgKind(0);
        *play_FamPending() = PlayPending{0, 0};
        std::vector<uint32_t> events = on(4023);
        EXPECT_EQ(play_GetDlgKind(), 5u) << "the medium is being accessed";
        if (state == 7521) {
            EXPECT_TRUE(has(events, kChgStateStart));
            EXPECT_EQ(play_GetChgStateType(), 25u);
        } else {
            EXPECT_TRUE(has(events, QVT_WAIT_FINISH));
            EXPECT_EQ(play_FamPending()->type, 25u) << "after the step";
        }
        *play_FamPending() = PlayPending{0, 0};
        play_SetDlgKind(0);
    }
    struct Row {
        uint32_t key;
        uint32_t change;
    } rows[] = {{3761, 10}, {3762, 10}, {3763, 15}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        EXPECT_TRUE(has(idle(r.key), kChgStateStart));
        EXPECT_EQ(play_GetChgStateType(), r.change);
    }
    for (uint32_t event : {3805u, 3806u}) {
        entering(7523);
        EXPECT_TRUE(has(on(event), QVT_VIEW_PROC_CANCEL)) << event;
    }
}

}  // namespace play_arev_test

namespace play_arev_test {

// SET in the rotation on a write-protected or full card shows the card's dialog and asks the
// file server for nothing; SET closes the dialog again.
TEST_F(RotationKeys, SetOnACardThatCannotBeWrittenShowsItsDialog) {
    APP_SetMountType(1);
    app_PlayMng_SetMcrState(PLAY_MCR_ONE);
    struct Row {
        uint32_t media_state;
        uint16_t dialog;
    } rows[] = {{0x4, 272}, {0x8, 279}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.media_state);
        entering(7560);
        entering(7561);
        FileCtrlDriveInfo drive{};
        drive.mount = 1;
        drive.status = r.media_state;
        play_SetDriveInfo(&drive);
        std::vector<uint32_t> events = on(QVT_KEY_SET);
        EXPECT_TRUE(has(events, kErrorDialogStart));
        EXPECT_FALSE(has(events, QVT_FILE_PROC_START)) << "no rotation is asked for";
        entering(7567);
        EXPECT_EQ(dlg_GetLastRequestId(), r.dialog);
        EXPECT_TRUE(has(on(QVT_KEY_SET), kDialogFinish));
    }
    const FileCtrlDriveInfo usable{};
    play_SetDriveInfo(&usable);
    entering(7561);
    EXPECT_TRUE(has(on(QVT_KEY_SET), QVT_FILE_PROC_START)) << "a usable card: the rotation's file step";
}

}  // namespace play_arev_test

namespace play_arev_test {

// While the camera still writes its pictures SET and the zoom keys of the single image open the
// recording dialog instead of the zoom; once written they zoom.
TEST_F(OneFrameKeys, SetAndTheZoomKeysWaitForTheRecording) {
    APP_SetMountType(1);
    app_PlayMng_SetMcrState(PLAY_MCR_ONE);
    for (uint32_t key : {QVT_KEY_SET, QVT_KEY_AEL_ON, 3611u, 3709u}) {
        SCOPED_TRACE(key);
        EVNT_STAT_SetAppActForRec(1, 1);
        entering(7421);
        play_GetInfo()->count = 1;
        play_SetChgStateType(0);
        play_SetDeleteDlg(4096);
        std::vector<uint32_t> events = on(key);
        EXPECT_TRUE(has(events, kErrorDialogStart));
        EXPECT_FALSE(has(events, kChgStateStart));
        entering(7429);
        EXPECT_EQ(dlg_GetLastRequestId(), 3586);
        EXPECT_TRUE(has(on(QVT_KEY_SET), QVT_IDLE_START)) << "SET closes it";
        EVNT_STAT_SetAppActForRec(1, 0);
        entering(7421);
        play_GetInfo()->count = 1;
        EXPECT_FALSE(has(on(key), kErrorDialogStart)) << "written: no dialog";
    }
    play_SetDeleteDlg(4096);
}

}  // namespace play_arev_test

namespace play_arev_test {

// The file server's answer of a move in the single image's file step: a card error opens the
// playback dialog of the card's error (kind 7) through the wait state; a result the screen
// knows nothing of draws the picture reached.
TEST_F(OneFrameKeys, ACardErrorUnderTheMoveOpensThePlaybackDialog) {
    APP_SetMountType(1);
    app_PlayMng_SetMcrState(PLAY_MCR_ONE);
    for (uint32_t result : {0x10000006u, 0x1000000Au, 0x20000006u, 0x2000000Au, 14u}) {
        SCOPED_TRACE(result);
        entering(7402);
        play_SetDlgKind(0);
        *play_FamPending() = PlayPending{0, 0};
        APP_DbgEventHistoryClear();
        play_PostFileAnswer(0, result);
        pump();
        EXPECT_TRUE(saw(QVT_WAIT_FINISH));
        EXPECT_EQ(play_GetDlgKind(), 7u);
        EXPECT_EQ(play_FamPending()->type, 25u);
        *play_FamPending() = PlayPending{0, 0};
    }
    entering(7402);
    play_SetDlgKind(0);
    APP_DbgEventHistoryClear();
    play_PostFileAnswer(0, 9);
    pump();
    EXPECT_FALSE(saw(QVT_WAIT_FINISH) && play_GetDlgKind() == 7) << "not a card error";
    *play_FamPending() = PlayPending{0, 0};
    play_SetDlgKind(0);
}

}  // namespace play_arev_test

namespace play_arev_test {

// Without a card the single image's index, down and Fn keys give the no-card refusal and the
// delete key does nothing; while choosing pictures to print the index keys do nothing (the
// delete key there confirms the choice, as PrintSelectionKeys shows).
TEST_F(OneFrameKeys, TheKeysThatNeedACardWithoutOne) {
    app_PlayMng_SetMcrState(PLAY_MCR_ONE);
    APP_SetMountType(0);
    for (uint32_t key : {QVT_KEY_EV_ON, 3621u, 3705u, QVT_KEY_DOWN_ON, QVT_KEY_FUNC, 3706u}) {
        SCOPED_TRACE(key);
        entering(7401);
        play_GetInfo()->count = 1;
        play_SetChgStateType(0);
        std::vector<uint32_t> events = on(key);
        EXPECT_TRUE(has(events, kErrorDialogStart));
        EXPECT_FALSE(has(events, kChgStateStart));
    }
    entering(7401);
    play_GetInfo()->count = 1;
    std::vector<uint32_t> del = on(QVT_KEY_DEL);
    EXPECT_FALSE(has(del, kErrorDialogStart) || has(del, 8310) || has(del, 8311)) << "nothing to delete from";
    APP_SetMountType(1);
    ASSERT_EQ(evth_play_select_SetMode(PLAY_SEL_PRINT), 0);
    for (uint32_t key : {QVT_KEY_EV_ON, 3621u, 3705u}) {
        SCOPED_TRACE(key);
        entering(7401);
        play_SetChgStateType(0);
        EXPECT_FALSE(has(on(key), kChgStateStart)) << "choosing pictures to print";
    }
    evth_play_select_Reset();
}

}  // namespace play_arev_test

namespace play_arev_test {

// The remote's print key in the single image confirms the pictures chosen to print (here with
// no current picture: the print check's card error) and is refused anywhere else.
TEST_F(PrintSelectionKeys, TheRemotesPrintKeyConfirmsTheChoiceInTheSingleImage) {
    APP_SetMountType(1);
    app_PlayMng_SetMcrState(PLAY_MCR_ONE);
    ASSERT_EQ(evth_play_select_SetMode(PLAY_SEL_PRINT), 0);
    entering(7401);
    evth_play_select_SetDlgId(4096);
    EXPECT_TRUE(has(on(3724), kErrorDialogStart));
    EXPECT_EQ(evth_play_select_GetDlgId(), 2819u);
    evth_play_select_Reset();
    evth_play_select_SetDlgId(4096);
    entering(7401);
    std::vector<uint32_t> refused = on(3724);
    EXPECT_FALSE(has(refused, kErrorDialogStart) || has(refused, kChgStateStart));
    EXPECT_EQ(evth_play_select_GetDlgId(), 4096u);
}

}  // namespace play_arev_test

namespace play_arev_test {

// A battery, supply, heat, wireless-card or HDMI event while the single image draws cancels the
// drawing; the draw cancel wait then selects and draws the same picture again.
TEST_F(OneFrameKeys, ABatteryChangeWhileDrawingCancelsAndDrawsTheSamePictureAgain) {
    APP_SetMountType(1);
    app_PlayMng_SetMcrState(PLAY_MCR_ONE);
    for (uint32_t event : {QVT_BATTERY_CHANGE, QVT_BATTERY_PREEND, 3805u, 3806u, 4192u, 4193u, 4024u, 4181u, 4182u}) {
        SCOPED_TRACE(event);
        entering(7423);
        EXPECT_TRUE(has(on(event), QVT_VIEW_PROC_CANCEL));
        std::vector<uint32_t> cancel = entering(7424);
        if (!has(cancel, QVT_FILE_PROC_START)) cancel = on(QVT_DRAW_FINISH);  // the drawing ends first
        EXPECT_TRUE(has(cancel, QVT_FILE_PROC_START)) << "the same picture again";
        EXPECT_EQ(app_PlayMng_GetCurState(), 7424u);
    }
}

}  // namespace play_arev_test

namespace play_arev_test {

// What the screen before the single image asked for on its arrival (the review's keys leave it
// in the playback sub-mode): the idle state runs it once and clears it. The delete key (1, 2,
// 4) reads the current picture, which this machine has not: the card's error dialog; the down
// keys (7, 8) come again as the body's or the television's.
TEST_F(OneFrameKeys, TheIdleStateActsOnceOnWhatTheScreenBeforeAskedForOnArrival) {
    APP_SetMountType(1);
    app_PlayMng_SetMcrState(PLAY_MCR_ONE);
    struct Row {
        uint32_t sub_mode;
        uint32_t posted;  // 0: nothing of the three
    };
    for (const Row& r : {Row{2, kErrorDialogStart}, Row{1, kErrorDialogStart}, Row{4, kErrorDialogStart},
                         Row{7, QVT_KEY_DOWN_ON}, Row{8, 3755}, Row{0, 0}}) {
        SCOPED_TRACE(r.sub_mode);
        ASSERT_EQ(app_PlayMng_SetSubMode(r.sub_mode), 0);
        play_SetDeleteDlg(4096);
        std::vector<uint32_t> seen = entering(7421);
        for (uint32_t event : {kErrorDialogStart, QVT_KEY_DOWN_ON, 3755u}) EXPECT_EQ(has(seen, event), event == r.posted) << event;
        EXPECT_EQ(app_PlayMng_GetSubMode(), 0u);
        EXPECT_FALSE(has(entering(7421), r.posted)) << "once";
    }
    play_SetDeleteDlg(4096);
}

// The media server's shared playback word: the single image's idle state says it is at rest
// (a movie or 3D screen left before it may have left it set).
TEST_F(OneFrameKeys, TheIdleStateClearsTheSharedPlaybackWord) {
    APP_SetMountType(1);
    app_PlayMng_SetMcrState(PLAY_MCR_ONE);
    for (uint32_t idle : {7401u, 7421u, 7441u}) {
        SCOPED_TRACE(idle);
        MPRSRV_SetPlayFlagInSharedRam(1);
        entering(idle);
        EXPECT_EQ(MPRSRV_GetPlayFlagInSharedRam(), 0);
    }
}

}  // namespace play_arev_test

namespace play_arev_test {

// The playback screens' wait state: a change asked for while a draw runs (the cancel forms'
// wait marker) is made at the draw's end, not as the wait state is entered; a change without
// the marker, or with no draw running, is made at once.
class WaitFinishKeys : public ReviewDialog {
protected:
    static constexpr uint32_t kZoomWait = 7526, kRollWait = 7566;
    static constexpr uint32_t kTestViewKind = 11;  // the zoom's view
    static int32_t drawing(void* data) { return data != nullptr && *static_cast<uint8_t*>(data) == 1 ? 0 : 2; }
    // A draw of the view that runs until `end_draw`.
    static void start_draw() {
        view_SetExecutor(kTestViewKind, drawing);
        static uint8_t first = 0;
        ViewRequest request{0, kTestViewKind, [](int32_t) { return 0; }, &first};
        ASSERT_EQ(view_SendRequest(&request), 2);
        ASSERT_TRUE(view_IsExecuting());
    }
    static void end_draw() {
        uint8_t end = 1;
        view_Dispatch(&end);
        ASSERT_FALSE(view_IsExecuting());
    }
    void TearDown() override {
        if (view_IsExecuting()) end_draw();
        *play_FamPending() = PlayPending{0, 0};
        ReviewDialog::TearDown();
    }
};

TEST_F(WaitFinishKeys, AChangeAskedForDuringADrawWaitsForTheDrawsEnd) {
    struct Row {
        uint32_t wait_state;
        uint32_t marker;  // the pending record's wait word
        bool draw;        // a draw runs as the wait state is entered
        uint32_t end;     // the step's end that arrives
    };
    const Row rows[] = {
        {kZoomWait, 2, true, QVT_DRAW_FINISH}, {kRollWait, 2, true, QVT_DRAW_FINISH},
        {kZoomWait, 2, true, QVT_FILESRV_COMP}, {kZoomWait, 2, true, QVT_APP_CHG_FIN},
        {kZoomWait, 0, true, 0}, {kRollWait, 2, false, 0},
    };
    APP_SetMountType(1);
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.wait_state << " marker " << r.marker << " draw " << r.draw << " end " << r.end);
        play_SetChgStateType(0);
        if (r.draw) start_draw();
        *play_FamPending() = PlayPending{r.marker, 14};
        bool at_once = has(entering(r.wait_state), kChgStateStart);
        EXPECT_EQ(at_once, r.end == 0);
        if (r.draw) end_draw();
        if (r.end != 0) {
            EXPECT_TRUE(has(on(r.end), kChgStateStart)) << "at the step's end";
            EXPECT_EQ(play_GetChgStateType(), 14u);
        }
        // A late end of the step, after the change was made, changes nothing more.
        std::vector<uint32_t> late = on(QVT_DRAW_FINISH);
        EXPECT_FALSE(has(late, kChgStateStart) || has(late, QVT_IDLE_START));
    }
}

TEST_F(WaitFinishKeys, ThePowerSwitchWhileAChangeWaitsTakesItOver) {
    APP_SetMountType(1);
    play_SetChgStateType(0);
    start_draw();
    *play_FamPending() = PlayPending{2, 14};
    EXPECT_FALSE(has(entering(kZoomWait), kChgStateStart));
    std::vector<uint32_t> power = on(QVT_SW_PWER_OFF);
    EXPECT_FALSE(has(power, kChgStateStart)) << "the draw still runs";
    EXPECT_EQ(play_FamPending()->type, 23u);
    end_draw();
    EXPECT_TRUE(has(on(QVT_DRAW_FINISH), kChgStateStart));
    EXPECT_EQ(play_GetChgStateType(), 23u) << "the power-off";
}

}  // namespace play_arev_test

namespace play_arev_test {

// The rotation's two error dialogs: the first goes back to the rotation's screen, the second
// leaves playback on PLAY as the families' error dialogs do; a dialog closed once (SET and
// the dialog's own yes both close it) asks for the picture's redraw once.
class RollDialogKeys : public ReviewDialog {};

TEST_F(RollDialogKeys, TheTwoDialogsCloseOnceAndLeaveByTheirOwnRules) {
    APP_SetMountType(1);
    app_PlayMng_SetMcrState(PLAY_MCR_ROLL);
    struct Row {
        uint32_t dialog;
        uint32_t play_change;  // the change PLAY asks for
    };
    for (const Row& r : {Row{7567, 14}, Row{7568, 1}}) {
        SCOPED_TRACE(r.dialog);
        // No dialog to show: the entry ends it at once, and the keys that close it do nothing more.
        EXPECT_TRUE(has(entering(r.dialog), kDialogFinish));
        for (uint32_t key : {QVT_KEY_SET, QVT_DLG_YES, QVT_DLG_NO}) EXPECT_FALSE(has(on(key), kDialogFinish)) << key;
        play_SetChgStateType(0);
        EXPECT_TRUE(has(on(QVT_KEY_PLAY), kChgStateStart));
        EXPECT_EQ(play_GetChgStateType(), r.play_change);
        EXPECT_TRUE(has(on(4182), QVT_REDRAW_START)) << "HDMI draws the rotation again";
    }
}

// The main switch turned off, or the card pulled, while either of the rotation's error dialogs
// is up: the families' dialog handlers take them (power-off, the no-card dialog), so the
// power-off is not lost under the dialog.
TEST_F(RollDialogKeys, ThePowerSwitchAndTheCardPulledUnderEitherDialogLeavePlayback) {
    APP_SetMountType(1);
    app_PlayMng_SetMcrState(PLAY_MCR_ROLL);
    struct Row {
        uint32_t dialog;
        uint32_t event;
        uint32_t change;
    };
    for (const Row& r : {Row{7567, QVT_SW_PWER_OFF, 23}, Row{7568, QVT_SW_PWER_OFF, 23}, Row{7567, QVT_DRV_UNMOUNT, 25},
                         Row{7568, QVT_DRV_UNMOUNT, 25}}) {
        SCOPED_TRACE(testing::Message() << r.dialog << " " << r.event);
        entering(7560);
        entering(r.dialog);
        play_SetChgStateType(0);
        EXPECT_TRUE(has(on(r.event), kChgStateStart));
        EXPECT_EQ(play_GetChgStateType(), r.change);
    }
}

}  // namespace play_arev_test

namespace play_arev_test {

// The families' progress and its cancel, and the screen fill before a dialog, on the single
// image's first family (progress 7407, its cancel 7408, the fill 7412).
class DialogProgress : public ReviewDialog {
protected:
    void SetUp() override {
        ReviewDialog::SetUp();
        APP_SetMountType(1);
        app_PlayMng_SetMcrState(PLAY_MCR_ONE);
        play_SetChgStateType(0);
    }
    void TearDown() override {
        play_SetAfterCancelAction(nullptr);
        EVNT_STAT_SetAppStatus(32, 0, "play_arev_test", __LINE__);
        ReviewDialog::TearDown();
    }
    // The file server's end of the operation, as its completion posts it: the result at word 2.
    static std::vector<uint32_t> operation_ends(uint32_t result) {
        APP_DbgEventHistoryClear();
        const uint32_t payload[3] = {0, 0, result};
        EXPECT_EQ(APP_PostEvent(APP_SRC_FILE, kPlayFileEventImageCtrl, payload, sizeof payload), 0);
        pump();
        return history();
    }
};

// A key that leaves the screen while the operation runs cancels the progress; its own reaction
// waits for the operation's end and the full bar's end: power off then changes to the power-off
// (23), USB to the USB connection (21). A file error during the cancel opens the playback dialog
// screen (25) with the card's error at once, the key's reaction forgotten.
TEST_F(DialogProgress, AKeyDuringTheProgressActsOnceTheOperationHasEnded) {
    struct Case {
        uint32_t key, result, change;
    } const cases[] = {{QVT_SW_PWER_OFF, 0, 23}, {QVT_USB_IN, 0, 21}, {QVT_SW_PWER_OFF, 0x1000000a, 25},
                       {QVT_USB_IN, 4, 21}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " result " << c.result);
        play_SetChgStateType(0);
        entering(7407);
        EXPECT_NE(EVNT_STAT_GetAppStatus() & 32u, 0u) << "the progress holds the editing status";
        EXPECT_TRUE(has(on(c.key), QVT_PROGRESS_CANCEL));
        EXPECT_NE(play_GetAfterCancelAction(), nullptr);
        EXPECT_FALSE(has(entering(7408), kChgStateStart)) << "nothing waits for the cancel's entry";
        std::vector<uint32_t> ended = operation_ends(c.result);
        if (c.change == 25) {
            EXPECT_TRUE(has(ended, kChgStateStart));
            EXPECT_EQ(play_GetChgStateType(), 25u);
            EXPECT_EQ(play_GetDlgKind(), 7u);
            EXPECT_EQ(play_GetAfterCancelAction(), nullptr);
            continue;
        }
        EXPECT_EQ(EVNT_STAT_GetAppStatus() & 32u, 0u);
        // The full bar's end comes from the dialog layer: at once when another dialog is shown
        // over the bar, else at the bar's timer (the scene hands it on here). The key's reaction
        // follows it, never the operation's end alone.
        if (!has(ended, QVT_DLG_PROG_UPDATE_FIN)) {
            EXPECT_FALSE(has(ended, kChgStateStart)) << "the full bar is shown first";
            const std::vector<uint32_t> shown = on(QVT_DLG_PROG_UPDATE_FIN);
            ended.insert(ended.end(), shown.begin(), shown.end());
        }
        const auto bar_end = std::find(ended.begin(), ended.end(), QVT_DLG_PROG_UPDATE_FIN);
        EXPECT_NE(std::find(bar_end, ended.end(), kChgStateStart), ended.end()) << "the bar's end runs the key's reaction";
        EXPECT_EQ(play_GetChgStateType(), c.change);
        EXPECT_EQ(play_GetAfterCancelAction(), nullptr);
    }
}

// The mode controller's end of its process closes an open dialog of the families as its key
// would: the guides erased, the dialog finished.
TEST_F(DialogProgress, TheModesProcessEndClosesTheDialog) {
    for (uint32_t state : {7409u, 7410u, 7411u}) {
        SCOPED_TRACE(state);
        entering(state);
        EXPECT_TRUE(has(on(8314), kDialogFinish));
    }
}

// The finished operation's result: the card and file errors turn into the playback dialog's
// card error (2), a failed operation is only reported (1).
TEST_F(DialogProgress, TheOperationsResultIsChecked) {
    const uint32_t rows[][2] = {{0, 0}, {19, 0}, {2, 1}, {4, 1}, {0x1000000a, 2}, {0x10000006, 2},
                                {0x20000006, 2}, {0x2000000a, 2}, {5, 0}};
    for (const auto& r : rows) {
        play_SetDlgKind(0);
        const uint32_t payload[3] = {0, 0, r[0]};
        const EvthContext ctx{APP_GetCurrentContext(), nullptr, nullptr, 0, reinterpret_cast<const uint8_t*>(payload)};
        EXPECT_EQ(evth_play_dialog_checkParam(&ctx), static_cast<int32_t>(r[1])) << r[0];
        EXPECT_EQ(play_GetDlgKind(), r[1] == 2 ? 7u : 0u) << r[0];
    }
    play_SetDlgKind(0);
}

// The reactions by the key's event; an event without one stores nothing and gives 1.
TEST_F(DialogProgress, EachLeavingKeyHasItsReaction) {
    struct Case {
        uint32_t event;
        EvthHandler reaction;
    } const cases[] = {
        {3051, evth_play_cmn_gorec},         {3901, evth_play_cmn_gorec},   {3064, evth_play_cmn_DriveKey},
        {3065, evth_play_cmn_ISOKey},        {3066, evth_play_cmn_ToneLiftKey}, {3067, evth_play_cmn_gorec_telecon},
        {3146, evth_play_cmn_gorec_popup},   {3302, evth_play_power_off},   {3361, evth_play_cmn_gorec_mainLv},
        {3381, evth_play_cmn_gorec_lens},    {3392, evth_play_cmn_gorec},   {3455, evth_play_cmn_gorec_expmode},
        {3751, evth_play_cmn_apoTimeout},    {3801, evth_play_usb_in},      {3802, evth_play_usb_out},
        {3903, evth_play_cmn_gorec_movie},   {4310, evth_play_cmn_gorepair},
    };
    for (const Case& c : cases) {
        play_SetAfterCancelAction(nullptr);
        const int32_t params[] = {static_cast<int32_t>(c.event)};
        const EvthContext ctx{APP_GetCurrentContext(), nullptr, params, 1, nullptr};
        EXPECT_EQ(play_SetAfterCancelActionByEvent(&ctx), 0) << c.event;
        EXPECT_EQ(play_GetAfterCancelAction(), c.reaction) << c.event;
    }
    play_SetAfterCancelAction(nullptr);
    const int32_t other[] = {3133};
    const EvthContext ctx{APP_GetCurrentContext(), nullptr, other, 1, nullptr};
    EXPECT_EQ(play_SetAfterCancelActionByEvent(&ctx), 1);
    EXPECT_EQ(play_GetAfterCancelAction(), nullptr);
}

// The fill ends its dialog only when both the painting and the operation's progress have
// finished, in either order; an HDMI redraw asked for while it paints paints once more first;
// a key during the fill ends it as a cancelled progress, with the key's reaction.
TEST_F(DialogProgress, TheFillEndsWhenBothThePaintingAndTheProgressHaveFinished) {
    struct Case {
        std::vector<uint32_t> events;
        bool redraw_first;
    } const cases[] = {{{QVT_DRAW_FINISH, 4144}, false}, {{4144, QVT_DRAW_FINISH}, false}, {{4182, QVT_DRAW_FINISH, 4144}, true}};
    for (const Case& c : cases) {
        entering(7412);
        bool finished = false;
        int32_t fills = 0;
        for (uint32_t e : c.events) {
            std::vector<uint32_t> h = on(e);
            finished |= has(h, kDialogFinish);
            if (e == QVT_DRAW_FINISH && c.redraw_first) fills += has(h, QVT_DRAW_FINISH) ? 1 : 0;
        }
        if (c.redraw_first) {
            EXPECT_FALSE(finished) << "the redraw's painting comes first";
            EXPECT_EQ(fills, 1) << "one more painting";
            finished = has(on(QVT_DRAW_FINISH), kDialogFinish);
        }
        EXPECT_TRUE(finished);
    }
    // A key during the fill: the fill's end is the cancelled progress's, with its reaction.
    entering(7412);
    on(QVT_USB_IN);
    EXPECT_EQ(play_GetAfterCancelAction(), evth_play_usb_in);
    on(QVT_DRAW_FINISH);
    EXPECT_TRUE(has(on(4144), kChgStateStart));
    EXPECT_EQ(play_GetChgStateType(), 21u);
}

}  // namespace play_arev_test

namespace play_arev_test {

// A printer's error while the single image reads or draws its picture waits for the step's
// end: the dialog of the error's kind is chosen and the change to the playback dialog (25)
// kept for the wait state; a code the printer's table does not know changes nothing.
TEST_F(OneFrameKeys, APrintersErrorInABusyStepWaitsForTheStepsEnd) {
    APP_SetMountType(1);
    app_PlayMng_SetMcrState(PLAY_MCR_ONE);
    struct Row {
        uint32_t state;
        uint8_t code;
        uint32_t kind;  // the play dialog kind after it, 0 unchanged
    };
    for (const Row& r : {Row{7402, 1, 11}, Row{7403, 1, 11}, Row{7422, 4, 9}, Row{7443, 4, 9}, Row{7402, 99, 0},
                         Row{7403, 99, 0}}) {
        SCOPED_TRACE(testing::Message() << "state " << r.state << ", code " << int(r.code));
        entering(r.state);
        play_SetDlgKind(3);
        *play_FamPending() = PlayPending{0, 0};
        APP_DbgEventHistoryClear();
        APP_CurrentEventData[0] = r.code;
        scene({QVT_PRINT_ERROR});
        pump();
        APP_CurrentEventData[0] = 0;
        EXPECT_EQ(saw(QVT_WAIT_FINISH), r.kind != 0);
        EXPECT_EQ(play_GetDlgKind(), r.kind != 0 ? r.kind : 3u);
        EXPECT_EQ(play_FamPending()->type, r.kind != 0 ? 25u : 0u);
        *play_FamPending() = PlayPending{0, 0};
        play_SetDlgKind(0);
    }
}

// A page's thumbnails are drawn (the index's request waits for its responses) when a cursor's
// redraw is asked: the view refuses it, and the page's remaining responses still read the page's
// drawing flag, so that its end (private event 10) ends the request.
std::vector<uint8_t> s_flags_seen;
int32_t page_executor(void* data) {
    s_flags_seen.push_back(play_ViewFlag(data));
    return play_ViewEvent(data) == 10 ? 0 : 2;
}

TEST_F(ReviewDialog, ACursorsRedrawRefusedWhileAPageIsDrawnLeavesThePageItsResponses) {
    s_flags_seen.clear();
    view_SetExecutor(PLAY_VIEW_INDEX, page_executor);
    ASSERT_EQ(play_ViewRequest(PLAY_VIEW_INDEX, 3), 0);
    EXPECT_EQ(play_ViewRequest(PLAY_VIEW_INDEX, 1), 1) << "refused while the page is drawn";
    ASSERT_TRUE(view_IsExecuting());
    for (uint8_t event : {uint8_t{13}, uint8_t{10}}) {
        uint8_t response[VIEW_RESPONSE_SIZE] = {event};
        view_Dispatch(response);
    }
    EXPECT_EQ(s_flags_seen, (std::vector<uint8_t>{3, 3, 3}));
    EXPECT_FALSE(view_IsExecuting()) << "the page's end ended the request";
    pump();
    view_SetExecutor(PLAY_VIEW_INDEX, nullptr);
}

// A change asked for while a busy step runs waits in the screen's pending record for the step's
// end. A later request of lower rank does not replace it: the power-off, asked for while the
// picture was drawn, stands against the finder switch moved back after it (which once turned it
// into the return to shooting, and the camera never went off); a request of equal or higher rank
// takes the record over, and each still asks for the wait.
TEST_F(ReviewDialog, AWaitingChangeStandsAgainstALaterOneOfLowerRank) {
    struct Row {
        uint32_t first;   // the event whose change waits
        uint32_t second;  // the event after it, in the same busy step
        uint32_t change;  // the change that waits then
    };
    const Row rows[] = {
        {QVT_SW_PWER_OFF, 3252, 23}, {QVT_SW_PWER_OFF, 3251, 23},   {QVT_SW_PWER_OFF, QVT_USB_IN, 23},
        {QVT_SW_PWER_OFF, 4310, 23}, {QVT_SW_PWER_OFF, QVT_KEY_MENU, 23}, {3252, QVT_SW_PWER_OFF, 23},
        {QVT_USB_IN, QVT_USB_OUT, 22}, {QVT_USB_IN, 3252, 21},      {3252, QVT_USB_IN, 21},
        {QVT_KEY_MENU, 3252, 1},     {3252, QVT_KEY_MENU, 1},
    };
    APP_SetMountType(1);
    auto ask = [](uint32_t event, PlayPending* pending) {
        const int32_t params[] = {static_cast<int32_t>(event)};
        const EvthContext ctx{APP_GetCurrentContext(), nullptr, params, 1, nullptr};
        switch (event) {
            case QVT_SW_PWER_OFF: return evth_play_power_off_cancel(&ctx, pending);
            case QVT_USB_IN: return evth_play_usb_in_cancel(&ctx, pending);
            case QVT_USB_OUT: return evth_play_usb_out_cancel(&ctx, pending);
            case QVT_KEY_MENU: return evth_play_cmn_menuKey_cancel(&ctx, pending);
            default: return evth_play_cmn_leave_cancel(&ctx, pending);
        }
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.first << " then " << r.second);
        PlayPending pending{0, 0};
        ask(r.first, &pending);
        APP_DbgEventHistoryClear();
        EXPECT_EQ(ask(r.second, &pending), 0);
        pump();
        EXPECT_TRUE(has(history(), QVT_WAIT_FINISH));
        EXPECT_EQ(pending.wait, 2u);
        EXPECT_EQ(pending.type, r.change);
    }
    // The wait states' own rewrite of the pending change keeps a waiting power-off as well.
    for (uint32_t event : {QVT_KEY_MODE_MEDIA, QVT_USB_IN, QVT_USB_OUT, 4310u}) {
        SCOPED_TRACE(event);
        const int32_t params[] = {static_cast<int32_t>(event)};
        const EvthContext ctx{APP_GetCurrentContext(), nullptr, params, 1, nullptr};
        PlayPending pending{2, 23};
        EXPECT_EQ(evth_play_cancel_script(&ctx, &pending), 0);
        EXPECT_EQ(pending.type, 23u);
        pending = PlayPending{2, 12};
        evth_play_cancel_script(&ctx, &pending);
        EXPECT_EQ(pending.type, event == QVT_KEY_MODE_MEDIA ? 1u : event == QVT_USB_IN ? 21u : event == QVT_USB_OUT ? 22u : 38u);
    }
}

// The single image's histogram page ends its YUV mode before the change it leads to (7453).
// The power switch, the APO time, the cable, the repair and the media key in that step raise
// the change by their rank: the finder switch's return to shooting, then the main switch off
// before the step ended, once went on to shooting and the camera never went off.
TEST_F(ReviewDialog, TheHistogramPagesEndBeforeAChangeTakesThePowerOffOverIt) {
    struct Row {
        uint32_t asked;  // the change the step leads to
        uint32_t event;
        uint32_t change;  // the change it leads to then
    };
    const Row rows[] = {
        {1, QVT_SW_PWER_OFF, 23}, {1, 4041, 23},      {1, QVT_USB_IN, 21},        {1, QVT_USB_OUT, 22},
        {1, 4310, 38},            {25, QVT_KEY_MODE_MEDIA, 1}, {23, QVT_USB_IN, 23}, {23, 4310, 23},
        {12, 3252, 12},
    };
    APP_SetMountType(1);
    app_PlayMng_SetMcrState(PLAY_MCR_ONE);
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.asked << " then " << r.event);
        play_SetChgStateType(r.asked);
        entering(7453);
        on(r.event);
        EXPECT_EQ(play_GetChgStateType(), r.change);
    }
    play_SetChgStateType(0);
}

}  // namespace play_arev_test
