// The responder's main thread: a table-driven machine over transport notifications,
// worker completions and API requests.
#include <cstring>

#include "connect/ptp/ptp_local.h"
#include "connect/usbctrl/usb_blog.h"
#include "platform/usb/ptpt.h"

// Takes events from one queue, finds each in the table of the current state, runs the row's
// handler and then stores the row's next state. Transport notices and handlers that need a further
// step post new events. A command arrives in state 3, is decoded, goes to the worker for its
// check, then passes through a data phase in state 4 or 5, or straight to the response in state 6,
// after which the machine listens again. The transport buffer is split into two halves that swap
// roles, so one can cross the wire while the worker handles the other.
ptp_main_rec ptpm;

namespace {

// Lies outside the states 0 to 9, so a row can say that its handler leaves the state alone.
constexpr uint32_t kStay = 11;

struct ptpm_item {
    uint32_t event;
    int32_t value;
    void* object;
};

using handler_t = void (*)(int32_t value, void* object);
// A table ends at event 0. The next state is stored after the handler returns, so an event posted
// by the handler is looked up under the new state.
struct row_t {
    uint32_t event;
    handler_t handler;
    uint32_t next;
};

// A job that could not be posted brings no completion, so the failure becomes an error event
// instead of leaving the machine waiting.
void post_job(ptp_job job) {
    int32_t r = ptpa_post(job);
    if (r != 0) ptpm_error(r);
}

void swap_halves() {
    ptp_half* t = ptpm.transfer;
    ptpm.transfer = ptpm.work;
    ptpm.work = t;
}

// ---- transport callbacks --------------------------------------------------------------------

void on_notification(uint32_t n) {
    static const uint32_t kEvents[9] = {0, PTPM_HOST_READY, PTPM_HOST_GONE, PTPM_RECEIVED, PTPM_SENT,
                                        PTPM_TERROR, PTPM_TRANSPORT_READY, PTPM_CANCEL, PTPM_RESET};
    if (n >= 1 && n <= 8) {
        ptpm_post(kEvents[n], 0, nullptr);
    } else {
        ptp_log(1, n);
        ptpm_post(PTPM_ERROR, PFW_EINVAL, nullptr);
    }
}
void on_received(void*, uint32_t length, uint32_t flag) {
    ptpm_post(flag == 1 ? PTPM_RECEIVED_FLAGGED : PTPM_RECEIVED, int32_t(length), nullptr);
}
void on_sent(void*, uint32_t length) { ptpm_post(PTPM_SENT, int32_t(length), nullptr); }
void on_buffer(uint8_t* address, uint32_t size) {
    ptpm.transport = {address, size, 0};
    // Halves round down: a buffer of 1001 bytes gives two of 500. A null address gives null
    // halves, which receive() answers with -5.
    ptpm.a = ptp_half{address, size / 2, 0, 0};
    ptpm.b = ptp_half{address != nullptr ? address + size / 2 : nullptr, size / 2, 0, 0};
    ptpm.transfer = &ptpm.a;
    ptpm.work = &ptpm.b;
}

int32_t receive() {
    ptp_half* t = ptpm.transfer;
    if (t == nullptr || t->address == nullptr) return -5;
    return PTPT_recv_data(t->address, t->size, on_received);
}
// The result is made negative because h_error takes positive values for PTP response codes: a
// transport result of 3 is posted as -3 and reaches the host as 0x2002.
void refused(uint16_t site, int32_t r) {
    ptp_log(site, uint32_t(r));
    ptpm_post(PTPM_ERROR, r < 0 ? r : -r, nullptr);
}

// ---- decoding -------------------------------------------------------------------------------

void decode(const ptp_half* h) {
    ptp_transaction& t = ptpm.transaction;
    // A container is read only as far as both its received bytes and its own length go.
    uint32_t received = h->length;
    // The length field is read only once its four bytes have arrived; a shorter transfer counts as
    // stating 0 and fails the header check below.
    uint32_t stated = received >= 4 ? (uint32_t(h->address[0]) | uint32_t(h->address[1]) << 8 |
                                       uint32_t(h->address[2]) << 16 | uint32_t(h->address[3]) << 24)
                                    : 0;
    uint32_t usable = stated < received ? stated : received;
    // Cleared before the check, so a container that is too short leaves operation code 0 and not
    // the previous transaction.
    std::memset(&t, 0, sizeof t);
    if (received < PTP_CONTAINER_HEADER || usable < PTP_CONTAINER_HEADER) {
        ptp_log(2, received);
        return;
    }
    // A container of 40 bytes has 28 after its header, which is seven parameters, and is cut to
    // the five that params takes.
    uint32_t count = (usable - PTP_CONTAINER_HEADER) / 4;
    t.count = count > 5 ? 5 : count;
    // Offset 6 passes the four-byte length and the two-byte type; each read then moves the pointer
    // on through code, id and parameters.
    const uint8_t* at = h->address + 6;
    t.code = pfw_get16(&at);
    t.id = pfw_get32(&at);
    for (uint32_t i = 0; i < t.count; ++i) t.params[i] = pfw_get32(&at);
}

uint32_t current_direction() {
    const ptp_operation* row = ptpa_row(ptpm.transaction.code);
    return row != nullptr ? row->direction : PTP_DIR_NONE;
}

// ---- handlers -------------------------------------------------------------------------------

void h_start_job(int32_t, void*) { post_job(PTP_JOB_START); }
void h_stop_job(int32_t, void*) { post_job(PTP_JOB_STOP); }
void h_nothing(int32_t, void*) {}

// The halves must exist before the host is reported ready, since h_ready starts a receive into one
// of them. The machine waits in state 7 meanwhile.
void h_open(int32_t, void*) {
    int32_t r = PTPT_open(on_notification);
    if (r != 0) {
        ptpm_error(r);
        return;
    }
    PTPT_get_buffer(on_buffer);
    ptpm.event = {ptpm.eventStorage, PTP_EVENT_CAPACITY, 0};
}
// The pointers are cleared so that receive() and command() stop at their null checks. The closing
// event goes last, and the loop ends on it without consulting a table.
void h_close(int32_t, void*) {
    PTPT_free_buffer(ptpm.transport.address);
    ptpm.transport = {nullptr, 0, 0};
    ptpm.transfer = ptpm.work = nullptr;
    PTPT_close();
    ptpm_post(PTPM_CLOSED_EV, 0, nullptr);
}

void command(int32_t value, bool quiet) {
    ptp_half* t = ptpm.transfer;
    if (t == nullptr) return;
    t->length = uint32_t(value) < t->size ? uint32_t(value) : t->size;
    if (t->length == 0) {
        // An empty transfer (a host's zero-length packet) is no command: the camera listens on
        // for one, or it would answer nothing until the host reset it.
        int32_t r = receive();
        if (r != 0) refused(9, r);
        return;
    }
    // After the swap the command lies in the work half, where decode and the worker read it, and
    // the other half is free for the next transfer.
    swap_halves();
    decode(ptpm.work);
    if (quiet) post_job(PTP_JOB_RESET_QUIET);
    post_job(PTP_JOB_CHECK);
}
void h_command(int32_t value, void*) { command(value, false); }
void h_command_quiet(int32_t value, void*) { command(value, true); }

// Posts an event instead of setting the state, because the rows for the three directions carry the
// next state: 6 without data, 5 for data from the host, 4 for data to it.
void h_route(int32_t, void*) {
    const ptp_operation* row = ptpa_row(ptpm.transaction.code);
    uint32_t dir = row != nullptr ? row->direction : PTP_DIR_NONE;
    static const uint32_t kNext[3] = {PTPM_NO_DATA, PTPM_DATA_IN, PTPM_DATA_OUT};
    if (dir > 2) {
        ptp_log(3, dir);
        ptpm_post(PTPM_ERROR, PFW_EINVAL, nullptr);
        return;
    }
    ptpm_post(kNext[dir], 0, nullptr);
}

// Starts whatever the caller marked busy (phase 1), so a worker job and a receive can run at the
// same time.
void kick_in() {
    if (ptpm.work->phase == 1) post_job(PTP_JOB_DATA);
    if (ptpm.transfer->phase == 1) {
        int32_t r = receive();
        if (r != 0) refused(4, r);
    }
}
void kick_out() {
    if (ptpm.work->phase == 1) post_job(PTP_JOB_DATA);
    if (ptpm.transfer->phase == 1) {
        int32_t r = PTPT_send_data(ptpm.transfer->address, ptpm.transfer->length, on_sent);
        if (r != 0) refused(5, r);
    }
}
void h_begin_in(int32_t, void*) {
    ptpm.transfer->phase = 1;
    ptpm.work->phase = 0;
    kick_in();
}
// Nothing can be sent until the worker has filled a first part, so only the work half starts busy.
void h_begin_out(int32_t, void*) {
    ptpm.work->phase = 1;
    ptpm.transfer->phase = 0;
    kick_out();
}

// Receiving and consuming finish in either order. The one that finishes second sees the other no
// longer busy and posts the continue, so each pair of halves swaps once.
void h_in_received(int32_t value, void*) {
    ptp_half* t = ptpm.transfer;
    t->length = uint32_t(value) < t->size ? uint32_t(value) : t->size;
    t->phase = 2;
    if (ptpm.work->phase != 1) ptpm_post(PTPM_CONTINUE, 0, nullptr);
}
void h_in_consumed(int32_t, void*) {
    ptpm.work->phase = 2;
    // An idle transfer half means that the last part received was short, so the data phase is over
    // and the response follows.
    if (ptpm.transfer->phase == 0) ptpm_post(PTPM_NO_DATA, 0, nullptr);
    if (ptpm.transfer->phase == 2) ptpm_post(PTPM_CONTINUE, 0, nullptr);
}
void h_in_continue(int32_t, void*) {
    swap_halves();
    // A full part means that more may follow. With a full half and then 100 bytes, the first swap
    // starts another receive, the second does not, and the response comes once the 100 bytes are
    // consumed.
    ptpm.transfer->phase = ptpm.work->length == ptpm.work->size ? 1 : 0;
    ptpm.work->phase = 1;
    kick_in();
}

void h_out_filled(int32_t, void*) {
    ptpm.work->phase = 2;
    if (ptpm.transfer->phase != 1) ptpm_post(PTPM_CONTINUE, 0, nullptr);
}
void h_out_sent(int32_t, void*) {
    ptpm.transfer->phase = 2;
    // An idle work half means that the part just sent was the last one.
    if (ptpm.work->phase == 0) ptpm_post(PTPM_NO_DATA, 0, nullptr);
    if (ptpm.work->phase == 2) ptpm_post(PTPM_CONTINUE, 0, nullptr);
}
void h_out_continue(int32_t, void*) {
    swap_halves();
    // A full part is followed by another, so an exact multiple of the half size ends empty.
    bool full = ptpm.transfer->length == ptpm.transfer->size;
    ptpm.transfer->phase = 1;
    // A first part of 112 bytes is not full, so the worker stays idle and the end of that send
    // leads to the response.
    ptpm.work->phase = full ? 1 : 0;
    kick_out();
}

void h_response_job(int32_t, void*) {
    ptpm.a.phase = ptpm.b.phase = 0;
    post_job(PTP_JOB_RESPONSE);
}
// The worker writes the response into the work half; the swap makes it the half to send.
void h_send_response(int32_t, void*) {
    swap_halves();
    int32_t r = PTPT_send_data(ptpm.transfer->address, ptpm.transfer->length, on_sent);
    if (r != 0) refused(6, r);
}
void h_response_sent(int32_t, void*) { ptpm_post(PTPM_RESPONSE_SENT, 0, nullptr); }

// The status is set before the receive, and a failure there starts no receive. State 3 is stored
// all the same, and the queued error then moves the machine to state 7.
void h_ready(int32_t, void*) {
    int32_t r = PTPT_set_status(0x2001);
    if (r != 0) {
        ptpm_error(r);
        return;
    }
    r = receive();
    if (r != 0) refused(7, r);
}
// The host sees device busy until PTPM_RESET_DONE brings h_ready, which sets the status back. The
// job is posted even when the status could not be set.
void busy(ptp_job job) {
    int32_t r = PTPT_set_status(0x2019);
    if (r != 0) ptpm_error(r);
    post_job(job);
}
void h_busy_cancel(int32_t, void*) { busy(PTP_JOB_CANCEL); }
void h_busy_reset(int32_t, void*) { busy(PTP_JOB_RESET); }

// A positive value goes to the host unchanged, such as 0x2005; a negative one becomes 0x2002,
// except -5, which is not passed to the transport. The API callback gets the original value in
// each case.
void h_error(int32_t e, void*) {
    uint32_t dir = current_direction();
    uint32_t hint = dir == PTP_DIR_IN ? 2 : dir == PTP_DIR_OUT ? 1 : 0;
    if (e > 0) {
        PTPT_set_error(uint16_t(e), hint);
    } else if (e != -5) {
        PTPT_set_error(0x2002, hint);
    }
    if (ptpm.api != nullptr) ptpm.api(1, e, nullptr);
}
void h_transport_error(int32_t, void*) {
    if (ptpm.api != nullptr) ptpm.api(1, 0x2002, nullptr);
}
// The request is freed here after the callback, which receives its fields and not the request
// itself. The object inside it is not freed.
void h_request(int32_t, void* object) {
    auto* q = static_cast<ptp_request*>(object);
    if (q == nullptr) return;
    if (ptpm.api != nullptr) ptpm.api(q->kind, q->value, q->object);
    pfw_free(nullptr, q);
}

// ---- the state table ---------------------------------------------------------------------------

#define PTPM_COMMON                                                                                      \
    {PTPM_CANCEL, h_busy_cancel, 8}, {PTPM_RESET, h_busy_reset, 8}, {PTPM_CLOSE, h_stop_job, 2},         \
        {PTPM_ERROR, h_error, 7}, {PTPM_TERROR, h_transport_error, 7}, {PTPM_REQUEST, h_request, kStay}, \
        {PTPM_HOST_GONE, h_nothing, 9}, {0, nullptr, 0}

const row_t kState0[] = {{PTPM_OPEN, h_start_job, 1}, {0, nullptr, 0}};
const row_t kState1[] = {{PTPM_UPPER_STARTED, h_open, 7}, {PTPM_CLOSE, h_stop_job, 2}, {0, nullptr, 0}};
// Close waits here for the worker to stop, so the buffer is freed only after that.
const row_t kState2[] = {{PTPM_UPPER_STOPPED, h_close, 0}, {0, nullptr, 0}};
const row_t kState3[] = {{PTPM_RECEIVED, h_command, kStay}, {PTPM_RECEIVED_FLAGGED, h_command_quiet, kStay},
                         {PTPM_ACCEPTED, h_route, kStay},   {PTPM_DATA_IN, h_begin_in, 5},
                         {PTPM_DATA_OUT, h_begin_out, 4},   {PTPM_NO_DATA, h_response_job, 6},
                         PTPM_COMMON};
const row_t kState4[] = {{PTPM_DATA_DONE, h_out_filled, kStay},  {PTPM_SENT, h_out_sent, kStay},
                         {PTPM_CONTINUE, h_out_continue, kStay}, {PTPM_NO_DATA, h_response_job, 6},
                         PTPM_COMMON};
const row_t kState5[] = {{PTPM_RECEIVED, h_in_received, kStay}, {PTPM_DATA_DONE, h_in_consumed, kStay},
                         {PTPM_CONTINUE, h_in_continue, kStay}, {PTPM_NO_DATA, h_response_job, 6},
                         PTPM_COMMON};
const row_t kState6[] = {{PTPM_RESPONSE_DONE, h_send_response, kStay}, {PTPM_SENT, h_response_sent, kStay},
                         {PTPM_RESPONSE_SENT, h_ready, 3}, PTPM_COMMON};
// Completions of an abandoned transaction, such as PTPM_SENT or PTPM_DATA_DONE, have no row here
// and are dropped.
const row_t kState7[] = {{PTPM_TRANSPORT_READY, h_busy_cancel, 8}, {PTPM_HOST_READY, h_busy_cancel, 8},
                         {PTPM_CLOSE, h_stop_job, 2},             {PTPM_ERROR, h_error, kStay},
                         {PTPM_TERROR, h_transport_error, kStay}, {PTPM_REQUEST, h_request, kStay},
                         {PTPM_HOST_GONE, h_nothing, 9},          {0, nullptr, 0}};
const row_t kState8[] = {{PTPM_RESET_DONE, h_ready, 3},           {PTPM_CLOSE, h_stop_job, 2},
                         {PTPM_ERROR, h_error, kStay},            {PTPM_TERROR, h_transport_error, kStay},
                         {PTPM_REQUEST, h_request, kStay},        {PTPM_HOST_GONE, h_nothing, 9},
                         {0, nullptr, 0}};
const row_t kState9[] = {{PTPM_CLOSE, h_stop_job, 2}, {PTPM_REQUEST, h_request, kStay}, {0, nullptr, 0}};
const row_t* const kStates[10] = {kState0, kState1, kState2, kState3, kState4,
                                  kState5, kState6, kState7, kState8, kState9};

uint32_t get_state() {
    pfw_mutex_lock(ptpm.stateLock);
    uint32_t s = ptpm.state;
    pfw_mutex_unlock(ptpm.stateLock);
    return s;
}
void set_state(uint32_t s) {
    if (s > 9) {
        ptp_log(8, s);
        return;
    }
    pfw_mutex_lock(ptpm.stateLock);
    ptpm.state = s;
    pfw_mutex_unlock(ptpm.stateLock);
    pb_dbg_put(1, 1, 3, 0, s);
}

}  // namespace

void ptp_log(uint16_t site, uint32_t value) { pb_dbg_put(1, 1, 0, site, value); }

// The queue owns the item once the put succeeds, and the loop or the drain frees it. On failure
// the item is freed here, but the object stays with the caller.
int32_t ptpm_post(uint32_t event, int32_t value, void* object) {
    if (ptpm.queue == nullptr) return -5;
    auto* item = static_cast<ptpm_item*>(pfw_malloc(nullptr, sizeof(ptpm_item), __LINE__, "ptp_main"));
    if (item == nullptr) return PFW_ENOMEM;
    *item = ptpm_item{event, value, object};
    int32_t r = pfw_queue_put(ptpm.queue, item);
    if (r != 0) pfw_free(nullptr, item);
    return r;
}

void ptpm_error(int32_t error) {
    // Posting would need memory for an item, so this error is reported directly on the calling
    // thread.
    if (error == PFW_ENOMEM) {
        if (ptpm.api != nullptr) ptpm.api(1, PFW_ENOMEM, nullptr);
        return;
    }
    ptpm_post(PTPM_ERROR, error, nullptr);
}

void ptpm_drain() {
    void* got = nullptr;
    while (pfw_queue_get_now(ptpm.queue, &got) == 0) {
        auto* item = static_cast<ptpm_item*>(got);
        if (item != nullptr && item->event == PTPM_REQUEST) pfw_free(nullptr, item->object);
        pfw_free(nullptr, item);
    }
}

void ptpm_loop(void*) {
    set_state(0);
    bool closed = false;
    while (!closed) {
        void* got = nullptr;
        if (pfw_queue_get_wait(ptpm.queue, &got) != 0) break;
        if (got == nullptr) {
            // The stop that found no memory for its close request.
            h_close(0, nullptr);
            continue;
        }
        auto* item = static_cast<ptpm_item*>(got);
        // Copied and freed before any branch, so no path below has to release the item.
        ptpm_item it = *item;
        pfw_free(nullptr, item);
        if (it.event == PTPM_CLOSED_EV) {
            closed = true;
            continue;
        }
        uint32_t state = get_state();
        if (state >= 10 || it.event >= PTPM_EVENT_LIMIT) {
            if (it.event == PTPM_REQUEST) pfw_free(nullptr, it.object);
            continue;
        }
        pb_dbg_put(1, 1, 2, uint16_t(state), it.event);
        const row_t* row = kStates[state];
        while (row->event != 0 && row->event != it.event) ++row;
        if (row->event == 0) {
            // h_request will not run for an event without a row, so the request it carries is
            // freed here.
            if (it.event == PTPM_REQUEST) pfw_free(nullptr, it.object);
            continue;
        }
        row->handler(it.value, it.object);
        if (row->next != kStay) set_state(row->next);
    }
    set_state(0);
}
