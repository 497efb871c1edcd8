// The loadable corehub2_drv.so: loaded into a process that holds the kernel layer, it
// serves its nodes like the built-in twin, only its exported symbols (the LED core and the
// flash entry points) are visible to the modules loaded after it, and removed it loads again.
#include <gtest/gtest.h>

#include <fcntl.h>

#include "drivers/corehub2/led.h"
#include "platform/klib/host.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/dmac/dmac.h"
#include "sim/ldec/ldec.h"
#include "sim/onenand/onenand.h"
#include "sim/testkit/testkit.h"

namespace {

TEST(LoadableTwin, ServesTheLedAndExportsOnlyItsSymbols) {
    testkit::fresh_machine("corehub2-twin");
    sys::AttachThread attach;
    klib::set_console_loglevel(0);
    sim::onenand::Config flash;
    flash.density = 2;
    sim::onenand::install(flash);

    ASSERT_EQ(klib::insmod_file(COREHUB2_DRV_MODULE, "debug_flag=0"), 0);
    EXPECT_EQ(klib::insmod_file(COREHUB2_DRV_MODULE), -EEXIST);
    int fd = posix::open("/dev/led", O_RDWR);
    ASSERT_GE(fd, 0);
    led_dev_arg record{};
    EXPECT_EQ(posix::ioctl(fd, 0, &record), 0);
    EXPECT_EQ(record.result, 0x7FFFFFFF);
    EXPECT_EQ(posix::ioctl(fd, 2, &record), 0);
    EXPECT_EQ(posix::ioctl(fd, 1, &record), 0);
    posix::close(fd);

    auto** core = static_cast<LedCore**>(testkit::global_symbol("pLedCore"));
    ASSERT_NE(core, nullptr);
    EXPECT_STREQ((*core)->name, "led-core");
    EXPECT_NE(testkit::global_symbol("pLedPlugin_gpio"), nullptr);
    EXPECT_NE(testkit::global_symbol("sdm_suspend_device"), nullptr);
    EXPECT_NE(testkit::global_symbol("onenand_register"), nullptr);
    EXPECT_EQ(testkit::global_symbol("sdm_init"), nullptr);  // private to the module
    EXPECT_EQ(testkit::global_symbol("debug_flag"), nullptr);

    EXPECT_EQ(klib::rmmod("corehub2_drv"), 0);
    EXPECT_FALSE(posix::has_node("/dev/led"));

    // Removed, it loads again as at the first insmod, its parameters known.
    ASSERT_EQ(klib::insmod_file(COREHUB2_DRV_MODULE, "debug_flag=0"), 0);
    EXPECT_TRUE(posix::has_node("/dev/led"));
    EXPECT_EQ(klib::rmmod("corehub2_drv"), 0);
}

}  // namespace
