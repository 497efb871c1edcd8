// Key scanning and key repeat through the task, on virtual time: reports of the companion
// processor in through the EXTIF entry callbacks, key events out at the receivers.
#include <gtest/gtest.h>

#include "app/evnt/tests/evnt_fixture.h"

namespace {

using namespace evnttest;
using KeyEvents = EvntMachine;

constexpr uint32_t kCursor = EXTIF_CMD_ID_DETECT_CURSOR_KEY;
constexpr uint32_t kNormal = EXTIF_CMD_ID_DETECT_NEW_NORMAL_SW;
constexpr uint32_t kCapt = EXTIF_CMD_ID_DETECT_CAPT_KEY;
constexpr int64_t kMs = 1000000;

struct Key {
    uint8_t id;
    uint8_t state;
    uint8_t repeat;
    int64_t at_ms;  // since the test's reference time
    bool operator==(const Key& o) const { return id == o.id && state == o.state && repeat == o.repeat; }
};

std::vector<Key> keys(const std::vector<Delivery>& all, uint16_t code, int64_t since_ns, int32_t slot = EVNT_SLOT_REC) {
    std::vector<Key> out;
    for (const Delivery& d : of(all, code, slot)) {
        out.push_back({d.msg.param[0], d.msg.param[1], d.msg.param[2], (d.at_ns - since_ns) / kMs});
    }
    return out;
}

// A 4-byte cursor snapshot: up, down, right, left.
std::vector<uint8_t> cursor(uint8_t up, uint8_t down, uint8_t right, uint8_t left) { return {up, down, right, left}; }

TEST_F(KeyEvents, AHeldCursorKeyRepeatsAfter700MsThenEvery120Ms) {
    open_events();
    int64_t t0 = sys::monotonic_ns();
    ASSERT_EQ(report(kCursor, cursor(0, 0, 1, 0)), 0);
    settle(1000);
    report(kCursor, cursor(0, 0, 0, 0));
    settle(1000);
    std::vector<Key> got = keys(take(), EVNT_CODE_CURSOR_KEY, t0);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0], (Key{4, 1, 0, 0}));
    EXPECT_EQ(got[1], (Key{4, 1, 1, 0}));
    EXPECT_EQ(got[2], (Key{4, 1, 1, 0}));
    EXPECT_EQ(got[3], (Key{4, 1, 1, 0}));
    EXPECT_EQ(got[4], (Key{4, 0, 0, 0}));
    // The timer manager counts in 10 ms ticks.
    EXPECT_NEAR(got[1].at_ms, 700, 10);
    EXPECT_NEAR(got[2].at_ms - got[1].at_ms, 120, 10);
    EXPECT_NEAR(got[3].at_ms - got[2].at_ms, 120, 10);
    EXPECT_NEAR(got[4].at_ms, 1000, 10);
}

TEST_F(KeyEvents, TheServiceHostsVarselBytesSetTheRepeatTimes) {
    open_events();
    pRam_VarselAddr_L_0[EVNT_VARSEL_REPEAT_DELAY] = 30;
    pRam_VarselAddr_L_0[EVNT_VARSEL_REPEAT_PERIOD] = 5;
    int64_t t0 = sys::monotonic_ns();
    report(kCursor, cursor(1, 0, 0, 0));
    settle(420);
    report(kCursor, cursor(0, 0, 0, 0));
    settle(500);
    std::vector<Key> got = keys(take(), EVNT_CODE_CURSOR_KEY, t0);
    ASSERT_GE(got.size(), 4u);
    EXPECT_NEAR(got[1].at_ms, 300, 10);
    EXPECT_NEAR(got[2].at_ms - got[1].at_ms, 50, 10);
    EXPECT_EQ(got.back(), (Key{1, 0, 0, 0}));
    EXPECT_EQ(got.size(), 5u);  // the press, repeats at 300, 350 and 400 ms, the release at 420
}

TEST_F(KeyEvents, AddingADirectionTurnsTheRepeatIntoTheDiagonalAndReleasingBothEndsIt) {
    open_events();
    int64_t t0 = sys::monotonic_ns();
    report(kCursor, cursor(0, 0, 1, 0));
    settle(300);
    report(kCursor, cursor(1, 0, 1, 0));  // up as well: 5
    settle(800);
    report(kCursor, cursor(0, 0, 0, 0));
    settle(1000);
    std::vector<Key> got = keys(take(), EVNT_CODE_CURSOR_KEY, t0);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], (Key{4, 1, 0, 0}));
    EXPECT_EQ(got[1], (Key{5, 1, 0, 0}));
    EXPECT_EQ(got[2], (Key{5, 1, 1, 0}));  // 700 ms after the diagonal began, not after the first key
    EXPECT_NEAR(got[2].at_ms, 1000, 10);
    EXPECT_EQ(got[3], (Key{5, 0, 0, 0}));
}

TEST_F(KeyEvents, OppositeDirectionsGiveNothing) {
    open_events();
    report(kCursor, cursor(1, 1, 0, 0));
    settle(1000);
    report(kCursor, cursor(0, 0, 0, 0));
    settle(100);
    EXPECT_TRUE(of(take(), EVNT_CODE_CURSOR_KEY).empty());
}

TEST_F(KeyEvents, NormalKeysWaitUntilTheEventsOpenThenArriveInScanOrder) {
    std::vector<uint8_t> snapshot(11, 0);
    snapshot[4] = 1;
    snapshot[0] = 1;
    report(kNormal, snapshot);
    settle();
    EXPECT_TRUE(of(take(), EVNT_CODE_NORMAL_KEY).empty());
    EVNT_MGR_ReqStartEventNotify();
    settle();
    std::vector<Key> got = keys(take(), EVNT_CODE_NORMAL_KEY, 0);
    // Scan order 0, 5, 6, 7, 4, ...
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].id, 0);
    EXPECT_EQ(got[1].id, 4);
}

// A power cycle with a key held: the next machine's event manager starts as a power-on
// leaves it (events held until they open, no key known as pressed), so the key still held at
// its first scan is announced once the events open.
TEST_F(KeyEvents, TheNextMachineStartsWithTheEventsHeldAndNoKeyPressed) {
    std::vector<uint8_t> snapshot(11, 0);
    snapshot[4] = 1;
    open_events();
    report(kNormal, snapshot);
    settle();
    ASSERT_EQ(keys(take(), EVNT_CODE_NORMAL_KEY, 0).size(), 1u);
    testkit::end_machine();

    SetUp();
    report(kNormal, snapshot);
    settle();
    EXPECT_TRUE(of(take(), EVNT_CODE_NORMAL_KEY).empty()) << "held until the events open";
    EVNT_MGR_ReqStartEventNotify();
    settle();
    std::vector<Key> got = keys(take(), EVNT_CODE_NORMAL_KEY, 0);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, 4);
    EXPECT_EQ(got[0].state, 1);
}

TEST_F(KeyEvents, WithKeyInputDisabledKeysAreDroppedButCursorAndDialAreNot) {
    open_events();
    pRam_VarselAddr_L_0[EVNT_VARSEL_KEY_ENABLE] = 0;
    std::vector<uint8_t> normal(11, 0);
    normal[2] = 1;
    report(kNormal, normal);
    std::vector<uint8_t> capt(18, 0);
    capt[1] = 1;
    report(kCapt, capt);
    report(EXTIF_CMD_ID_DETECT_MAIN_SW, {0});
    report(EXTIF_CMD_ID_DETECT_SW_KEY, {1, 0xFF, 0xFF, 0xFF, 0xFF, 0});
    report(kCursor, cursor(0, 1, 0, 0));
    report(EXTIF_CMD_ID_DETECT_CMD_DIAL, {0, 1});
    settle();
    std::vector<Delivery> got = take();
    EXPECT_TRUE(of(got, EVNT_CODE_NORMAL_KEY).empty());
    EXPECT_TRUE(of(got, EVNT_CODE_CAPT_KEY).empty());
    EXPECT_TRUE(of(got, EVNT_CODE_MAIN_SW).empty());
    EXPECT_TRUE(of(got, EVNT_CODE_SW_KEY).empty());
    EXPECT_EQ(keys(got, EVNT_CODE_CURSOR_KEY, 0).size(), 1u);
    EXPECT_EQ(keys(got, EVNT_CODE_DIAL, 0).size(), 1u);
}

// A repeatable key is repeated only when its receiver took it; a refusal also ends the scan,
// so a key later in the scan order waits for the next report.
struct RepeatCase {
    const char* what;
    uint32_t command;
    uint16_t code;
    size_t size;      // bytes of the snapshot
    uint8_t pos;      // the repeatable key's position
    uint8_t later;    // a position after it in the scan order
    uint8_t id, later_id;
};
const RepeatCase kRepeatCases[] = {
    {"normal key 4", kNormal, EVNT_CODE_NORMAL_KEY, 11, 4, 8, 4, 8},
    {"normal key 9", kNormal, EVNT_CODE_NORMAL_KEY, 11, 9, 1, 9, 1},
    {"capture key 0x22", kCapt, EVNT_CODE_CAPT_KEY, 18, 2, 14, 0x22, 0x2E},
    {"capture key 0x23", kCapt, EVNT_CODE_CAPT_KEY, 18, 3, 4, 0x23, 0x24},
};

TEST_F(KeyEvents, ARefusedRepeatableKeyDoesNotRepeatAndEndsTheScan) {
    open_events();
    for (const RepeatCase& c : kRepeatCases) {
        SCOPED_TRACE(c.what);
        for (int32_t result : {2, 0}) {
            g_results[EVNT_SLOT_REC] = result;
            take();
            std::vector<uint8_t> snapshot(c.size, 0);
            snapshot[c.pos] = 1;
            snapshot[c.later] = 1;
            ASSERT_EQ(report(c.command, snapshot), 0);
            settle(1000);  // past the first repeat at 700 ms
            g_results[EVNT_SLOT_REC] = 0;
            report(c.command, std::vector<uint8_t>(c.size, 0));
            settle(300);
            std::vector<Key> got = keys(take(), c.code, 0);
            size_t repeats = 0, later_presses = 0;
            for (const Key& k : got) {
                if (k.id == c.id && k.repeat == 1) ++repeats;
                if (k.id == c.later_id && k.state == 1) ++later_presses;
            }
            ASSERT_FALSE(got.empty());
            EXPECT_EQ(got[0], (Key{c.id, 1, 0, 0})) << "result " << result;
            if (result != 0) {
                EXPECT_EQ(repeats, 0u) << "a refused key repeats";
                EXPECT_EQ(later_presses, 0u) << "the scan went on after a refusal";
            } else {
                EXPECT_GE(repeats, 2u) << "a taken key does not repeat";
                EXPECT_EQ(later_presses, 1u);
            }
        }
    }
}

TEST_F(KeyEvents, ARemoteKeyRepeatsOnlyWithItsHoldBit) {
    open_events();
    report(EXTIF_CMD_ID_REMOCON_INFO, {58});  // key 20
    settle(1500);
    report(EXTIF_CMD_ID_REMOCON_INFO, {0});
    settle();
    std::vector<Key> plain = keys(take(), EVNT_CODE_REMOCON, 0);
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[0], (Key{20, 1, 0, 0}));
    EXPECT_EQ(plain[1], (Key{20, 0, 0, 0}));
    report(EXTIF_CMD_ID_REMOCON_INFO, {58 | 0x80});
    settle(1000);
    report(EXTIF_CMD_ID_REMOCON_INFO, {0});
    settle();
    std::vector<Key> held = keys(take(), EVNT_CODE_REMOCON, 0);
    ASSERT_GE(held.size(), 4u);
    EXPECT_EQ(held[1], (Key{20, 1, 1, 0}));
}

// A remote control holds one key at a time: the press of another key releases the repeating
// one, and with it its repeat ends, whether the new key repeats or not.
TEST_F(KeyEvents, ARemoteKeyReplacedByAnotherThatDoesNotRepeatStopsRepeating) {
    struct Case {
        const char* what;
        uint32_t kind;
        uint16_t code;
        std::vector<uint8_t> held;
        std::vector<uint8_t> other;
        uint8_t held_key;
        uint8_t other_key;
    };
    const Case cases[] = {
        // Key 20 with its hold bit, then key 16 without it.
        {"infrared", EXTIF_CMD_ID_REMOCON_INFO, EVNT_CODE_REMOCON, {58 | 0x80}, {75}, 20, 16},
        // CEC key 3 (bit 15 of the first word), then key 2 (bit 16), which never repeats.
        {"cec", EXTIF_CMD_ID_CEC_REMOCON, EVNT_CODE_CEC_REMOCON, {0x00, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {0x00, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 3, 2},
    };
    finish_start_up();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        report(c.kind, c.held);
        settle(1000);
        std::vector<Key> before = keys(take(), c.code, 0);
        ASSERT_GE(before.size(), 2u);
        EXPECT_EQ(before[1], (Key{c.held_key, 1, 1, 0}));
        report(c.kind, c.other);
        settle(1000);
        std::vector<Key> after = keys(take(), c.code, 0);
        ASSERT_EQ(after.size(), 2u);
        EXPECT_EQ(after[0], (Key{c.held_key, 0, 0, 0}));
        EXPECT_EQ(after[1], (Key{c.other_key, 1, 0, 0}));
        report(c.kind, std::vector<uint8_t>(c.held.size(), 0));
        settle();
        take();
    }
}

TEST_F(KeyEvents, ADialIsDroppedBeforeTheEventsOpenAndKeptAfter) {
    report(EXTIF_CMD_ID_DETECT_CMD_DIAL, {0, 2});
    settle();
    EXPECT_TRUE(of(take(), EVNT_CODE_DIAL).empty());
    open_events();
    report(EXTIF_CMD_ID_DETECT_CMD_DIAL, {1, 0xFE});
    settle();
    std::vector<Key> got = keys(take(), EVNT_CODE_DIAL, 0);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, 1);
    EXPECT_EQ(got[0].state, 0xFE);
}

TEST_F(KeyEvents, AThermalValueOutOfRangeIsNotRoutedALowLevelAlsoReports) {
    open_events();
    report(EXTIF_CMD_ID_RECV_THERMAL_DATA, {15, 0, 0, 0});
    settle();
    EXPECT_TRUE(of(take(), EVNT_CODE_THERMAL).empty());
    report(EXTIF_CMD_ID_RECV_THERMAL_DATA, {8, 0, 0, 0});
    settle();
    std::vector<Delivery> got = take();
    std::vector<Delivery> thermal = of(got, EVNT_CODE_THERMAL, EVNT_SLOT_MODE);
    ASSERT_EQ(thermal.size(), 1u);
    EXPECT_EQ(thermal[0].msg.param[0], 3);  // 8 is level 3
    EXPECT_EQ(of(got, EVNT_CODE_STATUS_REPORT_A).size(), 1u);
}

TEST_F(KeyEvents, TheFirstPressedKeyAndTheLastReleasedOneAreAnnounced) {
    open_events();
    std::vector<uint8_t> capt(18, 0);
    capt[7] = 1;  // the flash status byte as the companion keeps it
    capt[1] = 1;
    report(kCapt, capt);
    settle();
    std::vector<Delivery> pressed = take();
    EXPECT_EQ(of(pressed, EVNT_CODE_KEY_HELD).size(), 1u);
    EXPECT_EQ(keys(pressed, EVNT_CODE_CAPT_KEY, 0).at(0).id, 0x21);
    capt[1] = 0;
    report(kCapt, capt);
    settle();
    std::vector<Delivery> released = take();
    EXPECT_EQ(of(released, EVNT_CODE_KEYS_RELEASED).size(), 1u);
    EXPECT_TRUE(of(released, EVNT_CODE_KEY_HELD).empty());
}

TEST_F(KeyEvents, AControllerChangeHoldsKeysAndResyncsThemWithItsAnswer) {
    open_events();
    EvntMsg start = msg(EVNT_CODE_CTRL_CHANGE, {1, 3, 0});
    start.source = 0;  // the mode task
    ASSERT_EQ(EVNT_MGR_SendMsg(&start), 0);
    settle();
    std::vector<Delivery> change = of(take(), EVNT_CODE_CTRL_CHANGE, EVNT_SLOT_MODE);
    ASSERT_EQ(change.size(), 1u);
    EXPECT_EQ(std::vector<uint8_t>(change[0].msg.param, change[0].msg.param + 3), (std::vector<uint8_t>{1, 3, 1}));
    EXPECT_EQ(evnt_mgr_GetCtrlStatus(), 0);

    std::vector<uint8_t> normal(11, 0);
    normal[3] = 1;
    report(kNormal, normal);
    settle();
    EXPECT_TRUE(of(take(), EVNT_CODE_NORMAL_KEY).empty());

    EvntMsg end = msg(EVNT_CODE_CTRL_CHANGE, {1, 3, 2});
    end.source = 0;
    ASSERT_EQ(EVNT_MGR_SendMsg(&end), 0);
    settle();
    std::vector<Delivery> got = take();
    std::vector<Delivery> answer = of(got, EVNT_CODE_CTRL_ANSWER, EVNT_SLOT_MODE);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(std::vector<uint8_t>(answer[0].msg.param, answer[0].msg.param + 4), (std::vector<uint8_t>{1, 0, 2, 1}));
    std::vector<Key> resynced = keys(got, EVNT_CODE_NORMAL_KEY, 0);
    ASSERT_EQ(resynced.size(), 1u);
    EXPECT_EQ(resynced[0], (Key{3, 1, 0, 0}));
    EXPECT_EQ(evnt_mgr_GetCtrlStatus(), 1);
    EXPECT_EQ(evnt_mgr_GetCtrlSubStatus(), 3);
}

TEST_F(KeyEvents, ASecondChangeToTheSameStatusIsAnsweredAtOnce) {
    open_events();
    EvntMsg same = msg(EVNT_CODE_CTRL_CHANGE, {2, 0, 0});
    EVNT_MGR_SendMsg(&same);
    settle();
    std::vector<Delivery> answer = of(take(), EVNT_CODE_CTRL_ANSWER, EVNT_SLOT_MODE);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(std::vector<uint8_t>(answer[0].msg.param, answer[0].msg.param + 4), (std::vector<uint8_t>{2, 0, 1, 1}));
}

}  // namespace

namespace {

std::atomic<int32_t> g_ticks{0};
int32_t count_tick(uint8_t) {
    g_ticks.fetch_add(1);
    return 0;
}

// The key-repeat timer only posts, and a full mailbox makes it give up that repeat rather
// than wait: the timer task goes on serving every other timer meanwhile.
TEST_F(KeyEvents, AFullMailboxDoesNotStallTheTimerTask) {
    open_events();
    report(kCursor, cursor(0, 0, 1, 0));
    settle();
    g_busy_ms.store(3000);  // the event manager is stuck in a receiver ...
    EvntMsg resume = msg(EVNT_CODE_APP_RESUME);
    ASSERT_EQ(EVNT_MGR_SendMsg(&resume), 0);
    settle();
    int32_t queued = 0;  // ... while its mailbox fills up
    while (CMN_SndMbfNoWait(EVNT_MGR_MBF, &resume, sizeof resume) == 0) ++queued;
    EXPECT_GT(queued, 100);
    SysTimerSetting every_100ms{SYS_TIMER_MODE_PERIODIC, 100};
    uint8_t number = 0;
    ASSERT_EQ(SYS_TIMER_Start(&every_100ms, count_tick, &number), SYS_TIMER_OK);
    settle(2000);  // the repeat timer expires (700 ms) and keeps expiring meanwhile
    EXPECT_GE(g_ticks.load(), 19);
    SYS_TIMER_Stop(number);
    g_busy_ms.store(0);
}

}  // namespace
