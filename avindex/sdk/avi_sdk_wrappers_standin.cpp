// The SDK wrappers not built yet: each answers the library's internal failure as an SDK
// code, never success. The index object has no operation yet for a date's content list,
// and its play-list reference and range operations take their values packed in fewer
// arguments than these wrappers are given.
#include "avindex/sdk/avi_sdk.h"

uint32_t avi_sdk_GetDateContentList(CS_AviAcsr*, uint32_t, uint32_t, const uint32_t*, const uint32_t*, uint32_t*,
                                    uint32_t*) { return AVI_SDK_ERR_INTERNAL; }

uint32_t avi_sdk_NewPlayListItemRef(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t, const void*, qmf_AviEntryId*) {
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_sdk_SetPlayListRange(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t, const void*, uint32_t, uint32_t,
                                  uint8_t, const void*, const void*, uint32_t*, uint32_t*) {
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_sdk_CheckPlayListRange(CS_AviAcsr*, qmf_AviEntryId, uint32_t, const void*, uint32_t, uint32_t, uint8_t,
                                    const void*, const void*, uint32_t*) {
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_sdk_SetPlayListFolderRange(CS_AviAcsr*, qmf_AviEntryId, uint32_t, void*, uint32_t, uint32_t, const void*,
                                        const void*, uint32_t*) {
    return AVI_SDK_ERR_INTERNAL;
}
