// The measure task's CIPA cycle across a standby: the auto power-off asks for the standby, the
// camera shuts off and wakes up, and the application's boot continues the cycle.
#include <algorithm>
#include <cstring>
#include <vector>

#include "app/evnt/measure/measure.h"
#include "app/mode/tests/mode_run.h"
#include "app/sys/sys_tasks.h"
#include "app/sys/tests/timer_number.h"

namespace {

using MeasureStandby = ModeRun;

constexpr uint32_t kOperatingModeItem = 0x1137000;
constexpr uint32_t kCipaPhaseItem = 0x2137100;
constexpr uint32_t kCipaCounterItem = 0x2137200;

// Capture control's status byte at each autofocus report, oldest first.
std::vector<uint8_t>& capture_statuses() {
    static std::vector<uint8_t> statuses;
    return statuses;
}
int32_t capture_info(uint8_t* record) {
    std::vector<uint8_t>& s = capture_statuses();
    record[0] = s.empty() ? 0 : s.front();
    if (!s.empty()) s.erase(s.begin());
    return 0;
}

// The timer of the cycle's 30-second wait (no autofocus time stored), 0 when none runs.
uint8_t cycle_wait() {
    uint32_t ms = 0;
    for (uint8_t n = 1; n <= SYS_TIMER_NUM; ++n) {
        if (SYS_TIMER_GetRemain(n, &ms) == SYS_TIMER_OK && ms > 29000 && ms <= 30000) return n;
    }
    return 0;
}

int32_t notify_measure(uint16_t code) {
    uint8_t event[MEASURE_EVENT_SIZE] = {0x01, 0x02};
    std::memcpy(event + 2, &code, sizeof code);
    return MEASURE_SendEventNotifyCb(event);
}

// The cycle's wait is running when the auto power-off asks for the CIPA standby; the wake-up
// drops every timer, and the number may go to another owner. The boot's step after the wake-up
// takes the next shot, whose end starts the next wait: that owner's timer runs on, and the
// cycle goes on with a timer of the measure task's own.
TEST_F(MeasureStandby, TheWaitHeldAcrossTheStandbyIsNotStoppedUnderAnotherOwner) {
    start_timers();
    systest::run_task(tsk_sys_rl);  // the settings the cycle changes set release-lock factors
    boot_into(MODE_APP_REC);
    ASSERT_EQ(Bkup_write(kOperatingModeItem, 1), 0);  // CIPA
    ASSERT_EQ(Bkup_write(kCipaPhaseItem, 1), 0);      // a new cycle
    ASSERT_EQ(Bkup_write(kCipaCounterItem, 0), 0);
    capture_statuses().clear();
    MEASURE_SetPeers(MeasurePeers{capture_info, nullptr, nullptr});
    systest::run_task(tsk_measure);
    ASSERT_TRUE(ipcm_test::wait_until([] { return mark_count("tsk_measure") == 1; }));

    ASSERT_EQ(MEASURE_ReqCipaStep(), 0);  // the cycle's start: its 30-second wait
    pump();
    const uint8_t held = cycle_wait();
    ASSERT_NE(held, 0) << "the cycle waits on its timer";
    ASSERT_EQ(notify_measure(0x7028), 0);  // the auto power-off: the standby
    pump();
    ASSERT_EQ(sent_payloads(EXTIF_CMD_ID_CIPA_MODE).size(), 1u) << "the standby's time told the companion";

    ASSERT_EQ(ask(MODE_APP_PREOFF, 1), 0);
    pump();
    ASSERT_EQ(ask(MODE_APP_SHUTOFF), 0);
    pump();
    ASSERT_EQ(state(), std::make_pair(MODE_MAIN_OFF, MODE_SUB_OFF_WAIT_BOOT_COMP)) << "turned off and woken";
    MODE_CTRL_NotifyTaskStart(MODE_TASK_START_APP);  // the application resumed
    pump();
    ASSERT_EQ(state(), std::make_pair(MODE_MAIN_OFF, MODE_SUB_OFF_OFF)) << "the backup store started again";
    bool started = false;
    ASSERT_NO_FATAL_FAILURE(timer_testing::hold_number_for_another_owner(held, 600000, &started));

    ASSERT_EQ(MEASURE_ReqCipaStep(), 0);  // the application's boot in CIPA: the next shot
    pump();
    capture_statuses() = {1, 2};
    for (uint16_t code : {uint16_t(0x8008), uint16_t(0x8008)}) {
        ASSERT_EQ(notify_measure(code), 0);  // the first focus, then focused: the shot
        pump();
    }
    const size_t shot = evnt_.size();
    ASSERT_EQ(notify_measure(0x8001), 0);  // the capture's end: the next wait
    pump_for(0.5);
    EXPECT_EQ(Bkup_read(kCipaCounterItem), 1);
    uint32_t ms = 0;
    EXPECT_EQ(SYS_TIMER_GetRemain(held, &ms), SYS_TIMER_OK) << "the other owner's timer runs on";
    // The live view's review leaves no time to wait: the wait's own timer runs out at once and
    // the next shot's half press follows.
    std::vector<EvntBytes> after(evnt_.begin() + static_cast<long>(shot), evnt_.end());
    EXPECT_TRUE(std::any_of(after.begin(), after.end(), [](const EvntBytes& m) {
        return m[0] == 0x03 && m[1] == 0x0D && m[2] == 0x1E && m[3] == 0x80 && m[4] == 1;
    })) << "the next half press";
    if (started) SYS_TIMER_Stop(held);
}

}  // namespace
