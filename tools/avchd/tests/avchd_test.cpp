// The avchd tool end to end: a card from mkfs.fat, console lines on standard input, the
// answers on standard output, and the card read back with mtools and fsck.fat.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "cmake/test_main.h"

namespace {

int avchd_run(const std::string& cmd, std::string* out = nullptr) {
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

struct AvchdScratch {
    std::string dir;
    AvchdScratch() {
        const char* tmp = getenv("TMPDIR");
        dir = std::string(tmp ? tmp : "/tmp") + "/avchd-test-" + std::to_string(getpid());
        avchd_run("rm -rf '" + dir + "' && mkdir -p '" + dir + "/root'");
    }
    ~AvchdScratch() { avchd_run("rm -rf '" + dir + "'"); }
};

bool avchd_has_tools() {
    return avchd_run("PATH=$PATH:/usr/sbin:/sbin command -v mkfs.fat && command -v mdir && "
                     "PATH=$PATH:/usr/sbin:/sbin command -v fsck.fat") == 0;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(AvchdTool, TheConsoleDrivesTheDatabaseOfTheCard) {
    if (!avchd_has_tools()) GTEST_SKIP() << "mkfs.fat, mtools or fsck.fat missing (scripts/setup.sh)";
    AvchdScratch s;
    std::string image = s.dir + "/card.img";
    ASSERT_EQ(avchd_run("truncate -s 64M '" + image + "' && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 '" + image + "'"), 0);
    {
        std::ofstream lines(s.dir + "/lines");
        lines << "HDAVC\nHDAVC ?\nHDAVC ???\nhdavc file find\nHDAVC DEBUG ENDBUILD 5 MAYBE\n"
                 "HDAVC FILE MKDIR \\AVCHD\nHDAVC FILE CHDIR \\AVCHD\nHDAVC FILE OPEN 00001.MTS CR DISC\n"
                 "HDAVC FILE CLOSE\nHDAVC FILE FIND\n";
    }
    std::string tool = "CAMERA_ROOT='" + s.dir + "/root' CAMERA_TIME=virtual " + camera_test_built(AVCHD_PATH);
    std::string out;
    ASSERT_EQ(avchd_run(tool + " mon '" + image + "' VX < '" + s.dir + "/lines'", &out), 0) << out;
    EXPECT_TRUE(has(out, ": Few argument(s).")) << out;
    EXPECT_TRUE(has(out, "LS\tINFO\tLOG")) << out;
    EXPECT_TRUE(has(out, "DEBUG\tLDEBUG\tSHOW\tFILE\tVER\tCONFIG")) << out;
    EXPECT_TRUE(has(out, "???")) << out;
    EXPECT_TRUE(has(out, "[HDAVC]0001 : NO MORE ENTRY...")) << "an empty card: " << out;
    EXPECT_TRUE(has(out, "\r\n[HDAVC]INVALID ARG\r\n")) << out;
    EXPECT_TRUE(has(out, "[HDAVC]0001 : [0]00001.MTS\r\n[HDAVC]0002 : NO MORE ENTRY...")) << out;
    std::string listing;
    std::ofstream(s.dir + "/rc") << "drive x: file=\"" << image << "\"\nmtools_skip_check=1\n";
    avchd_run("MTOOLSRC='" + s.dir + "/rc' mdir -/ -b x:/", &listing);
    EXPECT_TRUE(has(listing, "X:/AVCHD/00001.MTS")) << listing;
    EXPECT_EQ(avchd_run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n '" + image + "'"), 0);

    EXPECT_EQ(avchd_run(tool + " mon '" + image + "' BD < /dev/null"), 2) << "no such device";
    EXPECT_EQ(avchd_run(tool + " mon '" + s.dir + "/none.img' VX < /dev/null"), 2) << "no image";
    EXPECT_EQ(avchd_run(tool + " --help", &out), 0);
    EXPECT_TRUE(has(out, "usage: avchd mon IMAGE DEVICE"));
}
