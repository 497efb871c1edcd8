// Capture storage server: its task.
#pragma once

#include <cstdint>

void tsk_rec_strg();

// The capture storage server's debug menu on the test FIFO: (argument count, arguments).
int32_t REC_STRG_DbgMenu(int32_t argc, const char* const* argv);
