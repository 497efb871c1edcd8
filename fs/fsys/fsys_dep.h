// Fsys internals shared by its layers and by the card glue: drive contexts, open-file
// nodes, the device table and device states, the device layer (`fsysDep_*`), the kit
// binding and wrappers (`PrFILE_*`), path building, the format writers and the backup-store
// glue. Callers of the file system use fsys.h only.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "fs/fsys/fsys.h"
#include "fs/mediamount/mediamount.h"
#include "platform/bytes/byte_order.h"
#include "platform/prfile/prfile.h"
#include "platform/sys/sys.h"

struct FsysDrive;
struct FsysFileNode;

// ---- constants -------------------------------------------------------------------------------

constexpr uint8_t FSYS_OP_IDLE = 127;
constexpr int FSYS_DRIVES = 2;
constexpr int FSYS_FILES = 8;
constexpr int FSYS_LOCKS = 4;
constexpr int FSYS_DEVICE_IDS = 45;   // device indexes 0..44 (debug switches, device slots)
constexpr int FSYS_STATES = 16;
constexpr uint32_t FSYS_SECTOR = 512;
constexpr int FSYS_PATH_COPY = 75;    // a path: at most 74 characters and a NUL
constexpr int FSYS_DIRECT_AREAS = 11;

// Drive flags.
constexpr uint16_t FSYS_DRV_MOUNTED = 0x01;
constexpr uint16_t FSYS_DRV_WRITTEN = 0x08;
constexpr uint16_t FSYS_DRV_BACKUP_MARK = 0x10;
constexpr uint16_t FSYS_DRV_DEFERRED = 0x20;

// Node flags.
constexpr uint16_t FSYS_NODE_OPEN = 0x0001;
constexpr uint16_t FSYS_NODE_READ = 0x0002;
constexpr uint16_t FSYS_NODE_WRITE = 0x0004;
constexpr uint16_t FSYS_NODE_TIMES = 0x0008;
constexpr uint16_t FSYS_NODE_CONTIG = 0x4000;
constexpr uint16_t FSYS_NODE_UNFLUSHED = 0x8000;

// Device status flags beyond the public ones.
constexpr uint32_t FSYS_DEV_SELF_FORMAT = 0x10000;     // the fill hook formats the device
constexpr uint32_t FSYS_DEV_PART_MBR = 0x20000;        // each partition carries its own MBR
constexpr uint32_t FSYS_DEV_MBR_NOSIG = 0x40000;       // MBR written without its signature
constexpr uint32_t FSYS_DEV_GEOMETRY = 0x80000;        // cylinders/heads/sectors known
constexpr uint32_t FSYS_DEV_JUMP_EB = 0x100000;        // boot jump EB 00 90
constexpr uint32_t FSYS_DEV_REFUSE_CHANGE = 0x147;     // wp, ro, bbo, nom, stopped
constexpr uint32_t FSYS_DEV_GONE = 0x140;              // nom, stopped

// Backup marks carried by the drive flags.
constexpr uint32_t FSYS_MARK_CHANGE = 11051;   // 0x2B2B
constexpr uint32_t FSYS_MARK_MOUNT = 19789;    // 0x4D4D

// Call codes.
enum FsysCall : uint8_t {
    FSYS_C_INIT = 0, FSYS_C_MOUNT = 1, FSYS_C_UNMOUNT = 2, FSYS_C_GETMOUNTDRIVES = 3, FSYS_C_GETDRIVEINFO = 4,
    FSYS_C_GETDEVICEINFO = 5, FSYS_C_GETDRIVELETTER = 6, FSYS_C_OPEN = 7, FSYS_C_CLOSE = 8, FSYS_C_READ = 9,
    FSYS_C_WRITE = 10, FSYS_C_WRITEFLUSH = 11, FSYS_C_SEEK = 12, FSYS_C_SETFILETIME = 14, FSYS_C_FLUSH = 15,
    FSYS_C_FINDFIRST = 16, FSYS_C_FINDNEXT = 17, FSYS_C_REMOVE = 18, FSYS_C_REMOVEALL = 19, FSYS_C_RENAME = 20,
    FSYS_C_MKDIR = 21, FSYS_C_RMDIR = 22, FSYS_C_CHDIR = 23, FSYS_C_GETWD = 24, FSYS_C_STAT = 25,
    FSYS_C_CHMOD = 26, FSYS_C_CHMODALL = 27, FSYS_C_GETFREESPACE = 28, FSYS_C_GETVOL = 29, FSYS_C_SETVOL = 30,
    FSYS_C_DIVIDE = 31, FSYS_C_MOVE = 32, FSYS_C_GETEMPENT = 33, FSYS_C_FORMAT = 34, FSYS_C_SETCANCEL = 35,
    FSYS_C_CLEARCANCEL = 36, FSYS_C_GETWRITEDATAINFO = 37, FSYS_C_MOVIERECREADY = 38, FSYS_C_ENTERMOVIEREC = 39,
    FSYS_C_EXITMOVIEREC = 40, FSYS_C_EXTSTAT = 42, FSYS_C_DESTROYBACKUP = 43, FSYS_C_MOUNTDETAIL1 = 44,
    FSYS_C_MOUNTDETAIL2 = 45, FSYS_C_SETFORMATBUFFER = 47, FSYS_C_CLEARFORMATBUFFER = 48,
    FSYS_C_CLEARSTREAMAREA = 49, FSYS_C_RMDIRRECURSIVE = 50, FSYS_C_GETFORMATTIME = 64, FSYS_C_REMAINGET = 67,
    FSYS_C_REMAINSET = 68, FSYS_C_INJ_MOUNT = 96, FSYS_C_INJ_READ = 97, FSYS_C_INJ_WRITE = 98,
    FSYS_C_INJ_BBO = 99,
};

// ---- device table and state ---------------------------------------------------------------

// Partition descriptor of the format writers and the fill hook.
struct FsysPartition {
    uint8_t fat_type;     // 12, 16, 32 (255 exFAT in the SD/MMC writer)
    uint32_t spc;
    uint32_t fat_size;
    uint32_t first;
    uint32_t size;
};

struct FsysDeviceStatus {
    uint32_t flags;
    uint16_t type;
    uint8_t part_count;
    const FsysPartition* layout;
    uint32_t block_start;        // sectors
    uint32_t block_size;         // bytes
    uint32_t rate;
    uint32_t page_size;
    uint32_t first_sector;       // default first sector of a new partition
    uint32_t total_sectors;
    uint16_t cylinders, heads, sectors_per_track;
    uint8_t id[24];
    uint8_t capability;
};

struct FsysTimerNode {
    FsysTimerNode* next;         // null: not armed
    FsysTimerNode* prev;
    int32_t ticks;               // relative to the node before
    void (*callback)(FsysTimerNode* node);
    FsysDrive* drive;
};

struct FsysDepDeviceState {
    FsysTimerNode timer;
    uint32_t power_save;
    uint16_t refcount;
    int fd;
    int64_t cur_sector;
    FsysDeviceStatus status;
    uint16_t card_value16;
    uint8_t card_value8;
    // The card glue's medium status {present, snapshot}: detection writes present, an open
    // takes the snapshot, a removal clears both. The snapshot is the wait flag of
    // fsysDep_DeviceWait.
    std::atomic<uint16_t>* card_record;
    // Card fields of the glue: its character device and power pin.
    const char* char_device;
    int32_t power_port;
    int32_t power_pin;
};

struct FsysDepDevice;
using FsysOpenHook = int32_t (*)(const FsysDepDevice* row, FsysDrive* drive, uint32_t mount_value);
// Format-time hook: {quick, full, mount} estimates.
using FsysFormatTimeHook = int32_t (*)(const FsysDepDevice* row, uint32_t out[3]);

struct FsysDepDevice {
    const char* name;
    uint8_t index;
    uint8_t counter;
    uint8_t lock;
    uint32_t cls;
    uint32_t errlog;
    uint8_t partitions;
    FsysDepDeviceState* state;
    FsysOpenHook open;
    FsysFormatTimeHook format_time;
    int32_t (*third)(const FsysDepDevice* row, const uint8_t* record);
};

struct FsysTypeHandler {
    uint32_t cls;
    int32_t (*init)(const FsysTypeHandler* handler);
    void (*dump)();
};

constexpr int FSYS_DEVICE_ROWS = 2;
extern const FsysDepDevice g_fsysDepDevices[FSYS_DEVICE_ROWS];
extern FsysDepDeviceState g_fsysDepStates[FSYS_STATES];

// ---- drive contexts and file nodes ----------------------------------------------------------

// Geometry and placement handed to the set-boot-info hook and answered by the get hook.
struct FsysBootValues {
    FsysDevInfo geometry;
    bool has_geometry;
    uint32_t block_size;
    uint32_t block_start;
    uint8_t partition;
};

struct FsysClstSmall;
struct FsysClstLarge;

struct FsysFileNode {
    FsysFileNode* next;
    uint16_t flags;
    FsysDrive* drive;
    uint32_t handle;
    FsysFileTimes times;
    PF_FILE* file;
    char name[13];
    uint64_t size_at_open;
    char path[FSYS_PATH_COPY + 1];
    FsysClstSmall* small;
    FsysClstLarge* large;
};

constexpr uint16_t FSYS_KIT_PAGES = 128;

struct FsysDrive {
    FsysDrive* next;             // free or mounted list
    uint16_t flags;
    char kit_letter;
    char letter;
    uint32_t block_size;         // adjusted at mount (bytes)
    uint32_t block_start;
    uint8_t boot_partition;
    char mount_path[31];
    uint8_t mount_path_len;
    char cwd[FSYS_PATH_COPY + 1];
    uint16_t cwd_len;
    FsysFileNode* open_list;
    uint8_t cur_op;
    uint8_t partition;
    FsysDeviceStatus* status;
    const volatile uint32_t* cancel;
    FsysProgress progress;
    void* progress_user;
    int32_t pending_error;
    uint32_t write_attr;
    uint32_t mount_value;
    uint32_t mount_count;        // successful mounts of the context; kept over an unmount
    uint8_t* work;
    uint32_t work_len;
    // hooks
    int32_t (*h_close)(FsysDrive*);
    int32_t (*h_read)(FsysDrive*, void* buffer, uint32_t sector, uint32_t count);
    int32_t (*h_write)(FsysDrive*, const void* data, uint32_t sector, uint32_t count);
    int32_t (*h_fill)(FsysDrive*, const FsysPartition* parts, int32_t count_or_mode);
    int32_t (*h_set_partition_offset)(FsysDrive*, const uint8_t* entry);
    int32_t (*h_format_done)(FsysDrive*, const FsysPartition* part);
    int32_t (*h_format_mode)(FsysDrive*, int32_t* mode);
    int32_t (*h_layout)(FsysDrive*, const FsysPartition** layout, int32_t* count);
    int32_t (*h_get_bootinfo)(FsysDrive*, uint32_t mount_value, FsysBootValues* out);
    int32_t (*h_set_bootinfo)(FsysDrive*, const FsysBootValues* info);
    int32_t (*h_backup_mark)(FsysDrive*, uint32_t mark);
    int32_t (*h_flush)(FsysDrive*);
    int32_t (*h_enter_movie)(FsysDrive*);
    int32_t (*h_exit_movie)(FsysDrive*);
    int32_t (*h_status_check)(FsysDrive*);
    void (*h_dump)(FsysDrive*);
    int32_t (*h_media_status)(FsysDrive*);
    const FsysDepDevice* row;
    FsysDepDeviceState* state;
    uint32_t part_offset;
    // kit binding
    PDM_INIT_DISK binding;
    PDM_DISK* disk;
    PDM_PARTITION* part;
    PF_DRV_TBL tbl;
    PF_CACHE_SETTING cache;
    PF_CACHE_PAGE pages[2 * FSYS_KIT_PAGES];
    PF_SECTOR_BUF buffers[2 * FSYS_KIT_PAGES];
    uint16_t upcase[PF_UPCASE_AREA_SIZE / 2];
    PF_CONTEXT ctx;
    PF_VOLUME* vol;
    uint8_t fs_type;
    FsysDevInfo stored_dev;      // geometry and free counts for a deferred mount
    // find cache
    char find_path[FSYS_PATH_COPY + 1];
    uint8_t find_attr;
    PF_DTA find_dta;
};

// ---- the Fsys block ---------------------------------------------------------------------------

struct FsysDirectArea {
    FsysDirectArea* next;
    FsysDirectArea* prev;
    uintptr_t start;
    uint32_t size;
};

struct FsysBlock {
    FsysDrive* letter_slots[26];
    FsysDrive* device_slots[FSYS_DEVICE_IDS];
    FsysDrive drives[FSYS_DRIVES];
    FsysFileNode nodes[FSYS_FILES];
    PF_FILE files[FSYS_FILES];
    PF_VOLUME_SET volume_area;
    uint32_t handle_seq;
    uint32_t default_cancel;
    uint32_t letter_mask;
    uint32_t debug_switch[FSYS_DEVICE_IDS];
    FsysDrive* free_drives;
    FsysDrive* mounted_drives;
    FsysFileNode* free_nodes;
    // buffer description of the device layer
    uint8_t* work_base;
    uint32_t work_size;
    uint32_t drive_work_size;
    uint32_t direct_flag;        // 0x10000 when unbuffered transfer is enabled
    uint8_t* mapped_base;
    uint32_t mapped_size;
    uint32_t dep_switch;         // backup item 38
};
extern FsysBlock g_fsys;
extern const char g_fsysVersion[20];
extern PF_CONTEXT* gp_fsys_ctx[5];

// ---- logs and traces (fsys_api.cpp) --------------------------------------------------------------

void fsys_Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The kit's traces (trace bit 0x10), tagged "[PF] " (fsys_kit.cpp).
void fsys_KitTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void fsys_CallLog(uint8_t code, uint8_t arg);
void fsys_ErrorLog(uint8_t code, int32_t result);
uint8_t fsys_DriveNumberOf(const char* path);
// A device-error record of the device layer (kind, values) and a kit-error record.
void fsysDep_DeviceErrorRecord(FsysDrive* drive, uint8_t kind, const uint32_t* values, int n);
void fsysDep_KitErrorRecord(FsysDrive* drive, uint8_t statement, int32_t kit_error);

// ---- device layer (fsys_dep.cpp) -----------------------------------------------------------------

int32_t fsysDep_Init();
int32_t fsysDep_LookupDevice(const char* path, int what);
int32_t fsysDep_GetDeviceIndex(const char* path);
int32_t fsysDep_GetDeviceLockNo(const char* path);
const FsysDepDevice* fsysDep_FindDevice(const char* name, uint8_t* partition);
uint16_t fsysDep_GetDeviceId(const char* name);
void fsysDep_LockDevice(int n);
void fsysDep_UnlockDevice(int n);
// The debug console's view of the locks: held or not, and the lock object's bytes.
bool fsysDep_IsDeviceLocked(int n);
const void* fsysDep_DeviceLockObject(int n, size_t* size);
bool fsysDep_IsTimerListLocked();
// The information dumps (fsys_debug.cpp).
void fsysDep_DumpDrives();
void fsysDep_DumpOpenFiles(const FsysDrive* drive);
void fsysDep_DumpAccessLog();
void fsysDep_DumpLogArea(const char* name, int32_t area);
int fsysDep_GetCurrentLock();
void fsysDep_SetLockContext(PF_CONTEXT* ctx);
void fsysDep_LockMount();
void fsysDep_UnlockMount();
int32_t fsysDep_OpenDevice(const char* path, uint32_t mount_value, FsysDrive* drive);
int32_t fsysDep_CloseDevice(FsysDrive* drive);
int32_t fsysDep_ReadSectors(FsysDrive* drive, void* buffer, uint32_t sector, uint32_t count);
int32_t fsysDep_WriteSectors(FsysDrive* drive, const void* data, uint32_t sector, uint32_t count);
int32_t fsysDep_FillSectors(FsysDrive* drive, const FsysPartition* parts, int32_t n);
int32_t fsysDep_SetPartitionOffset(FsysDrive* drive, const uint8_t* entry);
int32_t fsysDep_FlushDevice(FsysDrive* drive);
bool fsysDep_IsDirectBuffer(const void* address, uint32_t length);
int32_t fsysDep_SetErrGen(int n, uint32_t device_index, uint32_t first, uint32_t count, uint32_t flags);
uint32_t fsysDep_GetErrGen(uint32_t device_index, uint32_t sector, uint32_t count);
int32_t fsysDep_ErrLogInit();
// The device error log as before a power-on's init, for a machine whose media-mount log went
// with it: nothing is recorded into the log area it had until the next init finds the new one.
void fsysDep_ErrLogTerm();
int32_t fsysDep_GetBootInfo(FsysDrive* drive, uint32_t mount_value, FsysBootValues* out);
int32_t fsysDep_SetBootInfo(FsysDrive* drive, const FsysBootValues* info);
int32_t fsysDep_SetBackupMark(FsysDrive* drive, uint32_t mark);
bool fsysDep_BootInfoOwner(const FsysDepDevice* row);
int32_t fsysDep_DeviceWait(FsysDrive* drive, uint32_t milliseconds);
void fsysDep_GetFatTime(uint16_t* date, uint16_t* time);
void fsysDep_GetKitTime(PF_SYS_TIME* out);
// Timer list (90-millisecond ticks).
int32_t fsysDep_TimerInit();
void fsysDep_TimerStart(FsysTimerNode* node, int32_t ticks, void (*callback)(FsysTimerNode*), FsysDrive* drive);
void fsysDep_TimerStop(FsysTimerNode* node);
void fsysDep_TimerUnlink(FsysTimerNode* node);
// Direct-transfer areas (fsys_area.cpp).
extern FsysDirectArea m_directBufferMPR[FSYS_DIRECT_AREAS];
// The direct-transfer areas and the timer list as a power-on finds them (no area stored, the
// stream list not yet laid out, the rotating pair at its first, no timer thread), for a
// machine whose memory and threads went with it.
void fsys_AreasEnd();

// ---- porting layer (fsys_port.cpp) -----------------------------------------------------------------

struct FsysPortTaskDesc {
    uint32_t flags;
    void* argument;
    void* (*entry)(void*);
};
int32_t fsysPort_TaskCreate(const FsysPortTaskDesc* desc);
int32_t fsysPort_TaskDelete(int32_t slot);
int32_t fsysPort_TaskDeleteSelf();
int32_t fsysPort_TaskGetId(int32_t* out);
int32_t fsysPort_TaskSleep();
int32_t fsysPort_TaskWake(int32_t slot);
int32_t fsysPort_SemCreate(const uint32_t desc[2]);
int32_t fsysPort_SemDelete(int32_t id);
int32_t fsysPort_SemWait(int32_t id);
int32_t fsysPort_SemPost(int32_t id);
int32_t fsysPort_PipeCreate();
int32_t fsysPort_PipeDelete(int32_t id);
int32_t fsysPort_PipeReceive(int32_t id, uint32_t* out);
int32_t fsysPort_PipeSend(int32_t id, uint32_t message);
int32_t fsysPort_Sleep(uint32_t milliseconds);
int32_t fsysPort_Unsupported();
int32_t fsysPort_Nop();
PF_CONTEXT* fsysPort_CurrentContext();
int32_t fsys_FreeUnitSearch(PF_VOLUME* vol, uint32_t first, uint32_t last, uint32_t wanted, int32_t mode,
                            uint32_t* out_first, uint32_t* out_last);
int32_t fsys_MediaMountLogStart();

// ---- kit binding and wrappers (fsys_kit.cpp, fsys_wrap.cpp) -------------------------------------------

void PrFILE_SetupDrive(FsysDrive* drive, int n);
int32_t PrFILE_Init();
int32_t PrFILE_Attach(FsysDrive** drives);
int32_t PrFILE_Mount(FsysDrive* drive);
int32_t PrFILE_MountResume(FsysDrive* drive);
int32_t PrFILE_Unmount(FsysDrive* drive);
int32_t PrFILE_getdev(FsysDrive* drive, FsysDevInfo* out);
int32_t PrFILE_getdev_without_lock(FsysDrive* drive, FsysDevInfo* out);
uint8_t fsys_StoredFsType(const FsysDevInfo* dev);

int32_t PrFILE_fopen(FsysDrive* drive, const char* path, const char* mode, FsysFileNode* node);
int32_t PrFILE_create(FsysDrive* drive, const char* path, int32_t mode, FsysFileNode* node);
int32_t PrFILE_fclose(FsysFileNode* node);
int32_t PrFILE_fread(FsysFileNode* node, void* buffer, uint32_t size);
int32_t PrFILE_fwrite(FsysFileNode* node, const void* data, uint32_t size, int flush);
int32_t PrFILE_fseek(FsysDrive* drive, FsysFileNode* node, int64_t offset, int32_t origin);
int32_t PrFILE_fgetpos(FsysDrive* drive, FsysFileNode* node, int64_t* out);
int32_t PrFILE_fsync(FsysDrive* drive, FsysFileNode* node);
int32_t PrFILE_fsfirst(FsysDrive* drive, const char* pattern, uint8_t attr, FsysFind* find);
int32_t PrFILE_fsnext(FsysDrive* drive, FsysFind* find);
int32_t PrFILE_fsexec_remove(FsysDrive* drive, FsysFind* find);
int32_t PrFILE_fsexec_chmod(FsysDrive* drive, FsysFind* find, uint8_t attr);
int32_t PrFILE_fsexec_chdmod(FsysDrive* drive, FsysFind* find, uint8_t attr);
int32_t PrFILE_fsexec_flash(FsysDrive* drive);
int32_t PrFILE_remove(FsysDrive* drive, const char* path);
int32_t PrFILE_rename(FsysDrive* drive, const char* path, const char* new_name);
int32_t PrFILE_move(FsysDrive* drive, const char* path, const char* destination);
int32_t PrFILE_mkdir(FsysDrive* drive, const char* path);
int32_t PrFILE_rmdir(FsysDrive* drive, const char* path);
int32_t PrFILE_deletedir(FsysDrive* drive, const char* path);
int32_t PrFILE_fstat(FsysDrive* drive, const char* path, FsysStat* out);
int32_t PrFILE_extfstat(FsysDrive* drive, const char* path, FsysExtStat* out);
int32_t PrFILE_chmod(FsysDrive* drive, const char* path, uint8_t attr);
int32_t PrFILE_setvol(FsysDrive* drive, const char* label);
int32_t PrFILE_getvol(FsysDrive* drive, char* label);
int32_t PrFILE_getempent(FsysDrive* drive);
int32_t PrFILE_fdivide(FsysDrive* drive, const char* source, uint64_t offset, const char* first, const char* second,
                       uint64_t lower_bound);
void fsys_FindCacheInvalidate(FsysDrive* drive);

// ---- cluster-link lists and recovery (fsys_clst.cpp) -----------------------------------------------------

constexpr int FSYS_CLST_SMALL_POOL = 8;
constexpr int FSYS_CLST_LARGE_POOL = 3;
constexpr uint32_t FSYS_CLST_SMALL_ENTRIES = 128;
constexpr uint32_t FSYS_CLST_LARGE_ENTRIES = 4096;
constexpr uint64_t FSYS_CLST_LARGE_FILE = 0x8000000;

struct FsysClstSmall {
    PF_SFD* owner;
    uint32_t use;
    uint16_t interval;
    uint32_t entries[FSYS_CLST_SMALL_ENTRIES];
};
struct FsysClstLarge {
    PF_SFD* owner;
    uint32_t use;
    uint16_t interval;
    uint32_t entries[FSYS_CLST_LARGE_ENTRIES];
};
extern FsysClstSmall g_fsysClstSmall[FSYS_CLST_SMALL_POOL];
extern FsysClstLarge g_fsysClstLarge[FSYS_CLST_LARGE_POOL];
int32_t fsys_ClstTake(FsysDrive* drive, FsysFileNode* node);
int32_t fsys_ClstRelease(FsysDrive* drive, FsysFileNode* node);
// Every list free, as a power-on finds them (the files that held them went with the block).
void fsys_ClstReset();
void RecoverySeekPoint(FsysFileNode* node, int64_t position);

// ---- path names (fsys_path.cpp) ----------------------------------------------------------------------

struct FsysPath {
    uint16_t length;
    uint8_t wildcard;
    char* last;
    char text[FSYS_PATH_COPY];
};
extern const uint8_t g_fsysCharConv[256];
int fsys_BuildPath(const FsysDrive* drive, const char* path, FsysPath* out);
int fsys_IsCurrentDir(const FsysPath* path, const FsysDrive* drive);
// Whether a name read from a card is a short name the path rules accept.
bool fsys_NameIsValid(const char* name);

// ---- format writers (fsys_format.cpp, fsys_nandcore.cpp) -----------------------------------------------

void fsys_FatGeometry(uint32_t first, uint32_t size, FsysPartition* out);
void fsys_MakeBootSector(uint32_t status, const FsysPartition* p, uint8_t out[512]);
// The FAT-size fields, the extended block, label, type text and signature of a boot sector.
void fsys_BootSectorTail(uint8_t* out, uint8_t fat_type, uint32_t fat_size);
void fsys_MakeFsInfo(uint8_t out[512]);
// The first sector of a FAT: the media entry, the end-of-chain entries (FAT32: and the root's).
void fsys_FirstFatSector(uint8_t fat_type, uint8_t out[512]);
void fsys_MakePartitionEntry(uint32_t status, const FsysPartition* p, uint8_t out[16]);
void fsys_MakeMbr(uint32_t status, const FsysPartition* parts, int n, uint8_t out[512]);
uint32_t fsys_SystemAreaSize(const FsysPartition* parts, int n);
int32_t fsys_FormatMedia(FsysDrive* drive, FsysDeviceStatus* status, const FsysPartition* parts, int n, int32_t mode);
int32_t fsys_ReformatMedia(FsysDrive* drive, FsysDeviceStatus* status, const FsysPartition* parts, int n, int32_t mode);
// The MBR entry of the drive's partition in a sector, or null.
const uint8_t* fsys_LookupMbrEntry(const uint8_t* sector, const FsysDrive* drive);

// SD/MMC layout: media information and partition request (answered by the SD/MMC glue).
struct FsysMediaInfo {
    uint32_t block_start;
    uint32_t total_sectors;
    uint32_t block_unit;
};
struct FsysPartRequest {
    struct {
        uint32_t start;
        uint32_t size;
        uint32_t flags;
    } entry[4];
    uint32_t extra_offset;
    uint32_t required;
    uint32_t computed;
};
struct FsysNandPartInfo {
    uint8_t type;         // 12, 16, 32, 255 exFAT
    uint32_t spc;
    uint32_t fat_sectors;
    uint32_t start;       // volume start (absolute)
    uint32_t total;       // volume sectors
    uint32_t part_start;  // partition start
    uint32_t part_size;
    uint32_t pbr_offset;
    uint32_t reserved;
    uint32_t boundary;
};
extern uint32_t g_fsysNandFormatOverride;   // debug override of the first entry's type and cluster bits
extern uint32_t g_fsysDependTrace;

// ---- adjustment commands (fsys_adjcmd.cpp) -----------------------------------------------------------

// The console's media names ("hdd" 0, "vxb" 1, "vx" 2, "onand" 3, "mmc" 4, "ssd" 5) and format
// modes ("quick" 0, "full" 1); -1 for another name.
int32_t fsys_AdjMediaType(const char* name);
int32_t fsys_AdjFormatMode(const char* name);
// Formats the card of a media type (types 2 "/dev/vx" and 6 "/dev/mmca" have one; another
// answers 0x80000011): powered up when needed (a failure answers 0x80010000), unmounted for the
// format and mounted again on its letter when it was mounted, powered down again when it was
// powered up here; the format's result.
int32_t fsys_AdjFormat(int32_t type, int32_t mode);
// The media check of a media type's card: powered up and mounted when needed, sectors 16-47
// of its drive read, written with a pattern, read back and compared, then written back (not
// written while the write-protect switch is on), and put back as it was found; 0 when every
// step passed, 0x80000000 for a difference, else the failing step's result.
int32_t fsys_AdjMediaCheck(int32_t type);
// The write-protect switch of a media type: its level, -1 when it cannot be read, -2 for a
// type without a switch (only type 6 has one, GPIO port 3 pin 20).
int32_t fsys_AdjWpGpio(int32_t type);
// One request of the adjustment queue: its command and the parameters p1-p4 its text holds
// (a short text leaves the others absent); `valid` false for a text of fewer than 2 bytes.
struct FsysAdjRequest {
    bool valid = false;
    uint16_t command = 0;
    int16_t p[4] = {};
    bool present[4] = {};
};
FsysAdjRequest fsys_AdjParse(const uint8_t* text, size_t size);
// The reply text of a request: the command, then its result or data (commands 1, 2, 6, 7, 9,
// 10 and unknown ones a 32-bit result; 8 and 11 the JET status's two halves; 5 the media
// information).
std::vector<uint8_t> fsys_AdjServe(const FsysAdjRequest& request);
// After command 10's reply: p2 seconds, JET set with p1, p3 seconds, JET status (kept for
// command 11), p4 seconds, the JET request.
void fsys_AdjJetSequence(const FsysAdjRequest& request);
// The command thread: requests on the queue of key 0x11010001, replies (type 1) on 0x11010002,
// both of this camera instance (posix::instance_key) and owner-only; 0, or 0x80000088 when a
// queue or the thread cannot be had. Stop removes the queues, which ends the thread.
int32_t fsys_AdjCmdStart();
void fsys_AdjCmdStop();
// After its machine's end (the thread parked with it): the queues go, and the next start
// makes the thread and its queues anew.
void fsys_AdjCmdEnd();
// Fsys_SetAdjustChannel's choice (true unless turned off).
bool fsys_AdjChannelWanted();
int32_t fsysNand_Format(FsysDrive* drive, FsysDeviceStatus* status, int32_t full);
int32_t fsysNand_PartitionParameter(const FsysMediaInfo* media, FsysPartRequest* req, uint32_t* bounds);
int32_t fsysNand_Placement(const FsysMediaInfo* media, const FsysPartRequest* req, int index, uint32_t part_start,
                           uint32_t part_size, FsysNandPartInfo* out);
uint32_t fsysNand_BoundaryUnit(uint32_t total);
// The optional write function of the full format: whole erase blocks [first, first +
// count) of the device in units of `unit` sectors; it adds what it did to *counter and
// reports progress against `total` itself.
using FsysNandBlockFill = int32_t (*)(FsysDrive* drive, uint32_t first, uint32_t count, uint32_t unit, uint64_t* counter,
                                      uint64_t total);
int32_t fsysNand_FullFormat(FsysDrive* drive, const FsysNandPartInfo* parts, int n, const FsysMediaInfo* media,
                            FsysNandBlockFill fill = nullptr);

// ---- the device halves of the card glue (fs/cardglue) ----------------------------------------------------

int32_t fsysDep_OpenVX(const FsysDepDevice* row, FsysDrive* drive, uint32_t mount_value);
int32_t fsysDep_GetFormatTimeVX(const FsysDepDevice* row, uint32_t out[3]);
int32_t fsysDep_RemainSetVX(const FsysDepDevice* row, const uint8_t* record);
int32_t fsysDepMmcp_Open(const FsysDepDevice* row, FsysDrive* drive, uint32_t mount_value);
int32_t fsysDepMmcp_GetFormatTime(const FsysDepDevice* row, uint32_t out[3]);
int32_t fsysDepMmcp_GetMediaInfo(const char* name, FsysMediaInfo* out);
int32_t fsysDepMmcp_GetPartitionRequest(const char* name, FsysPartRequest* out);
// The full format of the SD/MMC writer: the partitions' whole erase blocks are erased in
// the driver, their heads and tails filled through the drive's write hook.
int32_t fsysDepMmcp_FullFormat(FsysDrive* drive, const FsysNandPartInfo* parts, int n, const FsysMediaInfo* media);
extern const FsysTypeHandler* const g_fsysTypeHandlers[];
