#include "mpr/filter/mux/hdavc/mdv_if.h"

#include <cstddef>
#include <cstring>

#include "flashbackup/backuplib/backup_lib.h"
#include "ifo/framework/ifo_framework.h"
#include "ifo/hdavc/CMN/hdavc_param.h"
#include "ifo/hdavc/CMN/mdv_mcmd.h"
#include "mpr/recorder/ari.h"
#include "mpr/utils/clock_lib.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_upcalls.h"
#include "platform/bytes/byte_order.h"

// The codec reads these records by their offsets.
static_assert(sizeof(MdvRecParam) == 228, "MD pack parameters");
static_assert(offsetof(MdvRecParam, recMode) == 48 && offsetof(MdvRecParam, fNumber) == 56 &&
                  offsetof(MdvRecParam, exposureProgram) == 80 && offsetof(MdvRecParam, agc) == 88 &&
                  offsetof(MdvRecParam, flash) == 132 && offsetof(MdvRecParam, focusMode) == 172 &&
                  offsetof(MdvRecParam, focusPosition) == 188 && offsetof(MdvRecParam, digitalZoomRatio) == 200 &&
                  offsetof(MdvRecParam, colorValid) == 212 && offsetof(MdvRecParam, color) == 216,
              "MD pack parameter offsets");
static_assert(sizeof(MdvGpsParam) == 252, "GPS parameters");
static_assert(offsetof(MdvGpsParam, latitudeRef) == 28 && offsetof(MdvGpsParam, longitude) == 72 &&
                  offsetof(MdvGpsParam, altitude) == 108 && offsetof(MdvGpsParam, timeStamp) == 120 &&
                  offsetof(MdvGpsParam, status) == 148 && offsetof(MdvGpsParam, dop) == 164 &&
                  offsetof(MdvGpsParam, speed) == 184 && offsetof(MdvGpsParam, track) == 204 &&
                  offsetof(MdvGpsParam, imgDirection) == 224 && offsetof(MdvGpsParam, mapDatum) == 236 &&
                  offsetof(MdvGpsParam, mapDatum2) == 244 && offsetof(MdvGpsParam, browseMark) == 248,
              "GPS parameter offsets");
static_assert(sizeof(MdvProductInfo) == 112, "product information");

namespace {

int mdv_on() { return MdvMonLib::m_filterFlag ? 1 : 0; }

void mdv_str(const char* text) { MonLib::PutStr(text, mdv_on()); }
void mdv_crlf() { MonLib::PutCrLf(mdv_on()); }
void mdv_line(const char* text) {
    mdv_str(text);
    mdv_crlf();
}
void mdv_dec(const char* label, long value) {
    mdv_str(label);
    if (value < 0) {
        mdv_str("-");
        value = -value;
    }
    MonLib::PutDec(static_cast<UInt32>(value), mdv_on());
    mdv_crlf();
}
void mdv_hex(const char* label, UInt32 digits, UInt32 value) {
    mdv_str(label);
    MonLib::PutHex(digits, value, mdv_on());
    mdv_crlf();
}
void mdv_bool(const char* label, bool value) {
    mdv_str(label);
    mdv_line(value ? "true" : "false");
}
void mdv_address(const char* label, const void* address) {
    mdv_str(label);
    MonLib::PutHex(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(address)), mdv_on());
    mdv_str("h");
}
void mdv_rational(const char* label, UInt8 valid, UInt32 numerator, UInt32 denominator) {
    mdv_str(label);
    MonLib::PutDec(valid, mdv_on());
    mdv_str(" ");
    MonLib::PutDec(numerator, mdv_on());
    mdv_str("/");
    MonLib::PutDec(denominator, mdv_on());
    mdv_crlf();
}
void mdv_valued(const char* label, UInt8 valid, long value) {
    mdv_str(label);
    MonLib::PutDec(valid, mdv_on());
    mdv_str(" ");
    if (value < 0) {
        mdv_str("-");
        value = -value;
    }
    MonLib::PutDec(static_cast<UInt32>(value), mdv_on());
    mdv_crlf();
}

UInt8 bcd(UInt8 value) { return static_cast<UInt8>((value >> 4) * 10 + (value & 0x0F)); }

UInt16 read_id(const UInt32 items[2], UInt16 fallback) {
    UInt8 high = 0, low = 0;
    if (BackupLib::GetEepData(items[0], 1, &high) != 0 || BackupLib::GetEepData(items[1], 1, &low) != 0) return fallback;
    return static_cast<UInt16>((high << 8) | low);
}

void set_ref(char* text, char letter) {
    text[0] = letter;
    text[1] = '\0';
}

// A reference text's letter as its index in `letters`, -1 when it is none of them; with
// `secondByte` the letter may also stand behind a zero first byte.
int parse_ref(const char* text, const char* letters, bool secondByte) {
    char c = text[0];
    if (c == '\0' && secondByte) c = text[1];
    if (c == '\0') return -1;
    const char* at = std::strchr(letters, c);
    return at == nullptr ? -1 : static_cast<int>(at - letters);
}

bool exif_flash(UInt16 value) {
    static const UInt16 kFlash[] = {0, 1, 5, 7, 9, 13, 15, 16, 24, 25, 29, 31, 32, 65, 69, 71, 73, 77, 79, 89, 93, 95};
    for (UInt16 f : kFlash)
        if (f == value) return true;
    return false;
}

void copy_rational(MdvRational& to, const MdvRational& from) { to = from; }

}  // namespace

constexpr UInt32 MdvIf::kMakerIdItems[2];
constexpr UInt32 MdvIf::kModelCodeItems[2];

MdvIf::MdvIf(UInt32 instanceKind)
    : m_mnfi{},
      m_pmRecTime{},
      m_pmRecTimeValid(0),
      m_exposureTime{},
      m_exposureBias{},
      m_maxApertureValue{},
      m_focusPosition{},
      m_lightSource{},
      m_flash{},
      m_focalLength{},
      m_fNumber{},
      m_exposureProgram{},
      m_customRendered{},
      m_whiteBalance{},
      m_digitalZoomRatio{},
      m_sceneCapture{},
      m_mdvData{},
      m_mdvCommFlg(0),
      m_colorData{},
      m_colorValid(0),
      m_makerId(0),
      m_makerModelCode(0),
      mp_recGpsInfo(nullptr),
      mp_gpsSupplement(nullptr) {
    const UInt32 kind = instanceKind <= 4 ? 0x60001 + instanceKind : 0;
    InsList::AddInstance(kListKind, this, kind, nullptr);
    m_makerId = read_id(kMakerIdItems, hdAvcIfo_Param::kDefaultMakerId);
    m_makerModelCode = read_id(kModelCodeItems, hdAvcIfo_Param::kDefaultModelCode);
}

MdvIf::~MdvIf() { InsList::DeleteInstance(kListKind, this); }

MdvIf* MdvIf::GetCurrentInstance() { return static_cast<MdvIf*>(InsList::GetCurrentInstance(kListKind)); }

void MdvIf::SetMnfi(const UInt8 mnfi[16]) {
    mdv_line("[MDV]SetMnfi");
    mdv_dec("", mnfi[0]);
    std::memcpy(m_mnfi, mnfi, sizeof m_mnfi);
}

void MdvIf::SetColorData(bool present, const UInt8 color[10]) {
    mdv_line("[MDV]SetColorData");
    mdv_dec("", color != nullptr ? color[0] : 0);
    if (present && color != nullptr) {
        std::memcpy(m_colorData, color, sizeof m_colorData);
        m_colorValid = 1;
    } else {
        m_colorValid = 0;
    }
}

void MdvIf::SetMdvCommDatMode(bool on, MdvCameraInfo*) {
    mdv_dec("[MDV]SetMdvCommDatMode m_mdvCommFlg =", m_mdvCommFlg);
    m_mdvCommFlg = on ? 1 : 0;
}

void MdvIf::SetPhotoMovieRecTime(const RecTime& value, bool valid) {
    m_pmRecTime = value;
    m_pmRecTimeValid = valid ? 1 : 0;
}

void MdvIf::SetRecParam(bool photoMovie, UInt32 pictureQuality, MdvRecParam* p, MdvGpsParam* gps,
                        MdvProductInfo* productInfo, MdvGpsSupplement* gpsSupplement) {
    mdv_line("[MDV]SetRecParam");
    mdv_address("p_mdvRecParam     :", p);
    mdv_address(" p_mdvRecGpsParam  :", gps);
    mdv_crlf();
    mp_recGpsInfo = gps;
    mp_gpsSupplement = gpsSupplement;
    if (p == nullptr) return;

    if (photoMovie && m_pmRecTimeValid == 1) {
        p->td = m_pmRecTime.timezone;
        p->year = m_pmRecTime.year;
        p->month = m_pmRecTime.month;
        p->day = m_pmRecTime.day;
        p->hour = m_pmRecTime.hour;
        p->minute = m_pmRecTime.minute;
        p->second = m_pmRecTime.second;
        p->dst = 0;
    } else {
        ClockLib::DateTime now{};
        ClockLib::GetDateTime(&now);
        p->td = now.timezone;
        p->year = now.year;
        p->month = now.month;
        p->day = now.day;
        p->hour = now.hour;
        p->minute = now.minute;
        p->second = now.second;
        p->dst = ClockLib::IsDst() != 0 ? 1 : 0;
    }
    p->hiData = m_mnfi[0];
    p->makerId = m_makerId;
    p->makerModelCode = m_makerModelCode;
    p->mdPackVersion = kMdPackVersion;
    p->totalPackNum = kTotalPackNum;
    switch (pictureQuality) {
    case 20: p->recMode = 0; break;
    case 19: p->recMode = 1; break;
    case 16: p->recMode = 2; break;
    case 17: p->recMode = 3; break;
    case 21: p->recMode = 6; break;
    case 22: p->recMode = 7; break;
    case 23: p->recMode = 8; break;
    default: p->recMode = 4; break;
    }
    if (photoMovie) p->recMode = 5;

    if (photoMovie) {
        copy_rational(p->exposureTime, m_exposureTime);
        copy_rational(p->exposureBias, m_exposureBias);
        copy_rational(p->maxApertureValue, m_maxApertureValue);
        copy_rational(p->focusPosition, m_focusPosition);
        p->lightSource = m_lightSource;
        p->flash = m_flash;
        copy_rational(p->focalLength, m_focalLength);
        copy_rational(p->fNumber, m_fNumber);
        p->exposureProgram = m_exposureProgram;
        p->customRendered = m_customRendered;
        p->whiteBalance = m_whiteBalance;
        copy_rational(p->digitalZoomRatio, m_digitalZoomRatio);
        p->sceneCapture = m_sceneCapture;
    } else {
        for (UInt8* valid : {&p->fNumber.valid, &p->exposureTime.valid, &p->exposureProgram.valid, &p->exposureBias.valid,
                             &p->maxApertureValue.valid, &p->focalLength.valid, &p->flash.valid, &p->customRendered.valid,
                             &p->whiteBalance.valid, &p->lightSource.valid, &p->sceneCapture.valid,
                             &p->focusPosition.valid, &p->digitalZoomRatio.valid})
            *valid = 0;
    }
    p->agc.valid = 0;
    p->focusMode.valid = 0;
    p->imageStabilizer.valid = 0;
    p->colorValid = m_colorValid;
    std::memcpy(p->color, m_colorData, sizeof p->color);
    p->reserved[0] = p->reserved[1] = 0;

    if (productInfo != nullptr) {
        std::memset(productInfo, 0, sizeof *productInfo);
        productInfo->entry[0].valid = 1;
        productInfo->entry[0].value = 0x01000000;
        const char* name = MprUtil_ProductName();
        const UInt8 named = name[0] != '\0' ? 1 : 0;
        for (int e = 0; e < 3; ++e) {
            UInt32 value = 0;
            for (int c = 0; c < 4; ++c) value = (value << 8) | static_cast<UInt8>(name[e * 4 + c]);
            productInfo->entry[2 + e].valid = named;
            productInfo->entry[2 + e].value = value;
        }
    }
    PrintRecParam(*p);
}

void MdvIf::PrintRecParam(const MdvRecParam& p) const {
    mdv_line("[MDV]SetParameter");
    mdv_line("+ RecTime");
    mdv_dec("| td               : ", p.td);
    mdv_dec("| year             : ", p.year);
    mdv_dec("| month            : ", p.month);
    mdv_dec("| day              : ", p.day);
    mdv_dec("| hour             : ", p.hour);
    mdv_dec("| minute           : ", p.minute);
    mdv_dec("| second           : ", p.second);
    mdv_dec("| dst              : ", p.dst);
    mdv_hex("HI Data            : ", 2, p.hiData);
    mdv_hex("Maker ID           : ", 4, p.makerId);
    mdv_hex("Maker Model Code   : ", 4, p.makerModelCode);
    mdv_hex("MD Pack Version    : ", 4, p.mdPackVersion);
    mdv_hex("Total Pack Num     : ", 4, p.totalPackNum);
    mdv_dec("Rec Mode           : ", p.recMode);
    mdv_line("+ Exif Info");
    mdv_rational("| FNumber          : ", p.fNumber.valid, p.fNumber.numerator, p.fNumber.denominator);
    mdv_rational("| ExposureTime     : ", p.exposureTime.valid, p.exposureTime.numerator, p.exposureTime.denominator);
    mdv_valued("| ExposureProgram  : ", p.exposureProgram.valid, p.exposureProgram.value);
    mdv_valued("| AGC              : ", p.agc.valid, p.agc.value);
    mdv_rational("| ExposureBias     : ", p.exposureBias.valid, p.exposureBias.numerator, p.exposureBias.denominator);
    mdv_rational("| MaxApertureValue : ", p.maxApertureValue.valid, p.maxApertureValue.numerator,
                 p.maxApertureValue.denominator);
    mdv_rational("| FocalLength      : ", p.focalLength.valid, p.focalLength.numerator, p.focalLength.denominator);
    mdv_valued("| Flash            : ", p.flash.valid, p.flash.value);
    mdv_valued("| CustomRendered   : ", p.customRendered.valid, p.customRendered.value);
    mdv_valued("| WhiteBalance     : ", p.whiteBalance.valid, p.whiteBalance.value);
    mdv_valued("| LightSource      : ", p.lightSource.valid, p.lightSource.value);
    mdv_valued("| SceneCapture     : ", p.sceneCapture.valid, p.sceneCapture.value);
    mdv_valued("| FocusMode        : ", p.focusMode.valid, p.focusMode.value);
    mdv_valued("| ImageStabilizer  : ", p.imageStabilizer.valid, p.imageStabilizer.value);
    mdv_rational("| FocusPosition    : ", p.focusPosition.valid, p.focusPosition.numerator, p.focusPosition.denominator);
    mdv_rational("| DigitalZoomRatio : ", p.digitalZoomRatio.valid, p.digitalZoomRatio.numerator,
                 p.digitalZoomRatio.denominator);
    mdv_dec("Color Valid        : ", p.colorValid);
    mdv_str("Color Data         : ");
    for (int i = 0; i < 10; ++i) {
        if (i > 0) mdv_str(" ");
        MonLib::PutHex(2, p.color[i], mdv_on());
    }
    mdv_crlf();
}

void MdvIf::SetGPSData(bool bDataValid, const PubGps::GpsInfo* g, bool periodic) {
    mdv_line("[MDV]SetGPSData");
    mdv_bool("[MDV]bDataValid=", bDataValid);
    mdv_address("[MDV]p_gpsInfo=", g);
    mdv_crlf();
    mdv_bool("[MDV]b_isPeriodicGpsInfo = ", periodic);
    MdvGpsParam* r = mp_recGpsInfo;
    if (r == nullptr) {
        mdv_line("[MDV]mp_recGpsInfo=NULL");
        return;
    }
    if (!bDataValid) {
        r->valid = 0;
        r->browseMark = 0;
        return;
    }
    if (g != nullptr) PrintGpsInfo(g);
    if (g == nullptr || !g->bStatusValid) {
        r->valid = 0;
        r->browseMark = 0;
        return;
    }
    r->valid = 1;
    r->versionValid = 1;
    r->version[0] = 2;
    r->version[1] = 2;
    r->version[2] = 0;
    r->version[3] = 0;

    auto position = [](bool valid, UInt32 ref, const char* letters, const PubGps::Rational* values, UInt8* refValid,
                       char* refText, UInt8* valueValid, UInt32* out) {
        if (!valid) {
            *refValid = *valueValid = 0;
            return;
        }
        *refValid = 1;
        if (ref < std::strlen(letters)) set_ref(refText, letters[ref]);
        *valueValid = 1;
        for (int i = 0; i < 3; ++i) {
            out[2 * i] = values[i].numerator;
            out[2 * i + 1] = values[i].denominator;
        }
    };
    position(g->bLatitudeValid, g->latitudeRef, "NS", g->latitude, &r->latitudeRefValid, r->latitudeRef, &r->latitudeValid,
             r->latitude);
    position(g->bLongitudeValid, g->longitudeRef, "EW", g->longitude, &r->longitudeRefValid, r->longitudeRef,
             &r->longitudeValid, r->longitude);
    if (g->bAltitudeValid) {
        r->altitudeRefValid = 1;
        if (g->altitudeRef <= 1) r->altitudeRef = static_cast<UInt8>(g->altitudeRef);
        r->altitudeValid = 1;
        r->altitude[0] = g->altitude.numerator;
        r->altitude[1] = g->altitude.denominator;
    } else {
        r->altitudeRefValid = r->altitudeValid = 0;
    }
    if (g->bTimeStampValid) {
        r->timeStampValid = 1;
        for (int i = 0; i < 3; ++i) {
            r->timeStamp[2 * i] = g->timeStamp[i].numerator;
            r->timeStamp[2 * i + 1] = g->timeStamp[i].denominator;
        }
    } else {
        r->timeStampValid = 0;
    }
    if (mp_gpsSupplement != nullptr)
        for (auto& e : mp_gpsSupplement->entry) e.valid = 0;
    r->statusValid = 1;
    if (g->status <= 1) set_ref(r->status, "AV"[g->status]);
    if (g->bMeasureModeValid) {
        r->measureModeValid = 1;
        if (g->measureMode <= 1) set_ref(r->measureMode, "23"[g->measureMode]);
    } else {
        r->measureModeValid = 0;
    }
    if (g->bDopValid) {
        r->dopValid = 1;
        r->dop[0] = g->dop.numerator;
        r->dop[1] = g->dop.denominator;
    } else {
        r->dopValid = 0;
    }
    auto direction = [](bool valid, UInt32 ref, const char* letters, const PubGps::Rational& value, UInt8* refValid,
                        char* refText, UInt8* valueValid, UInt32* out) {
        if (!valid) {
            *refValid = *valueValid = 0;
            return;
        }
        *refValid = 1;
        if (ref < std::strlen(letters)) set_ref(refText, letters[ref]);
        *valueValid = 1;
        out[0] = value.numerator;
        out[1] = value.denominator;
    };
    direction(g->bSpeedValid, g->speed_ref, "KMN", g->speed, &r->speedRefValid, r->speedRef, &r->speedValid, r->speed);
    direction(g->bTrackValid, g->track_ref, "TM", g->track, &r->trackRefValid, r->trackRef, &r->trackValid, r->track);
    direction(g->bImgDirectionValid, g->imgDirectionRef, "TM", g->imgDirection, &r->imgDirectionRefValid,
              r->imgDirectionRef, &r->imgDirectionValid, r->imgDirection);
    if (g->bMapDatumValid) {
        r->mapDatumValid = r->mapDatum2Valid = 1;
        std::memset(r->mapDatum, 0, sizeof r->mapDatum);
        std::memset(r->mapDatum2, 0, sizeof r->mapDatum2);
        const size_t length = strnlen(g->mapDatum, sizeof g->mapDatum);
        for (size_t i = 0; i < 4 && i < length; ++i) r->mapDatum[i] = g->mapDatum[i];
        for (size_t i = 4; i < 7 && i < length; ++i) r->mapDatum2[i - 4] = g->mapDatum[i];
    } else {
        r->mapDatumValid = r->mapDatum2Valid = 0;
    }
    r->browseMark = periodic ? 1 : 0;
    mdv_line(periodic ? "[MDV]browse_mark = 1" : "[MDV]browse_mark = 0");
}

void MdvIf::GetMdvData(const UInt8* data, MdvCameraInfo* info, UInt8 colorOut[kColorOutSize]) {
    if (data != nullptr) std::memcpy(m_mdvData, data, sizeof m_mdvData);
    mdv_dec("[MDV]GetMdvData m_mdvCommFlg =", m_mdvCommFlg);
    if (m_mdvCommFlg == 0 || data == nullptr || info == nullptr || colorOut == nullptr) return;
    const UInt8* d = m_mdvData;

    Int32 tz = (d[16] != 1 || d[20] == 15) ? 0 : d[20] * 60;
    if (d[24] == 1 && d[28] == 1) tz += 30;
    if (d[8] == 1 && d[12] == 1) tz = -tz;
    info->recTime.timezone = static_cast<Int16>(tz);
    if (d[32] == 1) {
        info->recTime.month = bcd(d[36]);
        info->recTime.year = static_cast<UInt16>(bcd(d[38]) * 100 + bcd(d[37]));
    } else {
        info->recTime.month = 0;
        info->recTime.year = 0;
    }
    if (d[40] == 1) {
        info->recTime.second = bcd(d[44]);
        info->recTime.minute = bcd(d[45]);
        info->recTime.hour = bcd(d[46]);
        info->recTime.day = bcd(d[47]);
    } else {
        info->recTime.second = info->recTime.minute = info->recTime.hour = info->recTime.day = 0;
    }
    info->hiData = (d[196] == 1 && d[204] == 1 && ByteOrder_ReadLE16(d + 208) == m_makerId) ? d[200] : 15;
    info->valid = 1;

    auto rational = [d](MdvCameraInfo::Rational& out, size_t at) {
        out.valid = d[at] == 1 ? 1 : 0;
        out.numerator = ByteOrder_ReadLE32(d + at + 4);
        out.denominator = ByteOrder_ReadLE32(d + at + 8);
    };
    rational(info->fNumber, 48);
    rational(info->exposureTime, 128);
    rational(info->exposureBias, 148);
    rational(info->maxApertureValue, 160);

    info->exposureProgram.valid = d[140] == 1 ? 1 : 0;
    switch (ByteOrder_ReadLE16(d + 144)) {
    case 0: info->exposureProgram.value = 2; break;
    case 2: info->exposureProgram.value = 4; break;
    case 3: info->exposureProgram.value = 5; break;
    case 4: info->exposureProgram.value = 1; break;
    default: info->exposureProgram.value = 0; break;
    }

    const UInt8 focal = d[112];
    if (focal == 255) {
        info->focalLength.valid = 0;
    } else {
        info->focalLength.valid = d[108] == 1 ? 1 : 0;
        info->focalLength.numerator = (focal & 1) != 0 ? (focal >> 1) * 10u : focal >> 1;
        info->focalLength.denominator = 1;
    }

    const UInt16 flash = ByteOrder_ReadLE16(d + 176);
    info->flash.valid = d[172] == 1 ? 1 : 0;
    info->flash.value = exif_flash(flash) ? flash : 255;
    const UInt16 rendered = ByteOrder_ReadLE16(d + 184);
    info->customRendered.valid = d[180] == 1 ? 1 : 0;
    info->customRendered.value = rendered <= 1 ? rendered : 255;

    info->whiteBalance.valid = d[68] == 1 ? 1 : 0;
    info->whiteBalance.value = 255;
    if (d[68] == 1) {
        const UInt8 code = d[72];
        if (code <= 2) {
            info->whiteBalance.value = code;
        } else if (d[76] == 1) {
            const UInt8 second = d[80];
            if (second <= 6) info->whiteBalance.value = static_cast<UInt16>(16 + second);
        }
    }
    const UInt16 scene = ByteOrder_ReadLE16(d + 192);
    info->sceneCapture.valid = d[188] == 1 ? 1 : 0;
    info->sceneCapture.value = scene <= 3 ? scene : 255;

    const UInt8 focus = d[96];
    if (focus == 127) {
        info->focusPosition.valid = 0;
    } else {
        info->focusPosition.valid = d[92] == 1 ? 1 : 0;
        const UInt32 b = (focus >> 2) & 31;
        switch (focus & 3) {
        case 0: info->focusPosition.numerator = b; break;
        case 1: info->focusPosition.numerator = b * 10; break;
        case 2: info->focusPosition.numerator = b * 100; break;
        default: break;  // no numerator for this unit
        }
        info->focusPosition.denominator = 100000;
    }

    const UInt8 zb = d[120], za = d[124];
    info->digitalZoomRatio.valid = d[116] == 1 ? 1 : 0;
    if ((zb & 7) == 7 && (za >> 4) == 14) {
        info->digitalZoomRatio.numerator = 79;
    } else if ((za >> 4) >= 10) {
        info->digitalZoomRatio.valid = 0;
        info->digitalZoomRatio.numerator = 65535;
    } else {
        info->digitalZoomRatio.numerator = static_cast<UInt32>((za >> 4) + (zb & 7) * 10);
    }
    info->digitalZoomRatio.denominator = 10;

    info->lightSource.valid = d[76] == 1 ? 1 : 0;
    info->lightSource.value = ByteOrder_ReadLE16(d + 80);
    info->focusMode.valid = d[84] == 1 ? 1 : 0;
    info->focusMode.value = d[88];
    info->imageStabilizer.valid = d[100] == 1 ? 1 : 0;
    info->imageStabilizer.value = d[104];
    const UInt8 agc = d[64];
    if (agc == 14 || agc == 15) {
        info->agc.valid = 0;
    } else {
        info->agc.valid = d[60] == 1 ? 1 : 0;
        info->agc.value = static_cast<Int8>(agc * 3 - 3);
    }

    ConvGpsInfo(&info->gpsValid, &info->gpsInfo);

    if (d[504] != 0) {
        colorOut[0] = 1;
        std::memcpy(colorOut + 1, d + 508, 10);
    } else {
        std::memset(colorOut, 0, kColorOutSize);
    }
    PrintCameraInfo(*info, colorOut);
}

void MdvIf::ConvGpsInfo(UInt8* gpsValid, PubGps::GpsInfo* g) const {
    mdv_line("[MDV]ConvGpsInfo");
    MdvGpsParam r;
    std::memcpy(&r, m_mdvData + kGpsOffset, sizeof r);
    *gpsValid = r.valid == 1 ? 1 : 0;
    g->bVersionIdValid = r.versionValid == 1;
    if (g->bVersionIdValid)
        for (int i = 0; i < 4; ++i) g->bVersionId[i] = static_cast<UInt8>(r.version[i] & 0xFF);

    auto position = [](UInt8 refValid, const char* refText, UInt8 valid, const char* letters, bool secondByte,
                       const UInt32* values, int pairs, UInt32* ref, PubGps::Rational* out) {
        const int parsed = parse_ref(refText, letters, secondByte);
        if (refValid != 1 || valid != 1 || parsed < 0) return false;
        *ref = static_cast<UInt32>(parsed);
        for (int i = 0; i < pairs; ++i) {
            out[i].numerator = static_cast<UInt16>(values[2 * i]);
            out[i].denominator = static_cast<UInt16>(values[2 * i + 1]);
        }
        return true;
    };
    g->bLatitudeValid =
        position(r.latitudeRefValid, r.latitudeRef, r.latitudeValid, "NS", true, r.latitude, 3, &g->latitudeRef, g->latitude);
    g->bLongitudeValid = position(r.longitudeRefValid, r.longitudeRef, r.longitudeValid, "EW", true, r.longitude, 3,
                                  &g->longitudeRef, g->longitude);
    g->bSpeedValid = position(r.speedRefValid, r.speedRef, r.speedValid, "KMN", false, r.speed, 1, &g->speed_ref, &g->speed);
    g->bTrackValid = position(r.trackRefValid, r.trackRef, r.trackValid, "TM", false, r.track, 1, &g->track_ref, &g->track);
    g->bImgDirectionValid = position(r.imgDirectionRefValid, r.imgDirectionRef, r.imgDirectionValid, "TM", false,
                                     r.imgDirection, 1, &g->imgDirectionRef, &g->imgDirection);
    g->bAltitudeValid = r.altitudeRefValid == 1 && r.altitudeValid == 1 && r.altitudeRef <= 1;
    if (g->bAltitudeValid) {
        g->altitudeRef = r.altitudeRef;
        g->altitude.numerator = static_cast<UInt16>(r.altitude[0]);
        g->altitude.denominator = static_cast<UInt16>(r.altitude[1]);
    }
    g->bDateStampValid = false;
    g->bTimeStampValid = r.timeStampValid == 1;
    if (g->bTimeStampValid)
        for (int i = 0; i < 3; ++i) {
            g->timeStamp[i].numerator = static_cast<UInt16>(r.timeStamp[2 * i]);
            g->timeStamp[i].denominator = static_cast<UInt16>(r.timeStamp[2 * i + 1]);
        }
    const int status = parse_ref(r.status, "AV", false);
    g->bStatusValid = r.statusValid == 1 && status >= 0;
    if (g->bStatusValid) g->status = static_cast<UInt32>(status);
    const int mode = parse_ref(r.measureMode, "23", false);
    g->bMeasureModeValid = r.measureModeValid == 1 && mode >= 0;
    if (g->bMeasureModeValid) g->measureMode = static_cast<UInt32>(mode);
    g->bDopValid = r.dopValid == 1;
    if (g->bDopValid) {
        g->dop.numerator = static_cast<UInt16>(r.dop[0]);
        g->dop.denominator = static_cast<UInt16>(r.dop[1]);
    }
    g->bMapDatumValid = r.mapDatumValid == 1;
    if (r.mapDatumValid == 1) {
        std::memcpy(g->mapDatum, r.mapDatum, 4);
        g->mapDatum[4] = '\0';
        if (r.mapDatum2Valid == 1) {
            std::memcpy(g->mapDatum + 4, r.mapDatum2, 4);
            g->mapDatum[8] = '\0';
        }
    }
    mdv_str("[MDV]bDataValid=");
    if (*gpsValid != 0) {
        mdv_line("true");
        PrintGpsInfo(g);
    } else {
        mdv_line("false");
    }
}

void MdvIf::PrintCameraInfo(const MdvCameraInfo& info, const UInt8 colorOut[kColorOutSize]) const {
    mdv_line("[MDV]GetParameter");
    mdv_line("+ RecTime");
    mdv_dec("| td               : ", info.recTime.timezone);
    mdv_dec("| year             : ", info.recTime.year);
    mdv_dec("| month            : ", info.recTime.month);
    mdv_dec("| day              : ", info.recTime.day);
    mdv_dec("| hour             : ", info.recTime.hour);
    mdv_dec("| minute           : ", info.recTime.minute);
    mdv_dec("| second           : ", info.recTime.second);
    mdv_dec("| HI Data          : ", info.hiData);
    mdv_str("| + BrowseMark     :");
    mdv_line(m_mdvData[kGpsOffset + offsetof(MdvGpsParam, browseMark)] == 1 ? " MARK " : " NOT MARK");
    mdv_line("+ Camera Info");
    mdv_rational("| FNumber          : ", info.fNumber.valid, info.fNumber.numerator, info.fNumber.denominator);
    mdv_rational("| ExposureTime     : ", info.exposureTime.valid, info.exposureTime.numerator,
                 info.exposureTime.denominator);
    mdv_valued("| ExposureProgram  : ", info.exposureProgram.valid, info.exposureProgram.value);
    mdv_rational("| ExposureBias     : ", info.exposureBias.valid, info.exposureBias.numerator,
                 info.exposureBias.denominator);
    mdv_rational("| MaxApertureValue : ", info.maxApertureValue.valid, info.maxApertureValue.numerator,
                 info.maxApertureValue.denominator);
    mdv_rational("| FocalLength      : ", info.focalLength.valid, info.focalLength.numerator, info.focalLength.denominator);
    mdv_valued("| Flash            : ", info.flash.valid, info.flash.value);
    mdv_valued("| CustomRendered   : ", info.customRendered.valid, info.customRendered.value);
    mdv_valued("| WhiteBalance     : ", info.whiteBalance.valid, info.whiteBalance.value);
    mdv_valued("| SceneCapture     : ", info.sceneCapture.valid, info.sceneCapture.value);
    mdv_rational("| FocusPosition    : ", info.focusPosition.valid, info.focusPosition.numerator,
                 info.focusPosition.denominator);
    mdv_rational("| DigitalZoomRatio : ", info.digitalZoomRatio.valid, info.digitalZoomRatio.numerator,
                 info.digitalZoomRatio.denominator);
    mdv_valued("| LightSource      : ", info.lightSource.valid, info.lightSource.value);
    mdv_valued("| FocusMode        : ", info.focusMode.valid, info.focusMode.value);
    mdv_valued("| ImageStabilizer  : ", info.imageStabilizer.valid, info.imageStabilizer.value);
    mdv_valued("| AGC              : ", info.agc.valid, info.agc.value);
    mdv_str("Color              : ");
    for (UInt32 i = 0; i < kColorOutSize; ++i) {
        MonLib::PutHex(2, colorOut[i], mdv_on());
        mdv_str("h ");
    }
    mdv_crlf();
}

void MdvIf::PrintGpsInfo(const PubGps::GpsInfo* g) {
    if (g == nullptr) {
        mdv_str("[MDV]pGpsInfo  = NULL\r\n");
        return;
    }
    auto flag = [](const char* name, bool valid) {
        mdv_str("[MDV]GpsInfo.");
        mdv_str(name);
        mdv_str(valid ? "= [true]\r\n" : "= [false]\r\n");
        return valid;
    };
    auto values = [](const char* name, const PubGps::Rational* r, int n) {
        mdv_str("[MDV]GpsInfo.");
        mdv_str(name);
        mdv_str("= [");
        for (int i = 0; i < n; ++i) {
            if (i > 0) mdv_str(", ");
            MonLib::PutDec(r[i].numerator, mdv_on());
            mdv_str("/");
            MonLib::PutDec(r[i].denominator, mdv_on());
        }
        mdv_str("(DEC)]\r\n");
    };
    auto ref = [](const char* name, UInt32 value, const char* letters) {
        mdv_str("[MDV]GpsInfo.");
        mdv_str(name);
        mdv_str("= [");
        if (value < std::strlen(letters)) {
            MonLib::PutChar(letters[value], mdv_on());
            mdv_str("]\r\n");
        } else {
            mdv_str("UNKNOWN:");
            MonLib::PutHex(8, value, mdv_on());
            mdv_str("(HEX)]\r\n");
        }
    };
    if (flag("bVersionIdValid     ", g->bVersionIdValid)) {
        mdv_str("[MDV]GpsInfo.bVersionId         = [");
        for (int i = 0; i < 4; ++i) {
            if (i > 0) mdv_str(".");
            MonLib::PutHex(2, g->bVersionId[i], mdv_on());
        }
        mdv_str("](HEX)\r\n");
    }
    if (flag("bLatitudeValid     ", g->bLatitudeValid)) {
        ref("latitudeRef        ", g->latitudeRef, "NS");
        values("latitude           ", g->latitude, 3);
    }
    if (flag("bLongitudeValid    ", g->bLongitudeValid)) {
        ref("longitudeRef       ", g->longitudeRef, "EW");
        values("longitude          ", g->longitude, 3);
    }
    if (flag("bAltitudeValid     ", g->bAltitudeValid)) {
        mdv_str("[MDV]GpsInfo.altitudeRef        = [");
        if (g->altitudeRef <= 1) {
            mdv_str(g->altitudeRef == 0 ? "0(+)" : "1(-)");
            mdv_str("]\r\n");
        } else {
            mdv_str("UNKNOWN:");
            MonLib::PutHex(8, g->altitudeRef, mdv_on());
            mdv_str("(HEX)]\r\n");
        }
        values("altitude           ", &g->altitude, 1);
    }
    if (flag("bDateStampValid    ", g->bDateStampValid)) {
        mdv_str("[MDV]GpsInfo.dateStamp          = [");
        MonLib::PutDec(g->dateStamp.year, mdv_on());
        mdv_str("/");
        MonLib::PutDec(g->dateStamp.month, mdv_on());
        mdv_str("/");
        MonLib::PutDec(g->dateStamp.day, mdv_on());
        mdv_str("(DEC)]\r\n");
    }
    if (flag("bTimeStampValid    ", g->bTimeStampValid)) values("timeStamp          ", g->timeStamp, 3);
    if (flag("bStatusValid       ", g->bStatusValid)) ref("status             ", g->status, "AV");
    if (flag("bMeasureModeValid  ", g->bMeasureModeValid)) ref("measureMode        ", g->measureMode, "23");
    if (flag("bDopValid          ", g->bDopValid)) values("dop                ", &g->dop, 1);
    if (flag("bSpeedValid        ", g->bSpeedValid)) {
        ref("speed_ref          ", g->speed_ref, "KMN");
        values("speed              ", &g->speed, 1);
    }
    if (flag("bTrackValid        ", g->bTrackValid)) {
        ref("track_ref          ", g->track_ref, "TM");
        values("track              ", &g->track, 1);
    }
    if (flag("bImgDirectionValid ", g->bImgDirectionValid)) {
        ref("imgDirectionRef    ", g->imgDirectionRef, "TM");
        values("imgDirection       ", &g->imgDirection, 1);
    }
    if (flag("bMapDatumValid     ", g->bMapDatumValid)) {
        mdv_str("[MDV]GpsInfo.mapDatum           = [");
        char text[sizeof g->mapDatum + 1] = {};
        std::memcpy(text, g->mapDatum, sizeof g->mapDatum);
        mdv_str(text);
        mdv_str("]\r\n");
    }
}

void MdvIf::SetSampleGpsData(MdvGpsParam* gps) {
    if (gps == nullptr) return;
    std::memset(gps, 0, sizeof *gps);
    gps->valid = 1;
    gps->versionValid = 1;
    gps->version[0] = gps->version[1] = 2;
    gps->latitudeRefValid = gps->latitudeValid = 1;
    set_ref(gps->latitudeRef, 'N');
    const UInt32 latitude[6] = {35, 1, 40, 1, 3000, 100};
    std::memcpy(gps->latitude, latitude, sizeof latitude);
    gps->longitudeRefValid = gps->longitudeValid = 1;
    set_ref(gps->longitudeRef, 'E');
    const UInt32 longitude[6] = {139, 1, 45, 1, 1500, 100};
    std::memcpy(gps->longitude, longitude, sizeof longitude);
    gps->altitudeRefValid = gps->altitudeValid = 1;
    gps->altitudeRef = 0;
    gps->altitude[0] = 40;
    gps->altitude[1] = 1;
    gps->timeStampValid = 1;
    const UInt32 stamp[6] = {12, 1, 0, 1, 0, 1};
    std::memcpy(gps->timeStamp, stamp, sizeof stamp);
    gps->statusValid = 1;
    set_ref(gps->status, 'A');
    gps->measureModeValid = 1;
    set_ref(gps->measureMode, '3');
    gps->dopValid = 1;
    gps->dop[0] = 15;
    gps->dop[1] = 10;
    gps->speedRefValid = gps->speedValid = 1;
    set_ref(gps->speedRef, 'K');
    gps->speed[1] = 1;
    gps->trackRefValid = gps->trackValid = 1;
    set_ref(gps->trackRef, 'T');
    gps->track[1] = 1;
    gps->imgDirectionRefValid = gps->imgDirectionValid = 1;
    set_ref(gps->imgDirectionRef, 'T');
    gps->imgDirection[1] = 1;
    gps->mapDatumValid = gps->mapDatum2Valid = 1;
    std::memcpy(gps->mapDatum, "WGS-", 4);
    std::memcpy(gps->mapDatum2, "84\0\0", 4);
    gps->browseMark = 0;
}

void MdvIf::GetMdvData(const UInt8* data, AriCamData* out, UInt8 colorOut[kColorOutSize]) {
    if (m_mdvCommFlg == 0 || data == nullptr || out == nullptr || colorOut == nullptr) {
        GetMdvData(data, static_cast<MdvCameraInfo*>(nullptr), colorOut);  // only the data is kept
        return;
    }
    MdvCameraInfo info{};
    GetMdvData(data, &info, colorOut);
    auto ratio = [](const MdvCameraInfo::Rational& r) { return AriCamData::Ratio{r.valid, r.numerator, r.denominator}; };
    auto code = [](const MdvCameraInfo::Short& c) { return AriCamData::Code{c.valid, c.value}; };
    auto byte = [](const MdvCameraInfo::Byte& b) { return AriCamData::Byte{b.valid, b.value}; };
    out->valid = info.valid;
    out->timeZone = info.recTime.timezone;
    out->year = info.recTime.year;
    out->month = info.recTime.month;
    out->day = info.recTime.day;
    out->hour = info.recTime.hour;
    out->minute = info.recTime.minute;
    out->second = info.recTime.second;
    std::memcpy(out->mnfiData, m_mnfi, sizeof out->mnfiData);
    out->fNumber = ratio(info.fNumber);
    out->exposureTime = ratio(info.exposureTime);
    out->exposureProgram = code(info.exposureProgram);
    out->exposureBias = AriCamData::SignedRatio{info.exposureBias.valid, static_cast<Int32>(info.exposureBias.numerator),
                                                info.exposureBias.denominator};
    out->maxAperture = ratio(info.maxApertureValue);
    out->focalLength = ratio(info.focalLength);
    out->flash = code(info.flash);
    out->customRendered = code(info.customRendered);
    out->whiteBalance = code(info.whiteBalance);
    out->sceneCapture = code(info.sceneCapture);
    out->subjectDistance = ratio(info.focusPosition);
    out->digitalZoomRatio = ratio(info.digitalZoomRatio);
    out->focusMode = byte(info.focusMode);
    out->imageStabilizer = byte(info.imageStabilizer);
    out->gain = AriCamData::Byte{info.agc.valid, static_cast<UInt8>(info.agc.value)};
    out->gpsRecorded = info.gpsValid;
    out->gps = info.gpsInfo;
}
