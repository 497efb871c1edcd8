// The measure task: usage counters, the activity monitor, the notification entry and the CIPA
// and UL sequences, driven through the event manager's mailbox.
#include <algorithm>
#include <cstring>
#include <vector>

#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/evnt/measure/measure.h"
#include "app/stg/tests/stg_fixture.h"
#include "app/sys/sys_timer.h"
#include "app/sys/tests/sys_task_fixture.h"
#include "platform/bkup/bkup.h"
#include "app/sys/tests/timer_number.h"

namespace {

using stgtest::StgMachine;

constexpr uint32_t kOperatingModeItem = 0x1137000;
constexpr uint32_t kPhaseItem = 0x2137100;
constexpr uint32_t kCounterItem = 0x2137200;
constexpr uint32_t kUlItem = 0x2137400;

// The counters' feature ids in index order.
std::vector<uint32_t> features() {
    std::vector<uint32_t> f = {0, 1};
    auto range = [&](uint32_t a, uint32_t b) {
        for (uint32_t i = a; i <= b; ++i) f.push_back(i);
    };
    range(16, 23);
    range(48, 57);
    range(65, 73);
    range(80, 89);
    range(96, 105);
    range(112, 120);
    f.insert(f.end(), {256, 257, 288, 289, 290, 320});
    return f;
}
int32_t usage_of(uint32_t feature) {
    std::vector<uint32_t> f = features();
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] == feature) return MEASURE_GetUsage(static_cast<int32_t>(i));
    }
    return -100;
}

std::vector<uint8_t> event(uint16_t source, uint16_t code, std::vector<uint8_t> params = {}) {
    std::vector<uint8_t> e(MEASURE_EVENT_SIZE, 0);
    std::memcpy(e.data(), &source, 2);
    std::memcpy(e.data() + 2, &code, 2);
    std::copy(params.begin(), params.end(), e.begin() + 4);
    return e;
}

struct Posted {
    uint16_t source;
    uint16_t code;
    uint8_t p4;
};
// What reached the event manager's mailbox since the last call.
std::vector<Posted> posted_events() {
    std::vector<Posted> out;
    uint8_t msg[EVNT_MGR_MSG_SIZE];
    while (CMN_RcvMbfTmo(EVNT_MGR_MBF, msg, 0) == EVNT_MGR_MSG_SIZE) {
        Posted p{};
        std::memcpy(&p.source, msg, 2);
        std::memcpy(&p.code, msg + 2, 2);
        p.p4 = msg[4];
        out.push_back(p);
    }
    return out;
}

std::vector<uint8_t> g_statuses;
std::vector<std::pair<uint32_t, std::vector<uint8_t>>> g_cam_cmds;
int32_t capture_info(uint8_t* record) {
    record[0] = g_statuses.empty() ? 0 : g_statuses.front();
    if (!g_statuses.empty()) g_statuses.erase(g_statuses.begin());
    return 0;
}
int32_t send_cam_cmd(uint32_t command, const uint8_t data[4]) {
    g_cam_cmds.push_back({command, std::vector<uint8_t>(data, data + 4)});
    return 0;
}

class Measure : public StgMachine {
protected:
    void SetUp() override {
        StgMachine::SetUp();
        g_statuses.clear();
        g_cam_cmds.clear();
        MEASURE_SetPeers(MeasurePeers{capture_info, send_cam_cmd, nullptr});
        SYS_TIMER_Init();
        systest::run_task(tsk_sys_timer_mgr);
    }
    void TearDown() override {
        MEASURE_SetPeers(MeasurePeers{});
        StgMachine::TearDown();
    }
    static int32_t notify(uint16_t code) {
        std::vector<uint8_t> e = event(0x0201, code);
        return MEASURE_SendEventNotifyCb(e.data());
    }
};

TEST_F(Measure, UsageCounters) {
    MEASURE_InitUsageArea();
    EXPECT_EQ(MEASURE_GetUsage(0), 0x10000);
    EXPECT_EQ(MEASURE_GetUsage(1), 0x30001);
    MEASURE_CountUpUsage(16);
    MEASURE_CountUpUsage(16);
    MEASURE_CountUpUsage(320);
    MEASURE_CountUpUsage(999);
    EXPECT_EQ(usage_of(16), 2);
    EXPECT_EQ(usage_of(320), 1);
    EXPECT_EQ(MEASURE_GetUsage(65), 0);
    EXPECT_EQ(MEASURE_GetUsage(64), 0);
    EXPECT_EQ(MEASURE_GetUsage(-1), 0);
    // A counter that cannot be read is left as it is.
    bkup_host_force_read(0x2150000 + 2 * 0x400, -1, 1);
    MEASURE_CountUpUsage(16);
    EXPECT_EQ(usage_of(16), 2);
}

TEST_F(Measure, AShotCountsIntoTheCountersOfTheSettings) {
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_MODE_DIAL, 1), STG_OK);
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_IMAGE_QUALITY, 6), STG_OK);
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_T_LIFT, 32), STG_OK);
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_GPS_POWER, 16), STG_OK);
    uint8_t size = value(STG_PARAM_ID_IMAGE_SIZE);
    ASSERT_EQ(size, 0x15);
    MEASURE_CountUpShotUsage();
    EXPECT_EQ(usage_of(120), 1) << "live-view overflow mode 16";
    EXPECT_EQ(usage_of(52), 1) << "dial 1";
    EXPECT_EQ(usage_of(112), 1) << "image size 21";
    EXPECT_EQ(usage_of(65), 1) << "HDR";
    EXPECT_EQ(usage_of(320), 1) << "GPS on";
    EXPECT_EQ(usage_of(53), 0);
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_MODE_DIAL, 57), STG_OK);
    MEASURE_CountUpShotUsage();
    EXPECT_EQ(usage_of(103), 1);
    EXPECT_EQ(usage_of(112), 1) << "no size counter for dial 57";
}

TEST_F(Measure, ActivityMonitorSlotsAndCounts) {
    struct Case {
        uint16_t id;
        int32_t slot;
    } cases[] = {{0x0101, 1}, {0x0303, 3}, {0x0601, 6}, {0x0D01, 13}, {0x0D02, 0}, {0x0D03, 13},
                 {0x0E01, 0}, {0x1703, 0}, {0x1901, 23}, {0x1A01, 24}, {0x0000, 0}};
    for (const Case& c : cases) EXPECT_EQ(MEASURE_MonitorSlot(c.id), c.slot) << std::hex << c.id;
    MEASURE_ClearMonitor();
    MEASURE_IncAsyncCount(0x0601, 0x1901, 0);
    MEASURE_IncAsyncCount(0x0601, 0x1901, 0);
    MEASURE_DecAsyncCount(0x0601, 0x1901, 0);
    MEASURE_IncSyncCount(0x0601, 1);
    MEASURE_SetOriginal(0x0601, 77, 1);
    MeasureMonitorRow row{};
    ASSERT_TRUE(MEASURE_GetMonitorRow(6, 0, &row));
    EXPECT_EQ(row.from, 0x0601);
    EXPECT_EQ(row.to, 0x1901);
    EXPECT_EQ(row.async_count, 1);
    ASSERT_TRUE(MEASURE_GetMonitorRow(6, 1, &row));
    EXPECT_EQ(row.sync_count, 1);
    EXPECT_EQ(row.original, 77u);
    EXPECT_FALSE(MEASURE_GetMonitorRow(25, 0, &row));
    MEASURE_ClearMonitor();
    ASSERT_TRUE(MEASURE_GetMonitorRow(6, 0, &row));
    EXPECT_EQ(row.async_count, 0);
}

TEST_F(Measure, InNormalModeOnlyTheAssemblyLogRequestReachesTheTask) {
    EXPECT_EQ(MEASURE_SendEventNotifyCb(nullptr), 2);
    for (uint16_t code : {0x8000, 0x8001, 0x8008, 0x7028, 0x7004}) EXPECT_EQ(notify(code), 0);
    MeasureMsg msg{};
    EXPECT_LT(CMN_RcvMbfTmo(MEASURE_MBF, &msg, 0), 0) << "nothing posted";
    std::vector<uint8_t> e = event(0x0201, 0x7058, {9, 8, 7});
    EXPECT_EQ(MEASURE_SendEventNotifyCb(e.data()), 0);
    ASSERT_EQ(CMN_RcvMbfTmo(MEASURE_MBF, &msg, 0), MEASURE_MSG_SIZE);
    EXPECT_EQ(msg.source, MEASURE_SRC);
    EXPECT_EQ(msg.command, 33);
    EXPECT_EQ(msg.params[0], 9);
    EXPECT_EQ(msg.params[2], 7);
}

TEST_F(Measure, TheTenthCipaShotPowersTheCameraOff) {
    ASSERT_EQ(Bkup_write(kOperatingModeItem, 1), 0);
    ASSERT_EQ(Bkup_write(kPhaseItem, 2), 0);
    ASSERT_EQ(Bkup_write(kCounterItem, 9), 0);
    systest::run_task(tsk_measure);
    settle();
    // An autofocus report outside the half press is not taken.
    EXPECT_EQ(notify(0x8008), 0);
    MeasureMsg probe{};
    EXPECT_LT(CMN_RcvMbfTmo(MEASURE_MBF, &probe, 0), 0);

    ASSERT_EQ(MEASURE_ReqCipaStep(), 0);
    settle();
    std::vector<Posted> e = posted_events();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].source, MEASURE_SRC);
    EXPECT_EQ(e[0].code, 0x801E);
    EXPECT_EQ(e[0].p4, 1);
    EXPECT_EQ(e[1].source, 0x0201);
    EXPECT_EQ(e[1].code, 0x702B);

    g_statuses = {0, 1, 2};
    notify(0x8008);  // no capture state yet: nothing
    settle();
    EXPECT_TRUE(posted_events().empty());
    notify(0x8008);  // the first focus of a cycle: pressed again
    settle();
    e = posted_events();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].code, 0x801E);
    EXPECT_EQ(e[0].p4, 0);
    EXPECT_EQ(e[2].code, 0x801E);
    EXPECT_EQ(e[2].p4, 1);
    ASSERT_EQ(g_cam_cmds.size(), 1u);
    EXPECT_EQ(g_cam_cmds[0].second[0], 0);
    notify(0x8008);  // focused: the shot
    settle();
    e = posted_events();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].code, 0x801F);
    EXPECT_EQ(e[0].p4, 1);

    notify(0x8001);  // the capture has ended: the tenth shot
    settle();
    e = posted_events();
    bool off = false;
    for (const Posted& p : e) off = off || (p.source == MEASURE_SRC && p.code == 0x1000 && p.p4 == 0);
    EXPECT_TRUE(off);
    EXPECT_EQ(e.back().code, 0x702B);
    EXPECT_EQ(Bkup_read(kCounterItem), 10);
    EXPECT_EQ(Bkup_read(kPhaseItem), 1) << "the next boot starts a new cycle";
    ASSERT_FALSE(g_cam_cmds.empty());
    EXPECT_EQ(g_cam_cmds.front().first, 79u) << "the re-press of the first focus";
    EXPECT_EQ(g_cam_cmds.back().first, 51u);
    EXPECT_EQ(g_cam_cmds.back().second, (std::vector<uint8_t>{9, 0x60, 0, 0}));
    EXPECT_EQ(value(STG_PARAM_ID_FLASH_MODE), 1) << "an even count: no flash";
}

// A power-off in the middle of a cycle: the task started at the next power-on begins with no
// half press of its own, so a focus report is not taken and the cycle's step presses half.
TEST_F(Measure, AStartAfterAPowerCycleBeginsWithNoHalfPress) {
    ASSERT_EQ(Bkup_write(kOperatingModeItem, 1), 0);
    ASSERT_EQ(Bkup_write(kPhaseItem, 2), 0);
    systest::run_task(tsk_measure);
    settle();
    ASSERT_EQ(MEASURE_ReqCipaStep(), 0);
    settle();
    ASSERT_FALSE(posted_events().empty()) << "the half press of the step";

    TearDown();
    SetUp();
    ASSERT_EQ(Bkup_write(kOperatingModeItem, 1), 0);
    ASSERT_EQ(Bkup_write(kPhaseItem, 2), 0);
    systest::run_task(tsk_measure);
    settle();
    EXPECT_EQ(notify(0x8008), 0);
    MeasureMsg probe{};
    EXPECT_LT(CMN_RcvMbfTmo(MEASURE_MBF, &probe, 0), 0) << "no focus report outside a half press";
    ASSERT_EQ(MEASURE_ReqCipaStep(), 0);
    settle();
    std::vector<Posted> e = posted_events();
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(e[0].code, 0x801E) << "the step presses half again";
}

TEST_F(Measure, TheUlDialSelectionGivesUpAfterAHundredTries) {
    ASSERT_EQ(Bkup_write(kUlItem, 1), 0);
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_MODE_DIAL, 1), STG_OK);
    systest::run_task(tsk_measure);
    settle(60);
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_MODE_DIAL, 53), STG_OK);
    settle(5);
    EXPECT_EQ(value(STG_PARAM_ID_POWER_SAVE_OVF, 1), 0x65) << "no test was set up";
}

TEST_F(Measure, TheUlDialChoosesTheTest) {
    ASSERT_EQ(Bkup_write(kUlItem, 1), 0);
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_MODE_DIAL, 53), STG_OK);
    systest::run_task(tsk_measure);
    settle(2);
    EXPECT_EQ(value(STG_PARAM_ID_POWER_SAVE_OVF, 1), 130);
    EXPECT_EQ(value(STG_PARAM_ID_AUTO_REVIEW, 1), 128);
    EXPECT_EQ(value(STG_PARAM_ID_MODE_DIAL, 1), 4);
    std::vector<Posted> e = posted_events();
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(e[0].code, 0x801E) << "mode 2 presses half";
}

}  // namespace

namespace {

std::vector<uint8_t> timers_in_use() {
    std::vector<uint8_t> out;
    uint32_t ms = 0;
    for (uint8_t n = 1; n <= SYS_TIMER_NUM; ++n) {
        if (SYS_TIMER_GetRemain(n, &ms) == SYS_TIMER_OK) out.push_back(n);
    }
    return out;
}

// The cycle's timer runs out once and is released; its number may then go to another owner,
// and the capture end that starts the next wait must not stop that owner's timer.
TEST_F(Measure, TheCycleTimerThatRanOutIsNotStoppedAgainUnderAnotherOwner) {
    ASSERT_EQ(Bkup_write(kOperatingModeItem, 1), 0);
    ASSERT_EQ(Bkup_write(kPhaseItem, 1), 0);
    ASSERT_EQ(Bkup_write(kCounterItem, 0), 0);
    systest::run_task(tsk_measure);
    settle();
    ASSERT_EQ(MEASURE_ReqCipaStep(), 0);  // a new cycle: the 30-second wait
    settle();
    posted_events();
    const std::vector<uint8_t> before = timers_in_use();
    settle(31);
    const std::vector<uint8_t> after = timers_in_use();
    uint8_t released = 0;
    for (uint8_t n : before) {
        if (std::find(after.begin(), after.end(), n) == after.end()) released = n;
    }
    ASSERT_NE(released, 0) << "the wait ran out and was released";
    ASSERT_FALSE(posted_events().empty()) << "the half press of the next step";

    // Timers of another owner until one of them holds the released number.
    ASSERT_NO_FATAL_FAILURE(timer_testing::hold_number_for_another_owner(released, 600000));
    uint32_t ms = 0;

    g_statuses = {1, 2};
    notify(0x8008);  // the first focus of the cycle: pressed again
    settle();
    notify(0x8008);  // focused: the shot
    settle();
    notify(0x8001);  // the capture has ended: the next wait starts
    settle();
    EXPECT_EQ(Bkup_read(kCounterItem), 1);
    EXPECT_EQ(SYS_TIMER_GetRemain(released, &ms), SYS_TIMER_OK) << "the other owner's timer runs on";
    SYS_TIMER_Stop(released);
}

}  // namespace
