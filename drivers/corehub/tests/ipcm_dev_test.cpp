// /dev/ipcm through the device switch, with the companion at the far end of the mailbox.
#include <sys/mman.h>

#include "drivers/corehub/tests/corehub_fixture.h"
#include "platform/klib/sched.h"

namespace corehub_test {
namespace {

using Ipcm = Machine;

// Each row opens a file of its own, so an earlier connect can't influence the next. Endpoint 4 is
// out of range and gives EINVAL. A pair such as 0->0 or 1->1 is in range but has no route, and
// gives ENETUNREACH.
TEST_F(Ipcm, ConnectRefusesBadEndpointsBadRecordsAndASecondConnect) {
    // A page without access rights: the address is mapped, but a copy to or from it faults, which
    // is how the rows below reach EFAULT with a pointer that isn't null.
    void* guard = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(guard, MAP_FAILED);
    struct Case {
        ipcm_addr addr;
        int error;  // 0: connects
    } cases[] = {
        {{0, 1, 5}, 0}, {{0, 0, 5}, ENETUNREACH}, {{1, 1, 5}, ENETUNREACH}, {{4, 1, 5}, EINVAL},
        {{0, 4, 5}, EINVAL}, {{1, 0, 5}, 0}, {{0, 2, 5}, 0},
    };
    for (const Case& c : cases) {
        int fd = posix::open("/dev/ipcm", O_RDWR);
        ASSERT_GE(fd, 0);
        // A successful call leaves errno alone, so it has to be cleared for the rows that expect
        // 0.
        errno = 0;
        EXPECT_EQ(posix::ioctl(fd, IPCMIOC_CONNECT, const_cast<ipcm_addr*>(&c.addr)), c.error ? -1 : 0)
            << c.addr.local << "->" << c.addr.peer;
        EXPECT_EQ(errno, c.error);
        if (c.error == 0) {
            EXPECT_EQ(posix::ioctl(fd, IPCMIOC_CONNECT, const_cast<ipcm_addr*>(&c.addr)), -1);
            EXPECT_EQ(errno, EISCONN);
        }
        posix::close(fd);
    }

    int fd = posix::open("/dev/ipcm", O_RDWR);
    struct Bad {
        unsigned long request;
        void* argument;
        int error;
    } bad[] = {
        {IPCMIOC_CONNECT, nullptr, EFAULT}, {IPCMIOC_CONNECT, guard, EFAULT}, {IPCMIOC_QUEUED, guard, EFAULT},
        {IPCMIOC_QUEUED, nullptr, EFAULT}, {0x4904, nullptr, EINVAL},        {0xC0104901, guard, EINVAL},
    };
    // The unknown request numbers give EINVAL even with the guard page as argument, so the number
    // is judged before the argument is touched.
    for (const Bad& b : bad) {
        errno = 0;
        EXPECT_EQ(posix::ioctl(fd, b.request, b.argument), -1) << std::hex << b.request;
        EXPECT_EQ(errno, b.error) << std::hex << b.request;
    }
    // No memory for the request: the file stays unconnected and can connect later.
    ipcm_addr addr{0, 1, 5};
    klib::fail_next_allocations(1);
    EXPECT_EQ(posix::ioctl(fd, IPCMIOC_CONNECT, &addr), -1);
    // Connect reports its failed allocation as EFAULT, while the failed open further down reports
    // ENOMEM.
    EXPECT_EQ(errno, EFAULT);
    EXPECT_EQ(posix::ioctl(fd, IPCMIOC_CONNECT, &addr), 0);
    posix::close(fd);
    ::munmap(guard, 4096);

    klib::fail_next_allocations(1);
    EXPECT_EQ(posix::open("/dev/ipcm", O_RDWR), -1);
    EXPECT_EQ(errno, ENOMEM);
}

TEST_F(Ipcm, WritesSendOneMessageOfAtMostTwentyBytes) {
    int unbound = posix::open("/dev/ipcm", O_RDWR);
    char buf[64] = {};
    EXPECT_EQ(posix::write(unbound, buf, 4), -1);
    EXPECT_EQ(errno, ENOTCONN);
    EXPECT_EQ(posix::read(unbound, buf, sizeof buf), -1);
    EXPECT_EQ(errno, ENOTCONN);
    posix::close(unbound);

    int fd = port(5);
    uint8_t data[21];
    // The bytes run from 0xA0 to 0xB4 and all differ, so a shifted or shortened copy shows in the
    // compare. The 21st byte exists only for the write that is one too long.
    for (int i = 0; i < 21; ++i) data[i] = static_cast<uint8_t>(0xA0 + i);
    EXPECT_EQ(posix::write(fd, data, 20), 20);
    EXPECT_EQ(posix::write(fd, data, 21), -1);
    EXPECT_EQ(errno, EMSGSIZE);
    // An empty write is a real message, not a no-op: it arrives below as got[1] with length 0.
    EXPECT_EQ(posix::write(fd, data, 0), 0);
    EXPECT_EQ(posix::write(fd, reinterpret_cast<void*>(0x10), 4), -1);
    EXPECT_EQ(errno, EFAULT);

    // Only the 20-byte and the empty write may reach the far end. The exact size check after
    // settle() also catches a message that a refused write let through.
    ASSERT_TRUE(device_.wait_received(2, 100 * kMs));
    settle();
    auto got = device_.received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].mailbox, 0u);
    EXPECT_EQ(got[0].source, 0u);
    EXPECT_EQ(got[0].id, 5u);
    EXPECT_EQ(got[0].length, 20);
    EXPECT_EQ(0, memcmp(got[0].data, data, 20));
    EXPECT_EQ(got[1].id, 5u);
    EXPECT_EQ(got[1].length, 0);
    posix::close(fd);
}

TEST_F(Ipcm, ReadsReturnWholeMessagesOldestFirstAndKeepOnesThatDoNotFit) {
    int fd = port(7);
    int other = port(7);  // same conversation: its own copy
    int elsewhere = port(8, O_RDWR | O_NONBLOCK);
    device_.send(companion_message(7, {1, 2, 3, 4, 5, 6, 7, 8}));
    device_.send(companion_message(7, std::vector<uint8_t>(12, 0x5A)));
    device_.send(companion_message(77, {9}));  // another id: no match
    // The message with id 77 is acknowledged too, although no open file matches it, so the count
    // to wait for is 3.
    ASSERT_TRUE(device_.wait_acknowledged(3, 100 * kMs));
    settle();

    uint32_t queued = 0;
    EXPECT_EQ(posix::ioctl(fd, IPCMIOC_QUEUED, &queued), 0);
    EXPECT_EQ(queued, 2u);
    char buf[64];
    // The oldest message has 8 bytes and the buffer 4. The read fails instead of truncating, and
    // the message stays at the head of the queue.
    EXPECT_EQ(posix::read(fd, buf, 4), -1);
    EXPECT_EQ(errno, EMSGSIZE);
    EXPECT_EQ(posix::read(fd, reinterpret_cast<void*>(0x10), 64), -1);
    EXPECT_EQ(errno, EFAULT);
    // Neither the short buffer nor the faulting one used up a message, so a caller may retry after
    // either error.
    EXPECT_EQ(posix::ioctl(fd, IPCMIOC_QUEUED, &queued), 0);
    EXPECT_EQ(queued, 2u);
    EXPECT_EQ(posix::read(fd, buf, 64), 8);
    EXPECT_EQ(buf[7], 8);
    EXPECT_EQ(posix::read(fd, buf, 64), 12);
    EXPECT_EQ(buf[11], 0x5A);
    EXPECT_EQ(posix::ioctl(other, IPCMIOC_QUEUED, &queued), 0);
    EXPECT_EQ(queued, 2u);
    // This file was opened with O_NONBLOCK, so an empty queue gives EAGAIN; a blocking read would
    // hang the test here.
    EXPECT_EQ(posix::read(elsewhere, buf, 64), -1);
    EXPECT_EQ(errno, EAGAIN);
    posix::close(fd);
    posix::close(other);
    posix::close(elsewhere);
}

TEST_F(Ipcm, PollAndBlockingReadWakeWhenTheCompanionSends) {
    int fd = port(9);
    pollfd p{fd, POLLIN | POLLOUT, 0};
    // With a zero timeout poll only reports the present state: nothing is queued, so the file is
    // writable but not readable.
    ASSERT_EQ(posix::poll(&p, 1, 0), 1);
    EXPECT_EQ(p.revents, POLLOUT);

    sys::ThreadHandle h;
    // The thread sends at 30 ms and again at 60 ms. The first message has to wake the poll, the
    // second the blocking read.
    ASSERT_EQ(sys::thread_create(&h, {}, [](void* d) -> void* {
        auto* dev = static_cast<sim::pl320::Pl320*>(d);
        sys::sleep_ns(30 * kMs);
        dev->send(companion_message(9, {1, 2}));
        sys::sleep_ns(30 * kMs);
        dev->send(companion_message(9, {3}));
        return nullptr;
    }, &device_), 0);
    int64_t t0 = sys::monotonic_ns();
    // POLLOUT must go, since the file is writable already and poll would return at once.
    p.events = POLLIN;
    ASSERT_EQ(posix::poll(&p, 1, 1000), 1);
    EXPECT_EQ(p.revents, POLLIN);
    // The times are compared exactly, which holds only if the clock moves for the sleeps and for
    // nothing else.
    EXPECT_EQ(sys::monotonic_ns() - t0, 30 * kMs);
    char buf[20];
    EXPECT_EQ(posix::read(fd, buf, sizeof buf), 2);
    EXPECT_EQ(posix::read(fd, buf, sizeof buf), 1);  // blocks until the second arrives
    EXPECT_EQ(buf[0], 3);
    EXPECT_EQ(sys::monotonic_ns() - t0, 60 * kMs);
    sys::thread_join(h);
    posix::close(fd);
}

TEST_F(Ipcm, ClosingFreesQueuedMessagesAndLaterOnesAreNotDelivered) {
    int fd = port(11);
    // Non-blocking, so that a lost message fails the read at the end instead of hanging it.
    int keep = port(12, O_RDWR | O_NONBLOCK);
    device_.send(companion_message(11, {1}));
    device_.send(companion_message(11, {2}));
    ASSERT_TRUE(device_.wait_acknowledged(2, 100 * kMs));
    settle();
    posix::close(fd);  // the sanitizer's leak check sees the queued entries freed
    device_.send(companion_message(11, {3}));
    device_.send(companion_message(12, {4}));
    // The companion gets its acknowledgement for the message to the closed id 11 as well, which
    // makes four in all.
    ASSERT_TRUE(device_.wait_acknowledged(4, 100 * kMs));
    settle();
    char buf[20];
    EXPECT_EQ(posix::read(keep, buf, sizeof buf), 1);
    EXPECT_EQ(buf[0], 4);
    posix::close(keep);
}

TEST_F(Ipcm, AnEchoedMessageComesBackThroughTheWholePath) {
    device_.set_echo(true);
    int fd = port(42);
    // The text is 20 characters, the largest message; the terminating NUL is left out of the
    // write.
    const char text[] = "twenty bytes of data";
    ASSERT_EQ(posix::write(fd, text, 20), 20);
    char buf[32] = {};
    EXPECT_EQ(posix::read(fd, buf, sizeof buf), 20);
    EXPECT_EQ(std::string(buf, 20), std::string(text, 20));
    // Starts at 1 so that the final check proves the ioctl stored a 0.
    uint32_t zero = 1;
    EXPECT_EQ(posix::ioctl(fd, IPCMIOC_FLUSH_ALL, nullptr), 0);
    EXPECT_EQ(posix::ioctl(fd, IPCMIOC_QUEUED, &zero), 0);
    EXPECT_EQ(zero, 0u);
    posix::close(fd);
}

struct Talker {
    int fd;
    uint32_t id;
    std::atomic<int> echoed{0};
};

// Works in lockstep: one message out, its echo back, then the next. It stops at the first failure
// or mismatch, so echoed tells how many rounds went well.
void* talk(void* p) {
    auto* t = static_cast<Talker*>(p);
    for (uint32_t n = 0; n < 40; ++n) {
        uint32_t word[2] = {t->id, n};
        if (posix::write(t->fd, word, sizeof word) != sizeof word) return nullptr;
        pollfd pfd{t->fd, POLLIN, 0};
        // The timeout turns a lost echo into a short count rather than a thread that never ends.
        if (posix::poll(&pfd, 1, 1000) != 1) return nullptr;
        uint32_t back[5] = {};
        // The buffer has room for 20 bytes, so a longer message would show as a wrong size. A
        // result of -1 turns into a huge unsigned value in this comparison and is caught too.
        if (posix::read(t->fd, back, sizeof back) != sizeof word) return nullptr;
        if (back[0] != t->id || back[1] != n) return nullptr;
        t->echoed++;
    }
    return nullptr;
}

TEST_F(Ipcm, SeveralTasksTalkAtOnceAndEachGetsItsOwnEchoesInOrder) {
    device_.set_echo(true);
    Talker talkers[4];
    sys::ThreadHandle threads[4];
    for (uint32_t i = 0; i < 4; ++i) {
        talkers[i].id = 100 + i;
        talkers[i].fd = port(100 + i);
        ASSERT_EQ(sys::thread_create(&threads[i], {}, talk, &talkers[i]), 0);
    }
    for (uint32_t i = 0; i < 4; ++i) {
        sys::thread_join(threads[i]);
        EXPECT_EQ(talkers[i].echoed.load(), 40) << talkers[i].id;
        posix::close(talkers[i].fd);
    }
    // 4 talkers times 40 rounds: the companion saw each message once, with none lost or repeated.
    EXPECT_EQ(device_.received().size(), 160u);
}

}  // namespace
}  // namespace corehub_test
