// The menu trace: records of kind 10 in the application's binary event log.
#include <cstring>

#include "app/core/app_log.h"
#include "app/core/cmn.h"
#include "app/ui/menu/menu_internal.h"
#include "platform/bytes/byte_order.h"
#include "platform/sys/sys.h"

namespace {

uint32_t address_word(const void* text) { return sys::address_word(text); }

// Both payload words are stored little-endian, at bytes 0 and 4 of the data, whatever the host's
// byte order.
void write_record(uint32_t code, uint32_t first, uint32_t second) {
    CmnBlogEventDataArg record{};
    record.id = MENU_TRACE_KIND;
    record.code = code;
    ByteOrder_WriteLE32(record.data, first);
    ByteOrder_WriteLE32(record.data + 4, second);
    CMN_BlogEventData(&record);
}

}  // namespace

void menu_TraceIn(const char* function, int32_t line) {
    write_record(MENU_TRACE_ENTRY, address_word(function), static_cast<uint32_t>(line));
}

void menu_TraceOut(const char* function, int32_t line) {
    write_record(MENU_TRACE_EXIT, address_word(function), static_cast<uint32_t>(line));
}

void menu_TraceMessage(const char* function, int32_t line, const char* message, uint32_t value) {
    // Here the line number takes the code field, where entry and exit records carry their marker,
    // which frees the second word for the message address. The record holds address words, not the
    // texts; value goes only to the text log.
    write_record(static_cast<uint32_t>(line), address_word(function), address_word(message));
    APP_LogInf(APP_LOG_MODULE_MENU, 0, 0, value, message);
}
