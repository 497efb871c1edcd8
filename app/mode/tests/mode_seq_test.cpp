// The mode sequences run as the task runs them: application changes through the event
// control, parking and replay, pre-off, shut-off with its backup flush, the suspend and the
// resume that follows.
#include <ostream>
#include <string>

#include "app/capture/rec_ctrl.h"
#include "app/capture/rec_shoot.h"
#include "app/mode/mode_req.h"
#include "app/stg/stg.h"
#include "app/mode/tests/mode_run.h"
#include "platform/varsel/varsel.h"

namespace {

using Sequence = ModeRun;

uint16_t code_of(const EvntBytes& m) { return static_cast<uint16_t>(m[2] | m[3] << 8); }

// The 0x703A messages sent so far: {group, application code, phase}.
std::vector<std::array<uint8_t, 3>> ctrl_changes(const std::vector<EvntBytes>& evnt) {
    std::vector<std::array<uint8_t, 3>> out;
    for (const EvntBytes& m : evnt) {
        if (code_of(m) == 0x703A) out.push_back({m[4], m[5], m[6]});
    }
    return out;
}

std::vector<uint8_t> switch_kinds(const std::vector<std::vector<uint8_t>>& payloads) {
    std::vector<uint8_t> kinds;
    for (const auto& p : payloads) kinds.push_back(p[0]);
    return kinds;
}

TEST_F(Sequence, TheFirstApplicationComesThroughTheEventControlAndIsAnswered) {
    boot_into(MODE_APP_REC);
    EXPECT_EQ(state(), std::make_pair(MODE_MAIN_REC, uint16_t{2}));
    EXPECT_EQ(answers_got(), (std::vector<std::array<uint8_t, 3>>{{0, 1, 0}}));
    // Start of the event control for application 1 (group 1), then its end (phase 2).
    EXPECT_EQ(ctrl_changes(evnt_), (std::vector<std::array<uint8_t, 3>>{{1, 1, 0}, {1, 1, 2}}));
    EXPECT_EQ(switch_kinds(sent_payloads(EXTIF_CMD_ID_SWITCH_MODE)), std::vector<uint8_t>{6});
    EXPECT_EQ(sent_payloads(EXTIF_CMD_ID_ALLOW_AUTHENTICATION).size(), 1u) << "authentication once OFF is left";
    // The mute control of the way in forces both layers' commands.
    EXPECT_EQ(sent_payloads(EXTIF_CMD_ID_DISP_MUTE_SET).size(), 2u);
    std::vector<std::string> m = posix::sched_clock_marks();
    auto at = [&m](const char* text) { return std::find(m.begin(), m.end(), std::string(text)) - m.begin(); };
    EXPECT_LT(at("MODE_SW Req."), at("MODE_SW Comp."));
    EXPECT_LT(at("MODE_SW Comp."), at("App Changed"));
}

TEST_F(Sequence, RecordingToPlaybackSwitchesTheCompanionAndAnswersTheRequester) {
    boot_into(MODE_APP_REC);
    ASSERT_EQ(ask(2), 0);
    pump();
    EXPECT_EQ(state(), std::make_pair(MODE_MAIN_PLAY, uint16_t{2}));
    EXPECT_EQ(answers_got().back(), (std::array<uint8_t, 3>{0, 2, 0}));
    EXPECT_EQ(switch_kinds(sent_payloads(EXTIF_CMD_ID_SWITCH_MODE)), (std::vector<uint8_t>{6, 2}));
    auto changes = ctrl_changes(evnt_);
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[2], (std::array<uint8_t, 3>{2, 2, 0}));
    EXPECT_EQ(changes[3], (std::array<uint8_t, 3>{2, 2, 2}));
    EXPECT_EQ(MODE_CTRL_GetCurrentApp(), 2);
}

// The authentication is allowed once per power-on: the mode task's next start (a power-on
// of the next machine) allows it again with its first application.
TEST_F(Sequence, TheNextStartsFirstApplicationAllowsTheAuthenticationAgain) {
    for (size_t starts = 1; starts <= 2; ++starts) {
        SCOPED_TRACE(starts);
        boot_into(MODE_APP_REC);
        EXPECT_EQ(state(), std::make_pair(MODE_MAIN_REC, uint16_t{2}));
        EXPECT_EQ(sent_payloads(EXTIF_CMD_ID_ALLOW_AUTHENTICATION).size(), starts);
    }
}

TEST_F(Sequence, AChangeToTheCurrentApplicationIsAnsweredAtOnce) {
    boot_into(MODE_APP_REC);
    size_t switches = sent_payloads(EXTIF_CMD_ID_SWITCH_MODE).size();
    ASSERT_EQ(ask(MODE_APP_REC), 0);
    pump();
    EXPECT_EQ(answers_got().back(), (std::array<uint8_t, 3>{0, 1, 0}));
    EXPECT_EQ(sent_payloads(EXTIF_CMD_ID_SWITCH_MODE).size(), switches);
}

TEST_F(Sequence, AFailedEventControlStartAnswersWithTwoAndStaysInTheMode) {
    boot_into(MODE_APP_REC);
    ctrl_change_result_ = 0;
    ASSERT_EQ(ask(2), 0);
    pump();
    EXPECT_EQ(state(), std::make_pair(MODE_MAIN_REC, uint16_t{2}));
    EXPECT_EQ(answers_got().back(), (std::array<uint8_t, 3>{0, 2, 2}));
}

TEST_F(Sequence, AMismatchedModeSwitchIsAskedForAgain) {
    silent_.insert(EXTIF_CMD_ID_SWITCH_MODE);
    boot_to_off();
    ASSERT_EQ(ask(MODE_APP_REC), 0);
    pump();
    ASSERT_EQ(state(), std::make_pair(MODE_MAIN_REC, uint16_t{1}));
    const ExtifRoute* route = answer_route(EXTIF_CMD_ID_SWITCH_MODE);
    receive(route->message_id, route->code, {2, 0});
    pump();
    EXPECT_EQ(switch_kinds(sent_payloads(EXTIF_CMD_ID_SWITCH_MODE)), (std::vector<uint8_t>{6, 6}));
    EXPECT_EQ(state(), std::make_pair(MODE_MAIN_REC, uint16_t{1}));
    receive(route->message_id, route->code, {6, 0});
    pump();
    EXPECT_EQ(state(), std::make_pair(MODE_MAIN_REC, uint16_t{2}));
}

// While the way in waits for the companion, an application change and a USB stop park; the
// steady step serves the USB stop first, then replays the change.
TEST_F(Sequence, ParkedRequestsAreServedUsbStopFirst) {
    silent_.insert(EXTIF_CMD_ID_SWITCH_MODE);
    boot_to_off();
    ASSERT_EQ(ask(MODE_APP_REC), 0);
    pump();
    ASSERT_EQ(state(), std::make_pair(MODE_MAIN_REC, uint16_t{1}));
    ASSERT_EQ(ask(4), 0);
    ModeUsbStopReq usb{0, keep_answer};
    ASSERT_EQ(MODE_CTRL_ReqUsbStop(&usb), 0);
    pump();
    EXPECT_TRUE(mode_ctrl_HasParkedApp());
    EXPECT_TRUE(mode_ctrl_HasParkedUsb());
    silent_.clear();
    const ExtifRoute* route = answer_route(EXTIF_CMD_ID_SWITCH_MODE);
    receive(route->message_id, route->code, {6, 0});
    pump();
    // The USB stop {2, 1, 0} is answered before the menu {0, 4, 0} is reached.
    auto got = answers_got();
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[got.size() - 2], (std::array<uint8_t, 3>{2, 1, 0}));
    EXPECT_EQ(got.back(), (std::array<uint8_t, 3>{0, 4, 0}));
    EXPECT_EQ(state(), std::make_pair(MODE_MAIN_MENU, uint16_t{1}));
}

// With the service host's link on, a parked USB stop is served in the steady step itself (the
// link is switched off, no step runs); the application change parked beside it must still be
// carried out, not left in its slot with its requester unanswered.
TEST_F(Sequence, AParkedChangeIsStillServedAfterAUsbStopThatOnlySwitchesTheServiceLinkOff) {
    struct ServiceMode {
        ServiceMode() { varsel_host_set_service_mode(true); }
        ~ServiceMode() { varsel_host_set_service_mode(false); }
    } service_mode;
    silent_.insert(EXTIF_CMD_ID_SWITCH_MODE);
    boot_to_off();
    ASSERT_EQ(mode_ctrl_ConnState, MODE_CONN_VARSEL);
    ASSERT_EQ(ask(MODE_APP_REC), 0);
    pump();
    ASSERT_EQ(state(), std::make_pair(MODE_MAIN_REC, uint16_t{1}));
    ASSERT_EQ(ask(4), 0);
    ModeUsbStopReq usb{0, keep_answer};
    ASSERT_EQ(MODE_CTRL_ReqUsbStop(&usb), 0);
    pump();
    ASSERT_TRUE(mode_ctrl_HasParkedApp());
    ASSERT_TRUE(mode_ctrl_HasParkedUsb());
    silent_.clear();
    const ExtifRoute* route = answer_route(EXTIF_CMD_ID_SWITCH_MODE);
    receive(route->message_id, route->code, {6, 0});
    pump();
    auto got = answers_got();
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[got.size() - 2], (std::array<uint8_t, 3>{2, 1, 0}));
    EXPECT_EQ(got.back(), (std::array<uint8_t, 3>{0, 4, 0}));
    EXPECT_FALSE(mode_ctrl_HasParkedApp());
    EXPECT_EQ(state(), std::make_pair(MODE_MAIN_MENU, uint16_t{1}));
    EXPECT_EQ(mode_ctrl_ConnState, MODE_CONN_NONE);
}

// The same in pre-off: a shut-off request parked beside a USB stop while the services prepare
// goes on once the service link is switched off, and the camera turns off.
TEST_F(Sequence, AParkedShutOffGoesOnAfterAUsbStopThatOnlySwitchesTheServiceLinkOff) {
    struct ServiceMode {
        ServiceMode() { varsel_host_set_service_mode(true); }
        ~ServiceMode() { varsel_host_set_service_mode(false); }
    } service_mode;
    boot_into(MODE_APP_REC);
    ASSERT_EQ(mode_ctrl_ConnState, MODE_CONN_VARSEL);
    silent_.insert(EXTIF_CMD_ID_SWITCH_MODE);
    ASSERT_EQ(ask(MODE_APP_PREOFF, 1), 0);
    pump();
    ASSERT_EQ(state(), std::make_pair(MODE_MAIN_PREOFF, uint16_t{3}));
    ASSERT_EQ(ask(MODE_APP_SHUTOFF), 0);
    ModeUsbStopReq usb{0, keep_answer};
    ASSERT_EQ(MODE_CTRL_ReqUsbStop(&usb), 0);
    pump();
    ASSERT_TRUE(mode_ctrl_HasParkedApp());
    ASSERT_TRUE(mode_ctrl_HasParkedUsb());
    silent_.clear();
    const ExtifRoute* route = answer_route(EXTIF_CMD_ID_SWITCH_MODE);
    receive(route->message_id, route->code, {16, 0});
    pump();
    EXPECT_EQ(answers_got().back(), (std::array<uint8_t, 3>{2, 5, 0}));
    EXPECT_FALSE(mode_ctrl_HasParkedApp());
    EXPECT_EQ(mode_ctrl_GetShutOffResponse(), 8030u);
    EXPECT_EQ(mark_count("PMD ST CHG Req."), 1) << "the suspend was asked for";
    EXPECT_EQ(state(), std::make_pair(MODE_MAIN_OFF, MODE_SUB_OFF_WAIT_BOOT_COMP)) << "turned off and woken";
}

// Panorama's way in restarts the cache and then carries on into the mode, also when a
// connection had to be stopped first, and also after an earlier visit left the mode (its
// cache restart then led to the next application's event control).
TEST_F(Sequence, PanoramaEnteredAgainWithAConnectionToStopReachesItsSteadyStep) {
    constexpr uint8_t kPanorama = 16;
    boot_into(kPanorama);
    ASSERT_EQ(state(), std::make_pair(MODE_MAIN_PANORAMA, uint16_t{2}));
    ASSERT_EQ(ask(2), 0);
    pump();
    ASSERT_EQ(state(), std::make_pair(MODE_MAIN_PLAY, uint16_t{2}));
    const uint8_t connection[EVNT_MGR_MSG_SIZE] = {0, 0, 0x0A, 0x70, 7};  // a connection to stop
    ASSERT_EQ(MODE_CTRL_SendEventNotifyCb(connection), 0);
    pump();
    ASSERT_EQ(mode_ctrl_ConnState, MODE_CONN_STOP_NEEDED);
    ASSERT_EQ(ask(kPanorama), 0);
    pump();
    EXPECT_EQ(state(), std::make_pair(MODE_MAIN_PANORAMA, uint16_t{2}));
    EXPECT_EQ(answers_got().back(), (std::array<uint8_t, 3>{0, kPanorama, 0}));
    EXPECT_EQ(mode_ctrl_ConnState, MODE_CONN_VARSEL);
}

TEST_F(Sequence, PreOffPreparesEveryServiceThenShutOffFlushesAndTheWakeUpResumes) {
    boot_into(MODE_APP_REC);
    ASSERT_EQ(ask(MODE_APP_PREOFF, 1), 0);
    pump();
    ASSERT_EQ(state(), std::make_pair(MODE_MAIN_PREOFF, uint16_t{7}));
    EXPECT_EQ(answers_got().back(), (std::array<uint8_t, 3>{0, 5, 0}));
    EXPECT_EQ(mode_ctrl_GetPreOffResponse(), 0x100007DEu);
    auto kinds = switch_kinds(sent_payloads(EXTIF_CMD_ID_SWITCH_MODE));
    EXPECT_EQ(kinds.back(), 16);
    for (const char* mark : {"evnt PO Comp.", "recCam PO Comp.", "play PO Comp.", "stg PO Comp.", "prt PO Comp.",
                             "file PO Comp.", "mpr PO Comp.", "level PO Comp.", "gps PO Comp."}) {
        EXPECT_EQ(mark_count(mark), 1) << mark;
    }
    // A change to another application is refused in pre-off.
    ASSERT_EQ(ask(2), 0);
    pump();
    EXPECT_EQ(answers_got().back(), (std::array<uint8_t, 3>{0, 5, 2}));

    // Power-off: no /dev/pmd and no machine to suspend here, so the wake-up follows at once.
    ASSERT_EQ(ask(MODE_APP_SHUTOFF), 0);
    pump();
    EXPECT_EQ(mode_ctrl_GetShutOffResponse(), 8030u);
    std::vector<std::string> m = posix::sched_clock_marks();
    auto at = [&m](const char* text) { return std::find(m.begin(), m.end(), std::string(text)) - m.begin(); };
    for (const char* mark : {"file OFF Comp.", "HOST BackUp Req.", "HOST BackUp Comp.", "BackUp Req.", "BackUp Comp.",
                             "PMD ST CHG Req.", "PMD ST CHG Comp.", "App Start.", "sysResReq."}) {
        EXPECT_LT(at(mark), static_cast<long>(m.size())) << mark;
    }
    EXPECT_LT(at("HOST BackUp Comp."), at("BackUp Req."));
    EXPECT_LT(at("BackUp Comp."), at("PMD ST CHG Req."));
    EXPECT_EQ(kinds.size() + 1, sent_payloads(EXTIF_CMD_ID_SWITCH_MODE).size()) << "the off mode switch";
    EXPECT_EQ(sent_payloads(EXTIF_CMD_ID_SWITCH_MODE).back()[0], 1);
    // The resume waits for the services' reports, the file server's included.
    EXPECT_EQ(mode_ctrl_ChkTask, MODE_CHK_TASK_RESUME);
    EXPECT_EQ(mode_ctrl_GetBootCompTarget(), MODE_BOOT_COMP_TARGET_RESUME);
    EXPECT_EQ(state(), std::make_pair(MODE_MAIN_OFF, MODE_SUB_OFF_WAIT_BOOT_COMP));
    std::vector<uint16_t> codes = evnt_codes();
    ASSERT_EQ(std::count(codes.begin(), codes.end(), EVNT_CMD_APP_RESUME), 1) << "the application's resume";
    MODE_CTRL_NotifyTaskStart(MODE_TASK_START_APP);
    pump();
    EXPECT_EQ(state(), std::make_pair(MODE_MAIN_OFF, MODE_SUB_OFF_OFF));
    EXPECT_EQ(sent_payloads(EXTIF_CMD_ID_ALLOW_AUTHENTICATION).size(), 1u) << "authentication once per run";
}

// With the service host busy on its link its own items wait; the camera's settings are
// flushed all the same.
TEST_F(Sequence, TheCameraSettingsAreFlushedWhileTheServiceHostLinkIsBusy) {
    boot_into(MODE_APP_REC);
    ASSERT_NE(pRam_VarselAddr_L_0, nullptr);
    pRam_VarselAddr_L_0[65] = 1;
    ASSERT_EQ(ask(MODE_APP_PREOFF, 1), 0);
    pump();
    ASSERT_EQ(ask(MODE_APP_SHUTOFF), 0);
    pump();
    EXPECT_EQ(mark_count("HOST BackUp Req."), 0);
    EXPECT_EQ(mark_count("BackUp Req."), 1);
    EXPECT_EQ(mark_count("BackUp Comp."), 1);
}

TEST_F(Sequence, APreOffDelayRunsItsTimerAndASecondRequestEndsTheWait) {
    start_timers();
    boot_into(MODE_APP_REC);
    ASSERT_EQ(ask(MODE_APP_PREOFF, 5, 10), 0);
    pump();
    ASSERT_EQ(state(), std::make_pair(MODE_MAIN_PREOFF, uint16_t{10}));
    EXPECT_EQ(mode_ctrl_GetShutTimerInfo().seq_count, 1);
    ASSERT_EQ(ask(MODE_APP_PREOFF, 1), 0);
    pump();
    EXPECT_EQ(state(), std::make_pair(MODE_MAIN_PREOFF, uint16_t{7}));
    EXPECT_EQ(mode_ctrl_GetOffFactor(), 5) << "factor 5 keeps itself";
    EXPECT_EQ(mode_ctrl_GetShutTimerInfo().seq_id, 0) << "the timer was stopped";
}

TEST_F(Sequence, APreOffWithADelayWaitsForItsTimer) {
    start_timers();
    boot_into(MODE_APP_REC);
    ASSERT_EQ(ask(MODE_APP_PREOFF, 6, 2), 0);
    pump_for(1);
    EXPECT_EQ(state(), std::make_pair(MODE_MAIN_PREOFF, uint16_t{10}));
    pump_for(1.5);
    EXPECT_EQ(state(), std::make_pair(MODE_MAIN_PREOFF, uint16_t{7}));
}

// Some factors keep themselves until the process ends, so each case starts from the
// factors of a cold power-on, all 0.
// The self-timer counts down when the camera turns off; the wake-up drops every timer, and
// capture control no longer takes the countdown's number for its own.
TEST_F(Sequence, TheWakeUpForgetsTheSelfTimerCountdownItDropped) {
    boot_into(MODE_APP_REC);
    ASSERT_EQ(STG_SetValue(STG_MODE_FORCE, STG_PARAM_ID_DRIVE_MODE, 80), STG_OK);
    ASSERT_EQ(STG_SetValue(STG_MODE_FORCE, STG_PARAM_ID_DRIVE_MODE_SELF_TIMER, 81), STG_OK);
    RecCamCmd permission;
    rec_ctrl_ClearCmd(&permission);
    rec_ctrl_HandleEventInfoS2(&permission);  // the shutter's permission: the 10 s countdown
    ASSERT_EQ(rec_cam_SelfTimerRunning(), 1);
    ASSERT_EQ(ask(MODE_APP_PREOFF, 1), 0);
    pump();
    ASSERT_EQ(ask(MODE_APP_SHUTOFF), 0);
    pump();
    ASSERT_EQ(state(), std::make_pair(MODE_MAIN_OFF, MODE_SUB_OFF_WAIT_BOOT_COMP)) << "turned off and woken";
    EXPECT_EQ(rec_cam_SelfTimerRunning(), 0);
}

struct OffFactorCase {
    uint8_t current, offered, result;
};
void PrintTo(const OffFactorCase& c, std::ostream* os) {
    *os << int(c.current) << " + " << int(c.offered) << " -> " << int(c.result);
}
class OffFactor : public ::testing::TestWithParam<OffFactorCase> {
protected:
    void SetUp() override { mode_ctrl_ClearFactors(); }
};

TEST_P(OffFactor, UpdatesFollowTheTable) {
    const OffFactorCase c = GetParam();
    ASSERT_EQ(mode_ctrl_GetOffFactor(), 0);
    mode_ctrl_SetOffFactor(c.current);
    ASSERT_EQ(mode_ctrl_GetOffFactor(), c.current);
    mode_ctrl_SetOffFactor(c.offered);
    EXPECT_EQ(mode_ctrl_GetOffFactor(), c.result) << int(c.current) << " + " << int(c.offered);
}

INSTANTIATE_TEST_SUITE_P(Table, OffFactor,
                         ::testing::Values(OffFactorCase{0, 2, 2}, OffFactorCase{0, 13, 0}, OffFactorCase{1, 0, 0},
                                           OffFactorCase{1, 5, 1}, OffFactorCase{2, 6, 6}, OffFactorCase{2, 3, 2},
                                           OffFactorCase{10, 1, 1}, OffFactorCase{3, 1, 3}, OffFactorCase{4, 1, 13},
                                           OffFactorCase{4, 2, 4}, OffFactorCase{6, 1, 14}, OffFactorCase{7, 1, 15},
                                           OffFactorCase{11, 1, 1}, OffFactorCase{12, 0, 12}),
                         [](const ::testing::TestParamInfo<OffFactorCase>& info) {
                             return "Factor" + std::to_string(info.param.current) + "Offered" +
                                    std::to_string(info.param.offered);
                         });

TEST(ErrFactor, OnlyTheFirstFactorFromFourToSevenIsKeptUntilTheReset) {
    mode_ctrl_ResetFactors();
    mode_ctrl_SetOffFactor(2);
    EXPECT_EQ(mode_ctrl_GetErrFactor(), 0);
    mode_ctrl_SetOffFactor(6);
    EXPECT_EQ(mode_ctrl_GetErrFactor(), 6);
    mode_ctrl_SetOffFactor(4);
    EXPECT_EQ(mode_ctrl_GetErrFactor(), 6) << "only the first is kept";
    mode_ctrl_ResetFactors();
    EXPECT_EQ(mode_ctrl_GetErrFactor(), 0);
    EXPECT_EQ(mode_ctrl_GetOffFactor(), 6) << "factor 6 survives the reset";
}

TEST_F(Sequence, TheModeSwitchingPredicateFollowsTheStatePairs) {
    struct Case {
        uint16_t main_state, sub_state;
        bool switching;
    } cases[] = {{2, 1, true}, {15, 1, true}, {5, 1, false}, {6, 3, true}, {6, 5, false},
                 {7, 3, true}, {7, 10, false}, {4, 1, false}, {18, 1, false}};
    for (const Case& c : cases) {
        mode_ctrl_SetState(c.main_state, c.sub_state);
        EXPECT_EQ(mode_ctrl_IsModeSwitching(), c.switching) << c.main_state << "/" << c.sub_state;
    }
    // Movie modes while switching, otherwise the last switched kind.
    mode_ctrl_SetState(MODE_MAIN_MOVIE_REC, 1);
    EXPECT_TRUE(mode_ctrl_IsMovieMode());
    EXPECT_EQ(MODE_CTRL_IsNotMovieMode(), 0);
    mode_ctrl_SetState(MODE_MAIN_REC, 1);
    EXPECT_FALSE(mode_ctrl_IsMovieMode());
}

TEST_F(Sequence, ListBlocksGetTheirOwnAddressInTheFirstFreeEntryOfTheKindOneList) {
    CmnCnfData area{};
    CMN_GetConfData(CNF_AV_DATAFLOW, &area);
    ASSERT_NE(area.logical, nullptr);
    uint8_t* block = area.logical;
    std::memset(block, 0, 0xC04);
    const uint32_t mark = 0x2000, used = 0x1234;
    std::memcpy(block, &mark, 4);
    std::memcpy(block + 0x604, &used, 4);
    uint32_t word = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block));
    ModeMsg m{};
    m.msg_class = MODE_MSG_CLASS_LIST;
    std::memcpy(m.payload, &word, 4);
    mode_ctrl_HandleMsg(&m);
    uint32_t second = 0;
    std::memcpy(&second, block + 0x608, 4);
    EXPECT_EQ(second, word);
    // A full kind-1 list is handed over as it is.
    for (uint32_t i = 0; i < 128; ++i) std::memcpy(block + 0x604 + 4 * i, &used, 4);
    mode_ctrl_HandleMsg(&m);
    uint32_t last = 0;
    std::memcpy(&last, block + 0x604 + 4 * 127, 4);
    EXPECT_EQ(last, used);
    // An address outside every area is not touched.
    const uint32_t outside = 0x40;
    std::memcpy(m.payload, &outside, 4);
    mode_ctrl_HandleMsg(&m);
}

}  // namespace
