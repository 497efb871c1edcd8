// The IPCM ports: opening and binding, the receive loop, the send routine, trace and log.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/core/cmn.h"
#include "app/extif/extif.h"
#include "app/extif/tests/ipcm_double.h"
#include "platform/posix/sched_clock.h"
#include "sim/testkit/testkit.h"

namespace {

using ipcm_test::IpcmDouble;
using ipcm_test::message;
using ipcm_test::wait_until;

std::vector<uint32_t> table_ids() {
    std::vector<uint32_t> ids;
    for (const IpcmPortRow& row : ipcm_portTable) ids.push_back(row.message_id);
    return ids;
}

// The thread is not joined, so the task may run on after the test. ASSERT leaves just this helper;
// the test itself continues with the failure recorded.
void start_receive_task() {
    sys::ThreadHandle h;
    ASSERT_EQ(sys::thread_create(&h, {}, [](void*) -> void* {
        tsk_sys_ipcm();
        return nullptr;
    }, nullptr), 0);
}

// The event records of the IPCM (event id 135): {1, id, code, nine data bytes}.
std::vector<posix::BlogRecord> ipcm_records() {
    std::vector<posix::BlogRecord> out;
    for (posix::BlogRecord& r : testkit::blog("/dev/blog_event")) {
        // The id is stored low byte first in bytes 1 and 2. Records shorter than 16 bytes are
        // dropped first, which lets the helpers below index up to byte 13 without a check.
        if (r.bytes.size() >= 16 && (r.bytes[1] | r.bytes[2] << 8) == IPCM_BLOG_ID) out.push_back(std::move(r));
    }
    return out;
}

uint32_t record_code(const posix::BlogRecord& r) {
    return uint32_t(r.bytes[3]) | uint32_t(r.bytes[4]) << 8 | uint32_t(r.bytes[5]) << 16 | uint32_t(r.bytes[6]) << 24;
}
// Returns seven of the nine data bytes, 7 to 13 of the record; the last two are left out of the
// comparisons.
std::vector<uint8_t> record_data(const posix::BlogRecord& r) {
    return std::vector<uint8_t>(r.bytes.begin() + 7, r.bytes.begin() + 14);
}

class IpcmPorts : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("ipcm");
        CMN_Setconf_Param();
        CMN_SchedClockOpen();
        // The port table is global and keeps its descriptors from one test to the next. Without
        // the close, `ipcm_Open` could meet rows that belong to an earlier device.
        ipcm_Close();  // rows of an earlier machine
        ipcm_printf = 0;
        EXTIF_Init();
    }
    // Members are built in this order and before `SetUp` runs, so the thread is attached first and
    // the device is registered next.
    sys::AttachThread attach_;
    IpcmDouble& dev_ = IpcmDouble::install();
};

TEST_F(IpcmPorts, OpenBindsEveryPortOnceAndASecondOpenDoesNothing) {
    ipcm_Init();
    ASSERT_EQ(ipcm_Open(), 0);
    EXPECT_EQ(m_isPortOpen, 1);
    std::vector<uint32_t> bound = dev_.bound_ids();
    std::vector<uint32_t> expected = table_ids();
    // Both lists are sorted because only the set of ids matters here, not the order of binding.
    // The sorted list also lets `adjacent_find` detect a duplicate id.
    std::sort(bound.begin(), bound.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(bound, expected);
    EXPECT_EQ(std::adjacent_find(expected.begin(), expected.end()), expected.end()) << "one row per id";

    EXPECT_EQ(ipcm_Open(), 0);
    // The count still equals one open per row after two calls, so the second call opened nothing.
    EXPECT_EQ(dev_.open_count(), IPCM_PORT_NUM);
}

TEST_F(IpcmPorts, AFailedOpenOrBindLeavesThatRowAndTheRestClosed) {
    struct Case {
        const char* what;
        int fail_open;
        uint32_t fail_connect;
        int failing_row;
    } cases[] = {
        {"open of row 5", 5, 0, 5},
        {"bind of row 8 (MID_STILL_PLAY)", -1, 0x0310, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Opens are numbered per device, so each case closes the table and installs a new one;
        // otherwise row 5 would not be open number 5.
        ipcm_Close();
        IpcmDouble& dev = IpcmDouble::install();
        dev.fail_open_at(c.fail_open);
        dev.fail_connect_of(c.fail_connect);
        ipcm_Init();
        EXPECT_EQ(ipcm_Open(), -1);
        EXPECT_EQ(m_isPortOpen, 0);
        for (int i = 0; i < IPCM_PORT_NUM; ++i) {
            // Opening stops at the first failure and does not undo earlier rows. With a failing
            // bind at row 8, rows 0 to 7 stay open and bound, while row 8 goes back to -1 although
            // its open had succeeded.
            if (i < c.failing_row) EXPECT_GE(ipcm_portTable[i].fd, 0) << i;
            else EXPECT_EQ(ipcm_portTable[i].fd, -1) << i;  // never a closed or host number
        }
        EXPECT_EQ(dev.bound_ids().size(), static_cast<size_t>(c.failing_row));
    }
}

TEST_F(IpcmPorts, WithoutTheDeviceTheTaskWaitsWithoutReadingAnything) {
    // Must come before the task starts, or the task could still open its ports.
    posix::unregister_node("/dev/ipcm");
    start_receive_task();
    ASSERT_GE(posix::sched_clock_wait("tsk_sys_ipcm", 0, sys::monotonic_ns() + 5 * sys::kNsPerSec), 0);
    sys::sleep_ns(2 * sys::kNsPerSec);  // time moves: the task blocks instead of spinning
    for (const IpcmPortRow& row : ipcm_portTable) EXPECT_EQ(row.fd, -1);
    EXPECT_EQ(m_isPortOpen, 0);
    EXPECT_TRUE(ipcm_records().empty());
}

TEST_F(IpcmPorts, SendWritesOnTheIdsPortAndLogsAllButDirectionDetection) {
    ipcm_Init();
    ASSERT_EQ(ipcm_Open(), 0);
    struct Case {
        uint32_t message_id;
        uint16_t code;
        int32_t result;
        bool written;
        bool logged;
    } cases[] = {
        {0x0410, 0x0000, 0, true, true},
        {0x9999, 0x0001, -1, false, true},  // no port: refused, still traced and logged
        {0x1410, 0x0004, 0, true, false},   // sent continuously: not logged
        {0x1410, 0x0005, 0, true, true},
    };
    size_t written = 0, logged = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message_id);
        std::vector<uint8_t> m = message(c.code, {0xaa});
        EXPECT_EQ(ipcm_Send(7, 9, c.message_id, m.data(), IPCM_MSG_SIZE), c.result);
        // Running totals over the cases; a bool adds 0 or 1. Comparing them with the list sizes
        // also shows that a case wrote or logged nothing extra.
        written += c.written;
        logged += c.logged;
        std::vector<ipcm_test::SentMessage> sent = dev_.sent();
        ASSERT_EQ(sent.size(), written);
        if (c.written) {
            EXPECT_EQ(sent.back().message_id, c.message_id);
            EXPECT_EQ(sent.back().bytes, m);
        }
        std::vector<posix::BlogRecord> records = ipcm_records();
        ASSERT_EQ(records.size(), logged);
        if (c.logged) {
            EXPECT_EQ(record_code(records.back()), IPCM_BLOG_SENT);
            // The record holds id and code high byte first, the reverse of the code in the message
            // itself. For 0x0410 with code 0 this gives 04 10 00 00, and the payload byte 0xaa
            // does not appear.
            std::vector<uint8_t> data = {static_cast<uint8_t>(c.message_id >> 8), static_cast<uint8_t>(c.message_id),
                                         static_cast<uint8_t>(c.code >> 8), static_cast<uint8_t>(c.code), 0, 0, 0};
            EXPECT_EQ(record_data(records.back()), data);
        }
    }
}

TEST_F(IpcmPorts, TheTraceLineIsPrintedOnlyWhileSwitchedOn) {
    std::vector<uint8_t> m = message(0x8002, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 4);
    testing::internal::CaptureStdout();
    ipcm_TraceSend(0x0800, m.data());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    ipcm_printf = 1;
    // Lines show the bytes as they lie in the message, in groups of four: attribute 4 and code
    // 0x8002 print as 04000280. The id selects the name, and 0x0105 has none.
    testing::internal::CaptureStdout();
    ipcm_TraceRecv(0x0800, m.data());
    ipcm_TraceSend(0x0105, m.data());
    ipcm_printf = 0;
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "<IPCM>[AV->HOST]id=0x0800(MID_CAM            )  04000280 01020304 05060708 090a0b0c 0d0e0f10\n"
              "<IPCM>[HOST->AV]id=0x0105(MID_???            )  04000280 01020304 05060708 090a0b0c 0d0e0f10\n");
}

TEST_F(IpcmPorts, NamesArePaddedAndUnknownIdsPrintAsUnknown) {
    // Names are 19 characters wide, which keeps the columns of the trace aligned. The longest one
    // here, MID_STILL_HISTOGRAM, fills the width without padding.
    EXPECT_STREQ(ipcm_GetMidName(0x0350), "MID_STILL_HISTOGRAM");
    EXPECT_STREQ(ipcm_GetMidName(0x4014), "MID_MDC_MAIN_LV    ");
    EXPECT_STREQ(ipcm_GetMidName(0x0150), "MID_???            ");
    EXPECT_STREQ(ipcm_GetMidName(0x4015), "MID_???            ");
    EXPECT_STREQ(ipcm_GetMidName(0x0530), "MID_???            ");
    EXPECT_STREQ(ipcm_GetMidName(0x7777), "MID_???            ");
}

TEST_F(IpcmPorts, EveryReceivedMessageIsLoggedAndOnlyUsedIdsReachExtif) {
    start_receive_task();
    // The task opens its ports on its own thread, and a message for an id that is not bound yet
    // reaches nobody. Each `inject` below must return 1 for the same reason.
    ASSERT_TRUE(wait_until([&] { return dev_.bound_ids().size() == IPCM_PORT_NUM; }));
    testing::internal::CaptureStderr();
    // An id EXTIF reads (with an unknown code), an id without handler, an ignored id.
    ASSERT_EQ(dev_.inject(0x0410, message(0x7777, {3})), 1);
    ASSERT_EQ(dev_.inject(0x0530, message(0x0009, {2})), 1);
    ASSERT_EQ(dev_.inject(0x1400, message(0x0000, {1})), 1);
    // The capture may end only after the third record has appeared, or a late console line would
    // be missed. The single line expected comes from the id EXTIF reads; the other two leave just
    // their records.
    ASSERT_TRUE(wait_until([&] { return ipcm_records().size() == 3; }));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "!!! [ExtIF]NULL_id:a8 Msg_id:410 cmdId:7777 !!!\n");
    std::vector<posix::BlogRecord> records = ipcm_records();
    const std::vector<uint8_t> expected[] = {
        {0x04, 0x10, 0x77, 0x77, 0, 0, 0}, {0x05, 0x30, 0x00, 0x09, 0, 0, 0}, {0x14, 0x00, 0x00, 0x00, 0, 0, 0}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(record_code(records[i]), IPCM_BLOG_RECEIVED);
        EXPECT_EQ(record_data(records[i]), expected[i]);
    }
    EXPECT_TRUE(dev_.sent().empty());
}

// A port whose descriptor reports only an error leaves the receive set, with a console
// line; the other ports go on.
TEST_F(IpcmPorts, ABrokenPortLeavesTheReceiveSetWithAConsoleLine) {
    start_receive_task();
    ASSERT_TRUE(wait_until([&] { return dev_.bound_ids().size() == IPCM_PORT_NUM; }));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The port is broken before the other message is injected, and that message must still be
    // logged. The drop line has to appear once: a port left in the set would go on reporting its
    // error.
    dev_.break_port(0x0410);
    ASSERT_EQ(dev_.inject(0x0530, message(0x0009, {2})), 1);
    ASSERT_TRUE(wait_until([&] { return ipcm_records().size() == 1; }));
    std::string err = testing::internal::GetCapturedStderr();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "<IPCM> port 0x0410 dropped from the receive set\n");
    EXPECT_EQ(err, "");
}

}  // namespace
