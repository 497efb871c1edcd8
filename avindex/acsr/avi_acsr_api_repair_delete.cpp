// The accessor's deletion of AVCHD contents in a repair of the content deletion: a number of
// them from the newest or the oldest end, by the repairer, with the difference-dubbing
// records in step. Each slot's AVCHD half is handed to the repairer as a watched content
// (watched while its dubbing was cut short); a slot whose content went gets the content now
// in its place (none: a cleared position), its cut-short mark and data cleared, and is
// stored again.
#include "avindex/acsr/avi_acsr_api_frame.h"
#include "avindex/sdk/avi_repairer.h"
#include "flashbackup/flashinfo/cs_flash_mark.h"

namespace {

constexpr uint32_t kRepairDeleteApi = 145;

// The AVCHD half of a difference-dubbing record as the flash information keeps it, behind
// the record's 16-byte index key: the valid flag, the content's entry, its content id (two
// words), its creation date-time and duration, the cut-short flag and the caller's 64 bytes.
constexpr size_t kDeleteKeySize = 16;
constexpr size_t kDeleteHalfEntry = 4;
constexpr size_t kDeleteHalfId = 8;  // the content id as one 64-bit value (RecOrder), high word above
static_assert(offsetof(DifferenceInfo, RecOrder) == kDeleteHalfId, "the half's layout");
constexpr size_t kDeleteHalfTime = 16;
constexpr size_t kDeleteHalfDuration = 28;
constexpr size_t kDeleteHalfCutShort = 32;
constexpr size_t kDeleteHalfData = 33;
constexpr size_t kDeleteHalfDataSize = 64;
static_assert(kDeleteHalfData + kDeleteHalfDataSize <= CS_AviFlashIf::kDubbingHalfSize);
static_assert(kDeleteKeySize + 2 * CS_AviFlashIf::kDubbingHalfSize == CS_AviFlashIf::kDubbingRecordSize);

uint32_t delete_word(const uint8_t* half, size_t offset) {
    uint32_t v = 0;
    std::memcpy(&v, half + offset, sizeof v);
    return v;
}

void delete_put(uint8_t* half, size_t offset, uint32_t v) { std::memcpy(half + offset, &v, sizeof v); }

uint64_t delete_word64(const uint8_t* half) {
    uint64_t v = 0;
    std::memcpy(&v, half + kDeleteHalfId, sizeof v);
    return v;
}
void delete_put64(uint8_t* half, uint64_t v) { std::memcpy(half + kDeleteHalfId, &v, sizeof v); }

}  // namespace

uint32_t CS_AviAcsr::DeleteAVCHDContentForRepair(uint8_t directionFlag, uint32_t numberOfContents,
                                                 uint32_t* deletedCount) {
    constexpr uint32_t api = kRepairDeleteApi;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (deletedCount == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    *deletedCount = 0;
    if (m_pFlashIf == nullptr) return ReturnError(INT_ERCD_INTERNAL, api, __LINE__);
    avi_DateTime now{};
    if ((r = acsr_api::Now(this, &now, api, __LINE__)) != 0) return r;
    uint8_t records[CS_AviFlashIf::kDubbingSlots][CS_AviFlashIf::kDubbingRecordSize] = {};
    avi_DateTime created[CS_AviFlashIf::kDubbingSlots] = {};
    avi_WatchedContent watched[CS_AviFlashIf::kDubbingSlots] = {};
    for (uint32_t slot = 0; slot < CS_AviFlashIf::kDubbingSlots; ++slot) {
        if ((r = m_pFlashIf->GetDifferenceDubbingInfo(slot, records[slot])) != 0) return ReturnError(r, api, __LINE__);
        const uint8_t* half = records[slot] + kDeleteKeySize;
        std::memcpy(&created[slot], half + kDeleteHalfTime, sizeof created[slot]);
        watched[slot] = avi_WatchedContent{records[slot],
                                           half[kDeleteHalfCutShort],
                                           delete_word(half, kDeleteHalfEntry),
                                           static_cast<uint32_t>(delete_word64(half) >> 32),
                                           static_cast<uint32_t>(delete_word64(half)),
                                           &created[slot],
                                           delete_word(half, kDeleteHalfDuration)};
    }
    const void* handed[2] = {&watched[0], &watched[1]};
    avi_RemovalReport reports[CS_AviFlashIf::kDubbingSlots] = {};
    void* out[2] = {&reports[0], &reports[1]};
    r = avi_repair_DeleteContents(static_cast<avi_AVIndexRepairer*>(m_pRepairer), directionFlag, numberOfContents,
                                  &now, handed, deletedCount, out);
    if (r != 0) return acsr_api::Result(this, r, api, __LINE__);
    for (uint32_t slot = 0; slot < CS_AviFlashIf::kDubbingSlots; ++slot) {
        const avi_RemovalReport& report = reports[slot];
        if (report.found == 0) continue;
        uint8_t* half = records[slot] + kDeleteKeySize;
        delete_put(half, kDeleteHalfEntry, report.entry);
        delete_put64(half, uint64_t{report.contentIdHigh} << 32 | report.contentIdLow);
        static_assert(sizeof report.creation == sizeof(CS_AviDateTime));
        std::memcpy(half + kDeleteHalfTime, &report.creation, sizeof report.creation);
        delete_put(half, kDeleteHalfDuration, report.duration);
        half[kDeleteHalfCutShort] = 0;
        std::memset(half + kDeleteHalfData, 0, kDeleteHalfDataSize);
        if ((r = m_pFlashIf->UpdateDifferenceDubbingInfo(slot, records[slot])) != 0)
            return ReturnError(r, api, __LINE__);
    }
    return 0;
}
