// Capture storage server: its task.
#pragma once

#include <cstdint>

void tsk_rec_strg();

// The capture storage server's debug menu on the test FIFO: (argument count, arguments).
int32_t REC_STRG_DbgMenu(int32_t argc, const char* const* argv);

// Asks the capture storage server for the remaining-shot count (request 6, no payload); the
// answer reaches the application as scene event 4062. 0 sent, 1 when the mailbox refuses.
int32_t REC_STRG_ReqRemainCount();
