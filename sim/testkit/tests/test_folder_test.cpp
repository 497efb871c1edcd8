// The temporary folder every test program works in: its own, and gone when the program has
// ended, however it ended.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cmake/test_main.h"

#if defined(__SANITIZE_ADDRESS__)
#define TEST_FOLDER_ADDRESS_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEST_FOLDER_ADDRESS_CHECK 1
#endif
#endif

namespace {

namespace fs = std::filesystem;

constexpr const char* kHoldVariable = "CAMERA_TEST_FOLDER_HOLD";
constexpr const char* kFolderLine = "test folder: ";

// The program's folder is a new one of its own; with the hold variable set (by the case
// below, in a program it starts), the case also says where the folder is and waits to be
// killed.
TEST(TestFolder, IsTheProgramsOwn) {
    const char* folder = std::getenv("TMPDIR");
    ASSERT_NE(folder, nullptr);
    fs::path path(folder);
    EXPECT_EQ(path.filename().string().rfind("camera-tests-", 0), 0u) << folder;
    EXPECT_TRUE(fs::is_directory(path));
    if (std::getenv(kHoldVariable) == nullptr) return;
    std::ofstream(path / "left-behind") << "a file the program leaves\n";
    std::printf("%s%s\n", kFolderLine, folder);
    std::fflush(stdout);
    for (;;) ::pause();
}

// A program killed in the middle of a case (as CTest kills one at its time-out) leaves no
// folder behind.
TEST(TestFolder, GoesWhenItsProgramIsKilled) {
    const char* own = std::getenv("TMPDIR");
    ASSERT_NE(own, nullptr);
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        ::setenv(kHoldVariable, "1", 1);
        ::unsetenv("CAMERA_TEST_TMPDIR");  // a program of its own, not a child of this one
        ::unsetenv("CAMERA_TEST_CASE_TIMEOUT");
        // One pass of the one case, whatever run of this program started it.
        for (const char* run : {"GTEST_REPEAT", "GTEST_SHUFFLE", "GTEST_RANDOM_SEED", "GTEST_TOTAL_SHARDS",
                                "GTEST_SHARD_INDEX", "GTEST_FILTER"})
            ::unsetenv(run);
        ::execl("/proc/self/exe", "test_folder_child", "--gtest_filter=TestFolder.IsTheProgramsOwn",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    // GoogleTest's own lines come first (empty ones among them); the output's end ends the
    // search.
    std::string line;
    for (bool ended = false; !ended;) {
        std::string next;
        char c;
        ended = true;
        while (::read(out[0], &c, 1) == 1) {
            if (c == '\n') {
                ended = false;
                break;
            }
            next += c;
        }
        if (next.rfind(kFolderLine, 0) == 0) {
            line = next.substr(std::string(kFolderLine).size());
            break;
        }
    }
    ::close(out[0]);
    fs::path folder(line);
    bool existed = !line.empty() && fs::exists(folder / "left-behind");
    // Told of the folder's removal, whenever the watcher gets to it.
    int notify = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(notify, 0);
    int watch = existed ? ::inotify_add_watch(notify, folder.c_str(), IN_DELETE_SELF) : -1;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(existed) << "the program said its folder is \"" << line << "\"";
    ASSERT_GE(watch, 0);
    EXPECT_EQ(folder.parent_path(), fs::path(own));
    EXPECT_TRUE(WIFSIGNALED(status));
    // The watcher removes it as soon as the pipe ends: on a quiet host in a few milliseconds.
    pollfd ready{notify, POLLIN, 0};
    if (fs::exists(folder)) ::poll(&ready, 1, 20000);
    ::close(notify);
    EXPECT_FALSE(fs::exists(folder)) << folder;
}

// A case's real-time limits as an emulated build lengthens them: by the whole factor the
// build sets, and as they are for anything else (a factor of 0, a negative one, one past
// 50, words), so that a mistyped scale never shortens a limit or makes it endless.
TEST(TestTimeLimits, AreLengthenedByTheFactorAnEmulatedBuildSets) {
    const char* before = std::getenv("CAMERA_TEST_TIME_SCALE");
    const std::string kept = before != nullptr ? before : "";
    struct Row {
        const char* scale;  // nullptr: unset
        int seconds, expected;
    };
    for (const Row& row : {Row{nullptr, 60, 60}, Row{"1", 60, 60}, Row{"4", 60, 240}, Row{"50", 20, 1000},
                           Row{"0", 60, 60}, Row{"-3", 60, 60}, Row{"51", 60, 60}, Row{"slow", 60, 60}}) {
        if (row.scale == nullptr) ::unsetenv("CAMERA_TEST_TIME_SCALE");
        else ::setenv("CAMERA_TEST_TIME_SCALE", row.scale, 1);
        EXPECT_EQ(camera_test_seconds(row.seconds), row.expected) << (row.scale ? row.scale : "unset");
    }
    if (before != nullptr) ::setenv("CAMERA_TEST_TIME_SCALE", kept.c_str(), 1);
    else ::unsetenv("CAMERA_TEST_TIME_SCALE");
}

// A forked child of a case (a death test, forked alone or started again) that the address
// checker ends writes its report to the output its parent captures: the parent reads it and
// shows it, and the capture's file is still there for it to read.
TEST(TestCaptures, AForkedChildsAddressReportReachesItsParent) {
#ifdef TEST_FOLDER_ADDRESS_CHECK
    const std::string kept = GTEST_FLAG_GET(death_test_style);
    for (const char* style : {"fast", "threadsafe"}) {
        GTEST_FLAG_SET(death_test_style, style);
        EXPECT_DEATH(
            {
                volatile char* bytes = new char[8];
                bytes[8] = 1;
                delete[] bytes;
            },
            "heap-buffer-overflow")
            << style;
    }
    GTEST_FLAG_SET(death_test_style, kept);
#else
    GTEST_SKIP() << "a build without the address checker";
#endif
}

}  // namespace
