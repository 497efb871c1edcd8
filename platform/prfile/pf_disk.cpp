// Disk manager: disks opened through a driver binding, partition 0 found from the MBR.
#include <cstring>

#include "platform/prfile/pf_disk.h"
#include "platform/bytes/byte_order.h"
#include "platform/prfile/pf_internal.h"
#include "platform/sys/sys.h"

namespace {

// Hands out disks and partitions from two fixed tables and finds where the volume lies on the
// medium. A caller opens a disk, which binds a driver's function table to a slot, then opens
// partition 0 on it, which at that point only records the disk. A media insert sets the flag that
// pdm_locate_partition requires before it reads sector 0 and fills in start, size and type. The
// open and close calls work on the tables under pf_lock, and in_use alone tells a live slot from a
// free one.
constexpr int kMaxDisks = PF_MAX_VOLUME;

PDM_DISK s_disks[kMaxDisks];
PDM_PARTITION s_parts[kMaxDisks];

}  // namespace

// An MBR carries the same 0xAA55 signature as a boot sector, so the contents decide: the exFAT
// name, or a jump opcode followed by plausible FAT fields (512-byte sectors, a power-of-two
// cluster size, nonzero reserved sectors and FAT count).
bool pdm_is_boot_sector(const uint8_t* s) {
    if (memcmp(s + 3, "EXFAT   ", 8) == 0) return true;
    if (s[0] != 0xEB && s[0] != 0xE9) return false;
    uint16_t bps = ByteOrder_ReadLE16(s + 11);
    uint8_t spc = s[13];
    return bps == 512 && pf_power_of_two(spc) && ByteOrder_ReadLE16(s + 14) != 0 && s[16] != 0;
}

int32_t pdm_init_diskmanager(uint32_t, void*) {
    memset(s_disks, 0, sizeof s_disks);
    memset(s_parts, 0, sizeof s_parts);
    return 0;
}

int32_t pdm_open_disk(PDM_INIT_DISK* init, PDM_DISK** out_disk) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    if (!init || !init->p_func || !out_disk) {
        pf_set_error(PF_ERR_EINVAL);
        return PF_RET_ERR;
    }
    for (PDM_DISK& d : s_disks) {
        if (d.in_use) continue;
        memset(&d, 0, sizeof d);
        // The slot is not claimed yet: a driver that fails here or in init leaves in_use at 0, and
        // the next open clears and reuses the slot.
        if (init->p_func(&d.tbl, init->ui_ext) != 0 || !d.tbl.p_func) {
            pf_set_error(PF_ERR_EIO);
            return PF_RET_ERR;
        }
        if (d.tbl.p_func->init && d.tbl.p_func->init(&d) != 0) {
            pf_set_error(PF_ERR_EIO);
            return PF_RET_ERR;
        }
        d.in_use = 1;
        *out_disk = &d;
        return 0;
    }
    pf_set_error(PF_ERR_EMFILE);
    return PF_RET_ERR;
}

int32_t pdm_close_disk(PDM_DISK* disk) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    if (!disk || !disk->in_use) {
        pf_set_error(PF_ERR_EINVAL);
        return PF_RET_ERR;
    }
    // finalize runs while the slot is still claimed, so no other open can take it meanwhile.
    if (disk->tbl.p_func->finalize) disk->tbl.p_func->finalize(disk);
    disk->in_use = 0;
    return 0;
}

int32_t pdm_open_partition(PDM_DISK* disk, uint16_t part_id, PDM_PARTITION** out_part) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    if (!disk || !disk->in_use || part_id != 0 || !out_part) {
        pf_set_error(PF_ERR_EINVAL);
        return PF_RET_ERR;
    }
    for (PDM_PARTITION& p : s_parts) {
        if (p.in_use) continue;
        memset(&p, 0, sizeof p);
        p.disk = disk;
        p.in_use = 1;
        *out_part = &p;
        return 0;
    }
    pf_set_error(PF_ERR_EMFILE);
    return PF_RET_ERR;
}

int32_t pdm_close_partition(PDM_PARTITION* part) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    if (!part || !part->in_use) {
        pf_set_error(PF_ERR_EINVAL);
        return PF_RET_ERR;
    }
    part->in_use = 0;
    return 0;
}

int32_t pdm_disk_notify_media_insert(PDM_DISK* disk) {
    if (!disk || !disk->in_use) {
        pf_set_error(PF_ERR_EINVAL);
        return PF_RET_ERR;
    }
    disk->media_present = 1;
    if (disk->tbl.p_func->mount) disk->tbl.p_func->mount(disk);
    return 0;
}

int32_t pdm_disk_notify_media_eject(PDM_DISK* disk) {
    if (!disk || !disk->in_use) {
        pf_set_error(PF_ERR_EINVAL);
        return PF_RET_ERR;
    }
    // A second eject skips the driver's unmount, because the first one cleared media_present.
    if (disk->media_present && disk->tbl.p_func->unmount) disk->tbl.p_func->unmount(disk);
    disk->media_present = 0;
    return 0;
}

uintptr_t pdm_disk_user_data(const PDM_DISK* disk) { return disk ? disk->tbl.ui_ext : 0; }

int32_t pdm_locate_partition(PDM_PARTITION* part, uint8_t* sector_buf) {
    PDM_DISK* disk = part->disk;
    if (!disk->media_present) return PF_ERR_EIO;
    PDM_DISK_INFO info{};
    if (disk->tbl.p_func->get_disk_info(disk, &info) != 0) return PF_ERR_EIO;
    // A driver may leave the sector size at 0; any other value than PF_SECTOR_SIZE is refused
    // before disk->info is replaced.
    if (info.bytes_per_sector != 0 && info.bytes_per_sector != PF_SECTOR_SIZE) return PF_ERR_EIO;
    disk->info = info;
    uint32_t done = 0;
    if (disk->tbl.p_func->physical_read(disk, sector_buf, 0, 1, &done) != 0 || done != 1)
        return PF_ERR_EIO;
    // The whole device is the default; it stands when sector 0 is itself a boot sector or only the
    // backup is found.
    part->start = 0;
    part->sectors = info.total_sectors;
    part->type = 0;
    if (ByteOrder_ReadLE16(sector_buf + 510) == 0xAA55) {
        if (pdm_is_boot_sector(sector_buf)) return 0;
        for (int i = 0; i < 4; ++i) {
            const uint8_t* e = sector_buf + 446 + 16 * i;
            uint32_t start = ByteOrder_ReadLE32(e + 8), count = ByteOrder_ReadLE32(e + 12);
            if ((e[0] != 0 && e[0] != 0x80) || e[4] == 0 || start == 0 || count == 0) continue;
            // The sum is taken in 64 bits: start 0xFFFFFFF0 with count 0x20 would wrap to 0x10 in
            // 32 bits and pass as in range.
            if (uint64_t(start) + count > info.total_sectors) continue;
            part->start = start;
            part->sectors = count;
            part->type = e[4];
            return 0;
        }
    }
    // Neither a boot sector nor a partition table: a whole-device exFAT volume whose main
    // boot sector is damaged still has its backup at sector 12.
    if (disk->tbl.p_func->physical_read(disk, sector_buf, 12, 1, &done) == 0 && done == 1 &&
        memcmp(sector_buf + 3, "EXFAT   ", 8) == 0)
        return 0;
    return PF_ERR_EIO;
}
