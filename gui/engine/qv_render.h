// Render nodes, group nodes and render contexts: the node tree with its listeners and
// transform components, and the contexts that own a surface, a camera, layers of nodes and
// the two dirty regions (A: to redraw, B: to present) of the render pass.
#pragma once

#include <cstdint>

#include "gui/base/qv_container.h"
#include "gui/engine/qv_surface.h"

struct QvRenderNode;
using QvRenderNotifyFn = int32_t (*)(void* user, void* extra, QvRenderNode* node, const uint32_t* notification);

struct QvRenderListener {
    QvRenderListener* next;
    uint32_t type;
    QvRenderNotifyFn callback;
    void* user;
    void* extra;
};

constexpr uint32_t QV_NODE_BASIC_TAG = 0x52430001;
constexpr uint32_t QV_NODE_TRANSFORM_TAG = 0x52430002;
constexpr uint32_t QV_NODE_CUSTOM_TAG = 0x52430003;
// What a region-collect operation answers when it added the whole surface.
constexpr int32_t QV_REGION_FULL = 1;

// The operations of a node class: update and draw for every class; transformable classes
// apply their transform chain to the renderer's matrix, custom classes collect their dirty
// region instead.
struct QvNodeClass {
    uint32_t tag;
    int32_t (*update)(QvRenderNode* node);
    int32_t (*draw)(QvRenderNode* node);
    int32_t (*applyChain)(QvRenderNode* node);
    int32_t (*collectRegion)(QvRenderNode* node, QvRegion* region, int32_t full);
};

constexpr uint16_t QV_NODE_CONTEXT = 2;
constexpr uint16_t QV_NODE_TRANSFORMABLE = 10;
constexpr uint16_t QV_NODE_ENTITY = 50;
constexpr uint16_t QV_NODE_MOVIE2D = 51;
constexpr uint16_t QV_NODE_GROUP = 52;
constexpr uint8_t QV_NODE_ATTACHABLE = 0x1;
constexpr uint8_t QV_NODE_SHOWN = 0x2;
// Render-tree walks use stacks of this many nodes; deeper nodes are not visited (and said).
constexpr int QV_NODE_WALK_DEPTH = 30;

// Notifications (first word of the record).
constexpr uint32_t QV_NOTE_UPDATE_BEGIN = 100;
constexpr uint32_t QV_NOTE_UPDATE_END = 101;
constexpr uint32_t QV_NOTE_RECT = 102;
constexpr uint32_t QV_NOTE_PASS_END = 103;
constexpr uint32_t QV_NOTE_POINTER_BUTTON = 104;
constexpr uint32_t QV_NOTE_KEY = 105;
constexpr uint32_t QV_NOTE_OBJECT_EVENT = 106;
constexpr uint32_t QV_NOTE_CLIP_RECT = 107;
constexpr uint32_t QV_NOTE_FORCED_END = 108;
constexpr uint32_t QV_NOTE_POINTER_MOVE = 109;
constexpr uint32_t QV_NOTE_POINTER_DRAG = 110;
constexpr uint32_t QV_NOTE_DRAW = 111;

// Notification records.
struct QvPointerButtonNote {
    uint32_t type;  // 104
    uint32_t device;
    uint32_t state;  // 0 press, 1 release
    int16_t x, y;
};
struct QvKeyNote {
    uint32_t type;  // 105
    uint8_t key;
};
struct QvObjectEventNote {
    uint32_t type;  // 106
    uint32_t value;
};
struct QvPointerNote {
    uint32_t type;  // 109 move, 110 drag
    int16_t x, y;
};

struct QvRenderNode {
    uint8_t changeMark;  // bit 0: changed since last drawn
    uint16_t kind;
    QvRenderListener* listeners;
    QvRenderListener* lastListener;  // the list's last entry, after which the next one goes
    // Bit (type % 64) for each type a listener of `listeners` has, set when one is added and
    // cleared by a notification of the bit that finds none left: a notification of a type no
    // listener waits for (the update notes at every frame) skips the walk of the list.
    uint64_t listenerTypes;
    // Notifications of this node under way, and whether a listener was taken off during
    // them: it is only emptied then (its callback null) and freed when the outermost ends.
    uint8_t notifying;
    uint8_t deadListeners;
    uint8_t nodeFlags;
    const QvNodeClass* cls;
    QvRenderNode* firstChild;
    QvRenderNode* nextSibling;
    QvRenderNode* parent;
    // Transformable nodes: translation (x, y, z), rotation (quaternion x, y, z, w) and
    // scale (x, y, z), 16.16; identity components are out of the chain.
    int32_t translation[3];
    int32_t rotation[4];
    int32_t scale[3];
    uint8_t components;  // bit 0 translation, 1 rotation, 2 scale in the chain
    // Entity nodes: the render nodes of the ancestors (root first) and the projected origin.
    QvRenderNode** chain;
    uint32_t chainCount;
    int16_t projectedX, projectedY;
    int32_t projectedDepth;
    void* entityWords[3];
};

int32_t QvRenderNode_init(QvRenderNode* node, uint16_t kind, const QvNodeClass* cls);
int32_t QvRenderNode_initTransformable(QvRenderNode* node, uint16_t kind, const QvNodeClass* cls);
int32_t QvRenderNode_initDefault(QvRenderNode* node);
int32_t QvRenderNode_initEntity(QvRenderNode* node);
void QvRenderNode_term(QvRenderNode* node);
void QvRenderNode_termEntity(QvRenderNode* node);
// Frees the node's listeners; a notification of the node under way ends there.
void QvRenderNode_freeListeners(QvRenderNode* node);
int32_t QvRenderNode_addListener(QvRenderNode* node, uint32_t type, QvRenderNotifyFn fn, void* user, void* extra);
// The same for a caller that knows the node has no listener of this type, function and user
// (a context holds four for each movie on it, thousands: no look along them for one to update).
int32_t QvRenderNode_appendListener(QvRenderNode* node, uint32_t type, QvRenderNotifyFn fn, void* user, void* extra);
int32_t QvRenderNode_removeListener(QvRenderNode* node, uint32_t type, QvRenderNotifyFn fn, void* user);
int32_t QvRenderNode_notify(QvRenderNode* node, const uint32_t* notification);
int32_t QvRenderNode_attach(QvRenderNode* parent, QvRenderNode* child);
int32_t QvRenderNode_detach(QvRenderNode* child);
void QvRenderNode_detachChildren(QvRenderNode* node);
void QvRenderNode_show(QvRenderNode* node);
void QvRenderNode_hide(QvRenderNode* node);
bool QvRenderNode_isShown(const QvRenderNode* node);
int32_t QvRenderNode_setTranslation(QvRenderNode* node, int32_t x, int32_t y, int32_t z);
int32_t QvRenderNode_setRotation(QvRenderNode* node, int32_t x, int32_t y, int32_t z, int32_t w);
int32_t QvRenderNode_setRotationAxis(QvRenderNode* node, int32_t angle, int32_t x, int32_t y, int32_t z);
int32_t QvRenderNode_setScale(QvRenderNode* node, int32_t x, int32_t y, int32_t z);
void QvRenderNode_getTranslation(const QvRenderNode* node, int32_t* x, int32_t* y, int32_t* z);
// The node's transform chain (translation, rotation, scale, the identity ones left out)
// applied to `matrix`, or to the renderer's current matrix when `matrix` is null.
void QvRenderNode_applyTransform(const QvRenderNode* node, QvMat4* matrix);
int32_t QvRenderNode_updateSubtree(QvRenderNode* node);
int32_t QvRenderNode_drawSubtree(QvRenderNode* node, int32_t mode);
int32_t QvRenderNode_needsRedraw(const QvRenderNode* node);
void QvRenderNode_clearSubtreeMarks(QvRenderNode* node);
int32_t QvRenderNode_collectRegion(QvRenderNode* node, QvRegion* region, int32_t full);
int32_t QvRenderNode_collectChildRegions(QvRenderNode* node, QvRegion* region, int32_t full);
// Parent-chain lists of entity nodes (root first).
int32_t QvRenderNode_setChain(QvRenderNode* node, QvRenderNode* const* list, uint32_t count);
void QvRenderNode_applyChain(QvRenderNode* const* list, uint32_t count, QvMat4* matrix);
int32_t QvRenderNode_isChainChanged(QvRenderNode* const* list, uint32_t count);
// Projects the node's origin through its chain and `camera` (the active camera when null)
// to surface pixels (y from the bottom); depth -1.0 behind the camera.
int32_t QvRenderNode_projectOrigin(QvRenderNode* node, const QvCamera* camera, int32_t* x, int32_t* y, int32_t* depth);
// The same, only when the node or its chain changed since the last projection.
void QvRenderNode_updateProjection(QvRenderNode* node, const QvCamera* camera);
// At the engine's start-up: the reports of walks too deep for their stack count afresh, so
// the first such walk after a start is said whatever the engine's earlier runs walked.
void QvRenderNode_startup();

// Group node (kind 52) and entity node (kind 50), allocated in the arena.
int32_t QvGroupNode_init(QvRenderNode* node);
void QvGroupNode_term(QvRenderNode* node);
int32_t QvGroupNode_create(QvRenderNode** out);
int32_t QvEntityNode_create(QvRenderNode** out);

// The renderer library shared by the engine and the player: counted start and stop.
void QvRenderer_start();
void QvRenderer_stop();

// ---- render contexts -----------------------------------------------------------------------------

struct QvLayerMember {
    QvLayerMember* next;
    QvRenderNode* node;
};

struct QvLayer {
    QvLayer* next;
    QvLayerMember* nodes;
    uint16_t id;  // high byte: priority (the owning scenario's level), low byte: layer number
    uint8_t visible;
    uint32_t type;  // 1 drawn layer; 0 tracked for dirty regions only
    uint8_t removed;  // taken out while the context's layers were walked: freed after the walk
};

constexpr uint8_t QV_CONTEXT_CLEAR = 0x1;
constexpr uint8_t QV_CONTEXT_SCISSOR = 0x2;
constexpr uint8_t QV_CONTEXT_NO_UPDATES = 0x4;
constexpr uint8_t QV_CONTEXT_FORCED = 0x8;

constexpr uint32_t QV_REGION_MODE_NONE = 0;
constexpr uint32_t QV_REGION_MODE_FIXED = 1;
constexpr uint32_t QV_REGION_MODE_TRACKING = 2;

struct QvRenderContext {
    QvRenderNode node;  // kind 2, not attachable
    uint8_t flags;
    QvLayer* layers;  // highest priority first
    QvSurface surface;
    QvCamera camera;
    uint8_t firstRender;
    QvTextureSurface* background;
    QvRenderNode* clipNode;
    int32_t clearColor[4];  // R, G, B, A 16.16
    uint32_t regionMode;
    QvRegion* regionA;  // to redraw
    QvRegion* regionB;  // to present: the bounding box of the last region A
    QvRect* currentRect;
    // The engine's bookkeeping.
    QvRenderContext* nextRegistered;
    uint8_t registered;
    uint8_t dirty;
    uint8_t owned;  // made and freed by the engine (not by a factory)
    QvRect rectCopy;
    // Walks of the layers under way (update, render pass): a node's notification may take
    // nodes or layers out; their members only lose their node then (a null node is skipped)
    // and are freed when the outermost walk ends.
    uint8_t walking;
    uint8_t leftMembers;
    // Nodes went out during a walk: region A, which the pass may be going through, is not
    // touched then; the whole surface is drawn again from the next update on.
    uint8_t redrawWhole;
    // Held by a pass, an update or a notification of the context, or by the engine's loop
    // over it: a listener may end the context (or the scenario that owns it); what it holds
    // and the context itself go when the last hold is let go.
    uint8_t held;
    uint8_t ending;  // 0, QV_CONTEXT_END_DESTROY or QV_CONTEXT_END_GIVE_BACK
    void (*givenBackTo)(void* user, void* arg, QvRenderContext* context);
    void* givenBackUser;
    void* givenBackArg;
};

constexpr uint8_t QV_CONTEXT_END_DESTROY = 1;
constexpr uint8_t QV_CONTEXT_END_GIVE_BACK = 2;

int32_t QvRenderContext_createWindow(QvRenderContext* context, int32_t width, int32_t height, void* window, void* display);
int32_t QvRenderContext_createPixmap(QvRenderContext* context, int32_t width, int32_t height, void* window, void* display,
                                     int32_t mode, void* buffer);
// A context held now (its pass, update or a notification runs) is destroyed when the last
// hold is let go; its memory must stay until then.
void QvRenderContext_destroy(QvRenderContext* context);
// A context the engine is done with: to `destroy` (the application's, unregistered first),
// or destroyed and freed when the engine made it; one held now goes when it is let go.
void QvRenderContext_giveBack(QvRenderContext* context, void (*destroy)(void* user, void* arg, QvRenderContext* context),
                              void* user, void* arg);
// Holds over a use of the context that notifies listeners; the last release carries out an
// end asked for meanwhile, after which the context may be gone.
void QvRenderContext_hold(QvRenderContext* context);
void QvRenderContext_release(QvRenderContext* context);
int32_t QvRenderContext_resizeWindow(QvRenderContext* context, int32_t width, int32_t height);
int32_t QvRenderContext_resizePixmap(QvRenderContext* context, int32_t width, int32_t height, int32_t mode, void* buffer);
// The surface's position on the screen (what pointer input is made local to).
void QvRenderContext_setPosition(QvRenderContext* context, int32_t x, int32_t y);
QvSurface* QvRenderContext_getSurface(QvRenderContext* context);
// The rectangle the pass draws now (surface pixels, top-down), null outside a pass.
const QvRect* QvRenderContext_currentRect(const QvRenderContext* context);
int32_t QvRenderContext_addLayer(QvRenderContext* context, uint16_t id, uint32_t type);
int32_t QvRenderContext_removeLayer(QvRenderContext* context, uint16_t id);
int32_t QvRenderContext_removeLevelLayers(QvRenderContext* context, uint8_t level);
int32_t QvRenderContext_setLayerVisible(QvRenderContext* context, uint16_t id, int32_t on);
int32_t QvRenderContext_getLayerType(QvRenderContext* context, uint16_t id, uint32_t* type);
int32_t QvRenderContext_attachToLayer(QvRenderContext* context, QvRenderNode* node, uint16_t id);
int32_t QvRenderContext_attach(QvRenderContext* context, QvRenderNode* node);
int32_t QvRenderContext_detachFromLayer(QvRenderContext* context, QvRenderNode* node, uint16_t id);
int32_t QvRenderContext_detach(QvRenderContext* context, QvRenderNode* node);
QvLayer* QvRenderContext_findLayer(QvRenderContext* context, uint16_t id);
// Moves `node`, a member of layer `id`, to the front of the layer, as detaching and attaching
// it would, but without marking the context or adding to its region: for a caller that
// judges the change of order itself. Fails when the node is not in that layer.
int32_t QvRenderContext_raiseInLayer(QvRenderContext* context, QvRenderNode* node, uint16_t id);
void QvRenderContext_markChanged(QvRenderContext* context);
// Whether `node` is drawn: it and every node above it shown, the top one a member of a layer
// that is drawn.
int32_t QvRenderContext_isDrawnNode(const QvRenderContext* context, const QvRenderNode* node);
void QvRenderContext_setClearColor(QvRenderContext* context, const uint8_t rgba[4]);
void QvRenderContext_setClearEnabled(QvRenderContext* context, int32_t on);
int32_t QvRenderContext_setPresent(QvRenderContext* context, int32_t on);
void QvRenderContext_setClipNode(QvRenderContext* context, QvRenderNode* node);
int32_t QvRenderContext_setBackgroundTexture(QvRenderContext* context, QvTextureSurface* texture);
int32_t QvRenderContext_setRegion(QvRenderContext* context, int32_t x, int32_t y, int32_t width, int32_t height,
                                  uint32_t mode);
int32_t QvRenderContext_clearRegion(QvRenderContext* context);
int32_t QvRenderContext_setDepthRange(QvRenderContext* context, int32_t nearZ, int32_t farZ);
int32_t QvRenderContext_setCameraMatrix(QvRenderContext* context, const int32_t m[16]);
int32_t QvRenderContext_setCameraTable(QvRenderContext* context, const void* table);
int32_t QvRenderContext_toCentered(QvRenderContext* context, int32_t x, int32_t y, int32_t* cx, int32_t* cy);
int32_t QvRenderContext_placeNode(QvRenderContext* context, QvRenderNode* node, int32_t x, int32_t y);
// Runs two forced passes, then reads the surface as top-down rows of R, G, B, A bytes.
int32_t QvRenderContext_readPixels(QvRenderContext* context, uint8_t* buffer, uint32_t size);
void QvRenderContext_enableUpdates(QvRenderContext* context);
void QvRenderContext_disableUpdates(QvRenderContext* context);
int32_t QvRenderContext_getSize(QvRenderContext* context, int32_t* width, int32_t* height);
// One update: the context's change mark (after its shown layer nodes were updated).
int32_t QvRenderContext_update(QvRenderContext* context);
// Whether a shown node of a layer has a subtree that needs a redraw.
int32_t QvRenderContext_hasPendingChange(QvRenderContext* context);
// The render pass.
int32_t QvRenderContext_render(QvRenderContext* context, int32_t forced);

// Engine-wide registry of render contexts (newest first).
int32_t QvEngine_registerContext(QvRenderContext* context);
int32_t QvEngine_unregisterContext(QvRenderContext* context);
QvRenderContext* QvEngine_firstContext();
QvRenderContext* QvEngine_currentRenderContext();
void QvEngine_setCurrentRenderContext(QvRenderContext* context);
int32_t QvEngine_findRenderContextAt(int32_t x, int32_t y, QvRenderContext** context, int32_t* lx, int32_t* ly);

// Input into the context under the pointer (coordinates made local to it), or into the
// current render context.
int32_t QvEngine_pointerButton(uint32_t device, uint32_t state, int32_t x, int32_t y);
int32_t QvEngine_pointerMove(int32_t x, int32_t y);
int32_t QvEngine_pointerDrag(int32_t x, int32_t y);
int32_t QvEngine_keyPress(uint8_t key);
int32_t QvEngine_objectEvent(uint32_t value);
