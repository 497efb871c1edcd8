// The companion's clock across power cycles: the time the camera sets (EXTIF_CMD_ID_SET_TIME)
// and the scenario's `clock` are kept in the root, and the companion's next start runs the
// clock on from there, on virtual time and on the host's clock; a kept file that holds no
// offset leaves the clock at its base.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "sim/companion/answers.h"
#include "sim/companion/tests/companion_fixture.h"
#include "sim/scenario/scenario.h"

namespace companion_test {
namespace {

constexpr int64_t kSecond = 1000 * kMs;

int64_t utc_ns(int year, int month, int day, int hour, int minute, int second) {
    int64_t ns = 0;
    EXPECT_TRUE(sim::companion_utc_ns(year, month, day, hour, minute, second, &ns));
    return ns;
}

// The clock of a machine that has just been made: no offset set yet.
void forget_clock() { sys::set_realtime_ns(sys::realtime_ns() - sys::realtime_offset_ns()); }

std::string kept_path() { return sys::host_path("/sim/clock.txt"); }

class KeptClock : public CompanionMachine {
protected:
    void TearDown() override {
        CompanionMachine::TearDown();
        forget_clock();
    }
    // The companion off and on again, as a new run of camera_main makes it: the clock it
    // starts with is what the first key-scan map carries to the camera.
    void power_cycle() {
        companion_->stop();
        forget_clock();
        companion_->start();
    }
    static std::vector<uint8_t> map_clock() {
        const uint8_t* map = area(CNF_SIC);
        return std::vector<uint8_t>(map + 16, map + 22);
    }
};

TEST_F(KeptClock, TheTimeTheCameraSetsIsWhereTheNextStartsClockRunsFrom) {
    const ExtifRoute* route = sim::answers::find_application_command(EXTIF_CMD_ID_SET_TIME, EXTIF_KIND_REQ);
    ASSERT_NE(route, nullptr);
    int fd = port(route->message_id);
    send(fd, route->code, {26, 12, 15, 10, 0, 0});
    ASSERT_TRUE(companion_->wait_received(EXTIF_CMD_ID_SET_TIME, 500 * kMs));
    settle();
    ASSERT_TRUE(std::filesystem::exists(kept_path()));
    power_cycle();
    EXPECT_EQ(map_clock(), (std::vector<uint8_t>{26, 12, 15, 10, 0, 0}));
    const int64_t now = sys::realtime_ns();
    EXPECT_GE(now, utc_ns(2026, 12, 15, 10, 0, 0));
    EXPECT_LT(now, utc_ns(2026, 12, 15, 10, 0, 1));
}

TEST_F(KeptClock, TheScenariosClockIsKeptTooAndADateThatIsNoneIsNot) {
    ASSERT_TRUE(sim::scenario_run_text("clock 2030-06-01 08:30:00\n").message.empty());
    // Day 31 of June: the camera never sends it; the kept clock stays the one before.
    const ExtifRoute* route = sim::answers::find_application_command(EXTIF_CMD_ID_SET_TIME, EXTIF_KIND_REQ);
    ASSERT_NE(route, nullptr);
    send(port(route->message_id), route->code, {30, 6, 31, 0, 0, 0});
    ASSERT_TRUE(companion_->wait_received(EXTIF_CMD_ID_SET_TIME, 500 * kMs));
    settle();
    power_cycle();
    EXPECT_EQ(map_clock(), (std::vector<uint8_t>{30, 6, 1, 8, 30, 0}));
}

TEST_F(KeptClock, AKeptFileThatHoldsNoOffsetLeavesTheClockAtItsBase) {
    for (const char* text : {"", "soon\n", "12 34\n"}) {
        SCOPED_TRACE(text);
        std::ofstream(kept_path()) << text;
        power_cycle();
        EXPECT_EQ(sys::realtime_offset_ns(), 0);
    }
}

// On the host's clock the clock runs on while the camera is off: a day ahead when it was kept
// is a day ahead at the next start, whenever that is.
TEST(KeptClockOnRealTime, TheKeptClockRunsOnWithTheHostsClock) {
    testkit::fresh_machine("kept-clock-real");
    sys::set_time_mode(sys::TimeMode::Real);
    const int64_t ahead = 24 * 3600 * kSecond;
    sim::companion_keep_clock(sys::realtime_ns() + ahead);
    sys::sleep_ns(20 * kMs);  // the camera off
    forget_clock();
    sim::companion_restore_clock();
    const int64_t offset = sys::realtime_offset_ns();
    EXPECT_GE(offset, ahead - kSecond);
    EXPECT_LE(offset, ahead + kSecond);
    forget_clock();
    sys::set_time_mode(sys::TimeMode::Virtual);
}

}  // namespace
}  // namespace companion_test
