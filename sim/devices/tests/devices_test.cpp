/*
 * Exercises the simulated devices from both sides: as a program would, through physical registers
 * and posix calls on the nodes, and as the companion would, through the sim functions. The fixture
 * starts each of its tests on a fresh machine, so counts and histories begin at zero and exact
 * values can be compared. The default reset is tested apart from the fixture because it ends the
 * process.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>

#include <cerrno>
#include <cstring>

#include "platform/hw/hw.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/devices/devices.h"
#include "sim/testkit/testkit.h"

namespace {

class Devices : public ::testing::Test {
protected:
    void SetUp() override { testkit::fresh_machine("devices"); }
    sys::AttachThread attach_;
};

TEST_F(Devices, SoftwareInterruptsAreEventsForEveryListener) {
    // Declared before the listeners that capture them by reference; the second listener stays
    // registered until the reinstall further down.
    std::vector<uint32_t> a, b;
    int32_t id_a = sim::soft_int_listen([&](uint32_t v) { a.push_back(v); });
    sim::soft_int_listen([&](uint32_t v) { b.push_back(v); });
    hw::phys_wr32(SYS_INTC_PHYS + SYS_INTC_SOFTINT, 0x200F8);
    // The release-lock window reaches the same register.
    volatile void* window = hw::register_window(SYS_RL_INTC_PHYS, SYS_RL_INTC_SIZE);
    ASSERT_NE(window, nullptr);
    hw::wr32(static_cast<volatile uint8_t*>(window) + SYS_RL_INTC_SOFTINT, 0x200F7);
    // From here only the second listener is left, so 0x200F9 must show up in b and not in a.
    sim::soft_int_unlisten(id_a);
    hw::phys_wr32(SYS_INTC_PHYS + SYS_INTC_SOFTINT, 0x200F9);
    hw::phys_wr32(SYS_INTC_PHYS + 0x100, 5);  // another word: stored, no event
    EXPECT_EQ(a, (std::vector<uint32_t>{0x200F8, 0x200F7}));
    EXPECT_EQ(b, (std::vector<uint32_t>{0x200F8, 0x200F7, 0x200F9}));
    // The second listener heard every interrupt so far, so its list doubles as the expected
    // history; the write to the other word must not appear in it.
    EXPECT_EQ(sim::soft_int_history(), b);
    EXPECT_EQ(hw::phys_rd32(SYS_INTC_PHYS + 0x100), 5u);
    // A fresh machine forgets listeners and history.
    sim::devices_install();
    hw::phys_wr32(SYS_INTC_PHYS + SYS_INTC_SOFTINT, 1);
    // Still three values: the write of 1 reached no listener, yet it is the first entry of the new
    // history.
    EXPECT_EQ(b.size(), 3u);
    EXPECT_EQ(sim::soft_int_history(), std::vector<uint32_t>{1});
}

TEST_F(Devices, TheResetRegisterRunsTheHookAndOtherWordsDoNot) {
    std::vector<uint32_t> resets;
    // Must be in place before the register is written, or the default action would end the test
    // program.
    sim::set_reset_hook([&](uint32_t v) { resets.push_back(v); });
    hw::phys_wr32(SYS_RESET_PHYS + 0x2C, 0);
    hw::phys_wr32(SYS_RESET_PHYS + SYS_RESET_REG, 0);
    EXPECT_EQ(resets, std::vector<uint32_t>{0});
}

// EXPECT_EXIT runs the statement in a child process, so the machine is made in there. It checks
// the exit status and also looks for "reset register" in what the child printed on standard error.
TEST(DevicesReset, TheDefaultResetEndsTheProcessWithStatus4) {
    EXPECT_EXIT(
        {
            testkit::fresh_machine("devices-reset");
            hw::phys_wr32(SYS_RESET_PHYS + SYS_RESET_REG, 0);
        },
        ::testing::ExitedWithCode(sim::kResetExitStatus), "reset register");
}

TEST_F(Devices, GpioRegistersKeepTheOutputLatch) {
    hw::phys_wr32(SYS_GPIO_PHYS + SYS_GPIO_SET, 0x11);
    hw::phys_wr32(SYS_GPIO_PHYS + SYS_GPIO_CLEAR, 0x01);
    // 0x11 with bit 0 cleared leaves 0x10.
    EXPECT_EQ(sim::gpio_outputs(), 0x10u);
    sim::gpio_set_inputs(0x80);
    EXPECT_EQ(hw::phys_rd32(SYS_GPIO_PHYS + SYS_GPIO_IN), 0x80u);
    sim::gpio_set_input_word(0x300, 0x0F, 0xFFFFFFFF);
    // The first call fills the four masked bits only, although all levels are 1; this one takes
    // bit 0 away again, 0x0F to 0x0E.
    sim::gpio_set_input_word(0x300, 0x01, 0);
    EXPECT_EQ(hw::phys_rd32(SYS_GPIO_PHYS + 0x300), 0x0Eu);
    // Setting another input word must leave the input register as it was.
    EXPECT_EQ(hw::phys_rd32(SYS_GPIO_PHYS + SYS_GPIO_IN), 0x80u);
}

TEST_F(Devices, SystemErrorDeviceQueuesCodesUntilAcknowledged) {
    int fd = posix::open("/dev/serr", O_RDONLY);
    ASSERT_GE(fd, 0);
    SysSerrRecord arm{0, 77};
    EXPECT_EQ(posix::ioctl(fd, SYS_SERR_IOC_ARM, &arm), 0);
    EXPECT_EQ(sim::serr_arm_count(), 1u);
    EXPECT_EQ(sim::serr_armed_value(), 77u);

    pollfd p{fd, POLLIN, 0};
    // With a timeout of 0, poll only looks: arming the device must not make it readable.
    EXPECT_EQ(posix::poll(&p, 1, 0), 0);
    // A code raised while a reader waits wakes it.
    sys::ThreadHandle raiser;
    ASSERT_EQ(sys::thread_create(&raiser, {}, [](void*) -> void* {
        sys::sleep_ns(50 * 1000 * 1000);
        sim::serr_raise(243);
        sim::serr_raise(42, 9);
        return nullptr;
    }, nullptr), 0);
    EXPECT_EQ(posix::poll(&p, 1, 1000), 1);
    // The poll may return after the first code alone, so the join is what guarantees that the
    // second one is queued before the records are read.
    sys::thread_join(raiser);
    SysSerrRecord got{};
    ASSERT_EQ(posix::ioctl(fd, SYS_SERR_IOC_GET, &got), 0);
    EXPECT_EQ(got.code, 243u);
    // Without this the next GET would return 243 again. The null argument is accepted because ACK
    // does not use it.
    EXPECT_EQ(posix::ioctl(fd, SYS_SERR_IOC_ACK, nullptr), 0);
    ASSERT_EQ(posix::ioctl(fd, SYS_SERR_IOC_GET, &got), 0);
    EXPECT_EQ(got.code, 42u);
    EXPECT_EQ(got.value, 9u);
    EXPECT_EQ(posix::ioctl(fd, SYS_SERR_IOC_ACK, nullptr), 0);
    EXPECT_EQ(posix::poll(&p, 1, 0), 0);
    // The queue is empty now, so even a valid buffer gets an error instead of a record.
    EXPECT_EQ(posix::ioctl(fd, SYS_SERR_IOC_GET, &got), -1);
    EXPECT_EQ(posix::ioctl(fd, SYS_SERR_IOC_GET, nullptr), -1);
    EXPECT_EQ(posix::ioctl(fd, 7, &got), -1);
    posix::close(fd);
}

TEST_F(Devices, KeyInputDeviceGivesWholeRecords) {
    int fd = posix::open("/dev/input/event0", O_RDONLY);
    ASSERT_GE(fd, 0);
    sys::sleep_ns(2500 * 1000);
    int64_t stamp_us = sys::monotonic_ns() / 1000;  // the machine's time, which stands still here
    sim::event0_raise(1, 2, 3);
    sim::event0_raise();
    sim::event0_raise();
    uint8_t buffer[SYS_HAIF_READ_SIZE];
    ASSERT_EQ(posix::read(fd, buffer, sizeof buffer), 32);  // two of 16 bytes fit in 44
    sim::InputEventRecord first;
    std::memcpy(&first, buffer, sizeof first);
    EXPECT_EQ(first.type, 1);
    EXPECT_EQ(first.code, 2);
    EXPECT_EQ(first.value, 3);
    EXPECT_EQ(int64_t(first.seconds) * 1000000 + first.microseconds, stamp_us);
    pollfd p{fd, POLLIN, 0};
    // The third record did not fit and must still be waiting, which the next read confirms with 16
    // bytes.
    EXPECT_EQ(posix::poll(&p, 1, 0), 1);
    EXPECT_EQ(posix::read(fd, buffer, sizeof buffer), 16);
    EXPECT_EQ(posix::poll(&p, 1, 0), 0);
    EXPECT_EQ(posix::read(fd, buffer, 8), -1);  // shorter than a record
    // 69 records go into a queue that was emptied above, and the 5 oldest are dropped.
    for (size_t i = 0; i < sim::kEvent0QueueRecords + 5; ++i) sim::event0_raise();
    EXPECT_EQ(sim::event0_pending(), sim::kEvent0QueueRecords);
    posix::close(fd);
}

TEST_F(Devices, GpioNodeKeepsItsPinState) {
    int gpio = posix::open("/dev/gpio", O_RDWR);
    ASSERT_GE(gpio, 0);
    // Selector 0, port 3, pin 22. Open and close get just the inner pin record, read and set-mode
    // the whole value record.
    sim::GpioPinValueRecord pin{{0, 3, 22, 0}, 0};
    EXPECT_EQ(posix::ioctl(gpio, sim::kGpioReqRead, &pin), -1);  // not open
    EXPECT_EQ(posix::ioctl(gpio, sim::kGpioReqOpen, &pin.pin), 0);
    EXPECT_EQ(posix::ioctl(gpio, sim::kGpioReqOpen, &pin.pin), -1);
    // The pin has no driving mode yet, so the outside level is taken.
    sim::gpio_pin_set_input(3, 22, 1);
    EXPECT_EQ(posix::ioctl(gpio, sim::kGpioReqRead, &pin), 0);
    EXPECT_EQ(pin.value, 1);
    // Driving the pin low must override the 1 that was just set from outside.
    pin.value = sim::kGpioModeLow;
    EXPECT_EQ(posix::ioctl(gpio, sim::kGpioReqSetMode, &pin), 0);
    EXPECT_EQ(posix::ioctl(gpio, sim::kGpioReqRead, &pin), 0);
    EXPECT_EQ(pin.value, 0);
    EXPECT_EQ(posix::ioctl(gpio, sim::kGpioReqClose, &pin.pin), 0);
    sim::GpioPinState s = sim::gpio_pin(3, 22);
    // Closing clears only the open flag; mode and level outlast it.
    EXPECT_FALSE(s.open);
    EXPECT_EQ(s.mode, sim::kGpioModeLow);
    EXPECT_EQ(s.level, 0);
    // Ports run from 0 to 7, so 8 is the first one refused; likewise pin 32 below.
    sim::GpioPinRecord bad{0, 8, 0, 0};
    EXPECT_EQ(posix::ioctl(gpio, sim::kGpioReqOpen, &bad), -1);
    EXPECT_EQ(errno, EINVAL);
    bad = {0, 0, 32, 0};
    EXPECT_EQ(posix::ioctl(gpio, sim::kGpioReqOpen, &bad), -1);

    // A mask names several pins of a port; each set-mode request is kept in order.
    sim::GpioPinValueRecord bus{{1, 4, 0, 0x4F80}, 2};
    EXPECT_EQ(posix::ioctl(gpio, sim::kGpioReqOpen, &bus.pin), 0);
    EXPECT_EQ(posix::ioctl(gpio, sim::kGpioReqSetMode, &bus), 0);
    EXPECT_EQ(posix::ioctl(gpio, sim::kGpioReqClose, &bus.pin), 0);
    // 0x4F80 has bits 7 to 11 and 14 set. Pins 7 and 14 are its two ends, and pin 6 lies just
    // outside.
    EXPECT_EQ(sim::gpio_pin(4, 7).mode, 2);
    EXPECT_EQ(sim::gpio_pin(4, 14).mode, 2);
    EXPECT_EQ(sim::gpio_pin(4, 6).mode, 0);
    std::vector<sim::GpioModeWrite> h = sim::gpio_mode_history();
    // Six pins changed under the mask but count as one request, and the opens, reads and closes
    // leave no entry.
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].port, 3);
    EXPECT_EQ(h[0].pin, 22);
    EXPECT_EQ(h[0].mode, sim::kGpioModeLow);
    EXPECT_EQ(h[1].mask, 0x4F80u);
    EXPECT_EQ(h[1].mode, 2);
    posix::close(gpio);
}

}  // namespace
