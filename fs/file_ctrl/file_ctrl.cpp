#include "fs/file_ctrl/file_ctrl.h"

#include "app/core/cmn.h"

// The service itself comes later; until then the task marks its start and serves its
// mailbox, so senders never block on it.
void tsk_file() {
    CMN_SchedClockMark("tsk_file");
    CMN_TaskServeIdle(2);
}
