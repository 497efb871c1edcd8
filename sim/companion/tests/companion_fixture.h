// A machine with the companion at the far end of the real driver path: the simulated
// PL320, corehub_drv loaded, "/dev/ipcm" opened through posix as the application does.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "app/core/cmn.h"
#include "app/extif/extif_defs.h"
#include "drivers/corehub/corehub.h"
#include "drivers/corehub/ipcm_msg.h"
#include "platform/hw/hw.h"
#include "platform/klib/host.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/boot/boot.h"
#include "sim/companion/companion.h"
#include "sim/pl320/pl320.h"
#include "sim/testkit/testkit.h"

namespace companion_test {

constexpr int64_t kMs = 1000000;

// One message taken apart: on the wire it is 20 bytes, attribute in bytes 0-1, code in bytes 2-3
// (both low byte first), payload in bytes 4-19.
struct Wire {
    uint16_t attribute = 0;
    uint16_t code = 0;
    uint8_t payload[16] = {};
};

// Points into the simulated RAM itself, so a pointer fetched once shows what the companion writes
// later. The id must have a layout entry, as the result is dereferenced unchecked.
inline uint8_t* area(int32_t id) {
    const sim::AreaLayout* a = sim::area_layout(id);
    return static_cast<uint8_t*>(hw::ram_ptr(a->start, a->size));
}

class CompanionMachine : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine(::testing::UnitTest::GetInstance()->current_test_info()->name());
        attach_.emplace();
        klib::set_console_loglevel(0);
        mailbox_.attach();
        ASSERT_EQ(klib::insmod(KLIB_MODULE(corehub_drv)), 0);
        // Built here and not in a constructor, so that a derived fixture's options() override
        // takes effect.
        companion_.emplace(mailbox_, options());
        companion_->start();
        sim::companion_use(&*companion_);
        sim::companion_register_verbs();
    }

    // Undoes SetUp in reverse. The registered pointer is cleared before the companion it points to
    // is destroyed, and the ports are closed before the driver is unloaded.
    void TearDown() override {
        settle();
        sim::companion_use(nullptr);
        for (int fd : ports_) posix::close(fd);
        companion_.reset();
        EXPECT_EQ(klib::rmmod("corehub_drv"), 0);
        mailbox_.detach();
        attach_.reset();
    }

    virtual sim::Companion::Options options() {
        sim::Companion::Options o;
        o.variant = 1;
        return o;
    }

    static void settle() { sys::sleep_ns(5 * kMs); }

    // A port of the application: bound from its end to the companion's.
    int port(uint32_t message_id) {
        int fd = posix::open("/dev/ipcm", O_RDWR);
        EXPECT_GE(fd, 0);
        ipcm_addr addr{IPCM_EP_AP, IPCM_EP_COMPANION, message_id};
        EXPECT_EQ(posix::ioctl(fd, IPCMIOC_CONNECT, &addr), 0);
        // TearDown closes every port opened here, so a test must not close one itself.
        ports_.push_back(fd);
        return fd;
    }

    // A payload under 16 bytes is padded with zeros, a longer one is cut at 16. Code 0x8001 goes
    // out as m[2] = 0x01, m[3] = 0x80.
    static void send(int fd, uint16_t code, const std::vector<uint8_t>& payload = {}, uint16_t attribute = 4) {
        uint8_t m[IPCM_MSG_SIZE] = {};
        m[0] = static_cast<uint8_t>(attribute);
        m[1] = static_cast<uint8_t>(attribute >> 8);
        m[2] = static_cast<uint8_t>(code);
        m[3] = static_cast<uint8_t>(code >> 8);
        std::copy_n(payload.begin(), std::min<size_t>(payload.size(), 16), m + 4);
        ASSERT_EQ(posix::write(fd, m, sizeof m), static_cast<ssize_t>(sizeof m));
    }

    // The next message on the port within the machine time given, if any.
    static std::optional<Wire> receive(int fd, int timeout_ms = 200) {
        pollfd p{fd, POLLIN, 0};
        // A timeout (0) and a poll error (negative) both come back as no message, as does a read
        // of any other length than a whole message.
        if (posix::poll(&p, 1, timeout_ms) <= 0) return std::nullopt;
        uint8_t m[IPCM_MSG_SIZE] = {};
        if (posix::read(fd, m, sizeof m) != static_cast<ssize_t>(sizeof m)) return std::nullopt;
        Wire w;
        w.attribute = static_cast<uint16_t>(m[0] | (m[1] << 8));
        w.code = static_cast<uint16_t>(m[2] | (m[3] << 8));
        std::memcpy(w.payload, m + 4, sizeof w.payload);
        return w;
    }

    std::optional<sys::AttachThread> attach_;
    sim::pl320::Pl320 mailbox_;
    // Optional so that a test can destroy it and build another on the same mailbox, as a power
    // cycle does.
    std::optional<sim::Companion> companion_;
    std::vector<int> ports_;
};

}  // namespace companion_test
