/*
 * Tests the simulated receiver through its public functions: when finalisation is refused, how a
 * fix lives and ends, and how the fix is laid out in the 184-byte record. The receiver is shared
 * by the whole process, so the fixture resets it before each test. Events arrive through a handler
 * that stores them in two globals for the test to check.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "platform/gps/gps.h"
#include "platform/sys/sys.h"

namespace {

// Atomic because the finalisation's worker thread writes them while the test's thread reads.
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
        // Comes before the globals are cleared and also drops the handler, so a worker left from
        // an earlier test finds its generation outdated.
        gps_host_reset();
        g_event = 0;
        g_state = 0;
    }
    sys::AttachThread attach_;
};

TEST_F(Gps, NothingToFinaliseWhileOffOrUnheard) {
    // Neither power nor a handler yet; the two calls below each supply just one of them, and both
    // are needed.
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
    // At 100 ms of the 200 ms nothing may be reported yet; the next sleep brings the total to 300
    // ms, past the end.
    sys::sleep_ns(GPS_FINALIZE_NS / 2);
    EXPECT_EQ(g_state.load(), 0u);
    sys::sleep_ns(GPS_FINALIZE_NS);
    EXPECT_EQ(g_event.load(), GPS_EVENT_STATE);
    EXPECT_EQ(g_state.load(), GPS_STATE_FINALIZED);
    EXPECT_FALSE(gps_running());
    EXPECT_EQ(gps_get_fix(&fix), GPS_E_NO_FIX);
}

}  // namespace

namespace gps_test {
int32_t word(const uint8_t* r, int at) {
    int32_t v;
    // memcpy allows any offset whatever its alignment. The value is taken in the host's byte
    // order, so the checks expect a little-endian host.
    std::memcpy(&v, r + at, 4);
    return v;
}
uint16_t half(const uint8_t* r, int at) {
    uint16_t v;
    std::memcpy(&v, r + at, 2);
    return v;
}
}  // namespace gps_test

TEST_F(Gps, TheWholeRecordCarriesTheFixAndItsUtcDate) {
    using gps_test::half;
    using gps_test::word;
    uint8_t rec[GPS_RCV_ALL_SIZE];
    // Filled with a non-zero pattern so that the zeros checked below must have been written by the
    // call.
    std::memset(rec, 0xAA, sizeof rec);
    ASSERT_EQ(gps_get_rcv_all(rec), GPS_OK);
    EXPECT_EQ(word(rec, 0), 0) << "no fix: nothing valid";
    EXPECT_EQ(word(rec, 16), 0);
    EXPECT_EQ(gps_get_rcv_all(nullptr), GPS_E_PARAM);

    // 2026-12-16 13:05:09 UTC
    gps_host_fix(GpsFix{356255720, -1397000000, -123456, 1797426309, 5});
    ASSERT_EQ(gps_get_rcv_all(rec), GPS_OK);
    EXPECT_EQ(word(rec, 0), 1);
    EXPECT_EQ(word(rec, 8), 1);
    EXPECT_EQ(word(rec, 12), 1);
    EXPECT_EQ(word(rec, 16), 356255720);
    EXPECT_EQ(word(rec, 20), -1397000000);
    EXPECT_EQ(word(rec, 24), -123456);
    EXPECT_EQ(word(rec, 28), 1) << "five satellites: three-dimensional";
    EXPECT_EQ(half(rec, 174), 2026);
    EXPECT_EQ(rec[176], 12);
    EXPECT_EQ(rec[177], 16);
    EXPECT_EQ(rec[178], 13);
    EXPECT_EQ(rec[179], 5);
    EXPECT_EQ(half(rec, 180), 9000);

    // Two satellites and a zero time at once: the record stays valid with the position held, but
    // the status and utc_valid drop to 0. The buffer still holds the previous record, so stale
    // fields would show.
    gps_host_fix(GpsFix{1, 2, 3, 0, 2});
    ASSERT_EQ(gps_get_rcv_all(rec), GPS_OK);
    EXPECT_EQ(word(rec, 12), 0) << "two satellites: not measuring, the position held";
    EXPECT_EQ(word(rec, 4), 1);
    EXPECT_EQ(word(rec, 8), 0) << "no time";
    // Power off discards the fix, so the call still succeeds but delivers an all-zero record.
    gps_host_power(false);
    ASSERT_EQ(gps_get_rcv_all(rec), GPS_OK);
    EXPECT_EQ(word(rec, 0), 0);
}
