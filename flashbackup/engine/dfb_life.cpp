// Start and stop of the engine, the erase thread, the waits for queued erases, the
// format and the wipe.
#include <cstring>
#include <new>

#include "flashbackup/backuplib/backup_lib.h"
#include "flashbackup/engine/dfa.h"
#include "flashbackup/engine/dfb.h"
#include "flashbackup/engine/dfb_mcmd.h"
#include "mpr/memlib/mem_noncache.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/mpr_util_lock.h"
#include "mpr/utils/mpr_util_thread.h"
#include "platform/posix/posix.h"

using Mcmd = DVDFlashBackup_Mcmd;

MprUtil_Thread* DFB::mp_EraseThread = nullptr;
MprUtil_Event* DFB::mp_eraseEvent = nullptr;
MprUtil_RwLock* DFB::mp_ThreadLock = nullptr;
MprUtil_RwLock* DFB::mp_WDS_WaitLock = nullptr;
UInt32 DFB::m_dFBTaskInfo[5] = {0, 0, 0, 0, 0};
volatile bool DFB::m_interceptWHF = false;
UInt8 DFB::m_ctrlInfoT[kFbsRecordSize];
DFCM DFB::m_cmWrapT;

namespace {

constexpr UInt32 kDfbDebugItem = 0x0101ED00;
constexpr UInt32 kTaskStarted = 0;
constexpr UInt32 kTaskRunning = 1;
constexpr UInt32 kTaskStop = 4;
constexpr ThreadInfo::Tid kEraseThreadTid = 30;

void life_event(UInt32 kind, UInt32 sub, int rc, UInt32 a = 0, UInt32 b = 0) {
    log::Put(kind, kFbsLogMain, sub, static_cast<UInt32>(rc) & 0xFFFF, a & 0xFFFF, b & 0xFFFF);
}

void life_free_handles() {
    for (auto& h : DFB::m_handleMgr) {
        h.fileInfoIndex = -1;
        h.seekPoint = 0;
        h.writePoint = 0;
        h.idCheckFlag = 0;
    }
}

void life_forget_write_points() {
    for (auto& lf : DFB::m_localFileInfo) {
        lf.sectorsWritten = -1;
        lf.chainLength = 0;
        std::memset(lf.chain, 0xFF, sizeof lf.chain);
    }
}

void posix_close_quietly(int fd) { posix::close(fd); }

}  // namespace

void DFB::Lock() {
    if (mp_ThreadLock != nullptr) mp_ThreadLock->Lock(1, -1);
}

void DFB::Unlock() {
    if (mp_ThreadLock != nullptr) mp_ThreadLock->Unlock();
}

void DFB::SetTaskState(UInt32 state) {
    if (!(m_dFBTaskInfo[0] == kTaskStop && state != kTaskStarted)) m_dFBTaskInfo[0] = state;
    if (mp_eraseEvent != nullptr) mp_eraseEvent->Set(1);
}

UInt32 DFB::GetTaskState() { return m_dFBTaskInfo[0]; }

void DFB::ThreadStart() {
    Mcmd::DebugPrintLn("[DFB]ThreadStart thread create--");
    if (mp_eraseEvent == nullptr) mp_eraseEvent = new MprUtil_Event();
    m_dFBTaskInfo[0] = kTaskStarted;
    mp_eraseEvent->Set(1);
    if (mp_EraseThread == nullptr) {
        mp_EraseThread = new MprUtil_Thread(Thread_DvdFlashBackupMain, nullptr, kEraseThreadTid);
        mp_EraseThread->Start();
    }
}

void DFB::ThreadDestroy() {
    Mcmd::DebugPrintLn("[DFB]thread destroy--wait start");
    m_interceptWHF = false;
    Lock();
    m_dFBTaskInfo[0] = kTaskStop;
    if (mp_eraseEvent != nullptr) mp_eraseEvent->Set(1);
    Unlock();
    if (mp_EraseThread != nullptr) {
        mp_EraseThread->Join();
        delete mp_EraseThread;
        mp_EraseThread = nullptr;
    }
    delete mp_eraseEvent;
    mp_eraseEvent = nullptr;
}

int DFB::Thread_DvdFlashBackupMain(void*) {
    for (;;) {
        if (m_interceptWHF) {
            MprUtil_SleepMs(10);
            continue;
        }
        Lock();
        UInt32 state = m_dFBTaskInfo[0];
        if (state == kTaskStop) {
            Unlock();
            break;
        }
        if (state == kTaskStarted) m_dFBTaskInfo[0] = kTaskRunning;
        else if (state == kTaskRunning && mb_InitFlag) IdlingCheck();
        bool more = mb_InitFlag && !mb_BadBlockEmergence && GetEraseBlockCount() > 0;
        Unlock();
        if (!more) mp_eraseEvent->Wait(-1);
    }
    return 0;
}

int DFB::IdlingCheck() {
    if (mb_BadBlockEmergence) return FBS_OK;
    std::memcpy(m_ctrlInfoT, m_ctrlInfo, kFbsRecordSize);
    m_cmWrapT.Attach(m_ctrlInfoT);
    UInt8 b = PopEraseBlock();
    if (b == 0xFF) return FBS_OK;
    Mcmd::LowDebugPrintLn("[DFB]IdlingCheck-- [[[[%d]]]]block erase call", b);
    if (b < 2) Mcmd::DebugPrintLn("[DFB]-------------ctrlinfo block erase-[%d]-------------------", b);
    Mcmd::LocalLog(2048, b, 0, 0);
    InvalidateReadCache();
    int rc = DFA::FlashErase(b);
    UInt8 bad = 0;
    DFA::GetBadBlock(b, &bad);
    if (rc != FBS_OK) {
        Mcmd::ErrorPrintLn("[DFB]IdlingCheck-- check1[mb_BadBlockEmergence]  [%u]", static_cast<unsigned>(mb_BadBlockEmergence));
        ErrorModePrepare();
        if (b < 2) return rc;
        m_cmWrapT.SetBlockStatus(b - 2, kBlockBad);
        return Commit(m_ctrlInfoT);
    }
    if (bad == 1) {
        ErrorModePrepare();
        Mcmd::ErrorPrintLn("[DFB]IdlingCheck-- check3[mb_BadBlockEmergence]");
        if (b > 1) m_cmWrapT.SetBlockStatus(b - 2, kBlockBad);
        return Commit(m_ctrlInfoT);
    }
    if (b < 2) return FBS_OK;
    m_cmWrapT.SetBlockStatus(b - 2, kBlockFree);
    m_cmWrapT.SetNextBlock(b - 2, 0xFF);
    return Commit(m_ctrlInfoT);
}

int DFB::WaitDeleteSector() {
    if (!mb_InitFlag) return NormalizeResult(FBS_NOT_INITIALIZED_YET);
    Lock();
    int queued = GetEraseBlockCount();
    Unlock();
    if (queued == 0) return FBS_OK;
    if (mb_BadBlockEmergence) return NormalizeResult(FBS_FATAL_WRITE_ERROR);
    Mcmd::DebugPrintLn("[DFB]WaitDeleteSector--start");
    Lock();
    std::memcpy(m_ctrlInfoT, m_ctrlInfo, kFbsRecordSize);
    DFCM cm(m_ctrlInfoT);
    int popped = 0;
    int lastFailure = FBS_OK;
    InvalidateReadCache();
    for (int n = 0; n < kFbsDataBlocks; ++n) {
        UInt8 b = PopEraseBlock();
        if (b == 0xFF) break;
        ++popped;
        int rc = DFA::FlashErase(b);
        UInt8 bad = 0;
        DFA::GetBadBlock(b, &bad);
        if (rc != FBS_OK || bad == 1) {
            if (rc != FBS_OK) lastFailure = rc;
            ErrorModePrepare();
            if (b > 1 && bad == 1) cm.SetBlockStatus(b - 2, kBlockBad);
        } else if (b > 1) {
            cm.SetBlockStatus(b - 2, kBlockFree);
            cm.SetNextBlock(b - 2, 0xFF);
        }
    }
    if (popped > 0) Commit(m_ctrlInfoT);
    Unlock();
    if (lastFailure != FBS_OK) life_event(16, 1361, lastFailure);
    Mcmd::DebugPrintLn("[DFB]WaitDeleteSector--all delete completed");
    return NormalizeResult(lastFailure);
}

int DFB::Init(Int32* blockNum, Int32* sectorNum, Int32* sectorSize) {
    if (mb_InitFlag) {
        // Started already: nothing is done, but a caller that starts again keeps its
        // geometry (the sector store sizes its writes by it).
        if (blockNum != nullptr) *blockNum = m_allBlockNum;
        if (sectorNum != nullptr) *sectorNum = m_sectorCountInBlock;
        if (sectorSize != nullptr) *sectorSize = m_sectorSize;
        return FBS_OK;
    }
    std::memset(m_ctrlInfo, 0xFF, sizeof m_ctrlInfo);
    std::memset(m_EraseRerserveBlock, 0xFF, sizeof m_EraseRerserveBlock);
    m_EraseRerserveBlockTop = 0;
    mb_BadBlockEmergence = false;
    Mcmd::DebugPrintLn("[DFB]----------------------EraseBlockThread start call");
    ThreadStart();
    if (mp_ThreadLock == nullptr) mp_ThreadLock = new MprUtil_RwLock(MprUtil_RwLock::kFast);
    if (mp_WDS_WaitLock == nullptr) mp_WDS_WaitLock = new MprUtil_RwLock(MprUtil_RwLock::kFast);
    Mcmd::InitMonitor();
    UInt8 eep = 0;
    if (BackupLib::GetEepData(kDfbDebugItem, 1, &eep) != 0) {
        Mcmd::ErrorPrintLn("[DFB]getEEP(DEF_EEP_DFB_DEBUG_01) failed");
        eep = 0;
    }
    m_eepData = eep;
    Mcmd::DebugPrintLn("[DFB]Init()--start");
    // The erase thread runs from here on; what it erases is queued under the lock below.
    Lock();
    int rc = DFA::Init();
    if (rc != FBS_OK) {
        Unlock();
        Mcmd::ErrorPrintLn("[DFB]driver open failed");
        ThreadDestroy();
        return NormalizeResult(rc);
    }
    Mcmd::DebugPrintLn("[DFB]OneNAND Flash opend");
    m_allBlockNum = DFA::m_blockNum < kFbsMaxBlocks ? DFA::m_blockNum : kFbsMaxBlocks;
    m_blockSize = DFA::m_blockSize;
    m_sectorCountInBlock = DFA::m_sectorNum;
    m_sectorSize = DFA::m_sectorSize;
    m_pageSize = DFA::m_pageSize;
    m_dataBufferBlockNum = m_allBlockNum - 2;
    if (m_dataBufferBlockNum < 1) {
        // Not even the control area and one data block: nothing can be kept here.
        Unlock();
        DFA::CloseDriver();
        ThreadDestroy();
        return NormalizeResult(FBS_INIT_FAILED);
    }
    DFCM::SetGeometry(m_allBlockNum, m_dataBufferBlockNum, m_blockSize, m_sectorSize, m_pageSize, m_sectorCountInBlock);
    if (blockNum != nullptr) *blockNum = m_allBlockNum;
    if (sectorNum != nullptr) *sectorNum = m_sectorCountInBlock;
    if (sectorSize != nullptr) *sectorSize = m_sectorSize;
    SetReadBuffer(nullptr, 0, 0, nullptr);

    ScanCtrlArea();
    DFCM cm(m_ctrlInfo);
    bool valid = cm.IsCorrect() == 0 && cm.GetDataBlockNum() == m_dataBufferBlockNum;
    bool otherGeometry = cm.IsCorrect() == 0 && !valid;
    if (!valid) FormatCtrlInfo(m_ctrlInfo);
    if (otherGeometry) {
        // A record of a partition of another size: its blocks hold that one's data and are
        // erased before any file gets them.
        for (Int32 d = 0; d < m_dataBufferBlockNum; ++d) {
            if (cm.GetBlockStatus(d) != kBlockBad) cm.SetBlockStatus(d, kBlockEraseWait);
        }
    }
    int leading = DFA::CountNormalBlockNum(kFbsMaxBlocks);
    if (valid && leading < cm.GetFreeBlockNum() + 2) {
        Mcmd::ErrorPrintLn("[DFB]---------------03-CountNormalBlockNum[%d]GetFreeBlockNum[%d]-", leading, cm.GetFreeBlockNum());
        ErrorModePrepare();
    } else if (leading < 3) {
        cm.SetFreeBlockNum(0);
        ErrorModePrepare();
    } else {
        cm.SetFreeBlockNum(static_cast<UInt8>(leading - 2));
    }
    if (!mb_BadBlockEmergence) {
        for (Int32 d = 0; d < m_dataBufferBlockNum; ++d) {
            Mcmd::LowDebugPrintLn("[DFB]checking block status block[%d]status[%d]", static_cast<int>(d), cm.GetBlockStatus(d));
            if (cm.GetBlockStatus(d) == kBlockEraseWait) EnqueueEraseBlock(static_cast<UInt32>(d + 2));
        }
    }
    life_free_handles();
    life_forget_write_points();
    for (int f = 0; f < kFbsFileInfos; ++f) {
        if (cm.GetFileType(DFCM::FileTypeIndexOf(f)) != 0xFFFFFFFFu && cm.GetTopBlock(f) != 0xFF) LoadChain(f);
    }
    mb_InitFlag = true;
    bool queued = GetEraseBlockCount() > 0;
    Unlock();
    if (queued) WaitDeleteSector();
    Lock();
    for (Int32 d = 0; d < m_dataBufferBlockNum; ++d) {
        UInt8 bad = 0;
        DFA::GetBadBlock(static_cast<UInt32>(d + 2), &bad);
        if (bad == 1) cm.SetBlockStatus(d, kBlockBad);
    }
    Unlock();
    if (mb_BadBlockEmergence) {
        Mcmd::ErrorPrintLn("[DFB]***********************************");
        Mcmd::ErrorPrintLn("[DFB]Init() cannot over write mode start");
        Mcmd::ErrorPrintLn("[DFB]***********************************");
        life_event(64, 513, 0);
    } else {
        Mcmd::DebugPrintLn("[DFB]Initialize complete");
        life_event(2, 520, 0, static_cast<UInt32>(m_ctrlInfoIndex));
    }
    Mcmd::LocalLog(512, 0, 0, 0);
    return FBS_OK;
}

int DFB::Quit() {
    if (!mb_InitFlag) {
        Mcmd::ErrorPrintLn("[DFB]not initialized yet:Quit()");
        return NormalizeResult(FBS_NOT_INITIALIZED_YET);
    }
    Mcmd::DebugPrintLn("[DFB]Quit--start");
    AllFlushBuffer();
    WaitDeleteSector();
    ThreadDestroy();
    DFA::CloseDriver();
    SetReadBuffer(nullptr, 0, 0, nullptr);
    mb_InitFlag = false;
    life_free_handles();
    Mcmd::DebugPrintLn("[DFB]DVDFlashBackupService closed");
    Mcmd::ReleaseMonitor();
    delete mp_ThreadLock;
    mp_ThreadLock = nullptr;
    delete mp_WDS_WaitLock;
    mp_WDS_WaitLock = nullptr;
    life_event(2, 544, 0);
    return FBS_OK;
}

void DFB::Abandon() {
    m_interceptWHF = false;
    if (mp_EraseThread != nullptr || mp_eraseEvent != nullptr) ThreadDestroy();
    if (DFA::m_ffd >= 0) {
        posix_close_quietly(DFA::m_ffd);
        DFA::m_ffd = -1;
    }
    delete DFA::mp_RW_Lock;
    DFA::mp_RW_Lock = nullptr;
    SetReadBuffer(nullptr, 0, 0, nullptr);
    if (mp_streamBufferAdrs != nullptr) Mem_NonCache::Free(mp_streamBufferAdrs, nullptr);
    mp_streamBufferAdrs = nullptr;
    m_streamBufferSize = 0;
    mb_InitFlag = false;
    mb_BadBlockEmergence = false;
    m_interceptWHF = false;
    life_free_handles();
    life_forget_write_points();
    std::memset(m_EraseRerserveBlock, 0xFF, sizeof m_EraseRerserveBlock);
    m_EraseRerserveBlockTop = 0;
    delete mp_ThreadLock;
    mp_ThreadLock = nullptr;
    delete mp_WDS_WaitLock;
    mp_WDS_WaitLock = nullptr;
}

int DFB::AllDeleteFileType() {
    Lock();
    Mcmd::DebugPrintLn("[DFB]AllDeleteFileType--start");
    if (!mb_InitFlag) {
        Unlock();
        return NormalizeResult(FBS_NOT_INITIALIZED_YET);
    }
    InvalidateReadCache();
    life_free_handles();
    for (auto& lf : m_localFileInfo) lf.sectorsWritten = -1;
    if (!mb_BadBlockEmergence) {
        std::memcpy(m_workInfo, m_ctrlInfo, kFbsRecordSize);
        DFCM cm(m_workInfo);
        for (Int32 d = 0; d < m_dataBufferBlockNum; ++d) {
            UInt8 st = cm.GetBlockStatus(d);
            if (st != kBlockFree && st != kBlockEraseWait) cm.SetBlockStatus(d, kBlockEraseWait);
        }
        cm.ClearFileTables();
        int rc = Commit(m_workInfo);
        life_forget_write_points();
        Unlock();
        if (rc == FBS_OK) {
            WaitDeleteSector();
            Mcmd::DebugPrintLn("[DFB]AllDeleteFileType complete");
        }
        life_event(rc == FBS_OK ? 2 : 16, rc == FBS_OK ? 788 : 790, rc);
        return NormalizeResult(rc);
    }
    Mcmd::DebugPrintLn("[DFB]AllDeleteFileType--bad block clear process start: data area erase");
    Mcmd::DebugPrintLn("[DFB]bad block clear process start");
    Mcmd::DebugPrintLn("[DFB]data area erase");
    int badCount = 0;
    for (Int32 b = 2; b < m_allBlockNum; ++b) {
        UInt8 bad = 0;
        DFA::GetBadBlock(static_cast<UInt32>(b), &bad);
        if (bad == 1) ++badCount;
        else DFA::FlashErase(static_cast<UInt32>(b));
    }
    Mcmd::DebugPrintLn("[DFB]data area bad block numbers first count[%d]", badCount);
    Mcmd::DebugPrintLn("[DFB]ctrlinfo area erase");
    for (UInt32 b = 0; b < 2; ++b) {
        UInt8 bad = 0;
        DFA::GetBadBlock(b, &bad);
        if (bad != 1) DFA::FlashErase(b);
    }
    int good = 0;
    DFA::ReplaceBadBlock(&good);
    good = DFA::CountNormalBlockNum(kFbsMaxBlocks);
    FormatCtrlInfo(m_ctrlInfo);
    life_forget_write_points();
    int rc = FBS_OK;
    if (good < 3) {
        Mcmd::ErrorPrintLn("[DFB]AllDeleteFileType--alart ! CANNOT to escape from over write prohibit mode");
        Mcmd::ErrorPrintLn("[DFB]Because nonBadBlock is few.[%d]", good);
    } else {
        mb_BadBlockEmergence = false;
    }
    Mcmd::DebugPrintLn("[DFB]AllDeleteFileType--replaced :right block num[%d]", good);
    if (!mb_BadBlockEmergence) {
        DFCM(m_ctrlInfo).SetFreeBlockNum(static_cast<UInt8>(good - 2));
        m_ctrlInfoBlockUseFlag = 0;
        m_ctrlInfoIndex = 2 * m_sectorCountInBlock - 1;
        rc = Commit(m_ctrlInfo);
        Mcmd::DebugPrintLn("[DFB]AllDeleteFileType-- escaped from over write prohibit mode");
    }
    life_event(rc == FBS_OK ? 2 : 16, rc == FBS_OK ? 789 : 791, rc, mb_BadBlockEmergence ? 1 : 0, static_cast<UInt32>(good));
    Unlock();
    return NormalizeResult(rc);
}

int DFB::ForceDeleteSector() {
    Mcmd::DebugPrintLn("[DFB]ForceDeleteSector--start");
    for (int n = 0; n < kFbsMaxBlocks; ++n) PopEraseBlock();
    for (Int32 b = 2; b < m_allBlockNum; ++b) DFA::FlashErase(static_cast<UInt32>(b));
    DFA::FlashErase(0);
    DFA::FlashErase(1);
    InvalidateReadCache();
    FormatCtrlInfo(m_ctrlInfo);
    life_free_handles();
    life_forget_write_points();
    m_ctrlInfoIndex = 2 * m_sectorCountInBlock - 1;
    m_ctrlInfoBlockUseFlag = 0;
    life_event(2, 1840, 0);
    return FBS_OK;
}

bool DFB::IsFlashAllCleared() {
    UInt8* buffer = new (std::nothrow) UInt8[static_cast<size_t>(m_blockSize > 0 ? m_blockSize : 1)];
    if (buffer == nullptr) return false;
    bool ok = true;
    for (Int32 b = 0; b < m_allBlockNum && ok; ++b) {
        UInt32 got = 0;
        UInt32 address = static_cast<UInt32>(b) * static_cast<UInt32>(m_blockSize);
        if (DFA::FlashReadAddress(address, buffer, static_cast<UInt32>(m_blockSize), &got) != FBS_OK) {
            Mcmd::ErrorPrintLn("[DFB]IsFlashAllCleared FlashRead failed.readAdrs=0x%08lx rl=%ld", static_cast<unsigned long>(address),
                               static_cast<long>(got));
            ok = false;
            break;
        }
        for (Int32 i = 0; i < m_blockSize; ++i) {
            if (buffer[i] != 0xFF) {
                Mcmd::ErrorPrintLn("[DFB]IsFlashAllCleared compaire failed.block=%ld loop=%ld", static_cast<long>(b),
                                   static_cast<long>(i / 4));
                ok = false;
                break;
            }
        }
    }
    delete[] buffer;
    if (ok) Mcmd::DebugPrintLn("[DFB]IsFlashAllCleared- all bloc erase check OK");
    return ok;
}
