// The object API entries the display layer needs beyond the movie-clip core: the on-demand
// gotos of Movie2D objects, bounds, text property queries, bitmap properties and content
// sizes, and what acts on a Movie2D object's own movie: screen rotation, keeping decoded
// images and discarding the content.
#include <cstring>

#include "gui/engine/qv.h"
#include "gui/engine/qv_internal.h"
#include "gui/engine/qv_movie2d.h"

namespace {

// The path form of the entries that take a name or a path: from a movie, a name resolves to
// the object it names, which is then addressed without a name. False when it names none.
bool resolve_path(QvEngineObject** o, const char** name) {
    if (QvEngineObject_getMovie(*o) == nullptr || *name == nullptr) return true;
    *o = QvEngineMovie_findObject(*o, *name);
    *name = nullptr;
    return *o != nullptr;
}

// The parent has no entity: nothing can place the object now, and the goto is recorded
// like any operation on an object without an entity.
constexpr int32_t kNoParentEntity = 1;

void bring_up_to_date(QvEngineObject* o) {
    if (QvEngine* engine = QvEngineObject_engine(o)) QvEngine_prepareObject(engine, o);
}

// Places a Movie2D object through its parent: the parent goes to the first frame on which
// the object's item is placed, which binds the object's entity.
int32_t create_through_parent(QvEngineObject* o) {
    QvEngineObject* p = o->parent;
    if (p == nullptr) return QV_ERR_ARGUMENT;
    if (p->entity == nullptr && p->kind == QV_KIND_MOVIE2D) {
        int32_t rc = create_through_parent(p);
        if (rc != 0) return rc;
    }
    if (p->entity == nullptr) return kNoParentEntity;
    const uint8_t* d = o->definition;
    uint32_t first = 0xFFFFFFFFu;
    if (d == nullptr && p->kind == QV_KIND_MOVIE2D) {
        // A sprite of the parent's content: its item's placements in the parent's table.
        const QvMovie2DEntity* pm = reinterpret_cast<const QvMovie2DEntity*>(p->entity);
        uint16_t ranges = pm->characterList != nullptr ? static_cast<uint16_t>(pm->characterList[2] | pm->characterList[3] << 8) : 0;
        for (uint16_t i = 0; i < ranges && pm->rangeTable != nullptr; ++i) {
            const uint8_t* r = pm->rangeTable + 12u * i;
            uint32_t f = static_cast<uint32_t>(r[4] | r[5] << 8 | r[6] << 16) | static_cast<uint32_t>(r[7]) << 24;
            if ((r[0] | r[1] << 8) == o->index && f < first) first = f;
        }
        if (first == 0xFFFFFFFFu) return QV_ERR_ARGUMENT;
    } else {
        uint16_t placements = d != nullptr ? static_cast<uint16_t>(d[4] | d[5] << 8) : 0;
        if (placements == 0) return QV_ERR_ARGUMENT;
        for (uint16_t i = 0; i < placements; ++i) {
            const uint8_t* r = d + 8 + 8u * i;
            uint32_t f = static_cast<uint32_t>(r[0] | r[1] << 8 | r[2] << 16) | static_cast<uint32_t>(r[3]) << 24;
            if (f < first) first = f;
        }
    }
    int32_t rc = QvEngineObjectEntity_gotoFrame(p, first == 0 ? 1 : first);
    if (rc < 0) return rc;
    return o->entity != nullptr ? 0 : QV_ERR_MEMORY;
}


int32_t parse_bitmap_list(const uintptr_t* list, QvBitmapRecord* r) {
    std::memset(r, 0, sizeof *r);
    r->layout = 2;
    for (int i = 0; i < 64; i += 2) {
        uint32_t code = static_cast<uint32_t>(list[i]);
        uintptr_t v = list[i + 1];
        switch (code) {
        case 1: return r->pixels != nullptr && r->layout != 2 && (r->presence & QV_BITMAP_PIXELS) != 0 ? QV_ERR_BITMAP_LAYOUT : 0;
        case 100:
            r->pixels = reinterpret_cast<const void*>(v);
            r->presence = (r->presence & ~QV_BITMAP_RESOURCE) | QV_BITMAP_PIXELS;
            break;
        case 101: r->width = static_cast<uint16_t>(v); break;
        case 102: r->height = static_cast<uint16_t>(v); break;
        case 103: r->format = static_cast<uint32_t>(v); break;
        case 104: r->option = static_cast<uint16_t>(v); break;
        case 105: r->on = v == 1 ? 1 : 0; break;
        case 106:
            r->resource = static_cast<uint32_t>(v);
            r->presence = (r->presence & ~QV_BITMAP_PIXELS) | QV_BITMAP_RESOURCE;
            break;
        case 108:
            r->smoothing = static_cast<uint32_t>(v);
            r->presence |= QV_BITMAP_SMOOTHING;
            break;
        case 109: r->sizeCheck = static_cast<uint32_t>(v); break;
        case 110: r->layout = static_cast<uint8_t>(v); break;
        case 111: r->release = v; break;
        case 112: r->arg1 = v; break;
        case 113: r->arg2 = v; break;
        case 114:
            r->opaque = v == 1 ? 1 : 0;
            r->presence |= QV_BITMAP_OPAQUE;
            break;
        default: return QV_ERR_FAILED;
        }
    }
    return QV_ERR_FAILED;  // no end code within 32 pairs
}

int32_t store_bitmap(QvEngineObject* o, const char* name, const QvBitmapRecord* request) {
    if (o->properties == nullptr) o->properties = QvPropertyList_create(o->kind);
    QvPropertyNode* node = nullptr;
    int32_t answer = QvPropertyList_namedSetting(o->properties, QV_PROP_BITMAPS, name, sizeof(QvBitmapRecord),
                                                 deleteQvEngineBitmapPropertyList, &node);
    if (answer < 0) return answer;
    // The stored pixels are shown again whenever the content is made again: their owner has
    // them back only when the new record names other pixels (or none). One that names the
    // same buffer again takes the duty over with its own callback.
    auto* stored = static_cast<QvBitmapRecord*>(node->setting);
    bool same = (request->presence & QV_BITMAP_PIXELS) != 0 && request->pixels == stored->pixels;
    if (answer == QV_REPLACED && !same) qvBitmapRecord_releasePixels(stored);
    std::memcpy(node->setting, request, sizeof *request);
    return answer;
}

}  // namespace

int32_t QvEngineObjectEntity_gotoFrameOnDemand(QvEngineObject* o, uint32_t frame) {
    QvEngineObject_unsettle(o);
    if (o == nullptr || frame == 0) return QV_ERR_ARGUMENT;
    if (o->kind == QV_KIND_MOVIE2D && o->entity == nullptr) {
        int32_t rc = create_through_parent(o);
        if (rc < 0) return rc;
    }
    return QvEngineObjectEntity_gotoFrame(o, frame);
}

int32_t QvEngineObjectEntity_gotoLabelOnDemand(QvEngineObject* o, const char* label) {
    QvEngineObject_unsettle(o);
    if (o == nullptr || label == nullptr) return QV_ERR_ARGUMENT;
    if (o->kind == QV_KIND_MOVIE2D && o->entity == nullptr) {
        int32_t rc = create_through_parent(o);
        if (rc < 0) return rc;
    }
    return QvEngineObjectEntity_gotoLabel(o, label);
}

int32_t QvEngineObjectEntity_getBounds(QvEngineObject* o, int32_t* rect) {
    if (o == nullptr || rect == nullptr) return QV_ERR_ARGUMENT;
    bring_up_to_date(o);
    if (o->entity == nullptr) return QV_ERR_FAILED;
    auto fn = o->entity->objectVtable->getBounds;
    return fn != nullptr ? fn(o->entity, rect) : QV_ERR_RESERVED;
}

int32_t QvEngineObjectEntity_getTextProperties(QvEngineObject* o, const char* name, uint32_t* list) {
    if (o == nullptr || list == nullptr) return QV_ERR_ARGUMENT;
    if (!resolve_path(&o, &name)) return QV_ERR_FAILED;
    bring_up_to_date(o);
    for (int i = 0; i < 64 && list[i] != 1; i += 2)
        if (list[i] != 203 && list[i] != 204 && list[i] != 211) return QV_ERR_ARGUMENT;
    if (o->kind != QV_KIND_MOVIE2D || (o->flags & QV_OBJ_TEXT) == 0 || o->entity == nullptr) return QV_ERR_FAILED;
    auto fn = o->entity->objectVtable->getTextProperties;
    if (fn == nullptr) return QV_ERR_NOT_SUPPORTED;
    int32_t rc = fn(o->entity, name, list);
    return rc < 0 ? rc : 0;
}

int32_t QvEngineObjectEntity_setBitmapProperties(QvEngineObject* o, const char* name, const uintptr_t* list) {
    if (o == nullptr || list == nullptr) return QV_ERR_ARGUMENT;
    QvBitmapRecord request;
    int32_t rc = parse_bitmap_list(list, &request);
    if (rc < 0) return rc;
    if (!resolve_path(&o, &name)) return QV_ERR_FAILED;
    bring_up_to_date(o);
    bool accepts = (o->flags & QV_OBJ_BITMAP) != 0;
    if (o->kind == QV_KIND_MOVIE2D && !accepts) return QV_ERR_NOT_SUPPORTED;
    if ((o->kind == QV_KIND_BITMAP || o->kind == QV_KIND_OBJECT) && !accepts) return QV_ERR_NO_PROPERTIES;
    if (o->kind != QV_KIND_MOVIE2D && o->kind != QV_KIND_BITMAP && o->kind != QV_KIND_OBJECT) return QV_ERR_NOT_SUPPORTED;
    int32_t stored = store_bitmap(o, name, &request);
    if (stored < 0 || o->entity == nullptr) return stored;
    return QvDispatch_setBitmap(o->entity, name, &request);
}

namespace {

// The pixel entries' checks: pixels must be given, and Movie2D objects and the leaves of SWF
// content take only the pixel formats of the surface layer (1-15).
bool pixels_refused(const QvEngineObject* o, const void* pixels, uint32_t format) {
    if (pixels == nullptr) return true;
    bool checked = o->kind == QV_KIND_MOVIE2D || (o->kind >= QV_KIND_CONTAINER && o->kind <= 98);
    return checked && (format == 0 || format > 15);
}

// The node of a Movie2D object whose entity plays its own movie under a clip, else null.
QvMovie2DNode* played_node(QvEngineObject* o) {
    if (o->kind != QV_KIND_MOVIE2D || o->entity == nullptr || o->entity->kind != QV_KIND_MOVIE2D || o->parent == nullptr ||
        o->parent->kind != QV_KIND_CLIP)
        return nullptr;
    return QvMovie2DEntity_node(o->entity);
}

}  // namespace

int32_t QvEngineObjectEntity_setBitmapPixels(QvEngineObject* o, const char* name, const void* pixels, uint32_t width,
                                             uint32_t height, uint32_t format, uint32_t layout) {
    QvEngineObject_unsettle(o);
    if (o == nullptr || pixels_refused(o, pixels, format)) return QV_ERR_ARGUMENT;
    const uintptr_t list[] = {100, reinterpret_cast<uintptr_t>(pixels), 101, width, 102, height, 103, format,
                              110, layout, 1, 0};
    return QvEngineObjectEntity_setBitmapProperties(o, name, list);
}

int32_t QvEngineObjectEntity_setBitmapRegion(QvEngineObject* o, const char* name, const void* pixels, uint32_t width,
                                             uint32_t height, uint32_t format, uintptr_t release, uintptr_t arg1,
                                             uintptr_t arg2) {
    QvEngineObject_unsettle(o);
    if (o == nullptr || pixels_refused(o, pixels, format)) return QV_ERR_ARGUMENT;
    const uintptr_t list[] = {100, reinterpret_cast<uintptr_t>(pixels), 101, width, 102, height, 103, format,
                              111, release, 112, arg1, 113, arg2, 1, 0};
    return QvEngineObjectEntity_setBitmapProperties(o, name, list);
}

int32_t QvEngineObjectEntity_setBitmapPixelsEx(QvEngineObject* o, const char* name, const void* pixels, uint32_t width,
                                               uint32_t height, uint32_t format, uint32_t layout, const uintptr_t* options) {
    QvEngineObject_unsettle(o);
    if (o == nullptr || pixels_refused(o, pixels, format)) return QV_ERR_ARGUMENT;
    uintptr_t on = static_cast<uintptr_t>(-1), release = 0, arg1 = 0, arg2 = 0;
    for (int i = 0; options != nullptr; i += 2) {
        if (i >= 64) return QV_ERR_FAILED;  // no end code within 32 pairs
        uint32_t code = static_cast<uint32_t>(options[i]);
        if (code == 1) break;
        switch (code) {
        case 105: on = options[i + 1]; break;
        case 111: release = options[i + 1]; break;
        case 112: arg1 = options[i + 1]; break;
        case 113: arg2 = options[i + 1]; break;
        default: return QV_ERR_FAILED;
        }
    }
    const uintptr_t list[] = {100, reinterpret_cast<uintptr_t>(pixels), 101, width, 102, height, 103, format, 105, on,
                              110, layout, 111, release, 112, arg1, 113, arg2, 1, 0};
    return QvEngineObjectEntity_setBitmapProperties(o, name, list);
}

int32_t QvEngineObjectEntity_setBitmapResource(QvEngineObject* o, const char* name, uint32_t resource) {
    QvEngineObject_unsettle(o);
    const uintptr_t list[] = {106, resource, 1, 0};
    return QvEngineObjectEntity_setBitmapProperties(o, name, list);
}

int32_t QvEngineObjectEntity_resetBitmap(QvEngineObject* o, const char* name) {
    if (o == nullptr) return QV_ERR_ARGUMENT;
    bring_up_to_date(o);
    if (!resolve_path(&o, &name)) return QV_ERR_FAILED;
    if ((o->flags & QV_OBJ_BITMAP) == 0) return QV_ERR_FAILED;
    if (o->kind != QV_KIND_MOVIE2D && o->kind != QV_KIND_OBJECT) return QV_ERR_NOT_SUPPORTED;
    QvPropertyList_removeNamedSetting(o->properties, QV_PROP_BITMAPS, name);
    if (o->entity == nullptr) return 0;
    QvBitmapRecord reset{};
    reset.presence = QV_BITMAP_RESET;
    return QvDispatch_setBitmap(o->entity, name, &reset);
}

int32_t QvEngineObjectEntity_getContentSize(QvEngineObject* o, const char* name, int32_t* width, int32_t* height) {
    if (o == nullptr || width == nullptr || height == nullptr) return QV_ERR_ARGUMENT;
    bring_up_to_date(o);
    if (!resolve_path(&o, &name)) return QV_ERR_FAILED;
    bring_up_to_date(o);
    if (o->kind != QV_KIND_MOVIE2D || (o->flags & QV_OBJ_BITMAP) == 0 || o->entity == nullptr) return QV_ERR_FAILED;
    auto fn = o->entity->objectVtable->getContentSize;
    return fn != nullptr ? fn(o->entity, name, width, height) : QV_ERR_NOT_SUPPORTED;
}

int32_t QvEngineObjectEntity_setScreenRotation(QvEngineObject* o, uint32_t rotation) {
    QvEngineObject_unsettle(o);
    if (o == nullptr || rotation > 3) return QV_ERR_ARGUMENT;
    QvMovie2DNode* node = played_node(o);
    if (node == nullptr) return QV_ERR_FAILED;
    int32_t changed = 0;
    int32_t rc = QvMovie2DNode_rotate(node, static_cast<int32_t>(rotation), &changed);
    if (rc == 0 && changed != 0) {
        o->entity->renderNode->changeMark |= 1;
        QvEntity_markRedraw(o->entity);
    }
    return rc;
}

int32_t QvEngineObjectEntity_setKeepDecodedImages(QvEngineObject* o, int32_t flag) {
    QvEngineObject_unsettle(o);
    if (o == nullptr || (flag != 0 && flag != 1)) return QV_ERR_ARGUMENT;
    QvMovie2DNode* node = played_node(o);
    if (node == nullptr) return QV_ERR_FAILED;
    return QvMovie2DNode_setKeepDecodedImages(node, flag);
}

int32_t QvEngineObjectEntity_discardContent(QvEngineObject* o) {
    QvEngineObject_unsettle(o);
    if (o == nullptr) return QV_ERR_ARGUMENT;
    bool content_kind = o->kind == QV_KIND_MOVIE2D || (o->kind >= QV_KIND_CONTAINER && o->kind <= 98);
    uint8_t pk = o->parent != nullptr ? o->parent->kind : 0;
    bool under_host = pk == QV_KIND_CLIP || pk == QV_KIND_BUTTON || pk == QV_KIND_OBJECT || pk == QV_KIND_BITMAP;
    if (!content_kind || !under_host || o->firstChild == nullptr) return 0;  // nothing realised here
    // The child objects and the owner strings of their names are the realising scenario's.
    QvEngine* engine = QvEngineObject_engine(o);
    QvScenario* owner = engine != nullptr ? QvEngine_scenarioOfRoot(engine, QvEngineObject_root(o)) : nullptr;
    QvScenario* previous = QvScenario_select(owner != nullptr ? owner : QvScenario_current());
    // The movie goes first, and with it the entities of its sprites; then the objects built
    // from the content.
    if (o->entity != nullptr) QvMovie2DEntity_releaseContent(o->entity);
    for (QvEngineObject* c = o->firstChild; c != nullptr;) {
        QvEngineObject* next = c->next;
        QvEngine_forgetSubtree(engine, c);
        c->parent = nullptr;
        c->next = nullptr;
        QvEngineObject_delete(c);
        c = next;
    }
    o->firstChild = nullptr;
    QvScenario_dropOwnerStrings(o);
    QvScenario_select(previous);
    return 0;
}
