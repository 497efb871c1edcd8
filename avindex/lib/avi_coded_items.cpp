// The coded items of entries through the index object (the items of the coded string, tag
// 321 with code 1791): generic access by type, the typed items 4 to 9, the byte set (item
// 1), the id set (item 3), and the chain of contents kept in item 2 {previous, next}.
#include "avindex/lib/avi_bytes.h"
#include "avindex/lib/avi_index_internal.h"

namespace {

constexpr uint8_t kAviCiByteSet = 1, kAviCiLinks = 2, kAviCiIdSet = 3, kAviCiWord = 4, kAviCiFlagged = 5,
                  kAviCiPair = 6, kAviCiMember7 = 7, kAviCiMember8 = 8, kAviCiContent9 = 9;
constexpr uint32_t kAviCiMaxData = 253;
constexpr uint8_t kAviCiMemberFolder = 3;

// Who may carry an item: a class mask (bit n for class n), or a kind when not 0.
struct AviCiOwner {
    uint8_t classes;
    uint8_t kind;
};
constexpr AviCiOwner kAviCiFolders{1u << 0, 0}, kAviCiContents{1u << 1, 0}, kAviCiFoldersOrContents{3, 0},
    kAviCiMemberFolders{0, kAviCiMemberFolder};

uint32_t avi_ci_check(qmf_AviIndex* index, qmf_AviEntryId entry, AviCiOwner owner) {
    uint8_t kind = 0, cls = 0;
    uint32_t r = avi_index_kind_class(index, entry, &kind, &cls);
    if (r != 0) return r;
    const bool ok = owner.kind != 0 ? kind == owner.kind : cls < 8 && (owner.classes >> cls & 1u) != 0;
    return ok ? 0 : QMF_AVI_ERR_ENTRY_TYPE;
}

// The item's data; length 0 when it is absent.
uint32_t avi_ci_read(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t type, uint8_t* data, uint32_t* length) {
    uint32_t stored = 0, r = qmf_AviPeda_GetCodedItemLength(db, entry, type, &stored);
    *length = 0;
    if (r != 0 || stored == 0) return r;
    return qmf_AviPeda_ReadCodedItemData(db, entry, type, data, length);
}

// A typed item of a fixed length: the old one goes, the new one is written.
uint32_t avi_ci_set(qmf_AviIndex* index, qmf_AviEntryId entry, AviCiOwner owner, uint8_t type, const uint8_t* data,
                    uint32_t length) {
    uint32_t r = avi_ci_check(index, entry, owner);
    if (r == 0) r = qmf_AviPeda_DeleteCodedItem(index->db, entry, type);
    return r != 0 ? r : qmf_AviPeda_SetCodedItem(index->db, entry, type, length, data);
}

// Present 0 (outputs untouched) without the item; 10 for a length other than the fixed one.
uint32_t avi_ci_get(qmf_AviIndex* index, qmf_AviEntryId entry, AviCiOwner owner, uint8_t type, uint32_t length,
                    uint8_t* data, uint32_t* present) {
    uint32_t r = avi_ci_check(index, entry, owner);
    if (r != 0) return r;
    if (present == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint8_t buffer[kAviCiMaxData];
    uint32_t got = 0;
    r = avi_ci_read(index->db, entry, type, buffer, &got);
    if (r != 0) return r;
    if (got == 0) {
        *present = 0;
        return 0;
    }
    if (got != length) return QMF_AVI_ERR_INTERNAL;
    for (uint32_t i = 0; i < length; ++i) data[i] = buffer[i];
    *present = 1;
    return 0;
}

uint32_t avi_ci_delete(qmf_AviIndex* index, qmf_AviEntryId entry, AviCiOwner owner, uint8_t type) {
    uint32_t r = avi_ci_check(index, entry, owner);
    return r != 0 ? r : qmf_AviPeda_DeleteCodedItem(index->db, entry, type);
}

// A set item of values `width` bytes wide: the values from start on.
uint32_t avi_ci_set_range(qmf_AviIndex* index, qmf_AviEntryId entry, AviCiOwner owner, uint8_t type, uint32_t width,
                          uint32_t start, uint32_t count, uint8_t* out) {
    uint32_t r = avi_ci_check(index, entry, owner);
    if (r != 0) return r;
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint8_t data[kAviCiMaxData];
    uint32_t length = 0;
    r = avi_ci_read(index->db, entry, type, data, &length);
    if (r != 0) return r;
    if (width == 4 && length % 4 != 0) return QMF_AVI_ERR_MISSING;
    const uint32_t n = length / width;
    if (start >= n || uint64_t(start) + count > n) return QMF_AVI_ERR_RANGE;
    for (uint32_t i = 0; i < count * width; ++i) out[i] = data[start * width + i];
    return 0;
}

uint32_t avi_ci_set_count(qmf_AviIndex* index, qmf_AviEntryId entry, AviCiOwner owner, uint8_t type, uint32_t width,
                          uint8_t* count) {
    uint32_t r = avi_ci_check(index, entry, owner);
    if (r != 0) return r;
    if (count == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t stored = 0;
    r = qmf_AviPeda_GetCodedItemLength(index->db, entry, type, &stored);
    if (r == 0) *count = static_cast<uint8_t>(stored < 2 ? 0 : (stored - 2) / width);
    return r;
}

// Adds the value (width bytes) at the set's end unless it is there; removes its first copy.
uint32_t avi_ci_set_change(qmf_AviIndex* index, qmf_AviEntryId entry, AviCiOwner owner, uint8_t type, uint32_t width,
                           const uint8_t* value, bool add) {
    uint32_t r = avi_ci_check(index, entry, owner);
    if (r != 0) return r;
    qmf_AviDb* db = index->db;
    uint8_t data[kAviCiMaxData + 4];
    uint32_t length = 0;
    r = avi_ci_read(db, entry, type, data, &length);
    if (r != 0) return r;
    if (width == 4 && length % 4 != 0) return QMF_AVI_ERR_MISSING;
    uint32_t at = length;
    for (uint32_t p = 0; p + width <= length && at == length; p += width)
        if (qmf_avi_MemCmp(data + p, value, width) == 0) at = p;
    if (add) {
        if (at != length) return 0;
        for (uint32_t i = 0; i < width; ++i) data[length + i] = value[i];
        return qmf_AviPeda_SetCodedItem(db, entry, type, length + width, data);
    }
    if (at == length) return 0;
    if (length == width) return qmf_AviPeda_DeleteCodedItem(db, entry, type);
    for (uint32_t p = at; p + width < length; ++p) data[p] = data[p + width];
    return qmf_AviPeda_SetCodedItem(db, entry, type, length - width, data);
}

// Item 2 of a content as {previous, next}; 0 and 0 when absent or not 8 bytes long.
uint32_t avi_ci_links(qmf_AviDb* db, qmf_AviEntryId content, qmf_AviEntryId* previous, qmf_AviEntryId* next) {
    uint8_t data[kAviCiMaxData];
    uint32_t length = 0, r = avi_ci_read(db, content, kAviCiLinks, data, &length);
    *previous = length == 8 ? avi_be32(data) : 0;
    *next = length == 8 ? avi_be32(data + 4) : 0;
    return r;
}

bool avi_ci_live_content(qmf_AviIndex* index, qmf_AviEntryId e) {
    uint32_t valid = 0;
    uint8_t kind = 0;
    return e != 0 && qmf_AviApi_CheckEntry(index, e, &valid, &kind) == 0 && valid && (kind >> 4 & 0xFu) == 1;
}

}  // namespace

// Writes item 2 of the content; no state or kind check (its neighbours are left as they are).
uint32_t qmf_AviApi_SetContentLinks(qmf_AviIndex* index, qmf_AviEntryId content, qmf_AviEntryId previous,
                                    qmf_AviEntryId next) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    uint8_t data[8];
    avi_put_be32(data, previous);
    avi_put_be32(data + 4, next);
    return qmf_AviPeda_SetCodedItem(index->db, content, kAviCiLinks, sizeof data, data);
}

// ---- generic access --------------------------------------------------------------------------

uint32_t qmf_AviApi_SetEntryCodedItem(qmf_AviIndex* index, qmf_AviEntryId entry, const qmf_AviCodedItemInfo* item,
                                      const uint8_t* data) {
    uint32_t r = avi_index_state(index, kAviStateUsable);
    if (r != 0) return r;
    return item == nullptr ? QMF_AVI_ERR_BAD_ARGUMENT
                           : qmf_AviPeda_SetCodedItem(index->db, entry, item->type, item->dataLength, data);
}

uint32_t qmf_AviApi_GetEntryCodedItem(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t type, uint8_t* data) {
    uint32_t r = avi_index_state(index, kAviStateUsable);
    if (r != 0) return r;
    if (data == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t length = 0;
    return avi_ci_read(index->db, entry, type, data, &length);
}

uint32_t qmf_AviApi_DeleteEntryCodedItem(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t type) {
    uint32_t r = avi_index_state(index, kAviStateUsable);
    return r != 0 ? r : qmf_AviPeda_DeleteCodedItem(index->db, entry, type);
}

uint32_t qmf_AviApi_GetEntryCodedItemSize(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t type, uint8_t* length) {
    uint32_t r = avi_index_state(index, kAviStateUsable), stored = 0;
    if (r != 0) return r;
    if (length == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    r = qmf_AviPeda_GetCodedItemLength(index->db, entry, type, &stored);
    if (r == 0) *length = static_cast<uint8_t>(stored < 2 ? 0 : stored - 2);
    return r;
}

uint32_t qmf_AviApi_GetEntryCodedItemLength(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t type,
                                            uint8_t* length) {
    uint32_t r = avi_index_state(index, kAviStateUsable), stored = 0;
    if (r != 0) return r;
    if (length == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    r = qmf_AviPeda_GetCodedItemLength(index->db, entry, type, &stored);
    if (r == 0) *length = static_cast<uint8_t>(stored);
    return r;
}

uint32_t qmf_AviApi_HasEntryCodedItem(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t type, uint32_t* present) {
    uint32_t r = avi_index_state(index, kAviStateUsable);
    return r != 0 ? r : qmf_AviPeda_CodedItemExists(index->db, entry, type, present);
}

uint32_t qmf_AviApi_GetEntryCodedItemList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t start, uint32_t count,
                                          uint8_t* pairs) {
    uint32_t r = avi_index_state(index, kAviStateUsable);
    if (r != 0) return r;
    if (pairs == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviCodedItemInfo items[kAviCiMaxData / 2];
    if (count > kAviCiMaxData / 2) return QMF_AVI_ERR_RANGE;  // more than the item list can hold
    r = qmf_AviPeda_ListCodedItems(index->db, entry, start, count, items);
    for (uint32_t i = 0; r == 0 && i < count; ++i) {
        pairs[2 * i] = items[i].type;
        pairs[2 * i + 1] = static_cast<uint8_t>(items[i].dataLength);
    }
    return r;
}

uint32_t qmf_AviApi_GetEntryCodedItemCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t* count) {
    uint32_t r = avi_index_state(index, kAviStateUsable), n = 0;
    if (r != 0) return r;
    if (count == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    r = qmf_AviPeda_GetCodedItemCount(index->db, entry, &n);
    if (r == 0) *count = static_cast<uint8_t>(n);
    return r;
}

uint32_t qmf_AviApi_GetEntryCodedItemFreeSize(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t* bytes) {
    uint32_t r = avi_index_state(index, kAviStateUsable), n = 0;
    if (r != 0) return r;
    if (bytes == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    r = qmf_AviPeda_GetCodedItemFreeSpace(index->db, entry, &n);
    if (r == 0) *bytes = static_cast<uint8_t>(n);
    return r;
}

// ---- typed items 4 to 9 ----------------------------------------------------------------------

static uint32_t avi_unreported_SetGroupItem4(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t value) {
    const uint8_t b[2] = {uint8_t(value >> 8), uint8_t(value)};
    return avi_ci_set(index, entry, kAviCiFolders, kAviCiWord, b, sizeof b);
}
uint32_t qmf_AviApi_SetGroupItem4(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t value) {
    return qmf_avi_TraceError(332, avi_unreported_SetGroupItem4(index, entry, value), __LINE__);
}
static uint32_t avi_unreported_GetGroupItem4(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* present,
                                             uint16_t* value) {
    uint8_t b[2];
    if (value == nullptr) return index == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t r = avi_ci_get(index, entry, kAviCiFolders, kAviCiWord, sizeof b, b, present);
    if (r == 0 && *present) *value = static_cast<uint16_t>(b[0] << 8 | b[1]);
    return r;
}
uint32_t qmf_AviApi_GetGroupItem4(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* present, uint16_t* value) {
    return qmf_avi_TraceError(331, avi_unreported_GetGroupItem4(index, entry, present, value), __LINE__);
}
static uint32_t avi_unreported_DeleteGroupItem4(qmf_AviIndex* index, qmf_AviEntryId entry) {
    return avi_ci_delete(index, entry, kAviCiFolders, kAviCiWord);
}
uint32_t qmf_AviApi_DeleteGroupItem4(qmf_AviIndex* index, qmf_AviEntryId entry) {
    return qmf_avi_TraceError(333, avi_unreported_DeleteGroupItem4(index, entry), __LINE__);
}

static uint32_t avi_unreported_SetGroupItem5(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t flag, uint32_t value) {
    const uint16_t w = static_cast<uint16_t>((flag & 1u) << 15 | (value & 0x7FFFu));
    const uint8_t b[2] = {uint8_t(w >> 8), uint8_t(w)};
    return avi_ci_set(index, entry, kAviCiFolders, kAviCiFlagged, b, sizeof b);
}
uint32_t qmf_AviApi_SetGroupItem5(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t flag, uint32_t value) {
    return qmf_avi_TraceError(329, avi_unreported_SetGroupItem5(index, entry, flag, value), __LINE__);
}
static uint32_t avi_unreported_GetGroupItem5(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* present,
                                             uint32_t* flag, uint32_t* value) {
    uint8_t b[2];
    if (flag == nullptr || value == nullptr) return index == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t r = avi_ci_get(index, entry, kAviCiFolders, kAviCiFlagged, sizeof b, b, present);
    if (r == 0 && *present) {
        *flag = b[0] >> 7;
        *value = uint32_t(b[0] & 0x7F) << 8 | b[1];
    }
    return r;
}
uint32_t qmf_AviApi_GetGroupItem5(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* present, uint32_t* flag,
                                  uint32_t* value) {
    return qmf_avi_TraceError(328, avi_unreported_GetGroupItem5(index, entry, present, flag, value), __LINE__);
}
static uint32_t avi_unreported_DeleteGroupItem5(qmf_AviIndex* index, qmf_AviEntryId entry) {
    return avi_ci_delete(index, entry, kAviCiFolders, kAviCiFlagged);
}
uint32_t qmf_AviApi_DeleteGroupItem5(qmf_AviIndex* index, qmf_AviEntryId entry) {
    return qmf_avi_TraceError(330, avi_unreported_DeleteGroupItem5(index, entry), __LINE__);
}

static uint32_t avi_unreported_SetEntryItem6(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t byte0, uint8_t byte1) {
    const uint8_t b[2] = {byte0, byte1};
    return avi_ci_set(index, entry, kAviCiFoldersOrContents, kAviCiPair, b, sizeof b);
}
uint32_t qmf_AviApi_SetEntryItem6(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t byte0, uint8_t byte1) {
    return qmf_avi_TraceError(335, avi_unreported_SetEntryItem6(index, entry, byte0, byte1), __LINE__);
}
static uint32_t avi_unreported_GetEntryItem6(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* present,
                                             uint8_t* byte0, uint8_t* byte1) {
    uint8_t b[2];
    if (byte0 == nullptr || byte1 == nullptr) return index == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t r = avi_ci_get(index, entry, kAviCiFoldersOrContents, kAviCiPair, sizeof b, b, present);
    if (r == 0 && *present) *byte0 = b[0], *byte1 = b[1];
    return r;
}
uint32_t qmf_AviApi_GetEntryItem6(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* present, uint8_t* byte0,
                                  uint8_t* byte1) {
    return qmf_avi_TraceError(334, avi_unreported_GetEntryItem6(index, entry, present, byte0, byte1), __LINE__);
}
static uint32_t avi_unreported_DeleteEntryItem6(qmf_AviIndex* index, qmf_AviEntryId entry) {
    return avi_ci_delete(index, entry, kAviCiFoldersOrContents, kAviCiPair);
}
uint32_t qmf_AviApi_DeleteEntryItem6(qmf_AviIndex* index, qmf_AviEntryId entry) {
    return qmf_avi_TraceError(336, avi_unreported_DeleteEntryItem6(index, entry), __LINE__);
}

namespace {
uint32_t avi_ci_set_u32(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t type, uint32_t value) {
    uint8_t b[4];
    avi_put_be32(b, value);
    return avi_ci_set(index, entry, kAviCiMemberFolders, type, b, sizeof b);
}
uint32_t avi_ci_get_u32(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t type, uint32_t* present, uint32_t* value) {
    uint8_t b[4];
    if (value == nullptr) return index == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t r = avi_ci_get(index, entry, kAviCiMemberFolders, type, sizeof b, b, present);
    if (r == 0 && *present) *value = avi_be32(b);
    return r;
}
}  // namespace

static uint32_t avi_unreported_SetMemberFolderItem7(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t value) {
    return avi_ci_set_u32(index, entry, kAviCiMember7, value);
}
uint32_t qmf_AviApi_SetMemberFolderItem7(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t value) {
    return qmf_avi_TraceError(338, avi_unreported_SetMemberFolderItem7(index, entry, value), __LINE__);
}
static uint32_t avi_unreported_GetMemberFolderItem7(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* present,
                                                    uint32_t* value) {
    return avi_ci_get_u32(index, entry, kAviCiMember7, present, value);
}
uint32_t qmf_AviApi_GetMemberFolderItem7(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* present,
                                         uint32_t* value) {
    return qmf_avi_TraceError(337, avi_unreported_GetMemberFolderItem7(index, entry, present, value), __LINE__);
}
static uint32_t avi_unreported_DeleteMemberFolderItem7(qmf_AviIndex* index, qmf_AviEntryId entry) {
    return avi_ci_delete(index, entry, kAviCiMemberFolders, kAviCiMember7);
}
uint32_t qmf_AviApi_DeleteMemberFolderItem7(qmf_AviIndex* index, qmf_AviEntryId entry) {
    return qmf_avi_TraceError(339, avi_unreported_DeleteMemberFolderItem7(index, entry), __LINE__);
}
static uint32_t avi_unreported_SetMemberFolderItem8(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t value) {
    return avi_ci_set_u32(index, entry, kAviCiMember8, value);
}
uint32_t qmf_AviApi_SetMemberFolderItem8(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t value) {
    return qmf_avi_TraceError(341, avi_unreported_SetMemberFolderItem8(index, entry, value), __LINE__);
}
static uint32_t avi_unreported_GetMemberFolderItem8(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* present,
                                                    uint32_t* value) {
    return avi_ci_get_u32(index, entry, kAviCiMember8, present, value);
}
uint32_t qmf_AviApi_GetMemberFolderItem8(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* present,
                                         uint32_t* value) {
    return qmf_avi_TraceError(340, avi_unreported_GetMemberFolderItem8(index, entry, present, value), __LINE__);
}
static uint32_t avi_unreported_DeleteMemberFolderItem8(qmf_AviIndex* index, qmf_AviEntryId entry) {
    return avi_ci_delete(index, entry, kAviCiMemberFolders, kAviCiMember8);
}
uint32_t qmf_AviApi_DeleteMemberFolderItem8(qmf_AviIndex* index, qmf_AviEntryId entry) {
    return qmf_avi_TraceError(342, avi_unreported_DeleteMemberFolderItem8(index, entry), __LINE__);
}

static uint32_t avi_unreported_SetContentItem9(qmf_AviIndex* index, qmf_AviEntryId entry,
                                               const qmf_AviContentItem9* item) {
    if (item == nullptr) return index == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint8_t b[kQmfAviContentItem9Size];
    avi_put_be32(b, item->a);
    b[4] = item->b;
    for (uint32_t i = 0; i < 16; ++i) b[5 + i] = item->x[i], b[21 + i] = item->y[i];
    avi_put_be32(b + 37, item->c);
    avi_put_be32(b + 41, item->d);
    return avi_ci_set(index, entry, kAviCiContents, kAviCiContent9, b, sizeof b);
}
uint32_t qmf_AviApi_SetContentItem9(qmf_AviIndex* index, qmf_AviEntryId entry, const qmf_AviContentItem9* item) {
    return qmf_avi_TraceError(344, avi_unreported_SetContentItem9(index, entry, item), __LINE__);
}
static uint32_t avi_unreported_GetContentItem9(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* present,
                                               qmf_AviContentItem9* item) {
    if (item == nullptr) return index == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint8_t b[kQmfAviContentItem9Size];
    uint32_t r = avi_ci_get(index, entry, kAviCiContents, kAviCiContent9, sizeof b, b, present);
    if (r != 0 || !*present) return r;
    item->a = avi_be32(b);
    item->b = b[4];
    for (uint32_t i = 0; i < 16; ++i) item->x[i] = b[5 + i], item->y[i] = b[21 + i];
    item->c = avi_be32(b + 37);
    item->d = avi_be32(b + 41);
    return 0;
}
uint32_t qmf_AviApi_GetContentItem9(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* present,
                                    qmf_AviContentItem9* item) {
    return qmf_avi_TraceError(343, avi_unreported_GetContentItem9(index, entry, present, item), __LINE__);
}
static uint32_t avi_unreported_DeleteContentItem9(qmf_AviIndex* index, qmf_AviEntryId entry) {
    return avi_ci_delete(index, entry, kAviCiContents, kAviCiContent9);
}
uint32_t qmf_AviApi_DeleteContentItem9(qmf_AviIndex* index, qmf_AviEntryId entry) {
    return qmf_avi_TraceError(345, avi_unreported_DeleteContentItem9(index, entry), __LINE__);
}

// ---- the byte set (item 1) and the id set (item 3) ---------------------------------------------

uint32_t qmf_AviApi_GetEntryByteSetCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t* count) {
    return avi_ci_set_count(index, entry, kAviCiFoldersOrContents, kAviCiByteSet, 1, count);
}
uint32_t qmf_AviApi_GetEntryByteSetList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t start, uint32_t count,
                                        uint8_t* bytes) {
    return avi_ci_set_range(index, entry, kAviCiFoldersOrContents, kAviCiByteSet, 1, start, count, bytes);
}
uint32_t qmf_AviApi_AddEntryByteSetValue(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t value) {
    return avi_ci_set_change(index, entry, kAviCiFoldersOrContents, kAviCiByteSet, 1, &value, true);
}
uint32_t qmf_AviApi_RemoveEntryByteSetValue(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t value) {
    return avi_ci_set_change(index, entry, kAviCiFoldersOrContents, kAviCiByteSet, 1, &value, false);
}

static uint32_t avi_unreported_GetGroupIdSetCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t* count) {
    return avi_ci_set_count(index, entry, kAviCiFolders, kAviCiIdSet, 4, count);
}
uint32_t qmf_AviApi_GetGroupIdSetCount(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t* count) {
    return qmf_avi_TraceError(324, avi_unreported_GetGroupIdSetCount(index, entry, count), __LINE__);
}
static uint32_t avi_unreported_GetGroupIdSetList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t start,
                                                 uint32_t count, uint32_t* values) {
    if (values == nullptr) return index == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint8_t raw[kAviCiMaxData];
    if (count > kAviCiMaxData / 4) return QMF_AVI_ERR_RANGE;
    uint32_t r = avi_ci_set_range(index, entry, kAviCiFolders, kAviCiIdSet, 4, start, count, raw);
    for (uint32_t i = 0; r == 0 && i < count; ++i) values[i] = avi_be32(raw + 4 * i);
    return r;
}
uint32_t qmf_AviApi_GetGroupIdSetList(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t start, uint32_t count,
                                      uint32_t* values) {
    return qmf_avi_TraceError(325, avi_unreported_GetGroupIdSetList(index, entry, start, count, values), __LINE__);
}
static uint32_t avi_unreported_AddGroupIdSetValue(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t value) {
    uint8_t b[4];
    avi_put_be32(b, value);
    return avi_ci_set_change(index, entry, kAviCiFolders, kAviCiIdSet, 4, b, true);
}
uint32_t qmf_AviApi_AddGroupIdSetValue(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t value) {
    return qmf_avi_TraceError(326, avi_unreported_AddGroupIdSetValue(index, entry, value), __LINE__);
}
static uint32_t avi_unreported_RemoveGroupIdSetValue(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t value) {
    uint8_t b[4];
    avi_put_be32(b, value);
    return avi_ci_set_change(index, entry, kAviCiFolders, kAviCiIdSet, 4, b, false);
}
uint32_t qmf_AviApi_RemoveGroupIdSetValue(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t value) {
    return qmf_avi_TraceError(327, avi_unreported_RemoveGroupIdSetValue(index, entry, value), __LINE__);
}

// ---- the chain of contents (item 2) ----------------------------------------------------------

uint32_t qmf_AviApi_GetContentLinks(qmf_AviIndex* index, qmf_AviEntryId content, qmf_AviEntryId* previous,
                                    qmf_AviEntryId* next) {
    uint32_t r = avi_ci_check(index, content, kAviCiContents);
    if (r != 0) return r;
    return previous == nullptr || next == nullptr ? QMF_AVI_ERR_BAD_ARGUMENT
                                                  : avi_ci_links(index->db, content, previous, next);
}

uint32_t qmf_AviApi_UnlinkContent(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t update) {
    qmf_AviEntryId p = 0, n = 0;
    uint32_t r = qmf_AviApi_GetContentLinks(index, content, &p, &n);
    if (r != 0) return r;
    qmf_AviDb* db = index->db;
    if (update != 0) {
        qmf_AviEntryId pp = 0, pn = 0, np = 0, nn = 0;
        if (avi_ci_live_content(index, p)) {
            r = avi_ci_links(db, p, &pp, &pn);
            if (r == 0 && pn == content)
                r = pp == 0 ? qmf_AviPeda_DeleteCodedItem(db, p, kAviCiLinks) : qmf_AviApi_SetContentLinks(index, p, pp, 0);
        }
        if (r == 0 && avi_ci_live_content(index, n)) {
            r = avi_ci_links(db, n, &np, &nn);
            if (r == 0 && np == content)
                r = nn == 0 ? qmf_AviPeda_DeleteCodedItem(db, n, kAviCiLinks) : qmf_AviApi_SetContentLinks(index, n, 0, nn);
        }
    }
    return r != 0 ? r : qmf_AviPeda_DeleteCodedItem(db, content, kAviCiLinks);
}

uint32_t qmf_AviApi_LinkContent(qmf_AviIndex* index, qmf_AviEntryId content, qmf_AviEntryId previous,
                                qmf_AviEntryId next, uint32_t update) {
    uint32_t r = qmf_AviApi_UnlinkContent(index, content, update);
    if (r == 0) r = qmf_AviApi_SetContentLinks(index, content, previous, next);
    if (r != 0 || update == 0) return r;
    qmf_AviEntryId a = 0, b = 0;
    if (previous != 0) {
        r = qmf_AviApi_GetContentLinks(index, previous, &a, &b);
        if (r == 0) r = qmf_AviApi_SetContentLinks(index, previous, a, content);
    }
    if (r == 0 && next != 0) {
        r = qmf_AviApi_GetContentLinks(index, next, &a, &b);
        if (r == 0) r = qmf_AviApi_SetContentLinks(index, next, content, b);
    }
    return r;
}
