#include "connect/ptp/pfw_alloc.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <string>

#include "app/sys/sys_timer.h"
#include "connect/usbctrl/usb_blog.h"
#include "platform/bytes/byte_order.h"
#include "platform/sys/sys.h"

namespace {

constexpr uint32_t kQueueMagic1 = 0x1234CDEF, kQueueMagic2 = 0xFEDC4321;
constexpr uint32_t kMutexMagic1 = 0x89ABCDEF, kMutexMagic2 = 0x76543210;
constexpr uint32_t kThreadMagic1 = 0x01234567, kThreadMagic2 = ~kThreadMagic1;
constexpr uint8_t kModuleTimer = 9;
constexpr uint8_t kModuleAlloc = 17;

}  // namespace

struct pfw_queue {
    uint32_t magic1;
    sys::Mutex mutex;
    sys::CondVar ready;
    std::deque<void*> items;
    uint32_t magic2;
};
struct pfw_mutex {
    uint32_t magic1;
    sys::Mutex mutex;
    uint32_t magic2;
};
struct pfw_thread {
    uint32_t magic1;
    pfw_entry_t entry;
    void* argument;
    sys::ThreadHandle handle;
    std::string name;
    bool started;
    uint32_t magic2;
};

namespace {

bool valid(const pfw_queue* q) { return q != nullptr && q->magic1 == kQueueMagic1 && q->magic2 == kQueueMagic2; }
bool valid(const pfw_mutex* m) { return m != nullptr && m->magic1 == kMutexMagic1 && m->magic2 == kMutexMagic2; }
bool valid(const pfw_thread* t) { return t != nullptr && t->magic1 == kThreadMagic1 && t->magic2 == kThreadMagic2; }

void* thread_entry(void* argument) {
    auto* t = static_cast<pfw_thread*>(argument);
    t->entry(t->argument);
    return nullptr;
}

}  // namespace

// ---- queue -------------------------------------------------------------------------------------------

pfw_queue* pfw_queue_create() {
    auto* q = new (std::nothrow) pfw_queue();
    if (q == nullptr) return nullptr;
    q->magic1 = kQueueMagic1;
    q->magic2 = kQueueMagic2;
    return q;
}

int32_t pfw_queue_destroy(pfw_queue* q) {
    if (!valid(q)) return PFW_EINVAL;
    q->magic1 = q->magic2 = 0;
    delete q;
    return 0;
}

int32_t pfw_queue_put(pfw_queue* q, void* item) {
    if (!valid(q)) return PFW_EINVAL;
    q->mutex.lock();
    try {
        q->items.push_back(item);
    } catch (const std::bad_alloc&) {
        q->mutex.unlock();
        return PFW_ENOMEM;
    }
    q->ready.signal();
    q->mutex.unlock();
    return 0;
}

int32_t pfw_queue_get_wait(pfw_queue* q, void** out) {
    if (!valid(q) || out == nullptr) return PFW_EINVAL;
    q->mutex.lock();
    while (q->items.empty()) q->ready.wait(q->mutex);
    *out = q->items.front();
    q->items.pop_front();
    q->mutex.unlock();
    return 0;
}

int32_t pfw_queue_get_now(pfw_queue* q, void** out) {
    if (!valid(q) || out == nullptr) return PFW_EINVAL;
    q->mutex.lock();
    if (q->items.empty()) {
        q->mutex.unlock();
        return PFW_ENODATA;
    }
    *out = q->items.front();
    q->items.pop_front();
    q->mutex.unlock();
    return 0;
}

// ---- mutex ---------------------------------------------------------------------------------------------

pfw_mutex* pfw_mutex_create() {
    auto* m = new (std::nothrow) pfw_mutex();
    if (m == nullptr) return nullptr;
    m->magic1 = kMutexMagic1;
    m->magic2 = kMutexMagic2;
    return m;
}
int32_t pfw_mutex_destroy(pfw_mutex* m) {
    if (!valid(m)) return PFW_EINVAL;
    m->magic1 = m->magic2 = 0;
    delete m;
    return 0;
}
int32_t pfw_mutex_lock(pfw_mutex* m) {
    if (!valid(m)) return PFW_EINVAL;
    m->mutex.lock();
    return 0;
}
int32_t pfw_mutex_unlock(pfw_mutex* m) {
    if (!valid(m)) return PFW_EINVAL;
    m->mutex.unlock();
    return 0;
}

// ---- thread --------------------------------------------------------------------------------------------

pfw_thread* pfw_thread_create(pfw_entry_t entry, void* argument, const char* name) {
    if (entry == nullptr) return nullptr;
    auto* t = new (std::nothrow) pfw_thread();
    if (t == nullptr) return nullptr;
    *t = pfw_thread{kThreadMagic1, entry, argument, nullptr, name != nullptr ? name : "", false, kThreadMagic2};
    return t;
}

int32_t pfw_thread_start(pfw_thread* t) {
    if (!valid(t)) return PFW_EINVAL;
    sys::ThreadAttr attr;  // the ordinary time-sharing policy, priority 0
    attr.name = t->name;
    int r = sys::thread_create(&t->handle, attr, thread_entry, t);
    t->started = r == 0;
    return r;
}

int32_t pfw_thread_join_destroy(pfw_thread* t) {
    if (!valid(t)) return PFW_EINVAL;
    int r = t->started ? sys::thread_join(t->handle) : 0;
    t->magic1 = t->magic2 = 0;
    delete t;
    return r;
}

void pfw_thread_sleep(uint32_t milliseconds) { sys::sleep_ns(int64_t(milliseconds) * 1000000); }

// ---- tracked allocator -------------------------------------------------------------------------------------

namespace {
constexpr uint32_t kHeader = (sizeof(pfw_alloc) + alignof(pfw_slot) - 1) / alignof(pfw_slot) * alignof(pfw_slot);
constexpr uint32_t kDefaultBuffer = kHeader + PFW_ALLOC_DEFAULT_SLOTS * sizeof(pfw_slot);

uint32_t home_slot(const void* block, uint16_t count) {
    auto a = uintptr_t(block);
    return uint32_t(((a & 0xFFFF) + (a >> 16)) % count);
}

pfw_alloc* resolve(pfw_alloc* a) { return a != nullptr ? a : gh_pfw_alloc; }
}  // namespace

alignas(pfw_slot) alignas(pfw_alloc) uint8_t ag_pfw_alloc_buf[kDefaultBuffer];
const uint32_t ag_pfw_alloc_buf_size = kDefaultBuffer;
pfw_alloc* gh_pfw_alloc = nullptr;

pfw_alloc* pfw_alloc_init(void* owner, uint32_t buffer_size, void* buffer) {
    if (buffer == nullptr || buffer_size < kHeader) return nullptr;
    const uint32_t slots = (buffer_size - kHeader) / sizeof(pfw_slot);
    if (slots < PFW_ALLOC_MIN_SLOTS) return nullptr;
    std::memset(buffer, 0, buffer_size);
    auto* a = new (buffer) pfw_alloc{};
    a->lock = pfw_mutex_create();
    if (a->lock == nullptr) return nullptr;
    a->owner = owner;
    a->bufferSize = buffer_size;
    a->slots = reinterpret_cast<pfw_slot*>(static_cast<uint8_t*>(buffer) + kHeader);
    a->slotCount = uint16_t(slots > 0xFFFF ? 0xFFFF : slots);
    pb_dbg_put(kModuleAlloc, 1, 2, a->slotCount, buffer_size);
    return a;
}

pfw_alloc* pfw_alloc_default_init() {
    if (gh_pfw_alloc == nullptr) gh_pfw_alloc = pfw_alloc_init(nullptr, sizeof ag_pfw_alloc_buf, ag_pfw_alloc_buf);
    return gh_pfw_alloc;
}

void pfw_alloc_term(pfw_alloc* a) {
    if (a == nullptr) return;
    pfw_mutex_destroy(a->lock);
    a->lock = nullptr;
    if (a == gh_pfw_alloc) gh_pfw_alloc = nullptr;
}

void* pfw_malloc(pfw_alloc* allocator, uint32_t size, uint32_t line, const char* file) {
    pfw_alloc* a = resolve(allocator);
    if (a == nullptr) return nullptr;
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) return nullptr;
    pfw_mutex_lock(a->lock);
    uint32_t at = home_slot(block, a->slotCount);
    for (uint32_t probe = 0; probe < a->slotCount; ++probe, at = (at + 1) % a->slotCount) {
        pfw_slot& s = a->slots[at];
        if (s.address != nullptr) continue;
        s = pfw_slot{size, block, line, file};
        ++a->liveBlocks;
        a->liveBytes += size;
        if (a->liveBlocks > a->peakBlocks) a->peakBlocks = a->liveBlocks;
        if (a->liveBytes > a->peakBytes) a->peakBytes = a->liveBytes;
        pfw_mutex_unlock(a->lock);
        return block;
    }
    pfw_mutex_unlock(a->lock);
    std::free(block);
    return nullptr;
}

void* pfw_calloc(pfw_alloc* allocator, uint32_t size, uint32_t line, const char* file) {
    void* block = pfw_malloc(allocator, size, line, file);
    if (block != nullptr) std::memset(block, 0, size);
    return block;
}

void pfw_free(pfw_alloc* allocator, void* block) {
    if (block == nullptr) return;
    pfw_alloc* a = resolve(allocator);
    if (a == nullptr) return;
    pfw_mutex_lock(a->lock);
    uint32_t at = home_slot(block, a->slotCount);
    for (uint32_t probe = 0; probe < a->slotCount; ++probe, at = (at + 1) % a->slotCount) {
        pfw_slot& s = a->slots[at];
        if (s.address != block) continue;
        --a->liveBlocks;
        a->liveBytes -= s.size;
        s = pfw_slot{};
        pfw_mutex_unlock(a->lock);
        std::free(block);
        return;
    }
    // Not a block of this allocator: left alone.
    pfw_mutex_unlock(a->lock);
}

// ---- one-shot timers --------------------------------------------------------------------------------------

uint8_t* pfw_timer_start(uint32_t interval_ms, pfw_timer_callback_t callback) {
    auto* cell = static_cast<uint8_t*>(pfw_malloc(nullptr, 1, __LINE__, "pfw_alloc"));
    if (cell == nullptr) return nullptr;
    SysTimerSetting setting{1, interval_ms};
    uint8_t r = SYS_TIMER_Start(&setting, callback, cell);
    if (r != 0) {
        pb_dbg_put(kModuleTimer, 1, 1, 1, r);
        pfw_free(nullptr, cell);
        return nullptr;
    }
    return cell;
}

void pfw_timer_stop(uint8_t* handle) {
    if (handle == nullptr) {
        pb_dbg_put(kModuleTimer, 1, 1, 2, 0);
        return;
    }
    uint8_t r = SYS_TIMER_Stop(*handle);
    if (r != 0) pb_dbg_put(kModuleTimer, 1, 1, 3, r);
    pfw_free(nullptr, handle);
}

// ---- little-endian writers and readers ------------------------------------------------------------------------

uint8_t* pfw_put32(uint8_t* at, uint32_t value) {
    if (at == nullptr) return nullptr;
    return ByteOrder_WriteLE32(at, value) + 4;
}
uint8_t* pfw_put16(uint8_t* at, uint16_t value) {
    if (at == nullptr) return nullptr;
    return ByteOrder_WriteLE16(at, value) + 2;
}
uint8_t* pfw_put8(uint8_t* at, uint8_t value) {
    if (at == nullptr) return nullptr;
    *at = value;
    return at + 1;
}
uint32_t pfw_get32(const uint8_t** cursor) {
    const uint8_t* p = *cursor;
    *cursor = p + 4;
    return ByteOrder_ReadLE32(p);
}
uint16_t pfw_get16(const uint8_t** cursor) {
    const uint8_t* p = *cursor;
    *cursor = p + 2;
    return static_cast<uint16_t>(ByteOrder_ReadLE16(p));
}
uint8_t pfw_get8(const uint8_t** cursor) {
    const uint8_t* p = *cursor;
    *cursor = p + 1;
    return p[0];
}

uint8_t* pfw_put_string(uint8_t* at, const char* text) {
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    // A PTP string holds at most 255 characters with its terminating 0.
    const size_t chars = length > 254 ? 254 : length;
    at = pfw_put8(at, uint8_t(chars == 0 ? 0 : chars + 1));
    if (chars == 0) return at;
    for (size_t i = 0; i < chars; ++i) at = pfw_put16(at, uint8_t(text[i]));
    return pfw_put16(at, 0);
}

void pfw_get_string(const uint8_t* at, uint32_t units, char* out) {
    for (uint32_t i = 0; i < units; ++i) out[i] = char(at[2 * i]);
}

uint8_t* pfw_put_array16(uint8_t* at, const uint16_t* values, uint32_t count) {
    at = pfw_put32(at, count);
    for (uint32_t i = 0; i < count; ++i) at = pfw_put16(at, values[i]);
    return at;
}
uint8_t* pfw_put_array16(uint8_t* at, const uint16_t* values) {
    uint32_t count = 0;
    while (values != nullptr && values[count] != 0) ++count;
    return pfw_put_array16(at, values, count);
}

// ---- containers -----------------------------------------------------------------------------------------------

namespace {
uint32_t container(uint8_t* out, uint16_t type, uint16_t code, uint32_t transaction, uint32_t count,
                   const uint32_t* parameters) {
    const uint32_t length = PTP_CONTAINER_HEADER + 4 * count;
    uint8_t* at = pfw_put32(out, length);
    at = pfw_put16(at, type);
    at = pfw_put16(at, code);
    at = pfw_put32(at, transaction);
    for (uint32_t i = 0; i < count; ++i) at = pfw_put32(at, parameters[i]);
    return length;
}
}  // namespace

uint32_t pfw_event_container(uint8_t* out, uint16_t code, uint32_t count, const uint32_t* parameters) {
    return container(out, PTP_CONTAINER_EVENT, code, PTP_EVENT_TRANSACTION, count, parameters);
}
uint32_t pfw_data_header(uint8_t* out, uint32_t total, uint16_t code, uint32_t transaction) {
    container(out, PTP_CONTAINER_DATA, code, transaction, 0, nullptr);
    pfw_put32(out, total);
    return PTP_CONTAINER_HEADER;
}
uint32_t pfw_response_container(uint8_t* out, uint16_t code, uint32_t transaction, uint32_t count,
                                const uint32_t* parameters) {
    return container(out, PTP_CONTAINER_RESPONSE, code, transaction, count, parameters);
}
