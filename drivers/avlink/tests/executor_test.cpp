// The register executor: cells of every kind on the work thread, the shadow they keep,
// retries, timers, and a stop that leaves no completion behind.
#include "drivers/avlink/tests/avlink_fixture.h"
#include "platform/klib/sched.h"

namespace avlink_test {
namespace {

Results* g_results;
int g_retry_calls;
int g_retries_before_done;

const hdmi_reg_desc addr_72F2_3_0 = HDMI_REG_BITS(0x72F2, 3, 0);
const hdmi_reg_desc addr_7244 = HDMI_REG_BYTE(0x7244);
const hdmi_reg_desc addr_7240_0 = HDMI_REG_BIT(0x7240, 0);
const hdmi_reg_desc addr_7010 = HDMI_REG_BYTE(0x7010);
const hdmi_reg_desc addr_7E00 = HDMI_REG_BYTE(0x7E00);

class RegisterExecutor : public Bus {
protected:
    void SetUp() override {
        Bus::SetUp();
        g_results = &results_;
        g_retry_calls = 0;
        ASSERT_EQ(hdmi_tx_init_connection(&conn_), 0);
    }
    void TearDown() override {
        hdmi_tx_release_connection(&conn_);
        g_results = nullptr;
        Bus::TearDown();
    }
    static void completed(hdmi_tx_connection*, int result) { g_results->add(result); }

    // Runs cells as one job and waits for its completion; the job's result.
    int run(const hdmi_tx_cell* cells, int count, int64_t ms = 2000) {
        size_t before = results_.size();
        if (cells != nullptr) {
            EXPECT_EQ(hdmi_tx_add_exec_cell_ptr(&conn_, cells, count), 0);
        }
        EXPECT_EQ(hdmi_tx_run_executor(&conn_, completed), 0);
        if (!results_.wait(before + 1, ms)) return 1000;
        return results_.values.back();
    }

    Results results_;
    hdmi_tx_connection conn_{};
};

int retry_then_done(hdmi_tx_connection*) { return ++g_retry_calls <= g_retries_before_done ? HDMI_TX_RETRY : HDMI_TX_DONE; }

TEST_F(RegisterExecutor, AJobOfNoArraysCompletesAtOnceOnTheThread) {
    EXPECT_EQ(run(nullptr, 0), 0);
    EXPECT_EQ(results_.threads.back(), "hdmi_workqueue");
    EXPECT_EQ(hdmi_tx_run_executor(&conn_, nullptr), -EINVAL);
}

TEST_F(RegisterExecutor, CellsWriteReadAndKeepTheShadow) {
    EXPECT_EQ(hdmi_tx_get_shadow_value(&addr_7244), 0x79);  // power-on value
    EXPECT_EQ(addr_72F2_3_0.mask, 0x0F);
    EXPECT_EQ(addr_7240_0.mask, 0x01);
    sim::hdmi::set_reg(0x7E00, 0x9C);
    const hdmi_tx_cell cells[] = {
        {HDMI_TX_WRITE_ASYNC, &addr_72F2_3_0, 0x5, nullptr},
        {HDMI_TX_WRITE_SYNC, &addr_7240_0, 1, nullptr},
        {HDMI_TX_SET_SHADOW, &addr_7244, 0x42, nullptr},  // the shadow only
        {HDMI_TX_READ_ASYNC, &addr_7E00, HDMI_TX_NO_VALUE, nullptr},
    };
    ASSERT_EQ(run(cells, 4), 0);
    EXPECT_EQ(sim::hdmi::reg(0x72F2), 0x05);
    EXPECT_EQ(sim::hdmi::reg(0x7240), 0x01);
    EXPECT_EQ(sim::hdmi::reg(0x7244), 0x79);
    EXPECT_EQ(hdmi_tx_get_shadow_value(&addr_7244), 0x42);
    EXPECT_EQ(hdmi_tx_get_shadow_value(&addr_7E00), 0x9C);

    // -1 writes the shadow byte as it is.
    const hdmi_tx_cell as_is[] = {{HDMI_TX_WRITE_ASYNC, &addr_7244, HDMI_TX_SHADOW_AS_IS, nullptr}};
    ASSERT_EQ(run(as_is, 1), 0);
    EXPECT_EQ(sim::hdmi::reg(0x7244), 0x42);

    // Bursts through the transfer buffer.
    const uint8_t packet[5] = {0x82, 0x02, 0x0D, 0x11, 0x22};
    ASSERT_EQ(hdmi_tx_set_write_buffer(&conn_, packet, 5), 0);
    const hdmi_tx_cell burst[] = {{HDMI_TX_WRITE_SYNC_BURST, &addr_7010, HDMI_TX_NO_VALUE, nullptr}};
    ASSERT_EQ(run(burst, 1), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(sim::hdmi::reg(uint16_t(0x7010 + i)), packet[i]);
    ASSERT_EQ(hdmi_tx_set_read_size(&conn_, 5), 0);
    std::memset(conn_.buffer, 0, sizeof conn_.buffer);
    const hdmi_tx_cell read_burst[] = {{HDMI_TX_READ_ASYNC_BURST, &addr_7010, HDMI_TX_NO_VALUE, nullptr}};
    ASSERT_EQ(run(read_burst, 1), 0);
    uint8_t out[16] = {};
    EXPECT_EQ(hdmi_tx_get_read_buffer(&conn_, out, 4), -EINVAL);
    ASSERT_EQ(hdmi_tx_get_read_buffer(&conn_, out, sizeof out), 5);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 5), std::vector<uint8_t>(packet, packet + 5));
}

TEST_F(RegisterExecutor, TwentyRetriesThenDoneSucceedsATwentyFirstFails) {
    const hdmi_tx_cell cells[] = {{HDMI_TX_FUNCTION, nullptr, HDMI_TX_NO_VALUE, retry_then_done}};
    g_retries_before_done = 20;
    int64_t start = sys::monotonic_ns();
    EXPECT_EQ(run(cells, 1), 0);
    EXPECT_EQ(g_retry_calls, 21);
    EXPECT_GE(sys::monotonic_ns() - start, (20 * 2 - 1) * 10 * kMs);  // two ticks a retry (the first one partly gone)
    g_retry_calls = 0;
    g_retries_before_done = 21;
    EXPECT_EQ(run(cells, 1), -EIO);
    EXPECT_EQ(g_retry_calls, 21);
}

TEST_F(RegisterExecutor, ResultsAndFailuresSteerTheJob) {
    struct Case {
        const char* what;
        hdmi_tx_cell cell;
        int expected;
    };
    const Case cases[] = {
        {"a callback's error", {HDMI_TX_FUNCTION, nullptr, HDMI_TX_NO_VALUE, [](hdmi_tx_connection*) { return -ENOSPC; }}, -ENOSPC},
        {"a positive end", {HDMI_TX_FUNCTION, nullptr, HDMI_TX_NO_VALUE, [](hdmi_tx_connection*) { return 7; }}, 0},
        {"no such kind", {13, nullptr, HDMI_TX_NO_VALUE, nullptr}, -EINVAL},
        {"a replaced cell", {HDMI_TX_REPLACE, nullptr, HDMI_TX_NO_VALUE, [](hdmi_tx_connection* c) {
             hdmi_tx_cell next;
             hdmi_tx_set_replace_data(&next, HDMI_TX_WRITE_SYNC, &addr_7244, 0x24, nullptr);
             hdmi_tx_set_replace_cell(c, &next);
             return 0;
         }}, 0},
    };
    const hdmi_tx_cell after = {HDMI_TX_SET_SHADOW, &addr_7240_0, 1, nullptr};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hdmi_tx_set_shadow_value(&addr_7240_0, 0);
        ASSERT_EQ(hdmi_tx_add_exec_cell_ptr(&conn_, &c.cell, 1), 0);
        ASSERT_EQ(hdmi_tx_add_exec_cell_ptr(&conn_, &after, 1), 0);
        EXPECT_EQ(run(nullptr, 0), c.expected);
        // Only a job that went on reaches the second array.
        EXPECT_EQ(hdmi_tx_get_shadow_value(&addr_7240_0) & 1, c.expected == 0 && c.cell.kind == HDMI_TX_REPLACE ? 1 : 0);
    }
    EXPECT_EQ(sim::hdmi::reg(0x7244), 0x24);

    // A transfer that fails fails the job with its error.
    sim::i2c::detach(0x39);
    const hdmi_tx_cell write[] = {{HDMI_TX_WRITE_SYNC, &addr_7244, 1, nullptr}};
    EXPECT_EQ(run(write, 1), -ENODEV);
    const hdmi_tx_cell write_async[] = {{HDMI_TX_WRITE_ASYNC, &addr_7244, 1, nullptr}};
    EXPECT_EQ(run(write_async, 1), -ENODEV);
}

TEST_F(RegisterExecutor, TimerAndSleepCellsWaitTheirTime) {
    const hdmi_tx_cell cells[] = {
        {HDMI_TX_TIMER, nullptr, 10, nullptr},  // ticks
        {HDMI_TX_SLEEP, nullptr, 5, nullptr},   // tens of milliseconds
        {HDMI_TX_TIMER, nullptr, 0, nullptr},
    };
    int64_t start = sys::monotonic_ns();
    EXPECT_EQ(run(cells, 3), 0);
    int64_t took = sys::monotonic_ns() - start;
    EXPECT_GE(took, 140 * kMs);  // ten ticks, the first one partly gone, and 50 ms
    EXPECT_LT(took, 300 * kMs);
}

TEST_F(RegisterExecutor, AStoppedJobCallsNoCompletionAndRunsAgainAtOnce) {
    // The write's frame never ends: the stop comes while it is in flight.
    sim::i2c::hang_frames(1);
    const hdmi_tx_cell cells[] = {{HDMI_TX_WRITE_ASYNC, &addr_7244, 0x10, nullptr}};
    ASSERT_EQ(hdmi_tx_add_exec_cell_ptr(&conn_, cells, 1), 0);
    ASSERT_EQ(hdmi_tx_run_executor(&conn_, completed), 0);
    sys::sleep_ns(5 * kMs);
    EXPECT_EQ(hdmi_tx_run_executor(&conn_, completed), -EBUSY);
    hdmi_tx_stop_executor(&conn_);
    EXPECT_EQ(run(nullptr, 0), 0);
    sys::sleep_ns(300 * kMs);  // the late end of the write (a time-out) changes nothing
    EXPECT_EQ(results_.size(), 1u);

    // A timer cell stopped while it waits.
    const hdmi_tx_cell timer[] = {{HDMI_TX_TIMER, nullptr, 20, nullptr}};
    ASSERT_EQ(hdmi_tx_add_exec_cell_ptr(&conn_, timer, 1), 0);
    ASSERT_EQ(hdmi_tx_run_executor(&conn_, completed), 0);
    sys::sleep_ns(50 * kMs);
    hdmi_tx_stop_executor(&conn_);
    sys::sleep_ns(300 * kMs);
    EXPECT_EQ(results_.size(), 1u);
}

// A completion that, like the watch's, starts the next job itself (a wait of 20 ticks)
// after a pause on the work thread, once.
int g_reruns_left;
int g_rerun_result;

void rerun_after_a_pause(hdmi_tx_connection* conn, int result) {
    g_results->add(result);
    if (g_reruns_left <= 0) return;
    g_reruns_left--;
    msleep(50);
    static const hdmi_tx_cell wait[] = {{HDMI_TX_TIMER, nullptr, 20, nullptr}};
    g_rerun_result = hdmi_tx_add_exec_cell_ptr(conn, wait, 1);
    if (g_rerun_result == 0) g_rerun_result = hdmi_tx_run_executor(conn, [](hdmi_tx_connection*, int r) { g_results->add(r); });
}

TEST_F(RegisterExecutor, AStopWhileTheCompletionStartsTheNextJobStopsThatJob) {
    g_reruns_left = 1;
    g_rerun_result = 1000;
    ASSERT_EQ(hdmi_tx_run_executor(&conn_, rerun_after_a_pause), 0);
    sys::sleep_ns(20 * kMs);  // the first job has ended; its completion pauses
    hdmi_tx_stop_executor(&conn_);
    EXPECT_EQ(g_rerun_result, 0);  // the next job began while the stop waited ...
    EXPECT_EQ(conn_.running, 0);   // ... and is stopped, its host connection let go
    EXPECT_EQ(conn_.host, nullptr);
    sys::sleep_ns(300 * kMs);
    EXPECT_EQ(results_.size(), 1u);
    EXPECT_EQ(run(nullptr, 0), 0);  // runs again at once
}

TEST_F(RegisterExecutor, AReleasedConnectionStartsNoJobAndOpensNoHost) {
    // A job begun by a completion while the release waits fails and holds nothing.
    g_reruns_left = 1;
    g_rerun_result = 1000;
    ASSERT_EQ(hdmi_tx_run_executor(&conn_, rerun_after_a_pause), 0);
    sys::sleep_ns(20 * kMs);
    hdmi_tx_release_connection(&conn_);
    EXPECT_EQ(g_rerun_result, -ENODEV);
    EXPECT_EQ(conn_.running, 0);
    EXPECT_EQ(conn_.host, nullptr);
    // And one begun after it.
    EXPECT_EQ(hdmi_tx_run_executor(&conn_, completed), -ENODEV);
    EXPECT_EQ(hdmi_tx_set_transfer_mode(&conn_, 1), -ENODEV);
    EXPECT_EQ(conn_.host, nullptr);
    sys::sleep_ns(300 * kMs);
    EXPECT_EQ(results_.size(), 1u);
}

TEST_F(RegisterExecutor, AJobThatCannotOpenItsHostLeavesNoCellsForTheNextJob) {
    // A stopped connection has let its host connection go; the next run opens one.
    const hdmi_tx_cell timer[] = {{HDMI_TX_TIMER, nullptr, 20, nullptr}};
    ASSERT_EQ(hdmi_tx_add_exec_cell_ptr(&conn_, timer, 1), 0);
    ASSERT_EQ(hdmi_tx_run_executor(&conn_, completed), 0);
    sys::sleep_ns(20 * kMs);
    hdmi_tx_stop_executor(&conn_);
    ASSERT_EQ(conn_.host, nullptr);

    sim::hdmi::set_reg(0x7010, 0x00);
    const hdmi_tx_cell write[] = {{HDMI_TX_WRITE_ASYNC, &addr_7010, 0x5A, nullptr}};
    ASSERT_EQ(hdmi_tx_add_exec_cell_ptr(&conn_, write, 1), 0);
    klib::fail_next_allocations(1);
    EXPECT_EQ(hdmi_tx_run_executor(&conn_, completed), -ENOMEM);
    klib::fail_next_allocations(0);
    EXPECT_EQ(conn_.running, 0);
    // The refused job's write is not part of the next one.
    EXPECT_EQ(run(nullptr, 0), 0);
    EXPECT_EQ(sim::hdmi::reg(0x7010), 0x00);
}

TEST_F(RegisterExecutor, DirectRegisterAccessAndBufferBounds) {
    uint8_t buffer[16] = {};
    EXPECT_EQ(hdmi_tx_set_read_size(&conn_, 17), -EINVAL);
    EXPECT_EQ(hdmi_tx_set_read_size(&conn_, 0), -EINVAL);
    EXPECT_EQ(hdmi_tx_set_write_buffer(&conn_, buffer, 17), -EINVAL);
    EXPECT_EQ(hdmi_tx_trans_register_read(0, 0x7200, buffer, 0), -EINVAL);
    EXPECT_EQ(hdmi_tx_trans_register_read(2, 0x7200, buffer, 1), -EINVAL);
    EXPECT_EQ(hdmi_tx_trans_register_read(0, 0x7200, nullptr, 1), -EINVAL);
    ASSERT_EQ(hdmi_tx_trans_register_read(1, 0x7200, buffer, 1), 0);
    EXPECT_EQ(buffer[0], sim::hdmi::kUpperGeneration);
    const uint8_t data[2] = {0xAB, 0xCD};
    ASSERT_EQ(hdmi_tx_trans_register_write(0, 0x72F0, data, 2), 0);
    EXPECT_EQ(sim::hdmi::reg(0x72F0), 0xAB);
    EXPECT_EQ(sim::hdmi::reg(0x72F1), 0xCD);
    EXPECT_EQ(hdmi_tx_set_transfer_mode(&conn_, 2), -EINVAL);
    EXPECT_EQ(hdmi_tx_set_transfer_mode(&conn_, 1), 0);
    const hdmi_tx_cell read[] = {{HDMI_TX_READ_SYNC, &addr_7E00, HDMI_TX_NO_VALUE, nullptr}};
    sim::hdmi::set_reg(0x7E00, 0x61);
    EXPECT_EQ(run(read, 1), 0);
    EXPECT_EQ(hdmi_tx_get_shadow_value(&addr_7E00), 0x61);

    hdmi_tx_status_field field{0x00F0, 4};
    EXPECT_EQ(hdmi_tx_set_status_flags(field, 0xA), 0);
    EXPECT_EQ(hdmi_tx_get_status_flags(field), 0xA);
    EXPECT_EQ(hdmi_tx_set_status_flags(hdmi_tx_status_field{0, 0}, 1), -EINVAL);
    EXPECT_EQ(hdmi_tx_get_status_flags(hdmi_tx_status_field{1, 16}), -EINVAL);
}

}  // namespace
}  // namespace avlink_test
