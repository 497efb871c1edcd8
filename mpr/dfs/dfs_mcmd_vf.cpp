// The DFS console's video-structure commands (VF and VXX sub-tables): VMG and numbered VTS
// owners with their items. The back ends of this system answer "Not supported" to the
// owners' operations, so each command ends at its first failing call with its result line.
#include <cstdio>
#include <cstring>

#include "mpr/dfs/dfs_mcmd.h"
#include "mpr/dfs/dfs_mcmd_local.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_util_str.h"

namespace dfs_mcmd {

namespace {

constexpr UInt32 kVobsDefault = 0x800000, kIfoDefault = 0x50000;

void close_owner(dfs_If* drive, bool vmg, UInt32 owner, UInt32 type) {
    if (vmg) drive->CloseVMG(owner, type);
    else drive->CloseVTS(owner, type);
}

// Opens the owner and prints its layout under a title.
UInt32 layout_of(dfs_If* drive, bool vmg, UInt32 vts, const char* title, UInt32 closeType) {
    UInt32 owner = 0;
    UInt32 rc = vmg ? drive->OpenVMG(0, &owner) : drive->OpenVTS(vts, 0, &owner);
    if (rc != 0) return rc;
    rc = dfs_Mcmd::PrintLayout(drive, owner, title);
    close_owner(drive, vmg, owner, closeType);
    return rc;
}

int vf_finalize(long, char** argv) {
    Echo(argv[0]);
    MonLib::PutCrLf();
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    UInt32 pending[6] = {};
    UInt32 rc = drive->WriteUDF102(reinterpret_cast<uintptr_t>(pending));
    if (rc == 0 && pending[0] == 0 && pending[1] == 0 && pending[2] == 0) rc = drive->Finalize();
    PrintResult(rc);
    return 1;
}

int vf_lovmg(long, char** argv) {
    Echo(argv[0]);
    MonLib::PutCrLf();
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    PrintResult(layout_of(drive, true, 0, "VMG", dfs_If::kVxxClose));
    return 1;
}

int vf_lovts(long argc, char** argv) {
    Echo(argv[0]);
    UInt32 vts = argc >= 2 ? MprUtil_DecToInt(argv[1]) & 0xFF : 0;
    MonLib::PutDec(vts);
    MonLib::PutCrLf();
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    PrintResult(layout_of(drive, false, vts, "VTS", dfs_If::kVxxClose));
    return 1;
}

int vf_mkvmg(long argc, char** argv) {
    Echo(argv[0]);
    UInt32 menu = argc >= 2 ? MprUtil_HexToInt(argv[1]) : kVobsDefault;
    UInt32 ifo = argc >= 3 ? MprUtil_HexToInt(argv[2]) : kIfoDefault;
    MonLib::PutHex(8, menu);
    MonLib::PutSpace();
    MonLib::PutHex(8, ifo);
    MonLib::PutCrLf();
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    UInt32 owner = 0;
    UInt32 rc = drive->OpenVMG(0, &owner);
    if (rc == 0) {
        UInt32 item = 0;
        rc = drive->OpenVXXItem(owner, 0, dfs::omCreate, &item);
        if (rc == 0) drive->CloseVXXItem(item, 0);
        UInt32 closed = drive->CloseVMG(owner, rc == 0 ? dfs_If::kVxxClose : dfs_If::kVxxForceClose);
        if (rc == 0) rc = closed;
    }
    PrintResult(rc);
    return 1;
}

int vf_mkvts(long argc, char** argv) {
    Echo(argv[0]);
    if (argc < 2) {
        MonLib::PutFewArgs();
        MonLib::PutCrLf();
        return 1;
    }
    UInt32 vts = MprUtil_DecToInt(argv[1]) & 0xFF;
    UInt32 vobs = argc >= 3 ? MprUtil_HexToInt(argv[2]) : kVobsDefault;
    UInt32 ifo = argc >= 4 ? MprUtil_HexToInt(argv[3]) : kIfoDefault;
    UInt32 count = argc >= 5 ? MprUtil_DecToInt(argv[4]) : 1;
    if (count > 3) count = 3;
    UInt32 flag = argc >= 6 && MprUtil_DecToInt(argv[5]) != 0 ? 1 : 0;
    char text[80];
    std::snprintf(text, sizeof text, "%u %08X %08X %u %u\r\n", vts, vobs, ifo, count, flag);
    MonLib::PutStr(text);
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    UInt32 owner = 0;
    UInt32 rc = drive->OpenVTS(vts, flag, &owner);
    if (rc == 0) {
        rc = drive->SetVXXParameter(owner, ifo / 2048);
        UInt32 closed = drive->CloseVTS(owner, rc == 0 ? dfs_If::kVxxClose : dfs_If::kVxxForceClose);
        if (rc == 0) rc = closed;
    }
    PrintResult(rc);
    return 1;
}

int vf_rmvts(long argc, char** argv) {
    Echo(argv[0]);
    if (argc < 2) {
        MonLib::PutFewArgs();
        MonLib::PutCrLf();
        return 1;
    }
    UInt32 vts = MprUtil_DecToInt(argv[1]) & 0xFF;
    MonLib::PutDec(vts);
    MonLib::PutCrLf();
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    UInt32 item = 0;
    if (argc >= 3 && dfs_Mcmd::ItemFromSelector(MprUtil_DecToInt(argv[2]), &item) != 0) {
        PrintResult(dfs::ER_INVALID_PARAMETER);
        return 1;
    }
    if (argc < 3) MonLib::PutStr("Delete All Item\r\n");
    UInt32 owner = 0;
    UInt32 rc = drive->OpenVTS(vts, 0, &owner);
    if (rc == 0) {
        MonLib::PutStr("Delete ");
        MonLib::PutStr(dfs_Mcmd::ItemName(item));
        MonLib::PutStr("...   ");
        rc = drive->RemoveVXXItem(owner, item);
        PrintResult(rc);
        rc = drive->CloseVTS(owner, dfs_If::kVxxClose);
    }
    PrintResult(rc);
    return 1;
}

struct ReadMemory {
    UInt32 vts, item, offset, size;
    bool passThrough;
};
ReadMemory s_rdvts = {1, 0, 0, 256, false};
ReadMemory s_rdvmg = {0, 0, 0, 256, false};

int read_item(long argc, char** argv, bool vmg) {
    Echo(argv[0]);
    ReadMemory& m = vmg ? s_rdvmg : s_rdvts;
    long at = 1;
    if (!vmg && argc > at) m.vts = MprUtil_DecToInt(argv[at++]);
    UInt32 selector = argc > at ? MprUtil_DecToInt(argv[at++]) : 0xFFFFFFFF;
    if (selector != 0xFFFFFFFF && dfs_Mcmd::ItemFromSelector(selector, &m.item) != 0) {
        MonLib::PutCrLf();
        PrintResult(dfs::ER_INVALID_PARAMETER);
        return 1;
    }
    if (argc > at) m.offset = MprUtil_HexToInt(argv[at++]);
    if (argc > at) m.size = MprUtil_HexToInt(argv[at++]);
    if (argc > at) m.passThrough = MprUtil_HexToInt(argv[at++]) == 1;
    char text[80];
    std::snprintf(text, sizeof text, "%u %08X %08X %X\r\n", vmg ? 0 : m.vts, m.offset, m.size, m.passThrough ? 1 : 0);
    MonLib::PutStr(text);
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    UInt32 owner = 0;
    UInt32 rc = vmg ? drive->OpenVMG(0, &owner) : drive->OpenVTS(m.vts, 0, &owner);
    if (rc == 0) {
        UInt32 handle = 0;
        rc = drive->OpenVXXItem(owner, m.item, m.passThrough ? 0x301 : dfs::omRead, &handle);
        if (rc == 0) drive->CloseVXXItem(handle, 0);
        close_owner(drive, vmg, owner, dfs_If::kVxxClose);
    }
    PrintResult(rc);
    return 1;
}

int vf_rdvmg(long argc, char** argv) { return read_item(argc, argv, true); }
int vf_rdvts(long argc, char** argv) { return read_item(argc, argv, false); }

int vxx_layout(long argc, char** argv) {
    Echo(argv[0]);
    UInt32 kind = 0, vts = 0, item = 0;
    char probe[16];
    std::snprintf(probe, sizeof probe, "%s:IFO", argc >= 2 ? argv[1] : "");
    if (argc < 2 || !dfs_Mcmd::ParseItemName(probe, &kind, &vts, &item)) {
        MonLib::PutCrLf();
        PrintResult(dfs::ER_INVALID_PARAMETER);
        return 1;
    }
    MonLib::PutStr(argv[1]);
    MonLib::PutCrLf();
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    PrintResult(layout_of(drive, kind == 1, vts, kind == 1 ? "VMG" : "VTS", dfs_If::kVxxForceClose));
    return 1;
}

int vxx_truncate(long, char** argv) {
    Echo(argv[0]);
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    MonLib::PutStr("\r\n== before ==\r\n");
    UInt32 rc = layout_of(drive, false, 0, "VTS0", dfs_If::kVxxForceClose);
    if (rc == 0) {
        rc = drive->TruncatePlusVRBupFiles();
        MonLib::PutStr("== after ==\r\n");
    }
    PrintResult(rc);
    return 1;
}

}  // namespace

}  // namespace dfs_mcmd

const MonCmdTbl dfs_Mcmd::m_cmdSubTableDfsVf[] = {
    {"FINALIZE", dfs_mcmd::vf_finalize, "Finalize : FINALIZE"},
    {"LOVMG", dfs_mcmd::vf_lovmg, "Dispay VMG Layout : LOVMG"},
    {"LOVTS", dfs_mcmd::vf_lovts, "Dispay VTS Layout : LOVTS <VTSNo>"},
    {"MKVMG", dfs_mcmd::vf_mkvmg, "Make VMG : MKVMG"},
    {"MKVTS", dfs_mcmd::vf_mkvts, "Make VTS : MKVTS <VTS No> [<VOBS Size>] [<IFO Size>] [<IFO Count>] [<OpenMode>]"},
    {"RMVTS", dfs_mcmd::vf_rmvts, "Remove VTS : RMVTS <VTS No>"},
    {"RDVMG", dfs_mcmd::vf_rdvmg, "Read VMG : RDVTS <Item>"},
    {"RDVTS", dfs_mcmd::vf_rdvts, "Read VTS : RDVTS <VTS no> <Item>"},
    {nullptr, nullptr, nullptr},
};
const MonCmdTbl dfs_Mcmd::m_cmdSubTableDfsVxx[] = {
    {"LAYOUT", dfs_mcmd::vxx_layout, "Print VXX Layout : LAYOUT <VMG/VTS>"},
    {"TRUNCATE", dfs_mcmd::vxx_truncate, "Truncate All Bup Files: TRUNCATE "},
    {nullptr, nullptr, nullptr},
};
