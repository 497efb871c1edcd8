// The recording screen's states and adjustments on the application task: the requests each
// state posts (the scene stand-in hands every posted event back, so a test enters the next
// state itself), the exit reasons, and the exposure, AF-point, flexible-spot and magnified-view
// steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <string>

#include "app/capture/rec_cam.h"
#include "app/capture/rec_ctrl.h"
#include "app/capture/rec_expo.h"
#include "app/capture/rec_shoot.h"
#include "app/core/app/app.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/core/app/tests/app_fixture.h"
#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/mode/mode_ctrl.h"
#include "app/stg/stg.h"
#include "app/ui/dlg.h"
#include "app/ui/draw_osd.h"
#include "app/ui/rec/rec.h"
#include "app/ui/rec/rec_local.h"
#include "mprsrv/src/cmn/mprsrv.h"
#include "mprsrv/src/cmn/mprsrv_api.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"
#include "mprsrv/src/rec/mprsrv_rec.h"
#include "tools/scenegen/osdgen.h"

// Capture control's store of the flash's charge state (command 67).
int32_t rec_flash_ChargeInfo(const RecCamCmd* record);

namespace {

constexpr uint32_t kFlashChargeInfo = 67;
// The application message of the finder / live-view path (its payload byte: 0 the finder, 1
// and 2 the live views).
constexpr uint16_t kAppMsgLvOvf = 32789;

class RecStates : public apptest::AppMachine {
protected:
    void SetUp() override {
        AppMachine::SetUp();
        boot();
        // The start-up over: the events are open.
        EVNT_STAT_SetAppStatus(0x3, 0, "rec_test", __LINE__);
        evth_SetListener(evth_RecListener);
        APP_DbgEventHistoryClear();
    }
    static uint8_t value(uint32_t id) {
        uint8_t v = 0;
        EXPECT_EQ(STG_GetValue(0, id, &v), STG_OK) << id;
        return v;
    }
    static void set(uint32_t id, uint8_t v) { ASSERT_EQ(evth_Stg_SetValue(id, v), 0) << id; }
    // Enters a state and gives the requests it posted, in order (the echoes of the stand-in).
    std::vector<uint32_t> entering(uint32_t state) {
        APP_DbgEventHistoryClear();
        enter(state);
        pump();
        return requests();
    }
    std::vector<uint32_t> on(uint32_t event) {
        APP_DbgEventHistoryClear();
        scene({event});
        pump();
        return requests();
    }
    // The first payload byte of each application message `operation` that the event's handler
    // sent; the application then takes every waiting message as pump() does.
    static std::vector<uint8_t> messages_after(uint32_t event, uint16_t operation) {
        APP_DbgEventHistoryClear();
        scene({event});
        std::vector<uint8_t> out;
        alignas(AppMsg) uint8_t buffer[APP_MSG_SIZE];
        for (;;) {
            int32_t length = CMN_RcvMbfTmo(APP_MBF, buffer, 0);
            if (length < 0) break;
            const auto* msg = reinterpret_cast<const AppMsg*>(buffer);
            if (msg->type == APP_MSG_EVENT && msg->source == APP_SRC_EVNT && msg->event_id == operation)
                out.push_back(msg->payload[0]);
            app_Step(buffer, length);
        }
        pump();
        return out;
    }
    static std::vector<uint32_t> requests() {
        std::vector<uint32_t> out;
        for (uint32_t e : history())
            if (e >= 7100 && e < 7600) out.push_back(e);
        return out;
    }
};

using Requests = std::vector<uint32_t>;

// The start in the finder family and a shot with auto review off: each state posts the request
// whose answer is the next state of the cycle.
TEST_F(RecStates, AStartAndAShotWalkTheFinderFamily) {
    set(186, 16);
    EXPECT_EQ(entering(301), Requests{QVT_REC_RECINFO_START});
    EXPECT_EQ(entering(311), Requests{QVT_REC_INFO_START});
    EXPECT_EQ(entering(313), Requests{});
    EXPECT_EQ(entering(321), Requests{QVT_REC_IDLE});
    EXPECT_EQ(entering(322), Requests{});
    EXPECT_EQ(on(QVT_CAPT_START), Requests{QVT_REC_MUTE});
    set(140, 128);
    EXPECT_EQ(entering(324), Requests{QVT_REC_CAPTURE});
    APP_ClearBusyFlag();
    EXPECT_EQ(entering(325), Requests{});
    EXPECT_EQ(APP_GetBusyFlag(), 1) << "the capture state sets the view (and the busy display)";
    EXPECT_EQ(on(QVT_CAPT_END), Requests{QVT_REC_START_NR});
    EXPECT_EQ(entering(337), Requests{QVT_REC_AUTOREVIEW});
    EXPECT_EQ(entering(329), Requests{QVT_REC_UPDATE});
    // The restart event reruns the family choice in state 301.
    entering(301);
    EXPECT_EQ(on(QVT_REC_CHG_MODE_RESTART), (Requests{QVT_REC_CHG_MODE_RESTART, QVT_REC_RECINFO_START}));
}

// The exposure adjustment's keys go by the listener key table of row 0; in any other display
// mode the screen's own tables hold (2).
TEST_F(RecStates, OnlyTheExposureAdjustmentTakesItsKeysByTheListenerKeyTable) {
    const int32_t listed[] = {3121}, unlisted[] = {3999};
    struct Case {
        uint8_t disp_mode;
        const int32_t* params;
        int32_t result;
    } const cases[] = {{0, listed, 2}, {2, listed, 2}, {1, listed, 0}, {1, unlisted, 0}, {1, nullptr, 1}};
    for (const Case& c : cases) {
        rec_model().disp_mode = c.disp_mode;
        EXPECT_EQ(app_Rec_SelectKeyTable(1, c.params, APP_GetCurrentContext()), c.result) << int(c.disp_mode);
    }
    rec_model().disp_mode = 0;
}

// Leaving the screen ends the display mode; the restart kind is reset too, but not for the auto
// review.
TEST_F(RecStates, LeavingResetsTheDisplayModeExceptForTheAutoReview) {
    set(186, 16);
    for (uint8_t reason : {uint8_t{0}, uint8_t{10}}) {
        rec_model().disp_mode = 1;
        rec_model().restart_kind = 2;
        rec_model().exit_reason = reason;
        entering(484);
        EXPECT_EQ(rec_model().disp_mode, 0) << int(reason);
        EXPECT_EQ(rec_model().restart_kind, reason == 10 ? 2 : 0) << int(reason);
    }
    rec_model().disp_mode = 0;
    rec_model().restart_kind = 0;
}

// The layout the view draws: the finder's by its display type, the mode dial and the
// information-display state (the panel's; an external output draws the first of a pair), the
// live views' by their kind and type; a direct or exposure kind left while setting 186 names
// the finder or the live view draws as that family.
TEST_F(RecStates, TheViewsLayoutFollowsTheDisplayKindTypeModeDialAndState) {
    struct Case {
        uint8_t lv_ovf, kind, type, mode_dial, vh, output, layout;
    } const cases[] = {
        {16, REC_KIND_FINDER, 16, 1, 0, 0, 0},  {16, REC_KIND_FINDER, 16, 4, 1, 0, 1},
        {16, REC_KIND_FINDER, 16, 64, 3, 0, 2}, {16, REC_KIND_FINDER, 16, 64, 2, 0, 3},
        {16, REC_KIND_FINDER, 17, 2, 0, 0, 4},  {16, REC_KIND_FINDER, 17, 3, 2, 0, 5},
        {16, REC_KIND_FINDER, 17, 80, 0, 0, 6}, {16, REC_KIND_FINDER, 17, 80, 1, 0, 7},
        {16, REC_KIND_FINDER, 17, 80, 1, 2, 6}, {16, REC_KIND_FINDER, 1, 1, 1, 0, 8},
        {34, REC_KIND_LV, 16, 1, 0, 0, 9},      {34, REC_KIND_LV, 17, 1, 0, 0, 11},
        {34, REC_KIND_LV, 1, 1, 0, 0, 13},      {34, REC_KIND_LV, 3, 1, 0, 0, 9},
        {34, REC_KIND_LV_EXPANDED, 16, 1, 0, 0, 14}, {33, REC_KIND_DIRECT, 1, 1, 0, 0, 13},
        {33, REC_KIND_EXPOSURE, 16, 1, 0, 0, 21}, {34, REC_KIND_DIRECT, 16, 1, 0, 0, 21},
        {16, REC_KIND_DIRECT, 1, 1, 0, 0, 8},
    };
    const uint8_t vh = APP_GetVhState(), output = APP_GetOutputSignalType(), dial = value(STG_PARAM_ID_MODE_DIAL);
    for (const Case& c : cases) {
        set(186, c.lv_ovf);
        STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_MODE_DIAL, c.mode_dial);
        ASSERT_EQ(value(STG_PARAM_ID_MODE_DIAL), c.mode_dial);
        APP_SetVhState(c.vh);
        APP_SetOutputSignalType(c.output);
        // The kind's own type, and the finder's and the exposure kind's for the families.
        app_Rec_SetDispType(REC_KIND_FINDER, c.type);
        app_Rec_SetDispType(REC_KIND_EXPOSURE, c.type);
        app_Rec_SetDispType(c.kind, c.type);
        EXPECT_EQ(view_rec_GetLayout(), c.layout) << int(c.lv_ovf) << " kind " << int(c.kind) << " type "
                                                    << int(c.type) << " dial " << int(c.mode_dial) << " vh "
                                                    << int(c.vh) << " output " << int(c.output);
    }
    APP_SetVhState(vh);
    APP_SetOutputSignalType(output);
    STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_MODE_DIAL, dial);
}

// A start of the application forgets the switch position the screen remembered when it was
// left: the wake-up's first recording screen asks for the display switch, as the power-on's
// does, instead of starting the direct live view at once.
TEST_F(RecStates, AnApplicationStartForgetsTheSwitchTheScreenWasLeftWith) {
    set(186, 33);
    entering(484);  // left with the finder's switch
    EXPECT_EQ(entering(301), Requests{QVT_REC_RECLV_DIRECT_START});
    app_Rec_InitAtBoot();
    EXPECT_EQ(entering(301), Requests{});
    EXPECT_EQ(rec_model().disp_pending, 1) << "the display switch asked for first";
}

// Each family's idle: a capture under way and the start-up (the event manager's status bits 1
// and 2) open no media dialog; the media checks do: no card, the medium to be checked (its
// dialog naming the second drive when setting 169 chooses it).
TEST_F(RecStates, TheIdleStatesShowTheMediaChecksNotTheCaptureOrTheStartUp) {
    struct Family {
        uint8_t display;  // setting 186: 16 finder, 34 live view, 33 direct live view
        uint32_t idle;
        uint16_t no_card, medium_first, medium_second;  // setting 169: 1, 1, 2
    } families[] = {{16, 322, 768, 774, 776}, {34, 372, 769, 777, 775}, {33, 422, 777, 777, 775}};
    for (const Family& f : families) {
        set(186, f.display);
        set(169, 1);
        for (uint32_t busy : {EVNT_APP_STATUS_CAPTURE, EVNT_APP_STATUS_BOOT}) {
            EVNT_STAT_SetAppStatus(busy, 1, "rec_test", __LINE__);
            rec_model().dialog_id = 4096;
            EXPECT_EQ(entering(f.idle), Requests{}) << f.idle << " status " << busy;
            EXPECT_EQ(rec_model().dialog_id, 4096) << f.idle << " status " << busy;
            EVNT_STAT_SetAppStatus(busy, 0, "rec_test", __LINE__);
        }
        struct Check {
            uint8_t bits, card;
            uint16_t dialog;
        } checks[] = {{APP_MEDIA_CHECK_NO_CARD, 1, f.no_card},
                      {APP_MEDIA_CHECK_MEDIUM, 1, f.medium_first},
                      {APP_MEDIA_CHECK_MEDIUM, 2, f.medium_second}};
        for (const Check& c : checks) {
            set(169, c.card);
            APP_SetMediaCheck(c.bits, 1);
            EXPECT_EQ(entering(f.idle), Requests{QVT_REC_DLG}) << f.idle << " check " << int(c.bits);
            EXPECT_EQ(rec_model().dialog_id, c.dialog) << f.idle << " check " << int(c.bits) << " card " << int(c.card);
            APP_SetMediaCheck(APP_MEDIA_CHECK_BITS, 0);
        }
    }
}

// Auto review on, power off asked during NR: no review; the HDR step still runs and the
// review's entry powers off instead.
TEST_F(RecStates, PowerOffDuringNoiseReductionSkipsTheReview) {
    set(186, 16);
    set(140, 16);
    entering(322);
    entering(324);
    rec_model().nr_flag = 1;
    EXPECT_EQ(entering(337), Requests{QVT_REC_NR});
    entering(326);
    EXPECT_EQ(on(QVT_SW_PWER_OFF), Requests{});
    EXPECT_EQ(on(QVT_NR_END), Requests{QVT_REC_START_HDR});
    EXPECT_EQ(entering(327), Requests{QVT_REC_AUTOREVIEW});
    EXPECT_EQ(entering(329), Requests{QVT_REC_RECEND});
    EXPECT_EQ(rec_model().exit_reason, 11);
}

// The finder screen's NR cancel: power off at once, NR cancelled (exit reason 11), unless the
// stop cause keeps NR running, where the power-off waits for NR's end in state 480.
TEST_F(RecStates, TheNrCancelPowersOffOrWaitsForTheEndOfNoiseReduction) {
    set(186, 16);
    const uint8_t cause = APP_GetStopCause();
    struct Case {
        uint8_t stop_cause;
        Requests posted;
        uint8_t exit_reason;
    } const cases[] = {{12, {QVT_REC_WAIT_PROC_NR_END}, REC_EXIT_NONE}, {0, {QVT_REC_RECEND}, 11}};
    for (const Case& c : cases) {
        rec_model().nr_flag = 1;
        EXPECT_EQ(entering(337), Requests{QVT_REC_NR});
        entering(326);
        rec_model().exit_reason = REC_EXIT_NONE;
        APP_SetStopCause(c.stop_cause);
        APP_DbgEventHistoryClear();
        const int32_t params[] = {static_cast<int32_t>(QVT_SW_PWER_OFF), 0};
        const EvthContext ctx{APP_GetCurrentContext(), nullptr, params, 1, nullptr};
        evth_recinfo_nr_cancel(&ctx);
        pump();
        EXPECT_EQ(requests(), c.posted) << int(c.stop_cause);
        EXPECT_EQ(rec_model().exit_reason, c.exit_reason) << int(c.stop_cause);
    }
    APP_SetStopCause(cause);
}

// USB in during the capture waits for the capture's end; in the idle state it leaves at once.
TEST_F(RecStates, UsbDuringACaptureWaitsForItsEnd) {
    set(186, 16);
    entering(325);
    EXPECT_EQ(on(QVT_USB_IN), Requests{QVT_REC_WAIT_PROC_END});
    entering(481);
    EXPECT_EQ(on(QVT_CAPT_END), Requests{QVT_REC_RECEND});
    EXPECT_EQ(rec_model().exit_reason, 9);
    entering(322);
    EXPECT_EQ(on(QVT_USB_IN), Requests{QVT_REC_RECEND});
}

// While the family is chosen (a display switch runs), USB, power off and repair wait for the
// running step's end in 481 and are carried out there; a repair request there turns a USB wait
// into the repair.
TEST_F(RecStates, WhileTheFamilyIsChosenUsbPowerOffAndRepairWaitForTheSwitch) {
    struct Case {
        uint32_t event;
        uint8_t wait;
        uint8_t exit;
    };
    for (const Case c : {Case{QVT_USB_IN, REC_WAIT_USB, 9}, Case{QVT_SW_PWER_OFF, REC_WAIT_POWER_OFF, 11},
                         Case{4310, REC_WAIT_REPAIR, 24}}) {
        SCOPED_TRACE(c.event);
        set(186, 16);
        entering(301);
        EXPECT_EQ(on(c.event), Requests{QVT_REC_WAIT_PROC_END});
        EXPECT_EQ(rec_model().wait_reason, c.wait);
        entering(481);
        EXPECT_EQ(on(QVT_LV_OVF_CHG_FIN), Requests{QVT_REC_RECEND});
        EXPECT_EQ(rec_model().exit_reason, c.exit);
    }
    entering(301);
    on(QVT_USB_IN);
    entering(481);
    on(4310);
    EXPECT_EQ(rec_model().wait_reason, REC_WAIT_REPAIR);
    // USB out while choosing forgets a USB exit.
    entering(301);
    rec_model().exit_reason = 9;
    EXPECT_EQ(on(QVT_USB_OUT), Requests{});
    EXPECT_EQ(rec_model().exit_reason, 0);
}

// NR, HDR and the HDR warning keep a media or mount change and the LV/OVF switch for the
// review's entry: with auto review on, the review is dropped and the screen drawn again (or,
// for the switch, left for the live view).
TEST_F(RecStates, NrAndHdrKeepMediaAndSwitchEventsForTheReview) {
    set(186, 16);
    set(140, 16);
    for (uint32_t state : {326u, 328u, 338u}) {
        for (uint32_t event : {QVT_COMPLETE_MOUNT, QVT_COMPLETE_UNMOUNT, QVT_MOUNT_START, QVT_KEY_MODE_MEDIA,
                               QVT_SW_LV_OVF_CHANGE_LV}) {
            SCOPED_TRACE(testing::Message() << state << " " << event);
            entering(324);
            entering(state);
            EXPECT_EQ(on(event), Requests{});
            const bool lv = event == QVT_SW_LV_OVF_CHANGE_LV;
            EXPECT_EQ(rec_model().pending, REC_PENDING_REVIEW | (lv ? REC_PENDING_LV : REC_PENDING_MEDIA));
            EXPECT_EQ(entering(329), Requests{lv ? QVT_REC_RECEND : QVT_REC_UPDATE});
        }
    }
}

// The card-drive change: due when the media switch and setting 169 name the same number; the
// idle asks for it, its state asks mode control and, on the answer, keeps the drive the answer
// names (a failed answer keeps setting 169) and redraws.
TEST_F(RecStates, TheCardDriveChangeKeepsTheDriveModeControlAnswers) {
    set(186, 16);
    APP_SetSwitchState(APP_SW_MEDIA, 0);  // position 2
    set(169, 1);
    EXPECT_EQ(app_Rec_IsDriveChangeDue(), 0);
    EXPECT_EQ(entering(322), Requests{});
    set(169, 2);
    EXPECT_EQ(app_Rec_IsDriveChangeDue(), 1);
    EXPECT_EQ(entering(322), Requests{QVT_REC_THINKING_S});
    EXPECT_EQ(on(QVT_KEY_MODE_MEDIA), (Requests{QVT_REC_THINKING_S}));
    entering(491);
    EXPECT_EQ(rec_model().drive_change, 1);
    std::memset(APP_CurrentEventData, 0, sizeof APP_CurrentEventData);
    APP_CurrentEventData[0] = 1;
    APP_CurrentEventData[1] = 2;  // a failed change
    EXPECT_EQ(on(QVT_DRIVE_CTRL_FIN), Requests{QVT_REC_UPDATE});
    EXPECT_EQ(value(169), 2);
    entering(491);
    APP_CurrentEventData[0] = 0;
    APP_CurrentEventData[1] = 0;
    EXPECT_EQ(on(QVT_DRIVE_CTRL_FIN), Requests{QVT_REC_UPDATE});
    EXPECT_EQ(value(169), 1);
    EXPECT_EQ(rec_model().drive_change, 0);
    EXPECT_EQ(app_Rec_IsDriveChangeDue(), 0);
}

// A self-timer interrupted by USB and then by power off: power off wins.
TEST_F(RecStates, PowerOffOutranksUsbDuringTheSelfTimer) {
    set(186, 16);
    entering(323);
    on(QVT_USB_IN);
    on(QVT_SW_PWER_OFF);
    on(QVT_USB_IN);
    EXPECT_EQ(rec_model().selftimer_action, 8);
    EXPECT_EQ(on(QVT_CAPT_START), Requests{QVT_REC_WAIT_PROC_END});
    EXPECT_EQ(rec_model().wait_reason, REC_WAIT_POWER_OFF);
}

// The mode dial during the countdown: the countdown is cancelled, and its end restarts the
// screen with the new mode's guide (setting 168 on); the DRIVE key with its setting disabled
// refuses and stays.
TEST_F(RecStates, TheModeDialDuringTheSelfTimerEndsItWithTheGuideOfTheNewMode) {
    set(186, 16);
    set(168, 16);
    entering(323);
    on(3452);
    EXPECT_EQ(rec_model().selftimer_action, 2);
    EXPECT_EQ(on(QVT_SELFTIMER_STATUS_COUNTDOWN_NONE), Requests{QVT_REC_RECEND});
    EXPECT_EQ(rec_model().exit_reason, 0);
    EXPECT_EQ(rec_model().guide_flag, 1);
    // In the idle a key erases the guide; the mode dial shows it again, and not with 168 off.
    entering(322);
    on(3121);
    EXPECT_EQ(rec_model().guide_flag, 0);
    on(3453);
    EXPECT_EQ(rec_model().guide_flag, 1);
    set(168, 1);
    on(3454);
    EXPECT_EQ(rec_model().guide_flag, 0);
}

// The family choice: transition info 3 (the direct form left by the mode dial) shows the
// guide; the teleconverter key turns the expanded display on with the image size's blink.
TEST_F(RecStates, TheFamilyChoiceShowsTheGuideAndBlinksTheExpandedSize) {
    set(186, 16);
    set(168, 16);
    APP_SetTransInfoRec(3);
    entering(301);
    EXPECT_EQ(rec_model().guide_flag, 1);
    EXPECT_EQ(APP_GetTransInfoRec(), 0);

    set(188, 16);
    set(186, 34);
    APP_SetSwitchState(APP_SW_LV_OVF, 2);
    APP_SetTransInfoRec(REC_TRANS_TELECON);
    app_Rec_BlinkStart(1, 0);
    entering(301);
    if (STG_IsEnabled(188) == 1) {
        EXPECT_EQ(value(188), 17);
        EXPECT_EQ(rec_model().lv_zoom, 1);
        EXPECT_TRUE(app_Rec_BlinkIsOn(1));
        EXPECT_TRUE(app_Rec_BlinkHolds(1));
    }

}

// The exit reasons: the restarts restart the family, the returns from the exposure display
// start the normal or expanded display, a reason without a row restarts rather than leave the
// screen stuck, and the others leave it (the application change takes over, no restart);
// power off writes setting 186 back to 16 first.
TEST_F(RecStates, TheExitReasonsLeaveOrRestart) {
    struct Case {
        uint8_t reason;
        uint32_t request;  // 0: the screen is left, no request of its own comes back
    } cases[] = {{0, QVT_REC_CHG_MODE}, {13, QVT_REC_NORMAL_START}, {14, QVT_REC_EXPANSION_START},
                 {31, QVT_REC_CHG_MODE}, {77, QVT_REC_CHG_MODE}, {1, 0}};
    for (const Case& c : cases) {
        rec_model().exit_reason = c.reason;
        Requests got = entering(484);
        if (c.request != 0) {
            EXPECT_EQ(got, Requests{c.request}) << int(c.reason);
        } else {
            EXPECT_EQ(std::count(got.begin(), got.end(), QVT_REC_CHG_MODE), 0) << int(c.reason);
            break;  // the application change now under way holds the screen's events back
        }
    }
}

// The finder's keys as one table: each leaves by its exit reason, and the exit hands the screen
// to the module it names (playback 0, the menu 0, the settings kinds 32, 0, 9, 8, 6, power
// off after setting 186 := 16). A key whose setting is disabled here only refuses.
TEST_F(RecStates, TheFinderKeysLeaveForTheirScreens) {
    struct Case {
        uint32_t key;
        uint8_t reason;
        int32_t next_type;   // the top module's next application
        int32_t stg_kind;    // -1: not a settings screen
        uint32_t setting;    // 0: always enabled
    } cases[] = {
        {QVT_KEY_PLAY, 1, 1, -1, 0}, {QVT_KEY_MENU, 3, 4, -1, 0}, {3064, 4, 5, 32, 3}, {3116, 5, 5, 0, 0},
        {3111, 6, 5, 9, 2},          {3065, 7, 5, 8, 24},        {3066, 8, 5, 6, 50}, {QVT_SW_PWER_OFF, 11, 7, -1, 0},
        {4041, 12, 7, -1, 0},
    };
    for (const Case& c : cases) {
        set(186, 34);
        set(186, 16);
        evth_SetListener(evth_RecListener);
        entering(322);
        rec_model().exit_reason = REC_EXIT_NONE;
        if (c.setting != 0 && !STG_IsEnabled(c.setting)) {
            EXPECT_EQ(on(c.key), Requests{QVT_REC_UPDATE}) << c.key;
            continue;
        }
        if (c.key == 3111 && app_Rec_GetRecMode() == 4) continue;  // no compensation in manual exposure
        Requests got = on(c.key);
        EXPECT_EQ(got, Requests{c.reason >= 11 ? QVT_REC_RECEND : QVT_REC_OTHERSTATE}) << c.key;
        EXPECT_EQ(rec_model().exit_reason, c.reason) << c.key;
        if (c.reason >= 11) set(186, 34);  // the power-off exit writes it back
        entering(484);
        EXPECT_EQ(APP_GetTopNextAppType(), c.next_type) << c.key;
        if (c.stg_kind >= 0) {
            EXPECT_EQ(APP_GetTransInfoStgMenu(), c.stg_kind) << c.key;
        }
        if (c.next_type == 1) {
            EXPECT_EQ(APP_GetTransInfoPlay(), 0) << c.key;
        }
        if (c.next_type == 4) {
            EXPECT_EQ(APP_GetTransInfoMenu(), 0) << c.key;
        }
        if (c.reason >= 11) {
            EXPECT_EQ(value(186), 16) << c.key;
        }
    }
}

// The notice the first mount held while the camera started (here a medium to restore) reaches
// the application once the recording screen's start is complete, and only once.
std::vector<uint16_t> g_mprsrv_notices;
int32_t capture_mprsrv_notice(const MprsrvAppMsg* record) {
    g_mprsrv_notices.push_back(record->event_id);
    return 0;
}

TEST_F(RecStates, TheStartReleasesTheMediaNoticeHeldSinceTheMount) {
    mprsrv_InitMediaNotify();
    g_mprsrv_notices.clear();
    MPRSRV_SetCallbackFunc(capture_mprsrv_notice);
    MPRSRV_HoldMediaNotify(0x8013);
    set(186, 16);
    APP_SetSwitchState(APP_SW_LV_OVF, 0);
    entering(301);
    on(QVT_DISP_CTL_OFF_OVFLV_FIN);
    EXPECT_TRUE(g_mprsrv_notices.empty()) << "held until the start is complete";
    std::memset(APP_CurrentEventData, 0, sizeof APP_CurrentEventData);
    APP_CurrentEventData[0] = 1;
    on(QVT_LV_OVF_CHG_FIN);
    EXPECT_EQ(g_mprsrv_notices, std::vector<uint16_t>{0x8013});
    APP_CurrentEventData[0] = 1;
    on(QVT_LV_OVF_CHG_FIN);
    EXPECT_EQ(g_mprsrv_notices, std::vector<uint16_t>{0x8013}) << "told once";
    MPRSRV_SetCallbackFunc(APP_SendMsgMprSrv);
}

TEST_F(RecStates, PowerOffLeavesWithTheFinderSettingBack) {
    set(186, 34);
    rec_model().exit_reason = 11;
    entering(484);
    EXPECT_EQ(value(186), 16);
}

// The finder / live-view switch's completion in state 301: path 1 makes setting 186 the live
// view and writes the start mark; a path outside 0-2 leaves setting 186 as it was.
TEST_F(RecStates, TheSwitchCompletionNamesTheFamilyByItsPath) {
    // The switch at live view while setting 186 names the finder: no family starts, the display
    // is switched first ({1, 0}), and the switch's completion names the family.
    set(186, 16);
    APP_SetSwitchState(APP_SW_LV_OVF, 0);
    EXPECT_EQ(entering(301), Requests{});
    EXPECT_EQ(rec_model().disp_pending, 1);
    EXPECT_EQ(rec_model().disp_target, 1);
    EXPECT_EQ(rec_model().disp_sub, 0);
    EXPECT_NE(APP_GetDisplayBits() & 2, 0u) << "the display goes off for the switch";
    on(QVT_DISP_CTL_OFF_OVFLV_FIN);
    EXPECT_EQ(rec_model().disp_pending, 0) << "the request went to mode control";
    std::memset(APP_CurrentEventData, 0, sizeof APP_CurrentEventData);
    APP_CurrentEventData[0] = 1;
    // The completion tells the application the new path: message 32789 with 1 (live view).
    EXPECT_EQ(messages_after(QVT_LV_OVF_CHG_FIN, kAppMsgLvOvf), std::vector<uint8_t>{1});
    EXPECT_EQ(value(186), 34);
    EXPECT_EQ(rec_model().start_request, QVT_REC_RECLV_START);
    EXPECT_EQ(systest::count_marks("-> App Start Comp."), 1u);
    EXPECT_EQ(APP_GetDisplayBits() & 2, 0u);
    EXPECT_EQ(on(QVT_DISP_CTL_ON_OVFLV_FIN), Requests{QVT_REC_RECLV_START});
    // A path outside 0-2 leaves setting 186 and the stored family as they were, and sends no
    // message.
    APP_CurrentEventData[0] = 3;
    EXPECT_EQ(messages_after(QVT_LV_OVF_CHG_FIN, kAppMsgLvOvf), std::vector<uint8_t>{});
    EXPECT_EQ(value(186), 34);
    EXPECT_EQ(rec_model().start_request, QVT_REC_RECLV_START);
    // The direct live view starts with a lens on; without one (outside manual exposure) the
    // choice runs again and leaves the direct form.
    set(STG_PARAM_ID_LENS_DETECT, 16);
    APP_CurrentEventData[0] = 2;
    on(QVT_LV_OVF_CHG_FIN);
    EXPECT_EQ(value(186), 33);
    EXPECT_EQ(on(QVT_DISP_CTL_ON_OVFLV_FIN), Requests{QVT_REC_RECLV_DIRECT_START});
    set(STG_PARAM_ID_LENS_DETECT, 1);
    if (app_Rec_GetRecMode() != 4) {
        EXPECT_EQ(on(QVT_DISP_CTL_ON_OVFLV_FIN), Requests{QVT_REC_CHG_MODE_RESTART});
        EXPECT_EQ(rec_model().disp_pending, 1) << "the restart switches the display out of the direct form";
        EXPECT_EQ(rec_model().disp_sub, 3);
    }
    // Back at the finder while the switch stands at live view: the choice runs again (the
    // message says 0, the finder).
    APP_CurrentEventData[0] = 0;
    EXPECT_EQ(messages_after(QVT_LV_OVF_CHG_FIN, kAppMsgLvOvf), std::vector<uint8_t>{0});
    EXPECT_EQ(value(186), 16);
    EXPECT_EQ(on(QVT_DISP_CTL_ON_OVFLV_FIN), Requests{QVT_REC_CHG_MODE_RESTART});
}

// A busy answer of the display to the switch's request (another of its requests, a mute, still
// running) sends the stored request again at once rather than waiting for a later display-off
// completion, which a second mute completes without.
TEST_F(RecStates, ABusyDisplaySendsTheSwitchRequestAgainAtOnce) {
    set(186, 16);
    APP_SetSwitchState(APP_SW_LV_OVF, 0);
    entering(301);
    on(QVT_DISP_CTL_OFF_OVFLV_FIN);
    ASSERT_EQ(rec_model().disp_pending, 0);
    APP_SetAppFlag(APP_FLAG_LV_CHANGE, 0);
    std::memset(APP_CurrentEventData, 0, sizeof APP_CurrentEventData);
    APP_CurrentEventData[0] = 1;
    APP_CurrentEventData[2] = 4;
    scene({QVT_LV_OVF_CHG_FIN});
    EXPECT_NE(APP_GetAppFlag() & APP_FLAG_LV_CHANGE, 0u) << "the request went to mode control again";
    EXPECT_EQ(rec_model().disp_pending, 0);
    pump();
    EXPECT_EQ(value(186), 16) << "a busy answer names no family";
}

// A switch change the display control refuses (the mode takes no live view: result 3) or that
// fails (2) brings the display back and starts the family setting 186 names; the screen waits
// for no further completion, and a power-off then leaves as from that family.
TEST_F(RecStates, ARefusedSwitchChangeStartsTheFamilyTheSettingNames) {
    for (uint8_t result : {uint8_t{3}, uint8_t{2}}) {
        SCOPED_TRACE(result);
        set(186, 16);
        APP_SetSwitchState(APP_SW_LV_OVF, 0);
        entering(301);
        on(QVT_DISP_CTL_OFF_OVFLV_FIN);
        ASSERT_EQ(rec_model().disp_pending, 0);
        const size_t starts = systest::count_marks("-> App Start Comp.");
        std::memset(APP_CurrentEventData, 0, sizeof APP_CurrentEventData);
        APP_CurrentEventData[0] = 1;
        APP_CurrentEventData[2] = result;
        EXPECT_EQ(messages_after(QVT_LV_OVF_CHG_FIN, kAppMsgLvOvf), std::vector<uint8_t>{});
        EXPECT_EQ(value(186), 16) << "a refused change names no new family";
        EXPECT_EQ(APP_GetDisplayBits() & 2, 0u) << "the display comes back";
        EXPECT_EQ(systest::count_marks("-> App Start Comp."), starts + 1);
        EXPECT_EQ(on(QVT_DISP_CTL_ON_OVFLV_FIN), Requests{QVT_REC_RECINFO_START})
            << "the display's return starts the finder family, it does not choose again";
    }
}

// The LV button (transition info 1) at the family choice: the direct live view's display
// request {2, 1} from the finder and the live view, {0, 3} or {1, 3} by the switch back from the
// direct form; refused (invalid-operation guide 9) while the expanded display is on, and
// (guide 10) without a lens outside manual exposure. The info is used once.
TEST_F(RecStates, TheLvButtonAsksForTheDirectLiveViewOrRefusesWithItsGuide) {
    set(STG_PARAM_ID_LENS_DETECT, 16);
    struct Case {
        uint8_t lv_ovf, zoom, lens;
        int32_t lv_switch;  // APP_SW_LV_OVF state: 1 finder, 0 live view
        uint8_t target, sub;
        int32_t invalid;  // 0: the display request is made
    } cases[] = {
        {16, 16, 16, 1, 2, 1, 0}, {34, 16, 16, 0, 2, 1, 0}, {33, 16, 16, 1, 0, 3, 0},
        {33, 16, 16, 0, 1, 3, 0}, {16, 17, 16, 1, 0, 0, 9}, {16, 16, 1, 1, 0, 0, 10},
    };
    for (const Case& c : cases) {
        set(186, c.lv_ovf);
        set(188, c.zoom);
        set(STG_PARAM_ID_LENS_DETECT, c.lens);
        APP_SetSwitchState(APP_SW_LV_OVF, c.lv_switch);
        if (c.invalid == 10 && app_Rec_GetRecMode() == 4) continue;  // manual exposure needs no lens
        APP_SetInvalidityType(0);
        rec_model().disp_pending = 0;
        rec_model().direct_change = 0;
        rec_model().before_ovf_lv_sw = c.lv_switch == 1 ? 1 : 2;
        evth_SetListener(evth_RecListener);
        entering(322);
        rec_model().exit_reason = REC_EXIT_NONE;
        if (c.lv_ovf == 16) {
            EXPECT_EQ(on(3361), Requests{QVT_REC_OTHERSTATE});
            EXPECT_EQ(rec_model().exit_reason, 0);
        }
        APP_SetTransInfoRec(REC_TRANS_LV_BUTTON);
        Requests got = entering(301);
        EXPECT_EQ(APP_GetTransInfoRec(), 0) << "used once";
        if (c.invalid != 0) {
            EXPECT_EQ(APP_AdjustInvalidityType(), c.invalid);
            EXPECT_EQ(got, Requests{QVT_REC_RECINFO_START}) << "the finder starts as without the button";
            continue;
        }
        EXPECT_EQ(got, Requests{}) << int(c.lv_ovf);
        EXPECT_EQ(rec_model().disp_pending, 1);
        EXPECT_EQ(rec_model().disp_target, c.target) << int(c.lv_ovf);
        EXPECT_EQ(rec_model().disp_sub, c.sub) << int(c.lv_ovf);
    }
    set(188, 16);
}

// ---- the live-view family ------------------------------------------------------------------------------

// The live view's start and a shot with auto review off, as in the finder family; the display
// type comes from setting 204 and one outside the four known types starts the information.
TEST_F(RecStates, AStartAndAShotWalkTheLiveView) {
    set(186, 34);
    set(140, 128);
    // The switch at the finder: no family starts until the display is switched ({0, 0}).
    APP_SetSwitchState(APP_SW_LV_OVF, 1);
    EXPECT_EQ(entering(301), Requests{});
    EXPECT_EQ(rec_model().disp_target, 0);
    APP_SetSwitchState(APP_SW_LV_OVF, 2);
    EXPECT_EQ(entering(301), Requests{QVT_REC_RECLV_START});
    EXPECT_EQ(entering(302), Requests{QVT_REC_NORMAL_START});
    struct Type {
        uint8_t stored;
        uint32_t request;
    } types[] = {{1, QVT_REC_NOINFO_START}, {3, QVT_REC_HIST_START}, {17, QVT_REC_GRAPHIC_START},
                 {16, QVT_REC_INFO_START}, {0, QVT_REC_INFO_START}, {99, QVT_REC_INFO_START}};
    for (const Type& t : types) {
        set(204, t.stored);
        EXPECT_EQ(entering(351), Requests{t.request}) << int(t.stored);
    }
    EXPECT_EQ(entering(354), Requests{});
    EXPECT_EQ(value(204), 3);
    EXPECT_EQ(entering(371), Requests{QVT_REC_IDLE});
    EXPECT_EQ(entering(372), Requests{});
    EXPECT_EQ(on(QVT_CAPT_START), Requests{QVT_REC_MUTE});
    EXPECT_EQ(entering(374), Requests{QVT_REC_CAPTURE});
    entering(375);
    std::memset(APP_CurrentEventData, 0, sizeof APP_CurrentEventData);
    APP_CurrentEventData[1] = 1;  // HDR follows
    EXPECT_EQ(on(QVT_CAPT_END), Requests{QVT_REC_START_NR});
    EXPECT_EQ(entering(386), Requests{QVT_REC_START_HDR});
    EXPECT_EQ(entering(377), Requests{QVT_REC_HDR});
    entering(378);
    EXPECT_EQ(on(QVT_AUTO_HDR_INFO), Requests{QVT_REC_AUTOREVIEW});
    EXPECT_EQ(entering(379), Requests{QVT_REC_UPDATE});
}

// USB in during the live view's NR is kept until the review, which then leaves for USB; with
// auto review on and nothing else pending the review takes over (exit reason 10).
TEST_F(RecStates, TheLiveViewsReviewCarriesOutWhatCameDuringTheShot) {
    set(186, 34);
    set(140, 16);
    entering(372);
    entering(374);
    rec_model().nr_flag = 1;
    EXPECT_EQ(entering(386), Requests{QVT_REC_NR});
    entering(376);
    EXPECT_EQ(on(QVT_USB_IN), Requests{});
    EXPECT_EQ(on(QVT_NR_END), Requests{QVT_REC_START_HDR});
    EXPECT_EQ(entering(379), Requests{QVT_REC_OTHERSTATE});
    EXPECT_EQ(rec_model().exit_reason, 9);
    entering(374);
    EXPECT_EQ(entering(379), Requests{QVT_REC_OTHERSTATE});
    EXPECT_EQ(rec_model().exit_reason, 10);
}

// EV in the live view: the mode change, then the exposure update, where UP and DOWN step the
// compensation within its bounds and SET goes back through the second mode change; at mode
// dial 4 (manual exposure) the key does nothing.
TEST_F(RecStates, TheEvKeyAdjustsTheExposureCompensationInTheLiveView) {
    set(186, 34);
    set(2, 0x80);
    entering(372);
    if (app_Rec_GetRecMode() == 4) {
        EXPECT_EQ(on(3111), Requests{});
        GTEST_SKIP() << "the seeded mode dial is manual exposure";
    }
    if (!STG_IsEnabled(2)) {
        // A mode without compensation: the key only shows the invalid-operation guide, and
        // the exposure update, entered all the same, goes straight back.
        EXPECT_EQ(on(3111), Requests{QVT_REC_UPDATE});
        EXPECT_EQ(entering(382), Requests{QVT_REC_CHG_APP_MODE});
    } else {
        EXPECT_EQ(on(3111), Requests{QVT_REC_CHG_APP_MODE});
        entering(383);
        EXPECT_EQ(on(QVT_APP_CHG_FIN), Requests{QVT_REC_EXP_UPDATE});
        EXPECT_EQ(entering(382), Requests{});
        EXPECT_EQ(rec_model().disp_mode, 1);
    }
    entering(383);
    EXPECT_EQ(on(QVT_APP_CHG_FIN), Requests{QVT_REC_EXP_UPDATE});
    entering(382);
    if (!STG_IsEnabled(2)) {
        EXPECT_EQ(on(QVT_KEY_SET), Requests{QVT_REC_CHG_APP_MODE});
        return;  // setting 2 takes no value in this mode
    }
    on(3121);
    EXPECT_EQ(value(2), 0x88);
    set(2, 0xB0);
    on(3121);
    EXPECT_EQ(value(2), 0xB0);
    set(2, 0x50);
    on(3124);
    EXPECT_EQ(value(2), 0x50);
    EXPECT_EQ(on(QVT_KEY_SET), Requests{QVT_REC_CHG_APP_MODE});
    entering(384);
    EXPECT_EQ(on(QVT_APP_CHG_FIN), Requests{QVT_REC_UPDATE});
}

// DEL with the flexible-spot AF area: the adjustment state, whose keys move the spot on its
// grid and send its position; SET returns to the normal display.
TEST_F(RecStates, DelOpensTheFlexibleSpotAdjustment) {
    set(186, 34);
    set(19, 17);
    set(245, 0);
    set(20, 4);
    set(219, 94);
    entering(372);
    EXPECT_EQ(on(QVT_KEY_DEL), Requests{QVT_REC_FLEXSPOT_START});
    entering(393);
    EXPECT_EQ(rec_model().disp_mode, 2);
    on(3121);
    EXPECT_EQ(value(219), 77);
    on(3130);
    EXPECT_EQ(value(219), 78);
    set(219, 187);
    on(3130);
    on(3124);
    EXPECT_EQ(value(219), 187);
    EXPECT_EQ(on(QVT_KEY_SET), Requests{QVT_REC_UPDATE});
    EXPECT_EQ(rec_model().disp_mode, 0);
    // AF method 1 moves the AF point instead; a point without a neighbour stays.
    set(245, 1);
    set(283, 3);
    entering(393);
    set(27, 2);
    on(3121);
    EXPECT_EQ(value(27), 2);
    on(3124);
    EXPECT_EQ(value(27), 12);
}

// The live view's MF assist: with a manual-focus lens in manual focus DEL asks for the
// magnified view before the flexible spot, and so does the focus ring (3807); the ring does
// nothing in the other focus modes, with setting 217 off or the expanded display on, and in
// direct manual focus while the AF holds no subject.
TEST_F(RecStates, DelAndTheFocusRingStartTheMfAssistInManualFocus) {
    set(186, 34);
    set(STG_PARAM_ID_LENS_DETECT, 16);
    set(245, 0);
    set(20, 4);
    set(217, 16);
    set(19, 32);
    entering(372);
    EXPECT_EQ(on(QVT_KEY_DEL), Requests{QVT_REC_MF_ASSIST_START});
    EXPECT_EQ(on(QVT_EVENT_3807), (Requests{QVT_REC_MF_ASSIST_START}));
    EXPECT_EQ(rec_model().dial_guide, 0);
    struct Case {
        uint8_t focus, mf_assist, lv_zoom;
    } quiet[] = {{17, 16, 0}, {32, 1, 0}, {32, 16, 1}, {48, 16, 0}};
    for (const Case& c : quiet) {
        set(19, c.focus);
        set(217, c.mf_assist);
        rec_model().lv_zoom = c.lv_zoom;
        EXPECT_EQ(on(QVT_EVENT_3807), Requests{}) << int(c.focus) << " " << int(c.mf_assist) << " " << int(c.lv_zoom);
    }
    rec_model().lv_zoom = 0;
    EXPECT_EQ(app_Rec_GetCaptureStatus() & 0x700, 0);
    // Autofocus: DEL goes on to the flexible spot.
    set(19, 17);
    set(217, 16);
    EXPECT_EQ(on(QVT_KEY_DEL), Requests{QVT_REC_FLEXSPOT_START});
}

// The recording screen with its own scene, as the build makes it (uncompressed), loaded on its
// level by the top scenario: the scene answers the requests with the states.
class RecScene : public RecStates {
protected:
    void install_scenarios() override {
        scenegen::Program load;
        load.kind = 1;
        load.frames = {1};
        load.actions = {{"load", {"7", "rec"}}, {"stop", {}}};
        apptest::install_echo_scenario({load}, [](uint32_t id) { return id >= 7100 && id < 7600; });
        apptest::write_screen_scenario(CAMERA_SOURCE_DIR, "app_rec_snr");
    }
    // Posts a request to the scene and lets the application take what follows.
    static void request(uint32_t event) {
        evth_PostQvtEvent(APP_GetCurrentContext(), event);
        for (int i = 0; i < 8; ++i) {
            apptest::settle(20);
            pump();
        }
    }
};

// The view's scenario objects: an update hides the finder's information scene, the mode-dial
// guide and the live view's scene; the next view of a layout shows its scene again.
TEST_F(RecScene, AnUpdateOfTheScenarioObjectsHidesTheScenesUntilTheNextView) {
    auto hidden = [](uint32_t object) {
        QvEngineObject* root = view_PushScenario(0);
        QvEngineObject* o = root != nullptr ? DRAW_OSD_FindObject(root, object) : nullptr;
        view_PopScenario();
        EXPECT_NE(o, nullptr) << object;
        return o != nullptr && (o->flags & QV_OBJ_HIDDEN) != 0;
    };
    set(186, 16);
    app_Rec_SetDispType(REC_KIND_FINDER, 16);
    app_Rec_SetDispType(REC_KIND_FINDER, 16);
    ASSERT_EQ(view_rec_cmn_SetView(), 0);
    EXPECT_FALSE(hidden(11511));
    ASSERT_EQ(view_rec_UpdateScenarioObjects(), 0);
    for (uint32_t object : {11511u, 9731u, 12918u}) EXPECT_TRUE(hidden(object)) << object;
    EXPECT_TRUE(rec_view_Changed()) << "the panel changed: the next tick draws";
    ASSERT_EQ(view_rec_cmn_SetView(), 0);
    EXPECT_FALSE(hidden(11511)) << "the finder's scene stands again";
    // The live view's layouts show the live view's scene too.
    ASSERT_EQ(view_rec_Dispatch(12), 0);
    set(186, 34);
    app_Rec_SetDispType(REC_KIND_LV, 16);
    ASSERT_EQ(view_rec_GetLayout(), 9);
    ASSERT_EQ(view_rec_cmn_SetView(), 0);
    EXPECT_FALSE(hidden(12918));
    EXPECT_FALSE(hidden(11511));
}

// DEL in the live view's idle with the MF assist available: the scene starts the magnified
// display (395), whose first magnification waits for the display's answer (445).
TEST_F(RecScene, TheMfAssistStartsTheMagnifiedDisplay) {
    set(186, 34);
    set(STG_PARAM_ID_LENS_DETECT, 16);
    set(19, 32);
    set(217, 16);
    request(QVT_REC_RECLV_START);
    ASSERT_EQ(evth_GetNowState(APP_TYPE_REC), 372);
    scene({QVT_KEY_DEL});
    for (int i = 0; i < 8; ++i) {
        apptest::settle(20);
        pump();
    }
    EXPECT_EQ(evth_GetNowState(APP_TYPE_REC), 445);
    uint8_t level = 0;
    app_Rec_GetZoomPos(nullptr, nullptr, &level);
    EXPECT_EQ(level, 2);
}

// Leaving the screen ends what it showed: the magnified view's level, the control dial's guide
// and its timer, the blinks of the recognised scene, the display mode; the auto review keeps
// the restart kind for the shot it shows.
TEST_F(RecStates, LeavingTheScreenEndsTheMagnifiedViewTheDialGuideAndTheBlinks) {
    for (uint8_t reason : {uint8_t{0}, uint8_t{13}}) {
        SCOPED_TRACE(int(reason));
        app_Rec_ZoomPosInit();
        app_Rec_SetZoomLevel(2);
        rec_model().dial_guide = 1;
        app_Rec_DialGuideBlink(1);
        app_Rec_BlinkStart(2, 1);
        app_Rec_BlinkStart(3, 1);
        rec_model().disp_mode = 1;
        rec_model().restart_kind = 3;
        rec_model().exit_reason = reason;
        entering(484);
        uint8_t level = 9;
        app_Rec_GetZoomPos(nullptr, nullptr, &level);
        EXPECT_EQ(level, 0);
        EXPECT_EQ(rec_model().dial_guide, 0);
        EXPECT_FALSE(app_Rec_DialGuideBlinkIsOn());
        EXPECT_FALSE(app_Rec_BlinkIsOn(2));
        EXPECT_FALSE(app_Rec_BlinkIsOn(3));
        EXPECT_EQ(rec_model().disp_mode, 0);
        EXPECT_EQ(rec_model().restart_kind, 0);
    }
    // The live view magnified by its MF assist shows the whole picture again.
    set(186, 34);
    app_Rec_SetZoomLevel(2);
    app_Rec_ZoomSendWindow(0);
    ASSERT_NE(app_Rec_LastZoomWindow().rate, 0);
    rec_model().exit_reason = 0;
    entering(484);
    EXPECT_EQ(app_Rec_LastZoomWindow().rate, 0);
    rec_model().restart_kind = 3;
    rec_model().exit_reason = 10;
    entering(484);
    EXPECT_EQ(rec_model().restart_kind, 3);
}

// The live view's keys that leave: PLAY by setting 207, Fn to the help guide with the page set
// of the mode dial, a disabled setting's key refused with its invalid-operation type.
TEST_F(RecStates, TheLiveViewsKeysLeaveByTheirReasons) {
    set(186, 34);
    entering(372);
    set(207, 2);
    EXPECT_EQ(on(QVT_KEY_PLAY), Requests{QVT_REC_OTHERSTATE});
    EXPECT_EQ(rec_model().exit_reason, 19);
    entering(372);
    set(207, 1);
    on(QVT_KEY_PLAY);
    EXPECT_EQ(rec_model().exit_reason, 1);
    entering(372);
    EXPECT_EQ(on(3116), Requests{QVT_REC_OTHERSTATE});
    EXPECT_EQ(rec_model().exit_reason, 21);
    // The page set of the seeded mode dial (P, A, S, M: 19-22).
    uint8_t dial = app_Rec_GetRecMode();
    if (dial >= 1 && dial <= 4) {
        EXPECT_EQ(app_Rec_GetHelpGuideIndex(), 18 + dial);
    }
    entering(372);
    EXPECT_EQ(on(QVT_SW_LV_OVF_CHANGE_OVF), Requests{QVT_REC_OTHERSTATE});
    EXPECT_EQ(rec_model().exit_reason, 0);
    entering(372);
    EXPECT_EQ(on(QVT_SW_PWER_OFF), Requests{QVT_REC_OTHERSTATE});
    EXPECT_EQ(rec_model().exit_reason, 11);
    // The cable pulled again before the screen is left: no USB screen, the family restarts.
    for (uint32_t state : {372u, 380u, 382u, 422u, 331u}) {
        entering(state);
        rec_model().exit_reason = 9;
        on(QVT_USB_OUT);
        EXPECT_EQ(rec_model().exit_reason, 0) << state;
    }
}

// The custom key (DEL) at P, A, S and M set to the teleconverter: the screen restarts with the
// expanded display, as the teleconverter key of the finder does.
TEST_F(RecStates, TheLiveViewsCustomKeyOnTheTeleconverterTurnsTheExpandedDisplayOn) {
    const uint8_t dial = value(STG_PARAM_ID_MODE_DIAL);
    STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_MODE_DIAL, 1);
    ASSERT_EQ(value(STG_PARAM_ID_MODE_DIAL), 1);
    // The custom key on the teleconverter, AF on the wide area, and an interchangeable lens
    // attached with a quality that lets the magnification change.
    const std::pair<uint32_t, uint8_t> kValues[] = {{266, 20}, {20, 1}, {19, 17}, {242, 2},
                                                    {192, 16}, {108, 6}, {188, 16}};
    std::vector<std::pair<uint32_t, uint8_t>> saved;
    for (const auto& v : kValues) {
        saved.emplace_back(v.first, value(v.first));
        STG_SetValue(STG_MODE_EFFECTIVE, v.first, v.second);
        ASSERT_EQ(value(v.first), v.second) << v.first;
    }
    ASSERT_EQ(STG_IsEnabled(188), 1);
    set(186, 34);
    APP_SetSwitchState(APP_SW_LV_OVF, 2);
    APP_SetTransInfoRec(0);
    entering(372);
    EXPECT_EQ(on(QVT_KEY_DEL), Requests{QVT_REC_OTHERSTATE});
    EXPECT_EQ(rec_model().exit_reason, 0);
    EXPECT_EQ(APP_GetTransInfoRec(), REC_TRANS_TELECON);
    EXPECT_EQ(entering(484), Requests{QVT_REC_CHG_MODE});
    EXPECT_EQ(entering(301), Requests{QVT_REC_RECLV_START});
    EXPECT_EQ(rec_model().lv_zoom, 1);
    EXPECT_EQ(value(188), 17);
    EXPECT_EQ(entering(302), Requests{QVT_REC_EXPANSION_START});

    rec_model().lv_zoom = 0;
    REC_CAM_SetDialEnable(1);
    APP_SetTransInfoRec(0);
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) STG_SetValue(STG_MODE_EFFECTIVE, it->first, it->second);
    STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_MODE_DIAL, dial);
}

// In the live view's idle a lens locked or detached and the leave for the menu end the
// intelligent auto's background defocus and the expanded display: the screen comes back
// with neither.
TEST_F(RecStates, TheLensAndTheMenuEndTheDefocusAndTheExpandedDisplay) {
    const uint8_t dial = value(STG_PARAM_ID_MODE_DIAL), zoom = value(188);
    STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_MODE_DIAL, 64);
    ASSERT_EQ(value(STG_PARAM_ID_MODE_DIAL), 64);
    set(186, 34);
    struct Case {
        uint32_t event;
        uint32_t request;
        uint8_t exit_reason;
    } cases[] = {{3371, QVT_REC_NORMAL_START, 13}, {3381, QVT_REC_NORMAL_START, 13}, {4147, QVT_REC_OTHERSTATE, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        entering(372);
        app_Rec_SetSmartAutoStatus(1);
        ASSERT_EQ(REC_CAM_GetBokeMode(), 1);
        ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, 188, 0x17), STG_OK);
        rec_model().lv_zoom = 1;
        EXPECT_EQ(on(c.event), Requests{c.request});
        EXPECT_EQ(rec_model().exit_reason, c.exit_reason);
        EXPECT_EQ(REC_CAM_GetBokeMode(), 0);
        EXPECT_EQ(rec_model().lv_zoom, 0);
        EXPECT_EQ(value(188), 16);
    }
    app_Rec_SetSmartAutoStatus(0);
    rec_model().lv_zoom = 0;
    REC_CAM_SetDialEnable(1);
    STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_MODE_DIAL, dial);
    STG_SetValue(STG_MODE_EFFECTIVE, 188, zoom);
}

// A stored display type the screen does not know is taken as the information display.
TEST_F(RecStates, AnUnknownDisplayTypeStartsTheInformationDisplay) {
    for (uint32_t type : {1u, 16u, 17u, 0u, 99u}) {
        CMN_BkupWrite(0x2120400, type);
        uint32_t expected = type == 1 ? QVT_REC_NOINFO_START : type == 17 ? QVT_REC_GRAPHIC_START : QVT_REC_INFO_START;
        EXPECT_EQ(entering(311), Requests{expected}) << type;
    }
}

// A state outside 301-498 is refused and the current state stays; an unknown event changes
// nothing.
TEST_F(RecStates, ABadStateOrEventLeavesTheScreenAsItWas) {
    entering(322);
    entering(700);
    EXPECT_EQ(evth_GetNowState(APP_TYPE_REC), 322);
    EXPECT_EQ(on(9999), Requests{});
    EXPECT_EQ(on(QVT_CAPT_START), Requests{QVT_REC_MUTE});
}

// The key judge: nothing goes to capture control in the finder family; in the live-view idle
// the rows answer by the situation, in the direct live view every row passes.
// The ids of the commands posted to capture control's mailbox since it was last emptied.
std::vector<uint32_t> capture_commands() {
    std::vector<uint32_t> ids;
    alignas(8) uint8_t buffer[256];
    while (CMN_RcvMbfTmo(REC_CAM_MBF, buffer, 0) >= 0) {
        uint16_t kind = 0;
        uint32_t id = 0;
        std::memcpy(&kind, buffer, sizeof kind);
        std::memcpy(&id, buffer + 4, sizeof id);
        if (kind == RECCAM_MSG_CMD) ids.push_back(id);
    }
    return ids;
}

// A countdown that starts in a state with no self-timer of its own (the family choice, the
// finder's dialog, the display switches, the card-drive change) is cancelled at once.
TEST_F(RecStates, ACountdownWhereNoSelfTimerBelongsIsCancelledAtOnce) {
    constexpr uint32_t kCancelSelfTimer = 50;
    set(186, 16);
    for (uint32_t state : {301u, 331u, 482u, 483u, 491u}) {
        SCOPED_TRACE(state);
        entering(state);
        capture_commands();
        on(QVT_SELFTIMER_STATUS_COUNTDOWN);
        const std::vector<uint32_t> sent = capture_commands();
        EXPECT_NE(std::find(sent.begin(), sent.end(), kCancelSelfTimer), sent.end());
    }
}

TEST_F(RecStates, TheKeyJudgeAnswersByTheScreenState) {
    app_Rec_PublishJudgeState(322, 0, 0);
    for (int32_t row = 0; row < 7; ++row) EXPECT_EQ(app_Rec_JudgeKeyRow(row), 0) << row;
    app_Rec_PublishJudgeState(422, 0, 0);
    for (int32_t row = 0; row < 7; ++row) EXPECT_EQ(app_Rec_JudgeKeyRow(row), 1) << row;
    EXPECT_EQ(app_Rec_JudgeKeyRow(7), 255);
    // The live-view idle in no special situation: no row passes.
    app_Rec_PublishJudgeState(372, 0, 0);
    if (app_Rec_GetRecMode() != 4 && app_Rec_GetRecMode() != 64) {
        for (int32_t row = 0; row < 7; ++row) EXPECT_EQ(app_Rec_JudgeKeyRow(row), 0) << row;
    }
    // Magnified (the draw state with a level): as the direct live view.
    app_Rec_PublishJudgeState(371, 2, 0);
    EXPECT_EQ(app_Rec_JudgeKeyRow(0), 1);
}

// MF peaking: the live view's draw state sends it on for a manual focus (MF or DMF) unless
// setting 279 turns it off, an external output is on or the expanded display is on without
// backup item 0x1131000; its levels come from the backup items of the level, its colour from
// setting 280. The magnified display without that item and the screen's end send it off.
TEST_F(RecStates, PeakingFollowsTheManualFocusAndGoesOffWithTheScreen) {
    const uint8_t level = value(279), focus = value(19), colour = value(280);
    const uint32_t items[] = {0x1131000, 0x1131100, 0x1131200, 0x1131300, 0x1131400, 0x1131500, 0x1131600};
    for (uint32_t i = 0; i < 7; ++i) ASSERT_EQ(CMN_BkupWrite(items[i], i == 0 ? 0 : 0x20 + i), 0);
    struct Case {
        const char* what;
        uint8_t level, focus, colour, output, lv_zoom, zoom_item;
        uint8_t on, a, b;
        uint32_t colour_word;
    } cases[] = {
        {"MF, level 16", 16, 32, 2, 0, 0, 0, 1, 0x23, 0x26, 0xF05A51},
        {"DMF, level 18", 18, 48, 3, 0, 0, 0, 1, 0x21, 0x24, 0x9210D2},
        {"another level, white", 17, 32, 1, 0, 0, 0, 1, 0x22, 0x25, 0x8080EB},
        {"setting 279 off", 1, 48, 2, 0, 0, 0, 0, 0x22, 0x25, 0x8080EB},
        {"auto focus", 16, 17, 2, 0, 0, 0, 0, 0x22, 0x25, 0x8080EB},
        {"external output", 16, 32, 2, 2, 0, 0, 0, 0x22, 0x25, 0x8080EB},
        {"expanded without the item", 16, 32, 2, 0, 1, 0, 0, 0x22, 0x25, 0x8080EB},
        {"expanded with the item", 16, 32, 2, 0, 1, 1, 1, 0x23, 0x26, 0xF05A51},
    };
    set(186, 34);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, 279, c.level), STG_OK);
        ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, 19, c.focus), STG_OK);
        ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, 280, c.colour), STG_OK);
        APP_SetOutputSignalType(c.output);
        rec_model().lv_zoom = c.lv_zoom;
        ASSERT_EQ(CMN_BkupWrite(0x1131000, c.zoom_item), 0);
        entering(371);
        const DrawOsdPeaking sent = app_Rec_LastPeaking();
        EXPECT_EQ(sent.p[1], c.on);
        EXPECT_EQ(sent.p[2], c.a);
        EXPECT_EQ(sent.p[6], c.b);
        EXPECT_EQ(sent.colour, c.colour_word);
    }
    APP_SetOutputSignalType(0);
    rec_model().lv_zoom = 0;
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, 279, 16), STG_OK);
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, 19, 32), STG_OK);
    // The direct form's magnified display keeps it only with the item.
    for (uint8_t item : {1, 0}) {
        ASSERT_EQ(CMN_BkupWrite(0x1131000, item), 0);
        entering(371);
        ASSERT_EQ(app_Rec_LastPeaking().p[1], 1);
        set(186, 33);
        entering(445);
        EXPECT_EQ(app_Rec_LastPeaking().p[1], item) << int(item);
        set(186, 34);
    }
    // Leaving the recording screen (here for the menu) turns it off.
    entering(371);
    ASSERT_EQ(app_Rec_LastPeaking().p[1], 1);
    rec_model().exit_reason = 3;
    EXPECT_EQ(entering(484), Requests{QVT_REC_STANDBY});
    EXPECT_EQ(app_Rec_LastPeaking().p[1], 0);
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, 279, level), STG_OK);
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, 19, focus), STG_OK);
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, 280, colour), STG_OK);
}

// ---- the direct live view ------------------------------------------------------------------------------

// DEL in the direct idle: the magnified display's start state (395) sets it up (the exposure
// display's information type, capture control's dials off) and takes level 2, then DEL 3 and
// 2 again, the window starting at the centre {16, 10}; a cursor key moves it; the timer's end
// leaves the direct form.
TEST_F(RecStates, DelMagnifiesTheDirectLiveView) {
    set(186, 33);
    set(19, 17);
    set(107, 0);
    app_Rec_ZoomPosReset();
    entering(422);
    EXPECT_EQ(on(QVT_KEY_DEL), Requests{QVT_REC_DIRECT_ZOOM_START});
    rec_model().deferred_event = QVT_CAPT_START;
    EXPECT_EQ(entering(395), Requests{QVT_REC_ZOOM});
    EXPECT_EQ(rec_model().deferred_event, REC_DEFERRED_NONE);
    EXPECT_EQ(app_Rec_GetDispType(REC_KIND_EXPOSURE), 16);
    entering(422);
    const uint8_t levels[] = {2, 3, 2};
    for (size_t i = 0; i < sizeof levels; ++i) {
        const uint8_t want = levels[i];
        if (i != 0) { EXPECT_EQ(on(QVT_KEY_DEL), Requests{QVT_REC_ZOOM}); }
        uint8_t x = 0, y = 0, level = 0;
        app_Rec_GetZoomPos(&x, &y, &level);
        EXPECT_EQ(level, want);
        EXPECT_EQ(x, 16);
        EXPECT_EQ(y, 10);
    }
    EXPECT_EQ(on(3121), Requests{QVT_REC_ZOOM});
    uint8_t x = 0, y = 0;
    app_Rec_GetZoomPos(&x, &y, nullptr);
    EXPECT_EQ(y, 9);
    // The display's answer returns to the idle's draw state.
    entering(445);
    EXPECT_EQ(on(QVT_ZOOM_WINDOW_FINISH), Requests{QVT_REC_UPDATE});
    entering(422);
    EXPECT_EQ(on(QVT_ZOOM_TIMER_TIMEOUT), (Requests{QVT_ZOOM_TIMER_TIMEOUT, QVT_REC_OTHERSTATE}));
    EXPECT_EQ(rec_model().exit_reason, 0);
    EXPECT_EQ(rec_model().zoom_end, 1);
}

// The focus ring turned while the direct live view is magnified starts the timer again: the
// magnification ends the timer's 2 s after the last turn, not after the DEL that began it.
TEST_F(RecStates, TheFocusRingKeepsTheDirectMagnificationUp) {
    set(186, 33);
    set(217, 16);
    app_Rec_ZoomPosInit();
    app_Rec_SetZoomLevel(2);
    entering(422);
    ASSERT_EQ(app_Rec_StartZoomTimer(), 0);
    apptest::settle(1500);
    EXPECT_EQ(on(QVT_EVENT_3807), Requests{});
    APP_DbgEventHistoryClear();
    apptest::settle(1000);
    pump();
    EXPECT_EQ(requests(), Requests{});
    apptest::settle(1500);
    pump();
    EXPECT_EQ(requests(), (Requests{QVT_ZOOM_TIMER_TIMEOUT, QVT_REC_OTHERSTATE}));
}

// A shot or the self-timer while magnified: the event is kept for the magnified display's end.
TEST_F(RecStates, ACaptureWhileMagnifiedWaitsForTheDirectFormsEnd) {
    set(186, 33);
    entering(445);
    EXPECT_EQ(on(QVT_CAPT_START), Requests{QVT_REC_DIRECT_ZOOM_END});
    EXPECT_EQ(rec_model().deferred_event, QVT_CAPT_START);
    // Power off during the request waits for the answer, which then leaves by it.
    on(QVT_SW_PWER_OFF);
    on(QVT_USB_IN);
    EXPECT_EQ(rec_model().exit_reason, 11);
    EXPECT_EQ(on(QVT_ZOOM_RATE_FINISH), Requests{QVT_REC_OTHERSTATE});
}

// The full press while magnified: the release start is held and the magnified display ends.
TEST_F(RecStates, TheReleaseStartWhileMagnifiedEndsTheMagnificationFirst) {
    set(186, 33);
    app_Rec_ZoomPosInit();
    app_Rec_SetZoomLevel(2);
    entering(422);
    EXPECT_EQ(on(4064), Requests{QVT_REC_DIRECT_ZOOM_END});
    EXPECT_EQ(rec_model().deferred_event, 4064);
    app_Rec_SetZoomLevel(0);
    EXPECT_EQ(on(4064), Requests{QVT_REC_DIRECT_CANCEL});
}

// The magnified display's end (396) replays what was held (unmagnified at its entry; magnified
// once the display has answered the end of the magnification, which the scenario case shows):
// a capture runs the direct capture's mute, the self-timer its countdown; a panorama, with no
// direct capture state, leaves the direct form (the family starts again), as the end with
// nothing held does.
TEST_F(RecStates, TheMagnifiedDisplaysEndReplaysTheHeldEvent) {
    set(186, 33);
    struct Case {
        uint16_t held;
        uint32_t request;
    } cases[] = {
        {QVT_CAPT_START, QVT_REC_MUTE},
        {QVT_SELFTIMER_STATUS_COUNTDOWN, QVT_REC_SELFTIMER},
        {4064, QVT_REC_DIRECT_CANCEL},  // capture control's release start: the direct capture
        {4301, QVT_REC_OTHERSTATE},
        {REC_DEFERRED_NONE, QVT_REC_OTHERSTATE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        rec_model().deferred_event = c.held;
        rec_model().exit_reason = REC_EXIT_NONE;
        app_Rec_SetZoomLevel(0);
        EXPECT_EQ(entering(396), Requests{c.request});
        EXPECT_EQ(rec_model().deferred_event, REC_DEFERRED_NONE);
        if (c.request == QVT_REC_OTHERSTATE) { EXPECT_EQ(rec_model().exit_reason, 0); }
        // An event held while the end waits for the display is replayed by its answer.
        rec_model().deferred_event = c.held;
        EXPECT_EQ(on(QVT_ZOOM_RATE_FINISH), Requests{c.request});
    }
}

// The exposure adjustment's display (411): magnification 1 at the window's first place, the
// information or no-information display by its own stored type (an unknown one the
// information); 412 and 413 store theirs.
TEST_F(RecStates, TheDirectExposureDisplayMagnifiesOnceByItsOwnType) {
    set(186, 33);
    struct Type {
        uint8_t stored;
        uint32_t request;
    } types[] = {{1, QVT_REC_NOINFO_START}, {16, QVT_REC_INFO_START}, {17, QVT_REC_INFO_START}};
    for (const Type& t : types) {
        app_Rec_SetDispType(REC_KIND_EXPOSURE, t.stored);
        app_Rec_SetZoomLevel(0);
        EXPECT_EQ(entering(411), Requests{t.request}) << int(t.stored);
        uint8_t x = 0, y = 0, level = 0;
        app_Rec_GetZoomPos(&x, &y, &level);
        EXPECT_EQ(level, 1);
    }
    entering(413);
    EXPECT_EQ(app_Rec_GetDispType(REC_KIND_EXPOSURE), 1);
    entering(412);
    EXPECT_EQ(app_Rec_GetDispType(REC_KIND_EXPOSURE), 16);
    // Magnified, the direct form's start goes to this display.
    EXPECT_EQ(entering(401), Requests{QVT_REC_EXPANSION_START});
    app_Rec_SetZoomLevel(0);
}

// AEL in the direct exposure update steps the magnification 1, 2, 3 and back to 0, which
// restarts the normal display (exit reason 13).
TEST_F(RecStates, AelFourTimesInTheDirectExposureUpdateEndsTheMagnification) {
    set(186, 33);
    app_Rec_ZoomPosReset();
    entering(436);
    const uint8_t reasons[] = {15, REC_EXIT_NONE, 15, 13};
    for (uint8_t want : reasons) {
        EXPECT_EQ(on(3061), Requests{QVT_REC_CHG_APP_MODE});
        EXPECT_EQ(rec_model().exit_reason, want);
    }
    uint8_t level = 9;
    app_Rec_GetZoomPos(nullptr, nullptr, &level);
    EXPECT_EQ(level, 0);
    entering(438);
    EXPECT_EQ(on(QVT_APP_CHG_FIN), Requests{QVT_REC_NORMAL_START});
}

// A stored display type the direct form does not know starts the information display.
TEST_F(RecStates, TheDirectFormStartsTheInformationForAnUnknownType) {
    set(186, 33);
    app_Rec_ZoomPosReset();
    struct Type {
        uint8_t stored;
        uint32_t request;
    } types[] = {{1, QVT_REC_NOINFO_START}, {3, QVT_REC_INFO_START}, {17, QVT_REC_GRAPHIC_START}, {0, QVT_REC_INFO_START}};
    for (const Type& t : types) {
        set(204, t.stored);
        EXPECT_EQ(entering(401), Requests{t.request}) << int(t.stored);
    }
    EXPECT_EQ(entering(421), Requests{QVT_REC_IDLE});
}

// The direct capture, step by step: the release start of capture control in the idle leaves the
// direct form (425) for the path the switch names, which the display's answer stores in setting
// 186 (a repeat asks again, 5 waits to power off); the release (448), mute, capture, NR and HDR
// as in the other families; the review's entry carries out what waited for it.
TEST_F(RecStates, TheDirectCaptureRunsFromTheReleaseStartToTheReview) {
    constexpr uint32_t kReleaseStart = 4064;
    set(186, 33);
    set(140, 128);
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, 3, 16), STG_OK);
    APP_SetMediaCheck(APP_MEDIA_CHECK_BITS, 0);
    struct Step {
        uint32_t state;  // entered first (0: none)
        uint32_t event;  // then this event (0: none), with its first payload bytes
        std::vector<uint8_t> payload;
        Requests want;
    } steps[] = {
        {422, kReleaseStart, {0}, {QVT_REC_DIRECT_CANCEL}},
        {425, 0, {}, {}},
        {0, QVT_LV_OVF_CHG_FIN, {0, 0, 4}, {}},
        {0, QVT_LV_OVF_CHG_FIN, {0, 0, 0}, {QVT_REC_CAPTURE_START}},
        {448, QVT_CAPT_START, {}, {QVT_REC_MUTE}},
        {424, 0, {}, {QVT_REC_CAPTURE}},
        {426, QVT_CAPT_END, {1, 1}, {QVT_REC_START_NR}},
        {440, 0, {}, {QVT_REC_NR}},
        {427, QVT_SW_PWER_OFF, {}, {}},
        {0, QVT_NR_END, {}, {QVT_REC_START_HDR}},
        {428, 0, {}, {QVT_REC_HDR}},
        {429, QVT_AUTO_HDR_INFO, {}, {QVT_REC_AUTOREVIEW}},
        // Power off came during NR: the review's entry leaves for it, from the finder's family.
        {430, 0, {}, {QVT_REC_RECEND}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "state " << step.state << " event " << step.event);
        Requests got = step.state != 0 ? entering(step.state) : Requests{};
        if (step.event != 0) {
            std::memset(APP_CurrentEventData, 0, sizeof APP_CurrentEventData);
            std::copy(step.payload.begin(), step.payload.end(), APP_CurrentEventData);
            got = on(step.event);
        }
        EXPECT_EQ(got, step.want);
        if (step.state == 426) { EXPECT_EQ(value(186), 16) << "the finder's path the display reached"; }
    }
    EXPECT_EQ(rec_model().exit_reason, 11);
    EXPECT_EQ(rec_model().pending, 0);
}

// The review's entry in the direct capture: the review alone leaves for it (10); the review with
// a media event, or none wanted, starts the family of the path again (0); USB leaves for USB; the
// display's answer 5 waits for the power off; a capture the companion did not start ends the
// check and starts the family again.
TEST_F(RecStates, TheDirectReviewCarriesOutWhatWaitedForTheShot) {
    set(186, 33);
    set(140, 16);
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, 3, 16), STG_OK);
    struct Case {
        uint32_t during;  // an event in the capture state
        uint8_t exit;
        uint32_t request;
    } cases[] = {{0, 10, QVT_REC_OTHERSTATE}, {QVT_COMPLETE_MOUNT, 0, QVT_REC_OTHERSTATE}, {QVT_SW_LV_OVF_CHANGE_OVF, 0, QVT_REC_OTHERSTATE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.during);
        set(186, 33);
        entering(425);
        EXPECT_EQ(rec_model().pending, REC_PENDING_REVIEW);
        std::memset(APP_CurrentEventData, 0, sizeof APP_CurrentEventData);
        APP_CurrentEventData[0] = 1;  // the live view's path
        EXPECT_EQ(on(QVT_LV_OVF_CHG_FIN), Requests{QVT_REC_CAPTURE_START});
        EXPECT_EQ(value(186), 34);
        entering(426);
        if (c.during != 0) { EXPECT_EQ(on(c.during), Requests{}); }
        EXPECT_EQ(entering(430), Requests{c.request});
        EXPECT_EQ(rec_model().exit_reason, c.exit);
        EXPECT_EQ(rec_model().direct_change, 1);
    }
    set(186, 33);
    entering(425);
    entering(429);
    EXPECT_EQ(on(QVT_USB_IN), Requests{});
    entering(430);
    EXPECT_EQ(rec_model().exit_reason, 9);

    set(186, 33);
    entering(425);
    std::memset(APP_CurrentEventData, 0, sizeof APP_CurrentEventData);
    APP_CurrentEventData[2] = 5;
    EXPECT_EQ(on(QVT_LV_OVF_CHG_FIN), Requests{QVT_REC_WAIT_PROC_END});
    EXPECT_EQ(rec_model().wait_reason, REC_WAIT_POWER_OFF_HDMI);
    EXPECT_EQ(value(186), 33) << "the display stays in the direct form";

    entering(448);
    EXPECT_EQ(on(4073), Requests{QVT_REC_OTHERSTATE});
    EXPECT_EQ(rec_model().exit_reason, 0);
}

// The self-timer of a direct shot counts down once the direct form is left (the drive mode's
// self-timer keeps the dialog hold for the mute); an event that came while the display changed
// ends it at the entry, and the countdown's end starts the family again; power off during the
// countdown makes the shot that starts wait for its end.
TEST_F(RecStates, TheDirectSelfTimerCountsDownOutsideTheDirectForm) {
    set(186, 33);
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, 3, 80), STG_OK);
    entering(425);
    EXPECT_EQ(rec_model().direct_hold, 1);
    EXPECT_EQ(on(QVT_COMPLETE_MOUNT), Requests{});
    entering(448);
    EXPECT_EQ(on(QVT_SELFTIMER_STATUS_COUNTDOWN), Requests{QVT_REC_SELFTIMER});
    entering(423);
    EXPECT_EQ(rec_model().selftimer_action, 1) << "the mount ended the countdown";
    EXPECT_EQ(on(QVT_SELFTIMER_STATUS_COUNTDOWN_NONE), Requests{QVT_REC_OTHERSTATE});
    EXPECT_EQ(rec_model().exit_reason, 0);

    rec_model().pending = 0;
    entering(423);
    EXPECT_EQ(on(QVT_SW_PWER_OFF), Requests{});
    EXPECT_EQ(on(QVT_CAPT_START), Requests{QVT_REC_WAIT_PROC_END});
    EXPECT_EQ(rec_model().wait_reason, REC_WAIT_POWER_OFF);
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, 3, 16), STG_OK);
}

// The direct idle's media dialog has its state: the release lock's change closes it, the mode
// dial leaves the direct form, USB leaves for USB.
TEST_F(RecStates, TheDirectDialogClosesOrLeavesTheDirectForm) {
    set(186, 33);
    set(169, 1);
    APP_SetMediaCheck(APP_MEDIA_CHECK_MEDIUM, 1);
    EXPECT_EQ(entering(422), Requests{QVT_REC_DLG});
    APP_SetMediaCheck(APP_MEDIA_CHECK_BITS, 0);
    EXPECT_EQ(entering(431), Requests{});
    EXPECT_EQ(on(QVT_RELEASE_LOCK_OFF), Requests{QVT_REC_UPDATE});
    EXPECT_EQ(rec_model().dialog_id, REC_DIALOG_NONE);
    struct Case {
        uint32_t event;
        uint8_t exit;
    } cases[] = {{3451, 0}, {QVT_SW_LV_OVF_CHANGE_OVF, 0}, {QVT_USB_IN, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        rec_model().dialog_id = 777;
        rec_model().direct_change = 0;
        entering(431);
        EXPECT_EQ(on(c.event), Requests{QVT_REC_OTHERSTATE});
        EXPECT_EQ(rec_model().exit_reason, c.exit);
        EXPECT_EQ(rec_model().dialog_id, REC_DIALOG_NONE);
        if (c.exit == 0) { EXPECT_EQ(rec_model().direct_change, 1); }
    }
}

// The direct family's handler rows, as a table {state, event, requests posted, exit reason
// after (kUnset: left as it was)}: each state is entered afresh, with an exit reason no row
// sets, and takes the one event.
TEST_F(RecStates, TheDirectStatesAnswerTheirHandlerRows) {
    set(186, 33);
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, 3, 16), STG_OK);
    APP_SetMediaCheck(APP_MEDIA_CHECK_BITS, 0);
    // The events the screen's tables name by their ids.
    constexpr uint32_t kApoTimeout = 4041, kHdmiPlay = 4181, kSlideshow = 3708, kCecRootMenu = 3761, kCecStandby = 3751,
                       kDrawFinish = 4601, kKeyDrive = 3064, kKeyPopup = 3146,
                       kAnimeTimeout = 4042, kCaptNotStarted = 4073,
                       kEvent3903 = 3903, kFlashInPowerOn = 3852, kLensInfo3rdGen = 3860,
                       kKeyFunc = 3116, kKeyTelecon = 3067, kModeP = 3451;
    constexpr int kUnset = 99;
    struct Row {
        uint32_t state, event;
        Requests want;
        int exit;
    } rows[] = {
        // 422 (idle): the keys and timers that leave by their reasons.
        {422, QVT_KEY_PLAY, {QVT_REC_OTHERSTATE}, 1},
        {422, QVT_KEY_MENU, {QVT_REC_OTHERSTATE}, 0},
        {422, kApoTimeout, {QVT_REC_OTHERSTATE}, 12},
        {422, kHdmiPlay, {QVT_REC_OTHERSTATE}, 16},
        {422, kSlideshow, {QVT_REC_OTHERSTATE}, 2},
        {422, kCecRootMenu, {QVT_REC_OTHERSTATE}, 18},
        {422, kCecStandby, {QVT_REC_OTHERSTATE}, 17},
        {422, kEvent3903, {QVT_REC_OTHERSTATE}, 0},
        {422, kFlashInPowerOn, {QVT_REC_OTHERSTATE}, 0},
        {422, kLensInfo3rdGen, {QVT_REC_OTHERSTATE}, 0},
        {422, QVT_COMPLETE_UNMOUNT, {}, kUnset},
        {422, QVT_KEY_S1_ON, {QVT_REC_OTHERSTATE}, 0},
        {422, QVT_RELEASE_LOCK_ON, {QVT_REC_UPDATE}, kUnset},
        {422, kDrawFinish, {}, kUnset},
        // 423 (self-timer).
        {423, QVT_SW_PWER_OFF, {}, kUnset},
        {423, kKeyDrive, {}, kUnset},
        {423, kKeyPopup, {}, kUnset},
        {423, QVT_USB_IN, {}, kUnset},
        {423, kHdmiPlay, {}, kUnset},
        {423, kCecStandby, {QVT_REC_OTHERSTATE}, 17},
        {423, kAnimeTimeout, {}, kUnset},
        // 424 (mute), 425 (direct cancel), 448 (capture start), 426 (capture).
        {424, kCaptNotStarted, {QVT_REC_OTHERSTATE}, 0},
        {425, QVT_DISP_CTL_OVFLV_FIN, {}, kUnset},
        {425, QVT_SW_PWER_OFF, {QVT_REC_WAIT_PROC_END}, kUnset},
        {425, QVT_SW_LV_OVF_CHANGE_OVF, {}, kUnset},
        {425, QVT_MOUNT_START, {}, kUnset},
        {448, QVT_SW_PWER_OFF, {QVT_REC_OTHERSTATE}, 11},
        {448, kCaptNotStarted, {QVT_REC_OTHERSTATE}, 0},
        {448, QVT_KEY_MODE_MEDIA, {}, kUnset},
        {426, kAnimeTimeout, {}, kUnset},
        {426, QVT_SW_PWER_OFF, {QVT_REC_WAIT_PROC_END}, kUnset},
        {426, kCaptNotStarted, {QVT_REC_OTHERSTATE}, 0},
        // 427 (NR), 429 (HDR), 441 (HDR warning): the switches and media wait for the review.
        {427, QVT_SW_LV_OVF_CHANGE_LV, {}, kUnset},
        {427, QVT_USB_IN, {}, kUnset},
        {427, QVT_SW_PWER_OFF, {}, kUnset},
        {429, QVT_COMPLETE_UNMOUNT, {}, kUnset},
        {429, QVT_USB_IN, {}, kUnset},
        {441, QVT_KEY_SET, {QVT_REC_AUTOREVIEW}, kUnset},
        {441, QVT_SW_PWER_OFF, {}, kUnset},
        // 431 (dialog).
        {431, kAnimeTimeout, {}, kUnset},
        {431, QVT_RELEASE_LOCK_ON, {QVT_REC_UPDATE}, kUnset},
        {431, QVT_KEY_MODE_MEDIA, {QVT_REC_UPDATE}, kUnset},
        {431, QVT_SW_LV_OVF_CHANGE_LV, {QVT_REC_OTHERSTATE}, 0},
        {431, QVT_SW_PWER_OFF, {QVT_REC_OTHERSTATE}, 11},
        // 433-435 and 449-450 (AF check): USB and power off wait for the check's end.
        {433, QVT_USB_IN, {QVT_REC_WAIT_PROC_RAF_END}, 9},
        {433, QVT_SW_PWER_OFF, {QVT_REC_WAIT_PROC_RAF_END}, 11},
        {434, kAnimeTimeout, {}, kUnset},
        {434, QVT_KEY_SET, {}, kUnset},
        {434, kKeyPopup, {QVT_REC_UPDATE}, kUnset},
        {434, QVT_USB_IN, {QVT_REC_WAIT_PROC_RAF_END}, 9},
        {434, kApoTimeout, {QVT_REC_OTHERSTATE}, 12},
        {434, QVT_RELEASE_LOCK_ON, {QVT_REC_UPDATE}, kUnset},
        {434, kHdmiPlay, {QVT_REC_OTHERSTATE}, 16},
        {435, QVT_SW_PWER_OFF, {QVT_REC_WAIT_PROC_RAF_END}, 11},
        {435, QVT_USB_IN, {QVT_REC_WAIT_PROC_RAF_END}, 9},
        {449, QVT_USB_IN, {}, 9},
        {449, QVT_SW_PWER_OFF, {}, 11},
        {450, QVT_USB_IN, {}, 9},
        {450, QVT_SW_PWER_OFF, {}, 11},
        // 436 (exposure update): the keys that leave, and those that end the update first.
        {436, QVT_KEY_PLAY, {QVT_REC_OTHERSTATE}, 1},
        {436, QVT_KEY_MENU, {QVT_REC_OTHERSTATE}, 3},
        {436, kKeyFunc, {QVT_REC_OTHERSTATE}, 5},
        {436, kSlideshow, {QVT_REC_OTHERSTATE}, 2},
        {436, kCecRootMenu, {QVT_REC_OTHERSTATE}, 18},
        {436, kCecStandby, {QVT_REC_OTHERSTATE}, 17},
        {436, kApoTimeout, {QVT_REC_OTHERSTATE}, 12},
        {436, kKeyPopup, {QVT_REC_CHG_APP_MODE}, kUnset},
        {436, kKeyTelecon, {QVT_REC_CHG_APP_MODE}, kUnset},
        {436, kModeP, {QVT_REC_CHG_APP_MODE}, 0},
        {436, QVT_SW_LV_OVF_CHANGE_OVF, {QVT_REC_CHG_APP_MODE}, 0},
        {436, QVT_KEY_SET, {QVT_REC_CHG_APP_MODE}, REC_EXIT_NONE},
        {436, QVT_KEY_S1_ON, {QVT_REC_CHG_APP_MODE}, REC_EXIT_NONE},
        {436, kDrawFinish, {}, kUnset},
        // 445 (magnified), 396 (its end).
        {445, QVT_COMPLETE_MOUNT, {}, kUnset},
        {396, QVT_COMPLETE_MOUNT, {}, kUnset},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "state " << row.state << " event " << row.event);
        entering(row.state);
        rec_model().exit_reason = kUnset;
        std::memset(APP_CurrentEventData, 0, sizeof APP_CurrentEventData);
        EXPECT_EQ(on(row.event), row.want);
        EXPECT_EQ(rec_model().exit_reason, row.exit);
        rec_model().pending = 0;
        rec_model().af_phase = 0;
        rec_model().af_check = 0;
    }
}

// The finder family's idles and dialog and the display switch before a leave, by their rows:
// a recording key (3901, which the common table makes of the shutter and the switches) takes
// the guides, the dial guide and the blinks away in both idles; the external flash's other
// status closes the invalid-operation guide; a card's mount ends the dial guide, its removal
// the guides as well; USB out forgets a USB exit; the LV switch closes
// the finder's dialog and switches; during the display switch the media key and a mount that
// ends an auto-review leave drop the asked transition.
TEST_F(RecStates, TheFinderStatesAnswerTheirRows) {
    constexpr uint32_t kRecKey = 3901, kFlashOther = 3855, kAnimeTimeout = 4042;
    constexpr int kUnset = 99;
    struct Row {
        uint32_t state;
        uint8_t path;
        uint32_t event;
        uint8_t exit_before;
        Requests want;
        int exit;
        bool guides_gone;
    } rows[] = {
        {322, 16, kRecKey, kUnset, {}, kUnset, true},
        {372, 34, kRecKey, kUnset, {}, kUnset, true},
        {322, 16, kFlashOther, kUnset, {}, kUnset, true},
        {322, 16, QVT_USB_OUT, 9, {}, 0, false},
        {322, 16, QVT_COMPLETE_UNMOUNT, kUnset, {QVT_REC_UPDATE}, kUnset, true},
        {322, 16, QVT_COMPLETE_MOUNT, kUnset, {QVT_REC_UPDATE}, kUnset, false},
        {482, 16, QVT_USB_OUT, 9, {}, 0, false},
        {331, 16, QVT_SW_LV_OVF_CHANGE_LV, kUnset, {QVT_REC_RECEND}, 0, false},
        {331, 16, kAnimeTimeout, kUnset, {}, kUnset, false},
        {482, 16, QVT_KEY_MODE_MEDIA, kUnset, {}, 0, false},
        {483, 16, QVT_COMPLETE_MOUNT, 10, {}, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "state " << row.state << " event " << row.event);
        set(186, row.path);
        entering(row.state);
        RecModel& m = rec_model();
        m.exit_reason = row.exit_before;
        m.dial_guide = 1;
        m.inv_guide = 1;
        m.dialog_id = 768;
        APP_SetTransInfoRec(REC_TRANS_LV_BUTTON);
        std::memset(APP_CurrentEventData, 0, sizeof APP_CurrentEventData);
        EXPECT_EQ(on(row.event), row.want);
        EXPECT_EQ(m.exit_reason, row.exit);
        if (row.guides_gone) {
            EXPECT_EQ(m.dial_guide, 0);
            EXPECT_EQ(m.inv_guide, 0);
        }
        if (row.state == 331 && row.event == QVT_SW_LV_OVF_CHANGE_LV) { EXPECT_EQ(m.dialog_id, REC_DIALOG_NONE); }
        if (row.event == QVT_COMPLETE_MOUNT && row.state == 322) { EXPECT_EQ(m.dial_guide, 0); }
        if (row.state == 482 || row.state == 483) {
            EXPECT_EQ(APP_GetTransInfoRec(), row.event == QVT_USB_OUT ? REC_TRANS_LV_BUTTON : 0);
        }
        APP_SetTransInfoRec(0);
        m.dialog_id = REC_DIALOG_NONE;
        m.inv_guide = 0;
    }
}

// The live view's self-timer: a lens locked or detached ends the expanded display at once
// (exit reason 13, the normal display) and the countdown in a redraw; an HDMI play request
// leaves for playback at its end; the movie key makes the countdown's end restart the screen
// with transition info 7.
TEST_F(RecStates, TheLiveViewsSelfTimerTakesTheLensAndTheMovieKey) {
    set(186, 34);
    for (uint32_t lens : {3371u, 3372u, 3381u, 3382u, 3383u}) {
        SCOPED_TRACE(lens);
        entering(373);
        RecModel& m = rec_model();
        m.selftimer_action = 0;
        m.lv_zoom = 1;
        m.exit_reason = REC_EXIT_NONE;
        EXPECT_EQ(on(lens), Requests{QVT_REC_NORMAL_START});
        EXPECT_EQ(m.exit_reason, 13);
        EXPECT_EQ(m.lv_zoom, 0);
        EXPECT_EQ(m.selftimer_action, 1);
    }
    // An HDMI play request ends the countdown and leaves for playback (exit reason 16).
    entering(373);
    rec_model().selftimer_action = 0;
    if (REC_CAM_IsBusy() != 1) {
        on(4181);
        EXPECT_EQ(rec_model().selftimer_action, 5);
        EXPECT_EQ(on(QVT_SELFTIMER_STATUS_COUNTDOWN_NONE), Requests{QVT_REC_OTHERSTATE});
        EXPECT_EQ(rec_model().exit_reason, 16);
    }
    entering(373);
    rec_model().selftimer_action = 0;
    APP_SetTransInfoRec(0);
    on(3903);
    EXPECT_EQ(rec_model().selftimer_action, 7);
    EXPECT_EQ(on(QVT_SELFTIMER_STATUS_COUNTDOWN_NONE), Requests{QVT_REC_OTHERSTATE});
    EXPECT_EQ(APP_GetTransInfoRec(), 7);
    APP_SetTransInfoRec(0);
}

// The mode dial during the live view's countdown: the countdown's end redraws the screen with
// the new mode's guide (setting 168 on) and, on the graphic display, the scales' redraw.
TEST_F(RecStates, TheModeDialDuringTheLiveViewsSelfTimerShowsTheNewModesGuide) {
    set(186, 34);
    set(168, 16);
    app_Rec_SetDispType(REC_KIND_LV, 17);
    RecModel& m = rec_model();
    m.mode_guide_bits = 0;
    entering(373);
    m.selftimer_action = 0;
    on(3452);
    EXPECT_EQ(m.selftimer_action, 2);
    EXPECT_EQ(m.mode_guide_bits, 3);
    EXPECT_EQ(on(QVT_SELFTIMER_STATUS_COUNTDOWN_NONE), Requests{QVT_REC_UPDATE});
    EXPECT_EQ(m.guide_flag, 1);
    m.mode_guide_bits = 0;
    app_Rec_SetDispType(REC_KIND_LV, 16);
}

// The keys of the live views' exposure update, of the AF point's adjustment and the DISP key
// of the live view's idle choose their key sounds (the application's next step plays them).
TEST_F(RecStates, TheAdjustmentKeysSound) {
    struct Row {
        uint32_t state;
        uint8_t path;
        uint32_t key;
        uint32_t beep;
    } rows[] = {
        {382, 34, 3121, 65536}, {382, 34, 3124, 32768}, {382, 34, 3401, 65536}, {382, 34, 3402, 32768},
        {436, 33, 3130, 65536}, {436, 33, 3127, 32768}, {393, 34, 3121, 64},    {393, 34, 3124, 32},
        {393, 34, 3127, 32},    {393, 34, 3130, 64},    {393, 34, 3401, 65536}, {393, 34, 3402, 32768},
        {393, 34, QVT_KEY_SET, 2048}, {372, 34, 3102, 2048},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "state " << r.state << " key " << r.key);
        set(186, r.path);
        entering(r.state);
        APP_SetPendingBeep(0);
        scene({r.key});
        EXPECT_EQ(APP_GetPendingBeep(), r.beep);
        pump();
        rec_model().disp_mode = 0;
    }
    APP_SetPendingBeep(0);
}

// The invalid-operation guide's timeout in the idles of the three families, the flexible
// spot and the movie recording: the guides are erased when the timeout is the running timer's, an older one is ignored.
TEST_F(RecStates, TheInvalidGuidesTimeoutErasesItInEachIdle) {
    set(186, 33);
    APP_SetMediaCheck(APP_MEDIA_CHECK_BITS, 0);
    for (uint32_t state : {322u, 372u, 393u, 422u, 462u}) {
        SCOPED_TRACE(state);
        // (462: the movie recording's listener, whose states share the module's range)
        if (state == 462) evth_SetListener(evth_MovieRecListener);
        entering(state);
        ASSERT_EQ(APP_SetInvalidityDlgTimer(), 0);
        const uint8_t sequence = APP_GetInvalidityDlgTimerSeq();
        ASSERT_EQ(dlg_EraseRequest(3), 0);
        std::memset(APP_CurrentEventData, 0, sizeof APP_CurrentEventData);
        APP_CurrentEventData[0] = static_cast<uint8_t>(sequence - 1);
        EXPECT_EQ(on(kInvDlgTimeout), Requests{});
        EXPECT_EQ(dlg_GetLastEraseType(), 3u) << "an older timeout";
        APP_CurrentEventData[0] = sequence;
        EXPECT_EQ(on(kInvDlgTimeout), Requests{});
        EXPECT_EQ(dlg_GetLastEraseType(), 1u) << "the guides erased";
        APP_KillInvalidityDlgTimer();
    }
}

// The invalid-operation guide an idle shows (here for a setting the key could not change)
// goes with its timeout and with the next erase of the guides, in each family's idle.
TEST_F(RecStates, TheInvalidGuideAnIdleShowsGoesWithItsTimeoutOrTheNextErase) {
    APP_SetMediaCheck(APP_MEDIA_CHECK_BITS, 0);
    struct Family {
        uint8_t path;
        uint32_t idle;
        uint32_t erasing_key;
    } families[] = {{16, 322, QVT_KEY_DEL}, {34, 372, 3102}, {33, 422, QVT_COMPLETE_UNMOUNT}};
    for (const Family& f : families) {
        SCOPED_TRACE(f.idle);
        set(186, f.path);
        for (bool by_timeout : {true, false}) {
            SCOPED_TRACE(by_timeout);
            APP_SetInvalidityType(1);
            entering(f.idle);
            ASSERT_NE(dlg_GetDispFactor() & DLG_FACTOR_INVGUIDE, 0u) << "the guide is shown";
            if (by_timeout) {
                std::memset(APP_CurrentEventData, 0, sizeof APP_CurrentEventData);
                APP_CurrentEventData[0] = APP_GetInvalidityDlgTimerSeq();
                on(kInvDlgTimeout);
            } else {
                on(f.erasing_key);
            }
            EXPECT_EQ(dlg_GetDispFactor() & DLG_FACTOR_INVGUIDE, 0u);
        }
    }
}

// In the live view's idle SET (here with the expanded display, which takes it), the front
// dial, the teleconverter key and a card's mount starting do nothing else, but the
// invalid-operation guide goes with them.
TEST_F(RecStates, TheLiveViewsKeysThatStayTakeTheInvalidGuide) {
    APP_SetMediaCheck(APP_MEDIA_CHECK_BITS, 0);
    set(186, 34);
    for (uint32_t key : {uint32_t{QVT_KEY_SET}, 3401u, 3632u, 3067u, 4023u}) {
        SCOPED_TRACE(key);
        APP_SetInvalidityType(1);
        entering(372);
        ASSERT_NE(dlg_GetDispFactor() & DLG_FACTOR_INVGUIDE, 0u) << "the guide is shown";
        rec_model().lv_zoom = key == QVT_KEY_SET ? 1 : 0;
        EXPECT_EQ(on(key), Requests{});
        EXPECT_EQ(dlg_GetDispFactor() & DLG_FACTOR_INVGUIDE, 0u);
        EXPECT_EQ(rec_model().inv_guide, 0);
    }
    rec_model().lv_zoom = 0;
    APP_KillInvalidityDlgTimer();
}

// The movie key in the live view's exposure update and flexible-spot adjustment starts the
// movie recording as in the idle; a lens detached in the exposure update ends the expanded
// display with it.
TEST_F(RecStates, TheLiveViewsAdjustmentsTakeTheMovieKeyAndTheLens) {
    const uint8_t zoom = value(188);
    set(186, 34);
    for (uint32_t state : {382u, 393u}) {
        entering(state);
        EXPECT_EQ(on(3903), Requests{QVT_REC_MOVIE_START}) << state;
    }
    entering(382);
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, 188, 0x17), STG_OK);
    rec_model().lv_zoom = 1;
    EXPECT_EQ(on(3381), Requests{QVT_REC_CHG_APP_MODE});
    EXPECT_EQ(rec_model().exit_reason, 13);
    EXPECT_EQ(rec_model().lv_zoom, 0);
    EXPECT_EQ(value(188), 16);
    rec_model().exit_reason = REC_EXIT_NONE;
    rec_model().disp_mode = 0;
    REC_CAM_SetDialEnable(1);
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, 188, zoom), STG_OK);
}

// In the live view's dialog state a mode-dial turn and a recording key set the view again
// (the busy display with it), so that the values under the dialog follow; so does the
// animation timer in the HDR processing.
TEST_F(RecStates, TheLiveViewsDialogAndHdrStatesSetTheViewAgain) {
    set(186, 34);
    // The HDR processing's animation timer sets the view too.
    entering(378);
    on(4042);
    APP_ClearBusyFlag();
    EXPECT_EQ(on(4042), Requests{});
    EXPECT_EQ(APP_GetBusyFlag(), 1) << "the HDR state";
    // (A first refresh of the state before the cases, whose first event in a fresh machine
    // ends with the busy display off whatever it is.)
    entering(380);
    on(4042);
    for (uint32_t event : {3451u, 3456u, 3462u, 3901u}) {
        entering(380);
        APP_ClearBusyFlag();
        EXPECT_EQ(on(event), Requests{}) << event;
        EXPECT_EQ(APP_GetBusyFlag(), 1) << event;
    }
    APP_ClearBusyFlag();
    rec_model().dialog_id = REC_DIALOG_NONE;
}

// An HDMI play request in the live view's idle waits only while capture control is busy (a
// redraw instead); a full press held in the manual-focus check, which keeps capture control
// from idle without making it busy, lets it leave for playback (exit reason 16).
TEST_F(RecStates, TheLiveViewsHdmiPlayRequestWaitsOnlyForABusyCaptureControl) {
    set(186, 34);
    ASSERT_EQ(rec_ctrl_SetState(1), 0);
    rec_cam_SetKeyFlag(RECCAM_KEY_S2_MFC, 1);
    ASSERT_EQ(REC_CAM_IsIdle(), 0);
    ASSERT_EQ(REC_CAM_IsBusy(), 0);
    entering(372);
    rec_model().exit_reason = REC_EXIT_NONE;
    EXPECT_EQ(on(4181), Requests{QVT_REC_OTHERSTATE});
    EXPECT_EQ(rec_model().exit_reason, 16);
    rec_cam_SetKeyFlag(RECCAM_KEY_S2_MFC, 0);
    rec_cam_SetKeyFlag(RECCAM_KEY_S1, 1);
    ASSERT_EQ(REC_CAM_IsBusy(), 1);
    entering(372);
    rec_model().exit_reason = REC_EXIT_NONE;
    EXPECT_EQ(on(4181), Requests{QVT_REC_UPDATE});
    EXPECT_EQ(rec_model().exit_reason, REC_EXIT_NONE);
    rec_cam_SetKeyFlag(RECCAM_KEY_S1, 0);
    rec_ctrl_SetState(0);
}

// The help guide of the live view's and the direct live view's exposure updates: its start
// arms the dialog timer, whose timeout (on machine time) draws function guide 3073; a timeout
// that names no armed timer draws nothing.
class ExposureHelpGuide : public RecStates {
protected:
    void walk(uint32_t state, uint8_t path) {
        constexpr uint16_t kExposureGuide = 3073;
        constexpr uint32_t kFnGuideSlot = 10;
        set(168, 16);
        set(186, path);
        entering(state);
        std::memset(APP_CurrentEventData, 0, sizeof APP_CurrentEventData);
        APP_CurrentEventData[0] = 0xEE;
        const uint16_t before = dlg_GetSlots()->slot[kFnGuideSlot].dlg_id;
        on(kHelpGuideTimeout);
        // (A process that ran the other case first holds the guide already.)
        if (before != kExposureGuide) { EXPECT_EQ(dlg_GetSlots()->slot[kFnGuideSlot].dlg_id, before) << "no timer armed"; }
        on(kHelpGuideStart);
        apptest::settle(700);
        pump();
        EXPECT_TRUE(saw(kHelpGuideTimeout));
        EXPECT_EQ(dlg_GetSlots()->slot[kFnGuideSlot].dlg_id, kExposureGuide);
    }
};
// The direct exposure update's exit takes its display mode, the help guide's timer and guide
// with it, and posts nothing: the restart a magnification step asked for is the mode change's.
TEST_F(ExposureHelpGuide, TheDirectUpdatesExitTakesItsGuideWithIt) {
    set(168, 16);
    set(186, 33);
    entering(436);
    rec_model().disp_mode = 1;
    rec_model().exp_exit = 0;
    rec_model().exit_reason = 13;
    on(kHelpGuideStart);
    EXPECT_EQ(on(QVT_EXIT), Requests{});
    EXPECT_EQ(rec_model().disp_mode, 0);
    EXPECT_EQ(rec_model().exp_exit, 1);
    EXPECT_EQ(rec_model().exit_reason, 13);
    EXPECT_EQ(dlg_GetLastEraseType(), 3u);
    apptest::settle(700);
    pump();
    EXPECT_FALSE(saw(kHelpGuideTimeout)) << "the timer stopped";
}
TEST_F(ExposureHelpGuide, InTheLiveView) { walk(382, 34); }
TEST_F(ExposureHelpGuide, InTheDirectLiveView) { walk(436, 33); }
TEST_F(ExposureHelpGuide, InTheMovieRecording) {
    evth_SetListener(evth_MovieRecListener);
    walk(469, 34);
}

// The review of a shot in each family asks for the display again through the screen-state
// word's bit 31 alone: the word's low bits (the no-information bit 4 among them) stay as they
// were.
TEST_F(RecStates, TheReviewSetsTheScreenStateWordsBit31Only) {
    constexpr uint32_t kBit31 = 0x80000000u;
    struct Case {
        uint32_t state;
        uint8_t path;
    } cases[] = {{329, 16}, {379, 34}, {430, 33}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        set(186, c.path);
        APP_SetScreenStateBit(APP_GetScreenStateBits(), 0);
        ASSERT_EQ(APP_GetScreenStateBits() & ~kBit31, 0u);
        rec_model().pending = REC_PENDING_REVIEW;
        entering(c.state);
        EXPECT_EQ(APP_GetScreenStateBits(), kBit31);
        rec_model().pending = 0;
    }
}

// Each family's start names its screen to the display-mute control: the finder's information
// screen 0x8000007F, the live views 0x80000079; a start that goes on to a magnified display
// keeps the code it found.
TEST_F(RecStates, EachFamilysStartSetsItsScreenCode) {
    struct Case {
        uint8_t path;
        uint32_t state;
        uint8_t lv_zoom, level;
        uint32_t code;
    } cases[] = {
        {16, 311, 0, 0, APP_SCREEN_CODE_FINDER}, {34, 351, 0, 0, APP_SCREEN_CODE_LV},
        {34, 351, 1, 0, APP_SCREEN_CODE_TRANS},  {34, 361, 0, 0, APP_SCREEN_CODE_LV},
        {33, 401, 0, 0, APP_SCREEN_CODE_LV},     {33, 401, 0, 1, APP_SCREEN_CODE_TRANS},
        {33, 411, 0, 0, APP_SCREEN_CODE_LV},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " zoom " << int(c.lv_zoom) << " level " << int(c.level));
        set(186, c.path);
        APP_SetScreenCode(APP_SCREEN_CODE_TRANS);
        rec_model().lv_zoom = c.lv_zoom;
        app_Rec_SetZoomLevel(c.level);
        entering(c.state);
        EXPECT_EQ(APP_GetScreenCode(), c.code);
        rec_model().lv_zoom = 0;
        app_Rec_SetZoomLevel(0);
    }
}

// What the screen code lets darken the rear display: in the finder the no-information display
// (screen-state bit 4) asks the mode task for the mute (23); the information display brings it
// back (22) once its first picture is rendered (the render clears bit 31, which clearing bit 4
// set); the live view's start clears bit 4 under its own code, which does not hold it, so the
// no-information display of the live view keeps the picture.
TEST_F(RecStates, TheFindersNoInformationDisplayDarkensTheRearDisplay) {
    auto last_mute = []() -> int {
        std::vector<apptest::Record> r = apptest::mode_requests(0x86000004);
        return r.empty() ? -1 : r.back().data[0];
    };
    auto mutes = []() { return apptest::mode_requests(0x86000004).size(); };
    set(186, 16);
    APP_SetScreenStateBit(APP_GetScreenStateBits(), 0);
    app_Rec_SetDispType(REC_KIND_FINDER, 16);
    entering(311);
    entering(313);
    ASSERT_EQ(APP_GetScreenCode(), APP_SCREEN_CODE_FINDER);
    size_t before = mutes();
    entering(315);
    EXPECT_EQ(APP_GetScreenStateBits() & 4, 4u);
    ASSERT_EQ(mutes(), before + 1);
    EXPECT_EQ(last_mute(), 23) << "no information: the rear display goes dark";
    const auto rendered = [] { APP_SetScreenStateBit(0x80000000u, 0); };
    entering(313);
    EXPECT_EQ(last_mute(), 23) << "dark until the information is drawn";
    rendered();
    EXPECT_EQ(last_mute(), 22) << "the information drawn: the display comes back";
    entering(315);
    EXPECT_EQ(last_mute(), 23);
    // Switched to the live view: its start clears bit 4 under its own code.
    set(186, 34);
    set(204, 1);
    entering(351);
    EXPECT_EQ(APP_GetScreenStateBits() & 4, 0u);
    rendered();
    EXPECT_EQ(last_mute(), 22);
    before = mutes();
    entering(355);
    EXPECT_EQ(mutes(), before) << "the live view's no-information display asks for nothing";
}

// Clearing the view before a screen is left asks for the display again (screen-state bit 31),
// which darkens the rear display under the family's code until the next render; under screen
// code 2 the bit is left alone.
TEST_F(RecStates, TheViewsClearBeforeALeaveAsksForTheDisplayAgain) {
    constexpr uint32_t kBit31 = 0x80000000u;
    struct Case {
        uint32_t code;
        uint32_t bit31;
    } cases[] = {{APP_SCREEN_CODE_FINDER, kBit31}, {2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        set(186, 34);
        set(186, 16);
        evth_SetListener(evth_RecListener);
        entering(322);
        APP_SetScreenCode(c.code);
        APP_SetScreenStateBit(APP_GetScreenStateBits(), 0);
        ASSERT_EQ(APP_GetScreenStateBits(), 0u);
        size_t before = apptest::mode_requests(0x86000004).size();
        EXPECT_EQ(on(QVT_KEY_MENU), Requests{QVT_REC_OTHERSTATE});
        EXPECT_EQ(APP_GetScreenStateBits() & kBit31, c.bit31);
        std::vector<apptest::Record> after = apptest::mode_requests(0x86000004);
        if (c.bit31 != 0) {
            ASSERT_EQ(after.size(), before + 1);
            EXPECT_EQ(after.back().data[0], 23);
        } else {
            EXPECT_EQ(after.size(), before);
        }
    }
}

// The AF check of the direct live view, as tables of steps {state entered, event with its first
// payload bytes, requests posted, phase after}: the AF press leaves the direct form (433) for
// the path the switch names, the check runs (434), the release ends it (435) and the display
// goes back to the direct form; a release before the leave has finished starts the end at the
// check's entry; a full press during the check goes back and starts the direct capture; a
// magnified display ends with the check and the normal display starts again.
struct AfStep {
    uint32_t state, event;
    std::vector<uint8_t> payload;
    Requests want;
    uint8_t phase;
};
class DirectAfCheck : public RecStates {
protected:
    void walk(std::initializer_list<AfStep> steps) {
        for (const AfStep& step : steps) {
            SCOPED_TRACE(testing::Message() << "state " << step.state << " event " << step.event);
            Requests got = step.state != 0 ? entering(step.state) : Requests{};
            if (step.event != 0) {
                std::memset(APP_CurrentEventData, 0, sizeof APP_CurrentEventData);
                std::copy(step.payload.begin(), step.payload.end(), APP_CurrentEventData);
                got = on(step.event);
            }
            EXPECT_EQ(got, step.want);
            EXPECT_EQ(rec_model().af_phase, step.phase);
        }
    }
    void SetUp() override {
        RecStates::SetUp();
        set(186, 33);
        APP_SetSwitchState(APP_SW_LV_OVF, 1);
        rec_model().af_phase = 0;
        rec_model().af_check = 0;
        app_Rec_SetZoomLevel(0);
    }
};
constexpr uint32_t kAfKey = 4066, kAfEnd = 4019;

TEST_F(DirectAfCheck, ThePressLeavesTheDirectFormAndTheReleaseBringsItBack) {
    walk({{422, kAfKey, {0}, {QVT_REC_RAF_DIRECT_CANCEL}, 6},
          {433, 0, {}, {}, 6},
          {0, QVT_LV_OVF_CHG_FIN, {0, 0, 4}, {}, 6},
          {0, QVT_LV_OVF_CHG_FIN, {0, 0, 0}, {QVT_REC_RAF}, 6},
          {434, 0, {}, {}, 7},
          {0, kAfKey, {1}, {QVT_REC_RAF_DIRECT_START}, 5},
          {435, 0, {}, {}, 5},
          {0, kAfEnd, {0, 0}, {}, 5},
          {0, QVT_LV_OVF_CHG_FIN, {2, 0, 0}, {QVT_REC_UPDATE}, 0}});
    EXPECT_EQ(value(186), 33);
    EXPECT_EQ(rec_model().af_check, 0);
}

TEST_F(DirectAfCheck, AReleaseBeforeTheLeaveHasFinishedEndsTheCheckAtItsEntry) {
    walk({{422, kAfKey, {0}, {QVT_REC_RAF_DIRECT_CANCEL}, 6},
          {433, kAfKey, {1}, {}, 2},
          {0, QVT_LV_OVF_CHG_FIN, {1, 0, 0}, {QVT_REC_RAF}, 2},
          {434, 0, {}, {QVT_REC_RAF_DIRECT_START}, 5}});
    EXPECT_EQ(value(186), 16) << "setting 186 follows the switch, not the path byte";
    // The check draws as the no-information display (the live view's layout 13): no line of
    // the information display's own (element 11).
    EXPECT_EQ(rec_model().af_check, 1);
    app_Rec_SetDispType(REC_KIND_LV, 16);
    EXPECT_FALSE(rec_view_ElementDrawn(11, 1));
    EXPECT_TRUE(rec_view_ElementDrawn(8, 1)) << "the battery";
    rec_model().af_check = 0;
    EXPECT_TRUE(rec_view_ElementDrawn(11, 1));
}

TEST_F(DirectAfCheck, AFullPressDuringTheCheckGoesBackAndStartsTheDirectCapture) {
    walk({{422, kAfKey, {0}, {QVT_REC_RAF_DIRECT_CANCEL}, 6},
          {434, 0, {}, {}, 7},
          {0, 4064, {0}, {QVT_REC_RAF_DIRECT_START}, 1},
          {435, kAfEnd, {0, 0}, {}, 1},
          {0, QVT_LV_OVF_CHG_FIN, {2, 0, 0}, {QVT_REC_DIRECT_CANCEL}, 0}});
}

TEST_F(DirectAfCheck, AMagnifiedDisplayEndsWithTheCheck) {
    app_Rec_ZoomPosInit();
    app_Rec_SetZoomLevel(2);
    rec_model().af_phase = 5;
    entering(435);
    std::memset(APP_CurrentEventData, 0, sizeof APP_CurrentEventData);
    APP_CurrentEventData[0] = 2;
    // The window's end is sent (its answer follows; here, with no display to take it, the
    // screen redraws at once).
    on(QVT_LV_OVF_CHG_FIN);
    uint8_t level = 9;
    app_Rec_GetZoomPos(nullptr, nullptr, &level);
    EXPECT_EQ(level, 0);
    EXPECT_EQ(app_Rec_LastZoomWindow().rate, 0);
    walk({{0, QVT_ZOOM_RATE_FINISH, {}, {QVT_REC_NORMAL_START}, 0}});
}

// Interruptions: while leaving (phase 6 -> 3, the end asks for the AF's end once the leave has
// finished, -> 4), during the check (-> 4), on the way back (-> 8); each ends in a leave by
// its reason (0 restart, 9 USB, 11 power off) once capture control or the display has answered.
TEST_F(DirectAfCheck, AnInterruptedCheckEndsAndLeavesByItsReason) {
    struct Case {
        uint8_t phase;
        uint32_t state, event;
        uint8_t stopped, exit;
        std::vector<AfStep> end;
    } cases[] = {
        {6, 433, 3451, 3, 0, {{449, QVT_LV_OVF_CHG_FIN, {0, 0, 0}, {}, 4}, {0, kAfEnd, {0, 0}, {QVT_REC_OTHERSTATE}, 0}}},
        {7, 434, QVT_SW_PWER_OFF, 4, 11, {{449, kAfEnd, {0, 0}, {QVT_REC_OTHERSTATE}, 0}}},
        {5, 434, QVT_USB_IN, 4, 9, {{449, QVT_SW_PWER_OFF, {}, {}, 4}, {0, kAfEnd, {0, 0}, {QVT_REC_OTHERSTATE}, 0}}},
        {5, 435, QVT_USB_IN, 8, 9, {{450, kAfEnd, {0, 0}, {}, 8}, {0, QVT_LV_OVF_CHG_FIN, {2, 0, 0}, {QVT_REC_OTHERSTATE}, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "phase " << int(c.phase) << " in " << c.state << " by " << c.event);
        rec_model().af_phase = c.phase;
        rec_model().exit_reason = REC_EXIT_NONE;
        walk({{c.state, c.event, {}, {QVT_REC_WAIT_PROC_RAF_END}, c.stopped}});
        for (const AfStep& step : c.end) walk({step});
        uint8_t want_exit = c.state == 434 && c.event == QVT_USB_IN ? 11 : c.exit;  // power off came after
        EXPECT_EQ(rec_model().exit_reason, want_exit);
        EXPECT_EQ(rec_model().af_check, 0);
    }
}

// ---- the help guide -------------------------------------------------------------------------------------

class HelpGuide : public RecStates {
protected:
    void open(uint8_t index) {
        rec_model().help_index = index;
        evth_SetListener(evth_RhgListener);
        enter(9001);
        pump();
        enter(9002);
        pump();
    }
    static uint32_t range() {
        uint32_t r = 99;
        app_Rec_HelpGuideScroll(&r);
        return r;
    }
};

// The guide of P (index 19, as the live view's Fn key at mode dial 1 chooses it): its first page's
// ten-line description scrolls four times; RIGHT on the last page gives the first, LEFT on the
// first the last, whose page has no description and so nothing to scroll.
TEST_F(HelpGuide, PagesTurnRoundAndADescriptionScrollsByItsExtraLines) {
    open(19);
    EXPECT_EQ(app_Rec_HelpGuidePosition(), 0u);
    EXPECT_EQ(app_Rec_HelpGuidePage(), 0u);
    EXPECT_EQ(range(), 4u);
    for (int i = 0; i < 6; ++i) on(3124);
    EXPECT_EQ(app_Rec_HelpGuideScroll(nullptr), 4u);
    on(3121);
    EXPECT_EQ(app_Rec_HelpGuideScroll(nullptr), 3u);
    on(3127);
    EXPECT_EQ(app_Rec_HelpGuidePosition(), 18u);
    EXPECT_EQ(app_Rec_HelpGuideScroll(nullptr), 0u);
    EXPECT_EQ(range(), 0u);
    on(3130);
    EXPECT_EQ(app_Rec_HelpGuidePosition(), 0u);
    EXPECT_EQ(range(), 4u);
    on(3130);
    EXPECT_EQ(app_Rec_HelpGuidePage(), 1u);
    EXPECT_EQ(range(), 0u) << "three lines fit";
}

// The list of every page keeps its place when the guide is left and opened again; another
// list starts on its first page.
TEST_F(HelpGuide, TheListOfEveryPageKeepsItsPlace) {
    open(25);
    for (int i = 0; i < 3; ++i) on(3130);
    EXPECT_EQ(app_Rec_HelpGuidePosition(), 3u);
    open(25);
    EXPECT_EQ(app_Rec_HelpGuidePosition(), 3u);
    open(2);
    EXPECT_EQ(app_Rec_HelpGuidePosition(), 0u);
    EXPECT_EQ(app_Rec_HelpGuidePage(), 30u);
    open(40);  // an index without a list opens the first list
    EXPECT_EQ(app_Rec_HelpGuidePage(), 2u);
}

// The place is kept while the camera is on: the application's next start (a power-on) opens
// the list of every page on its first page.
TEST_F(HelpGuide, ThePlaceKeptInTheListOfEveryPageGoesWithThePower) {
    open(25);
    for (int i = 0; i < 3; ++i) on(3130);
    ASSERT_EQ(app_Rec_HelpGuidePosition(), 3u);
    app_Rec_Init();
    open(25);
    EXPECT_EQ(app_Rec_HelpGuidePosition(), 0u);
    EXPECT_EQ(app_Rec_HelpGuidePage(), 0u);
}

// The guide with its own scene, as the build makes it (stored uncompressed: this machine has
// no decompressor device), loaded on its level by the top scenario.
class HelpGuideScene : public HelpGuide {
protected:
    void install_scenarios() override {
        scenegen::Program load;
        load.kind = 1;
        load.frames = {1};
        load.actions = {{"load", {"6", "rhg"}}, {"stop", {}}};
        apptest::install_echo_scenario({load});
        apptest::write_screen_scenario(CAMERA_SOURCE_DIR, "app_rhg_snr");
    }
};

// The guide's keys, the camera's and the remote control's: each turn or scroll that drew the
// page sounds its key (the guide's screen 18: up 64, down 32, left 32, right 64); MENU, DEL,
// SET and the remote's MENU, DELETE and centre go back to recording with the back sound (1).
TEST_F(HelpGuideScene, EachKeySoundsAndTheRemotesKeysActLikeTheCamerasOwn) {
    struct Case {
        uint32_t key;
        uint32_t beep;
        uint32_t position, first_line;
    } cases[] = {
        {3124, 32, 0, 1}, {3718, 32, 0, 2}, {3121, 64, 0, 1}, {3716, 64, 0, 0},
        {3130, 64, 1, 0}, {3722, 64, 2, 0}, {3127, 32, 1, 0}, {3720, 32, 0, 0},
    };
    open(19);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        APP_SetPendingBeep(0);
        scene({c.key});
        EXPECT_EQ(APP_GetPendingBeep(), c.beep);  // the application's next step plays it
        pump();
        EXPECT_EQ(app_Rec_HelpGuidePosition(), c.position);
        EXPECT_EQ(app_Rec_HelpGuideScroll(nullptr), c.first_line);
    }
    for (uint32_t key : {QVT_KEY_MENU, QVT_KEY_DEL, QVT_KEY_SET, 3713u, 3714u, 3715u}) {
        SCOPED_TRACE(key);
        open(19);
        APP_SetPendingBeep(0);
        scene({key});
        EXPECT_EQ(APP_GetPendingBeep(), 1u);
        pump();
        EXPECT_EQ(APP_GetTransInfoRec(), 0);
    }
    APP_SetPendingBeep(0);
}

// The description's scroll bar: on the first page of P (ten lines, six shown) the thumb is six
// tenths of the bar and moves down a tenth of it a line; a page whose lines all fit has the
// whole bar at its own place.
TEST_F(HelpGuideScene, TheScrollBarShowsTheLinesShownOfTheDescription) {
    open(19);
    auto thumb = []() {
        QvEngineObject* root = view_PushScenario(24);
        QvEngineObject* o = root != nullptr ? QvEngineMovie_findObject(root, "_qvroot.rhg.ScrollBar.Scroll") : nullptr;
        std::array<int32_t, 4> out{-1, -1, -1, -1};
        if (o != nullptr) {
            QvEngineObjectEntity_getPosition(o, &out[0], &out[1]);
            QvEngineObjectEntity_getScale(o, &out[2], &out[3]);
        }
        view_PopScenario();
        return out;
    };
    on(3124);
    on(3124);
    ASSERT_EQ(app_Rec_HelpGuideScroll(nullptr), 2u);
    const int32_t height = 204 << 16;
    EXPECT_EQ(thumb(), (std::array<int32_t, 4>{0, 2 * height / 10, 0x10000, (6 << 16) / 10}));
    on(3121);
    EXPECT_EQ(thumb()[1], height / 10);
    on(3130);
    ASSERT_EQ(range(), 0u);
    EXPECT_EQ(thumb(), (std::array<int32_t, 4>{0, 0, 0x10000, 0x10000}));
}

// Without the guide's scene the page cannot be drawn: the turn is made but makes no sound.
TEST_F(HelpGuide, APageNotDrawnMakesNoSound) {
    open(19);
    APP_SetPendingBeep(0);
    scene({3130});
    EXPECT_EQ(APP_GetPendingBeep(), 0u);
    pump();
    EXPECT_EQ(app_Rec_HelpGuidePosition(), 1u);
}

// PLAY (the camera's, the remote's, the HDMI request) leaves for playback with its sound; on an
// external output it also asks for the first screen to be drawn again (screen-state bit 31).
TEST_F(HelpGuide, PlayOnAnExternalOutputAsksForTheRedraw) {
    constexpr uint32_t kBit31 = 0x80000000u;
    for (uint8_t output : {0, 2}) {
        for (uint32_t key : {QVT_KEY_PLAY, QVT_KEY_RMCN_PLAY, 4181u}) {
            SCOPED_TRACE(testing::Message() << "output " << int(output) << " key " << key);
            open(19);
            APP_SetOutputSignalType(output);
            APP_SetScreenStateBit(APP_GetScreenStateBits(), 0);
            APP_SetPendingBeep(0);
            scene({key});
            EXPECT_EQ(APP_GetPendingBeep(), 16384u);
            pump();
            EXPECT_EQ(APP_GetScreenStateBits() & kBit31, output != 0 ? kBit31 : 0u);
        }
    }
    APP_SetOutputSignalType(0);
    APP_SetPendingBeep(0);
}

// ---- the adjustments ----------------------------------------------------------------------------------

TEST_F(RecStates, ExposureCompensationStepsInThirdsWithinTwoStops) {
    set(2, 0x80);
    EXPECT_EQ(app_Rec_ExpCompStepUp(), 1);
    EXPECT_EQ(value(2), 0x88);
    set(2, 0xB0);
    EXPECT_EQ(app_Rec_ExpCompStepUp(), 0);
    EXPECT_EQ(value(2), 0xB0);
    set(2, 0x50);
    EXPECT_EQ(app_Rec_ExpCompStepDown(), 0);
    EXPECT_EQ(value(2), 0x50);
    EXPECT_EQ(app_Rec_ExpCompStepUp(), 1);
    EXPECT_EQ(value(2), 0x58);
}

TEST_F(RecStates, TheFlexibleSpotMovesOnItsGridAndConvertsToSensorCoordinates) {
    struct Point {
        uint8_t index;
        uint16_t x, y;
    } points[] = {{94, 639, 639}, {1, 127, 183}, {187, 1151, 1095}};
    for (const Point& p : points) {
        uint16_t x = 0, y = 0;
        ASSERT_EQ(app_Rec_FlexSpotPosition(p.index, &x, &y), 0);
        EXPECT_EQ(x, p.x) << int(p.index);
        EXPECT_EQ(y, p.y) << int(p.index);
    }
    uint16_t x = 0, y = 0;
    EXPECT_EQ(app_Rec_FlexSpotPosition(0, &x, &y), 1);
    EXPECT_EQ(app_Rec_FlexSpotPosition(188, &x, &y), 1);
    set(219, 187);
    app_Rec_FlexSpotRight();
    app_Rec_FlexSpotDown();
    EXPECT_EQ(value(219), 187);
    set(219, 1);
    app_Rec_FlexSpotUp();
    app_Rec_FlexSpotLeft();
    EXPECT_EQ(value(219), 1);
    app_Rec_FlexSpotRight();
    EXPECT_EQ(value(219), 2);
    app_Rec_FlexSpotDown();
    EXPECT_EQ(value(219), 19);
}

TEST_F(RecStates, AnAfPointWithoutANeighbourStaysAndAnInvalidOneBecomesTheCentre) {
    struct Move {
        uint8_t from;
        int32_t direction;
        uint8_t to;
    } moves[] = {{2, 0, 2}, {3, 1, 3}, {7, 2, 7}, {11, 3, 11}, {1, 0, 12}, {1, 4, 14}, {6, 5, 3}, {15, 3, 8}};
    for (const Move& m : moves) {
        set(27, m.from);
        EXPECT_EQ(app_Rec_MoveFocusFrame(m.direction), 0);
        EXPECT_EQ(value(27), m.to) << int(m.from) << " " << m.direction;
    }
    set(27, 0);
    app_Rec_MoveFocusFrame(0);
    EXPECT_EQ(value(27), 1);
    EXPECT_EQ(app_Rec_MoveFocusFrame(6), 1);
}

TEST_F(RecStates, TheMagnifiedViewKeepsInsideItsWindow) {
    app_Rec_ZoomPosReset();
    uint8_t x = 0, y = 0, level = 9;
    app_Rec_GetZoomPos(&x, &y, &level);
    EXPECT_EQ(x, 16);
    EXPECT_EQ(y, 10);
    EXPECT_EQ(level, 0);
    set(107, 8);
    set(19, 17);
    app_Rec_SetZoomPos(0, 0);
    app_Rec_ZoomPosInit();
    app_Rec_GetZoomPos(&x, &y, nullptr);
    EXPECT_EQ(y, 1);
    app_Rec_ZoomPosUp();
    app_Rec_ZoomPosLeft();
    app_Rec_GetZoomPos(&x, &y, nullptr);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 1);
    EXPECT_EQ(app_Rec_ZoomEdgeFlags(), REC_ZOOM_EDGE_LEFT | REC_ZOOM_EDGE_TOP);
    app_Rec_SetZoomPos(32, 20);
    app_Rec_ZoomPosInit();
    app_Rec_ZoomPosRight();
    app_Rec_GetZoomPos(&x, &y, nullptr);
    EXPECT_EQ(x, 32);
    EXPECT_EQ(y, 19);
    // The magnifier key: 0 gives 2, then 3, then 2 again.
    app_Rec_SetZoomLevel(0);
    EXPECT_EQ(app_Rec_ZoomLevelCycle(), 2);
    EXPECT_EQ(app_Rec_ZoomLevelCycle(), 3);
    EXPECT_EQ(app_Rec_ZoomLevelCycle(), 2);
    set(217, 17);
    EXPECT_EQ(app_Rec_ZoomTimerPeriod(), 5000);
    set(217, 16);
    EXPECT_EQ(app_Rec_ZoomTimerPeriod(), 2000);
}

// The wide AF area (setting 20 = 1) with setting 19 = 48: the magnified view starts at the AF
// position the companion reports (command 158, sensor coordinates), each window position taking
// the coordinates nearest to it.
TEST_F(RecStates, TheMagnifiedViewStartsAtTheReportedAfPosition) {
    set(19, 48);
    set(20, 1);
    set(107, 2);
    struct Case {
        uint16_t x, y;
        uint8_t want_x, want_y;
    } cases[] = {{639, 639, 16, 10}, {127, 183, 0, 0}, {1151, 1095, 32, 20}, {0, 0xFFFF, 0, 20},
                 {143, 205, 0, 0}, {144, 230, 1, 1}};
    for (const Case& c : cases) {
        RecCamCmd report;
        rec_ctrl_ClearCmd(&report);
        report.id = RECCAM_CMD_INFO_158;
        std::memcpy(report.param, &c.x, 2);
        std::memcpy(report.param + 2, &c.y, 2);
        ASSERT_EQ(rec_expo_HandleInfo158(&report), 0);
        app_Rec_SetZoomPos(5, 5);
        app_Rec_ZoomPosInit();
        uint8_t x = 0, y = 0;
        app_Rec_GetZoomPos(&x, &y, nullptr);
        EXPECT_EQ(x, c.want_x) << c.x;
        EXPECT_EQ(y, c.want_y) << c.y;
    }
}

// ---- the movie recording screen -------------------------------------------------------------------------

// The movie key's judge: no card gives dialog 780 without asking the media server; while still
// images are being written the check's answer gives 3586; an inhibit query the server cannot
// answer gives 270; no shots left gives 785; a movie key pressed again while the check runs
// keeps the stored dialog and only asks to show it.
TEST_F(RecStates, TheMovieJudgeNamesWhyNoMovieCanBeRecorded) {
    evth_SetListener(evth_MovieRecListener);
    APP_SetMountType(0);
    EXPECT_EQ(entering(470), Requests{7503});
    EXPECT_EQ(app_Rec_MovieDialog(), 780);
    EXPECT_NE(EVNT_STAT_GetAppStatus() & 32, 0u);
    EVNT_STAT_SetAppActForRec(1, 1);
    EXPECT_EQ(on(16152), Requests{7503});
    EXPECT_EQ(app_Rec_MovieDialog(), 3586);
    EVNT_STAT_SetAppActForRec(1, 0);
    // Before the media core has answered for the medium the server's inhibit query fails: 270.
    MPRSRV_MEDIA_DB_Init();
    EXPECT_EQ(on(16152), Requests{7503});
    EXPECT_EQ(app_Rec_MovieDialog(), 270);
    // A medium the media core lets record (its movie inhibit record valid, no factor) for the
    // AVCHD recording the user chose.
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_MOVIE_TYPE, 1), 0);
    const uint32_t recordable[MPRSRV_MEDIA_DB_MOVIE_INH_WORDS] = {};
    MPRSRV_MEDIA_DB_SetMovieInhInfo(recordable);
    EXPECT_EQ(on(16152), Requests{7503});
    EXPECT_EQ(app_Rec_MovieDialog(), 785) << "no shots left on this machine's medium";
    // The key again while the check runs: the answer only shows what is stored.
    APP_SetMountType(0);
    entering(470);
    on(3903);
    EXPECT_EQ(on(16152), Requests{7503});
    EXPECT_EQ(app_Rec_MovieDialog(), 780);
    // The dialog state shows it and leaves; the way back hands the events to the still screen.
    EXPECT_EQ(entering(468), Requests{7502});
    EXPECT_EQ(entering(465), Requests{7432});
    EXPECT_EQ(EVNT_STAT_GetAppStatus() & 32, 0u);
    EXPECT_EQ(on(QVT_ENTRY + 0), Requests{}) << "the recording listener is current again";
}

// The movie key again while the camera switches to the movie mode: no recording is asked for,
// the screen waits for the switch, shows its dialog and goes back to the still screen, which
// has the half press back (the hold the screen's entry took ends with the screen, so capture
// control's status records go out again).
TEST_F(RecStates, TheMovieKeyAgainBeforeTheRecordingLeavesNoHalfPressHold) {
    evth_SetListener(evth_MovieRecListener);
    mprsrv_SetS1InhFlag(0);
    entering(461);
    EXPECT_EQ(mprsrv_GetS1InhFlag(), 1u) << "held while the camera switches to the movie mode";
    EXPECT_EQ(on(3903), Requests{7505});
    entering(466);
    EXPECT_EQ(on(16153), Requests{7503});
    entering(468);
    EXPECT_EQ(entering(465), Requests{7432});
    EXPECT_EQ(mprsrv_GetS1InhFlag(), 0u);
}

// The movie key again once the camera has gone over to movie shooting (the change to the movie
// application ended, parameter 39 on) but before the recording was asked for: the companion's
// movie notice finds the screen waiting, and the screen goes back as after a stop: the still
// mode dial again, parameter 39 off, at the still notice the still application, whose change's
// end shows the stored dialog and leaves. Before, it left in the movie application, where the
// next recording's start waited for good. The notice of a camera that did not go over leaves at
// once.
TEST_F(RecStates, TheMovieKeyAgainAfterTheSwitchToMovieShootingGoesBackToStillShooting) {
    auto answer = [this](uint32_t event, std::array<uint32_t, 2> words) {
        std::memset(APP_CurrentEventData, 0, sizeof APP_CurrentEventData);
        std::memcpy(APP_CurrentEventData, words.data(), sizeof words);
        return on(event);
    };
    evth_SetListener(evth_MovieRecListener);
    // A manual mode on the dial (stored; this machine has no settings task to hear of it).
    constexpr uint8_t still = 1;
    STG_SetValue(STG_MODE_USER, STG_PARAM_ID_MODE_DIAL, still);
    ASSERT_EQ(value(STG_PARAM_ID_MODE_DIAL), still);
    entering(461);
    EXPECT_EQ(answer(QVT_APP_CHG_FIN, {0, 0}), Requests{}) << "the change to the movie application ended";
    EXPECT_EQ(value(STG_PARAM_ID_MODE_DIAL), 112);
    EXPECT_EQ(on(3903), Requests{7505});
    entering(466);
    EXPECT_EQ(answer(16103, {0, 1}), Requests{}) << "the way back waits for the still notice";
    EXPECT_EQ(value(STG_PARAM_ID_MODE_DIAL), still) << "the still mode dial";
    EXPECT_NE(APP_GetLastRequestedApp(), 1);
    EXPECT_EQ(answer(16103, {0, 1}), Requests{}) << "a movie notice again changes nothing";
    EXPECT_EQ(answer(16103, {0, 0}), Requests{});
    EXPECT_EQ(APP_GetLastRequestedApp(), 1) << "the still application";
    EXPECT_EQ(answer(16103, {0, 0}), Requests{});
    EXPECT_EQ(answer(QVT_APP_CHG_FIN, {0, 1}), Requests{7503});
    EXPECT_EQ(entering(468), Requests{7502});
    EXPECT_EQ(entering(465), Requests{7432});
    // A new start forgets the way back: the change's end in the waiting state takes the movie
    // mode dial as before, and a notice of a camera still in still shooting leaves at once.
    EXPECT_EQ(value(STG_PARAM_ID_MODE_DIAL), still);
    evth_SetListener(evth_MovieRecListener);
    entering(461);
    EXPECT_EQ(on(3903), Requests{7505});
    entering(466);
    EXPECT_EQ(answer(QVT_APP_CHG_FIN, {0, 0}), Requests{});
    EXPECT_EQ(value(STG_PARAM_ID_MODE_DIAL), 112);
    evth_SetListener(evth_MovieRecListener);
    entering(461);
    EXPECT_EQ(on(3903), Requests{7505});
    entering(466);
    EXPECT_EQ(answer(16103, {0, 0}), Requests{7502});
    entering(465);
    EXPECT_EQ(value(STG_PARAM_ID_MODE_DIAL), still);
}

// Recording: each time notice is stored; at 1790 s the notice itself asks for the stop unless
// backup item 0x1103200 lifts the limit; UP cycles the display type 16 -> 1 -> 17 -> 16.
TEST_F(RecStates, TheMovieStopsAtItsTimeLimit) {
    evth_SetListener(evth_MovieRecListener);
    entering(462);
    auto notice = [this](uint32_t seconds) {
        std::memset(APP_CurrentEventData, 0, sizeof APP_CurrentEventData);
        std::memcpy(APP_CurrentEventData, &seconds, sizeof seconds);
        return on(16502);
    };
    CMN_BkupWrite(0x1103200, 0);
    EXPECT_EQ(notice(1789), Requests{});
    EXPECT_EQ(app_Rec_MovieRecordedSeconds(), 1789u);
    EXPECT_EQ(notice(1790), Requests{7501});
    CMN_BkupWrite(0x1103200, 1);
    EXPECT_EQ(notice(1800), Requests{});
    CMN_BkupWrite(0x1103200, 0);
    // UP cycles the display type of the screen kind set up last (the live view's, setting 204).
    set(186, 34);
    app_Rec_SetDispType(REC_KIND_LV, 16);
    for (int32_t want : {1, 17, 16}) {
        on(3121);
        EXPECT_EQ(value(204), want);
    }
    // DOWN opens the exposure adjustment; in it UP raises the compensation and SET goes back.
    EXPECT_EQ(on(3124), Requests{7508});
    set(2, 0x80);
    if (!STG_IsEnabled(2)) {
        // A mode without compensation goes straight back to the recording.
        EXPECT_EQ(entering(469), Requests{7500});
    } else {
        EXPECT_EQ(entering(469), Requests{});
        EXPECT_EQ(rec_model().disp_mode, 1);
        on(3121);
        EXPECT_EQ(value(2), 0x88);
        EXPECT_EQ(on(QVT_KEY_SET), Requests{7500});
        EXPECT_EQ(rec_model().disp_mode, 0);
        EXPECT_EQ(rec_model().exp_exit, 1);
    }
    // Power off while recording stops the movie first, with the exit reason kept for the still
    // screen.
    entering(462);
    EXPECT_EQ(on(QVT_SW_PWER_OFF), Requests{7501});
    EXPECT_EQ(rec_model().exit_reason, 11);
}

// The white-balance line: a preset's fine-tune step from the low nibble (nibble - 9, 13 marks
// from nibble 3), none below nibble 3 or at the middle; the colour temperature in kelvin.
TEST_F(RecStates, TheWhiteBalanceLineShowsThePresetAndItsFineTune) {
    struct Case {
        uint8_t value;
        const char* text;
    } cases[] = {{0x10, "Auto"},         {0x29, "Daylight"},  {0x25, "Daylight -4"}, {0x2F, "Daylight +6"},
                 {0x23, "Daylight -6"},  {0x22, "Daylight"},  {0x20, "Daylight"},    {0x3A, "Shade +1"},
                 {0x70, "Flash"},        {0xA0, "Custom"}};
    for (const Case& c : cases) {
        char text[48] = {};
        rec_view_WbText(c.value, text, sizeof text);
        EXPECT_STREQ(text, c.text) << int(c.value);
    }
    set(48, 55);
    char text[48] = {};
    rec_view_WbText(0xF0, text, sizeof text);
    EXPECT_STREQ(text, "5500K");
}

// The AF area line: setting 20's area (the local one with its AF point of setting 27), or,
// with the phase-detection method (setting 245 = 1), setting 283's, which has no flexible spot;
// the areas the menu offers by the menu's own value texts ("Multi Point", "Center", "Flexible
// Spot" for value 4, which the menu and the AF area screen also call so; "Wide", "Spot").
TEST_F(RecStates, TheAfAreaLineNamesTheAreaAndTheLocalAreasPoint) {
    struct Case {
        uint8_t method, area, phase_area, point;
        uint16_t string;
        uint8_t shown_point;
    } cases[] = {{2, 1, 3, 7, 516, 0}, {2, 2, 1, 7, 517, 0}, {2, 4, 1, 7, 518, 0}, {2, 3, 1, 7, 1744, 7},
                 {2, 9, 1, 7, 1419, 0}, {1, 4, 1, 7, 519, 0}, {1, 1, 2, 7, 520, 0}, {1, 1, 3, 11, 1744, 11},
                 {1, 1, 4, 7, 1419, 0}};
    auto store = [](uint32_t id, uint8_t v) { ASSERT_EQ(STG_SetValue(0, id, v), STG_OK) << id << " " << int(v); };
    for (const Case& c : cases) {
        store(245, c.method);
        store(STG_PARAM_ID_AF_AREA, c.area);
        store(STG_PARAM_ID_PHASE_AF_AREA, c.phase_area);
        store(27, c.point);
        uint8_t point = 99;
        EXPECT_EQ(rec_view_AfAreaString(&point), c.string) << int(c.method) << " " << int(c.area) << " " << int(c.phase_area);
        EXPECT_EQ(point, c.shown_point);
    }
}

// ---- the indicators of the information lines -------------------------------------------------------

// What the companion reports, as capture control keeps it for the display record.
void report(uint32_t id, std::initializer_list<uint8_t> bytes) {
    RecCamCmd r;
    rec_ctrl_ClearCmd(&r);
    r.id = id;
    size_t i = 0;
    for (uint8_t b : bytes) r.param[i++] = b;
    if (id == RECCAM_CMD_AS_WARNING_INFO || id == RECCAM_CMD_AS_INDICATOR_INFO) {
        ASSERT_EQ(rec_expo_HandleStabiliser(&r), 0) << id;
    } else if (id == kFlashChargeInfo) {
        ASSERT_EQ(rec_flash_ChargeInfo(&r), 0);
    } else {
        ASSERT_EQ(rec_expo_HandleReport(&r), 0) << id;
    }
}
// The shutter speed metered (raw value of 1/125 s), or none.
void report_shutter(bool metered) {
    report(RECCAM_CMD_AVTV_CONTROL_INFO,
           {0, 0, 0, static_cast<uint8_t>(metered ? REC_EXPO_RAW_BASE + 12 * REC_EXPO_RAW_PER_STOP : 0), 0});
}
std::string shown(const RecIndicator& r) {
    if (r.string == 0) return "";
    return std::to_string(r.string) + (r.value[0] != 0 ? std::string(" ") + r.value : "") + (r.colour == 12 ? " red" : "") +
           (r.colour == 6 ? " yellow" : "") + (r.blink != 0 ? " blinking" : "");
}

// The stabiliser line: off by setting 111 or while no exposure is metered (the lens is not
// reporting); on, with the lens's shake scale in bars, the limit (7) blinking; the shake
// warning (2) in red, blinking, whatever else holds.
TEST_F(RecStates, TheStabiliserLineFollowsTheLensReport) {
    rec_expo_Init();
    struct Case {
        uint8_t setting, indicator, warning;
        bool metered;
        const char* want;
    } cases[] = {{16, 0, 0, true, "1755"},           {1, 0, 0, true, "1756"},
                 {16, 0, 0, false, "1756"},          {16, 3, 0, true, "1758 |||"},
                 {16, 5, 1, true, "1758 |||||"},     {16, 7, 0, true, "1758 ||||| yellow blinking"},
                 {1, 7, 0, true, "1756"},            {16, 2, 2, true, "1757 red blinking"},
                 {1, 0, 2, false, "1757 red blinking"}};
    for (const Case& c : cases) {
        ASSERT_EQ(STG_SetValue(0, STG_PARAM_ID_SUPER_CALMFRAME, c.setting), STG_OK);
        report_shutter(c.metered);
        report(RECCAM_CMD_AS_INDICATOR_INFO, {c.indicator});
        report(RECCAM_CMD_AS_WARNING_INFO, {c.warning});
        EXPECT_EQ(shown(rec_view_Stabiliser()), c.want)
            << int(c.setting) << " " << int(c.indicator) << " " << int(c.warning) << " " << c.metered;
    }
    rec_expo_Init();
}

// The flash line names the mode; beside the shots left its state: the flash metering beyond
// the flash's range (far, near), else the charge; the flash compensation shows while the flash
// can fire. None of them shows while Grin Trigger is on.
TEST_F(RecStates, TheFlashLinesShowTheChargeTheRangeAndTheCompensation) {
    rec_expo_Init();
    struct Case {
        uint8_t flash, grin, charge, indicator, comp;
        const char* flash_line;
        const char* state;
        const char* comp_line;
    } cases[] = {
        {17, 1, 0, 0, 0x80, "1404 Fill flash", "", "1761 0.0"},
        {17, 1, 1, 0, 0x88, "1404 Fill flash", "1759", "1761 +0.3"},
        {16, 1, 2, 0, 0x70, "1404 Auto", "1760", "1761 -0.7"},
        {17, 1, 1, 60, 0x80, "1404 Fill flash", "1762 yellow", "1761 0.0"},
        {17, 1, 1, 200, 0x80, "1404 Fill flash", "1767 yellow", "1761 0.0"},
        {17, 1, 1, 255, 0x80, "1404 Fill flash", "1767 yellow", "1761 0.0"},
        {17, 1, 1, 128, 0x80, "1404 Fill flash", "1759", "1761 0.0"},
        {1, 1, 1, 60, 0x88, "1404 Off", "", ""},
        {17, 16, 1, 60, 0x80, "", "", ""},
    };
    for (const Case& c : cases) {
        // The values as the rules put them, whatever the others allow.
        for (auto [id, v] : {std::pair<uint32_t, uint8_t>{STG_PARAM_ID_FLASH_MODE, c.flash}, {STG_PARAM_ID_GRIN_TRIGGER, c.grin},
                             {STG_PARAM_ID_FLASH_COMPENS, c.comp}}) {
            ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, static_cast<int32_t>(id), v), STG_OK) << id;
        }
        report(kFlashChargeInfo, {c.charge});
        report(RECCAM_CMD_FL_INDICATOR_INFO, {c.indicator, 0, 0, 0, 0, 0, 0, 0});
        EXPECT_EQ(shown(rec_view_Flash()), c.flash_line) << int(c.flash) << " " << int(c.grin) << " " << int(c.indicator);
        EXPECT_EQ(shown(rec_view_FlashState()), c.state) << int(c.flash) << " " << int(c.grin) << " " << int(c.indicator);
        EXPECT_EQ(shown(rec_view_FlashComp()), c.comp_line) << int(c.flash) << " " << int(c.grin) << " " << int(c.comp);
    }
    report(kFlashChargeInfo, {0});
    rec_expo_Init();
    // Grin Trigger off again (its change callback has no screen to tell here).
    STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_GRIN_TRIGGER, 1);
    EXPECT_EQ(value(STG_PARAM_ID_GRIN_TRIGGER), 1);
    // The graphic display's flash metering: a mark a byte on the scale (72 and 184 its ends),
    // the end marks beyond it (the blink's, taken out here) in yellow; 255 blinks at 0.
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_FLASH_MODE, 17), STG_OK);
    struct Marks {
        uint8_t bytes[3];
        const char* want;
    } marks[] = {
        {{0, 0, 0}, ""},
        {{128, 0, 0}, "1774 -2..-1..[0]..+1..+2"},
        {{72, 184, 0}, "1774 [-2]..-1..0..+1..[+2]"},
        {{128, 137, 0}, "1774 -2..-1..[0][.].+1..+2"},
        {{60, 0, 0}, "1774 -2..-1..0..+1..+2 yellow"},
        {{200, 128, 0}, "1774 -2..-1..[0]..+1..+2 yellow"},
    };
    for (const Marks& c : marks) {
        report(RECCAM_CMD_FL_INDICATOR_INFO, {c.bytes[0], c.bytes[1], c.bytes[2], 0, 0, 0, 0, 0});
        std::string got = shown(rec_view_FlashMarks());
        got.erase(std::remove(got.begin(), got.end(), '<'), got.end());
        got.erase(std::remove(got.begin(), got.end(), '>'), got.end());
        EXPECT_EQ(got, c.want) << int(c.bytes[0]) << " " << int(c.bytes[1]);
    }
    report(RECCAM_CMD_FL_INDICATOR_INFO, {0, 0, 0, 0, 0, 0, 0, 0});
    rec_expo_Init();
}

// The graphic display's scales: the shutter speed's and the aperture's place among nine on the
// range (30 s to 1/8000 s, F1.0 to F32 in thirds), yellow while the dial guide names it; none
// without a metered value.
TEST_F(RecStates, TheScalesPlaceTheShutterSpeedAndTheApertureOnTheirRanges) {
    rec_expo_Init();
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_EXPOSUER_STEP, 2), STG_OK);
    auto raw = [](int thirds) { return static_cast<uint8_t>(REC_EXPO_RAW_BASE + thirds * REC_EXPO_RAW_PER_STOP / 3); };
    struct Case {
        int shutter, aperture;  // thirds of a stop from 30 s and F1.0
        uint8_t guide;
        const char* shutter_scale;
        const char* aperture_scale;
    } cases[] = {
        {36, 15, 0, "1721 30\" -----|--- 8000", "1721 F1.0 ----|---- F32"},
        {0, 0, 0, "1721 30\" |-------- 8000", "1721 F1.0 |-------- F32"},
        {54, 30, 0, "1721 30\" --------| 8000", "1721 F1.0 --------| F32"},
        {36, 15, 1, "1721 30\" -----|--- 8000 yellow", "1721 F1.0 ----|---- F32"},
        {36, 15, 2, "1721 30\" -----|--- 8000", "1721 F1.0 ----|---- F32 yellow"},
    };
    for (const Case& c : cases) {
        report(RECCAM_CMD_AVTV_CONTROL_INFO, {raw(c.aperture), 0, 0, raw(c.shutter), 0});
        rec_model().dial_guide = c.guide;
        EXPECT_EQ(shown(rec_view_ShutterScale()), c.shutter_scale) << c.shutter << " " << int(c.guide);
        EXPECT_EQ(shown(rec_view_ApertureScale()), c.aperture_scale) << c.aperture << " " << int(c.guide);
    }
    rec_model().dial_guide = 0;
    rec_expo_Init();
    EXPECT_EQ(shown(rec_view_ShutterScale()), "") << "nothing metered";
}

// Capture control's control-dial guide (4069) in each family's idle names the value the dial
// sets for ten seconds from its last report; then the guide ends by itself, and the live
// view's idle tick redraws.
TEST_F(RecStates, TheControlDialGuideEndsTenSecondsAfterItsLastReport) {
    rec_expo_Init();
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_EXPOSUER_STEP, 2), STG_OK);
    report(RECCAM_CMD_AVTV_CONTROL_INFO, {REC_EXPO_RAW_BASE, 0, 0, REC_EXPO_RAW_BASE, 0});
    struct Family {
        uint8_t path;
        uint32_t idle;
    } families[] = {{16, 322}, {34, 372}, {33, 422}};
    for (const Family& f : families) {
        SCOPED_TRACE(f.idle);
        set(186, f.path);
        entering(f.idle);
        std::memset(APP_CurrentEventData, 0, sizeof APP_CurrentEventData);
        APP_CurrentEventData[0] = 2;
        on(4069);
        EXPECT_EQ(rec_model().dial_guide, 2);
        EXPECT_TRUE(app_Rec_DialGuideBlinkIsOn());
        EXPECT_NE(shown(rec_view_ApertureScale()).find("yellow"), std::string::npos);
        apptest::settle(6000);
        APP_CurrentEventData[0] = 1;
        on(4069);  // a new report starts the guide's time again
        apptest::settle(6000);
        EXPECT_NE(shown(rec_view_ShutterScale()).find("yellow"), std::string::npos);
        EXPECT_EQ(rec_model().dial_guide, 1);
        apptest::settle(4500);
        if (f.idle == 372) { EXPECT_EQ(on(4042), Requests{QVT_REC_UPDATE}); }
        EXPECT_EQ(shown(rec_view_ShutterScale()).find("yellow"), std::string::npos);
        EXPECT_EQ(rec_model().dial_guide, 0);
        EXPECT_FALSE(app_Rec_DialGuideBlinkIsOn());
    }
    // A key the finder's idle has no use for ends the guide too.
    set(186, 16);
    entering(322);
    APP_CurrentEventData[0] = 1;
    on(4069);
    ASSERT_EQ(rec_model().dial_guide, 1);
    on(QVT_KEY_DEL);
    EXPECT_EQ(rec_model().dial_guide, 0);
    rec_expo_Init();
}

// DOWN at manual exposure in the live view switches the value the control dial sets and
// shows its guide, which ends ten seconds later as a dial's report does.
TEST_F(RecStates, TheLiveViewsDownAtManualExposureShowsTheDialsGuideForItsTime) {
    rec_expo_Init();
    const uint8_t dial = value(STG_PARAM_ID_MODE_DIAL), setup = value(132);
    STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_MODE_DIAL, 4);
    ASSERT_EQ(value(STG_PARAM_ID_MODE_DIAL), 4);
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_EXPOSUER_STEP, 2), STG_OK);
    report(RECCAM_CMD_AVTV_CONTROL_INFO, {REC_EXPO_RAW_BASE, 0, 0, REC_EXPO_RAW_BASE, 0});
    set(186, 34);
    set(132, 1);
    entering(372);
    app_Rec_DialGuideBlink(0);
    EXPECT_EQ(on(3124), Requests{});
    EXPECT_EQ(value(132), 2);
    EXPECT_EQ(rec_model().dial_guide, 2);
    EXPECT_NE(shown(rec_view_ApertureScale()).find("yellow"), std::string::npos);
    apptest::settle(10500);
    EXPECT_EQ(on(4042), Requests{QVT_REC_UPDATE});
    EXPECT_EQ(shown(rec_view_ApertureScale()).find("yellow"), std::string::npos);
    EXPECT_EQ(rec_model().dial_guide, 0);
    set(132, setup);
    STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_MODE_DIAL, dial);
    rec_expo_Init();
}

// The expanded display shows its magnification (setting 188, 1.1 to 10.0 times), which the
// front dial steps in the live view's idle; the normal display shows none.
TEST_F(RecStates, TheExpandedDisplayShowsTheMagnificationTheFrontDialSets) {
    const uint8_t zoom = value(188);
    const RecModel saved = rec_model();
    EXPECT_EQ(shown(rec_view_LvZoom()), "");
    rec_model().lv_zoom = 1;
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, 188, 0xA0), STG_OK);
    EXPECT_EQ(shown(rec_view_LvZoom()), "1720 10.0 yellow");
    set(186, 34);
    entering(372);
    rec_model().lv_zoom = 1;
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, 188, 0x25), STG_OK);
    on(3631);
    EXPECT_EQ(shown(rec_view_LvZoom()), "1720 2.6 yellow");
    on(3632);
    on(3632);
    EXPECT_EQ(shown(rec_view_LvZoom()), "1720 2.4 yellow");
    rec_model() = saved;
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, 188, zoom), STG_OK);
}

// Whether capture control takes a control-dial step: its dial report then goes to the event
// manager (the screens lock the dials while the expanded display has the front dial).
bool control_dial_acts() {
    alignas(8) uint8_t buffer[EVNT_MGR_MSG_SIZE];
    while (CMN_RcvMbfTmo(EVNT_MGR_MBF, buffer, 0) >= 0) {
    }
    RecCamCmd dial;
    rec_ctrl_ClearCmd(&dial);
    dial.id = RECCAM_CMD_DIAL_1;
    EXPECT_EQ(rec_expo_HandleDial(&dial), 0);
    bool acted = false;
    while (CMN_RcvMbfTmo(EVNT_MGR_MBF, buffer, 0) >= 0) {
        EvntMsg message;
        std::memcpy(&message, buffer, sizeof message);
        if (message.code == REC_EXPO_EVENT_DIAL) acted = true;
    }
    return acted;
}

// The teleconverter key locks capture control's dials with the expanded display; each start of
// the expanded display locks them again (a leave and restart frees them on the way), and the
// normal display's start frees them: after MENU or a lens detach the dials set the exposure.
TEST_F(RecStates, TheExpandedDisplayLocksTheControlDialsAndTheNormalDisplayFreesThem) {
    const uint8_t zoom = value(188);
    const uint8_t dial = value(STG_PARAM_ID_MODE_DIAL);
    // Manual exposure, the front dial on the shutter speed: a dial step acts in capture control.
    STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_MODE_DIAL, 4);
    ASSERT_EQ(value(STG_PARAM_ID_MODE_DIAL), 4);
    set(132, 1);
    set(186, 34);
    APP_SetSwitchState(APP_SW_LV_OVF, 2);
    REC_CAM_SetDialEnable(1);
    ASSERT_TRUE(control_dial_acts());
    for (uint32_t end : {uint32_t{QVT_KEY_MENU}, 3381u}) {
        SCOPED_TRACE(end);
        ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, 188, 0x17), STG_OK);
        entering(361);
        EXPECT_EQ(rec_model().lv_zoom, 1);
        EXPECT_FALSE(control_dial_acts()) << "the front dial steps the magnification";
        REC_CAM_SetDialEnable(0);  // as the teleconverter key leaves them
        entering(372);
        EXPECT_EQ(on(end), Requests{QVT_REC_NORMAL_START});
        EXPECT_EQ(entering(351), Requests{QVT_REC_INFO_START});
        EXPECT_EQ(rec_model().lv_zoom, 0);
        EXPECT_EQ(value(188), 16);
        EXPECT_TRUE(control_dial_acts()) << "the normal display's dials set the exposure";
    }
    // A leave and restart with the expanded display on frees the dials on the way; its start
    // locks them again.
    entering(361);
    rec_model().exit_reason = 0;
    EXPECT_EQ(entering(484), Requests{QVT_REC_CHG_MODE});
    EXPECT_TRUE(control_dial_acts());
    EXPECT_EQ(entering(302), Requests{QVT_REC_EXPANSION_START});
    entering(361);
    EXPECT_FALSE(control_dial_acts());
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, 188, zoom), STG_OK);
    STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_MODE_DIAL, dial);
    rec_model().lv_zoom = 0;
    REC_CAM_SetDialEnable(1);
}

// The manual mode's metered difference: none metered (0), the difference in EV on the
// scale from 73 to 183, beyond it under or over in red, blinking.
TEST_F(RecStates, TheManualModeShowsTheMeteredDifference) {
    rec_expo_Init();
    struct Case {
        uint8_t value;
        const char* want;
    } cases[] = {{0, "1764"},   {128, "1763 0.0"},  {136, "1763 +0.3"}, {80, "1763 -2.0"},  {176, "1763 +2.0"},
                 {73, "1763 -2.0"}, {183, "1763 +2.0"}, {72, "1765 red blinking"}, {1, "1765 red blinking"},
                 {184, "1766 red blinking"}, {255, "1766 red blinking"}};
    for (const Case& c : cases) {
        report(RECCAM_CMD_NORMAL_INDICATOR_INFO, {c.value, 0, 0, 0, 0, 0, 0, 0});
        EXPECT_EQ(shown(rec_view_MeteredDifference()), c.want) << int(c.value);
    }
    // The graphic display's scale: a mark for each of the first three bytes, the end marks for
    // values beyond the scale (shown in the blink's first half, the line red).
    struct Scale {
        uint8_t bytes[3];
        const char* want;
    } scales[] = {
        {{128, 0, 0}, "1721 -2..-1..[0]..+1..+2"},
        {{128, 96, 176}, "1721 -2.[.]-1..[0]..+1..[+2]"},
        {{131, 0, 0}, "1721 -2..-1..[0]..+1..+2"},
        {{0, 96, 0}, "1764"},
        {{60, 0, 0}, "1721 -2..-1..0..+1..+2 red"},
        {{128, 200, 0}, "1721 -2..-1..[0]..+1..+2 red"},
    };
    for (const Scale& c : scales) {
        report(RECCAM_CMD_NORMAL_INDICATOR_INFO, {c.bytes[0], c.bytes[1], c.bytes[2], 0, 0, 0, 0, 0});
        std::string got = shown(rec_view_MeteredScale());
        // The end marks come and go with the blink.
        got.erase(std::remove(got.begin(), got.end(), '<'), got.end());
        got.erase(std::remove(got.begin(), got.end(), '>'), got.end());
        EXPECT_EQ(got, c.want) << int(c.bytes[0]) << " " << int(c.bytes[1]) << " " << int(c.bytes[2]);
    }
    rec_expo_Init();
}

// The medium before the shots left: without a card "No card" in red and no count; a mount
// under way shows its mark until the mount completes.
TEST_F(RecStates, WithoutACardTheMediumMarkSaysSoAndAMountShowsItsMark) {
    EXPECT_EQ(shown(rec_view_Media()), "1745 red");
    EXPECT_EQ(shown(rec_view_Remain()), "");
    entering(322);
    on(QVT_MOUNT_START);
    EXPECT_EQ(shown(rec_view_Remain()), "1754");
    on(QVT_COMPLETE_MOUNT);
    EXPECT_EQ(shown(rec_view_Remain()), "");
    on(QVT_MOUNT_START);
    on(QVT_COMPLETE_UNMOUNT);
    EXPECT_EQ(shown(rec_view_Remain()), "");
    // The drive change's wait stands before the mount's.
    on(QVT_MOUNT_START);
    rec_model().drive_change = 1;
    EXPECT_EQ(shown(rec_view_Remain()), "1428");
    rec_model().drive_change = 0;
    rec_model().mounting = 0;
    // A medium of mount kind 3 (not ready yet) shows the wait mark.
    const uint8_t kind = APP_GetMountType();
    APP_SetMountType(3);
    EXPECT_EQ(shown(rec_view_Remain()), "1428");
    APP_SetMountType(kind);
}

// The display back to the finder before leaving the live view: 482 ends a magnified view
// first, then (a leaving reason) turns the display off, whose completion asks for 483; 483
// switches to the finder, writes setting 186 back to 16 and leaves by the closing animation.
// Events during the switch only change the reason it leaves by.
TEST_F(RecStates, TheDisplayGoesBackToTheFinderBeforeTheScreenIsLeft) {
    set(186, 34);
    rec_model().exit_reason = 3;
    app_Rec_SetZoomLevel(0);
    EXPECT_EQ(entering(482), Requests{});
    EXPECT_NE(APP_GetDisplayBits() & 2, 0u);
    EXPECT_EQ(on(QVT_DISP_CTL_OVFLV_FIN), Requests{QVT_REC_CHG_MODE_OVFLV_START});
    EXPECT_EQ(entering(483), Requests{});
    EXPECT_EQ(rec_model().disp_target, 0);
    EXPECT_EQ(rec_model().disp_sub, 0);
    on(QVT_USB_IN);
    EXPECT_EQ(rec_model().exit_reason, 9);
    on(QVT_SW_PWER_OFF);
    EXPECT_EQ(rec_model().exit_reason, 11);
    std::memset(APP_CurrentEventData, 0, sizeof APP_CurrentEventData);
    on(QVT_LV_OVF_CHG_FIN);
    EXPECT_EQ(value(186), 16);
    EXPECT_EQ(on(QVT_DISP_CTL_OVFLV_FIN), Requests{QVT_REC_RECEND});
    // A restart (reason 0) redraws and leaves at once; no reason (31) only redraws.
    rec_model().exit_reason = 0;
    EXPECT_EQ(entering(482), Requests{QVT_REC_RECEND});
    rec_model().exit_reason = REC_EXIT_NONE;
    EXPECT_EQ(entering(482), Requests{});
    // A magnified view ends first; the rate's completion then redraws and leaves.
    rec_model().exit_reason = 0;
    app_Rec_SetZoomLevel(2);
    EXPECT_EQ(entering(482), Requests{});
    uint8_t level = 9;
    app_Rec_GetZoomPos(nullptr, nullptr, &level);
    EXPECT_EQ(level, 0);
    EXPECT_EQ(on(QVT_ZOOM_RATE_FINISH), Requests{QVT_REC_RECEND});
}

// The live view's lines by the mode dial: P, A, S and M show every setting; the intelligent
// auto none the camera chooses (metering, white balance, ISO, flash compensation, the exposure
// mark) and the recognised scene instead; the auto positions no ISO, AF area, Tone Lifter,
// flash compensation, metering or white balance; the scene selection its white balance; the
// panoramas no quality, drive, flash or ISO. The display without information keeps only the mode, the medium, the battery,
// the exposure and the frames.
TEST_F(RecStates, EachModeDialPositionDrawsTheLinesOfItsTable) {
    struct Case {
        uint8_t mode, type;
        const char* drawn;  // 4 quality, 12 drive, 13 flash, 15 AF area, 18 ISO, 19 metering, 20 flash comp,
                            // 21 WB, 22 Tone Lifter, 27 exposure mark, 49 scene, 55 aspect frame
    } cases[] = {
        {1, 16, "4 12 13 15 18 19 20 21 22 27 55"}, {4, 16, "4 12 13 15 18 19 20 21 22 27 55"},
        {64, 16, "4 12 13 49 55"},                  {16, 16, "4 12 13 27 55"},
        {128, 16, "4 12 13 21 27 55"},              {57, 16, "4 19 21 27 55"},
        {1, 1, "27 55"},                            {1, 17, "4 27 55"},
    };
    // The panoramas' table has no quality; its image size line is the panorama's size.
    cases[5].drawn = "19 21 27 55";
    rec_model().disp_mode = 0;
    const uint8_t elements[] = {4, 12, 13, 15, 18, 19, 20, 21, 22, 27, 49, 55};
    for (const Case& c : cases) {
        app_Rec_SetDispType(REC_KIND_LV, c.type);
        std::string drawn;
        for (uint8_t e : elements)
            if (rec_view_ElementDrawn(e, c.mode)) drawn += (drawn.empty() ? "" : " ") + std::to_string(e);
        EXPECT_EQ(drawn, c.drawn) << "mode dial " << int(c.mode) << ", display type " << int(c.type);
    }
    // The AF area is not drawn with manual focus.
    app_Rec_SetDispType(REC_KIND_LV, 16);
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_AF_MF_DISP, 32), STG_OK);
    EXPECT_FALSE(rec_view_ElementDrawn(15, 1));
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_AF_MF_DISP, 17), STG_OK);
    EXPECT_TRUE(rec_view_ElementDrawn(15, 1));
    // The exposure update's table: the exposure values and the adjustment, not the settings.
    rec_model().disp_mode = 1;
    EXPECT_TRUE(rec_view_ElementDrawn(53, 1));
    EXPECT_FALSE(rec_view_ElementDrawn(18, 1));
    rec_model().disp_mode = 0;
}

// A movie recording (the listener in a movie state) draws only the movie's elements of the
// table: the medium, the battery, the format, the size and the sound, the white balance where
// the mode has one, the band of a 16:9 movie size (whatever the still aspect); the display
// without information keeps the medium, the battery and the sound, the exposure adjustment
// the band alone.
TEST_F(RecStates, AMovieDrawsOnlyItsElementsAndTheBandOfItsSize) {
    const uint8_t aspect = value(STG_PARAM_ID_ASPECT_RATIO), type = value(STG_PARAM_ID_MOVIE_TYPE);
    SetNowState(462, APP_TYPE_REC);
    rec_model().disp_mode = 0;
    struct Case {
        uint8_t mode, type, disp_mode;
        const char* drawn;
    } cases[] = {
        {1, 16, 0, "6 8 21 41 42 46 55"}, {64, 16, 0, "6 8 41 42 46 55"}, {1, 17, 0, "6 8 41 42 46 55"},
        {1, 1, 0, "6 8 46 55"},           {1, 16, 1, "55"},
    };
    const uint8_t elements[] = {4, 6, 7, 8, 12, 13, 15, 18, 21, 27, 33, 41, 42, 43, 46, 55};
    for (const Case& c : cases) {
        app_Rec_SetDispType(REC_KIND_LV, c.type);
        rec_model().disp_mode = c.disp_mode;
        std::string drawn;
        for (uint8_t e : elements)
            if (rec_view_ElementDrawn(e, c.mode)) drawn += (drawn.empty() ? "" : " ") + std::to_string(e);
        EXPECT_EQ(drawn, c.drawn) << "mode dial " << int(c.mode) << ", display type " << int(c.type) << ", display mode "
                                  << int(c.disp_mode);
    }
    rec_model().disp_mode = 0;
    app_Rec_SetDispType(REC_KIND_LV, 16);
    // The band by the movie's size: AVCHD 1920x1080 over a 3:2 still, none for VGA over 16:9.
    const uint8_t grid = value(STG_PARAM_ID_LV_GRID);
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_LV_GRID, 1), STG_OK);
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_ASPECT_RATIO, 4), STG_OK);
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_MOVIE_TYPE, 1), STG_OK);
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_MOVIE_SIZE_AVCHD, 1), STG_OK);
    EXPECT_EQ(rec_view_AspectFrame().shown, 1);
    EXPECT_EQ(rec_view_AspectFrame().height, 346);
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_ASPECT_RATIO, 8), STG_OK);
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_MOVIE_TYPE, 2), STG_OK);
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_MOVIE_SIZE_MP4, 3), STG_OK);
    EXPECT_EQ(rec_view_AspectFrame().shown, 0);
    // The still live view again (its idle state): its own elements and the still aspect's band.
    SetNowState(322, APP_TYPE_REC);
    EXPECT_TRUE(rec_view_ElementDrawn(4, 1));
    EXPECT_EQ(rec_view_AspectFrame().shown, 1);
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_MOVIE_TYPE, type), STG_OK);
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_ASPECT_RATIO, aspect), STG_OK);
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_LV_GRID, grid), STG_OK);
}

// The Grin Trigger's gauge: ten steps of 1024 from -6144 (no face, -32768, none), full at and
// above 4096; the release mark before the step the sensitivity releases at (high at -3072,
// normal at -1024, low at 1024). The sweep panoramas name their size in the image size's place.
TEST_F(RecStates, TheGrinGaugeFillsTowardsItsMarkAndThePanoramaNamesItsSize) {
    struct Case {
        int32_t score;
        uint8_t sensitivity;
        const char* want;
    } const cases[] = {
        {-32768, 18, "[.....|.....]"}, {-3072, 17, "[###|.......]"}, {-3073, 17, "[##.|.......]"},
        {-1024, 18, "[#####|.....]"},  {1024, 19, "[#######|...]"},  {32767, 18, "[#####|#####]"},
    };
    for (const Case& c : cases) {
        char text[32] = {};
        rec_view_GrinGaugeText(c.score, c.sensitivity, text, sizeof text);
        EXPECT_STREQ(text, c.want) << c.score << " " << int(c.sensitivity);
    }
    const uint8_t size = value(198), s3 = value(260);
    struct Size {
        uint8_t dial;
        uint32_t setting;
        uint8_t value;
        uint16_t want;
    } sizes[] = {{80, 198, 1, 339}, {80, 198, 2, 340}, {57, 260, 1, 476}, {57, 260, 3, 478}, {1, 198, 1, 0}};
    for (const Size& z : sizes) {
        set(z.setting, z.value);
        EXPECT_EQ(rec_view_PanoramaSize(z.dial), z.want) << int(z.dial) << " " << int(z.value);
    }
    set(198, size);
    set(260, s3);
}

// The frames over the live picture (616 x 456 from 12, 12): a 16:9 picture's band across it,
// none for 3:2 or with the grid on; the flexible spot by its column and row (a grid of 540/640 of the
// width, the whole width for a wide 16:9 picture); the magnified window, a seventh of the
// picture at level 1 and a seventh or a fourteenth of the map at levels 2 and 3.
TEST_F(RecStates, TheFramesStandWhereTheAreaTheSpotAndTheWindowAre) {
    const uint8_t area = value(STG_PARAM_ID_AF_AREA), aspect = value(STG_PARAM_ID_ASPECT_RATIO);
    app_Rec_SetDispType(REC_KIND_LV, 16);
    rec_model().disp_mode = 0;
    auto text = [](const RecFrame& f) {
        return f.shown == 0 ? std::string("none")
                            : std::to_string(f.x) + "," + std::to_string(f.y) + " " + std::to_string(f.width) + "x" +
                                  std::to_string(f.height);
    };
    struct Aspect {
        uint8_t aspect, grid;
        const char* want;
    } aspects[] = {{4, 1, "none"}, {8, 1, "12,67 616x346"}, {8, 16, "none"}};
    for (const Aspect& a : aspects) {
        ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_ASPECT_RATIO, a.aspect), STG_OK);
        ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_LV_GRID, a.grid), STG_OK);
        EXPECT_EQ(text(rec_view_AspectFrame()), a.want) << int(a.aspect) << " " << int(a.grid);
    }
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_LV_GRID, 1), STG_OK);
    // The spot metering's area in the middle, with spot metering only.
    const uint8_t metering = value(STG_PARAM_ID_METERING_MODE);
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_METERING_MODE, 3), STG_OK);
    EXPECT_EQ(text(rec_view_SpotMeteringFrame()), "296,216 48x48");
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_METERING_MODE, 1), STG_OK);
    EXPECT_EQ(text(rec_view_SpotMeteringFrame()), "none");
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_METERING_MODE, metering), STG_OK);
    struct Spot {
        uint8_t area, index, aspect, wide;
        const char* want;
    } spots[] = {
        {4, 1, 4, 1, "95,61 32x32"},  {4, 94, 4, 1, "303,224 32x32"}, {4, 187, 4, 1, "511,386 32x32"},
        {4, 1, 8, 16, "57,61 32x32"}, {4, 1, 8, 1, "95,61 32x32"},    {1, 94, 4, 1, "none"},
    };
    for (const Spot& c : spots) {
        ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_AF_AREA, c.area), STG_OK);
        ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_FLEXIBLE_SPOT, c.index), STG_OK);
        ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_ASPECT_RATIO, c.aspect), STG_OK);
        ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_WIDEIMAGE, c.wide), STG_OK);
        EXPECT_EQ(text(rec_view_FlexSpotFrame()), c.want) << int(c.area) << " " << int(c.index) << " " << int(c.wide);
    }
    // The area the AF looks in: round the AF grid (its columns over 1/10 to 9/10 of the grid's
    // width, its rows over 115/800 to 685/800 of the height, 16 pixels beyond), across the width
    // but a 32nd at each side where faces are looked for, inside a 16:9 picture's band; round
    // the centre or the local AF point (32 pixels a step from the middle); none for the
    // flexible spot, an AF point out of range or manual focus.
    const uint8_t method = value(245), phase_area = value(STG_PARAM_ID_PHASE_AF_AREA), face = value(STG_PARAM_ID_FACE_MODE),
                  point = value(STG_PARAM_ID_FOCUS_FRAME), focus = value(STG_PARAM_ID_AF_MF_DISP);
    struct FocusArea {
        uint8_t method, area, face, aspect, wide, point, focus;
        const char* want;
    } focus_areas[] = {
        {2, 1, 16, 4, 1, 1, 17, "76,61 487x357"},  {2, 1, 1, 4, 1, 1, 17, "95,61 448x357"},
        {2, 1, 1, 8, 16, 1, 17, "57,100 525x279"}, {2, 1, 1, 8, 1, 1, 17, "95,100 448x279"},
        {2, 2, 16, 4, 1, 1, 17, "288,208 64x64"},  {2, 3, 1, 4, 1, 7, 17, "480,208 64x64"},
        {2, 3, 1, 4, 1, 2, 17, "288,80 64x64"},    {2, 3, 1, 4, 1, 0, 17, "none"},
        {2, 4, 16, 4, 1, 1, 17, "none"},           {1, 2, 1, 4, 1, 1, 17, "288,208 64x64"},
        {2, 1, 16, 4, 1, 1, 32, "none"},
    };
    for (const FocusArea& c : focus_areas) {
        ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, 245, c.method), STG_OK);
        ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, c.method == 1 ? STG_PARAM_ID_PHASE_AF_AREA : STG_PARAM_ID_AF_AREA, c.area),
                  STG_OK);
        ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_FACE_MODE, c.face), STG_OK);
        ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_ASPECT_RATIO, c.aspect), STG_OK);
        ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_WIDEIMAGE, c.wide), STG_OK);
        ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_FOCUS_FRAME, c.point), STG_OK);
        ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_AF_MF_DISP, c.focus), STG_OK);
        EXPECT_EQ(text(rec_view_FocusAreaFrame()), c.want)
            << int(c.method) << " " << int(c.area) << " " << int(c.face) << " " << int(c.aspect) << " " << int(c.point);
    }
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, 245, method), STG_OK);
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_PHASE_AF_AREA, phase_area), STG_OK);
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_FACE_MODE, face), STG_OK);
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_FOCUS_FRAME, point), STG_OK);
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_AF_MF_DISP, focus), STG_OK);
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_ASPECT_RATIO, 8), STG_OK);
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_AF_AREA, 4), STG_OK);
    // The direct live view: no window unmagnified, then level 1 over the picture, 2 and 3 in
    // the map; the top left position puts it in the corner.
    app_Rec_SetDispType(REC_KIND_DIRECT, 16);
    app_Rec_ZoomPosReset();
    EXPECT_EQ(text(rec_view_ZoomWindow()), "none");
    struct Window {
        uint8_t level, x, y;
        const char* want;
    } windows[] = {{1, 16, 10, "276,207 88x65"}, {2, 16, 10, "541,351 13x10"}, {3, 0, 0, "500,320 6x5"},
                   {3, 32, 20, "590,387 6x5"}};
    for (const Window& w : windows) {
        app_Rec_SetZoomLevel(w.level);
        app_Rec_SetZoomPos(w.x, w.y);
        EXPECT_EQ(text(rec_view_ZoomWindow()), w.want) << int(w.level) << " " << int(w.x) << " " << int(w.y);
        // No flexible spot or band on a magnified picture.
        EXPECT_EQ(rec_view_FlexSpotFrame().shown, 0);
        EXPECT_EQ(rec_view_FocusAreaFrame().shown, 0);
        EXPECT_EQ(rec_view_AspectFrame().shown, w.level == 1 ? 1 : 0);
    }
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_ASPECT_RATIO, aspect), STG_OK);
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_AF_AREA, area), STG_OK);
    app_Rec_ZoomPosReset();
    app_Rec_SetDispType(REC_KIND_LV, 16);
}

// The recognised scene of the intelligent auto (setting 197): its name in the mode name's place,
// yellow for the hold after the change (blinking in its first second in the live view); after
// the hold the live view keeps it (its recognised-scene element), the finder shows the mode's
// name again; other positions always the mode's name.
TEST_F(RecStates, TheRecognisedSceneStaysNamedInTheIntelligentAutosLiveView) {
    constexpr uint16_t kIntelligentAuto = 1436;  // the scene 3 (hand-held twilight) is 1731
    const uint8_t scene = value(197);
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, 197, 1), STG_OK);
    app_Rec_SetDispType(REC_KIND_LV, 16);
    EXPECT_EQ(shown(rec_view_ModeName(64, kIntelligentAuto)), "1436");
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, 197, 3), STG_OK);
    EXPECT_EQ(shown(rec_view_ModeName(64, kIntelligentAuto)), "1731 yellow blinking");
    apptest::settle(1500);
    EXPECT_EQ(shown(rec_view_ModeName(64, kIntelligentAuto)), "1731 yellow");
    apptest::settle(3000);
    EXPECT_EQ(shown(rec_view_ModeName(64, kIntelligentAuto)), "1731");
    app_Rec_SetDispType(REC_KIND_FINDER, 16);
    EXPECT_EQ(shown(rec_view_ModeName(64, kIntelligentAuto)), "1436");
    app_Rec_SetDispType(REC_KIND_LV, 16);
    EXPECT_EQ(shown(rec_view_ModeName(1, 1430)), "1430");
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, 197, scene), STG_OK);
}

}  // namespace

namespace {

// A string of the display layer's table in ASCII ("" for 0, "?" for a character beyond).
std::string english(uint16_t id) {
    if (id == 0) return "";
    const uint16_t* text = DRAW_OSD_GetString(id, 1);
    std::string out;
    for (; text != nullptr && *text != 0; ++text) out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return text == nullptr && out.empty() ? "[none]" : out;
}

// The live view's soft-key guide names what MENU, DEL and SET do on the screen as it stands,
// and what the control dial sets: the help guide and the exposure mode (the custom keys'
// functions at P, A, S, M), the flexible spot, the adjustments' exits, the magnifier's next
// level, the intelligent auto's background defocus; nothing while the self-timer counts.
// The recording's mute is asked of mode control (its display mute 23, its end 22) once for each
// change: a request for the state already asked sends nothing.
TEST_F(RecStates, TheRecordingsMuteIsAskedOfModeControlOnceForEachChange) {
    // The display-mute requests waiting on mode control's mailbox: their control ids.
    auto sent = [] {
        std::vector<uint32_t> ids;
        alignas(ModeMsg) uint8_t buffer[MODE_MSG_SIZE];
        while (CMN_RcvMbfTmo(MODE_CTRL_MBF, buffer, 0) == MODE_MSG_SIZE) {
            ModeMsg m;
            std::memcpy(&m, buffer, sizeof m);
            uint32_t id = 0;
            std::memcpy(&id, m.payload, sizeof id);
            if (m.msg_class == MODE_MSG_CLASS_DISPLAY && m.operation == 0) ids.push_back(id);
        }
        return ids;
    };
    sent();
    struct Step {
        bool mute;
        std::vector<uint32_t> ids;
        uint8_t muted;
    } const steps[] = {
        {false, {}, 0},  // not muted: no end to ask
        {true, {23}, 1},
        {true, {}, 1},
        {false, {22}, 0},
        {false, {}, 0},
        {true, {23}, 1},
        {false, {22}, 0},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(step.mute ? app_Rec_ReqMute() : app_Rec_ReqUnmute(), 0);
        EXPECT_EQ(sent(), step.ids) << step.mute;
        EXPECT_EQ(app_Rec_IsMuted(), step.muted);
    }
}

TEST_F(RecStates, TheSoftKeyGuideNamesWhatEachKeyDoes) {
    const uint8_t sk2 = value(266), centre = value(267), setup = value(132), area = value(20),
                  lens = value(252), focus = value(19);
    const RecModel saved = rec_model();
    struct Case {
        const char* what;
        uint8_t dial, disp_mode, level, lv_zoom, sk2, centre, setup, area, dial_guide, selftimer, lens, focus;
        const char* want;  // menu | del | centre | dial
    } cases[] = {
        {"P", 1, 0, 0, 0, 17, 16, 1, 1, 0, 0, 17, 17, "Menu|Help|Exp. mode|"},
        {"A", 2, 0, 0, 0, 17, 16, 1, 1, 0, 0, 17, 17, "Menu|Help|Exp. mode|? F"},
        {"S", 3, 0, 0, 0, 17, 16, 1, 1, 0, 0, 17, 17, "Menu|Help|Exp. mode|? 1/s"},
        {"M, the dial on the aperture", 4, 0, 0, 0, 17, 16, 2, 1, 0, 0, 17, 17, "Menu|Help|Exp. mode|? F"},
        {"M, the dial on the shutter", 4, 0, 0, 0, 17, 16, 1, 1, 0, 0, 17, 17, "Menu|Help|Exp. mode|? 1/s"},
        {"custom keys ISO and quick", 1, 0, 0, 0, 21, 18, 1, 1, 0, 0, 17, 17, "Menu|ISO|Quick|"},
        {"custom key without a text", 1, 0, 0, 0, 24, 27, 1, 1, 0, 0, 17, 17, "Menu|||"},
        {"auto", 16, 0, 0, 0, 21, 18, 1, 1, 0, 0, 17, 17, "Menu|Help|Exp. mode|"},
        {"flexible spot", 1, 0, 0, 0, 17, 16, 1, 4, 0, 0, 17, 17, "Menu|Flex spot|Exp. mode|"},
        {"manual-focus assist", 1, 0, 0, 0, 19, 16, 1, 1, 0, 0, 17, 32, "Menu|MF assist|Exp. mode|"},
        {"exposure update", 2, 1, 0, 0, 17, 16, 1, 1, 0, 0, 17, 17, "Exit|||? EV"},
        {"flexible spot adjustment", 1, 2, 0, 0, 17, 16, 1, 4, 0, 0, 17, 17, "||OK|"},
        {"magnified, level 2", 2, 0, 2, 0, 17, 16, 1, 1, 0, 0, 17, 17, "Exit|Zoom x14||"},
        {"magnified, level 3", 2, 0, 3, 0, 17, 16, 1, 1, 0, 0, 17, 17, "Exit|Zoom x7||"},
        {"expanded display", 1, 0, 0, 1, 17, 16, 1, 1, 0, 0, 17, 17, "Exit|||"},
        {"control-dial guide", 2, 0, 0, 0, 17, 16, 1, 1, 1, 0, 17, 17, "Menu|Help|OK|? F"},
        {"self-timer", 2, 0, 0, 0, 17, 16, 1, 1, 0, 1, 17, 17, "|||"},
        {"intelligent auto", 64, 0, 0, 0, 17, 16, 1, 1, 0, 0, 17, 17, "Menu|Help|Defocus|"},
        {"intelligent auto without an AF lens", 64, 0, 0, 0, 17, 16, 1, 1, 0, 0, 16, 17, "Menu|Help||"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, 266, c.sk2), STG_OK) << 266 << " " << c.what;
        ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, 267, c.centre), STG_OK) << 267 << " " << c.what;
        ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, 132, c.setup), STG_OK) << 132 << " " << c.what;
        ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, 20, c.area), STG_OK) << 20 << " " << c.what;
        ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, 252, c.lens), STG_OK) << 252 << " " << c.what;
        ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, 19, c.focus), STG_OK) << 19 << " " << c.what;
        RecModel& m = rec_model();
        m.disp_mode = c.disp_mode;
        m.lv_zoom = c.lv_zoom;
        m.dial_guide = c.dial_guide;
        m.selftimer_flag = c.selftimer;
        app_Rec_SetZoomLevel(c.level);
        const RecKeyGuide g = rec_view_KeyGuide(c.dial);
        EXPECT_EQ(english(g.menu) + "|" + english(g.del) + "|" + english(g.centre) + "|" + english(g.dial), c.want)
            << c.what;
    }
    // The background defocus on: MENU ends it, SET has nothing more to do.
    rec_model() = saved;
    app_Rec_SetZoomLevel(0);
    app_Rec_SetSmartAutoStatus(1);
    EXPECT_EQ(REC_CAM_GetBokeMode(), 1);
    EXPECT_EQ(english(rec_view_KeyGuide(64).menu), "Cancel");
    EXPECT_EQ(english(rec_view_KeyGuide(64).centre), "");
    EXPECT_EQ(english(rec_view_KeyGuide(1).menu), "Menu") << "only the intelligent auto defocuses";
    app_Rec_SetSmartAutoStatus(0);
    EXPECT_EQ(REC_CAM_GetBokeMode(), 0);

    rec_model() = saved;
    for (std::pair<uint32_t, uint8_t> restore : {std::pair<uint32_t, uint8_t>{266, sk2}, {267, centre},
                                                 {132, setup}, {20, area}, {252, lens}, {19, focus}})
        ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, restore.first, restore.second), STG_OK);
}

}  // namespace
