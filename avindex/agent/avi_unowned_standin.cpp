// The names callers use that no module of this layer defines yet: each answers the
// internal failure and touches none of its arguments.
#include "avindex/agent/avi_agent.h"

uint32_t avi_agent_RunRealMplsFileInfoLoadForCheck() { return AVI_ERR_INTERNAL; }
uint32_t avi_agent_BeginRealMplsFileInfoLoadForCheck() { return AVI_ERR_INTERNAL; }
uint32_t avi_agent_EndAviMplsFileInfoLoadForCheck() { return AVI_ERR_INTERNAL; }
uint32_t avi_agent_RunAviMplsFileInfoLoadForCheck() { return AVI_ERR_INTERNAL; }
uint32_t avi_agent_BeginAviMplsFileInfoLoadForCheck() { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetIndexItem234() { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetGroupSetInfo() { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_SearchGroupMembers() { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetIndexItem231() { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_CountType12Entries() { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_LoadAVIndex(uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_SetWriteMode() { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_RemoveContentList(uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_RemoveContentRange(uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_RemoveContents(uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_SetOwnerId(uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetFileSizeState(uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_UpdateAVCHDItemLength(uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_agent_GetRescueInfo(uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_agent_Rescue(uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_agent_OriginalRescue(uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_agent_BackupRescue(uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_agent_CheckM2psContents(uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_agent_CloseAllFiles(uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_agent_BeginMplsFileInfoCheck(uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_agent_EndMplsFileInfoCheck(uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_agent_GetThumbnailRescueInfo(uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_agent_GetIndexHeaderValue(uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_agent_IsBackupFileSame(uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_agent_GetFileSizeState(uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_agent_CheckThumbnailFile(uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_agent_SetWriteMode() { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_ReadFolderContents(avi_AVIndexEditor*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, const void*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_IsAvchdTypeEntry(avi_AVIndexEditor*, uint32_t, uint8_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_BuildAccessPath(avi_AVIndexEditor*, const void*, uint32_t, const void*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_CheckContentFile(avi_AVIndexEditor*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, const void*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetScaledDuration(avi_AVIndexEditor*, uint32_t, uint32_t, uint8_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetContentLocalTime(CS_AviAcsr*, const void*, uint32_t, uint32_t, const void*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetProfileRates(avi_AVIndexEditor*, uint32_t, const void*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetProfileTimeBase(avi_AVIndexEditor*, uint32_t, uint8_t, uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetStreamSummary(avi_AVIndexEditor*, uint32_t, uint32_t, uint32_t, uint32_t, const void*, uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetFileTotals(avi_AVIndexEditor*, uint32_t, uint32_t, uint16_t, uint32_t, uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_FillFileRecords(avi_AVIndexEditor*, uint32_t, uint32_t, uint32_t, const void*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetNameMatch(avi_AVIndexEditor*, uint32_t, const char*, uint32_t, uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetProtection(avi_AVIndexEditor*, uint32_t, uint32_t, uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetConsistencyRecord(avi_AVIndexEditor*, uint32_t, uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetMplsEntry(const void*, uint32_t, uint32_t, uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetMplsNumber(const void*, uint32_t, uint32_t, uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetMplsTableEntry(const void*, uint32_t, uint32_t, uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_StepBackEntry(avi_AVIndexEditor*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return AVI_ERR_INTERNAL; }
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
uint32_t avi_man_GetFileInfo(CS_AviAcsr*, const void*, uint8_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_man_CheckFilesExist(CS_AviAcsr*, const void*) { return AVI_ERR_INTERNAL; }
uint32_t avi_status_IsStatus(uint32_t, uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_status_IsStatusAndSub(uint32_t, uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_status_PrintAviStatus(uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_lib_ConvQmfStatus(uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_man_PrintAviFileManager(uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_cache_ResetEntryCache(const void*, uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_cache_PrintEntryCache(const void*) { return AVI_ERR_INTERNAL; }
uint32_t avi_cache_SetContentCount() { return AVI_ERR_INTERNAL; }
uint32_t avi_cache_SetDateFolderCount() { return AVI_ERR_INTERNAL; }
uint32_t avi_cache_SetLastDate() { return AVI_ERR_INTERNAL; }
uint32_t avi_cache_ClearLastDate() { return AVI_ERR_INTERNAL; }
uint32_t avi_cache_SetPlayListCount() { return AVI_ERR_INTERNAL; }
uint32_t avi_cache_GetFirstPlayList() { return AVI_ERR_INTERNAL; }
uint32_t avi_cache_SetFirstPlayList() { return AVI_ERR_INTERNAL; }
uint32_t avi_cache_SetPlayListItemCount() { return AVI_ERR_INTERNAL; }
uint32_t avi_cache_AddGroupEntry(const void*, uint32_t, uint32_t, uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_cache_SetProfileInfoEntry() { return AVI_ERR_INTERNAL; }
uint32_t avi_bkcache_SaveCacheUse() { return AVI_ERR_INTERNAL; }
uint32_t avi_bkcache_RestoreCacheUse() { return AVI_ERR_INTERNAL; }
uint32_t avi_lib_ToLibGpsPosition(uint32_t, uint32_t, void*) { return AVI_ERR_INTERNAL; }
