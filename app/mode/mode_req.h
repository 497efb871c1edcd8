// Service requests of the mode sequences and the completions that turn the services'
// answers into class-1 messages on mailbox 6. A request is one call in the mode task's
// thread: 0 when the service accepted it, 1 when it refused. Completions run in the
// service's thread (EXTIF completions on the IPCM receive task; a service that answers at
// once, inside the call) and only post a message: 0 posted, 10 (or 2 where noted) when
// posting failed, 1 for a refused answer.
#pragma once

#include <cstdint>

#include "app/extif/extif.h"

// Media check parameters.
constexpr uint8_t MODE_MEDIA_CHECK_START_UP = 3;
constexpr uint8_t MODE_MEDIA_CHECK_SHUT_OFF = 131;

// Module ids of the services in their completions.
constexpr uint32_t MODE_MODULE_STG = 8;
constexpr uint32_t MODE_MODULE_EVNT = 9;
constexpr uint32_t MODE_MODULE_REC_CAM = 10;
constexpr uint32_t MODE_MODULE_FILE = 11;
constexpr uint32_t MODE_MODULE_PRT = 14;
constexpr uint32_t MODE_MODULE_HDMI = 21;
constexpr uint32_t MODE_MODULE_REC_STRG = 24;
constexpr uint32_t MODE_MODULE_PLAY = 25;
constexpr uint32_t MODE_MODULE_APP = 26;
constexpr uint32_t MODE_MODULE_MPR = 39;
constexpr uint32_t MODE_MODULE_GPS = 42;
constexpr uint32_t MODE_MODULE_LEVEL = 43;

// Mark "IPCM Open Req.", then the IPCM link check.
int32_t mode_ctrl_ReqIpcmOpen();
// Answer byte 0 or 1: hands the flag to EXTIF's traffic notice, then posts operation 2 {flag}.
int32_t mode_ctrl_CbIpcmOpenComp(void* data, uint32_t reserved, ExtifCmdDesc* desc);

// Mark "HAIF Open Req.", then the key-input link start; no completion.
int32_t mode_ctrl_ReqHaifOpen();

// Mark "BootKey Req.", then the boot-key status request.
int32_t mode_ctrl_ReqBootKey();
int32_t mode_ctrl_CbBootKeyComp(void* data, uint32_t reserved, ExtifCmdDesc* desc);  // posts operation 30

// The media check start with a parameter byte.
int32_t mode_ctrl_ReqMediaCheckStart(uint8_t parameter);
int32_t mode_ctrl_CbMediaCheckStartComp(void* data, uint32_t reserved, ExtifCmdDesc* desc);  // posts op 29

// The lens's current version; the completion posts event 39.
int32_t mode_ctrl_ReqLensVersion();
int32_t mode_ctrl_CbLensVersionComp(void* data, uint32_t reserved, ExtifCmdDesc* desc);
int32_t mode_ctrl_AllowAuthentication(uint32_t value);

// Media start (stop 0) or stop (1) of the file server; the id it gives is kept.
int32_t mode_ctrl_ReqMediaStartStop(uint8_t stop);
uint32_t mode_ctrl_GetMediaRequestId();
// Media play/record server start (stop 0) or stop (1).
int32_t mode_ctrl_ReqMprStartStop(uint8_t stop);
// File-server cache start and stop; both enter critical section 4.
int32_t mode_ctrl_ReqCacheStart(uint32_t* out_id);
int32_t mode_ctrl_ReqCacheStop(uint32_t* out_id);
int32_t mode_ctrl_ReqUsbStart();
int32_t mode_ctrl_ReqUsbStop();
int32_t mode_ctrl_ReqCaptEnd(uint32_t id);
int32_t mode_ctrl_ReqCaptCancel(uint32_t id);
int32_t mode_ctrl_ReqCmd53();
// The display control's mute request {mute id 0x800, requester kind 2}; event 24 {result}.
int32_t mode_ctrl_ReqMuteCtrl();
// The audio output of kind D for the current display device through the display control
// block's lookup; 1 when no change is needed or the request was refused.
int32_t mode_ctrl_ReqAudioOut(uint8_t switched_kind);
int32_t mode_ctrl_CbNotifyAudioOutSetComp(void* data, uint8_t* scratch, uint32_t mode);
// Event-control message 0x703A: 1 for applications 18 and above or an end other than 0, 1.
int32_t mode_ctrl_ReqEvntCtrl(uint8_t application, uint8_t end);
// Pre-off, off and resume requests to the services, between their marks.
int32_t mode_ctrl_ReqPreOff();
int32_t mode_ctrl_ReqShutOff();
int32_t mode_ctrl_ReqFileOff();
int32_t mode_ctrl_ReqResume();
int32_t mode_ctrl_ReqFileResume();
// Bkup_flush of the group; 1 when the store refused. Event 19 {1 when the flush failed}.
int32_t mode_ctrl_ReqBackupFlush(int32_t group);

// The backup store's initialisation, start and stop, each once per state: the flags are set
// even when the call fails. 1 when the call failed, else 0 (also when not called).
int32_t mode_ctrl_BkupInit();
int32_t mode_ctrl_BkupStart();
int32_t mode_ctrl_BkupStop();
// Clears those flags: task 0's backup start is a power-on's, and the flags a machine before
// left (a host process that holds one machine after another) are not this machine's, whose
// store is neither initialised nor started yet. Init and start of a store already running
// change nothing.
void mode_ctrl_BkupPowerOn();

// Configuration area 3 to the file system layer as its work area.
void mode_ctrl_HandOverConfig();
// The shut-down timer: 0 seconds starts none (0); else the timer number.
uint8_t mode_ctrl_StartShutTimer(uint8_t seconds);
void mode_ctrl_StopShutTimer(uint8_t number);
uint8_t mode_ctrl_ShutTimerCount();  // starts of the shut-down timer, counting up
void mode_ctrl_ResetShutTimerCount();  // the task start's: the count begins again at 0
// The HDMI bridge's start (mode by HDMI_CONTROL, value by VIDEO_FRAME_RATE), its
// extended-gamut request and stop; the movie output request (2 on, 1 off).
void mode_ctrl_HdmiStart();
void mode_ctrl_HdmiStop();
void mode_ctrl_HdmiPremium(uint32_t value);
// The microphone selection sent again.
void mode_ctrl_ReselectMic();
// The power part's suspend request with the wake-up callback, and its accessory report.
int32_t mode_ctrl_ReqPowerOff();
int32_t mode_ctrl_ReportAccyPending();
