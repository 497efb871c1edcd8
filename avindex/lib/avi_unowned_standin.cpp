// The names callers use that no module of this layer defines yet: each answers the
// internal failure (the null object for a null index) and touches none of its arguments.
#include "avindex/lib/avi_lib.h"

// An index that is not null gets QMF_AVI_ERR_STATE here, while the other functions that take an
// index answer QMF_AVI_ERR_INTERNAL, so a caller that tells the codes apart sees a different
// failure from this one.
uint32_t qmf_AviApi_SetContentDataBlock(qmf_AviIndex* index, qmf_AviEntryId, uint32_t, uint32_t, const uint8_t*) {
    return index == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_STATE;
}
uint32_t qmf_AviApi_NewPlayListItemRef(qmf_AviIndex* index, uint32_t, uint32_t, uint32_t, const void*, uint32_t*) {
    return index == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_INTERNAL;
}
// The two trailing result pointers are never written, so after the call the caller's variables
// still hold what they held before. A caller has to test the return value before it reads them.
uint32_t qmf_AviApi_SetPlayListRange(qmf_AviIndex* index, uint32_t, uint32_t, uint32_t, const void*, uint32_t, uint32_t, uint8_t,
                                     const void*, const void*, uint32_t*, uint32_t*) {
    return index == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_INTERNAL;
}
uint32_t qmf_AviApi_SetPlayListFolderRange(qmf_AviIndex* index, uint32_t, uint32_t, const void*, uint32_t, uint32_t, const void*,
                                           const void*, uint32_t*) {
    return index == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_INTERNAL;
}
uint32_t qmf_AviApi_CheckPlayListRange(qmf_AviIndex* index, uint32_t, uint32_t, const void*, uint32_t, uint32_t, uint8_t,
                                       const void*, const void*, uint32_t*) {
    return index == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_INTERNAL;
}
uint32_t qmf_AviApi_GetDateContentList(qmf_AviIndex* index, uint32_t, uint32_t, const uint32_t*, const uint32_t*, uint32_t*,
                                       uint32_t*) {
    return index == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_INTERNAL;
}
// There is no index parameter to test, so the answer is the same for every call, null pointers
// included, and the record buffer stays as it was.
uint32_t qmf_AviApi_GetThumbnailFileRecord(const void*, uint32_t, void*) { return QMF_AVI_ERR_INTERNAL; }
