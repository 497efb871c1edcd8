// A fuzz target's folder goes when the target ends, however it ends: a run stopped on a
// finding (an abort, a crash signal) or killed leaves nothing in the temporary folder.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "cmake/test_main.h"

namespace {

namespace fs = std::filesystem;

bool empty_folder(const fs::path& folder) {
    std::error_code error;
    return fs::is_directory(folder, error) && fs::is_empty(folder, error);
}

// What the folder holds, for a failure's message.
std::string listing(const fs::path& folder) {
    std::string names;
    std::error_code error;
    for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator(); it.increment(error))
        names += it->path().filename().string() + " ";
    return names;
}

// The backup-information target (its replay program in the test build), which makes a machine
// with a flash in its LLVMFuzzerInitialize, stopped in the middle of its run by each signal.
// It runs as a fuzz build's target runs: no test program's main watches a folder for it, and
// TMPDIR names a folder of the case's that holds nothing else.
TEST(FuzzRoot, GoesWhenItsTargetIsEndedInTheMiddleOfItsRun) {
    const std::string target = camera_test_built("../fs/backupinfo/fuzz/backupinfo_fuzz");
    ASSERT_TRUE(fs::exists(target)) << target;
    const char* own = std::getenv("TMPDIR");
    ASSERT_NE(own, nullptr);
    const fs::path scratch = fs::path(own) / "fuzz-root-case";
    const fs::path corpus = scratch / "corpus", temporary = scratch / "tmp";
    fs::create_directories(corpus);
    std::ofstream(corpus / "empty").close();
    const struct {
        const char* what;
        int signal;
    } rows[] = {{"killed", SIGKILL}, {"aborted", SIGABRT}, {"terminated", SIGTERM}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        fs::create_directories(temporary);
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            ::setenv("TMPDIR", temporary.c_str(), 1);
            ::setenv("CAMERA_FUZZ_REPLAY", corpus.c_str(), 1);
            ::setenv("CAMERA_FUZZ_REPLAY_HOLD", "1", 1);
            ::unsetenv("CAMERA_TEST_CASE_TIMEOUT");
            ::execl(target.c_str(), "backupinfo_fuzz", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        // GoogleTest's lines first, then the replay's word that it holds.
        std::string seen, line;
        char c;
        while (line != "replay held" && ::read(out[0], &c, 1) == 1) {
            if (c != '\n') {
                line += c;
                continue;
            }
            seen += line + "\n";
            if (line != "replay held") line.clear();
        }
        ::close(out[0]);
        const bool held = line == "replay held";
        const bool made = held && !empty_folder(temporary);
        ::kill(child, row.signal);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(held) << seen;
        EXPECT_TRUE(made) << "the target made its folder";
        // The watcher removes it once the target has ended: on a quiet host in milliseconds.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(camera_test_seconds(20));
        while (!empty_folder(temporary) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));  // real time: another process
        EXPECT_TRUE(empty_folder(temporary)) << "left: " << listing(temporary);
        std::error_code ignored;
        fs::remove_all(temporary, ignored);
    }
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
}

}  // namespace
