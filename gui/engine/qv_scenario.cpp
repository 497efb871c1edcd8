/*
 * Turns load requests into live scenarios, steps them once per frame and tears them down. A
 * request is queued with a level; QvEngine_processLoads takes it off the queue, instantiates it
 * and links the result into e->scenarios, kept in ascending level order. Loading and stepping run
 * with the scenario pushed on e->scenarioStack, whose top is mirrored in e->currentScenario, so
 * the exits after a push must pop it. Unloading a scenario that is on the stack only parks it on
 * e->unloadList, since its memory is still in use. The header probe and the state dump stand
 * outside this cycle.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "gui/engine/qv_internal.h"
#include "gui/engine/qv_movie2d.h"
#include "platform/bytes/byte_order.h"
#include "platform/posix/posix.h"

// Scenario levels, the load queue, the scenario stack, the per-frame step and the state dump.

uint8_t QvScenario_level(const QvScenario* s) { return s != nullptr ? s->level : 0; }
const char* QvScenario_name(const QvScenario* s) { return s != nullptr ? s->name : nullptr; }
QvEngineObject* QvScenario_root(const QvScenario* s) { return s != nullptr ? s->root : nullptr; }

// The current scenario is tried first because it may be missing from e->scenarios: during a load
// it is pushed on the stack well before processLoads links it into the list, and an unload unlinks
// it while it may still be current.
QvScenario* QvEngine_scenarioOfRoot(QvEngine* e, QvEngineObject* root) {
    if (e->currentScenario != nullptr && e->currentScenario->root == root) return e->currentScenario;
    for (QvScenario* s = e->scenarios; s != nullptr; s = s->next)
        if (s->root == root) return s;
    return nullptr;
}

// ---- levels ------------------------------------------------------------------------------------------

int32_t QvEngine_resolveLevel(QvEngine* e, int32_t code) {
    // Maps a caller's level code to the stored level, 0 to 255, or to a negative error. Higher
    // codes give lower levels in the direct form: code -1 becomes 128, code 1 becomes 126, and
    // code 0 becomes 127, which is refused below because top loads use it.
    int32_t level;
    bool low = false;
    if (code >= -128 && code <= 126) {
        level = 127 - code;
    } else if (code == 256) {
        // Picks the level just below the lowest one taken, counting queued requests as well as
        // loaded scenarios. Levels 0 to 10 are left out of the scan. With 127 and 140 in use the
        // result is 126; with nothing in use it is 254.
        int32_t lowest = 255;
        for (QvScenario* s = e->scenarios; s != nullptr; s = s->next)
            if (s->level > 10 && s->level < lowest) lowest = s->level;
        for (QvLoadRequest* r = e->loadQueue; r != nullptr; r = r->next)
            if (r->level > 10 && r->level < lowest) lowest = r->level;
        level = lowest - 1;
    } else if (code == 512) {
        // Picks the level just above the highest one taken, loaded or queued. With 127 and 140 in
        // use the result is 141; if 255 is taken the result is 256, which the range check refuses.
        int32_t highest = 0;
        for (QvScenario* s = e->scenarios; s != nullptr; s = s->next)
            if (s->level > highest) highest = s->level;
        for (QvLoadRequest* r = e->loadQueue; r != nullptr; r = r->next)
            if (r->level > highest) highest = r->level;
        level = highest + 1;
    } else if (code >= 768 && code <= 778) {
        // The only form that reaches levels 0 to 10: code 770 gives level 2. The flag exempts it
        // from the lower bound of 11 that applies to the other forms.
        level = code - 768;
        low = true;
    } else {
        return QV_ERR_ARGUMENT;
    }
    // Applied to the relative forms too: if the lowest level in use is 128, code 256 lands on 127
    // and fails instead of searching on for a free level. In the direct form, code 116 is the last
    // one accepted (level 11); code 117 gives 10 and is refused.
    if (level > 255 || level == 127 || (!low && level < 11)) return QV_ERR_ARGUMENT;
    return level;
}

namespace {

// A level or a name may be taken only once among loaded and queued scenarios. The two cases return
// different codes: QV_ERR_ARGUMENT for a clash with a loaded scenario, QV_ERR_FAILED for one with
// a queued request. Scenarios without a name do not clash with each other by name.
int32_t check_conflicts(QvEngine* e, uint8_t level, const char* name) {
    for (QvScenario* s = e->scenarios; s != nullptr; s = s->next)
        if (s->level == level || (name != nullptr && s->name != nullptr && std::strcmp(s->name, name) == 0)) return QV_ERR_ARGUMENT;
    for (QvLoadRequest* r = e->loadQueue; r != nullptr; r = r->next)
        if (r->level == level || (name != nullptr && r->name != nullptr && std::strcmp(r->name, name) == 0)) return QV_ERR_FAILED;
    return 0;
}

// Frees the request and its own copies of path and name. The data and params pointers belong to
// the caller and are left alone.
void free_request(QvLoadRequest* r) {
    qvFree(r->path);
    qvFree(r->name);
    qvFree(r);
}

// Copies path and name but stores data and params as bare pointers, so the caller must keep both
// alive until the request has been processed, and params beyond that, because the scenario goes on
// using the same array.
int32_t queue_request(QvEngine* e, const char* path, const void* data, uint32_t length, uint8_t level, const char* name,
                      void* const* params, uint32_t count, uint32_t mode) {
    auto* r = static_cast<QvLoadRequest*>(qvCalloc(1, sizeof(QvLoadRequest)));
    if (r == nullptr) return QV_ERR_MEMORY;
    // The request came zeroed from qvCalloc, so free_request can be used at this point with name,
    // and possibly path, still null.
    if (path != nullptr && (r->path = qvStrDup(path)) == nullptr) {
        free_request(r);
        return QV_ERR_MEMORY;
    }
    if (name != nullptr && (r->name = qvStrDup(name)) == nullptr) {
        free_request(r);
        return QV_ERR_MEMORY;
    }
    r->data = data;
    r->length = length;
    r->level = level;
    r->params = params;
    r->paramCount = count;
    r->mode = mode;
    // Requests go in at the head, so the one queued last is processed first.
    r->next = e->loadQueue;
    e->loadQueue = r;
    // Cleared until processLoads has brought up a scenario, which sets the flag again.
    e->flags &= ~QV_ENGINE_PLAYING;
    return 0;
}

void drop_queue(QvEngine* e) {
    while (e->loadQueue != nullptr) {
        QvLoadRequest* r = e->loadQueue;
        e->loadQueue = r->next;
        free_request(r);
    }
}

// Only queues the load; nothing is read until QvEngine_processLoads runs. An error from here
// therefore concerns the arguments or memory, not the contents of the scenario. Either a path or a
// non-empty data block is required.
int32_t top_load(QvEngine* e, const char* path, const void* data, uint32_t length, void* const* params, uint32_t count) {
    if (!QvEngine_isInitialised(e) || (path == nullptr && (data == nullptr || length == 0))) return QV_ERR_ARGUMENT;
    // A top load replaces whatever is loaded, so requests still waiting are discarded rather than
    // loaded beside it.
    drop_queue(e);
    return queue_request(e, path, data, length, 127, nullptr, params, count, 0);
}

// Unlike a top load, this one is carried out at once: the level is resolved, checked against what
// is loaded or queued, and the queue is processed before returning. The return value thus also
// reports failures of reading and instantiation.
int32_t layered_load(QvEngine* e, const char* path, const void* data, uint32_t length, int32_t code, const char* name,
                     void* const* params, uint32_t count) {
    if (!QvEngine_isInitialised(e) || (path == nullptr && (data == nullptr || length == 0))) return QV_ERR_ARGUMENT;
    int32_t level = QvEngine_resolveLevel(e, code);
    if (level < 0) return level;
    int32_t rc = check_conflicts(e, static_cast<uint8_t>(level), name);
    if (rc != 0) return rc;
    // The cast keeps the value, because resolveLevel returns 0 to 255 on success. Mode 1 tells
    // processLoads to keep the loaded scenarios and to demand an existing render context.
    rc = queue_request(e, path, data, length, static_cast<uint8_t>(level), name, params, count, 1);
    if (rc != 0) return rc;
    return QvEngine_processLoads(e);
}

}  // namespace

int32_t QvEngine_loadTopScenario(QvEngine* e, const char* path) { return top_load(e, path, nullptr, 0, nullptr, 0); }
int32_t QvEngine_loadTopScenarioWith(QvEngine* e, const char* path, void* const* params, uint32_t count) {
    return top_load(e, path, nullptr, 0, params, count);
}
int32_t QvEngine_loadTopScenarioData(QvEngine* e, const void* data, uint32_t length) {
    return top_load(e, nullptr, data, length, nullptr, 0);
}
int32_t QvEngine_loadTopScenarioDataWith(QvEngine* e, const void* data, uint32_t length, void* const* params, uint32_t count) {
    return top_load(e, nullptr, data, length, params, count);
}
int32_t QvEngine_loadScenario(QvEngine* e, const char* path, int32_t level) {
    return layered_load(e, path, nullptr, 0, level, nullptr, nullptr, 0);
}
int32_t QvEngine_loadScenarioWith(QvEngine* e, const char* path, int32_t level, void* const* params, uint32_t count) {
    return layered_load(e, path, nullptr, 0, level, nullptr, params, count);
}
int32_t QvEngine_loadScenarioData(QvEngine* e, const void* data, uint32_t length, int32_t level) {
    return layered_load(e, nullptr, data, length, level, nullptr, nullptr, 0);
}
int32_t QvEngine_loadScenarioDataWith(QvEngine* e, const void* data, uint32_t length, int32_t level, void* const* params,
                                      uint32_t count) {
    return layered_load(e, nullptr, data, length, level, nullptr, params, count);
}
int32_t QvEngine_loadNamedScenario(QvEngine* e, const char* path, int32_t level, const char* name, void* const* params,
                                   uint32_t count) {
    // The name is mandatory here, since layered_load would take null to mean an unnamed scenario.
    if (name == nullptr) return QV_ERR_ARGUMENT;
    return layered_load(e, path, nullptr, 0, level, name, params, count);
}
int32_t QvEngine_loadNamedScenarioData(QvEngine* e, const void* data, uint32_t length, int32_t level, const char* name,
                                       void* const* params, uint32_t count) {
    if (name == nullptr) return QV_ERR_ARGUMENT;
    return layered_load(e, nullptr, data, length, level, name, params, count);
}

int32_t QvEngine_loadFromTable(QvEngine* e, const QvScenarioList* table, int32_t level, uint32_t index, const char* name) {
    if (e == nullptr || table == nullptr || index >= table->count || table->rows == nullptr) return QV_ERR_ARGUMENT;
    const QvScenarioRow& row = table->rows[index];
    if (row.file_name == nullptr) return QV_ERR_ARGUMENT;
    // With a low byte of 1 in reserved, the row's file_name points at the scenario image in memory
    // and engine_words[0] holds its length; otherwise it is a file name relative to the scenario
    // directory.
    if ((table->reserved & 0xFF) == 1)
        return QvEngine_loadNamedScenarioData(e, row.file_name, row.engine_words[0], level, name, nullptr, 0);
    const char* directory = e->scenarioDirectory != nullptr ? e->scenarioDirectory : "";
    // Directory and name are joined without a separator, so the directory must end in its own. For
    // "ui/" and "a.bin" this is 3 + 5 + 1 = 9 bytes, the last for the terminator.
    size_t n = std::strlen(directory) + std::strlen(row.file_name) + 1;
    auto* path = static_cast<char*>(qvMalloc(n));
    if (path == nullptr) return QV_ERR_MEMORY;
    std::snprintf(path, n, "%s%s", directory, row.file_name);
    int32_t rc = QvEngine_loadNamedScenario(e, path, level, name, nullptr, 0);
    // The buffer can go right away because queue_request duplicated the path.
    qvFree(path);
    return rc;
}

// ---- instantiation ---------------------------------------------------------------------------------

namespace {

// Keeps e->scenarios in ascending level order; a scenario goes behind those of an equal level.
// Adding 50 to 11, 127 gives 11, 50, 127. Walks over the list, such as the state dump, see the
// scenarios in this order.
void insert_sorted(QvEngine* e, QvScenario* s) {
    QvScenario** link = &e->scenarios;
    while (*link != nullptr && (*link)->level <= s->level) link = &(*link)->next;
    s->next = *link;
    *link = s;
}

// The screen properties of the scenario, in their order, until one fails or is of a kind
// the context does not take.
void apply_screen_properties(QvPropertyList* list, QvRenderContext* context) {
    if (list == nullptr || context == nullptr) return;
    for (QvPropertyEntry* p = list->permanent; p != nullptr; p = p->next) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(p->value);
        // Reads the value as consecutive little-endian 32-bit words: word(3) is bytes 12 to 15.
        auto word = [&](int i) { return static_cast<int32_t>(ByteOrder_ReadLE32(bytes + 4 * i)); };
        int32_t rc = 0;
        switch (p->key) {
        case 0x400: QvRenderContext_setClearColor(context, bytes); break;
        case 0x800: rc = QV_ERR_UNSUPPORTED_FORMAT; break;
        // For this key the value pointer is itself the texture surface, not a block of words to
        // decode.
        case 0x1000: rc = QvRenderContext_setBackgroundTexture(context, reinterpret_cast<QvTextureSurface*>(p->value)); break;
        case 0x2000: rc = QvRenderContext_setDepthRange(context, word(0), word(1)); break;
        case 0x4000: {
            // Nine words in a row, three per vector: eye in 0 to 2, centre in 3 to 5, up in 6 to
            // 8.
            QvVec3 eye{word(0), word(1), word(2)}, centre{word(3), word(4), word(5)}, up{word(6), word(7), word(8)};
            rc = QvCamera_lookAt(&context->camera, &eye, &centre, &up);
            // The camera is edited directly inside the context here, so the context has to be told
            // of the change.
            QvRenderContext_markChanged(context);
            break;
        }
        case 0x8000: {
            QvCamera& camera = context->camera;
            // Only the two values from the property change; the near and far planes are passed
            // back as the camera already holds them.
            rc = QvCamera_setPerspective(&camera, word(0), word(1), camera.nearZ, camera.farZ);
            QvRenderContext_markChanged(context);
            break;
        }
        case 0x10000: break;
        case 0x40000: {
            int32_t m[16];
            for (int i = 0; i < 16; ++i) m[i] = word(i);
            rc = QvRenderContext_setCameraMatrix(context, m);
            break;
        }
        default: return;
        }
        if (rc < 0) return;
    }
}

// Every render context the load made: its input dispatch and the scenario's screen
// properties; the last becomes the current render context.
void set_up_screens(QvEngine* e, QvScenario* s) {
    // A chunk table can be absent, in which case no context is set up. Only entries whose record
    // starts with a 16-bit kind of 0 and which have an object are taken; the cast below relies on
    // that kind.
    for (uint16_t i = 0; s->chunks != nullptr && i < s->chunks->count; ++i) {
        const QvChunkEntry& entry = s->chunks->entry[i];
        if (ByteOrder_ReadLE16(entry.record) != 0 || entry.object == nullptr) continue;
        auto* context = static_cast<QvRenderContext*>(entry.object);
        QvInput_register(e, context);
        apply_screen_properties(s->screenProperties, context);
        QvEngine_setCurrentRenderContext(context);
    }
}

// Builds one scenario from a request. *out is written only on success, and the caller then links
// the scenario into the list; until then it is reachable only through the stack. On success as on
// failure, the scenario has been popped again by the time this returns.
int32_t instantiate(QvEngine* e, QvLoadRequest* req, QvScenario** out) {
    auto* s = static_cast<QvScenario*>(qvCalloc(1, sizeof(QvScenario)));
    if (s == nullptr) return QV_ERR_MEMORY;
    s->flags = QV_SCN_NEW;
    s->level = req->level;
    s->name = req->name;
    // The name moves from the request to the scenario. Without the null, free_request would free a
    // string the scenario still uses.
    req->name = nullptr;
    s->params = req->params;
    s->paramCount = req->paramCount;
    if (req->path != nullptr) s->path = qvStrDup(req->path);
    QvScenario_initPools(s);
    // The push comes before the reader runs, so the new scenario is the current one while its
    // objects are being made.
    if (QvScenario_initChanged(s) != 0 || QvEngine_pushScenarioRecord(e, s) != 0) {
        QvScenario_freeChanged(s);
        qvFree(s->name);
        qvFree(s->path);
        qvFree(s);
        return QV_ERR_MEMORY;
    }
    QvReaderResult r{};
    uint32_t mark = 0;
    QvEngine_pauseBegin(&mark);
    int32_t rc = QvScenarioReader_run(e, s, req->path, req->data, req->length, req->mode == 0, &r);
    QvEngine_pauseEnd(mark);
    if (rc != 0) {
        QvEngine_popScenario(e);
        QvScenario_freeChanged(s);
        qvFree(s->name);
        qvFree(s->path);
        qvFree(s);
        return rc;
    }
    s->flags |= QV_SCN_PARSED;
    // The reader reports whether the image and the action data were allocated for this scenario.
    // destroyScenario frees them only if these flags are set; memory passed in by the caller stays
    // with the caller.
    if (r.ownsImage) s->flags |= QV_SCN_OWNS_IMAGE;
    if (r.ownsActions) s->flags |= QV_SCN_OWNS_ACTIONS;
    s->image = r.image;
    s->imageLength = r.imageLength;
    s->chunks = r.chunks;
    s->actionRecord = r.actionRecord;
    s->actionLength = r.actionLength;
    s->pool = r.pool;
    s->poolLength = r.poolLength;
    s->strings = r.strings;
    s->stringCount = r.stringCount;
    s->root = r.root;
    s->screenProperties = r.lastScreenProperties;
    s->sceneRecord = r.sceneRecord;
    s->rootDefinition = r.rootDefinition;
    s->minor = r.minor;
    if ((r.headerFlags & 0x20) != 0) s->flags |= QV_SCN_PACKED;
    if ((r.headerFlags & 0x80) != 0) e->flags |= QV_ENGINE_HANDLER_WALK;
    // The flags add up: minor 13 sets both QV_SCN_MINOR12 and QV_SCN_MINOR13, so a test for one
    // flag means that minor or later.
    if (r.minor >= 12) s->flags |= QV_SCN_MINOR12;
    if (r.minor >= 13) s->flags |= QV_SCN_MINOR13;
    if (r.minor >= 14) s->flags |= QV_SCN_MINOR14;
    if ((r.headerFlags & 0x100) != 0) s->flags |= QV_SCN_HIDE_MOVIES;
    // Runs before the root entity is created, so that entity is made with the scenario's own
    // render context already current.
    set_up_screens(e, s);
    s->rootEntity = QvEngine_createEntity(e, 0, s->sceneRecord);
    if (s->rootEntity == nullptr || QvEngineObjectEntity_bind(s->rootEntity, s->root) != 0) {
        QvEngineObjectEntity_destroy(s->rootEntity);
        // Cleared because destroyScenario destroys rootEntity if it is set, and this entity is
        // already gone.
        s->rootEntity = nullptr;
        // The pop must precede the destruction, or the stack would keep a pointer to freed memory
        // and make it current again.
        QvEngine_popScenario(e);
        QvEngine_destroyScenario(e, s);
        return QV_ERR_MEMORY;
    }
    // The frame rate is a little-endian 16-bit value at offset 8 of the scene record. Rates
    // outside 1 to 120 fail the whole load, even though the scenario has been fully built by then.
    uint16_t rate = ByteOrder_ReadLE16(s->sceneRecord + 8);
    if (rate < 1 || rate > 120) {
        QvEngine_popScenario(e);
        QvEngine_destroyScenario(e, s);
        QvEngine_reportError(e, QV_ERR_FAILED);
        return QV_ERR_FAILED;
    }
    QvEngine_noteFrameInterval(rate);
    QvEngine_setFrameRate(rate);
    QvClipEntity_setCurrentFrame(s->rootEntity, 1);
    s->rootEntity->state |= QV_ENT_CHANGED;
    QvEngine_popScenario(e);
    *out = s;
    return 0;
}

}  // namespace

// Works through the load queue. Layered loads call it themselves; top loads wait for it. With an
// empty queue it returns 0, but only after opening the resource set if one is configured and not
// yet open.
int32_t QvEngine_processLoads(QvEngine* e) {
    if (!QvEngine_isInitialised(e)) return QV_ERR_ARGUMENT;
    if (e->resourceSet == nullptr && (e->resourcePath != nullptr || e->resourceData != nullptr)) {
        int32_t rc = 0;
        e->resourceSet = e->resourcePath != nullptr ? QvResourceSet_openFile(e->resourcePath, &rc)
                                                    : QvResourceSet_openMemory(e->resourceData, e->resourceLength, &rc);
        if (e->resourceSet == nullptr) {
            QvEngine_reportError(e, QV_ERR_FAILED);
            return QV_ERR_FAILED;
        }
    }
    if (e->loadQueue == nullptr) return 0;
    // Only the head request decides whether the loaded scenarios are dropped. This happens before
    // anything is instantiated, so a top load that fails afterwards does not bring the old
    // scenarios back.
    if (e->loadQueue->mode == 0 && e->currentScenario != nullptr && (e->currentScenario->flags & QV_SCN_PARSED) != 0) {
        QvEngine_unloadAll(e);
        QvEngine_buildInfrastructure(e);
    } else if (e->loadQueue->mode == 0 && e->scenarios != nullptr) {
        QvEngine_unloadAll(e);
        QvEngine_buildInfrastructure(e);
    }
    int32_t rc = 0;
    while (e->loadQueue != nullptr) {
        QvLoadRequest* r = e->loadQueue;
        // Unlinked before instantiation, so the request is off the queue while its scenario is
        // being built, and it is freed below whether or not the load worked.
        e->loadQueue = r->next;
        // A layered scenario needs a render context that already exists. A top load may bring its
        // own, which set_up_screens makes current.
        if (r->mode == 1 && e->renderContext == nullptr) {
            rc = QV_ERR_STATE;
        } else {
            QvScenario* s = nullptr;
            rc = instantiate(e, r, &s);
            if (rc == 0) {
                insert_sorted(e, s);
                e->flags |= QV_ENGINE_PLAYING;
            }
        }
        free_request(r);
        // The first failure ends the run; requests still queued stay there for a later call.
        if (rc != 0) break;
    }
    if (rc != 0) QvEngine_reportError(e, rc);
    return rc;
}

// Frees a scenario and what it owns. It must already be out of e->scenarios and off the stack,
// because neither is touched here and both would keep a dangling pointer. A null scenario is
// ignored.
void QvEngine_destroyScenario(QvEngine* e, QvScenario* s) {
    if (s == nullptr) return;
    uint32_t mark = 0;
    QvEngine_pauseBegin(&mark);
    // The scenario is selected for the whole teardown, and the earlier selection is put back at
    // the end.
    QvScenario* previous = QvScenario_select(s);
    if (e->renderContext != nullptr) QvRenderContext_removeLevelLayers(e->renderContext, s->level);
    QvEngine_forgetSubtree(e, s->root);
    // Entities go before the objects they are bound to, and both before the chunk table and the
    // image data.
    if (s->rootEntity != nullptr) QvEngineObjectEntity_destroy(s->rootEntity);
    s->rootEntity = nullptr;
    QvEngineObject_delete(s->root);
    s->root = nullptr;
    QvChunkTable_destroyObjects(s->chunks, e, s);
    qvFree(s->chunks);
    if ((s->flags & QV_SCN_OWNS_ACTIONS) != 0) qvDataBuffer_free(const_cast<uint8_t*>(s->actionRecord));
    if ((s->flags & QV_SCN_OWNS_IMAGE) != 0) qvDataBuffer_free(s->image);
    qvFree(s->strings);
    QvPropertyList_destroy(s->screenProperties);
    QvScenario_clearAnimators(s);
    QvScenario_clearTimers(s);
    QvScenario_clearStrings(s);
    QvRecord_freeAll(s);
    QvScenario_freeChanged(s);
    QvScenario_freePools(s);
    if ((s->flags & QV_SCN_OWNS_PARAMS) != 0) qvFree(const_cast<void**>(s->params));
    // If the dying scenario was itself the selected one, nothing is selected afterwards, rather
    // than memory that is about to be freed.
    QvScenario_select(previous == s ? nullptr : previous);
    if (e->currentScenario == s) e->currentScenario = nullptr;
    qvFree(s->name);
    qvFree(s->path);
    qvFree(s);
    QvEngine_pauseEnd(mark);
}

namespace {

// True while some caller is still working inside the scenario, since load and step keep it pushed
// for their whole duration.
bool on_stack(QvEngine* e, QvScenario* s) {
    for (uint16_t i = 0; e->scenarioStack != nullptr && i < e->scenarioStack->count; ++i)
        if (e->scenarioStack->entry[i] == s) return true;
    return false;
}

// Unlinks the scenario first, so lookups by name or level stop finding it at once, even if its
// destruction has to wait.
int32_t unload_scenario(QvEngine* e, QvScenario* s) {
    for (QvScenario** link = &e->scenarios; *link != nullptr; link = &(*link)->next)
        if (*link == s) {
            *link = s->next;
            break;
        }
    // The next pointer is reused for the unload list, which is only possible because the scenario
    // has just left e->scenarios.
    s->next = e->unloadList;
    e->unloadList = s;
    if (on_stack(e, s)) return 0;  // destroyed at the end of the tick
    // Also clears scenarios parked earlier, stopping at the first one that is still on the stack;
    // those behind it wait too.
    while (e->unloadList != nullptr) {
        QvScenario* u = e->unloadList;
        if (on_stack(e, u)) break;
        e->unloadList = u->next;
        QvEngine_destroyScenario(e, u);
    }
    return 0;
}

}  // namespace

int32_t QvEngine_unloadLevel(QvEngine* e, int32_t code) {
    // Code 0 stands for level 127, the top scenario, which cannot be unloaded this way. Code -1
    // unloads level 128.
    if (e == nullptr || code == 0) return QV_ERR_ARGUMENT;
    int32_t level = 127 - code;
    for (QvScenario* s = e->scenarios; s != nullptr; s = s->next)
        if (s->level == level) return unload_scenario(e, s);
    return QV_ERR_FAILED;
}

int32_t QvEngine_unloadNamed(QvEngine* e, const char* name) {
    if (e == nullptr || name == nullptr) return QV_ERR_ARGUMENT;
    // Returning straight out of the loop matters: unload_scenario may free s, so its next pointer
    // must not be read afterwards.
    for (QvScenario* s = e->scenarios; s != nullptr; s = s->next)
        if (s->name != nullptr && std::strcmp(s->name, name) == 0) return unload_scenario(e, s);
    return QV_ERR_ARGUMENT;
}

// ---- scenario stack --------------------------------------------------------------------------------

QvScenario* QvEngine_findScenario(QvEngine* e, const char* name) {
    if (e == nullptr) return nullptr;
    // A null name finds the first unnamed scenario, the one with the lowest level; it does not
    // match everything.
    for (QvScenario* s = e->scenarios; s != nullptr; s = s->next)
        if (name == nullptr ? s->name == nullptr : (s->name != nullptr && std::strcmp(s->name, name) == 0)) return s;
    return nullptr;
}

int32_t QvEngine_pushScenario(QvEngine* e, const char* name) {
    QvScenario* s = QvEngine_findScenario(e, name);
    if (s == nullptr) return QV_ERR_ARGUMENT;
    return QvEngine_pushScenarioRecord(e, s);
}

// Makes s current and selects it. The stack holds bare pointers and accepts the same scenario more
// than once, so nested pushes are fine as long as each has its pop. A full stack is reported and
// leaves everything unchanged.
int32_t QvEngine_pushScenarioRecord(QvEngine* e, QvScenario* s) {
    if (e == nullptr || e->scenarioStack == nullptr || s == nullptr) return QV_ERR_ARGUMENT;
    QvPtrStack* stack = e->scenarioStack;
    if (stack->count >= stack->capacity) return QV_ERR_FAILED;
    stack->entry[stack->count++] = s;
    e->currentScenario = s;
    QvScenario_select(s);
    return 0;
}

int32_t QvEngine_popScenario(QvEngine* e) {
    if (e == nullptr || e->scenarioStack == nullptr || e->scenarioStack->count == 0) return QV_ERR_FAILED;
    QvPtrStack* stack = e->scenarioStack;
    --stack->count;
    // Goes back to the scenario below, so work interrupted by a nested push continues with its own
    // scenario current. Popping the last entry leaves none.
    e->currentScenario = stack->count > 0 ? static_cast<QvScenario*>(stack->entry[stack->count - 1]) : nullptr;
    QvScenario_select(e->currentScenario);
    return 0;
}

QvEngineObject* QvEngine_getCurrentRoot(QvEngine* e) {
    return e != nullptr && e->currentScenario != nullptr ? e->currentScenario->root : nullptr;
}

QvEngineObject* QvEngine_getLevelRoot(QvEngine* e, int32_t code) {
    if (e == nullptr) return nullptr;
    // Uses the direct form of the level code only: code 0 gives the root at level 127, code 1 the
    // one at 126.
    for (QvScenario* s = e->scenarios; s != nullptr; s = s->next)
        if (s->level == 127 - code) return s->root;
    return nullptr;
}

const char* QvEngine_getCurrentName(QvEngine* e) {
    return e != nullptr && e->currentScenario != nullptr ? e->currentScenario->name : nullptr;
}

int32_t QvEngine_setScenarioDisabled(QvEngine* e, const char* name, uint32_t value) {
    if (name == nullptr) return QV_ERR_ARGUMENT;
    QvScenario* s = QvEngine_findScenario(e, name);
    if (s == nullptr) return QV_ERR_FAILED;
    s->disabled = value;
    return 0;
}

// Replaces parameter 0 and keeps the rest. The array may belong to whoever loaded the scenario, so
// it is copied instead of written to. A scenario without parameters gets an array of one entry.
int32_t QvEngine_setScenarioParameter(QvEngine* e, const char* name, void* value) {
    QvScenario* s = QvEngine_findScenario(e, name);
    if (s == nullptr) return QV_ERR_FAILED;
    uint32_t count = s->paramCount != 0 ? s->paramCount : 1;
    auto** copy = static_cast<void**>(qvCalloc(count, sizeof(void*)));
    if (copy == nullptr) return QV_ERR_MEMORY;
    for (uint32_t i = 0; i < s->paramCount; ++i) copy[i] = s->params[i];
    copy[0] = value;
    // Only an array made by an earlier call here is freed; the flag tells it apart from the
    // loader's. This has to wait until the old entries have been copied.
    if ((s->flags & QV_SCN_OWNS_PARAMS) != 0) qvFree(const_cast<void**>(s->params));
    s->params = copy;
    s->paramCount = count;
    s->flags |= QV_SCN_OWNS_PARAMS;
    return 0;
}

// ---- per-frame step --------------------------------------------------------------------------------

namespace {

// True for a clip that has a frame set, has no other frame waiting and is not playing, so that a
// step has nothing to advance.
bool frame_applied(QvEngineObjectEntity* e) {
    if (e->kind != QV_KIND_CLIP) return false;
    auto* c = reinterpret_cast<QvClipEntity*>(e);
    return c->currentFrame != 0 && c->nextFrame == -1 && c->movie.pendingFrame == 0 &&
           (c->movieFlags & QV_CLIP_PLAYING) == 0;
}

}  // namespace

namespace {

// The render nodes of a button and its button and clip ancestors, root first: what its
// projected origin is computed through. Left unset when a node is missing.
void build_chain(QvEngineObjectEntity* e) {
    QvRenderNode* list[64];
    uint32_t n = 0;
    for (QvEngineObjectEntity* p = e; p != nullptr && (p->kind == QV_KIND_BUTTON || p->kind == QV_KIND_CLIP); p = p->parent) {
        // Returning here leaves the chain unset, so frameEntry tries again on a later frame. The
        // limit of 64 matches the size of the local array.
        if (p->renderNode == nullptr || n == 64) return;
        list[n++] = p->renderNode;
    }
    // The walk went from the button up to the outermost ancestor, but the chain is wanted root
    // first.
    std::reverse(list, list + n);
    QvRenderNode_setChain(e->renderNode, list, n);
}

}  // namespace

// Brings one object up to date for the frame: pending properties first, then the entity's own
// update. The PROCESSED mark keeps it from being done twice when both the regular walk and
// enterFrameOf reach it; entities of kind 4 are let through regardless of the mark.
int32_t QvEngine_frameEntry(QvEngine*, QvEngineObject* o, bool) {
    QvEngineObjectEntity* e = o->entity;
    if (e == nullptr) return QV_ERR_OBJECT_GONE;
    if (e->kind != 4 && (e->state & QV_ENT_PROCESSED) != 0) return 0;
    if (e->kind == QV_KIND_CLIP && frame_applied(e)) {
        QvScenario_markChanged(e, QV_ENT_PROCESSED);
        return 0;
    }
    QvScenario_markChanged(e, QV_ENT_PROCESSED);
    e->appliedProperties = 0;
    if ((e->state & QV_ENT_PENDING) != 0 && (o->properties != nullptr || (o->flags & 0x18) != 0)) {
        QvEntity_applyProperties(e);
        // Applying properties can take the entity away from its object or replace it. In that case
        // e may be gone and must not be touched again.
        if (o->entity != e) return QV_ERR_OBJECT_GONE;
    }
    e->state &= static_cast<uint16_t>(~QV_ENT_PENDING);
    if (e->kind == QV_KIND_BUTTON && e->renderNode != nullptr && e->renderNode->chain == nullptr) build_chain(e);
    return e->objectVtable->update != nullptr ? e->objectVtable->update(e) : 0;
}

// Runs one frame of a scenario: the object walk, then the running moves, then the timers. The
// scenario stays on the stack throughout, so an unload from a callback is put off instead of
// freeing it under these loops.
int32_t QvEngine_stepScenario(QvEngine* e, QvScenario* s) {
    if (QvEngine_pushScenarioRecord(e, s) != 0) return QV_ERR_FAILED;
    s->flags &= ~QV_SCN_NEW;
    int32_t rc = 0;
    if (s->root != nullptr) {
        rc = QvEngine_walkFrameEntries(e, s->root, true);
        // The objects that the movies directly under a root clip watch: one that reports a
        // change has its movie drawn again.
        if (s->root->entity != nullptr && s->root->parent == nullptr && s->root->kind == QV_KIND_CLIP)
            for (QvEngineObjectEntity* c = s->root->entity->firstChild; c != nullptr; c = c->next) {
                QvMovie2DNode* n = c->kind == QV_KIND_MOVIE2D ? QvMovie2DEntity_node(c) : nullptr;
                int32_t changed = 0;
                if (n != nullptr && n->player != nullptr && Play2D_PollObjects(n->player, &changed) == 0 && changed != 0)
                    n->node.changeMark |= 1;
            }
    }
    for (QvAnimator** link = &s->animators; *link != nullptr;) {
        QvAnimator* a = *link;
        int32_t values[3];
        // The value is applied before the test for the end, so a move still reaches its last
        // position in the step that finishes it.
        if (QvVec3Tween_value(a->tween, values) == 0) {
            if (a->object->entity == nullptr || QvEngineObject_getMovie(a->object) != nullptr)
                QvEngineObjectEntity_setTranslation3D(a->object, values[0], values[1], values[2]);
            else
                QvEngineObjectEntity_setPosition(a->object, values[0], values[1]);
        }
        if (QvVec3Tween_isFinished(a->tween)) {
            *link = a->next;
            // The move is unlinked and freed before its callback runs, hence the copies of its
            // parameters and its successor. If the callback removed the successor, the search
            // below runs to the end of the list and the remaining moves wait for the next step.
            QvAnimator* after = a->next;
            QvAnimatorParams p = a->params;
            qvFree(a->tween);
            qvFree(a);
            if (p.done != nullptr) {
                p.done(p.user, p.arg);
                // The callback may have ended other moves (by removing their objects): go on
                // from the next move if the list still holds it.
                link = &s->animators;
                while (*link != nullptr && *link != after) link = &(*link)->next;
            }
        } else {
            link = &a->next;
        }
    }
    uint32_t now = QvClock_now();
    for (QvScenarioTimer** link = &s->timers; *link != nullptr;) {
        QvScenarioTimer* t = *link;
        // Unsigned subtraction keeps this right when the clock wraps: start 0xFFFFFFF0 and now
        // 0x10 give 0x20, so 32 units have passed. A duration of 0 fires on the first step.
        if (now - t->start >= t->duration) {
            *link = t->next;
            QvEngine_postEvent(e, t->event);
            qvFree(t);
        } else {
            link = &t->next;
        }
    }
    QvEngine_popScenario(e);
    // Positive results of the walk are turned into 0; callers see only errors.
    return rc < 0 ? rc : 0;
}

int32_t QvEngine_prepareObject(QvEngine* e, QvEngineObject* o) {
    if (e == nullptr || o == nullptr) return QV_ERR_ARGUMENT;
    // Has to come before the walk, which stops at the first object whose entity is already marked
    // as processed.
    QvEngineObject_unsettle(o);
    return QvEngine_enterFrameOf(e, o);
}

// Brings an object up to date out of turn, together with those ancestors not yet processed in this
// frame. It climbs until it meets a processed ancestor, then runs frameEntry from the top down,
// because a parent's frame can create or remove the entities below it.
int32_t QvEngine_enterFrameOf(QvEngine* e, QvEngineObject* o) {
    if (e == nullptr || o == nullptr) return QV_ERR_ARGUMENT;
    QvEngineObject* chain[64];
    int n = 0;
    for (QvEngineObject* p = o; p != nullptr && n < 64; p = p->parent) {
        if (p->entity != nullptr && (p->entity->state & QV_ENT_PROCESSED) != 0) break;
        chain[n++] = p;
    }
    for (int i = n - 1; i >= 0; --i) {
        if (chain[i]->entity == nullptr) {
            if (i == n - 1) continue;  // an ancestor without entity: nothing to bring up to date
            // An object below the topmost one has no entity even after its parent was processed,
            // so nothing beneath it can be brought up to date either.
            break;
        }
        QvEngine_frameEntry(e, chain[i], false);
    }
    return 0;
}

// ---- header probe and state dump -------------------------------------------------------------------

int32_t QvEngine_probeScenario(const char* path, QvScenarioInfo* info, uint32_t version, uint32_t reserved) {
    if (version != 1 || reserved != 0 || path == nullptr || info == nullptr) return QV_ERR_FAILED;
    struct stat st {};
    // The bounds are checked before the size is narrowed to 32 bits. 20 bytes is the header
    // length, so the reads at offsets 4 and 6 below stay inside the buffer.
    if (posix::stat(path, &st) != 0 || st.st_size < 20 || st.st_size > static_cast<off_t>(QV_ARENA_MAX_REQUEST)) return QV_ERR_FAILED;
    auto size = static_cast<uint32_t>(st.st_size);
    auto* image = static_cast<uint8_t*>(qvMalloc(size));
    if (image == nullptr) return QV_ERR_MEMORY;
    int fd = posix::open(path, O_RDONLY);
    ssize_t got = fd >= 0 ? posix::read(fd, image, size) : -1;
    if (fd >= 0) posix::close(fd);
    int32_t rc = QV_ERR_FAILED;
    // A short read counts as failure. The case of the fourth letter gives the byte order: 'F' is
    // big-endian, 'f' little-endian. The bytes 01 40 thus read as 320 in the first case and as
    // 16385 in the second.
    if (got == static_cast<ssize_t>(size) && image[0] == 'Q' && image[1] == 'V' && image[2] == 'F' &&
        (image[3] == 'f' || image[3] == 'F')) {
        bool big = image[3] == 'F';
        auto r16 = [&](uint32_t at) { return big ? static_cast<uint16_t>(image[at] << 8 | image[at + 1]) : ByteOrder_ReadLE16(image + at); };
        auto r32 = [&](uint32_t at) {
            return big ? static_cast<uint32_t>(image[at]) << 24 | static_cast<uint32_t>(image[at + 1]) << 16 |
                             static_cast<uint32_t>(image[at + 2]) << 8 | image[at + 3]
                       : ByteOrder_ReadLE32(image + at);
        };
        info->major = r16(4);
        info->minor = r16(6);
        // From minor 12 on the values sit in the header itself, at offsets 22 to 27, which is why
        // 28 bytes are needed. Earlier files, and files too short for that, are searched chunk by
        // chunk.
        if (info->major != 0 && info->minor > 11 && size >= 28) {
            info->frameRate = r16(22);
            info->width = r16(24);
            info->height = r16(26);
            rc = 0;
        } else {
            uint32_t offset = 20;
            // Each chunk head is 8 bytes: the kind at 0 and, at 4, a length that includes the
            // head. The loop condition guarantees that size - offset does not wrap, so comparing
            // the length with it is sound even for very large lengths.
            while (offset + 8 <= size) {
                uint16_t kind = r16(offset);
                uint32_t length = r32(offset + 4);
                // A chunk of length 0 (or shorter than its head) would never move the walk on.
                if (length < 8 || length > size - offset) break;
                if (kind == 9) {
                    // The three values lie right behind the head, at 8, 10 and 12, so the chunk
                    // needs at least 14 bytes. The search ends at the first chunk of this kind,
                    // usable or not.
                    if (length >= 14) {
                        info->frameRate = r16(offset + 8);
                        info->width = r16(offset + 10);
                        info->height = r16(offset + 12);
                        rc = 0;
                    }
                    break;
                }
                offset += length;
            }
        }
    }
    qvFree(image);
    return rc;
}

int32_t QvEngine_getScenarioSize(const char* path, int32_t* width, int32_t* height) {
    QvScenarioInfo info{};
    int32_t rc = QvEngine_probeScenario(path, &info, 1, 0);
    if (rc != 0) return rc;
    // Integer division drops the remainder: a stored width of 3205 gives 320, a stored height of
    // 2400 gives 200. Either pointer may be null if that value is not wanted.
    if (width != nullptr) *width = info.width / 10;
    if (height != nullptr) *height = info.height / 12;
    return 0;
}

// Writes a 20-byte header, then one block per scenario that has a root. If space runs out it
// returns an error with the buffer partly written and *used untouched, so the contents count only
// when it returns 0.
int32_t QvEngine_saveState(QvEngine* e, uint8_t* buffer, uint32_t size, uint32_t* used) {
    if (e == nullptr || buffer == nullptr || size < 20) return QV_ERR_FAILED;
    std::memset(buffer, 0, 20);
    std::memcpy(buffer, "SMIf", 4);
    buffer[4] = 1;
    uint32_t count = 0;
    for (QvScenario* s = e->scenarios; s != nullptr; s = s->next) ++count;
    ByteOrder_WriteLE32(buffer + 16, count);
    uint32_t at = 20;
    for (QvScenario* s = e->scenarios; s != nullptr; s = s->next) {
        if (s->root == nullptr) continue;
        // An unnamed scenario still takes one byte, an empty string, so a reader can always skip a
        // terminated name.
        size_t name = s->name != nullptr ? std::strlen(s->name) + 1 : 1;
        if (at + 4 + name > size) return QV_ERR_FAILED;
        // The block's length is known only once its records are written, so 4 bytes are left free
        // here and filled in afterwards. The length includes those 4 bytes: the name "ab" with 40
        // bytes of records gives 4 + 3 + 40 = 47.
        uint32_t start = at;
        at += 4;
        if (s->name != nullptr) std::memcpy(buffer + at, s->name, name);
        else buffer[at] = 0;
        at += static_cast<uint32_t>(name);
        // The cursor covers only the space left in the buffer and counts from 0, so its used count
        // is added to the overall position afterwards.
        QvStateCursor cursor{buffer + at, size - at, 0, 0};
        uint32_t records = 0;
        if (QvEngineObject_writeStateRecords(s->root, &cursor, &records) != 0) return QV_ERR_FAILED;
        at += cursor.used;
        ByteOrder_WriteLE32(buffer + start, at - start);
    }
    // The total size, header included, goes in last because it depends on all the blocks.
    ByteOrder_WriteLE32(buffer + 12, at);
    if (used != nullptr) *used = at;
    return 0;
}
