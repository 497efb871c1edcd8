// Records and helpers shared by the engine's source files.
#pragma once

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

#include "gui/engine/qv.h"
#include "gui/engine/qv_render.h"
#include "gui/ugl/module/math/uglFixed.h"
#include "platform/bytes/byte_order.h"

// ---- object kinds ------------------------------------------------------------------------------------

// Kinds that run a timeline of their own (frames, labels, play and stop).
inline bool is_movie_kind(uint8_t k) {
    return k == QV_KIND_CLIP || k == QV_KIND_MOVIE2D || k == QV_KIND_MOVIE_CONTAINER;
}

// ---- property lists ---------------------------------------------------------------------------------

using QvReleaseFn = void (*)(void* value);
// The most that the scenario reader and the resource set unpack from one scenario body,
// action chunk, bitmap chunk or resource entry (8 MiB; gui/FORMAT.md): the reader refuses a
// larger one with 0x80000000, the resource set with 0x80f00002.
constexpr uint32_t QV_MAX_UNPACKED = 0x800000;

struct QvPropertyEntry {
    QvPropertyEntry* next;
    uint32_t key;
    uintptr_t value;
    QvReleaseFn release;
};
using QvApplyFn = int32_t (*)(QvPropertyEntry* entry, QvEngineObjectEntity* entity);

struct QvPropertyList {
    uint32_t type;
    uint32_t permanentKeys;
    uint32_t pendingKeys;
    QvPropertyEntry* permanent;
    QvPropertyEntry* pending;
    uint32_t oneShotKeys;
    uint32_t ownedKeys;
    QvApplyFn apply;
    QvHashTable* variables;
    // Moves on at every change of the entries (an entry set, replaced or removed, a named
    // setting looked up for writing); unique among the lists, so an entity that applied the
    // list at one stamp knows the entries it applied are still the ones recorded.
    uint32_t stamp;
};

QvPropertyList* QvPropertyList_create(uint32_t type);
int32_t QvPropertyList_set(QvPropertyList* list, bool permanent, uint32_t key, uintptr_t value, QvReleaseFn release);
QvPropertyEntry* QvPropertyList_find(QvPropertyList* list, bool permanent, uint32_t key);
int32_t QvPropertyList_remove(QvPropertyList* list, uint32_t key);  // pending entry; 0x80000000 when absent
void QvPropertyList_applyPermanent(QvPropertyList* list, QvEngineObjectEntity* entity);
void QvPropertyList_applyPending(QvPropertyList* list, QvEngineObject* object, QvEngineObjectEntity* entity);
QvPropertyList* QvPropertyList_copy(const QvPropertyList* source, bool withPermanent, bool withPending);
void QvPropertyList_clear(QvPropertyList* list);
void QvPropertyList_destroy(QvPropertyList* list);
QvVariable* QvPropertyList_variable(QvPropertyList* list, const char* name);
int32_t QvPropertyList_setVariable(QvPropertyList* list, const char* name, uint32_t type, uintptr_t value);
int32_t QvPropertyList_copyVariable(QvVariable* destination, const QvVariable* source);
// Release of an owned block stored as a value.
void qvReleaseBlock(void* value);
void deleteQvEngineTextPropertyList(void* head);
void deleteQvEngineBitmapPropertyList(void* head);
// Hands a stored bitmap record's pixels back to their owner (its release callback, once).
struct QvBitmapRecord;
void qvBitmapRecord_releasePixels(QvBitmapRecord* record);

// ---- scenario records -------------------------------------------------------------------------------

constexpr uint32_t QV_SCN_PARSED = 0x2;
constexpr uint32_t QV_SCN_OWNS_IMAGE = 0x8;
constexpr uint32_t QV_SCN_PACKED = 0x8000;  // header flag 0x20: string operands are pool offsets
constexpr uint32_t QV_SCN_MINOR12 = 0x80000;
constexpr uint32_t QV_SCN_MINOR13 = 0x100000;
constexpr uint32_t QV_SCN_MINOR14 = 0x200000;
constexpr uint32_t QV_SCN_NEW = 0x400000;
constexpr uint32_t QV_SCN_HIDE_MOVIES = 0x1000000;  // header flag 0x100
constexpr uint32_t QV_SCN_OWNS_PARAMS = 0x2000000;
constexpr uint32_t QV_SCN_OWNS_ACTIONS = 0x4000000;  // the unpacked action record

constexpr uint32_t QV_TOUCHED_MAX = 800;

struct QvOwnedString {
    QvOwnedString* next;
    uint8_t length;
    uint8_t text[];  // length-prefixed from `length` on
};

struct QvOwnerPool {
    QvOwnerPool* next;
    QvEngineObject* owner;
    QvChunkAlloc pool;
};

struct QvAnimator {
    QvAnimator* next;
    QvEngineObject* object;
    QvAnimatorParams params;
    QvVec3Tween* tween;
};

struct QvScenarioTimer {
    QvScenarioTimer* next;
    uint16_t event;
    uint32_t start;
    uint32_t duration;
};

struct QvRecordBlock {
    QvRecordBlock* prev;
    uint32_t used;
    uint32_t records;
    uint8_t data[];
};

struct QvScenario {
    QvScenario* next;
    uint32_t flags;
    char* path;
    uint32_t imageLength;
    uint8_t* image;
    QvChunkTable* chunks;
    const uint8_t* actionRecord;  // kind-10 record (head included), or null
    uint32_t actionLength;        // body length
    const uint8_t* pool;          // kind-21 record, or null
    uint32_t poolLength;          // body length
    const char** strings;
    uint32_t stringCount;
    QvEngineObject* root;
    QvEngineObjectEntity* rootEntity;
    uint8_t level;
    void* const* params;
    uint32_t paramCount;
    QvPropertyList* screenProperties;
    QvRenderContext** screens;
    uint32_t screenCount;
    const uint8_t* sceneRecord;
    const uint8_t* rootDefinition;
    QvOwnedString* ownedStrings;
    QvAnimator* animators;
    QvScenarioTimer* timers;
    QvRecordBlock* records;  // event-record builder, newest block first
    QvEvent* openRecord;     // the record actions are filling
    char* name;
    uint16_t touchedCount;
    QvEngineObject** touched;
    uint32_t disabled;
    QvBlockPool leafPool;
    QvBlockPool fullPool;
    QvOwnerPool* ownerPools;
    uint16_t minor;
};

struct QvLoadRequest {
    char* path;
    const void* data;
    uint32_t length;
    QvLoadRequest* next;
    uint8_t level;
    char* name;
    uint32_t paramCount;
    void* const* params;
    uint32_t mode;  // 0 top-level load, 1 layered load
};

// Runtime lists.
QvScenario* QvScenario_select(QvScenario* scenario);
QvScenario* QvScenario_current();
void* QvScenario_allocRecord(size_t size);
void QvScenario_freeRecord(void* record);
void QvScenario_initPools(QvScenario* scenario);
void QvScenario_freePools(QvScenario* scenario);
void* QvScenario_ownerString(QvEngineObject* owner, uint32_t n);
void QvScenario_dropOwnerStrings(QvEngineObject* owner);
int32_t QvScenario_addString(QvScenario* scenario, const char* text, QvOwnedString** out);
int32_t QvScenario_addName(QvScenario* scenario, const uint8_t* name, uint8_t length, const uint8_t** out);
int32_t QvScenario_removeString(QvScenario* scenario, const uint8_t* string);
void QvScenario_clearStrings(QvScenario* scenario);
int32_t QvScenario_setAnimator(QvScenario* scenario, QvEngineObject* object, const int32_t from[3], const int32_t to[3],
                               const QvAnimatorParams* params);
int32_t QvScenario_removeAnimator(QvScenario* scenario, QvEngineObject* object);
void QvScenario_clearAnimators(QvScenario* scenario);
int32_t QvScenario_addTimer(QvScenario* scenario, uint16_t event, uint32_t seconds);
int32_t QvScenario_removeTimer(QvScenario* scenario, uint16_t event);
void QvScenario_clearTimers(QvScenario* scenario);
int32_t QvScenario_initChanged(QvScenario* scenario);
void QvScenario_freeChanged(QvScenario* scenario);
void QvScenario_markChanged(QvEngineObjectEntity* entity, uint16_t bit);
int32_t QvScenario_changedRoom(QvScenario* scenario);
void QvScenario_clearChanged(QvScenario* scenario);
void QvScenario_resetChanged(QvScenario* scenario);
// The objects of the subtree at `object` leave the touched lists of the scenarios (they are
// about to be deleted, and the end of the tick would read their entities).
void QvEngine_forgetSubtree(QvEngine* engine, const QvEngineObject* object);

// Event-record builder (blocks of 812 bytes in the target's 32-bit layout; here sized for
// the same 101 entries).
QvEvent* QvRecord_open(QvScenario* scenario);
QvEvent* QvRecord_append(QvScenario* scenario, QvEvent* record, uint32_t type, uintptr_t value);
void QvRecord_release(QvScenario* scenario, QvEvent* record);
void QvRecord_freeAll(QvScenario* scenario);

// Modal list.
struct QvModalNode {
    QvModalNode* next;
    QvEngineObject* object;
};
struct QvModalLevel {
    QvModalNode* head;
    QvModalNode* tail;
};
struct QvModalList {
    uint16_t capacity;
    uint16_t count;
    QvModalLevel level[5];
};
QvModalList* QvModalList_create();
void QvModalList_destroy(QvModalList* list);
int32_t QvModalList_push(QvModalList* list, QvEngineObject* object);
int32_t QvModalList_pop(QvModalList* list);
int32_t QvModalList_append(QvModalList* list, QvEngineObject* object);
int32_t QvModalList_remove(QvModalList* list, QvEngineObject* object);
QvModalNode* QvModalList_top(QvModalList* list, QvModalLevel** level);
QvModalNode* QvModalList_next(QvModalNode* node);  // the node after `node` in its level; null at the end
QvModalNode* QvModalList_findClip(QvModalList* list, QvModalLevel** level);
QvModalNode* QvModalList_nextClip(QvModalNode* node);
// Forgets every object of the tree under `top` (going away): its nodes leave their levels,
// and a level whose own object goes is dropped whole. True when anything went.
bool QvModalList_forgetTree(QvModalList* list, const QvEngineObject* top);
int32_t QvEngine_pushModal(QvEngine* engine, QvEngineObject* object);
int32_t QvEngine_popModal(QvEngine* engine);
int32_t QvEngine_addModalObject(QvEngine* engine, QvEngineObject* object);
int32_t QvEngine_removeModalObject(QvEngine* engine, QvEngineObject* object);

// ---- engine internals ---------------------------------------------------------------------------------

QvScenario* QvEngine_scenarioOfRoot(QvEngine* engine, QvEngineObject* root);
// Queued events whose target lies in the tree under `top` (going away) are marked so that
// their delivery drops them without reading the gone target.
void QvEngine_forgetQueuedTargets(QvEngine* engine, const QvEngineObject* top);
void QvEngine_pauseBegin(uint32_t* mark);
void QvEngine_pauseEnd(uint32_t mark);
int32_t QvEngine_stepScenario(QvEngine* engine, QvScenario* scenario);
int32_t QvEngine_frameEntry(QvEngine* engine, QvEngineObject* object, bool checkNested);
// The frame-entry walk: QvEngine_frameEntry on each object of the subtree in pre-order,
// passing by the subtrees in which no object has an entity (nothing to bring up to date).
int32_t QvEngine_walkFrameEntries(QvEngine* engine, QvEngineObject* start, bool checkNested);
// Something acts on the entity (or the object): it and every entity above it no longer rest
// (QV_ENT_SETTLED), so the next frame-entry walk visits them again.
void QvEntity_unsettle(QvEngineObjectEntity* entity);
void QvEngineObject_unsettle(QvEngineObject* object);
// QvEngine_prepareObject's frame entries (the object and its ancestors brought up to date)
// without the unsettling, for a caller that then acts on the object only now and then: a
// dispatch that finds no handler for its event leaves a resting subtree resting.
int32_t QvEngine_enterFrameOf(QvEngine* engine, QvEngineObject* object);
void QvEngine_destroyScenario(QvEngine* engine, QvScenario* scenario);
int32_t QvEngine_buildInfrastructure(QvEngine* engine);
void QvEngine_unloadAll(QvEngine* engine);
int32_t QvEngine_eventCallback(QvEngineObject* object, void* user);

// Reader.
struct QvReaderResult {
    QvChunkTable* chunks;
    const uint8_t* actionRecord;
    uint32_t actionLength;
    const uint8_t* pool;
    uint32_t poolLength;
    const char** strings;
    uint32_t stringCount;
    QvEngineObject* root;
    QvRenderContext** screens;
    uint32_t screenCount;
    uint8_t* image;
    uint32_t imageLength;
    bool ownsImage;
    const uint8_t* sceneRecord;
    const uint8_t* rootDefinition;
    QvPropertyList* lastScreenProperties;
    uint32_t headerFlags;
    uint16_t minor;
    bool ownsActions;
};
int32_t QvScenarioReader_run(QvEngine* engine, QvScenario* scenario, const char* path, const void* data, uint32_t length,
                             bool wantScreens, QvReaderResult* result);
void QvChunkTable_destroyObjects(QvChunkTable* table, QvEngine* engine, QvScenario* scenario);
// After the screen's renderer was made anew (a resize): every bitmap image of the table that
// had a texture gets one again, with the current render context's surface current; the first
// failure stops it and is returned.
int32_t QvChunkTable_reloadImages(QvChunkTable* table);
int32_t QvChunkTable_layerOf(QvEngine* engine, QvScenario* scenario, uint16_t index, QvRenderContext** context,
                             uint16_t* layer);
// The kind-13 movie holder the reader keeps in the chunk table.
struct QvMovieHolder {
    uint32_t length;
    const uint8_t* data;
    uint32_t source;  // 0 inline, 1 resource file
    QvResourceSet* set;
    uint32_t entry;
};
// The image object of a kind-1 bitmap chunk is a QvTextureSurface (rows top first).

// The instance's pending background image and surface parameters, applied when its render
// context is made; the background image's release; the resize of the context.
void QvEngine_applyWaitingToContext(QvEngine* engine);
void QvEngine_freeBackgroundImage(QvEngine* engine);
int32_t QvEngine_resizeContext(QvEngine* engine, int32_t width, int32_t height);
// The Movie2D nodes of every scenario around a resize of `context`: step 0 releases their
// render caches (the first error is returned), 1 binds them to the resized context again, 2
// makes them take the screen's scale.
int32_t QvEngine_resizeMovies(QvEngine* engine, int step, QvRenderContext* context);

// Input dispatch: registers the pointer (104, 109, 110) and key (105, 106) dispatchers of
// the instance on a render context.
int32_t QvInput_register(QvEngine* engine, QvRenderContext* context);
// Runs the entries of condition `kind` of one object's own handler table (unkeyed) with
// `owner` (a movie clip) as their owner.
int32_t QvAction_runOwnKind(QvEngine* engine, QvEngineObjectEntity* owner, QvEngineObject* object, uint8_t kind);

// Entities.
QvEngineObjectEntity* QvClipEntity_create(QvEngine* engine, uint16_t depth, const uint8_t* clipRecord,
                                          const uint8_t* timeline, bool root);
QvEngineObjectEntity* QvButtonEntity_create(QvEngine* engine, uint16_t depth, const uint8_t* record,
                                            const uint8_t* buttonDefinition);
int32_t QvClipEntity_gotoFrame(QvEngineObjectEntity* clip, uint32_t frame);
int32_t QvClipEntity_step(QvEngine* engine, QvEngineObjectEntity* clip, bool force);
void QvClipEntity_setCurrentFrame(QvEngineObjectEntity* clip, uint32_t frame);
void QvClip_clearDone(QvEngineObjectEntity* clip);
void QvClip_recomputeDone(QvEngineObjectEntity* clip, QvEngineObjectEntity* ignore);
void QvEntity_initCommon(QvEngineObjectEntity* entity, uint8_t kind, QvEngine* engine, uint16_t depth,
                         const uint8_t* definition, uint32_t option, QvRenderNode* node, uint8_t space, uint16_t layer,
                         QvRenderContext* context, const QvObjectVtable* vtable);
void QvEntity_reset(QvEngineObjectEntity* entity);
void QvEntity_destroyChildren(QvEngineObjectEntity* entity);
QvRenderContext* QvEntity_renderContext(QvEngineObjectEntity* entity);
void QvEntity_markRedraw(QvEngineObjectEntity* entity);
int32_t QvEngineObjectEntity_show3DImple(QvEngineObjectEntity* entity);
int32_t QvEngineObjectEntity_hide3DImple(QvEngineObjectEntity* entity);
int32_t QvEntity_setTranslation3D(QvEngineObjectEntity* entity, int32_t x, int32_t y, int32_t z);
int32_t QvEntity_setRotation3D(QvEngineObjectEntity* entity, int32_t angle, int32_t x, int32_t y, int32_t z);
int32_t QvEntity_setScale3D(QvEngineObjectEntity* entity, int32_t x, int32_t y, int32_t z);
int32_t QvEntity_getTranslation3D(QvEngineObjectEntity* entity, int32_t* x, int32_t* y, int32_t* z);
// Applies the object's pending and permanent properties and then its visibility.
void QvEntity_applyProperties(QvEngineObjectEntity* entity);
int32_t QvEntity_movieGotoFrame(QvEngineObjectEntity* entity, uint32_t frame);  // guarded
int32_t QvEntity_movieSendEvent(QvEngineObjectEntity* entity, uint16_t id);    // guarded
QvMovieEntity* QvEntity_asMovie(QvEngineObjectEntity* entity);
// Command handlers of the listener chain.
struct QvCommandHandler {
    QvCommandHandler* next;
    QvEngineListener handler;
};
int32_t QvEntity_attachHandlers(QvEngineObjectEntity* entity, const uint8_t* indexList, uint32_t length);
// One command handler in front of the movie entity's others (the first asked by the
// listener chain): 0; a null handler or no memory 0x80000000, an entity that is no movie
// 0x80f00001.
int32_t QvEntity_pushHandler(QvEngineObjectEntity* entity, QvEngineListener handler);
void QvEntity_freeHandlers(QvEngineObjectEntity* entity);
// Object records of a scenario's pools.
QvEngineObject* QvScenario_newObject(uint8_t kind, const uint8_t* name);

// Entity operations through the dispatch tables, with the table's refusals (the object
// API and the property replay use them).
int32_t QvDispatch_setTranslation3D(QvEngineObjectEntity* e, int32_t x, int32_t y, int32_t z);
int32_t QvDispatch_setRotation3D(QvEngineObjectEntity* e, int32_t angle, int32_t x, int32_t y, int32_t z);
int32_t QvDispatch_setScale3D(QvEngineObjectEntity* e, int32_t x, int32_t y, int32_t z);
int32_t QvDispatch_setPosition(QvEngineObjectEntity* e, int32_t x, int32_t y);
int32_t QvDispatch_setRotation(QvEngineObjectEntity* e, int32_t angle);
int32_t QvDispatch_setScale(QvEngineObjectEntity* e, int32_t x, int32_t y);
int32_t QvDispatch_setColorTransform(QvEngineObjectEntity* e, const int32_t* values);
int32_t QvDispatch_setDisplayAttribute(QvEngineObjectEntity* e, int32_t a, int32_t b);
int32_t QvDispatch_setText(QvEngineObjectEntity* e, const char* name, const void* record);
int32_t QvDispatch_setBitmap(QvEngineObjectEntity* e, const char* name, const void* record);
int32_t QvDispatch_show(QvEngineObjectEntity* e);
int32_t QvDispatch_hide(QvEngineObjectEntity* e);
int32_t QvDispatch_play(QvEngineObjectEntity* e);
int32_t QvDispatch_stop(QvEngineObjectEntity* e);
int32_t QvDispatch_gotoLabel(QvEngineObjectEntity* e, const char* label, bool seek);

// Text property record (presence bits of the request codes 200-224).
struct QvTextRecord {
    uint32_t presence;
    const void* text;  // owned copy when stored
    uint32_t color;
    uint32_t charset;
    uint16_t width, height;
    int32_t lineSpacing;
    uint32_t paramA;
    int32_t fontHeight;
    int32_t hAlign, vAlign;
    uint32_t paramB;
    uint32_t color2;
    char* fontName;
    uint32_t layout;
    uint8_t paramC;
    uint32_t paramD, paramE, paramF;
    uint32_t style;
    uint8_t block[16];
};
// Bitmap property record (the request codes 100-114).
struct QvBitmapRecord {
    uint32_t presence;
    const void* pixels;
    uint16_t width, height;
    uint32_t format;
    uint16_t option;
    uint8_t on;
    uint8_t layout;
    uint32_t resource;
    uint32_t smoothing;
    uint32_t sizeCheck;
    uintptr_t release, arg1, arg2;
    uint8_t opaque;
};
// Presence bits of the record: 0x01 back to the content's own bitmap (resetBitmap), the
// smoothing word and the opaque switch; the two source bits say which source the list named
// last (its pixels, code 100, or a resource number, code 106).
constexpr uint32_t QV_BITMAP_RESET = 0x01, QV_BITMAP_SMOOTHING = 0x08, QV_BITMAP_OPAQUE = 0x20, QV_BITMAP_PIXELS = 0x40,
                   QV_BITMAP_RESOURCE = 0x80;

struct QvPropertyNode {
    QvPropertyNode* next;
    char* name;
    void* setting;  // QvTextRecord, or the bitmap setting block
};
struct QvPropertyHead {
    QvPropertyNode* first;
};
// The node of `name` in the named-setting list under `key` (QV_PROP_TEXTS, QV_PROP_BITMAPS)
// of an object's property list, made with `bytes` zeroed bytes of setting when missing (the
// list itself with `release` as its release): QV_REPLACED for a node that was there, 0 for
// a new one, or the failure; *node is set on success.
int32_t QvPropertyList_namedSetting(QvPropertyList* list, uint32_t key, const char* name, size_t bytes,
                                    void (*release)(void*), QvPropertyNode** node);
// Removes the setting of `name` from that list (a bitmap setting gives its lent pixels back
// first): 0, or 0x80000000 when there is none.
int32_t QvPropertyList_removeNamedSetting(QvPropertyList* list, uint32_t key, const char* name);
int32_t QvButtonEntity_setState(QvEngineObjectEntity* e, uint8_t state);
void QvEntity_takeRenderTarget(QvEngineObjectEntity* e);
void QvEngine_noteFrameInterval(uint32_t rate);
