// The dialog layer of the UI framework as the application core drives it: draw and erase
// requests, the layer's state words, the dialog listener and the dialog view executor.
//
// This build has no dialog scenes: a draw request is checked and becomes the current
// request record, which is all the application reads back. The state words are kept
// here; the dialog system writes them through the setters below.
//
// Threads: the application task, except dlg_GetLayerState and dlg_IsBusy, which are plain
// word reads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/sys/sys_rtc.h"
#include "gui/qv_engine.h"

// Request kinds of the current request record.
constexpr uint16_t DLG_REQ_DRAW = 0;
constexpr uint16_t DLG_REQ_ONE_DELL = 1;
constexpr uint16_t DLG_REQ_PROG_BAR = 2;
constexpr uint16_t DLG_REQ_FOLDER = 3;
constexpr uint16_t DLG_REQ_SPECIFIED_DATE = 4;
constexpr uint16_t DLG_REQ_MEDIA_REMAIN = 5;
constexpr uint16_t DLG_REQ_SELECT_VAL = 6;
constexpr uint16_t DLG_REQ_TIME = 7;
constexpr uint16_t DLG_REQ_VERSION = 8;
constexpr uint16_t DLG_REQ_TIME_SEC = 9;
constexpr uint16_t DLG_REQ_DEBUG = 10;
constexpr uint16_t DLG_REQ_FN_GUIDE = 11;
constexpr uint16_t DLG_REQ_FN_GUIDE_EX = 12;
constexpr uint16_t DLG_REQ_INV_GUIDE = 13;

constexpr uint16_t DLG_ID_NONE = 0xFFFF;
constexpr uint16_t DLG_ID_ONE_DELL = 1280;  // the one-item delete dialog
constexpr uint32_t DLG_DEBUG_TEXT_MAX = 20;  // characters of the debug dialog
constexpr uint32_t DLG_PERCENT_MAX = 100;
constexpr uint32_t DLG_ERASE_TYPE_FIRST = 1;
constexpr uint32_t DLG_ERASE_TYPE_LAST = 14;
constexpr uint32_t DLG_ERASE_TYPE_GUIDE = 1;
constexpr uint32_t DLG_ERASE_TYPE_IDLE = 10;
constexpr uint32_t DLG_LAYER_TAKES_EVENTS = 2;  // layer state: a dialog takes the events
constexpr uint32_t DLG_FACTOR_RLOOK = 0x800;    // display-factor bit tied to the release lock

// The contents a draw request carries.
struct DlgFolder {
    uint16_t folder_number;
    uint16_t file_number;
    char name[12];
};
struct DlgDate {
    uint16_t year;
    uint8_t month;
    uint8_t day;
};
// A duration of the time dialog: 12 bytes.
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

// The current request: what was asked to be drawn last.
struct DlgRequest {
    uint16_t kind;       // DLG_REQ_*
    uint16_t requester;  // task index of the requesting thread
    uint16_t dialog_id;  // DLG_ID_NONE before the first request
    uint16_t reserved;
    uint32_t value;
    union {
        uint8_t bytes[24];
        uint16_t counts[2];
        DlgFolder folder;
        DlgDate date;
        SysRtcDateTime date_time;
        DlgTimeSec time_sec;
        DlgVersion version;
        char text[DLG_DEBUG_TEXT_MAX + 1];
    } contents;
};
static_assert(offsetof(DlgRequest, dialog_id) == 4, "the dialog id tests read the id at byte 4");

// The pending dialog: shown once the current one is gone.
struct DlgPending {
    int32_t dialog_id;  // -1 none
    int32_t type;
    int32_t erase_type;
};

// ---- draw and erase ------------------------------------------------------------------------------
// Each returns 0 when the request is taken, 1 when refused (null contents, a percent over
// 100, a dialog id of DLG_ID_NONE); a refused request leaves the current one.

int32_t dlg_DrawRequest(uint16_t dialog_id, uint32_t value);
int32_t dlg_DrawReq_OneDell(uint32_t value);
int32_t dlg_DrawReq_ProgBar(uint16_t dialog_id, uint32_t percent);
int32_t dlg_DrawReq_Folder(uint16_t dialog_id, const DlgFolder* folder);
int32_t dlg_DrawReq_specifiedDate(uint16_t dialog_id, const DlgDate* date);
int32_t dlg_DrawReq_MediaRemain(uint16_t dialog_id, const uint16_t counts[2]);
int32_t dlg_DrawReq_SelectVal(uint16_t dialog_id, uint32_t value);
constexpr uint16_t DLG_ID_TIME = 1793;  // the dialog dlg_DrawReq_Time draws
int32_t dlg_DrawReq_Time(const SysRtcDateTime* date_time);
int32_t dlg_DrawReq_Version(uint16_t dialog_id, const DlgVersion* version);
int32_t dlg_DrawReq_timeSec(uint16_t dialog_id, const DlgTimeSec* time);
// Keeps the first 20 characters of the text; the debug dialog has no id of its own (0).
int32_t dlg_DrawReq_Debug(const char* text);
int32_t dlg_DrawReq_FnGuide(uint16_t guide_id);
int32_t dlg_DrawReq_FnGuideEx(uint16_t guide_id);
int32_t dlg_DrawReq_InvGuide(uint16_t dialog_id);

// Erases the dialogs of an erase type 1-14: 0, or 1 for another type.
int32_t dlg_EraseRequest(uint32_t erase_type);
int32_t dlg_EraseGuide();  // erase type 1
uint32_t dlg_GetLastEraseType();  // 0 before the first erase
void dlg_ResetPending();   // pending dialog {-1, type 3, erase type 8}
const DlgPending* dlg_GetPending();
// With the request state word 0 and current dialog 267 or 523, erases erase type 10; 0.
int32_t dlg_EraseType10IfIdle();

// ---- state words -----------------------------------------------------------------------------------

uint32_t dlg_GetLayerState();
uint32_t dlg_IsBusy();
const DlgRequest* dlg_GetCurrentRequest();
// Written by the dialog system as dialogs open and close.
void dlg_SetLayerState(uint32_t state);
void dlg_SetBusy(uint32_t busy);
void dlg_SetRequestState(uint32_t state);
uint32_t dlg_GetRequestState();
void dlg_SetResultWord(uint32_t result);  // what the dialog listener answers for a taken event
void dlg_SetTimerSequence(uint8_t sequence);

// off = 0 sets the bits in the display-factor word, any other value clears them; the new word.
uint32_t dlg_SetDispFactor(uint32_t bits, uint32_t off);
uint32_t dlg_GetDispFactor();
// With DLG_FACTOR_RLOOK in `flags`: off = 0 sets, off = 1 clears the dialog's release-lock
// factor, with an information line of the dialog module; 0.
int32_t dlg_Setrlook(uint32_t flags, uint32_t off);
uint32_t dlg_GetRlook();  // 1 while the dialog asks for its release-lock factor

// Unless the start factor is 2, key 3 sets bit 1 and key 33 bit 2 of the boot-key byte.
void dlg_BootKeyMemory(uint32_t key);
uint8_t dlg_GetBootKeyMemory();

// Prints "dlg_id:%d" and "request from:%d" of the current request.
void dlg_PrintCurrent();

// ---- events --------------------------------------------------------------------------------------

// The engine context the dialog layer posts its scene events to (the application's).
void dlg_SetContext(QvEngineContext* context);

// The head of the application's event message as the dialog timer reads it.
struct DlgTimerEventMsg {
    uint16_t type;  // 0x101
    uint16_t reserved;
    uint16_t source;
    uint16_t event_id;
    uint8_t sequence;  // first payload byte: the timer sequence the event belongs to
};
constexpr uint16_t DLG_APP_EVENT_TIMER_A = 18;
constexpr uint16_t DLG_APP_EVENT_TIMER_B = 19;
constexpr uint32_t DLG_SCENE_EVENT_TIMER_A = 4143;
constexpr uint32_t DLG_SCENE_EVENT_TIMER_B = 4144;
// For application events 18 and 19 of the current timer sequence posts scene event 4143
// or 4144: 0 posted, 1 not (another event, an old sequence, no context, a null message).
int32_t dlg_TimerEvent(const DlgTimerEventMsg* event);

// The dialog layer's listener: while the layer state is 2, the dialog's state handlers
// get the event; 2 when none took it, else the result word. 2 in any other state.
int32_t evth_DlgListener(void* user, QvEngineContext* context, int32_t count, const QvEvent* event, void* user2);

// The executor of view request kind 23 (dialog); 0.
int32_t view_Dlg(void* data);
