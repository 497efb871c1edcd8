// The responder's worker: one thread that runs the upper layer's handlers in turn.
#include "connect/ptp/ptp_local.h"

namespace {

// run does the work on the worker thread, and its result goes straight into done, which decides
// what the main state machine hears.
struct ptpa_job_desc {
    int32_t (*run)();
    void (*done)(int32_t result);
};
struct ptpa_item {
    uint32_t kind;  // 0 stop, 1 job
    const ptpa_job_desc* job;
};

pfw_queue* g_queue = nullptr;
pfw_thread* g_thread = nullptr;

// No descriptor or no callback counts as success, so start and stop still move the state machine
// on.
int32_t upper(uint32_t kind, void* argument) {
    const ptp_worker_desc* d = ptpm.desc;
    return d != nullptr && d->callback != nullptr ? d->callback(kind, argument) : 0;
}

// Zero posts Event, the state machine's next step; anything else, such as a PTP refusal code from
// a check, goes to ptpm_error instead.
template <uint32_t Event>
void done_posting(int32_t result) {
    if (result == 0) {
        ptpm_post(Event, 0, nullptr);
    } else {
        ptpm_error(result);
    }
}
// For the one reset job whose end is not reported back to the state machine.
void done_quiet(int32_t) {}

int32_t run_start() { return upper(PTP_UPPER_START, ptpm.descArgument); }
int32_t run_stop() { return upper(PTP_UPPER_STOP, nullptr); }
int32_t run_cancel() { return upper(PTP_UPPER_CANCEL, nullptr); }
int32_t run_reset() { return upper(PTP_UPPER_RESET, nullptr); }

// An operation missing from the table gives 0x2005, Operation Not Supported in PTP; a row without
// a check is accepted.
int32_t run_check() {
    const ptp_operation* row = ptpa_row(ptpm.transaction.code);
    if (row == nullptr || row->check == nullptr) return row == nullptr ? 0x2005 : 0;
    return row->check(&ptpm.transaction, ptpm.work->address, ptpm.work->length);
}
// Runs the data or response handler of the current operation, chosen by member pointer, on the
// shared work half. A row without that handler still succeeds, with length zero unless host data
// had come in.
int32_t run_part(ptp_part_fn ptp_operation::*which) {
    const ptp_operation* row = ptpa_row(ptpm.transaction.code);
    if (row == nullptr) return 0x2005;
    ptp_half* w = ptpm.work;
    // Host data comes with the bytes received; everything else is filled from empty.
    if (which != &ptp_operation::data || row->direction != PTP_DIR_IN) w->length = 0;
    if (row->*which == nullptr) return 0;
    int32_t r = (row->*which)(&ptpm.transaction, w->address, w->size, &w->length);
    // The length a handler reports is cut to the buffer size, so the half does not claim more
    // bytes than it holds.
    if (w->length > w->size) w->length = w->size;
    return r;
}
int32_t run_data() { return run_part(&ptp_operation::data); }
int32_t run_response() { return run_part(&ptp_operation::response); }

// ptpa_post indexes this table with the ptp_job value, so the rows must stay in the order of that
// enum.
const ptpa_job_desc kJobs[] = {
    {run_start, done_posting<PTPM_UPPER_STARTED>}, {run_stop, done_posting<PTPM_UPPER_STOPPED>},
    {run_cancel, done_posting<PTPM_RESET_DONE>},   {run_reset, done_posting<PTPM_RESET_DONE>},
    {run_reset, done_quiet},                       {run_check, done_posting<PTPM_ACCEPTED>},
    {run_data, done_posting<PTPM_DATA_DONE>},      {run_response, done_posting<PTPM_RESPONSE_DONE>},
};

void worker_loop(void*) {
    for (;;) {
        void* got = nullptr;
        if (pfw_queue_get_wait(g_queue, &got) != 0 || got == nullptr) return;
        auto* item = static_cast<ptpa_item*>(got);
        uint32_t kind = item->kind;
        const ptpa_job_desc* job = item->job;
        // Kind and job were copied out first, so the item can be freed before a job that may run
        // long.
        pfw_free(nullptr, item);
        if (kind == 0) return;
        if (job != nullptr) job->done(job->run());
    }
}

int32_t put_item(uint32_t kind, const ptpa_job_desc* job) {
    auto* item = static_cast<ptpa_item*>(pfw_malloc(nullptr, sizeof(ptpa_item), __LINE__, "ptp_async"));
    if (item == nullptr) return PFW_ENOMEM;
    *item = ptpa_item{kind, job};
    int32_t r = pfw_queue_put(g_queue, item);
    if (r != 0) pfw_free(nullptr, item);
    return r;
}

}  // namespace

// Searches up to the row with code 0, which ends the table; a request for code 0 is therefore
// turned away first.
const ptp_operation* ptpa_row(uint16_t code) {
    const ptp_worker_desc* d = ptpm.desc;
    if (d == nullptr || d->operations == nullptr || code == 0) return nullptr;
    for (const ptp_operation* row = d->operations; row->code != 0; ++row) {
        if (row->code == code) return row;
    }
    return nullptr;
}

int32_t ptpa_start(const char* name) {
    g_queue = pfw_queue_create();
    if (g_queue == nullptr) return PFW_ENOMEM;
    g_thread = pfw_thread_create(worker_loop, nullptr, name);
    int32_t r = g_thread == nullptr ? PFW_ENOMEM : pfw_thread_start(g_thread);
    // On failure both globals go back to null, which makes a later ptpa_stop return at once.
    if (r != 0) {
        if (g_thread != nullptr) pfw_thread_join_destroy(g_thread);
        pfw_queue_destroy(g_queue);
        g_thread = nullptr;
        g_queue = nullptr;
    }
    return r;
}

void ptpa_stop() {
    if (g_queue == nullptr) return;
    // The stop item goes behind every job; without memory for it the worker is told
    // through a null item, which it takes as the end as well.
    if (put_item(0, nullptr) != 0) pfw_queue_put(g_queue, nullptr);
    pfw_thread_join_destroy(g_thread);
    // The worker has ended, so items still queued behind the stop are freed without being run.
    void* left = nullptr;
    while (pfw_queue_get_now(g_queue, &left) == 0) pfw_free(nullptr, left);
    pfw_queue_destroy(g_queue);
    g_thread = nullptr;
    g_queue = nullptr;
}

int32_t ptpa_post(ptp_job job) {
    if (g_queue == nullptr) return -5;
    return put_item(1, &kJobs[job]);
}
