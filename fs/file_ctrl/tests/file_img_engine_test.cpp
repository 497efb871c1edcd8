// The image cache's memory: blocks lent and returned, use counts, and which caches give
// their memory up when a read needs it. Object positions come from a double.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "fs/file_ctrl/file_img_engine.h"
#include "platform/hw/hw.h"
#include "sim/testkit/testkit.h"

// The file's own names: a unity batch compiles it with the other test sources beside it.
namespace file_img_engine_test {

namespace {

constexpr uint32_t kDrive0 = 0x04000000;
// Filled afresh by SetUp with one object for each position. An object erased from it, or not put
// in, counts as unknown to the position double below.
std::map<uint32_t, uint32_t> s_positions;  // object -> position
// The number of objects in the ring. It sets how many positions SetUp fills and what the double
// reports as the total, so both agree.
uint32_t s_total = 10;
uint32_t s_current = 0;

// Packs 100 from bit 14 up and the position plus one into the low bits: position 5 gives
// 0x04190006.
uint32_t object_at(uint32_t position) { return kDrive0 | (100u << 14) | (position + 1); }

}  // namespace

extern "C" {
// The linker's wrap option sends calls of file_img_ObjectPosition here. The name holds the mangled
// signature, so it must change whenever that function's parameters do, and extern "C" keeps the
// compiler from mangling it a second time.
uint32_t __wrap__Z23file_img_ObjectPositionjPjS_(uint32_t object, uint32_t* position, uint32_t* total) {
    auto it = s_positions.find(object);
    // An unknown object returns 2 and leaves both outputs as they were.
    if (it == s_positions.end()) return 2;
    *position = it->second;
    *total = s_total;
    return 0;
}
uint32_t __wrap__Z28file_img_GetCurrentObjectRawv() { return s_current; }
}

namespace {

constexpr uint32_t kSmallSize = 4096;
constexpr uint32_t MiB = 0x100000;

// Every test starts with a stopped engine, ten known objects and position 5 as the current one.
// Distances in the eviction tests are counted from there.
class ImageCache : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("image-cache");
        // Small blocks hold the cache headers, so unlike the memory blocks they need real memory.
        // It lies below 4 GiB because the engine is given addresses as 32-bit words. There is room
        // for 16, the most that start may be asked for.
        void* p = ::mmap(nullptr, 16 * kSmallSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | hw::kMapBelow4G, -1, 0);
        ASSERT_NE(p, MAP_FAILED);
        small_ = static_cast<uint8_t*>(p);
        s_positions.clear();
        for (uint32_t i = 0; i < s_total; ++i) s_positions[object_at(i)] = i;
        s_current = object_at(5);
        // The engine's state is global, so whatever an earlier test left is dropped here. The test
        // that adds memory before the start relies on it.
        file_img_EndEngine();
    }
    void TearDown() override {
        // The engine ends before the unmapping, since its cache headers lie in that memory.
        file_img_EndEngine();
        ::munmap(small_, 16 * kSmallSize);
    }
    void start(uint32_t smalls, uint32_t blocks) {
        // The start comes first, because a stopped engine refuses memory with 2.
        ASSERT_EQ(file_img_StartEngine(), 0u);
        std::vector<uint32_t> s, b;
        for (uint32_t i = 0; i < smalls; ++i) s.push_back(file_img_HostWord(small_ + i * kSmallSize));
        // Memory blocks are only handed around, never touched: any distinct addresses do.
        for (uint32_t i = 0; i < blocks; ++i) b.push_back(0x20000000 + i * MiB);
        // The last argument picks the list: 1 for small blocks, 0 for memory blocks. The count is
        // passed as 8 bits.
        ASSERT_EQ(file_img_AddMemory(s.data(), uint8_t(s.size()), 1), 0u);
        ASSERT_EQ(file_img_AddMemory(b.data(), uint8_t(b.size()), 0), 0u);
    }
    // A cached object at `position` holding its header block and `blocks` primary blocks.
    CacheHeader* cache(uint32_t position, uint32_t blocks) {
        uint32_t object = object_at(position);
        CacheHeader* h = nullptr;
        // A cache costs one small block for its header and 1 + `blocks` memory blocks. The free
        // counts expected in the tests follow from this: cache(5, 3) out of 6 memory blocks leaves
        // 2.
        EXPECT_EQ(file_img_NewCacheHeader(&h, object, false), 0u);
        if (h == nullptr) return nullptr;
        EXPECT_EQ(file_img_TakeBlocksForRead(object, &h->header.addr_host, 1, false), 0u);
        if (blocks > 0) {
            EXPECT_EQ(file_img_TakeBlocksForRead(object, h->primary.blk_list_host, blocks, false), 0u);
        }
        // The type bits say which parts are held, and parts are freed by the same bits, so they
        // must match the blocks taken above.
        h->cache_type = FILE_IMG_THM | (blocks > 0 ? FILE_IMG_PRI : 0);
        // Registering comes last, so the entry is complete with its blocks and type bits when it
        // joins the list.
        EXPECT_EQ(file_img_RegisterCache(object, h), 0u);
        return h;
    }
    uint8_t* small_ = nullptr;
};

TEST_F(ImageCache, MemoryAddedBeforeTheStartIsRefused) {
    uint32_t block = 0x20000000;
    EXPECT_EQ(file_img_AddMemory(&block, 1, 0), 2u);
    start(2, 4);
    EXPECT_EQ(file_img_CountEntries(FILE_IMG_LIST_MEMORY), 4u);
    EXPECT_EQ(file_img_CountEntries(FILE_IMG_LIST_SMALL), 2u);
    cache(5, 1);
    EXPECT_EQ(file_img_StartEngine(), 0u);
    EXPECT_NE(file_img_FindCache(object_at(5)), nullptr) << "a second start keeps the caches";
}

// After a mode change the owner hands its memory over again, the block that heads its
// lists written over with them: a cache in that memory is forgotten, and no block is lent
// twice. The memory blocks come first, as the camera hands them.
TEST_F(ImageCache, MemoryHandedOverAgainTakesTheCachesInItAway) {
    // In the first pass the header is zeroed, so its object and block list can no longer be read
    // from it; in the second it is intact. The cache must go in both.
    for (bool header_written_over : {true, false}) {
        SCOPED_TRACE(header_written_over);
        start(4, 4);
        CacheHeader* h = cache(5, 2);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(file_img_StartEngine(), 0u);
        if (header_written_over) std::memset(static_cast<void*>(h), 0, sizeof *h);
        // The same addresses that start handed over. The cache holds three of the four memory
        // blocks, so one is free; the list must end with 4 entries and not 5.
        std::vector<uint32_t> s, b;
        for (uint32_t i = 0; i < 4; ++i) s.push_back(file_img_HostWord(small_ + i * kSmallSize));
        for (uint32_t i = 0; i < 4; ++i) b.push_back(0x20000000 + i * MiB);
        EXPECT_EQ(file_img_AddMemory(b.data(), uint8_t(b.size()), 0), 0u);
        EXPECT_EQ(file_img_AddMemory(s.data(), uint8_t(s.size()), 1), 0u);
        EXPECT_EQ(file_img_FindCache(object_at(5)), nullptr);
        EXPECT_EQ(file_img_CountEntries(FILE_IMG_LIST_MEMORY), 4u);
        EXPECT_EQ(file_img_CountEntries(FILE_IMG_LIST_SMALL), 4u);
        // Each block once in the list.
        uint32_t taken[4] = {};
        EXPECT_EQ(file_img_TakeBlocks(taken, 4, FILE_IMG_LIST_MEMORY), 0u);
        // A set drops duplicates, so four distinct addresses show that no block was listed twice.
        EXPECT_EQ(std::set<uint32_t>(taken, taken + 4).size(), 4u);
        file_img_EndEngine();
    }
}

// Memory handed over that no cache holds leaves the caches alone.
TEST_F(ImageCache, NewMemoryKeepsTheCaches) {
    start(2, 2);
    // This cache takes both memory blocks, and the block added next lies outside them.
    cache(5, 1);
    uint32_t more = 0x30000000;
    EXPECT_EQ(file_img_AddMemory(&more, 1, 0), 0u);
    EXPECT_NE(file_img_FindCache(object_at(5)), nullptr);
}

TEST_F(ImageCache, AFlushEndsWhenAHeaderNamesAnotherObject) {
    start(4, 4);
    cache(2, 1);
    CacheHeader* h = cache(5, 1);
    ASSERT_NE(h, nullptr);
    // A flush that removed entries by the object in the header would look for 7, find nothing and
    // meet the entry for 5 again without end.
    h->dcf_obj_no = object_at(7);  // the entry's key and its header disagree
    file_img_FlushCaches();
    EXPECT_EQ(file_img_FindCache(object_at(2)), nullptr);
    EXPECT_EQ(file_img_FindCache(object_at(5)), nullptr) << "the entry goes all the same";
}

// After a media change the old medium's caches go, but a cache a client holds or a read
// works on keeps its header and blocks until it is idle; the restart stays pending so long.
TEST_F(ImageCache, TheOldMediumsBusyCachesStayWholeUntilIdle) {
    struct Case {
        const char* what;
        bool hold;  // a client's hold, else a read's reference
    };
    for (const Case c : {Case{"held", true}, Case{"read", false}}) {
        SCOPED_TRACE(c.what);
        // Six memory blocks: two go to the idle cache, three to the busy one, and one stays free.
        // The flush must bring the free count from 1 to 3.
        start(4, 6);
        cache(2, 1);
        CacheHeader* busy = cache(5, 2);
        ASSERT_NE(busy, nullptr);
        // The copy is taken before the hold or reference, so the comparison below also requires
        // that neither of them is recorded in the header.
        const CacheHeader before = *busy;
        uint32_t o = object_at(5);
        if (c.hold) {
            EXPECT_EQ(file_img_UseCountUp(o), 0u);
        } else {
            EXPECT_EQ(file_img_RefCacheHeader(o), busy);
        }
        uint32_t free_before = file_img_CountEntries(FILE_IMG_LIST_MEMORY);
        file_img_SetRestartPending();
        file_img_FlushCachesOfOldMedium();
        EXPECT_EQ(file_img_FindCache(object_at(2)), nullptr) << "the idle cache went";
        EXPECT_EQ(file_img_CountEntries(FILE_IMG_LIST_MEMORY), free_before + 2) << "its header and primary block";
        ASSERT_NE(file_img_FindCache(o), nullptr);
        EXPECT_EQ(std::memcmp(busy, &before, sizeof before), 0) << "the busy header untouched";
        EXPECT_TRUE(file_img_IsRestartPending());
        // Drains the whole free list to look at each address: a block of the busy cache given back
        // too early would turn up here. Six slots are enough for all the memory that was added.
        uint32_t taken[6] = {};
        uint32_t n = file_img_CountEntries(FILE_IMG_LIST_MEMORY);
        EXPECT_EQ(file_img_TakeBlocks(taken, n, FILE_IMG_LIST_MEMORY), 0u);
        for (uint32_t i = 0; i < n; ++i) {
            EXPECT_NE(taken[i], before.header.addr_host) << i;
            EXPECT_NE(taken[i], before.primary.blk_list_host[0]) << i;
            EXPECT_NE(taken[i], before.primary.blk_list_host[1]) << i;
        }
        // The drained blocks go back, or the final count of 6 could not be reached.
        file_img_GiveBackBlocks(taken, n);
        if (c.hold) {
            EXPECT_EQ(file_img_UseCountDown(o, 1), 0u);
        } else {
            file_img_UnrefCacheHeader(o);
        }
        // With the cache idle, the same call now removes it and also ends the pending restart.
        file_img_FlushCachesOfOldMedium();
        EXPECT_EQ(file_img_FindCache(o), nullptr);
        EXPECT_FALSE(file_img_IsRestartPending());
        EXPECT_EQ(file_img_CountEntries(FILE_IMG_LIST_MEMORY), 6u);
        EXPECT_EQ(file_img_CountEntries(FILE_IMG_LIST_SMALL), 4u);
        file_img_EndEngine();
    }
}

TEST_F(ImageCache, UseCountsNeverGoBelowZeroAndKeepACacheBusy) {
    start(2, 4);
    cache(5, 1);
    uint32_t o = object_at(5);
    EXPECT_EQ(file_img_UseCountUp(o), 0u);
    EXPECT_EQ(file_img_UseCountUp(o), 0u);
    EXPECT_EQ(file_img_CheckCachesIdle(), 16u);
    // Five taken from a count of 2 must stop at 0; a plain 8-bit subtraction would give 253 and
    // keep the cache busy.
    EXPECT_EQ(file_img_UseCountDown(o, 5), 0u);
    uint8_t count = 9;
    EXPECT_EQ(file_img_GetUseCount(o, &count), 0u);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(file_img_CheckCachesIdle(), 0u);
    EXPECT_EQ(file_img_UseCountUp(object_at(7)), 19u) << "no cache";
}

TEST_F(ImageCache, FreeingABlockRunGivesItsBlocksBack) {
    start(2, 6);
    CacheHeader* h = cache(5, 3);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(file_img_CountEntries(FILE_IMG_LIST_MEMORY), 2u);
    // THM and THM_R share the header block, so it is returned when neither bit is left. Freeing
    // THM alone therefore gives nothing back.
    h->cache_type |= FILE_IMG_THM_R;
    EXPECT_EQ(file_img_FreeCacheParts(h, FILE_IMG_THM), 0u);
    EXPECT_NE(h->header.addr_host, 0u) << "THM_R keeps the header block";
    // The header block and three primary blocks join the two free ones, which makes 6.
    EXPECT_EQ(file_img_FreeCacheParts(h, FILE_IMG_THM_R | FILE_IMG_PRI), 0u);
    EXPECT_EQ(h->header.addr_host, 0u);
    EXPECT_EQ(h->primary.blk_list_host[0], 0u);
    EXPECT_EQ(file_img_CountEntries(FILE_IMG_LIST_MEMORY), 6u);
    // No part is named, but none is left either, so the entry goes and its small block returns.
    EXPECT_EQ(file_img_FreeCache(h, 0), 0u);
    EXPECT_EQ(file_img_FindCache(object_at(5)), nullptr) << "nothing left: the cache goes";
    EXPECT_EQ(file_img_CountEntries(FILE_IMG_LIST_SMALL), 2u);
}

TEST_F(ImageCache, AReadEvictsTheFarthestIdleCachesBehindFirst) {
    // The four caches take 2 + 2 + 2 + 1 memory blocks, which leaves one of the eight free.
    start(8, 8);
    cache(5, 1);  // the current object
    cache(2, 1);  // 3 behind
    cache(8, 1);  // 3 ahead
    cache(9, 0);  // 4 ahead
    EXPECT_EQ(file_img_CountEntries(FILE_IMG_LIST_MEMORY), 1u);
    uint32_t slots[2] = {};
    // One block is missing. Distance is measured from the current object 5, not from the object
    // being read: 9 is 4 away and goes first, while seen from 6 it would have been 2.
    ASSERT_EQ(file_img_TakeBlocksForRead(object_at(6), slots, 2, false), 0u);
    EXPECT_EQ(file_img_FindCache(object_at(9)), nullptr) << "the farthest goes first";
    EXPECT_NE(file_img_FindCache(object_at(2)), nullptr) << "one block was enough";
    uint32_t more[3] = {};
    // No block is free now. Positions 2 and 8 are both 3 away; the one behind gives its two
    // blocks, which is enough, so 8 stays.
    ASSERT_EQ(file_img_TakeBlocksForRead(object_at(6), more, 2, false), 0u);
    EXPECT_EQ(file_img_FindCache(object_at(2)), nullptr) << "at equal distance the one behind goes first";
    EXPECT_NE(file_img_FindCache(object_at(8)), nullptr);
    EXPECT_NE(file_img_FindCache(object_at(5)), nullptr);
}

TEST_F(ImageCache, BusyCachesAreNeverEvicted) {
    start(8, 4);
    cache(5, 1);
    cache(1, 1);
    // One cache is busy through a client's hold and the other through a reference. Either is
    // enough to keep it, so the read fails with 16 and takes nothing.
    file_img_UseCountUp(object_at(5));
    file_img_RefCacheHeader(object_at(1));
    uint32_t slots[2] = {};
    EXPECT_EQ(file_img_TakeBlocksForRead(object_at(6), slots, 2, false), 16u);
    EXPECT_NE(file_img_FindCache(object_at(1)), nullptr);
    EXPECT_EQ(file_img_CountEntries(FILE_IMG_LIST_MEMORY), 0u) << "nothing was freed";
}

TEST_F(ImageCache, ReadAheadNeverPushesOutWhatIsNearer) {
    // Three memory blocks, all held: one by the current object and two by position 8.
    start(8, 3);
    cache(5, 0);
    cache(8, 1);  // distance 3
    uint32_t slots[2] = {};
    // The last argument marks a read ahead, which may evict just what is farther from the current
    // object than itself. Position 1 is 4 away and 8 is 3 away, so it is refused; position 6 is 1
    // away and succeeds.
    EXPECT_EQ(file_img_TakeBlocksForRead(object_at(1), slots, 2, true), 16u) << "distance 4 may not push out 3";
    EXPECT_NE(file_img_FindCache(object_at(8)), nullptr);
    EXPECT_EQ(file_img_TakeBlocksForRead(object_at(6), slots, 2, true), 0u) << "distance 1 may";
    EXPECT_EQ(file_img_FindCache(object_at(8)), nullptr);
}

TEST_F(ImageCache, AHeaderForAnObjectAlreadyCachedIsDiscarded) {
    start(4, 4);
    CacheHeader* first = cache(5, 0);
    CacheHeader* second = nullptr;
    // A new header is handed out even though the object already has one; the duplicate is noticed
    // when it is added to the cache list.
    ASSERT_EQ(file_img_NewCacheHeader(&second, object_at(5), false), 0u);
    uint32_t word = file_img_HostWord(second);
    uint32_t smalls = file_img_CountEntries(FILE_IMG_LIST_SMALL);
    // The add still returns 0. The first header stays and the second one's small block goes back
    // to its list, hence one more small block.
    EXPECT_EQ(file_img_AddEntries(&word, 1, FILE_IMG_LIST_CACHE), 0u);
    EXPECT_EQ(file_img_FindCache(object_at(5))->header, first);
    EXPECT_EQ(file_img_CountEntries(FILE_IMG_LIST_SMALL), smalls + 1);
}

TEST(ImageCacheDistance, TheRingWayIsShorterAcrossTheEnds) {
    bool behind = false;
    // The arguments are the position, the current position and the total. From 9 to 0 is 9 steps
    // directly but 10 - 9 = 1 across the end, so the short way counts and the object lies ahead.
    EXPECT_EQ(file_img_ObjectDistance(0, 9, 10, &behind), 1u);
    EXPECT_FALSE(behind) << "position 0 lies ahead of the last one, the way round";
    EXPECT_EQ(file_img_ObjectDistance(3, 5, 10, &behind), 2u);
    EXPECT_TRUE(behind);
    EXPECT_EQ(file_img_ObjectDistance(5, 5, 10, &behind), 0u);
    EXPECT_FALSE(behind);
    EXPECT_EQ(file_img_ObjectDistance(0, 5, 10, &behind), 5u) << "a tie takes the direct way";
    EXPECT_TRUE(behind);
}

}  // namespace

}  // namespace file_img_engine_test
