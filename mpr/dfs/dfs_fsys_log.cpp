#include "mpr/dfs/dfs_fsys_log.h"

#include <initializer_list>

#include "mpr/dfs/dfs_fat_log.h"

namespace {

enum FsysLogId : UInt8 {
    kLogInit = 0, kLogMount = 1, kLogUnmount = 2, kLogGetDriveInfo = 4, kLogGetDeviceInfo = 5, kLogOpen = 7,
    kLogClose = 8, kLogRead = 9, kLogWrite = 10, kLogWriteAndFlush = 11, kLogSeek = 12, kLogSetFileTime = 14,
    kLogFindFirst = 16, kLogFindNext = 17, kLogRemove = 18, kLogRemoveAll = 19, kLogRename = 20, kLogMkdir = 21,
    kLogRmdir = 22, kLogStat = 25, kLogChmod = 27, kLogChmodAll = 28, kLogGetFreeSpace = 29,
    kLogGetVolumeLabel = 30, kLogSetVolumeLabel = 31, kLogDivide = 32, kLogMove = 33, kLogGetEmptyEntries = 34,
    kLogFormat = 35, kLogEnterMovieRec = 40, kLogExitMovieRec = 41, kLogGetFormatTime = 43, kLogSetStreamArea = 44,
    kLogDestroyBackup = 49, kLogClearStreamArea = 50,
};

template <class Call>
int32_t fsys_logged(UInt8 dev, UInt8 id, std::initializer_list<const char*> names, Call call) {
    dfs_FatLog::LogFsysCall(dev, id, 0);
    for (const char* name : names) dfs_FatLog::LogName(dev, name);
    int32_t r = call();
    dfs_FatLog::LogFsysReturn(dev, id, static_cast<UInt32>(r));
    return r;
}

}  // namespace

int32_t dfs_FsysLog::Init(UInt8 dev) { return fsys_logged(dev, kLogInit, {}, [] { return Fsys_Init(); }); }

int32_t dfs_FsysLog::Mount(const char* device, uint32_t value, char* letter, const volatile uint32_t* cancel) {
    return fsys_logged(dfs_FatLog::GetDeviceCode(device), kLogMount, {},
                       [&] { return Fsys_Mount(device, value, letter, cancel); });
}
int32_t dfs_FsysLog::Unmount(UInt8 dev, char letter, int32_t type) {
    return fsys_logged(dev, kLogUnmount, {}, [&] { return Fsys_Unmount(letter, type); });
}
int32_t dfs_FsysLog::GetDriveInfo(UInt8 dev, char letter, FsysDriveInfo* out) {
    return fsys_logged(dev, kLogGetDriveInfo, {}, [&] { return Fsys_GetDriveInfo(letter, out); });
}
int32_t dfs_FsysLog::GetDeviceInfo(UInt8 dev, const char* device, FsysDriveInfo* out) {
    return fsys_logged(dev, kLogGetDeviceInfo, {}, [&] { return Fsys_GetDeviceInfo(device, out); });
}
int32_t dfs_FsysLog::Open(UInt8 dev, const char* path, FsysFileHandle* out, uint32_t flags) {
    return fsys_logged(dev, kLogOpen, {path}, [&] { return Fsys_Open(path, out, flags); });
}
int32_t dfs_FsysLog::Close(UInt8 dev, FsysFileHandle handle) {
    return fsys_logged(dev, kLogClose, {}, [&] { return Fsys_Close(handle); });
}
int32_t dfs_FsysLog::Read(UInt8 dev, FsysFileHandle handle, void* buffer, int32_t size) {
    return fsys_logged(dev, kLogRead, {}, [&] { return Fsys_Read(handle, buffer, size); });
}
int32_t dfs_FsysLog::Write(UInt8 dev, FsysFileHandle handle, const void* data, int32_t size) {
    return fsys_logged(dev, kLogWrite, {}, [&] { return Fsys_Write(handle, data, size); });
}
int32_t dfs_FsysLog::WriteAndFlush(UInt8 dev, FsysFileHandle handle, const void* data, int32_t size) {
    return fsys_logged(dev, kLogWriteAndFlush, {}, [&] { return Fsys_WriteAndFlush(handle, data, size); });
}
int32_t dfs_FsysLog::Seek(UInt8 dev, FsysFileHandle handle, int64_t position) {
    return fsys_logged(dev, kLogSeek, {}, [&] { return Fsys_Seek(handle, position, 0, nullptr); });
}
int32_t dfs_FsysLog::SetFileTime(UInt8 dev, FsysFileHandle handle, const FsysFileTimes* times) {
    return fsys_logged(dev, kLogSetFileTime, {}, [&] { return Fsys_SetFileTime(handle, times); });
}
int32_t dfs_FsysLog::FindFirst(UInt8 dev, const char* pattern, uint8_t attr, FsysFind* find) {
    return fsys_logged(dev, kLogFindFirst, {pattern}, [&] { return Fsys_FindFirst(pattern, attr, find); });
}
int32_t dfs_FsysLog::FindNext(UInt8 dev, FsysFind* find) {
    return fsys_logged(dev, kLogFindNext, {}, [&] { return Fsys_FindNext(find); });
}
int32_t dfs_FsysLog::Remove(UInt8 dev, const char* path) {
    return fsys_logged(dev, kLogRemove, {path}, [&] { return Fsys_Remove(path); });
}
int32_t dfs_FsysLog::RemoveAll(UInt8 dev, const char* pattern, uint8_t attr, FsysWalkCallback callback, void* user) {
    return fsys_logged(dev, kLogRemoveAll, {pattern}, [&] { return Fsys_RemoveAll(pattern, attr, callback, user); });
}
int32_t dfs_FsysLog::Rename(UInt8 dev, const char* path, const char* newName) {
    return fsys_logged(dev, kLogRename, {path, newName}, [&] { return Fsys_Rename(path, newName); });
}
int32_t dfs_FsysLog::Mkdir(UInt8 dev, const char* path) {
    return fsys_logged(dev, kLogMkdir, {path}, [&] { return Fsys_Mkdir(path); });
}
int32_t dfs_FsysLog::Rmdir(UInt8 dev, const char* path) {
    return fsys_logged(dev, kLogRmdir, {path}, [&] { return Fsys_Rmdir(path); });
}
int32_t dfs_FsysLog::Stat(UInt8 dev, const char* path, FsysStat* out) {
    return fsys_logged(dev, kLogStat, {path}, [&] { return Fsys_Stat(path, out); });
}
int32_t dfs_FsysLog::Chmod(UInt8 dev, const char* path, uint8_t attr) {
    return fsys_logged(dev, kLogChmod, {path}, [&] { return Fsys_Chmod(path, attr); });
}
int32_t dfs_FsysLog::ChmodAll(UInt8 dev, const char* pattern, uint8_t attr, FsysWalkCallback callback, void* user) {
    return fsys_logged(dev, kLogChmodAll, {pattern}, [&] { return Fsys_ChmodAll(pattern, attr, callback, user); });
}
int32_t dfs_FsysLog::GetFreeSpace(UInt8 dev, char letter, FsysDevInfo* out) {
    return fsys_logged(dev, kLogGetFreeSpace, {}, [&] { return Fsys_GetFreeSpace(letter, out); });
}
int32_t dfs_FsysLog::GetVolumeLabel(UInt8 dev, char letter, char* buffer) {
    return fsys_logged(dev, kLogGetVolumeLabel, {}, [&] { return Fsys_GetVolumeLabel(letter, buffer); });
}
int32_t dfs_FsysLog::SetVolumeLabel(UInt8 dev, char letter, const char* label) {
    return fsys_logged(dev, kLogSetVolumeLabel, {}, [&] { return Fsys_SetVolumeLabel(letter, label); });
}
int32_t dfs_FsysLog::Divide(UInt8 dev, const char* target, const char* first, const char* second, uint64_t position,
                            uint64_t firstSize) {
    return fsys_logged(dev, kLogDivide, {target, first, second},
                       [&] { return Fsys_Divide(target, first, second, position, firstSize); });
}
int32_t dfs_FsysLog::Move(UInt8 dev, const char* path, const char* destination) {
    return fsys_logged(dev, kLogMove, {path, destination}, [&] { return Fsys_Move(path, destination); });
}
int32_t dfs_FsysLog::GetEmptyEntries(UInt8 dev, char letter) {
    return fsys_logged(dev, kLogGetEmptyEntries, {}, [&] { return Fsys_GetEmptyEntries(letter); });
}
int32_t dfs_FsysLog::Format(const char* device, int32_t mode, const volatile uint32_t* cancel, FsysProgress progress,
                            void* user) {
    return fsys_logged(dfs_FatLog::GetDeviceCode(device), kLogFormat, {},
                       [&] { return Fsys_Format(device, nullptr, mode, cancel, progress, user); });
}
int32_t dfs_FsysLog::GetFormatTime(const char* device, uint16_t* quick, uint16_t* full) {
    return fsys_logged(dfs_FatLog::GetDeviceCode(device), kLogGetFormatTime, {},
                       [&] { return Fsys_GetFormatTime(device, quick, full); });
}
int32_t dfs_FsysLog::EnterMovieRec(UInt8 dev, char letter) {
    return fsys_logged(dev, kLogEnterMovieRec, {}, [&] { return Fsys_EnterMovieRec(letter); });
}
int32_t dfs_FsysLog::ExitMovieRec(UInt8 dev, char letter) {
    return fsys_logged(dev, kLogExitMovieRec, {}, [&] { return Fsys_ExitMovieRec(letter); });
}
void dfs_FsysLog::SetStreamArea(UInt8 dev, void* address, uint32_t size) {
    fsys_logged(dev, kLogSetStreamArea, {}, [&] {
        Fsys_SetStreamArea(address, size);
        return 0;
    });
}
void dfs_FsysLog::ClearStreamArea(UInt8 dev) {
    fsys_logged(dev, kLogClearStreamArea, {}, [&] {
        Fsys_ClearStreamArea(nullptr);
        return 0;
    });
}
int32_t dfs_FsysLog::DestroyBackup(const char* device) {
    return fsys_logged(dfs_FatLog::GetDeviceCode(device), kLogDestroyBackup, {},
                       [&] { return Fsys_DestroyBackup(device); });
}
