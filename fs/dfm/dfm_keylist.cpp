#include "fs/dfm/dfm_keylist.h"

#include <cstring>

#include "fs/dfm/dfm.h"

namespace {

constexpr uint32_t kCacheEmpty = 0xffffffff;

// Shared by every sort.
uint16_t QsortListIndexBuf[DFM_SORT_BUF_SIZE];

uint8_t* record_of(const DfmListHeader* h, uint16_t node) {
    return static_cast<uint8_t*>(h->pool[0].data) + uint32_t(node) * h->dataSize;
}

uint16_t steps_half(uint16_t length) { return static_cast<uint16_t>((length + 1) / 2); }

bool cached(const DfmListHeader* h, uint16_t node) {
    for (uint32_t entry : h->cache) {
        if (entry != kCacheEmpty && (entry >> 16) == node) return true;
    }
    return false;
}

void cache_push(DfmListHeader* h, uint16_t node, uint16_t position) {
    if (cached(h, node)) return;
    h->cache[2] = h->cache[1];
    h->cache[1] = h->cache[0];
    h->cache[0] = uint32_t(node) << 16 | position;
}

// Searches `key`: the cached nodes and their neighbours first (lists of more than one
// node), then inward from both ends. DFM_LIST_INITDATA when absent.
uint16_t search(DfmListHeader* h, uint32_t key, uint16_t length, uint16_t head, uint16_t tail) {
    if (head == DFM_LIST_INITDATA || length == 0) return DFM_LIST_INITDATA;
    DfmListNode* pool = h->pool;
    if (length > 1) {
        for (uint32_t entry : h->cache) {
            if (entry == kCacheEmpty) continue;
            auto node = static_cast<uint16_t>(entry >> 16);
            auto position = static_cast<uint16_t>(entry & 0xffff);
            if (node >= h->allocated) continue;
            const uint16_t candidates[3] = {node, pool[node].next, pool[node].prev};
            const uint16_t positions[3] = {position, static_cast<uint16_t>(position + 1),
                                           static_cast<uint16_t>(position - 1)};
            for (int i = 0; i < 3; ++i) {
                uint16_t c = candidates[i];
                if (c < h->allocated && pool[c].key == key) {
                    cache_push(h, c, positions[i]);
                    return c;
                }
            }
        }
    }
    uint16_t t = tail, hd = head;
    uint16_t t_pos = length, h_pos = 1;
    for (uint16_t step = 0; step < steps_half(length); ++step) {
        if (pool[t].key <= key || pool[hd].key >= key) break;
        t = pool[t].prev;
        hd = pool[hd].next;
        --t_pos;
        ++h_pos;
    }
    if (pool[t].key == key) {
        cache_push(h, t, t_pos);
        return t;
    }
    if (pool[hd].key == key) {
        cache_push(h, hd, h_pos);
        return hd;
    }
    return DFM_LIST_INITDATA;
}

void link_after(DfmListNode* pool, uint16_t at, uint16_t node) {
    uint16_t next = pool[at].next;
    pool[node].prev = at;
    pool[node].next = next;
    pool[at].next = node;
    pool[next].prev = node;
}

void link_before(DfmListNode* pool, uint16_t at, uint16_t node) { link_after(pool, pool[at].prev, node); }

// Sorts QsortListIndexBuf[low..high] by key.
void quicksort(const DfmListNode* pool, int low, int high) {
    while (low < high) {
        uint32_t pivot = pool[QsortListIndexBuf[(low + high) / 2]].key;
        int i = low, j = high;
        while (i <= j) {
            while (pool[QsortListIndexBuf[i]].key < pivot) ++i;
            while (pool[QsortListIndexBuf[j]].key > pivot) --j;
            if (i <= j) {
                uint16_t swap = QsortListIndexBuf[i];
                QsortListIndexBuf[i] = QsortListIndexBuf[j];
                QsortListIndexBuf[j] = swap;
                ++i;
                --j;
            }
        }
        // The smaller part by recursion, the larger by the loop: the depth stays small.
        if (j - low < high - i) {
            quicksort(pool, low, j);
            low = i;
        } else {
            quicksort(pool, i, high);
            high = j;
        }
    }
}

}  // namespace

bool dfm_KeyListSetup(DfmListHeader* header, DfmListNode* pool, uint16_t capacity, uint16_t data_size,
                      void* data_area, DfmListParam* param) {
    if (header == nullptr || pool == nullptr || data_area == nullptr || param == nullptr) return false;
    *param = {header, pool, capacity, data_size, data_area};
    return true;
}

uint32_t dfm_KeyListInit(const DfmListParam* p) {
    DfmListHeader* h = p->header;
    h->pool = p->pool;
    h->head = h->tail = h->freeHead = DFM_LIST_INITDATA;
    h->allocated = 0;
    h->used = 0;
    h->capacity = p->capacity;
    h->dataSize = p->dataSize;
    dfm_KeyListResetCache(h);
    p->pool[0].data = p->dataArea;
    return DFM_ERR_OK;
}

uint32_t dfm_KeyListGetCount(const DfmListHeader* h, uint16_t* capacity, uint16_t* used) {
    if (h == nullptr || h->capacity == 0) return DFM_ERR_NOTINIT_LIST;
    if (capacity != nullptr) *capacity = h->capacity;
    if (used != nullptr) *used = h->used;
    return DFM_ERR_OK;
}

uint32_t dfm_KeyListAdd(DfmListHeader* h, uint32_t key, const void* data, uint16_t length, uint16_t* head,
                        uint16_t* tail, uint8_t mode, uint16_t* node_out) {
    uint16_t capacity = 0, used = 0;
    uint32_t r = dfm_KeyListGetCount(h, &capacity, &used);
    if (r != DFM_ERR_OK) return r;
    if (used >= capacity) return DFM_ERR_NOTFREE_LIST;
    DfmListNode* pool = h->pool;
    uint16_t node;
    if (h->allocated < capacity) {
        node = h->allocated++;
    } else {
        node = h->freeHead;
        if (node == DFM_LIST_INITDATA) return DFM_ERR_NOTFREE_LIST;
        h->freeHead = pool[node].next;
    }
    pool[node].key = key;
    pool[node].data = record_of(h, node);
    std::memcpy(pool[node].data, data, h->dataSize);

    uint16_t H = *head, T = *tail;
    if (H == DFM_LIST_INITDATA) {
        pool[node].prev = pool[node].next = node;
        *head = *tail = node;
    } else if (mode != DFM_LIST_ADD_SORTED) {
        link_after(pool, T, node);
        *tail = node;
    } else if (pool[H].key >= key) {
        link_before(pool, H, node);
        *head = node;
    } else if (pool[T].key <= key) {
        link_after(pool, T, node);
        *tail = node;
    } else {
        uint16_t t = T, hd = H;
        bool placed = false;
        // The ends are known to lie on either side of the key: step inward, then look.
        for (uint16_t step = 0; step < steps_half(length) && !placed; ++step) {
            t = pool[t].prev;
            hd = pool[hd].next;
            if (pool[t].key <= key) {
                link_after(pool, t, node);
                placed = true;
            } else if (pool[hd].key >= key) {
                link_before(pool, hd, node);
                placed = true;
            }
        }
        if (!placed) {  // a list that was not in order: append
            link_after(pool, T, node);
            *tail = node;
        }
    }
    ++h->used;
    if (node_out != nullptr) *node_out = node;
    return DFM_ERR_OK;
}

uint32_t dfm_KeyListModify(DfmListHeader* h, const void* data, uint16_t node) {
    if (h == nullptr || h->capacity == 0) return DFM_ERR_NOTINIT_LIST;
    if (node >= h->allocated || data == nullptr) return DFM_ERR_ARGUMENT;
    std::memcpy(record_of(h, node), data, h->dataSize);
    return DFM_ERR_OK;
}

uint32_t dfm_KeyListFind(DfmListHeader* h, uint32_t key, uint16_t length, uint16_t head, uint16_t tail,
                         uint16_t* node, void** data) {
    if (h == nullptr || h->capacity == 0) return DFM_ERR_NOTINIT_LIST;
    uint16_t found = node != nullptr ? *node : DFM_LIST_INITDATA;
    if (found == DFM_LIST_INITDATA) found = search(h, key, length, head, tail);
    if (found == DFM_LIST_INITDATA || found >= h->allocated) return DFM_ERR_NOT_KEYWORD;
    if (node != nullptr) *node = found;
    if (data != nullptr) *data = record_of(h, found);
    return DFM_ERR_OK;
}

uint32_t dfm_KeyListDelete(DfmListHeader* h, uint32_t key, uint16_t length, uint16_t* head, uint16_t* tail,
                           uint16_t* node) {
    uint16_t found = node != nullptr ? *node : DFM_LIST_INITDATA;
    uint32_t r = dfm_KeyListFind(h, key, length, *head, *tail, &found, nullptr);
    if (r != DFM_ERR_OK) return r;
    DfmListNode* pool = h->pool;
    uint16_t prev = pool[found].prev, next = pool[found].next;
    pool[prev].next = next;
    pool[next].prev = prev;
    if (*head == found && *tail == found) {
        *head = *tail = DFM_LIST_INITDATA;
    } else if (*head == found) {
        *head = next;
    } else if (*tail == found) {
        *tail = prev;
    }
    --h->used;
    pool[found].prev = DFM_LIST_INITDATA;
    pool[found].next = h->freeHead;
    pool[found].key = 0;
    h->freeHead = found;
    dfm_KeyListResetCache(h);
    if (node != nullptr) *node = found;
    return DFM_ERR_OK;
}

uint32_t dfm_KeyListGetKeys(DfmListHeader* h, uint32_t key, int16_t offset, uint16_t wanted, uint32_t* keys,
                            uint16_t* count) {
    if (h == nullptr || h->capacity == 0) return DFM_ERR_NOTINIT_LIST;
    uint16_t start = search(h, key, h->used, h->head, h->tail);
    if (start == DFM_LIST_INITDATA) return DFM_ERR_NOT_KEYWORD;
    DfmListNode* pool = h->pool;
    uint16_t node = start;
    int steps = offset >= 0 ? offset : -offset;
    for (int i = 0; i < steps; ++i) node = offset >= 0 ? pool[node].next : pool[node].prev;
    uint16_t n = 0;
    *count = 0;
    while (n < wanted) {
        keys[n++] = pool[node].key;
        *count = n;
        node = pool[node].next;
        if (node == start) break;
    }
    return DFM_ERR_OK;
}

uint32_t dfm_KeyListGetMinMax(const DfmListHeader* h, uint32_t* first, uint32_t* last) {
    if (h == nullptr || h->capacity == 0) return DFM_ERR_NOTINIT_LIST;
    if (h->head == DFM_LIST_INITDATA) return DFM_ERR_NOT_KEYWORD;
    if (first != nullptr) *first = h->pool[h->head].key;
    if (last != nullptr) *last = h->pool[h->tail].key;
    return DFM_ERR_OK;
}

void dfm_KeyListSort(DfmListNode* pool, uint16_t length, uint16_t* head, uint16_t* tail) {
    if (length == 0 || length > DFM_SORT_BUF_SIZE || *head == DFM_LIST_INITDATA) return;
    uint16_t node = *head;
    for (uint16_t i = 0; i < length; ++i) {
        QsortListIndexBuf[i] = node;
        node = pool[node].next;
    }
    quicksort(pool, 0, length - 1);
    for (uint16_t i = 0; i < length; ++i) {
        uint16_t n = QsortListIndexBuf[i];
        pool[n].next = QsortListIndexBuf[(i + 1) % length];
        pool[n].prev = QsortListIndexBuf[(i + length - 1) % length];
    }
    *head = QsortListIndexBuf[0];
    *tail = QsortListIndexBuf[length - 1];
}

void dfm_KeyListReleaseChain(DfmListHeader* h, uint16_t first, uint16_t last) {
    if (first == DFM_LIST_INITDATA || last == DFM_LIST_INITDATA) return;
    h->pool[last].next = h->freeHead;
    h->freeHead = first;
    dfm_KeyListResetCache(h);
}

void dfm_KeyListResetCache(DfmListHeader* h) {
    for (uint32_t& entry : h->cache) entry = kCacheEmpty;
}

void dfm_CopyListHeader(DfmListHeader* destination, const DfmListHeader* source) {
    std::memcpy(destination, source, sizeof(DfmListHeader));
}
