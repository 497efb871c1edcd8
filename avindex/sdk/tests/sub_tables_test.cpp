// The SDK's wrappers of a content's attached sub-entry and its four tables on an editor's
// new index: the sub-entry made at its time, each table's information record written and
// read back in the callers' stored layouts (read as absent before, the record then as it
// was), the elements appended over several library calls and read from 1 within the table,
// a new header starting its table empty, the mark table keeping the fields its map names,
// and the refusals of a content that is no sub-entry and of an owner without an engine.
#include <cstring>
#include <vector>

#include "avindex/sdk/tests/avi_sdk_tree_case.h"

namespace sub_tables_test {

// Expected answers that several tests compare with: 0x8006 for a null pointer, an element number
// of 0 or a value too wide for its field, 0x800C for a read past the elements a table holds,
// 0x8014 for an id that is no sub-entry, 0x8004 for a null owner.
constexpr uint32_t kSdkBadArgument = 0x8006, kSdkRange = 0x800C, kSdkEntryKind = 0x8014, kSdkNoEngine = 0x8004;

// Gives each test a fresh content with one sub-entry on it and no table set. A test that needs a
// table has to write its information record first, because elements are refused without one.
class AviSdkSubTables : public AviSdkTreeCase {
protected:
    // The base set-up runs first because the content and sub-entry are built on what it prepares.
    // The assertion is fatal, so a sub-entry that cannot be made skips the test body instead of
    // running it with an id of 0.
    void SetUp() override {
        AviSdkTreeCase::SetUp();
        content_ = movie(movies_, 300);
        // Ten later than the content's 300, so the creation time read back can only be the
        // sub-entry's own and not the content's.
        uint32_t time = 310;
        ASSERT_EQ(avi_sdk_NewSubEntry(&owner_, content_, &time, 0x7FFF, 1, &sub_), 0u);
    }
    // A 12-byte time element: the 40-bit time, then the flag word.
    static void timeElement(uint32_t i, uint32_t* words) {
        // Builds an element whose bytes depend on i, so one stored in the wrong place shows up in
        // a compare. For i = 149, byte 4 is 0x95 and the last word is 0x95000000 | 1 = 0x95000001;
        // bytes 1 to 3 and 5 to 7 stay 0.
        uint8_t* b = reinterpret_cast<uint8_t*>(words);
        std::memset(b, 0, 12);
        // The high part of i. It is 0 for the 150 elements used here and would matter from i = 256
        // on, where byte 4 starts to repeat.
        b[0] = static_cast<uint8_t>(i >> 8);
        b[4] = static_cast<uint8_t>(i);
        const uint32_t word = 0x01000000u * (i % 256) | (i % 4);
        std::memcpy(b + 8, &word, 4);
    }
    qmf_AviEntryId content_ = 0, sub_ = 0;
};

TEST_F(AviSdkSubTables, TheSubEntryIsTheContentsAttachedEntryOfItsTime) {
    uint32_t count = 0, created = 0;
    qmf_AviEntryId listed = 0;
    ASSERT_EQ(avi_sdk_GetSubEntryCount(&owner_, content_, &count), 0u);
    EXPECT_EQ(count, 1u);
    // This list counts from 0, unlike the table elements, which the read calls number from 1.
    ASSERT_EQ(avi_sdk_GetSubEntryList(&owner_, content_, 0, 1, &listed), 0u);
    EXPECT_EQ(listed, sub_);
    // Asks the library through the editor's handle and not through an SDK wrapper, so the time is
    // confirmed independently of the calls under test.
    ASSERT_EQ(qmf_AviApi_GetAttachmentCreationTime(editor_->head.aviHandle, sub_, &created), 0u);
    EXPECT_EQ(created, 310u);
    qmf_AviEntryId other = 0;
    // The owner and content are good here, so the null time alone causes the refusal. The null
    // owner below comes with a good time for the same reason.
    EXPECT_EQ(avi_sdk_NewSubEntry(&owner_, content_, nullptr, 0x7FFF, 1, &other), kSdkBadArgument);
    uint32_t time = 1;
    EXPECT_EQ(avi_sdk_NewSubEntry(nullptr, content_, &time, 0x7FFF, 1, &other), kSdkNoEngine);
}

TEST_F(AviSdkSubTables, EachInformationRecordIsAbsentFirstAndThenReadBackAsWritten) {
    avi_StoredAttr attr{};
    avi_StoredTimeHeader times{};
    avi_StoredGpsHeader gps{};
    avi_StoredMarkHeader marks{};
    // A pattern instead of zeros, so that a read of an absent record that cleared the caller's
    // buffer would be noticed by the compare below.
    std::memset(&marks, 0x5A, sizeof marks);
    const avi_StoredMarkHeader untouched = marks;
    // 9 is neither of the two answers, so the 0 expected after the first call must have been
    // stored by it.
    uint32_t exists = 9;
    ASSERT_EQ(avi_sdk_GetSubEntryTableAInfo(&owner_, sub_, &exists, &attr), 0u);
    EXPECT_EQ(exists, 0u);
    ASSERT_EQ(avi_sdk_GetSubEntryTableBInfo(&owner_, sub_, &exists, &times), 0u);
    EXPECT_EQ(exists, 0u);
    ASSERT_EQ(avi_sdk_GetSubEntryTableCInfo(&owner_, sub_, &exists, &gps), 0u);
    EXPECT_EQ(exists, 0u);
    ASSERT_EQ(avi_sdk_GetSubEntryTableDInfo(&owner_, sub_, &exists, &marks), 0u);
    EXPECT_EQ(exists, 0u);
    EXPECT_EQ(std::memcmp(&marks, &untouched, sizeof marks), 0);

    // Table A: the attribute record, its flag records and nibble bytes field by field.
    avi_StoredAttr a{};
    // Both parts are marked absent, yet parts D and E are filled below and expected back
    // unchanged: the mask is stored beside the bytes and does not blank them.
    a.absentMask = AVI_ATTR_ABSENT_E | AVI_ATTR_ABSENT_D;
    a.timeStamp = 0x01020304;
    for (uint8_t i = 0; i < 14; ++i) {
        // Bit widths of the fourteen fields, 32 bits in all. A value has to fit its width to come
        // back equal, which is why both fills below are limited by it.
        const uint8_t widths[14] = {1, 1, 2, 4, 1, 3, 4, 1, 3, 4, 1, 1, 2, 4};
        // Cuts i + 1 to the field's width. For i = 3 the width is 4 and the value 4 & 15 = 4; for
        // i = 8 the width is 3 and the value 9 & 7 = 1.
        a.partA.field[i] = static_cast<uint8_t>((i + 1) & ((1u << widths[i]) - 1));
        // The largest value of the width, one less for odd i, so part C differs from part A. For i
        // = 3 that is 15 - 1 = 14, for i = 1 it is 1 - 1 = 0.
        a.partC.field[i] = static_cast<uint8_t>(((1u << widths[i]) - 1) - (i & 1));
    }
    // The two halves of each byte differ, so swapped nibbles cannot pass: 0x21 would come back as
    // 0x12.
    const uint8_t b[4] = {0x21, 0x43, 0x65, 0x87}, d[4] = {0xF0, 0x0F, 0xA5, 0x5A};
    std::memcpy(a.partB, b, 4);
    std::memcpy(a.partD, d, 4);
    a.partE = 0xDEADBEEF;
    ASSERT_EQ(avi_sdk_SetSubEntryTableAInfo(&owner_, sub_, &a), 0u);
    ASSERT_EQ(avi_sdk_GetSubEntryTableAInfo(&owner_, sub_, &exists, &attr), 0u);
    EXPECT_EQ(exists, 1u);
    EXPECT_EQ(attr.absentMask, a.absentMask);
    EXPECT_EQ(attr.timeStamp, a.timeStamp);
    EXPECT_EQ(std::memcmp(attr.partA.field, a.partA.field, 14), 0);
    EXPECT_EQ(std::memcmp(attr.partC.field, a.partC.field, 14), 0);
    EXPECT_EQ(std::memcmp(attr.partB, b, 4), 0);
    EXPECT_EQ(std::memcmp(attr.partD, d, 4), 0);
    EXPECT_EQ(attr.partE, a.partE);

    // Table B: version, owner value, value and the base time's five bytes.
    const uint8_t base[5] = {0x05, 1, 2, 3, 4};
    ASSERT_EQ(avi_sdk_SetSubEntryTableBInfo(&owner_, sub_, 0x101, 11, 7, base), 0u);
    ASSERT_EQ(avi_sdk_GetSubEntryTableBInfo(&owner_, sub_, &exists, &times), 0u);
    EXPECT_EQ(exists, 1u);
    EXPECT_EQ(times.ownerValue, 11u);
    EXPECT_EQ(times.value, 7u);
    EXPECT_EQ(std::memcmp(times.baseTime, base, 5), 0);
    // Writing the information record adds no elements; the count grows with the element writes
    // only.
    EXPECT_EQ(times.count, 0u);
    // All other arguments repeat the accepted call, so 0x102 in place of 0x101 is what gets
    // refused. Only a failure is required, not a particular code.
    EXPECT_NE(avi_sdk_SetSubEntryTableBInfo(&owner_, sub_, 0x102, 11, 7, base), 0u) << "no such version";

    // Table C: every field of the GPS header, the representative record's bytes included.
    avi_StoredGpsHeader g{};
    g.ownerValue = 21;
    g.value = 22;
    std::memcpy(g.stamp, base, 5);
    g.field8[6] = 3;
    g.field8[7] = 255;
    std::memcpy(g.text, "0123456789abcdef", 16);
    g.speedRef = 'N';
    g.trackRef = 'M';
    g.directionRef = 'T';
    g.value2 = 0xBEEF;
    // Byte i holds i + 1, so byte 0 holds 1 and byte 87 holds 88. Every byte is distinct and none
    // is 0, which exposes a byte that was dropped or moved.
    for (uint32_t i = 0; i < sizeof g.representative.bytes; ++i) g.representative.bytes[i] = static_cast<uint8_t>(i + 1);
    // The whole record is compared at once, so bytes that belong to no field need the value a read
    // returns for them, which is 0.
    for (uint32_t pad : {5u, 59u, 62u, 63u, 69u, 70u, 71u}) g.representative.bytes[pad] = 0;  // no field's bytes
    ASSERT_EQ(avi_sdk_SetSubEntryTableCInfo(&owner_, sub_, &g), 0u);
    ASSERT_EQ(avi_sdk_GetSubEntryTableCInfo(&owner_, sub_, &exists, &gps), 0u);
    EXPECT_EQ(exists, 1u);
    EXPECT_EQ(gps.ownerValue, 21u);
    EXPECT_EQ(gps.value, 22u);
    EXPECT_EQ(std::memcmp(gps.stamp, base, 5), 0);
    EXPECT_EQ(gps.field8[6], 3u);
    EXPECT_EQ(gps.field8[7], 255u);
    EXPECT_EQ(gps.count, 0u);
    EXPECT_EQ(std::memcmp(gps.text, g.text, 16), 0);
    EXPECT_EQ(gps.speedRef, 'N');
    EXPECT_EQ(gps.trackRef, 'M');
    EXPECT_EQ(gps.directionRef, 'T');
    EXPECT_EQ(gps.value2, 0xBEEFu);
    EXPECT_EQ(std::memcmp(gps.representative.bytes, g.representative.bytes, sizeof g.representative.bytes), 0);
    // The smallest value that needs a 17th bit; cut to 16 bits it would become 0 and look valid.
    // The other fields are those of the stored header, so reading 0xBEEF again shows that the
    // refused call stored nothing.
    g.value2 = 0x10000;
    EXPECT_EQ(avi_sdk_SetSubEntryTableCInfo(&owner_, sub_, &g), kSdkBadArgument) << "a second value past 16 bits";
    ASSERT_EQ(avi_sdk_GetSubEntryTableCInfo(&owner_, sub_, &exists, &gps), 0u);
    EXPECT_EQ(gps.value2, 0xBEEFu) << "the header as it was";

    // Table D: the version, owner value, field map, 16-bit value and 16 bytes.
    avi_StoredMarkHeaderOut m{};
    m.constant = 0x101;
    m.ownerValue = 31;
    // The record is written with a 16-byte map but read back with two flag fields: map byte 15
    // returns as flags (0x0B) and map byte 14 as flags2 (0x02).
    m.fieldMap[14] = 0x02;
    m.fieldMap[15] = 0x0B;
    m.value16 = 0x1234;
    std::memcpy(m.data, "fedcba9876543210", 16);
    ASSERT_EQ(avi_sdk_SetSubEntryTableDInfo(&owner_, sub_, &m), 0u);
    ASSERT_EQ(avi_sdk_GetSubEntryTableDInfo(&owner_, sub_, &exists, &marks), 0u);
    EXPECT_EQ(exists, 1u);
    EXPECT_EQ(marks.ownerValue, 31u);
    // This field is the number of marks: 0 after the header alone, and 2 in the marks test once
    // two marks are written.
    EXPECT_EQ(marks.value, 0u) << "no mark yet";
    EXPECT_EQ(marks.value16, 0x1234u);
    EXPECT_EQ(marks.flags, 0x0Bu);
    EXPECT_EQ(marks.flags2, 0x02u);
    EXPECT_EQ(std::memcmp(marks.data, m.data, 16), 0);
}

// A repair's registration hands the library its reference codes with the letter in the high
// byte (0x4E00 "N"); the header reads with the letters as the editor's own does.
TEST_F(AviSdkSubTables, AGpsHeaderOfARepairsRegistrationReadsWithItsLetters) {
    const uint8_t base[5] = {1, 2, 3, 4, 5}, bitmap[8] = {0, 0, 0, 0, 0, 0, 3, 0xFF};
    // Only three characters are given; the language fills the other thirteen bytes with 0.
    const uint8_t text[16] = {'G', 'P', 'S'};
    const qmf_AviExt202Record head{};
    // Each row holds three 16-bit codes and the letters they must read as. 0x4E00 has a low byte
    // of 0, so its high byte 0x4E, 'N', is taken; 0x4E01 has a low byte of 1, which wins over the
    // 'N'; 0x1200 falls back to 0x12. A plain 'K' is already the low byte.
    const struct {
        uint16_t speed, track, direction;
        char letters[3];
    } cases[] = {
        {0x4E00, 0x5400, 0x4D00, {'N', 'T', 'M'}},
        {'K', 'M', 'T', {'K', 'M', 'T'}},
        {0x4E01, 0x0054, 0x1200, {0x01, 'T', 0x12}},  // the low byte, or the high one when the low is 0
    };
    for (const auto& c : cases) {
        // The header is made by the library call itself, since the SDK wrapper's record takes each
        // letter as a single field. Every pass creates it on the same sub-entry, so the call must
        // also succeed when one is already there, and the new letters must replace the old.
        ASSERT_EQ(qmf_AviApi_CreateExtData202(index(), sub_, 5, 1, base, bitmap, text, c.speed, c.track, c.direction, 0,
                                              &head),
                  0u);
        uint32_t exists = 0;
        avi_StoredGpsHeader gps{};
        ASSERT_EQ(avi_sdk_GetSubEntryTableCInfo(&owner_, sub_, &exists, &gps), 0u);
        EXPECT_EQ(exists, 1u);
        EXPECT_EQ(gps.speedRef, c.letters[0]) << std::hex << c.speed;
        EXPECT_EQ(gps.trackRef, c.letters[1]) << std::hex << c.track;
        EXPECT_EQ(gps.directionRef, c.letters[2]) << std::hex << c.direction;
    }
}

TEST_F(AviSdkSubTables, TimeElementsGoInOverSeveralCallsAndAreReadFromOneWithinTheTable) {
    const uint8_t base[5] = {};
    ASSERT_EQ(avi_sdk_SetSubEntryTableBInfo(&owner_, sub_, 0x101, 1, 0, base), 0u);
    // Three 32-bit words for each element, so element i starts at word i * 3.
    std::vector<uint32_t> written(150 * 3);
    for (uint32_t i = 0; i < 150; ++i) timeElement(i, &written[i * 3]);
    ASSERT_EQ(avi_sdk_WriteSubEntryTableB(&owner_, sub_, 100, written.data()), 0u);
    // The offset is in words: 100 elements of 3 words have gone in, so the 101st starts at word
    // 300. The call takes no position; the elements land behind those already stored.
    ASSERT_EQ(avi_sdk_WriteSubEntryTableB(&owner_, sub_, 50, written.data() + 300), 0u) << "appended";
    avi_StoredTimeHeader header{};
    uint32_t exists = 0;
    ASSERT_EQ(avi_sdk_GetSubEntryTableBInfo(&owner_, sub_, &exists, &header), 0u);
    EXPECT_EQ(header.count, 150u);
    // Filled with ones, so that elements the read left out would differ from the written ones.
    std::vector<uint32_t> read(150 * 3, 0xFFFFFFFF);
    ASSERT_EQ(avi_sdk_ReadSubEntryTableB(&owner_, sub_, 1, 150, read.data()), 0u);
    EXPECT_EQ(read, written);
    uint32_t one[3] = {};
    // Numbers start at 1, so element 150 is the one built with i = 149.
    ASSERT_EQ(avi_sdk_ReadSubEntryTableB(&owner_, sub_, 150, 1, one), 0u);
    EXPECT_EQ(std::memcmp(one, &written[149 * 3], 12), 0) << "the last";
    // Start 0 is a bad argument and not a range error. With 150 elements, 150 + 2 needs a 151st.
    // 0xFFFFFFFF + 2 wraps to 1 in 32 bits, so a check on the plain sum would let it through. A
    // count of 0 succeeds even at 151. The buffer has room for one element only, so the rows
    // asking for two depend on being refused.
    struct Row {
        uint32_t start, count, answer;
    } rows[] = {{0, 1, kSdkBadArgument}, {150, 2, kSdkRange}, {151, 1, kSdkRange}, {0xFFFFFFFF, 2, kSdkRange},
                {151, 0, 0}};
    for (const Row& row : rows)
        EXPECT_EQ(avi_sdk_ReadSubEntryTableB(&owner_, sub_, row.start, row.count, one), row.answer) << row.start;
    EXPECT_EQ(avi_sdk_WriteSubEntryTableB(&owner_, sub_, 1, nullptr), kSdkBadArgument);

    // A header written again starts an empty table.
    ASSERT_EQ(avi_sdk_SetSubEntryTableBInfo(&owner_, sub_, 0x101, 2, 0, base), 0u);
    // The count drops from 150 to 0 and element 1 is out of range again, so changing a header
    // field through this call means writing all the elements anew.
    ASSERT_EQ(avi_sdk_GetSubEntryTableBInfo(&owner_, sub_, &exists, &header), 0u);
    EXPECT_EQ(header.ownerValue, 2u);
    EXPECT_EQ(header.count, 0u);
    EXPECT_EQ(avi_sdk_ReadSubEntryTableB(&owner_, sub_, 1, 1, one), kSdkRange);
}

TEST_F(AviSdkSubTables, GpsRecordsAndTheRepresentativeRecordKeepEveryField) {
    avi_StoredGpsHeader g{};
    g.field8[6] = 3;
    g.field8[7] = 255;
    g.speedRef = 'K';
    ASSERT_EQ(avi_sdk_SetSubEntryTableCInfo(&owner_, sub_, &g), 0u);
    std::vector<avi_GpsRecord> records(70);
    for (uint32_t n = 0; n < records.size(); ++n) {
        uint8_t* b = records[n].bytes;
        // The first byte is n * 7 modulo 256. As 7 is odd, it does not repeat among the 70
        // records, so a record read from the wrong place cannot match; record 69 starts with 483 -
        // 256 = 227.
        for (uint32_t i = 0; i < sizeof records[n].bytes; ++i) b[i] = static_cast<uint8_t>(n * 7 + i);
        for (uint32_t pad : {5u, 59u, 62u, 63u, 69u, 70u, 71u}) b[pad] = 0;
    }
    // The count is in records although the data pointer is to 32-bit words.
    ASSERT_EQ(avi_sdk_WriteSubEntryTableC(&owner_, sub_, 70, reinterpret_cast<const uint32_t*>(records.data())), 0u);
    std::vector<avi_GpsRecord> read(3);
    // Records 64 to 66 counted from 1 are records[63] to records[65] of the vector.
    ASSERT_EQ(avi_sdk_ReadSubEntryTableC(&owner_, sub_, 64, 3, reinterpret_cast<uint32_t*>(read.data())), 0u);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(std::memcmp(read[i].bytes, records[63 + i].bytes, 88), 0) << i;
    EXPECT_EQ(avi_sdk_ReadSubEntryTableC(&owner_, sub_, 70, 2, reinterpret_cast<uint32_t*>(read.data())), kSdkRange);

    // The representative record replaced, the header's other fields and the records kept.
    ASSERT_EQ(avi_sdk_AppendSubEntryTableC(&owner_, sub_, reinterpret_cast<const uint32_t*>(records[5].bytes)), 0u);
    avi_StoredGpsHeader back{};
    uint32_t exists = 0;
    ASSERT_EQ(avi_sdk_GetSubEntryTableCInfo(&owner_, sub_, &exists, &back), 0u);
    EXPECT_EQ(std::memcmp(back.representative.bytes, records[5].bytes, 88), 0);
    EXPECT_EQ(back.speedRef, 'K');
    EXPECT_EQ(back.count, 70u);
}

TEST_F(AviSdkSubTables, MarksKeepTheFieldsTheirMapNames) {
    // The flags are the two map bytes, the booleans say which parts of a mark must survive. Flags
    // 0x01 alone keeps the time in bytes 0 to 4. 0x08 together with 0x02 in flags2 keeps the
    // 32-bit value at 16 and the byte at 45. The values in bytes 6 to 13 are kept only in the row
    // that also has 0x02 in flags.
    struct Row {
        uint8_t flags, flags2;
        bool time, values, value32, value8;
    } rows[] = {{0x0B, 0x02, true, true, true, true}, {0x01, 0x00, true, false, false, false},
                {0x08, 0x02, false, false, true, true}};
    // The bytes compared are all non-zero (0x10 to 0x14, 0x26 to 0x2D, the 32-bit value and 0x55),
    // so a field that is read as 0 can never be taken for one that was kept.
    uint8_t mark[48] = {};
    for (uint32_t i = 0; i < 5; ++i) mark[i] = static_cast<uint8_t>(0x10 + i);
    for (uint32_t i = 6; i < 14; ++i) mark[i] = static_cast<uint8_t>(0x20 + i);
    const uint32_t value32 = 0xA1B2C3D4;
    std::memcpy(mark + 16, &value32, 4);
    mark[45] = 0x55;
    for (const Row& row : rows) {
        avi_StoredMarkHeaderOut m{};
        m.constant = 0x101;
        m.fieldMap[14] = row.flags2;
        m.fieldMap[15] = row.flags;
        // Writing the header empties the table, so each pass starts with no marks and counts 2
        // afterwards, not 4 or 6.
        ASSERT_EQ(avi_sdk_SetSubEntryTableDInfo(&owner_, sub_, &m), 0u);
        uint32_t words[2 * 12];
        std::memcpy(words, mark, 48);
        // The second mark equals the first, so reading mark 2 below can be compared with the same
        // 48 bytes.
        std::memcpy(words + 12, mark, 48);
        ASSERT_EQ(avi_sdk_WriteSubEntryTableD(&owner_, sub_, 2, words), 0u);
        avi_StoredMarkHeader header{};
        uint32_t exists = 0;
        ASSERT_EQ(avi_sdk_GetSubEntryTableDInfo(&owner_, sub_, &exists, &header), 0u);
        EXPECT_EQ(header.value, 2u) << "the marks kept";
        uint8_t read[48];
        // 0xEE is neither the written data nor 0, which tells a byte the read skipped from one it
        // set to 0.
        std::memset(read, 0xEE, sizeof read);
        ASSERT_EQ(avi_sdk_ReadSubEntryTableD(&owner_, sub_, 2, 1, reinterpret_cast<uint32_t*>(read)), 0u);
        const int f = row.flags;
        // Compares the match itself with the row's flag, so a field must survive when it is named
        // and must not when it is not.
        EXPECT_EQ(std::memcmp(read, mark, 5) == 0, row.time) << f;
        EXPECT_EQ(std::memcmp(read + 6, mark + 6, 8) == 0, row.values) << f;
        EXPECT_EQ(std::memcmp(read + 16, mark + 16, 4) == 0, row.value32) << f;
        EXPECT_EQ(read[45] == 0x55, row.value8) << f;
        if (!row.time) { EXPECT_EQ(read[0], 0u) << "absent: read as 0"; }
        EXPECT_EQ(avi_sdk_ReadSubEntryTableD(&owner_, sub_, 3, 1, reinterpret_cast<uint32_t*>(read)), kSdkRange);
    }
}

TEST_F(AviSdkSubTables, AContentIsNoSubEntryAndAnOwnerWithoutEngineHasNoIndex) {
    uint8_t record[256];
    std::memset(record, 0x77, sizeof record);
    uint8_t untouched[256];
    std::memcpy(untouched, record, sizeof record);
    uint32_t words[24] = {};
    const uint8_t base[5] = {};
    // The content's id is passed in both rounds. With a null owner the answer is 0x8004 and not
    // the entry-kind code, so the missing engine takes precedence over the wrong kind of entry.
    for (CS_AviAcsr* owner : {&owner_, static_cast<CS_AviAcsr*>(nullptr)}) {
        const uint32_t refusal = owner == nullptr ? kSdkNoEngine : kSdkEntryKind;
        const qmf_AviEntryId entry = content_;
        uint32_t exists = 9;
        // A refused read still stores 0 in exists, which is reset to 9 before each call to prove
        // it, but leaves the caller's record alone.
        EXPECT_EQ(avi_sdk_GetSubEntryTableAInfo(owner, entry, &exists, record), refusal);
        EXPECT_EQ(exists, 0u);
        exists = 9;
        EXPECT_EQ(avi_sdk_GetSubEntryTableBInfo(owner, entry, &exists, record), refusal);
        EXPECT_EQ(exists, 0u);
        exists = 9;
        EXPECT_EQ(avi_sdk_GetSubEntryTableCInfo(owner, entry, &exists, record), refusal);
        EXPECT_EQ(exists, 0u);
        exists = 9;
        EXPECT_EQ(avi_sdk_GetSubEntryTableDInfo(owner, entry, &exists, record), refusal);
        EXPECT_EQ(exists, 0u);
        EXPECT_EQ(std::memcmp(record, untouched, sizeof record), 0);
        EXPECT_EQ(avi_sdk_SetSubEntryTableBInfo(owner, entry, 0x101, 0, 0, base), refusal);
        EXPECT_EQ(avi_sdk_WriteSubEntryTableD(owner, entry, 1, words), refusal);
        EXPECT_EQ(avi_sdk_ReadSubEntryTableC(owner, entry, 1, 1, words), refusal);
    }
    // A table a sub-entry lacks: no element to read, and none to append.
    EXPECT_EQ(avi_sdk_ReadSubEntryTableB(&owner_, sub_, 1, 1, words), kSdkRange);
    EXPECT_NE(avi_sdk_WriteSubEntryTableB(&owner_, sub_, 1, words), 0u);
    EXPECT_NE(avi_sdk_WriteSubEntryTableD(&owner_, sub_, 1, words), 0u);
    EXPECT_NE(avi_sdk_AppendSubEntryTableC(&owner_, sub_, words), 0u);
}

}  // namespace sub_tables_test
