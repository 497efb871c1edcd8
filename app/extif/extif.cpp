#include "app/extif/extif.h"

#include "app/core/cmn.h"

// The command interface is not connected yet: nothing to initialise.
int32_t EXTIF_Init() { return 0; }

void tsk_sys_ipcm() {
    CMN_SchedClockMark("tsk_sys_ipcm");
    CMN_TaskServeIdle(0);
}

// Stand-ins until the command send path and the IPCM port table exist: the time record
// is accepted without reaching the companion processor, and no port has a handler yet.
int32_t EXTIF_SYS_SetTime(const uint8_t*, uint32_t) { return 0; }

uint8_t ipcm_printf;

void ipcm_Inject(uint32_t, const uint8_t*) {}
