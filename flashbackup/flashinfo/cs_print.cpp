/*
 * Formats printf-style text in a stack buffer and hands it on: trace to the AV-index monitor's
 * print after a level check, console to MonLib without one.
 */
#include "flashbackup/flashinfo/cs_print.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "avindex/port/avi_dsc_mon.h"
#include "mpr/utils/mon_lib.h"

namespace csflash {

bool level_on(uint32_t bit) { return (AviDscMon::GetMonLevel() & bit) != 0; }

void trace(uint32_t bit, bool error, const char* format, ...) {
    if (!level_on(bit)) return;
    char text[640];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    // Passed through "%s" so that a percent sign in the finished text is not read as a format
    // again.
    AviDscMon::Print(AviDscMon::kPrefixNone, error ? 1 : 0, "%s", text);
}

void console(const char* format, ...) {
    char line[640];
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof line) {
        MonLib::PutStr(line);
        return;
    }
    // A long text (a whole record's dump) is formatted again at its length.
    std::string text(static_cast<size_t>(n) + 1, '\0');
    // The first vsnprintf used up ap, so it has to be started afresh.
    va_start(ap, format);
    vsnprintf(text.data(), text.size(), format, ap);
    va_end(ap);
    text.pop_back();
    MonLib::PutStr(text.c_str());
}

}  // namespace csflash
