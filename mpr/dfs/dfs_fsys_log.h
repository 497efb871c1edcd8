// The FAT back end's way into Fsys: one wrapper per Fsys function, with the FAT access
// log's device code in front. Each writes the call record, the name records of its path
// arguments, calls Fsys, writes the return record and returns the result unchanged. The
// wrappers of Mount, Format, GetFormatTime and DestroyBackup look the code up by device.
#pragma once

#include "fs/fsys/fsys.h"
#include "mpr/utils/mpr_types.h"

class dfs_FsysLog {
public:
    static int32_t Init(UInt8 dev);
    static int32_t Mount(const char* device, uint32_t value, char* letter, const volatile uint32_t* cancel);
    static int32_t Unmount(UInt8 dev, char letter, int32_t type);
    static int32_t GetDriveInfo(UInt8 dev, char letter, FsysDriveInfo* out);
    static int32_t GetDeviceInfo(UInt8 dev, const char* device, FsysDriveInfo* out);
    static int32_t Open(UInt8 dev, const char* path, FsysFileHandle* out, uint32_t flags);
    static int32_t Close(UInt8 dev, FsysFileHandle handle);
    static int32_t Read(UInt8 dev, FsysFileHandle handle, void* buffer, int32_t size);
    static int32_t Write(UInt8 dev, FsysFileHandle handle, const void* data, int32_t size);
    static int32_t WriteAndFlush(UInt8 dev, FsysFileHandle handle, const void* data, int32_t size);
    static int32_t Seek(UInt8 dev, FsysFileHandle handle, int64_t position);
    static int32_t SetFileTime(UInt8 dev, FsysFileHandle handle, const FsysFileTimes* times);
    static int32_t FindFirst(UInt8 dev, const char* pattern, uint8_t attr, FsysFind* find);
    static int32_t FindNext(UInt8 dev, FsysFind* find);
    static int32_t Remove(UInt8 dev, const char* path);
    static int32_t RemoveAll(UInt8 dev, const char* pattern, uint8_t attr, FsysWalkCallback callback, void* user);
    static int32_t Rename(UInt8 dev, const char* path, const char* newName);
    static int32_t Mkdir(UInt8 dev, const char* path);
    static int32_t Rmdir(UInt8 dev, const char* path);
    static int32_t Stat(UInt8 dev, const char* path, FsysStat* out);
    static int32_t Chmod(UInt8 dev, const char* path, uint8_t attr);
    static int32_t ChmodAll(UInt8 dev, const char* pattern, uint8_t attr, FsysWalkCallback callback, void* user);
    static int32_t GetFreeSpace(UInt8 dev, char letter, FsysDevInfo* out);
    static int32_t GetVolumeLabel(UInt8 dev, char letter, char* buffer);
    static int32_t SetVolumeLabel(UInt8 dev, char letter, const char* label);
    static int32_t Divide(UInt8 dev, const char* target, const char* first, const char* second, uint64_t position,
                          uint64_t firstSize);
    static int32_t Move(UInt8 dev, const char* path, const char* destination);
    static int32_t GetEmptyEntries(UInt8 dev, char letter);
    static int32_t Format(const char* device, int32_t mode, const volatile uint32_t* cancel, FsysProgress progress,
                          void* user);
    static int32_t GetFormatTime(const char* device, uint16_t* quick, uint16_t* full);
    static int32_t EnterMovieRec(UInt8 dev, char letter);
    static int32_t ExitMovieRec(UInt8 dev, char letter);
    static void SetStreamArea(UInt8 dev, void* address, uint32_t size);
    static void ClearStreamArea(UInt8 dev);
    static int32_t DestroyBackup(const char* device);
};
