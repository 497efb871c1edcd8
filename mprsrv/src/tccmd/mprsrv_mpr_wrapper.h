// The server's calls of the media core's movie API for the media commands: each passes the
// server's media-manager id and gives the core's result when asked (0 taken; the completion
// then arrives through the server's core callback as a kind-4 message).
#pragma once

#include <cstdint>

#include "mprsrv/src/tccmd/mprsrv_mpr_calls.h"

#include "mprsrv/src/cmn/mprsrv_core_script.h"
#include "mprsrv/src/cmn/mprsrv_mprctrl.h"

// The wrappers' test switches, one word per wrapper number (the order of the wrapper table,
// from 0 Salvage to 100 GetContentsCountByType), all 0 at start and set only by the test
// command "stubset": a wrapper whose word is nonzero answers 0 at once without calling the
// media core (the entry-id query then gives the entry {0, 1, 1}).
constexpr uint32_t MPRSRV_WRAPPER_COUNT = 101;
extern uint32_t g_mprsrvWrapperStub[MPRSRV_WRAPPER_COUNT];
inline bool mprsrv_WrapperStubbed(uint32_t number) {
    return number < MPRSRV_WRAPPER_COUNT && g_mprsrvWrapperStub[number] != 0;
}

uint32_t MPRWRAPPER_MprMov_ChangeDevice(uint32_t mmgrId, uint32_t deviceType, const char* device, const char* prefix);
uint32_t MPRWRAPPER_MprMov_Mount(uint32_t mmgrId, const char* driveLetter);
uint32_t MPRWRAPPER_MprMov_Unmount(uint32_t mmgrId);
uint32_t MPRWRAPPER_MprMov_Load(uint32_t mmgrId);
uint32_t MPRWRAPPER_MprMov_Unload(uint32_t mmgrId);
// The media information queries; each completes with its 0x410000nn event.
uint32_t MPRWRAPPER_MprMov_GetMediaInfo(uint32_t mmgrId);
uint32_t MPRWRAPPER_MprMov_GetMovieMediaInfo(uint32_t mmgrId);
uint32_t MPRWRAPPER_MprMov_GetInhInfo(uint32_t mmgrId);
uint32_t MPRWRAPPER_MprMov_GetMovieInhInfo(uint32_t mmgrId);
uint32_t MPRWRAPPER_MprMov_GetMovieRemain(uint32_t mmgrId);
// Takes the AV-index semaphore 158 and keeps it while the notification runs: the waiting
// command gives it back at the completion; a refused call gives it back at once.
uint32_t MPRWRAPPER_MprMov_NotifyPullOutMedia(uint32_t mmgrId);
void MPRWRAPPER_ReleaseAviSem();

// Recording: the recording calls take no media-manager id but the entry and codec type.
uint32_t MPRWRAPPER_MprMov_EnterMovieRec(uint32_t mmgrId);
uint32_t MPRWRAPPER_MprMov_ExitMovieRec();
uint32_t MPRWRAPPER_MprMov_SetRecCodecType(uint32_t mmgrId, uint32_t codecType);
uint32_t MPRWRAPPER_MprMov_SetRecQuality(uint32_t quality);
uint32_t MPRWRAPPER_MprMov_SetRecAudioType(uint32_t audioType);
uint32_t MPRWRAPPER_MprMov_SetRecDefinition(uint32_t definition);
uint32_t MPRWRAPPER_MprMov_SetRecDateCode(uint32_t dateCode);
uint32_t MPRWRAPPER_MprMov_SetRecAccessPath(const char* accessPath);
uint32_t MPRWRAPPER_MprMov_SetRecDateInfo(uint32_t bIsRecDateValid, const MPR::ContentTime* recDate);
uint32_t MPRWRAPPER_MprMov_RecStart();
// The core's figures for recording parameters: the recording limit size and the average rate
// in bits a second.
uint32_t MPRWRAPPER_MprMov_GetRecLimitSize(uint32_t codec, uint32_t definition, uint32_t quality, uint32_t audio,
                                           uint64_t* size);
uint32_t MPRWRAPPER_MprMov_GetRecAverageRate(uint32_t codec, uint32_t definition, uint32_t quality,
                                             uint32_t audio, uint32_t* rate);
uint32_t MPRWRAPPER_MprMov_CancelRecStart();
uint32_t MPRWRAPPER_MprMov_RecStop();

// Playback: the playing calls take no media-manager id (the core plays the medium entered).
uint32_t MPRWRAPPER_MprMov_EnterMoviePb(uint32_t mmgrId);
uint32_t MPRWRAPPER_MprMov_ExitMoviePb();
uint32_t MPRWRAPPER_MprMov_PlayMp4Movie(const char* accessPath, uint32_t pbSpeed, uint32_t startOffset,
                                        uint32_t bIsEndStart);
uint32_t MPRWRAPPER_MprMov_PlayAvcHdMovie(uint32_t entryType, uint32_t groupId, uint32_t contentId,
                                          const PlayCtrl* ctrl);
uint32_t MPRWRAPPER_MprMov_PbStop();
uint32_t MPRWRAPPER_MprMov_ChangePbSpeed(uint32_t pbSpeed);
uint32_t MPRWRAPPER_MprMov_SetPbCodecType(uint32_t mmgrId, uint32_t codecType);
uint32_t MPRWRAPPER_MprMov_GetMp4ContentInfo(uint32_t mmgrId, const char* accessPath);
uint32_t MPRWRAPPER_MprMov_GetAvcHdContentDetailInfo(uint32_t mmgrId, uint32_t entryType, uint32_t groupId,
                                                     uint32_t contentId);
uint32_t MPRWRAPPER_MprAvi_GetDcfNumberFromContentId(uint32_t mmgrId, uint32_t count, const uint32_t* ids,
                                                     DcfNumberInfo* numbers);

uint32_t MPRWRAPPER_MprAvi_GetContentIdFromDcfNumber(uint32_t mmgrId, uint32_t typeCombi, uint32_t dcfNumber,
                                                     uint32_t* contentId);
uint32_t MPRWRAPPER_MprAvi_GetContentIdFromEntryId(uint32_t mmgrId, uint32_t count, const MPR::EntryId* entries,
                                                   uint32_t* ids);
uint32_t MPRWRAPPER_MprAvi_RemoveRegisteredContents(uint32_t mmgrId, uint32_t count, const uint32_t* ids,
                                                    uint32_t* burstShotGrpIds);

// Salvage, restore and the disposal of a restore status end with their completions; the
// salvage-reset query answers at once.
uint32_t MPRWRAPPER_MprMov_Salvage(uint32_t mmgrId);
uint32_t MPRWRAPPER_MprMov_Restore(uint32_t mmgrId);
uint32_t MPRWRAPPER_MprMov_IsNeedSalvageReset(uint32_t mmgrId, uint32_t* bReset);
uint32_t MPRWRAPPER_MprMov_DisposeRestoreStatus(uint32_t mmgrId);
uint32_t MPRWRAPPER_MprMov_Format(uint32_t mmgrId, const char* driveLetter);
uint32_t MPRWRAPPER_MprMov_Suspend();
uint32_t MPRWRAPPER_MprMov_CancelSuspend();
uint32_t MPRWRAPPER_MprMov_Resume();
uint32_t MPRWRAPPER_MprMov_ExecMprUtility(uint32_t commandId, void* param);

// The restore status of the medium (completion 0x41000006): takes the AV-index semaphore 158
// as the pull-out notification does; the waiting command gives it back at the completion.
uint32_t MPRWRAPPER_MprMov_GetRestoreStatus(uint32_t mmgrId);

// The AV index's repair: the information of one repair type (0x41000010, its cancel
// synchronous), the repair's begin (0x40000014), run (0x40000016, its cancel synchronous) and
// end (0x40000015).
uint32_t MPRWRAPPER_MprMov_GetRepairInfo(uint32_t mmgrId, uint32_t repairType);
uint32_t MPRWRAPPER_MprMov_CancelGetRepairInfo(uint32_t mmgrId);
uint32_t MPRWRAPPER_MprMov_BeginAviRepair(uint32_t mmgrId, uint32_t repairType);
uint32_t MPRWRAPPER_MprMov_EndAviRepair();
uint32_t MPRWRAPPER_MprMov_RepairAvi(uint32_t mmgrId, uint32_t repairType);
uint32_t MPRWRAPPER_MprMov_CancelRepairAvi();
// An MP4 file's detail for its import into the AV index (completion 0x41000011).
uint32_t MPRWRAPPER_MprMov_GetMp4ContentDetailInfo(uint32_t mmgrId, const char* accessPath);
uint32_t MPRWRAPPER_MprAvi_RegisterMP4Content(uint32_t mmgrId, const MPR::MP4ContentRegistryInfo* info,
                                              const char* accessPath, const Avi_ContentTimeInfo* times,
                                              uint32_t* contentId);
// Which MP4 files of a folder the AV index holds: `words` words, bit j of word w file 32 w + j.
uint32_t MPRWRAPPER_MprAvi_GetContentExistBitmap(uint32_t mmgrId, uint32_t typeCombi, uint32_t folderId,
                                                 uint32_t words, uint32_t* bitmap);
uint32_t MPRWRAPPER_MprAvi_RegisterImportMP4Content(uint32_t mmgrId, const Mp4ContentInfo* info,
                                                    const char* accessPath, uint32_t* registered,
                                                    uint32_t* contentId);

// A switched-off flush (its test switch) reports done.
uint32_t MPRWRAPPER_MprAvi_FlushAVIndexFile(uint32_t mmgrId, uint32_t* isDone);
uint32_t MPRWRAPPER_MprAvi_GetDateCount(uint32_t mmgrId, uint32_t typeCombi, uint32_t filtering, uint32_t startDate,
                                        uint32_t endDate, uint32_t* count);
uint32_t MPRWRAPPER_MprAvi_GetDateCountAndId(uint32_t mmgrId, uint32_t typeCombi, uint32_t filtering,
                                             uint32_t startDate, uint32_t endDate, uint32_t maxCount, uint32_t* count,
                                             uint32_t* dates);
uint32_t MPRWRAPPER_MprAvi_GetContentsCountByType(uint32_t mmgrId, uint32_t typeCombi, uint32_t* count);
uint32_t MPRWRAPPER_MprAvi_GetContentsAttributeList(uint32_t mmgrId, uint32_t maxCount, const uint32_t* ids,
                                                   DscContentAttrib* attributes);
uint32_t MPRWRAPPER_MprAvi_GetEntryIdFromContentId(uint32_t mmgrId, uint32_t count, const uint32_t* ids,
                                                   MPR::EntryId* entries);
uint32_t MPRWRAPPER_MprAvi_GetContentsCount(uint32_t mmgrId, uint32_t grpCategory, uint32_t folderId,
                                            uint32_t typeCombi, uint32_t filtering, uint32_t* count);
uint32_t MPRWRAPPER_MprAvi_GetContentsCountAndId(uint32_t mmgrId, uint32_t grpCategory, uint32_t folderId,
                                                 uint32_t typeCombi, uint32_t filtering, uint32_t startPos,
                                                 uint32_t maxCount, uint32_t* count, uint32_t* ids);
uint32_t MPRWRAPPER_MprMov_Delete(uint32_t mmgrId, const MPR::EntryId* entries, uint32_t num);
uint32_t MPRWRAPPER_MprMov_Protect(uint32_t mmgrId, const MPR::EntryId* entries, uint32_t num, uint32_t bProtect);
uint32_t MPRWRAPPER_MprMov_SetShareArea(uint32_t address, uint32_t size);
uint32_t MPRWRAPPER_MprMov_ClearShareArea();

uint32_t MPRWRAPPER_MprMov_SetTimeZone(uint32_t td, uint32_t bSummerTime);

// The media core's start, at the server's start: its work area, the supported contents (the
// supported-codec set) and GPS parameter, the core created (the model name cut to the 12
// characters the core takes) and initialised with the server's callback, the card's AV-index
// manager {0, "/dev/vx", 0, "vx:", 40000, 1} made and its handle kept, the time zone of
// settings 224 and 225, the file server told the MP4 format. 0, or the failing call's result.
int32_t mprsrv_MprStart();
// The time zone of settings 224 (its offset in minutes) and 225 (16 summer time) to the core.
uint32_t mprsrv_MprApplyTimeZone();
uint32_t mprsrv_TimeZoneMinutes(uint8_t zoneCode);
// The manager's handle for other servers: 0, or 1 while none exists.
int32_t mprsrv_GetMmgrId(uint32_t* mmgrId);
// The movie playback's and recording's manager: the feature core plays and records through a
// manager of its own kind reached by the server's handle, which the program start provides
// (the card's, over the card manager's file-system client). Called with the handle before each
// playback and each recording entry; null (the default): the entry goes to the core as it is.
using MprsrvMovieManagerAttach = void (*)(uint32_t mmgrId);
void mprsrv_SetMovieManagerAttach(MprsrvMovieManagerAttach attach);

// The AV index as the file server asks it for AVCHD thumbnails (FILE_CTRL_SetAviIndex): the
// media core's calls themselves, as the file server holds the AV-index semaphore around them.
struct FileCtrlAviIndex;
const FileCtrlAviIndex* mprsrv_FileAviIndex();
// The stills written while a movie was being recorded: the manager takes no change of its index
// while a recording writes (nor while another command holds it), so the file server's
// registration of such a still is held and made here once the recording's writer has ended.
// A medium that goes (unmounted, pulled, formatted) takes its held stills with it.
void mprsrv_RegisterHeldStills();
void mprsrv_DropHeldStills();

// The media core's remaining operations, passed on as they are (the seeks, cancels and
// setters the charts do not use yet, and the AV index's group, burst and GPS queries).
UInt32 MPRWRAPPER_MprMov_SetRecXvYccInfo(UInt32 bXvyccEnable, const UInt8* pXvyccColorInfo);
UInt32 MPRWRAPPER_MprMov_SetRecAriMnfiHiData(const UInt8* mnfiInfo);
UInt32 MPRWRAPPER_MprMov_CancelPlayMp4Movie();
UInt32 MPRWRAPPER_MprMov_SeekPlayMp4Movie(const char* pAccessPath, UInt32 pbSpeed, UInt32 seekOffset);
UInt32 MPRWRAPPER_MprMov_CancelSeekPlayMp4Movie();
UInt32 MPRWRAPPER_MprMov_CancelPlayAvcHdMovie();
UInt32 MPRWRAPPER_MprMov_SeekPlayAvcHdMovie(UInt32 entryType, UInt32 groupId, UInt32 contentId, const PlayCtrl* pCtrl);
UInt32 MPRWRAPPER_MprMov_CancelSeekPlayAvcHdMovie();
UInt32 MPRWRAPPER_MprMov_CancelChangePbSpeed();
UInt32 MPRWRAPPER_MprMov_CancelDelete();
UInt32 MPRWRAPPER_MprMov_CancelProtect();
UInt32 MPRWRAPPER_MprMov_CancelLoad(UInt32 mmgrId);
UInt32 MPRWRAPPER_MprMov_GetFormatTime(UInt32 mmgrId);
UInt32 MPRWRAPPER_MprMov_GetMovieAttributeInfo(UInt32 mmgrId, UInt32 entryType, UInt32 groupId, UInt32 contentId);
UInt32 MPRWRAPPER_MprAvi_AddBurstShotGrp(UInt32 mmgrId, const Avi_ContentTimeInfo* pContTimeInfo, UInt32* pBurstShotGrpId);
UInt32 MPRWRAPPER_MprAvi_BreakupBurstShotGrp(UInt32 mmgrId, UInt32 burstShotGrpId);
UInt32 MPRWRAPPER_MprAvi_RegisterDCFContent(UInt32 mmgrId, const DCFContentRegistryInfo* pContRegInfo, const char* pFileAccessPath, const Avi_ContentTimeInfo* pContTimeInfo, UInt32* pContentId);
UInt32 MPRWRAPPER_MprAvi_RegisterImportDCFContent(UInt32 mmgrId, const DCFContentRegistryInfo* pContRegInfo, const char* pFileAccessPath, const Avi_ContentTimeInfo* pContTimeInfo, UInt32* pContentId);
UInt32 MPRWRAPPER_MprAvi_SetContentsAttributeList(UInt32 mmgrId, UInt32 contentsCount, const UInt32* pContentIdList, const DscContentAttrib* pDscContentAttribList);
UInt32 MPRWRAPPER_MprAvi_SetContentGpsRepresentativeInfo(UInt32 mmgrId, UInt32 contentId, const GpsCommonInfo* pGpsCommonInfo, const GpsInfoWithTime* pGpsInfo);
UInt32 MPRWRAPPER_MprAvi_GetGrpCategoryCount(UInt32 mmgrId, UInt32 grpCategory, UInt32 doRepresentativeFiltering, UInt32* pFolderCount);
UInt32 MPRWRAPPER_MprAvi_GetGrpCategoryCountAndId(UInt32 mmgrId, UInt32 grpCategory, UInt32 doRepresentativeFiltering, UInt32 startPos, UInt32 maxCount, UInt32* pFolderCount, UInt32* pFolderIdList);
UInt32 MPRWRAPPER_MprAvi_GetFolderAttribute(UInt32 mmgrId, UInt32 grpCategory, UInt32 folderId, DscFolderAttrib* pDscFolderAttrib);
UInt32 MPRWRAPPER_MprAvi_GetBurstShotGrpCount(UInt32 mmgrId, UInt32* pFolderCount);
UInt32 MPRWRAPPER_MprAvi_GetBurstShotGrpCountAndId(UInt32 mmgrId, UInt32 startPos, UInt32 maxCount, UInt32* pFolderCount, UInt32* pFolderIdList);
UInt32 MPRWRAPPER_MprAvi_GetContentGpsRepresentativeInfo(UInt32 mmgrId, UInt32 contentId, UInt32* pbExist, GpsCommonInfo* pGpsCommonInfo, GpsInfoWithTime* pGpsInfo);
UInt32 MPRWRAPPER_MprAvi_GetContentThumbnailData(UInt32 mmgrId, UInt32 contentId, UInt32 size, UInt8* pThumbnailData, UInt32* pbThumbnailExist, UInt32* pThumbnailPicSize, UInt32* pWidth, UInt32* pHeight);
UInt32 MPRWRAPPER_MprAvi_GetBurstShotGrpContentsCount(UInt32 mmgrId, UInt32 burstShotGrpId, UInt32* pContentsCount);
UInt32 MPRWRAPPER_MprAvi_GetBurstShotGrpContentsCountAndId(UInt32 mmgrId, UInt32 burstShotGrpId, UInt32 startPos, UInt32 maxCount, UInt32* pContentsCount, UInt32* pContentIdList);
UInt32 MPRWRAPPER_MprAvi_GetAVIndexStatus(UInt32 mmgrId, UInt32* pAVIndexStatus);
