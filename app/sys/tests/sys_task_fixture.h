// Shared set-up of the system-service task tests: a fresh machine with its configuration
// areas, marks and hardware timer, the tasks run in their own threads on virtual time.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "app/core/cmn.h"
#include "app/sys/sys_rtc.h"
#include "platform/posix/blog.h"
#include "platform/posix/sched_clock.h"
#include "platform/sys/sys.h"
#include "sim/devices/devices.h"
#include "sim/testkit/testkit.h"

namespace systest {

inline void start_machine(const std::string& name) {
    testkit::fresh_machine(name);
    CMN_Setconf_Param();
    CMN_SchedClockOpen();
    sys_tc_map();
}

// The three 256-byte Varsel RAM windows of the host area, cleared (the settings store and the
// services' status bytes live there).
inline void take_varsel_windows() {
    CmnCnfData area{};
    CMN_GetConfData(CNF_HOST_VARSEL_RAM, &area);
    ASSERT_GE(area.size, 768u);
    std::memset(area.logical, 0, 768);
    pRam_VarselAddr_L_0 = area.logical;
    pRam_VarselAddr_L_1 = area.logical + 256;
    pRam_VarselAddr_L_2 = area.logical + 512;
}

// Runs a task body in a tracked thread.
inline void run_task(void (*body)()) {
    sys::ThreadHandle handle;
    ASSERT_EQ(sys::thread_create(&handle, {}, [](void* arg) -> void* {
        reinterpret_cast<void (*)()>(arg)();
        return nullptr;
    }, reinterpret_cast<void*>(body)), 0);
}

// Lets every task run until it blocks: virtual time only moves on once they all wait.
inline void settle(int64_t ns = sys::kNsPerSec) { sys::sleep_ns(ns); }

inline size_t count_marks(const std::string& text) {
    size_t n = 0;
    for (const std::string& mark : posix::sched_clock_marks()) n += mark == text ? 1 : 0;
    return n;
}

struct EventRecord {
    uint16_t id;
    uint32_t code;
    std::vector<uint8_t> data;  // bytes 7..15 of the record
};

inline std::vector<EventRecord> event_records(uint16_t id) {
    std::vector<EventRecord> out;
    for (const posix::BlogRecord& r : testkit::blog("/dev/blog_event")) {
        if (r.bytes.size() < 16) continue;
        auto rid = static_cast<uint16_t>(r.bytes[1] | r.bytes[2] << 8);
        uint32_t code = uint32_t(r.bytes[3]) | uint32_t(r.bytes[4]) << 8 | uint32_t(r.bytes[5]) << 16 |
                        uint32_t(r.bytes[6]) << 24;
        if (rid == id) out.push_back({rid, code, std::vector<uint8_t>(r.bytes.begin() + 7, r.bytes.begin() + 16)});
    }
    return out;
}

// What the companion processor saw of each software interrupt.
struct SoftIntSeen {
    uint32_t value;
    int64_t at_ns;
    uint32_t rl_word0;
    uint32_t rl_pending;
};

}  // namespace systest
