// A machine with the extension-command device and usbdisk_gadget loaded, drive models
// over sparse images in the machine's folder, the scripted host and the user-space client.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "drivers/usbg/usb_extcmd.h"
#include "drivers/usbg/usbdisk_gadget.h"
#include "platform/klib/host.h"
#include "platform/klib/usb_port.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"
#include "sim/usb/bot_host.h"
#include "sim/usb/drives.h"
#include "sim/usb/msc_client.h"

namespace storage_test {

using sim::usb::BotHost;
using sim::usb::CommandResult;
using sim::usb::Dir;
using sim::usb::MscClient;
using sim::usb::UnitSpec;

constexpr uint32_t kNotReady = 0x020401;
constexpr uint32_t kMediumChanged = 0x062800;
constexpr uint32_t kNotPresent = 0x023A00;
constexpr uint32_t kOutOfRange = 0x052100;
constexpr uint32_t kInvalidField = 0x052400;
constexpr uint32_t kInvalidOpcode = 0x052000;
constexpr uint32_t kNoSense = 0;

class MassStorage : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine(::testing::UnitTest::GetInstance()->current_test_info()->name());
        klib::set_console_loglevel(0);
        klib::usb::clear_events();
        ASSERT_EQ(init_usb_extcmd(), 0);
        ASSERT_EQ(klib::insmod(KLIB_MODULE(usbdisk_gadget)), 0);
    }

    void TearDown() override {
        host.detach();
        client.close();
        (void)klib::rmmod("usbdisk_gadget");
        exit_usb_extcmd();
        sim::usb::remove_all_drives();
    }

    // A sparse image of `bytes` in the machine's folder; `pattern` fills each sector with
    // its number when set.
    std::string image(const std::string& name, uint64_t bytes, bool pattern = false) {
        std::string path = testkit::root() + "/" + name + ".img";
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::ftruncate(fd, off_t(bytes)), 0);
        if (pattern) {
            std::vector<uint8_t> sector(512);
            for (uint64_t s = 0; s < bytes / 512; ++s) {
                for (size_t i = 0; i < 512; i += 4) std::memcpy(&sector[i], &s, 4);
                EXPECT_EQ(::pwrite(fd, sector.data(), 512, off_t(s * 512)), 512);
            }
        }
        ::close(fd);
        return path;
    }

    // One plain block unit of `sectors` sectors, set up and started.
    void start_block_unit(uint64_t sectors = 2048, bool pattern = true, sim::usb::DriveOptions options = {},
                          UnitSpec spec = {}) {
        ASSERT_TRUE(sim::usb::add_block_disk("usbd0", image("disk0", sectors * 512, pattern), options));
        spec.path = sim::usb::drive_path("usbd0");
        ASSERT_EQ(client.setup({spec}, &host), 0);
    }

    static uint32_t sector_word(const std::vector<uint8_t>& data, size_t sector) {
        uint32_t v;
        std::memcpy(&v, &data[sector * 512], 4);
        return v;
    }

    sys::AttachThread attach_;
    BotHost host;
    MscClient client;
};

}  // namespace storage_test
