// Fsys: the camera's file-system API over the FAT/exFAT kit. Volumes are named by drive
// letter ("A:\DCIM\100TEST\DSC00001.JPG") or by the device path they were mounted from
// ("/dev/vx/DCIM"); every operation runs under the device lock of its drive and answers 0
// (or a count) or one of the result codes below.
#pragma once

#include <cstdint>

#include "platform/prfile/prfile.h"

// ---- result codes --------------------------------------------------------------------------

constexpr int32_t FSYS_OK = 0;
constexpr int32_t FSYS_ERR_GENERAL = static_cast<int32_t>(0x80000000u);
constexpr int32_t FSYS_ERR_NOT_INIT = static_cast<int32_t>(0x80000010u);
constexpr int32_t FSYS_ERR_NOT_SUPPORTED = static_cast<int32_t>(0x80000011u);
constexpr int32_t FSYS_ERR_ALREADY_INIT = static_cast<int32_t>(0x80000020u);
constexpr int32_t FSYS_ERR_IN_USE = static_cast<int32_t>(0x80000021u);
constexpr int32_t FSYS_ERR_EXISTS = static_cast<int32_t>(0x80000022u);
constexpr int32_t FSYS_ERR_PARAM = static_cast<int32_t>(0x80000030u);
constexpr int32_t FSYS_ERR_NOT_MOUNTED = static_cast<int32_t>(0x80000031u);
constexpr int32_t FSYS_ERR_BAD_HANDLE = static_cast<int32_t>(0x80000032u);
constexpr int32_t FSYS_ERR_ACCESS_MODE = static_cast<int32_t>(0x80000033u);
constexpr int32_t FSYS_ERR_DRIVE = static_cast<int32_t>(0x80000040u);
constexpr int32_t FSYS_ERR_PATH = static_cast<int32_t>(0x80000041u);
constexpr int32_t FSYS_ERR_MOUNT = static_cast<int32_t>(0x80000050u);
constexpr int32_t FSYS_ERR_NOT_FOUND = static_cast<int32_t>(0x80000051u);
constexpr int32_t FSYS_ERR_NO_DRIVE = static_cast<int32_t>(0x80000060u);
constexpr int32_t FSYS_ERR_NO_FILE = static_cast<int32_t>(0x80000061u);
constexpr int32_t FSYS_ERR_FILES_OPEN = static_cast<int32_t>(0x80000080u);
constexpr int32_t FSYS_ERR_DENIED = static_cast<int32_t>(0x80000081u);
constexpr int32_t FSYS_ERR_FULL = static_cast<int32_t>(0x80000082u);
constexpr int32_t FSYS_ERR_SEEK = static_cast<int32_t>(0x80000084u);
constexpr int32_t FSYS_ERR_WRITE_PROTECT = static_cast<int32_t>(0x80000085u);
constexpr int32_t FSYS_ERR_KIT_IO = static_cast<int32_t>(0x80000086u);
constexpr int32_t FSYS_ERR_DEVICE = static_cast<int32_t>(0x80000088u);
constexpr int32_t FSYS_ERR_CANCELLED = static_cast<int32_t>(0x80000089u);
constexpr int32_t FSYS_ERR_NO_BOOTINFO = static_cast<int32_t>(0x80000090u);
constexpr int32_t FSYS_ERR_READ = static_cast<int32_t>(0x80010002u);
constexpr int32_t FSYS_ERR_WRITE = static_cast<int32_t>(0x80010003u);

// ---- records -------------------------------------------------------------------------------

using FsysFileHandle = uint32_t;

// Mount value of Fsys_Mount: bits 24-31 a requested letter, bit 8 GREC (mount from the
// stored boot information, the kit mount deferred).
constexpr uint32_t FSYS_MOUNT_GREC = 0x100;
inline uint32_t FSYS_MOUNT_LETTER(char letter) { return uint32_t(uint8_t(letter)) << 24; }

// Open flags of Fsys_Open: access in bits 0-1, disposition in bits 2-4, 0x20 contiguous.
constexpr uint32_t FSYS_OPEN_READ = 1;
constexpr uint32_t FSYS_OPEN_WRITE = 2;
inline uint32_t FSYS_OPEN_DISP(uint32_t d) { return (d & 7) << 2; }
constexpr uint32_t FSYS_OPEN_CONTIGUOUS = 0x20;

// Device status flags (FsysDriveInfo.status).
constexpr uint16_t FSYS_STAT_WP = 0x0001;
constexpr uint16_t FSYS_STAT_RO = 0x0002;
constexpr uint16_t FSYS_STAT_BBO = 0x0004;
constexpr uint16_t FSYS_STAT_NOM = 0x0040;
constexpr uint16_t FSYS_STAT_FAKE = 0x0080;
constexpr uint16_t FSYS_STAT_STOPPED = 0x0100;

struct FsysDriveInfo {
    uint16_t status;
    uint16_t type;
    uint32_t block_size;
    uint16_t media_class;
    uint8_t id[24];
    uint32_t rate;
    uint8_t zero[16];
};

// The eleven stamp fields: create date, create time, update date, update time, access
// date, create UTC offset, create 10 ms, update UTC offset, update 10 ms, access UTC
// offset, access time.
struct FsysFileTimes {
    uint16_t v[11];
};

struct FsysStat {
    uint64_t size;
    FsysFileTimes times;
    uint8_t attr;
};

struct FsysExtStat {
    uint32_t size;
    uint16_t create_date, create_time, update_date, update_time, access_date;
    uint8_t attr;
    uint8_t zero;
};

struct FsysDrive;

struct FsysFind {
    char name[PF_LFN_MAX + 1];
    uint64_t size;
    uint8_t attr;
    FsysFileTimes times;
    FsysDrive* drive;
    uint32_t mount_count;  // the drive's mount the search was made in
    PF_DTA dta;
};

// Device geometry and free space of a drive (40 bytes; the first 24 are the boot
// information's geometry words).
struct FsysDevInfo {
    uint32_t total_clusters;
    uint32_t free_clusters;
    uint32_t free_block_clusters;   // clusters in wholly free erase blocks
    uint32_t bytes_per_sector;
    uint32_t sectors_per_cluster;
    uint32_t entry_size;            // 32 FAT, 96 exFAT
    uint32_t reserved[4];
};
static_assert(sizeof(FsysDevInfo) == 40, "device information layout");

// Callback of Fsys_RemoveAll / Fsys_ChmodAll.
using FsysWalkCallback = int32_t (*)(const char* name, uint8_t attr, void* user);
// Progress of Fsys_Format: (kind, percent, user).
using FsysProgress = void (*)(int32_t kind, int32_t percent, void* user);

// ---- the date Fsys stamps ----------------------------------------------------------------------

// Where the date of the directory entries and of the kit's clock comes from: the program start
// installs the camera's clock (SYS_RTC_GetFsysDate); a source answers 0 with the local time
// (the kit's clock record: a full year, the hundredths of a second unused), another
// value when it has none, and then the entries carry the earliest date, 1980-01-01 00:00:00.
// Without a source (none installed, or null: a host tool, a test of the file system alone)
// Fsys reads the platform's wall clock, in UTC.
using FsysDateSource = int32_t (*)(PF_SYS_TIME* out);
void Fsys_SetDateSource(FsysDateSource source);

// ---- volume operations ---------------------------------------------------------------------

int32_t Fsys_Init();
// Whether Fsys_Init opens the adjustment tools' channel (its two message queues and the thread
// that serves them): yes, unless a program that serves no adjustment tool turns it off first.
void Fsys_SetAdjustChannel(bool open);
int32_t Fsys_Mount(const char* device_path, uint32_t mount_value, char* out_letter, const volatile uint32_t* cancel);
// Types: 0 normal, 1 forced, 2 nothing, 3 forced without boot-info update.
int32_t Fsys_Unmount(char letter, int32_t type);
uint32_t Fsys_GetMountDrives();
int32_t Fsys_GetDriveInfo(char letter, FsysDriveInfo* out);
int32_t Fsys_GetDeviceInfo(const char* device_path, FsysDriveInfo* out);
char Fsys_GetDriveLetter(const char* device_path);

// ---- files and directories ---------------------------------------------------------------

int32_t Fsys_Open(const char* path, FsysFileHandle* out, uint32_t flags);
int32_t Fsys_Close(FsysFileHandle handle);
int32_t Fsys_Read(FsysFileHandle handle, void* buffer, int32_t size);
int32_t Fsys_Write(FsysFileHandle handle, const void* data, int32_t size);
int32_t Fsys_WriteAndFlush(FsysFileHandle handle, const void* data, int32_t size);
int32_t Fsys_Seek(FsysFileHandle handle, int64_t offset, int32_t origin, int64_t* out_position);
int32_t Fsys_Seek2(FsysFileHandle handle, int64_t offset, int32_t origin, int64_t* out_position);
int32_t Fsys_Seek3(FsysFileHandle handle, int64_t offset, int32_t origin, int64_t* out_position);
int32_t Fsys_SetFileTime(FsysFileHandle handle, const FsysFileTimes* times);
int32_t Fsys_SetFileTime2(FsysFileHandle handle, const FsysFileTimes* times);
int32_t Fsys_Flush(FsysFileHandle handle);
// Writes the volume's buffers and its free-space summary (FAT32 FSInfo) back while it
// stays mounted, so that a card taken out after a power-off is clean; the next change
// marks the summary unknown again. A drive that is not in use, is protected or is gone
// answers 0 and writes nothing.
int32_t Fsys_SyncVolume(char letter);
int32_t Fsys_FindFirst(const char* pattern, uint8_t attr, FsysFind* find);
int32_t Fsys_FindFirst2(const char* pattern, uint8_t attr, FsysFind* find);
int32_t Fsys_FindNext(FsysFind* find);
int32_t Fsys_FindNext2(FsysFind* find);
int32_t Fsys_Remove(const char* path);
int32_t Fsys_RemoveAll(const char* pattern, uint8_t attr, FsysWalkCallback callback, void* user);
int32_t Fsys_Rename(const char* path, const char* new_name);
int32_t Fsys_Mkdir(const char* path);
int32_t Fsys_Rmdir(const char* path);
int32_t Fsys_RmdirRecursive(const char* path);
int32_t Fsys_Chdir(const char* path);
int32_t Fsys_Getwd(char letter, char* buffer);
int32_t Fsys_Stat(const char* path, FsysStat* out);
int32_t Fsys_ExtStat(const char* path, FsysExtStat* out);
int32_t Fsys_Chmod(const char* path, uint8_t attr);
int32_t Fsys_ChmodAll(const char* pattern, uint8_t attr, FsysWalkCallback callback, void* user);
int32_t Fsys_GetFreeSpace(char letter, FsysDevInfo* out);
int32_t Fsys_GetVolumeLabel(char letter, char* buffer);
int32_t Fsys_SetVolumeLabel(char letter, const char* label);
int32_t Fsys_Divide(const char* source, const char* first, const char* second, uint64_t offset, uint64_t lower_bound);
int32_t Fsys_Divide2(const char* source, const char* first, const char* second, uint64_t offset, uint64_t lower_bound);
int32_t Fsys_Move(const char* path, const char* destination);
int32_t Fsys_GetEmptyEntries(char letter);
int32_t Fsys_SetCancelFlag();
int32_t Fsys_ClearCancelFlag();
int32_t Fsys_GetWriteDataInfo();
int32_t Fsys_MovieRecReady();
int32_t Fsys_EnterMovieRec(char letter);
int32_t Fsys_ExitMovieRec(char letter);

// ---- areas, backup, format ---------------------------------------------------------------

// The work area the mode task hands over at start-up (configuration area 3's logical address
// and size); kept for the layers that use it.
void Fsys_SetWorkArea(void* address, uint32_t size);
void Fsys_GetWorkArea(void** address, uint32_t* size);
void Fsys_SetStreamArea(void* address, uint32_t size);
void Fsys_ClearStreamArea(void* stored_address);
int32_t Fsys_StreamArea(void* address, uint32_t size);
void Fsys_SetObexArea(void* address, uint32_t size);
void Fsys_ClearObexArea();
int32_t Fsys_DestroyBackup(const char* device_path);
int32_t Fsys_GetFormatTime(const char* device_path, uint16_t* quick, uint16_t* full);
int32_t Fsys_RemainSet(uint32_t a, uint32_t b);
int32_t Fsys_RemainGet(uint32_t a, uint32_t b);
int32_t Fsys_SetFormatBuffer(uint32_t a, uint32_t b);
int32_t Fsys_ClearFormatBuffer();
// Mode 0 quick, 1 full (partitions filled with 0xFF first).
int32_t Fsys_Format(const char* device_path, const void* traced, int32_t mode, const volatile uint32_t* cancel,
                    FsysProgress progress, void* user);

// ---- services to the media-mount layers ----------------------------------------------------

// One record of the persistent device error history: {device, kind, error, a, b}. The
// media-mount layer below reaches it through the entry Fsys hands down when it prepares the
// log (MediaMount_SetDeviceErrorLog). The adjustment items by set number (fsysDepBackup_Read)
// are the media-mount layer's backup-store glue (fs/mediamount/mediamount.h).
int32_t fsysDep_DeviceErrorLog(const char* device, uint16_t kind, uint16_t error, uint32_t a, uint32_t b);

// ---- media-mount entry points ------------------------------------------------------------

// Mounts / unmounts a card by device name through the slot mount layer (0x1FF / 0x2FF
// when the name has no row or the row no operation).
int32_t fsys_MountDispatch(const char* device);
int32_t fsys_UnmountDispatch(const char* device);

// Trace switches (backup-store item 37): 0x01 entry, 0x02 transfer entry, 0x04 exit,
// 0x08 transfer exit, 0x10 kit wrapper lines.
extern uint16_t g_fsysTrace;
extern uint16_t g_fsysStatus;

// The Fsys debug console of the DFS console's "debug fsys": argument 1 is the command
// ("dfs debug fsys [command...]"); with fewer than two arguments the help text. Always 1.
int32_t Fsys_SetDebug(int32_t argc, char** argv);
// The whole state of Fsys on the standard output: 0, or 0x80000010 before Fsys_Init (only
// the banners and the media-mount dump then).
int32_t fsysDep_DumpInfo();
