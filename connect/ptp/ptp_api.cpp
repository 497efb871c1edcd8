// The responder's API: start, stop, events and requests.
#include <cstring>

#include "connect/ptp/ptp_local.h"
#include "platform/usb/ptpt.h"

ptp_worker_desc dps_worker_info = {"DPS Worker", nullptr, nullptr, nullptr};

namespace {

pfw_mutex* g_eventLock = nullptr;

// The thread handle doubles as the running flag, so PTP_Start puts it back to null when the start
// fails and PTP_Stop clears it after the join.
bool running() { return ptpm.thread != nullptr; }

// Frees whatever PTP_Start had got to, testing the handles first, so it serves a half-finished
// start as well as a stop. The main thread must have ended, since it is fed through the queue
// destroyed here.
void undo() {
    if (ptpm.stateLock != nullptr) pfw_mutex_destroy(ptpm.stateLock);
    if (ptpm.queue != nullptr) {
        ptpm_drain();
        pfw_queue_destroy(ptpm.queue);
    }
    ptpa_stop();
    if (g_eventLock != nullptr) pfw_mutex_destroy(g_eventLock);
    g_eventLock = nullptr;
    ptpm.stateLock = nullptr;
    ptpm.queue = nullptr;
    ptpm.desc = nullptr;
    ptpm.descArgument = nullptr;
    ptpm.api = nullptr;
}

}  // namespace

int32_t PTP_Start(uint32_t mode, ptp_api_cb callback, void* argument) {
    if (running()) return -16;
    if (mode != 1) return PFW_EINVAL;
    if (pfw_alloc_default_init() == nullptr) return PFW_ENOMEM;
    ptpm = ptp_main_rec{};
    ptpm.api = callback;
    ptpm.desc = &dps_worker_info;
    ptpm.descArgument = argument;
    int32_t r = ptpa_start(dps_worker_info.name);
    if (r == 0) {
        ptpm.queue = pfw_queue_create();
        ptpm.stateLock = pfw_mutex_create();
        g_eventLock = pfw_mutex_create();
        if (ptpm.queue == nullptr || ptpm.stateLock == nullptr || g_eventLock == nullptr) r = PFW_ENOMEM;
    }
    if (r == 0) {
        ptpm.thread = pfw_thread_create(ptpm_loop, nullptr, "ptp_main");
        r = ptpm.thread == nullptr ? PFW_ENOMEM : pfw_thread_start(ptpm.thread);
        // A thread that was created but did not start is still released; the null handle then lets
        // a later PTP_Start try again.
        if (r != 0 && ptpm.thread != nullptr) pfw_thread_join_destroy(ptpm.thread);
        if (r != 0) ptpm.thread = nullptr;
    }
    if (r != 0) {
        ptp_log(20, uint32_t(r));
        undo();
        return r;
    }
    r = ptpm_post(2, 0, nullptr);
    if (r != 0) {
        ptp_log(21, uint32_t(r));
        // The main thread already runs at this point, so the full stop with its join is needed;
        // undo alone would pull the queue from under it.
        PTP_Stop();
        return r;
    }
    return 0;
}

void PTP_Stop() {
    if (!running()) {
        ptp_log(22, 0);
        return;
    }
    if (ptpm_post(3, 0, nullptr) != 0) {
        // Without memory for the close request the machine still has to end: close here.
        ptp_log(23, 0);
        pfw_queue_put(ptpm.queue, nullptr);
    }
    pfw_thread_join_destroy(ptpm.thread);
    ptpm.thread = nullptr;
    undo();
}

int32_t PTP_SendEvent(uint16_t code, uint32_t count, const uint32_t* params) {
    if (!running() || ptpm.desc == nullptr) return -5;
    const ptp_event_row* row = ptpm.desc->events;
    while (row != nullptr && row->code != 0 && row->code != code) ++row;
    if (row == nullptr || row->code == 0 || row->build == nullptr) {
        ptp_log(24, code);
        return PFW_EINVAL;
    }
    // Five parameters of 4 bytes behind the 12-byte PTP container header make 32 bytes, exactly
    // PTP_EVENT_CAPACITY.
    if (count > 5) count = 5;
    // Held over both building and sending, because callers on different threads share the one
    // eventStorage.
    pfw_mutex_lock(g_eventLock);
    uint32_t length = 0;
    int32_t r = row->build(code, count, params, ptpm.eventStorage, &length);
    if (r == 0) {
        if (length > PTP_EVENT_CAPACITY) length = PTP_EVENT_CAPACITY;
        ptpm.event.length = length;
        r = PTPT_send_event(ptpm.eventStorage, length);
    }
    pfw_mutex_unlock(g_eventLock);
    return r;
}

// Posts a heap copy of the request, which is freed here only if the post fails. What the object
// pointer refers to is not copied, so it must stay valid until the callback has run.
int32_t PTP_PostRequest(uint32_t kind, int32_t value, void* object) {
    if (!running()) return -5;
    auto* q = static_cast<ptp_request*>(pfw_malloc(nullptr, sizeof(ptp_request), __LINE__, "ptp_api"));
    if (q == nullptr) return PFW_ENOMEM;
    *q = ptp_request{kind, value, object};
    int32_t r = ptpm_post(26, 0, q);
    if (r != 0) pfw_free(nullptr, q);
    return r;
}

uint32_t PTP_GetState() {
    if (!running()) return 0;
    pfw_mutex_lock(ptpm.stateLock);
    uint32_t s = ptpm.state;
    pfw_mutex_unlock(ptpm.stateLock);
    return s;
}
