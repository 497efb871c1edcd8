#include "app/core/app/app.h"

#include "app/core/app/app_qvt.h"

#include "app/core/cmn.h"
#include "app/mode/mode_ctrl.h"

// The application's main loop comes with its screens; until then the task marks its start,
// sets the scene engine up (its top scenario loads in the first update), reports its start
// to the mode task and serves mailbox 4.
void tsk_app() {
    CMN_SchedClockMark("tsk_app");
    qvt_Init();
    qvt_Update();
    MODE_CTRL_NotifyTaskStart(MODE_TASK_START_APP);
    CMN_TaskServeIdle(4);
}
