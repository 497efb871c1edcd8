// The fields of an entry's attribute record and the walk over its sub-records. Field
// accessors check that the id names a head block; they do not look at the entry's class
// (their callers do). Sub-records run back to back from the fixed part to the used length.
#include "avindex/lib/avi_db_internal.h"

namespace {

constexpr uint32_t kAviSubHeader = 6;
constexpr uint16_t kAviLinkListTag = 257;
constexpr uint16_t kAviWordItemTag = 295;

// The entry check of every field accessor: 16388 for an id that is no head block.
uint32_t avi_ea_check(qmf_AviDb* db, qmf_AviEntryId entry) {
    uint32_t state = 0, r = qmf_AviDb_GetBlockState(db, entry, &state);
    if (r == QMF_AVI_ERR_RECORD_NUMBER || (r == 0 && state != 1)) return QMF_AVI_ERR_PARENT_KIND;
    return r;
}

uint32_t avi_ea_field(uint32_t r) { return r == QMF_AVI_ERR_RANGE ? QMF_AVI_ERR_INTERNAL : r; }

uint32_t avi_ea_get16(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t at, uint16_t* out) {
    if (out == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t r = avi_ea_check(db, entry);
    return r != 0 ? r : avi_ea_field(qmf_AviDb_ReadEntryU16(db, entry, at, out));
}
uint32_t avi_ea_get32(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t at, uint32_t* out) {
    if (out == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t r = avi_ea_check(db, entry);
    return r != 0 ? r : avi_ea_field(qmf_AviDb_ReadEntryU32(db, entry, at, out));
}
uint32_t avi_ea_set16(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t at, uint16_t value) {
    uint32_t r = avi_ea_check(db, entry);
    return r != 0 ? r : avi_ea_field(qmf_AviDb_WriteEntryU16(db, entry, at, value));
}
uint32_t avi_ea_set32(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t at, uint32_t value) {
    uint32_t r = avi_ea_check(db, entry);
    return r != 0 ? r : avi_ea_field(qmf_AviDb_WriteEntryU32(db, entry, at, value));
}
// Two u32 fields read or written as one operation, the first part first.
uint32_t avi_ea_get_pair(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t at, uint32_t* a, uint32_t* b) {
    uint32_t r = avi_ea_get32(db, entry, at, a);
    return r != 0 ? r : avi_ea_get32(db, entry, at + 4, b);
}
uint32_t avi_ea_set_pair(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t at, uint32_t a, uint32_t b) {
    uint32_t r = avi_ea_set32(db, entry, at, a);
    return r != 0 ? r : avi_ea_set32(db, entry, at + 4, b);
}

// A bit field of the attribute word: new word = (old AND keep) OR (value << shift).
uint32_t avi_ea_set_flag_bits(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t keep, uint32_t value, uint32_t shift) {
    uint16_t word = 0;
    uint32_t r = qmf_AviEa_GetContentFlagWord(db, entry, &word);
    if (r != 0) return r;
    r = qmf_AviEa_SetAttributeWord(db, entry, static_cast<uint16_t>((word & keep) | (value << shift)));
    return r == QMF_AVI_ERR_PARENT_KIND || r == QMF_AVI_ERR_ENTRY_TYPE ? QMF_AVI_ERR_INTERNAL : r;
}
uint32_t avi_ea_get_flag_bits(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t shift, uint16_t mask, uint16_t* out) {
    if (out == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint16_t word = 0;
    uint32_t r = qmf_AviEa_GetContentFlagWord(db, entry, &word);
    if (r == 0) *out = static_cast<uint16_t>((word >> shift) & mask);
    return r;
}

// A walk over the sub-records: the used length and the offset where sub-record 0 starts.
struct AviSubWalk {
    uint32_t used;
    uint32_t offset;
    uint32_t length;  // of the sub-record at offset, once read
    uint16_t tag;
};

uint32_t avi_ea_walk_start(qmf_AviDb* db, qmf_AviEntryId entry, AviSubWalk* w) {
    uint32_t fixed = 0, r = qmf_AviEa_GetUsedLength(db, entry, &w->used);
    if (r == 0) r = qmf_AviEa_GetFixedPartSize(db, entry, &fixed);
    w->offset = fixed;
    w->length = 0;
    return r;
}

// Reads the header of the sub-record at the walk's offset (which is below the used length).
uint32_t avi_ea_walk_read(qmf_AviDb* db, qmf_AviEntryId entry, AviSubWalk* w) {
    uint8_t h[kAviSubHeader];
    if (uint64_t(w->offset) + kAviSubHeader > w->used) return QMF_AVI_ERR_MISSING;
    uint32_t r = qmf_AviDb_ReadEntryData(db, entry, w->offset, kAviSubHeader, h);
    if (r != 0) return r;
    w->length = uint32_t(h[0]) << 24 | uint32_t(h[1]) << 16 | uint32_t(h[2]) << 8 | h[3];
    w->tag = static_cast<uint16_t>(h[4] << 8 | h[5]);
    if (w->length < kAviSubHeader || uint64_t(w->offset) + w->length > w->used) return QMF_AVI_ERR_MISSING;
    return 0;
}

// Offset and length of sub-record n.
uint32_t avi_ea_sub(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t n, AviSubWalk* w) {
    uint32_t r = avi_ea_walk_start(db, entry, w);
    for (uint32_t i = 0; r == 0; ++i) {
        if (w->offset >= w->used) return QMF_AVI_ERR_RANGE;
        r = avi_ea_walk_read(db, entry, w);
        if (r != 0 || i == n) return r;
        w->offset += w->length;
    }
    return r;
}

// The first sub-record with the tag (and, when key is 0..255, that first payload byte;
// key 256 + 16 asks for a high nibble of 1).
constexpr uint32_t kAviAnyKey = 0xFFFFFFFFu;
constexpr uint32_t kAviContentListKey = 0x100;
uint32_t avi_ea_find(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t tag, uint32_t key, uint32_t* found, uint32_t* index,
                     uint8_t* keyByte) {
    if (found == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    *found = 0;
    AviSubWalk w{};
    uint32_t r = avi_ea_walk_start(db, entry, &w);
    for (uint32_t i = 0; r == 0 && w.offset < w.used; ++i, w.offset += w.length) {
        r = avi_ea_walk_read(db, entry, &w);
        if (r != 0 || w.tag != tag) continue;
        uint8_t first = 0;
        if (key != kAviAnyKey) {
            if (w.length < kAviSubHeader + 2) return QMF_AVI_ERR_MISSING;
            r = qmf_AviDb_ReadEntryData(db, entry, w.offset + kAviSubHeader, 1, &first);
            if (r != 0) return r;
            bool match = key == kAviContentListKey ? (first >> 4) == 1 : first == key;
            if (!match) continue;
        }
        *found = 1;
        if (index != nullptr) *index = i;
        if (keyByte != nullptr) *keyByte = first;
        return 0;
    }
    return r;
}

// The attribute-record range of n payload bytes at p of sub-record index.
uint32_t avi_ea_payload(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t index, uint32_t p, uint32_t n, bool insert,
                        AviSubWalk* w) {
    uint32_t r = avi_ea_sub(db, entry, index, w);
    if (r != 0) return r;
    uint64_t start = uint64_t(p) + kAviSubHeader;
    if (insert ? start > w->length : (start >= w->length || start + n > w->length)) return QMF_AVI_ERR_RANGE;
    return 0;
}

}  // namespace

// ---- fields -----------------------------------------------------------------------------

uint32_t qmf_AviEa_GetAllocatedLength(qmf_AviDb* db, qmf_AviEntryId e, uint32_t* out) {
    return avi_ea_get32(db, e, 0, out);
}
uint32_t qmf_AviEa_GetUsedLength(qmf_AviDb* db, qmf_AviEntryId e, uint32_t* out) { return avi_ea_get32(db, e, 4, out); }
uint32_t qmf_AviEa_GetTypeWord(qmf_AviDb* db, qmf_AviEntryId e, uint16_t* out) { return avi_ea_get16(db, e, 8, out); }
uint32_t qmf_AviEa_SetTypeWord(qmf_AviDb* db, qmf_AviEntryId e, uint16_t v) { return avi_ea_set16(db, e, 8, v); }
uint32_t qmf_AviEa_GetParentEntry(qmf_AviDb* db, qmf_AviEntryId e, qmf_AviEntryId* out) {
    return avi_ea_get32(db, e, 10, out);
}
uint32_t qmf_AviEa_SetParentEntry(qmf_AviDb* db, qmf_AviEntryId e, qmf_AviEntryId v) {
    return avi_ea_set32(db, e, 10, v);
}
uint32_t qmf_AviEa_GetFolderAttributeWord(qmf_AviDb* db, qmf_AviEntryId e, uint16_t* out) {
    return avi_ea_get16(db, e, 14, out);
}
uint32_t qmf_AviEa_GetContentFlagWord(qmf_AviDb* db, qmf_AviEntryId e, uint16_t* out) {
    return avi_ea_get16(db, e, 14, out);
}
uint32_t qmf_AviEa_GetRegistryAttributeWord(qmf_AviDb* db, qmf_AviEntryId e, uint16_t* out) {
    return avi_ea_get16(db, e, 14, out);
}
uint32_t qmf_AviEa_GetAttachmentAttributeWord(qmf_AviDb* db, qmf_AviEntryId e, uint16_t* out) {
    return avi_ea_get16(db, e, 14, out);
}
uint32_t qmf_AviEa_SetAttributeWord(qmf_AviDb* db, qmf_AviEntryId e, uint16_t v) { return avi_ea_set16(db, e, 14, v); }
uint32_t qmf_AviEa_GetFolderCreationTime(qmf_AviDb* db, qmf_AviEntryId e, uint32_t* out) {
    return avi_ea_get32(db, e, 16, out);
}
uint32_t qmf_AviEa_GetContentCreationTime(qmf_AviDb* db, qmf_AviEntryId e, uint32_t* out) {
    return avi_ea_get32(db, e, 16, out);
}
uint32_t qmf_AviEa_GetAttachmentCreationTime(qmf_AviDb* db, qmf_AviEntryId e, uint32_t* out) {
    return avi_ea_get32(db, e, 16, out);
}
uint32_t qmf_AviEa_SetFolderCreationTime(qmf_AviDb* db, qmf_AviEntryId e, uint32_t v) {
    return avi_ea_set32(db, e, 16, v);
}
uint32_t qmf_AviEa_SetContentCreationTime(qmf_AviDb* db, qmf_AviEntryId e, uint32_t v) {
    return avi_ea_set32(db, e, 16, v);
}
uint32_t qmf_AviEa_SetAttachmentCreationTime(qmf_AviDb* db, qmf_AviEntryId e, uint32_t v) {
    return avi_ea_set32(db, e, 16, v);
}
uint32_t qmf_AviEa_GetFolderModificationTime(qmf_AviDb* db, qmf_AviEntryId e, uint32_t* out) {
    return avi_ea_get32(db, e, 20, out);
}
uint32_t qmf_AviEa_GetContentModificationTime(qmf_AviDb* db, qmf_AviEntryId e, uint32_t* out) {
    return avi_ea_get32(db, e, 20, out);
}
uint32_t qmf_AviEa_GetAttachmentModificationTime(qmf_AviDb* db, qmf_AviEntryId e, uint32_t* out) {
    return avi_ea_get32(db, e, 20, out);
}
uint32_t qmf_AviEa_SetFolderModificationTime(qmf_AviDb* db, qmf_AviEntryId e, uint32_t v) {
    return avi_ea_set32(db, e, 20, v);
}
uint32_t qmf_AviEa_SetContentModificationTime(qmf_AviDb* db, qmf_AviEntryId e, uint32_t v) {
    return avi_ea_set32(db, e, 20, v);
}
uint32_t qmf_AviEa_SetAttachmentModificationTime(qmf_AviDb* db, qmf_AviEntryId e, uint32_t v) {
    return avi_ea_set32(db, e, 20, v);
}
uint32_t qmf_AviEa_GetDuration(qmf_AviDb* db, qmf_AviEntryId e, uint32_t* duration, uint32_t* pts) {
    return avi_ea_get_pair(db, e, 24, duration, pts);
}
uint32_t qmf_AviEa_SetDuration(qmf_AviDb* db, qmf_AviEntryId e, uint32_t duration, uint32_t pts) {
    return avi_ea_set_pair(db, e, 24, duration, pts);
}
uint32_t qmf_AviEa_GetWord32(qmf_AviDb* db, qmf_AviEntryId e, uint32_t* out) { return avi_ea_get32(db, e, 32, out); }
uint32_t qmf_AviEa_SetWord32(qmf_AviDb* db, qmf_AviEntryId e, uint32_t v) { return avi_ea_set32(db, e, 32, v); }
uint32_t qmf_AviEa_GetRecordNumber(qmf_AviDb* db, qmf_AviEntryId e, uint16_t* out) {
    return avi_ea_get16(db, e, 36, out);
}
uint32_t qmf_AviEa_SetRecordNumber(qmf_AviDb* db, qmf_AviEntryId e, uint16_t v) { return avi_ea_set16(db, e, 36, v); }
uint32_t qmf_AviEa_GetSerialNumber(qmf_AviDb* db, qmf_AviEntryId e, uint32_t* high, uint32_t* low) {
    return avi_ea_get_pair(db, e, 38, high, low);
}
uint32_t qmf_AviEa_SetSerialNumber(qmf_AviDb* db, qmf_AviEntryId e, uint32_t high, uint32_t low) {
    return avi_ea_set_pair(db, e, 38, high, low);
}
uint32_t qmf_AviEa_GetWord46(qmf_AviDb* db, qmf_AviEntryId e, uint32_t* out) { return avi_ea_get32(db, e, 46, out); }
uint32_t qmf_AviEa_SetWord46(qmf_AviDb* db, qmf_AviEntryId e, uint32_t v) { return avi_ea_set32(db, e, 46, v); }
uint32_t qmf_AviEa_GetWord50(qmf_AviDb* db, qmf_AviEntryId e, uint32_t* out) { return avi_ea_get32(db, e, 50, out); }
uint32_t qmf_AviEa_SetWord50(qmf_AviDb* db, qmf_AviEntryId e, uint32_t v) { return avi_ea_set32(db, e, 50, v); }

uint32_t qmf_AviEa_GetStringData(qmf_AviDb* db, qmf_AviEntryId e, uint8_t* id, uint8_t* data21) {
    if (id == nullptr || data21 == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t r = avi_ea_check(db, e);
    if (r == 0) r = avi_ea_field(qmf_AviDb_ReadEntryData(db, e, 54, 1, id));
    if (r == 0) r = avi_ea_field(qmf_AviDb_ReadEntryData(db, e, 55, 21, data21));
    return r;
}
uint32_t qmf_AviEa_SetStringData(qmf_AviDb* db, qmf_AviEntryId e, uint8_t id, const uint8_t* data21) {
    if (data21 == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t r = avi_ea_check(db, e);
    if (r == 0) r = avi_ea_field(qmf_AviDb_WriteEntryData(db, e, 54, 1, &id));
    if (r == 0) r = avi_ea_field(qmf_AviDb_WriteEntryData(db, e, 55, 21, data21));
    return r;
}

uint32_t qmf_AviEa_GetEntryKind(qmf_AviDb* db, qmf_AviEntryId e, uint8_t* out) {
    if (out == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint16_t word = 0;
    uint32_t r = qmf_AviEa_GetTypeWord(db, e, &word);
    if (r == 0) *out = static_cast<uint8_t>(word);
    return r;
}
uint32_t qmf_AviEa_GetEntryClass(qmf_AviDb* db, qmf_AviEntryId e, uint8_t* out) {
    uint8_t kind = 0;
    uint32_t r = qmf_AviEa_GetEntryKind(db, e, out == nullptr ? nullptr : &kind);
    if (r == 0) *out = static_cast<uint8_t>(kind >> 4);
    return r;
}
uint32_t qmf_AviEa_GetThumbnailAreaNumber(qmf_AviDb* db, qmf_AviEntryId e, uint8_t* out) {
    if (out == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint16_t word = 0;
    uint32_t r = qmf_AviEa_GetTypeWord(db, e, &word);
    if (r == 0) *out = static_cast<uint8_t>((word >> 8) & 0xFu);
    return r;
}
uint32_t qmf_AviEa_SetThumbnailAreaNumber(qmf_AviDb* db, qmf_AviEntryId e, uint8_t n) {
    uint16_t word = 0;
    uint32_t r = qmf_AviEa_GetTypeWord(db, e, &word);
    if (r != 0) return r;
    r = qmf_AviEa_SetTypeWord(db, e, static_cast<uint16_t>((word & 0xF0FFu) | (uint32_t(n) << 8)));
    return r == QMF_AVI_ERR_PARENT_KIND ? QMF_AVI_ERR_INTERNAL : r;
}
uint32_t qmf_AviEa_GetFolderCode(qmf_AviDb* db, qmf_AviEntryId e, uint8_t* out) {
    if (out == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint16_t word = 0;
    uint32_t r = qmf_AviEa_GetFolderAttributeWord(db, e, &word);
    if (r == 0) *out = static_cast<uint8_t>(word);
    return r;
}
uint32_t qmf_AviEa_SetFolderCode(qmf_AviDb* db, qmf_AviEntryId e, uint8_t code) {
    uint16_t word = 0;
    uint32_t r = qmf_AviEa_GetFolderAttributeWord(db, e, &word);
    if (r == QMF_AVI_ERR_RECORD_NUMBER) return QMF_AVI_ERR_INTERNAL;
    if (r != 0) return r;
    r = qmf_AviEa_SetAttributeWord(db, e, static_cast<uint16_t>(code | (word & 0xFF00u)));
    bool refused = r == QMF_AVI_ERR_RECORD_NUMBER || r == QMF_AVI_ERR_PARENT_KIND || r == QMF_AVI_ERR_ENTRY_TYPE ||
                   r == QMF_AVI_ERR_RANGE;
    return refused ? QMF_AVI_ERR_INTERNAL : r;
}
uint32_t qmf_AviEa_GetContentFlagNibble(qmf_AviDb* db, qmf_AviEntryId e, uint16_t* out) {
    return avi_ea_get_flag_bits(db, e, 0, 0xF, out);
}
uint32_t qmf_AviEa_SetContentFlagNibble(qmf_AviDb* db, qmf_AviEntryId e, uint32_t v) {
    return avi_ea_set_flag_bits(db, e, 0xFFF0, v, 0);
}
uint32_t qmf_AviEa_GetContentFlagBit4(qmf_AviDb* db, qmf_AviEntryId e, uint16_t* out) {
    return avi_ea_get_flag_bits(db, e, 4, 1, out);
}
uint32_t qmf_AviEa_SetContentFlagBit4(qmf_AviDb* db, qmf_AviEntryId e, uint32_t f) {
    return avi_ea_set_flag_bits(db, e, 0xFFEF, f != 0, 4);
}
uint32_t qmf_AviEa_GetContentFlagBits6(qmf_AviDb* db, qmf_AviEntryId e, uint16_t* out) {
    return avi_ea_get_flag_bits(db, e, 6, 3, out);
}
uint32_t qmf_AviEa_SetContentFlagBits6(qmf_AviDb* db, qmf_AviEntryId e, uint32_t v) {
    return avi_ea_set_flag_bits(db, e, 0xFF3F, v, 6);
}
uint32_t qmf_AviEa_GetContentFlagBit14(qmf_AviDb* db, qmf_AviEntryId e, uint16_t* out) {
    return avi_ea_get_flag_bits(db, e, 14, 1, out);
}
uint32_t qmf_AviEa_SetContentFlagBit14(qmf_AviDb* db, qmf_AviEntryId e, uint32_t v) {
    return avi_ea_set_flag_bits(db, e, 0xBFFF, v, 14);
}
uint32_t qmf_AviEa_GetContentFlagBit15(qmf_AviDb* db, qmf_AviEntryId e, uint16_t* out) {
    return avi_ea_get_flag_bits(db, e, 15, 1, out);
}
uint32_t qmf_AviEa_SetContentFlagBit15(qmf_AviDb* db, qmf_AviEntryId e, uint32_t v) {
    return avi_ea_set_flag_bits(db, e, 0x7FFF, v, 15);
}

uint32_t qmf_AviEa_CheckEntry(qmf_AviDb* db, qmf_AviEntryId e, uint32_t* valid, uint8_t* kind) {
    if (db == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (valid == nullptr || kind == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *valid = 0;
    if (db->entryBlocks == nullptr) return QMF_AVI_ERR_STATE;
    if (e == 0 || e > db->entryBlockCount) return 0;
    uint32_t state = 0, r = qmf_AviDb_GetBlockState(db, e, &state);
    if (r != 0 || state != 1) return r;
    r = qmf_AviEa_GetEntryKind(db, e, kind);
    if (r == 0) *valid = 1;
    return r;
}

uint32_t qmf_AviEa_GetFixedPartSize(qmf_AviDb* db, qmf_AviEntryId e, uint32_t* out) {
    if (out == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint8_t kind = 0;
    uint32_t r = qmf_AviEa_GetEntryKind(db, e, &kind);
    if (r != 0) return r;
    if ((kind >> 4) > 3) return QMF_AVI_ERR_MISSING;
    *out = avi_db_fixed_part(kind);
    return 0;
}

// ---- sub-records ------------------------------------------------------------------------

uint32_t qmf_AviEa_GetSubRecordOffset(qmf_AviDb* db, qmf_AviEntryId e, uint32_t n, uint32_t* out) {
    if (out == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    AviSubWalk w{};
    uint32_t r = avi_ea_sub(db, e, n, &w);
    if (r == 0) *out = w.offset;
    return r;
}

uint32_t qmf_AviEa_GetSubRecordLength(qmf_AviDb* db, qmf_AviEntryId e, uint32_t n, uint32_t* out) {
    if (out == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    AviSubWalk w{};
    uint32_t r = avi_ea_sub(db, e, n, &w);
    if (r == 0) *out = w.length - kAviSubHeader;
    return r;
}

uint32_t qmf_AviEa_GetSubRecordCount(qmf_AviDb* db, qmf_AviEntryId e, uint32_t* out) {
    if (out == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    AviSubWalk w{};
    uint32_t count = 0, r = avi_ea_walk_start(db, e, &w);
    for (; r == 0 && w.offset < w.used; ++count, w.offset += w.length) r = avi_ea_walk_read(db, e, &w);
    if (r == 0) *out = count;
    return r;
}

uint32_t qmf_AviEa_FindSubRecord(qmf_AviDb* db, qmf_AviEntryId e, uint16_t tag, uint32_t* found, uint32_t* index) {
    return avi_ea_find(db, e, tag, kAviAnyKey, found, index, nullptr);
}

uint32_t qmf_AviEa_FindKeyedSubRecord(qmf_AviDb* db, qmf_AviEntryId e, uint16_t tag, uint8_t key, uint32_t* found,
                                      uint32_t* index) {
    return avi_ea_find(db, e, tag, key, found, index, nullptr);
}

uint32_t qmf_AviEa_FindContentListHead(qmf_AviDb* db, qmf_AviEntryId e, uint32_t* found, uint8_t* code) {
    return avi_ea_find(db, e, kAviLinkListTag, kAviContentListKey, found, nullptr, code);
}

uint32_t qmf_AviEa_GetSubRecordList(qmf_AviDb* db, qmf_AviEntryId e, uint32_t first, uint32_t count,
                                    qmf_AviSubRecordInfo* out) {
    if (out == nullptr && count != 0) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    AviSubWalk w{};
    uint32_t r = avi_ea_walk_start(db, e, &w);
    if (r != 0 || count == 0) return r;
    if (w.offset >= w.used) return QMF_AVI_ERR_RANGE;
    for (uint32_t i = 0, written = 0; written < count; ++i, w.offset += w.length) {
        if (w.offset >= w.used) return QMF_AVI_ERR_RANGE;
        r = avi_ea_walk_read(db, e, &w);
        if (r != 0) return r;
        if (i >= first) out[written++] = qmf_AviSubRecordInfo{w.tag, w.length - kAviSubHeader};
    }
    return 0;
}

uint32_t qmf_AviEa_ReadSubRecord(qmf_AviDb* db, qmf_AviEntryId e, uint32_t n, uint32_t p, uint32_t length, void* out) {
    if (out == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    AviSubWalk w{};
    uint32_t r = avi_ea_payload(db, e, n, p, length, false, &w);
    return r != 0 ? r : qmf_AviDb_ReadEntryData(db, e, w.offset + kAviSubHeader + p, length, out);
}

uint32_t qmf_AviEa_WriteSubRecord(qmf_AviDb* db, qmf_AviEntryId e, uint32_t n, uint32_t p, uint32_t length,
                                  const void* bytes) {
    if (bytes == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    AviSubWalk w{};
    uint32_t r = avi_ea_payload(db, e, n, p, length, false, &w);
    return r != 0 ? r : qmf_AviDb_WriteEntryData(db, e, w.offset + kAviSubHeader + p, length, bytes);
}

uint32_t qmf_AviEa_InsertSubRecordBytes(qmf_AviDb* db, qmf_AviEntryId e, uint32_t n, uint32_t p, uint32_t length,
                                        const void* bytes) {
    if (bytes == nullptr && length != 0) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    AviSubWalk w{};
    uint32_t r = avi_ea_payload(db, e, n, p, length, true, &w);
    if (r != 0 || length == 0) return r;
    if (uint64_t(w.length) + length > 0xFFFFFFFFu) return QMF_AVI_ERR_RANGE;
    r = qmf_AviDb_InsertEntryData(db, e, w.offset + kAviSubHeader + p, length, bytes);
    return r != 0 ? r : qmf_AviDb_WriteEntryU32(db, e, w.offset, w.length + length);
}

uint32_t qmf_AviEa_DeleteSubRecordBytes(qmf_AviDb* db, qmf_AviEntryId e, uint32_t n, uint32_t p, uint32_t length) {
    AviSubWalk w{};
    uint32_t r = avi_ea_payload(db, e, n, p, length, false, &w);
    if (r == 0) r = qmf_AviDb_DeleteEntryData(db, e, w.offset + kAviSubHeader + p, length);
    return r != 0 ? r : qmf_AviDb_WriteEntryU32(db, e, w.offset, w.length - length);
}

uint32_t qmf_AviEa_RemoveSubRecord(qmf_AviDb* db, qmf_AviEntryId e, uint32_t n) {
    AviSubWalk w{};
    uint32_t r = avi_ea_sub(db, e, n, &w);
    return r != 0 ? r : qmf_AviDb_DeleteEntryData(db, e, w.offset, w.length);
}

uint32_t qmf_AviEa_AppendSubRecord(qmf_AviDb* db, qmf_AviEntryId e, uint16_t tag, uint32_t* index) {
    uint32_t count = 0, used = 0;
    uint32_t r = qmf_AviEa_GetSubRecordCount(db, e, &count);
    if (r == 0) r = qmf_AviEa_GetUsedLength(db, e, &used);
    const uint8_t h[kAviSubHeader] = {0, 0, 0, kAviSubHeader, uint8_t(tag >> 8), uint8_t(tag)};
    if (r == 0) r = qmf_AviDb_InsertEntryData(db, e, used, sizeof h, h);
    if (r == 0 && index != nullptr) *index = count;
    return r;
}

uint32_t qmf_AviEa_AddWordItem(qmf_AviDb* db, qmf_AviEntryId e, uint32_t value) {
    uint32_t at = 0, r = qmf_AviEa_GetSubRecordOffset(db, e, 0, &at);
    const uint8_t item[12] = {0,
                              0,
                              0,
                              12,
                              kAviWordItemTag >> 8,
                              kAviWordItemTag & 0xFF,
                              0,
                              0,
                              uint8_t(value >> 24),
                              uint8_t(value >> 16),
                              uint8_t(value >> 8),
                              uint8_t(value)};
    return r != 0 ? r : qmf_AviDb_InsertEntryData(db, e, at, sizeof item, item);
}
