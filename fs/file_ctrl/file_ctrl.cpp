#include "fs/file_ctrl/file_ctrl.h"

#include "app/core/cmn.h"
#include "fs/fmgr/fmgr.h"

// The service itself comes later; until then the task marks its start and serves its
// mailbox, so senders never block on it.
void tsk_file() {
    CMN_SchedClockMark("tsk_file");
    // The file manager first: it brings up the file system and the media detection.
    int32_t drive_flags[2] = {0, 0};
    Fmgr_Init(&drive_flags[0], &drive_flags[1]);
    CMN_TaskServeIdle(2);
}

// The menu's commands come with the service.
int32_t FILE_CTRL_DbgMenu(int32_t argc, const char* const*) { return argc; }

// The menu's commands come with the service.
int32_t EFSrv_DbgMenu(int32_t argc, const char* const*) { return argc; }
