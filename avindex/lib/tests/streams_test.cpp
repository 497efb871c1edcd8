// An entry's extension data and extension items in the extension area, its thumbnail data
// in a thumbnail area, and the allocation and growth of those areas' blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "avindex/lib/tests/avi_test_files.h"

namespace streams_test {

class AviStreams : public AviHeapCase {
protected:
    // An index with an extension area of 32-byte blocks and a thumbnail area of 16-byte
    // blocks (small, so that streams cross blocks), each with a growth unit of 4.
    void make(uint32_t mapBlocks, uint32_t access = 1) {
        file_ = open_new("prop");
        ASSERT_EQ(qmf_AviApi_NewAVIndex(&index_), 0u);
        ASSERT_EQ(qmf_AviApi_SetThumbPictFileAccessFlag(index_, access), 0u);
        const qmf_AviCreateParams params{8192, 2, 266, 1, 1000, 1000, 0};
        ASSERT_EQ(qmf_AviApi_CreatePropFile(index_, file_, id("AVIN0001.INP"), &params, 5, 256, 64, &section_, &area_,
                                            1, 0),
                  0u);
        const qmf_AviPictureFormat format{1, 2, 3, 4};
        uint32_t area = 0;
        ASSERT_EQ(qmf_AviApi_CreateThumbPictFile(index_, open_new("thumb"), id("AVIN0001.INT"), &format, 16, 8,
                                                 &area_, mapBlocks, &area),
                  0u);
        ASSERT_EQ(qmf_AviApi_CreateExtensionFile(index_, open_new("ext"), id("AVIN0001.EXT"), 32, 8, &area_, mapBlocks),
                  0u);
        ASSERT_EQ(qmf_AviApi_GetDatabaseCore(index_, &db_), 0u);
        ASSERT_EQ(qmf_AviDb_CreateEntry(db_, 1, 0x12, 1, &e_), 0u);
    }
    void TearDown() override {
        if (index_ != nullptr) qmf_AviApi_DeleteAVIndex(index_);
        AviHeapCase::TearDown();
    }
    static const uint8_t* id(const char* s) { return reinterpret_cast<const uint8_t*>(s); }
    std::vector<uint8_t> ext_bytes() {
        uint32_t length = 0;
        EXPECT_EQ(qmf_AviDb_GetExtensionDataLength(db_, e_, &length), 0u);
        std::vector<uint8_t> b(length);
        if (length != 0) {
            EXPECT_EQ(qmf_AviDb_ReadExtensionData(db_, e_, 0, length, b.data()), 0u);
        }
        return b;
    }

    const qmf_AviSectionConfig section_{16384, 8};
    const qmf_AviAreaConfig area_{64 * 1024, 4, 4};
    qmf_AviFile* file_ = nullptr;
    qmf_AviIndex* index_ = nullptr;
    qmf_AviDb* db_ = nullptr;
    qmf_AviEntryId e_ = 0;
};

TEST_F(AviStreams, ExtensionItemsAreKeyedAndKeepTheDataLengthInStep) {
    make(1);
    uint32_t length = 9, count = 9, found = 9, position = 0;
    const qmf_AviExtKey a{7, 0x0123, 1, 0}, b{7, 0x0123, 2, 0};
    ASSERT_EQ(qmf_AviDb_GetExtensionDataLength(db_, e_, &length), 0u);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(qmf_AviDb_GetExtensionItemCount(db_, e_, &count), QMF_AVI_ERR_NO_STREAM);
    EXPECT_EQ(qmf_AviDb_AddExtensionItem(db_, e_, &a, 0), QMF_AVI_ERR_NO_STREAM);
    ASSERT_EQ(qmf_AviDb_CreateExtensionData(db_, e_), 0u);
    EXPECT_EQ(ext_bytes(), (std::vector<uint8_t>{0, 0, 0, 6, 0, 0}));
    ASSERT_EQ(qmf_AviDb_GetExtensionItemCount(db_, e_, &count), 0u);
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(qmf_AviDb_FindExtensionItem(db_, e_, &a, &found, &position), 0u);
    EXPECT_EQ(found, 0u);

    ASSERT_EQ(qmf_AviDb_AddExtensionItem(db_, e_, &a, 1), 0u);
    ASSERT_EQ(qmf_AviDb_AddExtensionItem(db_, e_, &b, 0), 0u);
    std::vector<uint8_t> raw = ext_bytes();
    ASSERT_EQ(raw.size(), 26u);
    EXPECT_EQ(raw[12], 0x81);  // type 0x0123 with its flag: 0x8123
    EXPECT_EQ(raw[13], 0x23);
    qmf_AviExtItemInfo list[2] = {};
    ASSERT_EQ(qmf_AviDb_GetExtensionItemList(db_, e_, 0, 2, list), 0u);
    EXPECT_EQ(list[0].type, 0x123u);
    EXPECT_EQ(list[0].flag, 1u);
    EXPECT_EQ(list[0].subType, 1u);
    EXPECT_EQ(list[1].subType, 2u);
    EXPECT_EQ(list[1].flag, 0u);
    EXPECT_EQ(qmf_AviDb_GetExtensionItemList(db_, e_, 1, 2, list), QMF_AVI_ERR_RANGE);
    const qmf_AviExtKey flagged{7, 0x8123, 1, 0};  // the flag bit is not part of the key
    ASSERT_EQ(qmf_AviDb_FindExtensionItem(db_, e_, &flagged, &found, &position), 0u);
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(position, 6u);

    // Item data crossing the 32-byte area blocks.
    std::vector<uint8_t> data(70);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i + 1);
    ASSERT_EQ(qmf_AviDb_InsertExtensionItemBytes(db_, e_, &a, 0, 70, data.data()), 0u);
    uint32_t n = 0;
    ASSERT_EQ(qmf_AviDb_GetExtensionItemDataLength(db_, e_, &a, &n), 0u);
    EXPECT_EQ(n, 70u);
    ASSERT_EQ(qmf_AviDb_GetExtensionDataLength(db_, e_, &length), 0u);
    EXPECT_EQ(length, 96u);
    uint32_t blocks = 0;
    ASSERT_EQ(qmf_AviDb_GetExtensionDataBlockCount(db_, e_, &blocks), 0u);
    EXPECT_EQ(blocks, 3u);
    std::vector<uint8_t> back(70);
    ASSERT_EQ(qmf_AviDb_ReadExtensionItem(db_, e_, &a, 0, 70, back.data()), 0u);
    EXPECT_EQ(back, data);
    EXPECT_EQ(qmf_AviDb_ReadExtensionItem(db_, e_, &a, 60, 11, back.data()), QMF_AVI_ERR_RANGE);
    EXPECT_EQ(qmf_AviDb_ReadExtensionItem(db_, e_, &a, 70, 0, back.data()), QMF_AVI_ERR_RANGE);
    uint8_t mark[2] = {0xAA, 0xBB};
    ASSERT_EQ(qmf_AviDb_WriteExtensionItem(db_, e_, &a, 30, 2, mark), 0u);
    ASSERT_EQ(qmf_AviDb_ReadExtensionItem(db_, e_, &a, 29, 4, back.data()), 0u);
    EXPECT_EQ(back[1], 0xAA);
    EXPECT_EQ(back[3], data[32]);
    ASSERT_EQ(qmf_AviDb_ReadExtensionItem(db_, e_, &b, 0, 0, back.data()), QMF_AVI_ERR_RANGE);  // no data
    ASSERT_EQ(qmf_AviDb_SetExtensionItemFlag(db_, e_, &b, 1), 0u);
    uint32_t flag = 0;
    ASSERT_EQ(qmf_AviDb_GetExtensionItemFlag(db_, e_, &b, &flag), 0u);
    EXPECT_EQ(flag, 1u);
    ASSERT_EQ(qmf_AviDb_DeleteExtensionItemBytes(db_, e_, &a, 10, 50), 0u);
    ASSERT_EQ(qmf_AviDb_GetExtensionItemDataLength(db_, e_, &a, &n), 0u);
    EXPECT_EQ(n, 20u);
    ASSERT_EQ(qmf_AviDb_ReadExtensionItem(db_, e_, &a, 9, 2, back.data()), 0u);
    EXPECT_EQ(back[0], data[9]);
    EXPECT_EQ(back[1], data[60]);
    ASSERT_EQ(qmf_AviDb_GetExtensionDataBlockCount(db_, e_, &blocks), 0u);
    EXPECT_EQ(blocks, 2u);  // 46 bytes: the third block went back

    // Deleting the items leaves an empty stream in one block.
    ASSERT_EQ(qmf_AviDb_DeleteExtensionItem(db_, e_, &a), 0u);
    EXPECT_EQ(qmf_AviDb_DeleteExtensionItem(db_, e_, &a), QMF_AVI_ERR_ABSENT);
    ASSERT_EQ(qmf_AviDb_DeleteExtensionItem(db_, e_, &b), 0u);
    EXPECT_EQ(ext_bytes(), (std::vector<uint8_t>{0, 0, 0, 6, 0, 0}));
    ASSERT_EQ(qmf_AviDb_GetExtensionBlockCount(db_, e_, &blocks), 0u);
    EXPECT_EQ(blocks, 1u);
    uint32_t list1[2] = {};
    EXPECT_EQ(qmf_AviDb_GetExtensionBlockList(db_, e_, 0, 2, list1), QMF_AVI_ERR_RANGE);
    ASSERT_EQ(qmf_AviDb_GetExtensionBlockList(db_, e_, 0, 1, list1), 0u);
    EXPECT_NE(list1[0], 0u);
    EXPECT_EQ(qmf_AviDb_GetExtensionDataLength(db_, 60, &length), QMF_AVI_ERR_PARENT_KIND);  // a free block
}

TEST_F(AviStreams, FreedAreaBlocksAreHandedOutAgainAndTheAreaGrowsWhenFull) {
    make(1);
    ASSERT_EQ(qmf_AviDb_CreateExtensionData(db_, e_), 0u);
    const qmf_AviExtKey k{1, 1, 1, 0};
    ASSERT_EQ(qmf_AviDb_AddExtensionItem(db_, e_, &k, 0), 0u);
    std::vector<uint8_t> data(32 * 11, 0x5A);  // 12 blocks: the area of 8 grows by 4
    ASSERT_EQ(qmf_AviDb_InsertExtensionItemBytes(db_, e_, &k, 0, static_cast<uint32_t>(data.size()), data.data()), 0u);
    uint32_t blocks = 0;
    ASSERT_EQ(qmf_AviDb_GetExtensionDataBlockCount(db_, e_, &blocks), 0u);
    EXPECT_EQ(blocks, 12u);
    std::vector<uint32_t> links(12);
    ASSERT_EQ(qmf_AviDb_GetExtensionBlockList(db_, e_, 0, 12, links.data()), 0u);
    std::sort(links.begin(), links.end());
    for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(links[i], i + 1);
    std::vector<uint8_t> back(data.size());
    ASSERT_EQ(qmf_AviDb_ReadExtensionItem(db_, e_, &k, 0, static_cast<uint32_t>(back.size()), back.data()), 0u);
    EXPECT_EQ(back, data);
    ASSERT_EQ(qmf_AviDb_DeleteExtensionItem(db_, e_, &k), 0u);
    uint32_t first = 0;
    ASSERT_EQ(qmf_AviDb_AllocateExtensionBlocks(db_, 3, &first), 0u);
    EXPECT_EQ(first, 2u);  // block 1 holds the stream's header
    uint32_t added = 0;
    ASSERT_EQ(qmf_AviDb_GrowExtensionArea(db_, 1, &added), 0u);
    EXPECT_EQ(added, 4u);
    ASSERT_EQ(qmf_AviDb_GrowExtensionArea(db_, 2000, &added), 0u);
    EXPECT_EQ(added, 0u);  // beyond the area capacity
}

TEST_F(AviStreams, ThumbnailDataKeepsItsLengthWordAndTheAccessFlagDecidesWhoMovesBytes) {
    make(1);
    uint32_t length = 0, size = 0;
    std::vector<uint8_t> pic(30);
    for (size_t i = 0; i < pic.size(); ++i) pic[i] = static_cast<uint8_t>(100 + i);
    EXPECT_EQ(qmf_AviDb_GetThumbnailDataSize(db_, e_, &size), QMF_AVI_ERR_NO_STREAM);
    EXPECT_EQ(qmf_AviDb_CreateThumbnailData(db_, e_, 2), QMF_AVI_ERR_RANGE);
    ASSERT_EQ(qmf_AviDb_CreateThumbnailData(db_, e_, 1), 0u);
    uint8_t area = 0;
    ASSERT_EQ(qmf_AviEa_GetThumbnailAreaNumber(db_, e_, &area), 0u);
    EXPECT_EQ(area, 1u);
    ASSERT_EQ(qmf_AviDb_InsertThumbnailData(db_, e_, 0, 30, pic.data()), 0u);
    ASSERT_EQ(qmf_AviDb_GetThumbnailDataLength(db_, e_, &length), 0u);
    EXPECT_EQ(length, 34u);
    ASSERT_EQ(qmf_AviDb_GetThumbnailDataSize(db_, e_, &size), 0u);
    EXPECT_EQ(size, 30u);
    EXPECT_EQ(qmf_AviDb_InsertThumbnailData(db_, e_, 31, 1, pic.data()), QMF_AVI_ERR_RANGE);
    std::vector<uint8_t> back(30);
    ASSERT_EQ(qmf_AviDb_ReadThumbnailData(db_, e_, 0, 30, back.data()), 0u);
    EXPECT_EQ(back, pic);
    EXPECT_EQ(qmf_AviDb_ReadThumbnailData(db_, e_, 27, 4, back.data()), QMF_AVI_ERR_RANGE);
    uint32_t blocks = 0;
    ASSERT_EQ(qmf_AviDb_GetThumbnailDataBlockCount(db_, e_, &blocks), 0u);
    EXPECT_EQ(blocks, 3u);  // 34 bytes in 16-byte blocks
    ASSERT_EQ(qmf_AviDb_DeleteThumbnailData(db_, e_, 0, 27), 0u);
    ASSERT_EQ(qmf_AviDb_GetThumbnailDataSize(db_, e_, &size), 0u);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(qmf_AviDb_ReadThumbnailData(db_, e_, 0, 4, back.data()), QMF_AVI_ERR_RANGE);
    ASSERT_EQ(qmf_AviDb_ReadThumbnailData(db_, e_, 0, 3, back.data()), 0u);
    EXPECT_EQ(back[0], pic[27]);
    ASSERT_EQ(qmf_AviDb_GetThumbnailBlockCount(db_, e_, &blocks), 0u);
    EXPECT_EQ(blocks, 1u);
    uint32_t reserved[2];
    EXPECT_EQ(qmf_AviDb_ReserveThumbnailBlocks(db_, e_, 1, 2, reserved), QMF_AVI_ERR_NOT_USABLE);
    ASSERT_EQ(qmf_AviDb_ReleaseEntryThumbnailLinks(db_, e_), 0u);
    ASSERT_EQ(qmf_AviDb_GetThumbnailDataLength(db_, e_, &length), 0u);
    EXPECT_EQ(length, 0u);
}

TEST_F(AviStreams, WithoutThumbnailAccessBlocksAreOnlyReserved) {
    make(0, 0);
    uint32_t length = 0, blocks[3] = {};
    EXPECT_EQ(qmf_AviDb_GetThumbnailDataLength(db_, e_, &length), QMF_AVI_ERR_NOT_USABLE);
    EXPECT_EQ(qmf_AviDb_CreateThumbnailData(db_, e_, 1), QMF_AVI_ERR_NOT_USABLE);
    ASSERT_EQ(qmf_AviDb_ReserveThumbnailBlocks(db_, e_, 1, 3, blocks), 0u);
    EXPECT_EQ(std::vector<uint32_t>(blocks, blocks + 3), (std::vector<uint32_t>{1, 2, 3}));  // bump allocation
    uint32_t count = 0;
    ASSERT_EQ(qmf_AviDb_GetThumbnailBlockCount(db_, e_, &count), 0u);
    EXPECT_EQ(count, 3u);
    uint32_t first = 0;
    ASSERT_EQ(qmf_AviDb_AllocateThumbnailBlocks(db_, 1, 6, &first), 0u);
    EXPECT_EQ(first, 4u);  // 3 + 6 > 8: the area grew by a growth unit
    EXPECT_EQ(qmf_AviDb_AllocateThumbnailBlocks(db_, 0, 1, &first), QMF_AVI_ERR_RANGE);
}

TEST_F(AviStreams, TheThumbnailAreaShortageCountsTheRunsThatDoNotFit) {
    make(1);
    uint32_t first = 0, shortage = 9;
    ASSERT_EQ(qmf_AviDb_AllocateThumbnailBlocks(db_, 1, 6, &first), 0u);  // 6 of 8 taken
    const qmf_AviBlockGroup fits[] = {{2, 1}};
    ASSERT_EQ(qmf_AviDb_GetThumbnailAreaShortage(db_, 1, 1, fits, &shortage), 0u);
    EXPECT_EQ(shortage, 0u);
    const qmf_AviBlockGroup two[] = {{2, 1}, {3, 2}};  // 3 x 2 after the 2 that fit: 6 wanted, 0 left
    ASSERT_EQ(qmf_AviDb_GetThumbnailAreaShortage(db_, 1, 2, two, &shortage), 0u);
    EXPECT_EQ(shortage, 8u);  // growth unit 4: ((6 - 0 - 1) / 4 + 1) x 4
}

TEST_F(AviStreams, TheIndexObjectWritesPastTheEndWithZerosAndGuardsFlaggedItems) {
    make(1);
    std::vector<uint8_t> pic(30, 0x11), ten(10, 0x22), back(50);
    ASSERT_EQ(qmf_AviApi_CreateThumbnailData(index_, e_, 1, 30, pic.data()), 0u);
    ASSERT_EQ(qmf_AviApi_WriteThumbnailData(index_, e_, 40, 10, ten.data()), 0u);
    uint32_t size = 0;
    ASSERT_EQ(qmf_AviApi_GetThumbnailDataSize(index_, e_, &size), 0u);
    EXPECT_EQ(size, 50u);
    ASSERT_EQ(qmf_AviApi_ReadThumbnailData(index_, e_, 0, 50, back.data()), 0u);
    EXPECT_EQ(back[29], 0x11);
    EXPECT_EQ(back[30], 0x00);
    EXPECT_EQ(back[39], 0x00);
    EXPECT_EQ(back[40], 0x22);
    ASSERT_EQ(qmf_AviApi_WriteThumbnailData(index_, e_, 45, 10, ten.data()), 0u);  // 5 over, 5 appended
    ASSERT_EQ(qmf_AviApi_GetThumbnailDataSize(index_, e_, &size), 0u);
    EXPECT_EQ(size, 55u);
    EXPECT_EQ(qmf_AviApi_ReadThumbnailData(index_, e_, 50, 6, back.data()), QMF_AVI_ERR_RANGE);
    qmf_AviEntryId other = 0;
    ASSERT_EQ(qmf_AviDb_CreateEntry(db_, 1, 0x12, 1, &other), 0u);
    ASSERT_EQ(qmf_AviApi_GetThumbnailDataSize(index_, other, &size), 0u);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(qmf_AviApi_WriteThumbnailData(index_, other, 0, 1, ten.data()), QMF_AVI_ERR_ABSENT);
    EXPECT_EQ(qmf_AviApi_ReadThumbnailData(index_, other, 0, 1, back.data()), QMF_AVI_ERR_RANGE);

    const qmf_AviExtKey k{9, 3, 0, 0};
    ASSERT_EQ(qmf_AviDb_CreateExtensionData(db_, e_), 0u);
    ASSERT_EQ(qmf_AviDb_AddExtensionItem(db_, e_, &k, 0), 0u);
    ASSERT_EQ(qmf_AviApi_WriteExtensionItemData(index_, e_, &k, 4, 2, ten.data()), 0u);
    uint32_t n = 0;
    ASSERT_EQ(qmf_AviDb_GetExtensionItemDataLength(db_, e_, &k, &n), 0u);
    EXPECT_EQ(n, 6u);
    ASSERT_EQ(qmf_AviApi_SetExtensionItemFlag(index_, e_, &k, 3), 0u);  // flag & 1
    EXPECT_EQ(qmf_AviApi_WriteExtensionItemData(index_, e_, &k, 0, 1, ten.data()), QMF_AVI_ERR_NOT_USABLE);
    EXPECT_EQ(qmf_AviApi_DeleteExtensionItemBytes(index_, e_, &k, 0, 1), QMF_AVI_ERR_NOT_USABLE);
    EXPECT_EQ(qmf_AviApi_DeleteExtensionItem(index_, e_, &k), QMF_AVI_ERR_NOT_USABLE);
    ASSERT_EQ(qmf_AviApi_SetExtensionItemFlag(index_, e_, &k, 0), 0u);
    ASSERT_EQ(qmf_AviApi_DeleteExtensionItem(index_, e_, &k), 0u);
    ASSERT_EQ(qmf_AviApi_DeleteExtensionItem(index_, e_, &k), 0u);  // gone: nothing to do
    uint16_t count = 9;
    ASSERT_EQ(qmf_AviApi_GetExtensionItemCount(index_, other, &count), 0u);
    EXPECT_EQ(count, 0u);

    // Read back without its thumbnail file attached the index refuses thumbnail calls.
    ASSERT_EQ(qmf_AviApi_Flush(index_), 0u);
    qmf_AviApi_DeleteAVIndex(index_);
    ASSERT_EQ(qmf_AviApi_NewAVIndex(&index_), 0u);
    ASSERT_EQ(qmf_AviApi_ReadPropFile(index_, file_, &section_, &area_), 0u);
    EXPECT_EQ(qmf_AviApi_GetThumbnailDataSize(index_, e_, &size), QMF_AVI_ERR_STATE);
    EXPECT_EQ(qmf_AviApi_GetExtensionItemCount(index_, e_, &count), QMF_AVI_ERR_STATE);
    uint32_t added = 0;
    ASSERT_EQ(qmf_AviApi_ExtendEntryArea(index_, 1, &added), 0u);  // the entry area does not look at them
}

}  // namespace streams_test
