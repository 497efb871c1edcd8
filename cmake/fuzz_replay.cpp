// The replay of a libFuzzer target in the test build: the target's own source, linked with
// this case instead of libFuzzer, runs every file of its corpus folders (the seeds, and the
// inputs that once stopped it, kept there) once, in the order of their paths, so that a
// target that cannot start, or an input that stops it again, fails CI. The folders are in
// CAMERA_FUZZ_REPLAY, separated by ':' (camera_fuzz_target in cmake/camera.cmake sets it
// for the case). Each input is handed over in a heap block of its exact size, as libFuzzer
// hands it, so that a read past its end stops the case under AddressSanitizer; a target
// that aborts ends the program, and CTest reports the case failed with the target's words.
// With CAMERA_FUZZ_REPLAY_HOLD set, the replay stops after the first input, says "replay held"
// on standard output and waits to be ended (the case that kills a target in the middle of
// its run, sim/testkit/tests).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "cmake/test_main.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" [[gnu::weak]] int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

std::vector<std::string> replay_folders() {
    std::vector<std::string> folders;
    const char* list = std::getenv("CAMERA_FUZZ_REPLAY");
    if (list == nullptr) return folders;
    std::string text(list);
    for (size_t at = 0; at <= text.size();) {
        size_t end = text.find(':', at);
        if (end == std::string::npos) end = text.size();
        if (end > at) folders.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return folders;
}

// Every regular file below the folders, by path; a folder that is not there is a fault of
// the build's list, not an empty corpus.
std::vector<std::string> replay_inputs(const std::vector<std::string>& folders) {
    std::vector<std::string> inputs;
    for (const std::string& folder : folders) {
        std::error_code error;
        EXPECT_TRUE(std::filesystem::is_directory(folder, error)) << "no corpus folder " << folder;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            if (it->is_regular_file(error)) inputs.push_back(it->path().string());
        }
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

TEST(FuzzReplay, EveryKeptInputRunsThroughTheTarget) {
    const std::vector<std::string> inputs = replay_inputs(replay_folders());
    ASSERT_FALSE(inputs.empty()) << "CAMERA_FUZZ_REPLAY names no input";
    if (LLVMFuzzerInitialize != nullptr) {
        static char program[] = "fuzz-replay";
        static char* arguments[] = {program, nullptr};
        int count = 1;
        char** vector = arguments;
        LLVMFuzzerInitialize(&count, &vector);
    }
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& path : inputs) {
        const std::vector<uint8_t> bytes = camera_test_read_bytes(path);
        // Named before it runs: a target that aborts leaves the input it stopped on last.
        std::fprintf(stderr, "input %s (%zu bytes)\n", path.c_str(), bytes.size());
        std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
        if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
        EXPECT_EQ(LLVMFuzzerTestOneInput(exact.get(), bytes.size()), 0) << path;
        if (std::getenv("CAMERA_FUZZ_REPLAY_HOLD") != nullptr) {
            std::printf("replay held\n");
            std::fflush(stdout);
            for (;;) ::pause();
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "%zu inputs in %.2f s\n", inputs.size(), seconds);
}

// A target keeps its scratch where it runs fastest, /dev/shm among them, named with its process
// id, and removes it at its end. The test build ends its programs with quick_exit(), which
// runs only what was registered for it: anything of this process still there once every
// other handler has run (this one is registered first, so it runs last) is a target that
// would fill the machine's memory run by run. It is removed, and the case fails.
void check_nothing_left() {
    const std::string mark = "-" + std::to_string(::getpid());
    bool left = false;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator("/dev/shm", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        const size_t at = name.find(mark);
        if (at == std::string::npos) continue;
        const size_t after = at + mark.size();
        if (after < name.size() && name[after] >= '0' && name[after] <= '9') continue;
        std::fprintf(stderr, "the target left %s behind\n", it->path().c_str());
        std::error_code ignored;
        std::filesystem::remove_all(it->path(), ignored);
        left = true;
    }
    if (left) ::_exit(1);
}

[[maybe_unused]] const bool nothing_left_checked = std::at_quick_exit(check_nothing_left) == 0;

}  // namespace
