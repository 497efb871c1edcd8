// Fmgr, the file manager: the one way the file server, the DCF file manager, the
// connectivity code and the mode control reach the card file system. Its task,
// tsk_file_mgr (mailbox 3), runs the queued requests one at a time; it owns the current
// drive (drive 1 the Vexa Card slot, drive 2 the SD/MMC slot) and maps every file-system
// result onto its own result family.
//
// Use. Callers write every path with the drive letter "A"; Fmgr puts the letter of the
// drive in use in its place. A queued entry takes its parameter record first, then (where
// it has one) the output of a synchronous call, last the output of the request id of an
// asynchronous call. A null callback in the record makes the call synchronous: the caller
// waits and gets the outputs. A set callback makes it asynchronous: the entry answers
// FMGR_OK at once with the id, and the callback gets an FmgrResult later, in
// tsk_file_mgr. A callback must not wait for another Fmgr request (it runs in the only
// task that serves them). Paths are copied at the call; they hold at most 73 characters.
// Entries marked "direct" below run in the caller's task.
#pragma once

#include <cstdint>

// ---- result codes -------------------------------------------------------------------------------

constexpr int32_t FMGR_OK = 0x1E0000;
constexpr int32_t FMGR_ERR_PARAM = 0x1E0001;       // null record or output, missing callback, bad drive ...
constexpr int32_t FMGR_ERR_CANCELLED = 0x1E0002;
constexpr int32_t FMGR_ERR_MEDIA = 0x1E0003;       // medium access failed
constexpr int32_t FMGR_ERR_NO_MEDIA = 0x1E0004;    // no medium, or the drive is not mounted
constexpr int32_t FMGR_ERR_FULL = 0x1E0005;        // not enough free space
constexpr int32_t FMGR_ERR_STATUS_263 = 0x1E0006;
constexpr int32_t FMGR_ERR_WRITE_PROTECT = 0x1E0007;
constexpr int32_t FMGR_ERR_READ_ONLY = 0x1E0008;
constexpr int32_t FMGR_ERR_FSYS_87 = 0x1E0009;
constexpr int32_t FMGR_ERR_STATUS_261 = 0x1E000A;
constexpr int32_t FMGR_ERR_MOUNTED = 0x1E000B;     // the drive letter is mounted already
constexpr int32_t FMGR_ERR_PATH = 0x1E000C;
constexpr int32_t FMGR_ERR_FAKE = 0x1E000F;
constexpr int32_t FMGR_ERR_FORMAT = 0x1E0010;      // the medium's format is not usable
constexpr int32_t FMGR_ERR_BAD_BLOCKS = 0x1E0012;
constexpr int32_t FMGR_ERR_DENIED = 0x1E0013;
constexpr int32_t FMGR_ERR_HANDLE = 0x1E0014;      // not a handle Fmgr opened
constexpr int32_t FMGR_ERR_INTERNAL = 0x1E0015;

// Codes 3, 4, 6, 7, 8 and 0xA of a request that names a path or a drive carry the drive
// number in bits 12-15 (0x1E1004 is "no medium" on drive 1); those of close, read, write
// and seek do not.
constexpr int32_t FMGR_BASE_CODE(int32_t result) { return result & ~0xF000; }
constexpr int32_t FMGR_DRIVE_OF(int32_t result) { return (result >> 12) & 0xF; }

// ---- records -----------------------------------------------------------------------------------------

constexpr uint8_t FMGR_DRIVE_VX = 1;
constexpr uint8_t FMGR_DRIVE_SD = 2;

// Year 0: no time given.
struct FmgrDateTime {
    uint16_t year;
    uint8_t month, day, hour, minute, second;
};
static_assert(sizeof(FmgrDateTime) == 8, "date and time record layout");

// The completion of a common request. Which values a kind fills: open value1 = handle;
// read value1 = bytes, value2 = buffer; write value1 = bytes; seek value1/value2 = new
// position low/high word; remove all and change attribute of all value1 = count; find
// value1 = entry array, value2 = end flag, count = entries written, sequence = the next
// sequence; status and free space value1 = the caller's record.
struct FmgrResult {
    uint32_t id;
    int32_t result;
    uintptr_t value1;
    uintptr_t value2;
    uint16_t count;
    uint8_t sequence;
};
using FmgrCallback = void (*)(const FmgrResult* result);

// One block of a read-file or write-file request.
struct FmgrBlock {
    void* buffer;
    uint32_t size;
    uint64_t offset;   // file offset, counted from where the request started
};
constexpr uint32_t FMGR_MAX_BLOCKS = 32;

// The completion of a read-file or write-file request: the file handle stays non-zero when
// the file is still open.
struct FmgrFileResult {
    uint32_t id;
    int32_t result;
    uint32_t total;
    uint32_t handle;
    FmgrBlock* blocks;   // read requests; null for writes
};
using FmgrFileCallback = void (*)(const FmgrFileResult* result);

// Open modes: 1, 2, 3, 6 or 30, optionally with FMGR_MODE_STAMPS (write-file: keep the
// existing time stamps when no time is given).
constexpr uint32_t FMGR_MODE_STAMPS = 0x20;

struct FmgrFileReq {
    const char* path;          // used when handle is 0
    FmgrBlock* blocks;
    uint32_t block_count;      // 1..32
    uint32_t close;            // 1: close after the last block
    uint32_t handle;           // an open handle to continue on, or 0
    const FmgrDateTime* datetime;   // write-file only; may be null
    uint32_t mode;
    FmgrFileCallback callback;      // required
};

// Free space of a drive: the cluster size is bytes_per_sector * sectors_per_cluster.
struct FmgrFreeSpace {
    uint32_t total_clusters;
    uint32_t free_clusters;
    uint16_t bytes_per_sector;
    uint16_t sectors_per_cluster;
    uint32_t free_block_clusters;
};
static_assert(sizeof(FmgrFreeSpace) == 16, "free-space record layout");

// Media flags.
constexpr uint32_t FMGR_MEDIA_NONE = 0x001;
constexpr uint32_t FMGR_MEDIA_FAKE = 0x002;
constexpr uint32_t FMGR_MEDIA_BAD_BLOCKS = 0x004;
constexpr uint32_t FMGR_MEDIA_WRITE_PROTECT = 0x008;
constexpr uint32_t FMGR_MEDIA_FORMAT = 0x010;
constexpr uint32_t FMGR_MEDIA_ERROR = 0x020;
constexpr uint32_t FMGR_MEDIA_STATUS_261 = 0x040;
constexpr uint32_t FMGR_MEDIA_STATUS_263 = 0x080;
constexpr uint32_t FMGR_MEDIA_READ_ONLY = 0x200;
constexpr uint32_t FMGR_EXTRA_WIRELESS = 0x2;

struct FmgrMediaInfo {
    uint32_t flags;
    uint32_t type;     // device type code, 0x3FFF unknown, 0xFFFFFFFF no medium
    uint32_t rate;
    uint32_t extra;
};
static_assert(sizeof(FmgrMediaInfo) == 16, "media-information record layout");

struct FmgrDriveState {
    uint32_t state;    // 1 mounted by Fmgr
    char letter;
    FmgrFreeSpace free;
    int32_t result;
};

struct FmgrFindEntry {
    uint32_t size;
    FmgrDateTime datetime;
    char name[13];
    uint8_t attr;
};
static_assert(sizeof(FmgrFindEntry) == 28, "find entry layout");

struct FmgrStatus {
    uint32_t size;
    FmgrDateTime datetime;
    uint8_t attr;
};

// Progress callback of remove all and change attribute of all (as the file system's walk).
using FmgrWalkCallback = int32_t (*)(const char* name, uint8_t attr, void* user);

// The DCF state of a drive as the DCF file manager reports it: the fields named in
// `flags` are taken.
constexpr uint8_t FMGR_DCF_DCIM = 0x01;
constexpr uint8_t FMGR_DCF_MISC = 0x02;
constexpr uint8_t FMGR_DCF_DPOF_SIZE = 0x04;
struct FmgrDcfInfo {
    uint8_t flags;
    uint8_t dcim;        // 1 "/DCIM" is on the card
    uint8_t misc;        // 1 "/MISC" is on the card
    uint32_t dpof_size;  // bytes of "/MISC/AUTPRINT.MRK"
};

// ---- parameter records of the queued entries --------------------------------------------------------

struct FmgrMountParam {
    uint32_t type;     // 1 mount, 2 check the medium only, 4 mount from the stored boot information
    uint8_t drive;
    FmgrCallback callback;
};
struct FmgrUnmountParam {
    uint32_t type;     // 1, 2, 4 or 8
    uint8_t drive;
    FmgrCallback callback;
};
struct FmgrEjectParam {
    uint8_t drive;
    FmgrCallback callback;
};
struct FmgrFreeSpaceParam {
    FmgrFreeSpace* out;
    uint8_t drive;
    FmgrCallback callback;
};
struct FmgrOpenParam {
    const char* path;
    uint32_t mode;
    const FmgrDateTime* datetime;   // may be null
    FmgrCallback callback;
};
struct FmgrCloseParam {
    uint32_t handle;
    FmgrCallback callback;
};
struct FmgrReadParam {
    uint32_t size;
    uint32_t handle;
    void* buffer;
    FmgrCallback callback;
};
struct FmgrWriteParam {
    uint32_t size;
    uint32_t handle;
    const void* buffer;
    FmgrCallback callback;
};
struct FmgrSeekParam {
    int64_t offset;
    uint32_t handle;
    int32_t origin;    // 0 start, 1 current, 2 end
    FmgrCallback callback;
};
struct FmgrPathParam {   // remove, remove directory
    const char* path;
    FmgrCallback callback;
};
struct FmgrRemoveAllParam {
    const char* path;
    FmgrWalkCallback progress;
    FmgrCallback callback;
};
struct FmgrRenameParam {
    const char* path;
    const char* new_name;   // at most 12 characters
    FmgrCallback callback;
};
// Sequence 255 starts a new search; pass back the sequence of the last answer and the
// running total of entries to go on.
struct FmgrFindParam {
    const char* pattern;
    FmgrFindEntry* entries;
    uint8_t sequence;
    uint8_t attr;
    uint16_t max;
    uint16_t returned;
    FmgrCallback callback;
};
struct FmgrFindOut {
    FmgrFindEntry* entries;
    uint8_t end;
    uint16_t count;
    uint8_t sequence;
};
struct FmgrMkdirParam {
    const char* path;
    const FmgrDateTime* datetime;   // not used
    FmgrCallback callback;
};
struct FmgrChmodParam {
    const char* path;
    uint8_t set;       // 1 set the bits, 0 clear them
    uint8_t bits;
    FmgrCallback callback;
};
struct FmgrChmodAllParam {
    const char* path;
    FmgrWalkCallback progress;
    void* argument;
    FmgrCallback callback;
};
struct FmgrStatParam {
    const char* path;
    FmgrStatus* out;
    FmgrCallback callback;
};
struct FmgrFormatParam {
    uint8_t drive;
    uint8_t mode;      // 0 quick, 1 full
    FmgrCallback callback;
};
struct FmgrSpaceReserve {
    uint8_t mask;      // 1 flag 1, 2 flag 2, 4 byte count
    uint8_t flag1;
    uint8_t flag2;
    uint32_t bytes;
};
struct FmgrFormatProgress {
    uint32_t id;
    uint32_t progress;
};

// ---- entry points (numbered as in the call log) ------------------------------------------------------

int32_t Fmgr_Init(int32_t* drive1_flag, int32_t* drive2_flag);                       // 0, direct
int32_t Fmgr_StopDetect();                                                           // 1, direct
int32_t Fmgr_Redetect();                                                             // 2, direct
int32_t Fmgr_Mount(const FmgrMountParam* param, uint32_t* id);                       // 3, async
void Fmgr_MountCurrent(uint32_t ignored, FmgrDriveState* out);                       // 4, sync
int32_t Fmgr_Unmount(const FmgrUnmountParam* param, uint32_t* id);                   // 5, async
int32_t Fmgr_Eject(const FmgrEjectParam* param, uint32_t* id);                       // 6, async
int32_t Fmgr_GetMediaInfo(uint8_t drive, FmgrMediaInfo* out);                        // 7, direct
// Usable clusters of the drive asked (1 or 2; any other value: the current drive), after
// the space reserve.
int32_t Fmgr_GetFreeInfo(uint8_t drive, FmgrFreeSpace* out);                         // 8, direct
int32_t Fmgr_GetDriveInfo(uint8_t drive, FmgrFreeSpace* out);                        // 9, direct
int32_t Fmgr_UpdateFreeSpace(const FmgrFreeSpaceParam* param, uint32_t* id);         // 10, async
int32_t Fmgr_IsAnyMounted(int32_t* out);                                             // 11, direct
int32_t Fmgr_GetMountedDrive(int32_t* out);                                          // 12, direct
int32_t Fmgr_Open(const FmgrOpenParam* param, uint32_t* handle, uint32_t* id);       // 13
int32_t Fmgr_Close(const FmgrCloseParam* param, uint32_t* id);                       // 14
int32_t Fmgr_Read(const FmgrReadParam* param, uint32_t* bytes, uint32_t* id);        // 15
int32_t Fmgr_Write(const FmgrWriteParam* param, uint32_t* bytes, uint32_t* id);      // 16
int32_t Fmgr_Seek(const FmgrSeekParam* param, int64_t* position, uint32_t* id);      // 17
int32_t Fmgr_ReadFileReq(const FmgrFileReq* req, uint32_t* id);                      // 18, async
int32_t Fmgr_WriteFileReq(const FmgrFileReq* req, uint32_t* id);                     // 19, async
int32_t Fmgr_Remove(const FmgrPathParam* param, uint32_t* id);                       // 20
int32_t Fmgr_RemoveAll(const FmgrRemoveAllParam* param, uint32_t* count, uint32_t* id);  // 21
int32_t Fmgr_Rename(const FmgrRenameParam* param, uint32_t* id);                     // 22
int32_t Fmgr_FindEntries(const FmgrFindParam* param, FmgrFindOut* out, uint32_t* id);    // 23
int32_t Fmgr_Mkdir(const FmgrMkdirParam* param, uint32_t* id);                       // 24
int32_t Fmgr_Rmdir(const FmgrPathParam* param, uint32_t* id);                        // 25
int32_t Fmgr_Chmod(const FmgrChmodParam* param, uint32_t* id);                       // 26
int32_t Fmgr_ChmodAll(const FmgrChmodAllParam* param, uint32_t* count, uint32_t* id);    // 27
int32_t Fmgr_Stat(const FmgrStatParam* param, uint32_t* id);                         // 28
int32_t Fmgr_Format(const FmgrFormatParam* param, uint32_t* id);                     // 29
int32_t Fmgr_GetDriveState(uint8_t drive, uint32_t* state, char* letter);            // 30, direct
void Fmgr_CancelFileReq(uint32_t id);                                                // 31, direct
void Fmgr_GetFormatProgress(uint32_t id, FmgrFormatProgress* out);                   // direct
int32_t Fmgr_NoOperation();                                                          // direct
void Fmgr_SetSpaceReserve(const FmgrSpaceReserve* reserve);                          // 34, direct
int32_t Fmgr_GetFreeInfoUpdated(uint8_t drive, FmgrFreeSpace* out);                  // 35, direct
void Fmgr_SetStreamArea(void* address, uint32_t size);                               // direct
int32_t Fmgr_GetLastResult();                                                        // direct
// Writes back the buffers and free-space summary of every mounted drive (power-off: the
// card may leave the slot while the camera is off); the first failure is the result.
int32_t Fmgr_SyncDrives();                                                           // direct
// The DCF state of drive 1 or 2.
int32_t Fmgr_SetDriveInfo(uint8_t drive, const FmgrDcfInfo* info);                   // direct
int32_t Fmgr_GetDcfInfo(uint8_t drive, FmgrDcfInfo* out);                            // direct
// The drive in use: the first mounted drive, else the drive that last got a medium (1 at
// start).
uint8_t Fmgr_GetCurrentDrive();                                                      // direct

// The progress of the running format, in percent.
extern volatile int32_t g_fmgr_format_progress;

// The task.
void tsk_file_mgr();
