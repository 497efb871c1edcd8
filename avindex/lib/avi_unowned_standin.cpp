// The names callers use that no module of this layer defines yet: each answers the
// internal failure and touches none of its arguments.
#include "avindex/lib/avi_lib.h"

uint32_t qmf_AviApi_GetAttr1Count() { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetContentDataBlock(qmf_AviIndex* index, qmf_AviEntryId, uint32_t, uint32_t, const uint8_t*) {
    return index == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_STATE;
}
uint32_t qmf_AviApi_SetEntryFlag(qmf_AviIndex*, uint32_t, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_LinkEntry(qmf_AviIndex*, uint32_t, uint32_t, const void*, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_CalcRateValue(qmf_AviIndex*, uint32_t, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_FindDateEntry(qmf_AviIndex*, const void*, uint32_t, uint8_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_FindDateEntryEx(qmf_AviIndex*, uint8_t, const void*, uint32_t, uint8_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_NewPlayListItemRef(qmf_AviIndex*, uint32_t, uint32_t, const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetPlayListRange(qmf_AviIndex*, uint32_t, uint32_t, const void*, uint32_t, const void*, uint32_t*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetPlayListFolderRange(qmf_AviIndex*, uint32_t, uint32_t, const void*, uint32_t, const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_CheckPlayListRange(qmf_AviIndex*, uint32_t, uint32_t, const void*, uint32_t, const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_CreateExtFile(const void*, const void*, const char*, uint8_t, uint32_t, const void*, const void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_ReloadPropFile(const void*, const void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_OpenExtFile(const void*, const char*, const void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_ReadExtFile(const void*, const void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetPropFileValue(const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetThumbnailFileRecord(const void*, uint32_t, void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetAttr1Items(qmf_AviEntryId, uint32_t, uint32_t, void*) { return QMF_AVI_ERR_INTERNAL; }
