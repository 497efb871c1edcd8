// The repairer's operations not built yet: each gives the SDK's internal failure (a getter
// none, a test 0).
#include "avindex/sdk/avi_sdk.h"

uint32_t avi_repair_ToLibGpsRecord(avi_AVIndexRepairer*, const avi_GpsRecord*, avi_LibGpsRecord*) {
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_repair_GetPrevEntry(avi_AVIndexRepairer*, qmf_AviEntryId, qmf_AviEntryId*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_repair_GetPrevPlayListEntry(avi_AVIndexRepairer*, qmf_AviEntryId, qmf_AviEntryId*) {
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_repair_GetPrevContentEntry(avi_AVIndexRepairer*, qmf_AviEntryId, qmf_AviEntryId*) {
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_repair_GetEntryTimeZone(avi_AVIndexRepairer*, qmf_AviEntryId, int16_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_repair_GetContentTimes(avi_AVIndexRepairer*, qmf_AviEntryId, avi_ContentTimes*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_repair_IsLastMovieFileName(avi_AVIndexRepairer*, const uint8_t*, uint8_t, uint8_t* result) {
    if (result != nullptr) *result = 0;
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_repair_IsLastMovieContent(avi_AVIndexRepairer*, qmf_AviEntryId, const uint8_t*, uint8_t, qmf_AviEntryId,
                                       uint32_t, uint32_t, uint32_t, const avi_DateTime*, uint32_t, uint8_t* result) {
    if (result != nullptr) *result = 0;
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_repair_IsFirstOfLastDate(CS_AviAcsr*, avi_EntryCache*, qmf_AviEntryId, uint8_t* result) {
    if (result != nullptr) *result = 0;
    return AVI_SDK_ERR_INTERNAL;
}
