#include "connect/prtctrl/prt_ctrl.h"

#include "app/core/cmn.h"

// The service itself comes later; until then the task marks its start and serves its
// mailbox, so senders never block on it.
void tsk_prt_ctrl() {
    CMN_SchedClockMark("tsk_prt_ctrl");
    CMN_TaskServeIdle(16);
}
