// The repairer's operations not built yet: each gives the SDK's internal failure.
#include "avindex/sdk/avi_sdk.h"

uint32_t avi_repair_ToLibGpsRecord(avi_AVIndexRepairer*, const avi_GpsRecord*, avi_LibGpsRecord*) {
    return AVI_SDK_ERR_INTERNAL;
}
