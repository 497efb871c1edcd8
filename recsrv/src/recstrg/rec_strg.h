// Capture storage server: its task.
#pragma once

#include <cstdint>

void tsk_rec_strg();

// The capture storage server's debug menu on the test FIFO: (argument count, arguments).
int32_t REC_STRG_DbgMenu(int32_t argc, const char* const* argv);

// ---- what the mode task asks of it -------------------------------------------------------------
// Until the server is built nothing is ever waiting to be written: its steps answer at once.

using RecStrgUserCallback = int32_t (*)(uint32_t user_data);
struct RecStrgNotifyReq {
    RecStrgUserCallback callback;
    uint32_t user_data;
};
// Calls back with the user data once no captured image is waiting; 2 for a null record,
// 1 when the request cannot be posted.
int32_t REC_STRG_ReqCaptEndNotify(const RecStrgNotifyReq* record);
// The off request; the completion gets module id 24.
int32_t REC_STRG_ReqOff(int32_t (*completion)(int32_t module));
// Takes the firmware version recorded by the system layer (minor low byte, major above).
void REC_STRG_UpdateFirmVersion();
extern uint16_t rec_strg_sys_firm_ver;
// Asks the capture storage server for the remaining-shot count (request 6, no payload); the
// answer reaches the application as scene event 4062. 0 sent, 1 when the mailbox refuses.
int32_t REC_STRG_ReqRemainCount();
