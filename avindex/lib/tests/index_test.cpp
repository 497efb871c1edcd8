// The index object: creating a new index and reading it back file by file, its state
// bytes and permissions, and what a flush keeps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "avindex/lib/tests/avi_test_files.h"

namespace {

const uint8_t* avi_index_file_id(const char* id) { return reinterpret_cast<const uint8_t*>(id); }

// Reads four bytes with the highest first, the order of numbers in the index files: 00 00 20 00
// gives 8192. The casts come before the shifts because a byte of 0x80 or more, promoted to int and
// shifted by 24, would not fit a signed int.
uint32_t avi_index_u32(const uint8_t* b) {
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

}  // namespace

// The fixture holds no index: the tests make theirs through create() or read() and delete them
// themselves. Many of them write a file with one index object, delete it and read the file with a
// new one, so that what they check comes from the file and not from memory.
class AviIndex : public AviHeapCase {
protected:
    const qmf_AviSectionConfig section_{16384, 8};
    // The last field is the growth step, 16 blocks here.
    const qmf_AviAreaConfig area_{64 * 1024, 4, 16};

    // Works in two ways. Without out, the new index is flushed and deleted, and the finished file
    // is what remains. With out, the index is handed over open and unflushed, also when creation
    // failed, and the caller has to flush and delete it. The area has 32 blocks of 512 bytes. A
    // code of 0x7FFF stands for no index code.
    uint32_t create(qmf_AviFile* f, uint16_t minor = 266, uint32_t code = 5, uint32_t mapBlocks = 0,
                    qmf_AviIndex** out = nullptr) {
        qmf_AviIndex* index = nullptr;
        EXPECT_EQ(qmf_AviApi_NewAVIndex(&index), 0u);
        const qmf_AviCreateParams params{8192, 2, minor, 0x1234, 700000, 1000, 9};
        uint32_t r = qmf_AviApi_CreatePropFile(index, f, avi_index_file_id("AVIN0001.INP"), &params, code, 512, 32,
                                               &section_, &area_, 1, mapBlocks);
        if (out != nullptr) {
            *out = index;
            return r;
        }
        // A failed creation is not flushed, so its own error is what the caller gets; the object
        // is deleted in both cases.
        if (r == 0) r = qmf_AviApi_Flush(index);
        qmf_AviApi_DeleteAVIndex(index);
        return r;
    }
    // The index object exists even when reading fails, so the caller deletes it whatever the
    // result.
    uint32_t read(qmf_AviFile* f, qmf_AviIndex** index) {
        EXPECT_EQ(qmf_AviApi_NewAVIndex(index), 0u);
        return qmf_AviApi_ReadPropFile(*index, f, &section_, &area_);
    }
    // The record section's record by id, as the caller of the library sees it.
    static qmf_AviRecordFile* records(qmf_AviIndex* index) {
        qmf_AviDb* db = nullptr;
        EXPECT_EQ(qmf_AviApi_GetDatabaseCore(index, &db), 0u);
        qmf_AviRecordFile* rf = nullptr;
        qmf_AviDb_GetRecordFile(db, &rf);
        return rf;
    }
    // Turns a record id into its position, which the read and write calls take. The two differ: id
    // 17 is at position 6 in a new index. A record that is absent gives -1, so check for it before
    // casting the result to unsigned.
    static int32_t find(qmf_AviRecordFile* rf, uint16_t id) {
        int32_t at = -1;
        qmf_AviRecordFile_FindRecord(rf, id, &at);
        return at;
    }
};

TEST_F(AviIndex, ANewIndexReadsBackWithItsRecordsAndRootFolder) {
    qmf_AviFile* f = open_new("prop");
    ASSERT_EQ(create(f), 0u);
    // The file as any reader sees it: the section header, then the root's head block.
    uint8_t header[12];
    ASSERT_EQ(qmf_avi_ReadAt(f, 0, sizeof header, header), 0u);
    // The section begins with its capacity; the version follows at byte 8 as two 16-bit numbers,
    // major before minor.
    EXPECT_EQ(avi_index_u32(header), 8192u);
    EXPECT_EQ(header[8] << 8 | header[9], 2);
    EXPECT_EQ(header[10] << 8 | header[11], 266);
    qmf_AviIndex* index = nullptr;
    ASSERT_EQ(read(f, &index), 0u);
    uint32_t readable = 0, writable = 0;
    ASSERT_EQ(qmf_AviApi_GetAccessPermission(index, &readable, &writable), 0u);
    EXPECT_EQ(readable, 1u);
    EXPECT_EQ(writable, 1u);
    EXPECT_EQ(qmf_AviApi_SetThumbPictFileAccessFlag(index, 0), 17u);
    // An index object reads its property file once. Here and below, 17 is the result of a call
    // that does not fit the state the index is in.
    EXPECT_EQ(qmf_AviApi_ReadPropFile(index, f, &section_, &area_), 17u);
    qmf_AviRecordFile* rf = records(index);
    uint32_t count = 0;
    qmf_AviRecordFile_GetRecordCount(rf, &count);
    ASSERT_EQ(count, 7u);
    uint16_t ids[7];
    qmf_AviRecordFile_GetRecordIds(rf, 0, 7, ids);
    // Id 17 is present because create() passed an index code; without one the record is left out,
    // as a later test checks.
    const uint16_t want[7] = {1, 2, 3, 4, 5, 6, 17};
    for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(ids[i], want[i]);
    uint8_t r1[36];
    ASSERT_EQ(qmf_AviRecordFile_ReadBytes(rf, 0, 0, 36, r1), 0u);
    // The 16-bit value and the time from the parameters are each stored twice, at bytes 0 and 2
    // and at bytes 4 and 8. Byte 24 holds the id of the root entry.
    EXPECT_EQ(r1[0] << 8 | r1[1], 0x1234);
    EXPECT_EQ(r1[2] << 8 | r1[3], 0x1234);
    EXPECT_EQ(avi_index_u32(r1 + 4), 700000u);
    EXPECT_EQ(avi_index_u32(r1 + 8), 700000u);
    EXPECT_EQ(avi_index_u32(r1 + 16), 1000u);
    EXPECT_EQ(avi_index_u32(r1 + 20), 9u);
    EXPECT_EQ(avi_index_u32(r1 + 28), 0u);
    EXPECT_EQ(avi_index_u32(r1 + 32), 1u);
    const qmf_AviEntryId root = avi_index_u32(r1 + 24);
    EXPECT_EQ(root, 1u);
    uint16_t code = 0;
    // Position 6 is the seventh record, id 17, and holds the index code.
    qmf_AviRecordFile_ReadU16(rf, 6, 0, &code);
    EXPECT_EQ(code, 5);
    // The root: head block at the capacity, a folder with its times and its folder list.
    uint8_t block[14 + 30];
    // Block numbers start at 1 and the area starts at the capacity: block n is at 8192 + (n - 1) *
    // 512, so the root's block 1 is at 8192. The cast makes the product 64 bits wide.
    ASSERT_EQ(qmf_avi_ReadAt(f, 8192 + uint64_t(root - 1) * 512, sizeof block, block), 0u);
    EXPECT_EQ(block[0] & 3, 1);
    // The entry's length is 24 fixed bytes plus one sub-record of 8. That sub-record begins at
    // offset 24 with its own length, 8, followed by its key, 257, at offset 28.
    EXPECT_EQ(avi_index_u32(block + 14 + 4), 24u + 8);
    EXPECT_EQ(block[14 + 9], 1);
    EXPECT_EQ(avi_index_u32(block + 14 + 16), 700000u);
    EXPECT_EQ(avi_index_u32(block + 14 + 20), 700000u);
    EXPECT_EQ(avi_index_u32(block + 14 + 24), 8u);
    EXPECT_EQ(block[14 + 28] << 8 | block[14 + 29], 257);
    qmf_AviDb* db = nullptr;
    qmf_AviApi_GetDatabaseCore(index, &db);
    uint32_t found = 0, at = 9;
    // Looks up the sub-record just seen in the raw bytes, this time through the library. It is the
    // first one, so its place is 0, and the 9 in at shows that the call wrote it.
    ASSERT_EQ(qmf_AviEa_FindKeyedSubRecord(db, root, 257, 2, &found, &at), 0u);
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(at, 0u);
    qmf_AviApi_DeleteAVIndex(index);
}

// A section too small for the fixed records grows while the index is made, also when the
// room for the entry area's first file entry is what makes it grow; the area then starts
// behind the grown section and the index reads back with its root folder.
TEST_F(AviIndex, ASmallSectionGrowsWhileTheIndexIsMade) {
    const qmf_AviSectionConfig section{16384, 1};  // grows by one 64-byte block
    const qmf_AviAreaConfig area{4096, 2, 4};
    // The first value, 12, ends right behind the version words, so no record fits without growth.
    // The larger ones run out of room at later points of the creation.
    for (uint32_t capacity : {12u, 28u, 32u, 92u, 96u, 156u, 164u, 220u}) {
        const std::string name = "cap" + std::to_string(capacity);
        qmf_AviFile* f = open_new(name);
        qmf_AviIndex* index = nullptr;
        ASSERT_EQ(qmf_AviApi_NewAVIndex(&index), 0u);
        const qmf_AviCreateParams params{capacity, 2, 266, 1, 0, 1000, 0};
        EXPECT_EQ(qmf_AviApi_CreatePropFile(index, f, avi_index_file_id("AVIN0001.INP"), &params, 5, 64, 32, &section,
                                            &area, 1, 0),
                  0u)
            << name;
        EXPECT_EQ(qmf_AviApi_Flush(index), 0u) << name;
        qmf_AviApi_DeleteAVIndex(index);
        // A new object is needed because the one that made the file would refuse to read it.
        ASSERT_EQ(qmf_AviApi_NewAVIndex(&index), 0u);
        EXPECT_EQ(qmf_AviApi_ReadPropFile(index, f, &section, &area), 0u) << name;
        qmf_AviEntryId root = 0;
        uint8_t kind = 0;
        EXPECT_EQ(qmf_AviApi_GetRootEntry(index, &root), 0u) << name;
        // The kind is read from the root's block. It comes out as a folder only if the start of
        // the entry area was stored as it is after the growth.
        EXPECT_EQ(qmf_AviApi_GetEntryKind(index, root, &kind), 0u) << name;
        EXPECT_EQ(kind, 1u) << name;
        qmf_AviApi_DeleteAVIndex(index);
    }
}

TEST_F(AviIndex, CreationParametersAreCheckedBeforeTheFileIsTouched) {
    // Minor 267 is one above the highest accepted and has a result of its own. Any major but 2
    // gives the other result; the row with major 3 and minor 0 shows that a low minor does not
    // help.
    struct {
        const char* what;
        uint16_t major, minor;
        uint32_t result;
    } cases[] = {{"minor 267", 2, 267, 20226}, {"major 1", 1, 266, 20225}, {"major 3", 3, 0, 20225}};
    for (auto& c : cases) {
        qmf_AviFile* f = open_new(c.what);
        qmf_AviIndex* index = nullptr;
        ASSERT_EQ(qmf_AviApi_NewAVIndex(&index), 0u);
        const qmf_AviCreateParams params{8192, c.major, c.minor, 1, 0, 1000, 0};
        EXPECT_EQ(qmf_AviApi_CreatePropFile(index, f, avi_index_file_id("AVIN0001.INP"), &params, 0x7FFF, 512, 32,
                                            &section_, &area_, 1, 0),
                  c.result)
            << c.what;
        // The parameters are refused before the first write, so the new file is still empty.
        EXPECT_EQ(qmf_avi_FGetFileSize(f), 0u) << c.what;
        EXPECT_EQ(qmf_AviApi_Flush(index), 17u) << c.what;  // still state 1
        qmf_AviApi_DeleteAVIndex(index);
    }
}

TEST_F(AviIndex, VersionsDecideTheStateAndThePermissions) {
    struct {
        // Versions as found in a file, with the permissions expected. A higher minor can be read
        // but not written; another major gives neither permission, and its flush is refused with
        // 17.
        const char* what;
        uint16_t major, minor;
        uint32_t readable, writable, flush;
    } cases[] = {
        {"2.266", 2, 266, 1, 1, 0}, {"2.267", 2, 267, 1, 0, 0}, {"1.0", 1, 0, 0, 0, 17}, {"3.266", 3, 266, 0, 0, 17}};
    for (auto& c : cases) {
        qmf_AviFile* f = open_new(c.what);
        ASSERT_EQ(create(f), 0u);
        // create() refuses these versions, so a good file is made first and its version words at
        // byte 8 are overwritten, high byte first. 2.267 becomes 00 02 01 0B.
        const uint8_t words[4] = {uint8_t(c.major >> 8), uint8_t(c.major), uint8_t(c.minor >> 8), uint8_t(c.minor)};
        ASSERT_EQ(qmf_avi_WriteAt(f, 8, 4, words), 0u);
        qmf_AviIndex* index = nullptr;
        // Reading succeeds for all four versions. A caller learns from the permissions, not from
        // this result, whether the index can be used.
        ASSERT_EQ(read(f, &index), 0u) << c.what;
        uint32_t readable = 9, writable = 9;
        ASSERT_EQ(qmf_AviApi_GetAccessPermission(index, &readable, &writable), 0u) << c.what;
        EXPECT_EQ(readable, c.readable) << c.what;
        EXPECT_EQ(writable, c.writable) << c.what;
        EXPECT_EQ(qmf_AviApi_Flush(index), c.flush) << c.what;  // a read-only index still writes
        qmf_AviApi_DeleteAVIndex(index);
    }
}

TEST_F(AviIndex, FurtherEntryAreaFilesAreReadOneByOne) {
    qmf_AviFile* f = open_new("prop");
    qmf_AviFile* second = open_new("second");
    qmf_AviFile* third = open_new("third");
    qmf_AviIndex* index = nullptr;
    ASSERT_EQ(create(f, 266, 0x7FFF, 0, &index), 0u);
    // The files continue one numbering: the first has blocks 1 to 32, the second 33 to 40, the
    // third 41 to 44.
    ASSERT_EQ(qmf_AviApi_AddPropFile(index, second, avi_index_file_id("AVIN0002.INP"), 8), 0u);
    ASSERT_EQ(qmf_AviApi_AddPropFile(index, third, avi_index_file_id("AVIN0003.INP"), 4), 0u);
    EXPECT_EQ(qmf_avi_FGetFileSize(second), 8u * 512);
    // Block 33, the first of the second file, holds an entry made there.
    qmf_AviDb* db = nullptr;
    qmf_AviApi_GetDatabaseCore(index, &db);
    uint32_t h = 0;
    qmf_AviRecordFile* rf = records(index);
    ASSERT_EQ(find(rf, 17), -1);  // no index code
    // Position 5 is record id 6, and its word at byte 4 is the highest block in use. Setting it to
    // 32 makes the first file look full, so the next entry goes to block 33 without 31 entries
    // having to be made.
    ASSERT_EQ(qmf_AviRecordFile_WriteU32(rf, 5, 4, 32), 0u);
    qmf_AviEntryId e = 0;
    ASSERT_EQ(qmf_AviDb_CreateEntry(db, 1, 0x02, 1, &e), 0u);
    EXPECT_EQ(e, 33u);
    qmf_AviRecordFile_ReadU32(rf, 5, 4, &h);
    EXPECT_EQ(h, 33u);
    ASSERT_EQ(qmf_AviApi_Flush(index), 0u);
    qmf_AviApi_DeleteAVIndex(index);

    ASSERT_EQ(read(f, &index), 0u);
    // Files cannot be added while some of the index's own are still unread. After the second file
    // is read the call is still refused, because the third is missing.
    EXPECT_EQ(qmf_AviApi_AddPropFile(index, second, avi_index_file_id("AVIN0002.INP"), 8), 17u);
    uint32_t readable = 0, writable = 0;
    EXPECT_EQ(qmf_AviApi_GetAccessPermission(index, &readable, &writable), 0u);
    // The files are read in the order they were added; one call connects one file.
    ASSERT_EQ(qmf_AviApi_ReadNextPropFile(index, second), 0u);
    EXPECT_EQ(qmf_AviApi_AddPropFile(index, second, avi_index_file_id("AVIN0002.INP"), 8), 17u);
    ASSERT_EQ(qmf_AviApi_ReadNextPropFile(index, third), 0u);
    EXPECT_EQ(qmf_AviApi_ReadNextPropFile(index, third), 17u);  // state 18 now
    qmf_AviApi_GetDatabaseCore(index, &db);
    uint8_t kind = 0;
    // The entry lives in block 33, so its kind can be read only through the second file, which was
    // connected after the reopening.
    ASSERT_EQ(qmf_AviEa_GetEntryKind(db, e, &kind), 0u);
    EXPECT_EQ(kind, 2);
    qmf_AviApi_DeleteAVIndex(index);
}

TEST_F(AviIndex, WhatIsNotFlushedIsLost) {
    qmf_AviFile* f = open_new("prop");
    qmf_AviIndex* index = nullptr;
    ASSERT_EQ(create(f, 266, 5, 0, &index), 0u);
    // Deleting the index does not write what is pending, which is why the create helper flushes
    // first.
    qmf_AviApi_DeleteAVIndex(index);
    ASSERT_EQ(read(f, &index), 16385u);  // the empty section of the creation only
    qmf_AviApi_DeleteAVIndex(index);
}

TEST_F(AviIndex, AnIndexWithoutOneOfItsFirstRecordsIsDamaged) {
    // Covers the ids 2 to 5, one file for each, so a failure names the record that was missing.
    for (uint16_t missing = 2; missing <= 5; ++missing) {
        qmf_AviFile* f = open_new("missing" + std::to_string(missing));
        qmf_AviIndex* index = nullptr;
        ASSERT_EQ(create(f, 266, 5, 0, &index), 0u);
        qmf_AviRecordFile* rf = records(index);
        // RemoveRecord takes a position, so the id is looked up first. The flush then writes a
        // file that is well formed except for the missing record.
        ASSERT_EQ(qmf_AviRecordFile_RemoveRecord(rf, static_cast<uint32_t>(find(rf, missing))), 0u);
        ASSERT_EQ(qmf_AviApi_Flush(index), 0u);
        qmf_AviApi_DeleteAVIndex(index);
        // A failed read leaves the object as new, so the flush below is refused and cannot write
        // over the damaged file.
        ASSERT_EQ(read(f, &index), 16385u) << missing;
        EXPECT_EQ(qmf_AviApi_Flush(index), 17u) << missing;  // still state 1
        qmf_AviApi_DeleteAVIndex(index);
    }
}

TEST_F(AviIndex, AnIndexWithAMapHandsOutFreedBlocksAfterAReopen) {
    qmf_AviFile* f = open_new("map");
    // The last argument gives the map two blocks. Without a map there would be no record of freed
    // blocks to read back.
    ASSERT_EQ(create(f, 266, 5, 2), 0u);
    qmf_AviIndex* index = nullptr;
    ASSERT_EQ(read(f, &index), 0u);
    qmf_AviDb* db = nullptr;
    qmf_AviApi_GetDatabaseCore(index, &db);
    qmf_AviEntryId a = 0, b = 0, c = 0;
    ASSERT_EQ(qmf_AviDb_CreateEntry(db, 1, 0x02, 2, &a), 0u);
    EXPECT_EQ(a, 4u);  // the root at 1, the map entry at 2 and 3
    // This entry lies behind the first one, in block 6. Deleting the first therefore leaves a hole
    // at 4 and 5 and not just a shorter end.
    ASSERT_EQ(qmf_AviDb_CreateEntry(db, 1, 0x02, 1, &b), 0u);
    ASSERT_EQ(qmf_AviDb_DeleteEntry(db, a), 0u);
    ASSERT_EQ(qmf_AviApi_Flush(index), 0u);
    qmf_AviApi_DeleteAVIndex(index);
    ASSERT_EQ(read(f, &index), 0u);
    qmf_AviApi_GetDatabaseCore(index, &db);
    // The new entry needs two blocks, as many as the hole has, and gets block 4. After the
    // reopening, knowledge of the hole can come only from the map in the file.
    ASSERT_EQ(qmf_AviDb_CreateEntry(db, 1, 0x02, 2, &c), 0u);
    EXPECT_EQ(c, a);
    qmf_AviApi_DeleteAVIndex(index);
}

TEST_F(AviIndex, EachFailedAllocationAndRefusedWriteIsReported) {
    // Each round lets the nth allocation fail, on files of its own. As n grows, the failure moves
    // through creation, the thumbnail and extension files and the flush, until n lies beyond the
    // last allocation and the round succeeds.
    for (uint32_t n = 1;; ++n) {
        qmf_AviFile* f = open_new("alloc" + std::to_string(n));
        qmf_avi_HostHeap_FailNth(n);
        qmf_AviIndex* index = nullptr;
        const qmf_AviCreateParams params{8192, 2, 266, 1, 0, 1000, 0};
        uint32_t r = qmf_AviApi_NewAVIndex(&index);
        if (r == 0)
            r = qmf_AviApi_CreatePropFile(index, f, avi_index_file_id("AVIN0001.INP"), &params, 3, 512, 32, &section_,
                                          &area_, 1, 1);
        const qmf_AviPictureFormat format{1, 2, 3, 4};
        uint32_t area = 0;
        if (r == 0)
            r = qmf_AviApi_CreateThumbPictFile(index, open_new("t" + std::to_string(n)),
                                               avi_index_file_id("AVIN0001.INT"), &format, 512, 4, &area_, 1, &area);
        if (r == 0)
            r = qmf_AviApi_CreateExtensionFile(index, open_new("x" + std::to_string(n)),
                                               avi_index_file_id("AVIN0001.EXT"), 256, 4, &area_, 1);
        if (r == 0) r = qmf_AviApi_Flush(index);
        // The injected failure is switched off before the cleanup, so that deleting and the
        // following rounds run normally.
        qmf_avi_HostHeap_FailNth(0);
        // When the first allocation fails there is no object, so index is still null.
        if (index != nullptr) qmf_AviApi_DeleteAVIndex(index);
        index = nullptr;
        // Whatever step failed, no heap block may stay behind. The check also holds for the round
        // that succeeds.
        EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u) << n;
        if (r != 0) {
            // A failed allocation is reported as 1, whichever step it happened in.
            EXPECT_EQ(r, 1u) << n;
            // Ends the test if the failures never stop, since the loop has no bound of its own.
            ASSERT_LT(n, 100u);
            continue;
        }
        // Reading it back, failed in turn as well.
        bool done = false;
        // The same method for reading, on the file the successful round has just written. It ends
        // with the first m that no allocation reaches.
        for (uint32_t m = 1; !done; ++m) {
            qmf_avi_HostHeap_FailNth(m);
            uint32_t rr = qmf_AviApi_NewAVIndex(&index);
            if (rr == 0) rr = qmf_AviApi_ReadPropFile(index, f, &section_, &area_);
            qmf_avi_HostHeap_FailNth(0);
            if (index != nullptr) qmf_AviApi_DeleteAVIndex(index);
            index = nullptr;
            EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u) << m;
            done = rr == 0;
            if (!done) {
                EXPECT_EQ(rr, 1u) << m;
            }
            ASSERT_LT(m, 100u);
        }
        break;
    }
    // Now the nth write is refused. create() is called without out, so it also flushes, and the
    // writes of the creation and of the flush are both covered. A refused write is reported as 2.
    for (uint32_t n = 1;; ++n) {
        qmf_AviFile* f = open_new("write" + std::to_string(n));
        qmf_avi_HostFile_FailNthWrite(n);
        uint32_t r = create(f, 266, 3, 1);
        qmf_avi_HostFile_FailNthWrite(0);
        qmf_avi_PopAviIOError(f);
        if (r == 0) break;
        EXPECT_EQ(r, 2u) << n;
        ASSERT_LT(n, 200u);
    }
}

TEST_F(AviIndex, ThumbnailAndExtensionFilesAreCreatedAndReadBackFileByFile) {
    qmf_AviFile* f = open_new("prop");
    qmf_AviFile* t1 = open_new("t1");
    qmf_AviFile* t2 = open_new("t2");
    qmf_AviFile* e1 = open_new("e1");
    qmf_AviFile* e2 = open_new("e2");
    qmf_AviIndex* index = nullptr;
    ASSERT_EQ(create(f, 266, 5, 0, &index), 0u);
    const qmf_AviPictureFormat format{1, 2, 3, 4};
    const qmf_AviAreaConfig noGrowth{4096, 1, 0};
    uint32_t area = 0;
    uint8_t state = 0, thumb = 0, ext = 0;
    ASSERT_EQ(qmf_AviApi_GetFileStates(index, &state, &thumb, &ext), 0u);
    EXPECT_EQ(state, 18);
    // The state bytes are characters. The thumbnail state goes from '!' with no area, to '"' with
    // an area whose files are unread, '#' when files are still missing and '$' when all are read.
    // The extension state goes from '1' to '4' in the same way.
    EXPECT_EQ(thumb, '!');
    EXPECT_EQ(ext, '1');
    // A further file needs an area to belong to, and none has been created yet.
    EXPECT_EQ(qmf_AviApi_AddThumbPictFile(index, 1, t2, avi_index_file_id("AVIN0002.INT"), 3), 17u);
    // This call differs from the next one in the area configuration alone. It fails with 6 and
    // leaves the index as it was, so the same file and id can be used again.
    EXPECT_EQ(qmf_AviApi_CreateThumbPictFile(index, t1, avi_index_file_id("AVIN0001.INT"), &format, 0x3000, 2,
                                             &noGrowth, 1, &area),
              6u);
    ASSERT_EQ(qmf_AviApi_CreateThumbPictFile(index, t1, avi_index_file_id("AVIN0001.INT"), &format, 0x3000, 2, &area_,
                                             1, &area),
              0u);
    EXPECT_EQ(area, 1u);
    EXPECT_EQ(qmf_AviApi_CreateThumbPictFile(index, t1, avi_index_file_id("AVIN0001.INT"), &format, 0x3000, 2, &area_,
                                             1, &area),
              17u);
    // The area now has 2 + 3 = 5 blocks in two files, the count checked near the end.
    ASSERT_EQ(qmf_AviApi_AddThumbPictFile(index, 1, t2, avi_index_file_id("AVIN0002.INT"), 3), 0u);
    ASSERT_EQ(qmf_AviApi_CreateExtensionFile(index, e1, avi_index_file_id("AVIN0001.EXT"), 256, 4, &area_, 1), 0u);
    EXPECT_EQ(qmf_AviApi_CreateExtensionFile(index, e1, avi_index_file_id("AVIN0001.EXT"), 256, 4, &area_, 1), 17u);
    ASSERT_EQ(qmf_AviApi_AddExtensionFile(index, e2, avi_index_file_id("AVIN0002.EXT"), 2), 0u);
    EXPECT_EQ(qmf_avi_FGetFileSize(t2), 3u * 0x3000);
    EXPECT_EQ(qmf_avi_FGetFileSize(e1), 4u * 256);
    ASSERT_EQ(qmf_AviApi_Flush(index), 0u);
    qmf_AviApi_DeleteAVIndex(index);

    ASSERT_EQ(read(f, &index), 0u);
    qmf_AviApi_GetFileStates(index, &state, &thumb, &ext);
    EXPECT_EQ(thumb, '"');
    EXPECT_EQ(ext, '2');
    qmf_AviRecordFile* rf = records(index);
    uint32_t flags = 0, thumbMap = 0, extMap = 0;
    qmf_AviRecordFile_ReadU32(rf, 0, 12, &flags);
    EXPECT_EQ(flags, 0xC0000000u);
    // Record 33 describes the thumbnail area and record 34 the extension area. The fields of
    // record 33 begin two bytes in, hence the 2 + in its offsets. Both records hold the id of
    // their area's map entry, which lives in the entry area of the property file.
    qmf_AviRecordFile_ReadU32(rf, static_cast<uint32_t>(find(rf, 33)), 2 + 14, &thumbMap);
    qmf_AviRecordFile_ReadU32(rf, static_cast<uint32_t>(find(rf, 34)), 8, &extMap);
    qmf_AviDb* db = nullptr;
    qmf_AviApi_GetDatabaseCore(index, &db);
    uint8_t kind = 0;
    ASSERT_EQ(qmf_AviEa_GetEntryKind(db, thumbMap, &kind), 0u);
    EXPECT_EQ(kind, 36);
    ASSERT_EQ(qmf_AviEa_GetEntryKind(db, extMap, &kind), 0u);
    EXPECT_EQ(kind, 36);
    uint32_t bitmapBytes = 0;
    ASSERT_EQ(qmf_AviPeda_GetByteArraySize(db, extMap, &bitmapBytes), 0u);
    // That leaves 476 bytes. With one bit for a block the map can cover 3808 blocks.
    EXPECT_EQ(bitmapBytes, 512u - 14 - 22);  // the map entry's block less its fixed part and header
    // The first file of an area has to be read before any further one; until then the call is
    // refused.
    EXPECT_EQ(qmf_AviApi_ReadNextThumbPictFile(index, 1, t2), 17u);
    ASSERT_EQ(qmf_AviApi_ReadThumbPictFile(index, 1, t1, &area_), 0u);
    qmf_AviApi_GetFileStates(index, &state, &thumb, &ext);
    EXPECT_EQ(thumb, '#');
    ASSERT_EQ(qmf_AviApi_ReadNextThumbPictFile(index, 1, t2), 0u);
    qmf_AviApi_GetFileStates(index, &state, &thumb, &ext);
    EXPECT_EQ(thumb, '$');
    ASSERT_EQ(qmf_AviApi_ReadExtensionFile(index, e1, &area_), 0u);
    qmf_AviApi_GetFileStates(index, &state, &thumb, &ext);
    EXPECT_EQ(ext, '3');
    ASSERT_EQ(qmf_AviApi_ReadNextExtensionFile(index, e2), 0u);
    qmf_AviApi_GetFileStates(index, &state, &thumb, &ext);
    EXPECT_EQ(ext, '4');
    qmf_AviBlockFile* bf = nullptr;
    uint32_t blocks = 0;
    ASSERT_EQ(qmf_AviDb_GetThumbnailBlockFile(db, 1, &bf), 0u);
    qmf_AviBlockFile_GetRecordCount(bf, &blocks);
    EXPECT_EQ(blocks, 5u);
    ASSERT_EQ(qmf_AviApi_Flush(index), 0u);
    qmf_AviApi_DeleteAVIndex(index);
    // A thumbnail file shorter than its blocks is damage.
    ASSERT_EQ(read(f, &index), 0u);
    qmf_AviFile* shortFile = open_new("short");
    // The file is empty, while the index says that the first file has 2 blocks.
    EXPECT_EQ(qmf_AviApi_ReadThumbPictFile(index, 1, shortFile, &area_), 16385u);
    qmf_AviApi_DeleteAVIndex(index);
}

// Deleting an entry gives the thumbnail and extension blocks its chain links to back to
// their areas' maps.
TEST_F(AviIndex, DeletingAnEntryGivesItsLinkedBlocksBack) {
    qmf_AviFile* f = open_new("prop");
    qmf_AviFile* t = open_new("thumb");
    qmf_AviFile* x = open_new("ext");
    qmf_AviIndex* index = nullptr;
    ASSERT_EQ(create(f, 266, 5, 1, &index), 0u);
    const qmf_AviPictureFormat format{1, 2, 3, 4};
    uint32_t area = 0;
    ASSERT_EQ(qmf_AviApi_CreateThumbPictFile(index, t, avi_index_file_id("AVIN0001.INT"), &format, 512, 8, &area_, 1,
                                             &area),
              0u);
    ASSERT_EQ(qmf_AviApi_CreateExtensionFile(index, x, avi_index_file_id("AVIN0001.EXT"), 256, 8, &area_, 1), 0u);
    qmf_AviRecordFile* rf = records(index);
    const uint32_t t33 = static_cast<uint32_t>(find(rf, 33)), t34 = static_cast<uint32_t>(find(rf, 34));
    // The ids of the map entries are stored in the file, so they stay valid after the reopening
    // below.
    uint32_t thumbMap = 0, extMap = 0;
    qmf_AviRecordFile_ReadU32(rf, t33, 2 + 14, &thumbMap);
    qmf_AviRecordFile_ReadU32(rf, t34, 8, &extMap);
    // Blocks 1-3 of each area in use (as their data streams would leave them).
    qmf_AviDb* db = nullptr;
    qmf_AviApi_GetDatabaseCore(index, &db);
    // The highest bit stands for block 1, so 1110 0000 marks blocks 1, 2 and 3.
    const uint8_t used = 0xE0;
    ASSERT_EQ(qmf_AviPeda_WriteBytes(db, thumbMap, 0, 1, &used), 0u);
    ASSERT_EQ(qmf_AviPeda_WriteBytes(db, extMap, 0, 1, &used), 0u);
    // The highest block in use is stored beside the map and has to agree with it: 3 in both areas.
    // It is at byte 10 behind the two leading bytes in record 33, and at byte 4 in record 34.
    ASSERT_EQ(qmf_AviRecordFile_WriteU32(rf, t33, 2 + 10, 3), 0u);
    ASSERT_EQ(qmf_AviRecordFile_WriteU32(rf, t34, 4, 3), 0u);
    // The maps were changed directly, so the index is written and read again to let the areas
    // start from the stored state.
    ASSERT_EQ(qmf_AviApi_Flush(index), 0u);
    qmf_AviApi_DeleteAVIndex(index);

    ASSERT_EQ(read(f, &index), 0u);
    uint8_t state = 0, thumb = 0, ext = 0;
    qmf_AviApi_GetFileStates(index, &state, &thumb, &ext);
    ASSERT_EQ(state, 18) << int(thumb) << " " << int(ext);
    ASSERT_EQ(qmf_AviApi_ReadThumbPictFile(index, 1, t, &area_), 0u) << int(thumb) << " " << int(ext);
    ASSERT_EQ(qmf_AviApi_ReadExtensionFile(index, x, &area_), 0u);
    qmf_AviApi_GetDatabaseCore(index, &db);
    rf = records(index);
    qmf_AviEntryId e = 0;
    // An entry of two blocks, so that one can carry the thumbnail link and the other the extension
    // link.
    ASSERT_EQ(qmf_AviDb_CreateEntry(db, 1, 0x11, 2, &e), 0u);
    ASSERT_EQ(qmf_AviEa_SetThumbnailAreaNumber(db, e, 1), 0u);
    uint32_t chain[2] = {};
    ASSERT_EQ(qmf_AviDb_GetEntryBlockList(db, e, 0, 2, chain), 0u);
    // A link is set in two steps, the block number and then its flag. The links go to thumbnail
    // block 3, the highest in use, and extension block 2, which has a used one behind it; the two
    // cases end differently below.
    ASSERT_EQ(qmf_AviDb_SetThumbnailLink(db, chain[0], 3), 0u);
    ASSERT_EQ(qmf_AviDb_SetThumbnailLinkFlag(db, chain[0], 1), 0u);
    ASSERT_EQ(qmf_AviDb_SetExtensionLink(db, chain[1], 2), 0u);
    ASSERT_EQ(qmf_AviDb_SetExtensionLinkFlag(db, chain[1], 1), 0u);
    ASSERT_EQ(qmf_AviDb_DeleteEntry(db, e), 0u);
    uint8_t bits = 0;
    uint32_t high = 0;
    ASSERT_EQ(qmf_AviPeda_ReadBytes(db, thumbMap, 0, 1, &bits), 0u);
    // Block 3 was freed, leaving 1100 0000. As it was the highest in use, the number beside the
    // map drops from 3 to 2.
    EXPECT_EQ(bits, 0xC0);
    qmf_AviRecordFile_ReadU32(rf, t33, 2 + 10, &high);
    EXPECT_EQ(high, 2u);
    ASSERT_EQ(qmf_AviPeda_ReadBytes(db, extMap, 0, 1, &bits), 0u);
    // Block 2 was freed, leaving 1010 0000. Block 3 is still in use, so the highest number stays
    // 3.
    EXPECT_EQ(bits, 0xA0);
    qmf_AviRecordFile_ReadU32(rf, t34, 4, &high);
    EXPECT_EQ(high, 3u);
    qmf_AviApi_DeleteAVIndex(index);
}

// The blocks an area grows by are written behind the last file the area has, also when
// that file was added without blocks: its file entry takes them, and the index reads back
// with every block where its files say.
TEST_F(AviIndex, AFileAddedWithoutBlocksTakesTheAreasGrowth) {
    qmf_AviFile* f = open_new("prop");
    qmf_AviFile* second = open_new("second");
    qmf_AviFile* t1 = open_new("t1");
    qmf_AviFile* t2 = open_new("t2");
    qmf_AviIndex* index = nullptr;
    ASSERT_EQ(create(f, 266, 0x7FFF, 0, &index), 0u);
    const qmf_AviPictureFormat format{1, 2, 3, 4};
    uint32_t area = 0, added = 0;
    ASSERT_EQ(qmf_AviApi_CreateThumbPictFile(index, t1, avi_index_file_id("AVIN0001.INT"), &format, 256, 2, &area_, 0,
                                             &area),
              0u);
    // Both second files are added with 0 blocks, so at this point they have an entry in the index
    // but no data.
    ASSERT_EQ(qmf_AviApi_AddPropFile(index, second, avi_index_file_id("AVIN0002.INP"), 0), 0u);
    ASSERT_EQ(qmf_AviApi_AddThumbPictFile(index, area, t2, avi_index_file_id("AVIN0002.INT"), 0), 0u);
    // 16 is exactly one growth step, so nothing is rounded.
    ASSERT_EQ(qmf_AviApi_ExtendEntryArea(index, 16, &added), 0u);
    EXPECT_EQ(added, 16u);
    ASSERT_EQ(qmf_AviApi_ExtendThumbnailArea(index, area, 16, &added), 0u);
    EXPECT_EQ(added, 16u);
    // The first file is not extended; the growth is 16 * 512 = 8192 bytes in the second one. The
    // thumbnail file gets 16 * 256 = 4096 in the same way.
    EXPECT_EQ(qmf_avi_FGetFileSize(second), 16u * 512);
    EXPECT_EQ(qmf_avi_FGetFileSize(t2), 16u * 256);
    qmf_AviFileEntryInfo files[2]{};
    ASSERT_EQ(qmf_AviApi_GetEntryAreaFileList(index, 0, 2, files), 0u);
    // The entries agree with the file sizes: the first files keep their 32 and 2 blocks, and the
    // 16 new ones count for the last file.
    EXPECT_EQ(files[0].blockCount, 32u);
    EXPECT_EQ(files[1].blockCount, 16u);
    ASSERT_EQ(qmf_AviApi_GetThumbnailAreaFileList(index, area, 0, 2, files), 0u);
    EXPECT_EQ(files[0].blockCount, 2u);
    EXPECT_EQ(files[1].blockCount, 16u);
    ASSERT_EQ(qmf_AviApi_Flush(index), 0u);
    qmf_AviApi_DeleteAVIndex(index);

    ASSERT_EQ(read(f, &index), 0u);
    // Reading checks the files against their entries, so growth booked to the wrong file would
    // leave one of them too short and fail here.
    EXPECT_EQ(qmf_AviApi_ReadNextPropFile(index, second), 0u);
    EXPECT_EQ(qmf_AviApi_ReadThumbPictFile(index, area, t1, &area_), 0u);
    EXPECT_EQ(qmf_AviApi_ReadNextThumbPictFile(index, area, t2), 0u);
    uint8_t state = 0, thumb = 0, ext = 0;
    ASSERT_EQ(qmf_AviApi_GetFileStates(index, &state, &thumb, &ext), 0u);
    // 18 means that all entry-area files are connected, and '$' the same for the thumbnail files.
    EXPECT_EQ(state, 18);
    EXPECT_EQ(thumb, '$');
    qmf_AviApi_DeleteAVIndex(index);
}
