// codecrun through the codec door end to end: decoded pictures hash as ffmpeg's own decode
// of the same streams; index playback gives each chapter's first picture of a card; a recording of 300 pictures is read by ffprobe and ffmpeg without a
// complaint and stays close to its source.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cmake/test_main.h"

namespace codecrun_test {

// Standard output (and standard error unless `quiet_errors`) of a shell command.
int run(const std::string& cmd, std::string* out = nullptr, bool quiet_errors = false) {
    FILE* p = popen((cmd + (quiet_errors ? " 2>/dev/null" : " 2>&1")).c_str(), "r");
    if (!p) return -1;
    std::array<char, 4096> buf;
    std::string s;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) s.append(buf.data(), n);
    int st = pclose(p);
    if (out) *out = s;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// The hash column of framemd5 output, one per picture.
std::vector<std::string> hashes(const std::string& framemd5) {
    std::vector<std::string> out;
    std::istringstream in(framemd5);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        size_t comma = line.rfind(',');
        if (comma != std::string::npos) out.push_back(line.substr(comma + 1));
    }
    return out;
}

struct Scratch {
    std::string dir;
    Scratch() {
        const char* tmp = getenv("TMPDIR");
        dir = std::string(tmp ? tmp : "/tmp") + "/codecrun-test-" + std::to_string(getpid());
        run("rm -rf '" + dir + "' && mkdir -p '" + dir + "'");
    }
    ~Scratch() { run("rm -rf '" + dir + "'"); }
};

bool have_tools() {
    for (const char* tool : {"ffmpeg", "ffprobe"}) {
        if (run(std::string("command -v ") + tool) != 0) return false;
    }
    return true;
}

TEST(Codecrun, DecodedPicturesHashAsFfmpegDecodesThem) {
    if (!have_tools()) GTEST_SKIP() << "ffmpeg is not installed (scripts/setup.sh)";
    struct Case {
        const char* size;
        const char* rate;
        int bframes;
    };
    const Case cases[] = {{"1920x1080", "30000/1001", 0}, {"1920x1080", "30000/1001", 2},
                          {"1440x1080", "25/1", 0},       {"1440x1080", "25/1", 3}};
    Scratch scratch;
    std::string tool = camera_test_built(CODECRUN_PATH);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.size) + " " + c.rate + " b=" + std::to_string(c.bframes));
        std::string in = scratch.dir + "/in.264", yuv = scratch.dir + "/out.yuv", out;
        ASSERT_EQ(run("ffmpeg -v error -y -f lavfi -i testsrc2=size=" + std::string(c.size) + ":rate=" + c.rate +
                      ":duration=0.5 -c:v libx264 -preset ultrafast -bf " + std::to_string(c.bframes) +
                      " -g 12 -pix_fmt yuv420p -f h264 " + in, &out), 0) << out;
        ASSERT_EQ(run(tool + " decode -r " + c.rate + " " + in + " " + yuv, &out, true), 0) << out;
        std::string frames;
        ASSERT_EQ(run("ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames -of csv=p=0 " + in,
                      &frames), 0);
        EXPECT_EQ(out, "frames " + frames.substr(0, frames.find('\n')) + " " + c.size + "\n");
        std::string ours, theirs;
        ASSERT_EQ(run("ffmpeg -v error -f rawvideo -pix_fmt yuv420p -s " + std::string(c.size) + " -i " + yuv +
                      " -f framemd5 -", &ours), 0) << ours;
        ASSERT_EQ(run("ffmpeg -v error -i " + in + " -f framemd5 -", &theirs), 0) << theirs;
        std::vector<std::string> a = hashes(ours), b = hashes(theirs);
        EXPECT_FALSE(a.empty());
        EXPECT_EQ(a, b);
    }
}

// A card image with an AVCHD database: a FAT32 image made by mkfs.fat, recordings put on it
// by `avchd record` (CAMERA_ROOT below the scratch folder).
struct AvchdCard {
    std::string dir, image, avchd;
    explicit AvchdCard(const std::string& scratch)
        : dir(scratch), image(scratch + "/card.img"),
          avchd("CAMERA_ROOT='" + scratch + "/root' CAMERA_TIME=virtual " + camera_test_built(AVCHD_PATH)) {}
    int Make() {
        return run("truncate -s 64M '" + image + "' && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 '" + image +
                   "' >/dev/null");
    }
    // Source `source` as 15 H.264 pictures (a key frame every 6) in source packets (PID
    // 0x1011) at `name`.m2ts, recorded with its key frames as entry points ("PTS SPN IEND",
    // the I picture up to the next picture's packet) and `options` (--title, --pictures WxH).
    int Record(const std::string& name, const std::string& source, const std::string& options, std::string* out) {
        const std::string stream = dir + "/" + name + ".m2ts", ep = dir + "/" + name + ".ep";
        int rc = run("ffmpeg -v error -y -f lavfi -i " + source +
                     ":rate=30000/1001 -frames:v 15 -c:v libx264 -preset ultrafast -g 6 -pix_fmt yuv420p "
                     "-streamid 0:0x1011 -f mpegts -mpegts_m2ts_mode 1 '" + stream + "' && ffprobe -v error "
                     "-select_streams v -show_packets -show_entries packet=pts,pos,flags -of csv=p=0 '" + stream +
                     "' | awk -F, 'NF >= 3 {n++; pts[n] = $1; spn[n] = int($2 / 192); key[n] = ($3 ~ /^K/)} "
                     "END {for (i = 1; i <= n; i++) if (key[i]) print pts[i], spn[i], i < n ? spn[i + 1] - spn[i] : 1}'"
                     " > '" + ep + "'", out);
        if (rc != 0) return rc;
        return run(avchd + " record '" + image + "' VX '" + stream + "' '" + ep + "' " + options, out);
    }
};

bool have_card_tools() {
    return have_tools() && run("PATH=$PATH:/usr/sbin:/sbin command -v mkfs.fat") == 0;
}

// Index playback of a card's chapters: two 1920 x 1080 chapters of title 1 and one 1440 x
// 1080 chapter of title 2: three thumbnails in list order, each the chapter's first picture
// as ffmpeg decodes it; the third's size makes the decoder leave and enter again. The
// database's console lines stay off the tool's standard output.
TEST(Codecrun, IndexPlaybackGivesEachChaptersFirstPictureInListOrder) {
    if (!have_card_tools()) GTEST_SKIP() << "ffmpeg or mkfs.fat is not installed (scripts/setup.sh)";
    Scratch scratch;
    std::string tool = camera_test_built(CODECRUN_PATH);
    AvchdCard card(scratch.dir);
    std::string out;
    ASSERT_EQ(card.Make(), 0);
    ASSERT_EQ(card.Record("c1", "testsrc2=size=1920x1080", "--pictures 1920x1080", &out), 0) << out;
    ASSERT_EQ(card.Record("c2", "mandelbrot=size=1920x1080", "--pictures 1920x1080", &out), 0) << out;
    ASSERT_EQ(card.Record("c3", "testsrc=size=1440x1080", "--title", &out), 0) << out;
    const std::string index = tool + " index " + scratch.dir + " " + card.image + " VX";
    ASSERT_EQ(run(index + " 1.1 1.2 2.1", &out, true), 0) << out;
    EXPECT_EQ(out,
              "thumbnail 1 entry 1 result 0 1920x1080\n"
              "thumbnail 2 entry 2 result 0 1920x1080\n"
              "thumbnail 3 entry 3 result 0 1440x1080\n"
              "index end 0\n"
              "decoder entered 2 left 1\n");
    for (int i = 1; i <= 3; ++i) {
        std::string ours, theirs;
        ASSERT_EQ(run("md5sum < " + scratch.dir + "/thumb" + std::to_string(i) + ".yuv", &ours), 0);
        ASSERT_EQ(run("ffmpeg -v error -i " + scratch.dir + "/c" + std::to_string(i) +
                      ".m2ts -frames:v 1 -f rawvideo -pix_fmt yuv420p - | md5sum", &theirs), 0);
        EXPECT_EQ(ours, theirs) << "thumbnail " << i;
    }
    // No entry, no image, too many entries, no such device, an entry that is no TITLE.CHAPTER.
    EXPECT_EQ(run(index, &out), 2);
    EXPECT_EQ(run(tool + " index " + scratch.dir + " " + scratch.dir + "/missing.img VX 1.1", &out), 1);
    std::string many;
    for (int i = 0; i < 33; ++i) many += " 1.1";
    EXPECT_EQ(run(index + many, &out), 2);
    EXPECT_EQ(run(tool + " index " + scratch.dir + " " + card.image + " SD 1.1", &out), 2);
    for (const char* bad : {"1", "0.1", "1.0", "1.1x"}) EXPECT_EQ(run(index + " " + bad, &out), 2) << bad;
    // A recording of zeros: no picture in its entry point.
    ASSERT_EQ(run("head -c 19200 /dev/zero > " + scratch.dir + "/zero.m2ts && echo '900000 0 1' > " + scratch.dir +
                  "/zero.ep"), 0);
    ASSERT_EQ(run(card.avchd + " record '" + card.image + "' VX '" + scratch.dir + "/zero.m2ts' '" + scratch.dir +
                  "/zero.ep' --title", &out), 0) << out;
    ASSERT_EQ(run(index + " 3.1 2.1", &out, true), 0);
    EXPECT_EQ(out,
              "thumbnail 1 entry 1 result 0x1C00001A 0x0\n"
              "thumbnail 2 entry 2 result 0 1440x1080\n"
              "index end 0\n"
              "decoder entered 2 left 1\n") << "a damaged content is reported; the list goes on";
}

TEST(Codecrun, BadUsageAndAStreamWithoutPicturesAreRefused) {
    Scratch scratch;
    std::string tool = camera_test_built(CODECRUN_PATH);
    std::string out;
    EXPECT_EQ(run(tool, &out), 2);
    EXPECT_EQ(run(tool + " decode -r 30/0 a b", &out), 2);
    EXPECT_EQ(run(tool + " decode " + scratch.dir + "/missing.264 " + scratch.dir + "/o.yuv", &out), 1);
    ASSERT_EQ(run("head -c 5000 /dev/zero > " + scratch.dir + "/zero.264"), 0);
    EXPECT_EQ(run(tool + " decode " + scratch.dir + "/zero.264 " + scratch.dir + "/o.yuv", &out), 1);
    EXPECT_NE(out.find("no access unit"), std::string::npos) << out;
    EXPECT_EQ(run(tool + " encode " + scratch.dir + "/zero.264 a.264 a.aac", &out), 1);
    EXPECT_NE(out.find("not a 4:2:0 y4m file"), std::string::npos) << out;
}

TEST(Codecrun, ARecordingOf300PicturesReadsCleanAndStaysCloseToItsSource) {
    if (!have_tools()) GTEST_SKIP() << "ffmpeg is not installed (scripts/setup.sh)";
    Scratch scratch;
    const std::string& d = scratch.dir;
    std::string tool = camera_test_built(CODECRUN_PATH), out;
    ASSERT_EQ(run("ffmpeg -v error -y -f lavfi -i testsrc2=size=1280x720:rate=30000/1001 -frames:v 300 -pix_fmt yuv420p " +
                  d + "/src.y4m", &out), 0) << out;
    ASSERT_EQ(run(tool + " encode " + d + "/src.y4m " + d + "/out.264 " + d + "/out.aac", &out, true), 0) << out;
    EXPECT_EQ(out, "frames 300 1280x720\n");
    std::string probe;
    ASSERT_EQ(run("ffprobe -v error -count_frames -select_streams v -show_entries stream=codec_name,width,height,nb_read_frames "
                  "-of csv=p=0 " + d + "/out.264", &probe), 0) << probe;
    EXPECT_EQ(probe, "h264,1280,720,300\n");
    std::string errors;
    EXPECT_EQ(run("ffmpeg -v error -i " + d + "/out.264 -f null -", &errors), 0);
    EXPECT_EQ(errors, "");
    std::string psnr;
    ASSERT_EQ(run("ffmpeg -i " + d + "/out.264 -i " + d + "/src.y4m -lavfi psnr -f null - 2>&1 | grep -o 'average:[0-9.]*'",
                  &psnr), 0) << psnr;
    EXPECT_GE(std::atof(psnr.c_str() + 8), 35.0) << psnr;
    std::string audio;
    ASSERT_EQ(run("ffprobe -v error -show_entries stream=codec_name,sample_rate,channels -of csv=p=0 " + d + "/out.aac",
                  &audio), 0) << audio;
    EXPECT_EQ(audio, "aac,48000,2\n");
}

}  // namespace codecrun_test
