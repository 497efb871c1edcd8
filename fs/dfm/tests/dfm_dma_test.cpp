#include <gtest/gtest.h>

#include <fcntl.h>

#include <cstring>
#include <vector>

#include "fs/dfm/dfm_dma.h"
#include "platform/hw/hw.h"
#include "platform/posix/posix.h"
#include "sim/dma/dma.h"
#include "sim/testkit/testkit.h"

namespace {

constexpr uint32_t kTarget = 0x12000000;  // a RAM area of the test's own

class DmaFill : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("dfm-dma");
        ASSERT_EQ(dfm_DmaMapAreas(), 0);
        ASSERT_EQ(dfm_DmaFillInit(), DFM_DMA_OK);
        dfm_dmaUseDevice = 1;
        std::memset(ram(kTarget - 16, 0x4000), 0x11, 0x4000);
    }
    void TearDown() override { dfm_DmaFillTerm(); }
    static uint8_t* ram(uint32_t phys, size_t n) { return static_cast<uint8_t*>(hw::ram_ptr(phys, n)); }
    static const sim::DmaDescriptor* descriptor(int i) {
        return static_cast<const sim::DmaDescriptor*>(hw::ram_ptr(DFM_DMA_DESC_PHYS + 16u * i, 16));
    }
    // Exactly [phys, phys + n) holds 0xFF; the bytes around it are untouched.
    static void expect_filled(uint32_t phys, uint32_t n) {
        const uint8_t* p = ram(phys - 8, n + 16);
        for (uint32_t i = 0; i < 8; ++i) ASSERT_EQ(p[i], 0x11) << "before " << i;
        for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(p[8 + i], 0xff) << "at " << i;
        for (uint32_t i = 0; i < 8; ++i) ASSERT_EQ(p[8 + n + i], 0x11) << "after " << i;
    }
};

uint32_t src_width(uint32_t control) { return control >> sim::kDmaSrcWidthShift & 7; }
uint32_t dst_width(uint32_t control) { return control >> sim::kDmaDstWidthShift & 7; }

TEST_F(DmaFill, A4081ByteFillIsTwoDescriptorsTheSecondOfBytes) {
    ASSERT_EQ(dfm_DmaFillAdd(kTarget, 4081), DFM_DMA_OK);
    const sim::DmaDescriptor* a = descriptor(0);
    const sim::DmaDescriptor* b = descriptor(1);
    EXPECT_EQ(a->source, DFM_DMA_PATTERN_PHYS);
    EXPECT_EQ(a->destination, kTarget);
    EXPECT_EQ(a->next, DFM_DMA_DESC_PHYS + 16);
    EXPECT_EQ(src_width(a->control), 2u);  // 4080 bytes as 1020 words
    EXPECT_EQ(dst_width(a->control), 2u);
    EXPECT_EQ(a->control & sim::kDmaCountMask, 1020u);
    EXPECT_EQ(b->destination, kTarget + 4080);
    EXPECT_EQ(dst_width(b->control), 0u);
    EXPECT_EQ(src_width(b->control), 0u);
    EXPECT_EQ(b->control & sim::kDmaCountMask, 1u);
    ASSERT_EQ(dfm_DmaFillStart(), DFM_DMA_OK);
    EXPECT_EQ(descriptor(1)->next, 0u);
    EXPECT_NE(descriptor(1)->control & sim::kDmaLast, 0u);
    expect_filled(kTarget, 4081);
    sim::DmaStats stats = sim::dma_stats();
    EXPECT_EQ(stats.runs, 1u);
    EXPECT_EQ(stats.descriptors, 2u);
    EXPECT_EQ(stats.last_channel, 7u);
}

TEST_F(DmaFill, WidthsFollowTheDestinationAndTheLength) {
    struct Case {
        uint32_t offset;
        uint32_t length;
        uint32_t dst;
        uint32_t src;
    };
    const Case cases[] = {
        {1, 8, 0, 2},  // odd destination: bytes, even for a multiple of 4
        {2, 8, 1, 2},  // halfword destination, word source
        {0, 6, 1, 1},  // even length not a multiple of 4
        {2, 7, 0, 0},
        {4, 4, 2, 2},
    };
    for (const Case& k : cases) {
        std::memset(ram(kTarget - 16, 0x4000), 0x11, 0x4000);
        ASSERT_EQ(dfm_DmaFillAdd(kTarget + k.offset, k.length), DFM_DMA_OK);
        EXPECT_EQ(dst_width(descriptor(0)->control), k.dst) << k.offset << "/" << k.length;
        EXPECT_EQ(src_width(descriptor(0)->control), k.src) << k.offset << "/" << k.length;
        ASSERT_EQ(dfm_DmaFillStart(), DFM_DMA_OK) << k.offset << "/" << k.length;
        expect_filled(kTarget + k.offset, k.length);
    }
}

TEST_F(DmaFill, AFullChainIsRefused) {
    ASSERT_EQ(dfm_DmaFillAdd(kTarget, 256 * DFM_DMA_CHUNK), DFM_DMA_OK);
    EXPECT_EQ(dfm_DmaFillAdd(kTarget + 256 * DFM_DMA_CHUNK, 1), DFM_DMA_ERR_CHAIN_FULL);
    ASSERT_EQ(dfm_DmaFillStart(), DFM_DMA_OK);
    EXPECT_EQ(sim::dma_stats().descriptors, 256u);
    EXPECT_EQ(dfm_DmaFillStart(), DFM_DMA_OK);  // empty again: nothing runs
    EXPECT_EQ(sim::dma_stats().runs, 1u);
}

TEST_F(DmaFill, TheWorkAreaBecomesAReadyBlockOnTheDeviceOrInSoftware) {
    for (uint8_t device : {1, 0}) {
        dfm_dmaUseDevice = device;
        std::memset(dfm_DmaWorkArea(), 0, DFM_DMA_WORK_SIZE);
        ASSERT_EQ(dfm_DmaFillWorkArea(DFM_DMA_WORK_SIZE), DFM_DMA_OK);
        ASSERT_EQ(dfm_DmaFillStart(), DFM_DMA_OK);
        std::vector<uint8_t> ff(DFM_DMA_WORK_SIZE, 0xff);
        EXPECT_EQ(std::memcmp(dfm_DmaWorkArea(), ff.data(), ff.size()), 0) << int(device);
    }
    EXPECT_EQ(sim::dma_stats().runs, 1u);  // the second fill ran in software
    dfm_dmaUseDevice = 0;
    ASSERT_EQ(dfm_DmaFillAdd(kTarget + 3, 4081), DFM_DMA_OK);
    ASSERT_EQ(dfm_DmaFillStart(), DFM_DMA_OK);
    expect_filled(kTarget + 3, 4081);
}

TEST_F(DmaFill, ADestinationOutsideRamIsRefusedByTheController) {
    ASSERT_EQ(dfm_DmaFillAdd(0x40000000, 16), DFM_DMA_OK);
    EXPECT_EQ(dfm_DmaFillStart(), DFM_DMA_ERR_TRANSFER);
    // The channel was released: the next fill runs.
    ASSERT_EQ(dfm_DmaFillAdd(kTarget, 16), DFM_DMA_OK);
    EXPECT_EQ(dfm_DmaFillStart(), DFM_DMA_OK);
    expect_filled(kTarget, 16);
}

TEST(DmaModel, AChainThatDoesNotEndAndUnalignedBeatsFail) {
    testkit::fresh_machine("dma-model");
    int fd = posix::open("/dev/dma", O_RDWR);
    ASSERT_GE(fd, 0);
    const uint32_t desc = 0x12100000, src = 0x12101000, dst = 0x12102000;
    *static_cast<uint32_t*>(hw::ram_ptr(src, 4)) = 0xffffffff;
    auto* d = static_cast<sim::DmaDescriptor*>(hw::ram_ptr(desc, 16));
    // Word beats to an address that is not a multiple of 4.
    *d = {src, dst + 2, 0, (2u << sim::kDmaSrcWidthShift) | (2u << sim::kDmaDstWidthShift) | sim::kDmaDstIncrement | 2};
    sim::DmaRequestRecord record{*d, 0, 3};
    void* channel = reinterpret_cast<void*>(uintptr_t{3});
    ASSERT_EQ(posix::ioctl(fd, sim::kDmaRequest, &record), 0);
    EXPECT_EQ(posix::ioctl(fd, sim::kDmaRequest, &record), -1);  // loaded already
    EXPECT_EQ(posix::ioctl(fd, sim::kDmaEnableSync, channel), -1);
    ASSERT_EQ(posix::ioctl(fd, sim::kDmaFree, channel), 0);
    EXPECT_EQ(posix::ioctl(fd, sim::kDmaFree, channel), -1);
    // A descriptor that names itself as the next one.
    d->destination = dst;
    d->next = desc;
    record.first = *d;
    ASSERT_EQ(posix::ioctl(fd, sim::kDmaRequest, &record), 0);
    EXPECT_EQ(posix::ioctl(fd, sim::kDmaEnableSync, channel), -1);
    EXPECT_EQ(sim::dma_stats().descriptors, sim::kDmaChainLimit);
    posix::close(fd);
}

}  // namespace
