// dfs_If: the file-system client through which media-core code reaches a medium. A client
// is bound by device name to one dfs_Core; every operation enters the core under its DFS
// function identifier, runs on the mounted back end's function table and leaves through
// the core, which returns the final DFS result code (0 success, 1 "Invalid Parameter",
// 0x0E000000-0x0EFFFFFF the DFS codes). Live clients are registered with drive letters
// ("A:" to "Z:") for the console and for look-ups by device name.
#pragma once

#include "mpr/dfs/dfs_core.h"
#include "mpr/dfs/dfs_global.h"
#include "mpr/utils/monitor.h"  // HOME_DIR_STR
#include "mpr/utils/mpr_types.h"

struct dfs_IfEntry;

class dfs_If {
public:
    static constexpr UInt32 kOk = 0;
    static constexpr UInt32 kNoFile = dfs::ER_NAME_NOT_FOUND;  // Open: the file does not exist
    static constexpr UInt8 kAnyBackEnd = 8;

    dfs_If(const char* deviceName, Int32 deviceKind, UInt32 busyTimeout);
    virtual ~dfs_If();
    dfs_If(const dfs_If&) = delete;
    dfs_If& operator=(const dfs_If&) = delete;

    // ---- registry and settings (no arbitration) ----
    UInt32 ChangeDevice(const char* deviceName, Int32 deviceKind, UInt32 busyTimeout);
    static dfs_If* Create(const char* deviceName, Int32 deviceKind, UInt32 busyTimeout);
    static int RemoveDrive(dfs_If* client);
    // Every drive the console made, unmounted and removed: the console ends with the media
    // core, and its drives with it (the next machine's console finds none of them).
    static void RemoveConsoleDrives();
    static dfs_If* FindByDeviceName(const char* name);
    static dfs_If* FindByDriveLetter(const char* drive);
    static const char* GetDriveLetter(const char* deviceName);
    static int IsValid(const dfs_If* client);
    static dfs_If* GetCurrent();
    static int SetCurrent(dfs_If* client);
    UInt32 SetCallback(dfs_Callback callback, void* user);
    UInt32 SetCancelFlag();
    UInt32 ClearCancelFlag();
    static UInt32 InitPackage(void* parameter);
    // The back ends time formats and finalisation in milliseconds, the client answers in
    // whole seconds, rounded: 0 stays 0, anything below half a second is one (rounded as
    // a quotient and remainder, so the largest times do not wrap to 0).
    static UInt32 MsToSeconds(UInt32 ms) { return ms == 0 ? 0 : ms < 500 ? 1 : ms / 1000 + (ms % 1000 >= 500 ? 1 : 0); }

    dfs_Core* GetCore() const { return mp_core; }
    const char* GetDeviceName() const;
    // "A:" and the like, or null without a letter.
    const char* GetDriveText() const;
    bool IsMadeByConsole() const;

    // ---- mount and volume ----
    UInt32 Mount(UInt8 index, void* parameter);
    UInt32 GRecMount();
    UInt32 Unmount(UInt32 type);
    UInt32 Format(UInt8 index, UInt16 version, const char* label, bool option, UInt32 reserved);
    UInt32 GetFormatTime(UInt8 index, UInt16 version, UInt32 option, UInt32 times[3]);
    UInt32 GetVolumeInfo(dfs_Global::VolumeInfo* info);
    UInt32 GetAlignmentSize(UInt32* sector, UInt32* ecc, UInt32* third);
    UInt32 GetEfficFileAccessAlignSize(UInt32* size);
    UInt32 GetRemainCalcParameters(UInt32 params[11]);
    UInt32 GetWriteProtectInfo(UInt8* medium, UInt8* software);
    UInt32 GetDeviceInfo(dfs_Global::DeviceInfo* info);
    UInt32 SetDubbingStatus(UInt32 status, UInt32 value);
    UInt32 SetStreamArea();
    UInt32 ClearStreamArea();
    UInt32 DestroyBackup();
    UInt32 PrintLog(UInt32 flags);

    // ---- directories and paths ----
    UInt32 Chdir(const char* path, bool force = false);
    UInt32 Mkpath(const char* path);
    UInt32 Getwd(char buffer[256]);
    UInt32 Mkdir(const char* path);
    UInt32 Rmdir(const char* path, bool recursive = false);
    UInt32 Remove(const char* path);
    UInt32 RemoveAll(const char* pattern, dfs_FilterProc filter = nullptr, void* user = nullptr,
                     bool headerOnly = false);
    UInt32 Chmod(const char* path, UInt8 attributes);
    UInt32 ChmodAll(const char* pattern, dfs_FilterProc filter, void* user);
    UInt32 FindFirst(const char* pattern, dfs_Global::FindRecord* record);
    UInt32 FindNext(dfs_Global::FindRecord* record);
    UInt32 GetDirEntry(const UInt32* dirHandle, UInt32 index, dfs_Global::DirEntry* entry);
    UInt32 GetDirEntryCount(const UInt32* dirHandle, UInt32* count);
    UInt32 GetEmptyEntries(UInt32* value);
    UInt32 Rename(const char* oldName, const char* newName);
    UInt32 Move(const char* oldName, const char* newName);
    UInt32 Link(const char* existing, const char* newName);
    static UInt32 RemoveAllDefaultProc(const char* name, UInt8 attributes, void* user);

    // ---- files ----
    UInt32 Open(const char* path, UInt32 mode, UInt32* handle);
    UInt32 Close(UInt32 handle, UInt32 force = 0);
    UInt32 Read(UInt32 handle, void* buffer, UInt32 length, UInt32* done);
    UInt32 Write(UInt32 handle, const void* buffer, UInt32 length, UInt32* done);
    UInt32 WriteAndFlush(UInt32 handle, const void* buffer, UInt32 length, UInt32* done);
    UInt32 WriteAndFlush(UInt32 handle, const void* buffer1, UInt32 length1, const void* buffer2, UInt32 length2,
                         UInt32* done);
    UInt32 Seek(UInt32 handle, UInt32 origin, Int64 offset, UInt64* position);
    UInt32 Flush(UInt32 handleOrSelector);
    UInt32 FlushFileForDubbing(UInt32 handle, UInt32 mode);
    UInt32 GetFileLength(UInt32 handle, UInt64* length);
    UInt32 Fstat(UInt32 handle, dfs_Global::Status* status);
    UInt32 Stat(const char* path, dfs_Global::Status* status);
    UInt32 Access(const char* path, UInt32 kind);
    UInt32 SetFileTime(UInt32 handle, const dfs_Global::DateTime* t1, const dfs_Global::DateTime* t2,
                       const dfs_Global::DateTime* t3);
    UInt32 Cutoff(UInt32 handle, UInt64 offset, UInt64 length);
    UInt32 Divide(const char* target, const char* first, const char* second, UInt64 position, UInt64 firstSize);
    UInt32 AdjustDividePoint(UInt64 position, UInt32 mode, UInt64* out);
    UInt32 DirectRead(uintptr_t a, uintptr_t b, uintptr_t c, UInt8 d);
    UInt32 DestroyAppendData(uintptr_t a);
    UInt32 GetExtentInfo(uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d);

    // ---- maintenance, recording and disc operations ----
    UInt32 Salvage(void* force);
    UInt32 Restructure();
    UInt32 Finalize();
    UInt32 Unfinalize();
    UInt32 GetFinalizeTime(UInt32 times[3]);
    UInt32 GetUnfinalizeTime(UInt32 times[2]);
    // (address of the status word, handle or 0): the word becomes 1 where a recording can go on
    // seamlessly; a medium without the query answers "not supported".
    UInt32 GetSeamlessStatus(uintptr_t first, uintptr_t second);
    UInt32 SetSeamlessFile(const char* name);
    UInt32 SetSeamlessFile(UInt32 handle);
    UInt32 SetLastSeamlessFile(const char* name, UInt32 flag, UInt8* out);
    UInt32 SetPrevSeamlessFile(const char* name, UInt32 flag, UInt8* out);
    UInt32 ExpandMDP(UInt32 value, UInt32 mode, UInt32 size);
    UInt32 GetPlusVRSpaceSize(UInt32 record[3]);
    UInt32 GetHRecInfo(UInt32 record[6]);
    UInt32 WriteVFBackupBaseData();
    UInt32 Recovery();
    UInt32 RecoverFinalizeFault();
    UInt32 MaintenanceSparingTable();
    UInt32 MovieRecReady();
    UInt32 EnterMovieRec();
    UInt32 ExitMovieRec();
    UInt32 GetWriteDataInfo(void* record);
    UInt32 GetDataSectionStartLsn(UInt32* value);
    UInt32 GetFreeSpaceSize(uintptr_t a, uintptr_t b);
    UInt32 GetQuickCreatableFileCount(UInt32* value);
    UInt32 GetApplicationMode(UInt32* value);
    UInt32 SetApplicationMode(UInt32 ignored, UInt32 value);
    UInt32 SetDcfDirectoryName(const char* name);
    UInt32 SetPlusVRMode(UInt32 value);
    UInt32 SetRemainWriteSectors(uintptr_t a, uintptr_t b);
    UInt32 SetVolumeLabel(const char* label);
    UInt32 SetWriteProtect(UInt32 bits);
    UInt32 TruncatePlusVRBupFiles();
    UInt32 WriteUDF102(uintptr_t a);
    UInt32 GetLayerNumber(uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d);
    UInt32 GetSkipErrorInfo(uintptr_t a);
    UInt32 GetVFBackupSizeForCreateVTS(uintptr_t a);
    UInt32 SetVXXParameter(uintptr_t a, uintptr_t b);

    // ---- optical-disc video items (VMG, VTS and their IFO, menu, title and backup items) ----
    // CloseVMG and CloseVTS types: 0 close, 1 forced close, 2 destroy.
    enum VxxCloseType : UInt32 { kVxxClose = 0, kVxxForceClose = 1, kVxxDestroy = 2 };
    UInt32 OpenVMG(UInt32 value, UInt32* handle);
    UInt32 OpenVTS(UInt32 vtsNumber, UInt32 value, UInt32* handle);
    UInt32 CloseVMG(UInt32 handle, UInt32 type);
    UInt32 CloseVTS(UInt32 handle, UInt32 type);
    UInt32 GetVXXLayout(UInt32 handle, dfs_Global::VxxLayout* layout);
    UInt32 OpenVXXItem(UInt32 owner, UInt32 item, UInt32 mode, UInt32* itemHandle);
    UInt32 CloseVXXItem(UInt32 itemHandle, UInt32 force);
    UInt32 RemoveVXXItem(UInt32 owner, UInt32 item);

private:
    template <class Work>
    UInt32 Run(UInt32 funcId, Work work);
    void Register();
    void Unregister();

    // Shared workers, run between Enter and Leave.
    UInt32 ReadVolumeInfo(dfs_Global::VolumeInfo* info);
    UInt32 Walk(char* path, bool force, bool create);
    UInt32 ResolvePath(const char* path, const char** name, char* nameBuffer);
    UInt32 CloseDirStack();
    UInt32 RemoveWorker(const char* name);
    UInt32 RemoveTree(UInt32 dir, bool recursive);
    UInt32 FstatWorker(UInt32 handle, dfs_Global::Status* status);
    UInt32 FileLength(UInt32 handle, UInt64* length);
    UInt32 SeekWorker(UInt32 handle, UInt32 origin, Int64 offset, UInt64* position);
    UInt32 WriteWorker(UInt32 handle, const void* buffer, UInt32 length, UInt32* done, int mode);
    UInt32 RestructureSteps(uintptr_t argument);
    UInt32 CloseOwner(UInt32 funcId, bool vmg, UInt32 handle, UInt32 type);
    void ResetDeviceState();
    void AdoptMount(UInt8 index, void* backEnd, UInt32 root);
    UInt32 TryMount(UInt32 index, void* parameter, bool recovery);
    UInt32 SetStatusFallback(const char* name, UInt8 attributes);
    UInt32 UseTempMemory(UInt8 index, Mem_Allocator** made);
    void DropTempMemory(Mem_Allocator* made);

    dfs_Core* mp_core;
    dfs_IfEntry* mp_entry;
};
