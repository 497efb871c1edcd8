#include "mprsrv/src/tccmd/mprsrv_media_core.h"

#include "mpr/mprif/mpr_core.h"
#include "mpr/mprif/mpr_if.h"
#include "mprsrv/src/tccmd/mprsrv_mpr_calls.h"

namespace {

bool running_work_area(uint32_t* physical, uint32_t* size) {
    const MprCoreInitData* running = MprCore::GetInitData();
    if (running == nullptr || running->workAreaSize == 0) return false;
    *physical = running->workAreaPhysical;
    *size = running->workAreaSize;
    return true;
}

const MprsrvMprCalls kMediaCore = {
#define MPRSRV_CORE_CALL(name) ::name,
    MPRSRV_MPR_CALLS(MPRSRV_CORE_CALL, MPRSRV_CORE_CALL)
#undef MPRSRV_CORE_CALL
    running_work_area,
};

}  // namespace

void mprsrv_UseMediaCore() { mprsrv_SetMprCalls(&kMediaCore); }
