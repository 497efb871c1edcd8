// Drives the server's dispatcher on the test's thread: requests go straight to
// mprsrv_ProcMsg, and what the server posts to its own mailbox (chart results) is taken from
// mailbox 14 and processed in turn, as the server task would.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/core/cmn.h"
#include "mprsrv/src/cmn/mprsrv.h"
#include "mprsrv/src/cmn/mprsrv_log.h"
#include "mprsrv/src/cmn/mprsrv_srv.h"
#include "platform/bytes/byte_order.h"
#include "sim/testkit/testkit.h"

struct AppReport {
    uint16_t id;
    std::vector<uint8_t> data;
    uint32_t word(size_t index) const { return ByteOrder_WordLE32(data.data(), data.size(), index); }
};

inline std::vector<AppReport>& app_reports() {
    static std::vector<AppReport> reports;
    return reports;
}

inline int32_t record_app_report(const MprsrvAppMsg* record) {
    AppReport report{record->event_id, {}};
    const uint8_t* bytes = static_cast<const uint8_t*>(record->payload);
    if (bytes != nullptr) report.data.assign(bytes, bytes + record->length);
    app_reports().push_back(report);
    return 0;
}

// Another task's part that a test program stands in for, run whenever the server's own
// mailbox is empty: true when it posted the server something (the chart commands' tests
// answer the file server's requests of the media-information tails here).
using ServerSideTask = bool (*)();
inline ServerSideTask& server_side_task() {
    static ServerSideTask task = nullptr;
    return task;
}

class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("mprsrv");
        CMN_CreateOsalObjects();
        // As the server's task starts: no power request or USB entry of a case before.
        mprsrv_ResetPower();
        mprsrv_Init();
        mprsrv_ClearScripts();
        mprsrv_ClearStepTrace();
        app_reports().clear();
        MPRSRV_SetCallbackFunc(record_app_report);
    }
    // The scripted steps go with the case that scripted them: a later case (the server's own
    // task among them) runs the charts as they are built.
    void TearDown() override {
        MPRSRV_SetCallbackFunc(nullptr);
        mprsrv_ClearScripts();
        mprsrv_ClearStepTrace();
    }

    static MprsrvMessage request(uint16_t module, uint32_t id, uint32_t word0 = 0) {
        MprsrvMessage message{};
        message.moduleId = module;
        uint32_t bits = (id >> 16) & 0xFF;
        message.category = bits == 0x10 ? 2 : bits == 0x20 ? 3 : bits == 0x40 ? 4 : bits == 0x80 ? 5 : 0;
        message.kind = MPRSRV_KIND_REQUEST;
        message.id = id;
        std::memcpy(message.param, &word0, 4);
        message.paramSize = 4;
        return message;
    }
    static MprsrvMessage async(uint32_t category, uint32_t id) {
        MprsrvMessage message{};
        message.moduleId = MPRSRV_MODULE_SELF;
        message.category = category;
        message.kind = MPRSRV_KIND_ASYNC;
        message.id = id;
        return message;
    }
    static MprsrvMessage completion(uint32_t id) {
        MprsrvMessage message{};
        message.moduleId = MPRSRV_MODULE_SELF;
        message.kind = MPRSRV_KIND_COMPLETION;
        message.id = id;
        return message;
    }
    // Processes the message, then every message the server posted to itself.
    void send(const MprsrvMessage& message) {
        ASSERT_EQ(0, mprsrv_ProcMsg(&message));
        pump();
    }
    void pump() {
        MprsrvMessage posted{};
        for (;;) {
            while (CMN_RcvMbfTmo(MPRSRV_MBF, &posted, 0) > 0) {
                ASSERT_EQ(0, mprsrv_ProcMsg(&posted));
            }
            ServerSideTask side = server_side_task();
            if (side == nullptr || !side()) return;
        }
    }
    // The charts started so far, "<chart id>" a start.
    static std::vector<uint32_t> charts_run(uint32_t category) {
        std::vector<uint32_t> charts;
        std::string prefix = std::to_string(category) + "/";
        for (const std::string& line : mprsrv_StepTrace()) {
            if (line.compare(0, prefix.size(), prefix) != 0) continue;
            uint32_t chart = static_cast<uint32_t>(std::stoul(line.substr(prefix.size())));
            size_t slash = line.find('/', prefix.size());
            uint32_t step = static_cast<uint32_t>(std::stoul(line.substr(slash + 1)));
            if (step == 255) charts.push_back(chart);
        }
        return charts;
    }
    static std::vector<uint16_t> report_ids() {
        std::vector<uint16_t> ids;
        for (const AppReport& report : app_reports()) ids.push_back(report.id);
        return ids;
    }
};
