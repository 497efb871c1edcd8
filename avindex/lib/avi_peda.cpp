// Sub-records of an entry by tag, on the generic sub-record operations: the accessor
// cell of the index object, the byte array (tag 308) in which an allocation map keeps its
// bitmap, presence, scalars, entry-id lists, link lists, strings, coded strings and
// extension data tables.
#include <initializer_list>

#include "avindex/lib/avi_bytes.h"
#include "avindex/lib/avi_db_internal.h"

namespace {

// Sub-record index of the entry's byte array; 9 when it has none.
uint32_t avi_peda_byte_array(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* index, uint32_t* size) {
    // A successful search can still find nothing, so found is tested apart from r, and the length
    // is asked for only once index is valid.
    uint32_t found = 0, r = qmf_AviEa_FindSubRecord(db, entry, kAviDbByteArrayTag, &found, index);
    if (r == 0 && !found) r = QMF_AVI_ERR_ABSENT;
    if (r == 0) r = qmf_AviEa_GetSubRecordLength(db, entry, *index, size);
    return r;
}

}  // namespace

// Holds the db pointer without owning it: deleting the accessor frees the cell alone.
struct qmf_AviPedaAccessor {
    qmf_AviDb* db;
};

uint32_t qmf_AviPeda_NewAccessor(qmf_AviDb* db, qmf_AviPedaAccessor** out) {
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviPedaAccessor* a = static_cast<qmf_AviPedaAccessor*>(qmf_avi_Calloc(sizeof(qmf_AviPedaAccessor)));
    if (a == nullptr) return QMF_AVI_ERR_NO_MEMORY;
    a->db = db;
    *out = a;
    return 0;
}

uint32_t qmf_AviPeda_DeleteAccessor(qmf_AviPedaAccessor* accessor) {
    qmf_avi_Free(accessor);
    return 0;
}

// Has to come before the size, append, read and write calls on the byte array; they return
// QMF_AVI_ERR_ABSENT when there is none and do not create it.
uint32_t qmf_AviPeda_AddByteArray(qmf_AviDb* db, qmf_AviEntryId entry) {
    return qmf_AviEa_AppendSubRecord(db, entry, kAviDbByteArrayTag, nullptr);
}

uint32_t qmf_AviPeda_GetByteArraySize(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* size) {
    // When db is null too, the null db is the error reported. Most argument checks below choose
    // the same way; a null db beside good arguments is passed on to the qmf_AviEa calls.
    if (size == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t index = 0;
    return avi_peda_byte_array(db, entry, &index, size);
}

uint32_t qmf_AviPeda_AppendBytes(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t count, const void* bytes) {
    if (bytes == nullptr && count != 0) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t index = 0, size = 0, r = avi_peda_byte_array(db, entry, &index, &size);
    // The current size is the insertion offset, which makes the insert an append.
    return r != 0 ? r : qmf_AviEa_InsertSubRecordBytes(db, entry, index, size, count, bytes);
}

uint32_t qmf_AviPeda_ReadBytes(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t position, uint32_t count, void* out) {
    if (out == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t index = 0, size = 0, r = avi_peda_byte_array(db, entry, &index, &size);
    return r != 0 ? r : qmf_AviEa_ReadSubRecord(db, entry, index, position, count, out);
}

uint32_t qmf_AviPeda_WriteBytes(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t position, uint32_t count,
                                const void* bytes) {
    if (bytes == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t index = 0, size = 0, r = avi_peda_byte_array(db, entry, &index, &size);
    return r != 0 ? r : qmf_AviEa_WriteSubRecord(db, entry, index, position, count, bytes);
}

// ---- by tag: presence, scalars, entry-id lists and link lists ----------------------------

namespace {

constexpr uint16_t kAviBookmarkOffsetTag = 293;
constexpr uint16_t kAviPedaLinkListTag = 257;
constexpr uint16_t kAviPedaWordTag = 295;
constexpr uint16_t kAviPedaShortTag = 290;
constexpr uint32_t kAviIdScanPiece = 1024;  // bytes of an id list compared at a time

bool avi_peda_member(uint16_t tag, std::initializer_list<uint16_t> tags) {
    for (uint16_t t : tags)
        if (t == tag) return true;
    return false;
}

// The tags the id-list functions accept; other tags are refused before the entry is searched. A
// new id-list tag has to be added here. The order carries no meaning.
const std::initializer_list<uint16_t> kAviIdListTags = {306, 269, 268, 267, 266, 262, 260, 265, 264, 259, 258};

// A missing sub-record is not an error: r is 0, *found is 0 and *length keeps the caller's value,
// which is why callers start it at 0.
uint32_t avi_peda_find(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t tag, uint32_t* found, uint32_t* index,
                       uint32_t* length) {
    uint32_t r = qmf_AviEa_FindSubRecord(db, entry, tag, found, index);
    if (r == 0 && *found) r = qmf_AviEa_GetSubRecordLength(db, entry, *index, length);
    return r;
}

// Removes the first (or every) stored occurrence of id from the payload range [from, end)
// of sub-record index, comparing whole 32-bit words.
uint32_t avi_peda_remove_words(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t index, uint32_t from, uint32_t end,
                               uint32_t id, bool every) {
    uint8_t piece[kAviIdScanPiece];
    uint32_t p = from;
    while (p + 4 <= end) {
        // Rounded down to whole words, so a piece never splits an id; leftover bytes at the end
        // are ignored.
        uint32_t n = (end - p) / 4 * 4;
        if (n > sizeof piece) n = sizeof piece;
        uint32_t r = qmf_AviEa_ReadSubRecord(db, entry, index, p, n, piece);
        if (r != 0) return r;
        // kept counts the bytes of this piece still stored, so p + kept is where the current word
        // lies after earlier deletions moved it down. For words A X B X with X removed, the
        // deletions are at offsets 4 and 8, and p then advances by 8.
        uint32_t kept = 0;
        for (uint32_t at = 0; at < n; at += 4) {
            if (avi_be32(piece + at) != id) {
                kept += 4;
                continue;
            }
            r = qmf_AviEa_DeleteSubRecordBytes(db, entry, index, p + kept, 4);
            if (r != 0 || !every) return r;
            // The range shrinks with the payload. Of 300 words, two removed in the first 256 leave
            // p at 1016 and end at 1192, so the next read takes the remaining 44.
            end -= 4;
        }
        p += kept;
    }
    return 0;
}

}  // namespace

uint32_t qmf_AviPeda_ItemExists(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t tag, uint32_t* found) {
    uint32_t index = 0;
    return qmf_AviEa_FindSubRecord(db, entry, tag, found, &index);
}

// Deleting a tag the entry does not have succeeds and changes nothing.
uint32_t qmf_AviPeda_DeleteItem(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t tag) {
    uint32_t found = 0, index = 0, r = qmf_AviEa_FindSubRecord(db, entry, tag, &found, &index);
    return r != 0 || !found ? r : qmf_AviEa_RemoveSubRecord(db, entry, index);
}

uint32_t qmf_AviPeda_AddEmptyItem(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t tag) {
    return qmf_AviEa_AppendSubRecord(db, entry, tag, nullptr);
}

// A missing item reads as 0 with success, so a stored 0 and no item look alike here;
// qmf_AviPeda_ItemExists tells them apart. The 16-bit getter reports QMF_AVI_ERR_ABSENT instead.
uint32_t qmf_AviPeda_GetUInt32Item(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t tag, uint32_t* value) {
    if (value == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t found = 0, index = 0, length = 0, r = avi_peda_find(db, entry, tag, &found, &index, &length);
    *value = 0;
    if (r != 0 || !found) return r;
    uint8_t b[4];
    r = qmf_AviEa_ReadSubRecord(db, entry, index, 0, 4, b);
    if (r == 0) *value = avi_be32(b);
    return r;
}

namespace {

// Overwrites the value at payload offset 0, or appends the sub-record holding it.
uint32_t avi_peda_set_scalar(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t tag, const uint8_t* bytes, uint32_t n) {
    uint32_t found = 0, index = 0, length = 0, r = avi_peda_find(db, entry, tag, &found, &index, &length);
    if (r != 0) return r;
    // A longer payload is overwritten in its first n bytes and keeps the rest. A shorter one is
    // removed and appended anew, which gives the value another sub-record index.
    if (found && length >= n) return qmf_AviEa_WriteSubRecord(db, entry, index, 0, n, bytes);
    if (found) r = qmf_AviEa_RemoveSubRecord(db, entry, index);
    if (r == 0) r = qmf_AviEa_AppendSubRecord(db, entry, tag, &index);
    return r != 0 ? r : qmf_AviEa_InsertSubRecordBytes(db, entry, index, 0, n, bytes);
}

}  // namespace

// Values are stored most significant byte first, matching avi_be32 in the getter.
uint32_t qmf_AviPeda_SetUInt32Item(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t tag, uint32_t value) {
    const uint8_t b[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    return avi_peda_set_scalar(db, entry, tag, b, sizeof b);
}

uint32_t qmf_AviPeda_GetBookmarkTimeOffset(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* value) {
    return qmf_AviPeda_GetUInt32Item(db, entry, kAviBookmarkOffsetTag, value);
}

// Appends a new sub-record without searching for one already present; qmf_AviPeda_SetUInt32Item
// with the same tag is the path that overwrites.
uint32_t qmf_AviPeda_AddBookmarkTimeOffset(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t value) {
    const uint8_t b[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    uint32_t index = 0, r = qmf_AviEa_AppendSubRecord(db, entry, kAviBookmarkOffsetTag, &index);
    return r != 0 ? r : qmf_AviEa_InsertSubRecordBytes(db, entry, index, 0, sizeof b, b);
}

uint32_t qmf_AviPeda_SetUInt16Item(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t value) {
    const uint8_t b[2] = {uint8_t(value >> 8), uint8_t(value)};
    return avi_peda_set_scalar(db, entry, kAviPedaShortTag, b, sizeof b);
}

// On any error, absence included, *value keeps what the caller had in it.
uint32_t qmf_AviPeda_GetUInt16Item(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t* value) {
    if (value == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t found = 0, index = 0, length = 0, r = avi_peda_find(db, entry, kAviPedaShortTag, &found, &index, &length);
    if (r == 0 && !found) r = QMF_AVI_ERR_ABSENT;
    uint8_t b[2];
    if (r == 0) r = qmf_AviEa_ReadSubRecord(db, entry, index, 0, 2, b);
    if (r == 0) *value = static_cast<uint16_t>(b[0] << 8 | b[1]);
    return r;
}

// The value lies at payload offset 2. An existing item has just those four bytes overwritten and
// its first two stay as they are; a missing one is built by qmf_AviEa_AddWordItem.
uint32_t qmf_AviPeda_SetWordValue(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t value) {
    uint32_t found = 0, index = 0, length = 0, r = avi_peda_find(db, entry, kAviPedaWordTag, &found, &index, &length);
    if (r != 0) return r;
    if (!found) return qmf_AviEa_AddWordItem(db, entry, value);
    const uint8_t b[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    return qmf_AviEa_WriteSubRecord(db, entry, index, 2, 4, b);
}

// Unlike the plain 32-bit getter this reports presence, so a stored 0 can be told from no item;
// *value is 0 in the second case.
uint32_t qmf_AviPeda_GetWordValue(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* found, uint32_t* value) {
    if (found == nullptr || value == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t index = 0, length = 0, r = avi_peda_find(db, entry, kAviPedaWordTag, found, &index, &length);
    *value = 0;
    if (r != 0 || !*found) return r;
    uint8_t b[4];
    r = qmf_AviEa_ReadSubRecord(db, entry, index, 2, 4, b);
    if (r == 0) *value = avi_be32(b);
    return r;
}

namespace {
constexpr uint16_t kAviPedaFiveWordsTag = 291;
constexpr uint32_t kAviPedaFiveWords = 5;
}  // namespace

// Five big-endian 16-bit values make a 10-byte payload, handled like a scalar: overwritten in
// place when the stored payload has at least 10 bytes, otherwise replaced.
uint32_t qmf_AviPeda_SetFiveWords(qmf_AviDb* db, qmf_AviEntryId entry, const uint16_t* values5) {
    if (values5 == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint8_t b[2 * kAviPedaFiveWords];
    for (uint32_t i = 0; i < kAviPedaFiveWords; ++i) {
        b[2 * i] = static_cast<uint8_t>(values5[i] >> 8);
        b[2 * i + 1] = static_cast<uint8_t>(values5[i]);
    }
    return avi_peda_set_scalar(db, entry, kAviPedaFiveWordsTag, b, sizeof b);
}

uint32_t qmf_AviPeda_GetFiveWords(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t* values5) {
    if (values5 == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t found = 0, index = 0, length = 0, r = avi_peda_find(db, entry, kAviPedaFiveWordsTag, &found, &index, &length);
    if (r == 0 && !found) r = QMF_AVI_ERR_ABSENT;
    uint8_t b[2 * kAviPedaFiveWords];
    if (r == 0) r = qmf_AviEa_ReadSubRecord(db, entry, index, 0, sizeof b, b);
    // r does not change inside the loop; its test skips the decoding after a failure, so values5
    // is filled completely or not at all.
    for (uint32_t i = 0; r == 0 && i < kAviPedaFiveWords; ++i)
        values5[i] = static_cast<uint16_t>(b[2 * i] << 8 | b[2 * i + 1]);
    return r;
}

// Entry-id lists: n x u32, n = payload length / 4.

uint32_t qmf_AviPeda_GetIdCount(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t tag, uint32_t* count) {
    // A missing list counts as empty. Length / 4 rounds down, so up to three stray bytes at the
    // end are not counted as an id.
    if (count == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    if (!avi_peda_member(tag, kAviIdListTags)) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t found = 0, index = 0, length = 0, r = avi_peda_find(db, entry, tag, &found, &index, &length);
    *count = found ? length / 4 : 0;
    return r;
}

uint32_t qmf_AviPeda_GetIdRange(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t tag, uint32_t first, uint32_t count,
                                qmf_AviEntryId* ids) {
    if (ids == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    if (!avi_peda_member(tag, kAviIdListTags)) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t found = 0, index = 0, length = 0, r = avi_peda_find(db, entry, tag, &found, &index, &length);
    if (r != 0) return r;
    const uint32_t n = found ? length / 4 : 0;
    // first has to name an existing id even when count is 0, so a request on an empty list is a
    // range error. The 64-bit sum keeps a large count from wrapping past the check.
    if (first >= n || uint64_t(first) + count > n) return QMF_AVI_ERR_RANGE;
    for (uint32_t i = 0; i < count && r == 0; ++i) {
        uint8_t b[4];
        r = qmf_AviEa_ReadSubRecord(db, entry, index, (first + i) * 4, 4, b);
        if (r == 0) ids[i] = avi_be32(b);
    }
    return r;
}

uint32_t qmf_AviPeda_InsertIdAt(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t tag, uint32_t position,
                                qmf_AviEntryId id) {
    if (!avi_peda_member(tag, kAviIdListTags))
        return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t found = 0, index = 0, length = 0, r = avi_peda_find(db, entry, tag, &found, &index, &length);
    if (r != 0) return r;
    // Position may equal the number of ids, which appends. A missing list has none, so position 0
    // is the one accepted there, and the list is created only after this check, so a bad position
    // leaves no empty list behind.
    if (position > (found ? length / 4 : 0)) return QMF_AVI_ERR_RANGE;
    if (!found) r = qmf_AviEa_AppendSubRecord(db, entry, tag, &index);
    const uint8_t b[4] = {uint8_t(id >> 24), uint8_t(id >> 16), uint8_t(id >> 8), uint8_t(id)};
    return r != 0 ? r : qmf_AviEa_InsertSubRecordBytes(db, entry, index, position * 4, sizeof b, b);
}

// The count doubles as the insertion position; a missing list gives 0, and the insert then creates
// it.
uint32_t qmf_AviPeda_AppendId(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t tag, qmf_AviEntryId id) {
    uint32_t count = 0, r = qmf_AviPeda_GetIdCount(db, entry, tag, &count);
    return r != 0 ? r : qmf_AviPeda_InsertIdAt(db, entry, tag, count, id);
}

uint32_t qmf_AviPeda_RemoveId(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t tag, qmf_AviEntryId id) {
    if (!avi_peda_member(tag, kAviIdListTags))
        return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t found = 0, index = 0, length = 0, r = avi_peda_find(db, entry, tag, &found, &index, &length);
    // Removes the first match only. An id that is not in the list, or no list at all, counts as
    // success. The length is cut to whole words to keep stray bytes out of the comparison.
    return r != 0 || !found ? r : avi_peda_remove_words(db, entry, index, 0, length / 4 * 4, id, false);
}

uint32_t qmf_AviPeda_RemoveIdAll(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t tag, qmf_AviEntryId id) {
    if (!avi_peda_member(tag, kAviIdListTags))
        return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t found = 0, index = 0, length = 0, r = avi_peda_find(db, entry, tag, &found, &index, &length);
    // The true argument makes the scan go on past the first match, so duplicates go as well; the
    // emptied sub-record itself stays.
    return r != 0 || !found ? r : avi_peda_remove_words(db, entry, index, 0, length / 4 * 4, id, true);
}

uint32_t qmf_AviPeda_RemoveIdAt(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t tag, uint32_t position) {
    if (!avi_peda_member(tag, kAviIdListTags))
        return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t found = 0, index = 0, length = 0, r = avi_peda_find(db, entry, tag, &found, &index, &length);
    if (r != 0) return r;
    // Testing found covers the missing list, where position 0 is out of range too.
    if (!found || position >= length / 4) return QMF_AVI_ERR_RANGE;
    return qmf_AviEa_DeleteSubRecordBytes(db, entry, index, position * 4, 4);
}

uint32_t qmf_AviPeda_ContainsId(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t tag, qmf_AviEntryId id,
                                uint32_t* contains) {
    if (contains == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    *contains = 0;
    uint32_t count = 0, r = qmf_AviPeda_GetIdCount(db, entry, tag, &count);
    // Stops at the first match. Each step goes through qmf_AviPeda_GetIdRange, which looks the
    // sub-record up again, so the cost per id is more than one read.
    for (uint32_t i = 0; r == 0 && i < count && !*contains; ++i) {
        qmf_AviEntryId stored = 0;
        r = qmf_AviPeda_GetIdRange(db, entry, tag, i, 1, &stored);
        *contains = stored == id;
    }
    return r;
}

// Link lists: tag 257 with {list code, 0} and then the ids; one list per code.

namespace {

// Reports the number of ids after the 2-byte head: a payload of 14 bytes holds (14 - 2) / 4 = 3. A
// missing list gives count 0 without an error, while one too short for its head is malformed.
uint32_t avi_peda_link_list(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t code, uint32_t* found, uint32_t* index,
                            uint32_t* count) {
    uint32_t r = qmf_AviEa_FindKeyedSubRecord(db, entry, kAviPedaLinkListTag, code, found, index);
    uint32_t length = 0;
    *count = 0;
    if (r == 0 && *found) r = qmf_AviEa_GetSubRecordLength(db, entry, *index, &length);
    if (r == 0 && *found) {
        if (length < 2) return QMF_AVI_ERR_MISSING;
        *count = (length - 2) / 4;
    }
    return r;
}

}  // namespace

// Appends the head without looking for a list of the same code. qmf_AviPeda_InsertLinkAt calls
// this only after its own search found none, which keeps one list per code.
uint32_t qmf_AviPeda_AddLinkList(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t code) {
    const uint8_t head[2] = {code, 0};
    uint32_t index = 0, r = qmf_AviEa_AppendSubRecord(db, entry, kAviPedaLinkListTag, &index);
    return r != 0 ? r : qmf_AviEa_InsertSubRecordBytes(db, entry, index, 0, sizeof head, head);
}

uint32_t qmf_AviPeda_LinkListExists(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t code, uint32_t* found) {
    uint32_t index = 0;
    return qmf_AviEa_FindKeyedSubRecord(db, entry, kAviPedaLinkListTag, code, found, &index);
}

// A missing list is success, as with qmf_AviPeda_DeleteItem; the list's ids go with the
// sub-record.
uint32_t qmf_AviPeda_DeleteLinkList(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t code) {
    uint32_t found = 0, index = 0,
             r = qmf_AviEa_FindKeyedSubRecord(db, entry, kAviPedaLinkListTag, code, &found, &index);
    return r != 0 || !found ? r : qmf_AviEa_RemoveSubRecord(db, entry, index);
}

uint32_t qmf_AviPeda_FindLinkListByClass(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* found, uint8_t* code) {
    return qmf_AviEa_FindContentListHead(db, entry, found, code);
}

uint32_t qmf_AviPeda_GetLinkCount(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t code, uint32_t* count) {
    if (count == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t found = 0, index = 0;
    return avi_peda_link_list(db, entry, code, &found, &index, count);
}

uint32_t qmf_AviPeda_GetLinkRange(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t code, uint32_t first, uint32_t count,
                                  qmf_AviEntryId* ids) {
    if (ids == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t found = 0, index = 0, n = 0, r = avi_peda_link_list(db, entry, code, &found, &index, &n);
    if (r != 0) return r;
    // Same rule as for id lists: first must be an existing link, even for count 0.
    if (first >= n || uint64_t(first) + count > n) return QMF_AVI_ERR_RANGE;
    for (uint32_t i = 0; i < count && r == 0; ++i) {
        uint8_t b[4];
        // Link i lies at payload offset 2 + 4 * i, behind the code byte and the zero byte; link 3
        // starts at 14.
        r = qmf_AviEa_ReadSubRecord(db, entry, index, 2 + (first + i) * 4, 4, b);
        if (r == 0) ids[i] = avi_be32(b);
    }
    return r;
}

// Yields the first match. *position is written only when found is 1, and a missing list is simply
// not found.
uint32_t qmf_AviPeda_FindLink(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t code, qmf_AviEntryId id, uint32_t* found,
                              uint32_t* position) {
    if (found == nullptr || position == nullptr)
        return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t listed = 0, index = 0, n = 0, r = avi_peda_link_list(db, entry, code, &listed, &index, &n);
    *found = 0;
    for (uint32_t i = 0; r == 0 && i < n; ++i) {
        uint8_t b[4];
        r = qmf_AviEa_ReadSubRecord(db, entry, index, 2 + i * 4, 4, b);
        if (r == 0 && avi_be32(b) == id) {
            *found = 1;
            *position = i;
            break;
        }
    }
    return r;
}

uint32_t qmf_AviPeda_InsertLinkAt(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t code, uint32_t position,
                                  qmf_AviEntryId id) {
    uint32_t found = 0, index = 0, n = 0, r = avi_peda_link_list(db, entry, code, &found, &index, &n);
    if (r != 0) return r;
    if (position > n) return QMF_AVI_ERR_RANGE;
    if (!found) {
        r = qmf_AviPeda_AddLinkList(db, entry, code);
        // The search is repeated because the new list's sub-record index is known only after it
        // has been appended.
        if (r == 0) r = avi_peda_link_list(db, entry, code, &found, &index, &n);
        if (r != 0) return r;
    }
    const uint8_t b[4] = {uint8_t(id >> 24), uint8_t(id >> 16), uint8_t(id >> 8), uint8_t(id)};
    return qmf_AviEa_InsertSubRecordBytes(db, entry, index, 2 + position * 4, sizeof b, b);
}

uint32_t qmf_AviPeda_AppendLink(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t code, qmf_AviEntryId id) {
    uint32_t count = 0, r = qmf_AviPeda_GetLinkCount(db, entry, code, &count);
    return r != 0 ? r : qmf_AviPeda_InsertLinkAt(db, entry, code, count, id);
}

uint32_t qmf_AviPeda_RemoveLinkAt(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t code, uint32_t position) {
    uint32_t found = 0, index = 0, n = 0, r = avi_peda_link_list(db, entry, code, &found, &index, &n);
    if (r != 0) return r;
    // A missing list has n = 0, so any position is out of range; there is no separate absent
    // error.
    if (position >= n) return QMF_AVI_ERR_RANGE;
    return qmf_AviEa_DeleteSubRecordBytes(db, entry, index, 2 + position * 4, 4);
}

uint32_t qmf_AviPeda_RemoveLink(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t code, qmf_AviEntryId id) {
    uint32_t found = 0, index = 0, n = 0, r = avi_peda_link_list(db, entry, code, &found, &index, &n);
    // The range starts at 2 so that the head is not compared as part of an id, and ends after the
    // last whole link.
    return r != 0 || !found ? r : avi_peda_remove_words(db, entry, index, 2, 2 + n * 4, id, false);
}

uint32_t qmf_AviPeda_SwapLinks(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t code, uint32_t a, uint32_t b) {
    uint32_t found = 0, index = 0, n = 0, r = avi_peda_link_list(db, entry, code, &found, &index, &n);
    if (r != 0) return r;
    if (a >= n || b >= n) return QMF_AVI_ERR_RANGE;
    uint8_t x[4], y[4];
    // Both ids are read before either is written, since the first write would destroy one of them.
    // Equal positions rewrite the same id.
    r = qmf_AviEa_ReadSubRecord(db, entry, index, 2 + a * 4, 4, x);
    if (r == 0) r = qmf_AviEa_ReadSubRecord(db, entry, index, 2 + b * 4, 4, y);
    if (r == 0) r = qmf_AviEa_WriteSubRecord(db, entry, index, 2 + a * 4, 4, y);
    if (r == 0) r = qmf_AviEa_WriteSubRecord(db, entry, index, 2 + b * 4, 4, x);
    return r;
}

// ---- coded string (tag 321): {u16 code, at most 255 bytes}; with code 1791 the bytes are
// items {byte length (its 2-byte header included), byte type, data} --------------------------

namespace {

constexpr uint16_t kAviCodedStringTag = 321;
constexpr uint16_t kAviItemCode = 1791;
constexpr uint32_t kAviCodedMax = 255;

// dataLength leaves out the 2-byte code. Positions in AviCodedWalk count from the same point, so
// payload offsets add 2 to them.
struct AviCoded {
    uint32_t found, index, dataLength;
    uint16_t code;
};

// A missing string comes back as found 0, code 0 and dataLength 0 with success; a payload too
// short for the code is malformed.
uint32_t avi_coded(qmf_AviDb* db, qmf_AviEntryId entry, AviCoded* c) {
    uint32_t length = 0, r = avi_peda_find(db, entry, kAviCodedStringTag, &c->found, &c->index, &length);
    c->code = 0;
    c->dataLength = 0;
    if (r != 0 || !c->found) return r;
    if (length < 2) return QMF_AVI_ERR_MISSING;
    uint8_t b[2];
    r = qmf_AviEa_ReadSubRecord(db, entry, c->index, 0, 2, b);
    c->code = static_cast<uint16_t>(b[0] << 8 | b[1]);
    c->dataLength = length - 2;
    return r;
}

// Walks the items of a coded string of code 1791: the item of the type (position and
// length; length 0 when missing), the count of items and where the items end.
struct AviCodedWalk {
    uint32_t position, length, count, end;
};

// Type -1 matches no item and is used for counting. The data 5 7 a b c 3 9 d 0 holds type 7 at
// position 0 with length 5 and type 9 at position 5 with length 3; count is 2 and end is 8. A
// missing string or another code gives no items and no error.
uint32_t avi_coded_walk(qmf_AviDb* db, qmf_AviEntryId entry, const AviCoded& c, int32_t type, AviCodedWalk* w) {
    *w = AviCodedWalk{0, 0, 0, c.dataLength};
    if (!c.found || c.code != kAviItemCode || c.dataLength < 2) return 0;
    uint8_t data[kAviCodedMax];
    uint32_t n = c.dataLength > kAviCodedMax ? kAviCodedMax : c.dataLength;
    uint32_t r = qmf_AviEa_ReadSubRecord(db, entry, c.index, 2, n, data);
    if (r != 0) return r;
    for (uint32_t p = 0; p < n;) {
        if (data[p] == 0) {
            w->end = p;
            return 0;
        }
        // Length 1 can't cover the item's own 2-byte header, and an item must have its type byte
        // and end inside the data. Zero was handled above, so p moves on by at least 2 and the
        // loop ends.
        if (data[p] == 1 || p + 1 >= n || p + data[p] > n) return QMF_AVI_ERR_MISSING;
        // The length test keeps the first item of the type when there are duplicates; the walk
        // goes on to check and count the rest.
        if (type >= 0 && data[p + 1] == type && w->length == 0) {
            w->position = p;
            w->length = data[p];
        }
        ++w->count;
        p += data[p];
    }
    return 0;
}

// Makes the n bytes at payload [at, at + old) exactly the new bytes.
uint32_t avi_coded_replace(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t index, uint32_t at, uint32_t old, uint32_t n,
                           const uint8_t* bytes) {
    // The shared part is overwritten in place, then the difference is cut or inserted right behind
    // it. Going from 5 to 8 bytes writes 5 and inserts 3 at at + 5; going from 8 to 5 writes 5 and
    // deletes 3 there. Bytes after the range are kept.
    uint32_t common = old < n ? old : n, r = 0;
    if (common != 0) r = qmf_AviEa_WriteSubRecord(db, entry, index, at, common, bytes);
    if (r == 0 && old > n) r = qmf_AviEa_DeleteSubRecordBytes(db, entry, index, at + n, old - n);
    if (r == 0 && n > old) r = qmf_AviEa_InsertSubRecordBytes(db, entry, index, at + old, n - old, bytes + old);
    return r;
}

}  // namespace

// Replaces code and data together. The old payload length is passed as the range to replace, so
// nothing of a longer earlier string remains. length counts data bytes alone; the stored payload
// is 2 longer, 257 at most.
uint32_t qmf_AviPeda_SetCodedString(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t code, uint32_t length,
                                    const uint8_t* data) {
    if (data == nullptr && length != 0) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    if (length > kAviCodedMax) return QMF_AVI_ERR_RANGE;
    uint8_t payload[2 + kAviCodedMax];
    payload[0] = uint8_t(code >> 8), payload[1] = uint8_t(code);
    for (uint32_t i = 0; i < length; ++i) payload[2 + i] = data[i];
    uint32_t found = 0, index = 0, old = 0, r = avi_peda_find(db, entry, kAviCodedStringTag, &found, &index, &old);
    if (r == 0 && !found) r = qmf_AviEa_AppendSubRecord(db, entry, kAviCodedStringTag, &index);
    return r != 0 ? r : avi_coded_replace(db, entry, index, 0, old, 2 + length, payload);
}

// Works for any code. With no string all three results are 0, so found is needed to tell that from
// an empty string of code 0.
uint32_t qmf_AviPeda_GetCodedStringInfo(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* found, uint16_t* code,
                                        uint32_t* length) {
    if (found == nullptr || code == nullptr || length == nullptr)
        return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    AviCoded c{};
    uint32_t r = avi_coded(db, entry, &c);
    *found = c.found, *code = c.code, *length = c.dataLength;
    return r;
}

uint32_t qmf_AviPeda_GetCodedItemCount(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* count) {
    if (count == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    AviCoded c{};
    AviCodedWalk w{};
    uint32_t r = avi_coded(db, entry, &c);
    if (r == 0) r = avi_coded_walk(db, entry, c, -1, &w);
    *count = r == 0 ? w.count : 0;
    return r;
}

// The space is counted in raw bytes, so an item with n data bytes takes n + 2 of it. A missing
// string or one of another code reports the full 255, since qmf_AviPeda_SetCodedItem would start a
// fresh string.
uint32_t qmf_AviPeda_GetCodedItemFreeSpace(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* space) {
    if (space == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    AviCoded c{};
    AviCodedWalk w{};
    uint32_t r = avi_coded(db, entry, &c);
    if (r == 0) r = avi_coded_walk(db, entry, c, -1, &w);
    *space = !c.found || c.code != kAviItemCode || w.end > kAviCodedMax ? kAviCodedMax : kAviCodedMax - w.end;
    return r;
}

// The length is the stored one with the 2-byte header, so an existing empty item gives 2 and 0
// means there is none.
uint32_t qmf_AviPeda_GetCodedItemLength(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t type, uint32_t* length) {
    if (length == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    AviCoded c{};
    AviCodedWalk w{};
    uint32_t r = avi_coded(db, entry, &c);
    if (r == 0) r = avi_coded_walk(db, entry, c, type, &w);
    *length = r == 0 ? w.length : 0;
    return r;
}

uint32_t qmf_AviPeda_CodedItemExists(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t type, uint32_t* found) {
    // A null found is passed on as a null length, so the callee picks the error and the
    // dereference below is not reached.
    uint32_t length = 0, r = qmf_AviPeda_GetCodedItemLength(db, entry, type, found == nullptr ? nullptr : &length);
    if (r == 0) *found = length != 0;
    return r;
}

// There is no capacity argument: data must have room for the largest item, 255 - 2 = 253 bytes. An
// item without data succeeds with *length 0, a missing one is QMF_AVI_ERR_ABSENT.
uint32_t qmf_AviPeda_ReadCodedItemData(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t type, uint8_t* data,
                                       uint32_t* length) {
    if (data == nullptr || length == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    AviCoded c{};
    AviCodedWalk w{};
    uint32_t r = avi_coded(db, entry, &c);
    if (r == 0) r = avi_coded_walk(db, entry, c, type, &w);
    if (r == 0 && w.length == 0) r = QMF_AVI_ERR_ABSENT;
    *length = 0;
    // The first 2 skips the string's code, the second the item's length and type bytes.
    if (r == 0 && w.length > 2) r = qmf_AviEa_ReadSubRecord(db, entry, c.index, 2 + w.position + 2, w.length - 2, data);
    if (r == 0) *length = w.length - 2;
    return r;
}

uint32_t qmf_AviPeda_SetCodedItem(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t type, uint32_t length,
                                  const uint8_t* data) {
    if (data == nullptr && length != 0) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    // The length byte includes the header and holds at most 255, which leaves 253 for data.
    if (length > kAviCodedMax - 2) return QMF_AVI_ERR_RANGE;
    AviCoded c{};
    AviCodedWalk w{};
    uint32_t r = avi_coded(db, entry, &c);
    if (r != 0) return r;
    uint8_t item[kAviCodedMax];
    item[0] = static_cast<uint8_t>(length + 2), item[1] = type;
    for (uint32_t i = 0; i < length; ++i) item[2 + i] = data[i];
    if (!c.found || c.code != kAviItemCode) {
        // A string of another code gives way to one holding only this item.
        if (c.found) r = qmf_AviEa_RemoveSubRecord(db, entry, c.index);
        return r != 0 ? r : qmf_AviPeda_SetCodedString(db, entry, kAviItemCode, length + 2, item);
    }
    r = avi_coded_walk(db, entry, c, type, &w);
    if (r != 0) return r;
    // An existing item is replaced where it stands, which keeps the order of items. A new one has
    // old = 0 and goes in at the end of the items, ahead of a closing zero byte if there is one.
    const uint32_t old = w.length, at = w.length != 0 ? w.position : w.end;
    // The new data size must stay within 255: with 250 bytes stored, replacing a 10-byte item by
    // one with 12 data bytes gives 250 - 10 + 14 = 254 and fits. Bytes behind a closing zero count
    // as well.
    if (uint64_t(c.dataLength) - old + length + 2 > kAviCodedMax) return QMF_AVI_ERR_RANGE;
    return avi_coded_replace(db, entry, c.index, 2 + at, old, length + 2, item);
}

// A missing item, or a string that holds no items, is success without a change. The string's
// sub-record stays even after its last item is gone.
uint32_t qmf_AviPeda_DeleteCodedItem(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t type) {
    AviCoded c{};
    AviCodedWalk w{};
    uint32_t r = avi_coded(db, entry, &c);
    if (r == 0) r = avi_coded_walk(db, entry, c, type, &w);
    return r != 0 || w.length == 0 ? r : qmf_AviEa_DeleteSubRecordBytes(db, entry, c.index, 2 + w.position, w.length);
}

// Both results are left alone on an error. Length 0 means missing, and the position is then 0,
// which is also where a first item lies, so test the length.
uint32_t qmf_AviPeda_FindCodedItem(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t type, uint32_t* length,
                                   uint32_t* position) {
    if (length == nullptr || position == nullptr)
        return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    AviCoded c{};
    AviCodedWalk w{};
    uint32_t r = avi_coded(db, entry, &c);
    if (r == 0) r = avi_coded_walk(db, entry, c, type, &w);
    if (r != 0) return r;
    *length = w.length;
    *position = w.position;
    return 0;
}

uint32_t qmf_AviPeda_GetCodedItemDataLength(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t type, uint32_t* length) {
    uint32_t stored = 0, r = qmf_AviPeda_GetCodedItemLength(db, entry, type, length == nullptr ? nullptr : &stored);
    // The item header is taken off. Missing and empty items both give 0;
    // qmf_AviPeda_CodedItemExists separates them.
    if (r == 0) *length = stored < 2 ? 0 : stored - 2;
    return r;
}

namespace {

// The item of the type and the data range [p, p + n) of it: the string's sub-record, the
// item's position in the string's data and its length byte; 12 outside the item's data
// (insert lets p be the data's end).
uint32_t avi_coded_item_range(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t type, uint32_t p, uint32_t n, bool insert,
                              AviCoded* c, AviCodedWalk* w) {
    uint32_t r = avi_coded(db, entry, c);
    if (r == 0) r = avi_coded_walk(db, entry, *c, type, w);
    if (r != 0) return r;
    if (w->length < 2) return QMF_AVI_ERR_RANGE;
    const uint32_t data = w->length - 2;
    // Reading, writing and deleting need p at an existing data byte, even for n = 0, so on an
    // empty item they are range errors. Insertion accepts p up to the data's end, and n is not
    // looked at; the caller checks the growth.
    const bool inside = insert ? p <= data : p < data && uint64_t(p) + n <= data;
    return inside ? 0 : QMF_AVI_ERR_RANGE;
}

}  // namespace

uint32_t qmf_AviPeda_ReadCodedItemBytes(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t type, uint32_t position,
                                        uint32_t count, uint8_t* out) {
    if (out == nullptr && count != 0) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    AviCoded c{};
    AviCodedWalk w{};
    uint32_t r = avi_coded_item_range(db, entry, type, position, count, false, &c, &w);
    if (r != 0 || count == 0) return r;
    return qmf_AviEa_ReadSubRecord(db, entry, c.index, 2 + w.position + 2 + position, count, out);
}

uint32_t qmf_AviPeda_WriteCodedItemBytes(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t type, uint32_t position,
                                         uint32_t count, const uint8_t* bytes) {
    if (bytes == nullptr && count != 0) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    AviCoded c{};
    AviCodedWalk w{};
    // The whole range must lie in the present data: this overwrites and does not extend the item.
    uint32_t r = avi_coded_item_range(db, entry, type, position, count, false, &c, &w);
    if (r != 0 || count == 0) return r;
    return qmf_AviEa_WriteSubRecord(db, entry, c.index, 2 + w.position + 2 + position, count, bytes);
}

uint32_t qmf_AviPeda_InsertCodedItemBytes(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t type, uint32_t position,
                                          uint32_t count, const uint8_t* bytes) {
    if (bytes == nullptr && count != 0) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    AviCoded c{};
    AviCodedWalk w{};
    uint32_t r = avi_coded_item_range(db, entry, type, position, count, true, &c, &w);
    if (r != 0 || count == 0) return r;
    // The 8-bit length byte and the string's 255 bytes bound the growth.
    if (uint64_t(w.length) + count > kAviCodedMax || uint64_t(c.dataLength) + count > kAviCodedMax)
        return QMF_AVI_ERR_RANGE;
    // The insertion lies behind the item's header, so w.position still points at the length byte
    // that is updated next. That byte must follow the data, because the walk steps from item to
    // item by it.
    r = qmf_AviEa_InsertSubRecordBytes(db, entry, c.index, 2 + w.position + 2 + position, count, bytes);
    const uint8_t length = static_cast<uint8_t>(w.length + count);
    return r != 0 ? r : qmf_AviEa_WriteSubRecord(db, entry, c.index, 2 + w.position, 1, &length);
}

uint32_t qmf_AviPeda_DeleteCodedItemBytes(qmf_AviDb* db, qmf_AviEntryId entry, uint8_t type, uint32_t position,
                                          uint32_t count) {
    AviCoded c{};
    AviCodedWalk w{};
    uint32_t r = avi_coded_item_range(db, entry, type, position, count, false, &c, &w);
    if (r != 0 || count == 0) return r;
    // The range check allows at most w.length - 2 bytes to go, so the new length byte is 2 or more
    // and the item survives without data.
    r = qmf_AviEa_DeleteSubRecordBytes(db, entry, c.index, 2 + w.position + 2 + position, count);
    const uint8_t length = static_cast<uint8_t>(w.length - count);
    return r != 0 ? r : qmf_AviEa_WriteSubRecord(db, entry, c.index, 2 + w.position, 1, &length);
}

uint32_t qmf_AviPeda_ListCodedItems(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t first, uint32_t count,
                                    qmf_AviCodedItemInfo* out) {
    if (out == nullptr && count != 0) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    AviCoded c{};
    uint32_t r = avi_coded(db, entry, &c);
    if (r != 0) return r;
    if (!c.found || c.code != kAviItemCode || c.dataLength < 2) return QMF_AVI_ERR_RANGE;
    uint8_t data[kAviCodedMax];
    uint32_t n = c.dataLength > kAviCodedMax ? kAviCodedMax : c.dataLength;
    r = qmf_AviEa_ReadSubRecord(db, entry, c.index, 2, n, data);
    uint32_t i = 0, written = 0;
    // i numbers the items while written counts those reported, so items before first are walked
    // but not stored. The walk stops once count are written and does not check what follows.
    for (uint32_t p = 0; r == 0 && p < n && written < count; ++i) {
        if (data[p] < 2 || p + 1 >= n || p + data[p] > n) return QMF_AVI_ERR_MISSING;
        if (i >= first) out[written++] = qmf_AviCodedItemInfo{data[p + 1], uint32_t(data[p] - 2)};
        p += data[p];
    }
    // Running out of items early is a range error, though descriptors written up to then stay in
    // out.
    return r != 0 ? r : written < count ? QMF_AVI_ERR_RANGE : 0;
}

// ---- extension data tables: tag 296 (items with a 12-byte header and a u32 length) and tag
// 294 (a 10-byte header and a u16 length); {u32 table length, u16 count, items} -------------

namespace {

// What sets the two table kinds apart. An item header is a length field, a 4-byte owner, a 2-byte
// type word and a 2-byte subtype; the last three take 8 bytes, so header - 8 is the width of the
// length field, 4 or 2.
struct AviExtForm {
    uint16_t tag;
    uint32_t header;  // of an item: 12 or 10
    uint32_t limit;   // largest item or table length the length fields hold
};
constexpr AviExtForm kAviExtLong{296, 12, 0xFFFFFFFFu};
constexpr AviExtForm kAviExtShort{294, 10, 0xFFFFu};
constexpr uint32_t kAviExtZeroPiece = 128;

// A snapshot of one search. Its index, position and lengths go stale when the table is resized, so
// callers work out new values from it or search again. tableLength includes the 6-byte head,
// length the item header.
struct AviExtItem {
    uint32_t tableFound, index;  // the table's sub-record
    uint32_t tableLength, count;
    uint32_t found, position, length;  // the item, when found
    uint8_t flag;
};

void avi_ext_put(uint8_t* b, uint32_t at, uint32_t value, uint32_t width) {
    for (uint32_t i = 0; i < width; ++i) b[at + i] = static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
}

// Reads the table head, then steps from item to item, reading headers but no data, and stops at
// the first match. No table, or no match, returns 0 with tableFound or found left at 0, so callers
// test both.
uint32_t avi_ext_find(qmf_AviDb* db, qmf_AviEntryId entry, const AviExtForm& form, const qmf_AviExtKey& key,
                      AviExtItem* it) {
    *it = AviExtItem{};
    uint32_t payload = 0, r = avi_peda_find(db, entry, form.tag, &it->tableFound, &it->index, &payload);
    if (r != 0 || !it->tableFound) return r;
    uint8_t h[12];
    if (payload < 6) return QMF_AVI_ERR_MISSING;
    r = qmf_AviEa_ReadSubRecord(db, entry, it->index, 0, 6, h);
    if (r != 0) return r;
    it->tableLength = avi_be32(h);
    it->count = uint32_t(h[4]) << 8 | h[5];
    // The table has to hold at least a header for each counted item and can't be longer than its
    // payload: two long items need 2 * 12 + 6 = 30 bytes. The product is taken in 64 bits.
    if (it->tableLength < uint64_t(it->count) * form.header + 6 || it->tableLength > payload)
        return QMF_AVI_ERR_MISSING;
    for (uint32_t p = 6; p < it->tableLength;) {
        if (p + form.header > it->tableLength) return QMF_AVI_ERR_MISSING;
        r = qmf_AviEa_ReadSubRecord(db, entry, it->index, p, form.header, h);
        if (r != 0) return r;
        const uint32_t w = form.header - 8;  // width of the length field
        uint32_t length = w == 4 ? avi_be32(h) : uint32_t(h[0]) << 8 | h[1];
        // A length below the header size would make the next step land inside this item, or stand
        // still for 0.
        if (length < form.header || uint64_t(p) + length > it->tableLength) return QMF_AVI_ERR_MISSING;
        uint32_t owner = avi_be32(h + w);
        uint16_t typeWord = static_cast<uint16_t>(h[w + 4] << 8 | h[w + 5]);
        uint16_t sub = static_cast<uint16_t>(h[w + 6] << 8 | h[w + 7]);
        // The top bit of the type word is the flag, not part of the key, so it is masked out on
        // both sides.
        if (owner == key.owner && (typeWord & 0x7FFF) == (key.type & 0x7FFF) && sub == key.subType) {
            it->found = 1, it->position = p, it->length = length, it->flag = static_cast<uint8_t>(typeWord >> 15);
            return 0;
        }
        p += length;
    }
    return 0;
}

// The table length and the item's own length must change together, or the next search rejects the
// table or steps to the wrong place. The item's start does not move when its data is resized, so
// it.position holds before and after.
uint32_t avi_ext_write_length(qmf_AviDb* db, qmf_AviEntryId entry, const AviExtForm& form, const AviExtItem& it,
                              uint32_t tableLength, uint32_t itemLength) {
    uint8_t b[4];
    avi_ext_put(b, 0, tableLength, 4);
    uint32_t r = qmf_AviEa_WriteSubRecord(db, entry, it.index, 0, 4, b);
    const uint32_t w = form.header - 8;
    avi_ext_put(b, 0, itemLength, w);
    return r != 0 ? r : qmf_AviEa_WriteSubRecord(db, entry, it.index, it.position, w, b);
}

// An empty table {6, 0} at the end of the sub-records.
uint32_t avi_ext_add_table(qmf_AviDb* db, qmf_AviEntryId entry, const AviExtForm& form) {
    // The length 6 counts the head itself, so this already passes the checks in avi_ext_find.
    const uint8_t table[6] = {0, 0, 0, 6, 0, 0};
    uint32_t index = 0, r = qmf_AviEa_AppendSubRecord(db, entry, form.tag, &index);
    return r != 0 ? r : qmf_AviEa_InsertSubRecordBytes(db, entry, index, 0, sizeof table, table);
}

uint32_t avi_ext_get_flag(qmf_AviDb* db, qmf_AviEntryId entry, const AviExtForm& form, const qmf_AviExtKey* key,
                          uint32_t* flag) {
    if (key == nullptr || flag == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    AviExtItem it{};
    uint32_t r = avi_ext_find(db, entry, form, *key, &it);
    if (r == 0 && !it.found) r = QMF_AVI_ERR_ABSENT;
    if (r == 0) *flag = it.flag;
    return r;
}

// Creates whatever is missing, table and item, then replaces the data. Setting 5 bytes in an empty
// long table first adds a header, for table length 18 and item length 12, then raises them to 23
// and 17 and inserts the data at offset 18.
uint32_t avi_ext_set(qmf_AviDb* db, qmf_AviEntryId entry, const AviExtForm& form, const qmf_AviExtKey* key, uint32_t n,
                     const uint8_t* data) {
    if (key == nullptr || (data == nullptr && n != 0))
        return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    AviExtItem it{};
    uint32_t r = avi_ext_find(db, entry, form, *key, &it);
    if (r == 0 && !it.tableFound) {
        r = avi_ext_add_table(db, entry, form);
        // Searched again to get the new table's sub-record index and its starting length.
        if (r == 0) r = avi_ext_find(db, entry, form, *key, &it);
    }
    if (r != 0) return r;
    if (uint64_t(n) + form.header > form.limit) return QMF_AVI_ERR_RANGE;
    if (!it.found) {
        // The count is stored in 16 bits, so 65535 items is the most a table takes.
        if (uint64_t(it.tableLength) + form.header > form.limit || it.count >= 0xFFFF) return QMF_AVI_ERR_RANGE;
        uint8_t h[12];
        const uint32_t w = form.header - 8;
        avi_ext_put(h, 0, form.header, w);
        avi_ext_put(h, w, key->owner, 4);
        // key->flags matters only here, when the item is made; setting data on an existing item
        // leaves its stored flag alone.
        avi_ext_put(h, w + 4, ((key->flags & 1u) << 15) | (key->type & 0x7FFFu), 2);
        avi_ext_put(h, w + 6, key->subType, 2);
        // A bare header is a complete item without data. It goes in at the table's end, so no
        // other item moves.
        r = qmf_AviEa_InsertSubRecordBytes(db, entry, it.index, it.tableLength, form.header, h);
        uint8_t t[6];
        avi_ext_put(t, 0, it.tableLength + form.header, 4);
        avi_ext_put(t, 4, it.count + 1, 2);
        if (r == 0) r = qmf_AviEa_WriteSubRecord(db, entry, it.index, 0, 6, t);
        if (r != 0) return r;
        // The snapshot is brought up to date so that a new item continues as an existing one with
        // old = 0. position has to be taken before tableLength grows.
        it.position = it.tableLength, it.length = form.header, it.tableLength += form.header, it.found = 1;
    }
    const uint32_t old = it.length - form.header;
    // With an unchanged size the stored lengths are already right, and the data is simply
    // overwritten.
    if (n != old) {
        uint64_t table = uint64_t(it.tableLength) - old + n;
        if (table > form.limit) return QMF_AVI_ERR_RANGE;
        r = avi_ext_write_length(db, entry, form, it, static_cast<uint32_t>(table), n + form.header);
    }
    return r != 0 ? r : avi_coded_replace(db, entry, it.index, it.position + form.header, old, n, data);
}

uint32_t avi_ext_read(qmf_AviDb* db, qmf_AviEntryId entry, const AviExtForm& form, const qmf_AviExtKey* key, uint32_t p,
                      uint32_t c, uint8_t* out) {
    if (key == nullptr || out == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    AviExtItem it{};
    uint32_t r = avi_ext_find(db, entry, form, *key, &it);
    if (r != 0) return r;
    if (!it.found) return QMF_AVI_ERR_ABSENT;
    const uint32_t size = it.length - form.header;
    // p must name an existing data byte even when c is 0, so any read of an empty item is a range
    // error.
    if (p >= size || uint64_t(p) + c > size) return QMF_AVI_ERR_RANGE;
    return c == 0 ? 0 : qmf_AviEa_ReadSubRecord(db, entry, it.index, it.position + form.header + p, c, out);
}

// Can make the item longer, unlike avi_ext_read, but does not create one. With 10 data bytes, p =
// 8 and c = 5, the end is 13: the lengths grow by 3, 2 bytes are overwritten and 3 inserted.
uint32_t avi_ext_write(qmf_AviDb* db, qmf_AviEntryId entry, const AviExtForm& form, const qmf_AviExtKey* key,
                       uint32_t p, uint32_t c, const uint8_t* data) {
    if (key == nullptr || (data == nullptr && c != 0))
        return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    AviExtItem it{};
    uint32_t r = avi_ext_find(db, entry, form, *key, &it);
    if (r != 0) return r;
    if (!it.found) return QMF_AVI_ERR_ABSENT;
    const uint32_t size = it.length - form.header, at = it.position + form.header;
    const uint64_t end = uint64_t(p) + c;
    if (end <= size) return c == 0 ? 0 : qmf_AviEa_WriteSubRecord(db, entry, it.index, at + p, c, data);
    const uint64_t table = uint64_t(it.tableLength) + (end - size);
    // Checked before anything is written, so a size that the length fields can't hold leaves the
    // table untouched.
    if (end + form.header > form.limit || table > form.limit) return QMF_AVI_ERR_RANGE;
    r = avi_ext_write_length(db, entry, form, it, static_cast<uint32_t>(table),
                             static_cast<uint32_t>(end) + form.header);
    // A gap past the old data's end is zeros.
    const uint8_t zeros[kAviExtZeroPiece] = {};
    // Fills from the old end up to p in pieces of at most 128: with 10 bytes stored and p = 300,
    // pieces of 128, 128 and 34 make up the 290 missing bytes.
    for (uint32_t filled = size; r == 0 && filled < p;) {
        uint32_t piece = p - filled < kAviExtZeroPiece ? p - filled : kAviExtZeroPiece;
        r = qmf_AviEa_InsertSubRecordBytes(db, entry, it.index, at + filled, piece, zeros);
        filled += piece;
    }
    // The part of the new data that falls on old bytes. It is 0 when p is at or beyond the old
    // end, and all the data is then inserted.
    uint32_t over = p < size ? size - p : 0;
    if (r == 0 && over != 0) r = qmf_AviEa_WriteSubRecord(db, entry, it.index, at + p, over, data);
    if (r == 0) r = qmf_AviEa_InsertSubRecordBytes(db, entry, it.index, at + p + over, c - over, data + over);
    return r;
}

// A missing item is success. The table stays when its last item goes, with length 6 and count 0.
uint32_t avi_ext_remove(qmf_AviDb* db, qmf_AviEntryId entry, const AviExtForm& form, const qmf_AviExtKey* key) {
    if (key == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    AviExtItem it{};
    uint32_t r = avi_ext_find(db, entry, form, *key, &it);
    if (r != 0 || !it.found) return r;
    uint8_t t[6];
    avi_ext_put(t, 0, it.tableLength - it.length, 4);
    avi_ext_put(t, 4, it.count - 1, 2);
    r = qmf_AviEa_WriteSubRecord(db, entry, it.index, 0, 6, t);
    return r != 0 ? r : qmf_AviEa_DeleteSubRecordBytes(db, entry, it.index, it.position, it.length);
}

// A missing item is no error: found, length and flag are then 0. length counts data bytes without
// the header.
uint32_t avi_ext_exists(qmf_AviDb* db, qmf_AviEntryId entry, const AviExtForm& form, const qmf_AviExtKey* key,
                        uint32_t* found, uint32_t* length, uint32_t* flag) {
    if (key == nullptr || found == nullptr || length == nullptr || flag == nullptr)
        return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    AviExtItem it{};
    uint32_t r = avi_ext_find(db, entry, form, *key, &it);
    *found = it.found, *length = it.found ? it.length - form.header : 0, *flag = it.flag;
    return r;
}

uint32_t avi_ext_count(qmf_AviDb* db, qmf_AviEntryId entry, const AviExtForm& form, uint32_t* count) {
    if (count == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    AviExtItem it{};
    // The search needs some key; the result comes from the table head, so it does not matter
    // whether this one matches. Without a table the count is 0.
    const qmf_AviExtKey none{0xFFFFFFFFu, 0xFFFF, 0xFFFF, 0};
    uint32_t r = avi_ext_find(db, entry, form, none, &it);
    *count = it.count;
    return r;
}

uint32_t avi_ext_set_flag(qmf_AviDb* db, qmf_AviEntryId entry, const AviExtForm& form, const qmf_AviExtKey* key,
                          uint32_t value) {
    if (key == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    AviExtItem it{};
    uint32_t r = avi_ext_find(db, entry, form, *key, &it);
    if (r != 0) return r;
    if (!it.found) return QMF_AVI_ERR_ABSENT;
    // This call can set the flag but not clear it: with bit 0 of value clear, the stored bit stays
    // as it is.
    if ((value & 1u) == 0) return 0;
    uint8_t b[1];
    // Four bytes before the data in either form: header offset 8 in the long one, 6 in the short
    // one. The byte is read first so that the upper type bits next to the flag survive.
    const uint32_t at = it.position + form.header - 4;  // the type word's high byte
    r = qmf_AviEa_ReadSubRecord(db, entry, it.index, at, 1, b);
    b[0] = static_cast<uint8_t>(b[0] | 0x80u);
    return r != 0 ? r : qmf_AviEa_WriteSubRecord(db, entry, it.index, at, 1, b);
}

// Inserts c bytes at data position p, or (data null) deletes them; both lengths follow.
uint32_t avi_ext_resize(qmf_AviDb* db, qmf_AviEntryId entry, const AviExtForm& form, const qmf_AviExtKey* key,
                        uint32_t p, uint32_t c, const uint8_t* data, bool insert) {
    if (key == nullptr || (insert && data == nullptr && c != 0))
        return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    AviExtItem it{};
    uint32_t r = avi_ext_find(db, entry, form, *key, &it);
    if (r != 0) return r;
    if (!it.found) return QMF_AVI_ERR_ABSENT;
    const uint32_t size = it.length - form.header, at = it.position + form.header + p;
    // An insertion may go right at the data's end. A deletion must start at an existing byte and
    // stay inside the data, even for c = 0.
    if (insert ? p > size : (p >= size || uint64_t(p) + c > size)) return QMF_AVI_ERR_RANGE;
    if (c == 0) return 0;
    if (insert && (uint64_t(it.length) + c > form.limit || uint64_t(it.tableLength) + c > form.limit))
        return QMF_AVI_ERR_RANGE;
    r = insert ? qmf_AviEa_InsertSubRecordBytes(db, entry, it.index, at, c, data)
               : qmf_AviEa_DeleteSubRecordBytes(db, entry, it.index, at, c);
    if (r != 0) return r;
    return insert ? avi_ext_write_length(db, entry, form, it, it.tableLength + c, it.length + c)
                  : avi_ext_write_length(db, entry, form, it, it.tableLength - c, it.length - c);
}

}  // namespace

// The public calls below pair up: both kinds run the same code, and the form constant alone
// selects tag 296 with its 12-byte items or tag 294 with its 10-byte items.
uint32_t qmf_AviPeda_InsertExtData(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key, uint32_t position,
                                   uint32_t count, const uint8_t* data) {
    return avi_ext_resize(db, entry, kAviExtLong, key, position, count, data, true);
}
uint32_t qmf_AviPeda_InsertShortExtData(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key,
                                        uint32_t position, uint32_t count, const uint8_t* data) {
    return avi_ext_resize(db, entry, kAviExtShort, key, position, count, data, true);
}
uint32_t qmf_AviPeda_DeleteExtData(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key, uint32_t position,
                                   uint32_t count) {
    return avi_ext_resize(db, entry, kAviExtLong, key, position, count, nullptr, false);
}
uint32_t qmf_AviPeda_DeleteShortExtData(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key,
                                        uint32_t position, uint32_t count) {
    return avi_ext_resize(db, entry, kAviExtShort, key, position, count, nullptr, false);
}

uint32_t qmf_AviPeda_AddExtDataTable(qmf_AviDb* db, qmf_AviEntryId entry) {
    return avi_ext_add_table(db, entry, kAviExtLong);
}
uint32_t qmf_AviPeda_AddShortExtDataTable(qmf_AviDb* db, qmf_AviEntryId entry) {
    return avi_ext_add_table(db, entry, kAviExtShort);
}
uint32_t qmf_AviPeda_GetExtDataFlag(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key, uint32_t* flag) {
    return avi_ext_get_flag(db, entry, kAviExtLong, key, flag);
}
uint32_t qmf_AviPeda_GetShortExtDataFlag(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key,
                                         uint32_t* flag) {
    return avi_ext_get_flag(db, entry, kAviExtShort, key, flag);
}
uint32_t qmf_AviPeda_SetExtData(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key, uint32_t length,
                                const uint8_t* data) {
    return avi_ext_set(db, entry, kAviExtLong, key, length, data);
}
uint32_t qmf_AviPeda_SetShortExtData(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key, uint32_t length,
                                     const uint8_t* data) {
    return avi_ext_set(db, entry, kAviExtShort, key, length, data);
}
uint32_t qmf_AviPeda_ReadExtData(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key, uint32_t position,
                                 uint32_t count, uint8_t* out) {
    return avi_ext_read(db, entry, kAviExtLong, key, position, count, out);
}
uint32_t qmf_AviPeda_ReadShortExtData(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key, uint32_t position,
                                      uint32_t count, uint8_t* out) {
    return avi_ext_read(db, entry, kAviExtShort, key, position, count, out);
}
uint32_t qmf_AviPeda_WriteExtData(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key, uint32_t position,
                                  uint32_t count, const uint8_t* data) {
    return avi_ext_write(db, entry, kAviExtLong, key, position, count, data);
}
uint32_t qmf_AviPeda_WriteShortExtData(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key, uint32_t position,
                                       uint32_t count, const uint8_t* data) {
    return avi_ext_write(db, entry, kAviExtShort, key, position, count, data);
}
uint32_t qmf_AviPeda_RemoveExtData(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key) {
    return avi_ext_remove(db, entry, kAviExtLong, key);
}
uint32_t qmf_AviPeda_RemoveShortExtData(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key) {
    return avi_ext_remove(db, entry, kAviExtShort, key);
}
uint32_t qmf_AviPeda_ExtDataExists(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key, uint32_t* found,
                                   uint32_t* length, uint32_t* flag) {
    return avi_ext_exists(db, entry, kAviExtLong, key, found, length, flag);
}
uint32_t qmf_AviPeda_ShortExtDataExists(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key, uint32_t* found,
                                        uint32_t* length, uint32_t* flag) {
    return avi_ext_exists(db, entry, kAviExtShort, key, found, length, flag);
}
uint32_t qmf_AviPeda_GetExtDataCount(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* count) {
    return avi_ext_count(db, entry, kAviExtLong, count);
}
uint32_t qmf_AviPeda_GetShortExtDataCount(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* count) {
    return avi_ext_count(db, entry, kAviExtShort, count);
}

namespace {

// The items' descriptors from item first on: 9 without a table, 12 outside the count,
// 16385 when the table ends before the count says.
uint32_t avi_ext_list(qmf_AviDb* db, qmf_AviEntryId entry, const AviExtForm& form, uint32_t first, uint32_t count,
                      qmf_AviExtItemInfo* out) {
    if (out == nullptr && count != 0) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    AviExtItem it{};
    const qmf_AviExtKey none{0xFFFFFFFFu, 0xFFFF, 0xFFFF, 0};
    uint32_t r = avi_ext_find(db, entry, form, none, &it);  // checks the whole table
    if (r != 0) return r;
    if (!it.tableFound) return QMF_AVI_ERR_ABSENT;
    // first must be below the stored count even when no items are asked for, so listing an empty
    // table is a range error rather than an empty result.
    if (first >= it.count || uint64_t(first) + count > it.count) return QMF_AVI_ERR_RANGE;
    uint32_t filled = 0;
    for (uint32_t p = 6, i = 0; p < it.tableLength && filled < count; ++i) {
        uint8_t h[12];
        r = qmf_AviEa_ReadSubRecord(db, entry, it.index, p, form.header, h);
        if (r != 0) return r;
        const uint32_t w = form.header - 8;
        const uint32_t length = w == 4 ? avi_be32(h) : uint32_t(h[0]) << 8 | h[1];
        if (i >= first) {
            const uint16_t typeWord = static_cast<uint16_t>(h[w + 4] << 8 | h[w + 5]);
            // The type word is split into a 15-bit type and the flag in its top bit, and the
            // reported length is the data without the header.
            out[filled++] = qmf_AviExtItemInfo{avi_be32(h + w), static_cast<uint16_t>(typeWord & 0x7FFF),
                                               static_cast<uint16_t>(h[w + 6] << 8 | h[w + 7]), uint32_t(typeWord >> 15),
                                               length - form.header};
        }
        // Items vary in size, so reaching item first means stepping over the ones before it; i
        // counts them on the way.
        p += length;
    }
    // The head promised enough items, so coming up short here means that the count and the items
    // disagree.
    return filled < count ? QMF_AVI_ERR_MISSING : 0;
}

}  // namespace

uint32_t qmf_AviPeda_ListExtData(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t first, uint32_t count,
                                 qmf_AviExtItemInfo* out) {
    return avi_ext_list(db, entry, kAviExtLong, first, count, out);
}
uint32_t qmf_AviPeda_ListShortExtData(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t first, uint32_t count,
                                      qmf_AviExtItemInfo* out) {
    return avi_ext_list(db, entry, kAviExtShort, first, count, out);
}
uint32_t qmf_AviPeda_SetExtDataFlag(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key, uint32_t value) {
    return avi_ext_set_flag(db, entry, kAviExtLong, key, value);
}
uint32_t qmf_AviPeda_SetShortExtDataFlag(qmf_AviDb* db, qmf_AviEntryId entry, const qmf_AviExtKey* key,
                                         uint32_t value) {
    return avi_ext_set_flag(db, entry, kAviExtShort, key, value);
}

// ---- string (tag 289): its bytes up to and including a NUL -------------------------------

namespace {

constexpr uint16_t kAviStringTag = 289;
constexpr uint32_t kAviStringPiece = 32;

// Position of the first NUL + 1 (1 without a sub-record or without a NUL).
uint32_t avi_string_length(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* index, uint32_t* length) {
    uint32_t found = 0, payload = 0, r = avi_peda_find(db, entry, kAviStringTag, &found, index, &payload);
    *length = 1;
    if (r != 0 || !found) return r;
    uint8_t piece[kAviStringPiece];
    // Reads in pieces of 32 and stops at the first NUL, so a long payload is not read whole. With
    // the NUL at offset 37, p is 32, i is 5 and the length is 38.
    for (uint32_t p = 0; p < payload; p += kAviStringPiece) {
        uint32_t n = payload - p < kAviStringPiece ? payload - p : kAviStringPiece;
        r = qmf_AviEa_ReadSubRecord(db, entry, *index, p, n, piece);
        if (r != 0) return r;
        for (uint32_t i = 0; i < n; ++i)
            if (piece[i] == 0) {
                *length = p + i + 1;
                return 0;
            }
    }
    return 0;
}

}  // namespace

uint32_t qmf_AviPeda_SetString(qmf_AviDb* db, qmf_AviEntryId entry, const char* text) {
    if (text == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t n = 0;
    while (text[n] != '\0') ++n;
    uint32_t found = 0, index = 0, old = 0, r = avi_peda_find(db, entry, kAviStringTag, &found, &index, &old);
    if (r == 0 && !found) r = qmf_AviEa_AppendSubRecord(db, entry, kAviStringTag, &index);
    // The NUL is stored too, hence n + 1. The old payload length is passed as the range, so no
    // tail of a longer earlier string stays behind.
    return r != 0 ? r : avi_coded_replace(db, entry, index, 0, old, n + 1, reinterpret_cast<const uint8_t*>(text));
}

// The length counts the NUL, so it is the capacity qmf_AviPeda_GetString needs; an empty or
// missing string gives 1.
uint32_t qmf_AviPeda_GetStringLength(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* length) {
    if (length == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t index = 0;
    return avi_string_length(db, entry, &index, length);
}

// Copies the string with its NUL into text, which holds capacity bytes (12 when fewer than
// the string needs).
uint32_t qmf_AviPeda_GetString(qmf_AviDb* db, qmf_AviEntryId entry, char* text, uint32_t capacity) {
    if (text == nullptr || capacity == 0) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t index = 0, length = 1, r = avi_string_length(db, entry, &index, &length);
    if (r != 0) return r;
    // The length already includes the NUL, so a capacity equal to it is enough. text is not
    // touched when this fails.
    if (length > capacity) return QMF_AVI_ERR_RANGE;
    text[0] = '\0';
    // Length 1 covers an empty string, a missing sub-record and a payload without a NUL. All three
    // give the empty string just set, without a read; index may not be valid then.
    return length == 1 ? 0 : qmf_AviEa_ReadSubRecord(db, entry, index, 0, length, text);
}

// Stands outside the unnamed namespace so that other source files can use avi_coded_replace, which
// has internal linkage.
uint32_t avi_peda_replace(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t index, uint32_t at, uint32_t old, uint32_t n,
                          const uint8_t* bytes) {
    return avi_coded_replace(db, entry, index, at, old, n, bytes);
}
