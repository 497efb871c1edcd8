// The flash-info interface: what the journal on the internal flash keeps of a medium's index,
// through the attached flash-info accessor or, with none, in the object's own memory; and
// the query-information record's conversions to the flash form and back.
#include <cstring>

#include "avindex/acsr/avi_acsr.h"
#include "flashbackup/flashinfo/cs_flash_journal.h"

// The flash-info accessor keeps the same layouts.
static_assert(sizeof(CS_AviDateTime) == sizeof(T_LTM));
// The getters cast the caller's buffer to GRecInfo and UpdateGRecInfo copies kGRecSize bytes into
// one, so with different sizes one side would be overrun.
static_assert(sizeof(GRecInfo) == CS_AviFlashIf::kGRecSize);
// The dubbing methods copy kDubbingRecordSize bytes between a DifferenceDubbingInfo and the
// caller's record, which needs the two sizes equal.
static_assert(sizeof(DifferenceDubbingInfo) == CS_AviFlashIf::kDubbingRecordSize);

namespace {

// The place in the array decides the meaning: 0 is orgPropFileModTime, 1 bckPropFileModTime, 2
// thumbPictFileModTime. avi_times_from_flash must keep the same order, or a time stored through
// the journal comes back in another place.
void avi_times_to_flash(const CS_AviDateTime* t, AviFileModTimeInfo* out) {
    std::memcpy(&out->orgPropFileModTime, &t[0], sizeof(T_LTM));
    std::memcpy(&out->bckPropFileModTime, &t[1], sizeof(T_LTM));
    std::memcpy(&out->thumbPictFileModTime, &t[2], sizeof(T_LTM));
}

void avi_times_from_flash(const AviFileModTimeInfo& in, CS_AviDateTime* t) {
    std::memcpy(&t[0], &in.orgPropFileModTime, sizeof(T_LTM));
    std::memcpy(&t[1], &in.bckPropFileModTime, sizeof(T_LTM));
    std::memcpy(&t[2], &in.thumbPictFileModTime, sizeof(T_LTM));
}

// The file information handed out: three date-time records, 2 bytes, three words.
constexpr size_t kAviFileInfoSize = 44;

}  // namespace

// Keeps the rule the other methods rest on: a non-null m_pFlashAcsr means a non-null m_pJournal,
// so they test the accessor alone. An accessor without a journal is refused, and also detaches
// whatever was attached before.
uint32_t CS_AviFlashIf::SetFlashAcsr(const void* flashInfoAccessor, const CsFlashJournalOps* journal) {
    if (flashInfoAccessor != nullptr && journal == nullptr) {
        m_pFlashAcsr = nullptr;
        m_pJournal = nullptr;
        return INT_ERCD_INVALID_PARAM;
    }
    // Both pointers are kept as given and used by later calls, so what they point to must live as
    // long as it stays attached. A null accessor drops the journal too and switches the object to
    // its own memory.
    m_pFlashAcsr = const_cast<void*>(flashInfoAccessor);
    m_pJournal = flashInfoAccessor != nullptr ? journal : nullptr;
    return 0;
}

uint32_t CS_AviFlashIf::ClearDifferenceDubbingInfo(uint32_t slot, uint32_t half) {
    if (half > 1 || slot >= kDubbingSlots) return INT_ERCD_INVALID_PARAM;
    if (m_pFlashAcsr != nullptr) return m_pJournal->clear_difference_dubbing_info_cache(m_pFlashAcsr, slot, half);
    // The first 16 bytes of the slot's record survive a clear. Half 0 starts at byte 16, half 1 at
    // 16 + kDubbingHalfSize.
    std::memset(m_dubbingInfo[slot] + 16 + half * kDubbingHalfSize, 0, kDubbingHalfSize);
    return 0;
}

uint32_t CS_AviFlashIf::GetDifferenceDubbingInfo(uint32_t slot, void* record) {
    if (record == nullptr || slot >= kDubbingSlots) return INT_ERCD_INVALID_PARAM;
    if (m_pFlashAcsr != nullptr) {
        // Zeroed first because the record is copied out before the result is looked at: if the
        // journal fails without filling it, the caller gets zeros and not stack contents.
        DifferenceDubbingInfo info{};
        uint32_t r = m_pJournal->get_difference_dubbing_info_cache(m_pFlashAcsr, slot, &info);
        std::memcpy(record, &info, kDubbingRecordSize);
        return r;
    }
    std::memcpy(record, m_dubbingInfo[slot], kDubbingRecordSize);
    return 0;
}

uint32_t CS_AviFlashIf::UpdateDifferenceDubbingInfo(uint32_t slot, const void* record) {
    if (record == nullptr || slot >= kDubbingSlots) return INT_ERCD_INVALID_PARAM;
    if (m_pFlashAcsr != nullptr) {
        // Needs no initial value, since the copy fills the whole structure.
        DifferenceDubbingInfo info;
        std::memcpy(&info, record, kDubbingRecordSize);
        return m_pJournal->update_difference_dubbing_info_cache(m_pFlashAcsr, slot, &info);
    }
    std::memcpy(m_dubbingInfo[slot], record, kDubbingRecordSize);
    return 0;
}

uint32_t CS_AviFlashIf::GetAVIndexFileInfo(void* information) {
    if (information == nullptr) return INT_ERCD_INVALID_PARAM;
    uint8_t* out = static_cast<uint8_t*>(information);
    if (m_pFlashAcsr != nullptr) {
        AviFileInfo info{};
        uint32_t r = m_pJournal->get_av_index_file_info(m_pFlashAcsr, &info);
        avi_times_from_flash(info.modTimeInfo, reinterpret_cast<CS_AviDateTime*>(out));
        // The three times take bytes 0 to 29 and the words start at 32. Bytes 30 and 31 are not
        // written, so they keep what the caller's buffer held.
        std::memcpy(out + 32, info.unkept, sizeof info.unkept);
        return r;
    }
    // Only the three times: the words are the journal's.
    std::memcpy(out, m_fileModTime, sizeof m_fileModTime);
    // Ties the layout together: 30 bytes of times, 2 bytes between and 12 bytes of words make 44.
    // Without an accessor the last 14 bytes are left as the caller had them.
    static_assert(sizeof m_fileModTime + 2 + 12 == kAviFileInfoSize);
    return 0;
}

uint32_t CS_AviFlashIf::GetAVIndexFileUpdateInfo(uint8_t* updatingOriginalFlag, uint8_t* updatingBackupFlag) {
    if (updatingOriginalFlag == nullptr || updatingBackupFlag == nullptr) return INT_ERCD_INVALID_PARAM;
    if (m_pFlashAcsr != nullptr)
        return m_pJournal->get_av_index_file_update_info(m_pFlashAcsr, updatingOriginalFlag, updatingBackupFlag);
    *updatingOriginalFlag = m_bUpdatingOrg;
    *updatingBackupFlag = m_bUpdatingBck;
    return 0;
}

uint32_t CS_AviFlashIf::GetSalvageInfo(uint32_t* markType, void* information) {
    if (markType == nullptr || information == nullptr) return INT_ERCD_INVALID_PARAM;
    uint32_t* info = static_cast<uint32_t*>(information);
    if (m_pFlashAcsr != nullptr) return m_pJournal->get_salvage_info(m_pFlashAcsr, info, markType);
    *markType = m_salvageType;
    *info = m_salvageInfo;
    return 0;
}

uint32_t CS_AviFlashIf::UpdateAVIndexFileModTimeInfo(const CS_AviDateTime* threeDateTimes) {
    if (threeDateTimes == nullptr) return INT_ERCD_INVALID_PARAM;
    if (m_pFlashAcsr != nullptr) {
        AviFileModTimeInfo info{};
        avi_times_to_flash(threeDateTimes, &info);
        return m_pJournal->update_av_index_file_mod_time_info_cache(m_pFlashAcsr, &info);
    }
    // The same array answers GetAVIndexFileInfo and GetUnmountRestoreInfo while no accessor is
    // attached, so an update here shows in both.
    std::memcpy(m_fileModTime, threeDateTimes, sizeof m_fileModTime);
    return 0;
}

uint32_t CS_AviFlashIf::GetUnmountRestoreInfo(uint8_t* initialisedFlag, CS_AviDateTime* threeDateTimes,
                                             uint32_t* value1, uint32_t* value2) {
    if (initialisedFlag == nullptr || threeDateTimes == nullptr || value1 == nullptr || value2 == nullptr)
        return INT_ERCD_INVALID_PARAM;
    if (m_pFlashAcsr != nullptr) {
        AviFileModTimeInfo info{};
        uint32_t r = m_pJournal->get_unmount_restore_info(m_pFlashAcsr, initialisedFlag, &info, value1, value2);
        // The times are handed out even when the journal reports an error, so the caller must look
        // at the result before using them.
        avi_times_from_flash(info, threeDateTimes);
        return r;
    }
    *initialisedFlag = m_bUnmountInit;
    std::memcpy(threeDateTimes, m_fileModTime, sizeof m_fileModTime);
    *value1 = m_restoreValue1;
    *value2 = m_restoreValue2;
    return 0;
}

// Differs from GetGRecInfo in the journal operation it calls. Without an accessor both read the
// same flag and record.
uint32_t CS_AviFlashIf::GetGRecInfoCache(uint8_t* presentFlag, void* gRecRecord) {
    if (presentFlag == nullptr || gRecRecord == nullptr) return INT_ERCD_INVALID_PARAM;
    if (m_pFlashAcsr != nullptr)
        return m_pJournal->get_grec_info_cache(m_pFlashAcsr, presentFlag, static_cast<GRecInfo*>(gRecRecord));
    *presentFlag = m_bHasGRecInfo;
    // Copied whatever the flag says, so a caller has to test presentFlag before trusting the
    // record.
    std::memcpy(gRecRecord, m_grecInfo, kGRecSize);
    return 0;
}

uint32_t CS_AviFlashIf::GetGRecInfo(uint8_t* presentFlag, void* gRecRecord) {
    if (presentFlag == nullptr || gRecRecord == nullptr) return INT_ERCD_INVALID_PARAM;
    if (m_pFlashAcsr != nullptr)
        return m_pJournal->get_grec_info(m_pFlashAcsr, presentFlag, static_cast<GRecInfo*>(gRecRecord));
    *presentFlag = m_bHasGRecInfo;
    std::memcpy(gRecRecord, m_grecInfo, kGRecSize);
    return 0;
}

uint32_t CS_AviFlashIf::UpdateGRecInfo(const void* gRecRecord) {
    if (gRecRecord == nullptr) return INT_ERCD_INVALID_PARAM;
    if (m_pFlashAcsr != nullptr) {
        GRecInfo info;
        std::memcpy(&info, gRecRecord, kGRecSize);
        return m_pJournal->update_grec_info_cache(m_pFlashAcsr, &info);
    }
    // Nothing in this file sets the flag back to 0, so after one update the getters go on
    // reporting a record in the object's own memory.
    m_bHasGRecInfo = 1;
    std::memcpy(m_grecInfo, gRecRecord, kGRecSize);
    return 0;
}

// ---- the query information and its flash form ----------------------------------------------
// The query-information record: fourteen words, words A and B, word C, a flag byte (72
// bytes); the flash form: the fourteen words, word C and the flag byte (64 bytes).

uint32_t CS_AviAcsr::QueryInfoToGRec(const void* queryInfo, void* flashForm) {
    if (queryInfo == nullptr || flashForm == nullptr) return INT_ERCD_INVALID_PARAM;
    const uint8_t* in = static_cast<const uint8_t*>(queryInfo);
    uint8_t* out = static_cast<uint8_t*>(flashForm);
    // Clears the bytes after the flag, 61 to 63, which no copy below fills. The two buffers must
    // not overlap, as this would wipe the input before it is read.
    std::memset(out, 0, CS_AviFlashIf::kGRecSize);
    std::memcpy(out, in, 56);
    // Words A and B, at 56 to 63 of the record, have no place in the flash form. Word C therefore
    // moves from 64 to 56 and the flag byte from 68 to 60.
    std::memcpy(out + 56, in + 64, 4);
    out[60] = in[68];
    return 0;
}

uint32_t CS_AviAcsr::GRecToQueryInfo(const void* flashForm, void* queryInfo) {
    if (queryInfo == nullptr || flashForm == nullptr) return INT_ERCD_INVALID_PARAM;
    const uint8_t* in = static_cast<const uint8_t*>(flashForm);
    uint8_t* out = static_cast<uint8_t*>(queryInfo);
    std::memset(out, 0, 72);
    std::memcpy(out, in, 56);
    // The flash form does not hold words A and B, so both come back as 1. A record with A = 5 and
    // B = 7 returns from the round trip with 1 and 1, the rest of its named fields unchanged.
    const uint32_t one = 1;
    std::memcpy(out + 56, &one, 4);
    std::memcpy(out + 60, &one, 4);
    std::memcpy(out + 64, in + 56, 4);
    out[68] = in[60];
    return 0;
}
