// The hot-plug and receiver-sense watch tasks on the bus: each polls every second (100
// ticks) until its finding, and a sink that goes leaves the transmitter switched off.
#include "drivers/avlink/hdmi_core.h"
#include "drivers/avlink/tests/avlink_fixture.h"
#include "sim/hdmi/edid_gen.h"

namespace avlink_test {
namespace {

Results* g_watch_results;
int g_watch_detection;

class Watch : public Bus {
protected:
    void SetUp() override {
        Bus::SetUp();
        g_watch_results = &results_;
        ASSERT_EQ(hdmi_tx_init_connection(&task_.conn), 0);
        task_.conn.owner = &task_;
        task_.callback = [](int, int result, int detection, int) {
            g_watch_detection = detection;
            g_watch_results->add(result);
        };
    }
    void TearDown() override {
        hdmi_tx_release_connection(&task_.conn);
        g_watch_results = nullptr;
        Bus::TearDown();
    }
    void start(int id, int (*body)(hdmi_tx_connection*, void*)) {
        task_.id = id;
        task_.detection = 0;
        ASSERT_EQ(body(&task_.conn, nullptr), 0);
    }
    // The finding the task ended with, or 0 when it did not end within `ms`.
    int finding(int64_t ms) {
        size_t before = results_.size();
        if (!results_.wait(before + 1, ms)) return 0;
        EXPECT_EQ(results_.values.back(), 0);
        return g_watch_detection;
    }
    static void plug() { sim::hdmi::sink_plug(sim::hdmi::make_edid(sim::hdmi::EdidLayout{})); }

    Results results_;
    hdmi_core_task task_{};
};

TEST_F(Watch, DetectHotPlugPollsUntilASinkComes) {
    start(HDMI_TASK_DETECT_HPD, hdmi_core_task_detect_hpd);
    EXPECT_EQ(finding(2500), 0);  // nobody there: it goes on polling
    plug();
    int64_t plugged = sys::monotonic_ns();
    EXPECT_EQ(finding(1500), HDMI_DETECT_HPD);
    EXPECT_LE(sys::monotonic_ns() - plugged, 1100 * kMs);
    EXPECT_EQ(sim::hdmi::reg(0x7296) & 0x80, 0);  // its change bit cleared
}

TEST_F(Watch, ASinkThatGoesIsSeenAndTheOutputSwitchedOff) {
    plug();
    sim::hdmi::sink_rsen(true);
    start(HDMI_TASK_OBSERVE_HPD, hdmi_core_task_observe_hpd);
    EXPECT_EQ(finding(1500), HDMI_DETECT_HPD_LOST);  // the change bit of the plug itself

    hdmi_tx_trans_register_write(0, 0x7296, std::vector<uint8_t>{0xFF}.data(), 1);
    start(HDMI_TASK_OBSERVE_HPD, hdmi_core_task_observe_hpd);
    EXPECT_EQ(finding(2500), 0);
    sim::hdmi::sink_unplug();
    EXPECT_EQ(finding(1500), HDMI_DETECT_HPD_LOST);
    EXPECT_EQ(sim::hdmi::reg(0x7294), 0x00);
    EXPECT_EQ(sim::hdmi::reg(0x7241) & 0x40, 0x40);
    EXPECT_EQ(sim::hdmi::reg(0x72D6) & 0x01, 0x01);
    EXPECT_EQ(sim::hdmi::reg(0x72A1) & 0x7C, 0x7C);  // power save
    EXPECT_EQ(sim::hdmi::reg(0x7244) & 0x78, 0x00);  // packets and audio off
}

TEST_F(Watch, ReceiverSenseIsAwaitedAndItsLossReported) {
    plug();
    // The plug's change bit, as the EDID task leaves it: cleared (a set bit reads as a
    // sink that came and went).
    hdmi_tx_trans_register_write(0, 0x7296, std::vector<uint8_t>{0xFF}.data(), 1);
    start(HDMI_TASK_DETECT_RSEN, hdmi_core_task_detect_rsen);
    EXPECT_EQ(finding(2500), 0);
    sim::hdmi::sink_rsen(true);
    EXPECT_EQ(finding(1500), HDMI_DETECT_RSEN);
    EXPECT_EQ(sim::hdmi::reg(0x7296) & 0x40, 0);

    hdmi_tx_trans_register_write(0, 0x7296, std::vector<uint8_t>{0xFF}.data(), 1);
    start(HDMI_TASK_OBSERVE_RSEN, hdmi_core_task_observe_rsen);
    EXPECT_EQ(finding(2500), 0);
    sim::hdmi::sink_rsen(false);
    EXPECT_EQ(finding(1500), HDMI_DETECT_RSEN_LOST);
}

}  // namespace
}  // namespace avlink_test
