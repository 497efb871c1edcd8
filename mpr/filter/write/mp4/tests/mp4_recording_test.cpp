// A recording through the MP4 multiplexer and movie writer onto a FAT card image: an
// ffmpeg movie's samples are offered in the encoder's place, and the file the camera writes
// is checked with ffprobe, the MP4 library and fsck.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "cmake/test_main.h"
#include "flashbackup/backuplib/backup_lib.h"
#include "mp4lib/testfile/mp4_test_util.h"
#include "mpr/dfs/dfs_core.h"
#include "mpr/dfs/fs_exclusive.h"
#include "mpr/dfs/tests/dfs_fixture.h"
#include "mpr/core/drivemonitor/drive_monitor.h"
#include "mpr/core/remcap/dsc_mp4_remcap.h"
#include "mpr/filter/mp4_local_cache/mp4_local_cache.h"
#include "mpr/filter/mp4lib_if/mp4lib_if.h"
#include "mpr/filter/mux/mp4/mp4_multiplex_filter.h"
#include "mpr/etc/movie_play_etc.h"
#include "mpr/etc/movie_play_rsm_mgr.h"
#include "mpr/filter/read/mp4/mp4_movie_reader_filter.h"
#include "mpr/filter/write/base/plain_movie_writer_filter.h"
#include "mpr/filter/write/mp4/feeder/mp4_encoder_feeder.h"
#include "mpr/filter/write/mp4/mp4_movie_writer_filter.h"
#include "mpr/utils/mpr_log.h"
#include "sim/cardslot/cardslot.h"

namespace mp4_recording_test {

constexpr int kWait = 60000;  // machine milliseconds
constexpr const char* kPath = "\\MP_ROOT\\101ANV01\\MAH00001.MP4";

using mp4feed::Feeder;
using mp4feed::Movie;
using mp4feed::fill_feeder;
using mp4feed::read_movie;

class Mp4RecordingTest : public dfstest::CardTest {
protected:
    void TearDown() override {
        delete mp_graph;
        mp_graph = nullptr;
        mp_writer = nullptr;
        mp_mux = nullptr;
        if (mp_dfs != nullptr) FsExclusive::ClearDfsInstance(mp_dfs);
        dfstest::CardTest::TearDown();
    }

    void Build(mp4feed::RecordGraph::WriterMaker makeWriter = nullptr) {
        StartCard("mp4rec", 32, 64);
        mp_dfs = MountedClient();
        ASSERT_EQ(FsExclusive::SetDfsInstance(mp_dfs), 0u);
        mp_graph = new mp4feed::RecordGraph;
        mp_graph->makeWriter = makeWriter;
        ASSERT_EQ(mp_graph->Build(mp_dfs, &m_monitor, m_remcap.GetRemcapIfForWriterInstance(), &m_feeder, this, &RecTime),
                  0u);
        mp_writer = mp_graph->mp_writer;
        mp_mux = mp_graph->mp_mux;
        mp_writer->SetCallback(3, &MovieWriterEvents::Receive, &m_events);
        mp_mux->SetCallback(2, &MovieWriterEvents::Receive, &m_muxEvents);
    }

    static void RecTime(void* self, const Mp4RecTime* time) {
        auto* test = static_cast<Mp4RecordingTest*>(self);
        test->m_recTime = time->duration90k;
        test->m_recTimes.push_back(time->duration90k);
        if (test->mp_writer != nullptr) test->m_reserves.push_back(test->mp_writer->GetReservedMetaSize());
    }

    // Attribute, parameters, READY, RUN and the multiplexer's run.
    void Record(UInt32 tvSystem) {
        mp_dfs->Mkdir("\\MP_ROOT");
        mp_dfs->Mkdir("\\MP_ROOT\\101ANV01");
        Mp4LocalTime ltm{0, 2026, 12, 16, 12, 0, 0};
        Mp4MovieWriterFilter::WriteAttribute a{16, tvSystem, 3, 0, 1, 1, 1440, 1080, 3, 2, 48000, kPath, nullptr,
                                               256, &ltm};
        ASSERT_EQ(mp_writer->SetWriteAttribute(&a), 0u);
        Mp4MultiplexFilter::MuxParam p{tvSystem, 3, 16, 48000};
        ASSERT_EQ(mp_mux->SetParam(&p), 0u);
        mp_writer->Control(BaseMovieWriterFilter::CMD_READY);
        ASSERT_TRUE(m_events.WaitFor(BaseMovieWriterFilter::CMD_READY, 1, kWait));
        ASSERT_EQ(m_events.Get(BaseMovieWriterFilter::CMD_READY, 0).word0, 0u);
        mp_writer->Control(BaseMovieWriterFilter::CMD_RUN);
        ASSERT_TRUE(m_events.WaitFor(BaseMovieWriterFilter::CMD_RUN, 1, kWait));
        ASSERT_EQ(m_events.Get(BaseMovieWriterFilter::CMD_RUN, 0).word0, 0u);
        Mp4MovieWriterFilter::WriteAttribute again = a;
        EXPECT_EQ(mp_writer->SetWriteAttribute(&again), 0x5900101Fu) << "not while recording";
        char name[256] = {};
        char* p_name = name;
        EXPECT_EQ(mp_writer->GetWriteFileInfo(&p_name), 0u);
        EXPECT_STREQ(name, kPath);
        mp_mux->Control(BaseMultiplexFilter::CMD_MUX_RUN);
    }

    void RecordAndCheck(UInt32 tvSystem);
    void RecordToLimit(UInt32 streamBytes, UInt32 metaBytes);
    void RecordUnits(const std::string& name, const std::string& extra, int seconds, UInt32 picturesPerUnit,
                     UInt32* p_bySize, UInt32* p_byCount, UInt32 tvSystem = 0);

    std::string MakeSource(const std::string& name, const std::string& extra, int seconds = 3) {
        // Made once per build folder (the cases of this suite make the same few sources again
        // and again), copied to the case's own name.
        std::string in = mp4test::scratch() + "/" + name;
        const std::string made = camera_test_made(
            "ffmpeg -v error -y -f lavfi -i testsrc=size=1440x1080:rate=30000/1001 -f lavfi -i "
            "sine=sample_rate=48000 -ac 2 -t " + std::to_string(seconds) + " -pix_fmt yuv420p -c:v libx264 -profile:v main "
            "-level 4.0 -preset ultrafast -g 15 -c:a aac -b:a 128k " + extra + " {out}",
            ".mp4");
        EXPECT_FALSE(made.empty());
        EXPECT_EQ(mp4test::run("cp '" + made + "' '" + in + "'").m_status, 0);
        return in;
    }

    std::string CopyOut() {
        std::string bytes = dfstest::ReadCardFile(mp_dfs, kPath);
        std::string path = mp4test::scratch() + "/out.mp4";
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    dfs_If* mp_dfs = nullptr;
    DriveMonitor m_monitor;
    DscMp4Remcap m_remcap;
    mp4feed::RecordGraph* mp_graph = nullptr;
    Mp4MovieWriterFilter* mp_writer = nullptr;
    Mp4MultiplexFilter* mp_mux = nullptr;
    MovieWriterEvents m_events, m_muxEvents;
    Feeder m_feeder;
    UInt32 m_recTime = 0xFFFFFFFF;
    std::vector<UInt32> m_recTimes;  // every report, in order
    std::vector<UInt32> m_reserves;  // the writer's reserved metadata size at each report
};

// The sync records of a playback's PIs, as the play-etc manager hands them to its sub-managers.
class VpiSyncRecorder : public BaseMoviePlayEtcMgr {
public:
    explicit VpiSyncRecorder(MoviePlayEtc* owner) : BaseMoviePlayEtcMgr(owner) {}
    void SetVpiSyncInfo(const VpiSyncInfo* info) override {
        std::lock_guard<std::mutex> hold(m_lock);
        m_taken.push_back(*info);
    }
    std::vector<VpiSyncInfo> Taken() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_taken;
    }

private:
    std::mutex m_lock;
    std::vector<VpiSyncInfo> m_taken;
};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

// Records a 1440x1080 AVC movie at the TV system's rate and checks the file against the source.
void Mp4RecordingTest::RecordAndCheck(UInt32 tvSystem) {
    const UInt32 frame = tvSystem == 0 ? 3003 : 3600;
    const UInt32 mediaStart = tvSystem == 0 ? 1001 : 1000;
    if (!mp4test::have("ffmpeg") || !mp4test::have("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
    // One B picture, as the camera's encoder: the presentation starts one frame in.
    std::string in = MakeSource(tvSystem == 0 ? "in.mp4" : "in25.mp4", tvSystem == 0 ? "-bf 1" : "-bf 1 -r 25", 6);
    Movie movie;
    ASSERT_TRUE(read_movie(in, &movie));
    fill_feeder(movie, &m_feeder);
    Build();
    Record(tvSystem);
    ASSERT_TRUE(m_events.WaitFor(BaseMovieWriterFilter::EVT_WRITE_END_LAST_RECORDING_UNIT, 1, kWait));
    EXPECT_EQ(m_events.Count(BaseMovieWriterFilter::EVT_ERROR), 0u);
    EXPECT_EQ(m_muxEvents.Count(BaseMultiplexFilter::EVT_MUX_ERROR), 0u);
    EXPECT_EQ(m_recTime, movie.video.size() * frame);
    // The recorded time goes on with the write units (of ten multiplex units, one a group of
    // pictures), from the attribute's 0 to the whole.
    ASSERT_GT(m_recTimes.size(), 2u);
    EXPECT_EQ(m_recTimes.front(), 0u);
    EXPECT_TRUE(std::is_sorted(m_recTimes.begin(), m_recTimes.end()));
    EXPECT_LT(m_recTimes[m_recTimes.size() - 2], m_recTimes.back());
    // The movie resource's estimate is kept off the capacity while recording, and given
    // back with the close.
    ASSERT_FALSE(m_reserves.empty());
    EXPECT_GT(*std::max_element(m_reserves.begin(), m_reserves.end()), 0u);
    EXPECT_EQ(mp_writer->GetReservedMetaSize(), 0u);

    std::string out = CopyOut();
    mp4test::Output probe = mp4test::run("ffprobe -v error " + out + " 2>&1", true);
    EXPECT_EQ(probe.m_status, 0);
    EXPECT_EQ(probe.m_text, "");
    mp4test::Output brands = mp4test::run("ffprobe -v error -show_entries format_tags=major_brand,minor_version,"
                                          "compatible_brands -of default=nw=1 " + out);
    EXPECT_NE(brands.m_text.find("major_brand=VXNV"), std::string::npos) << brands.m_text;
    EXPECT_NE(brands.m_text.find("minor_version=19595352"), std::string::npos) << brands.m_text;
    EXPECT_NE(brands.m_text.find("compatible_brands=VXNVmp42isom"), std::string::npos) << brands.m_text;
    // Every packet as the source has it: size and key flag per stream.
    auto packets = [](const std::string& file, const char* stream) {
        std::string text = mp4test::run(std::string("ffprobe -v error -select_streams ") + stream +
                                        " -show_entries packet=size,flags -of csv=p=0 " + file).m_text;
        std::string out;
        for (const std::string& line : lines(text)) {
            size_t comma = line.find(',');
            out += line.substr(0, comma) + (comma != std::string::npos && line[comma + 1] == 'K' ? " key\n" : "\n");
        }
        return out;
    };
    EXPECT_EQ(packets(out, "v"), packets(in, "v"));
    EXPECT_EQ(packets(out, "a"), packets(in, "a"));
    EXPECT_EQ(mp4test::run("ffmpeg -v error -i " + out + " -f null - 2>&1", true).m_text, "");

    // The library's view: top-level boxes, edit list, a video then an audio chunk per unit.
    mp4test::Output dump = mp4test::run("python3 -c \"import struct,sys\n"
                                        "d=open(sys.argv[1],'rb').read();p=0;o=[]\n"
                                        "while p<len(d):\n s,t=struct.unpack('>I4s',d[p:p+8]);o.append(t.decode());p+=s\n"
                                        "print(' '.join(o))\" " + out);
    EXPECT_EQ(dump.m_text, "ftyp uuid mdat moov\n");
    std::string elst = mp4test::run("python3 -c \"import sys\nd=open(sys.argv[1],'rb').read();i=d.find(b'elst')\n"
                                    "import struct\nprint(struct.unpack('>IIIiIIiI',d[i+4:i+36]))\" " + out).m_text;
    // The source's sound begins a frame (1,024 samples of priming) before its first picture:
    // the picture waits for it with an empty edit, a tick short of the frame, the longest the
    // camera's reader takes; then the pictures from the first one shown.
    std::ostringstream want;
    want << "(0, 2, 1919, -1, 65536, " << movie.video.size() * frame << ", " << mediaStart << ", 65536)";
    EXPECT_EQ(elst.substr(0, want.str().size()), want.str()) << elst;
    // One video chunk and then one audio chunk per multiplex unit, in file order.
    std::string chunks = mp4test::run("python3 -c \"import struct,sys\n"
                                      "d=open(sys.argv[1],'rb').read();t=[];i=0\n"
                                      "while True:\n i=d.find(b'stco',i+1)\n if i<0: break\n"
                                      " n=struct.unpack('>I',d[i+8:i+12])[0];t.append(struct.unpack('>%dI'%n,d[i+12:i+12+4*n]))\n"
                                      "v,a=t;ok=len(v)==len(a) and all(v[k]<a[k] and (k+1==len(v) or a[k]<v[k+1]) for k in range(len(v)))\n"
                                      "print(len(v),ok)\" " + out).m_text;
    EXPECT_NE(chunks.find(" True"), std::string::npos) << chunks;
    EXPECT_GE(std::atoi(chunks.c_str()), static_cast<int>(movie.video.size() / 15)) << "a unit per group of pictures";
    // The sound's decoder configuration: AAC LC, 48 kHz, two channels.
    EXPECT_EQ(mp4test::run("python3 -c \"import sys\nd=open(sys.argv[1],'rb').read();e=d.rfind(b'esds')\n"
                           "j=d.find(bytes([5,2]),e);print(d[j+2:j+4].hex())\" " + out).m_text,
              "1190\n");
    std::string fsck;
    EXPECT_EQ(fsystest::fsck(m_image, false, &fsck), 0) << fsck;

    for (int i = 0; i < 200 && mp_writer->GetState() != BaseMovieWriterFilter::MODE_STOP; ++i) MprUtil_SleepMs(10);
    Mp4MovieWriterFilter::RecFileInfo info{};
    EXPECT_EQ(mp_writer->GetRecFileInfo(&info), 0u);
    EXPECT_EQ(info.trackDuration, movie.video.size() * frame);
    EXPECT_EQ(info.creationTime.Year, 2026);
    EXPECT_EQ(mp_writer->Close(reinterpret_cast<void*>(uintptr_t{0x7777}), 0), 0x59001004u);
    EXPECT_EQ(mp_writer->GetMovieHndlInfoTable().GetCount(), 0u);
}

TEST_F(Mp4RecordingTest, AvcRecordingPlaysAsTheSourceMovie) { RecordAndCheck(0); }

// A recording's recovery record names its movie: the MP4 file's name with "TMP" for "MP4".
TEST(Mp4RecoveryRecord, TheRecordIsNamedAfterTheMovie) {
    const struct {
        const char* movie;
        const char* record;  // null: none
    } rows[] = {
        {"\\MP_ROOT\\100ANV01\\MAH00001.MP4", "\\MP_ROOT\\100ANV01\\MAH00001.TMP"},
        {"/MP_ROOT/100ANV01/MAH00002.mp4", "/MP_ROOT/100ANV01/MAH00002.TMP"},
        {"MAH00003.MTS", nullptr},
        {"MP4", nullptr},
        {"", nullptr},
    };
    for (const auto& row : rows) {
        char out[64] = {};
        const bool named = Mp4MovieWriterFilter::RecoveryPath(row.movie, out, sizeof out);
        EXPECT_EQ(named, row.record != nullptr) << row.movie;
        if (named && row.record != nullptr) {
            EXPECT_STREQ(out, row.record);
        }
    }
    char small[8] = {};
    EXPECT_FALSE(Mp4MovieWriterFilter::RecoveryPath("MAH00001.MP4", small, sizeof small)) << "no room for the name";
    EXPECT_FALSE(Mp4MovieWriterFilter::RecoveryPath(nullptr, small, sizeof small));
}

// A movie cut at a length L (the card kept its media up to there, its leading boxes still the
// zeros the first unit wrote, no movie box) and its recovery record (its leading boxes and the
// movie box of all its samples): the completion keeps the samples the file holds whole (whole
// chunks), writes the movie box behind them and the leading boxes before them, and removes
// the record; ffprobe reads the movie and ffmpeg decodes it to its end. A file that holds no
// whole chunk of pictures goes with its record (nothing can play it); one whose record does
// not read is left as it was and its record removed; a file without a record is not touched.
// The closed recording left no record.
TEST_F(Mp4RecordingTest, ACutMovieIsMadeAMovieAgainFromItsRecoveryRecord) {
    if (!mp4test::have("ffmpeg") || !mp4test::have("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
    Movie movie;
    ASSERT_TRUE(read_movie(MakeSource("in.mp4", "-bf 1", 6), &movie));
    fill_feeder(movie, &m_feeder);
    Build();
    Record(0);
    ASSERT_TRUE(m_events.WaitFor(BaseMovieWriterFilter::EVT_WRITE_END_LAST_RECORDING_UNIT, 1, kWait));
    for (int i = 0; i < 200 && mp_writer->GetState() != BaseMovieWriterFilter::MODE_STOP; ++i) MprUtil_SleepMs(10);
    EXPECT_FALSE(Mp4MovieWriterFilter::HasRecoveryRecord(mp_dfs, kPath)) << "the close removes the record";
    const std::string whole = dfstest::ReadCardFile(mp_dfs, kPath);
    // The finished file's boxes: ftyp, uuid, mdat, moov.
    auto be32 = [&](size_t at) {
        return UInt32(UInt8(whole[at])) << 24 | UInt32(UInt8(whole[at + 1])) << 16 | UInt32(UInt8(whole[at + 2])) << 8 |
               UInt8(whole[at + 3]);
    };
    size_t at = 0, mdat = 0, moov = 0;
    while (at + 8 <= whole.size()) {
        if (whole.compare(at + 4, 4, "mdat") == 0) mdat = at;
        if (whole.compare(at + 4, 4, "moov") == 0) moov = at;
        if (be32(at) < 8) break;
        at += be32(at);
    }
    ASSERT_GT(mdat, 0u);
    ASSERT_GT(moov, mdat);
    const std::string record = whole.substr(0, mdat) + whole.substr(moov, be32(moov));
    const std::string media = whole.substr(mdat + 8, moov - mdat - 8);
    const char* recordPath = "\\MP_ROOT\\101ANV01\\MAH00001.TMP";
    auto put = [&](const char* path, const std::string& bytes) {
        UInt32 handle = 0, done = 0;
        ASSERT_EQ(mp_dfs->Open(path, dfs::omCreate | dfs::omTruncate, &handle), 0u) << path;
        if (!bytes.empty()) {
            EXPECT_EQ(mp_dfs->Write(handle, bytes.data(), UInt32(bytes.size()), &done), 0u);
        }
        EXPECT_EQ(mp_dfs->Close(handle), 0u);
    };
    const int frames = int(movie.video.size());
    const struct {
        const char* what;
        size_t mediaKept;  // bytes of the media the cut file holds
        bool withRecord, readableRecord, made, removed;
    } rows[] = {
        {"cut in the middle", media.size() / 2, true, true, true, false},
        {"cut a little before the end", media.size() - 5000, true, true, true, false},
        {"cut before a whole chunk", 100, true, true, false, true},
        {"a record that does not read", media.size() / 2, true, false, false, false},
        {"no record", media.size() / 2, false, true, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string cut = std::string(mdat + 8, '\0') + media.substr(0, row.mediaKept);
        put(kPath, cut);
        if (row.withRecord) put(recordPath, row.readableRecord ? record : record.substr(0, record.size() / 3));
        EXPECT_EQ(Mp4MovieWriterFilter::CompleteCutMovie(mp_dfs, kPath), row.made);
        EXPECT_FALSE(Mp4MovieWriterFilter::HasRecoveryRecord(mp_dfs, kPath)) << "the record is gone";
        const std::string after = dfstest::ReadCardFile(mp_dfs, kPath);
        if (!row.made) {
            EXPECT_EQ(after, row.removed ? std::string("<missing>") : cut) << (row.removed ? "removed" : "the file as it was");
            continue;
        }
        EXPECT_EQ(after.compare(0, mdat, whole, 0, mdat), 0) << "the leading boxes";
        ASSERT_EQ(after.compare(mdat + 4, 4, "mdat"), 0);
        const size_t kept = UInt32(UInt8(after[mdat])) << 24 | UInt32(UInt8(after[mdat + 1])) << 16 |
                            UInt32(UInt8(after[mdat + 2])) << 8 | UInt8(after[mdat + 3]);
        ASSERT_GE(kept, 8u);
        EXPECT_LE(kept - 8, row.mediaKept) << "the samples the file held";
        EXPECT_EQ(after.compare(mdat + 8, kept - 8, media, 0, kept - 8), 0) << "the media kept in place";
        EXPECT_EQ(after.compare(mdat + kept + 4, 4, "moov"), 0) << "the movie box behind them";
        const std::string out = CopyOut();
        const std::string counted = mp4test::run("ffprobe -v error -select_streams v -count_packets -show_entries "
                                                 "stream=nb_read_packets -of csv=p=0 " + out).m_text;
        const int pictures = std::atoi(counted.c_str());
        EXPECT_GT(pictures, 0) << counted;
        EXPECT_LE(pictures, frames);
        EXPECT_GE(pictures, int(frames * (row.mediaKept / double(media.size()))) - 31) << "all but the chunk cut";
        EXPECT_EQ(mp4test::run("ffmpeg -v error -i " + out + " -f null - 2>&1", true).m_text, "") << "it decodes";
        std::remove(out.c_str());
    }
}

// Records `seconds` of a source made with `extra` and reads the file's units back: each
// multiplex unit is one video chunk and the audio chunk after it, so a unit's pictures are
// its video chunk's samples and its bytes run to the next unit's video chunk (the last to
// the end of mdat). The units are checked against `picturesPerUnit` (all but the last) and
// the recorded-time reports against write units made from the units' sizes and counts:
// a write unit closes at 2 MiB of stream, at ten units, or at the end. Answers how many
// write units closed at their size and how many at their count.
void Mp4RecordingTest::RecordUnits(const std::string& name, const std::string& extra, int seconds,
                                   UInt32 picturesPerUnit, UInt32* p_bySize, UInt32* p_byCount, UInt32 tvSystem) {
    const UInt32 frame = tvSystem == 0 ? 3003 : 3600;
    *p_bySize = *p_byCount = 0;
    std::string in = MakeSource(name, extra, seconds);
    Movie movie;
    ASSERT_TRUE(read_movie(in, &movie));
    fill_feeder(movie, &m_feeder);
    Build();
    Record(tvSystem);
    ASSERT_TRUE(m_events.WaitFor(BaseMovieWriterFilter::EVT_WRITE_END_LAST_RECORDING_UNIT, 1, kWait));
    EXPECT_EQ(m_events.Count(BaseMovieWriterFilter::EVT_ERROR), 0u);
    for (int i = 0; i < 200 && mp_writer->GetState() != BaseMovieWriterFilter::MODE_STOP; ++i) MprUtil_SleepMs(10);
    const std::string out = CopyOut();
    const std::string text =
        mp4test::run("python3 -c \"import struct,sys\nd=open(sys.argv[1],'rb').read()\n"
                     "m=d.find(b'mdat')-4;mend=m+struct.unpack('>I',d[m:m+4])[0]\n"
                     "i=d.find(b'stco');n=struct.unpack('>I',d[i+8:i+12])[0];vo=struct.unpack('>%dI'%n,d[i+12:i+12+4*n])\n"
                     "k=d.find(b'stsc');e=struct.unpack('>I',d[k+8:k+12])[0]\n"
                     "r=[struct.unpack('>III',d[k+12+12*x:k+24+12*x]) for x in range(e)]+[(n+1,0,0)]\n"
                     "per=[]\nfor x in range(e):\n per+= [r[x][1]]*(r[x+1][0]-r[x][0])\n"
                     "for c in range(n):\n print(per[c],(vo[c+1] if c+1<n else mend)-vo[c])\" " + out).m_text;
    std::vector<std::pair<UInt32, UInt32>> units;  // pictures, bytes
    for (const std::string& line : lines(text)) {
        unsigned pictures = 0, bytes = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%u %u", &pictures, &bytes), 2) << text;
        units.emplace_back(pictures, bytes);
    }
    ASSERT_GT(units.size(), 2u) << text;
    UInt32 total = 0;
    for (size_t u = 0; u < units.size(); ++u) {
        if (u + 1 < units.size()) { EXPECT_EQ(units[u].first, picturesPerUnit) << "unit " << u; }
        total += units[u].first;
    }
    EXPECT_EQ(total, movie.video.size());

    // The first multiplex unit holds only the parameter-set entry (it ends at the first sync
    // picture): no picture, no chunk in the file, but one of the first write unit's ten.
    std::vector<UInt32> want{0};
    UInt32 size = 0, count = 1, pictures = 0;
    for (size_t u = 0; u < units.size(); ++u) {
        size += units[u].second;
        ++count;
        pictures += units[u].first;
        const bool last = u + 1 == units.size();
        if (size >= 0x200000 || count >= 10 || last) {
            if (!last) ++(size >= 0x200000 ? *p_bySize : *p_byCount);
            want.push_back(pictures * frame);
            size = count = 0;
        }
    }
    EXPECT_EQ(m_recTimes, want) << text;
}

// A group of pictures longer than a second: the unit is cut at the picture that lies past
// 90,000 ticks after its first (30 pictures of 3003 ticks, the 31st at 90,090); small units
// make a write unit of ten.
TEST_F(Mp4RecordingTest, AUnitEndsWithinASecondAndTenUnitsMakeAWriteUnit) {
    if (!mp4test::have("ffmpeg") || !mp4test::have("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
    UInt32 bySize = 0, byCount = 0;
    RecordUnits("gop60.mp4", "-g 60 -b:v 1M", 12, 30, &bySize, &byCount);
    EXPECT_EQ(bySize, 0u);
    EXPECT_GE(byCount, 1u);
}

// At 25 pictures a second (3600 ticks) the picture exactly 90,000 ticks after a unit's first
// is still inside it: groups of 52 pictures make two units of 26, the first cut at the 27th
// picture (93,600).
TEST_F(Mp4RecordingTest, APalUnitKeepsThePictureAtExactlyOneSecond) {
    if (!mp4test::have("ffmpeg") || !mp4test::have("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
    UInt32 bySize = 0, byCount = 0;
    RecordUnits("gop52pal.mp4", "-g 52 -b:v 1M -r 25", 13, 26, &bySize, &byCount, 1);
    EXPECT_EQ(bySize, 0u);
    EXPECT_GE(byCount, 1u);
}

// Units of half a megabyte: a write unit closes as soon as it holds 2 MiB.
TEST_F(Mp4RecordingTest, AWriteUnitClosesAtTwoMebibytes) {
    if (!mp4test::have("ffmpeg") || !mp4test::have("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
    UInt32 bySize = 0, byCount = 0;
    RecordUnits("noisy.mp4", "-vf noise=alls=20:allf=t -b:v 8M -maxrate 8M -bufsize 4M", 4, 15, &bySize, &byCount);
    EXPECT_GE(bySize, 1u);
    EXPECT_EQ(byCount, 0u);
}

TEST_F(Mp4RecordingTest, PalRecordingTakesFramesOf3600Ticks) { RecordAndCheck(1); }

// The feeder's thread reads the source into rings a little larger than a group of pictures,
// so that each ring is read over many times and samples lie across its end: every packet of
// the recording has the source's size and bytes, every picture its key flag (the source's
// first sound packet carries a discard mark of ffmpeg's own, which the camera does not write).
TEST_F(Mp4RecordingTest, ASourceReadThroughSmallRingsRecordsAsItself) {
    if (!mp4test::have("ffmpeg") || !mp4test::have("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
    const std::string in = MakeSource("ring.mp4", "-bf 1", 6);
    Movie movie;
    ASSERT_TRUE(read_movie(in, &movie, false, false));
    UInt32 largestGroup = 0, group = 0, largest = 0;
    for (size_t i = 0; i < movie.video.size(); ++i) {
        if (i > 0 && movie.video[i].sync) group = 0;
        group += movie.video[i].size;
        largestGroup = std::max(largestGroup, group);
        largest = std::max(largest, movie.video[i].size);
    }
    const UInt32 ring = largestGroup + 2 * largest + 4096;
    UInt64 total = 0;
    for (const mp4feed::Sample& v : movie.video) total += v.size;
    ASSERT_GT(total, 4u * ring) << "the ring is read over";
    ASSERT_TRUE(mp4feed::stream_feeder(in, movie, &m_feeder, ring));
    Build();
    Record(0);
    ASSERT_TRUE(m_events.WaitFor(BaseMovieWriterFilter::EVT_WRITE_END_LAST_RECORDING_UNIT, 1, kWait));
    EXPECT_EQ(m_events.Count(BaseMovieWriterFilter::EVT_ERROR), 0u);
    EXPECT_EQ(m_muxEvents.Count(BaseMultiplexFilter::EVT_MUX_ERROR), 0u);
    for (int i = 0; i < 200 && mp_writer->GetState() != BaseMovieWriterFilter::MODE_STOP; ++i) MprUtil_SleepMs(10);
    const std::string out = CopyOut();
    // A packet's side data (ffmpeg's skip mark) is printed as a line of its own inside the
    // packet's: the packet's line is joined again.
    auto packets = [](const std::string& file, const char* stream) {
        std::string text = mp4test::run(std::string("ffprobe -v error -select_streams ") + stream +
                                        " -show_data_hash MD5 -show_entries packet=size," +
                                        (stream[0] == 'v' ? "flags," : "") + "data_hash -of csv=p=0 " + file)
                               .m_text;
        for (size_t at = text.find(",\n,"); at != std::string::npos; at = text.find(",\n,", at)) text.erase(at, 2);
        return text;
    };
    for (const char* stream : {"v", "a"}) {
        const std::string want = packets(in, stream);
        EXPECT_EQ(lines(want).size(), stream[0] == 'v' ? movie.video.size() : movie.audio.size());
        EXPECT_EQ(packets(out, stream), want) << stream;
    }
}

// The event records written while it lives, in a table of its own.
class LogCapture {
public:
    LogCapture()
        : m_saveInfo(log_template::m_pLogMngInfo), m_saveBuffer(log_template::m_pBuffer),
          m_saveNum(log_template::m_tableNum), m_saveMask(log::m_mask) {
        s_info = LogMngInfo{};
        std::memset(s_records, 0, sizeof s_records);
        log_template::m_pLogMngInfo = &s_info;
        log_template::m_pBuffer = s_records;
        log_template::m_tableNum = kNum;
        log::m_mask = 255;
    }
    ~LogCapture() {
        log_template::m_pLogMngInfo = m_saveInfo;
        log_template::m_pBuffer = m_saveBuffer;
        log_template::m_tableNum = m_saveNum;
        log::m_mask = m_saveMask;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    // {sub, d1, d2, d3} of each record of main id `main`.
    std::vector<std::vector<UInt32>> Records(UInt32 main) const {
        std::vector<std::vector<UInt32>> out;
        for (UInt32 i = 0; i < s_info.index && i < kNum; ++i) {
            const UInt8* r = s_records + i * 16;
            auto word = [r](int at) { return UInt32(r[at] | r[at + 1] << 8); };
            if (r[5] == main) out.push_back({word(6), word(8), word(10), word(12)});
        }
        return out;
    }

private:
    static constexpr UInt32 kNum = 4096;
    static inline LogMngInfo s_info{};
    static inline UInt8 s_records[kNum * 16] = {};
    LogMngInfo* m_saveInfo;
    UInt8* m_saveBuffer;
    UInt32 m_saveNum;
    UInt8 m_saveMask;
};

// The decoder's side of the reader for the playback case: PI tables served as the decoder
// serves them, every PI taken at once.
struct PiSink {
    static constexpr UInt32 kSlots = 128;
    Mp4VideoPiSlot videoSlots[kSlots] = {};
    UInt8 videoPis[kSlots][44] = {};
    UInt8 audioPis[kSlots][28] = {};
    UInt32 videoWrite = 0, audioWrite = 0;
    std::vector<std::vector<UInt8>> video, audio;  // in publishing order
    sys::Mutex mutex;

    Int64 Offset() const { return reinterpret_cast<intptr_t>(&videoPis[0][0]) - 0x10000; }
    static UInt32 GetVideo(BaseList* list, void* owner) {
        auto* self = static_cast<PiSink*>(owner);
        list->Clear();
        for (UInt32 k = 0; k + 1 < kSlots && list->GetNum() < list->GetMaxNum(); ++k) {
            const UInt32 i = (self->videoWrite + k) % kSlots;
            self->videoSlots[i].piEntry = static_cast<UInt32>(0x10000 + i * 44);
            list->Add(&self->videoSlots[i], sizeof(Mp4VideoPiSlot));
        }
        return 0;
    }
    static UInt32 SetVideo(unsigned long n, void* owner) {
        auto* self = static_cast<PiSink*>(owner);
        std::lock_guard<sys::Mutex> g(self->mutex);
        for (unsigned long k = 0; k < n; ++k) {
            const UInt8* pi = self->videoPis[self->videoWrite];
            self->video.emplace_back(pi, pi + 44);
            self->videoWrite = (self->videoWrite + 1) % kSlots;
        }
        return 0;
    }
    static UInt32 GetAudio(BaseList* list, void* owner) {
        auto* self = static_cast<PiSink*>(owner);
        list->Clear();
        for (UInt32 k = 0; k + 1 < kSlots && list->GetNum() < list->GetMaxNum(); ++k) {
            list->Add(self->audioPis[(self->audioWrite + k) % kSlots], 28);
        }
        return 0;
    }
    static UInt32 SetAudio(unsigned long n, void* owner) {
        auto* self = static_cast<PiSink*>(owner);
        std::lock_guard<sys::Mutex> g(self->mutex);
        for (unsigned long k = 0; k < n; ++k) {
            const UInt8* pi = self->audioPis[self->audioWrite];
            self->audio.emplace_back(pi, pi + 28);
            self->audioWrite = (self->audioWrite + 1) % kSlots;
        }
        return 0;
    }
    bool Ended() {
        std::lock_guard<sys::Mutex> g(mutex);
        for (const auto& pi : video)
            if (pi[0] == 17 || pi[0] == 18) return true;
        return false;
    }
};

struct AccessUnit {
    std::vector<UInt8> bytes;
    UInt32 dts, pts;
    UInt8 flags, entry;
};

// Takes the reader's output as the demultiplexer would: per interleave unit the video
// records, then the audio records, each access unit's bytes from the stream pieces in order.
class UnitTaker {
public:
    explicit UnitTaker(Mp4MovieReaderFilter* reader) : mp_reader(reader) {}
    // One unit if it is complete; false when there is none yet.
    bool Take() {
        BaseList v(400), a(400), stream(1400);
        Mp4MovieReaderFilter::GetVideoReadInfoPtr(&v, mp_reader);
        Mp4MovieReaderFilter::GetAudioReadInfoPtr(&a, mp_reader);
        Mp4MovieReaderFilter::GetMovieStreamReadPtr(&stream, mp_reader);
        UInt32 vn = 0, an = 0, need = 0;
        if (!Bound(v, &vn, &need, true) || !Bound(a, &an, &need, false)) return false;
        UInt32 have = 0;
        for (UInt32 i = 0; i < stream.GetNum(); ++i) {
            void* p = nullptr;
            UInt32 size = 0;
            stream.Get(i, &p, &size);
            have += size;
        }
        if (have < need) return false;
        std::vector<UInt8> bytes;
        for (UInt32 i = 0; i < stream.GetNum() && bytes.size() < need; ++i) {
            void* p = nullptr;
            UInt32 size = 0;
            stream.Get(i, &p, &size);
            const auto* b = static_cast<const UInt8*>(p);
            bytes.insert(bytes.end(), b, b + size);
        }
        size_t at = 0;
        Collect(v, vn, bytes, &at, true);
        Collect(a, an, bytes, &at, false);
        EXPECT_EQ(Mp4MovieReaderFilter::SetMovieStreamReadSize(need, mp_reader), 0u);
        EXPECT_EQ(Mp4MovieReaderFilter::SetVideoReadInfoSize(vn, mp_reader), 0u);
        EXPECT_EQ(Mp4MovieReaderFilter::SetAudioReadInfoSize(an, mp_reader), 0u);
        ++units;
        return true;
    }

    std::vector<AccessUnit> video, audio;
    UInt32 paramRecords = 0, paramBytes = 0, videoPiEnds = 0, audioPiEnds = 0, errors = 0, units = 0;

private:
    // The records up to and with the unit's end, and the stream bytes they need.
    static bool Bound(const BaseList& list, UInt32* p_count, UInt32* p_need, bool isVideo) {
        for (UInt32 i = 0; i < list.GetNum(); ++i) {
            void* p = nullptr;
            UInt32 size = 0;
            list.Get(i, &p, &size);
            const UInt32 kind = *static_cast<const UInt32*>(p);
            const UInt8 type = isVideo ? static_cast<const Mp4VideoReadInfo*>(p)->info.infoType
                                       : static_cast<const Mp4AudioReadInfo*>(p)->info.infoType;
            const UInt32 length = isVideo ? static_cast<const Mp4VideoReadInfo*>(p)->info.auDataLength
                                          : static_cast<const Mp4AudioReadInfo*>(p)->info.auDataLength;
            if (kind == mp4rec::kInterleaveEnd) {
                *p_count = i + 1;
                return true;
            }
            if (type == mp4rec::kAccessUnit) *p_need += length;
        }
        return false;
    }
    void Collect(const BaseList& list, UInt32 n, const std::vector<UInt8>& bytes, size_t* p_at, bool isVideo) {
        for (UInt32 i = 0; i < n; ++i) {
            void* p = nullptr;
            UInt32 size = 0;
            list.Get(i, &p, &size);
            if (*static_cast<const UInt32*>(p) == mp4rec::kInterleaveEnd) continue;
            AccessUnit au{};
            UInt8 type = 0;
            UInt32 length = 0;
            if (isVideo) {
                const auto& r = *static_cast<const Mp4VideoReadInfo*>(p);
                type = r.info.infoType;
                length = r.info.auDataLength;
                au = AccessUnit{{}, r.info.dts31_0, r.info.pts31_0, r.info.flags, r.info.entry};
            } else {
                const auto& r = *static_cast<const Mp4AudioReadInfo*>(p);
                type = r.info.infoType;
                length = r.info.auDataLength;
                au = AccessUnit{{}, 0, r.info.pts31_0, r.info.flags, 0};
            }
            if (type == mp4rec::kAvcParamSets) {
                ++paramRecords;
                paramBytes += length;
            } else if (type == mp4rec::kPiEnd) {
                ++(isVideo ? videoPiEnds : audioPiEnds);
            } else if (type == mp4rec::kReadError) {
                ++errors;
            } else {
                au.bytes.assign(bytes.begin() + static_cast<long>(*p_at), bytes.begin() + static_cast<long>(*p_at + length));
                *p_at += length;
                (isVideo ? video : audio).push_back(au);
            }
        }
    }
    Mp4MovieReaderFilter* mp_reader;
};

// A reader of `param` whose PIs go into `sink`, with the record of its events and the two
// PI plugs of the decoder's side.
struct ReaderRig {
    ReaderRig(Mp4MovieReaderInitParam* param, PiSink* sink)
        : reader(param, 44),
          videoIn(&PiSink::GetVideo, &PiSink::SetVideo, sink),
          audioIn(&PiSink::GetAudio, &PiSink::SetAudio, sink) {
        reader.SetCallback(0, &MovieWriterEvents::Receive, &events);
    }
    void Connect() {
        ASSERT_EQ(reader.ConnectDecodeVideoPiOutputPlug(&videoIn), 0u);
        ASSERT_EQ(reader.ConnectDecodeAudioPiOutputPlug(&audioIn), 0u);
    }
    // The movie to read, and the ready answered.
    void Ready(const Mp4ReadAttribute& attribute) {
        ASSERT_EQ(reader.SetReadAttribute(&attribute), 0u);
        reader.Control(BaseMovieReaderFilter::CMD_READY);
        ASSERT_TRUE(events.WaitFor(BaseMovieReaderFilter::CMD_READY, 1, kWait));
    }
    // The run answered (its result in the answer's first word).
    void Run() {
        reader.Control(BaseMovieReaderFilter::CMD_RUN);
        ASSERT_TRUE(events.WaitFor(BaseMovieReaderFilter::CMD_RUN, 1, kWait));
    }
    // Connected, ready and run.
    void Start(const Mp4ReadAttribute& attribute) {
        ASSERT_NO_FATAL_FAILURE(Connect());
        ASSERT_NO_FATAL_FAILURE(Ready(attribute));
        ASSERT_NO_FATAL_FAILURE(Run());
    }

    Mp4MovieReaderFilter reader;
    MovieWriterEvents events;
    DecodeVideoPiInputPlug videoIn;
    DecodeAudioPiInputPlug audioIn;
};

// A recorded movie read back through the MP4 reader filter: every access unit in decoding
// order with the bytes and times the file holds, the parameter sets once ahead of the first,
// one PI per group of pictures and the end PIs once.
TEST_F(Mp4RecordingTest, TheRecordedMoviePlaysBackThroughTheReader) {
    if (!mp4test::have("ffmpeg") || !mp4test::have("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
    Movie movie;
    // CABAC and B pictures make it a Main-profile stream, as the camera's encoder writes.
    ASSERT_TRUE(read_movie(MakeSource("play.mp4", "-preset veryfast -bf 1"), &movie));
    fill_feeder(movie, &m_feeder);
    Build();
    Record(0);
    ASSERT_TRUE(m_events.WaitFor(BaseMovieWriterFilter::EVT_WRITE_END_LAST_RECORDING_UNIT, 1, kWait));
    for (int i = 0; i < 200 && mp_writer->GetState() != BaseMovieWriterFilter::MODE_STOP; ++i) MprUtil_SleepMs(10);
    const std::string out = CopyOut();

    constexpr UInt32 kArea = 8 << 20;
    std::vector<UInt8> area(kArea);
    ASSERT_EQ(StreamCache::Init(), 0u);
    ASSERT_EQ(StreamCache::SetArea(area.data(), kArea), 0u);
    PiSink sink;
    Mp4MovieReaderInitParam param{{mp_dfs, &m_monitor, 0}, nullptr, kArea - 0x200000, 0x500000, 1280, 340, 300, 60,
                                  280, 230, 94, 256, 128, 50, 128, 50, sink.Offset()};
    {
        // A path of 31 characters is the longest a reader takes.
        Mp4MovieReaderFilter spare(&param, 44);
        const std::string path31(31, 'A');
        Mp4ReadAttribute longest{0, 0, 0, 0, 0, 0, path31.c_str(), 0};
        EXPECT_EQ(spare.SetReadAttribute(&longest), 0u);
    }
    {
        ReaderRig rig(&param, &sink);
        Mp4MovieReaderFilter& reader = rig.reader;
        MovieWriterEvents& events = rig.events;
        ASSERT_NO_FATAL_FAILURE(rig.Connect());
        Mp4ReadAttribute wrong{0, 3003, 0, 0, 0, 0, kPath, 0};
        EXPECT_EQ(reader.SetReadAttribute(&wrong), 0x54002001u) << "every picture with a skip";
        Mp4ReadAttribute syncOnly{0, 0, 1, 0, 0, 0, kPath, 0};
        EXPECT_EQ(reader.SetReadAttribute(&syncOnly), 0x54002001u) << "sync pictures without a skip";
        const std::string path32(32, 'A');
        Mp4ReadAttribute longPath{0, 0, 0, 0, 0, 0, path32.c_str(), 0};
        EXPECT_EQ(reader.SetReadAttribute(&longPath), 0x54002001u);
        Mp4ReadAttribute a{0, 0, 0, 0, 0, 0, kPath, 0};
        ASSERT_EQ(reader.SetReadAttribute(&a), 0u);
        EXPECT_EQ(reader.SetReadAttribute(&a), 0x54001017u) << "one pending at a time";
        reader.Control(BaseMovieReaderFilter::CMD_READY);
        ASSERT_TRUE(events.WaitFor(BaseMovieReaderFilter::CMD_READY, 1, kWait));
        reader.Control(BaseMovieReaderFilter::CMD_RUN);
        ASSERT_TRUE(events.WaitFor(BaseMovieReaderFilter::CMD_RUN, 1, kWait));
        ASSERT_EQ(events.Get(BaseMovieReaderFilter::CMD_RUN, 0).word0, 0u);
        EXPECT_EQ(reader.SetReadAttribute(&a), 0x54001017u) << "not while reading";
        EXPECT_EQ(reader.InitParam().videoInfoListOver, 340u - 29 - 2);
        EXPECT_EQ(reader.InitParam().audioInfoListOver, 280u - 94);
        Mp4ReadParam rp{};
        // Answered in RUN only: the reader may already have suspended on its full lists.
        const UInt32 rpResult = reader.GetReadParam(&rp);
        EXPECT_TRUE(rpResult == 0 || rpResult == 0x54001018u) << std::hex << rpResult;
        if (rpResult == 0) {
            EXPECT_EQ(rp.videoObject, 1u);
            EXPECT_EQ(rp.audioObject, 3u);
            EXPECT_EQ(rp.audioChCount, 2u);
            EXPECT_EQ(rp.aspectRatio, 1u);
        }
        UnitTaker taker(&reader);
        for (int i = 0; i < 3000; ++i) {
            while (taker.Take()) {
            }
            if (sink.Ended() && events.Count(BaseMovieReaderFilter::EVT_READ_END) > 0 && !taker.Take()) break;
            MprUtil_SleepMs(5);
        }
        EXPECT_EQ(events.Count(BaseMovieReaderFilter::EVT_ERROR), 0u);
        EXPECT_EQ(events.Count(BaseMovieReaderFilter::EVT_READ_END), 1u);
        reader.Control(BaseMovieReaderFilter::CMD_STOP);
        ASSERT_TRUE(events.WaitFor(BaseMovieReaderFilter::CMD_STOP, 1, kWait));
        reader.Control(BaseMovieReaderFilter::CMD_CLEAR);
        events.WaitFor(BaseMovieReaderFilter::CMD_CLEAR, 1, kWait);

        ASSERT_EQ(taker.video.size(), movie.video.size());
        ASSERT_EQ(taker.audio.size(), movie.audio.size());
        EXPECT_EQ(taker.errors, 0u);
        EXPECT_EQ(taker.paramRecords, 1u);
        EXPECT_EQ(taker.paramBytes, movie.sps.size() + movie.pps.size());
        // The pictures are shown after the video's leading empty edit (the sound's priming
        // lead): their presentation times carry it, so every record has its two times.
        const UInt32 wait = 1919;
        for (size_t i = 0; i < movie.video.size(); ++i) {
            const mp4feed::Sample& s = movie.video[i];
            const AccessUnit& au = taker.video[i];
            ASSERT_EQ(au.bytes.size(), s.size) << i;
            EXPECT_TRUE(std::equal(au.bytes.begin(), au.bytes.end(), movie.videoBytes.begin() + s.offset)) << i;
            EXPECT_EQ(au.dts - taker.video[0].dts, s.dts - movie.video[0].dts) << i;
            EXPECT_EQ(au.pts - au.dts, s.pts - s.dts + wait) << i;
            EXPECT_EQ((au.flags >> 2) & 3u, 3u) << i;
            EXPECT_EQ(au.entry, s.sync ? 1u : 0u) << i;
        }
        for (size_t i = 0; i < movie.audio.size(); ++i) {
            const mp4feed::Sample& s = movie.audio[i];
            ASSERT_EQ(taker.audio[i].bytes.size(), s.size) << i;
            EXPECT_TRUE(std::equal(taker.audio[i].bytes.begin(), taker.audio[i].bytes.end(),
                                   movie.audioBytes.begin() + s.offset)) << i;
            EXPECT_EQ(taker.audio[i].pts - taker.audio[0].pts, s.pts - movie.audio[0].pts) << i;
        }
        UInt32 firstShown = taker.video[0].pts;
        for (const AccessUnit& au : taker.video) firstShown = std::min(firstShown, au.pts);
        // The source's priming frame plays ahead of the first picture, the sound after it with
        // the picture (within the tick the empty edit is short of a frame).
        EXPECT_EQ(taker.audio[1].pts, firstShown + 1) << "the first picture and the first sound together";
        EXPECT_EQ(taker.audio[1].pts - taker.audio[0].pts, 1920u) << "the priming frame ahead of it";
        // A PI per group of pictures, then one end PI each.
        size_t groups = 0;
        for (const mp4feed::Sample& s : movie.video) groups += s.sync ? 1 : 0;
        ASSERT_FALSE(sink.video.empty());
        EXPECT_EQ(sink.video.back()[0], 17u);
        EXPECT_EQ(sink.audio.back()[0], 17u);
        size_t streamPis = 0, ends = 0;
        for (const auto& pi : sink.video) {
            streamPis += pi[0] == 3 ? 1 : 0;
            ends += pi[0] == 17 ? 1 : 0;
        }
        EXPECT_EQ(ends, 1u);
        EXPECT_EQ(streamPis, taker.videoPiEnds);
        EXPECT_GE(streamPis, 1u);
        EXPECT_LE(streamPis, groups);
        EXPECT_EQ(sink.video.front()[37], 3u);
        EXPECT_EQ(sink.video.front()[38], 3u);
        EXPECT_EQ(sink.video.front()[24], 2u) << "high definition";
        UInt32 frame = 0;
        std::memcpy(&frame, &sink.video.front()[32], 4);
        EXPECT_EQ(frame, 3003u) << "a progressive recording's samples are frames";
        EXPECT_EQ(sink.videoSlots[0].flags & 1u, 0u);
    }

    // Copies of the file changed in one place each. Marked as an interlaced recording (bit 3
    // of its video profile's attribute flags, as the writer sets it for interlaced pictures):
    // each sample is read as a field, so a PI's frame lasts two samples and its field count
    // is its sample count. With another minor version (a camera-brand file of another maker):
    // frames as recorded, and the sync records name no recording mode (0xFF00).
    struct CopyCase {
        const char* name;
        bool fields;
        UInt32 frame, fieldCount, videoFormat;
    };
    for (const CopyCase& c : {CopyCase{"interlaced", true, 6006, 15, 16}, CopyCase{"minor 0", false, 3003, 30, 0xFF00}}) {
        std::string bytes = dfstest::ReadCardFile(mp_dfs, kPath);
        if (c.fields) {
            const size_t vprf = bytes.find("VPRF");
            ASSERT_NE(vprf, std::string::npos);
            const unsigned char* w = reinterpret_cast<const unsigned char*>(bytes.data()) + vprf + 20;
            ASSERT_EQ((w[0] << 24) | (w[1] << 16) | (w[2] << 8) | w[3], 0x00020002) << "the progressive flags";
            bytes[vprf + 23] = 0x0A;
        } else {
            ASSERT_EQ(bytes.compare(8, 4, "VXNV"), 0);
            bytes.replace(12, 4, std::string(4, '\0'));
        }
        ASSERT_EQ(PutFile(mp_dfs, "\\MP_ROOT\\101ANV01\\MAH00002.MP4", bytes), 0u) << c.name;
        MoviePlayEtc etc(26);
        VpiSyncRecorder* syncRecords = new VpiSyncRecorder(&etc);
        etc.SetManager(MoviePlayEtc::kOthers, syncRecords);
        PiSink fieldSink;
        Mp4MovieReaderInitParam pf = param;
        pf.p_playEtc = &etc;
        pf.piAreaAdrOffset = fieldSink.Offset();
        ReaderRig rig(&pf, &fieldSink);
        Mp4MovieReaderFilter& reader = rig.reader;
        MovieWriterEvents& events = rig.events;
        Mp4ReadAttribute a{0, 0, 0, 0, 0, 0, "\\MP_ROOT\\101ANV01\\MAH00002.MP4", 0};
        ASSERT_NO_FATAL_FAILURE(rig.Start(a));
        ASSERT_EQ(events.Get(BaseMovieReaderFilter::CMD_RUN, 0).word0, 0u);
        UnitTaker taker(&reader);
        for (int i = 0; i < 3000; ++i) {
            while (taker.Take()) {
            }
            if (fieldSink.Ended() && events.Count(BaseMovieReaderFilter::EVT_READ_END) > 0 && !taker.Take()) break;
            MprUtil_SleepMs(5);
        }
        EXPECT_EQ(events.Count(BaseMovieReaderFilter::EVT_ERROR), 0u);
        reader.Control(BaseMovieReaderFilter::CMD_STOP);
        ASSERT_TRUE(events.WaitFor(BaseMovieReaderFilter::CMD_STOP, 1, kWait));
        reader.Control(BaseMovieReaderFilter::CMD_CLEAR);
        events.WaitFor(BaseMovieReaderFilter::CMD_CLEAR, 1, kWait);
        EXPECT_EQ(taker.video.size(), movie.video.size()) << c.name << ": every sample reaches the decoder";
        ASSERT_FALSE(fieldSink.video.empty());
        ASSERT_EQ(fieldSink.video.front()[0], 3u) << c.name;
        UInt32 frame = 0;
        std::memcpy(&frame, &fieldSink.video.front()[32], 4);
        EXPECT_EQ(frame, c.frame) << c.name;
        EXPECT_EQ((fieldSink.videoSlots[0].flags & 1u) != 0, c.fields) << c.name << ": the slot's field flag";
        std::vector<VpiSyncInfo> syncs;
        for (const VpiSyncInfo& r : syncRecords->Taken())
            if (r.state == 1) syncs.push_back(r);
        ASSERT_FALSE(syncs.empty()) << c.name;
        EXPECT_EQ(syncs.front().fieldCount, c.fieldCount) << c.name << ": a group of 15 samples";
        EXPECT_EQ(syncs.front().picturePeriod, c.frame) << c.name;
        EXPECT_EQ(syncs.front().videoFormat, c.videoFormat) << c.name;
        // The movie is one entry: each PI names the movie's start as the entry's start and its own
        // start as its presentation time (the play time counts from the entry's start).
        for (size_t i = 0; i < syncs.size(); ++i) {
            EXPECT_EQ(syncs[i].entryStart, 0u) << c.name << " " << i;
            if (i > 0) { EXPECT_GT(syncs[i].presentationTime, syncs[i - 1].presentationTime) << c.name << " " << i; }
        }
        EXPECT_GT(syncs.back().presentationTime, 0u) << c.name;
    }

    // A stream cache whose high mark is below a turn's video range: the turn is refused with
    // 0x54003002, and the decoders get an error PI and an end PI each.
    {
        PiSink smallSink;
        Mp4MovieReaderInitParam ps = param;
        ps.bufferOver = 0x1000;
        ps.bufferUnder = 0x800;
        ps.piAreaAdrOffset = smallSink.Offset();
        ReaderRig rig(&ps, &smallSink);
        Mp4MovieReaderFilter& reader = rig.reader;
        MovieWriterEvents& events = rig.events;
        Mp4ReadAttribute a{0, 0, 0, 0, 0, 0, kPath, 0};
        ASSERT_NO_FATAL_FAILURE(rig.Start(a));
        EXPECT_EQ(events.Get(BaseMovieReaderFilter::CMD_RUN, 0).word0, 0u);
        ASSERT_TRUE(events.WaitFor(BaseMovieReaderFilter::EVT_ERROR, 1, kWait));
        EXPECT_EQ(events.Get(BaseMovieReaderFilter::EVT_ERROR, 0).word0, 0x54003002u);
        for (int i = 0; i < 200 && !smallSink.Ended(); ++i) MprUtil_SleepMs(5);
        ASSERT_TRUE(smallSink.Ended());
        std::string kinds;
        for (const auto& pi : smallSink.video) kinds += std::to_string(pi[0]) + " ";
        EXPECT_EQ(kinds, "18 17 ");
        kinds.clear();
        for (const auto& pi : smallSink.audio) kinds += std::to_string(pi[0]) + " ";
        EXPECT_EQ(kinds, "18 17 ");
        reader.Control(BaseMovieReaderFilter::CMD_STOP);
        events.WaitFor(BaseMovieReaderFilter::CMD_STOP, 1, kWait);
        reader.Control(BaseMovieReaderFilter::CMD_CLEAR);
        events.WaitFor(BaseMovieReaderFilter::CMD_CLEAR, 1, kWait);
    }

    // Other starts and modes, and lists so short that reading suspends and resumes: with a
    // look every second while suspended (the stored wait), the consumer's takes that bring the
    // lists down end the reader's wait, so a resume costs no second of waiting.
    struct PlayCase {
        const char* name;
        UInt32 codingType;
        Int32 skip;
        UInt64 start;  // 90 kHz
        UInt32 streamListSize;
        UInt8 storedWait;  // the command wait's store in 10 ms for the case, 0: as stored
    };
    const PlayCase cases[] = {
        {"from 1.5 s", 0, 0, 135000, 1280, 0},
        {"sync pictures every half second", 1, 45045, 0, 1280, 0},
        {"a stream list of 8", 0, 0, 0, 8, 0},
        {"a stream list of 8, looks a second apart", 0, 0, 0, 8, 100},
    };
    size_t syncs = 0;
    for (const mp4feed::Sample& v : movie.video) syncs += v.sync ? 1 : 0;
    UInt8 stored = 0;
    const bool readable = BackupLib::GetEepData(BaseMovieReaderFilter::kCommandWaitItem, 1, &stored) == 0;
    for (const PlayCase& c : cases) {
        if (c.storedWait > 0) {
            ASSERT_EQ(BackupLib::SetEepData(BaseMovieReaderFilter::kCommandWaitItem, 1, &c.storedWait), 0u) << c.name;
        }
        PiSink sink2;
        Mp4MovieReaderInitParam p2 = param;
        p2.streamListSize = c.streamListSize;
        p2.piAreaAdrOffset = sink2.Offset();
        ReaderRig rig(&p2, &sink2);
        Mp4MovieReaderFilter& reader = rig.reader;
        MovieWriterEvents& events = rig.events;
        ASSERT_NO_FATAL_FAILURE(rig.Connect());
        Mp4ReadAttribute a{0, c.skip, c.codingType, 0, c.start, 0, kPath, 0};
        ASSERT_EQ(reader.SetReadAttribute(&a), 0u) << c.name;
        reader.Control(BaseMovieReaderFilter::CMD_READY);
        ASSERT_TRUE(events.WaitFor(BaseMovieReaderFilter::CMD_READY, 1, kWait));
        reader.Control(BaseMovieReaderFilter::CMD_RUN);
        ASSERT_TRUE(events.WaitFor(BaseMovieReaderFilter::CMD_RUN, 1, kWait));
        ASSERT_EQ(events.Get(BaseMovieReaderFilter::CMD_RUN, 0).word0, 0u) << c.name;
        if (c.storedWait > 0) { EXPECT_EQ(reader.GetCommandWaitTimeSetting(), c.storedWait * 10) << c.name; }
        if (c.streamListSize < 16) {
            // Nothing is taken until the short list has filled: a taker as quick as the
            // reader (a busy host) would otherwise keep it from ever filling.
            for (int i = 0; i < 400 && reader.SuspendCount() == 0; ++i) MprUtil_SleepMs(5);
            ASSERT_GE(reader.SuspendCount(), 1u) << c.name;
        }
        const int64_t started = sys::monotonic_ns();
        UnitTaker taker(&reader);
        for (int i = 0; i < 3000; ++i) {
            while (taker.Take()) {
            }
            if (sink2.Ended() && events.Count(BaseMovieReaderFilter::EVT_READ_END) > 0 && !taker.Take()) break;
            MprUtil_SleepMs(5);
        }
        const int64_t playedMs = (sys::monotonic_ns() - started) / 1000000;
        EXPECT_EQ(events.Count(BaseMovieReaderFilter::EVT_ERROR), 0u) << c.name;
        if (c.storedWait > 0) {
            EXPECT_GE(reader.ResumeCount(), 1u) << c.name;
            EXPECT_LT(playedMs, 1000) << c.name << ": " << reader.ResumeCount() << " resumes";
            if (readable) BackupLib::SetEepData(BaseMovieReaderFilter::kCommandWaitItem, 1, &stored);
        }
        reader.Control(BaseMovieReaderFilter::CMD_STOP);
        ASSERT_TRUE(events.WaitFor(BaseMovieReaderFilter::CMD_STOP, 1, kWait));
        reader.Control(BaseMovieReaderFilter::CMD_CLEAR);
        events.WaitFor(BaseMovieReaderFilter::CMD_CLEAR, 1, kWait);
        ASSERT_FALSE(taker.video.empty()) << c.name;
        EXPECT_EQ(taker.video.front().entry, 1u) << c.name << ": starts at a sync picture";
        if (c.codingType == 1) {
            EXPECT_EQ(taker.video.size(), syncs) << c.name;
            for (const AccessUnit& au : taker.video) EXPECT_EQ(au.entry, 1u) << c.name;
            EXPECT_EQ(taker.audio.size(), 0u) << c.name;
        } else if (c.start != 0) {
            // The sync picture at or before the start, and everything after it.
            size_t first = 0;
            for (size_t i = 0; i < movie.video.size(); ++i) {
                if (movie.video[i].sync && movie.video[i].dts - movie.video[0].dts <= c.start) first = i;
            }
            EXPECT_EQ(taker.video.size(), movie.video.size() - first) << c.name;
            EXPECT_EQ(taker.video.front().bytes.size(), movie.video[first].size) << c.name;
        } else {
            EXPECT_EQ(taker.video.size(), movie.video.size()) << c.name;
            EXPECT_EQ(taker.audio.size(), movie.audio.size()) << c.name;
            EXPECT_EQ(reader.LastSuspendReason(), 6u) << c.name << ": the stream list was full";
        }
    }

    // A resume play opens the file of the resume record whatever the attribute's path, and
    // starts at the record's sync sample.
    {
        MoviePlayEtc etc(26);
        VpiSyncRecorder* syncRecords = new VpiSyncRecorder(&etc);
        etc.SetManager(MoviePlayEtc::kOthers, syncRecords);
        RsmInfo record{};
        record.bytes[0] = mp4rsm::kFormatMp4;
        const UInt32 sync = 16, mediaTime = 15 * 1001;
        std::memcpy(record.bytes + 4, &sync, 4);
        std::memcpy(record.bytes + 8, &mediaTime, 4);
        std::memcpy(record.bytes + 12, "101ANV01", 8);
        std::memcpy(record.bytes + 20, "MAH00001.MP4", 12);
        etc.SetResumeInfo(&record);
        PiSink sink3;
        Mp4MovieReaderInitParam p3 = param;
        p3.p_playEtc = &etc;
        p3.piAreaAdrOffset = sink3.Offset();
        ReaderRig rig(&p3, &sink3);
        Mp4MovieReaderFilter& reader = rig.reader;
        MovieWriterEvents& events = rig.events;
        ASSERT_NO_FATAL_FAILURE(rig.Connect());
        Mp4ReadAttribute a{0, 0, 0, 0, 0, 1, "\\NOPE.MP4", 0};
        ASSERT_NO_FATAL_FAILURE(rig.Ready(a));
        std::vector<std::vector<UInt32>> nameRecords;
        {
            // The run's event records of the file name, packed as the writer packs its own.
            LogCapture capture;
            reader.Control(BaseMovieReaderFilter::CMD_RUN);
            ASSERT_TRUE(events.WaitFor(BaseMovieReaderFilter::CMD_RUN, 1, kWait));
            for (const auto& r : capture.Records(104))
                if (r[0] == 0x110F || r[0] == 0x1110) nameRecords.push_back(r);
        }
        EXPECT_EQ(nameRecords, (std::vector<std::vector<UInt32>>{{0x110F, 0x4D41, 0x4830, 0x3030},
                                                                 {0x1110, 0x3031, 0x2E4D, 0x5034}}))
            << "MAH000 and 01.MP4";
        ASSERT_EQ(events.Get(BaseMovieReaderFilter::CMD_RUN, 0).word0, 0u);
        EXPECT_STREQ(reader.FilePath(), kPath);
        UnitTaker taker(&reader);
        for (int i = 0; i < 200 && taker.video.empty(); ++i) {
            taker.Take();
            MprUtil_SleepMs(5);
        }
        ASSERT_FALSE(taker.video.empty());
        EXPECT_EQ(taker.video.front().bytes.size(), movie.video[15].size);
        EXPECT_EQ(taker.video.front().entry, 1u);
        reader.Control(BaseMovieReaderFilter::CMD_STOP);
        ASSERT_TRUE(events.WaitFor(BaseMovieReaderFilter::CMD_STOP, 1, kWait));
        // The camera's own 1440x1080 AVC file: each PI's sync record names recording mode 16.
        std::vector<VpiSyncInfo> syncs;
        for (const VpiSyncInfo& r : syncRecords->Taken())
            if (r.state == 1) syncs.push_back(r);
        ASSERT_FALSE(syncs.empty());
        for (const VpiSyncInfo& r : syncs) {
            EXPECT_EQ(r.videoFormat, 16u);
            EXPECT_EQ(r.videoCoding, 3u);
            EXPECT_EQ(r.horizontalSize, 1440);
            EXPECT_EQ(r.audioCoding, 3u) << "48 kHz AAC";
            EXPECT_EQ(r.audioChannels, 2u);
        }
        reader.Control(BaseMovieReaderFilter::CMD_CLEAR);
        events.WaitFor(BaseMovieReaderFilter::CMD_CLEAR, 1, kWait);
    }
    // A changed attribute during a pause: the reading, cleared, goes on from the start
    // position (the resume record's first picture) half a second on, at its sync picture.
    {
        MoviePlayEtc etc(26);
        PiSink sink4;
        Mp4MovieReaderInitParam p4 = param;
        p4.p_playEtc = &etc;
        p4.piAreaAdrOffset = sink4.Offset();
        ReaderRig rig(&p4, &sink4);
        Mp4MovieReaderFilter& reader = rig.reader;
        MovieWriterEvents& events = rig.events;
        Mp4ReadAttribute a{0, 0, 0, 0, 0, 0, kPath, 0};
        ASSERT_NO_FATAL_FAILURE(rig.Start(a));
        ASSERT_EQ(events.Get(BaseMovieReaderFilter::CMD_RUN, 0).word0, 0u);
        // Nothing taken: the whole movie is read ahead, then reading suspends at its end.
        ASSERT_TRUE(events.WaitFor(BaseMovieReaderFilter::EVT_READ_END, 1, kWait));
        Mp4ChgReadAttribute change{0, 0, 45045, 0};
        EXPECT_EQ(reader.ChgReadAttribute(&change), 0x54001017u) << "not while reading";
        reader.Control(BaseMovieReaderFilter::CMD_PAUSE);
        ASSERT_TRUE(events.WaitFor(BaseMovieReaderFilter::CMD_PAUSE, 1, kWait));
        ASSERT_EQ(events.Get(BaseMovieReaderFilter::CMD_PAUSE, 0).word0, 0u);
        reader.Control(BaseMovieReaderFilter::CMD_CLEAR);
        ASSERT_TRUE(events.WaitFor(BaseMovieReaderFilter::CMD_CLEAR, 1, kWait));
        ASSERT_EQ(events.Get(BaseMovieReaderFilter::CMD_CLEAR, 0).word0, 0u);
        EXPECT_EQ(reader.VideoReadInfoCount(), 0u);
        EXPECT_EQ(reader.StreamListCount(), 0u);
        ASSERT_EQ(reader.ChgReadAttribute(&change), 0u);
        reader.Control(BaseMovieReaderFilter::CMD_PAUSE_RELEASE);
        ASSERT_TRUE(events.WaitFor(BaseMovieReaderFilter::CMD_PAUSE_RELEASE, 1, kWait));
        ASSERT_EQ(events.Get(BaseMovieReaderFilter::CMD_PAUSE_RELEASE, 0).word0, 0u);
        UnitTaker taker(&reader);
        for (int i = 0; i < 3000; ++i) {
            while (taker.Take()) {
            }
            if (events.Count(BaseMovieReaderFilter::EVT_READ_END) > 1 && !taker.Take()) break;
            MprUtil_SleepMs(5);
        }
        EXPECT_EQ(events.Count(BaseMovieReaderFilter::EVT_ERROR), 0u);
        ASSERT_FALSE(taker.video.empty());
        EXPECT_EQ(taker.video.front().entry, 1u);
        EXPECT_EQ(taker.video.front().bytes.size(), movie.video[15].size) << "the second group's sync picture";
        EXPECT_EQ(taker.video.size(), movie.video.size() - 15);
        EXPECT_EQ(taker.paramRecords, 1u) << "the parameter sets announced again after the clear";
        reader.Control(BaseMovieReaderFilter::CMD_STOP);
        ASSERT_TRUE(events.WaitFor(BaseMovieReaderFilter::CMD_STOP, 1, kWait));
    }

    // The picture on screen is the resume point: each video PI hands the play-etc manager the
    // resume record of its first sync picture, so that a pause, a change of speed or a later
    // resume play starts again at the group on screen.
    {
        MoviePlayEtc etc(26);
        etc.SetParam(nullptr, nullptr, nullptr, 8);
        PiSink sink6;
        Mp4MovieReaderInitParam p6 = param;
        p6.p_playEtc = &etc;
        p6.piAreaAdrOffset = sink6.Offset();
        ReaderRig rig(&p6, &sink6);
        Mp4MovieReaderFilter& reader = rig.reader;
        MovieWriterEvents& events = rig.events;
        Mp4ReadAttribute a{0, 0, 0, 0, 0, 0, kPath, 0};
        ASSERT_NO_FATAL_FAILURE(rig.Start(a));
        ASSERT_EQ(events.Get(BaseMovieReaderFilter::CMD_RUN, 0).word0, 0u);
        ASSERT_TRUE(events.WaitFor(BaseMovieReaderFilter::EVT_READ_END, 1, kWait));
        struct Shown {
            UInt32 sync, mediaTime;
        };
        // The manager's thread takes the decoder's news; the record it keeps is read back
        // once it names the sync picture looked for.
        auto shownAfter = [&etc](UInt32 event, UInt32 sync) {
            BaseEtc::Event(event, &etc);
            RsmInfo record{};
            Shown s{};
            for (int i = 0; i < 200; ++i) {
                etc.GetResumeInfo(&record);
                std::memcpy(&s.sync, record.bytes + 4, 4);
                std::memcpy(&s.mediaTime, record.bytes + 8, 4);
                if (record.bytes[0] == mp4rsm::kFormatMp4 && s.sync == sync) break;
                MprUtil_SleepMs(5);
            }
            EXPECT_EQ(record.bytes[0], mp4rsm::kFormatMp4);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.bytes + 12), 8), "101ANV01");
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.bytes + 20), 12), "MAH00001.MP4");
            return s;
        };
        const Shown first = shownAfter(MoviePlayEtc::EVENT_FACTOR_DECODER_DISPLAYED, 1);
        EXPECT_EQ(first.sync, 1u);
        EXPECT_EQ(first.mediaTime, 0u);
        const Shown second = shownAfter(MoviePlayEtc::EVENT_FACTOR_DECODER_VIDEO_PI_CONSUMED, 16);
        EXPECT_EQ(second.sync, 16u) << "the second group on screen";
        EXPECT_EQ(second.mediaTime, 15u * 1001);
        reader.Control(BaseMovieReaderFilter::CMD_STOP);
        ASSERT_TRUE(events.WaitFor(BaseMovieReaderFilter::CMD_STOP, 1, kWait));
    }

    // Nothing taken: the video records grow by a turn's (the first turn: the parameter
    // record, 15 pictures, the PI-end and the unit-end marks; later turns one less) until they
    // are exactly at the high mark, three turns in; reading suspends for reason 2 there and
    // resumes when they are down to the low mark, after the second unit is taken, not after
    // the first.
    {
        constexpr UInt32 kThreeTurns = 18 + 17 + 17, kLastTurn = 17;
        PiSink sink5;
        Mp4MovieReaderInitParam p5 = param;
        p5.videoInfoListSize = kThreeTurns + 29 + 2;  // the high mark: a second (29 pictures) and two below
        p5.videoInfoListUnder = kLastTurn;
        p5.piAreaAdrOffset = sink5.Offset();
        ReaderRig rig(&p5, &sink5);
        Mp4MovieReaderFilter& reader = rig.reader;
        MovieWriterEvents& events = rig.events;
        Mp4ReadAttribute a{0, 0, 0, 0, 0, 0, kPath, 0};
        ASSERT_NO_FATAL_FAILURE(rig.Start(a));
        ASSERT_EQ(events.Get(BaseMovieReaderFilter::CMD_RUN, 0).word0, 0u);
        EXPECT_EQ(reader.InitParam().videoInfoListOver, kThreeTurns);
        for (int i = 0; i < 2000 && reader.SuspendCount() == 0; ++i) MprUtil_SleepMs(5);
        ASSERT_EQ(reader.SuspendCount(), 1u);
        EXPECT_EQ(reader.LastSuspendReason(), 2u);
        MprUtil_SleepMs(300);
        EXPECT_EQ(reader.VideoReadInfoCount(), kThreeTurns) << "no fourth turn";
        UnitTaker taker(&reader);
        ASSERT_TRUE(taker.Take());
        EXPECT_EQ(reader.VideoReadInfoCount(), kThreeTurns - 18);
        MprUtil_SleepMs(300);
        EXPECT_EQ(reader.ResumeCount(), 0u) << "above the low mark";
        EXPECT_EQ(reader.VideoReadInfoCount(), kThreeTurns - 18);
        ASSERT_TRUE(taker.Take());
        for (int i = 0; i < 400 && reader.ResumeCount() == 0; ++i) MprUtil_SleepMs(5);
        EXPECT_EQ(reader.ResumeCount(), 1u) << "at the low mark";
        for (int i = 0; i < 3000; ++i) {
            while (taker.Take()) {
            }
            if (sink5.Ended() && events.Count(BaseMovieReaderFilter::EVT_READ_END) > 0 && !taker.Take()) break;
            MprUtil_SleepMs(5);
        }
        EXPECT_EQ(events.Count(BaseMovieReaderFilter::EVT_ERROR), 0u);
        EXPECT_EQ(taker.video.size(), movie.video.size());
        EXPECT_EQ(taker.audio.size(), movie.audio.size());
        reader.Control(BaseMovieReaderFilter::CMD_STOP);
        ASSERT_TRUE(events.WaitFor(BaseMovieReaderFilter::CMD_STOP, 1, kWait));
        reader.Control(BaseMovieReaderFilter::CMD_CLEAR);
        events.WaitFor(BaseMovieReaderFilter::CMD_CLEAR, 1, kWait);
    }
    StreamCache::UnsetArea();

    // A stream cache with room for the first turn's video range and no more, the rest held
    // by another file's cell: the turn's audio read finds the cache full. The turn ends with
    // result 0 and restart step 2; once the other cell is freed, the next turn reads only
    // the audio range (the video's is in the cache already), then goes on as usual.
    {
        ASSERT_TRUE(movie.video[15].sync);
        UInt32 firstVideo = 0, largestGroup = 0, group = 0;
        for (size_t i = 0; i < movie.video.size(); ++i) {
            if (i > 0 && movie.video[i].sync) group = 0;
            group += movie.video[i].size;
            largestGroup = std::max(largestGroup, group);
            if (i < 15) firstVideo += movie.video[i].size;
        }
        const UInt32 cell = StreamCache::GetCellUnit();
        auto cells = [cell](UInt32 n) { return (n + cell - 1) / cell * cell; };
        const UInt32 fill = cells(largestGroup + 0x40000);
        const UInt32 usable = cells(firstVideo) + fill;
        std::vector<UInt8> small(usable + 0x10000);
        UInt8* top = small.data() + (0x10000 - reinterpret_cast<uintptr_t>(small.data()) % 0x10000) % 0x10000;
        ASSERT_EQ(StreamCache::SetArea(top, usable), 0u);
        UInt32 remain = 0, total = 0;
        ASSERT_EQ(StreamCache::GetRemainSize(&remain, &total), 0u);
        ASSERT_EQ(total, usable);
        ASSERT_EQ(PutFile(mp_dfs, "\\FILL.BIN", std::string(fill, 'f')), 0u);
        ASSERT_EQ(PutFile(mp_dfs, "\\MP_ROOT\\101ANV01\\MAH00003.MP4", dfstest::ReadCardFile(mp_dfs, kPath)), 0u);
        UInt32 fillHandle = 0;
        ASSERT_EQ(mp_dfs->Open("\\FILL.BIN", 1, &fillHandle), 0u);
        StreamCache::FileRef fillRef{fillHandle, "ROOT", "FILL.BIN", 0};
        BaseList held(16);
        UInt32 done = 0;
        ASSERT_EQ(StreamCache::Read(mp_dfs, &fillRef, fill, 0, 1, 0, &held, &done), 0u);
        ASSERT_EQ(done, fill);

        PiSink sink6;
        Mp4MovieReaderInitParam p6 = param;
        p6.bufferOver = usable;
        p6.bufferUnder = cells(firstVideo) + cell;
        p6.piAreaAdrOffset = sink6.Offset();
        ReaderRig rig(&p6, &sink6);
        Mp4MovieReaderFilter& reader = rig.reader;
        MovieWriterEvents& events = rig.events;
        Mp4ReadAttribute a{0, 0, 0, 0, 0, 0, "\\MP_ROOT\\101ANV01\\MAH00003.MP4", 0};
        ASSERT_NO_FATAL_FAILURE(rig.Start(a));
        ASSERT_EQ(events.Get(BaseMovieReaderFilter::CMD_RUN, 0).word0, 0u);
        for (int i = 0; i < 2000 && reader.SuspendCount() == 0; ++i) MprUtil_SleepMs(5);
        ASSERT_EQ(reader.SuspendCount(), 1u);
        EXPECT_EQ(reader.LastSuspendReason(), 7u) << "the cache was full";
        EXPECT_EQ(reader.RestartStep(), 2u) << "the audio read is the turn's second";
        EXPECT_EQ(events.Count(BaseMovieReaderFilter::EVT_ERROR), 0u) << "the turn's result is 0";
        MprUtil_SleepMs(300);
        EXPECT_EQ(reader.ResumeCount(), 0u) << "the cache is still full";
        ASSERT_EQ(StreamCache::Free(&held), 0u);
        UnitTaker taker(&reader);
        for (int i = 0; i < 3000; ++i) {
            while (taker.Take()) {
            }
            if (sink6.Ended() && events.Count(BaseMovieReaderFilter::EVT_READ_END) > 0 && !taker.Take()) break;
            MprUtil_SleepMs(5);
        }
        EXPECT_GE(reader.ResumeCount(), 1u);
        EXPECT_EQ(events.Count(BaseMovieReaderFilter::EVT_ERROR), 0u);
        ASSERT_EQ(taker.video.size(), movie.video.size());
        ASSERT_EQ(taker.audio.size(), movie.audio.size());
        for (size_t i = 0; i < movie.video.size(); ++i) {
            const mp4feed::Sample& v = movie.video[i];
            EXPECT_TRUE(std::equal(taker.video[i].bytes.begin(), taker.video[i].bytes.end(),
                                   movie.videoBytes.begin() + v.offset)) << i;
        }
        reader.Control(BaseMovieReaderFilter::CMD_STOP);
        ASSERT_TRUE(events.WaitFor(BaseMovieReaderFilter::CMD_STOP, 1, kWait));
        reader.Control(BaseMovieReaderFilter::CMD_CLEAR);
        events.WaitFor(BaseMovieReaderFilter::CMD_CLEAR, 1, kWait);
        mp_dfs->Close(fillHandle);

        // The cache's reads of the file, in order (offset, size): the first turn's video and
        // audio (refused), the audio again, then the second turn's video, after the audio.
        // The trace ring holds the whole process's reads: the ones after this case's read of
        // the filling file are its own.
        std::vector<std::pair<UInt32, UInt32>> reads;
        UInt32 name0 = 0, name1 = 0, offset = 0;
        for (UInt32 i = 0; i < StreamCache::GetCmdParamNum(); ++i) {
            const T_CMD_PARAM_INFO* t = StreamCache::GetCmdParam(i);
            if (t->cid != StreamCache::CID_READ) continue;
            if (t->pid == 5 && t->param == 0x46494C4Cu) reads.clear();  // "FILL"
            if (t->pid == 5) name0 = t->param;
            if (t->pid == 6) name1 = t->param;
            if (t->pid == 8) offset = t->param;
            if (t->pid == 9 && name0 == 0x4D414830u && name1 == 0x30303033u) reads.emplace_back(offset, t->param);
        }
        ASSERT_GE(reads.size(), 4u);
        std::ostringstream order;
        for (size_t i = 0; i < 4; ++i) order << reads[i].first << "+" << reads[i].second << " ";
        EXPECT_EQ(reads[0].second, firstVideo) << order.str();
        EXPECT_EQ(reads[1].first, reads[0].first + firstVideo) << order.str();
        EXPECT_EQ(reads[2], reads[1]) << order.str();
        EXPECT_EQ(reads[3].first, reads[2].first + reads[2].second) << order.str();
        size_t firstVideoReads = 0;
        for (const auto& r : reads) firstVideoReads += r.first == reads[0].first ? 1 : 0;
        EXPECT_EQ(firstVideoReads, 1u) << "the first video range is read once";
    }
    StreamCache::UnsetArea();
}

// Files the camera did not write: a High-profile movie is refused at Run; a Main-profile one
// with 44.1 kHz sound, or with sound whose first frame has no duration, is set up without its
// sound, and its first PI (the file says nothing of
// fields or frames) ends the reading with error and end PIs.
TEST_F(Mp4RecordingTest, ForeignMoviesAreRefusedOrEndWithErrorPis) {
    if (!mp4test::have("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    auto make = [](const std::string& name, const std::string& args, int rate = 44100) {
        const std::string path = mp4test::scratch() + "/" + name;
        EXPECT_EQ(mp4test::run("ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=30000/1001 -f lavfi -i "
                               "sine=sample_rate=" + std::to_string(rate) +
                               " -ac 2 -t 1 -pix_fmt yuv420p -c:v libx264 -g 15 -c:a aac " + args + " " + path).m_status,
                  0);
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    StartCard("mp4foreign", 32, 64);
    mp_dfs = MountedClient();
    ASSERT_EQ(PutFile(mp_dfs, "\\HIGH.MP4", make("high.mp4", "-profile:v high -level 4.0")), 0u);
    ASSERT_EQ(PutFile(mp_dfs, "\\MAIN.MP4", make("main.mp4", "-profile:v main -level 4.0 -preset veryfast")), 0u);
    // 48 kHz sound whose first frame lasts nothing (its time-to-sample table's first delta 0;
    // no edit lists, which the reader would refuse for sound): the frame counts divide by that
    // duration, so the movie plays without sound too.
    std::string zero = make("zero.mp4", "-profile:v main -level 4.0 -preset veryfast -use_editlist 0", 48000);
    const size_t soun = zero.find("soun");
    ASSERT_NE(soun, std::string::npos);
    const size_t stts = zero.find("stts", soun);
    ASSERT_NE(stts, std::string::npos);
    zero.replace(stts + 16, 4, std::string(4, '\0'));
    ASSERT_EQ(PutFile(mp_dfs, "\\ZERO.MP4", zero), 0u);
    constexpr UInt32 kArea = 4 << 20;
    std::vector<UInt8> area(kArea);
    ASSERT_EQ(StreamCache::Init(), 0u);
    ASSERT_EQ(StreamCache::SetArea(area.data(), kArea), 0u);
    struct ForeignCase {
        const char* path;
        UInt32 run;
    };
    for (const ForeignCase& c : {ForeignCase{"\\HIGH.MP4", 0x54003002u}, ForeignCase{"\\MAIN.MP4", 0u},
                                 ForeignCase{"\\ZERO.MP4", 0u}}) {
        PiSink sink;
        Mp4MovieReaderInitParam param{{mp_dfs, &m_monitor, 0}, nullptr, kArea - 0x200000, 0x100000, 1280, 340, 300,
                                      60, 280, 230, 94, 256, 128, 50, 128, 50, sink.Offset()};
        ReaderRig rig(&param, &sink);
        Mp4MovieReaderFilter& reader = rig.reader;
        MovieWriterEvents& events = rig.events;
        Mp4ReadAttribute a{0, 0, 0, 0, 0, 0, c.path, 0};
        ASSERT_NO_FATAL_FAILURE(rig.Start(a));
        EXPECT_EQ(events.Get(BaseMovieReaderFilter::CMD_RUN, 0).word0, c.run) << c.path;
        if (c.run == 0) {
            EXPECT_EQ(reader.AudioObject(), 5u) << c.path << ": played without sound";
            EXPECT_EQ(reader.InitParam().audioInfoListOver, 280u);
            ASSERT_TRUE(events.WaitFor(BaseMovieReaderFilter::EVT_ERROR, 1, kWait));
            EXPECT_EQ(events.Get(BaseMovieReaderFilter::EVT_ERROR, 0).word0, 0x54002001u);
            ASSERT_TRUE(sink.Ended());
            std::string kinds;
            for (const auto& pi : sink.video) kinds += std::to_string(pi[0]) + " ";
            EXPECT_EQ(kinds, "18 17 ");
            kinds.clear();
            for (const auto& pi : sink.audio) kinds += std::to_string(pi[0]) + " ";
            EXPECT_EQ(kinds, "18 17 ");
        }
        reader.Control(BaseMovieReaderFilter::CMD_STOP);
        events.WaitFor(BaseMovieReaderFilter::CMD_STOP, 1, kWait);
        reader.Control(BaseMovieReaderFilter::CMD_CLEAR);
        events.WaitFor(BaseMovieReaderFilter::CMD_CLEAR, 1, kWait);
    }
    StreamCache::UnsetArea();
}

// A camera movie whose sound ends a second before its pictures: the PIs of the pictures
// after the sound's end each get an audio PI of their own span, the first from where the
// sound ended, the others each from where the one before ended, the last to the video's end.
TEST_F(Mp4RecordingTest, AfterTheSoundEndsEachAudioPiFollowsTheLastOne) {
    Mp4TestFile written;
    qmf_Handle* h = nullptr;
    ASSERT_EQ(mp4_ApCm_NewMovie(&h), 0u);
    ASSERT_EQ(mp4_ApCm_SetFileDes(h, &written), 0u);
    UInt32 r = mp4_ApRc_CreateMovieRes(h, mp4test::kMinorAvc, mp4test::kVxnv, 0, 0, 0, 0, mp4test::kMovieScale);
    for (UInt32 brand : {mp4test::kVxnv, qmf_Fourcc("mp42"), qmf_Fourcc("isom")})
        if (r == 0) r = mp4_ApRc_AddCompatibleBrand(h, brand);
    if (r == 0) r = mp4_ApRc_SetFileProfileInfo(h, 0);
    qmf_Track* video = nullptr;
    qmf_Track* audio = nullptr;
    qmf_DataRefEntry* ref = nullptr;
    qmf_SampleEntry* entry = nullptr;
    if (r == 0) r = mp4_ApRc_AddTrack(h, 30000, 0, 0, mp4test::kUnd, 5, 0, &video);
    if (r == 0) r = mp4_ApRc_SetVideoTrack(video, 640u << 16, 480u << 16, 5);
    if (r == 0) r = mp4_ApRc_AddDataRef(video, nullptr, &ref);
    const qmf_VideoSampleDesParam picture{qmf_Fourcc("avc1"), ref, 640, 480, 0x00480000, 0x00480000, 5};
    if (r == 0) r = mp4_ApRc_AddVideoSampleDes(video, &picture, &entry);
    const UInt8 config[4] = {77, 0x40, 30, 3};
    const UInt8 sps[] = {0x67, 0x4D, 0x40, 0x1E, 0x9A, 0x66};
    const UInt8 pps[] = {0x68, 0xEE, 0x3C, 0x80};
    if (r == 0) r = mp4_ApRc_SetAVCConfig(entry, config);
    if (r == 0) r = mp4_ApRc_AddAVCSeqParamSet(entry, sizeof sps, sps);
    if (r == 0) r = mp4_ApRc_AddAVCPicParamSet(entry, sizeof pps, pps);
    if (r == 0) r = mp4_ApRc_SetTrackPresentationType(video, 1, 0);
    const UInt32 vprf[10] = {1, qmf_Fourcc("avc1"), 0x014D401E, 0x00020002, 3000, 10000, 1964115, 1964115,
                             (640u << 16) | 480u, 0x00010001};
    if (r == 0) r = mp4_ApRc_SetVideoProfileInfo(h, 1, vprf);
    if (r == 0) r = mp4_ApRc_AddTrack(h, 48000, 0, 0, mp4test::kUnd, 5, 1, &audio);
    if (r == 0) r = mp4_ApRc_SetAudioTrack(audio, 5);
    if (r == 0) r = mp4_ApRc_AddDataRef(audio, nullptr, &ref);
    const qmf_AudioSampleDesParam sound{qmf_Fourcc("mp4a"), ref, 2, 48000u << 16};
    if (r == 0) r = mp4_ApRc_AddAudioSampleDes(audio, &sound, &entry);
    const UInt8 dsi[2] = {0x11, 0x90};
    if (r == 0) r = mp4_ApRc_SetMpeg4ESDesByParam(entry, 0x40, 5, 1536, 128000, 128000, 2, dsi, 5);
    if (r == 0) r = mp4_ApRc_SetTrackPresentationType(audio, 1, 0);
    const UInt32 aprf[8] = {2, qmf_Fourcc("mp4a"), 553, 0, 128, 128, 48000, 2};
    if (r == 0) r = mp4_ApRc_SetAudioProfileInfo(h, 1, aprf);
    ASSERT_EQ(r, 0u);
    // Three seconds of pictures in groups of 15, the sound of the first second only.
    UInt64 header = 0;
    ASSERT_EQ(mp4_ApRc_GetFileHeaderSize(h, &header), 0u);
    UInt64 at = header + 8, soundTime = 0;
    for (UInt32 group = 0; group < 6; ++group) {
        for (UInt32 n = 0; n < 15; ++n, at += 300) ASSERT_EQ(mp4_ApRc_AddSampleEx(video, 1, 1001, at, 300, n == 0 ? 0 : 1, 0), 0u);
        ASSERT_EQ(mp4_ApRc_CloseChunk(video), 0u);
        const UInt64 groupEnd = UInt64{group + 1} * 15 * 1001 * 48000 / 30000;
        bool any = false;
        for (; group < 2 && soundTime + 1024 <= groupEnd; soundTime += 1024, at += 20, any = true)
            ASSERT_EQ(mp4_ApRc_AddSampleEx(audio, 1, 1024, at, 20, 0, 0), 0u);
        if (any) { ASSERT_EQ(mp4_ApRc_CloseChunk(audio), 0u); }
    }
    const qmf_DateTime when{0, 0, 12, 1, 1, 2012};
    UInt64 moov = 0, media = 0;
    ASSERT_EQ(mp4_ApRc_GetAtomPosition(h, 1, at - header - 8, &moov, &media), 0u);
    ASSERT_EQ(mp4_ApRc_WriteMovieRes(h, 0, moov, media, at - header - 8, &when, &when), 0u);
    mp4_ApCm_DeleteMovie(h);
    const std::vector<UInt8> image = written.Bytes();
    if (mp4test::have("ffprobe")) {
        // An independent reader sees three seconds of pictures and one of sound.
        const std::string path = mp4test::scratch() + "/short-sound.mp4";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                     static_cast<std::streamsize>(image.size()));
        const mp4test::Output probe = mp4test::run(
            "ffprobe -v error -show_entries stream=codec_name,nb_frames -of csv=p=0 " + path);
        EXPECT_EQ(probe.m_text, "h264,90\naac,46\n");
    }

    StartCard("mp4shortsound", 32, 64);
    mp_dfs = MountedClient();
    ASSERT_EQ(PutFile(mp_dfs, "\\SHORT.MP4", std::string(image.begin(), image.end())), 0u);
    constexpr UInt32 kArea = 4 << 20;
    std::vector<UInt8> area(kArea);
    ASSERT_EQ(StreamCache::Init(), 0u);
    ASSERT_EQ(StreamCache::SetArea(area.data(), kArea), 0u);
    PiSink sink;
    Mp4MovieReaderInitParam param{{mp_dfs, &m_monitor, 0}, nullptr, kArea - 0x200000, 0x100000, 1280, 340, 300,
                                  60, 280, 230, 94, 256, 128, 50, 128, 50, sink.Offset()};
    {
        ReaderRig rig(&param, &sink);
        Mp4MovieReaderFilter& reader = rig.reader;
        MovieWriterEvents& events = rig.events;
        Mp4ReadAttribute a{0, 0, 0, 0, 0, 0, "\\SHORT.MP4", 0};
        ASSERT_NO_FATAL_FAILURE(rig.Start(a));
        ASSERT_EQ(events.Get(BaseMovieReaderFilter::CMD_RUN, 0).word0, 0u);
        EXPECT_EQ(reader.AudioObject(), 3u) << "played with its sound";
        UnitTaker taker(&reader);
        for (int i = 0; i < 3000; ++i) {
            while (taker.Take()) {
            }
            if (sink.Ended() && events.Count(BaseMovieReaderFilter::EVT_READ_END) > 0 && !taker.Take()) break;
            MprUtil_SleepMs(5);
        }
        EXPECT_EQ(events.Count(BaseMovieReaderFilter::EVT_ERROR), 0u);
        EXPECT_EQ(taker.video.size(), 90u);
        reader.Control(BaseMovieReaderFilter::CMD_STOP);
        ASSERT_TRUE(events.WaitFor(BaseMovieReaderFilter::CMD_STOP, 1, kWait));
        reader.Control(BaseMovieReaderFilter::CMD_CLEAR);
        events.WaitFor(BaseMovieReaderFilter::CMD_CLEAR, 1, kWait);
    }
    StreamCache::UnsetArea();
    auto word = [](const std::vector<UInt8>& pi, size_t at) {
        UInt32 v = 0;
        std::memcpy(&v, &pi[at], 4);
        return v;
    };
    std::vector<std::pair<UInt32, UInt32>> videoSpans, audioSpans;
    for (const auto& pi : sink.video)
        if (pi[0] == 3) videoSpans.emplace_back(word(pi, 4), word(pi, 8));
    for (const auto& pi : sink.audio)
        if (pi[0] == 11) audioSpans.emplace_back(word(pi, 4), word(pi, 8));
    // While the sound lies between the groups each group is a unit with its PI; after it
    // the groups lie back to back and a unit of at most a second holds two, with one PI.
    ASSERT_EQ(videoSpans.size(), 4u);
    ASSERT_EQ(audioSpans.size(), videoSpans.size()) << "an audio PI with each";
    for (size_t i = 1; i < audioSpans.size(); ++i) {
        EXPECT_EQ(audioSpans[i].first, audioSpans[i - 1].second) << "audio PI " << i << " starts where the last ended";
        EXPECT_LT(audioSpans[i].first, audioSpans[i].second) << "audio PI " << i;
    }
    EXPECT_LT(audioSpans[2].first, videoSpans[2].first) << "the first one after the sound starts where it ended";
    EXPECT_EQ(audioSpans[3], videoSpans[3]) << "the next one covers its pictures' span";
    EXPECT_EQ(audioSpans.back().second, videoSpans.back().second);
}

// A recording the writer's profile table does not know (1440x1080 AVC in recording mode
// 18) is refused at its start with the track parameters' code: no file is made, nothing is
// left open.
TEST_F(Mp4RecordingTest, ARecordingModeWithoutAProfileIsRefusedBeforeAnyFile) {
    Build();
    mp_dfs->Mkdir("\\MP_ROOT");
    mp_dfs->Mkdir("\\MP_ROOT\\101ANV01");
    Mp4LocalTime ltm{0, 2026, 12, 17, 12, 0, 0};
    Mp4MovieWriterFilter::WriteAttribute a{18, 0, 3, 0, 1, 1, 1440, 1080, 3, 2, 48000, kPath, nullptr, 256, &ltm};
    ASSERT_EQ(mp_writer->SetWriteAttribute(&a), 0u);
    mp_writer->Control(BaseMovieWriterFilter::CMD_READY);
    ASSERT_TRUE(m_events.WaitFor(BaseMovieWriterFilter::CMD_READY, 1, kWait));
    mp_writer->Control(BaseMovieWriterFilter::CMD_RUN);
    ASSERT_TRUE(m_events.WaitFor(BaseMovieWriterFilter::CMD_RUN, 1, kWait));
    EXPECT_EQ(m_events.Get(BaseMovieWriterFilter::CMD_RUN, 0).word0, 0x50000002u);
    EXPECT_EQ(mp_writer->GetMovieHndlInfoTable().GetCount(), 0u);
    UInt32 handle = 0;
    EXPECT_NE(mp_dfs->Open(kPath, 1, &handle), 0u) << "no file";
}

TEST_F(Mp4RecordingTest, PathsOfMoreThan255CharactersAreRefused) {
    Build();
    Mp4LocalTime ltm{0, 2026, 1, 1, 0, 0, 0};
    std::string longest(255, 'A'), tooLong(256, 'A');
    Mp4MovieWriterFilter::WriteAttribute a{16, 0, 3, 0, 1, 1, 1440, 1080, 3, 2, 48000, tooLong.c_str(), nullptr,
                                           256, &ltm};
    EXPECT_EQ(mp_writer->SetWriteAttribute(&a), 0x5900102Bu);
    a.filePath = longest.c_str();
    EXPECT_EQ(mp_writer->SetWriteAttribute(&a), 0u);
    a.filePath = nullptr;
    a.filePathSize = 257;
    EXPECT_EQ(mp_writer->SetWriteAttribute(&a), 0x5900102Du);
    char name[256] = {};
    char* p_name = name;
    EXPECT_EQ(mp_writer->GetWriteFileInfo(&p_name), 0x59001020u) << "stopped";
    // A stopped writer offers the multiplexer no slot and no stream room through any plug.
    struct PlugCase {
        const char* name;
        BaseInputPlug* plug;
        UInt32 (Mp4MovieWriterFilter::*disconnect)();
    } plugs[] = {
        {"video write information", mp_writer->GetVideoWriteInfoInputPlug(),
         &Mp4MovieWriterFilter::DisconnectVideoWriteInfoInputPlug},
        {"audio write information", mp_writer->GetAudioWriteInfoInputPlug(),
         &Mp4MovieWriterFilter::DisconnectAudioWriteInfoInputPlug},
        {"write unit information", mp_writer->GetWriteUnitInfoInputPlug(),
         &Mp4MovieWriterFilter::DisconnectWriteUnitInfoInputPlug},
        {"movie stream", mp_writer->GetMovieStreamInputPlug(), &Mp4MovieWriterFilter::DisconnectMovieStreamInputPlug},
    };
    for (const PlugCase& c : plugs) {
        ASSERT_EQ((mp_writer->*c.disconnect)(), 0u) << c.name;
        BaseOutputPlug probe(&BaseOutputPlug::DummyGetReadPointer, &BaseOutputPlug::DummySetReadSize, nullptr);
        ASSERT_EQ(probe.Connect(c.plug), 0u) << c.name;
        BaseList offered(16);
        offered.Add(&offered, 1);
        EXPECT_EQ(probe.GetWritePointer(&offered), 0u) << c.name;
        EXPECT_EQ(offered.GetNum(), 0u) << c.name;
        probe.Disconnect();
    }
    Mp4MultiplexFilter::MuxParam none{0, 3, 16, 0};
    EXPECT_EQ(mp_mux->SetParam(&none), 0x61000010u);
    EXPECT_EQ(mp_mux->GetAudioSampleDuration(), 1920u) << "unchanged";
    Mp4MultiplexFilter::MuxParam pal{1, 3, 16, 24000};
    EXPECT_EQ(mp_mux->SetParam(&pal), 0u);
    EXPECT_EQ(mp_mux->GetAudioSampleDuration(), 3840u);
    EXPECT_EQ(mp_mux->GetVideoFrameDuration(), 3600u);
}

TEST_F(Mp4RecordingTest, AFailingCardEndsTheRecordingWithTheFileClosed) {
    if (!mp4test::have("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    Movie movie;
    ASSERT_TRUE(read_movie(MakeSource("fail.mp4", ""), &movie));
    fill_feeder(movie, &m_feeder);
    Build();
    // Writes past the first few hundred kilobytes of the data area fail.
    sim::cardslot_fail(sim::CardKind::Vx, true, 2600, 200000, false, false);
    Record(0);
    ASSERT_TRUE(m_events.WaitFor(BaseMovieWriterFilter::EVT_ERROR, 1, kWait));
    EXPECT_EQ(m_events.Count(BaseMovieWriterFilter::EVT_WRITE_END_LAST_RECORDING_UNIT), 0u);
    // The recorder's answer to the error: both filters are stopped at once.
    mp_mux->Control(BaseMultiplexFilter::CMD_MUX_FORCE_STOP);
    mp_writer->Control(BaseMovieWriterFilter::CMD_FORCE_STOP);
    ASSERT_TRUE(m_events.WaitFor(BaseMovieWriterFilter::CMD_FORCE_STOP, 1, kWait));
    EXPECT_EQ(mp_writer->GetMovieHndlInfoTable().GetCount(), 0u) << "RecErrorClose closed the file";
    EXPECT_EQ(mp_writer->GetState(), BaseMovieWriterFilter::MODE_STOP);
    EXPECT_EQ(m_events.Count(BaseMovieWriterFilter::EVT_WRITE_END_LAST_RECORDING_UNIT), 0u);
}

// Records the 6-second source with the file's limits lowered: the unit that passes one ends
// the recording with 0x61000014 and goes into the last write unit; the file is whole, shorter
// than the source, and the card clean.
// A stream limit of 0 stands for half the source's bytes.
void Mp4RecordingTest::RecordToLimit(UInt32 streamBytes, UInt32 metaBytes) {
    std::string in = MakeSource("limit.mp4", "", 6);
    Movie movie;
    ASSERT_TRUE(read_movie(in, &movie));
    if (streamBytes == 0) streamBytes = static_cast<UInt32>((movie.videoBytes.size() + movie.audioBytes.size()) / 2);
    fill_feeder(movie, &m_feeder);
    Build();
    mp_mux->SetSizeLimits(streamBytes, metaBytes);
    Record(0);
    ASSERT_TRUE(m_events.WaitFor(BaseMovieWriterFilter::EVT_WRITE_END_LAST_RECORDING_UNIT, 1, kWait));
    ASSERT_TRUE(m_muxEvents.WaitFor(BaseMultiplexFilter::EVT_MUX_ERROR, 1, kWait));
    EXPECT_EQ(m_muxEvents.Get(BaseMultiplexFilter::EVT_MUX_ERROR, 0).word0, 0x61000014u);
    EXPECT_EQ(m_events.Count(BaseMovieWriterFilter::EVT_ERROR), 0u);
    for (int i = 0; i < 200 && mp_writer->GetState() != BaseMovieWriterFilter::MODE_STOP; ++i) MprUtil_SleepMs(10);
    EXPECT_EQ(mp_writer->GetMovieHndlInfoTable().GetCount(), 0u) << "the file is closed";
    const std::string out = CopyOut();
    mp4test::Output probe = mp4test::run("ffprobe -v error " + out + " 2>&1", true);
    EXPECT_EQ(probe.m_text, "");
    // The stream and its metadata stay within the stream limit: the unit that would pass it
    // is not written (the file type and the media data box heads add 64 bytes at most).
    EXPECT_LE(std::filesystem::file_size(out), uint64_t(streamBytes) + 64) << "the limit " << streamBytes;
    const std::string counts = mp4test::run("ffprobe -v error -select_streams v -count_packets -show_entries "
                                            "stream=nb_read_packets -of csv=p=0 " + out).m_text;
    const UInt32 pictures = static_cast<UInt32>(std::atoi(counts.c_str()));
    EXPECT_GT(pictures, 15u) << counts;
    EXPECT_LT(pictures, movie.video.size()) << "ended before the source";
    EXPECT_EQ(pictures % 15, 0u) << "whole groups of pictures";
    EXPECT_EQ(m_recTime, pictures * 3003u);
    std::string fsck;
    EXPECT_EQ(fsystest::fsck(m_image, false, &fsck), 0) << fsck;
}

TEST_F(Mp4RecordingTest, StreamBytesPastTheLimitEndTheRecordingWithItsLastWriteUnit) {
    if (!mp4test::have("ffmpeg") || !mp4test::have("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
    RecordToLimit(0, Mp4MultiplexFilter::kMetaLimit);
}

TEST_F(Mp4RecordingTest, AMovieResourceEstimatePastTheLimitEndsTheRecordingWithItsLastWriteUnit) {
    if (!mp4test::have("ffmpeg") || !mp4test::have("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
    // The estimate of three seconds (90 pictures, 141 sound frames): passed in the fourth.
    UInt32 limit = 0;
    ASSERT_EQ(Mp4libIf::EstimateMovieResSize(3, 15, 17, 90, 141, &limit), 0u);
    RecordToLimit(Mp4MultiplexFilter::kStreamLimit, limit);
}

// A writer whose command queue refuses the multiplexer's news of a complete write unit.
class RefusingQueueWriter : public Mp4MovieWriterFilter {
public:
    using Mp4MovieWriterFilter::Mp4MovieWriterFilter;
    static Mp4MovieWriterFilter* Make(const InitParam* param, ThreadInfo::Tid tid) {
        return new RefusingQueueWriter(param, tid);
    }

protected:
    bool PostCompleteRecordingUnit() override { return false; }
};

// A write unit the writer is not told of would never be written: the multiplexer gets
// 0x59001006 and reports it; the recorder's force stop closes the file, the card stays clean.
TEST_F(Mp4RecordingTest, AWriteUnitTheWriterCannotBeToldOfEndsTheRecordingWithAnError) {
    if (!mp4test::have("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    Movie movie;
    ASSERT_TRUE(read_movie(MakeSource("queue.mp4", ""), &movie));
    fill_feeder(movie, &m_feeder);
    Build(&RefusingQueueWriter::Make);
    Record(0);
    ASSERT_TRUE(m_muxEvents.WaitFor(BaseMultiplexFilter::EVT_MUX_ERROR, 1, kWait));
    EXPECT_EQ(m_muxEvents.Get(BaseMultiplexFilter::EVT_MUX_ERROR, 0).word0, 0x59001006u);
    mp_mux->Control(BaseMultiplexFilter::CMD_MUX_FORCE_STOP);
    mp_writer->Control(BaseMovieWriterFilter::CMD_FORCE_STOP);
    ASSERT_TRUE(m_events.WaitFor(BaseMovieWriterFilter::CMD_FORCE_STOP, 1, kWait));
    EXPECT_EQ(m_events.Count(BaseMovieWriterFilter::EVT_WRITE_END_LAST_RECORDING_UNIT), 0u);
    EXPECT_EQ(mp_writer->GetMovieHndlInfoTable().GetCount(), 0u) << "the file is closed";
    EXPECT_EQ(mp_writer->GetState(), BaseMovieWriterFilter::MODE_STOP);
    std::string fsck;
    EXPECT_EQ(fsystest::fsck(m_image, false, &fsck), 0) << fsck;
}

// Three seconds in groups of 15: the parameter-set unit and five groups are multiplexed
// while the encoder has not stopped, with no write unit yet (six units, far below 2 MiB).
// The termination entries make the last group's unit and the last write unit, with all
// seven units, at the multiplexer's next look.
TEST_F(Mp4RecordingTest, TheTerminationEntryMakesTheLastWriteUnitAtOnce) {
    if (!mp4test::have("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    Movie movie;
    ASSERT_TRUE(read_movie(MakeSource("end.mp4", ""), &movie));
    ASSERT_EQ(movie.video.size(), 90u);
    fill_feeder(movie, &m_feeder);
    m_feeder.HoldEnd(true);
    Build();
    Record(0);
    for (int i = 0; i < 3000 && m_feeder.VideoTaken() < 76; ++i) MprUtil_SleepMs(10);
    ASSERT_EQ(m_feeder.VideoTaken(), 76u) << "the parameter entry and five groups";
    MprUtil_SleepMs(1000);
    EXPECT_EQ(m_feeder.VideoTaken(), 76u) << "the last group waits for the next sync picture or the end";
    EXPECT_EQ(mp_mux->GetWriteUnitCount(), 0u);
    EXPECT_EQ(m_recTimes, std::vector<UInt32>{0});

    m_feeder.HoldEnd(false);
    int waited = 0;
    for (; waited < 100 && mp_mux->GetWriteUnitCount() == 0; ++waited) MprUtil_SleepMs(10);
    EXPECT_EQ(mp_mux->GetWriteUnitCount(), 1u);
    EXPECT_LE(waited, 20) << "within the multiplexer's 100 ms pacing, in 10 ms steps";
    ASSERT_TRUE(m_events.WaitFor(BaseMovieWriterFilter::EVT_WRITE_END_LAST_RECORDING_UNIT, 1, kWait));
    EXPECT_EQ(m_events.Count(BaseMovieWriterFilter::EVT_ERROR), 0u);
    EXPECT_EQ(m_recTimes, (std::vector<UInt32>{0, 90 * 3003}));
}

// The card's back end as the cache's writes reach it: every write, flush and close in order,
// a write named "buffer" when its bytes come from the cache's own buffer and "direct" when
// they come straight from the caller's (the range `g_callerData` .. + `g_callerSize`).
namespace backend_spy {
const dfs_FTableRow* g_real = nullptr;
dfs_FTableRow g_row;
std::vector<std::string> g_calls;
const UInt8* g_callerData = nullptr;
size_t g_callerSize = 0;

std::string source(const void* from) {
    const auto* p = static_cast<const UInt8*>(from);
    return p >= g_callerData && p < g_callerData + g_callerSize ? "direct" : "buffer";
}
UInt32 write(void* ctx, UInt32 handle, UInt64 at, const void* from, UInt32 length, UInt32* done) {
    g_calls.push_back("write " + std::to_string(length) + " " + source(from));
    return g_real->fpWrite(ctx, handle, at, from, length, done);
}
UInt32 write_and_flush(void* ctx, UInt32 handle, UInt64 at, const void* from, UInt32 length, UInt32* done) {
    g_calls.push_back("write-and-flush " + std::to_string(length) + " " + source(from));
    return g_real->fpWriteAndFlush(ctx, handle, at, from, length, done);
}
UInt32 flush_file(void* ctx, UInt32 handle) {
    g_calls.push_back("flush");
    return g_real->fpFlushFile(ctx, handle);
}
UInt32 flush_volume(void* ctx, UInt32 selector) {
    g_calls.push_back("volume flush");
    return g_real->fpFlushVolume(ctx, selector);
}
UInt32 close(void* ctx, UInt32 handle, UInt32 force) {
    g_calls.push_back(force != 0 ? "forced close" : "close");
    return g_real->fpClose(ctx, handle, force);
}

// Puts the spy between the client's device and its back end for one scope.
class Attach {
public:
    explicit Attach(dfs_If* dfs) : mp_core(dfs->GetCore()) {
        g_real = mp_core->mp_fTable;
        g_row = *g_real;
        g_row.fpWrite = &write;
        g_row.fpWriteAndFlush = &write_and_flush;
        g_row.fpFlushFile = &flush_file;
        g_row.fpFlushVolume = &flush_volume;
        g_row.fpClose = &close;
        g_calls.clear();
        mp_core->mp_fTable = &g_row;
    }
    ~Attach() { mp_core->mp_fTable = g_real; }
    Attach(const Attach&) = delete;
    Attach& operator=(const Attach&) = delete;

private:
    dfs_Core* mp_core;
};
}  // namespace backend_spy

TEST_F(Mp4RecordingTest, LocalCacheServesTheLibraryFromItsWindow) {
    StartCard("mp4cache", 32, 64);
    mp_dfs = MountedClient();
    std::string small(100, '\0'), large(0x40000, '\0');
    for (size_t i = 0; i < small.size(); ++i) small[i] = static_cast<char>(i);
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 + (i >> 8));
    ASSERT_EQ(PutFile(mp_dfs, "\\SMALL.BIN", small), 0u);
    ASSERT_EQ(PutFile(mp_dfs, "\\LARGE.BIN", large), 0u);

    Mp4LocalCache cache(Mp4LocalCache::kDefaultSize);
    UInt32 handle = 0, n = 0;
    char buffer[128] = {};
    ASSERT_EQ(cache.Open(mp_dfs, "\\SMALL.BIN", 1, &handle), 0u);
    EXPECT_EQ(cache.GetCacheValidSize(), 100u);
    EXPECT_EQ(cache.Read(buffer, 100, &n), 0u);
    EXPECT_EQ(n, 100u);
    EXPECT_EQ(std::string(buffer, 100), small);
    EXPECT_EQ(cache.Read(buffer, 1, &n), 0xB0006007u);
    EXPECT_EQ(cache.GetCacheValidSize(), 0u) << "the window is empty";
    EXPECT_EQ(cache.Seek(dfs_Global::SEEK_FROM_START, 101, nullptr), 0xB0006007u);
    EXPECT_EQ(cache.Seek(dfs_Global::SEEK_FROM_START, 100, nullptr), 0u);
    EXPECT_EQ(cache.Read(buffer, 1, &n), 0xB0006007u);
    EXPECT_EQ(cache.Close(), 0u);
    EXPECT_EQ(cache.Close(), 0u) << "closed already: nothing to do";
    EXPECT_EQ(cache.Read(buffer, 1, &n), 0u);
    EXPECT_EQ(n, 0u);

    ASSERT_EQ(cache.Open(mp_dfs, "\\LARGE.BIN", 1, &handle), 0u);
    EXPECT_EQ(cache.Seek(dfs_Global::SEEK_FROM_START, 0x20003, nullptr), 0u);
    EXPECT_EQ(cache.GetCacheTop(), 0x20000u);
    EXPECT_EQ(cache.GetCacheOffset(), 3u);
    EXPECT_EQ(cache.Read(buffer, 8, &n), 0u);
    EXPECT_EQ(std::string(buffer, 8), large.substr(0x20003, 8));
    EXPECT_EQ(cache.Ftell(), 0x2000Bu);
    EXPECT_EQ(cache.GetFileSize(), 0x40000u);
    std::vector<char> whole(0x40000);
    EXPECT_EQ(cache.Seek(dfs_Global::SEEK_FROM_START, 0, nullptr), 0u);
    EXPECT_EQ(cache.Read(whole.data(), 0x40000, &n), 0u);
    EXPECT_EQ(n, 0x40000u);
    EXPECT_EQ(std::string(whole.data(), n), large);
    EXPECT_EQ(cache.Close(), 0u);

    constexpr UInt32 kWindow = 4096;
    Mp4LocalCache writer(kWindow);
    ASSERT_EQ(writer.Open(mp_dfs, "\\W.BIN", 0x46, &handle), 0u);
    std::string data = large.substr(0, 3 * kWindow + 5);
    {
        // Three windows and five bytes in one call: the first window is copied into the
        // buffer and written from it, the next two go straight from the caller, five bytes
        // are kept. Nothing else reaches the card.
        backend_spy::Attach spy(mp_dfs);
        backend_spy::g_callerData = reinterpret_cast<const UInt8*>(data.data());
        backend_spy::g_callerSize = data.size();
        EXPECT_EQ(writer.Write(data.data(), static_cast<UInt32>(data.size()), &n), 0u);
        EXPECT_EQ(n, data.size());
        EXPECT_EQ(backend_spy::g_calls,
                  (std::vector<std::string>{"write 4096 buffer", "write 4096 direct", "write 4096 direct"}));
    }
    EXPECT_EQ(writer.Ftell(), 3 * kWindow + 5);
    EXPECT_EQ(writer.GetCacheOffset(), 5u) << "five bytes kept";
    EXPECT_EQ(writer.GetDevicePos(), 3 * kWindow);
    EXPECT_EQ(writer.Write(data.data(), kWindow - 5, &n), 0u) << "exactly the free space";
    EXPECT_EQ(writer.GetCacheOffset(), 0u);
    EXPECT_EQ(writer.Write(data.data(), 10, &n), 0u);
    {
        // Close with ten bytes buffered: the last bytes written and flushed, the file flushed,
        // closed, and then the volume flushed.
        backend_spy::Attach spy(mp_dfs);
        backend_spy::g_callerData = reinterpret_cast<const UInt8*>(data.data());
        backend_spy::g_callerSize = data.size();
        EXPECT_EQ(writer.Close(), 0u);
        EXPECT_EQ(backend_spy::g_calls,
                  (std::vector<std::string>{"write-and-flush 10 buffer", "flush", "close", "volume flush"}));
    }
    EXPECT_EQ(dfstest::ReadCardFile(mp_dfs, "\\W.BIN"), data + data.substr(0, kWindow - 5) + data.substr(0, 10));
    EXPECT_EQ(Mp4libErr::TakeFsErrCd(), 0xB0006007u) << "the first failure is kept for the library";
    std::string fsck;
    EXPECT_EQ(fsystest::fsck(m_image, false, &fsck), 0) << fsck;
}

}  // namespace mp4_recording_test
