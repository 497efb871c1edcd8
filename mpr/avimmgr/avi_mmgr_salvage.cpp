// The AV-index manager's salvage order (the content kinds still to be salvaged), the end of
// a kind's salvage, the medium's backup media id and self-check kind, and the dubbing
// parameters an AVCHD load takes.
#include "mpr/avimmgr/avi_mmgr.h"
#include "mpr/avimmgr/mmgr_avi_acsr.h"
#include "mpr/core/msm/msm_if.h"
#include "mpr/mmgr/mmgr_log.h"
#include "mpr/mmgr/mmgr_mcmd.h"
#include "mpr/mprif/mpr_core.h"

using namespace MMgrGlobal;

namespace {

constexpr UInt32 kLogSalvageResult = 169;
constexpr UInt32 kLogForcedSalvageReset = 167;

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
    if (result == 0 && (contentType != CONTENT_STILL || stillManaged) && mp_aviAcsr != nullptr)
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
