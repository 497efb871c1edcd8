// Event manager: its task.
#pragma once

#include <cstdint>

void tsk_evnt_mgr();

// Registers the event manager's EXTIF notification callbacks; called by EXTIF_Init. Until
// the event manager is built, a stand-in takes the key-scan notifications whose slots are
// still empty: each posts the 28-byte event message {EVNT_MGR_SRC_EXTIF, command id,
// the first 24 record bytes} to the event manager's mailbox without waiting, and
// EXTIF_CMD_ID_HOST_COMM_END releases the companion-processor event hold of its batch.
void EVNT_MGR_ExtifInit();
constexpr int32_t EVNT_MGR_MBF = 5;
constexpr uint16_t EVNT_MGR_SRC_EXTIF = 0x1901;
constexpr uint16_t EVNT_MGR_SRC_EVENT_SERVER = 0x0201;
constexpr int32_t EVNT_MGR_MSG_SIZE = 28;

// The event manager's debug menu on the test FIFO: (argument count, arguments).
int32_t EVNT_DbgMenu(int32_t argc, const char* const* argv);

// ---- what the other tasks ask of it --------------------------------------------------------------
// Until the event manager is built, a stand-in routes the few events the mode task and the
// application exchange: the controller change 0x703A (phase 0 to the application, phase 2
// answered as 0x703B), the key-scan main switch and normal keys and 0x7000, 0x7028 and
// 0x7051 to the application, everything else to the mode task.

// Sends the 28-byte message {16-bit source, 16-bit code, 24 bytes} to mailbox 5, once more
// when the first send fails; non-zero only when both failed.
int32_t EVNT_MGR_SendMsg(const void* message);
// Opens the event flow at the end of the start-up (status event 0x7000).
int32_t EVNT_MGR_ReqStartEventNotify();
// The completions get the event manager's module id, 9.
using EvntMgrDoneCallback = int32_t (*)(int32_t module);
int32_t EVNT_MGR_ReqPreOff(EvntMgrDoneCallback callback);
int32_t EVNT_MGR_ReqPreOffCancel(EvntMgrDoneCallback callback);
int32_t EVNT_MGR_ReqOff(EvntMgrDoneCallback callback);
int32_t EVNT_MGR_ReqAppResume(EvntMgrDoneCallback callback);
