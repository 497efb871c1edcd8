// What every state of the tabbed menu shares (the common model): the reaction to keys and
// events that leave the menu, the hiding of guides, the menu dialog id and the last
// transition; the menu's initialisation (state 501) and the menu dialog states 590-596; and
// the sub-models the execute items run (format, folders, language, cleaning, pixel mapping,
// reset, the CEC confirmation, the value spins). Application task only, except the
// completion callbacks, which run in the servers' tasks and only store a word and post an
// application event.
//
// Handlers take the listener context and answer 0 (handled) or 1 (failed; the listener then
// answers the event id). The state rows of all these states are in appTabMenu_MdlStateTbl;
// appTabMenu_CmnMdl_EventTbl holds the common events and is the parent table of every
// state's handler table.
#pragma once

#include <cstdint>

#include "app/core/app/app_evth.h"

// Scene events of the models (the menu scenario hands 9100, 9101 and 9206 back to the
// listener; the running model's table names the state they lead to).
constexpr uint32_t MENU_EVENT_CONFIRMED = 9100;
constexpr uint32_t MENU_EVENT_MODEL_DONE = 9101;
constexpr uint32_t MENU_EVENT_TRANS_OTHER = 9206;
constexpr uint32_t MENU_EVENT_DLG_TIMEOUT = 9200;
constexpr uint32_t MENU_EVENT_DLG_ERROR = 9201;
constexpr uint32_t MENU_EVENT_DLG_ONE_BUTTON = 9202;
constexpr uint32_t MENU_EVENT_DLG_TWO_BUTTON = 9203;
constexpr uint32_t MENU_EVENT_DLG_PROGRESS = 9204;
constexpr uint32_t MENU_EVENT_DLG_RESULT = 9208;
constexpr uint32_t MENU_EVENT_COLOUR = 9210;

// Menu transition information (why the application entered the menu).
constexpr int32_t MENU_TRANS_REC = 0;
constexpr int32_t MENU_TRANS_PLAY = 1;
constexpr int32_t MENU_TRANS_PLAY_MENU = 2;
constexpr int32_t MENU_TRANS_CEC = 3;
constexpr int32_t MENU_TRANS_RETURN = 4;
constexpr int32_t MENU_TRANS_MODE_DIAL = 16;

extern const EvthHandlerTable appTabMenu_CmnMdl_EventTbl;
// States 501, 557, 510-513, 515-517, 525-527, 531, 536, 540-541, 545-547, 550-552, 555,
// 560-561, 590-596, 680, 685, 690 and 695-697; zero-terminated.
extern const EvthStateRow appTabMenu_MdlStateTbl[];

// ---- common model --------------------------------------------------------------------------------

int32_t menu_HideDialog();
// Hands the camera over to a settings screen of `kind` that comes back into the menu (the
// menu's "return" entry then reopens its list); every other way out of the menu leaves
// nothing to come back to.
void menu_HandOverToSettings(int32_t kind);
// The settings screens left for somewhere other than the menu (recording, playback, power
// off...): the hand-over is over, and a later "return" has no list to reopen.
void menu_EndHandOver();
int32_t appTabMenu_CmnMdl_StartDlg(int32_t dialog_id, uint32_t scene_event);
void appTabMenu_CmnMdl_SetExeDlgId(int32_t dialog_id);
int32_t appTabMenu_CmnMdl_GetExeDlgId();
void appTabMenu_CmnMdl_SetLastTransInfo(int32_t info);
int32_t appTabMenu_CmnMdl_GetLastTransInfo();
// Widens each byte to a 16-bit unit and ends with a zero unit; `units` counts the room.
int32_t appTabMenu_CmnMdl_StringConvJisToUni(const char* text, uint16_t* out, uint32_t units);
// Posts a scene event through the current screen context: 0 posted, 1 not.
int32_t appTabMenu_CmnMdl_Post(uint32_t event);
// Whether recording is active (bit 0x1 of the application's recording activity).
int32_t appTabMenu_CmnMdl_IsRecActive();
// The running model: its ready state (0 none); 9100, 9101 and 9206 lead to its next states.
void appTabMenu_CmnMdl_SetModel(int32_t ready_state);
int32_t appTabMenu_CmnMdl_GetModel();

int32_t appTabMenu_CmnMdl_PowerOff(const EvthContext* ctx);
int32_t appTabMenu_CmnMdl_SystemStandby(const EvthContext* ctx);
int32_t appTabMenu_CmnMdl_ApoTimeOut(const EvthContext* ctx);
int32_t appTabMenu_CmnMdl_TransRecInfo(const EvthContext* ctx);
int32_t appTabMenu_CmnMdl_TransRecInfo_Telecon(const EvthContext* ctx);
int32_t appTabMenu_CmnMdl_TransRecInfo_Direct(const EvthContext* ctx);
int32_t appTabMenu_CmnMdl_TransRecInfo_Popup(const EvthContext* ctx);
int32_t appTabMenu_CmnMdl_TransRecInfo_Expmode(const EvthContext* ctx);
int32_t appTabMenu_CmnMdl_TransRecInfo_Kind5(const EvthContext* ctx);
int32_t appTabMenu_CmnMdl_TransMovieRecInfo(const EvthContext* ctx);
int32_t appTabMenu_CmnMdl_TransRepairInfo(const EvthContext* ctx);
int32_t appTabMenu_CmnMdl_PushDriveKey(const EvthContext* ctx);
int32_t appTabMenu_CmnMdl_PushIsoKey(const EvthContext* ctx);
int32_t appTabMenu_CmnMdl_PushTlrKey(const EvthContext* ctx);
int32_t appTabMenu_CmnMdl_PushExpCmpKey(const EvthContext* ctx);
int32_t appTabMenu_CmnMdl_PushFnKey(const EvthContext* ctx);
int32_t appTabMenu_CmnMdl_PushPlayKey(const EvthContext* ctx);
int32_t appTabMenu_CmnMdl_PushMenuKey(const EvthContext* ctx);
int32_t appTabMenu_CmnMdl_UsbIn(const EvthContext* ctx);
int32_t appTabMenu_CmnMdl_UsbOut(const EvthContext* ctx);
int32_t appTabMenu_CmnMdl_BackToPlay(const EvthContext* ctx);
int32_t appTabMenu_CmnMdl_CecMenu(const EvthContext* ctx);
int32_t appTabMenu_CmnMdl_HdmiReqRedraw(const EvthContext* ctx);
// 9100, 9101, 9206: enters the state the running model's table gives for the event.
int32_t appTabMenu_CmnMdl_ModelStep(const EvthContext* ctx);
// Acts on a held event with its common handler; events without one post 9000.
int32_t appTabMenu_CmnMdl_ActOnEvent(const EvthContext* ctx, uint32_t event);

// ---- initialisation, colour, menu dialogs ----------------------------------------------------------

int32_t tabMenu_InitMdl_InitStateEntry(const EvthContext* ctx);
int32_t tabMenu_ColorStateEntry(const EvthContext* ctx);
int32_t tabMenu_DlgMdl_TimeOutDlgStateEntry(const EvthContext* ctx);
int32_t tabMenu_DlgMdl_TimeOutDlgTimeOut(const EvthContext* ctx);
int32_t tabMenu_DlgMdl_NonTimeOutDlgStateEntry(const EvthContext* ctx);
int32_t tabMenu_DlgMdl_OneBtnDlgStateEntry(const EvthContext* ctx);
int32_t tabMenu_DlgMdl_OneBtnDlgExec(const EvthContext* ctx);
int32_t tabMenu_DlgMdl_TwoBtnDlgStateEntry(const EvthContext* ctx);
int32_t tabMenu_DlgMdl_TwoBtnDlgKeyUp(const EvthContext* ctx);
int32_t tabMenu_DlgMdl_TwoBtnDlgKeyDown(const EvthContext* ctx);
int32_t tabMenu_DlgMdl_TwoBtnDlgExec(const EvthContext* ctx);
int32_t tabMenu_DlgMdl_TwoBtnDlgCancel(const EvthContext* ctx);
int32_t tabMenu_DlgMdl_ProgExeDlgStateEntry(const EvthContext* ctx);
int32_t tabMenu_DlgMdl_ProgExeDlgUpdate(const EvthContext* ctx);
int32_t tabMenu_DlgMdl_ProgExeDlgCancel(const EvthContext* ctx);
int32_t tabMenu_DlgMdl_ProgCancelWaitDlgStateEntry(const EvthContext* ctx);
int32_t tabMenu_DlgMdl_AfterProgDlgStateEntry(const EvthContext* ctx);

// ---- sub-models ------------------------------------------------------------------------------------

// The held cancel event of a running operation, by priority (3392 < 3801 < 3302).
void appTabMenu_FmtMdl_SetCancelEpsEvtId(uint32_t event);
uint32_t appTabMenu_FmtMdl_GetCancelEpsEvtId();
int32_t tabMenu_FmtMdl_CheckHighPriorityEvent(uint32_t held, uint32_t event);

int32_t tabMenu_FmtMdl_ReadyStateEntry(const EvthContext* ctx);
int32_t tabMenu_FmtMdl_RunningStateEntry(const EvthContext* ctx);
int32_t tabMenu_FmtMdl_FormatCB(int32_t result);
int32_t tabMenu_FmtMdl_Remember(const EvthContext* ctx);
int32_t appTabMenu_FmtMdl_ProgressUpdate(const EvthContext* ctx);
int32_t appTabMenu_FmtMdl_FinishFormat(const EvthContext* ctx);
int32_t appTabMenu_FmtMdl_ProgressUpdateFin(const EvthContext* ctx);
int32_t tabMenu_FmtMdl_ResultStateEntry(const EvthContext* ctx);
int32_t tabMenu_FmtMdl_TransOtherStateEntry(const EvthContext* ctx);
// The format words (tests and the progress dialog): result, running, progress.
int32_t tabMenu_FmtMdl_GetResult();
int32_t tabMenu_FmtMdl_IsRunning();
uint8_t tabMenu_FmtMdl_GetProgress();

int32_t menu_NewFolderItem_ReadyStateEntry(const EvthContext* ctx);
int32_t menu_NewFolderItem_RunningStateEntry(const EvthContext* ctx);
int32_t menu_NewFolderItem_FinishMakeImageFolder(const EvthContext* ctx);
int32_t menu_NewFolderItem_ResultStateEntry(const EvthContext* ctx);
int32_t menu_SelectFolderItem_RunningStateEntry(const EvthContext* ctx);
int32_t menu_SelectFolderItem_KeyUp(const EvthContext* ctx);
int32_t menu_SelectFolderItem_KeyDown(const EvthContext* ctx);
int32_t menu_SelectFolderItem_RunningStateKeySet(const EvthContext* ctx);
int32_t menu_SelectFolderItem_RunningStateRecFolderAssignFinish(const EvthContext* ctx);
// Layer 2's set on SELECT_FOLDER: assigns the chosen folder and waits for the file server's
// answer (at most MENU_FOLDER_ASSIGN_TIMEOUT_MS). 1 assigned; 0 refused or not answered in
// time (traced "FILE_CTRL_AssignRecFolder Failed"), or while recording (dialog 3586).
constexpr int64_t MENU_FOLDER_ASSIGN_TIMEOUT_MS = 3000;
int32_t menu_Layer2_SelectFolder(int32_t dynamic_item);
// The folder-available flag, refreshed from the file server.
void menu_SelectFolderItem_RefreshFolderState();
int32_t menu_SelectFolderItem_IsFolderAvailable();
int32_t menu_FolderNameItem_ReadyStateEntry(const EvthContext* ctx);
int32_t menu_FolderNameItem_RunningStateEntry(const EvthContext* ctx);
int32_t menu_FolderNameItem_SetFolderForm(uint8_t value);
// Asks the file server for a folder form (1 standard, 0 date); its answer is scene event 4658.
int32_t menu_FolderNameItem_RequestFolderForm(uint32_t form);
int32_t menu_FolderNameItem_FinishFolderForm(const EvthContext* ctx);
int32_t menu_FolderNameItem_RecFolderAssignFinish(const EvthContext* ctx);
int32_t menu_FolderNameItem_ResultStateEntry(const EvthContext* ctx);
// The folder texts widened to UTF-16 (an empty text when there is none); `units` of room.
int32_t menu_FolderNameItem_GetCurrentRecFolderNameTxt(uint16_t* out, uint32_t units);
int32_t menu_FolderNameItem_GetFolderSelectSpinItemTxt(int32_t spin_id, uint16_t* out, uint32_t units);
// Clears the folder models' data (menu start).
void menu_FolderModels_Clear();
// The folder the last new-folder run made (dialog 1028 shows it).
struct DlgFolder;
const DlgFolder* menu_NewFolderItem_GetCreatedFolder();

int32_t appTabMenu_SpinMdl_Init();
int32_t appTabMenu_SpinMdl_SetItemStgData(int32_t row, int32_t item);
int32_t appTabMenu_SpinMdl_GetItemStgData(int32_t row);
void appTabMenu_SpinMdl_InitItemStgData();

int32_t tabMenu_LangMdl_RunningStateEntry(const EvthContext* ctx);
int32_t tabMenu_LangMdl_KeyUp(const EvthContext* ctx);
int32_t tabMenu_LangMdl_KeyDown(const EvthContext* ctx);
int32_t tabMenu_LangMdl_RunningStateKeySet(const EvthContext* ctx);
int32_t tabMenu_ClnMdl_ReadyStateEntry(const EvthContext* ctx);
int32_t tabMenu_ClnMdl_RunningStateEntry(const EvthContext* ctx);
int32_t tabMenu_ClnMdl_StartCleaning(const EvthContext* ctx);
int32_t tabMenu_ClnMdl_RunningBClockErr(const EvthContext* ctx);
int32_t tabMenu_ClnMdl_RunningThermalErr(const EvthContext* ctx);
int32_t tabMenu_ClnMdl_PowerOff(const EvthContext* ctx);
int32_t tabMenu_ClnMdl_UsbChange(const EvthContext* ctx);  // 3801, 3802
int32_t tabMenu_ClnMdl_ModeDial(const EvthContext* ctx);   // 3392
int32_t tabMenu_OneBtnDlgStateEntry(const EvthContext* ctx);
int32_t tabMenu_PixMapMdl_ReadyStateEntry(const EvthContext* ctx);
int32_t tabMenu_PixMapMdl_RunningStateEntry(const EvthContext* ctx);
int32_t tabMenu_PixMapMdl_HoldEvent(const EvthContext* ctx);
int32_t tabMenu_PixMapMdl_FinishPixcelMapping(const EvthContext* ctx);
int32_t tabMenu_PixMapMdl_ResultStateEntry(const EvthContext* ctx);
int32_t tabMenu_RstMdl_ReadyStateEntry(const EvthContext* ctx);
int32_t tabMenu_RstMdl_RunningStateEntry(const EvthContext* ctx);
int32_t tabMenu_RstMdl_FinishReset(const EvthContext* ctx);
int32_t tabMenu_RstMdl_FinishFolderForm(const EvthContext* ctx);
int32_t tabMenu_RstMdl_RecFolderAssignFinish(const EvthContext* ctx);
int32_t tabMenu_RstMdl_HoldUsb(const EvthContext* ctx);
int32_t tabMenu_CecMdl_ReadyStateEntry(const EvthContext* ctx);
int32_t tabMenu_CecMdl_RunningStateEntry(const EvthContext* ctx);
int32_t tabMenu_CecMdl_Finish(const EvthContext* ctx);
// Value spins: 680 to playback; 685 the layer-2 spin (answers 1, draws nothing); 690 the
// print-paper spin; 695 the playback screens' menu request; 696 and 697 entry only.
int32_t tabMenu_SpinMdl_PlayStateEntry(const EvthContext* ctx);
int32_t tabMenu_SpinMdl_ValueStateEntry(const EvthContext* ctx);
int32_t tabMenu_SpinMdl_ValueUp(const EvthContext* ctx);
int32_t tabMenu_SpinMdl_ValueDown(const EvthContext* ctx);
int32_t tabMenu_SpinMdl_ValueSet(const EvthContext* ctx);
int32_t tabMenu_SpinMdl_PrintStateEntry(const EvthContext* ctx);
int32_t tabMenu_SpinMdl_PrintUp(const EvthContext* ctx);
int32_t tabMenu_SpinMdl_PrintDown(const EvthContext* ctx);
int32_t tabMenu_SpinMdl_PrintSet(const EvthContext* ctx);
int32_t tabMenu_SpinMdl_PlayMenuStateEntry(const EvthContext* ctx);
int32_t tabMenu_SpinMdl_EmptyStateEntry(const EvthContext* ctx);
int32_t tabMenu_RstMdl_ResultStateEntry(const EvthContext* ctx);
