#include "app/sys/sys_tasks.h"

#include "app/core/cmn.h"

// Until their services exist these tasks mark their start and serve their mailboxes.
void tsk_level() {
    CMN_SchedClockMark("tsk_level");
    CMN_TaskServeIdle(20);
}

void tsk_gps() {
    CMN_SchedClockMark("tsk_gps");
    CMN_TaskServeIdle(19);
}
