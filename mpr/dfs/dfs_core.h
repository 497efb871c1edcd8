// The per-device object of the DFS library and the back-end function table it calls
// through. dfs_Core holds what the library knows about one device (name, kind, mounted
// back end and its context, directory stack, open-file count) and admits one DFS function
// at a time: every client operation runs between Enter and Leave, which take and release
// the device's busy lock, check the function against the device's state, bind the caller
// to the device's memory instance and convert, trace and record the result.
#pragma once

#include <cstdint>

#include "mpr/dfs/dfs_global.h"
#include "mpr/utils/mpr_types.h"
#include "mpr/utils/stop_watch.h"
#include "platform/sys/sys.h"

class Mem_Allocator;
class MprUtil_RwLock;

typedef void (*dfs_Callback)(void* user, UInt32 funcId, UInt32 result);
// RemoveAll: 0 remove, 1 keep, other cancel. ChmodAll: the new attribute byte, 255 cancel.
typedef UInt32 (*dfs_FilterProc)(const char* name, UInt8 attributes, void* user);

// Handed to fpMount and fpGRecMount.
struct dfs_MountBlock {
    const char* deviceName;
    Int32 deviceKind;
    volatile UInt32* cancelFlag;
    void* param;
    dfs_Callback callback;
    void* callbackUser;
    void** outBackEnd;
    UInt32* outRootHandle;
};

// Handed to fpFormat.
struct dfs_FormatBlock {
    const char* deviceName;
    Int32 deviceKind;
    volatile UInt32* cancelFlag;
    UInt16 version;
    const char* label;
    bool option;  // true: quick
    UInt32 reserved;
};

// Entries no back end of this system implements take opaque words; their meaning is the
// back end's.
typedef UInt32 (*dfs_FpAny)(void* ctx, uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d, uintptr_t e);
UInt32 dfs_NotSupported(void*, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t);

UInt32 dfs_DefChmod(void*, UInt32, const char*, UInt8);
UInt32 dfs_DefWalk(void*, UInt32, const char*, dfs_FilterProc, void*);
UInt32 dfs_DefCreate(void*, UInt32, const char*, UInt32, UInt32, UInt32*);
UInt32 dfs_DefHandle(void*, UInt32);
UInt32 dfs_DefDivide(void*, UInt32, UInt32, UInt32, const char*, const char*, const char*, UInt64, UInt64);
UInt32 dfs_DefVoid(void*);
UInt32 dfs_DefFindFirst(void*, UInt32, const char*, dfs_Global::FindRecord*);
UInt32 dfs_DefFindNext(void*, dfs_Global::FindRecord*);
UInt32 dfs_DefFlushVolume(void*, UInt32);
UInt32 dfs_DefFormat(const dfs_FormatBlock*);
UInt32 dfs_DefGetDirEntry(void*, UInt32, UInt32, dfs_Global::DirEntry*);
UInt32 dfs_DefGetEntry(void*, UInt32, dfs_Global::DirEntry*);
UInt32 dfs_DefHandleOutWord(void*, UInt32, UInt32*);
UInt32 dfs_DefOutWord(void*, UInt32*);
UInt32 dfs_DefOut64(void*, UInt64*);
UInt32 dfs_DefGetFormatTime(const char*, UInt16, UInt32, UInt32*);
UInt32 dfs_DefSeamless(void*, uintptr_t, uintptr_t);
UInt32 dfs_DefTell(void*, UInt32, UInt64*);
UInt32 dfs_DefVolumeInfo(void*, dfs_Global::VolumeInfo*);
UInt32 dfs_DefOutRecord(void*, void*);
UInt32 dfs_DefMount(const dfs_MountBlock*);
UInt32 dfs_DefInit(void*);
UInt32 dfs_DefLookup(void*, UInt32, const char*, UInt32, UInt32*, UInt32*);
UInt32 dfs_DefMove(void*, UInt32, const char*, const char*);
UInt32 dfs_DefTransfer(void*, UInt32, UInt64, void*, UInt32, UInt32*);
UInt32 dfs_DefTransferOut(void*, UInt32, UInt64, const void*, UInt32, UInt32*);
UInt32 dfs_DefClose(void*, UInt32, UInt32);
UInt32 dfs_DefRename(void*, UInt32, UInt32, const char*, const char*);
UInt32 dfs_DefSetFileTime(void*, UInt32, const dfs_Global::DateTime*, const dfs_Global::DateTime*,
                          const dfs_Global::DateTime*);
UInt32 dfs_DefSetFileSize(void*, UInt32, UInt64, UInt64);
UInt32 dfs_DefSeek(void*, UInt32, UInt64);
UInt32 dfs_DefLabel(void*, const char*);
UInt32 dfs_DefUnmount(void*, UInt32, UInt32);

// One back end: name, flags, memory-pool size, device kinds and its 93 entries in table
// order. Every entry a back end does not implement answers "Not supported" (volume flush:
// success).
struct dfs_FTableRow {
    const char* name;
    UInt8 sectorIo;       // reads and writes go position by position, with the write check
    UInt8 writeDataInfo;  // the client asks for the file length before writing
    UInt8 fullPath;       // a path beginning with two backslashes is taken from its second
    UInt8 zero;
    UInt32 poolSize;
    UInt32 kindMask;

    UInt32 (*fpChmod)(void*, UInt32, const char*, UInt8) = dfs_DefChmod;
    UInt32 (*fpChmodAll)(void*, UInt32, const char*, dfs_FilterProc, void*) = dfs_DefWalk;
    UInt32 (*fpCreate)(void*, UInt32, const char*, UInt32, UInt32, UInt32*) = dfs_DefCreate;
    dfs_FpAny fpCreateVXXItem = dfs_NotSupported;
    dfs_FpAny fpCutoff = dfs_NotSupported;
    UInt32 (*fpRemoveEntry)(void*, UInt32) = dfs_DefHandle;
    UInt32 (*fpRemoveAll)(void*, UInt32, const char*, dfs_FilterProc, void*) = dfs_DefWalk;
    dfs_FpAny fpDestroyVMG = dfs_NotSupported;
    dfs_FpAny fpDestroyVTS = dfs_NotSupported;
    dfs_FpAny fpRemoveVXXItem = dfs_NotSupported;
    dfs_FpAny fpDestroyAppendData = dfs_NotSupported;
    dfs_FpAny fpDirectRead = dfs_NotSupported;
    UInt32 (*fpDivide)(void*, UInt32, UInt32, UInt32, const char*, const char*, const char*, UInt64, UInt64) =
        dfs_DefDivide;
    UInt32 (*fpEnterMovieRec)(void*) = dfs_DefVoid;
    UInt32 (*fpExitMovieRec)(void*) = dfs_DefVoid;
    dfs_FpAny fpExpandMDP = dfs_NotSupported;
    dfs_FpAny fpFinalize = dfs_NotSupported;
    UInt32 (*fpFindFirst)(void*, UInt32, const char*, dfs_Global::FindRecord*) = dfs_DefFindFirst;
    UInt32 (*fpFindNext)(void*, dfs_Global::FindRecord*) = dfs_DefFindNext;
    UInt32 (*fpFlushFile)(void*, UInt32) = dfs_DefHandle;
    dfs_FpAny fpFlushFileForDubbing = dfs_NotSupported;
    UInt32 (*fpFlushVolume)(void*, UInt32) = dfs_DefFlushVolume;
    UInt32 (*fpFormat)(const dfs_FormatBlock*) = dfs_DefFormat;
    dfs_FpAny fpGetMediaWriteInfo = dfs_NotSupported;
    dfs_FpAny fpGetApplicationMode = dfs_NotSupported;
    dfs_FpAny fpGetDataSectionStartLsn = dfs_NotSupported;
    UInt32 (*fpGetDirEntry)(void*, UInt32, UInt32, dfs_Global::DirEntry*) = dfs_DefGetDirEntry;
    UInt32 (*fpGetEntry)(void*, UInt32, dfs_Global::DirEntry*) = dfs_DefGetEntry;
    UInt32 (*fpGetDirEntryCount)(void*, UInt32, UInt32*) = dfs_DefHandleOutWord;
    UInt32 (*fpGetDivideUnit)(void*, UInt64*) = dfs_DefOut64;
    UInt32 (*fpGetEmptyEntries)(void*, UInt32*) = dfs_DefOutWord;
    dfs_FpAny fpGetExtentInfo = dfs_NotSupported;
    dfs_FpAny fpGetFileLength = dfs_NotSupported;
    dfs_FpAny fpGetFinalizeTime = dfs_NotSupported;
    UInt32 (*fpGetFormatTime)(const char*, UInt16, UInt32, UInt32*) = dfs_DefGetFormatTime;
    dfs_FpAny fpGetFreeSpaceSize = dfs_NotSupported;
    dfs_FpAny fpGetHRecInfo = dfs_NotSupported;
    dfs_FpAny fpGetLayerNumber = dfs_NotSupported;
    UInt32 (*fpGetOpenMode)(void*, UInt32, UInt32*) = dfs_DefHandleOutWord;
    dfs_FpAny fpGetPlusVRSpaceSize = dfs_NotSupported;
    dfs_FpAny fpGetQuickCreatableFileCount = dfs_NotSupported;
    UInt32 (*fpGetRemainCalcParameters)(void*, UInt32*) = dfs_DefOutWord;
    // (handle or 0, address of the status word): the caller's two arguments in reverse order.
    UInt32 (*fpGetSeamlessStatus)(void*, uintptr_t, uintptr_t) = dfs_DefSeamless;
    UInt32 (*fpTell)(void*, UInt32, UInt64*) = dfs_DefTell;
    dfs_FpAny fpGetSkipErrorInfo = dfs_NotSupported;
    dfs_FpAny fpGetUnfinalizeTime = dfs_NotSupported;
    dfs_FpAny fpGetVFBackupSizeForCreateVTS = dfs_NotSupported;
    UInt32 (*fpGetVolumeInfo)(void*, dfs_Global::VolumeInfo*) = dfs_DefVolumeInfo;
    dfs_FpAny fpGetVXXLayout = dfs_NotSupported;
    UInt32 (*fpGetWriteDataInfo)(void*, void*) = dfs_DefOutRecord;
    dfs_FpAny fpGetWriteProtectInfo = dfs_NotSupported;
    UInt32 (*fpGRecMount)(const dfs_MountBlock*) = dfs_DefMount;
    UInt32 (*fpInit)(void*) = dfs_DefInit;
    dfs_FpAny fpLink = dfs_NotSupported;
    UInt32 (*fpLookup)(void*, UInt32, const char*, UInt32, UInt32*, UInt32*) = dfs_DefLookup;
    dfs_FpAny fpOpenVMG = dfs_NotSupported;
    dfs_FpAny fpOpenVTS = dfs_NotSupported;
    dfs_FpAny fpOpenVXXItem = dfs_NotSupported;
    dfs_FpAny fpMaintenanceSparingTable = dfs_NotSupported;
    UInt32 (*fpMount)(const dfs_MountBlock*) = dfs_DefMount;
    UInt32 (*fpMove)(void*, UInt32, const char*, const char*) = dfs_DefMove;
    dfs_FpAny fpMovieRecReady = dfs_NotSupported;
    UInt32 (*fpPrintLog)(void*, UInt32) = dfs_DefHandle;
    UInt32 (*fpRead)(void*, UInt32, UInt64, void*, UInt32, UInt32*) = dfs_DefTransfer;
    dfs_FpAny fpRecoverFinalizeFault = dfs_NotSupported;
    dfs_FpAny fpRecovery = dfs_NotSupported;
    UInt32 (*fpClose)(void*, UInt32, UInt32) = dfs_DefClose;
    dfs_FpAny fpCloseVMG = dfs_NotSupported;
    dfs_FpAny fpCloseVTS = dfs_NotSupported;
    dfs_FpAny fpCloseVXXItem = dfs_NotSupported;
    UInt32 (*fpRename)(void*, UInt32, UInt32, const char*, const char*) = dfs_DefRename;
    dfs_FpAny fpRestructure = dfs_NotSupported;
    UInt32 (*fpSalvage)(void*) = dfs_DefVoid;
    dfs_FpAny fpSetApplicationMode = dfs_NotSupported;
    dfs_FpAny fpSetStatus = dfs_NotSupported;
    dfs_FpAny fpSetDcfDirectoryName = dfs_NotSupported;
    dfs_FpAny fpSetDubbingStatus = dfs_NotSupported;
    UInt32 (*fpSetFileTime)(void*, UInt32, const dfs_Global::DateTime*, const dfs_Global::DateTime*,
                            const dfs_Global::DateTime*) = dfs_DefSetFileTime;
    UInt32 (*fpSetFileSize)(void*, UInt32, UInt64, UInt64) = dfs_DefSetFileSize;
    dfs_FpAny fpSetPlusVRMode = dfs_NotSupported;
    dfs_FpAny fpSetRemainWriteSectors = dfs_NotSupported;
    dfs_FpAny fpSetSeamlessFile = dfs_NotSupported;
    UInt32 (*fpSeek)(void*, UInt32, UInt64) = dfs_DefSeek;
    UInt32 (*fpSetVolumeLabel)(void*, const char*) = dfs_DefLabel;
    dfs_FpAny fpSetVXXParameter = dfs_NotSupported;
    dfs_FpAny fpSetWriteProtect = dfs_NotSupported;
    dfs_FpAny fpTruncatePlusVRBupFiles = dfs_NotSupported;
    dfs_FpAny fpUnfinalize = dfs_NotSupported;
    UInt32 (*fpUnmount)(void*, UInt32, UInt32) = dfs_DefUnmount;
    UInt32 (*fpWrite)(void*, UInt32, UInt64, const void*, UInt32, UInt32*) = dfs_DefTransferOut;
    UInt32 (*fpWriteAndFlush)(void*, UInt32, UInt64, const void*, UInt32, UInt32*) = dfs_DefTransferOut;
    dfs_FpAny fpWriteUDF102 = dfs_NotSupported;
    dfs_FpAny fpWriteVFBackupBaseData = dfs_NotSupported;
};

struct dfs_HistoryEntry {
    UInt32 funcId;
    char curFile[12];
    UInt8 zero;
    UInt32 result;
};

class dfs_Core {
public:
    static constexpr UInt32 kFTableNum = 8;
    static constexpr UInt32 kNotSupported = dfs::ER_NOT_SUPPORTED;
    static constexpr UInt32 kDirStackNum = 10;
    static constexpr UInt32 kHistoryNum = 6;
    enum FTableIndex : UInt8 { kSTDFS = 0, kFAT = 1, kROW = 2, kINC = 3, kVPR = 4, kUDF = 5, kBLANK = 6, kPLFS = 7 };

    static const dfs_FTableRow FTable[kFTableNum];
    // One byte per FuncID: 0x80 allowed in access mode 0, 0x40 in mode 1, 0x20 in mode 2.
    static const UInt8* const FunctionExecTable;

    dfs_Core(const char* deviceName, Int32 deviceKind, Int32 busyTimeout);
    virtual ~dfs_Core();
    dfs_Core(const dfs_Core&) = delete;
    dfs_Core& operator=(const dfs_Core&) = delete;

    // A null core gives 0xE800005; see Leave for the pairing rule.
    static UInt32 Enter(dfs_Core* core, UInt32 funcId);
    static UInt32 Enter(dfs_Core* core, UInt32 funcId, Int32 timeout);
    static UInt32 Leave(dfs_Core* core, UInt32 funcId, UInt32 result);

    void SetCallback(dfs_Callback callback, void* user);
    void AddOpen() { ++m_openCount; }
    void RemoveOpen();
    UInt32 GetOpenCount() const { return m_openCount; }
    Mem_Allocator* GetMemManager() const { return mp_memManager; }

    // FAT devices: straight to the FAT back end, without the function table.
    UInt32 SetStreamArea();
    UInt32 ClearStreamArea();
    UInt32 DestroyBackup(const char* deviceName);
    UInt32 GetDeviceInfo(dfs_Global::DeviceInfo* record);

    UInt32 CheckUse2ByteCode(UInt32 mode) const;
    UInt32 CheckFullPathOption(UInt32 mode) const;
    // The full-path cache serves the optical-disc back ends only; on FAT and STDFS it stays
    // at the root.
    bool IsFullPath(const char* path) const;
    // Walks `path` (one leading backslash, then the components) through the full-path cache:
    // the directories the last walk left cached are reused while their names match, the rest
    // looked up and cached (the root and at most 9 levels). Gives the handle of the directory
    // holding the last component and a pointer to that component within `path`; on a failure
    // the whole cache is released.
    UInt32 FullPathOpen(const char* path, UInt32* directory, const char** name);
    void SetFullPathHandle(UInt32 handle) { m_fpHandle = handle; }
    bool IsFullPathHandle(UInt32 handle) const { return m_fpHandle != 0 && m_fpHandle == handle; }
    UInt32 ReleaseFullPath(bool force);
    UInt32 IsOpenedByFullPath(const char* name);
    UInt32 ReleaseFullPathUnder(const char* name, bool force);
    void ResetFullPath(UInt32 root);
    UInt32 ReleaseFullPathTo(UInt32 depth, bool force);
    UInt32 CheckWriteRequest(UInt32 writeType, UInt32 mode, UInt64 fileLength, UInt32 writeLength, UInt64 position);

    // Device state (the client's operations read and change it between Enter and Leave).
    UInt32 m_mountState;
    UInt8 m_ftIndex;
    const dfs_FTableRow* mp_fTable;
    UInt32 m_accessMode;
    UInt32 m_dubbingStatus;
    UInt32 m_openCount;
    UInt32 m_curFuncId;
    sys::ThreadHandle m_curTaskId;
    MprUtil_StopWatchRecord m_stopWatch;
    void* mp_backEnd;
    UInt32 m_dirStack[kDirStackNum];
    UInt32 m_dirDepth;
    char m_curFile[12];
    UInt32 m_curFileWord;
    dfs_HistoryEntry m_history[kHistoryNum];
    UInt8 m_historyCount;
    UInt32 m_sectorSize;
    UInt32 m_eccSectors;
    UInt32 m_fpStack[kDirStackNum];
    UInt32 m_fpDepth;
    UInt32 m_fpHandle;
    MprUtil_RwLock* mp_busyLock;
    char* mp_deviceName;
    volatile UInt32 m_cancelFlag;
    Int32 m_deviceKind;
    Int32 m_busyTimeout;
    dfs_Callback mp_callback;
    void* mp_callbackUser;
    Mem_Allocator* mp_memManager;

    // The history ring has a lock of its own: a refused call records its result without
    // the busy lock, beside the running one.
    sys::Mutex m_historyLock;

private:
    void WriteEvents(UInt32 funcId, UInt32 result) const;
};
