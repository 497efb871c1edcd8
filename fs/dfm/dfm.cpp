#include "fs/dfm/dfm.h"

#include "app/core/cmn.h"
#include "fs/dfm/dfm_table.h"

// The tables are set up at start; the request service comes later, and until then the
// task serves its mailbox so that senders never block on it.
void tsk_file_dfm() {
    CMN_SchedClockMark("tsk_file_dfm");
    dfm_InitTables();
    CMN_TaskServeIdle(1);
}

// The menu's commands come with the service.
int32_t DFM_DbgMenu(int32_t argc, const char* const*) { return argc; }
