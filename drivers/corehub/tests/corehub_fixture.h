// A machine for the driver tests: the simulated PL320 with its companion end, and
// corehub_drv loaded (or only its messaging core), on virtual time.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "drivers/corehub/corehub.h"
#include "drivers/corehub/ipcm.h"
#include "platform/klib/host.h"
#include "platform/posix/posix.h"
#include "drivers/corehub2/corehub2.h"
#include "platform/sys/sys.h"
#include "sim/dmac/dmac.h"
#include "sim/ldec/ldec.h"
#include "sim/onenand/onenand.h"
#include "sim/pl320/pl320.h"
#include "sim/testkit/testkit.h"

namespace corehub_test {

constexpr int64_t kMs = 1000000;

inline sim::pl320::Message companion_message(uint32_t id, std::vector<uint8_t> data, uint32_t source = 1) {
    sim::pl320::Message m;
    m.mailbox = 1;
    m.source = source;
    m.destination = 0;
    m.id = id;
    m.length = static_cast<uint8_t>(data.size());
    std::copy(data.begin(), data.end(), m.data);
    return m;
}

inline bool printk_has(const std::string& text) {
    for (const std::string& line : klib::printk_lines()) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

class Machine : public ::testing::Test {
protected:
    explicit Machine(bool whole_module = true) : whole_module_(whole_module) {}

    void SetUp() override {
        sys::set_time_mode(sys::TimeMode::Virtual);
        root_ = std::filesystem::temp_directory_path() / ("corehub-test-" + std::to_string(::getpid()));
        sys::set_root(root_.string());
        klib::set_console_loglevel(0);  // the ring only: tests read it
        klib::printk_clear();
        if (whole_module_) {
            // The internal flash first, as the machine loads it: the power-management device
            // of the module reads it on the way into a suspend.
            testkit::fresh_machine("corehub");
            root_ = testkit::root();
            sim::dmac::install();
            sim::onenand::install();
            sim::ldec::install();
            ASSERT_EQ(klib::insmod(KLIB_MODULE(corehub2_drv)), 0);
            klib::printk_clear();  // the flash module's banner is not what these tests read
        }
        device_.attach();
        if (whole_module_) {
            ASSERT_EQ(klib::insmod(KLIB_MODULE(corehub_drv)), 0);
        } else {
            ASSERT_EQ(ipcm_init(), 0);
        }
    }

    void TearDown() override {
        settle();
        if (whole_module_) {
            EXPECT_EQ(klib::rmmod("corehub_drv"), 0);
        } else {
            ipcm_exit();
        }
        device_.detach();
        if (whole_module_) {
            EXPECT_EQ(klib::rmmod("corehub2_drv"), 0);
        }
        klib::fail_next_allocations(0);
        std::filesystem::remove_all(root_);
    }

    // Lets every other thread of the machine run until all are idle.
    static void settle() { sys::sleep_ns(kMs); }

    // A /dev/ipcm port connected as {local, peer, id}.
    int port(uint32_t id, int flags = O_RDWR, uint32_t local = 0, uint32_t peer = 1) {
        int fd = posix::open("/dev/ipcm", flags);
        EXPECT_GE(fd, 0);
        ipcm_addr addr{local, peer, id};
        EXPECT_EQ(posix::ioctl(fd, IPCMIOC_CONNECT, &addr), 0);
        return fd;
    }

    sys::AttachThread attach_;
    sim::pl320::Pl320 device_;
    std::filesystem::path root_;
    bool whole_module_;
};

}  // namespace corehub_test
