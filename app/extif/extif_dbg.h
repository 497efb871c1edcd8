// The EXTIF debug menu ("External I/F Menu Table"): sets the EXTIF debug flags and prints
// the EXTIF state. Reached from the test FIFO's "extif" command.
#pragma once

#include <cstdint>

#include "app/sys/sys_dbg.h"

constexpr int32_t EXTIF_DBG_MENU_ROWS = 19;
extern const SysDbgMenuRow extif_dbg_MenuTable[EXTIF_DBG_MENU_ROWS];

// Runs the row named by argv[0] with the arguments after it; an unknown or missing name
// prints "Unknown Command" and the help. Returns the row's result (0).
int32_t extif_dbg_Dispatch(int32_t argc, const char* const* argv);

// The callback-table dump: one line per slot with the command's name and its callback.
void extif_dbg_PrintCallbackTable();
