// The PTP responder core: the camera's side of picture transfer over the PTPT_* transport.
// A main thread runs the transaction state machine; one worker thread runs the upper
// layer's operation handlers, so those never run concurrently with each other.
#pragma once

#include <cstdint>

struct ptp_transaction {
    uint32_t count;  // parameters, 0-5
    uint16_t code;
    uint32_t id;
    uint32_t params[5];
};

using ptp_check_fn = int32_t (*)(ptp_transaction* t, const uint8_t* command, uint32_t length);
// Data and response handlers fill or consume (buffer, size) and give the bytes used.
using ptp_part_fn = int32_t (*)(ptp_transaction* t, uint8_t* buffer, uint32_t size, uint32_t* length);
using ptp_event_fn = int32_t (*)(uint16_t code, uint32_t count, const uint32_t* params, uint8_t* buffer,
                                 uint32_t* length);

enum : uint32_t { PTP_DIR_NONE = 0, PTP_DIR_IN = 1, PTP_DIR_OUT = 2 };

struct ptp_operation {
    uint32_t code;  // 0 ends the table
    uint32_t direction;
    ptp_check_fn check;
    ptp_part_fn data;
    ptp_part_fn response;
};
struct ptp_event_row {
    uint32_t code;  // 0 ends the table
    ptp_event_fn build;
};

// Upper-layer callback kinds, run on the worker.
enum : uint32_t { PTP_UPPER_START = 0, PTP_UPPER_STOP = 1, PTP_UPPER_CANCEL = 2, PTP_UPPER_RESET = 3 };

struct ptp_worker_desc {
    char name[32];
    int32_t (*callback)(uint32_t kind, void* argument);
    const ptp_operation* operations;
    const ptp_event_row* events;
};
// The responder's descriptor; the camera functions fill it.
extern ptp_worker_desc dps_worker_info;

// Called on the main thread: (1, error, null) after an error, (kind, value, object) for a request.
using ptp_api_cb = void (*)(uint32_t kind, int32_t value, void* object);

constexpr uint32_t PTP_EVENT_CAPACITY = 32;

int32_t PTP_Start(uint32_t mode, ptp_api_cb callback, void* argument);  // -16 running, -22 mode not 1
void PTP_Stop();
int32_t PTP_SendEvent(uint16_t code, uint32_t count, const uint32_t* params);  // -5 when stopped
int32_t PTP_PostRequest(uint32_t kind, int32_t value, void* object);
// The main machine's state (0 when stopped).
uint32_t PTP_GetState();
