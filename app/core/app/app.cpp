#include "app/core/app/app.h"

#include "app/core/cmn.h"
#include "app/mode/mode_ctrl.h"

// The application's main loop comes with its screens; until then the task marks its start,
// reports it to the mode task and serves mailbox 4.
void tsk_app() {
    CMN_SchedClockMark("tsk_app");
    MODE_CTRL_NotifyTaskStart(MODE_TASK_START_APP);
    CMN_TaskServeIdle(4);
}
