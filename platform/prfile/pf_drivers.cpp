// File and RAM media for the kit, and the host harness.
#include "platform/prfile/pf_drivers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/bytes/byte_order.h"
#include "platform/prfile/pf_disk.h"

namespace {

// Serves sector transfers from an image file or a RAM buffer, with injected failures, and drives
// the kit over such media on a host. The PF_MEDIA pointer travels as the driver's user value and
// is read back from the disk record at each transfer, so a medium must outlive the disk opened on
// it. The harness calls build on each other: start clears the disk tables, attach opens disk and
// partition and registers the drive, mount inserts the medium, and a walk then reads through the
// mounted drive. Fault limits are set after a medium is opened, since opening resets the record.
PF_MEDIA* media_of(PDM_DISK* disk) { return reinterpret_cast<PF_MEDIA*>(disk->tbl.ui_ext); }

int32_t op_zero(PDM_DISK*) { return 0; }

// One bit per sector, 64 to a word: sector 70 is bit 6 of word 1. Callers check the range against
// total_sectors first, so sector + count cannot wrap.
void mark(uint64_t* marks, uint32_t sector, uint32_t count) {
    if (marks == nullptr) return;
    for (uint32_t s = sector; s < sector + count; ++s) marks[s / 64] |= uint64_t(1) << (s % 64);
}

int32_t op_format(PDM_DISK*, const uint8_t*) { return 0; }

int32_t op_read(PDM_DISK* disk, uint8_t* buf, uint32_t sector, uint32_t count, uint32_t* done) {
    PF_MEDIA* m = media_of(disk);
    *done = 0;
    ++m->read_calls;
    if (uint64_t(sector) + count > m->total_sectors) return -1;
    mark(m->read_marks, sector, count);   // what it answers depends on them, a failure too
    // The limit is tested before the transfer, not within it: with a limit of 10 and 8 sectors
    // read, a read of 4 still succeeds and the next one fails.
    if (m->fail_reads_after >= 0 && int64_t(m->sectors_read) >= m->fail_reads_after) return -1;
    if (m->fail_sector != 0xFFFFFFFF && m->fail_sector >= sector && m->fail_sector - sector < count)
        return -1;
    uint64_t off = uint64_t(sector) * PF_SECTOR_SIZE, len = uint64_t(count) * PF_SECTOR_SIZE;
    if (m->ram) {
        for (uint64_t i = 0; i < len; i += PF_SECTOR_SIZE) {
            if (off + i < m->ram_bytes) memcpy(buf + i, m->ram + off + i, PF_SECTOR_SIZE);
            else memset(buf + i, 0, PF_SECTOR_SIZE);
        }
    } else {
        uint64_t got = 0;
        while (got < len) {
            ssize_t n = pread(m->fd, buf + got, len - got, off_t(off + got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return -1;
            got += uint64_t(n);
        }
    }
    m->sectors_read += count;
    *done = count;
    return 0;
}

int32_t op_write(PDM_DISK* disk, const uint8_t* buf, uint32_t sector, uint32_t count,
                 uint32_t* done) {
    PF_MEDIA* m = media_of(disk);
    *done = 0;
    ++m->write_calls;
    if (uint64_t(sector) + count > m->total_sectors || m->write_protect) return -1;
    if (m->fail_writes_after >= 0 && int64_t(m->sectors_written) >= m->fail_writes_after) return -1;
    mark(m->write_marks, sector, count);
    for (uint32_t i = 0; i < count; ++i) {
        // Lost sectors count as written and the call still reports success, so the kit cannot
        // notice the cut.
        m->sectors_written++;
        if (m->writes_left == 0) continue;   // lost to the power cut
        if (m->writes_left > 0) --m->writes_left;
        uint64_t off = uint64_t(sector + i) * PF_SECTOR_SIZE;
        const uint8_t* src = buf + size_t(i) * PF_SECTOR_SIZE;
        if (m->ram) {
            if (off < m->ram_bytes) memcpy(m->ram + off, src, PF_SECTOR_SIZE);
            continue;
        }
        // Runs of stored sectors go in one call.
        uint32_t run = 1;
        while (i + run < count && (m->writes_left < 0 || int64_t(run) < m->writes_left + 1)) ++run;
        // The run's first sector was already charged above, hence run - 1. With count 8 and
        // writes_left 3, the first pass leaves 2, run grows to 3, writes_left drops to 0, and the
        // other five sectors are lost.
        if (m->writes_left > 0) m->writes_left -= run - 1;
        m->sectors_written += run - 1;
        uint64_t len = uint64_t(run) * PF_SECTOR_SIZE, put = 0;
        // If the hole cannot be punched, put stays 0 and the zeros are written out below.
        // KEEP_SIZE leaves the file length alone.
        if (m->punch_zeros && ByteOrder_AllZero(src, len) &&
            fallocate(m->fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, off_t(off),
                      off_t(len)) == 0)
            put = len;
        while (put < len) {
            ssize_t n = pwrite(m->fd, src + put, len - put, off_t(off + put));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return -1;
            put += uint64_t(n);
        }
        i += run - 1;
    }
    *done = count;
    return 0;
}

int32_t op_info(PDM_DISK* disk, PDM_DISK_INFO* info) {
    PF_MEDIA* m = media_of(disk);
    memset(info, 0, sizeof *info);
    info->total_sectors = m->total_sectors;
    info->heads = 255;
    info->sectors_per_track = 63;
    uint64_t cyl = m->total_sectors / (255 * 63);
    info->cylinders = uint16_t(cyl > 0xFFFF ? 0xFFFF : cyl);
    info->bytes_per_sector = PF_SECTOR_SIZE;
    info->media_attr = m->write_protect ? PDM_MEDIA_ATTR_WRITE_PROTECT : 0;
    info->block_size = m->block_size;
    info->block_start = m->block_start;
    return 0;
}

const PDM_FUNCTBL kMediaOps = {op_zero, op_zero, op_zero, op_zero, op_format,
                               op_read, op_write, op_info};

}  // namespace

// Zero is a meaningful value in these fields, so clearing is not enough: fd 0 is a real
// descriptor, writes_left 0 would drop every write, a fail limit of 0 would refuse the first
// transfer, and fail_sector 0 would break reads of sector 0.
void pf_media_init(PF_MEDIA* m) {
    memset(m, 0, sizeof *m);
    m->fd = -1;
    m->writes_left = -1;
    m->fail_writes_after = -1;
    m->fail_reads_after = -1;
    m->fail_sector = 0xFFFFFFFF;
}

bool pf_media_open_file(PF_MEDIA* m, const char* path, bool read_only) {
    pf_media_init(m);
    int fd = open(path, read_only ? O_RDONLY : O_RDWR);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        // close may overwrite errno, which the caller reads to learn why the open failed.
        int e = errno;
        close(fd);
        errno = e;
        return false;
    }
    m->fd = fd;
    m->size = uint64_t(st.st_size);
    uint64_t sectors = m->size / PF_SECTOR_SIZE;
    m->total_sectors = uint32_t(sectors > 0xFFFFFFFF ? 0xFFFFFFFF : sectors);
    m->write_protect = read_only ? 1 : 0;
    return true;
}

void pf_media_open_ram(PF_MEDIA* m, uint8_t* ram, uint64_t size) {
    pf_media_open_partial_ram(m, ram, size, size);
}

void pf_media_open_partial_ram(PF_MEDIA* m, uint8_t* ram, uint64_t ram_bytes, uint64_t size) {
    pf_media_init(m);
    m->ram = ram;
    m->ram_bytes = ram_bytes;
    m->size = size;
    uint64_t sectors = size / PF_SECTOR_SIZE;
    m->total_sectors = uint32_t(sectors > 0xFFFFFFFF ? 0xFFFFFFFF : sectors);
}

// The RAM buffer belongs to the caller and is only forgotten here. fd goes back to -1 so that a
// second call does not close a descriptor since reused elsewhere.
void pf_media_close(PF_MEDIA* m) {
    if (m->fd >= 0) close(m->fd);
    m->fd = -1;
    m->ram = nullptr;
}

int32_t pf_media_start(PDM_DISK_TBL* tbl, uintptr_t ui_ext) {
    tbl->p_func = &kMediaOps;
    tbl->ui_ext = ui_ext;
    return 0;
}

int32_t pf_host_start(PF_HOST* host, const PF_PORT* port, uint32_t volume_config) {
    // The sector buffers and the up-case areas are the kit's to fill; clearing them would
    // only touch a quarter of a megabyte at every start of a one-call tool.
    for (PF_HOST_DRIVE& d : host->drives) memset(&d, 0, offsetof(PF_HOST_DRIVE, buffers));
    host->attached = 0;
    pdm_init_diskmanager(0, nullptr);
    if (pf_init_prfile2(&host->volumes, host->files, MAX_FILE_USR_OPEN, port) != 0) return -1;
    pf_setcode(pf_ascii_code_set());
    PF_VOL_CFG cfg = {volume_config, 0, 0, 0};
    return pf_setvolcfg(int32_t(PF_VOLCFG_ALL_VOLUMES), &cfg);
}

// The drive record points into itself (tbl to cache, cache to pages and buffers), so the PF_HOST
// must stay at its address while attached. For n = 1 the drive is 'B' and bit 1 of attached is
// set, only once pf_attach succeeds.
int32_t pf_host_attach(PF_HOST* host, int n, PF_MEDIA* media) {
    if (n < 0 || n >= PF_MAX_VOLUME) return -1;
    PF_HOST_DRIVE& d = host->drives[n];
    d.media = media;
    d.binding = {pf_media_start, reinterpret_cast<uintptr_t>(media)};
    if (pdm_open_disk(&d.binding, &d.disk) != 0) return -1;
    if (pdm_open_partition(d.disk, 0, &d.part) != 0) {
        pdm_close_disk(d.disk);
        return -1;
    }
    d.cache = {d.pages, d.buffers, PF_HOST_FAT_PAGES, PF_HOST_DATA_PAGES, 64, 32};
    d.tbl = {d.part, &d.cache, char('A' + n), 0};
    PF_DRV_TBL* list[2] = {&d.tbl, nullptr};
    if (pf_attach(list) != 0) return -1;
    host->attached |= 1u << n;
    return 0;
}

int32_t pf_host_mount(PF_HOST* host, int n) {
    PF_HOST_DRIVE& d = host->drives[n];
    // The insert comes before the mount because pdm_locate_partition answers an I/O error while
    // media_present is 0. A failed mount takes the insert back.
    pdm_disk_notify_media_insert(d.disk);
    if (pf_mount(d.tbl.drive) != 0) {
        pdm_disk_notify_media_eject(d.disk);
        return -1;
    }
    pf_buffering(d.tbl.drive, PF_BUFFERING_NAMESPACE_SYNC);
    pf_setupcasebuf(d.tbl.drive, d.upcase, PF_UPCASE_AREA_SIZE);
    return 0;
}

int32_t pf_host_unmount(PF_HOST* host, int n) {
    PF_HOST_DRIVE& d = host->drives[n];
    int32_t rc = pf_unmount(d.tbl.drive, PF_UNMOUNT_NORMAL);
    if (rc != 0) pf_unmount(d.tbl.drive, PF_UNMOUNT_FORCE);
    pdm_disk_notify_media_eject(d.disk);
    return rc;
}

namespace {

void walk_dir(const char* dir, uint32_t* seen, uint32_t max_entries, int depth) {
    if (depth > 16 || *seen >= max_entries) return;
    char pattern[PF_PATH_MAX + 8];
    snprintf(pattern, sizeof pattern, "%s\\*", dir);
    PF_DTA dta;
    if (pf_fsfirst(pattern, ATTR_ALL | ATTR_VOLUME, &dta) != 0) return;
    do {
        // Each entry found costs budget, skipped ones too. The entry that reaches max_entries is
        // counted but not opened: with 3, two are handled.
        if (++*seen >= max_entries) return;
        const char* name = dta.ent.short_name[0] ? dta.ent.short_name : dta.lfn;
        // The "." and ".." entries would send the walk round the same directories; any other name
        // with a leading dot is passed over too. In this loop, continue goes to the pf_fsnext
        // test, so the search still advances.
        if (name[0] == '.' || (dta.ent.attr & ATTR_VOLUME)) continue;
        char path[PF_PATH_MAX + 8];
        if (snprintf(path, sizeof path, "%s\\%s", dir, name) >= int(sizeof path)) continue;
        PF_STAT st;
        pf_fstat(path, &st);
        if (dta.ent.attr & ATTR_DIR) {
            PF_DTA saved = dta;
            walk_dir(path, seen, max_entries, depth + 1);
            dta = saved;
            continue;
        }
        // Through the search state: a file whose name the code set cannot show is read too.
        PF_DTA found = dta;
        // The open works on a copy, which receives the file handle, so dta stays as the search
        // left it for pf_fsnext.
        if (pf_fsexec(&found, PF_FSEXEC_FOPEN, PF_OPEN_MODE_R) != 0) continue;
        PF_FILE* f = found.p_file;
        uint8_t buf[4096];
        // At most 64 reads of 4096 bytes, 256 KiB, are made from one file. A short read, at the
        // end or on a failure, stops the loop sooner.
        for (int i = 0; i < 64 && pf_fread(buf, 1, sizeof buf, f) == sizeof buf; ++i) {}
        pf_fclose(f);
    } while (pf_fsnext(&dta) == 0);
}

}  // namespace

uint32_t pf_host_walk(char drive, uint32_t max_entries) {
    char root[3] = {drive, ':', 0};
    uint32_t seen = 0;
    walk_dir(root, &seen, max_entries, 0);
    PF_DEV_INF dev;
    pf_getdev(drive, &dev);
    PF_VOLTAB vt;
    pf_getvol(drive, &vt);
    return seen;
}
