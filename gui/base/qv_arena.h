// The engine arena: all of the scene engine's dynamic memory. The global arena hands out
// blocks of the engine heap (laid over the user region, or over a block of the default
// size); sub-arenas are first-fit allocators over blocks of their own. Also the fixed-size
// block pools, bump allocation, handles, 32-byte aligned buffers and small helpers.
//
// No locks: the arena is used by the application task only.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t QV_OK = 0;
constexpr int32_t QV_ERR_FAILED = static_cast<int32_t>(0x80000000u);
constexpr int32_t QV_ERR_ARGUMENT = static_cast<int32_t>(0x80f00001u);
constexpr int32_t QV_ERR_MEMORY = static_cast<int32_t>(0x80f00002u);
constexpr int32_t QV_ERR_UNSUPPORTED = static_cast<int32_t>(0x80f00003u);
constexpr int32_t QV_ERR_STATE = static_cast<int32_t>(0x80f00004u);

struct QvArenaFree {
    QvArenaFree* next;
    uint32_t size;  // usable bytes behind the 8-byte header
    uint32_t pad;
};

struct QvArena {
    QvArena* next;          // engine-wide arena list, newest first
    QvArenaFree* freeList;  // sorted by address
    uint8_t* start;  // the caller's block, moved up to pointer alignment
    uint32_t size;   // what remains of the block, in whole pointer-aligned units
};

// Largest request the global arena passes to the heap.
constexpr size_t QV_ARENA_MAX_REQUEST = 10000000;

void* QvArena_malloc(QvArena* arena, size_t n);
void* QvArena_realloc(QvArena* arena, void* p, size_t n);
void* QvArena_calloc(QvArena* arena, size_t count, size_t size);
// 0x80F00001 for null, and in a sub-arena for anything but one of its allocated blocks
// (a block freed already, a pointer into a block), which leaves the arena as it was.
int32_t QvArena_free(QvArena* arena, void* p);
void* qvMalloc(size_t n);
void* qvRealloc(void* p, size_t n);
void* qvCalloc(size_t count, size_t size);
void qvFree(void* p);
QvArena* QvArena_setCurrent(QvArena* arena);
QvArena* QvArena_getCurrent();
QvArena* QvArena_getGlobal();
// A sub-arena over the caller's block: 0x80F00001 for no block or size 0, 0x80000000 when
// too small. Its blocks (and requests) come in units of the pointer alignment, and it never
// reaches outside the block given.
int32_t QvArena_init(QvArena* arena, void* block, size_t size);
void QvArena_term(QvArena* arena);
QvArena* QvArena_findByAddress(const void* p);
// Statistics; the global arena answers -1, 1, 0 and 0.
int32_t QvArena_freeBytes(QvArena* arena);
int32_t QvArena_freeBlockCount(QvArena* arena);
int32_t QvArena_largestFree(QvArena* arena);
int32_t QvArena_freeSizes(QvArena* arena, uint32_t* sizes, int32_t n);

// Reference-counted; the first start creates the heap over the region given with
// qvHeap_setRegion (else a block of qvHeap_setSize bytes, 4 MiB when 0), makes the global
// arena current, resets the aligned-buffer statistics and creates the handle pool.
// Allocating before any start-up starts the arena with those settings.
int32_t QvArena_startup();
int32_t QvArena_shutdown();
bool QvArena_started();
// Before start-up only.
void qvHeap_setRegion(void* base, size_t size);
void qvHeap_setSize(size_t size);
// The heap's statistics lines on standard error.
void qvHeap_report();

// Engine base: arena, math and clock, reference-counted; 0x80000000 for a stop without start.
int32_t qvSystemInit();
int32_t qvSystemTerm();

// Engine table of fixed-size entries: {u16 capacity, u16 count} and the entries.
struct QvTableHead {
    uint16_t capacity;
    uint16_t count;
};
void* qvTableAlloc(uint32_t capacity, uint32_t entrySize);

// ---- pools -----------------------------------------------------------------------------------------

struct QvBlockPool {
    uint32_t blockSize;
    uint32_t count;       // blocks per chunk
    uint32_t chunkBytes;  // count * (blockSize + 8) + 4, as the target counts it
    void* chunks;         // newest first
    void* freeList;
};
void QvBlockPool_init(QvBlockPool* pool, uint32_t blockSize, uint32_t count);
void QvBlockPool_clear(QvBlockPool* pool);
void* QvBlockPool_alloc(QvBlockPool* pool);
// A block that is free already is left as it is.
void QvBlockPool_free(QvBlockPool* pool, void* p);
bool QvBlockPool_owns(const QvBlockPool* pool, const void* p);

struct QvChunkAlloc {
    uint32_t chunkSize;
    void* chunks;
    uint32_t used;  // bytes used in the newest chunk
};
void QvChunkAlloc_init(QvChunkAlloc* c, uint32_t chunkSize);
void* QvChunkAlloc_alloc(QvChunkAlloc* c, uint32_t n);
void QvChunkAlloc_clear(QvChunkAlloc* c);

void** qvHandle_new(void* target);
void qvHandle_delete(void** handle);
int32_t qvHandle_resolve(void* p, void** target);

// 32-byte aligned buffers: images (first statistics) and loaded data (second).
void* qvImageBuffer_alloc(uint32_t width, uint32_t height, uint32_t bytesPerPixel);
void qvImageBuffer_free(void* data);
void* qvDataBuffer_alloc(size_t n);
void qvDataBuffer_free(void* data);
struct QvBufferStats {
    size_t peak;
    size_t live;
    uint32_t blocks;
};
QvBufferStats qvImageBuffer_stats();
QvBufferStats qvDataBuffer_stats();

// ---- helpers --------------------------------------------------------------------------------------

char* qvStrDup(const char* s);
uint16_t* qvWStrDup(const uint16_t* s);
size_t qvWStrLen(const uint16_t* s);
bool qvStrEqual(const char* a, const char* b);
int32_t qvStrNCaseCmp(const char* a, const char* b, size_t n);

// A lock for engine data shared with other threads (the platform's mutex in the arena).
struct QvMutex;
QvMutex* qvMutex_create();
void qvMutex_destroy(QvMutex* mutex);
int32_t qvMutex_lock(QvMutex* mutex);
int32_t qvMutex_unlock(QvMutex* mutex);

// A read-only mapping of a file of the sandbox.
struct QvFileMap {
    void* address;
    size_t length;
    int fd;
};
QvFileMap* qvFileMap_create();
// length 0 maps the whole file; returns the address, null on failure.
void* qvFileMap_open(QvFileMap* map, const char* path, size_t length);
void qvFileMap_close(QvFileMap* map);

void* PORT_Malloc(size_t n);
void* PORT_Realloc(void* p, size_t n);
void* PORT_Calloc(size_t count, size_t size);
