// The settings module (application type 21): one listener, one state table and the common
// handlers and models every settings screen runs on. Its frame enters the module (the
// live-view / finder judgement, the top branch, the branch by settings kind) and leaves it
// (the target, the live-view stop judgement, the module change); the screen-status model
// moves cursors over item trees in windows of rows; the backups keep what a screen changes
// live so that a cancel writes it back. Everything here runs in tsk_app.
#pragma once

#include <cstdint>

#include "app/core/app/app_evth.h"

// ---- scene events the settings scenario answers with a state entry --------------------------------

constexpr uint32_t QVT_STG_LAYER1_START = 12000;
constexpr uint32_t QVT_STG_LAYER2_START = 12001;
constexpr uint32_t QVT_STG_DLG_CHECK_START = 12011;
constexpr uint32_t QVT_STG_DLG_ERR_START = 12012;
constexpr uint32_t QVT_STG_PROGEXE_START = 12013;
constexpr uint32_t QVT_STG_PROGCANCEL_START = 12014;
constexpr uint32_t QVT_STG_JUDGE_LV_OVF_CHG_START = 12050;
constexpr uint32_t QVT_STG_TOPBRANCH_START = 12101;
constexpr uint32_t QVT_STG_FN_START = 12102;
constexpr uint32_t QVT_STG_STG_START = 12103;
constexpr uint32_t QVT_STG_PLAYJUMP_START = 12413;
constexpr uint32_t QVT_CHG_LV_OVF = 5502;
// The screens' start events; those without an id of their own are 12200 plus the settings
// kind that first names the screen.
constexpr uint32_t QVT_STG_SCREEN_START_BASE = 12200;
constexpr uint32_t QVT_STG_FLASH_START = 12201;
constexpr uint32_t QVT_STG_AF_START = 12202;
constexpr uint32_t QVT_STG_WB_START = 12203;
constexpr uint32_t QVT_STG_METERING_START = 12204;
constexpr uint32_t QVT_STG_AFAREA_START = 12205;
constexpr uint32_t QVT_STG_TLR_START = 12206;
constexpr uint32_t QVT_STG_DRIVE_START = 12207;
constexpr uint32_t QVT_STG_ISO_START = 12208;
constexpr uint32_t QVT_STG_EXPOSURE_START = 12209;
constexpr uint32_t QVT_STG_MOODSTYLE_START = 12210;
constexpr uint32_t QVT_STG_FLASHCOMPENS_START = 12211;
constexpr uint32_t QVT_STG_LCDBRIGHTNESS_START = 12212;
constexpr uint32_t QVT_STG_DATETIME_START = 12213;
constexpr uint32_t QVT_STG_AREA_START = 12417;
constexpr uint32_t QVT_STG_FACE_START = 12215;
constexpr uint32_t QVT_STG_GRIN_START = 12216;
constexpr uint32_t QVT_STG_DELETE_START = 12219;
constexpr uint32_t QVT_STG_PROTECT_START = 12220;
constexpr uint32_t QVT_STG_DPOF_START = 12222;
constexpr uint32_t QVT_STG_INDEX_START = 12224;
constexpr uint32_t QVT_STG_SLIDESHOW_START = 12228;
constexpr uint32_t QVT_STG_ONEFRAME_START = 12248;
constexpr uint32_t QVT_STG_VIEWCHANGE_START = 12414;
constexpr uint32_t QVT_STG_EXPOSUREMODE_START = 12416;
constexpr uint32_t QVT_STG_AREA_TIMER_TIMEOUT = 12418;
constexpr uint32_t QVT_STG_EXPOSUREMODE_UPDATE_START = 12419;
constexpr uint32_t QVT_STG_DATE_SETUP_START = 12240;
constexpr uint32_t QVT_STG_DATE_SETUP_CHECK_DLG_START = 12241;
// The dialog's answers.
constexpr uint32_t QVT_DLG_SELECT_EXEC = 4141;
constexpr uint32_t QVT_DLG_SELECT_CANCEL = 4142;

// The frame's states.
constexpr uint32_t STG_STATE_COLOUR = 3103;
constexpr uint32_t STG_STATE_JUDGE_OVF_LV_CHG = 3101;
constexpr uint32_t STG_STATE_TOPBRANCH = 3102;
constexpr uint32_t STG_STATE_STGBRANCH = 3200;
constexpr uint32_t STG_STATE_PLAYJUMP = 3561;
constexpr uint32_t STG_STATE_JUDGE_LV_STOP = 3011;
constexpr uint32_t STG_STATE_CHG = 3020;

// Settings kinds with a name of their own.
constexpr int32_t APP_START_STG_DATE_BOOT = 14;
constexpr int32_t STG_KIND_FROM_CWB = 40;
constexpr int32_t STG_KIND_QUICK_FUNCTION = 41;
// The one-frame display screen, which no other kind opens.
constexpr int32_t STG_KIND_ONE_FRAME = 42;

// ---- item trees and screen status -------------------------------------------------------------------

constexpr uint32_t STG_ITEM_END = 255;
constexpr uint32_t STG_NO_SETTING = 0x7fff;
constexpr uint32_t STG_BACKUP_ENTRIES = 100;

// One row of a settings list; a list ends with {255, 0x7fff, 187, 0, null}.
struct StgItem {
    uint32_t id;
    uint32_t setting;
    uint32_t value;  // low byte: the value the row stands for; 187: a branch to its child list
    uint32_t reserved;
    const StgItem* child;
};
#define STG_ITEM_LIST_END {STG_ITEM_END, STG_NO_SETTING, STG_NO_VALUE, 0, nullptr}

struct StgScreenSts {
    int32_t levels;  // 1..3; 0 or less: nothing to track
    int32_t mode;
    int32_t cursor1, top1, cursor2, top2, cursor3, top3;
};

struct StgBackupEntry {
    uint32_t setting;  // 0: free
    uint32_t value;
};
extern uint8_t main_setting_store_using;
extern uint8_t partial_setting_store_using;

int32_t mdl_stgcmn_ItemCount(const StgItem* list);
int32_t mdl_stgcmn_GetCurrentItemIndex(const StgItem* list);
void mdl_stgcmn_ScrollPrev(int32_t cursor, int32_t* top, int32_t window, int32_t count);
void mdl_stgcmn_ScrollNext(int32_t cursor, int32_t* top, int32_t window, int32_t count, bool not_wrapped);
void mdl_stgcmn_InitScreenSts(const StgItem* items, const uint8_t* windows, StgScreenSts* sts);
void mdl_stgcmn_CursorPrevScreenStsLevel1(const StgItem* items, const uint8_t* windows, StgScreenSts* sts);
void mdl_stgcmn_CursorNextScreenStsLevel1(const StgItem* items, const uint8_t* windows, StgScreenSts* sts);
void mdl_stgcmn_CursorPrevScreenStsLevel2(const StgItem* items, const uint8_t* windows, StgScreenSts* sts);
void mdl_stgcmn_CursorNextScreenStsLevel2(const StgItem* items, const uint8_t* windows, StgScreenSts* sts);
void mdl_stgcmn_CursorPrevScreenStsLevel3(const StgItem* items, const uint8_t* windows, StgScreenSts* sts);
void mdl_stgcmn_CursorNextScreenStsLevel3(const StgItem* items, const uint8_t* windows, StgScreenSts* sts);
void mdl_stgcmn_ApplyScreenSts(const StgItem* items, const StgScreenSts* sts);
// level 1, 2, 3, or 255 for all.
void mdl_stgcmn_ClearScreenStsLevel(StgScreenSts* sts, int32_t level);
const StgItem* mdl_stgcmn_GetLevel3List(const StgItem* items, const StgScreenSts* sts, uint8_t* no_list, uint8_t* last);
// The selected rows of a status (null when the level has no list).
const StgItem* mdl_stgcmn_Level2List(const StgItem* items, const StgScreenSts* sts);
const StgItem* mdl_stgcmn_Level3ListOf(const StgItem* items, const StgScreenSts* sts);
int32_t mdl_stgcmn_StopDlgTimer();

int32_t mdl_stgcmn_CollectSettings(const StgItem* items, StgBackupEntry* store);
void mdl_stgcmn_ClearBackup();
void mdl_stgcmn_BackupSetting(const StgItem* items);
void mdl_stgcmn_BackupSettingPartial(const StgItem* items);
void mdl_stgcmn_RestoreSetting();
void mdl_stgcmn_RestoreSettingPartial();
void mdl_stgcmn_RestoreSettingInternal(StgBackupEntry* store);
// The stores as they are now (for the screens' traces and the tests).
const StgBackupEntry* mdl_stgcmn_MainStore();
const StgBackupEntry* mdl_stgcmn_PartialStore();

// ---- target, flags, pending event --------------------------------------------------------------------

void evth_stgcmn_SetTargetID(int32_t target);
int32_t evth_stgcmn_GetTargetID();
void evth_stgcmn_SetTargetQvtEvent(uint32_t event);
uint32_t evth_stgcmn_GetTargetQvtEvent();
// The target a new high-priority event (media key, USB in, power off) leaves for beside the
// one pending; 0 when nothing was pending (the new one is then pending).
int32_t evth_stgcmn_CheckHighPriorityEvent(uint32_t event);

void appstg_SetFromPlayFlag(uint8_t on);
uint8_t appstg_GetFromPlayFlag();
void appstg_SetDirectRecFlag(uint8_t on);
uint8_t appstg_GetDirectRecFlag();
void appstg_SetDateBootFlag(uint8_t on);
uint8_t appstg_GetDateBootFlag();
void appstg_SetFromCwbFlag(uint8_t on);
uint8_t appstg_GetFromCwbFlag();
void appstg_SetQuickFuncFlag(uint8_t on);
uint8_t appstg_GetQuickFuncFlag();
void appstg_SetCwbFromQuickFlag(uint8_t on);
uint8_t appstg_GetCwbFromQuickFlag();
void appstg_SetAnimKind(int32_t kind);
int32_t appstg_GetAnimKind();
struct StgAreaHandover {
    uint8_t area;
    uint32_t word;
    uint8_t summer;
};
void appstg_SetAreaHandover(const StgAreaHandover* handover);
// 1 with the outputs filled once the area screen stored them, else 0.
int32_t appstg_GetAreaHandover(StgAreaHandover* handover);

bool appstg_IsLiveView();
bool appstg_GetFrontDialStep(uint32_t event);
bool appstg_IsQuickFunctionTrans();

// The value-apply flag (lock semaphore 29): 1 done, 0 when the semaphore call failed.
int32_t evth_stgcmn_WaitForValueApplyFlag();
int32_t evth_stgcmn_ReleaseValueApplyFlag();

// ---- common handlers --------------------------------------------------------------------------------

int32_t evth_stgcmn_HideDialog();
int32_t evth_stgcmn_ChgRecNormal(const EvthContext* ctx);
int32_t evth_stgcmn_ChgRecNormalDlg(const EvthContext* ctx);
int32_t evth_stgcmn_ChgMovieRecNormal(const EvthContext* ctx);
int32_t evth_stgcmn_ChgRecLocalFrameSelect(const EvthContext* ctx);
int32_t evth_stgcmn_ChgRecLvMain(const EvthContext* ctx);
int32_t evth_stgcmn_ChgRecLvMainDlg(const EvthContext* ctx);
int32_t evth_stgcmn_ChgRecTelecon(const EvthContext* ctx);
int32_t evth_stgcmn_ChgRecTeleconDlg(const EvthContext* ctx);
int32_t evth_stgcmn_ChgRecPopup(const EvthContext* ctx);
int32_t evth_stgcmn_ChgRecPopupDlg(const EvthContext* ctx);
int32_t evth_stgcmn_ChgRecExpmode(const EvthContext* ctx);
int32_t evth_stgcmn_ChgRecAEL(const EvthContext* ctx);
int32_t evth_stgcmn_ChgLens(const EvthContext* ctx);
int32_t evth_stgcmn_ChgPlay(const EvthContext* ctx);
int32_t evth_stgcmn_ChgPlaySlideShow(const EvthContext* ctx);
int32_t evth_stgcmn_CecPlayIndex(const EvthContext* ctx);
int32_t evth_stgcmn_CecPlaySlideShow(const EvthContext* ctx);
int32_t evth_stgcmn_ChgMenu(const EvthContext* ctx);
int32_t evth_stgcmn_USB_IN(const EvthContext* ctx);
int32_t evth_stgcmn_USB_OUT(const EvthContext* ctx);
int32_t evth_stgcmn_ChgISO(const EvthContext* ctx);
int32_t evth_stgcmn_ChgDrive(const EvthContext* ctx);
int32_t evth_stgcmn_ChgTLR(const EvthContext* ctx);
int32_t evth_stgcmn_ChgCWB(const EvthContext* ctx);
int32_t evth_stgcmn_ChgExpCmp(const EvthContext* ctx);
int32_t evth_stgcmn_ChgRecFn(const EvthContext* ctx);
int32_t evth_stgcmn_ChgAPO(const EvthContext* ctx);
int32_t evth_stgcmn_ChgPreOff(const EvthContext* ctx);
int32_t evth_stgcmn_ChgCecStandby(const EvthContext* ctx);
int32_t evth_stgcmn_ChgStgCecMenu(const EvthContext* ctx);
int32_t evth_stgcmn_ChgStgReapir(const EvthContext* ctx);
int32_t evth_stgcmn_StartHelpGuide(const EvthContext* ctx);
int32_t evth_stgcmn_jobFuncNOP(const EvthContext* ctx);
int32_t evth_stgcmn_SetDispOffOnPowerOff(const EvthContext* ctx);
int32_t evth_stgcmn_JumpQuickFunction(const EvthContext* ctx, int32_t direction);
// The key feedback of a settings screen: k 1 cancel, 2 DEL, 3 set, 4 up, 5 down, 6 left, 7 right.
void appstg_SetKeySound(uint32_t key);

// The exit bindings the recording setting screens' layer states chain to (which chain on to
// the remote-commander keys), and the remote-commander keys alone.
extern const EvthHandlerTable kStgRecExitTable;
extern const EvthHandlerTable kStgRemoteKeyTable;

// ---- frame entry points --------------------------------------------------------------------------------

int32_t app_playmenu(const EvthContext* ctx);
int32_t appStg_JudgeOvfLvChgEntry(const EvthContext* ctx);
int32_t appStg_TopBranchEntry(const EvthContext* ctx);
int32_t appStg_StgBranchEntry(const EvthContext* ctx);
int32_t appStg_JudgeLvStopEntry(const EvthContext* ctx);
int32_t appStg_ChgStateEntry(const EvthContext* ctx);
int32_t stg_Branch_HandleInit(const EvthContext* ctx);
int32_t appStg_MuteOffSetFin(const EvthContext* ctx);
int32_t appStg_MuteReleaseFin(const EvthContext* ctx);
int32_t appStg_OvfLvChgFin(const EvthContext* ctx);
// A finished live-view / finder switch (result 0 finder, 1 live view, 2 direct): LV_OVF_STATUS
// and its notification stored, the display back on; 1 for another result or a failed write.
int32_t appstg_StoreLvOvfResult(uint8_t result);
// The handler an event has in the exit bindings of the recording setting screens (null none).
EvthHandler evth_stgcmn_ExitHandlerOf(uint32_t event);
// The exit bindings for a dialog state: each erases the dialog, then leaves as the binding does.
int32_t evth_stgcmn_DlgExit(const EvthContext* ctx);
extern const EvthHandlerTable kStgDlgExitTable;
int32_t appStg_SetCancelFactor(const EvthContext* ctx);
// The menu exit: the menu's page 16 for exposure-mode kinds 37 and 38, else page 4.
int32_t appStg_SetMenuTransInfo();

// ---- the view ------------------------------------------------------------------------------------------

constexpr uint32_t STG_VIEW_KIND = 21;
int32_t view_Stg(void* data);
int32_t view_stg_SendRequest(uint32_t kind);
// Takes the settings screens' display scenes off the panel (leaving the module): 0, or 1.
int32_t view_stg_OsdClear();
