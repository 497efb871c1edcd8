// The EDID task on the bus: the sink's EDID fetched segment by segment through the
// transmitter and parsed; a bad checksum read again; no sink at all bounded by its waits.
#include "drivers/avlink/hdmi_core.h"
#include "drivers/avlink/hdmi_edid.h"
#include "drivers/avlink/tests/avlink_fixture.h"
#include "sim/hdmi/edid_gen.h"

namespace avlink_test {
namespace {

Results* g_edid_results;

class EdidRead : public Bus {
protected:
    void SetUp() override {
        Bus::SetUp();
        klib::printk_clear();
        g_edid_results = &results_;
        ASSERT_EQ(hdmi_tx_init_connection(&task_.conn), 0);
        task_.conn.owner = &task_;
        task_.id = HDMI_TASK_ANALYZE_EDID;
        task_.callback = [](int, int result, int, int) { g_edid_results->add(result); };
    }
    void TearDown() override {
        hdmi_tx_release_connection(&task_.conn);
        g_edid_results = nullptr;
        Bus::TearDown();
    }
    // Runs the task to its end; its result.
    int analyze(int64_t ms = 10000) {
        EXPECT_EQ(hdmi_core_task_edid_init(&task_.conn, nullptr), 0);
        if (!results_.wait(1, ms)) return 1000;
        return results_.values.back();
    }
    static int printed(const std::string& text) {
        int n = 0;
        for (const std::string& line : klib::printk_lines())
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }
    hdmi_monitor_status status() {
        hdmi_monitor_status s{};
        EXPECT_EQ(hdmi_core_edid_get_status(&s), 0);
        return s;
    }

    Results results_;
    hdmi_core_task task_{};
};

TEST_F(EdidRead, FourBlocksBehindABlockMapComeInTwoSegments) {
    sim::hdmi::EdidLayout layout;
    layout.block_map = true;
    sim::hdmi::CeaBlock first;
    first.vics = {5, 20};
    first.vendor = false;
    sim::hdmi::CeaBlock second;
    second.vics = {16};
    second.physical_address = 0x1000;
    layout.cea = {first, second};
    sim::hdmi::sink_plug(sim::hdmi::make_edid(layout));
    ASSERT_EQ(analyze(), 0);
    EXPECT_EQ(sim::hdmi::ddc_fetches(), 2);
    hdmi_monitor_status s = status();
    EXPECT_EQ(s.physical_address, 0x1000);
    EXPECT_EQ(s.formats60, 1u << HDMI_FMT_1080I | 1u << HDMI_FMT_1080P);
    EXPECT_EQ(s.formats50, 1u << HDMI_FMT_1080I);
    EXPECT_EQ(s.sink_kind, 1);
    EXPECT_EQ(hdmi_core_edid_ctrl.stage, 4u);
    EXPECT_EQ(sim::hdmi::reg(0x7294), 0xC0);  // the DDC-done interrupt off again
}

TEST_F(EdidRead, ABadChecksumIsReadTwiceMoreThenTheDefaultsStand) {
    std::vector<uint8_t> edid = sim::hdmi::make_edid(sim::hdmi::varied_sink(1));
    sim::hdmi::set_checksum(edid, 0, 1);
    sim::hdmi::sink_plug(edid);
    ASSERT_EQ(analyze(), 0);
    EXPECT_EQ(printed("hdmi_core_chkSUM() : ERR[1]"), 3);
    EXPECT_EQ(hdmi_core_edid_ctrl.rereads, 2);
    hdmi_monitor_status s = status();
    EXPECT_EQ(s.physical_address, 0xFFFF);
    EXPECT_EQ(s.colour_space, 1);  // YCbCr
    EXPECT_EQ(s.formats60, 0u);
}

// Past the sink's bytes the bus reads high: a cut base block, or an extension announced but
// not there, fails its sum on every try and the defaults stand.
TEST_F(EdidRead, ACutEdidOrAMissingExtensionGivesTheDefaults) {
    sim::hdmi::EdidLayout layout;
    layout.timings = {sim::hdmi::timing_1080i60()};
    std::vector<uint8_t> whole = sim::hdmi::make_edid(layout);
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + 100);
    std::vector<uint8_t> announced(whole.begin(), whole.begin() + 128);
    announced[126] = 1;
    sim::hdmi::set_checksum(announced, 0);
    for (const auto& edid : {cut, announced}) {
        klib::printk_clear();
        results_.values.clear();
        sim::hdmi::sink_plug(edid);
        ASSERT_EQ(analyze(), 0);
        EXPECT_EQ(printed("hdmi_core_chkSUM() : ERR["), 3);
        hdmi_monitor_status s = status();
        EXPECT_EQ(s.physical_address, 0xFFFF);
        EXPECT_EQ(s.colour_space, 1);
        EXPECT_EQ(s.sink_kind, 1);
        EXPECT_EQ(s.formats60 | s.formats50, 0u);
        sim::hdmi::sink_unplug();
    }
}

TEST_F(EdidRead, WithoutASinkTheWaitsForTheDdcAreBounded) {
    int64_t start = sys::monotonic_ns();
    ASSERT_EQ(analyze(), 0);
    int64_t took = sys::monotonic_ns() - start;
    // Three attempts of six waits of 20 ticks.
    EXPECT_GE(took, 3 * 6 * 200 * kMs - 100 * kMs);
    EXPECT_LT(took, 5000 * kMs);
    EXPECT_EQ(status().physical_address, 0xFFFF);
}

TEST_F(EdidRead, ATransmitterThatStopsAnsweringEndsTheTaskWithTheError) {
    sim::i2c::detach(0x39);
    EXPECT_EQ(analyze(), -ENODEV);
}

}  // namespace
}  // namespace avlink_test
