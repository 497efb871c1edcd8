// The still camera's AVCHD playback over its graph on a card: the AVCHD reader asks a
// database that answers as the case sets it for the units of a stream file, the
// demultiplexer takes them apart for a decoder that offers no room yet; the decoder's and the
// play-etc manager's reports are the case's.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "mpr/codec/movie_decoder_if.h"
#include "mpr/dfs/tests/dfs_fixture.h"
#include "mpr/filter/demux/hdavc/hdavc_demultiplex_filter.h"
#include "mpr/filter/read/cache/stream_cache.h"
#include "mpr/filter/read/hdavc/hdavc_reader_filter.h"
#include "mpr/player/pi_make_filter.h"
#include "mpr/player/play_movie_dsc.h"
#include "mpr/player/play_movie_graph.h"
#include "mpr/player/player_mcmd.h"
#include "mpr/utils/mpr_util_lock.h"
#include "platform/hw/hw.h"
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

// The medium's database as the case sets it: contents 1..3 of group 1, each read as the
// units of one stream file over and over (the reading stops when the units read ahead fill
// the lists).
struct DatabaseScript {
    UInt32 flushCode = 0;
    UInt32 setAttributes = 0;
    pub_EntryId::EntryId entry{};
    Int32 startPoint = 0;
    UInt32 reads = 0;
    UInt32 handle = 0;
    std::vector<UInt32> units;  // the units' sizes in the file, in order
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
        // Forward is a non-zero direction, as the database's.
        if (id == 0 || id > 3 || (direction != 0 ? id == 3 : id == 1)) return hdavc::kNotFound;
        *next = pub_EntryId::EntryId{current->entryType, current->groupId, direction != 0 ? id + 1 : id - 1};
        return 0;
    }
    UInt32 OpenPBFile() override { return 0; }
    UInt32 ClosePBFile() override { return 0; }
    UInt32 GetReadInfo(hdAvcIfo_ReadInfo* info) override {
        std::memset(info, 0, sizeof *info);
        std::memcpy(info->fileName, "00000.MTS", 9);
        std::memcpy(info->dirName, "STREAM", 6);
        info->fileHandle = g_db.handle;
        const size_t n = g_db.units.size();
        UInt32 address = 0;
        for (size_t i = 0; i < g_db.reads % n; ++i) address += g_db.units[i];
        info->epAddress[0] = address;
        info->sizeOfFullFrame = g_db.units[g_db.reads % n];
        info->sizeOfOnlyI = info->sizeOfFullFrame;
        info->videoPid = 0x1011;
        info->audioPid = 0x1100;
        const UInt32 avc = 3, ac3 = 0, frame = 3003;
        std::memcpy(info->video, &avc, 4);
        std::memcpy(info->audio, &ac3, 4);
        std::memcpy(info->ptm + 12, &frame, 4);
        info->ep[51] = 1;
        // Each pass over the file starts a new stream.
        info->ptm[49] = g_db.reads > 0 && g_db.reads % n == 0 ? 1 : 0;
        ++g_db.reads;
        return 0;
    }
};

// A stream of `units` units, each one video PES packet of `bytes` bytes (PID 0x1011) with
// its times, as 192-byte source packets.
std::string avchd_stream(UInt32 units, UInt32 bytes, std::vector<UInt32>* sizes) {
    std::string out;
    UInt8 cc = 0;
    for (UInt32 u = 0; u < units; ++u) {
        std::vector<UInt8> pes = {0, 0, 1, 0xE0, 0, 0, 0x80, 0xC0, 10};
        const UInt64 dts = 90000 + 3003 * UInt64{u}, pts = dts + 3003;
        for (UInt64 t : {pts, dts}) {
            const UInt8 prefix = t == pts ? 3 : 1;
            pes.push_back(static_cast<UInt8>((prefix << 4) | (((t >> 30) & 7) << 1) | 1));
            pes.push_back(static_cast<UInt8>(t >> 22));
            pes.push_back(static_cast<UInt8>((((t >> 15) & 0x7F) << 1) | 1));
            pes.push_back(static_cast<UInt8>(t >> 7));
            pes.push_back(static_cast<UInt8>(((t & 0x7F) << 1) | 1));
        }
        const UInt8 start[] = {0, 0, 0, 1, 9, 0xF0, 0, 0, 0, 1, 0x65};
        pes.insert(pes.end(), start, start + sizeof start);
        while (pes.size() < bytes + 19) pes.push_back(static_cast<UInt8>(pes.size() * 13 + u));
        const size_t before = out.size();
        for (size_t at = 0; at < pes.size(); at += 184) {
            std::string p(192, '\xFF');
            std::fill(p.begin(), p.begin() + 4, '\0');
            p[4] = 0x47;
            p[5] = static_cast<char>((at == 0 ? 0x40 : 0) | 0x10);
            p[6] = 0x11;
            const size_t n = std::min<size_t>(184, pes.size() - at);
            size_t from = 8;
            if (n < 184) {
                p[7] = static_cast<char>(0x30 | (cc & 0x0F));
                p[8] = static_cast<char>(183 - n);
                if (183 - n > 0) p[9] = 0;
                from = 9 + (183 - n);
            } else {
                p[7] = static_cast<char>(0x10 | (cc & 0x0F));
            }
            ++cc;
            std::memcpy(&p[from], pes.data() + at, n);
            out += p;
        }
        sizes->push_back(static_cast<UInt32>(out.size() - before));
    }
    return out;
}

struct Report {
    UInt32 source, code;
    std::vector<UInt32> words;
};

class PlayMovieAvchd : public dfstest::CardTest {
protected:
    void SetUp() override {
        g_db = DatabaseScript();
        StartCard("play-movie-avchd", 32, 64);
        dfs = MountedClient();
        ASSERT_EQ(PutFile(dfs, "\\00000.MTS", avchd_stream(30, 6000, &g_db.units)), 0u);
        ASSERT_EQ(dfs->Open("\\00000.MTS", 0x1, &g_db.handle), 0u);
        cacheArea = static_cast<UInt8*>(hw::ram_ptr(kStreamPhys, kStreamBytes));
        ASSERT_EQ(StreamCache::Init(), 0u);
        ASSERT_EQ(StreamCache::SetArea(cacheArea, kStreamBytes), 0u);
        hdAvcIfo_If::mp_makeSequence = [](UInt32) -> hdAvcIfo_dummySequence* { return new ScriptedDatabase(); };
        database = new hdAvcIfo_If(nullptr, 1);
        hdAvcIfo_If::mp_makeSequence = nullptr;
        ASSERT_EQ(database->GetCreateResult(), 0u);
        InstallPlayMovieGraphs();
        m_savedMaker = PlayMovieFtCtrl::mp_makeMovieDecoder;
        PlayMovieFtCtrl::mp_makeMovieDecoder = &MakeDecoder;
        s_decoderSent = &decoderSent;
        // The areas lie in the machine's RAM, where the demultiplexer's DMA reaches them.
        for (UInt32 i = 0; i < 64; ++i) {
            const UInt32 phys = kAreasPhys + i * kAreaBytes;
            auto* at = static_cast<UInt8*>(hw::ram_ptr(phys, kAreaBytes));
            table[i] = MemAreaInfo{at, phys, kAreaBytes, 0, static_cast<Int64>(reinterpret_cast<uintptr_t>(at)) - phys};
        }
        cam = new PlayMovieDsc(this, &PlayMovieAvchd::OnFilter);
        cam->SetSequenceCallback(&PlayMovieAvchd::OnAnswer, this);
        // The stream area is the cache's.
        table[11] = MemAreaInfo{cacheArea, kStreamPhys, kStreamBytes, 0,
                                static_cast<Int64>(reinterpret_cast<uintptr_t>(cacheArea)) - kStreamPhys};
        cam->SetMemoryTable(table);
        cam->SetMediaInstance(nullptr, dfs, nullptr);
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
        if (g_db.handle != 0) dfs->Close(g_db.handle, 0);
        dfstest::CardTest::TearDown();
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
        ASSERT_TRUE(Take(PlayMovieCam::kSrcDemux, BaseDemultiplexFilter::CMD_DMX_RUN));
        ASSERT_TRUE(Take(PlayMovieCam::kSrcReader, BaseMovieReaderFilter::CMD_RUN));
        Event(PlayMovieCam::kSrcDecoder, 19, {0, PlayMovieDsc::kNextEnter});
        Event(PlayMovieCam::kSrcDecoder, 3, {0});
        Event(PlayMovieCam::kSrcDecoder, 4, {0});
        Event(PlayMovieCam::kSrcDecoder, 14, {0});
        Event(PlayMovieCam::kSrcEtc, 6, {0});
    }

    static constexpr UInt32 kAreaBytes = 8192;
    static constexpr UInt32 kStreamBytes = 0x100000;
    static constexpr UInt32 kAreasPhys = 0x16000000;
    static constexpr UInt32 kStreamPhys = 0x16200000;
    dfs_If* dfs = nullptr;
    UInt8* cacheArea = nullptr;
    hdAvcIfo_If* database = nullptr;
    MemAreaInfo table[64];
    PlayMovieDsc* cam = nullptr;
    PlayMovieFtCtrlHdAvcGraph* graph = nullptr;
    HdAvcReaderFilter* reader = nullptr;
    HdAvcDemultiplexFilter* dmx = nullptr;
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
    EXPECT_EQ(r.streamBufferOverflowThreshold, kStreamBytes / 2) << "an area under 2 MB: half of it";
    EXPECT_EQ(r.streamBufferUnderflowThreshold, kStreamBytes / 4);
    EXPECT_EQ(r.base.p_dfs, dfs);
    EXPECT_EQ(r.streamAddressListSize, 0x500u);
    EXPECT_EQ(r.dmxInfoListSize, 128u);
    EXPECT_EQ(r.dmxInfoListOverflowThreshold, 128u);
    EXPECT_EQ(r.dmxInfoListUnderflowThreshold, 50u);
    EXPECT_EQ(r.p_hdAvcIfo, database);
    const HdAvcDemultiplexFilter::DmxInitParam& d = dmx->GetInitParam();
    EXPECT_EQ(d.linkListAreaAdr, cam->GetArea(PlayMedia::kDmxDMALinkListArea).logical);
    EXPECT_EQ(d.linkListAreaSize, kAreaBytes);
    EXPECT_EQ(d.memOffsetTs, cam->GetArea(PlayMedia::kStreamBuffer).offset);
    EXPECT_EQ(d.memOffsetVideoEs, cam->GetArea(PlayMedia::kVideoES).offset);
    EXPECT_EQ(d.videoInfoListNum, 300u);
    EXPECT_EQ(d.tsListNum, 64u);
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
    // The maker's effect PIs reach the decoder only on a playback with a transition effect.
    PiMakeFilter* maker = graph->GetPiMake();
    EXPECT_EQ(graph->ConnectFilter(false), 0u);
    EXPECT_TRUE(maker->GetDecodeVideoPiOutputPlug()->IsConnected());
    EXPECT_FALSE(maker->GetEffectPiOutputPlug()->IsConnected());
    EXPECT_EQ(graph->ConnectFilter(true), 0u);
    EXPECT_TRUE(maker->GetEffectPiOutputPlug()->IsConnected());
    EXPECT_TRUE(cam->GetFtCtrl().GetMovieDecoder()->GetEffectPiInputPlug()->IsConnected());
}

// A graph whose filters were never made has no picture-information maker to clear.
TEST(PlayMovieAvchdGraph, ClearingWithoutTheMakerIsRefusedAsNotReady) {
    PlayMovieFtCtrl ctrl;
    PlayMovieFtCtrlHdAvcGraph graph(&ctrl);
    EXPECT_EQ(graph.ClearInfoTable(), PlayErr::kNotReady);
}

// A start from the top reads the entry by the EP form at EP 0: the reader reads the stream
// file's units ahead until its lists are full, the demultiplexer has taken the first apart
// and waits for the decoder's room; the machine plays once the decoder shows the first
// picture, and a stop is answered after the three stops and the flush.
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
    for (int i = 0; i < 5000 && reader->GetMode() != BaseMovieReaderFilter::MODE_SUSPEND; ++i) MprUtil_SleepMilli(1);
    EXPECT_EQ(reader->GetMode(), BaseMovieReaderFilter::MODE_SUSPEND);
    EXPECT_GT(g_db.reads, g_db.units.size()) << "the units read ahead, past the file's end and again";
    EXPECT_NE(dmx->GetState(), BaseDemultiplexFilter::ST_STOP);
    EXPECT_GE(reader->HeldAreas(), 1u);

    Post(PlayMovieCam::CMD_PbStop);
    Event(PlayMovieCam::kSrcDecoder, 12, {0});
    ASSERT_TRUE(Take(PlayMovieCam::kSrcReader, BaseMovieReaderFilter::CMD_STOP));
    ASSERT_TRUE(Take(PlayMovieCam::kSrcDemux, BaseDemultiplexFilter::CMD_DMX_STOP));
    EXPECT_EQ(LastAnswer(PlayMovieCam::CBID_PbStop), 0xFFFFFFFFu) << "not before the flush";
    Event(PlayMovieCam::kSrcEtc, 6, {0});
    EXPECT_EQ(LastAnswer(PlayMovieCam::CBID_PbStop), 0u);
    EXPECT_EQ(cam->GetState(), PlayMovieCam::STATE_IDLE);
    EXPECT_EQ(dmx->GetState(), BaseDemultiplexFilter::ST_STOP);
    // Stopped, the reader answers the entry played from the play side information's record.
    PlayMovieFtCtrlMedia::EntryId entry{};
    EXPECT_EQ(cam->GetFtCtrl().GetCurrentEntryId(&entry), 0u);
    EXPECT_EQ(entry.contentId, 1u);
}

// The filters' codes reach the machine: a database that cannot flush makes the READY
// unreadable, which ends the start with its code; a unit the demultiplexer fails (the
// console's error, 0x5E000024) stops it, and the machine starts the playback again.
TEST_F(PlayMovieAvchd, TheFiltersCodesEndTheStart) {
    g_db.flushCode = 0xA0800001;
    Start();
    ASSERT_TRUE(Take(PlayMovieCam::kSrcReader, BaseMovieReaderFilter::CMD_READY));
    EXPECT_EQ(LastAnswer(PlayMovieCam::CBID_PbStart), 0x1C000033u);
    EXPECT_EQ(cam->GetState(), PlayMovieCam::STATE_IDLE);

    g_db.flushCode = 0;
    dmx->ArmErrorInjection();
    answers.clear();
    Start();
    ASSERT_TRUE(Take(PlayMovieCam::kSrcReader, BaseMovieReaderFilter::CMD_READY));
    ASSERT_TRUE(Take(PlayMovieCam::kSrcDemux, BaseDemultiplexFilter::CMD_DMX_RUN));
    ASSERT_TRUE(Take(PlayMovieCam::kSrcReader, BaseMovieReaderFilter::CMD_RUN));
    ASSERT_TRUE(Take(PlayMovieCam::kSrcDemux, BaseDemultiplexFilter::EVT_DMX_STOP_ERROR));
    Take(PlayMovieCam::kSrcDemux, BaseDemultiplexFilter::CMD_DMX_STOP, 1000);
    EXPECT_EQ(dmx->GetState(), BaseDemultiplexFilter::ST_STOP);
    // The restart waits for the reader's pause too, which may come after the demultiplexer's
    // stop.
    EXPECT_TRUE(Take(PlayMovieCam::kSrcReader, BaseMovieReaderFilter::CMD_PAUSE));
    // The machine starts the playback again from where it was: the flush, then the reader's
    // clear, its position kept.
    EXPECT_EQ(cam->GetState(), PlayMovieCam::STATE_RESTART);
    EXPECT_EQ(cam->GetStateSub(), PlayMovieCam::STATE_SUB_WAIT_FLUSH);
    Event(PlayMovieCam::kSrcEtc, 6, {0});
    EXPECT_TRUE(Take(PlayMovieCam::kSrcReader, BaseMovieReaderFilter::CMD_CLEAR));
    EXPECT_EQ(cam->GetState(), PlayMovieCam::STATE_RESTART);
}

// Playing, the demultiplexer's thread reads the reader's lists and the reader's tells it of
// each unit: the graph ends both threads before it deletes either filter.
TEST_F(PlayMovieAvchd, TheGraphEndsBothThreadsBeforeItDeletesAFilter) {
    StartToPlaying();
    ASSERT_EQ(cam->GetState(), PlayMovieCam::STATE_PLAY_RUNNING);
    ASSERT_NE(dmx->GetState(), BaseDemultiplexFilter::ST_STOP);
    const bool savedInf = PlayerMcmd::InfMsgFlag, savedStt = BaseMovieReaderMcmd::m_stt.GetEnable();
    PlayerMcmd::InfMsgFlag = true;
    BaseMovieReaderMcmd::m_stt.SetEnable(true);
    testing::internal::CaptureStdout();
    delete cam;
    cam = nullptr;
    const std::string out = testing::internal::GetCapturedStdout();
    PlayerMcmd::InfMsgFlag = savedInf;
    BaseMovieReaderMcmd::m_stt.SetEnable(savedStt);
    const size_t readerEnd = out.find("-> MODE_TERMINATE"), dmxEnd = out.find("-> ST_TERMINATE");
    const size_t firstDelete = out.find("delete [MOVIE-READER]");
    ASSERT_NE(firstDelete, std::string::npos) << out;
    ASSERT_NE(readerEnd, std::string::npos) << out;
    ASSERT_NE(dmxEnd, std::string::npos) << out;
    EXPECT_LT(readerEnd, firstDelete) << out;
    EXPECT_LT(dmxEnd, firstDelete) << out;
}

}  // namespace
