// The dialog module of the UI framework: every message box, confirmation, progress box,
// function guide and invalid-operation guide of the camera. Screens ask for a dialog by id
// with one of the request builders; the module looks the id up in its dialog table
// (DlgConvTbl), keeps the request in the slot of its display factor, and when the factor
// outranks what is shown makes it the current request and posts scene event 11201. The
// dialog scenario answers with the state entries of the dialog module (application type 6),
// which its listener (evth_DlgListener) runs: it draws through the dialog view (view_Dlg,
// view kind 23), turns keys into answers for the screen below (scene events 4141 and 4142),
// runs the auto-close timer and, on a key answer, a time-out or an erase, hides the dialog or
// shows the next one that waits in its slot.
//
// Threads: the application task. A request or an erase made in another task (the debug
// monitor's draw-server task, a server's completion) is handed to the application task as
// application event DLG_APP_EVENT_REQUEST and carried out there. The timer callbacks run
// in the timer-manager task and only post; dlg_GetLayerState and dlg_IsBusy are word reads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/sys/sys_rtc.h"
#include "gui/qv_engine.h"

// ---- the request record ------------------------------------------------------------------------

constexpr uint32_t DLGKIND_DIALOG = 0;
constexpr uint32_t DLGKIND_FNGUIDE = 1;   // function guide
constexpr uint32_t DLGKIND_INVGUIDE = 2;  // invalid-operation guide

// Always cleared to zero before it is filled. The payload's meaning depends on the builder.
struct DlgReqData {
    uint32_t kind;
    uint16_t dlg_id;  // high byte group, low byte index
    uint16_t reserved;
    uint8_t payload[16];
};
static_assert(sizeof(DlgReqData) == 24, "the request record is 24 bytes");
static_assert(offsetof(DlgReqData, dlg_id) == 4, "the dialog id tests read the id at byte 4");

constexpr uint16_t DLG_ID_NONE = 0xFFFF;
constexpr uint16_t DLG_ID_ONE_DELL = 1280;  // the one-item delete dialog
constexpr uint16_t DLG_ID_TIME = 1793;      // the dialog dlg_DrawReq_Time draws
constexpr uint16_t DLG_ID_TIME_FIRST = 1806;
constexpr uint16_t DLG_ID_DEBUG = 3840;
constexpr uint32_t DLG_DEBUG_TEXT_MAX = 20;  // characters of the debug dialog
constexpr uint32_t DLG_FOLDER_NAME_SIZE = 16;
constexpr uint32_t DLG_PERCENT_MAX = 100;

// Date forms of the 12-byte date payload (byte 15).
constexpr uint8_t DLG_DATE_YMD_AMPM = 0;
constexpr uint8_t DLG_DATE_MDY_AMPM = 1;
constexpr uint8_t DLG_DATE_DMY_24H = 2;
constexpr uint8_t DLG_DATE_ONLY = 3;
constexpr uint8_t DLG_TIME_ONLY = 4;

// The contents the builders take.
struct DlgFolder {
    uint16_t folder_number;
    uint16_t file_number;
    char name[12];
};
static_assert(sizeof(DlgFolder) == DLG_FOLDER_NAME_SIZE, "a folder record fills the folder-name buffer");
struct DlgDate {
    uint16_t year;
    uint8_t month;
    uint8_t day;
};
// A duration of the time dialogs: 12 bytes; the dialogs show its hours, minutes and seconds.
struct DlgTimeSec {
    uint16_t years;
    uint16_t months;
    uint16_t days;
    uint16_t hours;
    uint16_t minutes;
    uint16_t seconds;
};
static_assert(sizeof(DlgTimeSec) == 12, "the time record is 12 bytes");
struct DlgVersion {
    uint32_t value[4];
};

// ---- request builders ----------------------------------------------------------------------------
// Each builds a cleared request and hands it to dlg_SendReq: 0 taken (shown, or waiting in its
// slot), 1 refused: an id without a row of the dialog table (traced, nothing changes), null
// contents, a progress above 100, or a failed version query.

int32_t dlg_SendReq(const DlgReqData* request, int32_t redraw);
int32_t dlg_DrawRequest(uint16_t dialog_id, uint32_t from);
int32_t dlg_DrawReq_OneDell(uint32_t value);
int32_t dlg_DrawReq_ProgBar(uint16_t dialog_id, uint32_t percent);
int32_t dlg_DrawReq_Folder(uint16_t dialog_id, const DlgFolder* folder);
// The 16-byte name of a folder the file server reports (no terminator needed).
int32_t dlg_DrawReq_FolderName(uint16_t dialog_id, const char* name16);
int32_t dlg_DrawReq_specifiedDate(uint16_t dialog_id, const DlgDate* date);
int32_t dlg_DrawReq_MediaRemain(uint16_t dialog_id, const uint16_t counts[2]);
int32_t dlg_DrawReq_timeArea(uint16_t dialog_id, uint16_t area_text, uint8_t flag);
int32_t dlg_DrawReq_SelectVal(uint16_t dialog_id, uint32_t value);
int32_t dlg_DrawReq_Time(const SysRtcDateTime* date_time);
int32_t dlg_DrawReq_TimeFirst(const SysRtcDateTime* date_time);
// The date screen's confirmation record: the date and time, the date form of its format
// (DLG_DATE_YMD_AMPM, _MDY_AMPM or _DMY_24H), the zone's text id (0 but at the first start)
// and the summer-time flag (0/1), which the dialogs show with the date.
struct DlgTimeRecord {
    uint16_t year;
    uint8_t month, day, hour, minute, second, form;
    uint16_t zone_text;
    uint8_t summer;
};
int32_t dlg_DrawReq_Time(const DlgTimeRecord* record);
int32_t dlg_DrawReq_TimeFirst(const DlgTimeRecord* record);
int32_t dlg_DrawReq_VersionMenu(uint16_t dialog_id);
int32_t dlg_DrawReq_Version(uint16_t dialog_id, const DlgVersion* version);
int32_t dlg_DrawReq_timeSec(uint16_t dialog_id, const DlgTimeSec* time);
// Keeps the first 20 characters of the text (dialog 3840).
int32_t dlg_DrawReq_Debug(const char* text);
int32_t dlg_DrawReq_FnGuide(uint16_t guide_id);
int32_t dlg_DrawReq_FnGuideEx(uint16_t guide_id);
int32_t dlg_DrawReq_InvGuide(uint16_t guide_id);
// Makes the request current and draws it at once, without the priority walk (the format
// and progress boxes): 0, 1 when the view refuses.
int32_t dlg_fmt_draw_req(const DlgReqData* request);

// ---- erase, factors ----------------------------------------------------------------------------------

// Switches the factors of an erase type off and posts 11202: 0 (a type without factors
// switches none).
int32_t dlg_EraseRequest(uint32_t erase_type);
int32_t dlg_EraseGuide();  // erase type 1
uint32_t dlg_GetLastEraseType();  // 0 before the first erase

// Display factors: one bit per source of dialogs; a lower bit has the higher priority.
constexpr uint32_t DLG_FACTOR_ERR_2818 = 0x1;
constexpr uint32_t DLG_FACTOR_ERR_2817 = 0x2;
constexpr uint32_t DLG_FACTOR_ERR_2816 = 0x4;
constexpr uint32_t DLG_FACTOR_ERR_2 = 0x8;
constexpr uint32_t DLG_FACTOR_ERR_0 = 0x10;
constexpr uint32_t DLG_FACTOR_USB = 0x100;
constexpr uint32_t DLG_FACTOR_PRINTERR = 0x200;
constexpr uint32_t DLG_FACTOR_PRINTWARNING = 0x400;
constexpr uint32_t DLG_FACTOR_CARDERR = 0x800;
constexpr uint32_t DLG_FACTOR_RELLOCK = 0x1000;
constexpr uint32_t DLG_FACTOR_MEDIAERR = 0x2000;
constexpr uint32_t DLG_FACTOR_INVGUIDE = 0x4000;
constexpr uint32_t DLG_FACTOR_MEDIAWARNING = 0x8000;
constexpr uint32_t DLG_FACTOR_PRINTNORMAL = 0x10000;
constexpr uint32_t DLG_FACTOR_NORMAL = 0x20000;
constexpr uint32_t DLG_FACTOR_FNGUIDE = 0x40000;
constexpr uint32_t DLG_FACTOR_RLOOK = DLG_FACTOR_CARDERR;  // the factor tied to the release lock

// off = 0 sets the bits in the factor word, any other value clears them; the new word.
// (The application's dlg_SetFactor adds the release-lock factor of carderr.)
uint32_t dlg_SetDispFactor(uint32_t bits, uint32_t off);
uint32_t dlg_GetDispFactor();
// With DLG_FACTOR_RLOOK in `flags`: off = 0 sets, off = 1 clears the dialog's release-lock
// factor, with an information line of the dialog module; 0.
int32_t dlg_Setrlook(uint32_t flags, uint32_t off);
uint32_t dlg_GetRlook();  // 1 while the dialog asks for its release-lock factor

// ---- module state ----------------------------------------------------------------------------------

constexpr uint32_t DLG_STATE_IDLE = 1;
constexpr uint32_t DLG_LAYER_TAKES_EVENTS = 2;  // a request is pending or shown

// The module's start with the application's: no request, no dialog shown, the listener idle,
// no timer, factor or notice, as a power-on finds them.
void dlg_Init();
// The dialog state (1 idle, 2 pending or shown); read from any task. The setter is the
// module's own (and the tests').
uint32_t dlg_GetLayerState();
void dlg_SetLayerState(uint32_t state);
// 1 while dialog 282 waits for the media server's information (media events then wait).
uint32_t dlg_IsBusy();
const DlgReqData* dlg_GetCurrentRequest();
// The dialog the view drew last: {kind, id, type}; id DLG_ID_NONE while none is shown.
struct DlgShown {
    uint32_t kind;
    uint16_t dlg_id;
    uint32_t type;
};
const DlgShown* dlg_GetShownDialog();
// The twelve slots, in the order normal, err, rellock, usb, carderr, mediaerr,
// mediawarning, printerr, printwarning, printnormal, fnguide, invguide.
constexpr uint32_t DLG_SLOT_COUNT = 12;
struct DlgSlots {
    DlgReqData slot[DLG_SLOT_COUNT];
};
const DlgSlots* dlg_GetSlots();

// The still-capture phase: dialogs of the media factors wait until it ends. End runs the
// capture-end redraw: 0 done, 1 when a factor without a slot was met.
void dlg_CaptBegin();
int32_t dlg_CaptEnd_ReDraw();
uint32_t dlg_GetCaptStatus();  // 1 during a still capture

// ---- the dialog table ---------------------------------------------------------------------------------

// A row of DlgConvTbl (40 bytes on the camera).
struct DlgConvRow {
    uint32_t type;        // 0..23
    uint32_t text;        // message string id, 0 none
    const uint16_t* buttons;  // two button-label string ids (types 6, 21-23), else null
    const uint16_t* title;    // {format, argument 1, argument 2} string ids, else null
    uint32_t icon;        // 0..3
    uint32_t title_flag;  // 1: compose the title
    uint32_t cursor;      // initial cursor row of cursor dialogs (1, 2; 0 none)
    uint32_t timeout;     // milliseconds; 0 stays
    uint32_t klass;       // display-adjustment class 0..7
    uint32_t factor;      // one display-factor bit
};
// The row of a dialog id, or null for an id outside the table's groups and rows.
const DlgConvRow* dlg_GetConvRow(uint16_t dialog_id);
// The function-guide row {frame kind 0-3, 0, title id, body id}; null outside the table.
struct DlgGuideRow {
    uint32_t frame;
    uint32_t zero;
    uint32_t title;
    uint32_t body;
};
const DlgGuideRow* dlg_GetGuideRow(uint16_t guide_id);

// ---- display-adjustment notice ------------------------------------------------------------------------

// {kind, id, class}: kind 3, id 0xFFFF, class 8 when none.
struct DlgNotice {
    uint32_t kind;
    uint16_t dlg_id;
    uint32_t klass;
};
const DlgNotice* dlg_GetNotice();
// Clears the notice and its saved triple.
void dlg_ResetNotice();
// Restores the saved triple, or clears when the saved id is none or the notice's own.
void dlg_ResetNoticeRestore();
int32_t dlg_IsNoticeActive();  // 0 for id 0xFFFF and for kind-0 dialogs 267 and 523
void dlg_ShowNotice();
int32_t dlg_IsNoticeClass2();
// The dialog layer's pending dialog as the application reads it: the notice {id (-1 none),
// kind, class}; reset gives {-1, 3, 8}.
struct DlgPending {
    int32_t dialog_id;
    int32_t type;
    int32_t erase_type;
};
void dlg_ResetPending();
const DlgPending* dlg_GetPending();
// Erases the capture warning (erase type 10) when the notice is kind-0 dialog 267 or 523; 0.
int32_t dlg_EraseType10IfIdle();

// The error-history note of dialog 2818: the application's operations 3 and 33 (ignored
// while `state_word` reads 2) set bits 1 and 2.
void dlg_NoteErrorHistory(uint32_t operation, uint32_t state_word);
uint32_t dlg_GetErrorHistory();

// Unless the start factor is 2, key 3 sets bit 1 and key 33 bit 2 of the boot-key byte.
void dlg_BootKeyMemory(uint32_t key);
uint8_t dlg_GetBootKeyMemory();

// Prints "dlg_id:%d" and "request from:%d" of the last dlg_DrawRequest, then the hint line.
void dlg_PrintCurrent();
uint32_t dlg_GetLastRequestFrom();  // the `from` of the last dlg_DrawRequest
uint16_t dlg_GetLastRequestId();    // the dialog id of the last dlg_DrawRequest

// ---- events --------------------------------------------------------------------------------------

// The engine context the dialog module posts its scene events to when the application's
// current context is not set (tests); the application's current context otherwise.
void dlg_SetContext(QvEngineContext* context);

// Application events of the dialog module (source 0x101).
constexpr uint16_t DLG_APP_EVENT_TIMER_A = 18;  // dlg_TimerCB: 4143
constexpr uint16_t DLG_APP_EVENT_TIMER_B = 19;  // dlg_TimerCB_ProgFin: 4144
constexpr uint16_t DLG_APP_EVENT_GUIDE_SET = 38;
constexpr uint16_t DLG_APP_EVENT_REQUEST = 60;  // a request or erase of another task
constexpr uint32_t DLG_SCENE_EVENT_TIMER_A = 4143;
constexpr uint32_t DLG_SCENE_EVENT_TIMER_B = 4144;

// The head of the application's event message as the timer converter reads it.
struct DlgTimerEventMsg {
    uint16_t type;  // 0x101
    uint16_t reserved;
    uint16_t source;
    uint16_t event_id;
    uint8_t sequence;  // first payload byte: the timer sequence the event belongs to
};
// For application events 18 and 19 of the current timer sequence posts scene event 4143
// or 4144: 0 posted, 1 not (another event, an old sequence, no context, a null message).
int32_t dlg_TimerEvent(const DlgTimerEventMsg* event);
// Carries out in the application task what another task asked for (the payload of
// DLG_APP_EVENT_REQUEST).
void dlg_TakeForwardedRequest(const uint8_t* payload);

// The timer: a one-shot timer of `ms` with its callback; 0, or the logged error when the
// timer manager refuses. Stop: 0, 1 when the timer manager refused (the record is cleared).
using DlgTimerCallback = int32_t (*)(uint8_t number);
int32_t dlg_SetTimer(uint32_t ms, DlgTimerCallback callback);
int32_t dlg_StopTimer();
int32_t dlg_TimerCB(uint8_t number);
int32_t dlg_TimerCB_ProgFin(uint8_t number);
uint8_t dlg_GetTimerSequence();
// The timer the view starts after a draw: by the row's time-out (500 ms with
// dlg_TimerCB_ProgFin for a progress at 100).
void dlg_StartRowTimer();

// The auto-power-off hold of the shown dialog.
void dlg_SetApoSemaphore();
void dlg_ReleaseApoSemaphore();

// The dialog module's listener: while the dialog state is 2 the state dispatcher runs the
// dialog state table (application type 6, no common table); 2 when no handler took the
// event, else the answer word (1 consumed, 2 pass to the screen below). 2 in state 1.
int32_t evth_DlgListener(void* user, QvEngineContext* context, int32_t count, const QvEvent* event, void* user2);

// ---- the view ------------------------------------------------------------------------------------

constexpr uint32_t VIEW_EVENT_DISPUPDATE = 0;
constexpr uint32_t VIEW_EVENT_DRAW_OSD_CLEAR = 12;
// The executor of view kind 23. `data` points to the 32-bit view event (null: 0). 0 drawn, 1
// a drawing step failed, 2 another event.
int32_t view_Dlg(void* data);

// ---- the cursor states the listener and the view share ---------------------------------------

struct DlgCursor {
    uint32_t cursor;     // 0 none, 1 first choice, 2 second choice
    uint32_t draw_mode;  // 0 take the row's initial cursor, 1 drawn, 2 toggle on the next draw
};
DlgCursor* dlg_Cursor();      // the cursor of the cursor dialogs
DlgCursor* dlg_DialCursor();  // the cursor of dialogs 256 and 512
