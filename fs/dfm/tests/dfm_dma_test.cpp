/*
 * Checks the DMA fill that writes 0xFF over RAM, through both the descriptors it builds and the
 * memory it leaves. Adding a range queues descriptors; starting runs the queue and leaves it
 * empty, so the next range begins at descriptor 0 again. The simulated controller's counters for a
 * channel tell whether the device or software did the work. The global dfm_dmaUseDevice makes that
 * choice, and SetUp puts it back to 1 because one case leaves it at 0.
 */
#include <gtest/gtest.h>


#include <cstring>
#include <vector>

#include "fs/dfm/dfm_dma.h"
#include "platform/hw/hw.h"
#include "sim/dmac/dmac.h"
#include "sim/testkit/testkit.h"

namespace {

constexpr uint32_t kTarget = 0x12000000;  // a RAM area of the test's own

// The controller's linked-list item and its control word's fields.
struct Descriptor {
    // Four 32-bit words, 16 bytes in all, are laid directly over the chain in RAM, so the order
    // and size of the fields must stay as they are.
    uint32_t source;
    uint32_t destination;
    // Physical address of the following item; 0 ends the chain.
    uint32_t next;
    uint32_t control;
};
// The count is in transfers, not bytes: 4080 bytes moved as words give 1020.
constexpr uint32_t kCountMask = 0xfff;
// Both width fields are three bits holding 0 for bytes, 1 for halfwords and 2 for words.
constexpr uint32_t kSrcWidthShift = 18;
constexpr uint32_t kDstWidthShift = 21;
constexpr uint32_t kInterrupt = 1u << 31;  // terminal count at the item's end
constexpr unsigned kFillChannel = 7;       // the fill's channel while no other fill runs

class DmaFill : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("dfm-dma");
        ASSERT_EQ(dfm_DmaMapAreas(), 0);
        ASSERT_EQ(dfm_DmaFillInit(), DFM_DMA_OK);
        dfm_dmaUseDevice = 1;
        // The background starts 16 bytes below the target so that the guard bytes on both sides of
        // a fill have a known value other than 0xFF.
        std::memset(ram(kTarget - 16, 0x4000), 0x11, 0x4000);
    }
    void TearDown() override { dfm_DmaFillTerm(); }
    static uint8_t* ram(uint32_t phys, size_t n) { return static_cast<uint8_t*>(hw::ram_ptr(phys, n)); }
    static const Descriptor* descriptor(int i) {
        // This points into live RAM, so a later fill that reuses the slot changes what an earlier
        // pointer shows.
        return static_cast<const Descriptor*>(hw::ram_ptr(DFM_DMA_DESC_PHYS + 16u * i, 16));
    }
    // Exactly [phys, phys + n) holds 0xFF; the bytes around it are untouched.
    static void expect_filled(uint32_t phys, uint32_t n) {
        // The view starts 8 bytes early, so p[8] is the first filled byte. The range and its 8
        // guard bytes on each side must lie inside the area preset to 0x11.
        const uint8_t* p = ram(phys - 8, n + 16);
        for (uint32_t i = 0; i < 8; ++i) ASSERT_EQ(p[i], 0x11) << "before " << i;
        for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(p[8 + i], 0xff) << "at " << i;
        for (uint32_t i = 0; i < 8; ++i) ASSERT_EQ(p[8 + n + i], 0x11) << "after " << i;
    }
};

uint32_t src_width(uint32_t control) { return control >> kSrcWidthShift & 7; }
uint32_t dst_width(uint32_t control) { return control >> kDstWidthShift & 7; }

TEST_F(DmaFill, A4081ByteFillIsTwoDescriptorsTheSecondOfBytes) {
    ASSERT_EQ(dfm_DmaFillAdd(kTarget, 4081), DFM_DMA_OK);
    const Descriptor* a = descriptor(0);
    const Descriptor* b = descriptor(1);
    EXPECT_EQ(a->source, DFM_DMA_PATTERN_PHYS);
    EXPECT_EQ(a->destination, kTarget);
    EXPECT_EQ(a->next, DFM_DMA_DESC_PHYS + 16);
    EXPECT_EQ(src_width(a->control), 2u);  // 4080 bytes as 1020 words
    EXPECT_EQ(dst_width(a->control), 2u);
    EXPECT_EQ(a->control & kCountMask, 1020u);
    EXPECT_EQ(b->destination, kTarget + 4080);
    EXPECT_EQ(dst_width(b->control), 0u);
    EXPECT_EQ(src_width(b->control), 0u);
    EXPECT_EQ(b->control & kCountMask, 1u);
    ASSERT_EQ(dfm_DmaFillStart(), DFM_DMA_OK);
    EXPECT_EQ(descriptor(1)->next, 0u);
    EXPECT_NE(descriptor(1)->control & kInterrupt, 0u);
    expect_filled(kTarget, 4081);
    // Two items carry the whole length: 1020 words make 4080 bytes, and the single byte makes
    // 4081.
    EXPECT_EQ(sim::dmac::channel_items(kFillChannel), 2u);
    EXPECT_EQ(sim::dmac::channel_bytes(kFillChannel), 4081u);
    EXPECT_EQ(sim::dmac::channel_items(5), 0u) << "channel 5 only while another fill runs";
}

TEST_F(DmaFill, WidthsFollowTheDestinationAndTheLength) {
    struct Case {
        uint32_t offset;
        uint32_t length;
        uint32_t dst;
        uint32_t src;
    };
    // In these rows the length alone limits the source width, while address and length both limit
    // the destination. Offset 2 with length 8 reads words but writes halfwords; offset 2 with
    // length 7 falls to bytes on both sides.
    const Case cases[] = {
        {1, 8, 0, 2},  // odd destination: bytes, even for a multiple of 4
        {2, 8, 1, 2},  // halfword destination, word source
        {0, 6, 1, 1},  // even length not a multiple of 4
        {2, 7, 0, 0},
        {4, 4, 2, 2},
    };
    for (const Case& k : cases) {
        // The ranges overlap from row to row: the first fills offsets 1 to 8, and the second
        // expects offset 1 to be an untouched guard byte.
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
    // The 256 chunks have used up the descriptors, so even one more byte is refused. The refusal
    // leaves the queued chain intact, as the 256 items run afterwards show.
    EXPECT_EQ(dfm_DmaFillAdd(kTarget + 256 * DFM_DMA_CHUNK, 1), DFM_DMA_ERR_CHAIN_FULL);
    ASSERT_EQ(dfm_DmaFillStart(), DFM_DMA_OK);
    EXPECT_EQ(sim::dmac::channel_items(kFillChannel), 256u);
    EXPECT_EQ(dfm_DmaFillStart(), DFM_DMA_OK);  // empty again: nothing runs
    EXPECT_EQ(sim::dmac::channel_items(kFillChannel), 256u);
}

TEST_F(DmaFill, TheWorkAreaBecomesAReadyBlockOnTheDeviceOrInSoftware) {
    for (uint8_t device : {1, 0}) {
        dfm_dmaUseDevice = device;
        // Clearing the area each round proves that the 0xFF bytes come from this round's fill and
        // not from the one before.
        std::memset(dfm_DmaWorkArea(), 0, DFM_DMA_WORK_SIZE);
        ASSERT_EQ(dfm_DmaFillWorkArea(DFM_DMA_WORK_SIZE), DFM_DMA_OK);
        ASSERT_EQ(dfm_DmaFillStart(), DFM_DMA_OK);
        std::vector<uint8_t> ff(DFM_DMA_WORK_SIZE, 0xff);
        EXPECT_EQ(std::memcmp(dfm_DmaWorkArea(), ff.data(), ff.size()), 0) << int(device);
    }
    // The counter adds up over both rounds, so a total of one work area means that only the first
    // used the channel.
    EXPECT_EQ(sim::dmac::channel_bytes(kFillChannel), uint64_t{DFM_DMA_WORK_SIZE}) << "the second fill ran in software";
    dfm_dmaUseDevice = 0;
    // The software path gets an odd address and a length beyond one chunk.
    ASSERT_EQ(dfm_DmaFillAdd(kTarget + 3, 4081), DFM_DMA_OK);
    ASSERT_EQ(dfm_DmaFillStart(), DFM_DMA_OK);
    expect_filled(kTarget + 3, 4081);
}

TEST_F(DmaFill, ADestinationOutsideRamIsRefusedByTheController) {
    // Adding accepts the address unchecked; the error appears only when the chain is started.
    ASSERT_EQ(dfm_DmaFillAdd(0x40000000, 16), DFM_DMA_OK);
    EXPECT_EQ(dfm_DmaFillStart(), DFM_DMA_ERR_TRANSFER);
    // The channel was released: the next fill runs.
    ASSERT_EQ(dfm_DmaFillAdd(kTarget, 16), DFM_DMA_OK);
    // Success here also shows that the failed item did not stay in the queue, where it would make
    // this start fail too.
    EXPECT_EQ(dfm_DmaFillStart(), DFM_DMA_OK);
    expect_filled(kTarget, 16);
}

}  // namespace
