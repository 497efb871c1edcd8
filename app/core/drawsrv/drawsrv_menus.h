// The camera's modules on the test FIFO: the menus of the modules across the application that
// the draw-server task runs (test_commands.h), with this module's own two tables, and the
// install that the program start makes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/core/drawsrv/drawsrv.h"

extern uint8_t gDrawsrvPidLid;

// The camera's rows, in the order the task registers them (`*count` of them).
const DrawsrvTestCommand* DRAWSRV_CameraTestCommands(size_t* count);
// Installs them for the task (DRAWSRV_SetTestCommands).
void DRAWSRV_InstallCameraTestCommands();

// The media server's menu (MPRSRV_DbgMenu): the one row whose module the menus reach only
// through the program start, which installs it, so that the rows do not link the server's
// commands and the media core behind them. The "mprsrv" row runs the installed menu; with
// none it prints that the menu is not there and answers -1. Null: none.
void DRAWSRV_SetMprsrvMenu(SysDbgMenuHandler menu);
int32_t DRAWSRV_MprsrvMenu(int32_t argc, const char* const* argv);

// The two tables of this module.
int32_t DRAWSRV_DrawSrvMenu(int32_t argc, const char* const* argv);
int32_t DRAWSRV_CmnSrvMenu(int32_t argc, const char* const* argv);

void CMN_DumpSem();
void CMN_DumpTid();
