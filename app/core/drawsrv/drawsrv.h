// The draw-server test task: runs test commands that arrive on the named pipe
// "/tmp/test_fifo", one 104-byte record per open, through the registered command table. The
// modules' menus it registers at its start are the ones the program start installs
// (DRAWSRV_SetTestCommands; the camera's: drawsrv_menus.h), so that the task itself links
// none of the modules.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/sys/sys_dbg.h"

constexpr size_t DRAWSRV_RECORD_SIZE = 104;
constexpr size_t DRAWSRV_NAME_OFFSET = 8;
constexpr size_t DRAWSRV_NAME_SIZE = 32;
constexpr size_t DRAWSRV_ARGS_OFFSET = 40;
constexpr size_t DRAWSRV_ARGS_SIZE = 64;
constexpr int32_t DRAWSRV_MAX_ARGS = 16;
constexpr int32_t DRAWSRV_CMD_SLOTS = 32;

// Results of one command.
constexpr int32_t DRAWSRV_OK = 0;
constexpr int32_t DRAWSRV_ERR_OPEN = 201;
constexpr int32_t DRAWSRV_ERR_READ = 204;

// Registration results.
constexpr int32_t DRAWSRV_REGIST_OK = 0;
constexpr int32_t DRAWSRV_REGIST_EXISTS = 1;
constexpr int32_t DRAWSRV_REGIST_NULL_NAME = 2;
constexpr int32_t DRAWSRV_REGIST_LONG_NAME = 3;
constexpr int32_t DRAWSRV_REGIST_FULL = 4;

// A module of the test FIFO: the name a record gives, its menu and its help line.
struct DrawsrvTestCommand {
    const char* name;
    SysDbgMenuHandler handler;
    const char* help;
};
// The modules the task registers when it starts, in their order (none before a call; null
// for none). The rows must outlive the task.
void DRAWSRV_SetTestCommands(const DrawsrvTestCommand* rows, size_t count);

void drawsrv();

// Registers a command of the test FIFO (the first call initialises the table).
int32_t DRAWSRV_RegistCommand(const char* name, SysDbgMenuHandler handler, void* user_data);
void DRAWSRV_ClearCommands();
// Parses one record and runs its command: DRAWSRV_OK, DRAWSRV_ERR_READ for a record that
// is not a test command (wrong tag, a name or argument text without its terminating zero),
// or DRAWSRV_OK without running anything for an unknown name. `ran` tells whether a
// handler ran.
int32_t DRAWSRV_RunRecord(const uint8_t* record, size_t length, bool* ran);

