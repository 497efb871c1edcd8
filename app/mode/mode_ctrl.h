// Mode control: the mode task and its request interface.
#pragma once

#include <cstdint>

void tsk_mode();
// Backup initialisation then backup start, in the caller's thread; 2 when either fails.
int32_t MODE_CTRL_ReqBackupStart();

// The mode task's debug menu on the test FIFO: (argument count, arguments).
int32_t MODE_DbgMenu(int32_t argc, const char* const* argv);
