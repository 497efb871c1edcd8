// The engine's heap: one independent binned heap laid over a block the caller supplies.
// It never takes memory from the system, never grows and never gives memory back; its
// bookkeeping lives at the start of the block. Alignment 8 bytes; a request of
// 0xFFFFFFC0 bytes or more fails. No locks: one thread at a time (the application task).
// Freeing a pointer the heap did not hand out, or a heap whose headers were overwritten,
// aborts the process.
#pragma once

#include <cstddef>
#include <cstdint>

struct QvHeap;

// Null when the capacity is 504 bytes or less, or base + capacity would wrap.
QvHeap* qvHeap_create(void* base, size_t capacity);
// Null with errno = ENOMEM when the request cannot be satisfied.
void* qvHeap_malloc(QvHeap* heap, size_t n);
// count * size, the largest size when the product overflows 32 bits (so the request fails).
void* qvHeap_calloc(QvHeap* heap, size_t count, size_t size);
// Null pointer: allocate. In place when possible, else allocate, copy, free.
void* qvHeap_realloc(QvHeap* heap, void* p, size_t n);
void qvHeap_free(QvHeap* heap, void* p);
// The usable size of an allocated block.
size_t qvHeap_usableSize(const void* p);
// Releases nothing (the block is external); 0.
int qvHeap_destroy(QvHeap* heap);
// Whether p lies in the heap's block.
bool qvHeap_contains(const QvHeap* heap, const void* p);

struct QvHeapStats {
    size_t max_system_bytes;  // largest footprint seen
    size_t system_bytes;      // current footprint
    size_t in_use_bytes;      // footprint less the free blocks and the top reserve
};
QvHeapStats qvHeap_stats(const QvHeap* heap);
// The three statistics lines on standard error.
void qvHeap_printStats(const QvHeap* heap);
