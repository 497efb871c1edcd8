// The growth of the index files by tables of requests: the entry-area blocks property data
// wants, the thumbnail slots thumbnails want, the growth itself, and where the entry area
// begins in the property file and how long its header is.
#include <gtest/gtest.h>

#include "avindex/lib/tests/avi_test_files.h"

namespace growth_test {

// The fixture owns index_ and frees it in TearDown; file_ is kept so that a test can measure the
// file, and db_ is got from index_ once both files exist. The helpers ask the library for one
// request at a time and return the number of blocks or slots it wants.
class AviGrowth : public AviHeapCase {
protected:
    // An entry area of 64 blocks of 256 bytes without a map, and a thumbnail area of 8
    // slots with one; both grow in steps of 4.
    void SetUp() override {
        AviHeapCase::SetUp();
        file_ = open_new("prop");
        ASSERT_EQ(qmf_AviApi_NewAVIndex(&index_), 0u);
        const qmf_AviCreateParams params{8192, 2, 266, 1, 1000, 1000, 0};
        ASSERT_EQ(qmf_AviApi_CreatePropFile(index_, file_, id("AVIN0001.INP"), &params, 5, 256, 64, &section_, &area_,
                                            1, 0),
                  0u);
        const qmf_AviPictureFormat format{1, 2, 3, 4};
        uint32_t area = 0;
        ASSERT_EQ(qmf_AviApi_CreateThumbPictFile(index_, open_new("thumb"), id("AVIN0001.INT"), &format, 16, 8,
                                                 &area_, 1, &area),
                  0u);
        ASSERT_EQ(qmf_AviApi_GetDatabaseCore(index_, &db_), 0u);
    }
    void TearDown() override {
        // TearDown also runs when an ASSERT ended SetUp early, so index_ may still be null here.
        // The index goes before the base fixture is taken down.
        if (index_ != nullptr) qmf_AviApi_DeleteAVIndex(index_);
        AviHeapCase::TearDown();
    }
    static const uint8_t* id(const char* s) { return reinterpret_cast<const uint8_t*>(s); }
    // Both counts start at 0, so a call that fails and writes nothing adds no garbage to the
    // difference. The subtraction is unsigned and relies on the used count not exceeding the
    // total.
    uint32_t freeBlocks() {
        uint32_t count = 0, used = 0;
        EXPECT_EQ(qmf_AviApi_GetEntryAreaBlockCount(index_, &count), 0u);
        EXPECT_EQ(qmf_AviApi_GetEntryAreaUsedBlockCount(index_, &used), 0u);
        return count - used;
    }
    // A request is a pair of words, the byte count and then whether it counts. The 9 put into
    // blocks is no multiple of the growth step of 4, so an out value left unwritten cannot pass
    // for one of the expected 0, 4 or 8.
    uint32_t propBlocks(uint32_t bytes, uint32_t enable = 1) {
        const uint32_t pair[2] = {bytes, enable};
        uint32_t blocks = 9;
        EXPECT_EQ(qmf_AviApi_GetPropExtendCount(index_, 1, pair, &blocks), 0u) << bytes;
        return blocks;
    }
    // Same pair layout and same preset of 9 as for property data, but the first word counts
    // thumbnails. The first 1 in the call is the number of the thumbnail area, counted from 1.
    uint32_t thumbSlots(uint32_t thumbnails, uint32_t enable = 1) {
        const uint32_t pair[2] = {thumbnails, enable};
        uint32_t slots = 9;
        EXPECT_EQ(qmf_AviApi_GetThumbnailExtendCount(index_, 1, 1, pair, &slots), 0u) << thumbnails;
        return slots;
    }

    // The requests in the tests are multiples of this and not of 256, because the header of a
    // block takes part of its 256 bytes. With 256 the exact-fit cases would spill into further
    // blocks.
    static constexpr uint32_t kData = 256 - kQmfAviBlockHeaderSize;  // property bytes a block holds
    const qmf_AviSectionConfig section_{16384, 8};
    // One configuration serves the entry area and the thumbnail area. Its last field is the growth
    // step, so the 4s and 8s expected in the tests change with it.
    const qmf_AviAreaConfig area_{64 * 1024, 4, 4};
    qmf_AviFile* file_ = nullptr;
    qmf_AviIndex* index_ = nullptr;
    qmf_AviDb* db_ = nullptr;
};

TEST_F(AviGrowth, PropertyDataWantsTheBlocksBeyondTheFreeOnesInGrowthSteps) {
    const uint32_t free = freeBlocks();
    // Without free blocks a one-byte request could not expect 0, and the exact-fit row would be
    // the same as the row that asks for nothing.
    ASSERT_GT(free, 8u);
    struct {
        // The expected count is the shortage rounded up to a multiple of 4: one block short gives
        // 4, five short give 8.
        uint32_t bytes, enable, blocks;
    } cases[] = {
        {0, 1, 0},                     // nothing asked
        {1, 1, 0},                     // one block
        {free * kData, 1, 0},          // every free block, exactly
        {free * kData + 1, 1, 4},      // one block more: a whole growth step
        {(free + 5) * kData, 1, 8},    // five more: two steps
        {(free + 5) * kData, 0, 0},    // a request that does not count
    };
    for (const auto& c : cases) EXPECT_EQ(propBlocks(c.bytes, c.enable), c.blocks) << c.bytes << " " << c.enable;
    // Two requests: each a run of its own.
    const uint32_t pairs[4] = {free * kData, 1, 1, 1};
    uint32_t blocks = 0;
    ASSERT_EQ(qmf_AviApi_GetPropExtendCount(index_, 2, pairs, &blocks), 0u);
    EXPECT_EQ(blocks, 4u);
    // With a count of 0 the table may be null, and the result is still written: blocks goes from 4
    // to 0.
    ASSERT_EQ(qmf_AviApi_GetPropExtendCount(index_, 0, nullptr, &blocks), 0u);
    EXPECT_EQ(blocks, 0u);
}

TEST_F(AviGrowth, ThePropertyFileGrowsByWhatTheCountSaysAndEndsAtItsBaseAndBlocks) {
    const uint32_t bytes = (freeBlocks() + 5) * kData;
    const uint32_t wanted = propBlocks(bytes);
    ASSERT_EQ(wanted, 8u);
    uint32_t before = 0, after = 0, added = 9;
    ASSERT_EQ(qmf_AviApi_GetEntryAreaBlockCount(index_, &before), 0u);
    // Asked for 5 blocks, the shortage behind the 8 wanted above. The growth does its own
    // rounding, so a caller may pass either number.
    ASSERT_EQ(qmf_AviApi_ExtendPropFile(index_, 5, &added), 0u);
    EXPECT_EQ(added, 8u) << "rounded up to the growth step";
    ASSERT_EQ(qmf_AviApi_GetEntryAreaBlockCount(index_, &after), 0u);
    EXPECT_EQ(after, before + 8);
    EXPECT_EQ(propBlocks(bytes), 0u) << "the request fits now";
    ASSERT_EQ(qmf_AviApi_ExtendPropFile(index_, 0, &added), 0u);
    EXPECT_EQ(added, 0u);
    // A growth that does not fit is no error: the call returns 0 and adds nothing, not even a
    // part. The caller has to look at the added count to notice it.
    ASSERT_EQ(qmf_AviApi_ExtendPropFile(index_, 2000, &added), 0u);
    EXPECT_EQ(added, 0u) << "more than the area's capacity leaves";
    // The file's length: the base, then the blocks.
    ASSERT_EQ(qmf_AviApi_Flush(index_), 0u);
    uint32_t base = 0, blockSize = 0;
    ASSERT_EQ(qmf_AviApi_GetPropFileBaseSize(index_, &base), 0u);
    ASSERT_EQ(qmf_AviApi_GetEntryAreaBlockSize(index_, &blockSize), 0u);
    EXPECT_EQ(blockSize, 256u);
    // The area had 64 blocks and got 8, so the blocks take 72 * 256 = 18432 bytes behind the base.
    // The refused growth above left the count in after valid.
    EXPECT_EQ(qmf_avi_FGetFileSize(file_), base + blockSize * after);
    uint32_t capacity = 0;
    ASSERT_EQ(qmf_AviApi_GetPropFileRecordCapacity(index_, &capacity), 0u);
    // The block area begins at the record section's capacity, not at the end of its used bytes, so
    // records can be added without moving blocks.
    EXPECT_EQ(base, capacity);
    // The header: the record section's bytes in use, before the block area.
    uint32_t header = 0, used = 0;
    // The value this call returns is compared with the used length of the record section, so here
    // it is a length inside the property file.
    ASSERT_EQ(qmf_AviApi_GetThumbPictFileValue(index_, &header), 0u);
    ASSERT_EQ(qmf_AviApi_GetPropFileUsedLength(index_, &used), 0u);
    EXPECT_EQ(header, used);
    EXPECT_GT(header, 0u);
    EXPECT_LT(header, base);
}

TEST_F(AviGrowth, ThumbnailsWantASlotEachBeyondTheFreeOnes) {
    uint32_t first = 0;
    // The slots are taken directly through the database, as only the number in use matters: 2 of 8
    // stay free. Three thumbnails are then one short and want 4; seven are five short and want 8.
    ASSERT_EQ(qmf_AviDb_AllocateThumbnailBlocks(db_, 1, 6, &first), 0u);  // 6 of 8 taken
    EXPECT_EQ(thumbSlots(2), 0u);
    EXPECT_EQ(thumbSlots(3), 4u) << "one slot short: a growth step";
    EXPECT_EQ(thumbSlots(7), 8u);
    EXPECT_EQ(thumbSlots(7, 0), 0u);
    uint32_t added = 9;
    ASSERT_EQ(qmf_AviApi_ExtendThumbnailTable(index_, 1, 0, &added), 0u);
    EXPECT_EQ(added, 0u);
    ASSERT_EQ(qmf_AviApi_ExtendThumbnailTable(index_, 1, 1, &added), 0u);
    EXPECT_EQ(added, 4u);
    // The area now has 12 slots with 6 free. Three thumbnails fit, and seven are one short, which
    // is a full step of 4 again.
    EXPECT_EQ(thumbSlots(3), 0u);
    EXPECT_EQ(thumbSlots(7), 4u);
}

TEST_F(AviGrowth, BadArgumentsStatesAndFileIndexesAreRefused) {
    const uint32_t pair[2] = {1, 1};
    // One out value goes through all the refused calls below, so a single check at the end shows
    // that none of them wrote to it.
    uint32_t out = 9;
    EXPECT_EQ(qmf_AviApi_GetPropExtendCount(nullptr, 1, pair, &out), QMF_AVI_ERR_NULL_OBJECT);
    EXPECT_EQ(qmf_AviApi_GetPropExtendCount(index_, 1, nullptr, &out), QMF_AVI_ERR_BAD_ARGUMENT);
    EXPECT_EQ(qmf_AviApi_GetPropExtendCount(index_, 1, pair, nullptr), QMF_AVI_ERR_BAD_ARGUMENT);
    EXPECT_EQ(qmf_AviApi_GetThumbnailExtendCount(nullptr, 1, 1, pair, &out), QMF_AVI_ERR_NULL_OBJECT);
    EXPECT_EQ(qmf_AviApi_GetThumbnailExtendCount(index_, 1, 1, nullptr, &out), QMF_AVI_ERR_BAD_ARGUMENT);
    EXPECT_EQ(qmf_AviApi_GetThumbnailExtendCount(index_, 1, 1, pair, nullptr), QMF_AVI_ERR_BAD_ARGUMENT);
    // Area numbers start at 1 and the fixture has one area, so 0 and 2 are the nearest numbers
    // outside.
    EXPECT_EQ(qmf_AviApi_GetThumbnailExtendCount(index_, 2, 1, pair, &out), QMF_AVI_ERR_RANGE);
    EXPECT_EQ(qmf_AviApi_GetThumbnailExtendCount(index_, 0, 1, pair, &out), QMF_AVI_ERR_RANGE);
    EXPECT_EQ(qmf_AviApi_ExtendThumbnailTable(index_, 2, 1, &out), QMF_AVI_ERR_RANGE);
    EXPECT_EQ(qmf_AviApi_ExtendPropFile(nullptr, 1, &out), QMF_AVI_ERR_NULL_OBJECT);
    EXPECT_EQ(qmf_AviApi_GetPropFileBaseSize(nullptr, &out), QMF_AVI_ERR_NULL_OBJECT);
    EXPECT_EQ(out, 9u) << "untouched on error";
    // More counted requests than a table may hold; the skipped ones do not count.
    uint32_t many[2 * 17];
    for (uint32_t i = 0; i < 17; ++i) many[2 * i] = 1, many[2 * i + 1] = 1;
    EXPECT_EQ(qmf_AviApi_GetPropExtendCount(index_, 17, many, &out), QMF_AVI_ERR_RANGE);
    // This clears the enable word of the first pair. Sixteen counted requests remain and pass, so
    // the limit is 16 counted requests and not 16 table rows.
    many[1] = 0;
    EXPECT_EQ(qmf_AviApi_GetPropExtendCount(index_, 17, many, &out), 0u);
    // An index object not made or read yet.
    qmf_AviIndex* fresh = nullptr;
    ASSERT_EQ(qmf_AviApi_NewAVIndex(&fresh), 0u);
    EXPECT_EQ(qmf_AviApi_GetPropExtendCount(fresh, 1, pair, &out), QMF_AVI_ERR_STATE);
    EXPECT_EQ(qmf_AviApi_ExtendPropFile(fresh, 1, &out), QMF_AVI_ERR_STATE);
    EXPECT_EQ(qmf_AviApi_GetThumbnailExtendCount(fresh, 1, 1, pair, &out), QMF_AVI_ERR_STATE);
    EXPECT_EQ(qmf_AviApi_ExtendThumbnailTable(fresh, 1, 1, &out), QMF_AVI_ERR_STATE);
    EXPECT_EQ(qmf_AviApi_GetPropFileBaseSize(fresh, &out), QMF_AVI_ERR_STATE);
    EXPECT_EQ(qmf_AviApi_GetThumbPictFileValue(fresh, &out), QMF_AVI_ERR_STATE);
    EXPECT_EQ(qmf_AviApi_GetThumbPictFileValue(nullptr, &out), QMF_AVI_ERR_NULL_OBJECT);
    // TearDown knows index_ only, so an index made inside a test has to be deleted there.
    qmf_AviApi_DeleteAVIndex(fresh);
}

TEST_F(AviGrowth, AnIndexWithoutThumbnailFilesWantsNoSlotsAndHasNoneToGrow) {
    qmf_AviIndex* bare = nullptr;
    ASSERT_EQ(qmf_AviApi_NewAVIndex(&bare), 0u);
    const qmf_AviCreateParams params{8192, 2, 266, 1, 1000, 1000, 0};
    ASSERT_EQ(qmf_AviApi_CreatePropFile(bare, open_new("bare"), id("AVIN0001.INP"), &params, 5, 256, 64, &section_,
                                        &area_, 1, 0),
              0u);
    const uint32_t pair[2] = {5, 1};
    uint32_t slots = 9, added = 9;
    // Asking about area 1 of an index that has no thumbnail area succeeds with 0 slots, whereas
    // growing that area is a range error. An index that has one area refuses a question about area
    // 2.
    EXPECT_EQ(qmf_AviApi_GetThumbnailExtendCount(bare, 1, 1, pair, &slots), 0u);
    EXPECT_EQ(slots, 0u);
    EXPECT_EQ(qmf_AviApi_ExtendThumbnailTable(bare, 1, 5, &added), QMF_AVI_ERR_RANGE);
    qmf_AviApi_DeleteAVIndex(bare);
}

}  // namespace growth_test
