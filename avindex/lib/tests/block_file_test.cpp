// The block file over host files: its refusals, zero-filled regions, growth, moves and
// positions past 2 GiB, and an inactive table that is only mapped.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "avindex/lib/tests/avi_test_files.h"

// The base TearDown expects no live blocks, so a case has to delete each block file it has made
// before it ends.
class AviBlockFile : public AviHeapCase {};

TEST_F(AviBlockFile, RefusesBlocksAndRangesOutsideTheArea) {
    qmf_AviBlockFile* bf = nullptr;
    // The arguments are the block size, the active flag, the blocks per cache line, the number of
    // lines and the transfer size. A block size of 0 is refused.
    EXPECT_EQ(qmf_AviBlockFile_New(0, 1, 4, 2, 0, &bf), 6u);
    EXPECT_EQ(qmf_AviBlockFile_New(64, 1, 0, 2, 0, &bf), 6u);  // incomplete shape, no transfer size
    ASSERT_EQ(qmf_AviBlockFile_New(64, 1, 4, 2, 0, &bf), 0u);
    uint8_t b[8];
    EXPECT_EQ(qmf_AviBlockFile_Read(bf, 1, 0, 4, b), 13u);  // no file attached
    qmf_AviFile* f = open_new("area");
    ASSERT_EQ(qmf_AviBlockFile_AddZeroRegion(bf, f, 100, 3), 0u);
    // Blocks count from 1, so 0 and 4 lie outside the three mapped ones. A range must start inside
    // its block, even when empty (offset 64, length 0), and must end in it: 60 + 4 fits, 61 + 4
    // does not, and 65 bytes may not run on into block 3. In the last case the 32-bit sum wraps to
    // 0x10, which would pass a check made on the sum alone.
    struct {
        uint32_t block, offset, length, result;
    } cases[] = {
        {0, 0, 4, 16386}, {4, 0, 4, 16386}, {1, 64, 0, 12}, {1, 61, 4, 12},
        {1, 60, 4, 0},    {3, 0, 64, 0},    {2, 0, 65, 12}, {1, 0xFFFFFFF0u, 0x20, 12},
    };
    for (auto& c : cases) {
        // The extra byte keeps the buffer pointer non-null in the case of length 0.
        std::vector<uint8_t> buffer(c.length + 1);
        EXPECT_EQ(qmf_AviBlockFile_Read(bf, c.block, c.offset, c.length, buffer.data()), c.result)
            << c.block << " " << c.offset << " " << c.length;
        EXPECT_EQ(qmf_AviBlockFile_Write(bf, c.block, c.offset, c.length, buffer.data()), c.result);
    }
    uint32_t v = 0;
    // The typed reads keep to the same limit: 62 + 4 is 66, past the 64-byte block.
    EXPECT_EQ(qmf_AviBlockFile_ReadU32(bf, 1, 62, &v), 12u);
    EXPECT_EQ(qmf_AviBlockFile_Read(nullptr, 1, 0, 4, b), 4u);
    qmf_AviBlockFile_Delete(bf);
}

TEST_F(AviBlockFile, MapsRegionsGrowsAndMovesThem) {
    qmf_AviFile* f = open_new("grow");
    qmf_AviFile* g = open_new("second");
    qmf_AviBlockFile* bf = nullptr;
    // No cache, and a transfer size of 24 bytes, which is not a multiple of the 16-byte block.
    ASSERT_EQ(qmf_AviBlockFile_New(16, 1, 0, 0, 24, &bf), 0u);
    // An existing region must fit the file: 40 bytes hold two blocks from offset 8.
    ASSERT_EQ(qmf_avi_WriteAt(f, 0, 40, std::vector<uint8_t>(40, 0xEE).data()), 0u);
    // Three blocks would end at 8 + 48 = 56, past the 40 bytes there are; two end exactly at 40.
    EXPECT_EQ(qmf_AviBlockFile_AttachRegion(bf, f, 8, 3), 6u);
    // Even an empty region may not start past the end of the file.
    EXPECT_EQ(qmf_AviBlockFile_AttachRegion(bf, f, 41, 0), 6u);
    ASSERT_EQ(qmf_AviBlockFile_AttachRegion(bf, f, 8, 2), 0u);
    ASSERT_EQ(qmf_AviBlockFile_AddZeroRegion(bf, g, 0, 2), 0u);
    ASSERT_EQ(qmf_AviBlockFile_WriteU32(bf, 3, 0, 0x11223344), 0u);
    ASSERT_EQ(qmf_AviBlockFile_WriteU16(bf, 2, 14, 0xABCD), 0u);
    // The new blocks extend the last region, the one in the second file: it grows from 2 to 5
    // blocks, 80 bytes, and the table from 4 to 7. Extents are indexed from 0 although blocks
    // count from 1, so index 2 is out of range below.
    ASSERT_EQ(qmf_AviBlockFile_AppendZeroRecords(bf, 3), 0u);
    uint32_t count = 0;
    qmf_AviBlockFile_GetRecordCount(bf, &count);
    EXPECT_EQ(count, 7u);
    qmf_AviBlockExtent e{};
    ASSERT_EQ(qmf_AviBlockFile_GetExtent(bf, 1, &e), 0u);
    EXPECT_EQ(e.first, 3u);
    EXPECT_EQ(e.count, 5u);
    EXPECT_EQ(qmf_AviBlockFile_GetExtent(bf, 2, &e), 12u);
    EXPECT_EQ(qmf_avi_FGetFileSize(g), 80u);

    // Moving the second file's extent up by 20 bytes (overlapping) keeps every byte.
    ASSERT_EQ(qmf_AviBlockFile_MoveExtent(bf, 1, 20), 0u);
    uint32_t v = 0;
    ASSERT_EQ(qmf_AviBlockFile_ReadU32(bf, 3, 0, &v), 0u);
    EXPECT_EQ(v, 0x11223344u);
    uint8_t raw[4];
    // Block 3 is the first of the moved extent, so it now starts at byte 20. The raw bytes show
    // that the value is stored high byte first.
    ASSERT_EQ(qmf_avi_ReadAt(g, 20, 4, raw), 0u);
    EXPECT_EQ(std::memcmp(raw, "\x11\x22\x33\x44", 4), 0);
    // The 80 bytes move from 20 to 4 and overlap their old place by 64. A downward move has to
    // copy from the start and an upward one from the end, or it would overwrite bytes not yet
    // moved.
    ASSERT_EQ(qmf_AviBlockFile_MoveExtent(bf, 1, 4), 0u);  // and down again
    ASSERT_EQ(qmf_AviBlockFile_ReadU32(bf, 3, 0, &v), 0u);
    EXPECT_EQ(v, 0x11223344u);
    uint16_t w = 0;
    ASSERT_EQ(qmf_AviBlockFile_ReadU16(bf, 2, 14, &w), 0u);
    EXPECT_EQ(w, 0xABCD);
    // The first file's extent was not moved and still holds its original fill.
    ASSERT_EQ(qmf_AviBlockFile_Read(bf, 1, 0, 4, raw), 0u);
    EXPECT_EQ(raw[0], 0xEE);
    EXPECT_EQ(qmf_AviBlockFile_Flush(bf), 0u);
    qmf_AviBlockFile_Delete(bf);
}

TEST_F(AviBlockFile, AnInactiveTableIsOnlyMapped) {
    qmf_AviFile* f = open_new("mapped");
    qmf_AviBlockFile* bf = nullptr;
    // The second argument, 0, makes the table inactive; it then needs neither a cache shape nor a
    // transfer size.
    ASSERT_EQ(qmf_AviBlockFile_New(4096, 0, 0, 0, 0, &bf), 0u);
    ASSERT_EQ(qmf_AviBlockFile_AttachRegion(bf, f, 0, 10), 0u);  // no size check
    ASSERT_EQ(qmf_AviBlockFile_AppendZeroRecords(bf, 5), 0u);    // no I/O
    uint32_t count = 0;
    qmf_AviBlockFile_GetRecordCount(bf, &count);
    EXPECT_EQ(count, 15u);
    EXPECT_EQ(qmf_avi_FGetFileSize(f), 0u);
    uint8_t b[4];
    // The blocks are mapped, yet a transfer is refused with the same result as on a table with no
    // file attached.
    EXPECT_EQ(qmf_AviBlockFile_Read(bf, 1, 0, 4, b), 13u);
    EXPECT_EQ(qmf_AviBlockFile_Write(bf, 1, 0, 4, b), 13u);
    qmf_AviBlockFile_Delete(bf);
}

TEST_F(AviBlockFile, ReachesBlocksPastTwoGibibytes) {
    qmf_AviFile* f = open_new("far");
    qmf_AviBlockFile* bf = nullptr;
    ASSERT_EQ(qmf_AviBlockFile_New(4096, 1, 0, 0, 4096, &bf), 0u);
    const uint32_t start = 0x7FFFF000u;  // the second block starts at 2 GiB
    // A zero-filled region may start beyond the end of the file, which is still empty here;
    // attaching an existing region to an active table may not.
    ASSERT_EQ(qmf_AviBlockFile_AddZeroRegion(bf, f, start, 3), 0u);
    ASSERT_EQ(qmf_AviBlockFile_WriteU32(bf, 3, 8, 0xCAFEF00D), 0u);
    uint8_t raw[4];
    // Block 3 starts at 0x80000000 + 4096, so the value lies at 0x80001008, above the largest
    // signed 32-bit offset.
    ASSERT_EQ(qmf_avi_ReadAt(f, start + 2ull * 4096 + 8, 4, raw), 0u);
    EXPECT_EQ(std::memcmp(raw, "\xCA\xFE\xF0\x0D", 4), 0);
    qmf_AviBlockFile_Delete(bf);
}

TEST_F(AviBlockFile, EachFailedAllocationIsReportedAndLeaksNothing) {
    // Each round fails a later allocation of New. The loop ends at the first n beyond the number
    // New makes, when the call succeeds.
    for (uint32_t n = 1;; ++n) {
        qmf_avi_HostHeap_FailNth(n);
        qmf_AviBlockFile* bf = nullptr;
        uint32_t r = qmf_AviBlockFile_New(512, 1, 2, 2, 0, &bf);
        qmf_avi_HostHeap_FailNth(0);
        if (r == 0) {
            qmf_AviBlockFile_Delete(bf);
            break;
        }
        EXPECT_EQ(r, 1u) << n;
        // What New had allocated before the failure has been given back.
        EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u) << n;
    }
}

TEST_F(AviBlockFile, EachRefusedWriteIsReportedAsAnIoFailure) {
    qmf_AviFile* f = open_new("refused");
    qmf_AviBlockFile* bf = nullptr;
    ASSERT_EQ(qmf_AviBlockFile_New(16, 1, 0, 0, 16, &bf), 0u);
    // Four zero-filled blocks take four writes of the 16-byte buffer; refuse each in turn.
    for (uint32_t n = 1; n <= 4; ++n) {
        qmf_avi_HostFile_FailNthWrite(n);
        EXPECT_EQ(qmf_AviBlockFile_AddZeroRegion(bf, f, 0, 4), 2u) << n;
        qmf_avi_HostFile_FailNthWrite(0);
        // Takes the error off the file, so the next round starts with none pending.
        EXPECT_NE(qmf_avi_PopAviIOError(f), 0u);
        uint32_t count = 0;
        qmf_AviBlockFile_GetRecordCount(bf, &count);
        EXPECT_EQ(count, 0u);  // nothing mapped after a failed fill
    }
    // The failed fills mapped nothing, so the same range can still be added.
    ASSERT_EQ(qmf_AviBlockFile_AddZeroRegion(bf, f, 0, 4), 0u);
    qmf_avi_HostFile_FailNthRead(1);
    uint32_t v = 0;
    EXPECT_EQ(qmf_AviBlockFile_ReadU32(bf, 2, 0, &v), 2u);
    qmf_avi_HostFile_FailNthRead(0);
    // The refused read's error has not been popped, and the repeated read succeeds all the same.
    EXPECT_EQ(qmf_AviBlockFile_ReadU32(bf, 2, 0, &v), 0u);
    qmf_AviBlockFile_Delete(bf);
}
