// Auto power off on virtual time: the idle minute ends with the event 0x7028 to the event
// manager, any reported activity starts the minute again, a blocking factor holds the timer,
// and the service host can switch it off.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/mode/tests/mode_run.h"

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

}  // namespace
