#include "mpr/mmgr/mmgr_mcmd.h"

#include <atomic>
#include <cstddef>
#include <cstdio>

#include "flashbackup/backuplib/backup_lib.h"
#include "mpr/utils/mon_ctrl.h"

bool MMgr_Mcmd::m_bErr = true;
bool MMgr_Mcmd::m_bDbg = true;
bool MMgr_Mcmd::m_bCb = true;
bool MMgr_Mcmd::m_bTime = true;
bool MMgr_Mcmd::m_bGps = true;

MonFltTbl MMgr_Mcmd::m_MMgrFilter[] = {
    {"ERR", &MMgr_Mcmd::m_bErr}, {"DBG", &MMgr_Mcmd::m_bDbg}, {"CB", &MMgr_Mcmd::m_bCb},
    {"TIME", &MMgr_Mcmd::m_bTime}, {nullptr, nullptr},
};

namespace {

constexpr const char* kMcmdGroup = "MMGR";

const char* mcmd_tag(UInt32 managerType, UInt32 deviceType) {
    switch (managerType) {
    case MMgr_Mcmd::kTypeDisc: return deviceType == 7 ? "[DISCMMGR][ExtDVD]" : "[DISCMMGR]";
    case MMgr_Mcmd::kTypeAvi:
        switch (deviceType) {
        case 2: return "[AVIMMGR][HDD]";
        case 3: return "[AVIMMGR][VX]";
        case 6: return "[AVIMMGR][FLASH]";
        default: return "[AVIMMGR]";
        }
    case MMgr_Mcmd::kTypeDscMp4: return "[DSCMP4MMGR]";
    case MMgr_Mcmd::kTypeBgm: return "[BGMMMGR]";
    default: return "[UNKOWN]";
    }
}

void mcmd_tag_out(const char* tag) {
    if (tag != nullptr && tag[0] != '\0') MonLib::PutStr(tag);
}

struct McmdNameRow {
    UInt32 code;
    const char* name;
};

// Media-core codes first (9 and 5 carry a second name after their own), then the
// managers' codes.
const McmdNameRow kMcmdNames[] = {
    {1, "MPR::ER_KERNEL"}, {2, "MPR::ER_DRIVER"}, {3, "MPR::ER_MALLOC"}, {4, "MPR::ER_AVCON"},
    {5, "MPR::ER_INVALID_PARAM"}, {6, "MPR::ER_NOT_SUPPORT"}, {7, "MPR::ER_ID_FULL"}, {8, "MPR::ER_INTERNAL"},
    {9, "MPR::ER_CANNOT_ACCEPT"}, {9, "MPR::ER_CMD_CONFLICT"}, {5, "MPR::ER_INVALID_ARG"},
    {10, "MPR::ER_SEQUENCE"}, {11, "MPR::ER_CANCELED"}, {12, "MPR::ER_PLAY_FAILED"}, {13, "MPR::ER_PLAY_STILL_ALT"},
    {26, "MPR::ER_FAILED"}, {27, "MPR::ER_DRIVE"}, {28, "MPR::ER_MEDIUM"}, {29, "MPR::ER_NO_MEDIUM"},
    {30, "MPR::ER_DISC_FULL"}, {31, "MPR::ER_MEDIA_FULL"}, {32, "MPR::ER_QUEUE_FULL"}, {33, "MPR::ER_FILE_FULL"},
    {34, "MPR::ER_STREAM_END"}, {35, "MPR::ER_STREAM_TOP"}, {36, "MPR::ER_HWDEC_FAILED"}, {37, "MPR::ER_SWDEC"},
    {38, "MPR::ER_TOO_SMALL_SIZE"}, {39, "MPR::ER_UNRECOGNIZED"}, {40, "MPR::ER_WRITE_PROTECTED"},
    {41, "MPR::ER_ENTRY_INDEX"}, {42, "MPR::ER_NO_EXIST"}, {43, "MPR::ER_DELETE_FAILED"}, {44, "MPR::ER_DISABLED"},
    {45, "MPR::ER_LIST_NOT_FOUND"}, {46, "MPR::ER_NEXT_NOT_FOUND"}, {47, "MPR::ER_APP_FORMAT"}, {48, "MPR::ER_BUSY"},
    {49, "MPR::ER_OVER_MAX"}, {50, "MPR::ER_UNSUPPORTED_MEDIUM"}, {51, "MPR::ER_UNIDENTIFIED_DATA_MEDIUM"},
    {53, "MPR::ER_TIMEOUT"}, {54, "MPR::ER_ACCESS"}, {55, "MPR::ER_HARDWARE"}, {56, "MPR::ER_TIME_MAX"},
    {58, "MPR::ER_DECODE_FAILED"}, {59, "MPR::ER_NEED_STOP"}, {60, "MPR::ER_DEVICE_NOT_ACCESSIBLE"},
    {61, "MPR::ER_OBSERVE_FORMAT"}, {62, "MPR::ER_NEED_CONTINUE"}, {63, "MPR::ER_NEED_SALVAGE"},
    {64, "MPR::ER_WRITE_STILL_FAILED"}, {70, "MPR::ER_NOTSAME_MEDIA_ID"},
    {0x100, "MPR::ER_UNCONFORM"}, {0x101, "MPR::ER_NO_AVI_THUMBNAIL"}, {0x102, "MPR::ER_AVI_FORMAT"},
    {0x103, "MPR::ER_ALL_CONTENT_UNCONFORM"}, {0x104, "MPR::ER_AVI_MEDIUM_FULL"},
    {0x1000, "MPR::ER_ACCESS_DENIED"}, {0x1001, "MPR::ER_DEVICE_BUSY"}, {0x1002, "MPR::ER_DISC_CORRUPT"},
    {0x1003, "MPR::ER_FUNCTION_BUSY"}, {0x1004, "MPR::ER_END_OF_FILE"}, {0x1005, "MPR::ER_INVALID_HANDLE"},
    {0x1006, "MPR::ER_MEDIA_WRITE_PROTECTED"}, {0x1007, "MPR::ER_MEMORY_INSUFFICIENT"},
    {0x1008, "MPR::ER_NO_MORE_FILES"}, {0x1009, "MPR::ER_NO_SUCH_FILE"}, {0x100A, "MPR::ER_NOT_IMPLEMENTED"},
    {0x100B, "MPR::ER_NOT_MOUNTED"}, {0x100C, "MPR::ER_NOT_OPENED"}, {0x100D, "MPR::ER_OBJECT_NAME_NOT_FOUND"},
    {0x100E, "MPR::ER_OS_ERR"}, {0x100F, "MPR::ER_TOO_MANY_OPEN_FILES"}, {0x1010, "MPR::ER_UNSUCCESSFUL"},
    {0x1011, "MPR::ER_WRITE_VERIFY_ERROR"}, {0x1012, "MPR::ER_OBJECT_NAME_COLLISION"},
    {0x1013, "MPR::ER_DISC_ACCESS"},
    {0x0, "MMgrGlobal::ER_OK"}, {0x31000001, "MMgrGlobal::ER_INVALID_PARAM"}, {0x31000002, "MMgrGlobal::ER_FAILED"},
    {0x31000003, "MMgrGlobal::ER_DISABLED"}, {0x31000004, "MMgrGlobal::ER_APP_FORMAT"},
    {0x31000005, "MMgrGlobal::ER_CMD_CONFLICT"}, {0x31000006, "MMgrGlobal::ER_INTERNAL"},
    {0x31000007, "MMgrGlobal::ER_SEQUENCE"}, {0x31000008, "MMgrGlobal::ER_CANCELED"},
    {0x31000009, "MMgrGlobal::ER_NO_EXIST"}, {0x3100000A, "MMgrGlobal::ER_MEDIUM"},
    {0x3100000B, "MMgrGlobal::ER_NO_MEDIUM"}, {0x3100000C, "MMgrGlobal::ER_MEDIA_FULL"},
    {0x3100000D, "MMgrGlobal::ER_UNSUPPORTED_MEDIUM"}, {0x3100000E, "MMgrGlobal::ER_OVER_MAX"},
    {0x3100000F, "MMgrGlobal::ER_ACCESS"}, {0x31000010, "MMgrGlobal::ER_HARDWARE"},
    {0x31000011, "MMgrGlobal::ER_TIMEOUT"}, {0x31000012, "MMgrGlobal::ER_UNRECOGNIZED"},
    {0x31000013, "MMgrGlobal::ER_WRITE_PROTECTED"}, {0x31000014, "MMgrGlobal::ER_DRIVE"},
    {0x31000015, "MMgrGlobal::ER_DEVICE_NOT_ACCESSIBLE"}, {0x31000016, "MMgrGlobal::ER_NEED_SALVAGE"},
    {0x31000017, "MMgrGlobal::ER_NEXT_NOT_FOUND"}, {0x31000018, "MMgrGlobal::ER_NEED_THUMBNAIL"},
    {0x31000019, "MMgrGlobal::ER_AVI_FORMAT_LIMIT"}, {0x3100001A, "MMgrGlobal::ER_NEED_REPAIR"},
    {0x3100001B, "MMgrGlobal::ER_AVI_FORMAT"}, {0x3100001C, "MMgrGlobal::ER_UNCONFORM"},
    {0x31001001, "MMgrGlobal::ER_NOTSAME_MEDIA_ID"}, {0x31002000, "MMgrGlobal::ER_ACCESS_DENIED"},
    {0x31002001, "MMgrGlobal::ER_DEVICE_BUSY"}, {0x31002002, "MMgrGlobal::ER_DISC_CORRUPT"},
    {0x31002003, "MMgrGlobal::ER_FUNCTION_BUSY"}, {0x31002004, "MMgrGlobal::ER_END_OF_FILE"},
    {0x31002005, "MMgrGlobal::ER_INVALID_HANDLE"}, {0x31002006, "MMgrGlobal::ER_MEDIA_WRITE_PROTECTED"},
    {0x31002007, "MMgrGlobal::ER_MEMORY_INSUFFICIENT"}, {0x31002008, "MMgrGlobal::ER_NO_MORE_FILES"},
    {0x31002009, "MMgrGlobal::ER_NO_SUCH_FILE"}, {0x3100200A, "MMgrGlobal::ER_NOT_IMPLEMENTED"},
    {0x3100200B, "MMgrGlobal::ER_NOT_MOUNTED"}, {0x3100200C, "MMgrGlobal::ER_NOT_OPENED"},
    {0x3100200D, "MMgrGlobal::ER_OBJECT_NAME_NOT_FOUND"}, {0x3100200E, "MMgrGlobal::ER_OS_ERR"},
    {0x3100200F, "MMgrGlobal::ER_TOO_MANY_OPEN_FILES"}, {0x31002010, "MMgrGlobal::ER_UNSUCCESSFUL"},
    {0x31002011, "MMgrGlobal::ER_WRITE_VERIFY_ERROR"}, {0x31002012, "MMgrGlobal::ER_OBJECT_NAME_COLLISION"},
    {0x31002013, "MMgrGlobal::ER_DISC_ACCESS"},
};

// Collects formatted text and hands it to the console in pieces.
class McmdOut {
public:
    void Put(char c) {
        if (m_length == sizeof m_text - 1) Flush();
        m_text[m_length++] = c;
    }
    void Put(const char* text) {
        for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) Put(*p);
    }
    void Flush() {
        m_text[m_length] = '\0';
        if (m_length > 0) MonLib::PutStr(m_text);
        m_length = 0;
    }

private:
    char m_text[128] = {};
    size_t m_length = 0;
};

void mcmd_hex(McmdOut& out, UInt32 value, int digits) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", value);
    out.Put(text + 8 - digits);
}

}  // namespace

MMgr_Mcmd::MMgr_Mcmd() : mp_tag("") {}
MMgr_Mcmd::MMgr_Mcmd(UInt32 managerType, UInt32 deviceType) : mp_tag(mcmd_tag(managerType, deviceType)) {}
MMgr_Mcmd::~MMgr_Mcmd() = default;

void MMgr_Mcmd::Print(const char* text, int enable) const { Print(mp_tag, text, enable); }

void MMgr_Mcmd::Print(const char* tag, const char* text, int enable) {
    if (enable == 0) return;
    mcmd_tag_out(tag);
    MonLib::PutStr(text != nullptr ? text : "");
}

void MMgr_Mcmd::PrintLine(const char* text, int enable) const { PrintLine(mp_tag, text, enable); }

void MMgr_Mcmd::PrintLine(const char* tag, const char* text, int enable) {
    if (enable == 0) return;
    Print(tag, text, enable);
    MonLib::PutStr("\r\n");
}

void MMgr_Mcmd::PrintCrLf(int enable) { MonLib::PutStr("\r\n", enable); }

void MMgr_Mcmd::Printf(const MMgr_Mcmd* object, int enable, const char* format, ...) {
    if (enable == 0) return;
    va_list values;
    va_start(values, format);
    VPrintf(object != nullptr ? object->mp_tag : "", enable, format, values);
    va_end(values);
}

void MMgr_Mcmd::ConsolePrintf(int enable, const char* format, ...) {
    if (enable == 0) return;
    va_list values;
    va_start(values, format);
    VPrintf("", enable, format, values);
    va_end(values);
}

void MMgr_Mcmd::VPrintf(const char* tag, int enable, const char* format, va_list values) {
    if (enable == 0 || format == nullptr) return;
    mcmd_tag_out(tag);
    McmdOut out;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p == '\\') {
            if (p[1] == '\0') break;
            if (p[1] == 'n') out.Put("\r\n");
            ++p;
            continue;
        }
        if (*p != '%') {
            out.Put(*p);
            continue;
        }
        char c = p[1];
        if (c == '\0') break;
        if (c >= '1' && c <= '8') {
            if (p[2] == '\0') break;
            if (p[2] == 'x') mcmd_hex(out, va_arg(values, UInt32), c - '0');
            p += 2;
            continue;
        }
        switch (c) {
        case 'd': {
            char text[12];
            std::snprintf(text, sizeof text, "%u", va_arg(values, UInt32));
            out.Put(text);
            break;
        }
        case 's': out.Put(va_arg(values, const char*)); break;
        case 'c': out.Put(static_cast<char>(va_arg(values, int))); break;
        case 'x': mcmd_hex(out, va_arg(values, UInt32), 8); break;
        case '%': out.Put('%'); break;
        default: break;  // an unknown conversion prints nothing and takes no value
        }
        ++p;
    }
    out.Flush();
}

const char* MMgr_Mcmd::GetErrName(UInt32 code) {
    if (code == 0xFFFFFFFF) {
        for (const McmdNameRow& row : kMcmdNames) {
            char text[16];
            std::snprintf(text, sizeof text, "<%08X:", row.code);
            MonLib::PutStr(text);
            MonLib::PutStr(row.name);
            MonLib::PutStr("\r\n");
        }
        MonLib::PutStr("\r\n");
        return nullptr;
    }
    for (const McmdNameRow& row : kMcmdNames) {
        if (row.code == code) return row.name;
    }
    return "Unknown Error";
}

void MMgr_Mcmd::Dump(UInt32 address, const void* data, UInt32 length, bool header) {
    static const MonCtrl s_dump("MMGR", true);  // the runtime's dump; enabled, the caller decides
    if (data != nullptr) s_dump.Dump(address, data, length, header);
}

namespace {

std::atomic<bool> s_switchesUnread{false};

// ERR, DBG, CB and TIME from the backup item (ERR alone when it cannot be read); whether
// the item was read.
bool mcmd_read_switches() {
    UInt8 bits = 1;
    const bool read = BackupLib::GetEepData(MMgr_Mcmd::kSwitchItem, 1, &bits) == 0;
    if (!read) bits = 1;
    const char* const flags[] = {"ERR", "DBG", "CB", "TIME"};
    for (int i = 0; i < 4; ++i) MonLib::SetFilterFlag(kMcmdGroup, flags[i], 0);
    for (int i = 0; i < 4; ++i) {
        if ((bits & (1u << i)) != 0) MonLib::SetFilterFlag(kMcmdGroup, flags[i], 1);
    }
    return read;
}

}  // namespace

void MMgr_Mcmd::Register() {
    // The console starts with no groups: the group is registered at every start (once), the
    // switches read each time.
    MonLib::AddFilterGroup(kMcmdGroup, m_MMgrFilter);
    s_switchesUnread = !mcmd_read_switches();
}

void MMgr_Mcmd::TakeSwitchesIfUnread() {
    if (s_switchesUnread.exchange(false)) mcmd_read_switches();
}
