// The draw-server test task: runs test commands that arrive on the named pipe
// "/tmp/test_fifo", one 104-byte record per open, through the registered command table.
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

extern uint8_t gDrawsrvPidLid;

void drawsrv();

// Registers a command of the test FIFO (the first call initialises the table).
int32_t DRAWSRV_RegistCommand(const char* name, SysDbgMenuHandler handler, void* user_data);
void DRAWSRV_ClearCommands();
// Parses one record and runs its command: DRAWSRV_OK, DRAWSRV_ERR_READ for a record that
// is not a test command (wrong tag, a name or argument text without its terminating zero),
// or DRAWSRV_OK without running anything for an unknown name. `ran` tells whether a
// handler ran.
int32_t DRAWSRV_RunRecord(const uint8_t* record, size_t length, bool* ran);

// The two tables of this module.
int32_t DRAWSRV_DrawSrvMenu(int32_t argc, const char* const* argv);
int32_t DRAWSRV_CmnSrvMenu(int32_t argc, const char* const* argv);

void CMN_DumpSem();
void CMN_DumpTid();
