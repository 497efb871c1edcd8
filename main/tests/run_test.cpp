// camera_main as a user runs it: a fresh CAMERA_ROOT, a scenario, then what it wrote.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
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

}  // namespace
