// mp4play plays a camera movie from a card image through the MP4 reader and demultiplexer:
// the pictures that reach the decoder's ring decode to the frames ffmpeg decodes from the
// file, the sound frames and every record's size and times are the file's packets; a start
// offset, skip play and a slow decoder; a foreign file ends with the reader's error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cmake/test_main.h"
#include "mp4lib/testfile/mp4_test_util.h"

namespace {

int run(const std::string& cmd, std::string* out = nullptr) {
    mp4test::Output o = mp4test::run(cmd, true);
    if (out != nullptr) *out = o.m_text;
    return o.m_status;
}

// The lines holding `head`, each from it on. The tool's lines are whole, but a filter's
// monitor line, printed in pieces on another thread, may have begun on the same line.
std::vector<std::string> lines_with(const std::string& text, const std::string& head) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (const size_t at = line.find(head); at != std::string::npos) out.push_back(line.substr(at));
    return out;
}

// The hash column of ffmpeg's framemd5 lines.
std::vector<std::string> frame_hashes(const std::string& input) {
    std::string text;
    run("ffmpeg -v error " + input + " -an -f framemd5 - | grep -v '^#' | awk -F', *' '{print $6}'", &text);
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

struct Packet {
    long long size, dts, pts;
    bool key;
};

// ffprobe's packets of one stream, times in 90 kHz ticks.
std::vector<Packet> packets(const std::string& file, const char* stream) {
    std::string base;
    run(std::string("ffprobe -v error -select_streams ") + stream + " -show_entries stream=time_base -of csv=p=0 " +
            file,
        &base);
    const long long num = std::atoll(base.c_str());
    const long long den = base.find('/') == std::string::npos ? 0 : std::atoll(base.c_str() + base.find('/') + 1);
    std::string text;
    run(std::string("ffprobe -v error -select_streams ") + stream +
            " -show_entries packet=size,dts,pts,flags -of csv=p=0 " + file,
        &text);
    std::vector<Packet> out;
    std::istringstream in(text);
    for (std::string line; den > 0 && std::getline(in, line);) {
        long long pts = 0, dts = 0, size = 0;
        char flags[8] = {};
        if (std::sscanf(line.c_str(), "%lld,%lld,%lld,%7s", &pts, &dts, &size, flags) != 4) continue;
        out.push_back(Packet{size, dts * 90000 * num / den, pts * 90000 * num / den, flags[0] == 'K'});
    }
    return out;
}

struct Record {
    unsigned type, length, pts, dts, key;
};

std::vector<Record> records(const std::string& log, bool video) {
    std::vector<Record> out;
    for (const std::string& line : lines_with(log, video ? "video info:" : "audio info:")) {
        Record r{};
        if (video) {
            std::sscanf(line.c_str(), "video info: type %u length %u pts %u dts %u key %u", &r.type, &r.length,
                        &r.pts, &r.dts, &r.key);
        } else {
            std::sscanf(line.c_str(), "audio info: type %u length %u pts %u", &r.type, &r.length, &r.pts);
        }
        out.push_back(r);
    }
    return out;
}

std::vector<Record> access_units(const std::vector<Record>& all) {
    std::vector<Record> out;
    for (const Record& r : all)
        if (r.type == 0) out.push_back(r);
    return out;
}

std::string bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class Mp4play : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"ffmpeg", "ffprobe", "mcopy", "mkfs.fat"})
            if (run(std::string("PATH=$PATH:/usr/sbin:/sbin command -v ") + tool) != 0)
                GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
        d = mp4test::scratch();
        m_tool = camera_test_built(MP4PLAY_PATH);
    }
    // A camera movie recorded by mp4rec from an ffmpeg source, on a fresh card.
    void MakeCard(const std::string& size, int seconds) {
        std::string out;
        ASSERT_EQ(run("ffmpeg -v error -y -f lavfi -i testsrc=size=" + size + ":rate=30000/1001 -f lavfi -i "
                      "sine=sample_rate=48000 -ac 2 -t " + std::to_string(seconds) + " -pix_fmt yuv420p -c:v libx264 -profile:v main -level " +
                      (size == "640x480" ? "3.0" : "4.0") + " "
                      "-preset veryfast -bf 1 -g 15 -c:a aac -b:a 128k " + d + "/in.mp4", &out), 0)
            << out;
        ASSERT_EQ(run("rm -f " + d + "/card.img && truncate -s 64M " + d + "/card.img && PATH=$PATH:/usr/sbin:/sbin "
                      "mkfs.fat -F 32 " + d + "/card.img"), 0);
        ASSERT_EQ(run("CAMERA_TIME=virtual " + Mp4rec() + " " + d +
                      "/card.img " + d + "/in.mp4", &out), 0) << out;
        ASSERT_EQ(run("mcopy -o -i " + d + "/card.img ::/MP_ROOT/101ANV01/MAH00001.MP4 " + d + "/cam.mp4", &out), 0)
            << out;
    }
    // mp4rec, built beside this tool.
    static std::string Mp4rec() {
        const std::string tool = camera_test_built(MP4PLAY_PATH);
        return tool.substr(0, tool.rfind("/mp4play/")) + "/mp4rec/mp4rec";
    }
    int Play(const std::string& options, std::string* log) {
        return run("CAMERA_TIME=virtual " + m_tool + " " + d + "/card.img \\\\MP_ROOT\\\\101ANV01\\\\MAH00001.MP4 " +
                       d + "/v.264 " + d + "/a.aac " + options,
                   log);
    }
    std::string d, m_tool;
};

}  // namespace

// The whole movie: the frames, the sound, every record against ffprobe's packets; then a
// start offset and skip play over the same file.
TEST_F(Mp4play, ACameraMoviePlaysAsTheFileThroughTheReaderAndDemultiplexer) {
    MakeCard("1440x1080", 3);
    std::string log;
    ASSERT_EQ(Play("--annexb --adts", &log), 0) << log;
    // The pictures.
    const std::vector<std::string> want = frame_hashes("-i " + d + "/cam.mp4");
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(frame_hashes("-f h264 -i " + d + "/v.264"), want);
    // The sound: every frame, each with its ADTS header.
    const std::vector<Packet> audio = packets(d + "/cam.mp4", "a");
    const std::vector<Packet> adts = packets("-f aac " + d + "/a.aac", "a");
    ASSERT_EQ(adts.size(), audio.size());
    for (size_t i = 0; i < audio.size(); ++i) EXPECT_EQ(adts[i].size, audio[i].size + 7) << i;
    std::string out;
    ASSERT_EQ(run("ffmpeg -v error -y -i " + d + "/cam.mp4 -map 0:a -c copy -f adts " + d + "/ffmpeg.aac", &out), 0) << out;
    EXPECT_TRUE(bytes_of(d + "/a.aac") == bytes_of(d + "/ffmpeg.aac")) << "the ADTS stream ffmpeg makes of the file";
    // The records: sizes, key flags and 90 kHz times of the packets.
    const std::vector<Packet> video = packets(d + "/cam.mp4", "v");
    const std::vector<Record> v = access_units(records(log, true));
    const std::vector<Record> a = access_units(records(log, false));
    ASSERT_EQ(v.size(), video.size());
    ASSERT_EQ(a.size(), audio.size());
    // The pictures are shown after the video's leading empty edit, which waits for the
    // sound's priming frame (a tick short of its 1,920 ticks): their presentation times
    // carry it.
    const long long wait = 1919;
    for (size_t i = 0; i < v.size(); ++i) {
        EXPECT_EQ(v[i].length, video[i].size) << i;
        EXPECT_EQ(v[i].key != 0, video[i].key) << i;
        EXPECT_EQ(static_cast<long long>(v[i].dts) - v[0].dts, video[i].dts - video[0].dts) << i;
        EXPECT_EQ(static_cast<long long>(v[i].pts) - v[0].dts, video[i].pts - video[0].dts + wait) << i;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].length, audio[i].size) << i;
        EXPECT_EQ(static_cast<long long>(a[i].pts) - a[0].pts, audio[i].pts - audio[0].pts) << i;
    }
    const std::vector<Record> all = records(log, true);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front().type, 1u) << "the parameter sets ahead of the first picture";
    EXPECT_EQ(lines_with(log, "video PI: kind 17").size(), 1u);
    EXPECT_EQ(lines_with(log, "audio PI: kind 17").size(), 1u);

    // From 1.5 s: the sync picture at or before it, and everything after it.
    ASSERT_EQ(Play("--offset 1.5", &log), 0) << log;
    size_t first = 0;
    for (size_t i = 0; i < video.size(); ++i)
        if (video[i].key && video[i].dts - video[0].dts <= 135000) first = i;
    const std::vector<Record> fromOffset = access_units(records(log, true));
    ASSERT_EQ(fromOffset.size(), video.size() - first);
    EXPECT_EQ(fromOffset.front().length, video[first].size);
    EXPECT_EQ(fromOffset.front().key, 1u);

    // A resume play from the record of the second group's sync picture.
    ASSERT_EQ(Play("--resume 16 15015", &log), 0) << log;
    const std::vector<Record> resumed = access_units(records(log, true));
    ASSERT_EQ(resumed.size(), video.size() - 15);
    EXPECT_EQ(resumed.front().length, video[15].size);
    EXPECT_EQ(resumed.front().key, 1u);

    // Skip play: each sync picture once, no sound.
    ASSERT_EQ(Play("--skip 5", &log), 0) << log;
    size_t syncs = 0;
    for (const Packet& p : video) syncs += p.key ? 1 : 0;
    const std::vector<Record> skipped = access_units(records(log, true));
    EXPECT_EQ(skipped.size(), syncs);
    for (const Record& r : skipped) EXPECT_EQ(r.key, 1u);
    EXPECT_TRUE(access_units(records(log, false)).empty());

    // A video output that takes nothing (a full medium): the play still ends, and fails
    // saying so.
    if (run("test -w /dev/full") == 0) {
        EXPECT_EQ(run("CAMERA_TIME=virtual " + m_tool + " " + d + "/card.img \\\\MP_ROOT\\\\101ANV01\\\\MAH00001.MP4 "
                      "/dev/full " + d + "/a.aac --annexb --adts", &log), 1) << log;
        EXPECT_NE(log.find("mp4play: the outputs could not be written"), std::string::npos) << log;
        EXPECT_EQ(lines_with(log, "video PI: kind 17").size(), 1u) << log;
    }
}

// An MPEG-4 Visual camera movie (recorded by mp4rec --mpeg4): the decoder-specific
// information goes ahead of the first picture, every picture decodes to the frame ffmpeg
// decodes from the file, times are the 90 kHz picture times with PTS equal to DTS, and the
// 24 kHz sound frames come whole.
TEST_F(Mp4play, AnMpeg4VisualCameraMoviePlaysAsTheFile) {
    std::string out;
    ASSERT_EQ(run("ffmpeg -v error -y -f lavfi -i testsrc=size=640x480:rate=30000/1001 -f lavfi -i "
                  "sine=sample_rate=24000 -ac 2 -t 2 -pix_fmt yuv420p -c:v mpeg4 -g 15 -q:v 4 -c:a aac -b:a 64k " +
                  d + "/m4.mp4", &out), 0) << out;
    ASSERT_EQ(run("rm -f " + d + "/card.img && truncate -s 64M " + d + "/card.img && PATH=$PATH:/usr/sbin:/sbin "
                  "mkfs.fat -F 32 " + d + "/card.img"), 0);
    ASSERT_EQ(run("CAMERA_TIME=virtual " + Mp4rec() + " " + d + "/card.img " + d + "/m4.mp4 --mpeg4", &out), 0) << out;
    ASSERT_EQ(run("mcopy -o -i " + d + "/card.img ::/MP_ROOT/101ANV01/MAH00001.MP4 " + d + "/cam.mp4", &out), 0) << out;
    std::string log;
    ASSERT_EQ(Play("--adts", &log), 0) << log;
    const std::vector<std::string> want = frame_hashes("-i " + d + "/cam.mp4");
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(frame_hashes("-f m4v -i " + d + "/v.264"), want);
    const std::vector<Record> all = records(log, true);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front().type, 2u) << "the decoder-specific information first";
    const std::vector<Packet> video = packets(d + "/cam.mp4", "v");
    const std::vector<Record> v = access_units(all);
    ASSERT_EQ(v.size(), video.size());
    // The pictures wait for the sound's priming frame (1,024 samples at 24 kHz, 3,840 ticks)
    // with the video's leading empty edit, a tick short of the frame.
    const unsigned wait = 3839;
    for (size_t i = 0; i < v.size(); ++i) {
        EXPECT_EQ(v[i].length, video[i].size) << i;
        EXPECT_EQ(v[i].key != 0, video[i].key) << i;
        EXPECT_EQ(v[i].pts, v[i].dts) << i;
        EXPECT_EQ(v[i].dts, wait + i * 3003) << i;
    }
    const std::vector<Packet> audio = packets(d + "/cam.mp4", "a");
    const std::vector<Packet> adts = packets("-f aac " + d + "/a.aac", "a");
    ASSERT_EQ(adts.size(), audio.size());
    for (size_t i = 0; i < audio.size(); ++i) EXPECT_EQ(adts[i].size, audio[i].size + 7) << i;
    EXPECT_NE(log.find("read param: video 0 aspect 0 audio 3 channels 2"), std::string::npos) << log;
    EXPECT_EQ(lines_with(log, "video PI: kind 2").size(), 4u) << "a PI per group of pictures";
}

// A decoder that takes a record of each stream every 50 ms: its tables fill, the reader's
// lists reach their high marks and reading suspends and resumes; the bytes are those of a
// play at full speed.
TEST_F(Mp4play, ASlowDecoderSuspendsAndResumesTheReaderWithTheSameBytes) {
    MakeCard("640x480", 24);
    std::string log;
    ASSERT_EQ(Play("--annexb", &log), 0) << log;
    const std::string whole = bytes_of(d + "/v.264");
    ASSERT_EQ(Play("--annexb --slow 50", &log), 0) << log;
    EXPECT_EQ(bytes_of(d + "/v.264"), whole);
    unsigned suspends = 0, resumes = 0, reason = 0;
    const std::vector<std::string> s = lines_with(log, "suspends:");
    ASSERT_EQ(s.size(), 1u) << log;
    std::sscanf(s[0].c_str(), "suspends: %u, resumes: %u, last reason %u", &suspends, &resumes, &reason);
    EXPECT_GE(suspends, 1u);
    EXPECT_GE(resumes, 1u);
    EXPECT_TRUE(reason == 2 || reason == 3) << reason << ": a read information list at its high mark";

    // From 5 s into the longer movie: the sync picture at or before 5 s, and everything after it.
    ASSERT_EQ(Play("--offset 5", &log), 0) << log;
    const std::vector<Packet> video = packets(d + "/cam.mp4", "v");
    size_t first = 0;
    for (size_t i = 0; i < video.size(); ++i)
        if (video[i].key && video[i].dts - video[0].dts <= 450000) first = i;
    ASSERT_GT(first, 0u);
    const std::vector<Record> fromOffset = access_units(records(log, true));
    ASSERT_EQ(fromOffset.size(), video.size() - first);
    EXPECT_EQ(fromOffset.front().length, video[first].size);
    EXPECT_EQ(fromOffset.front().key, 1u);
    EXPECT_EQ(static_cast<long long>(fromOffset[1].dts) - fromOffset[0].dts, video[first + 1].dts - video[first].dts);
}

// A plain ffmpeg movie (a foreign brand, no field or frame word in its profile) is set up
// and ends at its first PI with the reader's error and the end PIs; bad usage is refused.
TEST_F(Mp4play, AForeignMovieEndsWithTheReadersErrorAndEndPis) {
    std::string out;
    ASSERT_EQ(run("ffmpeg -v error -y -f lavfi -i testsrc=size=1440x1080:rate=30000/1001 -f lavfi -i "
                  "sine=sample_rate=48000 -ac 2 -t 1 -pix_fmt yuv420p -c:v libx264 -profile:v main -level 4.0 "
                  "-preset veryfast -g 15 -c:a aac " + d + "/plain.mp4", &out), 0) << out;
    ASSERT_EQ(run("rm -f " + d + "/card.img && truncate -s 64M " + d + "/card.img && PATH=$PATH:/usr/sbin:/sbin "
                  "mkfs.fat -F 32 " + d + "/card.img && mmd -i " + d + "/card.img ::/MP_ROOT ::/MP_ROOT/101ANV01 && "
                  "mcopy -i " + d + "/card.img " + d + "/plain.mp4 ::/MP_ROOT/101ANV01/MAH00001.MP4", &out), 0) << out;
    std::string log;
    EXPECT_EQ(Play("", &log), 1) << log;
    EXPECT_NE(log.find("reader event 0x2001: 0x54002001"), std::string::npos) << log;
    EXPECT_EQ(lines_with(log, "video PI: kind 17").size(), 1u) << log;
    EXPECT_EQ(lines_with(log, "audio PI: kind 17").size(), 1u) << log;

    EXPECT_EQ(run(m_tool + " " + d + "/card.img", &out), 2);
    EXPECT_EQ(run(m_tool + " " + d + "/card.img P V A --skip 0", &out), 2);
    EXPECT_EQ(run(m_tool + " " + d + "/card.img P V A --slow", &out), 2);
    EXPECT_EQ(run(m_tool + " " + d + "/none.img P " + d + "/v " + d + "/a", &out), 1);
    EXPECT_NE(out.find("no such card image"), std::string::npos) << out;
}

// A camera file of two video tracks and no sound, whose first track's presentation item says
// it is not for play (first word 2): the second track plays, and the sound decoder gets a
// dummy PI of each video PI's times, then its end PI.
TEST_F(Mp4play, TheFirstVideoTrackNotForPlayIsPassedOverAndNoSoundGivesDummyPis) {
    std::string out;
    ASSERT_EQ(run("ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=30000/1001 -f lavfi -i "
                  "testsrc=size=640x480:rate=30000/1001 -t 1 -map 0 -map 1 -pix_fmt yuv420p -c:v libx264 -profile:v main "
                  "-level 4.0 -preset veryfast -g 15 " + d + "/two.mp4", &out), 0) << out;
    const std::string remux = Mp4rec().substr(0, Mp4rec().rfind("/mp4rec/")) + "/mp4remux/mp4remux";
    ASSERT_EQ(run(remux + " " + d + "/two.mp4 " + d + "/cam.mp4", &out), 0) << out;
    // The first track's item (size 18, type 10, language 0x55C4, presentation type 1) made 2.
    ASSERT_EQ(run("python3 -c \"import sys\nd=bytearray(open(sys.argv[1],'rb').read())\n"
                  "p=bytes.fromhex('00120000000a55c400000000000100000000');i=d.find(p)\n"
                  "assert i>0 and d.find(p,i+1)>i\nd[i+13]=2\nopen(sys.argv[1],'wb').write(d)\" " + d + "/cam.mp4", &out), 0)
        << out;
    ASSERT_EQ(run("rm -f " + d + "/card.img && truncate -s 64M " + d + "/card.img && PATH=$PATH:/usr/sbin:/sbin "
                  "mkfs.fat -F 32 " + d + "/card.img && mmd -i " + d + "/card.img ::/MP_ROOT ::/MP_ROOT/101ANV01 && "
                  "mcopy -i " + d + "/card.img " + d + "/cam.mp4 ::/MP_ROOT/101ANV01/MAH00001.MP4", &out), 0) << out;
    std::string log;
    ASSERT_EQ(Play("", &log), 0) << log;
    const std::vector<Packet> second = packets(d + "/cam.mp4", "v:1");
    const std::vector<Record> v = access_units(records(log, true));
    ASSERT_EQ(v.size(), second.size()) << log;
    for (size_t i = 0; i < v.size(); ++i) EXPECT_EQ(v[i].length, second[i].size) << i;
    EXPECT_NE(packets(d + "/cam.mp4", "v:0").front().size, second.front().size) << "tracks told apart";
    const std::vector<std::string> videoPis = lines_with(log, "video PI:");
    const std::vector<std::string> audioPis = lines_with(log, "audio PI:");
    ASSERT_EQ(audioPis.size(), videoPis.size()) << log;
    for (size_t i = 0; i < videoPis.size(); ++i) {
        unsigned vk = 0, vs = 0, ve = 0, ak = 0, as = 0, ae = 0;
        std::sscanf(videoPis[i].c_str(), "video PI: kind %u start %u end %u", &vk, &vs, &ve);
        std::sscanf(audioPis[i].c_str(), "audio PI: kind %u start %u end %u", &ak, &as, &ae);
        if (vk == 17) {
            EXPECT_EQ(ak, 17u) << i;
            continue;
        }
        EXPECT_EQ(as, vs) << i;
        EXPECT_EQ(ae, ve) << i;
    }
    EXPECT_TRUE(access_units(records(log, false)).empty());
}

// A movie whose sound goes on six seconds after its last picture: every picture plays, and
// the sound up to a second past the last picture (the rest would not fit the decoder's
// information table as the one unit it would make, and the last pictures' unit was held
// behind it).
TEST_F(Mp4play, AMovieWhoseSoundOutlastsItsPicturesPlaysItsLastPicture) {
    std::string out;
    ASSERT_EQ(run("ffmpeg -v error -y -f lavfi -i testsrc=size=640x480:rate=30000/1001:duration=2 -f lavfi -i "
                  "sine=sample_rate=48000:duration=8 -ac 2 -pix_fmt yuv420p -c:v libx264 -profile:v main -level 3.0 "
                  "-preset veryfast -bf 1 -g 15 -c:a aac -b:a 64k " + d + "/tail.mp4", &out), 0) << out;
    const std::string remux = Mp4rec().substr(0, Mp4rec().rfind("/mp4rec/")) + "/mp4remux/mp4remux";
    ASSERT_EQ(run(remux + " " + d + "/tail.mp4 " + d + "/cam.mp4", &out), 0) << out;
    ASSERT_EQ(run("rm -f " + d + "/card.img && truncate -s 64M " + d + "/card.img && PATH=$PATH:/usr/sbin:/sbin "
                  "mkfs.fat -F 32 " + d + "/card.img && mmd -i " + d + "/card.img ::/MP_ROOT ::/MP_ROOT/101ANV01 && "
                  "mcopy -i " + d + "/card.img " + d + "/cam.mp4 ::/MP_ROOT/101ANV01/MAH00001.MP4", &out), 0) << out;
    std::string log;
    ASSERT_EQ(Play("", &log), 0) << log;
    const std::vector<Packet> video = packets(d + "/cam.mp4", "v");
    const std::vector<Packet> audio = packets(d + "/cam.mp4", "a");
    const std::vector<Record> v = access_units(records(log, true));
    const std::vector<Record> a = access_units(records(log, false));
    ASSERT_EQ(v.size(), video.size()) << "every picture, the last one too";
    EXPECT_EQ(v.back().length, video.back().size);
    // Two seconds of pictures: 94 sound frames under them, at most 47 more.
    EXPECT_GT(a.size(), 94u);
    EXPECT_LE(a.size(), 94u + 48u);
    EXPECT_LT(a.size(), audio.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].length, audio[i].size) << i;
}

// The first presentation time of each stream of a file as ffprobe gives it (seconds).
std::vector<double> first_times(const std::string& file) {
    std::vector<double> first(2, 1e9);
    std::string text;
    run("ffprobe -v error -show_entries packet=stream_index,pts_time -of csv=p=0 " + file, &text);
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        unsigned stream = 0;
        double at = 0;
        if (std::sscanf(line.c_str(), "%u,%lf", &stream, &at) == 2 && stream < 2) first[stream] = std::min(first[stream], at);
    }
    return first;
}

// An ordinary ffmpeg movie copied by mp4remux plays on the camera with its sound: ffmpeg's
// edit skips the sound's priming frame, which the camera's reader refuses (it played the
// pictures alone); the copy keeps the priming as the camera's recordings do, the pictures
// waiting for the sound with an empty edit shorter than one sound frame. The pictures keep
// their distance from the sound to a tick of the movie's 90 kHz, every sound frame reaches
// the decoder's ring as the file holds it, and what reached it decodes to the whole sound.
TEST_F(Mp4play, AnFfmpegMovieCopiedByMp4remuxPlaysWithItsSound) {
    std::string out;
    ASSERT_EQ(run("ffmpeg -v error -y -f lavfi -i testsrc=size=640x480:rate=30000/1001:duration=2 -f lavfi -i "
                  "sine=sample_rate=48000:duration=2 -ac 2 -pix_fmt yuv420p -c:v libx264 -profile:v main -level 3.0 "
                  "-preset veryfast -bf 1 -g 15 -c:a aac -b:a 64k " + d + "/plain.mp4", &out), 0) << out;
    const std::string remux = Mp4rec().substr(0, Mp4rec().rfind("/mp4rec/")) + "/mp4remux/mp4remux";
    ASSERT_EQ(run(remux + " " + d + "/plain.mp4 " + d + "/cam.mp4", &out), 0) << out;
    EXPECT_EQ(run("ffmpeg -v error -i " + d + "/cam.mp4 -f null -", &out), 0);
    EXPECT_EQ(out, "");
    const std::vector<double> before = first_times(d + "/plain.mp4"), after = first_times(d + "/cam.mp4");
    EXPECT_LT(before[1], before[0]) << "ffmpeg's sound starts with its priming before the pictures";
    EXPECT_NEAR(after[0] - after[1], before[0] - before[1], 1.0 / 90000 + 1e-6);
    ASSERT_EQ(run("rm -f " + d + "/card.img && truncate -s 64M " + d + "/card.img && PATH=$PATH:/usr/sbin:/sbin "
                  "mkfs.fat -F 32 " + d + "/card.img && mmd -i " + d + "/card.img ::/MP_ROOT ::/MP_ROOT/101ANV01 && "
                  "mcopy -i " + d + "/card.img " + d + "/cam.mp4 ::/MP_ROOT/101ANV01/MAH00001.MP4", &out), 0) << out;
    std::string log;
    ASSERT_EQ(Play("--adts", &log), 0) << log;
    EXPECT_EQ(log.find("refuses the movie's sound track"), std::string::npos) << log;
    const std::vector<Packet> audio = packets(d + "/cam.mp4", "a");
    const std::vector<Record> a = access_units(records(log, false));
    ASSERT_EQ(a.size(), audio.size()) << log;
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].length, audio[i].size) << i;
    EXPECT_EQ(access_units(records(log, true)).size(), packets(d + "/cam.mp4", "v").size());
    EXPECT_EQ(run("ffmpeg -v error -f aac -i " + d + "/a.aac -f null -", &out), 0);
    EXPECT_EQ(out, "");
    std::string frames;
    run("ffprobe -v error -f aac -count_packets -show_entries stream=nb_read_packets -of csv=p=0 " + d + "/a.aac", &frames);
    EXPECT_EQ(std::atoi(frames.c_str()), static_cast<int>(audio.size()));
}
