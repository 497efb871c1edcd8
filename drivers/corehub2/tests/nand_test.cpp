// The NAND controller services, the OneNAND Assist engine, the OneNAND device and its
// operations, on the device registered by hand (no translation layer on top).
#include "drivers/corehub2/nand.h"
#include "drivers/corehub2/tests/flash_fixture.h"
#include "platform/klib/slab.h"

namespace flash_test {
namespace {

class Nand : public Flash {
protected:
    void SetUp() override {
        debug_flag = 0xFFFFFFFF;  // every message class
        start(small_flash(), false);
    }
    void TearDown() override {
        if (dev_ != nullptr) onenand_unregister(dev_);
        dev_ = nullptr;
        Flash::TearDown();
    }
    onenand_device* reg() {
        dev_ = onenand_register(&emc_platform_data);
        return dev_;
    }
    onenand_device* dev_ = nullptr;
};

// Sectors 0..n-1 of a block written (outside the driver) with a pattern of their own.
std::vector<uint8_t> written_sectors(unsigned block, unsigned n, unsigned seed) {
    std::vector<uint8_t> want(n * 512);
    for (size_t i = 0; i < want.size(); ++i) want[i] = static_cast<uint8_t>(i * seed + (i >> 9) + 1);
    for (uint32_t s = 0; s < n; ++s) sim::onenand::poke(block, s, want.data() + s * 512, nullptr);
    return want;
}

// A DMA-capable kernel buffer for the length of a case.
struct DmaBuffer {
    explicit DmaBuffer(size_t n) : bytes(static_cast<uint8_t*>(kmalloc(n, GFP_KERNEL | GFP_DMA))), size(n) {}
    ~DmaBuffer() { kfree(bytes); }
    void clear() { std::memset(bytes, 0, size); }
    uint8_t* bytes;
    size_t size;
};

TEST_F(Nand, TheTimerCountsInUnitsOfTwoThousandCounterTicks) {
    EXPECT_EQ(emc_ops.elapse_timer(0), 0);
    EXPECT_EQ(emc_ops.elapse_timer(10), 0);
    sys::sleep_ns(9 * kMs);  // 18000 ticks at 2 MHz
    EXPECT_EQ(emc_ops.elapse_timer(10), 0);
    sys::sleep_ns(1 * kMs);
    EXPECT_EQ(emc_ops.elapse_timer(10), 1);
}

TEST_F(Nand, TheAccessLampSwitchesTheLedOnceAndNotWithoutAHandle) {
    load("debug_flag=0");
    ASSERT_GE(nand_led_handle, 0);
    acclamp(1);
    acclamp(1);
    EXPECT_EQ(pLedCore->items[0].on_count, 1);
    EXPECT_EQ(sim::gpio_pin(0, 4).mode, 0x11);
    acclamp(0);
    EXPECT_EQ(pLedCore->items[0].on_count, 0);
    int handle = nand_led_handle;
    nand_led_handle = -1;
    acclamp(1);
    EXPECT_EQ(pLedCore->items[0].on_count, 0);
    nand_led_handle = handle;
}

TEST_F(Nand, TheAssistEngineServesUpTo2048Blocks) {
    onenand_device big{};
    big.nblocks = 4096;
    EXPECT_EQ(ona_register(&big), nullptr);
    EXPECT_TRUE(printk_has("<3>OneNAND Assist: ONA not support 4096 nblocks"));
    start(sim::onenand::Config(), false);  // 2048 blocks
    ASSERT_NE(reg(), nullptr);
    EXPECT_EQ(dev_->nblocks, 2048u);
    EXPECT_NE(dev_->ona, nullptr);
}

TEST_F(Nand, RegistrationRefusesDualDieAndLargeChipsAndReadsTheCacheReadVersion) {
    struct Case {
        bool dual_die;
        unsigned density;
        uint16_t version;
        bool registers;
        int cache_read;
        const char* line;
    } cases[] = {
        {true, 2, 0x0200, false, 0, "DDP is not supported.(DEVID=0x0028)"},
        {false, 5, 0x0200, false, 0, "Over 2Gbit is not supported.(DEVID=0x0050)"},
        {false, 2, 0x0100, true, 0, nullptr},
        {false, 2, 0x0200, true, 1, nullptr},
    };
    for (const Case& c : cases) {
        sim::onenand::Config config = small_flash();
        config.dual_die = c.dual_die;
        config.density = c.density;
        config.version = c.version;
        start(config, false);
        onenand_device* d = reg();
        EXPECT_EQ(d != nullptr, c.registers);
        if (d != nullptr) {
            EXPECT_EQ(d->cache_read, c.cache_read) << std::hex << c.version;
            onenand_unregister(d);
            dev_ = nullptr;
        } else {
            EXPECT_TRUE(printk_has(c.line)) << c.line;
        }
    }
}

TEST_F(Nand, OperationsRefuseBadRangesWithoutTouchingTheFlash) {
    ASSERT_NE(reg(), nullptr);
    uint8_t spare[64];
    EXPECT_EQ(dev_->ops->read_extra(dev_, 500, 2, spare, 3), -1);
    EXPECT_TRUE(printk_has("<3>OneNAND:read_extra: can not across page boundary."));
    uint64_t before = sim::onenand::operations();
    std::vector<u16> list(65);
    for (size_t i = 0; i < list.size(); ++i) list[i] = static_cast<u16>(400 + i);
    EXPECT_EQ(dev_->ops->erase_multi_block(dev_, list.data(), 65), -1);
    EXPECT_EQ(mms_onenand_ops.assign_block(dev_, 500, 1, 0xFFFF, 5), -1);
    EXPECT_TRUE(printk_has("<3>OneNAND:mms_assign_block: illegal phase 5"));
    EXPECT_EQ(sim::onenand::operations(), before);
    EXPECT_EQ(mms_onenand_ops.is_dirty(dev_, 500, 3), -1);
    EXPECT_EQ(dev_->ops->erase_multi_block(dev_, list.data(), 64), 0);
    EXPECT_EQ(sim::onenand::operations(), before + 64);
}

TEST_F(Nand, ACopyWhoseSourceFailsTwiceIsCopiedOnTheThirdAttemptIgnoringEcc) {
    ASSERT_NE(reg(), nullptr);
    uint8_t data[512];
    std::memset(data, 0x5A, sizeof data);
    sim::onenand::poke(490, 4, data, nullptr);
    sim::onenand::ecc_error(490, 4, 0x8, 2);
    dev_->ops->lock1(dev_, 491, 0);
    EXPECT_EQ(dev_->ops->copy_sectors(dev_, 490, 4, 4, 491, 1), 0);
    int retries = 0;
    for (const std::string& line : klib::printk_lines()) {
        if (line.find("<6>OneNAND:copy_sectors read error (retry)") != std::string::npos) retries++;
    }
    EXPECT_EQ(retries, 2);
}

TEST_F(Nand, APolledWaitThatTimesOutWithAResetThatFailsGivesMinusOne) {
    ASSERT_NE(reg(), nullptr);
    set_poll(dev_, 1);
    sim::onenand::hang(-1);
    int64_t t0 = sys::monotonic_ns();
    EXPECT_EQ(dev_->ops->erase_block(dev_, 490), -1);
    EXPECT_LT(sys::monotonic_ns() - t0, 1000 * kMs);  // polled: timer units, not the 30 s wait
    sim::onenand::hang(0);
    set_poll(dev_, 0);
}

TEST_F(Nand, ADmaChannelThatCannotBeHaltedStopsTheMachine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            sim::dmac::stick_channel(6, true);
            emc_ops.dmastop();
        },
        ::testing::ExitedWithCode(4), "kernel panic");
}

TEST_F(Nand, AChipThatNeverFinishesEndsTheOperationAfterTheWaitAndTheReset) {
    ASSERT_NE(reg(), nullptr);
    sim::onenand::hang(-1);
    uint8_t spare[16];
    int64_t t0 = sys::monotonic_ns();
    EXPECT_EQ(dev_->ops->read_extra(dev_, 490, 0, spare, 1), -1);
    int64_t waited = sys::monotonic_ns() - t0;
    EXPECT_GE(waited, 60 * 1000 * kMs);  // the command's 30 s, then the reset's
    EXPECT_LT(waited, 61 * 1000 * kMs);
    EXPECT_TRUE(printk_has("<3>OneNAND:read_extra timeout (490,0) (reset and retry)"));
    EXPECT_TRUE(printk_has("<3>OneNAND:reset timeout"));
    sim::onenand::hang(0);
    EXPECT_EQ(dev_->ops->reset(dev_), 0);
    EXPECT_EQ(dev_->ops->read_extra(dev_, 490, 0, spare, 1), 0);
}

TEST_F(Nand, AReadNeedingMoreThan128LinkItemsRunsWithoutTheAssistEngine) {
    ASSERT_NE(reg(), nullptr);
    ASSERT_NE(dev_->ona, nullptr);
    constexpr int kSectors = 60;
    std::vector<uint8_t> want(kSectors * 512);
    for (size_t i = 0; i < want.size(); ++i) want[i] = static_cast<uint8_t>(i * 3 + (i >> 9));
    for (uint32_t s = 0; s < kSectors; ++s) sim::onenand::poke(490, s, want.data() + s * 512, nullptr);
    auto* buffer = static_cast<uint8_t*>(kmalloc(kSectors * 1024, GFP_KERNEL | GFP_DMA));
    ASSERT_NE(buffer, nullptr);
    // One unaligned segment a sector: a byte head, the words and a byte tail each, 180
    // link items for the engine.
    dev_->sg_count = kSectors;
    for (int i = 0; i < kSectors; ++i) {
        dev_->sg[i].page = nullptr;
        dev_->sg[i].offset = 0;
        dev_->sg[i].dma_address = virt_to_bus(buffer + i * 1024 + 1);
        dev_->sg[i].length = 512;
    }
    unsigned int done = 0;
    EXPECT_EQ(dev_->ops->read_sg(dev_, 490, 0, kSectors, &done), 0);
    EXPECT_EQ(done, unsigned(kSectors));
    EXPECT_TRUE(printk_has("<3>OneNAND Assist: ona setup: overflow dma_lli"));
    EXPECT_TRUE(printk_has("<3>OneNAND Assist: cannot start, exec cmd without OneNAND Assist"));
    for (int i = 0; i < kSectors; ++i) EXPECT_EQ(std::memcmp(buffer + i * 1024 + 1, want.data() + i * 512, 512), 0) << i;
    kfree(buffer);
}

// A read over a partial first page, whole pages by cache read and a rest, with one sector
// whose load reports an ECC error: a corrected one is read through and reported; an
// uncorrectable one fails the read, and the sectors it counts as read are only ones that
// reached memory before that sector.
TEST_F(Nand, ARequestReadCountsOnlySectorsBeforeAnUncorrectableOne) {
    ASSERT_NE(reg(), nullptr);
    ASSERT_EQ(dev_->cache_read, 1);
    struct Case {
        unsigned start, count, bad;
        uint16_t nibble;
    } cases[] = {
        {1, 20, 2, 0x8},   // in the partial first page
        {1, 20, 10, 0x8},  // in the cache read
        {1, 20, 20, 0x8},  // in the rest
        {1, 20, 10, 0x4},  // corrected
    };
    constexpr unsigned kBlock = 490;
    std::vector<uint8_t> want = written_sectors(kBlock, 24, 7);
    DmaBuffer buffer(24 * 512);
    ASSERT_NE(buffer.bytes, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE("sector " + std::to_string(c.bad) + " nibble " + std::to_string(c.nibble));
        sim::onenand::clear_faults();
        sim::onenand::ecc_error(kBlock, c.bad, c.nibble, -1);
        buffer.clear();
        onenand_set_buffer(dev_, virt_to_bus(buffer.bytes), c.count * 512);
        unsigned int done = 12345;
        int rc = dev_->ops->read_sg(dev_, kBlock, c.start, c.count, &done);
        if (c.nibble == 0x8) {
            EXPECT_EQ(rc & 9, 9) << "failed, main area uncorrectable";
            EXPECT_LE(done, c.bad - c.start);
        } else {
            EXPECT_EQ(rc, 2) << "corrected, not failed";
            EXPECT_EQ(done, c.count);
        }
        ASSERT_LE(done, c.count);
        EXPECT_EQ(std::memcmp(buffer.bytes, want.data() + c.start * 512, done * 512), 0) << "the sectors counted as read";
    }
}

// A cache read that times out is ended (0x0C) before the chip is reset: when that end times
// out too the read gives up without the reset; when it ends, the reset and the next attempt
// read the pages.
TEST_F(Nand, ACacheReadThatTimesOutIsEndedBeforeTheReset) {
    ASSERT_NE(reg(), nullptr);
    ASSERT_EQ(dev_->cache_read, 1);
    constexpr unsigned kBlock = 490, kSectors = 16;
    std::vector<uint8_t> want = written_sectors(kBlock, kSectors, 5);
    DmaBuffer buffer(kSectors * 512);
    ASSERT_NE(buffer.bytes, nullptr);
    struct Case {
        int hung;  // commands that never finish: the cache read, then its end
        int64_t waited_s;
        bool read;
    } cases[] = {{2, 60, false}, {1, 30, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hung) + " hung");
        klib::printk_clear();
        buffer.clear();
        sim::onenand::hang(c.hung);
        unsigned int done = 0;
        int64_t t0 = sys::monotonic_ns();
        int rc = dev_->ops->read_sectors(dev_, kBlock, 0, buffer.bytes, kSectors, &done);
        int64_t waited = sys::monotonic_ns() - t0;
        sim::onenand::hang(0);
        EXPECT_GE(waited, c.waited_s * 1000 * kMs);
        EXPECT_LT(waited, (c.waited_s + 1) * 1000 * kMs);
        EXPECT_TRUE(printk_has("<3>OneNAND:read_sectors timeout (tag = 0) (490,0,16) (reset and retry)"));
        EXPECT_EQ(printk_has("<3>OneNAND:finish_cache_read timeout"), !c.read);
        EXPECT_FALSE(printk_has("<3>OneNAND:reset timeout")) << "no reset of a chip still in its cache read";
        if (c.read) {
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(done, kSectors);
            EXPECT_EQ(std::memcmp(buffer.bytes, want.data(), want.size()), 0);
        } else {
            EXPECT_EQ(rc & 1, 1);
        }
    }
}

// A read the Assist engine never finishes: after the wait the engine is stopped and the
// chip's interrupt line, which the engine's start masked, serves the reset and the next
// attempt again.
TEST_F(Nand, AReadTheAssistEngineNeverFinishesIsReadAgainWithoutIt) {
    ASSERT_NE(reg(), nullptr);
    ASSERT_NE(dev_->ona, nullptr);
    constexpr unsigned kBlock = 490, kSectors = 16;
    std::vector<uint8_t> want = written_sectors(kBlock, kSectors, 11);
    DmaBuffer buffer(kSectors * 512);
    ASSERT_NE(buffer.bytes, nullptr);
    buffer.clear();
    onenand_set_buffer(dev_, virt_to_bus(buffer.bytes), kSectors * 512);
    sim::onenand::hang(1);
    unsigned int done = 0;
    int64_t t0 = sys::monotonic_ns();
    EXPECT_EQ(dev_->ops->read_sg(dev_, kBlock, 0, kSectors, &done), 0);
    int64_t waited = sys::monotonic_ns() - t0;
    EXPECT_TRUE(printk_has("<3>OneNAND:read_sg timeout (tag = 1) (490,0,16) (reset and retry)"));
    EXPECT_FALSE(printk_has("<3>OneNAND:reset timeout"));
    EXPECT_GE(waited, 30 * 1000 * kMs);
    EXPECT_LT(waited, 31 * 1000 * kMs) << "one wait";
    EXPECT_EQ(done, kSectors);
    EXPECT_EQ(std::memcmp(buffer.bytes, want.data(), want.size()), 0);
    // The engine serves the next read again.
    klib::printk_clear();
    buffer.clear();
    EXPECT_EQ(dev_->ops->read_sg(dev_, kBlock, 0, kSectors, &done), 0);
    EXPECT_EQ(std::memcmp(buffer.bytes, want.data(), want.size()), 0);
    EXPECT_FALSE(printk_has("cannot start"));
}

}  // namespace
}  // namespace flash_test
