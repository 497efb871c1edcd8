// The power-management device /dev/pmd: the agreement on a suspend between its open files,
// the resume, and the image it loads from the internal flash on the way into a suspend.
#include <poll.h>

#include <cstring>

#include "drivers/corehub/tests/corehub_fixture.h"
#include "platform/hw/hw.h"

namespace corehub_test {
namespace {

using PowerManagement = Machine;

// Receives the result of ioctl 3. In these tests state reads 2 while acknowledgements are
// outstanding, 3 once they are complete and 4 after a resume; request returns the target passed to
// ioctl 1.
struct PmdState {
    uint32_t state;
    uint32_t request;
};

bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    // A timeout of 0 makes this a pure check of the present state, so a test can also assert that
    // no event is pending.
    return posix::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

PmdState state_of(int fd) {
    // Starts from values no test expects, so an ioctl that fills nothing in cannot pass for a real
    // state. Calling this also consumes the file's pending event.
    PmdState s{0xFFFFFFFF, 0xFFFFFFFF};
    EXPECT_EQ(posix::ioctl(fd, 3, &s), 0);
    return s;
}

// The whole cycle with one file: ioctl 1 requests a suspend, ioctl 2 acknowledges it and ioctl 3
// reads the state. Being both requester and sole voter, the file gets two separate events, state 2
// and then state 3.
TEST_F(PowerManagement, OneFileAsksAcknowledgesAndAloneLearnsTheSuspendMayGo) {
    int fd = posix::open("/dev/pmd", O_RDWR);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(readable(fd));
    uint32_t target = 1;
    ASSERT_EQ(posix::ioctl(fd, 1, &target), 0);
    ASSERT_TRUE(readable(fd));
    EXPECT_EQ(state_of(fd).state, 2u);
    EXPECT_FALSE(readable(fd)) << "reading the state takes the event";
    ASSERT_EQ(posix::ioctl(fd, 2, nullptr), 0);
    ASSERT_TRUE(readable(fd));
    PmdState s = state_of(fd);
    EXPECT_EQ(s.state, 3u);
    EXPECT_EQ(s.request, 1u);
    posix::close(fd);
}

TEST_F(PowerManagement, EveryFileMustAcknowledgeAndOnlyTheRequesterHearsTheEnd) {
    int a = posix::open("/dev/pmd", O_RDWR);
    int b = posix::open("/dev/pmd", O_RDWR);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    uint32_t target = 3;
    ASSERT_EQ(posix::ioctl(a, 1, &target), 0);
    EXPECT_TRUE(readable(b)) << "every file hears of the request";
    // Both files take the request event here, so anything readable later must come from the
    // completed agreement.
    state_of(a);
    state_of(b);
    ASSERT_EQ(posix::ioctl(a, 2, nullptr), 0);
    EXPECT_EQ(state_of(a).state, 2u) << "the other file has not acknowledged";
    ASSERT_EQ(posix::ioctl(b, 2, nullptr), 0);
    EXPECT_TRUE(readable(a));
    // File b gave the last acknowledgement but did not make the request, so the completion event
    // goes to a alone.
    EXPECT_FALSE(readable(b));
    EXPECT_EQ(state_of(a).state, 3u);
    posix::close(b);
    posix::close(a);
}

// With one open file its acknowledgement completes the set, so the state becomes 3, but there is
// no requester to notify and no event is raised. Command 4 is unknown and fails with EINVAL.
TEST_F(PowerManagement, AnAcknowledgementBeforeAnyRequestWakesNobody) {
    int fd = posix::open("/dev/pmd", O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(posix::ioctl(fd, 2, nullptr), 0);
    EXPECT_FALSE(readable(fd));
    EXPECT_EQ(state_of(fd).state, 3u);
    EXPECT_EQ(posix::ioctl(fd, 4, nullptr), -1);
    EXPECT_EQ(errno, EINVAL);
    posix::close(fd);
}

TEST_F(PowerManagement, TheSuspendLoadsTheFlashImageAndTheResumeAsksForNewAcknowledgements) {
    int a = posix::open("/dev/pmd", O_RDWR);
    int b = posix::open("/dev/pmd", O_RDWR);
    uint32_t target = 1;
    ASSERT_EQ(posix::ioctl(a, 1, &target), 0);
    ASSERT_EQ(posix::ioctl(a, 2, nullptr), 0);
    ASSERT_EQ(posix::ioctl(b, 2, nullptr), 0);
    state_of(a);
    state_of(b);

    const uint32_t bytes = sim::onenand::kResumeImageSectors * 512;
    auto* image = static_cast<uint8_t*>(hw::ram_ptr(sim::onenand::kResumeImagePhys, bytes));
    ASSERT_NE(image, nullptr);
    // Zeroed first, so that the 0xFF bytes checked afterwards must have been written by the
    // suspend and cannot be left over in RAM.
    std::memset(image, 0, bytes);
    ASSERT_EQ(klib::suspend_devices(), 0);
    // The new chip's image sectors are erased: the whole image reads 0xFF.
    for (uint32_t i = 0; i < bytes; ++i) ASSERT_EQ(image[i], 0xFF) << "byte " << i;
    ASSERT_EQ(klib::resume_devices(), 0);

    // The resume is announced to both files, not just to the one that asked for the suspend.
    for (int fd : {a, b}) {
        EXPECT_TRUE(readable(fd));
        EXPECT_EQ(state_of(fd).state, 4u);
    }
    ASSERT_EQ(posix::ioctl(a, 1, &target), 0);
    ASSERT_EQ(posix::ioctl(a, 2, nullptr), 0);
    // The earlier acknowledgement of b no longer counts after the resume; had it survived, a's own
    // would have brought the state to 3.
    EXPECT_EQ(state_of(a).state, 2u) << "the other file must acknowledge again";
    posix::close(b);
    posix::close(a);
}

TEST_F(PowerManagement, AnErasedImageHeaderRefusesTheSuspend) {
    // The boot block erased: its header names an image larger than any memory.
    int fd = posix::open("/dev/nflasha0", O_RDWR);
    ASSERT_GE(fd, 0);
    uint32_t block = 0;
    // Block 0 is the boot block. With its header erased the size field reads as all ones, and the
    // suspend must refuse it with -EINVAL before loading anything.
    ASSERT_EQ(posix::ioctl(fd, 0xC0046D80, &block), 0);
    posix::close(fd);
    EXPECT_EQ(klib::suspend_devices(), -EINVAL);
}

// Builds its machine by hand, because the fixture's would include the flash. The module itself
// loads without it; the lack shows when the suspend tries to open the block device and returns
// -EBUSY.
TEST(PowerManagementFlash, WithoutTheFlashTheSuspendIsRefusedAsBusy) {
    sys::AttachThread attach;
    testkit::fresh_machine("pmd-noflash");
    klib::set_console_loglevel(0);
    klib::printk_clear();
    sim::pl320::Pl320 device;
    // The mailbox hardware must be in place before insmod and stay until after rmmod, since the
    // module needs it to load.
    device.attach();
    ASSERT_EQ(klib::insmod(KLIB_MODULE(corehub_drv)), 0);
    EXPECT_EQ(klib::suspend_devices(), -EBUSY);
    EXPECT_TRUE(printk_has("<6>open block device (bd_claim) failed err="));
    EXPECT_EQ(klib::rmmod("corehub_drv"), 0);
    device.detach();
}

}  // namespace
}  // namespace corehub_test
