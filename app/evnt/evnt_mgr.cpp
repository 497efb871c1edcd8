#include "app/evnt/evnt_mgr.h"

#include "app/core/cmn.h"

// The service itself comes later; until then the task marks its start and serves its
// mailbox, so senders never block on it.
void tsk_evnt_mgr() {
    CMN_SchedClockMark("tsk_evnt_mgr");
    CMN_TaskServeIdle(5);
}

void tsk_measure() {
    CMN_SchedClockMark("tsk_measure");
    CMN_TaskServeIdle(12);
}

// The menu's commands come with the service.
int32_t EVNT_DbgMenu(int32_t argc, const char* const*) { return argc; }

int32_t MEASURE_ReqCipaStep() {
    uint8_t command[32] = {1};
    return CMN_SndMbf(12, command, sizeof command) == 0 ? 0 : 1;
}

// The activity monitor prints through the debug print hook, which shows nothing here.
void MEASURE_DumpMonitor(int32_t) {}
