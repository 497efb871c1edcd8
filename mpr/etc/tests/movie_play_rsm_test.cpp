// The playback resume point: what is stored while pictures are on screen and after.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mpr/etc/movie_play_etc.h"
#include "mpr/etc/movie_play_rsm_mgr.h"
#include "platform/sys/sys.h"

namespace movie_play_rsm_test {

RsmInfo Record(UInt8 mark) {
    RsmInfo info{};
    info.bytes[0] = 15;  // MP4
    for (UInt32 i = 4; i < 48; ++i) info.bytes[i] = static_cast<UInt8>(mark + i);
    return info;
}

// The units handed to the decoder, each pointing at its own resume record.
struct Units {
    std::vector<RsmInfo> records;
    VpiSyncInfo Unit(UInt32 n, UInt32 state = 1, UInt16 startField = 1) {
        VpiSyncInfo info{};
        info.state = state;
        info.startField = startField;
        info.resume = &records[n];
        return info;
    }
};

UInt8 StoredMark(MoviePlayRsmMgr& rsm) {
    RsmInfo out{};
    rsm.Get(&out);
    return static_cast<UInt8>(out.bytes[4] - 4);
}

}  // namespace movie_play_rsm_test

using namespace movie_play_rsm_test;

TEST(MoviePlayResume, FreshRecordIsUnknownAndASetComesBackWhole) {
    sys::set_time_mode(sys::TimeMode::Virtual);
    sys::AttachThread attach;
    MoviePlayEtc etc(26);
    RsmInfo out{};
    etc.GetResumeInfo(&out);
    for (UInt8 b : out.bytes) EXPECT_EQ(b, 0xFE);
    EXPECT_STREQ(RsmFormat::Name(out.bytes[0]), "Unknown");
    EXPECT_STREQ(RsmFormat::Name(160), "AVCHD");
    EXPECT_EQ(RsmFormat::Name(4), nullptr);

    const RsmInfo preset = Record(0x30);
    etc.SetResumeInfo(&preset);
    etc.GetResumeInfo(&out);
    EXPECT_EQ(std::memcmp(out.bytes, preset.bytes, 48), 0);
}

TEST(MoviePlayResume, StoredPointFollowsThePictureOnScreen) {
    MoviePlayRsmMgr rsm(nullptr);
    rsm.SetParam(4);
    Units units;
    for (UInt8 n = 0; n < 6; ++n) units.records.push_back(Record(static_cast<UInt8>(0x10 * (n + 1))));

    // The first unit becomes current at once; nothing is stored before a picture shows.
    VpiSyncInfo u = units.Unit(0);
    rsm.SetVpiSyncInfo(&u);
    u = units.Unit(1);
    rsm.SetVpiSyncInfo(&u);
    u = units.Unit(2, 1, 0);  // start field 0: never current
    rsm.SetVpiSyncInfo(&u);
    u = units.Unit(3);
    rsm.SetVpiSyncInfo(&u);
    RsmInfo out{};
    rsm.Get(&out);
    EXPECT_EQ(out.bytes[0], RsmFormat::kUnknown);

    rsm.Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_DISPLAYED);
    EXPECT_EQ(StoredMark(rsm), 0x10);
    rsm.Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_VIDEO_PI_CONSUMED);
    EXPECT_EQ(StoredMark(rsm), 0x20);
    rsm.Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_VIDEO_PI_CONSUMED);
    EXPECT_EQ(StoredMark(rsm), 0x20) << "the cancelled unit leaves the point where it was";

    rsm.Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_UNDISPLAYED);
    rsm.Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_VIDEO_PI_CONSUMED);
    EXPECT_EQ(StoredMark(rsm), 0x20) << "consumed without display: the stored point stays";

    // Underflow, then a unit arrives: the time-out recovers and, once displayed, stores it.
    rsm.Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_VIDEO_PI_CONSUMED);
    EXPECT_TRUE(rsm.IsUnderflow());
    u = units.Unit(4);
    rsm.SetVpiSyncInfo(&u);
    rsm.Notify(MoviePlayEtc::EVENT_FACTOR_TIME_OUT);
    EXPECT_FALSE(rsm.IsUnderflow());
    rsm.Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_DISPLAYED);
    EXPECT_EQ(StoredMark(rsm), 0x50);

    // A terminal unit ends the display: later units no longer move the point.
    u = units.Unit(5, 2);
    rsm.SetVpiSyncInfo(&u);
    rsm.Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_VIDEO_PI_CONSUMED);
    u = units.Unit(5);
    rsm.SetVpiSyncInfo(&u);
    rsm.Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_VIDEO_PI_CONSUMED);
    EXPECT_EQ(StoredMark(rsm), 0x50);

    // A preset replaces the current record as well.
    const RsmInfo preset = Record(0x70);
    rsm.Set(&preset);
    rsm.Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_DISPLAYED);
    EXPECT_EQ(StoredMark(rsm), 0x70 + 0) << "nothing new was consumed, so the preset shows";
}

TEST(MoviePlayResume, AFullRingDropsTheUnitInsteadOfOverwriting) {
    MoviePlayRsmMgr rsm(nullptr);
    rsm.SetParam(1);  // two slots: one unit can wait besides the one read first
    Units units;
    for (UInt8 n = 0; n < 4; ++n) units.records.push_back(Record(static_cast<UInt8>(0x10 * (n + 1))));
    for (UInt32 n = 0; n < 4; ++n) {
        VpiSyncInfo u = units.Unit(n);
        rsm.SetVpiSyncInfo(&u);
    }
    rsm.Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_DISPLAYED);
    EXPECT_EQ(StoredMark(rsm), 0x10);
    rsm.Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_VIDEO_PI_CONSUMED);
    EXPECT_EQ(StoredMark(rsm), 0x20);
    rsm.Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_VIDEO_PI_CONSUMED);
    EXPECT_TRUE(rsm.IsUnderflow()) << "the units beyond the ring were dropped, not written over the waiting one";
    EXPECT_EQ(StoredMark(rsm), 0x20);
}
