// Switch latches and held events: what arrives during an application change, before the
// start-up has completed, or while a status holds its class, and when it is let go.
#include <gtest/gtest.h>

#include "app/evnt/tests/evnt_fixture.h"
#include "platform/bkup/bkup.h"

namespace {

using namespace evnttest;

struct HeldEvents : EvntMachine {
    // Ends the application change and lets one host communication pass: what is then delivered.
    std::vector<Delivery> end_change() {
        EVNT_MGR_SetAppChangeStatus(1, 0);
        settle();
        host_communication();
        return take();
    }
};

constexpr uint32_t kMainSw = EXTIF_CMD_ID_DETECT_MAIN_SW;
constexpr uint32_t kUsb = EXTIF_CMD_ID_DETECT_USB_JACK;

std::vector<uint8_t> states_of(const std::vector<Delivery>& all, uint16_t code, int32_t slot, int32_t index) {
    std::vector<uint8_t> out;
    for (const Delivery& d : of(all, code, slot)) out.push_back(d.msg.param[index]);
    return out;
}

TEST_F(HeldEvents, TheMainSwitchTurnedOffAndOnDuringAChangeDeliversNothingAfterIt) {
    finish_start_up();
    EVNT_MGR_SetAppChangeStatus(1, 1);
    report(kMainSw, {0});
    report(kMainSw, {1});
    settle();
    std::vector<Delivery> during = take();
    EXPECT_TRUE(of(during, EVNT_CODE_MAIN_SW).empty());
    EXPECT_EQ(of(during, EVNT_CODE_MAIN_SW_PENDING, EVNT_SLOT_REC).size(), 2u);
    EXPECT_TRUE(of(end_change(), EVNT_CODE_MAIN_SW).empty());
}

TEST_F(HeldEvents, TheMainSwitchTurnedOffDuringAChangeIsDeliveredOnceWhenItEnds) {
    finish_start_up();
    EVNT_MGR_SetAppChangeStatus(1, 1);
    report(kMainSw, {0});
    settle();
    take();
    std::vector<Delivery> after = end_change();
    EXPECT_EQ(states_of(after, EVNT_CODE_MAIN_SW, EVNT_SLOT_REC, 1), std::vector<uint8_t>{0});
    EXPECT_EQ(states_of(after, EVNT_CODE_MAIN_SW, EVNT_SLOT_APP, 0), std::vector<uint8_t>{0x30});
}

// The main switch reaches the application twice: its marked copy from the event manager
// marks the change it starts (power-off: change bit 1, power-on: bit 32), the copy capture
// control passes on starts the change, whose start ends the mark. Capture control and the
// application may act before the event manager has gone on (they run beside it here): the
// marked copy must still come first, or the change ended before it was marked stays
// marked and every later main switch waits in the latch (the camera never powered off).
TEST_F(HeldEvents, TheMainSwitchPassedOnAtOnceEndsAChangeAlreadyMarked) {
    finish_start_up();
    g_on_delivery.store([](int32_t slot, const EvntMsg& m) {
        if (m.code != EVNT_CODE_MAIN_SW) return;
        const uint16_t bit = m.param[1] == 0 ? 1 : 32;
        if (slot == EVNT_SLOT_APP && m.param[3] == 1) EVNT_MGR_SetAppChangeStatus(bit, 1);
        if (slot == EVNT_SLOT_REC) EVNT_MGR_SetAppChangeStatus(bit, 0);
    });
    for (uint8_t state : {uint8_t{0}, uint8_t{1}, uint8_t{0}}) {
        SCOPED_TRACE(int(state));
        report(kMainSw, {state});
        settle();
        EXPECT_EQ(EVNT_MGR_GetAppChangeStatus(), 0);
        std::vector<Delivery> got = take();
        EXPECT_TRUE(of(got, EVNT_CODE_MAIN_SW_PENDING).empty());
        EXPECT_EQ(states_of(got, EVNT_CODE_MAIN_SW, EVNT_SLOT_REC, 1), std::vector<uint8_t>{state});
    }
    g_on_delivery.store(nullptr);
}

TEST_F(HeldEvents, UsbPulledAndPluggedDuringAChangeGivesOffThenOnOneReleaseEach) {
    finish_start_up();
    report(kUsb, {0, 1});
    settle();
    take();
    EVNT_MGR_SetAppChangeStatus(1, 1);
    report(kUsb, {0, 0});
    report(kUsb, {0, 1});
    settle();
    EXPECT_TRUE(of(take(), EVNT_CODE_JACK).empty());
    EVNT_MGR_SetAppChangeStatus(1, 0);
    settle();
    EXPECT_EQ(states_of(take(), EVNT_CODE_JACK, EVNT_SLOT_REC, 1), std::vector<uint8_t>{0});
    host_communication();
    EXPECT_EQ(states_of(take(), EVNT_CODE_JACK, EVNT_SLOT_REC, 1), std::vector<uint8_t>{1});
    host_communication();
    EXPECT_TRUE(of(take(), EVNT_CODE_JACK).empty());
}

// More changes than the latch counts: only where the jack started and where it ended up
// matter, and no edge is delivered twice (ending off where it was off gives that off once).
TEST_F(HeldEvents, ManyJackChangesDuringAChangeGiveOnlyTheEdgesFromTheDeliveredStateToTheLast) {
    struct Case {
        uint8_t delivered;
        std::vector<uint8_t> held;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {1, {0, 1, 0, 1}, {0, 1}},
        {1, {0, 1, 0}, {0}},
        {0, {1, 0, 1}, {1}},
        {0, {1, 0, 1, 0}, {0}},
        {0, {0}, {0}},
    };
    finish_start_up();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "delivered " << int(c.delivered) << ", " << c.held.size() << " held");
        report(kUsb, {0, c.delivered});
        settle();
        take();
        EVNT_MGR_SetAppChangeStatus(1, 1);
        for (uint8_t state : c.held) report(kUsb, {0, state});
        settle();
        EXPECT_TRUE(of(take(), EVNT_CODE_JACK).empty());
        EVNT_MGR_SetAppChangeStatus(1, 0);
        settle();
        std::vector<uint8_t> released = states_of(take(), EVNT_CODE_JACK, EVNT_SLOT_REC, 1);
        for (int i = 0; i < 4; ++i) {
            host_communication();
            for (uint8_t s : states_of(take(), EVNT_CODE_JACK, EVNT_SLOT_REC, 1)) released.push_back(s);
        }
        EXPECT_EQ(released, c.expected);
    }
}

TEST_F(HeldEvents, ALimitedReleaseLetsTheMainSwitchGoButKeepsTheJacks) {
    finish_start_up();
    report(kUsb, {0, 1});
    settle();
    EVNT_MGR_SetLimitedRelease(1);
    EVNT_MGR_SetAppChangeStatus(1, 1);
    report(kUsb, {0, 0});
    report(kMainSw, {0});
    settle();
    take();
    std::vector<Delivery> limited = end_change();
    EXPECT_EQ(states_of(limited, EVNT_CODE_MAIN_SW, EVNT_SLOT_REC, 1), std::vector<uint8_t>{0});
    EXPECT_TRUE(of(limited, EVNT_CODE_JACK).empty());
    EVNT_MGR_SetLimitedRelease(0);
    settle();
    host_communication();
    EXPECT_EQ(states_of(take(), EVNT_CODE_JACK, EVNT_SLOT_REC, 1), std::vector<uint8_t>{0});
}

TEST_F(HeldEvents, EarlyEventsWaitForTheStartUpAndTheTwentyFirstGoesAtOnce) {
    open_events();
    for (uint8_t i = 0; i < 21; ++i) {
        EvntMsg m = msg(EVNT_CODE_CONNECT_IND, {i});
        ASSERT_EQ(EVNT_MGR_SendMsg(&m), 0);
    }
    settle();
    EXPECT_EQ(states_of(take(), EVNT_CODE_CONNECT_IND, EVNT_SLOT_REC, 0), std::vector<uint8_t>{20});
    host_communication();
    std::vector<uint8_t> expected;
    for (uint8_t i = 0; i < 20; ++i) expected.push_back(i);
    EXPECT_EQ(states_of(take(), EVNT_CODE_CONNECT_IND, EVNT_SLOT_REC, 0), expected);
    EvntMsg late = msg(EVNT_CODE_CONNECT_IND, {99});
    EVNT_MGR_SendMsg(&late);
    settle();
    EXPECT_EQ(states_of(take(), EVNT_CODE_CONNECT_IND, EVNT_SLOT_REC, 0), std::vector<uint8_t>{99});
}

TEST_F(HeldEvents, TheRingTakesTenStatusEventsAndLetsOneGoPerRelease) {
    finish_start_up();
    for (uint8_t i = 0; i < 11; ++i) report(EXTIF_CMD_ID_CEC_SYSTEM_STANDBY, {});
    settle();
    EXPECT_EQ(of(take(), EVNT_CODE_CEC_STANDBY, EVNT_SLOT_REC).size(), 1u);  // the eleventh
    host_communication();
    EXPECT_EQ(of(take(), EVNT_CODE_CEC_STANDBY, EVNT_SLOT_REC).size(), 1u);
    host_communication();
    EXPECT_EQ(of(take(), EVNT_CODE_CEC_STANDBY, EVNT_SLOT_REC).size(), 1u);
}

TEST_F(HeldEvents, AStatusCodeHeldWhileCapturingIsDeliveredWhenTheCaptureEnds) {
    finish_start_up();
    EVNT_STAT_SetAppStatus(EVNT_APP_STATUS_CAPTURE, 1, "test", 0);
    settle();
    report(EXTIF_CMD_ID_CA_ERROR_INFO, {5});
    settle();
    host_communication();
    EXPECT_TRUE(of(take(), EVNT_CODE_CA_ERROR).empty());
    EVNT_STAT_SetAppStatus(EVNT_APP_STATUS_CAPTURE, 0, "test", 0);
    settle();
    host_communication();
    std::vector<Delivery> after = take();
    EXPECT_EQ(states_of(after, EVNT_CODE_CA_ERROR, EVNT_SLOT_REC, 0), std::vector<uint8_t>{5});
    EXPECT_EQ(states_of(after, EVNT_CODE_CA_ERROR, EVNT_SLOT_APP, 0), std::vector<uint8_t>{5});
}

// The wake-up: an exchange of the companion processor still queued ahead of the resume is
// taken as one of the run before the suspend, and the first host communication is announced
// only after the resume, with the first exchange behind it (announced ahead of the resume,
// the application's resume cleared it and its start-up never completed).
TEST_F(HeldEvents, AnExchangeQueuedAheadOfTheResumeLeavesTheFirstHostCommunicationAfterIt) {
    finish_start_up();
    EVNT_MGR_ReqOff(nullptr);
    settle();
    take();
    // The manager is held in a receiver while an exchange and then the resume queue up.
    g_busy_ms.store(50);
    EvntMsg busy = msg(EVNT_CODE_CONNECT_IND, {1});
    ASSERT_EQ(EVNT_MGR_SendMsg(&busy), 0);
    settle(1);
    report(EXTIF_CMD_ID_HOST_COMM_START, {});
    report(EXTIF_CMD_ID_HOST_COMM_END, {});
    EVNT_MGR_ReqAppResume(nullptr);
    g_busy_ms.store(0);
    settle(100);
    host_communication();
    std::vector<uint16_t> order;
    for (const Delivery& d : take()) {
        if (d.msg.code == EVNT_CODE_APP_RESUME || d.msg.code == EVNT_CODE_HOST_COMM_FIRST) order.push_back(d.msg.code);
    }
    EXPECT_EQ(order, (std::vector<uint16_t>{EVNT_CODE_APP_RESUME, EVNT_CODE_HOST_COMM_FIRST}));
}

// The wake-up's first exchanges end while the backup store is still stopped (the shut-off
// stopped it; the resume starts it again only in its start actions): the quiet companion's
// cycle of host communications goes on with the interval read before. Not started there, the
// cycle stopped for good, and what waits for a host communication with it (the auto power
// off's notice: the camera stayed on after a wake-up until a key was pressed).
TEST_F(HeldEvents, TheHostCommunicationCycleRunsOnThroughTheWakeUpsStoppedBackupStore) {
    constexpr uint32_t kHostCommItem = 0x1136400;  // tens of milliseconds
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    ASSERT_GE(Bkup_write(kHostCommItem, 100), 0);
    finish_start_up();
    EVNT_MGR_ReqOff(nullptr);
    settle();
    ASSERT_EQ(Bkup_stop(), 0);
    EVNT_MGR_ReqAppResume(nullptr);
    settle();
    host_communication();
    ASSERT_EQ(Bkup_start(), 0);
    take();
    settle(3500);
    size_t cycles = 0;  // the dummy exchanges of the quiet companion, a second apart
    for (const Delivery& d : of(take(), EVNT_CODE_HOST_COMM)) cycles += d.msg.param[0] == 1 ? 1 : 0;
    EXPECT_GE(cycles, 3u);
}

}  // namespace
