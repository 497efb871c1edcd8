// The backup manager: the management data of the movie and still applications per medium,
// kept as packs in sector files of the flash sector store. One sector file serves each
// combination of operation mode and medium; the users sharing it tell their packs apart
// by the user ID in each pack header.
//
// Pack (little-endian 16-bit words, at an even offset): user ID, data ID, payload length
// high word, low word, the payload, a parity word (the exclusive-or of the header and
// payload words; 0xFFFF is stored as 0). The manager's own information pack (user 0x80,
// data ID 0, payload {operation mode, media ID}) is written first at every base-data write
// and tells the start-up which combination a file holds.
#pragma once

#include <atomic>

#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_types.h"

struct FlashSectorInfo;

// A user's handle on the packs of one sector, one for writing and one for reading.
struct BackupPackHandle {
    UInt16 sectorName = 0;
    UInt32 handle = 0;
    UInt32 userID = 0;
    UInt32 mediaID = 0;
    UInt32 readPoint = 0;
    UInt32 totalLength = 0;
    UInt32 payloadLength = 0;
    UInt32 writtenLength = 0;
    UInt16 parity = 0;
    UInt16 bufferIndex = 0xFFFF;  // read/write buffer held, 0xFFFF none
    UInt8 dataID = 0;
};

class BackupMgr {
public:
    // ---- result codes -------------------------------------------------------------------
    static constexpr UInt32 kRefused = 1;
    static constexpr UInt32 kNoSector = 0x10100001;
    static constexpr UInt32 kSectorState = 0x10100002;
    static constexpr UInt32 kNoMorePack = 0x10100003;
    static constexpr UInt32 kNoSpace = 0x10100004;
    static constexpr UInt32 kPackBroken = 0x10100005;
    static constexpr UInt32 kNotBegun = 0x10100006;
    static constexpr UInt32 kPackLength = 0x10100007;
    static constexpr UInt32 kNoBase = 0x10100009;  // invalid (null) handle: no sector file
    static constexpr UInt32 kUnknownPair = 0x10800010;
    static constexpr UInt32 kStoreFailure = 0x10800020;
    static constexpr UInt32 kNotOpen = 0x10F2000A;

    // ---- identities ---------------------------------------------------------------------
    static constexpr UInt32 kUserManager = 0x80, kUserPadding = 0xF0;
    static constexpr UInt32 kModeAll = 0, kModeAvcHd = 4, kModeM2ps = 6, kModeStill = 7, kModeDcfOnly = 8;
    static constexpr UInt32 kMediaDvd = 1;
    static constexpr UInt32 kPackHeader = 8;
    static constexpr UInt32 kLogMain = 31;  // main id of the event records
    static constexpr UInt32 kBufferSize = 0x50000;  // one read/write buffer
    static constexpr UInt32 kMaxPayload = kBufferSize - kPackHeader;
    static constexpr int kSectorRows = 21;
    static constexpr int kUserRows = 26;

    typedef UInt32 (*WriteBaseDataFunction)(void* userData);

    struct UserFuncRow {
        UInt32 userID, mediaID;
        Int32 fileType;
        UInt32 operationMode;
        WriteBaseDataFunction function;
        void* functionData;
    };
    struct SectorRow {
        UInt32 sectorName, handle, inUse, operationMode, mediaID;
    };
    struct RwBuffer {
        UInt8* address;
        std::atomic<BackupPackHandle*> holder;
    };

    // ---- tables and lookups -------------------------------------------------------------
    static UInt32 GetFileType(UInt32 userId, UInt32 mediaId, UInt32* fileType);
    static UInt32 GetUserIDFromOperationModeAndMediaID(UInt32 mode, UInt32 mediaId, UInt32* userId);
    static UInt32 GetOperationModeFromUserIDAndMediaID(UInt32 userId, UInt32 mediaId, UInt32* mode);
    static UInt32 GetOperationModeFromUserFuncTable(UInt32 userId, UInt32* mode);
    static UInt32 GetFileTypeSizeInfo(UInt32 fileType, UInt32* baseSize, UInt32* maxLength);
    static UInt32 GetMediaIDFromUserID(UInt32 mode, UInt32 userId, UInt32* mediaId);
    static UInt32 GetFileTypeFromMediaIDAndOperationMode(UInt32 mode, UInt32 operationMode, UInt32 mediaId,
                                                         UInt32* fileType);
    static UInt32 GetUserIDAndMediaIDFromFileType(UInt32 mode, UInt32 fileType, UInt32* userId, UInt32* mediaId);
    static UInt32 GetSectorManagerInfoTableIndexFromUserID(UInt32 userId, UInt32 mediaId, UInt8* index);
    static UInt32 GetNewSectorManagerInfoTableIndexFromUserID(UInt32 userId, UInt32 mediaId, UInt8* index);
    static UInt32 GetSectorHandleFromUserIDAndMediaID(UInt32 userId, UInt32 mediaId, UInt32* handle);
    static UInt32 GetSectorHandleFromOperatioModeAndMediaID(UInt32 mode, UInt32 mediaId, UInt32* handle);
    static UInt32 GetOperationMode(UInt32 kind, UInt32 dvdSelector, UInt32* mode);
    static UInt32 SetSectorManagerInfo(UInt32 index, UInt32 sectorName, UInt32 handle, UInt32 inUse, UInt32 mode);
    static UInt32 GetSectorInfo(UInt32 handle, FlashSectorInfo* info, bool print);
    static UInt32 ConvertFlashResult(UInt32 result);
    static const char* GetMediaIDName(UInt32 mediaId);
    static const char* GetUserIDName(UInt32 userId);
    static const char* GetFileTypeName(Int32 fileType);
    static const char* GetOperationModeName(UInt32 mode);
    static void ViewSectorInfo();
    static bool IsStillMode(UInt32 mode) { return mode == kModeStill || mode == kModeDcfOnly; }

    // ---- packs --------------------------------------------------------------------------
    static UInt32 WritePackBegin(UInt32 userId, UInt32 mediaId, UInt32 dataId, UInt32 length, BackupPackHandle* handle,
                                 UInt32 kind, UInt32 operationMode);
    static UInt32 WritePack(BackupPackHandle* handle, const void* data, UInt32 length);
    static UInt32 WritePackEnd(BackupPackHandle* handle);
    static UInt32 ReadFirstPackData(UInt32 userId, UInt32 mediaId, UInt8* dataId, const UInt8** payload, UInt32* length,
                                    BackupPackHandle* handle);
    static UInt32 ReadNextPackData(BackupPackHandle* handle, UInt8* dataId, const UInt8** payload, UInt32* length);
    static UInt32 FreeWritePackBuffer(BackupPackHandle* handle);
    static UInt32 FreeReadPackBuffer(BackupPackHandle* handle);
    static void StartDoubleCache();
    static void EndDoubleCache();
    static UInt32 GetRemainSize(UInt32 userId, UInt32 mediaId, UInt32* remain, UInt32* validSize, UInt32* baseLimit);
    static UInt32 GetBaseOverFlag(UInt32 userId, UInt32 mediaId, UInt8* flag);
    static UInt32 GetSectorStatus(UInt32 userId, UInt32 mediaId);
    static UInt32 GetSectorStatus();
    static UInt32 GetAlignSize(UInt32 size, UInt32* aligned);
    static UInt32 GetPackSize(UInt16* size);
    static UInt32 WaitDeleteSector();
    static UInt32 FlushBuffer();
    // One record at position `point` of a sector: a pack, a padding record (user 0xF0) or
    // the end (0x10100003, the write point fixed there). The payload lies in the buffer.
    static UInt32 ReadPack(UInt32 point, UInt32 storeHandle, UInt16 bufferIndex, UInt8* userId, UInt8* dataId,
                           const UInt8** payload, UInt32* length, UInt32* next);
    static UInt32 ReadAllPack(UInt32 sectorName);
    static void PrintPack(UInt32 point, UInt32 userId, UInt32 dataId, UInt32 length, const UInt8* payload, UInt32 limit);

    // ---- life cycle ---------------------------------------------------------------------
    static UInt32 Init();
    // The manager as a power-on finds it, once its machine has ended: no sector file open or
    // operation mode known, no user's base-data function, both buffers free and the second
    // one gone. Until the next Init it answers as a manager that was never started.
    static void End();
    static UInt32 EntryWriteBaseDataFunction(UInt32 userId, WriteBaseDataFunction function, void* functionData,
                                             UInt32 mediaId);
    static UInt32 DeleteWriteBaseDataFunction(UInt32 userId, UInt32 mediaId);
    static UInt32 SetOperationMode(UInt32 mode, UInt32 mediaId);
    static UInt32 InitBackupData(UInt32 mode, UInt32 mediaId);
    static UInt32 WriteBaseData(UInt32 mode, UInt32 mediaId);
    static UInt32 CallUserFuncWriteBaseDataRequest(UInt32 mode, UInt32 mediaId);
    static UInt32 WriteSectorManagerInfo(UInt32 kind, UInt32 mode, UInt32 mediaId);
    static UInt32 ChangeSector(UInt32 userId, UInt32 mediaId);
    static UInt32 ChangeSector(UInt32 typeSelect);
    static UInt32 ChangeSector();
    // Destroy(UserID,MediaID), Destroy(OperationMode,MediaID) (mode 0: every mode) and
    // Destroy(void): the sector files are closed and deleted.
    static UInt32 DestroyUser(UInt32 userId, UInt32 mediaId);
    static UInt32 DestroyMode(UInt32 mediaId, UInt32 mode);
    static UInt32 Destroy();
    static UInt32 CloseSector(UInt32 index);
    static UInt32 DeleteSector(UInt32 index);
    static UInt32 DeleteAllSectors();
    static UInt32 ForcedClearAllSectors();
    static UInt32 DisableAccessExceptForcedClear() { return 0; }
    static UInt32 Shelter() { return 0; }
    static UInt32 SetSectorManagerTable(UInt32 sectorName, UInt32 handle, UInt32 index);

    // ---- state --------------------------------------------------------------------------
    static UserFuncRow m_userFuncTable[kUserRows + 1];
    static const Int32 m_backupMgrSectorNameTbl[21];
    static SectorRow m_sectorManagerTable[kSectorRows];
    static UInt32 m_movieOperationMode, m_movieMediaID, m_stillOperationMode, m_stillMediaID, m_dvdOperationMode;
    static UInt32 m_sectorSize;
    static Int32 m_GMFUIndex, m_GFFMAOIndex, m_GUAMFFTIndex;
    static UInt8 m_dispSectorInfoViewFlag;
    static RwBuffer m_rwBufferInfo[2];

private:
    static void GetRWBuffer(BackupPackHandle* handle);
    static UInt32 FreeRWBuffer(BackupPackHandle* handle);
    static UInt32 WritePackToSector(BackupPackHandle* handle, UInt32 length);
    static UInt32 WritePackFail(UInt32 userId, UInt32 dataId, UInt32 length, BackupPackHandle* handle, UInt32 result);
    static UInt32 CloseAndDelete(int index);
    static void ClearModesOf(UInt32 mode, UInt32 mediaId);
};

// The "FBM" console and the manager's print channels.
class BackupMgr_Mcmd {
public:
    static void Initialize();
    static int BackupMgr(long argc, char** argv);

    static void LogPrintLn(const char* format, ...);
    static void TimerPrint(const char* format, ...);
    static void TimerPrintLn(const char* format, ...);
    static void ErrorPrint(const char* format, ...);
    static void ErrorPrintLn(const char* format, ...);
    static void DebugPrint(const char* format, ...);
    static void DebugPrintLn(const char* format, ...);
    static void Debug2PrintLn(const char* format, ...);
    static void MCmdPrint(const char* format, ...);
    static void MCmdPrintLn(const char* format, ...);

    static UInt32 testWBDAAR_M2PSAP(void* mediaId);
    static UInt32 testWBDAAR_M2PSDB(void* mediaId);

    static bool m_debugFlg, m_debug2Flg, m_errorFlg, m_mCmdFlg, m_timerFlg, m_logFlg;
    static MonFltTbl m_FBMFilter[7];
    static const MonCmdTbl a_cmdSubTabFBM[];
    static std::atomic<Int32> g_test1ThreadCmd, g_test2ThreadCmd, g_test3ThreadCmd, g_test4ThreadCmd;
};
