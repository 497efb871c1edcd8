// Entries as block chains: the attribute record as a stream over several blocks, chains
// growing by doubling and shrinking by halving, freeing and deleting, the block-header
// fields, and the entry area's allocation map kept in an entry of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "avindex/lib/tests/avi_test_files.h"

namespace {

constexpr uint32_t kAviTestCapacity = 4096;

// The geometry of a test's entry area. A block spends 14 bytes on its header, so a blockSize of 64
// carries 50 data bytes and one of 114 carries 100. The area starts with the given blocks and
// grows in steps of growth up to areaCapacity; with 8 for all three it cannot grow.
struct AviEntryShape {
    uint32_t blockSize;
    uint32_t blocks;
    uint32_t areaCapacity;
    uint32_t growth;
};

}  // namespace

// These tests drive the database directly, without an index object. A database from fresh() or
// reopen() belongs to the test, which has to delete it; the file stays usable afterwards and can
// be handed to reopen().
class AviEntry : public AviHeapCase {
protected:
    qmf_AviDb* fresh(qmf_AviFile* f, const AviEntryShape& shape) {
        qmf_AviDb* db = nullptr;
        // A function that returns a value cannot use ASSERT, so a failure here is recorded and the
        // test runs on.
        EXPECT_EQ(qmf_AviDb_New(&db), 0u);
        const qmf_AviSectionConfig section{8192, 8};
        // The section comes first, then the header and the area descriptor, and the entry area
        // last. No allocation map is made here; a test that wants one creates it itself.
        EXPECT_EQ(qmf_AviDb_CreateSection(db, f, kAviTestCapacity, 2, 266, shape.blockSize, &section), 0u);
        EXPECT_EQ(qmf_AviDb_CreateIndexHeader(db, 7, 7, 1000, 1000, 0, shape.areaCapacity, 0), 0u);
        EXPECT_EQ(qmf_AviDb_CreateEntryAreaDescriptor(db), 0u);
        const qmf_AviAreaConfig area{64 * 1024, 4, shape.growth};
        EXPECT_EQ(qmf_AviDb_CreateEntryArea(db, f, reinterpret_cast<const uint8_t*>("AVIN0001.INP"), shape.blockSize,
                                            shape.blocks, &area),
                  0u);
        return db;
    }
    qmf_AviDb* reopen(qmf_AviFile* f, uint32_t growth) {
        qmf_AviDb* db = nullptr;
        EXPECT_EQ(qmf_AviDb_New(&db), 0u);
        const qmf_AviSectionConfig section{8192, 8};
        const qmf_AviAreaConfig area{64 * 1024, 4, growth};
        EXPECT_EQ(qmf_AviDb_OpenSection(db, f, &section), 0u);
        EXPECT_EQ(qmf_AviDb_OpenEntryArea(db, f, &area), 0u);
        // This is expected to succeed for files without a map too: the stream and damage tests
        // come through here without ever creating one.
        EXPECT_EQ(qmf_AviDb_OpenEntryAreaMap(db), 0u);
        return db;
    }
    static uint32_t used_length(qmf_AviDb* db, qmf_AviEntryId e) {
        uint32_t used = 0;
        // The record begins with two 32-bit lengths, the allocated one at 0 and the used one at 4.
        // The used length includes the 16 fixed bytes, so a new entry reads 16.
        EXPECT_EQ(qmf_AviDb_ReadEntryU32(db, e, 4, &used), 0u);
        return used;
    }
    static uint32_t blocks_of(qmf_AviDb* db, qmf_AviEntryId e) {
        uint32_t n = 0;
        EXPECT_EQ(qmf_AviDb_GetEntryBlockCount(db, e, &n), 0u);
        return n;
    }
    static uint32_t state_of(qmf_AviDb* db, uint32_t block) {
        // 9 is not a state: 0 is a free block, 1 the head of an entry and 2 a continuation.
        uint32_t s = 9;
        EXPECT_EQ(qmf_AviDb_GetBlockState(db, block, &s), 0u);
        return s;
    }
};

// Random insertions, overwrites and deletions across block boundaries agree with a plain
// byte vector, before and after the file is opened again.
TEST_F(AviEntry, TheAttributeRecordIsOneStreamOverItsChain) {
    qmf_AviFile* f = open_new("stream");
    qmf_AviDb* db = fresh(f, {64, 8, 400, 8});  // 50 data bytes a block
    qmf_AviEntryId e = 0;
    ASSERT_EQ(qmf_AviDb_CreateEntry(db, 0, 0x23, 1, &e), 0u);
    // The first 16 bytes are the record's own, so the model copies them from the new entry and
    // every random edit below stays at 16 or beyond.
    std::vector<uint8_t> model(16, 0);
    ASSERT_EQ(qmf_AviDb_ReadEntryData(db, e, 0, 16, model.data()), 0u);
    // The fixed seed makes a failure repeat at the same step, which the assertions print.
    std::mt19937 rng(69);
    for (int step = 0; step < 400; ++step) {
        const uint32_t used = static_cast<uint32_t>(model.size());
        const uint32_t op = rng() % 3;
        // A record under 40 bytes can only grow, which also keeps used - 16, the divisor in the
        // other branches, above zero. An insertion may land at the used length itself, and its 1
        // to 70 bytes can reach past a block of 50.
        if (op == 0 || used < 40) {
            uint32_t p = 16 + rng() % (used - 15), n = 1 + rng() % 70;
            std::vector<uint8_t> bytes(n);
            for (auto& b : bytes) b = static_cast<uint8_t>(rng());
            ASSERT_EQ(qmf_AviDb_InsertEntryData(db, e, p, n, bytes.data()), 0u) << step;
            model.insert(model.begin() + p, bytes.begin(), bytes.end());
        } else if (op == 1) {
            uint32_t p = 16 + rng() % (used - 16), n = 1 + rng() % (used - p);
            // With p at 16 and n at used - 16 the deletion takes everything behind the fixed part
            // and leaves a used length of 16.
            ASSERT_EQ(qmf_AviDb_DeleteEntryData(db, e, p, n), 0u) << step;
            model.erase(model.begin() + p, model.begin() + p + n);
        } else {
            uint32_t p = 16 + rng() % (used - 16), n = 1 + rng() % (used - p);
            std::vector<uint8_t> bytes(n);
            for (auto& b : bytes) b = static_cast<uint8_t>(rng());
            ASSERT_EQ(qmf_AviDb_WriteEntryData(db, e, p, n, bytes.data()), 0u) << step;
            std::copy(bytes.begin(), bytes.end(), model.begin() + p);
        }
        // The model's own fixed part follows the record's lengths.
        model[4] = uint8_t(model.size() >> 24), model[5] = uint8_t(model.size() >> 16);
        model[6] = uint8_t(model.size() >> 8), model[7] = uint8_t(model.size());
        uint32_t allocated = 0;
        // The allocated length is copied from the record, so the final comparison cannot vouch for
        // it; the two assertions that follow do. Both lengths are stored highest byte first.
        ASSERT_EQ(qmf_AviDb_ReadEntryU32(db, e, 0, &allocated), 0u);
        model[0] = uint8_t(allocated >> 24), model[1] = uint8_t(allocated >> 16);
        model[2] = uint8_t(allocated >> 8), model[3] = uint8_t(allocated);
        ASSERT_GE(allocated, model.size());
        // The chain's block count is a power of two: it only ever doubled.
        uint32_t count = allocated / 50;
        // For example, 101 bytes need three blocks of 50 but get four, and 4 & 3 is 0. A chain of
        // three would give 3 & 2, which is 2.
        ASSERT_EQ(count & (count - 1), 0u) << count;
    }
    std::vector<uint8_t> back(model.size());
    ASSERT_EQ(qmf_AviDb_ReadEntryData(db, e, 0, static_cast<uint32_t>(back.size()), back.data()), 0u);
    EXPECT_EQ(back, model);
    // The flush puts the changes into the file before the database goes. The id e is a block
    // number, so it names the same entry after reopening.
    ASSERT_EQ(qmf_AviDb_Flush(db), 0u);
    qmf_AviDb_Delete(db);
    db = reopen(f, 8);
    // Cleared so that bytes left from the first read cannot make the second comparison pass.
    std::fill(back.begin(), back.end(), 0);
    ASSERT_EQ(qmf_AviDb_ReadEntryData(db, e, 0, static_cast<uint32_t>(back.size()), back.data()), 0u);
    EXPECT_EQ(back, model);
    qmf_AviDb_Delete(db);
}

TEST_F(AviEntry, PositionsOutsideTheUsedLengthAreRefused) {
    qmf_AviDb* db = fresh(open_new("limits"), {64, 8, 400, 8});
    qmf_AviEntryId e = 0;
    ASSERT_EQ(qmf_AviDb_CreateEntry(db, 0, 0x23, 1, &e), 0u);
    uint8_t b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The calls run in the order of the rows, as the initializer list is evaluated, and later rows
    // rely on the first: it raises the used length from 16 to 17. That makes 18 too far for an
    // insertion and 17 too far for a read. The wrapping rows start at 1 with 0xFFFFFFFF bytes,
    // whose 32-bit sum is 0, so a plain check of the end would let them through.
    struct {
        const char* what;
        uint32_t result;
        uint32_t r;
    } cases[] = {
        {"insert at the used length appends", 0, qmf_AviDb_InsertEntryData(db, e, 16, 1, b)},
        {"insert past it", 12, qmf_AviDb_InsertEntryData(db, e, 18, 1, b)},
        {"insert of nothing", 0, qmf_AviDb_InsertEntryData(db, e, 17, 0, b)},
        {"read at the used length", 12, qmf_AviDb_ReadEntryData(db, e, 17, 1, b)},
        {"read across it", 12, qmf_AviDb_ReadEntryData(db, e, 16, 2, b)},
        {"read with a wrapping length", 12, qmf_AviDb_ReadEntryData(db, e, 1, 0xFFFFFFFFu, b)},
        {"write with a wrapping length", 12, qmf_AviDb_WriteEntryData(db, e, 1, 0xFFFFFFFFu, b)},
        {"delete with a wrapping length", 12, qmf_AviDb_DeleteEntryData(db, e, 1, 0xFFFFFFFFu)},
        {"insert with a wrapping length", 12, qmf_AviDb_InsertEntryData(db, e, 1, 0xFFFFFFFFu, b)},
        {"read of a continuation-free block", 16388, qmf_AviDb_ReadEntryData(db, 5, 0, 1, b)},
        {"read of block 0", 16388, qmf_AviDb_ReadEntryData(db, 0, 0, 1, b)},
        {"read of a block past the area", 16388, qmf_AviDb_ReadEntryData(db, 99, 0, 1, b)},
    };
    for (auto& c : cases) EXPECT_EQ(c.r, c.result) << c.what;
    uint8_t appended = 0;
    ASSERT_EQ(qmf_AviDb_ReadEntryData(db, e, 16, 1, &appended), 0u);
    EXPECT_EQ(appended, 1);
    // 17 shows that of all the rows only the first changed the length.
    EXPECT_EQ(used_length(db, e), 17u);
    qmf_AviDb_Delete(db);
}

TEST_F(AviEntry, ShrinkingHalvesWhileTheDataAndTheLinksStillFit) {
    qmf_AviDb* db = fresh(open_new("shrink"), {114, 32, 400, 8});  // 100 data bytes a block
    qmf_AviEntryId full = 0, linked = 0, bare = 0;
    ASSERT_EQ(qmf_AviDb_CreateEntry(db, 0, 0x23, 8, &full), 0u);
    ASSERT_EQ(qmf_AviDb_CreateEntry(db, 0, 0x23, 8, &linked), 0u);
    ASSERT_EQ(qmf_AviDb_CreateEntry(db, 0, 0x23, 8, &bare), 0u);
    std::vector<uint8_t> fill(234, 0x5A);
    ASSERT_EQ(qmf_AviDb_InsertEntryData(db, full, 16, 234, fill.data()), 0u);
    EXPECT_EQ(used_length(db, full), 250u);
    uint32_t chain[8] = {};
    // The block numbers are taken before shrinking, because the entry no longer lists the blocks
    // it gives up and their states are checked below.
    ASSERT_EQ(qmf_AviDb_GetEntryBlockList(db, linked, 0, 8, chain), 0u);
    for (uint32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(qmf_AviDb_SetExtensionLink(db, chain[i], 40 + i), 0u);
        ASSERT_EQ(qmf_AviDb_SetExtensionLinkFlag(db, chain[i], 1), 0u);
    }
    // A link without its flag does not count.
    ASSERT_EQ(qmf_AviDb_SetThumbnailLink(db, chain[5], 3), 0u);
    // A last argument of 0 is refused. With 1, each entry halves as far as its contents allow.
    EXPECT_EQ(qmf_AviDb_ShrinkEntry(db, full, 0), 6u);
    ASSERT_EQ(qmf_AviDb_ShrinkEntry(db, full, 1), 0u);
    ASSERT_EQ(qmf_AviDb_ShrinkEntry(db, linked, 1), 0u);
    ASSERT_EQ(qmf_AviDb_ShrinkEntry(db, bare, 1), 0u);
    EXPECT_EQ(blocks_of(db, full), 4u);  // 2 blocks would hold only 200 bytes
    // linked uses just its 16 fixed bytes, but its three flagged links sit in three blocks, so
    // halving from 8 stops at 4. The unflagged link in chain[5] does not hold it at 8.
    EXPECT_EQ(blocks_of(db, linked), 4u);
    EXPECT_EQ(blocks_of(db, bare), 1u);
    std::vector<uint8_t> back(234);
    ASSERT_EQ(qmf_AviDb_ReadEntryData(db, full, 16, 234, back.data()), 0u);
    EXPECT_EQ(back, fill);
    // The blocks let go are free, the last one kept ends the chain.
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(state_of(db, chain[i]), i == 0 ? 1u : i < 4 ? 2u : 0u) << i;
    uint32_t next = 9;
    ASSERT_EQ(qmf_AviDb_GetNextBlock(db, chain[3], &next), 0u);
    EXPECT_EQ(next, 0u);
    // Three blocks from index 2 would be 2, 3 and 4, and the shrunk chain ends at 3.
    EXPECT_EQ(qmf_AviDb_GetEntryBlockList(db, linked, 2, 3, chain), 12u);
    qmf_AviDb_Delete(db);
}

TEST_F(AviEntry, BlockHeaderFieldsAndTheirRefusals) {
    qmf_AviDb* db = fresh(open_new("header"), {64, 8, 400, 8});
    qmf_AviEntryId e = 0;
    ASSERT_EQ(qmf_AviDb_CreateEntry(db, 0, 0x03, 2, &e), 0u);
    // The four high bits are there to show that setting the thumbnail flag adds 0x02 and leaves
    // its neighbours alone, giving 0xF2.
    ASSERT_EQ(qmf_AviDb_SetLinkFlags(db, e, 0xF0), 0u);
    ASSERT_EQ(qmf_AviDb_SetThumbnailLinkFlag(db, e, 1), 0u);
    uint8_t flags = 0;
    uint32_t u = 0;
    ASSERT_EQ(qmf_AviDb_GetLinkFlags(db, e, &flags), 0u);
    EXPECT_EQ(flags, 0xF2);
    // e + 1 is the entry's second block: link fields belong to each block's header, not just to
    // the head.
    ASSERT_EQ(qmf_AviDb_SetThumbnailLink(db, e + 1, 77), 0u);
    ASSERT_EQ(qmf_AviDb_GetThumbnailLink(db, e + 1, &u), 0u);
    EXPECT_EQ(u, 77u);
    ASSERT_EQ(qmf_AviDb_GetExtensionLinkFlag(db, e, &u), 0u);
    EXPECT_EQ(u, 0u);
    // Block 5 is free and block 9 lies past the area of 8. The answers are not uniform: a free
    // block refuses to give its link but accepts one being set, and a block past the area gives 10
    // for some setters and 16386 for the link setter.
    struct {
        const char* what;
        uint32_t result;
        uint32_t r;
    } cases[] = {
        {"next of a free block", 16386, qmf_AviDb_GetNextBlock(db, 5, &u)},
        {"next of block 0", 16386, qmf_AviDb_GetNextBlock(db, 0, &u)},
        {"next set on a free block", 16386, qmf_AviDb_SetNextBlock(db, 5, 1)},
        {"next set past the area", 10, qmf_AviDb_SetNextBlock(db, 9, 1)},
        {"flags set past the area", 10, qmf_AviDb_SetLinkFlags(db, 9, 1)},
        {"flag of 2", 6, qmf_AviDb_SetExtensionLinkFlag(db, e, 2)},
        {"state set past the area", 10, qmf_AviDb_SetBlockState(db, 9, 1)},
        {"link get on a free block", 16386, qmf_AviDb_GetExtensionLink(db, 5, &u)},
        {"link set on a free block", 0, qmf_AviDb_SetExtensionLink(db, 5, 1)},
        {"link set past the area", 16386, qmf_AviDb_SetExtensionLink(db, 9, 1)},
        {"block count of a continuation", 16388, qmf_AviDb_GetEntryBlockCount(db, e + 1, &u)},
    };
    for (auto& c : cases) EXPECT_EQ(c.r, c.result) << c.what;
    qmf_AviDb_Delete(db);
}

// The map entry's bitmap covers few blocks at first; handing out more makes the map
// double its own chain, and everything survives a flush and a fresh open.
TEST_F(AviEntry, TheAllocationMapGrowsItselfAndKeepsFreedBlocks) {
    qmf_AviFile* f = open_new("map");
    qmf_AviDb* db = fresh(f, {64, 8, 2000, 16});  // a map of 1 block holds 28 bytes: 224 blocks
    qmf_AviEntryId root = 0;
    // root gets its block before there is a map, so the map made next has to account for a block
    // already handed out.
    ASSERT_EQ(qmf_AviDb_CreateEntry(db, 0, 0x01, 1, &root), 0u);
    ASSERT_EQ(qmf_AviDb_CreateEntryAreaMap(db, 1), 0u);
    EXPECT_EQ(qmf_AviDb_CreateEntryAreaMap(db, 1), 17u);
    qmf_AviRecordFile* rf = nullptr;
    qmf_AviDb_GetRecordFile(db, &rf);
    // The record calls are not checked one by one; the start values make a failed read show in the
    // two expectations on mapEntry and h.
    int32_t six = -1;
    qmf_AviRecordFile_FindRecord(rf, 6, &six);
    uint32_t mapEntry = 0, h = 0;
    qmf_AviRecordFile_ReadU32(rf, six, 8, &mapEntry);
    qmf_AviRecordFile_ReadU32(rf, six, 4, &h);
    EXPECT_EQ(mapEntry, 2u);
    EXPECT_EQ(h, 2u);
    uint32_t size = 0;
    ASSERT_EQ(qmf_AviPeda_GetByteArraySize(db, mapEntry, &size), 0u);
    EXPECT_EQ(size, 28u);
    std::vector<qmf_AviEntryId> entries;
    // Holds each block handed out so far. An insertion that finds its block already here means the
    // block was given out twice.
    std::set<uint32_t> taken = {root, mapEntry};
    for (int i = 0; i < 150; ++i) {
        qmf_AviEntryId e = 0;
        ASSERT_EQ(qmf_AviDb_CreateEntry(db, root, 0x21, 2, &e), 0u) << i;
        ASSERT_TRUE(taken.insert(e).second && taken.insert(e + 1).second) << e;
        entries.push_back(e);
    }
    // 150 entries of 2 blocks, root and the map's first block make 302 blocks, more than the 224
    // bits of a one-block map. The map must therefore have taken blocks from the very area it
    // describes.
    EXPECT_GE(blocks_of(db, mapEntry), 2u);
    ASSERT_EQ(qmf_AviPeda_GetByteArraySize(db, mapEntry, &size), 0u);
    EXPECT_GE(size * 8, 302u);
    // Deleted entries give their blocks back: the next ones fill the holes first.
    ASSERT_EQ(qmf_AviDb_DeleteEntry(db, entries[10]), 0u);
    ASSERT_EQ(qmf_AviDb_DeleteEntry(db, entries[11]), 0u);
    EXPECT_EQ(state_of(db, entries[10]), 0u);
    EXPECT_EQ(state_of(db, entries[11] + 1), 0u);
    EXPECT_EQ(qmf_AviDb_GetEntryBlockCount(db, entries[10], &size), 16388u);
    ASSERT_EQ(qmf_AviDb_Flush(db), 0u);
    qmf_AviDb_Delete(db);

    db = reopen(f, 16);
    qmf_AviEntryId again = 0;
    // Four blocks are asked for, as many as the two deletions gave back. Starting at entries[10]
    // shows that the freed state came through the file.
    ASSERT_EQ(qmf_AviDb_CreateEntry(db, root, 0x21, 4, &again), 0u);
    EXPECT_EQ(again, entries[10]);
    // These groups come to 7 blocks, which the area can supply. The group after them comes to
    // 2400, and what is lacking is given in whole growth steps of 16.
    qmf_AviBlockGroup groups[] = {{2, 3}, {1, 1}};
    uint32_t shortfall = 99;
    ASSERT_EQ(qmf_AviDb_GetEntryAreaShortfall(db, 2, groups, &shortfall), 0u);
    EXPECT_EQ(shortfall, 0u);
    qmf_AviBlockGroup many[] = {{8, 300}};
    ASSERT_EQ(qmf_AviDb_GetEntryAreaShortfall(db, 1, many, &shortfall), 0u);
    EXPECT_GT(shortfall, 0u);
    EXPECT_EQ(shortfall % 16, 0u);
    for (int i = 0; i < 20; ++i) {
        qmf_AviEntryId e = 0;
        ASSERT_EQ(qmf_AviDb_CreateEntry(db, root, 0x21, 1, &e), 0u);
        // The four freed blocks are still in taken, so this also fails if the 4-block entry left
        // one of them unused.
        EXPECT_TRUE(taken.insert(e).second) << e;
    }
    // The map entry's own blocks are nobody else's.
    std::vector<uint32_t> own(blocks_of(db, mapEntry));
    ASSERT_EQ(qmf_AviDb_GetEntryBlockList(db, mapEntry, 0, static_cast<uint32_t>(own.size()), own.data()), 0u);
    // The map's first block was put into taken at the start and is excused; the blocks it added
    // while growing must be new.
    for (uint32_t block : own) EXPECT_TRUE(taken.insert(block).second || block == mapEntry) << block;
    qmf_AviDb_Delete(db);
}

TEST_F(AviEntry, DamagedChainsAreReportedNotFollowed) {
    qmf_AviFile* f = open_new("damaged");
    qmf_AviDb* db = fresh(f, {64, 8, 400, 8});
    qmf_AviBlockFile* bf = nullptr;
    qmf_AviDb_GetEntryBlockFile(db, &bf);
    std::vector<uint8_t> b(200);
    // Each entry has 2 blocks, so 100 bytes allocated; 101 used or 450 allocated in an area of 8
    // blocks cannot be true. At offset 10 is the link to the next block. Reading 8 bytes stays in
    // the head and succeeds with a broken link, while inserting 60 bytes at 16 or deleting the
    // entry needs the second block and meets the damage.
    struct {
        const char* what;
        uint32_t chainBlock, offset, value;
        uint32_t read, insert, remove;
    } cases[] = {
        {"used length past the allocated one", 0, 14 + 4, 101, 16385, 16385, 16385},
        {"allocated length past the area", 0, 14 + 0, 50 * 9, 16385, 16385, 16385},
        {"a link out of the area", 0, 10, 200, 0, 16385, 16385},
        {"a link to block 0 inside the chain", 0, 10, 0, 0, 16385, 16385},
    };
    for (auto& c : cases) {
        qmf_AviEntryId e = 0;
        ASSERT_EQ(qmf_AviDb_CreateEntry(db, 0, 0x23, 2, &e), 0u);
        ASSERT_EQ(qmf_AviBlockFile_WriteU32(bf, e + c.chainBlock, c.offset, c.value), 0u);
        // The damage is on the medium when the index is opened: the chain's links the index
        // learned as it made the entry are not the ones it finds now.
        ASSERT_EQ(qmf_AviDb_Flush(db), 0u);
        qmf_AviDb_Delete(db);
        db = reopen(f, 8);
        // The earlier block file came from the database just deleted, so it has to be fetched
        // again.
        qmf_AviDb_GetEntryBlockFile(db, &bf);
        EXPECT_EQ(qmf_AviDb_ReadEntryData(db, e, 0, 8, b.data()), c.read) << c.what;
        EXPECT_EQ(qmf_AviDb_InsertEntryData(db, e, 16, 60, b.data()), c.insert) << c.what;
        EXPECT_EQ(qmf_AviDb_DeleteEntry(db, e), c.remove) << c.what;
    }
    // A chain that runs back to its head is walked no further than its record's length.
    qmf_AviEntryId e = 0;
    ASSERT_EQ(qmf_AviDb_CreateEntry(db, 0, 0x23, 2, &e), 0u);
    // The second block now leads back to the head, and both lengths claim 200 bytes, four blocks'
    // worth. Reading them goes round the two blocks twice and then stops, because the length and
    // not the end of the chain bounds the walk.
    ASSERT_EQ(qmf_AviBlockFile_WriteU32(bf, e + 1, 10, e), 0u);
    ASSERT_EQ(qmf_AviBlockFile_WriteU32(bf, e, 14, 200), 0u);
    ASSERT_EQ(qmf_AviBlockFile_WriteU32(bf, e, 18, 200), 0u);
    ASSERT_EQ(qmf_AviDb_Flush(db), 0u);
    qmf_AviDb_Delete(db);
    db = reopen(f, 8);
    EXPECT_EQ(qmf_AviDb_ReadEntryData(db, e, 0, 200, b.data()), 0u);
    EXPECT_EQ(qmf_AviDb_DeleteEntryData(db, e, 16, 100), 0u);
    qmf_AviDb_Delete(db);
}

TEST_F(AviEntry, EachFailedAllocationAndRefusedWriteIsReported) {
    // Round n makes the nth allocation fail. The loop ends with the first round that gets through
    // every step, which means n has passed the last allocation, so new allocations in these calls
    // are covered without changing the test.
    for (uint32_t n = 1;; ++n) {
        qmf_AviFile* f = open_new("alloc" + std::to_string(n));
        // Armed after the file is opened, so that the count starts with the database's own
        // allocations.
        qmf_avi_HostHeap_FailNth(n);
        qmf_AviDb* db = nullptr;
        const qmf_AviSectionConfig section{8192, 8};
        const qmf_AviAreaConfig area{8192, 2, 8};
        uint32_t r = qmf_AviDb_New(&db);
        if (r == 0) r = qmf_AviDb_CreateSection(db, f, 1024, 2, 266, 64, &section);
        if (r == 0) r = qmf_AviDb_CreateIndexHeader(db, 1, 1, 0, 0, 0, 400, 0);
        if (r == 0) r = qmf_AviDb_CreateEntryAreaDescriptor(db);
        if (r == 0) r = qmf_AviDb_CreateEntryArea(db, f, reinterpret_cast<const uint8_t*>("AVIN0001.INP"), 64, 8, &area);
        if (r == 0) r = qmf_AviDb_CreateEntryAreaMap(db, 1);
        qmf_AviEntryId e = 0;
        const uint8_t bytes[100] = {};
        if (r == 0) r = qmf_AviDb_CreateEntry(db, 0, 0x23, 1, &e);
        if (r == 0) r = qmf_AviDb_InsertEntryData(db, e, 16, sizeof bytes, bytes);
        qmf_avi_HostHeap_FailNth(0);
        if (db != nullptr) qmf_AviDb_Delete(db);
        // Checked in every round, the successful one included: whatever step failed, deleting the
        // database must give back all it had allocated.
        EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u) << n;
        if (r == 0) break;
        EXPECT_EQ(r, 1u) << n;
        // Stops the test if the failures never run out.
        ASSERT_LT(n, 100u);
    }
    for (uint32_t n = 1;; ++n) {
        qmf_AviFile* f = open_new("write" + std::to_string(n));
        // The same scheme for writes to the file, with result 2 in place of 1. Deleting the entry
        // is added to the steps so that its writes are tried as well.
        qmf_avi_HostFile_FailNthWrite(n);
        qmf_AviDb* db = nullptr;
        const qmf_AviSectionConfig section{8192, 8};
        const qmf_AviAreaConfig area{8192, 2, 8};
        qmf_AviDb_New(&db);
        uint32_t r = qmf_AviDb_CreateSection(db, f, 1024, 2, 266, 64, &section);
        if (r == 0) r = qmf_AviDb_CreateIndexHeader(db, 1, 1, 0, 0, 0, 400, 0);
        if (r == 0) r = qmf_AviDb_CreateEntryAreaDescriptor(db);
        if (r == 0) r = qmf_AviDb_CreateEntryArea(db, f, reinterpret_cast<const uint8_t*>("AVIN0001.INP"), 64, 8, &area);
        if (r == 0) r = qmf_AviDb_CreateEntryAreaMap(db, 1);
        qmf_AviEntryId e = 0;
        const uint8_t bytes[100] = {};
        if (r == 0) r = qmf_AviDb_CreateEntry(db, 0, 0x23, 1, &e);
        if (r == 0) r = qmf_AviDb_InsertEntryData(db, e, 16, sizeof bytes, bytes);
        if (r == 0) r = qmf_AviDb_DeleteEntry(db, e);
        // The flush belongs to the tested steps so that a write held back until now is also
        // counted and its failure reported.
        if (r == 0) r = qmf_AviDb_Flush(db);
        qmf_avi_HostFile_FailNthWrite(0);
        qmf_AviDb_Delete(db);
        qmf_avi_PopAviIOError(f);
        if (r == 0) break;
        EXPECT_EQ(r, 2u) << n;
        ASSERT_LT(n, 400u);
    }
}

// An insertion the area cannot take leaves the record as it was: its used length still
// within its chain, every byte readable.
TEST_F(AviEntry, AnInsertionTheAreaCannotTakeChangesNothing) {
    // The capacity equals the starting 8 blocks, so growing the area is no way out. The insertion
    // needs 416 bytes, which is 9 blocks of 50 and 16 after doubling.
    qmf_AviDb* db = fresh(open_new("full"), {64, 8, 8, 8});
    qmf_AviEntryId e = 0;
    ASSERT_EQ(qmf_AviDb_CreateEntry(db, 0, 0x23, 1, &e), 0u);
    std::vector<uint8_t> bytes(400, 0x33);
    EXPECT_EQ(qmf_AviDb_InsertEntryData(db, e, 16, 400, bytes.data()), 16391u);  // 16 blocks, 8 in the area
    EXPECT_EQ(used_length(db, e), 16u);
    EXPECT_EQ(blocks_of(db, e), 1u);
    // This succeeds only if the refused insertion kept no blocks it would need: 116 bytes take 3
    // blocks, doubled to 4.
    ASSERT_EQ(qmf_AviDb_InsertEntryData(db, e, 16, 100, bytes.data()), 0u);  // 4 blocks fit
    EXPECT_EQ(used_length(db, e), 116u);
    std::vector<uint8_t> back(100);
    ASSERT_EQ(qmf_AviDb_ReadEntryData(db, e, 16, 100, back.data()), 0u);
    EXPECT_EQ(back, std::vector<uint8_t>(100, 0x33));
    qmf_AviDb_Delete(db);
}
