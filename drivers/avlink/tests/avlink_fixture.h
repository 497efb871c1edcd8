// A bus for avlink_drv's layers: the simulated I2C controller with the transmitter on it,
// corehub_drv's I2C driver, and the host access and register executor started.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/avlink/hdmi_host.h"
#include "drivers/avlink/hdmi_tx.h"
#include "drivers/corehub/i2c_qiru.h"
#include "platform/klib/host.h"
#include "platform/sys/sys.h"
#include "sim/hdmi/hdmi.h"
#include "sim/i2c/i2c.h"

namespace avlink_test {

constexpr int64_t kMs = 1000000;

class Bus : public ::testing::Test {
protected:
    void SetUp() override {
        sys::set_time_mode(sys::TimeMode::Virtual);
        klib::set_console_loglevel(0);
        sim::i2c::install();
        sim::hdmi::install();
        ASSERT_EQ(klib::insmod(klib::ModuleRef{"corehub_drv", i2c_qiru_init, i2c_qiru_exit}, "timeout=100"), 0);
        start_avlink();
    }
    void TearDown() override {
        stop_avlink();
        EXPECT_EQ(klib::rmmod("corehub_drv"), 0);
        sim::i2c::install();
    }
    // The layers under test: the host access and the executor alone, or the whole module.
    virtual void start_avlink() {
        ASSERT_EQ(hdmi_host_init_module(), 0);
        ASSERT_EQ(hdmi_tx_init_module(), 0);
    }
    virtual void stop_avlink() {
        hdmi_tx_exit_module();
        hdmi_host_exit_module();
    }

    sys::AttachThread attach_;
};

// Results handed over from other threads (callbacks, completions), waited for on the
// platform's time.
struct Results {
    sys::WaitQueue changed;
    std::vector<int> values;
    std::vector<std::string> threads;

    void add(int value) {
        std::string thread = get_current()->comm;
        sys::KernelLock lock = sys::kernel_lock();
        values.push_back(value);
        threads.push_back(thread);
        changed.wake_all(lock);
    }
    // Until `count` results arrived or `ms` of machine time passed.
    bool wait(size_t count, int64_t ms = 2000) {
        int64_t deadline = sys::monotonic_ns() + ms * kMs;
        sys::KernelLock lock = sys::kernel_lock();
        while (values.size() < count)
            if (!changed.wait(lock, deadline)) return values.size() >= count;
        return true;
    }
    size_t size() {
        sys::KernelLock lock = sys::kernel_lock();
        return values.size();
    }
};

}  // namespace avlink_test
