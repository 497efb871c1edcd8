// camera_main as a user runs it: a fresh CAMERA_ROOT, a scenario, then what it wrote.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>
#include <thread>

#include "main/tests/camera_run.h"
#include "platform/posix/blog.h"

namespace {

using CameraMain = CameraRun;

TEST_F(CameraMain, BootsAllTasksAndEndsWithTheScenario) {
    int status = wait_for(spawn("# a fresh camera boots\n"
                           "wait mark \"-> App Start.\" 1\n"
                           "wait mark \"tsk_sys_initial\" 1\n"
                           "wait 5\n"
                           "end\n",
                           "virtual"),
                     60);
    EXPECT_EQ(status, 0) << err();
    std::string m = marks();
    EXPECT_NE(m.find(" -> App Start.\n"), std::string::npos);
    EXPECT_LT(m.find("-> App Start."), m.find("tsk_sys_initial"));
    // Tasks start in parallel, so their marks may come in any order after task 0's.
    for (const char* task : {"tsk_sys_rl", "tsk_sys_timer_mgr", "tsk_app", "tsk_mode", "tsk_gps", "drawsrv"}) {
        EXPECT_LT(m.find("tsk_sys_initial"), m.find(task)) << task;
    }
    // The backup store was started and persisted its items.
    EXPECT_TRUE(std::filesystem::exists(root_ / "root/sim/ram.bin"));
    EXPECT_FALSE(posix::blog_read_file((root_ / "root/dev/blog_event").string()).empty());
}

// Whatever umask it is started with, what the camera makes under its root (folders, marks,
// logs, the backup store, flash partitions, the FIFO, the updater's files, the pictures of a
// shot, a snapshot) is its owner's alone.
TEST_F(CameraMain, AtUmaskZeroNothingItMakesIsWritableByOthers) {
    if (!have("mkfs.fat")) GTEST_SKIP() << "mkfs.fat missing";
    std::filesystem::create_directories(root_ / "root/media");
    ASSERT_EQ(sh("mkfs.fat -C -F 32 " + (root_ / "root/media/card.img").string() + " 262144 >/dev/null 2>&1"), 0);
    umask_ = 0;
    int status = run("insert card vx card.img\n"
                     "wait mark \"drawsrv\" 10\n"
                     "wait 2\n"
                     "shoot 1\n"
                     "wait 2\n"
                     "snapshot shot.png\n"
                     "poweroff\n");
    ASSERT_EQ(status, 0) << err();
    std::vector<std::string> open_to_others;
    size_t made = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_ / "root")) {
        ++made;
        const auto perms = entry.symlink_status().permissions();
        if ((perms & (std::filesystem::perms::group_write | std::filesystem::perms::others_write)) != std::filesystem::perms::none)
            open_to_others.push_back(entry.path().string());
    }
    EXPECT_GT(made, 40u) << "the run made its files";
    EXPECT_TRUE(std::filesystem::exists(root_ / "root/media/nflasha2/version"));
    EXPECT_TRUE(open_to_others.empty()) << testing::PrintToString(open_to_others);
}

TEST_F(CameraMain, AWaitThatRunsOutEndsWithStatusThreeNamingItsLine) {
    int status = wait_for(spawn("wait mark \"tsk_app\" 10\nwait mark \"never written\" 2\nend\n", "virtual"), 60);
    EXPECT_EQ(status, 3);
    EXPECT_NE(err().find("scenario: line 2: wait mark \"never written\" timed out"), std::string::npos) << err();
}

TEST_F(CameraMain, SigtermEndsItCleanly) {
    pid_t pid = spawn("", "real");
    // Wait, in real time, for the last task's start mark.
    for (int i = 0; i < 500 && marks().find("drawsrv") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // real time: a camera on real time
    }
    ASSERT_NE(marks().find("drawsrv"), std::string::npos);
    kill(pid, SIGTERM);
    int status = wait_for(pid, 20);
    EXPECT_EQ(status, 0) << err();
    EXPECT_NE(err().find("SIGTERM"), std::string::npos);
}

// Host settings that cannot be used are refused before anything starts, each with its
// reason.
TEST_F(CameraMain, UnusableSettingsAreRefusedWithTheirReason) {
    std::filesystem::create_directories(root_ / "a-folder");
    std::ofstream(root_ / "a-file") << "x";
    struct Case {
        std::vector<std::pair<std::string, std::string>> env;
        int status;
        const char* said;
    } cases[] = {
        {{{"CAMERA_SCENARIO", (root_ / "a-folder").string()}}, 2, "cannot read scenario"},
        {{{"CAMERA_SCENARIO", (root_ / "missing.txt").string()}}, 2, "No such file or directory"},
        {{{"CAMERA_TIME", "bogus"}}, 2, "CAMERA_TIME is \"bogus\"; it takes real or virtual"},
        {{{"CAMERA_TIME", "Virtual"}}, 2, "it takes real or virtual"},
        {{{"CAMERA_TIME", ""}}, 2, "it takes real or virtual"},
        {{{"CAMERA_SEED", "twelve"}}, 2, "CAMERA_SEED is \"twelve\"; it takes a decimal or 0x hexadecimal number, or explore:NUMBER"},
        {{{"CAMERA_SEED", ""}}, 2, "CAMERA_SEED is \"\""},
        {{{"CAMERA_SEED", "explore:"}}, 2, "CAMERA_SEED is \"explore:\""},
        {{{"CAMERA_PANEL", "on"}}, 2, "CAMERA_PANEL is \"on\"; it takes a port (1 to 65535, 0: a free one) or off"},
        {{{"CAMERA_PANEL", "65536"}}, 2, "CAMERA_PANEL is \"65536\""},
        {{{"CAMERA_PANEL", "-1"}}, 2, "CAMERA_PANEL is \"-1\""},
        // A person's panel on a machine's time.
        {{{"CAMERA_PANEL", "0"}}, 2, "CAMERA_PANEL needs CAMERA_TIME=real"},
        {{{"CAMERA_ROOT", (root_ / "a-file" / "root").string()}}, 1, "Not a directory"},
    };
    for (const Case& c : cases) {
        env_ = c.env;
        int status = wait_for(spawn(""), 20);
        EXPECT_EQ(status, c.status) << c.env[0].first << "=" << c.env[0].second;
        EXPECT_NE(err().find(c.said), std::string::npos) << err();
        EXPECT_EQ(err().find("terminate"), std::string::npos) << err();
    }
    EXPECT_NE(err().find("cannot use CAMERA_ROOT"), std::string::npos) << err();
    env_ = {{"CAMERA_SCENARIO", (root_ / "a-folder").string()}};
    wait_for(spawn(""), 20);
    EXPECT_NE(err().find("Is a directory"), std::string::npos) << err();
    // The panel's port taken by another program: refused before the machine is made.
    int taken = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(taken, 1), 0);
    ASSERT_EQ(::getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string port = std::to_string(ntohs(address.sin_port));
    env_ = {{"CAMERA_TIME", "real"}, {"CAMERA_PANEL", port}};
    EXPECT_EQ(wait_for(spawn(""), 20), 2);
    ::close(taken);
    EXPECT_NE(err().find("camera_main: front panel: cannot listen on 127.0.0.1:" + port + ": Address already in use"),
              std::string::npos)
        << err();
    EXPECT_FALSE(std::filesystem::exists(root_ / "root/sim/ram.bin")) << "nothing was made";
    EXPECT_FALSE(std::filesystem::exists(root_ / "root/sim/panel.url"));
}

// The whole scenario is read before its first line runs: a bad line far down ends the
// run before the camera has started.
TEST_F(CameraMain, ABadLineEndsTheRunBeforeTheFirstLineRuns) {
    int status = run("wait mark \"tsk_app\" 10\n"
                     "testcmd cmnsrv thread\n"
                     "wait 1\n"
                     "press no-such-key\n");
    EXPECT_EQ(status, 2);
    EXPECT_NE(err().find("scenario: line 4: press: unknown key no-such-key"), std::string::npos) << err();
    EXPECT_EQ(marks().find("tsk_app"), std::string::npos) << "nothing ran";
}

// One root, one camera: a second one on the same root refuses to start and names the first.
TEST_F(CameraMain, ASecondCameraOnTheSameRootRefusesToStart) {
    pid_t first = spawn("", "real");
    for (int i = 0; i < 500 && marks().find("drawsrv") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // real time: a camera on real time
    }
    ASSERT_NE(marks().find("drawsrv"), std::string::npos);
    std::filesystem::path first_err = root_ / "first-stderr.txt";
    std::filesystem::rename(root_ / "stderr.txt", first_err);
    int second = wait_for(spawn("wait 1\nend\n"), 20);
    EXPECT_EQ(second, 1);
    EXPECT_NE(err().find("another camera (process " + std::to_string(first) + ") runs on CAMERA_ROOT"),
              std::string::npos)
        << err();
    kill(first, SIGTERM);
    EXPECT_EQ(wait_for(first, 20), 0);
    // Once the first has ended, the root is free again.
    EXPECT_EQ(wait_for(spawn("wait 1\nend\n"), 60), 0) << err();
}

// A case that ends before it waits for its camera (a failed assertion) does not leave it
// running: the camera ends with the case.
TEST_F(CameraMain, ACameraTheCaseLeftRunningEndsWithTheCase) {
    pid_t pid = spawn("", "real");
    ASSERT_GT(pid, 0);
    for (int i = 0; i < 500 && marks().find("drawsrv") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // real time: a camera on real time
    }
    ASSERT_NE(marks().find("drawsrv"), std::string::npos);
    end_spawned();
    EXPECT_EQ(kill(pid, 0), -1) << "reaped, so no such process is left";
    EXPECT_EQ(errno, ESRCH);
}

}  // namespace
