// Sub-records by tag, continued: the coded text (tag 292), the text items of the extension
// owner registry (tag 307), the 96-byte records of the record registry (tag 305), and byte
// ranges of the coded string (tag 321).
//
// Texts (tags 292 and 307) are kept only with text code 1, as big-endian 16-bit units
// ending in a zero unit; with any other code their stored length is 0.
#include "avindex/lib/avi_bytes.h"
#include "avindex/lib/avi_db_internal.h"

namespace {

constexpr uint16_t kAviPtCodedTextTag = 292, kAviPtTextItemTag = 307, kAviPtRecordTag = 305, kAviPtCodedTag = 321;
constexpr uint32_t kAviPtCodedTextMax = 128, kAviPtTextItemMax = 32, kAviPtTextItemHeader = 10;
constexpr uint32_t kAviPtCodedStringMax = 255;

uint32_t avi_pt_find(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t tag, uint32_t* found, uint32_t* index,
                     uint32_t* length) {
    *length = 0;
    uint32_t r = qmf_AviEa_FindSubRecord(db, entry, tag, found, index);
    if (r == 0 && *found) r = qmf_AviEa_GetSubRecordLength(db, entry, *index, length);
    return r;
}

// The stored bytes of a text by the text length rule, at most max bytes (6 above).
uint32_t avi_pt_text(uint16_t code, const uint16_t* text, uint32_t max, uint8_t* out, uint32_t* length) {
    *length = 0;
    if (code != 1) return 0;
    if (text == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    for (uint32_t i = 0;; ++i) {
        if (2 * (i + 1) > max) return QMF_AVI_ERR_BAD_ARGUMENT;
        avi_put_be16(out + 2 * i, text[i]);
        if (text[i] == 0) {
            *length = 2 * (i + 1);
            return 0;
        }
    }
}

}  // namespace

// ---- coded text (tag 292): {u16 value (bit 15 clear), u16 text code, text} ---------------------

uint32_t qmf_AviPeda_SetCodedText(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t value, uint16_t code,
                                  const uint16_t* text) {
    uint8_t payload[4 + kAviPtCodedTextMax];
    uint32_t n = 0, r = avi_pt_text(code, text, kAviPtCodedTextMax, payload + 4, &n);
    if (r != 0) return r;
    avi_put_be16(payload, value & 0x7FFFu);
    avi_put_be16(payload + 2, code);
    uint32_t found = 0, index = 0, old = 0;
    r = avi_pt_find(db, entry, kAviPtCodedTextTag, &found, &index, &old);
    if (r == 0 && !found) r = qmf_AviEa_AppendSubRecord(db, entry, kAviPtCodedTextTag, &index);
    return r != 0 ? r : avi_peda_replace(db, entry, index, 0, old, 4 + n, payload);
}

uint32_t qmf_AviPeda_GetCodedTextInfo(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* found, uint16_t* value,
                                      uint16_t* code, uint32_t* length) {
    if (found == nullptr || value == nullptr || code == nullptr || length == nullptr)
        return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t index = 0, n = 0, r = avi_pt_find(db, entry, kAviPtCodedTextTag, found, &index, &n);
    *value = 0, *code = 0, *length = 0;
    if (r != 0 || !*found) return r;
    if (n < 4) return QMF_AVI_ERR_MISSING;
    uint8_t b[4];
    r = qmf_AviEa_ReadSubRecord(db, entry, index, 0, 4, b);
    if (r != 0) return r;
    *value = static_cast<uint16_t>(avi_be16(b) & 0x7FFFu);
    *code = static_cast<uint16_t>(avi_be16(b + 2));
    *length = n - 4;
    return 0;
}

// The text's units into capacity units (12 when they are fewer).
uint32_t qmf_AviPeda_GetCodedTextData(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t* text, uint32_t capacity) {
    if (text == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t found = 0, index = 0, n = 0, r = avi_pt_find(db, entry, kAviPtCodedTextTag, &found, &index, &n);
    if (r != 0) return r;
    if (!found) return QMF_AVI_ERR_ABSENT;
    if (n < 4) return QMF_AVI_ERR_MISSING;
    const uint32_t units = (n - 4) / 2;
    if (units > capacity) return QMF_AVI_ERR_RANGE;
    uint8_t b[kAviPtCodedTextMax];
    if (n - 4 > sizeof b) return QMF_AVI_ERR_MISSING;  // longer than any text stored
    if (n > 4) r = qmf_AviEa_ReadSubRecord(db, entry, index, 4, n - 4, b);
    for (uint32_t i = 0; r == 0 && i < units; ++i) text[i] = static_cast<uint16_t>(avi_be16(b + 2 * i));
    return r;
}

// ---- text items (tag 307): {u16 count, items {u16 length, u32 owner, u16 type, u16 code, text}} --

namespace {

struct AviPtItems {
    uint32_t found, index, length, count;
};

uint32_t avi_pt_items(qmf_AviDb* db, qmf_AviEntryId entry, AviPtItems* t) {
    *t = AviPtItems{};
    uint32_t r = avi_pt_find(db, entry, kAviPtTextItemTag, &t->found, &t->index, &t->length);
    if (r != 0 || !t->found) return r;
    if (t->length < 2) return QMF_AVI_ERR_MISSING;
    uint8_t b[2];
    r = qmf_AviEa_ReadSubRecord(db, entry, t->index, 0, 2, b);
    t->count = avi_be16(b);
    return r;
}

// The item at position `at` of the payload: its length, owner, type and code; 16385 when it
// does not fit.
uint32_t avi_pt_item_at(qmf_AviDb* db, qmf_AviEntryId entry, const AviPtItems& t, uint32_t at, uint32_t* length,
                        qmf_AviTextItemInfo* info) {
    uint8_t b[kAviPtTextItemHeader];
    if (uint64_t(at) + kAviPtTextItemHeader > t.length) return QMF_AVI_ERR_MISSING;
    uint32_t r = qmf_AviEa_ReadSubRecord(db, entry, t.index, at, sizeof b, b);
    if (r != 0) return r;
    *length = avi_be16(b);
    if (*length < kAviPtTextItemHeader || uint64_t(at) + *length > t.length) return QMF_AVI_ERR_MISSING;
    info->owner = avi_be32(b + 2);
    info->type = static_cast<uint16_t>(avi_be16(b + 6));
    info->code = static_cast<uint16_t>(avi_be16(b + 8));
    info->textLength = *length - kAviPtTextItemHeader;
    return 0;
}

// Walks the items: calls visit(position, length, info) for each until it returns true.
template <typename Visit>
uint32_t avi_pt_walk(qmf_AviDb* db, qmf_AviEntryId entry, const AviPtItems& t, uint32_t* end, Visit visit) {
    uint32_t at = 2;
    for (uint32_t i = 0; i < t.count; ++i) {
        uint32_t length = 0;
        qmf_AviTextItemInfo info{};
        uint32_t r = avi_pt_item_at(db, entry, t, at, &length, &info);
        if (r != 0) return r;
        if (visit(at, length, info)) break;
        at += length;
    }
    if (end != nullptr) *end = at;
    return 0;
}

uint32_t avi_pt_set_count(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t index, uint32_t count) {
    uint8_t b[2];
    avi_put_be16(b, count);
    return qmf_AviEa_WriteSubRecord(db, entry, index, 0, 2, b);
}

bool avi_pt_same_key(const qmf_AviTextItemInfo& info, const qmf_AviTextItemKey* key) {
    return info.owner == key->owner && info.type == key->type && info.code == key->code;
}

}  // namespace

uint32_t qmf_AviPeda_AddTextItemList(qmf_AviDb* db, qmf_AviEntryId entry) {
    uint32_t index = 0, r = qmf_AviEa_AppendSubRecord(db, entry, kAviPtTextItemTag, &index);
    const uint8_t zero[2] = {};
    return r != 0 ? r : qmf_AviEa_InsertSubRecordBytes(db, entry, index, 0, sizeof zero, zero);
}

uint32_t qmf_AviPeda_GetTextItemCount(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* count) {
    if (count == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    AviPtItems t{};
    uint32_t r = avi_pt_items(db, entry, &t);
    *count = t.count;
    return r;
}

uint32_t qmf_AviPeda_TextItemOwnerExists(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t owner, uint32_t* found) {
    if (found == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    AviPtItems t{};
    *found = 0;
    uint32_t r = avi_pt_items(db, entry, &t);
    if (r == 0 && t.found)
        r = avi_pt_walk(db, entry, t, nullptr, [&](uint32_t, uint32_t, const qmf_AviTextItemInfo& i) {
            return (*found = i.owner == owner) != 0;
        });
    return r;
}

uint32_t qmf_AviPeda_ListTextItems(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t first, uint32_t count,
                                   qmf_AviTextItemInfo* out) {
    if (out == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    AviPtItems t{};
    uint32_t r = avi_pt_items(db, entry, &t);
    if (r != 0) return r;
    if (first >= t.count || uint64_t(first) + count > t.count) return QMF_AVI_ERR_RANGE;
    uint32_t i = 0;
    return avi_pt_walk(db, entry, t, nullptr, [&](uint32_t, uint32_t, const qmf_AviTextItemInfo& info) {
        if (i >= first) out[i - first] = info;
        return ++i >= first + count;
    });
}

uint32_t qmf_AviPeda_SetTextItem(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviTextItemKey* key,
                                 const uint16_t* text) {
    if (key == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint8_t item[kAviPtTextItemHeader + kAviPtTextItemMax];
    uint32_t n = 0, r = avi_pt_text(key->code, text, kAviPtTextItemMax, item + kAviPtTextItemHeader, &n);
    if (r != 0) return r;
    avi_put_be16(item, kAviPtTextItemHeader + n);
    avi_put_be32(item + 2, key->owner);
    avi_put_be16(item + 6, key->type);
    avi_put_be16(item + 8, key->code);
    AviPtItems t{};
    r = avi_pt_items(db, entry, &t);
    if (r == 0 && !t.found) {
        r = qmf_AviPeda_AddTextItemList(db, entry);
        if (r == 0) r = avi_pt_items(db, entry, &t);
    }
    uint32_t at = 0, old = 0, end = 0;
    bool found = false;
    if (r == 0)
        r = avi_pt_walk(db, entry, t, &end, [&](uint32_t p, uint32_t length, const qmf_AviTextItemInfo& i) {
            if (!avi_pt_same_key(i, key)) return false;
            found = true, at = p, old = length;
            return true;
        });
    if (r != 0) return r;
    if (found) return avi_peda_replace(db, entry, t.index, at, old, kAviPtTextItemHeader + n, item);
    r = qmf_AviEa_InsertSubRecordBytes(db, entry, t.index, end, kAviPtTextItemHeader + n, item);
    return r != 0 ? r : avi_pt_set_count(db, entry, t.index, t.count + 1);
}

// The text's bytes as stored (text length of the item); four zero bytes without the item.
uint32_t qmf_AviPeda_GetTextItem(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviTextItemKey* key,
                                 uint8_t* text32) {
    if (key == nullptr || text32 == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    AviPtItems t{};
    uint32_t r = avi_pt_items(db, entry, &t), at = 0, length = 0;
    bool found = false;
    if (r == 0 && t.found)
        r = avi_pt_walk(db, entry, t, nullptr, [&](uint32_t p, uint32_t l, const qmf_AviTextItemInfo& i) {
            if (!avi_pt_same_key(i, key)) return false;
            found = true, at = p, length = l;
            return true;
        });
    if (r != 0) return r;
    if (!found) {
        for (uint32_t i = 0; i < 4; ++i) text32[i] = 0;
        return 0;
    }
    const uint32_t n = length - kAviPtTextItemHeader;
    if (n > kAviPtTextItemMax) return QMF_AVI_ERR_MISSING;  // no stored text is longer
    return n == 0 ? 0 : qmf_AviEa_ReadSubRecord(db, entry, t.index, at + kAviPtTextItemHeader, n, text32);
}

namespace {
// Deletes the first item with the key, or (key null) every item of the owner.
uint32_t avi_pt_remove(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviTextItemKey* key, uint32_t owner) {
    AviPtItems t{};
    uint32_t r = avi_pt_items(db, entry, &t);
    if (r != 0 || !t.found) return r;
    uint32_t removed = 0;
    for (bool again = true; again && r == 0;) {
        again = false;
        uint32_t at = 0, length = 0;
        r = avi_pt_walk(db, entry, t, nullptr, [&](uint32_t p, uint32_t l, const qmf_AviTextItemInfo& i) {
            if (key != nullptr ? !avi_pt_same_key(i, key) : i.owner != owner) return false;
            again = true, at = p, length = l;
            return true;
        });
        if (r == 0 && again) {
            r = qmf_AviEa_DeleteSubRecordBytes(db, entry, t.index, at, length);
            ++removed;
            --t.count;
            t.length -= length;
            if (key != nullptr) again = false;
        }
    }
    return r != 0 || removed == 0 ? r : avi_pt_set_count(db, entry, t.index, t.count);
}
}  // namespace

uint32_t qmf_AviPeda_RemoveTextItem(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviTextItemKey* key) {
    if (key == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    return avi_pt_remove(db, entry, key, 0);
}

uint32_t qmf_AviPeda_RemoveTextItemsOfOwner(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t owner) {
    return avi_pt_remove(db, entry, nullptr, owner);
}

// ---- records (tag 305): {u16 count, 96-byte records} ------------------------------------------

namespace {

void avi_pt_record_out(const qmf_AviRegistryRecord& rec, uint8_t* b) {
    uint32_t at = 0;
    for (uint32_t v : rec.head) avi_put_be32(b + at, v), at += 4;
    for (uint8_t v : rec.bytesA) b[at++] = v;
    for (uint32_t v : rec.middle) avi_put_be32(b + at, v), at += 4;
    for (uint8_t v : rec.bytesB) b[at++] = v;
    for (uint32_t v : rec.tail) avi_put_be32(b + at, v), at += 4;
}

void avi_pt_record_in(const uint8_t* b, qmf_AviRegistryRecord* rec) {
    uint32_t at = 0;
    for (uint32_t& v : rec->head) v = avi_be32(b + at), at += 4;
    for (uint8_t& v : rec->bytesA) v = b[at++];
    for (uint32_t& v : rec->middle) v = avi_be32(b + at), at += 4;
    for (uint8_t& v : rec->bytesB) v = b[at++];
    for (uint32_t& v : rec->tail) v = avi_be32(b + at), at += 4;
}

// The array's sub-record and count; 16385 when the count says more than the payload holds.
uint32_t avi_pt_records(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* found, uint32_t* index, uint32_t* count) {
    uint32_t length = 0, r = avi_pt_find(db, entry, kAviPtRecordTag, found, index, &length);
    *count = 0;
    if (r != 0 || !*found) return r;
    if (length < 2) return QMF_AVI_ERR_MISSING;
    uint8_t b[2];
    r = qmf_AviEa_ReadSubRecord(db, entry, *index, 0, 2, b);
    if (r != 0) return r;
    *count = avi_be16(b);
    return 2 + uint64_t(*count) * kQmfAviRegistryRecordSize > length ? QMF_AVI_ERR_MISSING : 0;
}

}  // namespace

uint32_t qmf_AviPeda_AddRecordArray(qmf_AviDb* db, qmf_AviEntryId entry) {
    uint32_t index = 0, r = qmf_AviEa_AppendSubRecord(db, entry, kAviPtRecordTag, &index);
    const uint8_t zero[2] = {};
    return r != 0 ? r : qmf_AviEa_InsertSubRecordBytes(db, entry, index, 0, sizeof zero, zero);
}

uint32_t qmf_AviPeda_GetRecordCount(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* count) {
    if (count == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t found = 0, index = 0;
    return avi_pt_records(db, entry, &found, &index, count);
}

uint32_t qmf_AviPeda_AppendRecord(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviRegistryRecord* record) {
    if (record == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t found = 0, index = 0, count = 0, r = avi_pt_records(db, entry, &found, &index, &count);
    if (r == 0 && !found) {
        r = qmf_AviPeda_AddRecordArray(db, entry);
        if (r == 0) r = avi_pt_records(db, entry, &found, &index, &count);
    }
    if (r == 0 && count == 0xFFFFu) r = QMF_AVI_ERR_RANGE;  // the count is 16 bits wide
    uint8_t b[kQmfAviRegistryRecordSize];
    avi_pt_record_out(*record, b);
    if (r == 0) r = qmf_AviEa_InsertSubRecordBytes(db, entry, index, 2 + count * kQmfAviRegistryRecordSize, sizeof b, b);
    return r != 0 ? r : avi_pt_set_count(db, entry, index, count + 1);
}

uint32_t qmf_AviPeda_ReadRecords(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t first, uint32_t count,
                                 qmf_AviRegistryRecord* out) {
    if (out == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t found = 0, index = 0, n = 0, r = avi_pt_records(db, entry, &found, &index, &n);
    if (r != 0) return r;
    if (first >= n || uint64_t(first) + count > n) return QMF_AVI_ERR_RANGE;
    for (uint32_t i = 0; i < count && r == 0; ++i) {
        uint8_t b[kQmfAviRegistryRecordSize];
        r = qmf_AviEa_ReadSubRecord(db, entry, index, 2 + (first + i) * kQmfAviRegistryRecordSize, sizeof b, b);
        if (r == 0) avi_pt_record_in(b, &out[i]);
    }
    return r;
}

uint32_t qmf_AviPeda_DeleteRecordAt(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t position) {
    uint32_t found = 0, index = 0, n = 0, r = avi_pt_records(db, entry, &found, &index, &n);
    if (r != 0) return r;
    if (!found || position >= n) return QMF_AVI_ERR_RANGE;
    r = avi_pt_set_count(db, entry, index, n - 1);
    return r != 0 ? r
                  : qmf_AviEa_DeleteSubRecordBytes(db, entry, index, 2 + position * kQmfAviRegistryRecordSize,
                                                   kQmfAviRegistryRecordSize);
}

// ---- byte ranges of the coded string (tag 321, after its u16 code) ------------------------------

namespace {
// The coded string's sub-record and data length; 9 when absent, 16385 below its code.
uint32_t avi_pt_coded(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* index, uint32_t* dataLength) {
    uint32_t found = 0, length = 0, r = avi_pt_find(db, entry, kAviPtCodedTag, &found, index, &length);
    if (r != 0) return r;
    if (!found) return QMF_AVI_ERR_ABSENT;
    if (length < 2) return QMF_AVI_ERR_MISSING;
    *dataLength = length - 2;
    return 0;
}
}  // namespace

uint32_t qmf_AviPeda_ReadCodedStringPart(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint32_t c, uint8_t* out) {
    uint32_t index = 0, n = 0, r = avi_pt_coded(db, entry, &index, &n);
    if (r != 0 || c == 0) return r;
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    return p >= n || uint64_t(p) + c > n ? QMF_AVI_ERR_RANGE : qmf_AviEa_ReadSubRecord(db, entry, index, 2 + p, c, out);
}

uint32_t qmf_AviPeda_WriteCodedStringPart(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint32_t c,
                                          const uint8_t* bytes) {
    uint32_t index = 0, n = 0, r = avi_pt_coded(db, entry, &index, &n);
    if (r != 0 || c == 0) return r;
    if (bytes == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    return p >= n || uint64_t(p) + c > n ? QMF_AVI_ERR_RANGE
                                         : qmf_AviEa_WriteSubRecord(db, entry, index, 2 + p, c, bytes);
}

// The string stays within its 255 bytes: the bytes it holds and those inserted together.
uint32_t qmf_AviPeda_InsertCodedStringPart(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint32_t c,
                                           const uint8_t* bytes) {
    uint32_t index = 0, n = 0, r = avi_pt_coded(db, entry, &index, &n);
    if (r != 0 || c == 0) return r;
    if (bytes == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    return p > n || uint64_t(n) + c > kAviPtCodedStringMax
               ? QMF_AVI_ERR_RANGE
               : qmf_AviEa_InsertSubRecordBytes(db, entry, index, 2 + p, c, bytes);
}

uint32_t qmf_AviPeda_DeleteCodedStringPart(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t p, uint32_t c) {
    uint32_t index = 0, n = 0, r = avi_pt_coded(db, entry, &index, &n);
    if (r != 0 || c == 0) return r;
    return p > n || uint64_t(p) + c > n ? QMF_AVI_ERR_RANGE
                                        : qmf_AviEa_DeleteSubRecordBytes(db, entry, index, 2 + p, c);
}
