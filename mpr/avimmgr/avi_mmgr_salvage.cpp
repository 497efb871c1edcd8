// The AV-index manager's salvage order (the content kinds still to be salvaged), the end of
// a kind's salvage, the medium's backup media id and self-check kind, and the dubbing
// parameters an AVCHD load takes.
#include <new>

#include "flashbackup/backupmgr/backup_mgr.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "mpr/avimmgr/avi_ctrl.h"
#include "mpr/avimmgr/avi_mmgr.h"
#include "mpr/avimmgr/mmgr_avi_acsr.h"
#include "mpr/mmgrcommon/mmgr_common_avchd.h"
#include "mpr/core/msm/msm_if.h"
#include "mpr/mmgr/mmgr_log.h"
#include "mpr/mmgr/mmgr_mcmd.h"
#include "mpr/mprif/mpr_core.h"

using namespace MMgrGlobal;

namespace {

constexpr UInt32 kLogSalvageResult = 169;
constexpr UInt32 kLogForcedSalvageReset = 167;
constexpr UInt32 kLogPowerOffInfo = 290;

const char* avi_content_name(UInt32 type) {
    switch (type) {
    case AviMMgr::CONTENT_AVCHD: return "[AVCHD]";
    case AviMMgr::CONTENT_STILL: return "[STILL]";
    case AviMMgr::CONTENT_M2PS: return "[M2PS]";
    default: return "";
    }
}

}  // namespace

void AviMMgr::InitSalvageOrderInfo() {
    MMgr_Mcmd::Printf(mp_mcmd, 1, "InitSalvageOrderInfo :\\n");
    m_SalvageOrderInfo.validFlag = 0;
    m_SalvageOrderInfo.salvageContentsCount = 0;
    for (UInt32& type : m_SalvageOrderInfo.contentType) type = CONTENT_NONE;
}

namespace {

void avi_dump_order(const MMgr_Mcmd* mcmd, const char* head, const AviMMgr::SalvageOrderInfo& info) {
    if (!MMgr_Mcmd::m_bDbg) return;
    MMgr_Mcmd::Printf(mcmd, 1, "%s\\n", head);
    MMgr_Mcmd::Printf(mcmd, 1, "  - validFlag           [%x]\\n", static_cast<UInt32>(info.validFlag));
    MMgr_Mcmd::Printf(mcmd, 1, "  - salvageContentsCount[%x]\\n", info.salvageContentsCount);
    for (UInt32 i = 0; i < info.salvageContentsCount && i < 3; ++i)
        MMgr_Mcmd::Printf(mcmd, 1, "%s\\n", avi_content_name(info.contentType[i]));
}

}  // namespace

ErrCd AviMMgr::SetSalvageOrderInfo(UInt32 contentType) {
    SalvageOrderInfo& info = m_SalvageOrderInfo;
    if (info.validFlag == 0) {
        MMgr_Mcmd::Printf(mp_mcmd, 1, " SetSalvageOrderInfo : m_SalvageOrderInfo.validFlag false Do Init\\n");
        InitSalvageOrderInfo();
    }
    if (info.salvageContentsCount >= 3) {
        MMgr_Mcmd::Printf(mp_mcmd, 1, " SetSalvageOrderInfo : salvageContentsCount OVER!!\\n");
        return ER_OK;
    }
    info.contentType[info.salvageContentsCount] = contentType;
    info.validFlag = 1;
    ++info.salvageContentsCount;
    avi_dump_order(mp_mcmd, " SetSalvageOrderInfo() : SalvageOrderInfo", info);
    return ER_OK;
}

ErrCd AviMMgr::ClearSalvageOrderInfo(UInt32 contentType) {
    SalvageOrderInfo& info = m_SalvageOrderInfo;
    UInt32 kept = 0;
    UInt32 count = info.salvageContentsCount > 3 ? 3 : info.salvageContentsCount;
    for (UInt32 i = 0; i < count; ++i) {
        if (info.contentType[i] != contentType) info.contentType[kept++] = info.contentType[i];
    }
    for (UInt32 i = kept; i < 3; ++i) info.contentType[i] = CONTENT_NONE;
    info.salvageContentsCount = kept;
    if (kept == 0) {
        info.validFlag = 0;
        for (UInt32& type : info.contentType) type = CONTENT_NONE;
    }
    avi_dump_order(mp_mcmd, " ClearSalvageOrderInfo() : SalvageOrderInfo", info);
    return ER_OK;
}

ErrCd AviMMgr::SetSalvageResultInfo(UInt32 contentType, UInt32 result) {
    if (mp_log != nullptr) mp_log->PutEntry(kLogSalvageResult, __LINE__);
    MMgr_Mcmd::Printf(mp_mcmd, 1, "SetSalvageResultInfo : \\n");
    UInt32 mediaType = 0, accessType = 0;
    GetDeviceInfo(&mediaType, &accessType);
    if (mediaType == 0) {  // no card present
        if (mp_log != nullptr) mp_log->PutExit(kLogSalvageResult, ER_OK, __LINE__);
        return ER_OK;
    }
    bool stillManaged = mp_msm != nullptr && mp_msm->GetAviStillManage() != 0;
    if (result != 0) m_salvageFailures = 0;
    // A salvage the medium's protection held back leaves the index's journal as it is: its
    // open operations are the salvage order of the medium's next mount.
    if (result == 0 && (contentType != CONTENT_STILL || stillManaged) && mp_aviAcsr != nullptr &&
        m_bSalvageKeptForWrites == 0)
        mp_aviAcsr->Notify(0);
    ClearSalvageOrderInfo(contentType);
    if (m_SalvageOrderInfo.salvageContentsCount == 0) {
        if (mp_msm != nullptr) mp_msm->SetSalvage(0);
        m_bSalvageFound = 0;
    }
    if (mp_log != nullptr) mp_log->PutExit(kLogSalvageResult, ER_OK, __LINE__);
    return ER_OK;
}

void AviMMgr::SetForcedSalvageReset(UInt8 flag) {
    MMgr_Mcmd::Printf(mp_mcmd, 1, flag != 0 ? "SetForcedSalvageReset : True!!\\n" : "SetForcedSalvageReset : False!!\\n");
    if (mp_msm != nullptr) mp_msm->SetSalvageReset(flag);
    if (mp_log != nullptr) mp_log->PutValue(kLogForcedSalvageReset, flag, 0, __LINE__);
}

ErrCd AviMMgr::IsNeedSalvage() {
    if (mp_msm == nullptr || mp_msm->GetSalvage() == 0) return ER_OK;
    if (mp_msm->GetRestartFinalize() != 0 || mp_msm->GetReconstruct() != 0 || mp_msm->GetFsReconstruct() != 0 ||
        mp_msm->GetRestartReconstruct() != 0)
        return ER_OK;
    return ER_NEED_SALVAGE;
}

UInt32 AviMMgr::GetBackupMediaId() {
    switch (mp_msm != nullptr ? mp_msm->GetDeviceType() : 0) {
    case 1:
    case 7: return 1;
    case 2: return 2;
    case 3: return 3;
    case 6: return 5;
    default: MMgr_Mcmd::Printf(mp_mcmd, 1, "MEDIAID : [MEDIA_ID_UNKNOWN]\\n"); return 0;
    }
}

namespace {

UInt32 avi_self_check_kind(UInt32 deviceType) {
    switch (deviceType) {
    case 3: return 0;
    case 6: return 5;
    case 2: return 3;
    default: return 255;
    }
}

}  // namespace

void AviMMgr::IssueSelfCheck() {
    MprCore::IssueSelfCheckCode(avi_self_check_kind(mp_msm != nullptr ? mp_msm->GetDeviceType() : 0));
}

void AviMMgr::ClearSelfCheck() {
    MprCore::ClearSelfCheckCode(avi_self_check_kind(mp_msm != nullptr ? mp_msm->GetDeviceType() : 0));
}

void AviMMgr::GetDubMediaParam(UInt32 kind, DubMediaParam* out) {
    if (out == nullptr) return;
    out->enable = 1;
    out->limit = GetEepU32(kDubParamItem, kDubParamItem, kDubParamItem, kDubParamItem, kDubDefaultLimit, false);
    out->value1 = out->value2 = out->value3 = out->reserved = 0;
    if ((kind == 6 || kind == 9) && GetEepU8(kDubParamItem, 1, true) != 0) {
        out->value1 = GetEepU8(kDubParamItem, 0, true) * 100u;
        out->value2 = GetEepU8(kDubParamItem, 0, true) * 100u;
        out->value3 = GetEepU8(kDubParamItem, 0, true) * 100u;
    }
}

// ---- the AV index's salvage order -----------------------------------------------------------

ErrCd AviMMgr::GetSalvageOrderInfo(UInt32* list, UInt32* count) {
    MMgr_Mcmd::Printf(mp_mcmd, 1, "GetSalvageOrderInfo : \\n");
    if (list == nullptr || count == nullptr) return ER_INVALID_PARAM;
    *count = 0;
    UInt32 order[3] = {MMgrAviAcsr::kContUnknown, MMgrAviAcsr::kContUnknown, MMgrAviAcsr::kContUnknown};
    UInt32 orderCount = 0;
    mp_aviAcsr->GetSalvageOrderInfo(order, 3, &orderCount);
    MMgr_Mcmd::Printf(mp_mcmd, 1, " loadOrderListCount = [%d]\\n", orderCount);
    bool stillManaged = mp_msm->GetAviStillManage() != 0;
    for (UInt32 i = 0; i < orderCount && i < 3; ++i) {
        UInt32 type = order[i];
        if (type == MMgrAviAcsr::kContUnknown) {
            MMgr_Mcmd::Printf(mp_mcmd, 1, " [%d] AVI_CONT_TYPE_UNKNOWN\\n", i);
            break;
        }
        if (type == MMgrAviAcsr::kContM2ps) {
            MMgr_Mcmd::Printf(mp_mcmd, 1, " [%d] AVI_CONT_TYPE_M2PS\\n", i);
            list[(*count)++] = CONTENT_M2PS;
        } else if (type == MMgrAviAcsr::kContAvcHd && (MprCore::m_supportContents & 0x4) != 0) {
            MMgr_Mcmd::Printf(mp_mcmd, 1, " [%d] AVI_CONT_TYPE_AVCHD\\n", i);
            list[(*count)++] = CONTENT_AVCHD;
        } else if (type == MMgrAviAcsr::kContDcf && stillManaged) {
            MMgr_Mcmd::Printf(mp_mcmd, 1, " [%d] AVI_CONT_TYPE_DCF\\n", i);
            list[(*count)++] = CONTENT_STILL;
        }
    }
    MMgr_Mcmd::Printf(mp_mcmd, 1, "GetSalvageOrderInfo : listCount[%x]\\n", *count);
    return ER_OK;
}

// ---- the AVCHD database's salvage, repair and power-off answers -------------------------------

ErrCd AviMMgr::CheckSalvageStatus(UInt32 contentType, bool* needSalvage, bool* needSecondSalvage, bool* needThird) {
    if (contentType != CONTENT_AVCHD) return ER_OK;
    *needSalvage = *needSecondSalvage = *needThird = false;
    if (mp_msm->GetAvcHdLoad() != 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "CheckSalvageStatus : AVCHD already created.\\n");
        return ER_OK;
    }
    // A glue of its own for the question: the medium's may not exist yet.
    MMgrCommonAvcHd* glue = CreateCommonInstance();
    if (glue == nullptr) return ER_OK;
    MMgrCommonAvcHd* kept = mp_mmgrCommonAvcHd;
    mp_mmgrCommonAvcHd = glue;
    if (mp_msm->GetDeviceType() == 3) {
        mp_msm->SetVxFlag(0);
        if (glue->CheckSalvageStatus(needSalvage, needSecondSalvage, needThird) == MMgrCommonAvcHd::kCardFormatChanged) {
            mp_msm->SetVxFlag(1);
            glue->CheckSalvageStatus(needSalvage, needSecondSalvage, needThird);
        }
    } else {
        glue->CheckSalvageStatus(needSalvage, needSecondSalvage, needThird);
    }
    delete glue;
    mp_mmgrCommonAvcHd = kept;
    return ER_OK;
}

UInt32 AviMMgr::GetRepairContentStatus(UInt32 contentType) {
    UInt32 status;
    bool stillManaged = mp_msm->GetAviStillManage() != 0;
    if (contentType == CONTENT_STILL && !stillManaged) {
        status = 255;
    } else if (mp_msm->GetSalvage() != 0) {
        status = 255;
    } else if (mp_msm->GetAviLoad() == 0) {
        status = 4;
    } else if (contentType != CONTENT_AVCHD) {
        status = 255;
    } else if (m_bAvcHdLoadFailed != 0) {
        status = 3;
    } else if (mp_msm->GetAvcHdLoad() == 0 || mp_avcHdIfo == nullptr || mp_mmgrCommonAvcHd == nullptr) {
        status = 0;
    } else if (mp_msm->GetMediaAgreement() == 0) {
        status = 3;
    } else {
        bool repair = false;
        mp_avcHdIfo->IsNeedRepair(&repair);
        if (repair) {
            status = 1;
        } else if (mp_msm->GetReconstruct() == 0) {
            status = 0;
        } else {
            MMgrCommonAvcHd::AvcHdMediaInfo info = {};
            bool contentsRepair = mp_mmgrCommonAvcHd->GetAvcHdMediaInfo(&info) == ER_OK && info.needRestructure != 0;
            status = contentsRepair ? 1 : 2;
        }
    }
    MMgr_Mcmd::Printf(mp_mcmd, 1, " GetRepairContentStatus : repairStatus[%x]\\n", status);
    return status;
}

ErrCd AviMMgr::GetPowerOffInfo(bool* flag) {
    if (mp_log != nullptr) mp_log->PutEntry(kLogPowerOffInfo, __LINE__);
    MMgr_Mcmd::Printf(mp_mcmd, 1, "GetPowerOffInfo : \\n");
    if (flag == nullptr) return ER_INVALID_PARAM;
    *flag = false;
    if (mp_msm->GetAvcHdLoad() != 0 && mp_avcHdIfo != nullptr) {
        if (mp_avcHdIfo->GetPoweroffInfo(flag) != 0) *flag = true;
    }
    MMgr_Mcmd::Printf(mp_mcmd, 1, *flag ? "GetPowerOffInfo : AVCHD(true)\\n" : "GetPowerOffInfo : fasle\\n");
    if (mp_log != nullptr) mp_log->PutExit(kLogPowerOffInfo, ER_OK, __LINE__);
    MMgr_Mcmd::Printf(mp_mcmd, 1, "GetPowerOffInfo : ER_OK\\n");
    return ER_OK;
}

// ---- the flash backup's journals of the medium ------------------------------------------------

namespace {

constexpr UInt32 kUserAvcHd = 0x10, kUserDcf = 0x20, kUserM2ps = 4, kUserM2psSecond = 0x21;

UInt32 avi_operation_mode(UInt32 contentType) {
    switch (contentType) {
    case AviMMgr::CONTENT_AVCHD: return BackupMgr::kModeAvcHd;
    case AviMMgr::CONTENT_M2PS: return BackupMgr::kModeM2ps;
    case AviMMgr::CONTENT_STILL: return BackupMgr::kModeStill;
    default: return 0xFFFFFFFF;
    }
}

// 1 over, 0 not over, -1 the journal has no base, -2 another failure.
int avi_base_over(UInt32 user, UInt32 mediaId) {
    UInt8 flag = 0;
    UInt32 rc = BackupMgr::GetBaseOverFlag(user, mediaId, &flag);
    if (rc == BackupMgr::kNoBase) return -1;
    if (rc != 0) return -2;
    return flag != 0 ? 1 : 0;
}

}  // namespace

bool AviMMgr::IsBackupBaseOver(UInt32 contentType) {
    MMgr_Mcmd::Printf(mp_mcmd, 1, "IsBackupBaseOver\\n");
    UInt32 mediaId = GetBackupMediaId();
    if (mediaId == 0) return false;
    int over = -2;
    const char* text = nullptr;
    switch (contentType) {
    case CONTENT_M2PS:
        over = avi_base_over(kUserM2ps, mediaId);
        if (over == 0 || over == -1) over = avi_base_over(kUserM2psSecond, mediaId);
        text = "********** M2PS Backup Base Is Over!!!! ***********\\n";
        break;
    case CONTENT_AVCHD:
        over = avi_base_over(kUserAvcHd, mediaId);
        text = "********** AVCHD Backup Base Is Over!!!! ***********\\n";
        break;
    case CONTENT_STILL:
        over = avi_base_over(kUserDcf, mediaId);
        text = "********** DCF Backup Base Is Over!!!! ***********\\n";
        break;
    default: return false;
    }
    if (over != 1) return false;
    MMgr_Mcmd::Printf(mp_mcmd, 1, text);
    return true;
}

ErrCd AviMMgr::DestroyAllBackupData() {
    UInt32 mediaId = GetBackupMediaId();
    if (mediaId == 0) return ER_OK;
    MMgr_Mcmd::Printf(mp_mcmd, 1, "DestroyAllBackupData : [ALL]\\n");
    BackupMgr::DestroyMode(mediaId, BackupMgr::kModeAll);
    return ER_OK;
}

ErrCd AviMMgr::DestroyBackupData(UInt32 contentType) {
    UInt32 mediaId = GetBackupMediaId();
    if (mediaId == 0) return ER_OK;
    UInt32 mode = avi_operation_mode(contentType);
    if (mode == 0xFFFFFFFF) {
        MMgr_Mcmd::Printf(mp_mcmd, 1, "DestroyBackupData : [UNKNOWN]\\n");
        return ER_OK;
    }
    BackupMgr::DestroyMode(mediaId, mode);
    return ER_OK;
}

ErrCd AviMMgr::InitBackupData(UInt32 contentType) {
    UInt32 mode = avi_operation_mode(contentType);
    if (mode == 0xFFFFFFFF) {
        MMgr_Mcmd::Printf(mp_mcmd, 1, "InitBackupData : [UNKNOWN]\\n");
        return ER_OK;
    }
    // Asked also without a media id; the service refuses that pair by itself.
    BackupMgr::InitBackupData(mode, GetBackupMediaId());
    return ER_OK;
}

bool AviMMgr::FlashBackupCheckAndDestroy() {
    MMgr_Mcmd::Printf(mp_mcmd, 1, "FlashBackupCheckAndDestroy\\n");
    UInt32 mediaId = GetBackupMediaId();
    if (mediaId == 0) return false;
    if (BackupMgr::GetSectorStatus(kUserAvcHd, mediaId) != BackupMgr::kSectorState) return false;
    MMgr_Mcmd::Printf(mp_mcmd, 1, "FlashBackupCheckAndDestroy : AVCHD BackupClear!!\\n");
    BackupMgr::DestroyUser(kUserAvcHd, mediaId);
    return true;
}

// ---- the AVCHD glue -------------------------------------------------------------------------

MMgrCommonAvcHd* AviMMgr::CreateCommonInstance() {
    // The database runs on the medium's AV index when the manager keeps one over the
    // medium's index files: its chapters are registered there as they are recorded, and
    // its check and repair at the load bring the index and the database together. A
    // register built from the medium's folders (a medium that takes no writes) or none
    // leaves the database on its own.
    AviCtrl* ctrl = mp_aviAcsr != nullptr && mp_aviAcsr->UsesIndexFiles() ? mp_aviAcsr->GetAviCtrl() : nullptr;
    MMgrCommonAvcHd::Handles handles = {mp_dfsIf, ctrl != nullptr ? ctrl->GetApi() : nullptr};
    try {
        return new MMgrCommonAvcHd(static_cast<UInt32>(m_mmgrId), handles, mp_msm, mp_mcmd, mp_log);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

