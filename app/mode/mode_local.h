// What the mode task's files share: the control blocks' entries, their timers, the
// section bookkeeping and the engine variables the sequences read. Private to app/mode.
#pragma once

#include <cstdint>

#include "app/extif/extif_conv.h"
#include "app/mode/mode_ctrl.h"
#include "app/mode/mode_seq.h"
#include "app/sys/sys_timer.h"

// The task's routing of one received message to its control block (class 1 the sequence
// engine, 2 power, 4 lists, 8 display, 16 media, 32 thermal; any other class is dropped).
void mode_ctrl_HandleMsg(const ModeMsg* message);

// ---- binary event records (module 136) --------------------------------------------------------

// {value bytes little-endian, then zeros}.
void mode_ctrl_BlogWord(uint32_t code, uint32_t value);
void mode_ctrl_BlogBytes(uint32_t code, const uint8_t* bytes, uint32_t count);

// Posts {class, operation, payload bytes from byte 4} without waiting; 0, else 10.
int32_t mode_ctrl_Post(uint16_t msg_class, uint16_t operation, const void* payload = nullptr, uint32_t length = 0);

// Sends the event {0, code, payload bytes from byte 4 (at most 24)} to the event manager,
// which routes it by code; the result of EVNT_MGR_SendMsg (nonzero: both sends failed).
int32_t mode_ctrl_SendEvnt(uint16_t code, const uint8_t* bytes = nullptr, uint32_t count = 0);

// ---- timers over the timer manager ----------------------------------------------------------------

// Timer numbers 1..32, 0 when none was started.
uint8_t mode_ctrl_StartRepeatTimer(uint32_t interval_ms, SysTimerCallback callback);
uint8_t mode_ctrl_StartOneShotTimer(uint32_t interval_ms, SysTimerCallback callback);
// 0 stopped or not running, 1 any other refusal.
int32_t mode_ctrl_StopTimer(uint8_t number);

// ---- section bookkeeping (diagnostic only) ----------------------------------------------------------

constexpr uint16_t MODE_SECT_POWER = 1;
constexpr uint16_t MODE_SECT_LIVEVIEW = 2;
constexpr uint16_t MODE_SECT_APP_CHANGE = 4;
constexpr uint16_t MODE_SECT_MEDIA = 8;
struct ModeSection {
    uint16_t current;
    uint16_t pending;
};
// The mode module's error-report hook (module 78): the system's hook that the program start
// installs in the runtime's upcalls (it does nothing in this system; a test may watch it).
constexpr int32_t MODE_ERR_MODULE = 78;
void mode_ctrl_ErrReport(int32_t level, int32_t klass, int32_t code);

void mode_ctrl_EnterWarn(uint16_t bit);
void mode_ctrl_LeaveWarn(uint16_t bit);
void mode_ctrl_EnterCrit(uint16_t bit);
void mode_ctrl_LeaveCrit(uint16_t bit);
ModeSection mode_ctrl_GetWarnSection();
ModeSection mode_ctrl_GetCritSection();
void mode_ctrl_ResetSections();

// ---- display control block (mode_disp*.cpp) ----------------------------------------------------------

constexpr uint8_t DISP_DEV_LCD = 0x01;
constexpr uint8_t DISP_DEV_VIDEO = 0x02;
constexpr uint8_t DISP_DEV_HDMI = 0x04;
constexpr uint8_t DISP_DEV_EVF = 0x08;

struct DispDevKind {
    uint8_t now_dev_kind;
    uint8_t new_dev_kind;
    uint8_t signal_type;
    uint8_t signal_aspect;
};
struct DispLvKind {
    uint8_t now_lv_kind;
    uint8_t new_lv_kind;
    uint8_t histo_ctrl_enable;
    uint8_t histo_addr_enable;
    uint32_t histo_addr;
};
struct DispBacklight {
    uint8_t ctrl;        // 0 on, 1 off
    uint8_t level_auto;  // written by the notification entry in the event manager's thread
    uint8_t dc_jack_state;
};
struct DispMute {
    uint8_t now_mute_kind;
    uint8_t new_mute_kind;
    uint8_t now_yuv_mute_kind;
    uint8_t new_yuv_mute_kind;
    uint8_t yuv_mute_state;
};
struct DispAudio {
    uint8_t now_audio_set;
    uint8_t new_audio_set;
};

void display_ctrl_Reset();         // the task start's reset: NONE, records at their start values
void display_ctrl_PartialReset();  // the resume's: records only
void display_ctrl_TimersDropped();  // after SYS_TIMER_Init: the steady timer is gone
// After the HDMI bridge's stop: a completion its request still owed the device steps comes as
// failed (the stopped bridge never answers it), so that they go on instead of waiting for good.
void display_ctrl_HdmiBridgeStopped();
int32_t display_ctrl_Dispatch(const ModeMsg* message);
void display_ctrl_GetState(uint16_t* main_state, uint16_t* sub_state);
DispDevKind display_ctrl_GetDevKind();
DispLvKind display_ctrl_GetLvKind();
DispMute display_ctrl_GetMute();
DispAudio display_ctrl_GetAudio();
// The record the notification entry writes level_auto into: 0 LCD, 1 viewfinder.
DispBacklight* display_ctrl_Backlight(int32_t which);
DispBacklight display_ctrl_GetCurrentBacklight();
bool display_ctrl_IsViewfinder();  // the current device is the viewfinder
// The sequence engine changed state: YUV Sp Mute ExecFlg follows.
void display_ctrl_NotifySeqState(uint16_t main_state, uint16_t sub_state);
// The audio-output lookup: true and the setting when a change is needed for the switched
// kind and the device bits.
bool display_ctrl_AudioLookup(uint8_t switched_kind, uint8_t device_bits, uint8_t* setting);
// Sends EXTIF_CMD_ID_AUDIO_OUTSEL with the setting (0-2, others as 3) and the callback.
int32_t display_ctrl_SendAudioOut(uint8_t setting, ExtifModeCallback callback);
void display_ctrl_SetNewAudio(uint8_t setting);
void display_ctrl_CommitAudio();  // now = new, new = 4
// Debug bytes for the state report.
struct DispDebugInfo {
    uint8_t lvchg_flag;
    uint8_t mfc_mode;
    uint8_t yuv_sp_mute_exec;
    uint8_t steady_phase;
    uint8_t steady_tid;
    uint8_t steady_count;
    uint8_t lcd_reverse;
};
DispDebugInfo display_ctrl_GetDebugInfo();
const char* display_ctrl_StateName(uint16_t main_state, uint16_t sub_state, bool sub);
// Enters a picture buffer (physical address) into the colour-bar pool.
void display_ctrl_RegisterPictureBuffer(uint32_t physical);

// ---- media control block (mode_media.cpp) ---------------------------------------------------------------

void media_ctrl_Reset();
int32_t media_ctrl_Dispatch(const ModeMsg* message);
void media_ctrl_GetState(uint16_t* main_state, uint16_t* sub_state);
const char* media_ctrl_StateName(uint16_t main_state, uint16_t sub_state, bool sub);
// The request counter shared with the sequences: 1, 2, ... (from -1 back to 0).
uint32_t mode_ctrl_NewRequestId();

// ---- power control block: auto power off (mode_apo.cpp) --------------------------------------------------

void power_ctrl_Init();
int32_t power_ctrl_Dispatch(const ModeMsg* message);
// Live-view kind change from the display block: 0 other, 1 QAF, 2 MFC.
void power_ctrl_LvChange(uint8_t kind);
void power_ctrl_Reevaluate();
void power_ctrl_ResumeHook();  // re-evaluates, media detect status 0
void power_ctrl_FireApoTimeout();
uint32_t power_ctrl_GetFlags();
void power_ctrl_SetFlags(uint32_t bits);
void power_ctrl_ClearFlags(uint32_t bits);
void power_ctrl_SetDebug(uint8_t on);
struct PowerDebugInfo {
    uint32_t flags;
    uint32_t apo_ms;
    uint32_t mfc_ms;
    uint32_t ca_ms;
    uint32_t demo_ms;
    uint8_t timer_id[4];
    uint8_t timer_count[4];
    uint8_t media_detect;
};
PowerDebugInfo power_ctrl_GetDebugInfo();

// ---- power-management state and thermal block (mode_pmd.cpp) ----------------------------------------------

// Suspend to RAM: 1 for a state other than 1 or 3; else the state change's result. The
// callback (kept when non-null) gets 0 after a successful resume.
int32_t pmd_ctrl_Suspend(uint32_t state, ModeCtrlWakeCallback callback);
void pmd_ctrl_Reset();
void thermal_ctrl_Init();
int32_t thermal_ctrl_Dispatch(const ModeMsg* message);
int32_t thermal_ctrl_SetLv(uint8_t kind);
struct ThermalInfo {
    uint8_t bulb;
    uint8_t lv;
    uint8_t aging;
    uint8_t iso;
    uint8_t iso_hold;
    uint8_t dial;
    uint8_t mode;
};
ThermalInfo thermal_ctrl_GetInfo();

// ---- Varsel service wrappers (mode_varsel.cpp) ----------------------------------------------------------------

int32_t mode_ctrl_VarselReady(void (*function)(int32_t status));
int32_t mode_ctrl_VarselOn();
int32_t mode_ctrl_VarselOff();
int32_t mode_ctrl_VarselGetSMode();
int32_t mode_ctrl_VarselGetStatus();
uint8_t mode_ctrl_IsVarselReadyReq();
void mode_ctrl_SetVarselReadyReq(uint8_t value);

// ---- accessory firmware on the card (mode_accy.cpp) -----------------------------------------------------------

// The card's file operations the accessory files are read with (the file system's by
// default; tests hand their own).
struct ModeAccyFileOps {
    int32_t (*open)(const char* path, uint32_t* handle);  // 0 opened
    int32_t (*size)(uint32_t handle, uint32_t* out);      // 0, the file's length
    int32_t (*read)(uint32_t handle, void* buffer, uint32_t length);  // the count, 0 at the end
    int32_t (*close)(uint32_t handle);
    int32_t (*remove)(const char* path);
    int32_t (*rmdir)(const char* path);
};
void mode_ctrl_AccySetFileOps(const ModeAccyFileOps* ops);  // null: the file system's again

int32_t mode_ctrl_AccyFileExists();  // 0 when the image opens
int32_t mode_ctrl_AccyCheckDat();    // 0 when the update applies
int32_t mode_ctrl_AccySendDat();
int32_t mode_ctrl_AccySendBin();     // 0 when the transfer has been started
int32_t mode_ctrl_AccyRemoveFiles();
// The service host's check (code 0x8141) and transfer start (0x8140); the answer byte is
// written when `answer` is given: 1 success, 0xF0 failure.
void mode_ctrl_AccyExistCheck(uint8_t* answer);
void mode_ctrl_AccyUpdateStart(uint8_t* answer);
constexpr uint8_t MODE_ACCY_ANSWER_OK = 1;
constexpr uint8_t MODE_ACCY_ANSWER_NG = 0xF0;

// ---- debug report ------------------------------------------------------------------------------------------------

// The mode debug commands' report: each line goes to the console and is kept as the last line.
const char* mode_ctrl_DbgLastLine();
void mode_ctrl_DbgReport(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- numbers several mode sources use ---------------------------------------------------------------

// Backup items: the aging count and the firmware-version checks.
constexpr uint32_t MODE_ITEM_AGING = 0x2122000;
constexpr uint32_t MODE_ITEM_VERSION_CHECKS = 0x1134600;
// Host RAM bytes (first service RAM window): auto power-off enabled, and the forced output's
// request and busy marks.
constexpr uint32_t MODE_HOST_APO_ENABLE = 0x40;
constexpr uint32_t MODE_HOST_FORCED_REQUEST = 0x50;
constexpr uint32_t MODE_HOST_FORCED_BUSY = 0x5F;
constexpr uint16_t MODE_EVNT_LENS_END = 0x705B;  // the lens update's end, with its result byte
constexpr uint32_t MODE_LED_FACTOR_MODE = 8;     // the LED the factory mode lights
