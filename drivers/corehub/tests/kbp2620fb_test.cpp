// The copy and shift engines' completion device (major 29): completions kept until asked
// for, the shift wait's time-out, the cache maintenance over a user buffer.
#include <sys/mman.h>

#include "drivers/corehub/kbp2620fb.h"
#include "drivers/corehub/tests/corehub_fixture.h"
#include "platform/klib/sched.h"

namespace corehub_test {
namespace kbp2620fb_test {

// The boot stage's node of major 29.
constexpr const char* kNode = "/dev/fb0";

// Folds the -1 and errno pair into one negative error number, so a test can compare result and
// cause in a single check. Results of 0 or more pass through.
int ioc(int fd, unsigned long cmd, void* argument) {
    int rc = posix::ioctl(fd, cmd, argument);
    return rc < 0 ? -errno : rc;
}

class CopyShiftEngine : public Machine {
protected:
    void SetUp() override {
        Machine::SetUp();
        // Opened after the base set-up and closed before the base tear-down, so the descriptor
        // never outlives the machine.
        fd_ = posix::open(kNode, O_RDWR);
        ASSERT_GE(fd_, 0);
    }
    void TearDown() override {
        posix::close(fd_);
        Machine::TearDown();
    }

public:
    // Public because a waiting thread calls it through a CopyShiftEngine pointer, which protected
    // access would not allow from a test class derived from this one.
    int wait_shift(uint32_t channel) { return ioc(fd_, KBP2620FB_IOC_WAIT_SHIFT, &channel); }
    int sync(uint32_t address, uint32_t length, uint32_t direction = 0) {
        kbp2620fb_cache_sync r{address, length, direction};
        return ioc(fd_, KBP2620FB_IOC_CACHE_SYNC, &r);
    }

protected:

    int fd_ = -1;
};

// Gives an empty string when the read fails or returns nothing, so the comparison in the test
// fails with a readable message.
std::string proc_text() {
    int fd = posix::open("/proc/driver/kbp2620fb", O_RDONLY);
    EXPECT_GE(fd, 0);
    char buf[64] = {};
    ssize_t n = posix::read(fd, buf, sizeof buf - 1);
    posix::close(fd);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

TEST_F(CopyShiftEngine, ACopyCompletionBeforeTheWaitIsKept) {
    EXPECT_EQ(proc_text(), "done_cpy 0\n");
    sim::dmac::copy_engine_done();
    settle();
    EXPECT_EQ(proc_text(), "done_cpy 1\n");
    // Taken after the completion, so an unchanged clock shows that the wait found it stored and
    // did not sleep.
    int64_t before = sys::monotonic_ns();
    EXPECT_EQ(ioc(fd_, KBP2620FB_IOC_WAIT_COPY, nullptr), 0);
    EXPECT_EQ(sys::monotonic_ns(), before) << "returned at once";
    EXPECT_EQ(proc_text(), "done_cpy 0\n") << "the wait takes the completion";
}

TEST_F(CopyShiftEngine, AShiftChannelNamedTwiceWakesOnceAndTheNextWaitTimesOut) {
    sim::dmac::shift_engine_done(0x02000200);  // channel 2 in both fields
    settle();
    EXPECT_EQ(wait_shift(2), 0);
    unsigned long before = jiffies;
    // Had the doubled channel been counted twice, this wait would succeed. Instead it runs the
    // full 30 ticks and ends with ENODEV.
    EXPECT_EQ(wait_shift(2), -ENODEV);
    EXPECT_EQ(jiffies - before, 30u);
    // Two channels finished at once: both are woken.
    sim::dmac::shift_engine_done(0x01000000);
    settle();
    // The value holds 1 in its top byte and 0 in bits 8 to 15, so channels 1 and 0 each have one
    // completion to take.
    EXPECT_EQ(wait_shift(0), 0);
    EXPECT_EQ(wait_shift(1), 0);
    EXPECT_FALSE(printk_has("channel number"));
    sim::dmac::shift_engine_done(0xFF00FF00);
    settle();
    EXPECT_TRUE(printk_has("<3>kbp2620fb : channel number (255,255) error\n"));
}

TEST_F(CopyShiftEngine, AShiftCompletionWhileWaitingEndsTheWait) {
    struct Waiter {
        CopyShiftEngine* test;
        // Starts at 1, which is neither success nor a negative error, so an unfinished wait can't
        // pass for either.
        std::atomic<int> result{1};
        int64_t at = 0;
    } w{this};
    sys::ThreadHandle h;
    ASSERT_EQ(sys::thread_create(&h, {}, [](void* p) -> void* {
        auto* w = static_cast<Waiter*>(p);
        w->result = w->test->wait_shift(0x100);  // low byte: channel 0
        w->at = sys::monotonic_ns();
        return nullptr;
    }, &w), 0);
    sys::sleep_ns(100 * kMs);
    // The wait has been open for 100 ms by now, so its time-out of 30 ticks must be longer than
    // that.
    int64_t done = sys::monotonic_ns();
    // The mask leaves 0xFF000000: bits 8 to 15 name channel 0, and the top byte 0xFF names no
    // channel.
    sim::dmac::shift_engine_done(0xFF00FF00 & ~0xFF00u);  // channel 0 first, none second
    sys::thread_join(h);
    EXPECT_EQ(w.result.load(), 0);
    EXPECT_EQ(w.at, done);
}

TEST_F(CopyShiftEngine, BadShiftArgumentsAreRefused) {
    // A null argument is refused as EINVAL with its own message, while the bad address 8 gets as
    // far as the copy and gives EFAULT.
    EXPECT_EQ(ioc(fd_, KBP2620FB_IOC_WAIT_SHIFT, nullptr), -EINVAL);
    EXPECT_TRUE(printk_has("<3>kbp2620fb : ioctl() parameter arg 0x00000000 error\n"));
    EXPECT_EQ(wait_shift(3), -EINVAL);
    EXPECT_EQ(ioc(fd_, KBP2620FB_IOC_WAIT_SHIFT, reinterpret_cast<void*>(8)), -EFAULT);
    EXPECT_TRUE(printk_has("<3>kbp2620fb : copy_from_user() error\n"));
    EXPECT_EQ(ioc(fd_, 0x4403, nullptr), -EINVAL);
}

// Makes the allocation fail on purpose, because the error message then reveals the page count.
// From 0x1FFF, 1 byte stays in page 1, but 2 bytes end at 0x2000 and touch page 2 as well.
TEST_F(CopyShiftEngine, CacheSyncCountsThePagesTheRangeTouches) {
    struct Case {
        uint32_t address, length;
        int pages;
    };
    for (Case c : {Case{0x1FFF, 1, 1}, Case{0x1FFF, 2, 2}, Case{0x1000, 4096, 1}, Case{0x1000, 4097, 2}}) {
        klib::printk_clear();
        klib::fail_next_allocations(1);
        EXPECT_EQ(sync(c.address, c.length), -ENOMEM);
        // Disarms the failure in case the call did not use it up, so it can't hit a later
        // allocation.
        klib::fail_next_allocations(0);
        EXPECT_TRUE(printk_has("<3>kbp2620fb : failed kmalloc(), nr_pages = " + std::to_string(c.pages) + "\n"))
            << c.address << "+" << c.length;
    }
}

TEST_F(CopyShiftEngine, CacheSyncRefusesBadRecordsAndUnmappedMemory) {
    EXPECT_EQ(sync(0x1000, 16, 2), -EINVAL);
    EXPECT_TRUE(printk_has("<3>kbp2620fbinvalid parameter: dir = 2\n"));
    // A length that wraps the address space is refused before anything is allocated.
    klib::printk_clear();
    // 0x1FFF + 0xFFFFFFFF wraps to 0x1FFE in 32 bits, and 0xFFFFF000 + 0x2000 wraps to 0x1000.
    // Both ends lie below their start.
    EXPECT_EQ(sync(0x1FFF, 0xFFFFFFFF), -EINVAL);
    EXPECT_EQ(sync(0xFFFFF000, 0x2000), -EINVAL);
    EXPECT_FALSE(printk_has("kmalloc"));
    EXPECT_EQ(sync(0x1000, 16), -EIO) << "nothing is mapped there";
    EXPECT_TRUE(printk_has("<3>kbp2620fbfailed get_user_pages()"));
    EXPECT_EQ(ioc(fd_, KBP2620FB_IOC_CACHE_SYNC, nullptr), -EFAULT);
}

TEST_F(CopyShiftEngine, CacheSyncOverAMappedBufferSucceedsBothWays) {
    // A user buffer the 32-bit record can name.
    void* want = reinterpret_cast<void*>(0x30000000UL);
    // MAP_FIXED_NOREPLACE fails rather than replace a mapping already there. A kernel that doesn't
    // know the flag may pick another address, hence the comparison and the unmap below.
    void* p = ::mmap(want, 3 * 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (p != want) {
        if (p != MAP_FAILED) ::munmap(p, 3 * 4096);
        GTEST_SKIP() << "no low mapping on this host";
    }
    std::memset(p, 0x5A, 3 * 4096);
    EXPECT_EQ(sync(0x30000FFF, 2, 0), 0);
    // Starts 16 bytes into the first page and runs for two pages' length, so it ends in the third;
    // that is why three pages are mapped.
    EXPECT_EQ(sync(0x30000010, 2 * 4096, 1), 0);
    EXPECT_EQ(static_cast<uint8_t*>(p)[4096], 0x5A) << "the buffer is left as it was";
    EXPECT_EQ(sync(0x30000000, 0, 0), 0);
    ::munmap(p, 3 * 4096);
}

}  // namespace kbp2620fb_test
}  // namespace corehub_test
