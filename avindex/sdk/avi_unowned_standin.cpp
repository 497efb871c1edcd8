// The names callers use that no module of this layer defines yet: each answers the
// internal failure and touches none of its arguments.
#include "avindex/sdk/avi_sdk.h"

uint32_t avi_edit_CountContentsBefore(avi_AVIndexEditor*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_edit_GetContentIdentity(avi_AVIndexEditor*, uint32_t, void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_edit_MatchContentIdentity(avi_AVIndexEditor*, uint32_t, uint8_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t*, uint32_t*, uint32_t*, uint8_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_file_IsWritable() { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_lib_ConvertPlayListItem(avi_AVIndexEditor*, const void*, void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_lib_ConvertPlayListState(avi_AVIndexEditor*, uint32_t, int16_t, const void*, void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_lib_IsMovieKind(uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_lib_IsSameMarkHeader(uint16_t, const void*, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
