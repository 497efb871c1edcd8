// The repairer's registration of the medium's files the index lacks, one a call over the
// reconstructor, once the caller has read the file: its GPS information and (movies) its
// additional information in the forms the registrar writes into the content's extension
// entry (blocks 202h and 204h), its dates in seconds, its profile information turned into
// the index's 96-byte profile data, the pass-through values and records handed on; the
// category's counts refreshed after it and the index files grown when one more content
// would not fit. A record the conversions refuse leaves everything as it was; a failure
// after them ends the procedure with the original property file to be restored.
#include <cstddef>
#include <cstring>
#include <iterator>

#include "avindex/port/avi_port_services.h"
#include "avindex/agent/avi_repairer.h"
#include "platform/bytes/byte_order.h"

namespace {

enum : uint32_t {
    kRegFnAvcHd = 41,
    kRegFnM2ps = 42,
    kRegFnDcf = 43,
    kRegFnProfile = 96,
};

enum : uint32_t {
    kRegTypeDcf = 0,
    kRegTypeM2ps = 1,
    kRegTypeAvcHd = 2,
};

constexpr uint32_t kFourCc(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 | uint8_t(d);
}

// The words of the profile data by their byte offsets.
enum : uint32_t {
    kWVideoSize = 0,
    kWVideoTag = 1,
    kWVideoCodec = 4,
    kWVideoLevel = 5,
    kWVideoFlags = 6,
    kWAverageBitRate = 7,
    kWMaximumBitRate = 8,
    kWAverageFrameRate = 9,
    kWMaximumFrameRate = 10,
    kWVisualSize = 11,
    kWPixelAspect = 12,
    kWAudioSize = 13,
    kWAudioTag = 14,
    kWAudioCodec = 17,
    kWAudioFlags = 19,
    kWAudioWord80 = 20,
    kWChannels = 23,
};

constexpr uint32_t kFlagsUnknown = 0x1000;
constexpr uint32_t kAvcHigh = 0x01640028;
constexpr uint32_t kAvcMain = 0x014D0028;
constexpr uint32_t kVideoFlagBits[6] = {0x2, 0x4, 0x8, 0x10, 0x100000, 0x80000};
constexpr uint32_t kFrameRates[6] = {0x0017F9DC, 0x00180000, 0x00190000, 0x001DF853, 0x00320000, 0x003BF0A6};

avi_ProfileRecord reg_base(uint32_t type) {
    avi_ProfileRecord p{};
    p.words[kWVideoSize] = 52;
    p.words[kWVideoTag] = kFourCc('V', 'P', 'R', 'F');
    p.words[kWAudioSize] = 44;
    p.words[kWAudioTag] = kFourCc('A', 'P', 'R', 'F');
    switch (type) {
        case kRegTypeDcf:
            p.words[kWVideoCodec] = kFourCc('J', 'P', 'E', 'G');
            p.words[kWPixelAspect] = 0x00010001;
            break;
        case kRegTypeM2ps:
            p.words[kWVideoCodec] = kFourCc('M', 'P', '2', 'V');
            p.words[kWVideoLevel] = 0x00000048;
            p.words[kWAudioCodec] = kFourCc('D', 'A', 'C', '3');
            break;
        default:
            p.words[kWVideoCodec] = kFourCc('a', 'v', 'c', '1');
            p.words[kWVideoLevel] = kAvcHigh;
            p.words[kWAudioCodec] = kFourCc('D', 'A', 'C', '3');
            break;
    }
    return p;
}

uint32_t reg_size(uint32_t width, uint32_t height) { return width << 16 | height; }

// The pixel aspect ratio of a movie's visual size shown at 4:3 (aspect 0) or 16:9 (1); 0
// where the ratio stays as it was.
uint32_t reg_pixel_aspect(uint32_t visualSize, uint32_t aspect) {
    struct Row {
        uint32_t size, narrow, wide;
    };
    static const Row kRows[] = {
        {reg_size(320, 240), 0x00010001, 0x00040003},  {reg_size(640, 480), 0x00010001, 0x00040003},
        {reg_size(352, 480), 0x0014000B, 0x00500021},  {reg_size(352, 576), 0x0018000B, 0x0020000B},
        {reg_size(720, 480), 0x000A000B, 0x00280021},  {reg_size(720, 576), 0x000C000B, 0x0010000B},
        {reg_size(1280, 720), 0, 0x00010001},          {reg_size(1920, 1080), 0, 0x00010001},
        {reg_size(1440, 1080), 0, 0x00040003},
    };
    if (aspect > 1) return 0;
    for (const Row& row : kRows)
        if (row.size == visualSize) return aspect == 0 ? row.narrow : row.wide;
    return 0;
}

uint32_t reg_fail(CS_AviLog* log, uint32_t code, uint32_t function, uint32_t line) {
    return avi_lib_LogError(log, kAviRepairModule, code, function, line);
}

// The caller's records in the registrar's forms, before anything else is done: a flag other
// than 0 and 1, or a record the conversions refuse, is the caller's fault and changes nothing.
uint32_t reg_records(avi_AVIndexRepairer* repairer, uint32_t function, uint8_t gpsFlag, const avi_RepairGpsInfo* gps,
                     uint8_t additionalFlag, const avi_AttrExchange* additional, avi_LibGpsRecord* libGps,
                     qmf_AviRcstExt3* libAdditional) {
    CS_AviLog* log = repairer->log;
    if (gpsFlag > 1 || additionalFlag > 1) return reg_fail(log, AVI_ERR_RANGE, function, __LINE__);
    // Each conversion records its own refusal.
    uint32_t e = gpsFlag != 0 ? avi_repair_ToLibGpsRecord(repairer, gps, libGps) : 0;
    if (e == 0 && additionalFlag != 0) e = avi_common_ToLibAdditionalInfo(log, additional, libAdditional);
    return e;
}

// A registration step: the records converted, its dates in seconds (the stills' in the
// clock's current zone), the profile data, the files opened, the reconstructor asked, the
// category refreshed and the files grown as needed.
template <typename Call>
uint32_t reg_step(avi_AVIndexRepairer* repairer, uint32_t function, uint32_t type, const avi_DateTime* creation,
                  const avi_DateTime* modification, const void* profileInformation, uint8_t gpsFlag,
                  const avi_RepairGpsInfo* gps, uint8_t additionalFlag, const avi_AttrExchange* additional,
                  Call call) {
    avi_LibGpsRecord libGps{};
    qmf_AviRcstExt3 libAdditional{};
    if (repairer == nullptr) return reg_fail(nullptr, AVI_ERR_NULL_HANDLE, function, __LINE__);
    CS_AviLog* log = repairer->log;
    if (log != nullptr) log->LogFuncCall(kAviRepairModule, function);
    uint32_t r = avi_repair_CheckState(repairer, function);
    if (r != 0) return reg_fail(log, r, function, __LINE__);
    if ((r = reg_records(repairer, function, gpsFlag, gps, additionalFlag, additional, &libGps, &libAdditional)) != 0)
        return r;
    r = [&]() -> uint32_t {
        if (creation == nullptr || modification == nullptr) return reg_fail(log, AVI_ERR_INTERNAL, function, __LINE__);
        avi_DateTime dates[2] = {*creation, *modification};
        if (type == kRegTypeDcf) {
            CS_AviDateTime now{};
            if (CS_AviTime::GetCurrentDateTime(&now) != 0) return reg_fail(log, AVI_ERR_INTERNAL, function, __LINE__);
            dates[0].td = dates[1].td = now.timeZone;
        }
        uint32_t seconds[2] = {};
        uint32_t e = avi_lib_LocalDateTimeToSec(&dates[0], &seconds[0]);
        if (e == 0) e = avi_lib_LocalDateTimeToSec(&dates[1], &seconds[1]);
        if (e != 0) return reg_fail(log, e, function, __LINE__);
        avi_ProfileRecord profile{};
        if ((e = avi_repair_BuildProfileData(repairer, type, profileInformation, &profile)) != 0) return e;
        CS_AviAcsr* owner = repairer->owner;
        e = avi_man_SetOrigPropFileOpen(owner, repairer->fileManager, 1);
        if (e == 0) e = avi_man_OpenThumPictFile(owner, repairer->fileManager, 1);
        if (e != 0) return reg_fail(log, e, function, __LINE__);
        if ((e = call(dates[0].td, seconds[0], seconds[1], &profile, &libGps, &libAdditional)) != 0) return e;
        avi_EntryCache* cache = repairer->entryCache;
        uint32_t total = 0;
        if ((e = avi_repair_UpdateLastDateCache(repairer, type)) != 0) return e;
        if ((e = avi_repair_CountCategoryContents(type, owner, cache, repairer->idBuffer, &total)) != 0) return e;
        avi_cache_SetContentNum(cache, type, total);
        uint32_t kind = 0, blocks = 0, slots = 0;
        if ((e = avi_repair_CheckIndexFileGrowth(repairer, &kind, &blocks, &slots)) != 0) return e;
        if (kind != 2 && (blocks != 0 || slots != 0) && (e = avi_repair_ExtendIndexFiles(repairer, blocks, slots)) != 0)
            return e;
        return 0;
    }();
    if (r != 0) {
        avi_status_SetAviStatus(repairer->status, AVI_STATUS_NEED_RESTORE, AVI_RESTORE_ORIGINAL);
        avi_repair_SetState(repairer, 0);
        return r;
    }
    avi_repair_SetModified(repairer);
    return 0;
}

}  // namespace

namespace {

constexpr uint32_t kRegFnGps = 93;
constexpr uint32_t kAviUtilModule = 6;
constexpr uint32_t kRegFnGpsPosition = 381;  // AviUtil's number for the position part
// The reference codes: the letter in the high byte.
constexpr uint16_t kRegSpeedRefs[] = {0x4B00, 0x4D00, 0x4E00};  // "K", "M", "N"
constexpr uint16_t kRegBearingRefs[] = {0x5400, 0x4D00};        // "T", "M"


// The registrar reads the position record of the block as its own fields: the stored
// record's bytes are those fields at their places.
static_assert(offsetof(qmf_AviExt202Record, s1) == 6 && offsetof(qmf_AviExt202Record, k0Value) == 8 &&
                  offsetof(qmf_AviExt202Record, k0Bytes) == 10 && offsetof(qmf_AviExt202Record, k1Value) == 22 &&
                  offsetof(qmf_AviExt202Record, k1Bytes) == 24 && offsetof(qmf_AviExt202Record, k2) == 36 &&
                  offsetof(qmf_AviExt202Record, k3) == 48 && offsetof(qmf_AviExt202Record, k4) == 60 &&
                  offsetof(qmf_AviExt202Record, k5) == 64 && offsetof(qmf_AviExt202Record, k6Byte) == 68 &&
                  offsetof(qmf_AviExt202Record, k6Value) == 72 && offsetof(qmf_AviExt202Record, k9) == 84,
              "the 88-byte GPS record is block 202h's record field by field");
static_assert(offsetof(qmf_AviRcstExt2, base) == 4 && offsetof(qmf_AviRcstExt2, bitmap) == 9 &&
                  offsetof(qmf_AviRcstExt2, bytes) == 17 && offsetof(qmf_AviRcstExt2, values) == 34,
              "the block's fields where the registrar reads them");

}  // namespace

uint32_t avi_lib_ToLibGpsPosition(CS_AviLog* log, const avi_GpsInfo* position, avi_GpsRecord* record) {
    if (position == nullptr || record == nullptr)
        return avi_lib_LogError(log, kAviUtilModule, AVI_ERR_INTERNAL, kRegFnGpsPosition, __LINE__);
    const avi_GpsInfo& p = *position;
    const uint8_t flags[] = {p.status,         p.latitudePresent, p.latitudeRef,    p.longitudePresent,
                             p.longitudeRef,   p.thirdPresent,    p.datePresent,    p.measurePresent,
                             p.measureMode,    p.pairPresent[0],  p.pairPresent[1], p.pairPresent[2],
                             p.pairPresent[3], p.pairPresent[4],  p.flag68};
    for (uint8_t flag : flags)
        if (flag > 1) return avi_lib_LogError(log, kAviUtilModule, AVI_ERR_RANGE, kRegFnGpsPosition, __LINE__);
    return avi_common_EncodeGpsInfo(log, position, record);
}

uint32_t avi_repair_ToLibGpsRecord(avi_AVIndexRepairer* repairer, const avi_RepairGpsInfo* gps,
                                   avi_LibGpsRecord* out) {
    if (repairer == nullptr) return reg_fail(nullptr, AVI_LIB_ERR_NO_OBJECT, kRegFnGps, __LINE__);
    CS_AviLog* log = repairer->log;
    if (log != nullptr) log->LogFuncCall(kAviRepairModule, kRegFnGps);
    if (gps == nullptr || out == nullptr) return reg_fail(log, AVI_ERR_RANGE, kRegFnGps, __LINE__);
    uint8_t* b = out->bytes;
    std::memcpy(b, &gps->identifier, sizeof gps->identifier);
    for (uint32_t i = 0; i < 5; ++i) b[4 + i] = static_cast<uint8_t>(gps->value >> (8 * (4 - i)));
    b[15] = 3;
    b[16] = 0xFF;
    std::memcpy(b + 17, gps->text, sizeof gps->text);
    if (gps->speedUnit >= std::size(kRegSpeedRefs)) return reg_fail(log, AVI_ERR_RANGE, kRegFnGps, __LINE__);
    ByteOrder_WriteLE16(b + 34, kRegSpeedRefs[gps->speedUnit]);
    if (gps->trackRef >= std::size(kRegBearingRefs)) return reg_fail(log, AVI_ERR_RANGE, kRegFnGps, __LINE__);
    ByteOrder_WriteLE16(b + 36, kRegBearingRefs[gps->trackRef]);
    if (gps->directionRef >= std::size(kRegBearingRefs)) return reg_fail(log, AVI_ERR_RANGE, kRegFnGps, __LINE__);
    ByteOrder_WriteLE16(b + 38, kRegBearingRefs[gps->directionRef]);
    ByteOrder_WriteLE16(b + 40, gps->value16);
    // The position part's own failure is recorded where it arises (AviUtil) and returned.
    avi_GpsRecord position{};
    const uint32_t r = avi_lib_ToLibGpsPosition(log, &gps->position, &position);
    if (r != 0) return r;
    std::memcpy(b + kAviLibGpsPositionAt, position.bytes, sizeof position.bytes);
    return 0;
}

uint32_t avi_repair_BuildProfileData(avi_AVIndexRepairer* repairer, uint32_t profileType,
                                     const void* profileInformation, avi_ProfileRecord* record) {
    CS_AviLog* log = repairer != nullptr ? repairer->log : nullptr;
    if (profileType > kRegTypeAvcHd || profileInformation == nullptr || record == nullptr)
        return reg_fail(log, AVI_ERR_INTERNAL, kRegFnProfile, __LINE__);
    const avi_RepairProfileInfo& in = *static_cast<const avi_RepairProfileInfo*>(profileInformation);
    avi_ProfileRecord p = reg_base(profileType);
    const bool movie = profileType != kRegTypeDcf;
    if (in.avcSelection[0] != 0 && in.avcSelection[1] == 1 && in.avcSelection[2] != 0) {
        if (in.avcChoice == 0) p.words[kWVideoLevel] = kAvcHigh;
        else if (in.avcChoice == 1) p.words[kWVideoLevel] = kAvcMain;
    }
    if (movie) {
        const uint32_t needed = profileType == kRegTypeAvcHd ? 6 : 4;
        bool all = true;
        for (uint32_t i = 0; i < needed; ++i)
            if (in.videoFlags[i].valid == 0) all = false;
        if (!all) {
            p.words[kWVideoFlags] = kFlagsUnknown;
        } else {
            for (uint32_t i = 0; i < needed; ++i)
                if (in.videoFlags[i].value != 0) p.words[kWVideoFlags] |= kVideoFlagBits[i];
        }
        if (in.averageBitRate.valid != 0) p.words[kWAverageBitRate] = in.averageBitRate.value;
        if (in.maximumBitRate.valid != 0) p.words[kWMaximumBitRate] = in.maximumBitRate.value;
        if (in.averageFrameRate.valid != 0 && in.averageFrameRate.value < 6)
            p.words[kWAverageFrameRate] = kFrameRates[in.averageFrameRate.value];
        if (in.maximumFrameRate.valid != 0 && in.maximumFrameRate.value < 6)
            p.words[kWMaximumFrameRate] = kFrameRates[in.maximumFrameRate.value];
    }
    if (in.visualSize.valid != 0) p.words[kWVisualSize] = in.visualSize.value;
    if (in.aspectValid != 0) {
        if (!movie) {
            p.words[kWPixelAspect] = 0x00010001;
        } else {
            const uint32_t ratio = reg_pixel_aspect(p.words[kWVisualSize], in.aspect);
            if (ratio != 0) p.words[kWPixelAspect] = ratio;
        }
    }
    if (in.audioCodec.valid != 0 && in.audioCodec.value == 1) p.words[kWAudioCodec] = kFourCc('L', 'P', 'C', 'M');
    if (movie) {
        if (in.audioFlags[0].valid != 0 && in.audioFlags[1].valid != 0) {
            if (in.audioFlags[0].value != 0) p.words[kWAudioFlags] |= 0x2;
            if (in.audioFlags[1].value != 0) p.words[kWAudioFlags] |= 0x4;
        } else {
            p.words[kWAudioFlags] = kFlagsUnknown;
        }
        for (uint32_t i = 0; i < 3; ++i)
            if (in.audioWords[i].valid != 0) p.words[kWAudioWord80 + i] = in.audioWords[i].value;
        if (in.channels.valid != 0) p.words[kWChannels] = in.channels.value;
    }
    *record = p;
    return 0;
}

uint32_t avi_repair_RegisterDcf(avi_AVIndexRepairer* repairer, const char* path, const avi_DateTime* creation,
                                const avi_DateTime* modification, const void* profileInformation, uint8_t value,
                                uint32_t passA, void* passB, uint8_t gpsFlag, const avi_RepairGpsInfo* gps) {
    return reg_step(repairer, kRegFnDcf, kRegTypeDcf, creation, modification, profileInformation, gpsFlag, gps, 0,
                    nullptr,
                    [&](int16_t zone, uint32_t created, uint32_t modified, const avi_ProfileRecord* profile,
                        const avi_LibGpsRecord* libGps, const qmf_AviRcstExt3*) {
                        return avi_sdk_RunInconsistencyDcfRegister(repairer->owner, path, zone, created, modified,
                                                                   profile, value, passA, passB, gpsFlag,
                                                                   libGps->bytes);
                    });
}

uint32_t avi_repair_RegisterM2ps(avi_AVIndexRepairer* repairer, const void* file, const avi_DateTime* creation,
                                 const avi_DateTime* modification, uint32_t value, const void* profileInformation,
                                 uint8_t passA, uint32_t passB, void* passC, uint8_t passD,
                                 const void* extensionRecord, const void* items, uint8_t gpsFlag,
                                 const avi_RepairGpsInfo* gps, uint8_t additionalFlag,
                                 const avi_AttrExchange* additionalInformation) {
    return reg_step(repairer, kRegFnM2ps, kRegTypeM2ps, creation, modification, profileInformation, gpsFlag, gps,
                    additionalFlag, additionalInformation,
                    [&](int16_t zone, uint32_t created, uint32_t modified, const avi_ProfileRecord* profile,
                        const avi_LibGpsRecord* libGps, const qmf_AviRcstExt3* libAdditional) {
                        return avi_sdk_RunInconsistencyM2psRegister(
                            repairer->owner, file, zone, created, modified, value, profile, passA, passB, passC, passD,
                            extensionRecord, items, repairer->registrationItems, gpsFlag, libGps->bytes, additionalFlag,
                            libAdditional);
                    });
}

uint32_t avi_repair_RegisterAvcHd(avi_AVIndexRepairer* repairer, const void* file, const avi_DateTime* creation,
                                  const avi_DateTime* modification, uint32_t value, const void* profileInformation,
                                  uint8_t passA, uint32_t passB, void* passC, uint8_t passD,
                                  const void* extensionRecord, const void* items, uint8_t gpsFlag,
                                  const avi_RepairGpsInfo* gps, uint8_t additionalFlag,
                                 const avi_AttrExchange* additionalInformation) {
    return reg_step(repairer, kRegFnAvcHd, kRegTypeAvcHd, creation, modification, profileInformation, gpsFlag, gps,
                    additionalFlag, additionalInformation,
                    [&](int16_t zone, uint32_t created, uint32_t modified, const avi_ProfileRecord* profile,
                        const avi_LibGpsRecord* libGps, const qmf_AviRcstExt3* libAdditional) {
                        return avi_sdk_RunInconsistencyAvcHdRegister(
                            repairer->owner, file, zone, created, modified, value, profile, passA, passB, passC, passD,
                            extensionRecord, items, repairer->registrationItems, gpsFlag, libGps->bytes, additionalFlag,
                            libAdditional);
                    });
}
