// The recording side-information manager on virtual time: the limit, the time code, the
// GPS sample lists from the simulated receiver and the highlight marks, driven by encoder
// events and frame counts as the encoder interface gives them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "mpr/codec/movie_encoder_if.h"
#include "mpr/codec/movie_decoder_if.h"
#include "mpr/etc/movie_play_etc.h"
#include "mpr/etc/movie_play_rsm_mgr.h"
#include "mpr/etc/movie_rec_etc.h"
#include "mpr/recorder/ari.h"
#include "ifo/framework/ifo_framework.h"
#include "platform/gps/gps.h"
#include "platform/sys/sys.h"

namespace movie_rec_etc_test {

std::atomic<UInt32> g_frames{0};
UInt32 frames_of(MovieEncoderIf*) { return g_frames.load(); }

struct Seen {
    UInt32 event;
    RecHmsInfo hms;
};

class Owner {
public:
    static UInt32 Callback(UInt32 user, UInt32 event, void* data, UInt32 size, bool, void* owner) {
        auto* self = static_cast<Owner*>(owner);
        Seen s = {event, {}};
        EXPECT_EQ(user, 4u);
        if (event == MovieRecEtc::MRETC_CB_SET_REC_HMS && size == sizeof(RecHmsInfo)) std::memcpy(&s.hms, data, size);
        std::lock_guard<sys::Mutex> hold(self->m_mutex);
        self->m_seen.push_back(s);
        return 0;
    }
    std::vector<Seen> Take() {
        std::lock_guard<sys::Mutex> hold(m_mutex);
        std::vector<Seen> out;
        out.swap(m_seen);
        return out;
    }
    static size_t Count(const std::vector<Seen>& v, UInt32 event) {
        size_t n = 0;
        for (const Seen& s : v) n += s.event == event ? 1 : 0;
        return n;
    }

private:
    sys::Mutex m_mutex;
    std::vector<Seen> m_seen;
};

class MovieRecEtcTest : public ::testing::Test {
protected:
    void SetUp() override {
        sys::set_time_mode(sys::TimeMode::Virtual);
        gps_host_reset();
        g_frames = 0;
        mp_saved = MovieRecEtc::mp_frameCounter;
        MovieRecEtc::mp_frameCounter = &frames_of;
    }
    void TearDown() override {
        delete mp_etc;
        delete mp_enc;
        MovieRecEtc::mp_frameCounter = mp_saved;
        gps_host_reset();
    }
    void Make(UInt32 tvSystem, bool gps) {
        mp_enc = new MovieEncoderIf();
        mp_etc = new MovieRecEtc(25);
        mp_etc->SetParam(mp_enc, nullptr, nullptr, tvSystem, 2, true, 0, gps);
        ASSERT_EQ(mp_etc->SetCallback(4, &Owner::Callback, &m_owner), 0u);
    }
    // Lets the manager's thread take what was posted (and its time-outs).
    static void Pass(int ms) { sys::sleep_ns(int64_t{ms} * 1000 * 1000); }

    sys::AttachThread m_attach;
    MovieRecEtc::FrameCounterFn mp_saved = nullptr;
    Owner m_owner;
    MovieEncoderIf* mp_enc = nullptr;
    MovieRecEtc* mp_etc = nullptr;
};

TEST_F(MovieRecEtcTest, TheLimitStopsOncePerRecordingAndIsRearmedByTheNextStart) {
    Make(1, false);
    EXPECT_EQ(mp_etc->GetSeqEvtMgr()->GetRecLimit(), 1171500u) << "13:01:00 at 25 frames a second";
    EXPECT_EQ(mp_etc->GetSeqEvtMgr()->SetRecLimitTime(0, 0, 10), 250u);
    mp_etc->PostEvent(MovieRecEtc::EVENT_FACTOR_ENCODER_START_ACCEPTED);
    g_frames = 249;
    Pass(350);
    EXPECT_EQ(Owner::Count(m_owner.Take(), MovieRecEtc::MRETC_CB_REC_LIMIT_TIME), 0u);
    g_frames = 250;
    Pass(350);
    g_frames = 400;
    Pass(350);
    EXPECT_EQ(Owner::Count(m_owner.Take(), MovieRecEtc::MRETC_CB_REC_LIMIT_TIME), 1u);
    mp_etc->PostEvent(MovieRecEtc::EVENT_FACTOR_ENCODER_STOP_COMPLETED);
    mp_etc->PostEvent(MovieRecEtc::EVENT_FACTOR_ENCODER_START_ACCEPTED);
    Pass(350);
    EXPECT_EQ(Owner::Count(m_owner.Take(), MovieRecEtc::MRETC_CB_REC_LIMIT_TIME), 1u) << "the next start re-arms";
    EXPECT_EQ(mp_etc->GetEventCount(MovieRecEtc::EVENT_FACTOR_ENCODER_START_ACCEPTED), 2u);

    delete mp_enc;  // posts its destruct event
    mp_enc = nullptr;
    Pass(50);
    EXPECT_EQ(mp_etc->GetEncoder(), nullptr) << "no frame counter is read after the destruct";
}

TEST_F(MovieRecEtcTest, TheLimitOfTenSecondsInTheSixtyHertzFamily) {
    Make(0, false);
    EXPECT_EQ(mp_etc->GetSeqEvtMgr()->GetRecLimit(), 1404395u);
    EXPECT_EQ(mp_etc->GetSeqEvtMgr()->SetRecLimitTime(0, 0, 10), 299u);
}

TEST_F(MovieRecEtcTest, TheTimeCodeCountsWholeFramesAndReportsEachChangeOnce) {
    Make(1, false);
    mp_etc->UpdateRecTime(0, RecTime{0, 36000, 0});
    mp_etc->UpdateRecTime(0, RecTime{0, 36000, 0});
    std::vector<Seen> seen = m_owner.Take();
    ASSERT_EQ(Owner::Count(seen, MovieRecEtc::MRETC_CB_SET_REC_HMS), 1u);
    EXPECT_EQ(seen[0].hms.entryFrames, 10u);
    EXPECT_EQ(seen[0].hms.frameDuration, 3600u);
    EXPECT_EQ(seen[0].hms.timeScale, 90000u);

    // Between the writer's times the time-outs add the encoder's frames.
    mp_etc->PostEvent(MovieRecEtc::EVENT_FACTOR_ENCODER_START_ACCEPTED);
    Pass(250);
    EXPECT_EQ(Owner::Count(m_owner.Take(), MovieRecEtc::MRETC_CB_SET_REC_HMS), 0u) << "no new frames, no report";
    g_frames = 25;
    Pass(150);
    seen = m_owner.Take();
    ASSERT_EQ(Owner::Count(seen, MovieRecEtc::MRETC_CB_SET_REC_HMS), 1u);
    EXPECT_EQ(seen[0].hms.totalFrames, 35u);
    EXPECT_EQ(seen[0].hms.entryFrames, 35u);
}

TEST_F(MovieRecEtcTest, AFixThreeSecondsLateIsStoredThenTheTenSecondGrid) {
    Make(1, true);
    mp_etc->PostEvent(MovieRecEtc::EVENT_FACTOR_ENCODER_START_ACCEPTED);
    mp_etc->PostEvent(MovieRecEtc::EVENT_FACTOR_ENCODER_START_COMPLETED);
    Pass(10);
    for (UInt32 s = 1; s <= 35; ++s) {
        if (s == 3) gps_host_fix(GpsFix{356255720, 1397000000, -123456, 1797426309, 5});
        g_frames = s * 25;
        mp_etc->PostEvent(MovieRecEtc::EVENT_FACTOR_ENCODER_CAMERA_INFO_UPDATED);
        Pass(10);
    }
    EXPECT_EQ(Owner::Count(m_owner.Take(), MovieRecEtc::MRETC_CB_SET_ARI_MNFI), 36u);
    PubGps::GpsInfoWithTime* list = nullptr;
    UInt32 count = 0;
    ASSERT_EQ(mp_etc->FixAndGetGpsInfoList(&list, &count), 0u);
    ASSERT_EQ(count, 5u);
    const UInt64 second = 90000;
    EXPECT_EQ(list[0].time, 0u);
    EXPECT_FALSE(list[0].info.bStatusValid) << "the start had no reading";
    EXPECT_EQ(list[1].time, 3 * second);
    EXPECT_EQ(list[2].time, 11 * second);
    EXPECT_EQ(list[3].time, 21 * second);
    EXPECT_EQ(list[4].time, 31 * second);

    const PubGps::GpsInfo& fix = list[1].info;
    EXPECT_TRUE(fix.bLatitudeValid);
    EXPECT_EQ(fix.status, PubGps::GPS_STATUS_A);
    EXPECT_EQ(fix.latitude[0].numerator, 35);
    EXPECT_EQ(fix.latitude[1].numerator, 37);
    EXPECT_EQ(fix.latitude[2].numerator, 32059);
    EXPECT_EQ(fix.latitude[2].denominator, 1000);
    EXPECT_EQ(fix.altitudeRef, PubGps::ALTITUDE_REF_BELOW_SEA_LEVEL);
    EXPECT_EQ(fix.altitude.numerator, 12345);
    EXPECT_EQ(fix.altitude.denominator, 10);
    EXPECT_STREQ(fix.mapDatum, "WGS-84");
    EXPECT_EQ(fix.dateStamp.year, 2026);
    EXPECT_EQ(fix.timeStamp[2].numerator, 9000);
}

TEST_F(MovieRecEtcTest, TheReceiverRecordConverts) {
    struct Case {
        Int32 valid, hold, sts, altitude;
        bool statusValid, position;
        UInt32 status;
        UInt16 altNum, altDen;
    };
    const Case cases[] = {
        {0, 0, 1, 0, false, false, 0, 0, 0},
        {1, 0, 0, 0, true, false, PubGps::GPS_STATUS_V, 0, 0},
        {1, 1, 0, 700000, true, true, PubGps::GPS_STATUS_V, 7000, 1},
        {1, 0, 2, 655300, true, true, PubGps::GPS_STATUS_A, 65530, 10},
        {1, 0, 1, 9000000, true, true, PubGps::GPS_STATUS_A, 65535, 1},
        {1, 1, 7, 0, false, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        GPS_ST_RCV_ALL rcv = {};
        std::memcpy(rcv.bytes + 0, &c.valid, 4);
        std::memcpy(rcv.bytes + 4, &c.hold, 4);
        std::memcpy(rcv.bytes + 12, &c.sts, 4);
        std::memcpy(rcv.bytes + 24, &c.altitude, 4);
        PubGps::GpsInfo out;
        std::memset(&out, 0x55, sizeof out);
        MovieRecAriMgr::Convert(rcv, &out);
        SCOPED_TRACE(c.sts);
        EXPECT_EQ(out.bStatusValid, c.statusValid);
        EXPECT_EQ(out.bLatitudeValid, c.position);
        EXPECT_EQ(out.bAltitudeValid, c.position);
        EXPECT_EQ(out.bMapDatumValid, c.valid != 0);
        if (c.statusValid) {
            EXPECT_EQ(out.status, c.status);
        }
        if (c.position) {
            EXPECT_EQ(out.altitude.numerator, c.altNum);
            EXPECT_EQ(out.altitude.denominator, c.altDen);
        }
    }
}

TEST_F(MovieRecEtcTest, FullListsRefuseAndCountWhatIsLost) {
    Make(1, true);
    MovieRecAriMgr* ari = mp_etc->GetAriMgr();
    ari->StartGpsInfoRecording();
    PubGps::GpsInfo reading = {};
    for (UInt32 i = 0; i < MovieRecAriMgr::kMainMax + 1; ++i) ari->SetGpsInfo(reading, i);
    MovieRecAriMgr::TblStatus st = {};
    ari->GetGpsInfoTblStatus(&st);
    EXPECT_EQ(st.count[0], 4800u);
    EXPECT_EQ(st.lost[0], 1u);
    PubGps::GpsInfoWithTime* list = nullptr;
    UInt32 count = 0;
    mp_etc->FixAndGetGpsInfoList(&list, &count);
    EXPECT_EQ(count, 4800u);
    EXPECT_EQ(list[4799].time, 4799u);

    // The next recording waits in a sub table and becomes the oldest list at the clear.
    ari->StartGpsInfoRecording();
    ari->SetGpsInfo(reading, 77);
    mp_etc->FixAndGetGpsInfoList(&list, &count);
    ASSERT_EQ(count, 1u);
    mp_etc->GetOldestFixedGpsInfoList(&list, &count);
    EXPECT_EQ(count, 4800u);
    mp_etc->ClearGpsInfo();
    mp_etc->GetOldestFixedGpsInfoList(&list, &count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(list[0].time, 77u);

    MovieRecOthersMgr* marks = mp_etc->GetOthersMgr();
    EXPECT_EQ(mp_etc->AddHighlightMark(1), MovieRecOthersMgr::kErrNotRecording);
    marks->StartMarkingInfoRecording();
    for (UInt32 i = 0; i < MovieRecOthersMgr::kMax; ++i) ASSERT_EQ(mp_etc->AddHighlightMark(1 + i % 2), 0u);
    EXPECT_EQ(mp_etc->AddHighlightMark(1), MovieRecOthersMgr::kErrTableFull) << "the 101st mark";
    PubMarking::MarkingInfo* ml = nullptr;
    mp_etc->FixAndGetMarkingInfoList(&ml, &count);
    EXPECT_EQ(count, 100u);
    EXPECT_EQ(ml[1].factor, 2u);
}

TEST_F(MovieRecEtcTest, MarksOfTwoRecordingsComeOutOldestFirst) {
    Make(1, false);
    mp_etc->PostEvent(MovieRecEtc::EVENT_FACTOR_ENCODER_START_COMPLETED);
    Pass(10);
    g_frames = 50;
    EXPECT_EQ(mp_etc->AddHighlightMark(PubMarking::MARKING_FACTOR_USER), 0u);
    PubMarking::MarkingInfo* list = nullptr;
    UInt32 count = 0;
    mp_etc->FixAndGetMarkingInfoList(&list, &count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(list[0].time, 2u * 90000) << "fifty frames at 3600 ticks";
    EXPECT_EQ(mp_etc->AddHighlightMark(1), MovieRecOthersMgr::kErrNotRecording) << "the list is fixed";

    mp_etc->PostEvent(MovieRecEtc::EVENT_FACTOR_ENCODER_START_COMPLETED);
    Pass(10);
    EXPECT_EQ(mp_etc->AddHighlightMark(PubMarking::MARKING_FACTOR_SYSTEM), 0u);
    EXPECT_EQ(mp_etc->AddHighlightMark(PubMarking::MARKING_FACTOR_SYSTEM), 0u);
    mp_etc->FixAndGetMarkingInfoList(&list, &count);
    EXPECT_EQ(count, 2u);
    mp_etc->GetOldestFixedMarkingInfoList(&list, &count);
    EXPECT_EQ(count, 1u);
    mp_etc->ClearMarkingInfo();
    mp_etc->GetOldestFixedMarkingInfoList(&list, &count);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(list[0].factor, 2u);

    // An empty recording table fixes as an empty list.
    mp_etc->ClearMarkingInfo();
    mp_etc->GetOthersMgr()->StartMarkingInfoRecording();
    mp_etc->FixAndGetMarkingInfoList(&list, &count);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(list, nullptr);
}

// The medium's table of additional recording information takes the camera data of the
// encoder's area at the start and at every update, each entry flagged with whether its GPS
// reading went into the list; the manager's end gives the tables back.
TEST_F(MovieRecEtcTest, EachCameraUpdateFillsTheMediumsAriTable) {
    if (!InsList::HasInstanceList(ari::kListKind)) InsList::AddInstanceList(ari::kListKind);
    ari table(2);
    mp_enc = new MovieEncoderIf();
    mp_etc = new MovieRecEtc(25);
    mp_etc->SetParam(mp_enc, &table, nullptr, 1, 20, false, 0, true);
    ASSERT_EQ(table.GetEntryCount(), 30u) << "sized by the manager";
    AriCamInfo camera{};
    camera.fNumber = {1, 28, 10};
    camera.debugDataValid = 1;
    camera.debugData[0] = 0x5A;
    std::memcpy(mp_enc->GetCameraInfoArea(), &camera, sizeof camera);
    gps_host_fix(GpsFix{356255720, 1397000000, 3000, 1797426309, 5});

    mp_etc->PostEvent(MovieRecEtc::EVENT_FACTOR_ENCODER_START_COMPLETED);
    Pass(10);
    for (UInt32 s = 1; s <= 12; ++s) {
        g_frames = s * 25;
        mp_etc->PostEvent(MovieRecEtc::EVENT_FACTOR_ENCODER_CAMERA_INFO_UPDATED);
        Pass(10);
    }
    mp_etc->PostEvent(MovieRecEtc::EVENT_FACTOR_ENCODER_STOP_COMPLETED);
    Pass(10);
    ASSERT_EQ(table.GetWriteIndex(), 13u) << "the start and twelve updates";
    for (UInt32 i = 0; i < 13; ++i) {
        SCOPED_TRACE(i);
        const ari::Entry* e = table.GetEntry(i);
        EXPECT_EQ(e->fNumber, 280u);
        EXPECT_EQ(e->gpsRecorded, 1u) << "GPS is on";
        EXPECT_TRUE(e->gps.bLatitudeValid);
        EXPECT_EQ(e->gpsPeriodic, i == 0 || i == 11 ? 1u : 0u) << "stored in the list: the start and past 10 s";
    }
    PubGps::GpsInfoWithTime* list = nullptr;
    UInt32 count = 0;
    mp_etc->FixAndGetGpsInfoList(&list, &count);
    EXPECT_EQ(count, 2u);
    delete mp_etc;
    mp_etc = nullptr;
    EXPECT_EQ(table.GetEntryCount(), 0u) << "the tables given back";
}

}  // namespace movie_rec_etc_test

namespace movie_play_etc_test {

// Events the owner heard, in order, with the events a sub-manager of the test saw between them.
class Heard {
public:
    static UInt32 Callback(UInt32 user, UInt32 event, void*, UInt32 size, bool, void* owner) {
        auto* self = static_cast<Heard*>(owner);
        EXPECT_EQ(user, 8u);
        EXPECT_EQ(size, 0u);
        std::lock_guard<sys::Mutex> hold(self->m_mutex);
        self->m_seen.push_back(1000 + event);
        return 0;
    }
    void Saw(UInt32 event) {
        std::lock_guard<sys::Mutex> hold(m_mutex);
        m_seen.push_back(event);
    }
    std::vector<UInt32> Take() {
        std::lock_guard<sys::Mutex> hold(m_mutex);
        std::vector<UInt32> out;
        out.swap(m_seen);
        return out;
    }

private:
    sys::Mutex m_mutex;
    std::vector<UInt32> m_seen;
};

class SeenMgr : public BaseMoviePlayEtcMgr {
public:
    SeenMgr(MoviePlayEtc* owner, Heard* heard) : BaseMoviePlayEtcMgr(owner), mp_heard(heard) {}
    void Notify(UInt32 event) override {
        if (event != MoviePlayEtc::EVENT_FACTOR_TIME_OUT) mp_heard->Saw(event);
    }

private:
    Heard* mp_heard;
};

// Rings no longer than the decoder's video PI table are made longer than it.
TEST(MoviePlayEtcFlush, TheRingsExceedTheDecodersVideoPiTable) {
    sys::set_time_mode(sys::TimeMode::Virtual);
    sys::AttachThread attach;
    MovieDecoderIf decoder;
    MovieDecoderMemInfo memory{};
    memory.videoPi.size = 24;
    decoder.InitMemory(memory);
    MoviePlayEtc etc(26);
    testing::internal::CaptureStdout();
    etc.SetParam(&decoder, nullptr, nullptr, 12);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("V.PI Sync Info. Table of 24 not above the decoder's 24"),
              std::string::npos);
    auto* rsm = dynamic_cast<MoviePlayRsmMgr*>(etc.GetManager(MoviePlayEtc::kRsm));
    ASSERT_NE(rsm, nullptr);
    EXPECT_EQ(rsm->GetTable().size(), 26u);
    etc.SetParam(&decoder, nullptr, nullptr, 13);
    EXPECT_EQ(rsm->GetTable().size(), 26u) << "26 entries are enough";
    etc.SetParam(nullptr, nullptr, nullptr, 0);  // unbound: the decoder's end posts nothing here
}

TEST(MoviePlayEtcFlush, EachFlushComesBackOnceAfterTheEventsBeforeIt) {
    sys::set_time_mode(sys::TimeMode::Virtual);
    sys::AttachThread attach;
    Heard heard;
    {
        MoviePlayEtc etc(26);
        ASSERT_EQ(etc.SetCallback(8, nullptr, &heard), BaseEtc::kErrNullCallback);
        ASSERT_EQ(etc.SetCallback(8, &Heard::Callback, &heard), 0u);
        etc.SetManager(MoviePlayEtc::kHms, new SeenMgr(&etc, &heard));
        EXPECT_EQ(MoviePlayEtc::GetInstance(), &etc);
        etc.PostEvent(MoviePlayEtc::EVENT_FACTOR_DECODER_VIDEO_PI_CONSUMED);
        etc.PostEvent(MoviePlayEtc::EVENT_FACTOR_DECODER_DISPLAYED);
        etc.PostEvent(MoviePlayEtc::EVENT_FACTOR_FLUSH);
        etc.PostEvent(MoviePlayEtc::EVENT_FACTOR_DECODER_VIDEO_PI_CONSUMED);
        etc.PostEvent(MoviePlayEtc::EVENT_FACTOR_FLUSH);
        sys::sleep_ns(300 * 1000 * 1000);
        EXPECT_EQ(heard.Take(), (std::vector<UInt32>{7, 1, 1006, 7, 1006}));
        EXPECT_EQ(etc.GetVpiConsumedCount(), 2u);
        EXPECT_GE(etc.GetEventCount(MoviePlayEtc::EVENT_FACTOR_TIME_OUT), 2u) << "time-outs while idle";

        etc.SetManager(MoviePlayEtc::kHms, nullptr);
    }
    EXPECT_EQ(MoviePlayEtc::GetInstance(), nullptr);

    EtcRingIndex ring;
    ring.Init(4);
    UInt32 next = 9;
    EXPECT_FALSE(ring.HasData(&next));
    EXPECT_EQ(next, 0u) << "the first read is slot 0";
    EXPECT_EQ(ring.NextWrite(), 0u);
    ring.AdvanceWrite(5);
    EXPECT_EQ(ring.GetWrite(), 0u);
    EXPECT_TRUE(ring.HasData(&next));
}

}  // namespace movie_play_etc_test
