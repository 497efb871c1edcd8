#include "fs/dfm/dfm.h"

#include "app/core/cmn.h"

// The service itself comes later; until then the task marks its start and serves its
// mailbox, so senders never block on it.
void tsk_file_dfm() {
    CMN_SchedClockMark("tsk_file_dfm");
    CMN_TaskServeIdle(1);
}

// The menu's commands come with the service.
int32_t DFM_DbgMenu(int32_t argc, const char* const*) { return argc; }
