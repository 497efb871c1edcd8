// The link-cache set: a chain cache for each of a few recently used chain heads. A head
// already held keeps its entry; a new head takes a free entry, or the least recently used
// one (the later of equal stamps), whose cache is emptied first.
#include "avindex/lib/avi_lib.h"

namespace {

struct AviLinkEntry {
    uint32_t key;  // chain head held, 0 = free
    uint32_t use;  // last-use stamp
    qmf_AviChainCache* cache;
};

}  // namespace

struct qmf_AviLinkCacheSet {
    qmf_AviBlockFile* blocks;
    uint32_t clock;
    uint32_t count;
    AviLinkEntry* entries;
};

namespace {

uint32_t avi_link_acquire(qmf_AviLinkCacheSet* set, uint32_t head, qmf_AviChainCache** cache) {
    AviLinkEntry* taken = nullptr;
    for (uint32_t i = 0; i < set->count && taken == nullptr; ++i)
        if (set->entries[i].key == head) taken = &set->entries[i];
    if (taken == nullptr) {
        uint32_t least = 0xFFFFFFFFu;
        bool free = false;
        for (uint32_t i = 0; i < set->count; ++i) {
            AviLinkEntry& e = set->entries[i];
            if (e.key == 0) {
                taken = &e;
                free = true;
                break;
            }
            if (e.use <= least) {  // among equal stamps the later entry wins
                least = e.use;
                taken = &e;
            }
        }
        if (!free) {
            uint32_t r = qmf_AviChainCache_Reset(taken->cache);
            if (r != 0) return r;
        }
        taken->key = head;
    }
    taken->use = set->clock;
    if (set->clock == 0xFFFFFFFFu) {
        set->clock = 0x7FFFFFFFu;
        for (uint32_t i = 0; i < set->count; ++i) set->entries[i].use >>= 1;
    } else {
        ++set->clock;
    }
    *cache = taken->cache;
    return 0;
}

}  // namespace

uint32_t qmf_AviLinkCacheSet_New(qmf_AviBlockFile* blocks, uint32_t totalBytes, uint32_t count,
                                 qmf_AviLinkCacheSet** out) {
    if (out == nullptr || blocks == nullptr || count == 0 || totalBytes / count <= 3)
        return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviLinkCacheSet* set = static_cast<qmf_AviLinkCacheSet*>(qmf_avi_Calloc(sizeof(qmf_AviLinkCacheSet)));
    if (set == nullptr) return QMF_AVI_ERR_NO_MEMORY;
    if (uint64_t(count) * sizeof(AviLinkEntry) > 0xFFFFFFFFu) {
        qmf_avi_Free(set);
        return QMF_AVI_ERR_NO_MEMORY;
    }
    set->entries = static_cast<AviLinkEntry*>(qmf_avi_Calloc(static_cast<uint32_t>(count * sizeof(AviLinkEntry))));
    if (set->entries == nullptr) {
        qmf_avi_Free(set);
        return QMF_AVI_ERR_NO_MEMORY;
    }
    set->blocks = blocks;
    set->count = count;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t r = qmf_AviChainCache_New(blocks, totalBytes / count, &set->entries[i].cache);
        if (r != 0) {
            qmf_AviLinkCacheSet_Delete(set);
            return r;
        }
    }
    *out = set;
    return 0;
}

uint32_t qmf_AviLinkCacheSet_Delete(qmf_AviLinkCacheSet* set) {
    if (set == nullptr) return 0;
    for (uint32_t i = 0; i < set->count; ++i)
        if (set->entries[i].cache != nullptr) qmf_AviChainCache_Delete(set->entries[i].cache);
    qmf_avi_Free(set->entries);
    qmf_avi_Free(set);
    return 0;
}

uint32_t qmf_AviLinkCacheSet_SetLink(qmf_AviLinkCacheSet* set, uint32_t head, uint32_t position, uint32_t block) {
    if (set == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    qmf_AviChainCache* cache = nullptr;
    uint32_t r = avi_link_acquire(set, head, &cache);
    return r != 0 ? r : qmf_AviChainCache_SetLink(cache, head, position, block);
}

uint32_t qmf_AviLinkCacheSet_GetNth(qmf_AviLinkCacheSet* set, uint32_t head, uint32_t n, uint32_t* out) {
    if (set == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviChainCache* cache = nullptr;
    uint32_t r = avi_link_acquire(set, head, &cache);
    return r != 0 ? r : qmf_AviChainCache_GetBlock(cache, head, n, out);
}

uint32_t qmf_AviLinkCacheSet_GetNthOrNext(qmf_AviLinkCacheSet* set, uint32_t head, uint32_t n, uint32_t blockAtN,
                                          uint32_t* out) {
    if (set == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviChainCache* cache = nullptr;
    uint32_t r = avi_link_acquire(set, head, &cache);
    return r != 0 ? r : qmf_AviChainCache_GetNextBlock(cache, head, n, blockAtN, out);
}

uint32_t qmf_AviLinkCacheSet_Drop(qmf_AviLinkCacheSet* set, uint32_t head) {
    if (set == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    for (uint32_t i = 0; i < set->count; ++i)
        if (set->entries[i].key == head && head != 0) {
            set->entries[i].key = 0;
            set->entries[i].use = 0;
            return qmf_AviChainCache_Reset(set->entries[i].cache);
        }
    return 0;
}

uint32_t qmf_AviLinkCacheSet_Find(const qmf_AviLinkCacheSet* set, uint32_t head, int32_t* out) {
    if (set == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *out = -1;
    for (uint32_t i = 0; i < set->count; ++i)
        if (set->entries[i].key == head) {
            *out = static_cast<int32_t>(i);
            break;
        }
    return 0;
}
