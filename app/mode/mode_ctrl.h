// Mode control: the mode task and its request interface.
//
// The mode task (task 17, mailbox 6) sequences the camera: start-up, application changes,
// pre-off, shut-off and resume, and owns the display outputs, the live-view mode, the
// card-slot choice, the auto power off and the thermal counters. Other tasks reach it only
// through the request functions below, which check their arguments and post a 32-byte
// mode message to mailbox 6, or through its notification entry. Request functions return
// 0 posted, 1 refused (nothing posted, no callback will follow), 2 post failed; they never
// block. Completion callbacks run in the mode task's thread.
#pragma once

#include <cstdint>

#include "app/mode/mode_defs.h"

#include "app/extif/extif.h"

constexpr int32_t MODE_CTRL_MBF = 6;
constexpr uint16_t MODE_CTRL_BLOG_ID = 136;  // module id of the mode task's binary event records
constexpr uint16_t MODE_CTRL_MODULE_ID = 0x501;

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
// The wake-up callback of a suspend: 0 after a resume, else the failure.
using ModeCtrlWakeCallback = int32_t (*)(int32_t result);

// Task start ids of MODE_CTRL_NotifyTaskStart: mode_defs.h.

void tsk_mode();

// ---- requests ------------------------------------------------------------------------------------

// Posts a 32-byte message to mailbox 6; wait 1 waits without end, 2 is passed on as -2,
// anything else does not wait. 1 when the mailbox layer reports an error (or for a null
// message), else 0.
int32_t MODE_CTRL_SendMsg(const ModeMsg* message, int32_t wait);

// Application numbers 0..17 (main state - 1 for the main states 2..18).
struct ModeAppChangeReq {
    uint8_t application;
    uint8_t end_factor;
    uint8_t timer;  // seconds before the shut-off, for pre-off
    ModeCtrlCallback callback;
};
int32_t MODE_CTRL_ReqAppChange(const ModeAppChangeReq* record);
// A service reports its start: class 1, operation 1 with the id as a 32-bit word at byte 4.
int32_t MODE_CTRL_NotifyTaskStart(uint32_t id);

struct ModeUsbStopReq {
    uint8_t zero;  // must be 0
    ModeCtrlCallback callback;
};
int32_t MODE_CTRL_ReqUsbStop(const ModeUsbStopReq* record);

struct ModeMediaChangeReq {
    uint8_t slot;  // 0 A, 1 B
    ModeCtrlCallback callback;
};
int32_t MODE_CTRL_ReqMediaChange(const ModeMediaChangeReq* record);

// Mute control ids: bits 0x37 for MODE_CTRL_ReqDispMute (0 too), 0x1000 or 0 for the YUV mute.
struct ModeMuteReq {
    uint32_t control_id;
    ModeCtrlCallback callback;
};
int32_t MODE_CTRL_ReqDispMute(const ModeMuteReq* record);
int32_t MODE_CTRL_ReqYuvMute(const ModeMuteReq* record);

// Device requests: 0 all, 1 none, 2 LCD, 3 video only, 4 HDMI, 5 viewfinder.
struct ModeDispDeviceReq {
    uint8_t request;
    ModeCtrlCallback callback;
    uint8_t lcd_reverse;  // 0..3; a larger value is taken as 0
};
int32_t MODE_CTRL_ReqDispDevice(const ModeDispDeviceReq* record);

// Live-view kinds 0 OVF, 1 QAF, 2 MFC, 3 MFC at 15 frames per second; MFC states 0..5.
struct ModeLiveViewReq {
    uint8_t kind;
    uint8_t mfc_state;
    ModeCtrlCallback callback;
};
int32_t MODE_CTRL_ReqLiveViewChange(const ModeLiveViewReq* record);
int32_t MODE_CTRL_ReqBacklight(const uint8_t* value);   // 0 on, 1 off
int32_t MODE_CTRL_ReqForcedOut(const uint8_t* value);   // 0..11
int32_t MODE_CTRL_ReqColorBar(const uint8_t* value);    // 0..10
int32_t MODE_CTRL_ReqHdmiOtp();
struct ModeMfc15fpsReq {
    ModeCtrlCallback callback;  // may be null
};
int32_t MODE_CTRL_ReqMfc15fps(const ModeMfc15fpsReq* record);

// ---- direct calls --------------------------------------------------------------------------------

// The main-switch latch to the HDMI bridge; 2 when the bridge refuses.
int32_t MODE_CTRL_SetMainSwState(uint8_t value);
// Backup initialisation then backup start, in the caller's thread; 2 when either fails.
int32_t MODE_CTRL_ReqBackupStart();
int32_t MODE_CTRL_GetHdmiCapability(uint8_t* out);
int32_t MODE_CTRL_SetHdmi3dMode(uint8_t mode);
int32_t MODE_CTRL_GetWideToneInfo(uint8_t* out30);
int32_t MODE_CTRL_GetHistogramAddr(uint32_t* out);
uint8_t MODE_CTRL_GetCurrentApp();
int32_t MODE_CTRL_SetHdmiMuteFlag(uint8_t value);
int32_t MODE_CTRL_IsNotMovieMode();
// The service host's answer to its HDMI clock request (forced output).
int32_t MODE_CTRL_HostHdmiIdckComp(uint32_t result);
// The audio-output completion of the display control block (record: the result byte).
int32_t display_ctrl_CbNotifyAudioOutSetComp(void* status, uint8_t* scratch, uint32_t mode);

// ---- notifications -------------------------------------------------------------------------------

// The mode receiver's notification entry, in the event manager's thread: the 28-byte event
// {16-bit source, 16-bit code, 24 bytes} becomes the control blocks' messages. 0 when every
// message was posted, 1 for a null event or a failed post.
int32_t MODE_CTRL_SendEventNotifyCb(const uint8_t* event);

// Host commands of category 38 (context must be null): codes 0x8040-0x805F, and the
// accessory firmware check and transfer start of codes 0x8140-0x815F (answer byte written
// when given).
void MODE_CTRL_HostCmd(void* context, uint32_t category, uint32_t code, uint32_t arg1, uint32_t arg2);
void MODE_CTRL_HostCmdAccy(void* context, uint32_t category, uint32_t code, uint32_t arg1, uint8_t* answer);
// The rows of the Varsel command table (section 0, page 0x26): the data byte is argument 1,
// the memory address the answer.
int32_t MODE_CTRL_VarselCb(uint8_t sect, uint8_t page, uint16_t addr, uint32_t size, uint8_t data, uint8_t* memory);
int32_t MODE_CTRL_VarselAccyCb(uint8_t sect, uint8_t page, uint16_t addr, uint32_t size, uint8_t data,
                               uint8_t* memory);

// The settings store's change callback for the settings the mode task follows.
struct StgNotifyView;
int32_t MODE_CTRL_StgChangeCb(const StgNotifyView* notice);

// The mode task's debug menu on the test FIFO: (argument count, arguments).
int32_t MODE_DbgMenu(int32_t argc, const char* const* argv);

