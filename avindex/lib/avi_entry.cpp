// Entries of the database core as block chains: the header fields of entry-area blocks,
// allocation through the entry area's allocation map, growing and shrinking chains,
// freeing and deleting, and the attribute record read, written, opened and closed up as
// one byte stream over the chain's data parts.
#include <cstring>

#include "avindex/lib/avi_bytes.h"
#include "avindex/lib/avi_db_internal.h"

namespace {

constexpr uint32_t kAviBlockStateMask = 3;
constexpr uint32_t kAviThumbLinkOffset = 1;
constexpr uint32_t kAviExtLinkOffset = 5;
constexpr uint32_t kAviLinkFlagsOffset = 9;
constexpr uint8_t kAviExtLinkFlag = 1;
constexpr uint8_t kAviThumbLinkFlag = 2;
// Attribute record: allocated length at 0, used length at 4.
constexpr uint32_t kAviAttrAllocated = 0;
constexpr uint32_t kAviAttrUsed = 4;

uint32_t avi_entry_ready(const qmf_AviDb* db) {
    if (db == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    return db->entryBlocks == nullptr || db->chains == nullptr ? QMF_AVI_ERR_STATE : 0;
}

// A byte range the format fixes that the block file refuses is an internal failure.
uint32_t avi_entry_inside(uint32_t r) { return r == QMF_AVI_ERR_RANGE ? QMF_AVI_ERR_INTERNAL : r; }
uint32_t avi_entry_setter(uint32_t r) {
    return r == QMF_AVI_ERR_RANGE || r == QMF_AVI_ERR_RECORD_NUMBER ? QMF_AVI_ERR_INTERNAL : r;
}

// A block in use (head or continuation), else 16386. A setter reports the block file's
// own refusal of the number as 10.
uint32_t avi_entry_in_use(qmf_AviDb* db, uint32_t block, bool setter) {
    uint8_t b = 0;
    uint32_t r = qmf_AviBlockFile_Read(db->entryBlocks, block, 0, 1, &b);
    if (r != 0) return setter ? avi_entry_setter(r) : avi_entry_inside(r);
    uint32_t state = b & kAviBlockStateMask;
    return state == 1 || state == 2 ? 0 : QMF_AVI_ERR_RECORD_NUMBER;
}

// The allocated and used lengths of an entry's attribute record, read from its head
// block (16388 for no head block). A record that claims more than its chain can hold or
// a chain longer than the area is damage.
uint32_t avi_entry_lengths(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* allocated, uint32_t* used) {
    uint8_t b = 0;
    uint32_t r = qmf_AviBlockFile_Read(db->entryBlocks, entry, 0, 1, &b);
    if (r == QMF_AVI_ERR_RECORD_NUMBER || (r == 0 && (b & kAviBlockStateMask) != 1)) return QMF_AVI_ERR_PARENT_KIND;
    if (r == 0)
        r = qmf_AviBlockFile_ReadU32(db->entryBlocks, entry, kQmfAviBlockHeaderSize + kAviAttrAllocated, allocated);
    if (r == 0) r = qmf_AviBlockFile_ReadU32(db->entryBlocks, entry, kQmfAviBlockHeaderSize + kAviAttrUsed, used);
    if (r != 0) return avi_entry_inside(r);
    if (*used > *allocated || *allocated / db->blockDataSize > db->entryBlockCount) return QMF_AVI_ERR_MISSING;
    return 0;
}

uint32_t avi_entry_write_allocated(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t allocated) {
    return avi_entry_inside(
        qmf_AviBlockFile_WriteU32(db->entryBlocks, entry, kQmfAviBlockHeaderSize + kAviAttrAllocated, allocated));
}

// Moves n bytes between the buffer and the stream from position p on, without looking
// at the used length; piece by piece, one chain block at a time.
uint32_t avi_entry_move(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint32_t n, uint8_t* buffer, bool write) {
    const uint32_t d = db->blockDataSize;
    uint32_t index = p / d, offset = p % d, block = 0;
    uint32_t r = qmf_AviLinkCacheSet_GetNth(db->chains, entry, index, &block);
    while (r == 0 && n > 0) {
        if (block == 0) return QMF_AVI_ERR_MISSING;  // the chain ends before the stream does
        uint32_t piece = n < d - offset ? n : d - offset;
        r = write ? qmf_AviBlockFile_Write(db->entryBlocks, block, kQmfAviBlockHeaderSize + offset, piece, buffer)
                  : qmf_AviBlockFile_Read(db->entryBlocks, block, kQmfAviBlockHeaderSize + offset, piece, buffer);
        if (r == QMF_AVI_ERR_RECORD_NUMBER) return QMF_AVI_ERR_MISSING;  // a link out of the area
        if (r != 0) return avi_entry_inside(r);
        buffer += piece;
        n -= piece;
        offset = 0;
        if (n > 0) r = qmf_AviLinkCacheSet_GetNthOrNext(db->chains, entry, index++, block, &block);
    }
    return r == QMF_AVI_ERR_RECORD_NUMBER ? QMF_AVI_ERR_MISSING : r;
}

uint32_t avi_entry_high_water(qmf_AviDb* db, uint32_t* index, uint32_t* h) {
    uint32_t r = avi_db_find_record(db, kAviDbRecordEntryArea, index);
    return r != 0 ? r : avi_db_fixed(qmf_AviRecordFile_ReadU32(db->records, *index, kAviDbHighWaterOffset, h));
}

// Marks a run used in the map and keeps record 6's high-water block with it.
uint32_t avi_entry_mark(qmf_AviDb* db, uint32_t first, uint32_t n, bool used) {
    uint32_t changed = 0, high = 0, index = 0, h = 0;
    uint32_t r = used ? qmf_AviBitmap_SetRange(db->entryMap, first, first + n - 1, &changed, &high)
                      : qmf_AviBitmap_ClearRange(db->entryMap, first, first + n - 1, &changed, &high);
    if (r == 0 && changed) r = avi_entry_high_water(db, &index, &h);
    if (r == 0 && changed)
        r = avi_db_fixed(qmf_AviRecordFile_WriteU32(db->records, index, kAviDbHighWaterOffset, high));
    return r;
}

// Grows the entry area by n + h - T blocks, so that a run of n fits above the high-water
// block; 16391 when the capacity leaves fewer.
uint32_t avi_entry_grow_for(qmf_AviDb* db, uint32_t n) {
    uint32_t index = 0, h = 0;
    uint32_t r = avi_entry_high_water(db, &index, &h);
    if (r != 0) return r;
    uint64_t need = uint64_t(h) + n;
    // A map that finds no run below a high-water mark with room above it does not match
    // the area: growing would not help.
    if (need <= db->entryBlockCount || need - db->entryBlockCount > 0xFFFFFFFFu) return QMF_AVI_ERR_AREA_FULL;
    uint32_t k = static_cast<uint32_t>(need - db->entryBlockCount), added = 0;
    r = qmf_AviDb_GrowEntryArea(db, k, &added);
    if (r == 0 && added < k) r = QMF_AVI_ERR_AREA_FULL;
    return r;
}

// A run of n free blocks of the map, growing the area until there is one.
uint32_t avi_entry_find_run(qmf_AviDb* db, uint32_t n, uint32_t* first, uint32_t* beyond) {
    for (;;) {
        uint32_t r = qmf_AviBitmap_FindRun(db->entryMap, 1, n, first, beyond);
        if (r != 0 || *first != 0) return r;
        r = avi_entry_grow_for(db, n);
        if (r != 0) return r;
    }
}

// The map's bitmap lives in its own entry in this area: before it can cover more blocks
// the map entry's chain doubles (by blocks the map hands to itself), then the bitmap grows
// into the new blocks.
uint32_t avi_entry_grow_map(qmf_AviDb* db) {
    qmf_AviEntryId mapEntry = 0;
    uint32_t allocated = 0, used = 0, r = qmf_AviBitmap_GetEntry(db->entryMap, &mapEntry);
    if (r == 0) r = avi_entry_lengths(db, mapEntry, &allocated, &used);
    if (r != 0) return r;
    const uint32_t d = db->blockDataSize, m = allocated / d;
    if (m == 0) return QMF_AVI_ERR_MISSING;
    if (uint64_t(allocated) * 2 > 0xFFFFFFFFu) return QMF_AVI_ERR_AREA_FULL;
    uint32_t first = 0, beyond = 0, last = 0;
    r = avi_entry_find_run(db, m, &first, &beyond);
    if (r == 0) r = qmf_AviLinkCacheSet_GetNth(db->chains, mapEntry, m - 1, &last);
    if (r == 0 && last == 0) r = QMF_AVI_ERR_MISSING;
    if (r == 0) r = avi_entry_setter(qmf_AviBlockFile_WriteU32(db->entryBlocks, last, kQmfAviNextBlockOffset, first));
    if (r == 0) r = qmf_AviLinkCacheSet_SetLink(db->chains, mapEntry, m - 1, first);
    if (r == 0) r = qmf_AviDb_LinkBlockRun(db, mapEntry, m, first, m);
    if (r == 0) r = avi_entry_write_allocated(db, mapEntry, allocated * 2);
    if (r == 0) r = qmf_AviBitmap_Extend(db->entryMap, m * d);
    if (r == 0) r = avi_entry_mark(db, first, m, true);
    return r;
}

}  // namespace

// ---- block header -----------------------------------------------------------------------

uint32_t qmf_AviDb_GetNextBlock(qmf_AviDb* db, uint32_t block, uint32_t* next) {
    uint32_t r = avi_entry_ready(db);
    if (r != 0) return r;
    if (next == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    r = avi_entry_in_use(db, block, false);
    return r != 0 ? r
                  : avi_entry_inside(qmf_AviBlockFile_ReadU32(db->entryBlocks, block, kQmfAviNextBlockOffset, next));
}

uint32_t qmf_AviDb_SetNextBlock(qmf_AviDb* db, uint32_t block, uint32_t next) {
    uint32_t r = avi_entry_ready(db);
    if (r == 0) r = avi_entry_in_use(db, block, true);
    return r != 0 ? r
                  : avi_entry_setter(qmf_AviBlockFile_WriteU32(db->entryBlocks, block, kQmfAviNextBlockOffset, next));
}

uint32_t qmf_AviDb_GetLinkFlags(qmf_AviDb* db, uint32_t block, uint8_t* flags) {
    uint32_t r = avi_entry_ready(db);
    if (r != 0) return r;
    if (flags == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    r = avi_entry_in_use(db, block, false);
    return r != 0 ? r : avi_entry_inside(qmf_AviBlockFile_Read(db->entryBlocks, block, kAviLinkFlagsOffset, 1, flags));
}

uint32_t qmf_AviDb_SetLinkFlags(qmf_AviDb* db, uint32_t block, uint8_t flags) {
    uint32_t r = avi_entry_ready(db);
    if (r == 0) r = avi_entry_in_use(db, block, true);
    return r != 0 ? r
                  : avi_entry_setter(qmf_AviBlockFile_Write(db->entryBlocks, block, kAviLinkFlagsOffset, 1, &flags));
}

namespace {

uint32_t avi_entry_get_flag(qmf_AviDb* db, uint32_t block, uint8_t mask, uint32_t* out) {
    if (out == nullptr) return avi_entry_ready(db) != 0 ? avi_entry_ready(db) : QMF_AVI_ERR_BAD_ARGUMENT;
    uint8_t flags = 0;
    uint32_t r = qmf_AviDb_GetLinkFlags(db, block, &flags);
    if (r == 0) *out = (flags & mask) != 0;
    return r;
}

uint32_t avi_entry_set_flag(qmf_AviDb* db, uint32_t block, uint8_t mask, uint32_t value) {
    uint32_t r = avi_entry_ready(db);
    if (r != 0) return r;
    if (value > 1) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint8_t flags = 0;
    r = avi_entry_in_use(db, block, true);
    if (r == 0) r = avi_entry_setter(qmf_AviBlockFile_Read(db->entryBlocks, block, kAviLinkFlagsOffset, 1, &flags));
    flags = static_cast<uint8_t>(value ? flags | mask : flags & ~mask);
    if (r == 0) r = avi_entry_setter(qmf_AviBlockFile_Write(db->entryBlocks, block, kAviLinkFlagsOffset, 1, &flags));
    return r;
}

uint32_t avi_entry_get_link(qmf_AviDb* db, uint32_t block, uint32_t at, uint32_t* link) {
    uint32_t r = avi_entry_ready(db);
    if (r != 0) return r;
    if (link == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    r = avi_entry_in_use(db, block, false);
    return r != 0 ? r : avi_entry_inside(qmf_AviBlockFile_ReadU32(db->entryBlocks, block, at, link));
}

uint32_t avi_entry_set_link(qmf_AviDb* db, uint32_t block, uint32_t at, uint32_t link) {
    uint32_t r = avi_entry_ready(db);
    return r != 0 ? r : avi_entry_inside(qmf_AviBlockFile_WriteU32(db->entryBlocks, block, at, link));
}

}  // namespace

uint32_t qmf_AviDb_GetExtensionLinkFlag(qmf_AviDb* db, uint32_t block, uint32_t* out) {
    return avi_entry_get_flag(db, block, kAviExtLinkFlag, out);
}
uint32_t qmf_AviDb_GetThumbnailLinkFlag(qmf_AviDb* db, uint32_t block, uint32_t* out) {
    return avi_entry_get_flag(db, block, kAviThumbLinkFlag, out);
}
uint32_t qmf_AviDb_SetExtensionLinkFlag(qmf_AviDb* db, uint32_t block, uint32_t value) {
    return avi_entry_set_flag(db, block, kAviExtLinkFlag, value);
}
uint32_t qmf_AviDb_SetThumbnailLinkFlag(qmf_AviDb* db, uint32_t block, uint32_t value) {
    return avi_entry_set_flag(db, block, kAviThumbLinkFlag, value);
}
uint32_t qmf_AviDb_GetExtensionLink(qmf_AviDb* db, uint32_t block, uint32_t* link) {
    return avi_entry_get_link(db, block, kAviExtLinkOffset, link);
}
uint32_t qmf_AviDb_GetThumbnailLink(qmf_AviDb* db, uint32_t block, uint32_t* link) {
    return avi_entry_get_link(db, block, kAviThumbLinkOffset, link);
}
uint32_t qmf_AviDb_SetExtensionLink(qmf_AviDb* db, uint32_t block, uint32_t link) {
    return avi_entry_set_link(db, block, kAviExtLinkOffset, link);
}
uint32_t qmf_AviDb_SetThumbnailLink(qmf_AviDb* db, uint32_t block, uint32_t link) {
    return avi_entry_set_link(db, block, kAviThumbLinkOffset, link);
}

// ---- chains and allocation --------------------------------------------------------------

uint32_t qmf_AviDb_GetEntryBlockCount(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* count) {
    uint32_t r = avi_entry_ready(db);
    if (r != 0) return r;
    if (count == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t allocated = 0, used = 0;
    r = avi_entry_lengths(db, entry, &allocated, &used);
    if (r == 0) *count = allocated / db->blockDataSize;
    return r;
}

uint32_t qmf_AviDb_GetEntryBlockList(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t start, uint32_t count,
                                     uint32_t* blocks) {
    uint32_t total = 0, r = qmf_AviDb_GetEntryBlockCount(db, entry, &total);
    if (r != 0) return r;
    if (blocks == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    if (start >= total || uint64_t(start) + count > total) return QMF_AVI_ERR_RANGE;
    uint32_t block = 0;
    r = qmf_AviLinkCacheSet_GetNth(db->chains, entry, start, &block);
    for (uint32_t i = 0; r == 0 && i < count && block != 0; ++i) {
        blocks[i] = block;
        if (i + 1 < count) r = qmf_AviLinkCacheSet_GetNthOrNext(db->chains, entry, start + i, block, &block);
    }
    return r;
}

uint32_t qmf_AviDb_LinkBlockRun(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t chainIndex, uint32_t first, uint32_t n) {
    uint32_t r = avi_entry_ready(db);
    if (r != 0) return r;
    if (first == 0 || uint64_t(first) + n > uint64_t(db->entryBlockCount) + 1) return QMF_AVI_ERR_RECORD_NUMBER;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t b = first + i, next = i + 1 == n ? 0 : b + 1;
        r = qmf_AviDb_SetBlockState(db, b, uint64_t(chainIndex) + i == 0 ? 1 : 2);
        uint8_t flags = 0;
        if (r == 0) r = avi_entry_inside(qmf_AviBlockFile_Read(db->entryBlocks, b, kAviLinkFlagsOffset, 1, &flags));
        flags = static_cast<uint8_t>(flags & ~(kAviExtLinkFlag | kAviThumbLinkFlag));
        if (r == 0) r = avi_entry_inside(qmf_AviBlockFile_Write(db->entryBlocks, b, kAviLinkFlagsOffset, 1, &flags));
        if (r == 0) r = avi_entry_inside(qmf_AviBlockFile_WriteU32(db->entryBlocks, b, kQmfAviNextBlockOffset, next));
        if (r == 0) r = qmf_AviLinkCacheSet_SetLink(db->chains, entry, chainIndex + i, next);
        if (r != 0) return r;
    }
    return 0;
}

uint32_t qmf_AviDb_AllocateEntryBlocks(qmf_AviDb* db, uint32_t n, uint32_t* first) {
    uint32_t r = avi_entry_ready(db);
    if (r != 0) return r;
    if (first == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    if (n == 0) return 0;
    uint32_t index = 0, h = 0, map = 0;
    r = avi_entry_high_water(db, &index, &h);
    if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_ReadU32(db->records, index, kAviDbMapEntryOffset, &map));
    if (r != 0) return r;
    if (db->entryMap != nullptr) {
        for (;;) {
            uint32_t f = 0, beyond = 0;
            r = avi_entry_find_run(db, n, &f, &beyond);
            if (r == 0 && beyond) r = avi_entry_grow_map(db);
            if (r != 0) return r;
            if (beyond) continue;
            r = avi_entry_mark(db, f, n, true);
            if (r == 0) *first = f;
            return r;
        }
    }
    // A map named in record 6 but not opened: bump allocation would hand out used blocks.
    if (map != 0) return QMF_AVI_ERR_INTERNAL;
    if (uint64_t(h) + n > db->entryBlockCount) {
        r = avi_entry_grow_for(db, n);
        if (r != 0) return r;
    }
    r = avi_db_fixed(qmf_AviRecordFile_WriteU32(db->records, index, kAviDbHighWaterOffset, h + n));
    if (r == 0) *first = h + 1;
    return r;
}

uint32_t qmf_AviDb_AppendEntryBlocks(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t lastIndex, uint32_t lastBlock,
                                     uint32_t n) {
    uint32_t first = 0, r = qmf_AviDb_AllocateEntryBlocks(db, n, &first);
    if (r != 0 || n == 0) return r;
    r = avi_entry_setter(qmf_AviBlockFile_WriteU32(db->entryBlocks, lastBlock, kQmfAviNextBlockOffset, first));
    if (r == 0) r = qmf_AviLinkCacheSet_SetLink(db->chains, entry, lastIndex, first);
    if (r == 0) r = qmf_AviDb_LinkBlockRun(db, entry, lastIndex + 1, first, n);
    return r;
}

uint32_t qmf_AviDb_GrowEntryChain(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t wanted) {
    uint32_t r = avi_entry_ready(db);
    if (r != 0) return r;
    uint32_t allocated = 0, used = 0;
    r = avi_entry_lengths(db, entry, &allocated, &used);
    if (r != 0) return r;
    const uint32_t d = db->blockDataSize, c = allocated / d;
    if (c >= wanted) return 0;
    if (c == 0) return QMF_AVI_ERR_MISSING;
    uint64_t count = c;
    while (count < wanted) count *= 2;
    if (count * d > 0xFFFFFFFFu || count - c > db->areaCapacity) return QMF_AVI_ERR_AREA_FULL;
    uint32_t last = 0;
    r = qmf_AviLinkCacheSet_GetNth(db->chains, entry, (allocated - 1) / d, &last);
    if (r == 0 && last == 0) r = QMF_AVI_ERR_MISSING;
    if (r == 0) r = qmf_AviDb_AppendEntryBlocks(db, entry, (allocated - 1) / d, last, static_cast<uint32_t>(count - c));
    if (r == 0) r = avi_entry_write_allocated(db, entry, static_cast<uint32_t>(count * d));
    return r;
}

uint32_t qmf_AviDb_FreeEntryBlock(qmf_AviDb* db, uint32_t block) {
    uint32_t r = avi_entry_ready(db);
    if (r != 0) return r;
    // Without a map the block only becomes free: bump allocation never hands it out again.
    if (db->entryMap != nullptr) r = avi_entry_mark(db, block, 1, false);
    return r != 0 ? r : qmf_AviDb_SetBlockState(db, block, 0);
}

namespace {

// Whether a chain block still carries a thumbnail or extension block of its entry.
uint32_t avi_entry_carries(qmf_AviDb* db, uint32_t block, bool* carries) {
    uint8_t header[kQmfAviBlockHeaderSize];
    uint32_t r = avi_entry_inside(qmf_AviBlockFile_Read(db->entryBlocks, block, 0, sizeof header, header));
    if (r != 0) return r;
    auto link = [&](uint32_t at) { return avi_be32(header + at); };
    uint8_t flags = header[kAviLinkFlagsOffset];
    *carries = ((flags & kAviThumbLinkFlag) && link(kAviThumbLinkOffset) != 0) ||
               ((flags & kAviExtLinkFlag) && link(kAviExtLinkOffset) != 0);
    return 0;
}

// Gives back the thumbnail block (of the entry's area) and the extension block a chain
// block links to, while their flags say the links are in use.
uint32_t avi_entry_release_links(qmf_AviDb* db, uint32_t block, uint32_t thumbArea) {
    uint8_t header[kQmfAviBlockHeaderSize];
    uint32_t r = avi_entry_inside(qmf_AviBlockFile_Read(db->entryBlocks, block, 0, sizeof header, header));
    if (r != 0) return r;
    auto link = [&](uint32_t at) { return avi_be32(header + at); };
    const uint8_t flags = header[kAviLinkFlagsOffset];
    if ((flags & kAviThumbLinkFlag) && link(kAviThumbLinkOffset) != 0 && thumbArea != 0)
        r = avi_db_free_area_block(db, thumbArea, link(kAviThumbLinkOffset));
    if (r == 0 && (flags & kAviExtLinkFlag) && link(kAviExtLinkOffset) != 0)
        r = avi_db_free_area_block(db, 0, link(kAviExtLinkOffset));
    return r;
}

}  // namespace

uint32_t qmf_AviDb_ShrinkEntry(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t wanted) {
    uint32_t r = avi_entry_ready(db);
    if (r != 0) return r;
    if (wanted == 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t allocated = 0, used = 0;
    r = avi_entry_lengths(db, entry, &allocated, &used);
    if (r != 0) return r;
    const uint32_t d = db->blockDataSize, total = allocated / d;
    uint32_t kept = used == 0 ? 0 : (used - 1) / d + 1;
    if (kept < total) {
        uint32_t block = 0;
        r = qmf_AviLinkCacheSet_GetNth(db->chains, entry, kept, &block);
        for (bool carries = true; r == 0 && kept < total; ++kept) {
            if (block == 0) return QMF_AVI_ERR_MISSING;
            r = avi_entry_carries(db, block, &carries);
            if (r != 0 || !carries) break;
            if (kept + 1 < total) r = qmf_AviLinkCacheSet_GetNthOrNext(db->chains, entry, kept, block, &block);
        }
        if (r != 0) return r;
    }
    if (wanted < kept) wanted = kept;
    uint32_t h = total;
    while (h / 2 >= wanted && h / 2 > 0) h /= 2;
    if (h == total) return 0;
    uint32_t block = 0, tail = 0;
    r = qmf_AviLinkCacheSet_GetNth(db->chains, entry, h - 1, &tail);
    if (r == 0 && tail == 0) r = QMF_AVI_ERR_MISSING;
    if (r == 0) r = avi_entry_inside(qmf_AviBlockFile_ReadU32(db->entryBlocks, tail, kQmfAviNextBlockOffset, &block));
    for (uint32_t i = h; r == 0 && i < total; ++i) {
        if (block == 0 || block > db->entryBlockCount) return QMF_AVI_ERR_MISSING;
        uint32_t next = 0;
        if (i + 1 < total) r = qmf_AviLinkCacheSet_GetNthOrNext(db->chains, entry, i, block, &next);
        if (r == 0) r = qmf_AviDb_FreeEntryBlock(db, block);
        block = next;
    }
    if (r == 0) r = avi_entry_setter(qmf_AviBlockFile_WriteU32(db->entryBlocks, tail, kQmfAviNextBlockOffset, 0));
    if (r == 0) r = qmf_AviLinkCacheSet_SetLink(db->chains, entry, h - 1, 0);
    if (r == 0) r = avi_entry_write_allocated(db, entry, h * d);
    return r;
}

uint32_t qmf_AviDb_DeleteEntry(qmf_AviDb* db, qmf_AviEntryId entry) {
    uint32_t r = avi_entry_ready(db);
    if (r != 0) return r;
    uint32_t allocated = 0, used = 0;
    r = avi_entry_lengths(db, entry, &allocated, &used);
    if (r != 0) return r;
    // Each chain block gives back the thumbnail and extension blocks it links to, then
    // itself.
    uint16_t type = 0;
    r = avi_entry_inside(qmf_AviBlockFile_ReadU16(db->entryBlocks, entry, kQmfAviBlockHeaderSize + 8, &type));
    const uint32_t thumbArea = (type >> 8) & 0xFu;
    const uint32_t total = allocated / db->blockDataSize;
    uint32_t block = entry;
    for (uint32_t i = 0; r == 0 && i < total; ++i) {
        if (block == 0 || block > db->entryBlockCount) return QMF_AVI_ERR_MISSING;
        uint32_t next = 0;
        if (i + 1 < total) r = qmf_AviLinkCacheSet_GetNthOrNext(db->chains, entry, i, block, &next);
        if (r == 0) r = avi_entry_release_links(db, block, thumbArea);
        if (r == 0) r = qmf_AviDb_FreeEntryBlock(db, block);
        block = next;
    }
    if (r == 0) r = qmf_AviLinkCacheSet_Drop(db->chains, entry);
    return r == QMF_AVI_ERR_RECORD_NUMBER ? QMF_AVI_ERR_MISSING : r;
}

// ---- the attribute record stream --------------------------------------------------------

uint32_t qmf_AviDb_ReadEntryData(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint32_t n, void* out) {
    uint32_t r = avi_entry_ready(db);
    if (r != 0) return r;
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t allocated = 0, used = 0;
    r = avi_entry_lengths(db, entry, &allocated, &used);
    if (r != 0) return r;
    if (p >= used || uint64_t(p) + n > used) return QMF_AVI_ERR_RANGE;
    return n == 0 ? 0 : avi_entry_move(db, entry, p, n, static_cast<uint8_t*>(out), false);
}

uint32_t qmf_AviDb_WriteEntryData(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint32_t n, const void* bytes) {
    uint32_t r = avi_entry_ready(db);
    if (r != 0) return r;
    if (bytes == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t allocated = 0, used = 0;
    r = avi_entry_lengths(db, entry, &allocated, &used);
    if (r != 0) return r;
    if (p >= used || uint64_t(p) + n > used) return QMF_AVI_ERR_RANGE;
    // The move only reads from the buffer when writing.
    return n == 0 ? 0 : avi_entry_move(db, entry, p, n, static_cast<uint8_t*>(const_cast<void*>(bytes)), true);
}

uint32_t qmf_AviDb_ReadEntryU16(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint16_t* value) {
    if (value == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint8_t b[2];
    uint32_t r = qmf_AviDb_ReadEntryData(db, entry, p, 2, b);
    if (r == 0) *value = static_cast<uint16_t>(b[0] << 8 | b[1]);
    return r;
}

uint32_t qmf_AviDb_ReadEntryU32(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint32_t* value) {
    if (value == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint8_t b[4];
    uint32_t r = qmf_AviDb_ReadEntryData(db, entry, p, 4, b);
    if (r == 0) *value = avi_be32(b);
    return r;
}

uint32_t qmf_AviDb_WriteEntryU16(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint16_t value) {
    const uint8_t b[2] = {uint8_t(value >> 8), uint8_t(value)};
    return qmf_AviDb_WriteEntryData(db, entry, p, 2, b);
}

uint32_t qmf_AviDb_WriteEntryU32(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint32_t value) {
    const uint8_t b[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    return qmf_AviDb_WriteEntryData(db, entry, p, 4, b);
}

uint32_t qmf_AviDb_InsertEntryData(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint32_t n, const void* bytes) {
    uint32_t r = avi_entry_ready(db);
    if (r != 0) return r;
    if (bytes == nullptr && n != 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t allocated = 0, used = 0;
    r = avi_entry_lengths(db, entry, &allocated, &used);
    if (r != 0) return r;
    if (p > used) return QMF_AVI_ERR_RANGE;
    if (n == 0) return 0;
    const uint64_t grown = uint64_t(used) + n;
    if (grown > 0xFFFFFFFFu) return QMF_AVI_ERR_RANGE;
    const uint32_t d = db->blockDataSize;
    // The chain grows before the used length says the record is longer, so a refused
    // growth leaves a record whose used length its chain still holds.
    r = qmf_AviDb_GrowEntryChain(db, entry, static_cast<uint32_t>((grown - 1) / d + 1));
    if (r == 0)
        r = avi_entry_inside(qmf_AviBlockFile_WriteU32(db->entryBlocks, entry, kQmfAviBlockHeaderSize + kAviAttrUsed,
                                                       static_cast<uint32_t>(grown)));
    // Bytes from p to the old end move up by n, the last piece first.
    uint32_t source = used, target = static_cast<uint32_t>(grown);
    while (r == 0 && source > p) {
        uint32_t piece = source - p;
        uint32_t inSource = (source - 1) % d + 1, inTarget = (target - 1) % d + 1;
        if (piece > inSource) piece = inSource;
        if (piece > inTarget) piece = inTarget;
        r = avi_entry_move(db, entry, source - piece, piece, db->attrBuffer, false);
        if (r == 0) r = avi_entry_move(db, entry, target - piece, piece, db->attrBuffer, true);
        source -= piece;
        target -= piece;
    }
    if (r == 0) r = avi_entry_move(db, entry, p, n, static_cast<uint8_t*>(const_cast<void*>(bytes)), true);
    return r;
}

uint32_t qmf_AviDb_DeleteEntryData(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint32_t n) {
    uint32_t r = avi_entry_ready(db);
    if (r != 0) return r;
    uint32_t allocated = 0, used = 0;
    r = avi_entry_lengths(db, entry, &allocated, &used);
    if (r != 0) return r;
    if (p >= used || uint64_t(p) + n > used) return QMF_AVI_ERR_RANGE;
    if (n == 0) return 0;
    const uint32_t d = db->blockDataSize;
    uint32_t source = p + n, target = p;
    while (r == 0 && source < used) {
        uint32_t piece = used - source;
        if (piece > d - source % d) piece = d - source % d;
        if (piece > d - target % d) piece = d - target % d;
        r = avi_entry_move(db, entry, source, piece, db->attrBuffer, false);
        if (r == 0) r = avi_entry_move(db, entry, target, piece, db->attrBuffer, true);
        source += piece;
        target += piece;
    }
    if (r == 0)
        r = avi_entry_inside(
            qmf_AviBlockFile_WriteU32(db->entryBlocks, entry, kQmfAviBlockHeaderSize + kAviAttrUsed, used - n));
    return r;
}

// ---- the entry area's allocation map ----------------------------------------------------

uint32_t qmf_AviDb_CreateEntryAreaMap(qmf_AviDb* db, uint32_t blocks) {
    uint32_t r = avi_entry_ready(db);
    if (r != 0) return r;
    if (blocks == 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    if (db->entryMap != nullptr) return QMF_AVI_ERR_STATE;
    const uint64_t d = db->blockDataSize;
    if (d == 0) return QMF_AVI_ERR_INTERNAL;
    uint32_t index = 0, h = 0, existing = 0;
    r = avi_entry_high_water(db, &index, &h);
    if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_ReadU32(db->records, index, kAviDbMapEntryOffset, &existing));
    if (r != 0) return r;
    if (existing != 0) return QMF_AVI_ERR_STATE;
    // The bitmap's bytes: the map entry's blocks less its fixed part and one sub-record
    // header. It must cover every block handed out so far and the map entry's own.
    uint64_t m = blocks, c = m * d;
    if (c <= 22) return QMF_AVI_ERR_BAD_ARGUMENT;
    c -= 22;
    while (c * 8 < h + m) {
        if (int64_t(db->areaCapacity) - int64_t(h) - int64_t(m) < int64_t(m)) return QMF_AVI_ERR_AREA_FULL;
        c += d * m;
        m *= 2;
    }
    if (m > db->areaCapacity || m * d > 0xFFFFFFFFu) return QMF_AVI_ERR_AREA_FULL;
    qmf_AviEntryId mapEntry = 0;
    qmf_AviBitmap* map = nullptr;
    r = qmf_AviDb_CreateEntry(db, 0, kAviDbMapEntryKind, static_cast<uint32_t>(m), &mapEntry);
    if (r == 0) r = qmf_AviBitmap_New(db, kAviDbEntryMapWindow, &map);
    if (r == 0) r = qmf_AviBitmap_AddLimit(map, db->entryBlockCount);
    if (r == 0) r = qmf_AviBitmap_Create(map, mapEntry);
    if (r == 0) r = qmf_AviBitmap_Extend(map, static_cast<uint32_t>(c));
    if (r != 0) {
        qmf_AviBitmap_Delete(map);
        return r;
    }
    db->entryMap = map;
    // Everything handed out so far, the map entry's own blocks included, is in use.
    uint32_t first = 0;
    r = qmf_AviDb_AllocateEntryBlocks(db, h + static_cast<uint32_t>(m), &first);
    if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_WriteU32(db->records, index, kAviDbMapEntryOffset, mapEntry));
    return r;
}

uint32_t qmf_AviDb_OpenEntryAreaMap(qmf_AviDb* db) {
    uint32_t r = avi_entry_ready(db);
    if (r != 0) return r;
    if (db->entryMap != nullptr) return QMF_AVI_ERR_STATE;
    uint32_t index = 0, h = 0, mapEntry = 0;
    r = avi_db_find_record(db, kAviDbRecordEntryArea, &index);
    if (r == QMF_AVI_ERR_ABSENT) return 0;
    if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_ReadU32(db->records, index, kAviDbHighWaterOffset, &h));
    if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_ReadU32(db->records, index, kAviDbMapEntryOffset, &mapEntry));
    if (r != 0) return r;
    // Blocks are handed out below the high-water mark only: one past the area's files is a
    // damaged header, with a map or without (growing the area to it would write the medium
    // full of zeros).
    if (h > db->entryBlockCount) return QMF_AVI_ERR_MISSING;
    if (mapEntry == 0) return 0;
    qmf_AviBitmap* map = nullptr;
    r = qmf_AviBitmap_New(db, kAviDbEntryMapWindow, &map);
    if (r == 0) r = qmf_AviBitmap_AddLimit(map, db->entryBlockCount);
    if (r == 0) r = qmf_AviBitmap_Attach(map, mapEntry, h);
    if (r == QMF_AVI_ERR_ABSENT || r == QMF_AVI_ERR_PARENT_KIND) r = QMF_AVI_ERR_MISSING;  // no map where it says
    if (r != 0) {
        qmf_AviBitmap_Delete(map);
        return r;
    }
    db->entryMap = map;
    return 0;
}

uint32_t qmf_AviDb_GetEntryAreaShortfall(qmf_AviDb* db, uint32_t groupCount, const qmf_AviBlockGroup* groups,
                                         uint32_t* blocks) {
    uint32_t r = avi_entry_ready(db);
    if (r != 0) return r;
    if (blocks == nullptr || (groups == nullptr && groupCount != 0)) return QMF_AVI_ERR_BAD_ARGUMENT;
    *blocks = 0;
    // Without a map every block above the high-water mark is free: the runs go there.
    uint32_t index = 0, h = 0;
    r = avi_entry_high_water(db, &index, &h);
    if (r != 0) return r;
    uint64_t from = 1, left = 0;
    bool placing = true;
    for (uint32_t g = 0; g < groupCount; ++g) {
        for (uint32_t e = 0; e < groups[g].entryCount; ++e) {
            if (!placing) {
                left += groups[g].blocksPerEntry;
                continue;
            }
            uint32_t start = 0, beyond = 0;
            if (groups[g].blocksPerEntry == 0) continue;
            if (db->entryMap != nullptr) {
                if (from > 0xFFFFFFFFu) return QMF_AVI_ERR_AREA_FULL;
                r = qmf_AviBitmap_FindRun(db->entryMap, static_cast<uint32_t>(from), groups[g].blocksPerEntry, &start,
                                          &beyond);
                if (r != 0) return r;
            } else if ((from > h ? from : uint64_t(h) + 1) + groups[g].blocksPerEntry - 1 <= db->entryBlockCount) {
                start = static_cast<uint32_t>(from > h ? from : uint64_t(h) + 1);
            }
            if (start == 0) {
                placing = false;
                left += groups[g].blocksPerEntry;
                continue;
            }
            from = uint64_t(start) + groups[g].blocksPerEntry;
        }
    }
    if (placing) return 0;
    // Room in the file that takes the area's growth, above both the search and the mark.
    uint32_t fileBlocks = 0;
    uint16_t files = 0;
    r = avi_db_fixed(qmf_AviRecordFile_ReadU16(db->records, index, 12, &files));
    if (r != 0) return r;
    uint32_t file = db->entryAddedFiles < files ? db->entryAddedFiles : (files == 0 ? 0 : files - 1u);
    if (files != 0) r = avi_db_fixed(qmf_AviRecordFile_ReadU32(db->records, index, 14 + file * 16 + 12, &fileBlocks));
    if (r != 0) return r;
    uint64_t below = from - 1 > h ? from - 1 : h;
    int64_t room = int64_t(fileBlocks) - int64_t(below);
    if (room >= int64_t(left)) return 0;
    if (db->entryGrowth == 0) return QMF_AVI_ERR_INTERNAL;
    const uint64_t u = db->entryGrowth, need = uint64_t(int64_t(left) - room);
    uint64_t shortfall = (need + u - 1) / u * u;
    *blocks = shortfall > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(shortfall);
    return 0;
}
