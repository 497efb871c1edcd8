#include <gtest/gtest.h>

#include <atomic>

#include "platform/gps/gps.h"
#include "platform/sys/sys.h"

namespace {

std::atomic<uint32_t> g_event{0};
std::atomic<uint32_t> g_state{0};
void on_event(uint32_t event, uint32_t state) {
    g_event = event;
    g_state = state;
}

class Gps : public ::testing::Test {
protected:
    void SetUp() override {
        sys::set_time_mode(sys::TimeMode::Virtual);
        gps_host_reset();
        g_event = 0;
        g_state = 0;
    }
    sys::AttachThread attach_;
};

TEST_F(Gps, NothingToFinaliseWhileOffOrUnheard) {
    EXPECT_EQ(gps_finalize(nullptr), GPS_E_NOT_RUNNING);
    gps_host_power(true);
    EXPECT_EQ(gps_finalize(nullptr), GPS_E_NOT_RUNNING) << "no handler to report to";
    gps_set_event_handler(on_event);
    gps_host_power(false);
    EXPECT_EQ(gps_finalize(nullptr), GPS_E_NOT_RUNNING);
}

TEST_F(Gps, FixesComeFromTheMachineAndEndWithTheFinalisation) {
    GpsFix fix{};
    EXPECT_EQ(gps_get_fix(&fix), GPS_E_NO_FIX);
    EXPECT_EQ(gps_get_fix(nullptr), GPS_E_PARAM);
    gps_host_fix(GpsFix{515000000, -1270000, 3500, 1600000000, 9});
    ASSERT_EQ(gps_get_fix(&fix), GPS_OK);
    EXPECT_EQ(fix.latitude_e7, 515000000);
    EXPECT_EQ(fix.longitude_e7, -1270000);
    EXPECT_EQ(fix.satellites, 9);
    gps_set_event_handler(on_event);
    ASSERT_EQ(gps_finalize(nullptr), GPS_OK);
    EXPECT_EQ(gps_finalize(nullptr), GPS_E_BUSY);
    sys::sleep_ns(GPS_FINALIZE_NS / 2);
    EXPECT_EQ(g_state.load(), 0u);
    sys::sleep_ns(GPS_FINALIZE_NS);
    EXPECT_EQ(g_event.load(), GPS_EVENT_STATE);
    EXPECT_EQ(g_state.load(), GPS_STATE_FINALIZED);
    EXPECT_FALSE(gps_running());
    EXPECT_EQ(gps_get_fix(&fix), GPS_E_NO_FIX);
}

}  // namespace
