#include "mpr/etc/etc_mon_lib.h"

#include <cstdint>
#include <cstring>

#include "mpr/utils/byte_order.h"
#include "mpr/utils/mon_lib.h"

bool EtcMonLib::m_filterFlag[kFilterNum] = {};
UInt32 EtcMonLib::m_debugFlag[kTraceIdNum] = {};

namespace etc_mon_lib {
const char* const kNames[EtcMonLib::kTraceIdNum] = {"BASETC", "MPETC ", "APETC ", "MRETC ", nullptr, "ETCHMS", "ETCRSM",
                                                    "ETCARI", "OTHERS", "ETCMDV", "SEQEVT", "ETCGPS", "ETCMRK"};
const char* const kManagerEvents[EtcMonLib::kManagerEventNum] = {"Construct",         "Destruct",
                                                                 "Set Resume Point",  "Get Resume Point",
                                                                 "Set Rec HMS",       "Recording Limit Time"};

void Put(const char* text) { MonLib::PutStr(text); }

void PutU64(UInt64 v) { EtcMonLib::PutDec64(v); }

void PutSigned(Int32 v) {
    if (v < 0) {
        MonLib::PutChar('-');
        MonLib::PutDec(0u - static_cast<UInt32>(v));
    } else {
        MonLib::PutDec(static_cast<UInt32>(v));
    }
}

void PutUndefined(UInt32 v) { EtcMonLib::PutUndefined(v); }

void PutAddress(const void* p) { MonLib::PutHex(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(p))); }

void PutRational(const PubGps::Rational& r) {
    MonLib::PutDec(r.numerator);
    Put("/");
    MonLib::PutDec(r.denominator);
}

// An enumeration as "[" value + 1 "." name "]".
void PutEnum(UInt32 value, const char* const* names, UInt32 count) {
    Put("[");
    MonLib::PutDec(value + 1);
    Put(".");
    if (value < count) Put(names[value]);
    else PutUndefined(value);
    Put("]");
}

// One field of a reading: its label, then the value or "Invalid".
bool Field(const char* label, bool valid) {
    Put("  : ");
    Put(label);
    Put(valid ? " = " : " Invalid\r\n");
    return valid;
}

Int32 Read32(const UInt8* at) { return static_cast<Int32>(ByteOrder_ReadLE32(at)); }
UInt32 Read16(const UInt8* at) { return ByteOrder_ReadLE16(at); }

void PutNamedValue(const char* label, Int32 value, const char* const* names, UInt32 count) {
    Put(label);
    PutSigned(value);
    if (value >= 0 && static_cast<UInt32>(value) < count) {
        Put(" (");
        Put(names[value]);
        Put(")");
    }
    Put("\r\n");
}

void PutPair(const char* label, const UInt8* at) {
    Put(label);
    MonLib::PutDec(Read16(at));
    Put("/");
    MonLib::PutDec(Read16(at + 2));
    Put("\r\n");
}
}  // namespace etc_mon_lib

void EtcMonLib::PutDec64(UInt64 v) {
    char digits[21];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    char text[21];
    for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
    text[n] = '\0';
    MonLib::PutStr(text);
}

void EtcMonLib::PutUndefined(UInt32 v) {
    MonLib::PutStr("Undefined (");
    MonLib::PutHex(8, v);
    MonLib::PutStr("h)");
}

void EtcMonLib::Head(int id) {
    MonLib::PutStr("[");
    if (id >= 0 && id < kTraceIdNum && etc_mon_lib::kNames[id] != nullptr) MonLib::PutStr(etc_mon_lib::kNames[id]);
    else etc_mon_lib::PutUndefined(static_cast<UInt32>(id));
    MonLib::PutStr("]");
}

void EtcMonLib::DebugHead(int id, int enable) {
    if (enable != 1) return;
    Head(id);
    MonLib::PutStr("[Debug] ");
}

bool EtcMonLib::IsDebugOn(int id) {
    return id >= 0 && id < kTraceIdNum && m_filterFlag[kDebug] && m_debugFlag[id] != 0;
}

void EtcMonLib::EventTrace(int id, UInt32 event) {
    if (!m_filterFlag[kEvent]) return;
    Head(id);
    MonLib::PutStr("[Event] ");
    if (event < kManagerEventNum) MonLib::PutStr(etc_mon_lib::kManagerEvents[event]);
    else etc_mon_lib::PutUndefined(event);
    MonLib::PutCrLf();
}

void EtcMonLib::CallbackTrace(UInt32 event, const void* owner, const void* caller, const void* data, UInt32 size) {
    using namespace etc_mon_lib;
    if (!m_filterFlag[kEvent]) return;
    Head(kBase);
    Put("[Callback] ");
    MonLib::PutHex(8, event);
    Put("h (");
    PutAddress(owner);
    Put("h <- ");
    PutAddress(caller);
    Put("h )\r\n");
    if (!IsDebugOn(kBase) || data == nullptr || size == 0) return;
    const UInt8* bytes = static_cast<const UInt8*>(data);
    for (UInt32 i = 0; i < size; ++i) {
        if (i % 16 == 0) {
            if (i != 0) MonLib::PutCrLf();
            DebugHead(kBase, 1);
        }
        MonLib::PutHex(2, bytes[i]);
        MonLib::PutChar(' ');
    }
    MonLib::PutCrLf();
}

void EtcMonLib::PrintMarkingList(const char* caller, const PubMarking::MarkingInfo* list, UInt32 count, UInt32 lost) {
    using namespace etc_mon_lib;
    if (!IsDebugOn(kMark)) return;
    DebugHead(kMark, 1);
    Put("[MARK] Print PubMarking::MarkingInfo List\r\n  CallFunc:");
    Put(caller);
    Put("\r\n  LostCount:");
    MonLib::PutDec(lost);
    MonLib::PutCrLf();
    for (UInt32 i = 0; list != nullptr && i < count; ++i) {
        Put("  ");
        MonLib::PutDec(i);
        Put(": Factor[");
        MonLib::PutDec(list[i].factor);
        if (list[i].factor == PubMarking::MARKING_FACTOR_USER) {
            Put(".MARKING_FACTOR_USER  ] ");
        } else if (list[i].factor == PubMarking::MARKING_FACTOR_SYSTEM) {
            Put(".MARKING_FACTOR_SYSTEM] ");
        } else {
            Put(".");
            PutUndefined(list[i].factor);
            Put("] ");
        }
        Put("Time=");
        PutU64(list[i].time);
        Put("(@90KHZ)\r\n");
    }
}

void EtcMonLib::PrintGpsList(const char* caller, const PubGps::GpsInfoWithTime* list, UInt32 count, UInt32 tableId,
                             UInt32 lost) {
    using namespace etc_mon_lib;
    if (!IsDebugOn(kGps)) return;
    DebugHead(kGps, 1);
    Put("[GPS] Print PubGps::GpsInfoWithTime List\r\n  CallApi:");
    Put(caller);
    MonLib::PutCrLf();
    if (lost != 0) {
        if (tableId <= 1) {
            Put("  GpsInfoTbl:Main");
        } else {
            Put("  GpsInfoTbl:Sub");
            MonLib::PutDec(tableId - 2);
        }
        Put(" LostCount:");
        MonLib::PutDec(lost);
        MonLib::PutCrLf();
    }
    for (UInt32 i = 0; list != nullptr && i < count; ++i) {
        const PubGps::GpsInfo& g = list[i].info;
        Put("  ");
        MonLib::PutDec(i);
        Put(": Time=");
        PutU64(list[i].time);
        Put("(@90KHZ) ");
        if (!g.bTimeStampValid) {
            Put("  : TimeStamp Invalid\r\n");
            continue;
        }
        Put("TimeStamp=");
        PutRational(g.timeStamp[0]);
        Put(" ");
        PutRational(g.timeStamp[1]);
        Put(" ");
        PutRational(g.timeStamp[2]);
        MonLib::PutCrLf();
    }
}

void EtcMonLib::PrintRcvAll(const UInt8 r[kRcvAllBytes]) {
    using namespace etc_mon_lib;
    if (!IsDebugOn(kGps)) return;
    static const char* const kRcvSts[] = {"GPS_RCV_STS_NO", "GPS_RCV_STS_GPS", "GPS_RCV_STS_DGPS"};
    static const char* const kMode[] = {"2D", "3D"};
    static const char* const kSpeedUnit[] = {"GPS_SPEED_UNIT_K", "GPS_SPEED_UNIT_M", "GPS_SPEED_UNIT_N"};
    static const char* const kTrackDir[] = {"GPS_TRACK_DIR_T", "GPS_TRACK_DIR_M"};
    static const char* const kBool[] = {"FALSE", "TRUE"};
    DebugHead(kGps, 1);
    Put("[GPS] Print GPS_ST_RCV_ALL\r\n");
    PutNamedValue("  valid            : ", Read32(r + 0), kBool, 2);
    PutNamedValue("  holdValid        : ", Read32(r + 4), kBool, 2);
    PutNamedValue("  utc_valid        : ", Read32(r + 8), kBool, 2);
    PutNamedValue("  rcv_sts          : ", Read32(r + 12), kRcvSts, 3);
    PutNamedValue("  latude           : ", Read32(r + 16), nullptr, 0);
    PutNamedValue("  lgtude           : ", Read32(r + 20), nullptr, 0);
    PutNamedValue("  altude           : ", Read32(r + 24), nullptr, 0);
    PutNamedValue("  measurement mode : ", Read32(r + 28), kMode, 2);
    PutPair("  hdop             : ", r + 32);
    PutNamedValue("  speed_unit       : ", Read32(r + 36), kSpeedUnit, 3);
    PutPair("  speed            : ", r + 40);
    PutNamedValue("  track_dir        : ", Read32(r + 44), kTrackDir, 2);
    PutPair("  track            : ", r + 48);
    Put("  Date             : ");
    MonLib::PutDec(Read16(r + 174));
    Put("/");
    MonLib::PutDec(r[176]);
    Put("/");
    MonLib::PutDec(r[177]);
    Put(" ");
    MonLib::PutDec(r[178]);
    Put(":");
    MonLib::PutDec(r[179]);
    Put(":");
    MonLib::PutDec(Read16(r + 180));
    Put("/1000\r\n");
}

void EtcMonLib::PrintGpsInfo(const PubGps::GpsInfo& g, UInt64 time) {
    using namespace etc_mon_lib;
    if (!IsDebugOn(kGps)) return;
    static const char* const kLatitude[] = {"LATITUDE_REF_N", "LATITUDE_REF_S"};
    static const char* const kLongitude[] = {"LONGITUDE_REF_E", "LONGITUDE_REF_W"};
    static const char* const kAltitude[] = {"ALTITUDE_REF_ABOVE_SEA_LEVEL", "ALTITUDE_REF_BELOW_SEA_LEVEL"};
    static const char* const kStatus[] = {"GPS_STATUS_A", "GPS_STATUS_V"};
    static const char* const kMeasure[] = {"GPS_MEASURE_MODE_2", "GPS_MEASURE_MODE_3"};
    static const char* const kSpeed[] = {"SPEED_REF_K", "SPEED_REF_M", "SPEED_REF_N"};
    static const char* const kTrack[] = {"TRACK_REF_T", "TRACK_REF_M"};
    static const char* const kImg[] = {"IMG_DIRECTION_REF_T", "IMG_DIRECTION_REF_M"};
    DebugHead(kGps, 1);
    Put("[GPS] Print PubGps::GpsInfo\r\n  : GpsInfo Time =");
    PutU64(time);
    Put("(@90KHZ)\r\n");
    const bool any = g.bVersionIdValid || g.bLatitudeValid || g.bLongitudeValid || g.bAltitudeValid ||
                     g.bDateStampValid || g.bTimeStampValid || g.bStatusValid || g.bMeasureModeValid || g.bDopValid ||
                     g.bSpeedValid || g.bTrackValid || g.bImgDirectionValid || g.bMapDatumValid;
    if (!any) {
        Put("  : GpsInfo All Invalid.\r\n");
        return;
    }
    if (Field("VersionId   ", g.bVersionIdValid)) {
        for (int i = 0; i < 4; ++i) {
            if (i != 0) Put(".");
            MonLib::PutDec(g.bVersionId[i]);
        }
        MonLib::PutCrLf();
    }
    if (Field("Latitude    ", g.bLatitudeValid)) {
        PutEnum(g.latitudeRef, kLatitude, 2);
        for (const PubGps::Rational& r : g.latitude) {
            Put(" ");
            PutRational(r);
        }
        MonLib::PutCrLf();
    }
    if (Field("Longitude   ", g.bLongitudeValid)) {
        PutEnum(g.longitudeRef, kLongitude, 2);
        for (const PubGps::Rational& r : g.longitude) {
            Put(" ");
            PutRational(r);
        }
        MonLib::PutCrLf();
    }
    if (Field("Altitude    ", g.bAltitudeValid)) {
        PutEnum(g.altitudeRef, kAltitude, 2);
        Put(" ");
        PutRational(g.altitude);
        MonLib::PutCrLf();
    }
    if (Field("DateStamp   ", g.bDateStampValid)) {
        MonLib::PutDec(g.dateStamp.year);
        Put("/");
        MonLib::PutDec(g.dateStamp.month);
        Put("/");
        MonLib::PutDec(g.dateStamp.day);
        MonLib::PutCrLf();
    }
    if (Field("TimeStamp   ", g.bTimeStampValid)) {
        for (int i = 0; i < 3; ++i) {
            if (i != 0) Put(" ");
            PutRational(g.timeStamp[i]);
        }
        MonLib::PutCrLf();
    }
    if (Field("Status      ", g.bStatusValid)) {
        PutEnum(g.status, kStatus, 2);
        MonLib::PutCrLf();
    }
    if (Field("MeasureMode ", g.bMeasureModeValid)) {
        PutEnum(g.measureMode, kMeasure, 2);
        MonLib::PutCrLf();
    }
    if (Field("Dop         ", g.bDopValid)) {
        PutRational(g.dop);
        MonLib::PutCrLf();
    }
    if (Field("Speed       ", g.bSpeedValid)) {
        PutEnum(g.speed_ref, kSpeed, 3);
        Put(" ");
        PutRational(g.speed);
        MonLib::PutCrLf();
    }
    if (Field("Track       ", g.bTrackValid)) {
        PutEnum(g.track_ref, kTrack, 2);
        Put(" ");
        PutRational(g.track);
        MonLib::PutCrLf();
    }
    if (Field("ImgDirection", g.bImgDirectionValid)) {
        PutEnum(g.imgDirectionRef, kImg, 2);
        Put(" ");
        PutRational(g.imgDirection);
        MonLib::PutCrLf();
    }
    if (Field("MapDatum    ", g.bMapDatumValid)) {
        char text[sizeof g.mapDatum + 1] = {};
        std::memcpy(text, g.mapDatum, sizeof g.mapDatum);
        Put(text);
        MonLib::PutCrLf();
    }
}
