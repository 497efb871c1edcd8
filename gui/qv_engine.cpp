/*
 * Gives the application its own names for the scene engine: a call checks what it can here, then
 * hands the work to an engine function and passes its code back. The guarded context calls rely on
 * QvEngine_isInitialised to turn down a null context as well as one never initialised. File paths
 * are tested before the engine sees them, so a missing file is reported by the call itself and not
 * by a later update. The debug options are process-wide; scenario, resource and event state lives
 * in the context.
 */
#include "gui/qv_engine.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "platform/posix/posix.h"

namespace {

QvPortCallback s_first_callback = nullptr;
QvPortCallback s_second_callback = nullptr;
// Indexed by option number; a slot reads 0 until its option has been set.
int32_t s_debug_option[3] = {};

// Goes by stat alone, without opening the file: a missing path and a directory both give false.
// The size is written only on success, so a caller's preset value survives a failure.
bool readable(const char* path, int64_t* size = nullptr) {
    struct stat st {};
    if (posix::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (size != nullptr) *size = st.st_size;
    return true;
}

}  // namespace

void QvEngine_SetPortCallbacks(QvPortCallback first, QvPortCallback second) {
    s_first_callback = first;
    s_second_callback = second;
}

int32_t QvEngine_SetDebugOption(int32_t option, int32_t value) {
    int32_t rc = qvCheckBuildOption(option, value);
    // The value is kept whatever code the check returned. Other numbers, such as 3 or -1, still go
    // through the check but must not index the three slots.
    if (option >= 0 && option <= 2) s_debug_option[option] = value;
    return rc;
}

int32_t QvEngine_GetDebugOption(int32_t option) { return option >= 0 && option <= 2 ? s_debug_option[option] : 0; }

// The third argument has no effect; a zero dimension is refused before the engine is started.
int32_t QvEngine_Init(uint32_t width, uint32_t height, int32_t) {
    if (width == 0 || height == 0) return QV_ERR_ARGUMENT;
    return QvEngine_startup(width, height);
}

uint32_t QvEngine_GetScreenWidth() { return QvEngine_getScreenWidth(); }
uint32_t QvEngine_GetScreenHeight() { return QvEngine_getScreenHeight(); }
void QvEngine_SetStartFlag(int32_t value) { QvEngine_setSoftwareReport(value); }
int32_t QvEngine_GetStartFlag() { return QvEngine_getSoftwareReport(); }

int32_t QvEngine_SetActivity(QvEngineContext* context, int32_t state) { return QvEngine_setUpdatePolicy(context, state); }

int32_t QvEngine_GetRenderMode() { return static_cast<int32_t>(QvEngine_getTimingMode()); }

int32_t QvEngineContext_Init(QvEngineContext* context, int32_t flag, int32_t mode) {
    if (context == nullptr) return QV_ERR_ARGUMENT;
    // The mode is tested before the flag, so flag 1 with mode 2 gives QV_ERR_FAILED, not
    // QV_ERR_RESERVED.
    if (mode != 1) return QV_ERR_FAILED;
    if (flag != 0) return QV_ERR_RESERVED;
    // Ends an earlier initialisation before starting afresh; on a first Init it is called on a
    // context never initialised. The refusals above return before it, so a bad call leaves a
    // running context as it was.
    QvEngine_term(context);
    return QvEngine_init(context, static_cast<uint32_t>(flag), static_cast<uint32_t>(mode));
}

void QvEngineContext_Term(QvEngineContext* context) { QvEngine_term(context); }

int32_t QvEngineContext_SetRun(QvEngineContext* context, int32_t value) {
    if (!QvEngine_isInitialised(context)) return QV_ERR_ARGUMENT;
    return QvEngine_setImmediateEvents(context, static_cast<uint32_t>(value));
}

int32_t QvEngineContext_SetListener(QvEngineContext* context, QvEngineListener listener, void* user, void*) {
    if (!QvEngine_isInitialised(context)) return QV_ERR_ARGUMENT;
    // The context itself takes the place of the caller's fourth argument, which is dropped.
    return QvEngine_setListener(context, listener, user, context);
}

int32_t QvEngineContext_LoadResource(QvEngineContext* context, const char* path) {
    if (!QvEngine_isInitialised(context) || path == nullptr) return QV_ERR_ARGUMENT;
    if (!readable(path)) return QV_ERR_RESOURCE;
    return QvEngine_setResourceFile(context, path);
}

int64_t QvEngineContext_GetResourceSize(QvEngineContext* context) {
    int64_t size = -1;
    if (!QvEngine_isInitialised(context) || context->resourcePath == nullptr) return -1;
    // The file is measured again on each call, so one deleted after it was set gives -1.
    return readable(context->resourcePath, &size) ? size : -1;
}

int32_t QvEngineContext_SetScenarioDir(QvEngineContext* context, const char* directory) {
    if (!QvEngine_isInitialised(context)) return QV_ERR_ARGUMENT;
    return QvEngine_setScenarioDirectory(context, directory);
}

// Gives the context's own string, not a copy. It never gives null, so LoadScenario can build a
// path from it directly.
const char* QvEngineContext_GetScenarioDir(QvEngineContext* context) {
    return QvEngine_isInitialised(context) && context->scenarioDirectory != nullptr ? context->scenarioDirectory : "";
}

int32_t QvEngineContext_SetScenarioList(QvEngineContext* context, QvScenarioList* list) {
    if (!QvEngine_isInitialised(context)) return QV_ERR_ARGUMENT;
    return QvEngine_setScenarioTable(context, list);
}

int32_t QvEngineContext_LoadScenario(QvEngineContext* context, const char* path) {
    if (!QvEngine_isInitialised(context) || path == nullptr || path[0] == '\0') return QV_ERR_ARGUMENT;
    // With the directory "/usr/data/scenarios/", "a.qvf" becomes "/usr/data/scenarios/a.qvf";
    // plain joining works because the stored directory ends with a slash. With no directory set
    // the name is used as it stands.
    std::string full = path[0] == '/' ? std::string(path) : std::string(QvEngineContext_GetScenarioDir(context)) + path;
    if (!readable(full.c_str())) return QV_ERR_RESOURCE;
    return QvEngine_loadTopScenario(context, full.c_str());
}

// Hands the context on unchecked, unlike its neighbours; the context tests expect 0, not an error
// code, for a null or uninitialised one.
int32_t QvEngineContext_GetActivity(QvEngineContext* context) { return QvEngine_getActivity(context); }

int32_t QvEngineContext_GetQueuedEvents(QvEngineContext* context) { return QvEngine_getQueuedEvents(context); }

int32_t QvEngineContext_PostEvent(QvEngineContext* context, uint32_t event_id) {
    if (!QvEngine_isInitialised(context)) return QV_ERR_ARGUMENT;
    return QvEngine_postEvent(context, event_id);
}

int32_t QvEngineContext_SendEvent(QvEngineContext* context, uint32_t event_id) {
    if (!QvEngine_isInitialised(context)) return QV_ERR_ARGUMENT;
    // Only the low 16 bits are sent: 0x12345 goes out as 0x2345. A positive result is folded into
    // 0 below, so callers see either an error or 0.
    int32_t rc = QvEngine_sendEvent(context, event_id & 0xFFFF);
    return rc < 0 ? rc : 0;
}

int32_t QvEngineContext_PushScenario(QvEngineContext* context, const char* name) {
    if (!QvEngine_isInitialised(context) || name == nullptr) return QV_ERR_ARGUMENT;
    return QvEngine_pushScenario(context, name);
}

int32_t QvEngineContext_PopScenario(QvEngineContext* context) {
    if (!QvEngine_isInitialised(context)) return QV_ERR_ARGUMENT;
    return QvEngine_popScenario(context);
}

int32_t QvEngineContext_GetScenarioDepth(QvEngineContext* context) {
    return QvEngine_isInitialised(context) && context->scenarioStack != nullptr ? context->scenarioStack->count : 0;
}

QvEngineObject* QvEngineContext_GetRoot(QvEngineContext* context) {
    return QvEngine_isInitialised(context) ? QvEngine_getCurrentRoot(context) : nullptr;
}

QvEngineObject* SCN_FindObject(QvEngineContext* context, const char* path) {
    if (!QvEngine_isInitialised(context) || path == nullptr) return nullptr;
    QvEngineObject* start = QvEngine_getCurrentRoot(context);
    // QvEngineContext_GetRoot has no such fallback: it gives whatever the current root is, null
    // included.
    if (start == nullptr) start = QvEngine_getLevelRoot(context, 0);
    return QvEngineMovie_findObject(start, path);
}

QvEngineObject* QvEngineObjectEntity_asMovie(QvEngineObject* object) { return QvEngineObject_getMovie(object); }
