// Packed fields of the extension blocks, and blocks 205h, 204h, 203h, 202h and 201h of an
// extension entry through the index object: layouts, ids and counts, range and version
// refusals, and damaged blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "avindex/lib/tests/avi_test_files.h"

namespace ext_blocks_test {

// ---- packed fields ------------------------------------------------------------------------

TEST(AviPackedFields, BitmapsGiveOffsetsOfThePresentFields) {
    // The bitmap is read from its end: byte 15 holds fields 0 to 7 with bit 0 as field 0, and byte
    // 14 holds fields 8 to 15. So 0x05 in the last byte means fields 0 and 2.
    uint8_t table[16] = {};
    table[15] = 0x05;  // fields 0 and 2
    uint16_t offsets[kQmfAviMapFields];
    // The filler is neither a plausible offset nor the 0xFFFF mark of an absent field, so the
    // checks below can tell an entry that was written from one that was skipped.
    std::fill(std::begin(offsets), std::end(offsets), 0x1234);
    uint32_t done = 9;
    uint16_t total = 0;
    // The second argument is the last field to visit, counted inclusively: 3 fills entries 0 to 3
    // and leaves entry 4 at 0x1234. Field 0 takes 5 bytes and field 2 takes 2, so field 2 starts
    // at 5 and the total is 7. An absent field gets 0xFFFF and adds nothing to the running offset.
    ASSERT_EQ(qmf_AviTableMapToOffsets(table, 3, &done, &total, offsets), 0u);
    EXPECT_EQ(done, 1u);
    EXPECT_EQ(total, 7u);
    EXPECT_EQ(std::vector<uint16_t>(offsets, offsets + 5), (std::vector<uint16_t>{0, 0xFFFF, 5, 0xFFFF, 0x1234}));

    // Fields 0 and 2 are still set in byte 15, so field 8 follows their 7 bytes. It is 3 bytes
    // long, which puts field 9 at 10, and that field's single byte brings the total to 11.
    table[14] = 0x03;  // fields 8 and 9
    ASSERT_EQ(qmf_AviTableMapToOffsets(table, 9, &done, &total, offsets), 0u);
    EXPECT_EQ(offsets[8], 7u);
    EXPECT_EQ(offsets[9], 10u);
    EXPECT_EQ(total, 11u);
    // Field 10 lies past the last one the size table covers. The call still returns 0, so a caller
    // has to look at done to learn that no offsets were produced; the planted 0x4242 shows the
    // array was left alone.
    offsets[0] = 0x4242;
    ASSERT_EQ(qmf_AviTableMapToOffsets(table, 10, &done, &total, offsets), 0u);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(offsets[0], 0x4242u);  // untouched

    // The record bitmap is 8 bytes and also runs backwards, with fields 0 to 7 in byte 7 and
    // fields 8 and 9 in byte 6. At this point byte 6 is 0x02, so field 8 is still absent and field
    // 9 directly follows the 66 bytes of fields 0 to 7.
    uint8_t record[8] = {0, 0, 0, 0, 0, 0, 0x02, 0xFF};  // all ten fields
    ASSERT_EQ(qmf_AviRecordMapToOffsets(record, 9, &done, &total, offsets), 0u);
    EXPECT_EQ(offsets[8], 0xFFFFu);  // bit 1 of byte 6 is field 9, bit 0 field 8
    EXPECT_EQ(offsets[9], 66u);
    EXPECT_EQ(total, 70u);
    // Setting bit 0 adds field 8, whose 4 bytes push field 9 from 66 to 70 and the total from 70
    // to 74.
    record[6] = 0x03;
    ASSERT_EQ(qmf_AviRecordMapToOffsets(record, 9, &done, &total, offsets), 0u);
    EXPECT_EQ(offsets[9], 70u);
    EXPECT_EQ(total, 74u);  // 7 + 74 = the largest record, 81 bytes
}

// Checks that packing masks each field to its own width, so an oversized value can't spill into
// its neighbour, and that unpacking followed by packing gives the same word back.
TEST(AviPackedFields, FlagWordsAndDigitWordsPackAndUnpack) {
    qmf_AviFlagFields f{};
    uint32_t word = 0;
    // The value 2 has its low bit clear, so the one-bit f0 packs as 0. The value 0x1F loses its
    // fifth bit and leaves 15 in f3, which sits in bits 24 to 27 and gives 0x0F000000.
    f.f0 = 2;
    f.f3 = 0x1F;
    qmf_AviPackFlagFields(&f, &word);
    EXPECT_EQ(word, 0x0F000000u);  // a one-bit field packs only 1; F3 keeps its four bits
    // These are the largest values of the fourteen fields, with widths 1, 1, 2, 4, 1, 3, 4, 1, 3,
    // 4, 1, 1, 2 and 4. They add up to 32 bits, so the packed word has no gaps and comes out as
    // all ones.
    f = qmf_AviFlagFields{1, 1, 3, 15, 1, 7, 15, 1, 7, 15, 1, 1, 3, 15};
    qmf_AviPackFlagFields(&f, &word);
    EXPECT_EQ(word, 0xFFFFFFFFu);
    qmf_AviFlagFields back{};
    // The top byte 0x92 is 1001 0010 in binary: f0 is 1, f1 is 0, f2 is 01 and f3 is 0010. The
    // last field, f13, is the lowest nibble, 0xD.
    qmf_AviUnpackFlagFields(0x9234ABCDu, &back);
    qmf_AviPackFlagFields(&back, &word);
    EXPECT_EQ(word, 0x9234ABCDu);
    EXPECT_EQ(back.f0, 1u);
    EXPECT_EQ(back.f1, 0u);
    EXPECT_EQ(back.f2, 1u);
    EXPECT_EQ(back.f3, 2u);
    EXPECT_EQ(back.f13, 0xDu);

    uint8_t digits[8];
    // The word is split into eight nibbles, the highest first, one to a byte. Joining reverses
    // this and masks each byte, so 0xF1 counts as 1 and can't disturb other digits.
    qmf_AviSplitDigits(0x12345678u, digits);
    EXPECT_EQ(std::vector<uint8_t>(digits, digits + 8), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    uint32_t value = 0;
    qmf_AviJoinDigits(digits, &value);
    EXPECT_EQ(value, 0x12345678u);
    digits[0] = 0xF1;  // only the low nibble counts
    qmf_AviJoinDigits(digits, &value);
    EXPECT_EQ(value, 0x12345678u);
}

// Pins the byte positions of the 59-byte segment entry header and of a 202h record. Stored blocks
// depend on these positions, so a change here means that data already written is read differently.
TEST(AviPackedFields, SegmentHeadersAndRecords202AreLaidOutBigEndian) {
    qmf_AviSegmentEntry e{7, 0, 1, 3, {1, 2}, {3, 4}, 5, 6, {7, 8}, 9, {10, 11}};
    uint8_t h[kQmfAviSegmentEntryHeaderSize];
    // The background value shows which bytes the formatter leaves alone. The entry's total length
    // at the front covers its records as well, so the header formatter can't know it and the
    // caller has to fill it in.
    std::memset(h, 0xEE, sizeof h);
    qmf_AviFormatSegmentEntryHeader(&e, h);
    EXPECT_EQ(h[0], 0xEE);  // the length is the caller's
    EXPECT_EQ(h[7], 7);
    EXPECT_EQ(h[9], 1);  // disabled, second flag set
    // This is the length of the header alone, which stays 59 whatever the number of records. The
    // count follows it in bytes 14 to 17, and byte 58 ends the header.
    EXPECT_EQ(h[13], 59);
    EXPECT_EQ(h[17], 3);
    EXPECT_EQ(h[34], 5);
    EXPECT_EQ(h[38], 6);
    EXPECT_EQ(h[58], 11);

    // Bit 0 and bit 6 of the last byte are fields 0 and 6, and bit 1 of the byte before is field
    // 9. Their sizes are 14, 5 and 4, so the optional part is 23 bytes and the whole record 30.
    uint8_t bitmap[8] = {0, 0, 0, 0, 0, 0, 0x02, 0x41};  // fields 0, 6, 9
    uint16_t offsets[kQmfAviMapFields];
    uint32_t done = 0;
    uint16_t total = 0;
    qmf_AviRecordMapToOffsets(bitmap, 9, &done, &total, offsets);
    ASSERT_EQ(total, 14u + 5 + 4);
    // Two fields, s0 with 5 bytes and s1 with 2, stand in front of each record whatever the bitmap
    // says. Offsets from the map count from behind these 7 bytes, so field 0 begins at byte 7 of
    // the image.
    qmf_AviExt202Record r{};
    std::memcpy(r.s0, "ABCDE", 5);
    r.s1 = 0x0102;
    r.k0Value = 0x0A0B;
    std::memcpy(r.k0Bytes, "0123456789ab", 12);
    r.k6Byte = 0x66;
    r.k6Value = 0x11223344;
    r.k9 = 0x99AABBCC;
    r.k5 = 55;  // absent: not written, reads back 0
    uint8_t image[kQmfAviExt202MaxRecord] = {};
    qmf_AviFormatRecord202(offsets, kQmfAviRecordMapSizes, &r, image);
    const uint8_t want[] = {'A', 'B', 'C', 'D', 'E', 1, 2, 0x0A, 0x0B, '0', '1', '2', '3', '4', '5', '6', '7',
                            '8', '9', 'a', 'b', 0x66, 0x11, 0x22, 0x33, 0x44, 0x99, 0xAA, 0xBB, 0xCC};
    EXPECT_EQ(std::memcmp(image, want, sizeof want), 0);
    qmf_AviExt202Record back{};
    qmf_AviParseRecord202(offsets, kQmfAviRecordMapSizes, image, &back);
    // The field absent from the bitmap was skipped when formatting, so its 55 is lost. Clearing it
    // in the source gives the value the parser is expected to return before the two structures are
    // compared whole.
    r.k5 = 0;
    EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
}

// Reads a big-endian 32-bit value. The leading bytes are widened to unsigned before the shift,
// because a byte of 0x80 or more shifted by 24 as a plain int would reach the sign bit.
uint32_t avi_u32(const uint8_t* b) { return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]; }

// ---- blocks through the index object ------------------------------------------------------

class AviExtBlocks : public AviHeapCase {
protected:
    // Builds the state the block tests start from: a new file, an index object over it, and two
    // entries below entry 1. The order matters, since the database core can be fetched only after
    // the property file was created, and the entries are made through that core.
    void SetUp() override {
        AviHeapCase::SetUp();
        file_ = open_new("prop");
        ASSERT_EQ(qmf_AviApi_NewAVIndex(&index_), 0u);
        // The 8192 comes back as the capacity in the header words that the reopen test reads at
        // its end.
        const qmf_AviCreateParams params{8192, 2, 266, 1, 1000, 1000, 0};
        ASSERT_EQ(qmf_AviApi_CreatePropFile(index_, file_, reinterpret_cast<const uint8_t*>("AVIN0001.INP"), &params,
                                            5, 512, 64, &section_, &area_, 1, 0),
                  0u);
        ASSERT_EQ(qmf_AviApi_GetDatabaseCore(index_, &db_), 0u);
        ASSERT_EQ(qmf_AviDb_CreateEntry(db_, 1, kQmfAviExtensionEntryKind, 1, &ext_), 0u);
        // An entry of another kind, used to show that block calls refuse entries that are not
        // extension entries.
        ASSERT_EQ(qmf_AviDb_CreateEntry(db_, 1, 0x02, 1, &folder_), 0u);
    }
    // The index goes before the base class cleans up, because it works on a file the base class
    // opened. The null check covers a set-up that failed early and the reopen test, which clears
    // the pointer between deleting one index and making the next.
    void TearDown() override {
        if (index_ != nullptr) qmf_AviApi_DeleteAVIndex(index_);
        AviHeapCase::TearDown();
    }
    // The block's raw bytes, as the extension data layer keeps them.
    std::vector<uint8_t> raw(const qmf_AviExtKey& key, bool shortForm = false) {
        // The length starts at 0, so a block that isn't there yields an empty vector instead of an
        // error. Tests use that to show in which of the two forms a block is kept.
        uint32_t found = 0, length = 0, flag = 0;
        if (shortForm) qmf_AviPeda_ShortExtDataExists(db_, ext_, &key, &found, &length, &flag);
        else qmf_AviPeda_ExtDataExists(db_, ext_, &key, &found, &length, &flag);
        std::vector<uint8_t> b(length);
        if (length != 0) {
            // EXPECT is needed here because ASSERT returns without a value, which doesn't compile
            // in a function that returns a vector.
            if (shortForm) EXPECT_EQ(qmf_AviPeda_ReadShortExtData(db_, ext_, &key, 0, length, b.data()), 0u);
            else EXPECT_EQ(qmf_AviPeda_ReadExtData(db_, ext_, &key, 0, length, b.data()), 0u);
        }
        return b;
    }
    // Overwrites two bytes of a stored block in big-endian order, going below the block calls so
    // that none of their checks apply. For a 4-byte field, pass the field's offset plus 2 to
    // change its low half. A failed ASSERT leaves only this helper, and the calling test carries
    // on.
    void poke16(const qmf_AviExtKey& key, uint32_t at, uint16_t v, bool shortForm = false) {
        uint8_t b[2] = {uint8_t(v >> 8), uint8_t(v)};
        if (shortForm) ASSERT_EQ(qmf_AviPeda_WriteShortExtData(db_, ext_, &key, at, 2, b), 0u);
        else ASSERT_EQ(qmf_AviPeda_WriteExtData(db_, ext_, &key, at, 2, b), 0u);
    }

    // The two configurations are members because the reopen test has to pass the same ones when it
    // reads the file back.
    const qmf_AviSectionConfig section_{16384, 8};
    const qmf_AviAreaConfig area_{64 * 1024, 4, 16};
    // The first two values of a key are the owner and the type, as the listing calls report them.
    // Block 201h differs from the others in having type 0, and it must be read through the short
    // form.
    const qmf_AviExtKey k205_{0x205, 0x55C4, 0, 0}, k203_{0x203, 0x55C4, 0, 0}, k202_{0x202, 0x55C4, 0, 0},
        k201_{0x201, 0, 0, 0};
    const uint8_t g_[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    qmf_AviFile* file_ = nullptr;
    qmf_AviIndex* index_ = nullptr;
    qmf_AviDb* db_ = nullptr;
    qmf_AviEntryId ext_ = 0, folder_ = 0;
};

// Follows one 205h block from absent to deleted. An absent block is no error for the header
// getter, which reports found as 0, whereas the setter and the mark table query refuse it and the
// mark list gives a range error.
TEST_F(AviExtBlocks, Block205KeepsItsHeaderSectionsAndMarkTable) {
    // Starting at 9, a value the call would not produce, proves that found is written even when
    // there is no block.
    uint32_t found = 9;
    qmf_AviExt205Header h{};
    ASSERT_EQ(qmf_AviApi_GetExtData205Header(index_, ext_, &found, &h), 0u);
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(qmf_AviApi_SetExtData205Value(index_, ext_, 1), QMF_AVI_ERR_NOT_USABLE);
    qmf_AviMarkTableInfo info{};
    EXPECT_EQ(qmf_AviApi_GetMarkTableInfo(index_, ext_, &found, &info), QMF_AVI_ERR_NOT_USABLE);
    qmf_AviMark marks[5] = {};
    EXPECT_EQ(qmf_AviApi_GetMarkList(index_, ext_, 0, 1, marks), QMF_AVI_ERR_RANGE);

    // Only the low four bits of the section flags are kept, so 0xF5 is stored as 5. Bit 0 asks for
    // section 1 and bit 2 for the mark table, which is section 3; sections not asked for take no
    // space.
    ASSERT_EQ(qmf_AviApi_CreateExtData205(index_, ext_, 0xA1, 0xB2, 0xF5, 0xC3, 0xD4, 0xE5, 0xF6, g_), 0u);
    ASSERT_EQ(qmf_AviApi_GetExtData205Header(index_, ext_, &found, &h), 0u);
    ASSERT_EQ(found, 1u);
    EXPECT_EQ(h.headerLength, 42u);
    EXPECT_EQ(h.version, 0x0100u);
    EXPECT_EQ(h.stamp, 0xA1u);
    EXPECT_EQ(h.valueB, 0xB2u);
    EXPECT_EQ(h.sectionFlags, 0x5u);  // sections 1 and 3
    EXPECT_EQ(h.valueC, 0xC3u);
    EXPECT_EQ(h.valueF, 0xF6u);
    EXPECT_EQ(std::memcmp(h.valueG, g_, 16), 0);
    // The sections follow the 42-byte header without gaps: section 1 takes 34 bytes, and an empty
    // mark table takes 14. The mark table therefore starts at 42 + 34 = 76.
    EXPECT_EQ(raw(k205_).size(), 42u + 34 + 14);

    ASSERT_EQ(qmf_AviApi_GetMarkTableInfo(index_, ext_, &found, &info), 0u);
    ASSERT_EQ(found, 1u);
    EXPECT_EQ(info.sectionOffset, 76u);
    EXPECT_EQ(info.sectionLength, 14u);
    EXPECT_EQ(info.markCount, 0u);
    EXPECT_EQ(info.nextMarkId, 1u);

    qmf_AviExt205Section1Info s1{};
    ASSERT_EQ(qmf_AviApi_GetExtData205Section1(index_, ext_, &found, &s1), 0u);
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(s1.length, 34u);
    EXPECT_EQ(s1.offset, 42u);
    const qmf_AviExt205Section1 fields{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ASSERT_EQ(qmf_AviApi_SetExtData205Section1(index_, ext_, &fields), 0u);
    ASSERT_EQ(qmf_AviApi_GetExtData205Section1(index_, ext_, &found, &s1), 0u);
    EXPECT_EQ(s1.fields.a, 1u);
    EXPECT_EQ(s1.fields.e, 5u);
    EXPECT_EQ(s1.fields.j, 10u);
    ASSERT_EQ(qmf_AviApi_SetExtData205Value(index_, ext_, 0x77), 0u);
    ASSERT_EQ(qmf_AviApi_GetExtData205Header(index_, ext_, &found, &h), 0u);
    EXPECT_EQ(h.stamp, 0x77u);

    // Marks: ids from the table, the data by type, unknown types back as type 0.
    marks[0] = qmf_AviMark{0, 1, 1, {0xDE, 0xAD, 0xBE, 0xEF}};
    // This type carries 8 bytes of data, a 32-bit number followed by 4 single bytes. The number is
    // copied in with memcpy, so the caller's buffer holds it in the machine's own byte order, and
    // it has to come back the same way.
    marks[1] = qmf_AviMark{0, 5, 0x30000001, {}};
    const uint32_t v = 0x01020304;
    std::memcpy(marks[1].data, &v, 4);
    marks[1].data[4] = 0x55;
    std::memcpy(marks[1].data + 5, "xyz", 3);
    // Type 77 is not a known one, so its three data bytes are not stored and the mark takes up
    // only its 17-byte head.
    marks[2] = qmf_AviMark{0, 0, 77, {9, 9, 9}};
    uint32_t ids[5] = {};
    ASSERT_EQ(qmf_AviApi_AppendMarkList(index_, ext_, 3, marks, ids), 0u);
    EXPECT_EQ(std::vector<uint32_t>(ids, ids + 3), (std::vector<uint32_t>{1, 2, 3}));
    ASSERT_EQ(qmf_AviApi_GetMarkTableInfo(index_, ext_, &found, &info), 0u);
    EXPECT_EQ(info.markCount, 3u);
    EXPECT_EQ(info.nextMarkId, 4u);
    // A mark is a 17-byte head plus the data its type calls for: 4 bytes for type 1, 8 for
    // 0x30000001 and none for type 77. That gives 21, 25 and 17 bytes behind the table's 14-byte
    // header.
    EXPECT_EQ(info.sectionLength, 14u + 21 + 25 + 17);
    // Numbering goes on from the stored next id, which was 4 after the first three marks. The
    // block now holds five marks.
    ASSERT_EQ(qmf_AviApi_AppendMarkList(index_, ext_, 2, marks, ids), 0u);
    EXPECT_EQ(std::vector<uint32_t>(ids, ids + 2), (std::vector<uint32_t>{4, 5}));

    qmf_AviMark back[3] = {};
    ASSERT_EQ(qmf_AviApi_GetMarkList(index_, ext_, 0, 3, back), 0u);
    EXPECT_EQ(back[0].id, 1u);
    EXPECT_EQ(back[0].type, 1u);
    EXPECT_EQ(std::memcmp(back[0].data, marks[0].data, 4), 0);
    EXPECT_EQ(back[1].enabled, 1u);  // 5 is stored as 1
    EXPECT_EQ(back[1].type, 0x30000001u);
    EXPECT_EQ(std::memcmp(back[1].data, marks[1].data, 8), 0);
    EXPECT_EQ(back[2].type, 0u);
    EXPECT_EQ(back[2].enabled, 0u);
    // Marks are addressed by position from 0, not by id, so position 4 is the mark with id 5. With
    // five marks, asking for two from position 4 or for one from position 5 is a range error; the
    // list is not cut short.
    ASSERT_EQ(qmf_AviApi_GetMarkList(index_, ext_, 4, 1, back), 0u);
    EXPECT_EQ(back[0].id, 5u);
    EXPECT_EQ(qmf_AviApi_GetMarkList(index_, ext_, 4, 2, back), QMF_AVI_ERR_RANGE);
    EXPECT_EQ(qmf_AviApi_GetMarkList(index_, ext_, 5, 1, back), QMF_AVI_ERR_RANGE);

    // Another version refuses the writers; a cut block is damage.
    poke16(k205_, 2, 0x0101);
    EXPECT_EQ(qmf_AviApi_SetExtData205Section1(index_, ext_, &fields), QMF_AVI_ERR_NOT_USABLE);
    EXPECT_EQ(qmf_AviApi_AppendMarkList(index_, ext_, 1, marks, ids), QMF_AVI_ERR_NOT_USABLE);
    ASSERT_EQ(qmf_AviPeda_SetExtData(db_, ext_, &k205_, 41, g_), 0u);
    EXPECT_EQ(qmf_AviApi_GetExtData205Header(index_, ext_, &found, &h), QMF_AVI_ERR_MISSING);
    // The second call finds nothing to delete and still succeeds, so callers need not check first
    // whether the block exists.
    ASSERT_EQ(qmf_AviApi_DeleteExtData205(index_, ext_), 0u);
    ASSERT_EQ(qmf_AviApi_DeleteExtData205(index_, ext_), 0u);
    ASSERT_EQ(qmf_AviApi_GetExtData205Header(index_, ext_, &found, &h), 0u);
    EXPECT_EQ(found, 0u);
}

// Marks vary in length, so reaching one means stepping over the lengths of those before it. The
// test spoils the first length and then the count, and expects the walk to stop with an error at
// the stored bounds.
TEST_F(AviExtBlocks, AMarkTableWithDamagedRecordsIsRefusedWithoutReadingOutside) {
    ASSERT_EQ(qmf_AviApi_CreateExtData205(index_, ext_, 0, 0, 0x4, 0, 0, 0, 0, g_), 0u);
    qmf_AviMark m[2] = {qmf_AviMark{0, 1, 1, {}}, qmf_AviMark{0, 1, 1, {}}};
    uint32_t ids[2];
    ASSERT_EQ(qmf_AviApi_AppendMarkList(index_, ext_, 2, m, ids), 0u);
    // Only the mark table was asked for, so it starts right behind the 42-byte header, and the
    // first mark follows its 14 bytes at 56. A mark's 4-byte length comes first, which puts the
    // low half at plus 2.
    const uint32_t firstMark = 42 + 14;
    qmf_AviMark back[2];
    // A length of 0 would keep the walk on the spot, 16 is one less than a mark's 17-byte head,
    // and 0xFFFF points far beyond the block. Mark 1 is within the stored count of 2, so the
    // refusal comes from the walk and not from the range check.
    for (uint16_t length : {0, 16, 0xFFFF}) {
        poke16(k205_, firstMark + 2, length);
        EXPECT_EQ(qmf_AviApi_GetMarkList(index_, ext_, 1, 1, back), QMF_AVI_ERR_MISSING) << length;
    }
    // The proper length of a type 1 mark, 17 + 4, is put back first so that the next failures can
    // come only from the count.
    poke16(k205_, firstMark + 2, 21);
    poke16(k205_, 42 + 8, 9);  // a count beyond the records
    EXPECT_EQ(qmf_AviApi_GetMarkList(index_, ext_, 0, 9, nullptr), QMF_AVI_ERR_BAD_ARGUMENT);
    // Nine elements, because the damaged count lets a request for nine marks pass the range check
    // while the table holds just two.
    qmf_AviMark many[9];
    EXPECT_EQ(qmf_AviApi_GetMarkList(index_, ext_, 0, 9, many), QMF_AVI_ERR_MISSING);
}

// Checks that the flag words and digit words of block 204h are packed on the way in and unpacked
// on the way out, in a block of fixed size.
TEST_F(AviExtBlocks, Block204PacksItsFlagAndDigitWords) {
    qmf_AviFlagFields x{1, 0, 2, 9, 1, 5, 3, 0, 7, 1, 1, 0, 3, 4}, z{};
    // The second digit array mixes 15 and 0, the two ends of a nibble, so a digit running into its
    // neighbour would show.
    const uint8_t y[8] = {1, 2, 3, 4, 5, 6, 7, 8}, w[8] = {15, 0, 15, 0, 1, 1, 1, 1};
    ASSERT_EQ(qmf_AviApi_CreateExtData204(index_, ext_, 0x11, 0x22, &x, y, &z, w, 0x33), 0u);
    uint32_t found = 0;
    qmf_AviExt204 b{};
    ASSERT_EQ(qmf_AviApi_GetExtData204(index_, ext_, &found, &b), 0u);
    ASSERT_EQ(found, 1u);
    EXPECT_EQ(b.version, 0x0100u);
    EXPECT_EQ(b.stamp, 0x11u);
    EXPECT_EQ(b.valueB, 0x22u);
    uint32_t want = 0, got = 0;
    // The flag fields are compared in packed form, which covers all fourteen in one step. The two
    // single fields checked after it make sure the values also landed under the right names.
    qmf_AviPackFlagFields(&x, &want);
    qmf_AviPackFlagFields(&b.x, &got);
    EXPECT_EQ(got, want);
    EXPECT_EQ(b.x.f3, 9u);
    EXPECT_EQ(b.x.f8, 7u);
    EXPECT_EQ(std::memcmp(b.y, y, 8), 0);
    EXPECT_EQ(std::memcmp(b.w, w, 8), 0);
    EXPECT_EQ(b.valueC, 0x33u);
    const std::vector<uint8_t> bytes = raw({0x204, 0x55C4, 0, 0});
    ASSERT_EQ(bytes.size(), 28u);
    // Eight digits fill four bytes, two in each with the first one in the high nibble, so 1 and 2
    // become 0x12 and 7 and 8 become 0x78.
    EXPECT_EQ(bytes[12], 0x12);
    EXPECT_EQ(bytes[15], 0x78);
    ASSERT_EQ(qmf_AviApi_SetExtData204Value(index_, ext_, 0x99), 0u);
    ASSERT_EQ(qmf_AviApi_GetExtData204(index_, ext_, &found, &b), 0u);
    EXPECT_EQ(b.stamp, 0x99u);
}

// Records of block 203h have a fixed 10 bytes behind a 23-byte header, so positions follow from
// the count. The test also shows that a refused call leaves the stored block as it was.
TEST_F(AviExtBlocks, Block203InsertsAppendsReadsAndDeletesRecords) {
    const uint8_t c[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(qmf_AviApi_CreateExtData203(index_, ext_, 0x0102, 0, 0, c), QMF_AVI_ERR_NOT_USABLE);
    qmf_AviExt203Record recs[3] = {{{1}, 10}, {{2}, 20}, {{3}, 30}};
    EXPECT_EQ(qmf_AviApi_AppendExtData203Records(index_, ext_, 1, recs), QMF_AVI_ERR_RANGE);  // no block
    ASSERT_EQ(qmf_AviApi_CreateExtData203(index_, ext_, 0x0101, 7, 8, c), 0u);
    // Records 20 and 30 go in first and 10 is then inserted at position 0, so the order read back
    // proves that an insert moves the existing records up.
    ASSERT_EQ(qmf_AviApi_AppendExtData203Records(index_, ext_, 2, recs + 1), 0u);  // 0x0101 appends too
    ASSERT_EQ(qmf_AviApi_InsertExtData203Records(index_, ext_, 0, 1, recs), 0u);
    EXPECT_EQ(qmf_AviApi_InsertExtData203Records(index_, ext_, 4, 1, recs), QMF_AVI_ERR_RANGE);
    uint32_t found = 0;
    qmf_AviExt203Header h{};
    ASSERT_EQ(qmf_AviApi_GetExtData203Header(index_, ext_, &found, &h), 0u);
    EXPECT_EQ(h.recordCount, 3u);
    EXPECT_EQ(h.headerLength, 23u);
    EXPECT_EQ(std::memcmp(h.valueC, c, 5), 0);
    EXPECT_EQ(raw(k203_).size(), 23u + 30);
    qmf_AviExt203Record back[5] = {};
    ASSERT_EQ(qmf_AviApi_GetExtData203Records(index_, ext_, 0, 3, back), 0u);
    EXPECT_EQ(back[0].r2, 10u);
    EXPECT_EQ(back[1].r1[0], 2u);
    EXPECT_EQ(back[2].r2, 30u);
    EXPECT_EQ(qmf_AviApi_GetExtData203Records(index_, ext_, 0, 5, back), QMF_AVI_ERR_RANGE);  // beyond the block

    ASSERT_EQ(qmf_AviApi_DeleteExtData203Records(index_, ext_, 0, 1, 0x55), 0u);
    // The whole block is kept for comparison. Two records are left, so deleting two from position
    // 1 reaches past the end, and the refusal must come before anything changes, the new stamp
    // 0x66 included.
    const std::vector<uint8_t> before = raw(k203_);
    EXPECT_EQ(qmf_AviApi_DeleteExtData203Records(index_, ext_, 1, 2, 0x66), QMF_AVI_ERR_RANGE);
    EXPECT_EQ(raw(k203_), before);
    ASSERT_EQ(qmf_AviApi_GetExtData203Header(index_, ext_, &found, &h), 0u);
    EXPECT_EQ(h.recordCount, 2u);
    EXPECT_EQ(h.stamp, 0x55u);
    ASSERT_EQ(qmf_AviApi_GetExtData203Records(index_, ext_, 0, 1, back), 0u);
    EXPECT_EQ(back[0].r2, 20u);
}

// In block 202h the bitmap decides which fields a record stores. The block also carries a head
// record inside its header, laid out by the same bitmap, so the header's length depends on it too.
TEST_F(AviExtBlocks, Block202LaysItsRecordsOutByTheBitmap) {
    const uint8_t c[5] = {}, d[16] = {};
    // The six leading 0xFF bytes name fields that don't exist. They have to be cleared when the
    // block is created, or the stored bitmap would claim fields that have no size.
    const uint8_t bitmap[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x05};  // fields 0 and 2
    qmf_AviExt202Record head{};
    head.s1 = 0x1111;
    head.k0Value = 0x2222;
    head.k1Value = 0x3333;  // absent
    std::memset(head.k2, 0x44, 12);
    ASSERT_EQ(qmf_AviApi_CreateExtData202(index_, ext_, 1, 2, c, bitmap, d, 3, 4, 5, 6, &head), 0u);
    uint32_t found = 0;
    qmf_AviExt202Header h{};
    ASSERT_EQ(qmf_AviApi_GetExtData202Header(index_, ext_, &found, &h), 0u);
    ASSERT_EQ(found, 1u);
    // A record is the fixed 7 bytes plus 14 for field 0 and 12 for field 2. The header length of
    // 94 is made up of 61 fixed bytes and this 33-byte head record.
    EXPECT_EQ(h.recordSize, 33u);
    EXPECT_EQ(h.headerLength, 94u);
    EXPECT_EQ(h.bitmap[0], 0u);  // only fields 0-9 are kept
    EXPECT_EQ(h.bitmap[7], 0x05u);
    EXPECT_EQ(h.valueH, 6u);
    EXPECT_EQ(h.head.s1, 0x1111u);
    EXPECT_EQ(h.head.k0Value, 0x2222u);
    EXPECT_EQ(h.head.k1Value, 0u);
    EXPECT_EQ(h.head.k2[11], 0x44u);
    EXPECT_EQ(raw(k202_).size(), 94u);

    qmf_AviExt202Record recs[2] = {head, head};
    recs[1].s1 = 0x5555;
    recs[1].k3[0] = 9;  // absent
    ASSERT_EQ(qmf_AviApi_AppendExtData202Records(index_, ext_, 2, recs), 0u);
    // The array is left uninitialized, so the zeros expected for absent fields must come from the
    // read itself.
    qmf_AviExt202Record back[2];
    ASSERT_EQ(qmf_AviApi_GetExtData202Records(index_, ext_, 0, 2, back), 0u);
    EXPECT_EQ(back[1].s1, 0x5555u);
    EXPECT_EQ(back[1].k1Value, 0u);
    EXPECT_EQ(back[1].k3[0], 0u);
    // The source record is given by its position. Its contents replace the head record in the
    // header, while the record itself stays in the list and the count remains 2.
    ASSERT_EQ(qmf_AviApi_CopyExtData202RecordToHead(index_, ext_, 1), 0u);
    ASSERT_EQ(qmf_AviApi_GetExtData202Header(index_, ext_, &found, &h), 0u);
    EXPECT_EQ(h.head.s1, 0x5555u);
    EXPECT_EQ(h.recordCount, 2u);
    EXPECT_EQ(qmf_AviApi_CopyExtData202RecordToHead(index_, ext_, 2), QMF_AVI_ERR_RANGE);
    ASSERT_EQ(qmf_AviApi_DeleteExtData202Records(index_, ext_, 0, 1, 9), 0u);
    ASSERT_EQ(qmf_AviApi_GetExtData202Records(index_, ext_, 0, 1, back), 0u);
    EXPECT_EQ(back[0].s1, 0x5555u);

    // A record size the bitmap does not give, another version.
    poke16(k202_, 31, 32);
    EXPECT_EQ(qmf_AviApi_GetExtData202Records(index_, ext_, 0, 1, back), QMF_AVI_ERR_MISSING);
    EXPECT_EQ(qmf_AviApi_AppendExtData202Records(index_, ext_, 1, recs), QMF_AVI_ERR_MISSING);
    // The size is repaired before the version is changed, so the refusals that follow can come
    // only from the version.
    poke16(k202_, 31, 33);
    poke16(k202_, 2, 0x0101);
    EXPECT_EQ(qmf_AviApi_AppendExtData202Records(index_, ext_, 1, recs), QMF_AVI_ERR_NOT_USABLE);
    EXPECT_EQ(qmf_AviApi_SetExtData202HeadRecord(index_, ext_, recs), QMF_AVI_ERR_NOT_USABLE);
    // Deleting works even though the block carries a version that the writers refuse.
    ASSERT_EQ(qmf_AviApi_DeleteExtData202(index_, ext_), 0u);
    EXPECT_EQ(qmf_AviApi_SetExtData202Value(index_, ext_, 1), QMF_AVI_ERR_NOT_USABLE);
}

// For block 201h the version limits which fields the bitmap may name: 0x0100 admits fields 0 to 5
// and 0x0101 admits fields 0 to 9. Bits beyond that are dropped on creation without an error.
TEST_F(AviExtBlocks, Block201KeepsTheFieldsItsVersionAdmits) {
    uint8_t bitmap[16] = {};
    bitmap[15] = 0xFF;
    bitmap[14] = 0xFF;
    const uint8_t c[16] = {};
    uint32_t found = 0;
    qmf_AviExt201Header h{};
    struct {
        uint16_t version;
        uint16_t size;
        uint8_t last, before;
    } cases[] = {{0x0100, 24, 0x3F, 0}, {0x0101, 24 + 8 + 8 + 3 + 1, 0xFF, 0x03}};
    for (const auto& k : cases) {
        // The second pass finds the block of the first still in place, so creating a block also
        // replaces an existing one.
        ASSERT_EQ(qmf_AviApi_CreateExtData201(index_, ext_, k.version, 1, bitmap, 2, c), 0u);
        ASSERT_EQ(qmf_AviApi_GetExtData201Header(index_, ext_, &found, &h), 0u);
        ASSERT_EQ(found, 1u);
        EXPECT_EQ(h.recordSize, k.size) << k.version;
        EXPECT_EQ(h.bitmap[15], k.last);
        EXPECT_EQ(h.bitmap[14], k.before);
        EXPECT_EQ(h.headerLength, 54u);
    }
    EXPECT_EQ(qmf_AviApi_CreateExtData201(index_, ext_, 0x0200, 1, bitmap, 2, c), QMF_AVI_ERR_NOT_USABLE);

    bitmap[14] = 0;
    // Field 0 has 5 bytes and field 3 has 4, so each record takes 9 bytes behind the 54-byte
    // header.
    bitmap[15] = 0x09;  // fields 0 and 3
    ASSERT_EQ(qmf_AviApi_CreateExtData201(index_, ext_, 0x0101, 1, bitmap, 2, c), 0u);
    qmf_AviExt201Record rec{};
    std::memcpy(rec.k0, "HELLO", 5);
    rec.k3 = 0xCAFEBABE;
    rec.k6[0] = 7;  // absent
    ASSERT_EQ(qmf_AviApi_AppendExtData201Records(index_, ext_, 1, &rec), 0u);
    qmf_AviExt201Record back{};
    ASSERT_EQ(qmf_AviApi_GetExtData201Records(index_, ext_, 0, 1, &back), 0u);
    EXPECT_EQ(std::memcmp(back.k0, "HELLO", 5), 0);
    EXPECT_EQ(back.k3, 0xCAFEBABEu);
    // Absent fields do not all read back as 0: k6 and k7 come back filled with 0xFFFF, while k5
    // comes back as 0. The 7 put into k6 before the append was not stored.
    EXPECT_EQ(std::vector<uint16_t>(back.k6, back.k6 + 4), (std::vector<uint16_t>(4, 0xFFFF)));
    EXPECT_EQ(std::vector<uint16_t>(back.k7, back.k7 + 4), (std::vector<uint16_t>(4, 0xFFFF)));
    EXPECT_EQ(back.k5, 0u);
    EXPECT_EQ(raw(k201_, true).size(), 54u + 9);
    EXPECT_EQ(raw(k201_).size(), 0u);  // kept in tag 294, not 296

    // The block stays below 65,536 bytes: an append that would pass it changes nothing.
    std::vector<qmf_AviExt201Record> many(7300, rec);
    EXPECT_EQ(qmf_AviApi_AppendExtData201Records(index_, ext_, 7300, many.data()), QMF_AVI_ERR_RANGE);
    ASSERT_EQ(qmf_AviApi_GetExtData201Header(index_, ext_, &found, &h), 0u);
    EXPECT_EQ(h.recordCount, 1u);
    ASSERT_EQ(qmf_AviApi_DeleteExtData201Records(index_, ext_, 0, 1, 3), 0u);
    ASSERT_EQ(qmf_AviApi_GetExtData201Header(index_, ext_, &found, &h), 0u);
    EXPECT_EQ(h.recordCount, 0u);
    EXPECT_EQ(h.stamp, 3u);
}

// Segment data is nested: the section holds tables, a table holds entries and an entry holds
// records. Each level stores its own length, so a change to a record has to update the entry, the
// table and the section together, and this test checks all three after the edits.
TEST_F(AviExtBlocks, SegmentTablesKeepTheirEntriesRecordsAndLengthsInStep) {
    qmf_AviSegmentEntry entries[2] = {};
    entries[0].enabled = entries[1].enabled = 1;
    entries[1].secondFlag = 1;
    entries[1].p[0] = 0x1234;
    uint32_t ids[3] = {}, found = 9;
    EXPECT_EQ(qmf_AviApi_AppendSegmentEntryList(index_, ext_, 2, 2, entries, ids), QMF_AVI_ERR_NOT_USABLE);  // no block
    ASSERT_EQ(qmf_AviApi_CreateExtData205(index_, ext_, 0, 0, 0xC, 0, 0, 0, 0, g_), 0u);  // marks, segments
    qmf_AviSegmentTableInfo info{};
    ASSERT_EQ(qmf_AviApi_GetSegmentTableInfo(index_, ext_, &found, &info), 0u);
    ASSERT_EQ(found, 1u);
    EXPECT_EQ(info.sectionOffset, 42u + 14);
    EXPECT_EQ(info.sectionLength, 8u);
    EXPECT_EQ(info.tableCount, 0u);

    // Position 1 doesn't exist in a table that has no entries yet. The table must not be created
    // before the position is checked, or a refused call would leave an empty table behind.
    EXPECT_EQ(qmf_AviApi_InsertSegmentEntryList(index_, ext_, 2, 1, 1, entries, ids), QMF_AVI_ERR_RANGE);
    qmf_AviSegmentTable t{};
    ASSERT_EQ(qmf_AviApi_FindSegmentTable(index_, ext_, 2, &found, &t), 0u);
    EXPECT_EQ(found, 0u);  // nothing was made
    // Appending creates the missing table. New ids are returned in the ids array and also written
    // into the caller's entries.
    ASSERT_EQ(qmf_AviApi_AppendSegmentEntryList(index_, ext_, 2, 2, entries, ids), 0u);
    EXPECT_EQ(ids[0], 1u);
    EXPECT_EQ(ids[1], 2u);
    EXPECT_EQ(entries[1].id, 2u);
    ASSERT_EQ(qmf_AviApi_FindSegmentTable(index_, ext_, 2, &found, &t), 0u);
    ASSERT_EQ(found, 1u);
    // An 18-byte table header and two entries of 59 bytes make 136. The table offset counts from
    // the start of the block: 42 for the header, 14 for the marks and 8 for the section's own
    // header.
    EXPECT_EQ(t.tableLength, 136u);
    EXPECT_EQ(t.entryCount, 2u);
    EXPECT_EQ(t.nextEntryId, 3u);
    EXPECT_EQ(t.nextRecordId, 1u);
    EXPECT_EQ(t.tableOffset, 56u + 8);
    ASSERT_EQ(qmf_AviApi_FindSegmentTable(index_, ext_, 0x8002, &found, &t), 0u);
    EXPECT_EQ(found, 0u);  // another type
    qmf_AviSegmentEntry back[2] = {};
    ASSERT_EQ(qmf_AviApi_GetSegmentEntryList(index_, ext_, 2, 0, 2, back), 0u);
    EXPECT_EQ(back[1].id, 2u);
    EXPECT_EQ(back[1].secondFlag, 1u);
    EXPECT_EQ(back[0].secondFlag, 0u);
    EXPECT_EQ(back[1].p[0], 0x1234u);

    // Records of entry 0: ids from the table; type 2 keeps no pairs i and j.
    qmf_AviSegmentRecord recs[3] = {};
    for (auto& r : recs) {
        r.enabled = 1;
        r.i[0] = 5;
        r.i[1] = 6;
        r.q = 0x7777;
    }
    recs[2].flagH = 1;
    // The record calls come in two types, and each refuses a table of the other type. The next
    // call names entry 2 of a table with entries 0 and 1, which also gives the not-usable error
    // here, where the getters report a range error.
    EXPECT_EQ(qmf_AviApi_AppendType1SegmentRecordList(index_, ext_, 2, 0, 3, recs, ids), QMF_AVI_ERR_NOT_USABLE);
    EXPECT_EQ(qmf_AviApi_AppendType2SegmentRecordList(index_, ext_, 2, 2, 3, recs, ids), QMF_AVI_ERR_NOT_USABLE);
    ASSERT_EQ(qmf_AviApi_AppendType2SegmentRecordList(index_, ext_, 2, 0, 3, recs, ids), 0u);
    EXPECT_EQ(std::vector<uint32_t>(ids, ids + 3), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(recs[0].i[0], 0u);  // cleared in the caller's records too
    ASSERT_EQ(qmf_AviApi_GetSegmentEntryList(index_, ext_, 2, 0, 1, back), 0u);
    EXPECT_EQ(back[0].recordCount, 3u);
    ASSERT_EQ(qmf_AviApi_FindSegmentTable(index_, ext_, 2, &found, &t), 0u);
    EXPECT_EQ(t.nextRecordId, 4u);
    // Three records of 84 bytes add 252 to the lengths of the entry, the table and the section
    // alike.
    EXPECT_EQ(t.tableLength, 136u + 252);
    ASSERT_EQ(qmf_AviApi_GetSegmentTableInfo(index_, ext_, &found, &info), 0u);
    EXPECT_EQ(info.sectionLength, 8u + 136 + 252);
    const std::vector<uint8_t> block = raw(k205_);
    ASSERT_EQ(block.size(), 56u + 8 + 136 + 252);
    // The block's segment section has its first table at 64, and entry 0 starts behind the 18-byte
    // table header. Its length must include the records, because the way to entry 1 leads over it.
    EXPECT_EQ(avi_u32(block.data() + 64 + 18), 59u + 252);  // entry 0's length

    qmf_AviSegmentRecord rb[3] = {};
    EXPECT_EQ(qmf_AviApi_GetType1SegmentRecordList(index_, ext_, 2, 0, 0, 1, rb), QMF_AVI_ERR_NOT_USABLE);
    ASSERT_EQ(qmf_AviApi_GetType2SegmentRecordList(index_, ext_, 2, 0, 0, 3, rb), 0u);
    EXPECT_EQ(rb[0].i[1], 0u);
    EXPECT_EQ(rb[2].flagH, 1u);
    EXPECT_EQ(rb[2].id, 3u);
    EXPECT_EQ(rb[1].q, 0x7777u);
    EXPECT_EQ(qmf_AviApi_GetType2SegmentRecordList(index_, ext_, 2, 1, 0, 1, rb), QMF_AVI_ERR_RANGE);  // none

    // A type-1 table keeps them as written; flags only ever disable.
    qmf_AviSegmentEntry one{};
    one.enabled = 1;
    ASSERT_EQ(qmf_AviApi_AppendSegmentEntryList(index_, ext_, 0x8001, 1, &one, ids), 0u);
    qmf_AviSegmentRecord r1{};
    r1.enabled = 1;
    r1.i[0] = 5;
    r1.j[1] = 8;
    ASSERT_EQ(qmf_AviApi_AppendType1SegmentRecordList(index_, ext_, 0x8001, 0, 1, &r1, ids), 0u);
    // Inserting at position 0 gives the new record id 2 and puts it before the record with id 1.
    // Ids therefore follow the order of creation within a table, not the position, and this second
    // table starts its own numbering at 1.
    ASSERT_EQ(qmf_AviApi_InsertType1SegmentRecordList(index_, ext_, 0x8001, 0, 0, 1, &r1, ids), 0u);
    EXPECT_EQ(ids[0], 2u);
    ASSERT_EQ(qmf_AviApi_GetType1SegmentRecordList(index_, ext_, 0x8001, 0, 0, 2, rb), 0u);
    EXPECT_EQ(rb[0].id, 2u);
    EXPECT_EQ(rb[1].id, 1u);
    EXPECT_EQ(rb[1].i[0], 5u);
    EXPECT_EQ(rb[1].j[1], 8u);
    ASSERT_EQ(qmf_AviApi_SetType1SegmentRecordFlag(index_, ext_, 0x8001, 0, 1, 0), 0u);
    // Passing 1 for a disabled record succeeds but changes nothing. Callers that need the state
    // must read it back, since the return code doesn't tell.
    ASSERT_EQ(qmf_AviApi_SetType1SegmentRecordFlag(index_, ext_, 0x8001, 0, 1, 1), 0u);
    EXPECT_EQ(qmf_AviApi_SetType1SegmentRecordFlag(index_, ext_, 0x8001, 0, 2, 0), QMF_AVI_ERR_RANGE);
    ASSERT_EQ(qmf_AviApi_GetType1SegmentRecordList(index_, ext_, 0x8001, 0, 1, 1, rb), 0u);
    EXPECT_EQ(rb[0].enabled, 0u);
    ASSERT_EQ(qmf_AviApi_SetSegmentEntryFlag(index_, ext_, 2, 1, 0), 0u);
    ASSERT_EQ(qmf_AviApi_SetSegmentEntryFlag(index_, ext_, 2, 1, 1), 0u);
    EXPECT_EQ(qmf_AviApi_SetSegmentEntryFlag(index_, ext_, 2, 2, 0), QMF_AVI_ERR_RANGE);
    ASSERT_EQ(qmf_AviApi_GetSegmentEntryList(index_, ext_, 2, 1, 1, back), 0u);
    EXPECT_EQ(back[0].enabled, 0u);

    ASSERT_EQ(qmf_AviApi_DeleteType1SegmentRecordList(index_, ext_, 0x8001, 0, 0, 1, 0x42), 0u);
    ASSERT_EQ(qmf_AviApi_GetType1SegmentRecordList(index_, ext_, 0x8001, 0, 0, 1, rb), 0u);
    EXPECT_EQ(rb[0].id, 1u);
    EXPECT_EQ(qmf_AviApi_DeleteType1SegmentRecordList(index_, ext_, 0x8001, 0, 0, 2, 0x42), QMF_AVI_ERR_RANGE);

    // Deleting every entry leaves the table, empty; the section keeps its table count.
    ASSERT_EQ(qmf_AviApi_DeleteSegmentEntryList(index_, ext_, 2, 0, 2, 0x43), 0u);
    ASSERT_EQ(qmf_AviApi_FindSegmentTable(index_, ext_, 2, &found, &t), 0u);
    ASSERT_EQ(found, 1u);
    EXPECT_EQ(t.entryCount, 0u);
    EXPECT_EQ(t.tableLength, 18u);
    // The next id stays at 3 although both entries are gone, so ids of deleted entries are not
    // given out again.
    EXPECT_EQ(t.nextEntryId, 3u);
    ASSERT_EQ(qmf_AviApi_GetSegmentTableInfo(index_, ext_, &found, &info), 0u);
    EXPECT_EQ(info.tableCount, 2u);
    // The sum is the section header with 8, the emptied table with 18, and the other table with
    // its header, one entry and one remaining record, 18 + 59 + 84. That makes 187.
    EXPECT_EQ(info.sectionLength, 8u + 18 + 18 + 59 + 84);
    EXPECT_EQ(raw(k205_).size(), 56u + info.sectionLength);
    qmf_AviExt205Header h{};
    ASSERT_EQ(qmf_AviApi_GetExtData205Header(index_, ext_, &found, &h), 0u);
    EXPECT_EQ(h.stamp, 0x43u);
    // Even a request for zero entries is a range error once the table is empty.
    EXPECT_EQ(qmf_AviApi_GetSegmentEntryList(index_, ext_, 2, 0, 0, back), QMF_AVI_ERR_RANGE);
}

// Does for entries and tables what the damaged mark test does for marks: a wrong length at one
// level must stop the walk before it leaves the block.
TEST_F(AviExtBlocks, DamagedSegmentLengthsAreRefusedWithoutReadingOutside) {
    ASSERT_EQ(qmf_AviApi_CreateExtData205(index_, ext_, 0, 0, 0x8, 0, 0, 0, 0, g_), 0u);
    qmf_AviSegmentEntry e[2] = {};
    uint32_t ids[2];
    ASSERT_EQ(qmf_AviApi_AppendSegmentEntryList(index_, ext_, 1, 2, e, ids), 0u);
    // Only the segment section was asked for, so it starts at 42. The first table follows the
    // 8-byte section header at 50, and its first entry is at 68.
    const uint32_t table = 42 + 8, entry0 = table + 18;
    qmf_AviSegmentEntry back[2];
    qmf_AviSegmentRecord r{};
    // The values are zero, one less than the 59-byte entry header, and far past the end. Both
    // calls want entry 1 and so have to step over entry 0; the append must refuse as well, or it
    // would write to a wrong place.
    for (uint16_t length : {0, 58, 0x7FFF}) {
        poke16(k205_, entry0 + 2, length);
        EXPECT_EQ(qmf_AviApi_GetSegmentEntryList(index_, ext_, 1, 1, 1, back), QMF_AVI_ERR_MISSING) << length;
        EXPECT_EQ(qmf_AviApi_AppendType1SegmentRecordList(index_, ext_, 1, 1, 1, &r, ids), QMF_AVI_ERR_MISSING);
    }
    poke16(k205_, entry0 + 2, 59);
    poke16(k205_, table + 2, 17);  // a table shorter than its header
    uint32_t found = 0;
    qmf_AviSegmentTable t{};
    EXPECT_EQ(qmf_AviApi_FindSegmentTable(index_, ext_, 1, &found, &t), QMF_AVI_ERR_MISSING);
}

// Each refusal has its own code: a null index, an entry of the wrong kind, and an index that has
// no file behind it yet. For an entry that does not exist only failure is required, not a
// particular code.
TEST_F(AviExtBlocks, OnlyExtensionEntriesOfAUsableIndexCarryBlocks) {
    uint32_t found = 0;
    qmf_AviExt205Header h{};
    qmf_AviExt204 b{};
    EXPECT_EQ(qmf_AviApi_GetExtData205Header(nullptr, ext_, &found, &h), QMF_AVI_ERR_NULL_OBJECT);
    EXPECT_EQ(qmf_AviApi_GetExtData205Header(index_, folder_, &found, &h), QMF_AVI_ERR_ENTRY_TYPE);
    EXPECT_EQ(qmf_AviApi_GetExtData204(index_, 1, &found, &b), QMF_AVI_ERR_ENTRY_TYPE);  // the root
    EXPECT_NE(qmf_AviApi_GetExtData204(index_, 60, &found, &b), 0u);  // no entry there
    EXPECT_EQ(qmf_AviApi_SetExtData203Value(index_, folder_, 1), QMF_AVI_ERR_ENTRY_TYPE);
    qmf_AviIndex* fresh = nullptr;
    ASSERT_EQ(qmf_AviApi_NewAVIndex(&fresh), 0u);
    EXPECT_EQ(qmf_AviApi_DeleteExtData202(fresh, ext_), QMF_AVI_ERR_STATE);
    // The fixture knows only its own index, so the test must delete this one itself.
    qmf_AviApi_DeleteAVIndex(fresh);
}

// Writes blocks in both forms, drops the index and reads the file back with a new one. The flush
// has to come before the delete, as the new index sees only what has reached the file.
TEST_F(AviExtBlocks, BlocksSurviveAFlushAndAReopen) {
    ASSERT_EQ(qmf_AviApi_CreateExtData205(index_, ext_, 5, 6, 0xF, 0, 0, 0, 0, g_), 0u);
    qmf_AviMark m{0, 1, 0x30010001, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};
    uint32_t id = 0;
    ASSERT_EQ(qmf_AviApi_AppendMarkList(index_, ext_, 1, &m, &id), 0u);
    uint8_t bitmap[16] = {};
    bitmap[15] = 0x01;
    ASSERT_EQ(qmf_AviApi_CreateExtData201(index_, ext_, 0x0100, 1, bitmap, 2, g_), 0u);
    ASSERT_EQ(qmf_AviApi_Flush(index_), 0u);
    qmf_AviApi_DeleteAVIndex(index_);
    // Cleared at once so that TearDown doesn't delete the same index twice if making the new one
    // fails and the test stops there.
    index_ = nullptr;
    ASSERT_EQ(qmf_AviApi_NewAVIndex(&index_), 0u);
    ASSERT_EQ(qmf_AviApi_ReadPropFile(index_, file_, &section_, &area_), 0u);
    // The core pointer must be fetched again because the old one came from the deleted index. The
    // entry ids are still valid, since they name entries stored in the file.
    ASSERT_EQ(qmf_AviApi_GetDatabaseCore(index_, &db_), 0u);
    uint32_t found = 0;
    qmf_AviMarkTableInfo info{};
    ASSERT_EQ(qmf_AviApi_GetMarkTableInfo(index_, ext_, &found, &info), 0u);
    // With all four sections present, section 1 with 34 bytes and section 2 with 22 lie between
    // the header and the mark table.
    EXPECT_EQ(info.sectionOffset, 42u + 34 + 22);
    EXPECT_EQ(info.markCount, 1u);
    qmf_AviMark back{};
    ASSERT_EQ(qmf_AviApi_GetMarkList(index_, ext_, 0, 1, &back), 0u);
    // The expected mark takes over the id it was given on append, so the two structures can be
    // compared as a whole, including the unused data bytes, which are zero.
    m.id = id;
    EXPECT_EQ(std::memcmp(&back, &m, sizeof m), 0);
    qmf_AviExt201Header h{};
    ASSERT_EQ(qmf_AviApi_GetExtData201Header(index_, ext_, &found, &h), 0u);
    EXPECT_EQ(h.recordSize, 5u);

    // The tables list their items: block 205h in tag 296, block 201h in tag 294.
    qmf_AviExtItemInfo items[2] = {};
    ASSERT_EQ(qmf_AviPeda_ListExtData(db_, ext_, 0, 1, items), 0u);
    EXPECT_EQ(items[0].owner, 0x205u);
    EXPECT_EQ(items[0].type, 0x55C4u);
    // In order, these are the header, sections 1 and 2, the mark table's header, one mark of 17 +
    // 12 bytes, and the empty segment section.
    EXPECT_EQ(items[0].dataLength, 42u + 34 + 22 + 14 + 29 + 8);
    // Block 201h is kept in the other table and doesn't count here, so a request for two items
    // goes beyond the single one listed.
    EXPECT_EQ(qmf_AviPeda_ListExtData(db_, ext_, 0, 2, items), QMF_AVI_ERR_RANGE);
    ASSERT_EQ(qmf_AviPeda_ListShortExtData(db_, ext_, 0, 1, items), 0u);
    EXPECT_EQ(items[0].owner, 0x201u);
    EXPECT_EQ(items[0].dataLength, 54u);
    // The folder entry has no such table at all, which is reported as absent and not as a range
    // error.
    EXPECT_EQ(qmf_AviPeda_ListExtData(db_, folder_, 0, 1, items), QMF_AVI_ERR_ABSENT);
    uint32_t capacity = 0, used = 0;
    uint16_t version = 0, minor = 0;
    ASSERT_EQ(qmf_AviDb_GetHeaderWords(db_, &capacity, &used, &version, &minor), 0u);
    EXPECT_EQ(capacity, 8192u);
    EXPECT_EQ(version, 2u);
}

}  // namespace ext_blocks_test
