// Stand-in for the measure task until its own module is built: the task serves its mailbox
// so that senders never block, and its notification entry takes every event.
#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"

void tsk_measure() {
    CMN_SchedClockMark("tsk_measure");
    CMN_TaskServeIdle(12);
}

int32_t MEASURE_SendEventNotifyCb(const uint8_t*) { return 0; }

int32_t MEASURE_ReqCipaStep() {
    uint8_t command[32] = {1};
    return CMN_SndMbf(12, command, sizeof command) == 0 ? 0 : 1;
}

// The activity monitor prints through the debug print hook, which shows nothing here.
void MEASURE_DumpMonitor(int32_t) {}

// The usage counters come with the measure task.
void MEASURE_CountUpUsage(uint32_t) {}
