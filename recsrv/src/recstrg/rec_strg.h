// Capture storage server: its task.
#pragma once

#include <cstdint>

void tsk_rec_strg();

// The capture storage server's debug menu on the test FIFO: (argument count, arguments).
int32_t REC_STRG_DbgMenu(int32_t argc, const char* const* argv);
// The Rec table's "cam" hands over to capture control's "Rec Cam Menu Table": its lookup,
// installed by capture control when it starts ("recsrv cam" alone shows it, "recsrv
// cam,NAME,..." runs a row).
using RecStrgDbgTable = int32_t (*)(int32_t argc, const char* const* argv);
void REC_STRG_SetCamMenu(RecStrgDbgTable table);
// The monitor's version banner with the table's line.
void REC_STRG_DbgBanner(const char* table_line);

// ---- what the mode task asks of it -------------------------------------------------------------

using RecStrgUserCallback = int32_t (*)(uint32_t user_data);
struct RecStrgNotifyReq {
    RecStrgUserCallback callback;
    uint32_t user_data;
};
// Calls back with the user data once no captured image is waiting; 2 for a null record,
// 1 when the request cannot be posted.
int32_t REC_STRG_ReqPreOff(const RecStrgNotifyReq* record);
// Calls the callback with the user data at once (a pre-off request withdrawn); 2 for a null
// record.
int32_t REC_STRG_CancelPreOff(const RecStrgNotifyReq* record);
// The off request; the completion gets module id 24.
int32_t REC_STRG_ReqOff(int32_t (*completion)(int32_t module));
// Takes the firmware version recorded by the system layer (minor low byte, major above).
void REC_STRG_UpdateFirmVer();
extern uint16_t rec_strg_sys_firm_ver;

// ---- what capture control asks of it ---------------------------------------------------------
// Results: 0 done, 1 failed, 2 null argument.

constexpr int32_t REC_STRG_MBF = 8;
constexpr int32_t REC_STRG_MSG_SIZE = 32;

// Capture types of a capture start.
enum : uint32_t {
    REC_STRG_CAPT_NORMAL = 0,
    REC_STRG_CAPT_AUTO_HDR = 1,
    REC_STRG_CAPT_IN_MOVIE = 2,
    REC_STRG_CAPT_WB_BRACKET = 3,
    REC_STRG_CAPT_HANDHELD_NIGHT = 4,
    REC_STRG_CAPT_PANORAMA = 5,
};

// The capture storage start record, with the header's host address.
struct RecStrgStartCapt {
    uintptr_t header;
    uint32_t word1;
    const uint8_t* settings;  // the 128-byte capture-settings block
    uint8_t auto_hdr;         // 0, or 1 / 2 for the two auto-HDR images
    uint8_t read_data;
    uint32_t capture_type;
    uint8_t step;
};

void REC_STRG_Init();
int32_t REC_STRG_StartCapture(const RecStrgStartCapt* record);
// The companion's write request: {header address (host width), request word}.
int32_t REC_STRG_WriteCaptureFile(const void* data, uint32_t length);
int32_t REC_STRG_UnmountNotify();
// The drive of the mounted medium: selector 1 drive 1, any other value drive 0.
int32_t REC_STRG_SetDrive(uint8_t selector, uint16_t word);
int32_t REC_STRG_CheckCardCapacity();
uint32_t REC_STRG_GetRemainDisp();
// 1 while images wait in the capture queue or a write is outstanding.
bool REC_STRG_IsWriting();
// Asks the capture storage server for the remaining-shot count (request 6, no payload); the
// answer reaches the application as scene event 4062. 0 sent, 1 when the mailbox refuses.
int32_t REC_STRG_ReqRemainCount();
// 1 while captured images are not written (a write failed, or the card went away with
// captures reserved on it); 1 after a failed write until the next unmount.
extern uint32_t rec_strg_noWriteFlag;
extern uint32_t rec_strg_errorWriteFlag;

// Record mode 1..8 (2 for a still during a movie, else 1); 2 for another value.
int32_t REC_STRG_SetRecMode(uint8_t mode);
// The file server's object kind of the next number: 2 outside record mode 1, else 1, or 8
// while the drive has no medium; 1 when the drive's information is refused, 2 for null.
int32_t REC_STRG_GetRecMode(uint8_t* kind);
// The panorama's number and time stamp kept from its first step: forgotten, or its number
// given back to the file server (a panorama that failed).
void REC_STRG_ClearPanoramaInfo();
void REC_STRG_ReleasePanoramaObjectNo();
void rec_strg_releaseObjectNo(uint32_t object);
// The counts of a capture capture control abandons: 0 lowered, 1 already 0.
void rec_strg_setCaptBusy(uint8_t busy);
int32_t rec_strg_setCaptCountDec();
int32_t rec_strg_setRsrvCountDec();
void REC_STRG_LedCountDec();
// Posts the remaining-shot check with the current settings (kind 6).
int32_t REC_STRG_ReqReChkRemain();

// What capture storage asks of capture control (which links above it): its state, whether a
// hand-held night or panorama capture runs, and the cancel of a running capture. Installed
// by capture control at its start; a null entry is not called.
struct RecStrgCamHooks {
    uint32_t (*get_state)();
    uint8_t (*multi_frame_capture)();
    int32_t (*cancel_if_capturing)();
    // The Rec menu's capture-control rows: the cleaning request, the boot handshake's ready
    // half, the flash charge status.
    int32_t (*req_cleaning)();
    int32_t (*host_comm_ready)();
    uint8_t (*flash_charge_status)();
};
// The hooks capture control installed (all null before it starts).
RecStrgCamHooks REC_STRG_GetCamHooks();
void REC_STRG_SetCamHooks(const RecStrgCamHooks* hooks);
// The mode controller (above this server) hears that the task runs through the notice the
// program start installs (MODE_CTRL_NotifyTaskStart, with MODE_TASK_START_REC_STRG); without
// one nobody is told.
using RecStrgTaskStartNotice = int32_t (*)(uint32_t id);
void REC_STRG_SetTaskStartNotice(RecStrgTaskStartNotice notice);
// Capture control's media-full flag, kept here where the estimate sets it.
extern uint8_t MediaFullFlag;
// 1 while an auto-HDR sequence runs: the estimate then does not lock the shutter for a full
// card, so that the sequence's later images are still taken. The sequence's end step and
// every end of a capture clear it.
extern uint32_t rec_strg_AutoHDR_ReleaseLock;
