// The loadable cardslot_drv.so and sdhost_drv.so: loaded after corehub2_drv.so into a
// process that holds the kernel layer, they find the LED core, serve their nodes, and only
// the SDIO calls of sdhost_drv are visible to the modules loaded after them.
#include <gtest/gtest.h>

#include "platform/klib/host.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"

namespace {

TEST(LoadableCardDrivers, LoadAfterTheLedCoreAndExportOnlyTheSdioCalls) {
    testkit::fresh_machine("card-twins");
    sys::AttachThread attach;
    klib::set_console_loglevel(0);
    ASSERT_EQ(klib::insmod_file(COREHUB2_DRV_MODULE, "debug_flag=0"), 0);
    ASSERT_EQ(klib::insmod_file(CARDSLOT_DRV_MODULE), 0);
    ASSERT_EQ(klib::insmod_file(SDHOST_DRV_MODULE), 0);
    EXPECT_EQ(klib::insmod_file(SDHOST_DRV_MODULE), -EEXIST);
    EXPECT_TRUE(posix::has_node("/dev/vx-char"));
    EXPECT_TRUE(posix::has_node("/dev/mmca-char"));
    EXPECT_TRUE(posix::has_node("/dev/mmcb-char"));
    EXPECT_NE(testkit::global_symbol("mmcio_mount"), nullptr);
    EXPECT_NE(testkit::global_symbol("mmcio_write_iomem"), nullptr);
    EXPECT_EQ(testkit::global_symbol("vxd_mount"), nullptr);            // private to cardslot_drv
    EXPECT_EQ(testkit::global_symbol("mmc_hw_exec_command"), nullptr);  // private to sdhost_drv
    EXPECT_EQ(klib::rmmod("sdhost_drv"), 0);
    EXPECT_EQ(klib::rmmod("cardslot_drv"), 0);
    EXPECT_FALSE(posix::has_node("/dev/vx-char"));
    EXPECT_FALSE(posix::has_node("/dev/mmca-char"));
    EXPECT_EQ(klib::rmmod("corehub2_drv"), 0);
}

}  // namespace
