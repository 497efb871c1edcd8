/*
 * Checks the timer page through physical reads and writes. Before each case the fixture starts a
 * fresh machine and installs the timer, which sets the count to 0 and running. The exact counts
 * expected here hold only while the sleeps alone move the machine's clock.
 */
#include <gtest/gtest.h>

#include "platform/hw/hw.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"
#include "sim/timer/timer.h"

namespace {

uint32_t counter() { return hw::phys_rd32(sim::kTimerPagePhys + sim::kTimerCh3Counter); }

class TimerPage : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("timer-page");
        sim::timer_install();
    }
    sys::AttachThread attach_;
};

TEST_F(TimerPage, CountsMicrosecondsOfMachineTimeWhileRunning) {
    EXPECT_NE(hw::phys_rd32(sim::kTimerPagePhys + sim::kTimerControl) & sim::kTimerControlRun, 0u);
    uint32_t start = counter();
    sys::sleep_ns(2500 * 1000);  // 2.5 ms
    EXPECT_EQ(counter() - start, 2500u);
}

TEST_F(TimerPage, AStoppedCounterKeepsItsCountAndResumesFromIt) {
    sys::sleep_ns(1000 * 1000);
    sim::timer_set_running(false);
    uint32_t frozen = counter();
    EXPECT_EQ(hw::phys_rd32(sim::kTimerPagePhys + sim::kTimerControl) & sim::kTimerControlRun, 0u);
    sys::sleep_ns(5000 * 1000);
    EXPECT_EQ(counter(), frozen);
    sim::timer_set_running(true);
    sys::sleep_ns(300 * 1000);
    // The 5 ms slept while stopped must not show: only the 300 microseconds after the restart are
    // added.
    EXPECT_EQ(counter(), frozen + 300u);
}

TEST_F(TimerPage, TheCountCanBeLoadedAndWrapsAt32Bits) {
    hw::phys_wr32(sim::kTimerPagePhys + sim::kTimerCh3Counter, 0xFFFFFFF0u);
    // 32 counts on from 0xFFFFFFF0 make 0x100000010, of which the low 32 bits, 0x10, remain.
    sys::sleep_ns(32 * 1000);
    EXPECT_EQ(counter(), 0x10u);
}

TEST_F(TimerPage, OtherWordsOfThePageHoldWhatIsWritten) {
    hw::phys_wr32(sim::kTimerPagePhys + 0x40, 0x1234u);
    EXPECT_EQ(hw::phys_rd32(sim::kTimerPagePhys + 0x40), 0x1234u);
    EXPECT_EQ(hw::phys_rd32(sim::kTimerPagePhys + 0x124), 0u);
}

}  // namespace
