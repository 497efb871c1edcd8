// Records in the media core's own layout (the MPR:: types): what the interface object, the
// feature core and the media managers exchange. They carry the same fields in the same order
// as the application's records of mpr_if.h, but every flag is one byte, placed directly
// before the next field at that field's natural alignment.
#pragma once

#include "mpr/mprif/mpr_def.h"

namespace MPR {

struct ContentTime {
    UInt16 td;  // time difference (time zone)
    UInt16 year;
    UInt8 month;
    UInt8 day;
    UInt8 hour;
    UInt8 minute;
    UInt8 second;
};
static_assert(sizeof(ContentTime) == 10, "content time");

struct Avi_ContentTimeInfo {
    ContentTime contentCreationTime;
    ContentTime contentModificationTime;
};

struct EntryId {
    UInt32 entryType;
    UInt32 groupId;
    UInt32 contentId;
};

struct Rational {
    UInt16 numer;
    UInt16 denom;
};

struct DateStamp {
    UInt16 year;
    UInt8 month;
    UInt8 day;
};

constexpr UInt32 kMapDatumLength = 9;

struct GpsInfo {
    UInt8 bVersionIdValid;
    UInt8 versionId[4];
    UInt8 bLatitudeValid;
    UInt32 latitudeRef;
    Rational latitude[3];
    UInt8 bLongitudeValid;
    UInt32 longitudeRef;
    Rational longitude[3];
    UInt8 bAltitudeValid;
    UInt32 altitudeRef;
    Rational altitude;
    UInt8 bDateStampValid;
    DateStamp dateStamp;
    UInt8 bTimeStampValid;
    Rational timeStamp[3];
    UInt8 bStatusValid;
    UInt32 status;
    UInt8 bMeasureModeValid;
    UInt32 measureMode;
    UInt8 bDopValid;
    Rational dop;
    UInt8 bSpeedValid;
    UInt32 speedRef;
    Rational speed;
    UInt8 bTrackValid;
    UInt32 trackRef;
    Rational track;
    UInt8 bImgDirectionValid;
    UInt32 imgDirectionRef;
    Rational imgDirection;
    UInt8 bMapDatumValid;
    char mapDatum[kMapDatumLength];
};

struct GpsCommonInfo {
    UInt32 timescale;
};

struct GpsInfoWithTime {
    UInt64 time;  // in units of the common information's time scale
    GpsInfo gpsInfo;
};

struct VideoProfileInfo {
    UInt32 codecType, codecSpecificInfo, videoAttributeFlags, averageBitrate, maxBitrate, averageFrameRate,
        maxFrameRate, visualSize, pixelAspectRatio;
};
struct AudioProfileInfo {
    UInt32 codecType, codecSpecificInfo, audioAttributeFlags, averageBitrate, maxBitrate, samplingRate,
        audioChannelNumber;
};

struct Mp4ContentInfo {
    UInt8 bValid;
    UInt8 bIsCompatibleBrand;
    UInt8 bIsSelfRecord;
    VideoProfileInfo videoProfileInfo;
    AudioProfileInfo audioProfileInfo;
    UInt8 bIsTimeValid;
    Avi_ContentTimeInfo contentTimeInfo;
    UInt32 durationTime;
};

struct CamInfo {
    UInt8 bFNumberValid;
    UInt32 FNumberNumer, FNumberDenom;
    UInt8 bExposureTimeValid;
    UInt32 exposureTimeNumer, exposureTimeDenom;
    UInt8 bExposureProgramValid;
    UInt16 exposureProgram;
    UInt8 bExposureBiasValueValid;
    UInt32 exposureBiasValueNumer, exposureBiasValueDenom;
    UInt8 bMaxApertureValueValid;
    UInt32 maxApertureValueNumer, maxApertureValueDenom;
    UInt8 bFocalLengthValid;
    UInt32 focalLengthNumer, focalLengthDenom;
    UInt8 bFlashValid;
    UInt16 flash;
    UInt8 bCustomRenderedValid;
    UInt16 customRendered;
    UInt8 bWhiteBalanceValid;
    UInt16 whiteBalance;
    UInt8 bSceneCaptureTypeValid;
    UInt16 sceneCaptureType;
    UInt8 bSubjectDistanceValid;
    UInt32 subjectDistanceNumer, subjectDistanceDenom;
    UInt8 bEZoomRatioValid;
    UInt32 eZoomRatioNumer, eZoomRatioDenom;
    UInt8 bLightSourceValid;
    UInt16 lightSource;
    UInt8 bFocusModeValid;
    UInt8 focusMode;
    UInt8 bImageStabilizerValid;
    UInt8 imageStabilizer;
    UInt8 bAutoGainControlValid;
    UInt8 autoGainControl;
    UInt8 bISOSpeedRatingsValid;
    UInt16 ISOSpeedRatings;
};

struct ContentCamInfo {
    UInt8 bDataValid;
    ContentTime recDate;
    UInt8 mnfiHiData[16];
    CamInfo camInfo;
};

// The play control the interface builds for the play and seek commands (the MP4 commands
// use the first five fields).
struct PlayCtrl {
    UInt32 pbSpeed;  // the core's speed numbering
    UInt32 startOffset;
    UInt8 bIsEndStart;
    UInt8 bContinuousFlag;
    UInt8 bStopWhenAviUncfm;
    UInt8 bIsPlayOutValid;
    EntryId playOutEntryId;
};

struct DcfNumberInfo {
    UInt32 type;
    UInt32 dcfNumber;
};

struct DscContentAttrib {
    DcfNumberInfo dcfNumberInfo;
    ContentTime contentCreationTime;
    struct {
        UInt32 burstShotGrpId;
        UInt8 isRepresentative;
    } burstShotInfo;
};

struct DscFolderAttrib {
    ContentTime folderTime;
};

struct DCFContentRegistryInfo {
    UInt32 width;
    UInt32 height;
};

struct MP4ContentRegistryInfo {
    UInt32 tvSystem;
    UInt32 definitionInfo;  // MPR::VResolution
    UInt32 quality;
    UInt32 audioType;
    UInt32 videoType;
    UInt32 aspectInfo;
    UInt32 durationTime;
};

// The creation record of an AV-index media manager.
struct DscAviMMgrParam {
    UInt32 uniqueId;
    DeviceType deviceType;
    const char* pDevice;  // "/dev/vx"
    const char* pPrefix;  // "vx:"
    UInt32 maxContentCount;
    UInt8 bAVIndexSupport;
};

// ---- event records in the core's layout (the ones that differ from the application's) ----

struct EvtChgEntryIdRec {  // Evt_ChgEntryId: the new entry id, six words not passed on, protect
    EntryId entryId;
    UInt32 reserved[6];
    UInt32 protectInfo;
};
struct EvtXvyccInfoRec {
    UInt8 bDataValid;
    UInt8 xvyccData[10];
};
struct EvtGpsInfoRec {
    UInt8 bDataValid;
    GpsInfo gpsInfo;
};
struct RestoreStatusRec {  // GetRestoreStatus
    ErrCd result;
    UInt8 bNeedRestore;
};
struct Mp4ContentInfoRec {  // GetMp4ContentInfo
    ErrCd result;
    UInt32 tvSystem, xSize, ySize, scanMode, recQuality, audioType, audioCh, videoType, aspectInfo, duration;
    UInt8 bIsModTimeValid;
    UInt8 bIsTdValid;
    ContentTime modificationTime;
};
struct MediaInfoRec {  // GetMediaInfo: every field in its own word, flags as a byte
    ErrCd result;
    UInt8 isMounted;
    UInt32 mediaType;
    UInt8 isAVIndexLoaded;
    UInt32 accessType, needSalvage, needRestore, needRepairAvi, protectType;
};
struct MovieMediaInfoRec {  // GetMovieMediaInfo
    ErrCd result;
    UInt8 isContentLoaded;
    UInt32 needRepairContent;
    UInt32 tvSystem;
};
struct Mp4ContentDetailInfoRec {  // GetMp4ContentDetailInfo
    ErrCd result;
    Mp4ContentInfo info;
};
struct AvcHdContentDetailInfoRec {  // GetAvcHdContentDetailInfo
    ErrCd result;
    UInt8 bIsContentInfoValid;
    UInt32 mainSizeX, mainSizeY, contAspect, protectInfo;
    ContentTime aviContentCreDate;
    ContentTime aviContentModDate;
    UInt32 audioType, audioCh, quality, durationOfContent;
    UInt8 bIsGpsDataValid;
    GpsInfo gpsInfo;
};

// ---- command records the interface hands to the feature core (through its parameter area) ----

constexpr UInt32 kFeaCmdListMax = 100;

struct FeaCmdMMgr {  // Salvage, Restore, EnterMovieRec
    UInt32 mmgrId;
};
struct FeaCmdBeginAviRepair {
    UInt32 mmgrId;
    RepairType repairType;
};
struct FeaCmdChangePbSpeed {
    UInt32 pbSpeed;  // the core's numbering
};
struct FeaCmdFormat {
    UInt32 mmgrId;
    UInt8 driveLetter[4];
    UInt8 uniqueId[4];
};
struct FeaCmdRepairAvi {
    UInt32 mmgrId;
    RepairType repairType;
    UInt32 reserved[2];
    UInt8 uniqueId[4];
};
struct FeaCmdEnterMoviePb {
    UInt32 mmgrId;
    UInt8 optionValid;
    UInt8 option[3];
};
struct FeaCmdExecMprUtility {
    UInt32 commandId;
    UInt8 paramValid;
    UInt8 param[4];
};
struct FeaCmdDelete {
    UInt32 mmgrId;
    UInt8 listValid;
    EntryId list[kFeaCmdListMax];
    UInt32 count;
};
struct FeaCmdProtect {
    UInt32 mmgrId;
    UInt8 listValid;
    EntryId list[kFeaCmdListMax];
    UInt32 count;
    UInt8 protect;
};
struct FeaCmdPlayAvcHdMovie {
    EntryId entryId;
    UInt8 ctrlValid;
    PlayCtrl ctrl;
    UInt8 seek;
};
struct FeaCmdPlayMp4Movie {
    UInt8 pathValid;
    char path[32];
    UInt8 ctrlValid;
    PlayCtrl ctrl;
    UInt8 seek;
};

}  // namespace MPR
