// Event manager and measure task: their tasks.
#pragma once

#include <cstdint>

void tsk_evnt_mgr();
void tsk_measure();

// Registers the event manager's EXTIF notification callbacks; called by EXTIF_Init. Until
// the event manager is built, a stand-in takes the key-scan notifications whose slots are
// still empty: each posts the 28-byte event message {EVNT_MGR_SRC_EXTIF, command id,
// the first 24 record bytes} to the event manager's mailbox without waiting, and
// EXTIF_CMD_ID_HOST_COMM_END releases the companion-processor event hold of its batch.
void EVNT_MGR_ExtifInit();
constexpr int32_t EVNT_MGR_MBF = 5;
constexpr uint16_t EVNT_MGR_SRC_EXTIF = 0x1901;
constexpr int32_t EVNT_MGR_MSG_SIZE = 28;

// The event manager's debug menu on the test FIFO: (argument count, arguments).
int32_t EVNT_DbgMenu(int32_t argc, const char* const* argv);
// Dumps the routing tables: flag 0 every entry, 1 only the entries in use (the common
// menu's "dbginfo").
void EVNT_MGR_DumpRouteTable(int32_t flag);

// Measure task requests: the CIPA step (posts command 1; 1 when posting failed) and the
// module activity monitor's dump ('0' all rows, else rows with a count).
int32_t MEASURE_ReqCipaStep();
void MEASURE_DumpMonitor(int32_t flag);
