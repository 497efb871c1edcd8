// A fresh simulated machine with the media core's runtime started (as the camera's boot
// starts it), the console's output readable through the companion's end of the rings, the
// binary records of the event log readable from a mark, and a recorder of the events the
// application's callbacks receive.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "mpr/core/feature/fea_core.h"
#include "mpr/core/feature/fea_mem_info.h"
#include "mpr/if/dsc/fea_if.h"
#include "mpr/mmgrif/mmgr_if.h"
#include "mpr/mmgrif/tests/script_mmgr_if.h"
#include "mpr/mprif/mpr_core.h"
#include "mpr/mprif/mpr_if.h"
#include "mpr/utils/byte_order.h"
#include "mpr/utils/mpr_log.h"
#include "platform/sys/sys.h"
#include "sim/monitor/monitor_link.h"
#include "sim/testkit/testkit.h"
#include "mpr/mprif/tests/script_fea_core.h"

namespace mpriftest {

struct LogRecord {
    UInt32 main, sub, d1, d2, d3;
};

struct Event {
    UInt32 tgtId;
    UInt32 id;
    std::vector<UInt8> data;
    UInt32 size;
    bool nullData;
    void* p_this;
};

// What the application's callbacks heard, on whichever thread they ran.
class EventLog {
public:
    static EventLog& Get() {
        static EventLog s_log;
        return s_log;
    }
    static UInt32 Callback(UInt32 tgtId, UInt32 id, void* data, UInt32 size, void* p_this) {
        Event event{tgtId, id, {}, size, data == nullptr, p_this};
        if (data != nullptr) event.data.assign(static_cast<UInt8*>(data), static_cast<UInt8*>(data) + size);
        std::lock_guard<sys::Mutex> hold(Get().m_lock);
        Get().m_events.push_back(event);
        return 0;
    }
    std::vector<Event> Take() {
        std::lock_guard<sys::Mutex> hold(m_lock);
        std::vector<Event> taken;
        taken.swap(m_events);
        return taken;
    }
    // Waits until `count` events were heard (or `milliseconds` passed) and takes them.
    std::vector<Event> TakeWhenHeard(size_t count, int milliseconds) {
        for (int waited = 0; waited < milliseconds; ++waited) {
            {
                std::lock_guard<sys::Mutex> hold(m_lock);
                if (m_events.size() >= count) break;
            }
            MprUtil_SleepMilli(1);
        }
        return Take();
    }

private:
    sys::Mutex m_lock;
    std::vector<Event> m_events;
};

template <typename T>
T WordsOf(const Event& event) {
    T value{};
    std::memcpy(&value, event.data.data(), std::min(sizeof value, event.data.size()));
    return value;
}

inline UInt32 Word(const Event& event, size_t index) { return ByteOrder_WordLE32(event.data.data(), event.data.size(), index); }

class MprIfTest : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine(MachineName());
        FeaIf::mp_makeCore = ScriptFeaCore::Make;
        MMgrIf::mp_makeAviMMgr = ScriptMMgrIf::Make;
        MprCoreInitData data{};
        data.workAreaPhysical = sim::kMediaWorkAreaPhys;
        data.workAreaSize = sim::kMediaWorkAreaSize;
        data.streamAreaNum = 1;
        data.streamArea[0] = {sim::kMediaStreamAreaPhys, sim::kMediaStreamAreaSize, MemConfig::kStream};
        ASSERT_EQ(MprCore::Init(&data), 0u);
        m_link.read_until("MON>", kTimeout);
        EventLog::Get().Take();
    }
    // The case's machine ends with it: the media core and everything the case made in it.
    void TearDown() override { MprMov_End(); }
    virtual const char* MachineName() const { return "mprif"; }

    // The interface created and initialised as the media server does it at its start.
    void Create(bool withCallback = true) {
        ASSERT_EQ(MprMov_SetCreateParam_WorkArea(sim::kMediaWorkAreaPhys, sim::kMediaWorkAreaSize), 0u);
        ASSERT_EQ(MprMov_SetCreateParam_SupportContents(0x1C), 0u);
        ASSERT_EQ(MprMov_SetCreateParam_GpsParam(1), 0u);
        MprMovCreateParam param = {"DSC-CAMERA", "VENDOR", 0};
        ASSERT_EQ(MprMov_Create(&param), 0u);
        ASSERT_EQ(MprMov_Init(), 0u);
        if (withCallback) {
            ASSERT_EQ(MprMov_SetCallbackFunc(EventLog::Callback, 7, &m_owner), 0u);
        }
        Console();
    }

    // A manager for the card, with the application's callback registered for it.
    UInt32 NewCardManager() {
        MprMovDscAviMMgrParam param = {0, 0, "/dev/vx", "vx:", 40000, 1};
        UInt32 mmgrId = 0;
        EXPECT_EQ(MprMov_NewDscAviMMgr(&param, &mmgrId), 0u);
        EXPECT_EQ(MprMov_SetCallbackFuncForMMgr(mmgrId, EventLog::Callback, 9, &m_owner), 0u);
        return mmgrId;
    }

    static ScriptFeaCore& Core() { return ScriptFeaCore::Get(); }
    static bool WaitCore() { return ScriptFeaCore::Get().WaitIdle(5000); }

    // Everything the console printed since the last call.
    std::string Console() { return m_link.read(); }
    std::string Run(const std::string& line) { return m_link.command(line, "MON>", kTimeout); }

    static UInt32 LogMark() { return log_template::m_pLogMngInfo->index; }
    static std::vector<LogRecord> LogSince(UInt32 mark) {
        std::vector<LogRecord> records;
        for (UInt32 i = mark; i != log_template::m_pLogMngInfo->index; i = (i + 1) % log::GetTableNum()) {
            const UInt8* r = log_template::m_pBuffer + i * 16;
            records.push_back({r[5], UInt32(r[6] | r[7] << 8), UInt32(r[8] | r[9] << 8), UInt32(r[10] | r[11] << 8),
                               UInt32(r[12] | r[13] << 8)});
        }
        return records;
    }
    static bool HasRecord(const std::vector<LogRecord>& records, UInt32 main, UInt32 sub) {
        for (const LogRecord& r : records) {
            if (r.main == main && r.sub == sub) return true;
        }
        return false;
    }
    static std::optional<LogRecord> FindRecord(const std::vector<LogRecord>& records, UInt32 main, UInt32 sub) {
        for (const LogRecord& r : records) {
            if (r.main == main && r.sub == sub) return r;
        }
        return std::nullopt;
    }

    static constexpr int64_t kTimeout = 60LL * 1000 * 1000 * 1000;  // machine time
    sys::AttachThread m_attached;
    sim::MonitorLink m_link;
    int m_owner = 0;
};

}  // namespace mpriftest
