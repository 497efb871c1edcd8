// Repair of an AV-indexed medium: the AV index's rescue format (types 0 and 1), the renewal
// of the AVCHD directory with a new AVCHD database (2 new, 3 backup) and the repair of the
// loaded AVCHD database itself (4), each as begin, repair and end commands; the trial run
// that estimates a repair's time, the estimate itself, and the contents still needing their
// thumbnail after a repair of type 4.
#include <cstring>
#include <mutex>
#include <vector>

#include "ifo/hdavc/hdavc_ifo_if.h"
#include "mpr/avimmgr/avi_mmgr.h"
#include "mpr/avimmgr/mmgr_avi_acsr.h"
#include "mpr/core/drivemonitor/drive_monitor.h"
#include "mpr/core/msm/msm_if.h"
#include "mpr/mmgr/mmgr_err.h"

#include "mpr/mmgr/mmgr_log.h"
#include "mpr/mmgr/mmgr_mcmd.h"
#include "mpr/mmgrcommon/mmgr_common_avchd.h"
#include "mpr/mprif/mpr_core.h"

using namespace MMgrGlobal;

namespace {

const char* const kRepairExecFile = "avimmgr/AviMMgrRepairExec";
// These ids tag log entries and error reports, and some are shared. GetNeedRegisterCount,
// GetNextRepairContent and RegisterRepairContent all use kLogRepairContent, and CheckRepairExec
// reports under kLogRepairTime whichever command called it. An id alone therefore does not tell
// which method failed; the signature text passed to the report does.
constexpr UInt32 kLogBeginRepair = 170, kLogRepair = 171, kLogCancelRepair = 172, kLogEndRepair = 173,
                 kLogRepairContent = 174, kLogRepairTime = 175, kLogRepairInfo = 176;
// Used by both paths of CancelRepair and by CancelGetRepairInfo, so a change here alters how the
// repair, its time estimate and the trial run are all cancelled.
constexpr UInt32 kRepairCancelFlags = 0x1B01;
// Bit tested in MprCore::m_supportContents. When it is clear, CheckRepairExec refuses types 2 and
// 3 with ER_DISABLED; the other types do not look at it.
constexpr UInt32 kRepairAvcHdSupport = 0x4;

// Argument block of the begin command. BeginRepair fills it and BeginRepairCmd copies it back out
// of an untyped pointer by sizeof, so both sides have to use this same type. A field added here
// needs a value in BeginRepair's initializer as well.
struct BeginRepairRecord {
    UInt32 repairType;
    void* work;
    UInt32 workSize;
};
// Argument block of the repair command, filled by Repair and copied out by RepairCmd in the same
// way. The id is held by value as four bytes, so the handler does not depend on the caller's
// array.
struct RepairRecord {
    UInt32 repairType;
    UInt8 uniqueId[4];
};

}  // namespace

// ---- requests -------------------------------------------------------------------------------

ErrCd AviMMgr::BeginRepair(UInt32 repairType, void* work, UInt32 workSize) {
    BeginRepairRecord record = {repairType, work, workSize};
    return TracedRequest(kLogBeginRepair, "BeginRepair", MMgrId::CMD_BEGIN_REPAIR, &record, sizeof record,
                         "MMgrGlobal::ErrCd AviMMgr::BeginRepair(MPR::RepairType, void*, UInt32)", true);
}

ErrCd AviMMgr::Repair(UInt32 repairType, const UInt8* uniqueId) {
    RepairRecord record = {repairType, {0, 0, 0, 0}};
    // A null id is accepted and leaves the four zero bytes set above. Otherwise exactly four bytes
    // are read, so the caller's array must hold at least that many.
    if (uniqueId != nullptr) std::memcpy(record.uniqueId, uniqueId, sizeof record.uniqueId);
    return TracedRequest(kLogRepair, "Repair", MMgrId::CMD_REPAIR, &record, sizeof record,
                         "MMgrGlobal::ErrCd AviMMgr::Repair(MPR::RepairType, UInt8*)", false);
}

ErrCd AviMMgr::EndRepair(UInt32 repairType) {
    return TracedRequest(kLogEndRepair, "EndRepair", MMgrId::CMD_END_REPAIR, &repairType, sizeof repairType,
                         "MMgrGlobal::ErrCd AviMMgr::EndRepair(MPR::RepairType)", true);
}

ErrCd AviMMgr::GetRepairInfo(UInt32 repairType) {
    return TracedRequest(kLogRepairInfo, "GetRepairInfo", MMgrId::CMD_GET_REPAIR_INFO, &repairType, sizeof repairType,
                         "MMgrGlobal::ErrCd AviMMgr::GetRepairInfo(MPR::RepairType)", true);
}

// Serves two kinds of work: the repair command and the estimate that GetRepairTime runs in its
// caller's thread. The estimate is not a command, so CancelCommand with CMD_REPAIR does not
// describe it; m_repairTimeRunning is what makes it visible here.
ErrCd AviMMgr::CancelRepair() {
    bool estimating = false;
    {
        std::lock_guard<sys::Mutex> guard(m_repairTimeLock.m_mutex);
        estimating = m_repairTimeRunning != 0;
    }
    // A running repair command takes precedence. Even while an estimate is marked as running, the
    // cancel goes through CancelCommand if the current command is CMD_REPAIR. Only an estimate
    // without a repair gets its cancel flags set directly.
    if (estimating && GetCurrentCommandId() != MMgrId::CMD_REPAIR) {
        if (mp_log != nullptr) mp_log->PutEntry(kLogCancelRepair, __LINE__);
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "CancelRepair : SetCancelFlag\\n");
        SetCancel(kRepairCancelFlags);
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "CancelRepair : ER_OK SetCancel\\n");
        if (mp_log != nullptr) mp_log->PutExit(kLogCancelRepair, ER_OK, __LINE__);
        return ER_OK;
    }
    return CancelCommand(kLogCancelRepair, "CancelRepair", MMgrId::CMD_REPAIR, kRepairCancelFlags);
}

// Cancels the trial run of GetRepairInfoCmd. That handler calls GetRepairTimeExec directly and so
// never sets m_repairTimeRunning, which is why it is cancelled by its command id and not through
// the estimating branch of CancelRepair.
ErrCd AviMMgr::CancelGetRepairInfo() {
    return CancelCommand(kLogRepairInfo, "CancelGetRepairInfo", MMgrId::CMD_GET_REPAIR_INFO, kRepairCancelFlags);
}

// Wraps GetRepairTimeExec with the running mark that CancelRepair reads. Argument and state checks
// are left to the inner method, so the mark is set for a short while even for a call that is
// refused.
ErrCd AviMMgr::GetRepairTime(UInt32 repairType, UInt32* checkTime, UInt32* deleteTime, UInt32* registerTime) {
    if (mp_log != nullptr) mp_log->PutEntry(kLogRepairTime, __LINE__);
    {
        // The lock is held just long enough to change the mark, here and after the estimate.
        // Holding it across GetRepairTimeExec would make CancelRepair wait on the same mutex until
        // the estimate it wants to stop had finished.
        std::lock_guard<sys::Mutex> guard(m_repairTimeLock.m_mutex);
        m_repairTimeRunning = 1;
    }
    ErrCd rc = GetRepairTimeExec(repairType, checkTime, deleteTime, registerTime);
    {
        // GetRepairTimeExec has several early returns, but they all come back here, so the mark is
        // cleared on failure too. Left at 1, it would send later cancels down the estimating
        // branch with no estimate running.
        std::lock_guard<sys::Mutex> guard(m_repairTimeLock.m_mutex);
        m_repairTimeRunning = 0;
    }
    if (mp_log != nullptr) mp_log->PutExit(kLogRepairTime, rc, __LINE__);
    return rc;
}

// ---- checks and estimates in the caller's thread ----------------------------------------------

ErrCd AviMMgr::CheckRepairExec(UInt32 repairType) {
    // Decides whether a repair type is possible in the present state. Types 0 and 1 need the index
    // accessor to be in its repair state, 2 and 3 need AVCHD support, and 4 needs the index and
    // the AVCHD database loaded and the database object present. A failure is logged and reported
    // here, so callers just pass the code on and must not report it again.
    const char* text = "MMgrGlobal::ErrCd AviMMgr::CheckRepairExec(MPR::RepairType)";
    ErrCd rc = ER_OK;
    const char* line = nullptr;
    if (repairType > 4) {
        rc = ER_INVALID_PARAM;
        line = "GetRepairTimeSub : ER_INVALID_PARAM\\n";
    } else if (repairType == 2 || repairType == 3) {
        if ((MprCore::m_supportContents & kRepairAvcHdSupport) == 0) rc = ER_DISABLED;
    } else if (repairType == 4) {
        if (mp_msm->GetAvcHdLoad() == 0 || mp_msm->GetAviLoad() == 0 || mp_avcHdIfo == nullptr) rc = ER_DISABLED;
    } else if (!mp_aviAcsr->IsAviRepairState()) {
        rc = ER_SEQUENCE;
        line = "CheckRepairExec : ER_SEQUENCE\\n";
    }
    // Both ER_DISABLED branches leave line null and share this text. A new error code added above
    // needs a text of its own, because a null line would otherwise reach the %s below.
    if (rc == ER_DISABLED) line = "CheckRepairExec : ER_DISABLED\\n";
    if (rc != ER_OK) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "%s", line);
        rc = MMgrErr::ReportError(MMgrErr::kKindAvi, kLogRepairTime, rc, kRepairExecFile, text, __LINE__, this, true);
    }
    return rc;
}

// Fills three partial times, and which ones depends on the type. Types 0 to 3 put their whole
// estimate into checkTime and leave the other two at 0; type 4 gets deleteTime and registerTime
// from the database and may add 1 to checkTime. GetRepairInfoCmd relies on the unused parts being
// 0 when it adds the three up.
ErrCd AviMMgr::GetRepairTimeExec(UInt32 repairType, UInt32* checkTime, UInt32* deleteTime, UInt32* registerTime) {
    const char* text = "MMgrGlobal::ErrCd AviMMgr::GetRepairTimeExec(MPR::RepairType, UInt32*, UInt32*, UInt32*)";
    if (checkTime == nullptr || deleteTime == nullptr || registerTime == nullptr) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "GetRepairTimeExec : ER_INVALID_PARAM\\n");
        return MMgrErr::ReportError(MMgrErr::kKindAvi, kLogRepairTime, ER_INVALID_PARAM, kRepairExecFile, text,
                                    __LINE__, this, true);
    }
    *checkTime = *deleteTime = *registerTime = 0;
    if (!CheckState(MMgrState::Mount)) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "GetRepairTimeExec : ER_SEQUENCE\\n");
        return MMgrErr::ReportError(MMgrErr::kKindAvi, kLogRepairTime, ER_SEQUENCE, kRepairExecFile, text, __LINE__,
                                    this, true);
    }
    // Must come before the type branches: it rejects types above 4, which would otherwise fall
    // into the last branch, and for type 4 it guarantees the non-null mp_avcHdIfo that the branch
    // uses unchecked.
    ErrCd rc = CheckRepairExec(repairType);
    if (rc != ER_OK) return rc;
    // Once the access has started, control has to reach StopAccess below, so the branches record
    // errors in rc or code and do not return. A failed start owes no stop and may leave at once.
    UInt32 code = mp_driveMonitor->StartAccess();
    if (code != 0) {
        return MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogRepairTime, code, kRepairExecFile, text, __LINE__, this,
                                        true);
    }
    if (repairType <= 1) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetRepairTimeExec : RepairType AVIndex\\n");
        code = mp_aviAcsr->GetFormatRescueTime(checkTime);
    } else if (repairType <= 3) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetRepairTimeExec : RepairType AvcHd New\\n");
        // The same choice as in RepairCmd: with no media agreement and a pending directory move,
        // the repair moves the directory, otherwise it formats. If one of the two conditions
        // changes, the other has to follow, or the estimate describes work the repair does not do.
        if (mp_msm->GetMediaAgreement() == 0 && mp_msm->GetAvcHdDirMove() != 0) {
            *checkTime = 1;  // the directory moves to the card kind's place: no estimate needed
            code = 0;
        } else if (mp_avcHdIfo == nullptr) {
            // The database object the repair's begin makes is not there.
            rc = MMgrErr::ReportError(MMgrErr::kKindAvi, kLogRepairTime, ER_INTERNAL, kRepairExecFile, text, __LINE__,
                                      this, true);
        } else {
            code = mp_avcHdIfo->GetRenameDirTime(mp_dfsIf, mp_msm->GetMediaAgreement() != 0 ? 1 : 0, checkTime);
        }
    } else {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetRepairTimeExec : RepairType AvcHd\\n");
        // The database's estimate gives the delete and register parts; the check is its own.
        code = mp_avcHdIfo->GetRepairTime(0, deleteTime, registerTime);
        // With a reconstruct pending, 1 is added to the check part, which was zeroed above. If the
        // database answers delete 3 and register 10, the caller gets check 1, delete 3 and
        // register 10, a total of 14.
        if (code == 0 && mp_msm->GetReconstruct() != 0) *checkTime += 1;
    }
    // When the database object was absent, code is still 0 from StartAccess, so this block is
    // skipped and the ER_INTERNAL already reported stays in rc.
    if (code != 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "GetRepairTimeExec : GetRepairTimeExec Error = [%x]\\n", code);
        rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogRepairTime, code, kRepairExecFile, text, __LINE__, this,
                                      true);
    }
    code = mp_driveMonitor->StopAccess();
    // The first error wins. A failing StopAccess is reported only if the estimate itself
    // succeeded, so it cannot hide the earlier cause. The other methods here that stop the access
    // follow the same rule.
    if (code != 0 && rc == ER_OK) {
        rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogRepairTime, code, kRepairExecFile, text, __LINE__, this,
                                      true);
    }
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetRepairTimeExec : mmgrErr              = [%x]\\n", rc);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "                  : NeedFileCheckTime    = [%d]\\n", *checkTime);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "                  : NeedFileDeleteTime   = [%d]\\n", *deleteTime);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "                  : NeedFileRegisterTime = [%d]\\n", *registerTime);
    return rc;
}

// Gives the number of contents the AVCHD database still wants registered. A count of 0 with ER_OK
// is also the answer for types 0 to 3, and for type 4 when no database is loaded, so 0 does not
// prove that a database was asked.
ErrCd AviMMgr::GetNeedRegisterCount(UInt32 repairType, UInt32* count) {
    const char* text = "MMgrGlobal::ErrCd AviMMgr::GetNeedRegisterCount(MPR::RepairType, UInt32*)";
    if (count == nullptr) {
        return MMgrErr::ReportError(MMgrErr::kKindAvi, kLogRepairContent, ER_INVALID_PARAM, kRepairExecFile, text,
                                    __LINE__, this, true);
    }
    *count = 0;
    if (!CheckState(MMgrState::Mount)) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "GetNeedRegisterCount : ER_SEQUENCE\\n");
        return MMgrErr::ReportError(MMgrErr::kKindAvi, kLogRepairContent, ER_SEQUENCE, kRepairExecFile, text, __LINE__,
                                    this, true);
    }
    // A type past the table is refused before the medium is touched.
    if (repairType > 4) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "GetNeedRegisterCount : ER_INVALID_PARAM\\n");
        return MMgrErr::ReportError(MMgrErr::kKindAvi, kLogRepairContent, ER_INVALID_PARAM, kRepairExecFile, text,
                                    __LINE__, this, true);
    }
    UInt32 code = mp_driveMonitor->StartAccess();
    if (code != 0) {
        return MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogRepairContent, code, kRepairExecFile, text, __LINE__,
                                        this, true);
    }
    ErrCd rc = ER_OK;
    if (repairType == 4 && mp_avcHdIfo != nullptr && mp_msm->GetAvcHdLoad() != 0) {
        code = mp_avcHdIfo->GetNeedRegisterCount(count);
        if (code != 0) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "GetNeedRegisterCount : GetNeedRegisterCount Error = [%x]\\n",
                              code);
            rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogRepairContent, code, kRepairExecFile, text, __LINE__,
                                          this, true);
        }
    }
    code = mp_driveMonitor->StopAccess();
    if (code != 0 && rc == ER_OK) {
        rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogRepairContent, code, kRepairExecFile, text, __LINE__,
                                      this, true);
    }
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetNeedRegisterCount : Complete\\n");
    return rc;
}

// Asks the database for the next content that needs a thumbnail. A caller repeats this, passing
// each thumbnail to RegisterRepairContent, until ER_NEXT_NOT_FOUND comes back; that code marks the
// end of the list and not a failure of the medium.
ErrCd AviMMgr::GetNextRepairContent(UInt32 contentType, pub_EntryId::EntryId* entryId) {
    const char* text = "MMgrGlobal::ErrCd AviMMgr::GetNextRepairContent(MPR::ContentType, pub_EntryId::EntryId*)";
    ErrCd rc = ER_OK;
    if (entryId == nullptr) {
        // The null test comes first in the chain because it depends on no state. The tests after
        // it run from the mount state to the content type to the loaded databases, and the first
        // one that fails decides the code.
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "GetNextRepairContent : ER_INVALID_PARAM\\n");
        rc = ER_INVALID_PARAM;
    } else if (!CheckState(MMgrState::Mount)) {
        rc = ER_SEQUENCE;
    } else if (contentType != CONTENT_AVCHD) {
        rc = ER_INVALID_PARAM;
    } else if (mp_avcHdIfo == nullptr || mp_msm->GetAvcHdLoad() == 0 || mp_msm->GetAviLoad() == 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "GetNextRepairContent : ER_DISABLED\\n");
        rc = ER_DISABLED;
    }
    if (rc != ER_OK) {
        return MMgrErr::ReportError(MMgrErr::kKindAvi, kLogRepairContent, rc, kRepairExecFile, text, __LINE__, this,
                                    true);
    }
    UInt32 code = mp_driveMonitor->StartAccess();
    if (code != 0) {
        return MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogRepairContent, code, kRepairExecFile, text, __LINE__,
                                        this, true);
    }
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetNextRepairContent : contentType AvcHd\\n");
    code = mp_avcHdIfo->GetNextRegisterContent(entryId);
    if (code != 0) {
        rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogRepairContent, code, kRepairExecFile, text, __LINE__,
                                      this, true);
    }
    // The end of the list arrives from the database as a non-zero code and becomes
    // ER_NEXT_NOT_FOUND in the conversion above. The test therefore has to look at rc, not code,
    // and it logs as a debug line what would otherwise count as an error.
    if (rc == ER_NEXT_NOT_FOUND) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetNextRepairContent : No Need Thumbnail\\n");
    } else if (rc == ER_OK) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetNextRepairContent : Need Thumbnail\\n");
    } else {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "GetNextRepairContent : GetNextRegisterContent Error = [%x]\\n",
                          code);
    }
    code = mp_driveMonitor->StopAccess();
    if (code != 0 && rc == ER_OK) {
        rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogRepairContent, code, kRepairExecFile, text, __LINE__,
                                      this, true);
    }
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetNextRepairContent : Complete\\n");
    return rc;
}

// Hands the database one thumbnail, or none: size 0 is valid, with or without a data pointer, and
// leads to a null record. A null pointer with a non-zero size is refused before anything is
// copied.
ErrCd AviMMgr::RegisterRepairContent(const pub_EntryId::EntryId& entryId, const void* data, UInt32 size) {
    const char* text = "MMgrGlobal::ErrCd AviMMgr::RegisterRepairContent(const pub_EntryId::EntryId&, const void*, UInt32)";
    ErrCd rc = ER_OK;
    if (size != 0 && data == nullptr) {
        rc = ER_INVALID_PARAM;
    } else if (!CheckState(MMgrState::Mount)) {
        rc = ER_SEQUENCE;
    } else if (mp_avcHdIfo == nullptr || mp_msm->GetAvcHdLoad() == 0 || mp_msm->GetAviLoad() == 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "RegisterRepairContent : ER_DISABLED\\n");
        rc = ER_DISABLED;
    }
    if (rc != ER_OK) {
        return MMgrErr::ReportError(MMgrErr::kKindAvi, kLogRepairContent, rc, kRepairExecFile, text, __LINE__, this,
                                    true);
    }
    // The index keeps a thumbnail as a record whose first word is its whole length.
    std::vector<UInt8> record;
    if (size != 0) {
        // The length counts its own four bytes. For a thumbnail of 1000 bytes it is 1004: the word
        // 1004 fills bytes 0 to 3 in the machine's byte order and the picture follows from byte 4.
        const UInt32 length = size + static_cast<UInt32>(sizeof(UInt32));
        record.resize(length);
        std::memcpy(record.data(), &length, sizeof length);
        std::memcpy(record.data() + sizeof length, data, size);
    }
    // The record is built before this point, so an allocation that throws leaves no started access
    // behind. The vector lives until the method returns and so outlasts the RegisterContent call
    // that reads it.
    UInt32 code = mp_driveMonitor->StartAccess();
    if (code != 0) {
        return MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogRepairContent, code, kRepairExecFile, text, __LINE__,
                                        this, true);
    }
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "RegisterRepairContent : category[%x] groupId[%x] contentId[%x]\\n",
                      entryId.entryType, entryId.groupId, entryId.contentId);
    code = mp_avcHdIfo->RegisterContent(record.empty() ? nullptr : record.data());
    if (code != 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "RegisterRepairContent : RegisterContent Error = [%x]\\n", code);
        rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogRepairContent, code, kRepairExecFile, text, __LINE__, this,
                                      true);
    }
    code = mp_driveMonitor->StopAccess();
    if (code != 0 && rc == ER_OK) {
        rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogRepairContent, code, kRepairExecFile, text, __LINE__,
                                      this, true);
    }
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "RegisterRepairContent : Complete\\n");
    return rc;
}

// ---- the AVCHD glue and database a repair of types 2 and 3 makes --------------------------------

ErrCd AviMMgr::MakeRepairAvcHd(UInt32 opId, const char* text) {
    // Makes what is lacking of the pair mp_mmgrCommonAvcHd and mp_avcHdIfo, and returns ER_OK at
    // once if both exist, so begin, repair and trial run may each call it. The caller's opId and
    // text go into the error report, since the debug texts name BeginRepairCmd whoever calls.
    if (mp_mmgrCommonAvcHd == nullptr) {
        mp_mmgrCommonAvcHd = CreateCommonInstance();
        if (mp_mmgrCommonAvcHd == nullptr) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "BeginRepairCmd : CreateCommonInstance Error\\n");
            return MMgrErr::ReportError(MMgrErr::kKindAvi, opId, ER_INTERNAL, kRepairExecFile, text, __LINE__, this,
                                        true);
        }
    }
    if (mp_avcHdIfo != nullptr) return ER_OK;
    ErrCd rc = mp_mmgrCommonAvcHd->CreateAvcHd(&mp_avcHdIfo);
    if (rc != ER_OK) {
        // On failure both pointers end up null, even if the glue object existed before the call.
        // Other code tests these pointers for null to see whether AVCHD work is possible, so
        // neither may be left pointing at something half made.
        mp_avcHdIfo = nullptr;
        delete mp_mmgrCommonAvcHd;
        mp_mmgrCommonAvcHd = nullptr;
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "BeginRepairCmd : CreateAvcHd Error\\n");
        return MMgrErr::ReportError(MMgrErr::kKindAvi, opId, rc, kRepairExecFile, text, __LINE__, this, true);
    }
    return ER_OK;
}

// Takes down what MakeRepairAvcHd builds, in reverse order. Unloading and destroying the database
// both go through the glue object, so it is deleted last. Both pointers are cleared, which makes a
// second call harmless: it returns at the null test.
void AviMMgr::DropRepairAvcHd() {
    if (mp_mmgrCommonAvcHd == nullptr) return;
    if (mp_msm->GetAvcHdLoad() != 0) mp_mmgrCommonAvcHd->UnloadAvcHd(1, false, false);
    if (mp_avcHdIfo != nullptr) mp_mmgrCommonAvcHd->DestroyAvcHd();
    mp_avcHdIfo = nullptr;
    delete mp_mmgrCommonAvcHd;
    mp_mmgrCommonAvcHd = nullptr;
}

// ---- command handlers -------------------------------------------------------------------------

void AviMMgr::BeginRepairCmd(const void* data) {
    const char* text = "void AviMMgr::BeginRepairCmd(void*)";
    BeginRepairRecord record;
    // Copied by memcpy and not read through a cast pointer, so the command's data needs no
    // particular alignment.
    std::memcpy(&record, data, sizeof record);
    mp_log->PutCmdStart(kLogBeginRepair, __LINE__);
    // A first result of ER_OK is set before any check, and the real outcome follows with the
    // second SetResult at the end. EndRepairCmd does the same.
    SetResult(MMgrId::CB_BEGIN_REPAIR, ER_OK);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "BeginRepairCmd : repairType = [%x]\\n", record.repairType);
    ErrCd rc = ER_OK;
    if (!CheckState(MMgrState::Mount)) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "BeginRepairCmd : ER_SEQUENCE\\n");
        rc = MMgrErr::ReportError(MMgrErr::kKindAvi, kLogBeginRepair, ER_SEQUENCE, kRepairExecFile, text, __LINE__,
                                  this, true);
    } else if (mp_aviAcsr->GetAviCtrl() == nullptr) {
        rc = MMgrErr::ReportError(MMgrErr::kKindAvi, kLogBeginRepair, ER_SEQUENCE, kRepairExecFile, text, __LINE__,
                                  this, true);
    } else if ((rc = CheckRepairExec(record.repairType)) == ER_OK) {
        UInt32 code = mp_driveMonitor->StartAccess();
        if (code != 0) {
            rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogBeginRepair, code, kRepairExecFile, text, __LINE__,
                                          this, true);
        } else {
            // Types 0 to 3 all begin on the index accessor. Types 2 and 3 then also need the glue
            // and database objects, made only if that begin succeeded. If making them fails, rc
            // holds the error while code stays 0, so the conversion below does not overwrite it.
            if (record.repairType <= 3) {
                code = mp_aviAcsr->BeginRepair(record.repairType);
                if (code == 0 && record.repairType >= 2) rc = MakeRepairAvcHd(kLogBeginRepair, text);
            } else {
                MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "BeginRepairCmd : RepairType AvcHd\\n");
                // The database's begin takes no work buffer of ours.
                code = mp_avcHdIfo->BeginRepair(0, nullptr);
            }
            if (code != 0) {
                MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "BeginRepairCmd : BeginRepair Error = [%x]\\n", code);
                rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogBeginRepair, code, kRepairExecFile, text,
                                              __LINE__, this, true);
            }
            code = mp_driveMonitor->StopAccess();
            if (code != 0 && rc == ER_OK) {
                rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogBeginRepair, code, kRepairExecFile, text,
                                              __LINE__, this, true);
            }
        }
    }
    SetResult(MMgrId::CB_BEGIN_REPAIR, rc);
    mp_log->PutCmdEnd(kLogBeginRepair, rc, __LINE__);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "BeginRepairCmd : Completed\\n");
}

// Does the actual repair, and repeats the checks of BeginRepairCmd because the state may have
// changed between the two commands. A load cancel that is already pending ends it with ER_CANCELED
// before the drive is accessed.
void AviMMgr::RepairCmd(const void* data) {
    const char* text = "void AviMMgr::RepairCmd(void*)";
    RepairRecord record;
    std::memcpy(&record, data, sizeof record);
    mp_log->PutCmdStart(kLogRepair, __LINE__);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "RepairCmd : repairType = [%x]\\n", record.repairType);
    // Each byte is widened to UInt32 because %x expects an unsigned int from the variable
    // arguments.
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "RepairCmd : setUniqueId = [%x%x%x%x]\\n", UInt32{record.uniqueId[0]},
                      UInt32{record.uniqueId[1]}, UInt32{record.uniqueId[2]}, UInt32{record.uniqueId[3]});
    ErrCd rc = ER_OK;
    // In this chain a refusal by CheckRepairExec has an empty branch on purpose: rc is already
    // assigned in the condition and the error is already reported, so only the final result is
    // left to set.
    if (!CheckState(MMgrState::Mount) || mp_aviAcsr->GetAviCtrl() == nullptr) {
        rc = MMgrErr::ReportError(MMgrErr::kKindAvi, kLogRepair, ER_SEQUENCE, kRepairExecFile, text, __LINE__, this,
                                  true);
    } else if ((rc = CheckRepairExec(record.repairType)) != ER_OK) {
    } else if (ReadLoadCancel() == 1) {
        rc = MMgrErr::ReportError(MMgrErr::kKindAvi, kLogRepair, ER_CANCELED, kRepairExecFile, text, __LINE__, this,
                                  true);
    } else {
        UInt32 code = mp_driveMonitor->StartAccess();
        if (code != 0) {
            rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogRepair, code, kRepairExecFile, text, __LINE__, this,
                                          true);
        } else {
            if (record.repairType <= 1) {
                MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "RepairCmd : RepairType AVIndex\\n");
                code = mp_aviAcsr->FormatRescue();
                if (code != 0) {
                    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "RepairCmd : FormatRescue  Error = [%x]\\n", code);
                    rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogRepair, code, kRepairExecFile, text,
                                                  __LINE__, this, true);
                }
            } else if (record.repairType <= 3) {
                MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "RepairCmd : RepairType AvcHd New/Backup\\n");
                // With media agreement the AVCHD part is simply formatted. Without it, a pending
                // move decides between moving the directory and formatting.
                if (mp_msm->GetMediaAgreement() == 1) {
                    rc = OnlyAvcHdFormat();
                } else {
                    rc = mp_msm->GetAvcHdDirMove() != 0 ? MoveAvcHdDirectory() : OnlyAvcHdFormat();
                    if (rc == ER_OK) {
                        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "RepairCmd : Move or Rename OK\\n");
                        // Changed only after the move or format succeeded. From then on
                        // GetRepairTimeExec and a repeated RepairCmd see an agreeing medium with
                        // no move pending. After a failure the flags keep their values, and a
                        // retry takes the same path again.
                        mp_msm->SetAvcHdDirMove(0);
                        mp_msm->SetMediaAgreement(1);
                        rc = MakeRepairAvcHd(kLogRepair, text);
                    }
                }
            } else {
                MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "RepairCmd : RepairType AvcHd\\n");
                // Has to be set before ExecRepair so that progress can be passed on while the
                // repair runs. RepairProgress finds its manager in its last argument and ignores
                // the first, so the final this is the one that counts.
                mp_avcHdIfo->SetCallback(&AviMMgr::RepairProgress, reinterpret_cast<unsigned long>(this), this);
                code = mp_avcHdIfo->ExecRepair();
                if (code != 0) {
                    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "RepairCmd : ExecRepair Error = [%x]\\n", code);
                    rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogRepair, code, kRepairExecFile, text,
                                                  __LINE__, this, true);
                }
            }
            code = mp_driveMonitor->StopAccess();
            if (code != 0 && rc == ER_OK) {
                rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogRepair, code, kRepairExecFile, text, __LINE__,
                                              this, true);
            }
        }
    }
    SetResult(MMgrId::CB_REPAIR, rc, CONTENT_AVCHD);
    mp_log->PutCmdEnd(kLogRepair, rc, __LINE__);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "RepairCmd : Completed\\n");
}

// Closes a repair and brings the loaded state back in line with the medium. Types 0 to 3 end on
// the accessor and reload the index, types 2 and 3 then load the new AVCHD database, and type 4
// ends on the database alone.
void AviMMgr::EndRepairCmd(UInt32 repairType) {
    const char* text = "void AviMMgr::EndRepairCmd(void*)";
    mp_log->PutCmdStart(kLogEndRepair, __LINE__);
    SetResult(MMgrId::CB_END_REPAIR, ER_OK);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "EndRepairCmd : repairType = [%x]\\n", repairType);
    ErrCd rc = ER_OK;
    if (!CheckState(MMgrState::Mount) || mp_aviAcsr->GetAviCtrl() == nullptr) {
        rc = MMgrErr::ReportError(MMgrErr::kKindAvi, kLogEndRepair, ER_SEQUENCE, kRepairExecFile, text, __LINE__,
                                  this, true);
    } else if (repairType > 6) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "EndRepairCmd : ER_INVALID_PARAM\\n");
        rc = MMgrErr::ReportError(MMgrErr::kKindAvi, kLogEndRepair, ER_INVALID_PARAM, kRepairExecFile, text, __LINE__,
                                  this, true);
    } else if (repairType >= 2) {
        // Types 0 and 1 skip this check and so can be ended without the accessor being in its
        // repair state. Types 5 and 6 pass the range test above but are refused here, since
        // CheckRepairExec accepts nothing over 4.
        rc = CheckRepairExec(repairType);
    }
    if (rc == ER_OK) {
        UInt32 code = mp_driveMonitor->StartAccess();
        if (code != 0) {
            rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogEndRepair, code, kRepairExecFile, text, __LINE__,
                                          this, true);
        } else {
            if (repairType <= 3) {
                MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg,
                                  repairType <= 1 ? "EndRepairCmd : RepairType AVIndex/AVIndexUpdate\\n"
                                                  : "EndRepairCmd : RepairType AvcHd New/Backup\\n");
                code = mp_aviAcsr->EndRepair();
                // The index is reloaded even if EndRepair failed, so the manager works from what
                // is on the medium now. Of the two errors EndRepair's is the one returned; the
                // reload result counts only when the end went well.
                ErrCd reload = ReloadAVIndex();
                if (code != 0) {
                    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "EndRepairCmd : EndRepair Error = [%x]\\n", code);
                    rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogEndRepair, code, kRepairExecFile, text,
                                                  __LINE__, this, true);
                } else {
                    rc = reload;
                }
                if (repairType <= 1 && rc == ER_OK) {
                    // The rescue went back to the index's copy (or made an empty index): what the
                    // medium holds beyond it is registered, as after the load's own rescue.
                    RegisterMissingFromIndex(false);
                    RegisterMissingFromIndex(true);
                }
                // This part does not look at rc: the AVCHD load is tried even when the index part
                // above failed. A null glue object skips it altogether.
                if (repairType >= 2 && mp_mmgrCommonAvcHd != nullptr) {
                    bool loaded = mp_msm->GetAvcHdLoad() != 0;
                    if (!loaded) {
                        // The old backup data is dropped before the load and set up again only
                        // after a load that succeeded, so it never belongs to a different database
                        // than the loaded one.
                        DestroyBackupData(CONTENT_AVCHD);
                        if (mp_mmgrCommonAvcHd->LoadAvcHd(0, false, false, nullptr) != ER_OK) {
                            // A database that does not load is dropped; the repair's end stands.
                            mp_mmgrCommonAvcHd->DestroyAvcHd();
                            mp_avcHdIfo = nullptr;
                            delete mp_mmgrCommonAvcHd;
                            mp_mmgrCommonAvcHd = nullptr;
                        } else {
                            InitBackupData(CONTENT_AVCHD);
                            loaded = true;
                        }
                    }
                    if (loaded) {
                        mp_mmgrCommonAvcHd->SetAvcHdLoadInfo();
                        // A failed notification is reported, but its code stays out of rc, so the
                        // command's result does not change.
                        ErrCd notify = mp_aviAcsr->Notify(3);
                        if (notify != ER_OK) {
                            MMgrErr::ReportError(MMgrErr::kKindAvi, kLogEndRepair, notify, kRepairExecFile, text,
                                                 __LINE__, this, true);
                        }
                        // Type 3 gives up the database again, after its load information has been
                        // set and the accessor notified. Type 2 keeps it loaded for further use.
                        // Dropping it earlier would leave SetAvcHdLoadInfo without its object.
                        if (repairType == 3) DropRepairAvcHd();
                    }
                }
            } else {
                MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "EndRepairCmd : RepairType AvcHd\\n");
                code = mp_avcHdIfo->EndRepair();
                if (code != 0) {
                    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "EndRepairCmd : EndRepair Error = [%x]\\n", code);
                    rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogEndRepair, code, kRepairExecFile, text,
                                                  __LINE__, this, true);
                }
                if (mp_msm->GetHdAviRepair() != 0) {
                    // Starts as true so that the repair mark is cleared only on a clear answer. If
                    // IsNeedRepair fails or leaves the value alone, the mark stays set.
                    bool need = true;
                    if (mp_avcHdIfo->IsNeedRepair(&need) == 0 && !need) {
                        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "EndRepairCmd : AVCHD Repair\\n");
                        mp_msm->SetHdAviRepair(0);
                    }
                }
            }
            code = mp_driveMonitor->StopAccess();
            if (code != 0 && rc == ER_OK) {
                rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogEndRepair, code, kRepairExecFile, text, __LINE__,
                                              this, true);
            }
        }
    }
    SetResult(MMgrId::CB_END_REPAIR, rc);
    mp_log->PutCmdEnd(kLogEndRepair, rc, __LINE__);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "EndRepairCmd : Completed\\n");
}

// Trial run in three steps: begin the repair, estimate it with GetRepairTimeExec, end it again
// without repairing. The sum of the three times goes out with the result; on any error it stays 0.
void AviMMgr::GetRepairInfoCmd(UInt32 repairType) {
    const char* text = "void AviMMgr::GetRepairInfoCmd(void*)";
    mp_log->PutCmdStart(kLogRepairInfo, __LINE__);
    UInt32 repairTime = 0;
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetRepairInfoCmd : repairType = [%x]\\n", repairType);
    ErrCd rc = ER_OK;
    bool madeGlue = false;
    if (ReadLoadCancel() == 1) {
        rc = MMgrErr::ReportError(MMgrErr::kKindAvi, kLogRepairInfo, ER_CANCELED, kRepairExecFile, text, __LINE__,
                                  this, true);
    } else if (repairType > 4) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "BeginRepairCmd : ER_INVALID_PARAM\\n");
        rc = MMgrErr::ReportError(MMgrErr::kKindAvi, kLogRepairInfo, ER_INVALID_PARAM, kRepairExecFile, text,
                                  __LINE__, this, true);
    } else if (repairType == 4 && mp_avcHdIfo == nullptr) {
        // Nothing to begin on: the estimate's own check gives the answer.
        rc = CheckRepairExec(repairType);
    } else {
        UInt32 code = 0;
        if (repairType <= 3) {
            code = mp_aviAcsr->BeginRepair(repairType);
            // The estimate for types 2 and 3 may need the database object for its rename time.
            // madeGlue records whether this run created the objects, so that the cleanup below
            // leaves alone any that were there before.
            if (code == 0 && repairType >= 2 && mp_mmgrCommonAvcHd == nullptr) {
                rc = MakeRepairAvcHd(kLogRepairInfo, text);
                madeGlue = rc == ER_OK;
            }
        } else {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "BeginRepairCmd : RepairType AvcHd\\n");
            code = mp_avcHdIfo->BeginRepair(0, nullptr);
        }
        if (code != 0) {
            rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogRepairInfo, code, kRepairExecFile, text, __LINE__,
                                          this, true);
        } else if (rc == ER_OK) {
            UInt32 check = 0, remove = 0, add = 0;
            ErrCd estimate = GetRepairTimeExec(repairType, &check, &remove, &add);
            if (repairType <= 3) {
                MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg,
                                  repairType <= 1 ? "EndRepairCmd : RepairType AVIndex/AVIndexUpdate\\n"
                                                  : "EndRepairCmd : RepairType AvcHd New/Backup\\n");
                // The end follows whether or not the estimate succeeded, because the begin above
                // has already taken effect. A failed estimate is then returned in preference to a
                // failed end.
                code = mp_aviAcsr->EndRepair();
                if (madeGlue) DropRepairAvcHd();
            } else {
                MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "EndRepairCmd : RepairType AvcHd\\n");
                code = mp_avcHdIfo->EndRepair();
            }
            if (estimate != ER_OK) {
                rc = estimate;
            } else if (code != 0) {
                rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogRepairInfo, code, kRepairExecFile, text,
                                              __LINE__, this, true);
            }
            // For example, check 1, remove 3 and add 10 give a repair time of 14, in whatever unit
            // the estimates use.
            if (rc == ER_OK) repairTime = check + remove + add;
        }
    }
    SetResult(MMgrId::CB_GET_REPAIR_INFO, rc, repairTime);
    mp_log->PutCmdEnd(kLogRepairInfo, rc, __LINE__);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetRepairInfoCmd : Completed\\n");
}

// ---- progress of the database's repair ----------------------------------------------------------

void AviMMgr::RepairProgress(unsigned long, unsigned long event, void* progress, unsigned long, void* manager) {
    // Sorts the database's repair events into two progress reports: three codes count as checking
    // and three as repairing. Any other event is ignored, so a new code stays invisible to the
    // user until it is added to one of the lists.
    if (event == 0x1002 || event == 0x2004 || event == 0x3004) {
        ChapterProgress(MMgrId::EVT_REPAIR_CHECK_PROGRESS, progress, manager);
    } else if (event == 0x1003 || event == 0x2005 || event == 0x3005) {
        ChapterProgress(MMgrId::EVT_REPAIR_PROGRESS, progress, manager);
    }
}
