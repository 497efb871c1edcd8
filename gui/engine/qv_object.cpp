/*
 * Keeps a tree of named display objects and a tree of entities that realise them, and carries API
 * calls from an object to the entity bound to it. An object can exist without an entity: setters
 * then leave a record in its property list, and QvEntity_applyProperties plays that record back on
 * an entity after binding. Changes to a live entity go through the QvDispatch functions, which
 * unsettle it and check its vtable before the call. Inserting an entity also hangs its render node
 * on a render context or on the parent's node. Shared state is the current scenario, where records
 * and names are created, and the engine's counters for nested actions and gotos.
 */
#include "gui/engine/qv_internal.h"
#include "gui/engine/qv_movie2d.h"
#include "platform/bytes/byte_order.h"

// ---- objects and the object tree -------------------------------------------------------------------

namespace {

bool is_container_kind(uint8_t k) { return k == QV_KIND_BUTTON || k == QV_KIND_CONTAINER || k == QV_KIND_MOVIE_CONTAINER; }
bool is_leaf_kind(uint8_t k) { return k == 2 || k == 4 || k == 97 || k == 98; }

}  // namespace

QvEngineObject* QvScenario_newObject(uint8_t kind, const uint8_t* name) { return QvEngineObject_create(kind, name); }

// The name is kept as a pointer, not copied, so the record must outlive the object. It is
// length-prefixed: name[0] holds the length and the characters follow from name[1] without a
// terminator. Links, entity, properties and, for other kinds, flags are not written here, so they
// have to come cleared from QvScenario_allocRecord.
QvEngineObject* QvEngineObject_create(uint8_t kind, const uint8_t* name) {
    auto* o = static_cast<QvEngineObject*>(QvScenario_allocRecord(sizeof(QvEngineObject)));
    if (o == nullptr) return nullptr;
    o->kind = kind;
    o->name = name;
    o->index = 0xFFFF;
    if (kind == QV_KIND_MOVIE2D && QvEngine_getGlobalOption() == 1) o->flags = QV_OBJ_HIDDEN | QV_OBJ_HIDDEN_TREE;
    return o;
}

bool QvEngineObject_hasChildren(const QvEngineObject* o) {
    return o != nullptr && (is_movie_kind(o->kind) || is_container_kind(o->kind));
}

// Walks to the last link and hangs the child there, so siblings keep the order in which they were
// appended. The child must not be in another list at that moment, because its next and parent
// links are simply overwritten. A child that already has an entity in its subtree passes its mark
// on to the new ancestors.
int32_t QvEngineObject_appendChild(QvEngineObject* parent, QvEngineObject* child) {
    if (child == nullptr || parent == nullptr) return QV_ERR_ARGUMENT;
    QvEngineObject** link = &parent->firstChild;
    while (*link != nullptr) link = &(*link)->next;
    *link = child;
    child->next = nullptr;
    child->parent = parent;
    if ((child->flags & QV_OBJ_ENTITY_BELOW) != 0) QvEngineObject_markEntityBelow(parent);
    return 0;
}

// With no `after` the child becomes the first one; otherwise it goes directly behind `after`,
// which must already be a child of this parent. That check comes before any link is changed, so a
// refused call leaves both lists as they were.
int32_t QvEngineObject_insertChild(QvEngineObject* parent, QvEngineObject* child, QvEngineObject* after) {
    if (child == nullptr || parent == nullptr) return QV_ERR_FAILED;
    if (after == nullptr) {
        child->next = parent->firstChild;
        parent->firstChild = child;
    } else {
        if (after->parent != parent) return QV_ERR_FAILED;
        child->next = after->next;
        after->next = child;
    }
    child->parent = parent;
    if ((child->flags & QV_OBJ_ENTITY_BELOW) != 0) QvEngineObject_markEntityBelow(parent);
    return 0;
}

// Unlinks without freeing: the child keeps its own subtree, entity and properties, and the caller
// decides what becomes of it. The parent is rechecked only after the child has left the list,
// since the recheck reads the marks of the remaining children.
int32_t QvEngineObject_removeChild(QvEngineObject* parent, QvEngineObject* child) {
    if (child == nullptr || parent == nullptr || child->parent != parent) return QV_ERR_FAILED;
    for (QvEngineObject** link = &parent->firstChild; *link != nullptr; link = &(*link)->next)
        if (*link == child) {
            *link = child->next;
            child->next = nullptr;
            child->parent = nullptr;
            if ((child->flags & QV_OBJ_ENTITY_BELOW) != 0) QvEngineObject_recheckEntityBelow(parent);
            return 0;
        }
    return QV_ERR_FAILED;
}

// Keeps the rule that a marked object has only marked ancestors. Because of that rule the climb
// can stop at the first object already marked, which keeps repeated binds under one parent cheap.
void QvEngineObject_markEntityBelow(QvEngineObject* o) {
    for (; o != nullptr && (o->flags & QV_OBJ_ENTITY_BELOW) == 0; o = o->parent) o->flags |= QV_OBJ_ENTITY_BELOW;
}

// Works out each mark again from the object's own entity and its direct children's marks, then
// climbs only while a mark really changes. If a leaf loses its entity and has one sibling still
// marked, the leaf is cleared, the parent comes out as before and the loop ends there.
void QvEngineObject_recheckEntityBelow(QvEngineObject* o) {
    for (; o != nullptr; o = o->parent) {
        bool below = o->entity != nullptr;
        for (QvEngineObject* c = o->firstChild; c != nullptr && !below; c = c->next)
            below = (c->flags & QV_OBJ_ENTITY_BELOW) != 0;
        if (below == ((o->flags & QV_OBJ_ENTITY_BELOW) != 0)) return;  // the parents' marks stand
        if (below) {
            QvEngineObject_markEntityBelow(o);
            return;
        }
        o->flags &= static_cast<uint8_t>(~QV_OBJ_ENTITY_BELOW);
    }
}

// Frees the object with its whole subtree, but does not unlink it from its parent, so an object
// still in a tree has to go through QvEngineObject_removeChild first. The name record is left
// alone, since several objects can share it.
void QvEngineObject_delete(QvEngineObject* o) {
    if (o == nullptr) return;
    // Handlers are freed only when the object owns them. A duplicated clip points at the same
    // handlers as its source and does not get this flag, so deleting the copy leaves them to the
    // source.
    if ((o->flags & QV_OBJ_OWNS_HANDLERS) != 0) qvFree(const_cast<uint8_t*>(o->handlers));
    for (QvEngineObject* c = o->firstChild; c != nullptr;) {
        QvEngineObject* next = c->next;
        QvEngineObject_delete(c);
        c = next;
    }
    // The entity is not destroyed with its object. Only its back pointer is cleared, so that a
    // later unbind or reset of the entity does not reach the freed record.
    if (o->entity != nullptr) o->entity->object = nullptr;
    QvPropertyList_destroy(o->properties);
    QvScenario_freeRecord(o);
}

// Copies only the shape of a clip tree: each copy gets the kind, the name pointer and the
// children, but no properties, handlers, flags or entity. A single child of another kind makes the
// whole clone fail, and `result` is written only on success.
int32_t QvEngineObject_clone(const QvEngineObject* source, QvEngineObject** result) {
    if (source == nullptr || result == nullptr) return QV_ERR_ARGUMENT;
    QvEngineObject* copy = QvEngineObject_create(QV_KIND_CLIP, source->name);
    if (copy == nullptr) return QV_ERR_MEMORY;
    for (const QvEngineObject* c = QvEngineObject_hasChildren(source) ? source->firstChild : nullptr; c != nullptr;
         c = c->next) {
        QvEngineObject* child = nullptr;
        int32_t rc = c->kind == QV_KIND_CLIP ? QvEngineObject_clone(c, &child) : QV_ERR_FAILED;
        if (rc != 0) {
            QvEngineObject_delete(copy);  // and the children cloned so far
            return rc;
        }
        QvEngineObject_appendChild(copy, child);
    }
    *result = copy;
    return 0;
}

// Takes over name, kind, properties and visibility from the source, while the destination keeps
// its place in the tree, its children, entity and handlers. The new name and list are built first
// and the old list is destroyed only afterwards, so a failure leaves the destination unchanged.
int32_t QvEngineObject_copyRecord(QvEngineObject* destination, const QvEngineObject* source) {
    if (destination == nullptr || source == nullptr) return QV_ERR_ARGUMENT;
    // An entity and its object must be of the same kind, as QvEngineObjectEntity_bind also
    // demands, so an object with a live entity cannot be given another kind here.
    if (destination->entity != nullptr && destination->entity->kind != source->kind) return QV_ERR_FAILED;
    QvScenario* scenario = QvScenario_current();
    const uint8_t* name = nullptr;
    if (source->name != nullptr) {
        if (scenario == nullptr) return QV_ERR_FAILED;
        if (QvScenario_addName(scenario, source->name + 1, source->name[0], &name) != 0) return QV_ERR_MEMORY;
    }
    QvPropertyList* properties = nullptr;
    if (source->properties != nullptr) {
        properties = QvPropertyList_copy(source->properties, true, true);
        if (properties == nullptr) {
            if (name != nullptr) QvScenario_removeString(scenario, name);
            return QV_ERR_MEMORY;
        }
    }
    QvPropertyList_destroy(destination->properties);
    destination->properties = properties;
    destination->kind = source->kind;
    destination->name = name;
    constexpr uint8_t kVisibility = QV_OBJ_SHOWN | QV_OBJ_HIDDEN;
    // Only the two visibility bits come from the source. The other flags describe the destination
    // itself, such as whether it owns its handlers or has an entity below, and copying them would
    // break those rules.
    destination->flags = static_cast<uint8_t>((destination->flags & ~kVisibility) | (source->flags & kVisibility));
    return 0;
}

QvEngineObject* QvEngineObject_getMovie(QvEngineObject* o) { return o != nullptr && is_movie_kind(o->kind) ? o : nullptr; }
QvEngineObject* QvEngineObjectEntity_asContainer(QvEngineObject* o) { return o != nullptr && is_container_kind(o->kind) ? o : nullptr; }
QvEngineObject* QvEngineObjectEntity_asLeaf(QvEngineObject* o) { return o != nullptr && is_leaf_kind(o->kind) ? o : nullptr; }

// Objects hold no engine pointer, so the answer comes from the nearest entity at the object or
// above it. Null therefore means that neither the object nor any ancestor is bound, and callers
// use it to recognise a tree that is not live.
QvEngine* QvEngineObject_engine(QvEngineObject* o) {
    for (; o != nullptr; o = o->parent)
        if (o->entity != nullptr) return o->entity->engine;
    return nullptr;
}

QvEngineObject* QvEngineObject_root(QvEngineObject* o) {
    while (o != nullptr && o->parent != nullptr) o = o->parent;
    return o;
}

// Turns the length-prefixed name into a C string in one static buffer, so the result holds only
// until the next call. The length byte is at most 255, which together with the terminator just
// fills the 256 bytes. A missing object or name gives an empty string.
const char* QvEngineObject_nameText(const QvEngineObject* o) {
    static char s_buffer[256];
    s_buffer[0] = 0;
    if (o != nullptr && o->name != nullptr) {
        std::memcpy(s_buffer, o->name + 1, o->name[0]);
        s_buffer[o->name[0]] = 0;
    }
    return s_buffer;
}

// ---- entities ------------------------------------------------------------------------------------

void QvEntity_initCommon(QvEngineObjectEntity* e, uint8_t kind, QvEngine* engine, uint16_t depth, const uint8_t* definition,
                         uint32_t option, QvRenderNode* node, uint8_t space, uint16_t layer, QvRenderContext* context,
                         const QvObjectVtable* vtable) {
    // Sets the fields shared by the entity kinds and leaves the entity outside any tree and
    // without an object. QvEngineObjectEntity_bind and QvEngineObjectEntity_insertChildEntity do
    // those two steps later. The pending state set here lasts until QvEntity_applyProperties has
    // run.
    e->kind = kind;
    e->space = space;
    e->state = QV_ENT_PENDING;
    e->parent = e->next = e->firstChild = nullptr;
    e->object = nullptr;
    e->engine = engine;
    e->objectVtable = vtable;
    e->frameRange = nullptr;
    e->definition = definition;
    e->option = option;
    e->renderContext = context;
    e->layer = layer;
    e->depth = depth;
    e->renderNode = node;
    e->appliedProperties = 0;
    QvScenario_markChanged(e, QV_ENT_CHANGED);
}

namespace {

// Notes each object once in the current scenario's touched list, found by a linear search. When
// there is no list or it already holds QV_TOUCHED_MAX objects, the object is left out without an
// error, so a caller cannot take the list as complete.
void record_touched(QvEngineObject* o) {
    QvScenario* s = QvScenario_current();
    if (s == nullptr || s->touched == nullptr || s->touchedCount >= QV_TOUCHED_MAX) return;
    for (uint16_t i = 0; i < s->touchedCount; ++i)
        if (s->touched[i] == o) return;
    s->touched[s->touchedCount++] = o;
}

}  // namespace

// Ties one entity to one object of the same kind, and refuses when either side is already taken.
// Both pointers are set before the marks are spread and before the render target is taken, so
// those steps see the finished pair. Properties are not applied here; the caller follows with
// QvEntity_applyProperties.
int32_t QvEngineObjectEntity_bind(QvEngineObjectEntity* e, QvEngineObject* o) {
    if (o == nullptr || e == nullptr || e->kind != o->kind) return QV_ERR_ARGUMENT;
    if (e->object != nullptr || o->entity != nullptr) return QV_ERR_FAILED;
    e->object = o;
    o->entity = e;
    e->state &= static_cast<uint16_t>(~QV_ENT_SETTLED);
    QvEngineObject_unsettle(o);
    QvEngineObject_markEntityBelow(o);
    QvEntity_takeRenderTarget(e);
    record_touched(o);
    e->state |= QV_ENT_CHANGED;
    return 0;
}

int32_t QvEngineObjectEntity_unbind(QvEngineObjectEntity* e) {
    if (e == nullptr || e->object == nullptr) return QV_ERR_FAILED;
    QvEngineObject* o = e->object;
    // The object's side is cleared only if it really points back at this entity. The recheck has
    // to follow that, because it reads o->entity to decide whether the mark still holds.
    if (o->entity == e) {
        o->entity = nullptr;
        QvEngineObject_recheckEntityBelow(o);
    }
    e->object = nullptr;
    return 0;
}

// Looks for a context at the entity and then upward, and stores what it finds in the entity so
// that the next lookup is short. The engine's own context is returned but not stored, so a context
// given to an ancestor later is still picked up.
QvRenderContext* QvEntity_renderContext(QvEngineObjectEntity* e) {
    for (QvEngineObjectEntity* p = e; p != nullptr; p = p->parent)
        if (p->renderContext != nullptr) {
            e->renderContext = p->renderContext;
            return p->renderContext;
        }
    return e->engine != nullptr ? e->engine->renderContext : nullptr;
}

void QvEntity_markRedraw(QvEngineObjectEntity* e) { QvRenderContext_markChanged(QvEntity_renderContext(e)); }

// Links the child first and then connects its drawing side, because the helpers used on failure
// expect it in the list. Any error after linking is undone with
// QvEngineObjectEntity_removeChildEntity, so the caller gets the child back unlinked but still has
// to destroy it. With no `after` the child goes to the front.
int32_t QvEngineObjectEntity_insertChildEntity(QvEngineObjectEntity* parent, QvEngineObjectEntity* after,
                                               QvEngineObjectEntity* child) {
    if (after != nullptr) {
        if (after->parent != parent) return QV_ERR_FAILED;
        child->next = after->next;
        after->next = child;
    } else {
        child->next = parent->firstChild;
        parent->firstChild = child;
    }
    child->parent = parent;
    QvEntity_unsettle(child);
    if (child->renderNode != nullptr) {
        int32_t rc;
        // A parent without a parent of its own is the top of the entity tree. Its children's nodes
        // go straight into the render context, in a layer when the child's layer is not 0. Deeper
        // children hang below the parent's node instead.
        if (parent->parent == nullptr) {
            QvRenderContext* context = child->renderContext != nullptr ? child->renderContext : QvEntity_renderContext(parent);
            if (child->renderContext == nullptr) child->renderContext = context;
            if (context == nullptr) rc = 0;  // nowhere to draw: the node stays out of any context
            else if (child->layer != 0) rc = QvRenderContext_attachToLayer(context, child->renderNode, child->layer);
            else rc = QvRenderContext_attach(context, child->renderNode);
        } else {
            if (child->renderContext == nullptr) child->renderContext = QvEntity_renderContext(parent);
            // A parent without a render node is no error: the child is still linked into the
            // entity tree, but its node is attached to nothing.
            rc = parent->renderNode != nullptr ? QvRenderNode_attach(parent->renderNode, child->renderNode) : 0;
        }
        if (rc != 0) {
            QvEngineObjectEntity_removeChildEntity(parent, child);
            return rc;
        }
    }
    if (child->kind == QV_KIND_MOVIE2D) {
        int32_t rc = QvMovie2DEntity_connect(child);
        if (rc != 0) {
            QvEngineObjectEntity_removeChildEntity(parent, child);
            return rc;
        }
    }
    // A clip that gains a clip or a Movie2D entity has its done mark cleared. This comes last,
    // after every step that can still fail, so a refused insert does not reach it.
    if ((child->kind == QV_KIND_CLIP || child->kind == QV_KIND_MOVIE2D) && parent->kind == QV_KIND_CLIP) QvClip_clearDone(parent);
    return 0;
}

// The counterpart of insertChildEntity: it uses the same test on parent->parent to decide whether
// the node leaves a context layer or a parent node. The parent must therefore still be in the
// place it had at insertion. The child itself is neither reset nor freed.
void QvEngineObjectEntity_removeChildEntity(QvEngineObjectEntity* parent, QvEngineObjectEntity* child) {
    for (QvEngineObjectEntity** link = &parent->firstChild; *link != nullptr; link = &(*link)->next)
        if (*link == child) {
            *link = child->next;
            break;
        }
    child->next = nullptr;
    child->parent = nullptr;
    if (child->renderNode != nullptr) {
        if (parent->parent == nullptr) {
            if (child->renderContext != nullptr) QvRenderContext_detachFromLayer(child->renderContext, child->renderNode, child->layer);
        } else if (child->renderNode->parent != nullptr) {
            QvRenderNode_detach(child->renderNode);
        }
    }
    // The done state of the parent is worked out again only when the clip that leaves was playing.
    // The cast is valid because the kind has just been checked.
    if (child->kind == QV_KIND_CLIP && parent->kind == QV_KIND_CLIP &&
        (reinterpret_cast<QvClipEntity*>(child)->movieFlags & QV_CLIP_PLAYING) != 0)
        QvClip_recomputeDone(parent, child);
}

// Takes the entity out of everything that refers to it and leaves a zeroed block, without freeing
// that block. Unbinding and leaving the parent come first, since they still need the render node,
// the layer and the kind, which are gone after the memset.
void QvEntity_reset(QvEngineObjectEntity* e) {
    if (e->object != nullptr) QvEngineObjectEntity_unbind(e);
    if (e->parent != nullptr) QvEngineObjectEntity_removeChildEntity(e->parent, e);
    if (e->renderNode != nullptr) {
        if (e->renderContext != nullptr) QvRenderContext_detachFromLayer(e->renderContext, e->renderNode, e->layer);
        // Each node kind has its own teardown, but the memory is freed in one place below. A new
        // node kind with resources of its own needs a branch here, or it ends up in the plain
        // QvRenderNode_term.
        if (e->renderNode->kind == QV_NODE_GROUP) QvGroupNode_term(e->renderNode);
        else if (e->renderNode->kind == QV_NODE_MOVIE2D) QvMovie2DNode_destroy(reinterpret_cast<QvMovie2DNode*>(e->renderNode));
        else if (e->renderNode->kind == QV_NODE_ENTITY) QvRenderNode_termEntity(e->renderNode);
        else QvRenderNode_term(e->renderNode);
        qvFree(e->renderNode);
    }
    QvEngine* engine = e->engine;
    // The engine remembers the pressed button by pointer. All three fields go together, so that no
    // later input is matched against an entity that has been wiped.
    if (engine != nullptr && engine->pressedButton == e) {
        engine->pressedButton = nullptr;
        engine->pressedNode = nullptr;
        engine->pressedRecord = nullptr;
    }
    std::memset(e, 0, sizeof *e);
}

// Empties the child list and then resets the entity, whose memory stays with the caller. The head
// is read anew in each round, because destroying or removing a child changes the list.
void QvEntity_destroyChildren(QvEngineObjectEntity* e) {
    // Entities of these four kinds own their children and destroy them. Under any other kind the
    // children are only unlinked and live on, so something else must hold and destroy them.
    bool owns = e->kind == 2 || e->kind == 4 || e->kind == QV_KIND_BUTTON || e->kind == QV_KIND_CLIP;
    while (e->firstChild != nullptr) {
        QvEngineObjectEntity* c = e->firstChild;
        if (owns) {
            QvEngineObjectEntity_destroy(c);
            if (e->firstChild == c) QvEngineObjectEntity_removeChildEntity(e, c);  // destroy left it in place
        } else {
            QvEngineObjectEntity_removeChildEntity(e, c);
        }
    }
    QvEntity_reset(e);
}

// Tears the entity down at once but may keep its memory for a while. While actions are running,
// callers further up the stack can still hold the pointer, so the block is parked in heldEntities
// and freed by the outermost QvEngine_leaveActions.
void QvEngineObjectEntity_destroy(QvEngineObjectEntity* e) {
    if (e == nullptr) return;
    // Read before the teardown, because QvEntity_reset zeroes the entity and e->engine with it.
    QvEngine* engine = e->engine;
    if (e->objectVtable != nullptr && e->objectVtable->destroy != nullptr) e->objectVtable->destroy(e);
    else QvEntity_reset(e);
    if (engine != nullptr && engine->actionDepth > 0) {
        // The list grows by doubling: 16, 32, 64 and so on. If it cannot grow, the count still
        // equals the capacity, the test below fails and the entity is freed directly.
        if (engine->heldCount == engine->heldCapacity) {
            uint32_t capacity = engine->heldCapacity == 0 ? 16 : engine->heldCapacity * 2;
            void* grown = qvRealloc(engine->heldEntities, sizeof(QvEngineObjectEntity*) * capacity);
            if (grown != nullptr) {
                engine->heldEntities = static_cast<QvEngineObjectEntity**>(grown);
                engine->heldCapacity = capacity;
            }
        }
        if (engine->heldCount < engine->heldCapacity) {
            engine->heldEntities[engine->heldCount++] = e;
            return;
        }
    }
    qvFree(e);
}

void QvEngine_enterActions(QvEngine* engine) {
    if (engine != nullptr) ++engine->actionDepth;
}

// Enter and leave calls nest, and only the leave that brings the depth back to 0 frees the held
// blocks. With depth 2 the first leave makes it 1 and returns. The entities were already torn down
// in QvEngineObjectEntity_destroy, so plain memory is all that is left to free.
void QvEngine_leaveActions(QvEngine* engine) {
    if (engine == nullptr || engine->actionDepth == 0 || --engine->actionDepth != 0) return;
    for (uint32_t i = 0; i < engine->heldCount; ++i) qvFree(engine->heldEntities[i]);
    qvFree(engine->heldEntities);
    engine->heldEntities = nullptr;
    engine->heldCount = engine->heldCapacity = 0;
}

// Only clips and Movie2D entities have the longer movie layout with movieVtable and handlers, so
// this check has to come before any use of those fields. The cast relies on the common entity
// being the first part of the movie entity.
QvMovieEntity* QvEntity_asMovie(QvEngineObjectEntity* e) {
    return e != nullptr && (e->kind == QV_KIND_CLIP || e->kind == QV_KIND_MOVIE2D) ? reinterpret_cast<QvMovieEntity*>(e) : nullptr;
}

// Brings a newly bound entity in line with what was recorded while its object had none. The
// visibility flags are looked at only when the object has no property list at all; otherwise the
// list alone decides what is applied.
void QvEntity_applyProperties(QvEngineObjectEntity* e) {
    QvEngineObject* o = e->object;
    if (o == nullptr) return;
    e->appliedProperties = 0;
    if (o->properties != nullptr) {
        QvPropertyList_applyPending(o->properties, o, e);
        // Applying the pending entries can run a goto or other calls that unbind the entity, so
        // e->object is tested again before the permanent entries follow.
        if (e->object != nullptr) QvPropertyList_applyPermanent(o->properties, e);
    } else if ((o->flags & QV_OBJ_SHOWN) != 0) {
        QvDispatch_show(e);
    } else if ((o->flags & QV_OBJ_HIDDEN) != 0) {
        QvDispatch_hide(e);
    }
    e->state &= static_cast<uint16_t>(~QV_ENT_PENDING);
}

// A missing render node does not make this fail: the redraw is marked and 0 returned all the same.
// The hide function below follows the same pattern.
int32_t QvEngineObjectEntity_show3DImple(QvEngineObjectEntity* e) {
    if (e->renderNode != nullptr) QvRenderNode_show(e->renderNode);
    QvEntity_markRedraw(e);
    return 0;
}

int32_t QvEngineObjectEntity_hide3DImple(QvEngineObjectEntity* e) {
    if (e->renderNode != nullptr) QvRenderNode_hide(e->renderNode);
    QvEntity_markRedraw(e);
    return 0;
}

int32_t QvEntity_setTranslation3D(QvEngineObjectEntity* e, int32_t x, int32_t y, int32_t z) {
    return QvRenderNode_setTranslation(e->renderNode, x, y, z);
}
int32_t QvEntity_setRotation3D(QvEngineObjectEntity* e, int32_t angle, int32_t x, int32_t y, int32_t z) {
    return QvRenderNode_setRotationAxis(e->renderNode, angle, x, y, z);
}
int32_t QvEntity_setScale3D(QvEngineObjectEntity* e, int32_t x, int32_t y, int32_t z) {
    return QvRenderNode_setScale(e->renderNode, x, y, z);
}
int32_t QvEntity_getTranslation3D(QvEngineObjectEntity* e, int32_t* x, int32_t* y, int32_t* z) {
    QvRenderNode_getTranslation(e->renderNode, x, y, z);
    return 0;
}

// ---- dispatch ----------------------------------------------------------------------------------------

namespace {

// Limits how deeply gotos and events can set each other off. The depths 0 to 100 are let in, so
// 101 calls can be nested and the next is refused with a reported error. Without an engine nothing
// is counted, and guard_leave does nothing either. Each successful enter needs one leave.
bool guard_enter(QvEngine* engine) {
    if (engine == nullptr) return true;
    if (engine->guardNesting > 100) {
        QvEngine_reportError(engine, QV_ERR_FAILED);
        return false;
    }
    ++engine->guardNesting;
    return true;
}
void guard_leave(QvEngine* engine) {
    if (engine != nullptr && engine->guardNesting > 0) --engine->guardNesting;
}

}  // namespace

// The entity is unsettled before the checks, so even a refused call makes it be looked at again.
// The 3D setters need an entity whose space is 0 and which already has a parent. The 2D setters
// further down need space 1 and make no demand on the parent.
int32_t QvDispatch_setTranslation3D(QvEngineObjectEntity* e, int32_t x, int32_t y, int32_t z) {
    QvEntity_unsettle(e);
    if (e->objectVtable->setTranslation3D == nullptr || e->space != 0) return QV_ERR_NOT_SUPPORTED;
    if (e->parent == nullptr) return QV_ERR_ARGUMENT;
    return e->objectVtable->setTranslation3D(e, x, y, z);
}
int32_t QvDispatch_setRotation3D(QvEngineObjectEntity* e, int32_t angle, int32_t x, int32_t y, int32_t z) {
    QvEntity_unsettle(e);
    if (e->objectVtable->setRotation3D == nullptr || e->space != 0) return QV_ERR_NOT_SUPPORTED;
    if (e->parent == nullptr) return QV_ERR_ARGUMENT;
    return e->objectVtable->setRotation3D(e, angle, x, y, z);
}
int32_t QvDispatch_setScale3D(QvEngineObjectEntity* e, int32_t x, int32_t y, int32_t z) {
    QvEntity_unsettle(e);
    if (e->objectVtable->setScale3D == nullptr || e->space != 0) return QV_ERR_NOT_SUPPORTED;
    if (e->parent == nullptr) return QV_ERR_ARGUMENT;
    return e->objectVtable->setScale3D(e, x, y, z);
}
// The entity's setters mark the redraw themselves, and only when the position, rotation or
// scale changes.
int32_t QvDispatch_setPosition(QvEngineObjectEntity* e, int32_t x, int32_t y) {
    QvEntity_unsettle(e);
    if (e->objectVtable->setPosition == nullptr || e->space != 1) return QV_ERR_NOT_SUPPORTED;
    return e->objectVtable->setPosition(e, x, y);
}
int32_t QvDispatch_setRotation(QvEngineObjectEntity* e, int32_t angle) {
    QvEntity_unsettle(e);
    if (e->objectVtable->setRotation == nullptr || e->space != 1) return QV_ERR_NOT_SUPPORTED;
    return e->objectVtable->setRotation(e, angle);
}
int32_t QvDispatch_setScale(QvEngineObjectEntity* e, int32_t x, int32_t y) {
    QvEntity_unsettle(e);
    if (e->objectVtable->setScale == nullptr || e->space != 1) return QV_ERR_NOT_SUPPORTED;
    return e->objectVtable->setScale(e, x, y);
}
int32_t QvDispatch_setColorTransform(QvEngineObjectEntity* e, const int32_t* values) {
    QvEntity_unsettle(e);
    if (e->objectVtable->setColorTransform == nullptr) return QV_ERR_NOT_SUPPORTED;
    // The redraw is marked before the setter runs and whatever its result, unlike for position,
    // rotation and scale. The display attribute and bitmap functions do the same.
    QvEntity_markRedraw(e);
    return e->objectVtable->setColorTransform(e, values);
}
int32_t QvDispatch_setDisplayAttribute(QvEngineObjectEntity* e, int32_t a, int32_t b) {
    QvEntity_unsettle(e);
    if (e->objectVtable->setDisplayAttribute == nullptr) return QV_ERR_NOT_SUPPORTED;
    QvEntity_markRedraw(e);
    return e->objectVtable->setDisplayAttribute(e, a, b);
}
// The entity's setter marks the redraw itself, and only when the text changes.
int32_t QvDispatch_setText(QvEngineObjectEntity* e, const char* name, const void* record) {
    QvEntity_unsettle(e);
    if (e->objectVtable->setTextProperties == nullptr) return QV_ERR_NOT_SUPPORTED;
    return e->objectVtable->setTextProperties(e, name, record);
}
int32_t QvDispatch_setBitmap(QvEngineObjectEntity* e, const char* name, const void* record) {
    QvEntity_unsettle(e);
    if (e->objectVtable->setBitmapProperties == nullptr) return QV_ERR_NOT_SUPPORTED;
    QvEntity_markRedraw(e);
    return e->objectVtable->setBitmapProperties(e, name, record);
}
int32_t QvDispatch_show(QvEngineObjectEntity* e) {
    QvEntity_unsettle(e);
    return e->objectVtable->show != nullptr ? e->objectVtable->show(e) : QV_ERR_NOT_SUPPORTED;
}
int32_t QvDispatch_hide(QvEngineObjectEntity* e) {
    QvEntity_unsettle(e);
    return e->objectVtable->hide != nullptr ? e->objectVtable->hide(e) : QV_ERR_NOT_SUPPORTED;
}
// Entities that are not movies, and movies whose vtable has no such entry, both end in
// QV_ERR_NOT_SUPPORTED. The movie check comes first because other entities have no movieVtable to
// read.
int32_t QvDispatch_play(QvEngineObjectEntity* e) {
    QvEntity_unsettle(e);
    QvMovieEntity* m = QvEntity_asMovie(e);
    return m != nullptr && m->movieVtable->play != nullptr ? m->movieVtable->play(e) : QV_ERR_NOT_SUPPORTED;
}
int32_t QvDispatch_stop(QvEngineObjectEntity* e) {
    QvEntity_unsettle(e);
    QvMovieEntity* m = QvEntity_asMovie(e);
    return m != nullptr && m->movieVtable->stop != nullptr ? m->movieVtable->stop(e) : QV_ERR_NOT_SUPPORTED;
}
int32_t QvDispatch_gotoLabel(QvEngineObjectEntity* e, const char* label, bool seek) {
    QvEntity_unsettle(e);
    QvMovieEntity* m = QvEntity_asMovie(e);
    if (m == nullptr) return QV_ERR_NOT_SUPPORTED;
    auto fn = seek ? m->movieVtable->gotoLabelSeek : m->movieVtable->gotoLabel;
    return fn != nullptr ? fn(e, label) : QV_ERR_NOT_SUPPORTED;
}

// Runs the goto under the nesting guard, since a frame can trigger further gotos. Unlike the
// QvDispatch functions it can also fail because the depth limit is reached, in which case the
// movie is not touched.
int32_t QvEntity_movieGotoFrame(QvEngineObjectEntity* e, uint32_t frame) {
    QvEntity_unsettle(e);
    QvMovieEntity* m = QvEntity_asMovie(e);
    if (m == nullptr || m->movieVtable->gotoFrame == nullptr) return QV_ERR_NOT_SUPPORTED;
    if (!guard_enter(e->engine)) return QV_ERR_FAILED;
    // The engine is kept in a local because the goto may destroy the entity, and a reset entity
    // has a null engine. Reading e->engine afterwards would then leave the nesting count one too
    // high. QvEntity_movieSendEvent does the same.
    QvEngine* engine = e->engine;
    int32_t rc = m->movieVtable->gotoFrame(e, frame);
    guard_leave(engine);
    return rc;
}

int32_t QvEntity_movieSendEvent(QvEngineObjectEntity* e, uint16_t id) {
    QvMovieEntity* m = QvEntity_asMovie(e);
    if (m == nullptr || m->movieVtable->sendEvent == nullptr) return QV_ERR_NOT_SUPPORTED;
    if (!guard_enter(e->engine)) return QV_ERR_FAILED;
    QvEngine* engine = e->engine;
    int32_t rc = m->movieVtable->sendEvent(e, id);
    guard_leave(engine);
    return rc;
}

// ---- command handlers -------------------------------------------------------------------------------

int32_t QvEntity_attachHandlers(QvEngineObjectEntity* e, const uint8_t* list, uint32_t length) {
    // The list has the number of handlers as a little-endian 16-bit value at offset 8 and one
    // 16-bit index for each from offset 10. Three handlers thus need 10 + 2 * 3 = 16 bytes. Each
    // index selects a pointer from the current scenario's params.
    QvMovieEntity* m = QvEntity_asMovie(e);
    QvScenario* s = QvScenario_current();
    if (m == nullptr || list == nullptr || length < 10) return QV_ERR_ARGUMENT;
    uint16_t count = ByteOrder_ReadLE16(list + 8);
    if (10u + 2u * count > length) return QV_ERR_ARGUMENT;
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t index = ByteOrder_ReadLE16(list + 10 + 2 * i);
        // A bad index ends the loop with an error, but the handlers pushed before it stay
        // attached. They are released with the rest by QvEntity_freeHandlers.
        if (s == nullptr || index >= s->paramCount || s->params[index] == nullptr) return QV_ERR_ARGUMENT;
        QvEntity_pushHandler(e, reinterpret_cast<QvEngineListener>(s->params[index]));  // no memory: skipped
    }
    return 0;
}

// Puts the handler at the head of the list, so the last one pushed is the first one found.
// Handlers attached from a list of A, B, C are therefore stored as C, B, A. The same function
// pushed twice gets two nodes.
int32_t QvEntity_pushHandler(QvEngineObjectEntity* e, QvEngineListener handler) {
    QvMovieEntity* m = QvEntity_asMovie(e);
    if (m == nullptr) return QV_ERR_ARGUMENT;
    if (handler == nullptr) return QV_ERR_FAILED;
    auto* h = static_cast<QvCommandHandler*>(qvMalloc(sizeof(QvCommandHandler)));
    if (h == nullptr) return QV_ERR_FAILED;
    h->handler = handler;
    h->next = m->handlers;
    m->handlers = h;
    return 0;
}

void QvEntity_freeHandlers(QvEngineObjectEntity* e) {
    QvMovieEntity* m = QvEntity_asMovie(e);
    if (m == nullptr) return;
    while (m->handlers != nullptr) {
        QvCommandHandler* h = m->handlers;
        m->handlers = h->next;
        qvFree(h);
    }
}

// ---- target paths ------------------------------------------------------------------------------------

namespace {

// A piece of the path between two dots. It points into the caller's string and has no terminator,
// so it must be compared by length and cannot be used as a C string.
struct Segment {
    const char* start;
    uint32_t length;
};

bool segment_is(const Segment& s, const char* word) {
    size_t n = std::strlen(word);
    return s.length == n && std::memcmp(s.start, word, n) == 0;
}

// The whole 32-bit segment length is compared with the name's length byte, so a segment longer
// than 255 cannot match by accident, and a mere prefix does not match either.
bool name_matches(const QvEngineObject* o, const Segment& s) {
    return o->name != nullptr && o->name[0] == s.length && std::memcmp(o->name + 1, s.start, s.length) == 0;
}

char s_variable_name[256];  // the variable fallback's segment copy (lookups do not nest)

}  // namespace

// Resolves a dotted path one segment at a time. \"this\" and \"_qvroot\" count only as the first
// segment, while \"_parent\" works anywhere. So \"this.menu._parent.ok\" goes from the start to
// its child menu, back to the start and on to ok. Among children with equal names the first in the
// list wins.
QvEngineObject* QvEngineMovie_findObject(QvEngineObject* start, const char* path) {
    if (start == nullptr || path == nullptr) return nullptr;
    Segment fixed[20];
    Segment* seg = fixed;
    uint32_t count = 1;
    for (const char* p = path; *p != 0; ++p)
        if (*p == '.') ++count;
    // Up to 20 segments are kept on the stack, longer paths use the heap. The count is the number
    // of dots plus one, so \"a.b.c\" needs three and an empty path still has one, empty, segment.
    if (count > 20) {
        seg = static_cast<Segment*>(qvMalloc(sizeof(Segment) * count));
        if (seg == nullptr) return nullptr;
    }
    uint32_t n = 0;
    const char* begin = path;
    for (const char* p = path;; ++p)
        if (*p == '.' || *p == 0) {
            seg[n++] = Segment{begin, static_cast<uint32_t>(p - begin)};
            begin = p + 1;
            if (*p == 0) break;
        }
    QvEngineObject* current = start;
    uint32_t i = 0;
    if (segment_is(seg[0], "_qvroot")) {
        current = QvEngineObject_root(start);
        i = 1;
    } else if (segment_is(seg[0], "this")) {
        i = 1;
    }
    for (; i < n && current != nullptr; ++i) {
        const Segment& s = seg[i];
        // Names hold at most 255 characters, and the segment may be copied into the 256-byte
        // buffer below with its terminator, so anything longer ends the search here.
        if (s.length > 255) {
            current = nullptr;
            break;
        }
        if (segment_is(s, "_parent")) {
            current = current->parent;
            continue;
        }
        // Names that begin with \"this\" or an underscore are reserved. Any that was not handled
        // above gives null, for instance \"thisOne\", or \"_qvroot\" in a later position, even if
        // a child has that name.
        if ((s.length >= 4 && std::memcmp(s.start, "this", 4) == 0) || (s.length >= 1 && s.start[0] == '_')) {
            current = nullptr;
            break;
        }
        // A Movie2D object can be without children until its movie is loaded, so its content is
        // built before the child list is searched. The result is not checked: if nothing could be
        // built, the search finds no child.
        QvEngineObjectEntity_prepare(current);
        QvEngineObject* found = nullptr;
        if (QvEngineObject_hasChildren(current))
            for (QvEngineObject* c = current->firstChild; c != nullptr && found == nullptr; c = c->next)
                if (name_matches(c, s)) found = c;
        // When no child has the name, a variable of the object that holds an object is followed
        // instead. A child therefore hides a variable of the same name. A variable of any other
        // type counts as not found.
        if (found == nullptr) {
            std::memcpy(s_variable_name, s.start, s.length);
            s_variable_name[s.length] = 0;
            QvVariable* v = QvEngineObjectEntity_findVariable(current, s_variable_name);
            found = v != nullptr && v->type == QV_VALUE_OBJECT ? reinterpret_cast<QvEngineObject*>(v->value) : nullptr;
        }
        current = found;
    }
    if (seg != fixed) qvFree(seg);
    return current;
}

char* QvEngineObject_path(const QvEngineObject* o) {
    if (o == nullptr) return nullptr;
    size_t length = 7;
    for (const QvEngineObject* p = o; p->parent != nullptr; p = p->parent) length += 1 + (p->name != nullptr ? p->name[0] : 3);
    auto* text = static_cast<char*>(qvMalloc(length + 1));
    if (text == nullptr) return nullptr;
    text[length] = 0;
    size_t at = length;
    for (const QvEngineObject* p = o; p->parent != nullptr; p = p->parent) {
        size_t n = p->name != nullptr ? p->name[0] : 3;
        at -= n;
        std::memcpy(text + at, p->name != nullptr ? reinterpret_cast<const char*>(p->name + 1) : "???", n);
        text[--at] = '.';
    }
    std::memcpy(text, "_qvroot", 7);
    return text;
}

// Checks names only, starting at the engine's current root. It does not know \"this\" or
// \"_parent\", does not follow variables and does not build Movie2D content, so it can answer
// false for a path that QvEngineMovie_findObject resolves. A \"_qvroot\" segment is skipped
// wherever it stands.
bool QvEngine_checkPath(QvEngine* engine, const char* path) {
    QvEngineObject* current = QvEngine_getCurrentRoot(engine);
    if (current == nullptr || path == nullptr) return false;
    // The path is cut up by writing terminators over its dots, which needs a private copy because
    // the caller's string is const.
    char* copy = qvStrDup(path);
    if (copy == nullptr) return false;
    bool ok = true;
    for (char* token = copy; token != nullptr && ok;) {
        char* dot = std::strchr(token, '.');
        if (dot != nullptr) *dot = 0;
        if (std::strcmp(token, "_qvroot") != 0) {
            size_t n = std::strlen(token);
            QvEngineObject* found = nullptr;
            if (QvEngineObject_hasChildren(current))
                for (QvEngineObject* c = current->firstChild; c != nullptr && found == nullptr; c = c->next)
                    if (c->name != nullptr && c->name[0] == n && std::memcmp(c->name + 1, token, n) == 0) found = c;
            ok = found != nullptr;
            current = found;
        }
        token = dot != nullptr ? dot + 1 : nullptr;
    }
    qvFree(copy);
    return ok;
}

// The search begins at the parent, so a movie object gets the movie that encloses it and never
// itself.
QvEngineObject* QvEngineObject_nearestMovie(QvEngineObject* o) {
    for (QvEngineObject* p = o != nullptr ? o->parent : nullptr; p != nullptr; p = p->parent)
        if (is_movie_kind(p->kind)) return p;
    return nullptr;
}

// ---- the object API ----------------------------------------------------------------------------------

namespace {

// Makes the scenario that owns an object's tree the current one while an entry works on
// it (entities and objects are created in the current scenario).
struct Scope {
    QvEngine* engine = nullptr;
    bool pushed = false;
    explicit Scope(QvEngineObject* o) {
        // Whatever the call does to the object, the next frame-entry walk looks at it again.
        QvEngineObject_unsettle(o);
        // An object in an unbound tree has no engine. The scope then does nothing beyond the
        // unsettling, and the current scenario stays as it is.
        engine = QvEngineObject_engine(o);
        if (engine == nullptr) return;
        QvScenario* s = QvEngine_scenarioOfRoot(engine, QvEngineObject_root(o));
        // Set only when the push really succeeded, so the destructor pops exactly what was pushed.
        // When the right scenario is already current nothing is pushed, which makes it harmless to
        // nest a scope, as the entries do when they call touch.
        if (s != nullptr && s != engine->currentScenario) pushed = QvEngine_pushScenarioRecord(engine, s) == 0;
    }
    ~Scope() {
        if (pushed) QvEngine_popScenario(engine);
    }
    // A copied scope would pop the scenario a second time, so copying is ruled out.
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

// Has the engine prepare the object before an entry works on it. The entries call it before they
// test o->entity, since that test decides between forwarding a call and only recording it. For an
// unbound object it does nothing.
void touch(QvEngineObject* o) {
    QvEngine* engine = QvEngineObject_engine(o);
    if (engine == nullptr) return;
    Scope scope(o);
    QvEngine_prepareObject(engine, o);
}

// The list is created on first use, so an object that was never changed has none. Null means that
// there was no memory for it. The object owns the list, and QvEngineObject_delete destroys it.
QvPropertyList* properties_of(QvEngineObject* o) {
    if (o->properties == nullptr) o->properties = QvPropertyList_create(o->kind);
    return o->properties;
}

// Stores n words under `key` as an owned block; the store's result.
int32_t record_words(QvEngineObject* o, uint32_t key, const int32_t* words, size_t n) {
    QvPropertyList* list = properties_of(o);
    if (list == nullptr) return QV_ERR_MEMORY;
    auto* block = static_cast<int32_t*>(qvMalloc(n * sizeof(int32_t)));
    if (block == nullptr) return QV_ERR_MEMORY;
    std::memcpy(block, words, n * sizeof(int32_t));
    int32_t rc = QvPropertyList_set(list, false, key, reinterpret_cast<uintptr_t>(block), qvReleaseBlock);
    // Once stored, the block belongs to the list, which frees it through qvReleaseBlock. After an
    // error the list has not taken it, so it must be freed here.
    if (rc < 0) qvFree(block);
    return rc;
}

int32_t record_value(QvEngineObject* o, uint32_t key, uintptr_t value, QvReleaseFn release) {
    QvPropertyList* list = properties_of(o);
    if (list == nullptr) return QV_ERR_MEMORY;
    return QvPropertyList_set(list, false, key, value, release);
}

// A recorded goto replaces the other two kinds of pending goto.
int32_t record_goto(QvEngineObject* o, uint32_t key, uintptr_t value, QvReleaseFn release) {
    // At most one pending goto is left in the list. After gotoFrame(5) and then gotoLabel on an
    // object without an entity, the frame entry is gone and only the label is played back.
    QvPropertyList* list = properties_of(o);
    if (list == nullptr) return QV_ERR_MEMORY;
    for (uint32_t other : {QV_PROP_GOTO_FRAME, QV_PROP_GOTO_LABEL, QV_PROP_GOTO_SEEK})
        if (other != key) QvPropertyList_remove(list, other);
    return QvPropertyList_set(list, false, key, value, release);
}

const QvPropertyEntry* recorded(QvEngineObject* o, uint32_t key) {
    return o->properties != nullptr ? QvPropertyList_find(o->properties, false, key) : nullptr;
}

// After a forward while the engine delivers events inside a frame, the subtree is
// brought up to date at once.
int32_t object_immediate(QvEngineObject* o, int32_t rc) {
    // An error is handed back untouched and no walk is made. Outside an event pass the result of
    // the call is returned as it is; inside one it is replaced by the result of the walk.
    QvEngine* engine = QvEngineObject_engine(o);
    if (rc < 0 || engine == nullptr || (engine->flags & QV_ENGINE_IN_EVENT_PASS) == 0) return rc;
    return QvEngine_walkFrameEntries(engine, o, false);
}

QvMovieEntity* movie_of(QvEngineObject* o) { return QvEntity_asMovie(o->entity); }

}  // namespace

int32_t QvEngineObjectEntity_play(QvEngineObject* o) {
    if (o == nullptr) return QV_ERR_ARGUMENT;
    Scope scope(o);
    touch(o);
    // Without an entity the wish is recorded as 1, and QvEngineObjectEntity_stop records 0 under
    // the same key, so the later of the two calls counts. With an entity the call goes straight
    // through and nothing is recorded.
    if (o->entity == nullptr) return record_value(o, QV_PROP_PLAY, 1, nullptr);
    return QvDispatch_play(o->entity);
}

int32_t QvEngineObjectEntity_stop(QvEngineObject* o) {
    if (o == nullptr) return QV_ERR_ARGUMENT;
    Scope scope(o);
    touch(o);
    if (o->entity == nullptr) return record_value(o, QV_PROP_PLAY, 0, nullptr);
    return QvDispatch_stop(o->entity);
}

int32_t QvEngineObjectEntity_isPlaying(QvEngineObject* o) {
    QvMovieEntity* m = o != nullptr ? movie_of(o) : nullptr;
    return m != nullptr ? m->movieVtable->isPlaying(&m->base) : 0;
}

// Frames are counted from 1, so 0 is refused as an argument. The frame is not compared with the
// length of the movie here.
int32_t QvEngineObjectEntity_gotoFrame(QvEngineObject* o, uint32_t frame) {
    if (o == nullptr || frame == 0) return QV_ERR_ARGUMENT;
    Scope scope(o);
    touch(o);
    if (o->entity == nullptr) return record_goto(o, QV_PROP_GOTO_FRAME, frame, nullptr);
    return object_immediate(o, QvEntity_movieGotoFrame(o->entity, frame));
}

namespace {
int32_t object_goto_label(QvEngineObject* o, const char* label, bool seek) {
    if (o == nullptr || label == nullptr) return QV_ERR_ARGUMENT;
    Scope scope(o);
    touch(o);
    if (o->entity == nullptr) {
        char* copy = qvStrDup(label);
        if (copy == nullptr) return QV_ERR_MEMORY;
        // The label may be a temporary of the caller, so a copy is recorded. The list owns it
        // after a successful store; after an error it is freed here. The seeking variant uses its
        // own key so that the playback can tell the two apart.
        int32_t rc = record_goto(o, seek ? QV_PROP_GOTO_SEEK : QV_PROP_GOTO_LABEL, reinterpret_cast<uintptr_t>(copy), qvReleaseBlock);
        if (rc < 0) qvFree(copy);
        return rc;
    }
    return object_immediate(o, QvDispatch_gotoLabel(o->entity, label, seek));
}
}  // namespace

int32_t QvEngineObjectEntity_gotoLabel(QvEngineObject* o, const char* label) { return object_goto_label(o, label, false); }
int32_t QvEngineObjectEntity_gotoLabelSeek(QvEngineObject* o, const char* label) { return object_goto_label(o, label, true); }

// A live movie answers itself. Without one the frame of a recorded goto is reported, which is
// where the movie would start, and 0 when there is none. A recorded label does not count here.
uint32_t QvEngineObjectEntity_currentFrame(QvEngineObject* o) {
    if (o == nullptr) return 0;
    if (QvMovieEntity* m = movie_of(o)) return m->movieVtable->currentFrame(&m->base);
    const QvPropertyEntry* e = recorded(o, QV_PROP_GOTO_FRAME);
    return e != nullptr ? static_cast<uint32_t>(e->value) : 0;
}

uint32_t QvEngineObjectEntity_totalFrames(QvEngineObject* o) {
    if (o == nullptr) return 0;
    touch(o);
    QvMovieEntity* m = movie_of(o);
    return m != nullptr ? m->movieVtable->totalFrames(&m->base) : 0;
}

// The returned text belongs to the movie or to the property record, so the caller must not free
// it, and a later goto can make it invalid. Without an entity a plain label and a seek label are
// both considered; only one of them can be recorded at a time.
const char* QvEngineObjectEntity_currentLabel(QvEngineObject* o) {
    if (o == nullptr) return nullptr;
    if (QvMovieEntity* m = movie_of(o)) return m->movieVtable->currentLabel != nullptr ? m->movieVtable->currentLabel(&m->base) : nullptr;
    const QvPropertyEntry* e = recorded(o, QV_PROP_GOTO_LABEL);
    if (e == nullptr) e = recorded(o, QV_PROP_GOTO_SEEK);
    return e != nullptr ? reinterpret_cast<const char*>(e->value) : nullptr;
}

// An object without a movie entity reports 1, so waiting for it to finish ends at once.
int32_t QvEngineObjectEntity_isDone(QvEngineObject* o) {
    QvMovieEntity* m = o != nullptr ? movie_of(o) : nullptr;
    return m != nullptr ? m->movieVtable->isDone(&m->base) : 1;
}

int32_t QvEngineObjectEntity_rewind(QvEngineObject* o) {
    QvMovieEntity* m = o != nullptr ? movie_of(o) : nullptr;
    if (m == nullptr) return QV_ERR_OBJECT_GONE;
    return m->movieVtable->rewind != nullptr ? m->movieVtable->rewind(&m->base) : QV_ERR_FAILED;
}

int32_t QvEngineObjectEntity_sendEvent(QvEngineObject* o, uint32_t id) {
    if (o == nullptr) return QV_ERR_ARGUMENT;
    Scope scope(o);
    touch(o);
    if (o->entity == nullptr) return QV_ERR_OBJECT_GONE;
    // Only the low 16 bits of the id reach the movie: 0x10002 arrives as 2.
    // QvEngineObjectEntity_postEvent passes on the full value and leaves the delivery to the
    // engine.
    return QvEntity_movieSendEvent(o->entity, static_cast<uint16_t>(id));
}

int32_t QvEngineObjectEntity_postEvent(QvEngineObject* o, uint32_t id) {
    QvEngine* engine = QvEngineObject_engine(o);
    if (engine == nullptr) return QV_ERR_FAILED;
    return QvEngine_postObjectEvent(engine, id, o);
}

// Writes a clip's position into its object's list, so that a later entity can take up where this
// one stood. The goto and the play state are both recorded, because the frame alone does not say
// whether the clip was running. Other kinds and a clip still at frame 0 record nothing.
int32_t QvEngineObjectEntity_saveMovieState(QvEngineObject* o, QvEngineObjectEntity* e) {
    if (o == nullptr || e == nullptr || e->kind != QV_KIND_CLIP) return 0;
    auto* clip = reinterpret_cast<QvClipEntity*>(e);
    if (clip->currentFrame == 0) return 0;
    bool playing = (clip->movieFlags & QV_CLIP_PLAYING) != 0;
    uint32_t resume = clip->currentFrame;
    // A playing clip resumes one frame further on. At frame 10 of 30 it records 11, at frame 30 of
    // 30 it wraps round to 1. A stopped clip records the frame it stands on.
    if (playing) resume = clip->currentFrame >= clip->frameCount ? 1 : clip->currentFrame + 1;
    record_goto(o, QV_PROP_GOTO_FRAME, resume, nullptr);
    record_value(o, QV_PROP_PLAY, playing ? 1 : 0, nullptr);
    return 0;
}

namespace {

// Marks the object shown; a hidden-subtree mark goes from it and from each ancestor upward
// that carries one, so a later hideTree of an ancestor hides the object again.
void mark_shown(QvEngineObject* o) {
    // Read before the flags change, because the loop below should run only if the object carried
    // the mark. The mask 0xE7 clears the bits 0x08 and 0x10 and keeps the other six.
    bool marked = (o->flags & QV_OBJ_HIDDEN_TREE) != 0;
    o->flags = static_cast<uint8_t>((o->flags & 0xE7) | QV_OBJ_SHOWN);
    if (marked) {
        for (QvEngineObject* p = o; p != nullptr && (p->flags & QV_OBJ_HIDDEN_TREE) != 0; p = p->parent)
            p->flags &= static_cast<uint8_t>(~QV_OBJ_HIDDEN_TREE);
    }
}

}  // namespace

// The flag is set even without an entity, so the object counts as shown before anything is drawn.
// For a movie kind the subtree is also brought up to date when this happens inside an event pass.
int32_t QvEngineObjectEntity_show(QvEngineObject* o) {
    if (o == nullptr) return QV_ERR_ARGUMENT;
    Scope scope(o);
    touch(o);
    mark_shown(o);
    int32_t rc = 0;
    if (o->entity != nullptr) {
        rc = QvDispatch_show(o->entity);
        if (is_movie_kind(o->kind)) rc = object_immediate(o, rc);
    }
    return rc;
}

// Sets the flag and forwards, but does not prepare the object first as show does. Only this object
// is marked; its children keep their own flags, in contrast to hideTree.
int32_t QvEngineObjectEntity_hide(QvEngineObject* o) {
    if (o == nullptr) return QV_ERR_ARGUMENT;
    Scope scope(o);
    o->flags = static_cast<uint8_t>((o->flags & 0xE7) | QV_OBJ_HIDDEN);
    return o->entity != nullptr ? QvDispatch_hide(o->entity) : 0;
}

// Answers from the object's own flag alone. An object that was never shown or hidden counts as
// shown, and a hidden ancestor makes no difference.
int32_t QvEngineObjectEntity_isShown(QvEngineObject* o, int32_t* answer) {
    if (o == nullptr || answer == nullptr) return QV_ERR_ARGUMENT;
    *answer = (o->flags & QV_OBJ_HIDDEN) != 0 ? 0 : 1;
    return 0;
}

// Returns 0 when there is nothing to build: for other kinds, for a parent of another kind, or when
// children or a loaded movie are already there. This makes repeated calls cheap, and path lookups
// and tree walks call it for every object they pass.
int32_t QvEngineObjectEntity_prepare(QvEngineObject* o) {
    if (o == nullptr || o->kind != QV_KIND_MOVIE2D || o->parent == nullptr) return 0;
    uint8_t pk = o->parent->kind;
    if (pk != 2 && pk != 4 && pk != QV_KIND_BUTTON && pk != QV_KIND_CLIP) return 0;
    if (o->firstChild != nullptr) return 0;
    // A Movie2D object's content is built when its entity loads its movie; without an
    // entity there is nothing to build it from.
    if (o->entity == nullptr || o->entity->kind != QV_KIND_MOVIE2D) return QV_ERR_FAILED;
    if (QvMovie2DEntity_movie(o->entity) != nullptr) return 0;
    return QvMovie2DEntity_realise(o->entity);
}

namespace {

struct TreeWalk {
    QvEngine* engine;
    bool hide;
};

int32_t tree_visit(QvEngineObject* o, void* user) {
    auto* w = static_cast<TreeWalk*>(user);
    QvEngineObjectEntity_prepare(o);
    if (w->hide) {
        // A subtree that already carries the mark was hidden as a whole before, so the walk does
        // not go into it again. mark_shown keeps this valid by clearing the mark on the way up
        // from an object that is shown.
        if ((o->flags & QV_OBJ_HIDDEN_TREE) != 0) return QV_WALK_SKIP;
        // An object that is already hidden is not hidden a second time, but it still gets the
        // subtree mark, so that the next hideTree can skip it.
        if ((o->flags & QV_OBJ_HIDDEN) == 0) QvEngineObjectEntity_hide(o);
        o->flags |= QV_OBJ_HIDDEN_TREE;
        return 0;
    }
    // In the other mode the walk also shows what was hidden, so QvEngineObjectEntity_prepareTree
    // leaves no reached object with its hidden flag. Objects that are not hidden are only
    // prepared.
    if ((o->flags & QV_OBJ_HIDDEN) != 0) {
        mark_shown(o);
        if (o->entity != nullptr) QvDispatch_show(o->entity);
    }
    return 0;
}

int32_t hide_or_prepare_tree(QvEngineObject* o, bool hide) {
    QvEngine* engine = QvEngineObject_engine(o);
    TreeWalk w{engine, hide};
    if (engine == nullptr) {
        // Objects of a scenario that is not bound: visit the subtree recursively.
        int32_t rc = tree_visit(o, &w);
        // QV_WALK_SKIP is an instruction to the walk and not an error, so it is turned into 0 here
        // after having kept the recursion out of the children.
        if (rc == QV_WALK_SKIP || rc < 0) return rc < 0 ? rc : 0;
        if (QvEngineObject_hasChildren(o))
            for (QvEngineObject* c = o->firstChild; c != nullptr; c = c->next) hide_or_prepare_tree(c, hide);
        return 0;
    }
    int32_t rc = QvEngine_walk(engine, o, tree_visit, &w);
    return rc < 0 ? rc : 0;
}

}  // namespace

int32_t QvEngineObjectEntity_hideTree(QvEngineObject* o) {
    if (o == nullptr) return QV_ERR_ARGUMENT;
    if ((o->flags & QV_OBJ_HIDDEN_TREE) != 0) return 0;
    return hide_or_prepare_tree(o, true);
}

int32_t QvEngineObjectEntity_prepareTree(QvEngineObject* o) {
    if (o == nullptr) return QV_ERR_ARGUMENT;
    return hide_or_prepare_tree(o, false);
}

// Shows the object and every hidden ancestor up to the root, starting from the bottom. The first
// failing show ends the climb, and the objects shown until then stay shown.
int32_t QvEngineObjectEntity_prepareAncestors(QvEngineObject* o) {
    if (o == nullptr) return QV_ERR_ARGUMENT;
    for (QvEngineObject* p = o; p != nullptr; p = p->parent)
        if ((p->flags & QV_OBJ_HIDDEN) != 0) {
            int32_t rc = QvEngineObjectEntity_show(p);
            if (rc < 0) return rc;
        }
    return 0;
}

// Transforms: recorded first, then forwarded when there is an entity.
int32_t QvEngineObjectEntity_setTranslation3D(QvEngineObject* o, int32_t x, int32_t y, int32_t z) {
    if (o == nullptr) return QV_ERR_ARGUMENT;
    touch(o);
    const int32_t v[3] = {x, y, z};
    int32_t rc = record_words(o, QV_PROP_TRANSLATION3D, v, 3);
    // The record is kept even when the entity refuses the value or does not exist yet. Without an
    // entity the result of the store is returned, which can be a positive number, so callers
    // should test for values below 0.
    if (rc < 0 || o->entity == nullptr) return rc;
    return QvDispatch_setTranslation3D(o->entity, x, y, z);
}

int32_t QvEngineObjectEntity_getTranslation3D(QvEngineObject* o, int32_t* x, int32_t* y, int32_t* z) {
    if (o == nullptr || x == nullptr || y == nullptr || z == nullptr) return QV_ERR_ARGUMENT;
    touch(o);
    // A live entity is asked first, because its value can have moved on from the recorded one. The
    // record is used only without an entity, and if there is none the outputs are left untouched.
    if (o->entity != nullptr) {
        if (o->entity->objectVtable->getTranslation3D == nullptr) return QV_ERR_RESERVED;
        return o->entity->objectVtable->getTranslation3D(o->entity, x, y, z);
    }
    const QvPropertyEntry* e = recorded(o, QV_PROP_TRANSLATION3D);
    if (e == nullptr) return QV_ERR_FAILED;
    auto* w = reinterpret_cast<const int32_t*>(e->value);
    *x = w[0], *y = w[1], *z = w[2];
    return 0;
}

int32_t QvEngineObjectEntity_setRotation3D(QvEngineObject* o, int32_t angle, int32_t x, int32_t y, int32_t z) {
    if (o == nullptr) return QV_ERR_ARGUMENT;
    touch(o);
    // The angle is the first parameter but the last word of the record. Whatever reads
    // QV_PROP_ROTATION3D must use this order.
    const int32_t v[4] = {x, y, z, angle};
    int32_t rc = record_words(o, QV_PROP_ROTATION3D, v, 4);
    if (rc < 0 || o->entity == nullptr) return rc;
    return QvDispatch_setRotation3D(o->entity, angle, x, y, z);
}

int32_t QvEngineObjectEntity_setScale3D(QvEngineObject* o, int32_t x, int32_t y, int32_t z) {
    if (o == nullptr) return QV_ERR_ARGUMENT;
    touch(o);
    const int32_t v[3] = {x, y, z};
    int32_t rc = record_words(o, QV_PROP_SCALE3D, v, 3);
    if (rc < 0 || o->entity == nullptr) return rc;
    return QvDispatch_setScale3D(o->entity, x, y, z);
}

int32_t QvEngineObjectEntity_setPosition(QvEngineObject* o, int32_t x, int32_t y) {
    if (o == nullptr) return QV_ERR_ARGUMENT;
    touch(o);
    const int32_t v[2] = {x, y};
    int32_t rc = record_words(o, QV_PROP_POSITION, v, 2);
    if (rc < 0 || o->entity == nullptr) return rc;
    return QvDispatch_setPosition(o->entity, x, y);
}

namespace {
// Shared by the two-word getters for position and scale: `key` names the record and `slot` is the
// vtable member to call. Both have to describe the same property, since one stands in for the
// other when there is no entity.
int32_t get_pair(QvEngineObject* o, uint32_t key, int32_t* a, int32_t* b,
                 int32_t (*QvObjectVtable::*slot)(QvEngineObjectEntity*, int32_t*, int32_t*)) {
    if (o == nullptr || a == nullptr || b == nullptr) return QV_ERR_ARGUMENT;
    touch(o);
    if (o->entity != nullptr) {
        auto fn = o->entity->objectVtable->*slot;
        return fn != nullptr ? fn(o->entity, a, b) : QV_ERR_RESERVED;
    }
    const QvPropertyEntry* e = recorded(o, key);
    if (e == nullptr) return QV_ERR_FAILED;
    auto* w = reinterpret_cast<const int32_t*>(e->value);
    *a = w[0], *b = w[1];
    return 0;
}
}  // namespace

int32_t QvEngineObjectEntity_getPosition(QvEngineObject* o, int32_t* x, int32_t* y) {
    return get_pair(o, QV_PROP_POSITION, x, y, &QvObjectVtable::getPosition);
}

int32_t QvEngineObject_getScreenPosition(QvEngineObject* o, int32_t* x, int32_t* y) {
    if (o == nullptr || x == nullptr || y == nullptr) return QV_ERR_ARGUMENT;
    touch(o);
    // A screen position depends on the entity's place in the tree, so there is no recorded value
    // to fall back on, and an object without an entity gives an error.
    if (o->entity == nullptr) return QV_ERR_FAILED;
    auto fn = o->entity->objectVtable->getGlobalPosition;
    return fn != nullptr ? fn(o->entity, x, y) : QV_ERR_RESERVED;
}

int32_t QvEngineObjectEntity_setRotation(QvEngineObject* o, int32_t angle) {
    if (o == nullptr) return QV_ERR_ARGUMENT;
    touch(o);
    // The angle goes through uint32_t so that a negative one is not sign-extended into a wider
    // uintptr_t. An angle of -90 is stored as 0xFFFFFFA6, and the matching casts in
    // QvEngineObjectEntity_getRotation turn it back into -90.
    int32_t rc = record_value(o, QV_PROP_ROTATION, static_cast<uint32_t>(angle), nullptr);
    if (rc < 0 || o->entity == nullptr) return rc;
    return QvDispatch_setRotation(o->entity, angle);
}

int32_t QvEngineObjectEntity_getRotation(QvEngineObject* o, int32_t* angle) {
    if (o == nullptr || angle == nullptr) return QV_ERR_ARGUMENT;
    touch(o);
    if (o->entity != nullptr) {
        auto fn = o->entity->objectVtable->getRotation;
        return fn != nullptr ? fn(o->entity, angle) : QV_ERR_RESERVED;
    }
    const QvPropertyEntry* e = recorded(o, QV_PROP_ROTATION);
    if (e == nullptr) return QV_ERR_FAILED;
    *angle = static_cast<int32_t>(static_cast<uint32_t>(e->value));
    return 0;
}

int32_t QvEngineObjectEntity_setScale(QvEngineObject* o, int32_t x, int32_t y) {
    if (o == nullptr) return QV_ERR_ARGUMENT;
    touch(o);
    const int32_t v[2] = {x, y};
    int32_t rc = record_words(o, QV_PROP_SCALE, v, 2);
    if (rc < 0 || o->entity == nullptr) return rc;
    return QvDispatch_setScale(o->entity, x, y);
}

int32_t QvEngineObjectEntity_getScale(QvEngineObject* o, int32_t* x, int32_t* y) {
    return get_pair(o, QV_PROP_SCALE, x, y, &QvObjectVtable::getScale);
}

int32_t QvEngineObjectEntity_setDisplayAttribute(QvEngineObject* o, int32_t a, int32_t b) {
    if (o == nullptr) return QV_ERR_ARGUMENT;
    touch(o);
    // Only the low byte of b is recorded, while the entity is handed the full value: b = 0x1FF is
    // recorded as 0xFF.
    const int32_t v[2] = {a, b & 0xFF};
    int32_t rc = record_words(o, QV_PROP_DISPLAY, v, 2);
    if (rc < 0 || o->entity == nullptr) return rc;
    return QvDispatch_setDisplayAttribute(o->entity, a, b);
}

int32_t QvEngineObjectEntity_clearDisplayAttribute(QvEngineObject* o) {
    if (o == nullptr) return QV_ERR_ARGUMENT;
    touch(o);
    // The record is removed before the entity is asked, so the attribute does not come back with a
    // later entity even if this one cannot clear it.
    QvPropertyList_remove(o->properties, QV_PROP_DISPLAY);
    if (o->entity == nullptr) return 0;
    auto fn = o->entity->objectVtable->clearDisplayAttribute;
    return fn != nullptr ? fn(o->entity) : QV_ERR_NOT_SUPPORTED;
}

namespace {
// Forgets the stored value and leaves the entity alone, so what is on display does not change. The
// four functions below differ only in the key.
int32_t drop_recorded(QvEngineObject* o, uint32_t key) {
    if (o == nullptr) return QV_ERR_ARGUMENT;
    return QvPropertyList_remove(o->properties, key);
}
}  // namespace

int32_t QvEngineObjectEntity_dropRecordedColorTransform(QvEngineObject* o) { return drop_recorded(o, QV_PROP_COLOR); }
int32_t QvEngineObjectEntity_dropRecordedPosition(QvEngineObject* o) { return drop_recorded(o, QV_PROP_POSITION); }
int32_t QvEngineObjectEntity_dropRecordedRotation(QvEngineObject* o) { return drop_recorded(o, QV_PROP_ROTATION); }
int32_t QvEngineObjectEntity_dropRecordedScale(QvEngineObject* o) { return drop_recorded(o, QV_PROP_SCALE); }

namespace {
bool colour_refused(const QvEngineObject* o) { return o->kind == 2 || o->kind == 4 || o->kind == 5 || o->kind == 8; }
}  // namespace

// The eight words are four multipliers followed by four offsets, each in the order red, green,
// blue, alpha. The kinds named in colour_refused are turned away before anything is recorded.
int32_t QvEngineObjectEntity_setColorTransform(QvEngineObject* o, const int32_t values[8]) {
    if (o == nullptr || values == nullptr) return QV_ERR_ARGUMENT;
    if (colour_refused(o)) return QV_ERR_NOT_SUPPORTED;
    touch(o);
    QvPropertyList* list = properties_of(o);
    if (list == nullptr) return QV_ERR_MEMORY;
    QvPropertyList_remove(list, QV_PROP_COLOR);  // a new record each time
    int32_t rc = record_words(o, QV_PROP_COLOR, values, 8);
    if (rc < 0 || o->entity == nullptr) return rc;
    return QvDispatch_setColorTransform(o->entity, values);
}

int32_t QvEngineObjectEntity_getColorTransform(QvEngineObject* o, int32_t* outs[8]) {
    if (o == nullptr || outs == nullptr) return QV_ERR_ARGUMENT;
    // All eight pointers are checked before any work, and the outputs are written only at the very
    // end, so a failing call changes none of them.
    for (int i = 0; i < 8; ++i)
        if (outs[i] == nullptr) return QV_ERR_ARGUMENT;
    if (colour_refused(o)) return QV_ERR_NOT_SUPPORTED;
    // The answer when nothing was ever set: 0x10000 for each multiplier and 0 for each offset. The
    // sources are tried in turn: the entity, the list that setters write, then the other list of
    // the same property set.
    int32_t values[8] = {0x10000, 0x10000, 0x10000, 0x10000, 0, 0, 0, 0};
    if (o->entity != nullptr) {
        auto fn = o->entity->objectVtable->getColorTransform;
        if (fn == nullptr) return QV_ERR_NOT_SUPPORTED;
        int32_t rc = fn(o->entity, values);
        if (rc < 0) return rc;
    } else if (const QvPropertyEntry* e = recorded(o, QV_PROP_COLOR)) {
        std::memcpy(values, reinterpret_cast<const int32_t*>(e->value), sizeof values);
    } else if (o->properties != nullptr) {
        if (const QvPropertyEntry* p = QvPropertyList_find(o->properties, true, QV_PROP_COLOR))
            std::memcpy(values, reinterpret_cast<const int32_t*>(p->value), sizeof values);
    }
    for (int i = 0; i < 8; ++i) *outs[i] = values[i];
    return 0;
}

int32_t QvEngineObjectEntity_setColor(QvEngineObject* o, uint32_t rgb) {
    if (o == nullptr) return QV_ERR_ARGUMENT;
    int32_t v[8];
    int32_t* outs[8];
    for (int i = 0; i < 8; ++i) outs[i] = &v[i];
    int32_t rc = QvEngineObjectEntity_getColorTransform(o, outs);
    if (rc < 0) return rc;
    int32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    // Equal offsets mean there is nothing to do, except for 0. An untouched transform has offsets
    // of 0 too while its multipliers are not 0, so a request for black must always be written.
    if (rgb != 0 && v[4] == r && v[5] == g && v[6] == b) return 0;
    // The colour multipliers become 0 and the offsets carry the colour, while both alpha words are
    // kept. For rgb 0xFF8040 the offsets are 255, 128 and 64.
    const int32_t next[8] = {0, 0, 0, v[3], r, g, b, v[7]};
    return QvEngineObjectEntity_setColorTransform(o, next);
}

int32_t QvEngineObjectEntity_setOpacity(QvEngineObject* o, int32_t multiplier) {
    if (o == nullptr) return QV_ERR_ARGUMENT;
    if (properties_of(o) == nullptr) return QV_ERR_MEMORY;
    int32_t v[8];
    int32_t* outs[8];
    for (int i = 0; i < 8; ++i) outs[i] = &v[i];
    int32_t rc = QvEngineObjectEntity_getColorTransform(o, outs);
    if (rc < 0) return rc;
    if (v[3] == multiplier) return 0;
    // Only the alpha multiplier changes and the alpha offset is set to 0; the colour words are
    // passed through. Because the whole transform is read and written back, an earlier setColor
    // survives.
    const int32_t next[8] = {v[0], v[1], v[2], multiplier, v[4], v[5], v[6], 0};
    return QvEngineObjectEntity_setColorTransform(o, next);
}

namespace {
// Resets Movie2D objects and lets the walk go on below them. Any other object except the starting
// one is skipped with its subtree, so the reset reaches the Movie2D children of the start but does
// not enter nested clips.
int32_t reset_colour_visit(QvEngineObject* o, void* start) {
    if (o->kind == QV_KIND_MOVIE2D) {
        if (o->properties != nullptr) QvPropertyList_remove(o->properties, QV_PROP_COLOR);
        auto fn = o->entity != nullptr ? o->entity->objectVtable->resetColorTransform : nullptr;
        if (fn != nullptr) {
            QvEntity_markRedraw(o->entity);
            fn(o->entity);
        }
        return 0;
    }
    return o != start && o->parent != nullptr ? QV_WALK_SKIP : 0;
}
}  // namespace

int32_t QvEngineObjectEntity_resetColorTransforms(QvEngineObject* o) {
    if (o == nullptr) return QV_ERR_ARGUMENT;
    QvEngine* engine = QvEngineObject_engine(o);
    if (engine == nullptr) return QV_ERR_FAILED;
    int32_t rc = QvEngine_walk(engine, o, reset_colour_visit, o);
    return rc < 0 ? rc : 0;
}

// ---- texts -------------------------------------------------------------------------------------------

namespace {

// Pairs a code from a caller's list with the presence bit it sets in QvTextRecord. The bit tells
// store_text which fields of a request are meant.
struct TextCode {
    uint32_t code;
    uint32_t bit;
};
constexpr TextCode kTextCodes[] = {
    {200, 0x2},      {201, 0x20},     {202, 0x4},      {203, 0x8},      {204, 0x10},     {205, 0x40},
    {206, 0x80},     {211, 0x1000},   {212, 0x2000},   {213, 0x4000},   {214, 0x8000},   {215, 0x10000},
    {216, 0x20000},  {217, 0x40000},  {219, 0x100000}, {220, 0x200000}, {221, 0x400000}, {222, 0x800000},
    {223, 0x1000000}, {224, 0x2000000},
};

// Reads pairs of code and value until code 1. A list of 200, 202 and the end code gives the
// presence 0x2 | 0x4 = 0x6. Text and font name stay pointers into the caller's memory, so the
// request must not outlive the call.
int32_t parse_text_list(const uintptr_t* list, QvTextRecord* r) {
    std::memset(r, 0, sizeof *r);
    r->hAlign = r->vAlign = -1;
    for (int i = 0; i < 64; i += 2) {
        uint32_t code = static_cast<uint32_t>(list[i]);
        // The value is read even for the end code, so the end needs a second word as well. The
        // lists built further down close with 1, 0 for that reason.
        uintptr_t value = list[i + 1];
        if (code == 1) return 0;
        uint32_t bit = 0;
        for (const TextCode& c : kTextCodes)
            if (c.code == code) bit = c.bit;
        // An unknown code and a code given twice are both refused. A new code needs a line in
        // kTextCodes as well as a case below.
        if (bit == 0 || (r->presence & bit) != 0) return QV_ERR_ARGUMENT;
        r->presence |= bit;
        switch (code) {
        case 200: r->text = reinterpret_cast<const void*>(value); break;
        case 201: r->color = static_cast<uint32_t>(value); break;
        case 202: r->charset = static_cast<uint32_t>(value); break;
        case 203: r->width = static_cast<uint16_t>(value); break;
        case 204: r->height = static_cast<uint16_t>(value); break;
        case 205: r->lineSpacing = static_cast<int32_t>(value); break;
        case 206: r->paramA = static_cast<uint32_t>(value); break;
        case 211: r->fontHeight = static_cast<int32_t>(value); break;
        case 212: r->hAlign = static_cast<int32_t>(value); break;
        case 213: r->vAlign = static_cast<int32_t>(value); break;
        case 214: r->paramB = static_cast<uint32_t>(value); break;
        case 215: r->color2 = static_cast<uint32_t>(value); break;
        case 216: r->fontName = reinterpret_cast<char*>(value); break;
        case 217: r->layout = static_cast<uint32_t>(value); break;
        case 219: r->paramC = static_cast<uint8_t>(value); break;
        case 220: r->paramD = static_cast<uint32_t>(value); break;
        case 221: r->paramE = static_cast<uint32_t>(value); break;
        case 222: r->paramF = static_cast<uint32_t>(value); break;
        case 223: r->style = static_cast<uint32_t>(value); break;
        case 224:
            // A null pointer leaves the sixteen bytes at zero, but the field still counts as
            // present and is written to the stored record.
            if (value != 0) std::memcpy(r->block, reinterpret_cast<const void*>(value), 16);
            break;
        }
    }
    return QV_ERR_ARGUMENT;  // no end code within 32 pairs
}

void* copy_text(const void* text, uint32_t charset) {
    if (text == nullptr) return nullptr;
    // With charset 1000 the text is a string of 16-bit units; with any other value it is a byte
    // string. This is why a text has to come together with its charset.
    if (charset == 1000) return qvWStrDup(static_cast<const uint16_t*>(text));
    return qvStrDup(static_cast<const char*>(text));
}

// Stores the request under `name` in the text list; 0, 0x00FE0001 for an update, or an error.
int32_t store_text(QvEngineObject* o, const char* name, const QvTextRecord* request) {
    QvPropertyNode* node = nullptr;
    // Finds or creates the record for this name. The answer 0 means a new one, whose alignments
    // must be set to -1, the same value that parse_text_list uses for not given.
    int32_t answer = QvPropertyList_namedSetting(properties_of(o), QV_PROP_TEXTS, name, sizeof(QvTextRecord),
                                                 deleteQvEngineTextPropertyList, &node);
    if (answer < 0) return answer;
    if (answer == 0) {
        auto* fresh = static_cast<QvTextRecord*>(node->setting);
        fresh->hAlign = fresh->vAlign = -1;
    }
    auto* r = static_cast<QvTextRecord*>(node->setting);
    bool has_text = (request->presence & 0x2) != 0;
    bool has_charset = (request->presence & 0x4) != 0;
    if (has_text) {
        // The stored text is an owned copy, so the old one is freed before the new one is made.
        // Its presence bit goes with it and returns only after the copy succeeded, so a set bit
        // means that r->text is valid.
        qvFree(const_cast<void*>(r->text));
        r->text = nullptr;
        r->presence &= ~0x2u;
        if (request->text != nullptr && !has_charset) return answer;  // a text without its character set is not stored
        if (request->text != nullptr) {
            r->text = copy_text(request->text, request->charset);
            if (r->text == nullptr) return QV_ERR_MEMORY;
            r->presence |= 0x2;
        }
    }
    if (has_charset) {
        r->charset = request->charset;
        r->presence |= 0x4;
    }
    // Text and charset are dealt with above, so their bits 0x2 and 0x4 are masked out. Fields
    // without a bit keep their stored value: a colour set after a text turns the presence 0x6 into
    // 0x26 and leaves the text in place.
    uint32_t others = request->presence & ~0x6u;
    if ((others & 0x20000) != 0) {
        qvFree(r->fontName);
        r->fontName = request->fontName != nullptr ? qvStrDup(request->fontName) : nullptr;
    }
    if ((others & 0x20) != 0) r->color = request->color;
    if ((others & 0x8) != 0) r->width = request->width;
    if ((others & 0x10) != 0) r->height = request->height;
    if ((others & 0x40) != 0) r->lineSpacing = request->lineSpacing;
    if ((others & 0x80) != 0) r->paramA = request->paramA;
    if ((others & 0x1000) != 0) r->fontHeight = request->fontHeight;
    if ((others & 0x2000) != 0) r->hAlign = request->hAlign;
    if ((others & 0x4000) != 0) r->vAlign = request->vAlign;
    if ((others & 0x8000) != 0) r->paramB = request->paramB;
    if ((others & 0x10000) != 0) r->color2 = request->color2;
    if ((others & 0x40000) != 0) r->layout = request->layout;
    if ((others & 0x100000) != 0) r->paramC = request->paramC;
    if ((others & 0x200000) != 0) r->paramD = request->paramD;
    if ((others & 0x400000) != 0) r->paramE = request->paramE;
    if ((others & 0x800000) != 0) r->paramF = request->paramF;
    if ((others & 0x1000000) != 0) r->style = request->style;
    if ((others & 0x2000000) != 0) std::memcpy(r->block, request->block, 16);
    r->presence |= others;
    return answer;
}

}  // namespace

int32_t QvEngineObjectEntity_setTextProperties(QvEngineObject* o, const char* name, const uintptr_t* list) {
    if (o == nullptr || list == nullptr) return QV_ERR_ARGUMENT;
    touch(o);
    // On a movie the name is a path to the text object. After it is resolved the setting belongs
    // directly to the object found, so the name is dropped. For other objects the name stays and
    // selects a setting within the object.
    if (QvEngineObject_getMovie(o) != nullptr && name != nullptr) {
        o = QvEngineMovie_findObject(o, name);
        if (o == nullptr) return QV_ERR_ARGUMENT;
        name = nullptr;
    }
    if ((o->flags & QV_OBJ_TEXT) == 0) return QV_ERR_NO_PROPERTIES;
    QvTextRecord request;
    int32_t rc = parse_text_list(list, &request);
    if (rc < 0) return rc;
    int32_t stored = store_text(o, name, &request);
    if (stored < 0 || o->entity == nullptr) return stored;
    int32_t forwarded = QvDispatch_setText(o->entity, name, &request);
    // This one answer from the entity does not count as a failure, because the text is already
    // stored; the caller then gets the result of the store. Any other answer of the entity is
    // passed on.
    return forwarded == static_cast<int32_t>(0x80ff0010u) ? stored : forwarded;
}

int32_t QvEngineObjectEntity_setTextColor(QvEngineObject* o, const char* name, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // Packs the colour with alpha in the top byte: r 0x12, g 0x34, b 0x56 and a 0xFF give
    // 0xFF123456. The cast of `a` keeps the shift by 24 out of the sign bit of an int.
    const uintptr_t list[] = {201, static_cast<uintptr_t>(static_cast<uint32_t>(a) << 24 | r << 16 | g << 8 | b), 1, 0};
    return QvEngineObjectEntity_setTextProperties(o, name, list);
}

int32_t QvEngineObjectEntity_setTextString(QvEngineObject* o, const char* name, const void* text, uint32_t charset) {
    const uintptr_t list[] = {200, reinterpret_cast<uintptr_t>(text), 202, charset, 1, 0};
    return QvEngineObjectEntity_setTextProperties(o, name, list);
}

int32_t QvEngineObjectEntity_setTextStringSized(QvEngineObject* o, const char* name, const void* text, uint32_t charset,
                                               uint32_t width, uint32_t height) {
    const uintptr_t list[] = {200, reinterpret_cast<uintptr_t>(text), 202, charset, 203, width, 204, height, 1, 0};
    return QvEngineObjectEntity_setTextProperties(o, name, list);
}

int32_t QvEngineObjectEntity_resetText(QvEngineObject* o, const char* name) {
    if (o == nullptr) return QV_ERR_ARGUMENT;
    touch(o);
    if (QvEngineObject_getMovie(o) != nullptr && name != nullptr) {
        o = QvEngineMovie_findObject(o, name);
        if (o == nullptr) return QV_ERR_FAILED;
        name = nullptr;
    }
    if (o->kind != QV_KIND_MOVIE2D || (o->flags & QV_OBJ_TEXT) == 0) return QV_ERR_NO_PROPERTIES;
    QvPropertyList_removeNamedSetting(o->properties, QV_PROP_TEXTS, name);
    if (o->entity == nullptr) return 0;
    QvTextRecord reset{};
    // The bit 0x1 does not occur in kTextCodes, so a parsed list cannot produce it. It marks this
    // otherwise empty request as a reset.
    reset.presence = 0x1;
    return QvDispatch_setText(o->entity, name, &reset);
}

// ---- types and tree ----------------------------------------------------------------------------------

int32_t QvEngineObjectEntity_getType(const QvEngineObject* o) {
    if (o == nullptr) return 0;
    // A clip without a parent is reported as a root. This is worked out from the tree and not
    // stored, so a clip that has been taken out of its parent also reports QV_KIND_ROOT.
    return o->kind == QV_KIND_CLIP && o->parent == nullptr ? QV_KIND_ROOT : o->kind;
}

int32_t QvEngineObjectEntity_hasEntity(QvEngineObject* o) {
    if (o == nullptr) return 0;
    touch(o);
    return o->entity != nullptr ? 1 : 0;
}

QvRenderNode* QvEngineObjectEntity_renderNode(QvEngineObject* o) {
    if (o == nullptr) return nullptr;
    touch(o);
    return o->entity != nullptr ? o->entity->renderNode : nullptr;
}

QvEngine* QvEngineObjectEntity_engine(QvEngineObject* o) { return QvEngineObject_engine(o); }
QvEngineObject* QvEngineObjectEntity_root(QvEngineObject* o) { return QvEngineObject_root(o); }
QvEngineObject* QvEngineObjectEntity_parent(QvEngineObject* o) { return o != nullptr ? o->parent : nullptr; }
QvEngineObject* QvEngineObjectEntity_firstChild(QvEngineObject* o) {
    return QvEngineObject_hasChildren(o) ? o->firstChild : nullptr;
}

// Positions count from 0 in sibling order. A position past the end, or an object that cannot have
// children, gives null.
QvEngineObject* QvEngineObjectEntity_childAt(QvEngineObject* o, uint32_t position) {
    QvEngineObject* c = QvEngineObjectEntity_firstChild(o);
    for (; c != nullptr && position > 0; --position) c = c->next;
    return c;
}

// ---- variables ---------------------------------------------------------------------------------------

QvVariable* QvEngineObjectEntity_findVariable(QvEngineObject* o, const char* name) {
    // Creates the property list if the object has none, so even a lookup can allocate. The getters
    // therefore read null as lack of memory, and recognise a variable without a value by its type
    // QV_VALUE_EMPTY.
    if (o == nullptr || name == nullptr) return nullptr;
    QvPropertyList* list = properties_of(o);
    return list != nullptr ? QvPropertyList_variable(list, name) : nullptr;
}

int32_t QvEngineObjectEntity_getVariableInt(QvEngineObject* o, const char* name, int32_t* out) {
    if (out == nullptr) return QV_ERR_ARGUMENT;
    QvVariable* v = QvEngineObjectEntity_findVariable(o, name);
    if (v == nullptr) return QV_ERR_MEMORY;
    switch (v->type) {
    // The stored type decides how the value is widened: the bits 0xFFFE give -2 as S16 and 65534
    // as U16. A U32 above 0x7FFFFFFF comes out negative. On an error `out` keeps its old value.
    case QV_VALUE_S16: *out = static_cast<int16_t>(v->value); return 0;
    case QV_VALUE_U16: *out = static_cast<uint16_t>(v->value); return 0;
    case QV_VALUE_S32: case QV_VALUE_U32: *out = static_cast<int32_t>(static_cast<uint32_t>(v->value)); return 0;
    case QV_VALUE_EMPTY: return QV_ERR_VAR_UNDEFINED;
    case 5: case QV_VALUE_STRING: case QV_VALUE_OBJECT: case QV_VALUE_OWNED_STRING: return QV_ERR_PARAM_TYPE;
    default: return QV_ERR_NOT_SUPPORTED;
    }
}

int32_t QvEngineObjectEntity_getVariableShort(QvEngineObject* o, const char* name, int16_t* out) {
    if (out == nullptr) return QV_ERR_ARGUMENT;
    int32_t value = 0;
    int32_t rc = QvEngineObjectEntity_getVariableInt(o, name, &value);
    // Cut to 16 bits without a range check, so a stored 70000 is returned as 4464.
    if (rc == 0) *out = static_cast<int16_t>(value);
    return rc;
}

int32_t QvEngineObjectEntity_getVariableString(QvEngineObject* o, const char* name, const char** out) {
    if (out == nullptr) return QV_ERR_ARGUMENT;
    QvVariable* v = QvEngineObjectEntity_findVariable(o, name);
    if (v == nullptr) return QV_ERR_MEMORY;
    if (v->type == QV_VALUE_STRING || v->type == QV_VALUE_OWNED_STRING) {
        *out = reinterpret_cast<const char*>(v->value);
        return 0;
    }
    return v->type == QV_VALUE_EMPTY ? QV_ERR_VAR_UNDEFINED : QV_ERR_PARAM_TYPE;
}

int32_t QvEngineObjectEntity_getVariableObject(QvEngineObject* o, const char* name, QvEngineObject** out) {
    if (out == nullptr) return QV_ERR_ARGUMENT;
    QvVariable* v = QvEngineObjectEntity_findVariable(o, name);
    if (v == nullptr) return QV_ERR_MEMORY;
    if (v->type == QV_VALUE_OBJECT) {
        *out = reinterpret_cast<QvEngineObject*>(v->value);
        return 0;
    }
    return v->type == QV_VALUE_EMPTY ? QV_ERR_VAR_UNDEFINED : QV_ERR_PARAM_TYPE;
}

namespace {
int32_t set_variable(QvEngineObject* o, const char* name, uint32_t type, uintptr_t value) {
    if (o == nullptr || name == nullptr) return QV_ERR_ARGUMENT;
    QvPropertyList* list = properties_of(o);
    if (list == nullptr) return QV_ERR_MEMORY;
    return QvPropertyList_setVariable(list, name, type, value);
}
}  // namespace

int32_t QvEngineObjectEntity_setVariableInt32(QvEngineObject* o, const char* n, int32_t v) {
    return set_variable(o, n, QV_VALUE_S32, static_cast<uint32_t>(v));
}
int32_t QvEngineObjectEntity_setVariableShort(QvEngineObject* o, const char* n, int16_t v) {
    // The value is made unsigned first, so that -2 is stored as 0xFFFE without its sign spread
    // over the upper bits. QvEngineObjectEntity_getVariableInt restores the sign from the type.
    return set_variable(o, n, QV_VALUE_S16, static_cast<uint16_t>(v));
}
int32_t QvEngineObjectEntity_setVariableUInt32(QvEngineObject* o, const char* n, uint32_t v) {
    return set_variable(o, n, QV_VALUE_U32, v);
}
int32_t QvEngineObjectEntity_setVariableUShort(QvEngineObject* o, const char* n, uint16_t v) {
    return set_variable(o, n, QV_VALUE_U16, v);
}
int32_t QvEngineObjectEntity_setVariableString(QvEngineObject* o, const char* n, const char* v) {
    return set_variable(o, n, QV_VALUE_OWNED_STRING, reinterpret_cast<uintptr_t>(v));
}
int32_t QvEngineObjectEntity_setVariableObject(QvEngineObject* o, const char* n, QvEngineObject* v) {
    return set_variable(o, n, QV_VALUE_OBJECT, reinterpret_cast<uintptr_t>(v));
}

// ---- duplicates ---------------------------------------------------------------------------------------

namespace {

// Copies one clip object, its entity and then its child clips by recursion. Handlers, definition
// and chunk are shared with the source, and the copy is not marked as owner of the handlers.
// Children of other kinds are not copied.
int32_t duplicate_into(QvEngine* engine, QvEngineObject* source, QvEngineObject* parent, const uint8_t* name,
                       QvEngineObject** result) {
    if (source->kind != QV_KIND_CLIP) return QV_ERR_NOT_SUPPORTED;
    QvEngineObject* copy = QvEngineObject_create(QV_KIND_CLIP, name);
    if (copy == nullptr) return QV_ERR_FAILED;
    copy->handlers = source->handlers;
    copy->index = source->index;
    copy->definition = source->definition;
    copy->chunk = source->chunk;
    copy->flags = static_cast<uint8_t>(source->flags & (QV_OBJ_SHOWN | QV_OBJ_HIDDEN));
    int32_t rc = 0;
    if (source->properties != nullptr) {
        copy->properties = QvPropertyList_copy(source->properties, true, true);
        if (copy->properties == nullptr) rc = QV_ERR_FAILED;
    }
    if (rc == 0) {
        // A copy beside its source goes directly behind it and gets the mark that
        // QvEngineObjectEntity_removeDuplicate asks for. A copy under another parent, which
        // includes every nested one, is appended without the mark.
        if (parent == source->parent) {
            copy->flags |= QV_OBJ_DUPLICATED;
            QvEngineObject_insertChild(parent, copy, source);
        } else {
            QvEngineObject_appendChild(parent, copy);
        }
    }
    if (rc == 0 && source->entity != nullptr) {
        if (parent->entity == nullptr) {
            rc = QV_ERR_FAILED;
        } else {
            QvEngineObjectEntity* se = source->entity;
            QvEngineObjectEntity* e = QvEngine_createEntity(engine, se->depth, se->definition);
            if (e == nullptr) {
                rc = QV_ERR_FAILED;
            } else {
                // Frame range, state and playing position are taken over, so the copy goes on from
                // the source's current frame and does not start from the beginning.
                e->frameRange = se->frameRange;
                e->state = se->state;
                if (e->kind == QV_KIND_CLIP && se->kind == QV_KIND_CLIP) {
                    auto* c = reinterpret_cast<QvClipEntity*>(e);
                    auto* s = reinterpret_cast<QvClipEntity*>(se);
                    c->currentFrame = s->currentFrame;
                    c->nextFrame = s->nextFrame;
                    c->frameCount = s->frameCount;
                    c->movieFlags = s->movieFlags;
                }
                rc = QvEngineObjectEntity_bind(e, copy);
                if (rc == 0) {
                    QvEntity_applyProperties(e);
                    QvEngineObjectEntity* after = nullptr;
                    // Children are kept in order of depth, and the copy goes behind the last one
                    // whose depth is not greater. With depths 1, 3, 5 and a copy of depth 3 it
                    // lands between 3 and 5, directly after its equals.
                    for (QvEngineObjectEntity* c = parent->entity->firstChild; c != nullptr && c->depth <= e->depth; c = c->next)
                        after = c;
                    rc = QvEngineObjectEntity_insertChildEntity(parent->entity, after, e);
                }
                if (rc != 0) QvEngineObjectEntity_destroy(e);
            }
        }
        for (QvEngineObject* c = source->firstChild; rc == 0 && c != nullptr; c = c->next)
            if (c->kind == QV_KIND_CLIP) rc = duplicate_into(engine, c, copy, c->name, nullptr);
    }
    if (rc != 0) {
        // An entity is still bound here when a nested copy failed after this level had succeeded.
        // It goes first, then the object leaves its parent, and only then is it deleted with the
        // children copied so far.
        if (copy->entity != nullptr) QvEngineObjectEntity_destroy(copy->entity);
        if (copy->parent != nullptr) QvEngineObject_removeChild(copy->parent, copy);
        QvEngineObject_delete(copy);
        return rc;
    }
    if (result != nullptr) *result = copy;
    return 0;
}

}  // namespace

int32_t QvEngineObjectEntity_duplicate(QvEngineObject* source, QvEngineObject* newParent, const char* newName,
                                       QvEngineObject** result) {
    if (source == nullptr) return QV_ERR_ARGUMENT;
    QvEngine* engine = QvEngineObject_engine(source);
    if (newParent == nullptr || engine == nullptr || engine->currentScenario == nullptr) return QV_ERR_FAILED;
    touch(source);
    if (source->kind != QV_KIND_CLIP) return QV_ERR_NOT_SUPPORTED;
    // A copy made inside the subtree it copies would be copied again by its own walk.
    for (const QvEngineObject* p = newParent; p != nullptr; p = p->parent)
        if (p == source) return QV_ERR_FAILED;
    // Objects and names are created in the current scenario, so the engine's one is selected for
    // the copying. From here on each path must reach the select at the end that puts the previous
    // one back.
    QvScenario* previous = QvScenario_select(engine->currentScenario);
    const uint8_t* name = source->name;
    int32_t rc = 0;
    if (newName != nullptr) {
        size_t n = std::strlen(newName);
        // The length of a name is stored in one byte, so more than 255 characters are refused
        // before the cast could cut the number. Without a new name the copy shares the record of
        // its source.
        rc = n > 255 ? QV_ERR_FAILED
                     : QvScenario_addName(engine->currentScenario, reinterpret_cast<const uint8_t*>(newName),
                                          static_cast<uint8_t>(n), &name);
    }
    if (rc == 0) {
        rc = duplicate_into(engine, source, newParent, name, result);
        // A copy that could not be made takes its new name with it.
        if (rc != 0 && newName != nullptr) QvScenario_removeString(engine->currentScenario, name);
    }
    QvScenario_select(previous);
    return rc;
}

int32_t QvEngineObjectEntity_duplicateInPlace(QvEngineObject* o, const char* newName, QvEngineObject** result) {
    if (o == nullptr || o->parent == nullptr) return QV_ERR_FAILED;
    return QvEngineObjectEntity_duplicate(o, o->parent, newName, result);
}

namespace {

// Whether an object outside `except`'s subtree carries the name record `name` (a copy made
// without a name of its own shares its source's).
bool name_shared(const QvEngineObject* first, const uint8_t* name, const QvEngineObject* except) {
    // Compares the pointers and not the text: two objects with equal but separate name records do
    // not count as sharing. The whole subtree of `except` is left out, since it is about to go.
    for (const QvEngineObject* o = first; o != nullptr; o = o->next) {
        if (o == except) continue;
        if (o->name == name) return true;
        if (QvEngineObject_hasChildren(o) && name_shared(o->firstChild, name, except)) return true;
    }
    return false;
}

bool name_in_use(const QvEngine* engine, const uint8_t* name, const QvEngineObject* except) {
    for (const QvScenario* s = engine->scenarios; s != nullptr; s = s->next)
        if (name_shared(s->root, name, except)) return true;
    return false;
}

}  // namespace

int32_t QvEngineObjectEntity_removeDuplicate(QvEngineObject* o) {
    QvEngine* engine = QvEngineObject_engine(o);
    if (o == nullptr || (o->flags & QV_OBJ_DUPLICATED) == 0 || engine == nullptr || engine->currentScenario == nullptr)
        return QV_ERR_FAILED;
    QvScenario* previous = QvScenario_select(engine->currentScenario);
    // The engine drops its references to the subtree while the objects still exist. After that the
    // entity is destroyed, the object leaves the tree and its name is released, and the record
    // that all these steps read is deleted last.
    QvEngine_forgetSubtree(engine, o);
    if (o->entity != nullptr) QvEngineObjectEntity_destroy(o->entity);
    if (o->parent != nullptr) QvEngineObject_removeChild(o->parent, o);
    // The name goes with the last object that carries it.
    if (o->name != nullptr && !name_in_use(engine, o->name, o)) QvScenario_removeString(engine->currentScenario, o->name);
    QvEngineObject_delete(o);
    QvScenario_select(previous);
    return 0;
}

int32_t QvEngineObjectEntity_bindObject(QvEngineObject* o, const char* name, QvEngineObject* target) {
    if (o == nullptr || name == nullptr || target == nullptr) return QV_ERR_ARGUMENT;
    QvVariable* v = QvEngineObjectEntity_findVariable(o, name);
    if (v == nullptr) return QV_ERR_MEMORY;
    // The first binding only stores the target. A later one replaces an object already bound and
    // has to retire it, which is what the rest of the function does.
    if (v->type != QV_VALUE_OBJECT) return QvEngineObjectEntity_setVariableObject(o, name, target);
    auto* old = reinterpret_cast<QvEngineObject*>(v->value);
    if (old == target) return 0;
    // A swap is allowed only between objects that are direct children of a root. Anything else is
    // refused before the old object is hidden or the variable changed.
    bool under_roots = old->parent != nullptr && target->parent != nullptr &&
                       QvEngineObjectEntity_getType(old->parent) == QV_KIND_ROOT &&
                       QvEngineObjectEntity_getType(target->parent) == QV_KIND_ROOT;
    if (!under_roots) return QV_ERR_FAILED;
    QvEngineObjectEntity_hide(old);
    v->value = reinterpret_cast<uintptr_t>(target);
    return QvEngineObjectEntity_discardContent(old);
}

// ---- state records ------------------------------------------------------------------------------------

int32_t QvEngineObject_writeStateRecords(QvEngineObject* first, QvStateCursor* cursor, uint32_t* count) {
    // Writes 12 bytes for each sibling: the frame at 0, the number of the first child record at 4,
    // the child count at 8 and the shown flag at 10. All siblings are written before any child, so
    // that each level lies in one piece.
    uint32_t n = 0;
    uint32_t base = cursor->used;
    uint32_t objects = 0;
    for (QvEngineObject* o = first; o != nullptr; o = o->next) {
        // The room is checked for each record. On failure the records written so far stay in the
        // buffer and the cursor stays advanced, so the caller has to discard the output.
        if (cursor->used + 12 > cursor->capacity) return QV_ERR_FAILED;
        uint8_t* r = cursor->write + cursor->used;
        std::memset(r, 0, 12);
        cursor->used += 12;
        ++objects;
        uint8_t k = o->kind;
        // Other kinds still take up 12 zero bytes, but they raise neither the record number nor
        // the count. Byte positions therefore follow all siblings, while the numbers follow only
        // the kinds listed here.
        if (k == 8 || k == 12 || k == 5 || k == 96 || k == 2 || k == 4 || k == 97 || k == 98) {
            ++cursor->records;
            ++n;
            uint32_t frame = 0;
            if (k == 8 || k == 12) {
                // A live movie gives its current frame, an object without one the frame of a
                // recorded goto, and 0 stands for neither.
                if (o->entity != nullptr && QvEntity_asMovie(o->entity) != nullptr) {
                    frame = QvEntity_asMovie(o->entity)->movieVtable->currentFrame(o->entity);
                } else if (const QvPropertyEntry* e = o->properties != nullptr ? QvPropertyList_find(o->properties, false, QV_PROP_GOTO_FRAME) : nullptr) {
                    frame = static_cast<uint32_t>(e->value);
                }
            }
            ByteOrder_WriteLE32(r, frame);
            ByteOrder_WriteLE16(r + 10, (o->flags & QV_OBJ_HIDDEN) == 0 ? 1 : 0);
        }
    }
    if (count != nullptr) *count = n;
    uint32_t p = 0;
    for (QvEngineObject* o = first; o != nullptr; o = o->next, ++p) {
        if (!QvEngineObject_hasChildren(o) || o->firstChild == nullptr) continue;
        // Noted before the recursion, because the children's records begin at this number. With
        // two counted siblings, the first having one child, the second pass notes 2 and writes 2
        // and the count 1 into the first sibling's record.
        uint32_t noted = cursor->records;
        uint32_t children = 0;
        int32_t rc = QvEngineObject_writeStateRecords(o->firstChild, cursor, &children);
        if (rc != 0) return rc;
        if (children != 0) {
            // The parent's record is found again through the start of this level and the position
            // p, which counts every sibling. The cursor cannot be used for this, as it has already
            // moved past the children.
            uint8_t* r = cursor->write + base + 12 * p;
            ByteOrder_WriteLE32(r + 4, noted);
            ByteOrder_WriteLE16(r + 8, static_cast<uint16_t>(children));
        }
    }
    (void)objects;
    return 0;
}
