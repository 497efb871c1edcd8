// The PTP support framework: checked queue, mutex and thread objects, the tracked
// allocator, one-shot timers, and the little-endian writers and readers of PTP containers,
// datasets and strings. Objects carry magic words; an operation on a null or damaged
// object answers -22.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t PFW_ENOMEM = -12;
constexpr int32_t PFW_EINVAL = -22;
constexpr int32_t PFW_ENODATA = -61;

// ---- checked objects ---------------------------------------------------------------------------------

struct pfw_queue;
struct pfw_mutex;
struct pfw_thread;

pfw_queue* pfw_queue_create();
int32_t pfw_queue_destroy(pfw_queue* queue);  // frees the object, not its items
int32_t pfw_queue_put(pfw_queue* queue, void* item);
int32_t pfw_queue_get_wait(pfw_queue* queue, void** out);
int32_t pfw_queue_get_now(pfw_queue* queue, void** out);  // -61 when empty

pfw_mutex* pfw_mutex_create();
int32_t pfw_mutex_destroy(pfw_mutex* mutex);
int32_t pfw_mutex_lock(pfw_mutex* mutex);
int32_t pfw_mutex_unlock(pfw_mutex* mutex);

using pfw_entry_t = void (*)(void* argument);
pfw_thread* pfw_thread_create(pfw_entry_t entry, void* argument, const char* name);
int32_t pfw_thread_start(pfw_thread* thread);
int32_t pfw_thread_join_destroy(pfw_thread* thread);
void pfw_thread_sleep(uint32_t milliseconds);

// ---- tracked allocator --------------------------------------------------------------------------------

struct pfw_slot {
    uint32_t size;
    void* address;  // null: a free slot
    uint32_t line;
    const char* file;
};
struct pfw_alloc {
    pfw_mutex* lock;
    void* owner;
    uint32_t bufferSize;
    pfw_slot* slots;
    uint32_t peakBytes;
    uint32_t liveBytes;
    uint16_t peakBlocks;
    uint16_t liveBlocks;
    uint16_t slotCount;
};
constexpr uint16_t PFW_ALLOC_MIN_SLOTS = 16;
constexpr uint16_t PFW_ALLOC_DEFAULT_SLOTS = 32;

extern pfw_alloc* gh_pfw_alloc;
extern uint8_t ag_pfw_alloc_buf[];
extern const uint32_t ag_pfw_alloc_buf_size;

// Null when the buffer is missing, holds fewer than 16 slots behind the header, or no lock
// can be made.
pfw_alloc* pfw_alloc_init(void* owner, uint32_t buffer_size, void* buffer);
// The default instance over the whole of ag_pfw_alloc_buf, once.
pfw_alloc* pfw_alloc_default_init();
// Destroys an allocator's lock (the blocks still recorded stay the callers').
void pfw_alloc_term(pfw_alloc* allocator);
void* pfw_malloc(pfw_alloc* allocator, uint32_t size, uint32_t line, const char* file);
void* pfw_calloc(pfw_alloc* allocator, uint32_t size, uint32_t line, const char* file);
void pfw_free(pfw_alloc* allocator, void* block);

// ---- one-shot timers ------------------------------------------------------------------------------------

// A handle is the cell holding the system timer's number; null when refused.
using pfw_timer_callback_t = int32_t (*)(uint8_t number);
uint8_t* pfw_timer_start(uint32_t interval_ms, pfw_timer_callback_t callback);
void pfw_timer_stop(uint8_t* handle);

// ---- little-endian writers and readers --------------------------------------------------------------------

uint8_t* pfw_put32(uint8_t* at, uint32_t value);
uint8_t* pfw_put16(uint8_t* at, uint16_t value);
uint8_t* pfw_put8(uint8_t* at, uint8_t value);
uint32_t pfw_get32(const uint8_t** cursor);
uint16_t pfw_get16(const uint8_t** cursor);
uint8_t pfw_get8(const uint8_t** cursor);
// A PTP string: the count (characters with the terminating 0; 0 for a missing or empty
// text) in one byte, then 16-bit units.
uint8_t* pfw_put_string(uint8_t* at, const char* text);
// n 16-bit units as n bytes (their low bytes).
void pfw_get_string(const uint8_t* at, uint32_t units, char* out);
// A PTP array of 16-bit elements: a 32-bit count, then the elements (the list ends at 0).
uint8_t* pfw_put_array16(uint8_t* at, const uint16_t* values);
uint8_t* pfw_put_array16(uint8_t* at, const uint16_t* values, uint32_t count);

// ---- containers --------------------------------------------------------------------------------------------

enum : uint16_t { PTP_CONTAINER_COMMAND = 1, PTP_CONTAINER_DATA = 2, PTP_CONTAINER_RESPONSE = 3, PTP_CONTAINER_EVENT = 4 };
constexpr uint32_t PTP_CONTAINER_HEADER = 12;
constexpr uint32_t PTP_EVENT_TRANSACTION = 0xFFFFFFFF;

uint32_t pfw_event_container(uint8_t* out, uint16_t code, uint32_t count, const uint32_t* parameters);
uint32_t pfw_data_header(uint8_t* out, uint32_t total, uint16_t code, uint32_t transaction);
uint32_t pfw_response_container(uint8_t* out, uint16_t code, uint32_t transaction, uint32_t count,
                                const uint32_t* parameters);
