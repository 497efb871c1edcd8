#include "mpr/avimmgr/mmgr_avi_acsr.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "avindex/dscapi/avi_dsc_api.h"
#include "mpr/avimmgr/avi_ctrl.h"
#include "mpr/core/msm/msm_if.h"
#include "mpr/mmgr/mmgr_mcmd.h"
#include "mpr/mprif/mpr_core.h"

using namespace MMgrGlobal;

UInt32 MMgrAviAcsr::CreateAviCtrl(const char* device, const char* prefix, UInt32 deviceType, UInt32 maxContents,
                                  UInt32 tvSystem) {
    UInt32 aviDevice = deviceType == 3 ? 3 : deviceType == 6 ? 5 : 0;
    if (aviDevice == 0 || device == nullptr) return AviCtrl::ER_NOT_SUPPORTED;
    std::snprintf(m_device, sizeof m_device, "%s", device);
    std::snprintf(m_prefix, sizeof m_prefix, "%s", prefix != nullptr ? prefix : "");
    m_deviceType = deviceType;
    m_maxContents = maxContents;
    m_tvSystem = tvSystem;
    return MakeAviCtrl(false);
}

UInt32 MMgrAviAcsr::MakeAviCtrl(bool scanned) {
    UInt32 aviDevice = m_deviceType == 3 ? 3 : m_deviceType == 6 ? 5 : 0;
    AviCtrl* ctrl = new (std::nothrow) AviCtrl();
    if (ctrl == nullptr) return avi_DscApi::ER_MALLOC;
    DscInitParam p{};
    std::snprintf(p.prefix, sizeof p.prefix, "%s", m_prefix);
    std::snprintf(p.device, sizeof p.device, "%s", m_device);  // its drive is looked up at each load
    // The medium's own AV index files, with the journal of their changes; the register a scan
    // of the medium's folders builds (scanMedium 1) only for a medium without an index that
    // takes no writes, and for the tools and cases that ask for it.
    p.scanMedium = scanned ? 1 : 0;
    p.separator = '/';
    p.deviceType = aviDevice;
    p.maxContCount = m_maxContents != 0 ? m_maxContents : 40000;
    p.maxFavCount = 0;
    p.maxShareCount = 0;
    p.mainTvSystem = m_tvSystem == 1 ? 1 : 0;
    const UInt8 flags[5] = {1, 0, 1, 1, 1};
    std::memcpy(p.contentFlags, flags, sizeof flags);
    UInt32 result = ctrl->Create(&p);
    SetAviCtrl(ctrl);
    m_indexFiles = !scanned;
    m_scannedFallback = scanned;
    return result;
}

ErrCd MMgrAviAcsr::UseScannedRegister() {
    if (!m_indexFiles || mp_aviCtrl == nullptr) return ER_INTERNAL;
    mp_aviCtrl->UnloadForUnmount();
    const UInt32 made = MakeAviCtrl(true);
    if (mp_msm != nullptr) mp_msm->SetAviLoad(0);
    return made == 0 ? ER_OK : static_cast<ErrCd>(made);
}

void MMgrAviAcsr::RestoreIndexFiles() {
    if (m_scannedFallback) MakeAviCtrl(false);
}

bool MMgrAviAcsr::HasAvIndex() const { return mp_aviCtrl != nullptr && mp_aviCtrl->GetApi() != nullptr; }

void MMgrAviAcsr::UpdateReadOnlyFlag() {
    if (mp_aviCtrl == nullptr || mp_msm == nullptr) return;
    constexpr UInt32 kBadBlockOver = 0x20000, kMediaProtect = 0x40000, kRootFull = 0x80000;
    mp_aviCtrl->SetAviReadOnlyFlag((mp_msm->GetWriteProtect() & (kBadBlockOver | kMediaProtect | kRootFull)) != 0);
}

void MMgrAviAcsr::SetContentsManageType(UInt32 type) {
    if (mp_msm == nullptr) return;
    UInt32 movie = type == 0 || type == 1 || type == 2 ? 1 : 0;
    UInt32 still = type == 0 || type == 2 ? 1 : 0;
    mp_msm->SetAviMovieManage(movie);
    mp_msm->SetAviStillManage(still);
    if (!HasAvIndex()) {
        mp_msm->SetAviMovieManage(0);
        mp_msm->SetAviStillManage(0);
    }
}

ErrCd MMgrAviAcsr::LoadAvi(bool disk) {
    if (!HasAvIndex()) return ER_DISABLED;
    UInt32 r = disk ? mp_aviCtrl->DiskLoad() : mp_aviCtrl->FlashLoad();
    // An index read from the medium's files is in use: the journal takes it as mounted (its
    // idle record). Left at the unmount record the last medium wrote (a card pulled, the camera
    // then switched off), it refused the first change of the index, the repair's import of a
    // movie when the repair came before the next load.
    if (disk && r == 0) {
        const UInt32 notified = mp_aviCtrl->NotifyFlashMountInfoUpdate();
        MMgr_Mcmd::Printf(nullptr, notified == 0 ? MMgr_Mcmd::m_bDbg : MMgr_Mcmd::m_bErr,
                          "LoadAvi : NotifyFlashMountInfoUpdate [%x]\n", notified);
    }
    return static_cast<ErrCd>(r);
}

ErrCd MMgrAviAcsr::FormatAvi() {
    if (!HasAvIndex()) return ER_DISABLED;
    return static_cast<ErrCd>(mp_aviCtrl->Format());
}

ErrCd MMgrAviAcsr::FormatRescue() {
    if (mp_aviCtrl == nullptr) return ER_DISABLED;
    return static_cast<ErrCd>(mp_aviCtrl->FormatRescue());
}

ErrCd MMgrAviAcsr::BeginRepair(UInt32 repairType) {
    static const char* const kLines[4] = {
        "BeginRepairCmd : RepairType AVIndex\n", "BeginRepairCmd : RepairType AVIndex Update\n",
        "BeginRepairCmd : RepairType AvcHd New\n", "BeginRepairCmd : RepairType AvcHd Backup\n"};
    if (repairType > 3) return ER_INTERNAL;
    MMgr_Mcmd::Printf(nullptr, MMgr_Mcmd::m_bDbg, "%s", kLines[repairType]);
    if (mp_aviCtrl == nullptr) return ER_DISABLED;
    // The index's own repair for types 0 and 1, its AVCHD side for 2 and 3.
    return static_cast<ErrCd>(mp_aviCtrl->BeginRepair(repairType <= 1 ? 0 : 1));
}

ErrCd MMgrAviAcsr::EndRepair() {
    if (mp_aviCtrl == nullptr) return ER_DISABLED;
    return static_cast<ErrCd>(mp_aviCtrl->EndRepair());
}

ErrCd MMgrAviAcsr::GetFormatRescueTime(UInt32* time) {
    if (time == nullptr) return ER_INVALID_PARAM;
    *time = 0;
    if (mp_aviCtrl == nullptr) return ER_OK;
    return static_cast<ErrCd>(mp_aviCtrl->GetFormatRescueTime(time));
}

ErrCd MMgrAviAcsr::GetFormatTime(UInt32* time) {
    if (time == nullptr) return ER_INVALID_PARAM;
    *time = mp_aviCtrl != nullptr ? mp_aviCtrl->GetFormatTime() : 0;
    return ER_OK;
}

bool MMgrAviAcsr::IsAviRepairState() {
    if (mp_aviCtrl == nullptr) return false;
    UInt32 state = mp_aviCtrl->GetAviState();
    return state == 0 || (state >= 3 && state <= 6);
}

bool MMgrAviAcsr::IsAviUsableState() {
    if (mp_aviCtrl == nullptr) return false;
    UInt32 state = mp_aviCtrl->GetAviState();
    return state == 1 || state == 7 || state == 8;
}

bool MMgrAviAcsr::HasSalvageMovieContent() {
    if (mp_aviCtrl == nullptr) return false;
    constexpr UInt32 kOrderMax = 3, kAvcHd = 2, kUnknown = 3, kUnknownSupport = 0x4;
    UInt32 types[kOrderMax] = {};
    UInt32 count = 0;
    if (GetSalvageOrderInfo(types, kOrderMax, &count) != ER_OK) return false;
    bool movie = false;
    for (UInt32 i = 0; i < count && i < kOrderMax; ++i) {
        if (types[i] == kAvcHd) {
            MMgr_Mcmd::Printf(nullptr, MMgr_Mcmd::m_bErr, " [%d] AVI_CONT_TYPE_AVCHD\n", static_cast<int>(i));
            movie = true;
        } else if (types[i] == kUnknown) {
            MMgr_Mcmd::Printf(nullptr, MMgr_Mcmd::m_bErr, " [%d] AVI_CONT_TYPE_UNKNOWN\n", static_cast<int>(i));
            if ((MprCore::m_supportContents & kUnknownSupport) != 0) movie = true;
        }
    }
    return movie;
}

ErrCd MMgrAviAcsr::DestroyAvIndex() {
    if (mp_aviCtrl != nullptr) {
        delete mp_aviCtrl;
        mp_aviCtrl = nullptr;
        MMgr_Mcmd::Printf(nullptr, MMgr_Mcmd::m_bDbg, "AVIndex Destory : delete AviCtrl instance\n");
    }
    return ER_OK;
}

ErrCd MMgrAviAcsr::UnloadAvi(UInt32 kind) {
    if (HasAvIndex()) {
        if (kind == 1) mp_aviCtrl->UnloadForFormat(0);
        else mp_aviCtrl->UnloadForUnmount();
    }
    if (mp_msm != nullptr) mp_msm->SetAviLoad(0);
    return ER_OK;
}

ErrCd MMgrAviAcsr::Notify(UInt32 kind) {
    if (!HasAvIndex()) return ER_OK;
    switch (kind) {
    case 0: mp_aviCtrl->NotifyUnmount(); break;
    case 1: mp_aviCtrl->NotifyPullOutMedia(); break;
    case 2: mp_aviCtrl->NotifyClearFlashInfo(); break;
    case 3: mp_aviCtrl->NotifyFlashMountInfoUpdate(); break;
    default: break;
    }
    if (kind <= 2 && mp_msm != nullptr) mp_msm->SetAviLoad(0);
    return ER_OK;
}

// The index's own order, from the operations its journal shows open: the mount's salvage
// decision and the card's restore status read it, so an index cut in its format (or in any
// other operation) is salvaged before it is used.
ErrCd MMgrAviAcsr::GetSalvageOrderInfo(UInt32* list, UInt32 max, UInt32* count) {
    if (count != nullptr) *count = 0;
    if (mp_aviCtrl == nullptr || list == nullptr || count == nullptr) return ER_OK;
    UInt32 found = 0;
    UInt32 rc = mp_aviCtrl->GetSalvageOrderInfo(max, &found, list);
    if (rc != ER_OK) return ER_OK;
    *count = found < max ? found : max;
    return ER_OK;
}

UInt8 MMgrAviAcsr::GetRepairAviStatus() {
    UInt8 status = 0;
    if (mp_aviCtrl != nullptr && mp_msm != nullptr) {
        if (mp_msm->GetSalvage() != 0) {
            status = 255;  // the salvage comes first: the index is not asked
        } else if (mp_msm->GetAviLoad() != 0) {
            UInt32 state = mp_aviCtrl->GetAviState();
            switch (state) {
            case 0: case 3: case 4: case 5: status = 1; break;  // to be rescued
            case 1: case 7: case 8: status = 0; break;          // usable
            case 6: status = 4; break;
            default: status = 255; break;
            }
            MMgr_Mcmd::Printf(nullptr, MMgr_Mcmd::m_bDbg, " GetRepairAviStatus : aviState    [%x]\\n", state);
        }
    }
    MMgr_Mcmd::Printf(nullptr, MMgr_Mcmd::m_bDbg, " GetRepairAviStatus : repairStatus[%x]\\n", static_cast<UInt32>(status));
    return status;
}

ErrCd MMgrAviAcsr::Detach(int forSalvage) {
    if (forSalvage != 0 && HasAvIndex()) {
        mp_aviCtrl->Detach();
    }
    return ER_OK;
}

ErrCd MMgrAviAcsr::SalvageAvi() { return ER_DISABLED; }

MMgrAviAcsr::~MMgrAviAcsr() { delete mp_aviCtrl; }

void MMgrAviAcsr::SetAviCtrl(AviCtrl* ctrl) {
    m_indexFiles = false;
    m_scannedFallback = false;
    if (ctrl == mp_aviCtrl) return;
    delete mp_aviCtrl;
    mp_aviCtrl = ctrl;
}
