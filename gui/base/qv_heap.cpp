#include "gui/base/qv_heap.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Free blocks are poisoned under either compiler's address sanitizer, so a read of a freed
// engine object is reported instead of seeing stale memory.
#if defined(__SANITIZE_ADDRESS__)
#define QV_HEAP_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_HEAP_ASAN 1
#endif
#endif
#if defined(QV_HEAP_ASAN)
#include <sanitizer/asan_interface.h>
#define QV_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define QV_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define QV_POISON(p, n) ((void)(p), (void)(n))
#define QV_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

// Layout: the QvHeap record at the (8-aligned) start of the block, then chunks back to
// back up to the top reserve. A chunk is a 16-byte head {size of the previous chunk when
// that one is free, this chunk's size | flags} followed by the payload; free chunks keep
// {next, previous} of their bin in the payload. Sizes count the head and are multiples
// of 16, so payloads stay 16-aligned.
namespace {

constexpr size_t kHead = 16;
constexpr size_t kMinChunk = 32;
constexpr uint64_t kInUse = 1;
constexpr uint64_t kPrevInUse = 2;
constexpr uint64_t kFlags = 15;
constexpr uint64_t kMagic = 0x5156484541500001ull;
constexpr size_t kBins = 64;
constexpr size_t kMaxRequest = 0xFFFFFFC0u;

struct Chunk {
    uint64_t prev_size;
    uint64_t size_flags;
    Chunk* next;  // free chunks only
    Chunk* prev;
};

}  // namespace

struct QvHeap {
    uint64_t magic;
    uint8_t* start;  // first chunk
    uint8_t* end;    // end of the block
    uint8_t* top;    // start of the untouched reserve
    size_t free_bytes;
    size_t max_footprint;
    uint64_t filled;  // bit b: bin b holds a chunk (an allocation passes by the empty ones at once)
    Chunk* bin[kBins];
};
static_assert(kBins <= 64, "a bin's bit in QvHeap::filled");

namespace {

[[noreturn]] void corrupt(const char* what) {
    std::fprintf(stderr, "qvHeap: %s\n", what);
    std::abort();
}

size_t chunk_size(const Chunk* c) { return static_cast<size_t>(c->size_flags & ~kFlags); }
Chunk* chunk_at(void* p) { return reinterpret_cast<Chunk*>(static_cast<uint8_t*>(p) - kHead); }
void* payload(Chunk* c) { return reinterpret_cast<uint8_t*>(c) + kHead; }

size_t bin_of(size_t size) {
    if (size <= 512) return size / 16;  // 2..32
    size_t b = 32;
    for (size_t s = 1024; s < size && b < kBins - 1; s <<= 1) ++b;
    return b + 1 < kBins ? b + 1 : kBins - 1;
}

void unpoison_head(Chunk* c) { QV_UNPOISON(c, sizeof(Chunk)); }

void bin_insert(QvHeap* h, Chunk* c) {
    size_t b = bin_of(chunk_size(c));
    c->prev = nullptr;
    c->next = h->bin[b];
    if (c->next != nullptr) {
        unpoison_head(c->next);
        c->next->prev = c;
    }
    h->bin[b] = c;
    h->filled |= uint64_t{1} << b;
    h->free_bytes += chunk_size(c);
}

void bin_remove(QvHeap* h, Chunk* c) {
    if (c->prev != nullptr) {
        unpoison_head(c->prev);
        c->prev->next = c->next;
    } else {
        const size_t b = bin_of(chunk_size(c));
        h->bin[b] = c->next;
        if (c->next == nullptr) h->filled &= ~(uint64_t{1} << b);
    }
    if (c->next != nullptr) {
        unpoison_head(c->next);
        c->next->prev = c->prev;
    }
    h->free_bytes -= chunk_size(c);
}

bool in_block(const QvHeap* h, const void* p) {
    auto* b = static_cast<const uint8_t*>(p);
    return b >= h->start && b < h->top;
}

size_t request_size(size_t n) {
    size_t s = (n + kHead + 15) & ~size_t(15);
    return s < kMinChunk ? kMinChunk : s;
}

// Marks c free and writes its size into the next chunk's head.
void set_free(QvHeap* h, Chunk* c, size_t size) {
    c->size_flags = size | (c->size_flags & kPrevInUse);
    auto* n = reinterpret_cast<uint8_t*>(c) + size;
    if (n < h->top) {
        auto* nc = reinterpret_cast<Chunk*>(n);
        unpoison_head(nc);
        nc->prev_size = size;
        nc->size_flags &= ~kPrevInUse;
    }
}

void set_prev_in_use(QvHeap* h, Chunk* c) {
    auto* n = reinterpret_cast<uint8_t*>(c) + chunk_size(c);
    if (n < h->top) {
        auto* nc = reinterpret_cast<Chunk*>(n);
        unpoison_head(nc);
        nc->size_flags |= kPrevInUse;
    }
}

// Splits an in-use chunk to `size`, giving the rest back as a free chunk.
void split(QvHeap* h, Chunk* c, size_t size) {
    size_t total = chunk_size(c);
    if (total - size < kMinChunk) return;
    c->size_flags = size | (c->size_flags & kFlags);
    auto* rest = reinterpret_cast<Chunk*>(reinterpret_cast<uint8_t*>(c) + size);
    if (reinterpret_cast<uint8_t*>(rest) + (total - size) >= h->top) {
        h->top = reinterpret_cast<uint8_t*>(rest);
        QV_POISON(rest, total - size);
        return;
    }
    unpoison_head(rest);
    rest->size_flags = (total - size) | kPrevInUse;
    set_free(h, rest, total - size);
    bin_insert(h, rest);
    QV_POISON(reinterpret_cast<uint8_t*>(rest) + sizeof(Chunk), total - size - sizeof(Chunk));
}

void* take(QvHeap* h, Chunk* c, size_t size) {
    c->size_flags |= kInUse;
    set_prev_in_use(h, c);
    split(h, c, size);
    void* p = payload(c);
    QV_UNPOISON(p, chunk_size(c) - kHead);
    return p;
}

}  // namespace

QvHeap* qvHeap_create(void* base, size_t capacity) {
    if (base == nullptr || capacity <= 504) return nullptr;
    uintptr_t b = reinterpret_cast<uintptr_t>(base);
    if (b + capacity < b) return nullptr;
    uintptr_t aligned = (b + 15) & ~uintptr_t(15);
    uintptr_t end = (b + capacity) & ~uintptr_t(15);
    uintptr_t first = (aligned + sizeof(QvHeap) + 15) & ~uintptr_t(15);
    if (first + kMinChunk > end) return nullptr;
    auto* h = reinterpret_cast<QvHeap*>(aligned);
    std::memset(h, 0, sizeof *h);
    h->magic = kMagic;
    h->start = reinterpret_cast<uint8_t*>(first);
    h->end = reinterpret_cast<uint8_t*>(end);
    h->top = h->start;
    QV_POISON(h->start, h->end - h->start);
    return h;
}

void* qvHeap_malloc(QvHeap* h, size_t n) {
    if (h == nullptr || h->magic != kMagic) corrupt("bad heap");
    if (n >= kMaxRequest) {
        errno = ENOMEM;
        return nullptr;
    }
    size_t size = request_size(n);
    // The bins from the request's own up, first fit in each; the empty ones are not visited.
    for (uint64_t left = h->filled & (~uint64_t{0} << bin_of(size)); left != 0; left &= left - 1) {
        const auto b = static_cast<size_t>(__builtin_ctzll(left));
        for (Chunk* c = h->bin[b]; c != nullptr; c = c->next) {
            unpoison_head(c);
            if ((c->size_flags & kInUse) != 0 || !in_block(h, c)) corrupt("free list overwritten");
            if (chunk_size(c) >= size) {
                bin_remove(h, c);
                return take(h, c, size);
            }
        }
    }
    if (static_cast<size_t>(h->end - h->top) < size) {
        errno = ENOMEM;
        return nullptr;
    }
    auto* c = reinterpret_cast<Chunk*>(h->top);
    unpoison_head(c);
    // A free chunk next to the reserve is always given back to it, so the chunk below
    // the reserve is in use.
    c->prev_size = 0;
    c->size_flags = size | kInUse | kPrevInUse;
    h->top += size;
    size_t footprint = static_cast<size_t>(h->top - h->start);
    if (footprint > h->max_footprint) h->max_footprint = footprint;
    void* p = payload(c);
    QV_UNPOISON(p, size - kHead);
    return p;
}

void* qvHeap_calloc(QvHeap* h, size_t count, size_t size) {
    uint64_t product = static_cast<uint64_t>(count) * size;
    if (count != 0 && product / count != size) product = kMaxRequest;
    if (product > 0xFFFFFFFFu) product = kMaxRequest;
    void* p = qvHeap_malloc(h, static_cast<size_t>(product));
    if (p != nullptr) std::memset(p, 0, static_cast<size_t>(product));
    return p;
}

void qvHeap_free(QvHeap* h, void* p) {
    if (p == nullptr) return;
    if (h == nullptr || h->magic != kMagic) corrupt("bad heap");
    if (!in_block(h, p) || (reinterpret_cast<uintptr_t>(p) & 15) != 0) corrupt("free of a pointer the heap did not hand out");
    Chunk* c = chunk_at(p);
    unpoison_head(c);
    if ((c->size_flags & kInUse) == 0) corrupt("double free");
    size_t size = chunk_size(c);
    if (size < kMinChunk || reinterpret_cast<uint8_t*>(c) + size > h->top) corrupt("chunk header overwritten");
    QV_UNPOISON(p, size - kHead);
    c->size_flags &= ~kInUse;
    // Merge with the previous chunk when it is free.
    if ((c->size_flags & kPrevInUse) == 0 && reinterpret_cast<uint8_t*>(c) > h->start) {
        auto* prev = reinterpret_cast<Chunk*>(reinterpret_cast<uint8_t*>(c) - c->prev_size);
        unpoison_head(prev);
        if (!in_block(h, prev) || (prev->size_flags & kInUse) != 0 || chunk_size(prev) != c->prev_size) corrupt("chunk header overwritten");
        bin_remove(h, prev);
        size += chunk_size(prev);
        c = prev;
    }
    // Merge with the next chunk when it is free, or give the chunk back to the reserve.
    auto* n = reinterpret_cast<uint8_t*>(c) + size;
    if (n >= h->top) {
        h->top = reinterpret_cast<uint8_t*>(c);
        QV_POISON(c, size);
        return;
    }
    auto* nc = reinterpret_cast<Chunk*>(n);
    unpoison_head(nc);
    if ((nc->size_flags & kInUse) == 0) {
        bin_remove(h, nc);
        size += chunk_size(nc);
        if (reinterpret_cast<uint8_t*>(c) + size >= h->top) {
            h->top = reinterpret_cast<uint8_t*>(c);
            QV_POISON(c, size);
            return;
        }
    }
    set_free(h, c, size);
    bin_insert(h, c);
    QV_POISON(reinterpret_cast<uint8_t*>(c) + sizeof(Chunk), size - sizeof(Chunk));
}

size_t qvHeap_usableSize(const void* p) {
    if (p == nullptr) return 0;
    Chunk* c = chunk_at(const_cast<void*>(p));
    unpoison_head(c);
    return chunk_size(c) - kHead;
}

void* qvHeap_realloc(QvHeap* h, void* p, size_t n) {
    if (p == nullptr) return qvHeap_malloc(h, n);
    if (n >= kMaxRequest) {
        errno = ENOMEM;
        return nullptr;
    }
    if (!in_block(h, p)) corrupt("realloc of a pointer the heap did not hand out");
    Chunk* c = chunk_at(p);
    unpoison_head(c);
    if ((c->size_flags & kInUse) == 0) corrupt("realloc of a free block");
    size_t want = request_size(n);
    size_t have = chunk_size(c);
    if (want <= have) {
        split(h, c, want);
        return p;
    }
    void* q = qvHeap_malloc(h, n);
    if (q == nullptr) return nullptr;
    std::memcpy(q, p, have - kHead);
    qvHeap_free(h, p);
    return q;
}

int qvHeap_destroy(QvHeap* h) {
    if (h != nullptr) {
        QV_UNPOISON(h->start, h->end - h->start);
        h->magic = 0;
    }
    return 0;
}

bool qvHeap_contains(const QvHeap* h, const void* p) {
    auto* b = static_cast<const uint8_t*>(p);
    return h != nullptr && b >= h->start && b < h->end;
}

QvHeapStats qvHeap_stats(const QvHeap* h) {
    QvHeapStats s{};
    if (h == nullptr) return s;
    s.max_system_bytes = h->max_footprint;
    s.system_bytes = static_cast<size_t>(h->top - h->start);
    s.in_use_bytes = s.system_bytes - h->free_bytes;
    return s;
}

void qvHeap_printStats(const QvHeap* h) {
    QvHeapStats s = qvHeap_stats(h);
    std::fprintf(stderr, "max system bytes = %10lu\n", static_cast<unsigned long>(s.max_system_bytes));
    std::fprintf(stderr, "system bytes     = %10lu\n", static_cast<unsigned long>(s.system_bytes));
    std::fprintf(stderr, "in use bytes     = %10lu\n", static_cast<unsigned long>(s.in_use_bytes));
}
