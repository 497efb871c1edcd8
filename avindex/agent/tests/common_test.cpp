// The agents' and files' common routines: the ports' status codes, the kind check, the flag
// and nibble words of the attribute records in both forms, profiles by number and their
// classes, the GPS record, and the refusals of the index queries before they reach an index.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/agent/avi_agent.h"
#include "avindex/sdk/avi_sdk.h"

namespace common_test {

TEST(AviCommon, PortStatusesConvertToTheSdkCodesAndTheKindsAreChecked) {
    // Runs of neighbouring statuses map to neighbouring codes, and the rows test their ends:
    // 0x4000 gives 0x800F and 0x400D, 13 further on, gives 0x801C. 14, 0x400E and 0x4100 lie just
    // outside such runs and, like 0x1234, fall to the common code 0x8028.
    const struct {
        uint32_t status, code;
    } table[] = {
        {1, 0x8001},      {9, 0x8009},      {13, 0x800D},     {17, 0x800E},     {0x4000, 0x800F},
        {0x4007, 0x8016}, {0x400D, 0x801C}, {0x4101, 0x801D}, {0x4103, 0x801F}, {0x4F01, 0x8020},
        {0x4F02, 0x8021}, {0x4FFF, 0x8022}, {0x5000, 0x8023}, {0x5002, 0x8025}, {0xF000, 0x8026},
        {0xF001, 0x8027}, {0x1234, 0x8028}, {14, 0x8028},     {0x400E, 0x8028}, {0x4100, 0x8028},
    };
    for (const auto& t : table) {
        EXPECT_EQ(avi_common_ConvErrorCode(t.status), t.code) << std::hex << t.status;
        EXPECT_TRUE(avi_common_IsAdapterError(t.code)) << std::hex << t.code;
    }
    // The adapter's codes reach from 0x8001 to 0x8028, so the neighbours on both sides must be
    // refused, as must success and the agents' own 4114.
    for (uint32_t code : {0u, 0x8000u, 0x8029u, 4114u}) EXPECT_FALSE(avi_common_IsAdapterError(code)) << code;
    for (uint32_t kind = 0; kind < 6; ++kind) EXPECT_EQ(avi_common_CheckKind(kind), 0u) << kind;
    EXPECT_EQ(avi_common_CheckKind(6), 0x1017u);
    EXPECT_EQ(avi_common_CheckKind(8), 0x1017u) << "the MPLS folder's pseudo-kind is no content kind";
    EXPECT_EQ(avi_common_CheckKind(0xFFFFFFFF), 0x1017u);
}

TEST(AviCommon, FlagWordsAndNibbleWordsPackAndUnpack) {
    // The 14 fields are 1, 1, 2, 4, 1, 3, 4, 1, 3, 4, 1, 1, 2 and 4 bits wide, laid from the
    // lowest bit up, 32 in all. In the last row the first four fields give 1 + 2 * 4 + 5 * 16 =
    // 0x59, the word's low byte, and the last field, 0xC, fills its top nibble.
    const struct {
        avi_FlagRecord record;
        uint32_t word;
    } flags[] = {
        {{{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, 0x00000001},
        {{{0, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, 0x0000000E},
        {{{0, 0, 0, 0xF, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, 0x000001F0},
        {{{0, 0, 0, 0, 0, 7, 0xF, 1, 0, 0, 0, 0, 0, 0}}, 0x0001FE00},
        {{{0, 0, 0, 0, 0, 0, 0, 0, 7, 0xF, 1, 1, 0, 0}}, 0x03FE0000},
        {{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0xF}}, 0xFC000000},
        {{{1, 1, 3, 0xF, 1, 7, 0xF, 1, 7, 0xF, 1, 1, 3, 0xF}}, 0xFFFFFFFF},
        {{{1, 0, 2, 5, 0, 3, 9, 1, 6, 0xA, 0, 1, 1, 0xC}}, 0xC6AD9659},
    };
    for (const auto& f : flags) {
        uint32_t word = 0;
        ASSERT_EQ(avi_common_PackFlags(&f.record, &word), 0u);
        avi_FlagRecord back{};
        ASSERT_EQ(avi_common_UnpackFlags(word, &back), 0u);
        EXPECT_EQ(std::memcmp(&back, &f.record, sizeof back), 0) << std::hex << word;
        EXPECT_EQ(word, f.word);
    }
    avi_FlagRecord wide{};
    // Unmasked, the 3 would also set bit 1, which belongs to the second field, and the word would
    // come out as 3.
    wide.field[0] = 3;  // a one-bit field keeps its own bit
    uint32_t word = 0;
    ASSERT_EQ(avi_common_PackFlags(&wide, &word), 0u);
    EXPECT_EQ(word, 1u);

    // The low nibble of a byte comes first: 0x21 gives the values 1 and 2. Packing puts value k at
    // bit 4 * k of a word, so value 0 is the lowest digit and value 7 the highest.
    const uint8_t bytes[4] = {0x21, 0x43, 0x65, 0x87};
    uint8_t values[8] = {};
    ASSERT_EQ(avi_common_UnpackNibbles(bytes, values), 0u);
    for (uint8_t i = 0; i < 8; ++i) EXPECT_EQ(values[i], i + 1) << int(i);
    ASSERT_EQ(avi_common_PackNibbles(values, &word), 0u);
    EXPECT_EQ(word & 0xF, 1u);
    EXPECT_EQ(word >> 28, 8u);
    EXPECT_EQ(word, 0x87654321u);
    EXPECT_EQ(avi_common_PackFlags(nullptr, &word), 4114u);
    EXPECT_EQ(avi_common_UnpackNibbles(nullptr, values), 4114u);
}

TEST(AviCommon, AttributeRecordsGoToTheExchangeFormAndBackFieldByField) {
    avi_StoredAttr stored{};
    stored.timeStamp = 1234;
    // By the field widths this packs to 1 + 2 * 4 + 9 * 16 + 1 * 256, the 0x199 expected for part
    // A below.
    stored.partA = {{1, 0, 2, 9, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
    stored.partC = {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0xF}};
    const uint8_t b[4] = {0x21, 0x43, 0x65, 0x87}, d[4] = {0x0F, 0, 0, 0xF0};
    std::memcpy(stored.partB, b, 4);
    std::memcpy(stored.partD, d, 4);
    stored.partE = 0xDEADBEEF;
    const struct {
        // A set bit in the mask marks a missing part, the reverse of the present bytes in the
        // exchange form. With 0x1F all five are missing, with 0 none is.
        uint16_t mask;
        bool a, b, c, d, e;
    } cases[] = {
        {0, true, true, true, true, true},
        {AVI_ATTR_ABSENT_E, true, true, true, true, false},
        {AVI_ATTR_ABSENT_A | AVI_ATTR_ABSENT_D, false, true, true, false, true},
        {AVI_ATTR_ABSENT_B | AVI_ATTR_ABSENT_C, true, false, false, true, true},
        {0x1F, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        stored.absentMask = c.mask;
        avi_AttrExchange x{};
        ASSERT_EQ(avi_common_AttrToExchange(&stored, &x), 0u);
        EXPECT_EQ(x.a.present != 0, c.a) << c.mask;
        EXPECT_EQ(x.b.present != 0, c.b) << c.mask;
        EXPECT_EQ(x.c.present != 0, c.c) << c.mask;
        EXPECT_EQ(x.d.present != 0, c.d) << c.mask;
        EXPECT_EQ(x.e.present != 0, c.e) << c.mask;
        if (c.a) { EXPECT_EQ(x.a.value, 0x00000199u); }
        if (c.b) { EXPECT_EQ(x.b.value, 0x87654321u); }
        if (c.c) { EXPECT_EQ(x.c.value, 0xFC000000u); }
        if (c.d) { EXPECT_EQ(x.d.value, 0xF000000Fu); }
        if (c.e) { EXPECT_EQ(x.e.value, 0xDEADBEEFu); }
        uint16_t mask = 0xFFFF;
        avi_FlagRecord a{}, cc{};
        uint8_t bb[4], dd[4];
        uint32_t e = 0;
        ASSERT_EQ(avi_common_ExchangeToAttr(&x, &mask, &a, bb, &cc, dd, &e), 0u);
        EXPECT_EQ(mask, c.mask);
        // Missing parts are compared through the mask alone; their outputs are not looked at,
        // except that part E has to read zero.
        if (c.a) { EXPECT_EQ(std::memcmp(&a, &stored.partA, sizeof a), 0); }
        if (c.b) { EXPECT_EQ(std::memcmp(bb, b, 4), 0); }
        if (c.c) { EXPECT_EQ(std::memcmp(&cc, &stored.partC, sizeof cc), 0); }
        if (c.d) { EXPECT_EQ(std::memcmp(dd, d, 4), 0); }
        EXPECT_EQ(e, c.e ? 0xDEADBEEFu : 0u);
    }
    avi_AttrExchange x{};
    uint16_t mask = 0;
    avi_FlagRecord a{};
    uint8_t bb[4];
    uint32_t e = 0;
    // One null output is enough for a refusal, even though x has no part present that would be
    // written there.
    EXPECT_EQ(avi_common_ExchangeToAttr(&x, &mask, &a, bb, &a, nullptr, &e), 4114u);
    EXPECT_EQ(avi_common_ExchangeToAttr(nullptr, &mask, &a, bb, &a, bb, &e), 4114u);
    EXPECT_EQ(avi_common_AttrToExchange(&stored, nullptr), 4114u);
}

// The registration's form of the five parts: block 204h's fields, field by field as the
// exchange form's flag records have them and digit k the nibble word's nibble k, so that the
// record the registrar writes reads back as it was given; absent parts zero.
TEST(AviCommon, AnAttributeRecordGoesToTheRegistrationsFormFieldByField) {
    avi_AttrExchange x{};
    avi_FlagRecord flags{{1, 0, 2, 9, 1, 5, 3, 0, 7, 12, 1, 1, 3, 0xF}};
    ASSERT_EQ(avi_common_PackFlags(&flags, &x.a.value), 0u);
    x.a.present = 1;
    x.b = {1, 0x87654321};
    x.c = {0, 0xFFFFFFFF};  // absent: its value is not taken
    x.d = {1, 0xF000000F};
    x.e = {1, 0xDEADBEEF};
    qmf_AviRcstExt3 r{};
    ASSERT_EQ(avi_common_ToLibAdditionalInfo(nullptr, &x, &r), 0u);
    EXPECT_EQ(r.value, AVI_ATTR_ABSENT_C);
    // The lambda lists the record's separate members in packing order, so one comparison covers
    // all 14 and also serves the absent part, where 14 zeros are expected.
    auto fields = [](const qmf_AviFlagFields& f) {
        return std::vector<uint32_t>{f.f0, f.f1, f.f2, f.f3, f.f4, f.f5, f.f6, f.f7, f.f8, f.f9, f.f10, f.f11, f.f12, f.f13};
    };
    EXPECT_EQ(fields(r.first), std::vector<uint32_t>(flags.field, flags.field + 14));
    const uint8_t digits[8] = {1, 2, 3, 4, 5, 6, 7, 8}, d[8] = {0xF, 0, 0, 0, 0, 0, 0, 0xF};
    EXPECT_EQ(std::memcmp(r.firstDigits, digits, 8), 0);
    EXPECT_EQ(std::memcmp(r.secondDigits, d, 8), 0);
    EXPECT_EQ(fields(r.second), std::vector<uint32_t>(14, 0)) << "the absent part C";
    EXPECT_EQ(r.tail, 0xDEADBEEFu);

    // A presence byte other than 0 and 1 leaves the record as it was.
    for (avi_AttrPart avi_AttrExchange::*part :
         {&avi_AttrExchange::a, &avi_AttrExchange::b, &avi_AttrExchange::c, &avi_AttrExchange::d, &avi_AttrExchange::e}) {
        avi_AttrExchange bad = x;
        (bad.*part).present = 2;
        qmf_AviRcstExt3 untouched;
        std::memset(&untouched, 0x5A, sizeof untouched);
        EXPECT_EQ(avi_common_ToLibAdditionalInfo(nullptr, &bad, &untouched), 4119u);
        // The valid part E would have put 0xDEADBEEF in tail, so finding the fill pattern there
        // shows that a bad part A to D stops the call before E is stored.
        EXPECT_EQ(untouched.tail, 0x5A5A5A5Au);
    }
    EXPECT_EQ(avi_common_ToLibAdditionalInfo(nullptr, nullptr, &r), 4114u);
    EXPECT_EQ(avi_common_ToLibAdditionalInfo(nullptr, &x, nullptr), 4114u);
}

TEST(AviCommon, ProfilesComeFromTheSetDefinitionTheUnknownListAndTheirRatesGiveTheClass) {
    const avi_ProfileClass* table = nullptr;
    uint32_t count = 0;
    ASSERT_EQ(avi_common_GetProfileClassTable(&table, &count), 0u);
    ASSERT_EQ(count, 6u);
    const avi_ProfileClass rows[6] = {{0, 3, 1964115}, {0, 5, 3928230}, {1, 2, 1638400},
                                      {1, 4, 3276800}, {2, 0, 1571292}, {2, 1, 1572864}};
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(table[i].classValue, rows[i].classValue) << i;
        EXPECT_EQ(table[i].number, rows[i].number) << i;
        EXPECT_EQ(table[i].rate, rows[i].rate) << i;
    }
    EXPECT_EQ(avi_common_GetProfileClassTable(nullptr, &count), 4114u);

    CS_VxAviSetDef def;
    def.Init(0);
    // The position in known is the set definition's row and the value is the index's profile
    // number, so a lookup of 7 searches the values and answers with row 18.
    uint16_t known[45] = {};
    known[18] = 7;  // row 18 is the index's profile 7
    avi_ExtProfile unknown[4] = {};
    // The class follows from the rates and not from the number. Profile 3 has rate 1638400, which
    // stands in a class 1 row, although the table's row numbered 3 is of class 0. In profile 4 the
    // two rates belong to classes 1 and 2, and the answer is 2.
    const struct {
        uint16_t number;
        uint32_t rateA, rateB;
        uint32_t classValue;
    } classes[] = {
        {3, 1638400, 1638400, 1}, {4, 1638400, 1572864, 2}, {5, 3928230, 3928230, 0}, {9, 1571292, 1571292, 2},
    };
    for (uint32_t i = 0; i < 4; ++i) {
        unknown[i].id = classes[i].number;
        // Both rates are words of the profile's data, rate A at byte 36 and rate B at byte 40;
        // word 0 carries a marker that tells the four profiles apart.
        const uint32_t words[3][2] = {{9, classes[i].rateA}, {10, classes[i].rateB}, {0, 0xC0DE0000u + i}};
        for (const auto& w : words) std::memcpy(unknown[i].data + 4 * w[0], &w[1], 4);
    }
    avi_ProfileRecord record{};
    ASSERT_EQ(avi_common_GetProfileRecord(nullptr, nullptr, &def, known, unknown, 4, nullptr, 7, &record), 0u);
    EXPECT_EQ(std::memcmp(record.words, def.GetProfDef(18)->words + 11, sizeof record.words), 0)
        << "the row's 96-byte block";
    ASSERT_EQ(avi_common_GetProfileRecord(nullptr, nullptr, &def, known, unknown, 4, nullptr, 4, &record), 0u);
    EXPECT_EQ(record.words[0], 0xC0DE0001u);
    for (const auto& c : classes) {
        uint32_t classValue = 9;
        EXPECT_EQ(avi_common_GetProfileClass(nullptr, nullptr, &def, known, unknown, 4, nullptr, c.number, &classValue),
                  0u);
        EXPECT_EQ(classValue, c.classValue) << c.number;
    }
    uint32_t classValue = 9;
    EXPECT_EQ(avi_common_GetProfileClass(nullptr, nullptr, &def, known, unknown, 4, nullptr, 0, &classValue), 0u);
    EXPECT_EQ(classValue, 2u) << "profile 0: class 2 at once";
    EXPECT_EQ(avi_common_GetProfileRecord(nullptr, nullptr, &def, known, unknown, 4, nullptr, 0, &record), 0x1017u);
    EXPECT_EQ(avi_common_GetProfileRecord(nullptr, nullptr, &def, nullptr, nullptr, 0, nullptr, 8, &record), 4114u)
        << "neither known nor unknown, and no entry cache to find the index's profiles";
    EXPECT_EQ(avi_common_GetProfileRecord(nullptr, nullptr, &def, known, unknown, 4, nullptr, 7, nullptr), 4114u);
    EXPECT_EQ(avi_common_GetProfileClass(nullptr, nullptr, &def, known, unknown, 4, nullptr, 8, &classValue), 4114u);
    // The 2 was left by the call for profile 0; the failed call must not change it.
    EXPECT_EQ(classValue, 2u);
}

TEST(AviCommon, TheGpsRecordCarriesTheReceiversFieldsAndRefusesBadReferences) {
    avi_GpsInfo gps{};
    gps.stamp = 0x123456789AULL;
    gps.status = 1;
    gps.latitudePresent = 1;
    gps.latitudeRef = 1;
    // The words run from 0x0100 to 0x0105 and take bytes 10 to 21 of the record, so byte 10 is the
    // first word's high byte and byte 21 the last word's low one.
    for (uint16_t i = 0; i < 6; ++i) gps.latitude[i] = static_cast<uint16_t>(0x0100 + i);
    gps.datePresent = 1;
    gps.year = 2009;
    gps.month = 3;
    gps.day = 7;
    gps.measurePresent = 1;
    gps.measureMode = 1;
    gps.pairPresent[0] = 1;
    gps.pair[0][0] = 0xAAAA;
    gps.pair[0][1] = 0x5555;
    gps.pairPresent[1] = 1;
    gps.flag68 = 1;
    gps.pair[1][0] = 1;
    gps.pair[1][1] = 2;
    avi_GpsRecord r{};
    // The record is filled with a pattern first, so that the zeros expected below have to be
    // written by the encoder.
    std::memset(&r, 0xEE, sizeof r);
    ASSERT_EQ(avi_common_EncodeGpsInfo(nullptr, &gps, &r), 0u);
    const uint8_t* b = r.bytes;
    EXPECT_EQ(b[0], 0x12);
    EXPECT_EQ(b[4], 0x9A) << "40 bits, most significant first";
    EXPECT_EQ(b[6], 0);
    // Status 1 gives V and 0 gives A; likewise latitude reference 1 gives S and 0 gives N. The
    // second record below covers the zeros.
    EXPECT_EQ(b[7], 'V');
    EXPECT_EQ(b[9], 'S');
    EXPECT_EQ(b[10], 0x01);
    EXPECT_EQ(b[21], 0x05) << "the latitude's words high byte first";
    EXPECT_EQ(b[23], 'E') << "no longitude";
    for (int i = 24; i < 48; ++i) EXPECT_EQ(b[i], 0) << i;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 48)), "2009:03:07");
    EXPECT_EQ(b[58], 0) << "terminated";
    EXPECT_EQ(b[61], '3');
    // The pair is one 32-bit word in the machine's byte order with its first member in the upper
    // half, unlike the stamp and the latitude, which are stored high byte first.
    uint32_t word = 0;
    std::memcpy(&word, b + 64, 4);
    EXPECT_EQ(word, 0xAAAA5555u);
    EXPECT_EQ(b[68], 1);
    std::memcpy(&word, b + 72, 4);
    EXPECT_EQ(word, 0x00010002u);
    std::memcpy(&word, b + 84, 4);
    EXPECT_EQ(word, 0u);

    gps = avi_GpsInfo{};
    ASSERT_EQ(avi_common_EncodeGpsInfo(nullptr, &gps, &r), 0u);
    EXPECT_EQ(b[7], 'A');
    EXPECT_EQ(b[9], 'N') << "no latitude";
    EXPECT_EQ(b[48], 0) << "no date";
    EXPECT_EQ(b[61], '2');
    // A status or reference may be 0 or 1. A reference is checked when its part is present, so 7
    // and 9 pass with both parts absent while 2 and 5 fail with the part present.
    const struct {
        uint8_t status, latPresent, latRef, lonPresent, lonRef;
        uint32_t result;
    } refs[] = {
        {2, 0, 0, 0, 0, 0x1017}, {0, 1, 2, 0, 0, 0x1017}, {0, 0, 0, 1, 5, 0x1017},
        {0, 0, 7, 0, 9, 0},  // references of absent parts are not looked at
        {1, 1, 0, 1, 1, 0},
    };
    for (const auto& c : refs) {
        gps.status = c.status;
        gps.latitudePresent = c.latPresent;
        gps.latitudeRef = c.latRef;
        gps.longitudePresent = c.lonPresent;
        gps.longitudeRef = c.lonRef;
        EXPECT_EQ(avi_common_EncodeGpsInfo(nullptr, &gps, &r), c.result) << int(c.status) << int(c.latRef);
    }
    EXPECT_EQ(avi_common_EncodeGpsInfo(nullptr, nullptr, &r), 4114u);
    const uint8_t be[2] = {0x12, 0x34};
    EXPECT_EQ(avi_common_ReadBE16(be), 0x1234u);
}

// Leaves a pattern on the stack below the caller, where the next call's locals will lie.
[[gnu::noinline]] void leave_stack_pattern() {
    // volatile keeps the stores from being dropped as unused, and the function's own frame puts
    // the array where the next call's frame comes to lie.
    volatile uint8_t junk[8192];
    for (size_t i = 0; i < sizeof junk; ++i) junk[i] = 0xA5;
}

TEST(AviCommon, TheDateStampsFieldHoldsItsTextAndZerosAfterIt) {
    // The field is 11 bytes at 48: a date's text shorter than ten characters leaves zeros
    // behind its terminator, whatever lay on the stack; a longer year is cut at ten.
    const struct {
        // The year is written without padding, month and day with at least two digits.
        // 65535:255:255 would take 13 characters and 2024:100:05 takes 11, so both are cut at ten
        // and the eleventh byte stays zero.
        uint16_t year;
        uint8_t month, day;
        const char* text;
    } dates[] = {{0, 0, 0, "0:00:00"},          {7, 1, 2, "7:01:02"},    {99, 12, 31, "99:12:31"},
                 {999, 9, 9, "999:09:09"},      {2009, 3, 7, "2009:03:07"}, {65535, 255, 255, "65535:255:"},
                 {2024, 100, 5, "2024:100:0"}};
    for (const auto& d : dates) {
        avi_GpsInfo gps{};
        gps.datePresent = 1;
        gps.year = d.year;
        gps.month = d.month;
        gps.day = d.day;
        avi_GpsRecord r{};
        // This has to stay the last call before the encoder: another call in between could write
        // over the pattern.
        leave_stack_pattern();
        ASSERT_EQ(avi_common_EncodeGpsInfo(nullptr, &gps, &r), 0u);
        // The text is copied without its terminator; the array's own zeros supply it and the rest
        // of the field, so for 7:01:02 bytes 55 to 58 must be zero.
        uint8_t expected[11] = {};
        std::memcpy(expected, d.text, std::strlen(d.text));
        for (int i = 0; i < 11; ++i) EXPECT_EQ(r.bytes[48 + i], expected[i]) << d.text << " byte " << 48 + i;
        EXPECT_EQ(r.bytes[59], 0) << d.text;
    }
}

TEST(AviCommon, IndexQueriesRefuseBadArgumentsAndPassOnTheSdksFailure) {
    // no index is open for this owner: every query's SDK call fails, and the routine says so
    CS_AviAcsr owner;
    avi_EntryCache* cache = reinterpret_cast<avi_EntryCache*>(&owner);  // not reached by these cases
    avi_DateTime dates[2];
    std::memset(dates, 0xEE, sizeof dates);
    // The code of this failure is left open and just has to be nonzero, since it comes from the
    // SDK, while the refusals of arguments below are pinned to 0x1017 or 4114.
    EXPECT_NE(avi_common_GetEntryDates(&owner, nullptr, 60, 5, dates), 0u);
    EXPECT_EQ(dates[1].year, 0u) << "cleared";
    avi_AttrExchange x{};
    x.a.present = 1;
    EXPECT_NE(avi_common_GetEntryAttr(&owner, nullptr, 5, &x), 0u);
    EXPECT_EQ(x.a.present, 0u);
    uint8_t flag = 9;
    EXPECT_NE(avi_common_IsPlayItem(&owner, nullptr, 5, &flag), 0u);
    EXPECT_EQ(flag, 0u);
    qmf_AviEntryId ids[3] = {7, 7, 7};
    EXPECT_NE(avi_common_GetEntryList(&owner, nullptr, 0, 0, 5, 0, 3, ids), 0u);
    EXPECT_EQ(ids[2], 0u) << "cleared first";
    // Kinds end at 5 and lists at 1, and a value past either is refused with 0x1017 before the SDK
    // is asked.
    EXPECT_EQ(avi_common_GetEntryList(&owner, nullptr, 6, 0, 5, 0, 3, ids), 0x1017u) << "no such kind";
    EXPECT_EQ(avi_common_GetEntryList(&owner, nullptr, 1, 2, 5, 0, 3, ids), 0x1017u) << "no such list";
    uint32_t count = 9;
    EXPECT_NE(avi_common_GetEntryCount(&owner, nullptr, 2, 5, &count), 0u);
    EXPECT_EQ(avi_common_GetEntryCount(&owner, nullptr, 7, 5, &count), 0x1017u);
    qmf_AviEntryId folder = 9;
    // Positions count from 1, so 0 is out of range; a null cache gives 4114 instead, the code for
    // a missing pointer.
    EXPECT_EQ(avi_common_GetFolderAt(&owner, cache, nullptr, 0, 0, 0, &folder, &count), 0x1017u) << "position 0";
    EXPECT_EQ(avi_common_GetFolderAt(&owner, cache, nullptr, 0, 2, 1, &folder, &count), 0x1017u) << "list 2";
    EXPECT_EQ(avi_common_GetFolderAt(&owner, nullptr, nullptr, 0, 0, 1, &folder, &count), 4114u);
    const avi_ContentPosition zero[] = {{0, 1}};
    EXPECT_EQ(avi_common_GetContentAt(&owner, cache, nullptr, 0, 0, &zero[0], &folder, &count), 0x1017u);
    EXPECT_EQ(avi_common_GetContentAt(&owner, cache, nullptr, 9, 0, &zero[0], &folder, &count), 0x1017u);
    avi_WalkStep step{};
    EXPECT_EQ(avi_common_FirstPosition(&owner, cache, nullptr, 6, 0, &step), 0x1017u);
    EXPECT_EQ(avi_common_LastPosition(&owner, nullptr, nullptr, 0, 0, &step), 4114u);
    EXPECT_EQ(avi_common_NextPosition(&owner, cache, nullptr, 0, 0, nullptr), 4114u);
    char name[16];
    avi_DateTime date{};
    // This routine answers a null name or date with 0x1017, where the queries above give 4114 for
    // a null pointer.
    EXPECT_EQ(avi_man_GetLastMovieFileInfo(&owner, nullptr, nullptr, &date), 0x1017u);
    EXPECT_EQ(avi_man_GetLastMovieFileInfo(&owner, nullptr, name, nullptr), 0x1017u);
    EXPECT_NE(avi_man_GetLastMovieFileInfo(&owner, nullptr, name, &date), 0u);
    int16_t tz = 0;
    EXPECT_NE(avi_common_GetEntryTzOffset(&owner, 540, 5, &tz), 0u);
    // The default, 540, is stored even though the query fails, so a caller that goes on has a
    // usable offset.
    EXPECT_EQ(tz, 540) << "the default meanwhile";
}

}  // namespace common_test
