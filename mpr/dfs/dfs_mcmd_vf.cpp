// The DFS console's video-structure commands (VF and VXX sub-tables): VMG and numbered VTS
// owners with their items. The back ends of this system answer "Not supported" to the
// owners' operations, so each command ends at its first failing call with its result line.
#include <cstdio>
#include <cstring>
#include <new>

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
    bool changed = false;
    if (!vmg && argc > at) {
        const UInt32 vts = MprUtil_DecToInt(argv[at++]);
        changed = vts != m.vts;
        m.vts = vts;
    }
    UInt32 selector = argc > at ? MprUtil_DecToInt(argv[at++]) : 0xFFFFFFFF;
    if (selector != 0xFFFFFFFF) {
        UInt32 item = 0;
        if (dfs_Mcmd::ItemFromSelector(selector, &item) != 0) {
            MonLib::PutCrLf();
            PrintResult(dfs::ER_INVALID_PARAMETER);
            return 1;
        }
        changed = changed || item != m.item;
        m.item = item;
    }
    // Another item reads from its start again, unless the line says otherwise.
    if (changed) {
        m.offset = 0;
        m.size = 256;
        m.passThrough = false;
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
        UInt32 read = 0;
        rc = dfs_Mcmd::ReadVxxItem(drive, owner, m.item, m.offset, m.size, m.passThrough, &read);
        if (rc == 0) m.offset += read;  // the same line again reads on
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
    UInt32 rc = dfs_Mcmd::PrintVrBupLength(drive);
    if (rc == 0) {
        rc = drive->TruncatePlusVRBupFiles();
        MonLib::PutStr("== after ==\r\n");
        if (rc == 0) rc = dfs_Mcmd::PrintVrBupLength(drive);
    }
    PrintResult(rc);
    return 1;
}

}  // namespace

}  // namespace dfs_mcmd

UInt32 dfs_Mcmd::ReadVxxItem(dfs_If* client, UInt32 owner, UInt32 item, UInt32 offset, UInt32 size, bool passThrough,
                              UInt32* read) {
    *read = 0;
    const char* title = nullptr;
    switch (item) {
    case 0: title = "Read IFO\r\n"; break;
    case 1: title = "Read IFO 2\r\n"; break;
    case 2: title = "Read IFO 3\r\n"; break;
    case 0x10000000: title = "Read MENU_VOBS\r\n"; break;
    case 0x20000000: title = "Read TT_VOBS\r\n"; break;
    case kItemBup: title = "Read BUP\r\n"; break;
    case kItemBup + 1: title = "Read BUP 2\r\n"; break;
    case kItemBup + 2: title = "Read BUP 3\r\n"; break;
    default: return dfs::ER_INVALID_PARAMETER;
    }
    MonLib::PutStr(title);
    while (MonLib::WaitOutput() == 0) {
    }
    auto* buffer = size != 0 ? new (std::nothrow) UInt8[size] : nullptr;
    if (buffer == nullptr) return dfs::ER_MEMORY_INSUFFICIENT;
    UInt32 handle = 0;
    UInt32 rc = client->OpenVXXItem(owner, item, dfs::omRead | (passThrough ? dfs::omPassThrough : 0), &handle);
    if (rc == 0) {
        UInt64 position = 0;
        rc = client->Seek(handle, dfs_Global::SEEK_FROM_START, offset, &position);
        if (rc == 0) rc = client->Read(handle, buffer, size, read);
        if (rc == 0) HexDump(buffer, *read, offset, true);
        client->CloseVXXItem(handle, 0);
    }
    delete[] buffer;
    return rc;
}

UInt32 dfs_Mcmd::PrintVrBupLength(dfs_If* client) {
    UInt32 owner = 0;
    UInt32 rc = client->OpenVTS(0, 0, &owner);
    if (rc != 0) return rc;
    rc = PrintLayout(client, owner, "VTS0");
    if (rc == 0) rc = client->Chdir("\\");
    if (rc == 0) rc = client->Chdir("VIDEO_RM");
    UInt32 handle = 0;
    if (rc == 0) rc = client->Open("VIDEO_RM.BUP", dfs::omRead, &handle);
    if (rc == 0) {
        UInt64 length = 0;
        rc = client->GetFileLength(handle, &length);
        if (rc == 0) {
            char text[48];
            std::snprintf(text, sizeof text, "VIDEO_RM.BUP / Length = 0x%08X\r\n", static_cast<UInt32>(length));
            MonLib::PutStr(text);
        }
        client->Close(handle, 0);
    }
    client->CloseVTS(owner, dfs_If::kVxxForceClose);
    return rc;
}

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
