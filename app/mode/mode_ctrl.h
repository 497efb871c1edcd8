// Mode control: the mode task and its request interface.
//
// The mode task (task 17, mailbox 6) sequences the camera. Other tasks reach it only
// through the request functions below, which post a 32-byte mode message to mailbox 6.
#pragma once

#include <cstdint>

constexpr int32_t MODE_CTRL_MBF = 6;
constexpr uint16_t MODE_CTRL_BLOG_ID = 136;  // module id of the mode task's binary event records

// Classes of the mode message: one bit naming the control block that handles it.
constexpr uint16_t MODE_MSG_CLASS_MODE = 1;      // sequence engine
constexpr uint16_t MODE_MSG_CLASS_POWER = 2;     // auto power off
constexpr uint16_t MODE_MSG_CLASS_LIST = 4;      // sequence engine, list hand-over
constexpr uint16_t MODE_MSG_CLASS_DISPLAY = 8;   // display outputs, live view, backlight
constexpr uint16_t MODE_MSG_CLASS_MEDIA = 16;    // card-slot change
constexpr uint16_t MODE_MSG_CLASS_THERMAL = 32;  // thermal counters

constexpr int32_t MODE_MSG_SIZE = 32;
constexpr int32_t MODE_MSG_PAYLOAD_SIZE = 20;

// Every message on mailbox 6. Senders clear all 32 bytes before filling them; byte fields
// of the payload are packed from byte 4 on, 32-bit words sit at 4-byte offsets. A callback
// pointer (host width) sits at byte 8 or 12 and never leaves the process.
struct ModeMsg {
    uint16_t msg_class;
    uint16_t operation;
    uint8_t payload[MODE_MSG_PAYLOAD_SIZE];  // bytes 4..23 of the message
    uint8_t unused[8];
};
static_assert(sizeof(ModeMsg) == MODE_MSG_SIZE, "the mode message is 32 bytes");

// Completion callback handed over with a request: a small byte record; the result is ignored.
using ModeCtrlCallback = int32_t (*)(uint8_t* record);

// Task start ids of MODE_CTRL_NotifyTaskStart (module ids of the services).
constexpr uint32_t MODE_TASK_START_REC_STRG = 24;  // capture storage task
constexpr uint32_t MODE_TASK_START_PLAY = 25;      // still play task
constexpr uint32_t MODE_TASK_START_APP = 26;       // application task

void tsk_mode();

// Posts a 32-byte message to mailbox 6; wait 1 waits without end, 2 is passed on as -2,
// anything else does not wait. 1 when the mailbox layer reports an error (or for a null
// message), else 0.
int32_t MODE_CTRL_SendMsg(const ModeMsg* message, int32_t wait);

// A service reports its start: class 1, operation 1 with the id as a 32-bit word at byte 4.
// 0 posted, 2 when the post failed.
int32_t MODE_CTRL_NotifyTaskStart(uint32_t id);

// Backup initialisation then backup start, in the caller's thread; 2 when either fails.
int32_t MODE_CTRL_ReqBackupStart();

// The mode task's debug menu on the test FIFO: (argument count, arguments).
int32_t MODE_DbgMenu(int32_t argc, const char* const* argv);

// ---- requests of the application ----------------------------------------------------------------
// Each checks its record, writes its event record and posts its message to mailbox 6: 0
// posted, 1 refused (nothing posted), 2 when posting failed. The completion callback runs
// later in the mode task's thread with the request's small byte record.

struct ModeAppChangeReq {
    uint8_t application;  // 0..17
    uint8_t end_factor;
    uint8_t timer;        // seconds
    ModeCtrlCallback callback;
};
int32_t MODE_CTRL_ReqAppChange(const ModeAppChangeReq* record);

struct ModeUsbStopReq {
    uint8_t zero;  // must be 0
    ModeCtrlCallback callback;
};
int32_t MODE_CTRL_ReqUsbStop(const ModeUsbStopReq* record);

struct ModeMuteReq {
    uint32_t control_id;
    ModeCtrlCallback callback;
};
int32_t MODE_CTRL_ReqDispMute(const ModeMuteReq* record);  // ids within 0x37
int32_t MODE_CTRL_ReqYuvMute(const ModeMuteReq* record);   // ids within 0x1000

struct ModeDispDeviceReq {
    uint8_t request;  // 0..5
    ModeCtrlCallback callback;
    uint8_t lcd_reverse;  // 0..3; above is taken as 0
};
int32_t MODE_CTRL_ReqDispDevice(const ModeDispDeviceReq* record);

struct ModeLiveViewReq {
    uint8_t kind;       // 0..3
    uint8_t mfc_state;  // 0..5
    ModeCtrlCallback callback;
};
int32_t MODE_CTRL_ReqLiveViewChange(const ModeLiveViewReq* record);

// Requests that post nothing.
// The main-switch position for the HDMI bridge; 0 (the bridge comes with its service).
int32_t MODE_CTRL_SetMainSwState(uint8_t value);
// Byte 0x43 of Varsel RAM window 1 := (value == 1); 0.
int32_t MODE_CTRL_SetHdmiMuteFlag(uint8_t value);
// 0 while a movie application is the current one, else 1.
int32_t MODE_CTRL_IsNotMovieMode();
// The HDMI capability byte of the display outputs; 2 while they are not built.
int32_t MODE_CTRL_GetHdmiCapability(uint8_t* out);
