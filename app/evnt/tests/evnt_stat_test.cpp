// The application status, application-change and recording-activity bits: their guard,
// their status-change events and their control of the event classes.
#include <gtest/gtest.h>

#include "app/evnt/tests/evnt_fixture.h"

namespace {

using namespace evnttest;
using StatusBits = EvntMachine;

size_t status_records() {
    size_t n = 0;
    for (const posix::BlogRecord& r : testkit::blog("/dev/blog_event")) {
        const std::vector<uint8_t>& b = r.bytes;
        if (b.size() >= 7 && (b[1] | b[2] << 8) == EVNT_MGR_BLOG_ID && b[3] == 0x01 && b[6] == 0x82) ++n;
    }
    return n;
}

size_t received(uint16_t code) {
    size_t n = 0;
    for (const RouteRecord& r : route_records()) n += r.code == code && r.slot == 0xFFFF ? 1 : 0;
    return n;
}

TEST_F(StatusBits, SettingABitThatIsSetLogsTheRequestButPostsNothing) {
    open_events();
    size_t before = status_records();
    EVNT_STAT_SetAppStatus(0x0020, 1, "test", 1);
    settle();
    std::vector<Delivery> first = of(take(), 0x701D, EVNT_SLOT_MODE);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].msg.param[0], 1);
    EVNT_STAT_SetAppStatus(0x0020, 1, "test", 2);
    settle();
    EXPECT_TRUE(of(take(), 0x701D).empty());
    EXPECT_EQ(status_records(), before + 2);
}

TEST_F(StatusBits, OpeningTheEventsPostsOnceWithZero) {
    EVNT_MGR_ReqStartEventNotify();
    settle();
    std::vector<Delivery> opened = of(take(), EVNT_CODE_APP_STATUS, EVNT_SLOT_REC);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].msg.param[0], 0);
    EVNT_MGR_ReqStartEventNotify();
    settle();
    EXPECT_TRUE(of(take(), EVNT_CODE_APP_STATUS).empty());
}

TEST_F(StatusBits, TheLowestSetBitDecidesAClass) {
    open_events();
    EVNT_STAT_SetAppStatus(0x0005, 1, "test", 0);
    EXPECT_EQ(evnt_stat_GetCtrlValue(EVNT_CLASS_SW_KEY), 1);  // 0x0001 holds, 0x0004 would drop
    EXPECT_EQ(evnt_stat_GetHoldTag(EVNT_CLASS_STATUS), 0x0001);
    EVNT_STAT_SetAppStatus(0x0001, 0, "test", 0);
    EXPECT_EQ(evnt_stat_GetCtrlValue(EVNT_CLASS_SW_KEY), 2);
    EXPECT_EQ(evnt_stat_GetHoldTag(EVNT_CLASS_SW_KEY), 0);
    EVNT_STAT_SetAppStatus(0x0004, 0, "test", 0);
    EXPECT_EQ(evnt_stat_GetCtrlValue(EVNT_CLASS_SW_KEY), 0);
}

TEST_F(StatusBits, ClearingTheLastChangeBitEndsTheChange) {
    EVNT_MGR_SetAppChangeStatus(0x0003, 1);
    EVNT_MGR_SetAppChangeStatus(0x0001, 0);
    settle();
    EXPECT_EQ(received(EVNT_CMD_APP_CHANGE_END), 0u);
    EVNT_MGR_SetAppChangeStatus(0x0002, 0);
    settle();
    EXPECT_EQ(received(EVNT_CMD_APP_CHANGE_END), 1u);
    EXPECT_EQ(EVNT_MGR_GetAppChangeStatus(), 0);
}

TEST_F(StatusBits, RecordingActivityTakesOnlyTheTwoLowBits) {
    EVNT_STAT_SetAppActForRec(4, 1);
    EXPECT_EQ(EVNT_STAT_GetAppActForRec(), 0u);
    EVNT_STAT_SetAppActForRec(2, 1);
    EVNT_STAT_SetAppActForRec(2, 7);  // neither on nor off: nothing
    EXPECT_EQ(EVNT_STAT_GetAppActForRec(), 2u);
}

}  // namespace
