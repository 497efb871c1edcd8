#include "fs/fmgr/fmgr.h"

#include "app/core/cmn.h"

// The service itself comes later; until then the task marks its start and serves its
// mailbox, so senders never block on it.
void tsk_file_mgr() {
    CMN_SchedClockMark("tsk_file_mgr");
    CMN_TaskServeIdle(3);
}

int32_t Fmgr_Init() { return 0x1E0000; }
