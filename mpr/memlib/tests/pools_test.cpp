// Pools of the media core: budgeted heap pool, two-ended distributer, word routines.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "mpr/memlib/mem_base.h"
#include "mpr/memlib/mem_noncache.h"

TEST(MprPools, BudgetCountsTheCameraBlockHeaders) {
    Mem_Allocator pool(100, true);
    EXPECT_EQ(pool.Alloc(89, 0, Mem_Base::kNoTag), nullptr) << "89 + 12 exceeds 100";
    void* block = pool.Alloc(88, 0, Mem_Base::kNoTag);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t), 0u);
    std::memset(block, 0x5A, 88);
    EXPECT_EQ(pool.GetUsedSize(), 100u);
    EXPECT_EQ(pool.GetFreeSize(), 0u);
    EXPECT_EQ(pool.CheckLeak(), 0);
    EXPECT_EQ(pool.Free(block), 0u);
    EXPECT_EQ(pool.CheckLeak(), 1);
    int elsewhere = 0;
    EXPECT_EQ(pool.Free(&elsewhere), Mem_Base::kFreeError);
    void* tagged = pool.Alloc(10, 0, 0x1234);  // padded 12 + 16
    ASSERT_NE(tagged, nullptr);
    EXPECT_EQ(pool.GetUsedSize(), 28u);
    EXPECT_EQ(pool.Free(tagged), 0u);
    EXPECT_EQ(pool.Alloc(0x10000000, 0, Mem_Base::kNoTag), nullptr) << "too big";
}

TEST(MprPools, HeapPoolHasNoBudget) {
    Mem_Allocator heap(0, false);
    void* block = heap.Alloc(1000, 0, Mem_Base::kNoTag);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(heap.GetFreeSize(), 0xFFFFFFFFu);
    EXPECT_EQ(heap.Free(block), 0u);
    EXPECT_EQ(heap.CheckLeak(), 1);
}

TEST(MprPools, DistributerOfNothingRefusesEverything) {
    Mem_Distributer none(3, nullptr);
    EXPECT_EQ(none.GetFreeSize(), 0u);
    EXPECT_EQ(none.Alloc(1, Mem_Distributer::kFront, 0), nullptr);
    EXPECT_EQ(none.Alloc(1, 0, 0), nullptr);
}

TEST(MprPools, DistributerCarvesBothEndsAndReclaimsAtTheEdges) {
    std::vector<UInt8> area(256);
    Mem_Distributer dist(256, area.data());
    UInt32 initial = dist.GetUsedSize();
    EXPECT_EQ(initial, 0u);
    void* rear = dist.Alloc(1, 0, 2);
    ASSERT_NE(rear, nullptr);
    EXPECT_EQ(dist.GetUsedSize(), 12u) << "a rear byte costs 4 + 8";
    void* a = dist.Alloc(16, Mem_Distributer::kFront, 1);
    void* b = dist.Alloc(16, Mem_Distributer::kFront, 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_LT(a, b);
    EXPECT_GT(rear, b);
    EXPECT_EQ(dist.GetUsedSize(), 12u + 24 + 24);
    EXPECT_EQ(dist.Free(a), 0u);
    EXPECT_EQ(dist.GetUsedSize(), 60u) << "a only marked";
    EXPECT_EQ(dist.Free(b), 0u);
    EXPECT_EQ(dist.GetUsedSize(), 12u) << "both returned";
    EXPECT_EQ(dist.CheckLeak(), 0);
    dist.Free(rear);
    EXPECT_EQ(dist.GetUsedSize(), 0u);
    EXPECT_EQ(dist.CheckLeak(), 1);
    EXPECT_EQ(dist.Alloc(300, 0, 0), nullptr);
    EXPECT_EQ(dist.Free(nullptr), 0u);
}

TEST(MprPools, DistributerNeverHandsOutMoreThanItHas) {
    std::vector<UInt8> area(64);
    Mem_Distributer dist(64, area.data());
    std::vector<void*> blocks;
    while (void* p = dist.Alloc(4, blocks.size() % 2 == 0 ? Mem_Distributer::kFront : 0, 0)) blocks.push_back(p);
    EXPECT_EQ(blocks.size(), 5u);  // 12 bytes each out of 64
    for (void* p : blocks) {
        EXPECT_GE(static_cast<UInt8*>(p), area.data() + 4);
        EXPECT_LE(static_cast<UInt8*>(p) + 4, area.data() + 60);
    }
}

TEST(MprPools, WordRoutinesHandleAnyAlignment) {
    alignas(8) UInt8 src[40], dst[40], expect[40];
    for (int i = 0; i < 40; ++i) src[i] = static_cast<UInt8>(i + 1);
    for (int offset_d = 0; offset_d < 4; ++offset_d) {
        for (int offset_s = 0; offset_s < 4; ++offset_s) {
            for (UInt32 n : {0u, 1u, 3u, 5u, 17u}) {
                std::memset(dst, 0xEE, sizeof dst);
                std::memcpy(expect, dst, sizeof dst);
                std::memcpy(expect + offset_d, src + offset_s, n);
                MemCache::WordCopy(dst + offset_d, src + offset_s, n);
                ASSERT_EQ(std::memcmp(dst, expect, sizeof dst), 0) << offset_d << " " << offset_s << " " << n;
                EXPECT_EQ(MemCache::WordCompare(dst + offset_d, src + offset_s, n), 0);
            }
        }
    }
    std::memset(dst, 0, sizeof dst);
    MemCache::WordFill(dst + 3, 0x7F, 6);
    EXPECT_EQ(dst[2], 0);
    EXPECT_EQ(dst[3], 0x7F);
    EXPECT_EQ(dst[8], 0x7F);
    EXPECT_EQ(dst[9], 0);
    dst[5] = 1;
    EXPECT_NE(MemCache::WordCompare(dst + 3, dst + 4, 4), 0);
}
