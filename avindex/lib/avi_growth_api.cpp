// The growth of the index files as the layers above ask for it: how many entry-area blocks
// and thumbnail slots a table of requests wants beyond what the files hold, the growth
// itself, and where the entry area begins in the property file and how long its header is.
#include "avindex/lib/avi_index_internal.h"

namespace {

// A request of the tables: an amount (bytes of property data, or thumbnails) and whether
// it counts (0: skipped).
struct AviGrowthPair {
    uint32_t amount;
    uint32_t enable;
};

const AviGrowthPair* avi_growth_pairs(const void* table) { return static_cast<const AviGrowthPair*>(table); }

// Up to this many counted requests in a table; a longer one is refused (12).
constexpr uint32_t kAviGrowthBatch = 16;

}  // namespace

uint32_t qmf_AviApi_GetPropExtendCount(qmf_AviIndex* index, uint32_t pairCount, const void* pairTable,
                                       uint32_t* blocksToAdd) {
    uint32_t r = avi_index_state(index, kAviStateUsable);
    if (r != 0) return r;
    if (blocksToAdd == nullptr || (pairTable == nullptr && pairCount != 0)) return QMF_AVI_ERR_BAD_ARGUMENT;
    const uint32_t d = index->db->blockDataSize;
    if (d == 0) return QMF_AVI_ERR_INTERNAL;
    // Each request's bytes as one run of whole blocks: what the area must hold on top of the
    // entries it has.
    const AviGrowthPair* pairs = avi_growth_pairs(pairTable);
    qmf_AviBlockGroup groups[kAviGrowthBatch];
    uint32_t n = 0;
    for (uint32_t i = 0; i < pairCount; ++i) {
        if (pairs[i].enable == 0 || pairs[i].amount == 0) continue;
        if (n == kAviGrowthBatch) return QMF_AVI_ERR_RANGE;
        groups[n++] = {static_cast<uint32_t>((uint64_t(pairs[i].amount) + d - 1) / d), 1};
    }
    uint32_t blocks = 0;
    r = qmf_AviDb_GetEntryAreaShortfall(index->db, n, groups, &blocks);
    if (r == 0) *blocksToAdd = blocks;
    return r;
}

uint32_t qmf_AviApi_ExtendPropFile(qmf_AviIndex* index, uint32_t blocksToAdd, uint32_t* blocksAdded) {
    return qmf_AviApi_ExtendEntryArea(index, blocksToAdd, blocksAdded);
}

uint32_t qmf_AviApi_GetThumbnailExtendCount(qmf_AviIndex* index, uint32_t thumbnailFileIndex, uint32_t pairCount,
                                            const void* pairTable, uint32_t* slotsToAdd) {
    uint32_t r = avi_index_state(index, kAviStateUsable);
    if (r != 0) return r;
    if (slotsToAdd == nullptr || (pairTable == nullptr && pairCount != 0)) return QMF_AVI_ERR_BAD_ARGUMENT;
    // An index without thumbnail files has none to grow.
    if (index->thumbState == kAviThumbNone) {
        *slotsToAdd = 0;
        return 0;
    }
    // One slot for each thumbnail.
    const AviGrowthPair* pairs = avi_growth_pairs(pairTable);
    qmf_AviBlockGroup groups[kAviGrowthBatch];
    uint32_t n = 0;
    for (uint32_t i = 0; i < pairCount; ++i) {
        if (pairs[i].enable == 0 || pairs[i].amount == 0) continue;
        if (n == kAviGrowthBatch) return QMF_AVI_ERR_RANGE;
        groups[n++] = {1, pairs[i].amount};
    }
    uint32_t slots = 0;
    r = qmf_AviApi_GetThumbnailAreaShortage(index, thumbnailFileIndex, n, groups, &slots);
    if (r == 0) *slotsToAdd = slots;
    return r;
}

uint32_t qmf_AviApi_ExtendThumbnailTable(qmf_AviIndex* index, uint32_t thumbnailFileIndex, uint32_t slotsToAdd,
                                         uint32_t* slotsAdded) {
    return qmf_AviApi_ExtendThumbnailArea(index, thumbnailFileIndex, slotsToAdd, slotsAdded);
}

uint32_t qmf_AviApi_GetPropFileBaseSize(qmf_AviIndex* index, uint32_t* size) {
    // The entry area's blocks follow the record section in the first property file.
    return qmf_AviApi_GetPropFileRecordCapacity(index, size);
}

uint32_t qmf_AviApi_GetThumbPictFileValue(qmf_AviIndex* index, uint32_t* value) {
    return qmf_AviApi_GetPropFileUsedLength(index, value);
}
