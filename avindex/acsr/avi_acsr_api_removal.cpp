// The accessor's removal and registration steps of a repair in the repairer's mode. The
// removal keeps the difference-dubbing records in step: the contents a dubbing slot last
// copied up to (the half of the slot's record for the repair's content type, watched while
// its dubbing was cut short) handed to the repairer at the removal's begin, and, at its end,
// each slot whose content was removed given the content that now stands in its place, its
// cut-short mark and data cleared. Each registered file is followed by the counts' copy
// into the flash information.
#include "avindex/acsr/avi_acsr_api_frame.h"
#include "flashbackup/flashinfo/cs_flash_mark.h"
#include "avindex/sdk/avi_repairer.h"

namespace {

enum : uint32_t {
    kRemovalApiBegin = 122,
    kRemovalApiRun = 123,
    kRemovalApiEnd = 124,
    kRegisterApiAvcHd = 128,
    kRegisterApiM2ps = 129,
    kRegisterApiDcf = 130,
};

// A half of a difference-dubbing record as the flash information keeps it: the valid flag,
// the content's entry, its content id (RecOrder, as the divide and the registration read it), its creation date-time and duration,
// the cut-short flag and the caller's 64 bytes.
constexpr size_t kHalfValid = 0;
constexpr size_t kHalfEntry = 4;
constexpr size_t kHalfId = 8;  // the content id as one 64-bit value (RecOrder), high word above
static_assert(offsetof(DifferenceInfo, RecOrder) == kHalfId, "the half's layout");
constexpr size_t kHalfTime = 16;
constexpr size_t kHalfDuration = 28;
constexpr size_t kHalfCutShort = 32;
constexpr size_t kHalfData = 33;
constexpr size_t kHalfDataSize = 64;
constexpr size_t kRecordKeySize = 16;
static_assert(kHalfData + kHalfDataSize <= CS_AviFlashIf::kDubbingHalfSize);
static_assert(kRecordKeySize + 2 * CS_AviFlashIf::kDubbingHalfSize == CS_AviFlashIf::kDubbingRecordSize);

avi_AVIndexRepairer* removal_engine(void* repairer) { return static_cast<avi_AVIndexRepairer*>(repairer); }

// The half of a content type: the AVCHD contents' the first, the M2PS contents' the second;
// another type has none.
uint8_t* removal_half(uint8_t* record, uint32_t contentType) {
    if (contentType == 2) return record + kRecordKeySize;
    if (contentType == 1) return record + kRecordKeySize + CS_AviFlashIf::kDubbingHalfSize;
    return nullptr;
}

uint32_t removal_word(const uint8_t* half, size_t offset) {
    uint32_t v = 0;
    std::memcpy(&v, half + offset, sizeof v);
    return v;
}

void removal_put(uint8_t* half, size_t offset, uint32_t v) { std::memcpy(half + offset, &v, sizeof v); }

uint64_t removal_word64(const uint8_t* half) {
    uint64_t v = 0;
    std::memcpy(&v, half + kHalfId, sizeof v);
    return v;
}
void removal_put64(uint8_t* half, uint64_t v) { std::memcpy(half + kHalfId, &v, sizeof v); }

}  // namespace

uint32_t CS_AviAcsr::BeginInconsistencyRegRemove(uint32_t contentType, uint32_t* count) {
    constexpr uint32_t api = kRemovalApiBegin;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (count == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    *count = 0;
    uint8_t records[CS_AviFlashIf::kDubbingSlots][CS_AviFlashIf::kDubbingRecordSize] = {};
    CS_AviDateTime creations[CS_AviFlashIf::kDubbingSlots] = {};
    avi_WatchedContent watched[CS_AviFlashIf::kDubbingSlots] = {};
    avi_DateTime dates[CS_AviFlashIf::kDubbingSlots] = {};
    for (uint32_t slot = 0; slot < CS_AviFlashIf::kDubbingSlots; ++slot) {
        if ((r = m_pFlashIf->GetDifferenceDubbingInfo(slot, records[slot])) != 0) return ReturnError(r, api, __LINE__);
        const uint8_t* half = removal_half(records[slot], contentType);
        if (half == nullptr) continue;
        std::memcpy(&creations[slot], half + kHalfTime, sizeof creations[slot]);
        std::memcpy(&dates[slot], &creations[slot], sizeof dates[slot]);
        watched[slot] = avi_WatchedContent{records[slot],
                                           half[kHalfCutShort],
                                           removal_word(half, kHalfEntry),
                                           static_cast<uint32_t>(removal_word64(half) >> 32),
                                           static_cast<uint32_t>(removal_word64(half)),
                                           &dates[slot],
                                           removal_word(half, kHalfDuration)};
    }
    const void* handed[2] = {&watched[0], &watched[1]};
    return acsr_api::Result(this, avi_repair_BeginRemove(removal_engine(m_pRepairer), contentType, handed, count), api,
                            __LINE__);
}

uint32_t CS_AviAcsr::RunInconsistencyRegRemove(uint32_t maximumCount, uint32_t* done) {
    constexpr uint32_t api = kRemovalApiRun;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (done == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    *done = 0;
    return acsr_api::Result(this, avi_repair_RunRemove(removal_engine(m_pRepairer), maximumCount, done), api,
                            __LINE__);
}

// A slot whose watched content went takes the content before it (none: a cleared
// position), keeping its valid flag.
uint32_t CS_AviAcsr::EndInconsistencyRegRemove() {
    constexpr uint32_t api = kRemovalApiEnd;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    uint32_t contentType = 0;
    avi_RemovalReport reports[CS_AviFlashIf::kDubbingSlots] = {};
    void* handed[2] = {&reports[0], &reports[1]};
    if ((r = avi_repair_EndRemove(removal_engine(m_pRepairer), &contentType, handed)) != 0)
        return acsr_api::Result(this, r, api, __LINE__);
    for (uint32_t slot = 0; slot < CS_AviFlashIf::kDubbingSlots; ++slot) {
        const avi_RemovalReport& report = reports[slot];
        if (report.found == 0) continue;
        uint8_t record[CS_AviFlashIf::kDubbingRecordSize] = {};
        if ((r = m_pFlashIf->GetDifferenceDubbingInfo(slot, record)) != 0) return ReturnError(r, api, __LINE__);
        uint8_t* half = removal_half(record, contentType);
        if (half == nullptr) return ReturnError(INT_ERCD_INTERNAL, api, __LINE__);
        removal_put(half, kHalfEntry, report.entry);
        removal_put64(half, uint64_t{report.contentIdHigh} << 32 | report.contentIdLow);
        static_assert(sizeof report.creation == sizeof(CS_AviDateTime));
        std::memcpy(half + kHalfTime, &report.creation, sizeof report.creation);
        removal_put(half, kHalfDuration, report.duration);
        half[kHalfCutShort] = 0;
        std::memset(half + kHalfData, 0, kHalfDataSize);
        if ((r = m_pFlashIf->UpdateDifferenceDubbingInfo(slot, record)) != 0) return ReturnError(r, api, __LINE__);
    }
    return 0;
}

// ---- the registration ---------------------------------------------------------------------------

uint32_t CS_AviAcsr::RunInconsistencyAvcHdRegister(const void* file, const CS_AviDateTime* creation,
                                                   const CS_AviDateTime* modification, uint32_t value,
                                                   const void* profileInformation, uint8_t passA, uint32_t passB,
                                                   void* passC, uint8_t passD, const void* extensionRecord,
                                                   const void* items, uint8_t gpsFlag, const void* gps,
                                                   uint8_t additionalFlag, const void* additionalInformation) {
    constexpr uint32_t api = kRegisterApiAvcHd;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    r = avi_repair_RegisterAvcHd(removal_engine(m_pRepairer), file, acsr_api::Editors(creation),
                                 acsr_api::Editors(modification), value, profileInformation, passA, passB, passC, passD,
                                 extensionRecord, items, gpsFlag, static_cast<const avi_GpsRecord*>(gps),
                                 additionalFlag, additionalInformation);
    if (r != 0) return acsr_api::Result(this, r, api, __LINE__);
    r = SyncGRecInfoFromRepairer(api, m_pRepairer);
    return r != 0 ? ReturnError(r, api, __LINE__) : 0;
}

uint32_t CS_AviAcsr::RunInconsistencyM2psRegister(const void* file, const CS_AviDateTime* creation,
                                                  const CS_AviDateTime* modification, uint32_t value,
                                                  const void* profileInformation, uint8_t passA, uint32_t passB,
                                                  void* passC, uint8_t passD, const void* extensionRecord,
                                                  const void* items, uint8_t gpsFlag, const void* gps,
                                                  uint8_t additionalFlag, const void* additionalInformation) {
    constexpr uint32_t api = kRegisterApiM2ps;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    r = avi_repair_RegisterM2ps(removal_engine(m_pRepairer), file, acsr_api::Editors(creation),
                                acsr_api::Editors(modification), value, profileInformation, passA, passB, passC, passD,
                                extensionRecord, items, gpsFlag, static_cast<const avi_GpsRecord*>(gps), additionalFlag,
                                additionalInformation);
    if (r != 0) return acsr_api::Result(this, r, api, __LINE__);
    r = SyncGRecInfoFromRepairer(api, m_pRepairer);
    return r != 0 ? ReturnError(r, api, __LINE__) : 0;
}

uint32_t CS_AviAcsr::RunInconsistencyDcfRegister(const char* path, const CS_AviDateTime* creation,
                                                 const CS_AviDateTime* modification, const void* profileInformation,
                                                 uint8_t value, uint32_t passA, void* passB, uint8_t gpsFlag,
                                                 const void* gps) {
    constexpr uint32_t api = kRegisterApiDcf;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    r = avi_repair_RegisterDcf(removal_engine(m_pRepairer), path, acsr_api::Editors(creation),
                               acsr_api::Editors(modification), profileInformation, value, passA, passB, gpsFlag,
                               static_cast<const avi_GpsRecord*>(gps));
    if (r != 0) return acsr_api::Result(this, r, api, __LINE__);
    r = SyncGRecInfoFromRepairer(api, m_pRepairer);
    return r != 0 ? ReturnError(r, api, __LINE__) : 0;
}
