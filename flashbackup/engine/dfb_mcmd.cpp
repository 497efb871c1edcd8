#include "flashbackup/engine/dfb_mcmd.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "flashbackup/backuplib/backup_lib.h"
#include "flashbackup/engine/dfb.h"
#include "flashbackup/engine/fbs.h"
#include "mpr/utils/mpr_util_lock.h"
#include "mpr/utils/mpr_util_str.h"
#include "platform/sys/sys.h"

namespace {

constexpr UInt32 kDfbConsoleLevelItem = 0x0101EE00;

// Guards the shared formatting buffer and the local log's index.
sys::Mutex& dfb_print_lock() {
    static sys::Mutex s_lock;
    return s_lock;
}

void dfb_vprint(bool on, bool crlf, const char* format, va_list args) {
    if (!on) return;
    std::lock_guard<sys::Mutex> guard(dfb_print_lock());
    std::vsnprintf(DVDFlashBackup_Mcmd::m_tmpStr, sizeof DVDFlashBackup_Mcmd::m_tmpStr, format, args);
    MonLib::PutStr(DVDFlashBackup_Mcmd::m_tmpStr);
    if (crlf) {
        MonLib::PutChar('\r');
        MonLib::PutChar('\n');
    }
}

}  // namespace

bool DVDFlashBackup_Mcmd::m_lowDebugFlg = false;
bool DVDFlashBackup_Mcmd::m_debugFlg = false;
bool DVDFlashBackup_Mcmd::m_fStFlg = false;
bool DVDFlashBackup_Mcmd::m_errorFlg = false;
bool DVDFlashBackup_Mcmd::m_mCmdFlg = false;
bool DVDFlashBackup_Mcmd::m_logFlg = false;
MonFltTbl DVDFlashBackup_Mcmd::m_DFBFilter[7] = {
    {"LowDebug", &DVDFlashBackup_Mcmd::m_lowDebugFlg}, {"Debug", &DVDFlashBackup_Mcmd::m_debugFlg},
    {"FSt", &DVDFlashBackup_Mcmd::m_fStFlg},           {"Error", &DVDFlashBackup_Mcmd::m_errorFlg},
    {"MCmd", &DVDFlashBackup_Mcmd::m_mCmdFlg},         {"Log", &DVDFlashBackup_Mcmd::m_logFlg},
    {nullptr, nullptr},
};
char DVDFlashBackup_Mcmd::m_tmpStr[512];
MonCtrl* DVDFlashBackup_Mcmd::mp_monCtrl = nullptr;
DVDFlashBackup_Mcmd::LocalLogEntry DVDFlashBackup_Mcmd::localLog[128];
Int32 DVDFlashBackup_Mcmd::localLogIndex = 0;
bool DVDFlashBackup_Mcmd::localLogEnable = true;
bool DVDFlashBackup_Mcmd::m_nextWriteCrashFlag = false;
bool DVDFlashBackup_Mcmd::m_ctrlInfoNextWriteCrashFlag = false;
Int32 DVDFlashBackup_Mcmd::m_fileTypeOfNextWriteCrash = -1;
char DVDFlashBackup_Mcmd::m_ErrorCodeStr[256];
char DVDFlashBackup_Mcmd::m_tmpTypeStr[14];
char DVDFlashBackup_Mcmd::m_tmpStatusStr[14];
UInt8 DVDFlashBackup_Mcmd::m_ctrlInfo[512];
UInt8 DVDFlashBackup_Mcmd::m_readBuffer[512];

#define DFB_CHANNEL(name, on, crlf)                          \
    void DVDFlashBackup_Mcmd::name(const char* format, ...) { \
        va_list args;                                        \
        va_start(args, format);                              \
        dfb_vprint((on), (crlf), format, args);              \
        va_end(args);                                        \
    }
DFB_CHANNEL(LowDebugPrint, m_lowDebugFlg, false)
DFB_CHANNEL(LowDebugPrintLn, m_lowDebugFlg, true)
DFB_CHANNEL(DebugPrint, m_debugFlg, false)
DFB_CHANNEL(DebugPrintLn, m_debugFlg, true)
DFB_CHANNEL(ErrorPrint, m_errorFlg || m_debugFlg, false)
DFB_CHANNEL(ErrorPrintLn, m_errorFlg || m_debugFlg, true)
DFB_CHANNEL(FStPrint, m_fStFlg, false)
DFB_CHANNEL(FStPrintLn, m_fStFlg, true)
DFB_CHANNEL(LogPrintLn, m_logFlg, true)
DFB_CHANNEL(MCmdPrint, m_mCmdFlg, false)
DFB_CHANNEL(MCmdPrintLn, m_mCmdFlg, true)
#undef DFB_CHANNEL

// ---- local event log -------------------------------------------------------------------------

void DVDFlashBackup_Mcmd::LocalLog(UInt32 event, UInt32 a, UInt32 b, UInt32 c) {
    if (!localLogEnable) return;
    UInt32 h = 0, m = 0, s = 0, ms = 0;
    MprUtil_GetTimeOfDay(&h, &m, &s, &ms);
    std::lock_guard<sys::Mutex> guard(dfb_print_lock());
    localLogIndex = (localLogIndex + 1) % 128;
    LocalLogEntry& e = localLog[localLogIndex];
    e.time = ((h & 0x1F) << 22) | ((m & 0x3F) << 16) | ((s & 0x3F) << 10) | (ms & 0x3FF);
    e.event = static_cast<UInt16>(event);
    e.a = static_cast<UInt16>(a);
    e.b = static_cast<UInt16>(b);
    e.c = static_cast<UInt16>(c);
}

void DVDFlashBackup_Mcmd::LocalLogStart() {
    {
        std::lock_guard<sys::Mutex> guard(dfb_print_lock());
        std::memset(localLog, 0, sizeof localLog);
        localLogIndex = 0;
        localLogEnable = true;
    }
    LocalLog(1, 0xFFFF, 4095, 255);
}

void DVDFlashBackup_Mcmd::LocalLogStop() {
    LocalLog(0xFFFF, 255, 4095, 0xFFFF);
    localLogEnable = false;
}

void DVDFlashBackup_Mcmd::LocalLogDump() {
    MCmdPrintLn("LocalLogDump startIndex[%d]", static_cast<int>(localLogIndex));
    if (!localLogEnable) MCmdPrintLn("LocalLogDump not Enable!!");
    int index = localLogIndex;
    for (int n = 0; n < 128; ++n) {
        const LocalLogEntry& e = localLog[index];
        if (e.event == 0) break;
        MCmdPrintLn("%4d %2d %2d %2d %4d %04x %04x %04x %04x", index, static_cast<int>((e.time >> 22) & 0x1F),
                    static_cast<int>((e.time >> 16) & 0x3F), static_cast<int>((e.time >> 10) & 0x3F),
                    static_cast<int>(e.time & 0x3FF), e.event, e.a, e.b, e.c);
        index = index == 0 ? 127 : index - 1;
    }
}

// ---- registration ------------------------------------------------------------------------------

int (*DVDFlashBackup_Mcmd::s_console)(long argc, char** argv) = nullptr;

void DVDFlashBackup_Mcmd::SetConsole(int (*entry)(long argc, char** argv)) { s_console = entry; }

void DVDFlashBackup_Mcmd::InitMonitor() {
    if (mp_monCtrl == nullptr) mp_monCtrl = new MonCtrl("DFB", true);
    // Registered at every start of the media core (each once): the console keeps its
    // commands across a start, not its filter groups.
    if (s_console != nullptr) MonLib::AddCmd("DFB", s_console, "DFB: ");
    MonLib::AddFilterGroup("DFB", m_DFBFilter);
    UInt8 level = 0;
    if (BackupLib::GetEepData(kDfbConsoleLevelItem, 1, &level) != 0) level = 0;
    m_mCmdFlg = (level & 0x01) != 0;
    m_errorFlg = (level & 0x02) != 0;
    m_logFlg = (level & 0x04) != 0;
    m_fStFlg = (level & 0x08) != 0;
    m_debugFlg = (level & 0x10) != 0;
    m_lowDebugFlg = (level & 0x20) != 0;
    LocalLogStart();
}

void DVDFlashBackup_Mcmd::ReleaseMonitor() {
    delete mp_monCtrl;
    mp_monCtrl = nullptr;
}

// ---- names ---------------------------------------------------------------------------------------

const DVDFlashBackup_Mcmd::CodeName DVDFlashBackup_Mcmd::FBS_ERR_LIST[50] = {
    {0, "FBS_OK"},
    {1, "FBS_BADBLOCK_OVER_MODE"},
    {2, "FBS_SERVICE_CRASH"},
    {3, "FBS_FATAL_SERVICE_CRASH"},
    {4, "FBS_EXISTED"},
    {5, "FBS_FILE_NOT_FOUND"},
    {6, "FBS_EMPTY_FREE_AREA"},
    {7, "FBS_INVALID_PROCESS"},
    {8, "FBS_READ_ONLY"},
    {9, "FBS_INVALID_PARAM"},
    {10, "FBS_EOF"},
    {11, "FBS_OUT_OF_RANGE"},
    {12, "FBS_DELETE_WAIT_TIMEOUT"},
    {13, "FBS_NOT_ERASE_COMPLETE"},
    {14, "FBS_WRITE_MISS"},
    {15, "FBS_READ_MISS"},
    {16, "FBS_INVALID_NAME"},
    {17, "FBS_UNCERTAIN_WRITE_POINT"},
    {31, "FBS_OTHER_ERROR"},
    {64, "FBS_FATAL_WRITE_ERROR"},
    {65, "FBS_CTRL_DATA_CRASHED"},
    {66, "FBS_CTRL_CRASHED"},
    {67, "FBS_DRIVER_ERROR"},
    {68, "FBS_INIT_FAILED"},
    {69, "FBS_FILETYPE_EXISTED"},
    {70, "FBS_ID_EXISTED"},
    {71, "FBS_OPENED"},
    {72, "FBS_NOT_FOUND_FILETYPE"},
    {73, "FBS_NOT_FOUND_ID"},
    {74, "FBS_NO_FREE_FILETYPE"},
    {75, "FBS_NO_FREE_ID"},
    {76, "FBS_NO_FREE_FILEHANDLE"},
    {78, "FBS_NOT_SUPPORTED"},
    {79, "FBS_NOT_INITIALIZED_YET"},
    {80, "FBS_ALREADY_INIT"},
    {82, "FBS_INVALID_SECTOR"},
    {83, "FBS_FILE_READ_ONLY"},
    {84, "FBS_ERROR_FILE_ACCESS"},
    {85, "FBS_INVALID_FILETYPE"},
    {86, "FBS_INVALID_FILEID"},
    {87, "FBS_INVALID_HANDLE"},
    {88, "FBS_INVALID_ADDRESS"},
    {89, "FBS_ERASE_MISS"},
    {160, "FBS_RECOVERY_CTRL_DATA"},
    {161, "FBS_DATA_CRASHED"},
    {162, "FBS_NOT_FOUND_CTRL"},
    {163, "FBS_STATUS_CHANGE_FAILED"},
    {164, "FBS_BUFFER_OVERFLOW"},
    {165, "FBS_WRITE_BUFFER_TIMEOUT"},
    {-1, ""},
};

const DVDFlashBackup_Mcmd::CodeName DVDFlashBackup_Mcmd::FBS_FILE_ERR_LIST[17] = {
    {0, "FBS_OK"},
    {1, "FBS_BADBLOCK_OVER_MODE"},
    {2, "FBS_SERVICE_CRASH"},
    {3, "FBS_FATAL_SERVICE_CRASH"},
    {4, "FBS_EXISTED"},
    {5, "FBS_FILE_NOT_FOUND"},
    {6, "FBS_EMPTY_FREE_AREA"},
    {7, "FBS_INVALID_PROCESS"},
    {8, "FBS_READ_ONLY"},
    {9, "FBS_INVALID_PARAM"},
    {10, "FBS_EOF"},
    {11, "FBS_OUT_OF_RANGE"},
    {12, "FBS_DELETE_WAIT_TIMEOUT"},
    {13, "FBS_NOT_ERASE_COMPLETE"},
    {14, "FBS_WRITE_MISS"},
    {15, "FBS_READ_MISS"},
    {-1, ""},
};

DVDFlashBackup_Mcmd::TypeName DVDFlashBackup_Mcmd::fileTypeDebugStrList[30] = {
    {0, "ALL         ", 1},  {16, "DVD AVCHD   ", 1}, {17, "DVD VR      ", 1}, {18, "DVD +VR     ", 1},
    {32, "HDD AVCHD   ", 1}, {33, "HDD M2PS+HDM", 1}, {40, "FLH AVCHD   ", 1}, {41, "FLH M2PS+HDM", 1},
    {44, "SSD AVCHD   ", 1}, {45, "SSD M2PS+HDM", 1}, {48, "VX1 AVCHD   ", 1}, {49, "VX1 M2PS+HDM", 1},
    {56, "VX2 AVCHD   ", 1}, {57, "VX2 M2PS+HDM", 1}, {64, "VF/tmpVMGI  ", 1}, {80, "UDF         ", 1},
    {96, "DVD DCF     ", 1}, {97, "HDD DCF     ", 1}, {104, "FLH DCF     ", 1}, {108, "SSD DCF     ", 1},
    {98, "VX1 DCF     ", 1}, {99, "VX2 DCF     ", 1}, {112, "FSYS        ", 1}, {128, "AVI1 (CSVC1)", 1},
    {129, "AVI2 (CSVC2)", 1}, {130, "AVI3        ", 1}, {14, "FSYS OLD    ", 1}, {15, "CSVC OLD    ", 1},
    {-1, "unknown", 1},      {255, "", 1},
};

const DVDFlashBackup_Mcmd::StatusName DVDFlashBackup_Mcmd::fileStatusDebugStrList[7] = {
    {0, "INIT"}, {1, "ENABLE"}, {2, "READY"}, {3, "VALID"}, {4, "MOVE"}, {7, "blank"}, {255, ""},
};

namespace {
const char* dfb_code_name(const DVDFlashBackup_Mcmd::CodeName* list, int code) {
    DVDFlashBackup_Mcmd::m_ErrorCodeStr[0] = '\0';
    for (int i = 0; list[i].code != -1; ++i) {
        if (list[i].code == code) {
            std::snprintf(DVDFlashBackup_Mcmd::m_ErrorCodeStr, sizeof DVDFlashBackup_Mcmd::m_ErrorCodeStr, "%s", list[i].name);
            break;
        }
    }
    return DVDFlashBackup_Mcmd::m_ErrorCodeStr;
}
}  // namespace

const char* DVDFlashBackup_Mcmd::GetErrorName(int code) { return dfb_code_name(FBS_ERR_LIST, code); }
const char* DVDFlashBackup_Mcmd::GetFileErrorName(int code) { return dfb_code_name(FBS_FILE_ERR_LIST, code); }

const char* DVDFlashBackup_Mcmd::GetFileTypeName(Int32 type, Int32 id) {
    std::snprintf(m_tmpTypeStr, sizeof m_tmpTypeStr, "unknown");
    for (int i = 0; i < 28; ++i) {
        if (fileTypeDebugStrList[i].type == type) {
            if (fileTypeDebugStrList[i].singleId == 0 && id != -1) {
                size_t n = std::strlen(fileTypeDebugStrList[i].name);
                if (n > 12) n = 12;
                std::memcpy(m_tmpTypeStr, fileTypeDebugStrList[i].name, n);
                m_tmpTypeStr[n] = static_cast<char>('0' + (id & 1));
                m_tmpTypeStr[n + 1] = '\0';
            } else {
                std::snprintf(m_tmpTypeStr, sizeof m_tmpTypeStr, "%s", fileTypeDebugStrList[i].name);
            }
            break;
        }
    }
    return m_tmpTypeStr;
}

const char* DVDFlashBackup_Mcmd::GetFileStatusName(Int32 status) {
    std::snprintf(m_tmpStatusStr, sizeof m_tmpStatusStr, "unknown");
    for (int i = 0; fileStatusDebugStrList[i].status != 255; ++i) {
        if (fileStatusDebugStrList[i].status == status) {
            std::snprintf(m_tmpStatusStr, sizeof m_tmpStatusStr, "%s", fileStatusDebugStrList[i].name);
            break;
        }
    }
    return m_tmpStatusStr;
}

int DVDFlashBackup_Mcmd::FindFileTypeIndex(Int32 type, const char* text) {
    int end = 29;
    for (int i = 0; i < end; ++i) {
        if (text != nullptr && text[0] != '\0') {
            size_t a = std::strlen(text);
            size_t b = std::strlen(fileTypeDebugStrList[i].name);
            size_t n = a < b ? a : b;
            if (n > 0 && MprUtil_StrNCaseCmp(text, fileTypeDebugStrList[i].name, static_cast<UInt32>(n)) == 0) return i;
        } else if (fileTypeDebugStrList[i].type == type) {
            return i;
        }
    }
    return end;
}

int DVDFlashBackup_Mcmd::ParseFileTypeName(const char* text, Int32* type, Int32* id) {
    if (text == nullptr || type == nullptr || id == nullptr) return FBS_INVALID_PARAM;
    char upper[20];
    size_t n = 0;
    for (; n < 19 && text[n] != '\0'; ++n) upper[n] = static_cast<char>(MprUtil_ToUpper(text[n]));
    upper[n] = '\0';
    int row = FindFileTypeIndex(0, upper);
    if (row >= 28) return FBS_INVALID_NAME;
    *type = fileTypeDebugStrList[row].type;
    if (fileTypeDebugStrList[row].singleId != 0) {
        *id = 0;
        return FBS_OK;
    }
    size_t nameLength = std::strlen(fileTypeDebugStrList[row].name);
    if (n != nameLength + 1 || (upper[nameLength] != '0' && upper[nameLength] != '1')) return FBS_INVALID_FILEID;
    *id = upper[nameLength] - '0';
    return FBS_OK;
}

int DVDFlashBackup_Mcmd::ParseFileStatusName(const char* text, Int32* status) {
    if (text == nullptr || status == nullptr) return FBS_INVALID_PARAM;
    char upper[20];
    size_t n = 0;
    for (; n < 19 && text[n] != '\0'; ++n) upper[n] = static_cast<char>(MprUtil_ToUpper(text[n]));
    upper[n] = '\0';
    for (int i = 0; fileStatusDebugStrList[i].status != 255; ++i) {
        size_t len = std::strlen(fileStatusDebugStrList[i].name);
        if (len <= n && MprUtil_StrNCaseCmp(upper, fileStatusDebugStrList[i].name, static_cast<UInt32>(len)) == 0) {
            *status = fileStatusDebugStrList[i].status;
            return FBS_OK;
        }
    }
    return FBS_INVALID_NAME;
}

void DVDFlashBackup_Mcmd::PrintFileTypeList() {
    MCmdPrintLn("fileType select list ::");
    for (int i = 0; i < 28; ++i) {
        MCmdPrintLn("        %s  [%xh]", fileTypeDebugStrList[i].name, static_cast<unsigned>(fileTypeDebugStrList[i].type));
    }
}

int DVDFlashBackup_Mcmd::SetCtrlInfoNextWriteCrash(long, char**) {
    m_ctrlInfoNextWriteCrashFlag = true;
    return 1;
}

int DVDFlashBackup_Mcmd::ExecErrorModePrepare(long, char**) {
    DFB::ErrorModePrepare();
    return 1;
}
