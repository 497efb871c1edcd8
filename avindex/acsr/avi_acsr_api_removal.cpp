// The accessor's removal and registration steps of a repair in the repairer's mode. The
// removal keeps the difference-dubbing records in step: the contents a dubbing slot last
// copied up to (the half of the slot's record for the repair's content type, watched while
// its dubbing was cut short) handed to the repairer at the removal's begin, and, at its end,
// each slot whose content was removed given the content that now stands in its place, its
// cut-short mark and data cleared. Each registered file is followed by the counts' copy
// into the flash information.
#include "avindex/acsr/avi_acsr_api_frame.h"
#include "flashbackup/flashinfo/cs_flash_records.h"
#include "avindex/agent/avi_repairer.h"

namespace {

// These codes go to Enter, to the refusals and to the error returns, so a result can be traced to
// its method. The numbers missing here, 125 to 127 and 131, are the registration's begin, its walk
// and its end in avi_acsr_api_repair.cpp; a new code must stay clear of both lists.
enum : uint32_t {
    kRemovalApiBegin = 122,
    kRemovalApiRun = 123,
    kRemovalApiEnd = 124,
    kRegisterApiAvcHd = 128,
    kRegisterApiM2ps = 129,
    kRegisterApiDcf = 130,
};

// The cast checks nothing: a null repairer stays null and reaches the called function as null.
avi_AVIndexRepairer* removal_engine(void* repairer) { return static_cast<avi_AVIndexRepairer*>(repairer); }

}  // namespace

// Both slots' records are read before the repairer is called, and the count comes from the
// repairer's answer. The content type is not kept by the accessor; the removal's end gets it back
// from the repairer.
uint32_t CS_AviAcsr::BeginInconsistencyRegRemove(uint32_t contentType, uint32_t* count) {
    constexpr uint32_t api = kRemovalApiBegin;
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    // Tested after the gate, so a call out of its mode gets the gate's code even when the pointer
    // is missing too.
    if (count == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    *count = 0;
    // Zeroed, so that a slot without a watched half is handed over as an empty watch. The dates
    // stand outside the loop because RemovalWatch is given the address of the slot's element,
    // which has to last until the repairer's call below.
    DifferenceDubbingInfo records[CS_AviFlashIf::kDubbingSlots] = {};
    avi_WatchedContent watched[CS_AviFlashIf::kDubbingSlots] = {};
    avi_DateTime dates[CS_AviFlashIf::kDubbingSlots] = {};
    for (uint32_t slot = 0; slot < CS_AviFlashIf::kDubbingSlots; ++slot) {
        // A failed read ends the method before the repairer has begun anything. The flash
        // interface's code goes to ReturnError as it is, while the repairer's answers go through
        // Result.
        if ((r = m_pFlashIf->GetDifferenceDubbingInfo(slot, &records[slot])) != 0) return ReturnError(r, api, __LINE__);
        // A content type without a half in the record gives null here, which is no error at the
        // begin: the slot simply keeps its zeroed watch.
        const DifferenceInfo* half = acsr_api::DubbingHalf(&records[slot], contentType);
        if (half != nullptr) watched[slot] = acsr_api::RemovalWatch(records[slot], *half, &dates[slot]);
    }
    // One pointer a slot, in slot order. The two entries are written out, so they have to follow
    // any change of kDubbingSlots.
    const void* handed[2] = {&watched[0], &watched[1]};
    return acsr_api::Result(this, avi_repair_BeginRemove(removal_engine(m_pRepairer), contentType, handed, count), api,
                            __LINE__);
}

// The slices leave the dubbing records alone; only EndInconsistencyRegRemove writes them, so the
// end has to follow the last slice for the slots to be brought in step.
uint32_t CS_AviAcsr::RunInconsistencyRegRemove(uint32_t maximumCount, uint32_t* done) {
    constexpr uint32_t api = kRemovalApiRun;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    // Refused before the repairer is called, so no slice runs whose count could not be handed
    // back.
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
    // Filled by the repairer with the type of the removal being ended, so the half changed below
    // belongs to the same type as the contents removed.
    uint32_t contentType = 0;
    avi_RemovalReport reports[CS_AviFlashIf::kDubbingSlots] = {};
    void* handed[2] = {&reports[0], &reports[1]};
    // On a failure no slot has been touched yet, and the flash records stay as they were.
    if ((r = avi_repair_EndRemove(removal_engine(m_pRepairer), &contentType, handed)) != 0)
        return acsr_api::Result(this, r, api, __LINE__);
    for (uint32_t slot = 0; slot < CS_AviFlashIf::kDubbingSlots; ++slot) {
        const avi_RemovalReport& report = reports[slot];
        // Nothing to replace for this slot, so its record is neither read nor written.
        if (report.found == 0) continue;
        // Read again here, not carried over from the begin, since the slices ran in calls between.
        // The whole record is written back below, so an old copy would also put back old contents
        // of the half that is not concerned.
        DifferenceDubbingInfo record{};
        if ((r = m_pFlashIf->GetDifferenceDubbingInfo(slot, &record)) != 0) return ReturnError(r, api, __LINE__);
        DifferenceInfo* half = acsr_api::DubbingHalf(&record, contentType);
        // Unlike at the begin, a missing half is an error: such a slot was handed over with an
        // empty watch, so a report of a found content contradicts it.
        if (half == nullptr) return ReturnError(INT_ERCD_INTERNAL, api, __LINE__);
        // The half points into the local record, so this change reaches the flash only through the
        // update that follows.
        acsr_api::RemovalReported(report, half);
        // Slots are stored one by one: when slot 1 fails, slot 0 has already been stored and stays
        // changed.
        if ((r = m_pFlashIf->UpdateDifferenceDubbingInfo(slot, &record)) != 0) return ReturnError(r, api, __LINE__);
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
    // The two date-times are converted by Editors; the rest goes on in the caller's order. The GPS
    // and additional records are only cast, each beside its flag, and neither is tested here
    // against that flag.
    r = avi_repair_RegisterAvcHd(removal_engine(m_pRepairer), file, acsr_api::Editors(creation),
                                 acsr_api::Editors(modification), value, profileInformation, passA, passB, passC, passD,
                                 extensionRecord, items, gpsFlag, static_cast<const avi_RepairGpsInfo*>(gps),
                                 additionalFlag, static_cast<const avi_AttrExchange*>(additionalInformation));
    // Leaves before the copy, so a file that was not registered does not touch the flash
    // information.
    if (r != 0) return acsr_api::Result(this, r, api, __LINE__);
    r = SyncGRecInfoFromRepairer(api, m_pRepairer);
    // An error from the copy comes after the repairer has accepted the file, so an error code from
    // this method does not prove that the file is unregistered.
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
    // Same argument list and same two steps as the AVCHD registration, under code 129 and with the
    // repairer's M2PS function; a change to one usually concerns the other.
    r = avi_repair_RegisterM2ps(removal_engine(m_pRepairer), file, acsr_api::Editors(creation),
                                acsr_api::Editors(modification), value, profileInformation, passA, passB, passC, passD,
                                extensionRecord, items, gpsFlag, static_cast<const avi_RepairGpsInfo*>(gps), additionalFlag,
                                static_cast<const avi_AttrExchange*>(additionalInformation));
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
    // The still's list differs from the movies': the file is named by a path string, the profile
    // information comes before the value, and there is no extension or item record.
    r = avi_repair_RegisterDcf(removal_engine(m_pRepairer), path, acsr_api::Editors(creation),
                               acsr_api::Editors(modification), profileInformation, value, passA, passB, gpsFlag,
                               static_cast<const avi_RepairGpsInfo*>(gps));
    if (r != 0) return acsr_api::Result(this, r, api, __LINE__);
    // Runs for each file registered, not once at the registration's end, so the flash counts
    // follow file by file.
    r = SyncGRecInfoFromRepairer(api, m_pRepairer);
    return r != 0 ? ReturnError(r, api, __LINE__) : 0;
}
