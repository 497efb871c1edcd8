// The loadable usbdisk_gadget.so: it serves the control node and the function like the
// built-in twin, keeps its symbols to itself, and a control node registered already (as
// corehub_drv's copy registers it) makes its load fail with -EBUSY, leaving nothing.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include "cmake/test_main.h"
#include "drivers/usbg/usbdisk_gadget.h"
#include "platform/klib/host.h"
#include "platform/klib/miscdevice.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"
#include "sim/usb/bot_host.h"
#include "sim/usb/drives.h"
#include "sim/usb/msc_client.h"

namespace {

int twin_open(struct inode*, struct file*) { return 0; }

TEST(UsbdiskTwin, ServesTheFunctionAndGivesWayToARegisteredControlNode) {
    testkit::fresh_machine("usbdisk-twin");
    sys::AttachThread attach;
    klib::set_console_loglevel(0);
    const std::string module = camera_test_built(USBDISK_GADGET_MODULE);

    // The node of another module's copy: the load is refused and unwinds.
    file_operations fops{};
    fops.open = twin_open;
    qirumisc_dev other = {QIRUMISC_CHAR, STORAGE_MINOR, STORAGE_NODE, &fops, nullptr};
    ASSERT_GE(qirumisc_register(&other), 0);
    EXPECT_EQ(klib::insmod_file(module), -EBUSY);
    EXPECT_FALSE(klib::module_loaded("usbdisk_gadget"));
    qirumisc_deregister(&other);
    EXPECT_FALSE(posix::has_node(STORAGE_NODE));

    ASSERT_EQ(klib::insmod_file(module), 0);
    EXPECT_EQ(klib::insmod_file(module), -EEXIST);
    EXPECT_TRUE(posix::has_node(STORAGE_NODE));
    EXPECT_EQ(::dlsym(RTLD_DEFAULT, "storage_maincnt_allocThread"), nullptr);

    std::string image = testkit::root() + "/twin.img";
    int fd = ::open(image.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 1 << 20), 0);
    ASSERT_EQ(::pwrite(fd, "twin", 4, 512), 4);
    ::close(fd);
    ASSERT_TRUE(sim::usb::add_block_disk("twin0", image));
    sim::usb::BotHost host;
    {
        sim::usb::MscClient client;
        sim::usb::UnitSpec unit;
        unit.path = "/dev/twin0";
        ASSERT_EQ(client.setup({unit}, &host), 0);
        sim::usb::CommandResult r = host.read10(0, 1, 1);
        EXPECT_EQ(r.status, 0);
        ASSERT_EQ(r.data.size(), 512u);
        EXPECT_EQ(std::string(r.data.begin(), r.data.begin() + 4), "twin");
        EXPECT_EQ(client.remove(), 0);
    }
    EXPECT_EQ(klib::rmmod("usbdisk_gadget"), 0);
    EXPECT_FALSE(posix::has_node(STORAGE_NODE));
    sim::usb::remove_all_drives();
}

}  // namespace
