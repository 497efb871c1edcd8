// Sub-records of an entry's attribute record by tag, so far the byte array (tag 308) in
// which an allocation map keeps its bitmap.
#include "avindex/lib/avi_db_internal.h"

namespace {

constexpr uint32_t kAviSubRecordHeader = 6;

// The position and length of the first sub-record with the tag; 9 when there is none.
// Sub-records run back to back from the fixed part to the used length.
uint32_t avi_peda_find(qmf_AviDb* db, qmf_AviEntryId entry, uint16_t tag, uint32_t* at, uint32_t* length) {
    uint32_t used = 0;
    uint16_t type = 0;
    uint32_t r = qmf_AviDb_ReadEntryU32(db, entry, 4, &used);
    if (r == 0) r = qmf_AviDb_ReadEntryU16(db, entry, 8, &type);
    if (r != 0) return r == QMF_AVI_ERR_RANGE ? QMF_AVI_ERR_MISSING : r;
    for (uint64_t p = avi_db_fixed_part(type & 0xFFu); p < used;) {
        uint8_t h[kAviSubRecordHeader];
        if (p + kAviSubRecordHeader > used) return QMF_AVI_ERR_MISSING;
        r = qmf_AviDb_ReadEntryData(db, entry, static_cast<uint32_t>(p), sizeof h, h);
        if (r != 0) return r;
        uint32_t n = uint32_t(h[0]) << 24 | uint32_t(h[1]) << 16 | uint32_t(h[2]) << 8 | h[3];
        if (n < kAviSubRecordHeader || p + n > used) return QMF_AVI_ERR_MISSING;
        if ((h[4] << 8 | h[5]) == tag) {
            *at = static_cast<uint32_t>(p);
            *length = n;
            return 0;
        }
        p += n;
    }
    return QMF_AVI_ERR_ABSENT;
}

}  // namespace

uint32_t qmf_AviPeda_AddByteArray(qmf_AviDb* db, qmf_AviEntryId entry) {
    uint32_t used = 0, r = qmf_AviDb_ReadEntryU32(db, entry, 4, &used);
    if (r != 0) return r == QMF_AVI_ERR_RANGE ? QMF_AVI_ERR_MISSING : r;
    const uint8_t h[kAviSubRecordHeader] = {0, 0, 0, kAviSubRecordHeader, kAviDbByteArrayTag >> 8,
                                            kAviDbByteArrayTag & 0xFF};
    return qmf_AviDb_InsertEntryData(db, entry, used, sizeof h, h);
}

uint32_t qmf_AviPeda_GetByteArraySize(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* size) {
    if (size == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t at = 0, length = 0, r = avi_peda_find(db, entry, kAviDbByteArrayTag, &at, &length);
    if (r == 0) *size = length - kAviSubRecordHeader;
    return r;
}

uint32_t qmf_AviPeda_AppendBytes(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t count, const void* bytes) {
    if (bytes == nullptr && count != 0) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t at = 0, length = 0, r = avi_peda_find(db, entry, kAviDbByteArrayTag, &at, &length);
    if (r != 0 || count == 0) return r;
    if (uint64_t(length) + count > 0xFFFFFFFFu) return QMF_AVI_ERR_RANGE;
    r = qmf_AviDb_InsertEntryData(db, entry, at + length, count, bytes);
    return r != 0 ? r : qmf_AviDb_WriteEntryU32(db, entry, at, length + count);
}

uint32_t qmf_AviPeda_ReadBytes(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t position, uint32_t count, void* out) {
    if (out == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t at = 0, length = 0, r = avi_peda_find(db, entry, kAviDbByteArrayTag, &at, &length);
    if (r != 0) return r;
    uint32_t size = length - kAviSubRecordHeader;
    if (position >= size || uint64_t(position) + count > size) return QMF_AVI_ERR_RANGE;
    return qmf_AviDb_ReadEntryData(db, entry, at + kAviSubRecordHeader + position, count, out);
}

uint32_t qmf_AviPeda_WriteBytes(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t position, uint32_t count,
                                const void* bytes) {
    if (bytes == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t at = 0, length = 0, r = avi_peda_find(db, entry, kAviDbByteArrayTag, &at, &length);
    if (r != 0) return r;
    uint32_t size = length - kAviSubRecordHeader;
    if (position >= size || uint64_t(position) + count > size) return QMF_AVI_ERR_RANGE;
    return qmf_AviDb_WriteEntryData(db, entry, at + kAviSubRecordHeader + position, count, bytes);
}
