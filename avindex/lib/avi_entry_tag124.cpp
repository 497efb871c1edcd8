// The tag-0x124 record of an entry of class 0, 1 or 3 as bytes: a 4-byte head, big-endian,
// of a 15-bit code and a 16-bit value, then at most 128 bytes of data. It is the sub-record
// the entry text operations (tag 292) read as a coded text; these read and write its data
// whatever the head holds.
#include "avindex/lib/avi_index_internal.h"

namespace {

constexpr uint16_t kAviT124Tag = 0x124;
constexpr uint32_t kAviT124Head = 4, kAviT124MaxData = 128;

// The entry's class checked, then the record found with its length.
uint32_t avi_t124_find(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* found, uint32_t* n, uint32_t* length) {
    uint8_t kind = 0, cls = 0;
    uint32_t r = avi_index_kind_class(index, entry, &kind, &cls);
    if (r == 0 && cls != 0 && cls != 1 && cls != 3) r = QMF_AVI_ERR_ENTRY_TYPE;
    *found = 0, *length = 0;
    if (r == 0) r = qmf_AviEa_FindSubRecord(index->db, entry, kAviT124Tag, found, n);
    if (r == 0 && *found) r = qmf_AviEa_GetSubRecordLength(index->db, entry, *n, length);
    return r;
}

}  // namespace

uint32_t qmf_AviApi_GetEntryTag124Data(qmf_AviIndex* index, qmf_AviEntryId entry, uint32_t* found, uint16_t* code,
                                       uint16_t* value, int16_t* dataLength) {
    if (found == nullptr || code == nullptr || value == nullptr || dataLength == nullptr)
        return index == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t n = 0, length = 0, r = avi_t124_find(index, entry, found, &n, &length);
    *code = 0, *value = 0, *dataLength = 0;
    if (r != 0 || !*found) return r;
    if (length < kAviT124Head) return QMF_AVI_ERR_MISSING;
    uint8_t b[kAviT124Head];
    r = qmf_AviEa_ReadSubRecord(index->db, entry, n, 0, kAviT124Head, b);
    if (r != 0) return r;
    *code = static_cast<uint16_t>((b[0] << 8 | b[1]) & 0x7FFF);
    *value = static_cast<uint16_t>(b[2] << 8 | b[3]);
    *dataLength = static_cast<int16_t>(length - kAviT124Head);
    return 0;
}

uint32_t qmf_AviApi_GetEntryTag124Body(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t* data) {
    if (data == nullptr) return index == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t found = 0, n = 0, length = 0, r = avi_t124_find(index, entry, &found, &n, &length);
    if (r != 0) return r;
    if (!found) return QMF_AVI_ERR_ABSENT;
    if (length < kAviT124Head) return QMF_AVI_ERR_MISSING;
    return length == kAviT124Head ? 0
                                  : qmf_AviEa_ReadSubRecord(index->db, entry, n, kAviT124Head, length - kAviT124Head,
                                                            data);
}

// Made when absent, else resized to the new length.
uint32_t qmf_AviApi_SetEntryTag124(qmf_AviIndex* index, qmf_AviEntryId entry, uint16_t code, uint16_t value,
                                   uint32_t length, const uint8_t* data) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (length > kAviT124MaxData) return QMF_AVI_ERR_RANGE;
    if (length != 0 && data == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t found = 0, n = 0, old = 0, r = avi_t124_find(index, entry, &found, &n, &old);
    if (r != 0) return r;
    uint8_t record[kAviT124Head + kAviT124MaxData];
    record[0] = static_cast<uint8_t>(code >> 8 & 0x7F), record[1] = static_cast<uint8_t>(code);
    record[2] = static_cast<uint8_t>(value >> 8), record[3] = static_cast<uint8_t>(value);
    for (uint32_t i = 0; i < length; ++i) record[kAviT124Head + i] = data[i];
    if (!found && (r = qmf_AviEa_AppendSubRecord(index->db, entry, kAviT124Tag, &n)) != 0) return r;
    return avi_peda_replace(index->db, entry, n, 0, old, kAviT124Head + length, record);
}

// Nothing to do without the record.
uint32_t qmf_AviApi_DeleteEntryTag124(qmf_AviIndex* index, qmf_AviEntryId entry) {
    uint32_t found = 0, n = 0, length = 0, r = avi_t124_find(index, entry, &found, &n, &length);
    return r != 0 || !found ? r : qmf_AviEa_RemoveSubRecord(index->db, entry, n);
}
