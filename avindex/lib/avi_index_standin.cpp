// What the rest of the library offers the lower layer until the index object is built:
// its API answers the internal-failure result 10.
#include "avindex/lib/avi_lib.h"

// ---- not yet built: internal failure ----------------------------------------------------

uint32_t qmf_AviApi_NewAVIndex(qmf_AviIndex** out) {
    // Cleared before the failure is returned, so a caller that ignores the result holds null
    // instead of a leftover address; a null out is tolerated and also gives 10.
    if (out != nullptr) *out = nullptr;
    return QMF_AVI_ERR_INTERNAL;
}
uint32_t qmf_AviApi_DeleteAVIndex(qmf_AviIndex* index) {
    // A null index gives 4, any other pointer 10; the pointer is only compared, never dereferenced
    // or freed.
    return index == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_INTERNAL;
}
uint32_t qmf_AviApi_SetThumbPictFileAccessFlag(qmf_AviIndex* index, uint32_t) {
    return index == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_INTERNAL;
}
// Only index is examined: with a non-null index, a null file or a block size of 0 still gives 10,
// not 6.
uint32_t qmf_AviApi_CreatePropFile(qmf_AviIndex* index, qmf_AviFile*, const uint8_t*, const qmf_AviCreateParams*,
                                   uint32_t, uint32_t, uint32_t, const qmf_AviSectionConfig*,
                                   const qmf_AviAreaConfig*, uint32_t, uint32_t) {
    return index == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_INTERNAL;
}
uint32_t qmf_AviApi_ReadPropFile(qmf_AviIndex* index, qmf_AviFile*, const qmf_AviSectionConfig*,
                                 const qmf_AviAreaConfig*) {
    return index == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_INTERNAL;
}
uint32_t qmf_AviApi_ReadNextPropFile(qmf_AviIndex* index, qmf_AviFile*) {
    return index == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_INTERNAL;
}
// Does no I/O, so a non-null index gives 10 even when nothing is waiting to be written.
uint32_t qmf_AviApi_Flush(qmf_AviIndex* index) {
    return index == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_INTERNAL;
}

