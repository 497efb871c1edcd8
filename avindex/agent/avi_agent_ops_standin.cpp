// The operations of the agents and files that are not built yet: each answers the
// internal failure and touches none of its arguments.
#include "avindex/agent/avi_agent.h"

uint32_t avi_edit_AddPlayListMark(avi_AVIndexEditor*, const avi_DateTime*, uint32_t, const void*, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_SetContentsAttributeList(avi_AVIndexEditor*, uint32_t, uint32_t, uint32_t, const avi_DateTime*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_SetDateFolderAttribute(avi_AVIndexEditor*, uint32_t, uint32_t, uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetContentPart(avi_AVIndexEditor*, const void*, uint32_t, uint32_t, uint32_t, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetContentAttribute(avi_AVIndexEditor*, const void*, uint32_t, uint32_t, uint32_t, const void*, void*, uint32_t*, void*, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetStreamAttributes(avi_AVIndexEditor*, const void*, uint32_t, uint32_t, const char*, char*, uint64_t*, uint32_t*, uint32_t*, uint32_t*, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetStreamAttributesAndNext(avi_AVIndexEditor*, const void*, uint32_t, uint32_t, const char*, char*, uint64_t*, uint32_t*, uint32_t*, uint32_t*, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetNextAvchdContent(avi_AVIndexEditor*, uint32_t, uint32_t*, uint8_t*, uint32_t*, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetDcfContentPath(avi_AVIndexEditor*, uint32_t, const char*, char*, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetM2psPartCount(avi_AVIndexEditor*, const void*, uint32_t, uint32_t*, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_DivideM2PSContentAtPart(avi_AVIndexEditor*, const char*, uint32_t, const avi_DateTime*, char*, char*, uint32_t*, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_DivideM2PSContent(avi_AVIndexEditor*, const char*, uint32_t, const avi_DateTime*, uint8_t, uint32_t, const avi_DateTime*, const void*, uint32_t, char*, char*, uint32_t*, uint32_t*, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_DivideAVCHDContent(avi_AVIndexEditor*, const char*, const void*, const avi_DateTime*, uint32_t, const void*, uint32_t, char*, char*, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetAVCHDDivideMarks(avi_AVIndexEditor*, const char*, uint32_t, uint32_t, uint32_t*, uint32_t*, char*, char*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_CheckDivide(avi_AVIndexEditor*, uint32_t, uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetDivideWatchResult(avi_AVIndexEditor*, uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetAVCHDContentAttribute(avi_AVIndexEditor*, const void*, const char*, uint32_t*, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetAVCHDContentAttributeById(avi_AVIndexEditor*, const avi_ContentPosition*, uint32_t*, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetProfileAttributes(avi_AVIndexEditor*, uint32_t, uint32_t*, uint32_t*, uint8_t*, uint8_t*, uint32_t*, uint32_t*, uint8_t*, uint32_t*, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetNewMarkNo(avi_AVIndexEditor*, uint32_t, uint32_t, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetClipMarkNo(avi_AVIndexEditor*, uint32_t, uint32_t*, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetMarkNo(avi_AVIndexEditor*, const void*, const char*, uint32_t*, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetNextMprEntryId(avi_AVIndexEditor*, const void*, const char*, uint8_t*, uint32_t*, char*, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetPrevMprEntryId(avi_AVIndexEditor*, const void*, const char*, uint8_t*, uint32_t*, char*, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetAVCHDAttribute(avi_AVIndexEditor*, uint32_t, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetContentTimes(avi_AVIndexEditor*, uint32_t, int16_t*, uint32_t*, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetIndexItem240(avi_AVIndexEditor*, uint32_t, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_FilterRecords(avi_AVIndexEditor*, const void*, uint32_t, uint8_t, const void*, uint32_t, const void*, uint32_t, uint32_t*, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_ListMergedFiltered(avi_AVIndexEditor*, const void*, uint32_t, uint8_t, const void*, uint32_t, uint32_t*, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetMergedFirst(avi_AVIndexEditor*, const void*, void*, uint8_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_ListMerged(avi_AVIndexEditor*, uint32_t, const void*, uint32_t, void*, uint8_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_FindMergedByDate(avi_AVIndexEditor*, uint32_t, uint32_t, const avi_DateTime*, uint32_t, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_FindListEntryByDate(avi_AVIndexEditor*, uint32_t, uint32_t, uint32_t, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetListItemInfo(avi_AVIndexEditor*, uint32_t, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetListItemAttr(avi_AVIndexEditor*, uint32_t, void*, avi_DateTime*, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetEntryPair284(avi_AVIndexEditor*, uint32_t, uint8_t*, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_FirstGroupMember(avi_AVIndexEditor*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetPlayListMarks(avi_AVIndexEditor*, uint32_t, const void*, void*, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetPlayListItemDetail(avi_AVIndexEditor*, const void*, void*, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetPlayListState(avi_AVIndexEditor*, uint32_t, uint32_t*, void*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetContentDurationAt(avi_AVIndexEditor*, uint32_t, const void*, const char*, uint32_t, uint32_t*, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetGpsState(avi_AVIndexEditor*, uint32_t, uint32_t, uint8_t*, uint32_t*, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetGpsStateAt(avi_AVIndexEditor*, uint32_t, uint32_t, const avi_ContentPosition*, uint32_t, uint8_t*, uint32_t*, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetGpsRecords(avi_AVIndexEditor*, uint32_t, uint32_t, const avi_ContentPosition*, uint32_t, uint32_t, uint32_t*, uint32_t*, void*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_DivideAVCHDContentNoWatch(avi_AVIndexEditor*, uint32_t, const void*, const void*, const avi_DateTime*, void*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_DivideM2PSContentNoWatch(avi_AVIndexEditor*, uint32_t, const void*, const void*, const avi_DateTime*, void*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_NextGroupMember(avi_AVIndexEditor*, void*, uint8_t*, void*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_SetPlayListContent(avi_AVIndexEditor*, const avi_DateTime*, uint32_t, const avi_ContentPosition*, const void*, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetHolderRecord(avi_AVIndexEditor*, uint32_t, uint32_t, const avi_ContentPosition*, uint8_t*, void*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_ListGroupMembers(avi_AVIndexEditor*, const void*, uint32_t*, uint32_t*) { return AVI_ERR_INTERNAL; }
