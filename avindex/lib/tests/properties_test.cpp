// The index object's property accessors: header and option bits, index strings, code
// pairs, the index code, and the areas' descriptors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "avindex/lib/tests/avi_test_files.h"

namespace properties_test {

// Each test starts with a fresh index over a newly created property file and changes it through
// setters, then reads it back through the matching getters. SetUp creates the index and the file
// with one entry area, and the tests share only the index_ pointer and the two constant
// configurations. Output variables often start with a value the getter must replace, so a getter
// that writes nothing is noticed. Statuses are checked before values, because an absent item may
// be reported as an error or as a successful zero.
class AviProperties : public AviHeapCase {
protected:
    void SetUp() override {
        AviHeapCase::SetUp();
        ASSERT_EQ(qmf_AviApi_NewAVIndex(&index_), 0u);
        // The first test reads these values back one by one: capacity 8192, version 2 and 266,
        // owner 0x11, time 1000, area capacity 500 and word 0x20. Changing one here means changing
        // its expectation there.
        const qmf_AviCreateParams params{8192, 2, 266, 0x11, 1000, 500, 0x20};
        ASSERT_EQ(qmf_AviApi_CreatePropFile(index_, open_new("prop"), id("AVIN0001.INP"), &params, kQmfAviNoIndexCode,
                                            256, 16, &section_, &area_, 1, 0),
                  0u);
    }
    void TearDown() override {
        // The index goes first, while what the base fixture set up still exists.
        qmf_AviApi_DeleteAVIndex(index_);
        AviHeapCase::TearDown();
    }
    static const uint8_t* id(const char* s) { return reinterpret_cast<const uint8_t*>(s); }
    const qmf_AviSectionConfig section_{16384, 8};
    const qmf_AviAreaConfig area_{64 * 1024, 4, 4};
    qmf_AviIndex* index_ = nullptr;
};

TEST_F(AviProperties, HeaderAndOptionFieldsKeepTheirBits) {
    qmf_AviIndexHeader h{};
    ASSERT_EQ(qmf_AviApi_GetIndexHeaderRecord(index_, &h), 0u);
    EXPECT_EQ(h.creatorOwnerId, 0x11u);
    EXPECT_EQ(h.creationTime, 1000u);
    EXPECT_EQ(h.areaCapacity, 500u);
    EXPECT_EQ(h.word20, 0x20u);
    // The two setters share one word: 0xBEEF fills the low 16 bits and flag 17 adds 0x20000, which
    // gives 0x2BEEF. Neither may disturb the other's bits.
    ASSERT_EQ(qmf_AviApi_SetIndexFlagLow(index_, 0xBEEF), 0u);
    ASSERT_EQ(qmf_AviApi_SetIndexFlag17(index_, 1), 0u);
    uint32_t v = 0;
    ASSERT_EQ(qmf_AviApi_GetIndexFlagWord(index_, &v), 0u);
    EXPECT_EQ(v, 0x2BEEFu);
    ASSERT_EQ(qmf_AviApi_SetIndexFlag17(index_, 0), 0u);
    ASSERT_EQ(qmf_AviApi_GetIndexFlag17(index_, &v), 0u);
    EXPECT_EQ(v, 0u);
    ASSERT_EQ(qmf_AviApi_SetListOrderMode(index_, 5), 0u);
    ASSERT_EQ(qmf_AviApi_SetIndexOptionFlag(index_, 1), 0u);
    // All ones are passed on purpose. Only bits 27 to 31 may be taken, so the mode 5 in the bits
    // above bit 0 and the flag in bit 0 survive, and the word reads 0xF800000B.
    ASSERT_EQ(qmf_AviApi_SetIndexOptionHighBits(index_, 0xFFFFFFFF), 0u);
    ASSERT_EQ(qmf_AviApi_GetIndexOptionWord(index_, &v), 0u);
    EXPECT_EQ(v, 0xF8000000u | (5u << 1) | 1u);
    ASSERT_EQ(qmf_AviApi_GetListOrderMode(index_, &v), 0u);
    EXPECT_EQ(v, 5u);
    ASSERT_EQ(qmf_AviApi_SetModifierOwnerId(index_, 0x77), 0u);
    uint16_t w = 0;
    ASSERT_EQ(qmf_AviApi_GetModifierOwnerId(index_, &w), 0u);
    EXPECT_EQ(w, 0x77u);
    uint8_t uid[16] = {1, 2, 3}, back[16] = {};
    ASSERT_EQ(qmf_AviApi_SetIndexUniqueId(index_, uid), 0u);
    ASSERT_EQ(qmf_AviApi_GetIndexUniqueId(index_, back), 0u);
    EXPECT_EQ(std::memcmp(uid, back, 16), 0);
    uint32_t capacity = 0, used = 0;
    uint16_t version = 0, minor = 0;
    ASSERT_EQ(qmf_AviApi_GetPropFileHeader(index_, &capacity, &used, &version, &minor), 0u);
    EXPECT_EQ(capacity, 8192u);
    EXPECT_EQ(version, 2u);
    EXPECT_EQ(minor, 266u);
    EXPECT_EQ(qmf_AviApi_GetIndexFlagWord(nullptr, &v), QMF_AVI_ERR_NULL_OBJECT);
}

TEST_F(AviProperties, IndexStringsFindFreeIdsAndCutLongTexts) {
    uint8_t free = 0;
    ASSERT_EQ(qmf_AviApi_GetFreeIndexStringId(index_, &free), 0u);
    EXPECT_EQ(free, 1u);
    // The gap at 3 shows that the lowest unused id is offered, not the one after the highest.
    for (uint8_t i : {1, 2, 4}) ASSERT_EQ(qmf_AviApi_SetIndexString(index_, i, "x"), 0u);
    ASSERT_EQ(qmf_AviApi_GetFreeIndexStringId(index_, &free), 0u);
    EXPECT_EQ(free, 3u);
    ASSERT_EQ(qmf_AviApi_SetIndexString(index_, 3, "y"), 0u);
    ASSERT_EQ(qmf_AviApi_GetFreeIndexStringId(index_, &free), 0u);
    EXPECT_EQ(free, 5u);

    const std::string longText(300, 'L');
    ASSERT_EQ(qmf_AviApi_SetIndexString(index_, 19, longText.c_str()), 0u);
    // Room for the 252 characters that are kept and the terminator.
    char text[253];
    ASSERT_EQ(qmf_AviApi_GetIndexString(index_, 19, text), 0u);
    EXPECT_EQ(std::string(text), longText.substr(0, 252));
    // Lengths include the terminator: "y" gives 2, the cut text gives 253, and an id without a
    // string gives 1.
    uint32_t length = 0;
    ASSERT_EQ(qmf_AviApi_GetIndexStringLength(index_, 3, &length), 0u);
    EXPECT_EQ(length, 2u);  // item 3 comes first
    ASSERT_EQ(qmf_AviApi_DeleteIndexString(index_, 3), 0u);
    ASSERT_EQ(qmf_AviApi_GetIndexStringLength(index_, 3, &length), 0u);
    EXPECT_EQ(length, 253u);  // item 19: its low 4 bits are 3
    ASSERT_EQ(qmf_AviApi_GetIndexStringLength(index_, 9, &length), 0u);
    EXPECT_EQ(length, 1u);
    ASSERT_EQ(qmf_AviApi_DeleteIndexString(index_, 3), 0u);  // none: nothing changed
    // The text lookup compares the whole id, unlike the length lookup above, so item 19 does not
    // answer for the deleted item 3.
    ASSERT_EQ(qmf_AviApi_GetIndexString(index_, 3, text), 0u);
    EXPECT_EQ(text[0], '\0');
    uint16_t count = 0;
    ASSERT_EQ(qmf_AviApi_GetIndexStringCount(index_, &count), 0u);
    EXPECT_EQ(count, 4u);
    uint8_t list[8];
    // Each list item takes two bytes, the id and the length. From position 2 of the ids 1, 2, 4
    // and 19 come 4 and 19, which puts 253 in list[3].
    ASSERT_EQ(qmf_AviApi_GetIndexStringList(index_, 2, 2, list), 0u);
    EXPECT_EQ(list[0], 4u);
    EXPECT_EQ(list[2], 19u);
    EXPECT_EQ(list[3], 253u);
    // Position 3 plus 2 items would reach past the 4 strings, and the request is refused instead
    // of being shortened.
    EXPECT_EQ(qmf_AviApi_GetIndexStringList(index_, 3, 2, list), QMF_AVI_ERR_RANGE);
}

TEST_F(AviProperties, CodePairsAndTheIndexCode) {
    ASSERT_EQ(qmf_AviApi_AddCodePair(index_, 1, 9), 0u);
    ASSERT_EQ(qmf_AviApi_AddCodePair(index_, 2, 8), 0u);
    // Deletion goes by position, not by the pair's first byte. The pair {2, 8} moves down to
    // position 0, so position 1 no longer exists.
    ASSERT_EQ(qmf_AviApi_DeleteCodePair(index_, 0), 0u);
    EXPECT_EQ(qmf_AviApi_DeleteCodePair(index_, 1), QMF_AVI_ERR_RANGE);
    uint8_t value = 0;
    ASSERT_EQ(qmf_AviApi_GetCodePairValue(index_, 2, &value), 0u);
    EXPECT_EQ(value, 8u);
    // A missing pair is no error: the call succeeds and the value is 0, which replaces the 8 read
    // before.
    ASSERT_EQ(qmf_AviApi_GetCodePairValue(index_, 1, &value), 0u);
    EXPECT_EQ(value, 0u);
    uint16_t count = 0;
    ASSERT_EQ(qmf_AviApi_GetCodePairCount(index_, &count), 0u);
    EXPECT_EQ(count, 1u);
    uint8_t pairs[2];
    ASSERT_EQ(qmf_AviApi_GetCodePairList(index_, 0, 1, pairs), 0u);
    EXPECT_EQ(pairs[0], 2u);
    EXPECT_EQ(qmf_AviApi_GetCodePairList(index_, 0, 2, pairs), QMF_AVI_ERR_RANGE);

    uint16_t code = 0;
    ASSERT_EQ(qmf_AviApi_GetIndexCode(index_, &code), 0u);
    EXPECT_EQ(code, 0x7FFFu);
    ASSERT_EQ(qmf_AviApi_SetIndexCode(index_, 5), 0u);
    ASSERT_EQ(qmf_AviApi_GetIndexCode(index_, &code), 0u);
    EXPECT_EQ(code, 5u);
    // The second setting replaces a code that is already stored, while the first one started from
    // an index created without a code.
    ASSERT_EQ(qmf_AviApi_SetIndexCode(index_, 6), 0u);
    ASSERT_EQ(qmf_AviApi_GetIndexCode(index_, &code), 0u);
    EXPECT_EQ(code, 6u);
}

TEST_F(AviProperties, AreaDescriptorsWithAndWithoutTheirRecords) {
    uint16_t files = 9;
    uint32_t v = 9;
    qmf_AviFileEntryInfo list[2];
    // Without an extension area the counts succeed with 0, but the block size has no value to give
    // and is refused as absent.
    ASSERT_EQ(qmf_AviApi_GetExtensionAreaFileCount(index_, &files), 0u);
    EXPECT_EQ(files, 0u);
    ASSERT_EQ(qmf_AviApi_GetExtensionAreaBlockCount(index_, &v), 0u);
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(qmf_AviApi_GetExtensionAreaFileList(index_, 0, 1, list), QMF_AVI_ERR_RANGE);
    EXPECT_EQ(qmf_AviApi_GetExtensionAreaBlockSize(index_, &v), QMF_AVI_ERR_ABSENT);
    ASSERT_EQ(qmf_AviApi_GetThumbnailAreaCount(index_, &files), 0u);
    EXPECT_EQ(files, 0u);
    // Thumbnail areas are numbered from 1, so with none present even area 1 is out of range.
    EXPECT_EQ(qmf_AviApi_GetThumbnailAreaBlockSize(index_, 1, &v), QMF_AVI_ERR_RANGE);

    ASSERT_EQ(qmf_AviApi_GetEntryAreaFileCount(index_, &files), 0u);
    EXPECT_EQ(files, 1u);
    ASSERT_EQ(qmf_AviApi_GetEntryAreaFileList(index_, 0, 1, list), 0u);
    EXPECT_EQ(std::memcmp(list[0].fileId, "AVIN0001.INP", 12), 0);
    EXPECT_EQ(list[0].blockCount, 16u);
    ASSERT_EQ(qmf_AviApi_GetEntryAreaBlockCount(index_, &v), 0u);
    EXPECT_EQ(v, 16u);
    ASSERT_EQ(qmf_AviApi_GetEntryAreaBlockSize(index_, &v), 0u);
    EXPECT_EQ(v, 256u);

    const qmf_AviPictureFormat format{1, 2, 0x0304, 0x0506};
    uint32_t area = 0;
    ASSERT_EQ(qmf_AviApi_CreateThumbPictFile(index_, open_new("t1"), id("AVIN0001.INT"), &format, 64, 4, &area_, 0,
                                             &area),
              0u);
    // The second file joins area 1 and does not open a new area: the area count stays 1, the file
    // count becomes 2 and the blocks add up to 4 + 3 = 7.
    ASSERT_EQ(qmf_AviApi_AddThumbPictFile(index_, 1, open_new("t2"), id("AVIN0002.INT"), 3), 0u);
    ASSERT_EQ(qmf_AviApi_GetThumbnailAreaCount(index_, &files), 0u);
    EXPECT_EQ(files, 1u);
    qmf_AviPictureFormat back{};
    ASSERT_EQ(qmf_AviApi_GetThumbnailAreaFormat(index_, 1, &back), 0u);
    EXPECT_EQ(back.c, 0x0304u);
    EXPECT_EQ(back.d, 0x0506u);
    ASSERT_EQ(qmf_AviApi_GetThumbnailAreaBlockSize(index_, 1, &v), 0u);
    EXPECT_EQ(v, 64u);
    ASSERT_EQ(qmf_AviApi_GetThumbnailAreaFileCount(index_, 1, &files), 0u);
    EXPECT_EQ(files, 2u);
    ASSERT_EQ(qmf_AviApi_GetThumbnailAreaBlockCount(index_, 1, &v), 0u);
    EXPECT_EQ(v, 7u);
    // The area number counts from 1 but the file position counts from 0, so this asks for the
    // second file.
    ASSERT_EQ(qmf_AviApi_GetThumbnailAreaFileList(index_, 1, 1, 1, list), 0u);
    EXPECT_EQ(std::memcmp(list[0].fileId, "AVIN0002.INT", 12), 0);
    // Number 2 is one past the only area and is still accepted here, where it gives the offset
    // just behind the first descriptor. The block size getter below needs an existing area and
    // refuses the same number.
    ASSERT_EQ(qmf_AviApi_GetThumbnailAreaDescriptorOffset(index_, 2, &v), 0u);
    EXPECT_EQ(v, 54u);  // 2 + 20 + 2 x 16
    EXPECT_EQ(qmf_AviApi_GetThumbnailAreaDescriptorOffset(index_, 3, &v), QMF_AVI_ERR_RANGE);
    EXPECT_EQ(qmf_AviApi_GetThumbnailAreaBlockSize(index_, 2, &v), QMF_AVI_ERR_RANGE);
    uint32_t present = 0;
    ASSERT_EQ(qmf_AviApi_GetThumbnailPresentFlag(index_, &present), 0u);
    EXPECT_EQ(present, 1u);
}

}  // namespace properties_test
