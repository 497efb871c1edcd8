#include "mpr/mprif/mpr_mon_ctrl.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "mpr/recorder/rec_media.h"

namespace {

struct MprNameRow {
    UInt32 value;
    const char* name;
};

const MprNameRow kMprErrCdNames[] = {
    {0, "MPR::ER_OK"}, {1, "MPR::ER_KERNEL"}, {2, "MPR::ER_DRIVER"}, {3, "MPR::ER_MALLOC"},
    {4, "MPR::ER_AVCON"}, {5, "MPR::ER_INVALID_PARAM"}, {6, "MPR::ER_NOT_SUPPORT"}, {7, "MPR::ER_ID_FULL"},
    {8, "MPR::ER_INTERNAL"}, {9, "MPR::ER_CANNOT_ACCEPT"}, {10, "MPR::ER_SEQUENCE"}, {11, "MPR::ER_CANCELED"},
    {12, "MPR::ER_PLAY_FAILED"}, {13, "MPR::ER_PLAY_STILL_ALT"},
    {26, "MPR::ER_FAILED"}, {27, "MPR::ER_DRIVE"}, {28, "MPR::ER_MEDIUM"}, {29, "MPR::ER_NO_MEDIUM"},
    {30, "MPR::ER_DISC_FULL"}, {31, "MPR::ER_MEDIA_FULL"}, {32, "MPR::ER_QUEUE_FULL"}, {33, "MPR::ER_FILE_FULL"},
    {34, "MPR::ER_STREAM_END"}, {35, "MPR::ER_STREAM_TOP"}, {36, "MPR::ER_HWDEC_FAILED"}, {37, "MPR::ER_SWDEC"},
    {38, "MPR::ER_TOO_SMALL_SIZE"}, {39, "MPR::ER_UNRECOGNIZED"}, {40, "MPR::ER_WRITE_PROTECTED"},
    {41, "MPR::ER_ENTRY_INDEX"}, {42, "MPR::ER_NO_EXIST"}, {43, "MPR::ER_DELETE_FAILED"}, {44, "MPR::ER_DISABLED"},
    {45, "MPR::ER_LIST_NOT_FOUND"}, {46, "MPR::ER_NEXT_NOT_FOUND"}, {47, "MPR::ER_APP_FORMAT"}, {48, "MPR::ER_BUSY"},
    {49, "MPR::ER_OVER_MAX"}, {50, "MPR::ER_UNSUPPORTED_MEDIUM"}, {51, "MPR::ER_UNIDENTIFIED_DATA_MEDIUM"},
    {53, "MPR::ER_TIMEOUT"}, {54, "MPR::ER_ACCESS"}, {55, "MPR::ER_HARDWARE"}, {56, "MPR::ER_TIME_MAX"},
    {58, "MPR::ER_DECODE_FAILED"}, {59, "MPR::ER_NEED_STOP"}, {60, "MPR::ER_DEVICE_NOT_ACCESSIBLE"},
    {61, "MPR::ER_OBSERVE_FORMAT"}, {62, "MPR::ER_NEED_CONTINUE"}, {63, "MPR::ER_NEED_SALVAGE"},
    {64, "MPR::ER_WRITE_STILL_FAILED"}, {70, "MPR::ER_NOTSAME_MEDIA_ID"},
    {0x100, "MPR::ER_UNCONFORM"}, {0x101, "MPR::ER_NO_AVI_THUMBNAIL"}, {0x102, "MPR::ER_AVI_FORMAT"},
    {0x103, "MPR::ER_ALL_CONTENT_UNCONFORM"}, {0x104, "MPR::ER_AVI_MEDIUM_FULL"},
    {0x1000, "MPR::ER_ACCESS_DENIED"}, {0x1001, "MPR::ER_DEVICE_BUSY"}, {0x1002, "MPR::ER_DISC_CORRUPT"},
    {0x1003, "MPR::ER_FUNCTION_BUSY"}, {0x1004, "MPR::ER_END_OF_FILE"}, {0x1005, "MPR::ER_INVALID_HANDLE"},
    {0x1006, "MPR::ER_MEDIA_WRITE_PROTECTED"}, {0x1007, "MPR::ER_MEMORY_INSUFFICIENT"},
    {0x1008, "MPR::ER_NO_MORE_FILES"}, {0x1009, "MPR::ER_NO_SUCH_FILE"}, {0x100A, "MPR::ER_NOT_IMPLEMENTED"},
    {0x100B, "MPR::ER_NOT_MOUNTED"}, {0x100C, "MPR::ER_NOT_OPENED"}, {0x100D, "MPR::ER_OBJECT_NAME_NOT_FOUND"},
    {0x100E, "MPR::ER_OS_ERR"}, {0x100F, "MPR::ER_TOO_MANY_OPEN_FILES"}, {0x1010, "MPR::ER_UNSUCCESSFUL"},
    {0x1011, "MPR::ER_WRITE_VERIFY_ERROR"}, {0x1012, "MPR::ER_OBJECT_NAME_COLLISION"},
    {0x1013, "MPR::ER_DISC_ACCESS"},
};

const char* const kMprFeaCommandNames[] = {
    "none", "Salvage", "Restore", "Format", "Suspend", "Resume", "EnterMovieRec", "ExitMovieRec",
    "RecStart", "RecStop", "EnterMoviePb", "ExitMoviePb", "PlayMp4Movie", "SeekPlayMp4Movie",
    "PlayAvcHdMovie", "SeekPlayAvcHdMovie", "PbStop", "ChangePbSpeed", "Delete", "Protect",
    "BeginAviRepeir", "EndAviRepeir", "RepeirAvi", "ExecMprUtility",
};
const char* const kMprFeaEventNames[] = {
    "EventNull", "Evt_IssueSelfCheckCode", "Evt_ClearSelfCheckCode", "Evt_FormatProgress",
    "Evt_InternalRecStop", "Evt_RecTime", "Evt_MovieRecRemain", "Evt_RecCreateContent",
    "Evt_StreamWriteComplete", "Evt_PbPresentationStart", "Evt_PbTime", "Evt_ChgEntryId",
    "Evt_ChgStreamAttr", "Evt_InternalPbStop", "Evt_AriDataSet", "Evt_XvyccInfo", "Evt_GpsInfo",
    "Evt_ContentDeleted", "Evt_ContentProtected", "Evt_RepairAviProgress",
};
const char* const kMprMMgrCommandNames[] = {
    "Mount", "Unmount", "Load", "Unload", "NotifyPullOutMedia", "GetRestoreStatus",
    "DisposeRestoreStatus", "GetMp4ContentInfo", "GetFormatTime", "GetMovieRemain", "GetInhInfo",
    "GetMovieInhInfo", "GetMediaInfo", "GetMovieMediaInfo", "GetMovieAttributeInfo", "GetRepeirInfo",
    "GetMp4ContentDetailInfo", "GetAvcHdContentDetailInfo",
};
const char* const kMprFeaStatNames[] = {
    "STAT_INIT", "STAT_IDLE", "STAT_MREC_STBY", "STAT_MREC_RUN", "STAT_MPLAY_STBY", "STAT_MPLAY_RUN",
    "STAT_FORMAT", "STAT_EDIT", "STAT_RECOVERY", "STAT_SALVAGE", "STAT_REPAIR",
};

template <typename T, size_t N>
constexpr UInt32 mpr_count_of(const T (&)[N]) {
    return static_cast<UInt32>(N);
}

}  // namespace

MprMonCtrl::~MprMonCtrl() = default;

const char* MprMonCtrl::GetErrCdName(MPR::ErrCd code) {
    for (const MprNameRow& row : kMprErrCdNames) {
        if (row.value == code) return row.name;
    }
    return "";
}

const char* MprMonCtrl::GetCommandName(UInt32 id) {
    if (id >= MprId::kCmdNone && id <= MprId::kCmdLast) return kMprFeaCommandNames[id - MprId::kCmdNone];
    if (id >= MprId::kEventNull && id <= MprId::kEvtLast) return kMprFeaEventNames[id - MprId::kEventNull];
    if (id >= MprId::kMount && id <= MprId::kMMgrCmdLast) return kMprMMgrCommandNames[id - MprId::kMount];
    if (id == MprId::kEvtRecoveryStart) return "Evt_RecoveryStart";
    if (id == MprId::kEvtRecoveryComplete) return "Evt_RecoveryComplete";
    return "";
}

const char* MprMonCtrl::GetFeaStatName(UInt32 status) {
    if (status >= 1 && status <= mpr_count_of(kMprFeaStatNames)) return kMprFeaStatNames[status - 1];
    return "STAT_UNKNOWN";
}

void MprMonCtrl::PutFeaStat(UInt32 status, const MonCtrl* channel) {
    if (channel != nullptr) channel->PutStr(GetFeaStatName(status));
}

void MprMonCtrl::PutErrCd(MPR::ErrCd code) const {
    if (code == 0) return;
    PutTag();
    PutStr("### Error ### ");
    PutStr(GetErrCdName(code));
    PutCrLf();
}

namespace {

template <size_t N>
const char* mon_name(const char* const (&names)[N], UInt32 value, const char* other = "unknown") {
    return value < N && names[value] != nullptr ? names[value] : other;
}

const char* const kVideoTypeNames[] = {"MPEG4", "MPEG2", "AVC"};
const char* const kACodecNames[] = {"AC3", "AC3 2ch", "AC3 5.1ch", "LinearPCM", "AAC", "AAC 1ch", "AAC 2ch"};
const char* const kVQualityNames[] = {"Quality 1", "Quality 2", "Quality 3", "Quality 4", "Quality 5",
                                      "Quality 6", "Quality 7", "Quality 8", "Quality 9", "Quality 10"};
const char* const kVResolutionNames[] = {nullptr,      nullptr,      nullptr,      "VGA",       "1280x720p",
                                         "1440x1080p", "1920x1080p", "1440x1080i", "1920x1080i"};
const char* const kVAspectNames[] = {"Normal( 4:3 )", "Wide( 16:9 )"};
const char* const kDateCodeNames[] = {"none", "yyyy/mm/dd", "dd/mm/yyyy", "mm(num)/dd/yyyy", "mm(char)/dd/yyyy"};
const char* const kSourceNames[] = {"Camera", "Other"};
const char* const kPlaySpeedNames[] = {
    "PLAY_FWD",       "PLAY_PAUSE",     "PLAY_CUE1",      "PLAY_CUE2",      "PLAY_CUE3",
    "PLAY_REVIEW1",   "PLAY_REVIEW2",   "PLAY_REVIEW3",   "PLAY_SLOW_FWD1", "PLAY_SLOW_FWD2",
    "PLAY_SLOW_RVS1", "PLAY_SLOW_RVS2", "PLAY_STEP_FWD",  "PLAY_STEP_RVS",  "PLAY_ISTEP_FWD",
    "PLAY_ISTEP_RVS", "PLAY_RVS",       "PLAY_I_PAUSE",   "PLAY_CUE4",      "PLAY_REVIEW4"};
const char* const kHdSdNames[] = {"HD & SD", "SD"};
const char* const kContentTypeNames[] = {"Movie(DVD)", "Movie(M2PS)", "Movie(AVC)", "Movie(MP4)", "Still(JPG)"};
const char* const kEntryCategoryNames[] = {"Original", "Playlist", "Highlight"};

}  // namespace

const char* MprMonCtrl::GetVideoTypeName(UInt32 value) { return mon_name(kVideoTypeNames, value); }
const char* MprMonCtrl::GetACodecName(UInt32 value) { return mon_name(kACodecNames, value); }
const char* MprMonCtrl::GetVQualityName(UInt32 value) { return mon_name(kVQualityNames, value); }
const char* MprMonCtrl::GetVResolutionName(UInt32 value) { return mon_name(kVResolutionNames, value); }
const char* MprMonCtrl::GetVAspectName(MPR::VAspect value) { return mon_name(kVAspectNames, value); }
const char* MprMonCtrl::GetDateCodeName(UInt32 value) { return mon_name(kDateCodeNames, value); }
const char* MprMonCtrl::GetSourceName(UInt32 value) { return mon_name(kSourceNames, value); }
const char* MprMonCtrl::GetPlaySpeedName(UInt32 value) { return mon_name(kPlaySpeedNames, value); }
const char* MprMonCtrl::GetHdSdName(UInt32 value) { return mon_name(kHdSdNames, value); }
const char* MprMonCtrl::GetContentTypeName(UInt32 value) { return mon_name(kContentTypeNames, value, "?????"); }
const char* MprMonCtrl::GetEntryCategoryName(UInt32 category) {
    return mon_name(kEntryCategoryNames, category, "?????");
}

void MprMonCtrl::PutSupportContents(UInt32 bits) const {
    const char* const names[] = {"AVC@MP4 ", "MPEG4@MP4 ", "AVCHD "};
    for (UInt32 i = 0; i < 3; ++i) {
        if ((bits >> i & 1) != 0) PutStr(names[i]);
    }
}

void MprMonCtrl::PutSupportMedia(UInt32 bits) const {
    if (bits == 0) {
        PutStr("DVD and others (as default)");
        return;
    }
    const char* const names[] = {"DVD ", "HDD ", "VX ", "FLASH "};
    for (UInt32 i = 0; i < 4; ++i) {
        if ((bits >> i & 1) != 0) PutStr(names[i]);
    }
}

const char MprMonCtrl::m_escRed[10] = "\x1b[05m";
const char MprMonCtrl::m_escYellow[10] = "\x1b[01m";
const char MprMonCtrl::m_escReset[10] = "\x1b[m";

void MprMonCtrl::PutDateTime(const char* label, const MPR::ContentTime& t) const {
    if (label != nullptr) {
        PutStr(label);
        PutStr(" : ");
    }
    PutDec(t.year);
    PutChar('/');
    PutDec(t.month);
    PutChar('/');
    PutDec(t.day);
    PutChar(' ');
    PutDec(t.hour);
    PutChar(':');
    PutDec(t.minute);
    PutChar(':');
    PutDec(t.second);
    PutCrLf();
}

namespace {

void mon_rational(const MonCtrl& ch, const MPR::Rational& r) {
    ch.PutDec(r.numer);
    ch.PutChar('/');
    ch.PutDec(r.denom);
}

void mon_flag_line(const MonCtrl& ch, const char* label, UInt8 flag) {
    ch.PutStr(label);
    ch.PutBool(flag != 0);
    ch.PutCrLf();
}

// One reference value by its list (" Unknown" outside it).
void mon_ref_line(const MonCtrl& ch, const char* label, UInt32 value, const char* const* names, UInt32 count) {
    ch.PutStr(label);
    ch.PutStr(value < count ? names[value] : " Unknown");
    ch.PutCrLf();
}

void mon_rational_line(const MonCtrl& ch, const char* label, const MPR::Rational& r) {
    ch.PutStr(label);
    mon_rational(ch, r);
    ch.PutCrLf();
}

void mon_bytes(const MonCtrl& ch, const char* title, const char* header, const UInt8* data, UInt32 count) {
    ch.PutStr(title);
    ch.PutStr(header);
    for (int i = 0; i < 49; ++i) ch.PutChar('-');
    ch.PutCrLf();
    for (UInt32 i = 0; i < count; ++i) {
        ch.PutChar(' ');
        ch.PutHex(2, data[i]);
    }
    ch.PutCrLf();
}

void mon_label_bool(const MonCtrl& ch, const char* label, bool flag) {
    ch.PutStr(label);
    ch.PutBool(flag);
}

void mon_label_dec(const MonCtrl& ch, const char* label, UInt32 value) {
    ch.PutStr(label);
    ch.PutDec(value);
}

void mon_area(const MonCtrl& ch, const char* logical, const char* physical, const char* size, const char* offset,
              const MemAreaInfo& area) {
    ch.PutStr(logical);
    ch.PutHex(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(area.logical)));
    ch.PutStr(physical);
    ch.PutHex(8, area.physical);
    mon_label_dec(ch, size, area.size);
    ch.PutStr(offset);
    char text[24];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(area.offset));
    ch.PutStr(text);
}

}  // namespace

void MprMonCtrl::PrintGpsInfo(const MPR::GpsInfo& g) const {
    static const char* const kLatitude[] = {" N", " S"};
    static const char* const kLongitude[] = {" E", " W"};
    static const char* const kAltitude[] = {" ABOVE", " BELOW"};
    static const char* const kStatus[] = {" A", " V"};
    static const char* const kMeasure[] = {" 2", " 3"};
    static const char* const kSpeed[] = {" K", " M", " N"};
    static const char* const kDirection[] = {" T", " M"};
    PutStr("MPR::GpsInfo\r\n");
    mon_flag_line(*this, " bVersionIdValid = ", g.bVersionIdValid);
    PutStr(" versionId(hex) = ");
    for (UInt8 byte : g.versionId) {
        PutHex(2, byte);
        PutChar('.');
    }
    PutCrLf();
    mon_flag_line(*this, " bLatitudeValid = ", g.bLatitudeValid);
    mon_ref_line(*this, " latitudeRef = ", g.latitudeRef, kLatitude, 2);
    mon_rational_line(*this, " latitude.degree = ", g.latitude[0]);
    mon_rational_line(*this, " latitude.minute = ", g.latitude[1]);
    mon_rational_line(*this, " latitude.second = ", g.latitude[2]);
    mon_flag_line(*this, " bLongitudeValid = ", g.bLongitudeValid);
    mon_ref_line(*this, " longitudeRef = ", g.longitudeRef, kLongitude, 2);
    mon_rational_line(*this, " longitude.degree = ", g.longitude[0]);
    mon_rational_line(*this, " longitude.minute = ", g.longitude[1]);
    mon_rational_line(*this, " longitude.second = ", g.longitude[2]);
    mon_flag_line(*this, " bAltitudeValid = ", g.bAltitudeValid);
    mon_ref_line(*this, " altitudeRef = ", g.altitudeRef, kAltitude, 2);
    mon_rational_line(*this, " altitude = ", g.altitude);
    mon_flag_line(*this, " bDateStampValid = ", g.bDateStampValid);
    PutStr(" dateStamp = ");
    PutDec(g.dateStamp.year);
    PutChar('/');
    PutDec(g.dateStamp.month);
    PutChar('/');
    PutDec(g.dateStamp.day);
    PutCrLf();
    mon_flag_line(*this, " bTimeStampValid = ", g.bTimeStampValid);
    PutStr(" timeStamp = ");
    for (UInt32 i = 0; i < 3; ++i) {
        if (i > 0) PutChar(' ');
        mon_rational(*this, g.timeStamp[i]);
    }
    PutCrLf();
    mon_flag_line(*this, " bStatusValid = ", g.bStatusValid);
    mon_ref_line(*this, " status = ", g.status, kStatus, 2);
    mon_flag_line(*this, " bMeasureModeValid = ", g.bMeasureModeValid);
    mon_ref_line(*this, " measureMode = ", g.measureMode, kMeasure, 2);
    mon_flag_line(*this, " bDopValid = ", g.bDopValid);
    mon_rational_line(*this, " dop = ", g.dop);
    mon_flag_line(*this, " bSpeedValid = ", g.bSpeedValid);
    mon_ref_line(*this, " speedRef = ", g.speedRef, kSpeed, 3);
    mon_rational_line(*this, " speed = ", g.speed);
    mon_flag_line(*this, " bTrackValid = ", g.bTrackValid);
    mon_ref_line(*this, " trackRef = ", g.trackRef, kDirection, 2);
    mon_rational_line(*this, " track = ", g.track);
    mon_flag_line(*this, " bImgDirectionValid = ", g.bImgDirectionValid);
    mon_ref_line(*this, " imgDirectionRef = ", g.imgDirectionRef, kDirection, 2);
    mon_rational_line(*this, " imgDirection = ", g.imgDirection);
    mon_flag_line(*this, " bMapDatumValid = ", g.bMapDatumValid);
    char datum[MPR::kMapDatumLength + 1] = {};
    std::memcpy(datum, g.mapDatum, MPR::kMapDatumLength);  // a full field has no terminator
    PutStr(" mapDatum = ");
    PutStr(datum);
    PutCrLf();
}

void MprMonCtrl::PrintXvYccData(const UInt8 data[10]) const {
    mon_bytes(*this, "+++ Xvycc Color Data\r\n", "  0  1  2  3  4  5  6  7  8  9\r\n", data, 10);
}

void MprMonCtrl::PrintMnfiHiData(const UInt8 data[16]) const {
    mon_bytes(*this, "+++ MNFI HI Data\r\n", "  0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15\r\n", data, 16);
}

void MprMonCtrl::PrintMovieRecParam(const MovieRecRequest& p) const {
    PutStr("+++ SetMovieRecParam Information\r\n");
    PutStr(" < MovieParam >");
    PutStr("\r\n tvSystem               : ");
    PutStr(p.tvSystem == 0 ? "NTSC" : p.tvSystem == 1 ? "PAL" : "unknown");
    PutStr("\r\n quality                : ");
    PutStr(GetVQualityName(p.quality));
    PutStr("\r\n audio                  : ");
    PutStr(GetACodecName(p.audio));
    PutStr("\r\n aspect                 : ");
    PutStr(GetVAspectName(p.aspect));
    PutStr("\r\n definition             : ");
    PutStr(GetVResolutionName(p.definition));
    PutStr("\r\n source                 : ");
    PutStr(GetSourceName(p.source));
    PutStr("\r\n < SubTitleParam >");
    mon_label_bool(*this, "\r\n enable                 : ", p.subTitleEnable != 0);
    if (p.subTitleEnable != 0) {
        PutStr("\r\n data                   : ");
        PutHex(2, p.subTitleData);
    }
    PutStr("\r\n < FastRecParam >");
    mon_label_bool(*this, "\r\n enable                 : ", p.fastRecEnable != 0);
    mon_label_bool(*this, "\r\n audio                  : ", p.fastRecAudio != 0);
    PutStr("\r\n < FaceIndexParam >");
    mon_label_bool(*this, "\r\n enable                 : ", p.faceIndexEnable != 0);
    if (p.faceIndexEnable != 0) {
        mon_label_dec(*this, "\r\n maxCountInTotal_App    : ", p.faceThumbTotalApp);
        mon_label_dec(*this, "\r\n maxCountInFrame        : ", p.faceThumbPerFrame);
        mon_area(*this, "\r\n status.logicalAddr     : 0x", "\r\n status.physicalAddr    : 0x",
                 "\r\n status.size            : ", "\r\n status.offset          : ", p.faceStatusArea);
        mon_area(*this, "\r\n data.logicalAddr       : 0x", "\r\n data.physicalAddr      : 0x",
                 "\r\n data.size              : ", "\r\n data.offset            : ", p.faceDataArea);
    }
    mon_label_bool(*this, "\r\n xvYccEnable            : ", p.xvYccWriterEnable != 0);
    mon_label_bool(*this, "\r\n gpsInfoEnable          : ", p.gpsRecord != 0);
    PutStr("\r\n < MnfiParam >");
    PutStr("\r\n data                   : \r\n");
    PrintMnfiHiData(p.mnfiData);
    PutStr("\r\n < XvYccParam >");
    mon_label_bool(*this, "\r\n enable                 : ", p.xvYccEnable != 0);
    if (p.xvYccEnable != 0) {
        PutStr("\r\n data                   : \r\n");
        PrintXvYccData(p.xvYccData);
    }
    PutCrLf();
    PutCrLf();
}

void MprMonCtrl::PrintCameraInfo(const MPR::CamInfo& c) const {
    PutStr("+++ Camera Information\r\n");
    auto ratio = [this](UInt8 valid, const char* label, UInt32 numer, UInt32 denom) {
        if (valid == 0) return;
        PutStr(label);
        PutDec(numer);
        PutStr(" / ");
        PutDec(denom);
        PutCrLf();
    };
    auto value = [this](UInt8 valid, const char* label, const char* text) {
        if (valid == 0) return;
        PutStr(label);
        PutStr(text);
        PutCrLf();
    };
    auto dec = [](long long v) { return std::to_string(v); };
    ratio(c.bFNumberValid, " F Number           : ", c.FNumberNumer, c.FNumberDenom);
    ratio(c.bExposureTimeValid, " Exposure Time      : ", c.exposureTimeNumer, c.exposureTimeDenom);
    value(c.bExposureProgramValid, " Exposure Program   : ", dec(c.exposureProgram).c_str());
    ratio(c.bExposureBiasValueValid, " Exposur Bias Value : ", c.exposureBiasValueNumer, c.exposureBiasValueDenom);
    ratio(c.bMaxApertureValueValid, " Max Aperture Value : ", c.maxApertureValueNumer, c.maxApertureValueDenom);
    ratio(c.bFocalLengthValid, " Focal Length       : ", c.focalLengthNumer, c.focalLengthDenom);
    value(c.bFlashValid, " Flash              : ", dec(c.flash).c_str());
    value(c.bCustomRenderedValid, " Custom Rendered    : ", dec(c.customRendered).c_str());
    value(c.bWhiteBalanceValid, " White Balance      : ", dec(c.whiteBalance).c_str());
    value(c.bSceneCaptureTypeValid, " Scene Capture Type : ", dec(c.sceneCaptureType).c_str());
    ratio(c.bSubjectDistanceValid, " Subject Distance   : ", c.subjectDistanceNumer, c.subjectDistanceDenom);
    ratio(c.bEZoomRatioValid, " Digital Zoom       : ", c.eZoomRatioNumer, c.eZoomRatioDenom);
    value(c.bLightSourceValid, " Light Source       : ", dec(c.lightSource).c_str());
    value(c.bFocusModeValid, " Focus Mode         : ", dec(c.focusMode).c_str());
    value(c.bImageStabilizerValid, " Image Stabilizer   : ", dec(c.imageStabilizer).c_str());
    value(c.bAutoGainControlValid, " Auto Gain Control  : ", dec(static_cast<Int8>(c.autoGainControl)).c_str());
    value(c.bISOSpeedRatingsValid, " ISO Speed Ratings  : ", dec(c.ISOSpeedRatings).c_str());
}
