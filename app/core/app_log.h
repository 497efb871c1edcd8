// Application log lines: errors, information and function entry and exit of the
// application's modules, in one line format. Each call hands a numeric record to the
// error-report hook; information, entry and exit lines are built only for modules whose
// bit is set in the application debug level. Lines are built in a local buffer and not
// written anywhere.
#pragma once

#include <cstdint>

// Module codes of the application with their debug-level bits.
constexpr uint16_t APP_LOG_MODULE_MAIN = 71;   // "[MAIN]" 0x01
constexpr uint16_t APP_LOG_MODULE_REC = 102;   // "[REC ]" 0x02
constexpr uint16_t APP_LOG_MODULE_PLAY = 103;  // "[PLAY]" 0x04
constexpr uint16_t APP_LOG_MODULE_MENU = 104;  // "[MENU]" 0x08
constexpr uint16_t APP_LOG_MODULE_DLG = 105;   // "[DLG ]" 0x10
constexpr uint16_t APP_LOG_MODULE_OTHE = 106;  // "[OTHE]" 0x20

constexpr uint32_t APP_LOG_LEVEL_ITEM = 0x2130200;  // backup-store item of the debug level
constexpr uint32_t APP_LOG_TAG_SIZE = 16;
constexpr uint32_t APP_LOG_KIND_SIZE = 32;
constexpr uint32_t APP_LOG_LINE_SIZE = 128;

// The location code is the caller's 16-bit place of the report; the record carries it
// OR-ed with the line kind (0xF error, 3 information, 1 entry, 2 exit).
void APP_LogErr(uint16_t module, uint16_t location, uint32_t kind, uint32_t value);
void APP_LogInf(uint16_t module, uint16_t location, uint32_t code, uint32_t value, const char* text);
void APP_LogIn(uint16_t module, uint16_t location, int32_t number, const void* object, const char* name);
void APP_LogOut(uint16_t module, uint16_t location, int32_t number, uint32_t value, const char* name);

// 1 when the module's bit is set in the debug level, else 0.
int32_t APP_LogIsEnabled(uint16_t module);
// Writes the debug level; the backup write's result.
int32_t APP_LogSetLevel(uint8_t bits);
// Writes the module's tag into a 16-byte buffer; returns the module's level bit (0 for an
// unknown module, and for a null buffer without writing).
int32_t APP_LogModuleTag(uint16_t module, char* buffer);
// Writes the kind's text into a 32-byte buffer; returns 0 for a known kind, 1 for an
// unknown one (and for a null buffer without writing).
int32_t APP_LogErrKindText(uint32_t kind, char* buffer);

// The line the calling thread's last log call built; empty when that call built none.
const char* APP_LogLastLine();

// The record the calling thread's last log call handed to SYS_ErrReport.
struct AppLogRecord {
    int32_t module;
    int32_t level;  // 1 error, 2 information, 3 entry or exit
    int32_t klass;  // location | line kind
    int32_t code;
};
AppLogRecord APP_LogLastRecord();

// Texts of the menu and settings trace records of the event log (kinds 10 and 14): a record
// carries each text (a function name, a message) as a 32-bit token, which the event-log
// decoder turns back into the text in the process that wrote the log; a token read from
// another process's log is unknown. Tokens start at 1; the same text pointer always gives
// the same token.
constexpr uint32_t APP_LOG_TEXT_MAX = 512;
// 0 for a null text and when the table is full.
uint32_t APP_LogTextToken(const char* text);
// The text of a token this process gave out, else null.
const char* APP_LogTextOf(uint32_t token);
