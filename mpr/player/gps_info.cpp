#include "mpr/player/gps_info.h"

#include <cstring>

#include "mpr/utils/mon_ctrl.h"

namespace {

void gps_ref(UInt32 source, UInt32* destination, UInt32 limit) {
    if (source <= limit) *destination = source;
}

// The fields both layouts share by name, a reference word kept only when it is in range.
template <typename Source, typename Destination>
void gps_copy_fields(const Source& source, Destination* destination) {
    std::memcpy(destination->versionId, source.versionId, sizeof destination->versionId);
    gps_ref(source.latitudeRef, &destination->latitudeRef, 1);
    std::memcpy(destination->latitude, source.latitude, sizeof destination->latitude);
    gps_ref(source.longitudeRef, &destination->longitudeRef, 1);
    std::memcpy(destination->longitude, source.longitude, sizeof destination->longitude);
    gps_ref(source.altitudeRef, &destination->altitudeRef, 1);
    destination->altitude = source.altitude;
    destination->dateStamp = source.dateStamp;
    std::memcpy(destination->timeStamp, source.timeStamp, sizeof destination->timeStamp);
    gps_ref(source.status, &destination->status, 1);
    gps_ref(source.measureMode, &destination->measureMode, 1);
    destination->dop = source.dop;
    gps_ref(source.speedRef, &destination->speedRef, 2);
    destination->speed = source.speed;
    gps_ref(source.trackRef, &destination->trackRef, 1);
    destination->track = source.track;
    gps_ref(source.imgDirectionRef, &destination->imgDirectionRef, 1);
    destination->imgDirection = source.imgDirection;
    std::memcpy(destination->mapDatum, source.mapDatum, sizeof destination->mapDatum);
}

struct GpsFlagRefs {
    UInt8* flags[PubGps::kValidCount];
};

GpsFlagRefs gps_flags(MPR::GpsInfo* info) {
    return {{&info->bVersionIdValid, &info->bLatitudeValid, &info->bLongitudeValid, &info->bAltitudeValid,
             &info->bDateStampValid, &info->bTimeStampValid, &info->bStatusValid, &info->bMeasureModeValid,
             &info->bDopValid, &info->bSpeedValid, &info->bTrackValid, &info->bImgDirectionValid,
             &info->bMapDatumValid}};
}

void gps_rational(const MonCtrl& ch, const MPR::Rational& value) {
    ch.PutDec(value.numer);
    ch.PutStr("/");
    ch.PutDec(value.denom);
    ch.PutStr(" ");
}

void gps_line(const MonCtrl& ch, const char* label, UInt8 valid) {
    ch.PutStr(label);
    ch.PutDec(valid);
    ch.PutStr(" ");
}

const char* gps_name(UInt32 value, const char* zero, const char* one, const char* two = nullptr) {
    if (value == 0) return zero;
    if (value == 1) return one;
    if (value == 2 && two != nullptr) return two;
    return "UNKNOWN";
}

}  // namespace

UInt32 ConvertFromPubGps(const PubGps::GpsInfo& source, MPR::GpsInfo* destination) {
    if (destination == nullptr) return 0;
    GpsFlagRefs flags = gps_flags(destination);
    for (UInt32 i = 0; i < PubGps::kValidCount; ++i) *flags.flags[i] = source.valid[i];
    gps_copy_fields(source, destination);
    return 0;
}

UInt32 ConvertToPubGps(const MPR::GpsInfo& source, PubGps::GpsInfo* destination) {
    if (destination == nullptr) return 0;
    MPR::GpsInfo copy = source;
    GpsFlagRefs flags = gps_flags(&copy);
    for (UInt32 i = 0; i < PubGps::kValidCount; ++i) destination->valid[i] = *flags.flags[i];
    gps_copy_fields(source, destination);
    return 0;
}

UInt32 ClearGpsInfo(MPR::GpsInfo* info) {
    if (info == nullptr) return 0;
    GpsFlagRefs flags = gps_flags(info);
    for (UInt8* flag : flags.flags) *flag = 0;
    return 0;
}

void ClearPubGpsInfo(PubGps::GpsInfo* info) {
    if (info != nullptr) std::memset(info->valid, 0, sizeof info->valid);
}

UInt32 GpsKindToCode(UInt32 kind) {
    switch (kind) {
    case 0: return 0x12;
    case 1: return 0x11;
    case 2: return 0x10;
    default: return kind >= 3 && kind <= 7 ? 0x10 + kind : 0xFF00;
    }
}

void PrintGpsInfo(const MPR::GpsInfo& info, const MonCtrl& ch, bool enable) {
    if (!enable) return;
    ch.PutStrLn("MPR::GpsInfo");
    gps_line(ch, " bVersionIdValid    ", info.bVersionIdValid);
    if (info.bVersionIdValid) {
        for (UInt8 byte : info.versionId) ch.PutDecSp(byte);
    }
    ch.PutCrLf();
    gps_line(ch, " bLatitudeValid     ", info.bLatitudeValid);
    if (info.bLatitudeValid) {
        ch.PutStrSp(gps_name(info.latitudeRef, "LATITUDE_REF_N", "LATITUDE_REF_S"));
        for (const MPR::Rational& r : info.latitude) gps_rational(ch, r);
    }
    ch.PutCrLf();
    gps_line(ch, " bLongitudeValid    ", info.bLongitudeValid);
    if (info.bLongitudeValid) {
        ch.PutStrSp(gps_name(info.longitudeRef, "LONGITUDE_REF_E", "LONGITUDE_REF_W"));
        for (const MPR::Rational& r : info.longitude) gps_rational(ch, r);
    }
    ch.PutCrLf();
    gps_line(ch, " bAltitudeValid     ", info.bAltitudeValid);
    if (info.bAltitudeValid) {
        ch.PutStrSp(gps_name(info.altitudeRef, "ABOVE_SEA", "BELOW_SEA"));
        gps_rational(ch, info.altitude);
    }
    ch.PutCrLf();
    gps_line(ch, " bDateStampValid    ", info.bDateStampValid);
    if (info.bDateStampValid) {
        ch.PutDecSp(info.dateStamp.year);
        ch.PutDecSp(info.dateStamp.month);
        ch.PutDec(info.dateStamp.day);
    }
    ch.PutCrLf();
    gps_line(ch, " bTimeStampValid    ", info.bTimeStampValid);
    if (info.bTimeStampValid) {
        for (const MPR::Rational& r : info.timeStamp) gps_rational(ch, r);
    }
    ch.PutCrLf();
    gps_line(ch, " bStatusValid       ", info.bStatusValid);
    if (info.bStatusValid) ch.PutStr(gps_name(info.status, "GPS_STATUS_A", "GPS_STATUS_V"));
    ch.PutCrLf();
    gps_line(ch, " bMeasureModeValid  ", info.bMeasureModeValid);
    if (info.bMeasureModeValid) ch.PutStr(info.measureMode == 1 ? "GPS_MEASURE_MODE_3" : "GPS_MEASURE_MODE_2");
    ch.PutCrLf();
    gps_line(ch, " bDopValid          ", info.bDopValid);
    if (info.bDopValid) gps_rational(ch, info.dop);
    ch.PutCrLf();
    gps_line(ch, " bSpeedValid        ", info.bSpeedValid);
    if (info.bSpeedValid) {
        ch.PutStrSp(gps_name(info.speedRef, "SPEED_REF_K", "SPEED_REF_M", "SPEED_REF_N"));
        gps_rational(ch, info.speed);
    }
    ch.PutCrLf();
    gps_line(ch, " bTrackValid        ", info.bTrackValid);
    if (info.bTrackValid) {
        ch.PutStrSp(gps_name(info.trackRef, "TRACK_REF_T", "TRACK_REF_M"));
        gps_rational(ch, info.track);
    }
    ch.PutCrLf();
    gps_line(ch, " bImgDirectionValid ", info.bImgDirectionValid);
    if (info.bImgDirectionValid) {
        ch.PutStrSp(gps_name(info.imgDirectionRef, "IMG_DIRECTION_REF_T", "IMG_DIRECTION_REF_M"));
        gps_rational(ch, info.imgDirection);
    }
    ch.PutCrLf();
    gps_line(ch, " bMapDatumValid     ", info.bMapDatumValid);
    if (info.bMapDatumValid) {
        char datum[MPR::kMapDatumLength + 1] = {};
        std::memcpy(datum, info.mapDatum, MPR::kMapDatumLength);
        ch.PutStr(datum);
    }
    ch.PutCrLf();
}
