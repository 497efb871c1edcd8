// The LED core through pLedCore, /dev/led and /proc/driver/led, on the product's one
// counted LED (GPIO port 0 pin 4, lit in mode 0x11).
#include "drivers/corehub2/led.h"
#include "drivers/corehub2/tests/flash_fixture.h"
#include "sim/devices/devices.h"

namespace flash_test {
namespace {

using Led = Flash;

bool lit() { return sim::gpio_pin(0, 4).mode == 0x11; }

const LedCoreOps* ops() { return pLedCore->ops; }

std::string proc_led() {
    int fd = posix::open("/proc/driver/led", O_RDONLY);
    char text[512] = {};
    ssize_t n = posix::read(fd, text, sizeof text - 1);
    posix::close(fd);
    return n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string();
}

void proc_write(const std::string& text) {
    int fd = posix::open("/proc/driver/led", O_WRONLY);
    EXPECT_EQ(posix::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    posix::close(fd);
}

TEST_F(Led, CountedLedStaysLitUntilTheLastUserSwitchesItOff) {
    int h = ops()->Vopen(0);
    ASSERT_GE(h, 0);
    EXPECT_EQ(ops()->Vled_on(h), 0);
    EXPECT_EQ(ops()->Vled_on(h), 0);
    EXPECT_EQ(ops()->Vled_off(h), 0);
    EXPECT_TRUE(lit());
    EXPECT_EQ(pLedCore->items[0].on_count, 1);
    EXPECT_EQ(ops()->Vled_off(h), 0);
    EXPECT_FALSE(lit());
    EXPECT_EQ(ops()->Vled_on(h), 0);
    EXPECT_EQ(ops()->Vled_off(h), 0);
    EXPECT_EQ(ops()->Vled_off(h), 0);  // with on_count 0 it darkens too
    EXPECT_FALSE(lit());
    EXPECT_EQ(ops()->Vclose(h), 0);
}

TEST_F(Led, OpensAreCountedAndAStaleHandleIsRefused) {
    // The flash driver holds LED 0 open already: the handle is shared.
    int a = ops()->Vopen(0);
    int b = ops()->Vopen(0);
    EXPECT_EQ(a, 0x7FFFFFFF);
    EXPECT_EQ(a, b);
    EXPECT_EQ(ops()->Vclose(a), 0);
    EXPECT_EQ(ops()->Vclose(b), 0);
    EXPECT_EQ(ops()->Vopen(1), -ENODEV);
    EXPECT_EQ(ops()->Vled_on(0x7FFFFFFE), -EACCES);
    EXPECT_EQ(ops()->Vled_on(-1), -EACCES);
    EXPECT_EQ(ops()->Vset_brightness(a, 2), -EINVAL);  // a plain on/off LED
    int level = 0;
    EXPECT_EQ(ops()->Vget_brightness(a, &level), -EINVAL);
    unload();
    EXPECT_FALSE(sim::gpio_pin(0, 4).open);  // the last close gave the pin back
    load();
    EXPECT_TRUE(sim::gpio_pin(0, 4).open);
}

// An unload while users still hold the LED lit darkens it and gives its pin back: the next
// load opens it again. A configuration attached over the one in place is refused.
TEST_F(Led, AnUnloadWithTheLedLeftLitDarkensItAndTheNextLoadOpensIt) {
    LedDesc other[1] = {{0, 0, 5, 0, 1, 0, pLedPlugin_gpio}};
    EXPECT_EQ(pLedCore->Vattach_plugin(1, other), -EBUSY);
    EXPECT_EQ(pLedCore->count, 1u);
    EXPECT_NE(pLedCore->items[0].desc, &other[0]);
    int h = ops()->Vopen(0);
    ASSERT_GE(h, 0);
    EXPECT_EQ(ops()->Vset_blink_cycle(h, 200), 0);
    EXPECT_EQ(ops()->Vset_blink_count(h, -1), 0);
    EXPECT_EQ(ops()->Vstart_blink(h), 0);
    EXPECT_TRUE(lit());
    unload();
    EXPECT_FALSE(lit());
    EXPECT_FALSE(sim::gpio_pin(0, 4).open);
    sys::sleep_ns(1000 * kMs);  // no blink phase of the gone table comes
    EXPECT_FALSE(lit());
    load();
    EXPECT_TRUE(sim::gpio_pin(0, 4).open);  // the flash driver opened it again
    h = ops()->Vopen(0);
    ASSERT_GE(h, 0);
    EXPECT_EQ(ops()->Vled_on(h), 0);
    EXPECT_TRUE(lit());
    EXPECT_EQ(ops()->Vled_off(h), 0);
    EXPECT_FALSE(lit());
    EXPECT_EQ(ops()->Vclose(h), 0);
}

TEST_F(Led, BlinkCountThreeGivesThreeFlashesOfTheCycleAndEndsDark) {
    int h = ops()->Vopen(0);
    ASSERT_GE(h, 0);
    EXPECT_EQ(ops()->Vset_blink_cycle(h, 200), 0);
    EXPECT_EQ(ops()->Vset_blink_count(h, 3), 0);
    EXPECT_EQ(ops()->Vstart_blink(h), 0);
    std::string seen;
    for (int i = 0; i < 16; ++i) {  // samples in the middle of each 200 ms phase
        sys::sleep_ns(i == 0 ? 100 * kMs : 200 * kMs);
        seen += lit() ? '#' : '.';
    }
    EXPECT_EQ(seen, "#.#.#...........");
    int status = -1;
    EXPECT_EQ(ops()->Vget_status(h, &status), 0);
    EXPECT_EQ(status, 0);

    // Count -1 blinks until stopped, which leaves the LED as it is at that moment.
    EXPECT_EQ(ops()->Vset_blink_count(h, -1), 0);
    EXPECT_EQ(ops()->Vstart_blink(h), 0);
    sys::sleep_ns(2100 * kMs);
    EXPECT_TRUE(lit());
    EXPECT_EQ(ops()->Vstop_blink(h), 0);
    sys::sleep_ns(1000 * kMs);
    EXPECT_TRUE(lit());
    EXPECT_EQ(ops()->Vled_off(h), 0);
    EXPECT_EQ(ops()->Vclose(h), 0);
}

TEST_F(Led, DevLedRunsTheOperationsOnTheRecord) {
    int fd = open_node("/dev/led");
    led_dev_arg record{};
    EXPECT_EQ(posix::ioctl(fd, 0, &record), 0);
    EXPECT_EQ(record.result, 0x7FFFFFFF);
    EXPECT_EQ(posix::ioctl(fd, 2, &record), 0);
    EXPECT_TRUE(lit());
    EXPECT_EQ(posix::ioctl(fd, 12, &record), 0);
    EXPECT_EQ(record.status, 1);
    record.cycle = 300;
    EXPECT_EQ(posix::ioctl(fd, 6, &record), 0);
    record.cycle = 0;
    EXPECT_EQ(posix::ioctl(fd, 7, &record), 0);
    EXPECT_EQ(record.cycle, 300);
    EXPECT_EQ(posix::ioctl(fd, 3, &record), 0);
    EXPECT_FALSE(lit());

    struct Case {
        unsigned long cmd;
        int32_t index;
        int error;
    } cases[] = {{13, 0, ENOEXEC}, {2, 1, EACCES}, {4, 0, EINVAL}};
    for (const Case& c : cases) {
        record.index = c.index;
        record.result = 0;
        errno = 0;
        EXPECT_EQ(posix::ioctl(fd, c.cmd, &record), -1) << c.cmd;
        EXPECT_EQ(errno, c.error) << c.cmd;
        if (c.cmd != 13) {
            EXPECT_EQ(record.result, -c.error) << c.cmd;
        }
    }
    errno = 0;
    EXPECT_EQ(posix::ioctl(fd, 2, nullptr), -1);
    EXPECT_EQ(errno, EINVAL);
    record.index = 0;
    EXPECT_EQ(posix::ioctl(fd, 1, &record), 0);
    posix::close(fd);
}

TEST_F(Led, ProcEntryShowsTheSelectedLedOnlyAfterANumberAndLineFeed) {
    int h = ops()->Vopen(0);
    EXPECT_EQ(ops()->Vled_off(h), 0);  // an undriven pin reads low, which is "lit"
    EXPECT_EQ(proc_led(), "");
    proc_write("0");
    EXPECT_EQ(proc_led(), "");
    proc_write("0\n");
    std::string text = proc_led();
    EXPECT_EQ(text, "ID   :0\nTIME :0\nCOUNT:0\nREST :0\nSTAT :0\nONOFF:0\n");
    // A long write is taken whole; only its start is read (the copy is bounded).
    std::string longer(5000, '7');
    proc_write(longer);
    EXPECT_EQ(proc_led(), text);
    proc_write("x\n");
    EXPECT_EQ(proc_led(), text);
    proc_write("3\n");
    EXPECT_EQ(proc_led(), "");
    EXPECT_EQ(ops()->Vclose(h), 0);
}

}  // namespace
}  // namespace flash_test
