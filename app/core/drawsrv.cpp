#include "app/core/drawsrv.h"

#include "app/core/cmn.h"

// The test FIFO and its command tables come with the debug consoles; until then the task
// marks its start and waits.
void drawsrv() {
    CMN_SchedClockMark("drawsrv");
    CMN_TaskServeIdle(0);
}
