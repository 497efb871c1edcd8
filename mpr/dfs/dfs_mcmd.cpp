#include "mpr/dfs/dfs_mcmd.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "fs/fsys/fsys.h"
#include "mpr/codec/dmsg.h"
#include "mpr/dfs/dfs_debug.h"
#include "mpr/dfs/dfs_fat_log.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/dfs/dfs_mcmd_local.h"
#include "mpr/dfs/dfs_mem.h"
#include "mpr/utils/monitor.h"
#include "mpr/utils/mpr_util_str.h"

UInt32 dfs_Mcmd::m_dataForFileSubCmd[2] = {};
UInt32 dfs_Mcmd::m_vxxHandle = 0;
UInt32 dfs_Mcmd::m_vxxItemHandle = 0;
UInt32 dfs_Mcmd::m_vxxKind = 0;

namespace {

constexpr UInt32 kMcmdDefaultTimeout = 100;

const char* mcmd_kind_text(Int32 kind, char* buffer, size_t size) {
    switch (kind) {
    case dfs::kDVD: return "DVD     ";
    case dfs::kHDD: return "HDD     ";
    case dfs::kVX: return "VX      ";
    case dfs::kFLASH: return "FLASH   ";
    case dfs::kCF: return "CF      ";
    case dfs::kVFS: return "VFS     ";
    case dfs::kUnknownKind: return "UNKNOWN ";
    default:
        std::snprintf(buffer, size, "%08X", static_cast<UInt32>(kind));
        return buffer;
    }
}

void mcmd_list_one(dfs_If* client, bool current, void*) {
    char line[400];
    char kind[16];
    dfs_Core* core = client->GetCore();
    bool mounted = core != nullptr && core->m_mountState == 1 && core->mp_fTable != nullptr;
    const char* drive = client->GetDriveText();
    const char* device = client->GetDeviceName();
    int n = std::snprintf(line, sizeof line, "%s%s %-6s %s%s", current ? ">>> " : "    ", drive != nullptr ? drive : "--",
                          mounted ? core->mp_fTable->name : "------", core != nullptr ? "o " : "x ",
                          mcmd_kind_text(core != nullptr ? core->m_deviceKind : dfs::kUnknownKind, kind, sizeof kind));
    if (mounted) {
        char cwd[256];
        if (client->Getwd(cwd) != 0) cwd[0] = '\0';
        std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "%-16s %s", device != nullptr ? device : "", cwd);
    } else {
        std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "%s", device != nullptr ? device : "");
    }
    MonLib::PutStr(line);
    MonLib::PutCrLf();
}

int mcmd_few_args() {
    MonLib::PutFewArgs();
    MonLib::PutCrLf();
    dfs_Mcmd::PrintDriveList();
    return 0;
}

int mcmd_chdrv(long argc, char** argv) {
    if (argc < 2) return mcmd_few_args();
    dfs_If* client = dfs_If::FindByDriveLetter(argv[1]);
    if (client != nullptr) dfs_If::SetCurrent(client);
    else MonLib::PutStr("### Not exist drive letter ###\r\n");
    dfs_Mcmd::PrintDriveList();
    return 1;
}

int mcmd_mkdrv(long argc, char** argv) {
    if (argc < 2) return mcmd_few_args();
    Int32 kind = argc >= 3 ? static_cast<Int32>(MprUtil_HexToInt(argv[2])) : dfs::kUnknownKind;
    UInt32 timeout = argc >= 4 ? MprUtil_DecToInt(argv[3]) : kMcmdDefaultTimeout;
    MonLib::PutStr("DeviceName = ");
    MonLib::PutStr(argv[1]);
    MonLib::PutStr(", DeviceType = 0x");
    MonLib::PutHex(8, static_cast<UInt32>(kind));
    MonLib::PutStr(", Timeout = ");
    MonLib::PutDec(timeout);
    MonLib::PutCrLf();
    dfs_If* client = dfs_If::Create(argv[1], kind, timeout);
    if (client != nullptr) dfs_If::SetCurrent(client);
    dfs_Mcmd::PrintDriveList();
    return 1;
}

int mcmd_rmdrv(long argc, char** argv) {
    if (argc < 2) return mcmd_few_args();
    dfs_If* client = dfs_If::FindByDriveLetter(argv[1]);
    if (client == nullptr) MonLib::PutStr("### not exist drive letter ###\r\n");
    else if (dfs_If::RemoveDrive(client) == 0) MonLib::PutStr("### can not remove the drive letter ###\r\n");
    dfs_Mcmd::PrintDriveList();
    return 1;
}

int mcmd_sub(const MonCmdTbl* table, long argc, char** argv) {
    MonLib::PutStr(argv[0]);
    MonLib::PutSpace();
    return MonLib::ExecSubCmd(table, argc - 1, argv + 1);
}

int mcmd_debug(long argc, char** argv) { return mcmd_sub(dfs_Mcmd::m_cmdSubTableDfsDebug, argc, argv); }
int mcmd_file(long argc, char** argv) { return mcmd_sub(dfs_Mcmd::m_cmdSubTableDfsFile, argc, argv); }
int mcmd_se(long argc, char** argv) { return mcmd_sub(dfs_Mcmd::m_cmdSubTableDfsSe, argc, argv); }
int mcmd_vf(long argc, char** argv) { return mcmd_sub(dfs_Mcmd::m_cmdSubTableDfsVf, argc, argv); }
int mcmd_vxx(long argc, char** argv) { return mcmd_sub(dfs_Mcmd::m_cmdSubTableDfsVxx, argc, argv); }

// "0x" prefixed or plain hexadecimal.
UInt32 mcmd_hex(const char* text) {
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;
    return MprUtil_HexToInt(text);
}

bool mcmd_is_decimal(const char* text) {
    if (*text == '\0') return false;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
    }
    return true;
}

int mcmd_fat(long argc, char** argv) {
    if (argc < 2) {
        dfs_FatLog::PrintInfo();
        dfs_FatLog::Dump(0, true);
        return 1;
    }
    const char* word = argv[1];
    if (MprUtil_StrCaseCmp(word, "SetArea") == 0) {
        if (argc < 4) return mcmd_few_args();
        UInt32 address = mcmd_hex(argv[2]);
        UInt32 size = mcmd_hex(argv[3]);
        // The area is given by its logical address; only the media core's own mapped
        // memory on a word boundary is taken, so a typing slip cannot point the writers
        // anywhere else, nor turn the running log off.
        void* logical = reinterpret_cast<void*>(uintptr_t{address});
        if (address == 0 || size == 0 || address % 4 != 0 || !Monitor::IsAccessible(address, size)) {
            MonLib::PutIllegalAddress();
            MonLib::PutCrLf();
            return 0;
        }
        dfs_FatLog::Init(logical, size);
        dfs_FatLog::PrintInfo();
        return 1;
    }
    if (MprUtil_StrCaseCmp(word, "Clear") == 0) {
        MonLib::PutStr("\r\n\r\n");
        dfs_FatLog::Clear();
        MonLib::PutStr("FAT LOG Cleared !!\r\n");
        return 1;
    }
    if (MprUtil_StrCaseCmp(word, "DfsIf") == 0) {
        if (argc >= 3) dfs_Param::m_dfsIfLog = dfs_Mcmd::ParseOnOff(argv[2]) == 0 ? 1 : 0;
        dfs_Debug::PutSwitch(1, "dfs_If Log", dfs_Param::m_dfsIfLog != 0);
        MonLib::PutCrLf();
        return 1;
    }
    if (!mcmd_is_decimal(word)) {
        MonLib::PutStr("???\r\n");
        return 0;
    }
    UInt32 count = MprUtil_DecToInt(word);
    bool decoded = argc < 3 || dfs_Mcmd::ParseOnOff(argv[2]) == 0;
    dfs_FatLog::PrintInfo();
    dfs_FatLog::Dump(count, decoded);
    return 1;
}

int mcmd_fsys(long argc, char** argv) {
    for (long i = 1; i < argc; ++i) {
        MonLib::PutStr(argv[i]);
        MonLib::PutSpace();
    }
    MonLib::PutCrLf();
    // The Fsys console takes its command as argument 1, after the "FSYS" word.
    Int32 rc = Fsys_SetDebug(static_cast<Int32>(argc), argv);
    dfs_Debug::PutHex(1, "Fsys_SetDebug = 0x", static_cast<UInt32>(rc));
    MonLib::PutCrLf();
    return 1;
}

int mcmd_dmsg(long argc, char** argv) {
    dmsg::Print(argc >= 2 && MprUtil_StrCaseCmp(argv[1], "name") == 0);
    return 1;
}

// ---- the console's conventions and the small commands -------------------------------------

struct McmdSwitch {
    const char* command;
    std::atomic<UInt8>* parameter;
    const char* on;
    const char* off;
};
const McmdSwitch kMcmdSwitches[] = {
    {"SETWV", &dfs_Param::m_writeVerify, " Write Verify : ON", " Write Verify : OFF"},
    {"SETWEC", &dfs_Param::m_writeExecCheck, " Write Exec Check : ON", " Write Exec Check : OFF"},
    {"SETPRWE", &dfs_Param::m_PrwEmulate, " +RW Emulate : ON", " +RW Emulate : OFF"},
    {"SETNWE", &dfs_Param::m_nwEmulate, " N Write Emulate : ON", " N Write Emulate : OFF"},
    {"SETDSP", &dfs_Param::m_dataSectionPaddingMode, " +RW Data Section Padding : ON", " +RW Data Section Padding : OFF"},
    {"SETDRM", &dfs_Param::m_driveResetMode, " Drive Reset Mode : ON", " Drive Reset Mode : OFF"},
    {"SETDDC", &dfs_Param::m_bDefaultDirCreation, " Default Dir Creation of HD : ON", " Default Dir Creation of HD : OFF"},
    {"SET80", &dfs_Param::m_80mmMode, " 80mm mode : ON(+RW Video or BD-RE)", " 80mm mode : OFF"},
};

int mcmd_switch(long argc, char** argv) {
    const McmdSwitch* sw = nullptr;
    for (const McmdSwitch& s : kMcmdSwitches) {
        if (MprUtil_StrCaseCmp(s.command, argv[0]) == 0) sw = &s;
    }
    if (sw == nullptr) return 1;
    dfs_mcmd::Echo(argv[0]);
    UInt32 rc = 0;
    if (argc >= 2) {
        MonLib::PutStr(argv[1]);
        int word = dfs_mcmd::OnOff(argv[1]);
        if (word == 2) rc = dfs::ER_INVALID_PARAMETER;
        else *sw->parameter = word == 0 ? 1 : 0;
    }
    MonLib::PutStr("\r\n\r\n");
    MonLib::PutStr(sw->parameter->load() != 0 ? sw->on : sw->off);
    MonLib::PutStr("\r\n");
    dfs_mcmd::PrintResult(rc);
    return 1;
}

int mcmd_setds(long argc, char** argv) {
    dfs_mcmd::Echo(argv[0]);
    if (argc >= 2) {
        UInt32 v = MprUtil_DecToInt(argv[1]);
        MonLib::PutDec(v);
        MonLib::PutSpace();
        dfs_Param::m_dataSectionDefaultSize = static_cast<UInt8>(v);
    }
    if (argc >= 3) {
        UInt32 v = MprUtil_DecToInt(argv[2]);
        MonLib::PutDec(v);
        dfs_Param::m_dataSectionExpandSize = static_cast<UInt8>(v);
    }
    MonLib::PutCrLf();
    while (MonLib::WaitOutput() == 0) {
    }
    dfs_Debug::PutDec(1, " +VR Data Section Default Size : ", dfs_Param::GetDataSectionDefaultSize());
    MonLib::PutStr(" (MB)\r\n");
    dfs_Debug::PutDec(1, " +VR Data Section Expand  Size : ", dfs_Param::GetDataSectionExpandSize());
    MonLib::PutStr(" (MB)\r\n");
    dfs_mcmd::PrintResult(0);
    return 1;
}

int mcmd_setetl(long argc, char** argv) {
    dfs_mcmd::Echo(argv[0]);
    if (argc >= 2) {
        UInt32 level = MprUtil_DecToInt(argv[1]) & 0xFF;
        MonLib::PutHex(2, level);
        dfs_Param::SetAvcHdErrorToleranceLevel(level);
    }
    MonLib::PutStr("\r\n AVCHD Error Tolerance Level : ");
    MonLib::PutHex(2, dfs_Param::m_avcHdErrorToleranceLevel);
    MonLib::PutStr("\r\n");
    return 1;
}

int mcmd_dubbing(long argc, char** argv) {
    dfs_mcmd::Echo(argv[0]);
    if (argc >= 2) MonLib::PutStr(argv[1]);
    MonLib::PutCrLf();
    dfs_If* drive = dfs_mcmd::CurrentDrive();
    if (drive == nullptr) return 1;
    int word = argc >= 2 ? dfs_mcmd::OnOff(argv[1]) : 2;
    if (word != 2) drive->SetDubbingStatus(word == 0 ? 1 : 0, 0);
    dfs_mcmd::PrintResult(drive->PrintLog(0x40000));
    return 1;
}

int mcmd_err(long argc, char** argv) {
    dfs_mcmd::Echo(argv[0]);
    if (argc < 2) {
        MonLib::PutStr("\r\n\r\n");
        dfs_Debug::GetFunctionName(0xFFFFFFFF);
        MonLib::PutCrLf();
        dfs_Debug::GetErrorName(0xFFFFFFFF);
        MonLib::PutCrLf();
        return 1;
    }
    UInt32 code = mcmd_hex(argv[1]);
    MonLib::PutHex(8, code);
    MonLib::PutCrLf();
    if (code != 0) dfs_mcmd::PrintResult(code);
    return 1;
}

int mcmd_init(long, char** argv) {
    MonLib::PutStr(argv[0]);
    MonLib::PutCrLf();
    static char noFsysInit[] = "";
    dfs_mcmd::PrintResult(dfs_If::InitPackage(noFsysInit));
    return 1;
}

int mcmd_mrr(long, char** argv) {
    MonLib::PutStr(argv[0]);
    MonLib::PutCrLf();
    dfs_If* drive = dfs_mcmd::CurrentDrive();
    if (drive == nullptr) return 1;
    dfs_mcmd::PrintResult(drive->MovieRecReady());
    return 1;
}

int mcmd_debug_nothing(long, char**) { return 1; }

int mcmd_debug_drive_check(long, char** argv) {
    if (dfs_mcmd::CurrentDrive() != nullptr && MprUtil_StrCaseCmp(argv[0], "Keslin") == 0) {
        MonLib::PutStr(argv[0]);
        MonLib::PutCrLf();
    }
    return 1;
}

int mcmd_debug_torve(long argc, char** argv) {
    dfs_If* drive = dfs_mcmd::CurrentDrive();
    if (drive == nullptr || argc < 2) return 1;
    if (MprUtil_StrCaseCmp(argv[1], "Set") == 0) drive->SetStreamArea();
    else if (MprUtil_StrCaseCmp(argv[1], "Clear") == 0) drive->ClearStreamArea();
    return 1;
}

int mcmd_debug_memory(long argc, char** argv) {
    MonLib::PutStr("\r\n\r\n-----------  dfs_MemManager -----------------\r\n");
    dfs_MemManager::DisplayListAll();
    MonLib::PutCrLf();
    dfs_MemManager::DisplayUsage();
    MonLib::PutStr("\r\n\r\n");
    if (argc >= 2 && MprUtil_StrCaseCmp(argv[1], "ncoff") == 0) {
        MonLib::PutStr(argv[1]);
        MonLib::PutCrLf();
        return 1;
    }
    (void)argv;
    MonLib::PutStr("-----------  dfs_MemNonCacache -----------------\r\n");
    dfs_MemNonCache::DisplayArea();
    MonLib::PutCrLf();
    dfs_MemNonCache::DisplayUsage();
    return 1;
}

int mcmd_debug_minifup(long, char** argv) {
    MonLib::PutStr(argv[0]);
    MonLib::PutCrLf();
    dfs_mcmd::PrintResult(dfs::ER_NOT_SUPPORTED);
    return 1;
}

int mcmd_debug_restruct(long, char** argv) {
    dfs_mcmd::Echo(argv[0]);
    MonLib::PutStr("\r\nRestruct test mode In...\r\n");
    dfs_Param::SetRestructTest(1);
    return 1;
}

const MonCmdTbl kMcmdDfsTable[] = {
    {"ATTRIB", dfs_mcmd::Attrib, "Change Attribute : ATTRIB <+/- RASH> <FileName>"},
    {"CD", dfs_mcmd::Cd, "Cange current directory : CD <Dir>"},
    {"CP", dfs_mcmd::Cp, "Copy File [-r] [-f] [-c] <Source> <Dest>"},
    {"CHDRV", mcmd_chdrv, "Change Drive : CHDRV <DriveLetter>"},
    {"CHMOD", dfs_mcmd::Chmod, "Change Attribute : Chmod <\"+w\"or\"-w\"> <FileName>"},
    {"CUTOFF", dfs_mcmd::Cutoff, "Cutoff : CUTOFF <FileName> <offset> <length/\"end\">"},
    {"DEBUG", mcmd_debug, "Debug Commands"},
    {"DIVIDE", dfs_mcmd::Divide,
     "Divide : DIVIDE <TargetFileName> <1stFileName> <2ndFileName> <DividePos(DEC)> [<FirstFileSize(DEC)>]"},
    {"DUBBING", mcmd_dubbing, "Set Dubbing Status : DUBBING <ON/OFF>"},
    {"DUMP", dfs_mcmd::Dump, "Dump File : DUMP <FileName> [<offset>] [<bytes>] [<BufferSize>] [<PassThrough>]"},
    {"ERR", mcmd_err, "Print Error Message : ERR <code> "},
    {"FILE", mcmd_file, "File Commands"},
    {"FILL", dfs_mcmd::Fill, "Fill Media"},
    {"F2M", dfs_mcmd::FileToMem, "FileToMem  : F2M <FileName> <startAdr> <size> "},
    {"FINALIZE", dfs_mcmd::Finalize, "Finalize : FINALIZE"},
    {"FLUSH", dfs_mcmd::Flush, "Flush Volume : FLUSH"},
    {"FORMAT", dfs_mcmd::Format, "Format the disc : Format"},
    {"GETDINF", dfs_mcmd::GetDeviceInfo, "GetDeviceInfo : GETDINF"},
    {"GETFINT", dfs_mcmd::GetFinalizeTime, "Get Finalize Time : GETFINT"},
    {"GETFMTT", dfs_mcmd::GetFormatTime, "Get Format Time : GETFMTT <Fsm> <Version>"},
    {"GETUFINT", dfs_mcmd::GetUnfinalizeTime, "Get Unfinalize Time : GETUFINT"},
    {"INIT", mcmd_init, "Initialize DFS Package : Init"},
    {"LABEL", dfs_mcmd::Label, "Set Volume Label : LABEL <NewLabel>"},
    {"LN", dfs_mcmd::Link, "Make a new link: LINK <TargetFile> <NewFile>"},
    {"LS", dfs_mcmd::Ls, "List current directory : LS [-L/-TIME/-LSN/-SPEED]"},
    {"M2F", dfs_mcmd::MemToFile, "MemToFile  : M2F <startAdr> <size> <FileName> "},
    {"MKDIR", dfs_mcmd::Mkdir, "Make directory : MKDIR <NewDir>"},
    {"MKDRV", mcmd_mkdrv, "Make Drive : MKDRV <DeviceName> [deviceType(hex)] [timeout(dec)]"},
    {"MKFILE", dfs_mcmd::Mkfile, "Make File  : MKFILE <FileName> [bytes] [options... ]"},
    {"MOUNT", dfs_mcmd::Mount, "Mount the disc : Mount [INFO/GREC/CLEARCANCEL]"},
    {"MRR", mcmd_mrr, "Movie Rec Ready : MRR"},
    {"RENAME", dfs_mcmd::Rename, "Rename : rename <old name> <new name>"},
    {"MV", dfs_mcmd::Move, "Move : mv <old name> <new name>"},
    {"PWD", dfs_mcmd::Pwd, "Print working directory : PWD"},
    {"READ", dfs_mcmd::Read, "Read speed : READ <FileName> [<BufferSize>]"},
    {"RESTRUCT", dfs_mcmd::Restruct, "Restruct"},
    {"RM", dfs_mcmd::Rm, "Remove File : RM <RemoveFie>"},
    {"RMDIR", dfs_mcmd::Rmdir, "Remove directory : RMDIR <RemoveDir>"},
    {"RMDRV", mcmd_rmdrv, "Remove Drive : RMDRV <DriveLetter>"},
    {"SALVAGE", dfs_mcmd::Salvage, "Salvage "},
    {"SE", mcmd_se, "Simulate Error : SE"},
    {"SET80", mcmd_switch, "Set 80mm Mode: SET80 <ON/OFF>"},
    {"SETDS", mcmd_setds, "Set DataSectionSize & ExpandSize : SETDS <DataSectionSize(MB)> <ExpandSize(MB)>"},
    {"SETDDC", mcmd_switch, "Set Default Dir Creation: SETDDC <ON/OFF>"},
    {"SETDRM", mcmd_switch, "Set Drive Reset Mode : SETDRM <ON/OFF>"},
    {"SETDSP", mcmd_switch, "Set Data Section Padding : SETDSP [<ON/OFF>]"},
    {"SETETL", mcmd_setetl, "Set AVCHD Error Tolerance Level : SETETL <LEVEL>"},
    {"SETNWE", mcmd_switch, "Set N Write Emulate : SETNWE <ON/OFF>"},
    {"SETPRWE", mcmd_switch, "Set +RW Emulate : SETPRWE <ON/OFF>"},
    {"SETWEC", mcmd_switch, "Write Exec Check : SETWEC <ON/OFF>"},
    {"SETWP", dfs_mcmd::SetWriteProtect, "Set Write Protect : SETWP <protect bit>"},
    {"SETWV", mcmd_switch, "Write Verify : SETWV <ON/OFF>"},
    {"TOUCH", dfs_mcmd::Touch, "Touch File : TOUCH <filename>"},
    {"UNFINALIZE", dfs_mcmd::Unfinalize, "Unfinalize : Unfinalize"},
    {"UNMOUNT", dfs_mcmd::Unmount, "Unmount the disc : Unmount [<compulsion/destroy>]"},
    {"VF", mcmd_vf, "VF : VF"},
    {"VXX", mcmd_vxx, "Vxx Commands"},
    {nullptr, nullptr, nullptr},
};
static_assert(sizeof kMcmdDfsTable / sizeof kMcmdDfsTable[0] == 58, "57 commands and the end row");

}  // namespace

const MonCmdTbl dfs_Mcmd::m_cmdSubTableDfsDebug[] = {
    {"Pelto", mcmd_debug_drive_check, "Pelto"},
    {"DMSG", mcmd_dmsg, "Debug/Dying Message"},
    {"FAT", mcmd_fat, "FAT [<count 0=all>] [<conv OM/OFF>]"},
    {"FSYS", mcmd_fsys, "Fsys"},
    {"Vomb", mcmd_debug_nothing, "Vomb"},
    {"LOG", dfs_mcmd::DebugLog, "LOG [<disc access Inhibit ON/OFF>]"},
    {"TORVE", mcmd_debug_torve, "TORVE"},
    {"MEMORY", mcmd_debug_memory, "Allocate Memory List : MEMORY"},
    {"MEMTEST", dfs_mcmd::MemTest, "MEMORY TEST"},
    {"MINIFUP", mcmd_debug_minifup, "MiniFup IF"},
    {"Keslin", mcmd_debug_drive_check, "Keslin"},
    {"WENSLIP", mcmd_debug_nothing, "WENSLIP"},
    {"RESTRUCT", mcmd_debug_restruct, "RESTRUCT"},
    {nullptr, nullptr, nullptr},
};

void dfs_Mcmd::Register() {
    MonLib::AddCmd("DFS", dfs_Mcmd::Dfs, "DFS Monitor Command");
    m_dataForFileSubCmd[0] = m_dataForFileSubCmd[1] = 0;
}

int dfs_Mcmd::Dfs(long argc, char** argv) {
    if (argc == 2 && std::strlen(argv[1]) == 2 && argv[1][1] == ':') {
        MonLib::PutStr(argv[0]);
        MonLib::PutSpace();
        MonLib::PutStr(argv[1]);
        MonLib::PutCrLf();
        dfs_If* client = dfs_If::FindByDriveLetter(argv[1]);
        if (client != nullptr) dfs_If::SetCurrent(client);
        else MonLib::PutStr("### Not exist drive letter ###\r\n");
        PrintDriveList();
        return 1;
    }
    if (argc >= 2 && MprUtil_StrCaseCmp(argv[1], "rem") == 0) return 1;  // a comment line
    MonLib::PutStr(argv[0]);
    MonLib::PutSpace();
    return MonLib::ExecSubCmd(kMcmdDfsTable, argc - 1, argv + 1);
}

// ---- conventions shared by the console's sources ---------------------------------------------

dfs_If* dfs_mcmd::CurrentDrive() {
    dfs_If* drive = dfs_If::GetCurrent();
    if (drive == nullptr) MonLib::PutStr("\r\n### not exist currrent drive ###\r\n");
    return drive;
}

void dfs_mcmd::PrintResult(UInt32 code) {
    MonLib::PutCrLf();
    if (code == 0) {
        MonLib::PutStr("Success!");
    } else {
        MonLib::PutStr("## Error:");
        MonLib::PutStr(dfs_Debug::GetErrorName(code));
        MonLib::PutStr(" (0x");
        MonLib::PutHex(8, code);
        MonLib::PutStr(") ##");
    }
    MonLib::PutCrLf();
}

void dfs_mcmd::Echo(const char* word) {
    MonLib::PutStr(word);
    MonLib::PutSpace();
}

int dfs_mcmd::OnOff(const char* word) { return dfs_Mcmd::ParseOnOff(word); }

void dfs_Mcmd::PrintDriveList() {
    MonLib::PutStr("       FSM    P DevType DeviceName       CurDir\r\n");
    if (dfs_ClientCount() == 0) {
        MonLib::PutStr("no dfs_If instance\r\n");
        return;
    }
    dfs_ForEachClient(mcmd_list_one, nullptr);
}

int dfs_Mcmd::ParseOnOff(const char* text) {
    if (text == nullptr) return 2;
    if (MprUtil_StrCaseCmp(text, "ON") == 0) return 0;
    if (MprUtil_StrCaseCmp(text, "OFF") == 0) return 1;
    return 2;
}

void dfs_Mcmd::GetPrompt(char* out, UInt32 size) {
    if (out == nullptr || size == 0) return;
    out[0] = '\0';
    dfs_If* client = dfs_If::GetCurrent();
    if (client == nullptr) return;
    const char* drive = client->GetDriveText();
    char cwd[256] = {};
    if (client->GetCore() == nullptr || client->Getwd(cwd) != 0) cwd[0] = '\0';
    std::snprintf(out, size, "%s%s>", drive != nullptr ? drive : "", cwd);
}

void dfs_Mcmd::HexDump(const void* data, UInt32 size, UInt32 address, bool repeatHeader) {
    const auto* bytes = static_cast<const UInt8*>(data);
    // 64-bit positions: a range that ends at the top of the display space does not wrap.
    UInt64 start = address & ~0xFu;
    UInt64 end = UInt64{address} + size;
    UInt32 line = 0;
    for (UInt64 row = start; row < end; row += 16, ++line) {
        if (line == 0 || (repeatHeader && line % 16 == 0)) {
            if (line != 0) MonLib::PutCrLf();
            MonLib::WaitOutput();
            MonLib::PutStr(" Address  | +0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +A +B +C +D +E +F | 0123456789ABCDEF\r\n");
            MonLib::PutStr("----------+-------------------------------------------------+-----------------\r\n");
        }
        char text[100];
        int n = std::snprintf(text, sizeof text, " %08X | ", static_cast<UInt32>(row));
        char chars[17] = {};
        for (UInt32 i = 0; i < 16; ++i) {
            UInt64 a = row + i;
            if (a < address || a >= end) {
                n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "   ");
                chars[i] = ' ';
            } else {
                UInt8 b = bytes[a - address];
                n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "%02X ", b);
                chars[i] = b < 0x20 || b > 0x7E ? '.' : static_cast<char>(b);
            }
        }
        std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "| %s\r\n", chars);
        MonLib::PutStr(text);
    }
}

UInt32 dfs_Mcmd::FindBackEnd(const char* name) {
    if (name == nullptr) return dfs::ER_INVALID_PARAMETER;
    for (UInt32 i = 0; i < dfs_Core::kFTableNum; ++i) {
        if (MprUtil_StrCaseCmp(dfs_Core::FTable[i].name, name) == 0) return i;
    }
    return dfs::ER_INVALID_PARAMETER;
}

UInt32 dfs_Mcmd::ChmodProc(const char* name, UInt8 attributes, void* user) {
    MonLib::PutStr("[ChmodProc] ");
    MonLib::PutStr(name != nullptr ? name : "");
    const auto* select = static_cast<const UInt32*>(user);
    UInt8 out = attributes;
    if ((attributes & dfs::kAttrLabel) == 0 && (attributes & dfs::kAttrDirectory) == 0 && select != nullptr) {
        const UInt8 bits[4] = {dfs::kAttrReadOnly, dfs::kAttrArchive, dfs::kAttrSystem, dfs::kAttrHidden};
        for (int i = 0; i < 4; ++i) {
            if (select[i] == 0) out = static_cast<UInt8>(out & ~bits[i]);
            else if (select[i] == 1) out = static_cast<UInt8>(out | bits[i]);
        }
    }
    if (out == attributes) {
        MonLib::PutStr(" skip.");
    } else {
        MonLib::PutStr(" changed !! 0x");
        MonLib::PutHex(2, attributes);
        MonLib::PutStr(" -> 0x");
        MonLib::PutHex(2, out);
    }
    MonLib::PutCrLf();
    return out;
}

UInt32 dfs_Mcmd::RmProc(const char* name, UInt8 attributes, void*) {
    constexpr UInt8 kKept = dfs::kAttrReadOnly | dfs::kAttrSystem | dfs::kAttrLabel | dfs::kAttrDirectory;
    bool skip = (attributes & kKept) != 0;
    int on = dfs_Debug::m_bInfo;
    MonLib::PutStr(skip ? "[RmProc]skip " : "[RmProc]remove ", on);
    MonLib::PutStr(name != nullptr ? name : "", on);
    MonLib::PutStr(skip ? " !!\r\n" : " ...\r\n", on);
    return skip ? 1 : 0;
}

UInt32 dfs_Mcmd::ChangeAttributes(dfs_If* client, const char* name, const Int32 select[4]) {
    if (client == nullptr || name == nullptr || select == nullptr) return dfs::ER_INVALID_PARAMETER;
    // ChmodProc keeps a bit for every selector but 0 and 1 (ATTRIB passes -1).
    UInt32 words[4];
    for (int i = 0; i < 4; ++i) words[i] = static_cast<UInt32>(select[i]);
    if (std::strcmp(name, "*") == 0 || std::strcmp(name, "*.*") == 0) return client->ChmodAll("*.*", ChmodProc, words);
    dfs_Global::Status status{};
    UInt32 rc = client->Stat(name, &status);
    if (rc != 0) return rc;
    UInt8 attributes = static_cast<UInt8>((status.readOnly != 0 ? dfs::kAttrReadOnly : 0) |
                                          (status.archive != 0 ? dfs::kAttrArchive : 0) |
                                          (status.system != 0 ? dfs::kAttrSystem : 0) |
                                          (status.hidden != 0 ? dfs::kAttrHidden : 0));
    return client->Chmod(name, static_cast<UInt8>(ChmodProc(name, attributes, words)));
}

namespace {
constexpr UInt32 kItemBup = dfs_Mcmd::kItemBup;
struct ItemRow {
    const char* word;
    UInt32 item;
};
constexpr ItemRow kItemRows[] = {
    {"IFO", 0},          {"IFO1", 0},           {"IFO2", 1},          {"IFO3", 2},
    {"MENU", 0x10000000}, {"TT", 0x20000000},   {"BUP", kItemBup},    {"BUP1", kItemBup},
    {"BUP2", kItemBup + 1}, {"BUP3", kItemBup + 2},
};
constexpr UInt32 kItemMaxText = 10;
}  // namespace

bool dfs_Mcmd::ParseItemName(const char* text, UInt32* kind, UInt32* vtsNumber, UInt32* item) {
    if (text == nullptr || strnlen(text, kItemMaxText + 1) > kItemMaxText) return false;
    const char* colon = std::strchr(text, ':');
    if (colon == nullptr) return false;
    size_t ownerLength = static_cast<size_t>(colon - text);
    UInt32 k = 0, number = 0;
    if (ownerLength == 3 && MprUtil_StrNCaseCmp(text, "VMG", 3) == 0) {
        k = 1;
    } else if ((ownerLength == 4 || ownerLength == 5) && MprUtil_StrNCaseCmp(text, "VTS", 3) == 0) {
        for (size_t i = 3; i < ownerLength; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            number = number * 10 + static_cast<UInt32>(text[i] - '0');
        }
    } else {
        return false;
    }
    for (const ItemRow& row : kItemRows) {
        if (MprUtil_StrCaseCmp(colon + 1, row.word) == 0) {
            if (kind != nullptr) *kind = k;
            if (vtsNumber != nullptr) *vtsNumber = number;
            if (item != nullptr) *item = row.item;
            return true;
        }
    }
    return false;
}

UInt32 dfs_Mcmd::ItemFromSelector(UInt32 selector, UInt32* item) {
    static constexpr UInt32 kSelectors[][2] = {{0, 0},           {1, 1},           {2, 2},
                                               {10, 0x10000000}, {20, 0x20000000}, {30, kItemBup},
                                               {31, kItemBup + 1}, {32, kItemBup + 2}};
    for (const auto& row : kSelectors) {
        if (row[0] == selector) {
            if (item != nullptr) *item = row[1];
            return 0;
        }
    }
    return dfs::ER_INVALID_PARAMETER;
}

const char* dfs_Mcmd::ItemName(UInt32 item) {
    switch (item) {
    case 0: return "IFO      ";
    case 1: return "IFO_02   ";
    case 2: return "IFO_03   ";
    case 0x10000000: return "MENU_VOBS";
    case 0x20000000: return "TT_VOBS  ";
    case kItemBup: return "BUP      ";
    case kItemBup + 1: return "BUP_02   ";
    case kItemBup + 2: return "BUP_03   ";
    default: return "Unknown  ";
    }
}

UInt32 dfs_Mcmd::Open(dfs_If* client, const char* name, UInt32 mode, UInt32* handle) {
    if (client == nullptr || name == nullptr || handle == nullptr) return dfs::ER_INVALID_PARAMETER;
    UInt32 kind = 0, number = 0, item = 0;
    if (!ParseItemName(name, &kind, &number, &item)) return client->Open(name, mode, handle);
    if (m_vxxItemHandle != 0) return dfs::ER_SEQUENCE;
    UInt32 owner = 0;
    UInt32 rc = kind == 1 ? client->OpenVMG(0, &owner) : client->OpenVTS(number, 0, &owner);
    if (rc != 0) return rc;
    UInt32 itemHandle = 0;
    rc = client->OpenVXXItem(owner, item, mode, &itemHandle);
    if (rc != 0) {
        if (kind == 1) client->CloseVMG(owner, dfs_If::kVxxClose);
        else client->CloseVTS(owner, dfs_If::kVxxClose);
        return rc;
    }
    m_vxxHandle = owner;
    m_vxxItemHandle = itemHandle;
    m_vxxKind = kind;
    *handle = itemHandle;
    return 0;
}

UInt32 dfs_Mcmd::Close(dfs_If* client, UInt32 handle, UInt32 compulsion) {
    if (client == nullptr || handle == 0) return dfs::ER_INVALID_PARAMETER;
    if (handle != m_vxxItemHandle) return client->Close(handle, compulsion);
    // The owner goes only with its item: an item still open keeps it for the next close.
    UInt32 rc = client->CloseVXXItem(handle, compulsion);
    if (rc != 0) return rc;
    rc = m_vxxKind == 1 ? client->CloseVMG(m_vxxHandle, dfs_If::kVxxClose)
                        : client->CloseVTS(m_vxxHandle, dfs_If::kVxxClose);
    m_vxxHandle = m_vxxItemHandle = m_vxxKind = 0;
    return rc;
}

UInt32 dfs_Mcmd::CloseFile(dfs_If* client, UInt32 handle) {
    UInt32 rc = Close(client, handle, 0);
    if (rc != 0 && client != nullptr && handle != 0) Close(client, handle, 1);
    return rc;
}

UInt32 dfs_Mcmd::PrintLayout(dfs_If* client, UInt32 owner, const char* title) {
    if (client == nullptr) return dfs::ER_INVALID_PARAMETER;
    dfs_Global::VxxLayout layout{};
    UInt32 rc = client->GetVXXLayout(owner, &layout);
    if (rc != 0) return rc;
    MonLib::PutStr(title != nullptr ? title : "");
    MonLib::PutCrLf();
    const UInt32 sizes[] = {layout.ifoSize, layout.menuSize, layout.titleSize, layout.bupSize,
                            layout.ifo2Size, layout.ifo3Size, layout.reserveSize};
    const UInt32 items[] = {0, 0x10000000, 0x20000000, kItemBup, 1, 2, 0xFFFFFFFF};
    for (int i = 0; i < 7; ++i) {
        MonLib::PutStr(" - ");
        MonLib::PutStr(ItemName(items[i]));
        MonLib::PutStr(" = 0x");
        MonLib::PutHex(8, sizes[i]);
        MonLib::PutCrLf();
    }
    return 0;
}
