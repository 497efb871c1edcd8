// Movie2D objects: the entity that plays a scenario's SWF content through the movie player,
// and the render node (kind 51) that holds the player and draws its display list into the
// surface of its render context.
//
// The object API of a Movie2D entity acts on the root movie or a nested sprite as one display
// object of the player, and the character ids of placed sprites pick their item tables.
#include "gui/engine/qv_movie2d.h"

#include <cstring>

#include "gui/engine/qv_surface.h"
#include "platform/bytes/byte_order.h"

namespace {

// ---- the node ---------------------------------------------------------------------------------------

bool off_surface(QvMovie2DNode* n);

// A movie whose stage and last drawn place both lie off its surface (a guide waiting below
// the panel) has nothing to show: what changes in it is drawn when it is placed on the
// surface, which marks it again. Its player is not drawn there and so never settles; a mark
// kept for it would draw every frame.
int32_t node_update(QvRenderNode* n) {
    auto* m = reinterpret_cast<QvMovie2DNode*>(n);
    if (m->player != nullptr && off_surface(m)) n->changeMark &= static_cast<uint8_t>(~1u);
    return 0;
}
int32_t node_draw(QvRenderNode* n) { return QvMovie2DNode_draw(reinterpret_cast<QvMovie2DNode*>(n)); }
int32_t node_region(QvRenderNode* n, QvRegion* region, int32_t) {
    return QvMovie2DNode_collectRegion(reinterpret_cast<QvMovie2DNode*>(n), region);
}

const QvNodeClass s_movie2d_class{QV_NODE_CUSTOM_TAG, node_update, node_draw, nullptr, node_region};

// The load scale: the engine's size over the scenario's in screen mode 2 (16.16), else 1.
// A scenario without a size keeps the unit scale.
void load_scale(const QvEngine* e, bool always, int32_t* x, int32_t* y) {
    *x = *y = 0x10000;
    if (e == nullptr || (!always && e->screenMode != 2)) return;
    if (e->scenarioWidth > 0)
        *x = static_cast<int32_t>((static_cast<uint64_t>(e->screenWidth) << 16) / static_cast<uint32_t>(e->scenarioWidth));
    if (e->scenarioHeight > 0)
        *y = static_cast<int32_t>((static_cast<uint64_t>(e->screenHeight) << 16) / static_cast<uint32_t>(e->scenarioHeight));
}

int32_t resource_get(void* set, uint32_t index, uint32_t type, const void** data, uint32_t* length) {
    return QvResourceSet_get(static_cast<QvResourceSet*>(set), index, type, data, length);
}
int32_t resource_release(void* set, uint32_t index, const void* data) {
    return QvResourceSet_release(static_cast<QvResourceSet*>(set), index, data);
}

// Where the stage lies on the surface (surface pixels, rows from the top).
QvRect stage_rect(QvMovie2DNode* n) {
    int32_t w = 0, h = 0;
    Play2D_GetStageSize(n->player, &w, &h);
    if ((n->mode & QV_MOVIE2D_DIRECT) != 0) return QvRect{0, 0, w, h, nullptr};
    return QvRect{n->offsetX, n->offsetY, n->offsetX + w, n->offsetY + h, nullptr};
}

bool intersect(const QvRect& a, const QvRect& b, QvRect* out) {
    QvRect r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top, a.right < b.right ? a.right : b.right,
             a.bottom < b.bottom ? a.bottom : b.bottom, nullptr};
    if (r.left >= r.right || r.top >= r.bottom) return false;
    *out = r;
    return true;
}

// Whether neither the stage nor the place the movie was last drawn at touches its surface.
bool off_surface(QvMovie2DNode* n) {
    if (n->surface == nullptr || (n->mode & QV_MOVIE2D_DIRECT) != 0) return false;
    int32_t rows = n->surfaceHeight > 0 ? n->surfaceHeight : n->surface->height;
    const QvRect surface{0, 0, n->surface->width, rows, nullptr};
    QvRect area{};
    return !intersect(stage_rect(n), surface, &area) && !intersect(n->drawn, surface, &area);
}

void add_rect(QvRegion* region, const QvRect& r) {
    if (r.right > r.left && r.bottom > r.top) QvRegion_addRectClipped(region, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

}  // namespace

int32_t QvMovie2DNode_init(QvMovie2DNode* n, uint16_t mode, QvRenderContext* context, QvEngine* engine) {
    if (n == nullptr) return QV_ERR_ARGUMENT;
    if (QvRenderNode_init(&n->node, QV_NODE_MOVIE2D, &s_movie2d_class) != 0) return QV_ERR_FAILED;
    n->player = nullptr;
    n->offsetX = n->offsetY = 0;
    n->surfaceHeight = n->surfaceWidth = 0;
    n->engine = engine;
    n->mode = mode;
    n->context = nullptr;
    n->surface = nullptr;
    n->drawn = QvRect{0, 0, 0, 0, nullptr};
    n->started = 0;
    QvEngine_startPlayer();
    n->started = 1;
    int32_t rc = Play2D_Create(&n->player);
    if (rc != 0) return rc;
    const uint8_t* c = engine != nullptr ? engine->color : nullptr;
    if (c != nullptr) Play2D_SetDefaultColour(n->player, c[0], c[1], c[2], c[3]);
    if (engine != nullptr && engine->resourceSet != nullptr) {
        Play2DResourceProvider provider{engine->resourceSet, resource_get, resource_release};
        Play2D_SetResourceProvider(n->player, &provider);
    }
    Play2D_SetKeepDecodedImages(n->player, engine != nullptr ? static_cast<int32_t>(engine->movieValue) : 0);
    // A movie drawn over the other layers of its context shows them through its stage; one
    // that owns the whole surface (direct mode) lays its background under its drawing.
    Play2D_SetClearBackground(n->player, (mode & QV_MOVIE2D_DIRECT) != 0 ? 1 : 0);
    if (context != nullptr) QvMovie2DNode_attach(n, context);
    return 0;
}

int32_t QvMovie2DNode_attach(QvMovie2DNode* n, QvRenderContext* context) {
    if (n == nullptr || context == nullptr) return QV_ERR_ARGUMENT;
    n->context = context;
    n->surface = &context->surface;
    if ((n->mode & QV_MOVIE2D_DIRECT) != 0) QvRenderContext_setClearEnabled(context, 0);
    // The size of the renderer's surface, which has at most 2048 rows and columns whatever
    // the context's surface asked for: the movie draws into no row the target lacks.
    UEGLint width = context->surface.width, height = context->surface.height;
    const QvSurface& s = context->surface;
    if (s.rendererSurface != nullptr) {
        UEGLint value = 0;
        if (ueglQuerySurface(s.rendererDisplay, s.rendererSurface, UEGL_HEIGHT, &value) == UEGL_TRUE) height = value;
        if (ueglQuerySurface(s.rendererDisplay, s.rendererSurface, UEGL_WIDTH, &value) == UEGL_TRUE) width = value;
    }
    n->surfaceHeight = height;
    n->surfaceWidth = width;
    if (n->player != nullptr) Play2D_SetStageOffset(n->player, context->surface.x, context->surface.y);
    return 0;
}

int32_t QvMovie2DNode_reattach(QvMovie2DNode* n, QvRenderContext* context) {
    int32_t rc = QvMovie2DNode_attach(n, context);
    if (rc != 0 || n->player == nullptr) return rc;
    return Play2D_SetMirrorBase(n->player, n->surfaceHeight);
}

int32_t QvMovie2DNode_setScreenScale(QvMovie2DNode* n) {
    if (n == nullptr || n->player == nullptr) return QV_ERR_ARGUMENT;
    int32_t x = 0, y = 0;
    load_scale(n->engine, true, &x, &y);
    n->node.changeMark |= 1;
    return Play2D_SetLoadScale(n->player, x, y, n->surfaceHeight);
}

int32_t QvMovie2DNode_rotate(QvMovie2DNode* n, int32_t rotation, int32_t* changed) {
    if (n == nullptr || n->player == nullptr || changed == nullptr) return QV_ERR_ARGUMENT;
    *changed = 0;
    if (n->surface == nullptr) return QV_ERR_FAILED;
    int32_t width = n->surface->width, height = n->surface->height;
    int32_t origin[2] = {n->offsetX, n->offsetY};
    int32_t rc = Play2D_RotateScreen(n->player, rotation, width, height, origin, changed);
    if (rc != 0 || *changed == 0) return rc;
    n->node.changeMark |= 1;
    if (n->context != nullptr) QvRenderContext_setRegion(n->context, 0, 0, width, height, 2);
    return 0;
}

int32_t QvMovie2DNode_pointer(QvMovie2DNode* n, const uint32_t* note) {
    if (n == nullptr || n->player == nullptr || note == nullptr) return QV_ERR_ARGUMENT;
    int32_t kind = 0, x = 0, y = 0;
    if (note[0] == QV_NOTE_POINTER_BUTTON) {
        const auto* b = reinterpret_cast<const QvPointerButtonNote*>(note);
        kind = b->state == 0 ? 1 : 2;
        x = b->x;
        y = b->y;
    } else {
        const auto* m = reinterpret_cast<const QvPointerNote*>(note);
        kind = note[0] == QV_NOTE_POINTER_MOVE ? 1 : 2;
        x = m->x;
        y = m->y;
    }
    int32_t rc = Play2D_PointerEvent(n->player, kind, x, y);
    QvMovie2DNode_redrawCheck(n);
    return rc;
}

int32_t QvMovie2DNode_load(QvMovie2DNode* n, const QvMovieHolder* holder, QvEngine* engine) {
    if (n == nullptr || holder == nullptr || holder->data == nullptr || n->player == nullptr) return QV_ERR_ARGUMENT;
    int32_t x = 0, y = 0;
    load_scale(engine, false, &x, &y);
    int32_t rc = Play2D_Load(n->player, holder->data, holder->length, x, y);
    if (rc != 0) return rc;
    n->node.changeMark |= 1;
    // Last: the first frame's actions may end the node's entity, and the node with it.
    if ((n->mode & QV_MOVIE2D_DIRECT) == 0) Play2D_StartRootMovie(n->player, x, y);
    return 0;
}

FlashMovie* QvMovie2DNode_rootMovie(QvMovie2DNode* n) {
    if (n == nullptr || n->player == nullptr) return nullptr;
    FlashMovie* m = Play2D_GetRootMovie(n->player);
    if (m != nullptr) return m;
    int32_t x = 0, y = 0;
    load_scale(n->engine, false, &x, &y);
    return Play2D_StartRootMovie(n->player, x, y);
}

int32_t QvMovie2DNode_unload(QvMovie2DNode* n) {
    if (n == nullptr || n->player == nullptr) return QV_ERR_ARGUMENT;
    n->node.changeMark |= 1;
    return Play2D_Unload(n->player);
}

int32_t QvMovie2DNode_draw(QvMovie2DNode* n) {
    if (n == nullptr || n->player == nullptr || n->surface == nullptr) return 0;
    QvSurface* s = n->surface;
    bool was_locked = s->state == QV_SURFACE_LOCKED;
    if (!was_locked && QvSurface_lockBits(s) != 0) return 0;
    auto* pixels = static_cast<uint16_t*>(s->cls->getPixels(s));
    int32_t stride = -s->cls->getBytesPerRow(s);  // the surface counts rows upwards
    if (pixels == nullptr || stride <= 0) {
        if (!was_locked) QvSurface_unlockBits(s);
        return 0;
    }
    int32_t columns = stride / 2;
    int32_t rows = n->surfaceHeight > 0 ? n->surfaceHeight : s->height;
    QvRect stage = stage_rect(n);
    QvRect surface{0, 0, columns, rows, nullptr};
    QvRect area{};
    const QvRect* current = n->context != nullptr && n->context->regionMode != QV_REGION_MODE_NONE
                                ? QvRenderContext_currentRect(n->context)
                                : nullptr;
    bool visible = intersect(stage, surface, &area) && (current == nullptr || intersect(area, *current, &area));
    if (visible) {
        bool whole = area.left == stage.left && area.top == stage.top && area.right == stage.right &&
                     area.bottom == stage.bottom;
        if (whole && (n->mode & QV_MOVIE2D_DIRECT) != 0) {
            Play2D_RenderFull(n->player, pixels, stride);
        } else if (whole) {
            Play2D_RenderAt(n->player, pixels, stride, rows, stage.left, stage.top);
        } else {
            // The player draws whole target rows: the part of the stage the pass redraws is
            // drawn in a work copy of that rectangle, so nothing outside it is drawn twice.
            int32_t w = area.right - area.left, h = area.bottom - area.top;
            auto* work = static_cast<uint16_t*>(qvMalloc(static_cast<size_t>(w) * h * 2));
            if (work != nullptr) {
                for (int32_t r = 0; r < h; ++r)
                    std::memcpy(work + r * w, pixels + (area.top + r) * columns + area.left, static_cast<size_t>(w) * 2);
                Play2D_RenderAt(n->player, work, w * 2, h, stage.left - area.left, stage.top - area.top);
                for (int32_t r = 0; r < h; ++r)
                    std::memcpy(pixels + (area.top + r) * columns + area.left, work + r * w, static_cast<size_t>(w) * 2);
                qvFree(work);
            }
        }
    }
    n->drawn = stage;
    if (!was_locked) QvSurface_unlockBits(s);
    return 0;
}

int32_t QvMovie2DNode_collectRegion(QvMovie2DNode* n, QvRegion* region) {
    if (n == nullptr || region == nullptr || n->player == nullptr) return 0;
    int32_t redraw = 0;
    Play2D_NeedsRedraw(n->player, &redraw);
    if ((n->node.changeMark & 1) == 0 && redraw == 0) return 0;
    // What the movie showed before and what it shows now.
    add_rect(region, n->drawn);
    add_rect(region, stage_rect(n));
    return 0;
}

void QvMovie2DNode_redrawCheck(QvMovie2DNode* n) {
    if (n == nullptr || n->player == nullptr) return;
    int32_t redraw = 0;
    Play2D_NeedsRedraw(n->player, &redraw);
    if (redraw != 0 && off_surface(n)) return;
    if (redraw != 0) {
        // A movie that is not drawn (under a hidden node, or on a layer that is not drawn: a
        // scene loaded below the one on show) is drawn when it is shown, which marks what
        // shows it; until then it is no reason to draw the others. A mark of its own would
        // have the context's update see a change at every frame (its player, never drawn,
        // never settles), and the whole screen drawn again each time.
        if (n->context != nullptr && !QvRenderContext_isDrawnNode(n->context, &n->node)) return;
        n->node.changeMark |= 1;
        if (n->context != nullptr) QvRenderContext_markChanged(n->context);
    }
}

int32_t QvMovie2DNode_setUrlCallback(QvMovie2DNode* n, void* entity, Play2DUrlCallback callback) {
    if (n == nullptr || n->player == nullptr) return QV_ERR_ARGUMENT;
    return Play2D_SetUrlCallback(n->player, entity, callback);
}

int32_t QvMovie2DNode_invalidate(QvMovie2DNode* n) {
    if (n == nullptr || n->player == nullptr) return QV_ERR_ARGUMENT;
    n->node.changeMark |= 1;
    return Play2D_InvalidateAll(n->player);
}

int32_t QvMovie2DNode_setKeepDecodedImages(QvMovie2DNode* n, int32_t value) {
    if (n == nullptr || n->player == nullptr) return QV_ERR_ARGUMENT;
    return Play2D_SetKeepDecodedImages(n->player, value);
}

void QvMovie2DNode_destroy(QvMovie2DNode* n) {
    if (n == nullptr) return;
    if (n->player != nullptr) Play2D_Destroy(n->player);
    n->player = nullptr;
    if (n->started != 0) Play2D_GlobalTerm();
    n->started = 0;
    QvRenderNode_term(&n->node);
}

// ---- the player library --------------------------------------------------------------------------

int32_t qvPlay2DTextImageHandler(int32_t, QvMessage* m) {
    if (m == nullptr || m->param[2] == 0) return QV_ERR_FAILED;
    auto* result = reinterpret_cast<QvTextImageResult*>(m->param[2]);
    auto* player = reinterpret_cast<Play2DPlayer*>(m->param[0]);
    auto id = static_cast<uint16_t>(m->param[1] & 0xFFFF);
    auto serial = static_cast<uint16_t>((m->param[1] >> 16) & 0xFFFF);
    int32_t rc = Play2D_DeliverTextImage(player, id, serial, qvTextImageFormat(result->format), result->image);
    if (rc != 0 && result->image != nullptr) qvImageBuffer_free(result->image);
    // A text's image that comes later changes what the player shows: its movie's next update
    // draws it, so a resting movie is looked at again.
    if (rc == 0) {
        FlashMovie* root = Play2D_GetRootMovie(player);
        if (void* owner = root != nullptr ? Play2D_ObjGetOwnerData(Play2D_MovieObject(root)) : nullptr)
            QvEntity_unsettle(static_cast<QvEngineObjectEntity*>(owner));
    }
    qvTextResult_free(result);
    return rc;
}

int32_t QvEngine_startPlayer() {
    int32_t rc = Play2D_GlobalInit();
    int32_t slot = Play2D_GetTextImageSlot();
    if (slot >= 0) QvMessage_setCallback(slot, 2, qvPlay2DTextImageHandler);
    Play2D_SetSoftwareReportQuery(QvEngine_getSoftwareReport);
    return rc;
}

namespace {
int32_t movie_value_visit(QvEngineObject* o, void* engine) {
    if (QvMovie2DNode* n = o->entity != nullptr ? QvMovie2DEntity_node(o->entity) : nullptr)
        QvMovie2DNode_setKeepDecodedImages(n, static_cast<int32_t>(static_cast<QvEngine*>(engine)->movieValue));
    return 0;
}
}  // namespace

namespace {
int32_t rotate_visit(QvEngineObject* o, void* rotation) {
    QvMovie2DNode* n = o->entity != nullptr ? QvMovie2DEntity_node(o->entity) : nullptr;
    if (n == nullptr || n->player == nullptr) return 0;
    int32_t changed = 0;
    if (QvMovie2DNode_rotate(n, static_cast<int32_t>(reinterpret_cast<uintptr_t>(rotation)), &changed) == 0 && changed != 0) {
        o->entity->renderNode->changeMark |= 1;
        QvEntity_markRedraw(o->entity);
    }
    return 0;
}
}  // namespace

int32_t QvEngine_rotateMovies(QvEngine* engine, uint32_t rotation) {
    if (engine == nullptr || rotation > 3) return QV_ERR_ARGUMENT;
    for (QvScenario* s = engine->scenarios; s != nullptr; s = s->next)
        if (s->root != nullptr) QvEngine_walk(engine, s->root, rotate_visit, reinterpret_cast<void*>(static_cast<uintptr_t>(rotation)));
    return 0;
}

namespace {
struct ResizeWalk {
    int step;  // 0 release the render caches, 1 rebind to the context, 2 take the screen's scale
    QvRenderContext* context;
    int32_t result;
};
int32_t resize_visit(QvEngineObject* o, void* user) {
    auto* w = static_cast<ResizeWalk*>(user);
    QvMovie2DNode* n = o->entity != nullptr ? QvMovie2DEntity_node(o->entity) : nullptr;
    if (n == nullptr || n->player == nullptr) return 0;
    QvEntity_unsettle(o->entity);  // its player's images and scale change: its next update looks again
    int32_t rc = 0;
    if (w->step == 0) rc = Play2D_ReleaseAllImages(n->player);
    else if (w->step == 1 && n->context == w->context) rc = QvMovie2DNode_reattach(n, w->context);
    else if (w->step == 2) rc = QvMovie2DNode_setScreenScale(n);
    if (rc < 0 && w->result == 0) w->result = rc;
    return w->step == 0 && rc < 0 ? rc : 0;
}
}  // namespace

int32_t QvEngine_resizeMovies(QvEngine* engine, int step, QvRenderContext* context) {
    if (engine == nullptr) return QV_ERR_ARGUMENT;
    ResizeWalk w{step, context, 0};
    for (QvScenario* s = engine->scenarios; s != nullptr && (step != 0 || w.result == 0); s = s->next)
        if (s->root != nullptr) QvEngine_walk(engine, s->root, resize_visit, &w);
    return w.result;
}

int32_t QvEngine_setMovieValue(QvEngine* engine, uint32_t value) {
    if (engine == nullptr) return QV_ERR_ARGUMENT;
    engine->movieValue = value;
    for (QvScenario* s = engine->scenarios; s != nullptr; s = s->next)
        if (s->root != nullptr) QvEngine_walk(engine, s->root, movie_value_visit, engine);
    return 0;
}

// ---- the entity -------------------------------------------------------------------------------------

namespace {

constexpr uint16_t kFinished = 0x1;
constexpr uint32_t kDefGraphics = 0x02;

QvMovie2DEntity* as_m2d(QvEngineObjectEntity* e) {
    return e != nullptr && e->kind == QV_KIND_MOVIE2D ? reinterpret_cast<QvMovie2DEntity*>(e) : nullptr;
}

FlashDisplayListObj* display_of(QvMovie2DEntity* m) { return m != nullptr ? Play2D_MovieObject(m->movie) : nullptr; }

bool host_kind(const QvEngineObjectEntity* p) {
    return p != nullptr && (p->kind == 2 || p->kind == 4 || p->kind == QV_KIND_BUTTON || p->kind == QV_KIND_CLIP);
}

// The node of the nearest Movie2D entity (this one or above) that has one; null past a
// container.
QvMovie2DNode* nearest_node(QvEngineObjectEntity* e) {
    for (QvEngineObjectEntity* p = e; p != nullptr; p = p->parent) {
        if (p->kind == QV_KIND_CONTAINER) return nullptr;
        if (QvMovie2DEntity* m = as_m2d(p); m != nullptr && m->node != nullptr) return m->node;
    }
    return nullptr;
}

// Held over a call into the player that runs the movie's actions: one of them may end the
// entity (its clip goes to a frame without it, its scenario is unloaded), which then stays
// in memory, reset, until the call has returned (its node and player are gone: node null).
class Held {
public:
    explicit Held(QvEngineObjectEntity* e) : engine_(e->engine) { QvEngine_enterActions(engine_); }
    ~Held() { QvEngine_leaveActions(engine_); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    QvEngine* engine_;
};

// A change the movie reports is drawn at the next pass.
void changed(QvMovie2DEntity* m) {
    if (m == nullptr) return;
    if (QvMovie2DNode* n = nearest_node(&m->head.base)) n->node.changeMark |= 1;
    QvEntity_markRedraw(&m->head.base);
}

void clear_pending(QvMovie2DEntity* m) {
    qvFree(m->head.pendingLabel);
    qvFree(m->head.pendingSeekLabel);
    m->head.pendingLabel = m->head.pendingSeekLabel = nullptr;
    m->head.pendingFrame = 0;
}

// ---- the movie table ----

// A change made to the entity outside the application of its recorded properties: the next
// update applies them again, as before it (they hold against other changes).
void forget_applied(QvMovie2DEntity* m) {
    if (m != nullptr) m->appliedDisplay = nullptr;
}

int32_t mv_play(QvEngineObjectEntity* e) {
    QvMovie2DEntity* m = as_m2d(e);
    forget_applied(m);
    if (m == nullptr || m->movie == nullptr) return 0;
    Play2D_ObjPlay(m->movie);
    return 0;
}

int32_t mv_stop(QvEngineObjectEntity* e) {
    QvMovie2DEntity* m = as_m2d(e);
    forget_applied(m);
    if (m == nullptr || m->movie == nullptr) return 0;
    Play2D_ObjStop(m->movie);
    return 0;
}

int32_t mv_isPlaying(QvEngineObjectEntity* e) {
    QvMovie2DEntity* m = as_m2d(e);
    return m != nullptr && m->movie != nullptr ? Play2D_ObjIsPlaying(m->movie) : 0;
}

uint32_t mv_totalFrames(QvEngineObjectEntity* e) {
    QvMovie2DEntity* m = as_m2d(e);
    return m != nullptr && m->movie != nullptr ? static_cast<uint32_t>(Play2D_ObjGetFrameCount(m->movie)) : 0;
}

// The player places sprites without telling their owner: after a load, a step or a goto
// the sprites that have no entity yet get theirs, level by level below the entity.
void bind_sprites(QvEngineObjectEntity* e, int32_t nesting = 0) {
    QvMovie2DEntity* m = as_m2d(e);
    if (m == nullptr || m->movie == nullptr || nesting > 32) return;
    uint32_t frame = static_cast<uint32_t>(Play2D_ObjGetCurrentFrame(m->movie) + 1);
    for (FlashDisplayListObj* c = Play2D_ObjFirstChild(m->movie); c != nullptr; c = Play2D_ObjNextSibling(c)) {
        if (Play2D_ObjAsMovie(c) == nullptr) continue;
        if (Play2D_ObjGetOwnerData(c) == nullptr) QvEngineMovie2DEntity_childCreated(e, c, frame);
        if (void* owner = Play2D_ObjGetOwnerData(c)) bind_sprites(static_cast<QvEngineObjectEntity*>(owner), nesting + 1);
    }
}

int32_t report(QvEngineObjectEntity* e, int32_t rc) {
    if (rc < 0) QvEngine_reportError(e->engine, rc);
    else {
        bind_sprites(e);
        changed(as_m2d(e));
    }
    return rc;
}

int32_t mv_gotoFrame(QvEngineObjectEntity* e, uint32_t frame) {
    QvMovie2DEntity* m = as_m2d(e);
    forget_applied(m);
    if (m == nullptr) return 0;
    if (frame == 0) return QV_ERR_ARGUMENT;
    if (m->movie == nullptr) {
        // Before the content is loaded the goto waits for the first update.
        clear_pending(m);
        m->head.pendingFrame = frame;
        return 0;
    }
    Held held(e);
    return report(e, Play2D_ObjGotoFrame(m->movie, frame));
}

int32_t pending_label(QvMovie2DEntity* m, const char* label, bool seek) {
    char* copy = qvStrDup(label);
    if (copy == nullptr) return QV_ERR_MEMORY;
    clear_pending(m);
    (seek ? m->head.pendingSeekLabel : m->head.pendingLabel) = copy;
    return 0;
}

int32_t mv_gotoLabel(QvEngineObjectEntity* e, const char* label) {
    QvMovie2DEntity* m = as_m2d(e);
    forget_applied(m);
    if (m == nullptr || label == nullptr) return 0;
    if (m->movie == nullptr) return pending_label(m, label, false);
    Held held(e);
    return report(e, Play2D_ObjGotoLabelExact(m->movie, label));
}

int32_t mv_gotoLabelSeek(QvEngineObjectEntity* e, const char* label) {
    QvMovie2DEntity* m = as_m2d(e);
    forget_applied(m);
    if (m == nullptr || label == nullptr) return 0;
    if (m->movie == nullptr) return pending_label(m, label, true);
    // The player's label goto reads the frames in between.
    Held held(e);
    return report(e, Play2D_ObjGotoLabel(m->movie, label));
}

uint32_t mv_currentFrame(QvEngineObjectEntity* e) {
    QvMovie2DEntity* m = as_m2d(e);
    if (m == nullptr || m->movie == nullptr) return 0;
    return static_cast<uint32_t>(Play2D_ObjGetCurrentFrame(m->movie) + 1);
}

int32_t mv_sendEvent(QvEngineObjectEntity*, uint16_t) { return 0; }

int32_t mv_isDone(QvEngineObjectEntity* e) {
    QvMovie2DEntity* m = as_m2d(e);
    if (m == nullptr || m->movie == nullptr) return 1;
    return (m->movieFlags & kFinished) != 0 ? 1 : 0;
}

const char* mv_currentLabel(QvEngineObjectEntity* e) {
    QvMovie2DEntity* m = as_m2d(e);
    if (m == nullptr || m->movie == nullptr) return nullptr;
    return Play2D_ObjGetCurrentLabel(m->movie);
}

int32_t mv_isFinished(QvEngineObjectEntity* e) {
    QvMovie2DEntity* m = as_m2d(e);
    if (m == nullptr || m->movie == nullptr) return 0;
    return Play2D_ObjGetFrameCount(m->movie) <= 1 || (m->movieFlags & kFinished) != 0 ? 1 : 0;
}

int32_t mv_rewind(QvEngineObjectEntity* e) {
    QvMovie2DEntity* m = as_m2d(e);
    forget_applied(m);
    if (m == nullptr || m->movie == nullptr) return 0;
    Play2D_ObjRewind(m->movie);
    changed(m);
    return 0;
}

// ---- the object table ----

int32_t ob_show(QvEngineObjectEntity* e, bool show) {
    QvMovie2DEntity* m = as_m2d(e);
    forget_applied(m);
    FlashDisplayListObj* d = display_of(m);
    if (d == nullptr) return 0;
    int32_t before = Play2D_ObjIsVisible(d);
    Play2D_ObjShow(d, show ? 1 : 0);
    if (before != Play2D_ObjIsVisible(d)) {
        Play2D_ObjInvalidate(d);
        changed(m);
    }
    return 0;
}
int32_t ob_showSlot(QvEngineObjectEntity* e) { return ob_show(e, true); }
int32_t ob_hideSlot(QvEngineObjectEntity* e) { return ob_show(e, false); }

int32_t ob_setPosition(QvEngineObjectEntity* e, int32_t x, int32_t y) {
    QvMovie2DEntity* m = as_m2d(e);
    forget_applied(m);
    if (m == nullptr) return 0;
    // A movie placed by a clip, a button or a bitmap or object item moves its whole node.
    // A position set again as it is (a frame's placement applies it at every entry) draws
    // nothing.
    if (m->node != nullptr && host_kind(e->parent)) {
        if (m->node->offsetX == x >> 16 && m->node->offsetY == y >> 16) return 0;
        m->node->offsetX = x >> 16;
        m->node->offsetY = y >> 16;
        m->node->node.changeMark |= 1;
        QvEntity_markRedraw(e);
        return 0;
    }
    FlashDisplayListObj* d = display_of(m);
    if (d == nullptr) return 0;
    int32_t old_x = 0, old_y = 0;
    if (Play2D_ObjGetPosition(d, &old_x, &old_y) >= 0 && old_x == x && old_y == y) return 0;
    int32_t rc = Play2D_ObjSetPosition(d, x, y);
    if (rc >= 0) changed(m);
    return rc;
}

int32_t ob_getPosition(QvEngineObjectEntity* e, int32_t* x, int32_t* y) {
    if (x == nullptr || y == nullptr) return QV_ERR_ARGUMENT;
    FlashDisplayListObj* d = display_of(as_m2d(e));
    return d != nullptr ? Play2D_ObjGetPosition(d, x, y) : QV_ERR_FAILED;
}

int32_t ob_getScale(QvEngineObjectEntity* e, int32_t* x, int32_t* y) {
    if (x == nullptr || y == nullptr) return QV_ERR_ARGUMENT;
    FlashDisplayListObj* d = display_of(as_m2d(e));
    return d != nullptr ? Play2D_ObjGetScale(d, x, y) : QV_ERR_FAILED;
}

int32_t ob_setScale(QvEngineObjectEntity* e, int32_t x, int32_t y) {
    QvMovie2DEntity* m = as_m2d(e);
    forget_applied(m);
    FlashDisplayListObj* d = display_of(m);
    if (d == nullptr) return 0;
    // A scale or rotation set again as it is (an animation's frame applies it at every entry)
    // draws nothing.
    uint32_t revision = Play2D_ObjGetRevision(d);
    int32_t rc = Play2D_ObjSetScale(d, x, y);
    if (rc >= 0 && Play2D_ObjGetRevision(d) != revision) changed(m);
    return rc;
}

int32_t ob_setRotation(QvEngineObjectEntity* e, int32_t angle) {
    QvMovie2DEntity* m = as_m2d(e);
    forget_applied(m);
    FlashDisplayListObj* d = display_of(m);
    if (d == nullptr) return 0;
    uint32_t revision = Play2D_ObjGetRevision(d);
    int32_t rc = Play2D_ObjSetRotation(d, angle);
    if (rc >= 0 && Play2D_ObjGetRevision(d) != revision) changed(m);
    return rc;
}

int32_t ob_getRotation(QvEngineObjectEntity* e, int32_t* angle) {
    if (angle == nullptr) return QV_ERR_ARGUMENT;
    FlashDisplayListObj* d = display_of(as_m2d(e));
    return d != nullptr ? Play2D_ObjGetRotation(d, angle) : QV_ERR_FAILED;
}

// {x, y, width, height} in whole pixels.
int32_t ob_getBounds(QvEngineObjectEntity* e, int32_t* rect) {
    if (rect == nullptr) return QV_ERR_ARGUMENT;
    FlashDisplayListObj* d = display_of(as_m2d(e));
    return d != nullptr ? Play2D_ObjGetBounds(d, &rect[0], &rect[1], &rect[2], &rect[3]) : QV_ERR_FAILED;
}

int32_t ob_getGlobalPosition(QvEngineObjectEntity* e, int32_t* x, int32_t* y) {
    if (x == nullptr || y == nullptr) return QV_ERR_ARGUMENT;
    FlashDisplayListObj* d = display_of(as_m2d(e));
    if (d == nullptr) return QV_ERR_FAILED;
    int32_t rc = Play2D_ObjGetWorldPosition(d, x, y);
    if (rc < 0) return rc;
    // The node position of the outermost Movie2D entity of the chain.
    for (QvEngineObjectEntity* p = e; p != nullptr; p = p->parent) {
        QvMovie2DEntity* m = as_m2d(p);
        if (m != nullptr && host_kind(p->parent)) {
            if (m->node != nullptr) {
                *x += m->node->offsetX << 16;
                *y += m->node->offsetY << 16;
            }
            break;
        }
    }
    return 0;
}

int32_t ob_setColorTransform(QvEngineObjectEntity* e, const int32_t* values) {
    QvMovie2DEntity* m = as_m2d(e);
    forget_applied(m);
    FlashDisplayListObj* d = display_of(m);
    if (d == nullptr || values == nullptr) return 0;
    int32_t rc = Play2D_ObjSetColor(d, values, values + 4);
    if (rc >= 0) {
        Play2D_ObjInvalidate(d);
        changed(m);
    }
    return rc;
}

int32_t ob_getColorTransform(QvEngineObjectEntity* e, int32_t* values) {
    FlashDisplayListObj* d = display_of(as_m2d(e));
    if (d == nullptr || values == nullptr) return QV_ERR_FAILED;
    return Play2D_ObjGetColor(d, values, values + 4);
}

int32_t ob_resetColorTransform(QvEngineObjectEntity* e) {
    QvMovie2DEntity* m = as_m2d(e);
    forget_applied(m);
    FlashDisplayListObj* d = display_of(m);
    if (d == nullptr) return 0;
    int32_t rc = Play2D_ObjRestoreColor(d);
    Play2D_ObjInvalidate(d);
    changed(m);
    return rc;
}

int32_t ob_resetTransform(QvEngineObjectEntity* e) {
    QvMovie2DEntity* m = as_m2d(e);
    forget_applied(m);
    FlashDisplayListObj* d = display_of(m);
    if (d == nullptr) return 0;
    int32_t rc = Play2D_ObjReapplyTransform(d);
    Play2D_ObjInvalidate(d);
    changed(m);
    return rc;
}

// The text record's members, as the player's text properties (the presence bits are the
// same numbers).
int32_t ob_setText(QvEngineObjectEntity* e, const char* name, const void* record) {
    QvMovie2DEntity* m = as_m2d(e);
    forget_applied(m);
    FlashDisplayListObj* d = display_of(m);
    if (d == nullptr || record == nullptr) return 0;
    (void)name;
    const auto* r = static_cast<const QvTextRecord*>(record);
    Play2DTextProperties p{};
    p.flags = r->presence;
    if ((p.flags & PLAY2D_TEXT_STRING) != 0 && r->text == nullptr) p.flags &= ~PLAY2D_TEXT_STRING;
    p.encoding = static_cast<uint16_t>(r->charset);
    p.text = r->text;
    p.width = r->width;
    p.height = r->height;
    p.colour = r->color;
    p.lineSpacing = r->lineSpacing;
    p.fontHeight = static_cast<uint16_t>(r->fontHeight);
    p.hAlign = static_cast<int16_t>(r->hAlign);
    p.vAlign = static_cast<int16_t>(r->vAlign);
    p.fontName = r->fontName;
    p.paramA = static_cast<int32_t>(r->paramA);
    p.paramB = static_cast<int32_t>(r->paramB);
    p.secondColour = r->color2;
    p.layout = static_cast<uint8_t>(r->layout);
    p.paramC = r->paramC;
    p.paramD = static_cast<int32_t>(r->paramD);
    p.paramE = static_cast<int32_t>(r->paramE);
    p.paramF = static_cast<int32_t>(r->paramF);
    p.fontStyle = static_cast<int32_t>(r->style);
    p.paramBlock = r->block;
    if (p.flags == 0) return 0;
    bool differs = false;
    int32_t rc = Play2D_ObjSetTextProperties(d, &p, &differs);
    if (rc >= 0 && differs) {
        Play2D_ObjInvalidate(d);
        changed(m);
    }
    return rc;
}

int32_t ob_getText(QvEngineObjectEntity* e, const char*, uint32_t* list) {
    FlashDisplayListObj* d = display_of(as_m2d(e));
    if (d == nullptr || list == nullptr) return QV_ERR_FAILED;
    Play2DTextProperties p{};
    p.flags = PLAY2D_TEXT_WIDTH | PLAY2D_TEXT_HEIGHT | PLAY2D_TEXT_FONT_HEIGHT;
    int32_t rc = Play2D_ObjGetTextProperties(d, &p);
    if (rc < 0) return rc;
    for (int i = 0; i < 64 && list[i] != 1; i += 2) {
        if (list[i] == 203) list[i + 1] = p.width;
        else if (list[i] == 204) list[i + 1] = p.height;
        else if (list[i] == 211) list[i + 1] = p.fontHeight;
    }
    return 0;
}

// The bitmap record as the player's bitmap properties of the single bitmap item: new pixels
// (RGBA4444, top row first, copied: the stored record, not the player, holds the caller's
// buffer and hands it back), pixels dropped to be decoded again, smoothing and the opaque
// copy.
int32_t ob_setBitmap(QvEngineObjectEntity* e, const char*, const void* record) {
    QvMovie2DEntity* m = as_m2d(e);
    forget_applied(m);
    FlashDisplayListObj* d = display_of(m);
    if (d == nullptr || record == nullptr) return 0;
    const auto* r = static_cast<const QvBitmapRecord*>(record);
    Play2DBitmapProperties p{};
    if ((r->presence & QV_BITMAP_RESET) != 0) {
        // Back to the content's shared shape and bitmap.
        p.flags = PLAY2D_BITMAP_REVERT;
        int32_t rc = Play2D_ObjSetBitmapProperties(d, &p);
        if (rc >= 0) changed(m);
        return rc;
    }
    if ((r->presence & QV_BITMAP_PIXELS) != 0) {
        if (r->format != 13 || r->pixels == nullptr || r->width == 0 || r->height == 0) return QV_ERR_ARGUMENT;
        uint32_t w = 0, h = 0;
        int32_t format = 0;
        if (r->sizeCheck == 0 && (Play2D_ObjGetBitmapInfo(d, &w, &h, &format) != 0 || w != r->width || h != r->height))
            return QV_ERR_ARGUMENT;
        p.flags |= PLAY2D_BITMAP_PIXELS;
        p.format = 13;
        p.pixels = static_cast<uint16_t*>(const_cast<void*>(r->pixels));
        p.width = r->width;
        p.height = r->height;
    } else if ((r->presence & QV_BITMAP_RESOURCE) != 0) {
        p.flags |= PLAY2D_BITMAP_DROP;
    }
    if ((r->presence & QV_BITMAP_SMOOTHING) != 0) {
        p.flags |= PLAY2D_BITMAP_SMOOTHING;
        p.smoothing = static_cast<int32_t>(r->smoothing);
    }
    if ((r->presence & QV_BITMAP_OPAQUE) != 0) {
        p.flags |= PLAY2D_BITMAP_OPAQUE;
        p.opaque = r->opaque;
    }
    if (p.flags == 0) return 0;
    int32_t rc = Play2D_ObjSetBitmapProperties(d, &p);
    if (rc >= 0) changed(m);
    return rc;
}

int32_t ob_getContentSize(QvEngineObjectEntity* e, const char*, int32_t* w, int32_t* h) {
    if (w == nullptr || h == nullptr) return QV_ERR_ARGUMENT;
    FlashDisplayListObj* d = display_of(as_m2d(e));
    if (d == nullptr) return QV_ERR_FAILED;
    uint32_t width = 0, height = 0;
    int32_t format = 0;
    if (Play2D_ObjGetBitmapInfo(d, &width, &height, &format) != 0) return QV_ERR_CONTENT_SIZE;
    *w = static_cast<int32_t>(width);
    *h = static_cast<int32_t>(height);
    return 0;
}

int32_t ob_update(QvEngineObjectEntity* e);
int32_t ob_updateGraphics(QvEngineObjectEntity* e);
int32_t ob_destroy(QvEngineObjectEntity* e);

const QvMovieVtable s_movie2D_movieVtable{
    0x454D0001,   mv_play,      mv_stop,          mv_isPlaying, mv_gotoFrame,    mv_gotoLabel,   mv_currentFrame,
    mv_sendEvent, mv_totalFrames, mv_gotoLabelSeek, mv_isDone,  mv_currentLabel, mv_isFinished, mv_rewind,
};
const QvMovieVtable s_graphicsMovie2D_movieVtable{
    0x454D0001, nullptr, nullptr,   mv_isPlaying,    nullptr,       nullptr,   mv_currentFrame,
    nullptr,    mv_totalFrames, nullptr, mv_isDone, mv_currentLabel, mv_isFinished, mv_rewind,
};

// Display attributes are not offered by the player's display objects: their slots stay empty.
const QvObjectVtable s_movie2D_objectVtable{
    ob_update,     ob_showSlot,    ob_hideSlot,          nullptr,          nullptr,        nullptr,
    ob_setPosition, ob_setRotation, ob_setScale,         nullptr,          ob_getPosition, ob_getRotation,
    ob_getScale,   ob_getGlobalPosition, ob_destroy,     ob_setColorTransform, ob_getColorTransform, ob_setText,
    ob_getText,    ob_setBitmap,   ob_getContentSize,    ob_getBounds,     ob_resetTransform, ob_resetColorTransform,
    nullptr,       nullptr,
};
const QvObjectVtable s_graphicsMovie2D_objectVtable{
    ob_updateGraphics, ob_showSlot, ob_hideSlot,          nullptr,          nullptr,        nullptr,
    ob_setPosition,    ob_setRotation, ob_setScale,       nullptr,          ob_getPosition, ob_getRotation,
    ob_getScale,       ob_getGlobalPosition, ob_destroy, ob_setColorTransform, ob_getColorTransform, nullptr,
    nullptr,           nullptr,     nullptr,              ob_getBounds,     ob_resetTransform, ob_resetColorTransform,
    nullptr,           nullptr,
};

// ---- owner callbacks and the FSCommand bridge ----

void cb_destroyed(void* owner, FlashDisplayListObj*) {
    QvEngineObjectEntity_flashObjectDeleted(static_cast<QvEngineObjectEntity*>(owner));
}
void cb_removing(void* owner, FlashDisplayListObj*) {
    QvEngineObjectEntity_flashObjectMarkDeleted(static_cast<QvEngineObjectEntity*>(owner));
}
void cb_cancelled(void* owner, FlashDisplayListObj*) {
    QvEngineObjectEntity_flashObjectClearDeleted(static_cast<QvEngineObjectEntity*>(owner));
}
void cb_placed(void* owner, FlashDisplayListObj* child, uint32_t frame) {
    QvEngineMovie2DEntity_childCreated(static_cast<QvEngineObjectEntity*>(owner), child, frame);
}

int32_t cb_target(void* owner, FlashMovie*, const char* path) {
    auto* e = static_cast<QvEngineObjectEntity*>(owner);
    if (e == nullptr || e->object == nullptr) return QV_ERR_FAILED;
    QvEngineObject* found = QvEngineMovie_findObject(QvEngineObject_getMovie(e->object), path);
    if (found == nullptr) return QV_ERR_FAILED;
    QvEngine_prepareObject(e->engine, found);
    return 0;
}

void cb_state(void* owner, FlashMovie*, int32_t finished) {
    auto* e = static_cast<QvEngineObjectEntity*>(owner);
    QvMovie2DEntity* m = as_m2d(e);
    if (m == nullptr || !host_kind(e->parent)) return;
    if (finished == 1) {
        m->movieFlags |= kFinished;
        if (e->parent->kind == QV_KIND_CLIP) QvClip_recomputeDone(e->parent, nullptr);
    } else {
        m->movieFlags &= static_cast<uint16_t>(~kFinished);
        if (e->parent->kind == QV_KIND_CLIP) QvClip_clearDone(e->parent);
    }
}

char* cb_text(void* owner, uint8_t* mustFree) {
    auto* e = static_cast<QvEngineObjectEntity*>(owner);
    if (mustFree != nullptr) *mustFree = 1;
    return e != nullptr ? QvEngineObject_path(e->object) : nullptr;
}

const Play2DOwnerCallbacks s_owner_callbacks{cb_destroyed, cb_removing, cb_cancelled, cb_placed, nullptr,
                                             nullptr,      cb_target,   cb_state,     cb_text};

void fs_command(void* user, void* owner, const char* url, const char* target) {
    auto* e = static_cast<QvEngineObjectEntity*>(owner != nullptr ? owner : user);
    if (e == nullptr || e->object == nullptr || url == nullptr) return;
    QvEngine_fsCommand(e->object, url, target != nullptr ? target : "");
}

// ---- content ----

const uint8_t* list_end(const uint8_t* list) {
    uint16_t count = ByteOrder_ReadLE16(list);
    const uint8_t* p = list + 4;
    for (uint16_t i = 0; i < count; ++i) {
        uint8_t flags = p[2];
        p += 4 + ((flags & 1) != 0 ? 4 : 0) + ((flags & 2) != 0 ? 4 : 0);
    }
    return p;
}

// The character list `offset` bytes into the content definition's body (after its first
// eight bytes): its items and placement table. A list whose items or placements run past
// the definition's record gives no tables (its sprites then find no placement).
void take_tables(QvMovie2DEntity* m, uint32_t offset) {
    m->characterList = m->itemList = m->rangeTable = nullptr;
    const uint8_t* base = m->contentDefinition;
    uint32_t length = m->contentLength;
    if (base == nullptr || length < 12 || offset > length - 12) return;
    const uint8_t* list = base + 8 + offset;
    const uint8_t* end = base + length;
    const uint8_t* p = list + 4;
    for (uint16_t i = 0, count = ByteOrder_ReadLE16(list); i < count; ++i) {
        if (end - p < 4) return;
        uint8_t flags = p[2];
        ptrdiff_t size = 4 + ((flags & 1) != 0 ? 4 : 0) + ((flags & 2) != 0 ? 4 : 0);
        if (end - p < size) return;
        p += size;
    }
    if (static_cast<size_t>(end - p) / 12 < ByteOrder_ReadLE16(list + 2)) return;
    m->characterList = list;
    m->itemList = list + 4;
    m->rangeTable = p;
}

// The length of the movie-parameters chunk record at `record` (one of the scenario's chunks,
// as the chunk table found it): the reader checked the length each record carries at offset
// 4 against the file as it made the table, so it is read there instead of walking the table
// (of thousands of chunks) at each content load.
uint32_t record_length(const uint8_t* record) { return record == nullptr ? 0 : ByteOrder_ReadLE32(record + 4); }

int32_t load_content(QvMovie2DEntity* m) {
    if (m->movie != nullptr) return 0;
    if (m->node == nullptr || m->holder == nullptr) return QV_ERR_FAILED;
    QvMovieHolder* h = m->holder;
    if (h->source == 1 && h->data == nullptr) {
        const void* data = nullptr;
        uint32_t length = 0;
        if (h->set == nullptr || QvResourceSet_get(h->set, h->entry, 2, &data, &length) != 0 || data == nullptr)
            return QV_ERR_FAILED;
        h->data = static_cast<const uint8_t*>(data);
        h->length = length;
    }
    // The callbacks are in place before the load: the root movie's first frame runs its
    // actions while it starts.
    Play2D_SetOwnerCallbacks(m->node->player, &s_owner_callbacks);
    QvMovie2DNode_setUrlCallback(m->node, &m->head.base, fs_command);
    Held held(&m->head.base);
    int32_t rc = QvMovie2DNode_load(m->node, h, m->head.base.engine);
    if (rc != 0) return rc;
    // The first frame's actions may have ended the entity (no node) or unloaded the movie.
    FlashMovie* root = m->node != nullptr ? QvMovie2DNode_rootMovie(m->node) : nullptr;
    if (root == nullptr) return QV_ERR_FAILED;
    m->movie = root;
    Play2D_ObjSetOwnerData(Play2D_MovieObject(root), &m->head.base);
    m->contentDefinition = m->parameters;
    m->contentLength = record_length(m->parameters);
    take_tables(m, 4);
    // The content's items become the object's children the first time.
    QvEngineObject* o = m->head.base.object;
    QvScenario* s = m->scenario;
    if (o != nullptr && o->firstChild == nullptr && s != nullptr && m->parameters != nullptr && ByteOrder_ReadLE16(m->parameters + 12) != 0) {
        QvScenario* previous = QvScenario_select(s);
        QvScenarioReader_realiseMovie(s, m->movieIndex, m->parameters, o);
        QvScenario_select(previous);
    }
    bind_sprites(&m->head.base);
    changed(m);
    return 0;
}

// A hidden object whose content was discarded keeps it unloaded through its updates.
bool kept_discarded(const QvMovie2DEntity* m) {
    const QvEngineObject* o = m->head.base.object;
    return m->movie == nullptr && m->discarded != 0 && o != nullptr && (o->flags & QV_OBJ_HIDDEN) != 0;
}

// A list whose application does more than set state: handlers attached anew, bitmaps whose
// pixels the on-demand loader may have let go since.
constexpr uint32_t kAppliedEveryUpdate = QV_PROP_CLIP_EXTENSION | QV_PROP_BITMAPS;

bool applied_still(const QvMovie2DEntity* m, const QvEngineObject* o, FlashDisplayListObj* d) {
    const QvPropertyList* list = o->properties;
    if (d == nullptr || m->appliedDisplay != d || m->appliedList != list) return false;
    if (list != nullptr && (list->stamp != m->appliedListStamp || ((list->pendingKeys | list->permanentKeys) & kAppliedEveryUpdate) != 0))
        return false;
    return m->appliedMarks == (o->flags & (QV_OBJ_SHOWN | QV_OBJ_HIDDEN)) && m->appliedPlayerStamp == Play2D_ObjGetChangeStamp(d);
}

// The object's recorded properties, applied at each update (they hold against the movie's own
// timeline), unless nothing changed since the last application: neither the list, nor the
// object's show and hide marks, nor anything the movie's player shows.
void apply_recorded(QvMovie2DEntity* m, QvEngineObject* o) {
    FlashDisplayListObj* d = display_of(m);
    if (applied_still(m, o, d)) return;
    m->appliedDisplay = nullptr;
    QvEngineObjectEntity* e = &m->head.base;
    QvEntity_applyProperties(e);
    if (e->engine != nullptr) ++e->engine->propertyApplications;
    if (e->object != o || d == nullptr || display_of(m) != d) return;  // the application ended or replaced it
    m->appliedList = o->properties;
    m->appliedListStamp = o->properties != nullptr ? o->properties->stamp : 0;
    m->appliedMarks = static_cast<uint8_t>(o->flags & (QV_OBJ_SHOWN | QV_OBJ_HIDDEN));
    m->appliedPlayerStamp = Play2D_ObjGetChangeStamp(d);
    m->appliedDisplay = d;
}

int32_t realise(QvMovie2DEntity* m) {
    if (m->movie == nullptr) {
        int32_t rc = load_content(m);
        if (rc != 0) return rc;
        m->discarded = 0;
    }
    QvEngineObject* o = m->head.base.object;
    if (o != nullptr && (o->properties != nullptr || (o->flags & (QV_OBJ_SHOWN | QV_OBJ_HIDDEN)) != 0)) apply_recorded(m, o);
    return 0;
}

void unload_content(QvMovie2DEntity* m) {
    if (m->node != nullptr) QvMovie2DNode_unload(m->node);
    if (m->holder != nullptr && m->holder->source == 1 && m->holder->data != nullptr) {
        QvResourceSet_release(m->holder->set, m->holder->entry, m->holder->data);
        m->holder->data = nullptr;
        m->holder->length = 0;
    }
    m->movie = nullptr;
    m->characterList = m->rangeTable = m->itemList = m->contentDefinition = nullptr;
    m->contentLength = 0;
}

int32_t ob_update(QvEngineObjectEntity* e) {
    QvMovie2DEntity* m = as_m2d(e);
    if (m == nullptr) return 0;
    Held held(e);
    if (m->movie != nullptr) {
        if (m->head.pendingLabel != nullptr) {
            char* label = m->head.pendingLabel;
            m->head.pendingLabel = nullptr;
            mv_gotoLabel(e, label);
            qvFree(label);
            return 0;
        }
        if (m->head.pendingFrame != 0) {
            uint32_t frame = m->head.pendingFrame;
            m->head.pendingFrame = 0;
            if (frame > mv_totalFrames(e)) {
                QvEngine_reportError(e->engine, QV_ERR_ARGUMENT);
                return 0;
            }
            mv_gotoFrame(e, frame);
            return 0;
        }
        if (m->head.pendingSeekLabel != nullptr) {
            char* label = m->head.pendingSeekLabel;
            m->head.pendingSeekLabel = nullptr;
            mv_gotoLabelSeek(e, label);
            qvFree(label);
            return 0;
        }
    }
    if (kept_discarded(m)) return 0;
    int32_t rc = realise(m);
    if (rc < 0) return rc;
    if (m->movie == nullptr) return 0;
    // A nested sprite moves with the player's step of its root movie.
    if (m->node != nullptr) {
        Play2D_Step(m->node->player);
        if (m->node == nullptr) return 0;  // an action of the movie ended its entity
        bind_sprites(e);
        // The frame's clean-up: released objects go, and those hidden this frame let their
        // decoded images go (nothing to do on a frame that hid nothing).
        Play2D_CleanUpFrame(m->node->player);
    }
    if (e->object != nullptr) QvMovie2DNode_redrawCheck(nearest_node(e));
    return 0;
}

int32_t ob_updateGraphics(QvEngineObjectEntity* e) {
    QvMovie2DEntity* m = as_m2d(e);
    if (m == nullptr) return 0;
    Held held(e);
    QvEngineObjectEntity* parent = e->parent;
    if (parent != nullptr && parent->kind == QV_KIND_CLIP && !kept_discarded(m)) {
        int32_t rc = realise(m);
        if (rc < 0) return rc;
    }
    if (m->movie == nullptr || parent == nullptr) return 0;
    QvMovieEntity* pm = QvEntity_asMovie(parent);
    if (pm == nullptr) return 0;
    uint32_t p = pm->movieVtable->currentFrame(parent);
    uint32_t first = e->frameRange != nullptr ? ByteOrder_ReadLE32(e->frameRange) : 1;
    if (p < first) return 0;
    uint32_t target = p - first + 1;
    if (target != mv_currentFrame(e)) {
        uint32_t total = mv_totalFrames(e);
        if (total != 0 && target > total) target = total;
        Play2D_ObjGotoFrame(m->movie, target);
        changed(m);
    }
    return 0;
}

// ---- render hooks ----

bool item_active(QvMovie2DEntity* m) {
    if (m->node == nullptr || (m->node->mode & QV_MOVIE2D_DIRECT) != 0) return true;
    QvEngineObjectEntity* e = &m->head.base;
    QvEngineObjectEntity* host = e->parent;
    while (host != nullptr && host->kind != QV_KIND_CLIP && host->kind != QV_KIND_MOVIE2D) host = host->parent;
    QvMovieEntity* hm = QvEntity_asMovie(host);
    if (hm == nullptr || e->frameRange == nullptr || e->object == nullptr || e->object->definition == nullptr) return true;
    uint32_t frame = hm->movieVtable->currentFrame(host);
    const uint8_t* d = e->object->definition;
    uint16_t n = ByteOrder_ReadLE16(d + 4);
    for (uint16_t i = 0; i < n; ++i)
        if (frame >= ByteOrder_ReadLE32(d + 8 + 8u * i) && frame < ByteOrder_ReadLE32(d + 12 + 8u * i)) return true;
    return n == 0;
}

int32_t hook_draw(void* user, void*, QvRenderNode*, const uint32_t*) {
    auto* m = static_cast<QvMovie2DEntity*>(user);
    if (m->node != nullptr && QvRenderNode_isShown(&m->node->node)) QvMovie2DNode_draw(m->node);
    return 0;
}

int32_t hook_object_event(void* user, void*, QvRenderNode*, const uint32_t*) {
    auto* m = static_cast<QvMovie2DEntity*>(user);
    if (m->node != nullptr && item_active(m)) {
        QvEntity_unsettle(&m->head.base);  // the player's buttons may change what it shows
        Play2D_RefreshButtons(m->node->player);
        QvMovie2DNode_redrawCheck(m->node);
    }
    return 0;
}

int32_t hook_pointer(void* user, void*, QvRenderNode*, const uint32_t* note) {
    auto* m = static_cast<QvMovie2DEntity*>(user);
    if (m->node != nullptr && item_active(m)) {
        // The input may run a button's actions in the player, past the object calls: the
        // movie is looked at again by the next frame-entry walk.
        QvEntity_unsettle(&m->head.base);
        QvMovie2DNode_pointer(m->node, note);
    }
    return 0;
}

constexpr uint32_t kPointerNotes[] = {QV_NOTE_POINTER_BUTTON, QV_NOTE_POINTER_MOVE, QV_NOTE_POINTER_DRAG};

void remove_hooks(QvMovie2DEntity* m) {
    if (m->hooked == 0 || m->node == nullptr) return;
    QvRenderContext* c = m->hookContext;
    if ((m->node->mode & QV_MOVIE2D_DIRECT) != 0) {
        if (c != nullptr) {
            QvRenderNode_removeListener(&c->node, QV_NOTE_CLIP_RECT, hook_draw, m);
            if (c->clipNode == &m->node->node) QvRenderContext_setClipNode(c, nullptr);
        }
    }
    else {
        QvRenderNode_removeListener(&m->node->node, QV_NOTE_DRAW, hook_draw, m);
    }
    if (c != nullptr) {
        QvRenderNode_removeListener(&c->node, QV_NOTE_OBJECT_EVENT, hook_object_event, m);
        for (uint32_t type : kPointerNotes) QvRenderNode_removeListener(&c->node, type, hook_pointer, m);
    }
    m->hooked = 0;
    m->hookContext = nullptr;
}

int32_t ob_destroy(QvEngineObjectEntity* e) {
    QvMovie2DEntity* m = as_m2d(e);
    if (m == nullptr) return 0;
    if (m->movie != nullptr) Play2D_ObjSetOwnerData(display_of(m), nullptr);
    remove_hooks(m);
    if (m->node != nullptr) {
        unload_content(m);
        Play2D_SetOwnerCallbacks(m->node->player, nullptr);
    }
    m->movie = nullptr;
    m->node = nullptr;  // released as the entity's render node
    clear_pending(m);
    QvEntity_freeHandlers(e);
    QvEntity_destroyChildren(e);
    return 0;
}

}  // namespace

const uint8_t* QvScenarioReader_characterListEnd(const uint8_t* list) { return list != nullptr ? list_end(list) : nullptr; }

QvEngineObjectEntity* QvMovie2DEntity_create(QvEngine* engine, uint16_t depth, const uint8_t* definition,
                                             FlashMovie* sprite) {
    if ((definition == nullptr) == (sprite == nullptr)) {
        QvEngine_reportError(engine, QV_ERR_ARGUMENT);
        return nullptr;
    }
    auto* m = static_cast<QvMovie2DEntity*>(qvCalloc(1, sizeof(QvMovie2DEntity)));
    if (m == nullptr) return nullptr;
    QvMovie2DNode* node = nullptr;
    if (definition != nullptr) {
        QvScenario* s = engine != nullptr ? engine->currentScenario : nullptr;
        const uint8_t* movieRecord = nullptr;
        void* holder = nullptr;
        uint16_t index = ByteOrder_ReadLE16(definition + 10);
        if (s == nullptr || QvChunkTable_getRecord(s->chunks, index, 13, &movieRecord) != 0 ||
            QvChunkTable_getObject(s->chunks, index, 13, &holder) != 0 || holder == nullptr) {
            qvFree(m);
            return nullptr;
        }
        node = static_cast<QvMovie2DNode*>(qvCalloc(1, sizeof(QvMovie2DNode)));
        if (node == nullptr || QvMovie2DNode_init(node, ByteOrder_ReadLE16(definition + 12), nullptr, engine) != 0) {
            if (node != nullptr) QvMovie2DNode_destroy(node);
            qvFree(node);
            qvFree(m);
            return nullptr;
        }
        m->holder = static_cast<QvMovieHolder*>(holder);
        m->scenario = s;
        m->movieIndex = index;
        m->parameters = QvChunkTable_findMovieParameters(s->chunks, ByteOrder_ReadLE16(movieRecord + 2));
    }
    QvEntity_initCommon(&m->head.base, QV_KIND_MOVIE2D, engine, depth, definition, 0,
                        node != nullptr ? &node->node : nullptr, 1, 0, nullptr, &s_movie2D_objectVtable);
    m->head.movieVtable = &s_movie2D_movieVtable;
    m->node = node;
    if (sprite != nullptr) {
        m->movie = sprite;
        Play2D_ObjSetOwnerData(Play2D_MovieObject(sprite), &m->head.base);
    }
    return &m->head.base;
}

int32_t QvMovie2DEntity_connect(QvEngineObjectEntity* e) {
    QvMovie2DEntity* m = as_m2d(e);
    if (m == nullptr || m->node == nullptr) return 0;
    // The variant is the object's: its definition words say whether it follows its parent.
    if (e->object != nullptr && e->object->definition != nullptr && (ByteOrder_ReadLE32(e->object->definition) & kDefGraphics) != 0) {
        e->objectVtable = &s_graphicsMovie2D_objectVtable;
        m->head.movieVtable = &s_graphicsMovie2D_movieVtable;
    }
    QvRenderContext* c = QvEntity_renderContext(e);
    if ((m->node->mode & QV_MOVIE2D_DIRECT) != 0 && c == nullptr) return QV_ERR_FAILED;
    if (c != nullptr && m->node->context != c) QvMovie2DNode_attach(m->node, c);
    if (m->hooked != 0) return 0;
    if ((m->node->mode & QV_MOVIE2D_DIRECT) != 0) {
        int32_t rc = QvRenderNode_addListener(&c->node, QV_NOTE_CLIP_RECT, hook_draw, m, nullptr);
        if (rc != 0) return rc;
        QvRenderContext_setClipNode(c, &m->node->node);
    }
    else {
        // A node in a layer is notified itself; under a group node the group's walk draws it.
        int32_t rc = QvRenderNode_addListener(&m->node->node, QV_NOTE_DRAW, hook_draw, m, nullptr);
        if (rc != 0) return rc;
    }
    // The hooks of an entity not hooked are none of the context's listeners yet (they go
    // together in remove_hooks).
    if (c != nullptr) {
        QvRenderNode_appendListener(&c->node, QV_NOTE_OBJECT_EVENT, hook_object_event, m, nullptr);
        for (uint32_t type : kPointerNotes) QvRenderNode_appendListener(&c->node, type, hook_pointer, m, nullptr);
    }
    m->hooked = 1;
    m->hookContext = c;
    return 0;
}

QvMovie2DNode* QvMovie2DEntity_node(QvEngineObjectEntity* e) {
    QvMovie2DEntity* m = as_m2d(e);
    return m != nullptr ? m->node : nullptr;
}

FlashMovie* QvMovie2DEntity_movie(QvEngineObjectEntity* e) {
    QvMovie2DEntity* m = as_m2d(e);
    return m != nullptr ? m->movie : nullptr;
}

bool QvMovie2DEntity_rests(QvEngineObjectEntity* e) {
    QvMovie2DEntity* m = as_m2d(e);
    if (m == nullptr || m->movie == nullptr || e->object == nullptr) return false;
    if (m->head.pendingLabel != nullptr || m->head.pendingFrame != 0 || m->head.pendingSeekLabel != nullptr) return false;
    QvEngineObject* o = e->object;
    if ((o->properties != nullptr || (o->flags & (QV_OBJ_SHOWN | QV_OBJ_HIDDEN)) != 0) && !applied_still(m, o, display_of(m)))
        return false;
    QvMovie2DNode* n = nearest_node(e);
    if (n == nullptr || n->player == nullptr || Play2D_IsResting(n->player) == 0) return false;
    // What the redraw check would mark: a change not yet drawn, on a surface and drawn.
    int32_t redraw = 0;
    Play2D_NeedsRedraw(n->player, &redraw);
    return redraw == 0 || off_surface(n) || (n->context != nullptr && !QvRenderContext_isDrawnNode(n->context, &n->node));
}

int32_t QvMovie2DEntity_realise(QvEngineObjectEntity* e) {
    QvMovie2DEntity* m = as_m2d(e);
    QvEntity_unsettle(e);
    return m != nullptr ? realise(m) : QV_ERR_ARGUMENT;
}

void QvMovie2DEntity_releaseContent(QvEngineObjectEntity* e) {
    QvMovie2DEntity* m = as_m2d(e);
    if (m == nullptr || m->node == nullptr) return;
    QvEntity_unsettle(e);
    // The root movie goes without taking the entity with it; the sprites' entities go with
    // the player's objects as the unload deletes them.
    if (m->movie != nullptr) Play2D_ObjSetOwnerData(display_of(m), nullptr);
    unload_content(m);
    while (e->firstChild != nullptr) QvEngineObjectEntity_removeChildEntity(e, e->firstChild);
    m->movieFlags = 0;
    m->discarded = 1;
}

void QvEngineObjectEntity_flashObjectDeleted(QvEngineObjectEntity* e) {
    if (QvMovie2DEntity* m = as_m2d(e)) m->movie = nullptr;  // the player deletes its object itself
    QvEngineObjectEntity_destroy(e);
}

void QvEngineObjectEntity_flashObjectMarkDeleted(QvEngineObjectEntity* e) {
    if (e != nullptr && e->object != nullptr && e->object->entity == e) {
        e->object->entity = nullptr;
        QvEngineObject_recheckEntityBelow(e->object);
    }
}

void QvEngineObjectEntity_flashObjectClearDeleted(QvEngineObjectEntity* e) {
    if (e != nullptr && e->object != nullptr) {
        e->object->entity = e;
        QvEngineObject_markEntityBelow(e->object);
    }
}

namespace {

// The item tables of a nested entity from its parent's item list: the entry at the entity's
// depth names its own character list when it has one.
void nested_tables(QvMovie2DEntity* child, QvMovie2DEntity* parent) {
    child->contentDefinition = parent->contentDefinition;
    child->contentLength = parent->contentLength;
    if (parent->itemList == nullptr || parent->characterList == nullptr || parent->contentDefinition == nullptr) return;
    const uint8_t* p = parent->itemList;
    uint16_t count = ByteOrder_ReadLE16(parent->characterList);
    for (uint16_t i = 0; i < count; ++i) {
        uint8_t flags = p[2];
        if (i == child->head.base.depth) {
            if ((flags & 1) != 0) take_tables(child, ByteOrder_ReadLE32(p + 4));
            return;
        }
        p += 4 + ((flags & 1) != 0 ? 4 : 0) + ((flags & 2) != 0 ? 4 : 0);
    }
}

}  // namespace

void QvEngineMovie2DEntity_childCreated(QvEngineObjectEntity* parent, FlashDisplayListObj* sprite, uint32_t frame) {
    QvMovie2DEntity* pm = as_m2d(parent);
    if (pm == nullptr || sprite == nullptr) return;
    QvEngine* engine = parent->engine;
    if (pm->characterList == nullptr && pm->node == nullptr && parent->parent != nullptr)
        nested_tables(pm, as_m2d(parent->parent));
    const uint8_t* entry = nullptr;
    uint16_t ranges = pm->characterList != nullptr ? ByteOrder_ReadLE16(pm->characterList + 2) : 0;
    for (uint16_t i = 0; i < ranges && pm->rangeTable != nullptr; ++i) {
        const uint8_t* r = pm->rangeTable + 12u * i;
        if (static_cast<int32_t>(ByteOrder_ReadLE16(r + 2)) == Play2D_ObjGetCharacterId(sprite) && frame >= ByteOrder_ReadLE32(r + 4) && frame < ByteOrder_ReadLE32(r + 8)) {
            entry = r;
            break;
        }
    }
    if (entry == nullptr) {
        QvEngine_reportError(engine, QV_ERR_ARGUMENT);
        return;
    }
    int32_t kind = Play2D_ObjGetKind(sprite);
    if (kind == PLAY2D_KIND_MOVIE) {
        uint16_t item = ByteOrder_ReadLE16(entry);
        QvEngineObject* o = parent->object;
        QvEngineObject* child = o != nullptr ? o->firstChild : nullptr;
        while (child != nullptr && child->index != item) child = child->next;
        QvEngineObjectEntity* e =
            child != nullptr ? QvMovie2DEntity_create(engine, item, nullptr, Play2D_ObjAsMovie(sprite)) : nullptr;
        if (e == nullptr) {
            QvEngine_reportError(engine, 0);
            return;
        }
        QvEngineObjectEntity* after = nullptr;
        for (QvEngineObjectEntity* c = parent->firstChild; c != nullptr && c->depth < item; c = c->next) after = c;
        int32_t rc = QvEngineObjectEntity_insertChildEntity(parent, after, e);
        if (rc == 0) rc = QvEngineObjectEntity_bind(e, child);
        if (rc != 0) {
            QvEngine_reportError(engine, rc);
            Play2D_ObjSetOwnerData(sprite, nullptr);
            reinterpret_cast<QvMovie2DEntity*>(e)->movie = nullptr;
            QvEngineObjectEntity_destroy(e);
            return;
        }
        nested_tables(reinterpret_cast<QvMovie2DEntity*>(e), pm);
        QvEntity_applyProperties(e);
    } else if (kind == 1 || kind == PLAY2D_KIND_SHAPE || kind == PLAY2D_KIND_TEXT) {
        QvEntity_applyProperties(parent);
    } else {
        QvEngine_reportError(engine, 0);
    }
}
