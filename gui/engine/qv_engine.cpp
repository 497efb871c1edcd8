/*
 * Drives the application's frames and holds each engine instance's life cycle, event queues and
 * object walks. QvEngine_update dispatches messages, works out from the timing mode how many
 * frames are due, runs the tick callbacks for each and then updates the render contexts;
 * QvEngine_render later draws those left dirty. An initialised engine takes part through its own
 * tick and idle callbacks, so QvEngine_startup has to come before QvEngine_init. Its tick handles
 * loads, delivers queued events, steps the scenarios and destroys the unloaded ones last. Events
 * pass through two queues swapped under a mutex and reach objects by a tree walk, which modal
 * levels can narrow.
 */
#include "gui/engine/qv_internal.h"
#include "gui/engine/qv_movie2d.h"
#include "gui/text/qv_text.h"

// The engine-wide frame loop and the engine instance with its events and listener.

namespace {

struct CallbackNode {
    CallbackNode* next;
    uint32_t kind;  // 0 tick, 1 idle
    QvFrameCallback fn;
    void* user;
    void* arg;
};

// Engine-wide state: the application task only.
struct EngineState {
    uint32_t width = 0, height = 0;
    uint32_t mode = 0;         // timing mode
    int32_t interval = 0;      // 16.16 ms
    bool restart = false;
    // Clock reading at the last restart. A frame's time is this plus blockTotal plus the interval
    // times counter, so rounding does not add up from frame to frame.
    uint32_t base = 0;
    // Milliseconds by which real time has been let run ahead of, or fall behind, the frame times.
    // Adding to it writes off lost time; the next elapsed value is measured from target plus this.
    int32_t adjustment = 0;
    uint32_t blockTotal = 0;
    // Frames since the last fold into blockTotal, not since the restart.
    uint32_t counter = 0;
    uint32_t target = 0;
    // Lets one update produce a frame although its interval has not passed yet. Modes 2 and 3
    // clear it when they use it.
    bool force = false;
    bool suspended = false;
    bool inUpdate = false;
    bool started = false;
    CallbackNode* callbacks = nullptr;
    int32_t softwareReport = 1;
    int32_t frameInterval = 0;  // of the last scenario loaded
    uint32_t globalOption = 0;
};
EngineState s_engine;

void run_callbacks(uint32_t kind) {
    for (CallbackNode* n = s_engine.callbacks; n != nullptr;) {
        CallbackNode* next = n->next;  // a callback may remove itself
        if (n->kind == kind) n->fn(n->user, n->arg);
        n = next;
    }
}

// New nodes go to the head, so callbacks run newest first. Nothing checks for duplicates: the same
// pair added twice runs twice and takes two removals.
int32_t add_callback(uint32_t kind, QvFrameCallback fn, void* user, void* arg) {
    if (fn == nullptr) return QV_ERR_FAILED;
    auto* n = static_cast<CallbackNode*>(qvMalloc(sizeof(CallbackNode)));
    if (n == nullptr) return QV_ERR_MEMORY;
    *n = CallbackNode{s_engine.callbacks, kind, fn, user, arg};
    s_engine.callbacks = n;
    return 0;
}

int32_t divide16(uint32_t a, int32_t b) { return b != 0 ? divx(static_cast<int32_t>(a), b) : 0; }

}  // namespace

// ---- engine-wide -------------------------------------------------------------------------------------

int32_t QvEngine_startup(uint32_t width, uint32_t height) {
    qvSystemInit();
    QvRenderer_start();
    QvEngine_setSoftwareReport(1);
    QvMessage_start();
    QvSurface_startup();
    QvRectPool_reset();
    QvRenderNode_startup();
    QvEngine_dropPendingTextures();
    qvText_startup();
    s_engine.mode = 0;
    s_engine.interval = 0;
    s_engine.restart = false;
    QvEngine_setCurrentRenderContext(nullptr);
    s_engine.width = width;
    s_engine.height = height;
    // The list is emptied without freeing its nodes; QvEngine_shutdown does that. An engine
    // initialised before this point would lose its tick.
    s_engine.callbacks = nullptr;
    s_engine.force = s_engine.inUpdate = false;
    s_engine.started = true;
    QvClock_setRealTime(1);
    return 0;
}

int32_t QvEngine_shutdown() {
    if (!s_engine.started) return 0;
    s_engine.started = false;
    qvText_shutdown();
    QvEngine_dropPendingTextures();
    QvRectPool_release();
    QvMessage_stop();
    // Callbacks still registered are freed without being called. A later QvEngine_removeCallback
    // for one of them just finds no match and returns QV_ERR_FAILED.
    while (s_engine.callbacks != nullptr) {
        CallbackNode* n = s_engine.callbacks;
        s_engine.callbacks = n->next;
        qvFree(n);
    }
    QvRenderer_stop();
    qvSystemTerm();
    return 0;
}

uint32_t QvEngine_getScreenWidth() { return s_engine.width; }
uint32_t QvEngine_getScreenHeight() { return s_engine.height; }
const char* QvEngine_getVersion() { return "2.2.0.1012171933"; }
void QvEngine_setSoftwareReport(int32_t on) { s_engine.softwareReport = on; }
int32_t QvEngine_getSoftwareReport() { return s_engine.softwareReport; }
int32_t QvEngine_getFrameInterval() { return s_engine.frameInterval; }
uint32_t QvEngine_getGlobalOption() { return s_engine.globalOption; }

int32_t QvEngine_setGlobalOption(QvEngine* engine, uint32_t value) {
    // The value is shared by all engines, but the test looks only at the engine passed in: it must
    // have no scenario loaded.
    if (engine == nullptr || engine->scenarios != nullptr) return QV_ERR_FAILED;
    s_engine.globalOption = value;
    return 0;
}

// While suspended, QvEngine_update returns before it dispatches messages or runs callbacks. The
// clock is frozen too, so that the time away does not show up as missed frames on resume.
int32_t QvEngine_suspend() {
    s_engine.suspended = true;
    QvClock_freeze();
    return 0;
}

int32_t QvEngine_resume() {
    s_engine.suspended = false;
    QvClock_unfreeze();
    return 0;
}

void QvEngine_forceFrame() { s_engine.force = true; }
int32_t QvEngine_addTickCallback(QvFrameCallback fn, void* user, void* arg) { return add_callback(0, fn, user, arg); }
int32_t QvEngine_addIdleCallback(QvFrameCallback fn, void* user, void* arg) { return add_callback(1, fn, user, arg); }

// Both the function and the user pointer must match, which is how several engines share the same
// tick function. Only the first match goes, the one added last. Walking the links instead of the
// nodes makes the head no special case.
int32_t QvEngine_removeCallback(QvFrameCallback fn, void* user) {
    for (CallbackNode** link = &s_engine.callbacks; *link != nullptr; link = &(*link)->next)
        if ((*link)->fn == fn && (*link)->user == user) {
            CallbackNode* n = *link;
            *link = n->next;
            qvFree(n);
            return 0;
        }
    return QV_ERR_FAILED;
}

void QvEngine_setFrameRate(uint32_t fps) {
    // One second in 16.16 milliseconds, divided by the rate: 30 fps gives 2184533, about 33.33 ms.
    // A rate of 0 gives interval 0, which turns frame timing off and also lets the next call set a
    // new rate.
    int32_t interval = fps != 0 ? static_cast<int32_t>(65536000u / fps) : 0;
    if (s_engine.interval != 0 && fps != 0 && interval != s_engine.interval) return;  // the first scenario's rate wins
    // The time base is taken anew at the next timed update, even when the same rate is set again.
    s_engine.restart = true;
    s_engine.interval = interval;
}

void QvEngine_setTimingMode(uint32_t mode) {
    // The first mode other than 0 stays until QvEngine_clearTimingMode; later calls are ignored
    // without an error. Callers that want to switch must clear first, as QvEngine_setUpdatePolicy
    // does.
    if (s_engine.mode != 0) return;
    QvClock_setRealTime(mode == 0 ? 1 : 0);
    s_engine.mode = mode;
}

void QvEngine_clearTimingMode() {
    s_engine.mode = 0;
    QvClock_setRealTime(1);
}

uint32_t QvEngine_getTimingMode() { return s_engine.mode; }

// The loops over the contexts hold each while it is used: a listener may end it (or the
// scenario that owns it), and it goes when let go, after the next one is known.
int32_t QvEngine_collectFrameState() {
    bool changed = false;
    for (QvRenderContext* c = QvEngine_firstContext(); c != nullptr;) {
        QvRenderContext_hold(c);
        if (QvRenderContext_update(c)) {
            // The mark stays until QvEngine_render or QvEngine_renderAll has drawn the context, so
            // a change survives several updates without a render between them.
            c->dirty = 1;
            changed = true;
        }
        QvRenderContext* next = c->nextRegistered;
        QvRenderContext_release(c);
        c = next;
    }
    if (changed) return QV_UPDATE_RENDER;
    for (QvRenderContext* c = QvEngine_firstContext(); c != nullptr; c = c->nextRegistered)
        if (QvRenderContext_hasPendingChange(c)) return QV_UPDATE_IDLE;
    return QV_UPDATE_NOTHING;
}

int32_t QvEngine_update() {
    // A callback that calls back into update or render is refused. Each return after the flag is
    // set must clear it again, or no later frame could run.
    if (s_engine.inUpdate) return QV_ERR_FAILED;
    if (s_engine.suspended) return QV_UPDATE_NOTHING;
    s_engine.inUpdate = true;
    int32_t rc = QvMessage_dispatchAll();
    if (rc != 0) {
        s_engine.inUpdate = false;
        return rc;
    }
    uint32_t mode = s_engine.mode;
    int32_t I = s_engine.interval;
    // Without frame timing each call is one tick, and the animation clock is not set here.
    if (mode < 2 || I == 0) {
        run_callbacks(0);
    } else {
        uint32_t now = QvClock_elapsed();
        uint32_t n = 1;
        // The first frame after a restart falls exactly on the current time: counter is 0, so
        // target becomes base, and one tick runs.
        if (s_engine.restart) {
            s_engine.restart = false;
            s_engine.base = now;
            s_engine.counter = 0;
            s_engine.blockTotal = 0;
            s_engine.target = 0;
            s_engine.adjustment = 0;
        } else {
            // Milliseconds since the last frame's time, corrected by adjustment. The unsigned
            // subtraction survives a wrap of the clock.
            int32_t elapsed = static_cast<int32_t>(now - (s_engine.target + static_cast<uint32_t>(s_engine.adjustment)));
            uint32_t whole = static_cast<uint32_t>(I) >> 16;
            // Compared in tenths of a millisecond, so part of the interval's fraction counts. At
            // 33.33 ms the limit is 333: 33 ms elapsed gives 330 and is early, 34 ms gives 340 and
            // is due. A slightly negative elapsed becomes a huge unsigned number and so is not
            // early.
            bool early = static_cast<uint32_t>(elapsed) * 10u < ((static_cast<uint64_t>(I) * 10u) >> 16);
            // Mode 4 makes exactly one frame per update, whatever the time, and shifts adjustment
            // so that the next update is measured from now. At 33.33 ms, a frame after 10 ms takes
            // 23 off; one after 100 ms, three intervals, adds 67. Delays between one and two
            // intervals are left alone.
            if (mode == 4) {
                n = 1;
                if (early) s_engine.adjustment -= static_cast<int32_t>(whole) - elapsed;
                else if (elapsed > 0 && ((static_cast<int64_t>(elapsed) << 16) / I) >= 2)
                    s_engine.adjustment += elapsed - static_cast<int32_t>(whole);
            } else if (early && !s_engine.force) {
                // Too early for a frame: the idle callbacks run instead, and neither the animation
                // clock nor the render contexts are touched.
                run_callbacks(1);
                s_engine.inUpdate = false;
                return QV_UPDATE_IDLE;
            } else {
                uint32_t k;
                // After a gap of more than two seconds the missed frames are not made up. With
                // 5000 ms elapsed and a 33 ms interval, 4967 ms are written off and one frame
                // runs. A negative elapsed lands here as well and is brought back in step the same
                // way.
                if (static_cast<uint32_t>(elapsed) > 2000) {
                    s_engine.adjustment += elapsed - static_cast<int32_t>(whole);
                    k = 1;
                } else {
                    // Whole intervals that have passed: 100 ms at 33.33 ms gives 3. The 2000 ms
                    // limit above also keeps the shift by 16 within 32 signed bits.
                    k = static_cast<uint32_t>(divide16(static_cast<uint32_t>(elapsed) << 16, I)) >> 16;
                    if (k == 0 && s_engine.force) {
                        // A forced early frame moves the schedule forward, so the next interval
                        // counts from now rather than from the time the frame was due.
                        s_engine.adjustment -= static_cast<int32_t>(whole) - elapsed;
                        k = 1;
                    }
                }
                s_engine.force = false;
                // Mode 2 catches up by running one tick per interval passed. The other mode that
                // gets here runs one tick and writes off the rest: with k of 3 at 33.33 ms,
                // adjustment grows by 66.
                if (mode == 2) {
                    n = k;
                } else {
                    n = 1;
                    if (k >= 2) s_engine.adjustment += static_cast<int32_t>((static_cast<uint64_t>(I) * (k - 1)) >> 16);
                }
            }
        }
        for (uint32_t f = 0; f < n; ++f) {
            // Each hundred frames are folded into blockTotal in whole milliseconds. At 30 fps,
            // counter 101 becomes 1 and blockTotal grows by 3333, so the frame time is base + 33 +
            // 3333.
            if (s_engine.counter > 100) {
                s_engine.counter -= 100;
                s_engine.blockTotal += static_cast<uint32_t>((static_cast<uint64_t>(I) * 100u) >> 16);
            }
            s_engine.target = s_engine.base + static_cast<uint32_t>((static_cast<uint64_t>(I) * s_engine.counter) >> 16) +
                              s_engine.blockTotal;
            // Set before the callbacks, so that each tick of a catch-up run sees its own frame
            // time instead of the last one's.
            QvClock_setAnimationTime(s_engine.target);
            run_callbacks(0);
            ++s_engine.counter;
        }
    }
    // The contexts are updated once, after all the ticks of a catch-up run, and still under
    // inUpdate, so anything called from there cannot start another frame.
    rc = QvEngine_collectFrameState();
    s_engine.inUpdate = false;
    return rc;
}

// Draws only the contexts that an update marked dirty, and clears their marks afterwards. Without
// a preceding QvEngine_update that found a change it draws nothing.
int32_t QvEngine_render() {
    if (s_engine.inUpdate) return QV_ERR_FAILED;
    for (QvRenderContext* c = QvEngine_firstContext(); c != nullptr;) {
        QvRenderContext_hold(c);
        if (c->dirty) {
            QvRenderContext_render(c, 0);
            c->node.changeMark &= static_cast<uint8_t>(~1u);
            c->dirty = 0;
        }
        QvRenderContext* next = c->nextRegistered;
        QvRenderContext_release(c);
        c = next;
    }
    return 0;
}

// Draws every context whether dirty or not. The forced flag is set for the length of the render
// only, and the change marks are then cleared so that the next QvEngine_render does not draw the
// same state again.
int32_t QvEngine_renderAll() {
    if (s_engine.inUpdate) return QV_ERR_FAILED;
    for (QvRenderContext* c = QvEngine_firstContext(); c != nullptr;) {
        QvRenderContext_hold(c);
        c->flags |= QV_CONTEXT_FORCED;
        QvRenderContext_markChanged(c);
        QvRenderContext_render(c, 1);
        c->node.changeMark &= static_cast<uint8_t>(~1u);
        c->flags &= static_cast<uint8_t>(~QV_CONTEXT_FORCED);
        c->dirty = 0;
        QvRenderContext* next = c->nextRegistered;
        QvRenderContext_release(c);
        c = next;
    }
    return 0;
}

int32_t QvEngine_afterRender() { return 0; }

// A caller brackets a blocking stretch with these two and keeps the mark itself. A pause of 500 ms
// adds 500 to adjustment, so the next update does not see it as missed frames. With base at 0
// there is no running schedule to correct.
void QvEngine_pauseBegin(uint32_t* mark) { *mark = qvMonotonicMs(); }
void QvEngine_pauseEnd(uint32_t mark) {
    if (s_engine.base != 0) s_engine.adjustment += static_cast<int32_t>(qvMonotonicMs() - mark);
}

// The rate must not be 0, as it is the divisor. This only records the interval for
// QvEngine_getFrameInterval; QvEngine_setFrameRate is what changes the timing.
void QvEngine_noteFrameInterval(uint32_t rate) { s_engine.frameInterval = static_cast<int32_t>(65536000u / rate); }

// ---- instance ----------------------------------------------------------------------------------------

namespace {

void tick(void* user, void*);
void idle(void* user, void*);

// Header and slots are one zeroed block, so count starts at 0 and a single qvFree releases it all.
// Null means out of memory, and the callers test for it.
QvPtrStack* make_stack(uint16_t capacity) {
    auto* s = static_cast<QvPtrStack*>(qvCalloc(1, sizeof(QvPtrStack) + sizeof(void*) * capacity));
    if (s != nullptr) s->capacity = capacity;
    return s;
}

QvEventQueue* make_queue(uint16_t capacity) {
    auto* q = static_cast<QvEventQueue*>(qvCalloc(1, sizeof(QvEventQueue) + sizeof(QvEventQueueEntry) * capacity));
    if (q != nullptr) q->capacity = capacity;
    return q;
}

// The pointers are cleared because the engine may live on, as in QvEngine_reset. Until
// QvEngine_buildInfrastructure runs again, tree walks fail and nothing counts as filtered.
void free_infrastructure(QvEngine* e) {
    QvModalList_destroy(e->modal);
    e->modal = nullptr;
    qvFree(e->eventFilter);
    qvFree(e->walkStack);
    qvFree(e->handlerStack);
    qvFree(e->objectStack);
    qvFree(e->scenarioStack);
    e->eventFilter = e->walkStack = e->objectStack = e->scenarioStack = nullptr;
    e->handlerStack = nullptr;
    e->handlerCount = 0;
}

// The struct is overwritten first, so whatever it owned would be lost unfreed: the engine must be
// new or terminated. On failure everything made so far is undone and the struct is left blank.
int32_t common_init(QvEngine* e, uint32_t initArg) {
    *e = QvEngine{};
    if (QvEngine_buildInfrastructure(e) != 0) return QV_ERR_MEMORY;
    e->initArgument = initArg;
    e->userWord = 0xFFFF;
    e->flags |= QV_ENGINE_INITIALISED;
    e->postingQueue = make_queue(20);
    e->processingQueue = make_queue(20);
    e->queueMutex = qvMutex_create();
    if (e->postingQueue == nullptr || e->processingQueue == nullptr || e->queueMutex == nullptr ||
        QvEngine_addTickCallback(tick, e, nullptr) != 0 || QvEngine_addIdleCallback(idle, e, nullptr) != 0) {
        // Either callback may have been registered before the failure. Removing one that was not
        // is harmless, and a tick left behind would run on a blank engine.
        QvEngine_removeCallback(tick, e);
        QvEngine_removeCallback(idle, e);
        qvFree(e->postingQueue);
        qvFree(e->processingQueue);
        qvMutex_destroy(e->queueMutex);
        free_infrastructure(e);
        *e = QvEngine{};
        return QV_ERR_MEMORY;
    }
    // QvEngine_setTimingMode ignores a call while a mode is set, so the mode is zeroed first. It
    // is shared, so initialising a further engine puts all of them back to mode 2.
    s_engine.mode = 0;
    QvEngine_setTimingMode(2);
    e->viewport[2] = e->viewport[3] = -1;
    return 0;
}

}  // namespace

// Used for a first initialisation and again after QvEngine_unloadAll. It sets the scenario and
// context pointers to null without releasing anything, so those must already be gone. If one
// allocation fails, the others are freed.
int32_t QvEngine_buildInfrastructure(QvEngine* e) {
    e->modal = QvModalList_create();
    e->dispatchNesting = 0;
    // QvEngine_addEventFilter repeats this 5 as its limit; change both together.
    e->eventFilter = make_stack(5);
    e->scenarios = nullptr;
    e->currentScenario = nullptr;
    e->renderContext = nullptr;
    e->backgroundImage = nullptr;
    e->reservedByte = 0;
    e->color[0] = e->color[1] = e->color[2] = 255;
    e->color[3] = 0;
    // Shared by nested walks. The number is repeated in the message of note_walk_full.
    e->walkStack = make_stack(50);
    // walk_handlers tests against the same 20, as this array carries no capacity of its own.
    e->handlerStack = static_cast<QvHandlerStackEntry*>(qvCalloc(20, sizeof(QvHandlerStackEntry)));
    e->handlerCount = 0;
    e->objectStack = make_stack(10);
    e->scenarioStack = make_stack(10);
    if (e->modal == nullptr || e->eventFilter == nullptr || e->walkStack == nullptr || e->handlerStack == nullptr ||
        e->objectStack == nullptr || e->scenarioStack == nullptr) {
        free_infrastructure(e);
        return QV_ERR_MEMORY;
    }
    return 0;
}

int32_t QvEngine_init(QvEngine* engine, uint32_t reserved, uint32_t version) {
    if (engine == nullptr) return QV_ERR_ARGUMENT;
    if (version != 1) return QV_ERR_FAILED;
    if (reserved != 0) return QV_ERR_RESERVED;
    return common_init(engine, 0);
}

int32_t QvEngine_initWithRenderer(QvEngine* engine, uint32_t initArg, QvContextCreateFn create, QvContextDestroyFn destroy,
                                  QvContextResizeFn resize, void* user, void* arg, uint32_t version) {
    if (engine == nullptr) return QV_ERR_ARGUMENT;
    if (version != 1) return QV_ERR_FAILED;
    if (create == nullptr || destroy == nullptr) return QV_ERR_ARGUMENT;
    int32_t rc = common_init(engine, initArg);
    if (rc != 0) return rc;
    // Stored only now because common_init blanks the whole struct. The resize function may be
    // null; create and destroy may not.
    engine->factoryCreate = create;
    engine->factoryDestroy = destroy;
    engine->factoryResize = resize;
    engine->factoryUser = user;
    engine->factoryArg = arg;
    return 0;
}

bool QvEngine_isInitialised(const QvEngine* e) { return e != nullptr && (e->flags & QV_ENGINE_INITIALISED) != 0 && e->postingQueue != nullptr; }

// Leaves the engine flagged as initialised but with no stacks and no modal list, so the caller
// must either rebuild them or finish terminating.
void QvEngine_unloadAll(QvEngine* e) {
    while (e->unloadList != nullptr) {
        QvScenario* s = e->unloadList;
        // Unlinked before it is destroyed, so the list does not lead to a dead scenario during the
        // call.
        e->unloadList = s->next;
        QvEngine_destroyScenario(e, s);
    }
    QvScenario* top = nullptr;
    while (e->scenarios != nullptr) {
        QvScenario* s = e->scenarios;
        e->scenarios = s->next;
        // The first scenario found at level 127 is set aside and destroyed after all the others.
        // Any further one at that level goes in list order.
        if (s->level == 127 && top == nullptr) top = s;
        else QvEngine_destroyScenario(e, s);
    }
    if (top != nullptr) QvEngine_destroyScenario(e, top);
    e->currentScenario = nullptr;
    QvScenario_select(nullptr);
    free_infrastructure(e);
    QvEngine_freeBackgroundImage(e);
    // Only the initialised flag survives. Playback is therefore off after QvEngine_reset until
    // QvEngine_play or QvEngine_startAt is called.
    e->flags &= QV_ENGINE_INITIALISED;
    e->frameCount = 0;
    e->renderContext = nullptr;
}

// The final overwrite clears the initialised flag, so a second call does nothing. The struct's own
// memory stays with the caller; QvEngine_free releases one that came from QvEngine_allocate.
void QvEngine_term(QvEngine* e) {
    if (!QvEngine_isInitialised(e)) return;
    QvEngine_unloadAll(e);
    // Requests not yet processed own their path and name, so these are freed along with each.
    while (e->loadQueue != nullptr) {
        QvLoadRequest* r = e->loadQueue;
        e->loadQueue = r->next;
        qvFree(r->path);
        qvFree(r->name);
        qvFree(r);
    }
    qvFree(e->resourcePath);
    QvResourceSet_destroy(e->resourceSet);
    QvEngine_removeCallback(tick, e);
    QvEngine_removeCallback(idle, e);
    qvFree(e->postingQueue);
    qvFree(e->processingQueue);
    qvMutex_destroy(e->queueMutex);
    qvFree(e->scenarioDirectory);
    *e = QvEngine{};
}

// Scenarios, modal levels and event filters go; the listener, callbacks, resource settings,
// pending loads and queued events stay.
int32_t QvEngine_reset(QvEngine* e) {
    if (!QvEngine_isInitialised(e)) return QV_ERR_ARGUMENT;
    QvEngine_unloadAll(e);
    return QvEngine_buildInfrastructure(e);
}

int32_t QvEngine_setListener(QvEngine* e, QvEngineListener fn, void* user, QvEngineContext* context) {
    if (e == nullptr) return QV_ERR_ARGUMENT;
    e->listener = fn;
    e->listenerUser = user;
    e->listenerContext = context;
    // listener_chain calls the listener only for the form this number names: 2 for event records,
    // 1 for string pairs. Setting either form replaces the other.
    e->listenerMode = 2;
    return 0;
}

int32_t QvEngine_setStringListener(QvEngine* e, QvEngineStringListener fn, void* user, QvEngineContext* context) {
    if (e == nullptr) return QV_ERR_ARGUMENT;
    // One listener slot serves both forms; the mode says which one it holds.
    e->listener = reinterpret_cast<QvEngineListener>(reinterpret_cast<void (*)()>(fn));
    e->listenerUser = user;
    e->listenerContext = context;
    e->listenerMode = 1;
    return 0;
}

int32_t QvEngine_setResourceFile(QvEngine* e, const char* path) {
    if (e == nullptr || path == nullptr) return QV_ERR_ARGUMENT;
    // Copied before the old path is freed, so running out of memory leaves the old setting in
    // place. A file and a data block exclude each other: setting one clears the other.
    char* copy = qvStrDup(path);
    if (copy == nullptr) return QV_ERR_MEMORY;
    qvFree(e->resourcePath);
    e->resourcePath = copy;
    e->resourceData = nullptr;
    e->resourceLength = 0;
    return 0;
}

int32_t QvEngine_setResourceData(QvEngine* e, const void* data, uint32_t length) {
    if (e == nullptr || data == nullptr || length == 0) {
        QvEngine_reportError(e, QV_ERR_ARGUMENT);
        return QV_ERR_ARGUMENT;
    }
    qvFree(e->resourcePath);
    e->resourcePath = nullptr;
    // Only the pointer is kept, so the caller must keep the data alive for as long as the engine
    // may read it.
    e->resourceData = data;
    e->resourceLength = length;
    return 0;
}

int32_t QvEngine_setScenarioDirectory(QvEngine* e, const char* path) {
    if (e == nullptr || path == nullptr) return QV_ERR_ARGUMENT;
    // The directory cannot change once a scenario is loaded or waiting to load.
    if (e->scenarios != nullptr || e->loadQueue != nullptr) return QV_ERR_STATE;
    size_t n = std::strlen(path);
    bool slash = n > 0 && path[n - 1] == '/';
    // Room for an added slash and the terminator. The stored directory ends in exactly the slash
    // it had or in one added here: "ui" becomes "ui/", and "ui/" stays as it is.
    auto* copy = static_cast<char*>(qvMalloc(n + 2));
    if (copy == nullptr) return QV_ERR_MEMORY;
    std::memcpy(copy, path, n);
    if (!slash) copy[n++] = '/';
    copy[n] = 0;
    qvFree(e->scenarioDirectory);
    e->scenarioDirectory = copy;
    return 0;
}

int32_t QvEngine_setScenarioTable(QvEngine* e, const QvScenarioList* table) {
    if (e == nullptr || table == nullptr) return QV_ERR_ARGUMENT;
    if (e->scenarios != nullptr || e->loadQueue != nullptr) return QV_ERR_STATE;
    // The table is borrowed, not copied, and must outlive its use by the engine.
    e->scenarioTable = table;
    return 0;
}

int32_t QvEngine_setImmediateEvents(QvEngine* e, uint32_t on) {
    if (e != nullptr) e->immediateEvents = on;
    return 0;
}

// Answers 2 while the root of some scenario is not done, 1 when only events are waiting, and 0
// when there is neither. QvEngine_setUpdatePolicy takes the same three numbers.
int32_t QvEngine_getActivity(QvEngine* e) {
    if (!QvEngine_isInitialised(e)) return 0;
    for (QvScenario* s = e->scenarios; s != nullptr; s = s->next)
        if (s->root != nullptr && QvEngineObjectEntity_isDone(s->root) == 0) return 2;
    // A post may grow the posting queue and free the old block, so even reading the counts needs
    // the lock.
    qvMutex_lock(e->queueMutex);
    bool queued = e->processingQueue->count != 0 || e->postingQueue->count != 0;
    qvMutex_unlock(e->queueMutex);
    return queued ? 1 : 0;
}

int32_t QvEngine_getQueuedEvents(QvEngine* e) {
    if (!QvEngine_isInitialised(e)) return 0;
    qvMutex_lock(e->queueMutex);
    int32_t queued = static_cast<int32_t>(e->processingQueue->count) + static_cast<int32_t>(e->postingQueue->count);
    qvMutex_unlock(e->queueMutex);
    return queued;
}

int32_t QvEngine_setUpdatePolicy(QvEngine*, int32_t activity) {
    // Cleared first, or the new mode would be ignored. A value outside 0 to 2 therefore returns an
    // error with the timing mode already back at 0.
    QvEngine_clearTimingMode();
    if (activity == 0 || activity == 1) QvEngine_setTimingMode(4);
    else if (activity == 2) QvEngine_setTimingMode(2);
    else return QV_ERR_FAILED;
    return 0;
}

// Policies 0 and 1 share mode 4, so a policy set as 1 reads back as 0. Any mode other than 2 and 4
// reads as 3.
int32_t QvEngine_getUpdatePolicy() { return s_engine.mode == 2 ? 2 : s_engine.mode == 4 ? 0 : 3; }

void QvEngine_setDefaultColor(QvEngine* e, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    e->color[0] = r, e->color[1] = g, e->color[2] = b, e->color[3] = a;
}

QvEngine* QvEngine_allocate() {
    void* p = qvCalloc(1, sizeof(QvEngine));
    return p != nullptr ? new (p) QvEngine() : nullptr;
}

// Releases the memory only. QvEngine_term must come first, or the callbacks would still point at
// the engine.
void QvEngine_free(QvEngine* e) { qvFree(e); }

void QvEngine_play(QvEngine* e) {
    e->flags |= QV_ENGINE_PLAYING;
    // Drops a stop left over from QvEngine_startAt, which would otherwise end playback after the
    // next tick.
    e->flags &= ~QV_ENGINE_STOP_AFTER_FRAME;
}
int32_t QvEngine_isStopped(const QvEngine* e) { return (e->flags & QV_ENGINE_PLAYING) == 0 ? 1 : 0; }
int32_t QvEngine_loadsPending(const QvEngine* e) { return e->loadQueue != nullptr ? 1 : 0; }
void QvEngine_setUserWord(QvEngine* e, uint16_t word) { e->userWord = word; }
uint16_t QvEngine_getUserWord(const QvEngine* e) { return e->userWord; }

// Moves the current scenario to the frame and lets the engine play for a single tick: the tick
// clears the playing flag when it sees the stop flag set here.
int32_t QvEngine_startAt(QvEngine* e, uint32_t frame) {
    if (e == nullptr || e->currentScenario == nullptr || e->currentScenario->root == nullptr) return QV_ERR_FAILED;
    e->flags |= QV_ENGINE_GOTO_AND_PLAY;
    int32_t rc = QvEngineObjectEntity_gotoFrame(e->currentScenario->root, frame);
    if (rc < 0) return QV_ERR_FAILED;
    e->flags &= ~QV_ENGINE_GOTO_AND_PLAY;
    QvEngineObjectEntity_play(e->currentScenario->root);
    e->flags |= QV_ENGINE_PLAYING | QV_ENGINE_STOP_AFTER_FRAME;
    return 0;
}

// ---- tick ----------------------------------------------------------------------------------------------

namespace {

// The target of a queued event whose object went with its scenario.
QvEngineObject s_gone_target{};

// Marks the entries whose target is `top` or lies below it, found by climbing the parents. The
// objects must still be readable, so this has to run before they are freed.
void forget_targets(QvEventQueue* q, const QvEngineObject* top) {
    for (uint16_t i = 0; q != nullptr && i < q->count; ++i) {
        const QvEngineObject* o = q->entry[i].target;
        if (o == nullptr || o == &s_gone_target) continue;
        while (o != nullptr && o != top) o = o->parent;
        if (o != nullptr) q->entry[i].target = &s_gone_target;
    }
}

}  // namespace

// Both queues are searched, since the scenario may go away while a batch is being delivered and
// later entries of that batch still name its objects.
void QvEngine_forgetQueuedTargets(QvEngine* e, const QvEngineObject* top) {
    if (e == nullptr || top == nullptr || e->queueMutex == nullptr) return;
    qvMutex_lock(e->queueMutex);
    forget_targets(e->postingQueue, top);
    forget_targets(e->processingQueue, top);
    qvMutex_unlock(e->queueMutex);
}

namespace {

// The lock is held only to copy one entry, not during delivery, because a handler may post events
// or unload a scenario and so need the same mutex. Reading each entry afresh also picks up targets
// marked as gone since the batch began.
void deliver_batch(QvEngine* e) {
    qvMutex_lock(e->queueMutex);
    uint16_t count = e->processingQueue->count;
    qvMutex_unlock(e->queueMutex);
    for (uint16_t i = 0; i < count; ++i) {
        qvMutex_lock(e->queueMutex);
        QvEventQueueEntry entry = e->processingQueue->entry[i];
        qvMutex_unlock(e->queueMutex);
        if (entry.target == &s_gone_target) continue;  // the target's scenario is gone: the event is dropped
        if (entry.target != nullptr) {
            QvEngineObject* root = QvEngineObject_root(entry.target);
            QvScenario* s = QvEngine_scenarioOfRoot(e, root);
            if (s == nullptr) {
                for (s = e->scenarios; s != nullptr && s->next != nullptr; s = s->next) {
                }
            }
            if (s == nullptr || s->root != root) continue;  // the target's scenario is gone: the event is dropped
            // If the scenario stack is full, this event is dropped and the batch goes on with the
            // next.
            if (QvEngine_pushScenarioRecord(e, s) == 0) {
                QvEngineObjectEntity_sendEvent(entry.target, entry.id);
                QvEngine_popScenario(e);
            }
        } else {
            QvEngine_sendEvent(e, entry.id);
        }
    }
    qvMutex_lock(e->queueMutex);
    // Emptied for the next swap, when this queue takes the posts. Events posted during the
    // delivery went into the other queue and are not lost.
    e->processingQueue->count = 0;
    qvMutex_unlock(e->queueMutex);
}

// Exchanges the queues and tells whether there is anything to deliver. The processing queue must
// be empty beforehand, or its old entries would sit among the new posts.
bool swap_queues(QvEngine* e) {
    qvMutex_lock(e->queueMutex);
    QvEventQueue* q = e->postingQueue;
    e->postingQueue = e->processingQueue;
    e->processingQueue = q;
    bool any = q->count != 0;
    qvMutex_unlock(e->queueMutex);
    return any;
}

// Steps every new scenario, and the scenarios those load while they step.
int32_t step_new(QvEngine* e) {
    // Each pass searches from the head again, because a step may add scenarios or remove them. The
    // limit ends the loop should one stay marked new.
    for (int pass = 0; pass < 256; ++pass) {
        QvScenario* s = e->scenarios;
        while (s != nullptr && (s->flags & QV_SCN_NEW) == 0) s = s->next;
        if (s == nullptr) return 0;
        int32_t rc = QvEngine_stepScenario(e, s);
        if (rc < 0) return rc;
    }
    return 0;
}

// The order matters: loads first, then events, then the scenarios already running, then the new
// ones, and destruction last. A failed load stops playback.
void tick(void* user, void*) {
    auto* e = static_cast<QvEngine*>(user);
    if ((e->flags & QV_ENGINE_NO_TICK) != 0) return;
    e->actionSteps = 0;
    if (QvEngine_processLoads(e) < 0) {
        e->flags &= ~QV_ENGINE_PLAYING;
    } else if ((e->flags & QV_ENGINE_PLAYING) != 0) {
        // With immediate events, rounds go on until no posts are left. Otherwise one batch is
        // delivered, and what its handlers post waits for the next tick.
        if (e->immediateEvents) QvEngine_processEvents(e);
        else if (swap_queues(e)) deliver_batch(e);
        ++e->frameCount;
        // New scenarios are passed over here so that step_new can take them after all the running
        // ones. An error ends this loop but not the tick.
        for (QvScenario* s = e->scenarios; s != nullptr; s = s->next)
            if ((s->flags & QV_SCN_NEW) == 0 && QvEngine_stepScenario(e, s) < 0) break;
        step_new(e);
        // Events posted by the steps above are delivered within the same frame. The flag tells
        // this pass from the one at the start of the tick.
        if (e->immediateEvents) {
            e->flags |= QV_ENGINE_IN_EVENT_PASS;
            QvEngine_processEvents(e);
            e->flags &= ~QV_ENGINE_IN_EVENT_PASS;
        }
        for (QvScenario* s = e->scenarios; s != nullptr; s = s->next) {
            if (QvEngine_pushScenarioRecord(e, s) != 0) continue;
            QvScenario_clearChanged(s);
            QvEngine_popScenario(e);
        }
        if ((e->flags & QV_ENGINE_STOP_AFTER_FRAME) != 0) e->flags &= ~QV_ENGINE_PLAYING;
    }
    // Unloaded scenarios are destroyed only here, when none of the loops above is still using
    // them. This also happens while playback is stopped.
    while (e->unloadList != nullptr) {
        QvScenario* s = e->unloadList;
        e->unloadList = s->next;
        QvEngine_destroyScenario(e, s);
    }
}

// With immediate events an update that is too early for a frame still delivers what was posted, so
// events do not wait for the next interval.
void idle(void* user, void*) {
    auto* e = static_cast<QvEngine*>(user);
    if (e->immediateEvents) QvEngine_processEvents(e);
}

}  // namespace

// ---- events ----------------------------------------------------------------------------------------------

int32_t QvEngine_postEvent(QvEngine* e, uint32_t id) { return QvEngine_postObjectEvent(e, id & 0xFFFF, nullptr); }

int32_t QvEngine_postObjectEvent(QvEngine* e, uint32_t id, QvEngineObject* target) {
    if (!QvEngine_isInitialised(e)) return QV_ERR_ARGUMENT;
    qvMutex_lock(e->queueMutex);
    QvEventQueue* q = e->postingQueue;
    int32_t rc = 0;
    if (q->count == q->capacity) {
        // Capacity starts at 20 and grows by 10, so the last growth is from 32750 to 32760. A post
        // to a full queue of that size is refused and the queued events are kept.
        if (q->capacity > 32759) {
            rc = QV_ERR_FAILED;
        } else {
            QvEventQueue* grown = make_queue(static_cast<uint16_t>(q->capacity + 10));
            if (grown == nullptr) {
                rc = QV_ERR_MEMORY;
            } else {
                std::memcpy(grown->entry, q->entry, sizeof(QvEventQueueEntry) * q->count);
                grown->count = q->count;
                qvFree(q);
                e->postingQueue = q = grown;
            }
        }
    }
    if (rc == 0) q->entry[q->count++] = QvEventQueueEntry{id, target};
    qvMutex_unlock(e->queueMutex);
    // Reported after the unlock, since the error callback may itself post an event.
    if (rc != 0) QvEngine_reportError(e, rc);
    return rc;
}

int32_t QvEngine_processEvents(QvEngine* e) {
    if (!QvEngine_isInitialised(e)) return 0;
    // A guard against posts that never stop: each round delivers what was posted before it.
    for (int round = 0; round < 1000 && swap_queues(e); ++round) {
        deliver_batch(e);
        // New scenarios are stepped between rounds because QvEngine_sendEvent passes over those
        // still marked new; the next round can then reach them.
        step_new(e);
    }
    return 0;
}

namespace {
int32_t walk_handlers(QvEngine* e, QvEngineObject* start, QvWalkFn callback, void* user, bool events);
}  // namespace

// The event number travels inside the user pointer itself. An object that went away during its
// send answers 0 here, because walk_tree would take QV_ERR_OBJECT_GONE as an order to skip its
// children.
int32_t QvEngine_eventCallback(QvEngineObject* o, void* user) {
    if (o->kind == QV_KIND_MOVIE2D) return QV_WALK_SKIP;
    if (QvEngineObject_getMovie(o) == nullptr || o->entity == nullptr) return 0;
    int32_t rc = QvEntity_movieSendEvent(o->entity, static_cast<uint16_t>(reinterpret_cast<uintptr_t>(user)));
    return rc == QV_ERR_OBJECT_GONE ? 0 : rc;
}

// With no modal clip, or for a filtered event, every enabled scenario that is not new gets the
// event. Otherwise only the clips of the modal level do, so the event filter is the list of events
// that pass the modal barrier.
int32_t QvEngine_sendEvent(QvEngine* e, uint32_t id) {
    if (!QvEngine_isInitialised(e)) return QV_ERR_ARGUMENT;
    void* user = reinterpret_cast<void*>(static_cast<uintptr_t>(id & 0xFFFF));
    QvModalLevel* level = nullptr;
    QvModalNode* node = QvModalList_findClip(e->modal, &level);
    int32_t result = 0;
    if (node == nullptr || QvEngine_isEventFiltered(e, id)) {
        for (QvScenario* s = e->scenarios; s != nullptr; s = s->next) {
            if ((s->flags & QV_SCN_NEW) != 0 || s->disabled || s->root == nullptr) continue;
            // A full scenario stack (sends nested through actions) refuses the delivery.
            if (QvEngine_pushScenarioRecord(e, s) != 0) return QV_ERR_FAILED;
            result = walk_handlers(e, s->root, QvEngine_eventCallback, user, true);
            QvEngine_popScenario(e);
            if (result < 0) return result;
        }
        return result;
    }
    // Only the outermost send clears the flag. A nested one leaves it set, so the outer loop still
    // learns that the modal list changed under it.
    if (e->dispatchNesting == 0) e->flags &= ~QV_ENGINE_MODAL_CHANGED;
    ++e->dispatchNesting;
    for (; node != nullptr; node = QvModalList_nextClip(node)) {
        QvEngineObject* o = node->object;
        QvScenario* s = QvEngine_scenarioOfRoot(e, QvEngineObject_root(o));
        if (s == nullptr) {
            result = QV_ERR_STATE;
            break;
        }
        if (QvEngine_pushScenarioRecord(e, s) == 0) {
            result = walk_handlers(e, o, QvEngine_eventCallback, user, true);
            QvEngine_popScenario(e);
        }
        // A handler has pushed, popped or edited a modal level, so `node` may no longer be on the
        // list and must not be followed.
        if ((e->flags & QV_ENGINE_MODAL_CHANGED) != 0) break;
    }
    --e->dispatchNesting;
    return result;
}

// The slots hold the event numbers themselves, not pointers. Only the low 16 bits count, so
// 0x10005 matches 5.
int32_t QvEngine_isEventFiltered(const QvEngine* e, uint32_t id) {
    if (e == nullptr || e->eventFilter == nullptr) return 0;
    for (uint16_t i = 0; i < e->eventFilter->count; ++i)
        if (reinterpret_cast<uintptr_t>(e->eventFilter->entry[i]) == (id & 0xFFFF)) return 1;
    return 0;
}

// Adding a number that is already there succeeds without using a slot. At most five different ones
// fit.
int32_t QvEngine_addEventFilter(QvEngine* e, uint32_t id) {
    if (e == nullptr || e->eventFilter == nullptr) return QV_ERR_ARGUMENT;
    if (QvEngine_isEventFiltered(e, id)) return 0;
    if (e->eventFilter->count >= 5) return QV_ERR_FAILED;
    e->eventFilter->entry[e->eventFilter->count++] = reinterpret_cast<void*>(static_cast<uintptr_t>(id & 0xFFFF));
    return 0;
}

// The entries after the match move down by one, keeping the list dense. An unknown number is no
// error unless the filter is empty.
int32_t QvEngine_removeEventFilter(QvEngine* e, uint32_t id) {
    if (e == nullptr || e->eventFilter == nullptr) return QV_ERR_ARGUMENT;
    QvPtrStack* f = e->eventFilter;
    if (f->count == 0) return QV_ERR_FAILED;
    for (uint16_t i = 0; i < f->count; ++i)
        if (reinterpret_cast<uintptr_t>(f->entry[i]) == (id & 0xFFFF)) {
            for (uint16_t j = i; j + 1 < f->count; ++j) f->entry[j] = f->entry[j + 1];
            --f->count;
            break;
        }
    return 0;
}

void QvEngine_clearEventFilter(QvEngine* e) {
    if (e != nullptr && e->eventFilter != nullptr) e->eventFilter->count = 0;
}

namespace {
// Decides for all the walks which kinds are entered. Below an object of another kind nothing is
// visited, whatever children it has.
bool enters_children(const QvEngineObject* o) {
    uint8_t k = o->kind;
    return k == 8 || k == 12 || k == 23 || k == 5 || k == 96;
}
// All the bits of the mask must be set in the answer. One with only 0x20 set does not skip the
// children.
bool skip_bits(int32_t rc) { return rc == QV_ERR_OBJECT_GONE || (rc >= 0 && (rc & 0x00FE0020) == 0x00FE0020); }
// A walk stops where its stack is full; which object it could not reach is said.
void note_walk_full(const QvEngineObject* o) {
    const char* name = QvEngineObject_nameText(o);
    qvDebugLog("QvEngine_walk: walk stack full (%d), \"%s\" and the objects after it not visited\n", 50,
               name != nullptr ? name : "");
}
}  // namespace

namespace {

// The pre-order walk. An event walk or a frame-entry walk (events) passes by a subtree in
// which no object has an entity (QV_OBJ_ENTITY_BELOW clear): the event callback would find
// nothing there to send to, the frame entry nothing to bring up to date, and most objects of
// a loaded scene are of frames not on stage. A Movie2D object is still visited: its
// callback's answer is the walk's.
bool passed_by(const QvEngineObject* o) { return (o->flags & QV_OBJ_ENTITY_BELOW) == 0 && o->kind != QV_KIND_MOVIE2D; }

int32_t walk_tree(QvEngine* e, QvEngineObject* start, QvWalkFn callback, void* user, bool events) {
    if (e == nullptr || e->walkStack == nullptr || start == nullptr) return QV_ERR_FAILED;
    QvPtrStack* stack = e->walkStack;
    // A callback may start another walk on the same stack. The inner one works above this mark and
    // sets the count back to it on every way out, which leaves the outer walk's entries untouched.
    uint16_t base = stack->count;
    if (stack->count >= stack->capacity) return QV_ERR_FAILED;
    stack->entry[stack->count++] = start;
    int32_t result = 0;
    while (stack->count > base) {
        auto* o = static_cast<QvEngineObject*>(stack->entry[--stack->count]);
        // Siblings passed by are judged one after another, as a visit would have reached
        // them: nothing runs in between.
        if (events && o != start) {
            while (o != nullptr && passed_by(o)) o = o->next;
            if (o == nullptr) continue;
        }
        // The next sibling is pushed before the callback and the first child after it, so children
        // come off first. For A with children B and C, and D below B, the order is A, B, D, C. The
        // siblings of the start object are not part of the walk.
        if (o != start && o->next != nullptr) {
            if (stack->count >= stack->capacity) {
                note_walk_full(o->next);
                result = QV_ERR_FAILED;
                break;
            }
            stack->entry[stack->count++] = o->next;
        }
        // Only the start object can still meet this test; the others were sifted above.
        if (events && passed_by(o)) continue;
        int32_t rc = callback(o, user);
        // A vanished object is no failure: its children are skipped and the walk goes on. Any
        // other negative answer ends the walk at once, while of the positive ones the first is
        // returned.
        if (rc < 0 && rc != QV_ERR_OBJECT_GONE) {
            result = rc;
            break;
        }
        if (result == 0 && rc != 0 && rc != QV_ERR_OBJECT_GONE) result = rc;
        if (skip_bits(rc)) continue;
        if (enters_children(o) && o->firstChild != nullptr) {
            if (stack->count >= stack->capacity) {
                note_walk_full(o->firstChild);
                result = QV_ERR_FAILED;
                break;
            }
            stack->entry[stack->count++] = o->firstChild;
        }
    }
    stack->count = base;
    return result;
}

}  // namespace

int32_t QvEngine_walk(QvEngine* e, QvEngineObject* start, QvWalkFn callback, void* user) {
    return walk_tree(e, start, callback, user, false);
}

namespace {

struct FrameEntryWalk {
    QvEngine* engine;
    bool checkNested;
};

// Whether the entity's own frame entry has nothing to do until something acts on it: its
// properties applied, a clip resting on its frame, a button in the state it shows, a Movie2D
// whose player and recorded properties rest.
bool rests(QvEngineObjectEntity* e) {
    // Pending work overrules everything the entity's kind would say.
    if ((e->state & QV_ENT_PENDING) != 0) return false;
    switch (e->kind) {
    case QV_KIND_CLIP: {
        auto* c = reinterpret_cast<QvClipEntity*>(e);
        return c->currentFrame != 0 && c->nextFrame == -1 && c->movie.pendingFrame == 0 && (c->movieFlags & QV_CLIP_PLAYING) == 0;
    }
    case QV_KIND_BUTTON: return reinterpret_cast<QvButtonEntity*>(e)->changed == 0;
    case QV_KIND_MOVIE2D: return QvMovie2DEntity_rests(e);
    default: return e->objectVtable->update == nullptr;
    }
}

// Whether everything the walk would visit below `o` rests. A nested sprite (a Movie2D entity
// without a node of its own) moves with its root movie's player, so it carries no mark of its
// own: it is judged with the movie it belongs to, every time that one is.
bool rests_below(const QvEngineObject* o, int depth) {
    if (!enters_children(o)) return true;
    // Too deep to judge counts as not resting, which costs only further visits.
    if (depth > 32) return false;
    for (const QvEngineObject* c = o->firstChild; c != nullptr; c = c->next) {
        QvEngineObjectEntity* ce = c->entity;
        if (ce == nullptr) {
            if ((c->flags & QV_OBJ_ENTITY_BELOW) != 0) return false;
            continue;
        }
        if ((ce->state & QV_ENT_SETTLED) != 0) continue;
        // An ordinary child that is not settled yet holds its parent back. Only a nested sprite is
        // examined in place, since it will not get a mark of its own.
        if (ce->kind != QV_KIND_MOVIE2D || QvMovie2DEntity_node(ce) != nullptr) return false;
        if (!rests(ce) || !rests_below(c, depth + 1)) return false;
    }
    return true;
}

int32_t frame_entry_visit(QvEngineObject* o, void* user) {
    auto* w = static_cast<FrameEntryWalk*>(user);
    QvEngineObjectEntity* e = o->entity;
    // While the mark is set the frame entry is not run, and nothing here clears it, so code that
    // acts on a settled entity has to clear it. In a clip with one child, both at rest, the child
    // is marked in the first frame, the clip in the second, and the third passes both by.
    if (e != nullptr && (e->state & QV_ENT_SETTLED) != 0) return QV_ERR_OBJECT_GONE;  // passed by, its subtree too
    ++w->engine->frameEntryVisits;
    int32_t rc = QvEngine_frameEntry(w->engine, o, w->checkNested);
    // Marked once its own entry rests and its children did at their last visit: a subtree
    // comes to rest from its leaves up, a level a frame. A nested sprite is judged as its
    // root movie's child (rests_below), never alone.
    e = o->entity;
    // The entity is read again after the frame entry, which may have ended or replaced it; a stale
    // pointer must not be marked.
    if (rc == 0 && e != nullptr && (e->kind != QV_KIND_MOVIE2D || QvMovie2DEntity_node(e) != nullptr) && rests(e) &&
        rests_below(o, 0))
        e->state |= QV_ENT_SETTLED;
    return rc;
}

}  // namespace

int32_t QvEngine_walkFrameEntries(QvEngine* e, QvEngineObject* start, bool checkNested) {
    FrameEntryWalk w{e, checkNested};
    return walk_tree(e, start, frame_entry_visit, &w, true);
}

namespace {

// Children are called before their parent, by recursion, and a nesting deeper than 64 fails.
// Children without an entity and Movie2D objects are left out with everything below them.
int32_t post_order(QvEngine* e, QvEngineObject* start, QvWalkFn callback, void* user, uint32_t depth) {
    if (depth > 64) return QV_ERR_FAILED;
    int32_t result = 0;
    bool skip = false;
    if (enters_children(start))
        for (QvEngineObject* c = start->firstChild; c != nullptr; c = c->next) {
            if (c->entity == nullptr || c->kind == QV_KIND_MOVIE2D) continue;
            int32_t rc = post_order(e, c, callback, user, depth + 1);
            if (rc < 0 && rc != QV_ERR_OBJECT_GONE) return rc;
            // A child that asks to skip, or is gone, keeps the parent from being called. Its
            // siblings still get their turn.
            if (skip_bits(rc)) skip = true;
            if (result == 0 && rc != QV_ERR_OBJECT_GONE) result = rc;
        }
    if (skip) return result;
    int32_t rc = callback(start, user);
    if (rc < 0 && rc != QV_ERR_OBJECT_GONE) return rc;
    return result != 0 ? result : rc;
}

}  // namespace

namespace {

int32_t walk_handlers(QvEngine* e, QvEngineObject* start, QvWalkFn callback, void* user, bool events) {
    // The engine flag picks the order: parents first by walk_tree, or children first by
    // post_order. Only the second records the running callback, and it allows 20 such walks inside
    // one another.
    if ((e->flags & QV_ENGINE_HANDLER_WALK) == 0) return walk_tree(e, start, callback, user, events);
    if (e->handlerCount >= 20) return QV_ERR_FAILED;
    e->handlerStack[e->handlerCount++] = QvHandlerStackEntry{reinterpret_cast<void*>(callback), user};
    int32_t rc = post_order(e, start, callback, user, 0);
    --e->handlerCount;
    return rc;
}

}  // namespace

int32_t QvEngine_walkHandlers(QvEngine* e, QvEngineObject* start, QvWalkFn callback, void* user) {
    return walk_handlers(e, start, callback, user, false);
}

namespace {

// The listener chain: the command handlers of the object and of each of its parents, then the
// engine's listener when it takes this form; a 0 from anyone ends it (consumed). `call` makes
// one call in the chain's form (user, context, function).
//
// A handler may end what the chain walks: its own entity (a goto of its clip), whose handlers
// go with it and are asked no further, or the object's scenario (an unload), which waits on
// the scenario stack until the chain is over; an ended entity stays readable until then.
template <typename Call>
int32_t listener_chain(QvEngine* e, QvEngineObject* object, uint32_t mode, Call call) {
    QvScenario* scenario = object != nullptr ? QvEngine_scenarioOfRoot(e, QvEngineObject_root(object)) : nullptr;
    // If the scenario stack is full the chain still runs, only without that hold, and then there
    // is nothing to pop.
    bool pushed = scenario != nullptr && QvEngine_pushScenarioRecord(e, scenario) == 0;
    QvEngine_enterActions(e);
    bool consumed = false;
    for (QvEngineObject* o = object; o != nullptr && !consumed; o = o->parent) {
        QvEngineObjectEntity* entity = o->entity;
        QvMovieEntity* m = QvEntity_asMovie(entity);
        for (QvCommandHandler* h = m != nullptr ? m->handlers : nullptr; h != nullptr; h = h->next) {
            if (call(nullptr, nullptr, h->handler) == 0) {
                consumed = true;
                break;
            }
            // After each call the object must still have the same entity, and that must still be a
            // movie. If not, `h` may be gone and its next pointer must not be read; the chain goes
            // on with the parent.
            if (o->entity != entity || QvEntity_asMovie(entity) == nullptr) break;  // ended, its handlers with it
        }
    }
    // 0 means consumed. With no listener of the wanted form the answer is 1; otherwise it is the
    // listener's own.
    int32_t rc = 0;
    if (!consumed)
        rc = e->listener != nullptr && e->listenerMode == mode
                 ? call(e->listenerUser, e->listenerContext != nullptr ? e->listenerContext : e, e->listener)
                 : 1;
    QvEngine_leaveActions(e);
    if (pushed) QvEngine_popScenario(e);
    return rc;
}

}  // namespace

int32_t QvEngine_callListenerEvent(QvEngine* e, int32_t count, QvEvent* record, QvEngineObject* object) {
    return listener_chain(e, object, 2, [&](void* user, QvEngineContext* context, QvEngineListener fn) {
        return fn(user, context, count, record, object);
    });
}

// In the string-pair form the application registered its functions as QvEngineStringListener.
int32_t QvEngine_callListenerStrings(QvEngine* e, const char* command, const char* arguments, QvEngineObject* object) {
    return listener_chain(e, object, 1, [&](void* user, QvEngineContext* context, QvEngineListener fn) {
        // Cast back to the type it was registered with before the call, because calling through
        // the wrong function type is undefined.
        return reinterpret_cast<QvEngineStringListener>(reinterpret_cast<void (*)()>(fn))(user, context, command, arguments, object);
    });
}

int32_t QvEvent_getParam(const QvEvent* r, int32_t index, int32_t* out) {
    // Parameters begin at the second entry and count includes the first, so a record with count 3
    // has parameters 0 and 1.
    if (r == nullptr || out == nullptr || index < 0 || index > r->count - 2) return QV_ERR_ARGUMENT;
    const QvEventEntry& e = r->entry[index + 1];
    switch (e.type) {
    // The stored value is narrowed by its type: 0xFFFF reads as -1 when signed and as 65535 when
    // unsigned. An unsigned 32-bit value above 0x7FFFFFFF comes out negative.
    case QV_VALUE_S16: *out = static_cast<int16_t>(e.value); return 0;
    case QV_VALUE_U16: *out = static_cast<uint16_t>(e.value); return 0;
    case QV_VALUE_S32: case QV_VALUE_U32: *out = static_cast<int32_t>(static_cast<uint32_t>(e.value)); return 0;
    default: return QV_ERR_PARAM_TYPE;
    }
}

int32_t QvEvent_getString(const QvEvent* r, int32_t index, char* buffer, int32_t size) {
    if (size <= 0 || buffer == nullptr || r == nullptr || index < 0 || index > r->count - 2) return QV_ERR_ARGUMENT;
    const QvEventEntry& e = r->entry[index + 1];
    if (e.type != QV_VALUE_STRING && e.type != QV_VALUE_OWNED_STRING) return QV_ERR_PARAM_TYPE;
    auto* s = reinterpret_cast<const char*>(e.value);
    size_t n = s != nullptr ? std::strlen(s) : 0;
    // The text is not cut short. A buffer of 4 takes "abc", while "abcd" fails and leaves the
    // buffer as it was. A null string reads as an empty one.
    if (n >= static_cast<size_t>(size)) return QV_ERR_FAILED;
    std::memcpy(buffer, s != nullptr ? s : "", n + 1);
    return 0;
}

// Lets a caller choose the getter: 0 stands for types 1 to 4, 1 for either kind of string.
int32_t QvEvent_getParamKind(const QvEvent* r, int32_t index, int32_t* out) {
    if (out == nullptr || r == nullptr || index < 0 || index > r->count - 2) return QV_ERR_ARGUMENT;
    uint32_t t = r->entry[index + 1].type;
    if (t >= 1 && t <= 4) *out = 0;
    else if (t == QV_VALUE_STRING || t == QV_VALUE_OWNED_STRING) *out = 1;
    else return QV_ERR_FAILED;
    return 0;
}

int32_t QvEngine_setErrorCallback(QvEngine* e, QvErrorCallback fn, void* user, void* arg) {
    e->errorCallback = fn;
    e->errorUser = user;
    e->errorArg = arg;
    return 0;
}

void QvEngine_reportError(QvEngine* e, int32_t code) {
    if (e == nullptr) return;
    // Only the latest error is kept, until QvEngine_takeLastError reads and clears it. It is
    // stored before the callback, which can therefore already take it.
    e->lastError = code;
    if (e->errorCallback != nullptr) e->errorCallback(e->errorUser, e->errorArg, code);
}

int32_t QvEngine_takeLastError(QvEngine* e) {
    int32_t code = e->lastError;
    e->lastError = 0;
    return code;
}

int32_t QvEngine_setPrintCallback(QvEngine* e, QvPrintCallback fn, void* user, void* arg) {
    e->printCallback = fn;
    e->printUser = user;
    e->printArg = arg;
    return 0;
}

void QvEngine_print(QvEngine* e, const char* text) {
    if (e != nullptr && e->printCallback != nullptr) e->printCallback(e->printUser, e->printArg, text);
    else qvDebugPrint(text);
}

// Joins the parameters with nothing between them, so 1 and "a" print as "1a". A parameter that is
// neither number nor string is left out, as is a string of 256 bytes or more. The output ends
// before the first piece that would not fit whole in 512 bytes.
void QvEngine_trace(QvEngine* e, int32_t count, const QvEvent* record) {
    char out[512];
    out[0] = 0;
    size_t used = 0;
    for (int32_t i = 0; record != nullptr && i < count; ++i) {
        char piece[256];
        int32_t number = 0;
        if (QvEvent_getParam(record, i, &number) == 0) std::snprintf(piece, sizeof piece, "%d", number);
        else if (QvEvent_getString(record, i, piece, sizeof piece) != 0) continue;
        size_t n = std::strlen(piece);
        if (used + n + 1 > sizeof out) break;
        std::memcpy(out + used, piece, n + 1);
        used += n;
    }
    QvEngine_print(e, out);
}

// ---- modal levels --------------------------------------------------------------------------------------

namespace {

// Lets go of the pressed button when it is `object` or lies below it, found by climbing the entity
// parents. The three pressed fields describe one press and are cleared together.
void release_pressed(QvEngine* e, QvEngineObject* object) {
    if (e->pressedButton != nullptr && object != nullptr) {
        for (QvEngineObjectEntity* p = e->pressedButton; p != nullptr; p = p->parent)
            if (p->object == object) {
                QvButtonEntity_setState(e->pressedButton, 0);
                e->pressedButton = nullptr;
                e->pressedNode = nullptr;
                e->pressedRecord = nullptr;
                return;
            }
    }
}

}  // namespace

// A button held down outside the new level would be cut off from further input, so it is released
// first: in the current top level or, when there is none, in any scenario.
int32_t QvEngine_pushModal(QvEngine* e, QvEngineObject* object) {
    if (e == nullptr || object == nullptr) return QV_ERR_ARGUMENT;
    QvModalLevel* level = nullptr;
    for (QvModalNode* n = QvModalList_top(e->modal, &level); n != nullptr; n = QvModalList_next(n)) release_pressed(e, n->object);
    if (level == nullptr)
        for (QvScenario* s = e->scenarios; s != nullptr; s = s->next) release_pressed(e, s->root);
    int32_t rc = QvModalList_push(e->modal, object);
    // Set only on success. It makes a QvEngine_sendEvent that is under way stop following its
    // modal nodes.
    if (rc == 0) e->flags |= QV_ENGINE_MODAL_CHANGED;
    return rc;
}

int32_t QvEngine_popModal(QvEngine* e) {
    if (e == nullptr) return QV_ERR_ARGUMENT;
    QvModalLevel* level = nullptr;
    // The objects of the level about to go are searched while it is still on the list; after the
    // pop they could not be found through it.
    if (e->modal->count > 1)
        for (QvModalNode* n = QvModalList_top(e->modal, &level); n != nullptr; n = QvModalList_next(n)) release_pressed(e, n->object);
    int32_t rc = QvModalList_pop(e->modal);
    if (rc == 0) e->flags |= QV_ENGINE_MODAL_CHANGED;
    return rc;
}

int32_t QvEngine_addModalObject(QvEngine* e, QvEngineObject* object) {
    if (e == nullptr || object == nullptr) return QV_ERR_ARGUMENT;
    int32_t rc = QvModalList_append(e->modal, object);
    if (rc == 0) e->flags |= QV_ENGINE_MODAL_CHANGED;
    return rc;
}

int32_t QvEngine_removeModalObject(QvEngine* e, QvEngineObject* object) {
    if (e == nullptr || object == nullptr) return QV_ERR_ARGUMENT;
    // The press is dropped before the removal is tried, so it is gone even when the object turns
    // out not to be on the list.
    release_pressed(e, object);
    int32_t rc = QvModalList_remove(e->modal, object);
    if (rc == 0) e->flags |= QV_ENGINE_MODAL_CHANGED;
    return rc;
}
