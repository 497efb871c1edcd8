// The record container over host files: the opening rules, records kept in id order,
// payload ranges (with lengths that would wrap a 32-bit sum), the uncached mode and its
// return to the cache, positions past 2 GiB, and failed allocations and writes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "avindex/lib/tests/avi_test_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Appends v most significant byte first, so 0x11223344 becomes 11 22 33 44. The shift count is
// signed because the loop ends when it drops from 0 to -8.
void put32(Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}
void put16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}

// The length covers the record's own 6-byte header (4 of length, 2 of id) as well as the payload,
// so {6, 1} is a record with an empty payload and {10, 1} holds 4 bytes.
struct Rec {
    uint32_t length;
    uint16_t id;
};

// A section of the given records (each payload filled with its id's low byte).
Bytes section(std::vector<Rec> recs, uint32_t allocated = 0, int32_t usedOverride = -1) {
    Bytes body;
    for (const Rec& r : recs) {
        put32(body, r.length);
        put16(body, r.id);
        // The payload starts at 6 because the header is counted in the length. The cap keeps a
        // huge declared length from building a huge vector; the length field still states the full
        // value.
        for (uint32_t i = 6; i < r.length && i < 4096; ++i) body.push_back(static_cast<uint8_t>(r.id));
    }
    // A negative override means the true size. For {{6, 1}} that is 12 + 6 = 18; overriding it
    // with 17 or 15 makes the header claim less than the record needs.
    uint32_t used = usedOverride >= 0 ? uint32_t(usedOverride) : uint32_t(12 + body.size());
    Bytes b;
    put32(b, allocated ? allocated : used);
    put32(b, used);
    put16(b, 2);
    put16(b, 266);
    b.insert(b.end(), body.begin(), body.end());
    // Pads with zeros up to the declared size and never cuts: with used overridden to 17, the 18
    // bytes already built stay.
    if (b.size() < (allocated ? allocated : used)) b.resize(allocated ? allocated : used, 0);
    return b;
}

}  // namespace

// Fixture that writes and reads raw section bytes through the file calls, so a test can check what
// is really in the file independently of the record calls under test.
class AviRecordFile : public AviHeapCase {
protected:
    qmf_AviFile* file_with(const std::string& name, const Bytes& bytes) {
        qmf_AviFile* f = open_new(name);
        EXPECT_EQ(qmf_avi_WriteAt(f, 0, static_cast<uint32_t>(bytes.size()), bytes.data()), 0u);
        return f;
    }
    // Reads the whole file, spare bytes included, so comparisons also cover the unused tail. A
    // handle with pending cached changes must be flushed first, or this sees the old bytes.
    Bytes contents(qmf_AviFile* f) {
        Bytes b(qmf_avi_FGetFileSize(f));
        EXPECT_EQ(qmf_avi_ReadAt(f, 0, static_cast<uint32_t>(b.size()), b.data()), 0u);
        return b;
    }
};

TEST_F(AviRecordFile, OpensOnlyASoundSection) {
    struct {
        const char* what;
        Bytes bytes;
        uint32_t result;
    } cases[] = {
        {"records 1-6, 17", section({{42, 1}, {22, 2}, {30, 3}, {8, 4}, {10, 5}, {20, 6}, {8, 17}}), 0},
        {"6 and 17 swapped", section({{42, 1}, {22, 2}, {30, 3}, {8, 4}, {10, 5}, {8, 17}, {20, 6}}), 16385},
        {"11 bytes", Bytes(11, 0), 16385},
        {"used 100 allocated 50", section({}), 16385},
        {"ids 3, 3", section({{6, 3}, {6, 3}}), 16385},
        {"id 0", section({{6, 0}}), 16385},
        {"length 0", section({{6, 1}}), 16385},
        {"empty", section({}), 0},
        {"beyond used", section({{6, 1}}, 0, 17), 16385},
        {"header cut", section({{6, 1}}, 0, 15), 16385},
    };
    // Edits the generic sections into the damaged ones they stand for.
    Bytes& usedAbove = cases[3].bytes;
    // Both sizes start as 12 and are big-endian, so changing the low bytes at offsets 3 and 7 is
    // enough. The file itself stays 12 bytes long.
    usedAbove[3] = 50, usedAbove[7] = 100;  // allocated 50, used 100
    Bytes& zeroLength = cases[6].bytes;
    // Skips the 12-byte section header; offset 3 in the record is the low byte of its length,
    // turning 6 into 0. A walk that advanced by this length would never move on.
    zeroLength[12 + 3] = 0;
    int n = 0;
    for (auto& c : cases) {
        qmf_AviFile* f = file_with("open" + std::to_string(n++), c.bytes);
        for (uint32_t capacity : {12u, 4096u}) {  // uncached and cached
            qmf_AviRecordFile* rf = nullptr;
            ASSERT_EQ(qmf_AviRecordFile_New(capacity, &rf), 0u);
            EXPECT_EQ(qmf_AviRecordFile_Open(rf, f), c.result) << c.what << " capacity " << capacity;
            // A handle whose Open was refused is still deleted here. The file is compared only
            // after both handles are gone, so a write made by Open or Delete would show up.
            qmf_AviRecordFile_Delete(rf);
        }
        EXPECT_EQ(contents(f), c.bytes) << c.what << ": a refused section is not changed";
    }
}

TEST_F(AviRecordFile, LengthsThatWouldWrapAreRefused) {
    // A record length near 2^32 would wrap position + length back into the section.
    Bytes b = section({{6, 1}, {6, 2}});
    // The first record's length becomes 0xFFFFFFFA. Added to its position 12 in 32 bits this gives
    // 6, which looks as if it lay inside the 24-byte section.
    b[12] = 0xFF, b[13] = 0xFF, b[14] = 0xFF, b[15] = 0xFA;
    qmf_AviFile* f = file_with("wrap", b);
    qmf_AviRecordFile* rf = nullptr;
    ASSERT_EQ(qmf_AviRecordFile_New(64, &rf), 0u);
    EXPECT_EQ(qmf_AviRecordFile_Open(rf, f), 16385u);
    // Callers' positions and lengths near 2^32.
    qmf_AviFile* g = file_with("ok", section({{10, 1}}, 64));
    // The handle that just refused a section is used again for another file, so a failed Open must
    // not leave it unusable. This record has 4 payload bytes; 22 of 64 bytes are used.
    ASSERT_EQ(qmf_AviRecordFile_Open(rf, g), 0u);
    uint8_t x[8] = {};
    // 2 + 0xFFFFFFFE wraps to 0, which a plain check of the sum against the 4-byte payload would
    // accept. The write and the deletion below wrap to 0 in the same way.
    EXPECT_EQ(qmf_AviRecordFile_ReadBytes(rf, 0, 2, 0xFFFFFFFEu, x), 12u);
    EXPECT_EQ(qmf_AviRecordFile_WriteBytes(rf, 0, 0xFFFFFFFCu, 4, x), 12u);
    EXPECT_EQ(qmf_AviRecordFile_DeleteBytes(rf, 0, 1, 0xFFFFFFFFu), 12u);
    // The position is far past the 4-byte payload, but added to the payload's file offset 18 it
    // wraps to 13.
    EXPECT_EQ(qmf_AviRecordFile_InsertBytes(rf, 0, 0xFFFFFFFBu, 1, x), 12u);
    // Position 0 is valid, so the refusal is about room: 22 + 0xFFFFFFF8 wraps to 14, seemingly
    // below 64. It must come before any data is read, as x has only 8 bytes.
    EXPECT_EQ(qmf_AviRecordFile_InsertBytes(rf, 0, 0, 0xFFFFFFF8u, x), 16395u);
    uint32_t used = 0;
    qmf_AviRecordFile_GetUsedSize(rf, &used);
    EXPECT_EQ(used, 22u);
    qmf_AviRecordFile_Delete(rf);
}

TEST_F(AviRecordFile, KeepsRecordsInIdOrderAndPayloadRanges) {
    qmf_AviFile* f = open_new("records");
    qmf_AviRecordFile* rf = nullptr;
    ASSERT_EQ(qmf_AviRecordFile_New(256, &rf), 0u);
    ASSERT_EQ(qmf_AviRecordFile_Create(rf, 64, 2, 266, f), 0u);
    // Create gives the file its full allocated size at once, before any Flush.
    EXPECT_EQ(qmf_avi_FGetFileSize(f), 64u);
    uint32_t index = 99;
    ASSERT_EQ(qmf_AviRecordFile_AddRecord(rf, 1, &index), 0u);
    ASSERT_EQ(qmf_AviRecordFile_AddRecord(rf, 6, &index), 0u);
    ASSERT_EQ(qmf_AviRecordFile_AddRecord(rf, 3, &index), 0u);
    // The index is the place in id order, not the order of adding: 3 goes between 1 and 6 and
    // pushes 6 to index 2. Indexes held by a caller can therefore go stale after an addition.
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(qmf_AviRecordFile_AddRecord(rf, 6, &index), 16396u);
    uint16_t ids[3];
    ASSERT_EQ(qmf_AviRecordFile_GetRecordIds(rf, 0, 3, ids), 0u);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], 3);
    EXPECT_EQ(ids[2], 6);
    EXPECT_EQ(qmf_AviRecordFile_GetRecordIds(rf, 1, 3, ids), 12u);
    int32_t found = 0;
    qmf_AviRecordFile_FindRecord(rf, 6, &found);
    EXPECT_EQ(found, 2);
    qmf_AviRecordFile_FindRecord(rf, 4, &found);
    EXPECT_EQ(found, -1);

    uint8_t b = 0;
    EXPECT_EQ(qmf_AviRecordFile_ReadBytes(rf, 1, 0, 1, &b), 12u);  // an empty payload
    ASSERT_EQ(qmf_AviRecordFile_InsertU32(rf, 1, 0, 0x11223344u), 0u);
    ASSERT_EQ(qmf_AviRecordFile_InsertU16(rf, 1, 4, 0x5566), 0u);  // at the end: appends
    // The payload is now 6 bytes. Writing at 6 is refused because a write cannot extend the
    // payload, while an insertion at 6 would append and only one at 7 is out of range.
    EXPECT_EQ(qmf_AviRecordFile_WriteBytes(rf, 1, 6, 1, &b), 12u);
    EXPECT_EQ(qmf_AviRecordFile_InsertBytes(rf, 1, 7, 1, &b), 12u);
    ASSERT_EQ(qmf_AviRecordFile_InsertU16(rf, 2, 0, 0xA1A2), 0u);
    // Takes 22 33 out of 11 22 33 44 55 66. The record of id 6 behind it has to move down by two
    // bytes with its payload intact.
    ASSERT_EQ(qmf_AviRecordFile_DeleteBytes(rf, 1, 1, 2), 0u);
    uint32_t v = 0;
    ASSERT_EQ(qmf_AviRecordFile_ReadU32(rf, 1, 0, &v), 0u);
    EXPECT_EQ(v, 0x11445566u);
    // 12 + 6 + 10 + 8 = 36 used of 64: 28 free; a 29-byte insertion has no room.
    uint32_t free = 0;
    qmf_AviRecordFile_GetFreeSize(rf, &free);
    EXPECT_EQ(free, 28u);
    uint8_t big[29] = {};
    EXPECT_EQ(qmf_AviRecordFile_InsertBytes(rf, 0, 0, 29, big), 16395u);
    EXPECT_EQ(qmf_AviRecordFile_SetAllocatedSize(rf, 35), 6u);
    ASSERT_EQ(qmf_AviRecordFile_Flush(rf), 0u);

    Bytes want;
    // The used size peaked at 38 before the deletion, so bytes 36 and 37 once belonged to the last
    // record. Expecting zeros from 36 to 64 checks that they were cleared.
    put32(want, 64), put32(want, 36), put16(want, 2), put16(want, 266);
    put32(want, 6), put16(want, 1);
    put32(want, 10), put16(want, 3), put32(want, 0x11445566u);
    put32(want, 8), put16(want, 6), put16(want, 0xA1A2);
    want.resize(64, 0);
    EXPECT_EQ(contents(f), want);

    ASSERT_EQ(qmf_AviRecordFile_RemoveRecord(rf, 0), 0u);
    // Removing index 0 moved ids 3 and 6 down to indexes 0 and 1, so index 2 no longer exists and
    // the payload of id 6 is read at index 1.
    EXPECT_EQ(qmf_AviRecordFile_RemoveRecord(rf, 2), 12u);
    ASSERT_EQ(qmf_AviRecordFile_ReadU16(rf, 1, 0, &ids[0]), 0u);
    EXPECT_EQ(ids[0], 0xA1A2);
    qmf_AviRecordFile_Delete(rf);
}

// The same changes made cached and uncached leave the same bytes; a deletion that brings
// the section within the buffer turns the cache back on without changing what is read.
TEST_F(AviRecordFile, UncachedWorksAsCachedAndReturnsToTheCache) {
    qmf_AviFile* files[2] = {open_new("cached"), open_new("uncached")};
    // The used size decides the mode, not the 400 allocated bytes: the 12-byte empty section fits
    // in 40, but the first record with its 35-byte payload takes it to 53.
    const uint32_t capacities[2] = {4096, 40};
    for (int k = 0; k < 2; ++k) {
        qmf_AviRecordFile* rf = nullptr;
        ASSERT_EQ(qmf_AviRecordFile_New(capacities[k], &rf), 0u);
        ASSERT_EQ(qmf_AviRecordFile_Create(rf, 400, 2, 266, files[k]), 0u);
        uint8_t data[100];
        for (int i = 0; i < 100; ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
        for (uint16_t id : {5, 2, 9}) {
            uint32_t index = 0;
            ASSERT_EQ(qmf_AviRecordFile_AddRecord(rf, id, &index), 0u);
            ASSERT_EQ(qmf_AviRecordFile_InsertBytes(rf, index, 0, 30 + id, data), 0u);
        }
        // After the additions the order is 2, 5, 9, so index 1 is record 5. Its payload grows from
        // 35 to 85 bytes, which moves record 9 up and brings the used size to 186.
        ASSERT_EQ(qmf_AviRecordFile_InsertBytes(rf, 1, 10, 50, data + 3), 0u);  // within record 5
        ASSERT_EQ(qmf_AviRecordFile_WriteU32(rf, 2, 4, 0xDEADBEEFu), 0u);
        uint32_t cached = 9;
        qmf_AviRecordFile_IsCached(rf, &cached);
        EXPECT_EQ(cached, k == 0 ? 1u : 0u);
        ASSERT_EQ(qmf_AviRecordFile_Flush(rf), 0u);
        if (k == 1) {
            Bytes before = contents(files[0]);
            EXPECT_EQ(contents(files[1]), before);
            // Down to 12 + (6 + 32) = 50 bytes: still above 40; then to 12 + 6 + 16 = 34.
            ASSERT_EQ(qmf_AviRecordFile_RemoveRecord(rf, 1), 0u);
            ASSERT_EQ(qmf_AviRecordFile_RemoveRecord(rf, 1), 0u);
            qmf_AviRecordFile_IsCached(rf, &cached);
            EXPECT_EQ(cached, 0u);
            ASSERT_EQ(qmf_AviRecordFile_DeleteBytes(rf, 0, 16, 16), 0u);
            qmf_AviRecordFile_IsCached(rf, &cached);
            EXPECT_EQ(cached, 1u);
            uint8_t got[16];
            ASSERT_EQ(qmf_AviRecordFile_ReadBytes(rf, 0, 0, 16, got), 0u);
            EXPECT_EQ(std::memcmp(got, data, 16), 0);
            ASSERT_EQ(qmf_AviRecordFile_Flush(rf), 0u);
            // A fresh handle sees only what reached the file, so this checks the flush after the
            // cache came back, not the first handle's memory.
            qmf_AviRecordFile* again = nullptr;
            ASSERT_EQ(qmf_AviRecordFile_New(4096, &again), 0u);
            ASSERT_EQ(qmf_AviRecordFile_Open(again, files[1]), 0u);
            uint32_t count = 0, length = 0;
            qmf_AviRecordFile_GetRecordCount(again, &count);
            qmf_AviRecordFile_GetPayloadLength(again, 0, &length);
            EXPECT_EQ(count, 1u);
            EXPECT_EQ(length, 16u);
            ASSERT_EQ(qmf_AviRecordFile_ReadBytes(again, 0, 0, 16, got), 0u);
            EXPECT_EQ(std::memcmp(got, data, 16), 0);
            qmf_AviRecordFile_Delete(again);
        }
        qmf_AviRecordFile_Delete(rf);
    }
}

TEST_F(AviRecordFile, ReachesRecordsPastTwoGibibytes) {
    // Record 1 fills the first 2 GiB (sparse); record 2 lies behind it.
    qmf_AviFile* f = open_new("far");
    // The second record starts at 0x8000000C and the section ends its used part at 0x80000016.
    // Both would be negative in a signed 32-bit value.
    const uint32_t first = 0x80000000u, second = 12 + first, used = second + 10;
    Bytes h;
    put32(h, used + 6), put32(h, used), put16(h, 2), put16(h, 266);
    put32(h, first), put16(h, 1);
    ASSERT_EQ(qmf_avi_WriteAt(f, 0, static_cast<uint32_t>(h.size()), h.data()), 0u);
    Bytes r2;
    put32(r2, 10), put16(r2, 2), put32(r2, 0x01020304u);
    r2.resize(16, 0);
    ASSERT_EQ(qmf_avi_WriteAt(f, second, static_cast<uint32_t>(r2.size()), r2.data()), 0u);
    qmf_AviRecordFile* rf = nullptr;
    ASSERT_EQ(qmf_AviRecordFile_New(4096, &rf), 0u);
    ASSERT_EQ(qmf_AviRecordFile_Open(rf, f), 0u);
    uint32_t v = 0;
    ASSERT_EQ(qmf_AviRecordFile_ReadU32(rf, 1, 0, &v), 0u);
    EXPECT_EQ(v, 0x01020304u);
    ASSERT_EQ(qmf_AviRecordFile_WriteU32(rf, 1, 0, 0xA0B0C0D0u), 0u);
    uint8_t raw[4];
    // Read straight from the file with no Flush before it: a section this large stays uncached, so
    // the write must already be there. The 6 skips the record header.
    ASSERT_EQ(qmf_avi_ReadAt(f, uint64_t(second) + 6, 4, raw), 0u);
    EXPECT_EQ(std::memcmp(raw, "\xA0\xB0\xC0\xD0", 4), 0);
    qmf_AviRecordFile_Delete(rf);
}

TEST_F(AviRecordFile, EachFailedAllocationIsReportedAndLeaksNothing) {
    std::vector<Rec> many;
    for (uint16_t id = 1; id <= 70; ++id) many.push_back({6, id});  // three directory chunks
    qmf_AviFile* f = file_with("many", section(many));
    // Fails the first allocation, then the second, and so on, until a run gets through without
    // meeting the failure. That ends the loop, so the number of allocations need not be known
    // here.
    for (uint32_t n = 1;; ++n) {
        qmf_avi_HostHeap_FailNth(n);
        qmf_AviRecordFile* rf = nullptr;
        uint32_t r = qmf_AviRecordFile_New(1024, &rf);
        if (r == 0) r = qmf_AviRecordFile_Open(rf, f);
        qmf_avi_HostHeap_FailNth(0);
        // Also reached when New failed, with rf as New left it, and after an Open that stopped
        // halfway. Delete must free whatever had been built by then.
        qmf_AviRecordFile_Delete(rf);
        EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u) << n;
        if (r == 0) break;
        EXPECT_EQ(r, 1u) << n;
        ASSERT_LT(n, 100u);
    }
}

TEST_F(AviRecordFile, EachRefusedWriteIsReportedAsAnIoFailure) {
    qmf_AviFile* f = open_new("refused");
    for (uint32_t n = 1;; ++n) {
        qmf_AviRecordFile* rf = nullptr;
        ASSERT_EQ(qmf_AviRecordFile_New(16, &rf), 0u);  // 40 bytes take three writes to zero
        qmf_avi_HostFile_FailNthWrite(n);
        // Each later step runs only while r is 0, so r keeps the first failure. Arming comes after
        // New, which leaves the count to the writes from Create onward.
        uint32_t r = qmf_AviRecordFile_Create(rf, 40, 2, 266, f);
        uint32_t index = 0;
        if (r == 0) r = qmf_AviRecordFile_AddRecord(rf, 1, &index);
        if (r == 0) r = qmf_AviRecordFile_InsertU32(rf, index, 0, 7);  // no longer fits: uncached
        if (r == 0) r = qmf_AviRecordFile_Flush(rf);
        qmf_avi_HostFile_FailNthWrite(0);
        qmf_AviRecordFile_Delete(rf);
        qmf_avi_PopAviIOError(f);
        if (r == 0) {
            // The first round without a failure has n equal to the number of writes plus one, so
            // this demands at least four writes, more than the three that zero the file.
            EXPECT_GT(n, 4u);
            break;
        }
        EXPECT_EQ(r, 2u) << n;
        ASSERT_LT(n, 50u);
    }
}

// Every byte of a sound section changed to a few hostile values: Open either refuses the
// section with 16385 or gives records whose payloads read back whole, cached or not.
TEST_F(AviRecordFile, DamagedBytesAreRefusedOrReadInsideTheSection) {
    const Bytes sound = section({{42, 1}, {22, 2}, {8, 4}, {20, 6}, {8, 17}}, 120);
    qmf_AviFile* f = file_with("mutate", sound);
    const uint8_t values[] = {0x00, 0x01, 0x05, 0x7F, 0x80, 0xFF};
    // Covers the 112 used bytes: 12 of header and 42 + 22 + 8 + 20 + 8 of records. The 8 spare
    // bytes up to 120 are left alone.
    for (uint32_t at = 0; at < 12 + 100; ++at)
        for (uint8_t v : values) {
            Bytes b = sound;
            b[at] = v;
            // Rewriting the whole file from a fresh copy also undoes the previous round's damage,
            // so just one byte differs from the sound section at a time.
            ASSERT_EQ(qmf_avi_WriteAt(f, 0, static_cast<uint32_t>(b.size()), b.data()), 0u);
            for (uint32_t capacity : {12u, 4096u}) {
                qmf_AviRecordFile* rf = nullptr;
                ASSERT_EQ(qmf_AviRecordFile_New(capacity, &rf), 0u);
                uint32_t r = qmf_AviRecordFile_Open(rf, f);
                ASSERT_TRUE(r == 0 || r == 16385u) << at << " " << int(v) << ": " << r;
                uint32_t count = 0;
                qmf_AviRecordFile_GetRecordCount(rf, &count);
                for (uint32_t i = 0; r == 0 && i < count; ++i) {
                    uint32_t length = 0;
                    ASSERT_EQ(qmf_AviRecordFile_GetPayloadLength(rf, i, &length), 0u);
                    ASSERT_LE(length, b.size());
                    // The extra byte gives the last read a place to write to and keeps data()
                    // usable for an empty payload.
                    Bytes payload(length + 1);
                    if (length > 0) {
                        EXPECT_EQ(qmf_AviRecordFile_ReadBytes(rf, i, 0, length, payload.data()), 0u);
                    }
                    // One byte past the payload must be refused even where another record follows,
                    // so a damaged length that Open accepted still bounds the reads.
                    EXPECT_EQ(qmf_AviRecordFile_ReadBytes(rf, i, length, 1, payload.data()), 12u);
                }
                qmf_AviRecordFile_Delete(rf);
            }
        }
}
