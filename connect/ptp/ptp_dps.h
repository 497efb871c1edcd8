// The DPS files of the PTP responder: the six script objects through which a direct-print printer
// finds the camera, reads the camera's request and response texts and writes its own.
#pragma once

#include <cstdint>

#include "connect/ptp/ptp_api.h"

constexpr uint32_t PTP_DPS_OFFERED = 0x80000001;    // "XXXXXXXX.XXX"
constexpr uint32_t PTP_DPS_DISCOVERY = 0x80000002;  // "HDISCVRY.DPS"
constexpr uint32_t PTP_DPS_DREQUEST = 0x80000003;   // "DREQUEST.DPS": the camera's request
constexpr uint32_t PTP_DPS_HREQUEST = 0x80000004;   // "HREQUEST.DPS": the printer's request
constexpr uint32_t PTP_DPS_DRSPONSE = 0x80000005;   // "DRSPONSE.DPS": the camera's response
constexpr uint32_t PTP_DPS_HRSPONSE = 0x80000006;   // "HRSPONSE.DPS": the printer's response
constexpr uint32_t PTP_DPS_FILE_SIZE = 1024;        // the printer's files
constexpr uint16_t PTP_DPS_FORMAT = 0x3002;

// Completion statuses of a published file besides 0 (read) and a failed transaction's error.
constexpr int32_t PTP_DPS_STOPPED = 129;
constexpr int32_t PTP_DPS_SESSION_CLOSED = 130;
constexpr int32_t PTP_DPS_NOT_PUBLISHED = 143;
// Events to the bridge besides a transaction's error.
constexpr int32_t PTP_DPS_DISCOVERED = 1;

// which: 1 a request file, 0 a response file.
using ptp_dps_data_cb = void (*)(uint32_t which, const uint8_t* data, uint32_t length);
using ptp_dps_event_cb = void (*)(int32_t code, int32_t unused);
using ptp_dps_sent_cb = void (*)(int32_t status, const char* text, uint32_t length);
using ptp_dps_next_cb = void (*)(void* none, int32_t value);

struct ptp_dps_callbacks {
    ptp_dps_data_cb received;
    ptp_dps_event_cb event;
};
extern ptp_dps_callbacks agt_dpsInitInf;

// 0; 2 when a callback is missing; 13 when a pair is registered already.
int32_t ptp_dps_Register(const ptp_dps_callbacks* pair);
// 0; 7 when no pair is registered.
int32_t ptp_dps_Unregister();
// Publishes the text as DREQUEST.DPS (which 1) or DRSPONSE.DPS (which 0) and asks the printer to
// read it; the completion comes once it has (or at once with 143 when it cannot be published).
// 0; 7 while a send is pending or without a completion. The text stays the caller's until then.
int32_t ptp_dps_SendFile(uint32_t which, const char* text, uint32_t length, ptp_dps_sent_cb completion);
struct ptp_dps_file_ref {
    uint32_t storage;
    uint32_t folder;
    uint32_t file;
};
uint32_t ptp_dps_FileId(const ptp_dps_file_ref& ref);
int32_t ptp_dps_SetJobFiles(const uint32_t* ids, uint32_t count);
int32_t ptp_dps_NextRequest(int32_t value, ptp_dps_next_cb callback);

// ---- what the camera functions call ------------------------------------------------------------------

// The file table lives from the responder's start to its stop (0, or 13 without memory).
int32_t ptp_dps_TableCreate();
void ptp_dps_TableFree();
// The responder's API callback for the DPS kinds (1 error, 3 file sent, 4 session closed,
// 5 discovered, 6 file received); false for a kind that is not the files'.
bool ptp_dps_ApiCallback(uint32_t kind, int32_t value, void* object);
// A pending send ends with 129 when the camera functions stop.
void ptp_dps_Stopped();

// Operation handlers for the DPS objects (the camera functions route to them).
bool ptp_dps_IsDpsHandle(uint32_t handle);
int32_t ptp_dps_CheckObjectInfo(ptp_transaction* t);
int32_t ptp_dps_ObjectInfo(ptp_transaction* t, uint8_t* buffer, uint32_t size, uint32_t* length);
int32_t ptp_dps_CheckGetObject(ptp_transaction* t);
int32_t ptp_dps_GetObject(ptp_transaction* t, uint8_t* buffer, uint32_t size, uint32_t* length);
int32_t ptp_dps_GetObjectDone(ptp_transaction* t, uint8_t* buffer, uint32_t size, uint32_t* length);
void ptp_dps_CheckSendObjectInfo(int32_t standard);
int32_t ptp_dps_SendObjectInfo(ptp_transaction* t, uint8_t* buffer, uint32_t size, uint32_t* length);
int32_t ptp_dps_SendObjectInfoDone(ptp_transaction* t, uint8_t* buffer, uint32_t size, uint32_t* length);
void ptp_dps_CheckSendObject(int32_t standard);
int32_t ptp_dps_SendObject(ptp_transaction* t, uint8_t* buffer, uint32_t size, uint32_t* length);
int32_t ptp_dps_SendObjectDone(ptp_transaction* t, uint8_t* buffer, uint32_t size, uint32_t* length);
