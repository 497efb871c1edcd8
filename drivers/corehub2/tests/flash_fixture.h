// A machine for the corehub2_drv tests: the DMA controller, the OneNAND (a small one unless
// a test asks otherwise) and the decompressor, with the module loaded, on virtual time.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cstring>
#include <string>
#include <vector>

#include "drivers/corehub2/corehub2.h"
#include "drivers/corehub2/mms.h"
#include "platform/klib/host.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/devices/devices.h"
#include "sim/dmac/dmac.h"
#include "sim/ldec/ldec.h"
#include "sim/onenand/onenand.h"
#include "sim/testkit/testkit.h"

namespace flash_test {

constexpr int64_t kMs = 1000000;

// Looks for the text within single lines, so a text that spans two printk lines is not found.
// start() clears the log, so earlier machines' lines don't match.
inline bool printk_has(const std::string& text) {
    for (const std::string& line : klib::printk_lines()) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

// 512 blocks of 128 KiB unless a test asks otherwise.
inline sim::onenand::Config small_flash(unsigned density = 2) {
    sim::onenand::Config c;
    c.density = density;
    // The disk begins at this block: 512 blocks less 8 leave 504 logical blocks, the size the node
    // tests expect.
    c.user_area = 8;
    return c;
}

class Flash : public ::testing::Test {
protected:
    void SetUp() override { start(small_flash()); }
    void TearDown() override {
        settle();
        if (loaded_) {
            EXPECT_EQ(klib::rmmod("corehub2_drv"), 0);
        }
        loaded_ = false;
        sim::onenand::clear_faults();
        klib::fail_next_allocations(0);
    }

    void start(const sim::onenand::Config& config, bool load = true, const std::string& params = "") {
        // A test may call start() again after SetUp; the module has to go before the machine under
        // it is replaced.
        if (loaded_) {
            EXPECT_EQ(klib::rmmod("corehub2_drv"), 0);
            loaded_ = false;
        }
        testkit::fresh_machine("corehub2");
        klib::set_console_loglevel(0);
        klib::printk_clear();
        sim::dmac::install();
        sim::onenand::install(config);
        sim::ldec::install();
        // The parameter hides the method of the same name, hence this->. With load false a test
        // can craft the flash contents first and call load() itself.
        if (load) this->load(params);
    }

    void load(const std::string& params = "") {
        // A failed assertion returns here with loaded_ still false, so TearDown does not try to
        // remove the module.
        ASSERT_EQ(klib::insmod(KLIB_MODULE(corehub2_drv), params), 0);
        loaded_ = true;
    }
    void unload() {
        ASSERT_EQ(klib::rmmod("corehub2_drv"), 0);
        loaded_ = false;
    }

    static void settle() { sys::sleep_ns(kMs); }

    int open_node(const char* path, int flags = O_RDWR) {
        int fd = posix::open(path, flags);
        EXPECT_GE(fd, 0) << path;
        return fd;
    }

    template <typename T>
    T ioctl_out(int fd, unsigned long cmd) {
        T value{};
        EXPECT_EQ(posix::ioctl(fd, cmd, &value), 0) << std::hex << cmd;
        return value;
    }

    std::vector<uint16_t> table(int fd, unsigned long count_cmd, unsigned long table_cmd, bool count_is_u16) {
        uint32_t n = count_is_u16 ? ioctl_out<uint16_t>(fd, count_cmd) : ioctl_out<uint32_t>(fd, count_cmd);
        // The spare element gives the ioctl a real buffer even when the count is 0; resize(n) then
        // drops it.
        std::vector<uint16_t> t(n + 1);
        EXPECT_EQ(posix::ioctl(fd, table_cmd, t.data()), 0);
        t.resize(n);
        return t;
    }

    // Being a member, it is constructed before SetUp and destroyed after TearDown, so it covers
    // the module's loading and removal.
    sys::AttachThread attach_;
    bool loaded_ = false;
};

}  // namespace flash_test
