// cardimg round trips files through an image and fails with a message and a non-zero
// status on every error.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <filesystem>
#include <string>

#include "cmake/test_main.h"

namespace {

int run(const std::string& cmd, std::string* out = nullptr) {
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

TEST(Cardimg, PutGetListRemoveAndErrors) {
    if (run("command -v mkfs.fat || test -x /usr/sbin/mkfs.fat || test -x /sbin/mkfs.fat") != 0)
        GTEST_SKIP() << "mkfs.fat is not installed (scripts/setup.sh)";
    std::string dir = (std::filesystem::temp_directory_path() / ("cardimg-test-" + std::to_string(getpid()))).string();
    std::string img = dir + "/card.img", c = camera_test_built(CARDIMG_PATH) + " ";
    ASSERT_EQ(run("mkdir -p " + dir + " && truncate -s 40M " + img + " && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 -s 1 " + img), 0);
    {
        std::ofstream f(dir + "/in.bin", std::ios::binary);
        for (int i = 0; i < 100000; ++i) f.put(char(i * 7));
    }
    std::string out;
    EXPECT_EQ(run(c + "mkdir " + img + " '\\DCIM'", &out), 0) << out;
    EXPECT_EQ(run(c + "mkdir " + img + " '\\DCIM\\100TEST'", &out), 0) << out;
    EXPECT_EQ(run(c + "put " + img + " " + dir + "/in.bin '\\DCIM\\100TEST\\A.JPG'", &out), 0) << out;
    EXPECT_EQ(run(c + "ls " + img + " /DCIM/100TEST", &out), 0);
    EXPECT_NE(out.find("100000  A.JPG"), std::string::npos) << out;
    EXPECT_EQ(run(c + "get " + img + " '\\DCIM\\100TEST\\A.JPG' " + dir + "/out.bin", &out), 0) << out;
    EXPECT_EQ(run("cmp " + dir + "/in.bin " + dir + "/out.bin"), 0);
    struct {
        std::string args;
        const char* message;
    } errors[] = {
        {"get " + img + " '\\NONE.JPG' " + dir + "/x", "no such file"},
        {"rm " + img + " '\\DCIM'", "not empty"},
        {"mkdir " + img + " '\\DCIM'", "already exists"},
        {"put " + img + " " + dir + "/missing '\\X.JPG'", "No such file"},
        {"ls " + dir + "/missing.img", "No such file"},
        {"ls " + dir + "/in.bin", "no FAT or exFAT volume"},
        {"frobnicate " + img, "usage"},
    };
    for (const auto& e : errors) {
        EXPECT_NE(run(c + e.args, &out), 0) << e.args;
        EXPECT_NE(out.find(e.message), std::string::npos) << e.args << ": " << out;
    }
    EXPECT_EQ(run(c + "rm " + img + " '\\DCIM\\100TEST\\A.JPG'", &out), 0) << out;
    EXPECT_EQ(run(c + "rm " + img + " '\\DCIM\\100TEST'", &out), 0) << out;
    if (run("test -x /usr/sbin/fsck.fat || test -x /sbin/fsck.fat") == 0) {
        EXPECT_EQ(run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n " + img, &out), 0) << out;
    }
    run("rm -rf " + dir);
}

}  // namespace
