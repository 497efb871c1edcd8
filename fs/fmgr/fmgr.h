// File manager: its task.
#pragma once

#include <cstdint>

void tsk_file_mgr();

// Initialises the file manager's per-drive state of drives 1 and 2; 0x1E0000. Until the file
// manager is built there is no state to clear.
int32_t Fmgr_Init();
