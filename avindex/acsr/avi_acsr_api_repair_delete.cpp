// The accessor's deletion of AVCHD contents in a repair of the content deletion: a number of
// them from the newest or the oldest end, by the repairer, with the difference-dubbing
// records in step. Each slot's AVCHD half is handed to the repairer as a watched content
// (watched while its dubbing was cut short); a slot whose content went gets the content now
// in its place (none: a cleared position), its cut-short mark and data cleared, and is
// stored again.
#include "avindex/acsr/avi_acsr_api_frame.h"
#include "avindex/agent/avi_repairer.h"

namespace {

constexpr uint32_t kRepairDeleteApi = 145;
constexpr uint32_t kRepairDeleteAvchd = 2;  // the content kind whose halves are watched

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
    DifferenceDubbingInfo records[CS_AviFlashIf::kDubbingSlots] = {};
    avi_DateTime created[CS_AviFlashIf::kDubbingSlots] = {};
    avi_WatchedContent watched[CS_AviFlashIf::kDubbingSlots] = {};
    for (uint32_t slot = 0; slot < CS_AviFlashIf::kDubbingSlots; ++slot) {
        if ((r = m_pFlashIf->GetDifferenceDubbingInfo(slot, &records[slot])) != 0) return ReturnError(r, api, __LINE__);
        watched[slot] = acsr_api::RemovalWatch(records[slot], *acsr_api::DubbingHalf(&records[slot], kRepairDeleteAvchd),
                                               &created[slot]);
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
        acsr_api::RemovalReported(report, acsr_api::DubbingHalf(&records[slot], kRepairDeleteAvchd));
        if ((r = m_pFlashIf->UpdateDifferenceDubbingInfo(slot, &records[slot])) != 0)
            return ReturnError(r, api, __LINE__);
    }
    return 0;
}
