/*
 * Drives the gps verb's handler directly, without a scenario, and reads the outcome back through
 * the receiver's own interface or from the returned reason.
 */
#include <gtest/gtest.h>

#include "platform/gps/gps.h"
#include "sim/gps/gps_feed.h"

namespace {

TEST(GpsFeed, FixesAndPower) {
    // The receiver's state is shared by the process, so the case starts from a known one.
    gps_host_reset();
    EXPECT_EQ(sim::gps_verb({"fix", "35.6586", "139.7454", "40"}), "");
    GpsFix fix{};
    ASSERT_EQ(gps_get_fix(&fix), GPS_OK);
    EXPECT_EQ(fix.latitude_e7, 356586000);
    EXPECT_EQ(fix.longitude_e7, 1397454000);
    EXPECT_EQ(fix.altitude_cm, 4000);
    EXPECT_TRUE(gps_running());
    // South and west are negative, and the altitude may be left out.
    EXPECT_EQ(sim::gps_verb({"fix", "-33.86", "-151.2"}), "");
    ASSERT_EQ(gps_get_fix(&fix), GPS_OK);
    EXPECT_EQ(fix.latitude_e7, -338600000);
    EXPECT_EQ(sim::gps_verb({"off"}), "");
    EXPECT_FALSE(gps_running());
    EXPECT_EQ(gps_get_fix(&fix), GPS_E_NO_FIX);
}

TEST(GpsFeed, BadLinesSayWhy) {
    EXPECT_EQ(sim::gps_verb({}), "gps takes fix LATITUDE LONGITUDE [ALTITUDE] or off");
    EXPECT_EQ(sim::gps_verb({"fix", "91", "0"}), "latitude 91 is not a number from -90 to 90");
    EXPECT_EQ(sim::gps_verb({"fix", "10", "east"}), "longitude east is not a number from -180 to 180");
    // "nan" parses as a number and must still be refused.
    EXPECT_EQ(sim::gps_verb({"fix", "10", "nan"}), "longitude nan is not a number from -180 to 180");
    EXPECT_EQ(sim::gps_verb({"fix", "10", "10", "1e9"}), "altitude 1e9 is not metres");
}

}  // namespace
