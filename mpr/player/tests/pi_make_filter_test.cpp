// The play-index maker between a reader, a demultiplexer and a decoder's PI tables stood in
// by plain tables behind input plugs.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mpr/player/pi_make_filter.h"
#include "platform/sys/sys.h"

namespace {

// Feeds a PiMakeFilter hand-made read and demux records and checks the PIs, effect entries and
// sync records that come out. For each unit a test calls Read and then DemuxIn. The read record
// alone writes nothing, and the output is in the tables by the time DemuxIn returns. Video output
// is split: the control entries sit in the fixture's m_ctrl, while the PIs themselves sit in the
// file-wide g_video at the same index. Build must run before either feeding call, because it makes
// the filter and connects the plugs.
constexpr UInt32 kSlots = 16;

// A PI table of kSlots entries behind an input plug: entries from the write index up are
// offered, as the decoder offers the free entries of its tables.
template <typename Entry>
struct Table {
    Entry entries[kSlots] = {};
    // Count of entries taken and also the index of the next one offered. It only grows, so earlier
    // entries stay readable for the checks and one test has 16 entries per table in all.
    UInt32 written = 0;
    UInt32 room = kSlots;  // free entries the table offers
    // Offers entries without taking them: the same ones come again until Set moves the index. With
    // written = 2 and room = 3 the list gets entries 2, 3 and 4.
    static UInt32 Get(BaseList* list, void* owner) {
        auto* t = static_cast<Table*>(owner);
        list->Clear();
        for (UInt32 i = t->written; i < kSlots && i - t->written < t->room && !list->IsFull(); ++i)
            list->Add(&t->entries[i], sizeof(Entry));
        return 0;
    }
    static UInt32 Set(unsigned long n, void* owner) {
        static_cast<Table*>(owner)->written += static_cast<UInt32>(n);
        return 0;
    }
};

// File-wide because the resolver is a plain function with no owner argument through which it could
// reach the fixture.
Table<VideoCtrlEntry>* g_ctrl = nullptr;
VideoPiEntry g_video[kSlots];

// Finds the video PI by the control entry's position, so &entries[2] gives &g_video[2]. The slot
// must point into the current fixture's table.
VideoPiEntry* Resolve(const VideoCtrlEntry* slot) {
    return g_ctrl == nullptr ? nullptr : &g_video[slot - g_ctrl->entries];
}

// Keeps the V.PI sync records the maker hands on.
class SyncRecorder : public BaseMoviePlayEtcMgr {
public:
    explicit SyncRecorder(std::vector<VpiSyncInfo>* out) : BaseMoviePlayEtcMgr(nullptr), mp_out(out) {}
    // Keeps a copy of the record, but its resume pointer is copied as a pointer, so tests compare
    // it and do not read through it.
    void SetVpiSyncInfo(const VpiSyncInfo* info) override { mp_out->push_back(*info); }

private:
    std::vector<VpiSyncInfo>* mp_out;
};

class PiMakeFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // g_video outlives each fixture, so PIs of the previous test would otherwise still be
        // there.
        std::memset(g_video, 0, sizeof g_video);
        g_ctrl = &m_ctrl;
        PiMakeFilter::SetVideoPiResolver(&Resolve);
        m_etc.SetManager(MoviePlayEtc::kSeqEvt, new SyncRecorder(&m_sync));
    }
    void TearDown() override {
        // The filter goes first, while the plugs, tables and play-etc object it was connected to
        // still exist as members. Without a Build the pointer is null and the delete does nothing.
        delete m_filter;
        g_ctrl = nullptr;
        // The resolver is static state of PiMakeFilter and would otherwise carry over into the
        // next test.
        PiMakeFilter::SetVideoPiResolver(nullptr);
    }
    // The 4 sizes the filter's rings, which then hold five records. The effect plug stays
    // unconnected unless a test asks for it.
    void Build(UInt32 mode, bool effect = false) {
        m_filter = new PiMakeFilter(&m_etc, 4, mode);
        m_readOut.Connect(m_filter->GetPiReadDataInputPlug());
        m_demuxOut.Connect(m_filter->GetPiDemuxDataInputPlug());
        m_filter->GetDecodeVideoPiOutputPlug()->Connect(&m_videoIn);
        m_filter->GetDecodeAudioPiOutputPlug()->Connect(&m_audioIn);
        if (effect) m_filter->GetEffectPiOutputPlug()->Connect(&m_effectIn);
    }
    // An AVC 1080 unit at 29.97 frames per second: 15 pictures from presentation time fp.
    static PiReadData Unit(UInt32 in45, UInt32 out45) {
        // Fields not set below stay zero, so by default a unit has no read error, no following
        // unit, no end mark and no effects.
        PiReadData r{};
        r.videoCoding = 3;
        r.frameRate = 3;
        r.hSize = 1920;
        r.vSize = 1080;
        r.progressive = 1;
        r.aspectRatio = 1;
        r.audioCoding = 0;
        r.audioChannel = 1;
        r.position = 3;
        // IN and OUT are in 45 kHz ticks, half the 90 kHz values used for picture times, so
        // callers divide by 2. An OUT of 0x7FFFFFFF doubles to 0xFFFFFFFE.
        r.inTime = in45;
        r.outTime = out45;
        r.picturePeriod = 3003;
        r.chapterTotal = 90000;
        r.chapterOffset = 1000;
        r.chapterCurrent = 50;
        r.entryId[0] = 1;
        r.entryId[1] = 2;
        r.entryId[2] = 3;
        return r;
    }
    // Pictures must be at least 1, since the last picture starts at fp + (pictures - 1) * 3003.
    // The first decode time is one picture before fp.
    static PiDemuxData Demux(UInt64 fp, UInt32 pictures = 15) {
        UInt64 lp = fp + UInt64{pictures - 1} * 3003;
        PiDemuxData d{};
        d.firstPresentVpts31_0 = static_cast<UInt32>(fp);
        d.lastPresentVpts31_0 = static_cast<UInt32>(lp);
        d.firstDecodeVpts31_0 = static_cast<UInt32>(fp - 3003);
        // The 32-bit fields lose bit 32 of each time, so it is packed here: bit 0 for the first
        // picture, bit 1 for the last, bit 2 for the first decode. With fp = 2^32 - 15015 only the
        // last picture, at 2^32 + 27027, is past the boundary, which gives 2.
        d.bit32 = static_cast<UInt32>((fp >> 32 & 1) | (lp >> 32 & 1) << 1 | ((fp - 3003) >> 32 & 1) << 2);
        return d;
    }
    UInt32 Read(const PiReadData& r) {
        BaseList list(2);
        // Returned rather than checked, because a closed run answers ER_END and still hands out a
        // slot. 0xFFFFFFFF means that no slot was offered.
        UInt32 got = m_readOut.GetWritePointer(&list);
        void* p = nullptr;
        UInt32 size = 0;
        if (list.Get(0, &p, &size) != 0) return 0xFFFFFFFF;
        EXPECT_EQ(size, sizeof(PiReadData));
        std::memcpy(p, &r, sizeof r);
        EXPECT_EQ(m_readOut.SetWriteNum(1), 0u);
        return got;
    }
    // False means the filter offered no slot, which is how a lack of room in the output tables
    // shows itself. SetWriteNum is what hands the record over.
    bool DemuxIn(const PiDemuxData& d) {
        BaseList list(2);
        m_demuxOut.GetWritePointer(&list);
        void* p = nullptr;
        UInt32 size = 0;
        if (list.Get(0, &p, &size) != 0) return false;
        std::memcpy(p, &d, sizeof d);
        EXPECT_EQ(m_demuxOut.SetWriteNum(1), 0u);
        return true;
    }
    std::vector<UInt8> VideoTypes() const {
        std::vector<UInt8> types;
        // g_video has no count of its own; the control table's count serves for both.
        for (UInt32 i = 0; i < m_ctrl.written; ++i) types.push_back(g_video[i].type);
        return types;
    }
    std::vector<UInt8> AudioTypes() const {
        std::vector<UInt8> types;
        for (UInt32 i = 0; i < m_audio.written; ++i) types.push_back(m_audio.entries[i].type);
        return types;
    }
    std::vector<UInt32> SyncStates() const {
        std::vector<UInt32> states;
        for (const VpiSyncInfo& s : m_sync) states.push_back(s.state);
        return states;
    }

    // The play-etc object's thread runs on virtual time, with this thread attached.
    struct VirtualTime {
        // Members are built in order of declaration, so virtual time is on before this thread
        // attaches and before m_etc is built. Moving this member down would change that.
        VirtualTime() { sys::set_time_mode(sys::TimeMode::Virtual); }
    } m_virtualTime;
    sys::AttachThread m_attach;
    MoviePlayEtc m_etc;
    std::vector<VpiSyncInfo> m_sync;
    Table<VideoCtrlEntry> m_ctrl;
    Table<AudioPiEntry> m_audio;
    Table<EffectPiEntry> m_effect;
    DecodeVideoPiInputPlug m_videoIn{&Table<VideoCtrlEntry>::Get, &Table<VideoCtrlEntry>::Set, &m_ctrl};
    DecodeAudioPiInputPlug m_audioIn{&Table<AudioPiEntry>::Get, &Table<AudioPiEntry>::Set, &m_audio};
    EffectPiInputPlug m_effectIn{&Table<EffectPiEntry>::Get, &Table<EffectPiEntry>::Set, &m_effect};
    PiReadDataOutputPlug m_readOut;
    PiDemuxDataOutputPlug m_demuxOut;
    PiMakeFilter* m_filter = nullptr;
};

TEST(PiMakeFilterGrid, TheGridIsTheFirstFrameTimeNotBeforeTheGivenTime) {
    const UInt64 f = 900000;
    struct Case {
        UInt64 t, f;
        UInt32 p;
        UInt64 grid;
    } cases[] = {
        {f, f, 3003, f},
        {f + 1, f, 3003, f + 3003},
        {f - 1, f, 3003, f},
        {f + 3003 * 7, f, 3003, f + 3003 * 7},
        {f - 3003 * 2 - 5, f, 3003, f - 3003 * 2},
        {f + 10, f, 0, f + 10},  // no period: the time itself
        // Across the 33-bit wrap: bit 32 of the result is set.
        {(UInt64{1} << 32) + 1, (UInt64{1} << 32) - 3000, 3003, (UInt64{1} << 32) + 3},
    };
    for (const Case& c : cases) {
        // Starts at 9 so that a case whose bit 32 is 0 also proves the value was written.
        UInt32 bit32 = 9;
        // The time is rounded up to f plus or minus whole periods. In the last case t is 3001
        // ticks after f, so one period is added: 2^32 - 3000 + 3003 = 2^32 + 3.
        EXPECT_EQ(PiMakeFilter::GetVideoFrameGrid(c.t, c.f, c.p, &bit32), c.grid) << c.t;
        EXPECT_EQ(bit32, static_cast<UInt32>(c.grid >> 32));
    }
    PiMakeFilter::mb_monIF = true;
    testing::internal::CaptureStdout();
    PiMakeFilter::GetVideoFrameGrid(UInt64{1} << 32 | 0x10, 0, 1);
    std::string said = testing::internal::GetCapturedStdout();
    // The switch is static, so it is turned off again before other tests run.
    PiMakeFilter::mb_monIF = false;
    EXPECT_NE(said.find("[PIMAKE]GetVideoFrameGrid()"), std::string::npos);
    EXPECT_NE(said.find("org_time           : 0x100000010"), std::string::npos) << said;
    EXPECT_NE(said.find("grid_time          : 0x100000010"), std::string::npos) << said;
}

TEST_F(PiMakeFilterTest, OneUnitGivesItsVideoAndAudioPiThenTerminatePisAndItsSyncRecords) {
    Build(0);
    // Picture 5 starts exactly at 2^32, so the start lies below the boundary and the end above it.
    const UInt64 fp = 0x100000000ull - 3003 * 5;  // the unit crosses bit 32
    PiReadData r = Unit(static_cast<UInt32>((fp - 9000) / 2), static_cast<UInt32>((fp + 3003 * 10) / 2));
    // This closes the run, which IsEnd reports below. The terminate PI does not depend on it: in
    // mode 0 a unit with nextUnit = 0 gets one anyway.
    r.endUnit = 1;
    ASSERT_EQ(Read(r), 0u);
    EXPECT_TRUE(m_ctrl.written == 0);  // the read record alone makes nothing
    ASSERT_TRUE(DemuxIn(Demux(fp)));
    EXPECT_EQ(VideoTypes(), (std::vector<UInt8>{kPiVideoAvc, kPiTerminate}));
    EXPECT_EQ(AudioTypes(), (std::vector<UInt8>{kPiAudioAc3, kPiTerminate}));
    EXPECT_EQ(SyncStates(), (std::vector<UInt32>{1, 2}));

    const VideoPiEntry& v = g_video[0];
    const UInt64 out = fp + 3003 * 10;
    EXPECT_EQ(v.unitFlag, 1);
    EXPECT_EQ(v.startPtm, static_cast<UInt32>(fp));
    // The end is at least the last frame's end (OUT lies inside the unit).
    const UInt64 lastEnd = fp + 3003 * 15;
    EXPECT_EQ(v.endPtm, static_cast<UInt32>(lastEnd));
    EXPECT_EQ(v.lastFrameEndPtm, static_cast<UInt32>(lastEnd));
    EXPECT_EQ(v.dispStartPtm, static_cast<UInt32>(fp));  // IN before the first picture
    // The halved OUT lost its odd tick and comes back as fp + 30029. The exact fp + 30030 expected
    // here needs it rounded up to the picture grid.
    EXPECT_EQ(v.dispEndPtm, static_cast<UInt32>(out));
    EXPECT_EQ(v.timeBit32, 0x02 | 0x04 | 0x10);  // end, last-frame end and display end past bit 32
    EXPECT_EQ(v.flags24, 2);                     // high definition
    EXPECT_EQ(v.aspect, 1);
    // 30000 / 1001 is 29.97 frames per second, and 90000 * 1001 / 30000 gives the 3003 ticks of
    // one picture.
    EXPECT_EQ(v.timeScale, 30000u);
    EXPECT_EQ(v.frameDuration, 1001u);
    EXPECT_EQ(m_ctrl.entries[0].hSize, 1920u);
    EXPECT_EQ(m_ctrl.entries[0].vSize, 1080u);
    EXPECT_EQ(m_ctrl.entries[0].flags & 1, 0);
    EXPECT_EQ(m_audio.entries[0].startPtm, v.startPtm);
    // Audio carries just the start and end bits, the lowest two, so here 2.
    EXPECT_EQ(m_audio.entries[0].timeBit32, v.timeBit32 & 3);
    EXPECT_EQ(g_video[1].unitFlag, 0);

    const VpiSyncInfo& s = m_sync[0];
    // Two fields to a picture: 15 pictures give 30. Fields count from 1, and OUT after ten
    // pictures makes field 20 the last one shown.
    EXPECT_EQ(s.fieldCount, 30u);
    EXPECT_EQ(s.startField, 1u);
    EXPECT_EQ(s.endField, 20u);
    EXPECT_EQ(s.audioChannels, 2);
    // chapterOffset 1000 plus chapterCurrent 50.
    EXPECT_EQ(s.presentationTime, 1050u);
    EXPECT_EQ(s.entryId[2], 3u);
    ASSERT_NE(s.resume, nullptr);
    EXPECT_EQ(m_sync[1].videoCoding, 254u);
    EXPECT_EQ(m_sync[1].resume, s.resume);

    // The end unit closes the run: the reader still gets a slot but is told so.
    EXPECT_TRUE(m_filter->IsEnd());
    EXPECT_EQ(Read(r), PiMakeFilter::ER_END);
    // Reopens the closed run; until then Read keeps answering ER_END.
    m_filter->ClearInfoTable();
    EXPECT_EQ(Read(r), 0u);
}

TEST_F(PiMakeFilterTest, AContinuedUnitWaitsForTheNextAndEndsAtItsFirstPicture) {
    Build(0);
    const UInt64 fp = 180000;
    PiReadData first = Unit(0, 0x7FFFFFFF);
    first.nextUnit = 1;
    first.position = 1;
    PiReadData second = first;
    second.position = 2;
    // The copy kept nextUnit = 1, so this unit is held back in its turn. That is why just one PI
    // is written below, with no terminate PI.
    second.endUnit = 1;
    ASSERT_EQ(Read(first), 0u);
    ASSERT_TRUE(DemuxIn(Demux(fp, 10)));
    EXPECT_EQ(m_ctrl.written, 0u);  // held for the next unit
    ASSERT_EQ(Read(second), 0u);
    const UInt64 next = fp + 3003 * 12;  // a gap of two pictures
    ASSERT_TRUE(DemuxIn(Demux(next, 10)));
    ASSERT_EQ(m_ctrl.written, 1u);
    // The PI is stretched over the gap to 180000 + 36036 = 216036, while its last frame still ends
    // at 210030.
    EXPECT_EQ(g_video[0].endPtm, static_cast<UInt32>(next));
    EXPECT_EQ(g_video[0].lastFrameEndPtm, static_cast<UInt32>(fp + 3003 * 10));
    EXPECT_EQ(m_filter->GetTotalDuration(), fp + 3003 * 12);  // the timeline starts at the first PI
}

TEST_F(PiMakeFilterTest, AReadErrorInModeZeroGivesErrorSkipAndTerminatePis) {
    Build(0);
    PiReadData r = Unit(0, 0x7FFFFFFF);
    r.readError = 1;
    ASSERT_EQ(Read(r), 0u);
    ASSERT_TRUE(DemuxIn(Demux(90000)));
    EXPECT_EQ(VideoTypes(), (std::vector<UInt8>{kPiError, kPiSkip, kPiTerminate}));
    EXPECT_EQ(AudioTypes(), (std::vector<UInt8>{kPiError, kPiSkip, kPiTerminate}));
    EXPECT_EQ(SyncStates(), (std::vector<UInt32>{3, 3, 2}));
    // A read error terminates the PIs but does not close the run, so Read is accepted again
    // without ClearInfoTable.
    EXPECT_FALSE(m_filter->IsEnd());
    // Nothing waits in the rings: the next unit is made alone.
    ASSERT_EQ(Read(Unit(0, 0x7FFFFFFF)), 0u);
    ASSERT_TRUE(DemuxIn(Demux(90000)));
    // Entries 0 to 2 hold the error, skip and terminate PIs.
    EXPECT_EQ(g_video[3].type, kPiVideoAvc);
}

TEST_F(PiMakeFilterTest, ModeOneWritesVideoOnlyAndWantsFourFreeVideoEntries) {
    Build(1, true);
    m_audio.room = 0;  // an audio or effect table with no room holds nothing back in mode 1
    m_effect.room = 0;
    m_ctrl.room = 3;
    ASSERT_EQ(Read(Unit(0, 0x7FFFFFFF)), 0u);
    EXPECT_FALSE(DemuxIn(Demux(90000)));
    m_ctrl.room = 4;
    // No second Read is needed: the refused demux attempt left the first read record waiting.
    ASSERT_TRUE(DemuxIn(Demux(90000)));
    // Mode 1 adds no terminate PI after a lone unit, unlike mode 0.
    EXPECT_EQ(VideoTypes(), (std::vector<UInt8>{kPiVideoAvc}));
    EXPECT_EQ(m_audio.written, 0u);
    EXPECT_EQ(m_effect.written, 0u);

}

TEST_F(PiMakeFilterTest, InModeZeroTheAudioTableNeedsItsFourEntriesToo) {
    Build(0);
    m_audio.room = 3;
    ASSERT_EQ(Read(Unit(0, 0x7FFFFFFF)), 0u);
    EXPECT_FALSE(DemuxIn(Demux(90000)));
    m_audio.room = 4;
    EXPECT_TRUE(DemuxIn(Demux(90000)));
    EXPECT_EQ(AudioTypes(), (std::vector<UInt8>{kPiAudioAc3, kPiTerminate}));
}

TEST_F(PiMakeFilterTest, EffectsLandOnTheTimelineAndAnIPictureUnitShowsForItsDuration) {
    Build(0, true);
    const UInt64 fp = 300000;
    PiReadData r = Unit(0, static_cast<UInt32>((fp + 3003 * 15) / 2));
    r.startEffect.on = 1;
    r.startEffect.time = static_cast<UInt32>(fp + 3003 * 2 + 100);  // snapped up to picture 3
    r.startEffect.period = 6006;
    r.startEffect.type = 7;
    r.endEffect.on = 1;
    r.endEffect.time = static_cast<UInt32>(fp + 3003 * 10);
    r.endEffect.type = 8;
    ASSERT_EQ(Read(r), 0u);
    ASSERT_TRUE(DemuxIn(Demux(fp)));
    ASSERT_EQ(m_effect.written, 2u);
    EXPECT_EQ(m_effect.entries[0].type, 7);
    // 306106 lies between picture 2 at 306006 and picture 3 at 309009, and moves up to the later
    // one.
    EXPECT_EQ(m_effect.entries[0].time, static_cast<UInt32>(fp + 3003 * 3));
    EXPECT_EQ(m_effect.entries[0].period, 6006u);
    EXPECT_EQ(m_effect.entries[1].type, 8);

    PiReadData still = Unit(0, 0x7FFFFFFF);
    still.codingType = 1;
    still.unitDuration = 90000;
    ASSERT_EQ(Read(still), 0u);
    ASSERT_TRUE(DemuxIn(Demux(fp)));
    const VideoPiEntry& v = g_video[2];  // after the first unit's terminate PI
    EXPECT_EQ(v.type, kPiVideoAvc);
    // The still starts at the first decode time Demux supplies, one picture before fp, and ends at
    // 296997 + 90000 = 386997.
    EXPECT_EQ(v.startPtm, static_cast<UInt32>(fp - 3003));
    EXPECT_EQ(v.endPtm, static_cast<UInt32>(fp - 3003 + 90000));
    EXPECT_EQ(v.dispEndPtm, v.endPtm);
    EXPECT_EQ(v.flags24 & 1, 1);
    EXPECT_EQ(v.iPictureOnly, 1);
    // Records 0 and 1 belong to the first unit and its terminate PI.
    EXPECT_EQ(m_sync[2].startField, 1u);
}

TEST_F(PiMakeFilterTest, TheTimelinePassingBit33WrapsWithItsReport) {
    Build(0);
    const UInt64 fp = (UInt64{1} << 33) - 3003 * 5;  // the stream's own times wrap inside the unit
    ASSERT_EQ(Read(Unit(0, 0x7FFFFFFF)), 0u);
    // Capture starts before the demux record goes in, because the report is printed during that
    // call.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(DemuxIn(Demux(fp)));
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find(" !!! m_totalDuration overflow !!!"), std::string::npos) << said;
    EXPECT_NE(said.find(" -> 0x"), std::string::npos);
    // The unit ends at 2^33 + 30030, which has to come back below 2^33.
    EXPECT_LT(m_filter->GetTotalDuration(), UInt64{1} << 33);
    // IN is 0 and OUT doubles to 0xFFFFFFFE, both before the first picture at 2^33 - 15015.
    EXPECT_EQ(m_sync[0].startField, 0u);  // IN and OUT leave nothing of it on screen
}

TEST_F(PiMakeFilterTest, CountsOtherThanOneAreRefusedAndNothingMoves) {
    Build(0);
    BaseList list(2);
    m_readOut.GetWritePointer(&list);
    // The slot is already fetched, so it is the count alone that is refused.
    EXPECT_EQ(m_readOut.SetWriteNum(2), PiMakeFilter::E_INVALID_ARG);
    EXPECT_EQ(m_demuxOut.SetWriteNum(0), PiMakeFilter::E_INVALID_ARG);
    EXPECT_EQ(m_filter->Control(1), PiMakeFilter::E_INTERNAL);
    // A full read ring (count + 1 records) gives no slot.
    for (int i = 0; i < 5; ++i) ASSERT_EQ(Read(Unit(0, 0x7FFFFFFF)), 0u);
    // Five reads fit before this one, which also shows that the refused write above used up no
    // record.
    EXPECT_EQ(Read(Unit(0, 0x7FFFFFFF)), 0xFFFFFFFFu);
    EXPECT_EQ(m_ctrl.written, 0u);
}

}  // namespace
