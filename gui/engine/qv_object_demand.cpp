// The object API entries the display layer needs beyond the movie-clip core: the on-demand
// gotos of Movie2D objects, bounds, text property queries, bitmap properties and screen
// rotation.
#include <cstring>

#include "gui/engine/qv.h"
#include "gui/engine/qv_internal.h"
#include "gui/engine/qv_movie2d.h"

namespace {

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
    if (o == nullptr || frame == 0) return QV_ERR_ARGUMENT;
    if (o->kind == QV_KIND_MOVIE2D && o->entity == nullptr) {
        int32_t rc = create_through_parent(o);
        if (rc < 0) return rc;
    }
    return QvEngineObjectEntity_gotoFrame(o, frame);
}

int32_t QvEngineObjectEntity_gotoLabelOnDemand(QvEngineObject* o, const char* label) {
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
    if (QvEngineObject_getMovie(o) != nullptr && name != nullptr) {
        o = QvEngineMovie_findObject(o, name);
        if (o == nullptr) return QV_ERR_FAILED;
        name = nullptr;
    }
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
    if (QvEngineObject_getMovie(o) != nullptr && name != nullptr) {
        o = QvEngineMovie_findObject(o, name);
        if (o == nullptr) return QV_ERR_FAILED;
        name = nullptr;
    }
    bring_up_to_date(o);
    bool accepts = (o->flags & QV_OBJ_BITMAP) != 0;
    if (o->kind == QV_KIND_MOVIE2D && !accepts) return QV_ERR_NOT_SUPPORTED;
    if ((o->kind == QV_KIND_BITMAP || o->kind == QV_KIND_OBJECT) && !accepts) return QV_ERR_NO_PROPERTIES;
    if (o->kind != QV_KIND_MOVIE2D && o->kind != QV_KIND_BITMAP && o->kind != QV_KIND_OBJECT) return QV_ERR_NOT_SUPPORTED;
    int32_t stored = store_bitmap(o, name, &request);
    if (stored < 0 || o->entity == nullptr) return stored;
    return QvDispatch_setBitmap(o->entity, name, &request);
}

int32_t QvEngineObjectEntity_setBitmapPixels(QvEngineObject* o, const char* name, const void* pixels, uint32_t width,
                                             uint32_t height, uint32_t format, uint32_t layout) {
    if (o == nullptr || pixels == nullptr) return QV_ERR_ARGUMENT;
    // The pixel formats of the surface layer: 1-15.
    if (o->kind == QV_KIND_MOVIE2D && (format == 0 || format > 15)) return QV_ERR_ARGUMENT;
    const uintptr_t list[] = {100, reinterpret_cast<uintptr_t>(pixels), 101, width, 102, height, 103, format,
                              110, layout, 1, 0};
    return QvEngineObjectEntity_setBitmapProperties(o, name, list);
}

int32_t QvEngineObjectEntity_setScreenRotation(QvEngineObject* o, uint32_t rotation) {
    if (o == nullptr || rotation > 3) return QV_ERR_ARGUMENT;
    // A Movie2D object's rotation turns its movie's node, which its entity holds.
    if (o->kind != QV_KIND_MOVIE2D || o->entity == nullptr || o->entity->kind != QV_KIND_MOVIE2D ||
        o->parent == nullptr || o->parent->kind != QV_KIND_CLIP)
        return QV_ERR_FAILED;
    return QV_ERR_NOT_SUPPORTED;
}
