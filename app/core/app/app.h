// The application task (task 20 `tsk_app`, mailbox 4): the camera's user interface. It sets
// up the scene engine, then for ever receives one message from mailbox 4, dispatches an
// application event or a view callback, lets the engine update and render, keeps the tick
// timer running while the engine animates and plays the pending beeps.
//
// Every other task reaches the user interface only through the posting functions and the
// notification entries below, which run in the caller's thread and only post to mailbox 4.
#pragma once

#include <cstdint>

#include "gui/qv_engine.h"
#include "mprsrv/src/cmn/mprsrv.h"

// ---- the application message ----------------------------------------------------------------------

constexpr int32_t APP_MBF = 4;
constexpr int32_t APP_MSG_SIZE = 128;
constexpr int32_t APP_PAYLOAD_SIZE = 120;
constexpr uint16_t APP_MSG_EVENT = 0x101;
constexpr uint16_t APP_MSG_VIEW = 0x102;

// Type 0x101: {type, 0, source, event id, payload}. Type 0x102: the 28-byte view response
// from byte 4.
struct AppMsg {
    uint16_t type;
    uint16_t zero;
    uint16_t source;
    uint16_t event_id;
    uint8_t payload[APP_PAYLOAD_SIZE];
};
static_assert(sizeof(AppMsg) == APP_MSG_SIZE, "the application message fills its slot");

// Source ids of application events.
constexpr uint16_t APP_SRC_APP = 0x101;
constexpr uint16_t APP_SRC_APP2 = 0x102;
constexpr uint16_t APP_SRC_EVNT = 0x201;
constexpr uint16_t APP_SRC_REC = 0x302;
constexpr uint16_t APP_SRC_PLAY = 0x401;
constexpr uint16_t APP_SRC_MODE = 0x501;
constexpr uint16_t APP_SRC_STG = 0x601;
constexpr uint16_t APP_SRC_FILE = 0x801;
constexpr uint16_t APP_SRC_DDS = 0xB03;
constexpr uint16_t APP_SRC_MPR = 0xE01;
constexpr uint16_t APP_SRC_EF = 0xF01;

// Application events of the application itself (source 0x101).
constexpr uint16_t APP_EVT_DRAW_UPDATE_FIN = 0;
constexpr uint16_t APP_EVT_DIAL_CONTINUE = 5;
constexpr uint16_t APP_EVT_TICK = 11;
constexpr uint16_t APP_EVT_DDS_START = 12;
constexpr uint16_t APP_EVT_DDS_FINISH = 13;
constexpr uint16_t APP_EVT_INV_DLG_TIMEOUT = 37;
constexpr uint16_t APP_EVT_HELP_GUIDE_TIMEOUT = 39;
constexpr uint16_t APP_EVT_DEFERRED = 53;
constexpr uint16_t APP_EVT_MUTE_RETRY = 54;  // a display mute answered busy, asked for again

// ---- the task ---------------------------------------------------------------------------------------

void tsk_app();
// The set-up of the task (what tsk_app does before its loop) and one pass of its loop for a
// received message (`length` as the receive gave it; -1 for a failed receive). The task is
// these two; tests drive them from their own thread.
void app_Init();
void app_Step(const uint8_t* message, int32_t length);

// Posts an application event (source, event id, payload of at most 120 bytes or null):
// 0 sent, 1 for a longer payload (nothing sent) or a failed send. From any task; waits for
// a free slot like every mailbox send.
int32_t APP_PostEvent(uint16_t source, uint16_t event_id, const void* payload, uint32_t length);
// The same without waiting: for timer callbacks and notification entries, which must not
// block their thread on a full mailbox (the event is then lost and 1 returned).
int32_t app_PostEventNoWait(uint16_t source, uint16_t event_id, const void* payload, uint32_t length);
// A screen's operation message to the application (an application event of the event source):
// 0 sent, 1 on failure. Sent without waiting: the screens run in the application task, which
// must not wait for room in its own mailbox.
int32_t APP_SendMsgToApp(uint16_t operation, const void* payload, uint32_t length);

// The payload of the event being dispatched.
extern uint8_t APP_CurrentEventData[APP_PAYLOAD_SIZE];

// The scene engine's set-up and its per-message update and render.
QvEngineContext* qvt_Init();
void qvt_Update();

// The tick timer: 67 ms one-shot while the engine animates or the application is busy.
void app_SetTimer(QvEngineContext* engine);
int32_t app_TimerUp_CB(uint8_t number);
void app_KillTimer();
// At the resume, after the wake-up dropped every timer: forgets the tick timer without stopping it.
void app_ForgetTimer();
// 255 when no tick timer is held, else the timer manager's result.
uint8_t app_GetTimerRemain(uint8_t* number, uint32_t* remaining);
void app_ResetView();
// The tick timer's result flag of the debug monitor.
void app_SetTimerResultFlag(int32_t value);
int32_t app_GetTimerResultFlag();
int32_t app_GetTimerFlag();

// Plays the pending beep bits (sound n for bit n) and clears them.
void APP_FlushBeep();
uint32_t APP_GetPendingBeep();
void APP_SetPendingBeep(uint32_t bits);

// ---- notification entries (run in the caller's task) -----------------------------------------------

// The event manager's (and capture control's) notification entry: the 28-byte event. 0 when
// posted or dropped, 2 for a null event or a failed post.
int32_t APP_SendEventNotifyCb(const uint8_t* event);

// The media play/record server's callback: {event id, length, payload}; 0, 1 on failure.
int32_t APP_SendMsgMprSrv(const MprsrvAppMsg* record);
// The still-play server's callback: {event id, a byte, length (low 8 bits used), payload
// from byte 4}; 0, 1 on failure.
int32_t APP_SendMsgPlaySrv(const uint8_t* record);
// The direct-print state message: event 12 (printing) or 13 with the two print items.
int32_t APP_sendMsgDDS();
// The display layer's direct-print callback, which sends the state message.
int32_t APP_DdsStateCallback(uint32_t type, uint32_t word0, uint32_t word1);
// Capture control's key judge: whether a key goes on to capture control (1), or not (0).
int32_t APP_JudgeRecKeySend(const uint8_t* event);

// The Varsel command table's callbacks: (section, page, address, size, data, memory).
int32_t APP_VarselWriteFlashCB(uint8_t sect, uint8_t page, uint16_t addr, uint32_t size, uint8_t data,
                               uint8_t* memory);
int32_t APP_VarselCommandCB(uint8_t sect, uint8_t page, uint16_t addr, uint32_t size, uint8_t data, uint8_t* memory);
int32_t APP_VarselWriteRamCB(uint8_t sect, uint8_t page, uint16_t addr, uint32_t size, uint8_t data, uint8_t* memory);

// The boot: complete once the start event and the first host update have both come; in
// progress while exactly one of them has.
bool evth_IsBootComplete();
bool evth_IsBooting();
// The boot queueing of events that arrive while the boot is not complete.
void evth_BootEventQueueing(uint16_t source, uint16_t event_id, const uint8_t* payload);
// Makes the application boot again on its next start.
void evth_BootReset();
// The pending key-dial and key-cursor count, counted up by the entry and down by tsk_app.
void app_PendingDialCursorDown();
void app_PendingDialCursorReset();
uint8_t app_PendingDialCursor();
