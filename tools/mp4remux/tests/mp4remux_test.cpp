// Camera files made from ffmpeg files' samples, held against ffprobe, ffmpeg, exiftool and
// AtomicParsley, and the tool's command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "mp4lib/testfile/mp4_test_util.h"
#include "tools/mp4remux/remux.h"

namespace {

// The camera's minor version, 0x012B0058, as ffprobe prints it.
constexpr const char* kMinorVersionText = "19595352";

std::string remux_to_file(const std::string& input, UInt32 layout, UInt32 reserve, const std::string& name) {
    Mp4TestFile in, out;
    EXPECT_TRUE(in.Load(input));
    std::string error;
    UInt32 r = Mp4Remux(&in, &out, layout, reserve, &error);
    EXPECT_EQ(r, 0u) << error;
    if (reserve != 0) {
        // The library leaves the reserve area's content to its owner: the box after moov.
        UInt64 at = 0, content = 0;
        bool afterMoov = false;
        while (content == 0 && at + 8 <= out.Size()) {
            std::vector<UInt8> head = out.Bytes(at, 8);
            UInt32 size = (UInt32{head[0]} << 24) | (UInt32{head[1]} << 16) | (UInt32{head[2]} << 8) | head[3];
            if (afterMoov) content = at + 8;
            afterMoov = std::string(head.begin() + 4, head.end()) == "moov";
            if (size < 8) break;
            at += size;
        }
        EXPECT_NE(content, 0u);
        std::vector<UInt8> fill(reserve, 0xA5);
        out.Put(content, fill.data(), fill.size());
    }
    std::string path = mp4test::scratch() + "/" + name;
    EXPECT_TRUE(out.Save(path));
    return path;
}

// The top-level boxes AtomicParsley lists.
std::vector<std::string> top_level_atoms(const std::string& path) {
    mp4test::Output out = mp4test::run("AtomicParsley " + path + " -T");
    std::vector<std::string> atoms;
    std::istringstream lines(out.m_text);
    std::string line;
    while (std::getline(lines, line)) {
        size_t at = line.find("Atom ");
        std::string prefix = line.substr(0, at == std::string::npos ? 0 : at);
        if (at == std::string::npos || (!prefix.empty() && prefix != "\xEF\xBB\xBF")) continue;
        atoms.push_back(line.substr(at + 5, 4));
    }
    return atoms;
}

std::string with_major_brand(const std::string& path, const char* brand) {
    Mp4TestFile file;
    EXPECT_TRUE(file.Load(path));
    file.Put(8, brand, 4);
    std::string copy = path + "." + brand + ".mp4";
    EXPECT_TRUE(file.Save(copy));
    return copy;
}

struct Layout {
    UInt32 m_layout;
    UInt32 m_reserve;
};

class CameraFileTest : public testing::TestWithParam<Layout> {};

TEST_P(CameraFileTest, IndependentToolsAcceptIt) {
    if (!mp4test::have("ffmpeg") || !mp4test::have("ffprobe")) GTEST_SKIP() << "ffmpeg/ffprobe not installed";
    std::string input = mp4test::ffmpeg_file("");
    ASSERT_FALSE(input.empty());
    Layout p = GetParam();
    std::string path = remux_to_file(input, p.m_layout, p.m_reserve,
                                     "camera-" + std::to_string(p.m_layout) + "-" + std::to_string(p.m_reserve) + ".mp4");
    mp4test::Output probe =
        mp4test::run("ffprobe -v error -show_entries format_tags=minor_version -of default=nw=1:nk=1 " + path, true);
    EXPECT_EQ(probe.m_status, 0);
    EXPECT_EQ(probe.m_text, std::string(kMinorVersionText) + "\n");
    mp4test::Output decode = mp4test::run("ffmpeg -v error -i " + path + " -f null -", true);
    EXPECT_EQ(decode.m_status, 0);
    EXPECT_EQ(decode.m_text, "");
    if (mp4test::have("exiftool")) {
        mp4test::Output validate = mp4test::run("exiftool -validate -warning -a " + path, true);
        EXPECT_NE(validate.m_text.find("Validate"), std::string::npos) << validate.m_text;
        EXPECT_NE(validate.m_text.find(": OK"), std::string::npos) << validate.m_text;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, CameraFileTest,
                         testing::Values(Layout{0, 0}, Layout{1, 0}, Layout{0, 4096}, Layout{1, 4096}));

TEST(CameraFileLayout, AtomicParsleyListsTheLayoutOrder) {
    if (!mp4test::have("ffmpeg") || !mp4test::have("AtomicParsley")) GTEST_SKIP() << "ffmpeg/AtomicParsley not installed";
    std::string input = mp4test::ffmpeg_file("");
    ASSERT_FALSE(input.empty());
    struct Case {
        UInt32 m_layout;
        UInt32 m_reserve;
        std::vector<std::string> m_order;
    };
    const Case cases[] = {
        {0, 0, {"ftyp", "uuid", "moov", "mdat"}},
        {0, 512, {"ftyp", "uuid", "moov", "mdat", "mdat"}},
        {1, 0, {"ftyp", "uuid", "mdat", "moov"}},
        {1, 512, {"ftyp", "uuid", "mdat", "moov", "mdat"}},
        {2, 0, {"ftyp", "uuid", "moov", "mdat"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.m_layout << " reserve " << c.m_reserve);
        std::string path = remux_to_file(input, c.m_layout, c.m_reserve,
                                         "order-" + std::to_string(c.m_layout) + "-" + std::to_string(c.m_reserve) + ".mp4");
        // AtomicParsley refuses major brands it does not know.
        EXPECT_EQ(mp4test::run("AtomicParsley " + path + " -T").m_status, 2);
        EXPECT_EQ(top_level_atoms(with_major_brand(path, "mp42")), c.m_order);
    }
}

TEST(CameraFileLayout, SamplesReadBackAsTheInputs) {
    if (!mp4test::have("ffmpeg")) GTEST_SKIP() << "ffmpeg not installed";
    for (const char* extra : {"", "-movflags +faststart"}) {
        std::string input = mp4test::ffmpeg_file(extra);
        ASSERT_FALSE(input.empty());
        for (UInt32 layout : {0u, 1u, 2u}) {
            SCOPED_TRACE(testing::Message() << "'" << extra << "' layout " << layout);
            std::string path = remux_to_file(input, layout, 0, "back-" + std::to_string(layout) + ".mp4");
            Mp4TestFile a, b;
            ASSERT_TRUE(a.Load(input));
            ASSERT_TRUE(b.Load(path));
            qmf_Handle* ha = nullptr;
            qmf_Handle* hb = nullptr;
            mp4_ApCm_NewMovie(&ha);
            mp4_ApCm_NewMovie(&hb);
            mp4_ApCm_SetFileDes(ha, &a);
            mp4_ApCm_SetFileDes(hb, &b);
            UInt32 status = 0;
            ASSERT_EQ(mp4_ApPs_ReadMovieResForEdit(ha, &status, 1), 0u);
            ASSERT_EQ(mp4_ApPs_ReadMovieResForEdit(hb, &status, 1), 0u) << std::hex << status;
            ASSERT_EQ(ha->mp_movie->m_trackCount, hb->mp_movie->m_trackCount);
            for (UInt32 t = 0; t < ha->mp_movie->m_trackCount; ++t) {
                std::vector<Mp4Sample> sa = Mp4ExpandSamples(qmf_GetTrack(ha->mp_movie, t));
                std::vector<Mp4Sample> sb = Mp4ExpandSamples(qmf_GetTrack(hb->mp_movie, t));
                ASSERT_EQ(sa.size(), sb.size());
                for (size_t i = 0; i < sa.size(); ++i) {
                    EXPECT_EQ(sa[i].m_size, sb[i].m_size);
                    EXPECT_EQ(sa[i].m_duration, sb[i].m_duration);
                    EXPECT_EQ(sa[i].m_sync, sb[i].m_sync);
                    EXPECT_EQ(sa[i].m_compositionOffset, sb[i].m_compositionOffset);
                    EXPECT_EQ(a.Bytes(sa[i].m_offset, sa[i].m_size), b.Bytes(sb[i].m_offset, sb[i].m_size));
                }
            }
            mp4_ApCm_DeleteMovie(ha);
            mp4_ApCm_DeleteMovie(hb);
        }
    }
}

// ffprobe's view of a file: per stream its codec, start time and duration, then the video's
// first presentation times in decode order.
std::string probe_times(const std::string& path) {
    std::string streams =
        mp4test::run("ffprobe -v error -show_entries stream=codec_name,start_time,duration -of csv=p=0 " + path).m_text;
    std::string pts =
        mp4test::run("ffprobe -v error -select_streams v -show_entries packet=pts_time -of csv=p=0 " + path + " | head -8")
            .m_text;
    return streams + pts;
}

// A file's presentation by ffprobe as seen from its sound: the codecs and the pictures'
// duration, and the video's first presentation times in decode order less the first sound
// frame's (seconds).
struct SoundRelativeTimes {
    std::string m_codecs;
    double m_videoDuration = 0;
    double m_firstSound = 0;
    std::vector<double> m_pictures;
};

SoundRelativeTimes sound_relative_times(const std::string& path) {
    SoundRelativeTimes times;
    std::istringstream streams(
        mp4test::run("ffprobe -v error -show_entries stream=codec_name,codec_type,duration -of csv=p=0 " + path).m_text);
    for (std::string line; std::getline(streams, line);) {
        char codec[32] = {}, type[32] = {};
        double duration = 0;
        if (std::sscanf(line.c_str(), "%31[^,],%31[^,],%lf", codec, type, &duration) != 3) continue;
        times.m_codecs += std::string(codec) + " ";
        if (std::string(type) == "video") times.m_videoDuration = duration;
    }
    std::istringstream packets(
        mp4test::run("ffprobe -v error -show_entries packet=stream_index,pts_time -of csv=p=0 " + path).m_text);
    bool soundSeen = false;
    for (std::string line; std::getline(packets, line);) {
        unsigned stream = 0;
        double at = 0;
        if (std::sscanf(line.c_str(), "%u,%lf", &stream, &at) != 2) continue;
        if (stream == 1 && (!soundSeen || at < times.m_firstSound)) times.m_firstSound = at;
        soundSeen |= stream == 1;
        if (stream == 0 && times.m_pictures.size() < 8) times.m_pictures.push_back(at);
    }
    for (double& at : times.m_pictures) at -= times.m_firstSound;
    return times;
}

// The inputs a camera file is made from keep their timing: the encoder's frame delay and the
// sound's priming (the edit lists of an ordinary ffmpeg file), a track that starts late (an
// empty edit), the older sound entry whose decoder configuration sits in a 'wave' box, and
// composition offsets stored below zero. Sound whose edit skips its priming frame is written
// as the camera writes its own (the camera's reader refuses such an edit): its whole media
// from 0, the pictures waiting for it with an empty edit shorter than one sound frame, so the
// pictures keep their times from the sound's first frame to a tick of the video's time base
// and of the movie's 90 kHz; every other input's times are the copy's.
TEST(CameraFileTiming, StartTimesAndPresentationOrderMatchTheInputs) {
    if (!mp4test::have("ffmpeg") || !mp4test::have("ffprobe")) GTEST_SKIP() << "ffmpeg/ffprobe not installed";
    std::string plain = mp4test::ffmpeg_file("");
    ASSERT_FALSE(plain.empty());
    const std::string dir = mp4test::scratch();
    ASSERT_EQ(mp4test::run("ffmpeg -v error -y -itsoffset 0.5 -i " + plain + " -i " + plain +
                           " -map 0:v -map 1:a -c copy " + dir + "/late.mp4")
                  .m_status,
              0);
    ASSERT_EQ(mp4test::run("ffmpeg -v error -y -i " + plain + " -c copy " + dir + "/older.mov").m_status, 0);
    // Offsets below zero in a version-0 table: ffmpeg writes them as version 1, which the
    // library's reader skips; the same table marked version 0 holds them as 32-bit values.
    ASSERT_EQ(mp4test::run("ffmpeg -v error -y -i " + plain + " -c copy -movflags +negative_cts_offsets " + dir +
                           "/negative.mp4")
                  .m_status,
              0);
    {
        Mp4TestFile file;
        ASSERT_TRUE(file.Load(dir + "/negative.mp4"));
        std::vector<UInt8> all = file.Bytes(0, file.Size());
        std::string text(all.begin(), all.end());
        size_t at = text.find("ctts");
        ASSERT_NE(at, std::string::npos);
        const UInt8 version0 = 0;
        file.Put(at + 4, &version0, 1);
        ASSERT_TRUE(file.Save(dir + "/negative0.mp4"));
    }
    struct Input {
        std::string m_path;
        bool m_primingBeforeThePictures;
    };
    const Input inputs[] = {{plain, true}, {dir + "/late.mp4", false}, {dir + "/older.mov", true},
                            {dir + "/negative0.mp4", true}};
    for (const Input& in : inputs) {
        const std::string& input = in.m_path;
        SCOPED_TRACE(input);
        std::string path = remux_to_file(input, 1, 0, "timing.mp4");
        const std::string dump = mp4test::run(std::string(MP4REMUX_PATH) + " --dump " + path).m_text;
        if (!in.m_primingBeforeThePictures) {
            EXPECT_EQ(probe_times(path), probe_times(input));
        } else {
            const SoundRelativeTimes before = sound_relative_times(input), after = sound_relative_times(path);
            EXPECT_EQ(after.m_codecs, before.m_codecs);
            EXPECT_NEAR(after.m_videoDuration, before.m_videoDuration, 1e-6);
            EXPECT_LT(before.m_firstSound, 0.0) << "the input's sound edit skips its priming";
            EXPECT_EQ(after.m_firstSound, 0.0) << "the copy's sound shows its whole media";
            ASSERT_EQ(after.m_pictures.size(), before.m_pictures.size());
            for (size_t i = 0; i < after.m_pictures.size(); ++i)
                EXPECT_NEAR(after.m_pictures[i], before.m_pictures[i], 1.0 / 15360 + 1.0 / 90000) << i;
            // The pictures' wait: one empty edit, shorter than a sound frame (1920 ticks at 48 kHz).
            unsigned wait = 0;
            const size_t at = dump.find(" media time -1 ");
            ASSERT_NE(at, std::string::npos) << dump;
            ASSERT_EQ(std::sscanf(dump.c_str() + dump.rfind("elst duration ", at), "elst duration %u", &wait), 1);
            EXPECT_GT(wait, 0u);
            EXPECT_LT(wait, 1920u);
        }
        mp4test::Output decode = mp4test::run("ffmpeg -v error -i " + path + " -f null -", true);
        EXPECT_EQ(decode.m_status, 0);
        EXPECT_EQ(decode.m_text, "");
        // The High-profile configuration keeps its extension bytes.
        EXPECT_NE(dump.find("extension 4"), std::string::npos);
    }
}

TEST(Mp4RemuxTool, RemuxesAndDumps) {
    if (!mp4test::have("ffmpeg") || !mp4test::have("ffprobe")) GTEST_SKIP() << "ffmpeg/ffprobe not installed";
    std::string input = mp4test::ffmpeg_file("");
    ASSERT_FALSE(input.empty());
    std::string out = mp4test::scratch() + "/tool.mp4";
    EXPECT_EQ(mp4test::run(std::string(MP4REMUX_PATH) + " " + input + " " + out + " 0").m_status, 0);
    EXPECT_EQ(mp4test::run("ffprobe -v error -show_streams " + out, true).m_text.find("error"), std::string::npos);
    mp4test::Output dump = mp4test::run(std::string(MP4REMUX_PATH) + " --dump " + input);
    EXPECT_EQ(dump.m_status, 0);
    EXPECT_NE(dump.m_text.find("read QMF_ERCD_SUCCESS"), std::string::npos) << dump.m_text;
    // ffmpeg's High-profile configuration carries its extension bytes, kept by the reader.
    EXPECT_NE(dump.m_text.find("extension 4"), std::string::npos) << dump.m_text;
    std::string junk = mp4test::scratch() + "/junk.mp4";
    EXPECT_EQ(mp4test::run("printf '\\000\\000\\000\\020ftypVXNV' > " + junk).m_status, 0);
    EXPECT_EQ(mp4test::run(std::string(MP4REMUX_PATH) + " " + junk + " " + out).m_status, 1);
    // A refused input leaves the output as it was: the earlier file, or none, and no partial file.
    Mp4TestFile before;
    ASSERT_TRUE(before.Load(out));
    std::string fresh = mp4test::scratch() + "/never.mp4";
    EXPECT_EQ(mp4test::run(std::string(MP4REMUX_PATH) + " " + junk + " " + fresh).m_status, 1);
    EXPECT_NE(mp4test::run("test -e " + fresh).m_status, 0);
    Mp4TestFile after;
    ASSERT_TRUE(after.Load(out));
    EXPECT_EQ(after.Bytes(0, after.Size()), before.Bytes(0, before.Size()));
    EXPECT_EQ(mp4test::run("ls " + mp4test::scratch() + " | grep -c partial").m_text, "0\n");
    EXPECT_EQ(mp4test::run(std::string(MP4REMUX_PATH) + " " + input + " " + out + " 3").m_status, 2);
    mp4test::Output help = mp4test::run(std::string(MP4REMUX_PATH) + " --help");
    EXPECT_EQ(help.m_status, 0);
    EXPECT_NE(help.m_text.find("usage: mp4remux"), std::string::npos);
}

// ffprobe's packets of a file, one "stream size pos dts pts key" record each.
struct ProbePacket {
    UInt32 m_stream;
    UInt32 m_size;
    UInt64 m_pos;
    Int64 m_dts;
    Int64 m_pts;
    UInt32 m_key;
};

std::vector<ProbePacket> probe(const std::string& path) {
    std::vector<ProbePacket> packets;
    std::istringstream lines(
        mp4test::run("ffprobe -v error -show_entries packet=stream_index,size,pos,dts,pts,flags -of csv=p=0 " + path).m_text);
    std::string text;
    while (std::getline(lines, text)) {
        ProbePacket p{};
        unsigned long long pos = 0;
        long long dts = 0, pts = 0;
        char flags[16] = {};
        if (std::sscanf(text.c_str(), "%u,%lld,%lld,%u,%llu,%15s", &p.m_stream, &pts, &dts, &p.m_size, &pos, flags) != 6)
            continue;
        p.m_pos = pos;
        p.m_dts = dts;
        p.m_pts = pts;
        p.m_key = flags[0] == 'K' ? 1 : 0;
        packets.push_back(p);
    }
    return packets;
}

// The tool's --samples lines of a file (the library's playback read) as packets, stream the
// track less one, in the tool's order (track by track); false when the tool refused the file
// or a line did not read.
bool tool_samples(const std::string& path, std::vector<ProbePacket>* samples) {
    mp4test::Output listed = mp4test::run(std::string(MP4REMUX_PATH) + " --samples " + path);
    if (listed.m_status != 0) return false;
    std::istringstream lines(listed.m_text);
    for (std::string text; std::getline(lines, text);) {
        UInt32 track = 0, number = 0, size = 0, dts = 0, key = 0;
        unsigned long long pos = 0;
        long long pts = 0;
        if (std::sscanf(text.c_str(), "%u %u %u %llu %u %lld %u", &track, &number, &size, &pos, &dts, &pts, &key) != 7 ||
            track == 0)
            return false;
        samples->push_back({track - 1, size, pos, dts, pts, key});
    }
    return true;
}

// Without an edit list ffprobe's times are the media times the library gives.
const char* const kNoEdits = "-g 30 -use_editlist 0";

TEST(Mp4RemuxQueries, SamplesAndLookupsMatchFfprobe) {
    if (!mp4test::have("ffmpeg") || !mp4test::have("ffprobe")) GTEST_SKIP() << "ffmpeg/ffprobe not installed";
    std::string input = mp4test::ffmpeg_file(kNoEdits);
    ASSERT_FALSE(input.empty());
    std::vector<ProbePacket> packets = probe(input);
    mp4test::Output listed = mp4test::run(std::string(MP4REMUX_PATH) + " --samples " + input);
    ASSERT_EQ(listed.m_status, 0);
    std::istringstream lines(listed.m_text);
    std::vector<UInt32> seen(2, 0);
    std::vector<ProbePacket> mine;
    std::string text;
    while (std::getline(lines, text)) {
        UInt32 track = 0, number = 0, size = 0, dts = 0, key = 0;
        unsigned long long pos = 0;
        long long pts = 0;
        ASSERT_EQ(std::sscanf(text.c_str(), "%u %u %u %llu %u %lld %u", &track, &number, &size, &pos, &dts, &pts, &key), 7)
            << text;
        ASSERT_TRUE(track == 1 || track == 2) << text;
        EXPECT_EQ(number, ++seen[track - 1]);
        mine.push_back({track - 1, size, pos, dts, pts, key});
    }
    // ffprobe lists the packets in file order; the tool track by track.
    std::vector<ProbePacket> sorted = packets;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ProbePacket& a, const ProbePacket& b) { return a.m_stream < b.m_stream; });
    ASSERT_EQ(mine.size(), sorted.size());
    for (size_t i = 0; i < mine.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "line " << i + 1);
        EXPECT_EQ(mine[i].m_stream, sorted[i].m_stream);
        EXPECT_EQ(mine[i].m_size, sorted[i].m_size);
        EXPECT_EQ(mine[i].m_pos, sorted[i].m_pos);
        EXPECT_EQ(mine[i].m_dts, sorted[i].m_dts);
        EXPECT_EQ(mine[i].m_pts, sorted[i].m_pts);
        EXPECT_EQ(mine[i].m_key, sorted[i].m_key);
    }
    // A few times by the tool: the video packet starting there, and the one holding a time inside it.
    UInt32 number = 0;
    for (const ProbePacket& p : sorted) {
        if (p.m_stream != 0) continue;
        ++number;
        if (number % 13 != 1) continue;
        for (Int64 time : {p.m_dts, p.m_dts + 511}) {
            mp4test::Output at = mp4test::run(std::string(MP4REMUX_PATH) + " --at " + input + " 1 " + std::to_string(time));
            ASSERT_EQ(at.m_status, 0) << at.m_text;
            EXPECT_EQ(at.m_text, "sample " + std::to_string(number) + " sync " + std::to_string(p.m_key) + " offset " +
                                     std::to_string(time - p.m_dts) + "\n");
        }
    }
    EXPECT_EQ(mp4test::run(std::string(MP4REMUX_PATH) + " --at " + input + " 1 99999999").m_status, 1);
    EXPECT_EQ(mp4test::run(std::string(MP4REMUX_PATH) + " --at " + input + " 1 x").m_status, 2);
}

// Trimming the video track at chunk boundaries: ffprobe reads the kept packets in place and
// a duration of their count in frames; the sound is untouched.
TEST(Mp4RemuxQueries, TrimmedVideoReadsAsTheKeptPackets) {
    if (!mp4test::have("ffmpeg") || !mp4test::have("ffprobe")) GTEST_SKIP() << "ffmpeg/ffprobe not installed";
    std::string input = mp4test::ffmpeg_file(kNoEdits);
    ASSERT_FALSE(input.empty());
    // The chunk boundaries from the library: the rest of a chunk, asked at its first sample.
    Mp4TestFile file;
    ASSERT_TRUE(file.Load(input));
    qmf_Handle* handle = nullptr;
    ASSERT_EQ(mp4_ApCm_NewMovie(&handle), 0u);
    mp4_ApCm_SetFileDes(handle, &file);
    UInt32 status = 0;
    ASSERT_EQ(mp4_ApPs_ReadMovieResForEdit(handle, &status, 1), 0u);
    qmf_Track* video = nullptr;
    ASSERT_EQ(mp4_ApPs_GetTrack(handle, 1, &video), 0u);
    std::vector<UInt32> chunkStarts;
    UInt32 count = 0;
    ASSERT_EQ(mp4_ApPs_GetSampleCount(video, &count), 0u);
    for (UInt32 s = 1; s <= count;) {
        qmf_SampleInfo info{};
        ASSERT_EQ(mp4_ApPs_GetSampleInfo(video, s, 1, &info), 0u);
        chunkStarts.push_back(s);
        s += info.m_restSamples;
    }
    mp4_ApCm_DeleteMovie(handle);
    ASSERT_GE(chunkStarts.size(), 8u);
    const UInt32 first = chunkStarts[2], kept = chunkStarts[6] - chunkStarts[2];
    std::string out = mp4test::scratch() + "/trimmed.mp4";
    mp4test::Output trim = mp4test::run(std::string(MP4REMUX_PATH) + " --trim " + input + " " + out + " 1 " +
                                        std::to_string(first) + " " + std::to_string(kept), true);
    ASSERT_EQ(trim.m_status, 0) << trim.m_text;
    EXPECT_EQ(mp4test::run("ffprobe -v error -show_streams -show_packets " + out + " 2>&1 >/dev/null").m_text, "");
    std::vector<ProbePacket> before = probe(input), after = probe(out);
    std::vector<ProbePacket> expected, got;
    UInt32 n = 0;
    for (const ProbePacket& p : before) {
        if (p.m_stream == 0 && ++n >= first && n < first + kept) expected.push_back(p);
    }
    for (const ProbePacket& p : after) {
        if (p.m_stream == 0) got.push_back(p);
    }
    ASSERT_EQ(got.size(), kept);
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].m_size, expected[i].m_size) << i;
        EXPECT_EQ(got[i].m_pos, expected[i].m_pos) << i;
    }
    mp4test::Output duration =
        mp4test::run("ffprobe -v error -select_streams v:0 -show_entries stream=duration_ts -of csv=p=0 " + out);
    EXPECT_EQ(duration.m_text, std::to_string(kept * 512) + "\n");  // 30 fps in ffmpeg's 15360 time scale
    EXPECT_EQ(std::count_if(after.begin(), after.end(), [](const ProbePacket& p) { return p.m_stream == 1; }),
              std::count_if(before.begin(), before.end(), [](const ProbePacket& p) { return p.m_stream == 1; }));
    // A cut inside a chunk is refused and leaves no output.
    size_t wide = 0;
    while (wide + 1 < chunkStarts.size() && chunkStarts[wide + 1] - chunkStarts[wide] < 2) ++wide;
    ASSERT_LT(wide + 1, chunkStarts.size());
    std::string refused = mp4test::scratch() + "/refused.mp4";
    EXPECT_EQ(mp4test::run(std::string(MP4REMUX_PATH) + " --trim " + input + " " + refused + " 1 " +
                           std::to_string(chunkStarts[wide] + 1) + " 1").m_status,
              1);
    EXPECT_NE(mp4test::run("test -e " + refused).m_status, 0);
}

}  // namespace

namespace {

// A fragmented copy: ffprobe reads it silently with the source's packets, the pictures
// decode to the source's frames, and the library reads it back through its fragment window.
TEST(Mp4RemuxQueries, AFragmentedCopyHoldsTheSourcePackets) {
    if (!mp4test::have("ffmpeg") || !mp4test::have("ffprobe")) GTEST_SKIP() << "ffmpeg/ffprobe not installed";
    std::string input = mp4test::ffmpeg_file(kNoEdits);
    ASSERT_FALSE(input.empty());
    std::string out = mp4test::scratch() + "/fragmented.mp4";
    mp4test::Output made = mp4test::run(std::string(MP4REMUX_PATH) + " --frag " + input + " " + out, true);
    ASSERT_EQ(made.m_status, 0) << made.m_text;
    EXPECT_EQ(mp4test::run("ffprobe -v error -show_streams -show_packets " + out + " 2>&1 >/dev/null").m_text, "");
    auto by_stream = [](std::vector<ProbePacket> packets) {
        std::stable_sort(packets.begin(), packets.end(),
                         [](const ProbePacket& a, const ProbePacket& b) { return a.m_stream < b.m_stream; });
        return packets;
    };
    std::vector<ProbePacket> source = by_stream(probe(input)), copy = by_stream(probe(out));
    ASSERT_EQ(copy.size(), source.size());
    for (size_t i = 0; i < copy.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "packet " << i);
        EXPECT_EQ(copy[i].m_stream, source[i].m_stream);
        EXPECT_EQ(copy[i].m_size, source[i].m_size);
        EXPECT_EQ(copy[i].m_dts, source[i].m_dts);
        EXPECT_EQ(copy[i].m_pts, source[i].m_pts);
        EXPECT_EQ(copy[i].m_key, source[i].m_key);
    }
    const std::string frames = " -map 0:v -f framemd5 - | grep -v '^#'";
    mp4test::Output a = mp4test::run("ffmpeg -v error -i " + input + frames), b = mp4test::run("ffmpeg -v error -i " + out + frames);
    EXPECT_FALSE(a.m_text.empty());
    EXPECT_EQ(a.m_text, b.m_text);
    // The library's own playback read of the copy: every sample where ffprobe has it.
    std::vector<ProbePacket> listed;
    ASSERT_TRUE(tool_samples(out, &listed));
    ASSERT_EQ(listed.size(), copy.size());
    for (size_t n = 0; n < listed.size(); ++n) {
        SCOPED_TRACE(testing::Message() << "sample line " << n + 1);
        EXPECT_EQ(listed[n].m_stream, copy[n].m_stream);
        EXPECT_EQ(listed[n].m_size, copy[n].m_size);
        EXPECT_EQ(listed[n].m_pos, copy[n].m_pos);
        EXPECT_EQ(listed[n].m_dts, copy[n].m_dts);
        EXPECT_EQ(listed[n].m_key, copy[n].m_key);
    }
}

}  // namespace

namespace {

// One packet as ffmpeg's frame checksums list it (-c copy -f framemd5).
struct FramePacket {
    UInt32 m_stream;
    long long m_dts;
    long long m_pts;
    long long m_duration;
    UInt32 m_size;
    std::string m_hash;
};

// A file's packets by ffmpeg, each stream's in its decode order, the streams one after the other.
std::vector<FramePacket> frame_checksums(const std::string& path) {
    std::vector<FramePacket> packets;
    std::istringstream lines(mp4test::run("ffmpeg -v error -i " + path + " -map 0 -c copy -f framemd5 -").m_text);
    for (std::string text; std::getline(lines, text);) {
        if (text.empty() || text[0] == '#') continue;
        FramePacket p{};
        char hash[64] = {};
        if (std::sscanf(text.c_str(), "%u, %lld, %lld, %lld, %u, %63s", &p.m_stream, &p.m_dts, &p.m_pts, &p.m_duration,
                        &p.m_size, hash) != 6)
            continue;
        p.m_hash = hash;
        packets.push_back(p);
    }
    std::stable_sort(packets.begin(), packets.end(),
                     [](const FramePacket& a, const FramePacket& b) { return a.m_stream < b.m_stream; });
    return packets;
}

// What of the plain source's times a fragmented layout keeps for its copy.
enum class SourceTimes {
    kAll,
    // A CMAF file's runs carry signed composition offsets (the first picture shown at its
    // decode time): the copy raises them and moves its edit to match, so ffmpeg reads other
    // decode and presentation times of the same presentation.
    kOtherOrigin,
    // ffmpeg's fragment of every frame writes a fragment before its sample's duration is known:
    // the sample is stored with no duration, the next fragment's decode time and no
    // composition offset. Its decode time and duration come back from the fragments around
    // it; its presentation time is lost (the second picture's, in this source).
    kSecondPictureShownAtItsDecodeTime,
};

struct FragmentedLayout {
    const char* m_flags;
    SourceTimes m_times;
};

// The fragmented layouts ffmpeg writes (its -movflags), each copied into the camera's plain
// layout. The copy is held against the fragmented file as ffmpeg reads it: the same packets of
// each stream in order, bytes (size and checksum) and durations, but for the first and last
// sound frames, whose durations ffmpeg's reading of fragments gives as the frame length where
// the fragments store the source's (they are held against the source). Against the plain
// source the fragments were made from: every column, as far as the layout keeps the times.
// ffprobe reads the copy silently, and no fragment is left in it.
void PrintTo(const FragmentedLayout& layout, std::ostream* out) { *out << layout.m_flags; }

class FragmentedInputTest : public testing::TestWithParam<FragmentedLayout> {};

TEST_P(FragmentedInputTest, CopiesIntoThePlainLayoutWithTheSourceSamples) {
    if (!mp4test::have("ffmpeg") || !mp4test::have("ffprobe")) GTEST_SKIP() << "ffmpeg/ffprobe not installed";
    const std::string source = mp4test::ffmpeg_file(kNoEdits);
    ASSERT_FALSE(source.empty());
    const FragmentedLayout layout = GetParam();
    std::string name = layout.m_flags;
    std::replace(name.begin(), name.end(), '+', '_');
    const std::string fragmented = mp4test::scratch() + "/frag-" + name + ".mp4";
    const std::string copy = mp4test::scratch() + "/frag-" + name + "-plain.mp4";
    ASSERT_EQ(mp4test::run("ffmpeg -v error -y -i " + source + " -c copy -movflags " + layout.m_flags +
                           " -frag_duration 500000 " + fragmented)
                  .m_status,
              0);
    mp4test::Output made = mp4test::run(std::string(MP4REMUX_PATH) + " " + fragmented + " " + copy, true);
    ASSERT_EQ(made.m_status, 0) << made.m_text;
    EXPECT_EQ(mp4test::run("ffprobe -v error -show_streams -show_packets " + copy + " 2>&1 >/dev/null").m_text, "");
    const std::vector<FramePacket> plain = frame_checksums(source), input = frame_checksums(fragmented),
                                   copied = frame_checksums(copy);
    ASSERT_GT(plain.size(), 150u);
    ASSERT_EQ(input.size(), plain.size());
    ASSERT_EQ(copied.size(), plain.size());
    const auto firstSound = std::find_if(plain.begin(), plain.end(), [](const FramePacket& p) { return p.m_stream == 1; });
    ASSERT_NE(firstSound, plain.end());
    const size_t soundFirst = static_cast<size_t>(firstSound - plain.begin()), soundLast = plain.size() - 1;
    size_t picture = 0;
    for (size_t i = 0; i < copied.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "packet " << i << " of stream " << plain[i].m_stream);
        const FramePacket &c = copied[i], &in = input[i], &src = plain[i];
        EXPECT_EQ(c.m_stream, in.m_stream);
        EXPECT_EQ(c.m_size, in.m_size);
        EXPECT_EQ(c.m_hash, in.m_hash);
        if (i != soundFirst && i != soundLast) {
            EXPECT_EQ(c.m_duration, in.m_duration);
        }
        EXPECT_EQ(c.m_stream, src.m_stream);
        EXPECT_EQ(c.m_size, src.m_size);
        EXPECT_EQ(c.m_hash, src.m_hash);
        EXPECT_EQ(c.m_duration, src.m_duration);
        if (c.m_stream == 0) ++picture;
        switch (layout.m_times) {
            case SourceTimes::kAll:
                EXPECT_EQ(c.m_dts, src.m_dts);
                EXPECT_EQ(c.m_pts, src.m_pts);
                break;
            case SourceTimes::kOtherOrigin: break;
            case SourceTimes::kSecondPictureShownAtItsDecodeTime:
                EXPECT_EQ(c.m_dts, src.m_dts);
                if (c.m_stream == 0 && picture == 2) {
                    EXPECT_NE(src.m_pts, src.m_dts);
                    EXPECT_EQ(c.m_pts, c.m_dts);
                } else {
                    EXPECT_EQ(c.m_pts, src.m_pts);
                }
                break;
        }
    }
    // The library's own playback read of the fragments (the camera's player reads so): each
    // track's samples with the source's sizes and decode times.
    if (layout.m_times != SourceTimes::kOtherOrigin) {
        std::vector<ProbePacket> listed;
        ASSERT_TRUE(tool_samples(fragmented, &listed));
        ASSERT_EQ(listed.size(), plain.size());
        for (size_t n = 0; n < listed.size(); ++n) {
            SCOPED_TRACE(testing::Message() << "sample line " << n + 1);
            EXPECT_EQ(listed[n].m_stream, plain[n].m_stream);
            EXPECT_EQ(listed[n].m_size, plain[n].m_size);
            EXPECT_EQ(listed[n].m_dts, plain[n].m_dts);
        }
    }
    // The camera's plain layout: no fragments left.
    mp4test::Output dump = mp4test::run(std::string(MP4REMUX_PATH) + " --dump " + copy);
    EXPECT_NE(dump.m_text.find("read QMF_ERCD_SUCCESS"), std::string::npos) << dump.m_text;
    EXPECT_EQ(mp4test::run("grep -c moof " + copy).m_text, "0\n");
}

INSTANTIATE_TEST_SUITE_P(
    FfmpegMovflags, FragmentedInputTest,
    testing::Values(FragmentedLayout{"frag_keyframe+empty_moov", SourceTimes::kAll},
                    FragmentedLayout{"frag_keyframe+empty_moov+default_base_moof", SourceTimes::kAll},
                    FragmentedLayout{"frag_keyframe+empty_moov+skip_trailer", SourceTimes::kAll},
                    FragmentedLayout{"frag_keyframe", SourceTimes::kAll},
                    FragmentedLayout{"frag_keyframe+separate_moof", SourceTimes::kAll},
                    FragmentedLayout{"dash+frag_keyframe", SourceTimes::kAll},
                    FragmentedLayout{"frag_keyframe+empty_moov+omit_tfhd_offset", SourceTimes::kAll},
                    FragmentedLayout{"frag_custom+empty_moov", SourceTimes::kAll},
                    FragmentedLayout{"frag_keyframe+empty_moov+separate_moof", SourceTimes::kAll},
                    FragmentedLayout{"cmaf+frag_keyframe+empty_moov", SourceTimes::kOtherOrigin},
                    FragmentedLayout{"frag_every_frame+empty_moov", SourceTimes::kSecondPictureShownAtItsDecodeTime}),
    [](const testing::TestParamInfo<FragmentedLayout>& info) {
        std::string name = info.param.m_flags;
        for (char& c : name)
            if (c == '+') c = '_';
        return name;
    });

}  // namespace
