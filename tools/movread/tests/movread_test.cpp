// movread reads an 8 MB transport stream that mcopy put on a FAT32 image: the first pass
// gives the file byte for byte, the second comes from the cache without a miss; a file larger
// than the camera's cache area reads the same, once through that area and twice from an area
// of its size; bad usage, a missing image and a missing file are refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>

#include "cmake/test_main.h"

namespace {

int movread_run(const std::string& cmd, std::string* out = nullptr) {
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

std::string movread_slurp(const std::string& path) { return camera_test_read(path); }

struct MovreadScratch {
    std::string dir;
    MovreadScratch() {
        const char* tmp = getenv("TMPDIR");
        dir = std::string(tmp ? tmp : "/tmp") + "/movread-test-" + std::to_string(getpid());
        movread_run("rm -rf '" + dir + "' && mkdir -p '" + dir + "'");
    }
    ~MovreadScratch() { movread_run("rm -rf '" + dir + "'"); }
};

}  // namespace

TEST(Movread, TransportStreamFromMcopyReadTwiceSecondPassFromTheCache) {
    for (const char* tool : {"ffmpeg", "mcopy", "mkfs.fat"})
        if (movread_run(std::string("PATH=$PATH:/usr/sbin:/sbin command -v ") + tool) != 0)
            GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    MovreadScratch scratch;
    const std::string& d = scratch.dir;
    std::string out;
    ASSERT_EQ(movread_run("ffmpeg -loglevel error -y -f lavfi -i testsrc=duration=8:size=320x240:rate=25 -f lavfi -i "
                          "sine=duration=8 -c:v mpeg2video -b:v 8M -minrate 8M -maxrate 8M -bufsize 2M -c:a mp2 -f "
                          "mpegts " + d + "/in.ts", &out), 0) << out;
    std::string stream = movread_slurp(d + "/in.ts");
    ASSERT_GE(stream.size(), 7u << 20) << "about 8 MB";
    ASSERT_EQ(movread_run("truncate -s 64M " + d + "/card.img && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 " + d +
                          "/card.img"), 0);
    ASSERT_EQ(movread_run("MTOOLS_SKIP_CHECK=1 mmd -i " + d + "/card.img ::/MOVIE && MTOOLS_SKIP_CHECK=1 mcopy -i " + d +
                          "/card.img " + d + "/in.ts ::/MOVIE/REC00001.MTS", &out), 0) << out;
    std::string tool = camera_test_built(MOVREAD_PATH);
    ASSERT_EQ(movread_run("CAMERA_TIME=virtual " + tool + " " + d + "/card.img '\\MOVIE\\REC00001.MTS' " + d +
                          "/out.ts 2", &out), 0) << out;
    EXPECT_TRUE(movread_slurp(d + "/out.ts") == stream) << "OUT is the file";
    size_t pieces = (stream.size() + (256u << 10) - 1) / (256u << 10);
    std::string bytes = std::to_string(stream.size());
    EXPECT_NE(out.find("pass 1: " + bytes + " bytes, 0 hits, " + std::to_string(pieces) + " misses\n"),
              std::string::npos) << out;
    EXPECT_NE(out.find("pass 2: " + bytes + " bytes, " + std::to_string(pieces) + " hits, 0 misses\n"),
              std::string::npos) << out;
}

// A file of 48 MiB, more than twice the camera's area of 20 MiB: one pass reads it through
// that area as a ring, so every cell is used again while OUT is still being written, and
// OUT is still the file; two passes take an area of the whole file, and the second is served
// from it.
TEST(Movread, FileLargerThanTheCameraAreaOncePassesThroughAndTwiceComesFromTheCache) {
    for (const char* tool : {"mcopy", "mkfs.fat"})
        if (movread_run(std::string("PATH=$PATH:/usr/sbin:/sbin command -v ") + tool) != 0)
            GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    MovreadScratch scratch;
    const std::string& d = scratch.dir;
    constexpr size_t kBytes = (48u << 20) + 1000;  // a short last piece
    std::string stream(kBytes, '\0');
    for (size_t i = 0; i < kBytes; ++i) stream[i] = static_cast<char>((i >> 18) * 131 + i * 7 + (i >> 9));
    {
        FILE* f = std::fopen((d + "/in.ts").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(stream.data(), 1, stream.size(), f), stream.size());
        ASSERT_EQ(std::fclose(f), 0);
    }
    std::string out;
    ASSERT_EQ(movread_run("truncate -s 128M " + d + "/card.img && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 " + d +
                          "/card.img && MTOOLS_SKIP_CHECK=1 mmd -i " + d + "/card.img ::/MOVIE && MTOOLS_SKIP_CHECK=1 "
                          "mcopy -i " + d + "/card.img " + d + "/in.ts ::/MOVIE/REC00001.MTS", &out), 0) << out;
    movread_run("rm -f '" + d + "/in.ts'");
    const std::string tool = camera_test_built(MOVREAD_PATH);
    const std::string bytes = std::to_string(kBytes);
    const std::string pieces = std::to_string((kBytes + (256u << 10) - 1) / (256u << 10));
    for (int passes : {1, 2}) {
        SCOPED_TRACE(passes);
        ASSERT_EQ(movread_run("CAMERA_TIME=virtual " + tool + " " + d + "/card.img '\\MOVIE\\REC00001.MTS' " + d +
                              "/out.ts " + std::to_string(passes), &out), 0) << out;
        EXPECT_TRUE(movread_slurp(d + "/out.ts") == stream) << "OUT is the file";
        EXPECT_NE(out.find("pass 1: " + bytes + " bytes, 0 hits, " + pieces + " misses\n"), std::string::npos) << out;
        if (passes == 2)
            EXPECT_NE(out.find("pass 2: " + bytes + " bytes, " + pieces + " hits, 0 misses\n"), std::string::npos)
                << out;
        else
            EXPECT_EQ(out.find("pass 2"), std::string::npos) << out;
        movread_run("rm -f '" + d + "/out.ts'");
    }
}

TEST(Movread, BadUsageAndMissingFilesAreRefused) {
    std::string tool = camera_test_built(MOVREAD_PATH);
    MovreadScratch scratch;
    const std::string& d = scratch.dir;
    std::string out;
    EXPECT_EQ(movread_run(tool, &out), 2) << out;
    EXPECT_EQ(movread_run(tool + " a b c 0", &out), 2) << out;
    EXPECT_EQ(movread_run(tool + " " + d + "/none.img X " + d + "/out", &out), 1) << out;
    EXPECT_NE(out.find("no such card image"), std::string::npos) << out;
    if (movread_run("PATH=$PATH:/usr/sbin:/sbin command -v mkfs.fat") != 0) GTEST_SKIP() << "no mkfs.fat";
    ASSERT_EQ(movread_run("truncate -s 64M " + d + "/card.img && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 " + d +
                          "/card.img"), 0);
    EXPECT_EQ(movread_run("CAMERA_TIME=virtual " + tool + " " + d + "/card.img '\\NONE.MTS' " + d + "/out", &out), 1)
        << out;
    EXPECT_NE(out.find("not on the card"), std::string::npos) << out;
}
