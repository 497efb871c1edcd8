// Media play/record server: its task.
#pragma once

#include <cstdint>

void tsk_mprsrv();

// The media play/record server's debug menu on the test FIFO: (argument count, arguments).
int32_t MPRSRV_DbgMenu(int32_t argc, const char* const* argv);
