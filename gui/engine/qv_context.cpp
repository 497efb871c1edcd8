// Render contexts: layers of nodes over a surface and a camera, the two dirty regions, the
// render pass, the registry and the input into the context under the pointer.
#include <algorithm>
#include <cstring>

#include "gui/base/qv_arena.h"
#include "gui/engine/qv_internal.h"
#include "gui/ugl/module/gl/gl.h"

namespace {

// Keeps scenes of nodes in prioritised layers over a surface and camera, and redraws only the
// parts that changed. A typical frame runs the update, which notifies the nodes and gathers change
// marks, then the render pass, which collects dirty rectangles in regionA, draws each one, and
// leaves the drawn box in regionB. Listeners run in the middle of both and may remove layers or
// end the context, so a hold count puts off destruction and a walk count puts off the freeing of
// list records. Registered contexts form a list used to route pointer input, while keys go to the
// current context. The QvEngine functions at the end apply the same operations to an instance's
// own context, or store settings until it has one.
constexpr int32_t kContextFailed = static_cast<int32_t>(0x80000000u);
constexpr int32_t kContextArgument = static_cast<int32_t>(0x80f00001u);
constexpr int32_t kContextState = static_cast<int32_t>(0x80f00004u);

// A context carries a node of its own so that listeners can be notified through it. The callbacks
// set here do no work and return 0.
const QvNodeClass s_context_class{QV_NODE_BASIC_TAG, [](QvRenderNode*) { return 0; }, [](QvRenderNode*) { return 0; },
                                  nullptr, nullptr};

// The engine-wide registry (application task only).
QvRenderContext* s_registry = nullptr;
// Set by init_context and by the setter, and the target of key and object events. Unregistering or
// destroying the context clears it, so it does not outlive the context it names.
QvRenderContext* s_current_context = nullptr;

// Sends a note made of its type word alone. The larger notes, such as the pointer and key ones,
// begin with the same word.
void notify(QvRenderNode* node, uint32_t type) {
    uint32_t note[1] = {type};
    QvRenderNode_notify(node, note);
}

// Resets the bounds as well as the contents, so it also suits a surface whose size has just
// changed. set_rect leaves the bounds as they are.
int32_t set_whole(QvRegion* r, int32_t width, int32_t height) {
    QvRegion_clear(r);
    QvRegion_setBounds(r, width, height);
    return QvRegion_addRect(r, 0, 0, width, height);
}

// Replaces the contents with one rectangle inside the existing bounds. A state of 2 is taken back
// to 1 first, the same step render_pass makes when it empties regionA after drawing.
int32_t set_rect(QvRegion* r, int32_t x, int32_t y, int32_t width, int32_t height) {
    QvRegion_clear(r);
    if (r->state == 2) r->state = 1;
    return QvRegion_addRect(r, x, y, width, height);
}

// A region can hold rectangles of no area; they count as nothing here, as they do in bounding_box
// and in the drawing loop.
bool region_empty(QvRegion* r) {
    for (QvRect* n = QvRegion_head(r); n != nullptr; n = n->next)
        if (n->right > n->left && n->bottom > n->top) return false;
    return true;
}

// The bounding box of a region's rectangles (all zero when it has none).
QvRect bounding_box(QvRegion* r) {
    QvRect box{0, 0, 0, 0, nullptr};
    bool any = false;
    for (QvRect* n = QvRegion_head(r); n != nullptr; n = n->next) {
        if (n->right <= n->left || n->bottom <= n->top) continue;
        // The first real rectangle replaces the zero box; otherwise the origin would always be
        // included. Right and bottom are exclusive: (10,10)-(20,20) and (15,5)-(40,12) give
        // (10,5)-(40,20), which is 30 wide and 15 high.
        if (!any) box = QvRect{n->left, n->top, n->right, n->bottom, nullptr};
        box.left = std::min(box.left, n->left), box.top = std::min(box.top, n->top);
        box.right = std::max(box.right, n->right), box.bottom = std::max(box.bottom, n->bottom);
        any = true;
    }
    return box;
}

// Needs a zeroed context whose surface is already made. It can fail halfway, so
// context_init_over_surface does the undoing.
int32_t init_context(QvRenderContext* c) {
    c->node.kind = QV_NODE_CONTEXT;
    c->node.cls = &s_context_class;
    // Starts marked as changed, because render_pass draws nothing for a context without the mark.
    c->node.changeMark = 1;
    c->node.nodeFlags = 0;  // neither attachable nor shown as a node
    int32_t rc = QvCamera_bind(&c->camera, &c->surface);
    if (rc != 0) return rc;
    c->layers = nullptr;
    c->flags = QV_CONTEXT_CLEAR;
    c->background = nullptr;
    c->clipNode = nullptr;
    s_current_context = c;
    c->regionA = QvRegion_create();
    c->regionB = QvRegion_create();
    if (c->regionA == nullptr || c->regionB == nullptr) return kContextFailed;
    set_whole(c->regionA, c->surface.width, c->surface.height);
    set_whole(c->regionB, c->surface.width, c->surface.height);
    c->currentRect = nullptr;
    c->regionMode = QV_REGION_MODE_NONE;
    // Zero makes the first pass cover the whole surface, whatever the dirty region holds.
    c->firstRender = 0;
    return 0;
}

void free_listeners(QvRenderNode* node) { QvRenderNode_freeListeners(node); }

// The pointers are nulled so that no later code can reach a destroyed region through the context.
void drop_regions(QvRenderContext* c) {
    QvRegion_destroy(c->regionA);
    QvRegion_destroy(c->regionB);
    c->regionA = c->regionB = nullptr;
}

// Run after the surface has been recreated: the camera is bound again to the new surface, and both
// regions take the new width and height as bounds. The regions are touched only once the bind has
// succeeded.
int32_t rebind(QvRenderContext* c) {
    QvCamera_unbind(&c->camera);
    int32_t rc = QvCamera_bind(&c->camera, &c->surface);
    if (rc != 0) return rc;
    set_whole(c->regionA, c->surface.width, c->surface.height);
    set_whole(c->regionB, c->surface.width, c->surface.height);
    QvRenderContext_markChanged(c);
    return 0;
}

// The high byte of a layer id is its priority: 0x0301 has priority 3. The low byte only tells
// layers of one priority apart.
uint8_t priority(uint16_t id) { return static_cast<uint8_t>(id >> 8); }

// Frees the list records only. The nodes they point to are not freed here.
void free_members(QvLayer* l) {
    while (l->nodes != nullptr) {
        QvLayerMember* m = l->nodes;
        l->nodes = m->next;
        qvFree(m);
    }
}

// Frees what was taken out of the layers while they were walked.
void free_left_members(QvRenderContext* c) {
    // Walks by the address of the link, so that unlinking the head needs no special case. The link
    // moves on only past an entry that is kept; after a removal it already refers to the next one.
    for (QvLayer** link = &c->layers; *link != nullptr;) {
        QvLayer* l = *link;
        if (l->removed) {
            *link = l->next;
            free_members(l);
            qvFree(l);
            continue;
        }
        for (QvLayerMember** m = &l->nodes; *m != nullptr;) {
            QvLayerMember* member = *m;
            // A null node marks a record whose node was detached during a walk.
            if (member->node != nullptr) {
                m = &member->next;
                continue;
            }
            *m = member->next;
            qvFree(member);
        }
        link = &l->next;
    }
    c->leftMembers = 0;
}

// Walks nest, for instance when a listener called in an update starts a render. While the count is
// above zero, removals only mark their records, so the next pointers held by the outer loops stay
// good.
void begin_walk(QvRenderContext* c) { ++c->walking; }

// What nodes taken out during a walk covered is drawn again: the whole surface.
void apply_pending_redraw(QvRenderContext* c) {
    // Held back until no walk is running: render_pass iterates regionA and empties it at the end,
    // so a request written there during the pass would be lost. update_context calls this after
    // its own walk.
    if (c->redrawWhole == 0 || c->walking != 0) return;
    c->redrawWhole = 0;
    // A fixed region belongs to whoever set it, so only the change mark is raised in that mode.
    if (c->regionMode != QV_REGION_MODE_FIXED) set_whole(c->regionA, c->surface.width, c->surface.height);
    QvRenderContext_markChanged(c);
}

void end_walk(QvRenderContext* c) {
    // Only the outermost walk frees the marked records; an inner one would pull them from under
    // the loops around it.
    if (--c->walking == 0 && c->leftMembers != 0) free_left_members(c);
}

}  // namespace

namespace {

// The context over a surface just made: on failure nothing of it stays, not even as the
// current render context.
int32_t context_init_over_surface(QvRenderContext* c) {
    // init_context makes the context current before its regions exist, so a failure there has to
    // take that back too.
    int32_t rc = init_context(c);
    if (rc != 0) {
        free_listeners(&c->node);
        drop_regions(c);
        QvSurface_destroy(&c->surface);
        if (s_current_context == c) s_current_context = nullptr;
    }
    return rc;
}

}  // namespace

int32_t QvRenderContext_createWindow(QvRenderContext* c, int32_t width, int32_t height, void* window, void* display) {
    if (c == nullptr) return kContextArgument;
    // Zeroing gives the hold and walk counts, the ending and the registered mark their starting
    // values. It must not be done to a live context, and fields such as owned have to be set after
    // this call.
    std::memset(static_cast<void*>(c), 0, sizeof *c);
    int32_t rc = QvSurface_createWindow(&c->surface, width, height, window, display);
    return rc != 0 ? rc : context_init_over_surface(c);
}

int32_t QvRenderContext_createPixmap(QvRenderContext* c, int32_t width, int32_t height, void* window, void* display,
                                     int32_t mode, void* buffer) {
    if (c == nullptr) return kContextArgument;
    std::memset(static_cast<void*>(c), 0, sizeof *c);
    int32_t rc = QvSurface_createPixmap(&c->surface, width, height, window, display, mode, buffer);
    return rc != 0 ? rc : context_init_over_surface(c);
}

// Tears down the contents but does not free the structure itself; give_back_now does that for an
// owned context.
void QvRenderContext_destroy(QvRenderContext* c) {
    if (c == nullptr) return;
    if (c->held != 0) {
        // While someone holds the context, only the wish is recorded and the last release carries
        // it out. An ending already recorded stays, so a give-back is not downgraded to a plain
        // destroy.
        if (c->ending == 0) c->ending = QV_CONTEXT_END_DESTROY;
        return;
    }
    // Comes first because unregistering still works on the surface, turning its presenting off.
    if (c->registered) QvEngine_unregisterContext(c);
    while (c->layers != nullptr) {
        QvLayer* l = c->layers;
        c->layers = l->next;
        free_members(l);
        qvFree(l);
    }
    c->currentRect = nullptr;
    drop_regions(c);
    // The camera was bound to the surface, so it lets go before the surface is destroyed.
    QvCamera_unbind(&c->camera);
    QvSurface_destroy(&c->surface);
    if (s_current_context == c) s_current_context = nullptr;
    free_listeners(&c->node);
    c->node.cls = nullptr;
}

namespace {

void give_back_now(QvRenderContext* c, void (*destroy)(void*, void*, QvRenderContext*), void* user, void* arg) {
    if (destroy != nullptr) {
        // The callback takes over the ending of the context, so the context leaves the registry
        // first and input can no longer find it.
        if (c->registered) QvEngine_unregisterContext(c);
        destroy(user, arg, c);
        return;
    }
    QvRenderContext_destroy(c);
    // Only the memory of an owned context is freed; otherwise the structure belongs to the caller.
    if (c->owned) qvFree(c);
}

}  // namespace

// Ends the context through the callback when there is one, and by destroying it when there is
// none. If it is held, the callback and its two arguments are stored for the last release,
// replacing a plain destroy recorded earlier.
void QvRenderContext_giveBack(QvRenderContext* c, void (*destroy)(void*, void*, QvRenderContext*), void* user, void* arg) {
    if (c == nullptr) return;
    if (c->held != 0) {
        c->ending = QV_CONTEXT_END_GIVE_BACK;
        c->givenBackTo = destroy;
        c->givenBackUser = user;
        c->givenBackArg = arg;
        return;
    }
    give_back_now(c, destroy, user, arg);
}

// Each hold needs its own release. Between the two, destroy and give-back only leave a record, so
// the context's memory stays usable while listeners run.
void QvRenderContext_hold(QvRenderContext* c) {
    if (c != nullptr) ++c->held;
}

// The last release may destroy and even free the context, so a caller must not touch it afterwards
// unless it knows that no ending was recorded.
void QvRenderContext_release(QvRenderContext* c) {
    if (c == nullptr || c->held == 0 || --c->held != 0 || c->ending == 0) return;
    uint8_t ending = c->ending;
    // Cleared before the ending is carried out, so that it runs once.
    c->ending = 0;
    if (ending == QV_CONTEXT_END_GIVE_BACK) give_back_now(c, c->givenBackTo, c->givenBackUser, c->givenBackArg);
    else QvRenderContext_destroy(c);
}

// A failed recreation returns before rebind, leaving camera and regions as they were.
int32_t QvRenderContext_resizeWindow(QvRenderContext* c, int32_t width, int32_t height) {
    if (c == nullptr) return kContextArgument;
    int32_t rc = QvSurface_recreateWindow(&c->surface, width, height);
    if (rc != 0) return rc;
    return rebind(c);
}

int32_t QvRenderContext_resizePixmap(QvRenderContext* c, int32_t width, int32_t height, int32_t mode, void* buffer) {
    if (c == nullptr) return kContextArgument;
    int32_t rc = QvSurface_recreatePixmap(&c->surface, width, height, mode, buffer);
    if (rc != 0) return rc;
    return rebind(c);
}

// The position is where the surface lies in pointer coordinates; QvEngine_findRenderContextAt
// subtracts it to get local ones.
void QvRenderContext_setPosition(QvRenderContext* c, int32_t x, int32_t y) {
    if (c == nullptr) return;
    c->surface.x = x;
    c->surface.y = y;
}

QvSurface* QvRenderContext_getSurface(QvRenderContext* c) { return c != nullptr ? &c->surface : nullptr; }
const QvRect* QvRenderContext_currentRect(const QvRenderContext* c) { return c != nullptr ? c->currentRect : nullptr; }

// Layers removed during a walk are still linked but are passed over, so their id can be used again
// at once. A null context gives null, which several callers below rely on as their own null check.
QvLayer* QvRenderContext_findLayer(QvRenderContext* c, uint16_t id) {
    if (c == nullptr) return nullptr;
    for (QvLayer* l = c->layers; l != nullptr; l = l->next)
        if (l->id == id && !l->removed) return l;
    return nullptr;
}

// Ids are unique among the live layers. In the code below, type 1 layers are updated and drawn,
// while types 0 and 1 both add to the dirty region.
int32_t QvRenderContext_addLayer(QvRenderContext* c, uint16_t id, uint32_t type) {
    if (c == nullptr || type >= 255) return kContextArgument;
    if (QvRenderContext_findLayer(c, id) != nullptr) return kContextFailed;
    auto* layer = static_cast<QvLayer*>(qvCalloc(1, sizeof(QvLayer)));
    if (layer == nullptr) return kContextFailed;
    layer->id = id;
    layer->type = type;
    layer->visible = 1;
    uint8_t p = priority(id);
    // The list runs from high priority to low. A layer whose priority is equal to or above the
    // head's becomes the new head.
    if (c->layers == nullptr || priority(c->layers->id) <= p) {
        layer->next = c->layers;
        c->layers = layer;
    } else {
        // Steps past every layer of at least this priority, so the new one lands behind its
        // equals: with priorities 5, 3, 3 in the list, another 3 goes to the end and a 4 goes
        // right after the 5.
        QvLayer* after = c->layers;
        while (after->next != nullptr && priority(after->next->id) >= p) after = after->next;
        layer->next = after->next;
        after->next = layer;
    }
    QvRenderContext_markChanged(c);
    return 0;
}

int32_t QvRenderContext_removeLayer(QvRenderContext* c, uint16_t id) {
    if (c == nullptr) return kContextFailed;
    for (QvLayer** link = &c->layers; *link != nullptr; link = &(*link)->next) {
        QvLayer* l = *link;
        if (l->id != id || l->removed) continue;
        // A loop further up the stack may be standing on this layer or one of its members. The
        // records stay linked, and the cleared nodes make that loop skip what is left; end_walk
        // frees them later.
        if (c->walking != 0) {
            l->removed = 1;
            l->visible = 0;
            for (QvLayerMember* m = l->nodes; m != nullptr; m = m->next) m->node = nullptr;
            c->leftMembers = 1;
        } else {
            *link = l->next;
            free_members(l);
            qvFree(l);
        }
        QvRenderContext_markChanged(c);
        return 0;
    }
    return kContextFailed;
}

// Removes every layer whose id has the given high byte, and fails if there is none.
int32_t QvRenderContext_removeLevelLayers(QvRenderContext* c, uint8_t level) {
    if (c == nullptr) return kContextFailed;
    bool any = false;
    for (QvLayer* l = c->layers; l != nullptr;) {
        // Taken before the removal, which frees the layer when no walk is running.
        QvLayer* next = l->next;
        if (priority(l->id) == level && !l->removed) {
            QvRenderContext_removeLayer(c, l->id);
            any = true;
        }
        l = next;
    }
    if (!any) return kContextFailed;
    // During a walk the request waits in redrawWhole, since render_pass may be using regionA at
    // this moment.
    if (c->walking != 0) c->redrawWhole = 1;
    else set_whole(c->regionA, c->surface.width, c->surface.height);
    return 0;
}

int32_t QvRenderContext_setLayerVisible(QvRenderContext* c, uint16_t id, int32_t on) {
    QvLayer* layer = QvRenderContext_findLayer(c, id);
    if (layer == nullptr) return kContextFailed;
    layer->visible = on != 0 ? 1 : 0;
    QvRenderContext_markChanged(c);
    return 0;
}

int32_t QvRenderContext_getLayerType(QvRenderContext* c, uint16_t id, uint32_t* type) {
    QvLayer* layer = QvRenderContext_findLayer(c, id);
    if (layer == nullptr || type == nullptr) return kContextFailed;
    *type = layer->type;
    return 0;
}

// A node may be in one layer of a context at a time, so all layers are searched first. A record
// emptied during a walk no longer matches, which lets a node be detached and attached again within
// the same walk.
int32_t QvRenderContext_attachToLayer(QvRenderContext* c, QvRenderNode* node, uint16_t id) {
    if (node == nullptr) return kContextArgument;
    if (c == nullptr) return kContextFailed;
    for (QvLayer* l = c->layers; l != nullptr; l = l->next)
        for (QvLayerMember* m = l->nodes; m != nullptr; m = m->next)
            if (m->node == node) return kContextFailed;
    QvLayer* layer = QvRenderContext_findLayer(c, id);
    if (layer == nullptr) return kContextFailed;
    auto* m = static_cast<QvLayerMember*>(qvMalloc(sizeof(QvLayerMember)));
    if (m == nullptr) return QV_ERR_MEMORY;
    m->node = node;
    // New members go to the head of the list, so they are visited before the older ones in updates
    // and drawing.
    m->next = layer->nodes;
    layer->nodes = m;
    QvRenderContext_markChanged(c);
    return 0;
}

// Uses layer 0 and creates it with type 0 when it does not exist yet. A null context is turned
// away by addLayer.
int32_t QvRenderContext_attach(QvRenderContext* c, QvRenderNode* node) {
    if (QvRenderContext_findLayer(c, 0) == nullptr) {
        int32_t rc = QvRenderContext_addLayer(c, 0, 0);
        if (rc != 0) return rc;
    }
    return QvRenderContext_attachToLayer(c, node, 0);
}

int32_t QvRenderContext_detachFromLayer(QvRenderContext* c, QvRenderNode* node, uint16_t id) {
    QvLayer* layer = QvRenderContext_findLayer(c, id);
    if (layer == nullptr || node == nullptr) return kContextFailed;
    for (QvLayerMember** link = &layer->nodes; *link != nullptr; link = &(*link)->next)
        if ((*link)->node == node) {
            // What the node covered must be drawn again.
            QvLayerMember* m = *link;
            // During a walk the record has to stay linked and regionA may be under iteration, so
            // the node's area is not collected. The whole surface is asked for instead, once the
            // walks are over.
            if (c->walking != 0) {
                m->node = nullptr;
                c->leftMembers = 1;
                c->redrawWhole = 1;
            } else {
                // Collected while the node can still be asked for its area; after this call the
                // context no longer knows the node.
                QvRenderNode_collectRegion(node, c->regionA, 0);
                *link = m->next;
                qvFree(m);
            }
            QvRenderContext_markChanged(c);
            return 0;
        }
    return kContextFailed;
}

int32_t QvRenderContext_detach(QvRenderContext* c, QvRenderNode* node) { return QvRenderContext_detachFromLayer(c, node, 0); }

// Moves the existing record to the head of its list without allocating, so the node becomes the
// first one its layer visits.
int32_t QvRenderContext_raiseInLayer(QvRenderContext* c, QvRenderNode* node, uint16_t id) {
    QvLayer* layer = c != nullptr ? QvRenderContext_findLayer(c, id) : nullptr;
    if (layer == nullptr || node == nullptr) return kContextFailed;
    for (QvLayerMember** link = &layer->nodes; *link != nullptr; link = &(*link)->next)
        if ((*link)->node == node) {
            QvLayerMember* m = *link;
            *link = m->next;
            m->next = layer->nodes;
            layer->nodes = m;
            return 0;
        }
    return kContextFailed;
}

// Bit 0 is the one render_pass, update_context and QvEngine_isChanged look at; the other bits are
// left alone.
void QvRenderContext_markChanged(QvRenderContext* c) {
    if (c != nullptr) c->node.changeMark |= 1;
}

// Only root nodes are layer members, so the parents are climbed first and the root is then looked
// up. The answer is 1 when every node on the way is shown and the root's layer is visible and of
// type 1.
int32_t QvRenderContext_isDrawnNode(const QvRenderContext* c, const QvRenderNode* node) {
    if (c == nullptr || node == nullptr) return 0;
    const QvRenderNode* top = node;
    for (uint32_t depth = 0;; ++depth) {
        if (!QvRenderNode_isShown(top)) return 0;  // under a hidden node: not drawn
        // The limit of 256 steps keeps the climb finite even if the parent links form a loop.
        if (top->parent == nullptr || depth == 256) break;
        top = top->parent;
    }
    for (const QvLayer* l = c->layers; l != nullptr; l = l->next)
        for (const QvLayerMember* m = l->nodes; m != nullptr; m = m->next)
            if (m->node == top) return l->visible && l->type == 1 ? 1 : 0;
    return 0;
}

void QvRenderContext_setClearColor(QvRenderContext* c, const uint8_t rgba[4]) {
    if (c == nullptr || rgba == nullptr) return;
    // The colour is stored in the form render_pass hands to glClearColorx.
    QvEngine_bytesToColor(rgba, c->clearColor);
    QvRenderContext_markChanged(c);
}

void QvRenderContext_setClearEnabled(QvRenderContext* c, int32_t on) {
    if (c == nullptr) return;
    if (on != 0) c->flags |= QV_CONTEXT_CLEAR;
    else c->flags &= static_cast<uint8_t>(~QV_CONTEXT_CLEAR);
}

int32_t QvRenderContext_setPresent(QvRenderContext* c, int32_t on) {
    if (c == nullptr) return kContextArgument;
    int32_t rc = QvSurface_setPresent(&c->surface, on);
    QvRenderContext_markChanged(c);
    return rc;
}

// The pointer is only stored. While it is set, render_pass adds the node's area to the dirty
// region and sends a clip note for each rectangle, so it has to be reset before the node goes
// away.
void QvRenderContext_setClipNode(QvRenderContext* c, QvRenderNode* node) {
    if (c != nullptr) c->clipNode = node;
}

// The context borrows the texture and does not free it; null takes the background away. The size
// must match the surface exactly, and under PetitGL the format must be the surface's own.
int32_t QvRenderContext_setBackgroundTexture(QvRenderContext* c, QvTextureSurface* t) {
    if (c == nullptr) return kContextArgument;
    if (t != nullptr) {
        bool format_ok = QvEngine_isPetitGL() != 0
                             ? t->format == c->surface.format
                             : (t->format == 2 || t->format == 3 || t->format == 4 || (t->format >= 8 && t->format <= 12));
        if (!format_ok) return QV_ERR_FORMAT;
        if (static_cast<int32_t>(t->width) != c->surface.width || static_cast<int32_t>(t->height) != c->surface.height)
            return kContextArgument;
    }
    c->background = t;
    // The background lies under everything, so the whole surface is dirty, except in fixed mode
    // where the set region stays.
    if (c->regionMode != QV_REGION_MODE_FIXED) set_whole(c->regionA, c->surface.width, c->surface.height);
    QvRenderContext_markChanged(c);
    return 0;
}

int32_t QvRenderContext_setRegion(QvRenderContext* c, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t mode) {
    if (c == nullptr || width <= 0 || height <= 0) return kContextArgument;
    // A fixed region outranks tracking: the request is reported as done and changes nothing.
    if (c->regionMode == QV_REGION_MODE_FIXED && mode == QV_REGION_MODE_TRACKING) return 0;
    // currentRect is set only while a pass is going through the rectangles of regionA, and
    // replacing them then would break that loop.
    if (c->currentRect != nullptr) return kContextState;
    set_rect(c->regionA, x, y, width, height);
    set_rect(c->regionB, x, y, width, height);
    c->regionMode = mode;
    QvRenderContext_markChanged(c);
    return 0;
}

// Returns to the starting mode with both regions covering the surface. The next whole pass
// switches the mode to tracking.
int32_t QvRenderContext_clearRegion(QvRenderContext* c) {
    if (c == nullptr) return kContextArgument;
    if (c->currentRect != nullptr) return kContextState;
    set_whole(c->regionA, c->surface.width, c->surface.height);
    set_whole(c->regionB, c->surface.width, c->surface.height);
    c->regionMode = QV_REGION_MODE_NONE;
    return 0;
}

int32_t QvRenderContext_setDepthRange(QvRenderContext* c, int32_t nearZ, int32_t farZ) {
    if (c == nullptr) return kContextArgument;
    int32_t rc = QvCamera_setDepthRange(&c->camera, nearZ, farZ);
    QvRenderContext_markChanged(c);
    return rc;
}

int32_t QvRenderContext_setCameraMatrix(QvRenderContext* c, const int32_t m[16]) {
    return c != nullptr ? QvCamera_setMatrix(&c->camera, m) : kContextArgument;
}

int32_t QvRenderContext_setCameraTable(QvRenderContext* c, const void* table) {
    return c != nullptr ? QvCamera_setTable(&c->camera, table) : kContextArgument;
}

int32_t QvRenderContext_toCentered(QvRenderContext* c, int32_t x, int32_t y, int32_t* cx, int32_t* cy) {
    if (c == nullptr || cx == nullptr || cy == nullptr) return kContextArgument;
    // Pixels (16.16) from the centre, in the world units of the default camera, in which the
    // surface's height spans height / 16 units.
    *cx = (x - ((c->surface.width / 2) << 16)) / 16;
    *cy = (y - ((c->surface.height / 2) << 16)) / 16;
    return 0;
}

int32_t QvRenderContext_placeNode(QvRenderContext* c, QvRenderNode* node, int32_t x, int32_t y) {
    if (node == nullptr) return kContextArgument;
    int32_t cx = 0, cy = 0;
    int32_t rc = QvRenderContext_toCentered(c, x, y, &cx, &cy);
    if (rc != 0) return rc;
    // Only x and y come from the pixel position, so the node's depth is read first and written
    // back unchanged.
    int32_t z = 0;
    QvRenderNode_getTranslation(node, nullptr, nullptr, &z);
    return QvRenderNode_setTranslation(node, cx, cy, z);
}

// Draws the scene in full, then copies the renderer's 16-bit pixels out as four bytes each. The
// buffer needs width * height * 4 bytes: 3686400 for 1280 by 720.
int32_t QvRenderContext_readPixels(QvRenderContext* c, uint8_t* buffer, uint32_t size) {
    if (c == nullptr || buffer == nullptr) return kContextArgument;
    QvRenderContext_hold(c);
    for (int pass = 0; pass < 2; ++pass) {
        c->flags |= QV_CONTEXT_FORCED;
        // Without the mark render_pass would return before drawing. The flag set above makes
        // QvEngine_getUpdateRect report the whole surface to listeners during the pass.
        QvRenderContext_markChanged(c);
        QvRenderContext_render(c, 1);
        // render_pass leaves the context's own mark set, so it is cleared here after each pass.
        c->node.changeMark &= static_cast<uint8_t>(~1u);
        c->flags &= static_cast<uint8_t>(~QV_CONTEXT_FORCED);
    }
    // Read before the release, which may free the context.
    bool ended = c->ending != 0;
    QvRenderContext_release(c);
    if (ended) return kContextState;  // a listener of the passes ended it
    // Worked out in 64 bits so that the product of a large surface cannot wrap and let a short
    // buffer through.
    uint64_t need = static_cast<uint64_t>(c->surface.width) * static_cast<uint64_t>(c->surface.height) * 4;
    if (size < need) return kContextArgument;
    const uint16_t* pixels = g_uglContext.pixels;
    if (pixels == nullptr) return kContextFailed;
    // The renderer's target may be smaller than the surface (it has at most 2048 columns and
    // rows): its rows are target-wide, and what lies outside it reads as zeros.
    const int32_t tw = g_uglContext.targetWidth, th = g_uglContext.targetHeight;
    uint8_t* out = buffer;
    for (int32_t y = 0; y < c->surface.height; ++y)
        for (int32_t x = 0; x < c->surface.width; ++x, out += 4) {
            if (x >= tw || y >= th) {
                out[0] = out[1] = out[2] = out[3] = 0;
                continue;
            }
            uint16_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(tw) + static_cast<size_t>(x)];
            // Multiplying by 17 spreads 0..15 evenly over 0..255. The pixel 0xF80A becomes 255,
            // 136, 0, 170.
            out[0] = static_cast<uint8_t>((p >> 12) * 17);
            out[1] = static_cast<uint8_t>(((p >> 8) & 0xF) * 17);
            out[2] = static_cast<uint8_t>(((p >> 4) & 0xF) * 17);
            out[3] = static_cast<uint8_t>((p & 0xF) * 17);
        }
    return 0;
}

void QvRenderContext_enableUpdates(QvRenderContext* c) {
    if (c != nullptr) c->flags &= static_cast<uint8_t>(~QV_CONTEXT_NO_UPDATES);
}

// While the flag is set, an update returns 0 at once and notifies nobody; rendering is not stopped
// by it.
void QvRenderContext_disableUpdates(QvRenderContext* c) {
    if (c != nullptr) c->flags |= QV_CONTEXT_NO_UPDATES;
}

int32_t QvRenderContext_getSize(QvRenderContext* c, int32_t* width, int32_t* height) {
    if (c == nullptr) return kContextState;
    if (width != nullptr) *width = c->surface.width;
    if (height != nullptr) *height = c->surface.height;
    return 0;
}

namespace {

// Runs one update over the visible type 1 layers and returns 1 if the context is marked as
// changed. The mark adds up from earlier calls too. The caller must hold the context, because each
// notify may end it.
int32_t update_context(QvRenderContext* c) {
    if ((c->flags & QV_CONTEXT_NO_UPDATES) != 0) return 0;
    notify(&c->node, QV_NOTE_UPDATE_BEGIN);
    // The listeners just called may have ended the context, so ending is looked at again after
    // each stage. An ended context reports no change.
    if (c->ending != 0) return 0;
    begin_walk(c);
    for (QvLayer* l = c->layers; l != nullptr && c->ending == 0; l = l->next) {
        if (!l->visible || l->type != 1) continue;
        for (QvLayerMember* m = l->nodes; m != nullptr; m = m->next) {
            if (m->node == nullptr || !QvRenderNode_isShown(m->node)) continue;
            notify(m->node, QV_NOTE_UPDATE_BEGIN);
            // Tested again because the notify above may have detached this very node.
            if (m->node != nullptr && QvRenderNode_updateSubtree(m->node)) c->node.changeMark |= 1;
        }
    }
    end_walk(c);
    if (c->ending != 0) return 0;
    // Has to follow end_walk, as it does nothing while a walk is open.
    apply_pending_redraw(c);
    notify(&c->node, QV_NOTE_UPDATE_END);
    return c->ending == 0 ? c->node.changeMark & 1 : 0;
}

}  // namespace

// The result is kept in a local because the context may be gone after the release. The context
// must not be null.
int32_t QvRenderContext_update(QvRenderContext* c) {
    QvRenderContext_hold(c);
    int32_t changed = update_context(c);
    QvRenderContext_release(c);
    return changed;
}

// Asks the shown nodes of every layer, whatever its type or visibility, and stops at the first
// that needs a redraw. It sends no notes and changes no marks.
int32_t QvRenderContext_hasPendingChange(QvRenderContext* c) {
    for (QvLayer* l = c->layers; l != nullptr; l = l->next)
        for (QvLayerMember* m = l->nodes; m != nullptr; m = m->next)
            if (m->node != nullptr && QvRenderNode_isShown(m->node) && QvRenderNode_needsRedraw(m->node)) return 1;
    return 0;
}

namespace {

// Draws one frame in four steps: settle the dirty rectangles, tell the clip listeners, draw each
// rectangle, then clear the marks and end the frame. A forced pass covers the whole surface unless
// the region is fixed, and works without scissoring. The caller must hold the context.
int32_t render_pass(QvRenderContext* c, int32_t forced) {
    int32_t w = c->surface.width, h = c->surface.height;
    // Nothing has changed, so nothing is drawn, but the surface's frame is still ended.
    if ((c->node.changeMark & 1) == 0) {
        if ((c->flags & QV_CONTEXT_FORCED) != 0) notify(&c->node, QV_NOTE_FORCED_END);
        QvSurface_endFrame(&c->surface);
        return 0;
    }
    bool whole = forced != 0;
    if (c->firstRender == 0) {
        c->firstRender = 1;
        whole = true;
    } else if (!forced) {
        // A fixed region is drawn as it was set; only the other modes gather rectangles from the
        // nodes.
        if (c->regionMode != QV_REGION_MODE_FIXED) {
            if (c->clipNode != nullptr) QvRenderNode_collectRegion(c->clipNode, c->regionA, 0);
            for (QvLayer* l = c->layers; l != nullptr; l = l->next) {
                if (!l->visible || l->type > 1) continue;
                for (QvLayerMember* m = l->nodes; m != nullptr; m = m->next) {
                    if (m->node == nullptr) continue;
                    // A hidden node still counts while its change mark is set, so that the place
                    // it has just left can be drawn again.
                    if (!QvRenderNode_isShown(m->node) && (m->node->changeMark & 1) == 0) continue;
                    // Once the region reports itself full, the rest of this layer can add nothing
                    // to it.
                    if (QvRenderNode_collectRegion(m->node, c->regionA, 0) == QV_REGION_FULL) break;
                }
            }
        }
        QvRegion_clip(c->regionA);
        // regionA keeps the separate rectangles for drawing, while regionB gets the one box around
        // them for presenting and for QvEngine_getUpdateRect.
        QvRect box = bounding_box(c->regionA);
        set_rect(c->regionB, box.left, box.top, box.right - box.left, box.bottom - box.top);
        // Returns before the camera is begun or a walk is opened, so there is nothing to undo
        // here.
        if (region_empty(c->regionA)) return 0;
    }
    // Forced and first passes replace whatever was collected, and from then on the context tracks
    // its changes.
    if (whole && c->regionMode != QV_REGION_MODE_FIXED) {
        set_whole(c->regionA, w, h);
        set_whole(c->regionB, w, h);
        c->regionMode = QV_REGION_MODE_TRACKING;
    }
    begin_walk(c);
    if (c->clipNode != nullptr)
        for (QvRect* r = QvRegion_head(c->regionA); r != nullptr && c->ending == 0; r = r->next) {
            // Being non-null, this also makes setRegion and clearRegion refuse while the listeners
            // run.
            c->currentRect = r;
            notify(&c->node, QV_NOTE_CLIP_RECT);
        }
    int32_t rc = QvCamera_begin(&c->camera);
    if (rc != 0) {
        // Both must be undone on this path too: a leftover currentRect would block every later
        // region change, and an open walk would keep removed records from ever being freed.
        c->currentRect = nullptr;
        end_walk(c);
        return rc;
    }
    bool petit = QvEngine_isPetitGL() != 0;
    // GL's scissor box counts rows from the bottom of the renderer's surface, which has at
    // most 2048 rows whatever the context's surface asked for.
    int32_t gl_rows = h;
    UEGLint rows = 0;
    if (c->surface.rendererSurface != nullptr &&
        ueglQuerySurface(c->surface.rendererDisplay, c->surface.rendererSurface, UEGL_HEIGHT, &rows) == UEGL_TRUE)
        gl_rows = rows;
    // A listener that ends the context (or its scenario) ends the pass there.
    for (QvRect* r = QvRegion_head(c->regionA); r != nullptr && c->ending == 0; r = r->next) {
        if (r->right <= r->left || r->bottom <= r->top) continue;
        // Listeners see a copy through currentRect, so the pointer does not lead into the region's
        // own list.
        c->rectCopy = *r;
        c->currentRect = &c->rectCopy;
        if (!forced) {
            // Rectangles count from the top and GL counts from the bottom. With 720 rows, a
            // rectangle from 100 to 300 starts at 720 - 300 = 420 and is 200 high. The scissor
            // also confines the glClear calls below to this rectangle.
            glScissor(r->left, gl_rows - r->bottom, r->right - r->left, r->bottom - r->top);
            glEnable(GL_SCISSOR_TEST);
            c->flags |= QV_CONTEXT_SCISSOR;
        }
        bool clear = (c->flags & QV_CONTEXT_CLEAR) != 0;
        // PetitGL draws the background texture by its texels, which may be translucent: the
        // clear colour is laid under them.
        if (clear && (c->background == nullptr || petit)) {
            glClearColorx(c->clearColor[0], c->clearColor[1], c->clearColor[2], c->clearColor[3]);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        if (c->background != nullptr) {
            // The background is laid down unblended and without a depth test, and with GL_REPLACE
            // its texels are not tinted by the current colour. The depth clear afterwards lets
            // every node draw over it, and the state is then put back for the nodes.
            glDisable(GL_BLEND);
            if (!petit) glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
            glDisable(GL_DEPTH_TEST);
            QvCamera_drawBackground(&c->camera, c->background, 0);
            glClear(GL_DEPTH_BUFFER_BIT);
            glEnable(GL_DEPTH_TEST);
            if (!petit) glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            glEnable(GL_BLEND);
        }
        notify(&c->node, QV_NOTE_RECT);
        // Runs once for every dirty rectangle, so a node may get several draw notes in a frame.
        // The list order puts the layer of highest priority first.
        for (QvLayer* l = c->layers; l != nullptr && c->ending == 0; l = l->next) {
            if (!l->visible || l->type != 1) continue;
            QvSurface_beginDrawing(&c->surface);
            for (QvLayerMember* m = l->nodes; m != nullptr && c->ending == 0; m = m->next)
                if (m->node != nullptr && QvRenderNode_isShown(m->node)) notify(m->node, QV_NOTE_DRAW);
            QvSurface_endDrawing(&c->surface);
        }
    }
    // Undone after the loop rather than per rectangle, since each round sets its own scissor box.
    glDisable(GL_SCISSOR_TEST);
    c->flags &= static_cast<uint8_t>(~QV_CONTEXT_SCISSOR);
    if (c->ending == 0) notify(&c->node, QV_NOTE_PASS_END);
    c->currentRect = nullptr;
    QvCamera_end(&c->camera);
    if (forced && c->ending == 0) notify(&c->node, QV_NOTE_FORCED_END);
    // What was drawn is no longer changed.
    for (QvLayer* l = c->layers; l != nullptr; l = l->next)
        for (QvLayerMember* m = l->nodes; m != nullptr; m = m->next)
            if (m->node != nullptr) QvRenderNode_clearSubtreeMarks(m->node);
    // Comes after the last loop over the layers, because it may free records and whole layers.
    end_walk(c);
    // The renderer is given the drawn box before the frame is ended.
    uglSetDirtyRegion(c->regionB);
    QvSurface_endFrame(&c->surface);
    if (c->regionMode != QV_REGION_MODE_FIXED) {
        // The next pass then collects only new changes. regionB is kept, so the last drawn box can
        // still be asked for.
        QvRegion_clear(c->regionA);
        if (c->regionA->state == 2) c->regionA->state = 1;
    }
    return 0;
}

}  // namespace

// Holds the context for the whole pass, so an ending asked for by a listener takes effect only
// after render_pass has finished with it.
int32_t QvRenderContext_render(QvRenderContext* c, int32_t forced) {
    if (c == nullptr) return kContextArgument;
    QvRenderContext_hold(c);
    int32_t rc = render_pass(c, forced);
    QvRenderContext_release(c);
    return rc;
}

// ---- registry ----------------------------------------------------------------------------------------

int32_t QvEngine_registerContext(QvRenderContext* c) {
    if (c == nullptr) return kContextArgument;
    if (c->registered) return 0;
    // Added at the head, so where surfaces overlap the context registered last gets the pointer.
    c->nextRegistered = s_registry;
    s_registry = c;
    c->registered = 1;
    QvSurface_setWindow(&c->surface, c->surface.window, c->surface.display);
    QvSurface_setPresent(&c->surface, 1);
    return 0;
}

// Works through the address of each link, so the head needs no special case. A null or
// unregistered context is not found and gives kContextFailed.
int32_t QvEngine_unregisterContext(QvRenderContext* c) {
    for (QvRenderContext** link = &s_registry; *link != nullptr; link = &(*link)->nextRegistered)
        if (*link == c) {
            *link = c->nextRegistered;
            c->registered = 0;
            c->nextRegistered = nullptr;
            QvSurface_setPresent(&c->surface, 0);
            if (s_current_context == c) s_current_context = nullptr;
            return 0;
        }
    return kContextFailed;
}

QvRenderContext* QvEngine_firstContext() { return s_registry; }
QvRenderContext* QvEngine_currentRenderContext() { return s_current_context; }
void QvEngine_setCurrentRenderContext(QvRenderContext* c) { s_current_context = c; }

// Right and bottom edges are outside: a surface at x = 100 with width 200 takes 100 to 299, and x
// = 150 becomes 50 locally. The outputs are optional, and lx and ly are written only on a hit.
int32_t QvEngine_findRenderContextAt(int32_t x, int32_t y, QvRenderContext** context, int32_t* lx, int32_t* ly) {
    if (context != nullptr) *context = nullptr;
    for (QvRenderContext* c = s_registry; c != nullptr; c = c->nextRegistered) {
        if (c->node.kind != QV_NODE_CONTEXT) continue;
        const QvSurface& s = c->surface;
        if (x >= s.x && x < s.x + s.width && y >= s.y && y < s.y + s.height) {
            if (context != nullptr) *context = c;
            if (lx != nullptr) *lx = x - s.x;
            if (ly != nullptr) *ly = y - s.y;
            return 0;
        }
    }
    return kContextFailed;
}

// ---- input -------------------------------------------------------------------------------------------

namespace {

// Input runs the actions of the scene, which may end the context (or its scenario).
int32_t notify_held(QvRenderContext* c, const uint32_t* note) {
    QvRenderContext_hold(c);
    // The result is copied out before the release, after which the context may no longer exist.
    int32_t rc = QvRenderNode_notify(&c->node, note);
    QvRenderContext_release(c);
    return rc;
}

}  // namespace

// A point over no registered context is ignored and returns 0. The note carries local coordinates
// in 16 bits.
int32_t QvEngine_pointerButton(uint32_t device, uint32_t state, int32_t x, int32_t y) {
    QvRenderContext* c = nullptr;
    int32_t lx = 0, ly = 0;
    if (QvEngine_findRenderContextAt(x, y, &c, &lx, &ly) != 0) return 0;
    QvPointerButtonNote note{QV_NOTE_POINTER_BUTTON, device, state, static_cast<int16_t>(lx), static_cast<int16_t>(ly)};
    return notify_held(c, reinterpret_cast<const uint32_t*>(&note));
}

namespace {

int32_t pointer(uint32_t type, int32_t x, int32_t y) {
    QvRenderContext* c = nullptr;
    int32_t lx = 0, ly = 0;
    if (QvEngine_findRenderContextAt(x, y, &c, &lx, &ly) != 0) return 0;
    QvPointerNote note{type, static_cast<int16_t>(lx), static_cast<int16_t>(ly)};
    return notify_held(c, reinterpret_cast<const uint32_t*>(&note));
}

}  // namespace

int32_t QvEngine_pointerMove(int32_t x, int32_t y) { return pointer(QV_NOTE_POINTER_MOVE, x, y); }
int32_t QvEngine_pointerDrag(int32_t x, int32_t y) { return pointer(QV_NOTE_POINTER_DRAG, x, y); }

// Keys have no position, so they go to the current render context and are dropped when there is
// none.
int32_t QvEngine_keyPress(uint8_t key) {
    if (s_current_context == nullptr) return 0;
    QvKeyNote note{QV_NOTE_KEY, key};
    return notify_held(s_current_context, reinterpret_cast<const uint32_t*>(&note));
}

int32_t QvEngine_objectEvent(uint32_t value) {
    if (s_current_context == nullptr) return 0;
    QvObjectEventNote note{QV_NOTE_OBJECT_EVENT, value};
    return notify_held(s_current_context, reinterpret_cast<const uint32_t*>(&note));
}

// ---- the instance's render context ------------------------------------------------------------------

namespace {

// Both are bits of the engine's flags. They tell QvEngine_applyWaitingToContext what was set
// before the engine had a context.
constexpr uint32_t kBackgroundWaiting = 0x10000;
constexpr uint32_t kSurfaceWaiting = 0x20000;

}  // namespace

// The rectangle is also kept in viewport, which is all that happens while the engine has no
// context.
int32_t QvEngine_setFixedRegion(QvEngine* e, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (e == nullptr || width <= 0 || height <= 0) return kContextArgument;
    int32_t rc = 0;
    if (e->renderContext != nullptr) rc = QvRenderContext_setRegion(e->renderContext, x, y, width, height, QV_REGION_MODE_FIXED);
    e->viewport[0] = x, e->viewport[1] = y, e->viewport[2] = width, e->viewport[3] = height;
    return rc;
}

int32_t QvEngine_clearFixedRegion(QvEngine* e) {
    if (e == nullptr) return kContextArgument;
    int32_t rc = e->renderContext != nullptr ? QvRenderContext_clearRegion(e->renderContext) : 0;
    e->viewport[0] = e->viewport[1] = 0;
    // A width and height of -1 stand for no rectangle, as they do in QvEngine_getUpdateRect.
    e->viewport[2] = e->viewport[3] = -1;
    return rc;
}

// Gives the box of the last pass in tracking mode, and the whole surface in the other modes or
// during a forced read. Without a context the answer is 0, 0, -1, -1. Any output may be null.
int32_t QvEngine_getUpdateRect(QvEngine* e, int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    QvRenderContext* c = e != nullptr ? e->renderContext : nullptr;
    int32_t r[4] = {0, 0, -1, -1};
    if (c != nullptr) {
        if (c->regionMode == QV_REGION_MODE_TRACKING && (c->flags & QV_CONTEXT_FORCED) == 0) {
            QvRect box = bounding_box(c->regionB);
            r[0] = box.left, r[1] = box.top, r[2] = box.right - box.left, r[3] = box.bottom - box.top;
        } else {
            r[2] = c->surface.width, r[3] = c->surface.height;
        }
    }
    if (x != nullptr) *x = r[0];
    if (y != nullptr) *y = r[1];
    if (width != nullptr) *width = r[2];
    if (height != nullptr) *height = r[3];
    return 0;
}

// Hands out the context's own region, not a copy: it changes with every pass and must not be
// destroyed by the caller.
int32_t QvEngine_getPresentRegion(QvEngine* e, QvRegion** region) {
    if (e == nullptr || e->renderContext == nullptr) return kContextState;
    if (region != nullptr) *region = e->renderContext->regionB;
    return 0;
}

// Copies the pixels into a texture of its own, so the caller keeps its buffer. On failure the new
// texture is released and any previous background stays in use.
int32_t QvEngine_setBackgroundImage(QvEngine* e, uint8_t format, uint32_t rows, uint32_t width, const void* pixels) {
    if (e == nullptr || pixels == nullptr || rows == 0 || width == 0) return kContextArgument;
    auto* t = static_cast<QvTextureSurface*>(qvCalloc(1, sizeof(QvTextureSurface)));
    if (t == nullptr) return QV_ERR_MEMORY;
    int32_t rc = QvTextureSurface_create(t, width, rows, format);
    if (rc == 0) rc = QvSurface_lockBits(&t->base);
    if (rc != 0) {
        QvTextureSurface_release(t);
        qvFree(t);
        return rc;
    }
    // The rows come bottom row first.
    int32_t row_bytes = static_cast<int32_t>(qvRowBytes(format, width));
    // Starting at the last row in memory with a negative step turns the image over. With 3 rows of
    // 8 bytes, the rows are read at offsets 16, 8 and 0.
    const auto* last = static_cast<const uint8_t*>(pixels) + static_cast<size_t>(rows - 1) * row_bytes;
    QvTextureSurface_writePixels(t, 0, 0, -row_bytes, format, last, static_cast<int32_t>(width) << 4,
                                 static_cast<int32_t>(rows) << 4);
    QvSurface_unlockBits(&t->base);
    // The context takes the new image first: one it refuses (another size or format) leaves
    // the previous background where it is.
    if (e->renderContext != nullptr) {
        rc = QvRenderContext_setBackgroundTexture(e->renderContext, t);
        if (rc != 0) {
            QvTextureSurface_release(t);
            qvFree(t);
            return rc;
        }
    }
    // Freed only now, when the context no longer points to it.
    if (e->backgroundImage != nullptr) {
        QvTextureSurface_release(static_cast<QvTextureSurface*>(e->backgroundImage));
        qvFree(e->backgroundImage);
    }
    e->backgroundImage = t;
    if (e->renderContext == nullptr) e->flags |= kBackgroundWaiting;
    return 0;
}

// The context's borrowed pointer is dropped before the texture is freed, or the next pass would
// draw from freed memory. The waiting bit goes as well, since there is nothing left to hand over.
void QvEngine_freeBackgroundImage(QvEngine* e) {
    if (e == nullptr || e->backgroundImage == nullptr) return;
    auto* t = static_cast<QvTextureSurface*>(e->backgroundImage);
    if (e->renderContext != nullptr && e->renderContext->background == t) e->renderContext->background = nullptr;
    QvTextureSurface_release(t);
    qvFree(t);
    e->backgroundImage = nullptr;
    e->flags &= ~kBackgroundWaiting;
}

int32_t QvEngine_setSurfaceParams(QvEngine* e, void* window, void* display) {
    if (e == nullptr) return kContextArgument;
    // Stored even when a context exists, because QvEngine_resizeContext applies them again after
    // the surface has been recreated.
    e->surfaceParams[0] = window;
    e->surfaceParams[1] = display;
    if (e->renderContext == nullptr) {
        e->flags |= kSurfaceWaiting;
        return 0;
    }
    return QvSurface_setWindow(&e->renderContext->surface, window, display);
}

// To be called once the engine has its context. Each waiting bit is cleared as it is handled, so a
// second call does nothing; without a context the bits stay for later.
void QvEngine_applyWaitingToContext(QvEngine* e) {
    QvRenderContext* c = e->renderContext;
    if (c == nullptr) return;
    if ((e->flags & kSurfaceWaiting) != 0) {
        QvSurface_setWindow(&c->surface, e->surfaceParams[0], e->surfaceParams[1]);
        e->flags &= ~kSurfaceWaiting;
    }
    if ((e->flags & kBackgroundWaiting) != 0) {
        QvRenderContext_setBackgroundTexture(c, static_cast<QvTextureSurface*>(e->backgroundImage));
        e->flags &= ~kBackgroundWaiting;
    }
}

int32_t QvEngine_freeze(QvEngine* e) {
    if (e == nullptr) return kContextArgument;
    // Set before the context is looked at, so ticking stops even when the result is kContextFailed
    // for lack of a context.
    e->flags |= QV_ENGINE_NO_TICK;
    if (e->renderContext == nullptr) return kContextFailed;
    QvRenderContext_disableUpdates(e->renderContext);
    return 0;
}

int32_t QvEngine_thaw(QvEngine* e) {
    if (e == nullptr) return kContextArgument;
    e->flags &= ~QV_ENGINE_NO_TICK;
    if (e->renderContext == nullptr) return kContextFailed;
    QvRenderContext_enableUpdates(e->renderContext);
    return 0;
}

int32_t QvEngine_isChanged(QvEngine* e) {
    return e != nullptr && e->renderContext != nullptr ? e->renderContext->node.changeMark & 1 : 0;
}

// The GL work is bracketed by the camera's begin and end, and once begin has succeeded the end is
// reached on every path.
int32_t QvEngine_createTexture(QvEngine* e, int32_t width, int32_t height, uint8_t format, uint32_t, uint32_t* texture) {
    if (e == nullptr || e->renderContext == nullptr || texture == nullptr) return kContextState;
    QvCamera* camera = &e->renderContext->camera;
    int32_t rc = QvCamera_begin(camera);
    if (rc != 0) return rc;
    int32_t internal = 0, pixelFormat = 0, pixelType = 0, opaque = 0;
    // Its outputs are not used further; the call serves to turn away a format before anything is
    // uploaded.
    rc = QvEngine_getPixelFormat(format, &internal, &pixelFormat, &pixelType, &opaque);
    if (rc == 0) rc = QvEngine_uploadTexture(texture, width, height, format, nullptr, nullptr);
    QvCamera_end(camera);
    return rc;
}

int32_t QvEngine_deleteTexture(QvEngine* e, uint32_t texture) {
    if (e == nullptr || e->renderContext == nullptr) return kContextState;
    QvCamera* camera = &e->renderContext->camera;
    int32_t rc = QvCamera_begin(camera);
    if (rc != 0) return rc;
    rc = QvEngine_releaseTexture(&texture, 0, e->renderContext->surface.rendererContext, nullptr, nullptr, nullptr);
    QvCamera_end(camera);
    return rc;
}

// Needs an engine that has a context. The size is changed by the factory's own function when there
// is one, otherwise directly for a window surface; other surfaces are refused.
int32_t QvEngine_resizeContext(QvEngine* e, int32_t width, int32_t height) {
    QvRenderContext* c = e->renderContext;
    // The movies drop what they drew for the old surface, and take the new one's size after.
    int32_t rc = QvEngine_resizeMovies(e, 0, c);
    if (rc < 0) return rc;
    if (e->factoryResize != nullptr) rc = e->factoryResize(e->factoryUser, e->factoryArg, c, width, height);
    else if ((c->surface.flags & QV_SURFACE_WINDOW_DISPLAY) != 0) rc = QvRenderContext_resizeWindow(c, width, height);
    else rc = kContextFailed;
    if (rc == 0) {
        QvEngine_resizeMovies(e, 1, c);
        QvSurface_setWindow(&c->surface, e->surfaceParams[0], e->surfaceParams[1]);
        // The bitmaps' textures belonged to the renderer made before.
        for (QvScenario* s = e->scenarios; s != nullptr && rc == 0; s = s->next) rc = QvChunkTable_reloadImages(s->chunks);
    }
    return rc;
}

// The new mode and size are recorded only after the check and any resize have succeeded, so a
// failure leaves the old values. A context that already has this size is not rebuilt.
int32_t QvEngine_setScreenMode(QvEngine* e, uint32_t mode, int32_t width, int32_t height, uint32_t) {
    if (e == nullptr || (mode != 1 && mode != 2)) return kContextArgument;
    int32_t rc = QvEngine_checkSurfaceSize(width, height, QV_FORMAT_RGBA4444);
    if (rc != 0) return rc;
    QvRenderContext* c = e->renderContext;
    if (c != nullptr && (c->surface.width != width || c->surface.height != height)) {
        rc = QvEngine_resizeContext(e, width, height);
        if (rc != 0) return rc;
    }
    e->screenMode = mode;
    e->screenWidth = static_cast<uint32_t>(width);
    e->screenHeight = static_cast<uint32_t>(height);
    if (mode == 2) QvEngine_resizeMovies(e, 2, c);
    return 0;
}

int32_t QvEngine_getSize(QvEngine* e, int32_t* width, int32_t* height) {
    if (e == nullptr || e->renderContext == nullptr) return kContextState;
    return QvRenderContext_getSize(e->renderContext, width, height);
}

int32_t QvEngine_readPixels(QvEngine* e, uint8_t* buffer, uint32_t size) {
    if (e == nullptr || e->renderContext == nullptr) return kContextState;
    return QvRenderContext_readPixels(e->renderContext, buffer, size);
}
