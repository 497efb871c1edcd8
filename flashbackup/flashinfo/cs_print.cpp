#include "flashbackup/flashinfo/cs_print.h"

#include <cstdarg>
#include <cstdio>

#include "avindex/port/avi_dsc_mon.h"

namespace csflash {

bool level_on(uint32_t bit) { return (AviDscMon::GetMonLevel() & bit) != 0; }

void trace(uint32_t bit, bool error, const char* format, ...) {
    if (!level_on(bit)) return;
    char text[640];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    AviDscMon::Print(AviDscMon::kPrefixNone, error ? 1 : 0, "%s", text);
}

}  // namespace csflash
