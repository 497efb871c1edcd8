// The mode sequence engine: main and sub state, step tables, the conversion of class-1
// mode messages into sequence events, dispatch, transitions, parking and replay, the
// answers to requesters and the companion processor's mode switch. Everything here runs
// in the mode task's thread; the state pair and the predicates may also be read from other
// tasks without a lock.
#pragma once

#include <cstdint>

#include "app/mode/mode_ctrl.h"

// Main states; for 2..18 the application number is main state - 1.
constexpr uint16_t MODE_MAIN_NONE = 0;
constexpr uint16_t MODE_MAIN_OFF = 1;
constexpr uint16_t MODE_MAIN_REC = 2;
constexpr uint16_t MODE_MAIN_PLAY = 3;
constexpr uint16_t MODE_MAIN_USB = 4;
constexpr uint16_t MODE_MAIN_MENU = 5;
constexpr uint16_t MODE_MAIN_PREOFF = 6;
constexpr uint16_t MODE_MAIN_SHUTOFF = 7;
constexpr uint16_t MODE_MAIN_STG = 8;
constexpr uint16_t MODE_MAIN_CWB_CAPT = 9;
constexpr uint16_t MODE_MAIN_CWB_PLAY = 10;
constexpr uint16_t MODE_MAIN_AUTOVIEW = 11;
constexpr uint16_t MODE_MAIN_LV_EV_CTRL = 12;
constexpr uint16_t MODE_MAIN_STG_PLAY = 13;
constexpr uint16_t MODE_MAIN_RHG = 14;
constexpr uint16_t MODE_MAIN_MOVIE_REC = 15;
constexpr uint16_t MODE_MAIN_MOVIE_PLAY = 16;
constexpr uint16_t MODE_MAIN_PANORAMA = 17;
constexpr uint16_t MODE_MAIN_FIRMUP = 18;
constexpr uint16_t MODE_MAIN_NUM = 19;

constexpr uint8_t MODE_APP_REC = 1;
constexpr uint8_t MODE_APP_USB = 3;
constexpr uint8_t MODE_APP_PREOFF = 5;
constexpr uint8_t MODE_APP_SHUTOFF = 6;
constexpr uint8_t MODE_APP_FIRMUP = 17;

// Sub state of NONE.
constexpr uint16_t MODE_SUB_NONE = 0;
// Sub states of OFF.
constexpr uint16_t MODE_SUB_OFF_WAIT_TASK_START = 0;
constexpr uint16_t MODE_SUB_OFF_OFF = 1;
constexpr uint16_t MODE_SUB_OFF_WAIT_EVNT_CTRL_START_COMP = 2;
constexpr uint16_t MODE_SUB_OFF_WAIT_BOOT_COMP = 3;

// Sequence event codes (the class-1 operation that produces each is in mode_seq.cpp).
constexpr uint16_t MODE_EVT_APP_CHANGE_REQ = 0;
constexpr uint16_t MODE_EVT_IPCM_OPEN_COMP = 1;
constexpr uint16_t MODE_EVT_MODE_SW_COMP = 2;
constexpr uint16_t MODE_EVT_TASK_START = 3;
constexpr uint16_t MODE_EVT_MEDIA_START_COMP = 4;
constexpr uint16_t MODE_EVT_MEDIA_STOP_COMP = 5;
constexpr uint16_t MODE_EVT_USB_START_COMP = 6;
constexpr uint16_t MODE_EVT_USB_STOP_COMP = 7;
constexpr uint16_t MODE_EVT_USB_STOP_REQ = 8;
constexpr uint16_t MODE_EVT_CONNECTION_KIND = 9;
constexpr uint16_t MODE_EVT_START = 10;
constexpr uint16_t MODE_EVT_CACHE_START_COMP = 11;
constexpr uint16_t MODE_EVT_CACHE_STOP_COMP = 12;
constexpr uint16_t MODE_EVT_PREOFF_COMP = 13;
constexpr uint16_t MODE_EVT_PREOFF_CANCEL_COMP = 14;
constexpr uint16_t MODE_EVT_CAPT_END = 15;
constexpr uint16_t MODE_EVT_CAPT_CANCEL_COMP = 16;
constexpr uint16_t MODE_EVT_MODE_SW_CANCEL_COMP = 17;
constexpr uint16_t MODE_EVT_OFF_COMP = 18;
constexpr uint16_t MODE_EVT_BACKUP_COMP = 19;
constexpr uint16_t MODE_EVT_SHUT_TIMER = 20;
constexpr uint16_t MODE_EVT_EVNT_CTRL_START_COMP = 21;
constexpr uint16_t MODE_EVT_EVNT_CTRL_END_COMP = 22;
constexpr uint16_t MODE_EVT_MUTE_CTRL_COMP = 24;
constexpr uint16_t MODE_EVT_SERVICE_STATUS = 26;
constexpr uint16_t MODE_EVT_MPR_START_COMP = 27;
constexpr uint16_t MODE_EVT_MPR_STOP_COMP = 28;
constexpr uint16_t MODE_EVT_MEDIA_CHECK_START_COMP = 29;
constexpr uint16_t MODE_EVT_BOOT_KEY_COMP = 30;
constexpr uint16_t MODE_EVT_AUDIO_OUT_COMP = 31;
constexpr uint16_t MODE_EVT_SETINFO_UNREGIST = 32;
constexpr uint16_t MODE_EVT_UPDATER_STATE = 33;
constexpr uint16_t MODE_EVT_USBCMD_CANCELLED = 34;
constexpr uint16_t MODE_EVT_EVNT_7004 = 35;
constexpr uint16_t MODE_EVT_EVNT_7057 = 36;
constexpr uint16_t MODE_EVT_BATTERY = 37;
constexpr uint16_t MODE_EVT_POWER_SOURCE = 38;
constexpr uint16_t MODE_EVT_LENS_VERSION = 39;
constexpr uint16_t MODE_EVT_USBCMD_FAILED = 40;
constexpr uint16_t MODE_EVT_NONE = 41;  // an empty record

// Class-1 operations (the event each produces is the table of mode_seq.cpp).
constexpr uint16_t MODE_OP_APP_CHANGE = 0;
constexpr uint16_t MODE_OP_TASK_START = 1;
constexpr uint16_t MODE_OP_IPCM_OPEN_COMP = 2;
constexpr uint16_t MODE_OP_MODE_SW_COMP = 3;
constexpr uint16_t MODE_OP_MEDIA_START_COMP = 4;
constexpr uint16_t MODE_OP_MEDIA_STOP_COMP = 5;
constexpr uint16_t MODE_OP_USB_START_COMP = 6;
constexpr uint16_t MODE_OP_USB_STOP_COMP = 7;
constexpr uint16_t MODE_OP_CONNECTION_KIND = 8;
constexpr uint16_t MODE_OP_USB_STOP = 9;
constexpr uint16_t MODE_OP_START = 10;
constexpr uint16_t MODE_OP_CACHE_START_COMP = 11;
constexpr uint16_t MODE_OP_CACHE_STOP_COMP = 12;
constexpr uint16_t MODE_OP_PREOFF_COMP = 13;
constexpr uint16_t MODE_OP_PREOFF_CANCEL_COMP = 14;
constexpr uint16_t MODE_OP_CAPT_END = 15;
constexpr uint16_t MODE_OP_CAPT_CANCEL_COMP = 16;
constexpr uint16_t MODE_OP_MODE_SW_CANCEL_COMP = 17;
constexpr uint16_t MODE_OP_OFF_COMP = 18;
constexpr uint16_t MODE_OP_BACKUP_COMP = 19;
constexpr uint16_t MODE_OP_SHUT_TIMER = 20;
constexpr uint16_t MODE_OP_EVNT_CTRL_START_COMP = 21;
constexpr uint16_t MODE_OP_EVNT_CTRL_END_COMP = 22;
constexpr uint16_t MODE_OP_MUTE_CTRL_COMP = 24;
constexpr uint16_t MODE_OP_SERVICE_STATUS = 26;
constexpr uint16_t MODE_OP_MPR_START_COMP = 27;
constexpr uint16_t MODE_OP_MPR_STOP_COMP = 28;
constexpr uint16_t MODE_OP_MEDIA_CHECK_START_COMP = 29;
constexpr uint16_t MODE_OP_BOOT_KEY_COMP = 30;
constexpr uint16_t MODE_OP_AUDIO_OUT_COMP = 31;
constexpr uint16_t MODE_OP_SETINFO_UNREGIST = 32;
constexpr uint16_t MODE_OP_UPDATER_STATE = 33;
constexpr uint16_t MODE_OP_USBCMD_CANCELLED = 34;
constexpr uint16_t MODE_OP_EVNT_7004 = 35;
constexpr uint16_t MODE_OP_EVNT_7057 = 36;
constexpr uint16_t MODE_OP_BATTERY = 37;
constexpr uint16_t MODE_OP_POWER_SOURCE = 38;
constexpr uint16_t MODE_OP_LENS_VERSION = 39;
constexpr uint16_t MODE_OP_USBCMD_FAILED = 40;
constexpr uint16_t MODE_OP_NUM = 41;  // operations 0..40 exist

// Operations of the other blocks that other files post.
constexpr uint16_t MODE_DISP_OP_START = 9;
constexpr uint16_t MODE_MEDIA_OP_CHANGE_REQ = 0;
constexpr uint16_t MODE_MEDIA_OP_SLOT_IN_USE = 3;
constexpr uint16_t MODE_POWER_OP_MEDIA = 6;
constexpr uint16_t MODE_POWER_OP_SUSPEND = 21;
constexpr uint16_t MODE_POWER_OP_ACCY_PENDING = 24;

constexpr uint32_t MODE_BLOG_SET_STATE = 0x8600000D;

// A sequence event: a code and five values; cleared before use, code 41 when empty.
struct ModeSeqEvent {
    uint16_t code;
    uint16_t reserved;
    uint32_t val1;
    uint32_t val2;
    uint32_t val3;
    uint32_t val4;
    uint32_t val5;
    uint8_t spare[92];
};
static_assert(sizeof(ModeSeqEvent) == 116, "the sequence event is a 116-byte record");

// One step of a main state's step table, indexed by sub state. The handler returns 0 when it
// consumed the event and non-zero when it declined it. Any operation may be null.
struct ModeStepRow {
    void (*entry)();
    int32_t (*handler)(const ModeSeqEvent* event);
    void (*exit)();
};
struct ModeStepTable {
    const ModeStepRow* rows;
    uint16_t count;
};

// The step tables of the sequences.
extern const ModeStepTable mode_ctrl_NoneSteps;
extern const ModeStepTable mode_ctrl_OffSteps;
extern const ModeStepTable mode_ctrl_PreOffSteps;
extern const ModeStepTable mode_ctrl_ShutOffSteps;
extern const ModeStepTable mode_ctrl_UsbSteps;
extern const ModeStepTable mode_ctrl_FirmUpSteps;
extern const ModeStepTable mode_ctrl_FullSteps;      // REC, PLAY, STG, CWB_*, AUTOVIEW, LV_EV_CTRL, STG_PLAY
extern const ModeStepTable mode_ctrl_MovieSteps;     // MOVIE_REC, MOVIE_PLAY
extern const ModeStepTable mode_ctrl_PanoramaSteps;  // PANORAMA
extern const ModeStepTable mode_ctrl_ShortSteps;     // MENU, RHG

// Converts a message into an event (code 41 for an operation outside the table); operation 0
// and 9 also keep their completion callbacks and operation 0 the pre-off information.
// 1 for a null argument, else 0.
int32_t mode_ctrl_MsgToEvent(const ModeMsg* message, ModeSeqEvent* event);
// Main and sub state 0; the engine variables, slots and callbacks to their start values.
void mode_ctrl_InitState();
void mode_ctrl_GetState(uint16_t* main_state, uint16_t* sub_state);
// The only way to change state: logs the pair, and for a new pair stores it first, then runs
// the old row's exit and the new row's entry (which may change state again at once).
int32_t mode_ctrl_SetState(uint16_t main_state, uint16_t sub_state);
// Hands an event to the current main state's handler, and what it declines to the common
// handling. 1 for a null event, else 0.
int32_t mode_ctrl_Dispatch(const ModeSeqEvent* event);
// Converts and dispatches a class-1 message, then replays slots B and A. 1 for a null message.
int32_t mode_ctrl_SeqMsg(const ModeMsg* message);
// Class-4 messages: operation 0 hands over the lists of the block at byte 4.
int32_t mode_ctrl_ListMsg(const ModeMsg* message);
// The start request {class 1, op 10} and the display block's start event {class 8, op 9}.
void mode_ctrl_RunStartSteps();

// The state handler of NONE and OFF: the step's handler first; then events 9 and 26 are
// consumed here and everything else is declined.
int32_t mode_ctrl_StateNoneOff(const ModeSeqEvent* event);

// ---- slots, answers and the mode switch -------------------------------------------------------

// Parks event 0 in the application request slot or event 8 in the USB request slot; 0 when
// parked, 1 for another event.
int32_t mode_ctrl_Park(const ModeSeqEvent* event);
bool mode_ctrl_HasParkedApp();
bool mode_ctrl_HasParkedUsb();
// The steady step's release of parked requests for `application`, answering with `result`.
// Returns what it released: 0 nothing, 1 the USB request, 2 only the application request.
int32_t mode_ctrl_ReleaseParked(uint8_t application, uint8_t result);
void mode_ctrl_ClearUsbRestartSlot();
void mode_ctrl_StoreUsbRestartSlot(const ModeSeqEvent* event);
bool mode_ctrl_TakeUsbRestartSlot();
// Moves a parked application request to replay slot A (FIRMUP's steady entry); false when none.
bool mode_ctrl_ReplayParkedApp();

void mode_ctrl_NotifyAppChanged(uint8_t application, uint8_t result);
void mode_ctrl_NotifyUsbStop(uint8_t application, uint8_t result);

// MODE_SW of the companion processor: kinds 1, 2, 6, 9, 10, 16, 17, 18, 19 (others sent as
// 17). 1 when EXTIF refused.
int32_t mode_ctrl_ReqModeSw(uint8_t kind, uint8_t value);
int32_t mode_ctrl_CbModeSwComp(void* data, uint8_t* scratch, uint32_t mode);
bool mode_ctrl_IsModeSwitching();
bool mode_ctrl_IsMovieMode();
int32_t mode_ctrl_GetLastModeSw(uint8_t* kind);

// ---- engine variables read and written by the steps ---------------------------------------------

uint8_t mode_ctrl_GetLastConnectionSubKind();
uint8_t mode_ctrl_GetLastModeSwKind();
ModeCtrlCallback mode_ctrl_GetAppChangeCb();
ModeCtrlCallback mode_ctrl_GetUsbStopCb();
// The pre-off information of the last application-change request: off factor and shut-down
// delay in seconds (1 and 0 unless the target was PREOFF).
void mode_ctrl_GetPreOffInfo(uint8_t* off_factor, uint8_t* shut_seconds);

extern uint8_t mode_ctrl_ReqTarget;       // requested target application, 0 none
extern uint8_t mode_ctrl_ConnState;       // connection state 0..11
extern uint8_t mode_ctrl_UsbServiceFlag;  // the USB service start was issued
extern uint8_t mode_ctrl_BattStatus[5];
extern uint8_t mode_ctrl_PowerSource;
extern uint8_t mode_ctrl_FirstModeSwFlag;

constexpr uint8_t MODE_CONN_NONE = 0;
constexpr uint8_t MODE_CONN_STOP_NEEDED = 4;
constexpr uint8_t MODE_CONN_STOPPING = 5;
constexpr uint8_t MODE_CONN_VARSEL = 6;

// The Varsel status callback's posting function and the USB service link.
void mode_ctrl_RegistVarselStatus();
void mode_ctrl_UsbServiceStart();
void mode_ctrl_UsbServiceStop();

// ---- start-up sequence (mode_seq_start.cpp) --------------------------------------------------------

constexpr uint32_t MODE_CHK_TASK_POWER_ON = 7;   // application, capture storage, still play
constexpr uint32_t MODE_CHK_TASK_RESUME = 985;   // the services that report their resume
constexpr uint32_t MODE_BOOT_COMP_IPCM = 1;
constexpr uint32_t MODE_BOOT_COMP_BOOT_KEY = 2;
constexpr uint32_t MODE_BOOT_COMP_TASKS = 4;
constexpr uint32_t MODE_BOOT_COMP_FILE = 8;
constexpr uint32_t MODE_BOOT_COMP_MEDIA_CHECK = 16;
constexpr uint32_t MODE_BOOT_COMP_TARGET_POWER_ON = 23;
constexpr uint32_t MODE_BOOT_COMP_TARGET_RESUME = 31;

// "ResponceFlg(Start)": one bit per service that reported its start; and the bits awaited.
extern uint32_t mode_ctrl_StartTask;
extern uint32_t mode_ctrl_ChkTask;

// Power-on start of the sequence: nothing reported, the three tasks awaited, Boot Comp State
// 0 with target 23.
void mode_ctrl_InitStartUp();
// The resume's start: 985 awaited, target 31, the mode variables reset.
void mode_ctrl_InitResume();
uint32_t mode_ctrl_GetBootCompState();
uint32_t mode_ctrl_GetBootCompTarget();
// The reset of the mode variables at the start and on waking.
void mode_ctrl_ResetModeVariables();
uint8_t mode_ctrl_GetLumoRegistered();
uint8_t mode_ctrl_GetUlogRegistered();
// The host registrations: set-information and user operation (and their undoing).
void mode_ctrl_HostRegist();
int32_t mode_ctrl_RegistSetInfo();
int32_t mode_ctrl_RegistUserOperation();
int32_t mode_ctrl_UnregistSetInfo();       // 0 when an unregistration was started
int32_t mode_ctrl_UnregistUserOperation();

// ---- pre-off (mode_seq_preoff.cpp) ---------------------------------------------------------------------

void mode_ctrl_SetOffFactor(uint8_t factor);
uint8_t mode_ctrl_GetOffFactor();
uint8_t mode_ctrl_GetErrFactor();
uint8_t mode_ctrl_GetOffFactorCA();  // computes, stores and returns the companion's code
uint8_t mode_ctrl_GetStoredOffFactorCA();
void mode_ctrl_OfferErrFactor(uint8_t factor);
void mode_ctrl_ResetFactors();  // the start-up reset: Off Factor kept when 4, 6 or 7
// Every factor back to 0, as the first power-on from cold finds them (the start-up reset
// keeps some): how a test of the factor rules starts each case from a fresh module.
void mode_ctrl_ClearFactors();
uint32_t mode_ctrl_GetPreOffResponse();
// The task start's: no pre-off sequence under way, no shut-down timer, no answer awaited.
void mode_ctrl_InitPreOff();
struct ModeShutTimerInfo {
    uint8_t seq_id;
    uint8_t seq_count;
    uint8_t bc_id;
    uint8_t bc_count;
};
ModeShutTimerInfo mode_ctrl_GetShutTimerInfo();

// ---- shut-off (mode_seq_shutoff.cpp) ----------------------------------------------------------------------

uint32_t mode_ctrl_GetShutOffResponse();
// The shut-off parameter of MODE_SW kind 1.
uint8_t mode_ctrl_GetShutOffParam();
// The power part's wake-up callback.
int32_t mode_ctrl_WakeUp(int32_t result);

// ---- USB and firmware update (mode_seq_usb.cpp) ------------------------------------------------------------

struct ModeLensVersion {
    uint8_t kind;  // 0, 1 or 2
    uint8_t major;
    uint8_t minor;
    uint32_t model;
    uint32_t region;
};
void mode_ctrl_ClearLensVersion();
void mode_ctrl_StoreLensVersion(const ModeSeqEvent* event);
ModeLensVersion mode_ctrl_GetLensVersion();
int32_t mode_ctrl_FwCheckVersion(uint32_t model, uint32_t region, uint8_t major, uint8_t minor);
void mode_ctrl_FwCheckAtBoot();
int32_t mode_ctrl_FwUsbOpen();
int32_t mode_ctrl_FwUsbClose();
int32_t mode_ctrl_FwSetGuardResult();
int32_t mode_ctrl_FwSwitchToUpdater();
