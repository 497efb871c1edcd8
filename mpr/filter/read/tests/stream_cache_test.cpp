// The stream cache over a FAT card: hits at the same address that move the file position,
// aligned reads, short reads that are never reused, releases of unknown ranges, cancelled
// reads, the area's set-up, and the still preload with its priorities.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "mpr/dfs/dfs_core.h"
#include "mpr/dfs/dfs_global.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/dfs/tests/dfs_fixture.h"
#include "mpr/filter/base_list.h"
#include "mpr/filter/read/cache/stream_cache.h"

namespace stream_cache_test {

// Reads one known file from a test card through the stream cache and checks the bytes handed out,
// their address, the file position and the queue each cell ends in. A read or preload puts its
// data into the given list; Free gives read cells back, and a later request may find them again in
// the REUSE queue. The cache is static and works inside the fixture's m_area, so each test
// initialises it and sets the area first, and takes the area away before that memory goes.
// Counters are compared by difference, as they are not assumed to start at 0.
constexpr UInt32 kAreaBytes = 1u << 20;

class CacheTest : public dfstest::CardTest {
protected:
    void SetUp() override {
        StartCard("stream-cache", 32, 64);
        mp_dfs = MountedClient();
        m_content.resize(300000);
        // Without the slow i / 977 term the pattern would repeat every 256 bytes and data from a
        // wrong offset could pass. With it, byte 721 is 243 and byte 977, which is 256 further on,
        // is 244.
        for (size_t i = 0; i < m_content.size(); ++i) m_content[i] = static_cast<char>((i * 131 + i / 977) & 0xFF);
        ASSERT_EQ(PutFile(mp_dfs, "\\MOVIE.BIN", m_content), 0u);
        ASSERT_EQ(mp_dfs->Open("\\MOVIE.BIN", 1, &m_handle), 0u);
        ASSERT_EQ(StreamCache::Init(), 0u);
        // The start is moved by 100 bytes so the cache has to deal with an address that need not
        // be aligned. The size shrinks by the same 100 to stay inside m_area.
        ASSERT_EQ(StreamCache::SetArea(m_area.data() + 100, kAreaBytes - 100), 0u);
    }
    void TearDown() override {
        // Some tests take the area away themselves, so it is unset here only if it is still there.
        // This comes before the file is closed and the card is stopped.
        if (StreamCache::IsSetArea()) StreamCache::UnsetArea();
        mp_dfs->Close(m_handle, 0);
        CardTest::TearDown();
    }
    // Seeking by 0 from the current place reports the position without moving it.
    UInt64 Position() {
        UInt64 p = 0;
        mp_dfs->Seek(m_handle, dfs_Global::SEEK_FROM_CURRENT, 0, &p);
        return p;
    }
    StreamCache::FileRef Ref(UInt64 offset) { return StreamCache::FileRef{m_handle, "ROOT", "MOVIE.BIN", offset}; }
    // By default the data is kept for reuse, the seek flag is set and there is no alignment. The
    // fixed 1 in the call is the seek flag.
    UInt32 Read(UInt64 offset, UInt32 size, BaseList* list, UInt32* got, UInt32 cache = 1, UInt32 align = 0) {
        StreamCache::FileRef ref = Ref(offset);
        return StreamCache::Read(mp_dfs, &ref, size, cache, 1, align, list, got);
    }
    // Compares as many bytes as the list entry carries, not as many as were asked for, so tests
    // check got as well. It looks at the first entry alone.
    bool Same(const BaseList& list, UInt64 offset) {
        void* p = nullptr;
        UInt32 s = 0;
        list.Get(0, &p, &s);
        return std::memcmp(p, m_content.data() + offset, s) == 0;
    }
    static void* Address(const BaseList& list) {
        void* p = nullptr;
        UInt32 s = 0;
        list.Get(0, &p, &s);
        return p;
    }

    dfs_If* mp_dfs = nullptr;
    std::string m_content;
    UInt32 m_handle = 0;
    // The cache's buffer lies in here, so the vector must not be resized or destroyed while the
    // area is set.
    std::vector<UInt8> m_area = std::vector<UInt8>(kAreaBytes);
};

TEST_F(CacheTest, AReadAgainAfterFreeIsAHitAtTheSameAddressAndMovesThePosition) {
    BaseList list(4);
    UInt32 got = 0;
    UInt32 misses = StreamCache::GetMissCount();
    ASSERT_EQ(Read(20000, 50000, &list, &got), 0u);
    EXPECT_EQ(got, 50000u);
    EXPECT_TRUE(Same(list, 20000));
    void* first = Address(list);
    ASSERT_EQ(StreamCache::Free(&list), 0u);
    // Puts the position back to 0, so that 70,000 after the hit (20,000 + 50,000) can come only
    // from the second read.
    mp_dfs->Seek(m_handle, dfs_Global::SEEK_FROM_START, 0, nullptr);
    UInt32 hits = StreamCache::GetHitCount();
    ASSERT_EQ(Read(20000, 50000, &list, &got), 0u);
    EXPECT_EQ(StreamCache::GetHitCount(), hits + 1);
    // The one miss is the first read. The hit adds none.
    EXPECT_EQ(StreamCache::GetMissCount(), misses + 1);
    EXPECT_EQ(Address(list), first);
    EXPECT_EQ(got, 50000u);
    EXPECT_EQ(Position(), 70000u) << "the position moved past the data";
    ASSERT_EQ(StreamCache::Free(&list), 0u);
    // Without the seek flag the hit moves the position by the size from where it is.
    mp_dfs->Seek(m_handle, dfs_Global::SEEK_FROM_START, 20000, nullptr);
    StreamCache::FileRef ref = Ref(20000);
    ASSERT_EQ(StreamCache::Read(mp_dfs, &ref, 50000, 1, 0, 0, &list, &got), 0u);
    EXPECT_EQ(Position(), 70000u);
    ASSERT_EQ(StreamCache::Free(&list), 0u);
    // A smaller request served from the larger cell is a copy; the cell stays whole.
    ASSERT_EQ(Read(20000, 1000, &list, &got), 0u);
    EXPECT_EQ(got, 1000u);
    EXPECT_NE(Address(list), first);
    EXPECT_TRUE(Same(list, 20000));
    ASSERT_EQ(StreamCache::Free(&list), 0u);
    UInt32 remain = 0, total = 0;
    // A released cell counts as remaining space even though its data is kept for reuse.
    ASSERT_EQ(StreamCache::GetRemainSize(&remain, &total), 0u);
    EXPECT_EQ(remain, total) << "everything released";
}

TEST_F(CacheTest, AnAlignedReadStartsAtTheBoundaryAndHandsOutTheAskedBytes) {
    BaseList list(4);
    UInt32 got = 0;
    // With an alignment of 4,096 the read for offset 5,000 starts at 4,096, so 904 bytes lie in
    // the cell ahead of the handed-out address. The position still ends at 5,000 + 100.
    ASSERT_EQ(Read(5000, 100, &list, &got, 1, 4096), 0u);
    EXPECT_EQ(got, 100u);
    UInt8* p = static_cast<UInt8*>(Address(list));
    EXPECT_TRUE(Same(list, 5000));
    EXPECT_EQ(std::memcmp(p - 904, m_content.data() + 4096, 1004), 0) << "904 + 100 bytes from 4096";
    EXPECT_EQ(Position(), 5100u);
    CacheDB* db = StreamCache::GetCacheDB();
    // The cell is looked up by the handed-out address, and this has to come before Free, which
    // takes it out of the used cells.
    T_CELL_INFO* cell = db->FindUsedByArea(p, 100);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->dataAddr - cell->cellAddr, 904);
    ASSERT_EQ(StreamCache::Free(&list), 0u);
}

TEST_F(CacheTest, AShortReadIsHandedOutButNeverReused) {
    BaseList list(4);
    UInt32 got = 0;
    ASSERT_EQ(Read(290000, 50000, &list, &got), 0u);
    // The file ends at 300,000, so 10,000 of the 50,000 bytes asked for exist.
    EXPECT_EQ(got, 10000u);
    EXPECT_TRUE(Same(list, 290000));
    ASSERT_EQ(StreamCache::Free(&list), 0u);
    UInt32 misses = StreamCache::GetMissCount();
    ASSERT_EQ(Read(290000, 50000, &list, &got), 0u);
    EXPECT_EQ(StreamCache::GetMissCount(), misses + 1) << "read again from the file";
    ASSERT_EQ(StreamCache::Free(&list), 0u);
    // At the end of the file: nothing, and no cell kept.
    ASSERT_EQ(Read(300000, 1000, &list, &got), 0u);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(list.GetNum(), 0u);
    // Without caching the data leaves through FREE.
    ASSERT_EQ(Read(0, 8192, &list, &got, 0), 0u);
    ASSERT_EQ(StreamCache::Free(&list), 0u);
    EXPECT_EQ(StreamCache::GetCacheDB()->QueueCount(CacheDB::Q_NON_CACHE), 0u);
    // The key is borrowed from the first cell of queue 0, so that queue must hold a cell at this
    // point.
    EXPECT_EQ(StreamCache::GetCacheDB()->FindReuse(0, mp_dfs, StreamCache::GetCacheDB()->QueueAt(0, 0)->key, 8192),
              nullptr);
    EXPECT_EQ(StreamCache::GetCacheDB()->CheckSizes(), 0u);
}

TEST_F(CacheTest, FreeOfAnUnknownRangeFailsButReleasesTheRest) {
    BaseList list(4), both(4);
    UInt32 got = 0;
    ASSERT_EQ(Read(0, 10000, &list, &got), 0u);
    void* p = Address(list);
    // The area starts at least 100 bytes into m_area, so this address is in no cell. It is added
    // first, to show that Free carries on past an entry it cannot find.
    both.Add(m_area.data() + 5, 10);
    both.Add(p, 10000);
    EXPECT_EQ(StreamCache::Free(&both), 0xC100000Du);
    EXPECT_EQ(StreamCache::GetCacheDB()->QueueCount(CacheDB::Q_USED), 0u);
    EXPECT_EQ(StreamCache::GetCacheDB()->QueueCount(CacheDB::Q_REUSE), 1u);
    // This list still names the range that was released through the other one, so it is unknown
    // now.
    EXPECT_EQ(StreamCache::Free(&list), 0xC100000Du) << "released once already";
}

// The flag is set before the read starts. The read then fails with nothing in the list and no cell
// left in USED, and the same read works once the flag is cleared.
TEST_F(CacheTest, ACancelledHandleFailsAtItsNextBlockAndFreesTheCell) {
    BaseList list(4);
    UInt32 got = 0;
    ASSERT_EQ(StreamCache::SetReadCancelFlag(m_handle), 0u);
    EXPECT_EQ(Read(0, 100000, &list, &got), 0xC1000009u);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(list.GetNum(), 0u);
    EXPECT_EQ(StreamCache::GetCacheDB()->QueueCount(CacheDB::Q_USED), 0u);
    ASSERT_EQ(StreamCache::ClearReadCancelFlag(m_handle), 0u);
    ASSERT_EQ(Read(0, 100000, &list, &got), 0u);
    EXPECT_EQ(got, 100000u);
    ASSERT_EQ(StreamCache::Free(&list), 0u);
    // Handles 101 to 105 take all five cells. This works because the clear above gave its cell
    // back.
    for (UInt32 h = 1; h <= 5; ++h) ASSERT_EQ(StreamCache::SetReadCancelFlag(100 + h), 0u);
    EXPECT_EQ(StreamCache::SetReadCancelFlag(200), 0xC100000Cu) << "five cells";
}

TEST_F(CacheTest, TheAreaIsAlignedCheckedAndRebuiltEmpty) {
    void* top = nullptr;
    UInt32 size = 0;
    ASSERT_EQ(StreamCache::GetArea(&top, &size), 0u);
    uintptr_t given = reinterpret_cast<uintptr_t>(m_area.data() + 100);
    uintptr_t t = reinterpret_cast<uintptr_t>(top);
    // The start is rounded up to a multiple of 4,096, which costs at most 4,095 bytes. The size is
    // a whole number of cell units, and the end must not pass the memory that was given.
    EXPECT_EQ(t % 4096, 0u);
    EXPECT_GE(t, given);
    EXPECT_LT(t - given, 4096u);
    EXPECT_EQ(size % StreamCache::GetCellUnit(), 0u);
    EXPECT_LE(t + size, given + kAreaBytes - 100);
    BaseList list(4);
    UInt32 got = 0;
    ASSERT_EQ(Read(0, 10000, &list, &got), 0u);
    ASSERT_EQ(StreamCache::Free(&list), 0u);
    // A refused size must leave the old area and its one reusable cell as they were.
    EXPECT_EQ(StreamCache::SetArea(m_area.data(), 100), 0xC1000002u) << "below one cell";
    EXPECT_EQ(StreamCache::GetCacheDB()->QueueCount(CacheDB::Q_REUSE), 1u) << "unchanged";
    // Setting an area drops what was cached, even over the same memory.
    ASSERT_EQ(StreamCache::SetArea(m_area.data(), kAreaBytes), 0u);
    EXPECT_EQ(StreamCache::GetCacheDB()->QueueCount(CacheDB::Q_REUSE), 0u) << "rebuilt empty";
    ASSERT_EQ(StreamCache::UnsetArea(), 0u);
    EXPECT_EQ(Read(0, 10000, &list, &got), 0xC1000010u);
    // With no area set, Free gives the same refusal as Read and not the code for an unknown range.
    EXPECT_EQ(StreamCache::Free(&list), 0xC1000010u);
    EXPECT_FALSE(StreamCache::IsSetArea());
}

// The first two cells are never freed. The smaller area set below replaces the whole buffer, and
// the two lists must not be given to Free for their old entries.
TEST_F(CacheTest, ABufferFullOfUsedCellsRefusesAndLeaksNothing) {
    BaseList a(4), b(4);
    UInt32 got = 0;
    ASSERT_EQ(Read(0, 200000, &a, &got), 0u);
    ASSERT_EQ(Read(0, 200000, &b, &got, 0), 0u) << "a second copy, not kept";
    BaseList c(4);
    // 262,144 bytes have room for one request of 200,000 but not for two.
    ASSERT_EQ(StreamCache::SetArea(m_area.data(), 256 * 1024), 0u);
    ASSERT_EQ(Read(0, 200000, &c, &got), 0u);
    // Asks for the very range that c holds. A cell in use is not shared, so a second one would be
    // needed.
    EXPECT_EQ(Read(0, 200000, &a, &got), 0xC1000004u) << "the only cell is in use";
    ASSERT_EQ(StreamCache::Free(&c), 0u);
    // Space is needed for the full 200,000 asked for, although the file has just 100,000 left from
    // there. The released cell has to make way.
    ASSERT_EQ(Read(200000, 200000, &a, &got), 0u) << "the REUSE cell is evicted";
    EXPECT_EQ(got, 100000u);
    ASSERT_EQ(StreamCache::Free(&a), 0u);
    EXPECT_EQ(StreamCache::GetCacheDB()->CheckSizes(), 0u);
}

// A preload takes its priority from the last item fetched with GetNextPreloadInfo, so the order is
// start, add, fetch, preload. The first item has priority 1 and ranks above the second.
TEST_F(CacheTest, PreloadRunsInListOrderAndKeepsTheFrontFiles) {
    BaseList list(4);
    UInt32 got = 0;
    T_LTM when{540, 2026, 12, 16, 8, 0, 0};
    StreamCache::FileRef ref = Ref(0);
    EXPECT_EQ(StreamCache::Preload(mp_dfs, &ref, 1000, 1, 0, 300000, &when, 0, &list, &got), 0xC1002013u)
        << "before any item was taken";
    ASSERT_EQ(StreamCache::PreloadStart(), 0u);
    EXPECT_EQ(StreamCache::PreloadStart(), 0xC1002012u);
    PreloadInfoList::Item front{mp_dfs, "ROOT", "MOVIE.BIN", 0};
    PreloadInfoList::Item back{mp_dfs, "ROOT", "OTHER.BIN", 0};
    ASSERT_EQ(StreamCache::AddPreloadInfo(&front), 0u);
    ASSERT_EQ(StreamCache::AddPreloadInfo(&back), 0u);
    PreloadInfoList::Item next{};
    ASSERT_EQ(StreamCache::GetNextPreloadInfo(&next), 0u);
    EXPECT_STREQ(next.fileName, "MOVIE.BIN");
    // The whole front file at priority 1, read once.
    UInt32 misses = StreamCache::GetMissCount();
    // The 300,000 after the alignment is the file size, and the last number before the list is the
    // protect flag. Both come back from GetCachedStillInfo below, together with the time.
    ASSERT_EQ(StreamCache::Preload(mp_dfs, &ref, 300000, 1, 0, 300000, &when, 1, &list, &got), 0u);
    EXPECT_EQ(got, 300000u);
    EXPECT_TRUE(Same(list, 0));
    void* first = Address(list);
    // The first preload is not released in between. The position is put back to show that a hit
    // moves it to 300,000 again.
    mp_dfs->Seek(m_handle, dfs_Global::SEEK_FROM_START, 0, nullptr);
    ASSERT_EQ(StreamCache::Preload(mp_dfs, &ref, 300000, 1, 0, 300000, &when, 1, &list, &got), 0u);
    EXPECT_EQ(Address(list), first) << "served from the LOCKED cell";
    EXPECT_EQ(Position(), 300000u);
    EXPECT_EQ(StreamCache::GetMissCount(), misses) << "Preload does not count as a read";
    bool cached = false;
    ASSERT_EQ(StreamCache::IsCached(mp_dfs, "ROOT", "MOVIE.BIN", &cached), 0u);
    EXPECT_TRUE(cached);
    UInt32 size = 0;
    T_LTM t{};
    UInt8 protect = 0;
    ASSERT_EQ(StreamCache::GetCachedStillInfo(mp_dfs, "ROOT", "MOVIE.BIN", &size, &t, &protect), 0u);
    EXPECT_EQ(size, 300000u);
    EXPECT_EQ(t.year, 2026);
    EXPECT_EQ(protect, 1);
    EXPECT_EQ(StreamCache::GetCachedStillInfo(mp_dfs, "ROOT", "OTHER.BIN", &size, &t, &protect), 0xC100000Eu);
    // The back file (priority 2) cannot push the front one out of a small area.
    ASSERT_EQ(StreamCache::GetNextPreloadInfo(&next), 0u);
    EXPECT_EQ(StreamCache::GetNextPreloadInfo(&next), 0xC1000011u);
    StreamCache::FileRef other = Ref(0);
    // The handle stays that of the open file and just the name changes.
    other.fileName = "OTHER.BIN";
    // Asks for 748,576 bytes. Together with the locked 300,000 that makes 1,048,576, while the
    // area has at most 1,048,476, so it could fit only by evicting the front file.
    EXPECT_EQ(StreamCache::Preload(mp_dfs, &other, kAreaBytes - 300000, 1, 0, kAreaBytes, &when, 0, &list, &got),
              0xC1000004u);
    ASSERT_EQ(StreamCache::IsCached(mp_dfs, "ROOT", "MOVIE.BIN", &cached), 0u);
    EXPECT_TRUE(cached) << "the front file stays";
    ASSERT_EQ(StreamCache::PreloadEnd(), 0u);
    ASSERT_EQ(StreamCache::IsCached(mp_dfs, "ROOT", "MOVIE.BIN", &cached), 0u);
    EXPECT_TRUE(cached) << "now in REUSE";
    EXPECT_EQ(StreamCache::GetCacheDB()->QueueCount(CacheDB::Q_LOCKED), 0u);
    // A part of the file is not the whole file.
    StreamCache::FreeFile(mp_dfs, "ROOT", "MOVIE.BIN");
    ASSERT_EQ(Read(0, 1000, &list, &got), 0u);
    ASSERT_EQ(StreamCache::Free(&list), 0u);
    ASSERT_EQ(StreamCache::IsCached(mp_dfs, "ROOT", "MOVIE.BIN", &cached), 0u);
    EXPECT_FALSE(cached);
    EXPECT_EQ(StreamCache::GetCacheDB()->CheckSizes(), 0u);
}

TEST_F(CacheTest, TheDiagnosticDivideLeavesWholeFreeCellsThatReadsCanHandBack) {
    // The console's test 1 splits the first free cell three and a half units in; a read of
    // the four units the first part spans must be released like any other.
    const UInt32 unit = StreamCache::GetCellUnit();
    StreamCache::Test(1);
    CacheDB* db = StreamCache::GetCacheDB();
    T_CELL_INFO* first = db->QueueAt(CacheDB::Q_FREE, 0);
    ASSERT_NE(first, nullptr);
    // Three and a half units are rounded up to four, as a cell is a whole number of units.
    EXPECT_EQ(first->cellSize, 4 * unit);
    EXPECT_EQ(first->dataSize, first->cellSize) << "a free cell's data spans it";
    BaseList list(4);
    UInt32 got = 0;
    // Asks for exactly the size of the first cell, so the read can fill it completely.
    ASSERT_EQ(Read(0, 4 * unit, &list, &got), 0u);
    EXPECT_EQ(got, 4 * unit);
    EXPECT_EQ(StreamCache::Free(&list), 0u);
    EXPECT_EQ(db->QueueCount(CacheDB::Q_USED), 0u) << "nothing left handed out";
    EXPECT_EQ(db->CheckSizes(), 0u);
}

// The file input of a read runs without the cache lock; what another thread does to the
// area meanwhile (the feature core sets it anew or takes it away) is done here from inside
// the card's read, once.
class ReadHook {
public:
    // Copies the core's function table row, replaces the read function in the copy and points the
    // core at it. s_hook is set before the row is, because Read uses it straight away.
    ReadHook(dfs_If* dfs, std::function<void()> during)
        : mp_core(dfs->GetCore()), mp_original(mp_core->mp_fTable), m_row(*mp_original), m_during(std::move(during)) {
        m_row.fpRead = &ReadHook::Read;
        s_hook = this;
        mp_core->mp_fTable = &m_row;
    }
    // The original row goes back before s_hook is cleared, so no read can reach the hook while it
    // is null.
    ~ReadHook() {
        mp_core->mp_fTable = mp_original;
        s_hook = nullptr;
    }
    // A copy would restore the table a second time when it is destroyed.
    ReadHook(const ReadHook&) = delete;
    ReadHook& operator=(const ReadHook&) = delete;

private:
    static UInt32 Read(void* backEnd, UInt32 handle, UInt64 position, void* data, UInt32 length, UInt32* out) {
        // The real read is done first, so the area changes after the data has been written into
        // the cell and before the cache gets the result.
        UInt32 rc = s_hook->mp_original->fpRead(backEnd, handle, position, data, length, out);
        if (s_hook->m_during) {
            std::function<void()> during;
            // The swap empties the stored action before it runs. Later blocks, and reads the
            // action itself might cause, then pass straight through.
            during.swap(s_hook->m_during);
            during();
        }
        return rc;
    }
    // The table holds plain function pointers that carry no object, so the hook is found through
    // this pointer. One hook at a time can exist.
    static ReadHook* s_hook;
    dfs_Core* mp_core;
    const dfs_FTableRow* mp_original;
    // The core points into this object while the hook is in place.
    dfs_FTableRow m_row;
    std::function<void()> m_during;
};
ReadHook* ReadHook::s_hook = nullptr;

TEST_F(CacheTest, AnAreaSetAnewOrTakenAwayDuringAReadHandsOutNothing) {
    struct Row {
        const char* name;
        bool preload;
        bool unset;  // else set anew over the same memory
        UInt32 enableCache;
    };
    const Row rows[] = {{"read, set anew", false, false, 1}, {"read, taken away", false, true, 1},
                        {"uncached read, set anew", false, false, 0}, {"preload, set anew", true, false, 1},
                        {"preload, taken away", true, true, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row sets the area again, because the row before may have taken it away.
        ASSERT_EQ(StreamCache::SetArea(m_area.data() + 100, kAreaBytes - 100), 0u);
        if (row.preload) {
            ASSERT_EQ(StreamCache::PreloadStart(), 0u);
            PreloadInfoList::Item item{mp_dfs, "ROOT", "MOVIE.BIN", 0};
            ASSERT_EQ(StreamCache::AddPreloadInfo(&item), 0u);
            // Preload is refused until an item has been fetched, and that refusal would hide the
            // one tested here.
            ASSERT_EQ(StreamCache::GetNextPreloadInfo(&item), 0u);
        }
        BaseList list(4);
        // Starts at 7, so the 0 checked below must have been written by the call.
        UInt32 got = 7;
        UInt32 rc = 0;
        {
            ReadHook hook(mp_dfs, [&]() {
                if (row.unset)
                    StreamCache::UnsetArea();
                else
                    StreamCache::SetArea(m_area.data() + 100, kAreaBytes - 100);
            });
            StreamCache::FileRef ref = Ref(0);
            // The hook lives for this one call. The checks after the block run with the original
            // table.
            rc = row.preload ? StreamCache::Preload(mp_dfs, &ref, 50000, 1, 0, 300000, nullptr, 0, &list, &got)
                             : StreamCache::Read(mp_dfs, &ref, 50000, row.enableCache, 1, 0, &list, &got);
        }
        EXPECT_EQ(rc, 0xC1000010u) << "the cell read into is no longer the cache's";
        EXPECT_EQ(list.GetNum(), 0u);
        EXPECT_EQ(got, 0u);
        if (row.unset) {
            EXPECT_FALSE(StreamCache::IsSetArea());
            continue;
        }
        CacheDB* db = StreamCache::GetCacheDB();
        // A single free cell as large as the buffer means that the interrupted read neither gave
        // its old cell back to the new buffer nor took one from it.
        EXPECT_EQ(db->QueueCount(CacheDB::Q_FREE), 1u) << "the new buffer is untouched";
        EXPECT_EQ(db->GetFreeSize(), db->GetBufferSize());
        EXPECT_EQ(db->CheckSizes(), 0u);
        // PreloadStart refuses while a preload is still started, so it is ended before the next
        // row.
        if (row.preload) StreamCache::PreloadEnd();
    }
}

TEST(StreamCacheUninitialised, EveryOperationRefusesBeforeInit) {
    // Only meaningful in a process where nothing initialised the cache yet.
    if (StreamCache::GetCacheDB() != nullptr || StreamCache::GetReadBlockSize() != 256 * 1024) GTEST_SKIP();
    BaseList list(2);
    UInt32 got = 7;
    EXPECT_FALSE(StreamCache::IsSetArea());
    StreamCache::FileRef ref{1, "A", "B", 0};
    // The file system pointer is null, so the refusal has to come before it is used.
    UInt32 rc = StreamCache::Read(nullptr, &ref, 10, 1, 1, 0, &list, &got);
    // Two codes are accepted. The second is what a read gives when the cache has no area.
    EXPECT_TRUE(rc == 0xC1000003u || rc == 0xC1000010u);
    EXPECT_EQ(got, 0u);
}

}  // namespace stream_cache_test
