// Which movie operations the medium inhibits and why, and how long each AVCHD recording
// quality can still record: the three posted queries and the decision that combines the
// media state, the AV index's repair status, the AVCHD database and its calculator.
#include <mutex>
#include <cstring>

#include "mpr/avimmgr/avi_mmgr.h"
#include "mpr/avimmgr/mmgr_avi_acsr.h"
#include "mpr/core/drivemonitor/drive_monitor.h"
#include "mpr/core/msm/msm_if.h"
#include "mpr/core/remcap/hdd_dcf_remcap.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/mmgr/mmgr_err.h"
#include "mpr/mmgr/mmgr_log.h"
#include "mpr/mmgr/mmgr_mcmd.h"
#include "mpr/mmgrcommon/mmgr_common_avchd.h"
#include "mpr/mprif/mpr_core.h"

using namespace MMgrGlobal;

namespace {

const char* const kInhFile = "avimmgr/AviMMgrInh";
constexpr UInt32 kLogMovieRemain = 113, kLogInhInfo = 116, kLogMovieInhInfo = 117;
// Each reason is a separate bit, so several can be ORed into one word and still be told apart:
// 0x40 with 0x40000 reads 0x40040.
constexpr UInt32 kInvalidMovie = 0x40, kAddAllRead = 0x10, kNoRemain = 0x1000, kBadBlockProtect = 0x20000,
                 kMediaProtect = 0x40000, kImpossibleType = 0x200000, kInvalidAvi = 0x40000000;
// These lists hold indices into MovieInhInfo::word. The real and reserved qualities share no index
// and together cover words 0 to 19, so a quality moved from one list to the other must leave the
// first.
constexpr UInt32 kRealQuality[] = {0, 1, 2, 6, 7, 10, 11, 12, 16, 17};
constexpr UInt32 kReservedQuality[] = {3, 4, 5, 8, 9, 13, 14, 15, 18, 19};
constexpr UInt32 kDiscOnly[] = {29, 30, 31, 32, 33, 35};
// Quality word, its bank (0: 5.1 channels, 1: 2 channels) and its calculator slot
// (FX 0, FH 1, HQ 5, SP 6, LP 7).
struct RemainSlot {
    UInt32 word, bank, slot;
};
// Must name the same words as kRealQuality, otherwise a recordable quality gets neither a
// remaining time nor a kNoRemain check. Example: word 12 is bank 1, slot 5, so its time comes from
// movieRecRemain2ch[5].
constexpr RemainSlot kRemainSlots[] = {{0, 0, 7}, {1, 0, 6}, {2, 0, 5}, {6, 0, 1}, {7, 0, 0},
                                       {10, 1, 7}, {11, 1, 6}, {12, 1, 5}, {16, 1, 1}, {17, 1, 0}};

// Adds bits without clearing those already set, so reasons from different sources pile up whatever
// the order of calls. The list length is deduced from the array; the indices themselves are not
// range checked.
template <size_t N>
void inh_or(UInt32* words, const UInt32 (&list)[N], UInt32 bits) {
    for (UInt32 w : list) words[w] |= bits;
}

UInt32 remain_of(const RemainCapacityInfo& remain, const RemainSlot& s) {
    return s.bank == 0 ? remain.movieRecRemain[s.slot] : remain.movieRecRemain2ch[s.slot];
}

}  // namespace

// Feeds the calculator fresh volume figures before a GetRemCap call. During WriteRun it returns at
// once, and the calculator keeps the figures it was last given. Volume info is set before the DFS
// parameters, and mp_volumeInfo stays filled for GetMovieRemainCmd to log.
void AviMMgr::RefreshAvcHdRemcap() {
    if (CheckState(MMgrState::WriteRun)) return;
    mp_dfsIf->GetVolumeInfo(mp_volumeInfo);
    mp_remcap->SetVolumeInfo(mp_volumeInfo, 0);
    UInt32 params[11] = {};
    mp_dfsIf->GetRemainCalcParameters(params);
    mp_remcap->SetDfsRemainCalcParameters(params);
}

// Builds the words by ORing reasons from the media state, the repair status, the AVCHD database
// and the remaining capacity. An error return can leave the words partly filled, so callers must
// use them only on ER_OK.
ErrCd AviMMgr::GetMovieInhInfoWithRem(MovieInhInfo* info) {
    UInt32* w = info->word;
    // Everything below only ORs, so stale bits from the caller would otherwise survive as false
    // reasons.
    std::memset(w, 0, sizeof info->word);
    MsmInhInfo msm = {};
    if (mp_msm->GetInhInfo(&msm) != 0) {
        return MMgrErr::ReportError(MMgrErr::kKindAvi, kLogMovieInhInfo, ER_FAILED, kInhFile,
                                    "MMgrGlobal::ErrCd AviMMgr::GetMovieInhInfoWithRem(AviMMgr::MovieInhInfo*)",
                                    __LINE__, this, true);
    }
    RefreshAvcHdRemcap();
    // Held until return, so the repair status and the decisions that follow it are made under one
    // lock.
    std::lock_guard<sys::Mutex> guard(m_recoveryLock.m_mutex);
    // Status 4 marks recording, words 20 to 28 and word 38 with kInvalidAvi. Word 37, which
    // carries aviRepairInh, does not get this bit.
    if (mp_aviAcsr->GetRepairAviStatus() == 4) {
        inh_or(w, kRealQuality, kInvalidAvi);
        for (UInt32 i = 20; i <= 28; ++i) w[i] |= kInvalidAvi;
        w[38] |= kInvalidAvi;
        inh_or(w, kReservedQuality, kInvalidMovie);
        inh_or(w, kDiscOnly, kInvalidMovie);
    }
    // Without AVCHD support no AVCHD database is ever loaded: the support is told first.
    if ((MprCore::m_supportContents & 0x4) == 0) {
        // Stops at 37, so word 38 does not receive this reason.
        for (UInt32 i = 0; i <= 37; ++i) w[i] |= kImpossibleType;
    }
    // With no AVCHD database loaded, the result is still ER_OK but holds only the repair and
    // support reasons gathered so far.
    if (mp_msm->GetAvcHdLoad() == 0) return ER_OK;
    inh_or(w, kRealQuality, msm.avcHdMovieRecInh);
    inh_or(w, kReservedQuality, kInvalidMovie);
    inh_or(w, kDiscOnly, kInvalidMovie);
    w[20] |= msm.avcHdMoviePlayInh;
    w[21] |= msm.avcHdMovieDeleteInh;
    w[22] |= msm.avcHdMovieEraseInh;
    w[23] |= msm.avcHdMovieAddInh;
    w[36] |= msm.avcHdMovieAddInh;
    w[24] |= msm.avcHdMovieMoveInh;
    w[25] |= msm.avcHdMovieDivideInh;
    w[26] |= msm.avcHdMovieDivideInh;
    w[27] |= msm.avcHdMovieConnectInh;
    w[28] |= msm.avcHdMovieConnectInh;
    w[34] |= msm.avcHdMovieReconstructInh;
    w[37] |= msm.aviRepairInh;
    w[38] |= msm.avcHdMovieProtectInh;
    MMgrCommonAvcHd::AvcHdInhInfo avcHd = {};
    // A missing database object is reported as ER_INTERNAL, not as "nothing inhibited".
    ErrCd rc = mp_mmgrCommonAvcHd != nullptr ? mp_mmgrCommonAvcHd->GetAvcHdInhInfo(&avcHd) : ER_INTERNAL;
    if (rc != ER_OK) return rc;
    // The database numbers its words differently from MovieInhInfo, so each pair is matched by
    // hand: its word 7 goes to word 24, its word 12 to word 38.
    inh_or(w, kRealQuality, avcHd.word[0]);
    inh_or(w, kReservedQuality, kInvalidMovie);
    w[30] |= kInvalidMovie;
    w[32] |= kInvalidMovie;
    w[20] |= avcHd.word[1];
    w[21] |= avcHd.word[3];
    w[22] |= avcHd.word[4];
    w[23] |= avcHd.word[5];
    w[24] |= avcHd.word[7];
    w[25] |= avcHd.word[8];
    w[26] |= avcHd.word[9];
    w[27] |= avcHd.word[10];
    w[28] |= avcHd.word[11];
    w[34] |= avcHd.word[15];
    // Set unconditionally here, so word 36 is never zero once this point is reached.
    w[36] |= kAddAllRead;
    w[38] |= avcHd.word[12];
    mp_remcap->SetAppFormat(20);
    RemainCapacityInfo remain = {};
    mp_remcap->GetRemCap(&remain, 0);
    for (const RemainSlot& s : kRemainSlots) {
        // A quality with no time left is inhibited by itself: if only movieRecRemain2ch[5] is 0,
        // word 12 alone gets 0x1000.
        if (remain_of(remain, s) == 0) w[s.word] |= kNoRemain;
    }
    return ER_OK;
}

// Posts word 0 as the result code and inhibit word i at record[1 + i].
void AviMMgr::GetMovieInhInfoCmd() {
    mp_log->PutCmdStart(kLogMovieInhInfo, __LINE__);
    UInt32 record[1 + kMovieInhWords];
    record[0] = ER_OK;
    // Starting from kInvalidMovie means that words not overwritten below stay inhibited, including
    // all of them when GetMovieInhInfoWithRem fails.
    for (UInt32 i = 1; i <= kMovieInhWords; ++i) record[i] = kInvalidMovie;
    if (mp_msm->GetAvcHdLoad() != 0) {
        MovieInhInfo info = {};
        if (GetMovieInhInfoWithRem(&info) == ER_OK) {
            for (UInt32 i = 0; i < kMovieInhWords; ++i) {
                // Words 29 to 33 are not copied and keep plain kInvalidMovie.
                if (i < 29 || i > 33) record[1 + i] = info.word[i];
            }
        }
    } else {
        if ((MprCore::m_supportContents & 0x4) == 0) {
            for (UInt32 i = 0; i <= 37; ++i) {
                if (i < 29 || i > 33) record[1 + i] |= kImpossibleType;
            }
        }
        // Only the two protection bits pass the mask. They are added to kInvalidMovie, so a
        // media-protected word 21 becomes 0x40040. Word 20, playback, is skipped because write
        // protection does not prevent reading.
        UInt32 protect = mp_msm->GetWriteProtect() & (kBadBlockProtect | kMediaProtect);
        if (protect != 0) {
            for (UInt32 i = 0; i < kMovieInhWords; ++i) {
                if (i == 20 || (i >= 29 && i <= 33) || i == 35) continue;
                record[1 + i] |= protect;
            }
        }
    }
    m_cmdResult.eventId = MMgrId::CB_GET_MOVIE_INH_INFO;
    std::memcpy(m_cmdResult.data, record, sizeof record);
    mp_log->PutInhInfo(kLogMovieInhInfo, record, __LINE__);
    mp_log->PutCmdEnd(kLogMovieInhInfo, record[0], __LINE__);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetMovieInhInfoCmd : Completed\\n");
}

void AviMMgr::GetInhInfoCmd() {
    mp_log->PutCmdStart(kLogInhInfo, __LINE__);
    // On failure both inhibit words stay 0, so only word 0 distinguishes an error from an
    // uninhibited medium.
    UInt32 record[3] = {ER_OK, 0, 0};
    if (!CheckState(0x4C)) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "GetInhInfoCmd : ER_SEQUENCE\\n");
        record[0] = MMgrErr::ReportError(MMgrErr::kKindAvi, kLogInhInfo, ER_SEQUENCE, kInhFile,
                                         "void AviMMgr::GetInhInfoCmd(void*)", __LINE__, this, true);
    } else {
        MsmInhInfo msm = {};
        UInt32 code = mp_msm->GetInhInfo(&msm);
        if (code != 0) {
            record[0] = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogInhInfo, code, kInhFile,
                                                 "void AviMMgr::GetInhInfoCmd(void*)", __LINE__, this, true);
        } else {
            record[1] = msm.formatInh;
            // Bit 0 is dropped here, so 0x41 is posted as 0x40, while word 37 of the movie query
            // keeps it.
            record[2] = msm.aviRepairInh & ~0x1u;
            mp_log->PutInhInfo(kLogInhInfo, record, __LINE__);
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetInhInfoCmd : Completed\\n");
        }
    }
    m_cmdResult.eventId = MMgrId::CB_GET_INH_INFO;
    std::memcpy(m_cmdResult.data, record, sizeof record);
    mp_log->PutCmdEnd(kLogInhInfo, record[0], __LINE__);
}

// Posts one remaining time per quality at record[1 + word]. Reserved qualities stay 0.
void AviMMgr::GetMovieRemainCmd() {
    const char* text = "void AviMMgr::GetMovieRemainCmd(void*)";
    mp_log->PutCmdStart(kLogMovieRemain, __LINE__);
    UInt32 record[1 + kMovieRemainWords] = {};
    ErrCd rc = ER_OK;
    // The first failing check decides the code, and none of these failures starts drive access.
    if (!CheckState(0x4)) {
        rc = ER_SEQUENCE;
    } else if (mp_msm->GetAvcHdLoad() == 0 || mp_msm->GetAviLoad() == 0) {
        rc = ER_DISABLED;
    } else if (IsNeedSalvage() != ER_OK) {
        rc = ER_NEED_SALVAGE;
    }
    if (rc != ER_OK) {
        rc = MMgrErr::ReportError(MMgrErr::kKindAvi, kLogMovieRemain, rc, kInhFile, text, __LINE__, this, true);
    } else {
        UInt32 code = mp_driveMonitor->StartAccess();
        if (code != 0) {
            rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogMovieRemain, code, kInhFile, text, __LINE__, this,
                                          true);
        } else {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetMovieRemainCmd : Get&Set VolumeInfo\\n");
            // Tested here as well as inside RefreshAvcHdRemcap, so the free space is logged only
            // when it has just been read.
            if (!CheckState(MMgrState::WriteRun)) {
                RefreshAvcHdRemcap();
                MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg,
                                  "GetMovieRemainCmd : GetVolumeInfo from DFS FreeSpace:%d\\n",
                                  mp_volumeInfo->freeSpace[1]);
            }
            MMgrCommonAvcHd::AvcHdInhInfo avcHd = {};
            // When the database is unavailable or inhibits recording, all times stay 0 without
            // this being an error.
            if (mp_mmgrCommonAvcHd != nullptr && mp_mmgrCommonAvcHd->GetAvcHdInhInfo(&avcHd) == ER_OK &&
                avcHd.word[0] == 0) {
                mp_remcap->SetAppFormat(20);
                RemainCapacityInfo remain = {};
                mp_remcap->GetRemCap(&remain, 0);
                for (const RemainSlot& s : kRemainSlots) record[1 + s.word] = remain_of(remain, s);
            }
            // Every path after a successful StartAccess reaches this call; an early return added
            // above would leave the access open. If it fails, the error code is posted along with
            // the times already computed.
            code = mp_driveMonitor->StopAccess();
            if (code != 0) {
                rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogMovieRemain, code, kInhFile, text, __LINE__,
                                              this, true);
            } else {
                MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetMovieRemainCmd : Completed\\n");
            }
        }
    }
    record[0] = rc;
    m_cmdResult.eventId = MMgrId::CB_GET_MOVIE_REMAIN;
    std::memcpy(m_cmdResult.data, record, sizeof record);
    mp_log->PutCmdEnd(kLogMovieRemain, rc, __LINE__);
}
