// The index object's property accessors: the record container's header words and the
// fields of the fixed records (header, unique id, options, strings, index code, and the
// descriptors of the entry, thumbnail and extension areas). Record absent: 9; a fixed
// offset the container refuses: 10; a list range or area number outside: 12.
#include <cstring>

#include "avindex/lib/avi_index_internal.h"

namespace {

// Numbers by which records are looked up in the container; they are not positions. The layouts
// noted below are payload offsets inside each record.
constexpr uint16_t kAviRecHeader = 1, kAviRecUniqueId = 2, kAviRecOptions = 3, kAviRecStrings = 4,
                   kAviRecEntryArea = 6, kAviRecIndexCode = 17, kAviRecThumbAreas = 33, kAviRecExtArea = 34;
// Size of a file entry: the file id comes first and the u32 block count sits at byte 12.
constexpr uint32_t kAviPropFileEntry = 16;

// S17/18, or with `two` also state 2.
uint32_t avi_prop_state(qmf_AviIndex* index, bool two = false) {
    // The wider form is for the container's header words, which can be asked for while the index
    // is in the other-version state; the record accessors use the narrow one.
    return two ? avi_index_state(index, kAviStateOtherVersion, kAviStateIncomplete, kAviStateUsable)
               : avi_index_state(index, kAviStateIncomplete, kAviStateUsable);
}

// The state is checked before the container is touched. The place returned in at is what the
// record reads and writes below take.
uint32_t avi_prop_record(qmf_AviIndex* index, uint16_t id, uint32_t* at) {
    uint32_t r = avi_prop_state(index);
    return r != 0 ? r : avi_db_find_record(index->db, id, at);
}

// The type of out picks the width: two bytes read a u16, otherwise a u32. State and record are
// checked before the pointer, so a missing record is reported even when out is null. The target is
// written only on success.
template <typename T>
uint32_t avi_prop_get(qmf_AviIndex* index, uint16_t id, uint32_t offset, T* out) {
    uint32_t at = 0, r = avi_prop_record(index, id, &at);
    if (r != 0) return r;
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    T v = 0;
    if constexpr (sizeof(T) == 2) r = qmf_AviRecordFile_ReadU16(index->db->records, at, offset, &v);
    else r = qmf_AviRecordFile_ReadU32(index->db->records, at, offset, &v);
    if (r == 0) *out = v;
    // Offsets here come from the record layout and not from the caller, so a refusal by the
    // container is turned into the fixed-offset error.
    return avi_db_fixed(r);
}

// The value's type picks the width written, so callers must pass exactly the field's type; a u16
// given for a u32 field would change only two of its bytes.
template <typename T>
uint32_t avi_prop_set(qmf_AviIndex* index, uint16_t id, uint32_t offset, T v) {
    uint32_t at = 0, r = avi_prop_record(index, id, &at);
    if (r != 0) return r;
    if constexpr (sizeof(T) == 2) r = qmf_AviRecordFile_WriteU16(index->db->records, at, offset, v);
    else r = qmf_AviRecordFile_WriteU32(index->db->records, at, offset, v);
    return avi_db_fixed(r);
}

// Changes the bits of a u32 field: new = (old AND keep) OR value.
uint32_t avi_prop_merge(qmf_AviIndex* index, uint16_t id, uint32_t offset, uint32_t keep, uint32_t value) {
    uint32_t old = 0, r = avi_prop_get(index, id, offset, &old);
    // The value is not masked here: bits outside the cleared ones would be ORed into the kept
    // part, so callers cut it to the field first.
    return r != 0 ? r : avi_prop_set(index, id, offset, (old & keep) | value);
}

// Returns the field shifted down to bit 0: with shift 16 and mask 1, the word 0x00010000 gives 1.
uint32_t avi_prop_bits(qmf_AviIndex* index, uint16_t id, uint32_t offset, uint32_t shift, uint32_t mask,
                       uint32_t* out) {
    uint32_t v = 0, r = avi_prop_get(index, id, offset, &v);
    // The read above goes to a local variable, so avi_prop_get cannot notice a null out and it has
    // to be tested here.
    if (r == 0 && out == nullptr) r = QMF_AVI_ERR_BAD_ARGUMENT;
    if (r == 0) *out = (v >> shift) & mask;
    return r;
}

// An area's file entries: their count at filesAt, the entries behind it.
uint32_t avi_prop_files(qmf_AviIndex* index, uint32_t at, uint32_t filesAt, uint32_t first, uint32_t count,
                        qmf_AviFileEntryInfo* out) {
    uint16_t files = 0;
    uint32_t r = avi_db_fixed(qmf_AviRecordFile_ReadU16(index->db->records, at, filesAt, &files));
    if (r != 0) return r;
    // The sum is taken in 64 bits so that a huge count cannot wrap past the check. With 3 files,
    // first 1 and count 2 pass, count 3 does not. A first equal to the number of files is refused
    // even for count 0, so an area without files refuses every range.
    if (first >= files || uint64_t(first) + count > files) return QMF_AVI_ERR_RANGE;
    if (out == nullptr && count != 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    for (uint32_t i = 0; i < count && r == 0; ++i) {
        // With filesAt 12, entry 1 starts at 12 + 2 + 16 = 30 and its block count is at 42.
        const uint32_t e = filesAt + 2 + (first + i) * kAviPropFileEntry;
        // The loop stops at the first failed read; entries already copied stay in out.
        r = qmf_AviRecordFile_ReadBytes(index->db->records, at, e, kQmfAviFileIdLength, out[i].fileId);
        if (r == 0) r = qmf_AviRecordFile_ReadU32(index->db->records, at, e + 12, &out[i].blockCount);
    }
    return avi_db_fixed(r);
}

// Adds up the block counts of an area's files. This is the room the files have, as opposed to the
// used-block count kept in the area's own fields.
uint32_t avi_prop_block_sum(qmf_AviIndex* index, uint32_t at, uint32_t filesAt, uint32_t* out) {
    uint16_t files = 0;
    uint32_t r = avi_db_fixed(qmf_AviRecordFile_ReadU16(index->db->records, at, filesAt, &files));
    // Wide enough that the at most 65535 32-bit counts cannot overflow it.
    uint64_t sum = 0;
    for (uint32_t i = 0; i < files && r == 0; ++i) {
        uint32_t blocks = 0;
        r = avi_db_fixed(
            qmf_AviRecordFile_ReadU32(index->db->records, at, filesAt + 2 + i * kAviPropFileEntry + 12, &blocks));
        sum += blocks;
    }
    if (r == 0 && out == nullptr) r = QMF_AVI_ERR_BAD_ARGUMENT;
    // A total too large for the result is held at 0xFFFFFFFF instead of wrapping to a small
    // number.
    if (r == 0) *out = sum > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(sum);
    return r;
}

// Where thumbnail area descriptor n begins in record 33 (n = count + 1: the payload's end).
uint32_t avi_prop_thumb_descriptor(qmf_AviIndex* index, uint32_t n, uint32_t* at, uint32_t* offset) {
    uint32_t r = avi_prop_record(index, kAviRecThumbAreas, at);
    // No record means no areas, so any area number is out of range rather than absent.
    if (r == QMF_AVI_ERR_ABSENT) return QMF_AVI_ERR_RANGE;
    uint16_t count = 0;
    uint32_t payload = 0;
    if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_ReadU16(index->db->records, *at, 0, &count));
    if (r == 0) r = qmf_AviRecordFile_GetPayloadLength(index->db->records, *at, &payload);
    if (r != 0) return r;
    // Areas count from 1. One past the last is allowed here because it names the end of the
    // descriptors; avi_prop_thumb_area refuses it.
    if (n == 0 || n > uint32_t(count) + 1) return QMF_AVI_ERR_RANGE;
    // The first descriptor follows the u16 count. Descriptors vary in length, so the nth is found
    // only by walking over those before it.
    uint32_t p = 2;
    for (uint32_t i = 1; i < n; ++i) {
        uint16_t files = 0;
        // The 20 fixed bytes must lie inside the payload before the file count in their last two
        // bytes is read.
        if (p + 20 > payload) return QMF_AVI_ERR_MISSING;
        r = avi_db_fixed(qmf_AviRecordFile_ReadU16(index->db->records, *at, p + 18, &files));
        if (r != 0) return r;
        // A first area with 2 files takes 20 + 32 bytes, so the second descriptor begins at 2 + 52
        // = 54.
        p += 20 + kAviPropFileEntry * files;
    }
    // A real descriptor must begin inside the payload. The end position is exempt, since it may
    // equal the payload length.
    if (n <= count && p >= payload) return QMF_AVI_ERR_MISSING;
    *offset = p;
    return 0;
}

// A thumbnail area's descriptor, which must be one of the count (12).
uint32_t avi_prop_thumb_area(qmf_AviIndex* index, uint32_t n, uint32_t* at, uint32_t* offset) {
    // The walk already checks n, but accepts count + 1; the count is read again to turn that one
    // down.
    uint16_t count = 0;
    uint32_t r = avi_prop_thumb_descriptor(index, n, at, offset);
    if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_ReadU16(index->db->records, *at, 0, &count));
    return r != 0 ? r : n > count ? QMF_AVI_ERR_RANGE : 0;
}

// Reads a u32 at an offset counted from the start of the area's descriptor, not of the record.
uint32_t avi_prop_thumb_u32(qmf_AviIndex* index, uint32_t area, uint32_t field, uint32_t* out) {
    uint32_t at = 0, base = 0, r = avi_prop_thumb_area(index, area, &at, &base);
    if (r == 0 && out == nullptr) r = QMF_AVI_ERR_BAD_ARGUMENT;
    return r != 0 ? r : avi_db_fixed(qmf_AviRecordFile_ReadU32(index->db->records, at, base + field, out));
}

// Index strings: items {length byte (text + 2), id, text and NUL} from payload offset 2.
struct AviStringItem {
    // Payload offset of the item's length byte, the start of the item.
    uint32_t offset;
    uint8_t length, id;
};

// Walks the items in stored order and hands each one to visit with its running number. A visit
// that returns false ends the walk early, which still counts as success. An item that does not fit
// the payload gives QMF_AVI_ERR_MISSING, after the visits already made.
template <typename Visit>
uint32_t avi_prop_strings(qmf_AviIndex* index, Visit visit) {
    uint32_t at = 0, r = avi_prop_record(index, kAviRecStrings, &at);
    uint16_t count = 0;
    uint32_t payload = 0;
    if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_ReadU16(index->db->records, at, 0, &count));
    if (r == 0) r = qmf_AviRecordFile_GetPayloadLength(index->db->records, at, &payload);
    uint32_t p = 2;
    for (uint32_t i = 0; r == 0 && i < count; ++i) {
        uint8_t h[2];
        // The length and id bytes must both be there before they are read.
        if (p + 2 > payload) return QMF_AVI_ERR_MISSING;
        r = avi_db_fixed(qmf_AviRecordFile_ReadBytes(index->db->records, at, p, 2, h));
        if (r != 0) break;
        // A length below 2 could not cover its own two head bytes, and 0 would keep the walk on
        // the same item. The second test keeps the whole item inside the payload.
        if (h[0] < 2 || p + h[0] > payload) return QMF_AVI_ERR_MISSING;
        if (!visit(i, AviStringItem{p, h[0], h[1]})) break;
        // The length byte counts from itself, so 7 at offset 2 puts the next item at 9.
        p += h[0];
    }
    return r;
}

}  // namespace

// ---- the property file's header --------------------------------------------------------------

uint32_t qmf_AviApi_GetPropFileHeader(qmf_AviIndex* index, uint32_t* capacity, uint32_t* used, uint16_t* version,
                                      uint16_t* minor) {
    // Also accepted in the other-version state, so a caller can read the version words of an index
    // whose records it may not use.
    uint32_t r = avi_prop_state(index, true);
    if (r != 0) return r;
    return qmf_AviDb_GetHeaderWords(index->db, capacity, used, version, minor);
}

uint32_t qmf_AviApi_GetPropFileRecordCapacity(qmf_AviIndex* index, uint32_t* capacity) {
    uint32_t r = avi_prop_state(index, true);
    return r != 0 ? r : qmf_AviDb_GetSectionCapacity(index->db, capacity);
}

uint32_t qmf_AviApi_GetPropFileUsedLength(qmf_AviIndex* index, uint32_t* used) {
    uint32_t r = avi_prop_state(index, true);
    return r != 0 ? r : qmf_AviDb_GetSectionUsedLength(index->db, used);
}

uint32_t qmf_AviApi_GetPropFileVersion(qmf_AviIndex* index, uint16_t* version) {
    uint32_t r = avi_prop_state(index, true);
    return r != 0 ? r : qmf_AviDb_GetFormatVersion(index->db, version);
}

// Open to the other-version state as well, so the version word can be changed there.
uint32_t qmf_AviApi_SetPropFileVersion(qmf_AviIndex* index, uint16_t version) {
    uint32_t r = avi_prop_state(index, true);
    return r != 0 ? r : qmf_AviDb_SetFormatVersion(index->db, version);
}

uint32_t qmf_AviApi_GetPropFileMinorVersion(qmf_AviIndex* index, uint16_t* minor) {
    uint32_t r = avi_prop_state(index, true);
    return r != 0 ? r : qmf_AviDb_GetMinorVersion(index->db, minor);
}

// ---- record 1: the index header ----------------------------------------------------------------

uint32_t qmf_AviApi_GetIndexHeaderRecord(qmf_AviIndex* index, qmf_AviIndexHeader* out) {
    uint32_t at = 0, r = avi_prop_record(index, kAviRecHeader, &at);
    if (r != 0) return r;
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    // The record must hold at least 36 bytes for this call, though the fields copied out end at
    // byte 24; the root entry at 24 has its own getter.
    uint8_t b[36];
    r = avi_db_fixed(qmf_AviRecordFile_ReadBytes(index->db->records, at, 0, sizeof b, b));
    if (r != 0) return r;
    // Words are stored high byte first. The bytes are widened before the shift so that a top byte
    // of 0x80 or more does not overflow a signed int.
    auto u32 = [&](uint32_t p) { return uint32_t(b[p]) << 24 | uint32_t(b[p + 1]) << 16 | uint32_t(b[p + 2]) << 8 | b[p + 3]; };
    *out = qmf_AviIndexHeader{static_cast<uint16_t>(b[0] << 8 | b[1]), static_cast<uint16_t>(b[2] << 8 | b[3]), u32(4),
                              u32(8), u32(12), u32(16), u32(20)};
    return 0;
}

// Fields of record 1 by offset: the owner ids at 0 and 2 are u16, the times at 4 and 8, the flag
// word at 12 and the words at 16 and 20 are u32. The pointer type chooses the width, so changing a
// parameter type changes how many bytes are read.
uint32_t qmf_AviApi_GetCreatorOwnerId(qmf_AviIndex* index, uint16_t* out) { return avi_prop_get(index, kAviRecHeader, 0, out); }
uint32_t qmf_AviApi_GetModifierOwnerId(qmf_AviIndex* index, uint16_t* out) { return avi_prop_get(index, kAviRecHeader, 2, out); }
uint32_t qmf_AviApi_SetModifierOwnerId(qmf_AviIndex* index, uint16_t v) { return avi_prop_set(index, kAviRecHeader, 2, v); }
uint32_t qmf_AviApi_GetIndexCreationTime(qmf_AviIndex* index, uint32_t* out) { return avi_prop_get(index, kAviRecHeader, 4, out); }
uint32_t qmf_AviApi_SetIndexCreationTime(qmf_AviIndex* index, uint32_t v) { return avi_prop_set(index, kAviRecHeader, 4, v); }
uint32_t qmf_AviApi_GetIndexModificationTime(qmf_AviIndex* index, uint32_t* out) { return avi_prop_get(index, kAviRecHeader, 8, out); }
uint32_t qmf_AviApi_SetIndexModificationTime(qmf_AviIndex* index, uint32_t v) { return avi_prop_set(index, kAviRecHeader, 8, v); }
uint32_t qmf_AviApi_GetIndexFlagWord(qmf_AviIndex* index, uint32_t* out) { return avi_prop_get(index, kAviRecHeader, 12, out); }
uint32_t qmf_AviApi_GetIndexFlagLow(qmf_AviIndex* index, uint32_t* out) { return avi_prop_bits(index, kAviRecHeader, 12, 0, 0xFFFF, out); }
// The upper half of the word is kept: 0x40011234 with v = 0xBEEF becomes 0x4001BEEF.
uint32_t qmf_AviApi_SetIndexFlagLow(qmf_AviIndex* index, uint16_t v) { return avi_prop_merge(index, kAviRecHeader, 12, 0xFFFF0000u, v); }
uint32_t qmf_AviApi_GetIndexFlag16(qmf_AviIndex* index, uint32_t* out) { return avi_prop_bits(index, kAviRecHeader, 12, 16, 1, out); }
// Only bit 0 of v counts, so 2 clears the flag; the other 31 bits of the word stay as they are.
uint32_t qmf_AviApi_SetIndexFlag16(qmf_AviIndex* index, uint32_t v) { return avi_prop_merge(index, kAviRecHeader, 12, ~(1u << 16), (v & 1u) << 16); }
uint32_t qmf_AviApi_GetIndexFlag17(qmf_AviIndex* index, uint32_t* out) { return avi_prop_bits(index, kAviRecHeader, 12, 17, 1, out); }
uint32_t qmf_AviApi_SetIndexFlag17(qmf_AviIndex* index, uint32_t v) { return avi_prop_merge(index, kAviRecHeader, 12, ~(1u << 17), (v & 1u) << 17); }
// Bits 30 and 31 have getters only, and the setters above keep both bits as they find them.
uint32_t qmf_AviApi_GetThumbnailPresentFlag(qmf_AviIndex* index, uint32_t* out) { return avi_prop_bits(index, kAviRecHeader, 12, 30, 1, out); }
uint32_t qmf_AviApi_GetExtensionPresentFlag(qmf_AviIndex* index, uint32_t* out) { return avi_prop_bits(index, kAviRecHeader, 12, 31, 1, out); }
uint32_t qmf_AviApi_GetAreaCapacity(qmf_AviIndex* index, uint32_t* out) { return avi_prop_get(index, kAviRecHeader, 16, out); }
uint32_t qmf_AviApi_GetIndexWord20(qmf_AviIndex* index, uint32_t* out) { return avi_prop_get(index, kAviRecHeader, 20, out); }
// The width follows the size of qmf_AviEntryId: two bytes would read a u16, another size a u32.
uint32_t qmf_AviApi_GetRootEntry(qmf_AviIndex* index, qmf_AviEntryId* out) { return avi_prop_get(index, kAviRecHeader, 24, out); }

// ---- record 2: the unique id ------------------------------------------------------------------

uint32_t qmf_AviApi_SetIndexUniqueId(qmf_AviIndex* index, const uint8_t* id16) {
    uint32_t at = 0, r = avi_prop_record(index, kAviRecUniqueId, &at);
    if (r != 0) return r;
    // The id is a plain run of 16 bytes from offset 0, so no byte order applies.
    return id16 == nullptr ? QMF_AVI_ERR_BAD_ARGUMENT
                           : avi_db_fixed(qmf_AviRecordFile_WriteBytes(index->db->records, at, 0, 16, id16));
}

uint32_t qmf_AviApi_GetIndexUniqueId(qmf_AviIndex* index, uint8_t* id16) {
    uint32_t at = 0, r = avi_prop_record(index, kAviRecUniqueId, &at);
    if (r != 0) return r;
    return id16 == nullptr ? QMF_AVI_ERR_BAD_ARGUMENT
                           : avi_db_fixed(qmf_AviRecordFile_ReadBytes(index->db->records, at, 0, 16, id16));
}

// ---- record 3: label, option word, code pairs ------------------------------------------------

uint32_t qmf_AviApi_SetIndexLabel(qmf_AviIndex* index, uint16_t code, const uint8_t* label16) {
    // Only the state is checked here; finding the record is left to qmf_AviDb_SetLabel.
    uint32_t r = avi_prop_state(index);
    return r != 0 ? r : qmf_AviDb_SetLabel(index->db, code, label16);
}

uint32_t qmf_AviApi_GetIndexLabel(qmf_AviIndex* index, uint16_t* code, uint8_t* label16) {
    uint32_t at = 0, r = avi_prop_record(index, kAviRecOptions, &at);
    if (r != 0) return r;
    if (code == nullptr || label16 == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    // The code is held back until the label has been read too, so a failure leaves the caller's
    // code unchanged.
    uint16_t c = 0;
    r = avi_db_fixed(qmf_AviRecordFile_ReadU16(index->db->records, at, 0, &c));
    if (r == 0) r = avi_db_fixed(qmf_AviRecordFile_ReadBytes(index->db->records, at, 2, 16, label16));
    if (r == 0) *code = c;
    return r;
}

// Record 3 holds the label's code at 0, its 16 bytes from 2, this option word at 18, the number of
// code pairs at 22 and the pairs from 24.
uint32_t qmf_AviApi_GetIndexOptionWord(qmf_AviIndex* index, uint32_t* out) { return avi_prop_get(index, kAviRecOptions, 18, out); }
uint32_t qmf_AviApi_GetIndexOptionFlag(qmf_AviIndex* index, uint32_t* out) { return avi_prop_bits(index, kAviRecOptions, 18, 0, 1, out); }
uint32_t qmf_AviApi_SetIndexOptionFlag(qmf_AviIndex* index, uint32_t v) { return avi_prop_merge(index, kAviRecOptions, 18, ~1u, v & 1u); }
// Bits 1 to 3 of the option word, moved down to give 0 to 7.
uint32_t qmf_AviApi_GetListOrderMode(qmf_AviIndex* index, uint32_t* out) { return avi_prop_bits(index, kAviRecOptions, 18, 1, 7, out); }

uint32_t qmf_AviApi_SetListOrderMode(qmf_AviIndex* index, uint32_t mode) {
    // The mask 0xE covers bits 1 to 3: mode 5 is stored as 0xA. Modes above 7 lose their upper
    // bits, so 9 is stored as 1.
    uint32_t r = avi_prop_merge(index, kAviRecOptions, 18, ~0xEu, (mode & 7u) << 1);
    // The index object keeps a copy of the mode. It changes only after the record was written, so
    // a failed write does not leave the two apart.
    if (r == 0) index->listOrderMode = static_cast<uint8_t>(mode & 7u);
    return r;
}

uint32_t qmf_AviApi_GetIndexOptionHighBits(qmf_AviIndex* index, uint32_t* out) {
    uint32_t r = avi_prop_get(index, kAviRecOptions, 18, out);
    // The five top bits, 27 to 31, are returned in their place and not shifted down; the setter
    // expects them there too.
    if (r == 0) *out &= 0xF8000000u;
    return r;
}

uint32_t qmf_AviApi_SetIndexOptionHighBits(qmf_AviIndex* index, uint32_t v) {
    // The two masks are complements, so bits 0 to 26, with the option flag and the list order mode
    // among them, are untouched whatever v holds.
    return avi_prop_merge(index, kAviRecOptions, 18, 0x07FFFFFFu, v & 0xF8000000u);
}

uint32_t qmf_AviApi_GetCodePairCount(qmf_AviIndex* index, uint16_t* out) { return avi_prop_get(index, kAviRecOptions, 22, out); }

uint32_t qmf_AviApi_AddCodePair(qmf_AviIndex* index, uint8_t key, uint8_t value) {
    uint32_t r = avi_prop_state(index);
    const uint8_t pair[2] = {key, value};
    if (r == 0) r = qmf_AviDb_AddCodePair(index->db, pair);
    // A container without room is reported as an internal error; other codes pass unchanged.
    return r == QMF_AVI_ERR_NO_ROOM ? QMF_AVI_ERR_INTERNAL : r;
}

// Pairs are numbered from 0. Reading the count first also checks the state and that the record
// exists, and a record without pairs refuses every number.
uint32_t qmf_AviApi_DeleteCodePair(qmf_AviIndex* index, uint32_t pair) {
    uint16_t count = 0;
    uint32_t r = qmf_AviApi_GetCodePairCount(index, &count);
    if (r != 0) return r;
    return pair >= count ? QMF_AVI_ERR_RANGE : qmf_AviDb_DeleteCodePair(index->db, pair);
}

uint32_t qmf_AviApi_GetCodePairList(qmf_AviIndex* index, uint32_t first, uint32_t count, uint8_t* pairs) {
    uint16_t n = 0;
    uint32_t at = 0, r = qmf_AviApi_GetCodePairCount(index, &n);
    if (r == 0) r = avi_db_find_record(index->db, kAviRecOptions, &at);
    if (r != 0) return r;
    // Added in 64 bits so that first + count cannot wrap. Since first must name an existing pair,
    // an empty list is a range error even for count 0.
    if (first >= n || uint64_t(first) + count > n) return QMF_AVI_ERR_RANGE;
    if (count == 0) return 0;
    if (pairs == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    // Two bytes for each pair, from offset 24: pair 3 begins at 30. Key and value come out in
    // stored order.
    return qmf_AviRecordFile_ReadBytes(index->db->records, at, 24 + 2 * first, 2 * count, pairs);
}

// Searches the pairs from the front, and the first with the key wins. A key that is not there is
// no error: the value is 0, the same answer as for a stored 0.
uint32_t qmf_AviApi_GetCodePairValue(qmf_AviIndex* index, uint8_t key, uint8_t* value) {
    uint16_t n = 0;
    uint32_t at = 0, r = qmf_AviApi_GetCodePairCount(index, &n);
    if (r == 0) r = avi_db_find_record(index->db, kAviRecOptions, &at);
    if (r != 0) return r;
    if (value == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *value = 0;
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t pair[2];
        r = qmf_AviRecordFile_ReadBytes(index->db->records, at, 24 + 2 * i, 2, pair);
        if (r != 0) return r;
        if (pair[0] == key) {
            *value = pair[1];
            break;
        }
    }
    return 0;
}

// ---- record 4: index strings -------------------------------------------------------------------

uint32_t qmf_AviApi_GetIndexStringCount(qmf_AviIndex* index, uint16_t* out) { return avi_prop_get(index, kAviRecStrings, 0, out); }

// Running out of room and a range refusal are both reported as an internal error, so the caller
// cannot tell them apart.
uint32_t qmf_AviApi_SetIndexString(qmf_AviIndex* index, uint8_t id, const char* text) {
    uint32_t r = avi_prop_state(index);
    if (r == 0) r = qmf_AviDb_SetIndexString(index->db, id, text);
    return r == QMF_AVI_ERR_NO_ROOM || r == QMF_AVI_ERR_RANGE ? QMF_AVI_ERR_INTERNAL : r;
}

uint32_t qmf_AviApi_GetIndexString(qmf_AviIndex* index, uint8_t id, char* text253) {
    uint32_t r = avi_prop_state(index);
    if (r != 0) return r;
    if (text253 == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    r = qmf_AviDb_GetIndexString(index->db, id, text253);
    if (r == QMF_AVI_ERR_ABSENT) {
        uint32_t at = 0;
        // The absent code alone does not say whether the record or just the item is missing. A
        // second look for the record decides: if it is there the answer is an empty text, if not
        // the error stands.
        if (avi_db_find_record(index->db, kAviRecStrings, &at) == 0) {
            text253[0] = '\0';  // no such item: an empty text
            r = 0;
        }
    }
    return r;
}

uint32_t qmf_AviApi_GetIndexStringLength(qmf_AviIndex* index, uint8_t id, uint32_t* length) {
    // Tested before the walk, which never sees this pointer. A null index is named first when both
    // are null.
    if (length == nullptr) return index == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    // The length reported when no item matches: the call then succeeds with 1, not 0.
    uint32_t found = 1;
    uint32_t r = avi_prop_strings(index, [&](uint32_t, const AviStringItem& item) {
        // Only the low four bits of the ids are compared, so id 0x21 also finds an item stored as
        // 0x01. The first match ends the walk.
        if ((item.id & 0xF) != (id & 0xF)) return true;
        found = item.length - 2u;
        return false;
    });
    if (r == 0) *length = found;
    return r;
}

// Fills two bytes for each string, its id and its text length; out must hold 2 * count bytes.
uint32_t qmf_AviApi_GetIndexStringList(qmf_AviIndex* index, uint32_t first, uint32_t count, uint8_t* out) {
    uint16_t n = 0;
    uint32_t r = qmf_AviApi_GetIndexStringCount(index, &n);
    if (r != 0) return r;
    if (first >= n || uint64_t(first) + count > n) return QMF_AVI_ERR_RANGE;
    // Leaves before the walk: the visitor stops on filled < count only after it has handled an
    // item, so it relies on a count of at least 1.
    if (count == 0) return 0;
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t filled = 0;
    r = avi_prop_strings(index, [&](uint32_t i, const AviStringItem& item) {
        if (i >= first) {
            out[2 * filled] = item.id;
            out[2 * filled + 1] = static_cast<uint8_t>(item.length - 2);
            ++filled;
        }
        // Stops once the range is full, so items behind it are neither read nor checked.
        return filled < count;
    });
    // Success requires that every requested place was filled; a walk that ends sooner reports the
    // rest as missing.
    return r != 0 ? r : filled < count ? QMF_AVI_ERR_MISSING : 0;
}

uint32_t qmf_AviApi_GetFreeIndexStringId(qmf_AviIndex* index, uint8_t* id) {
    if (id == nullptr) return index == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    // One mark for each value an 8-bit id can have, so item.id needs no range check.
    bool used[256] = {};
    uint32_t r = avi_prop_strings(index, [&](uint32_t, const AviStringItem& item) {
        used[item.id] = true;
        return true;
    });
    if (r != 0) return r;
    // The search starts at 1, so id 0 is never offered as free. With 1 and 2 in use the answer is
    // 3.
    uint32_t free = 1;
    while (free < 256 && used[free]) ++free;
    *id = static_cast<uint8_t>(free);  // kept to 8 bits: 0 when every id is taken
    return 0;
}

uint32_t qmf_AviApi_DeleteIndexString(qmf_AviIndex* index, uint8_t id) {
    uint32_t r = avi_prop_state(index);
    if (r == 0) r = qmf_AviDb_DeleteIndexString(index->db, id);
    // Deleting a string that is not there counts as done, so the call can be repeated.
    return r == QMF_AVI_ERR_ABSENT ? 0 : r;
}

// ---- record 17: the index code -----------------------------------------------------------------

uint32_t qmf_AviApi_GetIndexCode(qmf_AviIndex* index, uint16_t* code) {
    uint32_t r = avi_prop_state(index);
    if (r != 0) return r;
    if (code == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t present = 0;
    // The record is optional, so its presence is asked first and its absence gives
    // kQmfAviNoIndexCode with success.
    r = qmf_AviDb_HasRecord(index->db, kAviRecIndexCode, &present);
    if (r != 0) return r;
    if (!present) {
        *code = kQmfAviNoIndexCode;
        return 0;
    }
    r = avi_prop_get(index, kAviRecIndexCode, 0, code);
    // The record was found a moment ago, so absent here would mean that the container contradicts
    // itself; it must not reach the caller as an ordinary missing record.
    return r == QMF_AVI_ERR_ABSENT ? QMF_AVI_ERR_INTERNAL : r;
}

uint32_t qmf_AviApi_SetIndexCode(qmf_AviIndex* index, uint16_t code) {
    uint32_t r = avi_prop_state(index);
    if (r != 0) return r;
    uint32_t present = 0;
    r = qmf_AviDb_HasRecord(index->db, kAviRecIndexCode, &present);
    if (r != 0) return r;
    // The first code creates the record, later ones change it in place. The presence check picks
    // the call, so an absent or exists answer from it is reported as internal below.
    r = present ? qmf_AviDb_SetIndexCode(index->db, code) : qmf_AviDb_CreateIndexCode(index->db, code);
    return r == QMF_AVI_ERR_ABSENT || r == QMF_AVI_ERR_EXISTS ? QMF_AVI_ERR_INTERNAL : r;
}

// The zone offset is the index code of record 17 read as a signed number: 0xFFC4 gives -60. An
// index without that record gives kQmfAviNoIndexCode turned into an int16_t.
uint32_t qmf_AviApi_GetDefaultTimeZone(qmf_AviIndex* index, int16_t* offset) {
    if (offset == nullptr) return index == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint16_t code = 0;
    uint32_t r = qmf_AviApi_GetIndexCode(index, &code);
    if (r == 0) *offset = static_cast<int16_t>(code);
    return r;
}

// Writes the same field as qmf_AviApi_SetIndexCode, so each of the two setters replaces what the
// other stored.
uint32_t qmf_AviApi_SetDefaultTimeZone(qmf_AviIndex* index, int16_t offset) {
    return qmf_AviApi_SetIndexCode(index, static_cast<uint16_t>(offset));
}

// ---- records 6 and 34: the entry and extension areas ------------------------------------------

uint32_t qmf_AviApi_GetEntryAreaBlockSize(qmf_AviIndex* index, uint32_t* out) { return avi_prop_get(index, kAviRecEntryArea, 0, out); }
// Records 6 and 34 share one layout: block size at 0, used blocks at 4, map entry at 8, file count
// at 12 and the file entries from 14.
uint32_t qmf_AviApi_GetEntryAreaUsedBlockCount(qmf_AviIndex* index, uint32_t* out) { return avi_prop_get(index, kAviRecEntryArea, 4, out); }
uint32_t qmf_AviApi_GetEntryAreaMapEntry(qmf_AviIndex* index, uint32_t* out) { return avi_prop_get(index, kAviRecEntryArea, 8, out); }
uint32_t qmf_AviApi_GetEntryAreaFileCount(qmf_AviIndex* index, uint16_t* out) { return avi_prop_get(index, kAviRecEntryArea, 12, out); }

uint32_t qmf_AviApi_GetEntryAreaFileList(qmf_AviIndex* index, uint32_t first, uint32_t count, qmf_AviFileEntryInfo* out) {
    uint32_t at = 0, r = avi_prop_record(index, kAviRecEntryArea, &at);
    // 12 is the place of the file count; avi_prop_files finds the entries behind it.
    return r != 0 ? r : avi_prop_files(index, at, 12, first, count, out);
}

// Summed over the file entries on every call, so its cost grows with the number of files.
uint32_t qmf_AviApi_GetEntryAreaBlockCount(qmf_AviIndex* index, uint32_t* out) {
    uint32_t at = 0, r = avi_prop_record(index, kAviRecEntryArea, &at);
    return r != 0 ? r : avi_prop_block_sum(index, at, 12, out);
}

uint32_t qmf_AviApi_GetExtensionAreaBlockSize(qmf_AviIndex* index, uint32_t* out) { return avi_prop_get(index, kAviRecExtArea, 0, out); }
uint32_t qmf_AviApi_GetExtensionAreaUsedBlockCount(qmf_AviIndex* index, uint32_t* out) { return avi_prop_get(index, kAviRecExtArea, 4, out); }
uint32_t qmf_AviApi_GetExtensionAreaMapEntry(qmf_AviIndex* index, uint32_t* out) { return avi_prop_get(index, kAviRecExtArea, 8, out); }

uint32_t qmf_AviApi_GetExtensionAreaFileCount(qmf_AviIndex* index, uint16_t* out) {
    uint32_t r = avi_prop_get(index, kAviRecExtArea, 12, out);
    // An index may have no extension area, which counts as zero files. avi_prop_get reports the
    // absence before it looks at out, so the pointer still has to be tested before it is written.
    if (r != QMF_AVI_ERR_ABSENT) return r;
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *out = 0;
    return 0;
}

uint32_t qmf_AviApi_GetExtensionAreaBlockCount(qmf_AviIndex* index, uint32_t* out) {
    uint32_t at = 0, r = avi_prop_record(index, kAviRecExtArea, &at);
    if (r == QMF_AVI_ERR_ABSENT) {
        if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
        *out = 0;
        return 0;
    }
    return r != 0 ? r : avi_prop_block_sum(index, at, 12, out);
}

uint32_t qmf_AviApi_GetExtensionAreaFileList(qmf_AviIndex* index, uint32_t first, uint32_t count,
                                             qmf_AviFileEntryInfo* out) {
    uint32_t at = 0, r = avi_prop_record(index, kAviRecExtArea, &at);
    // A missing area is treated like one with no files, which refuses every range.
    if (r == QMF_AVI_ERR_ABSENT) return QMF_AVI_ERR_RANGE;
    return r != 0 ? r : avi_prop_files(index, at, 12, first, count, out);
}

// ---- record 33: the thumbnail areas ------------------------------------------------------------

uint32_t qmf_AviApi_GetThumbnailAreaCount(qmf_AviIndex* index, uint16_t* out) {
    uint32_t r = avi_prop_get(index, kAviRecThumbAreas, 0, out);
    // Without record 33 there are no thumbnail areas, so the count is 0 and the call succeeds.
    // Valid area numbers for the calls below run from 1 to this count.
    if (r != QMF_AVI_ERR_ABSENT) return r;
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    *out = 0;
    return 0;
}

uint32_t qmf_AviApi_GetThumbnailAreaFormat(qmf_AviIndex* index, uint32_t area, qmf_AviPictureFormat* format) {
    uint32_t at = 0, base = 0, r = avi_prop_thumb_area(index, area, &at, &base);
    if (r != 0) return r;
    if (format == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    // The descriptor opens with two single bytes and two big-endian u16 values, 6 bytes in all;
    // the block size follows at 6.
    uint8_t b[6];
    r = avi_db_fixed(qmf_AviRecordFile_ReadBytes(index->db->records, at, base, sizeof b, b));
    if (r == 0)
        *format = qmf_AviPictureFormat{b[0], b[1], static_cast<uint16_t>(b[2] << 8 | b[3]),
                                       static_cast<uint16_t>(b[4] << 8 | b[5])};
    return r;
}

// Offsets inside a descriptor: block size at 6, used blocks at 10, map entry at 14, file count at
// 18, file entries from 20. For a descriptor at 54 the used-block count is read at 64.
uint32_t qmf_AviApi_GetThumbnailAreaBlockSize(qmf_AviIndex* index, uint32_t area, uint32_t* out) { return avi_prop_thumb_u32(index, area, 6, out); }
uint32_t qmf_AviApi_GetThumbnailAreaUsedBlockCount(qmf_AviIndex* index, uint32_t area, uint32_t* out) { return avi_prop_thumb_u32(index, area, 10, out); }
uint32_t qmf_AviApi_GetThumbnailAreaMapEntry(qmf_AviIndex* index, uint32_t area, uint32_t* out) { return avi_prop_thumb_u32(index, area, 14, out); }

uint32_t qmf_AviApi_GetThumbnailAreaFileCount(qmf_AviIndex* index, uint32_t area, uint16_t* out) {
    uint32_t at = 0, base = 0, r = avi_prop_thumb_area(index, area, &at, &base);
    if (r == 0 && out == nullptr) r = QMF_AVI_ERR_BAD_ARGUMENT;
    return r != 0 ? r : avi_db_fixed(qmf_AviRecordFile_ReadU16(index->db->records, at, base + 18, out));
}

// A range error can mean either a bad area number or a bad file range, as both use the same code.
uint32_t qmf_AviApi_GetThumbnailAreaFileList(qmf_AviIndex* index, uint32_t area, uint32_t first, uint32_t count,
                                             qmf_AviFileEntryInfo* out) {
    uint32_t at = 0, base = 0, r = avi_prop_thumb_area(index, area, &at, &base);
    return r != 0 ? r : avi_prop_files(index, at, base + 18, first, count, out);
}

uint32_t qmf_AviApi_GetThumbnailAreaBlockCount(qmf_AviIndex* index, uint32_t area, uint32_t* out) {
    uint32_t at = 0, base = 0, r = avi_prop_thumb_area(index, area, &at, &base);
    // The sum takes the file count at byte 18 of the descriptor, where the entry and extension
    // areas have theirs at byte 12 of the record.
    return r != 0 ? r : avi_prop_block_sum(index, at, base + 18, out);
}

// Accepts count + 1 as well and then gives the offset just behind the last descriptor; with no
// areas in the record, area 1 gives 2. The offset counts from the start of the payload of record
// 33.
uint32_t qmf_AviApi_GetThumbnailAreaDescriptorOffset(qmf_AviIndex* index, uint32_t area, uint32_t* offset) {
    uint32_t at = 0;
    if (offset == nullptr) return index == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    return avi_prop_thumb_descriptor(index, area, &at, offset);
}
