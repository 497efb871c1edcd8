// Diagnostic hooks of the whole application (they do nothing in this system) and the
// system debug menus.
#pragma once

#include <cstdint>

const char* SYS_DbgPrint(const char* text);
int32_t SYS_DbgPrintValue(int32_t value);
int32_t SYS_DbgPrintValue2(int32_t value);
const void* SYS_DbgSetMenu(const void* table);
int32_t SYS_ErrReport(int32_t module, int32_t level, int32_t klass, int32_t code);
int32_t SYS_ErrLog(int32_t group, int32_t code);
void SYS_DbgExit();

// ---- serial debug menus ---------------------------------------------------------------------

// A command handler: argv[0] is the command name, argc counts it.
using SysDbgMenuHandler = int32_t (*)(int32_t argc, const char* const* argv);

// Row of a serial debug menu: 148 bytes on the target; the handler field is a host
// pointer here, the rest of the layout is kept.
struct SysDbgMenuRow {
    char name[16];  // zero-padded
    SysDbgMenuHandler handler;
    char help[128];  // zero-padded, tabs for alignment
};

// The "System Menu Table" (top-level command "system") and the sound control's
// "Player Menu Table" (top-level command "soundsrv").
constexpr int32_t SYS_DBG_SYSTEM_ROWS = 20;
constexpr int32_t SYS_DBG_PLAYER_ROWS = 13;
extern const SysDbgMenuRow sys_dbg_SystemMenuTable[SYS_DBG_SYSTEM_ROWS];
extern const SysDbgMenuRow sys_dbg_PlayerMenuTable[SYS_DBG_PLAYER_ROWS];

// Runs the System Menu Table row named by argv[0] with the same arguments and returns its
// result; an unknown command does nothing and gives -1.
int32_t sys_dbg_Dispatch(int32_t argc, const char* const* argv);
// The same over the Player Menu Table; an unknown command gets the help handler's result.
int32_t sys_dbg_PlayerDispatch(int32_t argc, const char* const* argv);
// The tag ("[SOD_Play]_") naming the operation the last player command tested; empty
// when it named none.
const char* sys_dbg_PlayerTag();

// A number argument: hexadecimal after a leading "0x", else decimal; reading stops at the
// first character that is not a digit. Null gives 0.
uint32_t sys_dbg_ParseNumber(const char* text);
