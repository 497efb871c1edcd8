// The movie time codes: the HMS display values and the running time record.
#include <gtest/gtest.h>

#include "mpr/core/feature/hms_mgr.h"
#include "mpr/core/remcap/hms_time_info.h"

namespace hms_test {

// The overflow flag goes into the same string as the four fields, so one comparison also fails
// when only the flag is wrong.
std::string hms_text(const HmsMgr::Hms& h) {
    char text[32];
    std::snprintf(text, sizeof(text), "%02u:%02u:%02u.%02u%s", h.hours, h.minutes, h.seconds, h.frames,
                  h.hourOverflow ? " over" : "");
    return text;
}

TEST(HmsTime, PositionsConvertAndCountWithinTheirLimits) {
    HmsMgr::Init();
    HmsMgr::SetPosition(0, 10, 0, 0);  // counting down
    HmsMgr::Update(0, 25);
    EXPECT_EQ(HmsMgr::accessPosition[0].position, 0);
    EXPECT_EQ(hms_text(HmsMgr::totalHMS[0]), "00:00:00.00");
    HmsMgr::SetPosition(1, 108000, 0, 1);
    EXPECT_EQ(hms_text(HmsMgr::totalHMS[1]), "01:00:00.00");
    // Mode 1 counts 25 frames a second: the last 26 frames are 1 second and 1 frame, and the 256
    // hours before them show as 00 with the overflow flag set.
    HmsMgr::SetPosition(1, 256 * 3600 * 25 + 26, 1, 1);
    EXPECT_EQ(hms_text(HmsMgr::totalHMS[1]), "00:00:01.01 over");
    HmsMgr::SetFrameDisplayMode(1);
    // 61 x 30 + 5 frames are 1 minute, 1 second and 5 frames; in this display mode each value
    // moves one field up, so the frames land in seconds.
    HmsMgr::SetPosition(1, 61 * 30 + 5, 0, 1);
    EXPECT_EQ(HmsMgr::totalHMS[1].hours, 1u) << "minutes one field up";
    EXPECT_EQ(HmsMgr::totalHMS[1].minutes, 1u);
    EXPECT_EQ(HmsMgr::totalHMS[1].seconds, 5u);
    HmsMgr::Init();
    EXPECT_EQ(HmsMgr::accessPosition[1].direction, 1u);
    EXPECT_EQ(HmsMgr::m_frameDisplayMode, 0u);
}

TEST(HmsTime, ChapterProgressStopsAtAHundred) {
    HmsMgr::Init();
    HmsMgr::SetStart(0, 300);
    HmsMgr::SetLength(0, 3000);
    // At 30 frames a second, (1800 - 300) / 30 = 50 seconds have passed out of 3000 / 30 = 100.
    HmsMgr::SetPosition(0, 1800, 0, 1);
    EXPECT_EQ(HmsMgr::chapter_time.length, 100u);
    EXPECT_EQ(HmsMgr::chapter_time.elapsed, 50u);
    EXPECT_EQ(HmsMgr::chapter_time.percent, 50u);
    // 6000 more frames run far past the chapter end at 300 + 3000 = 3300, so the percentage has to
    // be capped.
    HmsMgr::Update(0, 6000);
    EXPECT_EQ(HmsMgr::chapter_time.percent, 100u);
    HmsMgr::SetToEnd();
    EXPECT_EQ(HmsMgr::accessPosition[0].position, 3300);
    EXPECT_EQ(hms_text(HmsMgr::totalHMS[0]), "00:01:50.00");

    HmsMgr::SetStart(0, 0x7FFFFF00);  // an end beyond the last position
    HmsMgr::SetLength(0, 0x1000);
    // 0x7FFFFF00 + 0x1000 does not fit a signed 32-bit position; the result has to stop at
    // 0x7FFFFFFF and not wrap to a negative one.
    HmsMgr::SetToEnd();
    EXPECT_EQ(HmsMgr::accessPosition[0].position, 0x7FFFFFFF);
    EXPECT_EQ(HmsMgr::chapter_time.percent, 100u);
}

TEST(HmsTime, DeadMessageStamps) {
    HmsMgr::Init();
    UInt32 before = HmsMgr::State().count;
    EXPECT_EQ(HmsMgr::SetFlashDeadMessage(0x1234), 1);
    EXPECT_TRUE(HmsMgr::State().flag);
    EXPECT_EQ(HmsMgr::State().hour, 9u);
    EXPECT_EQ(HmsMgr::State().minute, 10u);
    EXPECT_EQ(HmsMgr::State().second, 0x34u);
    EXPECT_EQ(HmsMgr::State().count, before + 1);
    HmsMgr::SetDeadMessageStamp1();
    EXPECT_EQ(HmsMgr::State().hour, 7u);
    HmsMgr::Init();
    EXPECT_FALSE(HmsMgr::State().flag);
}

TEST(HmsTime, RunningTimesAndFrameRates) {
    HmsTimeInfo t;
    UInt64 times[2] = {};
    UInt64 length = 0;
    HmsTimeInfo::FrameRate rate{};
    t.Get(times, &length, &rate);
    EXPECT_EQ(times[0], ~UInt64{0});
    t.Set(100, 10, 5, 3003, 90000);
    // Add raises both times and the length by the same 90000 and replaces the frame rate: 100, 10
    // and 5 become 90100, 90010 and 90005.
    t.Add(90000, 3600, 90000);
    t.Get(times, &length, &rate);
    EXPECT_EQ(times[0], 90100u);
    EXPECT_EQ(times[1], 90010u);
    EXPECT_EQ(length, 90005u);
    EXPECT_EQ(rate.frameDuration, 3600u);
    // Kind 2 has no frame duration: the record gets all ones, while GetFrameDuration answers 0 for
    // the same kind.
    HmsTimeInfo::SetFrameRate(&rate, 2, false);
    EXPECT_EQ(rate.frameDuration, 0xFFFFFFFFu);
    EXPECT_EQ(rate.timeScale, 90000u);
    EXPECT_EQ(HmsTimeInfo::GetFrameDuration(2, false), 0u);
    EXPECT_EQ(HmsTimeInfo::GetFrameDuration(0, true), 3000u);
    EXPECT_EQ(HmsTimeInfo::GetFrameDuration(0, false), 3003u);
    EXPECT_EQ(HmsTimeInfo::GetFrameDuration(1, false), 3600u);
    t.Reset();
    t.Get(times, nullptr, nullptr);
    EXPECT_EQ(times[1], ~UInt64{0});
}

}  // namespace hms_test
