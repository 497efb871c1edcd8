#include "mpr/utils/onew.h"

#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "mpr/utils/mpr_util_lock.h"

MprUtil_Lock* onew::gp_lock = nullptr;

namespace {

// Host block header: keeps the caller's area at the default new alignment.
constexpr size_t kHeader = 16;
// What the camera's statistic counts per block.
constexpr uint64_t kCountedHeader = 4;

// The counters are kept per thread, so the allocation path takes no atomic
// read-modify-write: each thread adds to its own slot with plain (relaxed) stores and the
// readers add the slots up. A slot's figures may go below 0 (blocks freed by another
// thread than the one that made them); only the sum means anything.
struct alignas(64) CounterSlot {
    std::atomic<int64_t> bytes{0};
    std::atomic<int64_t> blocks{0};
    int64_t high = 0;  // the owner's highest bytes so far
    std::atomic<bool> used{false};
};
constexpr int kSlots = 256;
CounterSlot s_slots[kSlots];
std::atomic<int> s_slotsInUse{0};  // slots below this index have been handed out
// Threads beyond the slots share one, with atomic adds; ended threads leave their figures
// here.
CounterSlot s_shared;
// {blocks, bytes} at the highest live bytes so far: the blocks in the top 24 bits.
constexpr int kCountShift = 40;
constexpr uint64_t kBytesMask = (uint64_t{1} << kCountShift) - 1;
std::atomic<uint64_t> s_peak{0};
std::atomic<uint32_t> s_failCountdown{0};

thread_local CounterSlot* t_slot = nullptr;
pthread_key_t s_exitKey;
pthread_once_t s_exitKeyOnce = PTHREAD_ONCE_INIT;

void sum_slots(int64_t* bytes, int64_t* blocks) {
    int64_t b = s_shared.bytes.load(std::memory_order_relaxed);
    int64_t n = s_shared.blocks.load(std::memory_order_relaxed);
    int inUse = s_slotsInUse.load(std::memory_order_acquire);
    for (int i = 0; i < inUse; ++i) {
        b += s_slots[i].bytes.load(std::memory_order_relaxed);
        n += s_slots[i].blocks.load(std::memory_order_relaxed);
    }
    *bytes = b;
    *blocks = n;
}

// Called when a thread's own bytes reach a new high, the only moments at which the total
// can: exact for the allocations of one thread.
void note_peak() {
    int64_t bytes, blocks;
    sum_slots(&bytes, &blocks);
    if (bytes < 0) return;
    uint64_t now = (static_cast<uint64_t>(blocks) << kCountShift) | (static_cast<uint64_t>(bytes) & kBytesMask);
    uint64_t peak = s_peak.load(std::memory_order_relaxed);
    while ((peak & kBytesMask) < (now & kBytesMask) &&
           !s_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

// At a thread's end its figures move to the shared slot and the slot is free again.
void release_slot(void* p) {
    auto* slot = static_cast<CounterSlot*>(p);
    s_shared.bytes.fetch_add(slot->bytes.exchange(0, std::memory_order_relaxed), std::memory_order_relaxed);
    s_shared.blocks.fetch_add(slot->blocks.exchange(0, std::memory_order_relaxed), std::memory_order_relaxed);
    slot->high = 0;
    t_slot = &s_shared;
    slot->used.store(false, std::memory_order_release);
}

void make_exit_key() { pthread_key_create(&s_exitKey, release_slot); }

CounterSlot* claim_slot() {
    pthread_once(&s_exitKeyOnce, make_exit_key);
    for (int i = 0; i < kSlots; ++i) {
        bool expected = false;
        if (!s_slots[i].used.load(std::memory_order_relaxed) &&
            s_slots[i].used.compare_exchange_strong(expected, true, std::memory_order_acquire)) {
            int inUse = s_slotsInUse.load(std::memory_order_relaxed);
            while (inUse < i + 1 && !s_slotsInUse.compare_exchange_weak(inUse, i + 1, std::memory_order_release)) {
            }
            pthread_setspecific(s_exitKey, &s_slots[i]);
            return &s_slots[i];
        }
    }
    return &s_shared;
}

// The shared slot's count (threads beyond the slots, ended threads), with atomic adds.
[[gnu::noinline]] void count_shared(int64_t bytes, int64_t blocks) {
    int64_t now = s_shared.bytes.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    s_shared.blocks.fetch_add(blocks, std::memory_order_relaxed);
    if (bytes > 0 && now > 0) note_peak();
}

// A thread's first count claims its slot.
[[gnu::noinline]] CounterSlot* first_slot() { return t_slot = claim_slot(); }

// The allocation path's part: inline in the operators, the rare cases out of line. A free
// cannot raise the thread's high, so it does not look at it.
[[gnu::always_inline]] inline void count_alloc(int64_t bytes) {
    CounterSlot* slot = t_slot;
    if (__builtin_expect(slot == nullptr, 0)) slot = first_slot();
    if (__builtin_expect(slot == &s_shared, 0)) return count_shared(bytes, 1);
    int64_t now = slot->bytes.load(std::memory_order_relaxed) + bytes;
    slot->bytes.store(now, std::memory_order_relaxed);
    slot->blocks.store(slot->blocks.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    if (__builtin_expect(now > slot->high, 0)) {
        slot->high = now;
        note_peak();
    }
}

[[gnu::always_inline]] inline void count_free(int64_t bytes) {
    CounterSlot* slot = t_slot;
    if (__builtin_expect(slot == nullptr, 0)) slot = first_slot();
    if (__builtin_expect(slot == &s_shared, 0)) return count_shared(-bytes, -1);
    slot->bytes.store(slot->bytes.load(std::memory_order_relaxed) - bytes, std::memory_order_relaxed);
    slot->blocks.store(slot->blocks.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
}

struct ThreadEntry {
    sys::ThreadHandle thread;
    Int32 tid;
};
ThreadEntry g_threadTable[onew::kThreadTableSize];
int g_lastTreadIndex = 0;

// Armed only by tests: the allocation path reads the countdown once and calls out only when it
// is set.
[[gnu::noinline]] bool fail_now_armed() {
    uint32_t left = s_failCountdown.load(std::memory_order_relaxed);
    while (left != 0 && !s_failCountdown.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
    }
    return left == 1;
}

[[gnu::always_inline]] inline bool fail_now() {
    return __builtin_expect(s_failCountdown.load(std::memory_order_relaxed) != 0, 0) && fail_now_armed();
}

[[gnu::always_inline]] inline void* counted_alloc(size_t size, bool zeroed = false) {
    if (size > SIZE_MAX - kHeader || fail_now()) return nullptr;
    auto* block = static_cast<unsigned char*>(zeroed ? std::calloc(1, size + kHeader) : std::malloc(size + kHeader));
    if (block == nullptr) return nullptr;
    std::memcpy(block, &size, sizeof size);
    count_alloc(static_cast<int64_t>(size));
    return block + kHeader;
}

[[gnu::always_inline]] inline void counted_free(void* p) {
    if (p == nullptr) {
        std::free(nullptr);
        return;
    }
    unsigned char* block = static_cast<unsigned char*>(p) - kHeader;
    size_t size;
    std::memcpy(&size, block, sizeof size);
    count_free(static_cast<int64_t>(size));
    std::free(block);
}

[[gnu::always_inline]] inline void* counted_alloc_or_throw(size_t size) {
    void* p = counted_alloc(size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace

void* onew::NewZeroed(size_t size) { return counted_alloc(size, true); }

// ---- the global operators ----------------------------------------------------------------

void* operator new(size_t size) { return counted_alloc_or_throw(size); }
void* operator new[](size_t size) { return counted_alloc_or_throw(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return counted_alloc(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return counted_alloc(size); }
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, size_t) noexcept { counted_free(p); }
void operator delete[](void* p, size_t) noexcept { counted_free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { counted_free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { counted_free(p); }

// ---- statistics ---------------------------------------------------------------------------

UInt32 onew::GetCount() {
    int64_t bytes, blocks;
    sum_slots(&bytes, &blocks);
    return static_cast<UInt32>(blocks);
}

UInt32 onew::GetSize() {
    int64_t bytes, blocks;
    sum_slots(&bytes, &blocks);
    return static_cast<UInt32>(bytes);
}

UInt32 onew::GetPeak() { return static_cast<UInt32>(s_peak.load(std::memory_order_relaxed) & kBytesMask); }

UInt32 onew::GetPeakWithHeader() {
    uint64_t peak = s_peak.load(std::memory_order_relaxed);
    return static_cast<UInt32>((peak & kBytesMask) + kCountedHeader * (peak >> kCountShift));
}

void onew::FailNth(UInt32 n) { s_failCountdown.store(n, std::memory_order_relaxed); }

// ---- thread table --------------------------------------------------------------------------

void onew::Init() {
    if (gp_lock == nullptr) gp_lock = new MprUtil_Lock(true);
    gp_lock->m_mutex.lock();
    std::memset(g_threadTable, 0, sizeof g_threadTable);
    g_lastTreadIndex = 0;
    gp_lock->m_mutex.unlock();
}

void onew::End() {
    if (gp_lock == nullptr) return;
    MprUtil_Lock* lock = gp_lock;
    lock->m_mutex.lock();
    gp_lock = nullptr;
    std::memset(g_threadTable, 0, sizeof g_threadTable);
    g_lastTreadIndex = 0;
    lock->m_mutex.unlock();
    delete lock;
}

void onew::AddThread(sys::ThreadHandle thread, Int32 tid) {
    if (gp_lock == nullptr) return;
    gp_lock->m_mutex.lock();
    // The creator and the new thread both register it, whichever runs first; once is enough.
    for (int i = 0; i < kThreadTableSize; ++i) {
        if (g_threadTable[i].thread == thread) {
            gp_lock->m_mutex.unlock();
            return;
        }
    }
    for (int i = 0; i < kThreadTableSize; ++i) {
        if (g_threadTable[i].thread == nullptr) {
            g_threadTable[i] = ThreadEntry{thread, tid};
            g_lastTreadIndex = i;
            break;
        }
    }
    gp_lock->m_mutex.unlock();
}

void onew::RemoveThread(sys::ThreadHandle thread) {
    if (gp_lock == nullptr || thread == nullptr) return;
    gp_lock->m_mutex.lock();
    for (ThreadEntry& entry : g_threadTable) {
        if (entry.thread == thread) entry = ThreadEntry{nullptr, 0};
    }
    g_lastTreadIndex = 0;
    gp_lock->m_mutex.unlock();
}

Int32 onew::GetTid(sys::ThreadHandle thread) {
    if (gp_lock == nullptr || thread == nullptr) return -1;
    gp_lock->m_mutex.lock();
    Int32 tid = -1;
    if (g_threadTable[g_lastTreadIndex].thread == thread) {
        tid = g_threadTable[g_lastTreadIndex].tid;
    } else {
        for (int i = 0; i < kThreadTableSize; ++i) {
            if (g_threadTable[i].thread == thread) {
                g_lastTreadIndex = i;
                tid = g_threadTable[i].tid;
                break;
            }
        }
    }
    gp_lock->m_mutex.unlock();
    return tid;
}
