// The database core's first share: a new section with its fixed records, the records'
// fields, index strings and code pairs, growth of the section past the entry area's first
// range, and the opening rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "avindex/lib/tests/avi_test_files.h"

// Builds a database core in a new host file and checks what its calls leave in the section's
// records, in the entry blocks and in the raw bytes. fresh() gives the starting state for every
// test but the one on failures: the section, then its records, then the entry area behind them.
// The tests then look beneath the core, fetching its record file or block files to read and change
// fields at fixed offsets, or reading the host file after a flush, so they depend on the stored
// layout. Fetched pointers belong to the core: the tests delete the core alone and use none of
// them afterwards.
class AviDb : public AviHeapCase {
protected:
    // A section of 4096 bytes with records 1-6, an index code and an entry area of 8
    // blocks of 512 bytes.
    qmf_AviDb* fresh(qmf_AviFile* f, uint32_t bufferCapacity = 8192) {
        qmf_AviDb* db = nullptr;
        // These are EXPECTs because the helper returns a pointer, which an ASSERT's bare return
        // does not allow.
        EXPECT_EQ(qmf_AviDb_New(&db), 0u);
        const qmf_AviSectionConfig section{bufferCapacity, 8};
        EXPECT_EQ(qmf_AviDb_CreateSection(db, f, 4096, 2, 266, 512, &section), 0u);
        // From here each Create call up to the index code adds one record, with ids 1 to 6 and
        // then 17. Their order fixes the record indexes that tests use as plain numbers, such as 2
        // for the code pairs and 3 for the strings, so a new call belongs behind them.
        EXPECT_EQ(qmf_AviDb_CreateIndexHeader(db, 7, 7, 1000, 1000, 0, 100, 0), 0u);
        EXPECT_EQ(qmf_AviDb_CreateIndexUniqueId(db), 0u);
        EXPECT_EQ(qmf_AviDb_CreateIndexOptions(db), 0u);
        EXPECT_EQ(qmf_AviDb_CreateIndexStrings(db), 0u);
        EXPECT_EQ(qmf_AviDb_CreateRecordRegistryRef(db, 0), 0u);
        EXPECT_EQ(qmf_AviDb_CreateEntryAreaDescriptor(db), 0u);
        EXPECT_EQ(qmf_AviDb_CreateIndexCode(db, 3), 0u);
        const qmf_AviAreaConfig area{64 * 1024, 4, 8};
        // Comes after the descriptor, record 6, where the area's 16-byte file entry is kept behind
        // 14 fixed bytes. Block n then starts at 4096 + (n - 1) x 512 in the file.
        EXPECT_EQ(qmf_AviDb_CreateEntryArea(db, f, reinterpret_cast<const uint8_t*>("AVIN0001.INP"), 512, 8, &area),
                  0u);
        return db;
    }
};

TEST_F(AviDb, ANewIndexHasItsFixedRecordsInOrder) {
    qmf_AviFile* f = open_new("prop");
    qmf_AviDb* db = fresh(f);
    // An index has one index code; a second is refused and adds no record, as the count of 7 below
    // confirms.
    EXPECT_EQ(qmf_AviDb_CreateIndexCode(db, 4), 16396u);
    ASSERT_EQ(qmf_AviDb_Flush(db), 0u);
    qmf_AviRecordFile* rf = nullptr;
    qmf_AviDb_GetRecordFile(db, &rf);
    uint32_t count = 0;
    qmf_AviRecordFile_GetRecordCount(rf, &count);
    ASSERT_EQ(count, 7u);
    uint16_t ids[7];
    qmf_AviRecordFile_GetRecordIds(rf, 0, 7, ids);
    const uint16_t want[7] = {1, 2, 3, 4, 5, 6, 17};
    // Record 6 has 14 fixed bytes and one file entry of 16, which makes 30. Record 4 holds nothing
    // but its 2-byte count, as no string is set yet.
    const uint32_t lengths[7] = {36, 16, 24, 2, 4, 30, 2};
    for (uint32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(ids[i], want[i]);
        uint32_t length = 0;
        qmf_AviRecordFile_GetPayloadLength(rf, i, &length);
        EXPECT_EQ(length, lengths[i]) << ids[i];
    }
    uint32_t high = 9, low = 9, a = 0, b = 0;
    // The first serial is 1, handed out in two parts; both start at 9 so that the 0 must have been
    // written.
    ASSERT_EQ(qmf_AviDb_GetNextContentSerial(db, &high, &low), 0u);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(low, 1u);
    qmf_AviDb_GetCreationTime(db, &a);
    qmf_AviDb_GetModificationTime(db, &b);
    EXPECT_EQ(a, b);
    qmf_AviDb_Delete(db);

    // Opened again: the section and the entry area's first range from the capacity on.
    const qmf_AviSectionConfig section{8192, 8};
    const qmf_AviAreaConfig area{64 * 1024, 4, 8};
    ASSERT_EQ(qmf_AviDb_New(&db), 0u);
    // The section comes first, because the entry area is opened from the records it holds.
    ASSERT_EQ(qmf_AviDb_OpenSection(db, f, &section), 0u);
    ASSERT_EQ(qmf_AviDb_OpenEntryArea(db, f, &area), 0u);
    uint32_t blockSize = 0;
    qmf_AviDb_GetEntryBlockSize(db, &blockSize);
    EXPECT_EQ(blockSize, 512u);
    // 4096 + 4096 = 8192 bytes: opening neither grows nor cuts the file.
    EXPECT_EQ(qmf_avi_FGetFileSize(f), 4096u + 8 * 512);
    qmf_AviDb_Delete(db);
}

TEST_F(AviDb, FlagsStringsAndCodePairs) {
    qmf_AviDb* db = fresh(open_new("fields"));
    ASSERT_EQ(qmf_AviDb_SetIndexFlag16(db, 1), 0u);
    ASSERT_EQ(qmf_AviDb_SetThumbnailAreaFlag(db, 1), 0u);
    ASSERT_EQ(qmf_AviDb_SetExtensionAreaFlag(db, 1), 0u);
    ASSERT_EQ(qmf_AviDb_SetIndexFlagValue(db, 0x1234), 0u);
    uint32_t flags = 0;
    qmf_AviDb_GetIndexFlags(db, &flags);
    // The low 16 bits are the value 0x1234, 0x00010000 is flag 16, and the two area flags together
    // make 0xC0000000. Setting the value last leaves the flags above it alone.
    EXPECT_EQ(flags, 0xC0011234u);
    // A flag takes 0 or 1; 2 is refused as a bad argument.
    EXPECT_EQ(qmf_AviDb_SetIndexFlag17(db, 2), 6u);

    std::string longText(300, 'x');
    // A text that is too long is cut to 252 characters and accepted, not refused.
    ASSERT_EQ(qmf_AviDb_SetIndexString(db, 1, longText.c_str()), 0u);
    ASSERT_EQ(qmf_AviDb_SetIndexString(db, 2, "two"), 0u);
    // Room for 252 characters and the terminator, the longest string that can come back.
    char text[253];
    ASSERT_EQ(qmf_AviDb_GetIndexString(db, 1, text), 0u);
    EXPECT_EQ(std::string(text), std::string(252, 'x'));
    // Both strings live in one record, so shortening the first and then lengthening the second
    // must leave the other intact.
    ASSERT_EQ(qmf_AviDb_SetIndexString(db, 1, "one"), 0u);  // shorter: the rest goes
    ASSERT_EQ(qmf_AviDb_SetIndexString(db, 2, "twenty-two"), 0u);
    ASSERT_EQ(qmf_AviDb_GetIndexString(db, 1, text), 0u);
    EXPECT_STREQ(text, "one");
    ASSERT_EQ(qmf_AviDb_GetIndexString(db, 2, text), 0u);
    EXPECT_STREQ(text, "twenty-two");
    ASSERT_EQ(qmf_AviDb_DeleteIndexString(db, 1), 0u);
    // A deleted string is reported as not found, 9, and not as an empty text.
    EXPECT_EQ(qmf_AviDb_GetIndexString(db, 1, text), 9u);
    qmf_AviRecordFile* rf = nullptr;
    qmf_AviDb_GetRecordFile(db, &rf);
    uint32_t length = 0;
    qmf_AviRecordFile_GetPayloadLength(rf, 3, &length);
    // What is left is the 2-byte count and string 2: 2 bytes in front of it, then ten characters
    // and a terminator.
    EXPECT_EQ(length, 2u + 2 + 11);

    const uint8_t p1[2] = {1, 2}, p2[2] = {3, 4};
    ASSERT_EQ(qmf_AviDb_AddCodePair(db, p1), 0u);
    ASSERT_EQ(qmf_AviDb_AddCodePair(db, p2), 0u);
    ASSERT_EQ(qmf_AviDb_DeleteCodePair(db, 0), 0u);
    // The second pair has moved down to index 0, so index 1 now equals the count and is refused.
    EXPECT_EQ(qmf_AviDb_DeleteCodePair(db, 1), 12u);
    uint16_t count = 0;
    uint8_t pair[2] = {};
    // In this record the pair count is at offset 22 and the pairs follow from 24, two bytes
    // apiece.
    qmf_AviRecordFile_ReadU16(rf, 2, 22, &count);
    qmf_AviRecordFile_ReadBytes(rf, 2, 24, 2, pair);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(pair[0], 3);
    EXPECT_EQ(pair[1], 4);
    qmf_AviDb_Delete(db);
}

TEST_F(AviDb, GrowingTheSectionMovesTheEntryAreaBehindIt) {
    qmf_AviFile* f = open_new("grow");
    qmf_AviDb* db = fresh(f);
    qmf_AviBlockFile* bf = nullptr;
    qmf_AviDb_GetEntryBlockFile(db, &bf);
    // A marker in the first entry block, found again below at the block's new place.
    ASSERT_EQ(qmf_AviBlockFile_WriteU32(bf, 1, 20, 0xFEEDC0DEu), 0u);
    // Flushed so that the marker is in the file before the section grows over its old place.
    ASSERT_EQ(qmf_AviBlockFile_Flush(bf), 0u);
    uint32_t capacity = 0, used = 0;
    qmf_AviDb_GetSectionCapacity(db, &capacity);
    qmf_AviDb_GetSectionUsedLength(db, &used);
    qmf_AviRecordFile* rf = nullptr;
    qmf_AviDb_GetRecordFile(db, &rf);
    // Cutting the allocated size to the used length makes the next single byte overflow, so the
    // test need not fill the section.
    qmf_AviRecordFile_SetAllocatedSize(rf, used);  // no room left
    ASSERT_EQ(qmf_AviDb_EnsureRecordRoom(db, 1), 0u);
    uint32_t grown = 0;
    qmf_AviDb_GetSectionCapacity(db, &grown);
    // Growth counts from the allocated size just set and not from the old capacity, hence used +
    // 4096.
    EXPECT_EQ(grown, used + 4096);
    qmf_AviBlockExtent e{};
    qmf_AviBlockFile_GetExtent(bf, 0, &e);
    // The first extent of the area must start right where the larger section ends.
    EXPECT_EQ(e.offset, grown);
    uint8_t raw[4];
    // Reads the host file itself, which shows that the bytes were moved and not just the extent.
    // Offset 20 in block 1 is grown + 20.
    ASSERT_EQ(qmf_avi_ReadAt(f, uint64_t(grown) + 20, 4, raw), 0u);
    // Numbers are stored with the most significant byte first.
    EXPECT_EQ(std::memcmp(raw, "\xFE\xED\xC0\xDE", 4), 0);
    qmf_AviDb_Delete(db);
}

TEST_F(AviDb, OpeningRefusesDamagedSections) {
    qmf_AviFile* f = open_new("damaged");
    qmf_AviDb* db = fresh(f);
    ASSERT_EQ(qmf_AviDb_CreateThumbnailAreaTable(db), 0u);
    qmf_AviRecordFile* rf = nullptr;
    qmf_AviDb_GetRecordFile(db, &rf);
    int32_t t = -1;
    qmf_AviRecordFile_FindRecord(rf, 33, &t);
    const qmf_AviSectionConfig section{8192, 8};
    // A row overwrites one field. Record 33 starts with its area count, where 15 is the most
    // allowed. Offset 26 in record 6 is the block count of the first file entry, 14 + 12, and 101
    // is one more than the area capacity of 100 that fresh() sets.
    struct {
        const char* what;
        uint16_t record;
        uint32_t offset, value, width;
    } cases[] = {
        {"sound", 33, 0, 0, 2},
        {"16 thumbnail areas", 33, 0, 16, 2},
        {"entry area above the capacity", 6, 26, 101, 4},
    };
    for (auto& c : cases) {
        int32_t index = -1;
        qmf_AviRecordFile_FindRecord(rf, c.record, &index);
        ASSERT_GE(index, 0);
        if (c.width == 2)
            qmf_AviRecordFile_WriteU16(rf, index, c.offset, static_cast<uint16_t>(c.value));
        else
            qmf_AviRecordFile_WriteU32(rf, index, c.offset, c.value);
        // The second core reads the file, so the changed field has to be written out first.
        ASSERT_EQ(qmf_AviDb_Flush(db), 0u);
        qmf_AviDb* other = nullptr;
        ASSERT_EQ(qmf_AviDb_New(&other), 0u);
        // The expected result comes from the first letter of the row's name: only a name starting
        // with s means a successful open, so a new damaged row must be named otherwise.
        EXPECT_EQ(qmf_AviDb_OpenSection(other, f, &section), c.what[0] == 's' ? 0u : 16385u) << c.what;
        qmf_AviDb_Delete(other);
        // Puts back what the sound index holds, 0 areas or 8 blocks, so that the next row has a
        // single damaged field.
        if (c.width == 2) qmf_AviRecordFile_WriteU16(rf, index, c.offset, 0);
        else qmf_AviRecordFile_WriteU32(rf, index, c.offset, 8);
    }
    qmf_AviDb_Delete(db);
}

TEST_F(AviDb, EachFailedAllocationAndRefusedWriteIsReported) {
    // Round n fails the nth allocation and expects 1, until a round runs through without a
    // failure. The second loop does the same with host writes and expects 2.
    for (uint32_t n = 1;; ++n) {
        qmf_avi_HostHeap_FailNth(n);
        // A new name per round, so that no round starts from bytes written by the one before.
        qmf_AviFile* f = open_new("alloc" + std::to_string(n));
        qmf_AviDb* db = nullptr;
        const qmf_AviSectionConfig section{8192, 8};
        uint32_t r = qmf_AviDb_New(&db);
        // The check of r skips the remaining steps after a failure and keeps the first code.
        if (r == 0) r = qmf_AviDb_CreateSection(db, f, 4096, 2, 266, 512, &section);
        if (r == 0) r = qmf_AviDb_CreateEntryAreaDescriptor(db);
        qmf_avi_HostHeap_FailNth(0);
        // Whatever part of the core exists after a failure must be given back by Delete alone; db
        // is still null when New itself failed.
        if (db != nullptr) qmf_AviDb_Delete(db);
        EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u) << n;
        if (r == 0) break;
        EXPECT_EQ(r, 1u) << n;
        // Ends the test if failures never stop, which would otherwise keep the loop going for
        // ever.
        ASSERT_LT(n, 50u);
    }
    for (uint32_t n = 1;; ++n) {
        qmf_AviFile* f = open_new("write" + std::to_string(n));
        // Armed after the file is opened, so the count starts with the core's own writes.
        qmf_avi_HostFile_FailNthWrite(n);
        qmf_AviDb* db = nullptr;
        qmf_AviDb_New(&db);
        const qmf_AviSectionConfig section{8192, 8};
        uint32_t r = qmf_AviDb_CreateSection(db, f, 4096, 2, 266, 512, &section);
        if (r == 0) r = qmf_AviDb_CreateIndexHeader(db, 1, 1, 0, 0, 0, 100, 0);
        // The flush is part of the sequence, so that writes put off until then get their turn to
        // fail.
        if (r == 0) r = qmf_AviDb_Flush(db);
        // Disarmed before the Delete, so that a count left over cannot refuse a later write.
        qmf_avi_HostFile_FailNthWrite(0);
        qmf_AviDb_Delete(db);
        qmf_avi_PopAviIOError(f);
        if (r == 0) break;
        EXPECT_EQ(r, 2u) << n;
        ASSERT_LT(n, 50u);
    }
}

// Checks the layout of the thumbnail area table, record 33: a 2-byte count, then for each area 20
// bytes, the last two its file count, followed by 16 bytes per file with the block count at offset
// 12.
TEST_F(AviDb, ThumbnailAreasFollowEachOtherInTheirTable) {
    qmf_AviFile* f = open_new("prop");
    qmf_AviFile* t1 = open_new("thumb1");
    qmf_AviFile* t2a = open_new("thumb2a");
    qmf_AviFile* t2b = open_new("thumb2b");
    qmf_AviDb* db = fresh(f);
    const uint8_t* id = reinterpret_cast<const uint8_t*>("AVIN0001.INT");
    const qmf_AviPictureFormat format{1, 2, 0x0304, 0x0506};
    const qmf_AviAreaConfig area{64 * 1024, 2, 4};
    uint32_t number = 0;
    EXPECT_EQ(qmf_AviDb_AddThumbnailArea(db, t1, id, &format, 0x3000, 2, &area, &number), 9u);  // no record 33
    ASSERT_EQ(qmf_AviDb_CreateThumbnailAreaTable(db), 0u);
    ASSERT_EQ(qmf_AviDb_AddThumbnailArea(db, t1, id, &format, 0x3000, 2, &area, &number), 0u);
    EXPECT_EQ(number, 1u);
    // Areas added from here on are recorded in the table but their files are not laid out.
    ASSERT_EQ(qmf_AviDb_SetThumbnailAccessFlag(db, 0), 0u);
    ASSERT_EQ(qmf_AviDb_AddThumbnailArea(db, t2a, id, &format, 0x3000, 3, &area, &number), 0u);
    EXPECT_EQ(number, 2u);
    // Area 2 is the last in the table, so its second file entry goes at the very end.
    ASSERT_EQ(qmf_AviDb_AddThumbnailFile(db, 2, t2b, id, 4), 0u);
    qmf_AviRecordFile* rf = nullptr;
    qmf_AviDb_GetRecordFile(db, &rf);
    int32_t index = -1;
    qmf_AviRecordFile_FindRecord(rf, 33, &index);
    uint16_t count = 0, files = 0;
    uint32_t blocks58 = 0, blocks74 = 0, length = 0;
    qmf_AviRecordFile_ReadU16(rf, index, 0, &count);
    // Area 1 takes 20 + 16 = 36 bytes from offset 2, so area 2 starts at 38, with its file count
    // at 56 and its file entries at 58 and 74.
    qmf_AviRecordFile_ReadU16(rf, index, 38 + 18, &files);
    qmf_AviRecordFile_ReadU32(rf, index, 58 + 12, &blocks58);
    qmf_AviRecordFile_ReadU32(rf, index, 74 + 12, &blocks74);
    qmf_AviRecordFile_GetPayloadLength(rf, index, &length);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(files, 2);
    EXPECT_EQ(blocks58, 3u);
    EXPECT_EQ(blocks74, 4u);
    // The count, area 1 with one file, and area 2 with two: 20 + 2 x 16 = 52.
    EXPECT_EQ(length, 2u + 36 + 52);
    // The first area is worked on; the second, made without access, is only mapped.
    qmf_AviBlockFile* bf = nullptr;
    ASSERT_EQ(qmf_AviDb_GetThumbnailBlockFile(db, 1, &bf), 0u);
    uint32_t v = 0;
    EXPECT_EQ(qmf_AviBlockFile_ReadU32(bf, 2, 0, &v), 0u);
    EXPECT_EQ(qmf_avi_FGetFileSize(t1), 2u * 0x3000);
    ASSERT_EQ(qmf_AviDb_GetThumbnailBlockFile(db, 2, &bf), 0u);
    // The block file can be fetched for an unmapped area too; reading from it gives 13, and its
    // host file stays empty.
    EXPECT_EQ(qmf_AviBlockFile_ReadU32(bf, 1, 0, &v), 13u);
    EXPECT_EQ(qmf_avi_FGetFileSize(t2a), 0u);
    // Two areas exist, so these thirteen fill the table to its limit of 15 and the next one is
    // refused. OpeningRefusesDamagedSections refuses a stored count of 16 accordingly.
    for (uint32_t a = 3; a <= 15; ++a)
        ASSERT_EQ(qmf_AviDb_AddThumbnailArea(db, t2b, id, &format, 64, 1, &area, &number), 0u) << a;
    EXPECT_EQ(qmf_AviDb_AddThumbnailArea(db, t2b, id, &format, 64, 1, &area, &number), 13u);
    ASSERT_EQ(qmf_AviDb_Flush(db), 0u);
    qmf_AviDb_Delete(db);
    // Read back, the table's areas and files add up.
    const qmf_AviSectionConfig section{8192, 8};
    ASSERT_EQ(qmf_AviDb_New(&db), 0u);
    ASSERT_EQ(qmf_AviDb_OpenSection(db, f, &section), 0u);
    uint32_t areas = 0;
    qmf_AviDb_GetThumbnailAreaCount(db, &areas);
    EXPECT_EQ(areas, 15u);
    qmf_AviDb_Delete(db);
}

TEST_F(AviDb, NewEntriesTakeBlocksFromTheHighWaterMark) {
    qmf_AviFile* f = open_new("entries");
    qmf_AviDb* db = fresh(f);  // 8 blocks of 512 bytes, growth unit 8, area capacity 100
    qmf_AviEntryId root = 0, content = 0, folder = 0;
    // The second number is the kind and the third the count of blocks: kind 64 and a count of 0
    // are both refused.
    EXPECT_EQ(qmf_AviDb_CreateEntry(db, 0, 64, 1, &root), 6u);
    EXPECT_EQ(qmf_AviDb_CreateEntry(db, 0, 1, 0, &root), 6u);
    ASSERT_EQ(qmf_AviDb_CreateEntry(db, 0, 0x01, 1, &root), 0u);
    EXPECT_EQ(root, 1u);  // nothing was taken by the refused ones
    // A parent must be the first block of an existing entry. Three ways to miss that give the same
    // 16388: a free block, a number past the area, and, further down, the second block of an
    // entry.
    EXPECT_EQ(qmf_AviDb_CreateEntry(db, 7, 0x21, 1, &folder), 16388u);   // a free block
    EXPECT_EQ(qmf_AviDb_CreateEntry(db, 500, 0x21, 1, &folder), 16388u);  // no such block
    ASSERT_EQ(qmf_AviDb_CreateEntry(db, root, 0x21, 2, &folder), 0u);
    EXPECT_EQ(qmf_AviDb_CreateEntry(db, folder + 1, 0x11, 1, &content), 16388u);  // a continuation
    ASSERT_EQ(qmf_AviDb_CreateEntry(db, folder, 0x11, 1, &content), 0u);
    EXPECT_EQ(folder, 2u);
    // An entry's id is the number of its first block. The folder took 2 and 3, so the next entry
    // gets 4.
    EXPECT_EQ(content, 4u);
    ASSERT_EQ(qmf_AviDb_Flush(db), 0u);
    // The blocks in the file: the head at capacity + (id - 1) x block size.
    struct {
        qmf_AviEntryId id;
        uint8_t state;
        uint32_t next, allocated, used, parent;
        // The allocated size leaves out 14 bytes of header per block: 512 - 14 = 498, and 996 for
        // the two blocks of entry 2, whose next field names block 3.
        uint8_t kind;
    } want[] = {{1, 1, 0, 498, 24, 0, 0x01}, {2, 1, 3, 996, 16, 1, 0x21}, {4, 1, 0, 498, 76, 2, 0x11}};
    for (auto& w : want) {
        // The 14-byte block header and the first 14 bytes behind it, which just reach the end of
        // the parent id at offset 24.
        uint8_t b[14 + 14];
        ASSERT_EQ(qmf_avi_ReadAt(f, 4096 + uint64_t(w.id - 1) * 512, sizeof b, b), 0u);
        // Puts four bytes together, most significant first. The upper byte is made unsigned before
        // the shift, as a shift by 24 could otherwise run into the sign bit of an int.
        auto u32 = [&](int at) { return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | b[at + 2] << 8 | b[at + 3]; };
        // The low two bits of the first byte are the state: 1 for the first block of an entry, 2
        // for a continuation such as block 3 below.
        EXPECT_EQ(b[0] & 3, w.state) << w.id;
        EXPECT_EQ(u32(10), w.next) << w.id;
        EXPECT_EQ(u32(14), w.allocated) << w.id;
        EXPECT_EQ(u32(18), w.used) << w.id;
        EXPECT_EQ(b[14 + 9], w.kind) << w.id;
        EXPECT_EQ(u32(14 + 10), w.parent) << w.id;
    }
    uint8_t continuation = 0;
    ASSERT_EQ(qmf_avi_ReadAt(f, 4096 + 2 * 512, 1, &continuation), 0u);
    EXPECT_EQ(continuation & 3, 2);
    qmf_AviDb_Delete(db);
}

TEST_F(AviDb, BumpAllocationGrowsTheAreaUpToItsCapacity) {
    qmf_AviFile* f = open_new("bump");
    qmf_AviDb* db = fresh(f);
    qmf_AviRecordFile* rf = nullptr;
    qmf_AviDb_GetRecordFile(db, &rf);
    int32_t six = -1;
    qmf_AviRecordFile_FindRecord(rf, 6, &six);
    // 3 blocks with high-water 9 of 10: block 10 first, the area grows by its unit of 8.
    uint32_t added = 0, first = 0;
    ASSERT_EQ(qmf_AviDb_GrowEntryArea(db, 2, &added), 0u);
    EXPECT_EQ(added, 8u);  // rounded up to the unit: 16 blocks
    // Offset 4 of record 6 is the high-water mark. Setting it to 9 stands in for nine blocks
    // taken, so the next one is 10.
    ASSERT_EQ(qmf_AviRecordFile_WriteU32(rf, six, 4, 9), 0u);
    ASSERT_EQ(qmf_AviDb_AllocateEntryBlocks(db, 3, &first), 0u);
    EXPECT_EQ(first, 10u);
    uint32_t h = 0, fileBlocks = 0;
    qmf_AviRecordFile_ReadU32(rf, six, 4, &h);
    qmf_AviRecordFile_ReadU32(rf, six, 14 + 12, &fileBlocks);
    // Blocks 10 to 12 fit in the 16 there are: the mark moves up to 12 and the block count stays.
    EXPECT_EQ(h, 12u);
    EXPECT_EQ(fileBlocks, 16u);
    // 12 + 5 = 17 is one more than the 16 blocks, so one unit of 8 is added.
    ASSERT_EQ(qmf_AviDb_AllocateEntryBlocks(db, 5, &first), 0u);  // 13-17: grows to 24
    qmf_AviRecordFile_ReadU32(rf, six, 14 + 12, &fileBlocks);
    EXPECT_EQ(fileBlocks, 24u);
    EXPECT_EQ(qmf_avi_FGetFileSize(f), 4096u + 24 * 512);
    EXPECT_EQ(qmf_AviDb_AllocateEntryBlocks(db, 84, &first), 16391u);  // 17 + 84 > 100
    // 17 + 83 = 100 fills the capacity exactly. Starting at 18 shows that the refused request
    // before it took nothing.
    ASSERT_EQ(qmf_AviDb_AllocateEntryBlocks(db, 83, &first), 0u);
    EXPECT_EQ(first, 18u);
    EXPECT_EQ(qmf_AviDb_AllocateEntryBlocks(db, 1, &first), 16391u);
    qmf_AviDb_Delete(db);
}

// The record part of adding a file: an entry area's, an extension area's and a thumbnail
// area's file entry, the latter behind the area's last one and in front of the next area.
TEST_F(AviDb, FileEntriesAreAppendedToTheirAreasDescriptor) {
    qmf_AviFile* f = open_new("prop");
    qmf_AviFile* t1 = open_new("thumb1");
    qmf_AviFile* t2 = open_new("thumb2");
    qmf_AviDb* db = fresh(f);
    const uint8_t* id = reinterpret_cast<const uint8_t*>("AVIN0009.INX");
    const qmf_AviPictureFormat format{1, 2, 3, 4};
    const qmf_AviAreaConfig area{64 * 1024, 2, 4};
    uint32_t number = 0;
    ASSERT_EQ(qmf_AviDb_CreateThumbnailAreaTable(db), 0u);
    ASSERT_EQ(qmf_AviDb_AddThumbnailArea(db, t1, id, &format, 256, 2, &area, &number), 0u);
    ASSERT_EQ(qmf_AviDb_AddThumbnailArea(db, t2, id, &format, 256, 3, &area, &number), 0u);
    ASSERT_EQ(qmf_AviDb_CreateExtensionAreaDescriptor(db), 0u);
    // Areas are numbered from 1, so with two of them both 0 and 3 are out of range.
    EXPECT_EQ(qmf_AviDb_AppendThumbnailFileEntry(db, 0, id, 5), 12u);
    EXPECT_EQ(qmf_AviDb_AppendThumbnailFileEntry(db, 3, id, 5), 12u);
    // Goes to the first area on purpose: its new entry has to be squeezed in before area 2, which
    // moves back by 16 bytes.
    ASSERT_EQ(qmf_AviDb_AppendThumbnailFileEntry(db, 1, id, 5), 0u);
    ASSERT_EQ(qmf_AviDb_AppendEntryAreaFileEntry(db, id, 6), 0u);
    ASSERT_EQ(qmf_AviDb_AppendExtensionFileEntry(db, id, 7), 0u);
    qmf_AviRecordFile* rf = nullptr;
    qmf_AviDb_GetRecordFile(db, &rf);
    // Area 1 starts at 2, with file entries at 22 and, newly added, 38; area 2 has moved from 38
    // to 54. Record 6 had one file entry at 14, so its new one is at 30, while record 34 had none
    // and gets its first at 14.
    struct {
        uint16_t record;
        uint32_t countAt, entryAt, blocks;
        uint16_t files;
    } cases[] = {
        {33, 2 + 18, 2 + 20 + 16, 5, 2},   // area 1: its second entry, before area 2
        {33, 54 + 18, 54 + 20, 3, 1},      // area 2 moved behind it
        {6, 12, 14 + 16, 6, 2},
        {34, 12, 14, 7, 1},
    };
    for (auto& c : cases) {
        int32_t index = -1;
        qmf_AviRecordFile_FindRecord(rf, c.record, &index);
        ASSERT_GE(index, 0);
        uint16_t files = 0;
        uint32_t blocks = 0;
        uint8_t fileId[12] = {};
        EXPECT_EQ(qmf_AviRecordFile_ReadU16(rf, index, c.countAt, &files), 0u);
        EXPECT_EQ(files, c.files) << c.record << "@" << c.countAt;
        EXPECT_EQ(qmf_AviRecordFile_ReadBytes(rf, index, c.entryAt, 12, fileId), 0u);
        // Every area was given the same id, so this shows that an entry starts at the offset, and
        // the block count below tells which one it is.
        EXPECT_EQ(std::memcmp(fileId, id, 12), 0) << c.record << "@" << c.countAt;
        EXPECT_EQ(qmf_AviRecordFile_ReadU32(rf, index, c.entryAt + 12, &blocks), 0u);
        EXPECT_EQ(blocks, c.blocks) << c.record << "@" << c.countAt;
    }
    qmf_AviDb_Delete(db);
}
