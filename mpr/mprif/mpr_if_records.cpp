#include "mpr/mprif/mpr_if_records.h"

#include <cstring>

#include "mpr/mprif/cwrap_trace.h"
#include "mpr/mprif/mpr_if_conv.h"

namespace {

// The map datum as a text of at most 9 characters: a shorter text ends with zero bytes, a
// 9-character one fills the field without a terminator.
void mprif_copy_map_datum(const char* from, char* to) {
    size_t length = strnlen(from, MPR::kMapDatumLength);
    std::memset(to, 0, MPR::kMapDatumLength);
    std::memcpy(to, from, length);
}

template <typename From, typename To>
void mprif_copy_rational(const From& from, To* to) {
    to->numer = from.numer;
    to->denom = from.denom;
}

template <typename From, typename To, typename Flag>
void mprif_copy_gps(const From& from, To* to, Flag flag) {
    to->bVersionIdValid = flag(from.bVersionIdValid);
    std::memcpy(to->versionId, from.versionId, sizeof to->versionId);
    to->bLatitudeValid = flag(from.bLatitudeValid);
    to->latitudeRef = from.latitudeRef;
    for (int i = 0; i < 3; ++i) mprif_copy_rational(from.latitude[i], &to->latitude[i]);
    to->bLongitudeValid = flag(from.bLongitudeValid);
    to->longitudeRef = from.longitudeRef;
    for (int i = 0; i < 3; ++i) mprif_copy_rational(from.longitude[i], &to->longitude[i]);
    to->bAltitudeValid = flag(from.bAltitudeValid);
    to->altitudeRef = from.altitudeRef;
    mprif_copy_rational(from.altitude, &to->altitude);
    to->bDateStampValid = flag(from.bDateStampValid);
    to->dateStamp = from.dateStamp;
    to->bTimeStampValid = flag(from.bTimeStampValid);
    for (int i = 0; i < 3; ++i) mprif_copy_rational(from.timeStamp[i], &to->timeStamp[i]);
    to->bStatusValid = flag(from.bStatusValid);
    to->status = from.status;
    to->bMeasureModeValid = flag(from.bMeasureModeValid);
    to->measureMode = from.measureMode;
    to->bDopValid = flag(from.bDopValid);
    mprif_copy_rational(from.dop, &to->dop);
    to->bSpeedValid = flag(from.bSpeedValid);
    to->speedRef = from.speedRef;
    mprif_copy_rational(from.speed, &to->speed);
    to->bTrackValid = flag(from.bTrackValid);
    to->trackRef = from.trackRef;
    mprif_copy_rational(from.track, &to->track);
    to->bImgDirectionValid = flag(from.bImgDirectionValid);
    to->imgDirectionRef = from.imgDirectionRef;
    mprif_copy_rational(from.imgDirection, &to->imgDirection);
    to->bMapDatumValid = flag(from.bMapDatumValid);
    mprif_copy_map_datum(from.mapDatum, to->mapDatum);
}

template <typename From, typename To, typename Flag>
void mprif_copy_mp4(const From& from, To* to, Flag flag) {
    to->bValid = flag(from.bValid);
    to->bIsCompatibleBrand = flag(from.bIsCompatibleBrand);
    to->bIsSelfRecord = flag(from.bIsSelfRecord);
    to->videoProfileInfo = from.videoProfileInfo;
    to->audioProfileInfo = from.audioProfileInfo;
    to->bIsTimeValid = flag(from.bIsTimeValid);
    to->contentTimeInfo = from.contentTimeInfo;
    to->durationTime = from.durationTime;
}

UInt32 mprif_flag_from(UInt32 value) { return ConvFromMprBool(value); }
UInt8 mprif_flag_to(UInt32 value) { return ConvToMprBool(value); }

void mprif_put_rationals(const MonCtrl* ch, const MprRational* values, int count, char separator) {
    for (int i = 0; i < count; ++i) {
        if (i > 0) ch->PutChar(separator);
        ch->PutDec(values[i].numer);
        ch->PutChar('/');
        ch->PutDec(values[i].denom);
    }
}

void mprif_put_rational_param(const MonCtrl* ch, const char* label, const MprRational* values, int count,
                              char separator) {
    if (ch == nullptr || !ch->GetEnable()) return;
    ch->PutTag();
    ch->PutStr(label);
    mprif_put_rationals(ch, values, count, separator);
    ch->PutCrLf();
}

}  // namespace

void mprif_gps_to_core(const GpsInfo& app, MPR::GpsInfo* core) {
    std::memset(core, 0, sizeof *core);
    mprif_copy_gps(app, core, mprif_flag_to);
}

void mprif_gps_from_core(const MPR::GpsInfo& core, GpsInfo* app) {
    std::memset(app, 0, sizeof *app);
    mprif_copy_gps(core, app, mprif_flag_from);
}

void mprif_mp4_to_core(const Mp4ContentInfo& app, MPR::Mp4ContentInfo* core) {
    std::memset(core, 0, sizeof *core);
    mprif_copy_mp4(app, core, mprif_flag_to);
}

void mprif_mp4_from_core(const MPR::Mp4ContentInfo& core, Mp4ContentInfo* app) {
    std::memset(app, 0, sizeof *app);
    mprif_copy_mp4(core, app, mprif_flag_from);
}

void mprif_cam_from_core(const MPR::ContentCamInfo& core, ContentCamInfo* app) {
    std::memset(app, 0, sizeof *app);
    app->bDataValid = ConvFromMprBool(core.bDataValid);
    app->recDate = core.recDate;
    std::memcpy(app->mnfiHiData, core.mnfiHiData, sizeof app->mnfiHiData);
    const MPR::CamInfo& c = core.camInfo;
    CamInfo& a = app->camInfo;
#define MPRIF_CAM_PAIR(flag, value) \
    a.flag = ConvFromMprBool(c.flag);  \
    a.value = c.value
#define MPRIF_CAM_RATIO(flag, numer, denom) \
    MPRIF_CAM_PAIR(flag, numer);            \
    a.denom = c.denom
    MPRIF_CAM_RATIO(bFNumberValid, FNumberNumer, FNumberDenom);
    MPRIF_CAM_RATIO(bExposureTimeValid, exposureTimeNumer, exposureTimeDenom);
    MPRIF_CAM_PAIR(bExposureProgramValid, exposureProgram);
    MPRIF_CAM_RATIO(bExposureBiasValueValid, exposureBiasValueNumer, exposureBiasValueDenom);
    MPRIF_CAM_RATIO(bMaxApertureValueValid, maxApertureValueNumer, maxApertureValueDenom);
    MPRIF_CAM_RATIO(bFocalLengthValid, focalLengthNumer, focalLengthDenom);
    MPRIF_CAM_PAIR(bFlashValid, flash);
    MPRIF_CAM_PAIR(bCustomRenderedValid, customRendered);
    MPRIF_CAM_PAIR(bWhiteBalanceValid, whiteBalance);
    MPRIF_CAM_PAIR(bSceneCaptureTypeValid, sceneCaptureType);
    MPRIF_CAM_RATIO(bSubjectDistanceValid, subjectDistanceNumer, subjectDistanceDenom);
    MPRIF_CAM_RATIO(bEZoomRatioValid, eZoomRatioNumer, eZoomRatioDenom);
    MPRIF_CAM_PAIR(bLightSourceValid, lightSource);
    MPRIF_CAM_PAIR(bFocusModeValid, focusMode);
    MPRIF_CAM_PAIR(bImageStabilizerValid, imageStabilizer);
    MPRIF_CAM_PAIR(bAutoGainControlValid, autoGainControl);
    MPRIF_CAM_PAIR(bISOSpeedRatingsValid, ISOSpeedRatings);
#undef MPRIF_CAM_RATIO
#undef MPRIF_CAM_PAIR
}

void mprif_attrib_to_core(const DscContentAttrib& app, MPR::DscContentAttrib* core) {
    std::memset(core, 0, sizeof *core);
    core->dcfNumberInfo = app.dcfNumberInfo;
    core->contentCreationTime = app.contentCreationTime;
    core->burstShotInfo.burstShotGrpId = app.burstShotInfo.burstShotGrpId;
    core->burstShotInfo.isRepresentative = ConvToMprBool(app.burstShotInfo.isRepresentative);
}

void mprif_attrib_from_core(const MPR::DscContentAttrib& core, DscContentAttrib* app) {
    std::memset(app, 0, sizeof *app);
    app->dcfNumberInfo = core.dcfNumberInfo;
    app->contentCreationTime = core.contentCreationTime;
    app->burstShotInfo.burstShotGrpId = core.burstShotInfo.burstShotGrpId;
    app->burstShotInfo.isRepresentative = ConvFromMprBool(core.burstShotInfo.isRepresentative);
}

// ---- traces ------------------------------------------------------------------------------------

void mprif_put_time(const MonCtrl* ch, const char* label, const ContentTime& time) {
    if (ch == nullptr || !ch->GetEnable()) return;
    ch->PutTag();
    ch->PutStr(label);
    CWrapPutHex(ch, time.td);
    ch->PutSpace();
    CWrapPutDecRight(ch, 4, time.year);
    ch->PutChar('/');
    CWrapPutDecRight(ch, 2, time.month);
    ch->PutChar('/');
    CWrapPutDecRight(ch, 2, time.day);
    ch->PutSpace();
    CWrapPutDecRight(ch, 2, time.hour);
    ch->PutChar(':');
    CWrapPutDecRight(ch, 2, time.minute);
    ch->PutChar(':');
    CWrapPutDecRight(ch, 2, time.second);
    ch->PutCrLf();
}

void mprif_put_entry_id(const MonCtrl* ch, const char* heading, const MPR::EntryId& entryId) {
    CWrapPutText(ch, heading, true);
    CWrapPutHexParam(ch, "  entryType = ", entryId.entryType);
    CWrapPutHexParam(ch, "  groupId   = ", entryId.groupId);
    CWrapPutHexParam(ch, "  contentId = ", entryId.contentId);
}

void mprif_put_gps(const MonCtrl* ch, const char* heading, const GpsInfo& gps) {
    if (ch == nullptr || !ch->GetEnable()) return;
    CWrapPutText(ch, heading, true);
    CWrapPutBoolParam(ch, "   bVersionIdValid    = ", gps.bVersionIdValid);
    CWrapPutBytesParam(ch, "   versionId          = ", gps.versionId, 4);
    CWrapPutBoolParam(ch, "   bLatitudeValid     = ", gps.bLatitudeValid);
    CWrapPutHexParam(ch, "   latitudeRef        = ", gps.latitudeRef);
    mprif_put_rational_param(ch, "   latitude           = ", gps.latitude, 3, ',');
    CWrapPutBoolParam(ch, "   bLongitudeValid    = ", gps.bLongitudeValid);
    CWrapPutHexParam(ch, "   longitudeRef       = ", gps.longitudeRef);
    mprif_put_rational_param(ch, "   longitude          = ", gps.longitude, 3, ',');
    CWrapPutBoolParam(ch, "   bAltitudeValid     = ", gps.bAltitudeValid);
    CWrapPutHexParam(ch, "   altitudeRef        = ", gps.altitudeRef);
    mprif_put_rational_param(ch, "   altitude           = ", &gps.altitude, 1, ',');
    CWrapPutBoolParam(ch, "   bDateStampValid    = ", gps.bDateStampValid);
    ch->PutTag();
    ch->PutStr("   dateStamp          = ");
    CWrapPutDecRight(ch, 4, gps.dateStamp.year);
    ch->PutChar('/');
    CWrapPutDecRight(ch, 2, gps.dateStamp.month);
    ch->PutChar('/');
    CWrapPutDecRight(ch, 2, gps.dateStamp.day);
    ch->PutCrLf();
    CWrapPutBoolParam(ch, "   bTimeStampValid    = ", gps.bTimeStampValid);
    mprif_put_rational_param(ch, "   timeStamp          = ", gps.timeStamp, 3, ':');
    CWrapPutBoolParam(ch, "   bStatusValid       = ", gps.bStatusValid);
    CWrapPutHexParam(ch, "   status             = ", gps.status);
    CWrapPutBoolParam(ch, "   bMeasureModeValid  = ", gps.bMeasureModeValid);
    CWrapPutHexParam(ch, "   measureMode        = ", gps.measureMode);
    CWrapPutBoolParam(ch, "   bDopValid          = ", gps.bDopValid);
    mprif_put_rational_param(ch, "   dop                = ", &gps.dop, 1, ',');
    CWrapPutBoolParam(ch, "   bSpeedValid        = ", gps.bSpeedValid);
    CWrapPutHexParam(ch, "   speedRef           = ", gps.speedRef);
    mprif_put_rational_param(ch, "   speed              = ", &gps.speed, 1, ',');
    CWrapPutBoolParam(ch, "   bTrackValid        = ", gps.bTrackValid);
    CWrapPutHexParam(ch, "   trackRef           = ", gps.trackRef);
    mprif_put_rational_param(ch, "   track              = ", &gps.track, 1, ',');
    CWrapPutBoolParam(ch, "   bImgDirectionValid = ", gps.bImgDirectionValid);
    CWrapPutHexParam(ch, "   imgDirectionRef    = ", gps.imgDirectionRef);
    mprif_put_rational_param(ch, "   imgDirection       = ", &gps.imgDirection, 1, ',');
    CWrapPutBoolParam(ch, "   bMapDatumValid     = ", gps.bMapDatumValid);
    char datum[MPR::kMapDatumLength + 1] = {};
    std::memcpy(datum, gps.mapDatum, MPR::kMapDatumLength);
    CWrapPutStrParam(ch, "   mapDatum           = ", datum);
}

void mprif_put_mp4(const MonCtrl* ch, const char* heading, const Mp4ContentInfo& info) {
    if (ch == nullptr || !ch->GetEnable()) return;
    CWrapPutText(ch, heading, true);
    CWrapPutBoolParam(ch, "  bValid             = ", info.bValid);
    CWrapPutBoolParam(ch, "  bIsCompatibleBrand = ", info.bIsCompatibleBrand);
    CWrapPutBoolParam(ch, "  bIsSelfRecord      = ", info.bIsSelfRecord);
    CWrapPutHexParam(ch, "  videoProfileInfo.codecType = ", info.videoProfileInfo.codecType);
    CWrapPutHexParam(ch, "  audioProfileInfo.codecType = ", info.audioProfileInfo.codecType);
    CWrapPutBoolParam(ch, "  bIsTimeValid       = ", info.bIsTimeValid);
    mprif_put_time(ch, "  contentCreationTime     = ", info.contentTimeInfo.contentCreationTime);
    mprif_put_time(ch, "  contentModificationTime = ", info.contentTimeInfo.contentModificationTime);
    CWrapPutDecParam(ch, "  durationTime       = ", info.durationTime);
}

namespace {

void mprif_put_list_label(const MonCtrl* ch, const char* label, UInt32 index, const char* tail) {
    ch->PutTag();
    ch->PutStr(label);
    ch->PutStr("[");
    ch->PutDec(index);
    ch->PutStr(tail);
}

template <typename Put>
void mprif_for_listed(UInt32 count, bool all, Put put) {
    if (count == 0) return;
    if (all) {
        for (UInt32 i = 0; i < count; ++i) put(i);
        return;
    }
    put(0);
    if (count > 1) put(count - 1);
}

}  // namespace

void mprif_put_id_list(const MonCtrl* ch, const char* label, const UInt32* ids, UInt32 count, bool all) {
    if (ch == nullptr || !ch->GetEnable() || ids == nullptr) return;
    mprif_for_listed(count, all, [&](UInt32 i) {
        mprif_put_list_label(ch, label, i, "] = ");
        CWrapPutHex(ch, ids[i]);
        ch->PutCrLf();
    });
}

void mprif_put_entry_list(const MonCtrl* ch, const char* label, const MPR::EntryId* ids, UInt32 count, bool all) {
    if (ch == nullptr || !ch->GetEnable() || ids == nullptr) return;
    mprif_for_listed(count, all, [&](UInt32 i) {
        mprif_put_list_label(ch, label, i, "].");
        ch->PutCrLf();
        CWrapPutHexParam(ch, "  entryType = ", ids[i].entryType);
        CWrapPutHexParam(ch, "  groupId   = ", ids[i].groupId);
        CWrapPutHexParam(ch, "  contentId = ", ids[i].contentId);
    });
}

void mprif_put_dcf_list(const MonCtrl* ch, const char* label, const MPR::DcfNumberInfo* list, UInt32 count,
                        bool all) {
    if (ch == nullptr || !ch->GetEnable() || list == nullptr) return;
    mprif_for_listed(count, all, [&](UInt32 i) {
        mprif_put_list_label(ch, label, i, "].");
        ch->PutCrLf();
        CWrapPutHexParam(ch, "  type      = ", list[i].type);
        CWrapPutHexParam(ch, "  dcfNumber = ", list[i].dcfNumber);
    });
}
