// Sub-records of an entry by tag, on the generic sub-record operations: so far the
// accessor cell of the index object and the byte array (tag 308), in which an allocation
// map keeps its bitmap.
#include "avindex/lib/avi_db_internal.h"

namespace {

// Sub-record index of the entry's byte array; 9 when it has none.
uint32_t avi_peda_byte_array(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* index, uint32_t* size) {
    uint32_t found = 0, r = qmf_AviEa_FindSubRecord(db, entry, kAviDbByteArrayTag, &found, index);
    if (r == 0 && !found) r = QMF_AVI_ERR_ABSENT;
    if (r == 0) r = qmf_AviEa_GetSubRecordLength(db, entry, *index, size);
    return r;
}

}  // namespace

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

uint32_t qmf_AviPeda_AddByteArray(qmf_AviDb* db, qmf_AviEntryId entry) {
    return qmf_AviEa_AppendSubRecord(db, entry, kAviDbByteArrayTag, nullptr);
}

uint32_t qmf_AviPeda_GetByteArraySize(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t* size) {
    if (size == nullptr) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t index = 0;
    return avi_peda_byte_array(db, entry, &index, size);
}

uint32_t qmf_AviPeda_AppendBytes(qmf_AviDb* db, qmf_AviEntryId entry, uint32_t count, const void* bytes) {
    if (bytes == nullptr && count != 0) return db == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t index = 0, size = 0, r = avi_peda_byte_array(db, entry, &index, &size);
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
