// The free-record map over a block file of 16-byte records: the three testers' readings of
// a record, the records learned by a search and answered again from the page bit sets, the
// pool of pages given to free records, and a limit lowered below what was learned.
#include <gtest/gtest.h>

#include <vector>

#include "avindex/lib/tests/avi_test_files.h"

class AviFreeRecordMap : public AviHeapCase {
protected:
    // count records, record i's first bytes as given (the rest zero); uncached, so that
    // every test of a record reads the file.
    qmf_AviBlockFile* records(const std::vector<std::vector<uint8_t>>& heads) {
        qmf_AviBlockFile* bf = nullptr;
        EXPECT_EQ(qmf_AviBlockFile_New(16, 1, 0, 0, 64, &bf), 0u);
        EXPECT_EQ(qmf_AviBlockFile_AddZeroRegion(bf, open_new("records"), 0, static_cast<uint32_t>(heads.size())), 0u);
        for (uint32_t i = 0; i < heads.size(); ++i)
            if (!heads[i].empty()) {
                EXPECT_EQ(qmf_AviBlockFile_Write(bf, i + 1, 0, static_cast<uint32_t>(heads[i].size()), heads[i].data()),
                          0u);
            }
        return bf;
    }
};

TEST_F(AviFreeRecordMap, EachTesterReadsItsFieldsOfARecord) {
    const struct {
        const char* what;
        uint32_t kind;
        std::vector<uint8_t> head;
        bool taken;
    } cases[] = {
        {"kind 0, byte 0 clear", 0, {0x00}, false},
        {"kind 0, bit 0", 0, {0x01}, true},
        {"kind 0, bit 1", 0, {0x02}, true},
        {"kind 0, bit 2 only", 0, {0xFC}, false},
        {"kind 1, field 0 whatever byte 9 holds", 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01}, true},
        {"kind 1, field set, byte 9 bit 1", 1, {0, 0, 0, 0, 7, 0, 0, 0, 0, 0x02}, true},
        {"kind 1, field set, byte 9 bit 0", 1, {0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0x01}, false},
        {"kind 2, field 0", 2, {0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0x02}, true},
        {"kind 2, field set, byte 9 bit 0", 2, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0x01}, true},
        {"kind 2, field set, byte 9 bit 1", 2, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0x02}, false},
    };
    for (const auto& c : cases) {
        qmf_AviBlockFile* bf = records({c.head});
        qmf_AviRecordTester* tester = nullptr;
        ASSERT_EQ(qmf_AviRecordTester_New(bf, c.kind, &tester), 0u);
        qmf_AviFreeRecordMap* map = nullptr;
        ASSERT_EQ(qmf_AviFreeRecordMap_New(tester, 4, 4, &map), 0u);
        ASSERT_EQ(qmf_AviFreeRecordMap_SetLimit(map, 1), 0u);
        uint32_t free = 99;
        ASSERT_EQ(qmf_AviFreeRecordMap_FindFree(map, 1, &free), 0u) << c.what;
        EXPECT_EQ(free, c.taken ? 0u : 1u) << c.what;
        qmf_AviFreeRecordMap_Delete(map);
        qmf_AviRecordTester_Delete(tester);
        qmf_AviBlockFile_Delete(bf);
    }
    qmf_AviRecordTester* tester = reinterpret_cast<qmf_AviRecordTester*>(&tester);
    EXPECT_EQ(qmf_AviRecordTester_New(nullptr, 3, &tester), 6u);
    EXPECT_EQ(tester, nullptr);
}

// Two pages of four records over sixteen records, all taken but 6 and 11 (kind 0).
TEST_F(AviFreeRecordMap, WhatASearchLearnsAnswersTheNextOnesFromThePages) {
    std::vector<std::vector<uint8_t>> heads(16, std::vector<uint8_t>{0x01});
    heads[5] = heads[10] = {0x00};
    qmf_AviBlockFile* bf = records(heads);
    qmf_AviRecordTester* tester = nullptr;
    ASSERT_EQ(qmf_AviRecordTester_New(bf, 0, &tester), 0u);
    qmf_AviFreeRecordMap* map = nullptr;
    EXPECT_EQ(qmf_AviFreeRecordMap_New(tester, 0, 2, &map), 6u);
    EXPECT_EQ(qmf_AviFreeRecordMap_New(tester, 1, 0, &map), 6u);
    ASSERT_EQ(qmf_AviFreeRecordMap_New(tester, 1, 2, &map), 0u);  // 8 bits: two pages of 4
    ASSERT_EQ(qmf_AviFreeRecordMap_SetLimit(map, 16), 0u);
    auto find = [&](uint32_t start, bool fromPages) {
        uint32_t free = 99;
        if (fromPages) qmf_avi_HostFile_FailNthRead(1);  // a record test would fail
        EXPECT_EQ(qmf_AviFreeRecordMap_FindFree(map, start, &free), 0u) << start;
        qmf_avi_HostFile_FailNthRead(0);
        return free;
    };
    EXPECT_EQ(find(1, false), 6u);  // records 1 .. 6 tested and learned
    EXPECT_EQ(find(1, true), 6u);
    EXPECT_EQ(find(7, false), 11u);  // from the record after the learned ones
    EXPECT_EQ(find(1, true), 6u);
    ASSERT_EQ(qmf_AviFreeRecordMap_MarkTaken(map, 6), 0u);
    EXPECT_EQ(find(1, true), 11u);

    // Both page objects hold a page (2 and 3); the one without a free record (2) is given
    // to record 2.
    ASSERT_EQ(qmf_AviFreeRecordMap_MarkFree(map, 2), 0u);
    EXPECT_EQ(find(1, true), 2u);
    EXPECT_EQ(find(3, true), 11u);
    // Page 3 (records 9 .. 12) taken whole is dropped: the rest is tested, all taken.
    ASSERT_EQ(qmf_AviFreeRecordMap_MarkRangeTaken(map, 9, 4), 0u);
    EXPECT_EQ(find(3, false), 0u);
    EXPECT_EQ(find(13, true), 0u);  // 13 .. 16 learned as taken by that search
    EXPECT_EQ(find(1, true), 2u);
    // Record 14 marked free takes the dropped page's object; record 7 then finds every
    // object holding a free record after it, and takes the last one's (page 4).
    ASSERT_EQ(qmf_AviFreeRecordMap_MarkFree(map, 14), 0u);
    EXPECT_EQ(find(3, true), 14u);
    ASSERT_EQ(qmf_AviFreeRecordMap_MarkFree(map, 7), 0u);
    EXPECT_EQ(find(3, true), 7u);
    EXPECT_EQ(find(8, true), 0u);  // record 14's page was given up: it counts as taken
    // Record 15 comes after every listed page: nothing is recorded.
    ASSERT_EQ(qmf_AviFreeRecordMap_MarkFree(map, 15), 0u);
    EXPECT_EQ(find(8, true), 0u);

    const struct {
        const char* what;
        uint32_t result;
    } refusals[] = {
        {"a search from 0", [&] { uint32_t f = 0; return qmf_AviFreeRecordMap_FindFree(map, 0, &f); }()},
        {"a search past the limit", [&] { uint32_t f = 0; return qmf_AviFreeRecordMap_FindFree(map, 17, &f); }()},
        {"record 0 taken", qmf_AviFreeRecordMap_MarkTaken(map, 0)},
        {"a record past the limit free", qmf_AviFreeRecordMap_MarkFree(map, 17)},
        {"a range past the limit", qmf_AviFreeRecordMap_MarkRangeTaken(map, 15, 3)},
    };
    const uint32_t expected[] = {16386, 16386, 16386, 16386, 12};
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(refusals[i].result, expected[i]) << refusals[i].what;

    // A limit below the learned records forgets the pages past it and what they held.
    ASSERT_EQ(qmf_AviFreeRecordMap_SetLimit(map, 1), 0u);
    EXPECT_EQ(find(1, true), 0u);
    ASSERT_EQ(qmf_AviFreeRecordMap_SetLimit(map, 16), 0u);
    EXPECT_EQ(find(2, false), 6u);  // record 2 is tested again: the file has it taken
    qmf_AviFreeRecordMap_Delete(map);
    qmf_AviRecordTester_Delete(tester);
    qmf_AviBlockFile_Delete(bf);
}

// Records 2 .. 6 taken on the medium. A range marked taken beyond a gap after the learned
// records teaches nothing of the gap: its records are tested, not answered as free.
TEST_F(AviFreeRecordMap, ARangeAfterAGapLeavesTheGapUnlearned) {
    std::vector<std::vector<uint8_t>> heads(8, std::vector<uint8_t>{0x01});
    heads[0] = heads[6] = heads[7] = {0x00};
    qmf_AviBlockFile* bf = records(heads);
    qmf_AviRecordTester* tester = nullptr;
    ASSERT_EQ(qmf_AviRecordTester_New(bf, 0, &tester), 0u);
    qmf_AviFreeRecordMap* map = nullptr;
    ASSERT_EQ(qmf_AviFreeRecordMap_New(tester, 1, 1, &map), 0u);  // one page of 8
    ASSERT_EQ(qmf_AviFreeRecordMap_SetLimit(map, 8), 0u);
    uint32_t free = 0;
    ASSERT_EQ(qmf_AviFreeRecordMap_FindFree(map, 1, &free), 0u);
    EXPECT_EQ(free, 1u);
    ASSERT_EQ(qmf_AviFreeRecordMap_MarkRangeTaken(map, 5, 2), 0u);
    ASSERT_EQ(qmf_AviFreeRecordMap_MarkTaken(map, 1), 0u);
    ASSERT_EQ(qmf_AviFreeRecordMap_FindFree(map, 1, &free), 0u);
    EXPECT_EQ(free, 7u);
    qmf_AviFreeRecordMap_Delete(map);
    qmf_AviRecordTester_Delete(tester);
    qmf_AviBlockFile_Delete(bf);
}

TEST_F(AviFreeRecordMap, EachFailedAllocationIsReportedAndLeaksNothing) {
    qmf_AviBlockFile* bf = records({{0x00}});
    const uint32_t live = qmf_avi_HostHeap_LiveBlocks();
    for (uint32_t n = 1;; ++n) {
        qmf_avi_HostHeap_FailNth(n);
        qmf_AviRecordTester* tester = nullptr;
        qmf_AviFreeRecordMap* map = nullptr;
        uint32_t r = qmf_AviRecordTester_New(bf, 1, &tester);
        if (r == 0) r = qmf_AviFreeRecordMap_New(tester, 16, 4, &map);
        qmf_avi_HostHeap_FailNth(0);
        qmf_AviFreeRecordMap_Delete(map);
        qmf_AviRecordTester_Delete(tester);
        EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), live) << n;
        if (r == 0) break;
        EXPECT_EQ(r, 1u) << n;
    }
    qmf_AviBlockFile_Delete(bf);
}
