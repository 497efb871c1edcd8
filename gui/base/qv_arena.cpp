/*
 * Serves memory from a global arena, which passes requests to a QvHeap, and from sub-arenas that
 * carve up a caller's block with a free list kept in address order. QvArena_startup builds the
 * heap and resets the arena list, and a first global allocation runs it if nobody has;
 * QvArena_shutdown undoes it on the last counted call. qvMalloc, qvRealloc and qvCalloc use the
 * current arena, while qvFree finds the owner by address, so a block can be released whichever
 * arena is current. Pools, handles, aligned buffers, string copies, mutexes and file map records
 * are built on these calls.
 */
#include "gui/base/qv_arena.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "gui/base/qv_heap.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"

namespace {

// The region and size are inputs read by the next first start; the heap, own_block and starts
// describe the running one. Shutdown forgets the region but keeps size, so a size set once also
// serves later starts.
struct HeapSettings {
    void* region = nullptr;
    size_t region_size = 0;
    bool region_given = false;
    size_t size = 0;
    void* own_block = nullptr;  // the block taken from the host when no region was given
    QvHeap* heap = nullptr;
    int32_t starts = 0;
};
HeapSettings s_heap;

// The global arena is recognised by its address and its blocks live in the heap, so these bytes
// only give it a small range of its own. QvArena_findByAddress therefore returns null for a heap
// block, and qvFree falls back to s_global.
uint8_t s_global_dummy[16];
QvArena s_global{nullptr, nullptr, s_global_dummy, sizeof s_global_dummy};
QvArena* s_arenas = nullptr;
QvArena* s_current = &s_global;

QvBufferStats s_image_stats;
QvBufferStats s_data_stats;
QvBlockPool s_handles;

// Takes the place of the first four bytes of a free block's next link. Links are multiples of at
// least 8, so on a little-endian machine the low half of a link cannot equal this mark.
constexpr uint32_t kUsedMark = 0xFFFFFFFFu;
constexpr uint32_t kAlignedMagic = 0x12345678u;

void ensure_started() {
    if (s_heap.starts == 0) QvArena_startup();
}

bool heap_owns(const void* p) { return s_heap.heap != nullptr && qvHeap_contains(s_heap.heap, p); }

// Blocks keep host pointers (the free list's links and the records handed out), so the
// sub-arena's unit is the pointer alignment, and never less than 8 bytes: behind the 8-byte
// header a block then starts where a 64-bit value may (8 bytes on 32-bit ARM too).
constexpr size_t kSubUnit = alignof(QvArenaFree) > 8 ? alignof(QvArenaFree) : 8;
// An allocated head is two 32-bit words, but a free head is a link plus a size and may reach into
// the user bytes. With 8-byte pointers it takes 16 bytes: the 8-byte head and the smallest 8-byte
// block.
static_assert(sizeof(QvArenaFree) <= 8 + kSubUnit, "a free block's head fits its smallest block");

uint8_t* sub_end(const QvArena* a) { return a->start + a->size; }

// First fit over the free list. Returns null for n == 0, for a request above the limit, when no
// block is large enough, or when the list looks overwritten.
void* sub_alloc(QvArena* a, size_t n) {
    // The upper limit keeps both the rounding below and want + 8 within 32 bits.
    if (n == 0 || n > 0xFFFFFFF0u) return nullptr;
    uint32_t want = static_cast<uint32_t>((n + kSubUnit - 1) & ~(kSubUnit - 1));
    QvArenaFree** link = &a->freeList;
    for (QvArenaFree* b = a->freeList; b != nullptr; b = b->next) {
        auto* bb = reinterpret_cast<uint8_t*>(b);
        // An overwritten list: a link or a size that leads outside the arena.
        if (bb < a->start || bb + 8 + kSubUnit > sub_end(a) || b->size > static_cast<size_t>(sub_end(a) - (bb + 8)))
            return nullptr;
        if (b->size >= want) {
            // Splits only if the remainder can hold a head and at least one unit. From a free
            // block of 32, a request of 10 (want 16) leaves a block of 8; a request of 20 (want
            // 24) takes all 32, and the head records 32 so that freeing gives everything back.
            if (b->size > want + 8) {
                auto* rest = reinterpret_cast<QvArenaFree*>(bb + 8 + want);
                rest->next = b->next;
                rest->size = b->size - want - 8;
                *link = rest;
            } else {
                want = b->size;
                *link = b->next;
            }
            // Written last, because these words overlay b->next, which both branches above still
            // need.
            auto* words = reinterpret_cast<uint32_t*>(bb);
            words[0] = kUsedMark;
            words[1] = want;
            return bb + 8;
        }
        link = &b->next;
    }
    return nullptr;
}

// The head of the allocated block behind user pointer p, or null when p is none of the
// arena's allocated blocks: the head must lie on the arena's unit inside its block, carry
// the used mark, and its size must end inside the block without running into a free block
// (nor may the head lie inside one: a block freed twice, or bytes inside a live block).
// *prev is the last free block before the head.
uint8_t* sub_block(QvArena* a, void* p, QvArenaFree** prev) {
    auto* b = static_cast<uint8_t*>(p) - 8;
    if (static_cast<uint8_t*>(p) < a->start + 8 || b + 8 + kSubUnit > sub_end(a)) return nullptr;
    if ((static_cast<size_t>(b - a->start) & (kSubUnit - 1)) != 0) return nullptr;
    auto* words = reinterpret_cast<uint32_t*>(b);
    uint32_t size = words[1];
    if (words[0] != kUsedMark || size == 0 || (size & (kSubUnit - 1)) != 0) return nullptr;
    if (size > static_cast<size_t>(sub_end(a) - (b + 8))) return nullptr;
    QvArenaFree* before = nullptr;
    QvArenaFree* next = a->freeList;
    // The list is in address order, so the walk can stop at the first free block behind b. The <=
    // lets a free block starting exactly at b count as before, and the overlap test below then
    // rejects it.
    while (next != nullptr && reinterpret_cast<uint8_t*>(next) <= b) {
        before = next;
        next = next->next;
    }
    if (before != nullptr && reinterpret_cast<uint8_t*>(before) + 8 + before->size > b) return nullptr;
    if (next != nullptr && b + 8 + size > reinterpret_cast<uint8_t*>(next)) return nullptr;
    if (prev != nullptr) *prev = before;
    return b;
}

// Valid only for a pointer that sub_block has accepted. Gives the size handed out, which can
// exceed the size asked for.
uint32_t sub_size(const void* p) { return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(p) - 8)[1]; }

// Puts the block back at its place in address order and merges it with the free neighbours it
// touches, so two adjacent free blocks do not remain separate. Anything sub_block rejects leaves
// the arena unchanged.
int32_t sub_free(QvArena* a, void* p) {
    QvArenaFree* prev = nullptr;
    uint8_t* b = sub_block(a, p, &prev);
    if (b == nullptr) return QV_ERR_FAILED;
    auto* block = reinterpret_cast<QvArenaFree*>(b);
    // Read before the free head is written: with 8-byte pointers, block->next covers this word.
    uint32_t size = reinterpret_cast<uint32_t*>(b)[1];
    QvArenaFree* next = prev != nullptr ? prev->next : a->freeList;
    block->size = size;
    block->next = next;
    if (prev != nullptr) prev->next = block;
    else a->freeList = block;
    // The following block is merged first, so that the merge into prev below takes over the
    // combined size and the link beyond it. A free 16, a freed 24 and a free 32 in a row become 24
    // + 8 + 32 = 64, then 16 + 8 + 64 = 88.
    if (next != nullptr && b + 8 + block->size == reinterpret_cast<uint8_t*>(next)) {
        block->size += 8 + next->size;
        block->next = next->next;
    }
    if (prev != nullptr && reinterpret_cast<uint8_t*>(prev) + 8 + prev->size == b) {
        prev->size += 8 + block->size;
        prev->next = block->next;
    }
    return QV_OK;
}

// Walks the links rather than the arenas, so the first entry needs no special case. An arena that
// is not listed changes nothing, which QvArena_init relies on for a first set-up.
void unlink_arena(QvArena* arena) {
    for (QvArena** link = &s_arenas; *link != nullptr; link = &(*link)->next) {
        if (*link == arena) {
            *link = arena->next;
            return;
        }
    }
}

// Returns a 32-byte aligned address inside a larger qvMalloc block. The block starts with the
// magic and n, and the byte just before the data holds the distance back to the start. For n = 100
// it asks for 128 + 72 = 200 bytes, while the statistics count 100.
void* aligned_alloc32(size_t n, QvBufferStats* stats) {
    size_t rounded = (n + 31) & ~size_t(31);
    auto* block = static_cast<uint8_t*>(qvMalloc(rounded + 72));
    if (block == nullptr) return nullptr;
    auto* words = reinterpret_cast<uint32_t*>(block);
    words[0] = kAlignedMagic;
    words[1] = static_cast<uint32_t>(n);
    uintptr_t header_end = reinterpret_cast<uintptr_t>(block) + 8;
    // Adding the full 32 before masking leaves at least one byte between head and data for the
    // distance. A block at 0x1000 gives 0x1028, masked to 0x1020, distance 32; one at 0x1018 gives
    // 0x1040, distance 40, the largest possible.
    uintptr_t data = (header_end + 32) & ~uintptr_t(31);
    auto* d = reinterpret_cast<uint8_t*>(data);
    d[-1] = static_cast<uint8_t>(data - reinterpret_cast<uintptr_t>(block));
    stats->live += n;
    stats->blocks += 1;
    if (stats->live > stats->peak) stats->peak = stats->live;
    return d;
}

void aligned_free32(void* data, QvBufferStats* stats) {
    if (data == nullptr) return;
    auto* d = static_cast<uint8_t*>(data);
    // The distance to the head is 9 to 40 bytes (the 8-byte head, then up to 32 to the
    // boundary); any other is no aligned buffer's, and its head is not read.
    if (d[-1] < 9 || d[-1] > 40) {
        std::printf("qvFree : not an aligned buffer\n");
        return;
    }
    uint8_t* block = d - d[-1];
    auto* words = reinterpret_cast<uint32_t*>(block);
    if (words[0] != kAlignedMagic) {
        std::printf("qvFree : not an aligned buffer\n");
        return;
    }
    // The size comes from the head, so the caller need not know it, but stats must be the same
    // record that counted the allocation.
    stats->live -= words[1];
    stats->blocks -= 1;
    qvFree(block);
}

}  // namespace

// ---- front end --------------------------------------------------------------------------------------

void* QvArena_malloc(QvArena* arena, size_t n) {
    void* p;
    if (arena == &s_global) {
        ensure_started();
        p = n <= QV_ARENA_MAX_REQUEST && s_heap.heap != nullptr ? qvHeap_malloc(s_heap.heap, n) : nullptr;
    } else {
        p = sub_alloc(arena, n);
    }
    if (p == nullptr) std::printf("QvArena_malloc : can not allocate memory\n");
    return p;
}

// In a sub-arena a resize takes a new block, copies and then frees the old one, so both must fit
// at once. If no new block is found, the old one stays valid and null is returned.
void* QvArena_realloc(QvArena* arena, void* p, size_t n) {
    void* q = nullptr;
    if (arena == &s_global) {
        ensure_started();
        // A null p is a plain allocation and must respect the request limit; any other p must
        // belong to the heap, or the call fails without touching it.
        if (p == nullptr ? n <= QV_ARENA_MAX_REQUEST : heap_owns(p)) q = qvHeap_realloc(s_heap.heap, p, n);
    } else {
        if (p == nullptr) return QvArena_malloc(arena, n);
        if (sub_block(arena, p, nullptr) == nullptr) {
            std::printf("QvArena_realloc : can not allocate memory\n");
            return nullptr;  // not a block of this arena: nothing to copy or free
        }
        if (n == 0) {
            sub_free(arena, p);
            return nullptr;
        }
        q = sub_alloc(arena, n);
        if (q != nullptr) {
            uint32_t old = sub_size(p);
            // old is the rounded block size, so growing a 20-byte request may copy 24 bytes; all
            // of them lie inside the old block.
            std::memcpy(q, p, old < n ? old : n);
            sub_free(arena, p);
        }
    }
    if (q == nullptr) std::printf("QvArena_realloc : can not allocate memory\n");
    return q;
}

void* QvArena_calloc(QvArena* arena, size_t count, size_t size) {
    void* p = nullptr;
    if (arena == &s_global) {
        ensure_started();
        if (size <= QV_ARENA_MAX_REQUEST && s_heap.heap != nullptr) p = qvHeap_calloc(s_heap.heap, count, size);
    } else {
        uint64_t total = static_cast<uint64_t>(count) * size;
        // Dividing back detects a product that did not fit 64 bits. A count of 0 skips the
        // division and gives total 0, which sub_alloc refuses.
        bool wrapped = count != 0 && total / count != size;
        if (!wrapped && total <= 0xFFFFFFF0u) p = sub_alloc(arena, static_cast<size_t>(total));
        if (p != nullptr) std::memset(p, 0, static_cast<size_t>(total));
    }
    if (p == nullptr) std::printf("QvArena_calloc : can not allocate memory\n");
    return p;
}

// A pointer the heap does not own is ignored in the global arena and still reported as QV_OK; a
// sub-arena answers QV_ERR_ARGUMENT for a pointer that is none of its blocks.
int32_t QvArena_free(QvArena* arena, void* p) {
    if (p == nullptr) return QV_ERR_ARGUMENT;
    if (arena == &s_global) {
        if (heap_owns(p)) qvHeap_free(s_heap.heap, p);
        return QV_OK;
    }
    return sub_free(arena, p) == QV_OK ? QV_OK : QV_ERR_ARGUMENT;
}

void* qvMalloc(size_t n) { return QvArena_malloc(s_current, n); }
// Unlike qvFree this does not look up the owner: p must come from the arena that is current now.
void* qvRealloc(void* p, size_t n) { return QvArena_realloc(s_current, p, n); }
void* qvCalloc(size_t count, size_t size) { return QvArena_calloc(s_current, count, size); }

void qvFree(void* p) {
    if (p == nullptr) return;
    QvArena* a = QvArena_findByAddress(p);
    QvArena_free(a != nullptr ? a : &s_global, p);
}

// Null selects the global arena. The previous arena is returned so that a caller can restore it
// afterwards.
QvArena* QvArena_setCurrent(QvArena* arena) {
    QvArena* previous = s_current;
    s_current = arena != nullptr ? arena : &s_global;
    return previous;
}
QvArena* QvArena_getCurrent() { return s_current; }
QvArena* QvArena_getGlobal() { return &s_global; }

// Turns the caller's block into one free block and lists the arena. The block stays the caller's
// and must outlive the arena's use; if it came from qvMalloc, call QvArena_term before freeing it,
// since the address lookup would otherwise find this arena instead of the block's owner.
int32_t QvArena_init(QvArena* arena, void* block, size_t size) {
    if (arena == nullptr || block == nullptr || size == 0) return QV_ERR_ARGUMENT;
    if (size <= 8) return QV_ERR_FAILED;
    // The arena keeps inside the caller's block: its start moves up to the unit and its
    // size is what remains, in whole units.
    auto* raw = static_cast<uint8_t*>(block);
    // With a unit of 8, a block of 100 bytes whose address ends in 3 skips 5 and keeps 95 rounded
    // down to 88, giving a first free block of 88 - 8 = 80.
    size_t skip = (kSubUnit - reinterpret_cast<uintptr_t>(raw) % kSubUnit) % kSubUnit;
    size_t usable = size > skip ? (size - skip) & ~(kSubUnit - 1) : 0;
    if (usable > 0xFFFFFFF8u) usable = 0xFFFFFFF8u;
    if (usable <= 8) return QV_ERR_FAILED;
    // Without this a second set-up would make the arena's next point back into a list that already
    // holds it, and walks over s_arenas would not end.
    unlink_arena(arena);  // set up again: listed once
    arena->start = raw + skip;
    arena->size = static_cast<uint32_t>(usable);
    arena->freeList = reinterpret_cast<QvArenaFree*>(arena->start);
    arena->freeList->next = nullptr;
    arena->freeList->size = arena->size - 8;
    arena->next = s_arenas;
    s_arenas = arena;
    return QV_OK;
}

// Only delists and clears the record; the memory itself is not released. If the arena was current,
// the global one takes over, so later qvMalloc calls do not reach a cleared arena.
void QvArena_term(QvArena* arena) {
    if (arena == nullptr) return;
    unlink_arena(arena);
    if (s_current == arena) s_current = &s_global;
    std::memset(arena, 0, sizeof *arena);
}

// The newest arena is tested first, so a sub-arena set up inside another one's block is found
// before the outer one.
QvArena* QvArena_findByAddress(const void* p) {
    auto* b = static_cast<const uint8_t*>(p);
    for (QvArena* a = s_arenas; a != nullptr; a = a->next)
        if (b >= a->start && b < a->start + a->size) return a;
    return nullptr;
}

// Sums the user bytes of the free blocks without their heads, so one allocation can lower it by
// more than its size: from 80, a request of 20 takes 24 plus a head of 8 and leaves 48. The global
// arena is not measured and gives -1.
int32_t QvArena_freeBytes(QvArena* arena) {
    if (arena == nullptr || arena == &s_global) return -1;
    int32_t total = 0;
    for (QvArenaFree* b = arena->freeList; b != nullptr; b = b->next) total += static_cast<int32_t>(b->size);
    return total;
}

int32_t QvArena_freeBlockCount(QvArena* arena) {
    if (arena == nullptr || arena == &s_global) return 1;
    int32_t n = 0;
    for (QvArenaFree* b = arena->freeList; b != nullptr; b = b->next) ++n;
    return n;
}

int32_t QvArena_largestFree(QvArena* arena) {
    if (arena == nullptr || arena == &s_global) return 0;
    uint32_t largest = 0;
    for (QvArenaFree* b = arena->freeList; b != nullptr; b = b->next)
        if (b->size > largest) largest = b->size;
    return static_cast<int32_t>(largest);
}

// Fills sizes in address order and stops at n entries; the result is the number written, not the
// number of free blocks.
int32_t QvArena_freeSizes(QvArena* arena, uint32_t* sizes, int32_t n) {
    if (arena == nullptr || arena == &s_global || sizes == nullptr) return 0;
    int32_t i = 0;
    for (QvArenaFree* b = arena->freeList; b != nullptr && i < n; b = b->next) sizes[i++] = b->size;
    return i;
}

// ---- start-up ---------------------------------------------------------------------------------------

void qvHeap_setRegion(void* base, size_t size) {
    s_heap.region = base;
    s_heap.region_size = size;
    s_heap.region_given = base != nullptr && size != 0;
}

void qvHeap_setSize(size_t size) { s_heap.size = size; }

// Only the first call does the work. Since it resets the arena list and the current arena, it has
// to come before QvArena_init and QvArena_setCurrent.
int32_t QvArena_startup() {
    // Counted before the heap is made, so a start that fails also needs its QvArena_shutdown.
    if (s_heap.starts++ > 0) return QV_OK;
    if (s_heap.region_given) {
        s_heap.heap = qvHeap_create(s_heap.region, s_heap.region_size);
    } else {
        size_t size = s_heap.size != 0 ? s_heap.size : 0x400000;
        // Rounded up because aligned_alloc expects a size that is a multiple of the alignment; the
        // heap is still told the unrounded size.
        s_heap.own_block = std::aligned_alloc(64, (size + 63) & ~size_t(63));
        s_heap.heap = s_heap.own_block != nullptr ? qvHeap_create(s_heap.own_block, size) : nullptr;
    }
    s_arenas = nullptr;
    s_global.next = nullptr;
    s_arenas = &s_global;
    s_current = &s_global;
    s_image_stats = QvBufferStats{};
    s_data_stats = QvBufferStats{};
    // The pool rounds 4 up to 8 bytes, so each block can hold the one pointer qvHandle_new stores.
    QvBlockPool_init(&s_handles, 4, 100);
    return s_heap.heap != nullptr ? QV_OK : QV_ERR_FAILED;
}

int32_t QvArena_shutdown() {
    if (s_heap.starts == 0) return QV_ERR_FAILED;
    if (--s_heap.starts > 0) return QV_OK;
    // Must precede the heap's destruction, because the pool returns its chunks through qvFree.
    QvBlockPool_clear(&s_handles);
    qvHeap_destroy(s_heap.heap);
    s_heap.heap = nullptr;
    std::free(s_heap.own_block);
    s_heap.own_block = nullptr;
    // The region served this start only; the next start takes what it is given then.
    s_heap.region = nullptr;
    s_heap.region_size = 0;
    s_heap.region_given = false;
    s_arenas = nullptr;
    s_current = &s_global;
    return QV_OK;
}

// The count alone is not enough, as a start whose heap could not be made is counted too.
bool QvArena_started() { return s_heap.starts > 0 && s_heap.heap != nullptr; }

void qvHeap_report() { qvHeap_printStats(s_heap.heap); }

// Head and entries share one block, so one qvFree releases both. Only the head is filled in; the
// entries are not cleared.
void* qvTableAlloc(uint32_t capacity, uint32_t entrySize) {
    auto* head = static_cast<QvTableHead*>(qvMalloc(static_cast<size_t>(capacity) * entrySize + sizeof(QvTableHead)));
    if (head == nullptr) return nullptr;
    head->capacity = static_cast<uint16_t>(capacity);
    head->count = 0;
    return head;
}

// ---- pools ------------------------------------------------------------------------------------------

// A chunk is {link to the previous chunk, then the blocks}; each block is {next, block
// size} and the user bytes (16 bytes of head here: pointers are 8 bytes wide). The size
// word holds the block size while the block is handed out and 0 while it is free, so that
// a block freed twice is not put on the free list twice.
namespace {
struct PoolBlock {
    PoolBlock* next;
    uint64_t size;
};
}  // namespace

void QvBlockPool_init(QvBlockPool* pool, uint32_t blockSize, uint32_t count) {
    // A size too large to round stays too large for any chunk: the pool then hands out nothing.
    pool->blockSize = blockSize > 0xFFFFFFF8u ? 0xFFFFFFF8u : (blockSize + 7) & ~7u;
    pool->count = count != 0 ? count : 1;
    pool->chunkBytes = pool->count * (pool->blockSize + 8) + 4;
    pool->chunks = nullptr;
    pool->freeList = nullptr;
}

// Frees whole chunks, so blocks still handed out become invalid too. The link is read before its
// chunk is freed.
void QvBlockPool_clear(QvBlockPool* pool) {
    void* c = pool->chunks;
    while (c != nullptr) {
        void* previous = *static_cast<void**>(c);
        qvFree(c);
        c = previous;
    }
    pool->chunks = nullptr;
    pool->freeList = nullptr;
}

// Pops the free list and adds a chunk when it is empty. The chunk comes from the arena current at
// that moment, which must therefore outlive the pool's use. For s_handles a chunk is 16 + (16 + 8)
// * 100 = 2416 bytes.
void* QvBlockPool_alloc(QvBlockPool* pool) {
    if (pool->freeList == nullptr) {
        // The chunk's size in 64 bits: in a 32-bit address's width a block size near 4 GB
        // wraps to a few bytes, and the chunk would be far smaller than its blocks.
        const uint64_t chunk_bytes = sizeof(void*) * 2 + (sizeof(PoolBlock) + uint64_t{pool->blockSize}) * pool->count;
        if (chunk_bytes > SIZE_MAX) return nullptr;
        size_t stride = sizeof(PoolBlock) + pool->blockSize;
        auto* chunk = static_cast<uint8_t*>(qvMalloc(static_cast<size_t>(chunk_bytes)));
        if (chunk == nullptr) return nullptr;
        *reinterpret_cast<void**>(chunk) = pool->chunks;
        pool->chunks = chunk;
        for (uint32_t i = 0; i < pool->count; ++i) {
            auto* b = reinterpret_cast<PoolBlock*>(chunk + sizeof(void*) * 2 + stride * i);
            b->size = 0;
            // Blocks are pushed in front, so the last one of a new chunk is handed out first;
            // likewise the block freed last is reused first.
            b->next = static_cast<PoolBlock*>(pool->freeList);
            pool->freeList = b;
        }
    }
    auto* b = static_cast<PoolBlock*>(pool->freeList);
    pool->freeList = b->next;
    b->size = pool->blockSize;
    return reinterpret_cast<uint8_t*>(b) + sizeof(PoolBlock);
}

// p is not checked against the chunks, so it must be a block of this pool; qvHandle_delete tests
// that with QvBlockPool_owns first.
void QvBlockPool_free(QvBlockPool* pool, void* p) {
    if (p == nullptr) return;
    auto* b = reinterpret_cast<PoolBlock*>(static_cast<uint8_t*>(p) - sizeof(PoolBlock));
    if (b->size == 0) return;  // free already
    b->size = 0;
    b->next = static_cast<PoolBlock*>(pool->freeList);
    pool->freeList = b;
}

// For 8-byte blocks the stride is 24 and the accepted offsets in a chunk are 32, 56, 80 and so on:
// 56 - 16 = 40, and 40 % 24 = 16. The size word is not looked at, so the address of a free block
// is accepted as well.
bool QvBlockPool_owns(const QvBlockPool* pool, const void* p) {
    size_t stride = sizeof(PoolBlock) + pool->blockSize;
    size_t bytes = sizeof(void*) * 2 + stride * pool->count;
    auto* b = static_cast<const uint8_t*>(p);
    for (void* c = pool->chunks; c != nullptr; c = *static_cast<void**>(c)) {
        auto* start = static_cast<const uint8_t*>(c);
        // Only the user bytes' first address of one of the chunk's blocks.
        if (b >= start + sizeof(void*) * 2 && b < start + bytes)
            return static_cast<size_t>(b - (start + sizeof(void*) * 2)) % stride == sizeof(PoolBlock);
    }
    return false;
}

void QvChunkAlloc_init(QvChunkAlloc* c, uint32_t chunkSize) {
    c->chunkSize = chunkSize;
    c->chunks = nullptr;
    c->used = 0;
}

// Hands out consecutive bytes of the newest chunk; there is no release of single blocks, only
// QvChunkAlloc_clear. Offsets are not rounded, so a block's alignment depends on the sizes
// requested before it.
void* QvChunkAlloc_alloc(QvChunkAlloc* c, uint32_t n) {
    if (n > c->chunkSize) return nullptr;
    // What remains of the old chunk is given up: with a chunk size of 100, a request of 60
    // followed by one of 50 opens a new chunk and leaves 40 bytes unused. The 64-bit sum cannot
    // wrap.
    if (c->chunks == nullptr || static_cast<uint64_t>(n) + c->used > c->chunkSize) {
        auto* chunk = static_cast<uint8_t*>(qvMalloc(c->chunkSize + sizeof(void*)));
        if (chunk == nullptr) return nullptr;
        *reinterpret_cast<void**>(chunk) = c->chunks;
        c->chunks = chunk;
        c->used = 0;
    }
    void* p = static_cast<uint8_t*>(c->chunks) + sizeof(void*) + c->used;
    c->used += n;
    return p;
}

void QvChunkAlloc_clear(QvChunkAlloc* c) {
    void* chunk = c->chunks;
    while (chunk != nullptr) {
        void* previous = *static_cast<void**>(chunk);
        qvFree(chunk);
        chunk = previous;
    }
    c->chunks = nullptr;
    c->used = 0;
}

// Needs QvArena_startup to have run, since that sets the block size of s_handles. Returns null
// when the pool cannot grow.
void** qvHandle_new(void* target) {
    auto** h = static_cast<void**>(QvBlockPool_alloc(&s_handles));
    if (h != nullptr) *h = target;
    return h;
}

void qvHandle_delete(void** handle) {
    if (handle != nullptr && QvBlockPool_owns(&s_handles, handle)) QvBlockPool_free(&s_handles, handle);
}

// Lets callers pass either a handle or a plain pointer: a handle is replaced by the target stored
// in it, anything else comes back unchanged.
int32_t qvHandle_resolve(void* p, void** target) {
    if (p == nullptr || target == nullptr) return QV_ERR_ARGUMENT;
    *target = QvBlockPool_owns(&s_handles, p) ? *static_cast<void**>(p) : p;
    return QV_OK;
}

void* qvImageBuffer_alloc(uint32_t width, uint32_t height, uint32_t bytesPerPixel) {
    uint64_t n = static_cast<uint64_t>(width) * height * bytesPerPixel;
    if (n > QV_ARENA_MAX_REQUEST) return nullptr;
    return aligned_alloc32(static_cast<size_t>(n), &s_image_stats);
}
// Image and data buffers have the same layout and differ only in the statistics they count in, so
// each must go back through its own free function.
void qvImageBuffer_free(void* data) { aligned_free32(data, &s_image_stats); }
void* qvDataBuffer_alloc(size_t n) { return n <= QV_ARENA_MAX_REQUEST ? aligned_alloc32(n, &s_data_stats) : nullptr; }
void qvDataBuffer_free(void* data) { aligned_free32(data, &s_data_stats); }
QvBufferStats qvImageBuffer_stats() { return s_image_stats; }
QvBufferStats qvDataBuffer_stats() { return s_data_stats; }

// ---- helpers ----------------------------------------------------------------------------------------

char* qvStrDup(const char* s) {
    if (s == nullptr) return nullptr;
    size_t n = std::strlen(s) + 1;
    auto* copy = static_cast<char*>(qvMalloc(n));
    if (copy != nullptr) std::memcpy(copy, s, n);
    return copy;
}

// Counts 16-bit units, so a surrogate pair counts as two; null has length 0.
size_t qvWStrLen(const uint16_t* s) {
    size_t n = 0;
    if (s != nullptr)
        while (s[n] != 0) ++n;
    return n;
}

uint16_t* qvWStrDup(const uint16_t* s) {
    if (s == nullptr) return nullptr;
    size_t n = qvWStrLen(s) + 1;
    auto* copy = static_cast<uint16_t*>(qvMalloc(n * 2));
    if (copy != nullptr) std::memcpy(copy, s, n * 2);
    return copy;
}

bool qvStrEqual(const char* a, const char* b) {
    if (a == b) return true;
    if (a == nullptr || b == nullptr) return false;
    return std::strcmp(a, b) == 0;
}

// Folds case by clearing bit 0x20, so 'a' (0x61) and 'A' (0x41) compare equal. At most n
// characters are read, and neither string may be null unless n is 0.
int32_t qvStrNCaseCmp(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        int ca = static_cast<unsigned char>(a[i]);
        int cb = static_cast<unsigned char>(b[i]);
        if (ca == 0 && cb == 0) return 0;
        if (cb == 0) return 1;
        int la = ca & ~0x20;
        int lb = cb & ~0x20;
        if (la != lb) return la - lb;
        // Reached when a has ended and b holds a space: 0x20 is masked to 0, so la == lb although
        // b is longer.
        if (ca == 0) return -1;
    }
    return 0;
}

struct QvMutex {
    sys::Mutex mutex;
};

QvMutex* qvMutex_create() {
    void* p = qvCalloc(1, sizeof(QvMutex));
    // The object is constructed inside memory from qvCalloc, so it has to end in qvMutex_destroy,
    // which runs the destructor and then qvFree, and not in delete.
    return p != nullptr ? new (p) QvMutex() : nullptr;
}

void qvMutex_destroy(QvMutex* m) {
    if (m == nullptr) return;
    m->~QvMutex();
    qvFree(m);
}

// A null mutex is accepted and does nothing, so the result 0 does not prove that a lock is held.
int32_t qvMutex_lock(QvMutex* m) {
    if (m != nullptr) m->mutex.lock();
    return 0;
}

int32_t qvMutex_unlock(QvMutex* m) {
    if (m != nullptr) m->mutex.unlock();
    return 0;
}

QvFileMap* qvFileMap_create() {
    auto* map = static_cast<QvFileMap*>(qvCalloc(1, sizeof(QvFileMap)));
    // The cleared record would hold descriptor 0, which is a valid one, and qvFileMap_close would
    // close it.
    if (map != nullptr) map->fd = -1;
    return map;
}

// Maps the file read-only from its start; a length of 0 means the whole file, and an empty file is
// refused. The record is written only on success and its old contents are not released, so close
// an open map before reusing it.
void* qvFileMap_open(QvFileMap* map, const char* path, size_t length) {
    if (map == nullptr || path == nullptr) return nullptr;
    int fd = posix::open(path, O_RDONLY);
    if (fd < 0) return nullptr;
    if (length == 0) {
        struct stat st {};
        if (posix::stat(path, &st) != 0 || st.st_size <= 0) {
            posix::close(fd);
            return nullptr;
        }
        length = static_cast<size_t>(st.st_size);
    }
    void* address = posix::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
    if (address == MAP_FAILED) {
        posix::close(fd);
        return nullptr;
    }
    map->address = address;
    map->length = length;
    map->fd = fd;
    return address;
}

// Puts the record back in its created state, so it can be closed twice or opened again. The record
// itself stays allocated and is released with qvFree.
void qvFileMap_close(QvFileMap* map) {
    if (map == nullptr) return;
    if (map->address != nullptr) posix::munmap(map->address, map->length);
    if (map->fd >= 0) posix::close(map->fd);
    map->address = nullptr;
    map->length = 0;
    map->fd = -1;
}

void* PORT_Malloc(size_t n) { return qvMalloc(n); }
void* PORT_Realloc(void* p, size_t n) { return qvRealloc(p, n); }
void* PORT_Calloc(size_t count, size_t size) { return qvCalloc(count, size); }
