// The names callers use that no module of this layer defines yet: each answers the
// internal failure and touches none of its arguments.
#include "avindex/sdk/avi_sdk.h"

uint32_t avi_file_IsWritable() { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_lib_ConvertPlayListItem(avi_AVIndexEditor*, const void*, void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_lib_ConvertPlayListState(avi_AVIndexEditor*, uint32_t, int16_t, const void*, void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_lib_IsMovieKind(uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_lib_IsSameMarkHeader(uint16_t, const void*, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
