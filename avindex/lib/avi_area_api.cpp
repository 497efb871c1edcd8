// The index object's thumbnail data, extension items and area blocks: the sub-state
// checks, the core's "no such stream" (16390) turned into each operation's result, writes
// at an offset that fill a gap with zeros, and the areas' and chains' block queries.
#include <cstring>

#include "avindex/lib/avi_index_internal.h"

namespace {

constexpr uint8_t kAviAaThumbNone = 0x21, kAviAaThumbAll = 0x24, kAviAaExtNone = 0x31, kAviAaExtAll = 0x34;
constexpr uint32_t kAviAaZeroPiece = 32;

// State 18 with the thumbnail (or extension) files either absent or all attached.
uint32_t avi_aa_thumb(qmf_AviIndex* index) {
    uint32_t r = avi_index_state(index, kAviStateUsable);
    if (r != 0) return r;
    return index->thumbState == kAviAaThumbNone || index->thumbState == kAviAaThumbAll ? 0 : QMF_AVI_ERR_STATE;
}
uint32_t avi_aa_ext(qmf_AviIndex* index) {
    uint32_t r = avi_index_state(index, kAviStateUsable);
    if (r != 0) return r;
    return index->extState == kAviAaExtNone || index->extState == kAviAaExtAll ? 0 : QMF_AVI_ERR_STATE;
}

uint32_t avi_aa_no_data(uint32_t r, uint32_t as) { return r == QMF_AVI_ERR_NO_STREAM ? as : r; }

// Writes n bytes at o of a body of size s: overwrite what lies inside, zeros up to o when
// it lies beyond, then the rest appended.
template <typename Write, typename Insert>
uint32_t avi_aa_write_at(uint32_t s, uint32_t o, uint32_t n, const uint8_t* bytes, Write write, Insert insert) {
    if (n != 0 && bytes == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    if (uint64_t(o) + n > 0xFFFFFFFFu) return QMF_AVI_ERR_RANGE;
    uint32_t r = 0;
    if (o < s) {
        const uint32_t inside = n < s - o ? n : s - o;
        r = inside == 0 ? 0 : write(o, inside, bytes);
        if (r == 0 && inside < n) r = insert(s, n - inside, bytes + inside);
        return r;
    }
    static const uint8_t zeros[kAviAaZeroPiece] = {};
    for (uint32_t at = s; r == 0 && at < o;) {
        const uint32_t piece = o - at < kAviAaZeroPiece ? o - at : kAviAaZeroPiece;
        r = insert(at, piece, zeros);
        at += piece;
    }
    return r != 0 || n == 0 ? r : insert(o, n, bytes);
}

// The item's key and its flag (13 while set).
uint32_t avi_aa_item_open(qmf_AviIndex* index, qmf_AviEntryId entry, const qmf_AviExtKey* key, bool needClear) {
    uint32_t r = avi_aa_ext(index);
    if (r != 0) return r;
    if (key == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t flag = 0;
    r = avi_aa_no_data(qmf_AviDb_GetExtensionItemFlag(index->db, entry, key, &flag), QMF_AVI_ERR_ABSENT);
    return r != 0 ? r : needClear && flag ? QMF_AVI_ERR_NOT_USABLE : 0;
}

}  // namespace

// ---- thumbnail data --------------------------------------------------------------------------

uint32_t qmf_AviApi_GetThumbnailDataSize(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* size) {
    uint32_t r = avi_aa_thumb(index);
    if (r != 0) return r;
    if (size == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    r = qmf_AviDb_GetThumbnailDataSize(index->db, entry, size);
    if (r == QMF_AVI_ERR_NO_STREAM) *size = 0;
    return r == QMF_AVI_ERR_NO_STREAM ? 0 : r;
}

uint32_t qmf_AviApi_ReadThumbnailData(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t offset, uint32_t length,
                                      uint8_t* out) {
    uint32_t r = avi_aa_thumb(index);
    return r != 0 ? r : avi_aa_no_data(qmf_AviDb_ReadThumbnailData(index->db, entry, offset, length, out), QMF_AVI_ERR_RANGE);
}

uint32_t qmf_AviApi_WriteThumbnailData(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t offset, uint32_t length,
                                       const uint8_t* bytes) {
    uint32_t r = avi_aa_thumb(index), size = 0;
    if (r == 0) r = avi_aa_no_data(qmf_AviDb_GetThumbnailDataSize(index->db, entry, &size), QMF_AVI_ERR_ABSENT);
    if (r != 0) return r;
    qmf_AviDb* db = index->db;
    return avi_aa_write_at(
        size, offset, length, bytes,
        [&](uint32_t p, uint32_t n, const uint8_t* b) { return qmf_AviDb_WriteThumbnailData(db, entry, p, n, b); },
        [&](uint32_t p, uint32_t n, const uint8_t* b) { return qmf_AviDb_InsertThumbnailData(db, entry, p, n, b); });
}

uint32_t qmf_AviApi_CreateThumbnailData(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t area, uint32_t length,
                                        const uint8_t* bytes) {
    uint32_t r = avi_aa_thumb(index);
    if (r == 0) r = qmf_AviDb_CreateThumbnailData(index->db, entry, area);
    if (r == 0 && length != 0) r = qmf_AviDb_InsertThumbnailData(index->db, entry, 0, length, bytes);
    return r;
}

uint32_t qmf_AviApi_DeleteThumbnailData(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t offset, uint32_t length) {
    uint32_t r = avi_aa_thumb(index);
    return r != 0 ? r : avi_aa_no_data(qmf_AviDb_DeleteThumbnailData(index->db, entry, offset, length), QMF_AVI_ERR_ABSENT);
}

uint32_t qmf_AviApi_ExtendThumbnailArea(qmf_AviIndex* index, uint32_t area, uint32_t blocks, uint32_t* added) {
    uint32_t r = avi_aa_thumb(index);
    return r != 0 ? r : qmf_AviDb_GrowThumbnailArea(index->db, area, blocks, added);
}

uint32_t qmf_AviApi_GetThumbnailAreaShortage(qmf_AviIndex* index, uint32_t area, uint32_t pairCount,
                                             const qmf_AviBlockGroup* pairs, uint32_t* blocks) {
    uint32_t r = avi_aa_thumb(index);
    return r != 0 ? r : qmf_AviDb_GetThumbnailAreaShortage(index->db, area, pairCount, pairs, blocks);
}

uint32_t qmf_AviApi_ReserveEntryThumbnailBlocks(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t area, uint32_t n,
                                                uint32_t* blocks) {
    uint32_t r = avi_aa_thumb(index);
    return r != 0 ? r : qmf_AviDb_ReserveThumbnailBlocks(index->db, entry, area, n, blocks);
}

// ---- entry-area and chain blocks -------------------------------------------------------------

uint32_t qmf_AviApi_ExtendEntryArea(qmf_AviIndex* index, uint32_t blocks, uint32_t* added) {
    uint32_t r = avi_index_state(index, kAviStateUsable);
    return r != 0 ? r : qmf_AviDb_GrowEntryArea(index->db, blocks, added);
}

uint32_t qmf_AviApi_GetEntryAreaShortage(qmf_AviIndex* index, uint32_t pairCount, const qmf_AviBlockGroup* pairs,
                                         uint32_t* blocks) {
    uint32_t r = avi_index_state(index, kAviStateUsable);
    return r != 0 ? r : qmf_AviDb_GetEntryAreaShortfall(index->db, pairCount, pairs, blocks);
}

uint32_t qmf_AviApi_GetEntryExtensionBlockCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* count) {
    uint32_t r = avi_index_state(index, kAviStateUsable);
    return r != 0 ? r : qmf_AviDb_GetExtensionBlockCount(index->db, entry, count);
}

uint32_t qmf_AviApi_GetEntryExtensionDataBlockCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* count) {
    uint32_t r = avi_index_state(index, kAviStateUsable);
    return r != 0 ? r : qmf_AviDb_GetExtensionDataBlockCount(index->db, entry, count);
}

uint32_t qmf_AviApi_GetEntryExtensionBlockList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t start,
                                               uint32_t count, uint32_t* blocks) {
    uint32_t r = avi_index_state(index, kAviStateUsable);
    return r != 0 ? r : qmf_AviDb_GetExtensionBlockList(index->db, entry, start, count, blocks);
}

uint32_t qmf_AviApi_ReleaseEntryExtensionBlocks(qmf_AviIndex* index, qmf_AviEntryId entry) {
    uint32_t r = avi_index_state(index, kAviStateUsable);
    return r != 0 ? r : qmf_AviDb_ReleaseEntryExtensionLinks(index->db, entry);
}

uint32_t qmf_AviApi_GetEntryThumbnailBlockCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* count) {
    uint32_t r = avi_index_state(index, kAviStateUsable);
    return r != 0 ? r : qmf_AviDb_GetThumbnailBlockCount(index->db, entry, count);
}

uint32_t qmf_AviApi_GetEntryThumbnailDataBlockCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* count) {
    uint32_t r = avi_index_state(index, kAviStateUsable);
    return r != 0 ? r : qmf_AviDb_GetThumbnailDataBlockCount(index->db, entry, count);
}

uint32_t qmf_AviApi_GetEntryThumbnailBlockList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t start,
                                               uint32_t count, uint32_t* blocks) {
    uint32_t r = avi_index_state(index, kAviStateUsable);
    return r != 0 ? r : qmf_AviDb_GetThumbnailBlockList(index->db, entry, start, count, blocks);
}

uint32_t qmf_AviApi_ReleaseEntryThumbnailBlocks(qmf_AviIndex* index, qmf_AviEntryId entry) {
    uint32_t r = avi_index_state(index, kAviStateUsable);
    return r != 0 ? r : qmf_AviDb_ReleaseEntryThumbnailLinks(index->db, entry);
}

// ---- extension items -------------------------------------------------------------------------

uint32_t qmf_AviApi_GetExtensionItemCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t* count) {
    uint32_t r = avi_aa_ext(index), n = 0;
    if (r != 0) return r;
    if (count == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    r = qmf_AviDb_GetExtensionItemCount(index->db, entry, &n);
    if (r == QMF_AVI_ERR_NO_STREAM) r = 0, n = 0;
    if (r == 0) *count = static_cast<uint16_t>(n);
    return r;
}

uint32_t qmf_AviApi_GetExtensionItemKeyList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t start, uint32_t count,
                                            qmf_AviExtItemInfo* keys) {
    uint32_t r = avi_aa_ext(index);
    return r != 0 ? r : avi_aa_no_data(qmf_AviDb_GetExtensionItemList(index->db, entry, start, count, keys), QMF_AVI_ERR_RANGE);
}

uint32_t qmf_AviApi_GetExtensionItemFlag(qmf_AviIndex* index, qmf_AviEntryId entry, const qmf_AviExtKey* key,
                                         uint32_t* flag) {
    uint32_t r = avi_aa_ext(index);
    return r != 0 ? r : avi_aa_no_data(qmf_AviDb_GetExtensionItemFlag(index->db, entry, key, flag), QMF_AVI_ERR_ABSENT);
}

uint32_t qmf_AviApi_SetExtensionItemFlag(qmf_AviIndex* index, qmf_AviEntryId entry, const qmf_AviExtKey* key,
                                         uint32_t flag) {
    uint32_t r = avi_aa_ext(index);
    return r != 0 ? r : avi_aa_no_data(qmf_AviDb_SetExtensionItemFlag(index->db, entry, key, flag & 1u), QMF_AVI_ERR_ABSENT);
}

uint32_t qmf_AviApi_ReadExtensionItemData(qmf_AviIndex* index, qmf_AviEntryId entry, const qmf_AviExtKey* key,
                                          uint32_t offset, uint32_t length, uint8_t* out) {
    uint32_t r = avi_aa_ext(index);
    return r != 0 ? r
                  : avi_aa_no_data(qmf_AviDb_ReadExtensionItem(index->db, entry, key, offset, length, out),
                                   QMF_AVI_ERR_ABSENT);
}

uint32_t qmf_AviApi_WriteExtensionItemData(qmf_AviIndex* index, qmf_AviEntryId entry, const qmf_AviExtKey* key,
                                           uint32_t offset, uint16_t length, const uint8_t* bytes) {
    uint32_t r = avi_aa_item_open(index, entry, key, true), size = 0;
    if (r == 0) r = qmf_AviDb_GetExtensionItemDataLength(index->db, entry, key, &size);
    if (r != 0) return r;
    qmf_AviDb* db = index->db;
    return avi_aa_write_at(
        size, offset, length, bytes,
        [&](uint32_t p, uint32_t n, const uint8_t* b) { return qmf_AviDb_WriteExtensionItem(db, entry, key, p, n, b); },
        [&](uint32_t p, uint32_t n, const uint8_t* b) {
            return qmf_AviDb_InsertExtensionItemBytes(db, entry, key, p, n, b);
        });
}

uint32_t qmf_AviApi_DeleteExtensionItemBytes(qmf_AviIndex* index, qmf_AviEntryId entry, const qmf_AviExtKey* key,
                                             uint32_t offset, uint32_t length) {
    uint32_t r = avi_aa_item_open(index, entry, key, true);
    return r != 0 ? r : qmf_AviDb_DeleteExtensionItemBytes(index->db, entry, key, offset, length);
}

uint32_t qmf_AviApi_DeleteExtensionItem(qmf_AviIndex* index, qmf_AviEntryId entry, const qmf_AviExtKey* key) {
    uint32_t r = avi_aa_item_open(index, entry, key, true);
    if (r == QMF_AVI_ERR_ABSENT) return 0;  // nothing to remove
    return r != 0 ? r : qmf_AviDb_DeleteExtensionItem(index->db, entry, key);
}

uint32_t qmf_AviApi_SetExtensionItem(qmf_AviIndex* index, qmf_AviEntryId entry, const qmf_AviExtItemDescriptor* item,
                                     const uint8_t* bytes) {
    uint32_t r = avi_aa_ext(index);
    if (r != 0) return r;
    if (item == nullptr || (item->dataLength != 0 && bytes == nullptr)) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviDb* db = index->db;
    // Only a registered owner's items are kept.
    qmf_AviEntryId registry = 0;
    uint32_t known = 0, length = 0;
    r = qmf_AviApi_GetExtensionOwnerRegistry(index, &registry);
    if (r == 0 && registry == 0) r = QMF_AVI_ERR_NOT_REGISTERED;
    if (r == 0) r = qmf_AviPeda_TextItemOwnerExists(db, registry, item->key.owner, &known);
    if (r == 0 && !known) r = QMF_AVI_ERR_NOT_REGISTERED;
    if (r == 0) r = qmf_AviDb_GetExtensionDataLength(db, entry, &length);
    if (r == 0 && length == 0) r = qmf_AviDb_CreateExtensionData(db, entry);  // none yet
    uint32_t found = 0, at = 0, flag = 0, d = 0;
    const uint32_t n = item->dataLength;
    if (r == 0) r = qmf_AviDb_FindExtensionItem(db, entry, &item->key, &found, &at);
    if (r != 0) return r;
    if (!found) {
        r = qmf_AviDb_AddExtensionItem(db, entry, &item->key, item->key.flags & 1u);
        return r != 0 || n == 0 ? r : qmf_AviDb_InsertExtensionItemBytes(db, entry, &item->key, 0, n, bytes);
    }
    r = qmf_AviDb_GetExtensionItemFlag(db, entry, &item->key, &flag);
    if (r == 0 && flag) r = QMF_AVI_ERR_NOT_USABLE;
    if (r == 0) r = qmf_AviDb_GetExtensionItemDataLength(db, entry, &item->key, &d);
    if (r != 0) return r;
    const uint32_t common = n < d ? n : d;
    if (common != 0) r = qmf_AviDb_WriteExtensionItem(db, entry, &item->key, 0, common, bytes);
    if (r == 0 && n > d) r = qmf_AviDb_InsertExtensionItemBytes(db, entry, &item->key, d, n - d, bytes + d);
    if (r == 0 && n < d) r = qmf_AviDb_DeleteExtensionItemBytes(db, entry, &item->key, n, d - n);
    return r;
}
