// The shared conversions of avi_DscAcsr: dates to seconds since 1972, the clock's date-time,
// and the records the AV index accessor takes, built from the API's records field by field.
#include <cstring>

#include "avindex/dscapi/avi_dsc_acsr.h"
#include "platform/sys/sys.h"

namespace {

bool dsc_conv_leap(uint32_t year) {
    uint32_t century = year % 400;
    return year % 4 == 0 && century != 100 && century != 200 && century != 300;
}

uint32_t dsc_conv_month_days(uint32_t year, uint32_t month) {
    static const uint8_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && dsc_conv_leap(year) ? 29 : kDays[month - 1];
}

// Past 2108-02-07 06:28:15, the last second the 32-bit count holds.
bool dsc_conv_after_limit(const MPR::ContentTime& t) {
    if (t.year != 2108) return t.year > 2108;
    if (t.month != 2) return t.month > 2;
    if (t.day != 7) return t.day > 7;
    if (t.hour != 6) return t.hour > 6;
    if (t.minute != 28) return t.minute > 28;
    return t.second > 15;
}

}  // namespace

uint32_t AviDscConv::ConvDateTimeToSecs(const MPR::ContentTime& t, uint32_t* seconds) {
    if (seconds == nullptr) return INT_ERCD_OK;
    if (t.year < 1972) {
        *seconds = 0;
        return INT_ERCD_OK;
    }
    if (dsc_conv_after_limit(t)) {
        *seconds = 0xFFFFFFFFu;
        return INT_ERCD_OK;
    }
    uint32_t days = 0;
    for (uint32_t y = 1972; y < t.year; ++y) days += dsc_conv_leap(y) ? 366 : 365;
    uint32_t s = days * 86400u;
    if (t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= dsc_conv_month_days(t.year, t.month)) {
        uint32_t before = 0;
        for (uint32_t m = 1; m < t.month; ++m) before += dsc_conv_month_days(t.year, m);
        s += (before + t.day - 1u) * 86400u;
        if (t.hour <= 23 && t.minute <= 59 && t.second <= 59) s += t.hour * 3600u + t.minute * 60u + t.second;
    }
    *seconds = s;
    return INT_ERCD_OK;
}

uint32_t AviDscConv::GetCurrentDateTime(MPR::ContentTime* t) {
    CS_AviTime::TimeRecord clock{};
    if (t == nullptr || CS_AviTime::ReadClock(&clock) != 0) return avi_DscApi::ER_INTERNAL;
    t->td = static_cast<UInt16>(clock.timeZone);
    t->year = static_cast<UInt16>(clock.year);
    t->month = static_cast<UInt8>(clock.month);
    t->day = static_cast<UInt8>(clock.day);
    t->hour = static_cast<UInt8>(clock.hour);
    t->minute = static_cast<UInt8>(clock.minute);
    t->second = static_cast<UInt8>(clock.second);
    return avi_DscApi::ER_OK;
}

uint32_t AviDscConv::CopyDcfContentInfo(const MPR::DCFContentRegistryInfo& in, MPR::DCFContentRegistryInfo* out) {
    out->width = in.width;
    out->height = in.height;
    return INT_ERCD_OK;
}

uint32_t AviDscConv::CopyLtmFields(const MPR::ContentTime& in, CS_AviDateTime* out) {
    out->timeZone = static_cast<int16_t>(in.td);
    out->year = in.year;
    out->month = in.month;
    out->day = in.day;
    out->hour = in.hour;
    out->minute = in.minute;
    out->second = in.second;
    return INT_ERCD_OK;
}

void AviDscConv::CopyDateTimeRecord(const CS_AviDateTime& in, MPR::ContentTime* out) {
    out->td = static_cast<uint16_t>(in.timeZone);
    out->year = in.year;
    out->month = in.month;
    out->day = in.day;
    out->hour = in.hour;
    out->minute = in.minute;
    out->second = in.second;
}

uint32_t AviDscConv::CopyContentTimeInfo(const MPR::Avi_ContentTimeInfo& in, CS_AviDateTime out[2]) {
    CopyLtmFields(in.contentCreationTime, &out[0]);
    CopyLtmFields(in.contentModificationTime, &out[1]);
    return INT_ERCD_OK;
}

uint32_t AviDscConv::ConvMp4ContentInfo(const MPR::MP4ContentRegistryInfo& in, AviDscAcsrMp4Info* out) {
    *out = AviDscAcsrMp4Info{};
    uint32_t result = INT_ERCD_OK;
    auto refuse = [&result] { result = INT_ERCD_INVALID_PARAM; };
    switch (in.tvSystem) {
    case 0: out->tvSystem = 0; out->tvSystemClass = 3; break;
    case 1: out->tvSystem = 1; out->tvSystemClass = 2; break;
    default: refuse(); break;
    }
    switch (in.definitionInfo) {
    case 0: out->definition = 3; break;
    case 1: out->definition = 4; break;
    case 2: out->definition = 5; break;
    case 4: out->definition = 6; break;
    default: refuse(); break;
    }
    if (in.quality <= 9) out->quality = in.quality;
    else refuse();
    static const uint8_t kAudio[7][2] = {{0, 0}, {0, 2}, {0, 6}, {1, 0}, {2, 0}, {2, 1}, {2, 2}};
    if (in.audioType <= 6) {
        out->audioCoding = kAudio[in.audioType][0];
        out->audioVariant = kAudio[in.audioType][1];
    } else {
        refuse();
    }
    if (in.videoType <= 3) out->codec = in.videoType;
    else refuse();
    if (in.aspectInfo <= 3) out->aspect = in.aspectInfo;
    else refuse();
    out->duration = in.durationTime;
    out->word = 2;
    return result;
}

uint32_t AviDscConv::ConvLastContentInfoList(const AviDscPrvLastContent* in, uint32_t count, uint32_t filter,
                                             AviDscAcsrLastContent* out, uint32_t* outCount) {
    if (outCount == nullptr || (count != 0 && (in == nullptr || out == nullptr))) return INT_ERCD_INTERNAL;
    *outCount = 0;
    const bool dcfOnly = (filter & 0xFu) != 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (dcfOnly && in[i].typeBit != 0x01) continue;
        uint32_t kind = 0;
        switch (in[i].typeBit) {
        case 0x01: kind = 0; break;
        case 0x02: kind = 3; break;
        case 0x04: kind = 4; break;
        case 0x08: kind = 5; break;
        case 0x10: kind = 2; break;
        default: return INT_ERCD_INTERNAL;
        }
        AviDscAcsrLastContent& o = out[*outCount];
        o.kind = kind;
        CopyLtmFields(in[i].time, &o.time);
        o.entryId[0] = in[i].entryId[0];
        o.entryId[1] = in[i].entryId[1];
        ++*outCount;
    }
    return INT_ERCD_OK;
}

uint32_t AviDscConv::ConvUsrGrpKind(uint32_t category, uint32_t type, uint32_t* kind) {
    if (kind == nullptr || category > 1 || type > 2) return INT_ERCD_INTERNAL;
    *kind = 3 * category + type;
    return INT_ERCD_OK;
}

uint32_t AviDscConv::ConvTvSystem(uint32_t tvSystem, uint32_t* out) {
    if (out == nullptr) return INT_ERCD_INTERNAL;
    if (tvSystem > 1) return INT_ERCD_INVALID_PARAM;
    *out = tvSystem;
    return INT_ERCD_OK;
}

uint32_t AviDscConv::ConvMainTvSystem(uint32_t mainTvSystem, uint32_t* out) {
    if (out == nullptr) return INT_ERCD_INTERNAL;
    if (mainTvSystem > 1) return INT_ERCD_INVALID_PARAM;
    *out = mainTvSystem == 0 ? 1 : 2;
    return INT_ERCD_OK;
}

uint32_t AviDscConv::ConvFormatMode(uint32_t formatMode, uint32_t* out) {
    if (out == nullptr || formatMode > 1) return INT_ERCD_INTERNAL;
    *out = formatMode;  // 0 full, 1 quick, as the flash marks number them
    return INT_ERCD_OK;
}

uint32_t AviDscConv::ConvInitParamToAcsrInit(const DscInitParam& in, CS_AviAcsrInitParam* out) {
    *out = CS_AviAcsrInitParam{};
    std::memcpy(out->prefix, in.prefix, strnlen(in.prefix, sizeof in.prefix));
    out->separator = in.separator;
    const uint8_t* f = in.contentFlags;
    const uint8_t flags[6] = {f[0], f[1], f[2], 1, f[3], f[4]};
    std::memcpy(out->contSupport, flags, sizeof flags);
    uint32_t result = INT_ERCD_OK;
    if (in.deviceType == 3 || in.deviceType == 5) out->deviceType = in.deviceType;
    else result = INT_ERCD_INVALID_PARAM;
    // The creating thread: its handle in the record's thread bytes.
    sys::ThreadHandle self = sys::thread_self();
    std::memcpy(out->reserved, &self, sizeof self < sizeof out->reserved ? sizeof self : sizeof out->reserved);
    out->editEntryCount = 999;
    return result;
}

uint32_t AviDscConv::ConvDateKeyToDate(uint32_t key, AviDscDate* out) {
    if (out == nullptr) return INT_ERCD_INVALID_PARAM;
    out->year = key / 10000;
    out->month = key / 100 % 100;
    out->day = key % 100;
    return INT_ERCD_OK;
}

uint32_t AviDscConv::ConvDateToDateKey(const AviDscDate& in, uint32_t* key) {
    if (key == nullptr) return INT_ERCD_INVALID_PARAM;
    *key = in.year * 10000 + in.month * 100 + in.day;
    return INT_ERCD_OK;
}

uint32_t AviDscConv::ConvKindToTypeBitChecked(uint32_t kind, uint32_t* typeBit) {
    if (typeBit == nullptr) return INT_ERCD_INVALID_PARAM;
    switch (kind) {
    case 0: *typeBit = 0x01; return INT_ERCD_OK;
    case 3: *typeBit = 0x02; return INT_ERCD_OK;
    case 4: *typeBit = 0x04; return INT_ERCD_OK;
    case 5: *typeBit = 0x08; return INT_ERCD_OK;
    case 2: *typeBit = 0x10; return INT_ERCD_OK;
    default: return INT_ERCD_INVALID_PARAM;
    }
}

uint32_t AviDscConv::ConvTypeKindToCode(uint32_t type, uint32_t kind, uint32_t* code) {
    if (code == nullptr) return INT_ERCD_INVALID_PARAM;
    if (type == 0 && kind == 2) *code = 3;
    else if (type == 0 && kind == 6) *code = 4;
    else if (type == 1) *code = 1;
    else if (type == 2 || type == 3) *code = 2;
    else return INT_ERCD_INVALID_PARAM;
    return INT_ERCD_OK;
}
