// The card glue of the two device rows as far as Fsys needs it to reach a card: the open
// hooks read the card information from the drivers and fill the device status block, the
// close, status and media-status hooks, the format hooks (the VX card formats itself in
// its driver; an SD/MMC card is laid out by the SD/MMC format writer), the format-time
// estimates, and the SD/MMC queries of the format writer. Sleep, wake, power cycles and
// the remount after a format belong to the slot layers.
#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fs/fsys/fsys_dep.h"
#include "platform/posix/posix.h"

namespace {

constexpr unsigned long kVxFormat = 0xC0047605;
constexpr unsigned long kVxInfo = 0x8004760A;
constexpr unsigned long kVxWriteStatus = 0x8004760B;
constexpr unsigned long kVxStatusPoll = 0x8004760C;
constexpr unsigned long kMmcInfo = 260;
constexpr unsigned long kMmcExtInfo = 270;

// Presence words {present, snapshot} of the two media; detection writes "present".
uint16_t s_vx_media[2] = {1, 1};
uint16_t s_mmc_media[2] = {1, 1};

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

int32_t media_check(FsysDrive* d) {
    uint16_t* words = d->state->media_words;
    if (words == nullptr) return 1;
    if (words[1] == 0) d->status->flags |= FSYS_STAT_NOM;
    return words[1];
}

// The media-status hook after a failed transfer: a node that says the medium is gone
// clears the snapshot, so every later hook answers with the media-check failure.
int32_t media_status_after_failure(FsysDrive* d) {
    uint16_t* words = d->state->media_words;
    if (errno == ENOMEDIUM && words != nullptr) words[1] = 0;
    return media_check(d);
}

int open_block(const char* name) {
    int flags = O_RDWR;
    if (g_fsys.direct_flag) flags |= O_DIRECT;
    return posix::open(name, flags);
}

int32_t close_block(FsysDrive* d) {
    FsysDepDeviceState* st = d->state;
    if (st->refcount > 0) --st->refcount;
    if (st->refcount != 0) return 0;
    fsysDep_TimerStop(&st->timer);
    if (st->fd >= 0) {
        int fd = st->fd;
        st->fd = -1;
        st->cur_sector = -1;
        if (posix::close(fd) != 0) {
            uint32_t v[1] = {uint32_t(errno)};
            fsysDep_DeviceErrorRecord(d, 1, v, 1);
            return FSYS_ERR_DEVICE;
        }
    }
    return 0;
}

// ---- VX ------------------------------------------------------------------------------------------

int32_t vx_status_check(FsysDrive* d) {
    if (media_check(d) == 0) return FSYS_ERR_READ;
    if (d->cur_op == 4 || d->state->fd < 0) return 0;
    int r = posix::ioctl(d->state->fd, kVxStatusPoll, nullptr);
    if (r == -1) {
        uint32_t v[1] = {uint32_t(errno)};
        fsysDep_DeviceErrorRecord(d, 5, v, 1);
        return FSYS_ERR_DEVICE;
    }
    if (r == 0) return 0;
    d->status->flags |= FSYS_STAT_FAKE;
    return uint32_t(r) == 0x4D47FFFFu ? FSYS_ERR_READ : 0;
}

int32_t vx_write(FsysDrive* d, const void* data, uint32_t sector, uint32_t count) {
    if (media_check(d) == 0) return FSYS_ERR_WRITE;
    int32_t r = fsysDep_WriteSectors(d, data, sector, count);
    if (r == FSYS_ERR_WRITE && !(d->status->flags & (FSYS_STAT_WP | FSYS_STAT_RO | FSYS_STAT_BBO)) && d->state->fd >= 0) {
        int32_t status = 0;
        if (posix::ioctl(d->state->fd, kVxWriteStatus, &status) == 0 && status == -10) {
            d->status->flags |= FSYS_STAT_BBO;
            std::printf("fsys warning - depend_vx(%d): Bad block over\n", __LINE__);
        }
    }
    return r;
}

int32_t vx_read(FsysDrive* d, void* buffer, uint32_t sector, uint32_t count) {
    if (media_check(d) == 0) return FSYS_ERR_READ;
    return fsysDep_ReadSectors(d, buffer, sector, count);
}

// The card formats itself in the driver (request 0xC0047605, record {status, mode}).
int32_t vx_format(FsysDrive* d, const FsysPartition*, int32_t mode) {
    if (media_check(d) == 0) return FSYS_ERR_WRITE;
    int32_t rec[2] = {0, mode == 1 ? 1 : 0};
    if (posix::ioctl(d->state->fd, kVxFormat, rec) != 0) return FSYS_ERR_DEVICE;
    if (rec[0] != 0) return FSYS_ERR_WRITE;
    d->state->cur_sector = -1;
    return 0;
}

int32_t vx_read_info(int fd, uint8_t info[120]) {
    std::memset(info, 0, 120);
    if (posix::ioctl(fd, kVxInfo, info) != 0) return FSYS_ERR_DEVICE;
    return le32(info) == 0 ? 0 : FSYS_ERR_READ;
}

int32_t vx_fill_status(FsysDrive* d, int fd) {
    uint8_t info[120];
    int32_t r = vx_read_info(fd, info);
    if (r != 0) return r;
    FsysDeviceStatus* st = d->status;
    uint32_t flags = le32(info + 4);
    uint16_t type = 0x80FF;
    uint32_t page = 512;
    const uint8_t* id = info + 36;
    st->capability = 0;
    if (flags & 0x0010) {
        type = (flags & 0x2000) ? 0x8001 : 0x8000;
    } else if (flags & 0x0020) {
        type = (flags & 0x0800) ? 0x8003 : 0x8002;
        id = info + 88;
        page = uint32_t(be16(info + 32)) * be16(info + 68);
        st->capability = info[70];
    } else if (flags & 0x0100) {
        type = (flags & 0x0800) ? 0x8005 : 0x8004;
        id = info + 88;
        page = uint32_t(be16(info + 34)) * be16(info + 68);
        st->capability = info[70];
    }
    uint32_t rate = 3;
    if ((type == 0x8003 || type == 0x8005)) rate = 40;
    else if (type != 0x8000 && type != 0x8001 && type != 0x80FF) rate = (info[70] & 7) < 3 ? 15 : 32;
    uint32_t status = 0;
    if (le32(info + 20) == 1) {
        status |= FSYS_STAT_WP;
    } else {
        int32_t bb = 0;
        if (posix::ioctl(fd, kVxWriteStatus, &bb) != 0) return FSYS_ERR_DEVICE;
        if (bb == -10) status |= FSYS_STAT_BBO;
    }
    if (!(flags & 0x0001)) status = (status | FSYS_STAT_WP | FSYS_STAT_RO) & ~uint32_t(FSYS_STAT_BBO);
    if (flags & 0x0080) status |= 0x8000;
    status |= FSYS_DEV_SELF_FORMAT;
    st->flags = status;
    st->type = type;
    st->block_start = (type == 0x8004 || type == 0x8005) ? be32(info + 71) : be16(info + 66);
    st->block_size = le32(info + 16) * FSYS_SECTOR;
    st->rate = rate;
    st->page_size = page ? page : 512;
    st->total_sectors = le32(info + 8);
    st->cylinders = st->heads = st->sectors_per_track = 1;
    std::memset(st->id, 0, sizeof st->id);
    std::memcpy(st->id, id, 16);
    st->part_count = 0;
    st->layout = nullptr;
    return 0;
}

int32_t vx_init(const FsysTypeHandler*) {
    for (const FsysDepDevice& row : g_fsysDepDevices)
        if (std::strcmp(row.name, "/dev/vx") == 0) row.state->media_words = s_vx_media;
    return 0;
}

int32_t format_time_of(uint32_t total, uint32_t rate, uint32_t out[3]) {
    FsysPartition p{};
    fsys_FatGeometry(0, total, &p);
    uint32_t fat = 2 * p.fat_size + (p.fat_type == 32 ? p.spc : 32);
    uint32_t g = rate * 1000000u / 4096u;
    if (g == 0) g = 1;
    uint32_t quick = (fat + g - 1) / g, full = (total + g - 1) / g;
    if (quick < 1) quick = 1;
    if (full < 1) full = 1;
    out[0] = quick;
    out[1] = full;
    out[2] = (quick + 1) / 2;
    return 0;
}

// ---- SD/MMC ----------------------------------------------------------------------------------------

struct MmcInfo {
    uint8_t info[64];
    uint8_t ext[112];
};

int32_t mmc_read_info(int fd, MmcInfo* m) {
    std::memset(m, 0, sizeof *m);
    if (posix::ioctl(fd, kMmcInfo, m->info) != 0 || posix::ioctl(fd, kMmcExtInfo, m->ext) != 0) return FSYS_ERR_DEVICE;
    if (le32(m->info) != 0 || le32(m->ext) != 0) return FSYS_ERR_READ;
    return 0;
}

struct Chs {
    uint16_t c, h, s;
};
const Chs kGeometry[] = {{128, 2, 16}, {512, 2, 32}, {512, 4, 32}, {1024, 8, 32}, {1024, 16, 32},
                         {1024, 16, 63}, {1024, 32, 63}, {1024, 64, 63}, {1024, 128, 63}};

uint32_t rate_of_speed_class(uint8_t code) {
    static const uint32_t kRates[4] = {3, 16, 32, 48};
    return code < 4 ? kRates[code] : 80;
}

struct FlagRow {
    uint32_t limit;
    uint32_t flags;
};
const FlagRow kFormatFlags[] = {{16384, 0x510}, {131072, 0x610}, {2097152, 0x620}, {4194304, 0x720}, {67108864, 0x730}};
constexpr uint32_t kFormatFlagsAbove = 0x40;
constexpr uint32_t kFormatFlagsCommon = 0x3005;

int32_t mmc_fill_status(FsysDrive* d, int fd) {
    MmcInfo m;
    int32_t r = mmc_read_info(fd, &m);
    if (r != 0) return r;
    FsysDeviceStatus* st = d->status;
    uint32_t flags = 0;
    if (m.info[57] || m.info[58] || m.info[61]) flags |= FSYS_STAT_WP | FSYS_STAT_RO;
    else if (m.info[59]) flags |= FSYS_STAT_WP;
    flags |= 0x190000;
    uint64_t capacity = 0;
    std::memcpy(&capacity, m.info + 40, 8);
    st->flags = flags;
    st->type = capacity > 0x800000000ull ? 0x8402 : capacity > 0x80000000ull ? 0x8401 : 0x8400;
    st->block_start = 0;
    st->block_size = le32(m.info + 48) * FSYS_SECTOR;
    st->rate = rate_of_speed_class(m.ext[95]);
    st->page_size = 512;
    st->total_sectors = le32(m.info + 36) + 1;
    Chs g{1024, 255, 63};
    for (const Chs& row : kGeometry)
        if (uint64_t(row.c) * row.h * row.s >= st->total_sectors) {
            g = row;
            break;
        }
    st->cylinders = g.c;
    st->heads = g.h;
    st->sectors_per_track = g.s;
    std::memset(st->id, 0, sizeof st->id);
    std::memcpy(st->id, m.ext + 8, 16);
    st->part_count = 0;
    st->layout = nullptr;
    return 0;
}

int32_t mmc_read(FsysDrive* d, void* buffer, uint32_t sector, uint32_t count) {
    if (media_check(d) == 0) return FSYS_ERR_READ;
    return fsysDep_ReadSectors(d, buffer, sector, count);
}

int32_t mmc_write(FsysDrive* d, const void* data, uint32_t sector, uint32_t count) {
    if (media_check(d) == 0) return FSYS_ERR_WRITE;
    return fsysDep_WriteSectors(d, data, sector, count);
}

int32_t mmc_status(FsysDrive* d) { return media_check(d) == 0 ? FSYS_ERR_READ : 0; }

int32_t mmc_format(FsysDrive* d, const FsysPartition*, int32_t mode) {
    if (media_check(d) == 0) return FSYS_ERR_WRITE;
    int32_t r = fsysNand_Format(d, d->status, mode == 1 ? 1 : 0);
    d->state->cur_sector = -1;
    return r;
}

int32_t mmc_init(const FsysTypeHandler*) {
    for (const FsysDepDevice& row : g_fsysDepDevices)
        if (std::strcmp(row.name, "/dev/mmca") == 0) row.state->media_words = s_mmc_media;
    return 0;
}

int32_t with_info(const char* name, MmcInfo* m) {
    if (name == nullptr || std::strcmp(name, "/dev/mmca") != 0) return -1;
    const FsysDepDevice& row = g_fsysDepDevices[1];
    int fd = row.state->fd;
    bool own = fd < 0;
    if (own) fd = posix::open(name, O_RDONLY);
    if (fd < 0) return -1;
    int32_t r = mmc_read_info(fd, m);
    if (own) posix::close(fd);
    return r == 0 ? 0 : -1;
}

const FsysTypeHandler kVxHandler = {0x8000, vx_init, nullptr};
const FsysTypeHandler kMmcHandler = {0x0400, mmc_init, nullptr};

}  // namespace

const FsysTypeHandler* const g_fsysTypeHandlers[] = {&kVxHandler, &kMmcHandler, nullptr};

int32_t fsysDep_OpenVX(const FsysDepDevice*, FsysDrive* d, uint32_t) {
    FsysDepDeviceState* st = d->state;
    d->h_get_bootinfo = fsysDep_GetBootInfo;
    d->h_set_bootinfo = fsysDep_SetBootInfo;
    d->h_backup_mark = fsysDep_SetBackupMark;
    d->h_status_check = vx_status_check;
    d->h_media_status = media_status_after_failure;
    st->power_save |= 0x02;
    if (st->refcount == 0 || st->fd < 0) {
        if (st->media_words) st->media_words[1] = st->media_words[0];
        if (media_check(d) == 0) return FSYS_ERR_READ;
        int fd = open_block("/dev/vx");
        if (fd < 0) {
            uint32_t v[1] = {uint32_t(errno)};
            fsysDep_DeviceErrorRecord(d, 1, v, 1);
            std::printf("fsys error - depend_vxcore(%d) : %s\n", __LINE__, std::strerror(errno));
            return errno == ENOMEDIUM || errno == ENXIO ? FSYS_ERR_READ : FSYS_ERR_DEVICE;
        }
        int32_t r = vx_fill_status(d, fd);
        if (r != 0) {
            posix::close(fd);
            return r;
        }
        st->fd = fd;
        st->cur_sector = 0;
    }
    d->h_close = close_block;
    d->h_read = vx_read;
    d->h_write = vx_write;
    d->h_fill = vx_format;
    ++st->refcount;
    return 0;
}

int32_t fsysDep_GetFormatTimeVX(const FsysDepDevice* row, uint32_t out[3]) {
    int fd = row->state->fd;
    bool own = fd < 0;
    if (own) fd = posix::open(row->name, O_RDONLY);
    if (fd < 0) return FSYS_ERR_DEVICE;
    uint8_t info[120];
    int32_t r = vx_read_info(fd, info);
    if (own) posix::close(fd);
    if (r != 0) return r;
    uint32_t flags = le32(info + 4);
    uint32_t rate = (flags & 0x0010) || !(flags & 0x0120) ? 3 : (flags & 0x0800) ? 40 : (info[70] & 7) < 3 ? 15 : 32;
    return format_time_of(le32(info + 8), rate, out);
}

int32_t fsysDepMmcp_Open(const FsysDepDevice*, FsysDrive* d, uint32_t) {
    FsysDepDeviceState* st = d->state;
    d->h_media_status = media_status_after_failure;
    d->h_status_check = mmc_status;
    if (st->fd < 0) {
        if (st->media_words) st->media_words[1] = st->media_words[0];
        if (media_check(d) == 0) return FSYS_ERR_READ;
        int fd = open_block("/dev/mmca");
        if (fd < 0) {
            uint32_t v[1] = {uint32_t(errno)};
            fsysDep_DeviceErrorRecord(d, 1, v, 1);
            std::printf("fsys error - %s(%d):%X\n", "depend_mmcp", __LINE__, static_cast<unsigned>(errno));
            return errno == ENOMEDIUM || errno == ENXIO ? FSYS_ERR_READ : FSYS_ERR_DEVICE;
        }
        int32_t r = mmc_fill_status(d, fd);
        if (r != 0) {
            std::printf("fsys error - %s(%d):%X\n", "depend_mmcp", __LINE__, static_cast<unsigned>(r));
            posix::close(fd);
            return r;
        }
        st->fd = fd;
        st->cur_sector = 0;
    }
    d->h_close = close_block;
    d->h_read = mmc_read;
    d->h_write = mmc_write;
    d->h_fill = mmc_format;
    d->h_get_bootinfo = fsysDep_GetBootInfo;
    d->h_set_bootinfo = fsysDep_SetBootInfo;
    d->h_backup_mark = fsysDep_SetBackupMark;
    ++st->refcount;
    return 0;
}

int32_t fsysDepMmcp_GetFormatTime(const FsysDepDevice* row, uint32_t out[3]) {
    MmcInfo m;
    if (with_info(row->name, &m) != 0) return FSYS_ERR_DEVICE;
    return format_time_of(le32(m.info + 36) + 1, rate_of_speed_class(m.ext[95]), out);
}

int32_t fsysDepMmcp_GetMediaInfo(const char* name, FsysMediaInfo* out) {
    MmcInfo m;
    if (with_info(name, &m) != 0) return -1;
    out->block_start = 0;
    out->total_sectors = le32(m.info + 36) + 1;
    out->block_unit = le32(m.info + 48);
    return 0;
}

int32_t fsysDepMmcp_GetPartitionRequest(const char* name, FsysPartRequest* out) {
    MmcInfo m;
    if (with_info(name, &m) != 0) return -1;
    std::memset(out, 0, sizeof *out);
    uint32_t total = le32(m.info + 36) + 1;
    uint32_t flags = kFormatFlagsAbove;
    for (const FlagRow& row : kFormatFlags)
        if (total <= row.limit) {
            flags = row.flags;
            break;
        }
    out->entry[0].flags = flags | kFormatFlagsCommon;
    out->extra_offset = 0;
    out->required = 1;
    return 0;
}
