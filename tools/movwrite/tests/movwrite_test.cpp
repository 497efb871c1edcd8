// movwrite records an ffmpeg transport stream onto a card image, a new file every 22,000
// packets: the files hold the stream byte for byte, ffprobe reads the first, fsck.fat finds
// the volume clean; bad usage and a missing image are refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>

#include "cmake/test_main.h"

namespace {

// Runs a shell command with standard error merged into the captured output. The result is the exit
// status, or -1 when the shell cannot be started or ends by a signal, so a crash never looks like
// an ordinary exit code. `out` is replaced, not appended to, so one string can serve several runs.
int movwrite_run(const std::string& cmd, std::string* out = nullptr) {
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return -1;
    std::array<char, 4096> buf;
    std::string s;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) s.append(buf.data(), n);
    // The output is read to its end first: closing the pipe earlier could cut off a command that
    // is still writing.
    int st = pclose(p);
    if (out) *out = s;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

std::string slurp(const std::string& path) { return camera_test_read(path); }

// Scratch directory named after the process id, emptied on entry and removed on exit, also when an
// ASSERT returns early. Two alive at once in one process would share the same directory.
struct MovwriteScratch {
    std::string dir;
    MovwriteScratch() {
        const char* tmp = getenv("TMPDIR");
        dir = std::string(tmp ? tmp : "/tmp") + "/movwrite-test-" + std::to_string(getpid());
        movwrite_run("rm -rf '" + dir + "' && mkdir -p '" + dir + "'");
    }
    ~MovwriteScratch() { movwrite_run("rm -rf '" + dir + "'"); }
};

}  // namespace

TEST(Movwrite, TransportStreamDividedEvery22000Packets) {
    for (const char* tool : {"ffmpeg", "ffprobe", "mcopy", "mkfs.fat", "fsck.fat"})
        if (movwrite_run(std::string("PATH=$PATH:/usr/sbin:/sbin command -v ") + tool) != 0)
            GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    MovwriteScratch scratch;
    const std::string& d = scratch.dir;
    std::string out;
    // At a constant 8 Mbit/s, 20 seconds give about 20 MB of video, so files of 4,136,000 bytes
    // come to about five, above the three required below.
    ASSERT_EQ(movwrite_run("ffmpeg -loglevel error -y -f lavfi -i testsrc=duration=20:size=320x240:rate=25 -f lavfi -i "
                           "sine=duration=20 -c:v mpeg2video -b:v 8M -minrate 8M -maxrate 8M -bufsize 2M -c:a mp2 -f "
                           "mpegts " + d + "/in.ts", &out), 0) << out;
    ASSERT_EQ(movwrite_run("truncate -s 128M " + d + "/card.img && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 " + d +
                           "/card.img"), 0);
    std::string tool = camera_test_built(MOVWRITE_PATH);
    ASSERT_EQ(movwrite_run("CAMERA_TIME=virtual " + tool + " " + d + "/card.img " + d + "/in.ts 1048576 " +
                           std::to_string(22000 * 188), &out), 0) << out;
    std::string stream = slurp(d + "/in.ts");
    // Rounds up, so a partial last file counts but an exact multiple adds none: 10,000,000 bytes
    // give 14,135,999 / 4,136,000 = 3 files.
    size_t files = (stream.size() + 22000 * 188 - 1) / (22000 * 188);
    ASSERT_GE(files, 3u) << "the stream spans several files";
    std::string expected_lines;
    std::string all;
    for (size_t i = 1; i <= files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "REC%05zu.MTS", i);
        // The last content is expected as type 1, each one before it as type 2.
        expected_lines += "content " + std::to_string(i) + ": type " + (i == files ? "1" : "2") + " \\MOVIE\\" + name + "\n";
        ASSERT_EQ(movwrite_run("MTOOLS_SKIP_CHECK=1 mcopy -n -i " + d + "/card.img ::/MOVIE/" + name + " " + d + "/" + name),
                  0) << name;
        std::string part = slurp(d + "/" + name);
        // The last file may be shorter; the comparison of the whole concatenation covers its
        // length.
        if (i < files) {
            EXPECT_EQ(part.size(), 22000u * 188) << name;
        }
        all += part;
    }
    EXPECT_NE(out.find(expected_lines), std::string::npos) << out;
    // EXPECT_TRUE keeps a mismatch from printing megabytes of binary data, as EXPECT_EQ would.
    EXPECT_TRUE(all == stream) << "the files' concatenation is the stream";
    ASSERT_EQ(movwrite_run("ffprobe -v error -show_entries stream=codec_name -of csv=p=0 " + d + "/REC00001.MTS", &out), 0)
        << out;
    EXPECT_NE(out.find("mpeg2video"), std::string::npos) << out;
    EXPECT_EQ(movwrite_run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n " + d + "/card.img", &out), 0) << out;
}

TEST(Movwrite, UsageAndRefusals) {
    std::string tool = camera_test_built(MOVWRITE_PATH), out;
    EXPECT_EQ(movwrite_run(tool + " --help", &out), 0);
    EXPECT_NE(out.find("usage: movwrite IMAGE STREAM"), std::string::npos);
    EXPECT_EQ(movwrite_run(tool + " only-one", &out), 2);
    // Neither a nor b needs to exist, since the numbers are checked before a file is looked at.
    EXPECT_EQ(movwrite_run(tool + " a b 0", &out), 2) << "a zero unit size";
    EXPECT_EQ(movwrite_run(tool + " /nonexistent/card.img /dev/null", &out), 1);
    EXPECT_NE(out.find("no such card image"), std::string::npos) << out;
}
