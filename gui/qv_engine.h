// The scene engine as the camera application drives it: the engine-wide frame loop
// (update, render), the engine context with its listener, resource, scenarios and event
// queue, scene events and their parameters, and the scene-object operations.
//
// This build has no scene reader or renderer: a readable scenario file counts as loaded,
// no scene objects exist (object look-ups give null), and the context's events reach its
// listener as records whose parameter 0 is the event id.
//
// Threads: everything runs in the application task except QvEngineContext_PostEvent,
// which any thread may call (the queue has its own mutex).
#pragma once

#include <cstdint>

#include "gui/qv_port.h"

// ---- result codes ------------------------------------------------------------------------------

constexpr int32_t QV_OK = 0;
constexpr int32_t QV_ERR_FAILED = static_cast<int32_t>(0x80000000u);     // refused in this state
constexpr int32_t QV_ERR_ARGUMENT = static_cast<int32_t>(0x80f00001u);   // null or out-of-range argument
constexpr int32_t QV_ERR_RESOURCE = static_cast<int32_t>(0x80f00002u);   // unreadable file or no memory
constexpr int32_t QV_ERR_LOADED = static_cast<int32_t>(0x80f00004u);     // scenarios are already loaded
constexpr int32_t QV_ERR_RESERVED = static_cast<int32_t>(0x80fe0070u);   // reserved flag not 0
constexpr int32_t QV_ERR_PARAM_TYPE = static_cast<int32_t>(0x80fe0100u); // parameter is not a number

// QvEngine_update: the screen must be rendered / nothing changed since the last render.
constexpr int32_t QV_UPDATE_RENDER = 0xf30000;
constexpr int32_t QV_UPDATE_IDLE = 0xf30001;

// ---- engine ------------------------------------------------------------------------------------

// Stores the port's two drawing callbacks.
void QvEngine_SetPortCallbacks(QvPortCallback first, QvPortCallback second);
// Sets debug option 0, 1 or 2; 0, or QV_ERR_ARGUMENT for another option.
int32_t QvEngine_SetDebugOption(int32_t option, int32_t value);
int32_t QvEngine_GetDebugOption(int32_t option);  // 0 for an unknown option
// Initialises the engine for the screen size; `options` is whether the debug options
// were set. QV_ERR_ARGUMENT for a zero width or height, else 0.
int32_t QvEngine_Init(uint32_t width, uint32_t height, int32_t options);
uint32_t QvEngine_GetScreenWidth();
uint32_t QvEngine_GetScreenHeight();
void QvEngine_SetStartFlag(int32_t value);
int32_t QvEngine_GetStartFlag();

// One update step: delivers the queued events of every running context to its listener
// (each context's events in the order they were posted) and lets a newly loaded scenario
// show its first frame. QV_UPDATE_RENDER while anything changed since the last
// QvEngine_render, else QV_UPDATE_IDLE; QV_ERR_FAILED when called from inside an update
// (a listener).
int32_t QvEngine_update();
// Renders the frame (nothing to draw without a scene) and marks the screen clean; 0,
// QV_ERR_FAILED from inside an update.
int32_t QvEngine_render();
int32_t QvEngine_afterRender();

// Render modes the activity selects.
constexpr int32_t QV_RENDER_MODE_NONE = 0;
constexpr int32_t QV_RENDER_MODE_CONTINUOUS = 2;  // a scenario is playing
constexpr int32_t QV_RENDER_MODE_ON_CHANGE = 4;   // idle or events queued
struct QvEngineContext;
// States 0 and 1 select QV_RENDER_MODE_ON_CHANGE, 2 QV_RENDER_MODE_CONTINUOUS; other
// states give QV_ERR_FAILED and leave no mode selected. The context may be null.
int32_t QvEngine_SetActivity(QvEngineContext* context, int32_t state);
int32_t QvEngine_GetRenderMode();

// ---- scene events ------------------------------------------------------------------------------

constexpr uint8_t QV_PARAM_S16 = 1;
constexpr uint8_t QV_PARAM_U16 = 2;
constexpr uint8_t QV_PARAM_U32 = 3;
constexpr int32_t QV_EVENT_PARAM_MAX = 8;

struct QvEventParam {
    uint8_t type;  // QV_PARAM_*
    uint32_t value;
};
// The scene event being delivered: parameter 0 is the event id (QV_PARAM_U16).
struct QvEvent {
    int32_t count;
    QvEventParam param[QV_EVENT_PARAM_MAX];
};

// Reads parameter `index` into `out` (16-bit signed sign-extended, 16-bit unsigned
// zero-extended, 32-bit as is). QV_ERR_ARGUMENT for a null event or out and for an index
// outside the event's parameters; QV_ERR_PARAM_TYPE for an unknown type.
int32_t QvEvent_getParam(const QvEvent* event, int32_t index, int32_t* out);

// The function that receives every scene event of a context: (user data, the delivering
// context, parameter count, event, second user data). Its result is not used by the engine.
using QvEngineListener = int32_t (*)(void* user, QvEngineContext* context, int32_t count, const QvEvent* event,
                                     void* user2);

// ---- engine context ----------------------------------------------------------------------------

// The context's state lives in the engine; the caller owns this handle (typically static).
struct QvContextState;
struct QvEngineContext {
    QvContextState* state = nullptr;
};

// The scenario list: `count` rows of {file name in the scenario directory, three words
// the engine fills}.
struct QvScenarioRow {
    const char* file_name;
    uint32_t engine_words[3];
};
struct QvScenarioList {
    uint32_t reserved;
    uint32_t count;
    QvScenarioRow* rows;
};

// Prepares the context (a second Init starts it afresh) and adds it to the frame loop.
// QV_ERR_FAILED for a mode other than 1, QV_ERR_RESERVED for a non-zero flag,
// QV_ERR_ARGUMENT for a null context, else the result of the first load (nothing is
// queued to load: 0).
int32_t QvEngineContext_Init(QvEngineContext* context, int32_t flag, int32_t mode);
// Removes the context from the frame loop and frees its state.
void QvEngineContext_Term(QvEngineContext* context);

// Every function below gives QV_ERR_ARGUMENT for a null or uninitialised context.
// A context receives its queued events in QvEngine_update only while its run flag is set.
int32_t QvEngineContext_SetRun(QvEngineContext* context, int32_t value);
int32_t QvEngineContext_SetListener(QvEngineContext* context, QvEngineListener listener, void* user, void* user2);
// Reads the whole file (a product path, resolved in the sandbox). QV_ERR_ARGUMENT for a
// null path, QV_ERR_RESOURCE when it cannot be read.
int32_t QvEngineContext_LoadResource(QvEngineContext* context, const char* path);
int64_t QvEngineContext_GetResourceSize(QvEngineContext* context);  // -1 when none is loaded
// Stores a copy of the directory, with "/" added when it does not end with one.
// QV_ERR_LOADED once a scenario is loaded.
int32_t QvEngineContext_SetScenarioDir(QvEngineContext* context, const char* directory);
const char* QvEngineContext_GetScenarioDir(QvEngineContext* context);  // "" when none
// Stores the list (not copied; the caller keeps it). Errors as for the directory.
int32_t QvEngineContext_SetScenarioList(QvEngineContext* context, QvScenarioList* list);
// Loads a scenario file (a name without a leading "/" is taken from the scenario
// directory): a readable file counts as loaded and plays until the next update step has
// shown its first frame. QV_ERR_ARGUMENT for a null path, QV_ERR_RESOURCE when unreadable.
int32_t QvEngineContext_LoadScenario(QvEngineContext* context, const char* path);
// 2 while a loaded scenario is playing, else 1 while events are queued, else 0 (also for
// a null context).
int32_t QvEngineContext_GetActivity(QvEngineContext* context);
// Queues scene event `event_id` (16 bits) under the queue's mutex; QV_ERR_RESOURCE when
// the queue cannot grow.
int32_t QvEngineContext_PostEvent(QvEngineContext* context, uint32_t event_id);
// Delivers scene event `event_id` to the listener now, in the calling thread; 0.
int32_t QvEngineContext_SendEvent(QvEngineContext* context, uint32_t event_id);

constexpr int32_t QV_SCENARIO_STACK_MAX = 16;
// Pushes the named scenario on the scenario stack: QV_ERR_ARGUMENT for a null name,
// QV_ERR_FAILED when the stack is full. Pop: QV_ERR_FAILED when the stack is empty.
int32_t QvEngineContext_PushScenario(QvEngineContext* context, const char* name);
int32_t QvEngineContext_PopScenario(QvEngineContext* context);
int32_t QvEngineContext_GetScenarioDepth(QvEngineContext* context);  // 0 for a null context
// The root entity of the active scenario; null: no scene objects in this build.
struct QvEngineObject;
QvEngineObject* QvEngineContext_GetRoot(QvEngineContext* context);

// ---- scene objects -----------------------------------------------------------------------------

// Resolves a dot-separated object path ("_qvroot", "this", "_parent"); null when not
// found, which is always the case without a loaded scene.
QvEngineObject* SCN_FindObject(QvEngineContext* context, const char* path);

// The object when it is a movie clip, else null.
QvEngineObject* QvEngineObjectEntity_asMovie(QvEngineObject* object);
// The operations below give QV_ERR_ARGUMENT for a null object (and gotoFrame for frame 0,
// gotoLabel for a null label); an object without a live scene entity gives QV_ERR_FAILED.
int32_t QvEngineObjectEntity_gotoFrame(QvEngineObject* movie, uint32_t frame);  // frames counted from 1
int32_t QvEngineObjectEntity_gotoLabel(QvEngineObject* movie, const char* label);
int32_t QvEngineObjectEntity_prepareTree(QvEngineObject* object);
int32_t QvEngineObjectEntity_prepareAncestors(QvEngineObject* object);
// Scales in 16.16 fixed point (0x10000 = 1.0).
int32_t QvEngineObjectEntity_setScale(QvEngineObject* object, int32_t x, int32_t y);

// x / y in 16.16 fixed point, truncated toward zero and saturated to the int32 range.
// y = 0 is a caller's fault; it gives the saturated value of x's sign (0 for x = 0)
// instead of a trap.
int32_t divx(int32_t x, int32_t y);
