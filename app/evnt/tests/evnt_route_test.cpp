// The router: which slots an event code reaches, the stop on result 2, the rules of a
// controller change, the application's marker, the routing records and the event hold.
#include <gtest/gtest.h>

#include "app/evnt/tests/evnt_fixture.h"
#include "app/sys/sys_haif.h"

namespace {

using namespace evnttest;
using EventRouting = EvntMachine;

std::vector<int32_t> route_to(EvntMsg m) {
    evnt_mgr_NotifyModules(&m);
    std::vector<int32_t> slots;
    std::lock_guard<std::mutex> guard(g_mutex);
    for (const Delivery& d : g_deliveries) slots.push_back(d.slot);
    g_deliveries.clear();
    return slots;
}

// An event the application also gets through capture control (one with its marker: the
// thermal data, the main switch, the power management) reaches the application first, and
// then the other slots of its mask in slot order.
TEST_F(EventRouting, EachCodeReachesTheFilledSlotsOfItsMaskInSlotOrder) {
    take();
    struct Case {
        uint16_t code;
        std::vector<int32_t> slots;
    } cases[] = {
        {0x0001, {1}},           {0x0000, {7, 1, 6}},     {0x1000, {7, 1}},   {0x7004, {1, 5, 6}},
        {0x7028, {7, 1, 5}},     {0x7001, {1, 10}},       {0x704E, {1, 6, 11}}, {0x6001, {6, 7}},
        {0x7051, {7}},           {0x7003, {10}},          {0x8008, {5}},      {0x7015, {}},
        {0x8013, {}},            {0x3001, {}},            {0xA123, {}},       {0xE000, {}},
        {0x7062, {}},            {0x802C, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(route_to(msg(c.code)), c.slots) << std::hex << c.code;
}

TEST_F(EventRouting, EveryDeliveryIsRecordedWithItsSlotAndParameters) {
    EvntMsg m = msg(0x7028, {9, 8, 7, 6, 5, 4});
    evnt_mgr_NotifyModules(&m);
    std::vector<RouteRecord> records;
    for (const RouteRecord& r : route_records()) {
        if (r.code == 0x7028) records.push_back(r);
    }
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].slot, 1);
    EXPECT_EQ(records[1].slot, 5);
    EXPECT_EQ(records[2].slot, 7);
    EXPECT_EQ(std::vector<uint8_t>(records[0].param, records[0].param + 5), (std::vector<uint8_t>{9, 8, 7, 6, 5}));
}

// A result of 2 ends the fan-out; the application's marked copy was delivered before it.
TEST_F(EventRouting, AResultOfTwoEndsTheFanOut) {
    g_results[EVNT_SLOT_REC] = 2;
    EXPECT_EQ(route_to(msg(0x7004)), std::vector<int32_t>{1});
    EXPECT_EQ(route_to(msg(0x7028)), (std::vector<int32_t>{7, 1}));
    EvntMsg m = msg(0x7028);
    EXPECT_EQ(evnt_mgr_NotifyModules(&m), 2);
    take();
    g_results[EVNT_SLOT_REC] = 1;  // other results are only traced
    EXPECT_EQ(route_to(msg(0x7028)), (std::vector<int32_t>{7, 1, 5}));
}

TEST_F(EventRouting, ANullMessageGivesOneAndNoReceiverGivesZero) {
    EXPECT_EQ(evnt_mgr_NotifyModules(nullptr), 1);
    EvntMsg m = msg(0x7015);
    EXPECT_EQ(evnt_mgr_NotifyModules(&m), 0);
}

TEST_F(EventRouting, SwitchKeysReachTheApplicationOnlyAsTheMediaSwitch) {
    take();
    EXPECT_EQ(route_to(msg(EVNT_CODE_SW_KEY, {16, 1})), (std::vector<int32_t>{1, 6}));
    EXPECT_EQ(route_to(msg(EVNT_CODE_SW_KEY, {0x13, 1})), (std::vector<int32_t>{7, 1, 6}));
}

TEST_F(EventRouting, DuringAControllerChangeOnlyTheMediaSwitchAndReleasesOfTheShutterPass) {
    take();
    evnt_mgr_SetCtrlStatus(0);
    EXPECT_EQ(route_to(msg(EVNT_CODE_SW_KEY, {0x13, 1})), (std::vector<int32_t>{7, 1, 6}));
    EXPECT_EQ(route_to(msg(EVNT_CODE_SW_KEY, {16, 1})), std::vector<int32_t>{});
    EXPECT_EQ(route_to(msg(EVNT_CODE_CAPT_KEY, {0x21, 1})), std::vector<int32_t>{});
    EXPECT_EQ(route_to(msg(EVNT_CODE_NORMAL_KEY, {4, 0})), std::vector<int32_t>{});
    for (uint8_t key : {uint8_t{0x21}, uint8_t{0x2D}}) {
        EvntMsg m = msg(EVNT_CODE_CAPT_KEY, {key, 0});
        evnt_mgr_NotifyModules(&m);
        std::vector<Delivery> got = take();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].slot, EVNT_SLOT_REC);
        EXPECT_EQ(got[0].msg.code, EVNT_CODE_SPECIAL_KEY_RELEASE);
        EXPECT_EQ(got[0].msg.param[0], key);
    }
    EvntMsg m = msg(EVNT_CODE_NORMAL_KEY, {0x21, 0});
    evnt_mgr_NotifyModules(&m);
    EXPECT_EQ(of(take(), EVNT_CODE_SPECIAL_KEY_RELEASE).size(), 1u);
}

TEST_F(EventRouting, TheApplicationSeesTheMarkerOfDirectDeliveryOnlyDuringItsCall) {
    take();
    struct Case {
        uint16_t code;
        std::vector<uint8_t> params;
        int32_t marker;  // parameter index
    } cases[] = {
        {0x0000, {}, 4},     {0x0002, {}, 1},       {0x7033, {}, 1}, {0x0003, {}, 0}, {0x7034, {}, 0},
        {0x1000, {0x30}, 3}, {0x2000, {0x13}, 3},  {0x3000, {0}, 2}, {0x0004, {}, 2},
    };
    for (const Case& c : cases) {
        EvntMsg m = msg(c.code, c.params);
        evnt_mgr_NotifyModules(&m);
        EXPECT_EQ(m.param[c.marker], 0) << std::hex << c.code;
        for (const Delivery& d : take()) {
            EXPECT_EQ(d.msg.param[c.marker], d.slot == EVNT_SLOT_APP ? 1 : 0) << std::hex << c.code << " " << d.slot;
        }
    }
}

TEST_F(EventRouting, ARealHostCommunicationReleasesTheEventHoldADummyOneDoesNot) {
    SYS_HAIF_Hold(1);
    EvntMsg dummy = msg(EVNT_CODE_HOST_COMM, {1});
    evnt_mgr_NotifyModules(&dummy);
    EXPECT_EQ(SYS_HAIF_GetHoldCount(), 1);
    EvntMsg real = msg(EVNT_CODE_HOST_COMM, {0});
    evnt_mgr_NotifyModules(&real);
    EXPECT_EQ(SYS_HAIF_GetHoldCount(), 0);
}

TEST_F(EventRouting, ASecondStartUpChangesNothing) {
    take();
    EvntMgrReceivers none{};
    EVNT_MGR_SetReceivers(none);
    evnt_mgr_Init();
    EXPECT_EQ(route_to(msg(0x7051)), std::vector<int32_t>{7});
    EXPECT_EQ(evnt_mgr_GetCtrlStatus(), 2);
}

}  // namespace
