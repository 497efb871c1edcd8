// The SD/MMC device glue: the open hook reads the host driver's card information and
// extended information into the device status block (type by capacity, write protection,
// rate class, CHS geometry, identification); the format goes through the SD/MMC format
// writer, whose media and partition queries are answered here and whose full format erases
// whole blocks in the driver; after a format the card is power-cycled and mounted again.
//
// Hooks run under the calling Fsys operation's device lock; the erase loop and the power
// cycle run on that thread and honour the drive's cancel word.
#include <fcntl.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "fs/fsys/cardglue.h"
#include "fs/fsys/cardglue_common.h"
#include "fs/fsys/fsys_dep.h"
#include "fs/mediamount/mediamount.h"
#include "platform/bytes/byte_order.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"

namespace {

constexpr const char* kModule = "depend_mmcp";
constexpr unsigned long kMmcdMount = 1;
constexpr unsigned long kMmcdUnmount = 2;
constexpr unsigned long kMmcdErase = 257;
constexpr unsigned long kMmcdInfo = 260;
constexpr unsigned long kMmcdExtInfo = 270;
constexpr uint32_t kMmcInfoSize = 64;
constexpr uint32_t kExtInfoSize = 112;
constexpr int32_t kMmcMountAttempts = 3;
constexpr uint32_t kStatusFlags = 0x190000;   // self-formatting, geometry known, jump EB 00 90
constexpr uint64_t kTwoGiB = 0x80000000ull;
constexpr uint64_t kThirtyTwoGiB = 0x800000000ull;

struct MmcDevice {
    const char* block_device;
    const char* char_device;
    int32_t power_port, power_pin;
    int32_t second_port, second_pin;
};
// The row with the null block_device ends the loop in find_device, so it has to stay last; new
// devices go in front of it.
const MmcDevice kDevices[] = {
    {"/dev/mmca", "/dev/mmca-char", 3, 2, -1, -1},
    {nullptr, nullptr, 0, 0, 0, 0},
};


struct Chs {
    uint16_t c, h, s;
};
// Rows rise in capacity, from 128*2*16 = 4096 sectors up to 1024*128*63 = 8257536. The open hook
// takes the first row that holds the card, so a row out of order would hide a better fit behind
// it.
const Chs kGeometry[] = {{128, 2, 16},    {512, 2, 32},    {512, 4, 32},    {1024, 8, 32},  {1024, 16, 32},
                         {1024, 16, 63},  {1024, 32, 63},  {1024, 64, 63},  {1024, 128, 63}};
// Used for a card of more than 8257536 sectors. It does not grow with the card, so for large cards
// the geometry covers less than total_sectors.
constexpr Chs kGeometryAbove = {1024, 255, 63};

struct FlagRow {
    uint32_t limit;
    uint32_t flags;
};
// Limits are sector counts, inclusive and rising, and the first row that fits wins. 131072 sectors
// gives 0x610, one sector more gives 0x620.
const FlagRow kFormatFlags[] = {{16384, 0x510}, {131072, 0x610}, {2097152, 0x620}, {4194304, 0x720}, {67108864, 0x730}};
constexpr uint32_t kFormatFlagsAbove = 0x40;
constexpr uint32_t kFormatFlagsCommon = 0x3005;

// Returns null for an unknown or null name. info_request relies on this to refuse a device that is
// not in the table before it opens anything.
const MmcDevice* find_device(const char* name) {
    for (const MmcDevice* d = kDevices; d->block_device; ++d)
        if (name && std::strcmp(d->block_device, name) == 0) return d;
    return nullptr;
}

void history(const char* device, uint16_t kind, int err, uint32_t code, uint32_t result) {
    fsysDep_DeviceErrorLog(device, kind, uint16_t(err), code, result);
}

void trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void trace(const char* format, ...) {
    // The switch is tested before any formatting, so a disabled trace costs no more than the call
    // and its arguments.
    if (!(g_fsys.dep_switch & 0x1)) return;
    char text[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    fsys_TraceTag("[depend_mmcp]", "%s", text);
}

// One information request on the block device opened read-only for it.
int32_t info_request(const char* name, unsigned long code, void* out, uint32_t size, uint32_t want) {
    if (out) std::memset(out, 0, size);
    // The ioctl carries no length, so this exact match is what ties the caller's buffer to the
    // record the driver fills. The buffer is cleared before the test, so even a refused call
    // leaves zeros behind.
    if (size != want || find_device(name) == nullptr || out == nullptr) return FSYS_ERR_PARAM;
    int fd = posix::open(name, O_RDONLY);
    if (fd < 0) return static_cast<int32_t>(0x80010000u);
    int r = posix::ioctl(fd, code, out);
    // errno is saved before the close, which may overwrite it.
    int err = errno;
    posix::close(fd);
    if (r != 0) {
        history(name, 5, err, uint32_t(code), 0);
        std::memset(out, 0, size);
        return FSYS_ERR_DEVICE;
    }
    // The first word of the record is the driver's own result. The ioctl can succeed while this
    // word reports a failure, so both are tested, and in either case the buffer is cleared so that
    // no partial record reaches the caller.
    uint32_t result = ByteOrder_ReadLE32(static_cast<const uint8_t*>(out));
    if (result != 0) {
        history(name, 5, 0, uint32_t(code), result);
        std::memset(out, 0, size);
        return FSYS_ERR_READ;
    }
    return 0;
}

// Codes 0 to 3 index the table, so code 2 gives 32; a code of 4 or more gives 80.
uint32_t rate_of_speed_class(uint8_t code) {
    static const uint32_t kRates[4] = {3, 16, 32, 48};
    return code < 4 ? kRates[code] : 80;
}

int32_t mmc_close_block(FsysDrive* d) { return cardglue_CloseBlock(d, "\tclose error depend_mmcp(%d)\n", true); }

int32_t mmc_open_block(FsysDrive* d) {
    FsysDepDeviceState* st = d->state;
    // The snapshot comes first because the medium check on the next line is made against it.
    cardglue_TakeSnapshot(st);
    if (cardglue_MediaCheck(d) == 0) return FSYS_ERR_READ;
    const char* name = d->row ? d->row->name : "/dev/mmca";
    int mode = O_RDWR | (g_fsys.direct_flag ? O_DIRECT : 0);
    int fd = posix::open(name, mode);
    if (fd < 0) {
        // Saved at once, since the record, history and print calls below may change errno.
        int err = errno;
        uint32_t v[1] = {uint32_t(err)};
        fsysDep_DeviceErrorRecord(d, 1, v, 1);
        history(name, 1, err, uint32_t(mode), 0);
        std::printf("fsys error - %s(%d):%X\n", kModule, __LINE__, unsigned(err));
        return FSYS_ERR_DEVICE;
    }
    uint8_t info[kMmcInfoSize], ext[kExtInfoSize];
    int32_t r = fsysDepMmcp_GetInfo(name, info, sizeof info);
    if (r == 0) r = fsysDepMmcp_GetMmcpInfo(name, ext, sizeof ext);
    if (r != 0) {
        std::printf("fsys error - %s(%d):%X\n", kModule, __LINE__, unsigned(r));
        // st->fd does not hold this descriptor yet, so it has to be closed here or it would leak.
        posix::close(fd);
        return r;
    }
    FsysDeviceStatus* s = d->status;
    uint32_t flags = 0;
    // Any of bytes 57, 58 and 61 makes the card both write-protected and read-only; byte 59 counts
    // only when those three are zero, and sets write protection alone.
    if (info[57] || info[58] || info[61]) flags |= FSYS_STAT_WP | FSYS_STAT_RO;
    else if (info[59]) flags |= FSYS_STAT_WP;
    flags |= kStatusFlags;
    uint64_t capacity = 0;
    std::memcpy(&capacity, info + 40, 8);
    s->flags = flags;
    // Both limits belong to the smaller type: exactly 2 GiB is still 0x8400 and exactly 32 GiB is
    // still 0x8401.
    s->type = capacity > kThirtyTwoGiB ? 0x8402 : capacity > kTwoGiB ? 0x8401 : 0x8400;
    s->part_count = 0;
    s->layout = nullptr;
    s->block_start = 0;
    s->block_size = ByteOrder_ReadLE32(info + 48) * FSYS_SECTOR;
    s->rate = rate_of_speed_class(ext[95]);
    s->page_size = 512;
    // The word at offset 36 is one less than the sector count: 8191 there means 8192 sectors. The
    // other readers of this record add the same 1.
    s->total_sectors = ByteOrder_ReadLE32(info + 36) + 1;
    Chs g = kGeometryAbove;
    // For 8192 sectors the 4096-sector row is too small and the next one, 512*2*32 = 32768, is
    // taken. If no row fits, g keeps kGeometryAbove.
    for (const Chs& row : kGeometry)
        if (uint64_t(row.c) * row.h * row.s >= s->total_sectors) {
            g = row;
            break;
        }
    s->cylinders = g.c;
    s->heads = g.h;
    s->sectors_per_track = g.s;
    std::memset(s->id, 0, sizeof s->id);
    std::memcpy(s->id, ext + 8, 16);
    // The state takes the descriptor only after every step that can fail, so a failed open leaves
    // st->fd as it was.
    st->fd = fd;
    st->cur_sector = 0;
    return 0;
}

int32_t mmc_media_status(FsysDrive* d) {
    // errno still has to be the one left by the failed transfer, so nothing that may change it can
    // go ahead of this test. Clearing the snapshot first lets the check below see the removal at
    // once.
    if (errno == ENOMEDIUM) cardglue_ClearSnapshot(d->state);
    return fsysDepMmcp_SetMediaStatus(d);
}

// The check is run for its effect on the drive's medium state; its answer is dropped and the hook
// reports success even with no card.
int32_t status_check(FsysDrive* d) {
    fsysDepMmcp_SetMediaStatus(d);
    return 0;
}

int32_t mmc_power_cycle(FsysDrive* d) { return cardglue_PowerCycle(d, 500, "fsys error - depend_mmcp(%d)"); }

// The block device is closed first, then the card is unmounted through the character device,
// power-cycled, mounted and opened again. The status block is not read again, so type, size and
// flags stay as the open hook left them.
int32_t remount(FsysDrive* d) {
    FsysDepDeviceState* st = d->state;
    int32_t r = mmc_close_block(d);
    if (r != 0) return r;
    int cfd = posix::open(st->char_device, O_RDWR);
    if (cfd < 0) {
        history(st->char_device, 1, errno, O_RDWR, 0);
        return FSYS_ERR_DEVICE;
    }
    int32_t result = 0;
    if (posix::ioctl(cfd, kMmcdUnmount, &result) != 0 || result != 0) {
        history(st->char_device, 5, errno, kMmcdUnmount, uint32_t(result));
        posix::close(cfd);
        return FSYS_ERR_DEVICE;
    }
    r = FSYS_ERR_DEVICE;
    for (int32_t attempt = 0; attempt < kMmcMountAttempts; ++attempt) {
        int32_t p = mmc_power_cycle(d);
        // This code means the card was removed during a wait, so further attempts are pointless.
        // Any other power-cycle failure uses up one attempt and goes on to the next.
        if (p == FSYS_ERR_READ) {
            r = p;
            break;
        }
        if (p != 0) {
            r = p;
            continue;
        }
        result = 0;
        // Once the driver has mounted the card the loop ends, even if the block device then fails
        // to open; only a refused mount is tried again.
        if (posix::ioctl(cfd, kMmcdMount, &result) == 0 && result == 0) {
            const char* name = d->row ? d->row->name : "/dev/mmca";
            int fd = posix::open(name, O_RDWR | (g_fsys.direct_flag ? O_DIRECT : 0));
            if (fd < 0) {
                r = FSYS_ERR_DEVICE;
            } else {
                st->fd = fd;
                st->cur_sector = 0;
                r = 0;
            }
            break;
        }
        history(st->char_device, 5, errno, kMmcdMount, uint32_t(result));
        r = FSYS_ERR_DEVICE;
    }
    if (posix::close(cfd) != 0) {
        history(st->char_device, 4, errno, 0, 0);
        // A failed close turns a success into an error but does not replace an earlier error.
        if (r == 0) r = FSYS_ERR_DEVICE;
    }
    return r;
}

int32_t format(FsysDrive* d, const FsysPartition*, int32_t mode) {
    int32_t r = fsysNand_Format(d, d->status, mode == 1 ? 1 : 0);
    // The sector position is marked unknown whether or not the format worked; a successful remount
    // sets it back to 0.
    d->state->cur_sector = -1;
    if (r != 0) {
        fsysDepMmcp_SetMediaStatus(d);
        return r;
    }
    return remount(d);
}

// The erase callback handed to fsysNand_FullFormat. The counter belongs to the caller and is only
// added to here, so progress can run on over several ranges measured against one total.
int32_t erase_range(FsysDrive* d, uint32_t first, uint32_t count, uint32_t unit, uint64_t* counter, uint64_t total) {
    if (unit == 0) unit = 1;
    // A chunk is about one percent of the range, rounded down to whole units: count 100000 and
    // unit 64 give 1000 / 64 = 15 units, or 960 sectors. For count 5000 the division gives 0, and
    // the next line falls back to a single unit.
    uint32_t chunk = unit * (count / 100 / unit);
    if (chunk == 0) chunk = unit;
    const char* name = d->row ? d->row->name : "/dev/mmca";
    while (count > 0) {
        // Cancel is looked at between chunks only, so a chunk under way finishes first and what
        // has been erased stays erased.
        if (d->cancel && *d->cancel) return FSYS_ERR_CANCELLED;
        uint32_t n = count < chunk ? count : chunk;
        // The driver writes its result into element 0, so the record is built afresh for each
        // chunk.
        uint32_t record[3] = {0, first, n};
        int r = posix::ioctl(d->state->fd, kMmcdErase, record);
        if (r != 0 || record[0] != 0) {
            int err = r != 0 ? errno : 0;
            if (r != 0) {
                uint32_t v[3] = {uint32_t(err), first, n};
                fsysDep_DeviceErrorRecord(d, 5, v, 3);
            }
            history(name, 5, err, kMmcdErase, record[0]);
            // A second entry carries the sector range, because the first one has its two value
            // fields taken by the request code and the driver's result.
            history(name, 0x8000, 0, first, n);
            std::printf("fsys error - %s(%d):%X\n", kModule, __LINE__, unsigned(r != 0 ? err : record[0]));
            return FSYS_ERR_DEVICE;
        }
        // Progress is reported only when the whole percent changes. With total 1000 and the
        // counter going from 10 to 20, percent moves from 1 to 2 and 2 is reported. Both values
        // are capped at 99, so the step from 99 to 100 reports nothing.
        int32_t before = total ? int32_t(*counter * 100 / total) : 0;
        *counter += n;
        int32_t percent = total ? int32_t(*counter * 100 / total) : 100;
        if (percent >= 100) percent = 99;
        if (before >= 100) before = 99;
        if (percent != before && d->progress) d->progress(1, percent, d->progress_user);
        first += n;
        count -= n;
    }
    return 0;
}

int32_t init_mmc(const FsysTypeHandler*) {
    for (const FsysDepDevice& row : g_fsysDepDevices) {
        if (std::strcmp(row.name, "/dev/mmca") != 0) continue;
        // This cannot be null as long as kDevices has a row for the name tested above; dropping
        // that row would make the lines below dereference null.
        const MmcDevice* dev = find_device(row.name);
        row.state->card_record = MediaDetect_MmcMediaRecord();
        row.state->char_device = dev->char_device;
        row.state->power_port = dev->power_port;
        row.state->power_pin = dev->power_pin;
    }
    return 0;
}

}  // namespace

const FsysTypeHandler g_fsysDepMmcpHandler = {0x0400, init_mmc, fsysDepMmcp_Dump};

int32_t fsysDepMmcp_GetInfo(const char* name, void* out, uint32_t size) {
    trace(" fsysDepMmcp_GetInfo - %s, %p, 0x%x, 0x\n", name ? name : "", out, unsigned(size));
    int32_t r = info_request(name, kMmcdInfo, out, size, kMmcInfoSize);
    const uint8_t* b = static_cast<const uint8_t*>(out);
    // info_request leaves the first word 0 on success and clears it on failure, so the return
    // value is what tells the two apart. The guard covers null or short buffers, which are refused
    // but still traced.
    trace("*fsysDepMmcp_GetInfo - 0x%08lx, 0x%08lx\n", static_cast<unsigned long>(uint32_t(r)),
          static_cast<unsigned long>(b && size >= 4 ? ByteOrder_ReadLE32(b) : 0));
    return r;
}

int32_t fsysDepMmcp_GetMmcpInfo(const char* name, void* out, uint32_t size) {
    trace(" fsysDepMmcp_GetMmcpInfo - %s, %p, 0x%x, 0x\n", name ? name : "", out, unsigned(size));
    int32_t r = info_request(name, kMmcdExtInfo, out, size, kExtInfoSize);
    const uint8_t* b = static_cast<const uint8_t*>(out);
    trace("*fsysDepMmcp_GetMmcpInfo - 0x%08lx, 0x%08lx\n", static_cast<unsigned long>(uint32_t(r)),
          static_cast<unsigned long>(b && size >= 4 ? ByteOrder_ReadLE32(b) : 0));
    return r;
}

int32_t fsysDepMmcp_SetMediaStatus(FsysDrive* drive) { return cardglue_MediaCheck(drive); }

void fsysDepMmcp_Dump() {
    std::printf("\n$ %s {\n", "MMCERRLOG2");
    MediaMountLog_Dump(MML_AREA_MMCDRVLOG);
    std::printf("$ %s }\n", "MMCERRLOG2");
}

int32_t fsysDepMmcp_Open(const FsysDepDevice*, FsysDrive* d, uint32_t) {
    FsysDepDeviceState* st = d->state;
    // A drive that is already referenced is closed so that mmc_open_block can take a new snapshot
    // and read the card information again. With no references, a descriptor that is still open is
    // kept and the status block is not refreshed.
    if (st->refcount > 0 && st->fd >= 0) mmc_close_block(d);
    // These two hooks are set before the open and stay set if it fails; the transfer, format and
    // close hooks are installed only after it succeeds.
    d->h_media_status = mmc_media_status;
    d->h_status_check = status_check;
    if (st->fd < 0) {
        int32_t r = mmc_open_block(d);
        if (r != 0) return r;
    }
    d->h_close = fsysDep_CloseDevice;
    d->h_read = fsysDep_ReadSectors;
    d->h_write = fsysDep_WriteSectors;
    d->h_fill = format;
    d->h_get_bootinfo = fsysDep_GetBootInfo;
    d->h_set_bootinfo = fsysDep_SetBootInfo;
    d->h_backup_mark = fsysDep_SetBackupMark;
    // Counted only on success, so a failed open must not be paired with a close.
    ++st->refcount;
    return 0;
}

// Needs no open drive: both queries open the device by name for themselves, and the first error is
// passed on unchanged.
int32_t fsysDepMmcp_GetFormatTime(const FsysDepDevice* row, uint32_t out[3]) {
    uint8_t info[kMmcInfoSize], ext[kExtInfoSize];
    int32_t r = fsysDepMmcp_GetInfo(row->name, info, sizeof info);
    if (r == 0) r = fsysDepMmcp_GetMmcpInfo(row->name, ext, sizeof ext);
    if (r != 0) return r;
    return cardglue_FormatTime(ByteOrder_ReadLE32(info + 36) + 1, rate_of_speed_class(ext[95]), 0x2, "[depend_mmcp]", out);
}

int32_t fsysDepMmcp_GetMediaInfo(const char* name, FsysMediaInfo* out) {
    uint8_t info[kMmcInfoSize];
    // Every failure becomes -1 and leaves the caller's structure untouched; the detailed code is
    // seen only in the trace and the history.
    if (fsysDepMmcp_GetInfo(name, info, sizeof info) != 0) return -1;
    out->block_start = 0;
    out->total_sectors = ByteOrder_ReadLE32(info + 36) + 1;
    out->block_unit = ByteOrder_ReadLE32(info + 48);
    return 0;
}

int32_t fsysDepMmcp_GetPartitionRequest(const char* name, FsysPartRequest* out) {
    uint8_t info[kMmcInfoSize];
    if (fsysDepMmcp_GetInfo(name, info, sizeof info) != 0) return -1;
    std::memset(out, 0, sizeof *out);
    uint32_t total = ByteOrder_ReadLE32(info + 36) + 1;
    uint32_t flags = kFormatFlagsAbove;
    for (const FlagRow& row : kFormatFlags)
        if (total <= row.limit) {
            flags = row.flags;
            break;
        }
    // A card of 131072 sectors gets 0x610 | 0x3005 = 0x3615; one above the last limit gets 0x40 |
    // 0x3005 = 0x3045. Only entry 0 is filled, the rest stay zero from the memset.
    out->entry[0].flags = flags | kFormatFlagsCommon;
    out->extra_offset = 0;
    out->required = 1;
    return 0;
}

// The media writer decides which ranges to erase; this function only supplies the driver-specific
// erase step.
int32_t fsysDepMmcp_FullFormat(FsysDrive* drive, const FsysNandPartInfo* parts, int n, const FsysMediaInfo* media) {
    return fsysNand_FullFormat(drive, parts, n, media, erase_range);
}
