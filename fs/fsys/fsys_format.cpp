// Fsys_Format and the generic FAT layout writer: master boot record, FAT12/16/32 boot
// sectors, FSInfo, cleared FAT and root areas. Devices that format themselves (both card
// rows of this camera) are handed to their fill hook; the writer below serves devices
// without one.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "fs/fsys/fsys_frame.h"
#include "platform/bytes/byte_order.h"

namespace {

struct GeometryRow {
    uint32_t threshold;
    uint8_t type;
    uint32_t spc;
};
const GeometryRow kGeometry[] = {
    {4195490, 32, 64}, {4194048, 32, 32}, {262144, 16, 64}, {131072, 16, 32}, {65536, 16, 16}, {32768, 16, 4},
    {16384, 16, 2},    {8192, 12, 8},     {4096, 12, 4},    {2048, 12, 2},    {0, 12, 1},
};


// CHS bytes of a sector; false when it is not representable.
bool chs(uint32_t sector, uint8_t out[3]) {
    if (sector > 1023u * 16065u) return false;
    uint32_t cyl = sector / 16065;
    out[0] = uint8_t((sector / 63) % 255);
    out[1] = uint8_t((sector % 63 + 1) | ((cyl >> 2) & 0xC0));
    out[2] = uint8_t(cyl);
    return true;
}

int32_t write_hook(FsysDrive* d, const void* data, uint32_t sector, uint32_t count) {
    return d->h_write ? d->h_write(d, data, sector, count) : FSYS_ERR_WRITE;
}

void no_progress(int32_t, int32_t, void*) {}

int32_t format_partition(FsysDrive* d, FsysDeviceStatus* st, const FsysPartition* p, uint64_t* counter, uint64_t total,
                         int32_t mode, int32_t* last_percent) {
    uint8_t* buf = d->work;
    uint8_t boot[512];
    fsys_MakeBootSector(st->flags, p, boot);
    if (st->flags & FSYS_DEV_PART_MBR) {
        FsysPartition one = *p;
        one.first = 1;
        uint8_t mbr[512];
        fsys_MakeMbr(st->flags, &one, 1, mbr);
        int32_t r = write_hook(d, mbr, p->first - 1, 1);
        if (r < 0) return r;
    }
    uint32_t reserved = p->fat_type == 32 ? 32 : 1;
    uint32_t area = (p->fat_type == 32 ? p->spc : 32) + 2 * p->fat_size;
    if (p->fat_type == 32) {
        uint8_t info[512];
        fsys_MakeFsInfo(info);
        int32_t r = write_hook(d, info, p->first + 1, 1);
        if (r == 0) r = write_hook(d, boot, p->first + 6, 1);
        if (r == 0) r = write_hook(d, info, p->first + 7, 1);
        if (r < 0) return r;
    }
    std::memset(buf, 0, d->work_len);
    uint32_t chunk = d->work_len / 512;
    for (uint32_t done = 0; done < area;) {
        if (mode == 0 && total) {
            int32_t percent = int32_t(*counter * 100 / total);
            if (percent != *last_percent) {
                d->progress(0, percent, d->progress_user);
                *last_percent = percent;
            }
        }
        if (d->cancel && *d->cancel) return FSYS_ERR_CANCELLED;
        uint32_t n = std::min(chunk, area - done);
        int32_t r = write_hook(d, buf, p->first + reserved + done, n);
        if (r < 0) return r;
        done += n;
        *counter += n;
    }
    fsys_FirstFatSector(p->fat_type, buf);
    for (int f = 0; f < 2; ++f) {
        int32_t r = write_hook(d, buf, p->first + reserved + uint32_t(f) * p->fat_size, 1);
        if (r < 0) return r;
    }
    // The boot sector goes last: an interrupted format leaves no valid volume.
    int32_t r = write_hook(d, boot, p->first, 1);
    if (r < 0) return r;
    if (d->h_format_done) return d->h_format_done(d, p);
    return 0;
}

}  // namespace

void fsys_FatGeometry(uint32_t first, uint32_t size, FsysPartition* out) {
    const GeometryRow* row = &kGeometry[sizeof kGeometry / sizeof kGeometry[0] - 1];
    for (const GeometryRow& g : kGeometry)
        if (g.threshold <= size) {
            row = &g;
            break;
        }
    uint32_t spc = row->spc;
    uint32_t fat = 0;
    if (row->type == 12) {
        uint32_t r = 33;
        uint64_t dd = uint64_t(size) - r + 2ull * spc - 2;
        uint64_t unit = 1024ull * spc + 6;
        uint64_t q = dd / unit, m = dd % unit;
        fat = uint32_t(m > 682ull * spc + 4 ? 3 * q + 3 : m > 341ull * spc + 2 ? 3 * q + 2 : m > 0 ? 3 * q + 1 : 3 * q);
    } else {
        uint32_t r = row->type == 16 ? 33 : 32;
        uint64_t g = row->type == 16 ? 256 : 128;
        uint64_t s = size > r ? size - r : 0;
        uint64_t h = (s + g * spc + 2 - 1) / (g * spc + 2);
        uint64_t f = s > 2 * h ? ((s - 2 * h) / spc + g + 1) / g : 0;
        fat = uint32_t(h > f ? h : f);
    }
    *out = FsysPartition{row->type, spc, fat, first, size};
}

void fsys_MakePartitionEntry(uint32_t, const FsysPartition* p, uint8_t out[16]) {
    std::memset(out, 0, 16);
    if (!chs(p->first, out + 1)) {
        out[1] = 0x00;
        out[2] = 0xC1;
        out[3] = 0xFF;
    }
    out[4] = p->fat_type == 12 ? 0x01 : p->fat_type == 16 ? (p->size >= 0x2000000 ? 0x0E : 0x04) : 0x0C;
    if (!chs(p->first + p->size - 1, out + 5)) {
        out[5] = 0xFE;
        out[6] = 0xFF;
        out[7] = 0xFF;
    }
    ByteOrder_WriteLE32(out + 8, p->first);
    ByteOrder_WriteLE32(out + 12, p->size);
}

void fsys_MakeMbr(uint32_t status, const FsysPartition* parts, int n, uint8_t out[512]) {
    std::memset(out, 0, 512);
    for (int i = 0; i < n && i < 4; ++i) fsys_MakePartitionEntry(status, &parts[i], out + 446 + 16 * i);
    out[510] = 0x55;
    out[511] = 0xAA;
}

void fsys_MakeBootSector(uint32_t status, const FsysPartition* p, uint8_t out[512]) {
    std::memset(out, 0, 512);
    out[0] = 0xE9;
    ByteOrder_WriteLE16(out + 11, 512);
    out[13] = uint8_t(p->spc);
    ByteOrder_WriteLE16(out + 14, p->fat_type == 32 ? 32 : 1);
    out[16] = 2;
    ByteOrder_WriteLE16(out + 17, p->fat_type == 32 ? 0 : 512);
    if (p->size < 0x10000) ByteOrder_WriteLE16(out + 19, p->size);
    else ByteOrder_WriteLE32(out + 32, p->size);
    out[21] = 0xF8;
    ByteOrder_WriteLE16(out + 24, 63);
    ByteOrder_WriteLE16(out + 26, 255);
    ByteOrder_WriteLE32(out + 28, (status & FSYS_DEV_PART_MBR) ? 1 : p->first);
    fsys_BootSectorTail(out, p->fat_type, p->fat_size);
}

void fsys_BootSectorTail(uint8_t* out, uint8_t fat_type, uint32_t fat_size) {
    uint8_t* ext = out + 36;
    if (fat_type == 32) {
        ByteOrder_WriteLE32(out + 36, fat_size);
        ByteOrder_WriteLE32(out + 44, 2);
        ByteOrder_WriteLE16(out + 48, 1);
        ByteOrder_WriteLE16(out + 50, 6);
        ext = out + 64;
    } else {
        ByteOrder_WriteLE16(out + 22, fat_size);
    }
    ext[0] = 0x80;
    ext[2] = 0x29;
    std::memcpy(ext + 7, "NO NAME    ", 11);
    std::memcpy(ext + 18, fat_type == 12 ? "FAT12   " : fat_type == 16 ? "FAT16   " : "FAT32   ", 8);
    out[510] = 0x55;
    out[511] = 0xAA;
}

void fsys_MakeFsInfo(uint8_t out[512]) {
    std::memset(out, 0, 512);
    std::memcpy(out, "RRaA", 4);
    std::memcpy(out + 484, "rrAa", 4);
    ByteOrder_WriteLE32(out + 488, 0xFFFFFFFF);
    ByteOrder_WriteLE32(out + 492, 2);
    out[510] = 0x55;
    out[511] = 0xAA;
}

void fsys_FirstFatSector(uint8_t fat_type, uint8_t out[512]) {
    static const uint8_t kFat12[] = {0xF8, 0xFF, 0xFF};
    static const uint8_t kFat16[] = {0xF8, 0xFF, 0xFF, 0xFF};
    static const uint8_t kFat32[] = {0xF8, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF, 0xFF, 0x0F};
    std::memset(out, 0, 512);
    if (fat_type == 12) std::memcpy(out, kFat12, sizeof kFat12);
    else if (fat_type == 16) std::memcpy(out, kFat16, sizeof kFat16);
    else std::memcpy(out, kFat32, sizeof kFat32);
}

uint32_t fsys_SystemAreaSize(const FsysPartition* parts, int n) {
    uint32_t total = 0;
    for (int i = 0; i < n; ++i) total += (parts[i].fat_type == 32 ? parts[i].spc : 32) + 2 * parts[i].fat_size;
    return total;
}

int32_t fsys_FormatMedia(FsysDrive* d, FsysDeviceStatus* st, const FsysPartition* parts, int n, int32_t mode) {
    FsysPartition whole;
    if (parts == nullptr || n == 0) {
        uint32_t start = st->first_sector;
        if (st->total_sectors <= start + 128) return FSYS_ERR_PARAM;
        fsys_FatGeometry(start, st->total_sectors - start - 128, &whole);
        parts = &whole;
        n = 1;
    }
    uint8_t sector[512];
    fsys_MakeMbr(st->flags, parts, n, sector);
    if (st->flags & FSYS_DEV_MBR_NOSIG) sector[510] = sector[511] = 0;
    int32_t r = write_hook(d, sector, 0, 1);
    if (r < 0) return r;
    std::memset(sector, 0xFF, sizeof sector);
    for (int i = 0; i < n; ++i) {
        r = write_hook(d, sector, parts[i].first, 1);
        if (r < 0) return r;
    }
    if (mode == 1 && d->h_fill) {
        r = d->h_fill(d, parts, n);
        if (r < 0) return r;
    }
    uint64_t total = fsys_SystemAreaSize(parts, n), counter = 0;
    int32_t last = -1;
    for (int i = 0; i < n; ++i) {
        r = format_partition(d, st, &parts[i], &counter, total, mode, &last);
        if (r < 0) return r;
    }
    return 0;
}

const uint8_t* fsys_LookupMbrEntry(const uint8_t* sector, const FsysDrive* drive) {
    if (sector[510] != 0x55 || sector[511] != 0xAA) return nullptr;
    int n = drive->partition > 0 ? drive->partition - 1 : 0;
    if (n > 3) return nullptr;
    const uint8_t* e = sector + 446 + 16 * n;
    uint32_t first, count;
    std::memcpy(&first, e + 8, 4);
    std::memcpy(&count, e + 12, 4);
    if ((e[0] & ~0x80) != 0 || e[4] == 0 || first == 0 || count == 0) return nullptr;
    return e;
}

int32_t fsys_ReformatMedia(FsysDrive* d, FsysDeviceStatus* st, const FsysPartition* parts, int n, int32_t mode) {
    uint8_t sector[512];
    int32_t r = d->h_read ? d->h_read(d, sector, 0, 1) : FSYS_ERR_READ;
    if (r < 0) return r;
    bool differs = false;
    for (int i = 0; i < n && i < 4; ++i) {
        uint8_t e[16];
        fsys_MakePartitionEntry(st->flags, &parts[i], e);
        if (std::memcmp(e, sector + 446 + 16 * i, 16) != 0) differs = true;
    }
    if (differs) {
        fsys_MakeMbr(st->flags, parts, n, sector);
        r = write_hook(d, sector, 0, 1);
        if (r < 0) return r;
    }
    const uint8_t* e = fsys_LookupMbrEntry(sector, d);
    if (e == nullptr) return FSYS_ERR_GENERAL;
    uint32_t first;
    std::memcpy(&first, e + 8, 4);
    const FsysPartition* p = nullptr;
    for (int i = 0; i < n; ++i)
        if (parts[i].first == first) p = &parts[i];
    if (p == nullptr) return FSYS_ERR_GENERAL;
    uint8_t ff[512];
    std::memset(ff, 0xFF, sizeof ff);
    r = write_hook(d, ff, p->first, 1);
    if (r < 0) return r;
    if (mode == 1 && d->h_fill) {
        r = d->h_fill(d, p, 1);
        if (r < 0) return r;
    }
    uint64_t counter = 0;
    int32_t last = -1;
    return format_partition(d, st, p, &counter, fsys_SystemAreaSize(p, 1), mode, &last);
}

int32_t Fsys_Format(const char* device_path, const void* traced, int32_t mode, const volatile uint32_t* cancel,
                    FsysProgress progress, void* user) {
    fsys_TraceIf(0x01, " Fsys_Format - %s, %p, %d, %p, %p, %p", device_path ? device_path : "", traced, int(mode),
                 (const void*)cancel, reinterpret_cast<void*>(progress), user);
    if (!(g_fsysStatus & 1)) return FSYS_ERR_NOT_INIT;
    char path[FSYS_PATH_COPY + 1];
    fsys_CopyPath(device_path, path);
    FsysFrame f;
    fsys_FrameBegin(&f, FSYS_C_FORMAT, 0);
    int32_t lock = device_path ? fsysDep_GetDeviceLockNo(path) : FSYS_ERR_PARAM;
    if (lock < 0) return fsys_FrameEnd(&f, lock);
    fsysDep_LockDevice(lock);
    f.lock = lock;
    int32_t index = fsysDep_GetDeviceIndex(path);
    fsysDep_LockMount();
    // Formatting under a mounted kit volume would leave the kit with a stale view.
    bool mounted = index >= 0 && index < FSYS_DEVICE_IDS && g_fsys.device_slots[index] != nullptr;
    FsysDrive* d = mounted ? nullptr : g_fsys.free_drives;
    if (d) {
        g_fsys.free_drives = d->next;
        d->next = nullptr;
    }
    fsysDep_UnlockMount();
    if (mounted) return fsys_FrameEnd(&f, FSYS_ERR_IN_USE);
    if (d == nullptr) return fsys_FrameEnd(&f, FSYS_ERR_NO_DRIVE);
    d->flags = 0;
    d->cur_op = FSYS_C_FORMAT;
    d->pending_error = 0;
    d->cancel = &g_fsys.default_cancel;
    int32_t r = fsysDep_OpenDevice(path, 0, d);
    bool opened = r == 0;
    uint16_t type = 0;
    if (r == 0) {
        type = d->status->type;
        size_t len = std::min<size_t>(std::strlen(path), 30);
        std::memcpy(d->mount_path, path, len);
        d->mount_path[len] = '\0';
        d->mount_path_len = uint8_t(len);
        r = fsys_RefuseChange(d, true);
    }
    if (r == 0) {
        if (d->h_format_mode) d->h_format_mode(d, &mode);
        if (cancel) d->cancel = cancel;
        d->progress = progress ? progress : no_progress;
        d->progress_user = user;
        d->progress(mode, 0, user);
        const FsysPartition* layout = d->status->part_count ? d->status->layout : nullptr;
        int32_t count = d->status->part_count;
        if (d->h_layout) d->h_layout(d, &layout, &count);
        if (count == 0) layout = nullptr;
        if (d->status->flags & FSYS_DEV_SELF_FORMAT) r = d->h_fill ? d->h_fill(d, layout, mode) : FSYS_ERR_NOT_SUPPORTED;
        else if (d->partition == 0 || layout == nullptr) r = fsys_FormatMedia(d, d->status, layout, count, mode);
        else r = fsys_ReformatMedia(d, d->status, layout, count, mode);
        if (r == 0) d->progress(mode, 100, user);
    }
    if (opened && d->h_close) d->h_close(d);
    d->flags = 0;
    d->cur_op = FSYS_OP_IDLE;
    d->progress = nullptr;
    fsysDep_LockMount();
    d->next = g_fsys.free_drives;
    g_fsys.free_drives = d;
    fsysDep_UnlockMount();
    fsys_FrameEnd(&f, r);
    if (r == 0 && (type == 0x8400 || type == 0x8401 || type == 0x8402 || type == 0x84FF)) {
        // The camera's identification file on every SD/MMC card it formats.
        char letter = ' ';
        r = Fsys_Mount(path, 0, &letter, cancel);
        if (r == 0) {
            char buf[40];
            std::snprintf(buf, sizeof buf, "%c:\\PRIVATE", letter);
            r = Fsys_Mkdir(buf);
            if (r == 0 || r == FSYS_ERR_EXISTS) {
                std::snprintf(buf, sizeof buf, "%c:\\PRIVATE\\QIRU", letter);
                r = Fsys_Mkdir(buf);
            }
            FsysFileHandle h = 0;
            if (r == 0 || r == FSYS_ERR_EXISTS) {
                std::snprintf(buf, sizeof buf, "%c:\\PRIVATE\\QIRU\\QIRUCARD.IND", letter);
                r = Fsys_Open(buf, &h, 0x06);
            }
            if (r == 0) {
                FsysFileTimes zero{};
                r = Fsys_SetFileTime(h, &zero);
                int32_t c = Fsys_Close(h);
                if (r == 0) r = c;
            }
            if (r == 0) r = Fsys_Chmod(buf, 0x03);
            if (r == 0) r = Fsys_Unmount(letter, 3);
            else Fsys_Unmount(letter, 1);
        }
    }
    fsys_TraceIf(0x04, "*Fsys_Format - 0x%08lx", static_cast<unsigned long>(uint32_t(r)));
    return r;
}
