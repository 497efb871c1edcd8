// The operations of the agents and files that are not built yet: each answers the
// internal failure and touches none of its arguments.
#include "avindex/agent/avi_agent.h"

uint32_t avi_edit_AddPlayListMark(avi_AVIndexEditor*, const avi_DateTime*, uint32_t, const void*, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_RegisterM2PSContent(avi_AVIndexEditor*, const void*, const char*, const avi_DateTime*, uint8_t, uint32_t*, uint32_t*, uint8_t*, uint32_t*, uint8_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_RegisterImportM2PSContent(avi_AVIndexEditor*, const char*, uint64_t, const avi_DateTime*, const void*, uint32_t, const void*, uint32_t*, uint32_t*, uint8_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_MakeImportMovieRegInfo(avi_AVIndexEditor*, uint8_t, const void*, uint32_t, const char*, uint32_t, uint32_t, void*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_RegisterImportAVCHDContent(avi_AVIndexEditor*, uint32_t, uint32_t, uint32_t, const avi_DateTime*, const void*, uint32_t, const void*, uint32_t, uint32_t*, uint32_t*, uint8_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_AddClipToMplsEntry(avi_AVIndexEditor*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t*, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_SetMplsEntryDuration(avi_AVIndexEditor*, const avi_DateTime*, uint32_t, uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_DeleteContent(avi_AVIndexEditor*, uint32_t, uint32_t, uint32_t) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_DeleteContentsById(avi_AVIndexEditor*, uint32_t, const void*, const avi_DateTime*, void*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_RemoveRegisteredContents(avi_AVIndexEditor*, uint32_t, uint8_t, uint32_t, const avi_DateTime*, const void*, uint32_t*, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_RemoveRegisteredContentsByPath(avi_AVIndexEditor*, uint32_t, uint32_t, const void*, const avi_DateTime*, const void*, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_UnlinkFromParent(avi_AVIndexEditor*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_DeleteLinkedChildren(avi_AVIndexEditor*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_RemoveFromPlayLists(avi_AVIndexEditor*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_RemoveFromType3Lists(avi_AVIndexEditor*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_LeaveGroups(avi_AVIndexEditor*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_DeleteChildren(avi_AVIndexEditor*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_DeleteType49Children(avi_AVIndexEditor*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_DeleteDstReferences(avi_AVIndexEditor*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_DeleteSrcReferences(avi_AVIndexEditor*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_DeleteReferrers(avi_AVIndexEditor*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_RegisterAVCHDContent(avi_AVIndexEditor*, const void*, const avi_DateTime*, const avi_DateTime*, uint32_t*, uint32_t*, char*, uint8_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetPlayListItemDetail(avi_AVIndexEditor*, const void*, void*, uint32_t*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_GetPlayListState(avi_AVIndexEditor*, uint32_t, uint32_t*, void*) { return AVI_ERR_INTERNAL; }
uint32_t avi_edit_SetPlayListContent(avi_AVIndexEditor*, const avi_DateTime*, uint32_t, const avi_ContentPosition*, const void*, uint32_t*) { return AVI_ERR_INTERNAL; }
