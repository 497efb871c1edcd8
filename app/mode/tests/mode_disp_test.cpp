// The display control block on the task's routing: live-view changes (allowed only in a
// live-view mode, a second one parked), the HDMI output's device steps in order, the mute
// and the backlight with their payloads.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/mode/tests/hdmi_bridge_double.h"
#include "app/mode/tests/mode_run.h"
#include "app/sys/sys_timer.h"
#include "app/sys/tests/timer_number.h"

namespace {

std::vector<std::vector<uint8_t>>& records() {
    static std::vector<std::vector<uint8_t>> r;
    return r;
}
int32_t keep4(uint8_t* r) {
    records().push_back({r[0], r[1], r[2], r[3]});
    return 0;
}
int32_t keep5(uint8_t* r) {
    records().push_back({r[0], r[1], r[2], r[3], r[4]});
    return 0;
}

class Display : public ModeRun {
protected:
    void SetUp() override {
        ModeRun::SetUp();
        records().clear();
    }
    void TearDown() override {
        hdmi_bridge_double::HoldUnmutes(false);
        ModeRun::TearDown();
    }
    // The commands among `wanted` from the `from`th message sent, in the order they went out.
    std::vector<uint32_t> commands_among(const std::vector<uint32_t>& wanted, size_t from = 0) {
        std::vector<uint32_t> all = sent_commands();
        std::vector<uint32_t> out;
        for (size_t i = from; i < all.size(); ++i) {
            if (std::find(wanted.begin(), wanted.end(), all[i]) != wanted.end()) out.push_back(all[i]);
        }
        return out;
    }
    static int32_t live_view(uint8_t kind) {
        ModeLiveViewReq r{kind, 0, keep4};
        return MODE_CTRL_ReqLiveViewChange(&r);
    }
};

TEST_F(Display, AChangeToQafSetsTheLiveViewModeThenStartsTheHistogram) {
    boot_into(MODE_APP_REC);
    ASSERT_EQ(live_view(1), 0);
    pump();
    EXPECT_EQ(commands_among({EXTIF_CMD_ID_SET_LIVEVIEW_MODE, EXTIF_CMD_ID_HISTOGRAM_START}),
              (std::vector<uint32_t>{EXTIF_CMD_ID_SET_LIVEVIEW_MODE, EXTIF_CMD_ID_HISTOGRAM_START}));
    EXPECT_EQ(sent_payloads(EXTIF_CMD_ID_SET_LIVEVIEW_MODE).at(0).at(0), 1);
    EXPECT_EQ(records(), (std::vector<std::vector<uint8_t>>{{5, 1, 0, 0}}));
    EXPECT_EQ(display_ctrl_GetLvKind().now_lv_kind, 1);
}

TEST_F(Display, OutsideALiveViewModeTheChangeIsAnsweredWrongMode) {
    boot_to_off();
    ASSERT_EQ(live_view(1), 0);
    pump();
    EXPECT_EQ(records(), (std::vector<std::vector<uint8_t>>{{5, 0, 0, 3}}));
    EXPECT_EQ(sent_count(EXTIF_CMD_ID_SET_LIVEVIEW_MODE), 0);
}

TEST_F(Display, AChangeDuringAChangeWaitsAndIsServedAfterIt) {
    boot_into(MODE_APP_REC);
    silent_.insert(EXTIF_CMD_ID_SET_LIVEVIEW_MODE);
    ASSERT_EQ(live_view(1), 0);
    pump();
    ASSERT_EQ(live_view(0), 0);
    pump();
    EXPECT_TRUE(records().empty());
    silent_.clear();
    const ExtifRoute* route = answer_route(EXTIF_CMD_ID_SET_LIVEVIEW_MODE);
    ASSERT_NE(route, nullptr);
    receive(route->message_id, route->code, {0, 0});
    pump();
    // A later request takes over the callback: only the latest requester is answered, once
    // both changes are done.
    EXPECT_EQ(records(), (std::vector<std::vector<uint8_t>>{{5, 0, 0, 0}}));
    std::vector<std::vector<uint8_t>> modes = sent_payloads(EXTIF_CMD_ID_SET_LIVEVIEW_MODE);
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0][0], 1);
    EXPECT_EQ(modes[1][0], 0);
    EXPECT_EQ(sent_count(EXTIF_CMD_ID_HISTOGRAM_STOP), 1) << "leaving QAF stops the histogram first";
}

// In playback the HDMI output asks for audio setting 3 (the panel had 2).
TEST_F(Display, TheHdmiOutputTurnsThePanelOffThenSetsClockVideoAndAudio) {
    boot_into(2);
    ASSERT_EQ(display_ctrl_GetAudio().now_audio_set, 2);
    size_t before = dev_->sent().size();
    size_t audio_before = sent_payloads(EXTIF_CMD_ID_AUDIO_OUTSEL).size();
    ModeDispDeviceReq r{4, keep5, 0};
    ASSERT_EQ(MODE_CTRL_ReqDispDevice(&r), 0);
    pump();
    EXPECT_EQ(commands_among({EXTIF_CMD_ID_PANEL_OUT_SET, EXTIF_CMD_ID_SET_HDMI_IDCK, EXTIF_CMD_ID_VIDEO_OUT_SET,
                              EXTIF_CMD_ID_AUDIO_OUTSEL},
                             before),
              (std::vector<uint32_t>{EXTIF_CMD_ID_PANEL_OUT_SET, EXTIF_CMD_ID_SET_HDMI_IDCK,
                                     EXTIF_CMD_ID_VIDEO_OUT_SET, EXTIF_CMD_ID_AUDIO_OUTSEL}));
    auto first = [](std::vector<uint8_t> p, size_t n) { return std::vector<uint8_t>(p.begin(), p.begin() + n); };
    EXPECT_EQ(first(sent_payloads(EXTIF_CMD_ID_PANEL_OUT_SET).at(0), 3), (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_EQ(first(sent_payloads(EXTIF_CMD_ID_SET_HDMI_IDCK).at(0), 1), (std::vector<uint8_t>{1}));
    EXPECT_EQ(first(sent_payloads(EXTIF_CMD_ID_VIDEO_OUT_SET).at(0), 3), (std::vector<uint8_t>{6, 0, 1}));
    EXPECT_EQ(first(sent_payloads(EXTIF_CMD_ID_AUDIO_OUTSEL).at(audio_before), 2), (std::vector<uint8_t>{3, 2}));
    // {event 4, signal type 7 (the bridge's format 12), now HDMI, result 0, LCD reverse 0}.
    EXPECT_EQ(records(), (std::vector<std::vector<uint8_t>>{{4, 7, DISP_DEV_HDMI, 0, 0}}));
    EXPECT_EQ(display_ctrl_GetAudio().now_audio_set, 3);
}

// The shut-off stops the HDMI bridge while the output's device steps wait for its unmute (the
// TV's cable came during the pre-off): the stopped bridge never answers it. The steps take it
// as failed and end, answering the request, and the next start's device request is served.
// Before, the steps waited for good, and every later display request was answered busy.
TEST_F(Display, TheBridgeStoppedUnderTheOutputsUnmuteLetsTheDeviceStepsEnd) {
    boot_into(2);
    hdmi_bridge_double::HoldUnmutes(true);
    ModeDispDeviceReq hdmi{4, keep5, 0};
    ASSERT_EQ(MODE_CTRL_ReqDispDevice(&hdmi), 0);
    pump();
    ASSERT_TRUE(hdmi_bridge_double::HoldsAnUnmute());
    EXPECT_TRUE(records().empty()) << "the steps wait for the unmute";
    ASSERT_EQ(ask(MODE_APP_PREOFF, 1), 0);
    pump();
    ASSERT_EQ(ask(MODE_APP_SHUTOFF), 0);
    pump();
    ASSERT_EQ(state(), std::make_pair(MODE_MAIN_OFF, MODE_SUB_OFF_WAIT_BOOT_COMP)) << "turned off and woken";
    EXPECT_FALSE(hdmi_bridge_double::HoldsAnUnmute()) << "the stop forgot it";
    ASSERT_EQ(records().size(), 1u) << "the request is answered";
    EXPECT_EQ(records()[0][0], 4);
    hdmi_bridge_double::HoldUnmutes(false);
    ASSERT_EQ(MODE_CTRL_ReqDispDevice(&hdmi), 0);
    pump();
    ASSERT_EQ(records().size(), 2u);
    EXPECT_EQ(records()[1], (std::vector<uint8_t>{4, 7, DISP_DEV_HDMI, 0, 0})) << "served, not busy";
}

TEST_F(Display, TheBacklightGoesOutOnlyWhileThePanelIsUnmuted) {
    boot_into(MODE_APP_REC);
    const uint8_t off = 1, on = 0;
    ASSERT_EQ(MODE_CTRL_ReqBacklight(&off), 0);
    pump();
    EXPECT_EQ(sent_count(EXTIF_CMD_ID_BACKLIGHT_SET), 0) << "the panel starts muted";
    ModeMuteReq unmute{0x30, keep5};
    ASSERT_EQ(MODE_CTRL_ReqDispMute(&unmute), 0);
    pump();
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0][0], 3);
    EXPECT_EQ(records()[0][3], 0);
    EXPECT_EQ(display_ctrl_GetMute().now_mute_kind, 0);
    EXPECT_GE(sent_count(EXTIF_CMD_ID_DISP_MUTE_SET), 1);
    ASSERT_EQ(MODE_CTRL_ReqBacklight(&on), 0);
    pump();
    ASSERT_EQ(sent_count(EXTIF_CMD_ID_BACKLIGHT_SET), 1);
    EXPECT_EQ(sent_payloads(EXTIF_CMD_ID_BACKLIGHT_SET).at(0).at(0), 1) << "on";
    ASSERT_EQ(MODE_CTRL_ReqBacklight(&on), 0);
    pump();
    EXPECT_EQ(sent_count(EXTIF_CMD_ID_BACKLIGHT_SET), 1) << "no change, nothing sent";
    ASSERT_EQ(MODE_CTRL_ReqBacklight(&off), 0);
    pump();
    ASSERT_EQ(sent_count(EXTIF_CMD_ID_BACKLIGHT_SET), 2);
    EXPECT_EQ(sent_payloads(EXTIF_CMD_ID_BACKLIGHT_SET).at(1).at(0), 2) << "off";
}

// The wake-up after a shut-off drops every timer, the steady-brightness timer of phase 3
// included. Its number may then go to another owner; a later illuminance change restarts the
// steady wait and must not stop that owner's timer.
TEST_F(Display, TheSteadyTimerDroppedAtTheWakeUpIsNotStoppedAgainUnderAnotherOwner) {
    ASSERT_EQ(CMN_BkupWrite(0x1108000, 1), 0);     // phase 1: 10 ms
    ASSERT_EQ(CMN_BkupWrite(0x1108100, 1), 0);     // phase 2: 10 ms
    ASSERT_EQ(CMN_BkupWrite(0x1108200, 6000), 0);  // phase 3: 60 s
    start_timers();
    boot_into(MODE_APP_REC);
    pump_for(0.2);
    ASSERT_EQ(display_ctrl_GetDebugInfo().steady_phase, 3);
    const uint8_t dropped = display_ctrl_GetDebugInfo().steady_tid;
    ASSERT_NE(dropped, 0);
    ASSERT_EQ(ask(MODE_APP_PREOFF, 1), 0);
    pump();
    ASSERT_EQ(ask(MODE_APP_SHUTOFF), 0);
    pump();
    ASSERT_EQ(state(), std::make_pair(MODE_MAIN_OFF, MODE_SUB_OFF_WAIT_BOOT_COMP)) << "turned off and woken";

    // Timers of other owners until one of them holds the dropped number.
    bool started = false;
    ASSERT_NO_FATAL_FAILURE(timer_testing::hold_number_for_another_owner(dropped, 60000, &started));
    uint32_t ms = 0;

    const uint8_t count = display_ctrl_GetDebugInfo().steady_count;
    uint8_t illuminance[EVNT_MGR_MSG_SIZE] = {0, 0, 0x32, 0x70, 9};
    ASSERT_EQ(MODE_CTRL_SendEventNotifyCb(illuminance), 0);
    pump();
    EXPECT_EQ(display_ctrl_GetCurrentBacklight().level_auto, 9);
    EXPECT_EQ(SYS_TIMER_GetRemain(dropped, &ms), SYS_TIMER_OK) << "the other owner's timer runs on";
    EXPECT_EQ(display_ctrl_GetDebugInfo().steady_count, count + 1) << "the steady wait was started again";
    if (started) SYS_TIMER_Stop(dropped);
}

}  // namespace
