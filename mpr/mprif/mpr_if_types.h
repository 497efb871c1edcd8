// The records of the flat media-core API (mpr_if.h) in the application's layouts, every flag a
// 32-bit word: the content, camera and GPS information, the create and mount parameters, and
// the event records. The media play/record server keeps its play lists in them without a link
// to the media core.
#pragma once

#include "mpr/mprif/mpr_core_types.h"
#include "mpr/mprif/mpr_def.h"

typedef MPR::ContentTime ContentTime;
typedef MPR::Avi_ContentTimeInfo Avi_ContentTimeInfo;

namespace pub_EntryId {
typedef UInt32 Category;
typedef MPR::EntryId EntryId;
}  // namespace pub_EntryId

struct MprRational {
    UInt16 numer;
    UInt16 denom;
};

struct GpsInfo {
    UInt32 bVersionIdValid;
    UInt8 versionId[4];
    UInt32 bLatitudeValid;
    UInt32 latitudeRef;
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
static_assert(sizeof(GpsInfo) == 160, "application GPS information");

struct GpsInfoWithTime {
    UInt64 time;
    GpsInfo gpsInfo;
};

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
static_assert(sizeof(Mp4ContentInfo) == 104, "application MP4 content information");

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

struct ContentCamInfo {
    UInt32 bDataValid;
    ContentTime recDate;
    UInt8 mnfiHiData[16];
    CamInfo camInfo;
};
static_assert(sizeof(ContentCamInfo) == 196, "application camera information");

// The play control of the AVCHD play and seek functions.
struct PlayCtrl {
    UInt32 pbSpeed;  // the application's speed 0-15
    UInt32 startOffset;
    UInt32 bIsEndStart;
    UInt32 bContinuousFlag;
    UInt32 bStopWhenAviUncfm;
    UInt32 bIsPlayOutValid;
    pub_EntryId::EntryId playOutEntryId;
};

struct MprMovCreateParam {
    const char* pFirst;   // the camera's model name (at most 12 characters)
    const char* pSecond;  // the second text (at most 24 characters)
    UInt32 mode;          // the TV system: 0 or 1
};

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

struct DscContentAttrib {
    MPR::DcfNumberInfo dcfNumberInfo;
    ContentTime contentCreationTime;
    struct {
        UInt32 burstShotGrpId;
        UInt32 isRepresentative;
    } burstShotInfo;
};

typedef MPR::DscFolderAttrib DscFolderAttrib;
typedef MPR::DCFContentRegistryInfo DCFContentRegistryInfo;
typedef MPR::MP4ContentRegistryInfo MP4ContentRegistryInfo;
typedef MPR::DcfNumberInfo DcfNumberInfo;
typedef MPR::GpsCommonInfo GpsCommonInfo;

// ---- event records of the application ---------------------------------------------------------
struct MovieRemainInfo {
    UInt32 movieRecRemain_5_1Ch[10];
    UInt32 movieRecRemain_2Ch[10];
};
struct MovieInhInfo {
    UInt32 movieRecInh_5_1Ch[10];
    UInt32 movieRecInh_2Ch[10];
    UInt32 moviePlayInh, movieDeleteInh, aviRepairInh, movieAttrChgInh;
};
struct MMgrMediaInfo {
    UInt32 isMounted, mediaType, isAVIndexLoaded, accessType, needSalvage, needRestore, needRepairAvi, protectType;
};
struct MprEvtMp4ContentInfo {  // 0x41000008, 64 bytes
    UInt32 result;
    UInt32 tvSystem, xSize, ySize, scanMode, recQuality, audioType, audioCh, videoType, aspectInfo, duration;
    UInt32 bIsModTimeValid;
    UInt32 bIsTdValid;
    ContentTime modificationTime;
};
static_assert(sizeof(MprEvtMp4ContentInfo) == 64, "MP4 content information event");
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
static_assert(sizeof(MprEvtAvcHdContentDetailInfo) == 224, "AVCHD detail event");
