// The delete and protect-release screens on the application task: the two items stop at their
// ends, SELECT leaves for the playback selection, and a date-view operation runs on the media
// server's answers (its finish, then the end of its play exit) with the editing status bit
// cleared once it is over; leaving keys during it record the target the high-priority rule
// chooses.
#include <gtest/gtest.h>

#include <cstring>

#include "app/core/app/app.h"
#include "app/core/app/app_status.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "app/evnt/evnt_mgr.h"
#include "app/ui/dlg.h"
#include "app/ui/stg/stg_cmn.h"
#include "app/ui/stg/stg_local.h"
#include "app/ui/stg/tests/stg_fixture.h"
#include "mprsrv/src/play/mprsrv_playlist.h"

namespace stg_del_test {

using stgtest::Requests;
using stgtest::StgMachine;

constexpr uint32_t kUp = 3121, kDown = 3124, kSet = 3133, kMenu = 3101, kPowerOff = 3302, kUsbIn = 3801,
                   kModeP = 3451, kMediaKey = 3392, kUnmount = 4022, kDlgTimeout = 4143;
constexpr uint32_t kMprDeleteFin = 16070, kMprProtectFin = 16071, kMprPlayExitFin = 16051;
constexpr uint32_t kEditing = 32;

class StgDelete : public StgMachine {
protected:
    // The media server's current movie on a date (0: none), as the date view leaves it.
    static void stand_on_date(uint32_t date) {
        const MprsrvCurrentInfo info = {date, date != 0 ? 1u : 0u, date != 0 ? MPRSRV_CODEC_TYPE_AVCMP4 : 0u,
                                        0, 0xFFFFFFFF, 0, 0xFFFFFFFF};
        mprsrv_SetCurrentInfo(0, &info, MPRSRV_CURRENT_ALL);
    }
    void TearDown() override {
        stand_on_date(0);
        EVNT_STAT_SetAppActForRec(1, 0);
        StgMachine::TearDown();
    }
    // Opens the screen of `kind` (19, 29 delete, 20 protect) on its first item.
    void open(int32_t kind) {
        APP_SetTransInfoStgMenu(kind);
        uint32_t start = kind == 20 ? QVT_STG_PROTECT_START : QVT_STG_DELETE_START;
        ASSERT_EQ(entering(STG_STATE_STGBRANCH), (Requests{start}));
        uint32_t init = kind == 20 ? 3511 : 3501;
        ASSERT_EQ(entering(init), (Requests{QVT_STG_LAYER1_START}));
        entering(init + 1);
        ASSERT_EQ(now(), static_cast<int32_t>(init + 1));
    }
    // A media server's answer: its result word as the event's data.
    std::vector<uint32_t> answer(uint32_t event, uint32_t result) {
        APP_DbgEventHistoryClear();
        std::memcpy(APP_CurrentEventData, &result, sizeof result);
        scene({event});
        pump();
        return requests();
    }
    // ALL, the confirmation and its yes: the operation starts in the date view.
    void run_all_in_date_view(int32_t kind) {
        set(STG_PARAM_ID_PLAYMODE, 2);
        stand_on_date(20261215);
        open(kind);
        on(kDown);
        ASSERT_EQ(on(kSet), (Requests{QVT_STG_DLG_CHECK_START}));
        entering(kind == 20 ? 3514 : 3504);
        ASSERT_EQ(on(QVT_DLG_SELECT_EXEC), (Requests{QVT_STG_PROGEXE_START}));
        entering(kind == 20 ? 3516 : 3506);
        ASSERT_EQ(now(), kind == 20 ? 3516 : 3506);
    }
    static bool editing() { return (EVNT_STAT_GetAppStatus() & kEditing) != 0; }
};

// UP on SELECT and DOWN on ALL change nothing and draw nothing; SELECT leaves for the playback
// selection: 27 from the menu, 33 opened from playback, 29 for protect.
TEST_F(StgDelete, TheItemsStopAtTheirEndsAndSelectLeavesForTheSelection) {
    set(STG_PARAM_ID_PLAYMODE, 1);
    struct Case {
        int32_t kind;
        int32_t target;
    };
    for (Case c : {Case{19, 27}, Case{29, 33}, Case{20, 29}}) {
        SCOPED_TRACE(c.kind);
        open(c.kind);
        bool protect = c.kind == 20;
        EXPECT_EQ(on(kUp), Requests{});
        EXPECT_EQ(appStg_DelItem(protect), 0);
        on(kDown);
        EXPECT_EQ(appStg_DelItem(protect), 1);
        EXPECT_EQ(on(kDown), Requests{});
        EXPECT_EQ(appStg_DelItem(protect), 1);
        on(kUp);
        EXPECT_EQ(on(kSet), (Requests{QVT_STG_JUDGE_LV_OVF_CHG_START}));
        EXPECT_EQ(evth_stgcmn_GetTargetID(), c.target);
    }
}

// Opened from playback, MENU does nothing on the items and in the confirmation.
TEST_F(StgDelete, MenuDoesNothingWhenOpenedFromPlayback) {
    set(STG_PARAM_ID_PLAYMODE, 2);
    stand_on_date(20261215);
    open(29);
    EXPECT_EQ(on(kMenu), Requests{});
    EXPECT_EQ(now(), 3502);
    on(kDown);
    on(kSet);
    entering(3504);
    EXPECT_EQ(on(kMenu), Requests{});
    EXPECT_EQ(now(), 3504);
}

// The date-view delete: the progress reaches 100 on the media server's finish, and the screen
// leaves for playback only after the end of the play exit, which clears the editing status.
TEST_F(StgDelete, ADateViewDeleteLeavesAfterThePlayExitAndClearsTheEditingStatus) {
    run_all_in_date_view(19);
    EXPECT_TRUE(editing()) << "the operation runs";
    EXPECT_EQ(evth_stgcmn_GetTargetID(), 9);
    EXPECT_EQ(answer(kMprDeleteFin, 0), Requests{});
    EXPECT_EQ(appStg_DelProgress(false), 100);
    EXPECT_TRUE(editing()) << "until the play exit has ended";
    EXPECT_EQ(answer(kMprPlayExitFin, 0), (Requests{QVT_STG_JUDGE_LV_OVF_CHG_START}));
    EXPECT_FALSE(editing());
    EXPECT_EQ(evth_stgcmn_GetTargetID(), 9);
}

// A failed date-view protect release: dialog 2819, the play exit still clears the status
// without leaving, and the dialog's time-out returns to the items.
TEST_F(StgDelete, AFailedDateViewReleaseShowsTheErrorAndReturnsToTheItems) {
    run_all_in_date_view(20);
    EXPECT_EQ(answer(kMprProtectFin, 7), (Requests{QVT_STG_DLG_ERR_START}));
    entering(3515);
    EXPECT_EQ(appStg_DelErrDialog(true), 2819);
    EXPECT_EQ(answer(kMprPlayExitFin, 0), Requests{});
    EXPECT_FALSE(editing());
    EXPECT_EQ(on(kDlgTimeout), (Requests{QVT_STG_LAYER1_START}));
}

// Leaving keys during the operation: USB in, then a mode-dial key keeps 20; the media key,
// then power off switches to 31; an unmount opened from playback returns to playback.
TEST_F(StgDelete, LeavingKeysDuringTheOperationFollowTheHighPriorityRule) {
    struct Case {
        int32_t kind;
        uint32_t first, second;
        int32_t target;
    };
    for (Case c : {Case{19, kUsbIn, kModeP, 20}, Case{19, kMediaKey, kPowerOff, 31}, Case{29, kUnmount, 0, 9},
                   Case{19, kUnmount, 0, 19}}) {
        SCOPED_TRACE(c.first);
        run_all_in_date_view(c.kind);
        EXPECT_EQ(on(c.first), (Requests{QVT_STG_PROGCANCEL_START}));
        entering(3507);
        if (c.second != 0) {
            EXPECT_EQ(on(c.second), Requests{}) << "the cancel state only records";
        }
        EXPECT_EQ(evth_stgcmn_GetTargetID(), c.target);
        // The cancelled operation ends: the play exit's end leaves for the recorded target.
        answer(kMprDeleteFin, 0);
        EXPECT_EQ(answer(kMprPlayExitFin, 0), (Requests{QVT_STG_JUDGE_LV_OVF_CHG_START}));
        EXPECT_EQ(evth_stgcmn_GetTargetID(), c.target);
        EXPECT_FALSE(editing());
    }
}

// The power switch during the operation: the notice 3587 when the power switch caused the stop and
// the display state is clean; another stop cause, or a hide bit left set, turns the display off
// instead. Either way the target is 31.
TEST_F(StgDelete, ThePowerSwitchShowsTheNoticeOnlyWhenTheOperationCheckPasses) {
    struct Case {
        uint8_t stop_cause;
        uint32_t hide_bit;
        bool notice;
    };
    for (Case c : {Case{1, 0, true}, Case{2, 0, false}, Case{1, 0x40, false}}) {
        SCOPED_TRACE(testing::Message() << int(c.stop_cause) << " " << c.hide_bit);
        run_all_in_date_view(19);
        APP_MuteReset();  // a clean display state, whatever ran before in this process
        APP_SetStopCause(c.stop_cause);
        if (c.hide_bit != 0) APP_SetScreenStateBit(c.hide_bit, 1);
        dlg_DrawRequest(2819, 0);  // the last request before the power switch: another dialog
        EXPECT_EQ(on(kPowerOff), (Requests{QVT_STG_PROGCANCEL_START}));
        EXPECT_EQ(dlg_GetLastRequestId() == 3587, c.notice);
        EXPECT_EQ((APP_GetDisplayBits() & 2) != 0, !c.notice) << "the display goes off without the notice";
        EXPECT_EQ(evth_stgcmn_GetTargetID(), 31);
        entering(3507);
        answer(kMprDeleteFin, 0);
        answer(kMprPlayExitFin, 0);
        APP_MuteReset();
        APP_SetStopCause(0);
    }
}

// A busy recording pipeline refuses the confirmation with dialog 3586.
TEST_F(StgDelete, ABusyRecordingRefusesTheConfirmation) {
    set(STG_PARAM_ID_PLAYMODE, 1);
    open(19);
    on(kDown);
    on(kSet);
    EVNT_STAT_SetAppActForRec(1, 1);
    EXPECT_EQ(entering(3504), (Requests{QVT_STG_DLG_ERR_START}));
    EXPECT_EQ(appStg_DelErrDialog(false), 3586);
}

// The file server's completion only posts its result: the screen takes it in the application
// task when the finish event comes (a failure: dialog 2819; success: the bar at 100, and the
// end of that redraw leaves for playback), and the editing status goes then.
TEST_F(StgDelete, TheFileServersCompletionPostsItsResultForTheApplicationTask) {
    set(STG_PARAM_ID_PLAYMODE, 1);
    struct Case {
        uint32_t result;
        Requests first;
    };
    // On success the bar is drawn at 100 and the dialog's end of that update leaves.
    for (Case c : {Case{13, Requests{QVT_STG_DLG_ERR_START}}, Case{0, Requests{QVT_STG_JUDGE_LV_OVF_CHG_START}}}) {
        SCOPED_TRACE(c.result);
        open(19);
        on(kDown);
        on(kSet);
        entering(3504);
        on(QVT_DLG_SELECT_EXEC);
        entering(3506);
        // No file server runs here, so the request was refused: what its start sets is set by hand.
        EVNT_STAT_SetAppStatus(kEditing, 1, "test", __LINE__);
        evth_stgcmn_SetTargetID(9);
        const FileCtrlDone done{7, c.result};
        APP_DbgEventHistoryClear();
        appStg_DelMdl_AllDelExec_cb(&done);
        EXPECT_EQ(now(), 3506) << "nothing changes before the application task takes it";
        EXPECT_TRUE(editing());
        pump();
        EXPECT_EQ(requests(), c.first);
        EXPECT_FALSE(editing());
        if (c.result != 0) {
            EXPECT_EQ(appStg_DelErrDialog(false), 2819);
        } else {
            EXPECT_EQ(appStg_DelProgress(false), 100);
            EXPECT_EQ(evth_stgcmn_GetTargetID(), 9);
        }
    }
}

// Opened from playback, the HDMI-CEC remote's menu keys in the confirmation leave for the
// playback menu (target 38); from the menu they leave for the CEC menu (34). An HDMI redraw in
// the delete screen's error goes back to playback; the protect screen's error stays.
TEST_F(StgDelete, TheCecMenuKeysAndTheHdmiRedrawInTheDialogs) {
    constexpr uint32_t kCecRootMenu = 3761, kHdmiRedraw = 4182;
    set(STG_PARAM_ID_PLAYMODE, 2);
    stand_on_date(20261215);
    for (int32_t kind : {29, 19}) {
        SCOPED_TRACE(kind);
        open(kind);
        on(kDown);
        on(kSet);
        entering(3504);
        EXPECT_EQ(on(kCecRootMenu), (Requests{QVT_STG_JUDGE_LV_OVF_CHG_START}));
        EXPECT_EQ(evth_stgcmn_GetTargetID(), kind == 29 ? 38 : 34);
    }
    for (int32_t kind : {19, 20}) {
        SCOPED_TRACE(kind);
        open(kind);
        on(kDown);
        on(kSet);
        EVNT_STAT_SetAppActForRec(1, 1);
        ASSERT_EQ(entering(kind == 20 ? 3514 : 3504), (Requests{QVT_STG_DLG_ERR_START}));
        EVNT_STAT_SetAppActForRec(1, 0);
        entering(kind == 20 ? 3515 : 3505);
        evth_stgcmn_SetTargetID(0);
        EXPECT_EQ(on(kHdmiRedraw), kind == 20 ? Requests{} : Requests{QVT_STG_JUDGE_LV_OVF_CHG_START});
        EXPECT_EQ(evth_stgcmn_GetTargetID(), kind == 20 ? 0 : 9);
    }
}

}  // namespace stg_del_test
