#include "app/sys/sys_tasks.h"

#include "app/core/cmn.h"

// Until their services exist these tasks mark their start and serve their mailboxes.
void tsk_sys_rl() {
    CMN_SchedClockMark("tsk_sys_rl");
    CMN_TaskServeIdle(13);
}

void tsk_sys_error() {
    CMN_SchedClockMark("tsk_sys_error");
    CMN_TaskServeIdle(0);
}

void tsk_sys_haif() {
    CMN_SchedClockMark("tsk_sys_haif");
    CMN_TaskServeIdle(0);
}

void tsk_level() {
    CMN_SchedClockMark("tsk_level");
    CMN_TaskServeIdle(20);
}

void tsk_gps() {
    CMN_SchedClockMark("tsk_gps");
    CMN_TaskServeIdle(19);
}
