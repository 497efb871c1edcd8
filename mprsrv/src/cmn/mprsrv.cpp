#include "mprsrv/src/cmn/mprsrv.h"

#include "app/core/cmn.h"

// The service itself comes later; until then the task marks its start and serves its
// mailbox, so senders never block on it.
void tsk_mprsrv() {
    CMN_SchedClockMark("tsk_mprsrv");
    CMN_TaskServeIdle(14);
}
