// The DFS console's volume and device commands: mount and the volume report, unmount,
// format, flush, finalise, the time estimates, the device report, the label, the write
// protection, salvage and restructure.
#include <cstdio>
#include <cstring>

#include "mpr/dfs/dfs_debug.h"
#include "mpr/dfs/dfs_mcmd.h"
#include "mpr/dfs/dfs_mcmd_local.h"
#include "mpr/dfs/dfs_mem.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_util_str.h"
#include "mpr/utils/stop_watch.h"

namespace dfs_mcmd {

void TimeLine(const char* label, MprUtil_StopWatchRecord* watch) {
    MonLib::PutStr(MprUtil_StopWatchTimeText(label, watch));
    MonLib::PutCrLf();
}

namespace {

void line(const char* text) {
    MonLib::PutStr(text);
    MonLib::PutCrLf();
}

void put_hex_line(const char* label, UInt32 digits, UInt32 value) {
    MonLib::PutStr(label);
    MonLib::PutHex(digits, value);
    MonLib::PutCrLf();
}

const char* pick(const char* const* names, UInt32 count, UInt32 value, const char* other) {
    return value < count ? names[value] : other;
}

// The DFS size line: sectors in decimal and hexadecimal, then the bytes in their unit.
void size_line(const char* label, UInt32 sectors, UInt32 sectorSize) {
    char text[160];
    UInt64 bytes = UInt64{sectors} * sectorSize;
    int n = std::snprintf(text, sizeof text, "%s%u [%08X] sectors / ", label, sectors, sectors);
    if (bytes >= (UInt64{1} << 30)) {
        std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "%llu.%lluGB\r\n",
                      static_cast<unsigned long long>(bytes >> 30),
                      static_cast<unsigned long long>((bytes & ((UInt64{1} << 30) - 1)) / 0x6700000));
    } else if (bytes >= (UInt64{1} << 20)) {
        std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "%llu.%lluMB\r\n",
                      static_cast<unsigned long long>(bytes >> 20),
                      static_cast<unsigned long long>((bytes & ((UInt64{1} << 20) - 1)) / 0x19C00));
    } else if (bytes >= 1024) {
        std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "%lluKB\r\n",
                      static_cast<unsigned long long>(bytes >> 10));
    } else {
        std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "%llubytes\r\n",
                      static_cast<unsigned long long>(bytes));
    }
    MonLib::PutStr(text);
}

void volume_report(dfs_If* drive) {
    dfs_Global::VolumeInfo info{};
    UInt32 rc = drive->GetVolumeInfo(&info);
    if (rc != 0) {
        PrintResult(rc);
        return;
    }
    static const char* const kKinds[] = {" Standard File System.",
                                         " FAT File System(PrFile).",
                                         " Mounted by DVD-VIDEO Restricted Overwrite File System.",
                                         " Mounted by DVD-VIDEO Incremental Recording File System.",
                                         " Mounted by DVD-VIDEO DVD+R Recording File System.",
                                         " Mounted by UDF File System.",
                                         " Mounted by BLANK System.",
                                         " Mounted by Program Load File System."};
    MonLib::PutStr(pick(kKinds, 8, info.ftIndex, " Mounted By Unknown File System."));
    MonLib::PutStr(" [Version = 0x");
    MonLib::PutHex(4, info.formatRevision);
    MonLib::PutStr("(");
    MonLib::PutHex(4, info.version2);
    MonLib::PutStr(")]\r\n");
    line(" - Format Time           = ----/--/-- --:--:--");
    char label[sizeof info.label + 1] = {};
    std::memcpy(label, info.label, sizeof info.label);
    MonLib::PutStr(" - VolumeLabel           = \"");
    MonLib::PutStr(label);
    line("\"");
    while (MonLib::WaitOutput() == 0) {
    }
    MonLib::PutStr(" - Finalize              = ");
    MonLib::PutStr((info.capability & 0x01) != 0 ? "ON" : "OFF");
    if ((info.capability & 0x10) != 0) MonLib::PutStr(" , Enable Finalize Command");
    if ((info.capability & 0x20) != 0) MonLib::PutStr(" , Enable Unfinalize Command");
    MonLib::PutCrLf();
    MonLib::PutStr(" - WriteProtect          = ");
    MonLib::PutStr(info.writeProtect != 0 ? "ON" : "OFF");
    MonLib::PutStr(" (0x");
    MonLib::PutHex(2, info.writeProtect);
    MonLib::PutStr(")\r\n");
    static const char* const kPhysical[] = {"pfsUnknown", "pfsFormatted", "pfsNotFormatted"};
    static const char* const kSalvage[] = {"ssNotNeedSalvage", "ssNeedSalvage", "ssNeedSalvageFsOnly", "ssFailedInSalvage"};
    static const char* const kRecovery[] = {"rsNotNeedRecovery", "rsNeedRecovery", "rsFailedInRecovery"};
    static const char* const kRestructure[] = {"rssNotNeedRestructure", "rssNeedRestructure", "rssFailedInRestructure"};
    MonLib::PutStr(" - PhysicalFormatStatus  = ");
    line(pick(kPhysical, 3, info.one, "Unknown"));
    MonLib::PutStr(" - SalvageStatus         = ");
    line(pick(kSalvage, 4, info.volumeStatus, "Unknown"));
    MonLib::PutStr(" - RecoveryStatus        = ");
    line(pick(kRecovery, 3, info.zero32, "Unknown"));
    MonLib::PutStr(" - RestructureStatus     = ");
    line(pick(kRestructure, 3, info.restructure, "Unknown"));
    while (MonLib::WaitOutput() == 0) {
    }
    char text[120];
    UInt32 block = info.eccSectors * info.sectorSize;
    std::snprintf(text, sizeof text, " - Block(ECC) Size       = %u [%08X] bytess\r\n", block, block);
    MonLib::PutStr(text);
    std::snprintf(text, sizeof text, " - Sector(Cluster) Size  = %u [%08X] bytess\r\n", info.sectorSize, info.sectorSize);
    MonLib::PutStr(text);
    size_line(" - PartitionSize         = ", info.freeSpace[0], info.sectorSize);
    size_line(" - FreeSpaceSize         = ", info.freeSpace[1], info.sectorSize);
    size_line(" - freeSpaceSizeForMovie = ", info.freeSpace[2], info.sectorSize);
    size_line(" - freeSpaceSizeForStill = ", info.freeSpace[3], info.sectorSize);
    UInt32 rate = info.freeSpace[0] == 0 ? 0
                                         : static_cast<UInt32>((UInt64{info.freeSpace[0]} - info.freeSpace[1]) * 100 /
                                                               info.freeSpace[0]);
    std::snprintf(text, sizeof text, " - The rate of use       = %u %%\r\n", rate);
    MonLib::PutStr(text);
    while (MonLib::WaitOutput() == 0) {
    }
    UInt8 writeData = 0;
    if (drive->GetWriteDataInfo(&writeData) == 0) {
        MonLib::PutStr(" - Write data Info       = ");
        if (writeData == 0) MonLib::PutStr("not exist write data");
        if ((writeData & 1) != 0) MonLib::PutStr("Drive ");
        if ((writeData & 2) != 0) MonLib::PutStr("FileSystem ");
        if ((writeData & 4) != 0) MonLib::PutStr("FileSystem(NormalVolumeFlush) ");
        MonLib::PutStr("\r\n");
        while (MonLib::WaitOutput() == 0) {
        }
    }
    UInt32 mode = 0;
    if (drive->GetApplicationMode(&mode) == 0) {
        static const char* const kModes[] = {"Unknown", "VF", "VR(Normal)", "+RW Video", "AVCHD"};
        MonLib::PutStr(" - Application Mode      = ");
        line(pick(kModes, 5, mode, "Unknown"));
    }
    UInt32 normal = 0, realTime = 0, quick = 0;
    if (drive->GetAlignmentSize(&normal, &realTime, &quick) == 0) {
        line("AlignmentSizeInfo");
        put_hex_line(" - normalFile              = ", 8, normal);
        put_hex_line(" - realTimeFile            = ", 8, realTime);
        put_hex_line(" - quickCreate             = ", 8, quick);
    }
    UInt32 params[11] = {};
    if (drive->GetRemainCalcParameters(params) == 0 && params[0] == 5) {
        line("RemainCalcParameters:Fat");
        std::snprintf(text, sizeof text, " - bytesPerDirEntry = %u [%08X] bytes\r\n", params[1], params[1]);
        MonLib::PutStr(text);
    }
}

}  // namespace

int Mount(long argc, char** argv) {
    Echo(argv[0]);
    if (argc >= 2) {
        MonLib::PutStr(argv[1]);
        MonLib::PutCrLf();
    }
    MonLib::PutCrLf();
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    MprUtil_StopWatchRecord watch{};
    const char* word = argc >= 2 ? argv[1] : "";
    bool reportOnly = MprUtil_StrCaseCmp(word, "INFO") == 0;
    bool grec = MprUtil_StrCaseCmp(word, "GREC") == 0;
    if (MprUtil_StrCaseCmp(word, "ALL") == 0) {
        dfs_Param::m_ptargetFTable = nullptr;
        MonLib::PutStr("\r\n## Mount Target Change : ALL\r\n## ->");
        for (const dfs_FTableRow& row : dfs_Core::FTable) {
            MonLib::PutSpace();
            MonLib::PutStr(row.name);
        }
        MonLib::PutCrLf();
    } else if (MprUtil_StrCaseCmp(word, "CLEARCANCEL") == 0) {
        drive->ClearCancelFlag();
    } else if (!reportOnly && !grec && word[0] != '\0') {
        UInt32 index = dfs_Mcmd::FindBackEnd(word);
        if (index < dfs_Core::kFTableNum) {
            dfs_Param::m_ptargetFTable = &dfs_Core::FTable[index];
            MonLib::PutStr("\r\n## Mount Target Change : ");
            MonLib::PutStr(dfs_Core::FTable[index].name);
            MonLib::PutCrLf();
        }
    }
    MprUtil_StopWatchStart(&watch);
    bool report = true;
    if (!reportOnly) {
        UInt32 rc = grec ? drive->GRecMount() : drive->Mount(dfs_If::kAnyBackEnd, nullptr);
        if (rc == 0 && !grec) drive->SetPlusVRMode(0);  // the disc back ends' mode; the others refuse it
        PrintResult(rc);
        report = rc == 0 || rc == dfs::ER_MOUNTED;
    }
    if (report) volume_report(drive);
    MonLib::PutCrLf();
    MprUtil_StopWatchStop(&watch);
    TimeLine("Mount time :", &watch);
    MonLib::PutStr("\r\n\r\n");
    return 1;
}

int Unmount(long argc, char** argv) {
    Echo(argv[0]);
    UInt32 type = 0;
    bool valid = true;
    if (argc >= 2) {
        MonLib::PutStr(argv[1]);
        if (MprUtil_StrCaseCmp(argv[1], "compulsion") == 0) type = 1;
        else if (MprUtil_StrCaseCmp(argv[1], "destroy") == 0) type = 2;
        else valid = false;
    }
    MonLib::PutCrLf();
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    if (!valid) {
        PrintResult(dfs::ER_INVALID_PARAMETER);
        return 1;
    }
    MprUtil_StopWatchRecord watch{};
    MprUtil_StopWatchStart(&watch);
    UInt32 rc = drive->Unmount(type);
    MprUtil_StopWatchStop(&watch);
    TimeLine("Unmount time :", &watch);
    PrintResult(rc);
    return 1;
}

int Format(long argc, char** argv) {
    Echo(argv[0]);
    if (argc < 2) {
        MonLib::PutStr("Format <Type> [<Version>] [<Label>]\r\n <Type>\r\n"
                       "  ROW : DVD-VIDEO Restricted Overwrite File System\r\n"
                       "  INC : DVD-VIDEO Incremental Recording File System\r\n"
                       "  VPR : DVD-VIDEO DVD+R Recording File System\r\n"
                       "  UDF : DVD-VR or DVD+RW Video \r\n"
                       "  FAT : FAT32\r\n"
                       "  AUTO: Auto Select File System\r\n");
        return 1;
    }
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    UInt32 index = dfs_Mcmd::FindBackEnd(argv[1]);
    if (index >= dfs_Core::kFTableNum) {
        MonLib::PutStr(argv[1]);
        MonLib::PutCrLf();
        PrintResult(dfs::ER_INVALID_PARAMETER);
        return 1;
    }
    UInt16 version = argc >= 3 ? static_cast<UInt16>(MprUtil_HexToInt(argv[2])) : 0;
    const char* label = argc >= 4 ? argv[3] : "";
    bool option = argc >= 5 && OnOff(argv[4]) == 0;
    MonLib::PutStr(dfs_Core::FTable[index].name);
    MonLib::PutSpace();
    MonLib::PutHex(4, version);
    MonLib::PutStr(" \"");
    MonLib::PutStr(label);
    MonLib::PutStr("\" ");
    MonLib::PutStr(option ? "ON" : "OFF");
    MonLib::PutCrLf();
    MprUtil_StopWatchRecord watch{};
    MprUtil_StopWatchStart(&watch);
    UInt32 rc = drive->Format(static_cast<UInt8>(index), version, label, option, 0);
    MprUtil_StopWatchStop(&watch);
    TimeLine("Format time :", &watch);
    PrintResult(rc);
    MonLib::PutCrLf();
    return 1;
}

int Flush(long argc, char** argv) {
    Echo(argv[0]);
    UInt32 kind = argc >= 2 ? MprUtil_DecToInt(argv[1]) : 1;
    if (kind < 1 || kind > 5) kind = 1;
    if (argc >= 2) MonLib::PutDec(kind);
    MonLib::PutCrLf();
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    static const char* const kNames[] = {"", "Compulsion", "Normal", "FileStruct", "", "Normal(QC)"};
    static const UInt32 kSelectors[] = {0, 0xFFFFFFFF, 0, 0xFFFFFFFE, 0, 0xFFFFFFFD};
    MonLib::PutStr(kNames[kind]);
    MonLib::PutCrLf();
    UInt32 rc = 1;
    if (kind != 4) {
        MprUtil_StopWatchRecord watch{};
        MprUtil_StopWatchStart(&watch);
        rc = drive->Flush(kSelectors[kind]);
        MprUtil_StopWatchStop(&watch);
        TimeLine("Flush time :", &watch);
    }
    PrintResult(rc);
    return 1;
}

namespace {
int timed_call(long, char** argv, const char* label, UInt32 (dfs_If::*call)()) {
    Echo(argv[0]);
    MonLib::PutCrLf();
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    MprUtil_StopWatchRecord watch{};
    MprUtil_StopWatchStart(&watch);
    UInt32 rc = (drive->*call)();
    MprUtil_StopWatchStop(&watch);
    TimeLine(label, &watch);
    PrintResult(rc);
    MonLib::PutCrLf();
    return 1;
}
}  // namespace

int Finalize(long argc, char** argv) { return timed_call(argc, argv, "Finalize time :", &dfs_If::Finalize); }
int Unfinalize(long argc, char** argv) { return timed_call(argc, argv, "Unfinalize time :", &dfs_If::Unfinalize); }

int GetFinalizeTime(long, char** argv) {
    Echo(argv[0]);
    MonLib::PutCrLf();
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    UInt32 times[3] = {};
    MprUtil_StopWatchRecord watch{};
    MprUtil_StopWatchStart(&watch);
    UInt32 rc = drive->GetFinalizeTime(times);
    MprUtil_StopWatchStop(&watch);
    if (rc == 0) {
        dfs_Debug::PutDec(1, " Padding      = ", times[0]);
        MonLib::PutCrLf();
        dfs_Debug::PutDec(1, " File System  = ", times[1]);
        MonLib::PutCrLf();
        dfs_Debug::PutDec(1, " Close Border = ", times[2]);
        MonLib::PutCrLf();
        MonLib::PutCrLf();
        TimeLine("GetFinalizeTime() time :", &watch);
    }
    PrintResult(rc);
    return 1;
}

int GetUnfinalizeTime(long, char** argv) {
    Echo(argv[0]);
    MonLib::PutCrLf();
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    UInt32 times[2] = {};
    MprUtil_StopWatchRecord watch{};
    MprUtil_StopWatchStart(&watch);
    UInt32 rc = drive->GetUnfinalizeTime(times);
    MprUtil_StopWatchStop(&watch);
    if (rc == 0) {
        dfs_Debug::PutDec(1, " Unccose Border = ", times[0]);
        MonLib::PutCrLf();
        dfs_Debug::PutDec(1, " File System    = ", times[1]);
        MonLib::PutCrLf();
        MonLib::PutCrLf();
        TimeLine("GetUnfinalizeTime() time :", &watch);
    }
    PrintResult(rc);
    return 1;
}

int GetFormatTime(long argc, char** argv) {
    Echo(argv[0]);
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    UInt32 index = argc >= 3 ? dfs_Mcmd::FindBackEnd(argv[1]) : dfs::ER_INVALID_PARAMETER;
    if (index >= dfs_Core::kFTableNum) {
        PrintResult(dfs::ER_INVALID_PARAMETER);
        return 1;
    }
    UInt16 version = static_cast<UInt16>(MprUtil_HexToInt(argv[2]));
    MonLib::PutStr(dfs_Core::FTable[index].name);
    MonLib::PutSpace();
    MonLib::PutHex(4, version);
    MonLib::PutCrLf();
    UInt32 times[3] = {};
    MprUtil_StopWatchRecord watch{};
    MprUtil_StopWatchStart(&watch);
    UInt32 rc = drive->GetFormatTime(static_cast<UInt8>(index), version, 0, times);
    MprUtil_StopWatchStop(&watch);
    dfs_Debug::PutDec(1, " PhysicalFormat Time : ", times[0]);
    MonLib::PutCrLf();
    dfs_Debug::PutDec(1, " LogicalFormat  Time : ", times[1]);
    MonLib::PutCrLf();
    dfs_Debug::PutDec(1, " Mount Time          : ", times[2]);
    MonLib::PutCrLf();
    MonLib::PutCrLf();
    TimeLine("GetFormatTime() time :", &watch);
    PrintResult(rc);
    return 1;
}

int GetDeviceInfo(long, char** argv) {
    Echo(argv[0]);
    MonLib::PutCrLf();
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    dfs_Global::DeviceInfo info{};
    UInt32 rc = drive->GetDeviceInfo(&info);
    if (rc == 0) {
        MonLib::PutStr("deviceName   = ");
        line(info.deviceName != nullptr ? info.deviceName : "");
        MonLib::PutStr("deviceType   = ");
        const char* type = "unknown";
        switch (info.deviceKind) {
        case dfs::kDVD: type = "DVD"; break;
        case dfs::kHDD: type = "HDD"; break;
        case dfs::kVX: type = "VX"; break;
        case dfs::kFLASH: type = "FLASH"; break;
        case dfs::kCF: type = "CF"; break;
        case dfs::kVFS: type = "VFS"; break;
        default: break;
        }
        line(type);
        if (info.valid != 0 && (info.deviceKind == dfs::kVX || info.deviceKind == dfs::kFLASH)) {
            static const char* const kKinds[] = {"VX", "VX-HG", "VX-PRO", "VX-PROHG", "VX-XC", "VX-XCHG", "VXB", "MMCP"};
            MonLib::PutStr("writeProtect = ");
            line(info.writeProtected != 0 ? "ON" : "OFF");
            MonLib::PutStr("readOnlyVX   = ");
            line(info.flag02 != 0 ? "ON" : "OFF");
            MonLib::PutStr("VX Type      = ");
            line(pick(kKinds, 8, info.mediumType, "unknown"));
            line("[DFS] Media ID");
            dfs_Mcmd::HexDump(info.id, sizeof info.id, 0, false);
        }
    }
    PrintResult(rc);
    return 1;
}

int Label(long argc, char** argv) {
    Echo(argv[0]);
    if (argc >= 2) MonLib::PutStr(argv[1]);
    MonLib::PutCrLf();
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    dfs_Global::VolumeInfo info{};
    UInt32 rc = drive->GetVolumeInfo(&info);
    char label[sizeof info.label + 1] = {};
    if (rc == 0) {
        std::memcpy(label, info.label, sizeof info.label);
        MonLib::PutStr("\r\n    LABEL=\"");
        MonLib::PutStr(label);
        MonLib::PutStr("\"");
    }
    if (rc == 0 && argc >= 2) {
        rc = drive->SetVolumeLabel(argv[1]);
        if (rc == 0) rc = drive->GetVolumeInfo(&info);
        if (rc == 0) {
            while (MonLib::WaitOutput() == 0) {
            }
            std::memcpy(label, info.label, sizeof info.label);
            MonLib::PutStr("\r\nNEW LABEL=\"");
            MonLib::PutStr(label);
            MonLib::PutStr("\"");
        }
    }
    MonLib::PutCrLf();
    PrintResult(rc);
    return 1;
}

int SetWriteProtect(long argc, char** argv) {
    Echo(argv[0]);
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    if (argc < 2) {
        MonLib::PutStr("\r\n\r\n+----+----+\r\n|---M|--SH|\r\n+----+----+\r\nH:Hard  Write Protect Bit\r\n"
                       "S:Soft  Write Protect Bit\r\nM:Media Write Protect Bit\r\n\r\n");
    } else {
        UInt8 bits = static_cast<UInt8>(MprUtil_HexToInt(argv[1]));
        MonLib::PutHex(2, bits);
        MonLib::PutCrLf();
        UInt8 medium = 0, almost = 0;
        UInt32 rc = drive->GetWriteProtectInfo(&medium, &almost);
        if (rc == 0) rc = drive->SetWriteProtect(bits);
        if (rc != 0) {
            PrintResult(rc);
            return 1;
        }
    }
    UInt8 bits = 0, almost = 0;
    UInt32 rc = drive->GetWriteProtectInfo(&bits, &almost);
    if (rc == 0) {
        MonLib::PutStr("Write Protect\r\n");
        const char* const names[] = {"- Hard  = ", "- Soft  = ", "- Media = ", "- Other = "};
        const UInt8 masks[] = {0x01, 0x02, 0x10, 0x80};
        for (int i = 0; i < 4; ++i) {
            MonLib::PutStr(names[i]);
            MonLib::PutStr((bits & masks[i]) != 0 ? "ON\r\n" : "OFF\r\n");
        }
        MonLib::PutStr("- almostWriteInhibitFlag = ");
        MonLib::PutStr(almost != 0 ? "ON\r\n" : "OFF\r\n");
    }
    PrintResult(rc);
    return 1;
}

int Salvage(long, char** argv) {
    Echo(argv[0]);
    MonLib::PutCrLf();
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    MonLib::PutStr("## Salvage Start ...\r\n");
    UInt32 rc = drive->Salvage(nullptr);
    MonLib::PutCrLf();
    PrintResult(rc);
    return 1;
}

int Restruct(long, char** argv) {
    Echo(argv[0]);
    MonLib::PutCrLf();
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    UInt32 rc = dfs::ER_MEMORY_INSUFFICIENT;
    if (dfs_MemNonCache::GetFreeSize() > 0x13FFFFF) {
        MonLib::PutStr("## Restruct Start ...\r\n");
        rc = drive->Restructure();
    }
    MonLib::PutCrLf();
    PrintResult(rc);
    return 1;
}

}  // namespace dfs_mcmd

namespace dfs_mcmd {

int DebugLog(long argc, char** argv) {
    Echo(argv[0]);
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    struct LogWord {
        const char* word;
        UInt32 mask;
    };
    static const LogWord kWords[] = {{"LAYOUT", 0x4}, {"SB", 0x2},         {"UNI", 0x10},    {"FLAG", 0x20},
                                     {"LINK", 0x40},  {"ID", 0x80},        {"MEM", 0x10000}, {"BACKUP", 0x100},
                                     {"HISTORY", 0x20000}, {"CACHE", 0x200}, {"ALL", 0xFFFFFFFF}};
    UInt32 mask = 0x40001;
    bool hrec = false, fsys = false, known = true;
    if (argc >= 2) {
        known = false;
        for (const LogWord& w : kWords) {
            if (MprUtil_StrCaseCmp(argv[1], w.word) == 0) {
                mask = w.mask;
                known = true;
            }
        }
        if (MprUtil_StrCaseCmp(argv[1], "ALL") == 0) hrec = fsys = true;
        if (MprUtil_StrCaseCmp(argv[1], "HREC") == 0) known = hrec = true, mask = 0;
        if (MprUtil_StrCaseCmp(argv[1], "FSYS") == 0) known = fsys = true, mask = 0;
        if (known) {
            MonLib::PutStr(argv[1]);
            MonLib::PutCrLf();
        }
    }
    if (!known) {
        MonLib::PutStr("\r\n LAYOUT : Layout\r\n SB     : Space Bitmap\r\n UNI    : Unique ID\r\n"
                       " FLAG   : ICB Tag flags\r\n LINK   : File Link Count\r\n ID     : Implementation Identifier\r\n"
                       " BACKUP : Backup\r\n MEM    : Memory\r\n HISTORY: Function History\r\n CACHE  : Cache Status\r\n"
                       " HREC   : HRecInfo\r\n FSYS   : Fsys log\r\n ALL    : All\r\n");
        PrintResult(dfs::ER_INVALID_PARAMETER);
        return 1;
    }
    UInt32 rc = mask != 0 ? drive->PrintLog(mask) : 0;
    if (rc == 0 && hrec) {
        UInt32 info[6] = {};
        rc = drive->GetHRecInfo(info);
        if (rc == 0) {
            dfs_Debug::PutBanner(1, 0, "HRecInfo");
            static const char* const kTypes[] = {"non udf", "over write", "N write"};
            MonLib::PutStr("writeType : ");
            MonLib::PutStr(info[0] < 3 ? kTypes[info[0]] : "unknown");
            MonLib::PutCrLf();
            const char* const labels[] = {"max   cnt : ", "use   cnt : ", "free  cnt : ", "quick cnt : "};
            for (int i = 0; i < 4; ++i) {
                dfs_Debug::PutDec(1, labels[i], info[i + 1]);
                MonLib::PutCrLf();
            }
            MonLib::PutStr(info[5] != 0 ? "chg flash : ON\r\n" : "chg flash : OFF\r\n");
        }
    }
    if (fsys) {
        dfs_Debug::PutBanner(1, 0, "FSYS");
        while (MonLib::WaitOutput() == 0) {
        }
    }
    PrintResult(rc);
    return 1;
}

}  // namespace dfs_mcmd
