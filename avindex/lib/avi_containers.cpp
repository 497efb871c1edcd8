// Small containers of the library: a fixed-capacity element array, a bit set with
// find-next, and a node list made in one piece.
#include <cstring>

#include "avindex/lib/avi_lib.h"

// Elements of one fixed size lie packed in one block that never grows after creation. The used
// elements are indexes 0 to count - 1, and usedBytes stays count * elemSize, so 3 elements of 12
// bytes give 36. Insertion and removal change both fields together; code that moves count alone
// would break the pair.
struct qmf_AviArray {
    uint32_t elemSize;
    uint32_t count;
    uint32_t capacity;
    uint32_t capacityBytes;
    uint32_t usedBytes;
    uint8_t* bytes;
};

// Bit 0 is the top bit of words[0], so bit 33 is mask 0x40000000 in words[1]. capacity and
// wordCount are fixed at creation, while size and wordsInUse move with a resize. Two rules hold
// between calls: setCount + clearCount equals size, and bits of the last used word that lie past
// size are zero. Growing relies on the second rule, since it zeroes only whole new words.
struct qmf_AviBitSet {
    uint32_t capacity;
    uint32_t size;
    uint32_t setCount;
    uint32_t clearCount;
    uint32_t wordCount;
    uint32_t wordsInUse;
    uint32_t* words;
};

// ---- element array --------------------------------------------------------------------

uint32_t qmf_AviArray_New(uint32_t elemSize, uint32_t capacity, qmf_AviArray** out) {
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *out = nullptr;
    if (elemSize == 0 || capacity == 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    // The product is formed in 64 bits, because 65536 elements of 65536 bytes would come out as 0
    // in 32 bits and pass the limit test.
    uint64_t bytes = uint64_t(elemSize) * capacity;
    if (bytes > 0xFFFFFFFFu) return QMF_AVI_ERR_NO_MEMORY;
    qmf_AviArray* a = static_cast<qmf_AviArray*>(qmf_avi_Calloc(sizeof(qmf_AviArray)));
    if (a == nullptr) return QMF_AVI_ERR_NO_MEMORY;
    a->bytes = static_cast<uint8_t*>(qmf_avi_Malloc(static_cast<uint32_t>(bytes)));
    // On this path *out is still null and the half-made header is released, so the caller has
    // nothing to delete.
    if (a->bytes == nullptr) {
        qmf_avi_Free(a);
        return QMF_AVI_ERR_NO_MEMORY;
    }
    a->elemSize = elemSize;
    a->capacity = capacity;
    a->capacityBytes = static_cast<uint32_t>(bytes);
    *out = a;
    return 0;
}

uint32_t qmf_AviArray_Delete(qmf_AviArray* a) {
    if (a == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    qmf_avi_Free(a->bytes);
    qmf_avi_Free(a);
    return 0;
}

// Only the counters are reset. The old bytes stay in the block, but reading them is refused
// because every index is now at or above count.
uint32_t qmf_AviArray_Clear(qmf_AviArray* a) {
    if (a == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    a->count = 0;
    a->usedBytes = 0;
    return 0;
}

uint32_t qmf_AviArray_GetCount(const qmf_AviArray* a, uint32_t* count) {
    if (a == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (count == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *count = a->count;
    return 0;
}

uint32_t qmf_AviArray_Get(const qmf_AviArray* a, uint32_t index, void* out) {
    if (a == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    if (index >= a->count) return QMF_AVI_ERR_RANGE;
    std::memcpy(out, a->bytes + size_t(index) * a->elemSize, a->elemSize);
    return 0;
}

// Replaces an existing element only. Index count is refused here, so a new element has to go in
// through insertion or appending.
uint32_t qmf_AviArray_Set(qmf_AviArray* a, uint32_t index, const void* element) {
    if (a == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (element == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    if (index >= a->count) return QMF_AVI_ERR_RANGE;
    std::memcpy(a->bytes + size_t(index) * a->elemSize, element, a->elemSize);
    return 0;
}

uint32_t qmf_AviArray_InsertAt(qmf_AviArray* a, uint32_t index, const void* element) {
    if (a == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (element == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    // An index equal to count is allowed and means appending. A full array gives the same range
    // error as a bad index, so the caller can't tell the two apart by the code.
    if (index > a->count || a->count == a->capacity) return QMF_AVI_ERR_RANGE;
    uint8_t* at = a->bytes + size_t(index) * a->elemSize;
    // The ranges overlap, hence memmove. With count 5 and index 2, three elements move from places
    // 2-4 to 3-5, leaving place 2 free. The capacity test above guarantees the extra place at the
    // end.
    std::memmove(at + a->elemSize, at, size_t(a->count - index) * a->elemSize);
    std::memcpy(at, element, a->elemSize);
    ++a->count;
    a->usedBytes += a->elemSize;
    return 0;
}

uint32_t qmf_AviArray_Append(qmf_AviArray* a, const void* element) {
    // The null test can't be left to the insertion, because a->count is read while its arguments
    // are built.
    if (a == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    return qmf_AviArray_InsertAt(a, a->count, element);
}

uint32_t qmf_AviArray_RemoveAt(qmf_AviArray* a, uint32_t index) {
    if (a == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (index >= a->count) return QMF_AVI_ERR_RANGE;
    uint8_t* at = a->bytes + size_t(index) * a->elemSize;
    // Closes the gap from above: with count 5 and index 1, three elements move down by one place.
    // For the last element the length is zero and only the counters change.
    std::memmove(at, at + a->elemSize, size_t(a->count - index - 1) * a->elemSize);
    --a->count;
    a->usedBytes -= a->elemSize;
    return 0;
}

// ---- bit set ----------------------------------------------------------------------------

namespace {

// The top n bits of a word, n = 0..32.
uint32_t avi_top_mask(uint32_t n) { return n == 0 ? 0 : n >= 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> n); }

// Counts the zero bits above the highest set bit, so 0x10000000 gives 3. The word must not be
// zero, or the loop would never end; the search calls it only after that test.
uint32_t avi_first_bit(uint32_t word) {
    uint32_t position = 0;
    while ((word & 0x80000000u) == 0) {
        word <<= 1;
        ++position;
    }
    return position;
}

// 1 to 32 bits need one word and 33 need two. Subtracting before dividing avoids the wrap that
// adding 31 would cause near the top of the 32-bit range.
uint32_t avi_words_for(uint32_t bits) { return bits == 0 ? 0 : (bits - 1) / 32 + 1; }

// Looks for the first set or clear bit at or after start, one word at a time. Finding none is a
// success with *found at 0, and *bit is then left unwritten. A clear search inverts each word, so
// both directions share the same steps.
uint32_t avi_find_next(const qmf_AviBitSet* s, uint32_t start, bool clear, uint32_t* found, uint32_t* bit) {
    if (s == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (found == nullptr || bit == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    if (start >= s->size) return QMF_AVI_ERR_RANGE;
    *found = 0;
    if ((clear ? s->clearCount : s->setCount) == 0) return 0;
    uint32_t last = s->wordsInUse - 1;
    // The number of bits in use in the last word is 1 to 32. Size 40 gives 8 and the mask
    // 0xFF000000, and size 64 gives 32 and a full mask.
    uint32_t sizeMask = avi_top_mask((s->size - 1) % 32 + 1);
    for (uint32_t w = start / 32; w <= last; ++w) {
        uint32_t word = clear ? ~s->words[w] : s->words[w];
        // Drops the bits before start in the first word: start 35 falls in word 1 and removes its
        // top three bits.
        if (w == start / 32) word &= ~avi_top_mask(start % 32);
        // Without this mask a clear search would report places past size, because the zero padding
        // there turns into ones when inverted.
        if (w == last) word &= sizeMask;
        if (word != 0) {
            *found = 1;
            *bit = w * 32 + avi_first_bit(word);
            return 0;
        }
    }
    return 0;
}

}  // namespace

// A new set has room for capacity bits but size 0, so bit calls give a range error until a resize
// has given it bits.
uint32_t qmf_AviBitSet_New(uint32_t capacity, qmf_AviBitSet** out) {
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *out = nullptr;
    if (capacity == 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviBitSet* s = static_cast<qmf_AviBitSet*>(qmf_avi_Calloc(sizeof(qmf_AviBitSet)));
    if (s == nullptr) return QMF_AVI_ERR_NO_MEMORY;
    s->capacity = capacity;
    s->wordCount = avi_words_for(capacity);
    s->words = static_cast<uint32_t*>(qmf_avi_Calloc(s->wordCount * 4));
    if (s->words == nullptr) {
        qmf_avi_Free(s);
        return QMF_AVI_ERR_NO_MEMORY;
    }
    *out = s;
    return 0;
}

uint32_t qmf_AviBitSet_Delete(qmf_AviBitSet* s) {
    if (s == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    qmf_avi_Free(s->words);
    qmf_avi_Free(s);
    return 0;
}

// Stamps out the getters, which differ only in the field they copy and share the same null checks.
#define AVI_BITSET_FIELD(Name, field)                                 \
    uint32_t qmf_AviBitSet_##Name(const qmf_AviBitSet* s, uint32_t* out) { \
        if (s == nullptr) return QMF_AVI_ERR_NULL_OBJECT;             \
        if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;          \
        *out = s->field;                                              \
        return 0;                                                     \
    }
AVI_BITSET_FIELD(GetCapacity, capacity)
AVI_BITSET_FIELD(GetSize, size)
AVI_BITSET_FIELD(GetSetCount, setCount)
AVI_BITSET_FIELD(GetClearCount, clearCount)
#undef AVI_BITSET_FIELD

uint32_t qmf_AviBitSet_Test(const qmf_AviBitSet* s, uint32_t bit, uint32_t* value) {
    if (s == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (value == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    if (bit >= s->size) return QMF_AVI_ERR_RANGE;
    *value = (s->words[bit / 32] >> (31 - bit % 32)) & 1u;
    return 0;
}

uint32_t qmf_AviBitSet_SetBit(qmf_AviBitSet* s, uint32_t bit) {
    if (s == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (bit >= s->size) return QMF_AVI_ERR_RANGE;
    uint32_t mask = 0x80000000u >> (bit % 32);
    // The counters move only when the bit really changes, so setting a bit twice counts it once.
    // Clearing follows the same rule.
    if ((s->words[bit / 32] & mask) == 0) {
        s->words[bit / 32] |= mask;
        ++s->setCount;
        --s->clearCount;
    }
    return 0;
}

uint32_t qmf_AviBitSet_ClearBit(qmf_AviBitSet* s, uint32_t bit) {
    if (s == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (bit >= s->size) return QMF_AVI_ERR_RANGE;
    uint32_t mask = 0x80000000u >> (bit % 32);
    if ((s->words[bit / 32] & mask) != 0) {
        s->words[bit / 32] &= ~mask;
        --s->setCount;
        ++s->clearCount;
    }
    return 0;
}

uint32_t qmf_AviBitSet_Put(qmf_AviBitSet* s, uint32_t bit, uint32_t flag) {
    return flag != 0 ? qmf_AviBitSet_SetBit(s, bit) : qmf_AviBitSet_ClearBit(s, bit);
}

uint32_t qmf_AviBitSet_SetRange(qmf_AviBitSet* s, uint32_t first, uint32_t count) {
    if (s == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    // The sum is taken in 64 bits so that a large count can't wrap past the test. first must
    // itself be a valid bit, so an empty range starting at size is refused.
    if (first >= s->size || uint64_t(first) + count > s->size) return QMF_AVI_ERR_RANGE;
    for (uint32_t i = 0; i < count; ++i) qmf_AviBitSet_SetBit(s, first + i);
    return 0;
}

uint32_t qmf_AviBitSet_ClearRange(qmf_AviBitSet* s, uint32_t first, uint32_t count) {
    if (s == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (first >= s->size || uint64_t(first) + count > s->size) return QMF_AVI_ERR_RANGE;
    for (uint32_t i = 0; i < count; ++i) qmf_AviBitSet_ClearBit(s, first + i);
    return 0;
}

uint32_t qmf_AviBitSet_SetAll(qmf_AviBitSet* s) {
    if (s == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    // With no bits there is no last word, and wordsInUse - 1 below would wrap.
    if (s->size == 0) return 0;
    for (uint32_t w = 0; w < s->wordsInUse; ++w) s->words[w] = 0xFFFFFFFFu;
    // Restores the zero padding after the fill. For size 40 the two words end as 0xFFFFFFFF and
    // 0xFF000000.
    s->words[s->wordsInUse - 1] = avi_top_mask((s->size - 1) % 32 + 1);
    s->setCount = s->size;
    s->clearCount = 0;
    return 0;
}

uint32_t qmf_AviBitSet_ClearAll(qmf_AviBitSet* s) {
    if (s == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    for (uint32_t w = 0; w < s->wordsInUse; ++w) s->words[w] = 0;
    s->clearCount = s->size;
    s->setCount = 0;
    return 0;
}

uint32_t qmf_AviBitSet_Resize(qmf_AviBitSet* s, uint32_t n) {
    if (s == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (n > s->capacity) return QMF_AVI_ERR_RANGE;
    if (n == s->size) return 0;
    if (n < s->size) {
        // Clears the bits being cut off, which keeps the padding zero and moves them all to
        // clearCount, from which they are then taken. With size 40 and bits 5 and 35 set,
        // shrinking to 32 goes from 2 set and 38 clear to 1 and 39, then to 1 and 31. This must
        // run before size changes, since the range is checked against it.
        qmf_AviBitSet_ClearRange(s, n, s->size - n);
        s->clearCount -= s->size - n;
        s->size = n;
        s->wordsInUse = avi_words_for(n);
        return 0;
    }
    uint32_t words = avi_words_for(n);
    // Only words not in use before are zeroed. The spare bits of the old last word are zero
    // already, so the new bits all start clear.
    for (uint32_t w = s->wordsInUse; w < words; ++w) s->words[w] = 0;
    s->wordsInUse = words;
    s->clearCount = n - s->setCount;
    s->size = n;
    return 0;
}

uint32_t qmf_AviBitSet_FindNextSet(const qmf_AviBitSet* s, uint32_t start, uint32_t* found, uint32_t* bit) {
    return avi_find_next(s, start, false, found, bit);
}

uint32_t qmf_AviBitSet_FindNextClear(const qmf_AviBitSet* s, uint32_t start, uint32_t* found, uint32_t* bit) {
    return avi_find_next(s, start, true, found, bit);
}

// Hands out a raw word whose top bit is the lowest bit number; places past size read as zero.
uint32_t qmf_AviBitSet_GetWord(const qmf_AviBitSet* s, uint32_t index, uint32_t* word) {
    if (s == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (word == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    if (index >= s->wordsInUse) return QMF_AVI_ERR_RANGE;
    *word = s->words[index];
    return 0;
}

// ---- node list --------------------------------------------------------------------------

uint32_t qmf_AviNodeList_New(uint32_t dataSize, uint32_t count, qmf_AviNodeList** out) {
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *out = nullptr;
    // Both totals are checked in 64 bits before the casts further down cut them to 32.
    uint64_t nodeBytes = uint64_t(count) * sizeof(qmf_AviListNode), dataBytes = uint64_t(count) * dataSize;
    if (nodeBytes > 0xFFFFFFFFu || dataBytes > 0xFFFFFFFFu) return QMF_AVI_ERR_NO_MEMORY;
    qmf_AviNodeList* list = static_cast<qmf_AviNodeList*>(qmf_avi_Calloc(sizeof(qmf_AviNodeList)));
    if (list == nullptr) return QMF_AVI_ERR_NO_MEMORY;
    list->dataSize = dataSize;
    list->count = count;
    // An empty list is valid: it has no nodes and no data block, and its head and tail stay null.
    if (count == 0) {
        *out = list;
        return 0;
    }
    list->nodes = static_cast<qmf_AviListNode*>(qmf_avi_Calloc(static_cast<uint32_t>(nodeBytes)));
    if (list->nodes != nullptr && dataSize != 0)
        list->dataBlock = static_cast<uint8_t*>(qmf_avi_Calloc(static_cast<uint32_t>(dataBytes)));
    // Deleting the list releases whichever of the two blocks was made. A dataSize of 0 needs no
    // data block, so a null one is a failure only otherwise.
    if (list->nodes == nullptr || (dataSize != 0 && list->dataBlock == nullptr)) {
        qmf_AviNodeList_Delete(list);
        return QMF_AVI_ERR_NO_MEMORY;
    }
    // Chains the nodes in array order and gives each its slice of the data block: with dataSize
    // 16, node 2 gets offset 32. Later moves change the links only, so a node keeps its data.
    for (uint32_t i = 0; i < count; ++i) {
        qmf_AviListNode& n = list->nodes[i];
        n.previous = i == 0 ? nullptr : &list->nodes[i - 1];
        n.next = i + 1 == count ? nullptr : &list->nodes[i + 1];
        n.data = dataSize == 0 ? nullptr : list->dataBlock + size_t(i) * dataSize;
    }
    list->head = &list->nodes[0];
    list->tail = &list->nodes[count - 1];
    *out = list;
    return 0;
}

// The nodes and their data live in two blocks, so a single node must never be freed on its own.
uint32_t qmf_AviNodeList_Delete(qmf_AviNodeList* list) {
    if (list == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    qmf_avi_Free(list->dataBlock);
    qmf_avi_Free(list->nodes);
    qmf_avi_Free(list);
    return 0;
}

namespace {

// Takes the node out and joins its neighbours, moving head or tail when it stood at an end. The
// node must belong to this list, since a foreign node would have its own neighbours rewired.
void avi_unlink(qmf_AviNodeList* list, qmf_AviListNode* node) {
    if (node->previous != nullptr) node->previous->next = node->next;
    else list->head = node->next;
    if (node->next != nullptr) node->next->previous = node->previous;
    else list->tail = node->previous;
    node->previous = node->next = nullptr;
}

}  // namespace

uint32_t qmf_AviNodeList_MoveToHead(qmf_AviNodeList* list, qmf_AviListNode* node) {
    if (list == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (node == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    // A node already in front needs no work. Any other member leaves at least the old head behind
    // when it is unlinked.
    if (list->head == node) return 0;
    avi_unlink(list, node);
    node->next = list->head;
    if (list->head != nullptr) list->head->previous = node;
    list->head = node;
    if (list->tail == nullptr) list->tail = node;
    return 0;
}

uint32_t qmf_AviNodeList_MoveToTail(qmf_AviNodeList* list, qmf_AviListNode* node) {
    if (list == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (node == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    // Mirror of the move to the head: the node is unlinked first, so that list->tail below names
    // the node it must follow.
    if (list->tail == node) return 0;
    avi_unlink(list, node);
    node->previous = list->tail;
    if (list->tail != nullptr) list->tail->next = node;
    list->tail = node;
    if (list->head == nullptr) list->head = node;
    return 0;
}

uint32_t qmf_AviAccess_CopyU32(const uint32_t* source, uint32_t* destination) {
    if (source == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    *destination = *source;
    return 0;
}

// Reads the word at byte offset 4, so object must point to at least two 32-bit words.
uint32_t qmf_AviAccess_CopySecondU32(const uint32_t* object, uint32_t* destination) {
    if (object == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    *destination = object[1];
    return 0;
}

uint32_t qmf_AviAccess_CopyU32InContext(const void* context, const uint32_t* source, uint32_t* destination) {
    if (context == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    *destination = *source;
    return 0;
}

uint32_t qmf_AviAccess_ReadRun(const qmf_AviRunDescriptor* descriptor, const qmf_AviRunBuffer* buffer, void* out) {
    if (descriptor == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    // With a length of zero neither buffer nor out is touched. Otherwise both must be valid for
    // length bytes, as only the descriptor is checked.
    if (descriptor->length != 0) std::memcpy(out, buffer->bytes, descriptor->length);
    return 0;
}

uint32_t qmf_AviAccess_WriteRun(const qmf_AviRunDescriptor* descriptor, qmf_AviRunBuffer* buffer, const void* in) {
    if (descriptor == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (descriptor->length != 0) std::memcpy(buffer->bytes, in, descriptor->length);
    return 0;
}
