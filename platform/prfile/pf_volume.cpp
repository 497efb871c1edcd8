// Kit start-up, contexts, the code set, attach, mount and unmount, volume configuration,
// free counts, sync and device information.
#include <cstring>

#include "platform/bytes/byte_order.h"
#include "platform/prfile/pf_disk.h"
#include "platform/prfile/pf_internal.h"
#include "platform/sys/sys.h"

PF_KIT g_pf;

// FSInfo's lead signature at byte 0 and its structure signature at byte 484.
bool pf_fsinfo_signed(const uint8_t* sector) {
    return ByteOrder_ReadLE32(sector) == 0x41615252 && ByteOrder_ReadLE32(sector + 484) == 0x61417272;
}

bool pf_fsinfo_free_count(const uint8_t* sector, uint32_t clusters, uint32_t* free) {
    if (!pf_fsinfo_signed(sector) || ByteOrder_ReadLE32(sector + 508) != 0xAA550000) return false;
    const uint32_t count = ByteOrder_ReadLE32(sector + PF_FSINFO_FREE_COUNT_AT);
    if (count > clusters) return false;   // 0xFFFFFFFF: unknown
    *free = count;
    return true;
}

namespace {

uint32_t log2u(uint32_t v) {
    uint32_t n = 0;
    while ((1u << n) < v) ++n;
    return n;
}

// ASCII code set: anything outside 0x00-0x7F reads as '#'.
int32_t ascii_oem2unicode(const char* oem, uint16_t* uni) {
    uint8_t c = uint8_t(*oem);
    *uni = c >= 0x80 ? '#' : c;
    return 1 * 65536 + 2;
}
int32_t ascii_unicode2oem(const uint16_t* uni, char* oem) {
    uint16_t u = *uni;
    oem[0] = (u > 0xFF || (u & 0x80)) ? '#' : char(u);
    oem[1] = 0;
    return 1 * 65536 + 2;
}
int32_t ascii_oem_width(const char*) { return 1; }
bool ascii_oem_mb(char, uint32_t) { return false; }
int32_t ascii_unicode_width(const uint16_t*) { return 2; }
bool ascii_unicode_mb(uint16_t, uint32_t) { return false; }

const PF_CHARCODE kAscii = {ascii_oem2unicode, ascii_unicode2oem, ascii_oem_width,
                            ascii_oem_mb,      ascii_unicode_width, ascii_unicode_mb};

PF_CONTEXT* context() {
    PF_CONTEXT* ctx = g_pf.port.current_context ? g_pf.port.current_context() : nullptr;
    return ctx ? ctx : &g_pf.default_ctx;
}

uint32_t exfat_boot_checksum(const uint8_t* sectors, uint32_t count) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < count * PF_SECTOR_SIZE; ++i) {
        if (i == 106 || i == 107 || i == 112) continue;
        sum = ((sum & 1) ? 0x80000000u : 0) + (sum >> 1) + sectors[i];
    }
    return sum;
}

constexpr uint32_t kExfatBackupRegion = 12;   // first sector of the backup boot region

int32_t mount_fat(PF_VOLUME* vol, const uint8_t* bs) {
    PF_BPB& b = vol->bpb;
    const uint32_t medium = vol->num_sectors;
    memcpy(b.oem_name, bs + 3, 8);
    b.bytes_per_sector = ByteOrder_ReadLE16(bs + 11);
    b.sectors_per_cluster = bs[13];
    b.reserved_sectors = ByteOrder_ReadLE16(bs + 14);
    b.num_fats = bs[16];
    b.root_entries = ByteOrder_ReadLE16(bs + 17);
    b.total_sectors = ByteOrder_ReadLE16(bs + 19) ? ByteOrder_ReadLE16(bs + 19) : ByteOrder_ReadLE32(bs + 32);
    b.media = bs[21];
    uint32_t fatsz16 = ByteOrder_ReadLE16(bs + 22);
    b.fat_size = fatsz16 ? fatsz16 : ByteOrder_ReadLE32(bs + 36);
    b.hidden_sectors = ByteOrder_ReadLE32(bs + 28);
    if (b.bytes_per_sector != PF_SECTOR_SIZE || !pf_power_of_two(b.sectors_per_cluster) ||
        b.reserved_sectors == 0 || b.num_fats == 0 || b.num_fats > 4 || b.fat_size == 0 ||
        b.total_sectors == 0)
        return PF_ERR_EIO;
    if (b.total_sectors < vol->num_sectors) vol->num_sectors = b.total_sectors;
    vol->sectors_per_cluster = b.sectors_per_cluster;
    vol->cluster_shift = 9 + log2u(b.sectors_per_cluster);
    vol->fat_start = b.reserved_sectors;
    vol->fat_size = b.fat_size;
    vol->num_fats = b.num_fats;
    vol->root_sectors = (uint32_t(b.root_entries) * 32 + 511) / 512;
    vol->root_start = vol->fat_start + vol->num_fats * vol->fat_size;
    uint64_t data = uint64_t(vol->root_start) + vol->root_sectors;
    if (data >= b.total_sectors) return PF_ERR_EIO;
    vol->first_data_sector = uint32_t(data);
    uint32_t clusters = (b.total_sectors - vol->first_data_sector) / vol->sectors_per_cluster;
    if (fatsz16 == 0) vol->fs_type = PF_FMT_FAT32;
    else if (clusters < 4085) vol->fs_type = PF_FMT_FAT12;
    else if (clusters < 65525) vol->fs_type = PF_FMT_FAT16;
    else vol->fs_type = PF_FMT_FAT32;
    // The FAT must hold an entry for every cluster; a short FAT limits the clusters.
    uint64_t entries = vol->fs_type == PF_FMT_FAT12 ? uint64_t(vol->fat_size) * 512 * 2 / 3
                     : vol->fs_type == PF_FMT_FAT16 ? uint64_t(vol->fat_size) * 256
                                                    : uint64_t(vol->fat_size) * 128;
    if (entries < 3) return PF_ERR_EIO;
    if (clusters + 2 > entries) clusters = uint32_t(entries - 2);
    if (vol->fs_type == PF_FMT_FAT32 && clusters > 0x0FFFFFF5) clusters = 0x0FFFFFF5;
    if (clusters == 0) return PF_ERR_EIO;
    // The clusters must lie on the medium, as for exFAT's cluster heap: a volume that
    // claims more than the medium holds is refused, not written past its end.
    if (uint64_t(vol->first_data_sector) + uint64_t(clusters) * vol->sectors_per_cluster > medium)
        return PF_ERR_EIO;
    vol->num_clusters = clusters;
    if (vol->fs_type == PF_FMT_FAT32) {
        if (vol->root_sectors != 0) return PF_ERR_EIO;
        b.root_cluster = ByteOrder_ReadLE32(bs + 44);
        b.fsinfo_sector = ByteOrder_ReadLE16(bs + 48);
        b.backup_boot_sector = ByteOrder_ReadLE16(bs + 50);
        b.serial = ByteOrder_ReadLE32(bs + 67);
        memcpy(b.label, bs + 71, 11);
        vol->root_cluster = b.root_cluster;
        if (!pf_valid_cluster(vol, vol->root_cluster)) return PF_ERR_EIO;
        vol->fsinfo_sector = b.fsinfo_sector > 0 && b.fsinfo_sector < b.reserved_sectors
                           ? b.fsinfo_sector : 0;
        vol->backup_boot = b.backup_boot_sector > 0 && b.backup_boot_sector < b.reserved_sectors
                         ? b.backup_boot_sector : 0;
    } else {
        if (vol->root_sectors == 0) return PF_ERR_EIO;
        b.serial = ByteOrder_ReadLE32(bs + 39);
        memcpy(b.label, bs + 43, 11);
        vol->root_cluster = 0;
    }
    return 0;
}

// Mounts from the boot region at sector `region` (0: the main one, 12: its backup).
int32_t mount_exfat(PF_VOLUME* vol, uint8_t* bs, uint32_t region) {
    PF_BPB& b = vol->bpb;
    if (memcmp(bs + 3, "EXFAT   ", 8) != 0 || ByteOrder_ReadLE16(bs + 510) != 0xAA55) return PF_ERR_EIO;
    memcpy(b.oem_name, bs + 3, 8);
    uint64_t length = ByteOrder_ReadLE64(bs + 72);
    uint32_t fat_off = ByteOrder_ReadLE32(bs + 80), fat_len = ByteOrder_ReadLE32(bs + 84);
    uint32_t heap = ByteOrder_ReadLE32(bs + 88), count = ByteOrder_ReadLE32(bs + 92), root = ByteOrder_ReadLE32(bs + 96);
    uint8_t bps_shift = bs[108], spc_shift = bs[109], nfats = bs[110];
    if (bps_shift != 9 || spc_shift > 25 - 9 || nfats < 1 || nfats > 2 || fat_off < 24 ||
        fat_len == 0 || heap == 0 || count == 0 || length == 0)
        return PF_ERR_EIO;
    // Boot region checksum: sectors 0-10 against the words of sector 11.
    uint8_t sectors[12 * PF_SECTOR_SIZE];
    memcpy(sectors, bs, PF_SECTOR_SIZE);
    if (pf_raw_read(vol, sectors + PF_SECTOR_SIZE, region + 1, 11) != 0) return PF_ERR_EIO;
    uint32_t sum = exfat_boot_checksum(sectors, 11);
    for (uint32_t i = 0; i < PF_SECTOR_SIZE; i += 4)
        if (ByteOrder_ReadLE32(sectors + 11 * PF_SECTOR_SIZE + i) != sum) return PF_ERR_EIO;
    vol->exfat_boot_region = region;
    if (length < vol->num_sectors) vol->num_sectors = uint32_t(length);
    b.bytes_per_sector = 512;
    b.sectors_per_cluster = uint8_t(spc_shift <= 7 ? 1u << spc_shift : 0);
    b.reserved_sectors = 0;
    b.num_fats = nfats;
    b.total_sectors = uint32_t(length > 0xFFFFFFFF ? 0xFFFFFFFF : length);
    b.fat_size = fat_len;
    b.root_cluster = root;
    b.serial = ByteOrder_ReadLE32(bs + 100);
    b.ex_volume_flags = ByteOrder_ReadLE16(bs + 106);
    vol->fs_type = PF_FMT_EXFAT;
    vol->sectors_per_cluster = 1u << spc_shift;
    vol->cluster_shift = 9 + spc_shift;
    vol->active_fat = (b.ex_volume_flags & 1) && nfats == 2 ? 1 : 0;
    vol->fat_start = fat_off + vol->active_fat * fat_len;
    vol->fat_size = fat_len;
    vol->num_fats = nfats;
    vol->first_data_sector = heap;
    if (uint64_t(heap) + uint64_t(count) * vol->sectors_per_cluster > vol->num_sectors ||
        uint64_t(fat_len) * 128 < uint64_t(count) + 2 || fat_off + uint64_t(fat_len) * nfats > heap)
        return PF_ERR_EIO;
    vol->num_clusters = count;
    vol->root_cluster = root;
    if (!pf_valid_cluster(vol, root)) return PF_ERR_EIO;

    // Allocation bitmap and up-case table from the root directory.
    vol->bitmap_cluster = 0;
    vol->upcase_cluster = 0;
    uint32_t c = root;
    for (uint32_t steps = 0; c != PF_CLUSTER_EOC && steps < 256; ++steps) {
        for (uint32_t s = 0; s < vol->sectors_per_cluster; ++s) {
            uint8_t* page = pf_cache_get(vol, pf_cluster_sector(vol, c) + s, PF_PAGE_DATA, false);
            if (!page) return PF_ERR_EIO;
            for (uint32_t off = 0; off < PF_SECTOR_SIZE; off += 32) {
                const uint8_t* e = page + off;
                if (e[0] == 0x00) goto scanned;
                if (e[0] == 0x81 && !(e[1] & 1) && !vol->bitmap_cluster) {
                    vol->bitmap_cluster = ByteOrder_ReadLE32(e + 20);
                    vol->bitmap_size = ByteOrder_ReadLE64(e + 24);
                } else if (e[0] == 0x82 && !vol->upcase_cluster) {
                    vol->upcase_checksum = ByteOrder_ReadLE32(e + 4);
                    vol->upcase_cluster = ByteOrder_ReadLE32(e + 20);
                    vol->upcase_size = ByteOrder_ReadLE64(e + 24);
                }
            }
        }
        if (pf_next_cluster(vol, c, &c) != 0) return PF_ERR_EIO;
    }
scanned:
    if (!pf_valid_cluster(vol, vol->bitmap_cluster) || vol->bitmap_size * 8 < count)
        return PF_ERR_EIO;
    // The kit addresses the bitmap as one run; check that its chain is one.
    uint32_t bitmap_clusters = uint32_t((vol->bitmap_size + pf_cluster_bytes(vol) - 1) >>
                                        vol->cluster_shift);
    if (vol->bitmap_cluster + uint64_t(bitmap_clusters) - 1 > vol->num_clusters + 1)
        return PF_ERR_EIO;
    for (uint32_t i = 0; i + 1 < bitmap_clusters; ++i) {
        uint32_t next;
        if (pf_fat_get(vol, vol->bitmap_cluster + i, &next) != 0) return PF_ERR_EIO;
        if (next != vol->bitmap_cluster + i + 1) return PF_ERR_EIO;
    }
    return 0;
}

// Takes the free count and the next-free hint of a FAT32 volume from its FSInfo sector
// when the sector is sound and its count possible; false when the count must be made.
bool read_fsinfo(PF_VOLUME* vol) {
    if (vol->fs_type != PF_FMT_FAT32 || vol->fsinfo_sector == 0) return false;
    uint8_t s[PF_SECTOR_SIZE];
    if (pf_raw_read(vol, s, vol->fsinfo_sector, 1) != 0) return false;
    uint32_t free = 0;
    if (!pf_fsinfo_free_count(s, vol->num_clusters, &free)) return false;
    const uint32_t next = ByteOrder_ReadLE32(s + PF_FSINFO_NEXT_FREE_AT);
    vol->free = {free, free, 1};
    vol->free_from_fsinfo = 1;
    if (pf_valid_cluster(vol, next)) vol->alloc_hint = next;
    return true;
}

// Block grid and the configuration bits reported after a mount.
void apply_grid(PF_VOLUME* vol, const PDM_DISK_INFO& info) {
    vol->block_size = info.block_size;
    vol->block_start = info.block_start;
    vol->clusters_per_block = 1;
    vol->unit_base_cluster = 2;
    uint32_t cfg = vol->cfg.volume_config &
                   ~(PF_VOLCFG_UNIT_ALLOC | PF_VOLCFG_GRID_WRONG | PF_VOLCFG_START_WRONG |
                     PF_VOLCFG_SIZE_WRONG);
    if ((cfg & PF_VOLCFG_BLOCK_AWARE) && info.block_size) {
        uint32_t B = info.block_size, C = vol->sectors_per_cluster;
        if (B % C != 0) {
            cfg |= PF_VOLCFG_GRID_WRONG | PF_VOLCFG_SIZE_WRONG;
        } else {
            int64_t S = info.block_start;
            int64_t cl2 = int64_t(vol->part_start) + vol->first_data_sector;
            int64_t cl0 = cl2 - 2 * int64_t(C);
            auto on_grid = [&](int64_t x) { return ((x - S) % B + B) % B == 0; };
            bool ok = true;
            if (vol->fs_type != PF_FMT_EXFAT && on_grid(cl0)) vol->unit_base_cluster = 0;
            else if (on_grid(cl2)) vol->unit_base_cluster = 2;
            else ok = false;
            if (!ok) {
                cfg |= PF_VOLCFG_GRID_WRONG | PF_VOLCFG_START_WRONG;
            } else if (pf_power_of_two(B / C) && B / C <= 128) {
                cfg |= PF_VOLCFG_UNIT_ALLOC;
                vol->clusters_per_block = B / C;
            }
        }
    }
    vol->cfg.volume_config = cfg;
    vol->cfg.file_config &= ~0x02u;
}

}  // namespace

sys::RecursiveMutex& pf_lock() {
    static sys::RecursiveMutex m;
    return m;
}

void pf_set_error(int32_t err) { context()->err = err; }

int32_t errnum(void) { return context()->err; }

const PF_CHARCODE* pf_ascii_code_set() { return &kAscii; }

PF_VOLUME* pf_vol_by_drive(char drive) {
    if (!g_pf.area) return nullptr;
    if (drive >= 'a' && drive <= 'z') drive = char(drive - 32);
    for (PF_VOLUME& v : g_pf.area->volumes)
        if (v.attached && v.drive == drive) return &v;
    return nullptr;
}

PF_VOLUME* pf_mounted_vol(char drive) {
    PF_VOLUME* vol = pf_vol_by_drive(drive);
    if (!vol || !vol->mounted) {
        pf_set_error(vol ? PF_ERR_EIO : PF_ERR_EINVAL);
        return nullptr;
    }
    vol->io_failed = 0;
    return vol;
}

PF_VOLUME* pf_volume(char drive) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    return pf_vol_by_drive(drive);
}

int32_t pf_init_prfile2(PF_VOLUME_SET* area, PF_FILE* files, uint32_t num_files,
                        const PF_PORT* port) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    if (!area || !files || num_files == 0) return pf_fail(PF_ERR_EINVAL);
    memset(area, 0, sizeof *area);
    memset(files, 0, sizeof(PF_FILE) * num_files);
    g_pf.area = area;
    g_pf.files = files;
    g_pf.num_files = num_files > MAX_FILE_USR_OPEN ? MAX_FILE_USR_OPEN : num_files;
    g_pf.port = port ? *port : PF_PORT{};
    g_pf.code = kAscii;
    g_pf.default_cfg = {0, 0, 0, 0};
    g_pf.started = 1;
    return 0;
}

int32_t pf_setcode(const PF_CHARCODE* code) {
    if (!code || !code->oem2unicode || !code->unicode2oem) return pf_fail(PF_ERR_EINVAL);
    g_pf.code = *code;
    return 0;
}

int32_t pf_attach(PF_DRV_TBL** drv_tbls) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    if (!g_pf.started || !drv_tbls) return pf_fail(PF_ERR_EINVAL);
    for (int i = 0; drv_tbls[i]; ++i) {
        PF_DRV_TBL* t = drv_tbls[i];
        PF_CACHE_SETTING* cs = t->cache;
        if (!t->p_part || !cs || !cs->pages || !cs->buffers || cs->num_fat_pages < 2 ||
            cs->num_data_pages < 2)
            return pf_fail(PF_ERR_EINVAL);
        PF_VOLUME* slot = nullptr;
        for (PF_VOLUME& v : g_pf.area->volumes)
            if (!v.attached) {
                slot = &v;
                break;
            }
        if (!slot) return pf_fail(PF_ERR_EMFILE);
        char letter = t->drive;
        if (letter >= 'a' && letter <= 'z') letter = char(letter - 32);
        if (letter == 0) {
            for (letter = 'A'; letter <= 'Z' && pf_vol_by_drive(letter); ++letter) {}
        }
        if (letter < 'A' || letter > 'Z' || pf_vol_by_drive(letter)) return pf_fail(PF_ERR_EEXIST);
        memset(slot, 0, sizeof *slot);
        slot->attached = 1;
        slot->drive = letter;
        slot->drv_tbl = t;
        slot->part = t->p_part;
        slot->disk = t->p_part->disk;
        slot->cfg = g_pf.default_cfg;
        t->drive = letter;
        t->stat = PF_ATTACHED;
    }
    return 0;
}

int32_t pf_detach(char drive) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    PF_VOLUME* vol = pf_vol_by_drive(drive);
    if (!vol) return pf_fail(PF_ERR_EINVAL);
    if (vol->mounted) pf_unmount(drive, PF_UNMOUNT_FORCE);
    vol->drv_tbl->stat = 0;
    vol->attached = 0;
    return 0;
}

int32_t pf_mount(char drive) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    PF_VOLUME* vol = pf_vol_by_drive(drive);
    if (!vol) return pf_fail(PF_ERR_EINVAL);
    if (vol->mounted) return pf_fail(PF_ERR_EEXIST);
    PF_VOL_CFG cfg = vol->cfg;
    uint32_t generation = vol->mount_count;
    char letter = vol->drive;
    PF_DRV_TBL* tbl = vol->drv_tbl;
    uint16_t* upcase_area = vol->upcase_area;
    uint32_t upcase_size = vol->upcase_area_size;
    memset(vol, 0, sizeof *vol);
    vol->attached = 1;
    vol->drive = letter;
    vol->drv_tbl = tbl;
    vol->part = tbl->p_part;
    vol->disk = vol->part->disk;
    vol->cfg = cfg;
    vol->mount_count = generation + 1;
    vol->fat_generation = 1;
    vol->upcase_area = upcase_area;
    vol->upcase_area_size = upcase_size;
    pf_cache_init(vol);

    uint8_t bs[PF_SECTOR_SIZE];
    if (pdm_locate_partition(vol->part, bs) != 0) return pf_fail(PF_ERR_EIO);
    const PDM_DISK_INFO& info = vol->disk->info;
    vol->part_start = vol->part->start;
    vol->num_sectors = vol->part->sectors;
    vol->write_protected = (info.media_attr & PDM_MEDIA_ATTR_WRITE_PROTECT) ? 1 : 0;
    if (pf_raw_read(vol, bs, 0, 1) != 0) return pf_fail(PF_ERR_EIO);
    int32_t rc;
    if (memcmp(bs + 3, "EXFAT   ", 8) == 0) rc = mount_exfat(vol, bs, 0);
    else if (ByteOrder_ReadLE16(bs + 510) == 0xAA55 || bs[0] == 0xEB || bs[0] == 0xE9) rc = mount_fat(vol, bs);
    else rc = PF_ERR_EIO;
    if (rc != 0) {
        // A damaged exFAT main boot region: its backup copy follows it.
        pf_cache_invalidate(vol);
        vol->num_sectors = vol->part->sectors;
        if (pf_raw_read(vol, bs, kExfatBackupRegion, 1) == 0 &&
            memcmp(bs + 3, "EXFAT   ", 8) == 0)
            rc = mount_exfat(vol, bs, kExfatBackupRegion);
    }
    if (rc != 0) {
        pf_cache_invalidate(vol);
        return pf_fail(rc);
    }
    apply_grid(vol, info);
    vol->free = {PF_FREE_UNKNOWN, PF_FREE_UNKNOWN, 0};
    vol->alloc_hint = 2;
    // A volume left marked in use was cut off in a change: it is checked, and what the
    // change left half-done is finished or undone, before anything else reads it. A check
    // that cannot finish (a failing medium) leaves the marks for the next mount; the volume
    // mounts all the same, for what can be read of it.
    if (!vol->write_protected && pf_volume_marked_in_use(vol)) {
        vol->mounted = 1;
        if (pf_check_volume(vol) != 0) vol->check_failed = 1;
        vol->mounted = 0;
    }
    const bool unit_fat32 =
        vol->fs_type == PF_FMT_FAT32 && (vol->cfg.volume_config & PF_VOLCFG_UNIT_ALLOC);
    if (!vol->free.valid && !unit_fat32 && !read_fsinfo(vol) &&
        !(vol->cfg.volume_config & PF_VOLCFG_DEFER_FREE_COUNT)) {
        if (pf_count_free(vol) != 0) {
            pf_cache_invalidate(vol);
            return pf_fail(PF_ERR_EIO);
        }
    }
    vol->mounted = 1;
    tbl->stat = PF_ATTACHED | PF_MOUNTED;
    return 0;
}

int32_t pf_write_boot_label(PF_VOLUME* vol, const uint8_t label[11]) {
    uint32_t off = vol->fs_type == PF_FMT_FAT32 ? 71 : 43;
    uint8_t s[PF_SECTOR_SIZE];
    uint32_t sectors[2] = {0, vol->backup_boot};
    for (int i = 0; i < (vol->fs_type == PF_FMT_FAT32 && vol->backup_boot ? 2 : 1); ++i) {
        if (pf_raw_read(vol, s, sectors[i], 1) != 0) return PF_ERR_EIO;
        if (s[vol->fs_type == PF_FMT_FAT32 ? 66 : 38] != 0x29)
            return 0;   // no extended boot signature: no label field
        if (memcmp(s + off, label, 11) == 0) continue;
        memcpy(s + off, label, 11);
        if (pf_raw_write(vol, s, sectors[i], 1) != 0) return PF_ERR_EIO;
    }
    memcpy(vol->bpb.label, label, 11);
    return 0;
}

int32_t pf_write_fsinfo(PF_VOLUME* vol, bool known) {
    if (vol->fs_type != PF_FMT_FAT32 || vol->fsinfo_sector == 0 || vol->write_protected)
        return 0;
    uint8_t s[PF_SECTOR_SIZE];
    if (pf_raw_read(vol, s, vol->fsinfo_sector, 1) != 0) return PF_ERR_EIO;
    if (!pf_fsinfo_signed(s)) return 0;
    uint32_t free = known && vol->free.valid ? vol->free.free_clusters : PF_FSINFO_UNKNOWN;
    uint32_t next = known ? vol->alloc_hint : PF_FSINFO_UNKNOWN;
    if (ByteOrder_ReadLE32(s + PF_FSINFO_FREE_COUNT_AT) == free && ByteOrder_ReadLE32(s + PF_FSINFO_NEXT_FREE_AT) == next)
        return 0;
    ByteOrder_WriteLE32(s + PF_FSINFO_FREE_COUNT_AT, free);
    ByteOrder_WriteLE32(s + PF_FSINFO_NEXT_FREE_AT, next);
    return pf_raw_write(vol, s, vol->fsinfo_sector, 1);
}

int32_t pf_set_exfat_dirty(PF_VOLUME* vol, bool dirty) {
    // A volume mounted from the backup boot region leaves both regions as they are: the
    // main one is damaged, and the backup is not written.
    if (vol->fs_type != PF_FMT_EXFAT || vol->write_protected || vol->exfat_boot_region != 0)
        return 0;
    uint8_t s[PF_SECTOR_SIZE];
    if (pf_raw_read(vol, s, 0, 1) != 0) return PF_ERR_EIO;
    uint16_t flags = ByteOrder_ReadLE16(s + 106);
    uint16_t want = dirty ? uint16_t(flags | 2) : uint16_t(flags & ~2);
    if (!dirty && !vol->free.valid && pf_count_free(vol) != 0) return PF_ERR_EIO;
    if (!dirty && vol->free.valid && vol->num_clusters)
        s[112] = uint8_t(uint64_t(vol->num_clusters - vol->free.free_clusters) * 100 /
                         vol->num_clusters);
    s[106] = uint8_t(want);
    s[107] = uint8_t(want >> 8);
    return pf_raw_write(vol, s, 0, 1);
}

int32_t pf_sync_volume(PF_VOLUME* vol) {
    for (PF_SFD& sfd : g_pf.area->sfds)
        if (sfd.open_count && sfd.vol == vol && pf_flush_sfd(&sfd) != 0) return PF_ERR_EIO;
    if (pf_cache_flush(vol) != 0) return PF_ERR_EIO;
    if (!vol->changed) return 0;
    if (vol->fs_type == PF_FMT_FAT32 && !vol->free.valid && pf_count_free(vol) != 0) return PF_ERR_EIO;
    // Written back whole: the volume is as clean as an unmount leaves it, and the next
    // change marks it in use again (pf_note_change). A volume whose check at mount could
    // not finish keeps its marks for the next mount, and so does one whose medium refused
    // the clean mark and has taken no write since (the settle's clean_mark_failed): a card
    // that turned read-only refuses it again, and a card changed while the camera slept
    // answers nothing until it is mounted again, so the unmount after the wake would wait
    // out its time-outs reading the boot sector for a write it could not store.
    if (vol->check_failed || vol->clean_mark_failed) return 0;
    if (pf_volume_mark_clean(vol) == 0) return 0;
    vol->clean_mark_failed = 1;
    return PF_ERR_EIO;
}

// FAT12/16: the dirty bit of the boot sector's state byte (0x25), as other systems set it
// while they have the volume in use; there only when the extended boot signature is.
constexpr uint32_t kFat16StateByte = 0x25, kFat16ExtSignature = 0x26;

bool fat16_state_byte(const uint8_t* bs) { return bs[kFat16ExtSignature] == 0x29 || bs[kFat16ExtSignature] == 0x28; }

int32_t pf_set_fat16_dirty(PF_VOLUME* vol, bool dirty) {
    if ((vol->fs_type != PF_FMT_FAT12 && vol->fs_type != PF_FMT_FAT16) || vol->write_protected) return 0;
    uint8_t s[PF_SECTOR_SIZE];
    if (pf_raw_read(vol, s, 0, 1) != 0) return PF_ERR_EIO;
    if (!fat16_state_byte(s)) return 0;
    const uint8_t want = uint8_t(dirty ? s[kFat16StateByte] | 1 : s[kFat16StateByte] & ~1);
    if (want == s[kFat16StateByte]) return 0;
    s[kFat16StateByte] = want;
    return pf_raw_write(vol, s, 0, 1);
}

bool pf_volume_marked_in_use(PF_VOLUME* vol) {
    switch (vol->fs_type) {
    case PF_FMT_EXFAT: return vol->exfat_boot_region == 0 && (vol->bpb.ex_volume_flags & 2) != 0;
    case PF_FMT_FAT32: break;
    default: {
        uint8_t s[PF_SECTOR_SIZE];
        if (pf_raw_read(vol, s, 0, 1) != 0) return false;
        return !fat16_state_byte(s) || (s[kFat16StateByte] & 1) != 0;   // no byte for it: always
    }
    }
    // FSInfo's count "unknown" (or no sound FSInfo at all): the kit writes it so before the
    // first write of a change and gives it its count again when the volume is clean.
    uint8_t s[PF_SECTOR_SIZE];
    if (vol->fsinfo_sector == 0 || pf_raw_read(vol, s, vol->fsinfo_sector, 1) != 0) return true;
    if (!pf_fsinfo_signed(s)) return true;
    return ByteOrder_ReadLE32(s + PF_FSINFO_FREE_COUNT_AT) == PF_FSINFO_UNKNOWN;
}

int32_t pf_volume_mark_clean(PF_VOLUME* vol) {
    int32_t rc = 0;
    if (vol->fs_type == PF_FMT_FAT32 && vol->fsinfo_unknown) {
        if ((!vol->free.valid && pf_count_free(vol) != 0) || pf_write_fsinfo(vol, true) != 0) rc = PF_ERR_EIO;
        else vol->fsinfo_unknown = 0;
    }
    if (vol->exfat_dirty_set) {
        const int32_t r = vol->fs_type == PF_FMT_EXFAT ? pf_set_exfat_dirty(vol, false) : pf_set_fat16_dirty(vol, false);
        if (r != 0) rc = PF_ERR_EIO;
        else vol->exfat_dirty_set = 0;
    }
    if (rc == 0) vol->changed = 0;
    return rc;
}

// After each call: a volume whose change is all on the medium is marked clean. A medium that
// refused the clean mark (a card that turned read-only at a write it could not store refuses
// every write until it is mounted again) is not asked again by every later call, each of which
// read the boot sector and wrote it in vain, and read it even for a call the cache answered
// whole, on a card that might no longer answer at all (one changed while the camera slept,
// until the card is mounted again); the mark stays for the next mount, which checks the volume.
// A write the medium takes again lets the settle try once more.
void pf_volume_settle(PF_VOLUME* vol) {
    if (!vol->mounted || !vol->changed || vol->write_protected || vol->check_failed || vol->clean_mark_failed) return;
    if (pf_cache_any_dirty(vol)) return;
    for (const PF_SFD& sfd : g_pf.area->sfds)
        if (sfd.open_count && sfd.vol == vol && sfd.modified) return;
    if (pf_volume_mark_clean(vol) != 0) vol->clean_mark_failed = 1;
}

PF_SETTLE::~PF_SETTLE() {
    if (!g_pf.area) return;
    for (PF_VOLUME& v : g_pf.area->volumes)
        if (v.attached && v.mounted) pf_volume_settle(&v);
}

int32_t pf_unmount(char drive, int32_t mode) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    PF_VOLUME* vol = pf_vol_by_drive(drive);
    if (!vol) return pf_fail(PF_ERR_EINVAL);
    if (!vol->mounted) return mode == PF_UNMOUNT_FORCE ? 0 : pf_fail(PF_ERR_EIO);
    if (mode != PF_UNMOUNT_FORCE) {
        if (pf_sync_volume(vol) != 0) return pf_fail(PF_ERR_EIO);
        // A mark the medium refused stays for the next mount (pf_sync_volume).
        if (vol->exfat_dirty_set && !vol->clean_mark_failed && pf_set_exfat_dirty(vol, false) != 0) return pf_fail(PF_ERR_EIO);
        vol->exfat_dirty_set = 0;
    }
    pf_close_all(vol, false);
    pf_cache_invalidate(vol);
    vol->mounted = 0;
    vol->drv_tbl->stat = PF_ATTACHED;
    return 0;
}

int32_t pf_sync(char drive, int32_t mode) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    PF_VOLUME* vol = pf_mounted_vol(drive);
    if (!vol) return PF_RET_ERR;
    if (pf_sync_volume(vol) != 0) return pf_fail(PF_ERR_EIO);
    if (mode == PF_INVALIDATE) pf_cache_invalidate(vol);
    return 0;
}

int32_t pf_setvolcfg(int32_t volume, const PF_VOL_CFG* cfg) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    if (!cfg || !g_pf.started) return pf_fail(PF_ERR_EINVAL);
    if (volume == int32_t(PF_VOLCFG_ALL_VOLUMES)) {
        g_pf.default_cfg = *cfg;
        for (PF_VOLUME& v : g_pf.area->volumes) v.cfg = *cfg;
        return 0;
    }
    PF_VOLUME* vol = volume < PF_MAX_VOLUME ? &g_pf.area->volumes[volume]
                                            : pf_vol_by_drive(char(volume));
    if (!vol) return pf_fail(PF_ERR_EINVAL);
    vol->cfg = *cfg;
    return 0;
}

int32_t pf_getvolcfg(int32_t volume, PF_VOL_CFG* cfg) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    if (!cfg || !g_pf.started) return pf_fail(PF_ERR_EINVAL);
    if (volume == int32_t(PF_VOLCFG_ALL_VOLUMES)) {
        *cfg = g_pf.default_cfg;
        return 0;
    }
    PF_VOLUME* vol = volume >= 0 && volume < PF_MAX_VOLUME ? &g_pf.area->volumes[volume]
                                                           : pf_vol_by_drive(char(volume));
    if (!vol) return pf_fail(PF_ERR_EINVAL);
    *cfg = vol->cfg;
    return 0;
}

int32_t pf_buffering(char drive, int32_t mode) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    PF_VOLUME* vol = pf_mounted_vol(drive);
    if (!vol) return PF_RET_ERR;
    if (mode != PF_BUFFERING_NAMESPACE_SYNC) return pf_fail(PF_ERR_EINVAL);
    vol->buffering = uint8_t(mode);
    return 0;
}

int32_t pf_setupcasebuf(char drive, uint16_t* area, uint32_t size) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    PF_VOLUME* vol = pf_vol_by_drive(drive);
    if (!vol || !area || size < 2) return pf_fail(PF_ERR_EINVAL);
    vol->upcase_area = area;
    vol->upcase_area_size = size;
    vol->upcase_loaded = 0;
    return 0;
}

int32_t pf_getdev(char drive, PF_DEV_INF* info) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    PF_VOLUME* vol = pf_mounted_vol(drive);
    if (!vol) return PF_RET_ERR;
    if (!info) return pf_fail(PF_ERR_EINVAL);
    if ((!vol->free.valid || vol->free.free_clusters == PF_FREE_UNKNOWN ||
         vol->free.free_blocks == PF_FREE_UNKNOWN) && pf_count_free(vol) != 0)
        return pf_fail(PF_ERR_EIO);
    info->cls = vol->num_clusters;
    info->ecl = vol->free.free_clusters;
    info->eblk = vol->free.free_blocks;
    info->bps = PF_SECTOR_SIZE;
    info->spc = vol->sectors_per_cluster;
    info->fsttype = vol->fs_type;
    info->cpb = vol->clusters_per_block;
    return 0;
}

void pf_now(PF_VOLUME*, uint16_t* date, uint16_t* time, uint16_t* ms10) {
    PF_SYS_TIME t{};
    if (g_pf.port.get_time) g_pf.port.get_time(&t);
    if (t.year < 1980 || t.year > 2107 || t.month < 1 || t.month > 12 || t.day < 1 ||
        t.day > 31 || t.hour > 23 || t.minute > 59 || t.second > 59) {
        t = {1980, 1, 1, 0, 0, 0, 0};
    }
    *date = uint16_t((t.year - 1980) << 9 | t.month << 5 | t.day);
    *time = uint16_t(t.hour << 11 | t.minute << 5 | t.second / 2);
    if (ms10) *ms10 = uint16_t((t.second % 2) * 100 + (t.ms10 < 100 ? t.ms10 : 99));
}

void pf_new_stamps(PF_VOLUME* vol, PF_STAMPS* s) {
    uint16_t d, t, ms;
    pf_now(vol, &d, &t, &ms);
    s->create_date = s->modify_date = s->access_date = d;
    s->create_time = s->modify_time = t;
    s->create_10ms = ms;
    bool exfat = vol->fs_type == PF_FMT_EXFAT;
    s->modify_10ms = exfat ? ms : 0xFFFF;
    s->access_time = exfat ? t : 0xFFFF;
    s->create_utc = s->modify_utc = s->access_utc = 0;
}
