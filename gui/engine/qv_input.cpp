// Input dispatch: pointer and key notifications of a render context reach the scene objects
// of every scenario, or only those of the top modal level; buttons are hit-tested against
// their projected rectangles.
#include "gui/engine/qv_internal.h"
#include "platform/bytes/byte_order.h"

namespace {

struct Walk {
    QvEngine* engine;
    QvRenderContext* context;
    uint32_t type;
    uint32_t state;  // pointer button: 0 press, 1 release
    int32_t x, y;    // pointer, local to the context (rows from the top)
    uint32_t value;  // key code or object event
};

bool is_button_kind(uint8_t k) { return k == QV_KIND_BUTTON || k == QV_KIND_CONTAINER; }
bool is_nested_movie_host(const QvEngineObjectEntity* e) {
    return e->kind == QV_KIND_MOVIE2D || e->kind == QV_KIND_CONTAINER || e->kind == 97 || e->kind == 98;
}

bool hidden(const QvEngineObject* o) {
    if ((o->flags & QV_OBJ_HIDDEN) != 0) return true;
    return o->entity != nullptr && o->entity->renderNode != nullptr && !QvRenderNode_isShown(o->entity->renderNode);
}

// The button's rectangle on the context's surface from its projected origin and its record
// (width, height, x offset, y offset as little-endian u16 at 8, 10, 12, 14).
bool inside(const Walk& w, QvEngineObjectEntity* button, int32_t* depth) {
    auto* b = reinterpret_cast<QvButtonEntity*>(button);
    const uint8_t* record = b->buttonDefinition;
    QvRenderNode* node = button->renderNode;
    if (record == nullptr || node == nullptr) return false;
    int32_t px = 0, py = 0;
    if (QvRenderNode_projectOrigin(node, &w.context->camera, &px, &py, depth) != 0) return false;
    // The placement's 16-bit fields count as the signed positions they are added to.
    auto field = [record](int at) { return static_cast<int32_t>(ByteOrder_ReadLE16(record + at)); };
    int32_t left = px + field(12);
    int32_t top = w.context->surface.height - py + field(14);
    return w.x >= left && w.x < left + field(8) && w.y >= top && w.y < top + field(10);
}

// The hit button among the container's button children in the notified context: the one
// with the smallest projected depth, the first found on ties.
QvEngineObjectEntity* hit_button(const Walk& w, QvEngineObject* container, bool any_point) {
    QvEngineObjectEntity* best = nullptr;
    int32_t best_depth = 0;
    for (QvEngineObject* c = container->firstChild; c != nullptr; c = c->next) {
        QvEngineObjectEntity* e = c->entity;
        if (e == nullptr || !is_button_kind(c->kind) || e->kind != QV_KIND_BUTTON) continue;
        if (QvEntity_renderContext(e) != w.context || hidden(c)) continue;
        int32_t depth = 0;
        bool in = inside(w, e, &depth);
        if (!in && !any_point) continue;
        if (best == nullptr || depth < best_depth) {
            best = e;
            best_depth = depth;
        }
    }
    return best;
}

void forget_pressed(QvEngine* e) {
    e->pressedButton = nullptr;
    e->pressedNode = nullptr;
    e->pressedRecord = nullptr;
}

int32_t on_button(QvEngineObject* o, const Walk& w) {
    QvEngine* e = w.engine;
    QvEngineObjectEntity* hit = hit_button(w, o, false);
    if (hit == nullptr) return 0;  // nothing hit: also a release leaves the pressed button remembered
    if (w.state == 0) {
        if (e->pressedButton != nullptr) QvButtonEntity_setState(e->pressedButton, 0);
        QvButtonEntity_setState(hit, 2);
        e->pressedButton = hit;
        e->pressedNode = hit->renderNode;
        e->pressedRecord = reinterpret_cast<QvButtonEntity*>(hit)->buttonDefinition;
        QvEntity_markRedraw(hit);
        return QV_WALK_SKIP;
    }
    QvEngineObjectEntity* pressed = e->pressedButton;
    if (pressed != nullptr) {
        QvButtonEntity_setState(pressed, 0);
        QvEntity_markRedraw(pressed);
    }
    int32_t rc = 0;
    if (pressed != nullptr && hit->renderNode == e->pressedNode) {
        QvEngineObject* button = pressed->object;
        forget_pressed(e);
        if (button != nullptr && o->entity != nullptr && o->entity->kind == QV_KIND_CLIP)
            rc = QvAction_runOwnKind(e, o->entity, button, 3);
        if (rc >= 0) rc = QV_WALK_SKIP;
        return rc;
    }
    forget_pressed(e);
    return QV_WALK_SKIP;
}

int32_t pointer_visit(QvEngineObject* o, void* user) {
    const Walk& w = *static_cast<const Walk*>(user);
    if (hidden(o)) return QV_ERR_OBJECT_GONE;
    QvEngineObjectEntity* e = o->entity;
    if (e == nullptr || !is_movie_kind(o->kind)) return 0;
    // Nested movies take pointer input through their player.
    if (is_nested_movie_host(e) && o->parent != nullptr && o->parent->kind == QV_KIND_CLIP) return 0;
    switch (w.type) {
    case QV_NOTE_POINTER_BUTTON:
        if (w.state > 1) return QV_ERR_FAILED;
        return o->kind == QV_KIND_CLIP ? on_button(o, w) : 0;
    case QV_NOTE_POINTER_DRAG: {
        if (o->kind != QV_KIND_CLIP) return 0;
        QvEngineObjectEntity* front = hit_button(w, o, true);
        if (front == nullptr) return 0;
        int32_t depth = 0;
        QvButtonEntity_setState(front, inside(w, front, &depth) ? 2 : 0);
        QvEntity_markRedraw(front);
        return 0;
    }
    default: return 0;  // pointer moves only reach nested movies
    }
}

int32_t key_visit(QvEngineObject* o, void* user) {
    const Walk& w = *static_cast<const Walk*>(user);
    if (o->kind == QV_KIND_MOVIE2D) return QV_WALK_SKIP;
    QvEngineObjectEntity* e = o->entity;
    if (e != nullptr && e->kind == QV_KIND_CLIP && (e->state & QV_ENT_CHANGED) != 0) return QV_WALK_SKIP;
    if (w.type == QV_NOTE_OBJECT_EVENT) return QvEngine_eventCallback(o, reinterpret_cast<void*>(static_cast<uintptr_t>(w.value)));
    if (e == nullptr || !is_movie_kind(o->kind)) return 0;
    return QvAction_runForKind(w.engine, e, 4, static_cast<uint16_t>(w.value));
}

int32_t clear_key_mark(QvEngineObject* o, void*) {
    if (o->kind == QV_KIND_MOVIE2D) return QV_WALK_SKIP;
    if (o->entity != nullptr) o->entity->state &= static_cast<uint16_t>(~QV_ENT_CHANGED);
    return 0;
}

void clear_key_marks(QvEngine* e, QvScenario* s) {
    if (s->root != nullptr) QvEngine_walk(e, s->root, clear_key_mark, nullptr);
}

bool is_key(const Walk& w) { return w.type == QV_NOTE_KEY || w.type == QV_NOTE_OBJECT_EVENT; }

int32_t walk_from(QvEngine* e, QvEngineObject* start, Walk& w) {
    return is_key(w) ? QvEngine_walkHandlers(e, start, key_visit, &w) : QvEngine_walk(e, start, pointer_visit, &w);
}

int32_t dispatch(Walk& w) {
    QvEngine* e = w.engine;
    QvModalLevel* level = nullptr;
    QvModalNode* top = QvModalList_top(e->modal, &level);
    if (top == nullptr) {
        int32_t rc = 0;
        for (QvScenario* s = e->scenarios; s != nullptr; s = s->next) {
            if ((s->flags & QV_SCN_NEW) != 0 || s->disabled || s->root == nullptr) continue;
            if (QvEngine_pushScenarioRecord(e, s) != 0) return QV_ERR_FAILED;
            rc = walk_from(e, s->root, w);
            if (is_key(w)) clear_key_marks(e, s);
            QvEngine_popScenario(e);
            if (rc < 0) break;
        }
        return rc;
    }
    if (e->dispatchNesting == 0) e->flags &= ~QV_ENGINE_MODAL_CHANGED;
    ++e->dispatchNesting;
    int32_t rc = 0;
    QvModalNode* node = is_key(w) ? QvModalList_findClip(e->modal, &level) : top;
    for (; node != nullptr; node = is_key(w) ? QvModalList_nextClip(node) : QvModalList_next(node)) {
        QvScenario* s = QvEngine_scenarioOfRoot(e, QvEngineObject_root(node->object));
        if (s == nullptr) break;
        if (QvEngine_pushScenarioRecord(e, s) == 0) {
            rc = walk_from(e, node->object, w);
            if (is_key(w)) clear_key_marks(e, s);
            QvEngine_popScenario(e);
        }
        if ((e->flags & QV_ENGINE_MODAL_CHANGED) != 0) break;
    }
    --e->dispatchNesting;
    return rc;
}

QvRenderContext* as_context(QvRenderNode* node) { return reinterpret_cast<QvRenderContext*>(node); }

int32_t pointer_listener(void* user, void*, QvRenderNode* node, const uint32_t* note) {
    Walk w{static_cast<QvEngine*>(user), as_context(node), note[0], 0, 0, 0, 0};
    if (note[0] == QV_NOTE_POINTER_BUTTON) {
        const auto* n = reinterpret_cast<const QvPointerButtonNote*>(note);
        w.state = n->state;
        w.x = n->x;
        w.y = n->y;
    } else {
        const auto* n = reinterpret_cast<const QvPointerNote*>(note);
        w.x = n->x;
        w.y = n->y;
    }
    return dispatch(w);
}

int32_t key_listener(void* user, void*, QvRenderNode* node, const uint32_t* note) {
    Walk w{static_cast<QvEngine*>(user), as_context(node), note[0], 0, 0, 0, 0};
    if (note[0] == QV_NOTE_KEY) w.value = reinterpret_cast<const QvKeyNote*>(note)->key;
    else w.value = reinterpret_cast<const QvObjectEventNote*>(note)->value;
    return dispatch(w);
}

}  // namespace

int32_t QvInput_register(QvEngine* engine, QvRenderContext* context) {
    if (engine == nullptr || context == nullptr) return QV_ERR_ARGUMENT;
    for (uint32_t type : {QV_NOTE_POINTER_BUTTON, QV_NOTE_POINTER_MOVE, QV_NOTE_POINTER_DRAG}) {
        int32_t rc = QvRenderNode_addListener(&context->node, type, pointer_listener, engine, nullptr);
        if (rc != 0) return rc;
    }
    for (uint32_t type : {QV_NOTE_KEY, QV_NOTE_OBJECT_EVENT}) {
        int32_t rc = QvRenderNode_addListener(&context->node, type, key_listener, engine, nullptr);
        if (rc != 0) return rc;
    }
    return 0;
}
