#include "mprsrv/src/tccmd/mprsrv_mpr_calls.h"

#include <atomic>

namespace {

// A call of a core that is not there: the answer of the interface not yet created.
template <UInt32 Code, typename F>
struct Absent;
template <UInt32 Code, typename... Args>
struct Absent<Code, UInt32 (*)(Args...)> {
    static UInt32 call(Args...) { return Code; }
};

bool no_work_area(uint32_t*, uint32_t*) { return false; }

const MprsrvMprCalls kAbsent = {
    Absent<10, decltype(MprsrvMprCalls::MprMov_SetCreateParam_WorkArea)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_SetCreateParam_SupportContents)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_SetCreateParam_GpsParam)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_Create)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_Init)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_SetCallbackFunc)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_SetShareArea)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_ClearShareArea)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_SetTimeZone)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_Salvage)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_Restore)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_Format)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_Suspend)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_CancelSuspend)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_Resume)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_EnterMovieRec)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_ExitMovieRec)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_GetRecLimitSize)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_GetRecAverageRate)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_SetRecQuality)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_SetRecAudioType)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_SetRecDefinition)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_SetRecDateCode)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_SetRecXvYccInfo)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_SetRecAriMnfiHiData)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_SetRecAccessPath)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_SetRecDateInfo)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_RecStart)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_CancelRecStart)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_RecStop)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_EnterMoviePb)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_ExitMoviePb)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_PlayMp4Movie)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_CancelPlayMp4Movie)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_SeekPlayMp4Movie)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_CancelSeekPlayMp4Movie)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_PlayAvcHdMovie)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_CancelPlayAvcHdMovie)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_SeekPlayAvcHdMovie)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_CancelSeekPlayAvcHdMovie)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_PbStop)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_ChangePbSpeed)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_CancelChangePbSpeed)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_Delete)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_CancelDelete)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_Protect)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_CancelProtect)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_BeginAviRepair)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_EndAviRepair)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_RepairAvi)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_CancelRepairAvi)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_ExecMprUtility)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_NewDscAviMMgr)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_SetCallbackFuncForMMgr)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_ChangeDevice)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_IsNeedSalvageReset)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_Mount)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_Unmount)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_Load)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_CancelLoad)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_Unload)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_NotifyPullOutMedia)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_GetRestoreStatus)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_DisposeRestoreStatus)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_GetMp4ContentInfo)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_GetFormatTime)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_GetMovieRemain)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_GetInhInfo)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_GetMovieInhInfo)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_GetMediaInfo)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_GetMovieMediaInfo)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_GetMovieAttributeInfo)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_GetMp4ContentDetailInfo)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_GetAvcHdContentDetailInfo)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_SetPbCodecType)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_SetRecCodecType)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_GetRepairInfo)>::call,
    Absent<10, decltype(MprsrvMprCalls::MprMov_CancelGetRepairInfo)>::call,
    Absent<3, decltype(MprsrvMprCalls::MprAvi_AddBurstShotGrp)>::call,
    Absent<3, decltype(MprsrvMprCalls::MprAvi_BreakupBurstShotGrp)>::call,
    Absent<3, decltype(MprsrvMprCalls::MprAvi_RegisterDCFContent)>::call,
    Absent<3, decltype(MprsrvMprCalls::MprAvi_RegisterImportDCFContent)>::call,
    Absent<3, decltype(MprsrvMprCalls::MprAvi_RegisterMP4Content)>::call,
    Absent<3, decltype(MprsrvMprCalls::MprAvi_SetContentsAttributeList)>::call,
    Absent<3, decltype(MprsrvMprCalls::MprAvi_SetContentGpsRepresentativeInfo)>::call,
    Absent<3, decltype(MprsrvMprCalls::MprAvi_RegisterImportMP4Content)>::call,
    Absent<3, decltype(MprsrvMprCalls::MprAvi_RemoveRegisteredContents)>::call,
    Absent<3, decltype(MprsrvMprCalls::MprAvi_FlushAVIndexFile)>::call,
    Absent<3, decltype(MprsrvMprCalls::MprAvi_GetDateCount)>::call,
    Absent<3, decltype(MprsrvMprCalls::MprAvi_GetDateCountAndId)>::call,
    Absent<3, decltype(MprsrvMprCalls::MprAvi_GetGrpCategoryCount)>::call,
    Absent<3, decltype(MprsrvMprCalls::MprAvi_GetGrpCategoryCountAndId)>::call,
    Absent<3, decltype(MprsrvMprCalls::MprAvi_GetContentsCountByType)>::call,
    Absent<3, decltype(MprsrvMprCalls::MprAvi_GetFolderAttribute)>::call,
    Absent<3, decltype(MprsrvMprCalls::MprAvi_GetContentExistBitmap)>::call,
    Absent<3, decltype(MprsrvMprCalls::MprAvi_GetBurstShotGrpCount)>::call,
    Absent<3, decltype(MprsrvMprCalls::MprAvi_GetBurstShotGrpCountAndId)>::call,
    Absent<3, decltype(MprsrvMprCalls::MprAvi_GetContentsCount)>::call,
    Absent<3, decltype(MprsrvMprCalls::MprAvi_GetContentsCountAndId)>::call,
    Absent<3, decltype(MprsrvMprCalls::MprAvi_GetContentsAttributeList)>::call,
    Absent<3, decltype(MprsrvMprCalls::MprAvi_GetContentGpsRepresentativeInfo)>::call,
    Absent<3, decltype(MprsrvMprCalls::MprAvi_GetContentThumbnailData)>::call,
    Absent<3, decltype(MprsrvMprCalls::MprAvi_GetContentIdFromDcfNumber)>::call,
    Absent<3, decltype(MprsrvMprCalls::MprAvi_GetDcfNumberFromContentId)>::call,
    Absent<3, decltype(MprsrvMprCalls::MprAvi_GetContentIdFromEntryId)>::call,
    Absent<3, decltype(MprsrvMprCalls::MprAvi_GetEntryIdFromContentId)>::call,
    Absent<3, decltype(MprsrvMprCalls::MprAvi_GetBurstShotGrpContentsCount)>::call,
    Absent<3, decltype(MprsrvMprCalls::MprAvi_GetBurstShotGrpContentsCountAndId)>::call,
    Absent<3, decltype(MprsrvMprCalls::MprAvi_GetAVIndexStatus)>::call,
    no_work_area,
};

std::atomic<const MprsrvMprCalls*> s_calls{&kAbsent};

}  // namespace

void mprsrv_SetMprCalls(const MprsrvMprCalls* calls) {
    s_calls.store(calls != nullptr ? calls : &kAbsent, std::memory_order_release);
}

const MprsrvMprCalls& mprsrv_MprCalls() { return *s_calls.load(std::memory_order_acquire); }
