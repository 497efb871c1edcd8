// The device layer: the device table and states, the device locks, sector transfers to and
// from the card nodes (directly or through the work buffer), cancel, error injection, the
// error records, the persistent device error log, the stored boot information and the
// start-up of it all.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "fs/fsys/fsys_dep.h"
#include "fs/mediamount/mediamount.h"
#include "platform/bytes/byte_order.h"
#include "platform/posix/posix.h"

// State shared by the routines below. fsysDep_Init fills in the work buffer and the direct flag,
// and the transfers then rely on both to choose between handing the caller's memory to the kernel
// and copying through drive->work.
FsysBlock g_fsys;
PF_CONTEXT* gp_fsys_ctx[5];
uint16_t g_fsysTrace = 0;
uint16_t g_fsysStatus = 0;

FsysDepDeviceState g_fsysDepStates[FSYS_STATES];

// One row per physical device. A row points at its own state entry, so drives opened on different
// partitions of one card share the descriptor, the file position and the reference count.
const FsysDepDevice g_fsysDepDevices[FSYS_DEVICE_ROWS] = {
    {"/dev/vx", 0, 0, 0, 0x8000, 0, 1, &g_fsysDepStates[0], fsysDep_OpenVX, fsysDep_GetFormatTimeVX, fsysDep_RemainSetVX},
    {"/dev/mmca", 19, 7, 0, 0x0400, 1, 1, &g_fsysDepStates[1], fsysDepMmcp_Open, fsysDepMmcp_GetFormatTime, nullptr},
};

namespace {

constexpr int32_t kWorkAlign = 4096;

// A mutex that also remembers its holder, so a thread can find which device lock it has without
// being told the number. The owner means something only while owned is true.
struct DeviceLock {
    sys::Mutex mutex;
    pthread_t owner;
    bool owned;
};
DeviceLock s_locks[FSYS_LOCKS];
sys::Mutex s_mount_mutex;
PF_CONTEXT s_default_ctx;

// One injected fault: transfers on the device that meet the sector range get the flags. Bit 0x01
// fails reads and bit 0x02 fails writes; an entry with a zero count or zero flags is inactive.
struct ErrGenEntry {
    uint32_t first;
    uint32_t count;
    uint32_t device;
    uint32_t flags;
};
ErrGenEntry s_errgen[5];
bool s_errgen_enabled = false;

// Persistent device error log (area 19 of the media-mount log).
struct DevErrRecord {
    // A record whose kind is 0 marks a free slot. The log finds its write position by that mark,
    // so real entries need a nonzero kind.
    uint16_t sequence;
    uint16_t device;
    uint16_t kind;
    uint16_t error;
    uint32_t a;
    uint32_t b;
};
// Records are laid straight over the log area and stored as raw bytes, so a change of size would
// break both the 256-byte area check (16 records of 16 bytes) and logs already in the store.
static_assert(sizeof(DevErrRecord) == 16, "device error record layout");
constexpr uint32_t kDevErrRecords = 16;
constexpr uint32_t kDevErrBytes = kDevErrRecords * sizeof(DevErrRecord);
constexpr int32_t kSetDevErrLog = 31;
constexpr int32_t kSetDevErrCount = 32;
constexpr int32_t kSetDevErrSwitch = 205;

// prepared says that initialisation was attempted, on says that entries are really kept. They
// differ when the switch word turns the log off or the area does not fit.
struct DevErrLog {
    bool prepared;
    bool on;
    uint8_t* area;
    uint8_t counter;
    uint16_t sequence;
    bool switch_read;
    uint16_t switch_word;
};
DevErrLog s_errlog;
sys::Mutex s_errlog_mutex;

// Boot information image (backup sets 225..235).
constexpr uint32_t kBootImage = 36;

void dep_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Printf-style output to stdout. The format attribute on the declaration lets the compiler check
// the arguments against the format string.
void dep_print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}

// The name must end at the end of the path or at a separator, so "/dev/mmca/x" matches "/dev/mmca"
// but "/dev/mmca1" does not. Reading path[n] is within the string because the comparison before it
// has already matched n characters.
bool name_matches_prefix(const char* path, const char* name) {
    size_t n = std::strlen(name);
    return std::strncmp(path, name, n) == 0 && (path[n] == '\0' || path[n] == '/' || path[n] == '\\');
}

uint32_t errgen_device(const FsysDrive* drive) { return drive->row ? drive->row->index : 0xFFFF; }

// Moves the descriptor to an absolute sector; the partition offset must already be added. The
// lseek is skipped when the cached position agrees, so code that moves the descriptor has to
// update cur_sector or set it to -1.
bool seek_sector(FsysDrive* drive, uint32_t sector) {
    FsysDepDeviceState* st = drive->state;
    if (st->cur_sector == int64_t(sector)) return true;
    // The sector is widened to 64 bits before the multiplication, since the byte offset of a high
    // sector does not fit in 32 bits.
    if (posix::lseek(st->fd, off_t(uint64_t(sector) * FSYS_SECTOR), SEEK_SET) < 0) {
        int err = errno;
        uint32_t v[3] = {uint32_t(err), uint32_t(st->cur_sector), sector};
        fsysDep_DeviceErrorRecord(drive, 4, v, 3);
        if (drive->row && (drive->row->errlog & 1))
            fsysDep_DeviceErrorLog(drive->row->name, 6, uint16_t(err), uint32_t(st->cur_sector), sector);
        // The position is unknown after a failed seek. -1 equals no sector number, so the next
        // transfer is forced to seek again.
        st->cur_sector = -1;
        return false;
    }
    st->cur_sector = sector;
    return true;
}

// The flag is polled between chunks, so a cancel takes effect after the system call in progress
// and not during it.
bool cancelled(const FsysDrive* drive) { return drive->cancel != nullptr && *drive->cancel != 0; }

// A failed transfer: records and the answer.
int32_t transfer_failed(FsysDrive* drive, bool write, int err_before, uint32_t sector, uint32_t count) {
    // Two error values are kept apart. The media status handler may leave a newer errno, which
    // goes into the error record, while the persistent log gets the error of the transfer itself.
    int err = err_before;
    if (drive->h_media_status) {
        drive->h_media_status(drive);
        err = errno != 0 ? errno : err_before;
    }
    uint32_t v[3] = {uint32_t(err), sector, count};
    fsysDep_DeviceErrorRecord(drive, write ? 3 : 2, v, 3);
    if (drive->row && (drive->row->errlog & 1))
        fsysDep_DeviceErrorLog(drive->row->name, write ? 3 : 2, uint16_t(err_before), sector, count);
    int index = drive->row ? drive->row->index : 0;
    dep_print(write ? "fsys error - depend(%d): write\n" : "fsys error - depend(%d): read\n", index);
    // A failed or short transfer may have moved the file position by an unknown amount, so the
    // cached position is dropped and the next access seeks.
    drive->state->cur_sector = -1;
    return write ? FSYS_ERR_WRITE : FSYS_ERR_READ;
}

}  // namespace

// ---- errors and records ---------------------------------------------------------------------

void fsysDep_DeviceErrorRecord(FsysDrive* drive, uint8_t kind, const uint32_t* values, int n) {
    uint8_t rec[32];
    uint32_t len = 3;
    const FsysDeviceStatus* status = drive->status;
    uint32_t flags = status ? status->flags : 0;
    uint16_t type = status ? status->type : 0;
    // Bit 0x40 of the type's high byte is replaced by a presence bit: it is set when FSYS_STAT_NOM
    // is clear. A drive without a status counts as having no flags, so the bit is set for it as
    // well.
    rec[1] = static_cast<uint8_t>(((type >> 8) & ~0x40u) | ((flags & FSYS_STAT_NOM) ? 0 : 0x40));
    rec[2] = static_cast<uint8_t>(0x80 | drive->cur_op);
    if ((drive->row && (drive->row->cls & 0xFF00) == 0x8000) && drive->state) {
        rec[len++] = static_cast<uint8_t>(drive->state->card_value16);
        rec[len++] = static_cast<uint8_t>(drive->state->card_value16 >> 8);
        rec[len++] = drive->state->card_value8;
    }
    rec[len++] = kind;
    for (int i = 0; i < n && i < 3; ++i) {
        ByteOrder_WriteLE32(rec + len, values[i]);
        len += 4;
    }
    // Written last because it holds the final length, counted without the three header bytes.
    // Three values on a class 0x80xx device give len 19, so the low six bits hold 16.
    rec[0] = static_cast<uint8_t>(((flags & FSYS_STAT_WP) ? 0x80 : 0) | ((flags & FSYS_STAT_BBO) ? 0x40 : 0) | ((len - 3) & 0x3F));
    MediaMountLog_Put(MML_AREA_FSYSLOG, rec, int32_t(len));
}

// Shares the header layout of fsysDep_DeviceErrorRecord but has a fixed body: the statement and
// one 32-bit error. The length is 8, so the low bits of the first byte hold 5. The operation byte
// is stored without the 0x80 that device records add.
void fsysDep_KitErrorRecord(FsysDrive* drive, uint8_t statement, int32_t kit_error) {
    uint8_t rec[16];
    uint32_t flags = drive->status ? drive->status->flags : 0;
    uint16_t type = drive->status ? drive->status->type : 0;
    rec[1] = static_cast<uint8_t>(((type >> 8) & ~0x40u) | ((flags & FSYS_STAT_NOM) ? 0 : 0x40));
    rec[2] = drive->cur_op;
    rec[3] = statement;
    ByteOrder_WriteLE32(rec + 4, uint32_t(kit_error));
    uint32_t len = 8;
    rec[0] = static_cast<uint8_t>(((flags & FSYS_STAT_WP) ? 0x80 : 0) | ((flags & FSYS_STAT_BBO) ? 0x40 : 0) | (len - 3));
    MediaMountLog_Put(MML_AREA_FSYSLOG, rec, int32_t(len));
}

int32_t fsysDep_ErrLogInit() {
    if (s_errlog.prepared) return FSYS_ERR_ALREADY_INIT;
    // Set before anything can fail, so a second call gets FSYS_ERR_ALREADY_INIT even when the
    // first one left the log off. fsysDep_ErrLogTerm clears it.
    s_errlog.prepared = true;
    MediaMount_SetDeviceErrorLog(fsysDep_DeviceErrorLog);  // the mount sequences' entries too
    if (!s_errlog.switch_read) {
        uint8_t w[2] = {0, 0};
        if (fsysDepBackup_Read(kSetDevErrSwitch, w, sizeof w) > 0) s_errlog.switch_word = uint16_t(w[0] | w[1] << 8);
        s_errlog.switch_read = true;
    }
    // Bit 0 of the stored word switches the log off. That counts as success, and later
    // fsysDep_DeviceErrorLog calls return 0 without writing.
    if (s_errlog.switch_word & 1) {
        s_errlog.on = false;
        return 0;
    }
    uint8_t* data = nullptr;
    uint32_t size = 0;
    // The area must be exactly 256 bytes, since the slot arithmetic and the stored copy both
    // assume 16 records.
    if (MediaMountLog_GetAreaInfo(MML_AREA_DEVERRLOG, nullptr, &data, &size) != 0 || size != kDevErrBytes) {
        s_errlog.on = false;
        return FSYS_ERR_GENERAL;
    }
    s_errlog.area = data;
    // The stored log and its counter, when the store holds them.
    uint8_t stored[kDevErrBytes];
    // Read into a temporary first, so a missing or short stored log leaves the area's contents
    // untouched.
    if (fsysDepBackup_Read(kSetDevErrLog, stored, sizeof stored) == int32_t(kDevErrBytes))
        std::memcpy(data, stored, kDevErrBytes);
    uint8_t counter = 0;
    if (fsysDepBackup_Read(kSetDevErrCount, &counter, 1) > 0) s_errlog.counter = counter;
    // Turned on last, once the area pointer, the old records and the counter are in place.
    s_errlog.on = true;
    return 0;
}

void fsysDep_ErrLogTerm() {
    s_errlog_mutex.lock();
    // Resets the whole structure, including switch_read, so the next initialisation reads the
    // switch word from the store again.
    s_errlog = DevErrLog{};
    s_errlog_mutex.unlock();
}

// Adds an entry to a ring of 16 slots and saves the ring at once. The slot after the newest entry
// is always left empty to mark the write position, so the ring keeps at most 15 entries.
int32_t fsysDep_DeviceErrorLog(const char* device, uint16_t kind, uint16_t error, uint32_t a, uint32_t b) {
    if (!s_errlog.prepared) return FSYS_ERR_NOT_INIT;
    if (!s_errlog.on) return 0;
    s_errlog_mutex.lock();
    DevErrRecord* recs = reinterpret_cast<DevErrRecord*>(s_errlog.area);
    uint32_t slot = 0;
    while (slot < kDevErrRecords && recs[slot].kind != 0) ++slot;
    // With no free slot, as a stored image might have, writing starts over at slot 0.
    if (slot == kDevErrRecords) slot = 0;
    recs[slot] = DevErrRecord{++s_errlog.sequence, fsysDep_GetDeviceId(device), kind, error, a, b};
    // Clearing the following slot moves the mark and drops the oldest entry once the ring has
    // wrapped. Writing slot 15 clears slot 0, so the next entry goes there. Without this the
    // search would not find the right place.
    recs[(slot + 1) % kDevErrRecords] = DevErrRecord{};
    // The flush is tied to a complete write, so a short or failed write is not pushed out.
    if (fsysDepBackup_Write(kSetDevErrLog, s_errlog.area, kDevErrBytes) == int32_t(kDevErrBytes))
        fsysDepBackup_Flush(kSetDevErrLog);
    // The counter stops at 255 instead of wrapping to 0. From then on it is no longer written,
    // which also saves a store access per entry.
    if (s_errlog.counter != 255) {
        ++s_errlog.counter;
        uint8_t c = s_errlog.counter;
        fsysDepBackup_Write(kSetDevErrCount, &c, 1);
        fsysDepBackup_Flush(kSetDevErrCount);
    }
    s_errlog_mutex.unlock();
    return 0;
}

// ---- device table and locks -----------------------------------------------------------------

int32_t fsysDep_LookupDevice(const char* path, int what) {
    if (path == nullptr) return FSYS_ERR_PARAM;
    for (const FsysDepDevice& row : g_fsysDepDevices)
        if (name_matches_prefix(path, row.name)) return what == 0 ? row.index : row.lock;
    return FSYS_ERR_PATH;
}

int32_t fsysDep_GetDeviceIndex(const char* path) { return fsysDep_LookupDevice(path, 0); }
int32_t fsysDep_GetDeviceLockNo(const char* path) { return fsysDep_LookupDevice(path, 1); }

// Accepts the device name alone, giving partition 0, or the name with one digit from 1 to the
// row's partition count. With a count of 4, "/dev/mmca4" gives partition 4 and "/dev/mmca5" finds
// nothing. The partition output may be null and is untouched when nothing matches.
const FsysDepDevice* fsysDep_FindDevice(const char* name, uint8_t* partition) {
    if (name == nullptr) return nullptr;
    for (const FsysDepDevice& row : g_fsysDepDevices) {
        size_t n = std::strlen(row.name);
        if (std::strncmp(name, row.name, n) != 0) continue;
        if (name[n] == '\0') {
            if (partition) *partition = 0;
            return &row;
        }
        if (name[n] >= '1' && name[n] <= char('0' + row.partitions) && name[n + 1] == '\0') {
            if (partition) *partition = uint8_t(name[n] - '0');
            return &row;
        }
    }
    return nullptr;
}

// Needs the exact row name. A name with a partition digit yields 0xFFFF, which is why the log
// calls here pass row->name.
uint16_t fsysDep_GetDeviceId(const char* name) {
    if (name == nullptr) return 0xFFFF;
    for (const FsysDepDevice& row : g_fsysDepDevices)
        if (std::strcmp(row.name, name) == 0) return row.index;
    return 0xFFFF;
}

// Takes the mutex first and only then records the holder. The context slot starts empty, so the
// lock does not show up in fsysDep_GetCurrentLock until fsysDep_SetLockContext has been called. A
// number out of range is ignored.
void fsysDep_LockDevice(int n) {
    if (n < 0 || n >= FSYS_LOCKS) return;
    s_locks[n].mutex.lock();
    s_locks[n].owner = pthread_self();
    s_locks[n].owned = true;
    gp_fsys_ctx[n] = nullptr;
}

// Tells whether some thread holds the lock, not whether the caller does.
bool fsysDep_IsDeviceLocked(int n) { return n >= 0 && n < FSYS_LOCKS && s_locks[n].owned; }

const void* fsysDep_DeviceLockObject(int n, size_t* size) {
    if (n < 0 || n >= FSYS_LOCKS) {
        *size = 0;
        return nullptr;
    }
    *size = sizeof s_locks[n];
    return &s_locks[n];
}

void fsysDep_UnlockDevice(int n) {
    if (n < 0 || n >= FSYS_LOCKS) return;
    // The context and the owned mark are cleared while the mutex is still held. Done after the
    // unlock, this could wipe out what the next holder has just set.
    gp_fsys_ctx[n] = nullptr;
    s_locks[n].owned = false;
    s_locks[n].mutex.unlock();
}

// Finds the lowest-numbered lock that this thread holds and has given a context. FSYS_LOCKS as the
// answer means there is none.
int fsysDep_GetCurrentLock() {
    pthread_t self = pthread_self();
    for (int n = 0; n < FSYS_LOCKS; ++n)
        if (s_locks[n].owned && pthread_equal(s_locks[n].owner, self) && gp_fsys_ctx[n] != nullptr) return n;
    return FSYS_LOCKS;
}

// Attaches the context to the first lock this thread holds, so the device lock has to be taken
// before this call. A thread without a lock changes nothing.
void fsysDep_SetLockContext(PF_CONTEXT* ctx) {
    pthread_t self = pthread_self();
    for (int n = 0; n < FSYS_LOCKS; ++n)
        if (s_locks[n].owned && pthread_equal(s_locks[n].owner, self)) {
            gp_fsys_ctx[n] = ctx;
            return;
        }
}

// The mount lock is a mutex of its own, independent of the device locks; holding it does not make
// a device count as locked.
void fsysDep_LockMount() { s_mount_mutex.lock(); }
void fsysDep_UnlockMount() { s_mount_mutex.unlock(); }

// ---- start-up ---------------------------------------------------------------------------------

int32_t fsysDep_Init() {
    // Reads a stored setting of at most four bytes as a little-endian number. Bytes the store does
    // not supply stay zero. When nothing is read the result is false and the caller's default
    // remains.
    auto read_item = [](int32_t set, uint32_t* out, uint32_t size) {
        uint8_t b[4] = {};
        int32_t n = fsysDepBackup_Read(set, b, size);
        if (n <= 0) return false;
        *out = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        return true;
    };
    uint32_t v = 0;
    if (read_item(37, &v, 2)) g_fsysTrace = uint16_t(v);
    if (read_item(38, &v, 4)) g_fsys.dep_switch = v;
    if (read_item(42, &v, 4)) MediaDetect_SetDebugFlag(int32_t(v));
    if (read_item(43, &v, 4)) g_MediaMount_DebugFlag = v;
    if (read_item(192, &v, 4)) g_MediaMount_StartTestFlag = uint8_t(v);
    if (read_item(195, &v, 1)) MediaDetect_SetFakeMode(int32_t(v));
    // The wait settings are stored in one byte as tens, so a stored 25 becomes 250 and the largest
    // value is 2550.
    if (read_item(199, &v, 1)) MediaMountMMCP_SetPowerOnWait(v * 10);
    if (read_item(200, &v, 1)) MediaMountMMCP_SetPowerOffWait(v * 10);
    if (read_item(202, &v, 1)) MediaMountVX_SetPowerOnWait(v * 10);
    if (read_item(203, &v, 1)) MediaMountVX_SetPowerOffWait(v * 10);
    if (read_item(221, &v, 1)) MediaMount_SetUnusedWait1(v * 10);
    if (read_item(222, &v, 1)) MediaMount_SetUnusedWait2(v * 10);

    for (int e = 0; e < 3; ++e) {
        // Three stored injection entries of four sets each: 206 to 209 for entry 1, 210 to 213 for
        // entry 2 and 214 to 217 for entry 3. An entry is installed only when all four of its
        // items can be read.
        int32_t base = 206 + 4 * e;
        uint32_t first = 0, count = 0, device = 0, flags = 0;
        if (read_item(base, &first, 4) && read_item(base + 1, &count, 4) && read_item(base + 2, &device, 1) &&
            read_item(base + 3, &flags, 1))
            fsysDep_SetErrGen(e + 1, device, first, count, flags);
    }

    MediaMountLog_SetVersion(1, g_fsysVersion + 8);
    // The result is not used: start-up goes on without a persistent log when its area is missing
    // or it is switched off.
    fsysDep_ErrLogInit();

    int32_t use_mapping = 0;
    uint32_t phys = 0, size = 0;
    MediaMountLog_GetMemoryConfig(&use_mapping, &phys, &size);
    // The start is rounded up and the length down to whole 4096-byte pages. With phys 0x1200 and
    // size 0x5000 the start becomes 0x2000, 0xE00 bytes are lost in front, and the remaining
    // 0x4200 shrinks to 0x4000. A region that ends before the first page boundary gives 0.
    uint32_t rounded = (phys + kWorkAlign - 1) & ~uint32_t(kWorkAlign - 1);
    g_fsys.mapped_size = size > rounded - phys ? ((size - (rounded - phys)) & ~uint32_t(kWorkAlign - 1)) : 0;
    int32_t mapped = 0;
    uint8_t* work = nullptr;
    uint32_t work_size = 0;
    MediaMountLog_GetFreeRegion(&mapped, &work, &work_size);
    g_fsys.work_base = work;
    g_fsys.work_size = work_size;
    g_fsys.mapped_base = work;
    // A mapped work region allows direct transfers. fsysDep_IsDirectBuffer refuses every buffer
    // while this is 0, and fsysDep_OpenDevice installs a flush handler only in that case.
    g_fsys.direct_flag = mapped ? 0x10000 : 0;
    // Whole pages only, because this is the chunk size of the buffered transfers and of the fill.
    g_fsys.drive_work_size = work_size & ~uint32_t(kWorkAlign - 1);
    // Without at least one full page there is nothing to transfer through, so start-up stops here,
    // before the type handlers, the device states and the timer are set up.
    if (g_fsys.drive_work_size < 1 || work == nullptr) {
        dep_print("fsys error - depend(%d): buffer size\n", __LINE__);
        return FSYS_ERR_DEVICE;
    }

    // The handler table ends with a null pointer, and a handler may do without an init routine.
    for (const FsysTypeHandler* const* h = g_fsysTypeHandlers; *h != nullptr; ++h)
        if ((*h)->init) (*h)->init(*h);

    for (FsysDepDeviceState& st : g_fsysDepStates) {
        st.power_save = 0;
        st.refcount = 0;
        // Statics begin as zero, and 0 is a valid descriptor number. Closed has to be marked with
        // -1, and so does an unknown position, since sector 0 is a real one.
        st.fd = -1;
        st.cur_sector = -1;
        st.status.first_sector = 63;
    }
    for (int n = 0; n < 4; ++n) gp_fsys_ctx[n] = nullptr;
    gp_fsys_ctx[4] = &s_default_ctx;
    return fsysDep_TimerInit();
}

// ---- open and close ------------------------------------------------------------------------------

int32_t fsysDep_OpenDevice(const char* path, uint32_t mount_value, FsysDrive* drive) {
    if (path == nullptr) return FSYS_ERR_PARAM;
    uint8_t partition = 0;
    const FsysDepDevice* row = fsysDep_FindDevice(path, &partition);
    if (row == nullptr) {
        dep_print("fsys error - depend(%d): unknown device(%s)\n", __LINE__, path);
        return FSYS_ERR_PATH;
    }
    drive->partition = partition;
    drive->row = row;
    drive->state = row->state;
    drive->status = &row->state->status;
    drive->mount_value = mount_value;
    // The defaults, including the null handlers, are set before row->open runs. That routine
    // receives the drive and can install its own, which later assignments here would overwrite.
    drive->h_close = fsysDep_CloseDevice;
    drive->h_read = fsysDep_ReadSectors;
    drive->h_write = fsysDep_WriteSectors;
    drive->h_fill = fsysDep_FillSectors;
    drive->h_set_partition_offset = fsysDep_SetPartitionOffset;
    drive->part_offset = 0;
    drive->h_format_done = nullptr;
    drive->h_format_mode = nullptr;
    drive->h_layout = nullptr;
    drive->h_get_bootinfo = nullptr;
    drive->h_set_bootinfo = nullptr;
    drive->h_backup_mark = nullptr;
    drive->h_enter_movie = nullptr;
    drive->h_exit_movie = nullptr;
    drive->h_status_check = nullptr;
    drive->h_dump = nullptr;
    drive->h_media_status = nullptr;
    drive->h_flush = g_fsys.direct_flag ? nullptr : fsysDep_FlushDevice;
    if (row->open) {
        int32_t r = row->open(row, drive, mount_value);
        if (r < 0) return r;
    }
    // A debug switch can force the BBO flag after a good open. The logged value carries the device
    // index in bits 16 and up, so index 2 gives 0xFF020000.
    if (g_fsys.debug_switch[row->index] & 0x08) {
        drive->status->flags |= FSYS_STAT_BBO;
        fsys_ErrorLog(FSYS_C_INJ_BBO, int32_t(0xFF000000u | uint32_t(row->index) << 16));
    }
    return 0;
}

// Gives up one reference. While others remain, the descriptor and the timer are left alone because
// further drives use the same state. A drive without a state, or one already closed, succeeds.
int32_t fsysDep_CloseDevice(FsysDrive* drive) {
    FsysDepDeviceState* st = drive->state;
    if (st == nullptr) return 0;
    if (st->refcount > 0) --st->refcount;
    if (st->refcount != 0) return 0;
    fsysDep_TimerStop(&st->timer);
    if (st->fd < 0) return 0;
    // The state is marked closed before close is called, so a failing close cannot leave a stale
    // descriptor behind for a later transfer or a second close.
    int fd = st->fd;
    st->fd = -1;
    st->cur_sector = -1;
    if (posix::close(fd) != 0) {
        int err = errno;
        uint32_t v[1] = {uint32_t(err)};
        fsysDep_DeviceErrorRecord(drive, 1, v, 1);
        if (drive->row && (drive->row->errlog & 1)) fsysDep_DeviceErrorLog(drive->row->name, 4, uint16_t(err), 0, 0);
        dep_print("fsys error - depend(%d): close\n", __LINE__);
        return FSYS_ERR_DEVICE;
    }
    return 0;
}

// ---- transfers -----------------------------------------------------------------------------------

bool fsysDep_IsDirectBuffer(const void* address, uint32_t length) {
    if (!g_fsys.direct_flag) return false;
    uintptr_t a = reinterpret_cast<uintptr_t>(address);
    if (a % FSYS_SECTOR != 0) return false;
    uintptr_t wb = reinterpret_cast<uintptr_t>(g_fsys.work_base);
    if (a >= wb && a + length <= wb + g_fsys.drive_work_size) return true;
    for (const FsysDirectArea& area : m_directBufferMPR)
        if (area.size != 0 && a >= area.start && a + length <= area.start + area.size) return true;
    return false;
}

// Reads count sectors, numbered from the start of the partition. A direct buffer is filled with
// one read call, any other through drive->work in chunks of at most drive_work_size. After an
// error or a cancel the buffer may be partly filled.
int32_t fsysDep_ReadSectors(FsysDrive* drive, void* buffer, uint32_t sector, uint32_t count) {
    FsysDepDeviceState* st = drive->state;
    int index = drive->row ? drive->row->index : 0;
    // From here on the number is absolute on the device. The injection ranges, the seek and the
    // error records all use that form.
    sector += drive->part_offset;
    if (fsysDep_GetErrGen(errgen_device(drive), sector, count) & 0x01) {
        dep_print("fsys error - depend(%d): read ErrGen\n", index);
        uint32_t v[3] = {uint32_t(EIO), sector, count};
        fsysDep_DeviceErrorRecord(drive, 6, v, 3);
        // An injected error drops the cached position too, so the next access seeks as it would
        // after a real failure.
        st->cur_sector = -1;
        return FSYS_ERR_READ;
    }
    if (st->fd < 0) return transfer_failed(drive, false, EBADF, sector, count);
    if (!seek_sector(drive, sector)) {
        dep_print("fsys error - depend(%d): lseek\n", index);
        return FSYS_ERR_DEVICE;
    }
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t total = uint64_t(count) * FSYS_SECTOR;
    bool direct = fsysDep_IsDirectBuffer(buffer, uint32_t(total));
    if (g_fsys.dep_switch & 0x08)
        fsys_Trace(direct ? "[RW]   Read  - %s, 0x%08lx, 0x%08lx, %ld" : "[RW] * Read  - %s, 0x%08lx, 0x%08lx, %ld",
                   drive->mount_path, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(buffer)),
                   static_cast<unsigned long>(sector), static_cast<long>(count));
    uint64_t done = 0;
    while (done < total) {
        if (cancelled(drive)) {
            // Chunks already read have moved the descriptor while cur_sector still holds the
            // start, so the cached value must go.
            st->cur_sector = -1;
            return FSYS_ERR_CANCELLED;
        }
        uint64_t chunk = direct ? total - done : std::min<uint64_t>(g_fsys.drive_work_size, total - done);
        uint8_t* target = direct ? out + done : drive->work;
        errno = 0;
        ssize_t n = posix::read(st->fd, target, size_t(chunk));
        if (n != ssize_t(chunk)) {
            // A short read does not set errno, so it is reported as EIO. It counts as a failure
            // and is not continued.
            int err = n < 0 ? errno : EIO;
            // Points at the first sector that did not arrive: the finished chunks plus the whole
            // sectors of the short read. Starting at sector 100, with 8 sectors done and 3 more
            // delivered, this gives 111.
            uint32_t failed_at = sector + uint32_t(done / FSYS_SECTOR) + (n > 0 ? uint32_t(n / FSYS_SECTOR) : 0);
            return transfer_failed(drive, false, err, failed_at, count - uint32_t(done / FSYS_SECTOR));
        }
        // A read into the work buffer itself (the mount's FAT count) is already in place.
        if (!direct && out + done != drive->work) std::memcpy(out + done, drive->work, size_t(chunk));
        done += chunk;
    }
    // Advanced once, after the last chunk. A following sequential read then finds its position
    // cached and needs no lseek.
    st->cur_sector += count;
    return 0;
}

// The counterpart of fsysDep_ReadSectors, with the same offset, injection, seek and failure steps.
// A cancel or an error can leave the first part of the data already on the device.
int32_t fsysDep_WriteSectors(FsysDrive* drive, const void* data, uint32_t sector, uint32_t count) {
    FsysDepDeviceState* st = drive->state;
    int index = drive->row ? drive->row->index : 0;
    sector += drive->part_offset;
    if (fsysDep_GetErrGen(errgen_device(drive), sector, count) & 0x02) {
        dep_print("fsys error - depend(%d): write ErrGen\n", index);
        uint32_t v[3] = {uint32_t(EIO), sector, count};
        fsysDep_DeviceErrorRecord(drive, 7, v, 3);
        st->cur_sector = -1;
        return FSYS_ERR_WRITE;
    }
    if (st->fd < 0) return transfer_failed(drive, true, EBADF, sector, count);
    if (!seek_sector(drive, sector)) {
        dep_print("fsys error - depend(%d): lseek\n", index);
        return FSYS_ERR_DEVICE;
    }
    const uint8_t* in = static_cast<const uint8_t*>(data);
    uint64_t total = uint64_t(count) * FSYS_SECTOR;
    bool direct = fsysDep_IsDirectBuffer(data, uint32_t(total));
    if (g_fsys.dep_switch & 0x08)
        fsys_Trace(direct ? "[RW]   Write - %s, 0x%08lx, 0x%08lx, %ld" : "[RW] * Write - %s, 0x%08lx, 0x%08lx, %ld",
                   drive->mount_path, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(data)),
                   static_cast<unsigned long>(sector), static_cast<long>(count));
    // Direct writes are split as well: pieces of 0x100000 bytes when the data starts on a
    // 4096-byte boundary, otherwise 0x80000. Between pieces the cancel flag is polled. Buffered
    // writes use the size of the work buffer.
    uint64_t piece = direct ? ((reinterpret_cast<uintptr_t>(data) % 4096) == 0 ? 0x100000 : 0x80000) : g_fsys.drive_work_size;
    uint64_t done = 0;
    while (done < total) {
        if (cancelled(drive)) {
            st->cur_sector = -1;
            return FSYS_ERR_CANCELLED;
        }
        uint64_t chunk = std::min<uint64_t>(piece, total - done);
        const uint8_t* source = in + done;
        if (!direct) {
            // The caller's data is copied into the work buffer and written from there, so the
            // caller's memory is never changed.
            std::memcpy(drive->work, source, size_t(chunk));
            source = drive->work;
        }
        errno = 0;
        ssize_t n = posix::write(st->fd, source, size_t(chunk));
        if (n != ssize_t(chunk)) {
            int err = n < 0 ? errno : EIO;
            uint32_t failed_at = sector + uint32_t(done / FSYS_SECTOR) + (n > 0 ? uint32_t(n / FSYS_SECTOR) : 0);
            return transfer_failed(drive, true, err, failed_at, count - uint32_t(done / FSYS_SECTOR));
        }
        done += chunk;
    }
    st->cur_sector += count;
    return 0;
}

// Overwrites the given partitions with 0xFF, leaving the first sector of each as it is. Partition
// starts are absolute device sectors. The injection table is not consulted here. The first failure
// or cancel ends the whole run.
int32_t fsysDep_FillSectors(FsysDrive* drive, const FsysPartition* parts, int32_t n) {
    uint32_t saved_offset = drive->part_offset;
    drive->part_offset = 0;
    // The pattern is laid down once and the same buffer is written again and again, so nothing
    // else may use drive->work during the fill.
    std::memset(drive->work, 0xFF, g_fsys.drive_work_size);
    uint64_t total = 0;
    for (int32_t i = 0; i < n; ++i)
        if (parts[i].size > 0) total += parts[i].size - 1;
    uint64_t done = 0;
    int32_t last_percent = -1;
    int32_t result = 0;
    uint32_t chunk_sectors = g_fsys.drive_work_size / FSYS_SECTOR;
    int index = drive->row ? drive->row->index : 0;
    for (int32_t i = 0; i < n && result == 0; ++i) {
        // A partition of one sector or none has nothing behind its first sector. The test also
        // keeps size - 1 from wrapping for a size of 0.
        if (parts[i].size <= 1) continue;
        uint32_t sector = parts[i].first + 1;
        uint32_t left = parts[i].size - 1;
        if (!seek_sector(drive, sector)) {
            dep_print("fsys error - depend(%d): lseek\n", index);
            result = FSYS_ERR_DEVICE;
            break;
        }
        while (left > 0) {
            // Computed in 64 bits before the division, so 255 of 1000 sectors gives 25. The
            // callback runs only when the whole number changes. It comes before a chunk is
            // written, so the final 100 is not reported from this loop.
            int32_t percent = total ? int32_t(done * 100 / total) : 100;
            if (percent != last_percent && drive->progress) {
                drive->progress(1, percent, drive->progress_user);
                last_percent = percent;
            }
            if (cancelled(drive)) {
                drive->state->cur_sector = -1;
                result = FSYS_ERR_CANCELLED;
                break;
            }
            uint32_t c = std::min(left, chunk_sectors);
            ssize_t w = posix::write(drive->state->fd, drive->work, size_t(c) * FSYS_SECTOR);
            if (w != ssize_t(size_t(c) * FSYS_SECTOR)) {
                result = transfer_failed(drive, true, w < 0 ? errno : EIO, sector, c);
                break;
            }
            // The position is updated after each chunk, unlike in the plain transfers, so it is
            // right whichever chunk turns out to be the last.
            drive->state->cur_sector = sector + c;
            sector += c;
            left -= c;
            done += c;
        }
    }
    drive->part_offset = saved_offset;
    return result;
}

// Takes the 32-bit start sector at byte 8 of a partition entry and makes it the base for later
// reads and writes. A null entry sets the base to 0, the whole device. The copy avoids an
// unaligned access.
int32_t fsysDep_SetPartitionOffset(FsysDrive* drive, const uint8_t* entry) {
    uint32_t first = 0;
    if (entry) std::memcpy(&first, entry + 8, 4);
    drive->part_offset = first;
    return 0;
}

// A failed flush request is at most logged and never reported: the answer is 0 in every case, also
// for a drive that is not open.
int32_t fsysDep_FlushDevice(FsysDrive* drive) {
    if (drive->state == nullptr || drive->state->fd < 0) return 0;
    if (posix::ioctl(drive->state->fd, 0x1261, nullptr) != 0 && drive->row && (drive->row->errlog & 1))
        fsysDep_DeviceErrorLog(drive->row->name, 5, uint16_t(errno), 0x1261, 0);
    return 0;
}

// ---- error injection --------------------------------------------------------------------------------

int32_t fsysDep_SetErrGen(int n, uint32_t device_index, uint32_t first, uint32_t count, uint32_t flags) {
    if (n < 1 || n > 5) return FSYS_ERR_PARAM;
    s_errgen[n - 1] = ErrGenEntry{first, count, device_index, flags};
    if (g_fsys.dep_switch & 0x40)
        fsys_TraceTag("[depend]", "SetErrGen:ID = %ld, DevID = %ld, LBA = 0x%lx, Size = 0x%lx, Flag = 0x%lx\n",
                      static_cast<long>(n - 1), static_cast<long>(device_index), static_cast<unsigned long>(first),
                      static_cast<unsigned long>(count), static_cast<unsigned long>(flags));
    // Worked out again from all entries, because the one just replaced may have been the last
    // active one. While it is false, transfers skip the table search.
    s_errgen_enabled = false;
    for (const ErrGenEntry& e : s_errgen)
        if (e.count && e.flags) s_errgen_enabled = true;
    return 0;
}

// Combines the flags of all entries for the device that meet the sector range, so two entries can
// together fail both reads and writes. The caller tests the bit for its own direction.
uint32_t fsysDep_GetErrGen(uint32_t device_index, uint32_t sector, uint32_t count) {
    if (!s_errgen_enabled) return 0;
    uint32_t flags = 0;
    for (const ErrGenEntry& e : s_errgen)
        if (e.device == device_index && e.count && uint64_t(sector) + count >= e.first &&
            uint64_t(e.first) + e.count >= sector)
            flags |= e.flags;
    if (g_fsys.dep_switch & 0x40)
        fsys_TraceTag("[depend]", "GetErrGen:DevID = %d, LBA = 0x%lx, Size = 0x%lx, Flag = 0x%lx\n", int(device_index),
                      static_cast<unsigned long>(sector), static_cast<unsigned long>(count),
                      static_cast<unsigned long>(flags));
    return flags;
}

// ---- boot information ----------------------------------------------------------------------------------

// The stored boot image and its check word; false unless all 36 bytes were read.
static bool read_boot_image(uint8_t image[kBootImage], uint8_t check[2]) {
    int32_t got = 0;
    for (int32_t set = 225; set <= 232; ++set) {
        // Sets 225 to 232 hold four bytes each, so set 226 fills image bytes 4 to 7.
        int32_t n = fsysDepBackup_Read(set, image + 4 * (set - 225), 4);
        if (n > 0) got += n;
    }
    int32_t n = fsysDepBackup_Read(233, image + 32, 1);
    if (n > 0) got += n;
    n = fsysDepBackup_Read(235, image + 33, 1);
    if (n > 0) got += n;
    // Eight sets of 4 bytes plus two single bytes make 34; the check word supplies the other two.
    // Image bytes 34 and 35 are not stored and keep the caller's zeros.
    return got == 34 && fsysDepBackup_Read(234, check, 2) == 2;
}

// Returns 1 with the values filled in when the stored image is intact and belongs to this device.
// Otherwise out stays zeroed, and the answer is an error if the mount asked for FSYS_MOUNT_GREC,
// else 0.
int32_t fsysDep_GetBootInfo(FsysDrive* drive, uint32_t mount_value, FsysBootValues* out) {
    std::memset(out, 0, sizeof *out);
    uint8_t image[kBootImage] = {};
    uint8_t check[2] = {};
    bool complete = read_boot_image(image, check);
    uint32_t sum = 0;
    for (uint8_t b : image) sum += b;
    // The check word is the complement of the byte sum, cut to 16 bits.
    uint16_t expected = uint16_t(~sum);
    uint32_t w[6];
    std::memcpy(w, image, sizeof w);
    // The two words of 0xFF bytes are what fsysDep_SetBootInfo stores for "no information". Such
    // an image has a correct check word, so it has to be refused by its contents.
    bool valid = complete && uint16_t(check[0] | check[1] << 8) == expected && w[1] != 0xFFFFFFFFu &&
                 w[2] != 0xFFFFFFFFu && drive->row != nullptr && image[33] == drive->row->index;
    if (!valid) return (mount_value & FSYS_MOUNT_GREC) ? FSYS_ERR_NO_BOOTINFO : 0;
    std::memcpy(&out->geometry, image, 24);
    out->has_geometry = true;
    std::memcpy(&out->block_size, image + 24, 4);
    std::memcpy(&out->block_start, image + 28, 4);
    out->partition = image[32];
    return 1;
}

// Stores the boot values for this device, or, with info null or without geometry, an image that
// fsysDep_GetBootInfo refuses. The result is 0 even if a store write fails.
int32_t fsysDep_SetBootInfo(FsysDrive* drive, const FsysBootValues* info) {
    uint8_t image[kBootImage] = {};
    if (info != nullptr && info->has_geometry) {
        std::memcpy(image, &info->geometry, 24);
        std::memcpy(image + 24, &info->block_size, 4);
        std::memcpy(image + 28, &info->block_start, 4);
        image[32] = info->partition;
        image[33] = drive->row ? drive->row->index : 0;
    } else {
        // Marks the image as empty by filling words 1 and 2. Its eight 0xFF bytes sum to 0x07F8,
        // so the check word becomes 0xF807.
        std::memset(image + 4, 0xFF, 8);
    }
    uint32_t sum = 0;
    for (uint8_t b : image) sum += b;
    uint16_t check = uint16_t(~sum);
    // Stored after every change of a volume; each item written is a write to the store's
    // file, so an image it already holds (a change that left the free counts as they were,
    // a remount) writes nothing, not even the flush.
    uint8_t stored[kBootImage] = {};
    uint8_t stored_check[2] = {};
    if (read_boot_image(stored, stored_check) && std::memcmp(stored, image, kBootImage) == 0 &&
        uint16_t(stored_check[0] | stored_check[1] << 8) == check)
        return 0;
    for (int32_t set = 225; set <= 232; ++set) fsysDepBackup_Write(set, image + 4 * (set - 225), 4);
    fsysDepBackup_Write(233, image + 32, 1);
    fsysDepBackup_Write(235, image + 33, 1);
    uint8_t c[2] = {uint8_t(check), uint8_t(check >> 8)};
    // The check word goes out after the image bytes, so if the series breaks off, the old word is
    // left beside new data and will normally not match.
    fsysDepBackup_Write(234, c, 2);
    fsysDepBackup_Flush(225);
    return 0;
}

int32_t fsysDep_SetBackupMark(FsysDrive*, uint32_t) { return 0; }

// Looks just at the stored device index. A true answer does not mean that the image passes the
// checks of fsysDep_GetBootInfo.
bool fsysDep_BootInfoOwner(const FsysDepDevice* row) {
    uint8_t owner = 0;
    return fsysDepBackup_Read(235, &owner, 1) > 0 && owner == row->index;
}

// ---- waits and clock ----------------------------------------------------------------------------------

int32_t fsysDep_DeviceWait(FsysDrive* drive, uint32_t milliseconds) {
    int64_t deadline = sys::monotonic_ns() + int64_t(milliseconds) * 1000000;
    for (;;) {
        const std::atomic<uint16_t>* words = drive->state ? drive->state->card_record : nullptr;
        if (words != nullptr && words[1].load() == 0) return FSYS_ERR_CANCELLED;
        int64_t left = deadline - sys::monotonic_ns();
        if (left <= 0) return 0;
        // Sleeps in slices of at most 100 ms to notice the card word in time; 250 ms becomes about
        // 100, 100 and 50. The fixed deadline keeps oversleeping from adding up.
        sys::sleep_ns(std::min<int64_t>(left, 100 * 1000000ll));
    }
}

namespace {

// Atomic, so a source can be installed while other threads ask for the time. Null selects the wall
// clock.
std::atomic<FsysDateSource> s_date_source{nullptr};

// The platform's wall clock in UTC, for a program that installs no date source.
int32_t wall_clock_date(PF_SYS_TIME* out) {
    time_t seconds = static_cast<time_t>(sys::realtime_ns() / 1000000000);
    // gmtime_r fills a local structure, which keeps this usable from several threads. It counts
    // years from 1900 and months from 0, hence the additions below.
    tm parts{};
    if (gmtime_r(&seconds, &parts) == nullptr) return -1;
    *out = PF_SYS_TIME{uint16_t(parts.tm_year + 1900), uint16_t(parts.tm_mon + 1), uint16_t(parts.tm_mday),
                       uint16_t(parts.tm_hour), uint16_t(parts.tm_min), uint16_t(parts.tm_sec), 0};
    return 0;
}

// The source's time; false, and a zero record, when it has none.
bool read_date(PF_SYS_TIME* now) {
    *now = PF_SYS_TIME{};
    FsysDateSource source = s_date_source.load();
    // A source answers 0 for success. After a failure the record is cleared again, because the
    // source may have written part of it.
    if ((source != nullptr ? source : wall_clock_date)(now) != 0) {
        *now = PF_SYS_TIME{};
        return false;
    }
    return true;
}

}  // namespace

void Fsys_SetDateSource(FsysDateSource source) { s_date_source.store(source); }

// Packs the time in the FAT format. 2024-03-15 gives 44 << 9 | 3 << 5 | 15 = 0x586F, and 13:45:30
// gives 13 << 11 | 45 << 5 | 15 = 0x6DAF, as seconds are kept in steps of two. Either output may
// be null.
void fsysDep_GetFatTime(uint16_t* date, uint16_t* time) {
    PF_SYS_TIME now{};
    uint16_t year = 0;
    // The FAT year has seven bits counted from 1980, so it is held between 1980 and 2107. A year
    // left at 0 means no clock, and then date and time both come out as 0.
    if (read_date(&now)) year = std::min<uint16_t>(std::max<uint16_t>(now.year, 1980), 2107);
    if (date) *date = year ? uint16_t((year - 1980) << 9 | now.month << 5 | now.day) : 0;
    if (time) *time = uint16_t(now.hour << 11 | now.minute << 5 | now.second / 2);
}

void fsysDep_GetKitTime(PF_SYS_TIME* out) {
    if (!read_date(out)) return;  // all zero: no clock
    // The same year limits as in fsysDep_GetFatTime, so a time handed out here can also be
    // expressed as a FAT date.
    out->year = std::min<uint16_t>(std::max<uint16_t>(out->year, 1980), 2107);
    out->ms10 = 0;
}
