// DCF file manager: its task.
#pragma once

#include <cstdint>

void tsk_file_dfm();

// The DCF file manager's debug menu on the test FIFO: (argument count, arguments).
int32_t DFM_DbgMenu(int32_t argc, const char* const* argv);
