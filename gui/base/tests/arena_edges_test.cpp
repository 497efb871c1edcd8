#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gui/base/qv_arena.h"

namespace {

// ---- sub-arenas --------------------------------------------------------------------------------

TEST(ArenaEdges, BlocksStayPointerAlignedWhateverTheRequest) {
    alignas(8) uint8_t block[512];
    QvArena arena{};
    ASSERT_EQ(QvArena_init(&arena, block, sizeof block), 0);
    std::vector<void*> taken;
    for (size_t n : {4u, 4u, 12u, 1u, 20u, 3u}) {
        void* p = QvArena_malloc(&arena, n);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(void*), 0u) << n;
        // The block holds a pointer, as the engine's records do.
        void* self = p;
        if (n >= sizeof(void*)) std::memcpy(p, &self, sizeof self);
        taken.push_back(p);
    }
    for (size_t i = 0; i < taken.size(); i += 2) EXPECT_EQ(QvArena_free(&arena, taken[i]), 0);
    for (size_t i = 1; i < taken.size(); i += 2) EXPECT_EQ(QvArena_free(&arena, taken[i]), 0);
    EXPECT_EQ(QvArena_freeBlockCount(&arena), 1);
    EXPECT_EQ(QvArena_freeBytes(&arena), 504);
    QvArena_term(&arena);
}

TEST(ArenaEdges, AnArenaNeverReachesBeyondItsBlock) {
    struct Case {
        size_t offset;  // of the arena within the buffer (an unaligned block is aligned inwards)
        size_t size;
    };
    const Case cases[] = {{0, 1001}, {0, 1003}, {3, 1000}, {5, 99}};
    for (const Case& c : cases) {
        alignas(8) uint8_t buffer[1100];
        std::memset(buffer, 0xA5, sizeof buffer);
        QvArena arena{};
        ASSERT_EQ(QvArena_init(&arena, buffer + c.offset, c.size), 0);
        int32_t largest = QvArena_largestFree(&arena);
        void* p = QvArena_malloc(&arena, static_cast<size_t>(largest));
        ASSERT_NE(p, nullptr) << c.size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(void*), 0u);
        std::memset(p, 0, static_cast<size_t>(largest));
        for (size_t i = c.offset + c.size; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], 0xA5) << c.size << " byte " << i;
        for (size_t i = 0; i < c.offset; ++i) ASSERT_EQ(buffer[i], 0xA5) << c.size << " byte " << i;
        QvArena_term(&arena);
    }
    alignas(8) uint8_t tiny[16];
    QvArena arena{};
    EXPECT_EQ(QvArena_init(&arena, tiny + 1, 11), QV_ERR_FAILED);  // no room for a block once aligned
}

TEST(ArenaEdges, FreeingWhatIsNoAllocatedBlockLeavesTheArenaIntact) {
    alignas(8) uint8_t block[256];
    QvArena arena{};
    ASSERT_EQ(QvArena_init(&arena, block, sizeof block), 0);
    auto* a = static_cast<uint8_t*>(QvArena_malloc(&arena, 64));
    ASSERT_NE(a, nullptr);
    // Inside a live block, on bytes that look like a block's head: a used mark and a size
    // that runs past the arena or over its free block.
    uint32_t forged[2] = {0xFFFFFFFFu, 4096};
    std::memcpy(a + 8, forged, sizeof forged);
    EXPECT_EQ(QvArena_free(&arena, a + 16), QV_ERR_ARGUMENT);
    forged[1] = 64;
    std::memcpy(a + 8, forged, sizeof forged);
    EXPECT_EQ(QvArena_free(&arena, a + 16), QV_ERR_ARGUMENT);
    EXPECT_EQ(QvArena_realloc(&arena, a + 16, 8), nullptr);
    EXPECT_EQ(QvArena_freeBlockCount(&arena), 1);
    EXPECT_EQ(QvArena_free(&arena, a), 0);
    EXPECT_EQ(QvArena_free(&arena, a), QV_ERR_ARGUMENT);  // twice
    EXPECT_EQ(QvArena_freeBlockCount(&arena), 1);
    EXPECT_EQ(QvArena_freeBytes(&arena), 248);
    QvArena_term(&arena);
}

TEST(ArenaEdges, ClearedAllocationsRefuseCountsWhoseProductWraps) {
    alignas(8) uint8_t block[256];
    QvArena arena{};
    ASSERT_EQ(QvArena_init(&arena, block, sizeof block), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(QvArena_calloc(&arena, SIZE_MAX / 4 + 2, 4), nullptr);  // 4 bytes once wrapped
    EXPECT_EQ(QvArena_calloc(&arena, SIZE_MAX / 8 + 1, 8), nullptr);  // 0 once wrapped
    testing::internal::GetCapturedStdout();
    void* p = QvArena_calloc(&arena, 4, 4);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(QvArena_free(&arena, p), 0);
    QvArena_term(&arena);
}

TEST(ArenaEdges, OnlyAHandleResolvesToItsTarget) {
    ASSERT_EQ(QvArena_startup(), 0);
    int target = 0;
    void** h = qvHandle_new(&target);
    ASSERT_NE(h, nullptr);
    void* resolved = nullptr;
    ASSERT_EQ(qvHandle_resolve(h, &resolved), 0);
    EXPECT_EQ(resolved, &target);
    // Addresses inside the handles' storage that are no handle: a block's head, a byte
    // inside the handle's word.
    for (void* inner : {static_cast<void*>(reinterpret_cast<uint8_t*>(h) - 8), static_cast<void*>(reinterpret_cast<uint8_t*>(h) + 1)}) {
        ASSERT_EQ(qvHandle_resolve(inner, &resolved), 0);
        EXPECT_EQ(resolved, inner);
        qvHandle_delete(static_cast<void**>(inner));  // not a handle: nothing is freed
    }
    void** other = qvHandle_new(&resolved);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, h);
    ASSERT_EQ(qvHandle_resolve(h, &resolved), 0);
    EXPECT_EQ(resolved, &target);
    qvHandle_delete(other);
    qvHandle_delete(h);
    qvHandle_delete(h);  // twice: still one free handle, so the next two differ
    void** first = qvHandle_new(&target);
    void** second = qvHandle_new(&target);
    EXPECT_NE(first, second);
    qvHandle_delete(first);
    qvHandle_delete(second);
    QvBlockPool huge;
    QvBlockPool_init(&huge, 0xFFFFFFFFu, 4);
    // No zero-sized blocks for a size that does not round, and no chunk whose size wraps in
    // the address's width (on a 32-bit processor four such blocks came to 40 bytes). The
    // check after the capture, so that its failure is seen.
    testing::internal::CaptureStdout();
    void* block = QvBlockPool_alloc(&huge);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(block, nullptr);
    QvBlockPool_clear(&huge);
    EXPECT_EQ(QvArena_shutdown(), 0);
}

TEST(ArenaEdges, AnOverwrittenFreeListIsNotFollowedOutOfTheArena) {
    alignas(8) uint8_t block[256];
    QvArena arena{};
    ASSERT_EQ(QvArena_init(&arena, block, 128), 0);
    std::memset(block + 128, 0x5A, sizeof block - 128);
    // The free block's size overwritten to claim more than the arena holds.
    auto* head = reinterpret_cast<QvArenaFree*>(arena.start);
    head->size = 1000;
    testing::internal::CaptureStdout();
    EXPECT_EQ(QvArena_malloc(&arena, 64), nullptr);
    testing::internal::GetCapturedStdout();
    for (size_t i = 128; i < sizeof block; ++i) ASSERT_EQ(block[i], 0x5A);
    QvArena_term(&arena);
}

TEST(ArenaEdges, FreeingAPointerThatIsNoAlignedBufferReadsNothingAroundIt) {
    ASSERT_EQ(QvArena_startup(), 0);
    std::vector<uint8_t> bytes(64, 0);
    uint8_t* data = bytes.data() + 8;
    data[-1] = 200;  // a distance no aligned buffer has: its head would lie before the bytes
    testing::internal::CaptureStdout();
    qvDataBuffer_free(data);
    qvImageBuffer_free(data);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("not an aligned buffer"), std::string::npos);
    EXPECT_EQ(qvDataBuffer_stats().blocks, 0u);
    void* real = qvImageBuffer_alloc(3, 3, 2);
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(qvImageBuffer_stats().blocks, 1u);
    qvImageBuffer_free(real);
    EXPECT_EQ(qvImageBuffer_stats().blocks, 0u);
    EXPECT_EQ(QvArena_shutdown(), 0);
}

}  // namespace
