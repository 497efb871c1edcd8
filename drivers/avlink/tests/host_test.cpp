// The host access: register addresses to I2C devices and offsets, the message layouts,
// asynchronous ends and a connection released while its transfer is queued.
#include "drivers/avlink/tests/avlink_fixture.h"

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
    EXPECT_EQ(sim::hdmi::reg(0x7296), 0x5A);
    auto frames = sim::i2c::frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].written, (std::vector<uint8_t>{0x72, 0x96, 0x5A}));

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

TEST_F(HdmiHost, NoPowerPinIsBound) {
    hdmi_gpio_operations gpio{};
    hdmi_host_get_gpio_operations(&gpio);
    hdmi_gpio_pin pin{};
    EXPECT_EQ(gpio.open(&pin, nullptr), -ENODEV);
}

}  // namespace
}  // namespace avlink_test
