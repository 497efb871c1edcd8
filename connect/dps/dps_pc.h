// Direct print: the service core, which holds the DPS conversation with one printer on its own
// worker: the camera's requests one at a time, the printer's requests answered, the last device
// and job status kept, and everything reported upward through four callbacks.
#pragma once

#include <cstdint>

#include "connect/dps/dps_records.h"

struct DpsPcCallbacks {
    void (*discovered)();
    void (*response)(uint32_t operation, void* record);  // the record is the callee's
    void (*request)(uint32_t operation, void* record);   // the record is the callee's
    void (*error)(uint32_t code);
};

// Errors given to the error callback.
enum : uint32_t { DPS_PC_NO_PRINTER = 2, DPS_PC_TRANSFER = 5, DPS_PC_TEXT = 6, DPS_PC_TIMEOUT = 7, DPS_PC_PTP = 10 };
constexpr uint32_t DPS_PC_TRANSACTION_MS = 300000;
constexpr uint32_t DPS_PC_DEFERRED = 10;

// abortJob styles.
struct DpsAbortStyle {
    uint32_t style;  // 1 immediately, 2 after the current page, else the default
};

int32_t dps_pc_Init(const DpsPcCallbacks* callbacks);
int32_t dps_pc_Term();
int32_t dps_pc_Start();
// The request calls take the record (freed on a refusal): 0; 1 for a record the request cannot
// carry; 9 when the event cannot be posted.
int32_t dps_pc_ConfigurePrintService(DpsConfigureRec* record);
int32_t dps_pc_GetCapability(DpsCapabilityReq* record);
int32_t dps_pc_GetJobStatus();
int32_t dps_pc_GetDeviceStatus();
int32_t dps_pc_StartJob(DpsStartJobRec* record);
int32_t dps_pc_AbortJob(DpsAbortStyle* holder);
int32_t dps_pc_ContinueJob();
// flags bit 1: abort the transaction in progress; bit 2: empty the deferred queue.
int32_t dps_pc_Abort(uint32_t flags);
// 2 while no printer is there.
int32_t dps_pc_GetStatus(DpsDeviceStatusRec* device, DpsJobStatusRec* job);
// The core's state (0 stopped .. 7), for the stack's tests and console.
uint16_t dps_pc_State();
