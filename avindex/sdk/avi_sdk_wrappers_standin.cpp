// The SDK wrappers not built yet: each answers the library's internal failure as an SDK
// code, never success.
#include "avindex/sdk/avi_sdk.h"

uint32_t avi_sdk_SetEntryItem9(CS_AviAcsr*, qmf_AviEntryId, uint32_t, const void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetEntryItem9(CS_AviAcsr*, qmf_AviEntryId, uint32_t*, uint32_t*,
                               void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_DeleteEntryItem8(CS_AviAcsr*, qmf_AviEntryId) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetEntryItem8(CS_AviAcsr*, qmf_AviEntryId, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetEntryItem8(CS_AviAcsr*, qmf_AviEntryId, uint32_t*, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_DeleteEntryItem7(CS_AviAcsr*, qmf_AviEntryId) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetEntryItem7(CS_AviAcsr*, qmf_AviEntryId, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetEntryItem7(CS_AviAcsr*, qmf_AviEntryId, uint32_t*, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_DeleteEntryItem6(CS_AviAcsr*, qmf_AviEntryId) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetEntryItem6(CS_AviAcsr*, qmf_AviEntryId, uint32_t*, uint8_t*,
                               uint8_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_DeleteEntryItem4(CS_AviAcsr*, qmf_AviEntryId) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetEntryItem4(CS_AviAcsr*, qmf_AviEntryId, uint16_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetEntryItem4(CS_AviAcsr*, qmf_AviEntryId, uint32_t*, uint16_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_DeleteEntryItem5(CS_AviAcsr*, qmf_AviEntryId) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetEntryItem5(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetEntryItem5(CS_AviAcsr*, qmf_AviEntryId, uint32_t*, uint32_t*,
                               uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetSubEntryTableAInfo(CS_AviAcsr*, qmf_AviEntryId, uint32_t*, void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetSubEntryTableAInfo(CS_AviAcsr*, qmf_AviEntryId, const void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_AppendSubEntryTableC(CS_AviAcsr*, qmf_AviEntryId, const uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_ReadSubEntryTableB(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t,
                                    uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_WriteSubEntryTableB(CS_AviAcsr*, qmf_AviEntryId, uint32_t,
                                     const uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetSubEntryTableBInfo(CS_AviAcsr*, qmf_AviEntryId, uint32_t*, void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_ReadSubEntryTableC(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t,
                                    uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_WriteSubEntryTableC(CS_AviAcsr*, qmf_AviEntryId, uint32_t,
                                     const uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetSubEntryTableCInfo(CS_AviAcsr*, qmf_AviEntryId, const void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetSubEntryTableCInfo(CS_AviAcsr*, qmf_AviEntryId, uint32_t*, void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_ReadSubEntryTableD(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t,
                                    uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_WriteSubEntryTableD(CS_AviAcsr*, qmf_AviEntryId, uint32_t,
                                     const uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetSubEntryTableDInfo(CS_AviAcsr*, qmf_AviEntryId, uint32_t*, void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetSubEntryTableDInfo(CS_AviAcsr*, qmf_AviEntryId, const void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetSubEntryList(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t,
                                 uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetSubEntryCount(CS_AviAcsr*, qmf_AviEntryId, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_DeleteSubEntry(CS_AviAcsr*, qmf_AviEntryId) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_NewSubEntry(CS_AviAcsr*, qmf_AviEntryId, void*, uint32_t, uint32_t,
                             qmf_AviEntryId*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_MoveEntry(CS_AviAcsr*, qmf_AviEntryId, qmf_AviEntryId, uint32_t,
                           void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_LinkEntry(CS_AviAcsr*, qmf_AviEntryId, uint32_t, void*,
                           qmf_AviEntryId) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_NewChildEntry(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t, uint32_t, int16_t, uint32_t,
                               qmf_AviEntryId*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_FindMplsMark(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetDateContentList(CS_AviAcsr*, uint32_t, uint32_t, const uint32_t*, const uint32_t*, uint32_t*,
                                    uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_FindDateEntry(CS_AviAcsr*, const void*, uint32_t, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_FindDateEntryEx(CS_AviAcsr*, uint32_t, const void*, uint32_t,
                                 uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetHeaderWord4(CS_AviAcsr*, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetHeaderWord4(CS_AviAcsr*, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetIndexHeaderValue(CS_AviAcsr*, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetHeaderFlags(CS_AviAcsr*, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetHeaderFlag30(CS_AviAcsr*, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetHeaderFlag31(CS_AviAcsr*, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetHeaderWord16(CS_AviAcsr*, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetHeaderWord20(CS_AviAcsr*, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetLastMovieFileName(CS_AviAcsr*, void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetLastMovieFileName(CS_AviAcsr*, const void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetNextContentId(CS_AviAcsr*, uint32_t*, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetNamedValueCount(CS_AviAcsr*, uint16_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetNamedValueList(CS_AviAcsr*, uint32_t, uint32_t, void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetNamedValueSize(CS_AviAcsr*, uint32_t, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetNamedValueByKey(CS_AviAcsr*, uint32_t, void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetUnusedNamedValueKey(CS_AviAcsr*, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetProfileInfoEntry(CS_AviAcsr*, qmf_AviEntryId*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetPropBlockSize(CS_AviAcsr*, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetPropBlockTableCount(CS_AviAcsr*, uint16_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetPropBlockTable(CS_AviAcsr*, uint32_t, uint32_t, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetGroupSetEntry(CS_AviAcsr*, qmf_AviEntryId*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetDefaultTimeZone(CS_AviAcsr*, int16_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetDefaultTimeZone(CS_AviAcsr*, int16_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_HasThumbnailTable(CS_AviAcsr*, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetThumbnailSlotSize(CS_AviAcsr*, uint32_t, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetThumbnailTableItemCount(CS_AviAcsr*, uint32_t, uint16_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetThumbnailTableList(CS_AviAcsr*, uint32_t, uint32_t, uint32_t,
                                       uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_HasExtDataTable(CS_AviAcsr*, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetExtDataTableWord0(CS_AviAcsr*, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetExtDataTableCount(CS_AviAcsr*, uint16_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetExtDataTableList(CS_AviAcsr*, uint32_t, uint32_t, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetHeaderValues(CS_AviAcsr*, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetHeaderWord0(CS_AviAcsr*, uint16_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetHeaderFlag17(CS_AviAcsr*, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetHeaderFlag17(CS_AviAcsr*, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetHeaderFlag16(CS_AviAcsr*, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetHeaderFlag16(CS_AviAcsr*, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetModificationTimeZone(CS_AviAcsr*, int16_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetPropBlockWord4(CS_AviAcsr*, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetPropBlockWord8(CS_AviAcsr*, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetIndexInfoName(CS_AviAcsr*, uint16_t, const void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetIndexInfoFlags(CS_AviAcsr*, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetIndexInfoMode(CS_AviAcsr*, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetIndexInfoFlag0(CS_AviAcsr*, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetBytePairCount(CS_AviAcsr*, uint16_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_DeleteBytePair(CS_AviAcsr*, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetThumbnailFileCount(CS_AviAcsr*, uint16_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetThumbnailFileRecord(CS_AviAcsr*, uint32_t, void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetThumbnailFileWord10(CS_AviAcsr*, uint32_t, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetThumbnailFileWord14(CS_AviAcsr*, uint32_t, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetExtDataTableWord4(CS_AviAcsr*, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetExtDataTableWord8(CS_AviAcsr*, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetPropBlockCount(CS_AviAcsr*, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetManagedContCateFlags(CS_AviAcsr*, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetManagedContCateFlags(CS_AviAcsr*, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetEntryTypeWord(CS_AviAcsr*, qmf_AviEntryId, uint16_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetEntryBlockCount(CS_AviAcsr*, qmf_AviEntryId, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetEntryBlockIdList(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t,
                                     uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_TrimEntryBlocks(CS_AviAcsr*, qmf_AviEntryId, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_DeleteFolderEntry(CS_AviAcsr*, qmf_AviEntryId, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_DeleteType11Entry(CS_AviAcsr*, qmf_AviEntryId, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetLinkHolderEntry(CS_AviAcsr*, qmf_AviEntryId, qmf_AviEntryId*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetLinkedEntryCount(CS_AviAcsr*, qmf_AviEntryId, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetLinkedEntryList(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t,
                                    uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_AttachLinkedEntry(CS_AviAcsr*, qmf_AviEntryId, qmf_AviEntryId) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_DetachLinkedEntry(CS_AviAcsr*, qmf_AviEntryId, qmf_AviEntryId) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetEntrySubType(CS_AviAcsr*, qmf_AviEntryId, uint16_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetChildParentEntry(CS_AviAcsr*, qmf_AviEntryId, qmf_AviEntryId*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_AttachChildEntry(CS_AviAcsr*, qmf_AviEntryId, qmf_AviEntryId) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_DetachChildEntry(CS_AviAcsr*, qmf_AviEntryId, qmf_AviEntryId) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_DeleteType12Entry(CS_AviAcsr*, qmf_AviEntryId, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetEntryInfo(CS_AviAcsr*, qmf_AviEntryId, uint32_t*, uint8_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetContentId(CS_AviAcsr*, qmf_AviEntryId, uint32_t*, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetEntryTimeZone(CS_AviAcsr*, qmf_AviEntryId, int16_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_DeleteEntryTimeZone(CS_AviAcsr*, qmf_AviEntryId) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetContentFlagBit14(CS_AviAcsr*, qmf_AviEntryId, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetContentFlagBit14(CS_AviAcsr*, qmf_AviEntryId, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetContentFlagNibble(CS_AviAcsr*, qmf_AviEntryId, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetContentFlagNibble(CS_AviAcsr*, qmf_AviEntryId, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetContentTime46(CS_AviAcsr*, qmf_AviEntryId, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetContentTime50(CS_AviAcsr*, qmf_AviEntryId, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetContentCreationTime(CS_AviAcsr*, qmf_AviEntryId, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetContentModificationTime(CS_AviAcsr*, qmf_AviEntryId, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetContentProfileIndex(CS_AviAcsr*, qmf_AviEntryId, uint16_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetContentDuration(CS_AviAcsr*, qmf_AviEntryId, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetContentNamedValueKey(CS_AviAcsr*, qmf_AviEntryId, uint32_t,
                                         const void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetContentValuePair24(CS_AviAcsr*, qmf_AviEntryId, uint32_t,
                                       uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetContentTextCount(CS_AviAcsr*, qmf_AviEntryId, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetContentText(CS_AviAcsr*, qmf_AviEntryId, void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetContentText(CS_AviAcsr*, qmf_AviEntryId, const void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_DeleteContentText(CS_AviAcsr*, qmf_AviEntryId) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetEntryTag124Data(CS_AviAcsr*, qmf_AviEntryId, uint32_t*, uint32_t*, uint16_t*,
                                    void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetEntryTag124Body(CS_AviAcsr*, qmf_AviEntryId, void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetEntryTag124(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t,
                                const void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_DeleteEntryTag124(CS_AviAcsr*, qmf_AviEntryId) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetEntryTag141Head(CS_AviAcsr*, qmf_AviEntryId, uint32_t*, uint16_t*,
                                    void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetEntryTag141(CS_AviAcsr*, qmf_AviEntryId, uint16_t, uint32_t,
                                const void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_DeleteEntryTag141(CS_AviAcsr*, qmf_AviEntryId) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetFolderWord(CS_AviAcsr*, qmf_AviEntryId, uint16_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetFolderCategory(CS_AviAcsr*, qmf_AviEntryId, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetFolderCreationTime(CS_AviAcsr*, qmf_AviEntryId, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetFolderModificationTime(CS_AviAcsr*, qmf_AviEntryId, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetFolderModificationTime(CS_AviAcsr*, qmf_AviEntryId, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetContentFlagWord(CS_AviAcsr*, qmf_AviEntryId, uint16_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetContentFlagBit15(CS_AviAcsr*, qmf_AviEntryId, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetContentFlagBit15(CS_AviAcsr*, qmf_AviEntryId, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetContentFlagBit4(CS_AviAcsr*, qmf_AviEntryId, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetContentFlagBit4(CS_AviAcsr*, qmf_AviEntryId, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetBookmarkWord(CS_AviAcsr*, qmf_AviEntryId, uint16_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetBookmarkCreationTime(CS_AviAcsr*, qmf_AviEntryId, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetBookmarkCreationTime(CS_AviAcsr*, qmf_AviEntryId, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetBookmarkModificationTime(CS_AviAcsr*, qmf_AviEntryId, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetBookmarkModificationTime(CS_AviAcsr*, qmf_AviEntryId, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetClass2EntryWord(CS_AviAcsr*, qmf_AviEntryId, uint16_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetContentFlagBits6(CS_AviAcsr*, qmf_AviEntryId, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_CreateGroupEntry(CS_AviAcsr*, qmf_AviEntryId, uint32_t, int16_t, const void*,
                                  qmf_AviEntryId*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_DeleteGroupEntry(CS_AviAcsr*, qmf_AviEntryId) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetGroupMemberCount(CS_AviAcsr*, qmf_AviEntryId, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetGroupMemberList(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t,
                                    uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_AddGroupMember(CS_AviAcsr*, qmf_AviEntryId, uint32_t,
                                qmf_AviEntryId) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_RemoveGroupMember(CS_AviAcsr*, qmf_AviEntryId, uint32_t,
                                   qmf_AviEntryId) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_AddReference(CS_AviAcsr*, qmf_AviEntryId, void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_RemoveReference(CS_AviAcsr*, qmf_AviEntryId, void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_CreateCollectionFolder(CS_AviAcsr*, uint32_t, uint32_t, qmf_AviEntryId, int16_t, uint32_t,
                                        qmf_AviEntryId*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_DeleteCollectionFolder(CS_AviAcsr*, qmf_AviEntryId, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetCollectionFolderCount(CS_AviAcsr*, qmf_AviEntryId, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetCollectionFolderList(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t,
                                         uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetCollectionItemEntryCount(CS_AviAcsr*, qmf_AviEntryId, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetCollectionItemEntryList(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t,
                                            uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_AppendCollectionItemEntry(CS_AviAcsr*, qmf_AviEntryId, uint32_t,
                                           qmf_AviEntryId) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_InsertCollectionItemEntry(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t,
                                           qmf_AviEntryId) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_RemoveCollectionItemEntry(CS_AviAcsr*, qmf_AviEntryId, uint32_t,
                                           qmf_AviEntryId) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetCollectionFolderEntryCount(CS_AviAcsr*, qmf_AviEntryId,
                                               uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetCollectionFolderEntryList(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t,
                                              uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetPlayListFolderDataFlag(CS_AviAcsr*, qmf_AviEntryId, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetPlayListFolderData(CS_AviAcsr*, qmf_AviEntryId, void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetPlayListFolderData(CS_AviAcsr*, qmf_AviEntryId, uint32_t,
                                       const void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_DeletePlayListFolderData(CS_AviAcsr*, qmf_AviEntryId, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetBookmarkCount(CS_AviAcsr*, qmf_AviEntryId, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetBookmarkList(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t,
                                 uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetMemberGroupCount(CS_AviAcsr*, qmf_AviEntryId, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetMemberGroupList(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t,
                                    uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_CreateBookmarkEntry(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t, int16_t, const void*,
                                     qmf_AviEntryId*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_DeleteBookmarkEntry(CS_AviAcsr*, qmf_AviEntryId) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetBookmarkTimeOffset(CS_AviAcsr*, qmf_AviEntryId, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_CreatePlayListFolder(CS_AviAcsr*, uint32_t, uint32_t, qmf_AviEntryId, int16_t, const void*,
                                      qmf_AviEntryId*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_DeletePlayListFolder(CS_AviAcsr*, qmf_AviEntryId, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_AppendPlayListItemEntry(CS_AviAcsr*, qmf_AviEntryId, uint32_t,
                                         qmf_AviEntryId) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_InsertPlayListItemEntry(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t,
                                         qmf_AviEntryId) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_RemovePlayListItemEntryAt(CS_AviAcsr*, qmf_AviEntryId, uint32_t,
                                           uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_RemovePlayListItemEntry(CS_AviAcsr*, qmf_AviEntryId, uint32_t,
                                         qmf_AviEntryId) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetPlayListFolderEntryCount(CS_AviAcsr*, qmf_AviEntryId, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetPlayListFolderEntryList(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t,
                                            uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetPairedEntries(CS_AviAcsr*, qmf_AviEntryId, qmf_AviEntryId, qmf_AviEntryId,
                                  uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_DetachPairedEntry(CS_AviAcsr*, qmf_AviEntryId, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetEntryByteCount(CS_AviAcsr*, qmf_AviEntryId, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_AddEntryByte(CS_AviAcsr*, qmf_AviEntryId, uint8_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_RemoveEntryByte(CS_AviAcsr*, qmf_AviEntryId, uint8_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetFolderValueCount(CS_AviAcsr*, qmf_AviEntryId, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetFolderValueList(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t,
                                    uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_AddFolderValue(CS_AviAcsr*, qmf_AviEntryId, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_RemoveFolderValue(CS_AviAcsr*, qmf_AviEntryId, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetEntryTag1Value(CS_AviAcsr*, qmf_AviEntryId, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetEntryTag5Value(CS_AviAcsr*, qmf_AviEntryId, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetAuxiliaryItemCount(CS_AviAcsr*, qmf_AviEntryId, uint16_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetAuxiliaryItemList(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t,
                                      uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetAuxiliaryItem(CS_AviAcsr*, qmf_AviEntryId, const void*, void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetAuxiliaryItem(CS_AviAcsr*, qmf_AviEntryId, const void*,
                                  const void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetAuxiliaryRecord(CS_AviAcsr*, qmf_AviEntryId, const void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetAuxiliaryValue(CS_AviAcsr*, qmf_AviEntryId, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_AllocThumbnailSlots(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t,
                                     uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetEntryUsedBlockCount(CS_AviAcsr*, qmf_AviEntryId, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetEntryFilledBlockCount(CS_AviAcsr*, qmf_AviEntryId, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetEntryBlockList(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t,
                                   uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetThumbnailData(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t,
                                  const void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_WriteThumbnailData(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t,
                                    const void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_DeleteThumbnailDataRange(CS_AviAcsr*, qmf_AviEntryId, uint32_t,
                                          uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_ClearEntryThumbnailData(CS_AviAcsr*, qmf_AviEntryId) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetExtDataKeyCount(CS_AviAcsr*, qmf_AviEntryId, uint16_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetExtDataKeyList(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t,
                                   uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_ReadExtData(CS_AviAcsr*, qmf_AviEntryId, const void*, uint32_t, uint32_t,
                             void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetExtData(CS_AviAcsr*, qmf_AviEntryId, const void*, const void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_DeleteExtData(CS_AviAcsr*, qmf_AviEntryId, const void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetExtDataLock(CS_AviAcsr*, qmf_AviEntryId, const void*, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetExtDataLock(CS_AviAcsr*, qmf_AviEntryId, const void*, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_WriteExtData(CS_AviAcsr*, qmf_AviEntryId, const void*, uint16_t, uint16_t,
                              const void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_DeleteExtDataRange(CS_AviAcsr*, qmf_AviEntryId, const void*, uint32_t,
                                    uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_ClearEntryExtData(CS_AviAcsr*, qmf_AviEntryId) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_CreateProfileInfoEntry(CS_AviAcsr*, const void*, qmf_AviEntryId*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_DeleteProfileInfoEntry(CS_AviAcsr*, qmf_AviEntryId) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_CreateGroupSetEntry(CS_AviAcsr*, const void*, qmf_AviEntryId*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_DeleteGroupSetEntry(CS_AviAcsr*, qmf_AviEntryId) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetGroupSetCount(CS_AviAcsr*, qmf_AviEntryId, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetGroupSetList(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t,
                                 uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_CreateAuxiliaryEntry(CS_AviAcsr*, const void*, qmf_AviEntryId*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_DeleteAuxiliaryEntry(CS_AviAcsr*, qmf_AviEntryId) { return AVI_SDK_ERR_INTERNAL; }

uint32_t avi_sdk_GetBytePairList(CS_AviAcsr*, uint32_t, uint32_t, uint8_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_AddBytePair(CS_AviAcsr*, const uint8_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetEntryTag141Range(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t, void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetPairedEntries(CS_AviAcsr*, qmf_AviEntryId, qmf_AviEntryId*, qmf_AviEntryId*) {
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_sdk_GetEntryByteList(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t, uint8_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetEntryItem6(CS_AviAcsr*, qmf_AviEntryId, uint8_t, uint8_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetSubEntryTableBInfo(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t, uint32_t, const void*) {
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_sdk_NewPlayListItemRef(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t, const void*, qmf_AviEntryId*) {
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_sdk_SetPlayListRange(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t, const void*, uint32_t, uint32_t,
                                  uint8_t, const void*, const void*, uint32_t*, uint32_t*) {
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_sdk_CheckPlayListRange(CS_AviAcsr*, qmf_AviEntryId, uint32_t, const void*, uint32_t, uint32_t, uint8_t,
                                    const void*, const void*, uint32_t*) {
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_sdk_SetPlayListFolderRange(CS_AviAcsr*, qmf_AviEntryId, uint32_t, void*, uint32_t, uint32_t, const void*,
                                        const void*, uint32_t*) {
    return AVI_SDK_ERR_INTERNAL;
}
