// mp4rec records an ffmpeg movie onto a card image through the MP4 record graph: ffprobe
// reads the camera file silently with the camera's brands and the source's packets, ffmpeg
// decodes it, fsck.fat finds the volume clean; a card that refuses writes ends the recording
// with the writer's error and its file closed; bad usage and a missing image are refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cmake/test_main.h"
#include "mp4lib/testfile/mp4_test_util.h"

namespace {

// A command's exit status, its output and errors in *out.
int mp4rec_run(const std::string& cmd, std::string* out = nullptr) {
    mp4test::Output o = mp4test::run(cmd, true);
    if (out != nullptr) *out = o.m_text;
    return o.m_status;
}

// Per stream "size key" lines of ffprobe's packets (not the blank lines of side data).
std::string packets(const std::string& file, const char* stream) {
    std::string text;
    mp4rec_run(std::string("ffprobe -v error -select_streams ") + stream +
                   " -show_entries packet=size,flags -of csv=p=0 " + file + " | sed 's/,\\(.\\).*/ \\1/' | grep -v '^$'",
               &text);
    return text;
}

}  // namespace

TEST(Mp4rec, AnAvcMovieRecordedOntoACardPlaysAsItsSource) {
    for (const char* tool : {"ffmpeg", "ffprobe", "mcopy", "mkfs.fat", "fsck.fat"})
        if (mp4rec_run(std::string("PATH=$PATH:/usr/sbin:/sbin command -v ") + tool) != 0)
            GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    const std::string& d = mp4test::scratch();
    std::string out;
    ASSERT_EQ(mp4rec_run("ffmpeg -v error -y -f lavfi -i testsrc=size=1440x1080:rate=30000/1001 -f lavfi -i "
                         "sine=sample_rate=48000 -ac 2 -t 2 -pix_fmt yuv420p -c:v libx264 -profile:v main -level 4.0 "
                         "-preset ultrafast -x264-params cabac=1 -g 15 -c:a aac -b:a 128k " + d + "/in.mp4", &out), 0) << out;
    ASSERT_EQ(mp4rec_run("truncate -s 64M " + d + "/card.img && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 " + d +
                         "/card.img"), 0);
    const std::string tool = camera_test_built(MP4REC_PATH);
    std::string log;
    ASSERT_EQ(mp4rec_run("CAMERA_TIME=virtual " + tool + " " + d + "/card.img " + d + "/in.mp4", &log), 0) << log;
    EXPECT_NE(log.find("open files: 0"), std::string::npos) << log;
    ASSERT_EQ(mp4rec_run("mcopy -i " + d + "/card.img ::/MP_ROOT/101ANV01/MAH00001.MP4 " + d + "/out.mp4", &out), 0)
        << out;
    ASSERT_EQ(mp4rec_run("ffprobe -v error " + d + "/out.mp4", &out), 0);
    EXPECT_EQ(out, "");
    mp4rec_run("ffprobe -v error -show_entries format_tags=major_brand,compatible_brands -of default=nw=1 " + d +
                   "/out.mp4",
               &out);
    EXPECT_NE(out.find("major_brand=VXNV"), std::string::npos) << out;
    EXPECT_NE(out.find("compatible_brands=VXNVmp42isom"), std::string::npos) << out;
    EXPECT_EQ(packets(d + "/out.mp4", "v"), packets(d + "/in.mp4", "v"));
    EXPECT_EQ(packets(d + "/out.mp4", "a"), packets(d + "/in.mp4", "a"));
    EXPECT_EQ(mp4rec_run("ffmpeg -v error -i " + d + "/out.mp4 -f null -", &out), 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(mp4rec_run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n " + d + "/card.img", &out), 0) << out;
    // The source's sound starts with a priming frame (its edit skips 1,024 samples): the
    // pictures wait for it with an empty edit a tick short of the frame's 1,920 ticks, the
    // longest the camera's reader takes. Without B pictures the presentation then starts at
    // media time 0.
    mp4rec_run("python3 -c \"import struct,sys\nd=open(sys.argv[1],'rb').read();i=d.find(b'elst')\n"
               "print(struct.unpack('>IIIiIIiI',d[i+4:i+36]))\" " + d + "/out.mp4", &out);
    EXPECT_EQ(out, "(0, 2, 1919, -1, 65536, 180180, 0, 65536)\n") << "60 frames of 3003 ticks";
    // ffprobe sees the sound begin with its priming frame and the pictures after it.
    mp4rec_run("ffprobe -v error -show_entries stream=codec_type,start_time -of csv=p=0 " + d + "/out.mp4", &out);
    EXPECT_EQ(out, "video,0.021333\naudio,0.000000\n");
    // AtomicParsley, on a copy that carries a brand it knows: the box tree of the camera's
    // layout and both tracks as recorded (the profile is the source's, from its first SPS).
    if (mp4rec_run("command -v AtomicParsley") == 0) {
        ASSERT_EQ(mp4rec_run("python3 -c \"import sys\nd=bytearray(open(sys.argv[1],'rb').read());d[8:12]=b'mp42'\n"
                             "open(sys.argv[2],'wb').write(d)\" " + d + "/out.mp4 " + d + "/ap.mp4"), 0);
        ASSERT_EQ(mp4rec_run("AtomicParsley " + d + "/ap.mp4 -T 1", &out), 0) << out;
        for (const char* line : {"Atom ftyp @ 0 of size: 28", "Atom uuid=50524f46-", "Atom mdat @ 176", "Atom moov @",
                                 "Atom elst @", "Atom avcC @", "Atom stss @", "Total tracks: 2",
                                 "Level 4  1440x1080", "MPEG-4 AAC Low Complexity/LC Profile    channels: [2]"})
            EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    } else {
        std::printf("AtomicParsley is not installed (scripts/setup.sh): its check is skipped\n");
    }

    // A card that refuses writes past its first 1.3 MB: the writer's error, its file closed.
    ASSERT_EQ(mp4rec_run("CAMERA_TIME=virtual " + tool + " " + d + "/card.img " + d +
                         "/in.mp4 \\\\MP_ROOT\\\\101ANV01\\\\MAH00002.MP4 --fail-write-after 1331200", &log),
              1) << log;
    EXPECT_NE(log.find("mp4rec: the writer reported an error"), std::string::npos) << log;
    EXPECT_NE(log.find("open files: 0"), std::string::npos) << log;

    EXPECT_EQ(mp4rec_run(tool + " " + d + "/card.img", &out), 2);
    EXPECT_EQ(mp4rec_run(tool + " " + d + "/card.img " + d + "/in.mp4 --fail-write-after x", &out), 2);
    EXPECT_EQ(mp4rec_run(tool + " " + d + "/card.img " + d + "/in.mp4 --mono", &out), 2);
    EXPECT_EQ(mp4rec_run(tool + " " + d + "/none.img " + d + "/in.mp4", &out), 1);
    EXPECT_NE(out.find("no such card image"), std::string::npos) << out;
}

// A recording on virtual time is a function of its input: a movie twice the size of the
// feeder's 16 MiB ring (read over, its reads told to the multiplexer in steps) recorded
// twice onto copies of one fresh card leaves the same card bytes and prints the same lines.
TEST(Mp4rec, TheSameMovieRecordedTwiceLeavesTheSameCardBytes) {
    for (const char* tool : {"ffmpeg", "mkfs.fat", "cmp"})
        if (mp4rec_run(std::string("PATH=$PATH:/usr/sbin:/sbin command -v ") + tool) != 0)
            GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    const std::string& d = mp4test::scratch();
    std::string out;
    ASSERT_EQ(mp4rec_run("ffmpeg -v error -y -f lavfi -i testsrc=size=1440x1080:rate=30000/1001 -f lavfi -i "
                         "sine=sample_rate=48000 -ac 2 -t 4 -vf noise=alls=12:allf=t -pix_fmt yuv420p -c:v libx264 "
                         "-profile:v main -level 4.0 -preset ultrafast -x264-params cabac=1 -g 15 -b:v 16M -maxrate 16M "
                         "-bufsize 8M -c:a aac -b:a 128k " + d + "/same4.mp4 && ffmpeg -v error -y -stream_loop 4 -i " +
                         d + "/same4.mp4 -c copy " + d + "/same.mp4", &out), 0) << out;
    ASSERT_EQ(mp4rec_run("stat -c %s " + d + "/same.mp4", &out), 0) << out;
    ASSERT_GT(std::stoull(out), 32ull << 20) << "larger than two rings";
    ASSERT_EQ(mp4rec_run("rm -f " + d + "/same.img && truncate -s 128M " + d + "/same.img && PATH=$PATH:/usr/sbin:/sbin "
                         "mkfs.fat -F 32 " + d + "/same.img"), 0);
    const std::string tool = camera_test_built(MP4REC_PATH);
    std::string first, second;
    for (std::string* log : {&first, &second}) {
        const std::string card = d + (log == &first ? "/same1.img" : "/same2.img");
        ASSERT_EQ(mp4rec_run("cp " + d + "/same.img " + card), 0);
        ASSERT_EQ(mp4rec_run("CAMERA_TIME=virtual " + tool + " " + card + " " + d + "/same.mp4", log), 0) << *log;
    }
    EXPECT_EQ(second, first);
    EXPECT_EQ(mp4rec_run("cmp " + d + "/same1.img " + d + "/same2.img", &out), 0) << out;
    mp4rec_run("rm -f " + d + "/same4.mp4 " + d + "/same.mp4 " + d + "/same.img " + d + "/same1.img " + d + "/same2.img");
}

// An MPEG-4 Visual movie with 24 kHz sound recorded as the camera's MPEG-4 files are: the
// MPEG-4 minor version, an edit from media time 0, the audio configuration of 24 kHz stereo,
// the source's packets; a source of the other coding is refused.
TEST(Mp4rec, AnMpeg4VisualMovieIsRecordedWithItsOwnProfile) {
    for (const char* tool : {"ffmpeg", "ffprobe", "mcopy", "mkfs.fat", "fsck.fat"})
        if (mp4rec_run(std::string("PATH=$PATH:/usr/sbin:/sbin command -v ") + tool) != 0)
            GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    const std::string& d = mp4test::scratch();
    std::string out;
    ASSERT_EQ(mp4rec_run("ffmpeg -v error -y -f lavfi -i testsrc=size=640x480:rate=30000/1001 -f lavfi -i "
                         "sine=sample_rate=24000 -ac 2 -t 2 -pix_fmt yuv420p -c:v mpeg4 -g 15 -q:v 4 -c:a aac "
                         "-b:a 64k " + d + "/m4.mp4", &out), 0) << out;
    ASSERT_EQ(mp4rec_run("rm -f " + d + "/m4.img && truncate -s 64M " + d + "/m4.img && PATH=$PATH:/usr/sbin:/sbin "
                         "mkfs.fat -F 32 " + d + "/m4.img"), 0);
    const std::string tool = camera_test_built(MP4REC_PATH);
    std::string log;
    ASSERT_EQ(mp4rec_run("CAMERA_TIME=virtual " + tool + " " + d + "/m4.img " + d + "/m4.mp4 --mpeg4", &log), 0) << log;
    ASSERT_EQ(mp4rec_run("mcopy -o -i " + d + "/m4.img ::/MP_ROOT/101ANV01/MAH00001.MP4 " + d + "/m4out.mp4", &out), 0)
        << out;
    ASSERT_EQ(mp4rec_run("ffprobe -v error " + d + "/m4out.mp4", &out), 0);
    EXPECT_EQ(out, "");
    mp4rec_run("ffprobe -v error -show_entries format_tags=major_brand,minor_version,compatible_brands -of "
               "default=nw=1 " + d + "/m4out.mp4",
               &out);
    EXPECT_NE(out.find("major_brand=VXNV"), std::string::npos) << out;
    EXPECT_NE(out.find("minor_version=19595353"), std::string::npos) << out;
    EXPECT_NE(out.find("compatible_brands=VXNVmp42isom"), std::string::npos) << out;
    EXPECT_EQ(packets(d + "/m4out.mp4", "v"), packets(d + "/m4.mp4", "v"));
    EXPECT_EQ(packets(d + "/m4out.mp4", "a"), packets(d + "/m4.mp4", "a"));
    // The edits (the wait for the sound's priming frame of 1,024 samples at 24 kHz, a tick
    // short of its 3,840 ticks; 60 pictures of 3003 ticks from media time 0) and the sound's
    // configuration.
    mp4rec_run("python3 -c \"import struct,sys\nd=open(sys.argv[1],'rb').read();i=d.find(b'elst')\n"
               "print(struct.unpack('>IIIiIIiI',d[i+4:i+36]))\ne=d.rfind(b'esds');j=d.find(bytes([5,2]),e)\n"
               "print(d[j+2:j+4].hex())\ni=d.find(b'stss');n=struct.unpack('>I',d[i+8:i+12])[0]\n"
               "print(struct.unpack('>%dI'%n,d[i+12:i+12+4*n]))\" " + d + "/m4out.mp4", &out);
    EXPECT_EQ(out, "(0, 2, 3839, -1, 65536, 180180, 0, 65536)\n1310\n(1, 16, 31, 46)\n")
        << "edits, audio configuration, sync samples";
    EXPECT_EQ(mp4rec_run("ffmpeg -v error -i " + d + "/m4out.mp4 -f null -", &out), 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(mp4rec_run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n " + d + "/m4.img", &out), 0) << out;

    // The same pictures with one channel of sound: the configuration of 24 kHz mono.
    ASSERT_EQ(mp4rec_run("ffmpeg -v error -y -i " + d + "/m4.mp4 -c:v copy -ac 1 -c:a aac -b:a 32k " + d +
                         "/m4mono.mp4", &out), 0) << out;
    ASSERT_EQ(mp4rec_run("CAMERA_TIME=virtual " + tool + " " + d + "/m4.img " + d +
                         "/m4mono.mp4 \\\\MP_ROOT\\\\101ANV01\\\\MAH00002.MP4 --mpeg4", &log), 0) << log;
    ASSERT_EQ(mp4rec_run("mcopy -o -i " + d + "/m4.img ::/MP_ROOT/101ANV01/MAH00002.MP4 " + d + "/m4monoout.mp4",
                         &out), 0) << out;
    mp4rec_run("python3 -c \"import sys\nd=open(sys.argv[1],'rb').read();e=d.rfind(b'esds');j=d.find(bytes([5,2]),e)\n"
               "print(d[j+2:j+4].hex())\" " + d + "/m4monoout.mp4", &out);
    EXPECT_EQ(out, "1308\n") << "AAC LC, 24 kHz, one channel";
    EXPECT_EQ(packets(d + "/m4monoout.mp4", "a"), packets(d + "/m4mono.mp4", "a"));
    EXPECT_EQ(mp4rec_run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n " + d + "/m4.img", &out), 0) << out;

    EXPECT_EQ(mp4rec_run(tool + " " + d + "/m4.img " + d + "/m4.mp4 --mpeg4 --pal", &out), 2);
    EXPECT_EQ(mp4rec_run("CAMERA_TIME=virtual " + tool + " " + d + "/m4.img " + d + "/m4.mp4", &out), 1);
    EXPECT_NE(out.find("not a movie with AVC video"), std::string::npos) << out;
}

// A movie longer than one file holds (an hour of still pictures: 2,096,352 bytes of sample
// tables are reached after about 59 minutes) is recorded up to the file's size limit and the
// recording ends there as the camera's does, a success: the file is whole, ffprobe reads it
// silently, the card stays clean. (The stream's own limit, 2 GiB less 2 MiB, ends it the same
// way; reaching it costs 2 GiB of card.)
TEST(Mp4rec, ARecordingThatReachesTheFileSizeLimitEndsThereAndSucceeds) {
    for (const char* tool : {"ffmpeg", "ffprobe", "mcopy", "mkfs.fat", "fsck.fat"})
        if (mp4rec_run(std::string("PATH=$PATH:/usr/sbin:/sbin command -v ") + tool) != 0)
            GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    const std::string& d = mp4test::scratch();
    std::string out;
    ASSERT_EQ(mp4rec_run("ffmpeg -v error -y -f lavfi -i color=black:size=1440x1080:rate=30000/1001 -f lavfi -i "
                         "anullsrc=r=48000:cl=stereo -t 10 -pix_fmt yuv420p -c:v libx264 -profile:v main -level 4.0 "
                         "-preset ultrafast -x264-params cabac=1 -g 15 -c:a aac -b:a 32k " + d + "/ten.mp4 && ffmpeg -v error -y "
                         "-stream_loop 380 -i " + d + "/ten.mp4 -c copy -t 3700 " + d + "/hour.mp4", &out), 0) << out;
    ASSERT_EQ(mp4rec_run("rm -f " + d + "/long.img && truncate -s 256M " + d + "/long.img && PATH=$PATH:/usr/sbin:/sbin "
                         "mkfs.fat -F 32 " + d + "/long.img"), 0);
    const std::string tool = camera_test_built(MP4REC_PATH);
    std::string log;
    ASSERT_EQ(mp4rec_run("CAMERA_TIME=virtual " + tool + " " + d + "/long.img " + d + "/hour.mp4", &log), 0) << log;
    EXPECT_NE(log.find("size limit: the file is full; the recording ends there"), std::string::npos) << log;
    EXPECT_NE(log.find("open files: 0"), std::string::npos) << log;
    ASSERT_EQ(mp4rec_run("mcopy -o -i " + d + "/long.img ::/MP_ROOT/101ANV01/MAH00001.MP4 " + d + "/limit.mp4", &out), 0)
        << out;
    ASSERT_EQ(mp4rec_run("ffprobe -v error -show_entries stream=nb_frames -of csv=p=0 " + d + "/limit.mp4", &out), 0);
    unsigned pictures = 0, frames = 0;
    ASSERT_EQ(std::sscanf(out.c_str(), "%u %u", &pictures, &frames), 2) << out;
    // 20 + 12V + 8V/15 + 4A + 6.12A/17 + 3.76A/17 bytes of tables: the unit that passed
    // 2,096,352 is the last one (half a second, well under a kilobyte of tables).
    const double tables = 20.0 + 12.0 * pictures + 8.0 * pictures / 15 + 4.0 * frames + 9.88 * frames / 17;
    EXPECT_GT(tables, 2096352.0);
    EXPECT_LT(tables, 2096352.0 + 1024);
    EXPECT_LT(pictures, 110890u) << "ended before the source's end";
    EXPECT_EQ(mp4rec_run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n " + d + "/long.img", &out), 0) << out;
}

// An input the camera does not record as it is (another size, a level above the one the
// writer labels its size with, a profile other than Main, which alone the camera's reader
// plays) is refused with what it is and what the camera records, and nothing is written; a
// VGA movie is recorded as VGA and labelled so.
TEST(Mp4rec, AnInputTheCameraDoesNotRecordIsRefused) {
    for (const char* tool : {"ffmpeg", "ffprobe", "mcopy", "mdir", "mkfs.fat"})
        if (mp4rec_run(std::string("PATH=$PATH:/usr/sbin:/sbin command -v ") + tool) != 0)
            GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    const std::string& d = mp4test::scratch();
    ASSERT_EQ(mp4rec_run("rm -f " + d + "/refuse.img && truncate -s 64M " + d + "/refuse.img && "
                         "PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 " + d + "/refuse.img"), 0);
    const std::string tool = camera_test_built(MP4REC_PATH);
    const struct {
        const char* size;
        const char* coding;
        const char* told;
    } kInputs[] = {
        {"320x240", "-profile:v main -preset veryfast", "the video is 320x240, Main profile (77)"},
        {"640x480", "-profile:v main -level 4.0 -preset veryfast", "the video is 640x480, Main profile (77) level 4.0"},
        {"1920x1080", "-profile:v main -preset veryfast", "the video is 1920x1080, Main profile (77)"},
        {"1440x1080", "-profile:v high -preset veryfast", "the video is 1440x1080, High profile (100)"},
        {"1440x1080", "-profile:v main -preset ultrafast", "the video is 1440x1080, Baseline profile (66)"},
    };
    for (const auto& input : kInputs) {
        SCOPED_TRACE(input.told);
        std::string out;
        const std::string movie = d + "/refused-" + input.size + ".mp4";
        ASSERT_EQ(mp4rec_run(std::string("ffmpeg -v error -y -f lavfi -i testsrc=size=") + input.size +
                                 ":rate=30000/1001 -f lavfi -i sine=sample_rate=48000 -ac 2 -t 1 -pix_fmt yuv420p "
                                 "-c:v libx264 " + input.coding + " -c:a aac " + movie, &out), 0) << out;
        EXPECT_EQ(mp4rec_run("CAMERA_TIME=virtual " + tool + " " + d + "/refuse.img " + movie, &out), 1);
        EXPECT_NE(out.find(input.told), std::string::npos) << out;
        EXPECT_NE(out.find("the camera records AVC Main profile at 1440x1080 or 1280x720 (level 4.0 at most) or "
                           "640x480 (level 3.0 at most)"),
                  std::string::npos)
            << out;
    }
    std::string listing;
    EXPECT_NE(mp4rec_run("mdir -i " + d + "/refuse.img ::/MP_ROOT", &listing), 0) << "nothing written: " << listing;

    std::string out;
    ASSERT_EQ(mp4rec_run("ffmpeg -v error -y -f lavfi -i testsrc=size=640x480:rate=30000/1001 -f lavfi -i "
                         "sine=sample_rate=48000 -ac 2 -t 1 -pix_fmt yuv420p -c:v libx264 -profile:v main -level 3.0 "
                         "-preset veryfast -c:a aac " + d + "/vga.mp4", &out), 0) << out;
    ASSERT_EQ(mp4rec_run("CAMERA_TIME=virtual " + tool + " " + d + "/refuse.img " + d + "/vga.mp4", &out), 0) << out;
    EXPECT_NE(out.find("recording: AVC Main profile 640x480"), std::string::npos) << out;
    ASSERT_EQ(mp4rec_run("mcopy -o -i " + d + "/refuse.img ::/MP_ROOT/101ANV01/MAH00001.MP4 " + d + "/vga-out.mp4",
                         &out), 0) << out;
    ASSERT_EQ(mp4rec_run("ffprobe -v error -select_streams v -show_entries stream=width,height,profile,level "
                         "-of csv=p=0 " + d + "/vga-out.mp4", &out), 0);
    EXPECT_EQ(out, "Main,640,480,30\n") << "labelled as what it is";
}
