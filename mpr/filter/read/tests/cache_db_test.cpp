// The cell buffer: eviction of REUSE cells only, LRU first; merging of freed neighbours
// into the upper record; the look-up rules for exact and larger cells; LOCKED cells that
// fall only to a smaller pri; a full cell table; and the size check on every path.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mpr/filter/read/cache/cache_db.h"
#include "mpr/filter/read/cache/stream_cache_mon.h"

namespace cache_db_test {

constexpr UInt32 kUnit = 1024;
constexpr UInt32 kUnits = 16;

struct Cells {
    std::vector<UInt8> memory = std::vector<UInt8>(kUnit * kUnits);
    CacheDB db{memory.data(), kUnit * kUnits, 4096, kUnit};
    UInt32 key[6] = {};
    dfs_If* dfs = reinterpret_cast<dfs_If*>(0x1000);

    Cells() { CacheDB::MakeKey("DIR00001", "FILE0001.MTS\0\0\0\0", key); }

    // A USED cell of n units for file offset `offset`.
    T_CELL_INFO* Used(UInt32 units, UInt64 offset) {
        T_CELL_INFO* c = db.GetFreeCell(units * kUnit);
        if (c == nullptr) return nullptr;
        if (c->dataSize > units * kUnit && db.Divide(c, units * kUnit) != 0) return nullptr;
        db.FreeToUsed(c, offset, dfs, key, nullptr);
        return c;
    }
    T_CELL_INFO* Reuse(UInt32 units, UInt64 offset) {
        T_CELL_INFO* c = Used(units, offset);
        if (c != nullptr) db.UsedToReuse(c);
        return c;
    }
    T_CELL_INFO* Locked(UInt32 units, UInt64 offset, UInt8 pri) {
        T_CELL_INFO* c = db.GetFreeCell(units * kUnit);
        if (c == nullptr) return nullptr;
        if (c->dataSize > units * kUnit && db.Divide(c, units * kUnit) != 0) return nullptr;
        T_STILL_INFO still{1, units * kUnit, T_LTM{}, 0};
        db.FreeToLocked(c, offset, dfs, key, &still, pri);
        return c;
    }
    UInt8* At(UInt32 unit) { return memory.data() + unit * kUnit; }
};

TEST(CacheDbCells, OnlyReuseCellsAreEvictedLruFirst) {
    Cells t;
    T_CELL_INFO* used = t.Used(4, 0);
    T_CELL_INFO* older = t.Reuse(4, 4 * kUnit);
    T_CELL_INFO* newer = t.Reuse(4, 8 * kUnit);
    T_CELL_INFO* locked = t.Locked(4, 12 * kUnit, 3);
    ASSERT_TRUE(used && older && newer && locked);
    EXPECT_EQ(t.db.GetFreeSize(), 0u);
    UInt8* olderAddr = older->cellAddr;
    // Four units: the LRU REUSE cell goes, the newer one stays.
    T_CELL_INFO* got = t.db.GetFreeCell(4 * kUnit);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->cellAddr, olderAddr);
    EXPECT_EQ(t.db.QueueCount(CacheDB::Q_REUSE), 1u);
    EXPECT_EQ(t.db.QueueAt(CacheDB::Q_REUSE, 0)->fileOffset, 8u * kUnit);
    // More than free + REUSE can give: everything REUSE is evicted, USED and LOCKED stay, none found.
    EXPECT_EQ(t.db.GetFreeCell(12 * kUnit), nullptr);
    EXPECT_EQ(t.db.QueueCount(CacheDB::Q_REUSE), 0u);
    EXPECT_EQ(t.db.QueueCount(CacheDB::Q_USED), 1u);
    EXPECT_EQ(t.db.QueueCount(CacheDB::Q_LOCKED), 1u);
    EXPECT_EQ(t.db.GetFreeSize(), 8u * kUnit);  // the two freed neighbours merged
    EXPECT_EQ(t.db.QueueCount(CacheDB::Q_FREE), 1u);
    EXPECT_EQ(t.db.CheckSizes(), 0u);
}

TEST(CacheDbCells, FreedBetweenTwoFreeCellsLeavesOneCellInTheUpperRecord) {
    Cells t;
    T_CELL_INFO* a = t.Used(4, 0);
    T_CELL_INFO* b = t.Used(4, 4 * kUnit);
    T_CELL_INFO* c = t.Used(4, 8 * kUnit);
    ASSERT_TRUE(a && b && c);
    t.db.UsedToFree(a);
    t.db.UsedToFree(c);  // merges with the free tail cell above it
    ASSERT_EQ(t.db.QueueCount(CacheDB::Q_FREE), 2u);
    T_CELL_INFO* upper = t.db.QueueAt(CacheDB::Q_FREE, 1);
    t.db.UsedToFree(b);
    ASSERT_EQ(t.db.QueueCount(CacheDB::Q_FREE), 1u);
    T_CELL_INFO* only = t.db.QueueAt(CacheDB::Q_FREE, 0);
    EXPECT_EQ(only, upper) << "the upper neighbour's record holds the merged cell";
    EXPECT_EQ(only->cellAddr, t.At(0));
    EXPECT_EQ(only->cellSize, kUnits * kUnit);
    EXPECT_EQ(only->dataSize, kUnits * kUnit);
    EXPECT_EQ(a->prev, nullptr) << "the absorbed records are unused";
    EXPECT_EQ(b->prev, nullptr);
    EXPECT_EQ(t.db.CheckSizes(), 0u);
}

TEST(CacheDbCells, FindReuseTakesAnExactSizeElseTheLargerNearestMru) {
    struct Case {
        const char* name;
        std::vector<UInt32> dataSizes;  // REUSE cells from LRU to MRU, all at offset 0
        UInt32 request;
        int expected;  // index into dataSizes, -1 none
    };
    const Case cases[] = {
        {"exact wins over larger ones", {3000, 2000, 3000}, 2000, 1},
        {"larger nearest the MRU end", {3000, 4000, 1500}, 2000, 1},
        {"only smaller ones", {1000, 1500}, 2000, -1},
        {"first exact from the LRU end", {2000, 2000}, 2000, 0},
    };
    for (const Case& k : cases) {
        Cells t;
        std::vector<T_CELL_INFO*> cells;
        for (UInt32 size : k.dataSizes) {
            T_CELL_INFO* c = t.Reuse(4, 0);
            ASSERT_NE(c, nullptr) << k.name;
            c->dataSize = size;
            cells.push_back(c);
        }
        T_CELL_INFO* found = t.db.FindReuse(0, t.dfs, t.key, k.request);
        EXPECT_EQ(found, k.expected < 0 ? nullptr : cells[static_cast<size_t>(k.expected)]) << k.name;
        UInt32 other[6] = {1, 2, 3, 4, 5, 6};
        EXPECT_EQ(t.db.FindReuse(0, t.dfs, other, k.request), nullptr) << k.name << ": another key";
        EXPECT_EQ(t.db.FindReuse(0, nullptr, t.key, k.request), nullptr) << k.name << ": another client";
    }
}

TEST(CacheDbCells, LockedCellsFallOnlyToASmallerPri) {
    struct Case {
        UInt8 requestPri;
        bool evicts;
    };
    for (const Case& k : {Case{4, true}, Case{5, false}, Case{6, false}}) {
        Cells t;
        ASSERT_NE(t.Locked(8, 0, 5), nullptr);
        ASSERT_NE(t.Locked(8, 8 * kUnit, 2), nullptr);
        T_CELL_INFO* got = t.db.GetFreeCellForPreload(8 * kUnit, k.requestPri);
        EXPECT_EQ(got != nullptr, k.evicts) << "pri " << int(k.requestPri);
        EXPECT_EQ(t.db.QueueCount(CacheDB::Q_LOCKED), k.evicts ? 1u : 2u);
        EXPECT_EQ(t.db.QueueAt(CacheDB::Q_LOCKED, t.db.QueueCount(CacheDB::Q_LOCKED) - 1)->pri, 2)
            << "the pri-2 cell is never touched";
        EXPECT_EQ(t.db.CheckSizes(), 0u);
    }
    // Order: greatest pri at the LRU end; a new cell precedes older ones of equal pri.
    Cells t;
    T_CELL_INFO* p3 = t.Locked(2, 0, 3);
    T_CELL_INFO* p7 = t.Locked(2, 1, 7);
    T_CELL_INFO* p3b = t.Locked(2, 2, 3);
    EXPECT_EQ(t.db.QueueAt(CacheDB::Q_LOCKED, 0), p7);
    EXPECT_EQ(t.db.QueueAt(CacheDB::Q_LOCKED, 1), p3b);
    EXPECT_EQ(t.db.QueueAt(CacheDB::Q_LOCKED, 2), p3);
    t.db.UnlockAll();
    EXPECT_EQ(t.db.QueueAt(CacheDB::Q_REUSE, 0), p7) << "the greatest pri nearest the REUSE LRU end";
    EXPECT_EQ(p7->pri, 0);
}

TEST(CacheDbCells, AFullTableIsCellMaxAndTheCellStaysWhole) {
    // Two and a half units: two records, so a third cell cannot be made.
    std::vector<UInt8> memory(5 * kUnit / 2);
    CacheDB db(memory.data(), 5 * kUnit / 2, 4096, kUnit);
    ASSERT_EQ(db.GetCellCount(), 2u);
    T_CELL_INFO* whole = db.FindFreeFit(kUnit);
    ASSERT_EQ(db.Divide(whole, kUnit), 0u);
    T_CELL_INFO* rest = db.QueueAt(CacheDB::Q_FREE, 1);
    ASSERT_EQ(rest->cellSize, 3 * kUnit / 2);
    EXPECT_EQ(db.Divide(rest, kUnit), CacheDB::E_CELL_MAX);
    EXPECT_EQ(rest->cellSize, 3 * kUnit / 2) << "the cell is unchanged";
    EXPECT_EQ(rest->dataSize, 3 * kUnit / 2);
    UInt32 key[6] = {};
    db.FreeToUsed(rest, 0, nullptr, key, nullptr);
    EXPECT_EQ(db.ReduceUsed(rest, 10), CacheDB::E_CELL_MAX);
    EXPECT_EQ(rest->dataSize, 3 * kUnit / 2);
    EXPECT_EQ(db.CheckSizes(), 0u);
}

TEST(CacheDbCells, DivideReduceAndRangesRefuseBadArguments) {
    Cells t;
    T_CELL_INFO* c = t.db.FindFreeFit(kUnit);
    EXPECT_EQ(t.db.Divide(c, 0), CacheDB::E_DIVIDE_POINT);
    EXPECT_EQ(t.db.Divide(c, kUnits * kUnit), CacheDB::E_DIVIDE_POINT);
    EXPECT_EQ(t.db.Divide(c, 1500), 0u) << "a point off the unit splits at the next boundary";
    EXPECT_EQ(c->cellSize, 2 * kUnit);
    EXPECT_EQ(c->dataSize, 1500u);
    t.db.FreeToUsed(c, 0, t.dfs, t.key, nullptr);
    EXPECT_EQ(t.db.SetDataRange(c, c->cellAddr - 1, 10), CacheDB::E_DATA_RANGE);
    EXPECT_EQ(t.db.SetDataRange(c, c->cellAddr + 100, 2 * kUnit - 99), CacheDB::E_DATA_RANGE);
    EXPECT_EQ(t.db.SetDataRange(c, c->cellAddr + 100, 2 * kUnit - 100), 0u);
    EXPECT_EQ(t.db.ReduceUsed(c, 0), CacheDB::E_REDUCE_SIZE);
    EXPECT_EQ(t.db.ReduceUsed(c, c->dataSize), CacheDB::E_REDUCE_SIZE);
    EXPECT_EQ(t.db.ReduceUsed(c, 10), 0u);
    EXPECT_EQ(c->cellSize, kUnit) << "the surplus unit went back to FREE";
    EXPECT_EQ(t.db.GetFreeSize(), (kUnits - 1) * kUnit);
    EXPECT_EQ(t.db.CheckSizes(), 0u);
    // Carving a free range at an address and registering it.
    T_CELL_INFO* carved = t.db.TakeFreeArea(t.At(5) + 10, 2 * kUnit);
    ASSERT_NE(carved, nullptr);
    EXPECT_EQ(carved->cellAddr, t.At(5));
    EXPECT_EQ(carved->cellSize, 3 * kUnit);
    EXPECT_EQ(carved->dataAddr, t.At(5) + 10);
    t.db.FreeToReuse(carved, 0, t.dfs, t.key, nullptr);
    EXPECT_EQ(t.db.TakeFreeArea(t.At(6), 10), nullptr) << "not free any more";
    EXPECT_EQ(t.db.TakeFreeArea(t.At(0), 10), nullptr) << "before the first free cell";
    EXPECT_EQ(t.db.TakeFreeArea(t.At(15), 2 * kUnit), nullptr) << "past the area";
    EXPECT_EQ(t.db.CheckSizes(), 0u);
    // Invalidation of a written range frees the REUSE cell under it.
    t.db.FreeReuseRange(t.At(6), 1);
    EXPECT_EQ(t.db.QueueCount(CacheDB::Q_REUSE), 0u);
    EXPECT_EQ(t.db.CheckSizes(), 0u);
}

TEST(CacheDbCells, CopyOutServesASliceOfALargerCellAndKeepsItWhole) {
    Cells t;
    T_CELL_INFO* big = t.Reuse(4, 0);
    for (UInt32 i = 0; i < 4 * kUnit; ++i) big->dataAddr[i] = static_cast<UInt8>(i * 7);
    T_CELL_INFO* part = t.db.CopyOut(big, 1000);
    ASSERT_NE(part, nullptr);
    EXPECT_NE(part, big);
    EXPECT_EQ(part->dataSize, 1000u);
    EXPECT_EQ(std::memcmp(part->dataAddr, big->dataAddr, 1000), 0);
    EXPECT_EQ(big->queue, CacheDB::Q_REUSE);
    EXPECT_EQ(big->dataSize, 4 * kUnit);
    EXPECT_EQ(t.db.CheckSizes(), 0u);
    // Without a free cell the matched cell itself is cut down.
    Cells u;
    T_CELL_INFO* whole = u.Reuse(kUnits, 0);
    T_CELL_INFO* cut = u.db.CopyOut(whole, 1000);
    EXPECT_EQ(cut, whole);
    EXPECT_EQ(cut->dataSize, 1000u);
    EXPECT_EQ(cut->queue, CacheDB::Q_USED);
    EXPECT_EQ(u.db.GetFreeSize(), (kUnits - 1) * kUnit);
    EXPECT_EQ(u.db.CheckSizes(), 0u);
}

TEST(CacheDbDiagnostic, TestCasesApplyTheirOperationsAndKeepTheBufferConsistent) {
    Cells u;
    const bool wasOn = StreamCacheMon::mb_errFlg;
    StreamCacheMon::mb_errFlg = true;
    testing::internal::CaptureStdout();
    u.db.Test(5);  // nothing stored yet
    u.db.Test(1);
    u.db.Test(4);
    u.db.Test(5);
    u.db.Test(2);
    u.db.Test(3);
    u.db.Test(5);  // found now
    u.db.Test(99);
    std::string out = testing::internal::GetCapturedStdout();
    StreamCacheMon::mb_errFlg = wasOn;
    EXPECT_NE(out.find("############### CACHE TEST 5 ###############"), std::string::npos) << out;
    EXPECT_NE(out.find("*** NOT FOUND ***"), std::string::npos) << out;
    EXPECT_NE(out.find("############### CACHE TEST 99 ###############"), std::string::npos);
    EXPECT_NE(out.find("[0000000000000400:DCIM    /TEST0001.JPG    ]"), std::string::npos)
        << "the stored sample entry one unit in: " << out;
    EXPECT_NE(out.find("[0000000000000000:DCIM    /TEST0001.JPG    ]"), std::string::npos)
        << "the cell moved to REUSE at offset 0: " << out;
    size_t last = out.rfind("CACHE TEST 5 ");
    EXPECT_NE(out.find(" *** ", last), std::string::npos) << "the last look-up found it: " << out.substr(last);
    EXPECT_LT(out.rfind("*** NOT FOUND ***"), last);
    EXPECT_EQ(u.db.QueueCount(CacheDB::Q_REUSE), 2u);
    EXPECT_EQ(u.db.GetReuseSize(), 2 * kUnit);
    EXPECT_EQ(u.db.CheckSizes(), 0u);
}

TEST(CacheDbCells, KeyTextShowsTheNamesWithBlanks) {
    UInt32 key[6];
    CacheDB::MakeKey("DCIM\0\0\0\0", "IMG_0001.JPG\0\0\0\0", key);
    char text[26];
    CacheDB::KeyText(key, text);
    EXPECT_STREQ(text, "DCIM    /IMG_0001.JPG    ");
}

}  // namespace cache_db_test
