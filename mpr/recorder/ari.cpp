/*
 * Keeps a ring of camera settings: values are packed into compact entries as they are stored and
 * unpacked into value-and-valid pairs when played. Init sizes the tables and has to come first,
 * since on an empty table storing and playing return without effect. GetCamData fills the entry at
 * the write index and PlayNextCamData plays the one at the read index; both wrap at the end, and
 * Start sets both back to 0. Playback also needs SetAriCommDatMode on and an entry marked
 * playable. A second ring holds the debug bytes, and the free functions map codes and print the
 * trace.
 */
#include "mpr/recorder/ari.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "flashbackup/backuplib/backup_lib.h"
#include "ifo/framework/ifo_framework.h"
#include "mpr/recorder/ari_trace.h"
#include "mpr/utils/clock_lib.h"
#include "mpr/utils/mon_lib.h"

namespace ari_table {

void Line(bool on, const char* text) {
    if (on) MonLib::PutStr(text);
}

void Value(bool on, const char* text, UInt32 value, const char* end) {
    if (!on) return;
    MonLib::PutStr(text);
    MonLib::PutDec(value);
    MonLib::PutStr(end);
}

// The camera's exposure-program codes as the recorded ones.
UInt8 ExposureProgram(UInt32 code) {
    // Codes 7, 8 and 11 become 5, 4 and 1, the other codes below 19 become 2. From 19 on the
    // result is 0, which PlayCamData reports as not valid.
    static const UInt8 kMap[19] = {2, 2, 2, 2, 2, 2, 2, 5, 4, 2, 2, 1, 2, 2, 2, 2, 2, 2, 2};
    return code < 19 ? kMap[code] : 0;
}

UInt8 WhiteBalance(UInt32 code) {
    // Code 2 is stored as 20 and code 3 as 1; the table covers 0 to 4, and a larger code gives 255
    // instead of reading past its end.
    static const UInt8 kMap[5] = {0, 17, 20, 1, 2};
    return code < 5 ? kMap[code] : 255;
}

const char* TrueFalse(bool v) { return v ? "true" : "false"; }

// "[ARI]GpsInfo.<name>" with the name padded so that the values line up.
void GpsLabel(const char* name) {
    // Pads the name to 19 characters, so altitude gets 11 blanks and a name of 19 or more none.
    // The bracket opened here is closed by the caller.
    MonLib::PutStr("[ARI]GpsInfo.");
    MonLib::PutStr(name);
    for (size_t n = std::strlen(name); n < 19; ++n) MonLib::PutStr(" ");
    MonLib::PutStr("= [");
}
void GpsValid(const char* name, bool valid) {
    GpsLabel(name);
    MonLib::PutStr(TrueFalse(valid));
    MonLib::PutStr("]\r\n");
}
void PutRational(const PubGps::Rational& r) {
    MonLib::PutDec(r.numerator);
    MonLib::PutStr("/");
    MonLib::PutDec(r.denominator);
}
void GpsRational(const char* name, const PubGps::Rational& r) {
    GpsLabel(name);
    PutRational(r);
    MonLib::PutStr("]\r\n");
}
// Degrees, minutes and seconds (or hours, minutes and seconds).
void GpsTriple(const char* name, const PubGps::Rational r[3], const char* first) {
    GpsLabel(name);
    MonLib::PutStr(first);
    PutRational(r[0]);
    MonLib::PutStr(" m:");
    PutRational(r[1]);
    MonLib::PutStr(" s:");
    PutRational(r[2]);
    MonLib::PutStr("]\r\n");
}
// A reference as its letter; one outside the letters as "UNKNOWN:" and its number.
void GpsRef(const char* name, UInt32 ref, const char* const* letters, UInt32 count) {
    GpsLabel(name);
    // The count guards the letter table: with two letters a reference of 2 prints as UNKNOWN:2.
    if (ref < count) {
        MonLib::PutStr(letters[ref]);
    } else {
        MonLib::PutStr("UNKNOWN:");
        MonLib::PutDec(ref);
    }
    MonLib::PutStr("]\r\n");
}

// The GPS record, item by item: its validity and, when valid, its values.
void PrintGps(const PubGps::GpsInfo* g) {
    if (g == nullptr) {
        MonLib::PutStr("[ARI]pGpsInfo  = NULL\r\n");
        return;
    }
    static const char* const kNS[] = {"N", "S"};
    static const char* const kEW[] = {"E", "W"};
    static const char* const kAltitude[] = {"0(+)", "1(-)"};
    static const char* const kStatus[] = {"A", "V"};
    static const char* const kMeasure[] = {"2", "3"};
    static const char* const kSpeed[] = {"K", "M", "N"};
    static const char* const kTM[] = {"T", "M"};
    GpsValid("bVersionIdValid", g->bVersionIdValid);
    if (g->bVersionIdValid) {
        GpsLabel("versionId");
        for (int i = 0; i < 4; ++i) {
            if (i > 0) MonLib::PutStr(".");
            MonLib::PutDec(g->bVersionId[i]);
        }
        MonLib::PutStr("]\r\n");
    }
    GpsValid("bLatitudeValid", g->bLatitudeValid);
    if (g->bLatitudeValid) {
        GpsRef("latitudeRef", g->latitudeRef, kNS, 2);
        GpsTriple("latitude", g->latitude, "d:");
    }
    GpsValid("bLongitudeValid", g->bLongitudeValid);
    if (g->bLongitudeValid) {
        GpsRef("longitudeRef", g->longitudeRef, kEW, 2);
        GpsTriple("longitude", g->longitude, "d:");
    }
    GpsValid("bAltitudeValid", g->bAltitudeValid);
    if (g->bAltitudeValid) {
        GpsRef("altitudeRef", g->altitudeRef, kAltitude, 2);
        GpsRational("altitude", g->altitude);
    }
    GpsValid("bDateStampValid", g->bDateStampValid);
    if (g->bDateStampValid) {
        GpsLabel("dateStamp");
        MonLib::PutDec(g->dateStamp.year);
        MonLib::PutStr("/");
        MonLib::PutDec(g->dateStamp.month);
        MonLib::PutStr("/");
        MonLib::PutDec(g->dateStamp.day);
        MonLib::PutStr("]\r\n");
    }
    GpsValid("bTimeStampValid", g->bTimeStampValid);
    if (g->bTimeStampValid) GpsTriple("timeStamp", g->timeStamp, "h:");
    GpsValid("bStatusValid", g->bStatusValid);
    if (g->bStatusValid) GpsRef("status", g->status, kStatus, 2);
    GpsValid("bMeasureModeValid", g->bMeasureModeValid);
    if (g->bMeasureModeValid) GpsRef("measureMode", g->measureMode, kMeasure, 2);
    GpsValid("bDopValid", g->bDopValid);
    if (g->bDopValid) GpsRational("dop", g->dop);
    GpsValid("bSpeedValid", g->bSpeedValid);
    if (g->bSpeedValid) {
        GpsRef("speedRef", g->speed_ref, kSpeed, 3);
        GpsRational("speed", g->speed);
    }
    GpsValid("bTrackValid", g->bTrackValid);
    if (g->bTrackValid) {
        GpsRef("trackRef", g->track_ref, kTM, 2);
        GpsRational("track", g->track);
    }
    GpsValid("bImgDirectionValid", g->bImgDirectionValid);
    if (g->bImgDirectionValid) {
        GpsRef("imgDirectionRef", g->imgDirectionRef, kTM, 2);
        GpsRational("imgDirection", g->imgDirection);
    }
    GpsValid("bMapDatumValid", g->bMapDatumValid);
    if (g->bMapDatumValid) {
        GpsLabel("mapDatum");
        // The field may be full without a closing zero. The buffer is one byte longer and cleared,
        // so the text printed from it always ends.
        char datum[sizeof g->mapDatum + 1] = {};
        std::memcpy(datum, g->mapDatum, sizeof g->mapDatum);
        MonLib::PutStr(datum);
        MonLib::PutStr("]\r\n");
    }
}

// "| + <label>" padded to `width`, ":", the value.
void Field(const char* label, size_t width, Int64 value) {
    MonLib::PutStr("| + ");
    MonLib::PutStr(label);
    for (size_t n = std::strlen(label); n < width; ++n) MonLib::PutStr(" ");
    MonLib::PutStr(":");
    // The number is printed as a UInt32, so the sign goes out by itself: -50 is a minus and then
    // 50. A magnitude over 32 bits would be cut.
    if (value < 0) {
        MonLib::PutStr("-");
        value = -value;
    }
    MonLib::PutDec(static_cast<UInt32>(value));
    MonLib::PutStr("\r\n");
}
void CamField(const char* name, const char* part, Int64 value) {
    std::string label = std::string(name) + part;
    // The width is taken from the label itself, which leaves two blanks before the colon whatever
    // its length.
    Field(label.c_str(), label.size() + 2, value);
}
void CamRatio(const char* name, UInt8 valid, Int64 numerator, UInt32 denominator) {
    CamField(name, " Valid", valid);
    if (valid == 0) return;
    CamField(name, " Numer", numerator);
    CamField(name, " Denom", denominator);
}
void CamCode(const char* name, UInt8 valid, UInt32 value) {
    CamField(name, " Valid", valid);
    if (valid != 0) CamField(name, "", value);
}

// The record a playback read gives, as the trace shows it.
void PrintCamData(const AriCamData& r) {
    MonLib::PutStr("[ARI]SetCamDataSub\r\n");
    MonLib::PutStr("+ RecData\r\n");
    Field("td", 15, r.timeZone);
    Field("year", 15, r.year);
    Field("month", 15, r.month);
    Field("day", 15, r.day);
    Field("hour", 15, r.hour);
    Field("minute", 15, r.minute);
    Field("second", 15, r.second);
    MonLib::PutStr("+ Camera Data\r\n");
    CamRatio("F Number", r.fNumber.valid, r.fNumber.numerator, r.fNumber.denominator);
    CamRatio("Exposure Time", r.exposureTime.valid, r.exposureTime.numerator, r.exposureTime.denominator);
    CamCode("Exposure Program", r.exposureProgram.valid, r.exposureProgram.value);
    CamRatio("Exposure Bias", r.exposureBias.valid, r.exposureBias.numerator, r.exposureBias.denominator);
    CamRatio("Max Aperture", r.maxAperture.valid, r.maxAperture.numerator, r.maxAperture.denominator);
    CamRatio("Focal Length", r.focalLength.valid, r.focalLength.numerator, r.focalLength.denominator);
    CamCode("Flash", r.flash.valid, r.flash.value);
    CamCode("Custom Rendered", r.customRendered.valid, r.customRendered.value);
    CamCode("White Balance", r.whiteBalance.valid, r.whiteBalance.value);
    CamCode("Scene Capture", r.sceneCapture.valid, r.sceneCapture.value);
    CamRatio("Subject Distance", r.subjectDistance.valid, r.subjectDistance.numerator, r.subjectDistance.denominator);
    CamRatio("Digital Zoom", r.digitalZoomRatio.valid, r.digitalZoomRatio.numerator, r.digitalZoomRatio.denominator);
    CamCode("Focus Mode", r.focusMode.valid, r.focusMode.value);
    CamCode("Image Stabilizer", r.imageStabilizer.valid, r.imageStabilizer.value);
    CamCode("Gain", r.gain.valid, r.gain.value);
}

void Bracketed(const char* label, UInt32 value) { Value(true, label, value, "]\r\n"); }

}  // namespace ari_table

namespace art = ari_table;

ari* ari::mp_dvdAri = nullptr;
// These ids are plain byte arrays without a closing zero and have to be compared or copied by
// size; VND_NAME alone carries one.
const char ari::ARI_DAT_ID[8] = {'A', 'R', 'I', '_', 'D', 'A', 'T', 'A'};
const char ari::VND_NAME[5] = {'Q', 'I', 'R', 'U', 0};
const char ari::MNFI_USR_ID[8] = {'U', 'S', 'R', 'T', 'Y', 'P', 'E', '1'};
const char ari::MNFI_USR_DATA_ID_HI[2] = {'L', 'K'};
const char ari::MNFI_USR_DATA_ID_CA[2] = {'C', 'M'};
const char ari::MNFI_USR_DATA_ID_OA[2] = {'O', 'A'};
const char ari::MNFI_USR_DATA_ID_PA[2] = {'P', 'A'};
const char ari::MNFI_USR_DATA_ID_OT[2] = {'O', 'T'};
const char ari::MNFI_USR_DATA_ID_PT[2] = {'P', 'T'};
const char ari::MNFI_USR_DATA_ID_ST[2] = {'S', 'T'};
const char ari::kProductNameFallback[12] = {'H', 'D', ' ', 'C', 'A', 'M', 'C', 'O', 'R', 'D', 'E', 'R'};

ari::ari(UInt32 type) {
    // Types 0 to 3 are listed as kInstanceKindBase plus the type, larger ones as kind 0. Type 0 is
    // also reachable through mp_dvdAri, and a later one replaces an earlier one there.
    const UInt32 kind = type <= 3 ? kInstanceKindBase + type : 0;
    InsList::AddInstance(kListKind, this, kind, nullptr);
    if (type == 0) mp_dvdAri = this;
}

ari::~ari() {
    // Compared first, so destroying an older instance doesn't clear the pointer to a newer one.
    if (mp_dvdAri == this) mp_dvdAri = nullptr;
    InsList::DeleteInstance(kListKind, this);
}

void ari::Init(UInt32 count, Int32 owner) {
    art::Line(Trace(), "[ARI] ari::Init \r\n");
    m_owner = -1;
    // Half as many entries again as asked for, rounded down: 5 gives 7, 1 gives 1 and 0 leaves the
    // tables empty. The product is formed in 64 bits, as count * 3 could overflow 32.
    const UInt32 n = static_cast<UInt32>(static_cast<UInt64>(count) * 3 / 2);
    if (!m_table.empty()) art::Line(Trace(), "[ARI] Table Delete \r\n");
    // Made cleared: the playback read takes an entry only once its valid flag was set.
    m_table.assign(n, Entry{});
    art::Value(Trace(), "[ARI] Table New Num = ", n, "\r\n");
    if (!m_debugTable.empty()) art::Line(Trace(), "[ARI] Debug Table Delete \r\n");
    m_debugTable.assign(n, DebugEntry{});
    art::Value(Trace(), "[ARI] Debug Table New Num = ", n, "\r\n");
    m_writeIndex = m_readIndex = 0;
    m_debugIndex = m_debugReadIndex = 0;
    m_conv.recTimeValid = 0;
    for (ConvRatio* r : {&m_conv.exposureTime, &m_conv.maxAperture, &m_conv.subjectDistance, &m_conv.focalLength,
                         &m_conv.fNumber, &m_conv.digitalZoomRatio})
        r->valid = 0;
    m_conv.exposureBias.valid = 0;
    for (ConvCode* c : {&m_conv.lightSource, &m_conv.flash, &m_conv.exposureProgram, &m_conv.customRendered,
                        &m_conv.whiteBalance, &m_conv.sceneCaptureType})
        c->valid = 0;
    ReadProductName();
    m_owner = owner;
    art::Value(Trace(), "[ARI]recModo = [", static_cast<UInt32>(owner), "]\r\n");
}

void ari::ReleaseTables() {
    // clear by itself keeps the memory reserved; shrink_to_fit asks for it to be given back.
    // Afterwards the checks for an empty table make storing and playing return early until Init
    // runs again.
    m_table.clear();
    m_table.shrink_to_fit();
    m_debugTable.clear();
    m_debugTable.shrink_to_fit();
}

void ari::Start() {
    art::Line(Trace(), "|--------------------|\r\n[ARI]Start\r\n|--------------------|\r\n");
    // Contents and playValid of the entries stay as they are; only the status marks are cleared.
    // Playback mode goes off as well, so SetAriCommDatMode has to be called again after a Start.
    for (Entry& e : m_table) e.status = 0;
    for (DebugEntry& d : m_debugTable) d.flag = 0;
    m_ariCommFlg = 0;
    m_ariSetFlg = 0;
    m_writeIndex = m_readIndex = 0;
    m_debugIndex = m_debugReadIndex = 0;
}

void ari::Stop() { art::Line(Trace(), "|--------------------|\r\n[ARI]Stop\r\n|--------------------|\r\n"); }

void ari::ReadProductName() {
    char name[12] = {};
    for (UInt32 i = 0; i < sizeof name; ++i) {
        UInt8 c = 0;
        // One byte per item, the items 0x100 apart: the fourth character is at kProductNameItem +
        // 0x300. A failed read gives up the characters collected so far and takes the whole
        // fallback, so the name is never a mix of both.
        if (BackupLib::GetEepData(kProductNameItem + 0x100 * i, 1, &c) != 0) {
            std::memcpy(m_productName, kProductNameFallback, sizeof m_productName);
            return;
        }
        name[i] = static_cast<char>(c);
    }
    std::memcpy(m_productName, name, sizeof m_productName);
}

void ari::SetHiMnfiData(const UInt8 data[16]) {
    art::Line(Trace(), "[ARI]SetHiMnfiData\r\n");
    // A null pointer keeps the block set before. The data goes into entries stored from now on, as
    // GetCamData copies m_mnfiData each time.
    if (data == nullptr) {
        art::Line(Trace(), "[ARI]SetHiMnfiData Illegal Pointer \r\n");
        return;
    }
    std::memcpy(m_mnfiData, data, sizeof m_mnfiData);
}

void ari::GetCamData(const AriCamInfo& info, bool gpsRecorded, const PubGps::GpsInfo* gps, bool periodic) {
    if (m_table.empty()) return;
    if (Trace()) {
        art::Value(true, "[ARI]CamData Get TblNo = [", m_writeIndex, "]\r\n");
        MonLib::PutStr("[ARI]bGpsInfoRecord = ");
        MonLib::PutStr(art::TrueFalse(gpsRecorded));
        MonLib::PutStr("\r\n[ARI]p_gpsInfo = ");
        MonLib::PutHex(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(gps)));
        MonLib::PutStr("\r\n[ARI]b_isPeriodicGpsInfo = ");
        MonLib::PutStr(art::TrueFalse(periodic));
        MonLib::PutStr("\r\n");
        if (gpsRecorded && gps != nullptr) art::PrintGps(gps);
    }
    // The slot may hold an older record once the ring has wrapped, so a value that is missing or
    // out of range is written as a none marker and not skipped.
    Entry& e = m_table[m_writeIndex];
    std::memcpy(e.mnfiData, m_mnfiData, sizeof e.mnfiData);
    ClockLib::DateTime now{};
    ClockLib::GetDateTime(&now);
    e.timeZone = now.timezone;
    e.year = now.year;
    e.month = now.month;
    e.day = now.day;
    e.hour = now.hour;
    e.minute = now.minute;
    e.second = now.second;

    e.fNumber = kNone16;
    if (info.fNumber.valid == 1 && info.fNumber.denominator != 0) {
        // Stored in hundredths: 28/10 becomes 280. The product needs 64 bits, and results above
        // 0xFFFE keep the none marker set before.
        const UInt64 v = static_cast<UInt64>(info.fNumber.numerator) * 100 / info.fNumber.denominator;
        if (v <= 0xFFFE) e.fNumber = static_cast<UInt16>(v);
    }
    const AriCamInfo::Ratio& t = info.exposureTime;
    // The fraction is stored as it comes, 1/60 as 1 and 60, so both parts have to fit 16 bits.
    // Denominator 0 together with kNone16 is the pair PlayCamData takes as no value.
    if (t.valid == 1 && t.denominator != 0 && t.denominator < 0x10000 && t.numerator <= 0xFFFE) {
        e.exposureTimeNum = static_cast<UInt16>(t.numerator);
        e.exposureTimeDen = static_cast<UInt16>(t.denominator);
    } else {
        e.exposureTimeNum = kNone16;
        e.exposureTimeDen = 0;
    }
    e.exposureProgram = info.exposureProgram.valid == 1 ? art::ExposureProgram(info.exposureProgram.value) : 0;
    e.gain = info.gain.valid == 1 ? static_cast<UInt8>(info.gain.value) : kNoGain;
    e.exposureBias = kNoBias;
    const AriCamInfo::Ratio& b = info.exposureBias;
    if (b.valid == 1 && b.denominator != 0) {
        // The unsigned fields are read as signed before the division, which rounds toward zero:
        // -1/3 becomes -33. Anything outside -9999 to 9999 keeps kNoBias.
        const Int64 v = static_cast<Int64>(static_cast<Int32>(b.numerator)) * 100 / static_cast<Int32>(b.denominator);
        if (v >= -9999 && v <= 9999) e.exposureBias = static_cast<Int16>(v);
    }
    e.whiteBalance = info.whiteBalance.valid == 1 ? art::WhiteBalance(info.whiteBalance.value) : kNone8;
    e.focusMode = info.focusMode.valid == 1 ? static_cast<UInt8>(info.focusMode.value) : kNone8;
    e.imageStabilizer = info.imageStabilizer.valid == 1 ? static_cast<UInt8>(info.imageStabilizer.value) : kNone8;
    const AriCamInfo::Ratio& d = info.subjectDistance;
    e.subjectDistanceNum = 0;
    e.subjectDistanceDen = 0;
    if (d.valid == 1 && d.numerator != 0) {
        if (d.numerator == 0xFFFFFFFF) {
            e.subjectDistanceNum = 0xFFFFFFFF;
        } else if (d.denominator != 0) {
            // Divides the value by 1000 in either branch. Up to 1000000 the denominator times 1000
            // still fits 32 bits, so 2500/1 becomes 2500/1000; above that the numerator is
            // divided, 5000/2000000 becoming 5/2000000, and held at 1 at least so that it doesn't
            // turn to 0.
            if (d.denominator <= 1000000) {
                e.subjectDistanceNum = d.numerator;
                e.subjectDistanceDen = d.denominator * 1000;
            } else {
                e.subjectDistanceNum = d.numerator / 1000 != 0 ? d.numerator / 1000 : 1;
                e.subjectDistanceDen = d.denominator;
            }
        }
    }
    e.maxAperture = e.focalLength = e.digitalZoomRatio = kNone16;
    e.flash = e.customRendered = e.sceneCapture = kNone8;
    e.gopAttribute = 0;
    // Without a record the slot keeps the GPS bytes of its former use, so gpsRecorded has to be
    // looked at before gps is used.
    if (gps != nullptr) {
        e.gpsRecorded = gpsRecorded ? 1 : 0;
        e.gps = *gps;
        e.gpsPeriodic = periodic ? 1 : 0;
    } else {
        e.gpsRecorded = 0;
        e.gpsPeriodic = 0;
    }
    // A full ring overwrites its oldest entry: with 6 entries the index runs from 5 back to 0.
    m_writeIndex = m_writeIndex + 1 >= m_table.size() ? 0 : m_writeIndex + 1;
}

void ari::GetCamDebData(const AriCamInfo& info) {
    if (m_debugTable.empty()) return;
    art::Value(Trace(), "[ARI]CamDebData Get TblNo = [", m_debugIndex, "]\r\n");
    DebugEntry& d = m_debugTable[m_debugIndex];
    if (info.debugDataValid != 0) {
        std::memcpy(d.data, info.debugData, kDebugBytes);
    } else {
        // Filled with 0xFF so that bytes from the slot's former use don't show up as this
        // record's.
        std::memset(d.data, 0xFF, kDebugBytes);
    }
    m_debugIndex = static_cast<UInt16>(m_debugIndex + 1u >= m_debugTable.size() ? 0 : m_debugIndex + 1);
}

void ari::AdvanceReadIndex() {
    if (m_table.empty()) return;
    m_readIndex = m_readIndex + 1 >= m_table.size() ? 0 : m_readIndex + 1;
}

void ari::GetMakeRecTime(Int16* timeZone, UInt16* year, UInt8* month, UInt8* day, UInt8* hour, UInt8* minute,
                         UInt8* second) const {
    art::Line(Trace(), "[ARI]GetMakeRecTime\r\n");
    // An empty table leaves the outputs unwritten, so the caller should set them beforehand.
    if (m_table.empty()) return;
    // The entry before the read index is the one PlayNextCamData passed last; at index 0 that is
    // the last slot of the ring.
    const Entry& e = m_table[m_readIndex == 0 ? m_table.size() - 1 : m_readIndex - 1];
    *timeZone = e.timeZone;
    *year = e.year;
    *month = e.month;
    *day = e.day;
    *hour = e.hour;
    *minute = e.minute;
    *second = e.second;
}

void ari::PlayCamData(UInt32 position, AriCamData* out) {
    if (Trace()) {
        art::Value(true, "[ARI]CamData Play TblNo = [", position, "] m_ariCommFlg = [");
        MonLib::PutStr(m_ariCommFlg != 0 ? "true]" : "false]");
        MonLib::PutStr(m_ariSetFlg != 0 ? " / m_ariSetFlg = [true]\r\n" : " / m_ariSetFlg = [false]\r\n");
    }
    // Leaves *out as it was, unlike an unplayable entry, which clears its valid flag. A caller
    // that reuses a record may still see the former one after this return.
    if (m_ariCommFlg == 0 || out == nullptr || position >= m_table.size()) return;
    const Entry& e = m_table[position];
    if (e.playValid != 1) {
        out->valid = 0;
        return;
    }
    // Built aside and copied at the end, so *out is not touched before the record is complete. The
    // braces clear it, which leaves mnfiData zero when the entry has none.
    AriCamData r{};
    r.timeZone = e.timeZone;
    r.year = e.year;
    r.month = e.month;
    r.day = e.day;
    r.hour = e.hour;
    r.minute = e.minute;
    r.second = e.second;
    if (e.mnfiValid == 1) std::memcpy(r.mnfiData, e.mnfiData, sizeof r.mnfiData);
    // Turns a stored 280 into 280/100 with valid 1. An absent value still carries its marker as
    // the numerator, so valid has to be read first.
    auto hundredths = [](UInt16 v) { return AriCamData::Ratio{static_cast<UInt8>(v != kNone16), v, 100}; };
    r.fNumber = hundredths(e.fNumber);
    r.maxAperture = hundredths(e.maxAperture);
    r.focalLength = hundredths(e.focalLength);
    r.digitalZoomRatio = hundredths(e.digitalZoomRatio);
    r.exposureBias = {static_cast<UInt8>(e.exposureBias != kNoBias), e.exposureBias, 100};
    r.exposureTime = {static_cast<UInt8>(!(e.exposureTimeNum == kNone16 && e.exposureTimeDen == 0)), e.exposureTimeNum,
                      e.exposureTimeDen};
    r.subjectDistance = {static_cast<UInt8>(e.subjectDistanceNum != 0xFFFFFFFF), e.subjectDistanceNum,
                         e.subjectDistanceDen};
    // The none value differs by field: the exposure program uses 0, the other codes kNone8. A
    // marker other than the one GetCamData stored would make an absent value look valid.
    auto code = [](UInt8 v, UInt8 none) { return AriCamData::Code{static_cast<UInt8>(v != none), v}; };
    r.exposureProgram = code(e.exposureProgram, 0);
    r.flash = code(e.flash, kNone8);
    r.customRendered = code(e.customRendered, kNone8);
    r.whiteBalance = code(e.whiteBalance, kNone8);
    r.sceneCapture = code(e.sceneCapture, kNone8);
    auto byte = [](UInt8 v, UInt8 none) { return AriCamData::Byte{static_cast<UInt8>(v != none), v}; };
    r.focusMode = byte(e.focusMode, kNone8);
    r.imageStabilizer = byte(e.imageStabilizer, kNone8);
    r.gain = byte(e.gain, kNoGain);
    r.gpsRecorded = e.gpsRecorded;
    r.gps = e.gps;
    r.valid = 1;
    if (Trace()) {
        if (m_traceFlags[1 + 2] != 0) {
            art::Bracketed(" img_stb = [", e.imageStabilizer);
            art::Bracketed(" exp_prg = [", e.exposureProgram);
            MonLib::PutStr(" exp_tm = [");
            MonLib::PutDec(e.exposureTimeNum);
            art::Bracketed("/", e.exposureTimeDen);
            art::Bracketed(" wht_bal = [", e.whiteBalance);
            art::Bracketed(" f_num = [", e.fNumber);
            art::Bracketed(" agc = [", e.gain);
        }
        art::PrintCamData(r);
        if (r.gpsRecorded != 0) art::PrintGps(&r.gps);
        else MonLib::PutStr("[ARI]b_gps_info_valid = false\r\n");
    }
    *out = r;
}

void ari::PlayNextCamData(AriCamData* out) {
    PlayCamData(m_readIndex, out);
    // Set, and the index moved, even when PlayCamData gave nothing because the mode was off.
    // SetAriCommDatMode uses this to catch up later.
    m_ariSetFlg = 1;
    AdvanceReadIndex();
}

void ari::SetAriCommDatMode(bool on, AriCamData* out) {
    if (Trace() && m_traceFlags[1 + 0] != 0) {
        MonLib::PutStr("[ARI]SetAriCommDatMode ariCommFlg = [");
        MonLib::PutStr(art::TrueFalse(on));
        MonLib::PutStr("] m_ariCommFlg = [");
        MonLib::PutStr(art::TrueFalse(m_ariCommFlg != 0));
        MonLib::PutStr("] / m_ariSetFlg = [");
        MonLib::PutStr(art::TrueFalse(m_ariSetFlg != 0));
        MonLib::PutStr("]\r\n");
    }
    if (!on) {
        m_ariCommFlg = 0;
        return;
    }
    if (m_ariCommFlg != 0) return;
    // Has to be set before the call below, since PlayCamData returns at once while it is 0.
    m_ariCommFlg = 1;
    // Plays again the entry PlayNextCamData passed last, provided one was passed since Start;
    // otherwise out stays untouched until the next play. With 6 entries and the read index at 0
    // that is entry 5.
    if (m_ariSetFlg == 1 && out != nullptr && !m_table.empty())
        PlayCamData(m_readIndex == 0 ? static_cast<UInt32>(m_table.size() - 1) : m_readIndex - 1, out);
}
