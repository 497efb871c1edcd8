// Direct print: the client, the camera's print-service logic above the service core. It
// configures the service when a printer is found, gathers the printer's capabilities, starts,
// aborts and continues jobs for print control and turns printer status into notifications.
// It runs on worker slot 1.
#pragma once

#include <cstdint>

#include "connect/dps/dps_records.h"

// One paper size both sides have, with the layouts the printer answered for it.
struct DpsPaperEntry {
    DpsPaperSet size;  // the one bit of the size
    struct {
        uint32_t flags;
        DpsLayoutSet set;
    } layout;
};
// What the printer can do, as the service-ready callback gets it (valid during the call).
struct DpsCapabilitySummary {
    uint32_t qualities;
    uint32_t fileTypes;
    uint32_t datePrints;
    uint32_t fileNamePrints;
    uint32_t imageOptimizes;
    uint32_t fixedSizes;
    uint32_t croppings;
    uint32_t count;
    DpsPaperEntry* entries;
};

// Codes given to the error callback (the service core's errors mapped, and job results).
enum : uint32_t {
    DPSC_ERR_OTHER = 1, DPSC_ERR_NO_PRINTER = 3, DPSC_ERR_TIMEOUT = 4, DPSC_ERR_CONNECTION = 5, DPSC_ERR_TRANSFER = 6,
    DPSC_ERR_PTP = 7, DPSC_JOB_NOT_EXECUTED = 0x10001, DPSC_JOB_REFUSED = 0x10002, DPSC_JOB_UNSUPPORTED = 0x10003,
};
constexpr uint32_t DPSC_FIRST_STATUS_MS = 5000;

using DpscDoneFn = void (*)(uint32_t status, uint32_t minor);

int32_t DPSC_Init();
int32_t DPSC_Term();
int32_t DPSC_Start(const DpsStartRec* record);
int32_t DPSC_Stop();
DpsStartJobRec* DPSC_NewJob();
void DPSC_FreeJob(DpsStartJobRec* job);
// The job belongs to the client from the call on.
int32_t DPSC_StartJob(int32_t* transaction, DpsStartJobRec* job);
// style 0 default, 1 immediately, 2 after the current page.
int32_t DPSC_AbortJob(int32_t* transaction, DpscDoneFn completion, const uint32_t* style);
int32_t DPSC_ContinueJob(int32_t* transaction, DpscDoneFn completion);
void DPSC_Cancel();
// The client's state (0 idle, 1 configuring, 2 gathering capabilities, 3 ready, 4 printing,
// 5 paused), 0xFFFF without a service.
uint16_t DPSC_State();

// Indications the service core calls.
void fn_DPSC_DiscoverInd();
void fn_DPSC_1stNotifyDeviceStatusTOInd(uint16_t timer);
void fn_DPSC_PrtClntRspInd(uint32_t operation, void* record);
void fn_DPSC_PrtClntEvtInd(uint32_t operation, void* record);
void fn_DPSC_DPSErrNotifyInd(uint32_t code);

// ---- capability acquisition ------------------------------------------------------------------------
int32_t dpsc_cap_Init(uint32_t wishes, const DpsPaperSet& wished);
using DpscCapDoneFn = void (*)(const DpsCapabilitySummary* summary);
int32_t dpsc_cap_Start(DpscCapDoneFn done, const char* printerVersion);
int32_t dpsc_cap_Response(const DpsCapabilityRsp* response);
void dpsc_cap_Finish();
