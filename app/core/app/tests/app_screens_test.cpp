// The status block's boot choice and bookkeeping, the conversions of notifications into
// scene events, the deferral, the view layer and its timers, beep selection, display mute
// and mount dialogs.
#include <gtest/gtest.h>

#include "app/core/app/app_view.h"
#include "app/core/app/tests/app_fixture.h"
#include "app/stg/stg.h"
#include "app/sys/sys_rl.h"
#include "app/ui/dlg.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"

namespace {

using namespace apptest;
class Screens : public AppMachine {
protected:
    // Whether the repair screen's question left (8308 posted) at a scene event.
    static bool question_left(std::vector<uint32_t> event) {
        APP_DbgEventHistoryClear();
        scene(std::move(event));
        pump();
        return saw(8308);
    }
};

TEST_F(Screens, TheBootFactorsChooseTheFirstApplication) {
    struct Case {
        uint8_t t;
        uint16_t flags;
        int32_t app;
    } cases[] = {
        {0, 0x0000, 15}, {2, 0x0005, 26}, {0, 0x8000, 35}, {0, 0xA000, 35},
        {0, 0x2000, 25}, {0, 0x0800, 24}, {2, 0x0800, 10}, {3, 0x0002, 28},
    };
    for (const Case& c : cases) {
        set_start_factor(c.t);
        APP_SetBootFlags(c.flags, 1);
        EXPECT_EQ(evth_GetBootApp(), c.app) << int(c.t) << " " << std::hex << c.flags;
    }
}

TEST_F(Screens, AnApplicationRequestMapsItsEndFactorAndTimeOut) {
    struct Case {
        int32_t app;
        int32_t end;
        std::vector<uint8_t> sent;  // application, end factor, time-out
    } cases[] = {
        {1, 0, {1, 0, 5}}, {5, 9, {5, 6, 60}}, {5, 4, {5, 4, 180}}, {18, 15, {0, 1, 5}}, {2, 14, {2, 12, 0}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(evth_Mode_ReqChangeApp(c.app, c.end), 0);
        std::vector<uint8_t> last = mode_requests(0x86000001).back().data;
        std::vector<uint8_t> sent(last.begin(), last.begin() + 3);
        EXPECT_EQ(sent, c.sent) << c.app << " " << c.end;
    }
}

TEST_F(Screens, NotificationsBecomeTheirSceneEvents) {
    boot();
    struct Case {
        uint16_t code;
        std::vector<uint8_t> data;
        std::vector<uint32_t> scene;
    } cases[] = {
        {0x0000, {5, 0, 0, 0}, {4196, 4194}},   {0x0002, {3}, {4402, 3302}},
        {0x1000, {48, 1}, {3301}},              {0x2000, {18, 5}, {3456}},
        {0x4000, {33, 1}, {3051}},              {0x4000, {33, 0}, {3052}},
        {0x6000, {4, 1, 1}, {3113}},            {0x9000, {5, 1, 0}, {3134}},
        {0x7009, {3}, {4114}},                  {0x7011, {1}, {4083}},
        {0x7012, {1}, {4091}},                  {0x7037, {1}, {4246}},
        {0x8014, {}, {4061}},                   {0x801A, {1, 0}, {3860}},
    };
    for (const Case& c : cases) {
        APP_DbgEventHistoryClear();
        notify(c.code, c.data);
        pump();
        EXPECT_EQ(history(), c.scene) << std::hex << c.code;
    }
}

TEST_F(Screens, AFlashTypeOneAfterTypeTwoGivesTheSharedEvent) {
    boot();
    notify(0x800E, {2});
    notify(0x800E, {1});
    notify(0x800E, {3});
    pump();
    EXPECT_EQ(history(), (std::vector<uint32_t>{3853, 3855, 3854, 4103}));
}

TEST_F(Screens, AnHdmiNoticeArrivesAHundredMillisecondsLaterWithItsLastValue) {
    boot();
    SYS_RL_Set(0x1, SYS_RL_MODE_CLEAR);
    settle();
    notify(0x7033, {1});
    pump();
    EXPECT_TRUE(history().empty());
    settle(50);
    notify(0x7033, {0});  // a second one within the delay
    pump();
    settle(60);
    pump();
    EXPECT_TRUE(history().empty());  // the delay started again
    settle(60);
    pump();
    // The HDMI state did not change (0), so only the unchanged-state rule ran: nothing shown.
    EXPECT_TRUE(history().empty());
    notify(0x7033, {1});
    pump();
    settle(110);
    pump();
    EXPECT_EQ(APP_GetJackState() & APP_JACK_HDMI, APP_JACK_HDMI);
    EXPECT_EQ(APP_GetHdmiOutState(), APP_HDMI_ACTIVE);
    EXPECT_EQ(history(), std::vector<uint32_t>{13000});
}

// The first notice's delay ran out while the second waited in the mailbox: the second is the
// newer one and is what the screens get, a delay later; the expired first is stale.
TEST_F(Screens, AnHdmiNoticeQueuedWhileTheFirstOneExpiresIsTheOneThatStays) {
    boot();
    SYS_RL_Set(0x1, SYS_RL_MODE_CLEAR);
    settle();
    const uint8_t timers = aguc_dbgTimerEntryCount;
    notify(0x7033, {1});
    pump();
    settle(50);
    notify(0x7033, {0});  // waits in the mailbox while the first delay runs out
    settle(60);
    pump();
    settle(110);
    pump();
    EXPECT_EQ(APP_GetJackState() & APP_JACK_HDMI, 0);
    EXPECT_TRUE(history().empty());
    EXPECT_EQ(aguc_dbgTimerEntryCount, timers);  // both delays' timers are free again
}

// The TV's cable reported in transit (the event manager marks the report: application-change
// bit 4, under which it holds the jacks' later reports) and the output's layer started, then
// the power-off: its reset ends the change the layer had in hand with the application, bit 4
// with it. Before, the bit outlived the power-off, and the next start's HDMI and USB reports
// were held for good (the USB cable started no function).
TEST_F(Screens, ThePowerOffsResetEndsTheHdmiChangeTheLayerHadInHand) {
    boot();
    SYS_RL_Set(0x1, SYS_RL_MODE_CLEAR);
    settle();
    notify(0x7033, {1, 1});
    pump();
    EXPECT_NE(EVNT_MGR_GetAppChangeStatus() & 4, 0) << "marked in transit";
    notify(0x7033, {1});
    pump();
    settle(110);
    pump();
    ASSERT_EQ(history(), std::vector<uint32_t>{13000});
    ASSERT_EQ(APP_GetHdmiOutState(), APP_HDMI_ACTIVE);
    evth_BootReset();
    EXPECT_EQ(APP_GetHdmiOutState(), APP_HDMI_NORMAL);
    EXPECT_EQ(EVNT_MGR_GetAppChangeStatus() & 4, 0);
}

// The TV's cable reported in transit (bit 4 marked) while a shot's processing runs: the
// output's change waits for the processing's end and then starts as any other, and its layer's
// end clears the mark. Before, the report was only recorded during the processing and nothing
// handed it on afterwards: bit 4 stayed marked, the event manager held every later jack report
// and the main switch, the USB cable started no function and the off never came.
TEST_F(Screens, AnHdmiReportUnderAShotsProcessingStartsTheOutputOnceItEnds) {
    boot();
    SYS_RL_Set(0x1, SYS_RL_MODE_CLEAR);
    settle();
    EVNT_STAT_SetAppStatus(EVNT_APP_STATUS_CAPT_PROC, 1, "test", 0);
    notify(0x7033, {1, 1});
    notify(0x7033, {1});
    pump();
    settle(350);
    pump();
    EXPECT_TRUE(history().empty()) << "no output change under the processing";
    EXPECT_NE(EVNT_MGR_GetAppChangeStatus() & 4, 0);
    EVNT_STAT_SetAppStatus(EVNT_APP_STATUS_CAPT_PROC, 0, "test", 0);
    settle(110);
    pump();
    EXPECT_EQ(history(), std::vector<uint32_t>{13000});
    EXPECT_EQ(APP_GetJackState() & APP_JACK_HDMI, APP_JACK_HDMI);
    EXPECT_EQ(APP_GetHdmiOutState(), APP_HDMI_ACTIVE);
    // The cable pulled again under the next processing: the same wait, then the change back.
    APP_DbgEventHistoryClear();
    APP_SetHdmiOutState(APP_HDMI_NORMAL);
    EVNT_STAT_SetAppStatus(EVNT_APP_STATUS_CAPT_PROC, 1, "test", 0);
    notify(0x7033, {0});
    pump();
    settle(250);
    pump();
    EXPECT_EQ(APP_GetJackState() & APP_JACK_HDMI, APP_JACK_HDMI) << "still as last handled";
    EVNT_STAT_SetAppStatus(EVNT_APP_STATUS_CAPT_PROC, 0, "test", 0);
    settle(110);
    pump();
    EXPECT_EQ(APP_GetJackState() & APP_JACK_HDMI, 0);
    EXPECT_EQ(history(), std::vector<uint32_t>{13000});
    EVNT_MGR_SetAppChangeStatus(4, 0);
}

int32_t waiting_executor(void*) { return 2; }
int32_t g_callback_result = -1;
int32_t record_callback(int32_t result) {
    g_callback_result = result;
    return 0;
}
int32_t g_steps = 0;
int32_t step_executor(void*) { return ++g_steps >= 2 ? 0 : 2; }

TEST_F(Screens, ARunningExecutorRefusesItsKindUnlessAskedToRestart) {
    view_SetExecutor(3, waiting_executor);
    ViewRequest first{0, 3, record_callback, nullptr};
    EXPECT_EQ(view_SendRequest(&first), 2);
    EXPECT_TRUE(view_IsExecuting());
    EXPECT_EQ(view_SendRequest(&first), 1);
    ViewRequest restart{1, 3, record_callback, nullptr};
    EXPECT_EQ(view_SendRequest(&restart), 2);
    ViewRequest none{0, 10, record_callback, nullptr};
    EXPECT_EQ(view_SendRequest(&none), 1);
}

TEST_F(Screens, AWaitingExecutorCompletesOnlyAfterItsResponse) {
    g_steps = 0;
    g_callback_result = -1;
    view_SetExecutor(4, step_executor);
    ViewRequest request{0, 4, record_callback, nullptr};
    EXPECT_EQ(view_SendRequest(&request), 2);
    EXPECT_EQ(g_callback_result, -1);
    uint8_t response[VIEW_RESPONSE_SIZE] = {7};
    EXPECT_EQ(view_SendResponse(response), 2);
    pump();
    EXPECT_EQ(g_callback_result, 0);
    EXPECT_FALSE(view_IsExecuting());
}

TEST_F(Screens, TheDialogTimerLastsItsItemInTenthsOfASecond) {
    STG_SetValue(0, 168, 16);
    for (int32_t tenths : {0, 3}) {
        ASSERT_EQ(CMN_BkupWrite(0x1130500, static_cast<uint32_t>(tenths)), 0);
        int64_t t0 = sys::monotonic_ns();
        ASSERT_EQ(APP_ArmDlgTimer(), 0);
        int64_t arrived = -1;
        for (int32_t ms = 0; ms < 700 && arrived < 0; ms += 10) {
            settle(10);
            if (waiting() > 0) arrived = (sys::monotonic_ns() - t0) / 1000000;
        }
        EXPECT_NEAR(arrived, tenths == 0 ? 500 : 300, 20) << tenths;
        pump();
        APP_StopDlgTimer();
    }
}

TEST_F(Screens, TheBeepOfAKeyWaitsForTheMessageAndKind27AlwaysWins) {
    APP_SetBeep(6, 2);
    EXPECT_EQ(APP_GetPendingBeep(), 256u);
    APP_SetBeep(1, 1);
    EXPECT_EQ(APP_GetPendingBeep(), 256u);
    APP_SetBeep(1, 27);
    EXPECT_EQ(APP_GetPendingBeep(), 2u);
    APP_FlushBeep();
    EXPECT_EQ(APP_GetPendingBeep(), 0u);
    APP_SetBeep(99, 14);  // the row for any screen code
    EXPECT_EQ(APP_GetPendingBeep(), 16384u);
    APP_FlushBeep();
    APP_DlgBeep(276);
    EXPECT_EQ(APP_GetPendingBeep(), 0u);
    APP_DlgBeep(3359);
    EXPECT_EQ(APP_GetPendingBeep(), 2u);
}

TEST_F(Screens, AScreenCodeThatHidesAsksForAMuteAndASecondOneOnlyCompletes) {
    size_t before = mode_requests(0x86000004).size();
    APP_SetScreenCode(0x80000039u);  // shares bit 31 with the hide bits
    std::vector<Record> mutes = mode_requests(0x86000004);
    ASSERT_EQ(mutes.size(), before + 1);
    EXPECT_EQ(mutes.back().data[0], 23);
    uint8_t done[2] = {0x07, 0};  // all three outputs muted
    APP_MuteCompletion(done);
    APP_DbgEventHistoryClear();
    APP_SetScreenCode(0x80000039u);
    EXPECT_EQ(mode_requests(0x86000004).size(), before + 1);
    app_Step(nullptr, -1);
    EXPECT_TRUE(saw(4171));
}

// A mute the display control answers busy (it is switching an output) is asked for again a
// tick later, not at once (at once, the answer and the request would chase each other between
// the tasks for as long as the switch lasts); answered done then, it completes. A busy answer
// before a reset brings no request after it.
TEST_F(Screens, AMuteAnsweredBusyIsAskedForAgainATickLater) {
    const uint8_t busy[2] = {0x00, 4};
    const uint8_t done[2] = {0x07, 0};
    boot();
    size_t before = mode_requests(0x86000004).size();
    APP_SetScreenCode(0x80000039u);
    ASSERT_EQ(mode_requests(0x86000004).size(), before + 1);
    APP_MuteCompletion(busy);
    APP_MuteCompletion(busy);  // a second busy answer starts no second retry
    EXPECT_EQ(mode_requests(0x86000004).size(), before + 1) << "not at once";
    settle(40);
    EXPECT_EQ(waiting(), 0);
    settle(60);
    EXPECT_EQ(waiting(), 1) << "the retry, a tick after the answer";
    pump();
    std::vector<Record> mutes = mode_requests(0x86000004);
    ASSERT_EQ(mutes.size(), before + 2);
    EXPECT_EQ(mutes.back().data[0], 23);
    APP_DbgEventHistoryClear();
    APP_MuteCompletion(done);
    app_Step(nullptr, -1);
    EXPECT_TRUE(saw(4171));

    APP_SetScreenCode(0x00000001u);  // shows: the unmute
    ASSERT_EQ(mode_requests(0x86000004).size(), before + 3);
    APP_MuteCompletion(busy);
    APP_MuteReset();
    settle(100);
    pump();
    EXPECT_EQ(mode_requests(0x86000004).size(), before + 3) << "nothing pending after the reset";
}

// The display word's mute and unmute: a change back while the first is still unanswered is
// asked for as well, so the display ends in the state last wanted.
TEST_F(Screens, TheDisplayWordTurnedBackBeforeItsAnswerIsAskedForAgain) {
    const uint8_t unmuted[2] = {0x00, 0};
    const uint8_t muted[2] = {0x70, 0};
    APP_SetScreenStateBit(1, 0);
    ASSERT_EQ(mode_requests(0x86000004).back().data[0], 32);
    APP_MuteCompletion(unmuted);
    APP_SetScreenStateBit(1, 1);
    ASSERT_EQ(mode_requests(0x86000004).back().data[0], 39);
    size_t sent = mode_requests(0x86000004).size();
    APP_SetScreenStateBit(1, 0);  // back before the mute's answer
    std::vector<Record> mutes = mode_requests(0x86000004);
    ASSERT_EQ(mutes.size(), sent + 1) << "the unmute is asked for";
    EXPECT_EQ(mutes.back().data[0], 32);
    APP_MuteCompletion(muted);  // the mute's answer
    APP_MuteCompletion(unmuted);
    APP_DbgEventHistoryClear();
    APP_SetScreenStateBit(1, 0);  // unmuted now: only completes
    EXPECT_EQ(mode_requests(0x86000004).size(), sent + 1);
    app_Step(nullptr, -1);
    EXPECT_TRUE(saw(4171));
}

TEST_F(Screens, AMountErrorStaysHiddenWhileTheUsbPictureIsShown) {
    // The dialog layer as the case found it (a case before in the process may have left one).
    const uint16_t current = dlg_GetCurrentRequest()->dlg_id;
    const uint16_t last = dlg_GetLastRequestId();
    const uint32_t from = dlg_GetLastRequestFrom();
    APP_SetMountType(1);
    APP_SetMountState(4);
    EVNT_STAT_SetAppStatus(0x1000, 1, "test", 0);
    evth_MountErrDlgDispReq();
    EXPECT_EQ(dlg_GetCurrentRequest()->dlg_id, current) << "no request while the picture is shown";
    EXPECT_EQ(dlg_GetLastRequestId(), last);
    EXPECT_EQ(dlg_GetLastRequestFrom(), from);
    EVNT_STAT_SetAppStatus(0x1000, 0, "test", 0);
    evth_MountErrDlgDispReq();
    EXPECT_EQ(dlg_GetCurrentRequest()->dlg_id, 270);
    EXPECT_EQ(dlg_GetLastRequestFrom(), 4851u);
}

TEST_F(Screens, ABootMountErrorWithTheSwitchElsewhereOnlyClearsTheShownFlag) {
    APP_SetMountType(1);
    APP_SetMountState(2);
    APP_SetSwitchState(APP_SW_LV_OVF, 0);  // not 1
    APP_SetDialogShown(1);
    uint16_t before = dlg_GetCurrentRequest()->dlg_id;
    evth_BootMountErrDlgDispReq();
    EXPECT_EQ(APP_GetDialogShown(), 0);
    EXPECT_EQ(dlg_GetCurrentRequest()->dlg_id, before);
}

// The recovery's questions about an interrupted movie (states 1430-1432) on a card whose mount
// tells its error (mount state 1, "Card error. Reinsert the card."): a write the recovery's own
// check made was refused and the card takes no more. Its error's dialog stands over a question,
// so no answer would reach it: a question is not asked then, and one that is up leaves at the
// mount's notice; a card that mounted well is asked, and its notice changes nothing, unless it
// refused a write before the question came.
TEST_F(Screens, TheRecoveryQuestionsLeaveACardWhoseMountTellsItsError) {
    boot();
    evth_SetListener(evth_RepairListener);
    APP_SetMountType(1);
    for (uint32_t question : {1430u, 1431u, 1432u}) {
        APP_SetMountState(0);
        EXPECT_FALSE(question_left({EVTH_EVENT_STATE_ENTRY, question})) << question;
        EXPECT_FALSE(question_left({4021})) << question << ": a mount without an error";
        APP_SetMountState(1);
        EXPECT_TRUE(question_left({4021})) << question << ": the card's error under the question";
    }
    EXPECT_TRUE(question_left({EVTH_EVENT_STATE_ENTRY, 1430})) << "the card's error before the question";
    EXPECT_NE(dlg_GetLastRequestId(), 3074) << "the question is not drawn";
    // A write the card refused before the question came (a movie's last writes, whose
    // recording's end then asks about it) on a card that mounted well: the card error's notice
    // keeps its error for the mount, its dialog stands where the question would come, and the
    // question is not asked either.
    APP_SetMountState(0);
    APP_SetMountFlags(0x01, 1);
    EXPECT_TRUE(question_left({EVTH_EVENT_STATE_ENTRY, 1430})) << "a write refused before the question";
    EXPECT_NE(dlg_GetLastRequestId(), 3074) << "the question is not drawn";
    APP_SetMountFlags(0x01, 0);
    EXPECT_FALSE(question_left({EVTH_EVENT_STATE_ENTRY, 1430}));
    EXPECT_EQ(dlg_GetLastRequestId(), 3074);
}

// The same questions on a card that mounted locked or write-protected (mount state 8, its
// switch slid on; 0x200 read-only): the recovery could write nothing, and the mount's dialog
// ("Card may be damaged." on the recording screen) stands over the question and keeps SET, so
// the question is not asked and one that is up leaves at the mount's notice; the card's next
// mount, unlocked, asks again. The mount's other states (a slow card, one with bad blocks, data
// that may be incomplete) take writes and are asked.
TEST_F(Screens, TheRecoveryQuestionsLeaveACardThatMountedLocked) {
    boot();
    evth_SetListener(evth_RepairListener);
    APP_SetMountType(1);
    struct Case {
        uint16_t mount_state;
        bool leaves;
    } cases[] = {{0, false}, {2, false}, {4, false}, {8, true}, {0x200, true}, {0x208, true}};
    for (const Case& c : cases) {
        APP_SetMountState(c.mount_state);
        dlg_DrawRequest(265, 4851);  // the mount's dialog, drawn before the question comes
        EXPECT_EQ(question_left({EVTH_EVENT_STATE_ENTRY, 1430}), c.leaves) << c.mount_state;
        EXPECT_EQ(dlg_GetLastRequestId(), c.leaves ? 265 : 3074) << c.mount_state << ": the question drawn or not";
        dlg_EraseRequest(2);
        for (uint32_t question : {1430u, 1431u, 1432u}) {
            APP_SetMountState(0);
            EXPECT_FALSE(question_left({EVTH_EVENT_STATE_ENTRY, question})) << question;
            APP_SetMountState(c.mount_state);
            EXPECT_EQ(question_left({4021}), c.leaves) << question << ": mount state " << c.mount_state << " under it";
        }
    }
}

// The repair's end dialogs ("Database rebuilt.", the failures) wait for SET. A write the card
// refused while one is up (a still shot under it) turns the card read-only for the mount: the
// card error's notice (4403 with 0) draws "Memory card error." over the end's dialog, which
// takes SET until the card goes, so the end's dialog leaves at the notice (the error's dialog
// shown as on any screen). The notice of an error cleared (1) leaves it up. A card already in
// error when the end comes (the write refused under the repair's progress) has the end leave at
// once, its dialog not drawn.
TEST_F(Screens, TheRepairsEndDialogsLeaveForTheCardErrorThatComesOverThem) {
    boot();
    APP_SetMountType(1);
    APP_SetMountState(0);
    for (uint32_t state : {1442u, 1443u, 1455u, 1457u}) {
        evth_SetListener(evth_RepairListener);
        APP_SetStopCause(0);
        APP_SetMountFlags(0x01, 1);
        dlg_DrawRequest(2819, 3414);  // the card error's dialog, drawn under the progress
        EXPECT_TRUE(question_left({EVTH_EVENT_STATE_ENTRY, state})) << state << ": the card's error before the end";
        EXPECT_EQ(dlg_GetLastRequestId(), 2819) << state << ": the end's dialog not drawn";
        APP_SetMountFlags(0x01, 0);
        dlg_EraseRequest(2);
        for (uint8_t error : {uint8_t{0}, uint8_t{1}}) {
            evth_SetListener(evth_RepairListener);  // the last round's exit left the screen
            APP_SetStopCause(0);
            enter(state);
            pump();
            APP_CurrentEventData[0] = error;
            EXPECT_EQ(question_left({4403}), error == 0) << state << " " << int(error);
            if (error == 0) {
                EXPECT_EQ(dlg_GetLastRequestId(), 2819) << state << ": the card error's dialog";
            }
            APP_SetMountFlags(0x01, 0);
            dlg_EraseRequest(2);
        }
    }
    APP_CurrentEventData[0] = 0;
    evth_SetListener(nullptr);
}

// The main switch turned off in the instant a repair ends, after the media server's end and
// before the end's dialog: the running repair's row takes the off (the camera is to go off at
// the end), and the end's dialogs, which wait for a key, leave at once towards the power-off
// instead of asking for a key no one will press. Without an off they are drawn as before.
TEST_F(Screens, AnOffAsTheRepairEndsLeavesItsEndDialogsForThePowerOff) {
    boot();
    evth_SetListener(evth_RepairListener);
    APP_SetMountType(1);
    struct Case {
        uint32_t phase;     // the repair's end phase
        uint32_t end;       // the event that brings the end's state
        uint32_t state;     // the end's state
        uint16_t dialog;    // its dialog, drawn without an off
    } cases[] = {
        {0, 4144, 1442, 3097},  // "Database rebuilt." after the bar's last draw
        {1, 0, 1443, 3092},     // the failure: the card took none of its writes
        {0, 0, 1455, 3096},
    };
    for (const Case& c : cases) {
        for (bool off : {false, true}) {
            evth_SetListener(evth_RepairListener);  // the last round's exit left the screen
            APP_SetStopCause(0);
            APP_DbgEventHistoryClear();
            enter(1441);
            APP_CurrentEventData[0] = static_cast<uint8_t>(c.phase);
            scene({16205});
            scene({16206});
            if (off) scene({3302});
            if (c.end != 0) scene({c.end});
            pump();
            dlg_EraseGuide();
            uint16_t before = dlg_GetLastRequestId();
            APP_DbgEventHistoryClear();
            enter(c.state);
            pump();
            EXPECT_EQ(saw(8308), off) << c.state << (off ? ": the off waits on its dialog" : "");
            if (off) {
                EXPECT_EQ(dlg_GetLastRequestId(), before) << c.state << ": its dialog is drawn";
                enter(1402);  // the exit the 8308 brings: the power-off
                EXPECT_EQ(APP_GetStopCause(), 1) << c.state;
            } else {
                EXPECT_EQ(dlg_GetLastRequestId(), c.dialog) << c.state;
            }
        }
    }
    evth_SetListener(nullptr);
}

// The main switch turned off in the instant the screen that took the medium's notice left
// for the repair's screen: the repair's screen leaves at once towards the power-off, before
// any question or step; the card's next mount asks again. The stop cause of an off with the
// switch on again, or the switch off without its off's stop cause, asks as before.
TEST_F(Screens, TheRepairsScreenEnteredWithTheMainSwitchOffLeavesForThePowerOff) {
    boot();
    // A medium whose information is known: for one that is not, the screen of a salvage, a
    // restore or an MP4 repair leaves at once whatever the switch (a card pulled since).
    uint32_t found[MPRSRV_MEDIA_DB_MEDIA_WORDS] = {};
    const bool was_known = MPRSRV_MEDIA_DB_GetMediaInfo(found) == 0;
    const uint32_t known[MPRSRV_MEDIA_DB_MEDIA_WORDS] = {0, 1, 0, 1, 0, 0, 1, 0, 0};
    MPRSRV_MEDIA_DB_SetMediaInfo(was_known ? found : known);
    struct Case {
        uint8_t stop;    // the stop cause
        uint8_t main;    // the main switch's key state (1 on)
        bool off;        // the screen leaves towards the power-off
    } cases[] = {{1, 0, true}, {1, 1, false}, {0, 0, false}, {0, 1, false}};
    for (const Case& c : cases) {
        for (int32_t info : {1, 2, 5}) {
            evth_SetListener(evth_RepairListener);  // the last round's exit left the screen
            APP_SetMountType(1);
            APP_SetTransInfoRepair(info);
            APP_SetSwitchState(APP_SW_MAIN, c.main);
            APP_SetStopCause(c.stop);
            APP_DbgEventHistoryClear();
            enter(1401);
            pump();
            EXPECT_EQ(saw(8308), c.off) << int(c.stop) << " " << int(c.main) << " " << info;
            if (c.off) {
                enter(1402);  // the exit the 8308 brings
                EXPECT_EQ(APP_GetStopCause(), 1) << info << ": the power-off";
            }
        }
    }
    APP_SetSwitchState(APP_SW_MAIN, 1);
    APP_SetStopCause(0);
    if (!was_known) MPRSRV_MEDIA_DB_Clear();
}

}  // namespace
