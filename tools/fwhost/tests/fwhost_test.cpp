// fwhost end to end: a 20 MiB image made from a mkfs.cramfs body and packed by the tool runs
// a whole update on the tool's own machine; the body written is the script's, byte for byte,
// and fsck.cramfs accepts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cmake/test_main.h"

namespace {

std::string tmp() {
    const char* base = std::getenv("TMPDIR");
    return base != nullptr ? base : "/tmp";
}

int run(const std::string& command, std::string* output = nullptr) {
    std::string line = command + " 2>&1";
    FILE* pipe = ::popen(line.c_str(), "r");
    if (pipe == nullptr) return -1;
    char buffer[4096];
    std::string out;
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    int status = ::pclose(pipe);
    if (output != nullptr) *output = out;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Four bytes of each draw (a byte a draw spent seconds on the 20 MiB).
void random_file(const std::string& path, size_t size, uint32_t seed) {
    std::mt19937 gen(seed);
    std::string bytes(size, 0);
    for (size_t i = 0; i < size; i += 4) {
        const uint32_t word = gen();
        std::memcpy(&bytes[i], &word, std::min<size_t>(4, size - i));
    }
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool same_file(const std::string& a, const std::string& b) {
    return std::filesystem::exists(a) && std::filesystem::exists(b) && contents(a) == contents(b);
}

TEST(Fwhost, AWholeUpdateOfA20MiBImage) {
    std::string dir = tmp() + "/fwhost";
    std::filesystem::create_directories(dir + "/body/bodylib");
    std::filesystem::create_directories(dir + "/body/config");
    std::filesystem::remove_all(dir + "/root");
    std::filesystem::copy_file(camera_test_built(FWHOST_TEST_BODY), dir + "/body/bodylib/libupdaterbody.so",
                               std::filesystem::copy_options::overwrite_existing);
    std::ofstream(dir + "/body/config/chassis") << "CHASSIS-A1";
    random_file(dir + "/body/data.bin", 4 << 20, 1);
    ASSERT_EQ(run("mkfs.cramfs '" + dir + "/body' '" + dir + "/body.cramfs'"), 0);
    random_file(dir + "/firmware.bin", 16 << 20, 2);
    std::string tool = camera_test_built(FWHOST_PATH), out;
    ASSERT_EQ(run(tool + " pack '" + dir + "/body.cramfs' '" + dir + "/firmware.bin' '" + dir + "/image.bin' --major 1 --minor 4", &out), 0) << out;
    ASSERT_GE(std::filesystem::file_size(dir + "/image.bin"), 20u << 20);
    int status = run("CAMERA_ROOT='" + dir + "/root' " + tool + " '" + dir + "/image.bin'", &out);
    EXPECT_EQ(status, 0) << out;
    for (const char* step : {"camera: Init", "QueryVersion: installed 1.2", "ChkGuard: 0x0001", "SwitchMode 0",
                             "updater: Init", "WriteFirm: ", "Complete"}) {
        EXPECT_NE(out.find(step), std::string::npos) << step << "\n" << out;
    }
    EXPECT_TRUE(same_file(dir + "/body.cramfs", dir + "/root/var/updater/bodyimg"));
    EXPECT_EQ(run("fsck.cramfs '" + dir + "/root/var/updater/bodyimg'"), 0);
    EXPECT_TRUE(same_file(dir + "/firmware.bin", dir + "/root/var/updater/firmware.bin"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/root/media/nflasha2/updater/complete"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/root/media/nflasha2/updater/mode")) << "the updater's start cleared it";
}

// The small image a reader packs by hand: a body of the test body library alone and 64 KiB of
// firmware, the update run from the folder that holds them on a machine named by a relative
// root, as `scripts/run.sh`'s camera-root and the tools' page have it. The body's mount
// links the mount folder to where the body was read out: a relative link pointed beside the
// mount folder, the body library was not found, and WriteFirm answered the firmware error.
TEST(Fwhost, TheSmallImageOfAHandMadeBodyUpdatesAMachineOfARelativeRoot) {
    const std::string base = tmp() + "/camera-test-fwhost-XXXXXX";
    std::vector<char> pattern(base.begin(), base.end());
    pattern.push_back('\0');
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string dir = pattern.data();
    struct Remove {
        std::string dir;
        ~Remove() { std::filesystem::remove_all(dir); }
    } remove{dir};
    std::filesystem::create_directories(dir + "/body/bodylib");
    std::filesystem::copy_file(camera_test_built(FWHOST_TEST_BODY), dir + "/body/bodylib/libupdaterbody.so");
    ASSERT_EQ(run("mkfs.cramfs '" + dir + "/body' '" + dir + "/body.cramfs' >/dev/null"), 0);
    random_file(dir + "/firmware.bin", 64 << 10, 5);
    const std::string tool = camera_test_built(FWHOST_PATH);
    std::string out;
    ASSERT_EQ(run("cd '" + dir + "' && " + tool + " pack body.cramfs firmware.bin image.bin --major 1 --minor 4", &out), 0)
        << out;
    struct Row {
        const char* root;
        const char* command;
    };
    const Row rows[] = {{"fw-root", "CAMERA_ROOT=fw-root "},
                        {"camera-root", ""},  // the tool's default root, ./camera-root
                        {"sub/fw-root", "CAMERA_ROOT=./sub/fw-root "}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.root);
        const int status = run("cd '" + dir + "' && " + row.command + tool + " image.bin", &out);
        EXPECT_EQ(status, 0) << out;
        EXPECT_NE(out.find("Complete"), std::string::npos) << out;
        EXPECT_EQ(out.find("firmware error"), std::string::npos) << out;
        const std::string root = dir + "/" + row.root;
        EXPECT_TRUE(same_file(dir + "/body.cramfs", root + "/var/updater/bodyimg"));
        EXPECT_TRUE(same_file(dir + "/firmware.bin", root + "/var/updater/firmware.bin"));
        EXPECT_TRUE(std::filesystem::exists(root + "/media/nflasha2/updater/complete"));
        // The mount folder is a folder again, nothing left linked from it.
        EXPECT_FALSE(std::filesystem::is_symlink(root + "/var/updater/bodyfs"));
    }
}

TEST(Fwhost, RefusalsAndUsage) {
    std::string tool = camera_test_built(FWHOST_PATH), out;
    EXPECT_EQ(run(tool + " --help", &out), 0);
    EXPECT_NE(out.find("usage: fwhost IMAGE"), std::string::npos);
    EXPECT_EQ(run(tool), 2);
    std::string junk = tmp() + "/junk.bin";
    std::ofstream(junk) << std::string(999, 'x');
    EXPECT_EQ(run("CAMERA_ROOT='" + tmp() + "/r2' " + tool + " '" + junk + "'", &out), 1);
    EXPECT_NE(out.find("no scrambled firmware stream"), std::string::npos) << out;
    // Whole records that are no firmware: the guard check fails, nothing is switched.
    std::ofstream(junk, std::ios::trunc) << std::string(5000, 'x');
    EXPECT_EQ(run("CAMERA_ROOT='" + tmp() + "/r2' " + tool + " '" + junk + "'", &out), 1);
    EXPECT_FALSE(std::filesystem::exists(tmp() + "/r2/media/nflasha2/updater/mode")) << out;
    EXPECT_EQ(run(tool + " x --port 5000", &out), 1);
}

// Started at umask 000, what the tool makes (a packed image, its machine's root with the
// update host's mark) is its owner's alone.
TEST(Fwhost, AtUmaskZeroNothingItMakesIsOpenToOthers) {
    const std::string dir = tmp() + "/fwhost-umask", tool = camera_test_built(FWHOST_PATH);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    random_file(dir + "/body.bin", 4096, 3);
    random_file(dir + "/firmware.bin", 4096, 4);
    std::string out;
    ASSERT_EQ(run("umask 000; " + tool + " pack '" + dir + "/body.bin' '" + dir + "/firmware.bin' '" + dir + "/image.bin'", &out),
              0)
        << out;
    // A stream of whole records that is no firmware: the machine starts, the guard refuses.
    std::ofstream(dir + "/junk.bin") << std::string(5000, 'x');
    EXPECT_EQ(run("umask 000; CAMERA_ROOT='" + dir + "/root' " + tool + " '" + dir + "/junk.bin'", &out), 1) << out;
    ASSERT_TRUE(std::filesystem::exists(dir + "/root/ramdsk/notreboot")) << out;
    std::vector<std::string> open_to_others;
    const auto others = std::filesystem::perms::group_all | std::filesystem::perms::others_all;
    if ((std::filesystem::status(dir + "/image.bin").permissions() & others) != std::filesystem::perms::none)
        open_to_others.push_back(dir + "/image.bin");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir + "/root")) {
        if ((entry.symlink_status().permissions() & others) != std::filesystem::perms::none)
            open_to_others.push_back(entry.path().string());
    }
    EXPECT_TRUE(open_to_others.empty()) << testing::PrintToString(open_to_others);
    std::filesystem::remove_all(dir);
}

}  // namespace
