#include "app/evnt/evnt_mgr.h"

#include "app/core/cmn.h"

// The service itself comes later; until then the task marks its start and serves its
// mailbox, so senders never block on it.
void tsk_evnt_mgr() {
    CMN_SchedClockMark("tsk_evnt_mgr");
    CMN_TaskServeIdle(5);
}

void tsk_measure() {
    CMN_SchedClockMark("tsk_measure");
    CMN_TaskServeIdle(12);
}
