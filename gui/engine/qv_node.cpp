// Render nodes: the tree, listeners, transform components and walks; entity and group nodes.
#include <cmath>
#include <cstring>

#include "gui/base/qv_arena.h"
#include "gui/base/qv_diag.h"
#include "gui/engine/qv_render.h"
#include "gui/ugl/module/gl/gl.h"

namespace {

// Shared failure answer for null arguments and other refusals without a code of their own. Attach
// and detach use distinct 0x80f8000x codes, and a failed allocation answers QV_ERR_MEMORY.
constexpr int32_t kNodeFailed = static_cast<int32_t>(0x80000000u);

int32_t no_op(QvRenderNode*) { return 0; }
// With a null matrix the transform goes straight onto GL's current matrix, so this op needs the
// push and pop that QvRenderNode_drawSubtree puts around it.
int32_t apply_chain_op(QvRenderNode* node) {
    QvRenderNode_applyTransform(node, nullptr);
    return 0;
}
// A group adds no area of its own: its dirty region is what its children report.
int32_t group_regions(QvRenderNode* node, QvRegion* region, int32_t full) {
    return QvRenderNode_collectChildRegions(node, region, full);
}

// Update and draw do nothing here. The node's transform reaches GL through the third operation,
// which QvRenderNode_drawSubtree picks when its mode is 1.
const QvNodeClass s_transformable{QV_NODE_TRANSFORM_TAG, no_op, no_op, apply_chain_op, nullptr};
const QvNodeClass s_group_class{QV_NODE_CUSTOM_TAG, no_op, no_op, nullptr, group_regions};

int32_t s_renderer_starts = 0;

// Checked once at init because the walks call update, draw and applyChain without testing the
// pointers. A class with a new tag must be added here, or init refuses it.
bool node_class_ok(const QvNodeClass* cls) {
    if (cls == nullptr || cls->update == nullptr || cls->draw == nullptr) return false;
    switch (cls->tag) {
    case QV_NODE_BASIC_TAG: return true;
    case QV_NODE_TRANSFORM_TAG: return cls->applyChain != nullptr;
    case QV_NODE_CUSTOM_TAG: return cls->collectRegion != nullptr;
    default: return false;
    }
}

// Bit 0 says the node changed. Ancestors above the marked node are not told:
// QvRenderNode_needsRedraw finds the mark by walking down from the top.
void mark(QvRenderNode* node) {
    if (node != nullptr) node->changeMark |= 1;
}

// Walks deeper than the stack leave nodes out; that is said, the first time after the
// engine's start-up and then every hundredth time, so a scene that is too deep shows up
// without flooding the output.
uint32_t s_skipReports = 0;
// `skipped` counts the direct children left out; whatever hangs below them is not included.
// Reports 0, 100, 200 and so on are printed.
void note_skipped(const char* walk, uint32_t skipped) {
    if (skipped == 0) return;
    if (s_skipReports++ % 100 == 0)
        qvDebugLog("%s: render tree deeper than %d nodes, %u not visited\n", walk, QV_NODE_WALK_DEPTH, skipped);
}

// Visits `root` and its descendants depth first, in child order, keeping one node a level:
// a tree as deep as the stack is walked whatever its width. `visit` answers false to end the
// walk. The children of nodes at the deepest level are left out and counted.
template <typename Node, typename Visit>
uint32_t visit_tree(Node* root, Visit visit) {
    // level[d] is the node being visited at depth d, so the path back up is in the array and
    // parent links are not needed.
    Node* level[QV_NODE_WALK_DEPTH];
    int depth = 0;
    uint32_t skipped = 0;
    level[0] = root;
    while (depth >= 0) {
        Node* n = level[depth];
        // The node's links are read after the visit. Children the visit attaches to it are
        // therefore walked in the same pass, and the visit must not free the node.
        if (!visit(n)) break;
        if (n->firstChild != nullptr) {
            if (depth + 1 < QV_NODE_WALK_DEPTH) {
                level[++depth] = n->firstChild;
                continue;
            }
            // Siblings at the deepest level are still visited; just their children are counted and
            // passed over.
            for (Node* c = n->firstChild; c != nullptr; c = c->nextSibling) ++skipped;
        }
        // On to the next sibling of this level or of the nearest level above that has one.
        while (depth > 0 && level[depth]->nextSibling == nullptr) --depth;
        // Back at the root the walk is over. The root's own siblings do not belong to the subtree,
        // so its nextSibling is not followed.
        if (depth == 0) break;
        level[depth] = level[depth]->nextSibling;
    }
    return skipped;
}

void draw_child(QvRenderNode* child, int depth);

// Entity nodes draw their children whether shown or not; group nodes only the shown ones.
void draw_children(QvRenderNode* node, bool shown_only, int depth) {
    // The recursion through draw_child adds one for each level, so this test bounds the use of the
    // call stack.
    if (depth >= QV_NODE_WALK_DEPTH) {
        uint32_t n = 0;
        for (QvRenderNode* c = node->firstChild; c != nullptr; c = c->nextSibling) ++n;
        note_skipped("draw", n);
        return;
    }
    // QvRenderNode_attach puts new children at the head, so this order draws the latest attached
    // first: A, B, C attached in turn are drawn C, B, A. QvRenderNode_drawSubtree goes the other
    // way.
    for (QvRenderNode* c = node->firstChild; c != nullptr; c = c->nextSibling) {
        if (shown_only && !QvRenderNode_isShown(c)) continue;
        draw_child(c, depth + 1);
    }
}

// Kinds without a case draw nothing here and their children are not entered. A movie node is a
// leaf for this walk too: its class draws it, and nothing below it is visited.
void draw_child(QvRenderNode* child, int depth) {
    switch (child->kind) {
    case QV_NODE_ENTITY: draw_children(child, false, depth); break;
    case QV_NODE_GROUP: draw_children(child, true, depth); break;
    case QV_NODE_MOVIE2D:
        if (child->cls != nullptr) child->cls->draw(child);  // the Movie2D class draws its player
        break;
    default: break;
    }
}

// Types that differ by 64 share a bit: 104 and 40 both give bit 40. A clear bit proves that no
// listener of the type is present; a set bit means the list has to be searched.
uint64_t listener_bit(uint32_t type) { return uint64_t(1) << (type % 64); }

// The notifications under way, innermost first (the application task only; each frame lives
// on the stack of its notify call).
struct NotifyFrame {
    QvRenderNode* node;  // null once a listener ended the node
    NotifyFrame* outer;
};
NotifyFrame* s_notifying = nullptr;

// Frees the entries taken off while notifications ran.
void free_dead_listeners(QvRenderNode* node) {
    // The type bits and the tail are rebuilt from the surviving entries, which also drops bits
    // left behind by earlier removals. Must run when no notification walks this list, since a walk
    // holds pointers to its entries.
    uint64_t types = 0;
    QvRenderListener* last = nullptr;
    for (QvRenderListener** link = &node->listeners; *link != nullptr;) {
        QvRenderListener* l = *link;
        if (l->callback == nullptr) {
            *link = l->next;
            qvFree(l);
            continue;
        }
        types |= listener_bit(l->type);
        last = l;
        link = &l->next;
    }
    node->listenerTypes = types;
    node->lastListener = last;
    node->deadListeners = 0;
}

// Listener for QV_NOTE_DRAW: the node that received the notification is level 0 of the depth
// count.
int32_t draw_entity(void*, void*, QvRenderNode* node, const uint32_t*) {
    draw_children(node, false, 0);
    return 0;
}

int32_t draw_group(void*, void*, QvRenderNode* node, const uint32_t*) {
    draw_children(node, true, 0);
    return 0;
}

}  // namespace

// Clears the report count, so the first walk that is too deep after a start is reported again.
void QvRenderNode_startup() { s_skipReports = 0; }

// Clears the whole structure, so a node in use has to go through QvRenderNode_term first: its
// links, listeners and chain would otherwise be lost. The class is stored by pointer and must
// outlive the node.
int32_t QvRenderNode_init(QvRenderNode* node, uint16_t kind, const QvNodeClass* cls) {
    if (node == nullptr || !node_class_ok(cls)) return kNodeFailed;
    std::memset(node, 0, sizeof *node);
    node->kind = kind;
    node->cls = cls;
    node->changeMark = 1;
    node->nodeFlags = QV_NODE_ATTACHABLE | QV_NODE_SHOWN;
    // 0x10000 is 1.0 in 16.16 fixed point: unit scale and a quaternion w of 1, which is no
    // rotation. The component bits stay 0, so these defaults are not applied at all.
    node->scale[0] = node->scale[1] = node->scale[2] = 0x10000;
    node->rotation[3] = 0x10000;
    return 0;
}

int32_t QvRenderNode_initTransformable(QvRenderNode* node, uint16_t kind, const QvNodeClass* cls) {
    int32_t rc = QvRenderNode_init(node, kind, cls);
    if (rc == 0) node->components = 0;
    return rc;
}

int32_t QvRenderNode_initDefault(QvRenderNode* node) {
    return QvRenderNode_initTransformable(node, QV_NODE_TRANSFORMABLE, &s_transformable);
}

int32_t QvRenderNode_initEntity(QvRenderNode* node) {
    int32_t rc = QvRenderNode_initTransformable(node, QV_NODE_ENTITY, &s_transformable);
    if (rc != 0) return rc;
    node->entityWords[0] = node->entityWords[1] = node->entityWords[2] = nullptr;
    // The node passes itself as the user value, which is part of what identifies a listener. If
    // this allocation fails the node is otherwise set up and can still be given to
    // QvRenderNode_term.
    return QvRenderNode_addListener(node, QV_NOTE_DRAW, draw_entity, node, nullptr);
}

// Unlinks the node and frees its listeners; the node's own memory stays with the caller. A context
// keeps its children linked.
void QvRenderNode_term(QvRenderNode* node) {
    if (node == nullptr) return;
    if (node->kind != QV_NODE_CONTEXT) QvRenderNode_detachChildren(node);
    if (node->parent != nullptr) QvRenderNode_detach(node);
    QvRenderNode_freeListeners(node);
    // The tree walks test for a null class, so an ended node that is still reached is passed over.
    node->cls = nullptr;
}

void QvRenderNode_freeListeners(QvRenderNode* node) {
    if (node == nullptr) return;
    // Notifications of the node under way end with the listener that ended the node: they
    // read neither its listeners nor the node again.
    for (NotifyFrame* f = s_notifying; f != nullptr; f = f->outer)
        if (f->node == node) f->node = nullptr;
    for (QvRenderListener* l = node->listeners; l != nullptr;) {
        QvRenderListener* next = l->next;
        qvFree(l);
        l = next;
    }
    node->listeners = nullptr;
    node->lastListener = nullptr;
    node->listenerTypes = 0;
    // Notifications ended above return without counting themselves down, so the count is reset
    // here.
    node->notifying = 0;
    node->deadListeners = 0;
}

// The chain array belongs to the node, the nodes it names do not. It has to go here, because
// QvRenderNode_term does not free it.
void QvRenderNode_termEntity(QvRenderNode* node) {
    if (node == nullptr) return;
    qvFree(node->chain);
    node->chain = nullptr;
    node->chainCount = 0;
    QvRenderNode_term(node);
}

// A listener is identified by type, function and user value together; adding the same three again
// just replaces `extra`. An entry taken off during a notification has a null callback and does not
// match, so adding it back makes a new entry.
int32_t QvRenderNode_addListener(QvRenderNode* node, uint32_t type, QvRenderNotifyFn fn, void* user, void* extra) {
    if (node == nullptr || fn == nullptr) return kNodeFailed;
    for (QvRenderListener* l = node->listeners; l != nullptr; l = l->next)
        if (l->type == type && l->callback == fn && l->user == user) {
            l->extra = extra;
            return 0;
        }
    return QvRenderNode_appendListener(node, type, fn, user, extra);
}

// Makes no check for duplicates: the same listener appended twice is called twice. One appended
// while its type is being notified lands at the tail and is reached by that same walk.
int32_t QvRenderNode_appendListener(QvRenderNode* node, uint32_t type, QvRenderNotifyFn fn, void* user, void* extra) {
    if (node == nullptr || fn == nullptr) return kNodeFailed;
    auto* l = static_cast<QvRenderListener*>(qvMalloc(sizeof(QvRenderListener)));
    if (l == nullptr) return QV_ERR_MEMORY;
    *l = QvRenderListener{nullptr, type, fn, user, extra};
    // Listeners are called in the order they were added.
    QvRenderListener** link = &node->listeners;
    // The remembered tail saves walking the list. If it is missing or is not really the last
    // entry, the search starts from the head instead.
    if (node->listeners != nullptr && node->lastListener != nullptr && node->lastListener->next == nullptr)
        link = &node->lastListener->next;
    while (*link != nullptr) link = &(*link)->next;
    *link = l;
    node->lastListener = l;
    node->listenerTypes |= listener_bit(type);
    return 0;
}

// Takes off the first match and fails when there is none.
int32_t QvRenderNode_removeListener(QvRenderNode* node, uint32_t type, QvRenderNotifyFn fn, void* user) {
    if (node == nullptr) return kNodeFailed;
    // The types' bits stay as they are (the next notification of the type clears its bit when
    // it finds no listener): a context holds some four listeners for each movie of its
    // screens, and a walk of the rest of the list at each removal made a screen's unloading
    // quadratic in its movies.
    QvRenderListener* before = nullptr;
    for (QvRenderListener** link = &node->listeners; *link != nullptr; link = &(*link)->next) {
        QvRenderListener* l = *link;
        // The null test on `fn` keeps a null argument from matching entries that were already
        // taken off, whose callback is null.
        if (l->type == type && fn != nullptr && l->callback == fn && l->user == user) {
            if (node->notifying != 0) {
                // A notification walks the list: the entry goes when it has ended.
                l->callback = nullptr;
                node->deadListeners = 1;
                return 0;
            }
            *link = l->next;
            if (node->lastListener == l) node->lastListener = before;
            qvFree(l);
            return 0;
        }
        before = l;
    }
    return kNodeFailed;
}

// The first word of the notification is its type. What the listeners return is ignored, and a node
// without listeners for the type still answers 0.
int32_t QvRenderNode_notify(QvRenderNode* node, const uint32_t* notification) {
    if (node == nullptr || notification == nullptr) return kNodeFailed;
    if ((node->listenerTypes & listener_bit(notification[0])) == 0) return 0;
    // A listener may take itself or any other off the node (an action that drops a movie
    // takes its hooks off the context): entries stay in the list until the walk ends.
    NotifyFrame frame{node, s_notifying};
    // The frame lets QvRenderNode_freeListeners tell this call that its node is gone.
    // Notifications nest when a listener sends another one, so each call links its frame to the
    // one outside it.
    s_notifying = &frame;
    ++node->notifying;
    const uint64_t bit = listener_bit(notification[0]);
    bool held = false;  // a listener of the type's bit is on the node
    for (QvRenderListener* l = node->listeners; l != nullptr && frame.node != nullptr; l = l->next) {
        // Judged by bit and not by type: with 104 being sent, a listener for 40 keeps the shared
        // bit set, or its own notifications would be skipped.
        if (l->callback != nullptr && listener_bit(l->type) == bit) held = true;
        if (l->type == notification[0] && l->callback != nullptr) {
            l->callback(l->user, l->extra, node, notification);
            if (frame.node == nullptr) break;  // a listener ended the node
        }
    }
    // The frame is local to this call and has to leave the chain on both ways out, before the
    // return for an ended node.
    s_notifying = frame.outer;
    if (frame.node == nullptr) return 0;
    // None left of the bit's types (they were taken off): the next notification skips the walk.
    if (!held) node->listenerTypes &= ~bit;
    // Just the outermost notification of the node frees the entries taken off; an outer walk may
    // still stand on one of them.
    if (--node->notifying == 0 && node->deadListeners != 0) free_dead_listeners(node);
    return 0;
}

// The child must be attachable and have no parent, so moving a node takes a detach first. Walking
// up from the parent refuses a loop, including a node attached to itself, which would leave the
// tree walks without an end.
int32_t QvRenderNode_attach(QvRenderNode* parent, QvRenderNode* child) {
    if (parent == nullptr || child == nullptr) return kNodeFailed;
    if ((child->nodeFlags & QV_NODE_ATTACHABLE) == 0) return static_cast<int32_t>(0x80f80003u);
    for (QvRenderNode* p = parent; p != nullptr; p = p->parent)
        if (p == child) return static_cast<int32_t>(0x80f80000u);
    if (child->parent != nullptr) return static_cast<int32_t>(0x80f80001u);
    // New children go to the head of the list, so no walk over the siblings is needed.
    child->nextSibling = parent->firstChild;
    parent->firstChild = child;
    child->parent = parent;
    mark(child);
    mark(parent);
    return 0;
}

int32_t QvRenderNode_detach(QvRenderNode* child) {
    QvRenderNode* parent = child != nullptr ? child->parent : nullptr;
    if (parent == nullptr) return static_cast<int32_t>(0x80f80002u);
    for (QvRenderNode** link = &parent->firstChild; *link != nullptr; link = &(*link)->nextSibling)
        if (*link == child) {
            *link = child->nextSibling;
            break;
        }
    // Cleared so that a later attach starts clean; a loop that detaches as it goes has to read the
    // next sibling beforehand, as QvRenderNode_detachChildren does.
    child->nextSibling = nullptr;
    child->parent = nullptr;
    mark(child);
    mark(parent);
    return 0;
}

void QvRenderNode_detachChildren(QvRenderNode* node) {
    for (QvRenderNode* c = node->firstChild; c != nullptr;) {
        QvRenderNode* next = c->nextSibling;
        // Children that are not attachable stay linked to this node.
        if ((c->nodeFlags & QV_NODE_ATTACHABLE) != 0) QvRenderNode_detach(c);
        c = next;
    }
}

void QvRenderNode_show(QvRenderNode* node) {
    node->nodeFlags |= QV_NODE_SHOWN;
    mark(node);
}

// A hidden node keeps its place in the tree and is still updated. The mark makes the next redraw
// check notice that it has to disappear.
void QvRenderNode_hide(QvRenderNode* node) {
    node->nodeFlags &= static_cast<uint8_t>(~QV_NODE_SHOWN);
    mark(node);
}

bool QvRenderNode_isShown(const QvRenderNode* node) { return (node->nodeFlags & QV_NODE_SHOWN) != 0; }

int32_t QvRenderNode_setTranslation(QvRenderNode* node, int32_t x, int32_t y, int32_t z) {
    node->translation[0] = x, node->translation[1] = y, node->translation[2] = z;
    // Component bits are 1 for translation, 2 for rotation and 4 for scale. A clear bit means the
    // part is neutral and is left out when the transform is applied, so values must be changed
    // through the setters.
    if (x == 0 && y == 0 && z == 0) node->components &= ~1u;
    else node->components |= 1;
    mark(node);
    return 0;
}

int32_t QvRenderNode_setRotation(QvRenderNode* node, int32_t x, int32_t y, int32_t z, int32_t w) {
    node->rotation[0] = x, node->rotation[1] = y, node->rotation[2] = z, node->rotation[3] = w;
    // w is the cosine of half the angle, so 1.0 alone identifies no rotation and x, y, z need no
    // test.
    if (w == 0x10000) node->components &= ~2u;
    else node->components |= 2;
    mark(node);
    return 0;
}

int32_t QvRenderNode_setRotationAxis(QvRenderNode* node, int32_t angle, int32_t x, int32_t y, int32_t z) {
    QvVec3 axis{x, y, z};
    QvQuat q{};
    if (qvQuatFromAxisAngle(&q, &axis, angle) == nullptr) return kNodeFailed;
    return QvRenderNode_setRotation(node, q.x, q.y, q.z, q.w);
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

// Applies translation, rotation, then scale. As GL multiplies on the right, a point is scaled
// first, then turned, then moved. Both branches must keep the same order, or projected positions
// would part from what is drawn.
void QvRenderNode_applyTransform(const QvRenderNode* node, QvMat4* m) {
    const int32_t* t = node->translation;
    const int32_t* r = node->rotation;
    const int32_t* s = node->scale;
    if (m == nullptr) {
        if ((node->components & 1) != 0) glTranslatex(t[0], t[1], t[2]);
        if ((node->components & 2) != 0) {
            // The angle is twice the arc cosine of w: w = 0 gives a half turn. The vector part
            // serves as the axis without being scaled to length 1, because glRotate normalizes it.
            int32_t angle = 2 * acosx(r[3]);
            glRotatex(angle, r[0], r[1], r[2]);
        }
        if ((node->components & 4) != 0) glScalex(s[0], s[1], s[2]);
        return;
    }
    if ((node->components & 1) != 0) qvMat4Translate(m, m, t[0], t[1], t[2]);
    if ((node->components & 2) != 0) {
        QvQuat q{r[0], r[1], r[2], r[3]};
        QvMat4 rotation;
        qvMat4FromQuat(&rotation, &q);
        qvMat4Multiply(m, m, &rotation);
    }
    if ((node->components & 4) != 0) qvMat4Scale(m, m, s[0], s[1], s[2]);
}

// Updates parents before their children, hidden nodes included. The mark is read after the node's
// own update, so a change made by that update counts. Marks stay set for the draw.
int32_t QvRenderNode_updateSubtree(QvRenderNode* node) {
    int32_t changed = 0;
    uint32_t skipped = visit_tree(node, [&](QvRenderNode* n) {
        if (n->cls != nullptr) n->cls->update(n);
        if ((n->changeMark & 1) != 0) changed = 1;
        return true;
    });
    note_skipped("update", skipped);
    return changed;
}

int32_t QvRenderNode_drawSubtree(QvRenderNode* node, int32_t mode) {
    if (node == nullptr) return kNodeFailed;
    // Entries are nodes to draw; a null entry pops the matrix of the node drawn before it.
    QvRenderNode* stack[2 * QV_NODE_WALK_DEPTH];
    int depth = 0;
    uint32_t skipped = 0;
    glEnableClientState(GL_VERTEX_ARRAY);
    stack[depth++] = node;
    while (depth > 0) {
        QvRenderNode* n = stack[--depth];
        if (n == nullptr) {
            glPopMatrix();
            continue;
        }
        glPushMatrix();
        if (n->cls != nullptr) {
            if (mode == 1 && n->cls->tag == QV_NODE_TRANSFORM_TAG) n->cls->applyChain(n);
            else n->cls->draw(n);
        }
        // Just bit 0 goes; other marks stay until QvRenderNode_clearSubtreeMarks. Hidden nodes are
        // not reached, so theirs stay as well.
        n->changeMark &= static_cast<uint8_t>(~1u);
        // The marker lies below the children, so the node's matrix is popped once its whole
        // subtree has been drawn and the children inherit its transform. It takes the slot the
        // node has just left, so it needs no room check.
        stack[depth++] = nullptr;
        // The stack reverses the list: children attached as A, B, C are listed C, B, A and drawn
        // A, B, C, which puts the latest on top.
        for (QvRenderNode* c = n->firstChild; c != nullptr; c = c->nextSibling) {
            if (!QvRenderNode_isShown(c)) continue;
            if (depth < 2 * QV_NODE_WALK_DEPTH - 1) stack[depth++] = c;
            else ++skipped;
        }
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    note_skipped("draw", skipped);
    return 0;
}

// Answers 1 at the first node with mark bit 0 or 1 set. Hidden nodes count, and a root that is not
// attachable answers 0 whatever its subtree holds.
int32_t QvRenderNode_needsRedraw(const QvRenderNode* node) {
    if ((node->nodeFlags & QV_NODE_ATTACHABLE) == 0) return 0;
    int32_t answer = 0;
    uint32_t skipped = visit_tree(node, [&](const QvRenderNode* n) {
        if ((n->changeMark & 3) != 0) answer = 1;
        return answer == 0;
    });
    note_skipped("redraw check", skipped);
    return answer;
}

void QvRenderNode_clearSubtreeMarks(QvRenderNode* node) {
    uint32_t skipped = visit_tree(node, [](QvRenderNode* n) {
        n->changeMark = 0;
        return true;
    });
    note_skipped("mark clearing", skipped);
}

int32_t QvRenderNode_collectRegion(QvRenderNode* node, QvRegion* region, int32_t full) {
    if (node == nullptr || region == nullptr) return kNodeFailed;
    if (node->cls != nullptr && node->cls->tag == QV_NODE_CUSTOM_TAG)
        return node->cls->collectRegion != nullptr ? node->cls->collectRegion(node, region, full) : 0;
    // Nodes without a region function of their own cannot say what they touch, so they claim the
    // whole surface.
    QvRegion_addRect(region, 0, 0, region->width, region->height);
    return QV_REGION_FULL;
}

// Once one child claims the whole surface the others can add nothing, so the loop stops there.
int32_t QvRenderNode_collectChildRegions(QvRenderNode* node, QvRegion* region, int32_t full) {
    for (QvRenderNode* c = node->firstChild; c != nullptr; c = c->nextSibling)
        if (QvRenderNode_collectRegion(c, region, full) == QV_REGION_FULL) return QV_REGION_FULL;
    return 0;
}

// Keeps a copy of the list but does not own the nodes in it, which must live as long as the chain
// is used. The copy is made before the old array is freed: a failed allocation leaves the old
// chain in force. A count of 0 still stores an array, which makes the chain an identity rather
// than no chain.
int32_t QvRenderNode_setChain(QvRenderNode* node, QvRenderNode* const* list, uint32_t count) {
    if (node == nullptr) return kNodeFailed;
    auto* copy = static_cast<QvRenderNode**>(qvMalloc(sizeof(QvRenderNode*) * (count != 0 ? count : 1)));
    if (copy == nullptr) return QV_ERR_MEMORY;
    for (uint32_t i = 0; i < count; ++i) copy[i] = list[i];
    qvFree(node->chain);
    node->chain = copy;
    node->chainCount = count;
    return 0;
}

// The first entry is the outermost transform, and null entries are skipped.
void QvRenderNode_applyChain(QvRenderNode* const* list, uint32_t count, QvMat4* matrix) {
    qvMat4Identity(matrix);
    for (uint32_t i = 0; i < count; ++i)
        if (list[i] != nullptr) QvRenderNode_applyTransform(list[i], matrix);
}

int32_t QvRenderNode_isChainChanged(QvRenderNode* const* list, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        if (list[i] != nullptr && (list[i]->changeMark & 1) != 0) return 1;
    return 0;
}

// Finds the pixel where the node's local origin lands. A stored chain replaces the node's own
// transform, so the chain has to include the node if its transform is to count.
int32_t QvRenderNode_projectOrigin(QvRenderNode* node, const QvCamera* camera, int32_t* x, int32_t* y, int32_t* depth) {
    if (node == nullptr) return kNodeFailed;
    if (camera == nullptr) camera = QvCamera_getActive();
    if (camera == nullptr || camera->surface == nullptr) return kNodeFailed;
    QvMat4 chain;
    if (node->chain != nullptr) QvRenderNode_applyChain(node->chain, node->chainCount, &chain);
    else QvRenderNode_applyChain(&node, 1, &chain);
    QvMat4 m;
    qvMat4Multiply(&m, &camera->matrix, &chain);
    // The origin is the point (0, 0, 0, 1), so its transformed position is simply the last column
    // of the matrix.
    int64_t cx = m.m[12], cy = m.m[13], cz = m.m[14], cw = m.m[15];
    int64_t w = camera->surface->width, h = camera->surface->height;
    int32_t px = 0, py = 0, pz = -UGL_ONE;
    // With w at 0 or below the point is not in front of the camera and the division has no
    // meaning; the result stays 0, 0 with depth -UGL_ONE.
    if (cw > 0) {
        // (ndc + 1) / 2 of the surface, rounded to the nearest pixel: floor(v + 1/2), also
        // for the points left of or below the surface, where a division toward 0 would
        // round up.
        auto nearest = [cw](int64_t size, int64_t c) {
            // For size 480 and c = 0, n / d is 962 / 4, giving pixel 240. With size 100, cw = 100
            // and c = -102, n is -200 and d is 400: the result is -1, where plain division would
            // give 0.
            int64_t n = size * (c + cw) * 2 + 2 * cw, d = 4 * cw;
            return static_cast<int32_t>(n >= 0 ? n / d : -((-n + d - 1) / d));
        };
        px = nearest(w, cx);
        py = nearest(h, cy);
        pz = static_cast<int32_t>((cz << 16) / cw);
    }
    // The node keeps 16-bit coordinates; callers that pass `x` and `y` get the full 32-bit values.
    node->projectedX = static_cast<int16_t>(px);
    node->projectedY = static_cast<int16_t>(py);
    node->projectedDepth = pz;
    if (x != nullptr) *x = px;
    if (y != nullptr) *y = py;
    if (depth != nullptr) *depth = pz;
    return 0;
}

// Projects again when the node or a node of its chain is marked changed. Three zeros are taken as
// not projected yet, the state init leaves. A camera that moved is not noticed here.
void QvRenderNode_updateProjection(QvRenderNode* node, const QvCamera* camera) {
    if (node == nullptr) return;
    bool changed = (node->changeMark & 1) != 0 || (node->chain != nullptr && QvRenderNode_isChainChanged(node->chain, node->chainCount));
    if (changed || (node->projectedX == 0 && node->projectedY == 0 && node->projectedDepth == 0))
        QvRenderNode_projectOrigin(node, camera, nullptr, nullptr, nullptr);
}

int32_t QvGroupNode_init(QvRenderNode* node) {
    if (QvRenderNode_initTransformable(node, QV_NODE_GROUP, &s_group_class) != 0) return kNodeFailed;
    return QvRenderNode_addListener(node, QV_NOTE_DRAW, draw_group, node, nullptr);
}

void QvGroupNode_term(QvRenderNode* node) { QvRenderNode_term(node); }

// The caller owns the result and ends it with QvGroupNode_term and qvFree. `out` is written on
// success alone.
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

// An entity node given a chain must be ended with QvRenderNode_termEntity, which frees the chain,
// before its memory is freed.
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

// Starts are counted: of two starts the first sets up the arena, and of the two matching stops the
// second shuts it down.
void QvRenderer_start() {
    if (s_renderer_starts++ == 0) QvArena_startup();
}

void QvRenderer_stop() {
    // A stop without a start is ignored and the count held at 0, so the next start still sets up
    // the arena.
    if (s_renderer_starts <= 0) {
        s_renderer_starts = 0;
        return;
    }
    if (--s_renderer_starts == 0) QvArena_shutdown();
}
