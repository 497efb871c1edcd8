/*
 * Checks the packing of object numbers against fixed values, the refusal of numbers too wide for
 * their fields, and the unpacking back into kind, medium and number. The same sample numbers are
 * used in both directions, so a change of the bit layout shows up in packing and unpacking alike.
 */
#include "mprsrv/src/pbinfo/mprsrv_objno.h"

#include <gtest/gtest.h>

#include "sim/testkit/testkit.h"

namespace {

TEST(MprsrvObjectNo, PacksByKindAndMedium) {
    // 1230045 splits into folder 123 and file 45: 123 << 14 is 0x1EC000, plus 0x2D, plus kind 2
    // (0x40000000) and medium bit 26 (0x04000000) gives 0x441EC02D.
    const uint32_t avc = 1230045;
    const MprsrvEntryId entry{1, 2, 7};
    const uint32_t mpeg4 = 70045;
    struct Case {
        uint32_t typeCombi;
        const void* number;
        uint32_t state;
        int32_t result;
        uint32_t objectNo;
    } cases[] = {
        {8, &avc, 0x8000, 0, 0x441EC02D},
        {16, &entry, 0x8100, 0, 0x28008007},
        {4, &mpeg4, 0x84FF, 0, 0x6401C02D},
        {8, &avc, 0x8401, 0, 0x441EC02D},
        {8, &avc, 0x1234, 1, 0},  // no medium
        {2, &avc, 0x8000, 1, 0},  // no object numbers for stills
    };
    for (const Case& c : cases) {
        // Starts at 0 so that the refused cases also show that no number was left in the output.
        uint32_t objectNo = 0;
        EXPECT_EQ(c.result, mprsrv_PackObjectNoForState(c.typeCombi, c.number, c.state, &objectNo)) << c.typeCombi;
        EXPECT_EQ(c.objectNo, objectNo) << std::hex << c.objectNo;
    }
}

TEST(MprsrvObjectNo, RefusesNumbersWiderThanTheirFields) {
    // 4096 and 16384 are the first values that need a 13th and a 15th bit; one bit more would
    // spill into the neighbouring field.
    const MprsrvEntryId wide_group{1, 4096, 7};
    const MprsrvEntryId wide_content{1, 2, 16384};
    const MprsrvEntryId widest{1, 4095, 16383};
    // 40960000 / 10000 is 4096, one above the folder field, while 40959999 gives folder 4095 and
    // file 9999.
    const uint32_t wide_dcf = 40960000;
    const uint32_t widest_dcf = 40959999;
    uint32_t objectNo = 0;
    EXPECT_EQ(1, mprsrv_PackObjectNoForState(16, &wide_group, 0x8000, &objectNo));
    EXPECT_EQ(1, mprsrv_PackObjectNoForState(16, &wide_content, 0x8000, &objectNo));
    EXPECT_EQ(1, mprsrv_PackObjectNoForState(8, &wide_dcf, 0x8000, &objectNo));
    EXPECT_EQ(0u, objectNo);
    ASSERT_EQ(0, mprsrv_PackObjectNoForState(16, &widest, 0x8100, &objectNo));
    EXPECT_EQ(0x2BFFFFFFu, objectNo);  // kind and medium untouched
    ASSERT_EQ(0, mprsrv_PackObjectNoForState(4, &widest_dcf, 0x8000, &objectNo));
    uint32_t kind = 0, dcf = 0, medium = 0;
    MprsrvEntryId id{};
    ASSERT_EQ(0, mprsrv_UnpackObjectNo(objectNo, &kind, &dcf, &id, &medium));
    EXPECT_EQ(3u, kind);
    EXPECT_EQ(widest_dcf, dcf);
    EXPECT_EQ(1, mprsrv_PackObjectNoForState(8, nullptr, 0x8000, &objectNo));
}

TEST(MprsrvObjectNo, UnpacksKindMediumAndNumber) {
    struct Case {
        uint32_t objectNo;
        int32_t result;
        uint32_t kind, medium, dcf;
        MprsrvEntryId entry;
    } cases[] = {
        {0x6401C02D, 0, 3, 1, 70045, {0, 0, 0}},
        {0x441EC02D, 0, 2, 1, 1230045, {0, 0, 0}},
        {0x28008007, 0, 1, 2, 0, {0, 2, 7}},
        {0x0401C02D, 1, 0, 1, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The outputs start at 9, so a field that does not belong to the kind must be actively set
        // to 0 to pass. The kind 0 case still expects its medium.
        uint32_t kind = 9, dcf = 9, medium = 9;
        MprsrvEntryId entry{9, 9, 9};
        EXPECT_EQ(c.result, mprsrv_UnpackObjectNo(c.objectNo, &kind, &dcf, &entry, &medium));
        EXPECT_EQ(c.kind, kind);
        EXPECT_EQ(c.medium, medium);
        EXPECT_EQ(c.dcf, dcf);
        EXPECT_EQ(c.entry.groupId, entry.groupId);
        EXPECT_EQ(c.entry.contentId, entry.contentId);
        EXPECT_EQ(0u, entry.entryType);
    }
}

}  // namespace
