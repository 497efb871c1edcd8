// Auto power off on virtual time: the idle minute ends with the event 0x7028 to the event
// manager, any reported activity starts the minute again, a blocking factor holds the timer,
// and the service host can switch it off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/bkup/bkup.h"

#include "app/mode/tests/mode_run.h"
#include "sim/devices/devices.h"

namespace {

class Apo : public ModeRun {
protected:
    void SetUp() override {
        ModeRun::SetUp();
        start_timers();
        power_ctrl_Init();
    }
    int apo_events() {
        std::vector<uint16_t> codes = evnt_codes();
        return static_cast<int>(std::count(codes.begin(), codes.end(), 0x7028));
    }
    static void notify(uint16_t code) {
        uint8_t event[28] = {};
        event[2] = static_cast<uint8_t>(code);
        event[3] = static_cast<uint8_t>(code >> 8);
        ASSERT_EQ(MODE_CTRL_SendEventNotifyCb(event), 0);
    }
};

TEST_F(Apo, AnIdleMinuteSendsTheAutoPowerOffEventOnce) {
    EXPECT_EQ(power_ctrl_GetDebugInfo().apo_ms, 60000u);
    pump_for(59);
    EXPECT_EQ(apo_events(), 0);
    pump_for(2);
    EXPECT_EQ(apo_events(), 1);
    pump_for(61);
    EXPECT_EQ(apo_events(), 1) << "the timer is not started again by itself";
}

TEST_F(Apo, AReportedOperationStartsTheMinuteAgain) {
    pump_for(40);
    notify(0x6001);  // a key
    pump_for(21);
    EXPECT_EQ(apo_events(), 0);
    pump_for(40);
    EXPECT_EQ(apo_events(), 1);
}

TEST_F(Apo, ABlockingFactorHoldsTheTimerUntilItIsGone) {
    notify(0x7026);
    pump_for(70);
    EXPECT_EQ(apo_events(), 0);
    EXPECT_EQ(power_ctrl_GetDebugInfo().apo_ms, 0u);
    notify(0x7027);
    pump_for(61);
    EXPECT_EQ(apo_events(), 1);
}

TEST_F(Apo, TheServiceHostSwitchesItOffAndFiresItByCommand) {
    MODE_CTRL_HostCmd(nullptr, 38, 0x8040, 0, 0);
    notify(0x6001);
    pump_for(70);
    EXPECT_EQ(apo_events(), 0);
    MODE_CTRL_HostCmd(nullptr, 38, 0x8041, 1, 0);
    pump();
    EXPECT_EQ(apo_events(), 0) << "disabled by the host, the fired time-out sends nothing";
    MODE_CTRL_HostCmd(nullptr, 38, 0x8040, 1, 0);
    MODE_CTRL_HostCmd(nullptr, 38, 0x8041, 1, 0);
    pump();
    EXPECT_EQ(apo_events(), 1);
}

// ---- the arithmetic: durations of the four timers from the factors and the settings ----------

struct DurationCase {
    const char* what;
    uint32_t flags;
    uint8_t lv;          // POWER_SAVE_LV
    uint8_t ovf;         // POWER_SAVE_OVF
    uint32_t apo_item;   // 0x115000
    uint32_t apo_override_s, mfc_override_s;
    uint8_t host;        // host-service RAM block 0, byte 0x40
    uint32_t apo, mfc, ca, demo;  // milliseconds the running timers were started with, 0 none
};

// Power-save values: 101 one minute, 102 two, 105 five, 106 six, 130 thirty minutes.
const DurationCase kDurations[] = {
    {"no factor: the power-save minute", 0, 101, 101, 1, 0, 0, 1, 60000, 0, 0, 0},
    {"no factor, six minutes", 0, 106, 101, 1, 0, 0, 1, 360000, 0, 0, 0},
    {"a blocking factor", 0x1, 101, 101, 1, 0, 0, 1, 0, 0, 0, 0},
    {"another blocking factor", 0x4000000, 101, 101, 1, 0, 0, 1, 0, 0, 0, 0},
    {"0x20 without 0x8: thirty minutes", 0x20, 101, 101, 1, 0, 0, 1, 1800000, 0, 0, 0},
    {"0x20 with 0x8: none", 0x28, 101, 101, 1, 0, 0, 1, 0, 0, 0, 0},
    {"0x800000 clear: at least a minute", 0x1000000, 101, 101, 1, 0, 0, 1, 60000, 0, 0, 0},
    {"0x200000 wins over 0x1000000", 0xA00000 | 0x1000000, 101, 101, 1, 0, 0, 1, 60000, 0, 0, 0},
    {"0x800000 and 0x1000000: five minutes at least", 0x1800000, 101, 101, 1, 0, 0, 1, 300000, 0, 0, 0},
    {"0x800000 and 0x1000000, six minutes", 0x1800000, 106, 101, 1, 0, 0, 1, 360000, 0, 0, 0},
    {"0x800000, 0x4, 0x4000, 0x2: five minutes", 0x804006, 101, 101, 1, 0, 0, 1, 300000, 0, 0, 0},
    {"the same with 0x80: the value", 0x804086, 101, 101, 1, 0, 0, 1, 60000, 0, 5000, 0},
    {"0x800000 only: the value", 0x800000, 106, 101, 1, 0, 0, 1, 360000, 0, 0, 0},
    {"0x4 without 0x80 reads the finder's value", 0x4, 101, 102, 1, 0, 0, 1, 120000, 0, 0, 0},
    {"0x2000 (0x800000 set): thirty minutes", 0x802000, 101, 101, 1, 0, 0, 1, 1800000, 0, 0, 0},
    {"MFC live view, one minute", 0x802080, 101, 101, 1, 0, 0, 1, 1800000, 60000, 5000, 0},
    {"MFC live view, five minutes", 0x802080, 105, 101, 1, 0, 0, 1, 1800000, 300000, 5000, 0},
    {"MFC live view, thirty minutes", 0x802080, 130, 101, 1, 0, 0, 1, 1800000, 1740000, 5000, 0},
    {"MFC with a short power off: none", 0x80, 101, 101, 1, 0, 0, 1, 60000, 0, 5000, 0},
    {"MFC blocked", 0x802080 | 0x40, 101, 101, 1, 0, 0, 1, 0, 0, 0, 0},
    {"QAF live view: CA Stamina", 0x8000000, 101, 101, 1, 0, 0, 1, 60000, 0, 5000, 0},
    {"demo", 0x10000000, 101, 101, 1, 0, 0, 1, 0, 0, 0, 60000},
    {"demo blocked", 0x10000001, 101, 101, 1, 0, 0, 1, 0, 0, 0, 0},
    {"overrides in seconds", 0x802080, 101, 101, 1, 45, 90, 1, 45000, 90000, 5000, 0},
    {"an override does not start a timer that has no duration", 0x1, 101, 101, 1, 45, 90, 1, 0, 0, 0, 0},
    {"item 0x115000 not 1: neither APO nor CA", 0x802080, 101, 101, 0, 0, 0, 1, 0, 60000, 0, 0},
    {"item 0x115000 not 1: demo runs", 0x10000000, 101, 101, 2, 0, 0, 1, 0, 0, 0, 60000},
    {"host switched off: no APO, CA runs", 0x8000000, 101, 101, 1, 0, 0, 0, 0, 0, 5000, 0},
};

TEST_F(Apo, DurationsFollowTheFactorsAndTheSettings) {
    for (const DurationCase& c : kDurations) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_POWER_SAVE_LV, c.lv), 0);
        ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_POWER_SAVE_OVF, c.ovf), 0);
        ASSERT_EQ(Bkup_write(0x115000, c.apo_item), 0);
        ASSERT_EQ(Bkup_write(0x1134300, c.apo_override_s), 0);
        ASSERT_EQ(Bkup_write(0x1134500, c.mfc_override_s), 0);
        pRam_VarselAddr_L_0[MODE_HOST_APO_ENABLE] = c.host;
        power_ctrl_ClearFlags(0xFFFFFFFF);
        power_ctrl_SetFlags(c.flags);
        power_ctrl_Reevaluate();
        PowerDebugInfo info = power_ctrl_GetDebugInfo();
        EXPECT_EQ(info.apo_ms, c.apo);
        EXPECT_EQ(info.mfc_ms, c.mfc);
        EXPECT_EQ(info.ca_ms, c.ca);
        EXPECT_EQ(info.demo_ms, c.demo);
        EXPECT_EQ(info.timer_id[0] != 0, c.apo != 0);
        EXPECT_EQ(info.timer_id[3] != 0, c.demo != 0);
    }
}

TEST_F(Apo, EveryStartCountsAndAStaleExpiryDoesNothing) {
    PowerDebugInfo armed = power_ctrl_GetDebugInfo();
    ASSERT_NE(armed.timer_id[0], 0);
    power_ctrl_Reevaluate();  // a restart: a new start counter
    PowerDebugInfo now = power_ctrl_GetDebugInfo();
    EXPECT_EQ(static_cast<uint8_t>(armed.timer_count[0] + 1), now.timer_count[0]);
    auto expiry = [](const PowerDebugInfo& at) {
        ModeMsg m{};
        m.msg_class = MODE_MSG_CLASS_POWER;
        m.operation = 19;
        m.payload[0] = at.timer_id[0];
        std::memcpy(m.payload + 1, at.timer_count, 4);
        return m;
    };
    // The old counter: the timer keeps running and nothing is sent.
    ModeMsg stale = expiry(armed);
    stale.payload[0] = now.timer_id[0];
    EXPECT_EQ(power_ctrl_Dispatch(&stale), 0);
    pump();
    EXPECT_EQ(apo_events(), 0);
    EXPECT_EQ(power_ctrl_GetDebugInfo().timer_id[0], now.timer_id[0]);
    // Another timer's number with the current counters: ignored too.
    ModeMsg foreign = expiry(now);
    foreign.payload[0] = static_cast<uint8_t>(now.timer_id[0] + 1);
    EXPECT_EQ(power_ctrl_Dispatch(&foreign), 0);
    pump();
    EXPECT_EQ(apo_events(), 0);
    // The current one frees the slot and sends auto power off.
    ModeMsg current = expiry(now);
    EXPECT_EQ(power_ctrl_Dispatch(&current), 0);
    pump();
    EXPECT_EQ(apo_events(), 1);
    EXPECT_EQ(power_ctrl_GetDebugInfo().timer_id[0], 0);
    // The real timer's expiry, already overtaken, does nothing more.
    pump_for(70);
    EXPECT_EQ(apo_events(), 1);
}

TEST_F(Apo, TheOtherTimersSendTheirEventsWhenTheyRunOut) {
    auto count = [this](uint16_t code) {
        std::vector<uint16_t> codes = evnt_codes();
        return std::count(codes.begin(), codes.end(), code);
    };
    // MFC live view with a thirty-minute power off: MFC after a minute, CA Stamina after 5 s.
    ASSERT_EQ(Bkup_write(0x1134300, 0), 0);
    power_ctrl_SetFlags(0x802000);
    power_ctrl_LvChange(2);
    PowerDebugInfo info = power_ctrl_GetDebugInfo();
    EXPECT_EQ(info.mfc_ms, 60000u);
    EXPECT_EQ(info.ca_ms, 5000u);
    pump_for(6);
    EXPECT_EQ(power_ctrl_GetDebugInfo().timer_id[2], 0) << "CA Stamina ran out";
    EXPECT_EQ(count(0x7041), 0);
    pump_for(56);
    EXPECT_EQ(count(0x7041), 1);
    EXPECT_EQ(count(0x7028), 0);
    // Demo: its minute sends 0x705C only while a medium is detected.
    power_ctrl_LvChange(0);
    power_ctrl_ClearFlags(0xFFFFFFFF);
    power_ctrl_SetFlags(0x10000000);
    power_ctrl_Reevaluate();
    pump_for(61);
    EXPECT_EQ(count(0x705C), 0);
    ModeMsg detect{};
    detect.msg_class = MODE_MSG_CLASS_POWER;
    detect.operation = 6;
    detect.payload[0] = 0;  // clears 0x40 and marks the medium detected
    EXPECT_EQ(power_ctrl_Dispatch(&detect), 0);
    pump_for(61);
    EXPECT_EQ(count(0x705C), 1);
    EXPECT_EQ(count(0x7028), 0) << "the demo factor blocks auto power off";
}

// The CA Stamina line (GPIO 0x80) is driven low while its timer runs and high when it runs
// out.
TEST_F(Apo, TheCaStaminaLineGoesLowWhileItsTimerRunsAndHighWhenItRunsOut) {
    ASSERT_EQ(Bkup_write(0x1134300, 0), 0);
    power_ctrl_SetFlags(0x800000);
    power_ctrl_LvChange(1);  // QAF live view: the CA Stamina timer runs
    ASSERT_EQ(power_ctrl_GetDebugInfo().ca_ms, 5000u);
    EXPECT_EQ(sim::gpio_outputs() & 0x80, 0u) << "low while the timer runs";
    pump_for(6);
    ASSERT_EQ(power_ctrl_GetDebugInfo().timer_id[2], 0) << "CA Stamina ran out";
    EXPECT_EQ(sim::gpio_outputs() & 0x80, 0x80u) << "high once it ran out";
}

struct InitialCase {
    const char* what;
    uint8_t drive, eye, vf, demo;
    uint32_t aging;
    bool rec_screen;  // application status bit 0x40
    uint32_t flags;
};

const InitialCase kInitial[] = {
    {"nothing", 0x10, 0x20, 0x20, 0x20, 0, false, 0},
    {"drive mode detail 192", 192, 0x20, 0x20, 0x20, 0, false, 0x2000},
    {"eye-start AF 16", 0x10, 16, 0x20, 0x20, 0, false, 0x4000},
    {"finder auto off 16", 0x10, 0x20, 16, 0x20, 0, false, 0x4000},
    {"aging item", 0x10, 0x20, 0x20, 0x20, 5, false, 0x8000},
    {"recording screen status", 0x10, 0x20, 0x20, 0x20, 0, true, 0x800000},
    {"demo mode 16", 0x10, 0x20, 0x20, 16, 0, false, 0x10000000},
    {"all of them", 192, 16, 16, 16, 1, true, 0x10000000 | 0x800000 | 0x8000 | 0x4000 | 0x2000},
};

TEST_F(Apo, InitialFactorsComeFromTheSettingsTheStoreAndTheStatus) {
    for (const InitialCase& c : kInitial) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_DRIVE_MODE_DETAIL, c.drive), 0);
        ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_EYE_START_AF, c.eye), 0);
        ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_AUTO_OFF_VF, c.vf), 0);
        ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_DEMO_MODE, c.demo), 0);
        ASSERT_EQ(Bkup_write(MODE_ITEM_AGING, c.aging), 0);
        EVNT_STAT_SetAppStatus(0x40, c.rec_screen ? 1 : 0, "test", __LINE__);
        pRam_VarselAddr_L_0[MODE_HOST_APO_ENABLE] = 0;
        power_ctrl_Init();
        EXPECT_EQ(power_ctrl_GetFlags(), c.flags);
        EXPECT_EQ(pRam_VarselAddr_L_0[MODE_HOST_APO_ENABLE], 1);
        EXPECT_EQ(power_ctrl_GetDebugInfo().media_detect, 0);
    }
}

// The error-report hook's records of module 78, as the program start's upcall receives them.
std::vector<std::array<int32_t, 3>>& mode_reports() {
    static std::vector<std::array<int32_t, 3>> reports;
    return reports;
}

TEST_F(Apo, Op10IsBracketedByTheErrorHook) {
    const CmnUpcalls before = CMN_Upcalls();
    CmnUpcalls upcalls = before;
    upcalls.err_report = [](int32_t module, int32_t level, int32_t klass, int32_t code) -> int32_t {
        if (module == MODE_ERR_MODULE) mode_reports().push_back({level, klass, code});
        return module;
    };
    CMN_SetUpcalls(upcalls);
    for (uint8_t type : {1, 0}) {
        mode_reports().clear();
        ModeMsg m{};
        m.msg_class = MODE_MSG_CLASS_POWER;
        m.operation = 10;
        m.payload[0] = type;
        EXPECT_EQ(power_ctrl_Dispatch(&m), 0);
        EXPECT_EQ((power_ctrl_GetFlags() & 0x400) != 0, type == 1);
        std::vector<std::array<int32_t, 3>> expected = {{3, 0, 1547}, {3, 1, 1547}};
        EXPECT_EQ(mode_reports(), expected) << int(type);
    }
    // Another op leaves the hook alone.
    mode_reports().clear();
    ModeMsg other{};
    other.msg_class = MODE_MSG_CLASS_POWER;
    other.operation = 11;
    EXPECT_EQ(power_ctrl_Dispatch(&other), 0);
    EXPECT_TRUE(mode_reports().empty());
    CMN_SetUpcalls(before);
}

}  // namespace
