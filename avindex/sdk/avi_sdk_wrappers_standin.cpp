// The SDK wrappers not built yet: each answers the library's internal failure as an SDK
// code, never success.
#include "avindex/sdk/avi_sdk.h"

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
uint32_t avi_sdk_NewSubEntry(CS_AviAcsr*, qmf_AviEntryId, void*, uint32_t, uint32_t,
                             qmf_AviEntryId*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_MoveEntry(CS_AviAcsr*, qmf_AviEntryId, qmf_AviEntryId, uint32_t,
                           void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_LinkEntry(CS_AviAcsr*, qmf_AviEntryId, uint32_t, void*,
                           qmf_AviEntryId) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_NewChildEntry(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t, uint32_t, int16_t, uint32_t,
                               qmf_AviEntryId*) { return AVI_SDK_ERR_INTERNAL; }
void avi_sdk_DeleteReconstructor(CS_AviAcsr*) {}
uint32_t avi_sdk_EndInconsistencyRegister(CS_AviAcsr*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_RunInconsistencyDcfRegister(CS_AviAcsr*, const char*, int16_t, uint32_t, uint32_t, const void*,
                                             uint8_t, uint32_t, void*, uint8_t,
                                             const void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetNextInconsistencyRegFilePath(CS_AviAcsr*, uint32_t, char*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetNextInconsistencyRegAvcHdContentId(CS_AviAcsr*, uint32_t*, uint32_t*,
                                                       uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_BeginInconsistencyRegister(CS_AviAcsr*, uint32_t, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetInconsistencyRegRemoveList(CS_AviAcsr*, uint32_t, uint32_t,
                                               uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_EndInconsistencyRegRemove(CS_AviAcsr*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_RunInconsistencyRegRemove(CS_AviAcsr*, uint32_t, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_BeginInconsistencyRegRemove(CS_AviAcsr*, uint32_t, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_EndInconsistencyRealContentInfoLoad(CS_AviAcsr*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_RunInconsistencyRealContentInfoLoad(CS_AviAcsr*, uint32_t, int16_t,
                                                     uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_BeginInconsistencyRealContentInfoLoad(CS_AviAcsr*, uint32_t,
                                                       uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetInconsistencyContentInfo(CS_AviAcsr*, uint32_t, uint32_t*,
                                             uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetInconsistencyRealContentCount(CS_AviAcsr*, uint32_t, uint32_t*,
                                                  uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_EndInconsistencyRealAvcHdContentInfoLoad(CS_AviAcsr*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_BeginInconsistencyRealAvcHdContentInfoLoad(CS_AviAcsr*, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_EndInconsistencyAviAvcHdContentInfoLoad(CS_AviAcsr*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_RunInconsistencyAviAvcHdContentInfoLoad(CS_AviAcsr*, uint32_t,
                                                         uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_BeginInconsistencyAviAvcHdContentInfoLoad(CS_AviAcsr*, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetInconsistencyMplsFileInfo(CS_AviAcsr*, void*, void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_EndRealMplsFileInfoLoad(CS_AviAcsr*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_RunRealMplsFileInfoLoad(CS_AviAcsr*, uint32_t, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_BeginRealMplsFileInfoLoad(CS_AviAcsr*, void*, void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_EndRealContentInfoLoad(CS_AviAcsr*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_RunRealContentInfoLoad(CS_AviAcsr*, uint32_t, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_BeginRealContentInfoLoad(CS_AviAcsr*, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_EndAviContentInfoLoad(CS_AviAcsr*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_RunAviContentInfoLoad(CS_AviAcsr*, uint32_t, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_BeginAviContentInfoLoad(CS_AviAcsr*, uint32_t, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_TransitToConsistencyMode(CS_AviAcsr*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_TransitToCheckMode(CS_AviAcsr*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_RemoveContentFromPlayLists(CS_AviAcsr*, qmf_AviEntryId, void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_UpdateMplsItems(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t,
                                 uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_FindMplsMark(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetMplsTotalMarkCount(CS_AviAcsr*, qmf_AviEntryId, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_UpdateMplsRange(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t, const void*,
                                 void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetMplsListB(CS_AviAcsr*, qmf_AviEntryId, uint32_t, void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetMplsFlags(CS_AviAcsr*, qmf_AviEntryId, uint32_t*, uint32_t*, uint32_t*,
                              void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetMplsValueA(CS_AviAcsr*, qmf_AviEntryId, const void*, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_AddMplsItem(CS_AviAcsr*, qmf_AviEntryId, uint32_t, void*, const void*,
                             uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetMplsRecord(CS_AviAcsr*, qmf_AviEntryId, const void*, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetMplsInfoB(CS_AviAcsr*, qmf_AviEntryId, const void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_SetContentExtData(CS_AviAcsr*, qmf_AviEntryId, void*, uint32_t,
                                   const void*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetDateContentList(CS_AviAcsr*, uint32_t, uint32_t, const uint32_t*, const uint32_t*, uint32_t*,
                                    uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_FindDateEntry(CS_AviAcsr*, const void*, uint32_t, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_FindDateEntryEx(CS_AviAcsr*, uint32_t, const void*, uint32_t,
                                 uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_GetIndexSpecTable(CS_AviAcsr*, uint32_t, void*) { return AVI_SDK_ERR_INTERNAL; }

uint32_t avi_sdk_SetSubEntryTableBInfo(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t, uint32_t, const void*) {
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_sdk_NewMpls(CS_AviAcsr*, uint32_t, uint32_t, int16_t, const void*, uint32_t, uint32_t, qmf_AviEntryId*) {
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_sdk_GetContentExtFlags(CS_AviAcsr*, qmf_AviEntryId, uint32_t, uint32_t, uint32_t*, uint32_t*) {
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_sdk_InitAVIndex(CS_AviAcsr*, const void*, const char*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                             uint32_t, uint32_t) {
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_sdk_CalcTimeA(CS_AviAcsr*, uint32_t, uint32_t, uint32_t, uint32_t*, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_CalcTimeB(CS_AviAcsr*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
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
uint32_t avi_sdk_AddUInt64(CS_AviAcsr*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t*, uint32_t*) {
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_sdk_MulUInt32(CS_AviAcsr*, uint32_t, uint32_t, uint32_t*, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_CompareUInt64(CS_AviAcsr*, uint32_t, uint32_t, uint32_t, uint32_t, int32_t*) {
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_sdk_NewReconstructor(uint16_t, uint32_t, char, const char*, uint32_t, CS_AviAcsr*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_sdk_RunInconsistencyM2psRegister(CS_AviAcsr*, const void*, int16_t, uint32_t, uint32_t, uint32_t, const void*,
                                              uint8_t, uint32_t, void*, uint8_t, const void*, const void*, void*, uint8_t,
                                              const void*, uint8_t, const void*) {
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_sdk_RunInconsistencyAvcHdRegister(CS_AviAcsr*, const void*, int16_t, uint32_t, uint32_t, uint32_t, const void*,
                                               uint8_t, uint32_t, void*, uint8_t, const void*, const void*, void*, uint8_t,
                                               const void*, uint8_t, const void*) {
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_sdk_RunInconsistencyRealAvcHdContentInfoLoad(CS_AviAcsr*, const void*, uint32_t, uint32_t, uint32_t,
                                                          const void*) {
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_sdk_GetAviConsistencyTime(CS_AviAcsr*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint8_t* flag,
                                       uint32_t*) {
    if (flag != nullptr) *flag = 0;
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_sdk_SetPlayListFolderRange(CS_AviAcsr*, qmf_AviEntryId, uint32_t, void*, uint32_t, uint32_t, const void*,
                                        const void*, uint32_t*) {
    return AVI_SDK_ERR_INTERNAL;
}
