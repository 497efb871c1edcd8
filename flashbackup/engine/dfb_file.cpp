// Handles and file operations of the engine, the erase ring and the result codes.
#include <cstring>

#include "flashbackup/engine/dfa.h"
#include "flashbackup/engine/dfb.h"
#include "flashbackup/engine/dfb_mcmd.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/mpr_util_lock.h"

using Mcmd = DVDFlashBackup_Mcmd;

UInt8 DFB::m_ctrlInfo[kFbsRecordSize];
UInt8 DFB::m_workInfo[kFbsRecordSize];
UInt8 DFB::m_blockList[8];
DFCM DFB::m_cmWrap;
DFB::HandleEntry DFB::m_handleMgr[kFbsHandleNum];
DFB::LocalFileInfo DFB::m_localFileInfo[kFbsFileInfos];
bool DFB::mb_InitFlag = false;
bool DFB::mb_BadBlockEmergence = false;
Int32 DFB::m_allBlockNum = 0;
Int32 DFB::m_dataBufferBlockNum = 0;
Int32 DFB::m_blockSize = 0;
Int32 DFB::m_sectorSize = 0;
Int32 DFB::m_pageSize = 0;
Int32 DFB::m_sectorCountInBlock = 0;
UInt8 DFB::m_eepData = 0;
UInt8 DFB::m_EraseRerserveBlock[kFbsMaxBlocks];
UInt8 DFB::m_EraseRerserveBlockTop = 0;

namespace {

void file_event(UInt32 sub, int rc, UInt32 subject, UInt32 where) {
    log::Put(rc == FBS_OK ? 2 : 16, kFbsLogMain, sub, static_cast<UInt32>(rc) & 0xFFFF, subject & 0xFFFF, where & 0xFFFF);
}

bool file_refuse_uninit(const char* name) {
    if (DFB::mb_InitFlag) return false;
    Mcmd::ErrorPrintLn("[DFB]not initialized yet:%s()", name);
    return true;
}

}  // namespace

int DFB::NormalizeResult(int detail) {
    switch (detail) {
    case 0: return 0;
    case 1: case 2: case 3: case 4: return detail;
    case 5: return 16;
    case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 14: case 15: return detail;
    case 16: return 31;
    case 17: return 17;
    case 31: return 31;
    case 64: return 1;
    case 65: case 66: return 2;
    case 67: case 68: return 3;
    case 69: case 70: case 71: return 4;
    case 72: case 73: return 16;
    case 74: return 31;
    case 75: case 76: return 6;
    case 78: case 79: case 80: return 7;
    case 82: case 83: case 84: return 8;
    case 85: case 86: case 87: case 88: case 89: return 9;
    default: return 31;
    }
}

void DFB::ErrorModePrepare() { Mcmd::ErrorPrintLn("[DFB]****ErrorModePrepare called****"); }

// ---- erase ring --------------------------------------------------------------------------------

int DFB::EnqueueEraseBlock(UInt32 block) {
    Int32 P = m_dataBufferBlockNum + 2;
    if (P <= 0 || P > kFbsMaxBlocks || static_cast<Int32>(block) >= P) return FBS_INVALID_PARAM;
    UInt8 top = m_EraseRerserveBlockTop;
    if (m_EraseRerserveBlock[top] == 0xFF) {
        m_EraseRerserveBlock[top] = static_cast<UInt8>(block);
    } else if (m_EraseRerserveBlock[top] != block) {
        for (Int32 n = 1; n < P; ++n) {
            Int32 at = (top + n) % P;
            if (m_EraseRerserveBlock[at] == block) break;
            if (m_EraseRerserveBlock[at] == 0xFF) {
                m_EraseRerserveBlock[at] = static_cast<UInt8>(block);
                break;
            }
        }
    }
    if (mp_eraseEvent != nullptr) mp_eraseEvent->Set(1);
    return FBS_OK;
}

UInt8 DFB::PopEraseBlock() {
    Int32 P = m_dataBufferBlockNum + 2;
    if (P <= 0 || P > kFbsMaxBlocks) return 0xFF;
    UInt8 top = m_EraseRerserveBlockTop;
    UInt8 b = m_EraseRerserveBlock[top];
    if (b == 0xFF) return 0xFF;
    m_EraseRerserveBlock[top] = 0xFF;
    m_EraseRerserveBlockTop = static_cast<UInt8>((top + 1) % P);
    return b;
}

int DFB::GetEraseBlockCount() {
    Int32 P = m_dataBufferBlockNum + 2;
    if (P <= 0 || P > kFbsMaxBlocks) return 0;
    int n = 0;
    while (n < P && m_EraseRerserveBlock[(m_EraseRerserveBlockTop + n) % P] != 0xFF) ++n;
    return n;
}

int DFB::WaitErase(UInt8* record, int maxCount) {
    if (!mb_InitFlag) return FBS_NOT_INITIALIZED_YET;
    if (mb_BadBlockEmergence) return FBS_FATAL_WRITE_ERROR;
    Mcmd::LowDebugPrintLn("[DFB]WaitErase--start");
    if (GetEraseBlockCount() == 0) return FBS_OK;
    DFCM cm(record);
    int limit = maxCount < cm.GetDataBlockNum() ? maxCount : cm.GetDataBlockNum();
    int popped = 0;
    int last = FBS_OK;
    bool failed = false;
    while (popped < limit) {
        UInt8 b = PopEraseBlock();
        if (b == 0xFF) break;
        ++popped;
        int rc = DFA::FlashErase(b);
        UInt8 bad = 0;
        DFA::GetBadBlock(b, &bad);
        if (rc != FBS_OK) {
            failed = true;
            last = rc;
            ++limit;
            if (b > 1 && bad == 1) cm.SetBlockStatus(b - 2, kBlockBad);
        } else if (b > 1) {
            if (bad == 1) {
                failed = true;
                cm.SetBlockStatus(b - 2, kBlockBad);
            } else {
                cm.SetBlockStatus(b - 2, kBlockFree);
                cm.SetNextBlock(b - 2, 0xFF);
            }
        }
    }
    if (failed) ErrorModePrepare();
    int rc = last;
    if (popped > 0) rc = Commit(record);
    log::Put(2, kFbsLogMain, 2128, static_cast<UInt32>(rc) & 0xFFFF, static_cast<UInt32>(popped), 0);
    Mcmd::LowDebugPrintLn("[DFB]WaitErase --end");
    return NormalizeResult(rc);
}

// ---- commits ---------------------------------------------------------------------------------

// Writes the record as the newest version; after a commit that reached the flash, every
// erase-wait block of it may be erased, so it is queued (never before: a failed commit
// leaves the flash record pointing at those blocks).
int DFB::Commit(UInt8* record) {
    int rc = CtrlInfoUpdate(record);
    if (rc == FBS_OK) QueuePending();
    return rc;
}

void DFB::QueuePending() {
    if (mb_BadBlockEmergence) return;
    DFCM cm(m_ctrlInfo);
    int n = cm.GetDataBlockNum();
    if (n > kFbsDataBlocks) n = kFbsDataBlocks;
    for (int d = 0; d < n; ++d) {
        if (cm.GetBlockStatus(d) == kBlockEraseWait) EnqueueEraseBlock(static_cast<UInt32>(d + 2));
    }
}

// Removes a file from the record and marks its blocks erase-wait (queued after the commit).
void DFB::DiscardFile(DFCM& cm, int fileInfo, bool onlyUsedBlocks) {
    UInt8 list[8];
    if (cm.GetFileConstBlockList(fileInfo, list) == FBS_OK) {
        for (int k = 0; k < list[0]; ++k) {
            UInt8 st = cm.GetBlockStatus(list[1 + k]);
            if (onlyUsedBlocks && (st == kBlockFree || st == kBlockEraseWait)) continue;
            if (st == kBlockBad) continue;
            cm.SetBlockStatus(list[1 + k], kBlockEraseWait);
        }
    }
    cm.ReleaseFileInfo(fileInfo);
    m_localFileInfo[fileInfo].sectorsWritten = -1;
    m_localFileInfo[fileInfo].chainLength = 0;
    std::memset(m_localFileInfo[fileInfo].chain, 0xFF, sizeof m_localFileInfo[fileInfo].chain);
    InvalidateReadCache();
}

void DFB::LoadChain(int fileInfo) {
    UInt8 list[8];
    DFCM cm(m_ctrlInfo);
    LocalFileInfo& lf = m_localFileInfo[fileInfo];
    std::memset(lf.chain, 0xFF, sizeof lf.chain);
    lf.chainLength = 0;
    if (cm.GetFileConstBlockList(fileInfo, list) == FBS_OK) {
        lf.chainLength = list[0];
        std::memcpy(lf.chain, list + 1, kFbsChainMax);
    }
}

int DFB::CheckHandle(int handle) {
    if (handle < 0 || handle >= kFbsHandleNum) {
        Mcmd::ErrorPrintLn("[DFB]handle value is out of range[%d]max[%d]", handle, kFbsHandleNum - 1);
        return FBS_INVALID_HANDLE;
    }
    if (m_handleMgr[handle].fileInfoIndex < 0 || handle == 0) {
        Mcmd::ErrorPrintLn("[DFB]not regist handle[%d]", handle);
        return FBS_INVALID_HANDLE;
    }
    return FBS_OK;
}

void DFB::FormatCtrlInfo(UInt8* record) {
    DFCM cm(record);
    cm.InitCtrlInfo();
    int bad = 0;
    for (Int32 d = 0; d < m_dataBufferBlockNum; ++d) {
        UInt8 flag = 0;
        DFA::GetBadBlock(static_cast<UInt32>(d + 2), &flag);
        if (flag == 1) {
            cm.SetBlockStatus(static_cast<int>(d), kBlockBad);
            ++bad;
        }
    }
    cm.SetDataBlockNum(static_cast<UInt8>(m_dataBufferBlockNum));
    cm.SetFreeBlockNum(static_cast<UInt8>(m_dataBufferBlockNum - bad));
}

// ---- files -------------------------------------------------------------------------------------

namespace {
int file_free_handle() {
    for (int h = 1; h < kFbsHandleNum; ++h) {
        if (DFB::m_handleMgr[h].fileInfoIndex < 0) return h;
    }
    return 0;
}
int file_handle_of(int fileInfo) {
    for (int h = 1; h < kFbsHandleNum; ++h) {
        if (DFB::m_handleMgr[h].fileInfoIndex == fileInfo) return h;
    }
    return 0;
}
}  // namespace

int DFB::OpenSector(UInt32 type, UInt32 id, int idCheck, int* handle) {
    if (handle != nullptr) *handle = 0;
    Mcmd::DebugPrintLn("[DFB]OpenSector--start[%u][%u]", type, id);
    Mcmd::LocalLog(1040, type, id, static_cast<UInt32>(idCheck));
    if (file_refuse_uninit("OpenSector")) return NormalizeResult(FBS_NOT_INITIALIZED_YET);
    if (handle == nullptr) return NormalizeResult(FBS_INVALID_PARAM);
    std::memcpy(m_workInfo, m_ctrlInfo, kFbsRecordSize);
    m_cmWrap.Attach(m_workInfo);
    int entry = 0;
    int rc = m_cmWrap.FindFileTypeIndexFromFileType(type, &entry);
    if (rc != FBS_OK) {
        file_event(1041, rc, type, 1);
        return NormalizeResult(rc);
    }
    int f = -1;
    bool changed = false;
    if (idCheck == FBS_ID_CHECK) {
        Mcmd::LowDebugPrintLn("[DFB]OpenSector--  OPEN type is FIX");
        if (id > 1) return NormalizeResult(FBS_INVALID_FILEID);
        f = DFCM::FileInfoIndexOf(entry, static_cast<int>(id));
        if (m_cmWrap.GetTopBlock(f) == 0xFF || m_cmWrap.GetFileStatus(f) == FBS_NULL) {
            file_event(1041, FBS_NOT_FOUND_ID, type, 2);
            return NormalizeResult(FBS_NOT_FOUND_ID);
        }
    } else {
        Mcmd::LowDebugPrintLn("[DFB]OpenSector--  OPEN id check Flag is no check");
        for (int i = 0; i < 2; ++i) {
            int h = file_handle_of(DFCM::FileInfoIndexOf(entry, i));
            if (h != 0) {
                Mcmd::ErrorPrintLn("[DFB]already open handle[%d]", h);
                return NormalizeResult(FBS_OPENED);
            }
        }
        if (!mb_BadBlockEmergence) {
            for (int i = 0; i < 2; ++i) {
                int g = DFCM::FileInfoIndexOf(entry, i);
                if (m_cmWrap.GetTopBlock(g) != 0xFF && m_cmWrap.GetFileStatus(g) == FBS_READY) {
                    Mcmd::DebugPrintLn("[DFB]OpenSector-- found  FBS_READY file[%d] ->delete", g);
                    UInt8 list[8];
                    rc = m_cmWrap.GetFileConstBlockList(g, list);
                    if (rc != FBS_OK) {
                        Mcmd::ErrorPrintLn("[DFB]OpenSector-- delete files block const get failed[%d]", rc);
                        return NormalizeResult(rc);
                    }
                    DiscardFile(m_cmWrap, g, true);
                    changed = true;
                }
            }
        }
        // The type entry may have gone with its last file.
        if (m_cmWrap.GetFileType(entry) != type) {
            Mcmd::ErrorPrintLn("[DFB]Neither READY nor VALID are found. ");
            if (changed) {
                if (mb_BadBlockEmergence) std::memcpy(m_ctrlInfo, m_workInfo, kFbsRecordSize);
                else Commit(m_workInfo);
            }
            return NormalizeResult(FBS_NOT_FOUND_ID);
        }
        UInt8 current = m_cmWrap.GetCurrentFileId(entry);
        if (current > 1) return NormalizeResult(FBS_NOT_FOUND_ID);
        int valid = -1;
        int move = -1;
        for (int k = 0; k < 2; ++k) {
            int g = DFCM::FileInfoIndexOf(entry, k == 0 ? current : current ^ 1);
            if (m_cmWrap.GetTopBlock(g) == 0xFF) continue;
            UInt8 st = m_cmWrap.GetFileStatus(g);
            if (st == FBS_VALID && valid < 0) valid = g;
            if (st == FBS_MOVE && move < 0) move = g;
        }
        if (valid >= 0) {
            if (move >= 0 && !mb_BadBlockEmergence) {
                DiscardFile(m_cmWrap, move, true);
                changed = true;
            }
            f = valid;
        } else if (move >= 0) {
            if (m_cmWrap.GetCurrentFileId(entry) != DFCM::FileIdOf(move)) {
                m_cmWrap.SetCurrentFileId(entry, static_cast<UInt8>(DFCM::FileIdOf(move)));
                changed = true;
            }
            Mcmd::DebugPrintLn("[DFB]OpenSector-- not found  FBS_VALID & found FBS_MOVE ->FBS_MOVE handle select(read only)");
            f = move;
        } else {
            Mcmd::ErrorPrintLn("[DFB]Neither READY nor VALID are found. ");
            if (changed) {
                if (mb_BadBlockEmergence) std::memcpy(m_ctrlInfo, m_workInfo, kFbsRecordSize);
                else Commit(m_workInfo);
            }
            file_event(1041, FBS_NOT_FOUND_ID, type, 3);
            return NormalizeResult(FBS_NOT_FOUND_ID);
        }
    }
    int open = file_handle_of(f);
    if (open != 0) {
        Mcmd::ErrorPrintLn("[DFB]already open handle[%d]", open);
        return NormalizeResult(FBS_OPENED);
    }
    int h = file_free_handle();
    if (h == 0) {
        Mcmd::ErrorPrintLn("[DFB]not found handle manager space");
        return NormalizeResult(FBS_NO_FREE_FILEHANDLE);
    }
    Mcmd::LowDebugPrintLn("[DFB]OpenSector fix:file[%d]handle[%d]", f, h);
    if (changed) {
        if (mb_BadBlockEmergence) {
            std::memcpy(m_ctrlInfo, m_workInfo, kFbsRecordSize);
        } else {
            int commit = Commit(m_workInfo);
            if (commit != FBS_OK) file_event(1041, commit, type, 4);
        }
    }
    m_handleMgr[h].fileInfoIndex = f;
    m_handleMgr[h].seekPoint = 0;
    m_handleMgr[h].idCheckFlag = idCheck;
    LoadChain(f);
    const LocalFileInfo& lf = m_localFileInfo[f];
    if (lf.chainLength == 0) {
        m_handleMgr[h].fileInfoIndex = -1;
        return NormalizeResult(FBS_CTRL_CRASHED);
    }
    // The handle may have served another file: its end is this file's, known while the
    // engine has run since the data was written, else left for SetWritePoint.
    m_handleMgr[h].writePoint = lf.sectorsWritten < 0 ? 0
                                                      : (static_cast<UInt32>(lf.chainLength) - 1) * static_cast<UInt32>(m_blockSize) +
                                                            static_cast<UInt32>(lf.sectorsWritten) * static_cast<UInt32>(m_sectorSize);
    Mcmd::DebugPrintLn("[DFB]OpenSector ftype[%u]fid[%d]handle[%d]fii[%d]", type, DFCM::FileIdOf(f), h, f);
    file_event(1040, FBS_OK, type, static_cast<UInt32>(h));
    Mcmd::LocalLog(1042, static_cast<UInt32>(h), static_cast<UInt32>(f), 0);
    *handle = h;
    return FBS_OK;
}

int DFB::CreateSector(UInt32 type, int idCheck, UInt32 baseSize, UInt32 maxLength, int* handle, int* id) {
    if (handle != nullptr) *handle = 0;
    Mcmd::DebugPrintLn("[DFB]CreateSector--start[%u][%d][%lu][%lu]", type, idCheck, static_cast<unsigned long>(baseSize),
                       static_cast<unsigned long>(maxLength));
    Mcmd::LocalLog(1024, type, static_cast<UInt32>(idCheck), 0);
    if (file_refuse_uninit("CreateSector")) return NormalizeResult(FBS_NOT_INITIALIZED_YET);
    if (mb_BadBlockEmergence) return NormalizeResult(FBS_FATAL_WRITE_ERROR);
    if (handle == nullptr) return NormalizeResult(FBS_INVALID_PARAM);
    std::memcpy(m_workInfo, m_ctrlInfo, kFbsRecordSize);
    m_cmWrap.Attach(m_workInfo);
    int entry = 0;
    bool exists = m_cmWrap.FindFileTypeIndexFromFileType(type, &entry) == FBS_OK;
    if (exists) {
        if (idCheck != FBS_ID_CHECK) {
            UInt8 current = m_cmWrap.GetCurrentFileId(entry);
            if (current > 1) return NormalizeResult(FBS_OTHER_ERROR);
            int g = DFCM::FileInfoIndexOf(entry, current);
            if (m_cmWrap.GetTopBlock(g) != 0xFF) {
                if (m_cmWrap.GetFileStatus(g) != FBS_READY) {
                    file_event(1025, FBS_FILETYPE_EXISTED, type, 1);
                    return NormalizeResult(FBS_FILETYPE_EXISTED);
                }
                if (file_handle_of(g) != 0) return NormalizeResult(FBS_OPENED);
                DiscardFile(m_cmWrap, g, false);
            }
        } else if (m_cmWrap.GetTopBlock(DFCM::FileInfoIndexOf(entry, 0)) != 0xFF &&
                   m_cmWrap.GetTopBlock(DFCM::FileInfoIndexOf(entry, 1)) != 0xFF) {
            return NormalizeResult(FBS_NO_FREE_ID);
        }
    }
    int f = -1;
    int newId = 0;
    int rc = m_cmWrap.AllocateFileInfo(type, &f, &newId);
    if (rc != FBS_OK) {
        file_event(1025, rc, type, 2);
        return NormalizeResult(rc);
    }
    UInt32 B = static_cast<UInt32>(m_blockSize);
    UInt32 baseBlocks = B == 0 ? 0 : (baseSize + B - 1) / B;
    UInt32 maxBlocks = B == 0 ? 0 : (maxLength + B - 1) / B;
    if (baseBlocks > kFbsChainMax) baseBlocks = kFbsChainMax;
    if (maxBlocks > kFbsChainMax) maxBlocks = kFbsChainMax;
    // A maximum below the base would make the record fail its own check.
    if (maxBlocks < baseBlocks) maxBlocks = baseBlocks;
    m_cmWrap.SetBaseSize(entry = DFCM::FileTypeIndexOf(f), static_cast<UInt8>(baseBlocks));
    m_cmWrap.SetMaxLength(entry, static_cast<UInt8>(maxBlocks));
    int h = file_free_handle();
    if (h == 0) return NormalizeResult(FBS_NO_FREE_FILEHANDLE);
    rc = Commit(m_workInfo);
    if (rc != FBS_OK) {
        file_event(1025, rc, type, 3);
        return NormalizeResult(rc);
    }
    m_handleMgr[h].fileInfoIndex = f;
    m_handleMgr[h].seekPoint = 0;
    m_handleMgr[h].writePoint = 0;
    m_handleMgr[h].idCheckFlag = idCheck;
    LoadChain(f);
    m_localFileInfo[f].sectorsWritten = 0;
    Mcmd::DebugPrintLn("[DFB]CreateSector ftype[%u]fid[%d]handle[%d]idCheckFlag[%d]fii[%d]", type, newId, h, idCheck, f);
    file_event(1024, FBS_OK, type, static_cast<UInt32>(h));
    Mcmd::LocalLog(1025, static_cast<UInt32>(h), static_cast<UInt32>(f), 0);
    Mcmd::LocalLog(1026, m_localFileInfo[f].chain[0], 0, 0);
    *handle = h;
    if (id != nullptr) *id = newId;
    return FBS_OK;
}

int DFB::CloseSector(int handle) {
    Mcmd::DebugPrintLn("[DFB]CloseSector--start[%d]", handle);
    if (handle < 1 || handle >= kFbsHandleNum || m_handleMgr[handle].fileInfoIndex < 0) {
        file_event(1329, FBS_INVALID_HANDLE, static_cast<UInt32>(handle), 0);
        return NormalizeResult(FBS_INVALID_HANDLE);
    }
    m_handleMgr[handle].fileInfoIndex = -1;
    Mcmd::DebugPrintLn("[DFB]CloseSector--[%d]closed", handle);
    file_event(1328, FBS_OK, static_cast<UInt32>(handle), 0);
    return FBS_OK;
}

int DFB::DeleteSector(UInt32 type, UInt32 id, int idCheck) {
    Mcmd::DebugPrintLn("[DFB]DeleteSector--start:fileType[%u]fileID[%u]idCheckFlag[%d]", type, id, idCheck);
    Mcmd::LocalLog(1344, type, id, static_cast<UInt32>(idCheck));
    if (file_refuse_uninit("DeleteSector")) return NormalizeResult(FBS_NOT_INITIALIZED_YET);
    if (mb_BadBlockEmergence) return NormalizeResult(FBS_FATAL_WRITE_ERROR);
    InvalidateReadCache();
    std::memcpy(m_workInfo, m_ctrlInfo, kFbsRecordSize);
    m_cmWrap.Attach(m_workInfo);
    int rc = FBS_OK;
    if (type == 0) {
        for (int h = 1; h < kFbsHandleNum; ++h) {
            if (m_handleMgr[h].fileInfoIndex >= 0) return NormalizeResult(FBS_OPENED);
        }
        bool any = false;
        for (int f = 0; f < kFbsFileInfos; ++f) {
            if (m_cmWrap.GetFileType(DFCM::FileTypeIndexOf(f)) == 0xFFFFFFFFu) continue;
            if (m_cmWrap.GetTopBlock(f) == 0xFF) continue;
            DiscardFile(m_cmWrap, f, false);
            any = true;
        }
        if (any) rc = Commit(m_workInfo);
    } else {
        int entry = 0;
        rc = m_cmWrap.FindFileTypeIndexFromFileType(type, &entry);
        if (rc != FBS_OK) {
            Mcmd::ErrorPrintLn("[DFB]DeleteSector--FindFileTypeIndexFromFileType err[%d]", rc);
            file_event(1345, rc, type, 1);
            return NormalizeResult(rc);
        }
        if (idCheck != FBS_ID_CHECK) {
            int a = DFCM::FileInfoIndexOf(entry, 0);
            if (file_handle_of(a) != 0 || file_handle_of(a + 1) != 0) return NormalizeResult(FBS_OPENED);
            bool any = false;
            for (int i = 0; i < 2; ++i) {
                if (m_cmWrap.GetFileType(entry) == type && m_cmWrap.GetTopBlock(a + i) != 0xFF) {
                    DiscardFile(m_cmWrap, a + i, false);
                    any = true;
                }
            }
            if (!any) return NormalizeResult(FBS_NOT_FOUND_ID);
        } else {
            if (id > 1) return NormalizeResult(FBS_INVALID_FILEID);
            int f = DFCM::FileInfoIndexOf(entry, static_cast<int>(id));
            if (file_handle_of(f) != 0) return NormalizeResult(FBS_OPENED);
            if (m_cmWrap.GetTopBlock(f) == 0xFF) return NormalizeResult(FBS_NOT_FOUND_ID);
            DiscardFile(m_cmWrap, f, false);
        }
        rc = Commit(m_workInfo);
    }
    Mcmd::DebugPrintLn("[DFB]DeleteSector--ftype[%u]fid[%u]", type, id);
    file_event(rc == FBS_OK ? 1344 : 1345, rc, type, 2);
    Mcmd::LocalLog(1345, static_cast<UInt32>(rc), 0, 0);
    return NormalizeResult(rc);
}

int DFB::CheckExistFile(UInt32 type, int flag) {
    if (!mb_InitFlag) return FBS_INVALID_PROCESS;
    if (type == 0 || type == 0xFFFFFFFFu) return FBS_INVALID_FILETYPE;
    DFCM cm(m_ctrlInfo);
    int entry = 0;
    if (cm.FindFileTypeIndexFromFileType(type, &entry) != FBS_OK) return FBS_NOT_FOUND_FILETYPE;
    Mcmd::LowDebugPrintLn("[DFB]CheckExistFile--exist[%x]", type);
    if (flag == 0) return FBS_FILETYPE_EXISTED;
    for (int i = 0; i < 2; ++i) {
        int f = DFCM::FileInfoIndexOf(entry, i);
        UInt8 st = cm.GetFileStatus(f);
        if (cm.GetTopBlock(f) != 0xFF && st != FBS_NULL && st != FBS_READY) return FBS_FILETYPE_EXISTED;
    }
    return FBS_NOT_FOUND_FILETYPE;
}

int DFB::GetStatus(int handle, int* status) {
    if (!mb_InitFlag) return NormalizeResult(FBS_NOT_INITIALIZED_YET);
    int rc = CheckHandle(handle);
    if (rc != FBS_OK) return NormalizeResult(rc);
    if (status != nullptr) *status = DFCM(m_ctrlInfo).GetFileStatus(m_handleMgr[handle].fileInfoIndex);
    return FBS_OK;
}

namespace {
int status_prologue(const char* name, int handle) {
    if (file_refuse_uninit(name)) return FBS_NOT_INITIALIZED_YET;
    if (DFB::mb_BadBlockEmergence) return FBS_FATAL_WRITE_ERROR;
    return DFB::CheckHandle(handle);
}
}  // namespace

int DFB::ChangeSectorToValid(int handle) {
    Mcmd::LocalLog(1536, static_cast<UInt32>(handle), 0, 0);
    int rc = status_prologue("ChangeSectorToValid", handle);
    if (rc != FBS_OK) return NormalizeResult(rc);
    int f = m_handleMgr[handle].fileInfoIndex;
    std::memcpy(m_workInfo, m_ctrlInfo, kFbsRecordSize);
    m_cmWrap.Attach(m_workInfo);
    if (m_cmWrap.GetFileStatus(f) != FBS_READY) {
        file_event(1538, FBS_INVALID_PROCESS, static_cast<UInt32>(handle), 1);
        return NormalizeResult(FBS_INVALID_PROCESS);
    }
    m_cmWrap.SetFileStatus(f, FBS_VALID);
    rc = Commit(m_workInfo);
    Mcmd::FStPrintLn("[DFB]ChangeSectorToValid changed handle[%d]", handle);
    file_event(rc == FBS_OK ? 1536 : 1538, rc, static_cast<UInt32>(handle), 2);
    Mcmd::LocalLog(1537, static_cast<UInt32>(rc), 0, 0);
    return NormalizeResult(rc);
}

int DFB::ChangeSectorRelocateReady(int handle) {
    Mcmd::LocalLog(1552, static_cast<UInt32>(handle), 0, 0);
    int rc = status_prologue("ChangeSectorRelocateReady", handle);
    if (rc != FBS_OK) return NormalizeResult(rc);
    int f = m_handleMgr[handle].fileInfoIndex;
    std::memcpy(m_workInfo, m_ctrlInfo, kFbsRecordSize);
    m_cmWrap.Attach(m_workInfo);
    UInt8 st = m_cmWrap.GetFileStatus(f);
    if (st != FBS_VALID && st != FBS_MOVE) return NormalizeResult(FBS_INVALID_HANDLE);
    m_cmWrap.SetFileStatus(f, FBS_MOVE);
    int g = -1;
    int newId = 0;
    rc = m_cmWrap.AllocateFileInfo(m_cmWrap.GetFileType(DFCM::FileTypeIndexOf(f)), &g, &newId);
    if (rc == FBS_OK) rc = Commit(m_workInfo);
    if (rc == FBS_OK) {
        m_handleMgr[handle].fileInfoIndex = g;
        m_handleMgr[handle].seekPoint = 0;
        m_handleMgr[handle].writePoint = 0;
        LoadChain(g);
        m_localFileInfo[g].sectorsWritten = 0;
    }
    Mcmd::FStPrintLn("[DFB]ChangeSectorRelocateReady changed handle[%d]", handle);
    file_event(rc == FBS_OK ? 1552 : 1553, rc, static_cast<UInt32>(handle), 0);
    return NormalizeResult(rc);
}

int DFB::ChangeSectorRelocateComp(int handle) {
    Mcmd::LocalLog(1568, static_cast<UInt32>(handle), 0, 0);
    int rc = status_prologue("ChangeSectorRelocateComp", handle);
    if (rc != FBS_OK) return NormalizeResult(rc);
    int f = m_handleMgr[handle].fileInfoIndex;
    std::memcpy(m_workInfo, m_ctrlInfo, kFbsRecordSize);
    m_cmWrap.Attach(m_workInfo);
    m_cmWrap.SetFileStatus(f, FBS_VALID);
    int g = f ^ 1;
    if (m_cmWrap.GetTopBlock(g) != 0xFF) {
        int open = file_handle_of(g);
        if (open != 0) m_handleMgr[open].fileInfoIndex = -1;
        DiscardFile(m_cmWrap, g, false);
    }
    rc = Commit(m_workInfo);
    Mcmd::FStPrintLn("[DFB]ChangeSectorRelocateComp changed handle[%d]", handle);
    file_event(rc == FBS_OK ? 1568 : 1569, rc, static_cast<UInt32>(handle), 0);
    return NormalizeResult(rc);
}

int DFB::ChangeSectorStatus(int handle, int* status) {
    if (file_refuse_uninit("ChangeSectorStatus")) return NormalizeResult(FBS_NOT_INITIALIZED_YET);
    int rc = CheckHandle(handle);
    if (rc != FBS_OK) return NormalizeResult(rc);
    int f = m_handleMgr[handle].fileInfoIndex;
    DFCM cm(m_ctrlInfo);
    UInt8 d = cm.GetFileStatus(f);
    UInt8 e = cm.GetTopBlock(f ^ 1) == 0xFF ? static_cast<UInt8>(FBS_NULL) : cm.GetFileStatus(f ^ 1);
    Mcmd::LowDebugPrintLn("[DFB]writingid [%d]:beforeid [%d]", d, e);
    if (d == FBS_READY && e == FBS_MOVE) {
        Mcmd::FStPrintLn("[DFB]ChangeSectorStatus-- FBS_READY : FBS_MOVE");
        rc = ChangeSectorRelocateComp(handle);
        if (rc == FBS_OK && status != nullptr) *status = FBS_VALID;
    } else if (d == FBS_READY && e == FBS_NULL) {
        Mcmd::FStPrintLn("[DFB]ChangeSectorStatus-- FBS_READY : FBS_NULL");
        rc = ChangeSectorToValid(handle);
        if (rc == FBS_OK && status != nullptr) *status = FBS_VALID;
    } else if (d == FBS_READY) {
        rc = FBS_OK;
    } else if ((d == FBS_VALID || d == FBS_MOVE) && e == FBS_NULL) {
        Mcmd::FStPrintLn("[DFB]ChangeSectorStatus-- FBS_MOVE /FBS_VALID : FBS_NULL");
        rc = ChangeSectorRelocateReady(handle);
        if (rc == FBS_OK && status != nullptr) *status = FBS_READY;
    } else {
        rc = NormalizeResult(FBS_INVALID_HANDLE);
    }
    log::Put(rc == FBS_OK ? 2 : 16, kFbsLogMain, rc == FBS_OK ? 1584 : 1585, static_cast<UInt32>(rc), static_cast<UInt32>(handle), 0);
    return rc;
}
