#include <cmath>
#include <cstring>

#include "gui/base/qv_arena.h"
#include "gui/engine/qv_render.h"

namespace {

int32_t no_op(QvRenderNode*) { return 0; }
int32_t basic_region(QvRenderNode*, void*, int32_t) { return 1; }

const QvNodeClass s_transformable{0x52430002, no_op, no_op, nullptr};
const QvNodeClass s_entity_class{0x52430002, no_op, no_op, nullptr};
const QvNodeClass s_group_class{0x52430003, no_op, no_op, basic_region};
const QvNodeClass s_context_class{0x52430001, no_op, no_op, nullptr};

int32_t s_renderer_starts = 0;
QvRenderContext* s_registry = nullptr;
QvRenderContext* s_current = nullptr;

bool class_ok(const QvNodeClass* cls) {
    if (cls == nullptr || cls->update == nullptr || cls->draw == nullptr) return false;
    if (cls->tag == 0x52430001 || cls->tag == 0x52430002) return true;
    return cls->tag == 0x52430003 && cls->collectRegion != nullptr;
}

void mark(QvRenderNode* node) {
    if (node != nullptr) node->changeMark |= 1;
}

// Draws nothing yet: the listener keeps the draw notification's place in the node.
int32_t draw_children(void*, void*, QvRenderNode*, const uint32_t*) { return 0; }

}  // namespace

int32_t QvRenderNode_init(QvRenderNode* node, uint16_t kind, const QvNodeClass* cls) {
    if (node == nullptr || !class_ok(cls)) return static_cast<int32_t>(0x80000000u);
    std::memset(node, 0, sizeof *node);
    node->kind = kind;
    node->cls = cls;
    node->changeMark = 1;
    node->nodeFlags = QV_NODE_ATTACHABLE | QV_NODE_SHOWN;
    node->scale[0] = node->scale[1] = node->scale[2] = 0x10000;
    node->rotation[3] = 0x10000;
    return 0;
}

int32_t QvRenderNode_initTransformable(QvRenderNode* node, uint16_t kind, const QvNodeClass* cls) {
    return QvRenderNode_init(node, kind, cls);
}

int32_t QvRenderNode_initDefault(QvRenderNode* node) { return QvRenderNode_init(node, QV_NODE_TRANSFORMABLE, &s_transformable); }

int32_t QvRenderNode_initEntity(QvRenderNode* node) {
    int32_t rc = QvRenderNode_init(node, QV_NODE_ENTITY, &s_entity_class);
    if (rc != 0) return rc;
    return QvRenderNode_addListener(node, 111, draw_children, node, nullptr);
}

void QvRenderNode_term(QvRenderNode* node) {
    if (node == nullptr) return;
    if (node->kind != QV_NODE_CONTEXT) QvRenderNode_detachChildren(node);
    if (node->parent != nullptr) QvRenderNode_detach(node);
    for (QvRenderListener* l = node->listeners; l != nullptr;) {
        QvRenderListener* next = l->next;
        qvFree(l);
        l = next;
    }
    node->listeners = nullptr;
    node->cls = nullptr;
}

void QvRenderNode_termEntity(QvRenderNode* node) {
    if (node == nullptr) return;
    qvFree(node->chain);
    node->chain = nullptr;
    node->chainCount = 0;
    QvRenderNode_term(node);
}

int32_t QvRenderNode_addListener(QvRenderNode* node, uint32_t type, QvRenderNotifyFn fn, void* user, void* extra) {
    if (fn == nullptr) return static_cast<int32_t>(0x80000000u);
    for (QvRenderListener* l = node->listeners; l != nullptr; l = l->next)
        if (l->type == type && l->callback == fn && l->user == user) {
            l->extra = extra;
            return 0;
        }
    auto* l = static_cast<QvRenderListener*>(qvMalloc(sizeof(QvRenderListener)));
    if (l == nullptr) return QV_ERR_MEMORY;
    *l = QvRenderListener{node->listeners, type, fn, user, extra};
    node->listeners = l;
    return 0;
}

int32_t QvRenderNode_removeListener(QvRenderNode* node, uint32_t type, QvRenderNotifyFn fn, void* user) {
    for (QvRenderListener** link = &node->listeners; *link != nullptr; link = &(*link)->next) {
        QvRenderListener* l = *link;
        if (l->type == type && l->callback == fn && l->user == user) {
            *link = l->next;
            qvFree(l);
            return 0;
        }
    }
    return static_cast<int32_t>(0x80000000u);
}

int32_t QvRenderNode_notify(QvRenderNode* node, const uint32_t* notification) {
    if (node == nullptr || notification == nullptr) return static_cast<int32_t>(0x80000000u);
    for (QvRenderListener* l = node->listeners; l != nullptr;) {
        QvRenderListener* next = l->next;
        if (l->type == notification[0]) l->callback(l->user, l->extra, node, notification);
        l = next;
    }
    return 0;
}

int32_t QvRenderNode_attach(QvRenderNode* parent, QvRenderNode* child) {
    if ((child->nodeFlags & QV_NODE_ATTACHABLE) == 0) return static_cast<int32_t>(0x80f80003u);
    for (QvRenderNode* p = parent; p != nullptr; p = p->parent)
        if (p == child) return static_cast<int32_t>(0x80f80000u);
    if (child->parent != nullptr) return static_cast<int32_t>(0x80f80001u);
    child->nextSibling = parent->firstChild;
    parent->firstChild = child;
    child->parent = parent;
    mark(child);
    mark(parent);
    return 0;
}

int32_t QvRenderNode_detach(QvRenderNode* child) {
    QvRenderNode* parent = child->parent;
    if (parent == nullptr) return static_cast<int32_t>(0x80f80002u);
    for (QvRenderNode** link = &parent->firstChild; *link != nullptr; link = &(*link)->nextSibling)
        if (*link == child) {
            *link = child->nextSibling;
            break;
        }
    child->nextSibling = nullptr;
    child->parent = nullptr;
    mark(child);
    mark(parent);
    return 0;
}

void QvRenderNode_detachChildren(QvRenderNode* node) {
    for (QvRenderNode* c = node->firstChild; c != nullptr;) {
        QvRenderNode* next = c->nextSibling;
        if ((c->nodeFlags & QV_NODE_ATTACHABLE) != 0) QvRenderNode_detach(c);
        c = next;
    }
}

void QvRenderNode_show(QvRenderNode* node) {
    node->nodeFlags |= QV_NODE_SHOWN;
    mark(node);
}

void QvRenderNode_hide(QvRenderNode* node) {
    node->nodeFlags &= static_cast<uint8_t>(~QV_NODE_SHOWN);
    mark(node);
}

bool QvRenderNode_isShown(const QvRenderNode* node) { return (node->nodeFlags & QV_NODE_SHOWN) != 0; }

int32_t QvRenderNode_setTranslation(QvRenderNode* node, int32_t x, int32_t y, int32_t z) {
    node->translation[0] = x, node->translation[1] = y, node->translation[2] = z;
    if (x == 0 && y == 0 && z == 0) node->components &= ~1u;
    else node->components |= 1;
    mark(node);
    return 0;
}

int32_t QvRenderNode_setRotation(QvRenderNode* node, int32_t x, int32_t y, int32_t z, int32_t w) {
    node->rotation[0] = x, node->rotation[1] = y, node->rotation[2] = z, node->rotation[3] = w;
    if (w == 0x10000) node->components &= ~2u;
    else node->components |= 2;
    mark(node);
    return 0;
}

int32_t QvRenderNode_setRotationAxis(QvRenderNode* node, int32_t angle, int32_t x, int32_t y, int32_t z) {
    // Quaternion of `angle` degrees about the (unit) axis.
    double half = static_cast<double>(angle) / 65536.0 * 3.14159265358979323846 / 360.0;
    double s = std::sin(half);
    return QvRenderNode_setRotation(node, static_cast<int32_t>(x * s), static_cast<int32_t>(y * s),
                                    static_cast<int32_t>(z * s), static_cast<int32_t>(std::lround(std::cos(half) * 65536.0)));
}

int32_t QvRenderNode_setScale(QvRenderNode* node, int32_t x, int32_t y, int32_t z) {
    node->scale[0] = x, node->scale[1] = y, node->scale[2] = z;
    if (x == 0x10000 && y == 0x10000 && z == 0x10000) node->components &= ~4u;
    else node->components |= 4;
    mark(node);
    return 0;
}

void QvRenderNode_getTranslation(const QvRenderNode* node, int32_t* x, int32_t* y, int32_t* z) {
    bool present = (node->components & 1) != 0;
    if (x != nullptr) *x = present ? node->translation[0] : 0;
    if (y != nullptr) *y = present ? node->translation[1] : 0;
    if (z != nullptr) *z = present ? node->translation[2] : 0;
}

int32_t QvRenderNode_updateSubtree(QvRenderNode* node) {
    QvRenderNode* stack[30];
    int depth = 0;
    int32_t changed = 0;
    stack[depth++] = node;
    while (depth > 0) {
        QvRenderNode* n = stack[--depth];
        if (n->cls != nullptr) n->cls->update(n);
        if ((n->changeMark & 1) != 0) changed = 1;
        for (QvRenderNode* c = n->firstChild; c != nullptr && depth < 30; c = c->nextSibling) stack[depth++] = c;
    }
    return changed;
}

int32_t QvRenderNode_needsRedraw(const QvRenderNode* node) {
    if ((node->nodeFlags & QV_NODE_ATTACHABLE) == 0) return 0;
    const QvRenderNode* stack[30];
    int depth = 0;
    stack[depth++] = node;
    while (depth > 0) {
        const QvRenderNode* n = stack[--depth];
        if ((n->changeMark & 3) != 0) return 1;
        for (const QvRenderNode* c = n->firstChild; c != nullptr && depth < 30; c = c->nextSibling) stack[depth++] = c;
    }
    return 0;
}

int32_t QvGroupNode_init(QvRenderNode* node) {
    if (QvRenderNode_initTransformable(node, QV_NODE_GROUP, &s_group_class) != 0) return static_cast<int32_t>(0x80000000u);
    return QvRenderNode_addListener(node, 111, draw_children, node, nullptr);
}

void QvGroupNode_term(QvRenderNode* node) { QvRenderNode_term(node); }

int32_t QvGroupNode_create(QvRenderNode** out) {
    auto* node = static_cast<QvRenderNode*>(qvCalloc(1, sizeof(QvRenderNode)));
    if (node == nullptr) return QV_ERR_MEMORY;
    int32_t rc = QvGroupNode_init(node);
    if (rc != 0) {
        QvRenderNode_term(node);
        qvFree(node);
        return rc;
    }
    *out = node;
    return 0;
}

int32_t QvEntityNode_create(QvRenderNode** out) {
    auto* node = static_cast<QvRenderNode*>(qvCalloc(1, sizeof(QvRenderNode)));
    if (node == nullptr) return QV_ERR_MEMORY;
    int32_t rc = QvRenderNode_initEntity(node);
    if (rc != 0) {
        QvRenderNode_term(node);
        qvFree(node);
        return rc;
    }
    *out = node;
    return 0;
}

void QvRenderer_start() {
    if (s_renderer_starts++ == 0) QvArena_startup();
}

void QvRenderer_stop() {
    if (s_renderer_starts <= 0) {
        s_renderer_starts = 0;
        return;
    }
    if (--s_renderer_starts == 0) QvArena_shutdown();
}

// ---- render contexts -----------------------------------------------------------------------------

int32_t QvRenderContext_init(QvRenderContext* c, int32_t width, int32_t height, int32_t x, int32_t y) {
    if (c == nullptr || width <= 0 || height <= 0) return QV_ERR_ARGUMENT;
    std::memset(c, 0, sizeof *c);
    QvRenderNode_init(&c->node, QV_NODE_CONTEXT, &s_context_class);
    c->node.nodeFlags = QV_NODE_SHOWN;  // not attachable
    c->flags = 1;
    c->width = width;
    c->height = height;
    c->x = x;
    c->y = y;
    s_current = c;
    return 0;
}

QvRenderContext* QvRenderContext_createWindow(int32_t width, int32_t height, int32_t x, int32_t y) {
    auto* c = static_cast<QvRenderContext*>(qvCalloc(1, sizeof(QvRenderContext)));
    if (c == nullptr) return nullptr;
    if (QvRenderContext_init(c, width, height, x, y) != 0) {
        qvFree(c);
        return nullptr;
    }
    c->owned = 1;
    return c;
}

void QvRenderContext_destroy(QvRenderContext* c) {
    if (c == nullptr) return;
    if (c->registered) QvEngine_unregisterContext(c);
    while (c->layers != nullptr) QvRenderContext_removeLayer(c, c->layers->id);
    if (s_current == c) s_current = nullptr;
    QvRenderNode_term(&c->node);
    if (c->owned) qvFree(c);
}

QvLayer* QvRenderContext_findLayer(QvRenderContext* c, uint16_t id) {
    for (QvLayer* l = c->layers; l != nullptr; l = l->next)
        if (l->id == id) return l;
    return nullptr;
}

int32_t QvRenderContext_addLayer(QvRenderContext* c, uint16_t id, uint32_t type) {
    if (type >= 255) return QV_ERR_ARGUMENT;
    if (QvRenderContext_findLayer(c, id) != nullptr) return static_cast<int32_t>(0x80000000u);
    auto* layer = static_cast<QvLayer*>(qvCalloc(1, sizeof(QvLayer)));
    if (layer == nullptr) return static_cast<int32_t>(0x80000000u);
    layer->id = id;
    layer->type = type;
    layer->visible = 1;
    uint8_t priority = static_cast<uint8_t>(id >> 8);
    if (c->layers == nullptr || static_cast<uint8_t>(c->layers->id >> 8) <= priority) {
        layer->next = c->layers;
        c->layers = layer;
    } else {
        QvLayer* after = c->layers;
        while (after->next != nullptr && static_cast<uint8_t>(after->next->id >> 8) >= priority) after = after->next;
        layer->next = after->next;
        after->next = layer;
    }
    QvRenderContext_markChanged(c);
    return 0;
}

int32_t QvRenderContext_removeLayer(QvRenderContext* c, uint16_t id) {
    for (QvLayer** link = &c->layers; *link != nullptr; link = &(*link)->next) {
        QvLayer* l = *link;
        if (l->id != id) continue;
        *link = l->next;
        while (l->nodes != nullptr) {
            QvLayerMember* m = l->nodes;
            l->nodes = m->next;
            qvFree(m);
        }
        qvFree(l);
        QvRenderContext_markChanged(c);
        return 0;
    }
    return static_cast<int32_t>(0x80000000u);
}

int32_t QvRenderContext_removeLevelLayers(QvRenderContext* c, uint8_t level) {
    bool any = false;
    for (QvLayer* l = c->layers; l != nullptr;) {
        QvLayer* next = l->next;
        if (static_cast<uint8_t>(l->id >> 8) == level) {
            QvRenderContext_removeLayer(c, l->id);
            any = true;
        }
        l = next;
    }
    return any ? 0 : static_cast<int32_t>(0x80000000u);
}

int32_t QvRenderContext_attachToLayer(QvRenderContext* c, QvRenderNode* node, uint16_t id) {
    if (node == nullptr) return QV_ERR_ARGUMENT;
    for (QvLayer* l = c->layers; l != nullptr; l = l->next)
        for (QvLayerMember* m = l->nodes; m != nullptr; m = m->next)
            if (m->node == node) return static_cast<int32_t>(0x80000000u);
    QvLayer* layer = QvRenderContext_findLayer(c, id);
    if (layer == nullptr) return static_cast<int32_t>(0x80000000u);
    auto* m = static_cast<QvLayerMember*>(qvMalloc(sizeof(QvLayerMember)));
    if (m == nullptr) return QV_ERR_MEMORY;
    m->node = node;
    m->next = layer->nodes;
    layer->nodes = m;
    QvRenderContext_markChanged(c);
    return 0;
}

int32_t QvRenderContext_attach(QvRenderContext* c, QvRenderNode* node) {
    if (QvRenderContext_findLayer(c, 0) == nullptr) {
        int32_t rc = QvRenderContext_addLayer(c, 0, 0);
        if (rc != 0) return rc;
    }
    return QvRenderContext_attachToLayer(c, node, 0);
}

int32_t QvRenderContext_detachFromLayer(QvRenderContext* c, QvRenderNode* node, uint16_t id) {
    QvLayer* layer = QvRenderContext_findLayer(c, id);
    if (layer == nullptr) return static_cast<int32_t>(0x80000000u);
    for (QvLayerMember** link = &layer->nodes; *link != nullptr; link = &(*link)->next)
        if ((*link)->node == node) {
            QvLayerMember* m = *link;
            *link = m->next;
            qvFree(m);
            QvRenderContext_markChanged(c);
            return 0;
        }
    return static_cast<int32_t>(0x80000000u);
}

int32_t QvRenderContext_detach(QvRenderContext* c, QvRenderNode* node) { return QvRenderContext_detachFromLayer(c, node, 0); }

void QvRenderContext_markChanged(QvRenderContext* c) {
    if (c != nullptr) c->node.changeMark |= 1;
}

int32_t QvRenderContext_update(QvRenderContext* c) {
    if ((c->flags & 4) != 0) return 0;
    for (QvLayer* l = c->layers; l != nullptr; l = l->next) {
        if (!l->visible || l->type != 1) continue;
        for (QvLayerMember* m = l->nodes; m != nullptr; m = m->next)
            if (QvRenderNode_isShown(m->node) && QvRenderNode_updateSubtree(m->node)) c->node.changeMark |= 1;
    }
    return c->node.changeMark & 1;
}

int32_t QvRenderContext_hasPendingChange(QvRenderContext* c) {
    for (QvLayer* l = c->layers; l != nullptr; l = l->next)
        for (QvLayerMember* m = l->nodes; m != nullptr; m = m->next)
            if (QvRenderNode_isShown(m->node) && QvRenderNode_needsRedraw(m->node)) return 1;
    return 0;
}

void QvRenderContext_setClearColor(QvRenderContext* c, const uint8_t rgba[4]) {
    c->clearColor = static_cast<uint32_t>(rgba[0]) << 24 | static_cast<uint32_t>(rgba[1]) << 16 |
                    static_cast<uint32_t>(rgba[2]) << 8 | rgba[3];
    QvRenderContext_markChanged(c);
}

int32_t QvEngine_registerContext(QvRenderContext* c) {
    if (c == nullptr) return QV_ERR_ARGUMENT;
    if (c->registered) return 0;
    c->nextRegistered = s_registry;
    s_registry = c;
    c->registered = 1;
    return 0;
}

int32_t QvEngine_unregisterContext(QvRenderContext* c) {
    for (QvRenderContext** link = &s_registry; *link != nullptr; link = &(*link)->nextRegistered)
        if (*link == c) {
            *link = c->nextRegistered;
            c->registered = 0;
            c->nextRegistered = nullptr;
            if (s_current == c) s_current = nullptr;
            return 0;
        }
    return static_cast<int32_t>(0x80000000u);
}

QvRenderContext* QvEngine_firstContext() { return s_registry; }
QvRenderContext* QvEngine_currentRenderContext() { return s_current; }
void QvEngine_setCurrentRenderContext(QvRenderContext* c) { s_current = c; }
