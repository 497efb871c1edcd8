// The names callers use that no module of this layer defines yet: each answers the
// internal failure and touches none of its arguments.
#include "avindex/lib/avi_lib.h"

uint32_t qmf_AviApi_GetAttr1Count() { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetChildEntryList() { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetChildEntryCount() { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetContentDataBlock(qmf_AviIndex* index, qmf_AviEntryId, uint32_t, uint32_t, const uint8_t*) {
    return index == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_STATE;
}
uint32_t qmf_AviApi_GetEntrySlots(uint32_t, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetFolderChildList() { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetFolderChildCount() { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetEntryFlag(qmf_AviIndex*, uint32_t, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetExtensionUpdateTime(uint32_t, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetPlayListContentLink(qmf_AviIndex*, const void*, const void*, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t avi_sdk_GetEntryTimeB() { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetEntryItem9(qmf_AviIndex*, uint32_t, uint32_t, uint8_t, const void*, const void*, uint32_t, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetEntryItem9(qmf_AviIndex*, uint32_t, uint32_t*, uint32_t*, uint8_t*, void*, void*, uint32_t*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_DeleteEntryItem8(qmf_AviIndex*, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetEntryItem8(qmf_AviIndex*, uint32_t, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetEntryItem8(qmf_AviIndex*, uint32_t, uint32_t*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_DeleteEntryItem7(qmf_AviIndex*, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetEntryItem7(qmf_AviIndex*, uint32_t, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetEntryItem7(qmf_AviIndex*, uint32_t, uint32_t*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_DeleteEntryItem4(qmf_AviIndex*, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetEntryItem4(qmf_AviIndex*, uint32_t, uint16_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetEntryItem4(qmf_AviIndex*, uint32_t, uint32_t*, uint16_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_DeleteEntryItem5(qmf_AviIndex*, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetEntryItem5(qmf_AviIndex*, uint32_t, uint8_t, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetEntryItem5(qmf_AviIndex*, uint32_t, uint32_t*, uint8_t*, uint16_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_MoveEntry(qmf_AviIndex*, uint32_t, uint32_t, uint32_t, const void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_NewChildEntry(qmf_AviIndex*, uint32_t, uint32_t, const void*, uint32_t, uint32_t, const char*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetSubEntryTableAInfo(qmf_AviIndex*, uint32_t, uint32_t*, void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetSubEntryTableAInfo(qmf_AviIndex*, uint32_t, uint32_t, const void*, const char*, uint8_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_ReadSubEntryTableB(qmf_AviIndex*, uint32_t, uint32_t, uint32_t, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_WriteSubEntryTableB(qmf_AviIndex*, uint32_t, uint32_t, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetSubEntryTableBInfo(qmf_AviIndex*, uint32_t, uint32_t*, void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetSubEntryTableBInfo(qmf_AviIndex*, uint32_t, uint32_t, const void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_ReadSubEntryTableC(qmf_AviIndex*, uint32_t, uint32_t, uint32_t, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_WriteSubEntryTableC(qmf_AviIndex*, uint32_t, uint32_t, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_AppendSubEntryTableC(qmf_AviIndex*, uint32_t, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetSubEntryTableCInfo(qmf_AviIndex*, uint32_t, uint32_t*, void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetSubEntryTableCInfo(qmf_AviIndex*, uint32_t, uint32_t, const void*, uint32_t, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_ReadSubEntryTableD(qmf_AviIndex*, uint32_t, uint32_t, uint32_t, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_WriteSubEntryTableD(qmf_AviIndex*, uint32_t, uint32_t, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetSubEntryTableDInfo(qmf_AviIndex*, uint32_t, uint32_t*, void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetSubEntryTableDInfo(qmf_AviIndex*, uint32_t, uint32_t, const void*, uint32_t, const void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_DeleteSubEntry(qmf_AviIndex*, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_NewSubEntry(qmf_AviIndex*, uint32_t, const void*, uint32_t, uint32_t, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_LinkEntry(qmf_AviIndex*, uint32_t, uint32_t, const void*, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_RegisterContentEntry(qmf_AviIndex*, uint32_t, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_NewEntry(qmf_AviIndex*, uint32_t, uint32_t, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetTopEntryValue(qmf_AviIndex*, uint32_t, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetTopEntryValue(qmf_AviIndex*, uint32_t, uint32_t*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_CompareUInt64(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_AddUInt64(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_CalcRateValue(qmf_AviIndex*, uint32_t, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetIndexSpecTable(qmf_AviIndex*, const void*, void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_RemoveContentFromPlayLists(qmf_AviIndex*, uint32_t, const void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetMplsTotalMarkCount(qmf_AviIndex*, const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_UpdateMplsItems(qmf_AviIndex*, const void*, const void*, uint32_t, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_FindMplsMark(qmf_AviIndex*, const void*, uint32_t, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetMplsValueA(qmf_AviIndex*, const void*, const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_UpdateMplsRange(qmf_AviIndex*, const void*, uint32_t, uint32_t, const void*, void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetMplsListB(qmf_AviIndex*, const void*, uint32_t, void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetMplsFlags(qmf_AviIndex*, const void*, uint8_t*, void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetMplsRecord(qmf_AviIndex*, const void*, const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_AddMplsItem(qmf_AviIndex*, const void*, uint32_t, const void*, const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetMplsInfoB(qmf_AviIndex*, const void*, const void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_NewMpls(qmf_AviIndex*, uint32_t, const void*, uint32_t, const void*, uint32_t, void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetContentExtFlags(qmf_AviIndex*, uint32_t, uint32_t, uint32_t, uint8_t*, uint8_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetContentExtData(qmf_AviIndex*, uint32_t, const void*, uint32_t, const void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_FindDateEntry(qmf_AviIndex*, const void*, uint32_t, uint8_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_FindDateEntryEx(qmf_AviIndex*, uint8_t, const void*, uint32_t, uint8_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetContentPositionA(qmf_AviIndex*, uint32_t, const void*, uint32_t, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetContentPositionB(qmf_AviIndex*, uint32_t, const void*, uint32_t, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetContentPositionC(qmf_AviIndex*, uint32_t, void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_CalcTimeA(qmf_AviIndex*, uint8_t, uint32_t, uint32_t, uint32_t*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_CalcTimeB(qmf_AviIndex*, uint8_t, uint32_t, uint32_t, uint32_t, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_NewPlayListItemRef(qmf_AviIndex*, uint32_t, uint32_t, const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetPlayListRange(qmf_AviIndex*, uint32_t, uint32_t, const void*, uint32_t, const void*, uint32_t*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetPlayListFolderRange(qmf_AviIndex*, uint32_t, uint32_t, const void*, uint32_t, const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_CheckPlayListRange(qmf_AviIndex*, uint32_t, uint32_t, const void*, uint32_t, const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_MulUInt32(uint32_t, uint32_t, uint32_t*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_AddPropDataFile(const void*, const void*, const char*, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_CreateExtFile(const void*, const void*, const char*, uint8_t, uint32_t, const void*, const void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_AddExtDataFile(const void*, const void*, const char*, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_ReloadPropFile(const void*, const void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_OpenExtFile(const void*, const char*, const void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_ReadExtFile(const void*, const void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetFormatVersion(const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetPropFileValue(const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetFormatSupport(const void*, uint8_t*, uint8_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetHeaderWord4(const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetHeaderWord4(const void*, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetIndexHeaderValue(const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetIndexHeaderValue(const void*, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetHeaderFlags(const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetHeaderFlag30(const void*, uint8_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetHeaderFlag31(const void*, uint8_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetHeaderWord16(const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetHeaderWord20(const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetLastMovieFileName(const void*, char*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetLastMovieFileName(const void*, const char*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetNamedValueCount(const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetNamedValueList(const void*, uint32_t, uint32_t, void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetNamedValueSize(const void*, uint32_t, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetNamedValueByKey(const void*, uint32_t, char*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetUnusedNamedValueKey(const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_AddNamedValue(const void*, uint8_t, const char*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetProfileInfoEntry(const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetPropBlockSize(const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetPropBlockTableCount(const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetPropBlockTable(const void*, uint32_t, uint32_t, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetGroupSetEntry(const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_HasThumbnailTable(const void*, uint8_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetThumbnailTableItemCount(const void*, uint32_t, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetThumbnailTableList(const void*, uint32_t, uint32_t, uint32_t, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_HasExtDataTable(const void*, uint8_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetExtDataTableWord0(const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetExtDataTableCount(const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetExtDataTableList(const void*, uint32_t, uint32_t, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetHeaderValues(const void*, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetHeaderWord0(const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetHeaderWord2(const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetHeaderWord2(const void*, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetHeaderFlag17(const void*, uint8_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetHeaderFlag17(const void*, uint8_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetHeaderFlag16(const void*, uint8_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetHeaderFlag16(const void*, uint8_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetModificationTimeZone(const void*, void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetModificationTimeZone(const void*, const void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetPropBlockWord4(const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetPropBlockWord8(const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetIndexInfoName(const void*, uint32_t*, char*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetIndexInfoName(const void*, uint32_t, const char*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetIndexInfoFlags(const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetIndexInfoMode(const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetIndexInfoMode(const void*, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetIndexInfoFlag0(const void*, uint8_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetIndexInfoFlag0(const void*, uint8_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetThumbnailFileRecord(const void*, uint32_t, void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetThumbnailFileWord10(const void*, uint32_t, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetThumbnailFileWord14(const void*, uint32_t, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetExtDataTableWord4(const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetExtDataTableWord8(const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetPropBlockCount(const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_TrimEntryBlocks(const void*, uint32_t, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_CreateFolderEntry(const void*, uint32_t, uint32_t, uint32_t, uint8_t, uint32_t, const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetType11EntryCount(const void*, uint32_t, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetType11EntryList(const void*, uint32_t, uint32_t, uint32_t, void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_AppendType11Entry(const void*, uint32_t, uint32_t, uint32_t, const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_DeleteType11Entry(const void*, uint32_t, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_AppendType12Entry(const void*, uint32_t, uint32_t, uint8_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_InsertType12Entry(const void*, uint32_t, uint32_t, uint32_t, uint8_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_DeleteType12Entry(const void*, uint32_t, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetType12EntryCount(const void*, uint32_t, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetType12EntryList(const void*, uint32_t, uint32_t, uint32_t, void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetContentNamedValueKeys(const void*, uint32_t, void*, void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetContentNamedValueKey(const void*, uint32_t, uint32_t, const void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetEntryTag141Head(const void*, uint32_t, uint8_t*, uint32_t*, void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetEntryTag141Range(const void*, uint32_t, uint32_t, uint32_t, void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetEntryTag141(const void*, uint32_t, uint16_t, uint32_t, const void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_DeleteEntryTag141(const void*, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetFolderCategory(const void*, uint32_t, uint8_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetFolderCategory(const void*, uint32_t, uint8_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetClass2EntryWord(const void*, uint32_t, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_CreateGroupEntry(const void*, const void*, uint32_t, uint32_t, const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_DeleteGroupEntry(const void*, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetGroupMemberCount(const void*, uint32_t, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetGroupMemberList(const void*, uint32_t, uint32_t, uint32_t, void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_AddGroupMember(const void*, uint32_t, uint32_t, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_RemoveGroupMember(const void*, uint32_t, uint32_t, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_AddReference(const void*, uint32_t, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_CreateCollectionFolder(const void*, uint32_t, uint32_t, uint32_t, uint32_t, const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_DeleteCollectionFolder(const void*, uint32_t, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetCollectionFolderCount(const void*, uint32_t, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetCollectionFolderList(const void*, uint32_t, uint32_t, uint32_t, void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetPlayListFolderDataFlag(const void*, const void*, uint8_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetPlayListFolderData(const void*, const void*, void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetPlayListFolderData(const void*, const void*, uint32_t, const void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetMemberGroupCount(const void*, uint32_t, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetMemberGroupList(const void*, uint32_t, uint32_t, uint32_t, void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_CreatePlayListFolder(const void*, uint32_t, uint32_t, uint32_t, uint32_t, const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetPairedEntries(const void*, uint32_t, uint32_t*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetPairedEntries(const void*, uint32_t, uint32_t, uint32_t, uint8_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_DetachPairedEntry(const void*, uint32_t, uint8_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetFolderValueCount(const void*, uint32_t, uint8_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetFolderValueList(const void*, uint32_t, uint32_t, uint32_t, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_AddFolderValue(const void*, uint32_t, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_RemoveFolderValue(const void*, uint32_t, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_AddProfileData(const void*, const void*, const void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetEntryTag1Value(const void*, uint32_t, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetEntryTag5Value(const void*, uint32_t, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetAuxiliaryItemCount(const void*, uint32_t, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetAuxiliaryItemList(const void*, uint32_t, uint32_t, uint32_t, void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetAuxiliaryItem(const void*, uint32_t, const void*, void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetAuxiliaryItem(const void*, uint32_t, const void*, const void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetAuxiliaryRecord(const void*, uint32_t, const void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetAuxiliaryValue(const void*, uint32_t, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_AllocThumbnailSlots(const void*, uint32_t, uint32_t, uint32_t, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetThumbnailData(const void*, uint32_t, uint32_t, uint32_t, const void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_ClearEntryThumbnailData(const void*, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetExtDataKeyCount(const void*, uint32_t, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetExtDataKeyList(const void*, uint32_t, uint32_t, uint32_t, void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_ReadExtData(const void*, uint32_t, const void*, const void*, uint32_t, const void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetExtData(const void*, uint32_t, const void*, const void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_DeleteExtData(const void*, uint32_t, const void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetExtDataLock(const void*, uint32_t, const void*, uint8_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_SetExtDataLock(const void*, uint32_t, const void*, uint8_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_WriteExtData(const void*, uint32_t, const void*, const void*, uint32_t, const void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_DeleteExtDataRange(const void*, uint32_t, const void*, const void*, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_ClearEntryExtData(const void*, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_CreateProfileInfoEntry(const void*, const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_DeleteProfileInfoEntry(const void*, const void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_CreateGroupSetEntry(const void*, const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_DeleteGroupSetEntry(const void*, const void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_CreateAuxiliaryEntry(const void*, const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_DeleteAuxiliaryEntry(const void*, uint32_t) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetEntryType(qmf_AviIndex*, qmf_AviEntryId, uint8_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetFileEntryCount(qmf_AviIndex*, qmf_AviEntryId, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetFileEntryList(qmf_AviIndex*, qmf_AviEntryId, uint32_t, uint32_t, qmf_AviEntryId*) {
    return QMF_AVI_ERR_INTERNAL;
}
uint32_t qmf_AviApi_GetLinkingEntryCount(qmf_AviIndex*, qmf_AviEntryId, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetProfileCount(const void*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetProfileList(const void*, uint32_t, uint32_t, void*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_AttachFileEntry(qmf_AviEntryId, qmf_AviEntryId) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_FindChildPosition(qmf_AviEntryId, uint8_t, qmf_AviEntryId, uint32_t*, uint32_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetChildRelation(qmf_AviEntryId, uint32_t*, uint8_t*) { return QMF_AVI_ERR_INTERNAL; }
uint32_t qmf_AviApi_GetAttr1Items(qmf_AviEntryId, uint32_t, uint32_t, void*) { return QMF_AVI_ERR_INTERNAL; }
