// The file manager's drives and handlers: the drive table and the per-drive records
// (mounted state and letter, media information, free space and the space reserve, the last
// mount-related result), the open-handle table, the shared directory search, the handler of
// every request kind, the result mapping with its medium check, and the start-up detection
// with the detection callback that tells the companion processor about the medium.
//
// Handlers run in tsk_file_mgr; the records are read by direct entries in other tasks under
// semaphore 15, which every update here takes too.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "app/extif/extif_ops.h"
#include "app/sys/sys_info.h"
#include "fs/eyefi/eyefi.h"
#include "fs/fmgr/fmgr_internal.h"
#include "fs/mediamount/mediamount.h"

// Holds the last percentage that Fsys_Format passed to format_progress. Handlers do not clear it
// at the start of a format; only fmgr_DrivesReset sets it back to 0, so between formats it shows
// the last value reported.
volatile int32_t g_fmgr_format_progress = 0;

// The row with a negative number ends the table, and both lookups stop there. The numbers 1 and 2
// are also indexes into s_drives and the bounds of the loops over the drives, so a further drive
// needs those, drive_of and fmgr_CurrentDrive changed along with this table.
const FmgrDriveRow fmgr_driveTbl[] = {
    {1, 0x41000000, "/dev/vx", 'A'},
    {2, 0x42000000, "/dev/mmca", 'B'},
    {-1, 0, "", 0},
};

// fmgr_MapTable searches this from the top and takes the first match. A code without a row becomes
// FMGR_ERR_MEDIA, so a new Fsys failure that means something else needs a row here.
const FmgrErrRow fmgr_errChgTbl[18] = {
    {static_cast<int32_t>(0x80010000u), FMGR_ERR_MEDIA}, {static_cast<int32_t>(0x80010001u), FMGR_ERR_MEDIA},
    {FSYS_ERR_READ, FMGR_ERR_MEDIA},                      {FSYS_ERR_WRITE, FMGR_ERR_MEDIA},
    {FSYS_ERR_DEVICE, FMGR_ERR_MEDIA},                    {FSYS_ERR_KIT_IO, FMGR_ERR_FORMAT},
    {FSYS_ERR_MOUNT, FMGR_ERR_FORMAT},                    {FSYS_ERR_DRIVE, FMGR_ERR_PATH},
    {FSYS_ERR_PATH, FMGR_ERR_PATH},                       {FSYS_ERR_NOT_FOUND, FMGR_ERR_PATH},
    {FSYS_ERR_NO_BOOTINFO, FMGR_ERR_PATH},                {static_cast<int32_t>(0x80000091u), FMGR_ERR_PATH},
    {FSYS_ERR_CANCELLED, FMGR_ERR_CANCELLED},             {FSYS_ERR_DENIED, FMGR_ERR_DENIED},
    {FSYS_ERR_FULL, FMGR_ERR_FULL},                       {FSYS_ERR_WRITE_PROTECT, FMGR_ERR_WRITE_PROTECT},
    {static_cast<int32_t>(0x80000087u), FMGR_ERR_FSYS_87}, {FSYS_ERR_PARAM, FMGR_ERR_PARAM},
};

namespace {

// Every type valid_type accepts is 0x8000 or above, so this value cannot be mistaken for a real
// one. kTypeNone does not even fit the 16 bits a real type has.
constexpr uint32_t kTypeUnknown = 0x3FFF;
constexpr uint32_t kTypeNone = 0xFFFFFFFFu;
constexpr int32_t kStatusMounted = 256;
constexpr int32_t kStatusAlready = 257;
constexpr int32_t kStatusNoMedia = 258;
constexpr int32_t kUnmounted = 512;
constexpr int32_t kNotMounted = 513;
constexpr uint32_t kReserveBytes = 152781;
constexpr uint8_t kLogDetect = 240;
constexpr uint8_t kLogStartup = 241;

// state and letter are atomic because handlers and direct entries also read them without the lock;
// the plain fields are read and written with the drive lock held. State 1 means mounted and 0
// means not mounted.
struct Drive {
    std::atomic<uint32_t> state{0};
    std::atomic<char> letter{0};
    FmgrFreeSpace free{};
    // Free clusters as Fsys last reported them. free.free_clusters starts from the same figure and
    // is lowered by free_check for each accepted write, so the two drift apart until the next
    // refresh_free.
    uint32_t free_at_refresh = 0;
    uint8_t reserve_flag1 = 0;
    uint8_t reserve_flag2 = 0;
    uint32_t reserve_bytes = 0;
    FmgrMediaInfo media{};
    // Set when a mount was answered with FMGR_ERR_MOUNTED. While it is set, fmgr_FillDriveState
    // reports that code ahead of anything the media flags say.
    uint32_t refused = 0;
    // The last unmount was refused, files being open on the volume: it is still mounted.
    uint32_t kept_mounted = 0;
    // The mount, unmount, eject and format handlers store this with the drive number already
    // merged in by fmgr_WithDrive, so compare it with a bare FMGR_ERR code only where that code
    // carries no drive.
    std::atomic<int32_t> last_result{FMGR_ERR_NO_MEDIA};
};

// Drive numbers index this directly and element 0 stays unused. fmgr_CurrentDrive answers 1 or 2
// only, which is why its result can be used as an index without a check.
Drive s_drives[3];   // 1 and 2
std::atomic<uint8_t> s_default_drive{1};

struct OpenHandle {
    uint32_t handle;
    char letter;
};
// A zero handle marks a free slot. Only files opened by h_open are listed; the read-file and
// write-file steps keep their handle in the request's own state, so handle_drive cannot find
// those.
OpenHandle s_handles[FMGR_HANDLES];

struct FindContext {
    FsysFind find;
    uint8_t sequence;
};
// There is one search context for all callers. The sequence number is how h_find tells whether the
// context still stands where a given caller left it.
FindContext s_find;

// Any number other than 1 or 2, including the 0 that path and handle lookups give for "no drive",
// yields nullptr, so callers test the result before use.
Drive* drive_of(int32_t number) { return number == 1 || number == 2 ? &s_drives[number] : nullptr; }

bool valid_type(uint16_t t) {
    return (t >= 0x8000 && t <= 0x8005) || t == 0x80FF || t == 0x8100 || (t >= 0x8400 && t <= 0x8402) || t == 0x84FF;
}

// Call with the drive lock held. With no_medium the record says that the slot is empty; without it
// the flags are clear and the type is unknown, which is the starting point for filling in a card
// that is present.
void reset_media(Drive& d, bool no_medium) {
    d.media = no_medium ? FmgrMediaInfo{FMGR_MEDIA_NONE, kTypeNone, 0, 0} : FmgrMediaInfo{0, kTypeUnknown, 0, 0};
}

// Call with the drive lock held. This also drops what Fmgr_SetSpaceReserve stored, so the reserve
// settings do not outlive an unmount that clears the records or a failed refresh.
void clear_free(Drive& d) {
    d.free = FmgrFreeSpace{};
    d.free_at_refresh = 0;
    d.reserve_flag1 = d.reserve_flag2 = 0;
    d.reserve_bytes = 0;
}

// The device information's 32-bit words, copied field by field into the 16-byte record.
FmgrFreeSpace free_record(const FsysDevInfo& dev) {
    uint32_t bps = dev.bytes_per_sector, spc = dev.sectors_per_cluster;
    // A 65,536-sector cluster does not fit the 16-bit factor; the product stays the same.
    while (spc > 0xFFFF && bps <= 0x7FFF) {
        // 512-byte sectors with 65,536 to a cluster become 1,024 and 32,768 in one pass,
        // 33,554,432 bytes either way. The loop's bound on bps keeps the doubled value within 16
        // bits.
        spc >>= 1;
        bps <<= 1;
    }
    // Whatever still exceeds 16 bits is capped at 65,535 here, since a plain cast would wrap it to
    // a small or zero factor.
    return FmgrFreeSpace{dev.total_clusters, dev.free_clusters, uint16_t(std::min<uint32_t>(bps, 0xFFFF)),
                         uint16_t(std::min<uint32_t>(spc, 0xFFFF)), dev.free_block_clusters};
}

// The cast comes before the multiplication because two uint16_t values would be multiplied as
// signed int and could overflow; the largest product, 65,535 squared, still fits 32 unsigned bits.
// A cleared record gives 0, which callers must handle before dividing.
uint32_t cluster_size(const FmgrFreeSpace& f) { return uint32_t(f.bytes_per_sector) * f.sectors_per_cluster; }

// The whole record is replaced, so flags that come from the mount answer have to be added after
// this call. The caller holds the drive lock.
void media_from_info(Drive& d, const FsysDriveInfo& info) {
    uint32_t flags = 0;
    if (info.status & FSYS_STAT_WP) flags |= FMGR_MEDIA_WRITE_PROTECT;
    if (info.status & FSYS_STAT_RO) flags |= FMGR_MEDIA_READ_ONLY;
    if (info.status & FSYS_STAT_BBO) flags |= FMGR_MEDIA_BAD_BLOCKS;
    if (info.status & FSYS_STAT_FAKE) flags |= FMGR_MEDIA_FAKE;
    // The card id is handed over in descending order, byte 11 first and byte 7 last.
    uint8_t id[5] = {info.id[11], info.id[10], info.id[9], info.id[8], info.id[7]};
    d.media = FmgrMediaInfo{flags, valid_type(info.type) ? info.type : kTypeUnknown, info.rate & 0xFFFF,
                            EyeFi_IsEyeFiId(id) ? FMGR_EXTRA_WIRELESS : 0u};
}

// Both "mounted" and "already mounted" count as success, so repeating a device mount does no harm
// to the result. Status 259 has no case here and answers FMGR_ERR_INTERNAL, while
// media_from_status records it as FMGR_MEDIA_ERROR.
int32_t status_code(int32_t status) {
    switch (status) {
    case kStatusMounted:
    case kStatusAlready:
        return FMGR_OK;
    case kStatusNoMedia:
        return FMGR_ERR_NO_MEDIA;
    case 260:
        return FMGR_ERR_MEDIA;
    case 261:
        return FMGR_ERR_STATUS_261;
    case 263:
        return FMGR_ERR_STATUS_263;
    default:
        return FMGR_ERR_INTERNAL;
    }
}

// Media information from the medium status; a failed device query is the answer.
int32_t media_from_status(Drive& d, const FmgrDriveRow* row, int32_t status) {
    int32_t r = FMGR_OK;
    if (!fmgr_LockDrives()) return FMGR_ERR_INTERNAL;
    // The record is cleared before the device is asked, so a failed query leaves an unknown type
    // without flags and not the previous card's data. The lock is given up during the query, and
    // readers may see the cleared record meanwhile.
    reset_media(d, false);
    fmgr_UnlockDrives();
    if (status == kStatusMounted || status == kStatusAlready) {
        FsysDriveInfo info{};
        int32_t f = Fsys_GetDeviceInfo(row->device, &info);
        if (f == 0) {
            if (!fmgr_LockDrives()) return FMGR_ERR_INTERNAL;
            media_from_info(d, info);
            fmgr_UnlockDrives();
        } else {
            r = fmgr_MapTable(f);
        }
        return r;
    }
    uint32_t flag = status == kStatusNoMedia ? FMGR_MEDIA_NONE
                    : (status == 259 || status == 260) ? FMGR_MEDIA_ERROR
                    : status == 261 ? FMGR_MEDIA_STATUS_261
                    : status == 263 ? FMGR_MEDIA_STATUS_263 : 0u;
    if (!fmgr_LockDrives()) return FMGR_ERR_INTERNAL;
    d.media.flags |= flag;
    fmgr_UnlockDrives();
    return r;
}

// A device that was not mounted counts as unmounted, so callers may dispatch an unmount without
// knowing the device's state.
int32_t unmount_code(int32_t answer) { return answer == kUnmounted || answer == kNotMounted ? FMGR_OK : FMGR_ERR_INTERNAL; }

// The mapping of an Fsys failure with the medium check of the drive's device. A query that
// fails because the medium went (the device of a mount that failed opens no more) still
// gives its status, which says so.
int32_t map_medium(int32_t fsys, int32_t drive) {
    const FmgrDriveRow* row = fmgr_DriveByNumber(drive);
    if (row != nullptr) {
        // The zeroed record matters because the query's result is ignored: if the query writes
        // nothing, the status reads as "no flag" and the table decides.
        FsysDriveInfo info{};
        char letter = Fsys_GetDriveLetter(row->device);
        if (letter) Fsys_GetDriveInfo(letter, &info);
        else Fsys_GetDeviceInfo(row->device, &info);
        if (info.status & FSYS_STAT_NOM) return FMGR_ERR_NO_MEDIA;
    }
    // This is also the path for drive 0, where no device can be asked and the code is mapped
    // without a medium check.
    return fmgr_MapTable(fsys);
}

// Free-space refresh of a drive; a failure clears its free-space information.
int32_t refresh_free(int32_t number) {
    Drive* d = drive_of(number);
    const FmgrDriveRow* row = fmgr_DriveByNumber(number);
    if (d == nullptr || row == nullptr) return FMGR_ERR_PARAM;
    if (!fmgr_LockDrives()) return FMGR_ERR_INTERNAL;
    char letter = d->letter.load();
    FsysDevInfo dev{};
    // The letter comes from the record, so a mount must store it before refreshing. With no letter
    // Fsys is not called and the drive counts as not mounted, which clears the free-space record.
    int32_t r = letter ? Fsys_GetFreeSpace(letter, &dev) : FSYS_ERR_NOT_MOUNTED;
    if (r == 0) {
        d->free = free_record(dev);
        d->free_at_refresh = dev.free_clusters;
    } else {
        clear_free(*d);
    }
    fmgr_UnlockDrives();
    // The mapping queries the device again, so it is done after the lock has been released.
    return r == 0 ? FMGR_OK : map_medium(r, number);
}

// The free-cluster check of a write of `bytes`.
int32_t free_check(int32_t number, uint64_t bytes) {
    Drive* d = drive_of(number);
    if (d == nullptr) return FMGR_ERR_FULL;
    if (!fmgr_LockDrives()) return FMGR_ERR_INTERNAL;
    uint32_t cs = cluster_size(d->free);
    // Rounds up to whole clusters. With 32,768-byte clusters 0 bytes need 0, 1 byte needs 1,
    // 32,768 need 1 and 100,000 need 4. An unknown cluster size gives a need that no 32-bit count
    // can meet, so the write is refused as full; an empty write still passes.
    uint64_t needed = bytes == 0 ? 0 : cs == 0 ? UINT64_MAX : bytes <= cs ? 1 : (bytes + cs - 1) / cs;
    int32_t r = FMGR_ERR_FULL;
    // The test uses the count of the last refresh, while the running count that Fmgr_GetFreeInfo
    // builds on is the one lowered. That count stops at 0 and does not wrap.
    if (uint64_t(d->free_at_refresh) >= needed) {
        d->free.free_clusters = d->free.free_clusters > needed ? d->free.free_clusters - uint32_t(needed) : 0;
        r = FMGR_OK;
    }
    fmgr_UnlockDrives();
    return r;
}

// Free clusters less the reserve: 3 fixed, 1 for each flag that is not 1, and the clusters of
// kReserveBytes not yet covered by reserve_bytes. With 32,768-byte clusters, both flags 0 and
// reserve_bytes 0 that is 3 + 2 + 5 = 10, so 1,000 free gives 990; with reserve_bytes 40,000 the
// last part is 5 - 2 = 3 and the reserve 8. The caller holds the drive lock.
uint32_t usable_clusters(const Drive& d) {
    uint32_t running = d.free.free_clusters;
    if (running == 0) return 0;
    int64_t reserve = 3 + (d.reserve_flag1 != 1 ? 1 : 0) + (d.reserve_flag2 != 1 ? 1 : 0);
    uint32_t cs = cluster_size(d.free);
    if (cs != 0 && d.reserve_bytes < kReserveBytes)
        reserve += int64_t((kReserveBytes + cs - 1) / cs) - int64_t((uint64_t(d.reserve_bytes) + cs - 1) / cs);
    // The subtraction is signed, so a reserve larger than the free space gives 0 and not a huge
    // unsigned count.
    int64_t usable = int64_t(running) - reserve;
    return usable > 0 ? uint32_t(usable) : 0;
}

// ---- dates -----------------------------------------------------------------------------------------

void to_fat(const FmgrDateTime& t, uint16_t* date, uint16_t* time) {
    // A FAT date has 7 bits for the year, counted from 1980: earlier years become 1980 and 2108
    // wraps to 1980. 2015-06-15 13:45:31 gives date 35 * 512 + 6 * 32 + 15 = 18127 and time 13 *
    // 2048 + 45 * 32 + 15 = 28079.
    uint32_t year = t.year >= 1980 ? uint32_t(t.year - 1980) % 128 : 0;
    *date = uint16_t(year * 512 + (t.month & 0xF) * 32 + (t.day & 0x1F));
    *time = uint16_t((t.hour & 0x1F) * 2048 + (t.minute & 0x3F) * 32 + (t.second & 0x3F) / 2);
}

// The reverse of to_fat, except that FAT keeps seconds in steps of two: time 28079 comes back as
// 13:45:30, so a stamp of 13:45:31 does not survive the round trip.
FmgrDateTime from_fat(uint16_t date, uint16_t time) {
    return FmgrDateTime{uint16_t((date >> 9) + 1980), uint8_t((date >> 5) & 0xF), uint8_t(date & 0x1F), uint8_t(time >> 11),
                        uint8_t((time >> 5) & 0x3F), uint8_t((time & 0x1F) * 2)};
}

// The slots are creation date and time, update date and time, and access date, in the order
// open_step fills them from existing stamps. Here one moment goes into all of them.
FsysFileTimes file_times(uint16_t date, uint16_t time) {
    FsysFileTimes t{};
    t.v[0] = date;
    t.v[1] = time;
    t.v[2] = date;
    t.v[3] = time;
    t.v[4] = date;
    return t;
}

// ---- helpers of the handlers ------------------------------------------------------------------------

template <typename T>
T params_of(const FmgrNode* n) {
    // Copying the bytes into a local lets the request's parameter storage be read as T without
    // depending on its alignment or declared type. T has to be trivially copyable.
    T p;
    std::memcpy(&p, n->params, sizeof p);
    return p;
}

// The path of a request: the path slot's copy (asynchronous) or the caller's rewritten one.
const char* path_of(const FmgrNode* n, const char* own) { return n->path ? n->path : own; }

// Ends a common handler. The bare code is logged before the drive number is merged in. Only id and
// result are written, so a handler sets value1, value2 and the other fields itself before coming
// here. Passing drive 0 leaves the code bare.
void finish(FmgrNode* n, FmgrResult* out, int32_t result, int32_t drive) {
    if (result != FMGR_OK) {
        fmgr_LogError(62u + n->kind, result);
        result = fmgr_WithDrive(result, drive);
    }
    out->id = n->id;
    out->result = result;
}

// Gives 0 for a handle that is not in the table. Zero is excluded explicitly because it would
// match the first free slot.
int32_t handle_drive(uint32_t handle) {
    for (const OpenHandle& h : s_handles)
        if (h.handle == handle && handle != 0) {
            const FmgrDriveRow* row = fmgr_DriveByLetter(h.letter);
            return row ? row->number : 0;
        }
    return 0;
}

// Does not match handle 0, so this cannot be used to find a free slot; h_open searches for one
// itself.
OpenHandle* handle_slot(uint32_t handle) {
    for (OpenHandle& h : s_handles)
        if (h.handle == handle && handle != 0) return &h;
    return nullptr;
}

// Forgets the handles without closing them. It belongs after the volume under them is gone, when a
// later close or write on an old handle must be turned away.
void clear_handles() {
    for (OpenHandle& h : s_handles) h = OpenHandle{0, 0};
}

// The volume goes first and the device below it second. Both answers are ignored because this is
// the clean-up after a failure whose code the caller already has. Letter 0 means that no volume
// was mounted.
void unmount_both(Drive& d, const FmgrDriveRow* row, char letter) {
    if (letter) Fsys_Unmount(letter, 1);
    fsys_UnmountDispatch(row->device);
    (void)d;
}

// Media information after Fsys_Mount answered `answer`.
void media_after_mount(Drive& d, const FmgrDriveRow* row, int32_t answer, char letter) {
    // A mount refused because the volume is in use says nothing new about the card, so the
    // existing record stays.
    if (answer == FSYS_ERR_IN_USE) return;
    FsysDriveInfo info{};
    // After a successful mount the volume is asked by its letter; after a failed one there is no
    // letter, and the device is asked.
    int32_t q = answer == 0 ? Fsys_GetDriveInfo(letter, &info) : Fsys_GetDeviceInfo(row->device, &info);
    if (!fmgr_LockDrives()) return;
    reset_media(d, false);
    if (q == 0 || answer != 0) {
        // media_from_info overwrites the flags, so the error and format flags taken from the mount
        // answer are added after it.
        if (q == 0) media_from_info(d, info);
        if (answer == FSYS_ERR_DEVICE || answer == FSYS_ERR_READ || answer == FSYS_ERR_WRITE) d.media.flags |= FMGR_MEDIA_ERROR;
        if (answer == FSYS_ERR_MOUNT || answer == FSYS_ERR_KIT_IO) d.media.flags |= FMGR_MEDIA_FORMAT;
    }
    fmgr_UnlockDrives();
}

// A missing card outranks every mount error, because a card pulled during the mount can produce
// any of them. The switch then overrides the general table where a mount means something
// different: FSYS_ERR_NO_BOOTINFO is a path error in the table but an internal one here.
int32_t judge_mount_failure(int32_t answer, int32_t drive) {
    if (map_medium(answer, drive) == FMGR_ERR_NO_MEDIA) return FMGR_ERR_NO_MEDIA;
    switch (answer) {
    case FSYS_ERR_DEVICE:
    case FSYS_ERR_READ:
    case FSYS_ERR_WRITE:
        return FMGR_ERR_MEDIA;
    case FSYS_ERR_NO_BOOTINFO:
        return FMGR_ERR_INTERNAL;
    case FSYS_ERR_IN_USE:
        return FMGR_ERR_MOUNTED;
    case FSYS_ERR_PATH:
        return FMGR_ERR_PATH;
    case FSYS_ERR_MOUNT:
    case FSYS_ERR_KIT_IO:
        return FMGR_ERR_FORMAT;
    default:
        return fmgr_MapTable(answer);
    }
}

// The first condition that holds is the answer, so a card that is both read-only and
// write-protected reports FMGR_ERR_READ_ONLY. A failed query still counts when its status says
// that the medium is gone.
int32_t judge_flags(char letter, const char* device) {
    FsysDriveInfo info{};
    int32_t r = letter ? Fsys_GetDriveInfo(letter, &info) : Fsys_GetDeviceInfo(device, &info);
    if (r != 0 && !(info.status & FSYS_STAT_NOM)) return fmgr_MapTable(r);
    if (info.status & FSYS_STAT_NOM) return FMGR_ERR_NO_MEDIA;
    if (info.status & FSYS_STAT_BBO) return FMGR_ERR_BAD_BLOCKS;
    if (info.status & FSYS_STAT_RO) return FMGR_ERR_READ_ONLY;
    if (info.status & FSYS_STAT_WP) return FMGR_ERR_WRITE_PROTECT;
    if (info.status & FSYS_STAT_FAKE) return FMGR_ERR_FAKE;
    return FMGR_OK;
}

// These codes describe a card with restrictions whose volume is mounted all the same. The mount
// handler therefore keeps the mount and still returns the code to the caller, so a result other
// than FMGR_OK does not by itself mean "not mounted".
bool mounted_ok(int32_t r) {
    return r == FMGR_OK || r == FMGR_ERR_WRITE_PROTECT || r == FMGR_ERR_READ_ONLY || r == FMGR_ERR_FAKE ||
           r == FMGR_ERR_BAD_BLOCKS;
}

// State and letter change under one lock, so fmgr_FillDriveState, which reads them under it, gets
// a matching pair. If the lock is not obtained, both keep their old values.
void set_state(Drive& d, uint32_t state, char letter) {
    if (!fmgr_LockDrives()) return;
    d.state.store(state);
    d.letter.store(letter);
    fmgr_UnlockDrives();
}

// ---- common handlers -----------------------------------------------------------------------------

// A volume whose unmount was refused (a drive change while files were open on it) is still
// mounted: as long as the card has not left its slot since, the mount takes it as it is, and
// the files open on it stay usable. A card pulled meanwhile loses the old volume here, and
// the drive is mounted afresh. True when the mount is answered.
bool mount_kept_volume(Drive& d, const FmgrDriveRow* row, int32_t number, FmgrResult* out, FmgrNode* n) {
    if (!fmgr_LockDrives()) return false;
    const bool kept = d.kept_mounted != 0;
    // The mark is used up by the first mount that looks at it, whatever comes of it, so a later
    // mount cannot take a volume over on old information.
    d.kept_mounted = 0;
    fmgr_UnlockDrives();
    if (!kept) return false;
    const char letter = d.letter.load();
    // Fsys must still have the same letter on this device; otherwise the record no longer
    // describes the mounted volume and the ordinary mount takes over.
    if (letter == 0 || d.state.load() != 1 || Fsys_GetDriveLetter(row->device) != letter) return false;
    int32_t r = judge_flags(letter, row->device);
    if (!mounted_ok(r)) {
        // The old volume and its handles are removed before returning false, so that the ordinary
        // mount in h_mount starts from an unmounted drive.
        unmount_both(d, row, letter);
        clear_handles();
        set_state(d, 0, 0);
        return false;
    }
    media_after_mount(d, row, 0, letter);
    const int32_t f = refresh_free(number);
    if (f != FMGR_OK) r = f;
    if (fmgr_LockDrives()) {
        d.refused = 0;
        fmgr_UnlockDrives();
    }
    d.last_result.store(fmgr_WithDrive(r, number));
    finish(n, out, r, number);
    return true;
}

// Mounts in two layers: the device through fsys_MountDispatch, then for types 1 and 4 the volume
// through Fsys_Mount. Type 2 stops after the device and takes the letter from the drive table. The
// result is judged by mounted_ok, which decides between recording the mount and undoing both
// layers.
void h_mount(FmgrNode* n, FmgrResult* out) {
    FmgrMountParam p = params_of<FmgrMountParam>(n);
    int32_t number = p.drive;
    const FmgrDriveRow* row = fmgr_DriveByNumber(number);
    Drive* d = drive_of(number);
    if (row == nullptr || d == nullptr) return finish(n, out, FMGR_ERR_INTERNAL, 0);
    if ((p.type == 1 || p.type == 4) && mount_kept_volume(*d, row, number, out, n)) return;
    int32_t status = fsys_MountDispatch(row->device);
    int32_t r = status_code(status);
    if (r != FMGR_OK) {
        int32_t f = media_from_status(*d, row, status);
        r = r != FMGR_OK ? r : f;
        if (r == FMGR_ERR_NO_MEDIA) {
            // With no card in the slot the device layer is taken down again; there is no letter
            // yet, so the volume part is skipped.
            unmount_both(*d, row, 0);
            if (fmgr_LockDrives()) {
                reset_media(*d, true);
                fmgr_UnlockDrives();
            }
        }
        d->last_result.store(fmgr_WithDrive(r, number));
        return finish(n, out, r, number);
    }
    char letter = 0;
    int32_t answer = 0;
    if (p.type == 1 || p.type == 4) {
        // Types 1 and 4 differ only in the FSYS_MOUNT_GREC addition to the mount value.
        uint32_t value = row->mount_value + (p.type == 4 ? FSYS_MOUNT_GREC : 0);
        answer = Fsys_Mount(row->device, value, &letter, nullptr);
        if (answer != 0) letter = 0;
        media_after_mount(*d, row, answer, letter);
        r = answer != 0 ? judge_mount_failure(answer, number) : judge_flags(letter, row->device);
    } else if (p.type == 2) {
        media_from_status(*d, row, status);
        letter = row->letter;
        r = FMGR_OK;
    } else {
        r = FMGR_ERR_INTERNAL;
    }
    if (mounted_ok(r)) {
        if (p.type == 1 || p.type == 4) {
            // The letter is stored ahead of the state because refresh_free reads it from the
            // record. If the refresh fails, its code replaces r, the next mounted_ok test fails
            // and the mount is undone.
            d->letter.store(letter);
            int32_t f = refresh_free(number);
            if (f != FMGR_OK) r = f;
        }
    }
    if (mounted_ok(r)) {
        set_state(*d, 1, letter);
    } else if (r == FMGR_ERR_MOUNTED) {
        if (fmgr_LockDrives()) {
            // The volume is already mounted and in use, so nothing is unmounted here and state and
            // letter stay; only the refusal is noted.
            d->refused = 1;
            fmgr_UnlockDrives();
        }
    } else {
        unmount_both(*d, row, letter);
        set_state(*d, 0, 0);
        if (r == FMGR_ERR_NO_MEDIA && fmgr_LockDrives()) {
            reset_media(*d, true);
            fmgr_UnlockDrives();
        }
    }
    d->last_result.store(fmgr_WithDrive(r, number));
    finish(n, out, r, number);
}

void h_unmount(FmgrNode* n, FmgrResult* out) {
    FmgrUnmountParam p = params_of<FmgrUnmountParam>(n);
    int32_t number = p.drive;
    const FmgrDriveRow* row = fmgr_DriveByNumber(number);
    Drive* d = drive_of(number);
    if (row == nullptr || d == nullptr) return finish(n, out, FMGR_ERR_INTERNAL, 0);
    // An unmount of a drive that is not mounted still tidies up: when the media flags hold exactly
    // one of the listed values, the record left by a failed mount is turned into "no medium". A
    // combination of flags does not match. The answer is FMGR_ERR_NO_MEDIA either way.
    if (d->state.load() != 1) {
        if (fmgr_LockDrives()) {
            uint32_t f = d->media.flags;
            if (f == 0x010 || f == 0x020 || f == 0x040 || f == 0x080 || f == 0x100) {
                reset_media(*d, true);
                clear_free(*d);
            }
            fmgr_UnlockDrives();
        }
        return finish(n, out, FMGR_ERR_NO_MEDIA, number);
    }
    // Types 4 and 8 pass 1 to Fsys_Unmount, as an eject does, while 1 and 2 pass 0 and can be
    // refused over open files. Types 1 and 4 also reset the drive record; 2 and 8 leave state,
    // letter and media information in place.
    if (p.type != 1 && p.type != 2 && p.type != 4 && p.type != 8) return finish(n, out, FMGR_ERR_INTERNAL, number);
    int32_t fs = 0;
    char letter = d->letter.load();
    // When Fsys no longer has this letter on the device there is no volume to unmount, so fs stays
    // 0 and only the device layer is handled.
    if (letter && Fsys_GetDriveLetter(row->device) == letter) fs = Fsys_Unmount(letter, (p.type == 4 || p.type == 8) ? 1 : 0);
    const int32_t refused = fs != 0 ? map_medium(fs, number) : FMGR_OK;
    if (fs != 0 && refused != FMGR_ERR_NO_MEDIA) {
        // The volume is still mounted (files open): the card stays powered and mounted
        // under it, so the open files can still be written and closed; the drive's next
        // mount takes it as it is.
        if (fmgr_LockDrives()) {
            d->kept_mounted = 1;
            fmgr_UnlockDrives();
        }
        return finish(n, out, refused, number);
    }
    // A card pulled from under a volume its open files kept: they can reach it no more, so
    // the volume goes now, as at an eject, and the drive unmounts as if nothing had kept it.
    // Kept, it would leave the pulled card's media information to every reader until the
    // next mount (the media server takes a drive whose status is not "no medium" for
    // mounted, skips that mount and waits for an unmount that never comes).
    if (fs != 0) Fsys_Unmount(letter, 1);
    int32_t r = unmount_code(fsys_UnmountDispatch(row->device));
    clear_handles();
    if (p.type == 1 || p.type == 4) {
        if (fmgr_LockDrives()) {
            reset_media(*d, true);
            clear_free(*d);
            d->refused = 0;
            d->kept_mounted = 0;
            // State and letter are cleared only if the device layer really went down; otherwise
            // the drive still counts as mounted and the unmount can be requested again.
            if (r == FMGR_OK) {
                d->state.store(0);
                d->letter.store(0);
            }
            fmgr_UnlockDrives();
        }
    }
    d->last_result.store(FMGR_ERR_NO_MEDIA);
    // When the card was pulled the caller gets FMGR_ERR_NO_MEDIA even though the unmount itself
    // was carried out.
    finish(n, out, fs != 0 ? refused : r, number);
}

// Both layers are taken down whatever the first one answers, and a volume failure outranks the
// device's answer. The record is reset only on success, while the handles are forgotten and the
// last result is set in every case that gets past the mounted check.
void h_eject(FmgrNode* n, FmgrResult* out) {
    FmgrEjectParam p = params_of<FmgrEjectParam>(n);
    int32_t number = p.drive;
    const FmgrDriveRow* row = fmgr_DriveByNumber(number);
    Drive* d = drive_of(number);
    if (row == nullptr || d == nullptr) return finish(n, out, FMGR_ERR_INTERNAL, 0);
    if (d->state.load() != 1) return finish(n, out, FMGR_ERR_NO_MEDIA, number);
    int32_t fs = Fsys_Unmount(d->letter.load(), 1);
    int32_t r = unmount_code(fsys_UnmountDispatch(row->device));
    if (fs != 0) r = map_medium(fs, number);
    if (r == FMGR_OK && fmgr_LockDrives()) {
        reset_media(*d, true);
        clear_free(*d);
        d->refused = 0;
        d->kept_mounted = 0;
        d->state.store(0);
        d->letter.store(0);
        fmgr_UnlockDrives();
    }
    clear_handles();
    d->last_result.store(FMGR_ERR_NO_MEDIA);
    finish(n, out, r, number);
}

// Asks Fsys for the present figures and hands them to the caller without touching the drive
// record, so the running count and the figures of the last refresh stay as they were.
void h_free_space(FmgrNode* n, FmgrResult* out) {
    FmgrFreeSpaceParam p = params_of<FmgrFreeSpaceParam>(n);
    Drive* d = drive_of(p.drive);
    if (d == nullptr || d->state.load() != 1) return finish(n, out, FMGR_ERR_NO_MEDIA, p.drive);
    FsysDevInfo dev{};
    int32_t r = Fsys_GetFreeSpace(d->letter.load(), &dev);
    if (r != 0) return finish(n, out, map_medium(r, p.drive), p.drive);
    if (p.out) *p.out = free_record(dev);
    out->value1 = reinterpret_cast<uintptr_t>(p.out);
    finish(n, out, FMGR_OK, p.drive);
}

void h_open(FmgrNode* n, FmgrResult* out) {
    FmgrOpenParam p = params_of<FmgrOpenParam>(n);
    const char* path = path_of(n, p.path);
    int32_t number = fmgr_DriveOfPath(path);
    if (!fmgr_HasOpenMode(p.mode)) return finish(n, out, FMGR_ERR_INTERNAL, number);
    FsysFileHandle h = 0;
    int32_t r = Fsys_Open(path, &h, p.mode & ~FMGR_MODE_STAMPS);
    if (r != 0) return finish(n, out, map_medium(r, number), number);
    // An asynchronous request has its own copy of the date beside its copy of the path, and the
    // caller's pointer must not be followed then. In that copy year 0 stands for "no date given".
    const FmgrDateTime* when = n->path ? (n->datetime && n->datetime->year != 0 ? n->datetime : nullptr) : p.datetime;
    // Of the accepted modes only 6 and 30 have this bit; files opened with 1, 2 or 3 keep the
    // times they have.
    if ((p.mode & 0x04) && when != nullptr) {
        uint16_t date = 0, time = 0;
        to_fat(*when, &date, &time);
        FsysFileTimes t = file_times(date, time);
        Fsys_SetFileTime(h, &t);
    }
    OpenHandle* slot = handle_slot(0);
    for (OpenHandle& s : s_handles)
        if (s.handle == 0) {
            slot = &s;
            break;
        }
    if (slot == nullptr) {
        // A fifth file: refused, and not left open behind the caller's back.
        Fsys_Close(h);
        return finish(n, out, FMGR_ERR_INTERNAL, number);
    }
    slot->handle = h;
    // The drive letter is kept because later requests bring only the handle; handle_drive uses it
    // for the free-space check and the medium check.
    slot->letter = path[0];
    out->value1 = h;
    finish(n, out, FMGR_OK, number);
}

void h_close(FmgrNode* n, FmgrResult* out) {
    FmgrCloseParam p = params_of<FmgrCloseParam>(n);
    OpenHandle* slot = handle_slot(p.handle);
    // A handle that is not in the table is turned away before Fsys sees it, which covers handles
    // forgotten after an unmount.
    if (slot == nullptr) return finish(n, out, FMGR_ERR_PARAM, 0);
    int32_t number = handle_drive(p.handle);
    int32_t r = Fsys_Close(p.handle);
    // A failed close leaves the slot occupied, so the handle stays known and the close can be
    // tried again.
    if (r != 0) return finish(n, out, map_medium(r, number), 0);
    *slot = OpenHandle{0, 0};
    // The space a file takes may have changed while it was open, so the count is renewed here, and
    // a failed refresh becomes the result of the close.
    finish(n, out, refresh_free(number), 0);
}

void h_read(FmgrNode* n, FmgrResult* out) {
    FmgrReadParam p = params_of<FmgrReadParam>(n);
    // Fsys takes a signed length and uses negative answers for errors, so larger requests are cut
    // to 0x7FFFFFFF bytes. value1 tells the caller how much was really read.
    int32_t r = Fsys_Read(p.handle, p.buffer, int32_t(std::min<uint32_t>(p.size, 0x7FFFFFFF)));
    if (r < 0) return finish(n, out, map_medium(r, handle_drive(p.handle)), 0);
    out->value1 = uint32_t(r);
    out->value2 = reinterpret_cast<uintptr_t>(p.buffer);
    finish(n, out, FMGR_OK, 0);
}

void h_write(FmgrNode* n, FmgrResult* out) {
    FmgrWriteParam p = params_of<FmgrWriteParam>(n);
    int32_t number = handle_drive(p.handle);
    // A write needs the drive for the free-space check, so an unlisted handle is refused here.
    // h_read passes such a handle on and uses the drive only for mapping errors.
    if (number == 0) return finish(n, out, FMGR_ERR_HANDLE, 0);
    int32_t r = free_check(number, p.size);
    if (r != FMGR_OK) return finish(n, out, r, 0);
    int32_t w = Fsys_Write(p.handle, p.buffer, int32_t(std::min<uint32_t>(p.size, 0x7FFFFFFF)));
    if (w < 0) {
        r = map_medium(w, number);
        // With the card gone no other file on the drive can be written either, so after closing
        // this one the whole table is forgotten.
        if (r == FMGR_ERR_NO_MEDIA) {
            Fsys_Close(p.handle);
            clear_handles();
        }
        return finish(n, out, r, 0);
    }
    out->value1 = uint32_t(w);
    out->value2 = 0;
    finish(n, out, FMGR_OK, 0);
}

void h_seek(FmgrNode* n, FmgrResult* out) {
    FmgrSeekParam p = params_of<FmgrSeekParam>(n);
    if (p.origin < 0 || p.origin > 2) return finish(n, out, FMGR_ERR_INTERNAL, 0);
    int64_t pos = 0;
    int32_t r = Fsys_Seek(p.handle, p.offset, p.origin, &pos);
    if (r != 0) return finish(n, out, map_medium(r, handle_drive(p.handle)), 0);
    // The 64-bit position is returned in two halves, the low word first: 5,000,000,000 gives
    // value1 705,032,704 and value2 1.
    out->value1 = uint32_t(uint64_t(pos));
    out->value2 = uint32_t(uint64_t(pos) >> 32);
    finish(n, out, FMGR_OK, 0);
}

// Remove, remove directory, make directory: one Fsys call on the path and a refresh.
void path_op(FmgrNode* n, FmgrResult* out, const char* path, int32_t answer, bool exists_ok) {
    int32_t number = fmgr_DriveOfPath(path);
    // The caller has already made its Fsys call and passes in the answer; only h_mkdir lets
    // "already exists" pass as success. What follows is the refresh, whose result becomes the
    // result of the request.
    if (answer != 0 && !(exists_ok && answer == FSYS_ERR_EXISTS)) return finish(n, out, map_medium(answer, number), number);
    finish(n, out, refresh_free(number), number);
}

void h_remove(FmgrNode* n, FmgrResult* out) {
    const char* path = path_of(n, params_of<FmgrPathParam>(n).path);
    path_op(n, out, path, Fsys_Remove(path), false);
}

void h_rmdir(FmgrNode* n, FmgrResult* out) {
    const char* path = path_of(n, params_of<FmgrPathParam>(n).path);
    path_op(n, out, path, Fsys_Rmdir(path), false);
}

void h_mkdir(FmgrNode* n, FmgrResult* out) {
    const char* path = path_of(n, params_of<FmgrMkdirParam>(n).path);
    path_op(n, out, path, Fsys_Mkdir(path), true);
}

void h_remove_all(FmgrNode* n, FmgrResult* out) {
    FmgrRemoveAllParam p = params_of<FmgrRemoveAllParam>(n);
    const char* path = path_of(n, p.path);
    int32_t number = fmgr_DriveOfPath(path);
    // A negative answer is an error and any other is passed on in value1, which is why r is
    // compared with < 0 and not != 0.
    int32_t r = Fsys_RemoveAll(path, 0x80, p.progress, nullptr);
    if (r < 0) return finish(n, out, map_medium(r, number), number);
    out->value1 = uint32_t(r);
    finish(n, out, refresh_free(number), number);
}

void h_rename(FmgrNode* n, FmgrResult* out) {
    FmgrRenameParam p = params_of<FmgrRenameParam>(n);
    const char* path = path_of(n, p.path);
    const char* name = n->new_name ? n->new_name : p.new_name;
    int32_t number = fmgr_DriveOfPath(path);
    int32_t r = Fsys_Rename(path, name);
    finish(n, out, r == 0 || r == FSYS_ERR_EXISTS ? FMGR_OK : map_medium(r, number), number);
}

void write_entry(FmgrFindEntry* e, const FsysFind& f) {
    std::memset(e, 0, sizeof *e);
    // The entry's size has 32 bits, so larger files are reported as 0xFFFFFFFF and not as the low
    // word of their size.
    e->size = f.size > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(f.size);
    e->datetime = from_fat(f.times.v[2], f.times.v[3]);
    // At most 12 characters (an 8.3 name); the record was cleared, so it stays terminated.
    std::memcpy(e->name, f.name, strnlen(f.name, sizeof e->name - 1));
    e->attr = f.attr;
}

// Lists a directory in portions. The caller sends back the sequence number of its last answer and
// the number of entries it has; if the number still matches, the search simply continues,
// otherwise it is restarted and wound forward to that place.
void h_find(FmgrNode* n, FmgrResult* out) {
    FmgrFindParam p = params_of<FmgrFindParam>(n);
    const char* path = path_of(n, p.pattern);
    int32_t number = fmgr_DriveOfPath(path);
    uint8_t attr = p.attr;
    // 0 and 0x80 pass unchanged. Any other value is reduced to its low six bits and must keep at
    // least one: 0x90 becomes 0x10, while 0x40 is refused.
    if (attr != 0 && attr != 0x80) {
        if (!(attr & 0x3F)) return finish(n, out, FMGR_ERR_INTERNAL, number);
        attr &= 0x3F;
    }
    bool end = false;
    uint16_t count = 0;
    int32_t r = FMGR_OK;
    // 255 asks for a new search. Any other mismatch means the shared context has been used by
    // another search or reset since this caller's last portion.
    if (p.sequence == 255 || p.sequence != s_find.sequence) {
        int32_t f = Fsys_FindFirst(path, attr, &s_find.find);
        if (p.returned > 0) {
            // Back to where the caller stands: past the entries it has, dot entries not
            // counted (a subdirectory's two, none in the root).
            if (f != 0) return finish(n, out, FMGR_ERR_INTERNAL, number);
            // With "." and ".." ahead of files A, B, C and D and 3 entries already returned,
            // FindFirst gives "." and passed starts at 0; the loop stops on C, and the portion
            // below goes on with D. In a root directory the first entry is a file and counts at
            // once.
            uint32_t passed = s_find.find.name[0] != '.' ? 1 : 0;
            while (passed < p.returned) {
                if (Fsys_FindNext(&s_find.find) != 0) return finish(n, out, FMGR_ERR_INTERNAL, number);
                if (s_find.find.name[0] != '.') ++passed;
            }
        } else if (f == 2) {
            end = true;
        } else if (f != 0) {
            return finish(n, out, map_medium(f, number), number);
        } else if (s_find.find.name[0] != '.' && count < p.max && p.entries) {
            // FindFirst has already consumed this entry, so it must be stored here; the loop below
            // begins with the one after it.
            write_entry(&p.entries[count++], s_find.find);
        }
    }
    // The end is noticed only when Fsys_FindNext is asked once more. Ten files read with max 10
    // come back with count 10 and value2 0, and the next request gives count 0 and value2 1.
    while (!end && count < p.max && p.entries) {
        int32_t f = Fsys_FindNext(&s_find.find);
        if (f == 2) {
            end = true;
            break;
        }
        if (f != 0) {
            r = map_medium(f, number);
            break;
        }
        if (s_find.find.name[0] == '.') continue;
        write_entry(&p.entries[count++], s_find.find);
    }
    // Runs from 1 to 254 and then back to 1, so it does not produce 255, the request for a new
    // search, or 0, the value after a reset. Requests answered early with an error do not advance
    // it.
    s_find.sequence = s_find.sequence >= 254 ? 1 : uint8_t(s_find.sequence + 1);
    out->value1 = reinterpret_cast<uintptr_t>(p.entries);
    out->value2 = end ? 1 : 0;
    out->count = count;
    out->sequence = s_find.sequence;
    finish(n, out, r, number);
}

void h_chmod(FmgrNode* n, FmgrResult* out) {
    FmgrChmodParam p = params_of<FmgrChmodParam>(n);
    const char* path = path_of(n, p.path);
    int32_t number = fmgr_DriveOfPath(path);
    FsysStat st{};
    int32_t r = Fsys_Stat(path, &st);
    if (r != 0) return finish(n, out, map_medium(r, number), number);
    // The attribute is read, changed and written back so that bits the caller did not name are
    // kept. With bits 0x01, set 1 turns 0x20 into 0x21 and set 0 turns it back.
    uint8_t attr = st.attr;
    if (p.set == 1) attr |= p.bits;
    else if (p.set == 0) attr &= uint8_t(~p.bits);
    else return finish(n, out, FMGR_ERR_PARAM, number);
    r = Fsys_Chmod(path, attr);
    finish(n, out, r == 0 ? FMGR_OK : map_medium(r, number), number);
}

void h_chmod_all(FmgrNode* n, FmgrResult* out) {
    FmgrChmodAllParam p = params_of<FmgrChmodAllParam>(n);
    const char* path = path_of(n, p.path);
    int32_t number = fmgr_DriveOfPath(path);
    int32_t r = Fsys_ChmodAll(path, 0x80, p.progress, p.argument);
    if (r < 0) return finish(n, out, map_medium(r, number), number);
    out->value1 = uint32_t(r);
    finish(n, out, FMGR_OK, number);
}

void h_stat(FmgrNode* n, FmgrResult* out) {
    FmgrStatParam p = params_of<FmgrStatParam>(n);
    const char* path = path_of(n, p.path);
    int32_t number = fmgr_DriveOfPath(path);
    FsysStat st{};
    int32_t r = Fsys_Stat(path, &st);
    if (r != 0) return finish(n, out, map_medium(r, number), number);
    if (p.out) {
        p.out->size = st.size > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(st.size);
        p.out->datetime = from_fat(st.times.v[2], st.times.v[3]);
        p.out->attr = st.attr;
    }
    out->value1 = reinterpret_cast<uintptr_t>(p.out);
    finish(n, out, FMGR_OK, number);
}

void format_progress(int32_t, int32_t percent, void*) { g_fmgr_format_progress = percent; }

// Takes the volume down, formats the device and mounts it again, so after success the drive is
// mounted with fresh media and free-space information. From the lambda on, every exit goes through
// done, which keeps the last result in step with the answer.
void h_format(FmgrNode* n, FmgrResult* out) {
    FmgrFormatParam p = params_of<FmgrFormatParam>(n);
    int32_t number = p.drive;
    const FmgrDriveRow* row = fmgr_DriveByNumber(number);
    Drive* d = drive_of(number);
    if (row == nullptr || d == nullptr) return finish(n, out, FMGR_ERR_INTERNAL, 0);
    auto done = [&](int32_t r) {
        d->last_result.store(fmgr_WithDrive(r, number));
        finish(n, out, r, number);
    };
    // Formatting needs the device layer up but no volume on it. A mounted drive therefore loses
    // only its volume, and an unmounted one gets only its device mounted.
    if (d->state.load() == 1) {
        int32_t u = Fsys_Unmount(d->letter.load(), 1);
        if (u != 0) return done(map_medium(u, number));
        clear_handles();
        if (fmgr_LockDrives()) {
            reset_media(*d, false);
            clear_free(*d);
            d->state.store(0);
            d->letter.store(0);
            fmgr_UnlockDrives();
        }
    } else {
        int32_t s = status_code(fsys_MountDispatch(row->device));
        if (s != FMGR_OK) return done(s);
    }
    if (p.mode > 1) return done(FMGR_ERR_INTERNAL);
    uint32_t word = 0;
    int32_t f = Fsys_Format(row->device, &word, p.mode, nullptr, format_progress, &p);
    if (f != 0) {
        // The failure is mapped before the device is unmounted, because map_medium asks the device
        // whether the card is still there.
        int32_t r = map_medium(f, number);
        fsys_UnmountDispatch(row->device);
        return done(r);
    }
    char letter = 0;
    int32_t answer = Fsys_Mount(row->device, row->mount_value, &letter, nullptr);
    if (answer != 0) letter = 0;
    media_after_mount(*d, row, answer, letter);
    int32_t r = answer != 0 ? judge_mount_failure(answer, number) : FMGR_OK;
    if (r == FMGR_OK) {
        // As in h_mount, refresh_free needs the letter in the record before the drive is marked as
        // mounted.
        d->letter.store(letter);
        r = refresh_free(number);
    }
    if (r == FMGR_OK) {
        set_state(*d, 1, letter);
    } else {
        unmount_both(*d, row, letter);
        set_state(*d, 0, 0);
        if (r == FMGR_ERR_NO_MEDIA && fmgr_LockDrives()) {
            reset_media(*d, true);
            fmgr_UnlockDrives();
        }
    }
    done(r);
}

// ---- file steps -----------------------------------------------------------------------------------

struct FileStep {
    FmgrNode* node;
    FmgrFileReq req;
    FmgrFileState* st;
    const char* path;
    int32_t number;
};

FileStep file_step(FmgrNode* n) {
    FileStep s{n, params_of<FmgrFileReq>(n), n->file, n->path, 0};
    // A step without a path falls back to the handle. Handles opened by file steps are not in
    // s_handles, so that lookup gives 0 and the current drive is used.
    s.number = s.path && s.path[0] ? fmgr_DriveOfPath(s.path) : handle_drive(s.st->handle);
    if (s.number == 0) s.number = fmgr_CurrentDrive();
    return s;
}

// Open modes whose disposition opens a file that was already there (mode 2 writes into
// it in place): a failure must not take that file away.
bool opens_existing(uint32_t mode) { return (((mode & ~FMGR_MODE_STAMPS) >> 2) & 7) == 0; }

// Closes the file of a failed request and, for a write, removes the unfinished file if the mode
// creates or replaces one: 6 and 30 are removed, 1, 2 and 3 are kept. The handle is set to 0, so a
// second call does nothing and the completion sees no open file.
void drop_file(FileStep& s, bool remove) {
    if (s.st->handle == 0) return;
    Fsys_Close(s.st->handle);
    if (remove && !opens_existing(s.req.mode) && s.path && s.path[0]) Fsys_Remove(s.path);
    s.st->handle = 0;
}

int32_t open_step(FileStep& s, bool write) {
    if (!fmgr_HasOpenMode(s.req.mode)) return FMGR_ERR_INTERNAL;
    if (s.path == nullptr || s.path[0] == '\0') return FMGR_ERR_PARAM;
    char c = s.path[0];
    if (c != 'A' && c != 'B') return FMGR_ERR_INTERNAL;
    FsysExtStat stamps{};
    uint32_t existing = 0;
    bool existing_known = false;
    const FmgrDateTime* when = s.node->datetime && s.node->datetime->year != 0 ? s.node->datetime : nullptr;
    // The present stamps must be read before Fsys_Open, which may replace the file that carries
    // them. A date in the request takes precedence and makes this unnecessary; without one, a file
    // that cannot be examined fails the request.
    if (write && (s.req.mode & FMGR_MODE_STAMPS) && when == nullptr) {
        int32_t r = Fsys_ExtStat(s.path, &stamps);
        if (r != 0) return map_medium(r, s.number);
    }
    // For mode 30 the present size is taken before the open, for the space check below. If it
    // cannot be read or exceeds 32 bits, the full size of the blocks is required.
    if (write && s.req.mode == 30) {
        FsysStat st{};
        if (Fsys_Stat(s.path, &st) == 0 && st.size <= 0xFFFFFFFFull) {
            existing = uint32_t(st.size);
            existing_known = true;
        }
    }
    FsysFileHandle h = 0;
    int32_t r = Fsys_Open(s.path, &h, s.req.mode & ~FMGR_MODE_STAMPS);
    if (r != 0) return map_medium(r, s.number);
    s.st->handle = h;
    if (!write) return FMGR_OK;
    bool set_time = false;
    FsysFileTimes times{};
    if (when) {
        uint16_t date = 0, time = 0;
        to_fat(*when, &date, &time);
        times = file_times(date, time);
        set_time = true;
    } else if (s.req.mode & FMGR_MODE_STAMPS) {
        times.v[0] = stamps.create_date;
        times.v[1] = stamps.create_time;
        times.v[2] = stamps.update_date;
        times.v[3] = stamps.update_time;
        times.v[4] = stamps.access_date;
        set_time = true;
    }
    if (set_time) {
        r = Fsys_SetFileTime(h, &times);
        if (r != 0) {
            drop_file(s, true);
            return map_medium(r, s.number);
        }
    }
    uint64_t sum = 0;
    // The space for all blocks is checked once, at the open, so that a request that cannot fit
    // fails before any data is written.
    for (uint32_t i = 0; i < s.req.block_count; ++i) sum += s.req.blocks[i].size;
    uint64_t needed = sum;
    // Clusters the file already has are reused: with 100,000 bytes present, blocks of 150,000 need
    // 50,000 more and blocks of 80,000 need none.
    if (s.req.mode == 30 && existing_known) needed = existing >= sum ? 0 : sum - existing;
    r = free_check(s.number, needed);
    if (r != FMGR_OK) {
        drop_file(s, true);
        return r;
    }
    return FMGR_OK;
}

// Moves one block, the one at the state's index. The state carries the file position from step to
// step, and any failure closes the file through drop_file.
int32_t transfer_step(FileStep& s, bool write, uint32_t* bytes) {
    const FmgrBlock& b = s.req.blocks[s.st->index];
    uint32_t h = s.st->handle;
    if (int64_t(b.offset) != s.st->position) {
        int64_t pos = 0;
        // The seek is relative to the current position (origin 1): at position 1,024 a block at
        // 4,096 moves by 3,072, and a block further back gives a negative distance. Consecutive
        // blocks need no seek.
        int32_t r = Fsys_Seek(h, int64_t(b.offset) - s.st->position, 1, &pos);
        if (r != 0) {
            drop_file(s, write);
            return map_medium(r, s.number);
        }
        s.st->position = pos;
    }
    int32_t size = int32_t(std::min<uint32_t>(b.size, 0x7FFFFFFF));
    int32_t r = write ? Fsys_Write(h, b.buffer, size) : Fsys_Read(h, b.buffer, size);
    if (r < 0) {
        drop_file(s, write);
        return map_medium(r, s.number);
    }
    *bytes = uint32_t(r);
    // The position advances by the bytes really moved, so after a short transfer the next distance
    // is still computed from the true place in the file.
    s.st->position += r;
    return FMGR_OK;
}

int32_t close_step(FileStep& s, bool write) {
    int32_t r = Fsys_Close(s.st->handle);
    if (r != 0) {
        // The handle stays in the state, so the completion reports it.
        return map_medium(r, s.number);
    }
    // Only a write can have changed the free space, so a read skips the refresh. A failed refresh
    // fails the write request although the file is complete and closed.
    s.st->handle = 0;
    return write ? refresh_free(s.number) : FMGR_OK;
}

// One call performs whichever steps the state asks for, in the order open, transfer, close, so a
// small file can be done in a single pass. The first failure ends the pass; the close is then
// skipped because a failed transfer has already closed the file. bytes is written only by a
// successful transfer.
int32_t run_steps(FmgrNode* n, uint32_t* bytes, bool write) {
    FileStep s = file_step(n);
    uint8_t steps = s.st->steps;
    int32_t r = FMGR_OK;
    if (steps & FMGR_STEP_OPEN) r = open_step(s, write);
    if (r == FMGR_OK && (steps & FMGR_STEP_TRANSFER)) r = transfer_step(s, write, bytes);
    if (r == FMGR_OK && (steps & FMGR_STEP_CLOSE)) r = close_step(s, write);
    return r;
}

int32_t h_read_file(FmgrNode* n, uint32_t* bytes) { return run_steps(n, bytes, false); }
int32_t h_write_file(FmgrNode* n, uint32_t* bytes) { return run_steps(n, bytes, true); }

}  // namespace

const FmgrCmnEvt fmgr_cmnEvtTbl[19] = {
    {FMGR_K_MOUNT, h_mount},       {FMGR_K_UNMOUNT, h_unmount},       {FMGR_K_EJECT, h_eject},
    {FMGR_K_FREE_SPACE, h_free_space}, {FMGR_K_OPEN, h_open},         {FMGR_K_CLOSE, h_close},
    {FMGR_K_READ, h_read},         {FMGR_K_WRITE, h_write},           {FMGR_K_SEEK, h_seek},
    {FMGR_K_REMOVE, h_remove},     {FMGR_K_REMOVE_ALL, h_remove_all}, {FMGR_K_RENAME, h_rename},
    {FMGR_K_FIND, h_find},         {FMGR_K_MKDIR, h_mkdir},           {FMGR_K_RMDIR, h_rmdir},
    {FMGR_K_CHMOD, h_chmod},       {FMGR_K_CHMOD_ALL, h_chmod_all},   {FMGR_K_STAT, h_stat},
    {FMGR_K_FORMAT, h_format},
};

// File requests have their own table because their handlers return a result and a byte count for
// one pass and do not fill in an FmgrResult.
const FmgrFileEvt fmgr_fileEvtTbl[2] = {{FMGR_K_READ_FILE, h_read_file}, {FMGR_K_WRITE_FILE, h_write_file}};

// ---- drives ---------------------------------------------------------------------------------------

const FmgrDriveRow* fmgr_DriveByNumber(int32_t number) {
    for (const FmgrDriveRow* r = fmgr_driveTbl; r->number >= 0; ++r)
        if (r->number == number) return r;
    return nullptr;
}

const FmgrDriveRow* fmgr_DriveByLetter(char letter) {
    for (const FmgrDriveRow* r = fmgr_driveTbl; r->number >= 0; ++r)
        if (r->letter == letter) return r;
    return nullptr;
}

// 0 means "no drive" and is accepted by map_medium, refresh_free and fmgr_WithDrive. Letters are
// compared exactly, so a lower-case drive letter is not recognised.
int32_t fmgr_DriveOfPath(const char* path) {
    if (path == nullptr) return 0;
    const FmgrDriveRow* row = fmgr_DriveByLetter(path[0]);
    return row ? row->number : 0;
}

// The first drive with a non-zero state wins, so drive 1 goes before drive 2 when both are
// mounted. With neither mounted it is the drive where a card was last detected, or 1 after a
// reset.
uint8_t fmgr_CurrentDrive() {
    for (uint8_t n = 1; n <= 2; ++n)
        if (s_drives[n].state.load() != 0) return n;
    return s_default_drive.load();
}

char fmgr_CurrentLetter() {
    const FmgrDriveRow* row = fmgr_DriveByNumber(fmgr_CurrentDrive());
    return row ? row->letter : 'A';
}

// For failures only: success has no row and would come out as FMGR_ERR_MEDIA.
int32_t fmgr_MapTable(int32_t fsys_result) {
    for (const FmgrErrRow& row : fmgr_errChgTbl)
        if (row.fsys == fsys_result) return row.fmgr;
    return FMGR_ERR_MEDIA;
}

// The drive number goes in from bit 12 up, so drive 2 adds 0x2000, and only to the six codes
// listed. Comparisons such as mounted_ok expect bare codes, so merge the number in last.
int32_t fmgr_WithDrive(int32_t code, int32_t drive) {
    bool carries = code == FMGR_ERR_MEDIA || code == FMGR_ERR_NO_MEDIA || code == FMGR_ERR_STATUS_263 ||
                   code == FMGR_ERR_WRITE_PROTECT || code == FMGR_ERR_READ_ONLY || code == FMGR_ERR_STATUS_261;
    return carries && drive > 0 ? code | (drive << 12) : code;
}

bool fmgr_HasOpenMode(uint32_t mode) {
    uint32_t m = mode & ~FMGR_MODE_STAMPS;
    return m == 1 || m == 2 || m == 3 || m == 6 || m == 30;
}

// The file is closed before it is removed, and the refresh comes last so that it counts the
// clusters given back. Without a path only the close is done.
void fmgr_CancelledWrite(const char* path, uint32_t handle) {
    Fsys_Close(handle);
    if (path == nullptr || path[0] == '\0') return;
    Fsys_Remove(path);
    refresh_free(fmgr_DriveOfPath(path));
}

// Resets the bookkeeping only: no volume is unmounted and no file is closed. If the lock is not
// obtained, nothing is changed.
void fmgr_DrivesReset() {
    if (!fmgr_LockDrives()) return;
    for (int n = 1; n <= 2; ++n) {
        Drive& d = s_drives[n];
        d.state.store(0);
        d.letter.store(0);
        clear_free(d);
        reset_media(d, true);
        d.refused = 0;
        d.kept_mounted = 0;
        d.last_result.store(FMGR_ERR_NO_MEDIA);
    }
    s_default_drive.store(1);
    fmgr_UnlockDrives();
    clear_handles();
    // The sequence becomes 0, which h_find does not hand out, so a caller continuing with an older
    // number gets a restarted search.
    std::memset(static_cast<void*>(&s_find), 0, sizeof s_find);
    g_fmgr_format_progress = 0;
}

int32_t fmgr_DetectCallback(const char* device, uint16_t flags) {
    int32_t found = 0;
    size_t n = device ? std::strlen(device) : 0;
    // The comparison runs over the length of the given name, so a leading part of a table entry
    // matches as well, and the first match wins. A null name skips the loop and is treated as an
    // unknown device.
    for (int32_t number = 1; number <= 2 && device; ++number)
        if (std::strncmp(fmgr_DriveByNumber(number)->device, device, n) == 0) {
            found = number;
            break;
        }
    uint8_t present = flags & 1;
    // Only an insertion changes the default drive; a removal leaves it, so the current drive stays
    // on the slot that was used last.
    if (present && found) s_default_drive.store(uint8_t(found));
    // An unknown device is logged as drive 3, which keeps it apart from the two real ones.
    uint8_t rec[3] = {kLogDetect, uint8_t(found ? found : 3), present};
    fmgr_LogDetect(rec, sizeof rec);
    return EXTIF_SYS_NotifyMedia(0, present);
}

int32_t fmgr_StartupDetect(int32_t* drive1_flag, int32_t* drive2_flag, bool power_on) {
    int32_t present[3] = {0, 0, 0};
    int32_t wake[3] = {0, 1, 1};
    // Detection is started on both devices before anything is reported, because the choice of
    // drive below needs to know the state of both slots.
    for (int32_t number = 1; number <= 2; ++number)
        present[number] = MediaDetect_StartInOutDetect(fmgr_DriveByNumber(number)->device, fmgr_DetectCallback) & 1;
    for (int32_t number = 1; number <= 2; ++number) {
        wake[number] = number == 1 ? SYS_WakeCheckVxRemoved() : SYS_WakeCheckCfRemoved();
        uint8_t rec[4] = {kLogStartup, uint8_t(number), uint8_t(present[number]), uint8_t(wake[number])};
        fmgr_LogDetect(rec, sizeof rec);
    }
    for (int32_t number = 1; number <= 2; ++number) {
        if (!present[number]) continue;
        // Each occupied slot is first reported as empty, and the chosen one is reported with its
        // real state afterwards. Flags 0 leave the default drive alone, so this pass does not
        // influence the choice.
        fmgr_DetectCallback(fmgr_DriveByNumber(number)->device, 0);
        Fsys_DestroyBackup(fmgr_DriveByNumber(number)->device);
    }
    // Drive 1 is preferred when both slots hold a card. The callback that follows also makes an
    // occupied chosen drive the default one.
    int32_t chosen = present[1] ? 1 : present[2] ? 2 : fmgr_CurrentDrive();
    fmgr_DetectCallback(fmgr_DriveByNumber(chosen)->device, uint16_t(present[chosen]));
    // What the slots hold now starts the file server's media sequence.
    if (power_on) EXTIF_SYS_NotifyInitMedia(uint32_t(present[1]), uint32_t(present[2]));
    if (SYS_GetStartFactor() != 0) {
        for (int32_t number = 1; number <= 2; ++number) {
            // A mount is announced only for a card that is present and whose wake check answered
            // 0. The caller's flags are only ever set to 1 here, so they must be initialised
            // before the call.
            if (!present[number] || wake[number] != 0) continue;
            int32_t* flag = number == 1 ? drive1_flag : drive2_flag;
            if (flag) *flag = 1;
            EXTIF_SYS_NotifyMountMedia();
        }
    }
    return FMGR_OK;
}

// ---- direct entries on the drive records ----------------------------------------------------------

int32_t Fmgr_GetMediaInfo(uint8_t, FmgrMediaInfo* out) {
    // The drive argument is ignored; the answer is for the current drive.
    fmgr_LogEntry(7);
    int32_t r = FMGR_OK;
    if (out == nullptr) {
        r = FMGR_ERR_PARAM;
    } else if (fmgr_LockDrives()) {
        *out = s_drives[fmgr_CurrentDrive()].media;
        fmgr_UnlockDrives();
    } else {
        r = FMGR_ERR_INTERNAL;
    }
    fmgr_LogExit(7, r);
    return r;
}

namespace {

// The drive of Fmgr_GetFreeInfo: the one asked, when it names one.
uint8_t asked_drive(uint8_t drive) { return drive == 1 || drive == 2 ? drive : fmgr_CurrentDrive(); }

// Copies the whole record and then replaces the count, either with the running count less the
// reserve or with the count of the last refresh. The drive indexes s_drives unchecked, so callers
// pass it through asked_drive or fmgr_CurrentDrive first.
int32_t free_info(uint8_t entry, uint8_t drive, FmgrFreeSpace* out, bool usable) {
    if (out == nullptr) return FMGR_ERR_PARAM;
    if (!fmgr_LockDrives()) return FMGR_ERR_INTERNAL;
    const Drive& d = s_drives[drive];
    *out = d.free;
    out->free_clusters = usable ? usable_clusters(d) : d.free_at_refresh;
    fmgr_UnlockDrives();
    (void)entry;
    return FMGR_OK;
}

}  // namespace

int32_t Fmgr_SyncDrives() {
    int32_t result = FMGR_OK;
    for (int32_t number : {int32_t(FMGR_DRIVE_VX), int32_t(FMGR_DRIVE_SD)}) {
        Drive& d = s_drives[number];
        char letter = d.letter.load();
        if (d.state.load() != 1 || letter == 0) continue;
        int32_t r = Fsys_SyncVolume(letter);
        // A failure on one drive does not stop the other from being written out; the first failure
        // is the one returned.
        if (r != 0 && result == FMGR_OK) result = map_medium(r, number);
    }
    return result;
}

int32_t Fmgr_GetFreeInfo(uint8_t drive, FmgrFreeSpace* out) {
    fmgr_LogEntry(8);
    int32_t r = free_info(8, asked_drive(drive), out, true);
    fmgr_LogExit(8, r);
    return r;
}

int32_t Fmgr_GetFreeInfoUpdated(uint8_t drive, FmgrFreeSpace* out) {
    fmgr_LogEntry(35);
    uint8_t number = asked_drive(drive);
    int32_t r = out == nullptr ? FMGR_ERR_PARAM : FMGR_OK;
    // Only a mounted drive is refreshed. refresh_free on an unmounted one would fail and turn a
    // plain query into an error.
    if (r == FMGR_OK && s_drives[number].state.load() == 1) r = refresh_free(number);
    if (out != nullptr) {
        // The record is filled in even after a failed refresh, which has cleared the information,
        // so the caller gets zeros and not old figures. The refresh error takes precedence as the
        // result.
        int32_t f = free_info(35, number, out, true);
        if (r == FMGR_OK) r = f;
    }
    fmgr_LogExit(35, r);
    return r;
}

int32_t Fmgr_GetDriveInfo(uint8_t, FmgrFreeSpace* out) {
    fmgr_LogEntry(9);
    int32_t r = free_info(9, fmgr_CurrentDrive(), out, false);
    fmgr_LogExit(9, r);
    return r;
}

int32_t Fmgr_IsAnyMounted(int32_t* out) {
    fmgr_LogEntry(11);
    int32_t r = FMGR_OK;
    if (out == nullptr) {
        r = FMGR_ERR_PARAM;
    } else {
        // This asks Fsys itself and not the drive records, so it can differ from
        // Fmgr_GetMountedDrive while a mount or unmount is in progress.
        int32_t mask = int32_t(Fsys_GetMountDrives());
        *out = mask > 0 && (mask & 7) ? 1 : 0;
    }
    fmgr_LogExit(11, r);
    return r;
}

int32_t Fmgr_GetMountedDrive(int32_t* out) {
    fmgr_LogEntry(12);
    int32_t r = FMGR_OK;
    if (out == nullptr) {
        r = FMGR_ERR_PARAM;
    } else {
        *out = s_drives[1].state.load() ? 1 : s_drives[2].state.load() ? 2 : 0;
    }
    fmgr_LogExit(12, r);
    return r;
}

int32_t Fmgr_GetDriveState(uint8_t, uint32_t* state, char* letter) {
    fmgr_LogEntry(30);
    int32_t r = FMGR_OK;
    if (state == nullptr || letter == nullptr) {
        r = FMGR_ERR_PARAM;
    } else {
        uint32_t s = s_drives[fmgr_CurrentDrive()].state.load();
        *state = s;
        *letter = s ? 'A' : 0;
    }
    fmgr_LogExit(30, r);
    return r;
}

void Fmgr_SetSpaceReserve(const FmgrSpaceReserve* reserve) {
    fmgr_LogEntry(34);
    int32_t r = FMGR_OK;
    if (reserve == nullptr) {
        r = FMGR_ERR_PARAM;
    } else if (fmgr_LockDrives()) {
        Drive& d = s_drives[fmgr_CurrentDrive()];
        // The mask selects which fields are taken, so each can be updated alone: mask 4 changes
        // the byte count and leaves both flags. The settings belong to the current drive and take
        // effect in usable_clusters at the next query.
        if (reserve->mask & 1) d.reserve_flag1 = reserve->flag1;
        if (reserve->mask & 2) d.reserve_flag2 = reserve->flag2;
        if (reserve->mask & 4) d.reserve_bytes = reserve->bytes;
        fmgr_UnlockDrives();
    } else {
        r = FMGR_ERR_INTERNAL;
    }
    fmgr_LogExit(34, r);
}

uint8_t Fmgr_GetCurrentDrive() { return fmgr_CurrentDrive(); }

int32_t Fmgr_GetLastResult() { return s_drives[fmgr_CurrentDrive()].last_result.load(); }

// The drive-state record of the current drive; its result is kept as the last result.
void fmgr_FillDriveState(FmgrDriveState* out) {
    uint8_t number = fmgr_CurrentDrive();
    Drive& d = s_drives[number];
    // Without the lock the record is answered as an internal error and the stored last result is
    // left as it is.
    if (!fmgr_LockDrives()) {
        *out = FmgrDriveState{0, 0, {}, FMGR_ERR_INTERNAL};
        return;
    }
    out->state = d.state.load();
    out->letter = d.letter.load();
    out->free = d.free;
    uint32_t f = d.media.flags;
    int32_t r;
    // The order decides which condition is reported when several hold: a refused mount first, then
    // read-only, write protection, bad blocks and fake capacity. Any other flag ends as "no
    // medium" or as a media error, and that is logged as well.
    if (d.refused) r = FMGR_ERR_MOUNTED;
    else if (f == 0) r = FMGR_OK;
    else if (f & FMGR_MEDIA_READ_ONLY) r = fmgr_WithDrive(FMGR_ERR_READ_ONLY, number);
    else if (f & FMGR_MEDIA_WRITE_PROTECT) r = fmgr_WithDrive(FMGR_ERR_WRITE_PROTECT, number);
    else if (f & FMGR_MEDIA_BAD_BLOCKS) r = FMGR_ERR_BAD_BLOCKS;
    else if (f & FMGR_MEDIA_FAKE) r = FMGR_ERR_FAKE;
    else {
        fmgr_LogPlace(0x0700);
        r = fmgr_WithDrive(f & FMGR_MEDIA_NONE ? FMGR_ERR_NO_MEDIA : FMGR_ERR_MEDIA, number);
    }
    out->result = r;
    d.last_result.store(r);
    fmgr_UnlockDrives();
}
