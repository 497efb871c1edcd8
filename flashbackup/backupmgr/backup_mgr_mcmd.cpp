// The backup manager's print channels and its "FBM" console: the tables and buffers, pack
// reads and writes, base data, destruction and the local tests.
#include <cstdarg>
#include <cstring>
#include <new>
#include <string>

#include "flashbackup/backuplib/backup_lib.h"
#include "flashbackup/backupmgr/backup_mgr.h"
#include "flashbackup/store/flash_lib.h"
#include "mpr/utils/mpr_util_lock.h"
#include "mpr/utils/mpr_util_str.h"
#include "mpr/utils/mpr_util_thread.h"

namespace {

constexpr UInt32 kConsoleSwitchItem = 0x01016A00;
constexpr ThreadInfo::Tid kTestThreadTid = 30;

bool fbm_error_on() { return BackupMgr_Mcmd::m_errorFlg || BackupMgr_Mcmd::m_debugFlg; }

using M = BackupMgr_Mcmd;
using B = BackupMgr;

}  // namespace

bool BackupMgr_Mcmd::m_debugFlg = false;
bool BackupMgr_Mcmd::m_debug2Flg = false;
bool BackupMgr_Mcmd::m_errorFlg = false;
bool BackupMgr_Mcmd::m_mCmdFlg = false;
bool BackupMgr_Mcmd::m_timerFlg = false;
bool BackupMgr_Mcmd::m_logFlg = false;
MonFltTbl BackupMgr_Mcmd::m_FBMFilter[7] = {
    {"Debug", &BackupMgr_Mcmd::m_debugFlg}, {"Debug2", &BackupMgr_Mcmd::m_debug2Flg}, {"Error", &BackupMgr_Mcmd::m_errorFlg},
    {"MCmd", &BackupMgr_Mcmd::m_mCmdFlg},   {"Timer", &BackupMgr_Mcmd::m_timerFlg},   {"Log", &BackupMgr_Mcmd::m_logFlg},
    {nullptr, nullptr},
};
std::atomic<Int32> BackupMgr_Mcmd::g_test1ThreadCmd{0};
std::atomic<Int32> BackupMgr_Mcmd::g_test2ThreadCmd{0};
std::atomic<Int32> BackupMgr_Mcmd::g_test3ThreadCmd{0};
std::atomic<Int32> BackupMgr_Mcmd::g_test4ThreadCmd{0};

#define FBM_CHANNEL(name, on, crlf)                        \
    void BackupMgr_Mcmd::name(const char* format, ...) {   \
        if (!(on)) return;                                 \
        va_list args;                                      \
        va_start(args, format);                            \
        backupLib_Mcmd::VPrint(format, args);              \
        va_end(args);                                      \
        if (crlf) MonLib::PutCrLf();                       \
    }
FBM_CHANNEL(LogPrintLn, m_logFlg, true)
FBM_CHANNEL(TimerPrint, m_timerFlg, false)
FBM_CHANNEL(TimerPrintLn, m_timerFlg, true)
FBM_CHANNEL(ErrorPrint, fbm_error_on(), false)
FBM_CHANNEL(ErrorPrintLn, fbm_error_on(), true)
FBM_CHANNEL(DebugPrint, m_debugFlg, false)
FBM_CHANNEL(DebugPrintLn, m_debugFlg, true)
FBM_CHANNEL(Debug2PrintLn, m_debug2Flg, true)
FBM_CHANNEL(MCmdPrint, m_mCmdFlg, false)
FBM_CHANNEL(MCmdPrintLn, m_mCmdFlg, true)
#undef FBM_CHANNEL

void BackupMgr_Mcmd::Initialize() {
    // The console keeps its commands across a start of the media core but starts with no
    // filter groups: both are registered at every start (each once).
    MonLib::AddCmd("FBM", BackupMgr_Mcmd::BackupMgr, "FBM: ");
    MonLib::AddFilterGroup("FBM", m_FBMFilter);
    UInt8 bits = 0;
    if (BackupLib::GetEepData(kConsoleSwitchItem, 1, &bits) != 0) bits = 0;
    MonLib::SetFilterFlag("FBM", nullptr, 2);
    if ((bits & 0x01) == 0) MonLib::SetFilterFlag("FBM", "MCmd", 1);
    if ((bits & 0x02) != 0) MonLib::SetFilterFlag("FBM", "Error", 1);
    if ((bits & 0x04) != 0) MonLib::SetFilterFlag("FBM", "Log", 1);
    if ((bits & 0x08) != 0) MonLib::SetFilterFlag("FBM", "Debug", 1);
    if ((bits & 0x10) != 0) MonLib::SetFilterFlag("FBM", "Debug2", 1);
    if ((bits & 0x20) != 0) MonLib::SetFilterFlag("FBM", "Timer", 1);
    B::m_dispSectorInfoViewFlag = (bits & 0x80) != 0 ? 1 : 0;
}

int BackupMgr_Mcmd::BackupMgr(long argc, char** argv) {
    MCmdPrint("FBM ");
    return MonLib::ExecSubCmd(a_cmdSubTabFBM, argc - 1, argv + 1);
}

// ---- test write-base-data functions -----------------------------------------------------------

namespace {

UInt32 fbm_test_pack(UInt32 user, const char* head, const char* name, void* data) {
    UInt32 medium = data != nullptr ? *static_cast<UInt32*>(data) : 0;
    std::string text = head;
    text += medium == 2 ? "HDD " : medium == 3 ? "VX" : "UNKNOWN ";
    text += "packData";
    const UInt32 length = static_cast<UInt32>(text.size());
    BackupPackHandle handle;
    UInt32 rc = B::WritePackBegin(user, medium, 0x99, length, &handle, 0, 0);
    M::MCmdPrintLn("testWBDAAR_M2PSAP::WritePackBegin result[%d]", rc);
    if (rc == 0) {
        rc = B::WritePack(&handle, text.data(), length);
        M::MCmdPrintLn("testWBDAAR_M2PSAP::WritePack result[%d]", rc);
    }
    if (rc == 0) {
        rc = B::WritePackEnd(&handle);
        M::MCmdPrintLn("testWBDAAR_M2PSAP::WritePackEnd result[%d]", rc);
    }
    B::FreeWritePackBuffer(&handle);
    M::MCmdPrintLn("%s[%d]", name, rc);
    return rc;
}

}  // namespace

UInt32 BackupMgr_Mcmd::testWBDAAR_M2PSAP(void* mediaId) {
    return fbm_test_pack(4, "userid::M2PS+HDMapplicarion--mediaid::", "testWBDAAR_M2PSAP", mediaId);
}

UInt32 BackupMgr_Mcmd::testWBDAAR_M2PSDB(void* mediaId) {
    return fbm_test_pack(33, "userid::M2PS+HDMdatabase-mediaid::", "testWBDAAR_M2PSDB", mediaId);
}

// ---- sub-commands -------------------------------------------------------------------------------

namespace {

UInt32 hex(const char* text) { return MprUtil_HexToInt(text); }
UInt32 dec(const char* text) { return MprUtil_DecToInt(text); }

void echo(long argc, char** argv) {
    for (long i = 0; i < argc; ++i) M::MCmdPrint(i == 0 ? "%s" : " %s", argv[i]);
    M::MCmdPrintLn("");
}

void destroy_usage() {
    M::MCmdPrintLn("type 1 Destroy(void) > Destroy 1");
    M::MCmdPrintLn("type 2 Destroy(mediaID) > Destroy 2 [mediaID(HEX)]");
    M::MCmdPrintLn("type 3 Destroy(mediaID , operationMode) > Destroy 3 [mediaID(HEX)] [operationMode(HEX)] ");
    M::MCmdPrintLn("type 4 Destroy(userID , mediaID) > Destroy 4 [userID(HEX)] [mediaID(HEX)]");
}

int fbm_destroy(long argc, char** argv) {
    echo(argc, argv);
    if (argc < 2) {
        M::MCmdPrintLn("Destroy need type select");
        destroy_usage();
        return 0;
    }
    UInt32 type = dec(argv[1]);
    switch (type) {
    case 1: B::Destroy(); return 1;
    case 2:
        if (argc < 3) {
            M::MCmdPrintLn("type 2 Destroy(mediaID) > Destroy 2 [mediaID(HEX)]");
            return 0;
        }
        B::DestroyMode(hex(argv[2]), 0);
        return 1;
    case 3:
        if (argc < 4) {
            M::MCmdPrintLn("type 3 Destroy(mediaID , operationMode) > Destroy 3 [mediaID(HEX)] [operationMode(HEX)] ");
            return 0;
        }
        B::DestroyMode(hex(argv[2]), hex(argv[3]));
        return 1;
    case 4:
        if (argc < 4) {
            M::MCmdPrintLn("type 4 Destroy(userID , mediaID) > Destroy 4 [userID(HEX)] [mediaID(HEX)]");
            return 0;
        }
        B::DestroyUser(hex(argv[2]), hex(argv[3]));
        return 1;
    default:
        M::MCmdPrintLn("Destroy type select failed:%02d", type);
        destroy_usage();
        return 0;
    }
}

int fbm_close(long argc, char** argv) {
    echo(argc, argv);
    if (argc < 2) {
        M::MCmdPrintLn("Close [index]");
        return 0;
    }
    B::CloseSector(dec(argv[1]));
    return 1;
}

int fbm_delete(long argc, char** argv) {
    echo(argc, argv);
    if (argc < 2) {
        M::MCmdPrintLn("Delete [index]");
        return 0;
    }
    B::DeleteSector(dec(argv[1]));
    return 1;
}

int fbm_delete_all(long argc, char** argv) {
    echo(argc, argv);
    B::DeleteAllSectors();
    return 1;
}

int fbm_read_all(long argc, char** argv) {
    echo(argc, argv);
    if (argc < 2) {
        M::MCmdPrintLn("ReadAllPD [Sec name]");
        return 0;
    }
    B::ReadAllPack(hex(argv[1]));
    return 1;
}

int fbm_read(long argc, char** argv) {
    echo(argc, argv);
    if (argc < 3) {
        M::MCmdPrintLn("ReadPD [UserID][MediaID]");
        return 0;
    }
    BackupPackHandle handle;
    UInt8 id = 0;
    const UInt8* payload = nullptr;
    UInt32 length = 0;
    UInt32 user = hex(argv[1]);
    UInt32 rc = B::ReadFirstPackData(user, hex(argv[2]), &id, &payload, &length, &handle);
    if (rc == 0) M::MCmdPrintLn("   [SeekPoint][UserID][DataID]  [Length]    [Data]");
    while (rc == 0) {
        B::PrintPack(handle.readPoint, user, id, length, payload, 10);
        B::FreeReadPackBuffer(&handle);
        rc = B::ReadNextPackData(&handle, &id, &payload, &length);
    }
    B::FreeReadPackBuffer(&handle);
    return 1;
}

int fbm_write_pack(long argc, char** argv) {
    echo(argc, argv);
    if (argc < 5) {
        M::MCmdPrintLn("WritePack [USER_ID] [MEDIA_ID] [DATA_ID] [Data length]");
        return 0;
    }
    constexpr UInt32 kArea = 128 * 1024;
    UInt8* area = new (std::nothrow) UInt8[kArea];
    if (area == nullptr) {
        M::MCmdPrintLn("buffer alloc(128*1024) failed");
        return 1;
    }
    UInt32 length = dec(argv[4]);
    for (UInt32 i = 0; i + 1 < kArea; i += 2) {
        area[i] = static_cast<UInt8>(i);
        area[i + 1] = static_cast<UInt8>(i >> 8);
    }
    BackupPackHandle handle;
    UInt32 rc = length > kArea ? B::kPackLength : B::WritePackBegin(hex(argv[1]), hex(argv[2]), hex(argv[3]), length, &handle, 0, 0);
    if (rc == 0) rc = B::WritePack(&handle, area, length);
    if (rc == 0) rc = B::WritePackEnd(&handle);
    B::FreeWritePackBuffer(&handle);
    delete[] area;
    M::ErrorPrintLn(rc != 0 ? "WritePack error" : "WritePack complete");
    return 1;
}

int fbm_init_b(long argc, char** argv) {
    echo(argc, argv);
    if (argc < 3) {
        M::MCmdPrintLn("InitB [Operation Mode] [MediaID]");
        return 0;
    }
    B::InitBackupData(dec(argv[1]), dec(argv[2]));
    return 1;
}

int fbm_change(long argc, char** argv) {
    echo(argc, argv);
    if (argc < 3) {
        M::MCmdPrintLn("ChangeSector[userID,mediaID]");
        return 0;
    }
    B::ChangeSector(dec(argv[1]), dec(argv[2]));
    return 1;
}

int fbm_set_om(long argc, char** argv) {
    echo(argc, argv);
    if (argc < 3) {
        M::MCmdPrintLn("InitB [Operation Mode]");
        return 0;
    }
    M::MCmdPrintLn("%s", argv[1]);
    B::SetOperationMode(dec(argv[1]), dec(argv[2]));
    return 1;
}

int fbm_set_smi(long argc, char** argv) {
    echo(argc, argv);
    if (argc < 6) {
        M::MCmdPrintLn("SetSMI [index] [SectorName(Hex)] [handle] [status] [OM]");
        return 0;
    }
    B::SetSectorManagerInfo(dec(argv[1]), hex(argv[2]), dec(argv[3]), dec(argv[4]), dec(argv[5]));
    B::ViewSectorInfo();
    return 1;
}

int fbm_view(long, char**) {
    B::ViewSectorInfo();
    return 1;
}

int fbm_asv(long, char**) {
    FlashLib::DispAllSectorStatus(0);
    return 1;
}

int fbm_gasi(long argc, char** argv) {
    echo(argc, argv);
    M::MCmdPrintLn("  [SName]  [Handle]   [Status]   [VDSize]     [FDSize]     [SeekP]     [WriteErr]   [Removable]");
    for (const B::SectorRow& row : B::m_sectorManagerTable) {
        if (row.handle != 0) {
            B::GetSectorInfo(row.handle, nullptr, true);
        } else {
            M::MCmdPrintLn("   0x%04x ----------   ------   ----------   ----------   ----------   ----------   ----------",
                           row.sectorName);
        }
    }
    return 1;
}

int fbm_wds(long argc, char** argv) {
    echo(argc, argv);
    B::WaitDeleteSector();
    return 1;
}

int fbm_flush(long argc, char** argv) {
    echo(argc, argv);
    B::FlushBuffer();
    return 1;
}

int fbm_sss(long argc, char** argv) {
    echo(argc, argv);
    if (argc < 3) {
        M::MCmdPrintLn("SSS [SectorNo] [Status]");
        return 0;
    }
    FlashLib::SetSectorStatus(dec(argv[1]), hex(argv[2]));
    return 1;
}

int fbm_gss(long argc, char** argv) {
    echo(argc, argv);
    if (argc == 2) {
        M::MCmdPrintLn("GSS  or GSS [UserID(Hex)] [MediaID(Hex)]");
        return 0;
    }
    UInt32 rc = argc >= 3 ? B::GetSectorStatus(hex(argv[1]), hex(argv[2])) : B::GetSectorStatus();
    M::MCmdPrintLn("GSS ret = [%x]", rc);
    return 1;
}

int fbm_arb(long argc, char** argv) {
    echo(argc, argv);
    if (FlashLib::AllDeleteFileType() != 0) {
        M::ErrorPrintLn("AllDeleteRingBuffer error");
        return 0;
    }
    M::ErrorPrintLn("AllDeleteRingBuffer complete");
    return 1;
}

int fbm_quit(long argc, char** argv) {
    echo(argc, argv);
    M::ErrorPrintLn(FlashLib::Quit() != 0 ? "Quit error" : "Quit complete");
    return 1;
}

int fbm_align(long argc, char** argv) {
    echo(argc, argv);
    if (argc < 2) {
        M::MCmdPrintLn("GetAlignSize [Original Data Size]");
        return 0;
    }
    UInt32 aligned = 0;
    B::GetAlignSize(dec(argv[1]), &aligned);
    M::MCmdPrintLn("[%s]aligned[%d]", argv[1], aligned);
    return 1;
}

int fbm_inrfb(long argc, char** argv) {
    echo(argc, argv);
    M::MCmdPrintLn(FlashLib::IsNeedRepairFlashBackup() != 0 ? "need repair FlashBackup" : "NO need repair FlashBackup");
    return 1;
}

int fbm_crfb(long argc, char** argv) {
    echo(argc, argv);
    M::MCmdPrintLn("call CheckAndRepairFlashBackup()");
    FlashLib::CheckAndRepairFlashBackup();
    return 1;
}

int fbm_dft(long argc, char** argv) {
    echo(argc, argv);
    M::MCmdPrintLn("");
    M::MCmdPrintLn("m_userFuncTable");
    M::MCmdPrintLn(" [User ID] [MediaID]  [  FileType  ] [OperationMode]  [WriteBaseDataFunction]  [Funciton DATA]");
    for (const B::UserFuncRow* r = B::m_userFuncTable; r->userID != 0; ++r) {
        M::MCmdPrintLn(" %09s %010s %s    %07s             0x%08x            0x%08x   ", B::GetUserIDName(r->userID),
                       B::GetMediaIDName(r->mediaID), B::GetFileTypeName(r->fileType), B::GetOperationModeName(r->operationMode),
                       static_cast<UInt32>(reinterpret_cast<uintptr_t>(r->function)),
                       static_cast<UInt32>(reinterpret_cast<uintptr_t>(r->functionData)));
    }
    return 1;
}

int fbm_drwbi(long argc, char** argv) {
    echo(argc, argv);
    for (UInt32 i = 0; i < 2; ++i) {
        const B::RwBuffer& b = B::m_rwBufferInfo[i];
        BackupPackHandle* holder = b.holder.load();
        M::MCmdPrintLn("[FBM]m_rwBufferInfo[%d] adrs[0x%x],handleAdrs[0x%x]", i,
                       static_cast<UInt32>(reinterpret_cast<uintptr_t>(b.address)),
                       static_cast<UInt32>(reinterpret_cast<uintptr_t>(holder)));
        if (holder != nullptr) {
            M::MCmdPrintLn("     handle information FBS_HANDLE[%d]userID[0x%x]mediaID[0x%x]", holder->handle, holder->userID,
                           holder->mediaID);
        }
    }
    return 1;
}

UInt32 g_testMediaVx = 3, g_testMediaHdd = 2;

// The read/write buffer test threads: each polls its command word every millisecond and
// keeps its own pack handle; -1 ends it.
struct FbmTestThread {
    std::atomic<Int32>* command;
    UInt32 user, medium;
    int kind;  // 1 and 2 read on command 3, 2 prints the first pack too; 3 and 4 hold a second
    MprUtil_Thread* thread;
};
FbmTestThread g_testThreads[4] = {{&M::g_test1ThreadCmd, 1, 1, 1, nullptr},
                                  {&M::g_test2ThreadCmd, 48, 1, 2, nullptr},
                                  {&M::g_test3ThreadCmd, 4, 3, 3, nullptr},
                                  {&M::g_test4ThreadCmd, 33, 3, 4, nullptr}};

int fbm_test_thread(void* argument) {
    FbmTestThread& t = *static_cast<FbmTestThread*>(argument);
    BackupPackHandle handle;
    UInt8 id = 0;
    const UInt8* payload = nullptr;
    UInt32 length = 0, last = 1;
    for (;;) {
        Int32 command = t.command->exchange(0);
        if (command == -1) break;
        if (command == 1) {
            last = B::ReadFirstPackData(t.user, t.medium, &id, &payload, &length, &handle);
            if (t.kind == 2 && last == 0) B::PrintPack(handle.readPoint, t.user, id, length, payload, 10);
            if (t.kind >= 3) {
                MprUtil_SleepMs(1000);
                B::FreeReadPackBuffer(&handle);
            }
        } else if (command == 2 && t.kind <= 2) {
            B::FreeReadPackBuffer(&handle);
        } else if (command == 3 && t.kind <= 3) {
            while (last == 0) {
                last = B::ReadNextPackData(&handle, &id, &payload, &length);
                if (last == 0) B::PrintPack(handle.readPoint, t.user, id, length, payload, 10);
                B::FreeReadPackBuffer(&handle);
            }
        } else if (command == 99 && t.kind == 4) {
            B::EndDoubleCache();
        }
        MprUtil_SleepMs(1);
    }
    B::FreeReadPackBuffer(&handle);
    return 0;
}

int fbm_ltc(long argc, char** argv) {
    echo(argc, argv);
    if (argc < 2) {
        M::MCmdPrintLn("fbm ltc [module number] [parameter1]....");
        return 0;
    }
    UInt32 module = dec(argv[1]);
    UInt32 rc = 0;
    switch (module) {
    case 1: {
        M::MCmdPrintLn("[FBM]LocalTestCall::LTC_01");
        struct Entry {
            UInt32 user;
            B::WriteBaseDataFunction function;
            UInt32* medium;
            const char* good;
            const char* bad;
        };
        const Entry entries[] = {
            {4, &M::testWBDAAR_M2PSAP, &g_testMediaVx, "Dummy EntryWriteBaseDataFunction for [M2PS Application ::Media VX] Success ",
             "Err Dummy EntryWriteBaseDataFunction for [M2PS Application ::Media VX] "},
            {33, &M::testWBDAAR_M2PSDB, &g_testMediaVx, "Dummy EntryWriteBaseDataFunction for [M2PS DB ::Media VX] Success ",
             "Err Dummy EntryWriteBaseDataFunction for [M2PS DB ::Media VX] "},
            {4, &M::testWBDAAR_M2PSAP, &g_testMediaHdd,
             "Dummy EntryWriteBaseDataFunction for [M2PS Application ::Media HDD] Success ",
             "Err Dummy EntryWriteBaseDataFunction for [M2PS Application ::Media HDD] "},
            {33, &M::testWBDAAR_M2PSDB, &g_testMediaHdd, "Dummy EntryWriteBaseDataFunction for [M2PS DB ::Media HDD] Success ",
             "Err Dummy EntryWriteBaseDataFunction for [M2PS DB ::Media HDD] "},
        };
        for (const Entry& e : entries) {
            rc = B::EntryWriteBaseDataFunction(e.user, e.function, e.medium, *e.medium);
            M::MCmdPrintLn(rc == 0 ? e.good : e.bad);
        }
        M::MCmdPrintLn("[FBM]LocalTestCall::LTC_01[%d]", rc);
        break;
    }
    case 2:
        if (argc == 3) {
            M::MCmdPrintLn("[FBM] callDestroy(MediaID)");
            rc = B::DestroyMode(hex(argv[2]), 0);
        } else if (argc == 4) {
            M::MCmdPrintLn("[FBM] callDestroy(mediaID,operationMode)");
            rc = B::DestroyMode(hex(argv[2]), hex(argv[3]));
        } else {
            M::MCmdPrintLn("[FBM] parameter num invalid");
        }
        M::MCmdPrintLn("LTC_02[%d]", rc);
        break;
    case 3:
        if (argc == 4) {
            M::MCmdPrintLn("[FBM] callDestroy(userID,mediaID)");
            rc = B::DestroyUser(hex(argv[2]), hex(argv[3]));
        } else {
            M::MCmdPrintLn("[FBM] parameter num invalid");
        }
        M::MCmdPrintLn("LTC_03[%d]", rc);
        break;
    case 4:
        M::MCmdPrintLn("[FBM] This number cannot be used.");
        M::MCmdPrintLn("LTC_04[%d]", rc);
        break;
    case 5: M::MCmdPrintLn("LTC_05[%d]", rc); break;
    case 6:
        B::StartDoubleCache();
        M::MCmdPrintLn("LTC_06 \"StartDoubleCache\"[%d]", rc);
        break;
    case 7:
        B::EndDoubleCache();
        M::MCmdPrintLn("LTC_07 \"EndDoubleCache\"[%d]", rc);
        break;
    case 8:
        M::MCmdPrintLn("LTC_08 Read Write Buffer test Thread start");
        for (FbmTestThread& t : g_testThreads) {
            if (t.thread != nullptr) continue;
            t.command->store(0);
            t.thread = new (std::nothrow) MprUtil_Thread(fbm_test_thread, &t, kTestThreadTid);
            if (t.thread != nullptr && t.thread->Start() != 0) {
                delete t.thread;
                t.thread = nullptr;
            }
        }
        M::MCmdPrintLn("LTC_08 ");
        break;
    case 9: {
        if (argc < 3) {
            M::MCmdPrintLn("fbm ltc [module number] [parameter1]....");
            return 0;
        }
        UInt32 test = dec(argv[2]);
        M::MCmdPrintLn("[FBM] LocalTest9 => rw buffer test[%d]", test);
        const Int32 none = 0;
        Int32 commands[4] = {none, none, none, none};
        bool known = true;
        switch (test) {
        case 1:
            M::MCmdPrintLn(" 3 users ReadFirstPackData -> 1000msec sleep -> FreeReadPackbuffer 3 ");
            commands[0] = commands[1] = commands[2] = 1;
            break;
        case 2:
            M::MCmdPrintLn(" FreeReadPackBuffer 1 2");
            commands[0] = commands[1] = 2;
            break;
        case 3:
            M::MCmdPrintLn(" ReadNextPackData 1 2 3");
            commands[0] = commands[1] = commands[2] = 3;
            break;
        case 99:
            M::MCmdPrintLn(" EndDoubleCache");
            commands[3] = 99;
            break;
        default:
            M::MCmdPrintLn("      LocalTest9 => Unknown Number");
            known = false;
            break;
        }
        for (int i = 0; known && i < 4; ++i) {
            if (commands[i] != none || test == 1) g_testThreads[i].command->store(commands[i]);
        }
        M::MCmdPrintLn("LTC_09 ");
        break;
    }
    case 10:
        for (FbmTestThread& t : g_testThreads) t.command->store(-1);
        for (FbmTestThread& t : g_testThreads) {
            if (t.thread == nullptr) continue;
            t.thread->Join();
            delete t.thread;
            t.thread = nullptr;
        }
        M::MCmdPrintLn("LTC_10 ");
        break;
    case 11: M::MCmdPrintLn("LTC_11 "); break;
    case 12: M::MCmdPrintLn("LTC_12 "); break;
    default: M::MCmdPrintLn("[LocalTestCall()]not found call module"); return 0;
    }
    return 1;
}

}  // namespace

const MonCmdTbl BackupMgr_Mcmd::a_cmdSubTabFBM[] = {
    {"Destroy", fbm_destroy, "Flash Backup All Sector Clear"},
    {"Close", fbm_close, "Close Sector"},
    {"Delete", fbm_delete, "Delete Sector"},
    {"DeleteAll", fbm_delete_all, "Delete All Sectors"},
    {"ReadAllPD", fbm_read_all, "Read all pack data in Sector"},
    {"ReadPD", fbm_read, "Read pack data in Sector"},
    {"WritePack", fbm_write_pack, "Write pack"},
    {"InitB", fbm_init_b, "Init backup data"},
    {"ChgSec", fbm_change, "Change sector"},
    {"SetOM", fbm_set_om, "Set operation mode"},
    {"SetSMI", fbm_set_smi, "Set Sector Managet Information"},
    {"View", fbm_view, "Display Sector Managet Information"},
    {"ASV", fbm_asv, "Display All Sector Status"},
    {"GASI", fbm_gasi, "Get All Sector Information"},
    {"WDS", fbm_wds, "Wait Delete Sector"},
    {"Flush", fbm_flush, "Flush Buffer"},
    {"SSS", fbm_sss, "Set Sector Status"},
    {"GSS", fbm_gss, "Get Sector Status"},
    {"ARB", fbm_arb, "All Delete Ring Buffer"},
    {"Quit", fbm_quit, "Quit DVD FLASH Backup Library"},
    {"GetAlignSize", fbm_align, "Get Alignment Size"},
    {"INRFB", fbm_inrfb, "Is Need Repair Flash Backup"},
    {"CRFB", fbm_crfb, "Check and Repair Flash Backup"},
    {"DFT", fbm_dft, "Display User Function Table"},
    {"DRWBI", fbm_drwbi, "Display Read/Write buffer information"},
    {"LTC", fbm_ltc, "Local test function call"},
    {nullptr, nullptr, nullptr},
};
