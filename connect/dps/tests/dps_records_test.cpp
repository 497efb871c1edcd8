// Direct print: the value codes of the printer's texts read into records and the camera's
// records written as codes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "connect/dps/dps_records.h"
#include "connect/ptp/pfw_alloc.h"

namespace dps_records_test {

// Round trip: a code is decoded into a bit, and where it has one, the set is encoded back into the
// same code.
TEST(DpsRecords, PaperSizeCodesMapToTheirBitsAndBack) {
    struct Case {
        const char* code;
        int bit;  // -1: accepted, no bit
    };
    // "510A0000" is bit 10 and "51140000" bit 15, so the bit can't be computed from the digits by
    // one offset. The last pair shows that hex digits are read in either case.
    const Case cases[] = {{"51010000", 2}, {"51090000", -1}, {"510A0000", 10}, {"51140000", 15},
                          {"51290000", 30}, {"51810000", 31}, {"51940000", 34}, {"51300000", 35},
                          {"514D0000", 64}, {"51B50000", 66}, {"51b50000", 66}};
    for (const Case& c : cases) {
        DpsPaperSet set{};
        // Bit 0 is set beforehand to show that decoding replaces the set instead of adding to it.
        // Even "51090000", which is accepted without giving a bit, has to clear it.
        dps_SetBit(set.bits, 0);
        ASSERT_TRUE(dps_DecodePaperSizes(c.code, &set)) << c.code;
        EXPECT_FALSE(dps_TestBit(set.bits, 0)) << c.code;
        int found = -1;
        for (uint32_t b = 1; b < 72; ++b) {
            if (dps_TestBit(set.bits, b)) found = int(b);
        }
        EXPECT_EQ(found, c.bit) << c.code;
        // Without a bit there is nothing to encode back.
        if (c.bit < 0) continue;
        char text[DPS_PAPER_TEXT];
        dps_EncodePaperSize(set, text);
        // The encoder writes capital digits, so "51b50000" comes back as "51B50000".
        std::string upper = c.code;
        for (char& ch : upper) ch = char(std::toupper(ch));
        EXPECT_EQ(text, upper);
    }
    DpsPaperSet set{};
    // Refused are blanks alone, a code of seven digits, and a list in which a valid code is
    // followed by an unknown one.
    EXPECT_FALSE(dps_DecodePaperSizes("  \t ", &set));
    EXPECT_FALSE(dps_DecodePaperSizes("5101000", &set));
    EXPECT_FALSE(dps_DecodePaperSizes("51010000 52000000", &set));
    // Tabs and line ends separate codes just as blanks do.
    EXPECT_TRUE(dps_DecodePaperSizes("51010000\t51020000\r\n510A0000", &set));
    EXPECT_TRUE(dps_TestBit(set.bits, 2) && dps_TestBit(set.bits, 3) && dps_TestBit(set.bits, 10));
}

TEST(DpsRecords, StatusAndReasonCodesDecodeByTheirRules) {
    DpsResultRec reason{};
    // Major and minor are the code's digit pairs plus one, as in "73010700" with minor 8. Under
    // 7303 the minors of 03 and 04 are exchanged: 04 gives 4 and 03 gives 5.
    EXPECT_TRUE(dps_DecodeErrorReason("73030400", &reason));
    EXPECT_EQ(reason.major, 4u);
    EXPECT_EQ(reason.minor, 4u);
    EXPECT_TRUE(dps_DecodeErrorReason("73030300", &reason));
    EXPECT_EQ(reason.major, 4u);
    EXPECT_EQ(reason.minor, 5u);
    EXPECT_TRUE(dps_DecodeErrorReason("73000000", &reason));
    EXPECT_EQ(reason.major, 1u);
    EXPECT_TRUE(dps_DecodeErrorReason("73010700", &reason));
    EXPECT_EQ(reason.minor, 8u);
    EXPECT_FALSE(dps_DecodeErrorReason("73010800", &reason));
    EXPECT_FALSE(dps_DecodeErrorReason("73090000", &reason));
    // A refused reason resets both values to 1, unlike a refused result, whose major becomes
    // DPS_INVALID.
    EXPECT_EQ(reason.major, 1u);
    EXPECT_EQ(reason.minor, 1u);

    DpsResultRec result{};
    EXPECT_TRUE(dps_DecodeResult("10020002", &result));
    EXPECT_EQ(result.major, 2u);
    EXPECT_EQ(result.minor, 2u);
    // The major is 2 when the loop starts, so the first bad code shows that a refusal overwrites
    // the old value. Too short, too long and empty texts are refused like unknown numbers.
    for (const char* bad : {"10040000", "10000005", "1000000", "100000000", "10010100", ""}) {
        EXPECT_FALSE(dps_DecodeResult(bad, &result)) << bad;
        EXPECT_EQ(result.major, DPS_INVALID) << bad;
    }
    uint32_t v = 0;
    EXPECT_TRUE(dps_DecodeServiceStatus("70010000", &v));
    EXPECT_EQ(v, DPS_STATUS_IDLE);
    EXPECT_FALSE(dps_DecodeServiceStatus("70030000", &v));
    // Blanks around a code are ignored. The second argument holds the leading digits the code must
    // have.
    EXPECT_TRUE(dps_DecodeBoolean(" 76010000 ", "760", &v));
    EXPECT_EQ(v, DPS_TRUE);
    // The end reason is the digit pair plus one: 04 gives 5.
    EXPECT_TRUE(dps_DecodeJobEndReason("71040000", &v));
    EXPECT_EQ(v, 5u);
    EXPECT_TRUE(dps_DecodeServiceAvailable("30010000", &v));
    EXPECT_EQ(v, DPS_TRUE);

    uint16_t done = 0, total = 0;
    // Both sides of the slash need three digits, hence "2/10" is refused below.
    EXPECT_TRUE(dps_DecodeProgress("002/010", &done, &total));
    EXPECT_EQ(done, 2);
    EXPECT_EQ(total, 10);
    EXPECT_FALSE(dps_DecodeProgress("2/10", &done, &total));
    EXPECT_TRUE(dps_DecodeThreeDigits("007", &v));
    EXPECT_EQ(v, 7u);
    EXPECT_FALSE(dps_DecodeThreeDigits("07", &v));
    // The refusal replaces the 7 read before with DPS_ABSENT.
    EXPECT_EQ(v, DPS_ABSENT);
    EXPECT_TRUE(dps_DecodeHexId("00aF", &v));
    EXPECT_EQ(v, 0xAFu);
    EXPECT_FALSE(dps_DecodeHexId("00G0", &v));
    EXPECT_FALSE(dps_DecodeHexId("123456789", &v));
}

TEST(DpsRecords, VersionsKeepTwoSlotsAndListsCheckEveryToken) {
    char versions[2][9];
    // A third version is accepted although there are two slots; the first two stay in their order.
    EXPECT_TRUE(dps_DecodeVersions("1.0 1.1 2.0", versions, 2));
    EXPECT_STREQ(versions[0], "1.0");
    EXPECT_STREQ(versions[1], "1.1");
    // The second token has eleven characters, more than the eight and a NUL that a slot holds. The
    // refusal also empties slot 0, although its own token was valid.
    EXPECT_FALSE(dps_DecodeVersions("1.0 123456789.0", versions, 2));
    EXPECT_EQ(versions[0][0], 0);
    EXPECT_FALSE(dps_DecodeVersions("10", versions, 2));
    EXPECT_FALSE(dps_DecodeVersions("1.0a", versions, 2));

    uint32_t set = 0;
    EXPECT_FALSE(dps_DecodeFileTypes("53FF0000", &set));
    EXPECT_TRUE(dps_DecodeFileTypes("53000000 53010000 53020000", &set));
    // 00 is bit 0 and 01 is bit 30; from 02 on the bit is the number less one, so 02 is bit 1.
    EXPECT_EQ(set, 1u | 1u << 30 | 1u << 1);
    EXPECT_TRUE(dps_DecodeQualities("50000000 50030000", &set));
    // Bits 0 and 3 make 1 + 8 = 9. The file type bits left in `set` by the call before are gone.
    EXPECT_EQ(set, 9u);
    EXPECT_FALSE(dps_DecodeQualities("50040000", &set));
    EXPECT_TRUE(dps_DecodeChoices("54000000 54010000 54020000", "540", &set));
    EXPECT_EQ(set, 7u);
    EXPECT_FALSE(dps_DecodeChoices("54030000", "540", &set));
    // "58FF0000" is accepted but adds no bit; 01 alone gives 1 << 1 = 2.
    EXPECT_TRUE(dps_DecodeFixedSizes("58010000 58FF0000", &set));
    EXPECT_EQ(set, 2u);

    uint32_t flags = 0;
    DpsLayoutSet layouts{};
    // 00, FE and FF set a flag of their own. The numbered layouts 02 and FA share the fourth flag
    // and set bits 2 and 250 in the set, which makes 15 in all.
    EXPECT_TRUE(dps_DecodeLayouts("57000000 57FE0000 57FF0000 57020000 57FA0000", &flags, &layouts));
    EXPECT_EQ(flags, 15u);
    EXPECT_TRUE(dps_TestBit(layouts.bits, 2));
    EXPECT_TRUE(dps_TestBit(layouts.bits, 250));
    EXPECT_FALSE(dps_DecodeLayouts("57FC0000", &flags, &layouts));

    DpsPaperTypeSlot slots[4] = {};
    // The second digit pair picks slot 1 and the last pair, 02, its bit 3. Bit 0 stays set in slot
    // 0, which the code doesn't name, and is clear in the slot it does.
    EXPECT_TRUE(dps_DecodePaperTypes("52010002", &slots));
    EXPECT_TRUE(dps_TestBit(slots[0].bits, 0));
    EXPECT_FALSE(dps_TestBit(slots[1].bits, 0));
    EXPECT_TRUE(dps_TestBit(slots[1].bits, 3));
    EXPECT_FALSE(dps_DecodePaperTypes("52000022", &slots));
}

TEST(DpsRecords, JobValuesAreWrittenAsCodes) {
    char text[DPS_PAPER_TEXT];
    DpsLayoutSet layouts{};
    dps_SetBit(layouts.bits, 2);
    dps_SetBit(layouts.bits, 4);
    // Flag 8 selects the numbered layouts, and of bits 2 and 4 the higher is written. With flag 2
    // the set is ignored, and flag 8 with an empty set falls back to "57000000".
    dps_EncodeLayout(8, layouts, text);
    EXPECT_STREQ(text, "57040000");
    dps_EncodeLayout(2, layouts, text);
    EXPECT_STREQ(text, "57FE0000");
    dps_EncodeLayout(8, DpsLayoutSet{}, text);
    EXPECT_STREQ(text, "57000000");
    dps_EncodeQuality(4, text);
    EXPECT_STREQ(text, "50020000");
    // 3 has two bits set and is no single quality, so the code with number 00 is written.
    dps_EncodeQuality(3, text);
    EXPECT_STREQ(text, "50000000");
    // The masks are crossed: 2 is written as 02 but 4 as 01. A mask of two bits, such as 3,
    // returns 0.
    dps_EncodeChoice("54", 2, text);
    EXPECT_STREQ(text, "54020000");
    dps_EncodeChoice("54", 4, text);
    EXPECT_STREQ(text, "54010000");
    EXPECT_EQ(dps_EncodeChoice("54", 3, text), 0u);
    dps_EncodeFileType(1u << 30, text);
    EXPECT_STREQ(text, "53010000");
    dps_EncodeFileType(1u << 5, text);
    EXPECT_STREQ(text, "53060000");
    DpsPaperTypeSlot slots[4];
    // Bit 0 is set in all four slots and then cleared in slot 2, which makes that slot the one
    // written as "5202".
    for (auto& s : slots) s = DpsPaperTypeSlot{{1, 0, 0, 0, 0}};
    slots[2].bits[0] = 0;
    dps_EncodePaperType(slots, text);
    EXPECT_STREQ(text, "52020000");
    // Minor 9 is not written; the code ends in 0000.
    dps_EncodeResult(2, 9, text);
    EXPECT_STREQ(text, "10020000");

    // The record comes from this pool, which has to exist before dps_NewStartJob allocates.
    pfw_alloc_default_init();
    DpsStartJobRec* job = dps_NewStartJob();
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->state, 1u);
    EXPECT_TRUE(dps_TestBit(job->paperSize.bits, 0));
    for (const auto& s : job->paperType) EXPECT_TRUE(dps_TestBit(s.bits, 0));
    dps_FreeRecord(job);
}

}  // namespace dps_records_test
