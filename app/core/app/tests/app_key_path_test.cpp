// A key from the companion processor's report to the handler of the current screen state:
// the event manager, capture control's passing-on, the notification entry, mailbox 4, the
// conversion into a scene event and the state dispatcher, each in its own task.
#include <gtest/gtest.h>

#include "app/capture/rec_cam.h"
#include "app/core/app/tests/app_fixture.h"
#include "app/evnt/measure/measure.h"
#include "app/extif/extif.h"
#include "sim/testkit/testkit.h"

namespace {

using namespace apptest;

// The event manager and capture control start once a process, as on the camera: their tasks
// never end, and serve the mailboxes of the next case's machine, which have the same numbers
// (a second start would put a second task on each mailbox, and the event manager's start-up
// runs once). Each case ends with the event manager's off, as the camera's power-off does, and
// a later case begins with its resume: the events closed again until the start-up's end, the
// keys released, the timers stopped, and the key bytes of the start-up in the new machine's
// Varsel RAM. A case of another fixture that ends its machine ends these tasks too: the next
// case here then starts them again, as a power-on would.
bool s_tasks_started = false;

class KeyPath : public AppMachine {
protected:
    void SetUp() override {
        AppMachine::SetUp();
        EvntMgrReceivers receivers{};
        receivers.slots[EVNT_SLOT_REC] = REC_CTRL_SendEventNotifyCb;
        receivers.slots[EVNT_SLOT_MEASURE] = MEASURE_SendEventNotifyCb;
        receivers.slots[EVNT_SLOT_APP] = APP_SendEventNotifyCb;
        EVNT_MGR_SetReceivers(receivers);
        REC_CTRL_SetAppEntry(APP_SendEventNotifyCb);
        if (!s_tasks_started) {
            testkit::at_machine_end([] { s_tasks_started = false; });
            run_task(tsk_rec_cam);
            run_task(tsk_evnt_mgr);
            s_tasks_started = true;
        }
        settle();
        if (evnt_mgr_IsActive() == 0) {
            // This machine's Varsel RAM lacks what the start-up wrote into the first's.
            pRam_VarselAddr_L_0[EVNT_VARSEL_KEY_ENABLE] = 1;
            pRam_VarselAddr_L_0[EVNT_VARSEL_REPEAT_DELAY] = 70;
            pRam_VarselAddr_L_0[EVNT_VARSEL_REPEAT_PERIOD] = 12;
            EVNT_MGR_ReqAppResume(nullptr);
            settle();
            pump();
            APP_DbgEventHistoryClear();
        }
    }
    void TearDown() override {
        EVNT_MGR_ReqOff(nullptr);
        settle();
        AppMachine::TearDown();
    }
    static void report(uint32_t cmd_id, std::vector<uint8_t> data) {
        alignas(8) uint8_t record[256] = {};
        if (!data.empty()) std::memcpy(record, data.data(), data.size());
        ExtifCmdDesc desc{cmd_id, EXTIF_KIND_INF, record};
        ExtifCallback callback = extif_GetCallback(cmd_id);
        ASSERT_NE(callback, nullptr);
        callback(record, 0, &desc);
    }
    // The start-up's end: events open, then the companion's first exchange.
    void start_up() {
        EVNT_MGR_ReqStartEventNotify();
        settle();
        report(EXTIF_CMD_ID_HOST_COMM_START, {});
        report(EXTIF_CMD_ID_HOST_COMM_END, {});
        settle();
        pump();
        ASSERT_TRUE(evth_IsBootComplete());
    }
};

TEST_F(KeyPath, AShutterKeyRunsTheHandlerOfTheCurrentState) {
    start_up();
    APP_SetTopNextAppType(2);  // an auto review is to come
    enter(212);
    size_t requests = mode_requests(0x86000001).size();
    std::vector<uint8_t> capt(18, 0);
    capt[7] = 1;
    capt[1] = 1;  // S1
    report(EXTIF_CMD_ID_DETECT_CAPT_KEY, capt);
    settle();
    APP_DbgEventHistoryClear();
    pump();
    EXPECT_TRUE(saw(3051));
    // The change state's handler of 3051: during an auto review, back to recording.
    std::vector<Record> after = mode_requests(0x86000001);
    ASSERT_EQ(after.size(), requests + 1);
    EXPECT_EQ(after.back().data[0], 1);
}

TEST_F(KeyPath, AHeldCursorKeyReachesTheScreenThenRepeats) {
    start_up();
    APP_DbgEventHistoryClear();
    report(EXTIF_CMD_ID_DETECT_CURSOR_KEY, {0, 0, 1, 0});
    for (int32_t i = 0; i < 100; ++i) {
        settle(10);
        pump();
    }
    report(EXTIF_CMD_ID_DETECT_CURSOR_KEY, {0, 0, 0, 0});
    settle();
    pump();
    std::vector<uint32_t> h = history();
    EXPECT_EQ(std::count(h.begin(), h.end(), 3130u), 1);
    EXPECT_EQ(std::count(h.begin(), h.end(), 3132u), 3);  // repeats at 700, 820 and 940 ms
}

}  // namespace
