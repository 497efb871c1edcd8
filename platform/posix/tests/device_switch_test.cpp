#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>

#include "platform/posix/posix.h"
#include "platform/sys/sys.h"

namespace {

// A device whose file becomes readable when a byte is pushed.
class PipeDevice : public posix::Device {
public:
    class PipeFile : public posix::File {
    public:
        explicit PipeFile(PipeDevice* d) : dev(d) {}
        ssize_t read(void* buffer, size_t length) override {
            sys::KernelLock lock = sys::kernel_lock();
            if (dev->bytes.empty() || length == 0) return -EAGAIN;
            static_cast<char*>(buffer)[0] = dev->bytes.front();
            dev->bytes.pop_front();
            return 1;
        }
        short poll_events() override {
            sys::KernelLock lock = sys::kernel_lock();
            ++looks;
            return dev->bytes.empty() ? 0 : POLLIN;
        }
        PipeDevice* dev;
        int looks = 0;  // poll_events calls (kernel lock)
    };
    int open(int, std::unique_ptr<posix::File>* out) override {
        auto f = std::make_unique<PipeFile>(this);
        last = f.get();
        *out = std::move(f);
        return 0;
    }
    void push(char c) {
        {
            sys::KernelLock lock = sys::kernel_lock();
            bytes.push_back(c);
        }
        last->changed();
    }
    std::deque<char> bytes;
    PipeFile* last = nullptr;
};

class DeviceSwitch : public ::testing::Test {
protected:
    void SetUp() override {
        sys::set_time_mode(sys::TimeMode::Virtual);
        root = std::filesystem::temp_directory_path() / ("posix-test-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        sys::set_root(root.string());
        posix::register_node("/dev/pipe", &device);
    }
    void TearDown() override {
        posix::unregister_node("/dev/pipe");
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root;
    PipeDevice device;
};

TEST_F(DeviceSwitch, UnregisteredNodesDoNotExistAndFilesLandInTheSandbox) {
    EXPECT_EQ(posix::open("/dev/nothing", O_RDWR), -1);
    EXPECT_EQ(errno, ENOENT);
    int fd = posix::open("/boot/dsc/A.BIN", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(posix::write(fd, "abc", 3), 3);
    posix::close(fd);
    EXPECT_EQ(std::filesystem::file_size(root / "boot/dsc/A.BIN"), 3u);
}

TEST_F(DeviceSwitch, PollWakesWhenTheDeviceBecomesReadable) {
    sys::AttachThread attach;
    int fd = posix::open("/dev/pipe", O_RDWR);
    ASSERT_GE(fd, 0);
    pollfd p{fd, POLLIN, 0};
    EXPECT_EQ(posix::poll(&p, 1, 0), 0);
    EXPECT_EQ(posix::poll(&p, 1, 100), 0);  // times out on virtual time

    sys::ThreadHandle h;
    ASSERT_EQ(sys::thread_create(&h, {}, [](void* d) -> void* {
        sys::sleep_ns(50 * 1000000);
        static_cast<PipeDevice*>(d)->push('x');
        return nullptr;
    }, &device), 0);
    int64_t t0 = sys::monotonic_ns();
    EXPECT_EQ(posix::poll(&p, 1, -1), 1);
    EXPECT_EQ(p.revents, POLLIN);
    EXPECT_EQ(sys::monotonic_ns() - t0, 50 * 1000000);
    char c = 0;
    EXPECT_EQ(posix::read(fd, &c, 1), 1);
    EXPECT_EQ(c, 'x');
    sys::thread_join(h);

    // Mixed with a host descriptor, the device's eventfd carries its readiness.
    int pipefd[2];
    ASSERT_EQ(::pipe(pipefd), 0);
    device.push('y');
    pollfd two[2] = {{pipefd[0], POLLIN, 0}, {fd, POLLIN, 0}};
    EXPECT_EQ(posix::poll(two, 2, 1000), 1);
    EXPECT_EQ(two[1].revents, POLLIN);
    ::close(pipefd[0]);
    ::close(pipefd[1]);
    posix::close(fd);
}

// A change wakes the polls of its own file only: a poll of one file does not look at it
// again for every change of another file, and wakes at its own.
TEST_F(DeviceSwitch, AChangeWakesThePollsOfThatFileOnly) {
    sys::AttachThread attach;
    PipeDevice other;
    posix::register_node("/dev/other", &other);
    int fd = posix::open("/dev/pipe", O_RDWR);
    int other_fd = posix::open("/dev/other", O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_GE(other_fd, 0);
    struct Devices {
        PipeDevice* polled;
        PipeDevice* other;
    } devices{&device, &other};
    sys::ThreadHandle h;
    ASSERT_EQ(sys::thread_create(&h, {}, [](void* d) -> void* {
        auto* two = static_cast<Devices*>(d);
        for (int i = 0; i < 20; ++i) {
            sys::sleep_ns(1000000);
            two->other->push('o');
        }
        sys::sleep_ns(1000000);
        two->polled->push('p');
        return nullptr;
    }, &devices), 0);
    int before = 0;
    {
        sys::KernelLock lock = sys::kernel_lock();
        before = device.last->looks;
    }
    pollfd p{fd, POLLIN, 0};
    EXPECT_EQ(posix::poll(&p, 1, -1), 1);
    EXPECT_EQ(p.revents, POLLIN);
    sys::thread_join(h);
    {
        sys::KernelLock lock = sys::kernel_lock();
        // Before the wait, at its own change (the change keeps the file's eventfd in step) and
        // after it; every change of the other file made one more look each.
        EXPECT_EQ(device.last->looks - before, 3);
    }
    pollfd q{other_fd, POLLIN, 0};
    EXPECT_EQ(posix::poll(&q, 1, 0), 1);  // the other file's bytes are there
    posix::close(other_fd);
    posix::close(fd);
    posix::unregister_node("/dev/other");
}

// The device file's eventfd is readable exactly while the file is, through every change:
// readable after a byte came, not after the last was read, readable again at the next.
TEST_F(DeviceSwitch, TheEventfdIsReadableExactlyWhileTheFileIs) {
    int fd = posix::open("/dev/pipe", O_RDWR);
    ASSERT_GE(fd, 0);
    auto host_readable = [fd] {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
    };
    EXPECT_FALSE(host_readable());
    for (int round = 0; round < 3; ++round) {
        device.push('a');
        device.push('b');
        EXPECT_TRUE(host_readable()) << round;
        char c = 0;
        ASSERT_EQ(posix::read(fd, &c, 1), 1);
        device.last->changed();
        EXPECT_TRUE(host_readable()) << round;  // one byte still there
        ASSERT_EQ(posix::read(fd, &c, 1), 1);
        device.last->changed();
        EXPECT_FALSE(host_readable()) << round;
        device.last->changed();  // no change of readiness: still not readable
        EXPECT_FALSE(host_readable()) << round;
    }
    posix::close(fd);
}

// A device descriptor is numbered as the host numbers its own files, the lowest free number,
// and gives it back at its close: the product's logs name descriptors, so a run names the
// same ones whichever files were opened and closed before.
TEST_F(DeviceSwitch, ADescriptorTakesTheLowestFreeNumberAndGivesItBackAtItsClose) {
    const int device_fd = posix::open("/dev/pipe", O_RDWR);
    ASSERT_GE(device_fd, 0);
    ASSERT_EQ(posix::close(device_fd), 0);
    const int host_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(host_fd, device_fd);
    ASSERT_EQ(::close(host_fd), 0);
    const int again = posix::open("/dev/pipe", O_RDWR);
    EXPECT_EQ(again, device_fd);
    posix::close(again);
}

}  // namespace
