// The "DFB" console: inspection of the engine's state, single API calls and the fault
// injection switches.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "flashbackup/engine/dfa.h"
#include "flashbackup/engine/dfb.h"
#include "flashbackup/engine/dfb_mcmd.h"
#include "flashbackup/engine/dvd_flash_backup_lib.h"
#include "flashbackup/store/flash_lib.h"
#include "mpr/codec/dmsg.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/mpr_util_lock.h"
#include "mpr/utils/mpr_util_str.h"
#include "mpr/utils/stop_watch.h"

using Mcmd = DVDFlashBackup_Mcmd;

namespace {

bool con_refuse_uninit() {
    if (DFB::mb_InitFlag) return false;
    Mcmd::MCmdPrintLn("[DFB]cannot use DVDFlashBackupService <<not initilized>>");
    return true;
}

void con_err_line(int rc) { Mcmd::MCmdPrintLn("err[%d]errCode[%s]", rc, Mcmd::GetErrorName(rc)); }

int con_pfs(long, char**) {
    DfaDriverInfo info{};
    if (DFA::GetDriverInfo(&info) != FBS_OK) Mcmd::MCmdPrintLn("[DFB] DFA ioctl error[MMS_IOC_GETNUMBADBLK]");
    Mcmd::MCmdPrintLn("[DFB] Flash status");
    Mcmd::MCmdPrintLn(" m_blockNum      [%8d]", static_cast<int>(DFA::m_blockNum));
    Mcmd::MCmdPrintLn(" m_sectorNum     [%8d]", static_cast<int>(DFA::m_sectorNum));
    Mcmd::MCmdPrintLn(" m_sectorSize    [%8d]", static_cast<int>(DFA::m_sectorSize));
    Mcmd::MCmdPrintLn(" m_blockSize     [%8d]", static_cast<int>(DFA::m_blockSize));
    Mcmd::MCmdPrintLn(" m_pageSize      [%8d]", static_cast<int>(DFA::m_pageSize));
    Mcmd::MCmdPrintLn(" m_fullBlockSize [%8d]", static_cast<int>(DFA::m_fullBlockSize));
    Mcmd::MCmdPrintLn(" m_fullSectorNum [%8d]", static_cast<int>(DFA::m_fullSectorNum));
    Mcmd::MCmdPrintLn(" handle m_ffd(int->Int32) [%08xh]", static_cast<unsigned>(info.fd));
    Mcmd::MCmdPrintLn(" pathName [%s]", info.path != nullptr ? info.path : "");
    Mcmd::MCmdPrintLn(" blockOffset [%d]", static_cast<int>(info.blockOffset));
    Mcmd::MCmdPrintLn(" internalBadBlockNum [%d]", static_cast<int>(info.internalBadBlockNum));
    return 1;
}

int con_lld(long, char**) {
    Mcmd::LocalLogDump();
    return 1;
}

int con_hl(long, char**) {
    if (con_refuse_uninit()) return 0;
    Mcmd::MCmdPrintLn("[DFB]m_ctrlInfoIndex[%d]", static_cast<int>(DFB::m_ctrlInfoIndex));
    Mcmd::MCmdPrintLn("[DFB]m_ctrlInfoBlockUseFlag[%d]", static_cast<int>(DFB::m_ctrlInfoBlockUseFlag));
    for (int h = 0; h < kFbsHandleNum; ++h) {
        const DFB::HandleEntry& e = DFB::m_handleMgr[h];
        Mcmd::MCmdPrint("[DFB]m_handleMgr[%d].fileInfoIndex=[%d] : seekPoint=[%d] : writepoint=[%d]", h,
                        static_cast<int>(e.fileInfoIndex), static_cast<int>(e.seekPoint), static_cast<int>(e.writePoint));
        if (h % 2 == 0) Mcmd::MCmdPrint(" / ");
        else Mcmd::MCmdPrintLn("%s", "");
    }
    Mcmd::MCmdPrintLn("%s", "");
    return 1;
}

int con_pbl(long, char**) {
    if (con_refuse_uninit()) return 0;
    DFA::DebugDispBlockStatus(-1);
    return 1;
}

int con_abc(long, char**) {
    if (con_refuse_uninit()) return 0;
    std::memcpy(Mcmd::m_ctrlInfo, DFB::m_ctrlInfo, kFbsRecordSize);
    DFCM cm(Mcmd::m_ctrlInfo);
    for (int e = 0; e < kFbsFileTypes; ++e) {
        if (cm.GetFileType(e) == 0xFFFFFFFFu) continue;
        Mcmd::MCmdPrintLn("------fileTypeIndex [%u]:fileType [%d]", static_cast<unsigned>(e), static_cast<int>(cm.GetFileType(e)));
        for (int i = 0; i < 2; ++i) {
            UInt8 list[8];
            int f = DFCM::FileInfoIndexOf(e, i);
            if (cm.GetFileConstBlockList(f, list) != FBS_OK || list[0] == 0) continue;
            Mcmd::MCmdPrint("fileInfoIndex [%u] block const list:", static_cast<unsigned>(f));
            for (int k = 0; k < list[0]; ++k) Mcmd::MCmdPrint("[%d]", list[1 + k]);
            Mcmd::MCmdPrintLn("%s", "");
        }
    }
    return 1;
}

void con_file_row(int f) {
    DFCM cm(DFB::m_ctrlInfo);
    int t = DFCM::FileTypeIndexOf(f);
    UInt32 type = cm.GetFileType(t);
    bool current = type != 0xFFFFFFFFu && cm.GetCurrentFileId(t) == DFCM::FileIdOf(f);
    int handle = 0;
    for (int h = 1; h < kFbsHandleNum; ++h) {
        if (DFB::m_handleMgr[h].fileInfoIndex == f) {
            handle = h;
            break;
        }
    }
    Mcmd::MCmdPrint("%02u%s", static_cast<unsigned>(f), current ? "* " : "  ");
    Mcmd::MCmdPrint("%11s[%08xh]", Mcmd::GetFileTypeName(static_cast<Int32>(type), DFCM::FileIdOf(f)), type);
    Mcmd::MCmdPrint("%7s[%02X]     ", Mcmd::GetFileStatusName(cm.GetFileStatus(f)), cm.GetFileStatus(f));
    DfbSectorInfo info{};
    bool known = DFB::m_localFileInfo[f].sectorsWritten >= 0;
    if (!known) {
        Mcmd::MCmdPrint("       unknown      %12s", "");
    } else {
        info.validDataSize = handle != 0 ? static_cast<Int32>(DFB::m_handleMgr[handle].writePoint) : 0;
        DFB::GetSectorInfoFromFileInfoIndex(f, &info);
        if (handle != 0) {
            Mcmd::MCmdPrint("[%08u(%08X)]", static_cast<unsigned>(info.validDataSize), static_cast<unsigned>(info.validDataSize));
            Mcmd::MCmdPrint(" [%08u] ", static_cast<unsigned>(info.freeDataSize));
        } else {
            Mcmd::MCmdPrint("       unknown      %12s", "");
        }
    }
    DFB::GetSectorInfoFromFileInfoIndex(f, &info);
    Mcmd::MCmdPrint("[%08d]%s", static_cast<int>(info.baseLimitSize), info.baseOverFlag ? "(  Over ) " : "(no Over) ");
    if (handle != 0) Mcmd::MCmdPrint(" [%3d]  [%8d]  ", handle, static_cast<int>(DFB::m_handleMgr[handle].seekPoint));
    else Mcmd::MCmdPrint("%20s", "");
    UInt8 err = cm.GetFileErrorCode(f);
    if (err > 30) Mcmd::MCmdPrintLn("     ");
    else if (err == 0) Mcmd::MCmdPrintLn("[ OK]");
    else Mcmd::MCmdPrintLn("[%2Xh]", err);
}

int con_fs_common(bool validOnly) {
    if (con_refuse_uninit()) return 0;
    Mcmd::MCmdPrintLn("%s", "");
    Mcmd::MCmdPrintLn(
        "No.         FileType        Status[Value]     writePoint(HEX)      free   baseLimitSize(flag)  handle  seekPoint  errCode");
    DFCM cm(DFB::m_ctrlInfo);
    for (int f = 0; f < kFbsFileInfos; ++f) {
        if (validOnly && cm.GetTopBlock(f) == 0xFF) continue;
        con_file_row(f);
    }
    return 1;
}

int con_fs(long, char**) { return con_fs_common(false); }
int con_vfs(long, char**) { return con_fs_common(true); }

int con_iet(long, char**) {
    if (con_refuse_uninit()) return 0;
    DFB::SetIntercept();
    return 1;
}

int con_ret(long, char**) {
    if (con_refuse_uninit()) return 0;
    DFB::ClearIntercept();
    return 1;
}

int con_nwc(long argc, char** argv) {
    if (argc < 2) {
        Mcmd::PrintFileTypeList();
        return 0;
    }
    Mcmd::m_fileTypeOfNextWriteCrash = static_cast<Int32>(MprUtil_HexToInt(argv[1]));
    return 1;
}

int con_inwc(long, char**) {
    Mcmd::m_nextWriteCrashFlag = !Mcmd::m_nextWriteCrashFlag;
    return 1;
}

// ---- ca ----------------------------------------------------------------------------------------

using CallApi = int (*)(long argc, char** argv);

void con_call_frame(const char* cls, const char* fn, const char* params) {
    Mcmd::MCmdPrintLn("[DFB]call api (%s::%s) parameters:%s", cls, fn, params);
}

int ca_init(long, char**) {
    Int32 b = 0, s = 0, z = 0;
    int rc = DvdFlashBackupLib::Init(&b, &s, &z);
    Mcmd::MCmdPrintLn("[DFB]call api (DvdFlashBackupLib::Init) result:blockNum[%d],sectorNum[%d],sectorSize[%d]", static_cast<int>(b),
                      static_cast<int>(s), static_cast<int>(z));
    Mcmd::MCmdPrintLn("[DFB]err[%d]errCode[%s]", rc, Mcmd::GetErrorName(rc));
    return 1;
}

int ca_create(long argc, char** argv) {
    if (argc < 4) {
        Mcmd::MCmdPrintLn("[DFB]dfb ca CreateSector [fileType] [ID Check Flag] [baseSize] [maxLength]");
        Mcmd::PrintFileTypeList();
        Mcmd::MCmdPrintLn("[DFB]ID CheckFlag :FBS_ID_CHECK 0/FBS_ID_NO_CHECK 1");
        return 0;
    }
    UInt32 type = MprUtil_HexToInt(argv[0]);
    int flag = static_cast<int>(MprUtil_DecToInt(argv[1]));
    UInt32 base = MprUtil_DecToInt(argv[2]);
    UInt32 max = MprUtil_DecToInt(argv[3]);
    Mcmd::MCmdPrintLn("[DFB]call api (DvdFlashBackupLib::CreateSector) parameters:fileType[%x(%s)],IDCheckFlag[%d],baseSize[%u],maxLength[%u]",
                      type, Mcmd::GetFileTypeName(static_cast<Int32>(type), -1), flag, base, max);
    int handle = 0, id = 0;
    int rc = DvdFlashBackupLib::CreateSector(type, flag, base, max, &handle, &id);
    Mcmd::MCmdPrintLn("[DFB]call api (DvdFlashBackupLib::CreateSector result:fileHandle[%d]fileID[%d]IDCheckFlag[%d]baseSize[%u]maxLength[%u]",
                      handle, id, flag, base, max);
    con_err_line(rc);
    return 1;
}

int ca_open(long argc, char** argv) {
    if (argc < 3) {
        Mcmd::MCmdPrintLn("[DFB]dfb ca OpenSector [fileType] [fileID] [ID Check Flag]");
        Mcmd::PrintFileTypeList();
        Mcmd::MCmdPrintLn("[DFB]ID CheckFlag :FBS_ID_CHECK 0/FBS_ID_NO_CHECK 1");
        return 0;
    }
    UInt32 type = MprUtil_HexToInt(argv[0]);
    UInt32 id = MprUtil_DecToInt(argv[1]);
    int flag = static_cast<int>(MprUtil_DecToInt(argv[2]));
    Mcmd::MCmdPrintLn("[DFB]call api (DvdFlashBackupLib::OpenSector) parameters:fileType[%x(%s)],fileID[%u],IDCheckFlag[%d]", type,
                      Mcmd::GetFileTypeName(static_cast<Int32>(type), -1), id, flag);
    int handle = 0;
    int rc = DvdFlashBackupLib::OpenSector(type, id, flag, &handle);
    Mcmd::MCmdPrintLn("[DFB]call api (DvdFlashBackupLib::OpenSector) result:fileHandle[%d]", handle);
    con_err_line(rc);
    return 1;
}

int ca_handle_only(long argc, char** argv, const char* fn, int (*call)(int)) {
    if (argc < 1) {
        Mcmd::MCmdPrintLn("[DFB]dfb ca %s [fileHandle]", fn);
        return 0;
    }
    int handle = static_cast<int>(MprUtil_DecToInt(argv[0]));
    Mcmd::MCmdPrintLn("[DFB]call api (DvdFlashBackupLib::%s) parameters:fileHandle[%d]", fn, handle);
    int rc = call(handle);
    Mcmd::MCmdPrintLn("[DFB]call api (DvdFlashBackupLib::%s) result:", fn);
    con_err_line(rc);
    return 1;
}

int ca_close(long argc, char** argv) { return ca_handle_only(argc, argv, "CloseSector", DvdFlashBackupLib::CloseSector); }
int ca_flush(long argc, char** argv) { return ca_handle_only(argc, argv, "FlushBuffer", DvdFlashBackupLib::FlushBuffer); }
int ca_ready(long argc, char** argv) {
    return ca_handle_only(argc, argv, "ChangeSectorRelocateReady", DvdFlashBackupLib::ChangeSectorRelocateReady);
}
int ca_valid(long argc, char** argv) {
    return ca_handle_only(argc, argv, "ChangeSectorToValid",
                          [](int h) { return static_cast<int>(FlashLib::ChangeSectorToValid(static_cast<UInt32>(h))); });
}
int ca_comp(long argc, char** argv) {
    return ca_handle_only(argc, argv, "ChangeSectorRelocateComp",
                          [](int h) { return static_cast<int>(FlashLib::ChangeSectorRelocateComp(static_cast<UInt32>(h))); });
}

int ca_add(long argc, char** argv) {
    if (argc < 2) {
        Mcmd::MCmdPrintLn("[DFB]dfb ca AddSectorData [fileHandle] [lengtht]");
        return 0;
    }
    UInt32 handle = MprUtil_DecToInt(argv[0]);
    UInt32 length = MprUtil_DecToInt(argv[1]);
    Mcmd::MCmdPrintLn("[DFB]call api (DvdFlashBackupLib::AddSectorData) parameters:fileHandle[%u],length[%u]", handle, length);
    UInt32 asize = length > static_cast<UInt32>(DFB::m_sectorSize) ? length : static_cast<UInt32>(DFB::m_sectorSize);
    UInt8* buffer = new (std::nothrow) UInt8[asize];
    if (buffer == nullptr) {
        Mcmd::MCmdPrintLn("[DFB] dummy data buffer allocate failed[%u]asize[%u]", length, asize);
        return 1;
    }
    std::memset(buffer, 0xEE, asize);
    UInt32 result = 0, start = 0;
    MprUtil_StopWatchRecord watch{};
    MprUtil_StopWatchStart(&watch);
    UInt32 rc = argc >= 3 ? FlashLib::AddSectorData(handle, length, buffer, &result, &start,
                                                    static_cast<UInt8>(MprUtil_DecToInt(argv[2]) == 1 ? 1 : 0))
                          : FlashLib::AddSectorData(handle, length, buffer, &result, &start);
    MprUtil_StopWatchStop(&watch);
    Mcmd::MCmdPrintLn("[DFB]call api (FlashLib::AddSectorData) result:resultLength[%u]startPoint[%d]writeTime[[%u]usec]", result,
                      static_cast<int>(start), MprUtil_StopWatchElapsed(&watch, 2));
    con_err_line(static_cast<int>(rc));
    delete[] buffer;
    return 1;
}

int ca_set_write_point(long argc, char** argv) {
    if (argc < 2) {
        Mcmd::MCmdPrintLn("[DFB]dfb ca SetWritePoint [fileHandle] [WritePoint(valid data length)]");
        return 0;
    }
    int handle = static_cast<int>(MprUtil_DecToInt(argv[0]));
    UInt32 point = MprUtil_DecToInt(argv[1]);
    Mcmd::MCmdPrintLn("[DFB]call api (DvdFlashBackupLib::SetWritePoint) parameters:fileHandle[%d],seekPoint[%u]", handle, point);
    int rc = DvdFlashBackupLib::SetWritePoint(handle, point);
    Mcmd::MCmdPrintLn("[DFB]call api (DvdFlashBackupLib::SetWritePoint) result:");
    con_err_line(rc);
    return 1;
}

int ca_length(long argc, char** argv) {
    if (argc < 1) {
        Mcmd::MCmdPrintLn("[DFB]dfb ca GetSectorLength [fileHandle]");
        return 0;
    }
    int handle = static_cast<int>(MprUtil_DecToInt(argv[0]));
    Mcmd::MCmdPrintLn("[DFB]call api (DvdFlashBackupLib::GetSectorLength) parameters:fileHandle[%d]", handle);
    Int32 length = 0;
    int rc = DvdFlashBackupLib::GetSectorLength(handle, &length);
    Mcmd::MCmdPrintLn("[DFB]call api (DvdFlashBackupLib::GetSectorLength) result:length[%d]", static_cast<int>(length));
    con_err_line(rc);
    UInt32 store = 0;
    rc = static_cast<int>(FlashLib::GetSectorLength(static_cast<UInt32>(handle), &store));
    Mcmd::MCmdPrintLn("[DFB]call api (FlashLib::GetSectorLength) result:length[%d]", static_cast<int>(store));
    con_err_line(rc);
    return 1;
}

int ca_seek(long argc, char** argv) {
    if (argc < 3) {
        Mcmd::MCmdPrintLn("[DFB]dfb ca ChangeSeekPoint [fileHandle] [origin] [offset]");
        Mcmd::MCmdPrintLn("[DFB]origin top=%d current=%d bottom=%d", 0, 1, 2);
        return 0;
    }
    int handle = static_cast<int>(MprUtil_DecToInt(argv[0]));
    int origin = static_cast<int>(MprUtil_DecToInt(argv[1]));
    Int32 offset = static_cast<Int32>(std::strtol(argv[2], nullptr, 10));
    Mcmd::MCmdPrintLn("[DFB]call api (DvdFlashBackupLib::ChangeSeekPoint) parameters:fileHandle[%d],origin[%d],offset[%d]", handle,
                      origin, static_cast<int>(offset));
    int rc = DvdFlashBackupLib::ChangeSeekPoint(handle, origin, offset);
    Mcmd::MCmdPrintLn("[DFB]call api (DvdFlashBackupLib::ChangeSeekPoint) result:");
    con_err_line(rc);
    return 1;
}

int ca_read(long argc, char** argv) {
    if (argc < 2) {
        Mcmd::MCmdPrintLn("[DFB]dfb ca ReadSector [fileHandle] [lengtht]");
        return 0;
    }
    int handle = static_cast<int>(MprUtil_DecToInt(argv[0]));
    UInt32 length = MprUtil_DecToInt(argv[1]);
    Mcmd::MCmdPrintLn("[DFB]call api (DvdFlashBackupLib::ReadSector) parameters:fileHandle[%d],length[%u]", handle, length);
    UInt8* buffer = new (std::nothrow) UInt8[length == 0 ? 1 : length];
    if (buffer == nullptr) return 1;
    UInt32 from = DFB::CheckHandle(handle) == FBS_OK ? DFB::m_handleMgr[handle].seekPoint : 0;
    UInt32 got = 0;
    MprUtil_StopWatchRecord watch{};
    MprUtil_StopWatchStart(&watch);
    int rc = DvdFlashBackupLib::ReadSector(handle, length, buffer, &got);
    MprUtil_StopWatchStop(&watch);
    if (Mcmd::mp_monCtrl != nullptr && Mcmd::m_mCmdFlg) {
        if (got <= 2048) {
            Mcmd::mp_monCtrl->Dump(from, buffer, got, 1);
        } else {
            Mcmd::mp_monCtrl->Dump(from, buffer, 512, 1);
            Mcmd::MCmdPrintLn("%s", "");
            Mcmd::MCmdPrintLn("------------        -----------");
            Mcmd::MCmdPrintLn("------------omission-----------");
            Mcmd::MCmdPrintLn("------------        -----------");
            Mcmd::MCmdPrintLn("%s", "");
            Mcmd::mp_monCtrl->Dump(from + got - 512, buffer + got - 512, 512, 1);
        }
    }
    Mcmd::MCmdPrintLn("[DFB]call api (DvdFlashBackupLib::ReadSector) result:resultLength[%u]readTime[[%u]usec]", got,
                      MprUtil_StopWatchElapsed(&watch, 2));
    con_err_line(rc);
    delete[] buffer;
    return 1;
}

int ca_delete(long argc, char** argv) {
    if (argc < 3) {
        Mcmd::MCmdPrintLn("[DFB]dfb ca DeleteSector [fileType] [fileID] [ID Check Flag]");
        Mcmd::PrintFileTypeList();
        Mcmd::MCmdPrintLn("[DFB]ID CheckFlag :FBS_ID_CHECK 0/FBS_ID_NO_CHECK 1");
        return 0;
    }
    UInt32 type = MprUtil_HexToInt(argv[0]);
    UInt32 id = MprUtil_DecToInt(argv[1]);
    int flag = static_cast<int>(MprUtil_DecToInt(argv[2]));
    Mcmd::MCmdPrintLn("[DFB]call api (DvdFlashBackupLib::DeleteSector) parameters:fileType[%x(%s)],fileID[%u],IDCheckFlag[%d]", type,
                      Mcmd::GetFileTypeName(static_cast<Int32>(type), -1), id, flag);
    int rc = DvdFlashBackupLib::DeleteSector(type, id, flag);
    Mcmd::MCmdPrintLn("[DFB]call api (DvdFlashBackupLib::DeleteSector) result:");
    con_err_line(rc);
    return 1;
}

int ca_status(long argc, char** argv) {
    if (argc < 1) {
        Mcmd::MCmdPrintLn("[DFB]dfb ca GetStatus [fileHandle]");
        return 0;
    }
    int handle = static_cast<int>(MprUtil_DecToInt(argv[0]));
    Mcmd::MCmdPrintLn("[DFB]call api (DvdFlashBackupLib::GetStatus) parameters:fileHandle[%d]", handle);
    int status = 0;
    int rc = DvdFlashBackupLib::GetStatus(handle, &status);
    Mcmd::MCmdPrintLn("[DFB]call api (DvdFlashBackupLib::GetStatus) result:status[%d(%s)]", status, Mcmd::GetFileStatusName(status));
    con_err_line(rc);
    return 1;
}

int ca_area(long, char**) {
    con_call_frame("DvdFlashBackupLib", "GetDataAreaSize", "non");
    UInt32 area = 0, free = 0;
    int rc = DvdFlashBackupLib::GetDataAreaSize(&area, &free);
    Mcmd::MCmdPrintLn("[DFB]call api (DvdFlashBackupLib::GetDataAreaSize) result:areaSize[%u],freeSize[%u]", area, free);
    con_err_line(rc);
    return 1;
}

int ca_wait(long, char**) {
    con_call_frame("DvdFlashBackupLib", "WaitDeleteSector", "non");
    MprUtil_StopWatchRecord watch{};
    MprUtil_StopWatchStart(&watch);
    int rc = DvdFlashBackupLib::WaitDeleteSector();
    MprUtil_StopWatchStop(&watch);
    Mcmd::MCmdPrintLn("[DFB]call api (DvdFlashBackupLib::WaitDeleteSector) result:[%u]usecond", MprUtil_StopWatchElapsed(&watch, 2));
    con_err_line(rc);
    return 1;
}

int ca_simple(const char* fn, int rc) {
    Mcmd::MCmdPrintLn("[DFB]call api (DvdFlashBackupLib::%s) result:", fn);
    con_err_line(rc);
    return 1;
}

int ca_get_read_buffer(long, char**) {
    con_call_frame("DvdFlashBackupLib", "GetReadBuffer", "non");
    return ca_simple("GetReadBuffer", DvdFlashBackupLib::GetReadBuffer());
}
int ca_free_read_buffer(long, char**) {
    con_call_frame("DvdFlashBackupLib", "FreeReadBuffer", "non");
    return ca_simple("FreeReadBuffer", DvdFlashBackupLib::FreeReadBuffer());
}
int ca_quit(long, char**) {
    con_call_frame("DvdFlashBackupLib", "Quit", "non");
    return ca_simple("Quit", DvdFlashBackupLib::Quit());
}
int ca_all_delete(long, char**) {
    con_call_frame("DvdFlashBackupLib", "AllDeleteFileType", "non");
    return ca_simple("AllDeleteFileType", DvdFlashBackupLib::AllDeleteFileType());
}
int ca_all_flush(long, char**) {
    con_call_frame("DvdFlashBackupLib", "AllFlushBuffer", "non");
    return ca_simple("AllFlushBuffer", DvdFlashBackupLib::AllFlushBuffer());
}

int ca_exist(long argc, char** argv) {
    if (argc < 2) {
        Mcmd::MCmdPrintLn("[DFB]dfb ca CheckExistFile [fileType] [id check 0:on 1:no check]");
        Mcmd::PrintFileTypeList();
        Mcmd::MCmdPrintLn("[DFB]ID CheckFlag :FBS_ID_CHECK 0/FBS_ID_NO_CHECK 1");
        return 0;
    }
    UInt32 type = MprUtil_HexToInt(argv[0]);
    int flag = static_cast<int>(MprUtil_DecToInt(argv[1]));
    Mcmd::MCmdPrintLn("[DFB]call api (DvdFlashBackupLib::CheckExistFile) parameters:fileType[%x(%s)],IDCheckFlag[%d]", type,
                      Mcmd::GetFileTypeName(static_cast<Int32>(type), -1), flag);
    int rc = DvdFlashBackupLib::CheckExistFile(type, flag);
    Mcmd::MCmdPrintLn("[DFB]call api (DvdFlashBackupLib::CheckExistFile)");
    con_err_line(rc);
    return 1;
}

int ca_info(long argc, char** argv) {
    if (argc < 1) {
        Mcmd::MCmdPrintLn("[DFB]dfb ca GetSectorInfo [fileHandle]");
        return 0;
    }
    int handle = static_cast<int>(MprUtil_DecToInt(argv[0]));
    Mcmd::MCmdPrintLn("[DFB]call api (DvdFlashBackupLib::GetSectorInfo) parameters:fileHandle[%d]", handle);
    FlashSectorInfo scratch{};
    MprUtil_StopWatchRecord watch{};
    MprUtil_StopWatchStart(&watch);
    for (int i = 0; i < 10000; ++i) FlashLib::GetSectorInfo(static_cast<UInt32>(handle), &scratch);
    DfbSectorInfo info{};
    int rc = DvdFlashBackupLib::GetSectorInfo(handle, &info);
    MprUtil_StopWatchStop(&watch);
    Mcmd::MCmdPrintLn("[DFB]call api (DvdFlashBackupLib::GetSectorInfo) time(%u) / 10000 result :file info-", MprUtil_StopWatchElapsed(&watch, 2));
    Mcmd::MCmdPrintLn("[DFB] writeErrorFlag[%d],fileType[%d(%s)],fileID[%d],status[%d(%s)]", static_cast<int>(info.writeErrorFlag),
                      static_cast<int>(info.fileType), Mcmd::GetFileTypeName(info.fileType, info.fileId), static_cast<int>(info.fileId),
                      static_cast<int>(info.status), Mcmd::GetFileStatusName(info.status));
    Mcmd::MCmdPrintLn("[DFB]writeErrorFlag[%d]errCode[%s]::", static_cast<int>(info.writeErrorFlag), Mcmd::GetErrorName(info.writeErrorFlag));
    con_err_line(rc);
    return 1;
}

int ca_change_status(long argc, char** argv) {
    if (argc < 1) {
        Mcmd::MCmdPrintLn("[DFB]dfb ca ChangeSectorStatus [fileHandle]");
        return 0;
    }
    int handle = static_cast<int>(MprUtil_DecToInt(argv[0]));
    Mcmd::MCmdPrintLn("[DFB]call api (DvdFlashBackupLib::ChangeSectorStatus) parameters:fileHandle[%d]", handle);
    int status = 0;
    int rc = DvdFlashBackupLib::ChangeSectorStatus(handle, &status);
    Mcmd::MCmdPrintLn("[DFB]call api (DvdFlashBackupLib::ChangeSectorStatus) result:status[%d]", status);
    con_err_line(rc);
    return 1;
}

const FlashLib::CustomDataRow* ca_custom_row(UInt32 id) {
    if (id == 255) return nullptr;
    for (int i = 0; FlashLib::m_customDataInfo[i].size != 0; ++i) {
        if (FlashLib::m_customDataInfo[i].id == id) return &FlashLib::m_customDataInfo[i];
    }
    return nullptr;
}

int ca_get_custom(long argc, char** argv) {
    if (argc < 1) {
        Mcmd::MCmdPrintLn("[DFB]dfb ca GetCustomData [id]");
        return 0;
    }
    UInt32 id = MprUtil_DecToInt(argv[0]);
    const FlashLib::CustomDataRow* row = ca_custom_row(id);
    if (row == nullptr) {
        Mcmd::MCmdPrintLn("[DFB]Cannot found GetCustomData [%u]", id);
        return 1;
    }
    Mcmd::MCmdPrintLn("[DFB]call api (FlashLib::GetCustomData) parameters:id[%u],dataSize[%d]", id, row->size);
    UInt8 buffer[257] = {};
    int rc = static_cast<int>(FlashLib::GetCustomData(id, buffer));
    Mcmd::MCmdPrintLn("[DFB]call api (FlashLib::GetCustomData) result:id[%u],dataSize[%d]", id, row->size);
    Mcmd::MCmdPrint("[DFB]data:");
    for (int k = 0; k < row->size; ++k) Mcmd::MCmdPrint("[%02x]", buffer[k]);
    Mcmd::MCmdPrintLn("%s", "");
    con_err_line(rc);
    return 1;
}

int ca_set_custom(long argc, char** argv) {
    if (argc < 2) {
        Mcmd::MCmdPrintLn("[DFB]dfb ca SetCustomData [id]");
        return 0;
    }
    UInt32 id = MprUtil_DecToInt(argv[0]);
    const FlashLib::CustomDataRow* row = ca_custom_row(id);
    if (row == nullptr) return 1;
    UInt8 buffer[257] = {};
    size_t n = std::strlen(argv[1]);
    if (n > row->size) n = row->size;
    std::memcpy(buffer, argv[1], n);
    Mcmd::MCmdPrintLn("[DFB]call api (FlashLib::SetCustomData) parameters:id[%u],dataSize[%u],data[%s]", id, static_cast<unsigned>(n), argv[1]);
    int rc = static_cast<int>(FlashLib::SetCustomData(id, buffer));
    Mcmd::MCmdPrintLn("[DFB]call api (FlashLib::SetCustomData) result:id[%u],data[%s]", id, argv[1]);
    con_err_line(rc);
    return 1;
}

int ca_custom_flush(long, char**) {
    con_call_frame("FlashLib", "CustomDataFlush", "nothing");
    int rc = static_cast<int>(FlashLib::CustomDataFlush());
    Mcmd::MCmdPrintLn("[DFB]call api (FlashLib::CustomDataFlush) result:");
    con_err_line(rc);
    return 1;
}

struct CallRow {
    const char* name;
    CallApi call;
};

const CallRow kCallApiTable[] = {
    {"Init", ca_init},
    {"GetReadBuffer", ca_get_read_buffer},
    {"FreeReadBuffer", ca_free_read_buffer},
    {"Quit", ca_quit},
    {"CheckExistFile", ca_exist},
    {"AllDeleteFileType", ca_all_delete},
    {"CreateSector", ca_create},
    {"OpenSector", ca_open},
    {"ChangeSeekPoint", ca_seek},
    {"ReadSector", ca_read},
    {"SetWritePoint", ca_set_write_point},
    {"AddSectorData", ca_add},
    {"FlushBuffer", ca_flush},
    {"AllFlushBuffer", ca_all_flush},
    {"CloseSector", ca_close},
    {"DeleteSector", ca_delete},
    {"WaitDeleteSector", ca_wait},
    {"GetSectorInfo", ca_info},
    {"GetStatus", ca_status},
    {"GetSectorLength", ca_length},
    {"ChangeSectorToValid", ca_valid},
    {"ChangeSectorRelocateReady", ca_ready},
    {"ChangeSectorRelocateComp", ca_comp},
    {"GetDataAreaSize", ca_area},
    {"ChangeSectorStatus", ca_change_status},
    {"GetCustomData", ca_get_custom},
    {"SetCustomData", ca_set_custom},
    {"CustomDataFlush", ca_custom_flush},
    {"", nullptr},
};

int con_ca(long argc, char** argv) {
    if (con_refuse_uninit()) return 0;
    if (argc < 2) {
        Mcmd::MCmdPrintLn("[DFB]dfb ca [functionName] [parameter...]");
        int n = 0;
        for (const CallRow* r = kCallApiTable; r->call != nullptr; ++r) {
            Mcmd::MCmdPrint("%25s ", r->name);
            if (++n % 3 == 0) Mcmd::MCmdPrintLn("%s", "");
        }
        Mcmd::MCmdPrintLn("%s", "");
        return 1;
    }
    for (const CallRow* r = kCallApiTable; r->call != nullptr; ++r) {
        size_t n = std::strlen(r->name);
        if (std::strlen(argv[1]) >= n && MprUtil_StrNCaseCmp(argv[1], r->name, static_cast<UInt32>(n)) == 0) {
            r->call(argc - 2, argv + 2);
            return 1;
        }
    }
    Mcmd::MCmdPrintLn("[DFB]not found function!");
    return 0;
}


int con_sbb(long argc, char** argv) {
    if (con_refuse_uninit()) return 0;
    if (argc < 2) {
        Mcmd::MCmdPrintLn("Logic Block changed to BADBLOCK:sbb [blockNo]");
        return 0;
    }
    Mcmd::MCmdPrintLn("%s %s", argv[0], argv[1]);
    DFA::PBlockErase(MprUtil_DecToInt(argv[1]));
    return 1;
}

int con_fuci(long argc, char** argv) {
    if (con_refuse_uninit()) return 0;
    if (argc < 2) {
        Mcmd::MCmdPrintLn("Fakeupdate CtrlInfo:fuci [update count]");
        return 0;
    }
    Mcmd::MCmdPrintLn("%s %s", argv[0], argv[1]);
    UInt32 count = MprUtil_DecToInt(argv[1]);
    DFB::Lock();
    for (UInt32 i = 0; i < count; ++i) {
        std::memcpy(Mcmd::m_ctrlInfo, DFB::m_ctrlInfo, kFbsRecordSize);
        DFB::CtrlInfoUpdate(Mcmd::m_ctrlInfo);
    }
    DFB::Unlock();
    return 1;
}

int con_reb(long argc, char** argv) {
    if (con_refuse_uninit()) return 0;
    if (argc < 2) {
        Mcmd::MCmdPrintLn("Reserve Erase Block:reb [block]");
        Mcmd::MCmdPrintLn("Reserve Erase Block:block no CtrlInfo[0,1]/data[2-%d]", static_cast<int>(DFB::m_allBlockNum - 2));
        Mcmd::MCmdPrintLn("Reserve Erase Block:all block erase [255]");
        return 0;
    }
    Mcmd::MCmdPrintLn("%s %s", argv[0], argv[1]);
    UInt32 block = MprUtil_DecToInt(argv[1]);
    DFB::Lock();
    if (block < static_cast<UInt32>(DFB::m_allBlockNum)) {
        DFB::EnqueueEraseBlock(block);
    } else if (block == 255) {
        DFCM cm(DFB::m_ctrlInfo);
        for (Int32 d = 0; d < DFB::m_dataBufferBlockNum; ++d) {
            if (cm.GetBlockStatus(d) == kBlockEraseWait) DFB::EnqueueEraseBlock(static_cast<UInt32>(d + 2));
        }
    } else {
        Mcmd::MCmdPrintLn("[DFB]Invalid block no!:\"reb\"");
        Mcmd::MCmdPrintLn(" block range[0]to[%d]/", static_cast<int>(DFB::m_allBlockNum - 1));
        Mcmd::MCmdPrintLn("all erase wait block erase[255]");
    }
    DFB::Unlock();
    return 1;
}

int con_ciic(long argc, char** argv) {
    if (con_refuse_uninit()) return 0;
    if (argc < 2) {
        Mcmd::MCmdPrintLn("CtrlInfo Index Change:ciic [index] ::now index = %d", static_cast<int>(DFB::m_ctrlInfoIndex));
        return 0;
    }
    Int32 index = static_cast<Int32>(MprUtil_DecToInt(argv[1]));
    if (index >= 2 * DFB::m_sectorCountInBlock) {
        // Out of the control area: the next update would write past it.
        Mcmd::MCmdPrintLn("[DFB]CtrlInfo index range[0]to[%d]", static_cast<int>(2 * DFB::m_sectorCountInBlock - 1));
        return 0;
    }
    Mcmd::MCmdPrintLn("%s", argv[0]);
    Mcmd::MCmdPrintLn("[DFB]CtrlInfo index change from <%d> to <%d>--!!", static_cast<int>(DFB::m_ctrlInfoIndex), static_cast<int>(index));
    DFB::SetCtrlInfoIndex(index);
    return 1;
}

int con_she(long argc, char** argv) {
    if (con_refuse_uninit()) return 0;
    if (argc < 3) {
        Mcmd::MCmdPrintLn("Set Handle Error:she [handleNo] [errorNo]");
        return 0;
    }
    Mcmd::MCmdPrintLn("%s %s %s", argv[0], argv[1], argv[2]);
    int handle = static_cast<int>(MprUtil_DecToInt(argv[1]));
    if (DFB::CheckHandle(handle) != FBS_OK) {
        Mcmd::MCmdPrintLn("[DFB]DebugSetHandleError fileHandle invalid![%d]", handle);
        return 0;
    }
    DFB::Lock();
    std::memcpy(Mcmd::m_ctrlInfo, DFB::m_ctrlInfo, kFbsRecordSize);
    DFCM(Mcmd::m_ctrlInfo).SetFileErrorCode(DFB::m_handleMgr[handle].fileInfoIndex, static_cast<UInt8>(MprUtil_DecToInt(argv[2])));
    int rc = DFB::CtrlInfoUpdate(Mcmd::m_ctrlInfo);
    DFB::Unlock();
    if (rc != FBS_OK) Mcmd::MCmdPrintLn("[DFB]DebugSetHandleError control information update failed![%s]", Mcmd::GetErrorName(rc));
    return 1;
}

int con_gcd(long, char**) {
    if (con_refuse_uninit()) return 0;
    UInt8 buffer[kFbsRecordSize];
    for (int i = 0; FlashLib::m_customDataInfo[i].size != 0; ++i) {
        const FlashLib::CustomDataRow& row = FlashLib::m_customDataInfo[i];
        std::memset(buffer, 0, sizeof buffer);
        FlashLib::GetCustomData(row.id, buffer);
        Mcmd::MCmdPrint("Custom Data:index [%d] id [%02xh] data(Hex)[", i, row.id);
        for (int k = 0; k < row.size; ++k) Mcmd::MCmdPrint("%02x ", buffer[k]);
        Mcmd::MCmdPrintLn("]");
    }
    return 1;
}

int con_scdaf(long argc, char** argv) {
    if (con_refuse_uninit()) return 0;
    if (argc < 3) {
        Mcmd::MCmdPrintLn("Set Custom Data & Flush:scdaf [id(Hex)] [data1(Hex UInt8)] [data2]....");
        return 1;
    }
    UInt32 id = MprUtil_HexToInt(argv[1]);
    const FlashLib::CustomDataRow* row = nullptr;
    for (int i = 0; FlashLib::m_customDataInfo[i].size != 0; ++i) {
        if (FlashLib::m_customDataInfo[i].id == id) row = &FlashLib::m_customDataInfo[i];
    }
    if (row == nullptr) {
        Mcmd::MCmdPrintLn("invalid id!");
        return 1;
    }
    if (argc - 2 != row->size) {
        Mcmd::MCmdPrintLn("invalid data number! length [%d] input data parts number [%d]", row->size, static_cast<int>(argc - 2));
        return 1;
    }
    UInt8 buffer[kFbsRecordSize] = {};
    for (long i = 2; i < argc; ++i) buffer[i - 2] = static_cast<UInt8>(MprUtil_HexToInt(argv[i]));
    FlashLib::SetCustomData(id, buffer);
    FlashLib::CustomDataFlush();
    return 1;
}

int con_fvds(long argc, char** argv) {
    if (con_refuse_uninit()) return 0;
    if (argc < 2) {
        Mcmd::MCmdPrintLn("Display file valid data status:fvds [fileInfoIndex]");
        return 0;
    }
    UInt32 f = MprUtil_DecToInt(argv[1]);
    if (f > 31) {
        Mcmd::MCmdPrintLn("[DFB]invalid fileInfoIndex:[0]to[%d]", 31);
        return 0;
    }
    DFCM cm(DFB::m_ctrlInfo);
    const DFB::LocalFileInfo& lf = DFB::m_localFileInfo[f];
    Mcmd::MCmdPrint("[DFB]RB[%u]:fileID[%u]-", f / 2, f % 2);
    Mcmd::MCmdPrint("fType[%u]:", cm.GetFileType(static_cast<int>(f / 2)));
    Mcmd::MCmdPrint("status[%u]:", static_cast<unsigned>(cm.GetFileStatus(static_cast<int>(f))));
    if (lf.sectorsWritten < 0) Mcmd::MCmdPrint("file length invalid:");
    else Mcmd::MCmdPrint("file valid length =[%d block + %d sector]:", lf.chainLength - 1, static_cast<int>(lf.sectorsWritten));
    Mcmd::MCmdPrintLn("useSectorCount=[%d]", static_cast<int>(lf.sectorsWritten));
    return 1;
}

int con_cisd(long argc, char** argv) {
    if (con_refuse_uninit()) return 0;
    if (argc < 3) {
        Mcmd::MCmdPrintLn("CtrlInfo Sector Dump:cisd [index] [count]");
        return 0;
    }
    Mcmd::MCmdPrintLn("%s %s", argv[0], argv[1]);
    UInt32 index = MprUtil_DecToInt(argv[1]);
    UInt32 count = MprUtil_DecToInt(argv[2]);
    if (count >= 512) {
        Mcmd::MCmdPrintLn("[DFB]invalid param [count %u (MAX 511)]", count);
        return 1;
    }
    const UInt32 slots = 2 * static_cast<UInt32>(DFB::m_sectorCountInBlock);
    for (UInt32 k = 0; k < count && index + k < slots; ++k) {
        UInt32 i = index + k;
        UInt32 address = (i % 2) * static_cast<UInt32>(DFB::m_blockSize) + (i / 2) * kFbsRecordSize;
        UInt32 got = 0;
        std::memset(Mcmd::m_readBuffer, 0, sizeof Mcmd::m_readBuffer);
        DFA::FlashReadAddress(address, Mcmd::m_readBuffer, kFbsRecordSize, &got);
        Mcmd::MCmdPrintLn("[DFB]CtrlInfo::Index[%u]", k);
        if (Mcmd::mp_monCtrl != nullptr && Mcmd::m_mCmdFlg) Mcmd::mp_monCtrl->Dump(address, Mcmd::m_readBuffer, got, true);
    }
    return 1;
}


int con_pabe(long, char**) {
    for (int h = 1; h < kFbsHandleNum; ++h) {
        if (DFB::m_handleMgr[h].fileInfoIndex >= 0) {
            DFB::CloseSector(h);
            Mcmd::MCmdPrintLn("handle (%d) Close", h);
        }
    }
    Mcmd::MCmdPrintLn("AllDeleteFileType");
    DFB::AllDeleteFileType();
    Mcmd::MCmdPrintLn("ExecEMP::WriteProtect");
    DFB::ErrorModePrepare();
    Mcmd::MCmdPrintLn("[DFB]:partition all block ERASE start");
    DFB::Lock();
    for (Int32 b = 0; b < DFA::m_blockNum; ++b) {
        DFA::FlashErase(static_cast<UInt32>(b));
        Mcmd::MCmdPrint("block(%d)ERASE*", static_cast<int>(b));
    }
    DFB::InvalidateReadCache();
    DFB::Unlock();
    Mcmd::MCmdPrintLn("%s", "");
    Mcmd::MCmdPrintLn("[DFB]:partition all block ERASE end");
    log::Put(8, kFbsLogMain, 0x900, 0, 0, 0);
    FlashLib::Disable();
    Mcmd::MCmdPrintLn("[DFB]:FlashBackup AllFunction Disabled!!");
    constexpr UInt32 kPabeSlot = 6;
    if (MprUtil_StrCaseCmp(dmsg::GetMessageText(kPabeSlot), "PabeCount") != 0) dmsg::SetMessage(kPabeSlot, 1, "PabeCount");
    else dmsg::IncrementMessageValue(kPabeSlot);
    Mcmd::MCmdPrintLn("[DFB]\"dfb pabe\" Count from PowerOn[%u]", dmsg::GetMessageValue(kPabeSlot));
    return 1;
}

void con_sector_dump(long argc, char** argv, bool raw) {
    UInt32 block = MprUtil_DecToInt(argv[1]);
    UInt32 sector = MprUtil_DecToInt(argv[2]);
    UInt32 count = argc >= 4 ? MprUtil_DecToInt(argv[3]) : 1;
    Mcmd::MCmdPrintLn("%s %s", argv[1], argv[2]);
    const UInt32 blocks = raw ? static_cast<UInt32>(DFA::m_blockNum) : static_cast<UInt32>(DFB::m_dataBufferBlockNum + 2);
    const UInt32 sectors = raw ? static_cast<UInt32>(DFA::m_fullBlockSize / kFbsRecordSize) : static_cast<UInt32>(DFB::m_sectorCountInBlock);
    if (block >= blocks || sector >= sectors) {
        Mcmd::MCmdPrintLn("[DFB]blockNo[%u] or sectorNo[%u] is out of range", block, sector);
        Mcmd::MCmdPrintLn("[DFB]right range blockNo[00-%02u]sectorNo[000-%03u]", blocks - 1, sectors - 1);
        return;
    }
    for (UInt32 n = 0; n < count && block < blocks; ++n) {
        UInt8* buffer = new (std::nothrow) UInt8[kFbsRecordSize];
        if (buffer == nullptr) {
            Mcmd::MCmdPrintLn("[DFB]DebugSectorDump malloc failed");
            return;
        }
        std::memset(buffer, 0, kFbsRecordSize);
        UInt32 got = 0;
        UInt32 address = raw ? block * static_cast<UInt32>(DFA::m_fullBlockSize) + sector * kFbsRecordSize
                             : block * static_cast<UInt32>(DFB::m_blockSize) + sector * static_cast<UInt32>(DFB::m_sectorSize);
        int rc = raw ? DFA::DebugFlashRead(block, sector * kFbsRecordSize, buffer, kFbsRecordSize, &got)
                     : DFA::FlashReadAddress(address, buffer, kFbsRecordSize, &got);
        if (rc != FBS_OK) Mcmd::MCmdPrintLn("[DFB]DebugSectorDump sector read failed");
        Mcmd::MCmdPrintLn("[DFB]read sector:read Length[%u]", got);
        if (got > kFbsRecordSize) got = kFbsRecordSize;
        Mcmd::MCmdPrintLn("[DFB]read sector:read Length fixed[%u]", got);
        if (Mcmd::mp_monCtrl != nullptr && Mcmd::m_mCmdFlg) Mcmd::mp_monCtrl->Dump(address, buffer, got, true);
        delete[] buffer;
        if (++sector == sectors) {
            sector = 0;
            ++block;
        }
    }
}

int con_sd(long argc, char** argv) {
    if (con_refuse_uninit()) return 0;
    if (argc < 3) {
        Mcmd::MCmdPrintLn("Sector Dump:sd [blockNo] [sectorNo]");
        return 0;
    }
    con_sector_dump(argc, argv, false);
    return 1;
}

int con_rasd(long argc, char** argv) {
    if (con_refuse_uninit()) return 0;
    if (argc < 3) {
        Mcmd::MCmdPrintLn("Sector Dump:sd [blockNo] [sectorNo]");
        return 0;
    }
    con_sector_dump(argc, argv, true);
    return 1;
}

int con_cicl(long, char**) {
    if (con_refuse_uninit()) return 0;
    Mcmd::MCmdPrintLn("[DFB] control information check list****first get CtrlInfo index[%d]****valid CtrlInfo index[%d]",
                      static_cast<int>(DFB::m_firstGetCtrlInfoIndex), static_cast<int>(DFB::m_ctrlInfoIndex));
    Mcmd::MCmdPrintLn("[DFB] [*]valid data:[o]right data:[x]crash data:[!]read error");
    UInt8 record[kFbsRecordSize];
    for (int block = 0; block < 2; ++block) {
        UInt8 bad = 0;
        DFA::GetBadBlock(static_cast<UInt32>(block), &bad);
        if (bad == 1) {
            Mcmd::MCmdPrintLn("--block[%d] is badBlock", block);
            continue;
        }
        Mcmd::MCmdPrintLn("0         1         2         3         4         5         6");
        Mcmd::MCmdPrintLn("0123456789012345678901234567890123456789012345678901234567890123---block index[%d]---", block);
        for (Int32 sector = 0; sector < DFB::m_sectorCountInBlock; ++sector) {
            UInt32 got = 0;
            UInt32 address = static_cast<UInt32>(block) * static_cast<UInt32>(DFB::m_blockSize) + static_cast<UInt32>(sector) * kFbsRecordSize;
            char mark;
            if (DFA::FlashReadAddress(address, record, kFbsRecordSize, &got) != FBS_OK || got != kFbsRecordSize) {
                mark = '!';
            } else {
                int verdict = DFCM(record).IsCorrect();
                mark = verdict == 1 ? '.' : verdict == 2 ? 'x' : (block + 2 * sector == DFB::m_ctrlInfoIndex ? '*' : 'o');
            }
            Mcmd::MCmdPrint("%c", mark);
            if (sector % 64 == 63) Mcmd::MCmdPrintLn("%s", "");
        }
        Mcmd::MCmdPrintLn("%s", "");
    }
    Mcmd::MCmdPrintLn("[DFB]\"dfb pabe\" Count from PowerOn[%u]", dmsg::GetMessageValue(6));
    return 1;
}


void con_block_table(const char* title, const DFCM& cm, int which) {
    Mcmd::MCmdPrintLn("%s", title);
    Mcmd::MCmdPrintLn("  | 0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F");
    for (int row = 0; row < 78; row += 16) {
        Mcmd::MCmdPrint("%02x|", row);
        for (int d = row; d < row + 16 && d < 78; ++d) {
            unsigned v = which == 0 ? cm.GetBlockStatus(d) : which == 1 ? cm.GetNextBlock(d) : cm.GetBlockUseCount(d);
            Mcmd::MCmdPrint("%02x ", v);
        }
        Mcmd::MCmdPrintLn("%s", "");
    }
}

}  // namespace

void DVDFlashBackup_Mcmd::CtrlInfoParameters(const UInt8* record) {
    std::memcpy(m_ctrlInfo, record, kFbsRecordSize);
    DFCM cm(m_ctrlInfo);
    MCmdPrintLn("%s", "");
    if (mp_monCtrl != nullptr && m_mCmdFlg) mp_monCtrl->Dump(0, m_ctrlInfo, kFbsRecordSize, true);
    MCmdPrintLn("[DFB]--ctrl information analysis--");
    MCmdPrintLn("[DFB]--FileTypeInfo--");
    for (int e = 0; e < kFbsFileTypes; ++e) {
        if (cm.GetFileType(e) == 0xFFFFFFFFu) continue;
        MCmdPrintLn("FileType[%xh]FileTypeIndex[%d]writingID[%d]baseBlockNum[%d]maxBlockNum[%d]", cm.GetFileType(e), e,
                    cm.GetCurrentFileId(e), cm.GetBaseSize(e), cm.GetMaxLength(e));
    }
    MCmdPrintLn("[DFB]--fileInfo--");
    for (int f = 0; f < kFbsFileInfos; ++f) {
        if (cm.GetTopBlock(f) == 0xFF) continue;
        MCmdPrint("FileTypeIndex[%d]fileID[%d]fileInfoIndex[%d]topBlock[%d]fileStatus[%d]fileError[%d]:\nconst blocks[h]:", f / 2, f % 2,
                  f, cm.GetTopBlock(f), cm.GetFileStatus(f), cm.GetFileErrorCode(f));
        UInt8 list[8];
        if (cm.GetFileConstBlockList(f, list) == FBS_OK) {
            for (int k = 0; k < list[0]; ++k) MCmdPrint("[%02d(%02xh)]", list[1 + k], list[1 + k]);
        }
        MCmdPrintLn("%s", "");
    }
    int verdict = cm.IsCorrect();
    MCmdPrintLn("[DFB]check sum evaluation%s", verdict == 0 ? "[OK]:" : verdict == 1 ? "[BLANK]:" : "[ERROR]:");
    int bad = 0;
    for (int d = 0; d < 78; ++d) bad += cm.GetBlockStatus(d) == kBlockBad ? 1 : 0;
    MCmdPrintLn("fullBlockNum[%d]freeBlockNum[%d]DisableBlockNum[%d]", cm.GetDataBlockNum(), cm.GetFreeBlockNum(), bad);
    con_block_table("[DFB]--blockStatus--", cm, 0);
    con_block_table("[DFB]--nextBlock--", cm, 1);
    con_block_table("[DFB]--BlockUseCount--", cm, 2);
}

namespace {

int con_cip(long argc, char** argv) {
    if (con_refuse_uninit()) return 0;
    if (argc < 2) {
        Mcmd::CtrlInfoParameters(DFB::m_ctrlInfo);
        return 1;
    }
    Mcmd::MCmdPrintLn("%s %s", argv[0], argv[1]);
    UInt32 index = MprUtil_DecToInt(argv[1]);
    UInt32 count = argc >= 3 ? MprUtil_DecToInt(argv[2]) : 1;
    Mcmd::MCmdPrintLn("dfb cip disp count[%u]", count);
    const UInt32 slots = 2 * static_cast<UInt32>(DFB::m_sectorCountInBlock);
    if (index >= slots) {
        Mcmd::MCmdPrintLn("[DFB]monitor cmd CtrlInfoParameters() index range[0]to[%u]", slots - 1);
        return 0;
    }
    UInt8 record[kFbsRecordSize];
    for (UInt32 n = 0; n < count; ++n) {
        Mcmd::MCmdPrintLn("%s", "");
        Mcmd::MCmdPrintLn("ControlInfoParameter Index[%u]", index);
        std::memset(record, 0xFF, sizeof record);
        UInt32 got = 0;
        DFA::FlashReadAddress((index % 2) * static_cast<UInt32>(DFB::m_blockSize) + (index / 2) * kFbsRecordSize, record, kFbsRecordSize, &got);
        Mcmd::CtrlInfoParameters(record);
        index = (index + 1) % slots;
    }
    return 1;
}

}  // namespace

namespace {

// ---- record edits, file dumps and test data ------------------------------------------------------

bool con_single_id(UInt32 type) {
    int row = Mcmd::FindFileTypeIndex(static_cast<Int32>(type), nullptr);
    return row < 29 && Mcmd::fileTypeDebugStrList[row].singleId != 0;
}

// The file-info entry a console edit works on: the type's current file for a single-ID type,
// else file id 0. Prints why when there is none.
bool con_edit_target(const DFCM& cm, UInt32 type, const char* lost, int* fileInfo) {
    int entry = 0;
    if (cm.FindFileTypeIndexFromFileType(type, &entry) != FBS_OK) {
        Mcmd::MCmdPrintLn("[DFB]invalid filetype or ID");
        return false;
    }
    int id = con_single_id(type) ? cm.GetCurrentFileId(entry) : 0;
    if (id > 1) {
        Mcmd::MCmdPrintLn("%s", lost);
        return false;
    }
    *fileInfo = DFCM::FileInfoIndexOf(entry, id);
    return true;
}

void con_type_echo(UInt32 type) { Mcmd::MCmdPrintLn(":fileType(%s)", Mcmd::GetFileTypeName(static_cast<Int32>(type), -1)); }

void con_fill_dummy(UInt8* buffer, UInt32 size) {
    for (UInt32 i = 0; i < size; ++i) buffer[i] = static_cast<UInt8>(std::rand());
    std::memset(buffer, 0xFF, size < 6 ? size : 6);
}

int con_asw(long argc, char** argv) {
    if (con_refuse_uninit()) return 0;
    if (argc < 3) {
        Mcmd::MCmdPrintLn("Aggressive Sector Write:asw [blockNo] [sectorNo]");
        return 0;
    }
    Mcmd::MCmdPrintLn("%s %s %s", argv[0], argv[1], argv[2]);
    UInt32 block = MprUtil_DecToInt(argv[1]);
    UInt32 sector = MprUtil_DecToInt(argv[2]);
    const UInt32 blocks = static_cast<UInt32>(DFB::m_dataBufferBlockNum + 2);
    const UInt32 sectors = static_cast<UInt32>(DFB::m_sectorCountInBlock);
    if (block >= blocks || sector >= sectors) {
        Mcmd::MCmdPrintLn("[DFB]blockNo[%u] or sectorNo[%u] is out of range", block, sector);
        Mcmd::MCmdPrintLn("[DFB]right range blockNo[00-%02u]sectorNo[000-%03u]", blocks - 1, sectors - 1);
        return 0;
    }
    const UInt32 size = static_cast<UInt32>(DFB::m_sectorSize);
    UInt8* buffer = new (std::nothrow) UInt8[size];
    if (buffer == nullptr) {
        Mcmd::MCmdPrintLn("[DFB]malloc failed.");
        return 1;
    }
    con_fill_dummy(buffer, size);
    UInt32 written = 0;
    DFB::Lock();
    int rc = DFA::FlashWriteAddress(block * static_cast<UInt32>(DFB::m_blockSize) + sector * size, buffer, size, &written);
    DFB::InvalidateReadCache();
    DFB::Unlock();
    if (rc != FBS_OK) Mcmd::MCmdPrintLn("[DFB]flash write failed[%s]", Mcmd::GetErrorName(rc));
    delete[] buffer;
    return 1;
}

void con_valid_data_line(int f) {
    char fvdsIndex[12];
    std::snprintf(fvdsIndex, sizeof fvdsIndex, "%d", f);
    char name[] = "fvds";
    char* args[] = {name, fvdsIndex};
    con_fvds(2, args);
}

int con_afp(long argc, char** argv) {
    if (con_refuse_uninit()) return 0;
    if (argc < 2) {
        Mcmd::MCmdPrintLn("Dispay A File Parameters from file handle:afp [fileHandle]");
        return 0;
    }
    Mcmd::MCmdPrintLn("%s %s", argv[0], argv[1]);
    int handle = static_cast<int>(MprUtil_DecToInt(argv[1]));
    if (DFB::CheckHandle(handle) != FBS_OK) {
        Mcmd::MCmdPrintLn("[DFB]fileHandle invalid![%d]", handle);
        return 0;
    }
    UInt8 record[kFbsRecordSize];
    std::memcpy(record, DFB::m_ctrlInfo, kFbsRecordSize);
    DFCM cm(record);
    int f = DFB::m_handleMgr[handle].fileInfoIndex;
    int t = DFCM::FileTypeIndexOf(f);
    if (cm.GetFileType(t) == 0xFFFFFFFFu) {
        Mcmd::MCmdPrintLn("[DFB]not definition FileTypes");
        return 1;
    }
    Mcmd::MCmdPrintLn("FileTypeIndex[%d]writingID[%d]baseBlockNum[%d]maxBlockNum[%d]", t, cm.GetCurrentFileId(t), cm.GetBaseSize(t),
                      cm.GetMaxLength(t));
    Mcmd::MCmdPrintLn("[DFB]const blocks");
    Mcmd::MCmdPrintLn("[DFB]--fileInfo--");
    for (int id = 0; id < 2; ++id) {
        int g = DFCM::FileInfoIndexOf(t, id);
        if (cm.GetTopBlock(g) == 0xFF) continue;
        Mcmd::MCmdPrint("TopBlock[%d]fileStatus[%d]fileError[%d]const blocks", cm.GetTopBlock(g), cm.GetFileStatus(g), cm.GetFileErrorCode(g));
        UInt8 list[8];
        if (cm.GetFileConstBlockList(g, list) == FBS_OK) {
            for (int k = 0; k < list[0]; ++k) Mcmd::MCmdPrint("[%d]", list[1 + k]);
        }
        Mcmd::MCmdPrintLn("%s", "");
    }
    Mcmd::MCmdPrintLn("fullBlockNum[%d]freeBlockNum[%d]", cm.GetDataBlockNum(), cm.GetFreeBlockNum());
    con_valid_data_line(f);
    return 1;
}

int con_fd(long argc, char** argv) {
    if (con_refuse_uninit()) return 0;
    if (argc < 4) {
        Mcmd::MCmdPrintLn("Display file dump:fd [fileType[Hex]] [start address[Dec]] [display length[Dec]]");
        Mcmd::PrintFileTypeList();
        return 0;
    }
    Mcmd::MCmdPrintLn("%s %s %s %s", argv[0], argv[1], argv[2], argv[3]);
    UInt32 type = MprUtil_HexToInt(argv[1]);
    con_type_echo(type);
    UInt8 record[kFbsRecordSize];
    std::memcpy(record, DFB::m_ctrlInfo, kFbsRecordSize);
    DFCM cm(record);
    int entry = 0;
    if (cm.FindFileTypeIndexFromFileType(type, &entry) != FBS_OK) {
        Mcmd::MCmdPrintLn("[DFB] file type not found");
        return 1;
    }
    if (cm.GetCurrentFileId(entry) > 1) {
        Mcmd::MCmdPrintLn("[DFB]invalid file type");
        return 1;
    }
    int id = 0;
    if (con_single_id(type)) {
        Mcmd::MCmdPrintLn("UDF or FSYS or CSVC select");
        id = cm.GetCurrentFileId(entry);
    } else {
        Mcmd::MCmdPrintLn("not UDF or FSYS or CSVC select");
    }
    int f = DFCM::FileInfoIndexOf(entry, id);
    UInt8 list[8];
    if (cm.GetTopBlock(f) == 0xFF || cm.GetFileConstBlockList(f, list) != FBS_OK || list[0] == 0) {
        Mcmd::MCmdPrintLn("[DFB]invalid fileID");
        return 1;
    }
    const UInt32 blockSize = static_cast<UInt32>(DFB::m_blockSize);
    const UInt32 sectorSize = static_cast<UInt32>(DFB::m_sectorSize);
    const UInt32 extent = list[0] * blockSize;
    UInt32 start = MprUtil_HexToInt(argv[2]);
    UInt32 length = MprUtil_DecToInt(argv[3]);
    if (start >= extent) {
        Mcmd::MCmdPrintLn("[DFB]start address range[0] to [%u]", extent - 1);
        return 1;
    }
    if (length > extent - start) length = extent - start;
    UInt32 flashAddress = (list[1 + start / blockSize] + 2u) * blockSize + start % blockSize;
    Mcmd::MCmdPrintLn("[DFB]start Address [%u] dump length [%u] file max Length [%u] address on flash [%u]", start, length, extent,
                      flashAddress);
    UInt32 offset = start;
    while (length > 0) {
        UInt32 inSector = offset % sectorSize;
        UInt32 piece = sectorSize - inSector < length ? sectorSize - inSector : length;
        UInt32 address = (list[1 + offset / blockSize] + 2u) * blockSize + (offset % blockSize - inSector);
        UInt32 got = 0;
        std::memset(Mcmd::m_readBuffer, 0, sizeof Mcmd::m_readBuffer);
        DFA::FlashReadAddress(address, Mcmd::m_readBuffer, sectorSize, &got);
        if (Mcmd::mp_monCtrl != nullptr && Mcmd::m_mCmdFlg) Mcmd::mp_monCtrl->Dump(offset, Mcmd::m_readBuffer + inSector, piece, true);
        offset += piece;
        length -= piece;
    }
    return 1;
}

int con_sclr(long argc, char** argv) {
    if (con_refuse_uninit()) return 0;
    if (argc < 2) {
        Mcmd::MCmdPrintLn("[DFB]:sclr [fileType(Hex)]");
        Mcmd::PrintFileTypeList();
        return 0;
    }
    Mcmd::MCmdPrintLn("%s %s", argv[0], argv[1]);
    UInt32 type = MprUtil_HexToInt(argv[1]);
    con_type_echo(type);
    if (type == 0) {
        for (UInt32 h = 0; h < 48; ++h) FlashLib::CloseSector(h);
        UInt8 record[kFbsRecordSize];
        std::memcpy(record, DFB::m_ctrlInfo, kFbsRecordSize);
        DFCM cm(record);
        for (int f = 0; f < kFbsFileInfos; ++f) {
            UInt32 t = cm.GetFileType(DFCM::FileTypeIndexOf(f));
            if (t == 0xFFFFFFFFu) continue;
            DvdFlashBackupLib::DeleteSector(t, static_cast<UInt32>(DFCM::FileIdOf(f)), FBS_ID_CHECK);
        }
        Mcmd::MCmdPrintLn("[DFB] all sector deleted");
        return 1;
    }
    UInt8 record[kFbsRecordSize];
    std::memcpy(record, DFB::m_ctrlInfo, kFbsRecordSize);
    DFCM cm(record);
    int f = 0;
    if (!con_edit_target(cm, type, "[DFB]add sector clear failed:file name lost", &f)) return 1;
    for (int h = 1; h < kFbsHandleNum; ++h) {
        if (DFB::m_handleMgr[h].fileInfoIndex == f) DvdFlashBackupLib::CloseSector(h);
    }
    bool single = con_single_id(type);
    int rc = DvdFlashBackupLib::DeleteSector(type, static_cast<UInt32>(DFCM::FileIdOf(f)), single ? FBS_ID_NO_CHECK : FBS_ID_CHECK);
    if (rc == FBS_OK) rc = DvdFlashBackupLib::WaitDeleteSector();
    if (rc == FBS_OK) Mcmd::MCmdPrintLn("[DFB] a sector deleted");
    else Mcmd::MCmdPrintLn("[DFB]delete failed[%s(%d)]", Mcmd::GetErrorName(rc), rc);
    return 1;
}

int con_sss(long argc, char** argv) {
    if (con_refuse_uninit()) return 0;
    struct Word {
        const char* word;
        UInt8 status;
    };
    static const Word kWords[] = {{"READY", 2}, {"VALID", 3}, {"MOVE", 4}};
    const Word* word = nullptr;
    for (const Word& w : kWords) {
        if (argc >= 3 && MprUtil_StrNCaseCmp(argv[2], w.word, 5) == 0) word = &w;
    }
    if (word == nullptr) {
        Mcmd::MCmdPrintLn("[DFB]:sss [fileType(Hex)] [status]");
        Mcmd::PrintFileTypeList();
        Mcmd::MCmdPrintLn("[DFB]:status select list [\"READY\"or\"VALID\"or\"MOVE\"]");
        return 0;
    }
    Mcmd::MCmdPrintLn("%s %s", argv[0], argv[1]);
    UInt32 type = MprUtil_HexToInt(argv[1]);
    con_type_echo(type);
    DFB::Lock();
    std::memcpy(Mcmd::m_ctrlInfo, DFB::m_ctrlInfo, kFbsRecordSize);
    DFCM cm(Mcmd::m_ctrlInfo);
    int f = 0;
    if (!con_edit_target(cm, type, "[DFB]invalid filetype or ID", &f)) {
        DFB::Unlock();
        return 1;
    }
    if (cm.GetTopBlock(f) == 0xFF) {
        DFB::Unlock();
        Mcmd::MCmdPrintLn("[DFB]not found sector");
        return 1;
    }
    cm.SetFileStatus(f, word->status);
    Mcmd::MCmdPrintLn("[DFB] sector status set");
    int rc = DFB::CtrlInfoUpdate(Mcmd::m_ctrlInfo);
    DFB::Unlock();
    if (rc != FBS_OK) Mcmd::MCmdPrintLn("[DFB]DebugSetSectorStatus control information update failed![%s]", Mcmd::GetErrorName(rc));
    return 1;
}

// "apd" (padding, with a length) and "add" (512 bytes of dummy data).
int con_append(long argc, char** argv, bool padding) {
    if (con_refuse_uninit()) return 0;
    const char* what = padding ? "add padding data" : "add dummy data";
    if (argc < (padding ? 3 : 2)) {
        if (padding) Mcmd::MCmdPrintLn("[DFB]:add padding data:apd [fileType(Hex)] [length]");
        else Mcmd::MCmdPrintLn("[DFB]:add dummy data:apd [fileType(Hex)]");
        Mcmd::PrintFileTypeList();
        return 0;
    }
    if (padding) Mcmd::MCmdPrintLn("%s %s %s", argv[0], argv[1], argv[2]);
    else Mcmd::MCmdPrintLn("%s %s", argv[0], argv[1]);
    UInt32 type = MprUtil_HexToInt(argv[1]);
    con_type_echo(type);
    UInt8 record[kFbsRecordSize];
    std::memcpy(record, DFB::m_ctrlInfo, kFbsRecordSize);
    DFCM cm(record);
    char lost[64];
    std::snprintf(lost, sizeof lost, "[DFB]%s failed:file name lost", what);
    int f = 0;
    if (!con_edit_target(cm, type, lost, &f)) return 1;
    int handle = 0;
    for (int h = 1; h < 48 && handle == 0; ++h) {
        if (DFB::m_handleMgr[h].fileInfoIndex == f) handle = h;
    }
    if (handle == 0) {
        Mcmd::MCmdPrintLn("[DFB] cannot find handle ");
        return 1;
    }
    UInt32 written = 0;
    UInt32 rc = 0;
    if (padding) {
        rc = FlashLib::DebugAddPaddingData(static_cast<UInt32>(handle), MprUtil_DecToInt(argv[2]), &written);
    } else {
        UInt8 data[kFbsRecordSize];
        con_fill_dummy(data, sizeof data);
        rc = FlashLib::AddSectorData(static_cast<UInt32>(handle), sizeof data, data, &written, static_cast<UInt8>(0));
    }
    if (rc != 0) Mcmd::MCmdPrintLn("[DFB]%s failed[%d(%s)]rl[%u]", what, static_cast<int>(rc), Mcmd::GetErrorName(static_cast<int>(rc)), written);
    return 1;
}

int con_apd(long argc, char** argv) { return con_append(argc, argv, true); }
int con_add(long argc, char** argv) { return con_append(argc, argv, false); }

// "sbs" (the 2-bit state) and "sbuc" (the 6-bit use count) of one block entry or of all 78.
int con_set_block(long argc, char** argv, bool status) {
    const char* title = status ? "Set BlockStatus" : "Set BlockUseCount";
    DFB::Lock();
    std::memcpy(Mcmd::m_ctrlInfo, DFB::m_ctrlInfo, kFbsRecordSize);
    DFB::Unlock();
    if (argc < 3) {
        if (status) Mcmd::MCmdPrintLn("Set BlockStatus:cisd [blockNo] [count]");
        else Mcmd::MCmdPrintLn("Set BlockUseCount:sbuc [blocNo] [count]");
        return 0;
    }
    Mcmd::MCmdPrintLn("%s %s %s", argv[0], argv[1], argv[2]);
    UInt32 block = MprUtil_DecToInt(argv[1]);
    UInt32 value = MprUtil_DecToInt(argv[2]);
    if (value > 63) {
        Mcmd::MCmdPrintLn("%s:invalid count(0 to %d)", title, 63);
        return 0;
    }
    if (block > 77 && block != 256) {
        Mcmd::MCmdPrintLn("%s:invalid block no.(0 to %d | 256=all)", title, 77);
        return 0;
    }
    DFB::Lock();
    std::memcpy(Mcmd::m_ctrlInfo, DFB::m_ctrlInfo, kFbsRecordSize);
    DFCM cm(Mcmd::m_ctrlInfo);
    const int first = block == 256 ? 0 : static_cast<int>(block);
    const int last = block == 256 ? 77 : static_cast<int>(block);
    for (int d = first; d <= last; ++d) {
        if (status) cm.SetBlockStatus(d, static_cast<UInt8>(value & 3));
        else cm.SetBlockUseCount(d, static_cast<UInt8>(value));
    }
    int rc = DFB::CtrlInfoUpdate(Mcmd::m_ctrlInfo);
    DFB::Unlock();
    if (rc != FBS_OK) {
        Mcmd::MCmdPrintLn("[DFB]%s control information update failed![%s]", status ? "SetBlockStatus" : "SetBlockUseCount",
                          Mcmd::GetErrorName(rc));
    }
    return 1;
}

int con_sbs(long argc, char** argv) { return con_set_block(argc, argv, true); }
int con_sbuc(long argc, char** argv) { return con_set_block(argc, argv, false); }

}  // namespace

namespace {

// ---- lt: the local tests -----------------------------------------------------------------------

void lt_err(const char* call, int rc) { Mcmd::MCmdPrintLn("[DFB]%s err!:err code[%d(%s)]", call, rc, Mcmd::GetErrorName(rc)); }

bool lt_info(int handle) {
    Mcmd::MCmdPrintLn("[DFB]call DvdFlashBackupLib::GetSectorInfo(resultHandle,&resultInfo);");
    DfbSectorInfo info{};
    int rc = DvdFlashBackupLib::GetSectorInfo(handle, &info);
    if (rc != FBS_OK) {
        lt_err("DvdFlashBackupLib::GetSectorInfo", rc);
        return false;
    }
    Mcmd::MCmdPrintLn("[DFB]GetSectorInfo success! result Info");
    Mcmd::MCmdPrintLn("[DFB]writeErrorFlag[%d(%s)]fileType[%d(%s)]fileId[%d]status[%d(%s)]", static_cast<int>(info.writeErrorFlag),
                      Mcmd::GetFileErrorName(info.writeErrorFlag), static_cast<int>(info.fileType),
                      Mcmd::GetFileTypeName(info.fileType, info.fileId), static_cast<int>(info.fileId), static_cast<int>(info.status),
                      Mcmd::GetFileStatusName(info.status));
    Mcmd::MCmdPrintLn("[DFB]validDataSize[%d(%x)]freeDataSize[%d(%x)]currentSeekPoint[%d]", static_cast<int>(info.validDataSize),
                      static_cast<unsigned>(info.validDataSize), static_cast<int>(info.freeDataSize),
                      static_cast<unsigned>(info.freeDataSize), static_cast<int>(info.currentSeekPoint));
    return true;
}

constexpr UInt32 kLtBaseSize = 0x1F800;
constexpr UInt32 kLtMaxLength = 0xDC800;

bool lt1_pass(UInt8* buffer) {
    Mcmd::MCmdPrintLn("[DFB]call DvdFlashBackupLib::CreateSector(1,FBS_ID_NO_CHECK,126k,882k,&resultHandle,&resultFileID);");
    int handle = 0, id = 0;
    int rc = DvdFlashBackupLib::CreateSector(1, FBS_ID_NO_CHECK, kLtBaseSize, kLtMaxLength, &handle, &id);
    if (rc != FBS_OK) {
        lt_err("DvdFlashBackupLib::CreateSector", rc);
        return false;
    }
    Mcmd::MCmdPrintLn("[DFB]CreateSector success! result resultHandle[%d]resultFileID[%d]", handle, id);
    if (!lt_info(handle)) return false;
    Mcmd::MCmdPrintLn("[DFB]call DvdFlashBackupLib::AddSectorData(resultHandle,p_buffer,500,&resultLength);");
    std::memset(buffer, 0xAB, 500);
    UInt32 length = 0;
    rc = DvdFlashBackupLib::AddSectorData(handle, 500, buffer, &length);
    if (rc != FBS_OK) {
        lt_err("DvdFlashBackupLib::AddSectorData", rc);
        return false;
    }
    Mcmd::MCmdPrintLn("[DFB]AddSectorData success! result resultLength[%u]", length);
    if (!lt_info(handle)) return false;
    Mcmd::MCmdPrintLn("[DFB]call DvdFlashBackupLib::ChangeSectorStatus(resultHandle,&resultStatus);");
    int status = 0;
    rc = DvdFlashBackupLib::ChangeSectorStatus(handle, &status);
    if (rc != FBS_OK) {
        lt_err("DvdFlashBackupLib::ChangeSectorStatus", rc);
        return false;
    }
    Mcmd::MCmdPrintLn("[DFB]ChangeSectorStatus success! result resultStatus[%d(%s)]", status, Mcmd::GetFileStatusName(status));
    Mcmd::MCmdPrintLn("[DFB]call DvdFlashBackupLib::CloseSector(resultHandle);");
    rc = DvdFlashBackupLib::CloseSector(handle);
    if (rc != FBS_OK) {
        lt_err("DvdFlashBackupLib::CloseSector", rc);
        return false;
    }
    Mcmd::MCmdPrintLn("[DFB]CloseSector success! result non");
    Mcmd::MCmdPrintLn("[DFB]call DvdFlashBackupLib::DeleteSector(1,0,FBS_ID_NO_CHECK);");
    rc = DvdFlashBackupLib::DeleteSector(1, 0, FBS_ID_NO_CHECK);
    if (rc != FBS_OK) {
        lt_err("DvdFlashBackupLib::DeleteSector", rc);
        return false;
    }
    Mcmd::MCmdPrintLn("[DFB]DeleteSector success! result non");
    return true;
}

void lt1(long, char**) {
    Mcmd::MCmdPrintLn("[DFB]local test 1 ");
    UInt8* buffer = new (std::nothrow) UInt8[2048];
    if (buffer == nullptr) {
        Mcmd::MCmdPrintLn("[DFB]malloc error(2048)");
        return;
    }
    for (int loop = 0; loop < 24; ++loop) {
        Mcmd::MCmdPrintLn("[DFB]------test loop %d", loop);
        if (!lt1_pass(buffer)) break;
    }
    delete[] buffer;
}

void lt2(long, char**) {
    Mcmd::MCmdPrintLn("[DFB]local test 2 ");
    con_fs_common(true);
    UInt32 first = 0, second = 0;
    Mcmd::MCmdPrintLn("[DFB]FlashLib::CreateSector(FBS_UDF,FBS_REMOVAL,&resultHandle);");
    UInt32 rc = FlashLib::CreateSector(0x50, FBS_REMOVAL, &first);
    if (rc != 0) return lt_err("FlashLib::CreateSector", static_cast<int>(rc));
    con_fs_common(true);
    rc = FlashLib::ChangeSectorToValid(first);
    if (rc != 0) return lt_err("FlashLib::ChangeSectorToValid", static_cast<int>(rc));
    con_fs_common(true);
    Mcmd::MCmdPrintLn("[DFB]FlashLib::CreateSector(FBS_UDF,FBS_REMOVAL,&resultHandle);");
    lt_err("FlashLib::CreateSector", static_cast<int>(FlashLib::CreateSector(0x50, FBS_REMOVAL, &second)));
    con_fs_common(true);
    rc = FlashLib::CloseSector(first);
    if (rc != 0) return lt_err("FlashLib::CloseSector", static_cast<int>(rc));
    con_fs_common(true);
    rc = FlashLib::DeleteSector(0x50);
    if (rc != 0) return lt_err("FlashLib::DeleteSector", static_cast<int>(rc));
    con_fs_common(true);
    Mcmd::MCmdPrintLn("[DFB]FlashLib::CreateSector(FBS_UDF,FBS_REMOVAL,&resultHandle);");
    rc = FlashLib::CreateSector(0x50, FBS_REMOVAL, &first);
    if (rc != 0) return lt_err("FlashLib::CreateSector", static_cast<int>(rc));
    con_fs_common(true);
    rc = FlashLib::ChangeSectorToValid(first);
    if (rc != 0) return lt_err("FlashLib::ChangeSectorToValid", static_cast<int>(rc));
    con_fs_common(true);
    rc = FlashLib::CloseSector(first);
    if (rc != 0) return lt_err("FlashLib::CloseSector", static_cast<int>(rc));
    con_fs_common(true);
    Mcmd::MCmdPrintLn("[DFB]FlashLib::OpenSector(FBS_UDF,FBS_FIX,&resultHandle);");
    rc = FlashLib::OpenSector32(0x50, FBS_FIX, &first);
    if (rc != 0) return lt_err("FlashLib::OpenSector", static_cast<int>(rc));
    Mcmd::MCmdPrintLn("[DFB]FlashLib::OpenSector success! result resultHandle[%u]", first);
    con_fs_common(true);
}

// Read speed: seven blocks written, then 6-byte reads at every packet step of the data size,
// with the console quiet in between.
void lt3(long argc, char** argv) {
    if (argc < 2 || MprUtil_DecToInt(argv[1]) == 0) {
        // A packet size of 0 would never step past the data.
        Mcmd::MCmdPrintLn("[DFB]dfb lt 3 [read data size] [read packet size]");
        return;
    }
    UInt32 size = MprUtil_DecToInt(argv[0]);
    const UInt32 packet = MprUtil_DecToInt(argv[1]);
    if (size > 0x15000) {
        size = kLtMaxLength;
        Mcmd::MCmdPrintLn("[DFB]read data size resize to %u", size);
    }
    const bool saved = Mcmd::m_mCmdFlg;
    auto say = [saved](const char* call, int rc, UInt32 at, const char* what) {
        Mcmd::m_mCmdFlg = saved;
        Mcmd::MCmdPrintLn("[DFB]%s err!:err code[%d(%s)]%s[%u]", call, rc, Mcmd::GetErrorName(rc), what, at);
        Mcmd::m_mCmdFlg = false;
    };
    Mcmd::m_mCmdFlg = false;
    const UInt32 blockSize = static_cast<UInt32>(DFB::m_blockSize);
    UInt8* buffer = new (std::nothrow) UInt8[blockSize];
    int handle = 0, id = 0;
    int rc = FBS_OK;
    if (buffer == nullptr) {
        Mcmd::m_mCmdFlg = saved;
        Mcmd::MCmdPrintLn("[DFB]malloc failed");
        return;
    }
    std::memset(buffer, 0, blockSize);
    rc = DvdFlashBackupLib::CreateSector(1, FBS_ID_NO_CHECK, kLtBaseSize, kLtMaxLength, &handle, &id);
    for (int b = 0; b < 7 && rc == FBS_OK; ++b) {
        UInt32 done = 0;
        rc = DvdFlashBackupLib::AddSectorData(handle, blockSize, buffer, &done);
    }
    if (rc == FBS_OK) rc = DvdFlashBackupLib::ChangeSectorToValid(handle);
    if (rc == FBS_OK) rc = DvdFlashBackupLib::CloseSector(handle);
    if (rc == FBS_OK) rc = DvdFlashBackupLib::OpenSector(1, 2, FBS_ID_NO_CHECK, &handle);
    if (rc != FBS_OK) say("DvdFlashBackupLib", rc, 0, "step");
    MprUtil_StopWatchRecord watch{};
    MprUtil_StopWatchStart(&watch);
    UInt32 loop = 0;
    for (UInt32 p = packet; rc == FBS_OK && size > 0; p += packet, ++loop) {
        UInt8 head[6];
        UInt32 got = 0;
        FlashSectorInfo info{};
        UInt32 r = FlashLib::ReadSector(static_cast<UInt32>(handle), sizeof head, head, &got);
        if (r != 0) {
            say("FlashLib::ReadSector", static_cast<int>(r), loop, "loop");
            break;
        }
        r = FlashLib::GetSectorInfo(static_cast<UInt32>(handle), &info);
        if (r != 0) {
            say("FlashLib::GetSectorInfo", static_cast<int>(r), loop, "loop");
            break;
        }
        r = FlashLib::ChangeSeekPoint(static_cast<UInt32>(handle), 0, static_cast<Int32>(p));
        if (r != 0) {
            say("FlashLib::ChangeSeekPoint", static_cast<int>(r), p, "point");
            break;
        }
        if (p >= size) break;
    }
    MprUtil_StopWatchStop(&watch);
    Mcmd::m_mCmdFlg = saved;
    Mcmd::MCmdPrintLn("[DFB]-length[%u]time[%uusecond]", 7 * blockSize, MprUtil_StopWatchElapsed(&watch, 2));
    delete[] buffer;
}

// Random reads: a whole test file written at once, then read back from its start in pieces of
// random length (large and tiny, with equal chance) through the stream buffer, each checked.
void lt4(long, char**) {
    DFB::DeleteSector(0, 0, FBS_ID_NO_CHECK);
    UInt8* source = new (std::nothrow) UInt8[kLtMaxLength];
    UInt8* copy = source == nullptr ? nullptr : new (std::nothrow) UInt8[kLtMaxLength];
    UInt8* read = copy == nullptr ? nullptr : new (std::nothrow) UInt8[kLtMaxLength];
    auto release = [&] {
        delete[] read;
        delete[] copy;
        delete[] source;
    };
    if (read == nullptr) {
        Mcmd::MCmdPrintLn(source == nullptr ? "[DFB]p_srcBuffer malloc failed"
                          : copy == nullptr ? "[DFB]p_dstBuffermalloc failed"
                                            : "[DFB]p_bigReadBuffer malloc failed");
        DvdFlashBackupLib::FreeReadBuffer();
        release();
        return;
    }
    for (UInt32 i = 0; i < kLtMaxLength; ++i) source[i] = static_cast<UInt8>(std::rand());
    std::memset(copy, 0, kLtMaxLength);
    int handle = 0, id = 0;
    int rc = DvdFlashBackupLib::CreateSector(2, FBS_ID_NO_CHECK, kLtBaseSize, kLtMaxLength, &handle, &id);
    if (rc != FBS_OK) lt_err("DvdFlashBackupLib::CreateSector", rc);
    const UInt32 h = static_cast<UInt32>(handle);
    MprUtil_StopWatchRecord watch{};
    MprUtil_StopWatchStart(&watch);
    UInt32 done = 0;
    UInt32 r = FlashLib::AddSectorData(h, kLtMaxLength, source, &done);
    MprUtil_StopWatchStop(&watch);
    Mcmd::MCmdPrintLn("[DFB]-length[%u]write time[%uusecond]", done, MprUtil_StopWatchElapsed(&watch, 2));
    if (r != 0) lt_err("FlashLib::AddSectorData", static_cast<int>(r));
    else Mcmd::MCmdPrintLn("[DFB]test data wrote");
    DvdFlashBackupLib::GetReadBuffer();
    UInt32 position = 0, count = 0, readTime = 0;
    bool good = r == 0;
    while (good && position < kLtMaxLength) {
        UInt32 want = 8;
        if (count != 0) want = std::rand() % 2 == 0 ? 1024u * (1u + static_cast<UInt32>(std::rand()) % 100u) : 1u + static_cast<UInt32>(std::rand()) % 50u;
        const UInt32 length = want < kLtMaxLength - position ? want : kLtMaxLength - position;
        Mcmd::MCmdPrint("[DFB]seekPoint[%u]:readLength[%u]:readSize[%u]", position, want, length);
        r = FlashLib::ChangeSeekPoint(h, 0, static_cast<Int32>(position));
        if (r != 0) {
            Mcmd::MCmdPrintLn("%s", "");
            lt_err("FlashLib::ChangeSeekPoint", static_cast<int>(r));
            break;
        }
        std::memset(read, 0xFF, length);
        UInt32 got = 0;
        MprUtil_StopWatchStart(&watch);
        r = FlashLib::ReadSector(h, length, read, &got);
        MprUtil_StopWatchStop(&watch);
        readTime += MprUtil_StopWatchElapsed(&watch, 2);
        ++count;
        if (r != 0) {
            Mcmd::MCmdPrintLn("%s", "");
            lt_err("FlashLib::ReadSector", static_cast<int>(r));
            break;
        }
        std::memcpy(copy + position, read, got < length ? got : length);
        Mcmd::MCmdPrint("---read success");
        for (UInt32 i = position; i < position + length; ++i) {
            if (copy[i] != source[i]) {
                Mcmd::MCmdPrintLn("%s", "");
                Mcmd::MCmdPrintLn("[DFB]data error[%u] expect[%02x] read[%02x]", i, source[i], copy[i]);
                good = false;
                break;
            }
        }
        if (!good) break;
        Mcmd::MCmdPrintLn("--verify OK");
        position += length;
    }
    Mcmd::MCmdPrintLn("[DFB]-read size[%u]count[%u]read time[%uusecond]\n", position, count, readTime);
    DvdFlashBackupLib::FreeReadBuffer();
    if (rc == FBS_OK) FlashLib::CloseSector(h);
    release();
}

// Three files written in turn, a sector at a time in random order, then made valid and
// read back whole.
void lt5(long, char**) {
    constexpr int kFiles = 3;
    constexpr UInt32 kWrites = kLtMaxLength / kFbsRecordSize;
    UInt8* sector = new (std::nothrow) UInt8[kFbsRecordSize];
    if (sector == nullptr) {
        Mcmd::MCmdPrintLn("[DFB]p_srcBuffer failed");
        return;
    }
    UInt8* data[kFiles] = {};
    for (UInt8*& d : data) {
        d = new (std::nothrow) UInt8[kLtMaxLength];
        if (d == nullptr) {
            Mcmd::MCmdPrintLn("[DFB]p_buf alloc failed");
            for (UInt8* e : data) delete[] e;
            delete[] sector;
            return;
        }
    }
    auto release = [&] {
        for (UInt8* d : data) delete[] d;
        delete[] sector;
    };
    MprUtil_StopWatchRecord watch{};
    MprUtil_StopWatchStart(&watch);
    for (UInt8* d : data) {
        for (UInt32 i = 0; i < kLtMaxLength; ++i) d[i] = static_cast<UInt8>(std::rand());
    }
    MprUtil_StopWatchStop(&watch);
    Mcmd::MCmdPrintLn("[DFB]rand data make time[%uusecond][%ubyte]", MprUtil_StopWatchElapsed(&watch, 2), kFiles * kLtMaxLength);
    int handle[kFiles] = {}, id[kFiles] = {};
    bool stopped[kFiles] = {};
    for (int f = 0; f < kFiles; ++f) {
        const UInt32 type = static_cast<UInt32>(2 + f);
        int rc = DvdFlashBackupLib::CheckExistFile(type, FBS_ID_NO_CHECK);
        if (rc != FBS_NOT_FOUND_FILETYPE && rc != FBS_FILETYPE_EXISTED) {
            Mcmd::MCmdPrintLn("[DFB]DvdFlashBackupLib::CheckExistFile(%u) err!:err code[%d(%s)]", type, rc, Mcmd::GetErrorName(rc));
            for (int g = 0; g < f; ++g) {
                if (!stopped[g]) FlashLib::CloseSector(static_cast<UInt32>(handle[g]));
            }
            return release();
        }
        rc = DvdFlashBackupLib::CreateSector(type, f == 1 ? FBS_ID_CHECK : FBS_ID_NO_CHECK, kLtBaseSize, kLtMaxLength, &handle[f], &id[f]);
        if (rc != FBS_OK) {
            Mcmd::MCmdPrintLn(f == 0 ? "[DFB]FlashLib::CreateSector(2,FBS_FIX,FBS_ID_NO_CHECK err!:err code[%d(%s)]"
                                     : "[DFB]FlashLib::CreateSector err!:err code[%d(%s)]",
                              rc, Mcmd::GetErrorName(rc));
            stopped[f] = true;  // this file takes no part
        }
    }
    Mcmd::MCmdPrintLn("[DFB]handle 1[%d]2[%d]3[%d]", handle[0], handle[1], handle[2]);
    Mcmd::MCmdPrintLn("[DFB]fileID 1[%d]2[%d]3[%d]", id[0], id[1], id[2]);
    bool created[kFiles];
    for (int f = 0; f < kFiles; ++f) created[f] = !stopped[f];
    UInt32 written[kFiles] = {};
    UInt32 writes = 0;
    MprUtil_StopWatchStart(&watch);
    while (!stopped[0] || !stopped[1] || !stopped[2]) {
        const int f = std::rand() % kFiles;
        if (stopped[f]) continue;
        UInt32 done = 0;
        UInt32 r = FlashLib::AddSectorData(static_cast<UInt32>(handle[f]), kFbsRecordSize, data[f] + written[f] * kFbsRecordSize, &done);
        ++writes;
        if (r != 0) {
            Mcmd::MCmdPrintLn("[DFB]FlashLib::AddSectorData[handle%d] err!:err code[%d(%s)]", f + 1, static_cast<int>(r),
                              Mcmd::GetErrorName(static_cast<int>(r)));
            stopped[f] = true;
            continue;
        }
        if (++written[f] == kWrites) stopped[f] = true;
    }
    MprUtil_StopWatchStop(&watch);
    Mcmd::MCmdPrintLn("[DFB]write time[%uusecond]", MprUtil_StopWatchElapsed(&watch, 2));
    for (int f = 0; f < kFiles; ++f) {
        Mcmd::MCmdPrintLn("[DFB]-length[%u]", written[f] * kFbsRecordSize);
        if (created[f]) FlashLib::ChangeSectorToValid(static_cast<UInt32>(handle[f]));
    }
    for (int f = 0; f < kFiles; ++f) {
        if (!created[f]) continue;
        const UInt32 h = static_cast<UInt32>(handle[f]);
        FlashLib::ChangeSeekPoint(h, 0, 0);
        bool same = true;
        for (UInt32 n = 0; n + 1 < kWrites && same; ++n) {
            UInt32 got = 0;
            UInt32 r = FlashLib::ReadSector(h, kFbsRecordSize, sector, &got);
            if (r != 0) {
                Mcmd::MCmdPrintLn("[DFB]FlashLib::ReadSector[handle%d] err!:err code[%d(%s)]", f + 1, static_cast<int>(r),
                                  Mcmd::GetErrorName(static_cast<int>(r)));
                same = false;
                break;
            }
            for (UInt32 i = 0; i < kFbsRecordSize; ++i) {
                if (sector[i] != data[f][n * kFbsRecordSize + i]) {
                    Mcmd::MCmdPrintLn("[DFB]data[handle[%d]] verify error[%u]", f + 1, n * kFbsRecordSize + i);
                    same = false;
                    break;
                }
            }
        }
        if (same) Mcmd::MCmdPrintLn("[DFB]data[handle[%d]] verify OK!!", f + 1);
        FlashLib::CloseSector(h);
    }
    Mcmd::MCmdPrintLn("[DFB]FlashLib::DebugLocalTest5 end :write count[%u]", writes);
    release();
}

// Write packs: appends of odd lengths with and without start points and the pack cache,
// around a change to valid. The file stays open.
void lt6(long, char**) {
    Mcmd::MCmdPrintLn("[DFB]FlashLib::DebugLocalTest6 start ");
    UInt8* buffer = new (std::nothrow) UInt8[kFbsRecordSize];
    if (buffer == nullptr) {
        Mcmd::MCmdPrintLn("[DFB]p_srcBuffer malloc failed");
        return;
    }
    std::memset(buffer, 0xAA, kFbsRecordSize);
    for (UInt32 h = 1; h < kFbsHandleNum; ++h) FlashLib::CloseSector(h);
    DFB::DeleteSector(0, 0, FBS_ID_CHECK);
    UInt32 handle = 0;
    UInt32 rc = FlashLib::CreateSector(0x50, FBS_REMOVAL, &handle);
    if (rc != 0) {
        Mcmd::MCmdPrintLn("[DFB]FlashLib::DebugLocalTest6 FBS_UDF file create failed. ");
        delete[] buffer;
        return;
    }
    Mcmd::MCmdPrintLn("[DFB]FlashLib::DebugLocalTest6 maked file On UDF [READY] ");
    UInt32 done = 0, start = 0;
    auto fail = [](const char* stage, UInt32 code) {
        Mcmd::MCmdPrintLn("[DFB]FlashLib::DebugLocalTest6 %s failed. :err code[%d(%s)]", stage, static_cast<int>(code),
                          Mcmd::GetErrorName(static_cast<int>(code)));
    };
    // The first three forms; a failure ends this stage.
    do {
        Mcmd::MCmdPrintLn("[DFB]FlashLib::AddSectorData(handle,100,p_buffer,&resultLength,&startPoint);");
        if ((rc = FlashLib::AddSectorData(handle, 100, buffer, &done, &start)) != 0) break;
        Mcmd::MCmdPrintLn("[DFB]handle[%u]:writeLength[%d]:resultLength[%u]:startPoint[%u]", handle, 100, done, start);
        Mcmd::MCmdPrintLn("[DFB]FlashLib::AddSectorData(handle,120,p_buffer,&resultLength);");
        if ((rc = FlashLib::AddSectorData(handle, 120, buffer, &done)) != 0) break;
        Mcmd::MCmdPrintLn("[DFB]handle[%u]:writeLength[%d]:resultLength[%u]", handle, 120, done);
        Mcmd::MCmdPrintLn("[DFB]FlashLib::AddSectorData(handle,140,p_buffer,&resultLength,true);");
        if ((rc = FlashLib::AddSectorData(handle, 140, buffer, &done, static_cast<UInt8>(1))) != 0) break;
        Mcmd::MCmdPrintLn("[DFB]handle[%u]:writeLength[%d]:resultLength[%u]", handle, 140, done);
    } while (false);
    if (rc != 0) fail("FBS_UDF file create", rc);
    Mcmd::MCmdPrintLn("[DFB]FlashLib::AddSectorData(handle,160,p_buffer,&resultLength,&startPoint,false);");
    rc = FlashLib::AddSectorData(handle, 160, buffer, &done, &start, static_cast<UInt8>(0));
    if (rc != 0) fail("4th AddSectorData", rc);
    else Mcmd::MCmdPrintLn("[DFB]handle[%u]:writeLength[%d]:resultLength[%u]startPoint[%u]", handle, 160, done, start);
    auto loop = [&](int times, UInt32 length, UInt8 pack) {
        for (int i = 0; i < times; ++i) {
            UInt32 r = FlashLib::AddSectorData(handle, length, buffer, &done, &start, pack);
            if (r != 0) {
                fail("loop AddSectorData", r);
                return;
            }
            Mcmd::MCmdPrintLn("[DFB]handle[%u]:writeLength[%u]:resultLength[%u]startPoint[%u]", handle, length, done, start);
        }
    };
    loop(7, 110, 0);
    rc = FlashLib::ChangeSectorToValid(handle);
    Mcmd::MCmdPrintLn("[DFB]FlashLib::DebugLocalTest6 ChangeSectorToValid!. :err code[%d(%s)]", static_cast<int>(rc),
                      Mcmd::GetErrorName(static_cast<int>(rc)));
    loop(7, 110, 0);
    Mcmd::MCmdPrintLn("[DFB]FlashLib::DebugLocalTest6 Cache ON!!!!1!!!!!!1!1!");
    loop(7, 100, 1);
    Mcmd::MCmdPrintLn("[DFB]FlashLib::DebugLocalTest6 Cache OFF!!!!1!!!!!!1!1!");
    loop(2, 500, 0);
    delete[] buffer;
}

void lt7(long, char**) {
    Mcmd::MCmdPrintLn("[DFB]FlashLib::DebugLocalTest7 start ");
    for (UInt32 h = 1; h < kFbsHandleNum; ++h) FlashLib::CloseSector(h);
    DvdFlashBackupLib::DeleteSector(0, 0, FBS_ID_NO_CHECK);
    UInt32 handle = 0;
    UInt32 rc = FlashLib::CreateSector(0x50, FBS_REMOVAL, &handle);
    int line = 0;
    if (rc != 0) {
        line = 5274;
    } else {
        MprUtil_SleepMs(2000);
        MprUtil_StopWatchRecord watch{};
        MprUtil_StopWatchStart(&watch);
        for (int i = 0; i < 1000; ++i) rc = FlashLib::WaitDeleteSector();
        MprUtil_StopWatchStop(&watch);
        Mcmd::MCmdPrintLn("[DFB]GetSectorInfo 100000times interval[%uusecond]", MprUtil_StopWatchElapsed(&watch, 2));
        if (rc != 0) {
            Mcmd::MCmdPrintLn("[DFB]FlashLib::DebugLocalTest7 GetSectorInfo err[%d(%s)]line[%d]", static_cast<int>(rc),
                              Mcmd::GetErrorName(static_cast<int>(rc)), 0);
            line = 5287;
        } else {
            rc = FlashLib::CloseSector(handle);
            if (rc != 0) line = 5291;
        }
    }
    Mcmd::MCmdPrintLn("[DFB]FlashLib::DebugLocalTest7 end  err[%d(%s)]line[%d]", static_cast<int>(rc), Mcmd::GetErrorName(static_cast<int>(rc)),
                      line);
}

void lt8(long, char**) {
    Mcmd::MCmdPrintLn("DebugLocalTest8::IsFlashAllCleared ret=%s", FlashLib::IsFlashAllCleared() != 0 ? "true" : "false");
}

void lt9(long, char**) {
    Mcmd::MCmdPrintLn("DebugLocalTest9::IsValidCtrlInfoFormation ret=%s", FlashLib::IsValidCtrlInfoFormation() != 0 ? "true" : "false");
}

int con_lt(long argc, char** argv) {
    if (con_refuse_uninit()) return 0;
    for (long i = 0; i < argc; ++i) Mcmd::MCmdPrint("%s ", argv[i]);
    if (argc < 2) return 1;
    using LocalTest = void (*)(long, char**);
    static const LocalTest kTests[] = {lt1, lt2, lt3, lt4, lt5, lt6, lt7, lt8, lt9};
    UInt32 n = MprUtil_DecToInt(argv[1]);
    if (n >= 1 && n <= 9) kTests[n - 1](argc - 2, argv + 2);
    else Mcmd::MCmdPrintLn("not found cmd[%u]", n);
    return 1;
}

}  // namespace

const MonCmdTbl DVDFlashBackup_Mcmd::a_cmdSubTabDFB[] = {
    {"sd", con_sd, "Sector Dump:sd [blockNo] [sectorNo]"},
    {"rasd", con_rasd, "real adrs Sector Dump:sd [blockNo] [sectorNo]"},
    {"asw", con_asw, "Aggressive Sector Write:asw [blockNo] [sectorNo]"},
    {"abc", con_abc, "Display All Ringbuffer Block Const List"},
    {"pbl", con_pbl, "Display Physical Block List"},
    {"cicl", con_cicl, "Display ctrl info check list"},
    {"she", con_she, "Set Handle Error:she [handleNo] [errorNo]"},
    {"iet", con_iet, "Intercept erase thread"},
    {"ret", con_ret, "Restart erase thread"},
    {"sbb", con_sbb, "Logic Block changed to BADBLOCK:sbb [blockNo]"},
    {"nwc", con_nwc, "NextWriteCrash flag on"},
    {"inwc", con_inwc, "IndiscriminateNextWriteCrash flag on"},
    {"cinwc", DVDFlashBackup_Mcmd::SetCtrlInfoNextWriteCrash, "CtrlInfoNextWriteCrash flag on"},
    {"cip", con_cip, "Display ctrl info parameters"},
    {"fuci", con_fuci, "Fakeupdate CtrlInfo:fuci [update count]"},
    {"afp", con_afp, "Dispay A File Parameters from file handle:afp [fileHandle]"},
    {"hl", con_hl, "Display handle list"},
    {"fvds", con_fvds, "Display file valid data status:fvds [fileInfoIndex]"},
    {"fs", con_fs, "Display file status:fs"},
    {"vfs", con_vfs, "Display valid filetype status:vfs"},
    {"fd", con_fd, "Display file dump:fd [fileType] [start address[Dec]] [length[Dec]]"},
    {"ca", con_ca, "call api [func] [param]..."},
    {"lt", con_lt, "local test [funcID] [param]..."},
    {"reb", con_reb, "reserve erase block [block]"},
    {"sclr", con_sclr, "sector clear [fileType(string) or \"all\"]"},
    {"sss", con_sss, "set sector status:sss [fileType(string)] [status(string)]"},
    {"apd", con_apd, "add padding data:apd [fileType(string)] [length] "},
    {"add", con_add, "add dummy data:add [fileType(string)]"},
    {"ExecEMP", DVDFlashBackup_Mcmd::ExecErrorModePrepare, "execution ErrorModePrepare"},
    {"pabe", con_pabe, "partition all block ERASE(DANGER cmd)"},
    {"cisd", con_cisd, "CtrlInfo Sector Dump"},
    {"ciic", con_ciic, "CtrlInfo index Change:ciic [index(DEC)]"},
    {"gcd", con_gcd, "Get Custom Data"},
    {"scdaf", con_scdaf, "Set Custom Data & Flush"},
    {"sbuc", con_sbuc, "Set BlockUseCount"},
    {"sbs", con_sbs, "Set BlockStatus"},
    {"pfs", con_pfs, "Print FlashStatus"},
    {"lld", con_lld, "LocalLog Dump"},
    {nullptr, nullptr, nullptr},
};

int DVDFlashBackup_Mcmd::DvdFlashBackup(long argc, char** argv) {
    MCmdPrintLn("[DFB] ");
    return MonLib::ExecSubCmd(a_cmdSubTabDFB, argc - 1, argv + 1);
}
