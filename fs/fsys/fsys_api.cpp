// The Fsys drive table and API frame: state, logs, traces, drive resolution and the
// volume operations (init, mount, unmount, drive and device information).
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "fs/fsys/fsys_frame.h"
#include "fs/mediamount/mediamount.h"
#include "platform/bytes/byte_order.h"

// Resolves drive letters, file handles and device paths to entries of the shared block g_fsys, and
// runs init, mount, unmount and information calls on them. A call opens a frame, takes the device
// lock, works through the drive's hooks and the PrFILE kit, then logs its result and unlocks,
// through fsys_FrameEnd or by the same steps written out. After init, the free-drive list, mounted
// list, letter mask and slot tables change only under the mount lock, which is taken inside the
// device lock and held briefly. Fsys_Init must succeed first: the other public calls test bit 0x01
// of g_fsysStatus.
const char g_fsysVersion[20] = "$version: 0293 ?s $";

namespace {

// Last code that fsys_CallLog wrote; it exists so that a run of FSYS_C_FINDNEXT entries takes one
// record.
uint8_t s_last_call_code = 0xFF;

// The cast to uint8_t keeps characters from 0x80 up from becoming negative table indexes where
// char is signed.
uint8_t upper(char c) { return g_fsysCharConv[uint8_t(c)]; }

// The media class of a device type and status.
uint16_t media_class_of(const FsysDeviceStatus* st) {
    // For the types with a capability byte, bit 0x02 is tested before 0x04, so a device with both
    // (0x06) is classed 0x8002. Types not listed here share 0x8000 with devices that have neither
    // bit.
    switch (st->type) {
    case 0x0400:
        return 0x8002;
    case 0x8002:
    case 0x8003:
        if (st->capability & 0x02) return 0x8002;
        if (st->capability & 0x04) return 0x8004;
        return 0x8000;
    case 0x8400:
    case 0x8401:
    case 0x8402:
    case 0x84FF:
        return 0x9000;
    default:
        return 0x8000;
    }
}

// The caller chooses block_size: Fsys_GetDriveInfo passes the mounted drive's value,
// Fsys_GetDeviceInfo the device's own value with an upper limit. Only the low 16 bits of the
// status flags reach the caller.
void fill_info(const FsysDrive* drive, uint32_t block_size, FsysDriveInfo* out) {
    const FsysDeviceStatus* st = drive->status;
    out->status = static_cast<uint16_t>(st->flags);
    out->type = st->type;
    out->block_size = block_size;
    std::memcpy(out->id, st->id, sizeof out->id);
    out->rate = st->rate;
    out->media_class = media_class_of(st);
    // Gets both fields by address, so it has to come after they are filled; called earlier, its
    // changes would be overwritten by the assignments above.
    MediaDetect_GetFakeType(&out->type, &out->media_class);
}

// Returns null when no context is left. After init the callers hold the mount lock, because two
// calls on different devices hold different device locks and could otherwise take the same
// context.
FsysDrive* take_free_drive() {
    FsysDrive* d = g_fsys.free_drives;
    if (d) g_fsys.free_drives = d->next;
    if (d) d->next = nullptr;
    return d;
}

// Pushes on the front, so the context given back last is the next one taken. The next pointer also
// links the mounted list, so a drive must be off that list before it comes here.
void put_free_drive(FsysDrive* d) {
    d->next = g_fsys.free_drives;
    g_fsys.free_drives = d;
}

// Walks by the address of each link, so removing the first drive needs no special case. A drive
// that is not on the list changes nothing.
void remove_mounted(FsysDrive* d) {
    for (FsysDrive** p = &g_fsys.mounted_drives; *p; p = &(*p)->next)
        if (*p == d) {
            *p = d->next;
            d->next = nullptr;
            return;
        }
}

// The current directory is written with kit_letter, which is a separate field from the letter the
// caller mounted under. The length 3 leaves out the terminator.
void set_root(FsysDrive* d) {
    d->cwd[0] = d->kit_letter;
    d->cwd[1] = ':';
    d->cwd[2] = '\\';
    d->cwd[3] = '\0';
    d->cwd_len = 3;
}

// Without geometry, the clearing at the start leaves has_geometry false and the geometry zero, so
// the receiving hook can tell that only block size, start and partition are given.
void boot_values(FsysDrive* d, const FsysDevInfo* geometry, FsysBootValues* v) {
    std::memset(v, 0, sizeof *v);
    if (geometry) {
        v->geometry = *geometry;
        v->has_geometry = true;
    }
    v->block_size = d->block_size;
    v->block_start = d->block_start;
    v->partition = d->boot_partition;
}

}  // namespace

// ---- traces and logs -------------------------------------------------------------------------

void fsys_Trace(const char* format, ...) {
    // The stamp is the second of the UTC day and its microseconds: a clock of 90061.5 seconds
    // prints as 3661.500000, since 90061 % 86400 is 3661.
    int64_t ns = sys::realtime_ns();
    std::printf("[%5ld.%06ld] [Fsys]", static_cast<long>((ns / sys::kNsPerSec) % 86400),
                static_cast<long>((ns % sys::kNsPerSec) / 1000));
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n");
}

// Prints only if the given bit is set in g_fsysTrace; the calls here use 0x01 on entry and 0x04 on
// exit. Text beyond 255 characters is cut by vsnprintf.
void fsys_TraceIf(uint16_t bit, const char* format, ...) {
    if (!(g_fsysTrace & bit)) return;
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // The finished line goes through "%s" so that a percent sign in it, from a path for example,
    // is not read as a format again.
    fsys_Trace("%s", line);
}

// Entry records carry the code and exit records the code plus 0x80, both stored inverted: code
// 0x05 is written as 0xFA and its exit 0x85 as 0x7A. Any code other than FSYS_C_FINDNEXT, an exit
// code included, ends a run and lets the next FSYS_C_FINDNEXT through.
void fsys_CallLog(uint8_t code, uint8_t arg) {
    if (code == FSYS_C_FINDNEXT && s_last_call_code == FSYS_C_FINDNEXT) return;
    s_last_call_code = code;
    uint8_t rec[2] = {static_cast<uint8_t>(~code), arg};
    MediaMountLog_Put(MML_AREA_FSYSCALLLOG, rec, 2);
}

// The record is eight bytes: two fixed ones, the operation code, the current count of the mount
// log, then the result in little-endian order. A result of -2 ends the record with FE FF FF FF.
void fsys_ErrorLog(uint8_t code, int32_t result) {
    uint8_t rec[8] = {5, 0xFF, code, MediaMountLog_GetCount()};
    ByteOrder_WriteLE32(rec + 4, static_cast<uint32_t>(result));
    MediaMountLog_Put(MML_AREA_FSYSLOG, rec, 8);
}

// Gives 1 for A to 26 for Z in either case, so "c:\x" gives 3; 0 means the path names no drive
// letter. The test for an empty string comes first, so that path[1] is not read past the
// terminator.
uint8_t fsys_DriveNumberOf(const char* path) {
    if (path == nullptr || path[0] == '\0' || path[1] != ':') return 0;
    char c = path[0];
    if (c >= 'A' && c <= 'Z') return uint8_t(c - 'A' + 1);
    if (c >= 'a' && c <= 'z') return uint8_t(c - 'a' + 1);
    return 0;
}

// ---- frame ----------------------------------------------------------------------------------------

void fsys_FrameBegin(FsysFrame* f, uint8_t code, uint8_t arg) {
    // No drive and lock -1 mean that nothing is held yet, so fsys_FrameEnd may be called from any
    // early return, before or after the locking step.
    f->code = code;
    f->arg = arg;
    f->drive = nullptr;
    f->lock = -1;
    fsys_CallLog(code, arg);
}

// Ends a call in a fixed order: work on the drive, then the error record, then the unlock, then
// the exit record. Hands the result back unchanged so that callers can return it directly.
int32_t fsys_FrameEnd(FsysFrame* f, int32_t result) {
    if (f->drive != nullptr) {
        FsysDrive* d = f->drive;
        // After a failed write the volume may be half changed, so it gets the change mark, unless
        // the medium is out or the mark is already set. This needs the drive and its device lock,
        // hence its place before the unlock.
        if (result == FSYS_ERR_WRITE && d->h_backup_mark && !(d->status->flags & FSYS_STAT_NOM) &&
            !(d->flags & FSYS_DRV_BACKUP_MARK)) {
            d->h_backup_mark(d, FSYS_MARK_CHANGE);
            d->flags |= FSYS_DRV_BACKUP_MARK;
        }
        // lock_drive and fsys_LockByPath put the frame's code in cur_op; the drive must read idle
        // again before another caller can get the lock.
        d->cur_op = FSYS_OP_IDLE;
    }
    if (result < 0) fsys_ErrorLog(f->code, result);
    if (f->lock >= 0) fsysDep_UnlockDevice(f->lock);
    f->lock = -1;
    fsys_CallLog(uint8_t(f->code + 0x80), f->arg);
    return result;
}

// The out buffer needs FSYS_PATH_COPY + 1 bytes. The longest path kept has FSYS_PATH_COPY - 1
// characters; one that fills the buffer comes out as an empty string.
void fsys_CopyPath(const char* path, char* out) {
    // One character more than a path may have: a longer path is not cut into another
    // (shorter) name, which would open, create or remove the wrong file; it names nothing.
    MediaDetect_GetFakePath(path, out, FSYS_PATH_COPY + 1);
    if (std::strlen(out) >= size_t(FSYS_PATH_COPY)) out[0] = '\0';
}

// Tells a character that is no letter (FSYS_ERR_DRIVE) from a letter without a volume
// (FSYS_ERR_NOT_MOUNTED). Takes no lock, so the drive may be unmounted right after;
// fsys_LockByLetter checks again once it holds the lock.
int32_t fsys_GetDriveByLetter(char letter, FsysDrive** out) {
    uint8_t c = upper(letter);
    if (c < 'A' || c > 'Z') return FSYS_ERR_DRIVE;
    FsysDrive* d = g_fsys.letter_slots[c - 'A'];
    if (d == nullptr) return FSYS_ERR_NOT_MOUNTED;
    *out = d;
    return 0;
}

int32_t fsys_GetDriveByHandle(FsysFileHandle handle, FsysDrive** out) {
    // The low five bits of a handle hold the drive number, 1 to 26: a handle ending in 0x03 leads
    // to slot 2, drive C. The values 0 and 27 to 31 fall outside the table and are refused.
    int32_t n = int32_t(handle & 0x1F) - 1;
    if (n < 0 || n > 25) return FSYS_ERR_DRIVE;
    FsysDrive* d = g_fsys.letter_slots[n];
    if (d == nullptr) return FSYS_ERR_NOT_MOUNTED;
    *out = d;
    return 0;
}

// Compares the whole handle, not just its drive bits, and returns null if no open file of this
// drive has it. The list changes while files are opened and closed, so the drive should be locked.
FsysFileNode* fsys_FindFileNode(FsysDrive* drive, FsysFileHandle handle) {
    for (FsysFileNode* n = drive->open_list; n; n = n->next)
        if (n->handle == handle) return n;
    return nullptr;
}

namespace {

// Locks a drive that was looked up without a lock. Between the lookup and the lock another thread
// may have unmounted it or put another volume in its slot, so the slot is read again through
// reread and must still give the same drive.
int32_t lock_drive(FsysFrame* f, FsysDrive* d, FsysDrive* (*reread)(const void*), const void* key) {
    int32_t lock = fsysDep_GetDeviceLockNo(d->mount_path);
    if (lock < 0) return lock;
    fsysDep_LockDevice(lock);
    f->lock = lock;
    FsysDrive* again = reread(key);
    // The lock stays recorded in the frame although the call fails; the caller has to go through
    // fsys_FrameEnd, which releases it. f->drive stays null, so the frame leaves the drive alone.
    if (again != d) return FSYS_ERR_NOT_MOUNTED;
    f->drive = d;
    d->cur_op = f->code;
    return 0;
}

// Reread function for lock_drive. The key points at the parameter of fsys_LockByLetter, which
// lives as long as the call; an invalid letter gives null and so fails the comparison.
FsysDrive* slot_of_letter(const void* key) {
    uint8_t c = upper(*static_cast<const char*>(key));
    return c >= 'A' && c <= 'Z' ? g_fsys.letter_slots[c - 'A'] : nullptr;
}

FsysDrive* slot_of_handle(const void* key) {
    int32_t n = int32_t(*static_cast<const FsysFileHandle*>(key) & 0x1F) - 1;
    return n >= 0 && n <= 25 ? g_fsys.letter_slots[n] : nullptr;
}

}  // namespace

int32_t fsys_LockByLetter(FsysFrame* f, char letter) {
    FsysDrive* d = nullptr;
    int32_t r = fsys_GetDriveByLetter(letter, &d);
    if (r != 0) return r;
    return lock_drive(f, d, slot_of_letter, &letter);
}

int32_t fsys_LockByHandle(FsysFrame* f, FsysFileHandle handle) {
    FsysDrive* d = nullptr;
    int32_t r = fsys_GetDriveByHandle(handle, &d);
    if (r != 0) return r;
    return lock_drive(f, d, slot_of_handle, &handle);
}

int32_t fsys_LockByPath(FsysFrame* f, const char* path) {
    if (path == nullptr) return FSYS_ERR_PARAM;
    // A path with a colon in second place goes by drive letter, one that starts with a slash or
    // backslash by device. Anything else, a relative name included, is refused with FSYS_ERR_PATH.
    if (path[0] != '\0' && path[1] == ':') {
        uint8_t c = upper(path[0]);
        if (c < 'A' || c > 'Z') return FSYS_ERR_PATH;
        return fsys_LockByLetter(f, path[0]);
    }
    if (path[0] != '/' && path[0] != '\\') return FSYS_ERR_PATH;
    int32_t lock = fsysDep_GetDeviceLockNo(path);
    if (lock < 0) return lock;
    int32_t index = fsysDep_GetDeviceIndex(path);
    fsysDep_LockDevice(lock);
    f->lock = lock;
    // The slot is read only after the device is locked, so it needs no second reading as in
    // lock_drive.
    FsysDrive* d = index >= 0 && index < FSYS_DEVICE_IDS ? g_fsys.device_slots[index] : nullptr;
    if (d == nullptr) {
        // Here the lock is given back at once and the frame reset to -1, or fsys_FrameEnd would
        // unlock the device a second time.
        fsysDep_UnlockDevice(lock);
        f->lock = -1;
        return FSYS_ERR_PATH;
    }
    f->drive = d;
    d->cur_op = f->code;
    return 0;
}

// Returns 0 when the path belongs to the drive and FSYS_ERR_PATH when it does not, so the result
// must not be used as a boolean. The letter form is compared with the mount letter, the device
// form with the slot table.
int32_t fsys_IsDrivePath(const FsysDrive* drive, const char* path) {
    if (path == nullptr) return FSYS_ERR_PATH;
    if (path[0] != '\0' && path[1] == ':') return upper(path[0]) == uint8_t(drive->letter) ? 0 : FSYS_ERR_PATH;
    if (path[0] == '/' || path[0] == '\\') {
        int32_t index = fsysDep_GetDeviceIndex(path);
        return index >= 0 && index < FSYS_DEVICE_IDS && g_fsys.device_slots[index] == drive ? 0 : FSYS_ERR_PATH;
    }
    return FSYS_ERR_PATH;
}

int32_t fsys_RefuseRead(const FsysDrive* drive) {
    return (drive->status->flags & FSYS_DEV_GONE) ? FSYS_ERR_READ : 0;
}

// A device that is gone outranks the other refusing states. In that case write_kind picks the
// error, write or read; the remaining states give FSYS_ERR_WRITE_PROTECT whatever write_kind says.
int32_t fsys_RefuseChange(const FsysDrive* drive, bool write_kind) {
    uint32_t f = drive->status->flags & FSYS_DEV_REFUSE_CHANGE;
    if (f == 0) return 0;
    if (f & FSYS_DEV_GONE) return write_kind ? FSYS_ERR_WRITE : FSYS_ERR_READ;
    return FSYS_ERR_WRITE_PROTECT;
}

// The flag makes the hook run once per series of changes. It can run again after the flag is
// cleared by fsys_RefreshBootInfo, a mount or an unmount.
void fsys_BackupMark(FsysDrive* drive) {
    if (drive->h_backup_mark && !(drive->flags & FSYS_DRV_BACKUP_MARK)) {
        drive->h_backup_mark(drive, FSYS_MARK_CHANGE);
        drive->flags |= FSYS_DRV_BACKUP_MARK;
    }
}

void fsys_RefreshBootInfo(FsysDrive* drive, bool with_geometry) {
    // Goes on only if the backup mark is set and FSYS_DRV_WRITTEN is clear. With both set the
    // information is left alone, and without the mark there is nothing to renew.
    if (drive->h_set_bootinfo == nullptr || (drive->flags & (FSYS_DRV_WRITTEN | FSYS_DRV_BACKUP_MARK)) != FSYS_DRV_BACKUP_MARK)
        return;
    FsysDevInfo dev{};
    // If the geometry cannot be read, the information is still stored, only without it.
    bool have = with_geometry && PrFILE_getdev(drive, &dev) == 0;
    FsysBootValues v;
    boot_values(drive, have ? &dev : nullptr, &v);
    drive->h_set_bootinfo(drive, &v);
    drive->flags &= uint16_t(~(FSYS_DRV_WRITTEN | FSYS_DRV_BACKUP_MARK));
}

// Flushes first and stops on a failure: the boot information is then not renewed and the mark
// stays set, so the volume is not recorded as settled while its data is not written.
int32_t fsys_AfterChange(FsysDrive* drive) {
    if (drive->h_flush) {
        int32_t r = drive->h_flush(drive);
        if (r < 0) return r;
    }
    fsys_RefreshBootInfo(drive, true);
    return 0;
}

// The node always leaves the open list and returns to the free list, even if the close fails;
// Fsys_Unmount's loop depends on that to end. The caller must not use the node afterwards and
// learns of a failure only from the result.
int32_t fsys_CloseNode(FsysDrive* drive, FsysFileNode* node) {
    int32_t result = 0;
    if ((node->flags & FSYS_NODE_OPEN) && node->file != nullptr) result = PrFILE_fclose(node);
    else if (node->file != nullptr) result = PrFILE_fclose(node);
    for (FsysFileNode** p = &drive->open_list; *p; p = &(*p)->next)
        if (*p == node) {
            *p = node->next;
            break;
        }
    node->flags = 0;
    node->drive = nullptr;
    node->handle = 0;
    node->file = nullptr;
    node->next = g_fsys.free_nodes;
    g_fsys.free_nodes = node;
    // With this bit clear, a set backup mark is enough for fsys_RefreshBootInfo to go ahead.
    if (result < 0) drive->flags &= uint16_t(~FSYS_DRV_WRITTEN);
    return result;
}

// ---- volume operations -------------------------------------------------------------------------------

int32_t Fsys_Init() {
    fsys_TraceIf(0x01, " Fsys_Init");
    fsys_MediaMountLogStart();
    FsysFrame f;
    fsys_FrameBegin(&f, FSYS_C_INIT, 0);
    int32_t result = 0;
    // Bit 0x01 means ready and 0x02 means an init is under way; either one refuses another init.
    if (g_fsysStatus & 0x03) {
        result = FSYS_ERR_ALREADY_INIT;
    } else {
        g_fsysStatus |= 0x02;
        // The block is static storage, zero until an init uses it: only a later init (after a
        // failed one or an end) clears it, so that the first does not write its 300 KB of
        // buffers and tables (every page of them a fault) before anything is in them.
        static bool s_blockUsed = false;
        if (s_blockUsed) {
            std::memset(static_cast<void*>(&g_fsys), 0, sizeof g_fsys);
            // The cluster-link lists belonged to the files of the block just cleared: no
            // file is open before an init, so none of them is in use.
            fsys_ClstReset();
        }
        s_blockUsed = true;
        result = fsysDep_Init();
        if (result != 0) {
            // Dropping the in-progress bit after a failure allows a later call to try again.
            g_fsysStatus &= uint16_t(~0x02);
        } else {
            PrFILE_Init();
            // One entry more than there are drives, so that the array handed to PrFILE_Attach ends
            // in a null pointer.
            FsysDrive* attach[FSYS_DRIVES + 1] = {};
            for (int n = 0; n < FSYS_DRIVES; ++n) {
                FsysDrive* d = &g_fsys.drives[n];
                PrFILE_SetupDrive(d, n);
                d->work = g_fsys.work_base;
                d->work_len = g_fsys.drive_work_size;
                d->cur_op = FSYS_OP_IDLE;
                attach[n] = d;
            }
            // Pushing from the last to the first leaves drive 0 at the head, so contexts are
            // handed out in index order at first. The file nodes below are stacked in the same
            // way.
            for (int n = FSYS_DRIVES - 1; n >= 0; --n) put_free_drive(&g_fsys.drives[n]);
            for (int n = FSYS_FILES - 1; n >= 0; --n) {
                g_fsys.nodes[n].next = g_fsys.free_nodes;
                g_fsys.free_nodes = &g_fsys.nodes[n];
            }
            PrFILE_Attach(attach);
            // Ready is set and in-progress cleared in one store, after the lists and the kit are
            // set up, because the public calls go ahead as soon as they see bit 0x01.
            g_fsysStatus = uint16_t((g_fsysStatus | 0x01) & ~0x02);
            // The adjustment tools' channel; the file system serves without it.
            if (fsys_AdjChannelWanted()) fsys_AdjCmdStart();
        }
    }
    // The frame holds no lock and no drive, so the error and exit records are written directly.
    if (result < 0) fsys_ErrorLog(FSYS_C_INIT, result);
    fsys_CallLog(FSYS_C_INIT + 0x80, 0);
    fsys_TraceIf(0x04, "*Fsys_Init - 0x%08lx", static_cast<unsigned long>(uint32_t(result)));
    return result;
}

// Mounts in stages: lock the device, reserve a letter and a context, open the device, mount or
// take the stored values, then publish the drive in the slots. A failure undoes the stages
// reached. *out_letter becomes the letter or a space, except that a call before init leaves it
// untouched.
int32_t Fsys_Mount(const char* device_path, uint32_t mount_value, char* out_letter, const volatile uint32_t* cancel) {
    fsys_TraceIf(0x01, " Fsys_Mount - %s, 0x%08lx, %p, %p", device_path ? device_path : "",
                 static_cast<unsigned long>(mount_value), static_cast<void*>(out_letter), (const void*)cancel);
    if (!(g_fsysStatus & 1)) {
        fsys_TraceIf(0x04, "*Fsys_Mount - 0x%08lx, %c", static_cast<unsigned long>(uint32_t(FSYS_ERR_NOT_INIT)), ' ');
        return FSYS_ERR_NOT_INIT;
    }
    char path[FSYS_PATH_COPY + 1];
    fsys_CopyPath(device_path, path);
    FsysFrame f;
    fsys_FrameBegin(&f, FSYS_C_MOUNT, 0);
    // A null path becomes FSYS_ERR_PARAM here and leaves through the same exit as a path without a
    // device lock.
    int32_t lock = device_path ? fsysDep_GetDeviceLockNo(path) : FSYS_ERR_PARAM;
    if (lock < 0) {
        if (out_letter) *out_letter = ' ';
        fsys_ErrorLog(FSYS_C_MOUNT, lock);
        fsys_CallLog(FSYS_C_MOUNT + 0x80, 0);
        fsys_TraceIf(0x04, "*Fsys_Mount - 0x%08lx", static_cast<unsigned long>(uint32_t(lock)));
        return lock;
    }
    fsysDep_LockDevice(lock);
    f.lock = lock;
    int32_t index = fsysDep_GetDeviceIndex(path);

    int32_t result = 0;
    FsysDrive* d = nullptr;
    char letter = ' ';
    // The mount lock covers only the reservation, not the slow device work that follows. A second
    // mount of this device cannot slip in before the slot is filled, as the device lock is held
    // throughout.
    fsysDep_LockMount();
    // The top byte of mount_value asks for a letter: 0x44000000 wants D and fails if D is taken. A
    // byte outside 'A' to 'Z', zero or a lowercase letter included, means the first free one.
    uint8_t requested = uint8_t(mount_value >> 24);
    if (index >= 0 && index < FSYS_DEVICE_IDS && g_fsys.device_slots[index] != nullptr) {
        // A second kit volume on a card that is mounted already would corrupt it.
        result = FSYS_ERR_IN_USE;
    } else if (g_fsys.free_drives == nullptr) {
        result = FSYS_ERR_NO_DRIVE;
    } else if (requested >= 'A' && requested <= 'Z') {
        if (g_fsys.letter_mask & (1u << (requested - 'A'))) result = FSYS_ERR_IN_USE;
        else letter = char(requested);
    } else {
        // Finds the lowest clear bit: with A, B and D taken the mask is 0x0B, n stops at 2 and the
        // letter is C.
        int n = 0;
        while (n < 26 && (g_fsys.letter_mask & (1u << n))) ++n;
        if (n == 26) result = FSYS_ERR_NO_DRIVE;
        else letter = char('A' + n);
    }
    if (result == 0) {
        // The bit reserves the letter while its slot is still null, so other mounts avoid it and
        // lookups still answer FSYS_ERR_NOT_MOUNTED.
        g_fsys.letter_mask |= 1u << (letter - 'A');
        d = take_free_drive();
    }
    fsysDep_UnlockMount();

    bool opened = false;
    if (result == 0) {
        size_t len = std::strlen(path);
        // The stored copy is cut to 30 characters and a terminator. lock_drive later derives the
        // device lock from this copy.
        if (len > 30) len = 30;
        std::memcpy(d->mount_path, path, len);
        d->mount_path[len] = '\0';
        d->mount_path_len = uint8_t(len);
        d->flags = 0;
        d->cur_op = FSYS_C_MOUNT;
        d->pending_error = 0;
        d->cancel = &g_fsys.default_cancel;
        result = fsysDep_OpenDevice(path, mount_value, d);
        opened = result == 0;
    }
    FsysDevInfo dev{};
    if (result == 0) {
        // The caller's cancel flag counts only from here to the end of a successful mount;
        // afterwards the drive points to the default again, since the caller's variable may not
        // outlive this call.
        if (cancel) d->cancel = cancel;
        bool deferred = false;
        if (d->h_get_bootinfo) {
            FsysBootValues bv{};
            // A negative value fails the mount. The value 1 means the stored values describe the
            // volume, so the kit mount is put off and block size, start, partition and type come
            // from them. Other values lead to a normal mount.
            int32_t r = d->h_get_bootinfo(d, mount_value, &bv);
            if (r < 0) {
                result = r;
            } else if (r == 1) {
                deferred = true;
                d->flags |= FSYS_DRV_DEFERRED;
                d->block_size = bv.block_size;
                d->block_start = bv.block_start;
                d->boot_partition = bv.partition;
                d->stored_dev = bv.geometry;
                d->fs_type = fsys_StoredFsType(&bv.geometry);
            }
        } else if (mount_value & FSYS_MOUNT_GREC) {
            // FSYS_MOUNT_GREC needs the boot information hook, so a device without one cannot be
            // mounted this way.
            result = FSYS_ERR_NO_BOOTINFO;
        }
        if (result == 0 && !deferred) result = PrFILE_Mount(d);
        if (result == 0 && d->h_status_check) {
            int32_t r = d->h_status_check(d);
            if (r < 0) {
                // The kit volume is up by now: it goes down with the failed mount, or the
                // context would return to the free list with its kit drive still mounted
                // and every later mount in it would be refused by the kit.
                if (!deferred) PrFILE_Unmount(d);
                result = r;
            }
        }
        if (result == 0 && PrFILE_getdev(d, &dev) != 0) {
            PrFILE_Unmount(d);
            result = FSYS_ERR_GENERAL;
        }
        // A debug switch for the device's row turns a mount that worked into a read error. The
        // record carries the row: index 2 is logged as 0xFF020000.
        if (result == 0 && d->row && (g_fsys.debug_switch[d->row->index] & 0x01)) {
            fsys_ErrorLog(FSYS_C_INJ_MOUNT, int32_t(0xFF000000u | uint32_t(d->row->index) << 16));
            PrFILE_Unmount(d);
            result = FSYS_ERR_READ;
        }
    }
    if (result == 0) {
        // From here lookups by letter and by device path find the drive. A caller that finds it
        // still waits for the device lock, and so sees the fields set below complete.
        fsysDep_LockMount();
        g_fsys.letter_slots[letter - 'A'] = d;
        if (index >= 0 && index < FSYS_DEVICE_IDS) g_fsys.device_slots[index] = d;
        fsysDep_UnlockMount();
        d->flags |= FSYS_DRV_MOUNTED;
        ++d->mount_count;
        d->letter = letter;
        set_root(d);
        d->cur_op = FSYS_OP_IDLE;
        d->cancel = &g_fsys.default_cancel;
        // A deferred mount took its values from the stored information, so it neither marks the
        // volume nor writes that information back.
        if (!(d->flags & FSYS_DRV_DEFERRED)) {
            if (d->h_backup_mark && !(d->flags & FSYS_DRV_BACKUP_MARK)) {
                d->h_backup_mark(d, FSYS_MARK_MOUNT);
                d->flags |= FSYS_DRV_BACKUP_MARK;
            }
            if (d->h_set_bootinfo) {
                FsysBootValues v;
                boot_values(d, &dev, &v);
                d->h_set_bootinfo(d, &v);
            }
            // Both bits start clear, so the first change after the mount calls the mark hook
            // again.
            d->flags &= uint16_t(~(FSYS_DRV_WRITTEN | FSYS_DRV_BACKUP_MARK));
        }
    } else if (opened && d->h_close) {
        // The device is closed before the context returns to the free list, where another mount
        // could take it at once.
        d->h_close(d);
    }
    fsysDep_LockMount();
    if (result != 0 && d != nullptr) {
        d->flags = 0;
        d->cur_op = FSYS_OP_IDLE;
        put_free_drive(d);
    }
    // The letter is still a space if the reservation was refused, so the bit of a letter that
    // belongs to another volume is not cleared.
    if (result != 0 && letter != ' ') g_fsys.letter_mask &= ~(1u << (letter - 'A'));
    if (result == 0) {
        d->next = g_fsys.mounted_drives;
        g_fsys.mounted_drives = d;
    }
    fsysDep_UnlockMount();
    if (result == 0) MediaDetect_pok_checkfg(path);
    if (out_letter) *out_letter = result == 0 ? letter : ' ';
    if (result < 0) fsys_ErrorLog(FSYS_C_MOUNT, result);
    fsysDep_UnlockDevice(lock);
    if (result == 0) {
        // The count moves on before the two detail records, which are written after the step.
        MediaMountLog_NextCount();
        fsys_ErrorLog(FSYS_C_MOUNTDETAIL1, int32_t(0xFFFFFFF4u));
        // Packs device index, letter and the FSYS_MOUNT_GREC choice into one word: index 1, letter
        // C and the flag set give 0xFF014301.
        fsys_ErrorLog(FSYS_C_MOUNTDETAIL2, int32_t(0xFF000000u | uint32_t(index & 0xFF) << 16 | uint32_t(uint8_t(letter)) << 8 |
                                                   ((mount_value & FSYS_MOUNT_GREC) ? 1u : 0u)));
    }
    fsys_CallLog(FSYS_C_MOUNT + 0x80, 0);
    fsys_TraceIf(0x04, "*Fsys_Mount - 0x%08lx, %c, %s, %s, %s", static_cast<unsigned long>(uint32_t(result)),
                 result == 0 ? letter : ' ', path, (mount_value & FSYS_MOUNT_GREC) ? "GREC" : "", "");
    return result;
}

// Type 0 refuses if files are open, type 1 closes them first, and type 3 closes them too but skips
// the mark and boot information. Type 2 reports success without touching the drive. Once the
// teardown starts it runs to the end, whatever fails on the way.
int32_t Fsys_Unmount(char letter, int32_t type) {
    fsys_TraceIf(0x01, " Fsys_Unmount - %c, %d", letter, int(type));
    if (!(g_fsysStatus & 1)) return FSYS_ERR_NOT_INIT;
    uint8_t c = upper(letter);
    FsysFrame f;
    fsys_FrameBegin(&f, FSYS_C_UNMOUNT, c >= 'A' && c <= 'Z' ? uint8_t(c - 'A' + 1) : 0);
    int32_t result = 0;
    if (type == 2) return fsys_FrameEnd(&f, 0);
    if (type < 0 || type > 3) return fsys_FrameEnd(&f, FSYS_ERR_PARAM);
    result = fsys_LockByLetter(&f, letter);
    if (result != 0) return fsys_FrameEnd(&f, result);
    FsysDrive* d = f.drive;
    if (type == 0 && d->open_list != nullptr) return fsys_FrameEnd(&f, FSYS_ERR_FILES_OPEN);
    // Only the first failure is kept, as later ones are often its consequence, and none of them
    // stops the teardown.
    int32_t first_failure = 0;
    while (d->open_list != nullptr) {
        int32_t r = fsys_CloseNode(d, d->open_list);
        if (r < 0 && first_failure == 0) first_failure = r;
    }
    if (type == 0 || type == 1) {
        fsys_BackupMark(d);
        if (d->h_set_bootinfo) {
            FsysBootValues v;
            // No geometry is passed here, unlike at mount. The mark is set before this hook runs,
            // and both flags are cleared after it.
            boot_values(d, nullptr, &v);
            d->h_set_bootinfo(d, &v);
            d->flags &= uint16_t(~(FSYS_DRV_WRITTEN | FSYS_DRV_BACKUP_MARK));
        }
    }
    // The kit writes its buffers back before the device goes away.
    PrFILE_Unmount(d);
    if (d->h_flush) {
        int32_t r = d->h_flush(d);
        if (r < 0 && first_failure == 0) first_failure = r;
    }
    if (d->h_close) {
        int32_t r = d->h_close(d);
        if (r < 0 && first_failure == 0) first_failure = r;
    }
    // Without a medium the failures of closing and flushing are dropped and the unmount reports 0.
    // The flags are read now because the drive is given away below.
    bool no_medium = (d->status->flags & FSYS_STAT_NOM) != 0;
    d->flags = 0;
    fsysDep_LockMount();
    g_fsys.letter_slots[uint8_t(d->letter) - 'A'] = nullptr;
    // Clears each device slot that points at this drive, so no path leads to a context on the free
    // list.
    for (FsysDrive*& slot : g_fsys.device_slots)
        if (slot == d) slot = nullptr;
    remove_mounted(d);
    g_fsys.letter_mask &= ~(1u << (uint8_t(d->letter) - 'A'));
    d->cur_op = FSYS_OP_IDLE;
    // Detaches the drive from the frame before it is given away: another mount may own it by the
    // time fsys_FrameEnd runs. The frame still releases the device lock, which it keeps by number.
    f.drive = nullptr;
    put_free_drive(d);
    fsysDep_UnlockMount();
    result = no_medium ? 0 : first_failure;
    fsys_FrameEnd(&f, result);
    fsys_TraceIf(0x04, "*Fsys_Unmount - 0x%08lx", static_cast<unsigned long>(uint32_t(result)));
    return result;
}

// Bit 0 stands for A, so volumes on A and C give 0x05. The slots are read rather than letter_mask,
// which leaves out letters only reserved by a mount in progress. Before init the result is 0.
uint32_t Fsys_GetMountDrives() {
    fsys_TraceIf(0x01, " Fsys_GetMountDrives");
    if (!(g_fsysStatus & 1)) return 0;
    fsys_CallLog(FSYS_C_GETMOUNTDRIVES, 0);
    uint32_t mask = 0;
    fsysDep_LockMount();
    for (int n = 0; n < 26; ++n)
        if (g_fsys.letter_slots[n]) mask |= 1u << n;
    fsysDep_UnlockMount();
    fsys_CallLog(FSYS_C_GETMOUNTDRIVES + 0x80, 0);
    fsys_TraceIf(0x04, "*Fsys_GetMountDrives - 0x%08lx", static_cast<unsigned long>(mask));
    return mask;
}

int32_t Fsys_GetDriveInfo(char letter, FsysDriveInfo* out) {
    fsys_TraceIf(0x01, " Fsys_GetDriveInfo - %c, %p", letter, static_cast<void*>(out));
    if (!(g_fsysStatus & 1)) return FSYS_ERR_NOT_INIT;
    uint8_t c = upper(letter);
    FsysFrame f;
    fsys_FrameBegin(&f, FSYS_C_GETDRIVEINFO, c >= 'A' && c <= 'Z' ? uint8_t(c - 'A' + 1) : 0);
    int32_t result = fsys_LockByLetter(&f, letter);
    // Tested after the lock, so an unmounted letter is reported ahead of a null pointer.
    if (result == 0 && out == nullptr) result = FSYS_ERR_PARAM;
    if (result == 0) {
        std::memset(out, 0, sizeof *out);
        // A failed check does not stop the filling: the caller gets the error together with the
        // drive's current status.
        if (f.drive->h_status_check) result = f.drive->h_status_check(f.drive);
        fill_info(f.drive, f.drive->block_size, out);
    }
    fsys_FrameEnd(&f, result);
    fsys_TraceIf(0x04, "*Fsys_GetDriveInfo - 0x%08lx", static_cast<unsigned long>(uint32_t(result)));
    return result;
}

// Asks a device by path without mounting it. It borrows a free drive context to open the device,
// so it fails with FSYS_ERR_NO_DRIVE when all contexts are taken.
int32_t Fsys_GetDeviceInfo(const char* device_path, FsysDriveInfo* out) {
    fsys_TraceIf(0x01, " Fsys_GetDeviceInfo - %s, %p", device_path ? device_path : "", static_cast<void*>(out));
    if (!(g_fsysStatus & 1)) return FSYS_ERR_NOT_INIT;
    char path[FSYS_PATH_COPY + 1];
    fsys_CopyPath(device_path, path);
    FsysFrame f;
    fsys_FrameBegin(&f, FSYS_C_GETDEVICEINFO, 0);
    int32_t lock = device_path ? fsysDep_GetDeviceLockNo(path) : FSYS_ERR_PARAM;
    if (lock < 0) return fsys_FrameEnd(&f, lock);
    fsysDep_LockDevice(lock);
    f.lock = lock;
    if (out == nullptr) return fsys_FrameEnd(&f, FSYS_ERR_PARAM);
    std::memset(out, 0, sizeof *out);
    fsysDep_LockMount();
    FsysDrive* d = take_free_drive();
    fsysDep_UnlockMount();
    if (d == nullptr) return fsys_FrameEnd(&f, FSYS_ERR_NO_DRIVE);
    d->flags = 0;
    d->pending_error = 0;
    d->cur_op = FSYS_C_GETDEVICEINFO;
    d->cancel = &g_fsys.default_cancel;
    int32_t result = fsysDep_OpenDevice(path, 0, d);
    if (result != 0) {
        // The open may fail before a status exists, so the pointer is tested; if there is one, its
        // flags are all the caller gets.
        if (d->status) out->status = static_cast<uint16_t>(d->status->flags);
    } else {
        if (d->h_status_check) result = d->h_status_check(d);
        uint32_t bs = d->status->block_size;
        // The reported block size is limited to 4 MiB: a device with 8 MiB blocks shows 0x400000.
        fill_info(d, bs > 0x400000 ? 0x400000 : bs, out);
        // The frame is never given this borrowed drive, so the marking that fsys_FrameEnd does
        // after a write error has to be done here, while the device is still open.
        if (result == FSYS_ERR_WRITE && d->h_backup_mark && !(d->status->flags & FSYS_STAT_NOM) &&
            !(d->flags & FSYS_DRV_BACKUP_MARK)) {
            d->h_backup_mark(d, FSYS_MARK_CHANGE);
            d->flags |= FSYS_DRV_BACKUP_MARK;
        }
        if (d->h_close) d->h_close(d);
    }
    d->flags = 0;
    d->cur_op = FSYS_OP_IDLE;
    fsysDep_LockMount();
    put_free_drive(d);
    fsysDep_UnlockMount();
    fsys_FrameEnd(&f, result);
    fsys_TraceIf(0x04, "*Fsys_GetDeviceInfo - 0x%08lx", static_cast<unsigned long>(uint32_t(result)));
    return result;
}

// Returns 0, not a space, when the path has no mounted volume, is null or comes before init. The
// device lock keeps a mount or unmount of the device from changing the slot between the test and
// the read.
char Fsys_GetDriveLetter(const char* device_path) {
    fsys_TraceIf(0x01, " Fsys_GetDriveLetter - %s", device_path ? device_path : "");
    if (!(g_fsysStatus & 1) || device_path == nullptr) return 0;
    char path[FSYS_PATH_COPY + 1];
    fsys_CopyPath(device_path, path);
    fsys_CallLog(FSYS_C_GETDRIVELETTER, 0);
    char letter = 0;
    int32_t lock = fsysDep_GetDeviceLockNo(path);
    if (lock >= 0) {
        fsysDep_LockDevice(lock);
        int32_t index = fsysDep_GetDeviceIndex(path);
        if (index >= 0 && index < FSYS_DEVICE_IDS && g_fsys.device_slots[index]) letter = g_fsys.device_slots[index]->letter;
        fsysDep_UnlockDevice(lock);
    }
    fsys_CallLog(FSYS_C_GETDRIVELETTER + 0x80, 0);
    fsys_TraceIf(0x04, "*Fsys_GetDriveLetter - 0x%02x", static_cast<unsigned>(uint8_t(letter)));
    return letter;
}

