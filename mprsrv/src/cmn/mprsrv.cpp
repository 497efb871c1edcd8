#include "mprsrv/src/cmn/mprsrv.h"

#include "app/core/cmn.h"

// The service itself comes later; until then the task marks its start and serves its
// mailbox, so senders never block on it.
void tsk_mprsrv() {
    CMN_SchedClockMark("tsk_mprsrv");
    CMN_TaskServeIdle(14);
}

// The menu's commands come with the service.
int32_t MPRSRV_DbgMenu(int32_t argc, const char* const*) { return argc; }
