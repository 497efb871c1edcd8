// The media core's flat API (mpr/mprif/mpr_if.h) as the server's wrappers call it: through
// this table, which the program start fills with the core's own functions
// (mprsrv_UseMediaCore, mprsrv/src/tccmd/mprsrv_media_core.h), so that the chart commands
// link the media core only in a program that runs it. Until then each call answers 10 (the
// AV index's 3), the interface's answer while it is not created.
#pragma once

#include <cstdint>

#include "mpr/mprif/mpr_core_types.h"
#include "mpr/mprif/mpr_def.h"
#include "mpr/mprif/mpr_if_types.h"

struct MprsrvMprCalls {
    UInt32 (*MprMov_SetCreateParam_WorkArea)(UInt32 address, UInt32 size);
    UInt32 (*MprMov_SetCreateParam_SupportContents)(UInt32 contents);
    UInt32 (*MprMov_SetCreateParam_GpsParam)(UInt32 flag);
    UInt32 (*MprMov_Create)(const MprMovCreateParam* param);
    UInt32 (*MprMov_Init)();
    UInt32 (*MprMov_SetCallbackFunc)(MprCallbackFunc funcAddr, UInt32 tgtId, void* p_this);
    UInt32 (*MprMov_SetShareArea)(UInt32 mprShareAreaAdrs, UInt32 mprShareAreaSize);
    UInt32 (*MprMov_ClearShareArea)();
    UInt32 (*MprMov_SetTimeZone)(UInt32 td, UInt32 bSummerTime);
    UInt32 (*MprMov_Salvage)(UInt32 mmgrId);
    UInt32 (*MprMov_Restore)(UInt32 mmgrId);
    UInt32 (*MprMov_Format)(UInt32 mmgrId, const char* driveletter);
    UInt32 (*MprMov_Suspend)();
    UInt32 (*MprMov_CancelSuspend)();
    UInt32 (*MprMov_Resume)();
    UInt32 (*MprMov_EnterMovieRec)(UInt32 mmgrId);
    UInt32 (*MprMov_ExitMovieRec)();
    UInt32 (*MprMov_GetRecLimitSize)(UInt32 codecType, UInt32 definitionInfo, UInt32 recQuality, UInt32 audioType, UInt64* pRecLimitSize);
    UInt32 (*MprMov_GetRecAverageRate)(UInt32 codecType, UInt32 definitionInfo, UInt32 recQuality, UInt32 audioType, UInt32* pRecAverageRate);
    UInt32 (*MprMov_SetRecQuality)(UInt32 recQuality);
    UInt32 (*MprMov_SetRecAudioType)(UInt32 audioType);
    UInt32 (*MprMov_SetRecDefinition)(UInt32 definitionInfo);
    UInt32 (*MprMov_SetRecDateCode)(UInt32 dateCode);
    UInt32 (*MprMov_SetRecXvYccInfo)(UInt32 bXvyccEnable, const UInt8* pXvyccColorInfo);
    UInt32 (*MprMov_SetRecAriMnfiHiData)(const UInt8* mnfiInfo);
    UInt32 (*MprMov_SetRecAccessPath)(const char* pAccessPath);
    UInt32 (*MprMov_SetRecDateInfo)(UInt32 bIsRecDateValid, const ContentTime* pRecDate);
    UInt32 (*MprMov_RecStart)();
    UInt32 (*MprMov_CancelRecStart)();
    UInt32 (*MprMov_RecStop)();
    UInt32 (*MprMov_EnterMoviePb)(UInt32 mmgrId);
    UInt32 (*MprMov_ExitMoviePb)();
    UInt32 (*MprMov_PlayMp4Movie)(const char* pAccessPath, UInt32 pbSpeed, UInt32 startOffset, UInt32 bIsEndStart);
    UInt32 (*MprMov_CancelPlayMp4Movie)();
    UInt32 (*MprMov_SeekPlayMp4Movie)(const char* pAccessPath, UInt32 pbSpeed, UInt32 seekOffset);
    UInt32 (*MprMov_CancelSeekPlayMp4Movie)();
    UInt32 (*MprMov_PlayAvcHdMovie)(UInt32 entryType, UInt32 groupId, UInt32 contentId, const PlayCtrl* pCtrl);
    UInt32 (*MprMov_CancelPlayAvcHdMovie)();
    UInt32 (*MprMov_SeekPlayAvcHdMovie)(UInt32 entryType, UInt32 groupId, UInt32 contentId, const PlayCtrl* pCtrl);
    UInt32 (*MprMov_CancelSeekPlayAvcHdMovie)();
    UInt32 (*MprMov_PbStop)();
    UInt32 (*MprMov_ChangePbSpeed)(UInt32 pbSpeed);
    UInt32 (*MprMov_CancelChangePbSpeed)();
    UInt32 (*MprMov_Delete)(UInt32 mmgrId, const pub_EntryId::EntryId* pEntryIdList, UInt32 num);
    UInt32 (*MprMov_CancelDelete)();
    UInt32 (*MprMov_Protect)(UInt32 mmgrId, const pub_EntryId::EntryId* pEntryIdList, UInt32 num, UInt32 bProtect);
    UInt32 (*MprMov_CancelProtect)();
    UInt32 (*MprMov_BeginAviRepair)(UInt32 mmgrId, UInt32 repairType);
    UInt32 (*MprMov_EndAviRepair)();
    UInt32 (*MprMov_RepairAvi)(UInt32 mmgrId, UInt32 repairType);
    UInt32 (*MprMov_CancelRepairAvi)();
    UInt32 (*MprMov_ExecMprUtility)(UInt32 commandId, void* pParam);
    UInt32 (*MprMov_NewDscAviMMgr)(const MprMovDscAviMMgrParam* pParam, UInt32* pMmgrId);
    UInt32 (*MprMov_SetCallbackFuncForMMgr)(UInt32 mmgrId, MprCallbackFunc funcAddr, UInt32 tgtId, void* p_this);
    UInt32 (*MprMov_ChangeDevice)(UInt32 mmgrId, UInt32 deviceType, const char* pDevice, const char* pPrefix);
    UInt32 (*MprMov_IsNeedSalvageReset)(UInt32 mmgrId, UInt32* bReset);
    UInt32 (*MprMov_Mount)(UInt32 mmgrId, const MprMovMountParam* pParam);
    UInt32 (*MprMov_Unmount)(UInt32 mmgrId);
    UInt32 (*MprMov_Load)(UInt32 mmgrId);
    UInt32 (*MprMov_CancelLoad)(UInt32 mmgrId);
    UInt32 (*MprMov_Unload)(UInt32 mmgrId);
    UInt32 (*MprMov_NotifyPullOutMedia)(UInt32 mmgrId);
    UInt32 (*MprMov_GetRestoreStatus)(UInt32 mmgrId);
    UInt32 (*MprMov_DisposeRestoreStatus)(UInt32 mmgrId);
    UInt32 (*MprMov_GetMp4ContentInfo)(UInt32 mmgrId, const char* pAccessPath);
    UInt32 (*MprMov_GetFormatTime)(UInt32 mmgrId);
    UInt32 (*MprMov_GetMovieRemain)(UInt32 mmgrId);
    UInt32 (*MprMov_GetInhInfo)(UInt32 mmgrId);
    UInt32 (*MprMov_GetMovieInhInfo)(UInt32 mmgrId);
    UInt32 (*MprMov_GetMediaInfo)(UInt32 mmgrId);
    UInt32 (*MprMov_GetMovieMediaInfo)(UInt32 mmgrId);
    UInt32 (*MprMov_GetMovieAttributeInfo)(UInt32 mmgrId, UInt32 entryType, UInt32 groupId, UInt32 contentId);
    UInt32 (*MprMov_GetMp4ContentDetailInfo)(UInt32 mmgrId, const char* pAccessPath);
    UInt32 (*MprMov_GetAvcHdContentDetailInfo)(UInt32 mmgrId, UInt32 entryType, UInt32 groupId, UInt32 contentId);
    UInt32 (*MprMov_SetPbCodecType)(UInt32 mmgrId, UInt32 codecType);
    UInt32 (*MprMov_SetRecCodecType)(UInt32 mmgrId, UInt32 codecType);
    UInt32 (*MprMov_GetRepairInfo)(UInt32 mmgrId, UInt32 repairType);
    UInt32 (*MprMov_CancelGetRepairInfo)(UInt32 mmgrId);
    UInt32 (*MprAvi_AddBurstShotGrp)(UInt32 mmgrId, const Avi_ContentTimeInfo* pContTimeInfo, UInt32* pBurstShotGrpId);
    UInt32 (*MprAvi_BreakupBurstShotGrp)(UInt32 mmgrId, UInt32 burstShotGrpId);
    UInt32 (*MprAvi_RegisterDCFContent)(UInt32 mmgrId, const DCFContentRegistryInfo* pContRegInfo, const char* pFileAccessPath, const Avi_ContentTimeInfo* pContTimeInfo, UInt32* pContentId);
    UInt32 (*MprAvi_RegisterImportDCFContent)(UInt32 mmgrId, const DCFContentRegistryInfo* pContRegInfo, const char* pFileAccessPath, const Avi_ContentTimeInfo* pContTimeInfo, UInt32* pContentId);
    UInt32 (*MprAvi_RegisterMP4Content)(UInt32 mmgrId, const MP4ContentRegistryInfo* pContRegInfo, const char* pFileAccessPath, const Avi_ContentTimeInfo* pContTimeInfo, UInt32* pContentId);
    UInt32 (*MprAvi_SetContentsAttributeList)(UInt32 mmgrId, UInt32 contentsCount, const UInt32* pContentIdList, const DscContentAttrib* pDscContentAttribList);
    UInt32 (*MprAvi_SetContentGpsRepresentativeInfo)(UInt32 mmgrId, UInt32 contentId, const GpsCommonInfo* pGpsCommonInfo, const GpsInfoWithTime* pGpsInfo);
    UInt32 (*MprAvi_RegisterImportMP4Content)(UInt32 mmgrId, const Mp4ContentInfo* pContentInfo, const char* pFileAccessPath, UInt32* pbRegisterExec, UInt32* pContentId);
    UInt32 (*MprAvi_RemoveRegisteredContents)(UInt32 mmgrId, UInt32 contentsCount, const UInt32* pContentIdList, UInt32* pBurstShotGrpIdList);
    UInt32 (*MprAvi_FlushAVIndexFile)(UInt32 mmgrId, UInt32* pIsDone);
    UInt32 (*MprAvi_GetDateCount)(UInt32 mmgrId, UInt32 typeCombi, UInt32 doRepresentativeFiltering, UInt32 startDate, UInt32 endDate, UInt32* pDateCount);
    UInt32 (*MprAvi_GetDateCountAndId)(UInt32 mmgrId, UInt32 typeCombi, UInt32 doRepresentativeFiltering, UInt32 startDate, UInt32 endDate, UInt32 maxCount, UInt32* pDateCount, UInt32* pDateList);
    UInt32 (*MprAvi_GetGrpCategoryCount)(UInt32 mmgrId, UInt32 grpCategory, UInt32 doRepresentativeFiltering, UInt32* pFolderCount);
    UInt32 (*MprAvi_GetGrpCategoryCountAndId)(UInt32 mmgrId, UInt32 grpCategory, UInt32 doRepresentativeFiltering, UInt32 startPos, UInt32 maxCount, UInt32* pFolderCount, UInt32* pFolderIdList);
    UInt32 (*MprAvi_GetContentsCountByType)(UInt32 mmgrId, UInt32 typeCombi, UInt32* pContentsCount);
    UInt32 (*MprAvi_GetFolderAttribute)(UInt32 mmgrId, UInt32 grpCategory, UInt32 folderId, DscFolderAttrib* pDscFolderAttrib);
    UInt32 (*MprAvi_GetContentExistBitmap)(UInt32 mmgrId, UInt32 typeCombi, UInt32 folderId, UInt32 bitmapTblSize, UInt8* pBitmapTbl);
    UInt32 (*MprAvi_GetBurstShotGrpCount)(UInt32 mmgrId, UInt32* pFolderCount);
    UInt32 (*MprAvi_GetBurstShotGrpCountAndId)(UInt32 mmgrId, UInt32 startPos, UInt32 maxCount, UInt32* pFolderCount, UInt32* pFolderIdList);
    UInt32 (*MprAvi_GetContentsCount)(UInt32 mmgrId, UInt32 grpCategory, UInt32 folderId, UInt32 typeCombi, UInt32 doRepresentativeFiltering, UInt32* pContentsCount);
    UInt32 (*MprAvi_GetContentsCountAndId)(UInt32 mmgrId, UInt32 grpCategory, UInt32 folderId, UInt32 typeCombi, UInt32 doRepresentativeFiltering, UInt32 startPos, UInt32 maxCount, UInt32* pContentsCount, UInt32* pContentIdList);
    UInt32 (*MprAvi_GetContentsAttributeList)(UInt32 mmgrId, UInt32 maxCount, const UInt32* pContentIdList, DscContentAttrib* pDscContentAttribList);
    UInt32 (*MprAvi_GetContentGpsRepresentativeInfo)(UInt32 mmgrId, UInt32 contentId, UInt32* pbExist, GpsCommonInfo* pGpsCommonInfo, GpsInfoWithTime* pGpsInfo);
    UInt32 (*MprAvi_GetContentThumbnailData)(UInt32 mmgrId, UInt32 contentId, UInt32 size, UInt8* pThumbnailData, UInt32* pbThumbnailExist, UInt32* pThumbnailPicSize, UInt32* pWidth, UInt32* pHeight);
    UInt32 (*MprAvi_GetContentIdFromDcfNumber)(UInt32 mmgrId, UInt32 typeCombi, UInt32 dcfNumber, UInt32* pContentId);
    UInt32 (*MprAvi_GetDcfNumberFromContentId)(UInt32 mmgrId, UInt32 contentsCount, const UInt32* pContentIdList, DcfNumberInfo* pDcfNumberInfoList);
    UInt32 (*MprAvi_GetContentIdFromEntryId)(UInt32 mmgrId, UInt32 contentsCount, const pub_EntryId::EntryId* pEntryIdList, UInt32* pContentIdList);
    UInt32 (*MprAvi_GetEntryIdFromContentId)(UInt32 mmgrId, UInt32 contentsCount, const UInt32* pContentIdList, pub_EntryId::EntryId* pEntryIdList);
    UInt32 (*MprAvi_GetBurstShotGrpContentsCount)(UInt32 mmgrId, UInt32 burstShotGrpId, UInt32* pContentsCount);
    UInt32 (*MprAvi_GetBurstShotGrpContentsCountAndId)(UInt32 mmgrId, UInt32 burstShotGrpId, UInt32 startPos, UInt32 maxCount, UInt32* pContentsCount, UInt32* pContentIdList);
    UInt32 (*MprAvi_GetAVIndexStatus)(UInt32 mmgrId, UInt32* pAVIndexStatus);
    // The work area of the media core's runtime when the program start already runs it
    // (false when it does not).
    bool (*RunningWorkArea)(uint32_t* physical, uint32_t* size);
};

// Installs `calls` (kept for the process); null puts back the absent core's answers.
void mprsrv_SetMprCalls(const MprsrvMprCalls* calls);
// The table in use.
const MprsrvMprCalls& mprsrv_MprCalls();
