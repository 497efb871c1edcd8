#include "gui/qv_engine.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/posix/posix.h"
#include "platform/sys/sys.h"

struct QvContextState {
    int32_t run = 0;
    QvEngineListener listener = nullptr;
    void* user = nullptr;
    void* user2 = nullptr;
    bool resource_loaded = false;
    std::vector<uint8_t> resource;
    std::string scenario_dir;
    QvScenarioList* scenario_list = nullptr;
    int32_t scenarios_loaded = 0;
    int32_t scenarios_playing = 0;  // loaded, first frame not shown yet
    std::vector<std::string> scenario_stack;

    sys::Mutex queue_mutex;  // guards `queue`: PostEvent may run in any thread
    std::vector<uint16_t> queue;
};

namespace {

// Engine-wide state, touched only by the application task.
struct Engine {
    QvPortCallback first_callback = nullptr;
    QvPortCallback second_callback = nullptr;
    int32_t debug_option[3] = {};
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t options = 0;
    int32_t start_flag = 0;
    int32_t render_mode = QV_RENDER_MODE_NONE;
    bool updating = false;
    bool screen_dirty = false;
    std::vector<QvEngineContext*> contexts;  // initialised contexts, in Init order
};

Engine& engine() {
    static Engine* s = new Engine();  // kept for the process: contexts may outlive static destruction order
    return *s;
}

QvContextState* state_of(QvEngineContext* context) { return context != nullptr ? context->state : nullptr; }

// Reads a whole product file; false when it cannot be opened or read.
bool read_file(const char* path, std::vector<uint8_t>* out) {
    int fd = posix::open(path, O_RDONLY);
    if (fd < 0) return false;
    std::vector<uint8_t> data;
    bool ok = true;
    try {
        uint8_t chunk[4096];
        for (;;) {
            ssize_t n = posix::read(fd, chunk, sizeof chunk);
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0) break;
            data.insert(data.end(), chunk, chunk + n);
        }
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    posix::close(fd);
    if (ok) out->swap(data);
    return ok;
}

void deliver(QvEngineContext* context, QvContextState* state, uint16_t event_id) {
    if (state->listener == nullptr) return;
    QvEvent event{};
    event.count = 1;
    event.param[0] = QvEventParam{QV_PARAM_U16, event_id};
    state->listener(state->user, context, event.count, &event, state->user2);
}

}  // namespace

// ---- engine ------------------------------------------------------------------------------------

void QvEngine_SetPortCallbacks(QvPortCallback first, QvPortCallback second) {
    engine().first_callback = first;
    engine().second_callback = second;
}

int32_t QvEngine_SetDebugOption(int32_t option, int32_t value) {
    if (option < 0 || option > 2) return QV_ERR_ARGUMENT;
    engine().debug_option[option] = value;
    return QV_OK;
}

int32_t QvEngine_GetDebugOption(int32_t option) {
    return option >= 0 && option <= 2 ? engine().debug_option[option] : 0;
}

int32_t QvEngine_Init(uint32_t width, uint32_t height, int32_t options) {
    if (width == 0 || height == 0) return QV_ERR_ARGUMENT;
    engine().width = width;
    engine().height = height;
    engine().options = options;
    return QV_OK;
}

uint32_t QvEngine_GetScreenWidth() { return engine().width; }
uint32_t QvEngine_GetScreenHeight() { return engine().height; }
void QvEngine_SetStartFlag(int32_t value) { engine().start_flag = value; }
int32_t QvEngine_GetStartFlag() { return engine().start_flag; }

int32_t QvEngine_update() {
    Engine& e = engine();
    if (e.updating) return QV_ERR_FAILED;
    e.updating = true;
    // A listener may post (to the next step) but not add or remove contexts meanwhile.
    std::vector<QvEngineContext*> contexts = e.contexts;
    for (QvEngineContext* context : contexts) {
        // A listener may have ended a context of the snapshot.
        if (std::find(e.contexts.begin(), e.contexts.end(), context) == e.contexts.end()) continue;
        QvContextState* state = context->state;
        if (state->scenarios_playing > 0) {
            state->scenarios_playing = 0;
            e.screen_dirty = true;
        }
        if (state->run == 0) continue;
        std::vector<uint16_t> events;
        {
            std::lock_guard<sys::Mutex> guard(state->queue_mutex);
            events.swap(state->queue);
        }
        for (uint16_t id : events) {
            deliver(context, state, id);
            if (context->state != state) break;  // ended by its listener: the rest is dropped with it
        }
        if (!events.empty()) e.screen_dirty = true;
    }
    e.updating = false;
    return e.screen_dirty ? QV_UPDATE_RENDER : QV_UPDATE_IDLE;
}

int32_t QvEngine_render() {
    if (engine().updating) return QV_ERR_FAILED;
    engine().screen_dirty = false;
    return QV_OK;
}

int32_t QvEngine_afterRender() { return QV_OK; }

int32_t QvEngine_SetActivity(QvEngineContext*, int32_t state) {
    Engine& e = engine();
    e.render_mode = QV_RENDER_MODE_NONE;
    if (state == 0 || state == 1) e.render_mode = QV_RENDER_MODE_ON_CHANGE;
    else if (state == 2) e.render_mode = QV_RENDER_MODE_CONTINUOUS;
    else return QV_ERR_FAILED;
    return QV_OK;
}

int32_t QvEngine_GetRenderMode() { return engine().render_mode; }

// ---- scene events ------------------------------------------------------------------------------

int32_t QvEvent_getParam(const QvEvent* event, int32_t index, int32_t* out) {
    if (event == nullptr || out == nullptr) return QV_ERR_ARGUMENT;
    if (index < 0 || index >= std::min(event->count, QV_EVENT_PARAM_MAX)) return QV_ERR_ARGUMENT;
    const QvEventParam& p = event->param[index];
    switch (p.type) {
    case QV_PARAM_S16: *out = static_cast<int16_t>(p.value); return QV_OK;
    case QV_PARAM_U16: *out = static_cast<uint16_t>(p.value); return QV_OK;
    case QV_PARAM_U32: *out = static_cast<int32_t>(p.value); return QV_OK;
    default: return QV_ERR_PARAM_TYPE;
    }
}

// ---- engine context ----------------------------------------------------------------------------

int32_t QvEngineContext_Init(QvEngineContext* context, int32_t flag, int32_t mode) {
    if (context == nullptr) return QV_ERR_ARGUMENT;
    if (mode != 1) return QV_ERR_FAILED;
    if (flag != 0) return QV_ERR_RESERVED;
    QvEngineContext_Term(context);
    context->state = new (std::nothrow) QvContextState();
    if (context->state == nullptr) return QV_ERR_RESOURCE;
    engine().contexts.push_back(context);
    return QV_OK;  // the first load: nothing is queued yet
}

void QvEngineContext_Term(QvEngineContext* context) {
    if (context == nullptr || context->state == nullptr) return;
    std::vector<QvEngineContext*>& list = engine().contexts;
    list.erase(std::remove(list.begin(), list.end(), context), list.end());
    delete context->state;
    context->state = nullptr;
}

int32_t QvEngineContext_SetRun(QvEngineContext* context, int32_t value) {
    QvContextState* state = state_of(context);
    if (state == nullptr) return QV_ERR_ARGUMENT;
    state->run = value;
    return QV_OK;
}

int32_t QvEngineContext_SetListener(QvEngineContext* context, QvEngineListener listener, void* user, void* user2) {
    QvContextState* state = state_of(context);
    if (state == nullptr) return QV_ERR_ARGUMENT;
    state->listener = listener;
    state->user = user;
    state->user2 = user2;
    return QV_OK;
}

int32_t QvEngineContext_LoadResource(QvEngineContext* context, const char* path) {
    QvContextState* state = state_of(context);
    if (state == nullptr || path == nullptr) return QV_ERR_ARGUMENT;
    std::vector<uint8_t> data;
    if (!read_file(path, &data)) return QV_ERR_RESOURCE;
    state->resource.swap(data);
    state->resource_loaded = true;
    return QV_OK;
}

int64_t QvEngineContext_GetResourceSize(QvEngineContext* context) {
    QvContextState* state = state_of(context);
    if (state == nullptr || !state->resource_loaded) return -1;
    return static_cast<int64_t>(state->resource.size());
}

int32_t QvEngineContext_SetScenarioDir(QvEngineContext* context, const char* directory) {
    QvContextState* state = state_of(context);
    if (state == nullptr || directory == nullptr) return QV_ERR_ARGUMENT;
    if (state->scenarios_loaded > 0) return QV_ERR_LOADED;
    state->scenario_dir = directory;
    if (state->scenario_dir.empty() || state->scenario_dir.back() != '/') state->scenario_dir += '/';
    return QV_OK;
}

const char* QvEngineContext_GetScenarioDir(QvEngineContext* context) {
    QvContextState* state = state_of(context);
    return state != nullptr ? state->scenario_dir.c_str() : "";
}

int32_t QvEngineContext_SetScenarioList(QvEngineContext* context, QvScenarioList* list) {
    QvContextState* state = state_of(context);
    if (state == nullptr || list == nullptr) return QV_ERR_ARGUMENT;
    if (state->scenarios_loaded > 0) return QV_ERR_LOADED;
    state->scenario_list = list;
    return QV_OK;
}

int32_t QvEngineContext_LoadScenario(QvEngineContext* context, const char* path) {
    QvContextState* state = state_of(context);
    if (state == nullptr || path == nullptr || path[0] == '\0') return QV_ERR_ARGUMENT;
    std::string full = path[0] == '/' ? std::string(path) : state->scenario_dir + path;
    std::vector<uint8_t> data;
    if (!read_file(full.c_str(), &data)) return QV_ERR_RESOURCE;
    // Without a scene reader the file's contents are not kept.
    ++state->scenarios_loaded;
    ++state->scenarios_playing;
    return QV_OK;
}

int32_t QvEngineContext_GetActivity(QvEngineContext* context) {
    QvContextState* state = state_of(context);
    if (state == nullptr) return 0;
    if (state->scenarios_playing > 0) return 2;
    std::lock_guard<sys::Mutex> guard(state->queue_mutex);
    return state->queue.empty() ? 0 : 1;
}

int32_t QvEngineContext_PostEvent(QvEngineContext* context, uint32_t event_id) {
    QvContextState* state = state_of(context);
    if (state == nullptr) return QV_ERR_ARGUMENT;
    std::lock_guard<sys::Mutex> guard(state->queue_mutex);
    try {
        state->queue.push_back(static_cast<uint16_t>(event_id));
    } catch (const std::bad_alloc&) {
        return QV_ERR_RESOURCE;
    }
    return QV_OK;
}

int32_t QvEngineContext_SendEvent(QvEngineContext* context, uint32_t event_id) {
    QvContextState* state = state_of(context);
    if (state == nullptr) return QV_ERR_ARGUMENT;
    deliver(context, state, static_cast<uint16_t>(event_id));
    return QV_OK;
}

int32_t QvEngineContext_PushScenario(QvEngineContext* context, const char* name) {
    QvContextState* state = state_of(context);
    if (state == nullptr || name == nullptr) return QV_ERR_ARGUMENT;
    if (static_cast<int32_t>(state->scenario_stack.size()) >= QV_SCENARIO_STACK_MAX) return QV_ERR_FAILED;
    state->scenario_stack.emplace_back(name);
    return QV_OK;
}

int32_t QvEngineContext_PopScenario(QvEngineContext* context) {
    QvContextState* state = state_of(context);
    if (state == nullptr) return QV_ERR_ARGUMENT;
    if (state->scenario_stack.empty()) return QV_ERR_FAILED;
    state->scenario_stack.pop_back();
    return QV_OK;
}

int32_t QvEngineContext_GetScenarioDepth(QvEngineContext* context) {
    QvContextState* state = state_of(context);
    return state != nullptr ? static_cast<int32_t>(state->scenario_stack.size()) : 0;
}

QvEngineObject* QvEngineContext_GetRoot(QvEngineContext*) { return nullptr; }

// ---- scene objects -----------------------------------------------------------------------------
// No scene is read in this build, so no QvEngineObject exists: look-ups give null and an
// object handed in from elsewhere has no live entity to act on.

QvEngineObject* SCN_FindObject(QvEngineContext*, const char*) { return nullptr; }

QvEngineObject* QvEngineObjectEntity_asMovie(QvEngineObject*) { return nullptr; }

int32_t QvEngineObjectEntity_gotoFrame(QvEngineObject* movie, uint32_t frame) {
    if (movie == nullptr || frame == 0) return QV_ERR_ARGUMENT;
    return QV_ERR_FAILED;
}

int32_t QvEngineObjectEntity_gotoLabel(QvEngineObject* movie, const char* label) {
    if (movie == nullptr || label == nullptr) return QV_ERR_ARGUMENT;
    return QV_ERR_FAILED;
}

int32_t QvEngineObjectEntity_prepareTree(QvEngineObject* object) {
    return object == nullptr ? QV_ERR_ARGUMENT : QV_ERR_FAILED;
}

int32_t QvEngineObjectEntity_prepareAncestors(QvEngineObject* object) {
    return object == nullptr ? QV_ERR_ARGUMENT : QV_ERR_FAILED;
}

int32_t QvEngineObjectEntity_setScale(QvEngineObject* object, int32_t, int32_t) {
    return object == nullptr ? QV_ERR_ARGUMENT : QV_ERR_FAILED;
}

int32_t divx(int32_t x, int32_t y) {
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    if (y == 0) return x > 0 ? static_cast<int32_t>(kMax) : x < 0 ? static_cast<int32_t>(kMin) : 0;
    int64_t quotient = static_cast<int64_t>(x) * 65536 / y;
    return static_cast<int32_t>(std::clamp(quotient, kMin, kMax));
}
