#include <cstring>

#include "app/capture/rec_cam.h"
#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/evnt/measure/measure.h"
#include "app/extif/extif.h"
#include "app/stg/stg.h"
#include "app/mode/mode_ctrl.h"

namespace {

constexpr uint32_t kVarselWindowSize = 256;

void take_varsel_windows() {
    CmnCnfData area{};
    CMN_GetConfData(CNF_HOST_VARSEL_RAM, &area);
    uint32_t* phys[3] = {&pRam_VarselAddr_P_0, &pRam_VarselAddr_P_1, &pRam_VarselAddr_P_2};
    uint8_t** logical[3] = {&pRam_VarselAddr_L_0, &pRam_VarselAddr_L_1, &pRam_VarselAddr_L_2};
    for (uint32_t n = 0; n < 3; ++n) {
        *phys[n] = area.physical + kVarselWindowSize * n;
        // An area the companion left unmapped or too small yields no window, not a wild write.
        if (area.logical == nullptr || area.size < kVarselWindowSize * (n + 1)) {
            *logical[n] = nullptr;
            continue;
        }
        *logical[n] = area.logical + kVarselWindowSize * n;
        std::memset(*logical[n], 0, kVarselWindowSize);
    }
}

}  // namespace

void tsk_sys_initial() {
    CMN_SchedClockMark("tsk_sys_initial");
    CMN_Setconf_Param();
    take_varsel_windows();
    MODE_CTRL_ReqBackupStart();
    EXTIF_Init();
    // The services that build on EXTIF: the event manager (it tells the companion processor
    // that the start is complete), the settings store and the usage counters' format marks.
    evnt_mgr_Init();
    STG_Init();
    MEASURE_InitUsageArea();
    // The last of EXTIF's start-up: capture control's notification callbacks.
    rec_cam_ExtifInit();
}
