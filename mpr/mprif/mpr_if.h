// mpr_if: the flat API through which the application (the media play/record server and
// the media core's console) drives the media core. Every function checks that the
// interface is created (else 10 for MprMov_, 3 for MprAvi_), checks its pointers (else 5
// or 4), traces the call, converts the application's numbering and records into the
// core's, calls the MprIf object and converts its result back. Asynchronous functions
// only say whether the request was taken: the outcome arrives as the completion event
// whose id is the function's trace id, through the callback registered for the core
// (MprMov_SetCallbackFunc) or for the medium's manager (MprMov_SetCallbackFuncForMMgr).
//
// The records here are the application's layouts: every flag is a 32-bit word.
#pragma once

#include "mpr/mprif/mpr_core_types.h"
#include "mpr/mprif/mpr_def.h"

// The application's names for core types used unchanged; a layout change in MPR shows up directly
// in the records below.
typedef MPR::ContentTime ContentTime;
typedef MPR::Avi_ContentTimeInfo Avi_ContentTimeInfo;

namespace pub_EntryId {
typedef UInt32 Category;
// Delete, Protect and the AV index conversions all take ids of this type.
typedef MPR::EntryId EntryId;
}  // namespace pub_EntryId

// A fraction in 4 bytes, as used by the GPS fields. The camera information uses separate 32-bit
// numerators and denominators instead.
struct MprRational {
    UInt16 numer;
    UInt16 denom;
};

// GPS data as groups that start with their own valid flag; a group's values mean something only
// when its flag is set. The flags are independent, so a position can be present without, say, a
// speed.
struct GpsInfo {
    UInt32 bVersionIdValid;
    UInt8 versionId[4];
    UInt32 bLatitudeValid;
    UInt32 latitudeRef;
    // Three fractions, 12 bytes in all; longitude and timeStamp have the same form.
    MprRational latitude[3];
    UInt32 bLongitudeValid;
    UInt32 longitudeRef;
    MprRational longitude[3];
    UInt32 bAltitudeValid;
    UInt32 altitudeRef;
    MprRational altitude;
    UInt32 bDateStampValid;
    MPR::DateStamp dateStamp;
    UInt32 bTimeStampValid;
    MprRational timeStamp[3];
    UInt32 bStatusValid;
    UInt32 status;
    UInt32 bMeasureModeValid;
    UInt32 measureMode;
    UInt32 bDopValid;
    MprRational dop;
    UInt32 bSpeedValid;
    UInt32 speedRef;
    MprRational speed;
    UInt32 bTrackValid;
    UInt32 trackRef;
    MprRational track;
    UInt32 bImgDirectionValid;
    UInt32 imgDirectionRef;
    MprRational imgDirection;
    UInt32 bMapDatumValid;
    char mapDatum[MPR::kMapDatumLength];
};
// Without dateStamp and mapDatum the fields add up to 144 bytes, so those two, with any padding,
// must fit in the remaining 16. A change in their MPR types stops the build here.
static_assert(sizeof(GpsInfo) == 160, "application GPS information");

// The 8-byte time comes first, so gpsInfo starts at offset 8 and the record takes 168 bytes.
struct GpsInfoWithTime {
    UInt64 time;
    GpsInfo gpsInfo;
};

// MP4 information that the application passes to MprAvi_RegisterImportMP4Content. bValid covers
// the record, while bIsTimeValid is a separate flag for the time.
struct Mp4ContentInfo {
    UInt32 bValid;
    UInt32 bIsCompatibleBrand;
    UInt32 bIsSelfRecord;
    MPR::VideoProfileInfo videoProfileInfo;
    MPR::AudioProfileInfo audioProfileInfo;
    UInt32 bIsTimeValid;
    Avi_ContentTimeInfo contentTimeInfo;
    UInt32 durationTime;
};
// The five plain words take 20 bytes; the two profile records and the time record share the other
// 84.
static_assert(sizeof(Mp4ContentInfo) == 104, "application MP4 content information");

// Camera settings as groups led by a 32-bit valid flag. Numerator and denominator pairs make a
// group of 12 bytes; a single 16-bit or 8-bit value makes one of 8, because the next flag is
// aligned to 4. Seven groups of 12 and ten of 8 give 164 bytes, so inserting or reordering a field
// moves everything after it.
struct CamInfo {
    UInt32 bFNumberValid;
    UInt32 FNumberNumer, FNumberDenom;
    UInt32 bExposureTimeValid;
    UInt32 exposureTimeNumer, exposureTimeDenom;
    UInt32 bExposureProgramValid;
    UInt16 exposureProgram;
    UInt32 bExposureBiasValueValid;
    UInt32 exposureBiasValueNumer, exposureBiasValueDenom;
    UInt32 bMaxApertureValueValid;
    UInt32 maxApertureValueNumer, maxApertureValueDenom;
    UInt32 bFocalLengthValid;
    UInt32 focalLengthNumer, focalLengthDenom;
    UInt32 bFlashValid;
    UInt16 flash;
    UInt32 bCustomRenderedValid;
    UInt16 customRendered;
    UInt32 bWhiteBalanceValid;
    UInt16 whiteBalance;
    UInt32 bSceneCaptureTypeValid;
    UInt16 sceneCaptureType;
    UInt32 bSubjectDistanceValid;
    UInt32 subjectDistanceNumer, subjectDistanceDenom;
    UInt32 bEZoomRatioValid;
    UInt32 eZoomRatioNumer, eZoomRatioDenom;
    UInt32 bLightSourceValid;
    UInt16 lightSource;
    UInt32 bFocusModeValid;
    UInt8 focusMode;
    UInt32 bImageStabilizerValid;
    UInt8 imageStabilizer;
    UInt32 bAutoGainControlValid;
    UInt8 autoGainControl;
    UInt32 bISOSpeedRatingsValid;
    UInt16 ISOSpeedRatings;
};

// Joins the recording date and 16 raw bytes to the camera settings. bDataValid stands for the
// whole record, in addition to the flags inside camInfo.
struct ContentCamInfo {
    UInt32 bDataValid;
    ContentTime recDate;
    UInt8 mnfiHiData[16];
    CamInfo camInfo;
};
// 4 for the flag, 28 for recDate and mnfiHiData with padding, and 164 for camInfo make 196.
static_assert(sizeof(ContentCamInfo) == 196, "application camera information");

// The play control of the AVCHD play and seek functions.
struct PlayCtrl {
    // In the application's numbering, as with the pbSpeed argument of the MP4 functions.
    UInt32 pbSpeed;  // the application's speed 0-15
    UInt32 startOffset;
    UInt32 bIsEndStart;
    UInt32 bContinuousFlag;
    UInt32 bStopWhenAviUncfm;
    // Tells whether playOutEntryId below is filled in.
    UInt32 bIsPlayOutValid;
    pub_EntryId::EntryId playOutEntryId;
};

// MprMov_Create refuses a null record but hands the two text pointers to the core as they are.
struct MprMovCreateParam {
    const char* pFirst;   // the camera's model name (at most 12 characters)
    const char* pSecond;  // the second text (at most 24 characters)
    UInt32 mode;          // the TV system: 0 or 1
};

// Describes a new media manager. It holds pointers, so its size depends on the host and has no
// fixed-size check.
struct MprMovDscAviMMgrParam {
    UInt32 uniqueId;
    UInt32 deviceType;  // 0 or 1
    const char* pDevice;
    const char* pPrefix;
    UInt32 maxContentCount;
    UInt32 bAVIndexSupport;
};

struct MprMovMountParam {
    const char* driveletter;  // at most its first 4 characters are used
};

// Attributes of one content, exchanged as arrays that run parallel to a list of content ids.
struct DscContentAttrib {
    MPR::DcfNumberInfo dcfNumberInfo;
    ContentTime contentCreationTime;
    struct {
        UInt32 burstShotGrpId;
        // A 32-bit flag; functions with doRepresentativeFiltering take the matching choice as an
        // argument.
        UInt32 isRepresentative;
    } burstShotInfo;
};

// Like the types at the top, these are the core's own records under the application's names, so
// nothing is converted field by field because of a differing layout.
typedef MPR::DscFolderAttrib DscFolderAttrib;
typedef MPR::DCFContentRegistryInfo DCFContentRegistryInfo;
typedef MPR::MP4ContentRegistryInfo MP4ContentRegistryInfo;
typedef MPR::DcfNumberInfo DcfNumberInfo;
typedef MPR::GpsCommonInfo GpsCommonInfo;

// ---- event records of the application ---------------------------------------------------------
struct MovieRemainInfo {
    // Two tables of ten 32-bit values, 80 bytes together. No size check covers this record, so a
    // changed array length would pass the build and shift what the application reads.
    UInt32 movieRecRemain_5_1Ch[10];
    UInt32 movieRecRemain_2Ch[10];
};
// Two tables of ten words and four single flags: 40 + 40 + 16 = 96 bytes.
struct MovieInhInfo {
    UInt32 movieRecInh_5_1Ch[10];
    UInt32 movieRecInh_2Ch[10];
    UInt32 moviePlayInh, movieDeleteInh, aviRepairInh, movieAttrChgInh;
};
// Eight 32-bit words, 32 bytes, in the order in which the application reads them.
struct MMgrMediaInfo {
    UInt32 isMounted, mediaType, isAVIndexLoaded, accessType, needSalvage, needRestore, needRepairAvi, protectType;
};
// result comes first, so the outcome can be tested before the remaining fields are used.
struct MprEvtMp4ContentInfo {  // 0x41000008, 64 bytes
    UInt32 result;
    UInt32 tvSystem, xSize, ySize, scanMode, recQuality, audioType, audioCh, videoType, aspectInfo, duration;
    UInt32 bIsModTimeValid;
    UInt32 bIsTdValid;
    ContentTime modificationTime;
};
// The result and ten values take 44 bytes and the two flags 8; the time record with its padding
// fills the last 12.
static_assert(sizeof(MprEvtMp4ContentInfo) == 64, "MP4 content information event");
// Has two separate flags: bIsContentInfoValid for the content fields and bIsGpsDataValid for
// gpsInfo, whose groups carry flags of their own.
struct MprEvtAvcHdContentDetailInfo {  // 0x41000012, 224 bytes
    UInt32 result;
    UInt32 bIsContentInfoValid;
    UInt32 mainSizeX, mainSizeY, contAspect, protectInfo;
    ContentTime aviContentCreDate;
    ContentTime aviContentModDate;
    UInt32 audioType, audioCh, quality, durationOfContent;
    UInt32 bIsGpsDataValid;
    GpsInfo gpsInfo;
};
// 24 bytes up to protectInfo, 20 for the two dates, 16 for the audio, quality and duration words,
// 4 for the GPS flag and 160 for gpsInfo make 224.
static_assert(sizeof(MprEvtAvcHdContentDetailInfo) == 224, "AVCHD detail event");

// ---- creation and system --------------------------------------------------------------------------
UInt32 MprMov_SetCreateParam_WorkArea(UInt32 address, UInt32 size);
// This setter, its two neighbours and MprMov_Create work without an existing instance, so they do
// not answer 10 for a missing one.
UInt32 MprMov_SetCreateParam_SupportContents(UInt32 contents);
UInt32 MprMov_SetCreateParam_GpsParam(UInt32 flag);
// Answers 10 while an instance exists and 5 for a null record. After a failure no instance is
// kept, so creation can be tried again.
UInt32 MprMov_Create(const MprMovCreateParam* param);
// Needs a successful MprMov_Create before it.
UInt32 MprMov_Init();
// Ends what MprMov_Create and MprMov_Init began, as the process's end does on the camera:
// every media manager, the interface object and the feature core go, the core thread ends
// and the library start is forgotten; the next MprMov_Create starts anew. For a host program
// that runs the media core more than once (each test case starts and ends its own). 0, or 10
// when nothing was created.
UInt32 MprMov_End();
// Registers the one callback for the core's events. A null function gives 5; when the core
// refuses, the previous registration is restored. Events may arrive before this call returns, so
// the target has to be ready beforehand.
UInt32 MprMov_SetCallbackFunc(MprCallbackFunc funcAddr, UInt32 tgtId, void* p_this);
UInt32 MprMov_PreFetch();
// Takes the area as a 32-bit address, not as a host pointer.
UInt32 MprMov_SetShareArea(UInt32 mprShareAreaAdrs, UInt32 mprShareAreaSize);
UInt32 MprMov_ClearShareArea();
// bSummerTime is converted to the core's boolean; td is passed on unchanged.
UInt32 MprMov_SetTimeZone(UInt32 td, UInt32 bSummerTime);

// ---- recording, playback, edit and repair --------------------------------------------------------
UInt32 MprMov_Salvage(UInt32 mmgrId);
// Like its neighbours, names the medium by its manager's id, while the suspend and resume
// functions take no id.
UInt32 MprMov_Restore(UInt32 mmgrId);
UInt32 MprMov_Format(UInt32 mmgrId, const char* driveletter);
UInt32 MprMov_Suspend();
UInt32 MprMov_CancelSuspend();
UInt32 MprMov_Resume();
UInt32 MprMov_EnterMovieRec(UInt32 mmgrId);
UInt32 MprMov_ExitMovieRec();
// The limit is written through a 64-bit pointer, whereas MprMov_GetRecAverageRate, with the same
// four selectors, writes 32 bits.
UInt32 MprMov_GetRecLimitSize(UInt32 codecType, UInt32 definitionInfo, UInt32 recQuality, UInt32 audioType,
                              UInt64* pRecLimitSize);
UInt32 MprMov_GetRecAverageRate(UInt32 codecType, UInt32 definitionInfo, UInt32 recQuality, UInt32 audioType,
                                UInt32* pRecAverageRate);
UInt32 MprMov_SetRecQuality(UInt32 recQuality);
UInt32 MprMov_SetRecAudioType(UInt32 audioType);
UInt32 MprMov_SetRecDefinition(UInt32 definitionInfo);
UInt32 MprMov_SetRecDateCode(UInt32 dateCode);
UInt32 MprMov_SetRecXvYccInfo(UInt32 bXvyccEnable, const UInt8* pXvyccColorInfo);
UInt32 MprMov_SetRecAriMnfiHiData(const UInt8* mnfiInfo);
UInt32 MprMov_SetRecAccessPath(const char* pAccessPath);
UInt32 MprMov_SetRecDateInfo(UInt32 bIsRecDateValid, const ContentTime* pRecDate);
// Takes no arguments: what to record is not part of the call, and the MprMov_SetRec functions
// carry the settings.
UInt32 MprMov_RecStart();
UInt32 MprMov_CancelRecStart();
UInt32 MprMov_RecStop();
UInt32 MprMov_EnterMoviePb(UInt32 mmgrId);
UInt32 MprMov_ExitMoviePb();
// An MP4 movie is named by its path and the play control is passed as separate arguments; the
// AVCHD functions name it by three ids and use a PlayCtrl.
UInt32 MprMov_PlayMp4Movie(const char* pAccessPath, UInt32 pbSpeed, UInt32 startOffset, UInt32 bIsEndStart);
UInt32 MprMov_CancelPlayMp4Movie();
// Has no bIsEndStart argument, unlike MprMov_PlayMp4Movie.
UInt32 MprMov_SeekPlayMp4Movie(const char* pAccessPath, UInt32 pbSpeed, UInt32 seekOffset);
UInt32 MprMov_CancelSeekPlayMp4Movie();
UInt32 MprMov_PlayAvcHdMovie(UInt32 entryType, UInt32 groupId, UInt32 contentId, const PlayCtrl* pCtrl);
UInt32 MprMov_CancelPlayAvcHdMovie();
// Uses the same PlayCtrl record as playing does.
UInt32 MprMov_SeekPlayAvcHdMovie(UInt32 entryType, UInt32 groupId, UInt32 contentId, const PlayCtrl* pCtrl);
UInt32 MprMov_CancelSeekPlayAvcHdMovie();
UInt32 MprMov_PbStop();
UInt32 MprMov_ChangePbSpeed(UInt32 pbSpeed);
UInt32 MprMov_CancelChangePbSpeed();
// num counts the entries of pEntryIdList, not bytes.
UInt32 MprMov_Delete(UInt32 mmgrId, const pub_EntryId::EntryId* pEntryIdList, UInt32 num);
UInt32 MprMov_CancelDelete();
// One function for both directions: bProtect selects whether protection is set or taken off.
UInt32 MprMov_Protect(UInt32 mmgrId, const pub_EntryId::EntryId* pEntryIdList, UInt32 num, UInt32 bProtect);
UInt32 MprMov_CancelProtect();
UInt32 MprMov_BeginAviRepair(UInt32 mmgrId, UInt32 repairType);
UInt32 MprMov_EndAviRepair();
UInt32 MprMov_RepairAvi(UInt32 mmgrId, UInt32 repairType);
UInt32 MprMov_CancelRepairAvi();
UInt32 MprMov_ExecMprUtility(UInt32 commandId, void* pParam);

// ---- media managers ------------------------------------------------------------------------------
UInt32 MprMov_NewDscAviMMgr(const MprMovDscAviMMgrParam* pParam, UInt32* pMmgrId);
// MprMov_End deletes the managers that still exist, so this is for removing a single one earlier.
UInt32 MprMov_DeleteMMgr(UInt32 mmgrId);
// A manager has one registration, and a new one for the same id replaces it. A null function, an
// id of 0 or a full slot table gives 5; when the core refuses, an earlier registration stays.
UInt32 MprMov_SetCallbackFuncForMMgr(UInt32 mmgrId, MprCallbackFunc funcAddr, UInt32 tgtId, void* p_this);
UInt32 MprMov_SetContentsManageType(UInt32 mmgrId, UInt32 manageType);
UInt32 MprMov_ChangeDevice(UInt32 mmgrId, UInt32 deviceType, const char* pDevice, const char* pPrefix);
// Has an output pointer, so the answer is there on return, unlike the queries below that take only
// ids or a path.
UInt32 MprMov_IsNeedSalvageReset(UInt32 mmgrId, UInt32* bReset);
UInt32 MprMov_Mount(UInt32 mmgrId, const MprMovMountParam* pParam);
UInt32 MprMov_Unmount(UInt32 mmgrId);
UInt32 MprMov_Load(UInt32 mmgrId);
UInt32 MprMov_CancelLoad(UInt32 mmgrId);
UInt32 MprMov_Unload(UInt32 mmgrId);
UInt32 MprMov_NotifyPullOutMedia(UInt32 mmgrId);
UInt32 MprMov_GetRestoreStatus(UInt32 mmgrId);
UInt32 MprMov_DisposeRestoreStatus(UInt32 mmgrId);
// Has no output pointer: the return value tells only whether the request was taken, and the
// content information has to come with the event.
UInt32 MprMov_GetMp4ContentInfo(UInt32 mmgrId, const char* pAccessPath);
UInt32 MprMov_GetFormatTime(UInt32 mmgrId);
UInt32 MprMov_GetMovieRemain(UInt32 mmgrId);
UInt32 MprMov_GetInhInfo(UInt32 mmgrId);
UInt32 MprMov_GetMovieInhInfo(UInt32 mmgrId);
UInt32 MprMov_GetMediaInfo(UInt32 mmgrId);
UInt32 MprMov_GetMovieMediaInfo(UInt32 mmgrId);
UInt32 MprMov_GetMovieAttributeInfo(UInt32 mmgrId, UInt32 entryType, UInt32 groupId, UInt32 contentId);
UInt32 MprMov_GetMp4ContentDetailInfo(UInt32 mmgrId, const char* pAccessPath);
UInt32 MprMov_GetAvcHdContentDetailInfo(UInt32 mmgrId, UInt32 entryType, UInt32 groupId, UInt32 contentId);
UInt32 MprMov_SetPbCodecType(UInt32 mmgrId, UInt32 codecType);
UInt32 MprMov_SetRecCodecType(UInt32 mmgrId, UInt32 codecType);
UInt32 MprMov_GetRepairInfo(UInt32 mmgrId, UInt32 repairType);
UInt32 MprMov_CancelGetRepairInfo(UInt32 mmgrId);

// ---- AV index ------------------------------------------------------------------------------------
UInt32 MprAvi_AddBurstShotGrp(UInt32 mmgrId, const Avi_ContentTimeInfo* pContTimeInfo, UInt32* pBurstShotGrpId);
// Takes the group id that MprAvi_AddBurstShotGrp wrote through its last argument.
UInt32 MprAvi_BreakupBurstShotGrp(UInt32 mmgrId, UInt32 burstShotGrpId);
UInt32 MprAvi_RegisterDCFContent(UInt32 mmgrId, const DCFContentRegistryInfo* pContRegInfo,
                                 const char* pFileAccessPath, const Avi_ContentTimeInfo* pContTimeInfo,
                                 UInt32* pContentId);
UInt32 MprAvi_RegisterImportDCFContent(UInt32 mmgrId, const DCFContentRegistryInfo* pContRegInfo,
                                       const char* pFileAccessPath, const Avi_ContentTimeInfo* pContTimeInfo,
                                       UInt32* pContentId);
UInt32 MprAvi_RegisterMP4Content(UInt32 mmgrId, const MP4ContentRegistryInfo* pContRegInfo,
                                 const char* pFileAccessPath, const Avi_ContentTimeInfo* pContTimeInfo,
                                 UInt32* pContentId);
// contentsCount covers both arrays: entry i of the attribute list belongs to id i.
UInt32 MprAvi_SetContentsAttributeList(UInt32 mmgrId, UInt32 contentsCount, const UInt32* pContentIdList,
                                       const DscContentAttrib* pDscContentAttribList);
UInt32 MprAvi_SetContentGpsRepresentativeInfo(UInt32 mmgrId, UInt32 contentId, const GpsCommonInfo* pGpsCommonInfo,
                                              const GpsInfoWithTime* pGpsInfo);
UInt32 MprAvi_RegisterImportMP4Content(UInt32 mmgrId, const Mp4ContentInfo* pContentInfo,
                                       const char* pFileAccessPath, UInt32* pbRegisterExec, UInt32* pContentId);
// pBurstShotGrpIdList comes without a size of its own; contentsCount is the only count in the
// call.
UInt32 MprAvi_RemoveRegisteredContents(UInt32 mmgrId, UInt32 contentsCount, const UInt32* pContentIdList,
                                       UInt32* pBurstShotGrpIdList);
UInt32 MprAvi_FlushAVIndexFile(UInt32 mmgrId, UInt32* pIsDone);
UInt32 MprAvi_GetDateCount(UInt32 mmgrId, UInt32 typeCombi, UInt32 doRepresentativeFiltering, UInt32 startDate,
                           UInt32 endDate, UInt32* pDateCount);
// Gives the count and the list in one call; maxCount is the room in pDateList, while
// MprAvi_GetDateCount takes the same selection without a list.
UInt32 MprAvi_GetDateCountAndId(UInt32 mmgrId, UInt32 typeCombi, UInt32 doRepresentativeFiltering,
                                UInt32 startDate, UInt32 endDate, UInt32 maxCount, UInt32* pDateCount,
                                UInt32* pDateList);
UInt32 MprAvi_GetGrpCategoryCount(UInt32 mmgrId, UInt32 grpCategory, UInt32 doRepresentativeFiltering,
                                  UInt32* pFolderCount);
// startPos and maxCount select a window, so a long list can be fetched in parts.
UInt32 MprAvi_GetGrpCategoryCountAndId(UInt32 mmgrId, UInt32 grpCategory, UInt32 doRepresentativeFiltering,
                                       UInt32 startPos, UInt32 maxCount, UInt32* pFolderCount,
                                       UInt32* pFolderIdList);
UInt32 MprAvi_GetContentsCountByType(UInt32 mmgrId, UInt32 typeCombi, UInt32* pContentsCount);
UInt32 MprAvi_GetFolderAttribute(UInt32 mmgrId, UInt32 grpCategory, UInt32 folderId,
                                 DscFolderAttrib* pDscFolderAttrib);
// bitmapTblSize states the size of the caller's pBitmapTbl.
UInt32 MprAvi_GetContentExistBitmap(UInt32 mmgrId, UInt32 typeCombi, UInt32 folderId, UInt32 bitmapTblSize,
                                    UInt8* pBitmapTbl);
UInt32 MprAvi_GetBurstShotGrpCount(UInt32 mmgrId, UInt32* pFolderCount);
UInt32 MprAvi_GetBurstShotGrpCountAndId(UInt32 mmgrId, UInt32 startPos, UInt32 maxCount, UInt32* pFolderCount,
                                        UInt32* pFolderIdList);
UInt32 MprAvi_GetContentsCount(UInt32 mmgrId, UInt32 grpCategory, UInt32 folderId, UInt32 typeCombi,
                               UInt32 doRepresentativeFiltering, UInt32* pContentsCount);
UInt32 MprAvi_GetContentsCountAndId(UInt32 mmgrId, UInt32 grpCategory, UInt32 folderId, UInt32 typeCombi,
                                    UInt32 doRepresentativeFiltering, UInt32 startPos, UInt32 maxCount,
                                    UInt32* pContentsCount, UInt32* pContentIdList);
UInt32 MprAvi_GetContentsAttributeList(UInt32 mmgrId, UInt32 maxCount, const UInt32* pContentIdList,
                                       DscContentAttrib* pDscContentAttribList);
UInt32 MprAvi_GetContentGpsRepresentativeInfo(UInt32 mmgrId, UInt32 contentId, UInt32* pbExist,
                                              GpsCommonInfo* pGpsCommonInfo, GpsInfoWithTime* pGpsInfo);
// Whether a thumbnail exists is reported through pbThumbnailExist, separately from the function's
// result.
UInt32 MprAvi_GetContentThumbnailData(UInt32 mmgrId, UInt32 contentId, UInt32 size, UInt8* pThumbnailData,
                                      UInt32* pbThumbnailExist, UInt32* pThumbnailPicSize, UInt32* pWidth,
                                      UInt32* pHeight);
UInt32 MprAvi_GetContentIdFromDcfNumber(UInt32 mmgrId, UInt32 typeCombi, UInt32 dcfNumber, UInt32* pContentId);
// Works on a list, while the opposite direction above converts a single number.
UInt32 MprAvi_GetDcfNumberFromContentId(UInt32 mmgrId, UInt32 contentsCount, const UInt32* pContentIdList,
                                        DcfNumberInfo* pDcfNumberInfoList);
UInt32 MprAvi_GetContentIdFromEntryId(UInt32 mmgrId, UInt32 contentsCount,
                                      const pub_EntryId::EntryId* pEntryIdList, UInt32* pContentIdList);
// The reverse of MprAvi_GetContentIdFromEntryId; in both, one count serves the input and the
// output array.
UInt32 MprAvi_GetEntryIdFromContentId(UInt32 mmgrId, UInt32 contentsCount, const UInt32* pContentIdList,
                                      pub_EntryId::EntryId* pEntryIdList);
UInt32 MprAvi_GetBurstShotGrpContentsCount(UInt32 mmgrId, UInt32 burstShotGrpId, UInt32* pContentsCount);
UInt32 MprAvi_GetBurstShotGrpContentsCountAndId(UInt32 mmgrId, UInt32 burstShotGrpId, UInt32 startPos,
                                                UInt32 maxCount, UInt32* pContentsCount, UInt32* pContentIdList);
UInt32 MprAvi_GetAVIndexStatus(UInt32 mmgrId, UInt32* pAVIndexStatus);

// The dispatchers the interface registers with the core (the events come back through them).
UInt32 MprIfCallbackfunc(UInt32 tgtId, UInt32 eventId, void* data, UInt32 size, void* p_this);
// Its first argument is the registry slot that MprMov_SetCallbackFuncForMMgr chose, not a manager
// id or the application's tgtId.
UInt32 MMgrIfCallbackfunc(UInt32 slot, UInt32 eventId, void* data, UInt32 size, void* p_this);
