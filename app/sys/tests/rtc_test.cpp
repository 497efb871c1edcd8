/*
 * Checks the clock service on virtual time: setting and reading dates, zone and summer time
 * offsets, the companion's clock, the task that winds the clock back at the last date, and the
 * microsecond counter. The clock itself holds UTC; local time is worked out from the zone settings
 * when a date is set or read. A clock mode, 0 for set and 1 for unset, decides whether reading
 * shows the clock or the base date. The Clock fixture builds the machine, opens the companion's
 * port on a double and leaves mode 0 with an empty mailbox; Counter adds the timer mapping.
 */
#include <gtest/gtest.h>

#include <sys/time.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>

#include "app/core/cmn.h"
#include "app/extif/extif.h"
#include "app/extif/extif_ipcm.h"
#include "app/extif/tests/ipcm_double.h"
#include "app/stg/stg.h"
#include "app/sys/sys_rtc.h"
#include "app/sys/sys_send.h"
#include "app/sys/sys_upcalls.h"
#include "platform/bkup/bkup.h"
#include "platform/posix/posix.h"
#include "platform/posix/sched_clock.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"
#include "sim/timer/timer.h"

namespace {

constexpr int64_t kSec = sys::kNsPerSec;

// Gives the expected values independently of the code under test. tm counts years from 1900 and
// months from 0, and timegm reads the fields as UTC whatever the host's zone.
int64_t utc(int year, int month, int day, int hour, int minute, int second) {
    tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return static_cast<int64_t>(timegm(&t));
}

void set_clock(int64_t seconds) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(seconds);
    ASSERT_EQ(posix::settimeofday(&tv), 0);
}

int64_t clock_now() {
    timeval tv{};
    posix::gettimeofday(&tv);
    return tv.tv_sec;
}

// The year is written in full for SYS_RTC_SetDateTime but as years since 2000 for
// SYS_RTC_SetSysTime: 15 there means 2015.
SysRtcDateTime date(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute, uint8_t second,
                    uint8_t state = 0) {
    return SysRtcDateTime{year, month, day, hour, minute, second, state};
}

// Puts the whole record in one string, so one comparison covers every field. The figure after the
// slash is set_state, which holds the clock mode after a successful read.
std::string text(const SysRtcDateTime& r) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u/%u", r.year, r.month, r.day, r.hour, r.minute,
                  r.second, r.set_state);
    return buf;
}

// Summer time value 16 adds an hour; the other values used here, 0 and 17, add nothing.
void set_zone(uint8_t code, uint8_t summer) {
    ASSERT_EQ(STG_SetValue(0, STG_PARAM_ID_TIMEZONE, code), STG_OK);
    ASSERT_EQ(STG_SetValue(0, STG_PARAM_ID_SUMMERTIME, summer), STG_OK);
}

// Messages waiting on the clock task's mailbox, taken off it.
int drain_kicks() {
    int count = 0;
    // A kick is eight bytes long and the timeout is zero, so the loop ends at the first receive
    // that finds no such message.
    uint8_t buffer[8];
    while (CMN_RcvMbfTmo(17, buffer, 0) == 8) ++count;
    return count;
}

// Each test gets a fresh machine, so clock, settings and backup store do not carry over from the
// test before.
class Clock : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("rtc");
        CMN_Setconf_Param();
        CMN_SchedClockOpen();
        ASSERT_EQ(Bkup_init(), 0);
        ASSERT_EQ(Bkup_start(), 0);
        // The companion hears of every setting: its ports are open.
        ipcm_Close();
        // The double goes in while the port is closed, so that the open below connects to it.
        ipcm_test::IpcmDouble::install();
        ASSERT_EQ(ipcm_Open(), 0);
        // What the program start hands the clock: the companion's requests and the zone settings.
        EXTIF_InstallServiceRequests();
        SYS_SetSettingSource(STG_GetValue);
        set_zone(1, 0);  // UTC, no summer time
        // A known clock mode: set and running.
        SysRtcDateTime companion = date(15, 6, 1, 0, 0, 0);
        ASSERT_EQ(SYS_RTC_SetSysTime(&companion, SYS_RTC_MODE_SET), 0);
        // Takes off any kick the setting above left, so that a test counting kicks sees only its
        // own.
        drain_kicks();
    }
    sys::AttachThread attach_;
};

// Codes go in half-hour steps: from 1 to 25 the offset is (code - 1) * 1800, so 17 gives 28800;
// from 128 to 150 it is (127 - code) * 1800, so 150 gives -41400. The codes just outside both
// ranges return 1 and leave the offset at 0.
TEST_F(Clock, TimeZoneTable) {
    struct Case {
        uint8_t code;
        int32_t result;
        int32_t offset;
    } cases[] = {
        {1, 0, 0},         {2, 0, 1800},        {17, 0, 28800},      {25, 0, 43200},   {128, 0, -1800},
        {150, 0, -41400},  {0, 1, 0},           {26, 1, 0},          {127, 1, 0},      {151, 1, 0},
        {255, 1, 0},
    };
    for (const Case& c : cases) {
        int32_t offset = 0;
        EXPECT_EQ(SYS_RTC_GetZoneOffset(c.code, &offset), c.result) << int(c.code);
        EXPECT_EQ(offset, c.offset) << int(c.code);
    }
}

TEST_F(Clock, LocalOffsetIsZonePlusSummerTime) {
    struct Case {
        uint8_t zone;
        uint8_t summer;
        int32_t offset;
    } cases[] = {
        {17, 16, 32400}, {17, 17, 28800}, {17, 0, 28800}, {1, 16, 3600},
        {140, 16, -19800}, {200, 16, 3600}, {200, 0, 0},  // an unknown zone counts as 0
    };
    for (const Case& c : cases) {
        set_zone(c.zone, c.summer);
        EXPECT_EQ(SYS_RTC_GetLocalOffset(), c.offset) << int(c.zone) << "/" << int(c.summer);
    }
}

TEST_F(Clock, InvalidDatesAreRefusedAndChangeNothing) {
    // Each record breaks one field by the smallest step past its limit, while its other fields are
    // valid.
    const SysRtcDateTime refused[] = {
        date(2008, 6, 1, 12, 0, 0), date(2038, 1, 1, 0, 0, 0), date(2015, 13, 1, 0, 0, 0),
        date(2015, 0, 1, 0, 0, 0),  date(2015, 6, 0, 0, 0, 0),  date(2015, 6, 32, 0, 0, 0),
        date(2015, 6, 1, 24, 0, 0), date(2015, 6, 1, 0, 60, 0), date(2015, 6, 1, 0, 0, 61),
    };
    // A date unlike any in the table, so that a refused record which still reached the clock would
    // show.
    set_clock(utc(2020, 2, 2, 2, 2, 2));
    for (const SysRtcDateTime& r : refused) {
        EXPECT_EQ(SYS_RTC_SetDateTime(&r), 1) << text(r);
        EXPECT_EQ(clock_now(), utc(2020, 2, 2, 2, 2, 2)) << text(r);
    }
    EXPECT_EQ(SYS_RTC_SetDateTime(nullptr), 1);
    EXPECT_EQ(SYS_RTC_GetMode(), SYS_RTC_MODE_SET);

    // Second 60 is accepted (a leap second reads as the next minute).
    SysRtcDateTime leap = date(2015, 6, 30, 23, 59, 60);
    EXPECT_EQ(SYS_RTC_SetDateTime(&leap), 0);
    EXPECT_EQ(clock_now(), utc(2015, 7, 1, 0, 0, 0));
}

TEST_F(Clock, ASettingTheCompanionCannotHearSetsTheClockButFails) {
    set_clock(utc(2020, 2, 2, 2, 2, 2));
    ipcm_Close();
    SysRtcDateTime noon = date(2015, 6, 1, 12, 0, 0);
    // The result 255 does not mean that nothing happened: the clock has already moved to noon when
    // the companion cannot be reached.
    EXPECT_EQ(SYS_RTC_SetDateTime(&noon), 255);
    EXPECT_EQ(clock_now(), utc(2015, 6, 1, 12, 0, 0));
    ASSERT_EQ(ipcm_Open(), 0);
    EXPECT_EQ(SYS_RTC_SetDateTime(&noon), 0);
}

// The clock is the system services' own; the companion's clock and the zone setting come from
// the modules above through what the start installed.
TEST_F(Clock, WithoutTheInstalledRequestsTheClockIsSetHereTheSettingFailsAndTheZoneIsUtc) {
    // Reading 32400 first proves that the settings source is in use before it is taken away.
    set_zone(17, 16);
    ASSERT_EQ(SYS_RTC_GetLocalOffset(), 32400);
    SYS_SetSettingSource(nullptr);
    EXPECT_EQ(SYS_RTC_GetLocalOffset(), 0) << "no settings store: no zone, no summer time";
    uint8_t zone = 99;
    EXPECT_NE(SYS_GetSetting(STG_PARAM_ID_TIMEZONE, &zone), STG_OK);
    EXPECT_EQ(zone, 99) << "the value stays as it was";
    SYS_SetSettingSource(STG_GetValue);

    set_clock(utc(2020, 2, 2, 2, 2, 2));
    // Empty operations have the same outcome as a closed port: 255, with the clock set.
    SYS_SetCompanionOps(SysCompanionOps{});
    // With zone 1 local noon is also UTC noon, so the clock can be compared directly.
    set_zone(1, 0);
    SysRtcDateTime noon = date(2015, 6, 1, 12, 0, 0);
    EXPECT_EQ(SYS_RTC_SetDateTime(&noon), 255) << "the companion cannot be told";
    EXPECT_EQ(clock_now(), utc(2015, 6, 1, 12, 0, 0));
    EXTIF_InstallServiceRequests();
    EXPECT_EQ(SYS_RTC_SetDateTime(&noon), 0);
}

TEST_F(Clock, SettingLocalTimeSetsUtcByZoneAndSummerTime) {
    set_zone(17, 16);  // +8 h and summer time: +9 h
    SysRtcDateTime noon = date(2015, 6, 1, 12, 0, 0);
    ASSERT_EQ(SYS_RTC_SetDateTime(&noon), 0);
    // 12:00 local less nine hours is 03:00 UTC.
    EXPECT_EQ(clock_now(), utc(2015, 6, 1, 3, 0, 0));

    SysRtcDateTime now{};
    ASSERT_EQ(SYS_RTC_GetDateTime(&now), 0);
    EXPECT_EQ(text(now), "2015-06-01 12:00:00/0");

    // 61 seconds carry into the minute field as well as the seconds.
    sys::sleep_ns(61 * kSec);
    ASSERT_EQ(SYS_RTC_GetDateTime(&now), 0);
    EXPECT_EQ(text(now), "2015-06-01 12:01:01/0");

    // The zone is applied when the date is read, not stored in the clock.
    set_zone(1, 0);
    ASSERT_EQ(SYS_RTC_GetDateTime(&now), 0);
    EXPECT_EQ(text(now), "2015-06-01 03:01:01/0");
}

TEST_F(Clock, TheFirstSettingKicksTheClockTaskAndSetsModeZero) {
    // The call returns 0 although year 2040 is refused; the refusal is seen in the mode, not in
    // the result.
    SysRtcDateTime companion = date(40, 1, 1, 0, 0, 0);  // not a valid clock: mode 1
    ASSERT_EQ(SYS_RTC_SetSysTime(&companion, SYS_RTC_MODE_SET), 0);
    ASSERT_EQ(SYS_RTC_GetMode(), SYS_RTC_MODE_UNSET);

    SysRtcDateTime d = date(2016, 3, 4, 5, 6, 7);
    ASSERT_EQ(SYS_RTC_SetDateTime(&d), 0);
    EXPECT_EQ(SYS_RTC_GetMode(), SYS_RTC_MODE_SET);
    // The count covers both calls above, so the companion's setting that led to mode 1 sent no
    // kick of its own.
    EXPECT_EQ(drain_kicks(), 1);
    // Once the clock runs, setting it again does not kick.
    ASSERT_EQ(SYS_RTC_SetDateTime(&d), 0);
    EXPECT_EQ(drain_kicks(), 0);
}

TEST_F(Clock, ModeOneShowsTheBaseDateWhateverTheClockSays) {
    // The record is a valid date, but the mode passed with it is unset, so its date is not used.
    SysRtcDateTime companion = date(15, 6, 1, 10, 0, 0);
    ASSERT_EQ(SYS_RTC_SetSysTime(&companion, SYS_RTC_MODE_UNSET), 0);
    EXPECT_EQ(clock_now(), utc(2010, 1, 1, 0, 0, 0));  // mode 1 sets the clock to the base date
    // A zone of +9 hours that must not show: in mode 1 the base date is given as it stands,
    // without an offset.
    set_zone(17, 16);
    for (int64_t clock : {utc(2012, 1, 1, 0, 0, 0), utc(2030, 5, 5, 5, 5, 5)}) {
        set_clock(clock);
        sys::sleep_ns(5 * kSec);
        SysRtcDateTime now{};
        ASSERT_EQ(SYS_RTC_GetDateTime(&now), 0);
        EXPECT_EQ(text(now), "2010-01-01 00:00:00/1");
    }
}

// Reading wraps local time around the range, with the last second of 2037 and the first of 2010
// counted as the same instant. 2038-01-01 00:01:00 is 61 seconds past the last second and reads as
// the base date plus 61; one second before the base date reads as 23:59:58 on the last day.
TEST_F(Clock, LocalTimePastTheLastDateRollsOverToTheBaseDate) {
    set_zone(17, 16);
    struct Case {
        int64_t local;
        const char* shown;
    } cases[] = {
        {utc(2037, 12, 31, 23, 59, 59), "2037-12-31 23:59:59/0"},
        {utc(2038, 1, 1, 0, 0, 0), "2010-01-01 00:00:01/0"},
        {utc(2038, 1, 1, 0, 1, 0), "2010-01-01 00:01:01/0"},
        {utc(2010, 1, 1, 0, 0, 0), "2010-01-01 00:00:00/0"},
        {utc(2009, 12, 31, 23, 59, 59), "2037-12-31 23:59:58/0"},  // before the base date
    };
    for (const Case& c : cases) {
        // Takes off the nine hours that reading will add, so the local time is the one the case
        // names.
        set_clock(c.local - 32400);
        SysRtcDateTime now{};
        ASSERT_EQ(SYS_RTC_GetDateTime(&now), 0);
        EXPECT_EQ(text(now), c.shown);
    }
    EXPECT_EQ(SYS_RTC_GetDateTime(nullptr), 1);
}

TEST_F(Clock, CompanionClockSetsUtcAndTheMode) {
    struct Case {
        SysRtcDateTime record;
        uint8_t mode;
        uint8_t recorded;
    } cases[] = {
        {date(15, 6, 1, 10, 20, 30), SYS_RTC_MODE_SET, SYS_RTC_MODE_SET},
        {date(9, 1, 1, 0, 0, 0), SYS_RTC_MODE_SET, SYS_RTC_MODE_SET},
        {date(37, 12, 31, 23, 59, 60), SYS_RTC_MODE_SET, SYS_RTC_MODE_SET},
        {date(8, 6, 1, 0, 0, 0), SYS_RTC_MODE_SET, SYS_RTC_MODE_UNSET},
        {date(38, 6, 1, 0, 0, 0), SYS_RTC_MODE_SET, SYS_RTC_MODE_UNSET},
        {date(15, 13, 1, 0, 0, 0), SYS_RTC_MODE_SET, SYS_RTC_MODE_UNSET},
        {date(15, 6, 0, 0, 0, 0), SYS_RTC_MODE_SET, SYS_RTC_MODE_UNSET},
        {date(15, 6, 1, 24, 0, 0), SYS_RTC_MODE_SET, SYS_RTC_MODE_UNSET},
        {date(15, 6, 1, 10, 20, 30), 7, SYS_RTC_MODE_UNSET},  // not a clock mode
    };
    set_zone(17, 16);  // the companion's clock is UTC: no offset applies
    for (const Case& c : cases) {
        // The result is 0 for bad records too. A refused date or unknown mode is recorded as mode
        // 1, so a caller must look at the mode to learn of it.
        ASSERT_EQ(SYS_RTC_SetSysTime(&c.record, c.mode), 0) << text(c.record);
        EXPECT_EQ(SYS_RTC_GetMode(), c.recorded) << text(c.record);
    }
    // The last case left mode 1 and the base date in the clock, so a good record is sent again
    // before the clock is compared.
    SysRtcDateTime r = date(15, 6, 1, 10, 20, 30);
    ASSERT_EQ(SYS_RTC_SetSysTime(&r, SYS_RTC_MODE_SET), 0);
    EXPECT_EQ(clock_now(), utc(2015, 6, 1, 10, 20, 30));
    EXPECT_EQ(SYS_RTC_SetSysTime(nullptr, SYS_RTC_MODE_SET), 1);
}

TEST_F(Clock, AddingSecondsToARecord) {
    // The sum may leave the range the clock accepts, as 2009-12-31 does; only a result before 1970
    // is refused. In the last case 5 - 6 gives -1, and the record comes back whole, with its
    // set_state still 9.
    struct Case {
        SysRtcDateTime in;
        int32_t seconds;
        int32_t result;
        const char* out;
    } cases[] = {
        {date(2010, 1, 1, 0, 0, 0), 3600, 0, "2010-01-01 01:00:00/0"},
        {date(2012, 2, 28, 23, 0, 0), 7200, 0, "2012-02-29 01:00:00/0"},
        {date(2010, 1, 1, 0, 0, 0), -1, 0, "2009-12-31 23:59:59/0"},
        {date(1970, 1, 1, 0, 0, 5), -5, 0, "1970-01-01 00:00:00/0"},
        {date(1970, 1, 1, 0, 0, 5), -6, 255, "1970-01-01 00:00:05/9"},  // before 1970: unchanged
    };
    for (const Case& c : cases) {
        SysRtcDateTime r = c.in;
        r.set_state = 9;  // the current clock mode replaces it
        EXPECT_EQ(SYS_RTC_GetRtcAddXSec(&r, c.seconds), c.result) << text(c.in);
        EXPECT_EQ(text(r), c.out);
    }
    EXPECT_EQ(SYS_RTC_GetRtcAddXSec(nullptr, 1), 1);
}

TEST_F(Clock, BaseDateComesFromTheBackupStore) {
    SysRtcDateTime base{};
    ASSERT_EQ(SYS_RTC_GetInitialRtc(&base), 0);
    EXPECT_EQ(text(base), "2010-01-01 00:00:00/0");
    // The stored year counts from 2000, so 12 gives 2012; with month 3 and second 30 the base date
    // becomes 2012-03-01 00:00:30. The set_state of a base date is the current clock mode, hence
    // /0 before and /1 after.
    ASSERT_EQ(Bkup_write(0x1108A00, 12), 0);
    ASSERT_EQ(Bkup_write(0x1108B00, 3), 0);
    ASSERT_EQ(Bkup_write(0x1108F00, 30), 0);
    SysRtcDateTime companion = date(15, 6, 1, 0, 0, 0);
    ASSERT_EQ(SYS_RTC_SetSysTime(&companion, SYS_RTC_MODE_UNSET), 0);
    ASSERT_EQ(SYS_RTC_GetInitialRtc(&base), 0);
    EXPECT_EQ(text(base), "2012-03-01 00:00:30/1");
    SysRtcDateTime now{};
    ASSERT_EQ(SYS_RTC_GetDateTime(&now), 0);
    EXPECT_EQ(text(now), "2012-03-01 00:00:30/1");
    EXPECT_EQ(SYS_RTC_GetInitialRtc(nullptr), 1);
}

TEST_F(Clock, KickSendsEightZeroBytesToMailbox17) {
    ASSERT_EQ(SYS_RTC_Kick(), 0);
    uint8_t buffer[8];
    // Filled with 0xAA so that the zeros checked below must have come from the message.
    std::memset(buffer, 0xAA, sizeof buffer);
    ASSERT_EQ(CMN_RcvMbfTmo(17, buffer, 0), 8);
    for (uint8_t b : buffer) EXPECT_EQ(b, 0);
}

// ---- the clock task on virtual time ----------------------------------------------------------

void start_task(int32_t tid, void (*entry)()) {
    // Carries both values through the thread's single pointer argument. It is on the heap because
    // start_task returns while the new thread may not have read it yet.
    struct Start {
        int32_t tid;
        void (*entry)();
    };
    sys::ThreadHandle h;
    auto* start = new Start{tid, entry};
    ASSERT_EQ(sys::thread_create(&h, {}, [](void* p) -> void* {
        auto* s = static_cast<Start*>(p);
        // The task number must be set before the task's code runs, as that code runs under it.
        CMN_SetTid(sys::thread_self(), s->tid);
        void (*run)() = s->entry;
        // The new thread owns the block and frees it before run(), since a task's entry need not
        // return.
        delete s;
        run();
        return nullptr;
    }, start), 0);
}

TEST_F(Clock, TheClockTaskWindsBackAtTheLastDate) {
    start_task(9, tsk_sys_send);
    start_task(7, tsk_sys_rtc);
    sys::sleep_ns(kSec / 100);
    EXPECT_EQ(rtc_onceflag.load(), 1);
    auto marks = posix::sched_clock_marks();
    EXPECT_NE(std::find(marks.begin(), marks.end(), "tsk_sys_rtc"), marks.end());
    EXPECT_EQ(rtc_cond_waitflag.load(), 0);  // idle until the first kick

    set_zone(17, 16);
    // Year 2040 is refused and leaves mode 1. Without that the setting below would not kick the
    // task, which would stay idle.
    SysRtcDateTime companion = date(40, 1, 1, 0, 0, 0);
    ASSERT_EQ(SYS_RTC_SetSysTime(&companion, SYS_RTC_MODE_SET), 0);  // mode 1
    SysRtcDateTime late = date(2037, 12, 31, 23, 59, 57);
    ASSERT_EQ(SYS_RTC_SetDateTime(&late), 0);  // kicks the task

    sys::sleep_ns(1 * kSec);
    EXPECT_EQ(rtc_cond_waitflag.load(), 1);
    SysRtcDateTime now{};
    ASSERT_EQ(SYS_RTC_GetDateTime(&now), 0);
    EXPECT_EQ(text(now), "2037-12-31 23:59:58/0");

    sys::sleep_ns(2 * kSec);  // the deadline passes at 23:59:59
    ASSERT_EQ(SYS_RTC_GetDateTime(&now), 0);
    EXPECT_EQ(text(now), "2010-01-01 00:00:01/0");
    // The reading above cannot tell whether the task acted: a clock left running would stand at
    // 2038-01-01 00:00:00 local, which also reads as 2010-01-01 00:00:01. The raw clock shows that
    // it was really wound back.
    EXPECT_EQ(clock_now(), utc(2010, 1, 1, 0, 0, 1) - 32400);
    EXPECT_EQ(rtc_cond_waitflag.load(), 1);  // waiting again, for the next roll-over

    // A wake-up makes the task compute its deadline afresh; the date is not touched.
    SYS_RTC_WakeUp();
    sys::sleep_ns(kSec / 100);
    EXPECT_EQ(rtc_cond_waitflag.load(), 1);
    ASSERT_EQ(SYS_RTC_GetDateTime(&now), 0);
    EXPECT_EQ(text(now), "2010-01-01 00:00:01/0");

    // A new date near the end, then a wake-up: the new deadline holds.
    SysRtcDateTime again = date(2037, 12, 31, 23, 59, 50);
    ASSERT_EQ(SYS_RTC_SetDateTime(&again), 0);
    // In mode 0 the setting sends no kick, and the task still waits for a deadline some 28 years
    // off. The wake-up makes it work out the new one, nine seconds away.
    SYS_RTC_WakeUp();
    sys::sleep_ns(8 * kSec);
    ASSERT_EQ(SYS_RTC_GetDateTime(&now), 0);
    EXPECT_EQ(text(now), "2037-12-31 23:59:58/0");
    sys::sleep_ns(2 * kSec);
    ASSERT_EQ(SYS_RTC_GetDateTime(&now), 0);
    EXPECT_EQ(text(now), "2010-01-01 00:00:01/0");

    // A base date that cannot be set makes the wind-back fail: the task then waits for a
    // kick instead of spinning on a deadline in the past.
    ASSERT_EQ(Bkup_write(0x1108A00, 0), 0);  // year 2000
    ASSERT_EQ(SYS_RTC_SetDateTime(&again), 0);
    SYS_RTC_WakeUp();
    // The deadline passes after nine seconds; the tenth takes the clock to midnight. A wait flag
    // of 0 means that the task is back to waiting for a kick, not for a time.
    sys::sleep_ns(10 * kSec);
    EXPECT_EQ(rtc_cond_waitflag.load(), 0);
    EXPECT_EQ(clock_now(), utc(2038, 1, 1, 0, 0, 0) - 32400);  // not wound back
}

// ---- hardware timer counter ---------------------------------------------------------------------

class Counter : public Clock {
protected:
    void SetUp() override {
        Clock::SetUp();
        sys_tc_map();
    }
    static uint8_t* marks_area() {
        CmnCnfData area{};
        CMN_GetConfData(CNF_HOST_VARSEL_RAM, &area);
        // The marks lie 692 bytes into the area: 15 of them, four bytes each, so mark n starts at
        // 4 * n and the block is 60 bytes long.
        return area.logical + 512 + 180;
    }
    static uint32_t be32(const uint8_t* p) {
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }
};

TEST_F(Counter, IntervalsInMicroseconds) {
    uint32_t start = 0;
    ASSERT_EQ(sys_tc_get(&start), 0);
    // Each elapsed value counts from the one start reading, so the sleeps add up: 1500 + 998500 =
    // 1000000. Exact comparison works because virtual time advances only by the sleeps.
    struct Step {
        int64_t sleep_us;
        uint32_t elapsed;
    } steps[] = {{0, 0}, {1500, 1500}, {998500, 1000000}, {2000000, 3000000}};
    for (const Step& s : steps) {
        if (s.sleep_us > 0) sys::sleep_ns(s.sleep_us * 1000);
        EXPECT_EQ(sys_tc_elapsed(start), s.elapsed);
    }
    EXPECT_EQ(sys_tc_get(nullptr), -2);
}

TEST_F(Counter, AStoppedCounterReadsZero) {
    sys::sleep_ns(5000 * 1000);
    sim::timer_set_running(false);
    uint32_t value = 77;
    EXPECT_EQ(sys_tc_get(&value), -1);
    EXPECT_EQ(value, 0u);
    // The stopped counter counts as 0, so the unsigned difference wraps to 4294967196 instead of
    // going negative.
    EXPECT_EQ(sys_tc_elapsed(100), 0u - 100u);
    sim::timer_set_running(true);
    EXPECT_EQ(sys_tc_get(&value), 0);
    // No virtual time passed during the stop, so the count is again the 5000 microseconds slept at
    // the start.
    EXPECT_EQ(value, 5000u);
}

TEST_F(Counter, BootTimeMarksAreKeptOncePerClear) {
    // Filled with 0xEE so that the zeros below must have been written by the clear.
    std::memset(marks_area(), 0xEE, 60);
    sys_tc_boottime_clear();
    for (int i = 0; i < 60; ++i) ASSERT_EQ(marks_area()[i], 0) << i;

    // Sleeps 0x123456 microseconds, so the bytes of the count differ and a wrong byte order would
    // show.
    sys::sleep_ns(0x123456 * 1000LL);
    uint32_t expected = 0;
    ASSERT_EQ(sys_tc_get(&expected), 0);
    sys_tc_boottime_mark(3);
    EXPECT_EQ(sys_tc_debug_boottime[3], expected);
    const uint8_t* mark3 = marks_area() + 12;
    EXPECT_EQ(mark3[0], uint8_t(expected >> 24));  // most significant byte first
    EXPECT_EQ(be32(mark3), expected);

    sys::sleep_ns(kSec);
    sys_tc_boottime_mark(3);  // already set: the first value stays
    EXPECT_EQ(sys_tc_debug_boottime[3], expected);
    EXPECT_EQ(be32(mark3), expected);
    sys_tc_boottime_mark(14);
    // Mark 14 is the last one, at byte 56. It is taken one second after mark 3, so it is 1000000
    // higher.
    EXPECT_EQ(be32(marks_area() + 56), expected + 1000000u);

    sys_tc_boottime_mark(-1);  // out of range: nothing written
    sys_tc_boottime_mark(15);
    EXPECT_EQ(marks_area()[60], 0);

    sys_tc_boottime_clear();
    EXPECT_EQ(sys_tc_debug_boottime[3], 0u);
    EXPECT_EQ(be32(mark3), 0u);
    // The clear frees the mark to be taken again, now with the current count, one second later
    // than the first.
    sys_tc_boottime_mark(3);
    EXPECT_EQ(be32(mark3), expected + 1000000u);
}

}  // namespace
