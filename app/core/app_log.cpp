/*
 * Formats the application's error, info and in/out log calls into one line of text and a small
 * record, both kept per thread, so a task reads back only its own newest entry. Each log call
 * refreshes the record and passes it to the err_report upcall if one is set, whatever the log
 * level. The level item gates only the text of info and in/out lines, while error lines are built
 * regardless. Separately, a process-wide table under a lock turns text pointers into small number
 * tokens and back.
 */
#include "app/core/app_log.h"

#include <cstdio>

#include "app/core/cmn.h"
#include "platform/sys/sys.h"

namespace {

struct ModuleRow {
    uint16_t module;
    const char* tag;
    // The module's bit in the level item; the item is a mask, so each row needs a bit of its own.
    uint8_t level_bit;
};

const ModuleRow kModules[] = {
    {APP_LOG_MODULE_MAIN, "[MAIN]", 0x01}, {APP_LOG_MODULE_REC, "[REC ]", 0x02},
    {APP_LOG_MODULE_PLAY, "[PLAY]", 0x04}, {APP_LOG_MODULE_MENU, "[MENU]", 0x08},
    {APP_LOG_MODULE_DLG, "[DLG ]", 0x10},  {APP_LOG_MODULE_OTHE, "[OTHE]", 0x20},
};
constexpr const char* kUnknownTag = "[????]";

// Error kind texts by kind; null rows are unknown kinds.
const char* const kKindTexts[] = {
    "NO ERR ",       "UNEXPECTED ERR ", "NULL POINTER ERR ", "DIV0 ERR ",     "EVTH ERR ",
    "VIEW ERR ",     "QVT_API_ERR ",    "SYS API ERR ",      "DRAW API ERR ", "EVENT API ERR ",
    "MODE API ERR ", "FILE API ERR ",   "STG API ERR ",      nullptr,         "TIM API ERR ",
    "CB_ERR ",       "SendMsg_ERR ",    "DLG API ERR ",      "SELF CANCEL ERR", "value = ",
};
constexpr uint32_t kKindCount = sizeof kKindTexts / sizeof kKindTexts[0];
constexpr const char* kUnknownKind = "unknown ERR ";

constexpr int32_t kReportErr = 1;
constexpr int32_t kReportInf = 2;
constexpr int32_t kReportInOut = 3;
// These four values go into the low four bits of a record's klass. Compare them as whole numbers,
// not as flags: 3 (info) is also 1 | 2.
constexpr uint16_t kLineErr = 0xF;
constexpr uint16_t kLineInf = 3;
constexpr uint16_t kLineIn = 1;
constexpr uint16_t kLineOut = 2;

thread_local char t_last_line[APP_LOG_LINE_SIZE];
thread_local AppLogRecord t_last_record;

const ModuleRow* module_row(uint16_t module) {
    for (const ModuleRow& row : kModules) {
        if (row.module == module) return &row;
    }
    return nullptr;
}

// Builds one line in a local buffer; it goes nowhere but the calling thread's last line.
template <typename... Args>
void build_line(const char* format, Args... args) {
    char line[APP_LOG_LINE_SIZE];
    std::snprintf(line, sizeof line, format, args...);
    std::snprintf(t_last_line, sizeof t_last_line, "%s", line);
}

// The line kind is ORed into the location, so 0x120 with kLineErr gives klass 0x12F. The two can
// be told apart again only if the location's low four bits are clear.
void report(uint16_t module, int32_t level, uint16_t location, uint16_t line_kind, int32_t code) {
    t_last_record = {module, level, static_cast<uint16_t>(location | line_kind), code};
    // The local name hides this function, so the call below goes to the upcall and does not
    // recurse. The record is stored first, so an upcall on this thread can already read it back.
    if (auto report = CMN_Upcalls().err_report) {
        report(t_last_record.module, t_last_record.level, t_last_record.klass, t_last_record.code);
    }
}

void in_out_line(const char* with_name, const char* with_number, uint16_t module, int32_t number,
                 const char* name) {
    // Cleared before the level check, so a disabled module leaves an empty line and not the text
    // of an earlier call.
    t_last_line[0] = '\0';
    if (!APP_LogIsEnabled(module)) return;
    char tag[APP_LOG_TAG_SIZE];
    APP_LogModuleTag(module, tag);
    if (name != nullptr) build_line(with_name, tag, name);
    else build_line(with_number, tag, number);
}

}  // namespace

// Writes a tag even for an unknown module, but then returns 0. A null buffer also returns 0, even
// for a known module.
int32_t APP_LogModuleTag(uint16_t module, char* buffer) {
    if (buffer == nullptr) return 0;
    const ModuleRow* row = module_row(module);
    std::snprintf(buffer, APP_LOG_TAG_SIZE, "%s", row != nullptr ? row->tag : kUnknownTag);
    return row != nullptr ? row->level_bit : 0;
}

// Returns 0 for a known kind and 1 otherwise, with the fallback text written. Kind 13 has a null
// row and counts as unknown, as does 20 or above.
int32_t APP_LogErrKindText(uint32_t kind, char* buffer) {
    if (buffer == nullptr) return 1;
    const char* text = kind < kKindCount ? kKindTexts[kind] : nullptr;
    std::snprintf(buffer, APP_LOG_KIND_SIZE, "%s", text != nullptr ? text : kUnknownKind);
    return text != nullptr ? 0 : 1;
}

int32_t APP_LogIsEnabled(uint16_t module) {
    const ModuleRow* row = module_row(module);
    if (row == nullptr) return 0;
    int32_t level = CMN_BkupRead(APP_LOG_LEVEL_ITEM);
    // A negative reading means disabled; without that test, -1 would have all bits set and enable
    // each module. A level of 0x05 enables MAIN and PLAY.
    return level >= 0 && (static_cast<uint32_t>(level) & row->level_bit) != 0 ? 1 : 0;
}

// Replaces the whole mask, so modules whose bit is absent are switched off.
int32_t APP_LogSetLevel(uint8_t bits) { return CMN_BkupWrite(APP_LOG_LEVEL_ITEM, bits); }

void APP_LogErr(uint16_t module, uint16_t location, uint32_t kind, uint32_t) {
    char tag[APP_LOG_TAG_SIZE];
    char text[APP_LOG_KIND_SIZE];
    APP_LogModuleTag(module, tag);
    // An unknown kind is shown by its number in hex, so 13 ends the line with "err= D".
    if (APP_LogErrKindText(kind, text) == 0) build_line("[ERR][APP]%s%s ", tag, text);
    else build_line("[ERR][APP]%s err= %X", tag, kind);
    report(module, kReportErr, location, kLineErr, static_cast<int32_t>(kind));
}

void APP_LogInf(uint16_t module, uint16_t location, uint32_t code, uint32_t, const char* text) {
    t_last_line[0] = '\0';
    if (APP_LogIsEnabled(module)) {
        char tag[APP_LOG_TAG_SIZE];
        APP_LogModuleTag(module, tag);
        if (text != nullptr) build_line("[INF][APP]%s%s ", tag, text);
        else build_line("[INF][APP]%s ", tag);
    }
    report(module, kReportInf, location, kLineInf, static_cast<int32_t>(code));
}

void APP_LogIn(uint16_t module, uint16_t location, int32_t number, const void*, const char* name) {
    in_out_line("[IN ][APP]%s%s ", "[IN ][APP]%s%d ", module, number, name);
    report(module, kReportInOut, location, kLineIn, number);
}

void APP_LogOut(uint16_t module, uint16_t location, int32_t number, uint32_t, const char* name) {
    in_out_line("[OUT][APP]%s%s ", "[OUT][APP]%s%d ", module, number, name);
    report(module, kReportInOut, location, kLineOut, number);
}

// Points into the calling thread's own buffer: the next log call there overwrites it, and it ends
// with the thread.
const char* APP_LogLastLine() { return t_last_line; }
AppLogRecord APP_LogLastRecord() { return t_last_record; }

// ---- texts of the trace records ------------------------------------------------------------------

namespace {
// Texts that outlive the process (literals, static names); written under the lock, by any task.
struct AppLogTexts {
    sys::Mutex lock;
    const char* texts[APP_LOG_TEXT_MAX] = {};
    uint32_t count = 0;
};
AppLogTexts& app_log_texts() {
    static auto* t = new AppLogTexts();  // used by tasks until the process ends
    return *t;
}
}  // namespace

// Tokens are the table index plus one, leaving 0 for a null text or a full table. Entries are
// never removed or moved, so a token stays valid once given.
uint32_t APP_LogTextToken(const char* text) {
    if (text == nullptr) return 0;
    AppLogTexts& t = app_log_texts();
    t.lock.lock();
    uint32_t token = 0;
    for (uint32_t i = 0; i < t.count && token == 0; ++i) {
        // Compares addresses, not characters: equal texts at different addresses take separate
        // entries.
        if (t.texts[i] == text) token = i + 1;
    }
    if (token == 0 && t.count < APP_LOG_TEXT_MAX) {
        t.texts[t.count++] = text;
        token = t.count;
    }
    t.lock.unlock();
    return token;
}

const char* APP_LogTextOf(uint32_t token) {
    AppLogTexts& t = app_log_texts();
    t.lock.lock();
    // Token 0 must be refused before the subtraction, which would wrap around on an unsigned
    // value.
    const char* text = token >= 1 && token <= t.count ? t.texts[token - 1] : nullptr;
    t.lock.unlock();
    return text;
}
