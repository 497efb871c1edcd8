// Capture control's model of the shooting situation: the state entry actions, key flags,
// mode words and lens status (rec_shoot.cpp); the release-lock reasons and the
// camera-parameter records that tell the companion the application's view of it
// (rec_release_lock.cpp); the built-in and external flash (rec_flash.cpp); the self-timer
// and the S2 permission (rec_release_timer.cpp); release requests and manual-focus check
// (rec_release_req.cpp).
//
// Everything here runs on tsk_rec_cam under semaphore 19, unless a function says otherwise.
#pragma once

#include <cstdint>

#include "app/capture/rec_af.h"
#include "app/capture/rec_cam_shared.h"
#include "app/capture/rec_ctrl.h"
#include "app/extif/extif.h"
#include "app/extif/extif_conv.h"

using RecCamHandler = int32_t (*)(const RecCamCmd* record);

// ---- shooting states, keys and lens (rec_shoot.cpp) ------------------------------------------

constexpr uint32_t RECCAM_KEY_FLAG_NUM = 12;
enum : uint32_t {
    RECCAM_KEY_S1 = 0,
    RECCAM_KEY_S1_SUB = 1,
    RECCAM_KEY_S2_MFC = 2,
    RECCAM_KEY_AF = 3,
    RECCAM_KEY_CURSOR = 4,
    RECCAM_KEY_EYE_SENSOR = 5,
    RECCAM_KEY_AEL = 6,
    RECCAM_KEY_AEL_SUB = 7,
    RECCAM_KEY_HOLD_A = 8,
    RECCAM_KEY_HOLD_B = 9,
    RECCAM_KEY_EYESTART_A = 10,
    RECCAM_KEY_EYESTART_B = 11,
};

// The handler of a shooting-state command (0..38) in a state; never null.
RecCamHandler rec_shoot_StateHandler(uint32_t state, uint32_t id);
// The handler of a command 39..136 these modules own; null for the others.
RecCamHandler rec_shoot_CommonHandler(uint32_t id);
// The camera-mode change of command 42 (its answer 0x703B is the caller's).
int32_t rec_shoot_CameraMode(const RecCamCmd* record);
// Entry actions of a state change (old, new), run by rec_ctrl_SetState.
void rec_shoot_StateEntry(uint32_t old_state, uint32_t new_state);
// Module reset of all the parts above (rec_cam_Init).
void rec_shoot_Init();
// The task's start: what rec_shoot_Init keeps as at power-on (the mode words: finder,
// manual-focus check; the mode controller's permission for the records), and the
// self-timer with no countdown (its timer went with the machine before).
void rec_shoot_PowerOn();
// Around the capture sequence: after START_CAPT was handled, before and after END_CAPT.
void rec_shoot_CaptureStarted();
void rec_shoot_CaptureEnding();
void rec_shoot_CaptureEnded();

// Converters of the key, switch and status events (rows of rec_ctrl_ConvEvent): 0 ready,
// 2 no command for the code, 3 a value out of range.
// The press rule of the key rows: p0 = 1 pressed, 3 repeated, 0 released.
int32_t rec_shoot_PressRule(const uint8_t* d, RecCamCmd* r);
int32_t rec_shoot_ConvCursor(const uint8_t* d, RecCamCmd* r);
int32_t rec_shoot_ConvSwitch(const uint8_t* d, RecCamCmd* r);
int32_t rec_shoot_ConvCaptureKey(const uint8_t* d, RecCamCmd* r);
int32_t rec_shoot_ConvEyeStartA(const uint8_t* d, RecCamCmd* r);
int32_t rec_shoot_ConvEyeSensor(const uint8_t* d, RecCamCmd* r);
int32_t rec_shoot_ConvZeroOne(const uint8_t* d, RecCamCmd* r);
int32_t rec_shoot_ConvExtFlash(const uint8_t* d, RecCamCmd* r);
int32_t rec_shoot_ConvRemote(const uint8_t* d, RecCamCmd* r);
int32_t rec_shoot_ConvWordE(const uint8_t* d, RecCamCmd* r);
int32_t rec_shoot_ConvLink(const uint8_t* d, RecCamCmd* r);
int32_t rec_shoot_ConvLensError(const uint8_t* d, RecCamCmd* r);
int32_t rec_shoot_ConvFlagReset(const uint8_t* d, RecCamCmd* r);
// The completion of the lock-control request: posted as companion command index 86.
int32_t rec_ctrl_rcvAFAEControlCompCb(void* data, uint32_t reserved, ExtifCmdDesc* desc);

int32_t rec_cam_SetKeyFlag(uint32_t index, uint8_t value);  // 1 when changed
void rec_cam_KeyFlagChanged(uint32_t index, uint8_t value);
uint8_t rec_cam_GetKeyFlag(uint32_t index);
int32_t rec_cam_KeyAction(uint32_t n);  // 3 above 17
void rec_cam_RefreshIndicator();
// AF trigger source 0..6 as the indicator refresh left it.
uint8_t rec_cam_GetAfTriggerSource();
// The busy tests 1..4 of the application forwarding (shooting keys held, a release running).
bool rec_cam_Busy(uint32_t kind);
// The same without the extended lens bytes: the held keys and the release state only.
bool rec_cam_BusyKeys(uint32_t kind);
// Derived flags of the state: AF-lamp, AF-trigger, hold, AE-lock and lens bits allowed.
struct RecCamAllowed {
    uint8_t af_lamp;
    uint8_t af_trigger;
    uint8_t hold;
    uint8_t ae_lock;
    uint8_t lens_bits;
};
RecCamAllowed rec_cam_GetAllowed();
// Mode words: finder (0..2), manual-focus check (0..2), C (0..1), D (0..1), E (0..3).
struct RecCamModeWords {
    uint8_t finder;
    uint8_t mfc;
    uint8_t c;
    uint8_t d;
    uint8_t e;
};
RecCamModeWords rec_cam_GetModeWords();
int32_t rec_cam_SetFinderMode(uint8_t mode);  // 3 above 2
int32_t rec_cam_SetMfcMode(uint8_t mode);     // 3 above 2
// AE lock of the shooting states: AE_LOCK (1 on, 2 off) and the focus side's lock word.
void rec_cam_AeLockOff();  // to 0 when it is 1
uint8_t rec_cam_GetShootAeLock();
void rec_cam_CancelRunningCapture();

// Direct request of the recording screens: the word that lets the cursor and AF keys
// (commands 3..11) act; 0.
// A setting changed: record {u32, u32 setting id, u32, u32 value (new value byte, then the
// previous)} posted as command 81; -1 for the id 0x7FFF, a value of 187 or a failed post.
int32_t REC_CAM_NotifySettingChange(const uint8_t* record);
int32_t REC_CAM_SetCursorKeyEnable(uint8_t value);

// What the exposure and focus code reads of the shooting states.
uint8_t rec_cam_GetFinderMode();
uint8_t rec_cam_GetMfcMode();
uint8_t rec_cam_GetModeWord(uint32_t word);  // C, D, E as 0..2
uint8_t rec_cam_IsBusy1();
uint8_t rec_cam_LensBitsAllowed();

// ---- release lock and camera-parameter records (rec_release_lock.cpp) -------------------------

constexpr uint32_t RECCAM_RL_REASON_NUM = 16;
constexpr uint32_t RECCAM_CAM_PARAM_SIZE = 20;
// The status records' kinds (RECCAM_PARAM_STATUS_A, _B) are the companion's (rec_cam_shared.h).
constexpr int32_t REC_CAM_PARAM_SEM = 28;
constexpr int32_t REC_CAM_INDICATOR_SEM = 31;

// The status-B bits of the flash, cleaning, manual-focus check zoom and self-timer cancel;
// status A is the focus side's (rec_cam_GetAfStatus). Composed by rec_cam_UpdateCamParam.
struct RecCamParamBits {
    uint8_t charge_request;
    uint8_t popup_request;
    uint8_t flash_lock_pulse;  // sent in one record
    uint8_t cleaning_a;
    uint8_t cleaning_b;
    uint8_t mfc_zoom;          // manual-focus check zoom request: 1 in, 2 out, 0 none
    uint8_t selftimer_cancel;
};
RecCamParamBits& rec_cam_ParamBits();

int32_t rec_cam_SetRlReason(uint32_t reason, uint8_t value);  // 3 out of range
uint8_t rec_cam_GetRlReason(uint32_t reason);
// True when no release-lock factor beyond capture control's own is set.
bool rec_cam_NoOtherRlFactor();
int32_t rec_cam_SendCamParam(const uint8_t* record);  // 0 sent or not allowed, 1 write failure
void rec_cam_UpdateCamParam();
// The media server's still-inhibit word, asked before each camera-parameter update (0 and the
// word: answered); installed by the program start, as the media server links above. None
// installed: nothing inhibits.
using RecCamStillInhibitSource = int32_t (*)(uint32_t* word);
void REC_CAM_SetStillInhibitSource(RecCamStillInhibitSource source);
void rec_cam_CamParamAck();
int32_t rec_cam_SetTrigger(uint32_t kind, uint8_t flag);  // 3 above 8
uint8_t rec_cam_GetTrigger();
void rec_cam_RlMaskB(uint8_t on);
int32_t rec_cam_BootHalf(uint32_t half);  // 3 for other values
void rec_cam_BracketResetRequest();
void rec_cam_FreezeParams();
void rec_cam_SetSendAllowed(uint8_t allowed);
void rec_cam_CleaningOff();  // entry into state 10
// After a zoom change: the focus area announced again with the focus-changed pulse.
void rec_cam_ReannounceFocus();
uint16_t rec_cam_PendingParams();
void rec_release_lock_Init();
// The task's start: no mask slot held, no record pending, the records not yet allowed.
void rec_release_lock_PowerOn();

// Requests of the screens and tasks (any task).
uint16_t REC_CAM_GetIndicatorWord();
int32_t REC_CAM_SendParam39(uint8_t value);  // 3 for values other than 0, 1
uint8_t rec_cam_MovieShooting();  // 1 from record 39's movie flag on to its off
int32_t REC_CAM_SendParam75(uint16_t a, uint16_t b);
int32_t REC_CAM_SendParamRaw(uint8_t kind, const uint8_t* bytes);  // 4 bytes
int32_t REC_CAM_UpdateCamParam();  // posts the update; 0 posted, 1 failure
int32_t REC_CAM_ReqEnableCamParam();
int32_t REC_CAM_ReqClearBootWait();
// The boot handshake's ready half, as the companion's event 0x702B gives it (command 54).
int32_t REC_CAM_HostCommReady();
int32_t REC_CAM_ReqBokeMode(uint8_t value);
int32_t REC_CAM_GetBokeMode();
int32_t REC_CAM_ReqCleaning(RecCamCallback done);
int32_t REC_CAM_ReqCleaningB(RecCamCallback done);
// The companion maps the sensor's defective pixels; `done` (may be null) is called on
// tsk_rec_cam when it has finished or could not be asked.
int32_t REC_CAM_ReqPixelMapping(RecCamCallback done);
int32_t REC_CAM_ReqS1Inhibit(RecCamCallback done);

// ---- pixel mapping (rec_pixel_map.cpp) -----------------------------------------------------

enum : uint32_t {
    RECCAM_CMD_PIXEL_MAPPING = 45,
    RECCAM_CMD_PIXEL_MAPPING_DONE = 80,
};
int32_t rec_map_Start(const RecCamCmd* record);  // command 45; 1 when not started
int32_t rec_map_Done(const RecCamCmd* record);   // command 80; 1 when none was running
void rec_map_Init();
int32_t rec_ctrl_rcvPixelMappingCb(void* data, uint32_t reserved, ExtifCmdDesc* desc);

// ---- flash (rec_flash.cpp) ------------------------------------------------------------------

int32_t rec_cam_FlashCtrl(uint32_t event);  // 3 above 14
int32_t rec_cam_SetChargeStatus(uint8_t status);  // 3 above 3
void rec_cam_FlashAssist(uint8_t wanted);
void rec_cam_FlashAssistOff();
void rec_cam_FlashLockRequest();  // AE-lock key press with FLASH_MODE 20
void rec_cam_ExtFlashReset();
uint8_t rec_cam_FlashOwner();
uint8_t rec_cam_FlashKeyState();
uint8_t rec_cam_ExtFlashState();
void rec_cam_SetStrobeLink(uint8_t linked);  // 0 clears the link flag
void rec_cam_FlashDispInfo(uint8_t out[5]);
void rec_cam_FlashPopupKey(const RecCamCmd* record);
void rec_flash_Init();
void rec_flash_TimersDropped();  // after SYS_TIMER_Init: the charge hold and assist timers are gone
uint8_t REC_CAM_GetFlashChargeStatus();
// For the display record: the external charge byte, the 5 flash bytes; the AF assist.
uint8_t rec_cam_GetExtChargeByte();
void rec_cam_GetFlashInfo(uint8_t* out5);
void rec_cam_SetFlashAfAssist(uint8_t on);
extern uint8_t fl_printf;

// ---- self-timer and S2 permission (rec_release_timer.cpp) --------------------------------------

int32_t rec_ctrl_HandleEventInfoS2(const RecCamCmd* record);
int32_t rec_ctrl_HandleEventSelfTimerCapt(const RecCamCmd* record);
void rec_cam_SelfTimerLampClose();
// The self-timer's and remote commander's part of the start and the end of a capture.
void rec_cam_SelfTimerCaptureStarted();
void rec_cam_SelfTimerCaptureEnded();
void rec_cam_SelfTimerReset();  // REC_CAM_Reset
uint8_t rec_cam_SelfTimerRunning();
void rec_cam_SelfTimerDropped();  // after SYS_TIMER_Init: the countdown's timer is gone
void rec_cam_SelfTimerPowerOn();  // the task's start: no countdown, no timer of it, the gate open
int32_t REC_CAM_ReqCancelSelfTimer(RecCamCallback done);
extern uint8_t selfcountcancelflag;
extern uint8_t SelfCancelBlockflag;
extern uint8_t LED_flag;

// ---- release requests and manual-focus check (rec_release_req.cpp) ------------------------------

int32_t rec_cam_SetReleaseState(uint8_t state);
uint8_t rec_cam_GetReleaseState();
int32_t rec_cam_ReleaseKind(uint32_t kind);  // 3 above 9
int32_t rec_cam_ReleaseStep(uint32_t step);  // 3 above 5
int32_t rec_cam_MfcRelease(uint32_t type);   // 3 above 3
void rec_cam_SetMfc(uint8_t on);
uint8_t rec_cam_GetMfcKeyWord();
void rec_cam_SetMfcKeyWord(uint8_t value);
uint8_t rec_cam_GetMfcZoom();
uint8_t rec_cam_MfcReleasePending();

// Requests of the recording screens: {byte mode or step, done}; the answer record is
// {u32 result, byte mode or step}. 0 posted, 1 failure.
struct RecCamMfcReq {
    uint8_t value;
    RecCamCallback done;
};
int32_t REC_CAM_ReqCtrlMfc(const RecCamMfcReq* record);
int32_t REC_CAM_ReqMfcRelease(const RecCamMfcReq* record);
int32_t REC_CAM_ReqMfcAf(const RecCamMfcReq* record);
// The zoom window and zoom rate of manual-focus check (UI layer): the record's callback gets
// the companion's 6 returned bytes; a rate change with `reannounce` sends the focus area again.
int32_t REC_CAM_ReqMfcZoomWindowMove(ExtifBodyReq* record);
int32_t REC_CAM_ReqMfcZoomRateChange(ExtifBodyReq* record, uint8_t reannounce);
int32_t rec_ctrl_rcvMfcZoomWindowMove(void* data, uint32_t reserved, ExtifCmdDesc* desc);
int32_t rec_ctrl_rcvMfcZoomRateChange(void* data, uint32_t reserved, ExtifCmdDesc* desc);
void rec_release_req_Init();
