// The media core's flat API (mpr/mprif/mpr_if.h) as the server's wrappers call it: through
// this table, which the program start fills with the core's own functions
// (mprsrv_UseMediaCore, mprsrv/src/tccmd/mprsrv_media_core.h), so that the chart commands
// link the media core only in a program that runs it. Until then each call answers 10 (the
// AV index's 3), the interface's answer while it is not created.
#pragma once

#include <cstdint>

#include "mpr/mprif/mpr_if.h"

// The functions of the table by name, the interface's (MOV) and the AV index's (AVI): each
// member has its function's type as mpr_if.h declares it.
#define MPRSRV_MPR_CALLS(MOV, AVI) \
    MOV(MprMov_SetCreateParam_WorkArea) \
    MOV(MprMov_SetCreateParam_SupportContents) \
    MOV(MprMov_SetCreateParam_GpsParam) \
    MOV(MprMov_Create) \
    MOV(MprMov_Init) \
    MOV(MprMov_SetCallbackFunc) \
    MOV(MprMov_SetShareArea) \
    MOV(MprMov_ClearShareArea) \
    MOV(MprMov_SetTimeZone) \
    MOV(MprMov_Salvage) \
    MOV(MprMov_Restore) \
    MOV(MprMov_Format) \
    MOV(MprMov_Suspend) \
    MOV(MprMov_CancelSuspend) \
    MOV(MprMov_Resume) \
    MOV(MprMov_EnterMovieRec) \
    MOV(MprMov_ExitMovieRec) \
    MOV(MprMov_GetRecLimitSize) \
    MOV(MprMov_GetRecAverageRate) \
    MOV(MprMov_SetRecQuality) \
    MOV(MprMov_SetRecAudioType) \
    MOV(MprMov_SetRecDefinition) \
    MOV(MprMov_SetRecDateCode) \
    MOV(MprMov_SetRecXvYccInfo) \
    MOV(MprMov_SetRecAriMnfiHiData) \
    MOV(MprMov_SetRecAccessPath) \
    MOV(MprMov_SetRecDateInfo) \
    MOV(MprMov_RecStart) \
    MOV(MprMov_CancelRecStart) \
    MOV(MprMov_RecStop) \
    MOV(MprMov_EnterMoviePb) \
    MOV(MprMov_ExitMoviePb) \
    MOV(MprMov_PlayMp4Movie) \
    MOV(MprMov_CancelPlayMp4Movie) \
    MOV(MprMov_SeekPlayMp4Movie) \
    MOV(MprMov_CancelSeekPlayMp4Movie) \
    MOV(MprMov_PlayAvcHdMovie) \
    MOV(MprMov_CancelPlayAvcHdMovie) \
    MOV(MprMov_SeekPlayAvcHdMovie) \
    MOV(MprMov_CancelSeekPlayAvcHdMovie) \
    MOV(MprMov_PbStop) \
    MOV(MprMov_ChangePbSpeed) \
    MOV(MprMov_CancelChangePbSpeed) \
    MOV(MprMov_Delete) \
    MOV(MprMov_CancelDelete) \
    MOV(MprMov_Protect) \
    MOV(MprMov_CancelProtect) \
    MOV(MprMov_BeginAviRepair) \
    MOV(MprMov_EndAviRepair) \
    MOV(MprMov_RepairAvi) \
    MOV(MprMov_CancelRepairAvi) \
    MOV(MprMov_ExecMprUtility) \
    MOV(MprMov_NewDscAviMMgr) \
    MOV(MprMov_SetCallbackFuncForMMgr) \
    MOV(MprMov_ChangeDevice) \
    MOV(MprMov_IsNeedSalvageReset) \
    MOV(MprMov_Mount) \
    MOV(MprMov_Unmount) \
    MOV(MprMov_Load) \
    MOV(MprMov_CancelLoad) \
    MOV(MprMov_Unload) \
    MOV(MprMov_NotifyPullOutMedia) \
    MOV(MprMov_GetRestoreStatus) \
    MOV(MprMov_DisposeRestoreStatus) \
    MOV(MprMov_GetMp4ContentInfo) \
    MOV(MprMov_GetFormatTime) \
    MOV(MprMov_GetMovieRemain) \
    MOV(MprMov_GetInhInfo) \
    MOV(MprMov_GetMovieInhInfo) \
    MOV(MprMov_GetMediaInfo) \
    MOV(MprMov_GetMovieMediaInfo) \
    MOV(MprMov_GetMovieAttributeInfo) \
    MOV(MprMov_GetMp4ContentDetailInfo) \
    MOV(MprMov_GetAvcHdContentDetailInfo) \
    MOV(MprMov_SetPbCodecType) \
    MOV(MprMov_SetRecCodecType) \
    MOV(MprMov_GetRepairInfo) \
    MOV(MprMov_CancelGetRepairInfo) \
    AVI(MprAvi_AddBurstShotGrp) \
    AVI(MprAvi_BreakupBurstShotGrp) \
    AVI(MprAvi_RegisterDCFContent) \
    AVI(MprAvi_RegisterImportDCFContent) \
    AVI(MprAvi_RegisterMP4Content) \
    AVI(MprAvi_SetContentsAttributeList) \
    AVI(MprAvi_SetContentGpsRepresentativeInfo) \
    AVI(MprAvi_RegisterImportMP4Content) \
    AVI(MprAvi_RemoveRegisteredContents) \
    AVI(MprAvi_FlushAVIndexFile) \
    AVI(MprAvi_GetDateCount) \
    AVI(MprAvi_GetDateCountAndId) \
    AVI(MprAvi_GetGrpCategoryCount) \
    AVI(MprAvi_GetGrpCategoryCountAndId) \
    AVI(MprAvi_GetContentsCountByType) \
    AVI(MprAvi_GetFolderAttribute) \
    AVI(MprAvi_GetContentExistBitmap) \
    AVI(MprAvi_GetBurstShotGrpCount) \
    AVI(MprAvi_GetBurstShotGrpCountAndId) \
    AVI(MprAvi_GetContentsCount) \
    AVI(MprAvi_GetContentsCountAndId) \
    AVI(MprAvi_GetContentsAttributeList) \
    AVI(MprAvi_GetContentGpsRepresentativeInfo) \
    AVI(MprAvi_GetContentThumbnailData) \
    AVI(MprAvi_GetContentIdFromDcfNumber) \
    AVI(MprAvi_GetDcfNumberFromContentId) \
    AVI(MprAvi_GetContentIdFromEntryId) \
    AVI(MprAvi_GetEntryIdFromContentId) \
    AVI(MprAvi_GetBurstShotGrpContentsCount) \
    AVI(MprAvi_GetBurstShotGrpContentsCountAndId) \
    AVI(MprAvi_GetAVIndexStatus)

struct MprsrvMprCalls {
#define MPRSRV_MPR_CALL_MEMBER(name) decltype(&::name) name;
    MPRSRV_MPR_CALLS(MPRSRV_MPR_CALL_MEMBER, MPRSRV_MPR_CALL_MEMBER)
#undef MPRSRV_MPR_CALL_MEMBER
    // The work area of the media core's runtime when the program start already runs it
    // (false when it does not).
    bool (*RunningWorkArea)(uint32_t* physical, uint32_t* size);
};

// Installs `calls` (kept for the process); null puts back the absent core's answers.
void mprsrv_SetMprCalls(const MprsrvMprCalls* calls);
// The table in use.
const MprsrvMprCalls& mprsrv_MprCalls();
