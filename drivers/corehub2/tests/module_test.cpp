// corehub2_drv as a whole: its load table, its message switch, the unwinding of a failed
// load, and the loadable twin with the symbols it exports to the modules loaded after it.
#include "drivers/corehub2/tests/flash_fixture.h"
#include "platform/klib/proc_fs.h"

namespace flash_test {
namespace {

class Module : public Flash {
protected:
    void SetUp() override { start(small_flash(), false); }
};

TEST_F(Module, LoadsSilentlyWithoutMessageClassesAndShowsTheBannerWithBitFour) {
    load("debug_flag=0");
    EXPECT_TRUE(klib::printk_lines().empty()) << klib::printk_lines()[0];
    EXPECT_TRUE(posix::has_node("/dev/led"));
    EXPECT_TRUE(posix::has_node("/dev/ldec"));
    EXPECT_TRUE(posix::has_node("/dev/nflasha0"));
    EXPECT_TRUE(posix::has_node("/dev/cnflasha0"));
    EXPECT_TRUE(posix::has_node("/dev/cnflasha128"));
    unload();
    EXPECT_FALSE(posix::has_node("/dev/led"));
    EXPECT_FALSE(posix::has_node("/dev/nflasha0"));
    EXPECT_FALSE(posix::has_node("/dev/cnflasha0"));

    klib::printk_clear();
    load("debug_flag=0x10");
    EXPECT_TRUE(printk_has("<6>OneNAND initialize (V3.11)"));
    EXPECT_TRUE(printk_has("<6>    OneNAND Assist: ENABLE"));
}

TEST_F(Module, AFailingLedConfigurationUnwindsTheRowsBeforeIt) {
    proc_dir_entry* blocker = create_proc_entry("driver/led", 0444, nullptr);
    ASSERT_NE(blocker, nullptr);
    EXPECT_EQ(klib::insmod(KLIB_MODULE(corehub2_drv), "debug_flag=0"), -EACCES);
    EXPECT_FALSE(klib::module_loaded("corehub2_drv"));
    EXPECT_FALSE(posix::has_node("/dev/led"));      // row 3 never ran
    EXPECT_FALSE(posix::has_node("/dev/ldec"));     // nor row 5
    EXPECT_FALSE(posix::has_node("/dev/nflasha0"));  // nor row 4
    remove_proc_entry("driver/led", nullptr);
    // The LED core's bus device and driver went again: a new load registers them afresh.
    load("debug_flag=0");
}

TEST_F(Module, AFailedNandDriverRegistrationLeavesNothingBehind) {
    klib::fail_driver_registration("nand");
    EXPECT_EQ(klib::insmod(KLIB_MODULE(corehub2_drv), "debug_flag=0"), -ENOMEM);
    EXPECT_FALSE(sim::gpio_pin(0, 4).open);  // the access LED handle was closed
    load("debug_flag=0");                    // major 241 and "emc:0" are free again
    EXPECT_TRUE(posix::has_node("/dev/nflasha0"));
}

}  // namespace
}  // namespace flash_test
