// Host FIFOs written from inside the simulated machine: the bytes hold virtual time while
// the reader is about to take them, never while the reader is busy elsewhere.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "platform/posix/posix.h"
#include "platform/sys/sys.h"

namespace {

class HostFifo : public ::testing::Test {
protected:
    void SetUp() override {
        sys::set_time_mode(sys::TimeMode::Virtual);
        root_ = std::filesystem::temp_directory_path() / ("fifo-test-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        sys::set_root(root_.string());
        ASSERT_EQ(posix::mkfifo("/tmp/fifo", 0600), 0);
        reader_fd_ = posix::open("/tmp/fifo", O_RDWR | O_NONBLOCK);
        ASSERT_GE(reader_fd_, 0);
        writer_fd_ = ::open(sys::host_path("/tmp/fifo").c_str(), O_WRONLY | O_NONBLOCK);
        ASSERT_GE(writer_fd_, 0);
    }
    void TearDown() override {
        ::close(writer_fd_);
        std::filesystem::remove_all(root_);
    }

    // The reader thread: optionally a sleep first, then poll and read one byte; notes the
    // machine's time at which it had it.
    static void* reader_main(void* self) {
        auto* t = static_cast<HostFifo*>(self);
        if (t->busy_ns_ > 0) sys::sleep_ns(t->busy_ns_);
        t->busy_done_at_ = sys::monotonic_ns();
        pollfd p{t->reader_fd_, POLLIN, 0};
        posix::poll(&p, 1, -1);
        char c = 0;
        if (posix::read(t->reader_fd_, &c, 1) == 1) t->read_at_ = sys::monotonic_ns();
        posix::close(t->reader_fd_);
        return nullptr;
    }
    void start_reader() {
        sys::ThreadAttr attr;
        attr.name = "fifo-reader";
        ASSERT_EQ(sys::thread_create(&reader_, attr, reader_main, this), 0);
    }

    std::filesystem::path root_;
    int reader_fd_ = -1;
    int writer_fd_ = -1;
    int64_t busy_ns_ = 0;
    std::atomic<int64_t> busy_done_at_{-1};
    std::atomic<int64_t> read_at_{-1};
    sys::ThreadHandle reader_ = nullptr;
};

TEST_F(HostFifo, ThePollingReaderTakesTheBytesBeforeTimeMovesOn) {
    sys::AttachThread attach;
    start_reader();
    sys::sleep_ns(1000000);  // the reader is in its poll
    int64_t written_at = sys::monotonic_ns();
    ASSERT_EQ(posix::write_fifo(writer_fd_, "x", 1), 1);
    sys::sleep_ns(1000000000);
    sys::thread_join(reader_);
    EXPECT_EQ(read_at_.load(), written_at) << "the byte was read before the second passed";
}

TEST_F(HostFifo, AReaderBusyElsewhereStillSeesItsOwnWaitsEnd) {
    sys::AttachThread attach;
    busy_ns_ = 100000000;  // 100 ms
    start_reader();
    int64_t written_at = sys::monotonic_ns();
    ASSERT_EQ(posix::write_fifo(writer_fd_, "x", 1), 1);
    sys::thread_join(reader_);
    EXPECT_EQ(busy_done_at_.load(), written_at + busy_ns_);
    EXPECT_EQ(read_at_.load(), busy_done_at_.load());
}

TEST_F(HostFifo, BytesLeftWhenTheReaderClosesHoldNothing) {
    sys::AttachThread attach;
    ASSERT_EQ(posix::write_fifo(writer_fd_, "xy", 2), 2);
    posix::close(reader_fd_);
    int64_t before = sys::monotonic_ns();
    sys::sleep_ns(5000000);
    EXPECT_EQ(sys::monotonic_ns(), before + 5000000);
}

}  // namespace
