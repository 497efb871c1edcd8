// The additional recording information of the picture on screen: the camera data decoded by
// the medium's ari object or its MDV packs, and what the player is told of it.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "ifo/framework/ifo_framework.h"
#include "mpr/etc/movie_play_ari_mgr.h"
#include "mpr/etc/movie_play_etc.h"
#include "mpr/filter/mux/hdavc/mdv_if.h"
#include "mpr/recorder/ari.h"
#include "mpr/utils/mpr_util_lock.h"
#include "platform/sys/sys.h"

namespace movie_play_ari_test {

struct Report {
    UInt32 event;
    std::vector<UInt8> data;
};

// Reports come on the caller's thread when the test calls the manager itself, on the side
// information's thread when it posts events.
struct Heard {
    static UInt32 Callback(UInt32, UInt32 event, void* data, UInt32 size, bool, void* owner) {
        const UInt8* bytes = static_cast<const UInt8*>(data);
        Heard* self = static_cast<Heard*>(owner);
        std::lock_guard<std::mutex> hold(self->lock);
        self->reports.push_back(Report{event, std::vector<UInt8>(bytes, bytes + size)});
        return 0;
    }
    std::vector<UInt32> Events() {
        std::lock_guard<std::mutex> hold(lock);
        std::vector<UInt32> out;
        for (const Report& r : reports) out.push_back(r.event);
        return out;
    }
    std::vector<Report> Take() {
        std::lock_guard<std::mutex> hold(lock);
        std::vector<Report> out;
        out.swap(reports);
        return out;
    }
    // Until the flush's answer is heard.
    bool WaitForFlush() {
        for (int i = 0; i < 20000; ++i) {
            std::vector<UInt32> e = Events();
            if (!e.empty() && e.back() == MoviePlayEtc::MPETC_CB_CHANGE_ETC_FLUSH) return true;
            MprUtil_SleepMilli(1);
        }
        return false;
    }
    std::mutex lock;
    std::vector<Report> reports;
};

constexpr UInt32 kAri = MoviePlayEtc::MPETC_CB_CHANGE_ARI_DATA;
constexpr UInt32 kXvYcc = MoviePlayEtc::MPETC_CB_XVYCC_DATA_UPDATE;
constexpr UInt32 kGps = MoviePlayEtc::MPETC_CB_GPS_DATA_UPDATE;

PubGps::GpsInfo Reading(UInt16 latitudeSeconds) {
    PubGps::GpsInfo g{};
    g.bLatitudeValid = true;
    g.latitudeRef = PubGps::LATITUDE_REF_N;
    g.latitude[0] = {35, 1};
    g.latitude[1] = {37, 1};
    g.latitude[2] = {latitudeSeconds, 1000};
    g.altitude = {1234, 10};  // not counted while its flag is clear
    return g;
}

// A unit of the recording as the playback read finds it in the medium's table.
void Fill(ari& table, UInt32 index, UInt16 year, bool gps, const PubGps::GpsInfo& reading) {
    ari::Entry* e = table.GetEntry(index);
    ASSERT_NE(e, nullptr);
    e->playValid = 1;
    e->year = year;
    e->month = 6;
    e->day = 17;
    e->fNumber = 280;
    e->gpsRecorded = gps ? 1 : 0;
    e->gps = reading;
}

// The medium's ari object, in the registry its console reads.
struct MediumAri : ari {
    static int List() {
        if (!InsList::HasInstanceList(ari::kListKind)) InsList::AddInstanceList(ari::kListKind);
        return 0;
    }
    MediumAri() : ari((List(), 2)) {}
};

VpiSyncInfo Unit(UInt32 state) {
    VpiSyncInfo u{};
    u.state = state;
    u.startField = 1;
    return u;
}

UInt16 YearOf(const Report& r) {
    UInt16 year = 0;
    std::memcpy(&year, r.data.data() + offsetof(AriCamData, year), 2);
    return year;
}

UInt32 Word(const Report& r, int index) {
    UInt32 value = 0;
    std::memcpy(&value, r.data.data() + 4 * index, 4);
    return value;
}


// Format 0: the first shown unit reports its data set and its GPS record; later consumed
// units report the GPS record only when the reading changed (a flag that changes counts,
// values behind a clear flag do not); a unit that is not valid is skipped without decoding,
// a terminal one ends the reports; an underflow is taken up at the next time-out.
TEST(MoviePlayAri, EachShownUnitReportsItsDataSetAndTheGpsRecordWhenTheReadingChanged) {
    sys::set_time_mode(sys::TimeMode::Virtual);
    sys::AttachThread attach;
    Heard heard;
    MediumAri table;
    MoviePlayEtc etc(26);
    ASSERT_EQ(etc.SetCallback(0, &Heard::Callback, &heard), 0u);
    etc.SetParam(nullptr, &table, nullptr, 5);
    etc.SetPlayFormatType(0);
    MoviePlayAriMgr* mgr = etc.GetAriMgr();
    ASSERT_NE(mgr, nullptr);
    ASSERT_EQ(table.GetEntryCount(), 7u) << "the ari table sized by the count";
    EXPECT_EQ(mgr->GetStateTable().size(), 10u);

    PubGps::GpsInfo moved = Reading(500);
    PubGps::GpsInfo sameValuesNewFlag = moved;
    sameValuesNewFlag.bAltitudeValid = true;
    PubGps::GpsInfo behindClearFlag = Reading(500);
    behindClearFlag.altitude = {9, 1};  // its flag is clear: no change
    Fill(table, 0, 2020, true, Reading(100));
    Fill(table, 1, 2021, true, Reading(100));
    Fill(table, 2, 2022, true, moved);
    Fill(table, 3, 2023, true, behindClearFlag);
    Fill(table, 4, 2024, true, sameValuesNewFlag);
    Fill(table, 5, 2025, false, sameValuesNewFlag);

    mgr->InitVpiSyncInfoTable();
    for (UInt32 state : {1u, 1u, 1u, 3u, 1u, 1u, 1u}) {
        VpiSyncInfo u = Unit(state);
        mgr->SetVpiSyncInfo(&u);
    }
    mgr->Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_DISPLAYED);
    EXPECT_TRUE(heard.Take().empty()) << "nothing before the decoder's start is accepted";
    mgr->Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_STOP_COMPLETED);  // the hand-over ends with the stop
    mgr->InitVpiSyncInfoTable();
    for (UInt32 state : {1u, 1u, 1u, 3u, 1u, 1u, 1u, 2u}) {
        VpiSyncInfo u = Unit(state);
        mgr->SetVpiSyncInfo(&u);
    }
    mgr->Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_START_ACCEPTED);
    mgr->Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_DISPLAYED);
    std::vector<Report> r = heard.Take();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].event, kAri);
    ASSERT_EQ(r[0].data.size(), 144u);
    EXPECT_EQ(r[0].data[0], 1u) << "ARI data present";
    EXPECT_EQ(YearOf(r[0]), 2020u);
    EXPECT_EQ(r[1].event, kGps) << "the first report after a start tells the reading";
    ASSERT_EQ(r[1].data.size(), sizeof(PlayGpsRecord));
    EXPECT_EQ(Word(r[1], 0), 0u);
    EXPECT_EQ(Word(r[1], 1), 1u);
    AriDataSet set{};
    etc.GetAriDataSet(&set);
    EXPECT_EQ(std::memcmp(set.bytes, r[0].data.data(), sizeof set.bytes), 0);

    // Each consumed unit: the year says which table entry was decoded.
    const struct {
        UInt16 year;  // 0: no report
        bool gps;
    } consumed[] = {{2021, false}, {2022, true}, {0, false} /* state 3 */, {2023, false}, {2024, true}, {2025, true}};
    for (const auto& c : consumed) {
        SCOPED_TRACE(c.year);
        mgr->Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_VIDEO_PI_CONSUMED);
        r = heard.Take();
        if (c.year == 0) {
            EXPECT_TRUE(r.empty()) << "an invalid unit is not decoded";
            continue;
        }
        ASSERT_EQ(r.size(), c.gps ? 2u : 1u);
        EXPECT_EQ(YearOf(r[0]), c.year);
        if (c.gps) { EXPECT_EQ(r[1].event, kGps); }
    }
    // The reading of 2025 has no GPS: the record says not valid.
    mgr->Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_VIDEO_PI_CONSUMED);
    EXPECT_TRUE(heard.Take().empty()) << "the terminal unit ends the reports";
    EXPECT_FALSE(mgr->IsActive());
    mgr->Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_VIDEO_PI_CONSUMED);
    EXPECT_FALSE(mgr->IsUnderflow()) << "inactive: nothing is taken";

    // Underflow: a consumed unit before its record; the time-out after the record takes it.
    mgr->Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_START_ACCEPTED);
    mgr->Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_VIDEO_PI_CONSUMED);
    EXPECT_TRUE(mgr->IsUnderflow());
    EXPECT_TRUE(heard.Take().empty());
    Fill(table, 6, 2030, true, moved);  // the ari table reads on from where it was
    VpiSyncInfo u = Unit(1);
    mgr->SetVpiSyncInfo(&u);
    mgr->Notify(MoviePlayEtc::EVENT_FACTOR_TIME_OUT);
    EXPECT_FALSE(mgr->IsUnderflow());
    r = heard.Take();
    ASSERT_EQ(r.size(), 2u) << "the first report after the new start tells the reading again";
    EXPECT_EQ(YearOf(r[0]), 2030u);
    EXPECT_EQ(r[1].event, kGps);

    // A shown unit whose state is not 1 is stepped over without a decode.
    mgr->Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_STOP_COMPLETED);
    mgr->InitVpiSyncInfoTable();
    mgr->Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_START_ACCEPTED);
    for (UInt32 state : {3u, 1u}) {
        VpiSyncInfo v = Unit(state);
        mgr->SetVpiSyncInfo(&v);
    }
    mgr->Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_DISPLAYED);
    EXPECT_TRUE(heard.Take().empty());
    EXPECT_EQ(mgr->GetCurrentIndex(), 0u);
    mgr->Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_DISPLAYED);
    EXPECT_EQ(heard.Events().size(), 2u) << "the next shown unit is decoded";
    EXPECT_EQ(mgr->GetCurrentIndex(), 1u);
}

// Format 1 (AVCHD): every report gives the data set, then the xvYCC data, and only then the
// GPS record; without a decoding object the buffers keep what they held and are reported.
TEST(MoviePlayAri, AnAvchdStreamReportsTheDataSetThenTheXvYccDataBeforeTheGpsRecord) {
    sys::set_time_mode(sys::TimeMode::Virtual);
    sys::AttachThread attach;
    Heard heard;
    MdvIf mdv;
    MoviePlayEtc etc(26);
    ASSERT_EQ(etc.SetCallback(0, &Heard::Callback, &heard), 0u);
    etc.SetParam(nullptr, nullptr, &mdv, 4);
    etc.SetPlayFormatType(1);
    EXPECT_TRUE(etc.IsHdAvcFormat());
    MoviePlayAriMgr* mgr = etc.GetAriMgr();
    mgr->InitVpiSyncInfoTable();
    for (int i = 0; i < 3; ++i) {
        VpiSyncInfo u = Unit(1);
        mgr->SetVpiSyncInfo(&u);
    }
    mgr->Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_START_ACCEPTED);
    mgr->Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_DISPLAYED);
    EXPECT_TRUE(mdv.IsCommMode());
    EXPECT_EQ(heard.Events(), (std::vector<UInt32>{kAri, kXvYcc, kGps}));
    std::vector<Report> r = heard.Take();
    EXPECT_EQ(r[1].data.size(), 11u);
    EXPECT_EQ(Word(r[2], 1), 0u) << "no ARI data: the GPS record is not valid";
    mgr->Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_VIDEO_PI_CONSUMED);
    EXPECT_EQ(heard.Events(), (std::vector<UInt32>{kAri, kXvYcc})) << "the same reading";
    heard.Take();
    mgr->Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_UNDISPLAYED);
    EXPECT_FALSE(mdv.IsCommMode());

    // Without a decoding object for the format nothing is decoded, yet the units report.
    etc.SetParam(nullptr, nullptr, nullptr, 4);
    mgr->InitVpiSyncInfoTable();
    VpiSyncInfo u = Unit(1);
    mgr->SetVpiSyncInfo(&u);
    mgr->Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_START_ACCEPTED);
    mgr->Notify(MoviePlayEtc::EVENT_FACTOR_DECODER_VIDEO_PI_CONSUMED);
    EXPECT_EQ(heard.Events(), (std::vector<UInt32>{kAri, kXvYcc, kGps}));
}

// Through the side-information thread: the player hears the reports after the events
// before them, and a full ring drops the unit rather than overwrite an unread one.
TEST(MoviePlayAri, TheRingDropsAUnitWhenFullAndTheThreadReportsInOrder) {
    sys::set_time_mode(sys::TimeMode::Virtual);
    sys::AttachThread attach;
    Heard heard;
    MediumAri table;
    MoviePlayEtc etc(26);
    ASSERT_EQ(etc.SetCallback(0, &Heard::Callback, &heard), 0u);
    etc.SetParam(nullptr, &table, nullptr, 2);
    for (UInt32 i = 0; i < table.GetEntryCount(); ++i) Fill(table, i, static_cast<UInt16>(2000 + i), false, Reading(1));
    etc.InitVpiSyncInfoTable(false);
    for (int i = 0; i < 5; ++i) {
        VpiSyncInfo u = Unit(1);
        etc.SetVpiSyncInfo(&u);
    }
    MoviePlayAriMgr* mgr = etc.GetAriMgr();
    etc.PostEvent(MoviePlayEtc::EVENT_FACTOR_DECODER_START_ACCEPTED);
    etc.PostEvent(MoviePlayEtc::EVENT_FACTOR_DECODER_DISPLAYED);
    for (int i = 0; i < 4; ++i) etc.PostEvent(MoviePlayEtc::EVENT_FACTOR_DECODER_VIDEO_PI_CONSUMED);
    etc.PostEvent(MoviePlayEtc::EVENT_FACTOR_FLUSH);
    ASSERT_TRUE(heard.WaitForFlush());
    std::vector<UInt32> events = heard.Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), MoviePlayEtc::MPETC_CB_CHANGE_ETC_FLUSH);
    UInt32 dataSets = 0;
    for (UInt32 e : events) dataSets += e == kAri ? 1 : 0;
    EXPECT_EQ(dataSets, 3u) << "3 of the 5 units fit the ring of 4 (one slot stays free): shown, then 2 consumed";
    EXPECT_TRUE(mgr->IsUnderflow()) << "the fourth consumed unit found the ring empty";
}

}  // namespace movie_play_ari_test
