// The PL320 mailbox driver: the acknowledge cycle, suspend and resume, and what the
// companion gets wrong.
#include "drivers/corehub/pl320_regs.h"
#include "drivers/corehub/tests/corehub_fixture.h"
#include "platform/klib/sched.h"

namespace corehub_test {
namespace {

using Mailbox = Machine;

// Reads a mailbox register by physical address, past the driver, so the tests see the hardware
// state itself. Each mailbox has its own bank PL320_MBOX_STRIDE bytes after the previous one.
uint32_t reg(uint32_t mbox, uint32_t offset) { return hw::phys_rd32(PL320_PHYS + mbox * PL320_MBOX_STRIDE + offset); }

TEST_F(Mailbox, TheNextMessageEntersTheMailboxOnlyAfterTheAcknowledge) {
    EXPECT_EQ(device_.enable_register(0), 1u);
    EXPECT_EQ(device_.enable_register(1), 1u);
    // With automatic acknowledgement off, the first message keeps mailbox 0 occupied until the
    // test calls acknowledge(0).
    device_.set_auto_acknowledge(false);
    int fd = port(3);
    ASSERT_EQ(posix::write(fd, "one", 3), 3);
    // The second write also returns 3 at once: the driver queues the message instead of making the
    // writer wait for the mailbox.
    ASSERT_EQ(posix::write(fd, "two", 3), 3);
    ASSERT_TRUE(device_.wait_received(1, 50 * kMs));
    // Gives a wrongly sent second message time to arrive; without the pause the count of 1 would
    // prove nothing.
    settle();
    EXPECT_EQ(device_.received().size(), 1u);
    EXPECT_EQ(reg(0, PL320_SOURCE), 1u);  // ours until acknowledged
    // The data register carries the physical address of the message block, not the text, hence the
    // comparison with the start of the pool.
    uint32_t first_block = reg(0, PL320_DR0);
    EXPECT_GE(first_block, uint32_t(IPCM_POOL_PHYS));

    ASSERT_TRUE(device_.acknowledge(0));
    ASSERT_TRUE(device_.wait_received(2, 50 * kMs));
    auto got = device_.received();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(got[1].data), 3), "two");
    ASSERT_TRUE(device_.acknowledge(0));
    settle();
    EXPECT_EQ(reg(0, PL320_SOURCE), 0u);  // free again
    // With the mailbox free there is nothing left to acknowledge, so the companion's call reports
    // false.
    EXPECT_FALSE(device_.acknowledge(0));
    posix::close(fd);
}

// Shared between the test and the thread that suspends, hence the atomics. The result starts at 1,
// which differs from both outcomes tested, 0 and -ERESTARTSYS, so reading 1 means the suspend has
// not returned.
struct Suspender {
    std::atomic<int> result{1};
    std::atomic<task_struct*> task{nullptr};
};

void* suspend_main(void* p) {
    auto* s = static_cast<Suspender*>(p);
    // Stored before the suspend blocks, so that the test can send a signal to this task while it
    // waits.
    s->task = get_current();
    s->result = klib::suspend_devices();
    return nullptr;
}

TEST_F(Mailbox, SuspendWaitsForTheAcknowledgeAndDiscardsWhatComesMeanwhile) {
    device_.set_auto_acknowledge(false);
    // Non-blocking, so that the later read of an empty queue fails with EAGAIN instead of hanging
    // the test.
    int fd = port(4, O_RDWR | O_NONBLOCK);
    ASSERT_EQ(posix::write(fd, "a", 1), 1);
    ASSERT_TRUE(device_.wait_received(1, 50 * kMs));

    Suspender s;
    sys::ThreadHandle h;
    ASSERT_EQ(sys::thread_create(&h, {}, suspend_main, &s), 0);
    // Lets the new thread get as far as its wait for the acknowledge of "a", which still occupies
    // the mailbox.
    sys::sleep_ns(10 * kMs);
    EXPECT_EQ(s.result.load(), 1);  // still waiting for the acknowledge

    // While it waits: an incoming message is acknowledged and dropped, an outgoing one dropped.
    device_.send(companion_message(4, {1}));
    ASSERT_TRUE(device_.wait_acknowledged(1, 50 * kMs));
    // The write still reports one byte as accepted although the message will be discarded; the
    // loss shows just in the log and in the received count below.
    ASSERT_EQ(posix::write(fd, "b", 1), 1);
    settle();
    EXPECT_TRUE(printk_has("<4>pl320 suspended - discard incoming msg (id=4)."));
    char buf[20];
    EXPECT_EQ(posix::read(fd, buf, sizeof buf), -1);
    EXPECT_EQ(errno, EAGAIN);

    ASSERT_TRUE(device_.acknowledge(0));
    sys::thread_join(h);
    EXPECT_EQ(s.result.load(), 0);
    EXPECT_TRUE(printk_has("<4>pl320 suspended - discard outgoing msg (id=4)."));
    // Still the single message "a": "b" was thrown away and is not sent late once the mailbox is
    // free.
    EXPECT_EQ(device_.received().size(), 1u);

    ASSERT_EQ(klib::resume_devices(), 0);
    device_.set_auto_acknowledge(true);
    ASSERT_EQ(posix::write(fd, "c", 1), 1);
    ASSERT_TRUE(device_.wait_received(2, 50 * kMs));
    device_.send(companion_message(4, {2}));
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(posix::poll(&p, 1, 100), 1);
    EXPECT_EQ(posix::read(fd, buf, sizeof buf), 1);
    // The value 2 shows that the message {1} sent during the suspend was dropped, not kept for
    // delivery after the resume.
    EXPECT_EQ(buf[0], 2);
    posix::close(fd);
}

// An interrupted suspend has to undo its own state: the wait ends with -ERESTARTSYS, and the
// driver must then carry messages as before without any resume call.
TEST_F(Mailbox, ASignalDuringSuspendLeavesTheDriverRunning) {
    device_.set_auto_acknowledge(false);
    int fd = port(6);
    ASSERT_EQ(posix::write(fd, "a", 1), 1);
    ASSERT_TRUE(device_.wait_received(1, 50 * kMs));
    Suspender s;
    sys::ThreadHandle h;
    ASSERT_EQ(sys::thread_create(&h, {}, suspend_main, &s), 0);
    sys::sleep_ns(10 * kMs);
    // The pause above gives the thread time to store its task pointer and start waiting; a signal
    // needs both.
    klib::send_signal(s.task.load());
    sys::thread_join(h);
    EXPECT_EQ(s.result.load(), -ERESTARTSYS);

    ASSERT_EQ(posix::write(fd, "b", 1), 1);
    // "a" still holds the mailbox after the failed suspend, so "b" follows when this acknowledge
    // frees it.
    ASSERT_TRUE(device_.acknowledge(0));
    ASSERT_TRUE(device_.wait_received(2, 50 * kMs));
    ASSERT_TRUE(device_.acknowledge(0));
    EXPECT_FALSE(printk_has("discard outgoing"));
    posix::close(fd);
}

TEST_F(Mailbox, AnInvalidSendStatusIsReportedWithItsMailbox) {
    struct Case {
        uint32_t mbox, value;
        const char* line;
    } cases[] = {{2, 0, "<3>Invalid IPCM2SEND value (0x00000000).\n"}, {5, 3, "<3>Invalid IPCM5SEND value (0x00000003).\n"}};
    // Two mailboxes and two values check that the log line is built from both: mailbox 5 with
    // status 3 must give IPCM5SEND and 0x00000003.
    for (const Case& c : cases) {
        device_.force_send_status(c.mbox, c.value);
        settle();
        EXPECT_TRUE(printk_has(c.line)) << c.line;
        hw::phys_wr32(PL320_PHYS + c.mbox * PL320_MBOX_STRIDE + PL320_SOURCE, 0);  // clears the mailbox
    }
}

// Each bad message must still be acknowledged, or its mailbox would stay occupied and block the
// companion. The cases cover an excessive length, an address in the pool of outgoing blocks, a
// block that starts 16 bytes before the window's end and so runs past it, and a low address.
TEST_F(Mailbox, MalformedIncomingMessagesAreAcknowledgedAndDropped) {
    int fd = port(9, O_RDWR | O_NONBLOCK);
    ipcm_payload block{};
    block.id = 9;
    block.length = 25;
    struct Case {
        uint32_t phys;
        const ipcm_payload* block;
        const char* line;
    } cases[] = {
        {IPCM_RX_WINDOW_PHYS + 0x100, &block, "incoming msg too long (id=9, size=25)"},
        {IPCM_POOL_PHYS, nullptr, "incoming msg outside the window (addr=fff02000)"},
        {IPCM_RX_WINDOW_PHYS + IPCM_RX_WINDOW_SIZE - 16, nullptr, "outside the window"},
        {0x10, nullptr, "outside the window (addr=10)"},
    };
    size_t acked = device_.acknowledged();
    for (const Case& c : cases) {
        // The arguments are the mailbox, the source mask, the destination mask and the block
        // address: here mailbox 1, from endpoint 1 to endpoint 0.
        device_.send_raw(1, 1u << 1, 1u << 0, c.phys, c.block);
        // The expected total rises by one per case from the count taken before the loop, so a
        // missing acknowledge is pinned to its case.
        ASSERT_TRUE(device_.wait_acknowledged(++acked, 50 * kMs)) << c.line;
        settle();
        EXPECT_TRUE(printk_has(c.line)) << c.line;
    }
    char buf[32];
    EXPECT_EQ(posix::read(fd, buf, sizeof buf), -1);
    EXPECT_EQ(errno, EAGAIN);
    device_.send(companion_message(9, {7}));  // the link still works
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(posix::poll(&p, 1, 100), 1);
    EXPECT_EQ(posix::read(fd, buf, sizeof buf), 1);
    posix::close(fd);
}

TEST_F(Mailbox, AMailboxOwnedByTheOtherSideDropsTheOutgoingMessage) {
    // The companion holds mailbox 0 for a message to endpoint 2 (which it also plays, and
    // does not acknowledge yet): this processor is never interrupted for it.
    device_.set_auto_acknowledge(false);
    device_.send_raw(0, 1u << 1, 1u << 2, IPCM_RX_WINDOW_PHYS, nullptr);
    // This is the companion's own message, received in its role as endpoint 2, so the count is 1
    // before the driver has sent anything.
    ASSERT_TRUE(device_.wait_received(1, 50 * kMs));
    int fd = port(13);
    ASSERT_EQ(posix::write(fd, "x", 1), 1);
    settle();
    EXPECT_TRUE(printk_has("<3>pl320 error - mbox is locked (src=2)\n"));
    // The count has not moved: "x" was dropped, not queued for a retry. That is why "y" is the
    // second entry further down.
    EXPECT_EQ(device_.received().size(), 1u);

    device_.set_auto_acknowledge(true);
    ASSERT_TRUE(device_.acknowledge(0));  // its own message: the companion frees the mailbox
    settle();
    ASSERT_EQ(posix::write(fd, "y", 1), 1);  // the queue went on
    ASSERT_TRUE(device_.wait_received(2, 50 * kMs));
    EXPECT_EQ(device_.received()[1].data[0], 'y');
    posix::close(fd);
}

// Works without the fixture because that would attach the mailbox hardware. The shared memory
// alone is mapped, so the load must fail at the PL320 and leave no device or proc node behind.
TEST(MailboxLoad, WithoutThePl320TheModuleDoesNotLoad) {
    sys::set_time_mode(sys::TimeMode::Virtual);
    sim::pl320::SharedMemory memory;
    hw::map_registers(sim::pl320::SharedMemory::kPhys, sim::pl320::SharedMemory::kSize, &memory);
    klib::printk_clear();
    EXPECT_EQ(klib::insmod(KLIB_MODULE(corehub_drv)), -ENOMEM);  // no register window to identify it
    EXPECT_TRUE(printk_has("<3>pl320: failed to register device\n"));
    EXPECT_FALSE(posix::has_node("/dev/ipcm"));
    EXPECT_FALSE(posix::has_node("/proc/driver/pl320"));
    // The mapping points at a local object, so it has to go before the function returns.
    hw::unmap_registers(sim::pl320::SharedMemory::kPhys);
}

}  // namespace
}  // namespace corehub_test
