/*
 * Each request is formatted as a text command and fed to the console's input one character at a
 * time, as if typed.
 */
#include "mpr/utils/mon_debug_rw.h"

#include <cstdio>

#include "mpr/utils/mon_lib.h"

namespace {

int inject(const char* line) {
    for (const char* p = line; *p != '\0'; ++p) {
        // Stops at the first refused character; those already put in stay there.
        if (MonLib::InjectChar(static_cast<unsigned char>(*p)) < 0) return 0;
    }
    return 1;
}

}  // namespace

int MonDebugRW::SendOpen(UInt32 physical, UInt32 size, UInt32 number, UInt32 mode) {
    char line[48];
    // The masks matter because %04X and %02X set only a minimum width.
    std::snprintf(line, sizeof line, "DRW OPEN %08X %08X %04X %02X\r\n", physical, size, number & 0xFFFF, mode & 0xFF);
    return inject(line);
}

int MonDebugRW::SendRead(UInt32 offset, UInt32 size) {
    char line[40];
    std::snprintf(line, sizeof line, "DRW READ %08X %08X\r\n", offset, size);
    return inject(line);
}

int MonDebugRW::SendWrite(UInt32 offset, UInt32 size) {
    char line[40];
    std::snprintf(line, sizeof line, "DRW WRITE %08X %08X\r\n", offset, size);
    return inject(line);
}

int MonDebugRW::SendClose() { return inject("DRW CLOSE\r\n"); }
