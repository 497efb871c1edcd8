// mprfea records a movie through the feature core onto a host folder on the machine's
// virtual time: ffprobe reads the file silently with the recorded time and the source's first
// packets, every answer is 0 and the recorded time is reported while recording; a recording
// that fails part-way reports its emergency at once and ends in recording standby; bad usage
// is refused.
#include <algorithm>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <filesystem>
#include <string>
#include <vector>

#include "cmake/test_main.h"
#include "mp4lib/testfile/mp4_test_util.h"

namespace {

// ffmpeg's decode of a recording, each picture once: the movie's leading empty edit (the
// sound's priming lead) would otherwise have ffmpeg repeat the first picture to fill it.
const char* const kEachPictureOnce = " -fps_mode passthrough";

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// The position of the first line that is `line`, or -1.
int find_line(const std::vector<std::string>& lines, const std::string& line) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == line) return static_cast<int>(i);
    return -1;
}

// Reports of an id before position `end`.
int count_before(const std::vector<std::string>& lines, const std::string& id, int end) {
    int n = 0;
    for (int i = 0; i < end && i < static_cast<int>(lines.size()); ++i)
        if (lines[static_cast<size_t>(i)].rfind(id + " ", 0) == 0) ++n;
    return n;
}

// "size,flags" lines of a stream's packets, the first `count` of them (all for -1).
std::vector<std::string> packets(const std::string& file, const char* stream, int count = -1) {
    std::vector<std::string> all = lines_of(
        mp4test::run(std::string("ffprobe -v error -select_streams ") + stream +
                     " -show_entries packet=size,flags -of csv=p=0 " + file + " | cut -c1-99 | sed 's/,\\(K\\?\\).*/ \\1/'")
            .m_text);
    if (count >= 0 && static_cast<int>(all.size()) > count) all.resize(static_cast<size_t>(count));
    return all;
}

class Mprfea : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"ffmpeg", "ffprobe"})
            if (!mp4test::have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
        m_dir = mp4test::scratch();
        m_in = m_dir + "/mprfea-in.mp4";
        mp4test::Output made =
            mp4test::run("test -f " + m_in + " || ffmpeg -v error -y -f lavfi -i testsrc=size=640x480:rate=30000/1001 "
                         "-f lavfi -i sine=sample_rate=48000 -ac 2 -t 5 -pix_fmt yuv420p -c:v libx264 -profile:v main "
                         "-preset ultrafast -g 15 -c:a aac -b:a 128k " + m_in, true);
        ASSERT_EQ(made.m_status, 0) << made.m_text;
        m_tool = camera_test_built(MPRFEA_PATH);
    }
    // A fresh medium's folder.
    std::string Root(const std::string& name) {
        std::string root = m_dir + "/" + name;
        mp4test::run("rm -rf " + root + " && mkdir -p " + root);
        return root;
    }
    mp4test::Output Run(const std::string& arguments) {
        return mp4test::run("CAMERA_TIME=virtual " + m_tool + " " + arguments + " 2>&1", true);
    }
    // The camera's own kind of movie from ffmpeg (640 x 480 at 30 frames, AVC Main profile,
    // level 3.0, up to `bFrames` B pictures in a row, a sync picture every `gop`, with AAC),
    // `seconds` long, recorded through the core for `recorded` seconds onto `root`: the
    // recording's file, or "".
    std::string RecordedFromFfmpeg(const std::string& root, const std::string& name, int bFrames, int gop,
                                   int seconds, int recorded) {
        const std::string source = m_dir + "/mprfea-" + name + "-in.mp4";
        mp4test::Output made = mp4test::run(
            "ffmpeg -v error -y -f lavfi -i testsrc=size=640x480:rate=30 -f lavfi -i sine=sample_rate=48000 -ac 2 -t " +
                std::to_string(seconds) + " -pix_fmt yuv420p -c:v libx264 -profile:v main -level 3.0 -preset veryfast -bf " +
                std::to_string(bFrames) + " -g " + std::to_string(gop) + " -c:a aac -b:a 128k " + source,
            true);
        EXPECT_EQ(made.m_status, 0) << made.m_text;
        mp4test::Output rec = Run("rec " + root + " " + source + " " + std::to_string(recorded));
        EXPECT_EQ(rec.m_status, 0) << rec.m_text;
        mp4test::run("rm -f " + source);
        return made.m_status == 0 && rec.m_status == 0 ? root + "/MP_ROOT/101ANV01/MAH00001.MP4" : "";
    }

    std::string m_dir, m_in, m_tool;
};

TEST_F(Mprfea, ARecordingThroughTheFeatureCoreWritesAMovieOtherProgramsRead) {
    const std::string root = Root("rec");
    mp4test::Output out = Run("rec -d 3 -q 0 -a 6 " + root + " " + m_in + " 4");
    ASSERT_EQ(out.m_status, 0) << out.m_text;
    std::vector<std::string> lines = lines_of(out.m_text);
    for (const char* answer : {"0x40000006 0x00000000", "0x40000008 0x00000000", "0x40000009 0x00000000",
                               "0x40008008 0x00000000", "0x40000007 0x00000000", "state: 3"})
        EXPECT_NE(find_line(lines, answer), -1) << answer << "\n" << out.m_text;
    // The recorded time while recording: at least one report a second, in frames at 29.97.
    int stop = find_line(lines, "0x40000009 0x00000000");
    EXPECT_GE(count_before(lines, "0x40008005", stop), 4) << out.m_text;
    EXPECT_NE(find_line(lines, "0x40008005 0x00000BB5 0x0000001E"), -1) << "30 frames, one second" << out.m_text;

    const std::string file = root + "/MP_ROOT/101ANV01/MAH00001.MP4";
    mp4test::Output probe = mp4test::run("ffprobe -v error " + file + " 2>&1", true);
    EXPECT_EQ(probe.m_status, 0);
    EXPECT_EQ(probe.m_text, "");
    std::vector<std::string> streams = lines_of(
        mp4test::run("ffprobe -v error -show_entries stream=codec_name,width,height,sample_rate,channels -of csv=p=0 " +
                     file).m_text);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0], "h264,640,480");
    EXPECT_EQ(streams[1], "aac,48000,2");
    double seconds = std::atof(mp4test::run("ffprobe -v error -show_entries format=duration -of csv=p=0 " + file).m_text.c_str());
    EXPECT_NEAR(seconds, 4.0, 0.15);
    // The source's first packets, in order, with their key pictures.
    std::vector<std::string> video = packets(file, "v");
    EXPECT_GE(video.size(), 118u);
    EXPECT_EQ(video, packets(m_in, "v", static_cast<int>(video.size())));
    std::vector<std::string> audio = packets(file, "a");
    EXPECT_GE(audio.size(), 180u);
    EXPECT_EQ(audio, packets(m_in, "a", static_cast<int>(audio.size())));
    EXPECT_EQ(mp4test::run("ffmpeg -v error -i " + file + " -f null - 2>&1", true).m_text, "");
}

TEST_F(Mprfea, ARecordingThatFailsReportsItsEmergencyAtOnceAndEndsInStandby) {
    const std::string root = Root("fail");
    mp4test::Output out = Run("rec --fail-after 2 0x1C000035 " + root + " " + m_in + " 4");
    EXPECT_EQ(out.m_status, 1) << out.m_text;
    std::vector<std::string> lines = lines_of(out.m_text);
    int emergency = find_line(lines, "0x40008004 0x00000021");
    ASSERT_NE(emergency, -1) << out.m_text;
    // At two seconds, not at the stop: about twenty time reports came before it.
    EXPECT_LE(count_before(lines, "0x40008005", emergency), 22) << out.m_text;
    EXPECT_GE(count_before(lines, "0x40008005", emergency), 15) << out.m_text;
    EXPECT_GT(find_line(lines, "0x40008008 0x00000021"), emergency) << out.m_text;
    EXPECT_GT(find_line(lines, "0x40000009 0x00000000"), emergency) << "the stop is still answered\n" << out.m_text;
    EXPECT_NE(find_line(lines, "state: 3"), -1) << out.m_text;
    EXPECT_NE(find_line(lines, "0x40000007 0x00000000"), -1) << "and the exit\n" << out.m_text;
}

TEST_F(Mprfea, BadUsageAndAMissingFolderAreRefused) {
    const std::string root = Root("usage");
    EXPECT_EQ(Run("").m_status, 2);
    EXPECT_EQ(Run("play " + root + " " + m_in + " 1").m_status, 2);
    EXPECT_EQ(Run("rec " + root + " " + m_in).m_status, 2);
    EXPECT_EQ(Run("rec -d x " + root + " " + m_in + " 1").m_status, 2);
    EXPECT_EQ(Run("rec -c 5 " + root + " " + m_in + " 1").m_status, 2);
    mp4test::Output mpeg4 = Run("rec -c 4 " + root + " " + m_in + " 1");
    EXPECT_EQ(mpeg4.m_status, 1) << "the AVC source cannot stand for an MPEG-4 Visual recording";
    EXPECT_NE(mpeg4.m_text.find("MPEG-4 Visual"), std::string::npos) << mpeg4.m_text;
    EXPECT_EQ(Run("rec --fail-after 1 " + root + " " + m_in + " 1").m_status, 2);
    mp4test::Output missing = Run("rec " + root + "/none " + m_in + " 1");
    EXPECT_EQ(missing.m_status, 1);
    EXPECT_NE(missing.m_text.find("no such folder"), std::string::npos) << missing.m_text;
    mp4test::Output notMovie = Run("rec " + root + " " + root + " 1");
    EXPECT_EQ(notMovie.m_status, 1);
    EXPECT_EQ(Run("--help").m_status, 0);
}

// -p: the recording is written at the access path; a path longer than the core holds is refused
// by its setter, one the recorder's medium-relative path cannot hold by the start, neither
// leaving a file.
TEST_F(Mprfea, TheAccessPathNamesTheFileAndOneTooLongIsRefused) {
    const std::string root = Root("path");
    mp4test::Output out = Run("rec -p vx:/MP_ROOT/102ANV01/MAH00002.MP4 " + root + " " + m_in + " 1");
    ASSERT_EQ(out.m_status, 0) << out.m_text;
    const std::string file = root + "/MP_ROOT/102ANV01/MAH00002.MP4";
    EXPECT_EQ(mp4test::run("ffprobe -v error " + file + " 2>&1", true).m_text, "");
    EXPECT_FALSE(std::filesystem::exists(root + "/MP_ROOT/101ANV01/MAH00001.MP4"));

    const std::string other = Root("longpath");
    mp4test::Output setter = Run("rec -p vx:/MP_ROOT/101ANV01/" + std::string(60, 'A') + ".MP4 " + other + " " + m_in + " 1");
    EXPECT_EQ(setter.m_status, 1) << setter.m_text;
    EXPECT_NE(setter.m_text.find("SetRecAccessPath answered 0x00000005"), std::string::npos) << setter.m_text;
    std::vector<std::string> lines = lines_of(setter.m_text);
    EXPECT_EQ(find_line(lines, "0x40000008 0x00000000"), -1) << "not started\n" << setter.m_text;
    EXPECT_NE(find_line(lines, "0x40000007 0x00000000"), -1) << "and left\n" << setter.m_text;

    mp4test::Output start = Run("rec -p vx:/MP_ROOT/101ANV01/MAH0000123456.MP4 " + other + " " + m_in + " 1");
    EXPECT_EQ(start.m_status, 1) << start.m_text;
    lines = lines_of(start.m_text);
    EXPECT_NE(find_line(lines, "0x40000008 0x00000005"), -1) << "the recorder's path holds 31\n" << start.m_text;
    EXPECT_NE(find_line(lines, "0x40000007 0x00000000"), -1) << start.m_text;
    EXPECT_EQ(mp4test::run("find " + other + " -type f").m_text, "");

    // The folders are made below ROOT on the host: a path that steps up out of it is a usage error.
    const std::string inner = Root("climb") + "/inner";
    std::filesystem::create_directory(inner);
    for (const char* path : {"vx:/../OUT/F.MP4", "vx:/MP_ROOT/../../OUT/F.MP4", "vx:/MP_ROOT/.."}) {
        mp4test::Output climb = Run(std::string("rec -p ") + path + " " + inner + " " + m_in + " 1");
        EXPECT_EQ(climb.m_status, 2) << path << "\n" << climb.m_text;
    }
    EXPECT_FALSE(std::filesystem::exists(inner + "/../OUT"));
}

// A medium of recording codec 4 records MPEG-4 Visual: the source's VOPs with its
// decoder-specific information, and AAC at 24 kHz; an MPEG-4 Visual recording is not encoded.
TEST_F(Mprfea, ACodecFourMediumRecordsTheVopsOfAnMpeg4VisualSource) {
    const std::string root = Root("mpeg4"), source = m_dir + "/mprfea-mpeg4-in.mp4";
    ASSERT_EQ(mp4test::run("ffmpeg -v error -y -f lavfi -i testsrc=size=640x480:rate=30000/1001 -f lavfi -i "
                           "sine=sample_rate=24000 -ac 2 -t 3 -pix_fmt yuv420p -c:v mpeg4 -q:v 4 -g 15 -bf 0 -c:a aac "
                           "-b:a 64k " + source, true).m_status, 0);
    mp4test::Output out = Run("rec -c 4 -d 3 -q 0 -a 6 " + root + " " + source + " 2");
    ASSERT_EQ(out.m_status, 0) << out.m_text;
    std::vector<std::string> lines = lines_of(out.m_text);
    EXPECT_NE(find_line(lines, "0x40000008 0x00000000"), -1) << out.m_text;
    EXPECT_NE(find_line(lines, "0x40008008 0x00000000"), -1) << out.m_text;
    const std::string file = root + "/MP_ROOT/101ANV01/MAH00001.MP4";
    EXPECT_EQ(mp4test::run("ffprobe -v error " + file + " 2>&1", true).m_text, "");
    std::vector<std::string> streams = lines_of(
        mp4test::run("ffprobe -v error -show_entries stream=codec_name,width,height,sample_rate -of csv=p=0 " + file).m_text);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0], "mpeg4,640,480");
    EXPECT_EQ(streams[1], "aac,24000");
    std::vector<std::string> video = packets(file, "v");
    EXPECT_GE(video.size(), 55u);
    EXPECT_EQ(video, packets(source, "v", static_cast<int>(video.size())));
    EXPECT_EQ(mp4test::run("ffmpeg -v error -i " + file + " -f null - 2>&1", true).m_text, "");
    EXPECT_EQ(Run("rec -e -c 4 " + root + " " + source + " 1").m_status, 1) << "the codec encodes AVC only";
    mp4test::run("rm -f " + source);
}

// -e: the simulated codec encodes the pictures of a y4m pipe; the recording holds them all.
TEST_F(Mprfea, ARecordingEncodesTheFramesOfAPipe) {
    const std::string root = Root("encode"), pipe = m_dir + "/mprfea-frames.y4m";
    ASSERT_EQ(mp4test::run("rm -f " + pipe + " && mkfifo " + pipe).m_status, 0);
    // 30 pictures into the pipe while the tool reads them (a writer nobody reads gives up).
    mp4test::run("(timeout 60 ffmpeg -v error -y -f lavfi -i testsrc2=size=640x480:rate=30000/1001 -frames:v 30 -pix_fmt yuv420p "
                 "-f yuv4mpegpipe " + pipe + " &) >/dev/null 2>&1");
    mp4test::Output rec = Run("rec -e -d 3 -a 6 " + root + " " + pipe + " 2");
    mp4test::run("rm -f " + pipe);
    ASSERT_EQ(rec.m_status, 0) << rec.m_text;
    const std::string file = root + "/MP_ROOT/101ANV01/MAH00001.MP4";
    EXPECT_EQ(mp4test::run("ffprobe -v error -show_entries stream=codec_name,width,height,nb_frames -of csv=p=0 " +
                           file).m_text.substr(0, 16),
              "h264,640,480,30\n");
    EXPECT_EQ(mp4test::run("ffmpeg -v error -i " + file + " -f null - 2>&1", true).m_text, "");
    EXPECT_EQ(Run("rec -e " + root + " " + root + "/none.y4m 1").m_status, 1) << "a source that is not there";
}


// The last report of an id, or "".
std::string last_of(const std::vector<std::string>& lines, const std::string& id) {
    for (size_t i = lines.size(); i > 0; --i)
        if (lines[i - 1].rfind(id + " ", 0) == 0) return lines[i - 1];
    return "";
}

// A movie recorded through the core is played back through it: the answers and events in
// order, the play time of the last picture with ffprobe's frame count, the internal stop at
// the end, and every picture the decoder shows equal to ffmpeg's decoding of the file. A seek
// once playing starts again from the sync picture before the offset.
TEST_F(Mprfea, AMovieRecordedThroughTheCoreIsPlayedBackThroughItPictureForPicture) {
    const std::string root = Root("play");
    const std::string file = RecordedFromFfmpeg(root, "play", 1, 15, 4, 3);
    ASSERT_FALSE(file.empty());
    const int frames = std::atoi(
        mp4test::run("ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames -of csv=p=0 " + file)
            .m_text.c_str());
    ASSERT_GT(frames, 80);

    const std::string dump = m_dir + "/mprfea-shown.yuv", decoded = m_dir + "/mprfea-ffmpeg.yuv";
    mp4test::Output out = Run("play -w " + dump + " " + root + " /MP_ROOT/101ANV01/MAH00001.MP4");
    ASSERT_EQ(out.m_status, 0) << out.m_text;
    std::vector<std::string> lines = lines_of(out.m_text);
    const int entered = find_line(lines, "0x4000000A 0x00000000");
    const int started = find_line(lines, "0x4000000C 0x00000000");
    const int shown = find_line(lines, "0x40008009");
    const int ended = find_line(lines, "0x4000800D 0x00000022");
    const int stopped = find_line(lines, "0x40000010 0x00000000");
    const int left = find_line(lines, "0x4000000B 0x00000000");
    EXPECT_NE(entered, -1) << out.m_text;
    EXPECT_GT(started, entered) << out.m_text;
    EXPECT_GT(shown, started) << "the first picture after the start's answer\n" << out.m_text;
    EXPECT_GT(ended, shown) << "the end of the stream stops the player by itself\n" << out.m_text;
    EXPECT_GT(stopped, ended) << out.m_text;
    EXPECT_GT(left, stopped) << out.m_text;
    // AAC (4) with 2 channels, AVC (2), 640 x 480.
    const std::string attribute = last_of(lines, "0x4000800C");
    EXPECT_EQ(attribute.substr(0, 43), "0x4000800C 0x00000004 0x00000002 0x00000002") << out.m_text;
    EXPECT_NE(attribute.find("0x00000280 0x000001E0"), std::string::npos) << attribute;
    // 29.97 frames a second, the file's frame count.
    char time[64];
    std::snprintf(time, sizeof time, "0x00000BB5 0x%08X", frames);
    const std::string playTime = last_of(lines, "0x4000800A");
    EXPECT_EQ(playTime.substr(0, 21), "0x4000800A 0x00000BB5") << out.m_text;
    EXPECT_EQ(playTime.substr(playTime.size() - 10), std::string(time).substr(11)) << playTime;
    EXPECT_NE(find_line(lines, "shown: " + std::to_string(frames) + " pictures, 640x480"), -1) << out.m_text;
    ASSERT_EQ(mp4test::run("ffmpeg -v error -y -i " + file + kEachPictureOnce + " -f rawvideo -pix_fmt yuv420p " + decoded, true).m_status, 0);
    EXPECT_EQ(mp4test::run("cmp " + dump + " " + decoded + " && echo same", true).m_text, "same\n")
        << "the shown pictures are ffmpeg's";

    // A seek to 1.5 s: the rest from the sync picture at 1.5 s (frame 45), after what was shown.
    mp4test::Output seek = Run("play -o 1500 " + root + " /MP_ROOT/101ANV01/MAH00001.MP4");
    ASSERT_EQ(seek.m_status, 0) << seek.m_text;
    std::vector<std::string> seekLines = lines_of(seek.m_text);
    EXPECT_GT(find_line(seekLines, "0x4000000D 0x00000000"), find_line(seekLines, "0x4000000C 0x00000000"));
    EXPECT_NE(find_line(seekLines, "0x4000800D 0x00000022"), -1) << seek.m_text;
    const std::string seekShown = seekLines.size() > 0 ? last_of(seekLines, "shown:") : "";
    const int pictures = std::atoi(seekShown.c_str() + 7);
    EXPECT_GE(pictures, frames - 45) << seek.m_text;
    EXPECT_LT(pictures, frames + 20) << seek.m_text;

    // The requests the core refuses: a seek before playing (state 5) 10, an exit while playing
    // (state 6) 10, a seek from the end 5; the play itself goes on to its end.
    mp4test::Output refusals = Run("play -c " + root + " /MP_ROOT/101ANV01/MAH00001.MP4");
    ASSERT_EQ(refusals.m_status, 0) << refusals.m_text;
    std::vector<std::string> refused = lines_of(refusals.m_text);
    const int early = find_line(refused, "0x4000000D 0x0000000A");
    const int play = find_line(refused, "0x4000000C 0x00000000");
    const int exitRefused = find_line(refused, "0x4000000B 0x0000000A");
    const int endSeek = find_line(refused, "0x4000000D 0x00000005");
    EXPECT_NE(early, -1) << refusals.m_text;
    EXPECT_GT(play, early) << refusals.m_text;
    EXPECT_GT(exitRefused, play) << refusals.m_text;
    EXPECT_GT(endSeek, exitRefused) << refusals.m_text;
    EXPECT_GT(find_line(refused, "0x4000800D 0x00000022"), endSeek) << refusals.m_text;
    EXPECT_GT(find_line(refused, "0x4000000B 0x00000000"), endSeek) << refusals.m_text;

    // A start from the end: backward it plays up to the top (0x23), where a start from the
    // beginning meets the top at once; forward it is at the end before the first picture (0x22).
    mp4test::Output fromEnd = Run("play -t 20 -e -s 5 " + root + " /MP_ROOT/101ANV01/MAH00001.MP4");
    ASSERT_EQ(fromEnd.m_status, 0) << fromEnd.m_text;
    std::vector<std::string> endLines = lines_of(fromEnd.m_text);
    EXPECT_LT(find_line(endLines, "0x4000000C 0x00000000"), find_line(endLines, "0x40008009")) << fromEnd.m_text;
    EXPECT_NE(find_line(endLines, "0x4000800D 0x00000023"), -1) << fromEnd.m_text;
    // (At the top or the end before the first picture, or after a few: the answer and the
    // decoder's first picture race.)
    mp4test::Output fromTop = Run("play -t 20 -s 5 " + root + " /MP_ROOT/101ANV01/MAH00001.MP4");
    std::vector<std::string> topLines = lines_of(fromTop.m_text);
    EXPECT_TRUE(find_line(topLines, "0x4000000C 0x00000023") != -1 || find_line(topLines, "0x4000800D 0x00000023") != -1)
        << fromTop.m_text;
    EXPECT_LT(std::atoi(last_of(topLines, "shown:").c_str() + 7), 16) << fromTop.m_text;
    // Forward from the end: the end at the start's answer or after the last sync picture.
    mp4test::Output forward = Run("play -t 20 -e " + root + " /MP_ROOT/101ANV01/MAH00001.MP4");
    std::vector<std::string> forwardLines = lines_of(forward.m_text);
    EXPECT_TRUE(find_line(forwardLines, "0x4000000C 0x00000022") != -1 ||
                find_line(forwardLines, "0x4000800D 0x00000022") != -1)
        << forward.m_text;
    EXPECT_LT(std::atoi(last_of(forwardLines, "shown:").c_str() + 7), 16) << forward.m_text;
    mp4test::run("rm -f " + dump + " " + decoded);
}

// The reports of a play with the machine's time (-m) split: the lines without their times,
// and the time from the first picture (0x40008009) to the internal stop (0x4000800D) in µs.
struct TimedPlay {
    std::vector<std::string> lines;
    long long firstToEnd = -1;
};
TimedPlay timed_play(const std::string& text) {
    TimedPlay play;
    long long first = -1;
    for (const std::string& line : lines_of(text)) {
        const bool timed = line.size() > 11 && line[10] == ' ' && line.compare(11, 2, "0x") == 0;
        const std::string report = timed ? line.substr(11) : line;
        if (timed && report == "0x40008009") first = std::atoll(line.c_str());
        if (timed && report.rfind("0x4000800D ", 0) == 0 && first >= 0) play.firstToEnd = std::atoll(line.c_str()) - first;
        play.lines.push_back(report);
    }
    return play;
}

// The simulated codec decodes the pictures only where they are taken (-w here): the camera
// sees the same reports, and the pictures at the same pace of the machine's time, whether it
// decodes them or not, in a play to the end and in one with a seek. The movie has B pictures
// (shown reordered), and the decoded pictures are ffmpeg's, in ffmpeg's order. (Where in the
// machine's time the play begins varies from run to run by the machine's own races, by up to
// one 100 ms period.)
TEST_F(Mprfea, APlayReportsTheSameWhetherTheCodecDecodesThePicturesOrNot) {
    const std::string root = Root("modes");
    const std::string file = RecordedFromFfmpeg(root, "modes", 1, 30, 3, 2), path = " /MP_ROOT/101ANV01/MAH00001.MP4";
    ASSERT_FALSE(file.empty());
    const std::string dump = m_dir + "/mprfea-modes.yuv", decoded = m_dir + "/mprfea-modes-ffmpeg.yuv";
    ASSERT_EQ(mp4test::run("ffmpeg -v error -y -i " + file + kEachPictureOnce + " -f rawvideo -pix_fmt yuv420p " + decoded, true).m_status, 0);
    for (const std::string options : {"", "-o 900 "}) {
        mp4test::Output parsed = Run("play -m " + options + root + path);
        mp4test::Output decoding = Run("play -m -w " + dump + " " + options + root + path);
        ASSERT_EQ(parsed.m_status, 0) << parsed.m_text;
        ASSERT_EQ(decoding.m_status, 0) << decoding.m_text;
        const TimedPlay a = timed_play(parsed.m_text), b = timed_play(decoding.m_text);
        EXPECT_EQ(a.lines, b.lines) << options << "\n" << parsed.m_text << decoding.m_text;
        EXPECT_GT(a.firstToEnd, 1000000) << parsed.m_text;
        // The same pace within 2 ms, or one period of the play-etc manager's 100 ms apart (where
        // the first picture falls against that period is one of the machine's races, in
        // either mode).
        const long long apart = std::llabs(a.firstToEnd - b.firstToEnd);
        EXPECT_TRUE(apart <= 2000 || (apart >= 98000 && apart <= 102000)) << apart << "\n" << parsed.m_text << decoding.m_text;
        EXPECT_NE(find_line(a.lines, "state: 2"), -1) << parsed.m_text;
        const int pictures = std::atoi(last_of(a.lines, "shown:").c_str() + 7);
        EXPECT_GT(pictures, 20) << parsed.m_text;
        EXPECT_EQ(std::filesystem::file_size(dump), static_cast<uintmax_t>(pictures) * 640 * 480 * 3 / 2) << options;
        if (options.empty()) {
            EXPECT_EQ(mp4test::run("cmp " + dump + " " + decoded + " && echo same", true).m_text, "same\n")
                << "the decoded pictures are ffmpeg's";
        }
    }
    mp4test::run("rm -f " + dump + " " + decoded);
}

// A 30-frame source with up to three B pictures in a row (two B pictures shown before their
// reference): the recording stamps its pictures on the camera's 29.97 clock, so every picture's
// presentation time is a whole number of recording frames, and the movie plays to its end.
TEST_F(Mprfea, AMovieWithBPicturesInARowFromAnotherFrameRateIsRecordedOnTheCamerasClockAndPlays) {
    const std::string root = Root("bframes");
    const std::string file = RecordedFromFfmpeg(root, "bframes", 3, 15, 3, 2);
    ASSERT_FALSE(file.empty());
    std::vector<std::string> times = lines_of(
        mp4test::run("ffprobe -v error -select_streams v -show_entries packet=pts,dts -of csv=p=0 " + file).m_text);
    ASSERT_GT(times.size(), 50u);
    // Every time on the camera's 1001-tick frames, behind the leading empty edit that the
    // sound's priming lead gives the pictures (ffprobe's times include it).
    long long lead = std::atoll(times[0].c_str());
    for (const std::string& line : times) lead = std::min(lead, std::atoll(line.c_str()));
    lead = (lead % 1001 + 1001) % 1001;
    int reordered = 0;
    for (const std::string& line : times) {
        const long long pts = std::atoll(line.c_str()), dts = std::atoll(line.c_str() + line.find(',') + 1);
        EXPECT_EQ((pts - lead) % 1001, 0) << line;
        EXPECT_EQ((dts - lead) % 1001, 0) << line;
        if (pts - dts >= 2 * 1001) ++reordered;
    }
    EXPECT_GT(reordered, 0) << "pictures shown two frames or more after their decoding";
    const int frames = static_cast<int>(times.size());
    mp4test::Output out = Run("play " + root + " /MP_ROOT/101ANV01/MAH00001.MP4");
    ASSERT_EQ(out.m_status, 0) << out.m_text;
    std::vector<std::string> lines = lines_of(out.m_text);
    EXPECT_NE(find_line(lines, "0x4000000C 0x00000000"), -1) << out.m_text;
    EXPECT_NE(find_line(lines, "0x4000800D 0x00000022"), -1) << out.m_text;
    EXPECT_NE(find_line(lines, "shown: " + std::to_string(frames) + " pictures, 640x480"), -1) << out.m_text;
}

TEST_F(Mprfea, APlayOfAMissingMovieIsAnsweredAndLeavesTheCoreInIdle) {
    const std::string root = Root("missing");
    mp4test::Output out = Run("play " + root + " /MP_ROOT/101ANV01/MAH00009.MP4");
    EXPECT_EQ(out.m_status, 1) << out.m_text;
    std::vector<std::string> lines = lines_of(out.m_text);
    EXPECT_NE(find_line(lines, "0x4000000A 0x00000000"), -1) << out.m_text;
    EXPECT_EQ(last_of(lines, "0x4000000C").substr(0, 11), "0x4000000C ") << out.m_text;
    EXPECT_EQ(find_line(lines, "0x4000000C 0x00000000"), -1) << out.m_text;
    EXPECT_NE(find_line(lines, "0x4000000B 0x00000000"), -1) << "the exit still comes\n" << out.m_text;
    EXPECT_NE(find_line(lines, "state: 2"), -1) << out.m_text;
    EXPECT_EQ(Run("play " + root).m_status, 2);
    EXPECT_EQ(Run("play -s 20 " + root + " /A.MP4").m_status, 2);
    EXPECT_EQ(Run("play " + root + " /MP_ROOT/101ANV01/MAH00001_TOO_LONG.MP4").m_status, 2);
}

}  // namespace

// A repair whose manager needs three thumbnails, its contents three chapters of a card (a
// FAT32 image, each chapter a 720 x 480 source-packet stream of ffmpeg's recorded by `avchd
// record`): the progress over the stages and the three answers, and three thumbnails made from
// ffmpeg's picture that djpeg reads as 160 x 120.
TEST_F(Mprfea, ARepairMakesTheMissingThumbnailsAndReportsItsProgress) {
    if (!mp4test::have("djpeg")) GTEST_SKIP() << "djpeg is not installed (scripts/setup.sh)";
    if (mp4test::run("PATH=$PATH:/usr/sbin:/sbin command -v mkfs.fat", true).m_status != 0)
        GTEST_SKIP() << "mkfs.fat is not installed (scripts/setup.sh)";
    const std::string root = Root("repair"), frame = m_dir + "/mprfea-frame.yuv", stream = m_dir + "/mprfea-thumb.m2ts",
                      ep = m_dir + "/mprfea-thumb.ep", image = m_dir + "/mprfea-card.img",
                      avchd = "CAMERA_ROOT=" + m_dir + "/mprfea-avchd CAMERA_TIME=virtual " + camera_test_built(AVCHD_PATH);
    ASSERT_EQ(mp4test::run("ffmpeg -v error -y -f lavfi -i testsrc=size=160x120 -frames:v 1 -f rawvideo "
                           "-pix_fmt yuyv422 " + frame, true).m_status, 0);
    // The entry points "PTS SPN IEND": each key frame up to the next picture's packet.
    ASSERT_EQ(mp4test::run("ffmpeg -v error -y -f lavfi -i testsrc=size=720x480:rate=30000/1001 -frames:v 3 "
                           "-c:v libx264 -pix_fmt yuv420p -streamid 0:0x1011 -f mpegts -mpegts_m2ts_mode 1 " + stream +
                           " && ffprobe -v error -select_streams v -show_packets -show_entries packet=pts,pos,flags "
                           "-of csv=p=0 " + stream + " | awk -F, 'NF >= 3 {n++; pts[n] = $1; spn[n] = int($2 / 192); "
                           "key[n] = ($3 ~ /^K/)} END {for (i = 1; i <= n; i++) if (key[i]) print pts[i], spn[i], "
                           "i < n ? spn[i + 1] - spn[i] : 1}' > " + ep + " && truncate -s 64M " + image +
                           " && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 " + image + " >/dev/null", true).m_status, 0);
    for (int n = 0; n < 3; ++n) {
        const mp4test::Output recorded =
            mp4test::run(avchd + " record " + image + " VX " + stream + " " + ep + " --pictures 720x480 2>&1", true);
        ASSERT_EQ(recorded.m_status, 0) << recorded.m_text;
    }
    mp4test::Output out = Run("repair -n 3 -f " + frame + " -s " + image + " " + root + " 4");
    ASSERT_EQ(out.m_status, 0) << out.m_text;
    std::vector<std::string> lines = lines_of(out.m_text);
    int at = find_line(lines, "0x40000014 0x00000000");
    ASSERT_NE(at, -1) << out.m_text;
    for (const char* line : {"0x40008013 0x0000000A 0x00000004", "0x40008013 0x00000037 0x00000004",
                             "0x40008013 0x00000046 0x00000004", "0x40008013 0x00000055 0x00000004",
                             "0x40008013 0x00000063 0x00000004", "0x40008013 0x00000064 0x00000004",
                             "0x40000016 0x00000000", "0x40000015 0x00000000"}) {
        const int next = find_line(lines, line);
        EXPECT_GT(next, at) << line << "\n" << out.m_text;
        at = next;
    }
    for (int n = 1; n <= 3; ++n) {
        const std::string jpeg = root + "/THM/" + std::to_string(n) + ".JPG";
        EXPECT_NE(mp4test::run("djpeg -verbose -outfile /dev/null " + jpeg + " 2>&1", true).m_text.find("width=160, height=120"),
                  std::string::npos)
            << jpeg;
        EXPECT_LT(std::filesystem::file_size(jpeg), 12283u) << jpeg;
    }
    EXPECT_FALSE(std::filesystem::exists(root + "/THM/4.JPG"));
    EXPECT_EQ(Run("repair " + root).m_status, 2);
    EXPECT_EQ(Run("repair -f " + root + "/THM/1.JPG " + root + " 4").m_status, 1) << "not a picture of 4:2:2";
    EXPECT_EQ(Run("repair -s " + image + " -d SD " + root + " 4").m_status, 2) << "no such device";
    // Without a card the manager hands the index player no database: no content plays, the
    // repair still ends.
    const std::string bare = Root("repair-bare");
    const mp4test::Output without = Run("repair -n 2 " + bare + " 4");
    EXPECT_EQ(without.m_status, 0) << without.m_text;
    EXPECT_NE(find_line(lines_of(without.m_text), "thumbnails: 0"), -1) << without.m_text;
    EXPECT_FALSE(std::filesystem::exists(bare + "/THM/1.JPG"));
    mp4test::run("rm -rf " + frame + " " + stream + " " + ep + " " + image + " " + m_dir + "/mprfea-avchd");
}
