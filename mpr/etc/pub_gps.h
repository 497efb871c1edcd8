// The GPS readings and highlight marks of a recording as the writers store them and
// playback reads them back.
#pragma once

#include <cstddef>

#include "mpr/utils/mpr_types.h"

namespace PubGps {

struct Rational {
    UInt16 numerator;
    UInt16 denominator;
};

enum LatitudeRef : UInt32 { LATITUDE_REF_N = 0, LATITUDE_REF_S = 1 };
enum LongitudeRef : UInt32 { LONGITUDE_REF_E = 0, LONGITUDE_REF_W = 1 };
enum AltitudeRef : UInt32 { ALTITUDE_REF_ABOVE_SEA_LEVEL = 0, ALTITUDE_REF_BELOW_SEA_LEVEL = 1 };
enum Status : UInt32 { GPS_STATUS_A = 0, GPS_STATUS_V = 1 };
enum MeasureMode : UInt32 { GPS_MEASURE_MODE_2 = 0, GPS_MEASURE_MODE_3 = 1 };
enum SpeedRef : UInt32 { SPEED_REF_K = 0, SPEED_REF_M = 1, SPEED_REF_N = 2 };
enum TrackRef : UInt32 { TRACK_REF_T = 0, TRACK_REF_M = 1 };
enum ImgDirectionRef : UInt32 { IMG_DIRECTION_REF_T = 0, IMG_DIRECTION_REF_M = 1 };

// One reading in the form of the Exif GPS attributes; a field counts only while its flag
// is set.
struct GpsInfo {
    bool bVersionIdValid, bLatitudeValid, bLongitudeValid, bAltitudeValid, bDateStampValid, bTimeStampValid,
        bStatusValid, bMeasureModeValid, bDopValid, bSpeedValid, bTrackValid, bImgDirectionValid, bMapDatumValid;
    UInt8 bVersionId[4];
    UInt32 latitudeRef;
    Rational latitude[3];
    UInt32 longitudeRef;
    Rational longitude[3];
    UInt32 altitudeRef;
    Rational altitude;
    struct {
        UInt16 year;
        UInt8 month, day;
    } dateStamp;
    Rational timeStamp[3];
    UInt32 status;
    UInt32 measureMode;
    Rational dop;
    UInt32 speed_ref;
    Rational speed;
    UInt32 track_ref;
    Rational track;
    UInt32 imgDirectionRef;
    Rational imgDirection;
    char mapDatum[12];
};

static_assert(sizeof(GpsInfo) == 124 && offsetof(GpsInfo, bVersionId) == 13 && offsetof(GpsInfo, latitudeRef) == 20 &&
                  offsetof(GpsInfo, dateStamp) == 60 && offsetof(GpsInfo, status) == 76 &&
                  offsetof(GpsInfo, speed_ref) == 88 && offsetof(GpsInfo, mapDatum) == 112,
              "the packed GPS record's layout");

struct GpsInfoWithTime {
    GpsInfo info;
    UInt64 time;  // recording time of the sample, 90 kHz ticks
};

}  // namespace PubGps

namespace PubMarking {

enum Factor : UInt32 { MARKING_FACTOR_USER = 1, MARKING_FACTOR_SYSTEM = 2 };

struct MarkingInfo {
    UInt64 time;  // recording time of the mark, 90 kHz ticks
    UInt32 factor;
    UInt32 reserved;
};

}  // namespace PubMarking
