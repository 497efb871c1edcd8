// The editor's query families not built yet: each answers the SDK's internal failure and
// leaves its outputs as they were.
#include "avindex/sdk/avi_sdk.h"

uint32_t avi_edit_FromLibNamedRecord(avi_AVIndexEditor*, const void*, void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_edit_FromLibSpanRecord(avi_AVIndexEditor*, const void*, void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_edit_GetContentFileRecords(avi_AVIndexEditor*, uint32_t, uint32_t, const avi_ContentPosition*, uint32_t,
                                        uint32_t, uint32_t, avi_ContentFileRecord*, uint32_t*, uint32_t*) {
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_edit_GetContentSummary(avi_AVIndexEditor*, uint32_t, uint32_t, const avi_ContentPosition*, uint32_t,
                                    uint8_t, uint32_t*, uint64_t*, uint64_t*) {
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_edit_GetContentProfileInfo(avi_AVIndexEditor*, uint32_t, const avi_ContentPosition*, avi_ContentHead*,
                                        avi_ProfileRecord*, avi_StreamSummary*) {
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_edit_ToLibNamedRecord(avi_AVIndexEditor*, const void*, void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_edit_ToLibSpanRecord(avi_AVIndexEditor*, const void*, void*) { return AVI_SDK_ERR_INTERNAL; }
// The editor object is not built yet: there is no state to store.
