// Event dispatch of the user interface: the listener chain that the scene engine calls for
// every scene event, the per-module state tables with their handler tables, the source
// dispatch of application events into scene events, and the system screens (top, lens
// update, USB, HDMI output, repair). Everything here runs in tsk_app.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gui/qv_engine.h"
#include "platform/bytes/byte_order.h"

// ---- scene events and listeners ---------------------------------------------------------------

constexpr uint32_t EVTH_EVENT_STATE_ENTRY = 4001;  // parameter 1: the state
constexpr uint32_t EVTH_EVENT_TICK = 4042;
constexpr int32_t EVTH_PARAM_MAX = 5;

// A listener as the scene engine calls it.
using EvthListener = QvEngineListener;

// What a handler gets: the engine context, the listener's user data, the event's parameters
// (parameter 0 the event id) and the payload of the application event being dispatched.
struct EvthContext {
    QvEngineContext* engine;
    void* user;
    const int32_t* params;
    int32_t param_count;
    const uint8_t* event_data;  // APP_CurrentEventData, 120 bytes
};
using EvthHandler = int32_t (*)(const EvthContext* ctx);

// A handler table: rows {event id, handler} and a parent table searched next (null none). A
// row whose handler is null stops the search without a handler.
struct EvthHandlerRow {
    uint32_t event;
    EvthHandler handler;
};
struct EvthHandlerTable {
    const EvthHandlerRow* rows;
    uint32_t count;
    const EvthHandlerTable* parent;
};
// A module state table: rows {state id, handler table}, ended by a row with state 0.
struct EvthStateRow {
    uint32_t state;
    const EvthHandlerTable* table;
};

// Application types of the screen modules (the state dispatcher's bookkeeping).
constexpr int32_t APP_TYPE_TOP = 1;
constexpr int32_t APP_TYPE_STG_SUB = 5;
constexpr int32_t APP_TYPE_DLG = 6;
constexpr int32_t APP_TYPE_MENU = 8;
constexpr int32_t APP_TYPE_PLAY = 10;
constexpr int32_t APP_TYPE_PLAY_SUB = 11;
constexpr int32_t APP_TYPE_DRIVE = 12;
constexpr int32_t APP_TYPE_REC = 15;
constexpr int32_t APP_TYPE_STG = 21;
constexpr int32_t APP_TYPE_TIME = 22;
constexpr int32_t APP_TYPE_UUD = 23;
constexpr int32_t APP_TYPE_USB = 24;
constexpr int32_t APP_TYPE_HDMI = 25;
constexpr int32_t APP_TYPE_MOVIE = 34;
constexpr int32_t APP_TYPE_REPAIR = 35;

// The listener the engine calls for every scene event.
int32_t evth_GodListener(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2);
// Runs one handler of the module's current state: its result, 1 when none was found, or
// the state-range result when a state entry is refused.
int32_t evth_StateDispatch(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2,
                           const EvthStateRow* table, int32_t app_type, int32_t common);
// The current module listener (evth_TopListener at start).
void evth_SetListener(EvthListener listener);
EvthListener evth_GetListener();
// Posts a scene event to the engine's queue.
int32_t evth_PostQvtEvent(QvEngineContext* engine, uint32_t event_id);
extern const EvthStateRow evth_common_Tbl[2];
// Runs the common table's handler of the context's event, as the dispatcher does for a screen
// without a row of its own: its result, 1 when the common table has none.
int32_t evth_CommonEvent(const EvthContext* ctx);

// A handler table of `rows`, handing to `parent` the events it has no row for.
template <size_t N>
constexpr EvthHandlerTable evth_Table(const EvthHandlerRow (&rows)[N], const EvthHandlerTable* parent = nullptr) {
    return {rows, N, parent};
}
// Handlers: one that posts `event` to the context's engine, one that takes the event and does
// nothing more.
inline int32_t evth_Post(const EvthContext* ctx, uint32_t event) { return evth_PostQvtEvent(ctx->engine, event); }
inline int32_t evth_Nothing(const EvthContext*) { return 0; }

constexpr uint32_t APP_RL_FACTOR_MOVIE = 0x8000000;  // the release-lock factor of a movie recording

// ---- the system screens -------------------------------------------------------------------------

int32_t evth_TopListener(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2);
int32_t evth_UudListener(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2);
int32_t evth_UsbListener(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2);
int32_t evth_HdmiListener(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2);
int32_t evth_RepairListener(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2);
// The state tables the top screen and the media repair screen dispatch on (ended by state 0).
const EvthStateRow* evth_TopStates();
const EvthStateRow* evth_RepairStates();
// 2 when the HDMI layer does not take the event, else 1.
int32_t evth_HdmiLayer(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2);

constexpr uint8_t APP_HDMI_NORMAL = 1;
constexpr uint8_t APP_HDMI_ACTIVE = 2;
constexpr uint8_t APP_HDMI_REDRAW = 3;
void APP_SetHdmiOutState(uint8_t state);
uint8_t APP_GetHdmiOutState();
int32_t APP_IsHdmiRedrawPending();
void APP_PostRedrawIfReady(QvEngineContext* engine);
void APP_StartHdmiOut();
// Whether the HDMI screen may be shown now (the jack conversion asks).
int32_t APP_IsHdmiScreenAllowed();
// The HDMI and repair resets of the boot reset.
void evth_HdmiReset();
// The lens-update view's drawing step (view request kind 25); 2.
int32_t uud_DrawView(void* data);
// The change result of event 4011, for the top module's states.
int32_t evth_AppChangeResult(const EvthContext* ctx);

// ---- application events to scene events --------------------------------------------------------

// Dispatches one application event (the message from byte 4: source, event id, payload).
void evth_DispatchEvent(const uint8_t* message, QvEngineContext* engine);
// After the scene engine's update, once the screens have had a sweep's end (4302): only the
// sweep's own screen asks for its stitch, so an end that reached another screen or went under
// a dialog (the finder switched as the shutter fired, a question over the movie screen) has
// its stitch asked for here (REC_CAM_AskOwedStitch). The capture then ends and its picture is
// written, where it would wait for the stitch, and every power-off after it, for good.
void evth_AfterUpdate(QvEngineContext* engine);
// Deferral of 0x7028, 0x705C, 0x3000 and 0x7033 by 100 ms.
void evth_DeferEvent(uint16_t code, const uint8_t* payload);
void evth_FlushDeferred();
void evth_DispatchDeferred(const uint8_t* record);
void evth_ResetDeferred();
void evth_ResetDialState();

// The one-shot flag the common handlers set for events 3851-3855; qvt_Update clears it.
void evth_SetOneShotFlag(uint8_t value);
uint8_t evth_GetOneShotFlag();

// ---- event history of the debug monitor ---------------------------------------------------------

constexpr int32_t APP_EVENT_HISTORY_WORDS = 1024;
// Records one scene event (parameter 0, and parameter 1 for state entries).
void APP_DbgEventHistoryAdd(int32_t count, const int32_t* params);
const uint32_t* APP_DbgEventHistory();
void APP_DbgEventHistoryClear();
