// The service channel from a PC service tool: camera_main's `usb plug service PORT` bridges
// it to a TCP port, and the Python tool in tools/ reads memory and files through it.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "main/tests/camera_run.h"

namespace {

using ServiceTool = CameraRun;

std::string bytes_of(const std::filesystem::path& path, size_t offset, size_t n) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::string bytes(n, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(n));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

TEST_F(ServiceTool, ReadsMemoryAndFilesThroughTheBridgedChannel) {
    if (!have("python3")) GTEST_SKIP() << "python3 is not installed";
    const int port = camera_test_free_port();
    const std::string scenario = "wait mark \"drawsrv\" 60\nusb plug service " + std::to_string(port) + "\nwait 60\n";
    pid_t pid = spawn(scenario, "real");
    const std::string tool = "python3 " + camera_test_built(CAMERA_VARSELTOOL_PATH) + " --port " + std::to_string(port) + " ";
    const std::string dump = (root_ / "dump.bin").string();
    // The camera boots first: the tool tries again until the bridge answers.
    int rc = 1;
    for (int i = 0; i < 300 && rc != 0; ++i) {
        rc = sh(tool + "memdump 0x10000000 256 " + dump + " 2>/dev/null");
        if (rc != 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));  // real time: another process
    }
    ASSERT_EQ(rc, 0) << err();
    const std::string got = read_file(dump);
    ASSERT_EQ(got.size(), 256u);
    EXPECT_EQ(got, bytes_of(root_ / "root/sim/ram.bin", 0, 256));
    // A file of the camera, an address outside the RAM, an unknown function.
    EXPECT_EQ(sh(tool + "fileread /nv/bkup.txt " + (root_ / "bkup.txt").string() + " 2>/dev/null"), 0);
    EXPECT_NE(read_file(root_ / "bkup.txt").find("00115000"), std::string::npos);
    EXPECT_NE(sh(tool + "memdump 0x08000000 16 2>/dev/null"), 0);
    EXPECT_EQ(sh(tool + "raw 0x0020 2>" + (root_ / "raw.txt").string()), 0);
    EXPECT_NE(read_file(root_ / "raw.txt").find("status 0x80"), std::string::npos);
    ::kill(pid, SIGTERM);
    EXPECT_EQ(wait_for(pid, 60), 0);
}

}  // namespace
