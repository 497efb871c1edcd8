// The accessor's result conversions: the AV index library's results and its file codes
// into internal error codes, and the table between the media core's file results and the
// library's file codes, used both ways.
#include "avindex/port/avi_port_services.h"

namespace {

struct AviFileRow {
    uint32_t fileResult, libraryCode;
};

// The table's runs in search order: {first file result, first library code, rows}.
struct AviFileRun {
    uint32_t file, library, count;
};
constexpr AviFileRun kAviFileRuns[] = {
    {0, 0, 1},           {0x09, 0x2001, 1},  {0x1A, 0x2002, 1},  {0x0B, 0x2003, 1}, {0x0A, 0x2004, 1},
    {0x08, 0x2005, 1},   {0x05, 0x2006, 1},  {0x1B, 0x2007, 7},  {0x22, 0x200F, 26}, {0x3C, 0x202A, 2},
    {0x1000, 0x2101, 13}, {0x06, 0x210E, 1}, {0x100D, 0x210F, 7},
};
constexpr uint32_t kAviNoRow = 0x2116;

}  // namespace

bool CS_IsAviError(uint32_t code) { return code != 0; }
bool CS_AviIsLibError(uint32_t code) { return (code & 0xFF00) == 0x2000 || (code & 0xFF00) == 0x2100; }

uint32_t CS_AviFileErrToLibErr(uint32_t fileResult) {
    for (const AviFileRun& run : kAviFileRuns) {
        if (fileResult - run.file < run.count) return run.library + (fileResult - run.file);
    }
    return kAviNoRow;
}

uint32_t CS_AviLibErrToFileErr(uint32_t libraryCode) {
    for (const AviFileRun& run : kAviFileRuns) {
        if (libraryCode - run.library < run.count) return run.file + (libraryCode - run.library);
    }
    return libraryCode == kAviNoRow ? 8 : 0;
}

uint32_t CS_AviFileErrToIntErrCd(uint32_t r) {
    CS_AviLog::LogParamDefault(0, 0, r);
    uint32_t code = INT_ERCD_INTERNAL;
    if (r == 0) code = 0;
    else if (r == 9) code = 0x2001;
    else if (r == 5 || r == 26) code = 0x2002;
    else if (r == 10) code = INT_ERCD_SEQUENCE;
    else if (r == 11) code = INT_ERCD_CANCELED;
    else if (r >= 27 && r <= 52) code = r - 27 + 0x2003;
    else if (r == 53) code = INT_ERCD_TIMEOUT;
    else if (r >= 54 && r <= 60) code = r - 54 + 0x201D;
    else if (r == 62) code = 0x2024;
    else if (r == 64) code = 0x2026;
    else if (r >= 4096 && r <= 4115) code = r - 4096 + 0x2101;
    // Of the file layer's own codes only these two keep their value.
    if (code >= 0x2101 && code <= 0x2114 && code != 0x2103 && code != 0x2112) code = INT_ERCD_INTERNAL;
    return code;
}

uint32_t CS_AviToIntErrCd(uint32_t code) {
    if (CS_AviIsLibError(code)) {
        // A library code in no row would look up as the file result 0: success.
        uint32_t fileResult = CS_AviLibErrToFileErr(code);
        return fileResult == 0 ? INT_ERCD_INTERNAL : CS_AviFileErrToIntErrCd(fileResult);
    }
    switch (code) {
    case 0: return 0;
    case 0x1006:
    case 0x100A: return INT_ERCD_SEQUENCE;
    case 0x1007: return INT_ERCD_NO_AVI_FILE;
    case 0x1008:
    case 0x101C:
    case 0x1021:
    case 0x1022:
    case 0x8003: return INT_ERCD_AVI_UNSUPPORT_FORMAT;
    case 0x100C:
    case 0x1017: return INT_ERCD_INVALID_PARAM;
    case 0x1010:
    case 0x1011: return 0x60A;
    case 0x1019:
    case 0x8010: return INT_ERCD_AVI_INVALID_FORMAT;
    case 0x1023: return INT_ERCD_NOT_SUPPORTED;
    case 0x1024: return INT_ERCD_AVI_MEDIUM_FULL;
    case 0x1025: return INT_ERCD_CANCELED;
    default: return INT_ERCD_INTERNAL;
    }
}
