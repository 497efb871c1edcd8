// The HDMI binary logs as a reader of "/dev/blog_hdmi" finds them: 8-byte records, entries
// cut into continuation records, the value's low five bits, descriptor and phase bits, and
// the bridge log's kind 7 between the device trace's records.
#include <gtest/gtest.h>

#include <vector>

#include "connect/hdmi/hdmi_log.h"
#include "sim/testkit/testkit.h"

namespace hdmi_log_test {

using Records = std::vector<std::vector<uint8_t>>;

Records records() {
    Records out;
    for (const auto& r : testkit::blog("/dev/blog_hdmi")) out.push_back(r.bytes);
    return out;
}

class HdmiLog : public ::testing::Test {
protected:
    void SetUp() override { testkit::fresh_machine(::testing::UnitTest::GetInstance()->current_test_info()->name()); }
    void TearDown() override { Hdmi::trace_close(); }
};

TEST_F(HdmiLog, EntriesAreCutIntoRecordsOfSixDataBytes) {
    ASSERT_EQ(Hdmi::trace_open(), 1);
    EXPECT_EQ(Hdmi::trace_open(), 0);  // open already
    uint8_t gmp[28];
    for (uint8_t i = 0; i < 28; ++i) gmp[i] = uint8_t(i + 1);
    Hdmi::trace(Hdmi::TRACE_TX, Hdmi::TRACE_CALL, 9, 0, gmp, sizeof gmp);
    Hdmi::trace(Hdmi::TRACE_CEC, Hdmi::TRACE_RETURN, 10, -5, nullptr, 0);
    Hdmi::trace(Hdmi::TRACE_TX, Hdmi::TRACE_RETURN, 5, 37, nullptr, 0);
    const uint32_t word = 0x04030201;
    Hdmi::trace_io(Hdmi::TRACE_TX, Hdmi::TRACE_ISSUED, 3, 0, 7, &word, 4);
    Hdmi::trace_io(Hdmi::TRACE_CEC, Hdmi::TRACE_RETURNED, 3, 1, 7, nullptr, 0);
    EXPECT_EQ(Hdmi::trace_close(), 1);
    EXPECT_EQ(Hdmi::trace_close(), 0);
    Hdmi::trace(Hdmi::TRACE_TX, Hdmi::TRACE_CALL, 1, 0, nullptr, 0);  // closed: nothing, no harm

    const Records r = records();
    ASSERT_EQ(r.size(), 1u + 5 + 1 + 1 + 1 + 1);
    for (const auto& one : r) EXPECT_EQ(one.size(), 8u);
    EXPECT_EQ(r[0], (std::vector<uint8_t>{0x80, 0, 0, 0, 0, 0, 0, 0}));  // the log opened
    // 28 bytes: five records, only the first marked as an entry's start.
    EXPECT_EQ(r[1], (std::vector<uint8_t>{0x99, 0x00, 1, 2, 3, 4, 5, 6}));
    for (int i = 2; i <= 4; ++i) EXPECT_EQ(r[size_t(i)][0], 0x19) << i;
    EXPECT_EQ(r[5], (std::vector<uint8_t>{0x19, 0x00, 25, 26, 27, 28, 0, 0}));
    // -5 logs as 5 and 37 as 5 (the low five bits), on the CEC channel and the transmitter's.
    EXPECT_EQ(r[6], (std::vector<uint8_t>{0xAA, 0x0B, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(r[7], (std::vector<uint8_t>{0xA5, 0x0A, 0, 0, 0, 0, 0, 0}));
    // An ioctl issued and returned on descriptor 7: its low two bits at the top of byte 1.
    EXPECT_EQ(r[8], (std::vector<uint8_t>{0xD3, 0xC0, 1, 2, 3, 4, 0, 0}));
    EXPECT_EQ(r[9], (std::vector<uint8_t>{0xE3, 0xC3, 0, 0, 0, 0, 0, 0}));
}

TEST_F(HdmiLog, TheBridgeLogWritesKindSevenWithItsPhase) {
    ASSERT_EQ(Hdmi::trace_open(), 1);
    {
        Bridge::binlog log;
        ASSERT_GE(log.descriptor(), 0);
        const uint8_t start[8] = {1, 0, 0, 0, 2, 0, 0, 0};
        log.write(0, Bridge::PHASE_CALL, 0, 0, start, sizeof start);
        Hdmi::trace(Hdmi::TRACE_TX, Hdmi::TRACE_CALL, 0, 0, nullptr, 0);
        log.write(0, Bridge::PHASE_RETURN, 0, 1, nullptr, 0);
        const uint32_t address = 0x1234;
        log.write(0, Bridge::PHASE_COMPLETION, 9, 0, &address, 4);
        log.write(1, Bridge::PHASE_CALL, 2, 0, "\x02", 1);
    }
    const Records r = records();
    ASSERT_EQ(r.size(), 1u + 2 + 1 + 1 + 1 + 1);
    EXPECT_EQ(r[1], (std::vector<uint8_t>{0xF0, 0x00, 1, 0, 0, 0, 2, 0}));
    EXPECT_EQ(r[2], (std::vector<uint8_t>{0x70, 0x00, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(r[3], (std::vector<uint8_t>{0x90, 0x00, 0, 0, 0, 0, 0, 0}));  // the device trace between
    EXPECT_EQ(r[4], (std::vector<uint8_t>{0xF0, 0x42, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(r[5], (std::vector<uint8_t>{0xF9, 0x80, 0x34, 0x12, 0, 0, 0, 0}));
    EXPECT_EQ(r[6], (std::vector<uint8_t>{0xF2, 0x01, 2, 0, 0, 0, 0, 0}));
}

}  // namespace hdmi_log_test
