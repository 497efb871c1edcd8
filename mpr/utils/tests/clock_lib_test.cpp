// The clock library's calendar arithmetic, its time zone, and the log time of the
// simulated field counter.
#include <gtest/gtest.h>

#include <sys/time.h>

#include "mpr/utils/clock_lib.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"

namespace clock_lib_test {

struct UtcCase {
    ClockLib::DateTime local;
    UInt8 dst;
    ClockLib::UtcTime utc;
};

TEST(ClockCalendar, LocalTimesConvertToUtc) {
    const UtcCase cases[] = {
        {{540, 2010, 1, 1, 5, 0, 0}, 0, {2009, 12, 31, 20, 0, 0}},
        {{-300, 2012, 2, 28, 23, 30, 0}, 1, {2012, 2, 29, 3, 30, 0}},
        {{-300, 2100, 2, 28, 23, 30, 0}, 1, {2100, 3, 1, 3, 30, 0}},
        {{-300, 2000, 2, 28, 23, 30, 0}, 1, {2000, 2, 29, 3, 30, 0}},
        {{330, 2011, 3, 1, 0, 15, 9}, 0, {2011, 2, 28, 18, 45, 9}},
        {{0, 2011, 12, 31, 23, 59, 59}, 0, {2011, 12, 31, 23, 59, 59}},
        {{-60, 2011, 12, 31, 23, 0, 0}, 0, {2012, 1, 1, 0, 0, 0}},
    };
    for (const UtcCase& c : cases) {
        ClockLib::UtcTime out{};
        ASSERT_EQ(ClockLib::LocalToUtc(c.local, c.dst, &out), 0);
        EXPECT_EQ(out.year, c.utc.year) << c.local.year << "-" << +c.local.month << "-" << +c.local.day;
        EXPECT_EQ(out.month, c.utc.month) << c.local.year;
        EXPECT_EQ(out.day, c.utc.day) << c.local.year;
        EXPECT_EQ(out.hour, c.utc.hour) << c.local.year;
        EXPECT_EQ(out.minute, c.utc.minute) << c.local.year;
        EXPECT_EQ(out.second, c.utc.second) << c.local.year;
    }
}

TEST(ClockCalendar, AddDaysStepsAcrossMonthsAndRefusesLargeCounts) {
    UInt16 year = 2000;
    UInt8 month = 3, day = 1;
    EXPECT_EQ(ClockLib::AddDays(&year, &month, &day, -1), 1);
    EXPECT_EQ(year, 2000);
    EXPECT_EQ(month, 2);
    EXPECT_EQ(day, 29);
    EXPECT_EQ(ClockLib::AddDays(&year, &month, &day, 366), 1);  // 2000-02-29 + 366
    EXPECT_EQ(year, 2001);
    EXPECT_EQ(month, 3);
    EXPECT_EQ(day, 1);
    EXPECT_EQ(ClockLib::AddDays(&year, &month, &day, -30001), 0);
    EXPECT_EQ(ClockLib::AddDays(&year, &month, &day, 30001), 0);
    EXPECT_EQ(year, 2001);
    EXPECT_EQ(month, 3);
    EXPECT_EQ(day, 1);
}

TEST(ClockCalendar, TimeZoneOffsetsOfADayOrMoreAreRefused) {
    ASSERT_EQ(ClockLib::SetTimezone(-300, 1), 0);
    EXPECT_EQ(ClockLib::SetTimezone(1440, 0), 1);
    EXPECT_EQ(ClockLib::SetTimeZone(static_cast<UInt32>(-1440), false), 1);
    Int16 offset = 0;
    UInt8 dst = 0;
    ClockLib::GetTimezone(&offset, &dst);
    EXPECT_EQ(offset, -300);
    EXPECT_EQ(dst, 1);
    EXPECT_EQ(ClockLib::GetTimeDifference(), static_cast<UInt32>(-300));
    EXPECT_EQ(ClockLib::SetTimeZone(540, false), 0);
    EXPECT_EQ(ClockLib::GetTimeDifference(), 540u);
    EXPECT_FALSE(ClockLib::GetSummerTime());
}

TEST(ClockLogTime, FollowsTheFieldCounter) {
    testkit::fresh_machine("clock-log");
    sys::AttachThread attached;
    ASSERT_EQ(ClockLib::OpenLogTime(0), 1);
    UInt32 start = 0, later = 0;
    ClockLib::GetLogTime(&start);
    sys::sleep_ns(2 * sys::kNsPerSec);
    ClockLib::GetLogTime(&later);
    EXPECT_NEAR(static_cast<double>(later - start), 2000.0, 20.0);
    UInt32 seconds = 0, micro = 0;
    ClockLib::GetLogTimeSec(&seconds, &micro);
    EXPECT_EQ(seconds, later / 1000);
    UInt32 h = 0, m = 0, s = 0, ms = 0;
    ClockLib::GetLogTimeHms(&h, &m, &s, &ms);
    EXPECT_EQ(h * 3600000 + m * 60000 + s * 1000 + ms >= later, true);
    ClockLib::LogTimeInfo info{};
    ClockLib::GetLogTimeInfo(&info);
    EXPECT_EQ(info.frequency, 180000u);
}

// The system clock keeps UTC; dates for the media and log stamps are the camera's local
// time, whatever zone the host runs in.
TEST(ClockLogTime, DatesAreTheCamerasLocalTime) {
    testkit::fresh_machine("clock-local");
    sys::AttachThread attached;
    struct Case {
        Int16 zone;
        UInt8 dst;
        ClockLib::DateTime local;
    };
    const Case cases[] = {
        {540, 0, {540, 2010, 1, 1, 9, 30, 0}},
        {-300, 1, {-300, 2009, 12, 31, 20, 30, 0}},
        {330, 0, {330, 2010, 1, 1, 6, 0, 0}},
        {0, 1, {0, 2010, 1, 1, 1, 30, 0}},
    };
    for (const Case& c : cases) {
        const timeval utc{1262305800, 250000};  // 2010-01-01 00:30:00.25 UTC
        ASSERT_EQ(posix::settimeofday(&utc), 0);
        ASSERT_EQ(ClockLib::SetTimezone(c.zone, c.dst), 0);
        ClockLib::DateTime now{};
        ASSERT_EQ(ClockLib::GetDateTime(&now), 0);
        EXPECT_EQ(now.timezone, c.zone);
        EXPECT_EQ(now.year, c.local.year) << c.zone;
        EXPECT_EQ(now.month, c.local.month) << c.zone;
        EXPECT_EQ(now.day, c.local.day) << c.zone;
        EXPECT_EQ(now.hour, c.local.hour) << c.zone;
        EXPECT_EQ(now.minute, c.local.minute) << c.zone;
        EXPECT_EQ(now.second, c.local.second) << c.zone;
        UInt32 hour = 0, minute = 0, second = 0, ms = 0;
        ASSERT_EQ(ClockLib::GetTimeOfDay(&hour, &minute, &second, &ms), 0);
        EXPECT_EQ(hour, c.local.hour) << c.zone;
        EXPECT_EQ(minute, c.local.minute) << c.zone;
        EXPECT_EQ(ms / 100, 2u) << c.zone;
        // And back: the record converts to the UTC the clock holds.
        ClockLib::UtcTime back{};
        ClockLib::LocalToUtc(now, c.dst, &back);
        EXPECT_EQ(back.year, 2010) << c.zone;
        EXPECT_EQ(back.day, 1) << c.zone;
        EXPECT_EQ(back.hour, 0) << c.zone;
        EXPECT_EQ(back.minute, 30) << c.zone;
    }
    ClockLib::SetTimezone(0, 0);
}

}  // namespace clock_lib_test
