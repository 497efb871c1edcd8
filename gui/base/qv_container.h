// Base containers of the engine: a chained hash table, list helpers, dirty-region lists
// over an engine-wide rectangle pool, and the decoders of the packed numbers of the
// scenario and resource formats. All memory comes from the current engine arena.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- hash table --------------------------------------------------------------------------------------

using QvHashFn = uint32_t (*)(const void* key);
using QvEqualFn = int32_t (*)(const void* a, const void* b);

struct QvHashEntry {
    QvHashEntry* next;
    const void* key;
    void* value;
};

struct QvHashTable {
    uint32_t size;
    QvEqualFn equal;
    QvHashFn hash;
    QvHashEntry* bucket[];
};

QvHashTable* QvHashTable_create(uint32_t size, QvHashFn hash, QvEqualFn equal);
void QvHashTable_clear(QvHashTable* table);
void QvHashTable_destroy(QvHashTable* table);
int32_t QvHashTable_put(QvHashTable* table, int32_t replace, const void* key, void* value, int32_t* existed);
int32_t QvHashTable_set(QvHashTable* table, const void* key, void* value);
int32_t QvHashTable_get(const QvHashTable* table, const void* key, void** value);
int32_t QvHashTable_remove(QvHashTable* table, const void* key, const void** outKey, void** outValue);
using QvHashVisit = void (*)(void* user, void* arg, const void* key, void* value);
void QvHashTable_forEach(QvHashTable* table, QvHashVisit fn, void* user, void* arg);
uint32_t qvHashString(const void* s);
int32_t qvEqualString(const void* a, const void* b);
uint32_t qvHashPointer(const void* p);
int32_t qvEqualPointer(const void* a, const void* b);

// ---- list helpers ---------------------------------------------------------------------------------

struct QvNode {
    QvNode* next;
};
struct QvQueue {
    QvNode* head;
    QvNode* tail;
};
QvNode* qvStackPop(QvNode** head);
QvNode* qvQueuePop(QvQueue* queue);
void qvQueuePushFront(QvQueue* queue, QvNode* node);
void qvQueuePushBack(QvQueue* queue, QvNode* node);

// A list walked with an iterator that removals keep valid; QV_ITER_BEFORE_HEAD is the
// position before the head (the walk's next step gives the head).
struct QvIterList {
    QvNode* head;
    QvNode* iterator;
};
inline QvNode* const QV_ITER_BEFORE_HEAD = reinterpret_cast<QvNode*>(~uintptr_t{0});
QvNode* QvIterList_begin(QvIterList* list);  // the iterator on the head
QvNode* QvIterList_next(QvIterList* list);   // the next node, null at the end
// Unlinks and returns the head; an iterator on it moves before the new head (null when the
// list is empty then).
QvNode* QvIterList_pop(QvIterList* list);
// Unlinks node (its link cleared), found by walking with the list's iterator. The head:
// the iterator moves before the new head, and the result is QV_ITER_BEFORE_HEAD (null when
// no node remains). Another node: the iterator stays on its predecessor, and the result is
// its successor. A node not in the list: null, the iterator as it was.
QvNode* QvIterList_remove(QvIterList* list, QvNode* node);

// A one-pointer slot: set stores only into an empty slot (1, else 0); take empties it.
int32_t qvSlotSet(void** slot, void* value);
void* qvSlotTake(void** slot);

// ---- dirty regions -----------------------------------------------------------------------------------

struct QvRect {
    int32_t left, top, right, bottom;  // right and bottom exclusive
    QvRect* next;
};

struct QvRegion {
    int32_t width, height;
    int32_t margin;
    int32_t state;  // 0 no bounds, 1 bounds set, 2 full
    int32_t merge;  // 1 keep touching rectangles merged, 0 one bounding rectangle
    QvRect* head;
};

QvRegion* QvRegion_create();
void QvRegion_destroy(QvRegion* region);
void QvRegion_init(QvRegion* region);
void QvRegion_clear(QvRegion* region);
int32_t QvRegion_setBounds(QvRegion* region, int32_t width, int32_t height);
int32_t QvRegion_setFull(QvRegion* region);
void QvRegion_setMargin(QvRegion* region, int32_t margin);
void QvRegion_setMerge(QvRegion* region, int32_t on);
int32_t QvRegion_addRect(QvRegion* region, int32_t x, int32_t y, int32_t w, int32_t h);
int32_t QvRegion_addRectClipped(QvRegion* region, int32_t x, int32_t y, int32_t w, int32_t h);
int32_t QvRegion_addRegion(QvRegion* region, QvRegion* other, int32_t clearOther);
int32_t QvRegion_copy(const QvRegion* region, QvRegion* target);
void QvRegion_offset(QvRegion* region, int32_t dx, int32_t dy);
int32_t QvRegion_clip(QvRegion* region);
int32_t QvRegion_equal(const QvRegion* a, const QvRegion* b);
QvRect* QvRegion_head(QvRegion* region);
void QvRectPool_reset();
void QvRectPool_release();

// ---- packed numbers ---------------------------------------------------------------------------------
// Each decoder returns the number of bytes it consumed. qvPackedLength tells that length
// from the first byte alone, so a reader can check the bytes lie inside its data first.

int32_t qvReadU15(const uint8_t* bytes, uint32_t* value);
int32_t qvReadS16(const uint8_t* bytes, int32_t* value);
int32_t qvReadU32(const uint8_t* bytes, uint32_t* value);
int32_t qvReadS32(const uint8_t* bytes, int32_t* value);
enum QvPackedKind { QV_PACKED_U15, QV_PACKED_S16, QV_PACKED_U32, QV_PACKED_S32 };
int32_t qvPackedLength(QvPackedKind kind, uint8_t first);
