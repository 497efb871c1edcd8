// The loadable corehub_drv.so: loaded into a process that holds the kernel layer, it serves
// /dev/ipcm exactly like the built-in twin, and unloads cleanly.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "cmake/test_main.h"
#include "drivers/corehub/ipcm_msg.h"
#include "platform/klib/host.h"
#include "platform/klib/miscdevice.h"
#include "platform/klib/module.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/i2c/i2c.h"
#include "sim/pl320/pl320.h"

namespace {

TEST(LoadableModule, LoadsServesAnEchoAndUnloads) {
    sys::set_time_mode(sys::TimeMode::Virtual);
    sys::AttachThread attach;
    klib::set_console_loglevel(0);
    sim::pl320::Pl320 device;
    device.attach();
    device.set_echo(true);
    sim::i2c::install();  // the I2C controller the module drives

    // Row 12 fails (its node's place is taken): rows 11 to 0 are undone.
    static const file_operations blocker_fops = {};
    static qirumisc_dev blocker = {QIRUMISC_CHAR, 200, "/dev/usb/usb_se", &blocker_fops, nullptr};
    ASSERT_EQ(qirumisc_register(&blocker), 0);
    EXPECT_EQ(klib::insmod_file(camera_test_built(COREHUB_DRV_MODULE).c_str()), -EBUSY);
    EXPECT_FALSE(klib::module_loaded("corehub_drv"));
    EXPECT_FALSE(posix::has_node("/dev/usb/stillimage_core"));
    EXPECT_FALSE(posix::has_node("/dev/usb/massstorage"));
    EXPECT_FALSE(posix::has_node("/dev/ipcm"));
    qirumisc_deregister(&blocker);

    klib::printk_clear();
    ASSERT_EQ(klib::insmod_file(camera_test_built(COREHUB_DRV_MODULE).c_str()), 0) << [] {
        std::string all;
        for (const auto& l : klib::printk_lines()) all += l;
        return all;
    }();
    EXPECT_TRUE(klib::module_loaded("corehub_drv"));
    EXPECT_EQ(klib::insmod_file(camera_test_built(COREHUB_DRV_MODULE).c_str()), -EEXIST);
    // Its own copy of the USB extension-command device and mass-storage function.
    EXPECT_TRUE(posix::has_node("/dev/usb/usb_extcmd"));
    EXPECT_TRUE(posix::has_node("/dev/usb/massstorage"));
    // Row 11: the still-image function's three nodes.
    for (const char* node : {"/dev/usb/stillimage_core", "/dev/usb/stillimage_data", "/dev/usb/stillimage_event"}) {
        EXPECT_TRUE(posix::has_node(node)) << node;
    }
    // Row 12: the vendor function's two nodes.
    EXPECT_TRUE(posix::has_node("/dev/usb/usb_se"));
    EXPECT_TRUE(posix::has_node("/dev/usb/usb_te"));

    int fd = posix::open("/dev/ipcm", O_RDWR);
    ASSERT_GE(fd, 0);
    ipcm_addr addr{IPCM_EP_AP, IPCM_EP_COMPANION, 21};
    ASSERT_EQ(posix::ioctl(fd, IPCMIOC_CONNECT, &addr), 0);
    ASSERT_EQ(posix::write(fd, "ping", 4), 4);
    char buf[IPCM_DATA_MAX];
    ASSERT_EQ(posix::read(fd, buf, sizeof buf), 4);
    EXPECT_EQ(std::string(buf, 4), "ping");
    posix::close(fd);

    EXPECT_EQ(klib::rmmod("corehub_drv"), 0);
    EXPECT_FALSE(posix::has_node("/dev/ipcm"));
    EXPECT_FALSE(posix::has_node("/dev/usb/massstorage"));
    EXPECT_FALSE(posix::has_node("/dev/usb/stillimage_core"));
    EXPECT_FALSE(posix::has_node("/dev/usb/usb_se"));
    EXPECT_EQ(klib::insmod_file("/nonexistent/corehub_drv.so"), -ENOEXEC);
    device.detach();
}

}  // namespace
