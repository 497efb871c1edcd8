#include "app/capture/rec_cam.h"

#include "app/core/cmn.h"
#include "app/mode/mode_ctrl.h"

// The service itself comes later; until then the task marks its start and serves its
// mailbox, so senders never block on it.
void tsk_rec_cam() {
    CMN_SchedClockMark("tsk_rec_cam");
    CMN_TaskServeIdle(7);
}

void tsk_play() {
    CMN_SchedClockMark("tsk_play");
    MODE_CTRL_NotifyTaskStart(MODE_TASK_START_PLAY);
    CMN_TaskServeIdle(9);
}

// The menu's commands come with the service.
int32_t PLAY_DbgMenu(int32_t argc, const char* const*) { return argc; }
