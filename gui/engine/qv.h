// The scene engine: the engine instance and its frame loop, engine events and the
// listener, scenarios (levels, loading, the scenario stack, their action programs), the
// scenario and resource file readers, scene objects with their live entities (movie clips
// and buttons), target paths and the object API.
//
// Threads: everything runs in the application task except QvEngine_postEvent and
// QvEngine_postObjectEvent, which any thread may call (the queues have their own mutex).
// All memory comes from the engine arena.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gui/base/qv_arena.h"
#include "gui/base/qv_container.h"
#include "gui/base/qv_diag.h"

// ---- result codes (negative = failure) -------------------------------------------------------------

constexpr int32_t QV_ERR_OBJECT_GONE = static_cast<int32_t>(0x80fe00d0u);
constexpr int32_t QV_ERR_PARAM_TYPE = static_cast<int32_t>(0x80fe0100u);
constexpr int32_t QV_ERR_NOT_A_SCENARIO = static_cast<int32_t>(0x80fe0010u);
constexpr int32_t QV_ERR_VERSION = static_cast<int32_t>(0x80fe0020u);
constexpr int32_t QV_ERR_BIG_ENDIAN = static_cast<int32_t>(0x80fe0030u);
constexpr int32_t QV_ERR_FLAG = static_cast<int32_t>(0x80fe0040u);
constexpr int32_t QV_ERR_CHUNK = static_cast<int32_t>(0x80fe0050u);
constexpr int32_t QV_ERR_SIZE = static_cast<int32_t>(0x80fe0060u);
constexpr int32_t QV_ERR_RESERVED = static_cast<int32_t>(0x80fe0070u);  // also: negative chunk index, query not supported
constexpr int32_t QV_ERR_COLOR_FORM = static_cast<int32_t>(0x80fe0080u);
constexpr int32_t QV_ERR_NOT_SUPPORTED = static_cast<int32_t>(0x80fe0090u);
constexpr int32_t QV_ERR_CHARSET = static_cast<int32_t>(0x80fe00a0u);
constexpr int32_t QV_ERR_BITMAP_LAYOUT = static_cast<int32_t>(0x80fe00b0u);
constexpr int32_t QV_ERR_CONTENT_SIZE = static_cast<int32_t>(0x80fe00c0u);
constexpr int32_t QV_ERR_NO_PROPERTIES = static_cast<int32_t>(0x80fe00f0u);
constexpr int32_t QV_ERR_VAR_UNDEFINED = static_cast<int32_t>(0x80fe0110u);
constexpr int32_t QV_ERR_UNSUPPORTED_FORMAT = static_cast<int32_t>(0x80f90000u);
constexpr int32_t QV_REPLACED = 0x00FE0001;    // success that replaced a stored value
constexpr int32_t QV_WALK_SKIP = 0xfe0120;     // walk result: handled, do not descend
constexpr int32_t QV_HANDLED_KIND5 = 0xfe00e0;
constexpr int32_t QV_UPDATE_RENDER = 0xf30000;  // a frame must be drawn
constexpr int32_t QV_UPDATE_IDLE = 0xf30001;    // animating but nothing to draw now, or no frame due
constexpr int32_t QV_UPDATE_NOTHING = 0xf30002;

struct QvEngine;
struct QvEngineObject;
struct QvEngineObjectEntity;
struct QvScenario;
struct QvPropertyList;
struct QvRenderNode;
struct QvRenderContext;
struct QvResourceSet;
struct QvChunkTable;

// ---- events and the listener -----------------------------------------------------------------------

// One entry of an event record: a type and its value (a number, or a pointer for types 6,
// 7 and 10; widened from the target's 32-bit word).
struct QvEventEntry {
    uint32_t type;
    uintptr_t value;
};
constexpr uint32_t QV_VALUE_EMPTY = 0;
constexpr uint32_t QV_VALUE_S16 = 1;
constexpr uint32_t QV_VALUE_U16 = 2;
constexpr uint32_t QV_VALUE_S32 = 3;
constexpr uint32_t QV_VALUE_U32 = 4;
constexpr uint32_t QV_VALUE_STRING = 6;   // borrowed
constexpr uint32_t QV_VALUE_OBJECT = 7;
constexpr uint32_t QV_VALUE_OWNED_STRING = 10;

// An event record as the listener receives it: entry 0 is the result entry, entries
// 1..count-1 the parameters 0..count-2.
struct QvEvent {
    uint16_t count;
    uint16_t entries;  // equal to count
    uint32_t reserved;
    QvEventEntry entry[];
};

using QvEngineContext = QvEngine;

// fn(user, listener context, parameter count, record, object that fired the record).
using QvEngineListener = int32_t (*)(void* user, QvEngineContext* context, int32_t count, const QvEvent* event,
                                     void* object);
// The string-pair form: fn(user, listener context, command, arguments, object that ran the
// command).
using QvEngineStringListener = int32_t (*)(void* user, QvEngineContext* context, const char* command,
                                           const char* arguments, void* object);
using QvErrorCallback = void (*)(void* user, void* arg, int32_t code);
using QvPrintCallback = void (*)(void* user, void* arg, const char* text);
using QvFrameCallback = void (*)(void* user, void* arg);

// Render-context factory of QvEngine_initWithRenderer: create(user, arg, width, height,
// x, y) gives a context (QvRenderContext_createWindow and QvRenderContext_setPosition on
// storage the factory owns); destroy and resize are called when the engine is done with it
// or its size changes.
using QvContextCreateFn = QvRenderContext* (*)(void* user, void* arg, int32_t width, int32_t height, int32_t x, int32_t y);
using QvContextDestroyFn = void (*)(void* user, void* arg, QvRenderContext* context);
using QvContextResizeFn = int32_t (*)(void* user, void* arg, QvRenderContext* context, int32_t width, int32_t height);

// The application's table of loadable scenarios: kind 0 = the names are file names in
// the scenario directory, 1 = the names point at memory images of image_length bytes.
struct QvScenarioRow {
    const char* file_name;
    uint32_t engine_words[3];  // [0] image length (kind 1); the others unused
};
struct QvScenarioList {
    uint32_t reserved;  // the table's kind
    uint32_t count;
    QvScenarioRow* rows;
};

struct QvEventQueueEntry {
    uint32_t id;
    QvEngineObject* target;
};
struct QvEventQueue {
    uint16_t capacity;
    uint16_t count;
    uint32_t reserved;
    QvEventQueueEntry entry[];
};

struct QvPtrStack {
    uint16_t capacity;
    uint16_t count;
    uint32_t reserved;
    void* entry[];
};

struct QvHandlerStackEntry {
    void* callback;
    void* user;
};

struct QvModalList;
struct QvLoadRequest;

// Instance flags.
constexpr uint32_t QV_ENGINE_STOP_AFTER_FRAME = 0x20;
constexpr uint32_t QV_ENGINE_PLAYING = 0x40;
constexpr uint32_t QV_ENGINE_INITIALISED = 0x400;
constexpr uint32_t QV_ENGINE_GOTO_AND_PLAY = 0x1000;
constexpr uint32_t QV_ENGINE_NO_TICK = 0x40000;
constexpr uint32_t QV_ENGINE_HANDLER_WALK = 0x800000;
constexpr uint32_t QV_ENGINE_IN_EVENT_PASS = 0x4000000;
constexpr uint32_t QV_ENGINE_MODAL_CHANGED = 0x8000000;

// The engine instance (caller-owned storage, e.g. the application's one static instance;
// zero-initialised before QvEngine_init).
struct QvEngine {
    uint32_t flags = 0;
    void* reserved = nullptr;
    uint32_t initArgument = 0;
    QvEngineListener listener = nullptr;  // in mode 1 a QvEngineStringListener
    void* listenerUser = nullptr;
    QvEngineContext* listenerContext = nullptr;
    uint32_t listenerMode = 0;  // 0 none, 1 string pair, 2 event record
    uint32_t frameCount = 0;
    QvLoadRequest* loadQueue = nullptr;  // newest first
    QvScenario* unloadList = nullptr;
    char* resourcePath = nullptr;
    const void* resourceData = nullptr;
    uint32_t resourceLength = 0;
    QvScenario* scenarios = nullptr;  // sorted by level
    QvScenario* currentScenario = nullptr;
    QvRenderContext* renderContext = nullptr;
    QvRenderNode* pressedNode = nullptr;
    QvEngineObjectEntity* pressedButton = nullptr;
    const uint8_t* pressedRecord = nullptr;
    QvEventQueue* postingQueue = nullptr;
    QvEventQueue* processingQueue = nullptr;
    QvMutex* queueMutex = nullptr;
    QvContextCreateFn factoryCreate = nullptr;
    QvContextDestroyFn factoryDestroy = nullptr;
    QvContextResizeFn factoryResize = nullptr;
    void* factoryUser = nullptr;
    void* factoryArg = nullptr;
    QvErrorCallback errorCallback = nullptr;
    void* errorUser = nullptr;
    void* errorArg = nullptr;
    int32_t lastError = 0;
    uint16_t userWord = 0;
    QvModalList* modal = nullptr;
    uint32_t dispatchNesting = 0;
    QvPtrStack* eventFilter = nullptr;  // u16 ids stored in the pointer slots
    QvPtrStack* walkStack = nullptr;
    QvHandlerStackEntry* handlerStack = nullptr;
    uint16_t handlerCount = 0;
    uint8_t color[4] = {0, 0, 0, 0};
    int32_t viewport[4] = {0, 0, 0, 0};
    void* backgroundImage = nullptr;
    void* surfaceParams[2] = {nullptr, nullptr};
    uint8_t reservedByte = 0;
    QvPtrStack* objectStack = nullptr;
    QvPtrStack* scenarioStack = nullptr;
    QvResourceSet* resourceSet = nullptr;
    QvPrintCallback printCallback = nullptr;
    void* printUser = nullptr;
    void* printArg = nullptr;
    char* scenarioDirectory = nullptr;
    const QvScenarioList* scenarioTable = nullptr;
    uint32_t screenMode = 0, screenWidth = 0, screenHeight = 0;
    uint32_t cleared[3] = {0, 0, 0};
    uint32_t movieValue = 0;  // the players' keep-decoded-images value
    uint32_t immediateEvents = 0;
    uint32_t guardNesting = 0;     // nested guarded gotoFrame and event sends
    uint32_t actionSteps = 0;      // instructions run by the action programs of this tick
    // Movie updates that applied their object's recorded properties again (those with
    // nothing changed since their last application pass it by); counted for the tests.
    uint32_t propertyApplications = 0;
    // Frame entries the frame-entry walks ran (resting subtrees are passed by); for the tests.
    uint32_t frameEntryVisits = 0;
    // While action handlers run, a destroyed entity is reset but its memory is kept until the
    // outermost handler returns: the runners still look at their owner after an action that
    // removed it (a goto of the parent, an unload).
    uint32_t actionDepth = 0;
    struct QvEngineObjectEntity** heldEntities = nullptr;
    uint32_t heldCount = 0, heldCapacity = 0;
    int32_t scenarioWidth = 0, scenarioHeight = 0;
};

// ---- engine-wide -----------------------------------------------------------------------------------

int32_t QvEngine_startup(uint32_t width, uint32_t height);
int32_t QvEngine_shutdown();
// Starts the movie player library (counted like Play2D_GlobalInit; Play2D_GlobalTerm ends
// it) with the engine's handler in the players' text-image message slot.
int32_t QvEngine_startPlayer();
uint32_t QvEngine_getScreenWidth();
uint32_t QvEngine_getScreenHeight();
int32_t QvEngine_update();
int32_t QvEngine_render();
int32_t QvEngine_renderAll();
int32_t QvEngine_afterRender();
int32_t QvEngine_suspend();
int32_t QvEngine_resume();
void QvEngine_forceFrame();
int32_t QvEngine_addTickCallback(QvFrameCallback fn, void* user, void* arg);
int32_t QvEngine_addIdleCallback(QvFrameCallback fn, void* user, void* arg);
int32_t QvEngine_removeCallback(QvFrameCallback fn, void* user);
void QvEngine_setFrameRate(uint32_t fps);
void QvEngine_setTimingMode(uint32_t mode);
void QvEngine_clearTimingMode();
uint32_t QvEngine_getTimingMode();
int32_t QvEngine_getFrameInterval();
const char* QvEngine_getVersion();
int32_t QvEngine_collectFrameState();
void QvEngine_setSoftwareReport(int32_t on);
int32_t QvEngine_getSoftwareReport();

// ---- instance --------------------------------------------------------------------------------------

int32_t QvEngine_init(QvEngine* engine, uint32_t reserved, uint32_t version);
int32_t QvEngine_initWithRenderer(QvEngine* engine, uint32_t initArg, QvContextCreateFn create, QvContextDestroyFn destroy,
                                  QvContextResizeFn resize, void* user, void* arg, uint32_t version);
void QvEngine_term(QvEngine* engine);
int32_t QvEngine_reset(QvEngine* engine);
bool QvEngine_isInitialised(const QvEngine* engine);
int32_t QvEngine_setListener(QvEngine* engine, QvEngineListener fn, void* user, QvEngineContext* context);
// A listener that takes commands as string pairs (mode 1) instead of event records: FSCommands
// reach it as (command, arguments); records fired by actions do not reach it.
int32_t QvEngine_setStringListener(QvEngine* engine, QvEngineStringListener fn, void* user, QvEngineContext* context);
int32_t QvEngine_setResourceFile(QvEngine* engine, const char* path);
int32_t QvEngine_setResourceData(QvEngine* engine, const void* data, uint32_t length);
int32_t QvEngine_setScenarioDirectory(QvEngine* engine, const char* path);
int32_t QvEngine_setScenarioTable(QvEngine* engine, const QvScenarioList* table);
int32_t QvEngine_setImmediateEvents(QvEngine* engine, uint32_t on);
int32_t QvEngine_getActivity(QvEngine* engine);
// The events posted and not yet delivered to the scenarios (0 for an engine not set up).
int32_t QvEngine_getQueuedEvents(QvEngine* engine);
int32_t QvEngine_setUpdatePolicy(QvEngine* engine, int32_t activity);
int32_t QvEngine_getUpdatePolicy();
void QvEngine_setDefaultColor(QvEngine* engine, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
// The keep-decoded-images value of the movie players: every Movie2D object's player gets it
// now, and every player made later starts with it (1: decoded bitmaps stay when their last
// user lets go of them).
int32_t QvEngine_setMovieValue(QvEngine* engine, uint32_t value);
// Turns the content of every Movie2D object of every scenario that plays its own movie:
// rotation 0 none, 1 a quarter turn, 2 a quarter turn the other way, 3 a half turn (above 3:
// 0x80f00001).
int32_t QvEngine_rotateMovies(QvEngine* engine, uint32_t rotation);
QvEngine* QvEngine_allocate();
void QvEngine_free(QvEngine* engine);
void QvEngine_play(QvEngine* engine);
int32_t QvEngine_isStopped(const QvEngine* engine);
int32_t QvEngine_loadsPending(const QvEngine* engine);
int32_t QvEngine_startAt(QvEngine* engine, uint32_t frame);
void QvEngine_setUserWord(QvEngine* engine, uint16_t word);
uint16_t QvEngine_getUserWord(const QvEngine* engine);

// Events (the event-filter, walk and listener operations of the engine).
int32_t QvEngine_postEvent(QvEngine* engine, uint32_t id);
int32_t QvEngine_postObjectEvent(QvEngine* engine, uint32_t id, QvEngineObject* target);
int32_t QvEngine_sendEvent(QvEngine* engine, uint32_t id);
int32_t QvEngine_processEvents(QvEngine* engine);
int32_t QvEngine_isEventFiltered(const QvEngine* engine, uint32_t id);
int32_t QvEngine_addEventFilter(QvEngine* engine, uint32_t id);
int32_t QvEngine_removeEventFilter(QvEngine* engine, uint32_t id);
void QvEngine_clearEventFilter(QvEngine* engine);
using QvWalkFn = int32_t (*)(QvEngineObject* object, void* user);
int32_t QvEngine_walk(QvEngine* engine, QvEngineObject* start, QvWalkFn callback, void* user);
int32_t QvEngine_walkHandlers(QvEngine* engine, QvEngineObject* start, QvWalkFn callback, void* user);
int32_t QvEngine_callListenerEvent(QvEngine* engine, int32_t count, QvEvent* record, QvEngineObject* object);
int32_t QvEngine_callListenerStrings(QvEngine* engine, const char* command, const char* arguments, QvEngineObject* object);
int32_t QvEvent_getParam(const QvEvent* record, int32_t index, int32_t* out);
int32_t QvEvent_getString(const QvEvent* record, int32_t index, char* buffer, int32_t size);
int32_t QvEvent_getParamKind(const QvEvent* record, int32_t index, int32_t* out);
int32_t QvEngine_setErrorCallback(QvEngine* engine, QvErrorCallback fn, void* user, void* arg);
void QvEngine_reportError(QvEngine* engine, int32_t code);
int32_t QvEngine_takeLastError(QvEngine* engine);
int32_t QvEngine_setPrintCallback(QvEngine* engine, QvPrintCallback fn, void* user, void* arg);
void QvEngine_print(QvEngine* engine, const char* text);
void QvEngine_trace(QvEngine* engine, int32_t count, const QvEvent* record);

// ---- the instance's render context ---------------------------------------------------------------

// The render context the instance draws in is the first screen of its top scenario.
int32_t QvEngine_setFixedRegion(QvEngine* engine, int32_t x, int32_t y, int32_t width, int32_t height);
int32_t QvEngine_clearFixedRegion(QvEngine* engine);
// The rectangle the pass redraws: the bounding box of the present region while the context
// tracks regions, else the whole surface; 0, 0, -1, -1 without a context.
int32_t QvEngine_getUpdateRect(QvEngine* engine, int32_t* x, int32_t* y, int32_t* width, int32_t* height);
int32_t QvEngine_getPresentRegion(QvEngine* engine, QvRegion** region);
// A background texture from `rows` rows of `width` pixels, bottom row first; kept for the
// context when there is none yet.
int32_t QvEngine_setBackgroundImage(QvEngine* engine, uint8_t format, uint32_t rows, uint32_t width, const void* pixels);
int32_t QvEngine_setSurfaceParams(QvEngine* engine, void* window, void* display);
int32_t QvEngine_freeze(QvEngine* engine);
int32_t QvEngine_thaw(QvEngine* engine);
int32_t QvEngine_isChanged(QvEngine* engine);
int32_t QvEngine_createTexture(QvEngine* engine, int32_t width, int32_t height, uint8_t format, uint32_t reserved,
                               uint32_t* texture);
int32_t QvEngine_deleteTexture(QvEngine* engine, uint32_t texture);
// Modes 1 and 2 with a size that passes the surface size check; the context is resized.
int32_t QvEngine_setScreenMode(QvEngine* engine, uint32_t mode, int32_t width, int32_t height, uint32_t reserved);
int32_t QvEngine_getSize(QvEngine* engine, int32_t* width, int32_t* height);
// Top-down rows of R, G, B, A bytes; `size` at least width x height x 4.
int32_t QvEngine_readPixels(QvEngine* engine, uint8_t* buffer, uint32_t size);

// ---- scenarios --------------------------------------------------------------------------------------

int32_t QvEngine_loadTopScenario(QvEngine* engine, const char* path);
int32_t QvEngine_loadTopScenarioWith(QvEngine* engine, const char* path, void* const* params, uint32_t count);
int32_t QvEngine_loadTopScenarioData(QvEngine* engine, const void* data, uint32_t length);
int32_t QvEngine_loadTopScenarioDataWith(QvEngine* engine, const void* data, uint32_t length, void* const* params,
                                         uint32_t count);
int32_t QvEngine_loadScenario(QvEngine* engine, const char* path, int32_t level);
int32_t QvEngine_loadScenarioWith(QvEngine* engine, const char* path, int32_t level, void* const* params, uint32_t count);
int32_t QvEngine_loadScenarioData(QvEngine* engine, const void* data, uint32_t length, int32_t level);
int32_t QvEngine_loadScenarioDataWith(QvEngine* engine, const void* data, uint32_t length, int32_t level,
                                      void* const* params, uint32_t count);
int32_t QvEngine_loadNamedScenario(QvEngine* engine, const char* path, int32_t level, const char* name,
                                   void* const* params, uint32_t count);
int32_t QvEngine_loadNamedScenarioData(QvEngine* engine, const void* data, uint32_t length, int32_t level,
                                       const char* name, void* const* params, uint32_t count);
int32_t QvEngine_loadFromTable(QvEngine* engine, const QvScenarioList* table, int32_t level, uint32_t index,
                               const char* name);
int32_t QvEngine_processLoads(QvEngine* engine);
int32_t QvEngine_unloadLevel(QvEngine* engine, int32_t code);
int32_t QvEngine_unloadNamed(QvEngine* engine, const char* name);
int32_t QvEngine_pushScenario(QvEngine* engine, const char* name);
int32_t QvEngine_pushScenarioRecord(QvEngine* engine, QvScenario* scenario);
int32_t QvEngine_popScenario(QvEngine* engine);
QvEngineObject* QvEngine_getCurrentRoot(QvEngine* engine);
QvEngineObject* QvEngine_getLevelRoot(QvEngine* engine, int32_t code);
const char* QvEngine_getCurrentName(QvEngine* engine);
QvScenario* QvEngine_findScenario(QvEngine* engine, const char* name);
int32_t QvEngine_setScenarioDisabled(QvEngine* engine, const char* name, uint32_t value);
int32_t QvEngine_setScenarioParameter(QvEngine* engine, const char* name, void* value);
int32_t QvEngine_setGlobalOption(QvEngine* engine, uint32_t value);
uint32_t QvEngine_getGlobalOption();
// Resolves a level code to a stored level (0..255) or a negative code.
int32_t QvEngine_resolveLevel(QvEngine* engine, int32_t code);
QvEngineObjectEntity* QvEngine_createEntity(QvEngine* engine, uint16_t depth, const uint8_t* definition);
int32_t QvEngine_prepareObject(QvEngine* engine, QvEngineObject* object);
struct QvScenarioInfo {
    uint16_t major, minor;
    uint16_t frameRate, width, height;
};
int32_t QvEngine_probeScenario(const char* path, QvScenarioInfo* info, uint32_t version, uint32_t reserved);
int32_t QvEngine_getScenarioSize(const char* path, int32_t* width, int32_t* height);
// The state dump ("SMIf"); its size in *used.
int32_t QvEngine_saveState(QvEngine* engine, uint8_t* buffer, uint32_t size, uint32_t* used);
uint8_t QvScenario_level(const QvScenario* scenario);
const char* QvScenario_name(const QvScenario* scenario);
QvEngineObject* QvScenario_root(const QvScenario* scenario);

// ---- scene objects ---------------------------------------------------------------------------------

constexpr uint8_t QV_KIND_BITMAP = 2;
constexpr uint8_t QV_KIND_OBJECT = 4;
constexpr uint8_t QV_KIND_BUTTON = 5;
constexpr uint8_t QV_KIND_CLIP = 8;
constexpr uint8_t QV_KIND_ROOT = 9;  // type query of a clip without parent
constexpr uint8_t QV_KIND_MOVIE2D = 12;
constexpr uint8_t QV_KIND_MOVIE_CONTAINER = 23;
constexpr uint8_t QV_KIND_CONTAINER = 96;

constexpr uint8_t QV_OBJ_DUPLICATED = 0x01;
constexpr uint8_t QV_OBJ_TEXT = 0x02;
constexpr uint8_t QV_OBJ_BITMAP = 0x04;
constexpr uint8_t QV_OBJ_SHOWN = 0x08;
constexpr uint8_t QV_OBJ_HIDDEN = 0x10;
constexpr uint8_t QV_OBJ_HIDDEN_TREE = 0x20;
constexpr uint8_t QV_OBJ_OWNS_HANDLERS = 0x40;
// The object or an object under it has an entity (kept by bind and unbind, and as children
// are added and removed; it may stay set after the entities under it have gone, never the
// other way round). An event walk passes by a subtree without it: nothing there can answer.
constexpr uint8_t QV_OBJ_ENTITY_BELOW = 0x80;

struct QvEngineObject {
    uint8_t kind;
    uint8_t flags;
    uint16_t index;  // slot in the parent's definition; 0xFFFF when not set
    const uint8_t* name;  // length byte, then the bytes; owned by the scenario
    const uint8_t* definition;  // definition words in the scenario image
    QvEngineObject* parent;
    QvEngineObject* next;
    QvEngineObjectEntity* entity;
    QvPropertyList* properties;
    // Objects of the kinds with children only:
    QvEngineObject* firstChild;
    const uint8_t* handlers;  // event-handler table
    const uint8_t* chunk;     // the object's chunk record
};

// Entity state bits.
constexpr uint16_t QV_ENT_PENDING = 0x01;
constexpr uint16_t QV_ENT_PROCESSED = 0x02;
constexpr uint16_t QV_ENT_CHANGED = 0x04;
// The entity and everything below it rest: their frame entries have nothing to do until
// something acts on one of them (a setter, a goto, a play, a new entity below), which
// clears the mark from there up to the root. The frame-entry walk passes a resting subtree by.
constexpr uint16_t QV_ENT_SETTLED = 0x08;
constexpr uint16_t QV_ENT_LISTED = 0x80;

struct QvObjectVtable;
struct QvMovieVtable;
struct QvCommandHandler;

struct QvEngineObjectEntity {
    uint8_t kind;
    uint8_t space;
    uint16_t state;
    QvEngineObjectEntity* parent;
    QvEngineObjectEntity* next;
    QvEngineObject* object;
    QvEngine* engine;
    const QvObjectVtable* objectVtable;
    const uint8_t* frameRange;  // placement record {u32 first, u32 end}
    const uint8_t* definition;  // chunk record it was created from
    uint32_t option;
    QvRenderContext* renderContext;
    uint16_t layer;
    uint16_t depth;
    QvRenderNode* renderNode;
    uint32_t appliedProperties;
    QvEngineObjectEntity* firstChild;
};

// Movie entities (kinds 8 and 12) continue with these fields.
struct QvMovieEntity {
    QvEngineObjectEntity base;
    char* pendingLabel;
    char* pendingSeekLabel;
    uint32_t pendingFrame;
    QvCommandHandler* handlers;
    const QvMovieVtable* movieVtable;
};

constexpr uint16_t QV_CLIP_PLAYING = 0x1;
constexpr uint16_t QV_CLIP_CHILDREN_DONE = 0x2;
constexpr uint16_t QV_CLIP_DONE = 0x4;

struct QvClipEntity {
    QvMovieEntity movie;
    const uint8_t* timeline;    // the clip's kind-7 definition
    const uint8_t* clipRecord;  // the kind-8 or kind-9 record
    uint32_t actionCursor;
    uint32_t currentFrame;  // 1-based; 0 before the first frame
    int32_t nextFrame;      // -1 none
    uint32_t frameCount;
    uint16_t movieFlags;
};

struct QvButtonEntity {
    QvEngineObjectEntity base;
    uint8_t state;  // 0 up, 1 over, 2 down
    uint8_t changed;
    const uint8_t* buttonDefinition;  // the kind-6 record
};

struct QvObjectVtable {
    int32_t (*update)(QvEngineObjectEntity* entity);
    int32_t (*show)(QvEngineObjectEntity* entity);
    int32_t (*hide)(QvEngineObjectEntity* entity);
    int32_t (*setTranslation3D)(QvEngineObjectEntity* entity, int32_t x, int32_t y, int32_t z);
    int32_t (*setRotation3D)(QvEngineObjectEntity* entity, int32_t angle, int32_t x, int32_t y, int32_t z);
    int32_t (*setScale3D)(QvEngineObjectEntity* entity, int32_t x, int32_t y, int32_t z);
    int32_t (*setPosition)(QvEngineObjectEntity* entity, int32_t x, int32_t y);
    int32_t (*setRotation)(QvEngineObjectEntity* entity, int32_t angle);
    int32_t (*setScale)(QvEngineObjectEntity* entity, int32_t x, int32_t y);
    int32_t (*getTranslation3D)(QvEngineObjectEntity* entity, int32_t* x, int32_t* y, int32_t* z);
    int32_t (*getPosition)(QvEngineObjectEntity* entity, int32_t* x, int32_t* y);
    int32_t (*getRotation)(QvEngineObjectEntity* entity, int32_t* angle);
    int32_t (*getScale)(QvEngineObjectEntity* entity, int32_t* x, int32_t* y);
    int32_t (*getGlobalPosition)(QvEngineObjectEntity* entity, int32_t* x, int32_t* y);
    int32_t (*destroy)(QvEngineObjectEntity* entity);
    int32_t (*setColorTransform)(QvEngineObjectEntity* entity, const int32_t* values);
    int32_t (*getColorTransform)(QvEngineObjectEntity* entity, int32_t* values);
    int32_t (*setTextProperties)(QvEngineObjectEntity* entity, const char* name, const void* record);
    int32_t (*getTextProperties)(QvEngineObjectEntity* entity, const char* name, uint32_t* list);
    int32_t (*setBitmapProperties)(QvEngineObjectEntity* entity, const char* name, const void* record);
    int32_t (*getContentSize)(QvEngineObjectEntity* entity, const char* name, int32_t* w, int32_t* h);
    int32_t (*getBounds)(QvEngineObjectEntity* entity, int32_t* rect);
    int32_t (*resetTransform)(QvEngineObjectEntity* entity);
    int32_t (*resetColorTransform)(QvEngineObjectEntity* entity);
    int32_t (*setDisplayAttribute)(QvEngineObjectEntity* entity, int32_t a, int32_t b);
    int32_t (*clearDisplayAttribute)(QvEngineObjectEntity* entity);
};

struct QvMovieVtable {
    uint32_t tag;  // 0x454D0001
    int32_t (*play)(QvEngineObjectEntity* entity);
    int32_t (*stop)(QvEngineObjectEntity* entity);
    int32_t (*isPlaying)(QvEngineObjectEntity* entity);
    int32_t (*gotoFrame)(QvEngineObjectEntity* entity, uint32_t frame);
    int32_t (*gotoLabel)(QvEngineObjectEntity* entity, const char* label);
    uint32_t (*currentFrame)(QvEngineObjectEntity* entity);
    int32_t (*sendEvent)(QvEngineObjectEntity* entity, uint16_t id);
    uint32_t (*totalFrames)(QvEngineObjectEntity* entity);
    int32_t (*gotoLabelSeek)(QvEngineObjectEntity* entity, const char* label);
    int32_t (*isDone)(QvEngineObjectEntity* entity);
    const char* (*currentLabel)(QvEngineObjectEntity* entity);
    int32_t (*isFinished)(QvEngineObjectEntity* entity);
    int32_t (*rewind)(QvEngineObjectEntity* entity);
};

// Property bits (pending operations recorded on objects without an entity).
constexpr uint32_t QV_PROP_TRANSLATION3D = 0x0001;
constexpr uint32_t QV_PROP_ROTATION3D = 0x0002;
constexpr uint32_t QV_PROP_SCALE3D = 0x0004;
constexpr uint32_t QV_PROP_BITMAPS = 0x0010;
constexpr uint32_t QV_PROP_TEXTS = 0x0020;
constexpr uint32_t QV_PROP_POSITION = 0x0040;
constexpr uint32_t QV_PROP_ROTATION = 0x0080;
constexpr uint32_t QV_PROP_SCALE = 0x0100;
constexpr uint32_t QV_PROP_COLOR = 0x0200;
constexpr uint32_t QV_PROP_GOTO_FRAME = 0x0400;
constexpr uint32_t QV_PROP_GOTO_LABEL = 0x0800;
constexpr uint32_t QV_PROP_PLAY = 0x1000;
constexpr uint32_t QV_PROP_GOTO_SEEK = 0x2000;
constexpr uint32_t QV_PROP_CLIP_EXTENSION = 0x4000;
constexpr uint32_t QV_PROP_DISPLAY = 0x8000;

// Objects and the tree.
QvEngineObject* QvEngineObject_create(uint8_t kind, const uint8_t* name);
int32_t QvEngineObject_appendChild(QvEngineObject* parent, QvEngineObject* child);
int32_t QvEngineObject_insertChild(QvEngineObject* parent, QvEngineObject* child, QvEngineObject* after);
int32_t QvEngineObject_removeChild(QvEngineObject* parent, QvEngineObject* child);
// QV_OBJ_ENTITY_BELOW on the object and up its parents; and again from its children and own
// entity, up the parents for as long as the mark changes.
void QvEngineObject_markEntityBelow(QvEngineObject* object);
void QvEngineObject_recheckEntityBelow(QvEngineObject* object);
void QvEngineObject_delete(QvEngineObject* object);
// A new kind-8 object carrying the source's name record, with a clone of each of the
// source's children appended under it in order: 0 and the clone in *result (nothing else is
// set on it: no parent, entity, definition or properties). Only clips can be cloned below the
// source: any other child gives 0x80000000 and nothing is left. 0x80f00002 when a record
// cannot be had, 0x80f00001 for a null argument.
int32_t QvEngineObject_clone(const QvEngineObject* source, QvEngineObject** result);
// Copies the source's kind, name (a copy of its own, kept with the current scenario's names),
// property list and shown and hidden flags into the destination, whose property list is
// replaced; its links, entity and other flags stay. 0; 0x80f00002 when a copy cannot be made
// (the copies made so far go and the destination is unchanged); 0x80000000 when the source is
// named and no scenario is current, or the destination's entity is of another kind;
// 0x80f00001 for a null argument.
int32_t QvEngineObject_copyRecord(QvEngineObject* destination, const QvEngineObject* source);
QvEngineObject* QvEngineObject_getMovie(QvEngineObject* object);
QvEngineObject* QvEngineObjectEntity_asContainer(QvEngineObject* object);
QvEngineObject* QvEngineObjectEntity_asLeaf(QvEngineObject* object);
bool QvEngineObject_hasChildren(const QvEngineObject* object);  // the kind has a child list
QvEngine* QvEngineObject_engine(QvEngineObject* object);
QvEngineObject* QvEngineObject_root(QvEngineObject* object);
const char* QvEngineObject_nameText(const QvEngineObject* object);
int32_t QvEngineObjectEntity_bind(QvEngineObjectEntity* entity, QvEngineObject* object);
int32_t QvEngineObjectEntity_unbind(QvEngineObjectEntity* entity);
int32_t QvEngineObjectEntity_insertChildEntity(QvEngineObjectEntity* parent, QvEngineObjectEntity* after,
                                               QvEngineObjectEntity* child);
void QvEngineObjectEntity_removeChildEntity(QvEngineObjectEntity* parent, QvEngineObjectEntity* child);
void QvEngineObjectEntity_destroy(QvEngineObjectEntity* entity);
// Action handler nesting: entities destroyed while a handler runs are freed when the
// outermost one leaves.
void QvEngine_enterActions(QvEngine* engine);
void QvEngine_leaveActions(QvEngine* engine);

// Target paths.
QvEngineObject* QvEngineMovie_findObject(QvEngineObject* start, const char* path);
char* QvEngineObject_path(const QvEngineObject* object);  // arena string, freed by the caller
bool QvEngine_checkPath(QvEngine* engine, const char* path);
QvEngineObject* QvEngineObject_nearestMovie(QvEngineObject* object);

// Movie-clip object API.
int32_t QvEngineObjectEntity_play(QvEngineObject* object);
int32_t QvEngineObjectEntity_stop(QvEngineObject* object);
int32_t QvEngineObjectEntity_isPlaying(QvEngineObject* object);
int32_t QvEngineObjectEntity_gotoFrame(QvEngineObject* object, uint32_t frame);
int32_t QvEngineObjectEntity_gotoLabel(QvEngineObject* object, const char* label);
int32_t QvEngineObjectEntity_gotoLabelSeek(QvEngineObject* object, const char* label);
uint32_t QvEngineObjectEntity_currentFrame(QvEngineObject* object);
uint32_t QvEngineObjectEntity_totalFrames(QvEngineObject* object);
const char* QvEngineObjectEntity_currentLabel(QvEngineObject* object);
int32_t QvEngineObjectEntity_isDone(QvEngineObject* object);
int32_t QvEngineObjectEntity_rewind(QvEngineObject* object);
int32_t QvEngineObjectEntity_sendEvent(QvEngineObject* object, uint32_t id);
int32_t QvEngineObjectEntity_postEvent(QvEngineObject* object, uint32_t id);

// Text commands of movies: [path "."] goto(n) | play() | stop() | postSpecial(n) |
// sendSpecial(n) | forceUpdateFrame, optionally followed by ";". 0, 0x80000000 for a syntax
// error or an unresolved path or missing object, or the result of the operation.
int32_t QvEngine_textCommand(QvEngine* engine, const char* text, QvEngineObject* object);
// An SWF FSCommand of the movie at `object`: an exact "FSCommand:" prefix is dropped; a
// "tavrin:" command (any case) runs as a text command, anything else reaches the listener
// chain: a string-pair listener as (command, argument), an event-record listener as two string
// parameters (command, argument); without a listener it is dropped.
void QvEngine_fsCommand(QvEngineObject* object, const char* command, const char* argument);
int32_t QvEngineObjectEntity_show(QvEngineObject* object);
int32_t QvEngineObjectEntity_hide(QvEngineObject* object);
int32_t QvEngineObjectEntity_isShown(QvEngineObject* object, int32_t* answer);
int32_t QvEngineObjectEntity_hideTree(QvEngineObject* object);
int32_t QvEngineObjectEntity_prepareTree(QvEngineObject* object);
int32_t QvEngineObjectEntity_prepareAncestors(QvEngineObject* object);
int32_t QvEngineObjectEntity_prepare(QvEngineObject* object);
int32_t QvEngineObjectEntity_setTranslation3D(QvEngineObject* object, int32_t x, int32_t y, int32_t z);
int32_t QvEngineObjectEntity_getTranslation3D(QvEngineObject* object, int32_t* x, int32_t* y, int32_t* z);
int32_t QvEngineObjectEntity_setRotation3D(QvEngineObject* object, int32_t angle, int32_t x, int32_t y, int32_t z);
int32_t QvEngineObjectEntity_setScale3D(QvEngineObject* object, int32_t x, int32_t y, int32_t z);
int32_t QvEngineObjectEntity_setPosition(QvEngineObject* object, int32_t x, int32_t y);
int32_t QvEngineObjectEntity_getPosition(QvEngineObject* object, int32_t* x, int32_t* y);
int32_t QvEngineObject_getScreenPosition(QvEngineObject* object, int32_t* x, int32_t* y);
int32_t QvEngineObjectEntity_setRotation(QvEngineObject* object, int32_t angle);
int32_t QvEngineObjectEntity_getRotation(QvEngineObject* object, int32_t* angle);
int32_t QvEngineObjectEntity_setScale(QvEngineObject* object, int32_t x, int32_t y);
int32_t QvEngineObjectEntity_getScale(QvEngineObject* object, int32_t* x, int32_t* y);
int32_t QvEngineObjectEntity_setDisplayAttribute(QvEngineObject* object, int32_t a, int32_t b);
// An interpolated move of an object: from `from` to `to` (x, y and a third value, 16.16) over
// `duration` milliseconds; kind 1 runs in steps shaped by the segment and amplitude ratios
// (16.16, at most 1.0). `done` is called (user, arg) when the move ends.
struct QvAnimatorParams {
    uint32_t kind;  // 0 linear, 1 stepped
    uint32_t loop;
    uint32_t duration;  // ms
    int32_t segment, amplitude;
    QvFrameCallback done;
    void* user;
    void* arg;
};
// Starts (or restarts) the move of `object` in the scenario of its root: 0x80f00001 for bad
// parameters, 0x80000000 when the root's scenario is not loaded.
int32_t QvEngineObjectEntity_setAnimator(QvEngineObject* object, const int32_t from[3], const int32_t to[3],
                                         const QvAnimatorParams* params);
// Ends the move of `object` without calling its `done`: 0x80000000 when it has none.
int32_t QvEngineObjectEntity_removeAnimator(QvEngineObject* object);
int32_t QvEngineObjectEntity_clearDisplayAttribute(QvEngineObject* object);
// Drop the recorded (pending) colour transform, position, rotation or scale of an object
// without touching its entity: 0, 0x80000000 when none is recorded.
int32_t QvEngineObjectEntity_dropRecordedColorTransform(QvEngineObject* object);
int32_t QvEngineObjectEntity_dropRecordedPosition(QvEngineObject* object);
int32_t QvEngineObjectEntity_dropRecordedRotation(QvEngineObject* object);
int32_t QvEngineObjectEntity_dropRecordedScale(QvEngineObject* object);
int32_t QvEngineObjectEntity_setColorTransform(QvEngineObject* object, const int32_t values[8]);
int32_t QvEngineObjectEntity_getColorTransform(QvEngineObject* object, int32_t* values[8]);
int32_t QvEngineObjectEntity_setColor(QvEngineObject* object, uint32_t rgb);
int32_t QvEngineObjectEntity_setOpacity(QvEngineObject* object, int32_t multiplier);
int32_t QvEngineObjectEntity_setTextProperties(QvEngineObject* object, const char* name, const uintptr_t* list);
int32_t QvEngineObjectEntity_setTextColor(QvEngineObject* object, const char* name, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
int32_t QvEngineObjectEntity_setTextString(QvEngineObject* object, const char* name, const void* text, uint32_t charset);
// setTextString with the text box's width and height (codes 203 and 204).
int32_t QvEngineObjectEntity_setTextStringSized(QvEngineObject* object, const char* name, const void* text, uint32_t charset,
                                               uint32_t width, uint32_t height);
int32_t QvEngineObjectEntity_resetText(QvEngineObject* object, const char* name);
// Every Movie2D object of the subtree drops its recorded colour transform and its entity's
// goes back to the content's. Below the start the walk enters only Movie2D objects and
// objects without a parent: the Movie2D objects inside other clips are not reached.
int32_t QvEngineObjectEntity_resetColorTransforms(QvEngineObject* object);
int32_t QvEngineObjectEntity_getType(const QvEngineObject* object);
int32_t QvEngineObjectEntity_hasEntity(QvEngineObject* object);
QvRenderNode* QvEngineObjectEntity_renderNode(QvEngineObject* object);
QvEngine* QvEngineObjectEntity_engine(QvEngineObject* object);
QvEngineObject* QvEngineObjectEntity_root(QvEngineObject* object);
QvEngineObject* QvEngineObjectEntity_parent(QvEngineObject* object);
QvEngineObject* QvEngineObjectEntity_firstChild(QvEngineObject* object);
QvEngineObject* QvEngineObjectEntity_childAt(QvEngineObject* object, uint32_t position);
int32_t QvEngineObjectEntity_duplicate(QvEngineObject* source, QvEngineObject* newParent, const char* newName,
                                       QvEngineObject** result);
int32_t QvEngineObjectEntity_duplicateInPlace(QvEngineObject* object, const char* newName, QvEngineObject** result);
int32_t QvEngineObjectEntity_removeDuplicate(QvEngineObject* object);
int32_t QvEngineObjectEntity_bindObject(QvEngineObject* object, const char* name, QvEngineObject* target);
int32_t QvEngineObjectEntity_saveMovieState(QvEngineObject* object, QvEngineObjectEntity* entity);
// On-demand gotos (a Movie2D object without an entity is first placed through its parent;
// when the parent has no entity either, the goto is recorded), bounds, text property
// queries ({203|204|211, 0} pairs ended by 1), bitmap properties ({code, value} pairs of
// 100-114 ended by 1) and screen rotation.
int32_t QvEngineObjectEntity_gotoFrameOnDemand(QvEngineObject* object, uint32_t frame);
int32_t QvEngineObjectEntity_gotoLabelOnDemand(QvEngineObject* object, const char* label);
int32_t QvEngineObjectEntity_getBounds(QvEngineObject* object, int32_t* rect);
int32_t QvEngineObjectEntity_getTextProperties(QvEngineObject* object, const char* name, uint32_t* list);
int32_t QvEngineObjectEntity_setBitmapProperties(QvEngineObject* object, const char* name, const uintptr_t* list);
// Code 111 of a bitmap list: called with the values of codes 112 and 113 once the engine no
// longer reads the pixels of code 100. They stay stored with the object (and are shown again
// whenever its content is made again) until a later list of the same name names other pixels
// or none, or the object goes.
using QvBitmapReleaseFn = void (*)(uintptr_t arg1, uintptr_t arg2);
int32_t QvEngineObjectEntity_setBitmapPixels(QvEngineObject* object, const char* name, const void* pixels, uint32_t width,
                                             uint32_t height, uint32_t format, uint32_t layout);
// Pixels with the release callback (code 111) and its two arguments (112, 113).
int32_t QvEngineObjectEntity_setBitmapRegion(QvEngineObject* object, const char* name, const void* pixels, uint32_t width,
                                             uint32_t height, uint32_t format, uintptr_t release, uintptr_t arg1,
                                             uintptr_t arg2);
// Pixels with a layout and an option list of {105|111|112|113, value} pairs ended by 1 (null:
// none); 105 defaults to -1 (off), the others to 0.
int32_t QvEngineObjectEntity_setBitmapPixelsEx(QvEngineObject* object, const char* name, const void* pixels, uint32_t width,
                                               uint32_t height, uint32_t format, uint32_t layout, const uintptr_t* options);
// The pixels are let go and decoded again from the content when next drawn (code 106).
int32_t QvEngineObjectEntity_setBitmapResource(QvEngineObject* object, const char* name, uint32_t resource);
// Drops the stored bitmap setting of that name and shows the content's own bitmap again.
int32_t QvEngineObjectEntity_resetBitmap(QvEngineObject* object, const char* name);
// The size in pixels of the bitmap a Movie2D object's content shows.
int32_t QvEngineObjectEntity_getContentSize(QvEngineObject* object, const char* name, int32_t* width, int32_t* height);
// Rotation, keeping decoded images and discarding the content act on a Movie2D object that
// plays its own movie under a clip.
int32_t QvEngineObjectEntity_setScreenRotation(QvEngineObject* object, uint32_t rotation);
int32_t QvEngineObjectEntity_setKeepDecodedImages(QvEngineObject* object, int32_t flag);
// Unloads the movie of a Movie2D object under a clip, button or leaf and deletes the objects
// built from it (the inverse of realising it); they are built again when it is next realised.
int32_t QvEngineObjectEntity_discardContent(QvEngineObject* object);

// Object variables.
struct QvVariable {
    uint32_t type;
    uintptr_t value;
};
QvVariable* QvEngineObjectEntity_findVariable(QvEngineObject* object, const char* name);
int32_t QvEngineObjectEntity_getVariableInt(QvEngineObject* object, const char* name, int32_t* out);
int32_t QvEngineObjectEntity_getVariableShort(QvEngineObject* object, const char* name, int16_t* out);
int32_t QvEngineObjectEntity_getVariableString(QvEngineObject* object, const char* name, const char** out);
int32_t QvEngineObjectEntity_getVariableObject(QvEngineObject* object, const char* name, QvEngineObject** out);
int32_t QvEngineObjectEntity_setVariableInt32(QvEngineObject* object, const char* name, int32_t value);
int32_t QvEngineObjectEntity_setVariableShort(QvEngineObject* object, const char* name, int16_t value);
int32_t QvEngineObjectEntity_setVariableUInt32(QvEngineObject* object, const char* name, uint32_t value);
int32_t QvEngineObjectEntity_setVariableUShort(QvEngineObject* object, const char* name, uint16_t value);
int32_t QvEngineObjectEntity_setVariableString(QvEngineObject* object, const char* name, const char* value);
int32_t QvEngineObjectEntity_setVariableObject(QvEngineObject* object, const char* name, QvEngineObject* value);

// State records of the dump.
struct QvStateCursor {
    uint8_t* write;
    uint32_t capacity;
    uint32_t used;
    uint32_t records;
};
int32_t QvEngineObject_writeStateRecords(QvEngineObject* first, QvStateCursor* cursor, uint32_t* count);

// Actions.
int32_t QvAction_runHandler(QvEngine* engine, QvEngineObjectEntity* owner, const uint8_t* entry, uint32_t* cache,
                            int32_t exact);
int32_t QvAction_runForKind(QvEngine* engine, QvEngineObjectEntity* owner, uint8_t kind, uint16_t key);
// The object target index `index` of a scenario's string list names for an action of `self`: 0
// self, else the object at that path from self (null when it names none or the index is past
// the list). A found object is pushed on the engine's object stack (10 deep; not pushed when
// full); the interpreter drops what an instruction pushed when the instruction ends.
QvEngineObject* QvAction_resolveTarget(QvEngine* engine, QvScenario* scenario, QvEngineObject* self, uint32_t index);
// The variable string `index` names ("path.name" from self, or "name" of self), as the object
// finds it (QvEngineObjectEntity_findVariable); null when the string, the path or the object's
// variables give none. *error (optional) is 0x80f00002 when the path could not be copied.
QvVariable* QvAction_getVariable(QvScenario* scenario, QvEngineObject* self, uint32_t index, int32_t* error = nullptr);
// Instructions an action program may run before it is stopped with 0x80000000.
constexpr uint32_t QV_ACTION_STEP_BUDGET = 100000;

// ---- resource set ---------------------------------------------------------------------------------

QvResourceSet* QvResourceSet_openFile(const char* path, int32_t* result);
QvResourceSet* QvResourceSet_openMemory(const void* image, uint32_t size, int32_t* result);
int32_t QvResourceSet_get(QvResourceSet* set, uint32_t index, uint32_t type, const void** data, uint32_t* length);
int32_t QvResourceSet_release(QvResourceSet* set, uint32_t index, const void* data);
void QvResourceSet_destroy(QvResourceSet* set);
uint32_t QvResourceSet_count(const QvResourceSet* set);

// ---- scenario reader --------------------------------------------------------------------------------

struct QvChunkEntry {
    const uint8_t* record;
    void* object;
    uint32_t length;  // of the chunk in the image
    uint32_t reserved;
};
struct QvChunkTable {
    uint16_t capacity;
    uint16_t count;
    // QV_CHUNKS_MOVIE_INDEX: the table of a loaded scenario, whose entries are followed by the
    // first parameters record of each movie chunk number up to `count` (QvChunkTable_findMovieParameters).
    uint32_t reserved;
    QvChunkEntry entry[];
};
enum : uint32_t { QV_CHUNKS_MOVIE_INDEX = 1 };
int32_t QvChunkTable_getRecord(const QvChunkTable* table, int32_t index, uint16_t kind, const uint8_t** record);
int32_t QvChunkTable_getObject(const QvChunkTable* table, int32_t index, uint16_t kind, void** object);
QvChunkEntry* QvChunkTable_entry(QvChunkTable* table, int32_t index);
const uint8_t* QvChunkTable_findMovieParameters(const QvChunkTable* table, uint16_t movieIndex);

// Parses a whole scenario image (as the engine's loads do) into a throw-away scenario:
// the result of the parse only. Used by the fuzz target and the benchmark.
int32_t QvScenarioReader_check(QvEngine* engine, const void* image, uint32_t size);
int32_t QvScenarioReader_realiseMovie(QvScenario* scenario, uint16_t movieIndex, const uint8_t* parameters,
                                      QvEngineObject* owner);
