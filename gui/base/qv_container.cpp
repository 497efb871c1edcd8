/*
 * Chains hash entries by bucket, pops and links caller-owned nodes, keeps lists of dirty
 * rectangles and decodes packed numbers. The hash table owns its entries but not the keys or
 * values they point to. Rectangle nodes come from one pool shared by the regions: add_edges takes
 * them there, clearing, clipping and merging hand them back, and QvRectPool_release returns them
 * to the arena. A region's state decides what the calls do: bounds have to be set before
 * QvRegion_setFull or QvRegion_clip, and a full region ignores clipped and region-wide additions
 * until it is cleared.
 */
#include "gui/base/qv_container.h"

#include <climits>
#include <cstring>

#include "gui/base/qv_arena.h"

// ---- hash table --------------------------------------------------------------------------------------

QvHashTable* QvHashTable_create(uint32_t size, QvHashFn hash, QvEqualFn equal) {
    if (size == 0) return nullptr;
    // The bucket heads lie behind the header in the same block, and the zeroed memory makes them
    // empty chains from the start.
    auto* t = static_cast<QvHashTable*>(qvCalloc(1, sizeof(QvHashTable) + sizeof(QvHashEntry*) * size));
    if (t == nullptr) return nullptr;
    t->size = size;
    t->hash = hash;
    t->equal = equal;
    return t;
}

void QvHashTable_clear(QvHashTable* t) {
    if (t == nullptr) return;
    for (uint32_t b = 0; b < t->size; ++b) {
        QvHashEntry* e = t->bucket[b];
        while (e != nullptr) {
            QvHashEntry* next = e->next;
            qvFree(e);
            e = next;
        }
        t->bucket[b] = nullptr;
    }
}

void QvHashTable_destroy(QvHashTable* t) {
    QvHashTable_clear(t);
    qvFree(t);
}

// Gives the link that points to the matching entry, or the null link that ends the chain. Callers
// test *link for a hit, and removal can unlink through it without searching for the predecessor.
static QvHashEntry** find_link(const QvHashTable* t, const void* key) {
    auto** link = const_cast<QvHashEntry**>(&t->bucket[t->hash(key) % t->size]);
    for (; *link != nullptr; link = &(*link)->next)
        if (t->equal((*link)->key, key)) return link;
    return link;
}

// Stores the key pointer itself, so what it points to must stay valid and unchanged while the
// entry exists. On a hit the old key stays, even when the value is replaced. If the allocation
// fails, *existed is left unwritten.
int32_t QvHashTable_put(QvHashTable* t, int32_t replace, const void* key, void* value, int32_t* existed) {
    QvHashEntry** link = find_link(t, key);
    if (*link != nullptr) {
        if (existed != nullptr) *existed = 1;
        if (replace) (*link)->value = value;
        return 0;
    }
    auto* e = static_cast<QvHashEntry*>(qvMalloc(sizeof(QvHashEntry)));
    if (e == nullptr) return static_cast<int32_t>(0x80000000u);
    // The new entry goes to the front of its bucket, so the chain's end found above is not needed
    // and the bucket is worked out again.
    uint32_t b = t->hash(key) % t->size;
    e->key = key;
    e->value = value;
    e->next = t->bucket[b];
    t->bucket[b] = e;
    if (existed != nullptr) *existed = 0;
    return 0;
}

int32_t QvHashTable_set(QvHashTable* t, const void* key, void* value) { return QvHashTable_put(t, 1, key, value, nullptr); }

// Returns 1 for a hit and 0 for a miss; a miss leaves *value untouched, so a caller can preset a
// default.
int32_t QvHashTable_get(const QvHashTable* t, const void* key, void** value) {
    QvHashEntry** link = find_link(t, key);
    if (*link == nullptr) return 0;
    if (value != nullptr) *value = (*link)->value;
    return 1;
}

int32_t QvHashTable_remove(QvHashTable* t, const void* key, const void** outKey, void** outValue) {
    QvHashEntry** link = find_link(t, key);
    QvHashEntry* e = *link;
    if (e == nullptr) return 0;
    *link = e->next;
    // Key and value are handed out before the entry goes, since the table does not free either and
    // the caller may own them.
    if (outKey != nullptr) *outKey = e->key;
    if (outValue != nullptr) *outValue = e->value;
    qvFree(e);
    return 1;
}

// The visitor may remove the entry it is given, but not the one after it in the same bucket, whose
// address has been read already.
void QvHashTable_forEach(QvHashTable* t, QvHashVisit fn, void* user, void* arg) {
    for (uint32_t b = 0; b < t->size; ++b)
        for (QvHashEntry* e = t->bucket[b]; e != nullptr;) {
            QvHashEntry* next = e->next;  // the visitor may free the entry's value
            fn(user, arg, e->key, e->value);
            e = next;
        }
}

// Multiplies by 37 and adds the next byte, wrapping at 32 bits: "ab" gives 97 * 37 + 98 = 3687.
// Bytes are read unsigned, so the hash does not depend on the signedness of char.
uint32_t qvHashString(const void* s) {
    uint32_t h = 0;
    for (auto* p = static_cast<const uint8_t*>(s); *p != 0; ++p) h = h * 37 + *p;
    return h;
}
int32_t qvEqualString(const void* a, const void* b) {
    return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b)) == 0;
}
// Drops the low four address bits: 0x1000 and 0x1008 both hash to 0x100, and qvEqualPointer then
// tells them apart.
uint32_t qvHashPointer(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p) >> 4); }
int32_t qvEqualPointer(const void* a, const void* b) { return a == b; }

// ---- list helpers ---------------------------------------------------------------------------------

QvNode* qvStackPop(QvNode** head) {
    QvNode* n = *head;
    if (n != nullptr) {
        *head = n->next;
        // Cleared so that the popped node no longer leads into the list it left.
        n->next = nullptr;
    }
    return n;
}

QvNode* qvQueuePop(QvQueue* q) {
    QvNode* n = q->head;
    if (n == nullptr) return nullptr;
    q->head = n->next;
    // When the last node leaves, the tail must go too, or the next qvQueuePushBack would link
    // behind a node no longer queued.
    if (q->head == nullptr) q->tail = nullptr;
    n->next = nullptr;
    return n;
}

void qvQueuePushFront(QvQueue* q, QvNode* n) {
    n->next = q->head;
    q->head = n;
    if (q->tail == nullptr) q->tail = n;
}

void qvQueuePushBack(QvQueue* q, QvNode* n) {
    n->next = nullptr;
    if (q->tail != nullptr) q->tail->next = n;
    else q->head = n;
    q->tail = n;
}

QvNode* QvIterList_begin(QvIterList* list) {
    list->iterator = list->head;
    return list->iterator;
}

// At the end the iterator is null and stays null on further calls; QvIterList_begin starts a new
// walk.
QvNode* QvIterList_next(QvIterList* list) {
    if (list->iterator == QV_ITER_BEFORE_HEAD) list->iterator = list->head;
    else if (list->iterator != nullptr) list->iterator = list->iterator->next;
    return list->iterator;
}

QvNode* QvIterList_pop(QvIterList* list) {
    QvNode* n = list->head;
    if (n == nullptr) return nullptr;
    list->head = n->next;
    if (list->iterator == n) list->iterator = list->head != nullptr ? QV_ITER_BEFORE_HEAD : nullptr;
    n->next = nullptr;
    return n;
}

QvNode* QvIterList_remove(QvIterList* list, QvNode* node) {
    if (node == nullptr) return nullptr;
    // The search below moves the list's own iterator, so the old position is kept for the case
    // that node is not found.
    QvNode* saved = list->iterator;
    if (list->head == node) {
        list->head = node->next;
        node->next = nullptr;
        list->iterator = list->head != nullptr ? QV_ITER_BEFORE_HEAD : nullptr;
        return list->iterator;
    }
    // Stops on the predecessor. With A, B, C and B removed, the iterator rests on A and C is
    // returned, which is also what QvIterList_next gives. Removing C instead returns null with the
    // iterator on B.
    for (list->iterator = list->head; list->iterator != nullptr; list->iterator = list->iterator->next) {
        if (list->iterator->next == node) {
            list->iterator->next = node->next;
            node->next = nullptr;
            return list->iterator->next;
        }
    }
    list->iterator = saved;
    return nullptr;
}

// Emptiness is judged by null alone, so storing null returns 1 and leaves the slot open for the
// next set.
int32_t qvSlotSet(void** slot, void* value) {
    if (*slot != nullptr) return 0;
    *slot = value;
    return 1;
}

void* qvSlotTake(void** slot) {
    void* value = *slot;
    *slot = nullptr;
    return value;
}

// ---- dirty regions -----------------------------------------------------------------------------------

namespace {

QvRect* s_rect_pool = nullptr;  // engine-wide free nodes

// Reuses a pooled node before asking the arena; null means that the pool was empty and the
// allocation failed.
QvRect* rect_new(int32_t l, int32_t t, int32_t r, int32_t b) {
    QvRect* n = s_rect_pool;
    if (n != nullptr) s_rect_pool = n->next;
    else n = static_cast<QvRect*>(qvMalloc(sizeof(QvRect)));
    if (n == nullptr) return nullptr;
    *n = QvRect{l, t, r, b, nullptr};
    return n;
}

void rect_release(QvRect* n) {
    n->next = s_rect_pool;
    s_rect_pool = n;
}

// Edges are summed saturating: a rectangle reaching past the coordinate range ends at its
// limit instead of wrapping around to the other side.
int32_t edge_add(int32_t a, int64_t b) {
    // The sum is made in 64 bits and then limited: 2147483647 + 10 stays 2147483647.
    int64_t v = a + b;
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// The comparisons include equality, so rectangles that only share an edge count as overlapping:
// 0..10 and 10..20 do.
bool overlaps(const QvRect* n, int32_t l, int32_t t, int32_t r, int32_t b) {
    return n->left <= r && l <= n->right && n->top <= b && t <= n->bottom;
}

// Adds the rectangle (l, t, r, b) as QvRegion_addRect describes.
int32_t add_edges(QvRegion* r, int32_t l, int32_t t, int32_t rr, int32_t b) {
    if (r->head == nullptr) {
        r->head = rect_new(l, t, rr, b);
        return r->head != nullptr ? 0 : static_cast<int32_t>(0x80000000u);
    }
    // With merging off the list holds a single node, which is widened in place and needs no
    // allocation.
    if (r->merge == 0) {
        QvRect* n = r->head;
        if (l < n->left) n->left = l;
        if (t < n->top) n->top = t;
        if (rr > n->right) n->right = rr;
        if (b > n->bottom) n->bottom = b;
        return 0;
    }
    int32_t m = r->margin;
    bool merged = true;
    // Absorbing a rectangle enlarges the new one, which may then reach nodes already passed. The
    // scan therefore restarts at the head until a whole pass finds nothing to absorb.
    while (merged) {
        merged = false;
        for (QvRect** link = &r->head; *link != nullptr; link = &(*link)->next) {
            QvRect* n = *link;
            // The margin widens the new rectangle for this test only. With margin 2, a stored
            // 0..10 and a new 12..20 meet at 10 and become 0..20; without it both would stay.
            if (overlaps(n, edge_add(l, -static_cast<int64_t>(m)), edge_add(t, -static_cast<int64_t>(m)), edge_add(rr, m),
                         edge_add(b, m))) {
                if (n->left < l) l = n->left;
                if (n->top < t) t = n->top;
                if (n->right > rr) rr = n->right;
                if (n->bottom > b) b = n->bottom;
                *link = n->next;
                rect_release(n);
                merged = true;
                break;
            }
        }
    }
    // Any absorbed node is in the pool by now, so this can fail only when nothing was merged, and
    // the list is then as it was before the call.
    QvRect* n = rect_new(l, t, rr, b);
    if (n == nullptr) return static_cast<int32_t>(0x80000000u);
    n->next = r->head;
    r->head = n;
    return 0;
}

}  // namespace

QvRegion* QvRegion_create() {
    auto* r = static_cast<QvRegion*>(qvMalloc(sizeof(QvRegion)));
    if (r != nullptr) QvRegion_init(r);
    return r;
}

void QvRegion_destroy(QvRegion* r) {
    if (r == nullptr) return;
    QvRegion_clear(r);
    qvFree(r);
}

void QvRegion_init(QvRegion* r) {
    std::memset(r, 0, sizeof *r);
    r->merge = 1;
}

void QvRegion_clear(QvRegion* r) {
    while (r->head != nullptr) {
        QvRect* n = r->head;
        r->head = n->next;
        rect_release(n);
    }
    // A full region that is emptied must take rectangles again, so it falls back to having bounds
    // only.
    if (r->state == 2) r->state = 1;
}

int32_t QvRegion_setBounds(QvRegion* r, int32_t width, int32_t height) {
    if (r == nullptr) return static_cast<int32_t>(0x80000000u);
    r->width = width;
    r->height = height;
    r->state = 1;
    return 0;
}

// Works only from state 1, so a region without bounds and one already full both give 0x80000000.
// The old rectangles go first, which leaves one covering the bounds.
int32_t QvRegion_setFull(QvRegion* r) {
    if (r == nullptr || r->state != 1) return static_cast<int32_t>(0x80000000u);
    QvRegion_clear(r);
    int32_t rc = QvRegion_addRect(r, 0, 0, r->width, r->height);
    if (rc == 0) r->state = 2;
    return rc;
}

void QvRegion_setMargin(QvRegion* r, int32_t m) { r->margin = m; }

// Switching merging off folds the list into its first node, because add_edges then looks at the
// head alone. Switching it on leaves the list as it is.
void QvRegion_setMerge(QvRegion* r, int32_t on) {
    r->merge = on;
    if (on == 0 && r->head != nullptr) {
        QvRect* first = r->head;
        for (QvRect* n = first->next; n != nullptr;) {
            QvRect* next = n->next;
            if (n->left < first->left) first->left = n->left;
            if (n->top < first->top) first->top = n->top;
            if (n->right > first->right) first->right = n->right;
            if (n->bottom > first->bottom) first->bottom = n->bottom;
            rect_release(n);
            n = next;
        }
        first->next = nullptr;
    }
}

int32_t QvRegion_addRect(QvRegion* r, int32_t x, int32_t y, int32_t w, int32_t h) {
    return add_edges(r, x, y, edge_add(x, w), edge_add(y, h));
}

// Drops rectangles wholly outside the bounds but does not cut the others; QvRegion_clip does that.
// With width 100, x = -10 and w = 10 ends at 0 and is dropped, while w = 11 is stored whole.
// Without bounds only empty sizes are dropped.
int32_t QvRegion_addRectClipped(QvRegion* r, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (r->state == 2 || w == 0 || h == 0) return 0;
    if (r->state == 1 && (static_cast<int64_t>(x) + w <= 0 || static_cast<int64_t>(y) + h <= 0 || x >= r->width ||
                          y >= r->height))
        return 0;
    return QvRegion_addRect(r, x, y, w, h);
}

// A full region already covers the other, so nothing is added, yet clearOther still applies. On
// failure the rectangles added so far remain and other is not cleared.
int32_t QvRegion_addRegion(QvRegion* r, QvRegion* other, int32_t clearOther) {
    if (r->state != 2)
        for (QvRect* n = other->head; n != nullptr; n = n->next) {
            int32_t rc = add_edges(r, n->left, n->top, n->right, n->bottom);
            if (rc != 0) return rc;
        }
    if (clearOther) QvRegion_clear(other);
    return 0;
}

// The header is copied first so that add_edges works with the source's margin and merge mode. The
// target's former list is not released, so it must be empty beforehand.
int32_t QvRegion_copy(const QvRegion* r, QvRegion* target) {
    *target = *r;
    target->head = nullptr;
    for (QvRect* n = r->head; n != nullptr; n = n->next) {
        int32_t rc = add_edges(target, n->left, n->top, n->right, n->bottom);
        if (rc != 0) return rc;
    }
    return 0;
}

void QvRegion_offset(QvRegion* r, int32_t dx, int32_t dy) {
    for (QvRect* n = r->head; n != nullptr; n = n->next) {
        n->left = edge_add(n->left, dx);
        n->right = edge_add(n->right, dx);
        n->top = edge_add(n->top, dy);
        n->bottom = edge_add(n->bottom, dy);
    }
}

// Cuts rectangles to the bounds: with width 100, -5..120 becomes 0..100. The link advances only
// past a node that stays, since after an unlink it already points to the next one.
int32_t QvRegion_clip(QvRegion* r) {
    if (r->state == 2) return 0;
    if (r->state == 0) return static_cast<int32_t>(0x80000000u);
    for (QvRect** link = &r->head; *link != nullptr;) {
        QvRect* n = *link;
        if (n->left > r->width || n->top > r->height || n->right < 0 || n->bottom < 0) {
            *link = n->next;
            rect_release(n);
            continue;
        }
        if (n->left < 0) n->left = 0;
        if (n->top < 0) n->top = 0;
        if (n->right > r->width) n->right = r->width;
        if (n->bottom > r->height) n->bottom = r->height;
        link = &n->next;
    }
    return 0;
}

// Compares the lists in order, so the same rectangles in another order count as different. Bounds,
// margin and state play no part.
int32_t QvRegion_equal(const QvRegion* a, const QvRegion* b) {
    const QvRect* x = a->head;
    const QvRect* y = b->head;
    for (; x != nullptr && y != nullptr; x = x->next, y = y->next)
        if (x->left != y->left || x->top != y->top || x->right != y->right || x->bottom != y->bottom) return 0;
    return x == nullptr && y == nullptr;
}

QvRect* QvRegion_head(QvRegion* r) { return r->head; }

// Forgets the pooled nodes without freeing them, unlike QvRectPool_release.
void QvRectPool_reset() { s_rect_pool = nullptr; }

void QvRectPool_release() {
    while (s_rect_pool != nullptr) {
        QvRect* n = s_rect_pool;
        s_rect_pool = n->next;
        qvFree(n);
    }
}

// ---- packed numbers ---------------------------------------------------------------------------------

int32_t qvPackedLength(QvPackedKind kind, uint8_t b0) {
    switch (kind) {
    case QV_PACKED_U15:
    case QV_PACKED_S16: return b0 < 0x80 ? 1 : 2;
    // The top two bits count the extra bytes: 0x85 >> 6 is 2, so the number takes 3 bytes.
    default: return 1 + (b0 >> 6);
    }
}

// A clear top bit means one byte. Otherwise the low seven bits are the high part: 0x81 0x02 gives
// 0x0102, which is 258.
int32_t qvReadU15(const uint8_t* b, uint32_t* value) {
    if (b[0] < 0x80) {
        *value = b[0];
        return 1;
    }
    *value = (static_cast<uint32_t>(b[0] & 0x7F) << 8) | b[1];
    return 2;
}

// Bit 6 of the first byte is the sign in both lengths. One byte 0x7F gives 127 - 128 = -1; two
// bytes 0xFF 0xFE give 0x3FFE - 0x4000 = -2. The two-byte range is -16384 to 16383.
int32_t qvReadS16(const uint8_t* b, int32_t* value) {
    if (b[0] < 0x80) {
        int32_t v = b[0] & 0x7F;
        *value = (v & 0x40) != 0 ? v - 0x80 : v;
        return 1;
    }
    int32_t v = (static_cast<int32_t>(b[0] & 0x3F) << 8) | b[1];
    *value = (b[0] & 0x40) != 0 ? v - 0x4000 : v;
    return 2;
}

// The high byte comes first, after the two length bits: 0x41 0x02 has length 2 and gives 258. Four
// bytes carry at most 30 bits.
int32_t qvReadU32(const uint8_t* b, uint32_t* value) {
    int32_t n = 1 + (b[0] >> 6);
    uint32_t v = b[0] & 0x3F;
    for (int32_t i = 1; i < n; ++i) v = (v << 8) | b[i];
    *value = v;
    return n;
}

int32_t qvReadS32(const uint8_t* b, int32_t* value) {
    uint32_t raw;
    int32_t n = qvReadU32(b, &raw);
    // The value has 6, 14, 22 or 30 bits, the topmost being the sign. For 0x3F, raw is 63 and the
    // sign bit 32 is set, so the result is 63 - 64 = -1.
    int32_t bits = 6 + 8 * (n - 1);
    uint32_t sign = 1u << (bits - 1);
    *value = (raw & sign) != 0 ? static_cast<int32_t>(raw) - static_cast<int32_t>(1u << bits) : static_cast<int32_t>(raw);
    return n;
}
