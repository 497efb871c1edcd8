#include "mpr/avimmgr/mmgr_avi_acsr.h"

#include "mpr/avimmgr/avi_ctrl.h"
#include "mpr/core/msm/msm_if.h"
#include "mpr/mmgr/mmgr_mcmd.h"

using namespace MMgrGlobal;

ErrCd MMgrAviAcsr::LoadAvi(bool disk) {
    (void)disk;
    return ER_DISABLED;  // no control object
}

ErrCd MMgrAviAcsr::UnloadAvi(UInt32 kind) {
    (void)kind;
    if (mp_msm != nullptr) mp_msm->SetAviLoad(0);
    return ER_OK;
}

ErrCd MMgrAviAcsr::Notify(UInt32 kind) {
    (void)kind;
    return ER_OK;
}

ErrCd MMgrAviAcsr::GetSalvageOrderInfo(UInt32* list, UInt32 max, UInt32* count) {
    (void)list;
    (void)max;
    if (count != nullptr) *count = 0;
    return ER_OK;
}

UInt8 MMgrAviAcsr::GetRepairAviStatus() {
    // Without a control object nothing is known to need a repair.
    UInt8 status = 0;
    MMgr_Mcmd::Printf(nullptr, MMgr_Mcmd::m_bDbg, " GetRepairAviStatus : repairStatus[%x]\\n", static_cast<UInt32>(status));
    return status;
}

ErrCd MMgrAviAcsr::Detach(int forSalvage) {
    (void)forSalvage;
    return ER_OK;  // no control object
}

ErrCd MMgrAviAcsr::SalvageAvi() { return ER_DISABLED; }

MMgrAviAcsr::~MMgrAviAcsr() { delete mp_aviCtrl; }

void MMgrAviAcsr::SetAviCtrl(AviCtrl* ctrl) {
    if (ctrl == mp_aviCtrl) return;
    delete mp_aviCtrl;
    mp_aviCtrl = ctrl;
}
