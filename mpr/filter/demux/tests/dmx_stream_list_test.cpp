// The demultiplexer lists over the playback memory of the simulated RAM: byte-wise
// consumption, processor reads, moves gathered on a transfer list and run as one chained
// transfer through "/dev/dma", and the limits of the link list.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>

#include <cstring>
#include <vector>

#include "mpr/filter/demux/base/dmx_stream_list.h"
#include "platform/posix/posix.h"
#include "sim/boot/boot.h"
#include "sim/testkit/testkit.h"

namespace dmx_stream_list_test {

// 1 MiB of the playback memory, mapped from "/dev/mem".
class DmxListTest : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("dmx-lists");
        const sim::AreaLayout* area = sim::area_layout(3);  // the memory lent for playback
        ASSERT_NE(area, nullptr);
        // Uses the last 1 MiB of the area.
        m_phys = area->start + area->size - kBytes;
        int fd = posix::open("/dev/mem", O_RDWR | O_SYNC);
        ASSERT_GE(fd, 0);
        void* p = posix::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, m_phys);
        posix::close(fd);
        ASSERT_NE(p, MAP_FAILED);
        mp_mem = static_cast<UInt8*>(p);
        // Virtual minus physical address, which the lists need to turn the test's pointers into
        // addresses for the DMA.
        m_offset = reinterpret_cast<intptr_t>(mp_mem) - static_cast<intptr_t>(m_phys);
    }
    void TearDown() override {
        if (mp_mem != nullptr) posix::munmap(mp_mem, kBytes);
    }
    static constexpr UInt32 kBytes = 1u << 20;
    UInt32 m_phys = 0;
    UInt8* mp_mem = nullptr;
    intptr_t m_offset = 0;
};

TEST_F(DmxListTest, ConsumeAndReadDropEmptyAreasAndCountBytes) {
    for (UInt32 i = 0; i < 300; ++i) mp_mem[i] = static_cast<UInt8>(i);
    DmxStreamList list(8, m_offset, 0);
    list.Add(mp_mem, 100);
    // An empty area between two filled ones: reading and consuming must step over it and not stop
    // there.
    list.Add(mp_mem + 100, 0);
    list.Add(mp_mem + 100, 200);
    UInt32 size = 0;
    ASSERT_EQ(list.GetStreamSize(&size), 0u);
    EXPECT_EQ(size, 300u);
    UInt8 out[150];
    // Reading consumes as well. It takes all 100 bytes of the first area and 50 of the last, and
    // these 150 count towards the total below.
    ASSERT_EQ(list.Read(out, 150), 0u);
    for (UInt32 i = 0; i < 150; ++i) ASSERT_EQ(out[i], static_cast<UInt8>(i));
    ASSERT_EQ(list.Consume(100), 0u);
    UInt32 total = 0;
    list.GetTotal(&total);
    EXPECT_EQ(total, 250u);
    // A request beyond the end fails but still takes the 50 bytes that are left, which brings the
    // total from 250 to 300.
    EXPECT_EQ(list.Consume(100), DmxStreamList::ER_CONSUME_GET) << "50 bytes were left";
    list.GetTotal(&total);
    EXPECT_EQ(total, 300u) << "what was there is consumed";
    ASSERT_EQ(list.GetStreamSize(&size), 0u);
    EXPECT_EQ(size, 0u);
    // Clear also resets the running total, not just the areas.
    list.Clear();
    list.GetTotal(&total);
    EXPECT_EQ(total, 0u);
}

TEST_F(DmxListTest, ADmaCopyOverThreeAreasLandsByteForByte) {
    UInt8* src = mp_mem;
    UInt8* dst = mp_mem + 0x40000;
    UInt8* items = mp_mem + 0x80000;
    // The i / 251 term shifts the pattern as it goes, so it does not simply repeat every 256 bytes
    // and a piece copied from the wrong offset is noticed.
    for (UInt32 i = 0; i < 10000; ++i) src[i] = static_cast<UInt8>(i * 7 + i / 251);
    std::memset(dst, 0, 0x20000);
    DmxStreamList source(4, m_offset, 0);
    source.Add(src, 3000);
    source.Add(src + 3000, 4500);
    source.Add(src + 7500, 2500);
    DmxStreamList destination(4, m_offset, 0);
    destination.Add(dst, 6000);
    destination.Add(dst + 0x10000, 6000);
    DmacLinkedList link(items, 0x1000, m_offset, 0);
    // Source areas end at 3000 and 7500 and the first destination area at 6000, so the copy is cut
    // there into pieces of 3000, 3000, 1500 and 2500 bytes.
    ASSERT_EQ(source.DmaCopy(&destination, 10000, &link), 0u);
    EXPECT_EQ(dst[0], 0) << "nothing moves before Execute";
    ASSERT_EQ(link.Execute(), 0u);
    EXPECT_EQ(std::memcmp(dst, src, 6000), 0);
    EXPECT_EQ(std::memcmp(dst + 0x10000, src + 6000, 4000), 0);
    EXPECT_EQ(dst[0x10000 + 4000], 0) << "nothing beyond";
    UInt32 left = 0;
    destination.GetStreamSize(&left);
    // The copy uses up the destination as well: 12000 bytes offered less 10000 written.
    EXPECT_EQ(left, 2000u);
}

TEST_F(DmxListTest, MovesGatheredOnATransferListRunAsOneChain) {
    UInt8* src = mp_mem;
    UInt8* dst = mp_mem + 0x40000;
    UInt8* items = mp_mem + 0x80000;
    for (UInt32 i = 0; i < 20000; ++i) src[i] = static_cast<UInt8>(i ^ (i >> 8));
    std::memset(dst, 0, 0x20000);
    DmxStreamList source(8, m_offset, 0);
    // Payloads of four "packets" of 184 bytes behind 4-byte headers.
    for (UInt32 k = 0; k < 4; ++k) source.Add(src + k * 188 + 4, 184);
    DmxStreamList destination(2, m_offset, 0);
    destination.Add(dst, 0x10000);
    DmxLinkedList transfer(items, 0x1000, m_offset, 1);
    // Only gathers the moves, one for each source area, since all of them fit into the single
    // destination area. It also uses up the whole source.
    ASSERT_EQ(source.Copy(&destination, 4 * 184, &transfer), 0u);
    EXPECT_EQ(transfer.GetPendingCount(), 4u);
    ASSERT_EQ(transfer.Xfer(), 0u);
    // The payloads end up side by side without their headers: for k = 2, bytes from offset 380
    // land at 368.
    for (UInt32 k = 0; k < 4; ++k) EXPECT_EQ(std::memcmp(dst + k * 184, src + k * 188 + 4, 184), 0) << k;
    EXPECT_EQ(transfer.GetPendingCount(), 0u);
    // More moves than the link list has items.
    DmxLinkedList small(items, 4 * 16, m_offset, 1);
    DmxStreamList many(8, m_offset, 0);
    for (UInt32 k = 0; k < 5; ++k) many.Add(src + k * 10, 10);
    // The fifth move finds no item left. The call fails, but the four moves gathered before it
    // stay pending.
    EXPECT_EQ(many.Copy(&destination, 50, &small), 0x5c002001u);
    EXPECT_EQ(small.GetPendingCount(), 4u);
    // A piece is at most 4,080 bytes: a copy that needs more items than are left is refused.
    DmacLinkedList tiny(items, 2 * 16, m_offset, 2);
    // 8161 bytes are two full pieces of 4080 and one byte more, which would need a third item.
    EXPECT_EQ(tiny.AddPhysical(m_phys + 0x40000, m_phys, 8161), DmacLinkedList::kErrFull);
    // Emptied first, so that the exact fit of 8160 bytes starts with both items free.
    tiny.Clear();
    EXPECT_EQ(tiny.AddPhysical(m_phys + 0x40000, m_phys, 8160), 0u);
    EXPECT_EQ(tiny.GetNum(), 2u);
    // The source is already empty here, so this code also shows that the missing transfer list is
    // noticed before the lack of data.
    EXPECT_EQ(source.Copy(&destination, 10, nullptr), 0x50000001u);
    EXPECT_EQ(source.Copy(&destination, 10, &transfer), 0x5c003008u) << "nothing left to copy";
}

}  // namespace dmx_stream_list_test
