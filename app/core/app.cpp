#include "app/core/app.h"

#include "app/core/cmn.h"

// The application's main loop comes with its screens; until then the task marks its start
// and serves mailbox 4.
void tsk_app() {
    CMN_SchedClockMark("tsk_app");
    CMN_TaskServeIdle(4);
}
