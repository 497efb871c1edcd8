// mp4rec records an ffmpeg movie onto a card image through the MP4 record graph: ffprobe
// reads the camera file silently with the camera's brands and the source's packets, ffmpeg
// decodes it, fsck.fat finds the volume clean; a card that refuses writes ends the recording
// with the writer's error and its file closed; bad usage and a missing image are refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>

#include "cmake/test_main.h"

namespace {

int mp4rec_run(const std::string& cmd, std::string* out = nullptr) {
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return -1;
    std::array<char, 4096> buf;
    std::string s;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) s.append(buf.data(), n);
    int st = pclose(p);
    if (out) *out = s;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

struct Mp4recScratch {
    std::string dir;
    Mp4recScratch() {
        const char* tmp = getenv("TMPDIR");
        dir = std::string(tmp ? tmp : "/tmp") + "/mp4rec-test-" + std::to_string(getpid());
        mp4rec_run("rm -rf '" + dir + "' && mkdir -p '" + dir + "'");
    }
    ~Mp4recScratch() { mp4rec_run("rm -rf '" + dir + "'"); }
};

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
    Mp4recScratch scratch;
    const std::string& d = scratch.dir;
    std::string out;
    ASSERT_EQ(mp4rec_run("ffmpeg -v error -y -f lavfi -i testsrc=size=1440x1080:rate=30000/1001 -f lavfi -i "
                         "sine=sample_rate=48000 -ac 2 -t 2 -pix_fmt yuv420p -c:v libx264 -profile:v main -level 4.0 "
                         "-preset ultrafast -g 15 -c:a aac -b:a 128k " + d + "/in.mp4", &out), 0) << out;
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
