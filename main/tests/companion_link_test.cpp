// camera_main with its companion processor at the far end of the link: what a scenario
// sees of the start-up over "/dev/ipcm" and of a key pressed on the companion's side.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "main/tests/camera_run.h"

namespace {

using CompanionLink = CameraRun;

TEST_F(CompanionLink, TheIpcmPortsOpenOnTheLoadedDriver) {
    int status = run("wait mark \"tsk_sys_ipcm\" 5\n"
                     "wait 2\n"
                     "end\n");
    EXPECT_EQ(status, 0) << err();
    EXPECT_EQ(err().find("cannot load corehub_drv"), std::string::npos) << err();
    EXPECT_EQ(err().find("/dev/ipcm"), std::string::npos) << err();
}

// Event records of the binary log: {form, id (16 bits), code (32 bits), data}.
struct EventRecord {
    uint16_t id;
    uint32_t code;
    const uint8_t* data;
};
EventRecord event_of(const posix::BlogRecord& r) {
    const uint8_t* b = r.bytes.data();
    return {static_cast<uint16_t>(b[1] | (b[2] << 8)),
            uint32_t{b[3]} | (uint32_t{b[4]} << 8) | (uint32_t{b[5]} << 16) | (uint32_t{b[6]} << 24), b + 7};
}

// IPCM records carry the message id and the command code, high bytes first.
bool has_ipcm_record(const std::vector<posix::BlogRecord>& log, uint32_t code, uint16_t message_id, uint16_t command) {
    for (const posix::BlogRecord& r : log) {
        if (r.bytes.size() < 11) continue;
        EventRecord e = event_of(r);
        if (e.id == 135 && e.code == code && e.data[0] == (message_id >> 8) && e.data[1] == (message_id & 0xFF) &&
            e.data[2] == (command >> 8) && e.data[3] == (command & 0xFF)) {
            return true;
        }
    }
    return false;
}

TEST_F(CompanionLink, ARequestFromTheDebugMenuIsAnsweredOverTheLink) {
    int status = run("wait mark \"drawsrv\" 5\n"
                     "wait 1\n"
                     "testcmd extif T99\n"
                     "wait out \"test099 END\" 5\n"
                     "wait 1\n"
                     "end\n");
    EXPECT_EQ(status, 0) << err();
    std::vector<posix::BlogRecord> log = blog("event");
    EXPECT_TRUE(has_ipcm_record(log, 0x85000001, 0x0810, 0x0004)) << "the lens-version request was not sent";
    EXPECT_TRUE(has_ipcm_record(log, 0x85000002, 0x0810, 0x8002)) << "its answer did not arrive";
}

TEST_F(CompanionLink, AMessageOfNoRouteGivesTheTraceText) {
    int status = run("wait mark \"tsk_sys_ipcm\" 5\n"
                     "wait 1\n"
                     "avsend raw 0x410 0x8077 1 2 3\n"
                     "wait 1\n"
                     "end\n");
    EXPECT_EQ(status, 0) << err();
    EXPECT_NE(err().find("!!! [ExtIF]NULL_id:a8 Msg_id:410 cmdId:8077 !!!\n"), std::string::npos) << err();
    EXPECT_TRUE(has_ipcm_record(blog("event"), 0x85000002, 0x0410, 0x8077));
}

// The start-up sequence's link steps, each completion mark after its request.
TEST_F(CompanionLink, StartUpChecksTrafficAndOpensKeyInput) {
    int status = run("wait mark \"tsk_mode\" 5\n"
                     "wait 5\n"
                     "end\n");
    EXPECT_EQ(status, 0) << err();
    std::string m = marks();
    for (const char* step : {"IPCM Open", "HAIF Open", "BootKey"}) {
        std::string request = std::string(step) + " Req.";
        std::string done = std::string(step == std::string("IPCM Open") ? "-> " : "->  ") + step + " Comp.";
        ASSERT_NE(m.find(request), std::string::npos) << request << "\n" << m;
        ASSERT_NE(m.find(done), std::string::npos) << done << "\n" << m;
        EXPECT_LT(m.find(request), m.find(done)) << m;
    }
}

// Key records of the binary log: {scan index, value} as 16-bit words.
std::vector<std::pair<uint16_t, uint16_t>> keys_of(const std::vector<posix::BlogRecord>& log) {
    std::vector<std::pair<uint16_t, uint16_t>> keys;
    for (const posix::BlogRecord& r : log) {
        if (r.bytes.size() < 4) continue;
        keys.emplace_back(static_cast<uint16_t>(r.bytes[0] | (r.bytes[1] << 8)),
                          static_cast<uint16_t>(r.bytes[2] | (r.bytes[3] << 8)));
    }
    return keys;
}

// A key pressed and released twice on the companion's side, once the start-up has opened
// the key input. The companion posts a fresh map at boot, for the boot-key request and for
// the key-input start; the last two become one when the second comes before the first is
// taken, so the start-up leaves two or three maps. The presses are spaced so that each
// makes a map of its own and is taken before the next; the last wait counts them.
std::string two_presses() {
    return "wait mark \"->  HAIF Open Comp.\" 5\n"
           "avwait taken 2 5\n"
           "wait 1\n" +
           CameraRun::key("S1", "0.5", "0.5") + CameraRun::key("S1", "0.5", "0.5") +
           "avwait taken 6 2\n"
           "end\n";
}

// The maps of the start-up and each of the four changes are taken: flag cleared, then the
// software interrupt (the companion refuses, and says so, an interrupt before the flag is
// clear).
TEST_F(CompanionLink, EveryKeyScanMapIsTakenWithTheHandshake) {
    EXPECT_EQ(run(two_presses()), 0) << err();
    EXPECT_EQ(err().find("companion: system-information block"), std::string::npos) << err();
}

// Each change becomes a key record of the key scan.
TEST_F(CompanionLink, APressedKeyBecomesAKeyScanChangeEveryTime) {
    // The body's key layout (backup item 0x1120400) is the one the companion scans with.
    std::filesystem::create_directories(root_ / "root" / "nv");
    std::ofstream(root_ / "root" / "nv" / "bkup.txt") << "1120400 01\n";
    EXPECT_EQ(run(two_presses()), 0) << err();
    bool first_map = false;
    for (const posix::BlogRecord& r : blog("event")) {
        if (r.bytes.size() >= 7 && event_of(r).id == 133 && event_of(r).code == 0x83100001) first_map = true;
    }
    ASSERT_TRUE(first_map) << "no key-scan map was processed";
    // S1 is entry 1 of the capture keys: scan index 65.
    std::vector<uint16_t> s1;
    for (const auto& [index, value] : keys_of(blog("key"))) {
        if (index == 65) s1.push_back(value);
    }
    ASSERT_GE(s1.size(), 4u);
    EXPECT_EQ(std::vector<uint16_t>(s1.end() - 4, s1.end()), (std::vector<uint16_t>{1, 0, 1, 0}));
}

// Under valgrind the threads run one at a time in valgrind's own order, and the memory the
// application maps through the memory-map device ("/dev/mmap", its configuration areas with
// the system-information block among them) must be there too: the camera boots, takes a
// picture and powers off. The second mapping of the RAM was an alias made with mremap, which
// valgrind refuses, and the device mappings below 4 GiB found no room in valgrind's window:
// no area was mapped and the start never ended. The release build (scripts/run.sh's): the
// test build's sanitizer does not run under valgrind.
TEST_F(CompanionLink, UnderValgrindTheCameraBootsShootsAndPowersOff) {
    const std::string program = camera_test_built("../../release/main/camera_main");
    if (!std::filesystem::exists(program)) GTEST_SKIP() << "no release build (scripts/release_build.sh) at " << program;
    for (const char* tool : {"valgrind", "mkfs.fat", "mdir"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/setup.sh)";
    }
    const std::filesystem::path root = root_ / "root";
    std::filesystem::create_directories(root / "media");
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + (root / "media/card.img").string() + " 65536 >/dev/null 2>&1"), 0);
    std::ofstream(root_ / "scenario.txt") << "insert card vx card.img\nwait mark \"-> App Start Comp.\" 60\n"
                                             << key("S2", "2", "0.5") << "poweroff\n";
    const std::string command = "env -u CAMERA_SEED -u CAMERA_PANEL CAMERA_ROOT=" + root.string() +
                                " CAMERA_TIME=virtual CAMERA_SCENARIO=" + (root_ / "scenario.txt").string() +
                                " timeout 600 valgrind --tool=none -q " + program + " >" + (root_ / "stdout.txt").string() +
                                " 2>" + (root_ / "stderr.txt").string();
    const int status = sh(command);
    ASSERT_TRUE(WIFEXITED(status)) << err();
    EXPECT_EQ(WEXITSTATUS(status), 0) << read_file(root_ / "stderr.txt");
    EXPECT_EQ(read_file(root_ / "stderr.txt").find("new-data flag is still set"), std::string::npos);
    EXPECT_EQ(read_file(root_ / "stdout.txt").find("CNF_SIC not mapped"), std::string::npos);
    ASSERT_EQ(sh("mdir -b -/ -i " + (root / "media/card.img").string() + " ::DCIM >" + (root_ / "listing.txt").string()), 0);
    EXPECT_NE(read_file(root_ / "listing.txt").find("DSC00001.JPG"), std::string::npos) << read_file(root_ / "listing.txt");
}

}  // namespace
