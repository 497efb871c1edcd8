// A started media core on a fresh simulated machine, with its console loop running and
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

inline int console_entry(void*) {
    MprCore::pfunc_table[0]();
    return 0;
}

// The console loop runs once per process, whatever the number of tests.
inline void start_console_once() {
    static MprUtil_Thread* s_console = [] {
        auto* thread = new MprUtil_Thread(console_entry, nullptr, 31);
        EXPECT_EQ(thread->Start(), 0);
        return thread;
    }();
    (void)s_console;
}

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine(MachineName());
        MprCoreInitData data = machine_init_data();
        ASSERT_EQ(MprCore::Init(&data), 0u);
        start_console_once();
        m_banner = m_link.read_until("MON>", kTimeout);
    }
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
