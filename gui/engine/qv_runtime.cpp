/*
 * Keeps the lists that hang off a scenario (owner string pools, counted strings, animators,
 * timers, changed objects), along with event records and the engine's modal levels. One scenario
 * at a time is selected in a file-wide pointer; owner strings and change marks go to that one,
 * while most other functions take their scenario as an argument. The lists hold plain pointers to
 * objects, so QvEngine_forgetSubtree has to run before a subtree is freed, while its parent links
 * can still be followed. Lists are mostly singly linked with new nodes at the front, and are
 * unlinked through a pointer to the previous link.
 */
#include "gui/engine/qv_internal.h"

namespace {

// Null when no scenario is selected: owner strings are then refused and change marks set their bit
// without listing the object.
QvScenario* s_current_scenario = nullptr;

// Records carry their size in the word before them.
constexpr size_t kRecordHead = 16;

}  // namespace

// Returns the previous selection so that a caller can put it back when its work is done.
QvScenario* QvScenario_select(QvScenario* scenario) {
    QvScenario* previous = s_current_scenario;
    s_current_scenario = scenario;
    return previous;
}

QvScenario* QvScenario_current() { return s_current_scenario; }

// Object records come from the arena one by one rather than from per-scenario pools: a
// record freed while another scenario is selected then cannot land in a pool that is
// not its own.
void* QvScenario_allocRecord(size_t size) {
    // For a size of 40 this takes 56 bytes: the size goes at offset 8 and the caller gets offset
    // 16. QvScenario_freeRecord steps back the same 16 bytes, so it must only be given pointers
    // from here.
    auto* block = static_cast<uint8_t*>(qvCalloc(1, size + kRecordHead));
    if (block == nullptr) return nullptr;
    *reinterpret_cast<uint64_t*>(block + kRecordHead - 8) = size;
    return block + kRecordHead;
}

void QvScenario_freeRecord(void* record) {
    if (record != nullptr) qvFree(static_cast<uint8_t*>(record) - kRecordHead);
}

void QvScenario_initPools(QvScenario* scenario) {
    // Leaf blocks end just before firstChild, so that member and those after it do not exist in
    // them.
    QvBlockPool_init(&scenario->leafPool, offsetof(QvEngineObject, firstChild), 100);
    QvBlockPool_init(&scenario->fullPool, sizeof(QvEngineObject), 100);
    scenario->ownerPools = nullptr;
    // Setting up one scenario clears the selection, whichever it was; a scenario has to be
    // selected afterwards.
    s_current_scenario = nullptr;
}

void QvScenario_freePools(QvScenario* scenario) {
    QvBlockPool_clear(&scenario->leafPool);
    QvBlockPool_clear(&scenario->fullPool);
    // Owner pools still in the list go here with all their strings, even if their owners never
    // dropped them.
    while (scenario->ownerPools != nullptr) {
        QvOwnerPool* p = scenario->ownerPools;
        scenario->ownerPools = p->next;
        QvChunkAlloc_clear(&p->pool);
        qvFree(p);
    }
}

// Strings of one owner share a chunk pool, made on the first request. They are not freed singly
// but go together, in QvScenario_dropOwnerStrings or QvScenario_freePools.
void* QvScenario_ownerString(QvEngineObject* owner, uint32_t n) {
    QvScenario* s = s_current_scenario;
    if (s == nullptr) return nullptr;
    QvOwnerPool* pool = s->ownerPools;
    while (pool != nullptr && pool->owner != owner) pool = pool->next;
    if (pool == nullptr) {
        pool = static_cast<QvOwnerPool*>(qvCalloc(1, sizeof(QvOwnerPool)));
        if (pool == nullptr) return nullptr;
        pool->owner = owner;
        QvChunkAlloc_init(&pool->pool, 5000);
        pool->next = s->ownerPools;
        s->ownerPools = pool;
    }
    return QvChunkAlloc_alloc(&pool->pool, n);
}

// Searches the selected scenario only, so the one that was selected when the strings were made
// must be selected again; otherwise the pool is not found and stays.
void QvScenario_dropOwnerStrings(QvEngineObject* owner) {
    QvScenario* s = s_current_scenario;
    if (s == nullptr) return;
    for (QvOwnerPool** link = &s->ownerPools; *link != nullptr; link = &(*link)->next)
        if ((*link)->owner == owner) {
            QvOwnerPool* p = *link;
            *link = p->next;
            QvChunkAlloc_clear(&p->pool);
            qvFree(p);
            return;
        }
}

// Stores a copy as a length byte and the text, with no terminating zero. The address passed to out
// is that of the length byte, which QvScenario_removeString later takes as the handle.
int32_t QvScenario_addName(QvScenario* scenario, const uint8_t* name, uint8_t length, const uint8_t** out) {
    if (scenario == nullptr || name == nullptr) return QV_ERR_FAILED;
    auto* node = static_cast<QvOwnedString*>(qvMalloc(sizeof(QvOwnedString) + length));
    if (node == nullptr) return QV_ERR_FAILED;
    node->length = length;
    std::memcpy(node->text, name, length);
    node->next = scenario->ownedStrings;
    scenario->ownedStrings = node;
    if (out != nullptr) *out = &node->length;
    return 0;
}

int32_t QvScenario_addString(QvScenario* scenario, const char* text, QvOwnedString** out) {
    if (text == nullptr) return QV_ERR_FAILED;
    size_t n = std::strlen(text);
    // The length has to fit one byte; a text of 256 characters would otherwise be stored with
    // length 0.
    if (n > 255) return QV_ERR_FAILED;
    int32_t rc = QvScenario_addName(scenario, reinterpret_cast<const uint8_t*>(text), static_cast<uint8_t>(n), nullptr);
    // QvScenario_addName has just put the new node at the front, so the head of the list is the
    // string added here.
    if (rc == 0 && out != nullptr) *out = scenario->ownedStrings;
    return rc;
}

// Compares addresses, not text: an equal string stored elsewhere does not match.
int32_t QvScenario_removeString(QvScenario* scenario, const uint8_t* string) {
    if (scenario == nullptr) return QV_ERR_FAILED;
    for (QvOwnedString** link = &scenario->ownedStrings; *link != nullptr; link = &(*link)->next)
        if (&(*link)->length == string) {
            QvOwnedString* node = *link;
            *link = node->next;
            qvFree(node);
            return 0;
        }
    return QV_ERR_FAILED;
}

void QvScenario_clearStrings(QvScenario* scenario) {
    while (scenario->ownedStrings != nullptr) {
        QvOwnedString* node = scenario->ownedStrings;
        scenario->ownedStrings = node->next;
        qvFree(node);
    }
}

// ---- animators and timers ------------------------------------------------------------------------

namespace {

// Kind 1 also passes segment and amplitude; the plain move ignores both.
void start_tween(QvVec3Tween* tween, const int32_t from[3], const int32_t to[3], const QvAnimatorParams* p) {
    if (p->kind == 1) QvVec3Tween_startStepped(tween, from, to, p->duration, static_cast<int32_t>(p->loop), p->segment, p->amplitude);
    else QvVec3Tween_start(tween, from, to, p->duration, static_cast<int32_t>(p->loop));
}

}  // namespace

// An object has at most one animator in a scenario: a second call restarts the existing tween in
// place, and only an object without one gets a new node.
int32_t QvScenario_setAnimator(QvScenario* scenario, QvEngineObject* object, const int32_t from[3], const int32_t to[3],
                               const QvAnimatorParams* params) {
    if (params->kind > 1) return QV_ERR_MEMORY;
    // Worked on as a copy, because the caller's parameters are const and a segment of 0 is
    // replaced below.
    QvAnimatorParams p = *params;
    for (QvAnimator* a = scenario->animators; a != nullptr; a = a->next)
        if (a->object == object) {
            // A running stepped move restarted with no segment ratio takes half a segment; a
            // move of another kind is replaced by a new one, which takes a whole segment.
            if (p.kind == 1 && p.segment == 0) p.segment = a->params.kind == 1 ? 0x8000 : 0x10000;
            // Must come after the test above, which still needs the kind of the old move. A kind 1
            // request with segment 0 gets 0x8000 over a running kind 1 move but 0x10000 over a
            // kind 0 one.
            a->params = p;
            start_tween(a->tween, from, to, &p);
            return 0;
        }
    auto* a = static_cast<QvAnimator*>(qvCalloc(1, sizeof(QvAnimator)));
    if (a == nullptr) return QV_ERR_FAILED;
    // The tween is made before the node is linked, so a failure leaves the scenario's list as it
    // was.
    a->tween = static_cast<QvVec3Tween*>(qvCalloc(1, sizeof(QvVec3Tween)));
    if (a->tween == nullptr) {
        qvFree(a);
        return QV_ERR_MEMORY;
    }
    if (p.kind == 1 && p.segment == 0) p.segment = 0x10000;  // a new move: one whole segment
    a->object = object;
    a->params = p;
    start_tween(a->tween, from, to, &p);
    a->next = scenario->animators;
    scenario->animators = a;
    return 0;
}

int32_t QvScenario_removeAnimator(QvScenario* scenario, QvEngineObject* object) {
    for (QvAnimator** link = &scenario->animators; *link != nullptr; link = &(*link)->next)
        if ((*link)->object == object) {
            QvAnimator* a = *link;
            *link = a->next;
            qvFree(a->tween);
            qvFree(a);
            return 0;
        }
    return QV_ERR_FAILED;
}

int32_t QvEngineObjectEntity_setAnimator(QvEngineObject* object, const int32_t from[3], const int32_t to[3],
                                         const QvAnimatorParams* params) {
    // Runs before the argument checks; a null object is harmless since the walk up the parents
    // ends at once. A call refused further down has still cleared the settled bits.
    QvEngineObject_unsettle(object);
    if (object == nullptr || from == nullptr || to == nullptr || params == nullptr) return QV_ERR_ARGUMENT;
    // Segment and amplitude are checked for kind 1 only, each from 0 up to and including 0x10000.
    if (params->kind != 0 && (params->kind != 1 || params->segment > 0x10000 || params->amplitude > 0x10000))
        return QV_ERR_ARGUMENT;
    QvEngine* engine = QvEngineObject_engine(object);
    // The scenario is found from the root of the object, not from the current selection, so this
    // works whichever scenario is selected.
    QvScenario* s = engine != nullptr ? QvEngine_scenarioOfRoot(engine, QvEngineObject_root(object)) : nullptr;
    if (s == nullptr) return QV_ERR_FAILED;
    return QvScenario_setAnimator(s, object, from, to, params);
}

int32_t QvEngineObjectEntity_removeAnimator(QvEngineObject* object) {
    QvEngineObject_unsettle(object);
    if (object == nullptr) return QV_ERR_ARGUMENT;
    QvEngine* engine = QvEngineObject_engine(object);
    QvScenario* s = engine != nullptr ? QvEngine_scenarioOfRoot(engine, QvEngineObject_root(object)) : nullptr;
    if (s == nullptr) return QV_ERR_FAILED;
    return QvScenario_removeAnimator(s, object);
}

void QvScenario_clearAnimators(QvScenario* scenario) {
    while (scenario->animators != nullptr) {
        QvAnimator* a = scenario->animators;
        scenario->animators = a->next;
        qvFree(a->tween);
        qvFree(a);
    }
}

// An event can have one timer at a time; a second request fails and leaves the running one
// untouched.
int32_t QvScenario_addTimer(QvScenario* scenario, uint16_t event, uint32_t seconds) {
    for (QvScenarioTimer* t = scenario->timers; t != nullptr; t = t->next)
        if (t->event == event) return QV_ERR_FAILED;
    auto* t = static_cast<QvScenarioTimer*>(qvMalloc(sizeof(QvScenarioTimer)));
    if (t == nullptr) return QV_ERR_FAILED;
    t->event = event;
    t->start = QvClock_now();
    // Kept as the seconds times 1000 in 32 bits, which holds up to 4294967 seconds; larger values
    // wrap.
    t->duration = seconds * 1000u;
    t->next = scenario->timers;
    scenario->timers = t;
    return 0;
}

int32_t QvScenario_removeTimer(QvScenario* scenario, uint16_t event) {
    for (QvScenarioTimer** link = &scenario->timers; *link != nullptr; link = &(*link)->next)
        if ((*link)->event == event) {
            QvScenarioTimer* t = *link;
            *link = t->next;
            qvFree(t);
            return 0;
        }
    return QV_ERR_FAILED;
}

void QvScenario_clearTimers(QvScenario* scenario) {
    while (scenario->timers != nullptr) {
        QvScenarioTimer* t = scenario->timers;
        scenario->timers = t->next;
        qvFree(t);
    }
}

// ---- changed objects ------------------------------------------------------------------------------

int32_t QvScenario_initChanged(QvScenario* scenario) {
    scenario->touched = static_cast<QvEngineObject**>(qvMalloc(sizeof(QvEngineObject*) * QV_TOUCHED_MAX));
    scenario->touchedCount = 0;
    return scenario->touched != nullptr ? 0 : QV_ERR_FAILED;
}

void QvScenario_freeChanged(QvScenario* scenario) {
    qvFree(scenario->touched);
    scenario->touched = nullptr;
    scenario->touchedCount = 0;
}

// An object is listed when its entity gets its first mark; further marks find one of the two bits
// set and only add their own. The test must come before the bit is set, or nothing would ever be
// listed.
void QvScenario_markChanged(QvEngineObjectEntity* entity, uint16_t bit) {
    QvScenario* s = s_current_scenario;
    if ((entity->state & (QV_ENT_PROCESSED | QV_ENT_CHANGED)) == 0 && entity->object != nullptr && s != nullptr &&
        s->touched != nullptr && s->touchedCount < QV_TOUCHED_MAX)
        s->touched[s->touchedCount++] = entity->object;
    entity->state |= bit;
}

// Lets a caller ask for room beforehand, since QvScenario_markChanged gives no sign when the list
// is full.
int32_t QvScenario_changedRoom(QvScenario* scenario) {
    return scenario->touchedCount < QV_TOUCHED_MAX ? 0 : QV_ERR_FAILED;
}

void QvScenario_clearChanged(QvScenario* scenario) {
    for (uint16_t i = 0; i < scenario->touchedCount; ++i) {
        QvEngineObject* o = scenario->touched[i];
        // With both bits gone, the next mark can list the object again. The entity is tested
        // because an object may no longer have one.
        if (o->entity != nullptr) o->entity->state &= static_cast<uint16_t>(~(QV_ENT_PROCESSED | QV_ENT_CHANGED));
    }
    scenario->touchedCount = 0;
}

// Empties the list without touching the entity bits, unlike QvScenario_clearChanged; objects whose
// bits are still set will not be listed by a new mark.
void QvScenario_resetChanged(QvScenario* scenario) { scenario->touchedCount = 0; }

// Both chains: an entity's parents, and the entities of its object's parents (a nested
// sprite's entity and its object may hang under different ones while it is being bound).
void QvEntity_unsettle(QvEngineObjectEntity* entity) {
    for (QvEngineObjectEntity* p = entity; p != nullptr; p = p->parent) p->state &= static_cast<uint16_t>(~QV_ENT_SETTLED);
    if (entity != nullptr) QvEngineObject_unsettle(entity->object);
}

void QvEngineObject_unsettle(QvEngineObject* object) {
    // Starts with the object itself and goes up to the root, skipping objects that have no entity.
    for (QvEngineObject* o = object; o != nullptr; o = o->parent)
        if (o->entity != nullptr) o->entity->state &= static_cast<uint16_t>(~QV_ENT_SETTLED);
}

namespace {

// Whether `o` lies in the subtree of `top`.
bool within(const QvEngineObject* o, const QvEngineObject* top) {
    while (o != nullptr && o != top) o = o->parent;
    return o != nullptr;
}

// An object variable that names an object of the going subtree becomes undefined.
void forget_reference(void* top, void*, const void*, void* value) {
    auto* v = static_cast<QvVariable*>(value);
    // The type is tested first, as only an object value may be read as a pointer. Finding the
    // subtree then follows parent links from the named object, which must still exist.
    if (v->type == QV_VALUE_OBJECT && within(reinterpret_cast<const QvEngineObject*>(v->value), static_cast<const QvEngineObject*>(top))) {
        v->type = QV_VALUE_EMPTY;
        v->value = 0;
    }
}

// Covers an object, its following siblings and everything below them, so one call with a root
// reaches the whole tree; the recursion goes as deep as the tree.
void forget_references(QvEngineObject* o, const QvEngineObject* top) {
    for (; o != nullptr; o = o->next) {
        if (o->properties != nullptr && o->properties->variables != nullptr)
            QvHashTable_forEach(o->properties->variables, forget_reference, const_cast<QvEngineObject*>(top), nullptr);
        // Children are asked for before firstChild is read, because a leaf record can end before
        // that member.
        if (QvEngineObject_hasChildren(o)) forget_references(o->firstChild, top);
    }
}

}  // namespace

// Clears what the engine and all its scenarios hold on to in the subtree of the object, itself
// included. It frees no object; it must be called while the subtree is still linked, since
// membership is decided by walking up parent links.
void QvEngine_forgetSubtree(QvEngine* engine, const QvEngineObject* object) {
    if (engine == nullptr || object == nullptr) return;
    // Variables of the objects left keep no reference to it (a path through the variable, or
    // a rebinding of it, would read the gone object).
    for (QvScenario* s = engine->scenarios; s != nullptr; s = s->next) forget_references(s->root, object);
    // Modal levels and queued events keep none of its objects (a dispatch walking the levels
    // stops).
    if (QvModalList_forgetTree(engine->modal, object)) engine->flags |= QV_ENGINE_MODAL_CHANGED;
    QvEngine_forgetQueuedTargets(engine, object);
    for (QvScenario* s = engine->scenarios; s != nullptr; s = s->next) {
        // A move of an object that goes away ends with it.
        for (QvAnimator** link = &s->animators; *link != nullptr;) {
            QvAnimator* a = *link;
            const QvEngineObject* p = a->object;
            while (p != nullptr && p != object) p = p->parent;
            // The walk ran past the root without meeting the object, so this animator is outside
            // the subtree and stays. When one is removed instead, link is left alone because it
            // already leads to the next node.
            if (p == nullptr) {
                link = &a->next;
                continue;
            }
            *link = a->next;
            qvFree(a->tween);
            qvFree(a);
        }
        if (s->touched == nullptr) continue;
        // Packs the survivors to the front in their old order: A, X, B with X in the subtree
        // becomes A, B with a count of 2.
        uint16_t kept = 0;
        for (uint16_t i = 0; i < s->touchedCount; ++i) {
            QvEngineObject* o = s->touched[i];
            const QvEngineObject* p = o;
            while (p != nullptr && p != object) p = p->parent;
            if (p == nullptr) s->touched[kept++] = o;
        }
        s->touchedCount = kept;
    }
}

// ---- event records --------------------------------------------------------------------------------

namespace {
constexpr uint16_t kRecordEntries = 101;  // what one 812-byte block of the target holds
}

// A new record already counts one entry, number 0, which is all zeros; appended values start at
// number 1.
QvEvent* QvRecord_open(QvScenario*) {
    auto* r = static_cast<QvEvent*>(qvCalloc(1, sizeof(QvEvent) + sizeof(QvEventEntry)));
    if (r == nullptr) return nullptr;
    r->count = 1;
    r->entries = 1;
    return r;
}

// Callers must go on with the returned pointer, since growing may move the record. With entry 0
// counted in the limit, 100 values can be appended; the next call returns null and leaves the
// record as it is.
QvEvent* QvRecord_append(QvScenario*, QvEvent* record, uint32_t type, uintptr_t value) {
    if (record == nullptr || record->count >= kRecordEntries) return nullptr;
    auto* grown = static_cast<QvEvent*>(qvRealloc(record, sizeof(QvEvent) + sizeof(QvEventEntry) * (record->count + 1u)));
    if (grown == nullptr) return nullptr;
    grown->entry[grown->count] = QvEventEntry{type, value};
    grown->count = static_cast<uint16_t>(grown->count + 1);
    grown->entries = grown->count;
    return grown;
}

void QvRecord_release(QvScenario*, QvEvent* record) {
    if (record == nullptr) return;
    // Owned strings belong to the record once appended, so their values must be blocks that qvFree
    // accepts. Values of other types are left alone.
    for (uint16_t i = 0; i < record->count; ++i)
        if (record->entry[i].type == QV_VALUE_OWNED_STRING) qvFree(reinterpret_cast<void*>(record->entry[i].value));
    qvFree(record);
}

void QvRecord_freeAll(QvScenario* scenario) {
    QvRecord_release(scenario, scenario->openRecord);
    // Cleared so that a second call finds nothing left to release.
    scenario->openRecord = nullptr;
}

// ---- modal list -----------------------------------------------------------------------------------

QvModalList* QvModalList_create() {
    auto* list = static_cast<QvModalList*>(qvCalloc(1, sizeof(QvModalList)));
    if (list != nullptr) list->capacity = 5;
    return list;
}

void QvModalList_destroy(QvModalList* list) {
    if (list == nullptr) return;
    while (list->count > 0) QvModalList_pop(list);
    qvFree(list);
}

// Opens a new level on top with the object as its first node. That node stands for the level:
// QvModalList_remove never takes it out, and QvModalList_forgetTree drops the whole level with it.
int32_t QvModalList_push(QvModalList* list, QvEngineObject* object) {
    if (list->count >= list->capacity) return QV_ERR_FAILED;
    auto* node = static_cast<QvModalNode*>(qvMalloc(sizeof(QvModalNode)));
    if (node == nullptr) return QV_ERR_FAILED;
    node->next = nullptr;
    node->object = object;
    list->level[list->count++] = QvModalLevel{node, node};
    return 0;
}

int32_t QvModalList_pop(QvModalList* list) {
    if (list->count == 0) return QV_ERR_FAILED;
    // The count goes down first, so the level reached is the one that was on top; its nodes are
    // freed, not the objects they name.
    QvModalLevel& level = list->level[--list->count];
    while (level.head != nullptr) {
        QvModalNode* n = level.head;
        level.head = n->next;
        qvFree(n);
    }
    level.tail = nullptr;
    return 0;
}

// Adds to the top level only, and refuses an object already there; the same object may still be
// present in a lower level.
int32_t QvModalList_append(QvModalList* list, QvEngineObject* object) {
    if (list->count == 0) return QV_ERR_FAILED;
    QvModalLevel& level = list->level[list->count - 1];
    for (QvModalNode* n = level.head; n != nullptr; n = n->next)
        if (n->object == object) return QV_ERR_FAILED;
    auto* node = static_cast<QvModalNode*>(qvMalloc(sizeof(QvModalNode)));
    if (node == nullptr) return QV_ERR_FAILED;
    node->next = nullptr;
    node->object = object;
    if (level.tail != nullptr) level.tail->next = node;
    else level.head = node;
    level.tail = node;
    return 0;
}

int32_t QvModalList_remove(QvModalList* list, QvEngineObject* object) {
    if (list->count == 0) return QV_ERR_FAILED;
    QvModalLevel& level = list->level[list->count - 1];
    if (level.head == nullptr) return QV_ERR_FAILED;
    // The search begins behind the head, so asking for the first object of the level fails; it
    // leaves by QvModalList_pop.
    for (QvModalNode* prev = level.head; prev->next != nullptr; prev = prev->next)
        if (prev->next->object == object) {
            QvModalNode* n = prev->next;
            prev->next = n->next;
            // Without this, the next append would link its node behind a freed one.
            if (level.tail == n) level.tail = prev;
            qvFree(n);
            return 0;
        }
    return QV_ERR_FAILED;
}

// On an empty list level is left unwritten, so callers must test the returned node before using
// it.
QvModalNode* QvModalList_top(QvModalList* list, QvModalLevel** level) {
    if (list == nullptr || list->count == 0) return nullptr;
    if (level != nullptr) *level = &list->level[list->count - 1];
    return list->level[list->count - 1].head;
}

QvModalNode* QvModalList_findClip(QvModalList* list, QvModalLevel** level) {
    if (list == nullptr) return nullptr;
    // Goes from the top level down, and within a level from its first node on, so the clip in the
    // highest level wins.
    for (int i = list->count - 1; i >= 0; --i)
        for (QvModalNode* n = list->level[i].head; n != nullptr; n = n->next)
            if (n->object != nullptr && n->object->kind == QV_KIND_CLIP) {
                if (level != nullptr) *level = &list->level[i];
                return n;
            }
    return nullptr;
}

QvModalNode* QvModalList_next(QvModalNode* node) { return node != nullptr ? node->next : nullptr; }

// Stays within the level of the given node, because next links do not cross levels; clips in lower
// levels are not reached.
QvModalNode* QvModalList_nextClip(QvModalNode* node) {
    for (QvModalNode* n = QvModalList_next(node); n != nullptr; n = QvModalList_next(n))
        if (n->object != nullptr && n->object->kind == QV_KIND_CLIP) return n;
    return nullptr;
}

bool QvModalList_forgetTree(QvModalList* list, const QvEngineObject* top) {
    if (list == nullptr || top == nullptr) return false;
    bool changed = false;
    uint16_t kept = 0;
    for (uint16_t i = 0; i < list->count; ++i) {
        // Worked on as a copy: a surviving level may move to a lower slot and is written back
        // below with its new head and tail.
        QvModalLevel level = list->level[i];
        if (level.head != nullptr && within(level.head->object, top)) {
            // The object the level was pushed for goes: so does the level.
            while (level.head != nullptr) {
                QvModalNode* n = level.head;
                level.head = n->next;
                qvFree(n);
            }
            changed = true;
            continue;
        }
        QvModalNode** link = &level.head;
        // Set again at each node that stays, so it ends on the last survivor even when the old
        // tail was removed.
        level.tail = nullptr;
        while (*link != nullptr) {
            QvModalNode* n = *link;
            if (within(n->object, top)) {
                *link = n->next;
                qvFree(n);
                changed = true;
            } else {
                level.tail = n;
                link = &n->next;
            }
        }
        // Levels above a dropped one move down: if the middle one of three goes, the third moves
        // from slot 2 to slot 1 and the count becomes 2.
        list->level[kept++] = level;
    }
    // The slots left over at the top still hold pointers to nodes that were freed or moved down,
    // so they are emptied.
    for (uint16_t i = kept; i < list->count; ++i) list->level[i] = QvModalLevel{nullptr, nullptr};
    list->count = kept;
    return changed;
}
