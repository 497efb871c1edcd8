// The sector-file engine of the flash backup service: small files ("sectors") on the
// internal NAND's partition, named by a file type and a file ID (0 or 1), kept in one
// control-information record that every change commits to the control area (blocks 0
// and 1, written alternately); freed blocks wait in an erase ring for the erase thread.
//
// Two IDs of a type form a transactional pair: a new version is written as a READY file
// beside the VALID one and becomes valid in one record update; a relocation keeps the
// old version as MOVE (read only) until the new copy is complete. After a power loss the
// engine sees the old or the new record, never a mixture.
//
// Callers outside the engine use DvdFlashBackupLib, which holds the service lock.
#pragma once

#include <cstdint>

#include "flashbackup/engine/dfcm.h"
#include "flashbackup/engine/fbs.h"
#include "mpr/utils/mpr_types.h"

class MprUtil_RwLock;
class MprUtil_Event;
class MprUtil_Thread;

struct DfbSectorInfo {
    Int32 writeErrorFlag;
    Int32 fileType;
    Int32 fileId;
    Int32 status;
    Int32 validDataSize;
    Int32 freeDataSize;
    Int32 currentSeekPoint;
    Int32 baseLimitSize;
    UInt8 baseOverFlag;
};

class DFB {
public:
    struct HandleEntry {
        Int32 fileInfoIndex;  // -1 free
        UInt32 seekPoint;
        UInt32 writePoint;
        Int32 idCheckFlag;
    };
    struct LocalFileInfo {
        Int32 sectorsWritten;  // in the last block; -1 write point not known
        UInt8 chainLength;
        UInt8 chain[kFbsChainMax];
    };

    static int NormalizeResult(int detail);

    // Life cycle (erase thread, format).
    static int Init(Int32* blockNum, Int32* sectorNum, Int32* sectorSize);
    static int Quit();
    // As at a power loss: stops the erase thread, closes the partition node and forgets
    // every state in memory, without writing anything. A later Init starts from the flash.
    static void Abandon();
    static int WaitDeleteSector();
    static int AllDeleteFileType();
    static int ForceDeleteSector();
    static bool IsFlashAllCleared();
    static bool IsBadBlockEmergence() { return mb_BadBlockEmergence; }
    static int Thread_DvdFlashBackupMain(void* argument);
    static void ThreadStart();
    static void ThreadDestroy();
    static void SetTaskState(UInt32 state);
    static UInt32 GetTaskState();
    static int IdlingCheck();
    static void SetIntercept() { m_interceptWHF = true; }
    static void ClearIntercept() { m_interceptWHF = false; }
    static void Lock();
    static void Unlock();
    static void ErrorModePrepare();

    // Files.
    static int OpenSector(UInt32 type, UInt32 id, int idCheck, int* handle);
    static int CreateSector(UInt32 type, int idCheck, UInt32 baseSize, UInt32 maxLength, int* handle, int* id);
    static int CloseSector(int handle);
    static int DeleteSector(UInt32 type, UInt32 id, int idCheck);
    static int CheckExistFile(UInt32 type, int flag);
    static int GetStatus(int handle, int* status);
    static int ChangeSectorStatus(int handle, int* status);
    static int ChangeSectorToValid(int handle);
    static int ChangeSectorRelocateReady(int handle);
    static int ChangeSectorRelocateComp(int handle);
    static int CheckHandle(int handle);
    static void FormatCtrlInfo(UInt8* record);

    // Data.
    static int AddSectorData(int handle, UInt32 length, const void* data, UInt32* resultLength, Int32* startPoint);
    static int SetWritePoint(int handle, UInt32 length);
    static int ChangeSeekPoint(int handle, int origin, Int32 offset);
    static int GetSectorLength(int handle, Int32* length);
    static int ReadSector(int handle, UInt32 length, void* buffer, UInt32* resultLength);
    static int GetSectorInfo(int handle, DfbSectorInfo* info);
    static int GetSectorInfoFromFileInfoIndex(int fileInfo, DfbSectorInfo* info);
    static int GetDataAreaSize(UInt32* areaSize, UInt32* freeSize);
    static int GetReserveAreaData(UInt8* destination);
    static int SetAndUpdateReserveAreaData(const UInt8* source);
    static int GetReadBuffer();
    static int FreeReadBuffer();
    static int SetReadBuffer(UInt8* buffer, UInt32 a, UInt32 b, UInt32* size);
    static int ForceReadSector(UInt32 address, UInt32 length, void* buffer, UInt32* resultLength);
    static int ForceWriteSector(UInt32 address, UInt32 length, const void* data, UInt32* resultLength);
    static int FlushBuffer(int handle);
    static int AllFlushBuffer();
    static void InvalidateReadCache();

    // Control area.
    static int CtrlInfoUpdate(UInt8* record);
    static int ReadCtrlInfoSector(int slot);
    static int GetCtrlInfo(UInt8* destination);
    static Int32 GetCtrlInfoIndex() { return m_ctrlInfoIndex; }
    static void SetCtrlInfoIndex(Int32 slot) { m_ctrlInfoIndex = slot; }
    static bool IsValidCtrlInfoFormation();
    static void ScanCtrlArea();

    // Erase ring and allocation.
    static int EnqueueEraseBlock(UInt32 block);
    static UInt8 PopEraseBlock();
    static int GetEraseBlockCount();
    static int WaitErase(UInt8* record, int maxCount);

    static UInt8 m_ctrlInfo[kFbsRecordSize];
    static UInt8 m_workInfo[kFbsRecordSize];
    static UInt8 m_blockList[8];
    static DFCM m_cmWrap;
    static HandleEntry m_handleMgr[kFbsHandleNum];
    static LocalFileInfo m_localFileInfo[kFbsFileInfos];
    static bool mb_InitFlag;
    static bool mb_BadBlockEmergence;
    static Int32 m_allBlockNum;
    static Int32 m_dataBufferBlockNum;
    static Int32 m_blockSize;
    static Int32 m_sectorSize;
    static Int32 m_pageSize;
    static Int32 m_sectorCountInBlock;
    static UInt8 m_eepData;

    static UInt8 m_EraseRerserveBlock[kFbsMaxBlocks];
    static UInt8 m_EraseRerserveBlockTop;

    static MprUtil_Thread* mp_EraseThread;
    static MprUtil_Event* mp_eraseEvent;
    static MprUtil_RwLock* mp_ThreadLock;
    static MprUtil_RwLock* mp_WDS_WaitLock;
    static UInt32 m_dFBTaskInfo[5];
    static volatile bool m_interceptWHF;
    static UInt8 m_ctrlInfoT[kFbsRecordSize];
    static DFCM m_cmWrapT;

    static Int32 m_ctrlInfoIndex;
    static Int32 m_ctrlInfoBlockUseFlag;
    static Int32 m_firstGetCtrlInfoIndex;
    static UInt8 m_checkBuffer[kFbsRecordSize];
    static UInt8 m_checkBufferforSetWritePoint[kFbsRecordSize];

    static UInt8 m_readBuffer[kFbsRecordSize];
    static UInt8* mp_cacheBufferAdrs;
    static UInt32 m_cacheBufferSize;
    static UInt32 m_cacheBufferCountOnBlock;
    static int m_cacheType;
    static Int32 m_prevReadBlock;
    static Int32 m_prevReadCache;
    static Int32 m_prevReadSector;
    static bool mb_firstReadFlag;
    static UInt8* mp_streamBufferAdrs;
    static UInt32 m_streamBufferSize;
    static UInt8* mp_prevFCReadPack;
    static UInt32 m_prevFCReadPackSize;
    static Int32 m_prevFCReadFileInfoIndex;

private:
    static int Commit(UInt8* record);
    static void QueuePending();
    static void DiscardFile(DFCM& cm, int fileInfo, bool onlyUsedBlocks);
    static void LoadChain(int fileInfo);
    static void RecordFileError(int fileInfo, int code, bool lockHeld);
    static int LineCacheRead(HandleEntry& h, UInt32 length, UInt8* out, UInt32* got);
    static int PackCacheRead(HandleEntry& h, UInt32 length, UInt8* out, UInt32* got);
};
