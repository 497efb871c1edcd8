// The two byte streams an entry can carry outside the entry area, striped along its block
// chain: its extension data (keyed extension items, in the extension area) and its
// thumbnail data (a picture, in one of the thumbnail areas). Stream block i is the area
// block that chain block i links to.
#include <cstring>

#include "avindex/lib/avi_db_internal.h"

namespace {

constexpr uint32_t kAviStreamExtArea = 0;
constexpr uint32_t kAviExtDataHeader = 6;   // {u32 length, u16 item count}
constexpr uint32_t kAviThumbHeader = 4;     // {u32 length}
constexpr uint32_t kAviItemHeader = 10;     // {u16 length, u32 owner, u16 flag and type, u16 sub-type}
constexpr uint32_t kAviExtDataLimit = 0xFFFF;  // item positions are 16-bit
constexpr uint32_t kAviNoExtensionData = QMF_AVI_ERR_NO_STREAM;

// Which stream: the extension data, or the thumbnail data in area `area`.
struct AviStream {
    qmf_AviDb* db;
    qmf_AviEntryId entry;
    bool thumb;
    uint32_t area;
    AviThumbArea* place;
};

uint32_t avi_s_link(const AviStream& s, uint32_t block, uint32_t* link) {
    return s.thumb ? qmf_AviDb_GetThumbnailLink(s.db, block, link) : qmf_AviDb_GetExtensionLink(s.db, block, link);
}
uint32_t avi_s_set_link(const AviStream& s, uint32_t block, uint32_t link) {
    return s.thumb ? qmf_AviDb_SetThumbnailLink(s.db, block, link) : qmf_AviDb_SetExtensionLink(s.db, block, link);
}
uint32_t avi_s_flag(const AviStream& s, uint32_t block, uint32_t* flag) {
    return s.thumb ? qmf_AviDb_GetThumbnailLinkFlag(s.db, block, flag) : qmf_AviDb_GetExtensionLinkFlag(s.db, block, flag);
}
uint32_t avi_s_set_flag(const AviStream& s, uint32_t block, uint32_t flag) {
    return s.thumb ? qmf_AviDb_SetThumbnailLinkFlag(s.db, block, flag)
                   : qmf_AviDb_SetExtensionLinkFlag(s.db, block, flag);
}
uint32_t avi_s_allocate(const AviStream& s, uint32_t* block) {
    return s.thumb ? qmf_AviDb_AllocateThumbnailBlocks(s.db, s.area, 1, block)
                   : qmf_AviDb_AllocateExtensionBlocks(s.db, 1, block);
}

// The entry id names a head block.
uint32_t avi_s_head(qmf_AviDb* db, qmf_AviEntryId entry) {
    if (db == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (db->records == nullptr || db->entryBlocks == nullptr) return QMF_AVI_ERR_STATE;
    uint32_t state = 0, r = qmf_AviDb_GetBlockState(db, entry, &state);
    if (r == QMF_AVI_ERR_RECORD_NUMBER || (r == 0 && state != 1)) return QMF_AVI_ERR_PARENT_KIND;
    return r;
}

uint32_t avi_s_open_ext(qmf_AviDb* db, qmf_AviEntryId entry, AviStream* s) {
    uint32_t r = avi_s_head(db, entry);
    if (r != 0) return r;
    if (db->extArea == nullptr) return QMF_AVI_ERR_STATE;
    *s = AviStream{db, entry, false, kAviStreamExtArea, db->extArea};
    return 0;
}

uint32_t avi_s_area(qmf_AviDb* db, uint32_t area, AviThumbArea** place) {
    if (area == 0 || area > db->thumbCount) return QMF_AVI_ERR_RANGE;
    *place = db->thumbAreas[area - 1];
    return *place == nullptr ? QMF_AVI_ERR_STATE : 0;
}

// The thumbnail stream of the entry in its own area (the entry's thumbnail area number).
uint32_t avi_s_open_thumb(qmf_AviDb* db, qmf_AviEntryId entry, AviStream* s) {
    if (db == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (db->thumbAccess == 0) return QMF_AVI_ERR_NOT_USABLE;
    uint32_t r = avi_s_head(db, entry);
    uint8_t area = 0;
    if (r == 0) r = qmf_AviEa_GetThumbnailAreaNumber(db, entry, &area);
    if (r != 0) return r;
    *s = AviStream{db, entry, true, area, nullptr};
    // An entry without thumbnail data may name no area yet: the length reads 0 then.
    if (area != 0 && area <= db->thumbCount) s->place = db->thumbAreas[area - 1];
    return 0;
}

uint32_t avi_s_inside(uint32_t r) {
    // A link past the area, or a chain shorter than it should be, is damage.
    return r == QMF_AVI_ERR_RECORD_NUMBER ? QMF_AVI_ERR_MISSING : r;
}

// Moves n bytes between the buffer and stream positions p on, without looking at the
// stream's length; one area block at a time.
uint32_t avi_s_move(const AviStream& s, uint32_t p, uint32_t n, uint8_t* buffer, bool write) {
    if (n == 0) return 0;
    if (s.place == nullptr) return QMF_AVI_ERR_STATE;
    const uint32_t size = s.place->blockSize;
    if (size == 0) return QMF_AVI_ERR_INTERNAL;
    uint32_t index = p / size, offset = p % size, block = 0;
    uint32_t r = qmf_AviLinkCacheSet_GetNth(s.db->chains, s.entry, index, &block);
    while (r == 0 && n > 0) {
        if (block == 0) return QMF_AVI_ERR_MISSING;
        uint32_t link = 0;
        r = avi_s_link(s, block, &link);
        if (r != 0) break;
        if (link == 0) return QMF_AVI_ERR_MISSING;
        const uint32_t piece = n < size - offset ? n : size - offset;
        r = write ? qmf_AviBlockFile_Write(s.place->blocks, link, offset, piece, buffer)
                  : qmf_AviBlockFile_Read(s.place->blocks, link, offset, piece, buffer);
        if (r != 0) break;
        buffer += piece;
        n -= piece;
        offset = 0;
        if (n > 0) r = qmf_AviLinkCacheSet_GetNthOrNext(s.db->chains, s.entry, index++, block, &block);
    }
    return avi_s_inside(r);
}

uint32_t avi_s_read32(const AviStream& s, uint32_t p, uint32_t* v) {
    uint8_t b[4];
    uint32_t r = avi_s_move(s, p, 4, b, false);
    if (r == 0) *v = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    return r;
}
uint32_t avi_s_read16(const AviStream& s, uint32_t p, uint16_t* v) {
    uint8_t b[2];
    uint32_t r = avi_s_move(s, p, 2, b, false);
    if (r == 0) *v = static_cast<uint16_t>(b[0] << 8 | b[1]);
    return r;
}
uint32_t avi_s_write32(const AviStream& s, uint32_t p, uint32_t v) {
    uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    return avi_s_move(s, p, 4, b, true);
}
uint32_t avi_s_write16(const AviStream& s, uint32_t p, uint16_t v) {
    uint8_t b[2] = {uint8_t(v >> 8), uint8_t(v)};
    return avi_s_move(s, p, 2, b, true);
}

// The stream's length: 0 while the head block's link flag is clear.
uint32_t avi_s_length(const AviStream& s, uint32_t* length) {
    *length = 0;
    uint32_t flag = 0, r = avi_s_flag(s, s.entry, &flag);
    if (r != 0 || !flag) return avi_s_inside(r);
    if (s.place == nullptr) return QMF_AVI_ERR_MISSING;  // thumbnail links without an area
    return avi_s_read32(s, 0, length);
}

uint32_t avi_s_chain_count(const AviStream& s, uint32_t* count) {
    return qmf_AviDb_GetEntryBlockCount(s.db, s.entry, count);
}

// Releases the link of one chain block: the link and its flag cleared, the area block free.
uint32_t avi_s_release(const AviStream& s, uint32_t block) {
    uint32_t link = 0, r = avi_s_link(s, block, &link);
    if (r != 0 || link == 0) return avi_s_inside(r);
    if (s.thumb && (s.area == 0 || s.area > s.db->thumbCount)) return QMF_AVI_ERR_RANGE;
    r = avi_s_set_link(s, block, 0);
    if (r == 0) r = avi_s_set_flag(s, block, 0);
    return r != 0 ? r : avi_db_free_area_block(s.db, s.thumb ? s.area : kAviStreamExtArea, link);
}

// Releases the links of the chain blocks after chain index `keep` (all of them from index
// 0 when keep is -1), up to the chain's end; 16385 past the block count.
uint32_t avi_s_release_after(const AviStream& s, int64_t keep, bool stopAtNone) {
    uint32_t count = 0, r = avi_s_chain_count(s, &count);
    uint32_t block = 0;
    if (r == 0) r = qmf_AviLinkCacheSet_GetNth(s.db->chains, s.entry, static_cast<uint32_t>(keep + 1), &block);
    for (uint64_t i = static_cast<uint64_t>(keep + 1); r == 0 && block != 0; ++i) {
        if (i >= count) return QMF_AVI_ERR_MISSING;
        uint32_t link = 0;
        r = avi_s_link(s, block, &link);
        if (r != 0) break;
        if (link == 0 && stopAtNone) break;
        r = avi_s_release(s, block);
        if (r == 0) r = qmf_AviLinkCacheSet_GetNthOrNext(s.db->chains, s.entry, static_cast<uint32_t>(i), block, &block);
    }
    return avi_s_inside(r);
}

// Chain blocks [from, to) get an area block each where they have none, and their link
// flags; the links go into out (from its start) when asked for.
uint32_t avi_s_give_links(const AviStream& s, uint32_t from, uint32_t to, uint32_t* out) {
    uint32_t block = 0, r = from < to ? qmf_AviLinkCacheSet_GetNth(s.db->chains, s.entry, from, &block) : 0;
    for (uint32_t i = from; r == 0 && i < to; ++i) {
        if (block == 0) return QMF_AVI_ERR_MISSING;
        uint32_t link = 0;
        r = avi_s_link(s, block, &link);
        if (r == 0 && link == 0) r = avi_s_allocate(s, &link);
        if (r == 0) r = avi_s_set_link(s, block, link);
        if (r == 0) r = avi_s_set_flag(s, block, 1);
        if (r == 0 && out != nullptr) out[i - from] = link;
        if (r == 0 && i + 1 < to) r = qmf_AviLinkCacheSet_GetNthOrNext(s.db->chains, s.entry, i, block, &block);
    }
    return avi_s_inside(r);
}

uint32_t avi_s_insert(const AviStream& s, uint32_t p, uint32_t n, const uint8_t* bytes) {
    uint32_t length = 0, r = avi_s_length(s, &length);
    if (r != 0) return r;
    if (p > length) return QMF_AVI_ERR_RANGE;
    if (n == 0) return 0;
    if (bytes == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    const uint64_t grown = uint64_t(length) + n;
    if (grown > (s.thumb ? 0xFFFFFFFFull : kAviExtDataLimit)) return QMF_AVI_ERR_RANGE;
    const uint32_t size = s.place->blockSize;
    if (size == 0) return QMF_AVI_ERR_INTERNAL;
    r = avi_s_write32(s, 0, static_cast<uint32_t>(grown));
    const uint32_t d = static_cast<uint32_t>((grown - 1) / size + 1), e = length == 0 ? 0 : (length - 1) / size + 1;
    uint32_t chain = 0;
    if (r == 0) r = avi_s_chain_count(s, &chain);
    if (r == 0 && chain < d) r = qmf_AviDb_GrowEntryChain(s.db, s.entry, d);
    if (r == 0) r = avi_s_give_links(s, e, d, nullptr);
    // The bytes from p on move up by n, the last piece first.
    for (uint32_t end = length; r == 0 && end > p;) {
        const uint32_t piece = end - p < size ? end - p : size;
        r = avi_s_move(s, end - piece, piece, s.place->buffer, false);
        if (r == 0) r = avi_s_move(s, end - piece + n, piece, s.place->buffer, true);
        end -= piece;
    }
    return r != 0 ? avi_s_inside(r) : avi_s_move(s, p, n, const_cast<uint8_t*>(bytes), true);
}

uint32_t avi_s_delete(const AviStream& s, uint32_t p, uint32_t n) {
    uint32_t length = 0, r = avi_s_length(s, &length);
    if (r != 0) return r;
    if (p >= length || uint64_t(p) + n > length) return QMF_AVI_ERR_RANGE;
    if (n == 0) return 0;
    const uint32_t size = s.place->blockSize;
    for (uint32_t from = p + n; r == 0 && from < length;) {
        const uint32_t piece = length - from < size ? length - from : size;
        r = avi_s_move(s, from, piece, s.place->buffer, false);
        if (r == 0) r = avi_s_move(s, from - n, piece, s.place->buffer, true);
        from += piece;
    }
    const uint32_t left = length - n;
    if (r == 0) r = avi_s_write32(s, 0, left);
    if (r != 0) return r;
    return avi_s_release_after(s, left == 0 ? 0 : (left - 1) / size, false);
}

// Read and overwrite inside the length.
uint32_t avi_s_access(const AviStream& s, uint32_t p, uint32_t n, uint8_t* buffer, bool write) {
    uint32_t length = 0, r = avi_s_length(s, &length);
    if (r != 0) return r;
    if (p >= length || uint64_t(p) + n > length) return QMF_AVI_ERR_RANGE;
    if (n == 0) return 0;
    return buffer == nullptr ? QMF_AVI_ERR_BAD_ARGUMENT : avi_s_move(s, p, n, buffer, write);
}

// Counting the leading chain blocks with a link (and, for data, its flag).
uint32_t avi_s_count(const AviStream& s, bool needFlag, uint32_t* out) {
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *out = 0;
    uint32_t count = 0, block = 0, r = avi_s_chain_count(s, &count);
    if (r == 0) block = s.entry;
    for (uint32_t i = 0; r == 0 && i < count; ++i) {
        if (block == 0) return QMF_AVI_ERR_MISSING;
        uint32_t link = 0, flag = 1;
        r = avi_s_link(s, block, &link);
        if (r == 0 && needFlag) r = avi_s_flag(s, block, &flag);
        if (r != 0 || link == 0 || !flag) break;
        ++*out;
        if (i + 1 < count) r = qmf_AviLinkCacheSet_GetNthOrNext(s.db->chains, s.entry, i, block, &block);
    }
    return avi_s_inside(r);
}

uint32_t avi_s_list(const AviStream& s, uint32_t start, uint32_t count, uint32_t* out) {
    uint32_t m = 0, r = avi_s_count(s, false, &m);
    if (r != 0) return r;
    if (start >= m || uint64_t(start) + count > m) return QMF_AVI_ERR_RANGE;
    if (count == 0) return 0;
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t block = 0;
    r = qmf_AviLinkCacheSet_GetNth(s.db->chains, s.entry, start, &block);
    for (uint32_t i = 0; r == 0 && i < count; ++i) {
        if (block == 0) return QMF_AVI_ERR_MISSING;
        r = avi_s_link(s, block, &out[i]);
        if (r == 0 && out[i] == 0) r = QMF_AVI_ERR_INTERNAL;
        if (r == 0 && i + 1 < count)
            r = qmf_AviLinkCacheSet_GetNthOrNext(s.db->chains, s.entry, start + i, block, &block);
    }
    return avi_s_inside(r);
}

// Makes the head block's stream empty: a first area block with the header, and no links
// on the chain blocks after it.
uint32_t avi_s_create(const AviStream& s, const uint8_t* header, uint32_t headerLength) {
    uint32_t link = 0, count = 0, r = avi_s_chain_count(s, &count);
    if (r == 0) r = avi_s_link(s, s.entry, &link);
    if (r == 0 && link == 0) r = avi_s_allocate(s, &link);
    if (r == 0) r = avi_s_set_link(s, s.entry, link);
    if (r == 0) r = avi_s_set_flag(s, s.entry, 1);
    if (r == 0) r = avi_s_move(s, 0, headerLength, const_cast<uint8_t*>(header), true);
    return r != 0 ? avi_s_inside(r) : avi_s_release_after(s, 0, true);
}

// ---- extension items

struct AviItemKey {
    uint32_t owner;
    uint16_t type, subType;
};

AviItemKey avi_item_key(const qmf_AviExtKey* key) {
    return AviItemKey{key->owner, static_cast<uint16_t>(key->type & 0x7FFF), key->subType};
}

uint32_t avi_item_find(const AviStream& s, const AviItemKey& key, uint32_t* found, uint32_t* position,
                       uint32_t* itemLength) {
    *found = 0;
    uint32_t length = 0, r = avi_s_length(s, &length);
    if (r != 0) return r;
    if (length == 0) return kAviNoExtensionData;
    for (uint32_t p = kAviExtDataHeader; p < length;) {
        uint8_t h[kAviItemHeader];
        if (p + kAviItemHeader > length) return QMF_AVI_ERR_MISSING;
        r = avi_s_move(s, p, kAviItemHeader, h, false);
        if (r != 0) return r;
        const uint32_t l = uint32_t(h[0]) << 8 | h[1];
        if (l < kAviItemHeader || uint64_t(p) + l > length) return QMF_AVI_ERR_MISSING;
        const uint32_t owner = uint32_t(h[2]) << 24 | uint32_t(h[3]) << 16 | uint32_t(h[4]) << 8 | h[5];
        const uint16_t type = static_cast<uint16_t>((h[6] << 8 | h[7]) & 0x7FFF), sub = static_cast<uint16_t>(h[8] << 8 | h[9]);
        if (owner == key.owner && type == key.type && sub == key.subType) {
            *found = 1;
            *position = p;
            if (itemLength != nullptr) *itemLength = l;
            return 0;
        }
        p += l;
    }
    return 0;
}

uint32_t avi_item_present(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key, AviStream* s,
                          uint32_t* position, uint32_t* itemLength) {
    uint32_t r = avi_s_open_ext(db, entry, s);
    if (r != 0) return r;
    if (key == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t found = 0;
    r = avi_item_find(*s, avi_item_key(key), &found, position, itemLength);
    return r != 0 ? r : found ? 0 : QMF_AVI_ERR_ABSENT;
}

uint32_t avi_item_count_add(const AviStream& s, int32_t delta) {
    uint16_t count = 0;
    uint32_t r = avi_s_read16(s, 4, &count);
    return r != 0 ? r : avi_s_write16(s, 4, static_cast<uint16_t>(count + delta));
}

}  // namespace

// ---- extension data ------------------------------------------------------------------------

uint32_t qmf_AviDb_GetExtensionDataLength(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* length) {
    AviStream s{};
    uint32_t r = avi_s_open_ext(db, entry, &s);
    if (r != 0) return r;
    return length == nullptr ? QMF_AVI_ERR_BAD_ARGUMENT : avi_s_length(s, length);
}

uint32_t qmf_AviDb_CreateExtensionData(qmf_AviDb* db, qmf_AviEntryId entry) {
    AviStream s{};
    uint32_t r = avi_s_open_ext(db, entry, &s);
    const uint8_t header[kAviExtDataHeader] = {0, 0, 0, kAviExtDataHeader, 0, 0};
    return r != 0 ? r : avi_s_create(s, header, sizeof header);
}

uint32_t qmf_AviDb_ReadExtensionData(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint32_t n, void* out) {
    AviStream s{};
    uint32_t r = avi_s_open_ext(db, entry, &s);
    return r != 0 ? r : avi_s_access(s, p, n, static_cast<uint8_t*>(out), false);
}

uint32_t qmf_AviDb_WriteExtensionData(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint32_t n, const void* bytes) {
    AviStream s{};
    uint32_t r = avi_s_open_ext(db, entry, &s);
    return r != 0 ? r : avi_s_access(s, p, n, static_cast<uint8_t*>(const_cast<void*>(bytes)), true);
}

uint32_t qmf_AviDb_ReadExtensionU16(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint16_t* value) {
    uint8_t b[2];
    if (value == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t r = qmf_AviDb_ReadExtensionData(db, entry, p, 2, b);
    if (r == 0) *value = static_cast<uint16_t>(b[0] << 8 | b[1]);
    return r;
}

uint32_t qmf_AviDb_WriteExtensionU16(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint16_t value) {
    const uint8_t b[2] = {uint8_t(value >> 8), uint8_t(value)};
    return qmf_AviDb_WriteExtensionData(db, entry, p, 2, b);
}

uint32_t qmf_AviDb_InsertExtensionData(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint32_t n, const void* bytes) {
    AviStream s{};
    uint32_t r = avi_s_open_ext(db, entry, &s);
    return r != 0 ? r : avi_s_insert(s, p, n, static_cast<const uint8_t*>(bytes));
}

uint32_t qmf_AviDb_DeleteExtensionData(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint32_t n) {
    AviStream s{};
    uint32_t r = avi_s_open_ext(db, entry, &s);
    return r != 0 ? r : avi_s_delete(s, p, n);
}

uint32_t qmf_AviDb_ReleaseExtensionLink(qmf_AviDb* db, uint32_t block) {
    if (db == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    AviStream s{db, block, false, kAviStreamExtArea, db->extArea};
    return avi_s_release(s, block);
}

uint32_t qmf_AviDb_ReleaseEntryExtensionLinks(qmf_AviDb* db, qmf_AviEntryId entry) {
    AviStream s{};
    uint32_t r = avi_s_open_ext(db, entry, &s);
    return r != 0 ? r : avi_s_release_after(s, -1, true);
}

uint32_t qmf_AviDb_GetExtensionDataBlockCount(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* count) {
    AviStream s{};
    uint32_t r = avi_s_open_ext(db, entry, &s);
    return r != 0 ? r : avi_s_count(s, true, count);
}

uint32_t qmf_AviDb_GetExtensionBlockCount(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* count) {
    AviStream s{};
    uint32_t r = avi_s_open_ext(db, entry, &s);
    return r != 0 ? r : avi_s_count(s, false, count);
}

uint32_t qmf_AviDb_GetExtensionBlockList(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t start, uint32_t count,
                                         uint32_t* blocks) {
    AviStream s{};
    uint32_t r = avi_s_open_ext(db, entry, &s);
    return r != 0 ? r : avi_s_list(s, start, count, blocks);
}

// ---- extension items -----------------------------------------------------------------------

uint32_t qmf_AviDb_FindExtensionItem(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key, uint32_t* found,
                                     uint32_t* position) {
    AviStream s{};
    uint32_t r = avi_s_open_ext(db, entry, &s);
    if (r != 0) return r;
    if (key == nullptr || found == nullptr || position == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *position = 0;
    return avi_item_find(s, avi_item_key(key), found, position, nullptr);
}

uint32_t qmf_AviDb_HasExtensionItem(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key, uint32_t* found) {
    uint32_t position = 0;
    return qmf_AviDb_FindExtensionItem(db, entry, key, found, &position);
}

uint32_t qmf_AviDb_GetExtensionItemCount(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* count) {
    AviStream s{};
    uint32_t length = 0, r = avi_s_open_ext(db, entry, &s);
    if (r == 0 && count == nullptr) r = QMF_AVI_ERR_BAD_ARGUMENT;
    if (r == 0) r = avi_s_length(s, &length);
    if (r == 0 && length == 0) r = kAviNoExtensionData;
    uint16_t n = 0;
    if (r == 0) r = avi_s_read16(s, 4, &n);
    if (r == 0) *count = n;
    return r;
}

uint32_t qmf_AviDb_GetExtensionItemDataLength(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key,
                                              uint32_t* length) {
    AviStream s{};
    uint32_t p = 0, l = 0, r = avi_item_present(db, entry, key, &s, &p, &l);
    if (r == 0 && length == nullptr) r = QMF_AVI_ERR_BAD_ARGUMENT;
    if (r == 0) *length = l - kAviItemHeader;
    return r;
}

uint32_t qmf_AviDb_GetExtensionItemFlag(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key, uint32_t* flag) {
    AviStream s{};
    uint32_t p = 0, l = 0, r = avi_item_present(db, entry, key, &s, &p, &l);
    uint8_t b = 0;
    if (r == 0 && flag == nullptr) r = QMF_AVI_ERR_BAD_ARGUMENT;
    if (r == 0) r = avi_s_move(s, p + 6, 1, &b, false);
    if (r == 0) *flag = b >> 7;
    return r;
}

uint32_t qmf_AviDb_SetExtensionItemFlag(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key, uint32_t flag) {
    AviStream s{};
    uint32_t p = 0, l = 0, r = avi_item_present(db, entry, key, &s, &p, &l);
    uint8_t b = 0;
    if (r == 0) r = avi_s_move(s, p + 6, 1, &b, false);
    b = static_cast<uint8_t>(((flag & 1u) << 7) | (b & 0x7F));
    return r != 0 ? r : avi_s_move(s, p + 6, 1, &b, true);
}

uint32_t qmf_AviDb_ReadExtensionItem(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key, uint32_t a,
                                     uint32_t n, void* out) {
    AviStream s{};
    uint32_t p = 0, l = 0, r = avi_item_present(db, entry, key, &s, &p, &l);
    if (r != 0) return r;
    if (uint64_t(a) + kAviItemHeader >= l || uint64_t(a) + n + kAviItemHeader > l) return QMF_AVI_ERR_RANGE;
    if (n == 0) return 0;
    return out == nullptr ? QMF_AVI_ERR_BAD_ARGUMENT : avi_s_move(s, p + kAviItemHeader + a, n, static_cast<uint8_t*>(out), false);
}

uint32_t qmf_AviDb_WriteExtensionItem(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key, uint32_t a,
                                      uint32_t n, const void* bytes) {
    AviStream s{};
    uint32_t p = 0, l = 0, r = avi_item_present(db, entry, key, &s, &p, &l);
    if (r != 0) return r;
    if (uint64_t(a) + kAviItemHeader >= l || uint64_t(a) + n + kAviItemHeader > l) return QMF_AVI_ERR_RANGE;
    if (n == 0) return 0;
    return bytes == nullptr ? QMF_AVI_ERR_BAD_ARGUMENT
                            : avi_s_move(s, p + kAviItemHeader + a, n, static_cast<uint8_t*>(const_cast<void*>(bytes)), true);
}

uint32_t qmf_AviDb_InsertExtensionItemBytes(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key, uint32_t a,
                                            uint32_t n, const void* bytes) {
    AviStream s{};
    uint32_t p = 0, l = 0, r = avi_item_present(db, entry, key, &s, &p, &l);
    if (r != 0) return r;
    if (l < uint64_t(a) + kAviItemHeader) return QMF_AVI_ERR_RANGE;
    if (n == 0) return 0;
    if (uint64_t(l) + n > 0xFFFF) return QMF_AVI_ERR_RANGE;
    r = avi_s_insert(s, p + kAviItemHeader + a, n, static_cast<const uint8_t*>(bytes));
    return r != 0 ? r : avi_s_write16(s, p, static_cast<uint16_t>(l + n));
}

uint32_t qmf_AviDb_DeleteExtensionItemBytes(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key, uint32_t a,
                                            uint32_t n) {
    AviStream s{};
    uint32_t p = 0, l = 0, r = avi_item_present(db, entry, key, &s, &p, &l);
    if (r != 0) return r;
    if (uint64_t(a) + kAviItemHeader >= l || uint64_t(a) + n + kAviItemHeader > l) return QMF_AVI_ERR_RANGE;
    if (n == 0) return 0;
    r = avi_s_delete(s, p + kAviItemHeader + a, n);
    return r != 0 ? r : avi_s_write16(s, p, static_cast<uint16_t>(l - n));
}

uint32_t qmf_AviDb_DeleteExtensionItem(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key) {
    AviStream s{};
    uint32_t p = 0, l = 0, r = avi_item_present(db, entry, key, &s, &p, &l);
    if (r == 0) r = avi_s_delete(s, p, l);
    return r != 0 ? r : avi_item_count_add(s, -1);
}

uint32_t qmf_AviDb_AddExtensionItem(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key, uint32_t flag) {
    AviStream s{};
    uint32_t length = 0, r = avi_s_open_ext(db, entry, &s);
    if (r == 0 && key == nullptr) r = QMF_AVI_ERR_BAD_ARGUMENT;
    if (r == 0) r = avi_s_length(s, &length);
    if (r == 0 && length == 0) r = kAviNoExtensionData;
    if (r != 0) return r;
    const uint16_t type = static_cast<uint16_t>((key->type & 0x7FFF) | ((flag & 1u) << 15));
    const uint8_t h[kAviItemHeader] = {0, kAviItemHeader, uint8_t(key->owner >> 24), uint8_t(key->owner >> 16),
                                       uint8_t(key->owner >> 8), uint8_t(key->owner), uint8_t(type >> 8), uint8_t(type),
                                       uint8_t(key->subType >> 8), uint8_t(key->subType)};
    r = avi_s_insert(s, length, sizeof h, h);
    return r != 0 ? r : avi_item_count_add(s, 1);
}

uint32_t qmf_AviDb_GetExtensionItemList(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t first, uint32_t count,
                                        qmf_AviExtItemInfo* out) {
    AviStream s{};
    uint32_t length = 0, r = avi_s_open_ext(db, entry, &s);
    if (r == 0) r = avi_s_length(s, &length);
    if (r == 0 && length == 0) r = kAviNoExtensionData;
    uint16_t items = 0;
    if (r == 0) r = avi_s_read16(s, 4, &items);
    if (r != 0) return r;
    if (first >= items || uint64_t(first) + count > items) return QMF_AVI_ERR_RANGE;
    if (count == 0) return 0;
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t filled = 0;
    for (uint32_t p = kAviExtDataHeader, i = 0; p < length && filled < count; ++i) {
        uint8_t h[kAviItemHeader];
        if (p + kAviItemHeader > length) return QMF_AVI_ERR_MISSING;
        r = avi_s_move(s, p, kAviItemHeader, h, false);
        if (r != 0) return r;
        const uint32_t l = uint32_t(h[0]) << 8 | h[1];
        if (l < kAviItemHeader || uint64_t(p) + l > length) return QMF_AVI_ERR_MISSING;
        if (i >= first) {
            const uint16_t typeWord = static_cast<uint16_t>(h[6] << 8 | h[7]);
            out[filled++] = qmf_AviExtItemInfo{uint32_t(h[2]) << 24 | uint32_t(h[3]) << 16 | uint32_t(h[4]) << 8 | h[5],
                                               static_cast<uint16_t>(typeWord & 0x7FFF),
                                               static_cast<uint16_t>(h[8] << 8 | h[9]), uint32_t(typeWord >> 15),
                                               l - kAviItemHeader};
        }
        p += l;
    }
    return filled < count ? QMF_AVI_ERR_RANGE : 0;
}

// ---- thumbnail data ------------------------------------------------------------------------

uint32_t qmf_AviDb_GetThumbnailDataLength(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* length) {
    AviStream s{};
    uint32_t r = avi_s_open_thumb(db, entry, &s);
    if (r != 0) return r;
    return length == nullptr ? QMF_AVI_ERR_BAD_ARGUMENT : avi_s_length(s, length);
}

namespace {

uint32_t avi_thumb_open_data(qmf_AviDb* db, qmf_AviEntryId entry, AviStream* s, uint32_t* length) {
    uint32_t r = avi_s_open_thumb(db, entry, s);
    if (r == 0) r = avi_s_length(*s, length);
    return r != 0 ? r : *length == 0 ? kAviNoExtensionData : 0;
}

}  // namespace

uint32_t qmf_AviDb_GetThumbnailDataSize(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* size) {
    AviStream s{};
    uint32_t length = 0, r = avi_thumb_open_data(db, entry, &s, &length);
    if (r == 0 && size == nullptr) r = QMF_AVI_ERR_BAD_ARGUMENT;
    if (r == 0) *size = length < kAviThumbHeader ? 0 : length - kAviThumbHeader;
    return r;
}

uint32_t qmf_AviDb_ReadThumbnailData(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint32_t n, void* out) {
    AviStream s{};
    uint32_t length = 0, r = avi_thumb_open_data(db, entry, &s, &length);
    if (r != 0) return r;
    if (uint64_t(p) + kAviThumbHeader > 0xFFFFFFFFu) return QMF_AVI_ERR_RANGE;
    return avi_s_access(s, p + kAviThumbHeader, n, static_cast<uint8_t*>(out), false);
}

uint32_t qmf_AviDb_WriteThumbnailData(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint32_t n, const void* bytes) {
    AviStream s{};
    uint32_t length = 0, r = avi_thumb_open_data(db, entry, &s, &length);
    if (r != 0) return r;
    if (uint64_t(p) + kAviThumbHeader > 0xFFFFFFFFu) return QMF_AVI_ERR_RANGE;
    return avi_s_access(s, p + kAviThumbHeader, n, static_cast<uint8_t*>(const_cast<void*>(bytes)), true);
}

uint32_t qmf_AviDb_InsertThumbnailData(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint32_t n, const void* bytes) {
    AviStream s{};
    uint32_t length = 0, r = avi_thumb_open_data(db, entry, &s, &length);
    if (r != 0) return r;
    if (uint64_t(p) + kAviThumbHeader > length) return QMF_AVI_ERR_RANGE;
    return avi_s_insert(s, p + kAviThumbHeader, n, static_cast<const uint8_t*>(bytes));
}

uint32_t qmf_AviDb_DeleteThumbnailData(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint32_t n) {
    AviStream s{};
    uint32_t length = 0, r = avi_thumb_open_data(db, entry, &s, &length);
    if (r != 0) return r;
    if (uint64_t(p) + kAviThumbHeader > 0xFFFFFFFFu) return QMF_AVI_ERR_RANGE;
    return avi_s_delete(s, p + kAviThumbHeader, n);
}

uint32_t qmf_AviDb_CreateThumbnailData(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t area) {
    if (db == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (db->thumbAccess == 0) return QMF_AVI_ERR_NOT_USABLE;
    AviThumbArea* place = nullptr;
    uint32_t r = avi_s_head(db, entry);
    if (r == 0) r = avi_s_area(db, area, &place);
    if (r != 0) return r;
    AviStream s{db, entry, true, area, place};
    const uint8_t header[kAviThumbHeader] = {0, 0, 0, kAviThumbHeader};
    r = avi_s_create(s, header, sizeof header);
    return r != 0 ? r : qmf_AviEa_SetThumbnailAreaNumber(db, entry, static_cast<uint8_t>(area));
}

uint32_t qmf_AviDb_ReserveThumbnailBlocks(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t area, uint32_t n,
                                          uint32_t* blocks) {
    if (db == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (db->thumbAccess != 0) return QMF_AVI_ERR_NOT_USABLE;
    AviThumbArea* place = nullptr;
    uint32_t r = avi_s_head(db, entry);
    if (r == 0) r = avi_s_area(db, area, &place);
    if (r != 0) return r;
    if (blocks == nullptr && n != 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    AviStream s{db, entry, true, area, place};
    uint32_t chain = 0;
    r = avi_s_chain_count(s, &chain);
    if (r == 0 && chain < n) r = qmf_AviDb_GrowEntryChain(db, entry, n);
    if (r == 0) r = avi_s_give_links(s, 0, n, blocks);
    return r != 0 ? r : qmf_AviEa_SetThumbnailAreaNumber(db, entry, static_cast<uint8_t>(area));
}

uint32_t qmf_AviDb_ReleaseThumbnailLink(qmf_AviDb* db, uint32_t block, uint32_t area) {
    if (db == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    AviStream s{db, block, true, area, nullptr};
    return avi_s_release(s, block);
}

uint32_t qmf_AviDb_ReleaseEntryThumbnailLinks(qmf_AviDb* db, qmf_AviEntryId entry) {
    uint32_t r = avi_s_head(db, entry);
    uint8_t area = 0;
    if (r == 0) r = qmf_AviEa_GetThumbnailAreaNumber(db, entry, &area);
    if (r != 0) return r;
    AviStream s{db, entry, true, area, nullptr};
    return avi_s_release_after(s, -1, true);
}

namespace {

uint32_t avi_thumb_links(qmf_AviDb* db, qmf_AviEntryId entry, AviStream* s) {
    uint32_t r = avi_s_head(db, entry);
    uint8_t area = 0;
    if (r == 0) r = qmf_AviEa_GetThumbnailAreaNumber(db, entry, &area);
    *s = AviStream{db, entry, true, area, nullptr};
    return r;
}

}  // namespace

uint32_t qmf_AviDb_GetThumbnailDataBlockCount(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* count) {
    AviStream s{};
    uint32_t r = avi_thumb_links(db, entry, &s);
    return r != 0 ? r : avi_s_count(s, true, count);
}

uint32_t qmf_AviDb_GetThumbnailBlockCount(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* count) {
    AviStream s{};
    uint32_t r = avi_thumb_links(db, entry, &s);
    return r != 0 ? r : avi_s_count(s, false, count);
}

uint32_t qmf_AviDb_GetThumbnailBlockList(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t start, uint32_t count,
                                         uint32_t* blocks) {
    AviStream s{};
    uint32_t r = avi_thumb_links(db, entry, &s);
    return r != 0 ? r : avi_s_list(s, start, count, blocks);
}
