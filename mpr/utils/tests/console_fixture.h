// A started media core on a fresh simulated machine (its start runs the console loop) and
// the companion's end of the console rings to type into and read from.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "mpr/mprif/mpr_core.h"
#include "mpr/utils/mpr_util_thread.h"
#include "platform/sys/sys.h"
#include "sim/monitor/monitor_link.h"
#include "sim/testkit/testkit.h"

namespace mprtest {

inline MprCoreInitData machine_init_data() {
    MprCoreInitData data{};
    data.workAreaPhysical = sim::kMediaWorkAreaPhys;
    data.workAreaSize = sim::kMediaWorkAreaSize;
    data.streamAreaNum = 1;
    data.streamArea[0] = {sim::kMediaStreamAreaPhys, sim::kMediaStreamAreaSize, MemConfig::kStream};
    return data;
}

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine(MachineName());
        MprCoreInitData data = machine_init_data();
        // A console loop still running (a case of its own that started the core without this
        // fixture) greets without a prompt of its own, and an empty line gives it, after
        // everything the start printed.
        bool looping = MprCore::m_thread_info != nullptr;
        ASSERT_EQ(MprCore::Init(&data), 0u);
        m_banner = looping ? m_link.command("", "MON>", kTimeout) : m_link.read_until("MON>", kTimeout);
    }
    // The core's end stops its console loop while the machine still runs, so that the next
    // case's machine starts its own.
    void TearDown() override { MprCore::End(); }
    virtual const char* MachineName() const { return "mpr-console"; }

    // One command line, answered up to the next prompt.
    std::string Run(const std::string& line, const std::string& prompt = "MON>") {
        return m_link.command(line, prompt, kTimeout);
    }

    static constexpr int64_t kTimeout = 60LL * 1000 * 1000 * 1000;  // machine time
    sys::AttachThread m_attached;
    sim::MonitorLink m_link;
    std::string m_banner;
};

}  // namespace mprtest
