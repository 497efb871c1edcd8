// Private to the DCF file manager: the request message of mailbox 1, the dispatch
// tables, the completion slot and the request handlers that tsk_file_dfm runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fs/dfm/dfm.h"

constexpr int32_t DFM_MBF = 1;  // NUM_MBF_MSG_FILE_DFM

constexpr uint16_t DFM_REQ_START = 0x100;
constexpr uint16_t DFM_REQ_DIR_INIT = 0x200;
constexpr uint16_t DFM_REQ_OBJ_INFO = 0x300;
constexpr uint16_t DFM_REQ_DPOF_LIST = 0x401;
constexpr uint16_t DFM_REQ_DPOF_WRITE = 0x402;
constexpr uint16_t DFM_REQ_DPOF_WRITE_DONE = 0x403;  // posted by the manager itself
constexpr uint16_t DFM_REQ_DPOF_RELEASE = 0x404;
constexpr uint16_t DFM_REQ_FOLDER_FORM = 0x500;
constexpr uint16_t DFM_REQ_END = 0xff00;  // ends a dispatch table

// The parameter area holds the caller's record with its host pointers (callbacks, the
// caller's arrays and pools), widened from the 48 bytes of the 32-bit layout.
constexpr size_t DFM_PARAM_SIZE = 72;

struct DfmMessage {
    uint16_t id;
    uint16_t reserved;
    uint32_t operationId;
    alignas(8) uint8_t params[DFM_PARAM_SIZE];
};
static_assert(sizeof(DfmMessage) == 80, "request message layout (mailbox 1's slot size)");

// The print-order write's end, posted from the file manager's task.
struct DfmWriteDoneParam {
    uint32_t fmgrId;  // the file manager's request id
    uint32_t result;  // the write's DFM result
    uint32_t bytes;   // bytes written
};

static_assert(sizeof(DfmStartParam) <= DFM_PARAM_SIZE && sizeof(DfmDirAtParam) <= DFM_PARAM_SIZE &&
                  sizeof(DfmObjInfoParam) <= DFM_PARAM_SIZE && sizeof(DfmDpofListParam) <= DFM_PARAM_SIZE &&
                  sizeof(DfmDpofWriteParam) <= DFM_PARAM_SIZE && sizeof(DfmDpofReleaseParam) <= DFM_PARAM_SIZE &&
                  sizeof(DfmFolderFormParam) <= DFM_PARAM_SIZE && sizeof(DfmWriteDoneParam) <= DFM_PARAM_SIZE,
              "every request's parameters fit the message");

using DfmHandler = void (*)(const DfmMessage* message);

struct DfmHandlerRow {
    uint16_t id;
    DfmHandler handler;
};

struct DfmEventGroupRow {
    uint16_t group;
    const DfmHandlerRow* handlers;
};

// A request's pre-step; `driveOffset` is where the request's drive lies in its
// parameters.
using DfmPreStep = void (*)(uint8_t drive, uint32_t operation_id);
struct DfmMakeEntryRow {
    uint16_t id;
    DfmPreStep preStep;
    uint8_t driveOffset;
};

extern const DfmEventGroupRow dfm_EventGroupTbl[6];
extern const DfmMakeEntryRow dfm_makeEntryTbl[9];

struct DfmCompletion {
    DfmCallback callback;
    void* argument;
};
// Sets the pending completion the task calls once the running handler has returned.
uint32_t dfm_SetCompletion(const DfmCompletion* completion);
// The same for a callback and its result record.
inline void dfm_Complete(DfmCallback callback, void* record) {
    DfmCompletion c{callback, record};
    dfm_SetCompletion(&c);
}

// A message's parameters as the request's record.
template <typename P>
P dfm_ParamsOf(const DfmMessage* message) {
    P p;
    std::memcpy(static_cast<void*>(&p), message->params, sizeof p);
    return p;
}

// The task's start: the tables and globals, the time zone, the slot.
void dfm_InitTask();
// The operation ids as at program start (the next one handed out is 0x1d0003).
void dfm_ResetOperationIds();
// Runs one message as the task does: dispatch, pre-step, handler, completion.
void dfm_ServeMessage(const DfmMessage* message);
// The next operation id (0x1d0001..0x1dffff, wrapping).
uint32_t dfm_NextOperationId();
// Posts a request; DFM_ERR_SYSTEM when the mailbox refuses it.
uint32_t dfm_PostRequest(uint16_t id, uint32_t operation_id, const void* params, size_t size);
// True once when the operation is the one to cancel (the mark is then cleared).
bool dfm_TakeCancel(uint32_t operation_id);

// A print-order write's end waits to be served (its message may have found the mailbox
// full): the task serves it as a request 0x403 after its current message.
bool dfm_DpofDonePending();

// Request handlers (dfm_task.cpp, dfm_dpof_req.cpp).
void dfm_ReqStart(const DfmMessage* message);
void dfm_ReqDirInit(const DfmMessage* message);
void dfm_ReqObjInfo(const DfmMessage* message);
void dfm_ReqFolderForm(const DfmMessage* message);
void dfm_ReqDpofList(const DfmMessage* message);
void dfm_ReqDpofWrite(const DfmMessage* message);
void dfm_ReqDpofWriteDone(const DfmMessage* message);
void dfm_ReqDpofRelease(const DfmMessage* message);

// ---- the start (dfm_scan.cpp) ---------------------------------------------------------------------

// Steps of a start after its tables were cleared: the still part (the card's states,
// "/DCIM", the print-order file, every folder) fills `result`; DFM_ERR_CANCELED when it
// was cancelled, a media error that ends the request, or DFM_ERR_OK. `dpof_error` gets a
// media error of the print-order read (the request then ends with it after the movie part).
uint32_t dfm_StartStill(uint8_t drive, uint16_t preferred, uint32_t operation_id, DfmStartResult* result,
                        uint32_t* dpof_error);
// The movie part: "/MP_ROOT" and the folder for both movie roles.
uint32_t dfm_StartMovie(uint8_t drive, uint16_t requested, uint32_t operation_id);
