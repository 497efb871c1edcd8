// The scene engine as the camera application drives it: the engine-wide frame loop
// (update, render), the engine context (the engine instance) with its listener, resource,
// scenarios and event queue, scene events and their parameters, and the scene-object
// operations. The engine itself is gui/engine/qv.h; these are the names the application
// calls it by.
//
// Threads: everything runs in the application task except QvEngineContext_PostEvent,
// which any thread may call (the queue has its own mutex).
#pragma once

#include <cstdint>

#include "gui/engine/qv.h"
#include "gui/qv_port.h"
#include "gui/ugl/module/math/uglFixed.h"

constexpr int32_t QV_ERR_RESOURCE = QV_ERR_MEMORY;  // unreadable file or no memory
constexpr int32_t QV_ERR_LOADED = QV_ERR_STATE;     // scenarios are already loaded or queued

constexpr uint32_t QV_PARAM_S16 = QV_VALUE_S16;
constexpr uint32_t QV_PARAM_U16 = QV_VALUE_U16;
constexpr uint32_t QV_PARAM_U32 = QV_VALUE_S32;

// ---- engine ------------------------------------------------------------------------------------

// Stores the port's two drawing callbacks.
void QvEngine_SetPortCallbacks(QvPortCallback first, QvPortCallback second);
// Checks build option 0 (0), 1 (256) or 2 (129) against the engine's build: 0 when it
// matches (other options: 0); a mismatch prints "<name> miss match." and halts the task.
int32_t QvEngine_SetDebugOption(int32_t option, int32_t value);
int32_t QvEngine_GetDebugOption(int32_t option);  // the last value checked, 0 for an unknown option
// Starts the engine for the screen size. QV_ERR_ARGUMENT for a zero width or height, else 0.
int32_t QvEngine_Init(uint32_t width, uint32_t height, int32_t options);
uint32_t QvEngine_GetScreenWidth();
uint32_t QvEngine_GetScreenHeight();
// The start flag is the engine's software-rendering report switch (1 after start-up).
void QvEngine_SetStartFlag(int32_t value);
int32_t QvEngine_GetStartFlag();

// QvEngine_update, QvEngine_render and QvEngine_afterRender are the engine's own.

constexpr int32_t QV_RENDER_MODE_NONE = 0;
constexpr int32_t QV_RENDER_MODE_CONTINUOUS = 2;  // real time with catch-up: a scenario is playing
constexpr int32_t QV_RENDER_MODE_ON_CHANGE = 4;   // one frame per update: idle or events queued
// States 0 and 1 select QV_RENDER_MODE_ON_CHANGE, 2 QV_RENDER_MODE_CONTINUOUS; other
// states give QV_ERR_FAILED and leave no mode selected. The context may be null.
int32_t QvEngine_SetActivity(QvEngineContext* context, int32_t state);
int32_t QvEngine_GetRenderMode();

// ---- engine context ----------------------------------------------------------------------------

// Initialises the caller's context as an engine instance (a second Init starts it afresh).
// QV_ERR_FAILED for a mode other than 1, QV_ERR_RESERVED for a non-zero flag,
// QV_ERR_ARGUMENT for a null context, QV_ERR_MEMORY without engine memory, else 0.
int32_t QvEngineContext_Init(QvEngineContext* context, int32_t flag, int32_t mode);
void QvEngineContext_Term(QvEngineContext* context);

// Every function below gives QV_ERR_ARGUMENT for a null or uninitialised context.
// Run flag 1: events are delivered inside each frame and on idle updates.
int32_t QvEngineContext_SetRun(QvEngineContext* context, int32_t value);
// The listener is called as listener(user, context, parameter count, record, object that
// fired the record) for the event records and FSCommands of the scenarios; `user2` is not
// used by the engine.
int32_t QvEngineContext_SetListener(QvEngineContext* context, QvEngineListener listener, void* user, void* user2);
// The resource file (a product path), opened before the first scenario loads.
// QV_ERR_ARGUMENT for a null path, QV_ERR_RESOURCE when the file cannot be read.
int32_t QvEngineContext_LoadResource(QvEngineContext* context, const char* path);
int64_t QvEngineContext_GetResourceSize(QvEngineContext* context);  // -1 when none is set
// Stores a copy of the directory, with "/" added when it does not end with one.
// QV_ERR_LOADED once a scenario is loaded or queued.
int32_t QvEngineContext_SetScenarioDir(QvEngineContext* context, const char* directory);
const char* QvEngineContext_GetScenarioDir(QvEngineContext* context);  // "" when none
// Stores the list (not copied; the caller keeps it). Errors as for the directory.
int32_t QvEngineContext_SetScenarioList(QvEngineContext* context, QvScenarioList* list);
// Queues the top scenario (a name without a leading "/" is taken from the scenario
// directory); it loads during the next update. QV_ERR_ARGUMENT for a null path,
// QV_ERR_RESOURCE when the file cannot be read.
int32_t QvEngineContext_LoadScenario(QvEngineContext* context, const char* path);
// 2 while a loaded scenario is playing, else 1 while events are queued, else 0.
int32_t QvEngineContext_GetActivity(QvEngineContext* context);
// The scene events posted and not yet delivered to the scenarios: 0 once every one posted has
// been (a scenario with no handler for an event drops it then).
int32_t QvEngineContext_GetQueuedEvents(QvEngineContext* context);
// Queues scene event `event_id` (16 bits) for the scenarios.
int32_t QvEngineContext_PostEvent(QvEngineContext* context, uint32_t event_id);
// Delivers scene event `event_id` to the scenarios now, in the calling thread.
int32_t QvEngineContext_SendEvent(QvEngineContext* context, uint32_t event_id);

constexpr int32_t QV_SCENARIO_STACK_MAX = 10;
// Pushes the named scenario on the scenario stack: QV_ERR_ARGUMENT when no scenario has
// that name, QV_ERR_FAILED when the stack is full. Pop: QV_ERR_FAILED when empty.
int32_t QvEngineContext_PushScenario(QvEngineContext* context, const char* name);
int32_t QvEngineContext_PopScenario(QvEngineContext* context);
int32_t QvEngineContext_GetScenarioDepth(QvEngineContext* context);  // 0 for a null context
// The root object of the current scenario, null when none is current.
QvEngineObject* QvEngineContext_GetRoot(QvEngineContext* context);

// ---- scene objects -----------------------------------------------------------------------------

// Resolves a target path ("_qvroot", "this", "_parent") from the root of the current
// scenario (or, with none current, the top scenario's); null when not found.
QvEngineObject* SCN_FindObject(QvEngineContext* context, const char* path);
// The object when it is a movie kind, else null.
QvEngineObject* QvEngineObjectEntity_asMovie(QvEngineObject* object);
