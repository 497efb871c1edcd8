// Disk drivers for the kit outside the camera: a medium backed by an image file or by a
// RAM buffer, with fault injection, and a small host harness that starts the kit, attaches
// media and mounts them the way the camera's file system does. Used by the tests, the
// benchmark and the cardimg tool.
#pragma once

#include <cstdint>

#include "platform/prfile/pf_internal.h"
#include "platform/prfile/prfile.h"

struct PF_MEDIA {
    int fd;                     // image file, or -1
    uint8_t* ram;               // RAM medium, or null
    uint64_t ram_bytes;         // bytes held in RAM; sectors above read as zeros and
                                // writes to them are dropped (large volumes in tests)
    uint64_t size;              // bytes
    uint32_t total_sectors;
    uint32_t block_size;        // erase block in sectors reported to the kit (0: none)
    uint32_t block_start;
    uint8_t write_protect;
    uint8_t punch_zeros;        // image files: runs of zero sectors are written as holes, so
                                // that a test can write a file of gigabytes of zeros
    // Fault injection.
    int64_t writes_left;        // sector writes still stored; -1: all. Later ones are dropped
                                // silently, as a power cut would lose them.
    int64_t fail_writes_after;  // transfers answered with failure once this many writes are
                                // done; -1: never
    int64_t fail_reads_after;   // the same for reads
    uint32_t fail_sector;       // a sector whose reads fail (0xFFFFFFFF: none)
    // Counters.
    uint64_t read_calls, write_calls, sectors_read, sectors_written;
    // When set, bitmaps of total_sectors bits that the caller owns: a bit is set for each
    // sector the kit asked to read (a read that failed too), and for each one it wrote (a
    // write lost to the cut too), so that a caller knows what a run of the kit looked at and
    // what it changed.
    uint64_t* read_marks;
    uint64_t* write_marks;
};

void pf_media_init(PF_MEDIA* m);
// Opens an image file; false with errno set on failure.
bool pf_media_open_file(PF_MEDIA* m, const char* path, bool read_only);
void pf_media_open_ram(PF_MEDIA* m, uint8_t* ram, uint64_t size);
// A RAM medium of `size` bytes of which only the first `ram_bytes` are stored.
void pf_media_open_partial_ram(PF_MEDIA* m, uint8_t* ram, uint64_t ram_bytes, uint64_t size);
void pf_media_close(PF_MEDIA* m);

// Driver start function for PDM_INIT_DISK (user data: the PF_MEDIA).
int32_t pf_media_start(PDM_DISK_TBL* tbl, uintptr_t ui_ext);

// ---- host harness -----------------------------------------------------------------------

constexpr uint16_t PF_HOST_FAT_PAGES = 128;
constexpr uint16_t PF_HOST_DATA_PAGES = 128;

struct PF_HOST_DRIVE {
    PF_MEDIA* media;
    PDM_INIT_DISK binding;
    PDM_DISK* disk;
    PDM_PARTITION* part;
    PF_DRV_TBL tbl;
    PF_CACHE_SETTING cache;
    PF_CACHE_PAGE pages[PF_HOST_FAT_PAGES + PF_HOST_DATA_PAGES];
    PF_SECTOR_BUF buffers[PF_HOST_FAT_PAGES + PF_HOST_DATA_PAGES];
    uint16_t upcase[PF_UPCASE_AREA_SIZE / 2];
};

struct PF_HOST {
    PF_VOLUME_SET volumes;
    PF_FILE files[MAX_FILE_USR_OPEN];
    PF_HOST_DRIVE drives[PF_MAX_VOLUME];
    uint32_t attached;
};

// Starts the kit (volume configuration `volume_config` for all volumes).
int32_t pf_host_start(PF_HOST* host, const PF_PORT* port, uint32_t volume_config);
// Attaches a medium as drive 'A' + n.
int32_t pf_host_attach(PF_HOST* host, int n, PF_MEDIA* media);
// Media insert, mount, buffering mode 2 and the up-case area.
int32_t pf_host_mount(PF_HOST* host, int n);
// Normal unmount, forced when that fails, then media eject. Answers the normal result.
int32_t pf_host_unmount(PF_HOST* host, int n);

// Walks the whole tree of a mounted drive and reads every file, within a budget of
// entries; answers the entries seen. Failures of single entries are skipped (media checks
// and fuzzing use it to reach every structure).
uint32_t pf_host_walk(char drive, uint32_t max_entries);
