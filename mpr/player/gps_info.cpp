#include "mpr/player/gps_info.h"

#include <cstring>

#include "mpr/utils/mon_ctrl.h"

namespace {

// One walk over the fields of both records, in the packed record's order: `copy` is handed
// each pair (application field, packed field) and copies it one way.
template <typename AppRecord, typename PubRecord, typename Copy>
void gps_walk(AppRecord& app, PubRecord& pub, Copy copy) {
    copy.flag(app.bVersionIdValid, pub.bVersionIdValid);
    copy.flag(app.bLatitudeValid, pub.bLatitudeValid);
    copy.flag(app.bLongitudeValid, pub.bLongitudeValid);
    copy.flag(app.bAltitudeValid, pub.bAltitudeValid);
    copy.flag(app.bDateStampValid, pub.bDateStampValid);
    copy.flag(app.bTimeStampValid, pub.bTimeStampValid);
    copy.flag(app.bStatusValid, pub.bStatusValid);
    copy.flag(app.bMeasureModeValid, pub.bMeasureModeValid);
    copy.flag(app.bDopValid, pub.bDopValid);
    copy.flag(app.bSpeedValid, pub.bSpeedValid);
    copy.flag(app.bTrackValid, pub.bTrackValid);
    copy.flag(app.bImgDirectionValid, pub.bImgDirectionValid);
    copy.flag(app.bMapDatumValid, pub.bMapDatumValid);
    for (int i = 0; i < 4; ++i) copy.byte(app.versionId[i], pub.bVersionId[i]);
    copy.ref(app.latitudeRef, pub.latitudeRef, 1);
    for (int i = 0; i < 3; ++i) copy.rational(app.latitude[i], pub.latitude[i]);
    copy.ref(app.longitudeRef, pub.longitudeRef, 1);
    for (int i = 0; i < 3; ++i) copy.rational(app.longitude[i], pub.longitude[i]);
    copy.ref(app.altitudeRef, pub.altitudeRef, 1);
    copy.rational(app.altitude, pub.altitude);
    copy.date(app.dateStamp, pub.dateStamp);
    for (int i = 0; i < 3; ++i) copy.rational(app.timeStamp[i], pub.timeStamp[i]);
    copy.ref(app.status, pub.status, 1);
    copy.ref(app.measureMode, pub.measureMode, 1);
    copy.rational(app.dop, pub.dop);
    copy.ref(app.speedRef, pub.speed_ref, 2);
    copy.rational(app.speed, pub.speed);
    copy.ref(app.trackRef, pub.track_ref, 1);
    copy.rational(app.track, pub.track);
    copy.ref(app.imgDirectionRef, pub.imgDirectionRef, 1);
    copy.rational(app.imgDirection, pub.imgDirection);
    for (UInt32 i = 0; i < MPR::kMapDatumLength; ++i) copy.byte(app.mapDatum[i], pub.mapDatum[i]);
}

// A reference word is copied only when it is one of its values (0 to `limit`).
struct GpsToApp {
    void flag(UInt8& app, bool pub) const { app = pub ? 1 : 0; }
    template <typename T>
    void byte(T& app, T pub) const { app = pub; }
    void ref(UInt32& app, UInt32 pub, UInt32 limit) const {
        if (pub <= limit) app = pub;
    }
    void rational(MPR::Rational& app, const PubGps::Rational& pub) const { app = {pub.numerator, pub.denominator}; }
    void date(MPR::DateStamp& app, const decltype(PubGps::GpsInfo::dateStamp)& pub) const {
        app = {pub.year, pub.month, pub.day};
    }
};

struct GpsToPub {
    void flag(UInt8 app, bool& pub) const { pub = app != 0; }
    template <typename T>
    void byte(T app, T& pub) const { pub = app; }
    void ref(UInt32 app, UInt32& pub, UInt32 limit) const {
        if (app <= limit) pub = app;
    }
    void rational(const MPR::Rational& app, PubGps::Rational& pub) const { pub = {app.numer, app.denom}; }
    void date(const MPR::DateStamp& app, decltype(PubGps::GpsInfo::dateStamp)& pub) const {
        pub.year = app.year;
        pub.month = app.month;
        pub.day = app.day;
    }
};

// A walk that sets the validity flags of both records false and leaves every value.
struct GpsClearFlags {
    void flag(UInt8& app, bool& pub) const {
        app = 0;
        pub = false;
    }
    template <typename A, typename P>
    void byte(A&, P&) const {}
    template <typename A, typename P>
    void ref(A&, P&, UInt32) const {}
    template <typename A, typename P>
    void rational(A&, P&) const {}
    template <typename A, typename P>
    void date(A&, P&) const {}
};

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
    gps_walk(*destination, source, GpsToApp{});
    return 0;
}

UInt32 ConvertToPubGps(const MPR::GpsInfo& source, PubGps::GpsInfo* destination) {
    if (destination == nullptr) return 0;
    gps_walk(source, *destination, GpsToPub{});
    return 0;
}

UInt32 ClearGpsInfo(MPR::GpsInfo* info) {
    if (info == nullptr) return 0;
    PubGps::GpsInfo scratch{};
    gps_walk(*info, scratch, GpsClearFlags{});
    return 0;
}

void ClearPubGpsInfo(PubGps::GpsInfo* info) {
    if (info == nullptr) return;
    MPR::GpsInfo scratch{};
    gps_walk(scratch, *info, GpsClearFlags{});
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
