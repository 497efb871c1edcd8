/*
 * Keeps the child entities of a clip or button in line with a position: the current frame for a
 * clip, the state for a button. An update walks three sequences side by side, the slots of the
 * definition, the child objects and the child entities, whose depth is the slot number, and
 * creates, keeps or destroys entities on the way. QvEngine_createEntity leads back to the clip and
 * button constructors here, so trees can nest. A clip's step then runs its actions, which may jump
 * or remove the clip, before it picks the next frame. Finished state travels upwards through the
 * movieFlags of parent clips.
 */
#include "gui/engine/qv_internal.h"
#include "gui/engine/qv_movie2d.h"
#include "platform/bytes/byte_order.h"

// Movie clips play a timeline over the item slots of their kind-7 definition; buttons
// show the children of their kind-6 definition by state.

namespace {

// The definition words of an object: {u32 flags, u16 placement count, u16 render target
// (a screen or layer chunk, 0 none)}, then the placement records {u32 first, u32 end}.
constexpr uint32_t kDefAlways = 0x01;
// Stands in for a record of an always-placed movie. Read as little-endian words it is first 1, end
// 0xFFFFFFFF, and since the end is exclusive it covers frames 1 to 0xFFFFFFFE.
constexpr uint8_t kStaticPlacement[8] = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};

int32_t clip_update(QvEngineObjectEntity* e);
int32_t clip_destroy(QvEngineObjectEntity* e);
// Defined in the second unnamed namespace further down, which within one translation unit is the
// same namespace as this one.
int32_t button_update(QvEngineObjectEntity* e);
int32_t button_destroy(QvEngineObjectEntity* e);

const QvObjectVtable s_clip_vtable = {
    clip_update, QvEngineObjectEntity_show3DImple, QvEngineObjectEntity_hide3DImple, QvEntity_setTranslation3D, QvEntity_setRotation3D, QvEntity_setScale3D,
    nullptr, nullptr, nullptr, QvEntity_getTranslation3D, nullptr, nullptr, nullptr, nullptr, clip_destroy,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

const QvObjectVtable s_button_vtable = {
    button_update, QvEngineObjectEntity_show3DImple, QvEngineObjectEntity_hide3DImple, QvEntity_setTranslation3D, QvEntity_setRotation3D, QvEntity_setScale3D,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, button_destroy,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// The checked way from the common entity to the clip. The cast relies on the common part lying at
// the very start of QvClipEntity. Null and entities of another kind give null, which lets callers
// pass a parent without testing it first.
QvClipEntity* as_clip(QvEngineObjectEntity* e) {
    return e != nullptr && e->kind == QV_KIND_CLIP ? reinterpret_cast<QvClipEntity*>(e) : nullptr;
}

// Expects a clip. Playing again takes back a finished state, and a parent clip that counted this
// one as finished has to be told. QV_CLIP_CHILDREN_DONE of this clip stays as it is, because its
// children have not changed, so a later clip_stop can finish the clip again at once.
int32_t clip_play(QvEngineObjectEntity* e) {
    QvClipEntity* c = as_clip(e);
    bool was_done = (c->movieFlags & QV_CLIP_DONE) != 0;
    c->movieFlags |= QV_CLIP_PLAYING;
    if (was_done) {
        c->movieFlags &= static_cast<uint16_t>(~QV_CLIP_DONE);
        if (as_clip(e->parent) != nullptr) QvClip_clearDone(e->parent);
    }
    return 0;
}

// A clip is done when it is stopped and its children are done. If a child is still running,
// stopping just drops the playing flag, and QvClip_recomputeDone sets the done flag later, when
// the children have finished.
int32_t clip_stop(QvEngineObjectEntity* e) {
    QvClipEntity* c = as_clip(e);
    if ((c->movieFlags & QV_CLIP_PLAYING) == 0) return 0;
    c->movieFlags &= static_cast<uint16_t>(~QV_CLIP_PLAYING);
    if ((c->movieFlags & QV_CLIP_CHILDREN_DONE) != 0) {
        // Has to be set before the parent is recomputed: the parent asks its children again
        // through isDone, this clip included, as no child is passed to be ignored.
        c->movieFlags |= QV_CLIP_DONE;
        if (as_clip(e->parent) != nullptr) QvClip_recomputeDone(e->parent, nullptr);
    }
    return 0;
}

int32_t clip_is_playing(QvEngineObjectEntity* e) { return (as_clip(e)->movieFlags & QV_CLIP_PLAYING) != 0; }
int32_t clip_goto(QvEngineObjectEntity* e, uint32_t frame) { return QvClipEntity_gotoFrame(e, frame); }
int32_t clip_goto_label(QvEngineObjectEntity*, const char*) { return QV_ERR_RESERVED; }
int32_t clip_goto_seek(QvEngineObjectEntity*, const char*) { return QV_ERR_NOT_SUPPORTED; }
uint32_t clip_current(QvEngineObjectEntity* e) { return as_clip(e)->currentFrame; }
int32_t clip_send(QvEngineObjectEntity* e, uint16_t id) { return QvAction_runForKind(e->engine, e, 5, id); }
uint32_t clip_total(QvEngineObjectEntity* e) { return as_clip(e)->frameCount; }
int32_t clip_done(QvEngineObjectEntity* e) { return (as_clip(e)->movieFlags & QV_CLIP_DONE) != 0; }

// Installed by QvClipEntity_create. QvClip_recomputeDone asks children for their state through
// such a table, so a clip need not know which sort of movie a child is.
const QvMovieVtable s_clip_movie = {
    0x454D0001, clip_play, clip_stop, clip_is_playing, clip_goto, clip_goto_label, clip_current, clip_send,
    clip_total, clip_goto_seek, clip_done, nullptr, nullptr, nullptr,
};

// Without a definition the count is 0 and the table null. The returned pointer leads into the
// definition itself, so it is valid as long as the definition is.
const uint8_t* placement_table(const QvEngineObject* o, uint16_t* count) {
    *count = o->definition != nullptr ? ByteOrder_ReadLE16(o->definition + 4) : 0;
    return o->definition != nullptr ? o->definition + 8 : nullptr;
}

// The placement record of `o` holding `frame`, scanning from *cursor (updated).
const uint8_t* placement_lookup(const QvEngineObject* o, const uint8_t** cursor, uint32_t frame) {
    // The records must be sorted by first frame, as the scan ends at the first one starting after
    // `frame`. With records {1, 5} and {10, 20}, frame 3 gives the first. Frame 7 gives null and
    // leaves the cursor on the first, since frame 5 and up lie outside it. Frame 12 then scans on
    // from there and finds the second.
    uint16_t count = 0;
    const uint8_t* table = placement_table(o, &count);
    if (table == nullptr || count == 0) return nullptr;
    const uint8_t* end = table + 8u * count;
    const uint8_t* c = *cursor;
    // A cursor is taken up again only if it points at a whole record of this very table. An
    // entity's frameRange can also hold kStaticPlacement or a range taken over from a button, and
    // those restart the scan at the table.
    if (c != nullptr && (c < table || c >= end || ((c - table) % 8) != 0)) c = nullptr;
    if (c != nullptr && ByteOrder_ReadLE32(c) <= frame && frame < ByteOrder_ReadLE32(c + 4)) return c;
    // Playing forwards resumes at the remembered record. After a jump back the remembered record
    // starts too late, so the scan begins again: with the cursor on {10, 20}, frame 2 goes back to
    // the first record.
    const uint8_t* r = c != nullptr && ByteOrder_ReadLE32(c) <= frame ? c : table;
    const uint8_t* last = r;
    for (; r < end && ByteOrder_ReadLE32(r) <= frame; r += 8) {
        last = r;
        if (frame < ByteOrder_ReadLE32(r + 4)) {
            *cursor = r;
            return r;
        }
    }
    *cursor = last;
    return nullptr;
}

// The chunk record and kind of the definition behind timeline slot i.
const uint8_t* slot_definition(QvEngine* engine, const uint8_t* indices, uint16_t i) {
    QvScenario* s = engine != nullptr ? engine->currentScenario : nullptr;
    if (s == nullptr) return nullptr;
    QvChunkEntry* entry = QvChunkTable_entry(s->chunks, ByteOrder_ReadLE16(indices + 2 * i));
    return entry != nullptr ? entry->record : nullptr;
}

// The flag counts for 2D movies alone; for other kinds the placement records decide even when the
// bit is set.
bool always_placed(const uint8_t* definition, const QvEngineObject* o) {
    return definition != nullptr && ByteOrder_ReadLE16(definition) == QV_KIND_MOVIE2D && o->definition != nullptr &&
           (ByteOrder_ReadLE32(o->definition) & kDefAlways) != 0;
}

// The order of a render node's children before a step, to tell whether the step changed
// it. More children than it holds count as changed.
struct ChildOrder {
    static constexpr uint32_t kMax = 64;
    QvRenderNode* parent = nullptr;
    QvRenderNode* children[kMax];
    uint32_t count = 0;
    bool overflow = false;

    explicit ChildOrder(QvRenderNode* p) : parent(p) {
        if (p == nullptr) return;
        for (QvRenderNode* c = p->firstChild; c != nullptr; c = c->nextSibling) {
            // Reached at the 65th child, so exactly 64 still compare normally.
            if (count == kMax) {
                overflow = true;
                return;
            }
            children[count++] = c;
        }
    }

    // After the step: a changed order is drawn again, every child and the parent.
    void markIfChanged() const {
        if (parent == nullptr) return;
        bool changed = overflow;
        uint32_t i = 0;
        for (QvRenderNode* c = parent->firstChild; c != nullptr && !changed; c = c->nextSibling, ++i)
            changed = i >= count || children[i] != c;
        // Catches children lost from the end. With A, B, C saved and A, B left, the loop finds no
        // difference but stops at i = 2 while count is 3.
        if (!changed && i != count) changed = true;
        if (!changed) return;
        parent->changeMark |= 1;
        for (QvRenderNode* c = parent->firstChild; c != nullptr; c = c->nextSibling) c->changeMark |= 1;
    }
};

// The member order of the layers a step puts its children back into, taken before the
// first of them moves: a step that leaves every order as it was draws nothing, one that
// changes an order draws that layer's members again.
struct LayerOrders {
    static constexpr uint32_t kLayers = 4;
    static constexpr uint32_t kMembers = 64;
    struct Entry {
        QvRenderContext* context;
        QvLayer* layer;
        QvRenderNode* members[kMembers];
        uint32_t count;
    };
    Entry entries[kLayers];
    // Entries from this index on are uninitialised and must not be read.
    uint32_t used = 0;

    // False when the layer's order cannot be kept (too many layers or members): the caller
    // then moves the node the plain way.
    bool take(QvRenderContext* context, uint16_t id) {
        QvLayer* layer = QvRenderContext_findLayer(context, id);
        if (layer == nullptr) return false;
        // A layer already taken keeps its first snapshot. Taking it again after a child has moved
        // would record a half-changed order as the old one.
        for (uint32_t i = 0; i < used; ++i)
            if (entries[i].context == context && entries[i].layer == layer) return true;
        if (used == kLayers) return false;
        Entry& e = entries[used];
        e.context = context;
        e.layer = layer;
        e.count = 0;
        for (QvLayerMember* m = layer->nodes; m != nullptr; m = m->next) {
            // Leaves before `used` is raised, so the partly filled entry does not count and the
            // next layer can reuse it.
            if (e.count == kMembers) return false;
            e.members[e.count++] = m->node;
        }
        ++used;
        return true;
    }

    // Must run after the last child has moved. It reads each layer through the pointer saved by
    // take, so the layers have to live until then.
    void settle() const {
        for (uint32_t i = 0; i < used; ++i) {
            const Entry& e = entries[i];
            bool changed = false;
            uint32_t k = 0;
            for (QvLayerMember* m = e.layer->nodes; m != nullptr && !changed; m = m->next, ++k)
                changed = k >= e.count || e.members[k] != m->node;
            // Skipped when the same nodes stand in the same order and none is missing from the
            // end. Otherwise the regions of all present members are collected, as a new order can
            // alter what covers what.
            if (!changed && k == e.count) continue;
            for (QvLayerMember* m = e.layer->nodes; m != nullptr; m = m->next)
                QvRenderNode_collectRegion(m->node, e.context->regionA, 0);
            QvRenderContext_markChanged(e.context);
        }
    }
};

// Takes a kept child out and puts it back, so that calls made in slot order give nodes that order.
// Three cases follow: the node already hangs under the clip's node, it hangs under another node,
// or it has no parent and sits directly in a render context. A child with neither parent nor
// context is left alone.
void reattach(QvEngineObjectEntity* clip, QvEngineObjectEntity* child, LayerOrders* layers) {
    QvRenderNode* node = child->renderNode;
    if (node == nullptr) return;
    if (node->parent != nullptr && node->parent == clip->renderNode) {
        // Put back in slot order under the same parent: whether that changed the order is
        // judged once the step has placed every child (ChildOrder), so a step that leaves
        // the order as it was draws nothing.
        QvRenderNode* parent = node->parent;
        // The marks are saved around the move and restored after it, so that taking the node out
        // and back does not by itself count as a change.
        uint8_t node_mark = node->changeMark, parent_mark = parent->changeMark;
        QvRenderNode_detach(node);
        QvRenderNode_attach(parent, node);
        node->changeMark = node_mark;
        parent->changeMark = parent_mark;
    } else if (node->parent != nullptr) {
        // A real change of parent, so the marks are not restored here. If the clip has no node of
        // its own, the child's node ends up detached.
        QvRenderNode_detach(node);
        if (clip->renderNode != nullptr) QvRenderNode_attach(clip->renderNode, node);
    } else if (child->renderContext != nullptr) {
        QvRenderContext* context = child->renderContext;
        // The order is recorded before the node is raised, which lets settle judge the net effect
        // of the whole step. If recording or raising fails, the node is detached and attached
        // again below.
        if (layers != nullptr && layers->take(context, child->layer) &&
            QvRenderContext_raiseInLayer(context, node, child->layer) == 0)
            return;
        uint8_t mark = context->node.changeMark;
        QvRenderContext_detachFromLayer(context, node, child->layer);
        // Layer 0 means the context itself rather than one of its layers.
        if (child->layer != 0) QvRenderContext_attachToLayer(context, node, child->layer);
        else QvRenderContext_attach(context, node);
        context->node.changeMark = mark;
    }
}

int32_t clip_update(QvEngineObjectEntity* e) { return QvClipEntity_step(e->engine, e, false); }

// The movie state is handed to the object first, while the pending labels and the children still
// exist. The label pointers are cleared after freeing so that nothing left in the entity refers to
// released memory.
int32_t clip_destroy(QvEngineObjectEntity* e) {
    QvClipEntity* c = as_clip(e);
    if (e->object != nullptr) QvEngineObjectEntity_saveMovieState(e->object, e);
    qvFree(c->movie.pendingLabel);
    qvFree(c->movie.pendingSeekLabel);
    c->movie.pendingLabel = c->movie.pendingSeekLabel = nullptr;
    c->movie.pendingFrame = 0;
    QvEntity_freeHandlers(e);
    QvEntity_destroyChildren(e);
    return 0;
}

// Render target of an object's definition words.
int32_t render_target(QvEngine* engine, const QvEngineObject* o, QvRenderContext** context, uint16_t* layer) {
    *context = nullptr;
    *layer = 0;
    if (o == nullptr || o->definition == nullptr) return 0;
    return QvChunkTable_layerOf(engine, engine != nullptr ? engine->currentScenario : nullptr, ByteOrder_ReadLE16(o->definition + 6),
                                context, layer);
}

}  // namespace

// ---- clips -----------------------------------------------------------------------------------------

QvEngineObjectEntity* QvClipEntity_create(QvEngine* engine, uint16_t depth, const uint8_t* clipRecord,
                                          const uint8_t* timeline, bool root) {
    auto* c = static_cast<QvClipEntity*>(qvCalloc(1, sizeof(QvClipEntity)));
    if (c == nullptr) return nullptr;
    QvRenderNode* node = nullptr;
    if (QvGroupNode_create(&node) != 0) {
        qvFree(c);
        return nullptr;
    }
    QvEntity_initCommon(&c->movie.base, QV_KIND_CLIP, engine, depth, clipRecord, 0, node, 0, 0, nullptr, &s_clip_vtable);
    (void)root;
    c->movie.movieVtable = &s_clip_movie;
    c->timeline = timeline;
    c->clipRecord = clipRecord;
    // Frame 0 means that no frame has been placed yet; real frames count from 1. The first step
    // takes nextFrame and places frame 1.
    c->currentFrame = 0;
    c->nextFrame = 1;
    // A new clip has no children, so they count as done from the start. The clip itself is playing
    // and therefore not done.
    c->movieFlags = QV_CLIP_PLAYING | QV_CLIP_CHILDREN_DONE;
    // Without a timeline the count is 0, and QvClipEntity_step returns before it places anything.
    c->frameCount = timeline != nullptr ? ByteOrder_ReadLE16(timeline + 8) : 0;
    return &c->movie.base;
}

// Frame 0 is ignored, as it stands for a clip not yet stepped. nextFrame is left alone, so a step
// that still has one waiting replaces the value set here.
void QvClipEntity_setCurrentFrame(QvEngineObjectEntity* e, uint32_t frame) {
    if (QvClipEntity* c = as_clip(e); c != nullptr && frame != 0) {
        c->currentFrame = frame;
        QvEntity_unsettle(e);
    }
}

// Accepts frames 1 to frameCount. The jump is carried out at once by a forced step, so it also
// works on a stopped clip. With 10 frames, going to 4 leaves currentFrame at 4 and nextFrame at 5,
// provided the clip has an object and no action jumps elsewhere; a later play goes on from 5.
int32_t QvClipEntity_gotoFrame(QvEngineObjectEntity* e, uint32_t frame) {
    QvClipEntity* c = as_clip(e);
    if (c == nullptr) return QV_ERR_FAILED;
    if (frame == 0 || frame > c->frameCount) {
        QvEngine_reportError(e->engine, QV_ERR_ARGUMENT);
        return QV_ERR_ARGUMENT;
    }
    c->nextFrame = static_cast<int32_t>(frame);
    int32_t rc = QvClipEntity_step(e->engine, e, true);
    if (rc >= 0 && e->object != nullptr && e->engine != nullptr) {
        QvEngine_walkFrameEntries(e->engine, e->object, false);
    }
    return 0;
}

// Places the children for one frame, runs the clip's actions and chooses the next frame. `force`
// makes a stopped clip take the step too.
int32_t QvClipEntity_step(QvEngine* engine, QvEngineObjectEntity* e, bool force) {
    QvClipEntity* c = as_clip(e);
    if (c == nullptr) return 0;
    // A pending frame beats nextFrame and is used up here, ahead of the early return, so a stopped
    // clip keeps it in nextFrame until it steps again.
    if (c->movie.pendingFrame != 0) {
        c->nextFrame = static_cast<int32_t>(c->movie.pendingFrame);
        c->movie.pendingFrame = 0;
    }
    bool single_step = engine != nullptr && (engine->flags & QV_ENGINE_STOP_AFTER_FRAME) != 0;
    // A stopped clip still takes its first step, while currentFrame is 0, so that its opening
    // frame gets placed.
    if (!single_step && !force && c->currentFrame != 0 && (c->movieFlags & QV_CLIP_PLAYING) == 0) return 0;
    if (c->nextFrame != -1) {
        QvEngineObject* current_root = engine != nullptr ? QvEngine_getCurrentRoot(engine) : nullptr;
        // With the stop-after-frame flag set, clips other than the current root are held at frame
        // 1.
        c->currentFrame = single_step && e->object != current_root ? 1 : static_cast<uint32_t>(c->nextFrame);
        // -1 marks the frame as used. At the end of the step it tells whether the actions asked
        // for another frame.
        c->nextFrame = -1;
    }
    if (c->currentFrame > c->frameCount || c->timeline == nullptr) return 0;
    // Both snapshots have to be in place before the first child is moved, created or destroyed.
    const ChildOrder order(e->renderNode);
    LayerOrders layers;
    QvEngineObject* clip_object = e->object;
    uint16_t slots = ByteOrder_ReadLE16(c->timeline + 12);
    const uint8_t* indices = c->timeline + 14;
    QvEngineObject* child = clip_object != nullptr ? clip_object->firstChild : nullptr;
    QvEngineObjectEntity* cursor = e->firstChild;
    QvEngineObjectEntity* last = nullptr;
    for (uint16_t i = 0; i < slots && child != nullptr; ++i) {
        const uint8_t* definition = slot_definition(engine, indices, i);
        // The run of objects of this slot: the child and the duplicates right after it.
        QvEngineObject* run_end = child->next;
        while (run_end != nullptr && (run_end->flags & QV_OBJ_DUPLICATED) != 0) run_end = run_end->next;
        // Child entities are kept in rising slot order, so a cursor at another depth means that
        // this slot has no entity yet.
        if (cursor == nullptr || cursor->depth != i) {
            for (QvEngineObject* o = child; o != run_end; o = o->next) {
                const uint8_t* placed;
                if (always_placed(definition, o)) {
                    placed = kStaticPlacement;
                } else {
                    // No entity exists yet to remember a position, so the search starts at the
                    // table. The record found becomes the new entity's frameRange and serves as
                    // its cursor in later steps.
                    const uint8_t* lookup = nullptr;
                    placed = placement_lookup(o, &lookup, c->currentFrame);
                }
                if (placed == nullptr || definition == nullptr || o->entity != nullptr) continue;
                QvEngineObjectEntity* created = QvEngine_createEntity(engine, i, definition);
                if (created == nullptr) continue;
                created->frameRange = placed;
                // On failure the entity is destroyed and `last` stays put, so the next one is
                // still inserted after an entity that exists.
                if (QvEngineObjectEntity_bind(created, o) != 0 ||
                    QvEngineObjectEntity_insertChildEntity(e, last, created) != 0) {
                    QvEngineObjectEntity_destroy(created);
                    continue;
                }
                last = created;
                QvScenario* s = engine != nullptr ? engine->currentScenario : nullptr;
                if (s != nullptr && (s->flags & QV_SCN_HIDE_MOVIES) != 0 && o->kind == QV_KIND_MOVIE2D) {
                    QvEngineObjectEntity_hide(o);
                    QvEngineObjectEntity_stop(o);
                }
            }
        } else {
            while (cursor != nullptr && cursor->depth == i) {
                // Read before the entity can be destroyed below.
                QvEngineObjectEntity* next = cursor->next;
                QvEngineObject* o = cursor->object;
                const uint8_t* placed = nullptr;
                if (o != nullptr) {
                    if (always_placed(definition, o)) placed = kStaticPlacement;
                    else placed = placement_lookup(o, &cursor->frameRange, c->currentFrame);
                }
                if (placed != nullptr) {
                    // Done for kept children even if they need no move, so that one created
                    // between them can fall into its place in the order.
                    reattach(e, cursor, &layers);
                    last = cursor;
                } else {
                    QvEntity_markRedraw(cursor);
                    QvEngineObjectEntity_destroy(cursor);
                }
                cursor = next;
            }
        }
        child = run_end;
    }
    // Both checks come before the actions, which may destroy this clip along with the render node
    // that `order` refers to.
    order.markIfChanged();
    layers.settle();
    // Handlers begin with a 16-bit count, and their entries start 4 bytes in. A stopped clip runs
    // none, even in a forced step.
    if ((c->movieFlags & QV_CLIP_PLAYING) != 0 && clip_object != nullptr && clip_object->handlers != nullptr &&
        ByteOrder_ReadLE16(clip_object->handlers) != 0) {
        const uint8_t* entry = clip_object->handlers + 4;
        QvAction_runHandler(engine, e, entry, &c->actionCursor, (engine->flags & QV_ENGINE_INITIALISED) != 0);
        // Asks the object, not `e`, because the entity may be gone by now; `c` is just compared as
        // an address.
        if (as_clip(clip_object->entity) != c) return 0;  // the actions removed the clip
    }
    // If an action jumped, the nested step has already set nextFrame, and this leaves it alone.
    // Otherwise a clip of 3 frames goes 1, 2, 3 and back to 1, while a clip of one frame stops
    // itself, which also marks it done if its children are.
    if (e->object != nullptr && c->nextFrame == -1) {
        if (c->currentFrame >= c->frameCount) {
            if (c->frameCount <= 1) {
                clip_stop(e);
                return 0;
            }
            c->nextFrame = 1;
        } else {
            c->nextFrame = static_cast<int32_t>(c->currentFrame + 1);
        }
    }
    return 0;
}

// Called when a child is no longer done. It climbs as long as the clips it meets were done
// themselves; one that was not done had not been counted as finished by its parent, so the climb
// can end there.
void QvClip_clearDone(QvEngineObjectEntity* e) {
    QvClipEntity* c = as_clip(e);
    if (c == nullptr) return;
    bool was_done = (c->movieFlags & QV_CLIP_DONE) != 0;
    c->movieFlags &= static_cast<uint16_t>(~QV_CLIP_CHILDREN_DONE);
    if (was_done) {
        c->movieFlags &= static_cast<uint16_t>(~(QV_CLIP_CHILDREN_DONE | QV_CLIP_DONE));
        QvClip_clearDone(e->parent);
    }
}

// Looks through the child movies for one still running; other children do not count. `ignore` is a
// child to be taken as done without asking.
void QvClip_recomputeDone(QvEngineObjectEntity* e, QvEngineObjectEntity* ignore) {
    QvClipEntity* c = as_clip(e);
    if (c == nullptr) return;
    for (QvEngineObjectEntity* child = e->firstChild; child != nullptr; child = child->next) {
        if (child == ignore) continue;
        QvMovieEntity* m = QvEntity_asMovie(child);
        if (m != nullptr && m->movieVtable->isDone(child) == 0) {
            c->movieFlags &= static_cast<uint16_t>(~(QV_CLIP_CHILDREN_DONE | QV_CLIP_DONE));
            return;
        }
    }
    c->movieFlags |= QV_CLIP_CHILDREN_DONE;
    // A clip still playing gets no further than having its children done, and clip_stop adds the
    // rest. A stopped one is done now and passes that on, naming itself as the child to skip.
    if ((c->movieFlags & QV_CLIP_PLAYING) == 0) {
        c->movieFlags |= QV_CLIP_DONE;
        if (as_clip(e->parent) != nullptr) QvClip_recomputeDone(e->parent, e);
    }
}

// ---- buttons ---------------------------------------------------------------------------------------

QvEngineObjectEntity* QvButtonEntity_create(QvEngine* engine, uint16_t depth, const uint8_t* record,
                                            const uint8_t* buttonDefinition) {
    auto* b = static_cast<QvButtonEntity*>(qvCalloc(1, sizeof(QvButtonEntity)));
    if (b == nullptr) return nullptr;
    QvRenderNode* node = nullptr;
    if (QvEntityNode_create(&node) != 0) {
        qvFree(b);
        return nullptr;
    }
    QvEntity_initCommon(&b->base, QV_KIND_BUTTON, engine, depth, record, 0, node, 0, 0, nullptr, &s_button_vtable);
    b->buttonDefinition = buttonDefinition;
    b->state = 0;
    // Set from the start so that the first update creates the children for state 0.
    b->changed = 1;
    return &b->base;
}

namespace {

// Does nothing until the state changes. Then it creates the children wanted in the new state,
// keeps those that stay and destroys the others.
int32_t button_update(QvEngineObjectEntity* e) {
    auto* b = reinterpret_cast<QvButtonEntity*>(e);
    if (!b->changed) return 0;
    const uint8_t* def = b->buttonDefinition;
    QvEngineObject* o = e->object;
    if (def != nullptr && o != nullptr) {
        uint16_t count = ByteOrder_ReadLE16(def + 18);
        const uint8_t* masks = def + 20;
        // One mask byte per child, padded to an even length, then the 16-bit indices. With 3
        // children the masks lie at 20 to 22 and the indices start at 24; with 4 the masks fill 20
        // to 23 and the indices start at 24 too.
        const uint8_t* indices = def + 20 + count + (count & 1);
        QvEngineObject* child = o->firstChild;
        QvEngineObjectEntity* cursor = e->firstChild;
        QvEngineObjectEntity* last = nullptr;
        // States 0, 1 and 2 test the mask bits 1, 2 and 4, so a child with mask 5 shows in states
        // 0 and 2.
        uint8_t bit = static_cast<uint8_t>(1u << b->state);
        // Each slot takes one child object here; duplicates are not grouped as they are in a clip.
        for (uint16_t i = 0; i < count && child != nullptr; ++i, child = child->next) {
            bool wanted = (masks[i] & bit) != 0;
            if (cursor == nullptr || cursor->depth != i) {
                if (!wanted || child->entity != nullptr) continue;
                QvScenario* s = e->engine != nullptr ? e->engine->currentScenario : nullptr;
                QvChunkEntry* entry = s != nullptr ? QvChunkTable_entry(s->chunks, ByteOrder_ReadLE16(indices + 2 * i)) : nullptr;
                QvEngineObjectEntity* created = entry != nullptr ? QvEngine_createEntity(e->engine, i, entry->record) : nullptr;
                if (created == nullptr) continue;
                // A button has no frames of its own, so its children take over the range the
                // button was placed with.
                created->frameRange = e->frameRange;
                if (QvEngineObjectEntity_bind(created, child) != 0 ||
                    QvEngineObjectEntity_insertChildEntity(e, last, created) != 0) {
                    QvEngineObjectEntity_destroy(created);
                    continue;
                }
                last = created;
            } else {
                QvEngineObjectEntity* next = cursor->next;
                if (wanted) last = cursor;
                else QvEngineObjectEntity_destroy(cursor);
                cursor = next;
            }
        }
    }
    // Cleared ahead of the frame entry, so that a state set during that call keeps its mark for
    // the next update. A child that could not be created is not tried again until the state
    // changes.
    b->changed = 0;
    if (o != nullptr && e->engine != nullptr) QvEngine_frameEntry(e->engine, o, false);
    return 0;
}

int32_t button_destroy(QvEngineObjectEntity* e) {
    auto* b = reinterpret_cast<QvButtonEntity*>(e);
    b->state = 0;
    QvEntity_destroyChildren(e);
    return 0;
}

}  // namespace

// Accepts states 0 to 2 and just records the change; button_update carries it out. Setting the
// present state again has no effect.
int32_t QvButtonEntity_setState(QvEngineObjectEntity* e, uint8_t state) {
    auto* b = reinterpret_cast<QvButtonEntity*>(e);
    if (e == nullptr || e->kind != QV_KIND_BUTTON || state > 2) return QV_ERR_ARGUMENT;
    if (b->state != state) {
        b->state = state;
        b->changed = 1;
        QvEntity_unsettle(e);
    }
    return 0;
}

// ---- entity creation --------------------------------------------------------------------------------

QvEngineObjectEntity* QvEngine_createEntity(QvEngine* engine, uint16_t depth, const uint8_t* definition) {
    if (definition == nullptr || engine == nullptr || engine->currentScenario == nullptr) return nullptr;
    QvChunkTable* chunks = engine->currentScenario->chunks;
    QvEngineObjectEntity* e = nullptr;
    switch (ByteOrder_ReadLE16(definition)) {
    case QV_KIND_BUTTON: {
        const uint8_t* def6 = nullptr;
        if (QvChunkTable_getRecord(chunks, ByteOrder_ReadLE16(definition + 10), 6, &def6) != 0) return nullptr;
        e = QvButtonEntity_create(engine, depth, definition, def6);
        break;
    }
    case QV_KIND_CLIP:
    case QV_KIND_ROOT: {
        bool root = ByteOrder_ReadLE16(definition) == QV_KIND_ROOT;
        const uint8_t* timeline = nullptr;
        // A root keeps its timeline index at byte 14, a clip at byte 10. Both become clip
        // entities, so as_clip accepts a root as well.
        if (QvChunkTable_getRecord(chunks, ByteOrder_ReadLE16(definition + (root ? 14 : 10)), 7, &timeline) != 0) return nullptr;
        e = QvClipEntity_create(engine, depth, definition, timeline, root);
        break;
    }
    case QV_KIND_MOVIE2D: e = QvMovie2DEntity_create(engine, depth, definition, nullptr); break;
    default: return nullptr;  // bitmaps and objects have no entity
    }
    return e;
}

// Takes the entity's render target from its object's definition words once bound.
void QvEntity_takeRenderTarget(QvEngineObjectEntity* e) {
    if (e == nullptr || e->object == nullptr || e->definition == nullptr || ByteOrder_ReadLE16(e->definition) == QV_KIND_ROOT) return;
    QvRenderContext* context = nullptr;
    uint16_t layer = 0;
    if (render_target(e->engine, e->object, &context, &layer) == 0 && context != nullptr) {
        e->renderContext = context;
        e->layer = layer;
    }
}
