// Print-connection control: task 15 (mailbox 16), the camera-side owner of direct printing. It
// opens the print connection with the camera's DPS identity, takes the printer's capabilities
// into the print settings, splits a print request into jobs of at most 500 images, follows the
// printer and reports print status and progress to the application (events 0x700C-0x7010).
#pragma once

#include <cstdint>

#include "connect/dps/dps_client.h"

void tsk_prt_ctrl();

constexpr int32_t PRT_CTRL_MBF = 16;
constexpr uint16_t PRT_CTRL_MODULE = 14;
// Events to the application.
constexpr uint16_t PRT_CTRL_EV_STATUS = 0x700C;
constexpr uint16_t PRT_CTRL_EV_PROGRESS = 0x700D;
constexpr uint16_t PRT_CTRL_EV_CLOSED = 0x700E;
constexpr uint16_t PRT_CTRL_EV_DONE = 0x700F;
constexpr uint16_t PRT_CTRL_EV_ENDED = 0x7010;
constexpr uint32_t PRT_CTRL_IMAGES_PER_JOB = 500;
constexpr uint32_t PRT_CTRL_ABORT_MS = 180000;

// ---- what the application asks ------------------------------------------------------------------

struct PrtCtrlImage {
    uint16_t folder;
    uint16_t file;
};
// The next image of the request (`later` 0 for the very first image, 1 afterwards): 0, or
// non-zero when there is none.
using PrtCtrlNextFn = int32_t (*)(uint32_t user, uint32_t later, PrtCtrlImage* out);
// The capture date of the image last given, in the Exif form ("2026:12:16 10:30:00"), into
// 25 bytes.
using PrtCtrlDateFn = int32_t (*)(uint32_t user, char* out);
struct PrtCtrlPrintReq {
    PrtCtrlNextFn next;
    PrtCtrlDateFn date;
    uint32_t count;
    uint32_t user[2];  // passed to the two functions
};
// 0 posted; 255 for a request without its functions or images; 2 when the mailbox refuses.
int32_t PRT_CTRL_Print(const PrtCtrlPrintReq* request);
int32_t PRT_CTRL_Cancel();
int32_t PRT_CTRL_Continue();
// The print screen's names of the same two requests.
inline int32_t PRT_CTRL_StartPrint(const PrtCtrlPrintReq* request) { return PRT_CTRL_Print(request); }
inline int32_t PRT_CTRL_AbortPrint() { return PRT_CTRL_Cancel(); }

// ---- the mode task's power sequence (completions get 14) -------------------------------------------

using PrtCtrlDoneCallback = int32_t (*)(int32_t module);
int32_t PRT_CTRL_PowerOff(PrtCtrlDoneCallback completion);
int32_t PRT_CTRL_Resume(PrtCtrlDoneCallback completion);
int32_t PRT_CTRL_Off(PrtCtrlDoneCallback completion);
// The mode task's names of the same three.
inline int32_t PRT_CTRL_ReqPreOff(PrtCtrlDoneCallback completion) { return PRT_CTRL_PowerOff(completion); }
inline int32_t PRT_CTRL_ReqPreOffCancel(PrtCtrlDoneCallback completion) { return PRT_CTRL_Resume(completion); }
inline int32_t PRT_CTRL_ReqOff(PrtCtrlDoneCallback completion) { return PRT_CTRL_Off(completion); }

// ---- USB connection control's side -------------------------------------------------------------------

// The connection entry of the still-image class: 0 opened, 1 closed, 2 lost; 3, 4 and 6 are
// answered as they come.
int32_t PRT_CTRL_ConnectionEntry(uint32_t event, const void* data, uint32_t length);
// The event manager's notifications: the USB jack (0x3001) with a cable removed.
int32_t PRT_CTRL_SendEventNotifyCb(const uint8_t* notification);

// The start record handed to the print class, followed by print control's service-ready
// function: the print function calls it with the printer's capabilities and a function to call
// once they are taken.
using PrtCtrlTakenFn = void (*)(void* argument);
using PrtCtrlServiceReadyFn = int32_t (*)(const DpsCapabilitySummary* summary, PrtCtrlTakenFn taken);
struct PrtCtrlStartRecord {
    DpsStartRec record;
    PrtCtrlServiceReadyFn serviceReady;
};

// ---- the pieces the task's handlers are made of ---------------------------------------------------

// The printed date text of an Exif date by date kind 1..5 (at most 24 characters).
void prt_ctrl_DateText(uint32_t kind, const char* exif, char* out);
// The print status code of a printer's error status in a print-control state.
uint8_t prt_ctrl_StatusCode(uint32_t errorStatus, uint32_t reasonMajor, uint32_t reasonMinor, uint32_t serviceStatus,
                            uint8_t state);
// Images per job for a layout (kind 8: the largest multiple of its first numbered layout up to
// 500).
uint32_t prt_ctrl_ImagesPerJob(uint32_t layoutKind, const DpsLayoutSet& layouts);
uint8_t prt_ctrl_State();
// Dispatches every message waiting in mailbox 16 on the caller's thread, as the task would (a
// test that prints without the task gives print control's settings objects back so); the
// count dispatched.
int32_t prt_ctrl_RunPending();
