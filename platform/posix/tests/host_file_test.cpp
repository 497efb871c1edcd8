// Host files read from inside the simulated machine: reading a regular file (or a folder,
// which refuses at once) is the thread's own work, so virtual time stands still meanwhile and
// no timer of another thread fires.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/posix/posix.h"
#include "platform/sys/sys.h"

namespace {

class HostFile : public ::testing::Test {
protected:
    void SetUp() override {
        sys::set_time_mode(sys::TimeMode::Virtual);
        root_ = std::filesystem::temp_directory_path() / ("host-file-test-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        sys::set_root(root_.string());
        std::ofstream(root_ / "scene.bin", std::ios::binary) << std::string(4096, 's');
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    // A thread that waits on `queue_` until a second has passed and notes when it woke.
    static void* sleeper_main(void* self) {
        auto* t = static_cast<HostFile*>(self);
        sys::KernelLock lock = sys::kernel_lock();
        int64_t deadline = sys::monotonic_ns() + sys::kNsPerSec;
        while (t->queue_.wait(lock, deadline)) {
        }
        t->woke_at_ = sys::monotonic_ns();
        return nullptr;
    }
    // Lets the machine's time creep on until the sleeper waits.
    void until_sleeper_waits() {
        for (;;) {
            {
                sys::KernelLock lock = sys::kernel_lock();
                if (!queue_.empty()) return;
            }
            sys::sleep_ns(0);
        }
    }

    // A read of `path` while a tracked thread sleeps a second: the clock stands still.
    void read_with_a_sleeper(const char* path) {
        sys::AttachThread attach;
        woke_at_ = -1;
        int fd = posix::open(path, O_RDONLY);
        ASSERT_GE(fd, 0);
        sys::ThreadAttr attr;
        attr.name = "sleeper";
        sys::ThreadHandle sleeper = nullptr;
        ASSERT_EQ(sys::thread_create(&sleeper, attr, sleeper_main, this), 0);
        until_sleeper_waits();

        int64_t before = sys::monotonic_ns();
        char buffer[4096];
        const ssize_t expected = std::string(path) == "/" ? -1 : static_cast<ssize_t>(sizeof buffer);  // a folder: EISDIR
        EXPECT_EQ(posix::read(fd, buffer, sizeof buffer), expected);
        EXPECT_EQ(sys::monotonic_ns(), before) << "the read let the clock run";
        EXPECT_EQ(woke_at_.load(), -1) << "the sleeper woke during the read";
        posix::close(fd);

        sys::sleep_ns(2 * sys::kNsPerSec);
        sys::thread_join(sleeper);
        EXPECT_GT(woke_at_.load(), before);
    }

    std::filesystem::path root_;
    sys::WaitQueue queue_;
    std::atomic<int64_t> woke_at_{-1};
};

TEST_F(HostFile, AReadOfARegularFileOrAFolderLetsNoTimerFire) {
    for (const char* path : {"/scene.bin", "/"}) {
        SCOPED_TRACE(path);
        read_with_a_sleeper(path);
    }
}

}  // namespace
