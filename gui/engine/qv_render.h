// Render nodes, group nodes and render contexts as the scene tree needs them: the node
// tree with its listeners and transform components, and the contexts with their layers,
// change marks and registry. Headless: nothing is drawn here; the contexts keep no
// surface yet.
#pragma once

#include <cstdint>

struct QvRenderNode;
using QvRenderNotifyFn = int32_t (*)(void* user, void* extra, QvRenderNode* node, const uint32_t* notification);

struct QvRenderListener {
    QvRenderListener* next;
    uint32_t type;
    QvRenderNotifyFn callback;
    void* user;
    void* extra;
};

struct QvNodeClass {
    uint32_t tag;  // 0x52430001 basic, 0x52430002 transformable, 0x52430003 custom
    int32_t (*update)(QvRenderNode* node);
    int32_t (*draw)(QvRenderNode* node);
    int32_t (*collectRegion)(QvRenderNode* node, void* region, int32_t full);
};

constexpr uint16_t QV_NODE_CONTEXT = 2;
constexpr uint16_t QV_NODE_TRANSFORMABLE = 10;
constexpr uint16_t QV_NODE_ENTITY = 50;
constexpr uint16_t QV_NODE_MOVIE2D = 51;
constexpr uint16_t QV_NODE_GROUP = 52;
constexpr uint8_t QV_NODE_ATTACHABLE = 0x1;
constexpr uint8_t QV_NODE_SHOWN = 0x2;

struct QvRenderNode {
    uint8_t changeMark;  // bit 0: changed since last drawn
    uint16_t kind;
    QvRenderListener* listeners;
    uint8_t nodeFlags;
    const QvNodeClass* cls;
    QvRenderNode* firstChild;
    QvRenderNode* nextSibling;
    QvRenderNode* parent;
    // Transformable nodes: translation (x, y, z), rotation (quaternion x, y, z, w) and
    // scale (x, y, z), 16.16; identity components are left out.
    int32_t translation[3];
    int32_t rotation[4];
    int32_t scale[3];
    uint8_t components;  // bit 0 translation, 1 rotation, 2 scale in use
    // Entity nodes: the render nodes of the ancestors (root first) and the projected origin.
    QvRenderNode** chain;
    uint32_t chainCount;
    int16_t projectedX, projectedY;
    int32_t projectedDepth;
};

int32_t QvRenderNode_init(QvRenderNode* node, uint16_t kind, const QvNodeClass* cls);
int32_t QvRenderNode_initTransformable(QvRenderNode* node, uint16_t kind, const QvNodeClass* cls);
int32_t QvRenderNode_initDefault(QvRenderNode* node);
int32_t QvRenderNode_initEntity(QvRenderNode* node);
void QvRenderNode_term(QvRenderNode* node);
void QvRenderNode_termEntity(QvRenderNode* node);
int32_t QvRenderNode_addListener(QvRenderNode* node, uint32_t type, QvRenderNotifyFn fn, void* user, void* extra);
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
int32_t QvRenderNode_updateSubtree(QvRenderNode* node);
int32_t QvRenderNode_needsRedraw(const QvRenderNode* node);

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
    uint32_t type;  // 1 drawn layer
};

struct QvRenderContext {
    QvRenderNode node;  // kind 2, not attachable
    uint8_t flags;      // bit 0 clear before drawing, bit 2 updates disabled
    QvLayer* layers;    // highest priority first
    int32_t width, height, x, y;
    QvRenderContext* nextRegistered;
    uint8_t registered;
    uint8_t dirty;
    uint8_t owned;  // made by the engine (not by a factory)
    uint32_t clearColor;
};

// Initialises caller storage as a headless context of that size at that screen position.
int32_t QvRenderContext_init(QvRenderContext* context, int32_t width, int32_t height, int32_t x, int32_t y);
// A context in the arena, made by the engine when no factory was given.
QvRenderContext* QvRenderContext_createWindow(int32_t width, int32_t height, int32_t x, int32_t y);
void QvRenderContext_destroy(QvRenderContext* context);
int32_t QvRenderContext_addLayer(QvRenderContext* context, uint16_t id, uint32_t type);
int32_t QvRenderContext_removeLayer(QvRenderContext* context, uint16_t id);
int32_t QvRenderContext_removeLevelLayers(QvRenderContext* context, uint8_t level);
int32_t QvRenderContext_attachToLayer(QvRenderContext* context, QvRenderNode* node, uint16_t id);
int32_t QvRenderContext_attach(QvRenderContext* context, QvRenderNode* node);
int32_t QvRenderContext_detachFromLayer(QvRenderContext* context, QvRenderNode* node, uint16_t id);
int32_t QvRenderContext_detach(QvRenderContext* context, QvRenderNode* node);
QvLayer* QvRenderContext_findLayer(QvRenderContext* context, uint16_t id);
void QvRenderContext_markChanged(QvRenderContext* context);
// One update: the context's change mark (and that of its shown layer nodes).
int32_t QvRenderContext_update(QvRenderContext* context);
// Whether a shown node of a layer has a subtree that needs a redraw.
int32_t QvRenderContext_hasPendingChange(QvRenderContext* context);
void QvRenderContext_setClearColor(QvRenderContext* context, const uint8_t rgba[4]);

// Engine-wide registry of render contexts (newest first).
int32_t QvEngine_registerContext(QvRenderContext* context);
int32_t QvEngine_unregisterContext(QvRenderContext* context);
QvRenderContext* QvEngine_firstContext();
QvRenderContext* QvEngine_currentRenderContext();
void QvEngine_setCurrentRenderContext(QvRenderContext* context);
