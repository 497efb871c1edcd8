// An AVCHD movie recording from enter to exit on the machine's clock through the real graph:
// the movie encoder interface over the simulated codec (H.264 and AC-3), the AVCHD
// multiplexer and stream writer, onto a FAT32 card through the medium's database. The
// stream file is checked with ffprobe and the project's transport-stream checker; the card
// with fsck. The media manager is a double that lends the card's client, database, ARI
// table and MD-pack builder.
#include <gtest/gtest.h>

#include "cmake/test_main.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fs/fsys/tests/fsys_fixture.h"
#include "mp4lib/testfile/mp4_test_util.h"
#include "mpr/utils/clock_lib.h"
#include "mpr/codec/codec_drv.h"
#include "mpr/codec/movie_encoder_if.h"
#include "mpr/core/feature/tests/fea_mmgr_double.h"
#include "mpr/filter/mux/hdavc/mdv_if.h"
#include "ifo/hdavc/hdavc_lib.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "mpr/filter/write/hdavc/tests/hdavc_db_card.h"
#include "mpr/memlib/mem_info.h"
#include "mpr/recorder/ari.h"
#include "mpr/recorder/avchd_mrec_flt_mgr.h"
#include "mpr/recorder/rec_movie_dsc/rec_movie_dsc.h"
#include "mpr/recorder/rec_movie_thm.h"
#include "mpr/recorder/recorder.h"
#include "platform/hw/hw.h"
#include "platform/sys/sys.h"

namespace avchd_rec_graph_test {

struct Heard {
    UInt32 event;
    UInt32 word;
    bool taken = false;
};

class Listener {
public:
    static UInt32 Callback(UInt32, UInt32 event, void* data, UInt32 size, void* self) {
        UInt32 word = 0;
        if (data != nullptr && size >= 4) std::memcpy(&word, data, 4);
        auto* l = static_cast<Listener*>(self);
        l->m_lock.lock();
        l->m_heard.push_back(Heard{event, word});
        l->m_lock.unlock();
        return 0;
    }
    // The first event of the id not yet taken, waiting up to `ms` machine milliseconds.
    bool Wait(UInt32 event, UInt32* word, int ms = 30000) {
        for (int i = 0; i < ms / 5; ++i) {
            m_lock.lock();
            for (Heard& h : m_heard) {
                if (h.event == event && !h.taken) {
                    if (word != nullptr) *word = h.word;
                    h.taken = true;
                    m_lock.unlock();
                    return true;
                }
            }
            m_lock.unlock();
            sys::sleep_ns(5 * 1000000);
        }
        m_lock.lock();
        for (const Heard& h : m_heard) std::printf("heard %u 0x%08X\n", h.event, h.word);
        m_lock.unlock();
        return false;
    }

private:
    sys::Mutex m_lock;
    std::vector<Heard> m_heard;
};

// The recording units the writer hands to the database, as the transport-stream checker
// reads a multiplexer's records ("ep N: ..." and "ruv N: ..." lines).
class UnitLog {
public:
    static void Report(const RuvTable::RuvInfo& ruv, const pub_MuxDmx::RecEpInfo* eps, void* self) {
        auto* log = static_cast<UnitLog*>(self);
        log->m_lock.lock();
        char line[160];
        for (UInt32 i = 0; i < ruv.epuNum; ++i) {
            std::snprintf(line, sizeof line, "ep %u: size %u firstVideoPacketOffset %u\n", log->m_eps++, eps[i].size,
                          eps[i].firstVideoPacketOffset);
            log->m_text += line;
        }
        std::snprintf(line, sizeof line, "ruv %u: first %u last %u divide %u epuNum %u ruvSize %u\n", log->m_ruvs++,
                      ruv.firstRuv, ruv.lastRuv, ruv.divideRuv, ruv.epuNum, ruv.ruvSize);
        log->m_text += line;
        log->m_lock.unlock();
    }
    std::string Take() {
        m_lock.lock();
        std::string text;
        text.swap(m_text);
        m_eps = m_ruvs = 0;
        m_lock.unlock();
        return text;
    }

private:
    sys::Mutex m_lock;
    std::string m_text;
    UInt32 m_eps = 0, m_ruvs = 0;
};
UnitLog* g_units = nullptr;
const AvchdMRecFltMgr* g_manager = nullptr;  // the recording's manager, from its readiness on

// The AVCHD movie media of the recorder, with the writer's units told to the case's log
// once the manager has built the graph.
class TappedRecMovie : public RecMovieThm {
public:
    using RecMovieThm::RecMovieThm;
    static RecMedia* Make(UInt32 type, Recorder* owner, FeaMMgr* mmgr) {
        return type == 5 ? new TappedRecMovie(owner, mmgr) : nullptr;
    }

protected:
    void BeforeReady() override {
        RecMovieThm::BeforeReady();
        const auto* manager = dynamic_cast<const AvchdMRecFltMgr*>(GetFltMgr());
        g_manager = manager;
        if (manager != nullptr && manager->GetHdAvcWriter() != nullptr && g_units != nullptr)
            manager->GetHdAvcWriter()->SetUnitReport(&UnitLog::Report, g_units);
    }
};

// The card's manager: AVCHD recording (codec 0) on a memory card, with the card's client,
// database, ARI table and MD-pack builder.
class CardMMgr : public featest::CountingMMgr {
public:
    dfs_If* GetDfsClient() override { return mp_dfs; }
    hdAvcIfo_If** GetHdAvcIfoRef() override { return mpp_database; }
    ari* GetAri() override { return &m_ari; }
    MdvIf* GetMdv() override { return &m_mdv; }
    dfs_If* mp_dfs = nullptr;
    hdAvcIfo_If** mpp_database = nullptr;
    ari m_ari{2};
    MdvIf m_mdv{1};
};

constexpr UInt32 kPayloadPhys = 0x16000000;
constexpr UInt32 kTablesPhys = 0x16010000;
constexpr UInt32 kLinkPhys = 0x16100000, kLinkSize = 0x100400;
constexpr UInt32 kVideoEsPhys = 0x16300000, kVideoEsSize = 8u << 20;
constexpr UInt32 kAudioEsPhys = 0x16B00000, kAudioEsSize = 512u << 10;
constexpr UInt32 kRingPhys = 0x16C00000, kRingSize = 16u << 20;
constexpr const char* kStream = "\\AVCHD\\BDMV\\STREAM\\00000.MTS";

class AvchdRecGraphTest : public hdavctest::DbCardTest {
protected:
    void SetUp() override {
        if (!mp4test::have("ffprobe") || !mp4test::have("python3")) GTEST_SKIP() << "ffprobe or python3 is not installed";
        g_units = &m_units;
        MovieRecorder::mp_makeMedia = &TappedRecMovie::Make;
        StartDb("avchdrecgraph", nullptr);
        if (HasFatalFailure()) return;
        MemInfo::m_fixedArea[7] = Area(kPayloadPhys, 4096);
        CodecDrv::Open();
        m_mmgr.recCodec = 0;
        m_mmgr.mp_dfs = mp_dfs;
        m_mmgr.mpp_database = &mp_api;
        // The recorder's areas by their index in the media core's table.
        m_table[7] = Area(kVideoEsPhys, kVideoEsSize);
        m_table[9] = Area(kAudioEsPhys, kAudioEsSize);
        m_table[8] = Area(kTablesPhys, 0x2000);
        m_table[10] = Area(kTablesPhys + 0x2000, 0x1000);
        m_table[16] = Area(kTablesPhys + 0x3000, 0x1000);  // the encoder's host status
        m_table[17] = Area(kTablesPhys + 0x4000, 0x1000);
        m_table[14] = Area(kLinkPhys, kLinkSize);
        m_table[11] = Area(kRingPhys, kRingSize);
        // The thumbnail's still stream, its two status words and its information table, as
        // the movie recording's lay-out gives them.
        m_table[30] = Area(kTablesPhys + 0x6000, 0x8000);
        m_table[31] = Area(kTablesPhys + 0xE000, 0x400);
        m_table[32] = Area(kTablesPhys + 0xE400, 0x400);
        m_table[33] = Area(kTablesPhys + 0xF000, 0x2000);
        MovieEncoderIf::SetMdvRecording(&AvchdMRecFltMgr::RecordMdv);  // as the media core does
    }
    void TearDown() override {
        MovieEncoderIf::SetMdvRecording(nullptr);
        delete m_if;
        m_if = nullptr;
        CodecDrv::Close();
        MemInfo::m_fixedArea[7] = MemAreaInfo{};
        MovieRecorder::mp_makeMedia = &RecMovieDsc::Make;
        g_units = nullptr;
        g_manager = nullptr;
        EndDb();
        dfstest::CardTest::TearDown();
    }
    static MemAreaInfo Area(UInt32 phys, UInt32 size) {
        void* p = hw::ram_ptr(phys, size);
        std::memset(p, 0, size);
        return MemAreaInfo{p, phys, size, 0, static_cast<Int64>(reinterpret_cast<uintptr_t>(p)) - phys};
    }
    std::string CopyOut(const char* cardPath, const char* name) {
        std::string path = mp4test::scratch() + "/" + name;
        std::ofstream(path, std::ios::binary) << dfstest::ReadCardFile(mp_dfs, cardPath);
        return path;
    }

    CardMMgr m_mmgr;
    MemAreaInfo m_table[34] = {};
    MovieRecorderIf* m_if = nullptr;
    Listener m_heard;
    UnitLog m_units;
};

// One recording of about two seconds: the stream file holds H.264 and AC-3 that ffprobe
// reads in full, every source packet and record passes the transport-stream checker, and
// the card stays consistent.
TEST_F(AvchdRecGraphTest, ARecordingFromEnterToExitWritesAStreamOtherProgramsRead) {
    m_if = new MovieRecorderIf();
    ASSERT_EQ(m_if->SetCallback(MovieRecorderIf::kUserValue, &Listener::Callback, &m_heard), 0u);
    ASSERT_EQ(m_if->SetMMgrInfo(&m_mmgr, 0), 0u);
    ASSERT_EQ(m_if->SetMemoryTable(m_table), 0u);
    MovieRecRequest request{};
    request.quality = 1;  // SP
    request.audio = 0;    // AC-3, two channels
    request.aspect = 1;
    for (UInt32 i = 0; i < 16; ++i) request.mnfiData[i] = static_cast<UInt8>(0x30 + i);
    ASSERT_EQ(m_if->SetMovieRecParam(&request), 0u);
    const UInt8 date[10] = {0, 0, 0xEA, 0x07, 12, 17, 14, 0, 0, 0};  // 2026-12-17 14:00
    ASSERT_EQ(m_if->SetRecDateInfo(1, date), 0u);

    UInt32 word = 0xFFFFFFFF;
    ASSERT_EQ(m_if->Enter(0), 0u);
    ASSERT_TRUE(m_heard.Wait(MovieRecorderIf::kEvtEnter, &word));
    ASSERT_EQ(word, 0u);
    ASSERT_EQ(m_if->RecStart(), 0u);
    ASSERT_TRUE(m_heard.Wait(2, &word));
    ASSERT_EQ(word, 0u) << "the recording starts";
    ASSERT_NE(g_manager, nullptr);
    {
        // What the encoder was given: AVC in the writer's picture size, the request's
        // quality, no fast recording, the movie thumbnail exactly when the writer got a
        // slot of the ring, the medium's MDV builder.
        const MovieEncoderRunParam& run = g_manager->GetEncParam();
        EXPECT_EQ(run.videoCodec, 4u);
        EXPECT_EQ(run.hSize, 1440u);
        EXPECT_EQ(run.vSize, 1080u);
        EXPECT_EQ(run.pictureQuality, 17u);
        EXPECT_EQ(run.fastRecording, 0u);
        EXPECT_EQ(run.syncStill, g_manager->GetWriteAttribute().p_aviThumbnail != nullptr ? 1u : 0u);
        EXPECT_EQ(run.mdv, &m_mmgr.m_mdv);
    }
    sys::sleep_ns(2 * sys::kNsPerSec);
    ASSERT_EQ(m_if->RecStop(), 0u);
    ASSERT_TRUE(m_heard.Wait(MovieRecorderIf::kEvtRecStop, &word));
    EXPECT_EQ(word, 0u);
    ASSERT_TRUE(m_heard.Wait(6, &word)) << "the last unit written";
    EXPECT_EQ(word, 0u);
    ASSERT_EQ(m_if->Exit(), 0u);
    ASSERT_TRUE(m_heard.Wait(MovieRecorderIf::kEvtExit, &word));
    EXPECT_EQ(word, 0u);

    const std::string stream = CopyOut(kStream, "rec.m2ts");
    const std::string log = mp4test::scratch() + "/rec.log";
    std::ofstream(log) << m_units.Take();
    mp4test::Output probe = mp4test::run("ffprobe -v error " + stream + " 2>&1", true);
    EXPECT_EQ(probe.m_status, 0);
    EXPECT_EQ(probe.m_text, "");
    std::string streams = mp4test::run("ffprobe -v error -show_entries stream=codec_name,width,height,channels "
                                       "-of csv=p=0 " + stream).m_text;
    EXPECT_NE(streams.find("h264,1440,1080"), std::string::npos) << streams;
    EXPECT_NE(streams.find("ac3,2"), std::string::npos) << streams;
    std::string frames = mp4test::run("ffprobe -v error -select_streams v -count_packets -show_entries "
                                      "stream=nb_read_packets -of csv=p=0 " + stream).m_text;
    EXPECT_GE(std::atoi(frames.c_str()), 55) << "about two seconds at 29.97 pictures a second";
    EXPECT_LE(std::atoi(frames.c_str()), 70);
    EXPECT_EQ(mp4test::run("ffmpeg -v error -i " + stream + " -f null - 2>&1", true).m_text, "");
    mp4test::Output check =
        mp4test::run("python3 '" + camera_test_built(AVCHD_TSCHECK) + "' " + stream + " " + log + " --progressive 2>&1",
                     true);
    EXPECT_EQ(check.m_status, 0) << check.m_text;

    // The maker data reached the MD pack parameters the encoder's host status holds.
    const auto* md = reinterpret_cast<const MdvRecParam*>(static_cast<const UInt8*>(m_table[16].logical) + 8);
    EXPECT_EQ(md->hiData, 0x30u) << "the first maker byte of the request";
    EXPECT_EQ(md->mdPackVersion, MdvIf::kMdPackVersion);

    std::string fsck;
    EXPECT_EQ(fsystest::fsck(m_image, false, &fsck), 0) << fsck;

    // The recording is in the card's database: one title whose playlist holds the clip's
    // play item with its video and audio streams and the chapter's mark, each file read by
    // the database checker under its long name, the tree by a disc reader, the card by the
    // database tool.
    const std::string tree = mp4test::scratch() + "/rec_tree", bdmv = tree + "/BDMV/";
    ASSERT_EQ(mp4test::run("mkdir -p '" + bdmv + "PLAYLIST' '" + bdmv + "CLIPINF' '" + bdmv + "STREAM'").m_status, 0);
    const struct {
        const char* card;
        const char* copy;
    } files[] = {{"\\AVCHD\\BDMV\\INDEX.BDM", "index.bdmv"},
                 {"\\AVCHD\\BDMV\\MOVIEOBJ.BDM", "MovieObject.bdmv"},
                 {"\\AVCHD\\BDMV\\PLAYLIST\\00000.MPL", "PLAYLIST/00000.mpls"},
                 {"\\AVCHD\\BDMV\\CLIPINF\\00000.CPI", "CLIPINF/00000.clpi"},
                 {kStream, "STREAM/00000.m2ts"}};
    for (const auto& f : files) {
        const std::string bytes = dfstest::ReadCardFile(mp_dfs, f.card);
        EXPECT_FALSE(bytes.empty()) << f.card;
        std::ofstream(bdmv + f.copy, std::ios::binary) << bytes;
    }
    auto read = [&](const std::string& kind, const std::string& file, const std::string& summary) {
        mp4test::Output o = mp4test::run("python3 '" + camera_test_built(AVCHD_BDCHECK) + "' " + kind + " '" + bdmv +
                                         file + "' | python3 -c \"import json,sys; d=json.load(sys.stdin); print(" +
                                         summary + ")\" 2>&1", true);
        return o.m_status == 0 ? o.m_text : "failed: " + o.m_text;
    };
    EXPECT_EQ(read("index", "index.bdmv", "[t['id'] for t in d['titles']], [t['name'] for t in d['idex']['titles']]"),
              "[1] ['00000']\n");
    EXPECT_EQ(read("mpls", "PLAYLIST/00000.mpls",
                   "' '.join(i['clip'] + ':' + str(len(i['stn']['streams'])) for i in d['play_list']['play_items']), "
                   "len(d['marks'])"),
              "00000:2 1\n");
    EXPECT_EQ(read("clpi", "CLIPINF/00000.clpi", "d['src_packets'] * 192"),
              std::to_string(dfstest::ReadCardFile(mp_dfs, kStream).size()) + "\n");
    // The sound as the clip and the play item describe it, as ffprobe found it: AC-3 (0x81)
    // of two channels (3) at 48 kHz (1).
    EXPECT_EQ(read("clpi", "CLIPINF/00000.clpi",
                   "[(s['coding_type'], s['format'], s['rate']) for s in d['program_info']['programs'][0]['streams'] "
                   "if 'rate' in s]"),
              "[(129, 3, 1)]\n");
    EXPECT_EQ(read("mpls", "PLAYLIST/00000.mpls",
                   "[(s['coding_type'], s['format'], s['rate']) for i in d['play_list']['play_items'] for s in "
                   "i['stn']['streams'] if s['kind'] == 'audio']"),
              "[(129, 3, 1)]\n");
    if (mp4test::have("bd_info")) {
        mp4test::Output info = mp4test::run("bd_info '" + tree + "' 2>&1", true);
        EXPECT_EQ(info.m_status, 0) << info.m_text;
        EXPECT_NE(info.m_text.find("HDMV titles         : 1"), std::string::npos) << info.m_text;
    }
    // The chapter is dated as the writer dates its units: the camera's clock when it began.
    ClockLib::DateTime now{};
    ClockLib::GetDateTime(&now);
    Int16 difference = 1;
    UInt8 recorded[7] = {};
    ASSERT_EQ(mp_api->GetSequence()->GetLib()->GetChapterRecDateTime(0, 0xffff, 1, &difference, recorded), 0u);
    EXPECT_EQ(difference, now.timezone);
    EXPECT_EQ(recorded[0] << 8 | recorded[1], now.year);
    EXPECT_EQ(recorded[2], now.month);
    EXPECT_EQ(recorded[3], now.day);
    EXPECT_LE(recorded[4] * 60 + recorded[5], now.hour * 60 + now.minute);
    EXPECT_GE(recorded[4] * 60 + recorded[5] + 1, now.hour * 60 + now.minute) << "a few seconds ago";
    const std::string copy = mp4test::scratch() + "/rec_card.img";
    ASSERT_EQ(mp4test::run("cp '" + m_image + "' '" + copy + "'").m_status, 0);
    mp4test::Output load = mp4test::run("CAMERA_ROOT='" + tree + "/root' CAMERA_TIME=virtual '" +
                                        camera_test_built(AVCHD_PATH) + "' load '" + copy + "' VX 2>&1", true);
    EXPECT_EQ(load.m_status, 0) << load.m_text;
    EXPECT_NE(load.m_text.find("playlist 00000 NOT_UPDATED\nitem 0 00000 "), std::string::npos) << load.m_text;
    EXPECT_NE(load.m_text.find("mark 0 item 0 "), std::string::npos) << load.m_text;
    EXPECT_NE(load.m_text.find("mismatch 0"), std::string::npos) << load.m_text;
    mp4test::run("rm -rf '" + tree + "' '" + copy + "'");
    std::remove(stream.c_str());
    std::remove(log.c_str());
}

// A recording asked for AAC (request 6, recorder type 3 on an AVCHD medium, whose database
// has no coding type for it) is refused by the database when the first units come, instead
// of its AAC being described as AC-3: the recording stops with an error, no clip, play
// item or title is left of it, and the card stays consistent.
TEST_F(AvchdRecGraphTest, AnAacRecordingIsRefusedByTheDatabaseAndLeavesNoTitle) {
    m_if = new MovieRecorderIf();
    ASSERT_EQ(m_if->SetCallback(MovieRecorderIf::kUserValue, &Listener::Callback, &m_heard), 0u);
    ASSERT_EQ(m_if->SetMMgrInfo(&m_mmgr, 0), 0u);
    ASSERT_EQ(m_if->SetMemoryTable(m_table), 0u);
    MovieRecRequest request{};
    request.quality = 1;  // SP
    request.audio = 6;    // AAC, two channels
    request.aspect = 1;
    ASSERT_EQ(m_if->SetMovieRecParam(&request), 0u);
    EXPECT_EQ(m_if->GetRecorder()->Param().audioType, 3u) << "AAC at 48 kHz";
    UInt32 word = 0xFFFFFFFF;
    ASSERT_EQ(m_if->Enter(0), 0u);
    ASSERT_TRUE(m_heard.Wait(MovieRecorderIf::kEvtEnter, &word));
    ASSERT_EQ(m_if->RecStart(), 0u);
    ASSERT_TRUE(m_heard.Wait(2, &word));
    EXPECT_EQ(word, 0u) << "the recording starts";
    // The first units' refusal stops the recording by itself with the writer's error, and
    // the media goes to its error state.
    ASSERT_TRUE(m_heard.Wait(5, &word)) << "an internal stop";
    EXPECT_EQ(word, 0x1C000003u);
    ASSERT_TRUE(m_heard.Wait(12, &word)) << "the error state";
    EXPECT_EQ(word, 0x1C000003u);
    ASSERT_EQ(m_if->Exit(), 0u);
    ASSERT_TRUE(m_heard.Wait(MovieRecorderIf::kEvtExit, &word));
    UInt32 titles = 99;
    EXPECT_EQ(mp_api->GetSequence()->GetLib()->GetTitleCnt(0, &titles), 0u);
    EXPECT_EQ(titles, 0u);
    EXPECT_EQ(dfstest::ReadCardFile(mp_dfs, "\\AVCHD\\BDMV\\CLIPINF\\00000.CPI"), "<missing>");
    std::string fsck;
    EXPECT_EQ(fsystest::fsck(m_image, false, &fsck), 0) << fsck;
}

// A recording with face detection: the writer takes the encoder's face record over the
// face plug at the recording's last unit, hands its faces to the database and keeps the
// record for the content's registration; the recording ends as one without faces does.
TEST_F(AvchdRecGraphTest, ARecordingWithFaceDetectionEndsAndIsRegistered) {
    m_if = new MovieRecorderIf();
    ASSERT_EQ(m_if->SetCallback(MovieRecorderIf::kUserValue, &Listener::Callback, &m_heard), 0u);
    ASSERT_EQ(m_if->SetMMgrInfo(&m_mmgr, 0), 0u);
    ASSERT_EQ(m_if->SetMemoryTable(m_table), 0u);
    MovieRecRequest request{};
    request.quality = 1;  // SP
    request.audio = 0;    // AC-3, two channels
    request.aspect = 1;
    request.faceIndexEnable = 1;
    request.faceThumbTotalApp = 8;
    request.faceThumbTotalCompanion = 100;
    request.faceThumbPerFrame = 10;
    request.faceStatusArea = Area(kTablesPhys + 0x5000, 0x100);
    request.faceDataArea = Area(kTablesPhys + 0x6000, 0x1000);
    // What the codec reports: two faces.
    FaceStatusAreaInfo status{};
    std::memcpy(status.faceVersion, "FD-ENGINE 1.0", 13);
    status.totalFaceNum = 2;
    status.totalFaceNumMax = 108;
    std::memcpy(request.faceStatusArea.logical, &status, sizeof status);
    auto* faces = static_cast<UInt8*>(request.faceDataArea.logical);
    for (UInt32 i = 0; i < 40; ++i) faces[i] = static_cast<UInt8>(i + 1);
    ASSERT_EQ(m_if->SetMovieRecParam(&request), 0u);

    UInt32 word = 0xFFFFFFFF;
    ASSERT_EQ(m_if->Enter(0), 0u);
    ASSERT_TRUE(m_heard.Wait(MovieRecorderIf::kEvtEnter, &word));
    ASSERT_EQ(word, 0u);
    ASSERT_EQ(m_if->RecStart(), 0u);
    ASSERT_TRUE(m_heard.Wait(2, &word));
    ASSERT_EQ(word, 0u) << "the recording starts";
    sys::sleep_ns(sys::kNsPerSec);
    ASSERT_EQ(m_if->RecStop(), 0u);
    ASSERT_TRUE(m_heard.Wait(MovieRecorderIf::kEvtRecStop, &word));
    EXPECT_EQ(word, 0u);
    ASSERT_TRUE(m_heard.Wait(6, &word)) << "the last unit written";
    EXPECT_EQ(word, 0u);
    EXPECT_FALSE(m_heard.Wait(12, &word, 200)) << "no error state";
    ASSERT_EQ(m_if->Exit(), 0u);
    ASSERT_TRUE(m_heard.Wait(MovieRecorderIf::kEvtExit, &word));
    EXPECT_EQ(word, 0u);
    UInt32 titles = 0;
    EXPECT_EQ(mp_api->GetSequence()->GetLib()->GetTitleCnt(0, &titles), 0u);
    EXPECT_EQ(titles, 1u) << "the recording is in the database";
    std::string fsck;
    EXPECT_EQ(fsystest::fsck(m_image, false, &fsck), 0) << fsck;
}

}  // namespace avchd_rec_graph_test
