/*
 * Runs the print stack's two workers with their queues, locks and timers, and links the service
 * core to the PTP responder. A message travels as one block: dps_os_Post allocates it with a
 * length in front, and dps_os_Receive or dps_os_DestroyWorker frees it. Printer texts and
 * responder events enter through on_received and on_event and leave through the registered post
 * function; outgoing texts pass through send and come back as a sent event. timerLock guards the
 * timer slots. dps_os_Init has to run before the first timer starts, because it gives the slots
 * their ids.
 */
#include "connect/dps/dps_platform.h"

#include <cstring>

#include "connect/dps/dps_xml.h"
#include "connect/ptp/pfw_alloc.h"
#include "connect/ptp/ptp_dps.h"
#include "connect/usbctrl/usb_blog.h"

namespace dps_platform_file {

constexpr uint8_t kDpsOsModule = 14;

// A non-null thread marks the slot as taken. The mutex is borrowed from mutexes, so clearing a
// Worker does not destroy it.
struct Worker {
    pfw_thread* thread;
    pfw_queue* queue;
    pfw_mutex* mutex;
    dps_os_entry_t entry;
};
Worker workers[2] = {};
pfw_mutex* mutexes[2] = {};  // outlive their workers: a status read may come at any time

// handle points at the number the framework reports on expiry, and null means the slot is idle.
// The id is what the callback receives, not that number.
struct Timer {
    uint16_t id;
    uint8_t* handle;
    dps_os_timer_cb callback;
};
Timer timers[5] = {};
pfw_mutex* timerLock = nullptr;

void os_fail(uint16_t site, int32_t error) {
    pb_dbg_put(kDpsOsModule, 1, 1, site, 0);
    pb_dbg_put(kDpsOsModule, 1, 6, site, uint32_t(error));
}

void run_worker(void* argument) {
    auto* w = static_cast<Worker*>(argument);
    if (w->entry != nullptr) w->entry();
}

// Finds the slot by the expired number and copies its callback and id under the lock. The callback
// runs after the unlock, because it may start or stop a timer, which takes timerLock again. A
// number with no matching slot, as after a stop, calls nothing.
int32_t on_timer(uint8_t number) {
    dps_os_timer_cb callback = nullptr;
    uint16_t id = 0;
    pfw_mutex_lock(timerLock);
    for (Timer& t : timers) {
        if (t.handle != nullptr && *t.handle == number) {
            callback = t.callback;
            id = t.id;
        }
    }
    pfw_mutex_unlock(timerLock);
    if (callback != nullptr) callback(id);
    return 0;
}

dps_ptpif_post_fn post_event = nullptr;

// The service core's event kinds the bridge posts.
enum : uint32_t { K_PRINTER_REQUEST = 7, K_PRINTER_RESPONSE = 8, K_SENT = 12, K_NEXT = 13, K_DISCOVERED = 14,
                  K_ERROR = 16 };

void post(uint32_t kind, uintptr_t parameter, void* data) {
    if (post_event != nullptr) post_event(kind, parameter, data);
}

void on_received(uint32_t which, const uint8_t* data, uint32_t length) {
    // One byte more than the data, so that the text can be parsed as a C string; the event still
    // carries the length without the terminator. Whoever takes the event owns this copy.
    auto* copy = static_cast<char*>(pfw_malloc(nullptr, length + 1, __LINE__, "dps_ptpif"));
    if (copy == nullptr) {
        os_fail(10, int32_t(length));
        return;
    }
    if (length != 0) std::memcpy(copy, data, length);
    copy[length] = 0;
    post(which == 1 ? K_PRINTER_REQUEST : K_PRINTER_RESPONSE, length, copy);
}

void on_event(int32_t code, int32_t) {
    if (code == PTP_DPS_DISCOVERED) {
        post(K_DISCOVERED, 0, nullptr);
    } else {
        // The parameters are the values of DPS_PC_PTP (10, for code 20) and DPS_PC_TRANSFER (5,
        // for the rest).
        post(K_ERROR, code == 20 ? 10 : 5, nullptr);
    }
}

void on_sent(int32_t status, const char* text, uint32_t) {
    if (status != 0) os_fail(11, status);
    // An accepted text stays allocated until this point. The fixed texts are not heap blocks and
    // must not reach pfw_free.
    if (!dps_IsFixedScript(text)) pfw_free(nullptr, const_cast<char*>(text));
    post(K_SENT, uintptr_t(status), nullptr);
}

// Takes over the text whatever the outcome: a refusal frees it here, an accepted send leaves that
// to on_sent. The caller must not touch the text afterwards, even when the result is not 0.
int32_t send(uint32_t which, char* text, int32_t length) {
    if (text == nullptr || length <= 0) {
        if (text != nullptr && !dps_IsFixedScript(text)) pfw_free(nullptr, text);
        return 7;
    }
    int32_t r = ptp_dps_SendFile(which, text, uint32_t(length), on_sent);
    if (r != 0) {
        os_fail(12, r);
        if (!dps_IsFixedScript(text)) pfw_free(nullptr, text);
    }
    return r;
}

void on_next(void*, int32_t value) {
    if (value != 0) os_fail(13, value);
    // Posted after a failure too, so that a core waiting for this event is not left hanging; the
    // error is only logged.
    post(K_NEXT, 0, nullptr);
}

// The locks are made once, by the first caller (the print function's start, before the workers).
void dps_os_objects() {
    if (timerLock == nullptr) timerLock = pfw_mutex_create();
    for (pfw_mutex*& m : mutexes) {
        if (m == nullptr) m = pfw_mutex_create();
    }
}

}  // namespace dps_platform_file

using namespace dps_platform_file;

void dps_os_Init() {
    dps_os_objects();
    pfw_mutex_lock(timerLock);
    // The only place that sets the ids. Handles are dropped without stopping their timers, so call
    // this while none is running.
    for (uint32_t i = 0; i < 5; ++i) timers[i] = Timer{uint16_t(i), nullptr, nullptr};
    pfw_mutex_unlock(timerLock);
}

int32_t dps_os_CreateWorker(uint32_t slot, dps_os_entry_t entry) {
    if (slot > 1 || workers[slot].thread != nullptr) return -1;
    dps_os_objects();
    Worker& w = workers[slot];
    w.queue = pfw_queue_create();
    w.mutex = mutexes[slot];
    w.entry = entry;
    // Queue, mutex and entry are in place before the thread starts, since run_worker reads them at
    // once. If a step fails, the slot is emptied again and can be reused.
    w.thread = w.queue != nullptr && w.mutex != nullptr
                   ? pfw_thread_create(run_worker, &w, slot == 0 ? "DPS Service" : "DPS Client")
                   : nullptr;
    if (w.thread != nullptr && pfw_thread_start(w.thread) != 0) {
        pfw_thread_join_destroy(w.thread);
        w.thread = nullptr;
    }
    if (w.thread == nullptr) {
        if (w.queue != nullptr) pfw_queue_destroy(w.queue);
        w = Worker{};
        return -1;
    }
    return 0;
}

int32_t dps_os_DestroyWorker(uint32_t slot, dps_os_release_t release) {
    if (slot > 1 || workers[slot].thread == nullptr) return -1;
    Worker& w = workers[slot];
    // Waits for the entry function to return and does not ask it to, so the worker must be told to
    // finish beforehand. Only after the join is nobody else reading the queue.
    pfw_thread_join_destroy(w.thread);
    void* left = nullptr;
    while (pfw_queue_get_now(w.queue, &left) == 0) {
        if (release != nullptr && left != nullptr) {
            const uint8_t* at = static_cast<const uint8_t*>(left);
            uint32_t length = pfw_get32(&at);
            release(at, length);
        }
        pfw_free(nullptr, left);
    }
    pfw_queue_destroy(w.queue);
    w = Worker{};
    return 0;
}

int32_t dps_os_Post(uint32_t slot, const void* bytes, int32_t length) {
    if (slot > 1 || bytes == nullptr || length <= 0 || workers[slot].queue == nullptr) return -1;
    auto* block = static_cast<uint8_t*>(pfw_malloc(nullptr, uint32_t(length) + 4, __LINE__, "dps_os"));
    if (block == nullptr) return -1;
    // Block layout: 4 bytes of length, then the message. A 16-byte message takes a 20-byte block.
    pfw_put32(block, uint32_t(length));
    std::memcpy(block + 4, bytes, size_t(length));
    if (pfw_queue_put(workers[slot].queue, block) != 0) {
        pfw_free(nullptr, block);
        return -1;
    }
    return 0;
}

int32_t dps_os_Receive(uint32_t slot, void* destination, uint32_t capacity) {
    if (slot > 1 || workers[slot].queue == nullptr || destination == nullptr) return -1;
    void* got = nullptr;
    if (pfw_queue_get_wait(workers[slot].queue, &got) != 0 || got == nullptr) return -1;
    const uint8_t* at = static_cast<const uint8_t*>(got);
    uint32_t length = pfw_get32(&at);
    std::memcpy(destination, at, length < capacity ? length : capacity);
    pfw_free(nullptr, got);
    // The full posted length, even if less was copied: a 24-byte message read into 16 bytes
    // returns 24, which lets the caller notice the cut.
    return int32_t(length);
}

void dps_os_Lock(uint32_t mutex) {
    dps_os_objects();
    // Mutex 12 maps to index 0 and 13 to index 1; other numbers are ignored.
    if (mutex == DPS_MUTEX_CORE || mutex == DPS_MUTEX_CLIENT) pfw_mutex_lock(mutexes[mutex - DPS_MUTEX_CORE]);
}
void dps_os_Unlock(uint32_t mutex) {
    if (mutex == DPS_MUTEX_CORE || mutex == DPS_MUTEX_CLIENT) pfw_mutex_unlock(mutexes[mutex - DPS_MUTEX_CORE]);
}

int32_t dps_os_StartTimer(uint32_t slot, uint32_t milliseconds, dps_os_timer_cb callback) {
    if (slot >= 5 || callback == nullptr) return -1;
    dps_os_objects();
    // Ends an earlier run of the slot. It comes before the lock below because dps_os_StopTimer
    // takes the same lock.
    dps_os_StopTimer(slot);
    // The handle is written while the lock is held, so an early expiry finds its slot.
    pfw_mutex_lock(timerLock);
    timers[slot].callback = callback;
    timers[slot].handle = pfw_timer_start(milliseconds, on_timer);
    bool ok = timers[slot].handle != nullptr;
    pfw_mutex_unlock(timerLock);
    return ok ? 0 : -1;
}

int32_t dps_os_StopTimer(uint32_t slot) {
    if (slot >= 5) return -1;
    dps_os_objects();
    pfw_mutex_lock(timerLock);
    uint8_t* handle = timers[slot].handle;
    // Clearing the handle first makes a late expiry find no slot. The timer itself is stopped
    // outside the lock, so an on_timer waiting for the lock can finish meanwhile.
    timers[slot].handle = nullptr;
    timers[slot].callback = nullptr;
    pfw_mutex_unlock(timerLock);
    if (handle == nullptr) return -1;
    pfw_timer_stop(handle);
    return 0;
}

void dps_os_Sleep(uint32_t milliseconds) { pfw_thread_sleep(milliseconds); }

// ---- bridge ---------------------------------------------------------------------------------------------

void dps_ptpif_Register(dps_ptpif_post_fn post) {
    // Set before the responder knows the callbacks, so an event arriving during registration is
    // not dropped; dps_ptpif_Unregister goes in the reverse order.
    post_event = post;
    const ptp_dps_callbacks pair{on_received, on_event};
    int32_t r = ptp_dps_Register(&pair);
    if (r != 0) os_fail(14, r);
}

void dps_ptpif_Unregister() {
    int32_t r = ptp_dps_Unregister();
    if (r != 0) os_fail(15, r);
    post_event = nullptr;
}

int32_t dps_ptpif_SendRequest(char* text, int32_t length) { return send(1, text, length); }
int32_t dps_ptpif_SendResponse(char* text, int32_t length) { return send(0, text, length); }

void dps_ptpif_JobFiles(const DpsStartJobRec* job) {
    if (job == nullptr) return;
    const uint32_t count = job->count > DPS_MAX_PRINT_INFOS ? DPS_MAX_PRINT_INFOS : job->count;
    // The extra entry keeps the size above zero, so a job without files still hands over an empty
    // list.
    auto* ids = static_cast<uint32_t*>(pfw_malloc(nullptr, 4 * (count + 1), __LINE__, "dps_ptpif"));
    if (ids == nullptr) return;
    for (uint32_t i = 0; i < count; ++i) ids[i] = job->info[i].fileID;
    ptp_dps_SetJobFiles(ids, count);
    pfw_free(nullptr, ids);
}

void dps_ptpif_NextRequest() { ptp_dps_NextRequest(0, on_next); }
