// The application status block (owned by tsk_app): what the application knows about the
// camera. Boot information and the first screen after boot, screen-module transitions, the
// state bookkeeping of the dispatcher, switch, jack, battery and mount state, the requests
// to the mode task, the display-mute control with the mount-error dialogs, and the dialog
// gates. The busy counter is also counted up by the notification entry in other tasks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gui/qv_engine.h"

// ---- initialisation and boot -------------------------------------------------------------------

int32_t evth_Init();
void APP_StatusInit();
// The reset of the boot reset: stop cause, flash types, key states, jacks, output, flags.
void APP_StatusReset();

void APP_SetCurrentContext(QvEngineContext* engine);
QvEngineContext* APP_GetCurrentContext();

uint8_t APP_GetBootTrigger();  // the start factor T, 0..3
uint16_t APP_GetBootFlags();   // the boot factor word
void APP_SetBootFlags(uint16_t bits, uint8_t on);
void APP_ReadStartFactor();

// The first application type after boot, and its transition.
int32_t evth_GetBootApp();
int32_t evth_BootChgState(int32_t type);

// ---- state bookkeeping ------------------------------------------------------------------------------

int32_t evth_StateRangeCheck(int32_t state, int32_t type);
void SetNowState(int32_t state, int32_t type);
int32_t evth_GetNowState(int32_t type);
int32_t APP_GetLastState();

// ---- transitions ------------------------------------------------------------------------------------

// The top module's next application type.
void APP_SetTopNextAppType(int32_t type);
int32_t APP_GetTopNextAppType();
constexpr uint32_t APP_SCREEN_CODE_TRANS = 0x80000039;
// The recording screens' codes: the optical finder's information screen and the live views.
constexpr uint32_t APP_SCREEN_CODE_FINDER = 0x8000007F;
constexpr uint32_t APP_SCREEN_CODE_LV = 0x80000079;

// The changes to recording, playback and power-off give the post's result (0 taken).
int32_t APP_TransToRec(int32_t info);
int32_t APP_TransToRecLv7();
int32_t APP_TransToPlay(int32_t info);
int32_t APP_TransToStgMenu(int32_t info);
int32_t APP_TransToMenu(int32_t info);
int32_t APP_TransToUsb();
// The same transition by its second name, as the menu calls it.
inline int32_t APP_TransToUsbWrap() { return APP_TransToUsb(); }
int32_t APP_TransToRepair(int32_t info);
int32_t APP_TransToPlayMenu(int32_t info);
void APP_TransToPlayInfo(int32_t info);  // next type 2
void APP_TransToType6();
// The playback application (type 10), with the extra parameter word.
void APP_TransToPlayApp(int32_t extra);
int32_t APP_TransToPowerOff();
// The error-screen transition with a stop cause (a boot into an error).
void APP_TransToError(int32_t stop_cause);
int32_t APP_JudgePlayType();

int32_t APP_GetTransInfoRec();
void APP_SetTransInfoRec(int32_t info);
int32_t APP_GetTransInfoPlay();
void APP_SetTransInfoPlay(int32_t info);
int32_t APP_GetTransInfoMenu();
void APP_SetTransInfoMenu(int32_t info);
int32_t APP_GetTransInfoStgMenu();
void APP_SetTransInfoStgMenu(int32_t info);
int32_t APP_GetTransInfoRepair();
void APP_SetTransInfoRepair(int32_t info);

// ---- requests to the mode task --------------------------------------------------------------------

// Asks the mode task for an application change; 1 (logged) when the request fails.
int32_t evth_Mode_ReqChangeApp(int32_t application, int32_t end_factor);
int32_t APP_GetLastRequestedApp();
int32_t APP_RequestUsbOutMode();
int32_t APP_ReqLiveViewChange(uint8_t kind, uint8_t mfc_state);
// The mode-control completion callback the system screens hand to the mode task; posts
// (0x501, event, {byte 1, byte 2}).
int32_t APP_ModeCtrlCallback(uint8_t* record);

// ---- flags, switches, jacks -------------------------------------------------------------------------

constexpr uint32_t APP_FLAG_APP_CHANGE = 0x01;
constexpr uint32_t APP_FLAG_USB_OUT = 0x02;
constexpr uint32_t APP_FLAG_DEVICE = 0x08;
constexpr uint32_t APP_FLAG_LV_CHANGE = 0x10;
constexpr uint32_t APP_FLAG_DRAW_SUSPENDED = 0x40;
void APP_SetAppFlag(uint32_t bits, uint8_t on);
uint32_t APP_GetAppFlag();

constexpr uint8_t APP_JACK_USB = 0x01;
constexpr uint8_t APP_JACK_HDMI = 0x02;
constexpr uint8_t APP_JACK_THIRD = 0x04;
void APP_SetJackState(uint8_t bits, uint8_t on);
uint8_t APP_GetJackState();
void APP_SetJackFlag(uint8_t value);
// The card drive the camera records to: drive 0 or 1, kept as setting 169 MEMORY_CARD 1 or 2.
int32_t APP_SetMediaDrive(uint8_t drive);
uint8_t APP_GetJackFlag();

// Switch and key states by kind: 1 main switch (1 on, 2 off), 2 LV/OVF, 3 AF/MF, 4 mode
// dial, 5 media switch, 6 key 39, 7 key 41, 8 key 43, 9 key 44, 10 key 49; 11 the key-32 flag.
constexpr int32_t APP_SW_MAIN = 1;
constexpr int32_t APP_SW_LV_OVF = 2;
constexpr int32_t APP_SW_AF_MF = 3;
constexpr int32_t APP_SW_MODE_DIAL = 4;
constexpr int32_t APP_SW_MEDIA = 5;
constexpr int32_t APP_SW_KEY39 = 6;
constexpr int32_t APP_SW_KEY41 = 7;
constexpr int32_t APP_SW_KEY43 = 8;
constexpr int32_t APP_SW_KEY44 = 9;
constexpr int32_t APP_SW_KEY49 = 10;
constexpr int32_t APP_SW_KEY32 = 11;
void APP_SetSwitchState(int32_t kind, uint8_t state);
uint8_t APP_GetSwitchState(int32_t kind);

// ---- mount, batteries, errors -----------------------------------------------------------------------

void APP_SetMountType(uint8_t type);
uint8_t APP_GetMountType();
bool APP_IsMountType2();
void APP_SetMountState(uint16_t state);
uint16_t APP_GetMountState();
void APP_SetMountFlags(uint8_t bits, uint8_t on);
uint8_t APP_GetMountFlags();
// The media checks the recording screens' idle states show a dialog for: bit 0 no card, bit 1
// the medium to be checked. Kept apart from the event manager's application status, whose
// bits 0 and 1 are the capture and the start-up (its routing and status events rely on them).
constexpr uint8_t APP_MEDIA_CHECK_NO_CARD = 0x01;
constexpr uint8_t APP_MEDIA_CHECK_MEDIUM = 0x02;
constexpr uint8_t APP_MEDIA_CHECK_BITS = 0x03;
void APP_SetMediaCheck(uint8_t bits, uint8_t on);
uint8_t APP_GetMediaCheck();

struct AppBatteryInfo {
    uint8_t presence;  // 0 absent, 1 present
    uint8_t type;      // 0..5
    uint8_t level;
    uint8_t level_class;  // 0 above 80, 1 above 50, 2 above 20, 3 above 0, 4 at 0
};
// The battery report's five bytes {status, level 1, kind 1, level 2, kind 2}.
void APP_SetBatteryInfo(const uint8_t* report);
const AppBatteryInfo* APP_GetBatteryInfo(int32_t which);  // 0 body, 1 grip

void evth_SetFakeBatteryStatus(const uint8_t* data);
uint8_t evth_GetFakeBatteryStatus();
void APP_SetThermalErrState(uint8_t value);  // 0..7 stored as 1..8
uint8_t APP_GetThermalErrState();
// The thermal notice a screen records for the thermal guide: notice n (0..7) stored as n + 1,
// 0 none.
void APP_SetThermalNotice(uint8_t notice);
uint8_t APP_GetThermalNotice();
// The lens as capture control reported it (setting 252 LENS_DETECT): 1 or 2 the kind of lens
// attached, 0 none or not reported yet.
uint8_t APP_GetLensState();
void APP_SetStopCause(uint8_t cause);
uint8_t APP_GetStopCause();
void APP_SetCaptRemain(uint32_t count);
uint32_t APP_GetCaptRemain();
void APP_SetMark7047(uint8_t value);
uint8_t APP_GetMark7047();
void APP_SetCaErrorByte(uint8_t value);
uint8_t APP_GetCaErrorByte();
void APP_SetVhState(uint8_t value);
uint8_t APP_GetVhState();
void APP_SetEyeState(uint8_t value);
uint8_t APP_GetEyeState();
void APP_SetRlInfo(uint8_t value);
uint8_t APP_GetRlInfo();
void APP_SetFlashType(uint8_t current, uint8_t previous);
uint8_t APP_GetFlashType();
uint8_t APP_GetPrevFlashType();
void APP_SetAsHwStatus(uint8_t value);
uint8_t APP_GetAsHwStatus();
void APP_SetOutputSignalType(uint8_t value);
uint8_t APP_GetOutputSignalType();
void APP_SetCaptHideFlag(uint8_t value);
uint8_t APP_GetCaptHideFlag();
void APP_SetCwbFlag(uint8_t value);
uint8_t APP_GetCwbFlag();
uint8_t APP_GetNewMenuFlag();
// The menu's UI colour code, kept for the other screens; APP_GetNewMenuFlag reads it back.
void APP_SetMenuColor(uint8_t colour);
// Status byte 92 (bit 0x4: the cleaning skips its battery check) and status word 200 (1: the
// stabiliser setting is forced on and grayed in the menu); 0 until a service sets them.
void APP_SetStat92(uint8_t value);
uint8_t APP_GetStat92();
void APP_SetStat200(uint32_t value);
uint32_t APP_GetStat200();
void APP_SetUserUpdateMark(uint8_t value);
uint8_t APP_GetUserUpdateMark();
bool APP_IsSetting169Two();
// Setting 169 read again (the card drive a drive change or the menu chose since the start):
// word 0 is 1 when it names the second medium; the mirror above follows it.
struct AppSetting169State {
    uint32_t is_two;
};
AppSetting169State APP_UpdateSetting169State();
uint8_t APP_GetSetting206();

// ---- busy counter and release lock ------------------------------------------------------------------

void APP_AddBusy();      // +1, release-lock factor 0x200000 set (any task)
void APP_ReleaseBusy();  // -1, the factor cleared at 0
uint8_t APP_GetBusyCount();
void APP_SetBusyOn();    // keeps the tick timer running
uint8_t APP_GetBusyFlag();
void APP_ClearBusyFlag();
// The count-down of the key and switch conversions: only while the custom white balance is
// off and release-lock bit 0 is set.
void APP_ReleaseBusyIfLocked();
void APP_SetRlFactor(uint32_t factors, uint8_t on);
// The white-balance screen's release-lock mask slot (255 none).
void APP_TakeWbRlMask();
void APP_ReleaseWbRlMask();
uint8_t APP_GetWbRlMaskSlot();

// ---- settings ---------------------------------------------------------------------------------------

// Reads a setting's effective value; logs and gives 1 when the read fails.
int32_t evth_Stg_GetValue(uint32_t id, uint8_t* out);
int32_t evth_Stg_SetValue(uint32_t id, uint8_t value);
void evth_Stg_SetGrinTriggerOff();
// The settings screens' cache: a byte per setting (187 when the read failed).
void APP_StgCacheLoad(uint32_t id);
uint8_t APP_StgCacheGet(uint32_t id);
void APP_StgCacheSet(uint32_t id, uint8_t value);
int32_t APP_StgCacheStore(uint32_t id);
// The tab menu's spin memory: ten rows of 8 bytes; 1 for a row above 9.
int32_t APP_SetSpinMemory(uint32_t row, const uint8_t* bytes);
const uint8_t* APP_GetSpinMemory(uint32_t row);

// ---- further operations of the screens --------------------------------------------------------------

void APP_ResetPlaySettings();
void APP_SavePlaySettings();
void APP_SyncAppState();
void APP_DisplayCheck();
void APP_MountRefresh();
int32_t APP_MovieCheck();
bool APP_IsMediaSelectItemEnabled();
// What a delete acts on, as the file server numbers it: the current object (kind 1) while a
// medium is mounted, the shot kept without a medium (kind 8) when none is (mount type 0) or
// the mount is of type 3; 0 when the file server has none.
uint32_t APP_GetDeleteTargetCount();
int32_t APP_StateConsistencyRecord();
// The power-off check of the settings screens' progress: true when the consistency record above finds
// everything clean (the power switch caused the stop, no display bit but 0x02, no hide bit but bit 31).
bool APP_CheckPowerOffOperation();
// The bracket reset: capture control's command 51 with the application's completion (the post's result).
int32_t APP_ReqResetBracket();
void APP_SelfTimerCancel();
// The debug monitor's view of the block: {address, size, event history, its size}.
struct AppStatusDescriptor {
    const void* block;
    uint32_t size;
    const void* history;
    uint32_t history_size;
};
AppStatusDescriptor APP_GetStatusDescriptor();
// The debug dialog lists of handler 15000: 0 when the item has no dialog.
uint16_t APP_DebugDialogOf(uint32_t group, uint32_t item);
// The repair transition value of media events 16581-16584 (0 other events).
int32_t APP_RepairTransitionOf(uint32_t event);
// The person said no to the repair of the MP4 movies another device changed on the medium
// in the slot: the medium's next notices that ask for it are not put to the person again
// until the medium is unmounted (taken out, formatted, lent to a computer).
void APP_SetMp4RepairDeclined(bool declined);
bool APP_IsMp4RepairDeclined();
// Whether the mount's notice of a usable medium (0x8015, scene event 16584) puts the repair
// to the person, the same whether it comes while the application starts or after: false when
// the medium's state cannot be read or its needs are the movie key's (the movie release lock
// freed where the state is unknown or the person declined that repair).
bool APP_MountNoticeAsksRepair();
// The media server holds the information of a mounted medium: false from the removal's unmount
// (or before the first mount) until the next mount has read the new medium.
bool APP_IsMediumInfoKnown();
// The restore the flash's journals keep waits for another card than the mounted one (the
// medium's restore need 2): nothing to ask of this card.
bool APP_IsRestoreAnotherCards();

// ---- display mute and mount dialogs ----------------------------------------------------------------

void APP_MuteReset();
void APP_SetScreenCode(uint32_t code);
uint32_t APP_GetScreenCode();
void APP_SetScreenStateBit(uint32_t bits, uint8_t on);
uint32_t APP_GetScreenStateBits();
void APP_SetScreenFlagEx(uint32_t type, uint8_t on);
void APP_SetDisplayBit(uint32_t bit, uint8_t on);
uint32_t APP_GetDisplayBits();
// Applies the display bits that wait for the next render.
void APP_ApplyPendingDisplayBits();
// The completion of a display-mute request (scene event 4014): payload {result bits, status}.
// Status 4 (the display control is busy) asks for the pending requests again a tick later,
// through APP_MuteRetry in the application task.
int32_t APP_MuteCompletion(const uint8_t* payload);
void APP_MuteRetry();
void APP_SetMuteActive(uint8_t active);
void APP_SetDialogShown(uint8_t shown);
uint8_t APP_GetDialogShown();

void evth_MountErrDlgDispReq();
void evth_BootMountErrDlgDispReq();
void APP_RefreshMountDialog();

// ---- dialog gates and beep --------------------------------------------------------------------------

int32_t APP_DlgListenerGate(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2);
int32_t APP_DlgIsNot601();
int32_t APP_DlgIsE03();
void APP_DlgBeep(uint16_t dialog_id);
uint32_t dlg_SetFactor(uint32_t bits, uint32_t off);

// The application's last error code (dialog 2818 prints it); 0 while none was kept.
uint32_t APP_GetLastErrorCode();
void APP_SetLastErrorCode(uint32_t code);
// After a format: 1 when the drive information of the current medium cannot be read, else 0.
// The file server's drive information is not served yet: nothing to report, 0.
int32_t APP_CheckFormatResult();
