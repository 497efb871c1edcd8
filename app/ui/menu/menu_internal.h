// Shared inside the menu module.
#pragma once

#include <cstdint>

#include "app/core/app/app_status.h"
#include "app/core/app_log.h"
#include "app/stg/stg.h"

void menu_BuildItemTable();

// The menu module's log name.
constexpr uint16_t kMenuLog = APP_LOG_MODULE_MENU;
// The drive the card items ask about: the current medium, the SD slot's when its card is the
// mounted one.
inline uint8_t menu_Drive() { return APP_IsMountType2() ? 1 : 0; }
// The application status held while a server operation (a format, a new folder) runs.
constexpr uint32_t kMenuAppStatusServerOp = 32;
// The event source of the file events the menu posts.
constexpr uint16_t kMenuSourceFile = 2049;
// The setting of the folder-selection item.
constexpr int32_t kMenuFolderItemSetting = 293;

// A setting's value in a slot (0 the current one); -1 when it cannot be read.
inline int32_t menu_setting_value(int32_t setting, int32_t slot = 0) {
    uint8_t v = 0;
    return STG_GetValue(slot, setting, &v) == 0 ? v : -1;
}


// The menu trace in the application's binary event log (records of kind 10): entry and exit
// records {code MENU_TRACE_ENTRY or MENU_TRACE_EXIT, function name, source line} and message
// records {source line, function name, message}. A name or message is recorded as the low 32
// bits of its text's address, which only the process that wrote the log can read back. Message
// traces also go to the application log with their value.
constexpr uint16_t MENU_TRACE_KIND = 10;
constexpr uint32_t MENU_TRACE_ENTRY = 0x10000;
constexpr uint32_t MENU_TRACE_EXIT = 0x20000;
void menu_TraceIn(const char* function, int32_t line);
void menu_TraceOut(const char* function, int32_t line);
void menu_TraceMessage(const char* function, int32_t line, const char* message, uint32_t value = 0);
#define MENU_TRACE(...) menu_TraceMessage(__func__, __LINE__, __VA_ARGS__)

// Entry on construction, exit when the scope ends (every return of an operation).
class MenuTraceScope {
public:
    MenuTraceScope(const char* function, int32_t line) : m_function(function), m_line(line) {
        menu_TraceIn(function, line);
    }
    ~MenuTraceScope() { menu_TraceOut(m_function, m_line); }
    MenuTraceScope(const MenuTraceScope&) = delete;
    MenuTraceScope& operator=(const MenuTraceScope&) = delete;

private:
    const char* m_function;
    int32_t m_line;
};
#define MENU_TRACE_SCOPE() MenuTraceScope menu_trace_scope(__func__, __LINE__)
