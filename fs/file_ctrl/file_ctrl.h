// File server: its task.
#pragma once

#include <cstdint>

void tsk_file();

// The file server's debug menu on the test FIFO: (argument count, arguments).
int32_t FILE_CTRL_DbgMenu(int32_t argc, const char* const* argv);

// The wireless-card server's debug menu on the test FIFO: (argument count, arguments).
int32_t EFSrv_DbgMenu(int32_t argc, const char* const* argv);
