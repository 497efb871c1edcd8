#include "mpr/filter/still/still_writer_filter.h"

#include <cstdio>
#include <cstring>

#include "mpr/core/drivemonitor/drive_monitor.h"
#include "mpr/etc/pub_gps.h"
#include "mpr/filter/read/cache/stream_cache.h"
#include "mpr/filter/still/still_encoder_if.h"
#include "mpr/filter/thumbnail/write/dcf_if.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_log.h"

namespace {

void stlw_trace(UInt32 sub, UInt32 a, UInt32 b) { log::Put(2, StillWriterFilter::kLogMain, sub, a, b, 0); }

void stlw_line(const char* text, UInt32 value) {
    if (!StillWriterMcmd::m_ErrFlg) return;
    MonLib::PutStr("[STLWRT]");
    MonLib::PutStr(text);
    MonLib::PutStr(" [");
    MonLib::PutHex(8, value);
    MonLib::PutStr("]");
    MonLib::PutCrLf();
}

// ---- dumps (the "Disp" switch): a line a field, "label [value]", "[NONE]" when absent ----

void stlw_dump_start(const char* title) {
    MonLib::PutStr("[STLWRT]", StillWriterMcmd::m_DispFlg);
    MonLib::PutStr(title, StillWriterMcmd::m_DispFlg);
    MonLib::PutCrLf(StillWriterMcmd::m_DispFlg);
}

void stlw_dump_end() { stlw_dump_start("==========================================="); }

void stlw_label(const char* label) {
    MonLib::PutStr("[STLWRT]", StillWriterMcmd::m_DispFlg);
    MonLib::PutStr(label, StillWriterMcmd::m_DispFlg);
    MonLib::PutStr(" [", StillWriterMcmd::m_DispFlg);
}

void stlw_close() {
    MonLib::PutStr("]", StillWriterMcmd::m_DispFlg);
    MonLib::PutCrLf(StillWriterMcmd::m_DispFlg);
}

void stlw_none(const char* label) {
    MonLib::PutStr("[STLWRT]", StillWriterMcmd::m_DispFlg);
    MonLib::PutStr(label, StillWriterMcmd::m_DispFlg);
    MonLib::PutStr(" [NONE]", StillWriterMcmd::m_DispFlg);
    MonLib::PutCrLf(StillWriterMcmd::m_DispFlg);
}

void stlw_dec(const char* label, UInt32 value) {
    stlw_label(label);
    MonLib::PutDec(value, StillWriterMcmd::m_DispFlg);
    stlw_close();
}

void stlw_hex(const char* label, UInt32 value) {
    stlw_label(label);
    MonLib::PutStr("0x", StillWriterMcmd::m_DispFlg);
    MonLib::PutHex(8, value, StillWriterMcmd::m_DispFlg);
    stlw_close();
}

void stlw_text(const char* label, const char* text, size_t max) {
    stlw_label(label);
    char copy[260];
    size_t n = strnlen(text, max < sizeof copy - 1 ? max : sizeof copy - 1);
    std::memcpy(copy, text, n);
    copy[n] = '\0';
    MonLib::PutStr(copy, StillWriterMcmd::m_DispFlg);
    stlw_close();
}

// Rationals as numerator/denominator, several separated by a blank.
void stlw_put_rational(UInt32 numerator, UInt32 denominator) {
    MonLib::PutDec(numerator, StillWriterMcmd::m_DispFlg);
    MonLib::PutStr("/", StillWriterMcmd::m_DispFlg);
    MonLib::PutDec(denominator, StillWriterMcmd::m_DispFlg);
}

void stlw_rationals(const char* label, bool valid, const PubGps::Rational* r, int count) {
    if (!valid) return stlw_none(label);
    stlw_label(label);
    for (int i = 0; i < count; ++i) {
        if (i != 0) MonLib::PutStr(" ", StillWriterMcmd::m_DispFlg);
        stlw_put_rational(r[i].numerator, r[i].denominator);
    }
    stlw_close();
}

void stlw_value(const char* label, bool valid, UInt32 value) {
    if (valid)
        stlw_dec(label, value);
    else
        stlw_none(label);
}

void stlw_ratio(const char* label, bool valid, UInt32 numerator, UInt32 denominator) {
    if (!valid) return stlw_none(label);
    stlw_label(label);
    stlw_put_rational(numerator, denominator);
    stlw_close();
}

void stlw_dump_gps(bool valid, const PubGps::GpsInfo* g) {
    if (!StillWriterMcmd::m_DispFlg) return;
    stlw_dump_start("GPS INFO===================================");
    if (!valid || g == nullptr) {
        stlw_none("GpsInfo");
        stlw_dump_end();
        return;
    }
    if (g->bVersionIdValid) {
        stlw_label("versionId");
        for (int i = 0; i < 4; ++i) {
            if (i != 0) MonLib::PutStr(".", StillWriterMcmd::m_DispFlg);
            MonLib::PutDec(g->bVersionId[i], StillWriterMcmd::m_DispFlg);
        }
        stlw_close();
    } else {
        stlw_none("versionId");
    }
    stlw_value("latitudeRef", g->bLatitudeValid, g->latitudeRef);
    stlw_rationals("latitude", g->bLatitudeValid, g->latitude, 3);
    stlw_value("longitudeRef", g->bLongitudeValid, g->longitudeRef);
    stlw_rationals("longitude", g->bLongitudeValid, g->longitude, 3);
    stlw_value("altitudeRef", g->bAltitudeValid, g->altitudeRef);
    stlw_rationals("altitude", g->bAltitudeValid, &g->altitude, 1);
    stlw_rationals("timeStamp", g->bTimeStampValid, g->timeStamp, 3);
    stlw_value("status", g->bStatusValid, g->status);
    stlw_value("measureMode", g->bMeasureModeValid, g->measureMode);
    stlw_rationals("dop", g->bDopValid, &g->dop, 1);
    stlw_value("speedRef", g->bSpeedValid, g->speed_ref);
    stlw_rationals("speed", g->bSpeedValid, &g->speed, 1);
    stlw_value("trackRef", g->bTrackValid, g->track_ref);
    stlw_rationals("track", g->bTrackValid, &g->track, 1);
    stlw_value("imgDirectionRef", g->bImgDirectionValid, g->imgDirectionRef);
    stlw_rationals("imgDirection", g->bImgDirectionValid, &g->imgDirection, 1);
    if (g->bMapDatumValid)
        stlw_text("mapDatum", g->mapDatum, sizeof g->mapDatum);
    else
        stlw_none("mapDatum");
    if (g->bDateStampValid) {
        stlw_label("dateStamp");
        MonLib::PutDec(g->dateStamp.year, StillWriterMcmd::m_DispFlg);
        MonLib::PutStr(":", StillWriterMcmd::m_DispFlg);
        MonLib::PutDec(g->dateStamp.month, StillWriterMcmd::m_DispFlg);
        MonLib::PutStr(":", StillWriterMcmd::m_DispFlg);
        MonLib::PutDec(g->dateStamp.day, StillWriterMcmd::m_DispFlg);
        stlw_close();
    } else {
        stlw_none("dateStamp");
    }
    stlw_dump_end();
}

void stlw_dump_cam(const MPR::CamInfo& c) {
    if (!StillWriterMcmd::m_DispFlg) return;
    stlw_dump_start("CAM INFO==================================");
    stlw_ratio("FNumber", c.bFNumberValid != 0, c.FNumberNumer, c.FNumberDenom);
    stlw_ratio("exposureTime", c.bExposureTimeValid != 0, c.exposureTimeNumer, c.exposureTimeDenom);
    stlw_value("exposureProgram", c.bExposureProgramValid != 0, c.exposureProgram);
    stlw_ratio("exposureBiasValue", c.bExposureBiasValueValid != 0, c.exposureBiasValueNumer,
               c.exposureBiasValueDenom);
    stlw_ratio("maxApertureValue", c.bMaxApertureValueValid != 0, c.maxApertureValueNumer, c.maxApertureValueDenom);
    stlw_ratio("focalLength", c.bFocalLengthValid != 0, c.focalLengthNumer, c.focalLengthDenom);
    stlw_value("flash", c.bFlashValid != 0, c.flash);
    stlw_value("customRendered", c.bCustomRenderedValid != 0, c.customRendered);
    stlw_value("whiteBalance", c.bWhiteBalanceValid != 0, c.whiteBalance);
    stlw_value("sceneCaptureType", c.bSceneCaptureTypeValid != 0, c.sceneCaptureType);
    stlw_value("lightSource", c.bLightSourceValid != 0, c.lightSource);
    stlw_value("ISOSpeedRatings", c.bISOSpeedRatingsValid != 0, c.ISOSpeedRatings);
    stlw_dump_end();
}

void stlw_area(const char* name, const StillArea& a) {
    char label[48];
    std::snprintf(label, sizeof label, "%s.topAddress", name);
    stlw_hex(label, a.topAddress);
    std::snprintf(label, sizeof label, "%s.size", name);
    stlw_hex(label, a.size);
}

void stlw_dump_still(const StillInfoRecord& r, intptr_t addrOffset, uintptr_t buffer, UInt32 bufferSize) {
    if (!StillWriterMcmd::m_DispFlg) return;
    stlw_dump_start("STILL INFO=================================");
    stlw_hex("header", r.header);
    stlw_hex("captureId", r.captureId);
    stlw_label("m_addrOffset");
    MonLib::PutStr("0x", StillWriterMcmd::m_DispFlg);
    MonLib::PutHex(8, static_cast<UInt32>(addrOffset), StillWriterMcmd::m_DispFlg);
    MonLib::PutStr("](PhysToVirt)", StillWriterMcmd::m_DispFlg);
    MonLib::PutCrLf(StillWriterMcmd::m_DispFlg);
    stlw_area("exifInfoArea", r.exifInfoArea);
    stlw_area("mainJpegReservedArea", r.mainJpegReservedArea);
    stlw_area("mainJpegArea", r.mainJpegArea);
    stlw_area("vgaJpegReservedArea", r.vgaJpegReservedArea);
    stlw_area("vgaJpegArea", r.vgaJpegArea);
    stlw_area("thumbnailJpegArea", r.thumbnailJpegArea);
    stlw_area("screenNailJpegArea", r.screenNailJpegArea);
    stlw_area("rawArea", r.rawArea);
    stlw_area("vgaYuvArea", r.vgaYuvArea);
    stlw_area("usedArea", r.usedArea);
    stlw_hex("stillBuffAddr", static_cast<UInt32>(buffer));
    stlw_hex("stillBuffSize", bufferSize);
    stlw_dump_end();
}

void stlw_dump_written(const StillWriterFilter::WrittenStillInfo& w) {
    if (!StillWriterMcmd::m_DispFlg) return;
    stlw_dump_start("Written Still Info=========================");
    stlw_dec("category", w.category);
    stlw_dec("groupId", w.groupId);
    stlw_dec("contentId", w.contentId);
    stlw_hex("capture_id", w.capture_id);
    stlw_dec("b_fileFull", w.b_fileFull);
    stlw_text("file_name", w.file_name, sizeof w.file_name);
    stlw_dump_end();
}

}  // namespace

StillWriterFilter::StillWriterFilter(ThreadInfo::Tid tid)
    : BaseThreadFilter(tid, 1, 4), m_threadEnded(false), mp_inputPlug(nullptr), m_target(), m_fileName(),
      m_written(), mb_camInfo(false), m_camBlock(), mp_stillInfoList(new BaseList(32)) {
    mp_inputPlug = new EncodeStillInfoInputPlug(&StillWriterFilter::GetStillInfoList,
                                                &StillWriterFilter::DestructStillInfo, this);
    m_filterState = ST_STOP;
    StartThread();
    stlw_trace(256, 0, 0);
    StillWriterMcmd::mp_stillWriter = this;
}

// The thread is joined before the list and the plug it uses are freed.
StillWriterFilter::~StillWriterFilter() {
    Terminate();
    mp_inputPlug->Disconnect();
    delete mp_inputPlug;
    delete mp_stillInfoList;
    stlw_trace(257, 0, 0);
    if (StillWriterMcmd::mp_stillWriter == this) StillWriterMcmd::mp_stillWriter = nullptr;
}

void StillWriterFilter::Terminate() {
    if (!m_threadEnded) {
        for (int i = 0; i < 11; ++i) {
            if (Control(CMD_TERMINATE) == 0) break;
            Sleep(100);
        }
    }
    JoinThread();
}

void StillWriterFilter::Error(UInt32 record, const char* text, UInt32 code) {
    stlw_line(text, code);
    log::Put(0x10, kLogMain, record, 0, code >> 16, code & 0xFFFF);
}

UInt32 StillWriterFilter::InvalidState(const char* text, UInt32 record) {
    Error(record, text, ER_INVALID_STATE);
    return ER_INVALID_STATE;
}

UInt32 StillWriterFilter::Control(UInt32 command) {
    if (!SetCommand(command, kWaitForever)) {
        Error(512, "Err Command Rejected", ER_CONTROL);
        return ER_CONTROL;
    }
    return 0;
}

UInt32 StillWriterFilter::MapCode(UInt32 code, UInt32 fallback) {
    switch (code) {
        case 0x0E200001: case 0x12200002: case 0xC1000101: return 0x64200001;
        case 0x0E400002: case 0x12400002: case 0xC1000102: return 0x64400002;
        case 0x0E800007: case 0x12500002: case 0xC1000103: return 0x64500001;
        case 0x0E800006: case 0x12800009: case 0xC1000104: return 0x6480000A;
        case 0x0EF00010: case 0x12400005: case 0xC1000204: return 0x64400003;
        case 0x0EF0000E: case 0x12400006: case 0xC1000202: return 0x64400004;
        case 0x0EF0000F: case 0x12400007: case 0xC1000203: return 0x64400005;
        case 0x12400001: return 0x64400001;
        default: return (code >> 24) == 0x0E ? 0x64400001u : fallback;
    }
}

UInt32 StillWriterFilter::SetWriteTarget(const WriteTarget* target) {
    if (m_filterState != ST_STOP) return InvalidState("Err SetWriteTarget() Invalid Cmd", 515);
    if (target == nullptr) return ER_NO_STILL_INFO;
    m_target = *target;
    m_fileName[0] = '\0';
    UInt32 rc = 0;
    if (target->fileName != nullptr) {
        size_t n = strnlen(target->fileName, sizeof m_fileName);
        if (n >= sizeof m_fileName) {
            Error(522, "Err SetWriteTarget() Too Long String", ER_NAME_TOO_LONG);
            rc = ER_NAME_TOO_LONG;
        } else {
            std::memcpy(m_fileName, target->fileName, n + 1);
        }
    }
    m_target.fileName = nullptr;
    stlw_trace(260, 0, 0);
    return rc;
}

UInt32 StillWriterFilter::SetGpsInfo(bool valid, const void* gps) {
    if (m_filterState != ST_READY) return InvalidState("Err SetGpsInfo() Invalid Cmd", 515);
    stlw_dump_gps(valid, static_cast<const PubGps::GpsInfo*>(gps));
    if (m_target.p_dcf != nullptr && m_target.p_dcf->SetGpsInfo(valid, gps) != 0) {
        Error(550, "Err dcf_If::SetGpsInfo()", ER_GPS);
        return ER_GPS;
    }
    return 0;
}

UInt32 StillWriterFilter::SetDateTime(const void* dateTime) {
    if (m_filterState != ST_READY) return InvalidState("Err SetDateTime() Invalid Cmd", 515);
    if (m_target.p_dcf != nullptr) m_target.p_dcf->SetDateTime(dateTime);
    return 0;
}

UInt32 StillWriterFilter::SetUniqueId(const void* uniqueId) {
    if (m_filterState != ST_READY) return InvalidState("Err SetUniqueId() Invalid Cmd", 515);
    if (m_target.p_dcf != nullptr) m_target.p_dcf->SetUniqueId(uniqueId);
    return 0;
}

UInt32 StillWriterFilter::SetPixelSize(UInt32 width, UInt32 height) {
    if (m_filterState != ST_READY) return InvalidState("Err SetPixelSize() Invalid Cmd", 515);
    if (m_target.p_dcf != nullptr) m_target.p_dcf->SetPixelSize(width, height);
    return 0;
}

UInt32 StillWriterFilter::SetCamInfo(bool valid, const MPR::CamInfo* cam) {
    if (m_filterState != ST_READY) return InvalidState("Err SetCamInfo() Invalid Cmd", 515);
    std::memset(&m_camBlock, 0xFF, sizeof m_camBlock);
    mb_camInfo = valid && cam != nullptr;
    if (!mb_camInfo) {
        stlw_dump_start("CamInfo is Invalid");
        return 0;
    }
    stlw_dump_start("CamInfo is Exist");
    stlw_dump_cam(*cam);
    auto ratio = [](UInt8 present, UInt32 numerator, UInt32 denominator, UInt32 out[2]) {
        if (present == 0) return;
        out[0] = numerator;
        out[1] = denominator;
    };
    auto value = [](UInt8 present, UInt32 v, UInt32* out) {
        if (present != 0) *out = v;
    };
    CamBlock& b = m_camBlock;
    ratio(cam->bFNumberValid, cam->FNumberNumer, cam->FNumberDenom, b.FNumber);
    ratio(cam->bExposureTimeValid, cam->exposureTimeNumer, cam->exposureTimeDenom, b.exposureTime);
    value(cam->bExposureProgramValid, cam->exposureProgram, &b.exposureProgram);
    ratio(cam->bExposureBiasValueValid, cam->exposureBiasValueNumer, cam->exposureBiasValueDenom,
          b.exposureBiasValue);
    ratio(cam->bMaxApertureValueValid, cam->maxApertureValueNumer, cam->maxApertureValueDenom, b.maxApertureValue);
    ratio(cam->bFocalLengthValid, cam->focalLengthNumer, cam->focalLengthDenom, b.focalLength);
    value(cam->bFlashValid, cam->flash, &b.flash);
    value(cam->bCustomRenderedValid, cam->customRendered, &b.customRendered);
    value(cam->bWhiteBalanceValid, cam->whiteBalance, &b.whiteBalance);
    value(cam->bSceneCaptureTypeValid, cam->sceneCaptureType, &b.sceneCaptureType);
    value(cam->bLightSourceValid, cam->lightSource, &b.lightSource);
    value(cam->bISOSpeedRatingsValid, cam->ISOSpeedRatings, &b.ISOSpeedRatings);
    if (m_target.p_dcf != nullptr) m_target.p_dcf->SetCamInfo(reinterpret_cast<const UInt8*>(&m_camBlock));
    return 0;
}

UInt32 StillWriterFilter::GetWrittenStillInfo(WrittenStillInfo* info) {
    if (m_filterState != ST_READY) return InvalidState("Err GetWrittenStillInfo() Invalid Cmd", 516);
    if (info != nullptr) *info = m_written;
    stlw_dump_written(m_written);
    return 0;
}

UInt32 StillWriterFilter::GetStillInfoList(BaseList* list, void*) {
    if (list != nullptr) list->Clear();
    return 0;
}

UInt32 StillWriterFilter::DestructStillInfo(unsigned long, void*) { return 0; }

const FilterMachine<StillWriterFilter>& StillWriterFilter::Machine() {
    using M = FilterMachine<StillWriterFilter>;
    using F = StillWriterFilter;
    // A command out of its state is refused with ER_INVALID_STATE (each with its log record);
    // terminate is never answered and ends the thread from any state.
    static const M::Transition kTransitions[] = {
        {CMD_READY, M::In(ST_STOP), nullptr, ST_READY, true},
        {CMD_READY, M::kAnyState, [](F& f, UInt32) { return f.InvalidState("Err RcvReadyCommand() Invalid Cmd", 517); },
         M::kSameState, true},
        {CMD_WRITE, M::In(ST_READY), [](F& f, UInt32) { return f.Write(); }, M::kSameState, true},
        {CMD_WRITE, M::kAnyState, [](F& f, UInt32) { return f.InvalidState("Err RcvWriteCommand() Invalid Cmd", 518); },
         M::kSameState, true},
        {CMD_STOP, M::In(ST_READY), nullptr, ST_STOP, true},
        {CMD_STOP, M::kAnyState, [](F& f, UInt32) { return f.InvalidState("Err RcvStopCommand() Invalid Cmd", 519); },
         M::kSameState, true},
        {CMD_TERMINATE, M::In(ST_STOP), nullptr, ST_TERMINATED, false},
        {CMD_TERMINATE, M::kAnyState,
         [](F& f, UInt32) {
             f.Error(520, "Err RcvTerminateCommand() Invalid Cmd", ER_INVALID_STATE);
             return UInt32{0};
         },
         ST_TERMINATED, false},
    };
    static const M::Step kSteps[] = {{ST_TERMINATED, nullptr, true}};
    static const M kMachine{
        .transitions = kTransitions,
        .steps = kSteps,
        .received = [](F& f, UInt32 command) { stlw_trace(258, command, f.m_filterState); },
        .unknownCommand =
            [](F& f, UInt32 command) {
                f.Error(513, "Err Receive Cmd Undefined", ER_UNDEFINED_COMMAND);
                f.ReportResult(command, ER_UNDEFINED_COMMAND);
            },
        .ended =
            [](F& f) {
                stlw_trace(259, 0, 0);
                f.m_threadEnded = true;
                return UInt32{0};
            },
    };
    return kMachine;
}

UInt32 StillWriterFilter::Main() { return RunMachine(Machine()); }

// top + size within the buffer, compared without wrapping.
bool StillWriterFilter::Inside(UInt32 physical, UInt32 size) const {
    uintptr_t top = static_cast<uintptr_t>(static_cast<intptr_t>(physical) + m_target.addrOffset);
    uintptr_t buffer = m_target.stillBuffAddr;
    return top >= buffer && size <= m_target.stillBuffSize && top - buffer <= m_target.stillBuffSize - size;
}

bool StillWriterFilter::CheckArea(const StillArea& area, const char* message, UInt32 record) {
    if (Inside(area.topAddress, area.size)) return true;
    Error(record, message, static_cast<UInt32>(static_cast<intptr_t>(area.topAddress) + m_target.addrOffset));
    return false;
}

UInt32 StillWriterFilter::Write() {
    stlw_trace(261, 0, 0);
    std::memset(m_written.file_name, 0, sizeof m_written.file_name);
    UInt32 params[16] = {};
    mp_stillInfoList->Clear();
    if (mp_inputPlug->GetReadPointer(mp_stillInfoList) != 0) mp_stillInfoList->Clear();
    void* p = nullptr;
    UInt32 s = 0;
    if (mp_stillInfoList->GetNum() == 0 || mp_stillInfoList->Get(0, &p, &s) != 0 || p == nullptr ||
        s < sizeof(StillInfoRecord)) {
        Error(525, p == nullptr ? "Err StillInfo Is None" : "Err StillInfo Is Null", ER_NO_STILL_INFO);
        stlw_trace(262, ER_NO_STILL_INFO, 0);
        return ER_NO_STILL_INFO;
    }
    StillInfoRecord r;
    std::memcpy(&r, p, sizeof r);
    stlw_dump_still(r, m_target.addrOffset, m_target.stillBuffAddr, m_target.stillBuffSize);
    const Int32 type = m_target.imageType;
    const StillArea* mainArea = nullptr;
    const StillArea* reservedArea = nullptr;
    if (type == TYPE_THUMBNAIL_FILE || type == TYPE_MAIN) {
        reservedArea = &r.mainJpegReservedArea;
        mainArea = &r.mainJpegArea;
        if (type == TYPE_THUMBNAIL_FILE && m_fileName[0] == '\0') {
            Error(523, "Err Invalid FileName(THM)", ER_NO_NAME);
            return ER_NO_NAME;
        }
    } else if (type == TYPE_VGA) {
        reservedArea = &r.vgaJpegReservedArea;
        mainArea = &r.vgaJpegArea;
    }
    bool ok = true;
    if (type != TYPE_NO_AREAS) {
        ok = CheckArea(r.exifInfoArea, "#####EXIF INFO ADR ERROR", 539) && ok;
        if (mainArea != nullptr) ok = CheckArea(*mainArea, "#####MAIN AREA ADR ERROR", 540) && ok;
        if (reservedArea != nullptr) ok = CheckArea(*reservedArea, "#####MAIN RSV AREA ADR ERROR", 541) && ok;
    }
    ok = CheckArea(r.thumbnailJpegArea, "#####THUMB AREA ADR ERROR", 542) && ok;
    uintptr_t usedTop = static_cast<uintptr_t>(static_cast<intptr_t>(r.usedArea.topAddress) + m_target.addrOffset);
    if (usedTop < m_target.stillBuffAddr || usedTop - m_target.stillBuffAddr >= m_target.stillBuffSize ||
        r.usedArea.size > m_target.stillBuffSize) {
        Error(543, "#####USED AREA ADR ERROR", static_cast<UInt32>(usedTop));
        ok = false;
    }
    // The Exif area's table of offsets (words 5 to 12) is read only from inside the buffer.
    if (ok && r.exifInfoArea.size >= 13 * 4 && Inside(r.exifInfoArea.topAddress, r.exifInfoArea.size)) {
        const UInt8* exif = reinterpret_cast<const UInt8*>(
            static_cast<uintptr_t>(static_cast<intptr_t>(r.exifInfoArea.topAddress) + m_target.addrOffset));
        UInt32 w[13];
        std::memcpy(w, exif, sizeof w);
        auto part = [&](UInt32 offset, UInt32 size) {
            return StillArea{r.exifInfoArea.topAddress + offset, size};
        };
        if ((mb_camInfo || type != TYPE_NO_AREAS) && w[6] != 0)
            ok = CheckArea(part(w[5], w[6]), "#####FIXED EXIF INFO ADR ERROR", 544) && ok;
        if (type != TYPE_NO_AREAS) {
            if (w[12] != 0) ok = CheckArea(part(w[11], w[12]), "#####PRIVATE MAKER NOTE ADR ERROR", 545) && ok;
            if (w[8] != 0) ok = CheckArea(part(w[7], w[8]), "#####PUBLIC MAKER NOTE ADR ERROR", 546) && ok;
            if (w[10] != 0) ok = CheckArea(part(w[9], w[10]), "#####PIM INFO ADR ERROR", 547) && ok;
        }
        params[0] = w[5];
        params[1] = w[6];
    }
    if (type != TYPE_NO_AREAS && r.screenNailJpegArea.size != 0 &&
        !CheckArea(r.screenNailJpegArea, "#####SCREEN NEIL INFO ADR ERROR", 551))
        ok = false;
    if (!ok) {
        stlw_trace(262, ER_AREA, 0);
        return ER_AREA;
    }
    if (mainArea == nullptr && type != TYPE_NO_AREAS) {
        Error(521, "Err Invalid ImageType", ER_NO_IMAGE_AREA);
        return ER_NO_IMAGE_AREA;
    }
    if (mainArea != nullptr) {
        params[8] = mainArea->topAddress;
        params[9] = mainArea->size;
        params[12] = reservedArea->topAddress;
        params[13] = reservedArea->size;
    }
    params[10] = r.thumbnailJpegArea.topAddress;
    params[11] = r.thumbnailJpegArea.size;
    params[14] = r.screenNailJpegArea.topAddress;
    params[15] = r.screenNailJpegArea.size;
    m_written.capture_id = r.captureId;

    // The used area is overwritten: two ranges when it wraps at the end of the buffer.
    BaseList written(2);
    uintptr_t end = m_target.stillBuffAddr + m_target.stillBuffSize;
    UInt32 first = usedTop + r.usedArea.size > end ? static_cast<UInt32>(end - usedTop) : r.usedArea.size;
    written.Add(reinterpret_cast<void*>(usedTop), first);
    if (first < r.usedArea.size) written.Add(reinterpret_cast<void*>(m_target.stillBuffAddr), r.usedArea.size - first);
    UInt32 rc = StreamCache::SetWrittenArea(&written);
    // A thumbnail taken into a direct buffer while no stream cache is set up (a movie
    // recording's layout lends it none) leaves nothing cached to mark.
    const bool direct = type == TYPE_NO_AREAS && m_target.p_dcf == nullptr && mp_direct != nullptr;
    if (direct && (rc == StreamCache::E_NOT_SET_AREA || rc == StreamCache::E_UNINITIALIZED)) rc = 0;
    if (rc != 0) {
        rc = MapCode(rc, ER_CACHE_MARK);
        Error(528, "Err StreamCache::SetWrittenArea", rc);
    }
    if (rc == 0 && direct) {
        // The thumbnail into the direct buffer, behind its block length; a picture the buffer
        // cannot hold is refused, and the buffer says it holds none.
        const UInt32 length = r.thumbnailJpegArea.size + static_cast<UInt32>(sizeof(UInt32));
        if (r.thumbnailJpegArea.size == 0 || m_directSize < sizeof(UInt32) || length > m_directSize) {
            const UInt32 none = 0;
            if (m_directSize >= sizeof none) std::memcpy(mp_direct, &none, sizeof none);
            rc = ER_AREA;
            Error(548, "Err Thumbnail larger than its buffer", rc);
        } else {
            const auto* picture = reinterpret_cast<const UInt8*>(
                static_cast<uintptr_t>(static_cast<intptr_t>(r.thumbnailJpegArea.topAddress) + m_target.addrOffset));
            std::memcpy(mp_direct + sizeof length, picture, r.thumbnailJpegArea.size);
            std::memcpy(mp_direct, &length, sizeof length);
            m_written = WrittenStillInfo{};
        }
    } else if (rc == 0 && type == TYPE_NO_AREAS) {
        UInt32 d = m_target.p_dcf != nullptr ? m_target.p_dcf->WriteDirect(m_target.writeParam1, m_target.writeParam2) : 0;
        if (d != 0) {
            rc = MapCode(d, ER_DCF_WRITE);
            Error(527, "Err dcf_If::WriteDcfFile", rc);
        } else {
            m_written = WrittenStillInfo{};
        }
    } else if (rc == 0) {
        DriveMonitor* monitor = m_target.p_driveMonitor;
        if (monitor != nullptr && monitor->StartAccess() != 0) {
            rc = ER_START_ACCESS;
            Error(529, "Err DriveMonitor StartAccess", rc);
        } else {
            UInt32 d = m_target.p_dcf != nullptr
                           ? m_target.p_dcf->WriteDcfFile(m_fileName, params, type == TYPE_THUMBNAIL_FILE,
                                                          m_target.writeFlag, m_target.writeParam1,
                                                          m_target.writeParam2, m_target.byte, m_target.word)
                           : 0;
            if (d != 0) {
                rc = MapCode(d, ER_DCF_WRITE);
                Error(527, "Err dcf_If::WriteDcfFile", rc);
            }
            if (monitor != nullptr && monitor->StopAccess() != 0) {
                Error(530, "Err DriveMonitor StopAccess", ER_STOP_ACCESS);
                if (rc == 0) rc = ER_STOP_ACCESS;
            }
        }
    }
    mp_stillInfoList->Clear();
    mp_inputPlug->SetReadNum(1);
    mb_camInfo = false;
    stlw_trace(262, rc, 0);
    return rc;
}

// ---- console ----------------------------------------------------------------------------------

StillWriterFilter* StillWriterMcmd::mp_stillWriter = nullptr;
bool StillWriterMcmd::m_DispFlg = false;
bool StillWriterMcmd::m_ErrFlg = true;
MonFltTbl StillWriterMcmd::m_fltTbl[3] = {
    {"Disp", &StillWriterMcmd::m_DispFlg}, {"Err", &StillWriterMcmd::m_ErrFlg}, {nullptr, nullptr}};
const MonCmdTbl StillWriterMcmd::m_cmdSubTbl[4] = {{"DISPINFO", &StillWriterMcmd::DispInfo, "StillWriter Infomation"},
                                                   {"SETCMD", &StillWriterMcmd::SetCmd, "StillWriter SetCmd"},
                                                   {"SETCAM", &StillWriterMcmd::SetCam, "StillWriter SetCamInfo"},
                                                   {nullptr, nullptr, nullptr}};

void StillWriterMcmd::Init() {
    MonLib::AddCmd("STLW", &StillWriterMcmd::MonStillWriter, "STLW: ");
    MonLib::AddFilterGroup("STLW", m_fltTbl);
}

int StillWriterMcmd::MonStillWriter(long argc, char** argv) {
    MonLib::PutStr("STLW ");
    return MonLib::ExecSubCmd(m_cmdSubTbl, argc - 1, argv + 1);
}

int StillWriterMcmd::DispInfo(long, char**) { return 1; }
int StillWriterMcmd::SetCam(long, char**) { return 1; }

int StillWriterMcmd::SetCmd(long argc, char** argv) {
    bool ready = argc >= 2 && argv[1][0] == '0' && argv[1][1] == '\0';
    bool stop = argc >= 2 && argv[1][0] == '1' && argv[1][1] == '\0';
    if (!ready && !stop) {
        MonLib::PutStr("[MCMD] SetCmd ParamErr : SetCmd <cmd = 0:Ready / 1:Stop>");
        MonLib::PutCrLf();
        return 0;
    }
    if (mp_stillWriter == nullptr) {
        MonLib::PutStr("[MCMD] SetCmd Not Create Instance!!!!");
        MonLib::PutCrLf();
        return 0;
    }
    UInt32 rc = mp_stillWriter->Control(ready ? StillWriterFilter::CMD_READY : StillWriterFilter::CMD_STOP);
    if (rc == 0) {
        MonLib::PutStr("[MCMD] SetCmd OK");
    } else {
        MonLib::PutStr("[MCMD] SetCmd ERR ");
        MonLib::PutHex(8, rc);
    }
    MonLib::PutCrLf();
    return 1;
}
