// Shared between the responder's API, worker and main machine.
#pragma once

#include "connect/ptp/pfw_alloc.h"
#include "connect/ptp/ptp_api.h"

struct ptp_half {
    uint8_t* address;
    uint32_t size;
    uint32_t length;
    uint32_t phase;  // 0 idle, 1 busy, 2 done
};

struct ptp_main_rec {
    uint32_t state;
    pfw_queue* queue;
    pfw_thread* thread;
    pfw_mutex* stateLock;
    const ptp_worker_desc* desc;
    void* descArgument;
    ptp_transaction transaction;
    ptp_api_cb api;
    struct {
        uint8_t* address;
        uint32_t size;
        uint32_t spare;
    } transport;
    ptp_half a, b;
    ptp_half* transfer;
    ptp_half* work;
    struct {
        uint8_t* address;
        uint32_t capacity;
        uint32_t length;
    } event;
    uint8_t eventStorage[PTP_EVENT_CAPACITY];
};
extern ptp_main_rec ptpm;

enum : uint32_t {
    PTPM_CLOSED_EV = 1, PTPM_OPEN = 2, PTPM_CLOSE = 3, PTPM_CANCEL = 4, PTPM_RESET = 5, PTPM_TERROR = 6,
    PTPM_TRANSPORT_READY = 7, PTPM_RECEIVED = 8, PTPM_SENT = 9, PTPM_CONTINUE = 15, PTPM_UPPER_STARTED = 16,
    PTPM_UPPER_STOPPED = 17, PTPM_RESET_DONE = 18, PTPM_ACCEPTED = 19, PTPM_DATA_DONE = 20,
    PTPM_RESPONSE_DONE = 21, PTPM_RESPONSE_SENT = 22, PTPM_DATA_IN = 23, PTPM_DATA_OUT = 24,
    PTPM_NO_DATA = 25, PTPM_REQUEST = 26, PTPM_ERROR = 27, PTPM_HOST_READY = 28, PTPM_HOST_GONE = 29,
    PTPM_RECEIVED_FLAGGED = 30, PTPM_EVENT_LIMIT = 31,
};

struct ptp_request {
    uint32_t kind;
    int32_t value;
    void* object;
};

int32_t ptpm_post(uint32_t event, int32_t value, void* object);
void ptpm_loop(void* unused);
// Frees the items left in the main queue (and the requests they carry).
void ptpm_drain();
// Hands an error to the machine (-12 goes straight to the API callback).
void ptpm_error(int32_t error);

// The worker.
enum ptp_job : uint32_t {
    PTP_JOB_START, PTP_JOB_STOP, PTP_JOB_CANCEL, PTP_JOB_RESET, PTP_JOB_RESET_QUIET, PTP_JOB_CHECK, PTP_JOB_DATA,
    PTP_JOB_RESPONSE,
};
int32_t ptpa_start(const char* name);
void ptpa_stop();
int32_t ptpa_post(ptp_job job);
const ptp_operation* ptpa_row(uint16_t code);

void ptp_log(uint16_t site, uint32_t value);
