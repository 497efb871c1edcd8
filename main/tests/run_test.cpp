// camera_main as a user runs it: a fresh CAMERA_ROOT, a scenario, then what it wrote.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/posix/blog.h"

namespace {

struct RunResult {
    int status = -1;
    std::string err;
};

class CameraMain : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("camera-run-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                 std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    pid_t spawn(const std::string& scenario, const std::string& time_mode) {
        std::string script = (root_ / "scenario.txt").string();
        if (!scenario.empty()) std::ofstream(script) << scenario;
        std::string err = (root_ / "stderr.txt").string();
        pid_t pid = fork();
        if (pid == 0) {
            setenv("CAMERA_ROOT", (root_ / "root").c_str(), 1);
            setenv("CAMERA_TIME", time_mode.c_str(), 1);
            if (!scenario.empty()) setenv("CAMERA_SCENARIO", script.c_str(), 1);
            else unsetenv("CAMERA_SCENARIO");
            FILE* e = freopen(err.c_str(), "w", stderr);
            FILE* o = freopen((root_ / "stdout.txt").c_str(), "w", stdout);
            (void)e;
            (void)o;
            execl(CAMERA_MAIN_PATH, "camera_main", static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid;
    }

    RunResult wait_for(pid_t pid, int seconds) {
        RunResult r;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "camera_main did not end";
                return r;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::ifstream in(root_ / "stderr.txt");
        std::stringstream ss;
        ss << in.rdbuf();
        r.err = ss.str();
        return r;
    }

    std::string marks() {
        std::ifstream in(root_ / "root/proc/sched_clock");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    std::filesystem::path root_;
};

TEST_F(CameraMain, BootsAllTasksAndEndsWithTheScenario) {
    RunResult r = wait_for(spawn("# a fresh camera boots\n"
                           "wait mark \"-> App Start.\" 1\n"
                           "wait mark \"tsk_sys_initial\" 1\n"
                           "wait 5\n"
                           "end\n",
                           "virtual"),
                     60);
    EXPECT_EQ(r.status, 0) << r.err;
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
    RunResult r = wait_for(spawn("wait mark \"tsk_app\" 10\nwait mark \"never written\" 2\nend\n", "virtual"), 60);
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("scenario: line 2: wait mark \"never written\" timed out"), std::string::npos) << r.err;
}

TEST_F(CameraMain, SigtermEndsItCleanly) {
    pid_t pid = spawn("", "real");
    // Wait, in real time, for the last task's start mark.
    for (int i = 0; i < 500 && marks().find("drawsrv") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(marks().find("drawsrv"), std::string::npos);
    kill(pid, SIGTERM);
    RunResult r = wait_for(pid, 20);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("SIGTERM"), std::string::npos);
}

}  // namespace
