// The listener chain and the state dispatcher: state entries, handler and parent tables,
// the common table, the dialog gate, the event history, and the top module's boot and
// application change as they run through them.
#include <gtest/gtest.h>

#include "app/core/app/app_view.h"
#include "app/core/app_log.h"
#include "app/core/app/tests/app_fixture.h"
#include "app/mode/mode_ctrl.h"
#include "app/ui/dlg.h"

namespace {

using namespace apptest;
using Dispatch = AppMachine;

int32_t dispatch_uud(std::vector<uint32_t> params) {
    SceneRecord record(params);
    return evth_UudListener(nullptr, APP_GetCurrentContext(), record.params(), record.event(), nullptr);
}

TEST_F(Dispatch, AnEntryOutsideTheModulesRangeLeavesTheStateAndRunsNoHandler) {
    EXPECT_EQ(enter(101), 0);
    EXPECT_EQ(evth_GetNowState(APP_TYPE_TOP), 101);
    EXPECT_EQ(enter(300), 1);
    EXPECT_EQ(evth_GetNowState(APP_TYPE_TOP), 101);
    // The bookkeeping keeps the last state set even when it is not the module's.
    SetNowState(300, APP_TYPE_TOP);
    EXPECT_EQ(evth_GetNowState(APP_TYPE_TOP), 101);
    EXPECT_EQ(APP_GetLastState(), 300);
}

TEST_F(Dispatch, AnEventWithoutAStateRowOrHandlerGivesOne) {
    EXPECT_EQ(scene({4501}), 1);  // no state entered yet
    enter(131);
    EXPECT_EQ(scene({9999}), 1);
}

TEST_F(Dispatch, AParentTableTakesWhatTheStatesOwnTableLacks) {
    EXPECT_EQ(dispatch_uud({EVTH_EVENT_STATE_ENTRY, 1301}), 0);
    EXPECT_EQ(dispatch_uud({3201}), 0);  // swallowed by the shared table
    EXPECT_EQ(dispatch_uud({4310}), 1);  // in no table of the lens update
}

TEST_F(Dispatch, OnlyModulesWithTheCommonFlagReachTheCommonTable) {
    dispatch_uud({EVTH_EVENT_STATE_ENTRY, 1301});
    EXPECT_EQ(dispatch_uud({3149}), 0);  // the shared table has it
    EXPECT_EQ(dispatch_uud({3251}), 1);  // only the common table has it
    enter(101);
    APP_AddBusy();
    EXPECT_EQ(scene({3251}), 0);
    EXPECT_EQ(APP_GetBusyCount(), 0);  // the common handler counts the busy counter down
    app_Step(nullptr, -1);
    EXPECT_TRUE(saw(3901));
}

TEST_F(Dispatch, AnEventWithoutADialogHandlerGoesOnToTheModule) {
    enter(101);
    dlg_SetLayerState(DLG_LAYER_TAKES_EVENTS);
    EXPECT_EQ(APP_DlgListenerGate(nullptr, APP_GetCurrentContext(), 0, nullptr, nullptr), 2);
    EXPECT_EQ(scene({4181}), 0);  // the top state's handler ran: playback
    app_Step(nullptr, -1);
    EXPECT_TRUE(saw(5503));
    dlg_SetLayerState(DLG_STATE_IDLE);
    EXPECT_EQ(APP_DlgListenerGate(nullptr, APP_GetCurrentContext(), 0, nullptr, nullptr), 2);
}

TEST_F(Dispatch, TheHistoryKeepsEventsAndStatesAndWrapsAfter1023) {
    scene({4042});
    scene({3121});
    enter(101);
    EXPECT_EQ(history(), (std::vector<uint32_t>{3121, 10000101}));
    APP_DbgEventHistoryClear();
    int32_t p[2] = {EVTH_EVENT_STATE_ENTRY, 322};
    APP_DbgEventHistoryAdd(2, p);
    p[1] = 321;
    APP_DbgEventHistoryAdd(2, p);  // skipped while the repeat flag is set
    p[1] = 101;
    APP_DbgEventHistoryAdd(2, p);
    EXPECT_EQ(history(), (std::vector<uint32_t>{10000322, 10000101}));
    APP_DbgEventHistoryClear();
    for (int32_t i = 0; i < 1023; ++i) {
        int32_t e = 5000 + i;
        APP_DbgEventHistoryAdd(1, &e);
    }
    int32_t last = 7777;
    APP_DbgEventHistoryAdd(1, &last);
    EXPECT_EQ(APP_DbgEventHistory()[0], 1u);
    EXPECT_EQ(APP_DbgEventHistory()[1], 7777u);
}

TEST_F(Dispatch, TheEndOfTheBootTakesTheTopModuleToTheBootApplication) {
    enter(101);
    APP_DbgEventHistoryClear();
    notify(EVNT_CODE_APP_STATUS, {0});
    notify(EVNT_CODE_HOST_COMM_FIRST);
    pump();
    // 4501 reaches the idle state, which takes the camera to recording (no boot factor); the
    // direct-print state of the first host update follows.
    EXPECT_EQ(history(), (std::vector<uint32_t>{4501, 5503, 6702}));
    EXPECT_EQ(APP_GetTopNextAppType(), 0);
    EXPECT_EQ(evth_GetListener(), evth_TopListener);
    // The transition's screen code asks the mode task to mute the display.
    std::vector<Record> mute = mode_requests(0x86000004);
    ASSERT_FALSE(mute.empty());
    EXPECT_EQ(mute.back().data[0], 23);
}

TEST_F(Dispatch, TheChangeStateRequestsTheNextApplicationAndTakesItsAnswer) {
    boot();
    APP_SetTopNextAppType(0);
    enter(212);
    std::vector<Record> requests = mode_requests(0x86000001);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].data[0], 1);  // recording
    EXPECT_EQ(requests[0].data[2], 5);  // the time-out of end factor 0
    EXPECT_NE(APP_GetAppFlag() & APP_FLAG_APP_CHANGE, 0u);
    // The mode task's answer {application, result} arrives as its event 0.
    uint8_t answer[2] = {1, 0};
    ASSERT_EQ(APP_PostEvent(APP_SRC_MODE, 0, answer, sizeof answer), 0);
    pump();
    EXPECT_TRUE(saw(4011));
    EXPECT_TRUE(saw(6102));
    EXPECT_EQ(APP_GetAppFlag() & APP_FLAG_APP_CHANGE, 0u);
}

TEST_F(Dispatch, AFailedChangeEntersTheChangeStateAgain) {
    boot();
    APP_SetTopNextAppType(4);
    enter(212);
    ASSERT_EQ(mode_requests(0x86000001).back().data[0], 4);
    uint8_t answer[2] = {4, 2};
    APP_PostEvent(APP_SRC_MODE, 0, answer, sizeof answer);
    pump();
    EXPECT_TRUE(saw(4012));
    EXPECT_FALSE(saw(6108));
}

// The HDMI output's hand-over to playback (4181) while the change to another application is
// asked: playback is asked instead, and its answer leads to the playback screen (6105), not to
// the one the first change was for, whose own answer, come first, is stale. Before, the next
// type stayed the first change's: the settings screens started on the mode's playback, no
// screen took the hand-over, and the output's change, whose mark holds the jacks and the main
// switch, never ended (the USB cable started no function).
TEST_F(Dispatch, AnHdmiHandOverDuringAnApplicationChangeEndsOnThePlaybackScreen) {
    boot();
    struct Case {
        int32_t next;
        uint8_t first;  // the application the change asked for first
        uint32_t other;  // that application's success
    } const cases[] = {{10, 13, 6116}, {0, 1, 6102}, {4, 4, 6108}};
    for (const Case& c : cases) {
        APP_DbgEventHistoryClear();
        APP_SetTopNextAppType(c.next);
        enter(212);
        ASSERT_EQ(mode_requests(0x86000001).back().data[0], c.first) << c.next;
        scene({4181});
        ASSERT_EQ(mode_requests(0x86000001).back().data[0], 2) << c.next;  // playback
        uint8_t stale[2] = {c.first, 0};
        APP_PostEvent(APP_SRC_MODE, 0, stale, sizeof stale);
        uint8_t answer[2] = {2, 0};
        APP_PostEvent(APP_SRC_MODE, 0, answer, sizeof answer);
        pump();
        EXPECT_TRUE(saw(6105)) << c.next;
        EXPECT_FALSE(saw(c.other)) << c.next;
        EXPECT_EQ(APP_GetTopNextAppType(), 1) << c.next;
        EXPECT_EQ(APP_GetAppFlag() & APP_FLAG_APP_CHANGE, 0u) << c.next;
    }
}

// The mode task's answer to a finder / live-view switch comes through the completion the
// request handed over, on the mode task's thread. A busy answer (result 4, the display still
// running another request) waits a millisecond there before it is posted, so that a screen
// that sends its switch again at such an answer asks at most once a millisecond; any other
// answer is posted at once. Either becomes 4016 with the answer's bytes and ends the switch.
TEST_F(Dispatch, ALiveViewSwitchAnsweredBusyIsPostedAMillisecondLater) {
    boot();
    alignas(ModeMsg) uint8_t buffer[MODE_MSG_SIZE];
    while (CMN_RcvMbfTmo(MODE_CTRL_MBF, buffer, 0) == MODE_MSG_SIZE) {
    }
    ASSERT_EQ(APP_ReqLiveViewChange(1, 0), 0);
    ASSERT_EQ(CMN_RcvMbfTmo(MODE_CTRL_MBF, buffer, 0), MODE_MSG_SIZE);
    ModeMsg request;
    std::memcpy(&request, buffer, sizeof request);
    EXPECT_EQ(request.msg_class, MODE_MSG_CLASS_DISPLAY);
    EXPECT_EQ(request.payload[0], 1);
    ModeCtrlCallback answer = nullptr;
    std::memcpy(&answer, request.payload + 4, sizeof answer);  // the completion, at byte 8
    ASSERT_NE(answer, nullptr);
    struct Case {
        uint8_t result;
        int64_t wait_ns;
    } const cases[] = {{4, 1000000}, {0, 0}, {5, 0}};
    for (const Case& c : cases) {
        APP_DbgEventHistoryClear();
        APP_SetAppFlag(APP_FLAG_LV_CHANGE, 1);
        uint8_t record[4] = {5, 1, 0, c.result};  // event 5 {target, sub-kind, result}
        const int64_t before = sys::monotonic_ns();
        EXPECT_EQ(answer(record), 0);
        EXPECT_EQ(sys::monotonic_ns() - before, c.wait_ns) << int(c.result);
        pump();
        EXPECT_TRUE(saw(4016)) << int(c.result);
        EXPECT_EQ(APP_GetAppFlag() & APP_FLAG_LV_CHANGE, 0u) << int(c.result);
    }
}

}  // namespace

namespace {

// The application's own events write their names after the id line; an id without a name
// leaves the id line last.
using InfoLine = apptest::AppMachine;

TEST_F(InfoLine, TheApplicationsEventsAreNamedInTheInformationLine) {
    boot();
    ASSERT_EQ(APP_LogSetLevel(0xFF), 0);
    struct Case {
        uint16_t id;
        const char* line;
    } cases[] = {
        {22, "evth_DispatchEvent_FromApp Arev Timeout"},
        {3, "evth_DispatchEvent_FromApp Image Ctrl Finish"},
        {39, "evth_DispatchEvent_FromApp HelpGuide Timeout"},
        {42, "evth_DispatchEvent_FromApp Debug Movie Play Dec Err Timeout"},
        {43, "evth_DispatchEvent_FromApp eventid dmp"},
        {99, "evth_DispatchEvent_FromApp unexpected switch root"},
    };
    for (const Case& c : cases) {
        uint8_t message[APP_MSG_SIZE] = {};
        message[0] = static_cast<uint8_t>(APP_SRC_APP);
        message[1] = static_cast<uint8_t>(APP_SRC_APP >> 8);
        message[2] = static_cast<uint8_t>(c.id);
        evth_DispatchEvent(message, APP_GetCurrentContext());
        EXPECT_NE(std::string(APP_LogLastLine()).find(c.line), std::string::npos) << c.id << ": " << APP_LogLastLine();
    }
    APP_LogSetLevel(0);
}

}  // namespace
