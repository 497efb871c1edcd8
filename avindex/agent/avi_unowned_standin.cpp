// The names callers use that no module of this layer defines yet: each answers the
// internal failure and touches none of its arguments.
#include "avindex/agent/avi_agent.h"
#include "avindex/sdk/avi_sdk.h"

uint32_t avi_edit_GetIndexItem234() { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetGroupSetInfo() { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_SearchGroupMembers() { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetIndexItem231() { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_CountType12Entries() { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_SetWriteMode() { return AVI_ERR_INTERNAL; }
uint32_t avi_agent_SetWriteMode() { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_IsAvchdTypeEntry(avi_AVIndexEditor*, uint32_t, uint8_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_CheckContentFile(avi_AVIndexEditor*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, const void*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetProfileRates(avi_AVIndexEditor*, uint32_t, const void*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetNameMatch(avi_AVIndexEditor*, uint32_t, const char*, uint32_t, uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetProtection(avi_AVIndexEditor*, uint32_t, uint32_t, uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetConsistencyRecord(avi_AVIndexEditor*, uint32_t, uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetMplsEntry(const void*, uint32_t, uint32_t, uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetMplsNumber(const void*, uint32_t, uint32_t, uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetMplsTableEntry(const void*, uint32_t, uint32_t, uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_CompareName(const void*, const void*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_MatchContent(avi_AVIndexEditor*, uint32_t, uint32_t, const void*, const void*, uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_JudgeProfileState(CS_AviAcsr*, const void*, const void*, const void*, const void*, uint32_t, uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_FindDateFolderAtOrAfter(avi_AVIndexEditor*, uint32_t, uint32_t, uint32_t, uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_IsInGroup(avi_AVIndexEditor*, uint32_t, uint32_t, uint8_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_FindCollectionInCache(const void*, uint32_t, const void*, uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_FindGroupOfKind(avi_AVIndexEditor*, uint32_t, uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetGroupKind() { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetGroupSubKind(avi_AVIndexEditor*, uint32_t, uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_ResetScanWords(const void*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetContentPosition(avi_AVIndexEditor*, uint32_t, uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_cache_GetFirstPlayList() { return AVI_ERR_INTERNAL; }
uint32_t avi_cache_SetFirstPlayList() { return AVI_ERR_INTERNAL; }
uint32_t avi_cache_AddGroupEntry(const void*, uint32_t, uint32_t, uint32_t) { return AVI_ERR_INTERNAL; }
