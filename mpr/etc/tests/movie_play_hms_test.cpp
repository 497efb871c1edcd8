// The time code of the picture on screen, as the player hears it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mpr/etc/movie_play_etc.h"
#include "mpr/etc/movie_play_hms_mgr.h"
#include "platform/sys/sys.h"

namespace movie_play_hms_test {

struct HmsHeard {
    static UInt32 Callback(UInt32, UInt32 event, void* data, UInt32 size, bool, void* owner) {
        auto* self = static_cast<HmsHeard*>(owner);
        if (event == MoviePlayEtc::MPETC_CB_CHANGE_HMS && size == sizeof(PlayHmsInfo)) {
            PlayHmsInfo info;
            std::memcpy(&info, data, sizeof info);
            self->totals.push_back(info.total);
            self->last = info;
        }
        return 0;
    }
    std::vector<UInt32> Take() {
        std::vector<UInt32> out;
        out.swap(totals);
        return out;
    }
    std::vector<UInt32> totals;
    PlayHmsInfo last{};
};

// A 29.97 unit of an entry that starts at 0 and lasts 900000 ticks.
VpiSyncInfo HmsUnit(UInt64 time, UInt16 startField, UInt16 endField, UInt32 position = 0) {
    VpiSyncInfo info{};
    info.state = 1;
    info.startField = startField;
    info.endField = endField;
    info.frameRateDenominator = 1001;
    info.frameRateNumerator = 30000;
    info.picturePeriod = 3003;
    info.entryLength = 900000;
    info.entryStart = 0;
    info.presentationTime = time;
    info.position = position;
    return info;
}

}  // namespace movie_play_hms_test

using namespace movie_play_hms_test;

TEST(MoviePlayTimeCode, TheWindowOfTheShownFieldsGivesTheReportsAndEqualReportsAreSentOnce) {
    sys::set_time_mode(sys::TimeMode::Virtual);
    sys::AttachThread attach;
    HmsHeard heard;
    MoviePlayEtc etc(26);
    ASSERT_EQ(etc.SetCallback(0, &HmsHeard::Callback, &heard), 0u);
    MoviePlayHmsMgr hms(&etc);
    hms.SetParam(4);
    hms.InitVpiSyncInfoTable(true);
    // The unit starts with its second field and shows three: B = P - D / 2, window [B, B + 2D - 1].
    VpiSyncInfo first = HmsUnit(90000, 2, 3);
    hms.SetVpiSyncInfo(&first);  // taken at once
    hms.Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_START_ACCEPTED);
    hms.Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_DISPLAYED);
    EXPECT_EQ(heard.Take(), (std::vector<UInt32>{(90000 - 1501) / 3003}));
    EXPECT_EQ(hms.GetLastReport().total, 90000u - 1501);
    EXPECT_EQ(heard.last.entryLength, 900000u / 3003);
    EXPECT_EQ(heard.last.rateNumerator, 30000u);
    hms.Notify(MoviePlayEtc::EVENT_FACTOR_TIME_OUT);  // the same time again: no report
    EXPECT_TRUE(heard.Take().empty());

    // The next unit, consumed: plain frames, reported at their presentation time.
    VpiSyncInfo second = HmsUnit(96006, 1, 2);
    hms.SetVpiSyncInfo(&second);
    hms.Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_VIDEO_PI_CONSUMED);
    EXPECT_EQ(heard.Take(), (std::vector<UInt32>{96006 / 3003}));

    // A consumption with nothing queued underflows; the next time-out catches up.
    hms.Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_VIDEO_PI_CONSUMED);
    EXPECT_TRUE(hms.IsUnderflow());
    VpiSyncInfo third = HmsUnit(99009, 1, 2);
    hms.SetVpiSyncInfo(&third);
    hms.Notify(MoviePlayEtc::EVENT_FACTOR_TIME_OUT);
    EXPECT_FALSE(hms.IsUnderflow());
    EXPECT_EQ(heard.Take(), (std::vector<UInt32>{99009 / 3003}));

    // The stream ends in the middle of the entry: the end of the last window, one picture on.
    hms.Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_STREAM_END);
    EXPECT_EQ(hms.GetLastReport().total, 99009u + 3002 + 3003);
    EXPECT_FALSE(hms.IsActive());
}

TEST(MoviePlayTimeCode, TheFirstUnitOfAnEntryReportsTheEntryStartAndItsLastTheEntryEnd) {
    sys::set_time_mode(sys::TimeMode::Virtual);
    sys::AttachThread attach;
    HmsHeard heard;
    MoviePlayEtc etc(26);
    ASSERT_EQ(etc.SetCallback(0, &HmsHeard::Callback, &heard), 0u);
    MoviePlayHmsMgr hms(&etc);
    hms.SetParam(2);
    hms.InitVpiSyncInfoTable(true);
    VpiSyncInfo only = HmsUnit(1500, 1, 2, 3);  // the only unit: first and last of its entry
    hms.SetVpiSyncInfo(&only);
    hms.Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_START_ACCEPTED);
    hms.Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_DISPLAYED);
    EXPECT_EQ(hms.GetLastReport().total, 0u);  // the entry start, not the unit's time
    EXPECT_EQ(heard.Take().size(), 1u);
    hms.Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_STREAM_END);
    EXPECT_EQ(hms.GetLastReport().total, 900000u);
    EXPECT_EQ(heard.last.total, 900000u / 3003);

    // A fresh start forgets the last report: the same time is reported again.
    hms.InitVpiSyncInfoTable(true);
    hms.SetVpiSyncInfo(&only);
    hms.Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_START_ACCEPTED);
    hms.Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_DISPLAYED);
    EXPECT_EQ(heard.Take().size(), 2u);
}
