// The block file's cache of lines: writes held in their line until it is evicted or
// flushed, the least recently used line out first, lines that take the blocks the table
// grows by, failed transfers that lose nothing, moves with dirty lines, and an index whose
// files come out the same byte for byte with and without a cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "avindex/lib/tests/avi_test_files.h"

namespace {

std::vector<uint8_t> avi_raw(qmf_AviFile* f, uint64_t position, uint32_t length) {
    std::vector<uint8_t> bytes(length);
    EXPECT_EQ(qmf_avi_ReadAt(f, position, length, bytes.data()), 0u);
    return bytes;
}

std::vector<uint8_t> avi_filled(uint32_t length, uint8_t value) { return std::vector<uint8_t>(length, value); }

std::vector<uint8_t> avi_block(qmf_AviBlockFile* bf, uint32_t block, uint32_t length) {
    std::vector<uint8_t> bytes(length);
    EXPECT_EQ(qmf_AviBlockFile_Read(bf, block, 0, length, bytes.data()), 0u) << block;
    return bytes;
}

}  // namespace

class AviBlockCache : public AviHeapCase {};

// Two lines of four 16-byte blocks over twelve blocks.
TEST_F(AviBlockCache, WritesReachTheFileWhenTheirLineIsEvictedOrFlushed) {
    qmf_AviFile* f = open_new("lines");
    qmf_AviBlockFile* bf = nullptr;
    ASSERT_EQ(qmf_AviBlockFile_New(16, 1, 4, 2, 0, &bf), 0u);
    ASSERT_EQ(qmf_AviBlockFile_AddZeroRegion(bf, f, 0, 12), 0u);
    ASSERT_EQ(qmf_AviBlockFile_Write(bf, 1, 0, 16, avi_filled(16, 0xA1).data()), 0u);
    EXPECT_EQ(avi_raw(f, 0, 16), avi_filled(16, 0));  // held in its line
    EXPECT_EQ(avi_block(bf, 1, 16), avi_filled(16, 0xA1));
    ASSERT_EQ(qmf_AviBlockFile_Write(bf, 5, 0, 16, avi_filled(16, 0xA5).data()), 0u);

    // Block 9's line takes the place of block 1's, the older one, which is written back.
    EXPECT_EQ(avi_block(bf, 9, 16), avi_filled(16, 0));
    EXPECT_EQ(avi_raw(f, 0, 16), avi_filled(16, 0xA1));
    EXPECT_EQ(avi_raw(f, 64, 16), avi_filled(16, 0));

    // Block 8 shares the cached line of block 5: no file read (a refused one would fail).
    qmf_avi_HostFile_FailNthRead(1);
    EXPECT_EQ(avi_block(bf, 8, 16), avi_filled(16, 0));
    EXPECT_EQ(avi_block(bf, 5, 16), avi_filled(16, 0xA5));
    qmf_avi_HostFile_FailNthRead(0);

    ASSERT_EQ(qmf_AviBlockFile_Flush(bf), 0u);
    EXPECT_EQ(avi_raw(f, 64, 16), avi_filled(16, 0xA5));
    // Flushed lines stay cached and clean: evicting them writes nothing.
    qmf_avi_HostFile_FailNthWrite(1);
    EXPECT_EQ(avi_block(bf, 1, 16), avi_filled(16, 0xA1));
    EXPECT_EQ(avi_block(bf, 12, 16), avi_filled(16, 0));
    EXPECT_EQ(qmf_AviBlockFile_Flush(bf), 0u);
    qmf_avi_HostFile_FailNthWrite(0);
    EXPECT_EQ(qmf_avi_PopAviIOError(f), 0u);
    qmf_AviBlockFile_Delete(bf);
}

TEST_F(AviBlockCache, TheLastLineTakesTheBlocksTheTableGrowsBy) {
    qmf_AviFile* f = open_new("first");
    qmf_AviFile* g = open_new("second");
    ASSERT_EQ(qmf_avi_WriteAt(g, 0, 32, avi_filled(32, 0xC0).data()), 0u);
    qmf_AviBlockFile* bf = nullptr;
    ASSERT_EQ(qmf_AviBlockFile_New(16, 1, 4, 2, 0, &bf), 0u);
    ASSERT_EQ(qmf_AviBlockFile_AddZeroRegion(bf, f, 0, 2), 0u);
    ASSERT_EQ(qmf_AviBlockFile_Write(bf, 2, 0, 16, avi_filled(16, 0xB2).data()), 0u);
    ASSERT_EQ(qmf_AviBlockFile_AppendZeroRecords(bf, 1), 0u);
    ASSERT_EQ(qmf_AviBlockFile_AttachRegion(bf, g, 0, 2), 0u);  // blocks 4 and 5
    // Blocks 3 and 4 were read into the cached line as they were added: no read now, and
    // the line's unwritten block 2 is kept.
    qmf_avi_HostFile_FailNthRead(1);
    EXPECT_EQ(avi_block(bf, 3, 16), avi_filled(16, 0));
    EXPECT_EQ(avi_block(bf, 4, 16), avi_filled(16, 0xC0));
    EXPECT_EQ(avi_block(bf, 2, 16), avi_filled(16, 0xB2));
    qmf_avi_HostFile_FailNthRead(0);
    EXPECT_EQ(avi_block(bf, 5, 16), avi_filled(16, 0xC0));

    // The partial last line of another table writes back only the blocks it has.
    qmf_AviFile* h = open_new("partial");
    qmf_AviBlockFile* part = nullptr;
    ASSERT_EQ(qmf_AviBlockFile_New(16, 1, 4, 2, 0, &part), 0u);
    ASSERT_EQ(qmf_AviBlockFile_AddZeroRegion(part, h, 0, 2), 0u);
    ASSERT_EQ(qmf_AviBlockFile_Write(part, 1, 0, 16, avi_filled(16, 0xD1).data()), 0u);
    ASSERT_EQ(qmf_AviBlockFile_Flush(part), 0u);
    EXPECT_EQ(qmf_avi_FGetFileSize(h), 32u);
    EXPECT_EQ(avi_raw(h, 0, 16), avi_filled(16, 0xD1));
    qmf_AviBlockFile_Delete(part);

    ASSERT_EQ(qmf_AviBlockFile_Flush(bf), 0u);
    EXPECT_EQ(qmf_avi_FGetFileSize(f), 48u);
    EXPECT_EQ(avi_raw(f, 16, 16), avi_filled(16, 0xB2));
    EXPECT_EQ(avi_raw(g, 0, 32), avi_filled(32, 0xC0));
    qmf_AviBlockFile_Delete(bf);
}

TEST_F(AviBlockCache, AFailedTransferLosesNothing) {
    qmf_AviFile* f = open_new("failing");
    qmf_AviBlockFile* bf = nullptr;
    ASSERT_EQ(qmf_AviBlockFile_New(16, 1, 4, 2, 0, &bf), 0u);
    ASSERT_EQ(qmf_AviBlockFile_AddZeroRegion(bf, f, 0, 12), 0u);
    ASSERT_EQ(qmf_AviBlockFile_Write(bf, 1, 0, 16, avi_filled(16, 0xE1).data()), 0u);
    ASSERT_EQ(qmf_AviBlockFile_Write(bf, 5, 0, 16, avi_filled(16, 0xE5).data()), 0u);

    // The eviction of block 1's line fails: the line stays with its bytes, nothing is read.
    qmf_avi_HostFile_FailNthWrite(1);
    uint8_t b[16];
    EXPECT_EQ(qmf_AviBlockFile_Read(bf, 9, 0, 16, b), 2u);
    qmf_avi_HostFile_FailNthWrite(0);
    EXPECT_NE(qmf_avi_PopAviIOError(f), 0u);
    EXPECT_EQ(avi_block(bf, 1, 16), avi_filled(16, 0xE1));

    // A line whose read fails is not cached: the next read of it goes to the file again.
    ASSERT_EQ(qmf_AviBlockFile_Write(bf, 9, 0, 16, avi_filled(16, 0xE9).data()), 0u);  // evicts block 5's line
    EXPECT_EQ(avi_raw(f, 64, 16), avi_filled(16, 0xE5));
    qmf_avi_HostFile_FailNthRead(1);
    EXPECT_EQ(qmf_AviBlockFile_Read(bf, 5, 0, 16, b), 2u);
    qmf_avi_HostFile_FailNthRead(0);
    EXPECT_NE(qmf_avi_PopAviIOError(f), 0u);
    EXPECT_EQ(avi_block(bf, 5, 16), avi_filled(16, 0xE5));

    // A failed flush keeps the line dirty; the next one writes it.
    qmf_avi_HostFile_FailNthWrite(1);
    EXPECT_EQ(qmf_AviBlockFile_Flush(bf), 2u);
    qmf_avi_HostFile_FailNthWrite(0);
    EXPECT_NE(qmf_avi_PopAviIOError(f), 0u);
    ASSERT_EQ(qmf_AviBlockFile_Flush(bf), 0u);
    EXPECT_EQ(avi_raw(f, 0, 16), avi_filled(16, 0xE1));
    EXPECT_EQ(avi_raw(f, 128, 16), avi_filled(16, 0xE9));
    qmf_AviBlockFile_Delete(bf);
}

// Moves with lines cached, some written back and some not, in both directions; and a
// block past 2 GiB written back through the two-step seek.
TEST_F(AviBlockCache, MovesKeepDirtyLinesAndReachPastTwoGibibytes) {
    qmf_AviFile* f = open_new("moved");
    qmf_AviBlockFile* bf = nullptr;
    ASSERT_EQ(qmf_AviBlockFile_New(16, 1, 2, 2, 0, &bf), 0u);
    ASSERT_EQ(qmf_AviBlockFile_AddZeroRegion(bf, f, 0, 8), 0u);
    for (uint32_t n = 1; n <= 8; ++n)
        ASSERT_EQ(qmf_AviBlockFile_Write(bf, n, 0, 16, avi_filled(16, uint8_t(n)).data()), 0u);
    ASSERT_EQ(qmf_AviBlockFile_Write(bf, 8, 0, 16, avi_filled(16, 0x88).data()), 0u);  // dirty, cached
    for (uint32_t offset : {40u, 8u, 200u}) {
        ASSERT_EQ(qmf_AviBlockFile_MoveExtent(bf, 0, offset), 0u) << offset;
        ASSERT_EQ(qmf_AviBlockFile_Flush(bf), 0u);
        for (uint32_t n = 1; n <= 8; ++n)
            EXPECT_EQ(avi_raw(f, offset + 16 * (n - 1), 16), avi_filled(16, n == 8 ? 0x88 : uint8_t(n)))
                << offset << " " << n;
        ASSERT_EQ(qmf_AviBlockFile_Write(bf, 1, 0, 16, avi_filled(16, 1).data()), 0u);
    }
    qmf_AviBlockFile_Delete(bf);

    qmf_AviFile* far = open_new("far");
    ASSERT_EQ(qmf_AviBlockFile_New(4096, 1, 2, 1, 0, &bf), 0u);
    const uint32_t start = 0x7FFFF000u;  // the second block starts at 2 GiB
    ASSERT_EQ(qmf_AviBlockFile_AddZeroRegion(bf, far, start, 3), 0u);
    ASSERT_EQ(qmf_AviBlockFile_WriteU32(bf, 3, 8, 0xCAFEF00D), 0u);
    ASSERT_EQ(qmf_AviBlockFile_WriteU32(bf, 2, 0, 0x0BADBEEF), 0u);  // evicts block 3's line
    ASSERT_EQ(qmf_AviBlockFile_Flush(bf), 0u);
    EXPECT_EQ(avi_raw(far, start + 2ull * 4096 + 8, 4), (std::vector<uint8_t>{0xCA, 0xFE, 0xF0, 0x0D}));
    EXPECT_EQ(avi_raw(far, start + 4096ull, 4), (std::vector<uint8_t>{0x0B, 0xAD, 0xBE, 0xEF}));
    qmf_AviBlockFile_Delete(bf);
}

namespace {

// The same entries made, grown, rewritten and deleted in an index over one file.
void avi_fill_index(qmf_AviFile* f, const qmf_AviAreaConfig& area) {
    qmf_AviDb* db = nullptr;
    ASSERT_EQ(qmf_AviDb_New(&db), 0u);
    const qmf_AviSectionConfig section{8192, 8};
    ASSERT_EQ(qmf_AviDb_CreateSection(db, f, 4096, 2, 266, 64, &section), 0u);
    ASSERT_EQ(qmf_AviDb_CreateIndexHeader(db, 7, 7, 1000, 1000, 0, 2000, 0), 0u);
    ASSERT_EQ(qmf_AviDb_CreateEntryAreaDescriptor(db), 0u);
    ASSERT_EQ(qmf_AviDb_CreateEntryArea(db, f, reinterpret_cast<const uint8_t*>("AVIN0001.INP"), 64, 8, &area), 0u);
    std::mt19937 rng(2718);
    std::vector<qmf_AviEntryId> entries;
    for (int step = 0; step < 300; ++step) {
        const uint32_t op = rng() % 4;
        if (entries.empty() || op == 0) {
            qmf_AviEntryId e = 0;
            ASSERT_EQ(qmf_AviDb_CreateEntry(db, 0, 0x23, 1, &e), 0u) << step;
            entries.push_back(e);
            continue;
        }
        const size_t which = rng() % entries.size();
        const qmf_AviEntryId e = entries[which];
        std::vector<uint8_t> bytes(1 + rng() % 90);
        for (auto& b : bytes) b = static_cast<uint8_t>(rng());
        if (op == 1 && entries.size() > 3) {
            ASSERT_EQ(qmf_AviDb_DeleteEntry(db, e), 0u) << step;
            entries.erase(entries.begin() + static_cast<long>(which));
        } else if (op == 2) {
            ASSERT_EQ(qmf_AviDb_InsertEntryData(db, e, 16, static_cast<uint32_t>(bytes.size()), bytes.data()), 0u)
                << step;
        } else {
            uint32_t used = 0;
            ASSERT_EQ(qmf_AviDb_ReadEntryU32(db, e, 4, &used), 0u);
            const uint32_t n = used > 16 ? std::min<uint32_t>(static_cast<uint32_t>(bytes.size()), used - 16) : 0;
            if (n > 0) { ASSERT_EQ(qmf_AviDb_WriteEntryData(db, e, 16, n, bytes.data()), 0u) << step; }
        }
    }
    ASSERT_EQ(qmf_AviDb_Flush(db), 0u);
    qmf_AviDb_Delete(db);
}

}  // namespace

// Without a cache every write goes to the file as it is made; an index written through a
// cache that evicts often, or through one that holds everything, has the same bytes.
TEST_F(AviBlockCache, AnIndexHasTheSameBytesWithAndWithoutACache) {
    const struct {
        const char* name;
        qmf_AviAreaConfig area;
    } shapes[] = {{"uncached", {0, 0, 8}}, {"evicting", {256, 2, 8}}, {"roomy", {64 * 1024, 4, 8}}};
    std::vector<std::vector<char>> images;
    for (const auto& s : shapes) {
        qmf_AviFile* f = open_new(s.name);
        avi_fill_index(f, s.area);
        const uint32_t size = qmf_avi_FGetFileSize(f);
        ASSERT_NE(size, kQmfAviNoFileSize);
        std::vector<uint8_t> bytes = avi_raw(f, 0, size);
        images.emplace_back(bytes.begin(), bytes.end());
    }
    ASSERT_GT(images[0].size(), 4096u);
    EXPECT_TRUE(images[1] == images[0]) << "an evicting cache changed the file";
    EXPECT_TRUE(images[2] == images[0]) << "a roomy cache changed the file";
}
