#include "mpr/mmgr/mmgr_err.h"

#include "mpr/mmgr/mmgr.h"
#include "mpr/mmgr/mmgr_log.h"
#include "mpr/mmgr/mmgr_mcmd.h"

using namespace MMgrGlobal;

namespace {

struct ErrRow {
    UInt32 code;
    ErrCd result;
};

// Component codes whose manager code is not that of their error class.
const ErrRow kConvExceptions[] = {
    {0x0EF00007, ER_OK},
    {0x12F10022, ER_INVALID_PARAM}, {0x43F10022, ER_INVALID_PARAM},
    {0x1240000C, ER_FAILED}, {0x12F1001E, ER_FAILED}, {0x12F1001F, ER_FAILED}, {0x32200004, ER_FAILED},
    {0x32200005, ER_FAILED}, {0x32400001, ER_FAILED}, {0x43F1001E, ER_FAILED}, {0x43F1001F, ER_FAILED},
    {0xA0400007, ER_FAILED}, {0xFA511201, ER_FAILED},
    {0x23000001, ER_DISABLED}, {0x23000002, ER_DISABLED}, {0x23000003, ER_DISABLED}, {0xFA511003, ER_DISABLED},
    {0x12500002, ER_INTERNAL}, {0x43500002, ER_INTERNAL}, {0xF6810005, ER_INTERNAL},
    {0x0C000402, ER_SEQUENCE}, {0x1280000B, ER_SEQUENCE}, {0xA0100006, ER_SEQUENCE}, {0xF6810004, ER_SEQUENCE},
    {0xFA511002, ER_SEQUENCE},
    {0x32100001, ER_CANCELED},
    {0x0EF00001, ER_NO_EXIST}, {0x12F10005, ER_NO_EXIST}, {0x12F10009, ER_NO_EXIST}, {0x12F1000A, ER_NO_EXIST},
    {0x12F1000B, ER_NO_EXIST}, {0x12F10019, ER_NO_EXIST}, {0x12F1001A, ER_NO_EXIST}, {0x12F1001B, ER_NO_EXIST},
    {0x12F10023, ER_NO_EXIST}, {0x12F10024, ER_NO_EXIST}, {0x12F10025, ER_NO_EXIST}, {0x43F10005, ER_NO_EXIST},
    {0x43F10009, ER_NO_EXIST}, {0x43F1000A, ER_NO_EXIST}, {0x43F1000B, ER_NO_EXIST}, {0x43F10019, ER_NO_EXIST},
    {0x43F1001A, ER_NO_EXIST}, {0x43F1001B, ER_NO_EXIST}, {0x43F10023, ER_NO_EXIST}, {0x43F10024, ER_NO_EXIST},
    {0x43F10025, ER_NO_EXIST}, {0xFA511108, ER_NO_EXIST},
    {0x01400001, ER_MEDIUM}, {0x0C000300, ER_MEDIUM}, {0x0E400002, ER_MEDIUM}, {0x0EF0000E, ER_MEDIUM},
    {0x0EF0000F, ER_MEDIUM}, {0x0EF00010, ER_MEDIUM}, {0x12400002, ER_MEDIUM}, {0x12400005, ER_MEDIUM},
    {0x12400006, ER_MEDIUM}, {0x12400007, ER_MEDIUM}, {0x1240000E, ER_MEDIUM}, {0x32400003, ER_MEDIUM},
    {0x43400002, ER_MEDIUM}, {0x43400005, ER_MEDIUM}, {0x43400006, ER_MEDIUM}, {0x43400007, ER_MEDIUM},
    {0x45400001, ER_MEDIUM}, {0xA0400001, ER_MEDIUM}, {0xA0400002, ER_MEDIUM}, {0xF6810003, ER_MEDIUM},
    {0xFA511101, ER_MEDIUM},
    {0x1240000B, ER_NO_MEDIUM}, {0x1AF20005, ER_NO_MEDIUM}, {0x32400008, ER_NO_MEDIUM}, {0xA0400006, ER_NO_MEDIUM},
    {0xFA511204, ER_NO_MEDIUM},
    {0x0EF00008, ER_MEDIA_FULL},
    {0x0C000203, ER_UNSUPPORTED_MEDIUM},
    {0x12F10006, ER_OVER_MAX}, {0x12F1001C, ER_OVER_MAX}, {0x12F1001D, ER_OVER_MAX}, {0x12F10020, ER_OVER_MAX},
    {0x43F10006, ER_OVER_MAX}, {0x43F1001C, ER_OVER_MAX}, {0x43F1001D, ER_OVER_MAX}, {0x43F10020, ER_OVER_MAX},
    {0xFA511404, ER_OVER_MAX},
    {0x0C000800, ER_ACCESS}, {0xFA51110C, ER_ACCESS},
    {0x1AF20006, ER_TIMEOUT},
    {0x12400008, ER_UNRECOGNIZED}, {0x1280000A, ER_UNRECOGNIZED}, {0x12F10026, ER_UNRECOGNIZED},
    {0x32400005, ER_UNRECOGNIZED}, {0x4380000A, ER_UNRECOGNIZED}, {0x43F10026, ER_UNRECOGNIZED},
    {0xA0400003, ER_UNRECOGNIZED},
    {0x01620004, ER_WRITE_PROTECTED}, {0x0E600001, ER_WRITE_PROTECTED}, {0x12F10004, ER_WRITE_PROTECTED},
    {0x43F10004, ER_WRITE_PROTECTED}, {0xF6511508, ER_WRITE_PROTECTED}, {0xFA511107, ER_WRITE_PROTECTED},
    {0x0C000001, ER_DRIVE}, {0x0C000005, ER_DRIVE}, {0x0C000006, ER_DRIVE}, {0x0C00000C, ER_DRIVE},
    {0x0C00000F, ER_DRIVE}, {0x0C000200, ER_DRIVE}, {0x0C000201, ER_DRIVE}, {0x0C000202, ER_DRIVE},
    {0x0C000400, ER_DRIVE}, {0x0C000401, ER_DRIVE}, {0x0C000500, ER_DRIVE}, {0x0C000700, ER_DRIVE},
    {0x0C000B00, ER_DRIVE}, {0x0E900001, ER_DRIVE}, {0x32400002, ER_DRIVE}, {0xF6810002, ER_DRIVE},
    {0xFA511102, ER_DRIVE},
    {0x0EF00011, ER_DEVICE_NOT_ACCESSIBLE},
    {0x12F10027, ER_NEED_SALVAGE}, {0x43F10027, ER_NEED_SALVAGE}, {0xFA511605, ER_NEED_SALVAGE},
    {0x12F1002D, ER_NEXT_NOT_FOUND}, {0xA0F20024, ER_NEXT_NOT_FOUND}, {0xFA511603, ER_NEXT_NOT_FOUND},
    {0x12F1002A, ER_NEED_THUMBNAIL}, {0xA0F20021, ER_NEED_THUMBNAIL}, {0xFA511601, ER_NEED_THUMBNAIL},
    {0x12F1002C, ER_AVI_FORMAT_LIMIT}, {0x32200002, ER_AVI_FORMAT_LIMIT}, {0xA0F20023, ER_AVI_FORMAT_LIMIT},
    {0xFA511602, ER_AVI_FORMAT_LIMIT},
    {0x12F1002B, ER_NEED_REPAIR}, {0xA0F20022, ER_NEED_REPAIR}, {0xFA511604, ER_NEED_REPAIR},
    {0x12F10031, ER_AVI_FORMAT}, {0x32200001, ER_AVI_FORMAT}, {0xA051002B, ER_AVI_FORMAT},
    {0xFA511205, ER_AVI_FORMAT},
    {0xFA511206, ER_UNCONFORM},
    {0x12400009, ER_DISC_CORRUPT}, {0x32400006, ER_DISC_CORRUPT}, {0xA0400004, ER_DISC_CORRUPT},
    {0xFA511203, ER_DISC_CORRUPT},
    {0x1240000A, ER_WRITE_VERIFY_ERROR}, {0x32400007, ER_WRITE_VERIFY_ERROR}, {0xA0400005, ER_WRITE_VERIFY_ERROR},
    {0xFA51110B, ER_WRITE_VERIFY_ERROR},
};

const ErrRow kFileConv[] = {
    {1, ER_INVALID_PARAM}, {0x0E100001, ER_INVALID_HANDLE}, {0x0E100002, ER_MEMORY_INSUFFICIENT},
    {0x0E100004, ER_DISABLED}, {0x0E100005, ER_NOT_IMPLEMENTED}, {0x0E100006, ER_SEQUENCE},
    {0x0E10000B, ER_OS_ERR}, {0x0E200001, ER_DRIVE}, {0x0E400001, ER_ACCESS}, {0x0E400002, ER_MEDIUM},
    {0x0E520001, ER_UNRECOGNIZED}, {0x0E520003, ER_UNRECOGNIZED}, {0x0E520002, ER_DISC_CORRUPT},
    {0x0E600001, ER_MEDIA_WRITE_PROTECTED}, {0x0E600002, ER_ACCESS_DENIED}, {0x0E600003, ER_DEVICE_BUSY},
    {0x0E620001, ER_WRITE_VERIFY_ERROR}, {0x0E800002, ER_UNSUCCESSFUL}, {0x0E900001, ER_HARDWARE},
    {0x0EF00001, ER_OBJECT_NAME_NOT_FOUND}, {0x0EF00002, ER_OBJECT_NAME_COLLISION},
    {0x0EF00003, ER_NO_MORE_FILES}, {0x0EF00004, ER_NO_SUCH_FILE}, {0x0EF00005, ER_NOT_OPENED},
    {0x0EF00007, ER_END_OF_FILE}, {0x0EF00008, ER_MEDIA_FULL}, {0x0EF00009, ER_FAILED},
    {0x0EF0000A, ER_FAILED}, {0x0EF0000B, ER_FAILED}, {0x0EF0000C, ER_FAILED},
    {0x0EF0000D, ER_TOO_MANY_OPEN_FILES}, {0x0EF0000E, ER_MEDIUM}, {0x0EF0000F, ER_MEDIUM},
    {0x0EF00010, ER_MEDIUM}, {0x0EF00011, ER_DEVICE_NOT_ACCESSIBLE}, {0x0EF20001, ER_OK},
    {0x0EF20002, ER_OK}, {0x0EF30001, ER_CANCELED}, {0x0E800004, ER_FUNCTION_BUSY},
    {0x0E800007, ER_SEQUENCE},
};

// Manager codes and the media core's numbers of the same name.
const ErrRow kMprConv[] = {
    {ER_OK, 0}, {ER_INVALID_PARAM, 5}, {ER_FAILED, 26}, {ER_DISABLED, 44}, {ER_CMD_CONFLICT, 9},
    {ER_INTERNAL, 8}, {ER_SEQUENCE, 10}, {ER_CANCELED, 11}, {ER_NO_EXIST, 42}, {ER_MEDIUM, 28},
    {ER_NO_MEDIUM, 29}, {ER_MEDIA_FULL, 31}, {ER_UNSUPPORTED_MEDIUM, 50}, {ER_OVER_MAX, 49}, {ER_ACCESS, 54},
    {ER_HARDWARE, 55}, {ER_TIMEOUT, 53}, {ER_UNRECOGNIZED, 39}, {ER_WRITE_PROTECTED, 40}, {ER_DRIVE, 27},
    {ER_DEVICE_NOT_ACCESSIBLE, 60}, {ER_NEED_SALVAGE, 63}, {ER_NEXT_NOT_FOUND, 46}, {ER_AVI_FORMAT, 258},
    {ER_UNCONFORM, 256},
};

// The AV index API's own codes.
const ErrRow kAviConv[] = {
    {1, 5}, {0x32000003, 10}, {0x32000004, 1}, {0x32000005, 3}, {0x32000006, 6}, {0x32200001, 258},
    {0x32200002, 260}, {0x32200004, 261}, {0x32200005, 262}, {0x32400001, 26}, {0x32400002, 27},
    {0x32400003, 28}, {0x32400004, 54}, {0x32400005, 39}, {0x32400006, 4098}, {0x32400007, 4113},
    {0x32400008, 29},
};

template <size_t N>
bool err_find(const ErrRow (&rows)[N], UInt32 code, UInt32* out) {
    for (const ErrRow& row : rows) {
        if (row.code == code) {
            *out = row.result;
            return true;
        }
    }
    return false;
}

const char* err_kind_tag(UInt32 kind) {
    switch (kind) {
    case 1: return "[DISC]";
    case 2: return "[AVI]";
    case 3: return "[LM]";
    case 5: return "[COMMON]";
    default: return "[UNKNOWN]";
    }
}

bool err_manager_kind(UInt32 kind) { return kind == 1 || kind == 2 || kind == 6 || kind == 7; }

}  // namespace

const char* MMgrErr::PrefixOf(UInt32 code) {
    switch (code >> 24) {
    case 0x0C: return "(ATA):0x";
    case 0x0D: return "(DRVMON):0x";
    case 0x0E: return "(DFS):0x";
    case 0x11: return "(DPOF):0x";
    case 0x12: return "(DCF):0x";
    case 0x1A: return "(DISC):0x";
    case 0x20: return "(REMCAP):0x";
    case 0x23: return "(MSM):0x";
    case 0x32: return "(AVI):0x";
    case 0xA0: return "(HDAVCIFO):0x";
    case 0xF6: return "(DVDIFO):0x";
    case 0xFA: return "(M2PS):0x";
    default: return "(MMGR):0x";
    }
}

void MMgrErr::PrintErrorLine(UInt32 kind, const char* prefix, const char* file, const char* text, UInt32 code,
                             UInt32 line) {
    if (!MMgr_Mcmd::m_bErr || code == 0) return;
    MMgr_Mcmd::ConsolePrintf(1, "[MMGR]%s ## ERROR%s%x ## %s(%d) %s()\\n", err_kind_tag(kind),
                             prefix != nullptr ? prefix : "", code, file != nullptr ? file : "",
                             line, text != nullptr ? text : "");
}

void MMgrErr::Record(UInt32 kind, UInt32 opId, UInt32 code, const char* file, UInt32 line, const MMgr* manager) {
    const MMgr_Log* log = manager != nullptr && err_manager_kind(kind) ? manager->GetLog() : nullptr;
    if (log != nullptr) {
        log->PutError(opId, code, line, file);
    } else {
        MMgr_Log::PutError(opId, MMgr_Log::kModuleOther, MMgr_Log::kChannelOther, code, line, file);
    }
}

ErrCd MMgrErr::ReportError(UInt32 kind, UInt32 opId, ErrCd code, const char* file, const char* text, UInt32 line,
                           const MMgr* manager, bool record) {
    if (record && code != 0) Record(kind, opId, code, file, line, manager);
    PrintErrorLine(kind, "(MMGR):0x", file, text, code, line);
    return code;
}

ErrCd MMgrErr::ConvComponentCode(UInt32 code) {
    if ((code >> 24) == 0x31) return code;
    if (code == 0) return ER_OK;
    if (code == 1) return ER_INVALID_PARAM;
    UInt32 found = 0;
    if (err_find(kConvExceptions, code, &found)) return found;
    switch ((code >> 16) & 0xFF) {
    case 0x20: return ER_DRIVE;
    case 0x40: case 0x60: case 0x61: case 0x62: case 0x70: case 0x71: case 0x72: return ER_ACCESS;
    case 0x50: case 0x51: case 0x52: return ER_UNRECOGNIZED;
    case 0x81: return ER_INVALID_PARAM;
    case 0x90: case 0x91: case 0x92: return ER_HARDWARE;
    case 0xF2: return ER_OK;
    case 0xF3: return ER_CANCELED;
    default: return ER_INTERNAL;
    }
}

ErrCd MMgrErr::ReportConvError(UInt32 kind, UInt32 opId, UInt32 code, const char* file, const char* text,
                               UInt32 line, const MMgr* manager, bool record) {
    if (record && code != 0) Record(kind, opId, code, file, line, manager);
    PrintErrorLine(kind, PrefixOf(code), file, text, code, line);
    return ConvComponentCode(code);
}

ErrCd MMgrErr::ConvFileCode(UInt32 code) {
    if (code == 0) return ER_OK;
    UInt32 found = 0;
    return err_find(kFileConv, code, &found) ? found : ER_INTERNAL;
}

ErrCd MMgrErr::ReportConvFileError(UInt32 kind, UInt32 opId, UInt32 code, const char* file, const char* text,
                                   UInt32 line, const MMgr* manager) {
    if (code == 0) return ER_OK;
    Record(kind, opId, code, file, line, manager);
    // The ordinary file outcomes (no such file, end of file ...) only on the debug channel.
    if (((code >> 16) & 0xFF) != 0xF0 || MMgr_Mcmd::m_bDbg) {
        PrintErrorLine(kind, "(MMGR/FileIf):0x", file, text, code, line);
    }
    return ConvFileCode(code);
}

UInt32 MMgrErr::ConvToMprErrCd(ErrCd code) {
    if (code >= ER_ACCESS_DENIED && code <= ER_DISC_ACCESS) return 4096 + (code - ER_ACCESS_DENIED);
    if (code == ER_NOTSAME_MEDIA_ID) return 70;
    UInt32 found = 0;
    return err_find(kMprConv, code, &found) ? found : 26;
}

UInt32 MMgrErr::ConvAviToMprErrCd(UInt32 code) {
    if (code >= ER_ACCESS_DENIED && code <= ER_DISC_ACCESS) return 4096 + (code - ER_ACCESS_DENIED);
    UInt32 found = 0;
    if (err_find(kMprConv, code, &found)) return found;
    if (err_find(kAviConv, code, &found)) return found;
    return 8;
}

UInt32 MMgrErr::ConvErrorCode(UInt32, UInt32, ErrCd code, const char*, const char*, const MMgr*) {
    return ConvToMprErrCd(code);
}

UInt32 MMgrErr::ConvErrorCodeNoLog(ErrCd code) {
    if (MMgr_Mcmd::m_bErr && code != 0) MMgr_Mcmd::ConsolePrintf(1, "MMgrErr::ConvErrorCodeNoLog : %x\\n", code);
    return ConvToMprErrCd(code);
}

UInt32 MMgrErr::ConvAviErrorCodeNoLog(UInt32 code) {
    if (MMgr_Mcmd::m_bErr && code != 0) MMgr_Mcmd::ConsolePrintf(1, "MMgrErr::ConvErrorCodeNoLog : %x\\n", code);
    return ConvAviToMprErrCd(code);
}
