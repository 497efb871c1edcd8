// Salvage, restore and recovery of an AV-indexed medium, the card's pending-restore status,
// and the protection and deletion of AVCHD movies through the medium's AVCHD database.
#include <mutex>
#include <cstring>

#include "flashbackup/backupmgr/backup_mgr.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "mpr/avimmgr/avi_ctrl.h"
#include "mpr/avimmgr/avi_mmgr.h"
#include "mpr/avimmgr/mmgr_avi_acsr.h"
#include "mpr/core/drivemonitor/drive_monitor.h"
#include "mpr/core/msm/msm_if.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/mmgr/mmgr_err.h"
#include "mpr/mmgr/mmgr_log.h"
#include "mpr/mmgr/mmgr_mcmd.h"
#include "mpr/mmgrcommon/mmgr_common_avchd.h"

using namespace MMgrGlobal;

namespace {

const char* const kRepairFile = "avimmgr/AviMMgrRepair";
constexpr UInt32 kLogRestoreStatus = 3588, kLogDisposeRestore = 3589, kLogSalvage = 160, kLogRestore = 161,
                 kLogDelete = 258, kLogCancelDelete = 259, kLogProtect = 262, kLogCancelProtect = 263,
                 kLogSalvageReset = 168, kLogRecovery = 162, kLogRecoveryMovie = 163, kLogReconstruction = 181,
                 kLogCancelFormat = 73, kLogOnlyAvcHdFormat = 184;
constexpr UInt32 kAvcHdNeedSalvage = 0xA0800003;
constexpr UInt32 kCancelFlags = 0x1B01;
constexpr UInt32 kOrg = 0, kPlayList = 1;
constexpr UInt32 kAvcHdMovie = 20;
constexpr UInt32 kRootCard = 2, kRootMmc = 5;  // the AVCHD root's two layouts

// The records of the protect and delete requests (the list and the work buffer stay the
// caller's until the completion).
struct ProtectRecord {
    const pub_EntryId::EntryId* ids;
    UInt32 count;
    UInt32 protect;
    void* work;
    UInt32 workSize;
};
struct DeleteRecord {
    const pub_EntryId::EntryId* ids;
    UInt32 count;
    void* work;
    UInt32 workSize;
};

}  // namespace

// ---- requests -------------------------------------------------------------------------------

ErrCd AviMMgr::Salvage() {
    return TracedRequest(kLogSalvage, "Salvage", MMgrId::CMD_SALVAGE, nullptr, 0, "MMgrGlobal::ErrCd AviMMgr::Salvage()",
                         false);
}

ErrCd AviMMgr::Restore() {
    return TracedRequest(kLogRestore, "Restore", MMgrId::CMD_RESTORE, nullptr, 0, "MMgrGlobal::ErrCd AviMMgr::Restore()",
                         false);
}

ErrCd AviMMgr::GetVexaCardRestoreStatus() {
    return TracedRequest(kLogRestoreStatus, "GetVexaCardRestoreStatus", MMgrId::CMD_GET_RESTORE_STATUS, nullptr, 0,
                         "MMgrGlobal::ErrCd AviMMgr::GetVexaCardRestoreStatus()", false);
}

ErrCd AviMMgr::DisposeVexaCardRestoreStatus() {
    return TracedRequest(kLogDisposeRestore, "DisposeVexaCardRestoreStatus", MMgrId::CMD_DISPOSE_RESTORE_STATUS,
                         nullptr, 0, "MMgrGlobal::ErrCd AviMMgr::DisposeVexaCardRestoreStatus()", false);
}

ErrCd AviMMgr::Protect(const pub_EntryId::EntryId* ids, UInt32 count, bool protect, void* work, UInt32 workSize) {
    if (count > 0 && ids == nullptr) {
        return MMgrErr::ReportError(MMgrErr::kKindAvi, kLogProtect, ER_INVALID_PARAM, kRepairFile, "Protect", __LINE__,
                                    this, true);
    }
    ProtectRecord record = {ids, count, protect ? 1u : 0u, work, workSize};
    return TracedRequest(kLogProtect, "Protect", MMgrId::CMD_PROTECT, &record, sizeof record,
                         "MMgrGlobal::ErrCd AviMMgr::Protect(pub_EntryId::EntryId*, UInt32, bool, void*, UInt32)", true);
}

ErrCd AviMMgr::Delete(const pub_EntryId::EntryId* ids, UInt32 count, void* work, UInt32 workSize) {
    if (count > 0 && ids == nullptr) {
        return MMgrErr::ReportError(MMgrErr::kKindAvi, kLogDelete, ER_INVALID_PARAM, kRepairFile, "Delete", __LINE__,
                                    this, true);
    }
    DeleteRecord record = {ids, count, work, workSize};
    return TracedRequest(kLogDelete, "Delete", MMgrId::CMD_DELETE, &record, sizeof record,
                         "MMgrGlobal::ErrCd AviMMgr::Delete(pub_EntryId::EntryId*, UInt32, void*, UInt32)", true);
}

ErrCd AviMMgr::CancelCommand(UInt32 opId, const char* name, UInt32 commandId, UInt32 flags) {
    if (mp_log != nullptr) mp_log->PutEntry(opId, __LINE__);
    if (GetCurrentCommandId() == commandId) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "%s : SetCancelFlag\\n", name);
        SetCancel(flags);
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "%s : ER_OK SetCancel\\n", name);
    } else {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "%s : ER_OK\\n", name);
    }
    if (mp_log != nullptr) mp_log->PutExit(opId, ER_OK, __LINE__);
    return ER_OK;
}

ErrCd AviMMgr::CancelProtect() { return CancelCommand(kLogCancelProtect, "CancelProtect", MMgrId::CMD_PROTECT, kCancelFlags); }

ErrCd AviMMgr::CancelDelete() { return CancelCommand(kLogCancelDelete, "CancelDelete", MMgrId::CMD_DELETE, kCancelFlags); }

// ---- salvage and restore --------------------------------------------------------------------

bool AviMMgr::IsMediumGone() {
    UInt32 media = 255, access = 0;
    ErrCd rc = GetDeviceInfo(&media, &access);
    // A card the file system can no longer describe is gone as well as one it reports so.
    return media == 0 || (rc != ER_OK && rc != ER_UNRECOGNIZED && rc != ER_SEQUENCE);
}

void AviMMgr::SalvageCmd() {
    const char* text = "void AviMMgr::SalvageCmd()";
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "SalvageCmd : \\n");
    mp_log->PutCmdStart(kLogSalvage, __LINE__);
    UInt32 record[2] = {ER_OK, CONTENT_NONE};
    ErrCd rc = ER_OK;
    if (!CheckState(MMgrState::Mount)) {
        rc = MMgrErr::ReportError(MMgrErr::kKindAvi, kLogSalvage, ER_SEQUENCE, kRepairFile, text, __LINE__, this, true);
    } else {
        UInt32 code = mp_driveMonitor->StartAccess();
        if (code != 0) {
            rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogSalvage, code, kRepairFile, text, __LINE__, this,
                                          true);
        } else if (m_SalvageOrderInfo.validFlag != 0 && m_SalvageOrderInfo.salvageContentsCount > 0 &&
                   (mp_msm->GetWriteProtect() & kNoIndexWrite) != 0 && !IsMediumGone()) {
            // A medium that takes no writes (its switch slid, its spare blocks used up) takes
            // no salvage: the index's detach would close the operations its journal keeps open,
            // and the database read again from the medium would drop the journal the salvage
            // replays, so that a movie a pull or a cut left open stayed a stream without its
            // database for good. Nothing is touched; the journals stay on the flash through the
            // unmount for the medium's next mount that takes writes (UnmountNormal). A medium
            // gone (its description fails, which marks it protected too) is told as gone below.
            record[1] = m_SalvageOrderInfo.contentType[0];
            m_bSalvageKeptForWrites = 1;
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "SalvageCmd : kept for a medium that takes writes\\n");
            rc = MMgrErr::ReportError(MMgrErr::kKindAvi, kLogSalvage, ER_WRITE_PROTECTED, kRepairFile, text, __LINE__,
                                      this, true);
            code = mp_driveMonitor->StopAccess();
            if (code != 0) {
                MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogSalvage, code, kRepairFile, text, __LINE__, this, true);
            }
        } else {
            // The first failure holds: a later salvage step that goes well does not hide it.
            code = mp_aviAcsr->Detach(1);
            if (code != 0) {
                MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "SalvageCmd : AVI DetachForSalvage Failed\\n");
                rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogSalvage, code, kRepairFile, text, __LINE__, this,
                                              true);
            }
            if (mp_msm->GetFsMount() != 0) {
                code = mp_dfsIf->GetVolumeInfo(mp_volumeInfo);
                UInt32 status = code == 0 ? mp_volumeInfo->volumeStatus : 0;
                if (code != 0) {
                    ErrCd volume = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogSalvage, code, kRepairFile, text,
                                                            __LINE__, this, true);
                    if (rc == ER_OK) rc = volume;
                } else if (status == 1 || status == 2) {
                    mp_dfsIf->Chdir("\\", true);
                    code = mp_dfsIf->Salvage(nullptr);
                    if (code == 0) {
                        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "SalvageCmd : Salvage FS OK\\n");
                    } else {
                        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "SalvageCmd : Salvage FS Failed\\n");
                        ErrCd fs = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogSalvage, code, kRepairFile, text,
                                                            __LINE__, this, true);
                        if (rc == ER_OK) rc = fs;
                    }
                } else {
                    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "SalvageCmd : FS No need salvage\\n");
                }
            }
            if (m_SalvageOrderInfo.validFlag != 0 && m_SalvageOrderInfo.salvageContentsCount > 0) {
                record[1] = m_SalvageOrderInfo.contentType[0];
                ErrCd exec = SalvageExec(record[1]);
                if (rc == ER_OK) rc = exec;
            }
            if (rc != ER_OK && rc != ER_NO_MEDIUM && IsMediumGone()) {
                MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "SalvageCmd : VX no exist. Error: NO_MEDIUM.\\n");
                rc = ER_NO_MEDIUM;
            }
            code = mp_driveMonitor->StopAccess();
            if (code != 0) {
                MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogSalvage, code, kRepairFile, text, __LINE__, this, true);
            }
        }
    }
    SetResult(MMgrId::CB_SALVAGE, rc, record[1]);
    mp_log->PutCmdEnd(kLogSalvage, rc, __LINE__);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "SalvageCmd : Salvage Completed\\n");
}

ErrCd AviMMgr::SalvageExec(UInt32 contentType) {
    const char* text = "MMgrGlobal::ErrCd AviMMgr::SalvageExec(MPR::ContentType)";
    ErrCd rc = ER_OK;
    bool loaded = mp_avcHdIfo != nullptr && mp_msm->GetAvcHdLoad() != 0;
    if (contentType == CONTENT_AVCHD && loaded) {
        bool restart = mp_msm->GetRestartReconstruct() != 0;
        bool need = false;
        mp_avcHdIfo->IsNeedSalvage(&need);
        if (restart) {
            UInt32 code = mp_avcHdIfo->Restructure();
            if (code == 0) code = mp_avcHdIfo->WriteDatabaseFiles();
            if (code != 0) {
                MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "SalvageExec : Restructure AVCHD Failed.\\n");
                rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogSalvage, code, kRepairFile, text, __LINE__, this,
                                              true);
            } else {
                MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "SalvageExec : Restructure AVCHD Success.\\n");
            }
            mp_msm->SetReconstruct(0);
            mp_msm->SetRestartReconstruct(0);
        } else if (need) {
            UInt32 code = mp_avcHdIfo->Salvage();
            if (code == 0) code = mp_avcHdIfo->Flush(1);
            if (code == 0) {
                MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "SalvageExec : Salvage AVCHD Success.\\n");
            } else {
                ErrCd converted = MMgrErr::ConvComponentCode(code);
                MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr,
                                  converted == ER_NEED_THUMBNAIL || converted == ER_NEED_REPAIR
                                      ? "SalvageExec : Salvage AVCHD Success(Need thumbnail or Need repair).\\n"
                                      : "SalvageExec : Salvage AVCHD Failed.\\n");
                rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogSalvage, code, kRepairFile, text, __LINE__, this,
                                              true);
            }
        }
    } else if (contentType == MMgrAviAcsr::kContUnknown) {
        UInt32 code = mp_aviAcsr->SalvageAvi();
        if (code == 0) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "SalvageExec : Salvage AVI Success.\\n");
        } else {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "SalvageExec : Salvage AVI Failed.\\n");
            rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogSalvage, code, kRepairFile, text, __LINE__, this, true);
            // An index cut in its format: its salvage clears what the format left and leaves
            // no index (AV state 0), the format still open in the journal. A new one is made
            // from what the medium holds, as a mount that finds none makes it; its format
            // closes the journal's.
            AviCtrl* ctrl = mp_aviAcsr->GetAviCtrl();
            if (ctrl != nullptr && ctrl->GetAviState() == 0 && !IsMediumGone() &&
                (mp_msm->GetWriteProtect() & kNoIndexWrite) == 0) {
                ErrCd made = MakeAvIndexFromMedium();
                MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "SalvageExec : AVI made again [%x]\\n", made);
                if (made == ER_OK) rc = ER_OK;
            }
        }
    }
    if (rc != ER_OK) {
        if (IsMediumGone()) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "SalvageCmd : VX no exist. Error: NO_MEDIUM.\\n");
            rc = ER_NO_MEDIUM;
        }
        if (rc != ER_NO_MEDIUM && rc != ER_NEED_THUMBNAIL && rc != ER_NEED_REPAIR && contentType == CONTENT_AVCHD &&
            mp_msm->GetAvcHdLoad() != 0) {
            DestroyUnloadAvcHd(1, false);
            if (m_salvageFailures == 0 && m_bSalvageKeptForWrites == 0) {
                // The first failure (the medium's reads failing as it goes) keeps the journals
                // on the flash through the unmount: the medium's next mount salvages again.
                // Read again from the medium, the database would start a journal of its own
                // and the recording would stay a stream without its database.
                m_salvageFailures = 1;
                m_bSalvageKeptForWrites = 1;
                MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "SalvageExec : kept for the next mount\\n");
            } else {
                // Failed again: the database is read again from the medium.
                m_salvageFailures = 0;
                DiscLoadAvcHd(0, nullptr);
            }
        }
    }
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "SalvageExec : Salvage Completed\\n");
    return rc;
}

void AviMMgr::GetVexaCardRestoreStatusCmd() {
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetVexaCardRestoreStatusCmd : \\n");
    mp_log->PutCmdStart(kLogRestoreStatus, __LINE__);
    UInt8 record[8] = {};
    ErrCd rc = ER_OK;
    if (!CheckState(MMgrState::Init | MMgrState::Unmount)) {
        rc = MMgrErr::ReportError(MMgrErr::kKindAvi, kLogRestoreStatus, ER_SEQUENCE, kRepairFile,
                                  "void AviMMgr::GetVexaCardRestoreStatusCmd()", __LINE__, this, true);
    } else {
        m_bSalvageFound = 0;
        UInt32 list[3] = {CONTENT_NONE, CONTENT_NONE, CONTENT_NONE};
        UInt32 count = 0;
        mp_aviAcsr->GetSalvageOrderInfo(list, 3, &count);
        bool avcHdListed = false, unknownListed = false;
        for (UInt32 i = 0; i < count && i < 3; ++i) {
            if (list[i] == MMgrAviAcsr::kContAvcHd) {
                avcHdListed = true;
                MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, " [%d] AVI_CONT_TYPE_AVCHD\\n", i);
            } else if (list[i] == MMgrAviAcsr::kContUnknown) {
                unknownListed = true;
                MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, " [%d] AVI_CONT_TYPE_UNKNOWN\\n", i);
            }
        }
        auto mark = [&](UInt32 type) {
            mp_msm->SetSalvage(1);
            m_bSalvageFound = 1;
            SetSalvageOrderInfo(type);
        };
        bool first = false, second = false, third = false;
        CheckSalvageStatus(CONTENT_AVCHD, &first, &second, &third);
        if (second && avcHdListed) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg,
                              "MountCmd : AVI says 'I need salvage' And AVCHD says 'I need 2nd Salvage'\\n");
            mark(CONTENT_AVCHD);
        } else if (second) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg,
                              "MountCmd : AVI says 'I No need salvage' And AVCHD says 'I need 2nd Salvage'\\n");
            DestroyBackupData(CONTENT_AVCHD);
        } else if (first || third || avcHdListed) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "MountCmd : AVCHD or AVI says 'I need salvage'\\n");
            mark(CONTENT_AVCHD);
        }
        if (unknownListed && mp_msm->GetSalvage() == 0) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "MountCmd : AVI says 'I need salvage'\\n");
            mark(MMgrAviAcsr::kContUnknown);
        }
        if (m_bSalvageFound != 0) {
            record[4] = 1;
        } else if (count > 0) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetVexaCardRestoreStatusCmd : AVI NotifyClearFlashInfo\\n");
            mp_aviAcsr->Notify(2);
        }
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetVexaCardRestoreStatusCmd : Completed\\n");
    }
    std::memcpy(record, &rc, 4);
    m_cmdResult.eventId = MMgrId::CB_GET_RESTORE_STATUS;
    std::memcpy(m_cmdResult.data, record, sizeof record);
    mp_log->PutCmdEnd(kLogRestoreStatus, rc, __LINE__);
}

void AviMMgr::DisposeVexaCardRestoreStatusCmd() {
    const char* text = "void AviMMgr::DisposeVexaCardRestoreStatusCmd()";
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "DisposeVexaCardRestoreStatusCmd : \\n");
    mp_log->PutCmdStart(kLogDisposeRestore, __LINE__);
    ErrCd rc = ER_OK;
    if (!CheckState(MMgrState::Mount | MMgrState::Unmount)) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "DisposeVexaCardRestoreStatusCmd : ER_SEQUENCE\\n");
        rc = MMgrErr::ReportError(MMgrErr::kKindAvi, kLogDisposeRestore, ER_SEQUENCE, kRepairFile, text, __LINE__, this,
                                  true);
    } else if (m_deviceType != 3) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "DisposeVexaCardRestoreStatusCmd : Device type is illegal\\n");
        rc = MMgrErr::ReportError(MMgrErr::kKindAvi, kLogDisposeRestore, ER_SEQUENCE, kRepairFile, text, __LINE__, this,
                                  true);
    } else {
        if (mp_msm->GetAvcHdLoad() != 0) DestroyUnloadAvcHd(1, false);
        bool cardRoot = false, mmcRoot = false, isDirectory = false;
        hdAvcIfo_If::IsExistRootDirectory(mp_dfsIf, kRootCard, &cardRoot, &isDirectory);
        hdAvcIfo_If::IsExistRootDirectory(mp_dfsIf, kRootMmc, &mmcRoot, &isDirectory);
        // A medium that takes no writes now (a refused write, its switch) cannot lose the
        // recording given up: its journals stay on the flash through the unmount, as for a
        // salvage held back, and the recording is salvaged when the medium takes writes.
        const bool keepJournals = (cardRoot || mmcRoot) && (mp_msm->GetWriteProtect() & kNoIndexWrite) != 0;
        mp_msm->SetSalvage(0);
        m_bSalvageFound = 0;
        m_bPullOutMediaCalled = 0;
        InitSalvageOrderInfo();
        m_bAvcHdLoadFailed = 0;
        // The recording given up goes with its journal: a root it began (streams and no
        // database beside them) would stay one no reader loads. A root with its database keeps
        // it as it was before the recording, without the recording's streams, which have no
        // clip information. The root goes first: one the medium kept (pulled out as the answer
        // came) keeps its journals too, and its next mount asks again.
        bool unremoved = false;
        if (!keepJournals && cardRoot && !ClearUnstartedAvcHdRoot("AVCHD", true, &unremoved) && !unremoved)
            ClearAvcHdStreamsWithoutClipInfo("AVCHD");
        if (!keepJournals && mmcRoot && !ClearUnstartedAvcHdRoot("PRIVATE/AVCHD", true, &unremoved) && !unremoved)
            ClearAvcHdStreamsWithoutClipInfo("PRIVATE/AVCHD");
        if (keepJournals || unremoved) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr,
                              "DisposeVexaCardRestoreStatusCmd : kept for a medium that takes writes\\n");
            m_bSalvageKeptForWrites = 1;
        } else {
            DestroyAllBackupData();
            mp_aviAcsr->Notify(2);
        }
    }
    SetResult(MMgrId::CB_DISPOSE_RESTORE_STATUS, rc);
    mp_log->PutCmdEnd(kLogDisposeRestore, rc, __LINE__);
}

bool AviMMgr::IsNeedSalvageReset() {
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "IsNeedSalvageReset : \\n");
    if (mp_log != nullptr) mp_log->PutEntry(kLogSalvageReset, __LINE__);
    if (!CheckState(MMgrState::Init | MMgrState::Mount | MMgrState::Unmount)) {
        MMgrErr::ReportError(MMgrErr::kKindAvi, kLogSalvageReset, ER_SEQUENCE, kRepairFile,
                             "bool AviMMgr::IsNeedSalvageReset()", __LINE__, this, true);
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "IsNeedSalvageReset : ER_SEQUENCE\\n");
        if (mp_log != nullptr) mp_log->PutExit(kLogSalvageReset, ER_SEQUENCE, __LINE__);
        return false;
    }
    bool need = mp_msm->GetSalvageReset() != 0;
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg,
                      need ? "IsNeedSalvageReset : NEED Salvage Reset!!\\n" : "IsNeedSalvageReset : NO NEED Salvage Reset\\n");
    if (mp_log != nullptr) {
        mp_log->PutValue(kLogSalvageReset, need ? 1 : 0, 0, __LINE__);
        mp_log->PutExit(kLogSalvageReset, ER_OK, __LINE__);
    }
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "IsNeedSalvageReset : ER_OK\\n");
    return need;
}

// ---- the AVCHD root renamed for a repair -------------------------------------------------------

ErrCd AviMMgr::OnlyAvcHdFormat() {
    const char* text = "MMgrGlobal::ErrCd AviMMgr::OnlyAvcHdFormat()";
    if (mp_mmgrCommonAvcHd != nullptr && mp_msm->GetAvcHdLoad() != 0) mp_mmgrCommonAvcHd->UnloadAvcHd(1, false, false);
    m_bAvcHdLoadFailed = 0;
    if (mp_mmgrCommonAvcHd == nullptr || mp_avcHdIfo == nullptr) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "OnlyAvcHdFormat : CommonInstance no exist.\n");
        return MMgrErr::ReportError(MMgrErr::kKindAvi, kLogOnlyAvcHdFormat, ER_INTERNAL, kRepairFile, text, __LINE__,
                                    this, true);
    }
    mp_avcHdIfo->SetCallback(&AviMMgr::RenameDirectoryProgress, reinterpret_cast<unsigned long>(this), this);
    UInt32 code = mp_avcHdIfo->RenameDirectory(mp_dfsIf, mp_msm->GetMediaAgreement());
    if (code == 0) return ER_OK;
    return MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogOnlyAvcHdFormat, code, kRepairFile, text, __LINE__, this,
                                    true);
}

void AviMMgr::RenameDirectoryProgress(unsigned long, unsigned long, void* progress, unsigned long, void* manager) {
    ChapterProgress(MMgrId::EVT_RENAME_PROGRESS, progress, manager);
}

// ---- restructure of the AVCHD database ---------------------------------------------------------

ErrCd AviMMgr::ReconstructionExec() {
    return TracedRequest(kLogReconstruction, "ReconstructionExec", MMgrId::CMD_RECONSTRUCTION, nullptr, 0,
                         "MMgrGlobal::ErrCd AviMMgr::ReconstructionExec()", false);
}

ErrCd AviMMgr::CancelFormat() { return CancelCommand(kLogCancelFormat, "CancelFormat", MMgrId::CMD_FORMAT, 0x3); }

void AviMMgr::ReconstructionExecCmd() {
    mp_log->PutCmdStart(kLogReconstruction, __LINE__);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "ReconstructionExecCmd : \n");
    ErrCd rc = ReconstructionSub();
    SetResult(MMgrId::CB_RECONSTRUCTION, rc);
    mp_log->PutCmdEnd(kLogReconstruction, rc, __LINE__);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "ReconstructionExecCmd : Completed\n");
}

ErrCd AviMMgr::ReconstructionSub() {
    const char* text = "MMgrGlobal::ErrCd AviMMgr::ReconstructionSub()";
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "ReconstructionSub : Start\n");
    if (mp_avcHdIfo == nullptr || mp_msm->GetAvcHdLoad() == 0) {
        return MMgrErr::ReportError(MMgrErr::kKindAvi, kLogReconstruction, ER_SEQUENCE, kRepairFile, text, __LINE__,
                                    this, true);
    }
    // From here a cancel is refused: a restructure stopped half-way leaves no database.
    {
        std::lock_guard<sys::Mutex> cancel(m_cancelLock.m_mutex);
        {
            std::lock_guard<sys::Mutex> recovery(m_recoveryFlagLock.m_mutex);
            m_recoveryFlag = 1;
        }
        ClearCancel();
    }
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "ReconstructionSub : CancelLocked\n");
    ErrCd rc = ER_OK;
    if (mp_msm->GetReconstruct() != 0) {
        UInt32 code = mp_avcHdIfo->Restructure();
        if (code == 0) code = mp_avcHdIfo->WriteDatabaseFiles();
        if (code == 0) {
            mp_msm->SetReconstruct(0);
            mp_msm->SetRestartReconstruct(0);
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "ReconstructionSub : Restructure AVCHD Completed.\n");
        } else {
            rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogReconstruction, code, kRepairFile, text, __LINE__,
                                          this, true);
            if (!IsMediumGone()) {
                MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "ReconstructionSub : Restructure AVCHD Failed.\n");
                DestroyUnloadAvcHd(1, false);
                DestroyBackupData(CONTENT_AVCHD);
                DiscLoadAvcHd(0, nullptr);
            } else {
                MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "ReconstructionSub : Restructure AVCHD Failed(No Media).\n");
            }
        }
    }
    {
        std::lock_guard<sys::Mutex> cancel(m_cancelLock.m_mutex);
        std::lock_guard<sys::Mutex> recovery(m_recoveryFlagLock.m_mutex);
        m_recoveryFlag = 0;
    }
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "ReconstructionSub : CancelUnLocked\n");
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "ReconstructionSub : Completed\n");
    return rc;
}

// ---- recovery after a power loss --------------------------------------------------------------

ErrCd AviMMgr::Recovery(bool, UInt32 capacity, MMgr::RecoveredInfo* info, UInt32* filled, bool bEventFlg) {
    const char* text = "MMgrGlobal::ErrCd AviMMgr::Recovery(bool, UInt32, MMgr::RecoveredInfo*, UInt32*, bool)";
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "Recovery : Start\\n");
    if (mp_log != nullptr) mp_log->PutEntry(kLogRecovery, __LINE__);
    if (filled != nullptr) *filled = 0;
    if (capacity <= 2 || info == nullptr || filled == nullptr) {
        ErrCd rc = MMgrErr::ReportError(MMgrErr::kKindAvi, kLogRecovery, ER_INVALID_PARAM, kRepairFile, text, __LINE__,
                                        this, true);
        if (mp_log != nullptr) mp_log->PutExit(kLogRecovery, rc, __LINE__);
        return rc;
    }
    if (bEventFlg) NotifyRecoveryStart();
    ErrCd rc = ER_OK;
    if (IsMediumGone()) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "Recovery : result = Failed [VX not exist]\\n");
        rc = MMgrErr::ReportError(MMgrErr::kKindAvi, kLogRecovery, ER_FAILED, kRepairFile, text, __LINE__, this, true);
    } else if (mp_msm->GetSalvage() != 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "Recovery : MSM says 'I need salvage'\\n");
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "Recovery : You must do salvage\\n");
        BackupMgr::FlushBuffer();
        mp_msm->SetSalvageReset(1);
        rc = MMgrErr::ReportError(MMgrErr::kKindAvi, kLogRecovery, ER_FAILED, kRepairFile, text, __LINE__, this, true);
    } else {
        UInt32 code = mp_driveMonitor->StartAccess();
        if (code != 0) {
            rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogRecovery, code, kRepairFile, text, __LINE__, this,
                                          true);
        } else {
            if (mp_msm->GetAvcHdLoad() != 0) {
                info[0] = {CONTENT_AVCHD, 2};
                rc = RecoveryMovie(CONTENT_AVCHD, &info[0]);
                *filled = 1;
            }
            code = mp_driveMonitor->StopAccess();
            if (code != 0 && rc == ER_OK) {
                rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogRecovery, code, kRepairFile, text, __LINE__, this,
                                              true);
            }
        }
    }
    if (mp_log != nullptr) {
        for (UInt32 i = 0; i < *filled; ++i) {
            mp_log->PutValues(kLogRecovery, info[i].contentsType, info[i].recoveryStatus, i, __LINE__);
        }
    }
    if (bEventFlg) {
        if (rc == ER_NEED_REPAIR || rc == ER_NEED_THUMBNAIL) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "########### Recovery : bEventFlg Is True!!!'\\n");
        }
        NotifyRecoveryComplete(rc != ER_OK);
    }
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "Recovery : End\\n");
    if (mp_log != nullptr) mp_log->PutExit(kLogRecovery, rc, __LINE__);
    return rc;
}

// A recovery that leaves the recording to the salvage puts the AVCHD database in the salvage
// order as the mount does when it finds one, so that the salvage asked for next works on it.
// With the flag alone the salvage found an empty order, salvaged nothing and closed the
// salvage as done; the remount after it wrote the unmount mark over the recording the journal
// held open, and the stream stayed without its clip information for good.
void AviMMgr::OweAvcHdSalvage() {
    mp_msm->SetSalvage(1);
    mp_msm->SetSalvageReset(1);
    const SalvageOrderInfo& order = m_SalvageOrderInfo;
    const UInt32 count = order.validFlag != 0 ? (order.salvageContentsCount > 3 ? 3 : order.salvageContentsCount) : 0;
    for (UInt32 i = 0; i < count; ++i) {
        if (order.contentType[i] == CONTENT_AVCHD) return;
    }
    SetSalvageOrderInfo(CONTENT_AVCHD);
}

ErrCd AviMMgr::RecoveryMovie(UInt32 contentType, MMgr::RecoveredInfo* info) {
    const char* text = "MMgrGlobal::ErrCd AviMMgr::RecoveryMovie(MPR::ContentType, MMgr::RecoveredInfo*)";
    if (info == nullptr) return ER_INVALID_PARAM;
    std::lock_guard<sys::Mutex> guard(m_recoveryLock.m_mutex);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "Recovery : Start\\n");
    info->recoveryStatus = 2;
    ErrCd rc = ER_OK;
    if (contentType == CONTENT_AVCHD && mp_avcHdIfo != nullptr && mp_msm->GetAvcHdLoad() != 0) {
        info->contentsType = CONTENT_AVCHD;
        bool need = false;
        UInt32 code = mp_avcHdIfo->IsNeedRecovery(&need);
        if (code == kAvcHdNeedSalvage) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "Recovery : AVCHD says 'I need salvage'\\n");
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "Recovery : You must do salvage\\n");
            BackupMgr::FlushBuffer();
            OweAvcHdSalvage();
            info->recoveryStatus = 1;
            rc = MMgrErr::ReportError(MMgrErr::kKindAvi, kLogRecoveryMovie, ER_FAILED, kRepairFile, text, __LINE__,
                                      this, true);
        } else if (need) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "Recovery : AVCHD Recovery Start. \\n");
            code = mp_avcHdIfo->Recovery();
            ErrCd converted = code == 0 ? ER_OK : MMgrErr::ConvComponentCode(code);
            if (converted == ER_OK) {
                MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "Recovery : AVCHD Recovery Completed. \\n");
                info->recoveryStatus = 0;
            } else if (converted == ER_NEED_THUMBNAIL) {
                MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "Recovery : AVCHD Need Thunbnail. \\n");
                info->recoveryStatus = 3;
            } else {
                MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "Recovery : AVCHD Recovery Failed. Do salvage ! \\n");
                OweAvcHdSalvage();
                info->recoveryStatus = 1;
                rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogRecoveryMovie, code, kRepairFile, text, __LINE__,
                                              this, true);
            }
        } else {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "Recovery : AVCHD No need Recovery. \\n");
        }
    }
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "Recovery : END\\n");
    return rc;
}

// ---- protect and delete -----------------------------------------------------------------------

ErrCd AviMMgr::ChapterPrecheck(UInt32 opId, const char* text) {
    ErrCd rc = ER_OK;
    if (!CheckState(MMgrState::Mount)) {
        rc = ER_SEQUENCE;
    } else if (mp_avcHdIfo == nullptr || mp_msm->GetAvcHdLoad() == 0 || mp_msm->GetAviLoad() == 0) {
        rc = ER_DISABLED;
    } else if (IsNeedSalvage() == ER_NEED_SALVAGE) {
        rc = ER_NEED_SALVAGE;
    }
    if (rc != ER_OK) rc = MMgrErr::ReportError(MMgrErr::kKindAvi, opId, rc, kRepairFile, text, __LINE__, this, true);
    return rc;
}

// Runs one database call between the drive monitor's start and stop, with the progress
// callback given; the call's failure holds over the stop's.
ErrCd AviMMgr::ChapterCall(UInt32 opId, const char* text, const char* errorLine,
                           void (*progress)(unsigned long, unsigned long, void*, unsigned long, void*),
                           const std::function<UInt32()>& call) {
    if (ReadLoadCancel() == 1) {
        return MMgrErr::ReportError(MMgrErr::kKindAvi, opId, ER_CANCELED, kRepairFile, text, __LINE__, this, true);
    }
    UInt32 code = mp_driveMonitor->StartAccess();
    if (code != 0) return MMgrErr::ReportConvError(MMgrErr::kKindAvi, opId, code, kRepairFile, text, __LINE__, this, true);
    mp_avcHdIfo->SetCallback(progress, reinterpret_cast<unsigned long>(this), this);
    code = call();
    if (code != 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, errorLine, code);
        mp_driveMonitor->StopAccess();
        return MMgrErr::ReportConvError(MMgrErr::kKindAvi, opId, code, kRepairFile, text, __LINE__, this, true);
    }
    code = mp_driveMonitor->StopAccess();
    if (code != 0) return MMgrErr::ReportConvError(MMgrErr::kKindAvi, opId, code, kRepairFile, text, __LINE__, this, true);
    return ER_OK;
}

void AviMMgr::ProtectCmd(const void* data) {
    const char* text = "void AviMMgr::ProtectCmd(void*)";
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "ProtectCmd : \\n");
    mp_log->PutCmdStart(kLogProtect, __LINE__);
    ProtectRecord r;
    std::memcpy(&r, data, sizeof r);
    ErrCd rc = ChapterPrecheck(kLogProtect, text);
    if (rc == ER_OK) {
        UInt32 inh = mp_msm->GetProtectMovieInh(kAvcHdMovie);
        if (inh != 0) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr,
                              "ProtectCmd : Movie Protect Inh Error  moveProtectInh  = [%x]\\n", inh);
            mp_log->PutValue(kLogProtect, static_cast<UInt16>(inh >> 16), inh & 0xFFFF, __LINE__);
            rc = MMgrErr::ReportError(MMgrErr::kKindAvi, kLogProtect, ER_DISABLED, kRepairFile, text, __LINE__, this,
                                      true);
        } else {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "ProtectCmd : AVCHD ProtectChapter Start\\n");
            rc = ChapterCall(kLogProtect, text, "ProtectCmd : Ifo Protect Error = [%x]\\n ", &AviMMgr::ProtectProgress,
                             [&] {
                                 return mp_avcHdIfo->ProtectChapter(r.ids, r.count, r.work, r.workSize,
                                                                    static_cast<UInt8>(r.protect));
                             });
        }
    }
    SetResult(MMgrId::CB_PROTECT, rc);
    mp_log->PutCmdEnd(kLogProtect, rc, __LINE__);
    if (rc == ER_OK) MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "ProtectCmd : Completed\\n");
}

void AviMMgr::DeleteCmd(const void* data) {
    const char* text = "void AviMMgr::DeleteCmd(void*)";
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "DeleteCmd : \\n");
    mp_log->PutCmdStart(kLogDelete, __LINE__);
    DeleteRecord r;
    std::memcpy(&r, data, sizeof r);
    ErrCd rc = ChapterPrecheck(kLogDelete, text);
    if (rc == ER_OK) {
        UInt32 deleteInh = mp_msm->GetDeleteMovieInh(kAvcHdMovie);
        UInt32 eraseInh = mp_msm->GetEraseMovieInh(kAvcHdMovie);
        bool refused = false;
        for (UInt32 i = 0; i < r.count && !refused; ++i) {
            UInt32 category = r.ids[i].entryType;
            refused = (category == kOrg && deleteInh != 0) || (category == kPlayList && eraseInh != 0);
        }
        if (refused) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "DivideCmd : Movie Delete Inh Error deleteMovieInh = [%x]\\n",
                              deleteInh);
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "DivideCmd : Movie Erase Inh Error  eraseMovieInh  = [%x]\\n",
                              eraseInh);
            mp_log->PutValue(kLogDelete, static_cast<UInt16>(deleteInh >> 16), deleteInh & 0xFFFF, __LINE__);
            mp_log->PutValue(kLogDelete, static_cast<UInt16>(eraseInh >> 16), eraseInh & 0xFFFF, __LINE__);
            rc = MMgrErr::ReportError(MMgrErr::kKindAvi, kLogDelete, ER_DISABLED, kRepairFile, text, __LINE__, this,
                                      true);
        } else {
            rc = ChapterCall(kLogDelete, text, "DeleteCmd : Ifo Delete Error = [%x]\\n ", &AviMMgr::DeleteProgress,
                             [&] { return mp_avcHdIfo->DeleteChapter(r.ids, r.count, r.work, r.workSize); });
        }
    }
    SetResult(MMgrId::CB_DELETE, rc);
    mp_log->PutCmdEnd(kLogDelete, rc, __LINE__);
    if (rc == ER_OK) MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "DeleteCmd : Completed\\n");
}

void AviMMgr::ChapterProgress(UInt32 eventId, const void* progress, void* manager) {
    AviMMgr* self = static_cast<AviMMgr*>(manager);
    if (self == nullptr) return;
    UInt32 words[3] = {};
    if (progress != nullptr) std::memcpy(words, progress, sizeof words);
    UInt32 record[3] = {words[0] != 0 ? ER_FAILED : ER_OK, words[1], words[2]};
    self->m_notification.eventId = eventId;
    std::memcpy(self->m_notification.data, record, sizeof record);
    self->PrintCallbackEvent(eventId, self->m_notification.data, sizeof record);
    CallCallback(self->m_feaCallback, eventId, self->m_notification.data, sizeof record);
}

void AviMMgr::ProtectProgress(unsigned long, unsigned long, void* progress, unsigned long, void* manager) {
    ChapterProgress(MMgrId::EVT_PROTECT_PROGRESS, progress, manager);
}

void AviMMgr::DeleteProgress(unsigned long, unsigned long, void* progress, unsigned long, void* manager) {
    ChapterProgress(MMgrId::EVT_DELETE_PROGRESS, progress, manager);
}

void AviMMgr::NotifyRecoveryStart() {
    m_notification.eventId = MMgrId::EVT_RECOVERY_START;
    PrintCallbackEvent(MMgrId::EVT_RECOVERY_START, nullptr, 0);
    CallCallback(m_clientCallback, MMgrId::EVT_RECOVERY_START, nullptr, 0);
}

void AviMMgr::NotifyRecoveryComplete(bool failed) {
    ErrCd result = failed ? ER_FAILED : ER_OK;
    m_notification.eventId = MMgrId::EVT_RECOVERY_COMPLETE;
    std::memcpy(m_notification.data, &result, 4);
    PrintCallbackEvent(MMgrId::EVT_RECOVERY_COMPLETE, m_notification.data, 4);
    CallCallback(m_clientCallback, MMgrId::EVT_RECOVERY_COMPLETE, m_notification.data, 4);
}
