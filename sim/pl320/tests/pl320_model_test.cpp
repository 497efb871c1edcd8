// The PL320 register model as either processor sees it.
#include <gtest/gtest.h>

#include "platform/hw/hw.h"
#include "platform/klib/host.h"
#include "sim/pl320/pl320.h"

namespace {

// Nanoseconds in a millisecond, the unit the waits and sleeps take.
constexpr int64_t kMs = 1000000;

uint32_t mbox_reg(uint32_t x, uint32_t offset) { return PL320_PHYS + x * PL320_MBOX_STRIDE + offset; }

// Virtual time is set before attach starts the companion's thread. The device has four mailboxes,
// the number the configuration register must report.
class Model : public ::testing::Test {
protected:
    void SetUp() override {
        sys::set_time_mode(sys::TimeMode::Virtual);
        device.attach();
    }
    void TearDown() override { device.detach(); }
    sys::AttachThread attach;
    sim::pl320::Pl320 device{4};
};

TEST_F(Model, IdentifiesItselfAndKeepsAClaimedMailboxUntilReleased) {
    uint32_t pid = 0;
    uint32_t cid = 0;
    for (int i = 0; i < 4; ++i) {
        // Each identification register carries one byte, lowest first: 0x20, 0x13, 0x04 and 0x00
        // make 0x00041320.
        pid |= (hw::phys_rd32(PL320_PHYS + 0xFE0 + 4 * i) & 0xFF) << (8 * i);
        cid |= (hw::phys_rd32(PL320_PHYS + 0xFF0 + 4 * i) & 0xFF) << (8 * i);
    }
    EXPECT_EQ(pid, PL320_PERIPH_ID);
    EXPECT_EQ(cid, 0xB105F00Du);
    EXPECT_EQ((hw::phys_rd32(PL320_PHYS + PL320_CFGSTAT) >> 16) & 0x3F, 4u);

    hw::phys_wr32(mbox_reg(2, PL320_SOURCE), 1);
    hw::phys_wr32(mbox_reg(2, PL320_SOURCE), 2);  // owned: a second claim is ignored
    EXPECT_EQ(hw::phys_rd32(mbox_reg(2, PL320_SOURCE)), 1u);
    hw::phys_wr32(mbox_reg(2, PL320_DSET), 2);
    hw::phys_wr32(mbox_reg(2, PL320_MSET), 3);
    hw::phys_wr32(mbox_reg(2, PL320_DR0), IPCM_POOL_PHYS);
    EXPECT_EQ(hw::phys_rd32(mbox_reg(2, PL320_DSTATUS)), 2u);
    hw::phys_wr32(mbox_reg(2, PL320_SOURCE), 0);  // release clears the mailbox
    for (uint32_t r : {PL320_SOURCE, PL320_DSTATUS, PL320_MSTATUS, PL320_SEND, PL320_DR0}) {
        EXPECT_EQ(hw::phys_rd32(mbox_reg(2, r)), 0u) << r;
    }
}

TEST_F(Model, TheCompanionReadsAcknowledgesAndReportsWhatItGot) {
    std::vector<uint32_t> ids;
    // Runs on the companion's thread, not the test's.
    device.set_receiver([&ids](const sim::pl320::Message& m) { ids.push_back(m.id); });
    ipcm_payload block{};
    block.id = 0x1234;
    block.length = 2;
    block.data[0] = 7;
    device.memory().write(IPCM_POOL_PHYS + 64, &block, sizeof block);
    // The registers hold channel bits: source 1 is channel 0, destination 2 is channel 1, and mask
    // 3 unmasks both. The message reports them as endpoints 0 and 1.
    hw::phys_wr32(mbox_reg(0, PL320_SOURCE), 1);
    hw::phys_wr32(mbox_reg(0, PL320_MSET), 3);
    hw::phys_wr32(mbox_reg(0, PL320_DSET), 2);
    hw::phys_wr32(mbox_reg(0, PL320_DR0), IPCM_POOL_PHYS + 64);
    // Written last, as this raises channel 1 and the companion may read the block at once.
    hw::phys_wr32(mbox_reg(0, PL320_SEND), PL320_SEND_MSG);
    ASSERT_TRUE(device.wait_received(1, 10 * kMs));
    // The count is stored before the receiver is called, so wait_received can return while ids is
    // still empty. The sleep lets the companion's thread finish its step.
    sys::sleep_ns(kMs);
    EXPECT_EQ(ids, std::vector<uint32_t>{0x1234});
    auto got = device.received();
    EXPECT_EQ(got[0].source, 0u);
    EXPECT_EQ(got[0].destination, 1u);
    EXPECT_EQ(got[0].data[0], 7);
    // The acknowledge raises channel 0 of mailbox 0.
    EXPECT_EQ(hw::phys_rd32(mbox_reg(0, PL320_SEND)), PL320_SEND_ACK);
    EXPECT_EQ(hw::phys_rd32(PL320_PHYS + PL320_RIS(0)), 1u);
    // With the send register at acknowledge, the line follows the source bits, so channel 1 has
    // dropped.
    EXPECT_EQ(hw::phys_rd32(PL320_PHYS + PL320_MIS(1)), 0u);
}

}  // namespace
