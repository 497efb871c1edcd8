// A fresh machine with the event manager running in its task on virtual time, the timer
// and release-lock tasks beside it, and recording receivers in the notification slots of
// capture control, the measure task, the mode task, the application, the media server and
// sound control.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/extif/extif.h"
#include "app/sys/sys_rtc.h"
#include "app/sys/sys_tasks.h"
#include "app/sys/sys_timer.h"
#include "platform/posix/blog.h"
#include "platform/sys/sys.h"
#include "app/sys/tests/sys_task_fixture.h"
#include "sim/testkit/testkit.h"

namespace evnttest {

using systest::run_task;

// The three Varsel RAM windows, as task 0 takes them at start.
inline bool take_varsel_windows() {
    CmnCnfData varsel{};
    CMN_GetConfData(CNF_HOST_VARSEL_RAM, &varsel);
    if (varsel.logical == nullptr) return false;
    pRam_VarselAddr_L_0 = varsel.logical;
    pRam_VarselAddr_L_1 = varsel.logical + 256;
    pRam_VarselAddr_L_2 = varsel.logical + 512;
    return true;
}

// Lets the tasks run `ms` milliseconds of machine time.
inline void settle(int64_t ms = 10) { systest::settle(ms * 1000000); }


struct Delivery {
    int32_t slot;
    EvntMsg msg;
    int64_t at_ns;
};

inline std::mutex g_mutex;
inline std::vector<Delivery> g_deliveries;
inline int32_t g_results[EVNT_MGR_SLOT_NUM];
// While set, a receiver keeps the event manager busy this long (machine time) per event.
inline std::atomic<int64_t> g_busy_ms{0};
// While set, called by each receiver with its slot and the event as it got it (after the
// recording): what the module behind the slot would do at once.
using DeliveryAction = void (*)(int32_t slot, const EvntMsg& msg);
inline std::atomic<DeliveryAction> g_on_delivery{nullptr};

// A receiver in slot `Slot`: records what it got (the marker bytes as set during the call).
template <int32_t Slot>
int32_t receiver(const uint8_t* event) {
    Delivery d{Slot, {}, sys::monotonic_ns()};
    std::memcpy(&d.msg, event, sizeof d.msg);
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        g_deliveries.push_back(d);
    }
    if (DeliveryAction action = g_on_delivery.load(); action != nullptr) action(Slot, d.msg);
    if (int64_t ms = g_busy_ms.load(); ms > 0) sys::sleep_ns(ms * 1000000);
    return g_results[Slot];
}

inline EvntMsg msg(uint16_t code, std::vector<uint8_t> params = {}) {
    EvntMsg m{};
    m.source = EVNT_MGR_MODULE_ID;
    m.code = code;
    if (!params.empty()) std::memcpy(m.param, params.data(), params.size() < 24 ? params.size() : 24);
    return m;
}

// The routing records of the binary log: {code, slot (0xFFFF received), first param bytes}.
struct RouteRecord {
    uint16_t code;
    uint16_t slot;
    uint8_t param[5];
};
inline std::vector<RouteRecord> route_records() {
    std::vector<RouteRecord> out;
    for (const posix::BlogRecord& r : testkit::blog("/dev/blog_event")) {
        const std::vector<uint8_t>& b = r.bytes;
        if (b.size() < 16) continue;
        uint16_t id = static_cast<uint16_t>(b[1] | b[2] << 8);
        uint32_t code = uint32_t(b[3]) | uint32_t(b[4]) << 8 | uint32_t(b[5]) << 16 | uint32_t(b[6]) << 24;
        if (id != EVNT_MGR_BLOG_ID || code != 0x82000003) continue;
        RouteRecord rr{static_cast<uint16_t>(b[7] << 8 | b[8]), static_cast<uint16_t>(b[9] << 8 | b[10]), {}};
        std::memcpy(rr.param, &b[11], 5);
        out.push_back(rr);
    }
    return out;
}

// The deliveries of one code (to one slot, or to every slot for -1).
inline std::vector<Delivery> of(const std::vector<Delivery>& all, uint16_t code, int32_t slot = -1) {
    std::vector<Delivery> out;
    for (const Delivery& d : all) {
        if (d.msg.code == code && (slot < 0 || d.slot == slot)) out.push_back(d);
    }
    return out;
}

class EvntMachine : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::at_machine_end(evnt_mgr_End);
        systest::start_machine("evnt-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        ASSERT_TRUE(take_varsel_windows());
        {
            std::lock_guard<std::mutex> guard(g_mutex);
            g_deliveries.clear();
            std::memset(g_results, 0, sizeof g_results);
        }
        g_on_delivery.store(nullptr);
        EvntMgrReceivers receivers{};
        receivers.slots[EVNT_SLOT_REC] = receiver<EVNT_SLOT_REC>;
        receivers.slots[EVNT_SLOT_MEASURE] = receiver<EVNT_SLOT_MEASURE>;
        receivers.slots[EVNT_SLOT_MODE] = receiver<EVNT_SLOT_MODE>;
        receivers.slots[EVNT_SLOT_APP] = receiver<EVNT_SLOT_APP>;
        receivers.slots[EVNT_SLOT_MPR] = receiver<EVNT_SLOT_MPR>;
        receivers.slots[EVNT_SLOT_SOUND] = receiver<EVNT_SLOT_SOUND>;
        EVNT_MGR_SetReceivers(receivers);
        run_task(tsk_sys_timer_mgr);
        run_task(tsk_sys_rl);
        settle();
        run_task(tsk_evnt_mgr);
        settle();
    }
    // The tasks end with the machine: a case's event manager never serves the next case.
    void TearDown() override { testkit::end_machine(); }

    // Opens the event flow as the start-up sequence does, and forgets what that routed.
    void open_events() {
        EVNT_MGR_ReqStartEventNotify();
        settle();
        take();
    }

    // The end of the start-up for the held events: events open, and the first host
    // communication of the companion processor has come.
    void finish_start_up() {
        open_events();
        host_communication();
        take();
    }
    // One exchange of the companion processor: its bracket around nothing.
    void host_communication() {
        report(EXTIF_CMD_ID_HOST_COMM_START, {});
        report(EXTIF_CMD_ID_HOST_COMM_END, {});
        settle();
    }

    // A report of the companion processor: the event manager's EXTIF entry callback of the
    // command, with the record's first bytes.
    static int32_t report(uint32_t cmd_id, std::vector<uint8_t> data) {
        alignas(8) uint8_t record[256] = {};
        if (!data.empty()) std::memcpy(record, data.data(), data.size());
        ExtifCallback callback = extif_GetCallback(cmd_id);
        if (callback == nullptr) return -1;
        ExtifCmdDesc desc{cmd_id, EXTIF_KIND_INF, record};
        return callback(record, 0, &desc);
    }

    static std::vector<Delivery> take() {
        std::lock_guard<std::mutex> guard(g_mutex);
        std::vector<Delivery> out;
        out.swap(g_deliveries);
        return out;
    }
    sys::AttachThread attach_;
};

}  // namespace evnttest
