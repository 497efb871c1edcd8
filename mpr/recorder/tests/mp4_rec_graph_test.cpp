// A movie recording of the still camera from enter to exit on the machine's clock through
// the real MP4 graph: the movie encoder interface over the simulated codec (H.264 and AAC),
// the MP4 multiplexer and movie writer, onto a FAT card image; the file is checked with
// ffprobe and fsck. The media manager is a double that lends the card's client.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "mp4lib/testfile/mp4_test_util.h"
#include "mpr/codec/codec_drv.h"
#include "mpr/codec/movie_encoder_if.h"
#include "mpr/core/feature/tests/fea_mmgr_double.h"
#include "mpr/dfs/fs_exclusive.h"
#include "mpr/dfs/tests/dfs_fixture.h"
#include "mpr/filter/write/mp4/mp4_movie_writer_filter.h"
#include "mpr/memlib/mem_info.h"
#include "mpr/recorder/mp4_encoder_bridge.h"
#include "mpr/recorder/mrec_flt_mgr.h"
#include "mpr/recorder/rec_movie_dsc/rec_movie_dsc.h"
#include "mpr/recorder/recorder.h"
#include "platform/hw/hw.h"
#include "platform/sys/sys.h"

namespace mp4_rec_graph_test {

struct Heard {
    UInt32 event;
    UInt32 word;
    std::vector<UInt8> data;
    bool taken = false;
};

class Listener {
public:
    static UInt32 Callback(UInt32, UInt32 event, void* data, UInt32 size, void* self) {
        UInt32 word = 0;
        if (data != nullptr && size >= 4) std::memcpy(&word, data, 4);
        auto* l = static_cast<Listener*>(self);
        l->m_lock.lock();
        Heard h{event, word, {}, false};
        if (data != nullptr) h.data.assign(static_cast<UInt8*>(data), static_cast<UInt8*>(data) + size);
        l->m_heard.push_back(h);
        l->m_lock.unlock();
        return 0;
    }
    // The first event of the id not yet taken, waiting up to `ms` machine milliseconds. Events of
    // different ids may come in either order (the recorded file's times and the last unit
    // written may come before the stop's completion).
    bool Wait(UInt32 event, UInt32* word, int ms = 20000, std::vector<UInt8>* data = nullptr) {
        for (int i = 0; i < ms / 5; ++i) {
            m_lock.lock();
            for (Heard& h : m_heard) {
                if (h.event == event && !h.taken) {
                    if (word != nullptr) *word = h.word;
                    if (data != nullptr) *data = h.data;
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

// The card's manager: recording codec 3 on a memory card, with the card's client.
class CardMMgr : public featest::CountingMMgr {
public:
    dfs_If* GetDfsClient() override { return mp_dfs; }
    dfs_If* mp_dfs = nullptr;
};

constexpr UInt32 kPayloadPhys = 0x16000000;
constexpr UInt32 kTablesPhys = 0x16010000;
constexpr UInt32 kVideoEsPhys = 0x16100000, kVideoEsSize = 4u << 20;
constexpr UInt32 kAudioEsPhys = 0x16500000, kAudioEsSize = 512u << 10;
constexpr UInt32 kRingPhys = 0x16800000, kRingSize = 16u << 20;
constexpr UInt32 kLinkPhys = 0x16600000, kLinkSize = 0x7D000;
constexpr const char* kPath = "\\MP_ROOT\\101ANV01\\MAH00001.MP4";
constexpr const char* kPath2 = "\\MP_ROOT\\101ANV01\\MAH00002.MP4";

class Mp4RecGraphTest : public dfstest::CardTest {
protected:
    void SetUp() override {
        if (!mp4test::have("ffprobe")) GTEST_SKIP() << "ffprobe is not installed";
        StartCard("mp4recgraph", 32, 64);
        mp_dfs = MountedClient();
        ASSERT_EQ(FsExclusive::SetDfsInstance(mp_dfs), 0u);
        mp_dfs->Mkdir("\\MP_ROOT");
        mp_dfs->Mkdir("\\MP_ROOT\\101ANV01");
        MemInfo::m_fixedArea[7] = Area(kPayloadPhys, 4096);
        CodecDrv::Open();
        m_mmgr.recCodec = 3;
        m_mmgr.mp_dfs = mp_dfs;
        // The recorder's areas by their index in the media core's table.
        m_table[7] = Area(kVideoEsPhys, kVideoEsSize);
        m_table[9] = Area(kAudioEsPhys, kAudioEsSize);
        m_table[8] = Area(kTablesPhys, 0x2000);
        m_table[10] = Area(kTablesPhys + 0x2000, 0x1000);
        m_table[16] = Area(kTablesPhys + 0x3000, 0x1000);
        m_table[17] = Area(kTablesPhys + 0x4000, 0x1000);
        m_table[11] = Area(kRingPhys, kRingSize);
        m_table[14] = Area(kLinkPhys, kLinkSize);  // the multiplexer's link list, as the lay-out has it
    }
    void TearDown() override {
        delete m_if;
        m_if = nullptr;
        CodecDrv::Close();
        MemInfo::m_fixedArea[7] = MemAreaInfo{};
        if (mp_dfs != nullptr) FsExclusive::ClearDfsInstance(mp_dfs);
        dfstest::CardTest::TearDown();
    }
    static MemAreaInfo Area(UInt32 phys, UInt32 size) {
        void* p = hw::ram_ptr(phys, size);
        std::memset(p, 0, size);
        return MemAreaInfo{p, phys, size, 0, static_cast<Int64>(reinterpret_cast<uintptr_t>(p)) - phys};
    }
    std::string CopyOut(const char* cardPath) {
        std::string path = mp4test::scratch() + "/graph.mp4";
        std::ofstream(path, std::ios::binary) << dfstest::ReadCardFile(mp_dfs, cardPath);
        return path;
    }
    void RecordAndProbe(const char* access, const char* path);

    dfs_If* mp_dfs = nullptr;
    CardMMgr m_mmgr;
    MemAreaInfo m_table[34] = {};
    MovieRecorderIf* m_if = nullptr;
    Listener m_heard;
};

// One recording of about two seconds, from start to stop, onto `access` (the card's path `path`);
// the recorded file is then checked with ffprobe and ffmpeg.
void Mp4RecGraphTest::RecordAndProbe(const char* access, const char* path) {
    UInt32 word = 0xFFFFFFFF;
    ASSERT_EQ(m_if->SetAccessPath(access), 0u);
    ASSERT_EQ(m_if->RecStart(), 0u);
    ASSERT_TRUE(m_heard.Wait(2, &word));
    ASSERT_EQ(word, 0u);
    sys::sleep_ns(2 * sys::kNsPerSec);
    ASSERT_EQ(m_if->RecStop(), 0u);
    ASSERT_TRUE(m_heard.Wait(MovieRecorderIf::kEvtRecStop, &word));
    EXPECT_EQ(word, 0u);
    std::vector<UInt8> report;
    ASSERT_TRUE(m_heard.Wait(13, nullptr, 20000, &report)) << "the recorded file's times";
    ASSERT_TRUE(m_heard.Wait(6, &word)) << "the last unit written";
    EXPECT_EQ(word, 0u);
    std::string out = CopyOut(path);
    mp4test::Output probe = mp4test::run("ffprobe -v error " + out + " 2>&1", true);
    EXPECT_EQ(probe.m_status, 0) << path;
    EXPECT_EQ(probe.m_text, "") << path;
    std::string streams = mp4test::run("ffprobe -v error -show_entries stream=codec_name,width,height,sample_rate,"
                                       "channels,nb_frames -of csv=p=0 " + out).m_text;
    // The video stream, then the audio stream.
    std::vector<std::string> rows;
    for (size_t at = 0, nl; (nl = streams.find('\n', at)) != std::string::npos; at = nl + 1)
        rows.push_back(streams.substr(at, nl - at));
    ASSERT_EQ(rows.size(), 2u) << path << ": " << streams;
    EXPECT_EQ(rows[0].substr(0, 13), "h264,640,480,") << rows[0];
    int frames = std::atoi(rows[0].substr(rows[0].rfind(',') + 1).c_str());
    EXPECT_GE(frames, 58) << "about two seconds at 29.97 pictures a second";
    EXPECT_LE(frames, 64);
    EXPECT_EQ(rows[1].substr(0, 12), "aac,48000,2,") << rows[1];
    std::string duration = mp4test::run("ffprobe -v error -select_streams v -show_entries stream=duration "
                                        "-of csv=p=0 " + out).m_text;
    EXPECT_NEAR(std::atof(duration.c_str()), frames * 1001.0 / 30000, 0.002) << "the frame count of the recorded time";
    RecMovieDsc::FileInfoReport times{};
    ASSERT_EQ(report.size(), sizeof times);
    std::memcpy(&times, report.data(), sizeof times);
    EXPECT_EQ(times.durationMs, static_cast<UInt32>(frames * 3003 / 90)) << "the writer's track duration";
    EXPECT_EQ(times.creationTime[2], 0xEA) << "2026, as the recording's date";
    EXPECT_EQ(times.creationTime[3], 0x07);
    EXPECT_EQ(mp4test::run("ffmpeg -v error -i " + out + " -f null - 2>&1", true).m_text, "");
    std::remove(out.c_str());
}

// Two recordings in one enter, each onto its own file; both files are read by other programs
// and the card stays consistent.
TEST_F(Mp4RecGraphTest, RecordingsFromEnterToExitWriteMp4FilesOtherProgramsRead) {
    m_if = new MovieRecorderIf();
    ASSERT_EQ(m_if->SetCallback(MovieRecorderIf::kUserValue, &Listener::Callback, &m_heard), 0u);
    ASSERT_EQ(m_if->SetMMgrInfo(&m_mmgr, 0), 0u);
    ASSERT_EQ(m_if->SetMemoryTable(m_table), 0u);
    MovieRecRequest request{};
    request.quality = 0;
    request.audio = 6;
    request.definition = 3;  // 640 x 480
    ASSERT_EQ(m_if->SetMovieRecParam(&request), 0u);
    const UInt8 date[10] = {0, 0, 0xEA, 0x07, 12, 16, 14, 0, 0, 0};  // 2026-12-16 14:00
    ASSERT_EQ(m_if->SetRecDateInfo(1, date), 0u);

    UInt32 word = 0xFFFFFFFF;
    ASSERT_EQ(m_if->Enter(0), 0u);
    ASSERT_TRUE(m_heard.Wait(MovieRecorderIf::kEvtEnter, &word));
    ASSERT_EQ(word, 0u);
    {
        SCOPED_TRACE("the first recording");
        RecordAndProbe("/MP_ROOT/101ANV01/MAH00001.MP4", kPath);
    }
    if (HasFatalFailure()) return;
    {
        SCOPED_TRACE("the second recording");
        RecordAndProbe("/MP_ROOT/101ANV01/MAH00002.MP4", kPath2);
    }
    if (HasFatalFailure()) return;
    ASSERT_EQ(m_if->Exit(), 0u);
    ASSERT_TRUE(m_heard.Wait(MovieRecorderIf::kEvtExit, &word));
    EXPECT_EQ(word, 0u);
    std::string fsck;
    EXPECT_EQ(fsystest::fsck(m_image, false, &fsck), 0) << fsck;
}

// The graph is built only around an encoder, with the medium's client and a stream buffer of
// at least 4 MiB on a 4 KiB boundary; a refused graph leaves no filter behind.
TEST_F(Mp4RecGraphTest, TheGraphWantsAnEncoderAClientAndAStreamBuffer) {
    struct Case {
        const char* what;
        bool encoder, client;
        UInt32 ringOffset, ringSize;
        bool built;
    } cases[] = {
        {"no encoder", false, true, 0, kRingSize, false},
        {"no client", true, false, 0, kRingSize, false},
        {"small buffer", true, true, 0, (4u << 20) - 4096, false},
        {"unaligned buffer", true, true, 16, kRingSize - 16, false},
        {"all there", true, true, 0, kRingSize, true},
    };
    MovieEncoderIf encoder;
    for (const Case& c : cases) {
        MemAreaInfo table[RecMedia::kAreas] = {};
        table[10] = Area(kRingPhys + c.ringOffset, c.ringSize);
        m_mmgr.mp_dfs = c.client ? mp_dfs : nullptr;
        Mp4DscMRecFltMgr manager(&m_mmgr, table);
        MovieRecParam param{};
        param.definition = 3;
        manager.Setup(&param, c.encoder ? &encoder : nullptr);
        EXPECT_EQ(manager.CreateFilters(), c.built) << c.what;
        EXPECT_EQ(manager.GetWriter() != nullptr, c.built) << c.what;
        EXPECT_EQ(manager.GetMux() != nullptr, c.built) << c.what;
        EXPECT_EQ(manager.GetEtc() != nullptr, c.built) << c.what;
        RecFileInfo info{};
        EXPECT_EQ(manager.GetRecFileInfo(&info), c.built ? 0u : 0x1C000003u)
            << c.what;
    }
}

// A memory card keeps a write once it is written and flushed: the writer of a card's graph
// flushes every write unit, where the filter managers flush every fourth one (a
// recording at a low bit rate reached the card only after some twenty seconds).
TEST_F(Mp4RecGraphTest, AMemoryCardsWriterFlushesEveryWriteUnit) {
    MovieEncoderIf encoder;
    MemAreaInfo table[RecMedia::kAreas] = {};
    table[10] = Area(kRingPhys, kRingSize);
    Mp4DscMRecFltMgr manager(&m_mmgr, table);
    MovieRecParam param{};
    param.definition = 3;
    manager.Setup(&param, &encoder);
    ASSERT_TRUE(manager.CreateFilters());
    auto* writer = static_cast<Mp4MovieWriterFilter*>(manager.GetWriter());
    EXPECT_EQ(writer->GetInitParam().baseMovieWriterInitParam.intervalWriteAndFlush, 1u);
}

// The codec's byte-stream units become length-prefixed NAL units; the delimiter goes and the
// parameter sets are taken out once.
TEST(Mp4EncoderBridgeRewrite, StartCodesBecomeLengthsAndParameterSetsAreTakenOut) {
    const std::vector<UInt8> unit = {0, 0, 0, 1, 0x09, 0x10,              // delimiter
                                     0, 0, 0, 1, 0x67, 0x64, 0x00, 0x1E,  // SPS
                                     0, 0, 0, 1, 0x68, 0xEE,              // PPS
                                     0, 0, 1, 0x06, 0x05, 0x01,           // SEI, short start code
                                     0, 0, 1, 0x65, 0x88, 0x00, 0x00, 0x03, 0x01};
    std::vector<UInt8> out, sps, pps;
    Mp4EncoderBridge::Rewrite(unit.data(), static_cast<UInt32>(unit.size()), &out, &sps, &pps);
    EXPECT_EQ(sps, (std::vector<UInt8>{0, 0, 0, 4, 0x67, 0x64, 0x00, 0x1E}));
    EXPECT_EQ(pps, (std::vector<UInt8>{0, 0, 0, 2, 0x68, 0xEE}));
    EXPECT_EQ(out, (std::vector<UInt8>{0, 0, 0, 3, 0x06, 0x05, 0x01, 0, 0, 0, 6, 0x65, 0x88, 0x00, 0x00, 0x03, 0x01}));
    // Without a place for them, parameter sets are dropped; a unit without start codes gives nothing.
    out.clear();
    Mp4EncoderBridge::Rewrite(unit.data(), static_cast<UInt32>(unit.size()), &out, nullptr, nullptr);
    EXPECT_EQ(out.size(), 17u);
    out.clear();
    const UInt8 none[] = {1, 2, 3};
    Mp4EncoderBridge::Rewrite(none, sizeof none, &out, nullptr, nullptr);
    EXPECT_TRUE(out.empty());
}

// Units long enough that the start codes are looked for many bytes at a time: a start code
// (short or long) at every offset, payloads full of zero pairs that are no start codes
// (00 00 03, a pair at the end of a run of bytes scanned at once, a pair as the unit's last
// bytes), each NAL unit comes out whole behind its length.
TEST(Mp4EncoderBridgeRewrite, LongUnitsKeepEveryNalUnitWherePairsOfZerosAreNoStartCodes) {
    for (UInt32 shift = 0; shift < 40; ++shift) {
        std::vector<UInt8> unit(shift, 0xAA), expected;
        unit.insert(unit.end(), {0, 0, 0, 1, 0x09, 0x10});  // delimiter, dropped
        for (UInt32 length = 1; length < 90; length += 1 + length / 8) {
            std::vector<UInt8> nal = {0x41};
            for (UInt32 i = 0; i < length; ++i) {
                const UInt32 k = (i + shift) % 29;
                nal.push_back(k == 0 || k == 1 ? 0 : k == 2 ? 3 : static_cast<UInt8>(0x11 * (k % 15) + 1));
            }
            nal.push_back(0x80);  // the stop bit: a NAL unit does not end in zero
            if (length % 3 == 0) unit.push_back(0);  // a long start code
            unit.insert(unit.end(), {0, 0, 1});
            unit.insert(unit.end(), nal.begin(), nal.end());
            const UInt32 n = static_cast<UInt32>(nal.size());
            expected.insert(expected.end(), {static_cast<UInt8>(n >> 24), static_cast<UInt8>(n >> 16),
                                             static_cast<UInt8>(n >> 8), static_cast<UInt8>(n)});
            expected.insert(expected.end(), nal.begin(), nal.end());
        }
        // A last NAL unit ending in a pair of zeros that no start code follows.
        unit.insert(unit.end(), {0, 0, 1, 0x41, 0x55, 0, 0});
        expected.insert(expected.end(), {0, 0, 0, 4, 0x41, 0x55, 0, 0});
        std::vector<UInt8> out;
        Mp4EncoderBridge::Rewrite(unit.data(), static_cast<UInt32>(unit.size()), &out, nullptr, nullptr);
        EXPECT_EQ(out, expected) << "shift " << shift;
    }
}

}  // namespace mp4_rec_graph_test
