// "DFS SE": the simulated-error table set, switched and shown from the console. An entry
// names a DFS function, the device (the SE device at the time it is written), for the
// file functions a file and for the transfers a byte position, the code to fail with and
// the seconds to wait first; it fires once.
#include <cstdio>
#include <cstring>

#include "mpr/dfs/dfs_debug.h"
#include "mpr/dfs/dfs_global.h"
#include "mpr/dfs/dfs_mcmd.h"
#include "mpr/dfs/dfs_mcmd_local.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_util_str.h"

namespace dfs_mcmd_se {

struct FuncRow {
    const char* keyword;
    UInt32 funcId;
    const char* view;
    bool file;      // a file function: FILE is required
    bool transfer;  // OFFSET may follow FILE
};

const FuncRow kFuncs[] = {
    {"FORMAT", 16, "Format       ", false, false},       {"MOUNT", 46, "Mount        ", false, false},
    {"UNMOUNT", 76, "Unmount      ", false, false},      {"SALVAGE", 62, "Salvage      ", false, false},
    {"OPEN", 48, "Open         ", true, false},          {"CLOSE", 5, "Close        ", true, false},
    {"READ", 53, "Read         ", true, true},           {"WRITE", 77, "Write        ", true, true},
    {"MKDIR", 45, "Mkdir        ", true, false},         {"RMDIR", 61, "Rmdir        ", true, false},
    {"REMOVE", 56, "Remove       ", true, false},        {"CHMOD", 2, "Chmod        ", true, false},
    {"WRITEANDFLUSH", 78, "WriteAndFlush", true, true}, {"REMOVEALL", 57, "RemoveAll    ", false, false},
    {"CHMODALL", 3, "ChmodAll     ", false, false},
};

struct ErrorRow {
    const char* keyword;
    UInt32 code;
    const char* view;
    const char* usage;
};

const ErrorRow kErrors[] = {
    {"HW", 0x0E900001, "Hardware ", "  HW   : ER_HARDWARE"},
    {"RERR", 0x0EF0000E, "Read Err ", "  RERR : ER_FAT_READ_ERROR"},
    {"WERR", 0x0EF0000F, "Write Err", "  WERR : ER_FAT_WRITE_ERROR"},
    {"UNRV", 0x0E520001, "UNRV     ", "  UNRV : ER_UNRECOGNIZED_VOLUME"},
    {"NG", 0x0E800002, "NG       ", "  NG   : ER_UNSUCCESSFUL"},
    {"OK", 0, "OK       ", "  OK   : ER_OK"},
};

const FuncRow* func_by_word(const char* word) {
    for (const FuncRow& row : kFuncs) {
        if (MprUtil_StrCaseCmp(word, row.keyword) == 0) return &row;
    }
    return nullptr;
}

const ErrorRow* error_by_word(const char* word) {
    for (const ErrorRow& row : kErrors) {
        if (MprUtil_StrCaseCmp(word, row.keyword) == 0) return &row;
    }
    return nullptr;
}

bool decimal(const char* text, UInt32* out) {
    if (text == nullptr || *text == '\0' || std::strlen(text) > 9) return false;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
    }
    *out = MprUtil_DecToInt(text);
    return true;
}

void line(const char* text) {
    MonLib::PutStr(text);
    MonLib::PutCrLf();
}

int set_usage() {
    MonLib::PutCrLf();
    MonLib::PutStr("SET <NO> <FUNC> <ERROR> <TIMEOUT(DEC)> <FILE> [<OFFSET(DEC)>]\r\n");
    MonLib::PutCrLf();
    line(" <FUNC>");
    const char* const names[] = {"  Format", "  Mount",  "  Unmount", "  Salvage",       "  Open",
                                 "  Close",  "  Read",   "  Write",   "  Mkdir",         "  Rmdir",
                                 "  Remove", "  Chmod",  "  WriteAndFlush", "  RemoveAll", "  ChmodAll"};
    for (const char* name : names) line(name);
    line(" <ERROR>");
    for (const ErrorRow& row : kErrors) line(row.usage);
    MonLib::PutCrLf();
    dfs_mcmd::PrintResult(1);
    return 0;
}

int chdrv(long argc, char** argv) {
    dfs_mcmd::Echo(argv[0]);
    MonLib::PutCrLf();
    if (argc < 2) {
        line("CHDRV <DeviceName>");
        dfs_mcmd::PrintResult(1);
        return 0;
    }
    if (std::strlen(argv[1]) >= 13) {
        dfs_mcmd::PrintResult(1);
        return 0;
    }
    dfs_Debug::SetSimulateDevice(argv[1]);
    dfs_mcmd::PrintResult(0);
    return 1;
}

int init(long, char** argv) {
    dfs_mcmd::Echo(argv[0]);
    MonLib::PutCrLf();
    dfs_Debug::ResetSimulateError();
    MonLib::PutCrLf();
    dfs_mcmd::PrintResult(0);
    return 1;
}

int set(long argc, char** argv) {
    dfs_mcmd::Echo(argv[0]);
    if (argc < 4) return set_usage();
    UInt32 number = 0;
    if (!decimal(argv[1], &number) || number >= dfs_Debug::kSimulateErrorNum) return set_usage();
    MonLib::PutDec(number);
    MonLib::PutSpace();
    dfs_mcmd::Echo(argv[2]);
    const FuncRow* func = func_by_word(argv[2]);
    if (func == nullptr) return set_usage();
    dfs_mcmd::Echo(argv[3]);
    const ErrorRow* error = error_by_word(argv[3]);
    if (error == nullptr) return set_usage();
    dfs_Debug::SimulateError entry{};
    if (argc > 4) {
        if (!decimal(argv[4], &entry.delay)) return set_usage();
        MonLib::PutDec(entry.delay);
        MonLib::PutSpace();
    }
    if (func->file) {
        if (argc < 6 || std::strlen(argv[5]) > 12) return set_usage();
        dfs_mcmd::Echo(argv[5]);
        std::strcpy(entry.fileName, argv[5]);
        if (func->transfer && argc > 6) {
            if (!decimal(argv[6], &entry.position)) return set_usage();
            MonLib::PutDec(entry.position);
        }
    }
    entry.active = 1;
    entry.funcId = func->funcId;
    entry.result = error->code;
    dfs_Debug::SetSimulateError(number, entry);
    dfs_Debug::EnableSimulateError(true);
    MonLib::PutCrLf();
    dfs_mcmd::PrintResult(0);
    return 1;
}

int valid(long argc, char** argv) {
    dfs_mcmd::Echo(argv[0]);
    UInt32 number = 0;
    if (argc < 3 || !decimal(argv[1], &number)) {
        MonLib::PutStr("VALID <NO> <ON/OFF>\r\n");
        dfs_mcmd::PrintResult(1);
        return 0;
    }
    MonLib::PutDec(number);
    MonLib::PutSpace();
    dfs_Debug::SimulateError entry{};
    if (dfs_Debug::GetSimulateError(number, &entry) != 0) {
        MonLib::PutStr("VALID <NO> <ON/OFF>\r\n");
        dfs_mcmd::PrintResult(1);
        return 0;
    }
    int onOff = dfs_mcmd::OnOff(argv[2]);
    if (onOff == 2) {
        dfs_mcmd::PrintResult(dfs::ER_INVALID_PARAMETER);
        return 0;
    }
    entry.active = onOff == 0 ? 1 : 0;
    dfs_Debug::SetSimulateError(number, entry);
    dfs_mcmd::PrintResult(0);
    return 1;
}

void rule() {
    MonLib::PutStr(" ");
    for (int i = 0; i < 82; ++i) MonLib::PutChar('-');
    MonLib::PutStr("\r\n");
}

int view(long, char** argv) {
    dfs_mcmd::Echo(argv[0]);
    MonLib::PutCrLf();
    MonLib::PutStr(" Simulate Error Enable : ");
    MonLib::PutStr(dfs_Debug::m_enableSimulateError != 0 ? "true\r\n" : "false\r\n");
    MonLib::PutCrLf();
    MonLib::PutStr(" Current Device : ");
    MonLib::PutStr(dfs_Debug::m_deviceName);
    MonLib::PutCrLf();
    MonLib::PutCrLf();
    rule();
    MonLib::PutStr("  No | Valid | DR | Function      | Error     | Timeout  | FileName     | Offset   \r\n");
    for (UInt32 i = 0; i < dfs_Debug::kSimulateErrorNum; ++i) {
        rule();
        dfs_Debug::SimulateError e{};
        dfs_Debug::GetSimulateError(i, &e);
        MonLib::PutStr("  ");
        MonLib::PutHex(2, i);
        MonLib::PutStr(" | ");
        if (e.active == 0) {
            MonLib::PutStr("OFF   | ?? | Unknown       |           |          |              |");
            MonLib::PutCrLf();
            continue;
        }
        MonLib::PutStr("ON   ");
        MonLib::PutStr(" | ");
        const char* drive = dfs_If::GetDriveLetter(e.deviceName);
        MonLib::PutStr(drive != nullptr ? drive : "??");
        MonLib::PutStr(" | ");
        const char* funcName = "Unknown      ";
        for (const FuncRow& row : kFuncs) {
            if (row.funcId == e.funcId) funcName = row.view;
        }
        MonLib::PutStr(funcName);
        MonLib::PutStr(" | ");
        const char* errorName = "Unknown  ";
        for (const ErrorRow& row : kErrors) {
            if (row.code == e.result) errorName = row.view;
        }
        MonLib::PutStr(errorName);
        MonLib::PutStr(" | ");
        MonLib::PutHex(8, e.delay);
        MonLib::PutStr(" | ");
        char file[16];
        std::snprintf(file, sizeof file, "%-12s", e.fileName);
        MonLib::PutStr(file);
        MonLib::PutStr(" | ");
        MonLib::PutHex(8, e.position);
        MonLib::PutCrLf();
    }
    rule();
    MonLib::PutCrLf();
    dfs_mcmd::PrintResult(0);
    return 1;
}

}  // namespace dfs_mcmd_se

const MonCmdTbl dfs_Mcmd::m_cmdSubTableDfsSe[] = {
    {"CHDRV", dfs_mcmd_se::chdrv, "CHDRV : <DeviceName>"},
    {"INIT", dfs_mcmd_se::init, "INIT : Initialize Simurate Error"},
    {"SET", dfs_mcmd_se::set, "SET : <NO> <FUNC> <ERROR> <TIMEOUT(DEC)> <FILE> [<OFFSET(DEC)"},
    {"VALID", dfs_mcmd_se::valid, "VALID : <NO> <ON/OFF>"},
    {"VIEW", dfs_mcmd_se::view, "VIEW : Simurate error infomation is displayed"},
    {nullptr, nullptr, nullptr},
};
