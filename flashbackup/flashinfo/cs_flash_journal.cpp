// The flash-info accessor's calls as the AV index accessor makes them (cs_flash_journal.h).
#include "flashbackup/flashinfo/cs_flash_acsr.h"

namespace {

CS_FlashAcsr* journal_acsr(void* acsr) { return static_cast<CS_FlashAcsr*>(acsr); }

const CsFlashJournalOps kCsFlashJournalOps = {
    [](void* a, uint32_t slot, uint32_t type) { return journal_acsr(a)->ClearDifferenceDubbingInfoCache(slot, type); },
    [](void* a, uint32_t slot, DifferenceDubbingInfo* info) {
        return journal_acsr(a)->GetDifferenceDubbingInfoCache(slot, info);
    },
    [](void* a, uint32_t slot, const DifferenceDubbingInfo* info) {
        return journal_acsr(a)->UpdateDifferenceDubbingInfoCache(slot, info);
    },
    [](void* a, AviFileInfo* info) { return journal_acsr(a)->GetAVIndexFileInfo(info); },
    [](void* a, uint8_t* org, uint8_t* bck) { return journal_acsr(a)->GetAVIndexFileUpdateInfo(org, bck); },
    [](void* a, uint32_t* info, uint32_t* markType) { return journal_acsr(a)->GetSalvageInfo(info, markType); },
    [](void* a, const AviFileModTimeInfo* info) { return journal_acsr(a)->UpdateAVIndexFileModTimeInfoCache(info); },
    [](void* a, uint8_t* initialised, AviFileModTimeInfo* times, uint32_t* value1, uint32_t* value2) {
        return journal_acsr(a)->GetUnmountRestoreInfo(initialised, times, value1, value2);
    },
    [](void* a, uint8_t* hasInfo, GRecInfo* info) { return journal_acsr(a)->GetGRecInfoCache(hasInfo, info); },
    [](void* a, uint8_t* hasInfo, GRecInfo* info) { return journal_acsr(a)->GetGRecInfo(hasInfo, info); },
    [](void* a, const GRecInfo* info) { return journal_acsr(a)->UpdateGRecInfoCache(info); },
};

}  // namespace

const CsFlashJournalOps& CS_FlashAcsr::JournalOps() { return kCsFlashJournalOps; }
