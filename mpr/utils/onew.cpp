#include "mpr/utils/onew.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "mpr/utils/mpr_util_lock.h"

MprUtil_Lock* onew::gp_lock = nullptr;

namespace {

// Live blocks and live bytes share one word, so one atomic add keeps both in step: the
// count in the top 24 bits, the bytes in the low 40.
constexpr int kCountShift = 40;
constexpr uint64_t kBytesMask = (uint64_t{1} << kCountShift) - 1;
constexpr uint64_t kOneBlock = uint64_t{1} << kCountShift;
// Host block header: keeps the caller's area at the default new alignment.
constexpr size_t kHeader = 16;
// What the camera's statistic counts per block.
constexpr uint32_t kCountedHeader = 4;

std::atomic<uint64_t> s_live{0};
// {blocks, bytes} at the highest live bytes so far, packed the same way.
std::atomic<uint64_t> s_peak{0};
std::atomic<uint32_t> s_failCountdown{0};

struct ThreadEntry {
    sys::ThreadHandle thread;
    Int32 tid;
};
ThreadEntry g_threadTable[onew::kThreadTableSize];
int g_lastTreadIndex = 0;

bool fail_now() {
    if (s_failCountdown.load(std::memory_order_relaxed) == 0) return false;
    uint32_t left = s_failCountdown.load(std::memory_order_relaxed);
    while (left != 0 && !s_failCountdown.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
    }
    return left == 1;
}

void* counted_alloc(size_t size) {
    if (size > SIZE_MAX - kHeader || fail_now()) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (block == nullptr) return nullptr;
    std::memcpy(block, &size, sizeof size);
    uint64_t delta = kOneBlock + (static_cast<uint64_t>(size) & kBytesMask);
    uint64_t now = s_live.fetch_add(delta, std::memory_order_relaxed) + delta;
    uint64_t peak = s_peak.load(std::memory_order_relaxed);
    while ((peak & kBytesMask) < (now & kBytesMask) &&
           !s_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
    return block + kHeader;
}

void counted_free(void* p) {
    if (p == nullptr) {
        std::free(nullptr);
        return;
    }
    unsigned char* block = static_cast<unsigned char*>(p) - kHeader;
    size_t size;
    std::memcpy(&size, block, sizeof size);
    s_live.fetch_sub(kOneBlock + (static_cast<uint64_t>(size) & kBytesMask), std::memory_order_relaxed);
    std::free(block);
}

void* counted_alloc_or_throw(size_t size) {
    void* p = counted_alloc(size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace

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

UInt32 onew::GetCount() { return static_cast<UInt32>(s_live.load(std::memory_order_relaxed) >> kCountShift); }
UInt32 onew::GetSize() { return static_cast<UInt32>(s_live.load(std::memory_order_relaxed) & kBytesMask); }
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

void onew::AddThread(sys::ThreadHandle thread, Int32 tid) {
    if (gp_lock == nullptr) return;
    gp_lock->m_mutex.lock();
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
