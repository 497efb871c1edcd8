// The still camera's AVCHD playback over its graph: the AVCHD reader asks a database that
// answers as the case sets it (units without stream bytes, which the demultiplexer, a
// stand-in without a stream, answers for with the codes the case sets); the decoder's and
// the play-etc manager's reports are the case's.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "mpr/codec/movie_decoder_if.h"
#include "mpr/filter/read/cache/stream_cache.h"
#include "mpr/filter/demux/hdAvc/hd_avc_demultiplex_stand_in.h"
#include "mpr/filter/read/hdAvc/hd_avc_reader_filter.h"
#include "mpr/player/play_movie_dsc.h"
#include "mpr/player/play_movie_graph.h"
#include "mpr/utils/mpr_util_lock.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"

namespace {

std::vector<UInt32>* s_decoderSent = nullptr;

class Decoder : public MovieDecoderIf {
public:
    UInt32 Control(UInt32 command) override {
        if (s_decoderSent != nullptr) s_decoderSent->push_back(command);
        return 0;
    }
};
MovieDecoderIf* MakeDecoder() { return new Decoder(); }

// The medium's database as the case sets it: contents 1..3 of group 1, each read as endless
// units of no stream bytes (the reading stops when the units read ahead fill the lists).
struct DatabaseScript {
    UInt32 flushCode = 0;
    UInt32 setAttributes = 0;
    pub_EntryId::EntryId entry{};
    Int32 startPoint = 0;
    UInt32 reads = 0;
};
DatabaseScript g_db;

class ScriptedDatabase : public hdAvcIfo_dummySequence {
public:
    UInt32 FlushFileInfo() override { return g_db.flushCode; }
    UInt32 SetPBAttribute(UInt32, UInt32, Int32, UInt32, const pub_EntryId::EntryId* entry, Int32 startPoint, UInt32,
                          const pub_EntryId::EntryId*, Int32) override {
        ++g_db.setAttributes;
        g_db.entry = *entry;
        g_db.startPoint = startPoint;
        return 0;
    }
    UInt32 GetResumeInfo(hdAvcIfo_EntryResumeInfo* record) override {
        *record = hdAvcIfo_EntryResumeInfo{};
        record->entry = g_db.entry;
        return 0;
    }
    UInt32 ResumeInfoToPlayPosition(const hdAvcIfo_EntryResumeInfo*, pub_EntryId::EntryId* entry) override {
        *entry = g_db.entry;
        return 0;
    }
    UInt32 GetNextEntryId(const pub_EntryId::EntryId* current, UInt32 direction, pub_EntryId::EntryId* next) override {
        const UInt32 id = current->contentId;
        if (id == 0 || id > 3 || (direction == 0 ? id == 3 : id == 1)) return hdavc::kNotFound;
        *next = pub_EntryId::EntryId{current->entryType, current->groupId, direction == 0 ? id + 1 : id - 1};
        return 0;
    }
    UInt32 OpenPBFile() override { return 0; }
    UInt32 ClosePBFile() override { return 0; }
    UInt32 GetReadInfo(hdAvcIfo_ReadInfo* info) override {
        std::memset(info, 0, sizeof *info);
        std::memcpy(info->fileName, "00000.MTS", 9);
        std::memcpy(info->dirName, "STREAM", 6);
        info->ep[51] = 1;
        ++g_db.reads;
        return 0;
    }
};

struct Report {
    UInt32 source, code;
    std::vector<UInt32> words;
};

class PlayMovieAvchd : public testing::Test {
protected:
    void SetUp() override {
        g_db = DatabaseScript();
        cacheArea.assign(0x40000, 0);
        ASSERT_EQ(StreamCache::Init(), 0u);
        ASSERT_EQ(StreamCache::SetArea(cacheArea.data(), static_cast<UInt32>(cacheArea.size())), 0u);
        hdAvcIfo_If::mp_makeSequence = [](UInt32) -> hdAvcIfo_dummySequence* { return new ScriptedDatabase(); };
        database = new hdAvcIfo_If(nullptr, 1);
        hdAvcIfo_If::mp_makeSequence = nullptr;
        ASSERT_EQ(database->GetCreateResult(), 0u);
        InstallPlayMovieGraphs();
        m_savedMaker = PlayMovieFtCtrl::mp_makeMovieDecoder;
        PlayMovieFtCtrl::mp_makeMovieDecoder = &MakeDecoder;
        s_decoderSent = &decoderSent;
        backing.assign(64 * kAreaBytes, 0);
        for (UInt32 i = 0; i < 64; ++i) {
            UInt8* at = backing.data() + i * kAreaBytes;
            table[i] = MemAreaInfo{at, 0x10000000 + i * kAreaBytes, kAreaBytes, 0,
                                   static_cast<Int64>(reinterpret_cast<uintptr_t>(at)) - (0x10000000 + i * kAreaBytes)};
        }
        cam = new PlayMovieDsc(this, &PlayMovieAvchd::OnFilter);
        cam->SetSequenceCallback(&PlayMovieAvchd::OnAnswer, this);
        cam->SetMemoryTable(table);
        cam->SetHdAvcIfo(database);
        cam->SetPbAppType(0, 3);  // AVCHD on a card
        const UInt8 enter[3] = {16, 128, 128};
        cam->SetEnterPbStandbyParam(enter, false);
        Post(PlayMovieCam::CMD_EnterPbStandby);
        ASSERT_EQ(cam->GetState(), PlayMovieCam::STATE_IDLE) << "the still camera enters at once";
        // The graph is made ahead of the start (which keeps it, the type being the same), so
        // that the case can set the stand-ins' codes first.
        ASSERT_EQ(cam->GetFtCtrl().CreateMoviePlayEtc(), 0u);
        ASSERT_EQ(cam->GetFtCtrl().CreatePlayFilters(), 0u);
        graph = dynamic_cast<PlayMovieFtCtrlHdAvcGraph*>(cam->GetFtCtrl().GetFtCtrlMedia());
        ASSERT_NE(graph, nullptr);
        reader = graph->GetReader();
        dmx = graph->GetDemultiplexer();
        ASSERT_NE(reader, nullptr);
        ASSERT_NE(dmx, nullptr);
        ASSERT_NE(graph->GetPiMake(), nullptr);
        answers.clear();
    }
    void TearDown() override {
        delete cam;
        cam = nullptr;
        if (database != nullptr) database->Destroy();
        delete database;
        database = nullptr;
        StreamCache::UnsetArea();
        PlayMovieFtCtrl::mp_makeMovieDecoder = m_savedMaker;
        s_decoderSent = nullptr;
    }

    // The filters' reports, kept for the case to hand to the machine in order. The play-etc
    // manager's own are dropped: the case plays its part.
    static UInt32 OnFilter(UInt32 id, UInt32 code, const void* data, UInt32 size, bool, void* user) {
        auto* self = static_cast<PlayMovieAvchd*>(user);
        if (id == PlayMovieCam::kSrcEtc) return 1;
        Report r{id, code, std::vector<UInt32>(size / 4)};
        if (!r.words.empty()) std::memcpy(r.words.data(), data, r.words.size() * 4);
        std::lock_guard<std::mutex> guard(self->m_lock);
        self->m_reports.push_back(r);
        return 1;
    }
    static UInt32 OnAnswer(UInt32 id, void*, UInt32, UInt32 result, void* user) {
        static_cast<PlayMovieAvchd*>(user)->answers.push_back({id, result});
        return 0;
    }
    void Post(UInt32 event, UInt32 errCode = 0) {
        cam->SetEventId(event);
        cam->SetErrCode(errCode);
        cam->ProcessEvent(nullptr);
    }
    void Event(UInt32 source, UInt32 code, std::vector<UInt32> words) {
        UInt32 event = 0, err = 0;
        cam->ConvertCallback(source, code, words.data(), static_cast<UInt32>(words.size() * 4), &event, &err);
        cam->SetEventId(event);
        cam->SetErrCode(err);
        cam->SetEventData(words.data());
        cam->ProcessEvent(words.data());
    }
    // Hands the filters' reports to the machine as they come, in order, until one of the
    // source and code was handed (and not awaited before); false when none comes in time.
    bool Take(UInt32 source, UInt32 code, int waitMs = 5000) {
        for (int i = 0; i <= waitMs; ++i) {
            std::vector<Report> got;
            {
                std::lock_guard<std::mutex> guard(m_lock);
                got.swap(m_reports);
            }
            for (Report& r : got) {
                Event(r.source, r.code, r.words);
                m_handed.push_back({r.source, r.code});
            }
            for (size_t k = 0; k < m_handed.size(); ++k) {
                if (m_handed[k].first == source && m_handed[k].second == code) {
                    m_handed.erase(m_handed.begin() + static_cast<long>(k));
                    return true;
                }
            }
            MprUtil_SleepMilli(1);
        }
        return false;
    }
    UInt32 LastAnswer(UInt32 id) const {
        for (auto it = answers.rbegin(); it != answers.rend(); ++it)
            if (it->first == id) return it->second;
        return 0xFFFFFFFF;
    }
    void Start(Int32 startMs = 0) {
        cam->SetPbStartParam({0, 1, 1}, PlayMovieCam::FWD, startMs, -1, false, false, false, {});
        Post(PlayMovieCam::CMD_PbStart);
    }
    // From the reader's READY to the first picture on screen.
    void StartToPlaying() {
        Start();
        ASSERT_TRUE(Take(PlayMovieCam::kSrcReader, BaseMovieReaderFilter::CMD_READY));
        ASSERT_TRUE(Take(PlayMovieCam::kSrcDemux, HdAvcDemultiplexStandIn::CMD_DMX_RUN));
        ASSERT_TRUE(Take(PlayMovieCam::kSrcReader, BaseMovieReaderFilter::CMD_RUN));
        Event(PlayMovieCam::kSrcDecoder, 19, {0, PlayMovieDsc::kNextEnter});
        Event(PlayMovieCam::kSrcDecoder, 3, {0});
        Event(PlayMovieCam::kSrcDecoder, 4, {0});
        Event(PlayMovieCam::kSrcDecoder, 14, {0});
        Event(PlayMovieCam::kSrcEtc, 6, {0});
    }

    static constexpr UInt32 kAreaBytes = 8192;
    sys::AttachThread m_attach;  // the case's thread takes part in the machine's time with the filters'
    std::vector<UInt8> backing;
    std::vector<UInt8> cacheArea;
    hdAvcIfo_If* database = nullptr;
    MemAreaInfo table[64];
    PlayMovieDsc* cam = nullptr;
    PlayMovieFtCtrlHdAvcGraph* graph = nullptr;
    HdAvcReaderFilter* reader = nullptr;
    HdAvcDemultiplexStandIn* dmx = nullptr;
    std::vector<UInt32> decoderSent;
    std::vector<std::pair<UInt32, UInt32>> answers;

private:
    std::mutex m_lock;
    std::vector<Report> m_reports;
    std::vector<std::pair<UInt32, UInt32>> m_handed;
    MovieDecoderIf* (*m_savedMaker)() = nullptr;
};

// The graph's filters: the reader on thread 38 with thresholds from the stream area and the
// medium's database, the demultiplexer's record from the memory table.
TEST_F(PlayMovieAvchd, TheGraphIsMadeOverTheOwnersAreas) {
    const HdAvcReaderInitParam& r = reader->InitParam();
    EXPECT_EQ(r.streamBufferOverflowThreshold, kAreaBytes / 2) << "an area under 2 MB: half of it";
    EXPECT_EQ(r.streamBufferUnderflowThreshold, kAreaBytes / 4);
    EXPECT_EQ(r.streamAddressListSize, 0x500u);
    EXPECT_EQ(r.dmxInfoListSize, 128u);
    EXPECT_EQ(r.dmxInfoListOverflowThreshold, 128u);
    EXPECT_EQ(r.dmxInfoListUnderflowThreshold, 50u);
    EXPECT_EQ(r.p_hdAvcIfo, database);
    const HdAvcDmxInitParam& d = dmx->InitParam();
    EXPECT_EQ(d.p_linkListArea, cam->GetArea(PlayMedia::kDmxDMALinkListArea).logical);
    EXPECT_EQ(d.linkListSize, kAreaBytes);
    EXPECT_EQ(d.tsInfoCount, 300u);
    EXPECT_EQ(d.pesCount, 64u);
    EXPECT_EQ(cam->GetFtCtrl().GetMovieReader(), reader);
    EXPECT_EQ(cam->GetFtCtrl().GetDemux(), dmx);
    // Entry ids come from the database through the reader: its neighbours, none past the ends.
    PlayMovieFtCtrlMedia::EntryId entry{};
    EXPECT_EQ(cam->GetFtCtrl().GetNextEntryId({0, 1, 2}, true, &entry), 0u);
    EXPECT_EQ(entry.contentId, 3u);
    EXPECT_EQ(cam->GetFtCtrl().GetNextEntryId({0, 1, 3}, true, &entry), PlayErr::kEntryNotFound)
        << "0xA0810005 as 0x55000006, converted";
    EXPECT_EQ(cam->GetFtCtrl().GetNextEntryId({0, 1, 2}, false, &entry), 0u);
    EXPECT_EQ(entry.contentId, 1u);
}

// A start from the top reads the entry by the EP form at EP 0, plays once the decoder shows
// the first picture, and a stop is answered after the three stops and the flush.
TEST_F(PlayMovieAvchd, AStreamStartsPlaysAndStops) {
    StartToPlaying();
    EXPECT_EQ(cam->GetState(), PlayMovieCam::STATE_PLAY_RUNNING);
    EXPECT_EQ(LastAnswer(PlayMovieCam::CBID_PbStart), 0u);
    EXPECT_EQ(g_db.setAttributes, 1u);
    EXPECT_EQ(g_db.entry.contentId, 1u);
    EXPECT_EQ(g_db.startPoint, 0);
    const HdAvcReadAttributeEp& ep = reader->EpAttribute();
    EXPECT_EQ(ep.entryId.contentId, 1u);
    EXPECT_EQ(ep.startEp, 0u) << "a start time of 0 is the top EP";
    EXPECT_EQ(ep.playType, 0u);
    EXPECT_EQ(ep.codingType, 0u);
    EXPECT_EQ(ep.endEp, 0xFFFFFFFFu);
    EXPECT_EQ(ep.b_endPointValid, 0u);
    EXPECT_TRUE(dmx->IsRunning());
    // The units are read ahead until the lists are full; the reading then waits.
    for (int i = 0; i < 5000 && reader->GetMode() != BaseMovieReaderFilter::MODE_SUSPEND; ++i) MprUtil_SleepMilli(1);
    EXPECT_EQ(reader->GetMode(), BaseMovieReaderFilter::MODE_SUSPEND);
    EXPECT_GE(g_db.reads, 100u);

    Post(PlayMovieCam::CMD_PbStop);
    Event(PlayMovieCam::kSrcDecoder, 12, {0});
    ASSERT_TRUE(Take(PlayMovieCam::kSrcReader, BaseMovieReaderFilter::CMD_STOP));
    ASSERT_TRUE(Take(PlayMovieCam::kSrcDemux, HdAvcDemultiplexStandIn::CMD_DMX_STOP));
    EXPECT_EQ(LastAnswer(PlayMovieCam::CBID_PbStop), 0xFFFFFFFFu) << "not before the flush";
    Event(PlayMovieCam::kSrcEtc, 6, {0});
    EXPECT_EQ(LastAnswer(PlayMovieCam::CBID_PbStop), 0u);
    EXPECT_EQ(cam->GetState(), PlayMovieCam::STATE_IDLE);
    EXPECT_FALSE(dmx->IsRunning());
    // Stopped, the reader answers the entry played from the play side information's record.
    PlayMovieFtCtrlMedia::EntryId entry{};
    EXPECT_EQ(cam->GetFtCtrl().GetCurrentEntryId(&entry), 0u);
    EXPECT_EQ(entry.contentId, 1u);
}

// The filters' codes reach the machine: a database that cannot flush makes the READY
// unreadable, which ends the start with its code; a demultiplexer RUN failure takes the stop
// path and answers the start.
TEST_F(PlayMovieAvchd, TheFiltersCodesEndTheStart) {
    g_db.flushCode = 0xA0800001;
    Start();
    ASSERT_TRUE(Take(PlayMovieCam::kSrcReader, BaseMovieReaderFilter::CMD_READY));
    EXPECT_EQ(LastAnswer(PlayMovieCam::CBID_PbStart), 0x1C000033u);
    EXPECT_EQ(cam->GetState(), PlayMovieCam::STATE_IDLE);

    g_db.flushCode = 0;
    dmx->SetAnswer(HdAvcDemultiplexStandIn::CMD_DMX_RUN, 0x5b000009);
    answers.clear();
    Start();
    ASSERT_TRUE(Take(PlayMovieCam::kSrcReader, BaseMovieReaderFilter::CMD_READY));
    ASSERT_TRUE(Take(PlayMovieCam::kSrcDemux, HdAvcDemultiplexStandIn::CMD_DMX_RUN));
    ASSERT_TRUE(Take(PlayMovieCam::kSrcReader, BaseMovieReaderFilter::CMD_RUN));
    // The stop path: the stand-ins answer their stops, the case the decoder's and the flush.
    const bool idle = cam->GetState() == PlayMovieCam::STATE_IDLE;
    if (!idle) Event(PlayMovieCam::kSrcDecoder, 12, {0});
    Take(PlayMovieCam::kSrcReader, BaseMovieReaderFilter::CMD_STOP, 1000);
    if (cam->GetState() != PlayMovieCam::STATE_IDLE) Event(PlayMovieCam::kSrcEtc, 6, {0});
    EXPECT_EQ(cam->GetState(), PlayMovieCam::STATE_IDLE);
    EXPECT_EQ(LastAnswer(PlayMovieCam::CBID_PbStart), 0x1C00000Fu) << "0x5b000009 converted";
}

}  // namespace
