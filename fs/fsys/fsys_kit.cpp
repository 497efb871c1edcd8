// Kit binding and volume mount: the kit's start-up, its disk driver on the device layer,
// the two attached drives, the mount with its erase-block corrections and the FAT32 free
// count, the resumed (deferred) mount, unmount and the device information.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "fs/fsys/fsys_dep.h"
#include "fs/mediamount/mediamount.h"

namespace {

// Ceiling, in bytes, for the doubling loop in volume_mount. A medium that reports an erase block
// of 0x600000 is therefore mounted with 0x400000, not 0x800000.
constexpr uint32_t kMaxBlock = 0x400000;
constexpr uint16_t kFatBuff = 64;
constexpr uint16_t kDataBuff = 32;

// The pointer travels as an integer: PrFILE_SetupDrive puts the drive's address in the binding,
// and driver_start hands it on as ui_ext. The drive must stay at that address for as long as the
// disk is open.
FsysDrive* drive_of(PDM_DISK* disk) { return reinterpret_cast<FsysDrive*>(pdm_disk_user_data(disk)); }

int32_t drv_nop(PDM_DISK*) { return 0; }
int32_t drv_format(PDM_DISK*, const uint8_t*) {
    fsys_KitTrace("call dep_format.\n");
    return 0;
}

// The first failure of the hook is kept in pending_error, and from then on reads and writes are
// refused without touching the device. The kit sees just -1; volume_mount takes the real code from
// pending_error when a mount fails. A failed mount and PrFILE_Unmount both clear it.
int32_t drv_read(PDM_DISK* disk, uint8_t* buf, uint32_t sector, uint32_t count, uint32_t* done) {
    FsysDrive* d = drive_of(disk);
    *done = 0;
    if (d->pending_error != 0) return -1;
    // A drive with no read hook behaves like a device whose read failed, and that error is kept
    // like one from the hook.
    int32_t r = d->h_read ? d->h_read(d, buf, sector, count) : FSYS_ERR_READ;
    if (r < 0) {
        d->pending_error = r;
        return -1;
    }
    *done = count;
    return 0;
}

// Shares pending_error with drv_read, so one failed write also stops the reads that follow. The
// done count stays 0 unless the whole request went through; a partial transfer is not reported.
int32_t drv_write(PDM_DISK* disk, const uint8_t* buf, uint32_t sector, uint32_t count, uint32_t* done) {
    FsysDrive* d = drive_of(disk);
    *done = 0;
    if (d->pending_error != 0) return -1;
    int32_t r = d->h_write ? d->h_write(d, buf, sector, count) : FSYS_ERR_WRITE;
    if (r < 0) {
        d->pending_error = r;
        return -1;
    }
    *done = count;
    return 0;
}

// The block size and start come from the drive, not from the status, because volume_mount may have
// corrected them. That is how a correction reaches the kit when the volume is mounted again. With
// no status the caller gets an error and a zeroed structure.
int32_t drv_info(PDM_DISK* disk, PDM_DISK_INFO* info) {
    FsysDrive* d = drive_of(disk);
    const FsysDeviceStatus* st = d->status;
    std::memset(info, 0, sizeof *info);
    if (st == nullptr) return -1;
    info->total_sectors = st->total_sectors;
    info->cylinders = st->cylinders;
    info->heads = st->heads;
    info->sectors_per_track = st->sectors_per_track;
    info->bytes_per_sector = FSYS_SECTOR;
    info->media_attr = st->flags & PDM_MEDIA_ATTR_WRITE_PROTECT;
    // The drive holds the block size in bytes and the kit is given sectors, so 0x400000 becomes
    // 8192. The block start is already in sectors and goes through unchanged.
    info->block_size = d->block_size / FSYS_SECTOR;
    info->block_start = d->block_start;
    return 0;
}

// The table is positional: four entries with nothing to do, then format, read, write and info.
// Format reports success without writing, as the structures on the medium are written elsewhere
// through the drive's hooks.
const PDM_FUNCTBL kDriverOps = {drv_nop, drv_nop, drv_nop, drv_nop, drv_format, drv_read, drv_write, drv_info};

int32_t driver_start(PDM_DISK_TBL* tbl, uintptr_t ui_ext) {
    tbl->p_func = &kDriverOps;
    tbl->ui_ext = ui_ext;
    return 0;
}

const PF_PORT kPort = {fsysPort_CurrentContext, fsysDep_GetKitTime, fsys_FreeUnitSearch};

void fail_print(const char* what) {
    std::printf("%s. errnum = %d\n", what, static_cast<int>(errnum()));
}

constexpr uint32_t kFatCountChunkSectors = 64;

// Whole groups of N FAT32 entries from `p`: their free entries added to `total`, N to
// `blocks` for each group wholly free (N a constant: the compiler unrolls a group's count).
template <uint32_t N>
void count_groups(const uint8_t* p, uint32_t groups, uint32_t* total, uint32_t* blocks) {
    for (uint32_t g = 0; g < groups; ++g, p += 4 * N) {
        uint32_t free = 0;
        for (uint32_t k = 0; k < N; ++k) {
            uint32_t v;
            std::memcpy(&v, p + 4 * k, 4);
            // The upper four bits of a FAT32 entry are reserved and not part of its value, so an
            // entry of 0xF0000000 still counts as free.
            free += (v & 0x0FFFFFFF) == 0;
        }
        *total += free;
        // The result is in clusters, not blocks: a free group of 64 adds 64. free_count32 divides
        // by the group size once at the end.
        if (free == N) *blocks += N;
    }
}

// Whole groups of `cpb` entries (a power of two, 128 at most); false for another size.
bool count_whole_groups(uint32_t cpb, const uint8_t* p, uint32_t groups, uint32_t* total, uint32_t* blocks) {
    // Sizes 1 and 2 are valid for the caller but have no case here. They get false with nothing
    // counted, and the caller's run loop counts them instead.
    switch (cpb) {
    case 4: count_groups<4>(p, groups, total, blocks); return true;
    case 8: count_groups<8>(p, groups, total, blocks); return true;
    case 16: count_groups<16>(p, groups, total, blocks); return true;
    case 32: count_groups<32>(p, groups, total, blocks); return true;
    case 64: count_groups<64>(p, groups, total, blocks); return true;
    case 128: count_groups<128>(p, groups, total, blocks); return true;
    default: return false;
    }
}

// Counts free clusters and wholly free blocks of a FAT32 volume in one pass over the FAT.
int32_t free_count32(FsysDrive* d, PF_VOLUME* vol) {
    // All of these are in sectors. The first data sector is relative to the partition, so adding
    // the partition's start gives cluster 2's absolute position, which can be compared with the
    // erase-block grid.
    uint32_t P = vol->part_start, D = vol->first_data_sector, C = vol->sectors_per_cluster;
    uint32_t B = d->block_size / FSYS_SECTOR;
    if (B == 0 || C == 0) return 0;
    uint32_t cl2 = P + D;
    uint32_t S = d->block_start;
    // Moves the block start forward by whole blocks to the last one that still has two clusters
    // between it and cluster 2. With B = 8192, C = 64, S = 0 and cluster 2 at 16512, S becomes
    // 16384, and 16384 + 128 = 16512 gives scheme A. With cluster 2 at 16384, S becomes 8192, A
    // fails, and B holds because 16384 is a multiple of 8192.
    if (S + 2 * C < cl2) S += B * ((cl2 - S - 2 * C) / B);
    uint32_t target = S + 2 * C > cl2 ? cl2 + B : cl2;
    bool scheme_a = S + 2 * C == target;
    bool scheme_b = !scheme_a && cl2 >= d->block_start && (cl2 - d->block_start) % B == 0;
    // A volume on neither grid is not an error. The function returns 0 and leaves the volume's
    // free counts as they were, as it also does for a group size it cannot handle.
    if (!scheme_a && !scheme_b) return 0;
    uint32_t cpb = B / C;
    if (cpb == 0 || (cpb & (cpb - 1)) != 0 || cpb > 128 || (scheme_b && cpb < 4)) {
        fsys_KitTrace("fc32Info.cpb = %d\n", static_cast<int>(cpb));
        return 0;
    }
    fsys_KitTrace(scheme_a ? "Start Fsys_PrFILE_SetFreeCluster32.\n" : "Start Fsys_PrFILE_SetFreeCluster32_C2.\n");
    uint32_t entries = vol->num_clusters + 2;
    uint32_t per_sector = FSYS_SECTOR / 4;
    // Read in pieces of at most 32 KiB at the work buffer's start: the mount is the only user
    // of the rest of it, and each page of it first touched costs a fault and a cleared page.
    uint32_t chunk_sectors = std::min<uint32_t>(d->work_len / FSYS_SECTOR, kFatCountChunkSectors);
    if (chunk_sectors == 0) return 0;
    uint32_t total_free = 0, block_free = 0;
    // In scheme A the place cluster 0 would have lies on a block boundary, so groups begin at
    // entry 0 and the first one holds the two reserved entries. In scheme B cluster 2 opens a
    // block, so entries 0 and 1 belong to no group.
    uint32_t group_start = scheme_a ? 0 : 2;
    uint32_t group_free = 0, group_seen = 0;
    uint32_t fat_sector = P + vol->fat_start;
    uint32_t fat_sectors = (entries + per_sector - 1) / per_sector;
    uint32_t index = 0;
    for (uint32_t s = 0; s < fat_sectors; s += chunk_sectors) {
        uint32_t n = std::min(chunk_sectors, fat_sectors - s);
        // Goes straight to the drive's hook, past drv_read, so a failure here is not kept in
        // pending_error. It is returned and becomes the result of the mount.
        int32_t r = d->h_read(d, d->work, fat_sector + s, n);
        if (r < 0) return r;
        const uint8_t* p = d->work;
        uint32_t i = 0;
        // The last FAT sector usually has room for more entries than the volume has clusters.
        // Those spare entries may be zero and would count as free clusters if the chunk were not
        // cut at the real number of entries.
        const uint32_t in_chunk = std::min(n * per_sector, entries - index);
        // Entries 0 and 1 are never free; counted one by one, as the groups they may open.
        for (; i < in_chunk && index < 2; ++i, ++index) {
            // In scheme A these entries add to group_seen but not to group_free, so the group they
            // open can never count as a wholly free block.
            if (index < group_start) continue;
            if (++group_seen == cpb) {
                if (group_free == cpb) block_free += cpb;
                group_seen = group_free = 0;
            }
        }
        // The rest in runs up to the next group's start: a run's free entries counted at once,
        // whole groups from a group's start together.
        while (i < in_chunk) {
            // The fast path needs a group to start exactly here and to fit in the chunk. The
            // counting call stands last in the condition because it already adds to the totals
            // when it returns true.
            if (group_seen == 0 && in_chunk - i >= cpb &&
                count_whole_groups(cpb, p + 4 * i, (in_chunk - i) / cpb, &total_free, &block_free)) {
                const uint32_t whole = (in_chunk - i) / cpb * cpb;
                i += whole;
                index += whole;
                continue;
            }
            // Groups can straddle chunks. In scheme B with 128 clusters per block, a first chunk
            // of 8192 entries leaves 8190 after the reserved two: 63 whole groups and 126 entries
            // over. group_seen carries the 126 on, and the first run of the next chunk takes the
            // missing 2.
            const uint32_t run = std::min(cpb - group_seen, in_chunk - i);
            uint32_t run_free = 0;
            for (uint32_t k = 0; k < run; ++k) {
                uint32_t v;
                std::memcpy(&v, p + 4 * (i + k), 4);
                run_free += (v & 0x0FFFFFFF) == 0;
            }
            total_free += run_free;
            group_free += run_free;
            group_seen += run;
            if (group_seen == cpb) {
                if (group_free == cpb) block_free += cpb;
                group_seen = group_free = 0;
            }
            i += run;
            index += run;
        }
    }
    vol->free.free_clusters = total_free;
    // An incomplete group at the end of the volume adds its free clusters to the total but is not
    // a free block.
    vol->free.free_blocks = block_free / cpb;
    vol->free.valid = 1;
    fsys_KitTrace("totalFree   = 0x%.8lX\n", static_cast<unsigned long>(total_free));
    fsys_KitTrace("blockFree   = 0x%.8lX\n", static_cast<unsigned long>(block_free));
    fsys_KitTrace(scheme_a ? "End   Fsys_PrFILE_SetFreeCluster32.\n" : "End   Fsys_PrFILE_SetFreeCluster32_C2.\n");
    return 0;
}

// Whether a FAT32 volume's FSInfo, sound and with a count, holds the stored free count (a
// volume without such an FSInfo has nothing to say against it).
bool stored_count_agrees(FsysDrive* d, const PF_VOLUME* vol) {
    if (vol->fs_type != PF_FMT_FAT32 || vol->fsinfo_sector == 0 || d->h_read == nullptr) return true;
    uint8_t s[FSYS_SECTOR];
    // A failed read counts as agreement too, so a resumed mount then goes on with the stored
    // count.
    if (d->h_read(d, s, vol->part_start + vol->fsinfo_sector, 1) != 0) return true;
    uint32_t count = 0;
    if (!pf_fsinfo_free_count(s, vol->num_clusters, &count)) return true;
    return count == d->stored_dev.free_clusters;
}

// Announces the medium, then mounts in a loop: when the kit flags the erase-block values as wrong,
// one is corrected, the volume is unmounted and mounted again. That gives three passes at most,
// one for each correction and the first. A resumed mount keeps the block values already in the
// drive and accepts no correction. Failure undoes everything: forced unmount if mounted, eject
// notice, and a null volume.
int32_t volume_mount(FsysDrive* d, bool resume) {
    fsys_KitTrace("#### pdm_disk_notify_media_insert(%.8X) ####\n",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(d->disk)));
    pdm_disk_notify_media_insert(d->disk);
    if (!resume) {
        uint32_t org = d->status->block_size;
        uint32_t bs = 0;
        // Rounds up to a power of two: 0x60000 becomes 0x80000. Zero stays zero, which later code
        // reads as no known block size.
        if (org != 0) {
            bs = 1;
            while (bs < org && bs < kMaxBlock) bs <<= 1;
        }
        d->block_size = bs;
        d->block_start = d->status->block_start;
    }
    fsys_KitTrace("blockSize  org:%08lX adj:%08lX\n", static_cast<unsigned long>(d->status->block_size),
                  static_cast<unsigned long>(d->block_size));
    fsys_KitTrace("blockStart org:%08lX adj:%08lX\n", static_cast<unsigned long>(d->status->block_start),
                  static_cast<unsigned long>(d->block_start));
    bool size_changed = false, start_changed = false, first_pass = true;
    int32_t result = 0;
    bool kit_mounted = false;
    PF_VOLUME* vol = nullptr;
    for (;;) {
        fsysDep_SetLockContext(&d->ctx);
        fsys_KitTrace("pf_mount start. drive=%c (0x%.2x)\n", d->kit_letter,
                      static_cast<unsigned>(uint8_t(d->kit_letter)));
        if (pf_mount(d->kit_letter) != 0) {
            fail_print("pf_mount");
            // The device's own error says more than a general mount failure, so it wins if there
            // is one. It must then be cleared, or drv_read would refuse the next attempt at once.
            result = d->pending_error != 0 ? d->pending_error : FSYS_ERR_MOUNT;
            d->pending_error = 0;
            fsysDep_KitErrorRecord(d, 150, errnum());
            break;
        }
        fsys_KitTrace("pf_mount end\n");
        kit_mounted = true;
        vol = pf_volume(d->kit_letter);
        if (vol == nullptr || !vol->mounted) {
            result = FSYS_ERR_GENERAL;
            break;
        }
        PF_VOL_CFG cfg{};
        if (pf_getvolcfg(int32_t(d->kit_letter), &cfg) != 0) {
            fsysDep_KitErrorRecord(d, 181, errnum());
            result = FSYS_ERR_GENERAL;
            break;
        }
        // The bits go into the local copy and are not written back to the kit. From the second
        // pass on, the tests below see just what the kit itself reports.
        if (d->status->type == 0 && first_pass && !resume) cfg.volume_config |= 0x480000;
        first_pass = false;
        uint32_t v = cfg.volume_config;
        bool correct = false;
        // The size is tested before the start, so if both are flagged the size is corrected first
        // and the start can follow on the next pass. The two flags allow each correction once,
        // which is what ends the loop.
        if ((v & PF_VOLCFG_SIZE_WRONG) && (v & PF_VOLCFG_GRID_WRONG)) {
            if (resume || size_changed) {
                result = FSYS_ERR_GENERAL;
                break;
            }
            uint32_t cluster = vol->sectors_per_cluster * FSYS_SECTOR;
            fsys_KitTrace("Change Sec/Block   : %.8lX -> %.8lX\n", static_cast<unsigned long>(d->block_size),
                          static_cast<unsigned long>(cluster));
            d->block_size = cluster;
            size_changed = correct = true;
        } else if ((v & PF_VOLCFG_START_WRONG) && (v & PF_VOLCFG_GRID_WRONG)) {
            if (resume || start_changed) {
                result = FSYS_ERR_GENERAL;
                break;
            }
            uint32_t P = vol->part_start, D = vol->first_data_sector, C = vol->sectors_per_cluster;
            uint32_t B = d->block_size / FSYS_SECTOR;
            uint32_t start = d->status->block_start;
            // On exFAT the block grid is made to start at the cluster heap. On FAT it starts two
            // clusters earlier, where cluster 0 would lie. Blocks are added first if the unsigned
            // subtraction would wrap: with P + D = 100, C = 64 and B = 256, the start goes to 356
            // and then to 228.
            if (vol->fs_type == PF_FMT_EXFAT) {
                start = P + D;
            } else if (B != 0) {
                start = P + D;
                while (start < 2 * C) start += B;
                start -= 2 * C;
            }
            // The same start again would give the same flags on the next mount, so there is
            // nothing left to correct and the mount fails.
            if (start == d->status->block_start) {
                result = FSYS_ERR_GENERAL;
                break;
            }
            fsys_KitTrace("Change Block Start : %.8lX -> %.8lX\n", static_cast<unsigned long>(d->block_start),
                          static_cast<unsigned long>(start));
            d->block_start = start;
            start_changed = correct = true;
        }
        if (!correct) break;
        fsysDep_SetLockContext(&d->ctx);
        pf_unmount(d->kit_letter, PF_UNMOUNT_FORCE);
        // Cleared so that a failure of the next pf_mount does not lead to a second unmount on the
        // way out.
        kit_mounted = false;
    }
    if (result == 0 && vol != nullptr) {
        if (resume) {
            // The stored counts stand in for a count of the FAT only where the kit has none of
            // its own and the medium agrees with them. A count the kit has at its mount is the
            // medium's: the count of the check of a volume left in use, or FSInfo's of one
            // marked clean. The stored one is as old as the last change whose store went
            // through, and a change whose write-back the card refused stored nothing (a new
            // directory's cluster); put in after such a change, it would be written to FSInfo
            // at the next clean mark. A volume whose FSInfo says another count is counted.
            if (!vol->free.valid) {
                if (stored_count_agrees(d, vol)) {
                    // The stored figure is in clusters, as PrFILE_getdev computes it, while the
                    // volume keeps blocks: 640 clusters at 64 per block are 10 blocks. A missing
                    // block size counts as 1 to avoid dividing by zero.
                    uint32_t cpb = vol->clusters_per_block ? vol->clusters_per_block : 1;
                    vol->free.free_clusters = d->stored_dev.free_clusters;
                    vol->free.free_blocks = d->stored_dev.free_block_clusters / cpb;
                    vol->free.valid = 1;
                } else if (vol->fs_type == PF_FMT_FAT32 && (vol->cfg.volume_config & PF_VOLCFG_UNIT_ALLOC)) {
                    int32_t r = free_count32(d, vol);
                    if (r < 0) result = r;
                }
            }
        } else {
            d->fs_type = vol->fs_type;
            if (vol->fs_type == PF_FMT_FAT32 && (vol->cfg.volume_config & PF_VOLCFG_UNIT_ALLOC)) {
                int32_t r = free_count32(d, vol);
                if (r < 0) result = r;
            }
        }
    }
    if (result == 0) {
        fsysDep_SetLockContext(&d->ctx);
        PF_VOL_CFG cfg{};
        if (pf_getvolcfg(int32_t(d->kit_letter), &cfg) == 0 && (cfg.file_config & 0x02)) {
            PF_VOL_CFG back = {0, 1, 0, 0};
            if (pf_setvolcfg(int32_t(d->kit_letter), &back) != 0) fail_print("pf_setvolcfg");
        }
        // From here a failure is printed and recorded, but the mount still succeeds.
        if (pf_buffering(d->kit_letter, PF_BUFFERING_NAMESPACE_SYNC) != 0) {
            fail_print("pf_buffering");
            fsysDep_KitErrorRecord(d, 153, errnum());
        }
        if (pf_setupcasebuf(d->kit_letter, d->upcase, PF_UPCASE_AREA_SIZE) != 0) {
            fail_print("pf_setupcasebuf");
            fsysDep_KitErrorRecord(d, 213, errnum());
        }
        d->cwd[0] = '\0';
        fsys_FindCacheInvalidate(d);
        // Set last, once the mount can no longer fail. PrFILE_Unmount and
        // PrFILE_getdev_without_lock take a null volume as not mounted.
        d->vol = vol;
        return 0;
    }
    if (kit_mounted) {
        fsysDep_SetLockContext(&d->ctx);
        pf_unmount(d->kit_letter, PF_UNMOUNT_FORCE);
    }
    pdm_disk_notify_media_eject(d->disk);
    d->vol = nullptr;
    return result;
}

}  // namespace

void fsys_KitTrace(const char* format, ...) {
    if (!(g_fsysTrace & 0x10)) return;
    char line[300];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    fsys_TraceTag("[PF] ", "%s", line);
}

// Recovers the type from stored device information alone. An entry size of 96 is what the getdev
// functions write for exFAT; the rest follows from the cluster count, so 4084 is FAT12, 4085 is
// FAT16 and 65525 is FAT32.
uint8_t fsys_StoredFsType(const FsysDevInfo* dev) {
    if (dev->entry_size == 96) return PF_FMT_EXFAT;
    if (dev->total_clusters >= 65525) return PF_FMT_FAT32;
    if (dev->total_clusters >= 4085) return PF_FMT_FAT16;
    return PF_FMT_FAT12;
}

// The binding and the drive table hold pointers into the drive itself, so it must not be moved or
// copied afterwards. The letter is set first because the table and the current directory use it.
// The partition pointer stays null until PrFILE_Attach fills it in.
void PrFILE_SetupDrive(FsysDrive* d, int n) {
    d->flags = 0;
    d->kit_letter = char('A' + n);
    d->binding = PDM_INIT_DISK{driver_start, reinterpret_cast<uintptr_t>(d)};
    d->cache = PF_CACHE_SETTING{d->pages, d->buffers, FSYS_KIT_PAGES, FSYS_KIT_PAGES, kFatBuff, kDataBuff};
    d->tbl = PF_DRV_TBL{nullptr, &d->cache, d->kit_letter, 0};
    d->cwd[0] = d->kit_letter;
    d->cwd[1] = ':';
    d->cwd[2] = '\\';
    d->cwd[3] = '\0';
    d->cwd_len = 3;
    d->open_list = nullptr;
}

// Brings up the disk manager, then the file system on top of it, then the character set and the
// defaults for all volumes. A step that fails is printed and the next one still runs; the result
// is 0 either way.
int32_t PrFILE_Init() {
    if (pdm_init_diskmanager(0, nullptr) != 0) fail_print("pdm_init_diskmanager");
    if (pf_init_prfile2(&g_fsys.volume_area, g_fsys.files, FSYS_FILES, &kPort) != 0) fail_print("pdm_init_diskmanager");
    if (pf_setcode(pf_ascii_code_set()) != 0) fail_print("pf_setcode");
    PF_VOL_CFG cfg = {PF_VOLCFG_BLOCK_AWARE, 0, 0, 0};
    if (pf_setvolcfg(int32_t(PF_VOLCFG_ALL_VOLUMES), &cfg) != 0 && (g_fsysTrace & 0x10)) fail_print("pf_setvolcfg");
    PF_VOL_CFG back{};
    if (pf_getvolcfg(int32_t(PF_VOLCFG_ALL_VOLUMES), &back) == 0) {
        fsys_KitTrace("volume_config  = %.8X\n", back.volume_config);
        fsys_KitTrace("file_config    = %.8X\n", back.file_config);
        fsys_KitTrace("fat_buff_size  = %.8X\n", back.fat_buff_size);
        fsys_KitTrace("data_buff_size = %.8X\n", back.data_buff_size);
    }
    fsys_KitTrace("PF_MAX_VOLUME     = %d\n", PF_MAX_VOLUME);
    fsys_KitTrace("MAX_FILE_USR_OPEN = %d\n", MAX_FILE_USR_OPEN);
    fsys_KitTrace("MAX_DIR_SYS_OPEN  = %d\n", MAX_DIR_SYS_OPEN);
    return 0;
}

// Opens the disk and partition of each drive up to the first null pointer or the first failure,
// then attaches those that opened. A drive that fails thus ends the list but does not undo the
// drives before it.
int32_t PrFILE_Attach(FsysDrive** drives) {
    PF_DRV_TBL* tbls[FSYS_DRIVES + 1] = {};
    int n = 0;
    for (; n < FSYS_DRIVES && drives[n] != nullptr; ++n) {
        FsysDrive* d = drives[n];
        d->disk = nullptr;
        d->part = nullptr;
        if (pdm_open_disk(&d->binding, &d->disk) != 0) {
            fsys_KitTrace("pdm_open_disk. errnum = %d\n", static_cast<int>(errnum()));
            break;
        }
        if (pdm_open_partition(d->disk, 0, &d->part) != 0) {
            fsys_KitTrace("pdm_open_partition. errnum = %d\n", static_cast<int>(errnum()));
            pdm_close_disk(d->disk);
            d->disk = nullptr;
            break;
        }
        d->tbl.p_part = d->part;
        tbls[n] = &d->tbl;
    }
    // The list ends with a null pointer, which is why the array has one slot more than there are
    // drives.
    tbls[n] = nullptr;
    if (pf_attach(tbls) != 0) {
        fsys_KitTrace("pf_attach. errnum = %d\n", static_cast<int>(errnum()));
        return FSYS_ERR_GENERAL;
    }
    return 0;
}

int32_t PrFILE_Mount(FsysDrive* d) {
    fsysDep_SetLockContext(&d->ctx);
    return volume_mount(d, false);
}

// Relies on the block size and start left in the drive by an earlier full mount, since a resumed
// mount does not derive them again.
int32_t PrFILE_MountResume(FsysDrive* d) {
    fsysDep_SetLockContext(&d->ctx);
    return volume_mount(d, true);
}

// A deferred drive skips the kit's unmount and just gets the eject notice. Otherwise a normal
// unmount is tried first and a forced one follows if it fails, so the volume is given up in either
// case.
int32_t PrFILE_Unmount(FsysDrive* d) {
    fsysDep_SetLockContext(&d->ctx);
    if (!(d->flags & FSYS_DRV_DEFERRED) && d->vol != nullptr) {
        if (pf_unmount(d->kit_letter, PF_UNMOUNT_NORMAL) != 0) {
            fsys_KitTrace("pf_unmount(normal). errnum = %d\n", static_cast<int>(errnum()));
            pf_unmount(d->kit_letter, PF_UNMOUNT_FORCE);
        }
    }
    // Cleared after the unmount, not before, so that a drive whose device has failed keeps
    // refusing transfers while the kit unmounts it.
    d->pending_error = 0;
    d->vol = nullptr;
    fsys_KitTrace("#### pdm_disk_notify_media_eject(%.8X) ####\n",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(d->disk)));
    pdm_disk_notify_media_eject(d->disk);
    return 0;
}

int32_t PrFILE_getdev(FsysDrive* d, FsysDevInfo* out) {
    std::memset(out, 0, sizeof *out);
    if (d->flags & FSYS_DRV_DEFERRED) {
        *out = d->stored_dev;
        return 0;
    }
    fsysDep_SetLockContext(&d->ctx);
    PF_DEV_INF inf{};
    if (pf_getdev(d->kit_letter, &inf) != 0) {
        std::printf("[PF] statement = pf_getdev(pDriveInfo->pf2_drvTbl.drive, &dev_inf)\n[PF] errnum()  = %d\n",
                    static_cast<int>(errnum()));
        fsysDep_KitErrorRecord(d, 157, errnum());
        return FSYS_ERR_GENERAL;
    }
    out->total_clusters = inf.cls;
    out->free_clusters = inf.ecl;
    // The kit counts free blocks while callers get clusters: 10 blocks of 64 clusters give 640.
    out->free_block_clusters = inf.eblk * inf.cpb;
    out->bytes_per_sector = inf.bps;
    out->sectors_per_cluster = inf.spc;
    out->entry_size = inf.fsttype <= 2 ? 32 : inf.fsttype == 3 ? 96 : 0x80000000u;
    fsys_KitTrace("tc = %.8lX, fc = %.8lX, fbc= %.8lX\n", static_cast<unsigned long>(out->total_clusters),
                  static_cast<unsigned long>(out->free_clusters), static_cast<unsigned long>(out->free_block_clusters));
    fsys_KitTrace("bps = %.8lX spc=%.8X\n", static_cast<unsigned long>(out->bytes_per_sector),
                  out->sectors_per_cluster);
    return 0;
}

// Answers from the mounted volume's fields with no kit call and no lock context. It never triggers
// a count: if the free counts are missing or unknown, it fails.
int32_t PrFILE_getdev_without_lock(FsysDrive* d, FsysDevInfo* out) {
    std::memset(out, 0, sizeof *out);
    if (d->flags & FSYS_DRV_DEFERRED) {
        *out = d->stored_dev;
        return 0;
    }
    PF_VOLUME* vol = d->vol;
    if (vol == nullptr || !vol->free.valid || vol->free.free_clusters == PF_FREE_UNKNOWN ||
        vol->free.free_blocks == PF_FREE_UNKNOWN)
        return FSYS_ERR_GENERAL;
    out->total_clusters = vol->num_clusters;
    out->free_clusters = vol->free.free_clusters;
    // Without unit allocation the free_blocks value is already taken as a number of clusters, so
    // it must not be multiplied.
    out->free_block_clusters = (vol->cfg.volume_config & PF_VOLCFG_UNIT_ALLOC)
                                   ? vol->free.free_blocks * vol->clusters_per_block
                                   : vol->free.free_blocks;
    out->bytes_per_sector = FSYS_SECTOR;
    out->sectors_per_cluster = vol->sectors_per_cluster;
    out->entry_size = vol->fs_type == PF_FMT_EXFAT ? 96 : 32;
    return 0;
}
