// The repairer is not built yet: its creations give the SDK's internal failure and no
// repairer, its operations the internal failure, its getters none and its tests 0; the two
// kind tests are built.
#include "avindex/sdk/avi_sdk.h"

uint32_t avi_NewAVIndexRepairer(CS_AviAcsr*, CS_AviFileState*, CS_AviSetDef*, uint32_t, const uint8_t*, const char*, char,
                                CS_AviLog*, avi_AVIndexRepairer** out) {
    if (out != nullptr) *out = nullptr;
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_NewAVIndexRepairerForRescue(CS_AviAcsr*, CS_AviFileState*, CS_AviSetDef*, uint32_t, const uint8_t*,
                                         const char*, char, CS_AviLog*, uint32_t, avi_AVIndexRepairer** out) {
    if (out != nullptr) *out = nullptr;
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_DeleteAVIndexRepairer(CS_AviAcsr*, avi_AVIndexRepairer**) { return AVI_SDK_ERR_INTERNAL; }
void avi_repair_Init(avi_AVIndexRepairer*, CS_AviSetDef*, const uint8_t*, const char*, char, CS_AviLog*) {}
uint32_t avi_repair_PrintStatus(avi_AVIndexRepairer*) { return 0; }
avi_AviFileManager* avi_repair_GetFileManager(avi_AVIndexRepairer*) { return nullptr; }
qmf_AviIndex* avi_repair_GetAviHandle(avi_AVIndexRepairer*) { return nullptr; }
qmf_AviIndex** avi_repair_GetAviHandleAddr(avi_AVIndexRepairer*) { return nullptr; }
void* avi_repair_GetRcstHandle(avi_AVIndexRepairer*) { return nullptr; }
void** avi_repair_GetRcstHandleAddr(avi_AVIndexRepairer*) { return nullptr; }
qmf_AviFile* avi_repair_GetOrigPropFileHandle(avi_AVIndexRepairer*) { return nullptr; }
avi_AVIndexRepairer* avi_repair_SetModificationTime(avi_AVIndexRepairer* repairer, uint32_t, int16_t) { return repairer; }
avi_AVIndexRepairer* avi_repair_SetModified(avi_AVIndexRepairer* repairer) { return repairer; }
avi_AVIndexRepairer* avi_repair_SetState(avi_AVIndexRepairer* repairer, uint32_t) { return repairer; }
void avi_repair_GetState(const avi_AVIndexRepairer*, uint32_t* state) {
    if (state != nullptr) *state = 0;
}
uint32_t avi_repair_IsPlayListKind(uint32_t value) { return value == 1 || value == 2 ? 1 : 0; }
uint32_t avi_repair_IsPlayListType(uint32_t value) { return avi_repair_IsPlayListKind(value); }
uint32_t avi_repair_CheckState(avi_AVIndexRepairer*, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_repair_CheckStateByKind(avi_AVIndexRepairer*, uint32_t, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_repair_OpenIndexByFileState(avi_AVIndexRepairer*, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_repair_OpenIndex(avi_AVIndexRepairer*, uint32_t, uint32_t, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_repair_CloseIndex(avi_AVIndexRepairer*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_repair_RenewIndex(avi_AVIndexRepairer*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_repair_ResetIndexValues(avi_AVIndexRepairer*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_repair_LoadIndexStructure(avi_AVIndexRepairer*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_repair_UpdateLastDateCache(avi_AVIndexRepairer*, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_repair_CountCategoryContents(uint32_t, CS_AviAcsr*, avi_EntryCache*, uint32_t*, uint32_t* total) {
    if (total != nullptr) *total = 0;
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_repair_FlushIndex(avi_AVIndexRepairer*, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_repair_CheckIndexFileGrowth(avi_AVIndexRepairer*, uint32_t*, uint32_t*, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_repair_ExtendIndexFiles(avi_AVIndexRepairer*, uint32_t, uint32_t) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_repair_CopyFile(avi_AVIndexRepairer*, avi_FileObject*, avi_FileObject*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_repair_CompFileWithinRange(avi_AVIndexRepairer*, avi_FileObject*, avi_FileObject*, uint32_t, uint32_t,
                                        uint32_t*) {
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_repair_ReadPropFileInfo(avi_AVIndexRepairer*, avi_FileObject*, uint8_t* valid, uint32_t*, uint32_t*,
                                     uint32_t*, uint32_t*) {
    if (valid != nullptr) *valid = 0;
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_repair_ComparePropFiles(avi_AVIndexRepairer*, uint32_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_repair_ToLibGpsRecord(avi_AVIndexRepairer*, const avi_GpsRecord*, avi_LibGpsRecord*) {
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_repair_GetPrevEntry(avi_AVIndexRepairer*, qmf_AviEntryId, qmf_AviEntryId*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_repair_GetPrevPlayListEntry(avi_AVIndexRepairer*, qmf_AviEntryId, qmf_AviEntryId*) {
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_repair_GetPrevContentEntry(avi_AVIndexRepairer*, qmf_AviEntryId, qmf_AviEntryId*) {
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_repair_GetEntryTimeZone(avi_AVIndexRepairer*, qmf_AviEntryId, int16_t*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_repair_GetContentTimes(avi_AVIndexRepairer*, qmf_AviEntryId, avi_ContentTimes*) { return AVI_SDK_ERR_INTERNAL; }
uint32_t avi_repair_IsLastMovieFileName(avi_AVIndexRepairer*, const uint8_t*, uint8_t, uint8_t* result) {
    if (result != nullptr) *result = 0;
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_repair_IsLastMovieContent(avi_AVIndexRepairer*, qmf_AviEntryId, const uint8_t*, uint8_t, qmf_AviEntryId,
                                       uint32_t, uint32_t, uint32_t, const avi_DateTime*, uint32_t, uint8_t* result) {
    if (result != nullptr) *result = 0;
    return AVI_SDK_ERR_INTERNAL;
}
uint32_t avi_repair_IsFirstOfLastDate(CS_AviAcsr*, avi_EntryCache*, qmf_AviEntryId, uint8_t* result) {
    if (result != nullptr) *result = 0;
    return AVI_SDK_ERR_INTERNAL;
}
