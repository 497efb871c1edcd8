// Link lists as the controller reads them, and chains that move the same bytes through
// "/dev/dma" (the DMA controller driver on the simulated controller) as by processor.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mpr/codec/dmac_lib.h"
#include "platform/hw/hw.h"
#include "platform/sys/sys.h"
#include "sim/dmac/dmac.h"
#include "sim/testkit/testkit.h"

namespace dmac_lib_test {

// The items, the source and the destination start 0x10000 bytes apart, so the 4096 bytes of items
// and the 0x8000 bytes of each copy area never overlap.
constexpr UInt32 kItemsPhys = 0x16000000;
constexpr UInt32 kSrcPhys = 0x16010000;
constexpr UInt32 kDstPhys = 0x16020000;

class DmacTest : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("dmac-lib");
        m_items = hw::ram_ptr(kItemsPhys, 4096);
        ASSERT_NE(m_items, nullptr);
        // Logical minus physical address. The list needs it because the controller follows
        // physical `next` links while the processor writes the items through the logical pointer.
        m_offset = static_cast<Int64>(reinterpret_cast<intptr_t>(m_items)) - kItemsPhys;
        // The switch is static and outlives a test; one test here leaves it off, so each setup
        // turns it on again.
        DmacLib::SetUseDmac(true);
    }
    UInt32 Width(const DmacLinkItem* item, UInt32 shift) { return item->control >> shift & 7; }

    sys::AttachThread m_attached;
    void* m_items = nullptr;
    Int64 m_offset = 0;
};

TEST_F(DmacTest, CopiesSplitIntoItemsByAlignmentAndLength) {
    DmacLinkedList list(m_items, 4096, m_offset);
    ASSERT_EQ(list.AddPhysical(0x1000, 0x2000, 8192), 0u);
    ASSERT_EQ(list.GetNum(), 3u);
    // An item takes at most 4080 bytes, which is 1020 words. 8192 bytes give two full items and
    // 8192 - 2 * 4080 = 32 bytes, or 8 words.
    const UInt32 counts[] = {1020, 1020, 8};
    for (UInt32 i = 0; i < 3; ++i) {
        const DmacLinkItem* item = list.GetItem(i);
        EXPECT_EQ(item->control & dmac::kCountMask, counts[i]);
        EXPECT_EQ(Width(item, dmac::kSrcWidthShift), dmac::kWord);
        EXPECT_EQ(Width(item, dmac::kDstWidthShift), dmac::kWord);
        EXPECT_EQ(item->control >> dmac::kSrcBurstShift & 7, 1u);
        EXPECT_NE(item->control & dmac::kSrcIncrement, 0u);
        // Items are 16 bytes long and linked by physical address; before the run even the last one
        // points at the slot behind it.
        EXPECT_EQ(item->next, kItemsPhys + 16 * (i + 1));
    }
    EXPECT_EQ(list.GetItem(2)->source, 0x2000u + 8160);
    list.Clear();

    ASSERT_EQ(list.AddPhysical(0x1000, 0x2001, 6), 0u);  // odd source
    EXPECT_EQ(Width(list.GetItem(0), dmac::kSrcWidthShift), dmac::kByte);
    EXPECT_EQ(list.GetItem(0)->control & dmac::kCountMask, 6u);
    list.Clear();
    ASSERT_EQ(list.AddPhysical(0x1000, 0x2000, 6), 0u);  // aligned, not a multiple of 4
    EXPECT_EQ(Width(list.GetItem(0), dmac::kSrcWidthShift), dmac::kHalfword);
    EXPECT_EQ(list.GetItem(0)->control & dmac::kCountMask, 3u);
    list.Clear();
    EXPECT_EQ(list.Execute(), 0u);  // empty: nothing reaches the device
    EXPECT_EQ(sim::dmac::channel_items(4) + sim::dmac::channel_items(5), 0u);
}

TEST_F(DmacTest, AFullListKeepsTheItemsThatFit) {
    // 32 bytes hold two 16-byte items, while 8192 bytes need three: the call reports the full list
    // and the first two items stay.
    DmacLinkedList list(m_items, 32, m_offset);
    EXPECT_EQ(list.GetCapacity(), 2u);
    EXPECT_EQ(list.AddPhysical(0x1000, 0x2000, 8192), DmacLinkedList::kErrFull);
    EXPECT_EQ(list.GetNum(), 2u);
}

TEST_F(DmacTest, AChainMovesWhatTheProcessorCopyMoves) {
    // Odd and even ends, pieces across the 4080-byte limit.
    auto* src = static_cast<UInt8*>(hw::ram_ptr(kSrcPhys, 0x8000));
    // The step 7 is odd, so the pattern repeats after 256 bytes, and a piece copied from a few
    // bytes off shows as a difference.
    for (UInt32 i = 0; i < 0x8000; ++i) src[i] = static_cast<UInt8>(i * 7 + 3);
    struct Copy {
        UInt32 dst, src, length;
    };
    const Copy copies[] = {{0, 0, 9000}, {9001, 9003, 4081}, {14000, 14002, 6}, {15001, 15001, 1}};
    std::vector<std::vector<UInt8>> results;
    for (bool useDevice : {true, false}) {
        // Cleared before each run, so the processor's run cannot pass on bytes the device left
        // behind.
        hw::ram_zero(kDstPhys, 0x8000);
        DmacLib::SetUseDmac(useDevice);
        DmacLinkedList list(m_items, 4096, m_offset);
        for (const Copy& c : copies) ASSERT_EQ(list.AddPhysical(kDstPhys + c.dst, kSrcPhys + c.src, c.length), 0u);
        ASSERT_EQ(list.Execute(), 0u);
        auto* dst = static_cast<UInt8*>(hw::ram_ptr(kDstPhys, 0x8000));
        results.emplace_back(dst, dst + 0x8000);
    }
    EXPECT_EQ(sim::dmac::channel_bytes(5), 9000u + 4081 + 6 + 1) << "the device run moved every byte once";
    EXPECT_EQ(results[0], results[1]);
    for (const Copy& c : copies) {
        EXPECT_EQ(std::memcmp(results[0].data() + c.dst, src + c.src, c.length), 0) << c.dst;
    }
    EXPECT_EQ(results[0][9000], 0);  // nothing past a copy
}

TEST_F(DmacTest, AChainOutsideRamFailsWithoutACopy) {
    for (bool useDevice : {false, true}) {
        DmacLib::SetUseDmac(useDevice);
        DmacLinkedList list(m_items, 4096, m_offset);
        ASSERT_EQ(list.AddPhysical(0xF0000000, kSrcPhys, 64), 0u);
        // Adding accepts the bad address; the run is what fails. No Clear() follows, so the failed
        // run must also have emptied the list, or the next one would fail on the same item.
        EXPECT_EQ(list.Execute(), DmacLib::kErrTransfer) << useDevice;
        // The channel was given back: the next chain runs.
        ASSERT_EQ(list.AddPhysical(kDstPhys, kSrcPhys, 64), 0u);
        EXPECT_EQ(list.Execute(), 0u) << useDevice;
    }
    // Just the good chain of the device pass counts here: the processor pass leaves the channel's
    // count alone.
    EXPECT_EQ(sim::dmac::channel_bytes(5), 64u) << "the bus error moved nothing";
    EXPECT_EQ(DmacLib::Execute(nullptr), 1u);
}

}  // namespace dmac_lib_test
