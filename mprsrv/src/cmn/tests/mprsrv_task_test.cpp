// The server's own task, on its own thread: requests posted to mailbox 14 run their charts
// and the application hears each transition's end.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "app/core/cmn.h"
#include "mprsrv/src/cmn/mprsrv.h"
#include "mprsrv/src/cmn/mprsrv_tc.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"

namespace {

sys::Mutex s_task_reports_lock;
sys::CondVar s_task_reports_came;
std::vector<std::pair<uint16_t, uint16_t>> s_task_reports;  // {id, data size}

int32_t task_record_report(const MprsrvAppMsg* record) {
    std::lock_guard<sys::Mutex> hold(s_task_reports_lock);
    s_task_reports.emplace_back(record->event_id, record->length);
    s_task_reports_came.broadcast();
    return 0;
}

std::vector<std::pair<uint16_t, uint16_t>> task_reports() {
    std::lock_guard<sys::Mutex> hold(s_task_reports_lock);
    return s_task_reports;
}

// Waits (on the machine's clock, 10 s at most) until `count` reports have come.
bool wait_reports(size_t count) {
    int64_t deadline = sys::monotonic_ns() + 10 * sys::kNsPerSec;
    std::lock_guard<sys::Mutex> hold(s_task_reports_lock);
    while (s_task_reports.size() < count) {
        if (!s_task_reports_came.wait_until_monotonic(s_task_reports_lock, deadline)) return false;
    }
    return true;
}

void post(uint32_t category, uint32_t id, uint32_t callback) {
    MprsrvMessage message{};
    message.moduleId = MPRSRV_MODULE_APP;
    message.category = category;
    message.kind = MPRSRV_KIND_REQUEST;
    message.id = id;
    std::memcpy(message.param, &callback, sizeof callback);
    message.paramSize = sizeof callback;
    ASSERT_EQ(0, CMN_SndMbf(MPRSRV_MBF, &message, sizeof message));
}

// The case's reports start from none; its task ends with its machine, so that it takes
// nothing from a later case's mailbox.
class MprsrvTask : public ::testing::Test {
protected:
    void SetUp() override {
        std::lock_guard<sys::Mutex> hold(s_task_reports_lock);
        s_task_reports.clear();
    }
    void TearDown() override {
        MPRSRV_SetCallbackFunc(nullptr);
        testkit::end_machine();
    }
};

TEST_F(MprsrvTask, RunsRequestsFromItsMailboxAndReportsTheirEnds) {
    testkit::fresh_machine("mprsrv-task");
    CMN_CreateOsalObjects();
    MPRSRV_SetCallbackFunc(task_record_report);
    sys::ThreadHandle handle = nullptr;
    sys::ThreadAttr attr;
    attr.name = "tsk_mprsrv";
    ASSERT_EQ(0, sys::thread_create(&handle, attr, [](void*) -> void* {
        tsk_mprsrv();
        return nullptr;
    }, nullptr));
    post(MPRSRV_CTG_PLAY, 0x7404002, 4);   // playback standby
    ASSERT_TRUE(wait_reports(1));
    post(MPRSRV_CTG_REC, 0x7204004, 1);    // recording: waits for PLAY to leave
    post(MPRSRV_CTG_PLAY, 0x7404005, 6);   // play a movie
    ASSERT_TRUE(wait_reports(2));
    post(MPRSRV_CTG_PLAY, 0x7404001, 5);   // leave playback: the recording request runs
    ASSERT_TRUE(wait_reports(4));
    std::vector<std::pair<uint16_t, uint16_t>> expected = {{4, 4}, {6, 60}, {5, 4}, {1, 4}};
    EXPECT_EQ(expected, task_reports());
}

}  // namespace
