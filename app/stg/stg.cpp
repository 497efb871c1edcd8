#include "app/stg/stg.h"

#include <atomic>

#include "app/core/cmn.h"

// A plain value table until the parameter table with its items, value lists, dependency
// rules and notifications is in place: reads and writes of single bytes by id and slot.
namespace {

std::atomic<uint8_t> s_values[STG_PARAM_ID_NUM][2];

}  // namespace

int32_t STG_GetValue(uint32_t slot, uint32_t id, uint8_t* out) {
    if (out == nullptr || id >= STG_PARAM_ID_NUM || slot > 1) return STG_ERR_PARAMETER;
    *out = s_values[id][slot].load();
    return STG_OK;
}

int32_t STG_SetValue(uint32_t mode, uint32_t id, uint8_t value) {
    if (id >= STG_PARAM_ID_NUM) return STG_ERR_PARAMETER;
    uint8_t old = s_values[id][0].exchange(value);
    if (mode == 1 || mode == 3) s_values[id][1].store(value);
    if (old != value) CMN_BlogStg(id, old, value, 0);
    return STG_OK;
}

// The server's page bookkeeping comes with the service; the status is not consulted.
int32_t STG_ExtifNotifyAck(uintptr_t, uint8_t) { return STG_OK; }

void tsk_stg() {
    CMN_SchedClockMark("tsk_stg");
    CMN_TaskServeIdle(10);
}

// The menu's commands come with the service.
int32_t STG_DbgMenu(int32_t argc, const char* const*) { return argc; }
