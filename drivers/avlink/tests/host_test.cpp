// The host access: register addresses to I2C devices and offsets, the message layouts,
// asynchronous ends and a connection released while its transfer is queued.
#include "drivers/avlink/hdmi_edid.h"
#include "drivers/avlink/tests/avlink_fixture.h"
#include "sim/hdmi/edid_gen.h"

namespace avlink_test {
namespace {

class HdmiHost : public Bus {
protected:
    void SetUp() override {
        Bus::SetUp();
        hdmi_host_get_tx_operations(&ops_);
        conn_ = ops_.open();
        ASSERT_NE(conn_, nullptr);
    }
    void TearDown() override {
        if (conn_ != nullptr) {
            EXPECT_EQ(ops_.release(conn_), 0);
        }
        Bus::TearDown();
    }
    static void done(void* arg, int status) { static_cast<Results*>(arg)->add(status); }

    hdmi_host_operations ops_{};
    hdmi_host_connection* conn_ = nullptr;
};

TEST_F(HdmiHost, TheAddressNamesTheDeviceAndTheOffset) {
    EXPECT_EQ(hdmi_host_device(0x7296), 0x39);
    EXPECT_EQ(hdmi_host_offset(0x7296), 0x96);
    EXPECT_EQ(hdmi_host_device(0x7E85), 0x3F);
    EXPECT_EQ(hdmi_host_offset(0x7E85), 0x85);

    uint8_t value = 0x5A;
    sim::i2c::clear_frames();
    ASSERT_EQ(ops_.write_sync(conn_, 0x7296, 1, &value), 0);
    auto frames = sim::i2c::frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].written, (std::vector<uint8_t>{0x72, 0x96, 0x5A}));
    ASSERT_EQ(ops_.write_sync(conn_, 0x7230, 1, &value), 0);
    EXPECT_EQ(sim::hdmi::reg(0x7230), 0x5A);

    sim::hdmi::set_reg(0x7E85, 0x33);
    uint8_t in = 0;
    ASSERT_EQ(ops_.read_sync(conn_, 0x7E85, 1, &in), 0);
    EXPECT_EQ(in, 0x33);
    ASSERT_EQ(ops_.read_sync(conn_, 0x7200, 1, &in), 0);
    EXPECT_EQ(in, sim::hdmi::kUpperGeneration);
}

TEST_F(HdmiHost, SixteenBytesGoAsOneMessageOfSeventeen) {
    uint8_t data[16];
    for (int i = 0; i < 16; ++i) data[i] = uint8_t(0xC0 + i);
    sim::i2c::clear_frames();
    ASSERT_EQ(ops_.write_sync(conn_, 0x7010, 16, data), 0);
    auto frames = sim::i2c::frames();
    ASSERT_EQ(frames.size(), 2u);  // address and 15 bytes, then 2 with the stop
    EXPECT_EQ(frames[0].control & sim::i2c::kCtlStop, 0);
    EXPECT_NE(frames[1].control & sim::i2c::kCtlStop, 0);
    uint8_t back[16] = {};
    ASSERT_EQ(ops_.read_sync(conn_, 0x7010, 16, back), 0);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 16), std::vector<uint8_t>(data, data + 16));

    EXPECT_EQ(ops_.write_sync(conn_, 0x7010, 17, data), -EINVAL);
    EXPECT_EQ(ops_.write_sync(conn_, 0x7010, 0, data), -EINVAL);
    EXPECT_EQ(ops_.read_sync(conn_, 0x7010, 0, back), -EINVAL);
    EXPECT_EQ(ops_.release(nullptr), -EINVAL);
}

TEST_F(HdmiHost, AsynchronousTransfersEndWithZeroOrTheError) {
    Results r;
    uint8_t value = 0x11;
    ASSERT_EQ(ops_.write_async(conn_, 0x7230, 1, &value, done, &r), 0);
    EXPECT_EQ(ops_.write_async(conn_, 0x7231, 1, &value, done, &r), -EINVAL);  // one at a time
    ASSERT_TRUE(r.wait(1));
    EXPECT_EQ(sim::hdmi::reg(0x7230), 0x11);
    sim::i2c::detach(0x39);
    uint8_t in = 0;
    ASSERT_EQ(ops_.read_async(conn_, 0x7230, 1, &in, done, &r), 0);
    ASSERT_TRUE(r.wait(2));
    EXPECT_EQ(r.values, (std::vector<int>{0, -ENODEV}));
    EXPECT_EQ(r.threads[0].rfind("i2c_observe", 0), 0u) << r.threads[0];
}

TEST_F(HdmiHost, AConnectionReleasedWhileItsWriteIsQueuedHearsNothing) {
    Results r;
    uint8_t value = 0x77;
    ASSERT_EQ(ops_.write_async(conn_, 0x7232, 1, &value, done, &r), 0);
    EXPECT_EQ(ops_.release(conn_), 0);
    conn_ = nullptr;
    sys::sleep_ns(20 * kMs);
    EXPECT_EQ(r.size(), 0u);
    EXPECT_EQ(sim::hdmi::reg(0x7232), 0x77);  // the transfer still ran; the record went with its end
}

// The module goes while the controller's thread is held in another transfer: its exit
// waits for the released connection's queued transfer to end, rather than leave the
// record listed for corehub_drv to drop (and the next load to lose).
TEST_F(HdmiHost, TheExitWaitsForTheQueuedTransferOfAReleasedConnection) {
    Results r;
    hdmi_host_connection* other = ops_.open();
    ASSERT_NE(other, nullptr);
    uint8_t first = 0x11, value = 0x77;
    sim::i2c::hang_frames(1);  // the first transfer ends only at the controller's time-out
    ASSERT_EQ(ops_.write_async(other, 0x7230, 1, &first, done, &r), 0);
    ASSERT_EQ(ops_.write_async(conn_, 0x7232, 1, &value, done, &r), 0);
    EXPECT_EQ(ops_.release(conn_), 0);
    conn_ = nullptr;
    EXPECT_EQ(ops_.release(other), 0);
    hdmi_host_exit_module();
    EXPECT_EQ(sim::hdmi::reg(0x7232), 0x77);  // ended before the exit returned
    EXPECT_EQ(r.size(), 0u);
}

TEST_F(HdmiHost, NoPowerPinIsBound) {
    hdmi_gpio_operations gpio{};
    hdmi_host_get_gpio_operations(&gpio);
    hdmi_gpio_pin pin{};
    EXPECT_EQ(gpio.open(&pin, nullptr), -ENODEV);
}

}  // namespace
}  // namespace avlink_test

namespace avlink_test {
namespace {

class SinkOnTheCable : public Bus {
protected:
    static uint8_t read_reg(uint16_t address) {
        uint8_t v = 0;
        EXPECT_EQ(hdmi_tx_trans_register_read(0, address, &v, 1), 0);
        return v;
    }
    static void write_reg(uint16_t address, uint8_t v) { EXPECT_EQ(hdmi_tx_trans_register_write(0, address, &v, 1), 0); }
};

TEST_F(SinkOnTheCable, LevelsAndChangeBitsFollowThePlugAndTheReceiver) {
    EXPECT_EQ(read_reg(0x7242) & 0x60, 0);
    sim::hdmi::sink_plug(sim::hdmi::make_edid(sim::hdmi::EdidLayout{}));
    EXPECT_EQ(read_reg(0x7242) & 0x60, 0x40);
    EXPECT_EQ(read_reg(0x7296), 0x80);
    write_reg(0x7296, 0x80);
    EXPECT_EQ(read_reg(0x7296), 0x00);
    sim::hdmi::sink_rsen(true);
    EXPECT_EQ(read_reg(0x7242) & 0x60, 0x60);
    EXPECT_EQ(read_reg(0x7296), 0x40);
    write_reg(0x7296, 0xFF);
    sim::hdmi::sink_unplug();
    EXPECT_EQ(read_reg(0x7242) & 0x60, 0);
    EXPECT_EQ(read_reg(0x7296), 0xC0);
    EXPECT_EQ(read_reg(0x7242) & 0x80, 0x80);  // the register's other bits are the store's
}

// Reads the EDID as the driver's read loop does: fetch a segment, wait for 7296[2], then
// 16-byte bursts from the DDC buffer into the parser.
TEST_F(SinkOnTheCable, TheDdcBufferCarriesTheEdidToTheParser) {
    sim::hdmi::EdidLayout layout;
    layout.block_map = true;
    sim::hdmi::CeaBlock cea;
    cea.vics = {16, 31};
    cea.physical_address = 0x1000;
    layout.cea = {cea, cea};
    std::vector<uint8_t> edid = sim::hdmi::make_edid(layout);
    ASSERT_EQ(edid.size(), 512u);

    write_reg(0x72C4, 0);
    EXPECT_EQ(read_reg(0x7296) & 0x04, 0);  // no sink: nothing fetched
    EXPECT_EQ(sim::hdmi::ddc_fetches(), 0);

    sim::hdmi::sink_plug(edid);
    hdmi_core_edid_data_init();
    int segment = -1;
    int rc = -EAGAIN;
    for (int blocks = 0; rc == -EAGAIN && blocks < 8; ++blocks) {
        uint32_t block = hdmi_core_edid_next_block();
        if (int(block >> 1) != segment) {
            segment = int(block >> 1);
            write_reg(0x7296, 0x04);
            write_reg(0x72C4, uint8_t(segment));
            ASSERT_EQ(read_reg(0x7296) & 0x04, 0x04);
        }
        for (int fill = 0; fill < 128; fill += 16) {
            uint8_t burst[16];
            ASSERT_EQ(hdmi_tx_trans_register_read(0, 0x7E00 | ((block & 1) ? 0x80 : 0) | fill, burst, 16), 0);
            hdmi_core_copyFIFO(burst, 16);
        }
        rc = hdmi_core_edid_parser();
    }
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(sim::hdmi::ddc_fetches(), 2);
    hdmi_monitor_status s{};
    ASSERT_EQ(hdmi_core_edid_get_status(&s), 0);
    EXPECT_EQ(s.physical_address, 0x1000);
    EXPECT_EQ(s.formats60, 1u << HDMI_FMT_1080P);
    EXPECT_EQ(s.formats50, 1u << HDMI_FMT_1080P);
    EXPECT_EQ(s.sink_kind, 1);
}

}  // namespace
}  // namespace avlink_test
