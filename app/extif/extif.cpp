#include "app/extif/extif.h"

#include "app/core/cmn.h"

// The command interface is not connected yet: nothing to initialise.
int32_t EXTIF_Init() { return 0; }

void tsk_sys_ipcm() {
    CMN_SchedClockMark("tsk_sys_ipcm");
    CMN_TaskServeIdle(0);
}
