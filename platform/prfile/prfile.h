// The FAT12/16/32 and exFAT file-system kit: `pf_*` (files, directories, volumes) and
// `pdm_*` (disks and partitions). The kit works on 512-byte sectors through the disk-driver
// table its embedder (Fsys) hands it and allocates nothing at run time: the volume area,
// the file records, the per-drive caches, the up-case area and the per-thread contexts all
// come from the caller.
//
// Results: 0 (or a count, or a pointer) on success; non-zero (or null) on failure, with the
// error number stored in the calling thread's context (`errnum()`). A file keeps the error
// number of its own last failed transfer as well (`pf_ferror`).
//
// Decisions of this kit (the embedder relies on them):
//  1. Volume configuration (`pf_setvolcfg`/`pf_getvolcfg`): PF_VOLCFG_BLOCK_AWARE asks the
//     kit to respect the device's erase blocks {block start + k * block size}. After a mount
//     the kit reports PF_VOLCFG_GRID_WRONG|PF_VOLCFG_START_WRONG when no cluster lies on the
//     grid (FAT tests cluster 0 and cluster 2, exFAT cluster 2), PF_VOLCFG_GRID_WRONG|
//     PF_VOLCFG_SIZE_WRONG when the block is not a whole number of clusters, and
//     PF_VOLCFG_UNIT_ALLOC when the grid holds and the clusters per block are a power of two
//     up to 128: free space is then also counted in whole blocks, the embedder counts a
//     FAT32 volume itself at mount, and FAT32 files are allocated by whole units through the
//     port's free-unit search. file_config bit 0x02 is never set.
//  2. Free counts: FAT12/16 are counted from the FAT at mount, exFAT from the bitmap, FAT32
//     taken from FSInfo when it is sound (signatures, a count no larger than the volume),
//     else counted; under PF_VOLCFG_UNIT_ALLOC FAT32 is counted by the embedder, or lazily by
//     the kit when asked first. PF_VOLCFG_DEFER_FREE_COUNT leaves every count that FSInfo
//     does not give until it is asked for (pf_getdev) or needed (FSInfo, PercentInUse when
//     the volume is marked clean). FSInfo is set to "unknown" when the volume is marked in
//     use and takes the count when it is marked clean (decision 12); a count from FSInfo that
//     proves wrong (it would go below 0 or above the volume) is made again when next asked
//     for.
//  3. `pf_buffering(PF_BUFFERING_NAMESPACE_SYNC)` (the only mode used): FAT and directory
//     sectors reach the card before every namespace call returns; file allocation and size
//     are written at fsync, close, sync or unmount.
//  4. The exFAT up-case table is loaded lazily into the area of `pf_setupcasebuf`; a table
//     larger than the area or with a bad checksum falls back to the built-in table.
//  5. exFAT subdirectories show "." and ".." to searches, as FAT does.
//  6. Search attributes follow DOS rules: hidden, system and directory entries match only
//     when their bit is asked for, labels only with ATTR_VOLUME, PF_ATTR_NORMAL (0x40) asks
//     for plain files (read-only and archive files count as plain).
//  7. Names: on FAT only short names are created (a new name is upper-cased and must be
//     8.3, else PF_ERR_EINVAL); long names are read, matched and removed together with their
//     short entry; a leading 0xE5 is stored as 0x05; NT case flags are read. A name matches
//     only the entry whose stored name it is: a short name byte for byte with ASCII case
//     folded, a stored long name (FAT long entries, exFAT names) through the up-case table.
//     The code set shows a character it cannot read as its stand-in ('#' in ASCII); the
//     stand-in matches nothing, in names and in search patterns. A new name (create, mkdir,
//     rename, move, division, exFAT label) with a character outside the code set is refused
//     with PF_ERR_EINVAL, before anything is written. A missing folder on the way to a name
//     is PF_ERR_ENOENT; a file where a folder is expected PF_ERR_EINVAL.
//  8. Contiguous files (modes "c..", create mode PF_CREATE_CONTIGUOUS) get one run of
//     clusters where possible; the mode is never stored as an attribute bit. exFAT files are
//     always written with FAT chains; NoFatChain files are read, and given a chain when they
//     grow.
//  9. Stamps: exFAT stores all eleven fields; FAT stores create date, time and 10 ms, update
//     date and time and access date; the other fields read 0xFFFF, UTC offsets 0. Reading
//     never writes an access date.
// 10. Labels: FAT changes the root entry, BS_VolLab and the FAT32 backup boot sector
//     together; exFAT uses entry 0x83 (0x03 once removed).
// 11. `pf_fdivide`: part 1 = clusters [0, k) with size = lower bound, part 2 = clusters
//     [k, n) with size - k * cluster size.
// 12. In use and clean: before the first write of a change reaches the medium the volume is
//     marked in use (FAT32: FSInfo's count "unknown"; FAT12/16: the dirty bit of the boot
//     sector's state byte; exFAT: VolumeDirty), and when a call returns with nothing of a
//     change waiting (no dirty sector in the cache, no open file whose entry lags behind
//     its data: written since its last fsync) it is marked clean again: two sector writes a
//     change; `pf_sync` and a clean unmount do the same. The FAT's entry 1 is left alone
//     (mtools refuses a FAT whose entry 1 is not all ones). A mount that finds the mark (or a
//     FAT12/16 boot sector without the byte) checks the volume (`pf_check_volume` in
//     pf_internal.h) and mends what a cut change left before it returns, and marks it
//     clean; a write-protected volume, or one mounted from the exFAT backup region, is
//     mounted as it is. A check that cannot finish leaves the marks.
// 13. Disk manager: partition 0 is the first valid MBR entry of any type code, else sector 0
//     holds the boot sector (or, for exFAT, sector 12 its backup). 512-byte sectors only.
//     A volume whose clusters (FAT) or cluster heap (exFAT) reach past the partition is
//     refused (PF_ERR_EIO); one whose stated length alone does is mounted within it. An
//     exFAT volume whose main boot region fails its checks mounts from the backup region and
//     then writes neither region (no VolumeDirty flag).
// 14. Several opens of one file share one descriptor (size, chain and entry).
// 15. Write order: data, FAT1, FAT2, directory entry; within the FAT a link is written
//     after the entries it reaches (a run from its end back, the old end's link last);
//     entries are removed (a chain's new end written) before their clusters are freed; a
//     label goes to the root before the boot sectors. A power cut may leave lost clusters, a
//     chain longer than its size, differing FAT copies or labels, a stale FSInfo and the
//     in-use mark, never a cross-link or a chain into free clusters; the next mount mends
//     them all (decision 12).
// 16. Chains: a directory's chain is walked before any of its entries is read, once for each
//     change of the FAT's links; one that loops or breaks fails every call on the directory
//     with PF_ERR_EIO at once. A file's chain is walked at its first open: one that loops,
//     breaks, or is shorter or longer than its size calls for makes a corrupt file, which
//     opens but whose reads and writes fail with PF_ERR_EIO (a truncating open of a chain
//     that cannot be walked fails and changes nothing). Removals walk the chain before they
//     touch the entry (PF_ERR_EIO, nothing changed, when it cannot be freed whole) and free
//     only the clusters the entry's size calls for: a chain that runs on into another
//     file's clusters, or into clusters a power cut lost, never takes them with it.
// A file that is open cannot be removed, renamed or moved (PF_ERR_EACCES).
#pragma once

#include <cstddef>
#include <cstdint>

// ---- limits ----------------------------------------------------------------------------

constexpr int PF_MAX_VOLUME = 2;
constexpr int MAX_FILE_USR_OPEN = 8;
constexpr int MAX_DIR_SYS_OPEN = 6;
constexpr uint32_t PF_SECTOR_SIZE = 512;
constexpr uint32_t PF_UPCASE_AREA_SIZE = 5836;
constexpr int PF_PATH_MAX = 260;
constexpr int PF_LFN_MAX = 255;
constexpr uint64_t PF_FAT_FILE_SIZE_MAX = 0xFFFFFFFFull;
// The FAT32 FSInfo sector: where its free count and next-free hint lie, and the value either
// takes when it is not known (pf_fsinfo_signed says whether a sector is one).
constexpr uint32_t PF_FSINFO_FREE_COUNT_AT = 488, PF_FSINFO_NEXT_FREE_AT = 492;
constexpr uint32_t PF_FSINFO_UNKNOWN = 0xFFFFFFFF;

// ---- results and error numbers ---------------------------------------------------------

constexpr int32_t PF_RET_NO_ERR = 0;
constexpr int32_t PF_RET_ERR = -1;

constexpr int32_t PF_ERR_ENOENT = 2;   // not found; no label; end of search
constexpr int32_t PF_ERR_EIO = 8;      // transfer error; corrupt chain or entry set; not mounted
constexpr int32_t PF_ERR_EACCES = 13;  // read-only entry; directory not empty; write-protected
constexpr int32_t PF_ERR_EEXIST = 17;  // target exists
constexpr int32_t PF_ERR_EISDIR = 21;  // a directory where a file is expected
constexpr int32_t PF_ERR_EINVAL = 22;  // bad path or name; seek outside the file
constexpr int32_t PF_ERR_EMFILE = 24;  // no free file record
constexpr int32_t PF_ERR_EFBIG = 27;   // past 0xFFFFFFFF bytes on FAT
constexpr int32_t PF_ERR_ENOSPC = 28;  // no free cluster; root full; directory too large

// ---- attributes, modes, flags ----------------------------------------------------------

constexpr uint8_t ATTR_RDONLY = 0x01;
constexpr uint8_t ATTR_HIDDEN = 0x02;
constexpr uint8_t ATTR_SYSTEM = 0x04;
constexpr uint8_t ATTR_VOLUME = 0x08;
constexpr uint8_t ATTR_DIR = 0x10;
constexpr uint8_t ATTR_ARCH = 0x20;
constexpr uint8_t PF_ATTR_NORMAL = 0x40;  // search: plain files
constexpr uint8_t ATTR_ALL = 0x77;        // search: everything but labels
constexpr uint8_t ATTR_LFN = 0x0F;

constexpr int32_t PF_CREATE_NORMAL = 0;
constexpr int32_t PF_CREATE_CONTIGUOUS = 64;

constexpr int32_t PF_SEEK_SET = 0;
constexpr int32_t PF_SEEK_CUR = 1;
constexpr int32_t PF_SEEK_END = 2;

constexpr int32_t PF_NINVALIDATE = 0;  // pf_sync: buffers stay valid
constexpr int32_t PF_INVALIDATE = 1;   // pf_sync: buffers are dropped after the write

constexpr int32_t PF_UNMOUNT_NORMAL = 0;
constexpr int32_t PF_UNMOUNT_FORCE = 1;

constexpr int32_t PF_BUFFERING_NAMESPACE_SYNC = 2;

constexpr int32_t PF_FSEXEC_FOPEN = 1;
constexpr int32_t PF_FSEXEC_REMOVE = 2;
constexpr int32_t PF_FSEXEC_CHGMOD = 3;

// Open modes of pf_fsexec(PF_FSEXEC_FOPEN): "r", "r+", "w+", "a+", "cr+", "cw+", "ca+".
constexpr int32_t PF_OPEN_MODE_R = 0;
constexpr int32_t PF_OPEN_MODE_RP = 1;
constexpr int32_t PF_OPEN_MODE_WP = 2;
constexpr int32_t PF_OPEN_MODE_AP = 3;
constexpr int32_t PF_OPEN_MODE_CRP = 4;
constexpr int32_t PF_OPEN_MODE_CWP = 5;
constexpr int32_t PF_OPEN_MODE_CAP = 6;
// The open-mode code of a mode string (-1 for an unknown string).
int32_t pf_open_mode_code(const char* mode);

constexpr int32_t PF_CLST_LINK_ENABLE = 1;
constexpr int32_t PF_CLST_LINK_DISABLE = 0;

// File-system types of pf_getdev.
constexpr uint8_t PF_FMT_FAT12 = 0;
constexpr uint8_t PF_FMT_FAT16 = 1;
constexpr uint8_t PF_FMT_FAT32 = 2;
constexpr uint8_t PF_FMT_EXFAT = 3;

// Volume configuration bits.
constexpr uint32_t PF_VOLCFG_UNIT_ALLOC = 0x40000;
constexpr uint32_t PF_VOLCFG_GRID_WRONG = 0x80000;
constexpr uint32_t PF_VOLCFG_START_WRONG = 0x400000;
constexpr uint32_t PF_VOLCFG_SIZE_WRONG = 0x800000;
constexpr uint32_t PF_VOLCFG_BLOCK_AWARE = 0x2000000;
constexpr uint32_t PF_VOLCFG_DEFER_FREE_COUNT = 0x100;   // count free clusters when first asked
constexpr uint32_t PF_VOLCFG_ALL_VOLUMES = 255;  // pf_setvolcfg volume number

// Media attribute bit of the disk information.
constexpr uint32_t PDM_MEDIA_ATTR_WRITE_PROTECT = 0x00001;

// ---- disk manager ----------------------------------------------------------------------

struct PDM_DISK;
struct PDM_PARTITION;

struct PDM_DISK_INFO {
    uint32_t total_sectors;
    uint32_t reserved0;
    uint16_t cylinders;
    uint16_t heads;
    uint16_t sectors_per_track;
    uint16_t bytes_per_sector;
    uint32_t media_attr;        // PDM_MEDIA_ATTR_WRITE_PROTECT
    uint32_t reserved1;
    uint32_t block_size;        // erase block in sectors (0: unknown)
    uint32_t block_start;       // first sector of the block grid
};

// Driver operations (kit -> embedder). Transfers answer 0 with *done = count, or -1 with
// *done = 0.
struct PDM_FUNCTBL {
    int32_t (*init)(PDM_DISK* disk);
    int32_t (*finalize)(PDM_DISK* disk);
    int32_t (*mount)(PDM_DISK* disk);
    int32_t (*unmount)(PDM_DISK* disk);
    int32_t (*format)(PDM_DISK* disk, const uint8_t* param);
    int32_t (*physical_read)(PDM_DISK* disk, uint8_t* buf, uint32_t sector, uint32_t count,
                             uint32_t* done);
    int32_t (*physical_write)(PDM_DISK* disk, const uint8_t* buf, uint32_t sector,
                              uint32_t count, uint32_t* done);
    int32_t (*get_disk_info)(PDM_DISK* disk, PDM_DISK_INFO* info);
};

// Filled by the driver start function: the operations and the driver's user data.
struct PDM_DISK_TBL {
    const PDM_FUNCTBL* p_func;
    uintptr_t ui_ext;
};

// Driver binding handed to pdm_open_disk: {start function, user data}.
struct PDM_INIT_DISK {
    int32_t (*p_func)(PDM_DISK_TBL* tbl, uintptr_t ui_ext);
    uintptr_t ui_ext;
};

int32_t pdm_init_diskmanager(uint32_t config, void* param);
int32_t pdm_open_disk(PDM_INIT_DISK* init, PDM_DISK** out_disk);
int32_t pdm_close_disk(PDM_DISK* disk);
int32_t pdm_open_partition(PDM_DISK* disk, uint16_t part_id, PDM_PARTITION** out_part);
int32_t pdm_close_partition(PDM_PARTITION* part);
int32_t pdm_disk_notify_media_insert(PDM_DISK* disk);
int32_t pdm_disk_notify_media_eject(PDM_DISK* disk);
// The driver's user data (the embedder's drive context) of a disk.
uintptr_t pdm_disk_user_data(const PDM_DISK* disk);

// ---- caller-supplied areas -------------------------------------------------------------

// One page descriptor of the per-drive cache; the page area holds one per page.
struct PF_CACHE_PAGE {
    uint32_t sector;   // partition-relative sector of the page
    uint32_t stamp;    // last use
    uint8_t state;     // free / clean / dirty
    uint8_t kind;      // FAT-type (FAT, bitmap) or data-type (directory, file data)
    uint8_t reserved[30];
};
static_assert(sizeof(PF_CACHE_PAGE) == 40);

struct PF_SECTOR_BUF {
    uint8_t b[PF_SECTOR_SIZE];
};

struct PF_CACHE_SETTING {
    PF_CACHE_PAGE* pages;      // num_fat_pages + num_data_pages descriptors
    PF_SECTOR_BUF* buffers;    // num_fat_pages + num_data_pages sectors
    uint16_t num_fat_pages;
    uint16_t num_data_pages;
    uint16_t num_fat_buff_size;   // FAT read window in sectors
    uint16_t num_data_buff_size;
};

// Kit drive table handed to pf_attach.
struct PF_DRV_TBL {
    PDM_PARTITION* p_part;
    PF_CACHE_SETTING* cache;
    char drive;     // kit drive letter ('A' + n); 0: the kit chooses
    uint8_t stat;   // PF_ATTACHED, PF_MOUNTED
};
constexpr uint8_t PF_ATTACHED = 0x01;
constexpr uint8_t PF_MOUNTED = 0x02;

// Per-thread context: the error number of the thread's last kit call.
struct PF_CONTEXT {
    int32_t err;
    uint32_t reserved[3];
};

struct PF_VOLUME;

// Clock of the embedder: year 1980..2107, or 0 when the clock is not set.
struct PF_SYS_TIME {
    uint16_t year, month, day, hour, minute, second, ms10;
};

// What the kit needs from the system that embeds it.
struct PF_PORT {
    // Context of the calling thread (null: the default context).
    PF_CONTEXT* (*current_context)(void);
    void (*get_time)(PF_SYS_TIME* out);
    // Free-unit search for FAT32 unit allocation: out_first = -1 when none.
    int32_t (*free_unit_search)(PF_VOLUME* vol, uint32_t first, uint32_t last, uint32_t wanted,
                                int32_t mode, uint32_t* out_first, uint32_t* out_last);
};

// ---- records ---------------------------------------------------------------------------

// Time stamps in the order the embedder keeps them; 0xFFFF = not kept.
struct PF_STAMPS {
    uint16_t create_date;
    uint16_t create_time;
    uint16_t modify_date;
    uint16_t modify_time;
    uint16_t access_date;
    uint16_t create_utc;
    uint16_t create_10ms;
    uint16_t modify_utc;
    uint16_t modify_10ms;
    uint16_t access_utc;
    uint16_t access_time;
};

struct PF_STAT {
    uint64_t fstfz;      // size
    uint8_t fstat;       // attribute
    PF_STAMPS stamps;
};

struct PF_DEV_INF {
    uint32_t cls;        // total clusters
    uint32_t ecl;        // free clusters
    uint32_t eblk;       // free blocks (in clusters per block)
    uint32_t bps;        // bytes per sector
    uint32_t spc;        // sectors per cluster
    uint32_t fsttype;    // PF_FMT_*
    uint32_t cpb;        // clusters per block
};

struct PF_VOL_CFG {
    uint32_t volume_config;
    uint32_t file_config;
    uint32_t fat_buff_size;
    uint32_t data_buff_size;
};

// Volume label: 11 characters on FAT, up to 11 UTF-16 units (shown in the code set) on exFAT.
struct PF_VOLTAB {
    char v_name[24];
};

struct PF_CLST_FILE {
    uint32_t* buffer;
    uint32_t max_count;   // entries in the buffer
    uint16_t interval;    // sampling: one entry every interval + 1 clusters
};

struct PF_FDIVIDE {
    const char* p_filename;    // source
    uint32_t offset;           // split point in clusters
    const char* p_filename1;   // part 1: clusters [0, offset)
    const char* p_filename2;   // part 2: the rest
    uint64_t first_size;       // size of part 1
};

// ---- directory entry and search state (layouts of this kit) ----------------------------

struct PF_SFD;

// Where an entry set lies: up to three sectors (a set may cross sectors) and the byte
// offset of its first slot in the first of them.
struct PF_ENT_LOC {
    uint32_t sector[3];
    uint16_t offset;
    uint8_t slots;        // 32-byte slots of the set
    uint8_t valid;
};

// A directory as the kit walks it.
struct PF_DIR_REF {
    uint32_t first_cluster;   // 0 with fixed_root: the FAT12/16 root area
    uint8_t fixed_root;
    uint8_t contiguous;       // exFAT NoFatChain
    uint8_t is_root;
    uint8_t reserved;
    uint64_t size;            // exFAT data length (0: follow the chain)
    PF_ENT_LOC self;          // the directory's own entry in its parent (not for the root)
};

// The in-memory directory entry.
struct PF_DIR_ENT {
    char short_name[13];                  // "NAME.EXT" (empty on exFAT)
    uint8_t attr;
    uint8_t nt_flags;
    uint8_t long_len;
    uint16_t long_name[PF_LFN_MAX + 1];   // UTF-16, NUL-terminated
    uint32_t first_cluster;
    uint64_t size;
    uint64_t valid_size;                  // exFAT ValidDataLength
    uint8_t no_fat_chain;
    uint8_t is_dot;                       // emulated "." or ".." (exFAT)
    uint8_t secondary_flags;
    uint8_t reserved;
    uint32_t index;                       // slot index of the first slot of the set
    PF_STAMPS stamps;
    PF_ENT_LOC loc;
};

struct PF_DTA {
    PF_VOLUME* vol;
    uint32_t mount_count;      // volume generation at the search
    PF_DIR_REF dir;
    uint32_t next_index;       // slot to continue at
    uint8_t attr;              // search attribute
    uint8_t found;
    uint8_t dots_done;
    uint8_t reserved;
    char pattern[PF_LFN_MAX + 1];
    PF_DIR_ENT ent;            // the entry last found
    char lfn[PF_LFN_MAX + 1];  // its long name in the code set
    struct PF_FILE* p_file;    // pf_fsexec(PF_FSEXEC_FOPEN) result
};

// User file record (caller area, MAX_FILE_USR_OPEN of them).
struct PF_FILE {
    PF_SFD* sfd;
    uint64_t pos;
    uint32_t cur_index;      // cluster index and cluster of the last position looked up
    uint32_t cur_cluster;
    uint32_t mode;           // internal mode bits
    int32_t err;             // error number of the last failed transfer
    uint8_t in_use;
    uint8_t reserved[7];
};

// Shared descriptor: one per open file, shared by its opens.
struct PF_SFD {
    PF_VOLUME* vol;
    uint32_t open_count;
    PF_DIR_ENT ent;          // the in-memory directory entry (the embedder may set stamps)
    uint8_t modified;        // entry to be written at sync/close
    uint8_t contiguous;
    uint8_t corrupt;         // the chain does not hold the size: transfers fail (PF_ERR_EIO)
    uint8_t reserved;
    uint32_t last_index;     // index and cluster of the chain's last cluster (0: unknown)
    uint32_t last_cluster;
    uint32_t chain_len;      // clusters in the chain (valid with last_cluster)
    PF_CLST_FILE link;       // sampled cluster list (buffer null: none)
    uint32_t link_filled;    // samples known
};

struct PF_DIR_HINT {
    uint32_t chain_index;
    uint32_t cluster;
};
struct PF_LAST_DIR {
    PF_DIR_HINT hint;
    uint32_t ppos;           // byte position in the directory of the last entry found
};

// ---- kit start-up, volumes ---------------------------------------------------------------

struct PF_VOLUME_SET;

// Starts the kit with the volume area and the user file records.
int32_t pf_init_prfile2(PF_VOLUME_SET* area, PF_FILE* files, uint32_t num_files,
                        const PF_PORT* port);
// Code set: ASCII only; both conversions answer 1 * 65536 + 2.
struct PF_CHARCODE {
    int32_t (*oem2unicode)(const char* oem, uint16_t* uni);
    int32_t (*unicode2oem)(const uint16_t* uni, char* oem);
    int32_t (*oem_char_width)(const char* oem);
    bool (*is_oem_mb_char)(char c, uint32_t mode);
    int32_t (*unicode_char_width)(const uint16_t* uni);
    bool (*is_unicode_mb_char)(uint16_t c, uint32_t mode);
};
int32_t pf_setcode(const PF_CHARCODE* code);
// The ASCII code set (the embedder installs it with pf_setcode).
const PF_CHARCODE* pf_ascii_code_set();

int32_t pf_attach(PF_DRV_TBL** drv_tbls);
int32_t pf_detach(char drive);
// Whether a sector of PF_SECTOR_SIZE bytes carries FSInfo's two signatures.
bool pf_fsinfo_signed(const uint8_t* sector);
// The free count of a sound FSInfo sector (its two signatures and the trail signature) that a
// volume of `clusters` clusters can have; false where there is none (the unknown count among
// them), *free untouched.
bool pf_fsinfo_free_count(const uint8_t* sector, uint32_t clusters, uint32_t* free);
int32_t pf_mount(char drive);
int32_t pf_unmount(char drive, int32_t mode);
int32_t pf_setvolcfg(int32_t volume, const PF_VOL_CFG* cfg);
int32_t pf_getvolcfg(int32_t volume, PF_VOL_CFG* cfg);
int32_t pf_buffering(char drive, int32_t mode);
int32_t pf_setupcasebuf(char drive, uint16_t* area, uint32_t size);
int32_t pf_sync(char drive, int32_t mode);
int32_t pf_getdev(char drive, PF_DEV_INF* info);
int32_t pf_dgetempent(char drive, uint32_t* count);
int32_t pf_setvol(char drive, const char* label);
int32_t pf_rmvvol(char drive);
int32_t pf_getvol(char drive, PF_VOLTAB* out);
// The kit volume of a drive letter (null when not attached).
PF_VOLUME* pf_volume(char drive);

// Error number of the calling thread's last failed call.
int32_t errnum(void);

// ---- files -----------------------------------------------------------------------------

PF_FILE* pf_fopen(const char* path, const char* mode);
PF_FILE* pf_create(const char* path, int32_t mode);
int32_t pf_fclose(PF_FILE* file);
uint32_t pf_fread(void* buf, uint32_t size, uint32_t count, PF_FILE* file);
uint32_t pf_fwrite(const void* buf, uint32_t size, uint32_t count, PF_FILE* file);
int32_t pf_fseek(PF_FILE* file, int64_t offset, int32_t origin);
int32_t pf_fgetpos(PF_FILE* file, uint64_t* pos);
int32_t pf_fsync(PF_FILE* file);
int32_t pf_ferror(PF_FILE* file);
int32_t pf2_fpstat(PF_FILE* file, PF_STAT* stat);
int32_t pf_fsetclstlink(PF_FILE* file, int32_t mode, const PF_CLST_FILE* list);
// The shared descriptor of an open file (the owner key of the embedder's link lists).
PF_SFD* pf_file_sfd(PF_FILE* file);

// ---- names -----------------------------------------------------------------------------

int32_t pf_fstat(const char* path, PF_STAT* stat);
int32_t pf_fsfirst(const char* pattern, uint8_t attr, PF_DTA* dta);
int32_t pf_fsnext(PF_DTA* dta);
int32_t pf_fsexec(PF_DTA* dta, int32_t type, int32_t param);
int32_t pf_remove(const char* path);
int32_t pf_rename(const char* path, const char* new_name);
int32_t pf_move(const char* path, const char* new_path);
int32_t pf_mkdir(const char* path);
int32_t pf_rmdir(const char* path);
int32_t pf_deletedir(const char* path);
int32_t pf_chmod(const char* path, uint8_t attr);
int32_t pf_chdmod(const char* path, uint8_t attr);
int32_t pf_fdivide(const PF_FDIVIDE* req);
// Searches keep the short name in ent.short_name and the long name in lfn.

// ---- the volume as the embedder reads it ----------------------------------------------------
// The volume geometry, the unit grid and the free counts, for the embedder's device layer,
// free-unit search and dumps; the kit alone changes them.

constexpr uint32_t PF_FREE_UNKNOWN = 0xFFFFFFFFu;

// BPB fields as read at mount (for the embedder's dump).
struct PF_BPB {
    uint8_t oem_name[8];
    uint16_t bytes_per_sector;
    uint8_t sectors_per_cluster;
    uint16_t reserved_sectors;
    uint8_t num_fats;
    uint16_t root_entries;
    uint32_t total_sectors;
    uint8_t media;
    uint32_t fat_size;
    uint32_t hidden_sectors;
    uint32_t root_cluster;
    uint16_t fsinfo_sector;
    uint16_t backup_boot_sector;
    uint32_t serial;
    uint8_t label[11];
    uint16_t ex_volume_flags;
};

struct PF_FREE_COUNT {
    uint32_t free_clusters;   // PF_FREE_UNKNOWN: unknown
    uint32_t free_blocks;     // wholly free blocks; PF_FREE_UNKNOWN: unknown
    uint32_t valid;           // set when both counts describe the volume
};

struct PF_VOLUME {
    // binding
    uint8_t attached;
    uint8_t mounted;
    char drive;
    uint8_t fs_type;              // PF_FMT_*
    PF_DRV_TBL* drv_tbl;
    PDM_PARTITION* part;
    PDM_DISK* disk;
    uint32_t mount_count;         // generation: searches of an older mount are stale

    // geometry; sectors relative to the partition unless named otherwise
    uint32_t part_start;          // P: absolute first sector of the partition
    uint32_t num_sectors;
    uint32_t sectors_per_cluster; // C
    uint32_t cluster_shift;       // log2 of the cluster size in bytes
    uint32_t fat_start;
    uint32_t fat_size;            // sectors of one FAT
    uint32_t num_fats;
    uint32_t active_fat;          // exFAT
    uint32_t root_start;          // FAT12/16 root area
    uint32_t root_sectors;
    uint32_t root_cluster;        // FAT32 and exFAT
    uint32_t first_data_sector;   // D
    uint32_t num_clusters;        // data clusters; valid clusters are 2 .. num_clusters + 1
    uint32_t fsinfo_sector;
    uint32_t backup_boot;
    uint32_t bitmap_cluster;      // exFAT
    uint64_t bitmap_size;
    uint32_t upcase_cluster;
    uint64_t upcase_size;
    uint32_t upcase_checksum;
    uint32_t exfat_boot_region;   // 0, or 12 when mounted from the backup boot region
    PF_BPB bpb;

    // erase-block grid
    uint32_t block_size;          // sectors per block (0: none)
    uint32_t block_start;         // absolute sector of the grid
    uint32_t clusters_per_block;  // 1 without a usable grid
    uint32_t unit_base_cluster;   // first cluster of a unit
    PF_VOL_CFG cfg;

    PF_FREE_COUNT free;
    uint8_t free_from_fsinfo;     // the free count was read from FSInfo, not counted
    uint32_t alloc_hint;          // where the next free-cluster search starts
    PF_LAST_DIR last_dir;
    // Chains walked since the FAT last changed a link (pf_fat_set counts such changes in
    // fat_generation): directories' and opened files' (pf_chain_walk_kept), and where the
    // last directory walk stood.
    uint32_t fat_generation;
    struct {
        uint32_t first_cluster, count, last, generation;
    } walked_chains[8];
    uint32_t walked_chain_next;
    struct {
        uint32_t first_cluster, index, cluster, generation;
    } dir_pos;

    // state
    uint8_t write_protected;
    uint8_t changed;              // written since mount or the last sync
    uint8_t fsinfo_unknown;       // FSInfo says "unknown" on the medium (FAT32, while in use)
    uint8_t exfat_dirty_set;      // exFAT's VolumeDirty, FAT12/16's boot dirty bit set on the medium
    uint8_t check_failed;         // the mount's check could not finish: the marks stay
    uint8_t clean_mark_failed;    // the medium refused the clean mark: neither the settle nor a
                                  // sync or the unmount asks it again until the medium takes a
                                  // write again (the mark stays for the next mount's check)
    uint8_t buffering;
    uint8_t upcase_loaded;        // 1: table in area, 2: built-in table
    uint16_t* upcase_area;
    uint32_t upcase_area_size;
    uint16_t upcase_low[256];     // up-case of the first 256 units
    uint32_t upcase_len;          // units in the compressed table held in the area

    // cache
    PF_CACHE_PAGE* pages;
    PF_SECTOR_BUF* buffers;
    uint32_t num_fat_pages;
    uint32_t num_data_pages;
    uint32_t fat_window;          // FAT read window in sectors
    uint32_t window_next;         // first FAT page of the next read window
    uint32_t stamp;
    uint32_t last_page[2];        // last page hit per pool (FAT, data)
    uint8_t io_failed;            // the last transfer failed
};

struct PF_VOLUME_SET {
    PF_VOLUME volumes[PF_MAX_VOLUME];
    PF_SFD sfds[MAX_FILE_USR_OPEN];
};

// FAT cache entry points for the embedder's free-unit search (partition-relative sectors).
const uint8_t* pf_fatcache_lookup(PF_VOLUME* vol, uint32_t sector);
int32_t pf_fatcache_prepare(PF_VOLUME* vol);
int32_t pf_fatcache_insert(PF_VOLUME* vol, uint32_t sector, const uint8_t* data);
