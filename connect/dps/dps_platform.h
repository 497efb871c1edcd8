// Direct print: the workers, queues, locks, timers and sleeps of the print stack (on the PTP support
// framework), and the bridge that carries the stack's texts through the PTP responder's DPS files.
#pragma once

#include <cstdint>

// ---- platform -----------------------------------------------------------------------------------------

// Worker slots: 0 the service core, 1 the client.
constexpr uint32_t DPS_WORKER_CORE = 0;
constexpr uint32_t DPS_WORKER_CLIENT = 1;
// The two mutexes by their numbers.
constexpr uint32_t DPS_MUTEX_CORE = 12;
constexpr uint32_t DPS_MUTEX_CLIENT = 13;
// Timer slots: 0 the core's transaction timer, 1 the client's first-status timer.
constexpr uint32_t DPS_TIMER_CORE = 0;
constexpr uint32_t DPS_TIMER_CLIENT = 1;

using dps_os_entry_t = void (*)();
// Frees what a message left on a destroyed worker's queue carries (its bytes as posted).
using dps_os_release_t = void (*)(const void* bytes, uint32_t length);
using dps_os_timer_cb = void (*)(uint16_t id);

void dps_os_Init();
int32_t dps_os_CreateWorker(uint32_t slot, dps_os_entry_t entry);
// Joins the worker; each message still queued goes to `release` (if given) before its block
// is freed, so that records and texts posted after the worker's last receive are not lost.
int32_t dps_os_DestroyWorker(uint32_t slot, dps_os_release_t release = nullptr);
// Copies `length` bytes onto the slot's queue; -1 when it cannot.
int32_t dps_os_Post(uint32_t slot, const void* bytes, int32_t length);
// Waits for the next message and copies at most `capacity` bytes of it; its length, or -1.
int32_t dps_os_Receive(uint32_t slot, void* destination, uint32_t capacity);
void dps_os_Lock(uint32_t mutex);
void dps_os_Unlock(uint32_t mutex);
int32_t dps_os_StartTimer(uint32_t slot, uint32_t milliseconds, dps_os_timer_cb callback);
int32_t dps_os_StopTimer(uint32_t slot);
void dps_os_Sleep(uint32_t milliseconds);

// ---- the bridge to the PTP responder ----------------------------------------------------------------

// What the bridge posts to the service core (kinds of its service events).
using dps_ptpif_post_fn = void (*)(uint32_t kind, uintptr_t parameter, void* data);

void dps_ptpif_Register(dps_ptpif_post_fn post);
void dps_ptpif_Unregister();
// The text (a tracked block, or one of the fixed abort texts) goes to the printer as the camera's
// request or response file; 0 accepted, 7 refused (the text is then freed unless fixed).
int32_t dps_ptpif_SendRequest(char* text, int32_t length);
int32_t dps_ptpif_SendResponse(char* text, int32_t length);
struct DpsStartJobRec;
void dps_ptpif_JobFiles(const DpsStartJobRec* job);
void dps_ptpif_NextRequest();
