// The movie playback's side paths: what the play-etc manager learns while the stream runs
// (play time, stream attributes, entry changes, the recording's camera information, xvYCC
// and GPS data) passed on to the player, and the console switches of their printing.
#include <cstring>

#include "mpr/player/gps_info.h"
#include "mpr/player/play_movie_cam.h"
#include "mpr/player/player.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_log.h"
#include "platform/bytes/byte_order.h"

namespace play_movie_cam_side {

constexpr const char* kSideHead = "[PlayMovieCam] : ";

void SideDbg(const char* text, bool on) {
    MonLib::PutStr(kSideHead, on);
    MonLib::PutStr(text, on);
}

void Field(const char* label, Int32 value, const char* name, bool on) {
    MonLib::PutStr(label, on);
    MonLib::PutDec(static_cast<UInt32>(value), on);
    MonLib::PutStr(name, on);
}

const char* AudioName(Int32 v) {
    static const char* const kNames[] = {".AC3", ".AC3_2CH", ".AC3_5.1CH", ".LinearPCM", ".AAC", ".AAC_1CH", ".AAC_2CH"};
    if (v >= 0 && v <= 6) return kNames[v];
    return v == 255 ? ".INVALID" : ".Undefined";
}
const char* VideoName(Int32 v) {
    static const char* const kNames[] = {".MPEG4", ".MPEG2", ".AVC"};
    if (v >= 0 && v <= 2) return kNames[v];
    return v == 255 ? ".INVALID" : ".Undefined";
}
const char* AspectName(Int32 v) {
    static const char* const kNames[] = {".4:3", ".16:9", ".HYBRID"};
    if (v >= 0 && v <= 2) return kNames[v];
    return v == 255 ? ".INVALID" : ".Undefined";
}
const char* QualityName(Int32 v) {
    static const char* const kNames[] = {".QUALITY_1(LP)", ".QUALITY_2(SP)", ".QUALITY_3(HQ)", ".QUALITY_4(HQ+)",
                                         ".QUALITY_5(XP)", ".QUALITY_6(FS)", ".QUALITY_7(FH)", ".QUALITY_8(FX)",
                                         ".QUALITY_9(Reserved)", ".QUALITY_10(Reserved)"};
    if (v >= 0 && v <= 9) return kNames[v];
    return v == 255 ? ".QUALITY_UNKNOWN(UNKNOWN)" : ".Undefined";
}

void Rational(const MPR::Rational& value, bool on) {
    MonLib::PutDec(value.numer, on);
    MonLib::PutStr("/", on);
    MonLib::PutDec(value.denom, on);
}

// "[1.<first>]" for 0, "[2.<second>]" for 1 (and "[3.<third>]" for 2 where there is one).
void Ref(UInt32 value, const char* first, const char* second, const char* third, const char* tail, bool on) {
    const char* name = value == 0 ? first : value == 1 ? second : value == 2 ? third : nullptr;
    MonLib::PutStr("[", on);
    if (name == nullptr) {
        MonLib::PutDec(value, on);
        MonLib::PutStr(".UNKNOWN", on);
    } else {
        MonLib::PutDec(value + 1, on);
        MonLib::PutStr(".", on);
        MonLib::PutStr(name, on);
    }
    MonLib::PutStr("]", on);
    MonLib::PutStr(tail, on);
}

void Invalid(const char* item, bool on) {
    MonLib::PutStr("  : ", on);
    MonLib::PutStr(item, on);
    MonLib::PutStr(" invalid\r\n", on);
}

void Dms(const MPR::Rational (&value)[3], bool on) {
    MonLib::PutStr(" degree:", on);
    Rational(value[0], on);
    MonLib::PutStr(" minute:", on);
    Rational(value[1], on);
    MonLib::PutStr(" second:", on);
    Rational(value[2], on);
    MonLib::PutStr("\r\n", on);
}



// The camera information items of the 148-byte record: each a validity byte, then its value
// (a rational of two words, a 16-bit value or a byte) at its own offset; "-" when not valid.
void PrintAriRecord(const UInt8* record, bool on) {
    MonLib::PutStr("  Event[ARI data set]\r\n  : Rec Date/Time   [", on);
    MonLib::PutDec(ByteOrder_ReadLE16(record + 2), on);
    MonLib::PutStr("/", on);
    MonLib::PutDec(ByteOrder_ReadLE16(record + 4), on);
    // Two 16-bit and two byte date fields, then three byte time fields.
    static constexpr const char* kBefore[5] = {"/", "/", " ", ":", ":"};
    for (UInt32 i = 0; i < 5; ++i) {
        MonLib::PutStr(kBefore[i], on);
        MonLib::PutDec(record[6 + i], on);
    }
    MonLib::PutStr("]\r\n  : MNFI data    [", on);
    for (UInt32 at = 12; at < 28; ++at) MonLib::PutHex(2, record[at], on);
    enum Kind { kRational, kHalf, kByte };
    const struct {
        const char* label;
        UInt32 valid;
        UInt32 value;
        Kind kind;
    } items[] = {{"]\r\n  : CamInfo : F Num.           [", 28, 32, kRational},
                 {"]\r\n  :         : ExposureTime     [", 40, 44, kRational},
                 {"]\r\n  :         : ExposureProgram  [", 52, 54, kHalf},
                 {"]\r\n  :         : MaxApertureValue [", 68, 72, kRational},
                 {"]\r\n  :         : FocalLength      [", 80, 84, kRational},
                 {"]\r\n  :         : Flash            [", 92, 94, kHalf},
                 {"]\r\n  :         : CustomRendered   [", 96, 98, kHalf},
                 {"]\r\n  :         : WhiteBalance     [", 100, 102, kHalf},
                 {"]\r\n  :         : SceneCaptureType [", 104, 106, kHalf},
                 {"]\r\n  :         : SubjectDistance  [", 108, 112, kRational},
                 {"]\r\n  :         : EZoomRatio       [", 120, 124, kRational},
                 {"]\r\n  :         : LightSource      [", 132, 134, kHalf},
                 {"]\r\n  :         : FocusMode        [", 136, 137, kByte},
                 {"]\r\n  :         : ImageStabilizer  [", 138, 139, kByte},
                 {"]\r\n  :         : AutoGainControl  [", 140, 141, kByte}};
    for (const auto& item : items) {
        MonLib::PutStr(item.label, on);
        if (record[item.valid] == 0) {
            MonLib::PutStr("-", on);
        } else if (item.kind == kRational) {
            MonLib::PutDec(ByteOrder_ReadLE32(record + item.value), on);
            MonLib::PutStr("/", on);
            MonLib::PutDec(ByteOrder_ReadLE32(record + item.value + 4), on);
        } else {
            MonLib::PutDec(item.kind == kHalf ? ByteOrder_ReadLE16(record + item.value) : record[item.value], on);
        }
    }
    MonLib::PutStr("]\r\n", on);
}

void PrintGpsRecord(const MPR::GpsInfo& g, bool on) {
    if (g.bVersionIdValid != 0) {
        MonLib::PutStr("  : Version ID [0x", on);
        for (UInt8 byte : g.versionId) MonLib::PutHex(2, byte, on);
        MonLib::PutStr("]\r\n", on);
    } else {
        Invalid("Version ID", on);
    }
    if (g.bLatitudeValid != 0) {
        MonLib::PutStr("  : Latitude ", on);
        Ref(g.latitudeRef, "LATITUDE_REF_N", "LATITUDE_REF_S", nullptr, "", on);
        Dms(g.latitude, on);
    } else {
        Invalid("Latitude", on);
    }
    if (g.bLongitudeValid != 0) {
        MonLib::PutStr("  : Longitude ", on);
        Ref(g.longitudeRef, "LONGITUDE_REF_E", "LONGITUDE_REF_W", nullptr, "", on);
        Dms(g.longitude, on);
    } else {
        Invalid("Longitude", on);
    }
    if (g.bAltitudeValid != 0) {
        MonLib::PutStr("  : Altitude ", on);
        Ref(g.altitudeRef, "ALTITUDE_REF_ABOVE_SEA_LEVEL", "ALTITUDE_REF_BELOW_SEA_LEVEL", nullptr, " ", on);
        Rational(g.altitude, on);
        MonLib::PutStr("\r\n", on);
    } else {
        Invalid("Altitude", on);
    }
    if (g.bDateStampValid != 0) {
        MonLib::PutStr("  : DateStamp ", on);
        MonLib::PutDec(g.dateStamp.year, on);
        MonLib::PutStr("/", on);
        MonLib::PutDec(g.dateStamp.month, on);
        MonLib::PutStr("/", on);
        MonLib::PutDec(g.dateStamp.day, on);
        MonLib::PutStr("\r\n", on);
    } else {
        Invalid("DateStamp", on);
    }
    if (g.bTimeStampValid != 0) {
        MonLib::PutStr("  : TimeStamp hour:", on);
        Rational(g.timeStamp[0], on);
        MonLib::PutStr(" minute:", on);
        Rational(g.timeStamp[1], on);
        MonLib::PutStr(" second:", on);
        Rational(g.timeStamp[2], on);
        MonLib::PutStr("\r\n", on);
    } else {
        Invalid("TimeStamp", on);
    }
    if (g.bStatusValid != 0) {
        MonLib::PutStr("  : Status ", on);
        Ref(g.status, "GPS_STATUS_A", "GPS_STATUS_V", nullptr, "\r\n", on);
    } else {
        Invalid("Status", on);
    }
    if (g.bMeasureModeValid != 0) {
        MonLib::PutStr("  : MeasureMode ", on);
        Ref(g.measureMode, "GPS_MEASURE_MODE_2", "GPS_MEASURE_MODE_3", nullptr, "\r\n", on);
    } else {
        Invalid("MeasureMode", on);
    }
    if (g.bDopValid != 0) {
        MonLib::PutStr("  : Dop ", on);
        Rational(g.dop, on);
        MonLib::PutStr("\r\n", on);
    } else {
        Invalid("Dop", on);
    }
    const struct {
        const char* label;
        const char* item;
        UInt8 valid;
        UInt32 ref;
        const char* names[3];
        const MPR::Rational* value;
    } refs[] = {{"  : Speed ", "Speed", g.bSpeedValid, g.speedRef, {"SPEED_REF_K", "SPEED_REF_M", "SPEED_REF_N"}, &g.speed},
                {"  : Track ", "Track", g.bTrackValid, g.trackRef, {"MPR::TRACK_REF_T", "MPR::TRACK_REF_M", nullptr},
                 &g.track},
                {"  : ImgDirection ", "ImgDirection", g.bImgDirectionValid, g.imgDirectionRef,
                 {"IMG_DIRECTION_REF_T", "IMG_DIRECTION_REF_M", nullptr}, &g.imgDirection}};
    for (const auto& row : refs) {
        if (row.valid == 0) {
            Invalid(row.item, on);
            continue;
        }
        MonLib::PutStr(row.label, on);
        Ref(row.ref, row.names[0], row.names[1], row.names[2], " ", on);
        Rational(*row.value, on);
        MonLib::PutStr("\r\n", on);
    }
    if (g.bMapDatumValid != 0) {
        char datum[MPR::kMapDatumLength + 1] = {};
        std::memcpy(datum, g.mapDatum, MPR::kMapDatumLength);
        MonLib::PutStr("  : MapDatum [", on);
        MonLib::PutStr(datum, on);
        MonLib::PutStr("]\r\n", on);
    } else {
        Invalid("MapDatum", on);
    }
}

}  // namespace play_movie_cam_side

namespace pmsd = play_movie_cam_side;

UInt32 PlayMovieCam::EventWord(UInt32 index) const { return ByteOrder_WordLE32(mp_eventData, m_eventDataSize, index); }

void PlayMovieCam::EventBytes(UInt32 offset, void* out, UInt32 size) const {
    std::memset(out, 0, size);
    if (mp_eventData == nullptr || offset >= m_eventDataSize) return;
    const UInt32 n = m_eventDataSize - offset < size ? m_eventDataSize - offset : size;
    std::memcpy(out, static_cast<const UInt8*>(mp_eventData) + offset, n);
}

bool PlayMovieCam::ProcSideEvent() {
    switch (m_eventId) {
    case IND_EtcChangeHMS:
        ProcEvChangeHMS();
        return true;
    case IND_EtcChangeVideoInfo:
        ProcEvChangeVideoInfo();
        return true;
    case IND_EtcChangeAudioInfo:
        ProcEvChangeAudioInfo();
        return true;
    case IND_EtcChangeEntryId:
        ProcEvChangeEntryId();
        return true;
    case IND_EtcChangeARIData:
        ProcEvChangeARIData();
        return true;
    case IND_EtcxvYCCDataUpdate:
        ProcEvxvYCCDataUpdate();
        return true;
    case IND_EtcGPSDataUpdate:
        ProcEvGPSDataUpdate();
        return true;
    default:
        return false;
    }
}

UInt32 PlayMovieCam::ProcEvChangeHMS() {
    if (mb_hmsLog) log::Put(kLogKind, kLogMain, 0x1815, 0, 0, 0);
    const UInt32 rateDenominator = EventWord(4);
    // A rate without its denominator gives no frame rate rather than a division by zero.
    const Int32 record[5] = {
        rateDenominator == 0 ? 0 : static_cast<Int32>(EventWord(5) * 100 / rateDenominator),
        static_cast<Int32>(EventWord(1)), static_cast<Int32>(EventWord(2)), static_cast<Int32>(EventWord(3)),
        static_cast<Int32>(EventWord(3))};
    if (mb_hmsLog) {
        const bool on = PlayerMcmd::DbgMsgFlag;
        MonLib::PutStr("  Event[Pb Time]\r\n", on);
        pmsd::Field("  : FramePerSrcX100   [", record[0], "]\r\n", on);
        pmsd::Field("  : PbTimeInTotal    [", record[1], "](frame)\r\n", on);
        pmsd::Field("  : PbTimeInContent   [", record[2], "](frame)\r\n", on);
        pmsd::Field("  : DurationOfTotal   [", record[3], "](frame)\r\n", on);
        pmsd::Field("  : DurationOfContent [", record[4], "](frame)\r\n", on);
    }
    SendMessage(CBID_MoviePbTime, record, sizeof(record), 0);
    if (mb_hmsLog) pmsd::SideDbg("EVENT : PB_TIME\r\n", PlayerMcmd::DbgMsgFlag);
    return 0;
}

void PlayMovieCam::ReportStreamAttribute() {
    const Int32 record[7] = {m_streamAttr[0], m_streamAttr[1], m_streamAttr[2], m_streamAttr[3],
                             m_streamAttr[4], m_streamAttr[5], m_quality};
    const bool on = PlayerMcmd::InfMsgFlag;
    MonLib::PutStr("  Event[Change Stream Attribute]\r\n", on);
    pmsd::Field("  : audioType   [", record[0], pmsd::AudioName(record[0]), on);
    pmsd::Field("]\r\n  : audioCh     [", record[1], "", on);
    pmsd::Field("]\r\n  : videoType   [", record[2], pmsd::VideoName(record[2]), on);
    pmsd::Field("]\r\n  : aspectInfo  [", record[3], pmsd::AspectName(record[3]), on);
    pmsd::Field("]\r\n  : xSize       [", record[4], "", on);
    pmsd::Field("]\r\n  : ySize       [", record[5], "", on);
    pmsd::Field("]\r\n  : quality     [", record[6], pmsd::QualityName(record[6]), on);
    MonLib::PutStr("]\r\n", on);
    SendMessage(CBID_ChangeStreamAttribute, record, sizeof(record), 0);
    pmsd::SideDbg("EVENT : CHANGE STREAM ATTRIBUTE\r\n", PlayerMcmd::DbgMsgFlag);
}

UInt32 PlayMovieCam::ProcEvChangeVideoInfo() {
    log::Put(kLogKind, kLogMain, 0x1825, 0, 0, 0);
    const UInt32 coding = EventWord(0);
    m_streamAttr[2] = coding == 0 ? 1 : coding == 1 ? 0 : coding == 2 ? 2 : 255;
    m_streamAttr[3] = EventWord(2) == 1 ? 1 : 0;
    m_streamAttr[4] = static_cast<Int32>(EventWord(3));
    m_streamAttr[5] = static_cast<Int32>(EventWord(4));
    const UInt32 quality = EventWord(5);
    m_quality = quality <= 7 ? static_cast<Int32>(7 - quality) : 255;
    ReportStreamAttribute();
    return 0;
}

UInt32 PlayMovieCam::ProcEvChangeAudioInfo() {
    log::Put(kLogKind, kLogMain, 0x1835, 0, 0, 0);
    const UInt32 coding = EventWord(0);
    m_streamAttr[0] = coding == 1 ? 3 : coding == 2 ? 4 : 0;
    const Int32 channels = static_cast<Int32>(EventWord(2));
    m_streamAttr[1] = channels == -1 ? 0 : channels;
    ReportStreamAttribute();
    return 0;
}

UInt32 PlayMovieCam::ProcEvChangeEntryId() {
    log::Put(kLogKind, kLogMain, 0x1845, 0, 0, 0);
    pmsd::SideDbg("EVENT : CHANGE ENTRY ID\r\n", PlayerMcmd::DbgMsgFlag);
    m_currentEntry = EntryId{EventWord(1), EventWord(2), EventWord(3)};
    mb_entryValid = true;
    UInt8 record[40] = {};
    std::memcpy(record, &m_currentEntry, 12);
    EventBytes(16, record + 12, 9);
    EventBytes(25, record + 21, 13);
    record[20] = 0;  // both names end within their fields
    record[33] = 0;
    UInt8 protect = 0;
    EventBytes(38, &protect, 1);
    const Int32 protectInfo = protect == 0 ? 1 : 0;
    std::memcpy(record + 36, &protectInfo, 4);
    const bool on = PlayerMcmd::InfMsgFlag;
    MonLib::PutStr("  Event[Change Entry ID]\r\n", on);
    PrintEntryId(m_currentEntry.category, m_currentEntry.groupId, m_currentEntry.contentId);
    MonLib::PutStr("  : dirName  ", on);
    MonLib::PutStr(reinterpret_cast<const char*>(record + 12), on);
    MonLib::PutStr("\r\n  : fileName ", on);
    MonLib::PutStr(reinterpret_cast<const char*>(record + 21), on);
    MonLib::PutStr(protectInfo == 1 ? "\r\n  : protectInfo [1.READ_WRITE]\r\n" : "\r\n  : protectInfo [0.READ_ONLY]\r\n",
                   on);
    SendMessage(CBID_ChangeEntryID, record, sizeof(record), 0);
    return 0;
}

UInt32 PlayMovieCam::ProcEvChangeARIData() {
    if (mb_ariDataLog) log::Put(kLogKind, kLogMain, 0x1855, 0, 0, 0);
    UInt8 record[148] = {};
    UInt8 valid = 0;
    EventBytes(0, &valid, 1);
    if (valid != 0) {
        EventBytes(2, m_ariDate, sizeof(m_ariDate));
        EventBytes(12, m_ariMnfi, sizeof(m_ariMnfi));
        EventBytes(28, m_ariCamInfo, sizeof(m_ariCamInfo));
        record[0] = 1;
        std::memcpy(record + 2, m_ariDate, sizeof(m_ariDate));
        std::memcpy(record + 12, m_ariMnfi, sizeof(m_ariMnfi));
        std::memcpy(record + 28, m_ariCamInfo, sizeof(m_ariCamInfo));
    }
    if (mb_ariDataLog) pmsd::PrintAriRecord(record, PlayerMcmd::DbgMsgFlag);
    SendMessage(CBID_MovieAriDataSet, record, sizeof(record), 0);
    if (mb_ariDataLog) pmsd::SideDbg("EVENT : ARI DATA\r\n", PlayerMcmd::DbgMsgFlag);
    return 0;
}

UInt32 PlayMovieCam::ProcEvxvYCCDataUpdate() {
    if (mb_xvYccDataLog) log::Put(kLogKind, kLogMain, 0x1965, 0, 0, 0);
    UInt8 record[11] = {};
    EventBytes(0, record, sizeof(record));
    if (mb_xvYccDataLog) {
        const bool on = PlayerMcmd::DbgMsgFlag;
        MonLib::PutStr(record[0] != 0 ? "    xvYCC Data : bDataValid[true]\r\n" : "    xvYCC Data : bDataValid[false]\r\n",
                       on);
        MonLib::PutStr("    xvYCC Data : xvYCC data : ", on);
        for (UInt32 i = 1; i < sizeof(record); ++i) {
            MonLib::PutHex(2, record[i], on);
            MonLib::PutStr(" ", on);
        }
        MonLib::PutStr("\r\n", on);
    }
    SendMessage(CBID_xvYccDataUpdate, record, sizeof(record), 0);
    if (mb_xvYccDataLog) pmsd::SideDbg("EVENT : xvYCC DATA\r\n", PlayerMcmd::DbgMsgFlag);
    return 0;
}

UInt32 PlayMovieCam::ProcEvGPSDataUpdate() {
    pmsd::SideDbg("EVENT : GPS DATA\r\n", PlayerMcmd::DbgMsgFlag);
    UInt8 record[148] = {};
    const UInt32 valid = EventWord(0);
    std::memcpy(record, &valid, 4);
    if (valid != 0) {
        // The play-etc manager reports the packed reading (all flags first); the player is
        // handed the application's record, each flag in front of its value.
        static_assert(sizeof(MPR::GpsInfo) <= sizeof(record) - 4, "the reading fits the record");
        PubGps::GpsInfo packed{};
        EventBytes(4, &packed, sizeof(packed));
        MPR::GpsInfo info{};
        ConvertFromPubGps(packed, &info);
        std::memcpy(record + 4, &info, sizeof(info));
        MonLib::PutStr("  Event[Gps Data Update]\r\n", PlayerMcmd::InfMsgFlag);
        pmsd::PrintGpsRecord(info, PlayerMcmd::InfMsgFlag);
    } else {
        MonLib::PutStr("  Event[Gps Data Update]\r\n  : gpsInfo invalid\r\n", PlayerMcmd::InfMsgFlag);
    }
    SendMessage(CBID_GpsDataUpdate, record, sizeof(record), 0);
    return 0;
}

void PlayMovieCam::SetXvYccDataLogFlag(bool on) {
    mb_xvYccDataLog = on;
    pmsd::SideDbg(on ? "xvYCC-DATA LOG Flag = true\r\n" : "xvYCC-DATA LOG Flag = false\r\n", true);
}

void PlayMovieCam::SetAriDataLogFlag(bool on) {
    mb_ariDataLog = on;
    pmsd::SideDbg(on ? "ARI-DATA LOG Flag = true\r\n" : "ARI-DATA LOG Flag = false\r\n", true);
}

void PlayMovieCam::SetHmsLogFlag(bool on) {
    mb_hmsLog = on;
    pmsd::SideDbg(on ? "HMS LOG Flag = true\r\n" : "HMS LOG Flag = false\r\n", true);
}

// ---- the state dump ---------------------------------------------------------------------------

namespace play_movie_cam_side {

const char* StateName(UInt32 state) {
    static const char* const kNames[] = {"INIT", "IDLE", "START", "PLAY-RUNNING", "STOP", "CHANGE-PB-SPEED", "RESTART",
                                         "INTERNAL-STOP"};
    return state < 8 ? kNames[state] : "Unknown";
}

const char* SubStateName(UInt32 sub) {
    static const char* const kNames[] = {
        "SUB_INIT", "SUB_WAIT-READY", "SUB_WAIT-RUN", "SUB_WAIT-STOP", "SUB_WAIT-CLEAR", "SUB_CHANGE_PB_SPEED",
        "SUB_NEXT_FRAME", "SUB_RUNNING", "SUB_STOP_END", "SUB_STOP_TOP", "SUB_STOP_ERROR", "SUB_CANCEL",
        "SUB_WAIT_FLUSH", "SUB_DISPLAYED", "SUB_WAIT_READ_PAUSE", "SUB_WAIT_READ_RELEASE", "SUB_WAIT_RUN_PAUSEREL",
        "SUB_WAIT_FLUSH_AFT_DISP", "SUB_WAIT_DEC_RUN_READY", "SUB_WAIT_EV_ERROR", "SUB_WAIT_DEC_RUN",
        "SUB_WAIT_GET_EDIT_DIVIDE_INFO", "SUB_WAIT_DEC_READY", "SUB_STOP_NO_EXIST_END", "SUB_STOP_NO_EXIST_TOP"};
    return sub < 25 ? kNames[sub] : "SUB_Unknown";
}

void Line(const char* label, UInt32 value) {
    MonLib::PutStr(label);
    MonLib::PutDec(value);
    MonLib::PutStr("]\r\n");
}

void SpeedLine(const char* label, UInt32 speed) {
    MonLib::PutStr(label);
    MonLib::PutDec(speed);
    MonLib::PutStr(":");
    MonLib::PutStr(PlayMedia::GetSpeedName(speed));
    MonLib::PutStr("]\r\n");
}

void Address(const char* label, const void* pointer) {
    MonLib::PutStr(label);
    MonLib::PutHex(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(pointer)));
}

}  // namespace play_movie_cam_side

UInt32 PlayMovieCam::PrintPlayerState() {
    constexpr const char* kRule = "----------\r\n";
    MonLib::PutStr("[PlayMovieCam] : \r\n# Player State Information\r\n");
    MonLib::PutStr(kRule);
    MonLib::PutStr("  : state[");
    MonLib::PutDec(m_state);
    MonLib::PutStr(":");
    MonLib::PutStr(pmsd::StateName(m_state));
    MonLib::PutStr("] : sub [");
    MonLib::PutDec(m_stateSub);
    MonLib::PutStr(":");
    MonLib::PutStr(pmsd::SubStateName(m_stateSub));
    MonLib::PutStr("]\r\n");
    MonLib::PutStr(kRule);
    pmsd::Line("  : RequestAddOffsetFlag[", RequestAddOffsetFlag);
    pmsd::Line("  : m_requestContinuousFlag[", m_requestContinuousFlag);
    pmsd::Line("  : mb_requestStopWhenTopContIsNoExist[", mb_requestStopWhenTopContIsNoExist);
    pmsd::SpeedLine("  : m_requestPbSpeed[", m_requestPbSpeed);
    MonLib::PutStr("  : TvSystem[");
    MonLib::PutStr(m_tvSystem == kNtsc ? "NTSC" : m_tvSystem == kPal ? "PAL" : "unknown");
    MonLib::PutStr("]\r\n");
    pmsd::Line("  : mb_effectPlay[", mb_effectPlay);
    pmsd::Line("  : m_regionId[", static_cast<UInt32>(m_regionId));
    pmsd::Line("  : m_continuousFlag[", m_continuousFlag);
    pmsd::Line("  : m_lastFullFrameFlag[", m_lastFullFrameFlag);
    MonLib::PutStr(kRule);
    pmsd::SpeedLine("  : m_pbSpeed[", m_pbSpeed);
    pmsd::SpeedLine("  : m_previousPbSpeed[", m_previousPbSpeed);
    pmsd::SpeedLine("  : m_nowPbSpeed[", m_nowPbSpeed);
    MonLib::PutStr(kRule);
    pmsd::Line("  : m_decodeErrorAtDemuxFlag[", DecodeErrorAtDemux());
    MonLib::PutStr("  : m_demuxErrorFlag[");
    MonLib::PutHex(8, m_demuxErrorFlag);
    MonLib::PutStr("]\r\n");
    pmsd::Line("  : m_readErrorFlag[", m_readErrorFlag);
    pmsd::Line("  : m_readRetryCount[", m_readRetryCount);
    pmsd::Line("  : mb_existNotYetPlayedEffectPi[", mb_existNotYetPlayedEffectPi);
    MonLib::PutStr(kRule);
    MonLib::PutStr("  : m_statusChangePbSpeed\r\n");
    pmsd::Line("    - changePbSpeedMethod [", m_statusChangePbSpeed.changePbSpeedMethod);
    pmsd::Line("    - streamEndFlag [", m_statusChangePbSpeed.streamEndFlag);
    MonLib::PutStr("    - callbackErrCode [0x");
    MonLib::PutHex(8, m_statusChangePbSpeed.callbackErrCode);
    MonLib::PutStr("]\r\n");
    pmsd::Line("    - bReceivedStreamEnd [", m_statusChangePbSpeed.bReceivedStreamEnd);
    pmsd::Line("  : m_requestPbStopFlag[", m_requestPbStopFlag);
    pmsd::Line("  : m_requestChangePbSpeedFlag[", m_requestChangePbSpeedFlag);
    pmsd::Line("  : m_requestChangePbPositionStatus[", m_requestChangePbPositionStatus);
    MonLib::PutStr("\r\n# Player Filter Information\r\n");
    pmsd::Address("  Movie Reader     : Instance[0x", m_ftCtrl.GetMovieReader());
    pmsd::Address("]\r\n  Demux            : Instance[0x", m_ftCtrl.GetDemux());
    pmsd::Address("]\r\n  Movie Decoder    : Instance[0x", m_ftCtrl.GetMovieDecoder());
    MonLib::PutStr("]\r\n----------\r\n");
    pmsd::Address("  Movie Play ETC   : Instance[0x", m_ftCtrl.GetMoviePlayEtc());
    pmsd::Address("]\r\n  1st DCF          : Instance[0x", mp_dcf);
    pmsd::Address("]\r\n  1st DFS          : Instance[0x", mp_dfs);
    pmsd::Address("]\r\n  1st DriveMonitor : Instance[0x", mp_driveMonitor);
    MonLib::PutStr("]\r\n");
    MonLib::PutStr("\r\n# Information : Play speed parameter table\r\n");
    MonLib::PutStr("  speed       M      N      SkipNum\r\n");
    MonLib::PutStr("  ----------------------------------\r\n");
    for (UInt32 i = 0; i < kSpeedTblNum; ++i) {
        const PlaySpeed& row = m_playSpeedTbl[i];
        MonLib::PutStr(i < 10 ? "   " : "  ");
        MonLib::PutDec(i);
        MonLib::PutStr(" ");
        MonLib::PutStr(GetSpeedName(i));
        MonLib::PutStr(" [0x");
        MonLib::PutHex(2, row.M);
        MonLib::PutStr("] [0x");
        MonLib::PutHex(2, row.N);
        MonLib::PutStr("] ");
        MonLib::PutStr(row.SkipNum < 0 ? "-" : "+");
        MonLib::PutDec(static_cast<UInt32>(row.SkipNum < 0 ? -row.SkipNum : row.SkipNum));
        MonLib::PutStr("\r\n");
    }
    PrintMemoryInfo();
    return 0;
}

// ---- queries of the picture on screen ---------------------------------------------------------

UInt32 PlayMovieCam::GetResumeInfo(void* buffer) {
    log::Put(kLogKind, kLogMain, 0x14A1, 0, 0, 0);
    const PlayMovieFtCtrl::PlayEtcOps* ops = m_ftCtrl.GetPlayEtcOps();
    if (buffer == nullptr || m_ftCtrl.GetMoviePlayEtc() == nullptr || m_ftCtrl.GetMovieReader() == nullptr ||
        ops == nullptr || ops->getResumeInfo == nullptr) {
        return PlayErr::kNotReady;
    }
    ops->getResumeInfo(m_ftCtrl.GetMoviePlayEtc(), static_cast<UInt8*>(buffer));
    log::Put(kLogKind, kLogMain, 0x14A2, 0, 0, 0);
    return 0;
}

UInt32 PlayMovieCam::GetEditInfo(UInt8* flags) {
    log::Put(kLogKind, kLogMain, 0x1981, 0, 0, 0);
    const PlayMovieFtCtrl::PlayEtcOps* ops = m_ftCtrl.GetPlayEtcOps();
    if (flags == nullptr || m_ftCtrl.GetMoviePlayEtc() == nullptr || m_ftCtrl.GetMovieReader() == nullptr ||
        ops == nullptr || ops->getEditInfo == nullptr) {
        return PlayErr::kNotReady;
    }
    ops->getEditInfo(m_ftCtrl.GetMoviePlayEtc(), flags);
    const bool on = PlayerMcmd::DbgMsgFlag;
    static constexpr const char* kNames[5] = {"  : isTopVobuPb      [", "]\r\n  : isLastVobuPb     [",
                                              "]\r\n  : isPhotoMoviePb   [", "]\r\n  : isTitleProtect   [",
                                              "]\r\n  : isDeleteProhibit ["};
    MonLib::PutStr("GetEditInfo()\r\n", on);
    for (UInt32 i = 0; i < 5; ++i) {
        MonLib::PutStr(kNames[i], on);
        MonLib::PutStr(flags[i] != 0 ? "true" : "false", on);
    }
    MonLib::PutStr("]\r\n", on);
    log::Put(kLogKind, kLogMain, 0x1982, 0, 0, 0);
    return 0;
}

UInt32 PlayMovieCam::GetCopyInhibitInfo(bool* inhibit) {
    log::Put(kLogKind, kLogMain, 0x19A1, 0, 0, 0);
    const PlayMovieFtCtrl::PlayEtcOps* ops = m_ftCtrl.GetPlayEtcOps();
    if (inhibit == nullptr || m_ftCtrl.GetMoviePlayEtc() == nullptr || m_ftCtrl.GetMovieReader() == nullptr ||
        ops == nullptr || ops->isCopyInhibit == nullptr) {
        return PlayErr::kNotReady;
    }
    *inhibit = ops->isCopyInhibit(m_ftCtrl.GetMoviePlayEtc());
    const bool on = PlayerMcmd::DbgMsgFlag;
    MonLib::PutStr("mp_moviePlayEtc->IsCoypInhbit()\r\n", on);
    MonLib::PutStr(*inhibit ? "  : *pbCopyInhibitInfo [true]\r\n" : "  : *pbCopyInhibitInfo [false]\r\n", on);
    log::Put(kLogKind, kLogMain, 0x19A2, 0, 0, 0);
    return 0;
}
