// The node pool, the keyed hash table over it, and the cache of one entry's block chain.
// All three take their memory at creation and never grow.
#include <cstring>

#include "avindex/lib/avi_lib.h"

// A fixed array of equal slots and a bit set with one bit per slot, set while the slot is handed
// out. The pool keeps no slot count of its own: the bit set's capacity serves as the number of
// slots. A slot's address is slots + number * slotSize, and Give turns that back into the number.
struct qmf_AviNodePool {
    uint32_t slotSize;
    uint8_t* slots;
    qmf_AviBitSet* used;
};

// Buckets hold the heads of singly linked chains whose nodes all live in the pool, so the table
// holds as many pairs as the pool has slots, whatever the bucket count. The iteration cursor is
// part of the table, so only one iteration can be under way on a table at a time.
struct qmf_AviHashTable {
    uint32_t keyLength;
    uint32_t valueLength;
    uint32_t bucketCount;
    uint8_t** buckets;
    qmf_AviNodePool* pool;
    // The cursor: the bucket of the last delivered node, the number of nodes delivered since the
    // reset, and that node itself. iterDelivered 0 means that the next call starts at bucket 0.
    uint32_t iterBucket;
    uint32_t iterDelivered;
    uint8_t* iterNode;
    // Null selects avi_default_hash.
    qmf_AviHashFunction hash;
};

// The first blocks of one chain by position: entries[n] is the block at position n, and a 0 marks
// the chain's end and counts as an entry. The chain 5, 9 is held as 5, 9, 0 with count 3. The
// chain is known by entries[0], its head, alone.
struct qmf_AviChainCache {
    // Borrowed: Delete leaves the block file open and in place, so it has to outlive the cache.
    qmf_AviBlockFile* blocks;
    uint32_t count;
    uint32_t capacity;
    uint32_t* entries;
};

// ---- node pool --------------------------------------------------------------------------

uint32_t qmf_AviNodePool_New(uint32_t count, uint32_t slotSize, qmf_AviNodePool** out) {
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *out = nullptr;
    if (count == 0 || slotSize == 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    // The product is formed in 64 bits so that a size beyond 32 bits is refused instead of
    // wrapping: 65536 slots of 65536 bytes would wrap to 0.
    uint64_t bytes = uint64_t(count) * slotSize;
    if (bytes > 0xFFFFFFFFu) return QMF_AVI_ERR_NO_MEMORY;
    qmf_AviNodePool* p = static_cast<qmf_AviNodePool*>(qmf_avi_Calloc(sizeof(qmf_AviNodePool)));
    if (p == nullptr) return QMF_AVI_ERR_NO_MEMORY;
    p->slotSize = slotSize;
    p->slots = static_cast<uint8_t*>(qmf_avi_Calloc(static_cast<uint32_t>(bytes)));
    uint32_t r = p->slots == nullptr ? QMF_AVI_ERR_NO_MEMORY : qmf_AviBitSet_New(count, &p->used);
    // The set is brought to its full capacity at once, because Give and GetCapacity read the
    // number of slots from it.
    if (r == 0 && qmf_AviBitSet_Resize(p->used, count) != 0) r = QMF_AVI_ERR_INTERNAL;
    if (r != 0) {
        qmf_AviNodePool_Delete(p);
        return r;
    }
    *out = p;
    return 0;
}

uint32_t qmf_AviNodePool_Delete(qmf_AviNodePool* p) {
    if (p == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    // New hands over a half-built pool when its slots or its bit set could not be made, so the set
    // may still be null here.
    if (p->used != nullptr) qmf_AviBitSet_Delete(p->used);
    qmf_avi_Free(p->slots);
    qmf_avi_Free(p);
    return 0;
}

// Takes the lowest free slot, searching from bit 0 each time. Null means a null pool, a failed
// search or no slot left; the pool never grows to make room.
void* qmf_AviNodePool_Take(qmf_AviNodePool* p) {
    if (p == nullptr) return nullptr;
    uint32_t found = 0, slot = 0;
    if (qmf_AviBitSet_FindNextClear(p->used, 0, &found, &slot) != 0 || !found) return nullptr;
    qmf_AviBitSet_SetBit(p->used, slot);
    uint8_t* at = p->slots + size_t(slot) * p->slotSize;
    // The clearing matters to the hash table: a node's link lies at the start of the slot, and Put
    // relies on it being null to end the chain.
    std::memset(at, 0, p->slotSize);
    return at;
}

// Accepts only an address at which a slot starts. With slots of 24 bytes, base + 48 frees slot 2,
// while base + 50 or an address outside the array is ignored, still with 0.
uint32_t qmf_AviNodePool_Give(qmf_AviNodePool* p, void* slot) {
    if (p == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    uint32_t capacity = 0;
    qmf_AviBitSet_GetCapacity(p->used, &capacity);
    uintptr_t a = reinterpret_cast<uintptr_t>(slot), base = reinterpret_cast<uintptr_t>(p->slots);
    if (a < base || a >= base + uint64_t(capacity) * p->slotSize || (a - base) % p->slotSize != 0) return 0;
    qmf_AviBitSet_ClearBit(p->used, static_cast<uint32_t>((a - base) / p->slotSize));
    return 0;
}

uint32_t qmf_AviNodePool_GetUsedCount(const qmf_AviNodePool* p, uint32_t* out) {
    if (p == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    return qmf_AviBitSet_GetSetCount(p->used, out);
}

uint32_t qmf_AviNodePool_GetFreeCount(const qmf_AviNodePool* p, uint32_t* out) {
    if (p == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    return qmf_AviBitSet_GetClearCount(p->used, out);
}

uint32_t qmf_AviNodePool_GetCapacity(const qmf_AviNodePool* p, uint32_t* out) {
    if (p == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    return qmf_AviBitSet_GetCapacity(p->used, out);
}

// ---- hash table -------------------------------------------------------------------------

namespace {

// A node: the next node's address, the key bytes, the value bytes.
uint8_t*& avi_next(uint8_t* node) { return *reinterpret_cast<uint8_t**>(node); }
uint8_t* avi_key(const qmf_AviHashTable*, uint8_t* node) { return node + sizeof(uint8_t*); }
// The value follows the key without padding, so it may be unaligned for its type. That is why
// values are copied with memcpy and not read through a typed pointer.
uint8_t* avi_value(const qmf_AviHashTable* t, uint8_t* node) { return node + sizeof(uint8_t*) + t->keyLength; }

// Starts from 17 and multiplies by 37 for each key byte, wrapping at 32 bits. The key bytes 1, 2
// give 17 * 37 + 1 = 630, then 630 * 37 + 2 = 23312, which is bucket 2 of 10. A key length of 0
// puts every key in the same bucket.
uint32_t avi_default_hash(const qmf_AviHashTable* t, const void* key) {
    const uint8_t* k = static_cast<const uint8_t*>(key);
    uint32_t h = 17;
    for (uint32_t i = 0; i < t->keyLength; ++i) h = h * 37 + k[i];
    return h % t->bucketCount;
}

uint32_t avi_bucket_of(const qmf_AviHashTable* t, const void* key) {
    uint32_t b = (t->hash != nullptr ? t->hash : avi_default_hash)(t, key);
    return b < t->bucketCount ? b : b % t->bucketCount;  // a caller's hash out of range stays inside
}

// The link that points to the node with the key, or the null link at the chain's end.
uint8_t** avi_find_link(const qmf_AviHashTable* t, const void* key) {
    // Returning the link instead of the node lets Put append and Remove unlink with one
    // assignment, whether the node is the bucket's head or further down the chain.
    uint8_t** link = &t->buckets[avi_bucket_of(t, key)];
    while (*link != nullptr && std::memcmp(avi_key(t, *link), key, t->keyLength) != 0) link = &avi_next(*link);
    return link;
}

}  // namespace

// A key length of 0 is accepted: all keys then compare equal and the table holds at most one pair.
// The other three sizes must not be 0.
uint32_t qmf_AviHashTable_New(uint32_t keyLength, uint32_t valueLength, uint32_t bucketCount, uint32_t nodeCount,
                              qmf_AviHashTable** out) {
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *out = nullptr;
    if (valueLength == 0 || bucketCount == 0 || nodeCount == 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    // Slots are rounded up so every node's link is aligned.
    uint64_t slot = (sizeof(uint8_t*) + uint64_t(keyLength) + valueLength + alignof(uint8_t*) - 1) /
                    alignof(uint8_t*) * alignof(uint8_t*);
    // Both sizes are kept in 64 bits until they are checked, because the allocator takes 32-bit
    // sizes. With 8-byte pointers, a 4-byte key and an 8-byte value need 20 bytes, rounded up to a
    // slot of 24.
    uint64_t bucketBytes = uint64_t(bucketCount) * sizeof(uint8_t*);
    if (slot > 0xFFFFFFFFu || bucketBytes > 0xFFFFFFFFu) return QMF_AVI_ERR_NO_MEMORY;
    qmf_AviHashTable* t = static_cast<qmf_AviHashTable*>(qmf_avi_Calloc(sizeof(qmf_AviHashTable)));
    if (t == nullptr) return QMF_AVI_ERR_NO_MEMORY;
    t->keyLength = keyLength;
    t->valueLength = valueLength;
    t->bucketCount = bucketCount;
    t->buckets = static_cast<uint8_t**>(qmf_avi_Calloc(static_cast<uint32_t>(bucketBytes)));
    uint32_t r = t->buckets == nullptr ? QMF_AVI_ERR_NO_MEMORY
                                       : qmf_AviNodePool_New(nodeCount, static_cast<uint32_t>(slot), &t->pool);
    // A failed pool creation has already released its own parts and left the pool pointer null, so
    // only the buckets and the table remain to be freed.
    if (r != 0) {
        qmf_avi_Free(t->buckets);
        qmf_avi_Free(t);
        return r;
    }
    *out = t;
    return 0;
}

uint32_t qmf_AviHashTable_Delete(qmf_AviHashTable* t) {
    if (t == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    qmf_AviNodePool_Delete(t->pool);
    qmf_avi_Free(t->buckets);
    qmf_avi_Free(t);
    return 0;
}

// Nodes already stored are not moved to the buckets the new function gives, so the function has to
// be set while the table is empty. Null brings back the default.
uint32_t qmf_AviHashTable_SetHashFunction(qmf_AviHashTable* t, qmf_AviHashFunction function) {
    if (t == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    t->hash = function;
    return 0;
}

uint32_t qmf_AviHashTable_GetBucketCount(const qmf_AviHashTable* t, uint32_t* out) {
    if (t == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *out = t->bucketCount;
    return 0;
}

// Stores a new pair or replaces the value of an existing key. A replacement takes no slot, so it
// works on a full table too; a new key then gets QMF_AVI_ERR_NOT_USABLE and the table stays as it
// was. New nodes go to the end of their chain.
uint32_t qmf_AviHashTable_Put(qmf_AviHashTable* t, const void* key, const void* value) {
    if (t == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (key == nullptr || value == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint8_t** link = avi_find_link(t, key);
    if (*link == nullptr) {
        uint8_t* node = static_cast<uint8_t*>(qmf_AviNodePool_Take(t->pool));
        if (node == nullptr) return QMF_AVI_ERR_NOT_USABLE;
        std::memcpy(avi_key(t, node), key, t->keyLength);
        *link = node;
    }
    std::memcpy(avi_value(t, *link), value, t->valueLength);
    return 0;
}

// Replaces the value of a key that is present and never adds one. A missing key also gives 0, so a
// caller who must know the difference asks Contains first.
uint32_t qmf_AviHashTable_Update(qmf_AviHashTable* t, const void* key, const void* value) {
    if (t == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (key == nullptr || value == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint8_t** link = avi_find_link(t, key);
    if (*link != nullptr) std::memcpy(avi_value(t, *link), value, t->valueLength);
    return 0;
}

// The node handed back is the table's own memory, valid until the key is removed or the table is
// cleared or deleted. CopyPair reads the key and value out of it.
uint32_t qmf_AviHashTable_Lookup(const qmf_AviHashTable* t, const void* key, uint32_t* found, void** node) {
    if (t == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (key == nullptr || found == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint8_t* n = *avi_find_link(t, key);
    *found = n != nullptr;
    if (node != nullptr) *node = n;
    return 0;
}

uint32_t qmf_AviHashTable_Get(const qmf_AviHashTable* t, const void* key, uint32_t* found, void* value) {
    void* node = nullptr;
    uint32_t r = qmf_AviHashTable_Lookup(t, key, found, &node);
    // r is tested first because found may be the null pointer that Lookup has just refused. When
    // the key is missing, the caller's value buffer is left untouched.
    if (r == 0 && *found && value != nullptr) std::memcpy(value, avi_value(t, static_cast<uint8_t*>(node)), t->valueLength);
    return r;
}

uint32_t qmf_AviHashTable_Contains(const qmf_AviHashTable* t, const void* key, uint32_t* found) {
    return qmf_AviHashTable_Lookup(t, key, found, nullptr);
}

// Removing a missing key is not an error. The link is moved past the node before the slot goes
// back to the pool, so no chain leads to a free slot.
uint32_t qmf_AviHashTable_Remove(qmf_AviHashTable* t, const void* key) {
    if (t == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (key == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint8_t** link = avi_find_link(t, key);
    uint8_t* node = *link;
    if (node == nullptr) return 0;
    if (t->iterNode == node) t->iterNode = nullptr;  // an iteration never follows a freed node
    *link = avi_next(node);
    return qmf_AviNodePool_Give(t->pool, node);
}

// Empties each chain from its head, reading the next link before the slot is given back. An
// iteration that has begun delivers nothing more until ResetIteration.
uint32_t qmf_AviHashTable_Clear(qmf_AviHashTable* t) {
    if (t == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    for (uint32_t b = 0; b < t->bucketCount; ++b)
        while (t->buckets[b] != nullptr) {
            uint8_t* node = t->buckets[b];
            t->buckets[b] = avi_next(node);
            qmf_AviNodePool_Give(t->pool, node);
        }
    t->iterNode = nullptr;
    return 0;
}

uint32_t qmf_AviHashTable_ResetIteration(qmf_AviHashTable* t) {
    if (t == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    t->iterBucket = 0;
    t->iterDelivered = 0;
    t->iterNode = nullptr;
    return 0;
}

// Delivers one pair a call in bucket order, and in chain order within a bucket. With A and B in
// bucket 0 and C in bucket 2, the calls give A, B, C and then more 0. Null key or value skips that
// part.
uint32_t qmf_AviHashTable_Next(qmf_AviHashTable* t, uint32_t* more, void* key, void* value) {
    if (t == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (more == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *more = 0;
    uint32_t used = 0;
    qmf_AviNodePool_GetUsedCount(t->pool, &used);
    // Once as many nodes are delivered as are in use, the buckets behind the last one need no
    // scan.
    if (t->iterDelivered >= used) return 0;
    uint8_t* node = nullptr;
    uint32_t b = 0;
    if (t->iterDelivered != 0 && t->iterNode != nullptr) {
        node = avi_next(t->iterNode);
        // Used only when the chain has ended; the scan then goes on with the bucket behind the
        // cursor's.
        b = t->iterBucket + 1;
    } else if (t->iterDelivered != 0) {
        return 0;  // the node under the cursor was removed: the iteration cannot go on
    }
    if (node == nullptr) {
        while (b < t->bucketCount && t->buckets[b] == nullptr) ++b;
        if (b == t->bucketCount) return 0;
        node = t->buckets[b];
        t->iterBucket = b;
    }
    t->iterNode = node;
    ++t->iterDelivered;
    *more = 1;
    if (key != nullptr) std::memcpy(key, avi_key(t, node), t->keyLength);
    if (value != nullptr) std::memcpy(value, avi_value(t, node), t->valueLength);
    return 0;
}

// Hands out the first node of the key's bucket, null for an empty one, and not a bucket number.
// That node need not hold the key.
uint32_t qmf_AviHashTable_GetBucket(const qmf_AviHashTable* t, const void* key, void** bucket) {
    if (t == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (key == nullptr || bucket == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *bucket = t->buckets[avi_bucket_of(t, key)];
    return 0;
}

uint32_t qmf_AviHashTable_GetChainLength(const qmf_AviHashTable* t, uint32_t bucket, uint32_t* out) {
    if (t == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    if (bucket >= t->bucketCount) return QMF_AVI_ERR_RANGE;
    uint32_t n = 0;
    for (uint8_t* node = t->buckets[bucket]; node != nullptr; node = avi_next(node)) ++n;
    *out = n;
    return 0;
}

// Position 0 is the bucket's head. The chain is walked from there on each call, and a position at
// or past its end gives QMF_AVI_ERR_RANGE.
uint32_t qmf_AviHashTable_GetAt(const qmf_AviHashTable* t, uint32_t bucket, uint32_t position, void* key,
                                void* value) {
    if (t == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (bucket >= t->bucketCount) return QMF_AVI_ERR_RANGE;
    uint8_t* node = t->buckets[bucket];
    for (uint32_t i = 0; node != nullptr && i < position; ++i) node = avi_next(node);
    if (node == nullptr) return QMF_AVI_ERR_RANGE;
    return qmf_AviHashTable_CopyPair(t, node, key, value);
}

uint32_t qmf_AviHashTable_CopyPair(const qmf_AviHashTable* t, const void* node, void* key, void* value) {
    if (t == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (node == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    // The cast only serves the node helpers, which take a writable pointer; the node is not
    // changed.
    uint8_t* n = const_cast<uint8_t*>(static_cast<const uint8_t*>(node));
    if (key != nullptr) std::memcpy(key, avi_key(t, n), t->keyLength);
    if (value != nullptr) std::memcpy(value, avi_value(t, n), t->valueLength);
    return 0;
}

uint32_t qmf_AviHashTable_GetUsedCount(const qmf_AviHashTable* t, uint32_t* out) {
    if (t == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    return qmf_AviNodePool_GetUsedCount(t->pool, out);
}

uint32_t qmf_AviHashTable_GetCapacity(const qmf_AviHashTable* t, uint32_t* out) {
    if (t == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    return qmf_AviNodePool_GetCapacity(t->pool, out);
}

// ---- block-chain cache ------------------------------------------------------------------

namespace {

uint32_t avi_link_of(qmf_AviChainCache* c, uint32_t block, uint32_t* next) {
    return qmf_AviBlockFile_ReadU32(c->blocks, block, kQmfAviNextBlockOffset, next);
}

}  // namespace

// The size is in bytes, 4 for each entry: 18 bytes give 4 entries. At least one entry is required
// because Reset and Fill write entries[0] without a check.
uint32_t qmf_AviChainCache_New(qmf_AviBlockFile* blocks, uint32_t size, qmf_AviChainCache** out) {
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *out = nullptr;
    if (blocks == nullptr || size < 4) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviChainCache* c = static_cast<qmf_AviChainCache*>(qmf_avi_Calloc(sizeof(qmf_AviChainCache)));
    if (c == nullptr) return QMF_AVI_ERR_NO_MEMORY;
    c->capacity = size / 4;
    c->entries = static_cast<uint32_t*>(qmf_avi_Calloc(c->capacity * 4));
    if (c->entries == nullptr) {
        qmf_avi_Free(c);
        return QMF_AVI_ERR_NO_MEMORY;
    }
    c->blocks = blocks;
    *out = c;
    return 0;
}

uint32_t qmf_AviChainCache_Delete(qmf_AviChainCache* c) {
    if (c == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    qmf_avi_Free(c->entries);
    qmf_avi_Free(c);
    return 0;
}

// Needed when links of the cached chain changed other than through SetLink: Fill compares only the
// head and would go on using the old entries.
uint32_t qmf_AviChainCache_Reset(qmf_AviChainCache* c) {
    if (c == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    c->count = 0;
    c->entries[0] = 0;
    return 0;
}

// Makes positions 0 to k - 1 known as far as the chain and the capacity reach, and reads only the
// links not yet cached. Another head drops the old chain. After a success count is at least 1,
// which the callers rely on when they look at the last entry.
uint32_t qmf_AviChainCache_Fill(qmf_AviChainCache* c, uint32_t head, uint32_t k) {
    if (c == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (c->count == 0 || c->entries[0] != head) {
        c->entries[0] = head;
        c->count = 1;
    }
    uint32_t total = 0;
    qmf_AviBlockFile_GetRecordCount(c->blocks, &total);
    while (c->count < k && c->count < c->capacity) {
        uint32_t last = c->entries[c->count - 1];
        if (last == 0) break;  // the chain ended already
        // A chain never holds a block twice: more links than the area has blocks is a loop.
        if (c->count > total) return QMF_AVI_ERR_MISSING;
        uint32_t next = 0;
        uint32_t r = avi_link_of(c, last, &next);
        if (r != 0) return r;
        // The ending 0 is stored too, so later calls know the chain's end without reading a link
        // again.
        c->entries[c->count++] = next;
        if (next == 0) break;
    }
    return 0;
}

// Gives the block at position n, or 0 with result 0 when the chain is shorter. For the chain 5, 9,
// position 1 gives 9, and positions 2 and 4 both give 0.
uint32_t qmf_AviChainCache_GetBlock(qmf_AviChainCache* c, uint32_t head, uint32_t n, uint32_t* out) {
    if (c == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *out = 0;
    // The largest n is passed as it is, since n + 1 would wrap to 0 and ask for nothing.
    uint32_t r = qmf_AviChainCache_Fill(c, head, n == 0xFFFFFFFFu ? n : n + 1);
    if (r != 0) return r;
    if (c->count > n) {
        *out = c->entries[n];
        return 0;
    }
    // Room left in the cache or a 0 as its last entry means that the chain ended before position
    // n.
    if (c->count < c->capacity || c->entries[c->count - 1] == 0) return 0;
    // Past the cache: follow links from its last block, at most as many as the area has
    // blocks, so a chain that loops back on itself ends.
    uint32_t block = c->entries[c->count - 1], total = 0;
    qmf_AviBlockFile_GetRecordCount(c->blocks, &total);
    // One link read for each position past the cache. With 4 entries cached and n = 4, i starts at
    // 3 and a single read from the fourth block gives the answer.
    for (uint32_t i = c->count - 1; i < n; ++i) {
        if (i - (c->count - 1) > total) return QMF_AVI_ERR_MISSING;
        uint32_t next = 0;
        r = avi_link_of(c, block, &next);
        if (r != 0) return r;
        if (next == 0) return 0;
        block = next;
    }
    *out = block;
    return 0;
}

// The caller's blockAtN saves the walk past the cache: with a capacity of 4, n = 2 is answered
// from the cache, while n = 3 takes one read of blockAtN's link. blockAtN must be the block at
// position n, which is not checked.
uint32_t qmf_AviChainCache_GetNextBlock(qmf_AviChainCache* c, uint32_t head, uint32_t n, uint32_t blockAtN,
                                        uint32_t* out) {
    if (c == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    if (uint64_t(n) + 1 < c->capacity) return qmf_AviChainCache_GetBlock(c, head, n + 1, out);
    *out = 0;
    return avi_link_of(c, blockAtN, out);
}

// Records in the cache that the block at position index now links to block; the block file itself
// is not written here. A link beyond the cache's capacity needs no change.
uint32_t qmf_AviChainCache_SetLink(qmf_AviChainCache* c, uint32_t head, uint32_t index, uint32_t block) {
    if (c == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (uint64_t(index) + 1 >= c->capacity) return 0;
    uint32_t r = qmf_AviChainCache_Fill(c, head, index + 1);
    if (r != 0) return r;
    if (c->count >= index + 1) {
        c->entries[index + 1] = block;
        // Entries behind the new link belonged to the old course of the chain, so they are dropped
        // and read again when asked for.
        c->count = index + 2;
    }
    return 0;
}
