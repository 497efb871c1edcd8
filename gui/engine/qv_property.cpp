/*
 * Records property values for an engine object and replays them on the entity made for it. A list
 * holds two chains of entries, permanent and pending, with a bit mask of keys beside each; its
 * type settles the replay function and which keys are owned or one-shot. Values come in through
 * QvPropertyList_set or, for texts and bitmaps, as named settings, and go out through the two
 * apply functions. A change gives the list a new stamp from a counter the lists share. Named
 * variables live in a hash table made on first use.
 */
#include <atomic>

#include "gui/engine/qv_internal.h"
#include "platform/bytes/byte_order.h"

namespace {

// Keys whose values the object API makes for the entry it records them in (label copies and
// blocks of words).
constexpr uint32_t kMadeForTheEntry = QV_PROP_TRANSLATION3D | QV_PROP_ROTATION3D | QV_PROP_SCALE3D | QV_PROP_POSITION |
                                      QV_PROP_SCALE | QV_PROP_COLOR | QV_PROP_GOTO_LABEL | QV_PROP_GOTO_SEEK |
                                      QV_PROP_DISPLAY;

// The value is a pointer to 32-bit words for the block keys, a list head for texts and bitmaps,
// and the number itself for QV_PROP_ROTATION. So w may be read just in the cases whose value is a
// block. A key without a case gives 0.
int32_t apply_generic(QvPropertyEntry* e, QvEngineObjectEntity* entity) {
    auto* w = reinterpret_cast<const int32_t*>(e->value);
    switch (e->key) {
    case QV_PROP_TRANSLATION3D: return QvDispatch_setTranslation3D(entity, w[0], w[1], w[2]);
    // The fourth stored word leads the call: a block of 1, 2, 3, 4 is passed as 4, 1, 2, 3.
    case QV_PROP_ROTATION3D: return QvDispatch_setRotation3D(entity, w[3], w[0], w[1], w[2]);
    case QV_PROP_SCALE3D: return QvDispatch_setScale3D(entity, w[0], w[1], w[2]);
    case QV_PROP_POSITION: return QvDispatch_setPosition(entity, w[0], w[1]);
    case QV_PROP_ROTATION: return QvDispatch_setRotation(entity, static_cast<int32_t>(e->value));
    case QV_PROP_SCALE: return QvDispatch_setScale(entity, w[0], w[1]);
    case QV_PROP_COLOR: return QvDispatch_setColorTransform(entity, w);
    case QV_PROP_DISPLAY: return QvDispatch_setDisplayAttribute(entity, w[0], w[1] & 0xFF);
    case QV_PROP_TEXTS:
    case QV_PROP_BITMAPS: {
        auto* head = reinterpret_cast<QvPropertyHead*>(e->value);
        // A null value counts as an empty list. The first refused setting ends the walk, and those
        // before it stay applied.
        for (QvPropertyNode* n = head != nullptr ? head->first : nullptr; n != nullptr; n = n->next) {
            int32_t rc = e->key == QV_PROP_TEXTS ? QvDispatch_setText(entity, n->name, n->setting)
                                                : QvDispatch_setBitmap(entity, n->name, n->setting);
            if (rc < 0) return rc;
        }
        return 0;
    }
    default: return 0;
    }
}

// A kind-4 object's entity would keep the frame and play values; kind-4 objects have no
// entity in this engine, so the generic replay serves them.
int32_t apply_object4(QvPropertyEntry* e, QvEngineObjectEntity* entity) {
    if (e->key == QV_PROP_GOTO_FRAME || e->key == QV_PROP_PLAY || e->key == QV_PROP_GOTO_LABEL) return 0;
    return apply_generic(e, entity);
}

int32_t apply_movie(QvPropertyEntry* e, QvEngineObjectEntity* entity) {
    // The list type says what was recorded, the entity what exists: without a movie part the
    // generic cases serve.
    if (QvEntity_asMovie(entity) == nullptr) return apply_generic(e, entity);
    switch (e->key) {
    case QV_PROP_GOTO_FRAME:
        // Frames count from 1, so 0 asks for nothing. With a frameCount of 10, frame 10 is taken
        // and 11 refused.
        if (e->value == 0) return 0;
        if (entity->kind == QV_KIND_CLIP) {
            auto* clip = reinterpret_cast<QvClipEntity*>(entity);
            if (e->value > clip->frameCount) {
                // Refused and reported, as a Movie2D entity's update does with its pending frame.
                QvEngine_reportError(entity->engine, QV_ERR_ARGUMENT);
                return QV_ERR_ARGUMENT;
            }
        }
        QvEntity_asMovie(entity)->pendingFrame = static_cast<uint32_t>(e->value);
        QvEntity_unsettle(entity);
        return 0;
    case QV_PROP_GOTO_LABEL:
    case QV_PROP_GOTO_SEEK:
        if (e->value == 0) return 0;
        return QvDispatch_gotoLabel(entity, reinterpret_cast<const char*>(e->value), e->key == QV_PROP_GOTO_SEEK);
    case QV_PROP_CLIP_EXTENSION: {
        if (e->value == 0) return 0;
        auto* record = reinterpret_cast<const uint8_t*>(e->value);
        return QvEntity_attachHandlers(entity, record, ByteOrder_ReadLE32(record + 4));
    }
    // The low byte decides: 0x101 plays, 0x100 stops.
    case QV_PROP_PLAY: return (e->value & 0xFF) != 0 ? QvDispatch_play(entity) : QvDispatch_stop(entity);
    default: return apply_generic(e, entity);
    }
}

// Whether the entry's value goes with it: an owned key's, or a value the object API made for
// the entry (a label copy or a block of words, stored with its release function) also where
// the list type does not own the key, as a label or display attribute recorded on a button
// or a bitmap object. Values shared with the file or a copied list's source have no release
// function.
bool releases(const QvPropertyList* list, const QvPropertyEntry* e) {
    return e->release != nullptr && ((list->ownedKeys & e->key) != 0 || (e->key & kMadeForTheEntry) != 0);
}

// One counter serves the lists, so two of them do not share a stamp before it wraps after 2^32
// changes. The first stamp is 1.
std::atomic<uint32_t> s_list_stamps{0};

// fetch_add returns the old count, hence the + 1. Relaxed order is enough because the number has
// to be unique but publishes no other data.
void note_change(QvPropertyList* list) { list->stamp = s_list_stamps.fetch_add(1, std::memory_order_relaxed) + 1; }

// The entry must be unlinked already. Its value goes first, since the release call still reads the
// entry.
void free_entry(QvPropertyList* list, QvPropertyEntry* e) {
    if (releases(list, e)) e->release(reinterpret_cast<void*>(e->value));
    qvFree(e);
}

// Adds up the first ten characters, each shifted left by its position: "ab" gives 97 + (98 << 1) =
// 293. Longer names that differ from the eleventh character on share a hash and are told apart by
// the table's compare function.
uint32_t hash_name(const void* key) {
    auto* s = static_cast<const char*>(key);
    uint32_t h = 0;
    for (int i = 0; i < 10 && s[i] != 0; ++i) h += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(s[i])) << i);
    return h;
}

// Frees a variable together with the key copy made for it. The table's keys and values dangle
// afterwards, so QvPropertyList_clear destroys the table right after this walk.
void free_variable(void*, void*, const void* key, void* value) {
    auto* v = static_cast<QvVariable*>(value);
    if (v->type == QV_VALUE_OWNED_STRING) qvFree(reinterpret_cast<void*>(v->value));
    qvFree(v);
    qvFree(const_cast<void*>(key));
}

}  // namespace

// Release function for a value that is one plain heap block with nothing hanging from it.
void qvReleaseBlock(void* value) { qvFree(value); }

// Gives an empty list of a known type, or null for an unknown type or when memory runs out. The
// zeroed block supplies the empty chains, empty masks and missing variable table.
QvPropertyList* QvPropertyList_create(uint32_t type) {
    QvApplyFn apply;
    uint32_t owned, oneShot = 0;
    switch (type) {
    // Without a replay function the apply calls skip the entries; such values are there to be
    // looked up.
    case 0: apply = nullptr; owned = 0x1F400; break;
    case 2: case 5: case 96: case 97: case 98: apply = apply_generic; owned = 0x377; break;
    case 4: apply = apply_object4; owned = 0x377; break;
    // The one-shot bits are 0x400, 0x800, 0x1000 and 0x2000. Pending entries with these keys are
    // dropped after one replay.
    case 8: case 12: apply = apply_movie; owned = 0xAB77; oneShot = 0x3C00; break;
    default: return nullptr;
    }
    auto* list = static_cast<QvPropertyList*>(qvCalloc(1, sizeof(QvPropertyList)));
    if (list == nullptr) return nullptr;
    list->type = type;
    list->apply = apply;
    list->ownedKeys = owned;
    list->oneShotKeys = oneShot;
    note_change(list);
    return list;
}

QvPropertyEntry* QvPropertyList_find(QvPropertyList* list, bool permanent, uint32_t key) {
    if (list == nullptr) return nullptr;
    // The mask answers for absent keys without a walk, so it must be kept in step with the chain.
    if (((permanent ? list->permanentKeys : list->pendingKeys) & key) == 0) return nullptr;
    for (QvPropertyEntry* e = permanent ? list->permanent : list->pending; e != nullptr; e = e->next)
        if (e->key == key) return e;
    return nullptr;
}

// Gives 0 for a new entry and QV_REPLACED when a pending one took the value. On a negative result
// the value still belongs to the caller, who has to free it. A permanent key can be recorded once;
// a second try fails.
int32_t QvPropertyList_set(QvPropertyList* list, bool permanent, uint32_t key, uintptr_t value, QvReleaseFn release) {
    if (key > 0x40000) return QV_ERR_ARGUMENT;
    if (permanent && QvPropertyList_find(list, true, key) != nullptr) return QV_ERR_FAILED;
    note_change(list);
    if (QvPropertyEntry* e = QvPropertyList_find(list, false, key)) {
        // Setting the same pointer again must not release it, as the entry goes on using it.
        if (releases(list, e) && e->value != value) e->release(reinterpret_cast<void*>(e->value));
        e->value = value;
        return QV_REPLACED;
    }
    auto* e = static_cast<QvPropertyEntry*>(qvMalloc(sizeof(QvPropertyEntry)));
    if (e == nullptr) return QV_ERR_MEMORY;
    e->key = key;
    e->value = value;
    e->release = release;
    QvPropertyEntry** head = permanent ? &list->permanent : &list->pending;
    // New entries go to the front, so a replay meets the latest recorded key first.
    e->next = *head;
    *head = e;
    (permanent ? list->permanentKeys : list->pendingKeys) |= key;
    return 0;
}

// Takes a key out of the pending chain; permanent entries stay. Clearing the mask bit is right
// because a chain holds one entry per key.
int32_t QvPropertyList_remove(QvPropertyList* list, uint32_t key) {
    if (list == nullptr || (list->pendingKeys & key) == 0) return QV_ERR_FAILED;
    for (QvPropertyEntry** link = &list->pending; *link != nullptr; link = &(*link)->next)
        if ((*link)->key == key) {
            QvPropertyEntry* e = *link;
            *link = e->next;
            list->pendingKeys &= ~key;
            free_entry(list, e);
            note_change(list);
            return 0;
        }
    return QV_ERR_FAILED;
}

// Replays the permanent values an entity has not had yet. The result of a replay is not looked at,
// so a refused value is also marked as applied.
void QvPropertyList_applyPermanent(QvPropertyList* list, QvEngineObjectEntity* entity) {
    if (list == nullptr || list->apply == nullptr) return;
    for (QvPropertyEntry* e = list->permanent; e != nullptr; e = e->next) {
        // Pending values set these bits too, so a pending value applied earlier is not overwritten
        // by the permanent one.
        if ((entity->appliedProperties & e->key) != 0) continue;
        list->apply(e, entity);
        entity->appliedProperties |= e->key;
    }
}

// Replays the pending values whether or not they were applied before, then brings the entity to
// the object's shown or hidden state. That last step also runs without a list.
void QvPropertyList_applyPending(QvPropertyList* list, QvEngineObject* object, QvEngineObjectEntity* entity) {
    if (list != nullptr && list->apply != nullptr) {
        for (QvPropertyEntry** link = &list->pending; *link != nullptr;) {
            QvPropertyEntry* e = *link;
            list->apply(e, entity);
            if (entity->object == nullptr) return;  // the replay destroyed the binding
            entity->appliedProperties |= e->key;
            // Unlinking already moves *link to the next entry, so link itself stays put. The key
            // is noted on the entity above, before the entry is freed.
            if ((list->oneShotKeys & e->key) != 0) {
                *link = e->next;
                list->pendingKeys &= ~e->key;
                free_entry(list, e);
                note_change(list);
            } else {
                link = &e->next;
            }
        }
    }
    if ((object->flags & QV_OBJ_SHOWN) != 0) QvDispatch_show(entity);
    else if ((object->flags & QV_OBJ_HIDDEN) != 0) QvDispatch_hide(entity);
}

// Gives a new list, or null when memory fails or an entry cannot be copied; a half-made copy is
// destroyed. Entries that are shared need the source's memory to outlive the copy.
QvPropertyList* QvPropertyList_copy(const QvPropertyList* source, bool withPermanent, bool withPending) {
    QvPropertyList* copy = QvPropertyList_create(source->type);
    if (copy == nullptr) return nullptr;
    // Permanent entries go first, while the copy has no pending ones: QvPropertyList_set looks for
    // a pending entry to replace whichever chain is asked for.
    for (int pass = 0; pass < 2; ++pass) {
        bool permanent = pass == 0;
        if (permanent ? !withPermanent : !withPending) continue;
        for (const QvPropertyEntry* e = permanent ? source->permanent : source->pending; e != nullptr; e = e->next) {
            uintptr_t value = e->value;
            size_t bytes = 0;
            switch (e->key) {
            // A release function marks a block made for the entry, which needs its own copy: 12
            // bytes are three words. Without one the value is shared.
            case QV_PROP_TRANSLATION3D: case QV_PROP_SCALE3D: bytes = e->release != nullptr ? 12 : 0; break;
            case QV_PROP_ROTATION3D: bytes = e->release != nullptr ? 16 : 0; break;
            case QV_PROP_POSITION: case QV_PROP_SCALE: bytes = e->release != nullptr ? 8 : 0; break;
            case QV_PROP_DISPLAY: bytes = 8; break;
            case QV_PROP_COLOR: bytes = 24; break;
            case QV_PROP_ROTATION: break;
            // These values are chains of nodes that own memory, which a flat copy would leave with
            // two owners.
            case QV_PROP_BITMAPS: case QV_PROP_TEXTS:
                QvPropertyList_destroy(copy);
                return nullptr;
            default: {
                bool ok = (source->type == 4 && (e->key == 0x400 || e->key == 0x800 || e->key == 0x1000)) ||
                          ((source->type == 8 || source->type == 12) && (e->key == 0x400 || e->key == 0x1000 || e->key == 0x4000));
                if (!ok) {
                    QvPropertyList_destroy(copy);
                    return nullptr;
                }
            }
            }
            QvReleaseFn release = e->release;
            if (bytes != 0) {
                void* block = qvMalloc(bytes);
                if (block == nullptr) {
                    QvPropertyList_destroy(copy);
                    return nullptr;
                }
                std::memcpy(block, reinterpret_cast<const void*>(e->value), bytes);
                value = reinterpret_cast<uintptr_t>(block);
                release = qvReleaseBlock;
            } else if (e->key != QV_PROP_ROTATION) {
                release = nullptr;  // shared with the source
            }
            // A refused block was not taken over by the copy, so it is freed here; shared values
            // are left alone.
            if (QvPropertyList_set(copy, permanent, e->key, value, release) < 0) {
                if (bytes != 0) qvFree(reinterpret_cast<void*>(value));
                QvPropertyList_destroy(copy);
                return nullptr;
            }
        }
    }
    return copy;
}

// Empties the list and turns off replay, but keeps the list's own memory.
void QvPropertyList_clear(QvPropertyList* list) {
    if (list == nullptr) return;
    note_change(list);
    for (QvPropertyEntry** head : {&list->pending, &list->permanent})
        while (*head != nullptr) {
            QvPropertyEntry* e = *head;
            *head = e->next;
            free_entry(list, e);
        }
    // The masks fall after the entries are freed, because releases() still needs ownedKeys to
    // decide which values go.
    list->permanentKeys = list->pendingKeys = list->oneShotKeys = list->ownedKeys = 0;
    list->apply = nullptr;
    if (list->variables != nullptr) {
        QvHashTable_forEach(list->variables, free_variable, nullptr, nullptr);
        QvHashTable_destroy(list->variables);
        list->variables = nullptr;
    }
}

void QvPropertyList_destroy(QvPropertyList* list) {
    if (list == nullptr) return;
    QvPropertyList_clear(list);
    qvFree(list);
}

// Finds a variable or makes one with type 0 and value 0. The list keeps ownership; the pointer is
// good until the list is cleared.
QvVariable* QvPropertyList_variable(QvPropertyList* list, const char* name) {
    if (list == nullptr || name == nullptr) return nullptr;
    if (list->variables == nullptr) {
        list->variables = QvHashTable_create(10, hash_name, qvEqualString);
        if (list->variables == nullptr) return nullptr;
    }
    void* value = nullptr;
    if (QvHashTable_get(list->variables, name, &value)) return static_cast<QvVariable*>(value);
    char* key = qvStrDup(name);
    auto* v = static_cast<QvVariable*>(qvCalloc(1, sizeof(QvVariable)));
    if (key == nullptr || v == nullptr || QvHashTable_set(list->variables, key, v) != 0) {
        qvFree(key);
        qvFree(v);
        return nullptr;
    }
    return v;
}

// Sets a variable, making it if needed. Strings are taken as QV_VALUE_OWNED_STRING and duplicated;
// a type without a case below stores 0.
int32_t QvPropertyList_setVariable(QvPropertyList* list, const char* name, uint32_t type, uintptr_t value) {
    if (type == QV_VALUE_STRING) return QV_ERR_FAILED;
    QvVariable* v = QvPropertyList_variable(list, name);
    if (v == nullptr) return QV_ERR_MEMORY;
    uintptr_t stored = value;
    if (type == QV_VALUE_OWNED_STRING && value != 0) {
        // The copy is made before the old string is freed, so a variable may be set from its own
        // text, and a failed copy leaves the old value.
        char* copy = qvStrDup(reinterpret_cast<const char*>(value));
        if (copy == nullptr) return QV_ERR_MEMORY;
        stored = reinterpret_cast<uintptr_t>(copy);
    }
    if (v->type == QV_VALUE_OWNED_STRING) qvFree(reinterpret_cast<void*>(v->value));
    v->type = type;
    switch (type) {
    // Keeps the low 16 bits: -1 is stored as 0xFFFF.
    case QV_VALUE_S16: case QV_VALUE_U16: v->value = stored & 0xFFFF; break;
    case QV_VALUE_S32: case QV_VALUE_U32: case QV_VALUE_OBJECT: case QV_VALUE_OWNED_STRING: v->value = stored; break;
    default: v->value = 0; break;
    }
    return 0;
}

// Gives d its own copy of the value of s. They must be two different variables, as d's old string
// is freed first.
int32_t QvPropertyList_copyVariable(QvVariable* d, const QvVariable* s) {
    if (d->type == QV_VALUE_OWNED_STRING) qvFree(reinterpret_cast<void*>(d->value));
    d->type = s->type;
    d->value = s->value;
    if (s->type == QV_VALUE_OWNED_STRING && s->value != 0) {
        char* copy = qvStrDup(reinterpret_cast<const char*>(s->value));
        if (copy == nullptr) {
            // d holds the pointer of s at this point; resetting it keeps the string from having
            // two owners.
            d->type = 0;
            d->value = 0;
            return QV_ERR_MEMORY;
        }
        d->value = reinterpret_cast<uintptr_t>(copy);
    }
    return 0;
}

// Finds the setting recorded under a name or adds a zeroed one of the given size. QV_REPLACED
// tells the caller that *out already existed, 0 that it is new.
int32_t QvPropertyList_namedSetting(QvPropertyList* list, uint32_t key, const char* name, size_t bytes,
                                    void (*release)(void*), QvPropertyNode** out) {
    if (list == nullptr || out == nullptr) return QV_ERR_MEMORY;
    // The caller writes into the setting it gets.
    note_change(list);
    QvPropertyEntry* entry = QvPropertyList_find(list, false, key);
    auto* head = entry != nullptr ? reinterpret_cast<QvPropertyHead*>(entry->value) : nullptr;
    if (head == nullptr) {
        head = static_cast<QvPropertyHead*>(qvCalloc(1, sizeof(QvPropertyHead)));
        if (head == nullptr) return QV_ERR_MEMORY;
        int32_t rc = QvPropertyList_set(list, false, key, reinterpret_cast<uintptr_t>(head), release);
        // A refused head is not owned by the list yet.
        if (rc < 0) {
            qvFree(head);
            return rc;
        }
    }
    QvPropertyNode* node = head->first;
    while (node != nullptr && !qvStrEqual(node->name, name)) node = node->next;
    if (node != nullptr) {
        *out = node;
        return QV_REPLACED;
    }
    node = static_cast<QvPropertyNode*>(qvCalloc(1, sizeof(QvPropertyNode)));
    void* setting = qvCalloc(1, bytes);
    char* copy = name != nullptr ? qvStrDup(name) : nullptr;
    // The three blocks are checked together, so whichever of them was made is freed. The list head
    // stays, and an empty one replays as nothing.
    if (node == nullptr || setting == nullptr || (name != nullptr && copy == nullptr)) {
        qvFree(node);
        qvFree(setting);
        qvFree(copy);
        return QV_ERR_MEMORY;
    }
    node->name = copy;
    node->setting = setting;
    node->next = head->first;
    head->first = node;
    *out = node;
    return 0;
}

namespace {

// Frees the record's text and font name before the record that points to them.
void free_text_node(QvPropertyNode* n) {
    auto* r = static_cast<QvTextRecord*>(n->setting);
    if (r != nullptr) {
        qvFree(const_cast<void*>(r->text));
        qvFree(r->fontName);
        qvFree(r);
    }
    qvFree(n->name);
    qvFree(n);
}

// The pixels go first, since their release function and its arguments are read from the setting.
void free_bitmap_node(QvPropertyNode* n) {
    qvBitmapRecord_releasePixels(static_cast<QvBitmapRecord*>(n->setting));
    qvFree(n->setting);
    qvFree(n->name);
    qvFree(n);
}

void free_named_list(void* head, void (*free_node)(QvPropertyNode*)) {
    auto* h = static_cast<QvPropertyHead*>(head);
    if (h == nullptr) return;
    for (QvPropertyNode* n = h->first; n != nullptr;) {
        // The link is read before the node that holds it is freed.
        QvPropertyNode* next = n->next;
        free_node(n);
        n = next;
    }
    qvFree(h);
}

}  // namespace

void deleteQvEngineTextPropertyList(void* head) { free_named_list(head, free_text_node); }

void qvBitmapRecord_releasePixels(QvBitmapRecord* r) {
    if (r == nullptr || r->release == 0) return;
    auto release = reinterpret_cast<QvBitmapReleaseFn>(r->release);
    // Cleared before the call, so a second release, even from inside the callback, does nothing.
    r->release = 0;
    release(r->arg1, r->arg2);
}

void deleteQvEngineBitmapPropertyList(void* head) { free_named_list(head, free_bitmap_node); }

// Takes one named text or bitmap from the pending entry. The entry and its head stay even when the
// last node goes; a name that is not found gives QV_ERR_FAILED.
int32_t QvPropertyList_removeNamedSetting(QvPropertyList* list, uint32_t key, const char* name) {
    if (key != QV_PROP_TEXTS && key != QV_PROP_BITMAPS) return QV_ERR_ARGUMENT;
    QvPropertyEntry* entry = QvPropertyList_find(list, false, key);
    auto* head = entry != nullptr ? reinterpret_cast<QvPropertyHead*>(entry->value) : nullptr;
    if (head == nullptr) return QV_ERR_FAILED;
    note_change(list);
    for (QvPropertyNode** link = &head->first; *link != nullptr; link = &(*link)->next)
        if (qvStrEqual((*link)->name, name)) {
            QvPropertyNode* n = *link;
            *link = n->next;
            (key == QV_PROP_TEXTS ? free_text_node : free_bitmap_node)(n);
            return 0;
        }
    return QV_ERR_FAILED;
}
