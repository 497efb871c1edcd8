// Disk manager records (kit-internal).
#pragma once

#include "platform/prfile/prfile.h"

struct PDM_DISK {
    PDM_DISK_TBL tbl;
    PDM_DISK_INFO info;     // read at each mount
    uint8_t in_use;
    uint8_t media_present;
};

struct PDM_PARTITION {
    PDM_DISK* disk;
    uint32_t start;         // absolute first sector
    uint32_t sectors;
    uint8_t type;           // MBR type code, 0 for a whole device
    uint8_t in_use;
};

// Finds partition 0 on the medium (sector_buf: one sector of scratch).
int32_t pdm_locate_partition(PDM_PARTITION* part, uint8_t* sector_buf);
bool pdm_is_boot_sector(const uint8_t* sector);
