// Event manager and measure task: their tasks.
#pragma once

#include <cstdint>

void tsk_evnt_mgr();
void tsk_measure();

// The event manager's debug menu on the test FIFO: (argument count, arguments).
int32_t EVNT_DbgMenu(int32_t argc, const char* const* argv);

// Measure task requests: the CIPA step (posts command 1; 1 when posting failed) and the
// module activity monitor's dump ('0' all rows, else rows with a count).
int32_t MEASURE_ReqCipaStep();
void MEASURE_DumpMonitor(int32_t flag);
