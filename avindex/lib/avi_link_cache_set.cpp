// The link-cache set on the host: the set hands out an entry per chain head, least
// recently used first, as on the camera, but an entry remembers no links: every lookup
// walks the chain's next-block fields from the head.
#include "avindex/lib/avi_lib.h"

namespace {

struct AviLinkEntry {
    uint32_t key;  // chain head held, 0 = free
    uint32_t use;
};

}  // namespace

struct qmf_AviLinkCacheSet {
    qmf_AviBlockFile* blocks;
    uint32_t clock;
    uint32_t count;
    AviLinkEntry* entries;
};

namespace {

void avi_link_acquire(qmf_AviLinkCacheSet* set, uint32_t head) {
    AviLinkEntry* taken = nullptr;
    for (uint32_t i = 0; i < set->count && taken == nullptr; ++i)
        if (set->entries[i].key == head) taken = &set->entries[i];
    if (taken == nullptr) {
        uint32_t least = 0xFFFFFFFFu;
        for (uint32_t i = 0; i < set->count; ++i) {
            AviLinkEntry& e = set->entries[i];
            if (e.key == 0) {
                taken = &e;
                break;
            }
            if (e.use <= least) {  // among equal stamps the later entry wins
                least = e.use;
                taken = &e;
            }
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
    *out = set;
    return 0;
}

uint32_t qmf_AviLinkCacheSet_Delete(qmf_AviLinkCacheSet* set) {
    if (set == nullptr) return 0;
    qmf_avi_Free(set->entries);
    qmf_avi_Free(set);
    return 0;
}

uint32_t qmf_AviLinkCacheSet_SetLink(qmf_AviLinkCacheSet* set, uint32_t head, uint32_t, uint32_t) {
    if (set == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    avi_link_acquire(set, head);
    return 0;  // the medium holds the link; nothing is remembered here
}

uint32_t qmf_AviLinkCacheSet_GetNth(qmf_AviLinkCacheSet* set, uint32_t head, uint32_t n, uint32_t* out) {
    if (set == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    avi_link_acquire(set, head);
    uint32_t block = head, total = 0;
    qmf_AviBlockFile_GetRecordCount(set->blocks, &total);
    // A chain never holds a block twice, so more steps than blocks means a damaged loop.
    for (uint32_t i = 0; i < n && block != 0; ++i) {
        if (i >= total) return QMF_AVI_ERR_MISSING;
        uint32_t r = qmf_AviBlockFile_ReadU32(set->blocks, block, kQmfAviNextBlockOffset, &block);
        if (r != 0) return r;
    }
    *out = block;
    return 0;
}

uint32_t qmf_AviLinkCacheSet_GetNthOrNext(qmf_AviLinkCacheSet* set, uint32_t head, uint32_t, uint32_t blockAtN,
                                          uint32_t* out) {
    if (set == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    avi_link_acquire(set, head);
    return qmf_AviBlockFile_ReadU32(set->blocks, blockAtN, kQmfAviNextBlockOffset, out);
}

uint32_t qmf_AviLinkCacheSet_Drop(qmf_AviLinkCacheSet* set, uint32_t head) {
    if (set == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    for (uint32_t i = 0; i < set->count; ++i)
        if (set->entries[i].key == head && head != 0) set->entries[i] = AviLinkEntry{0, 0};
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
