// Internal state of the file-system kit: what the kit's own sources share. What the embedder
// reads of a volume (its geometry, unit grid, free counts and FAT cache) is in prfile.h.
#pragma once

#include <mutex>

#include "platform/bytes/byte_order.h"
#include "platform/prfile/prfile.h"
#include "platform/sys/sys.h"

constexpr uint32_t PF_CLUSTER_EOC = 0x0FFFFFFFu;   // end of chain as the kit handles it
constexpr uint32_t PF_CLUSTER_BAD = 0x0FFFFFF7u;

// ---- shared kit state --------------------------------------------------------------------

struct PF_KIT {
    PF_VOLUME_SET* area;
    PF_FILE* files;
    uint32_t num_files;
    PF_PORT port;
    PF_CHARCODE code;
    PF_CONTEXT default_ctx;
    PF_VOL_CFG default_cfg;
    uint8_t started;
};
extern PF_KIT g_pf;
// One lock for the whole kit: the two drives share the file records and descriptors.
sys::RecursiveMutex& pf_lock();

void pf_set_error(int32_t err);
PF_VOLUME* pf_vol_by_drive(char drive);
// Takes the volume of a drive letter; sets the error and answers null when the volume is
// not mounted.
PF_VOLUME* pf_mounted_vol(char drive);

// Sets the kit's error and answers PF_RET_ERR, the failure every kit call returns.
inline int32_t pf_fail(int32_t err) {
    pf_set_error(err);
    return PF_RET_ERR;
}

inline bool pf_power_of_two(uint32_t v) { return v && !(v & (v - 1)); }

// ---- cache and sectors (pf_cache.cpp) -----------------------------------------------------

// FAT-type pages (FAT, bitmap) live in the FAT pool; directory and file-data pages in the
// data pool. Flush order: file data, FAT-type, directories.
enum PfPageKind : uint8_t { PF_PAGE_FAT = 1, PF_PAGE_DATA = 2, PF_PAGE_FILE = 3 };

void pf_cache_init(PF_VOLUME* vol);
// A cached sector for reading or changing; null with the error set on failure.
uint8_t* pf_cache_get(PF_VOLUME* vol, uint32_t sector, PfPageKind kind, bool for_overwrite);
void pf_cache_mark_dirty(PF_VOLUME* vol, uint8_t* page);
// Writes dirty pages: FAT-type pages (first FAT, then the mirrors), then data-type pages.
int32_t pf_cache_flush(PF_VOLUME* vol);
int32_t pf_cache_flush_fat(PF_VOLUME* vol);
// Writes the FAT-type page of `sector` now (the FAT's copies in turn) when it is dirty: a
// link about to be set elsewhere may reach the medium only after the entries it points to.
int32_t pf_cache_write_fat_now(PF_VOLUME* vol, uint32_t sector);
// Applies `patch` to the cached copy of `sector` (FAT pool), if there is one, leaving its
// state as it is.
uint8_t* pf_fatcache_page(PF_VOLUME* vol, uint32_t sector);
template <typename Patch>
void pf_cache_patch(PF_VOLUME* vol, uint32_t sector, Patch patch) {
    uint8_t* page = pf_fatcache_page(vol, sector);
    if (page) patch(page);
}
// Whether a page of either pool waits to be written.
bool pf_cache_any_dirty(const PF_VOLUME* vol);
void pf_cache_invalidate(PF_VOLUME* vol);
// Direct transfers beside the cache (file data): keep the cache coherent.
int32_t pf_read_sectors(PF_VOLUME* vol, uint8_t* buf, uint32_t sector, uint32_t count);
int32_t pf_write_sectors(PF_VOLUME* vol, const uint8_t* buf, uint32_t sector, uint32_t count);
int32_t pf_raw_read(PF_VOLUME* vol, uint8_t* buf, uint32_t sector, uint32_t count);
int32_t pf_raw_write(PF_VOLUME* vol, const uint8_t* buf, uint32_t sector, uint32_t count);


// ---- clusters (pf_fat.cpp) ---------------------------------------------------------------

inline uint32_t pf_cluster_sector(const PF_VOLUME* vol, uint32_t cluster) {
    return vol->first_data_sector + (cluster - 2) * vol->sectors_per_cluster;
}
inline uint32_t pf_cluster_bytes(const PF_VOLUME* vol) { return 1u << vol->cluster_shift; }
inline bool pf_valid_cluster(const PF_VOLUME* vol, uint32_t c) {
    return c >= 2 && c <= vol->num_clusters + 1;
}
int32_t pf_fat_get(PF_VOLUME* vol, uint32_t cluster, uint32_t* value);
int32_t pf_fat_set(PF_VOLUME* vol, uint32_t cluster, uint32_t value);
// Next cluster of a chain: 0 with *next = PF_CLUSTER_EOC at its end; PF_ERR_EIO for a
// free, bad or out-of-range link.
int32_t pf_next_cluster(PF_VOLUME* vol, uint32_t cluster, uint32_t* next);
bool pf_is_eoc(const PF_VOLUME* vol, uint32_t value);
// Walks a chain to its end: 0 with its cluster count and last cluster, or PF_ERR_EIO (error
// set) for a free, bad or out-of-range link and for a chain that comes back on itself,
// found at once (within two turns of the loop).
int32_t pf_chain_walk(PF_VOLUME* vol, uint32_t first, uint32_t* count, uint32_t* last);
// pf_chain_walk through the chains walked since the FAT last changed a link: a chain walked
// before is not walked again (one that failed is never kept: it fails, walked, each time).
int32_t pf_chain_walk_kept(PF_VOLUME* vol, uint32_t first, uint32_t* count, uint32_t* last);
// The clusters an entry holds: its chain, or for `contiguous` (exFAT NoFatChain) the run
// its size calls for, which must lie on the volume. PF_ERR_EIO when they cannot be walked;
// a first cluster 0 holds none (PF_ERR_EIO with a size).
int32_t pf_chain_check(PF_VOLUME* vol, uint32_t first, bool contiguous, uint64_t size,
                       uint32_t* count, uint32_t* last);
int32_t pf_count_free(PF_VOLUME* vol);
// Allocates up to `wanted` clusters as one run when possible (`contiguous`: only one run),
// linked after `prev` (0: a new chain). Answers the first cluster and the count taken.
int32_t pf_alloc_run(PF_VOLUME* vol, uint32_t prev, uint32_t wanted, bool contiguous,
                     uint32_t* first, uint32_t* got);
// Frees a chain, or for `contiguous` the run `size` calls for; at most `limit` clusters of a
// chain (0: all of it), so that a chain running on past its entry's size (into clusters a
// power cut lost, or into another file's) loses only the entry's own clusters.
int32_t pf_free_chain(PF_VOLUME* vol, uint32_t first, bool contiguous, uint64_t size,
                      uint32_t limit);
// The clusters an entry owns: those its size calls for (at least the first), or for a FAT
// directory, whose size is not kept, 0: its whole chain.
uint32_t pf_entry_clusters(const PF_VOLUME* vol, const PF_DIR_ENT* ent);
int32_t pf_bitmap_set(PF_VOLUME* vol, uint32_t cluster, uint32_t count, bool used);
void pf_note_change(PF_VOLUME* vol);
// Gives a contiguous exFAT chain of `clusters` clusters its FAT links.
int32_t pf_write_contiguous_chain(PF_VOLUME* vol, uint32_t first, uint32_t clusters);

// ---- volumes (pf_volume.cpp) ------------------------------------------------------------

int32_t pf_write_fsinfo(PF_VOLUME* vol, bool known);
// The label field of the FAT boot sector and of the FAT32 backup boot sector (where the
// extended boot signature says there is one), each written only when it differs.
int32_t pf_write_boot_label(PF_VOLUME* vol, const uint8_t label[11]);
// What the boot sector says when the root holds no label.
constexpr uint8_t kPfNoLabel[11] = {'N', 'O', ' ', 'N', 'A', 'M', 'E', ' ', ' ', ' ', ' '};
// Whether the mount must check the volume: FAT32's FSInfo says its count is unknown (or
// there is no sound FSInfo), FAT12/16's boot sector its dirty bit (or it has no byte for
// it), exFAT's VolumeDirty.
bool pf_volume_marked_in_use(PF_VOLUME* vol);
// Marks the volume clean on the medium, the caller having written everything back: FSInfo
// with its count (counted when need be), the exFAT VolumeDirty flag cleared.
int32_t pf_volume_mark_clean(PF_VOLUME* vol);
// The same when nothing of a change waits (no dirty cache page, no open file whose entry
// lags behind its data: written since its last fsync).
void pf_volume_settle(PF_VOLUME* vol);
// Settles every mounted volume when a changing call returns (declared after the call's
// lock, so that it runs under it).
struct PF_SETTLE {
    PF_SETTLE() = default;
    PF_SETTLE(const PF_SETTLE&) = delete;
    PF_SETTLE& operator=(const PF_SETTLE&) = delete;
    ~PF_SETTLE();
};
// The check of a volume the mount found marked in use (pf_check.cpp): what a power cut
// left half-done is finished or undone. Chains are cut back to their entries' sizes (a size
// past its chain is cut back to the chain), a chain that runs into a free, bad, outside or
// already owned cluster ends before it, clusters no entry owns are freed (on exFAT their
// bitmap bits cleared, owned ones set), the FAT's copies are made equal to the first, and
// the free count is made again.
int32_t pf_check_volume(PF_VOLUME* vol);
int32_t pf_set_exfat_dirty(PF_VOLUME* vol, bool dirty);
// The dirty bit of a FAT12/16 boot sector's state byte (nothing without the extended boot
// signature).
int32_t pf_set_fat16_dirty(PF_VOLUME* vol, bool dirty);
int32_t pf_sync_volume(PF_VOLUME* vol);
void pf_now(PF_VOLUME* vol, uint16_t* date, uint16_t* time, uint16_t* ms10);
// The time stamps of an entry created now: created, modified and accessed now; the fields
// FAT has no room for (modify 10 ms, access time) are 0xFFFF there; no UTC offsets.
void pf_new_stamps(PF_VOLUME* vol, PF_STAMPS* s);

// ---- directories and names (pf_dir.cpp) --------------------------------------------------

struct PF_PATH {
    PF_VOLUME* vol;
    const char* comps[64];     // component starts in the path text
    uint16_t lens[64];
    uint32_t count;            // components
};
int32_t pf_parse_path(const char* path, PF_PATH* out);
// Whether a name holds a wildcard ('*' or '?'), which no entry may be named with.
inline bool pf_has_wildcard(const char* name, uint32_t len) {
    for (uint32_t i = 0; i < len; ++i)
        if (name[i] == '*' || name[i] == '?') return true;
    return false;
}
void pf_root_ref(PF_VOLUME* vol, PF_DIR_REF* dir);
// Looks up the directory that holds the last component; *dir is that directory.
int32_t pf_walk_parent(PF_PATH* path, PF_DIR_REF* dir);
// Finds a name in a directory: 0 and the entry, PF_ERR_ENOENT, or a failure.
int32_t pf_dir_lookup(PF_VOLUME* vol, const PF_DIR_REF* dir, const char* name, uint32_t len,
                      PF_DIR_ENT* ent);
// Whether a directory can be read: PF_ERR_EIO when its chain loops or breaks.
int32_t pf_dir_check(PF_VOLUME* vol, const PF_DIR_REF* dir);
// Reads the entry after slot index *index (dots included on FAT); PF_ERR_ENOENT at the end.
int32_t pf_dir_read(PF_VOLUME* vol, const PF_DIR_REF* dir, uint32_t* index, PF_DIR_ENT* ent);
void pf_dir_of_entry(PF_VOLUME* vol, const PF_DIR_ENT* ent, PF_DIR_REF* dir);
// A caller's name in UTF-16 through the code set; false when one of its characters is not
// one of the code set (and so can name nothing the kit stores).
bool pf_name_utf16(const char* name, uint32_t len, uint16_t* out);
// Whether a name can be given to a new entry: every character is one of the code set (the
// kit never stores a stand-in), and on FAT the name is 8.3.
bool pf_new_name_ok(PF_VOLUME* vol, const char* name, uint32_t len);
// Adds an entry named `name` (PF_ERR_EINVAL for a name pf_new_name_ok refuses); the
// directory grows when full. pf_dir_reserve finds the room (growing the directory) without
// writing the entry, pf_dir_add_at then writes it there, so that a caller can make sure of
// the room before it changes anything else.
int32_t pf_dir_add(PF_VOLUME* vol, PF_DIR_REF* dir, const char* name, uint32_t len,
                   PF_DIR_ENT* ent);
int32_t pf_dir_reserve(PF_VOLUME* vol, PF_DIR_REF* dir, const char* name, uint32_t len,
                       uint32_t* index);
int32_t pf_dir_add_at(PF_VOLUME* vol, PF_DIR_REF* dir, const char* name, uint32_t len,
                      uint32_t index, PF_DIR_ENT* ent);
int32_t pf_dir_write_entry(PF_VOLUME* vol, const PF_DIR_ENT* ent);
int32_t pf_dir_delete_entry(PF_VOLUME* vol, const PF_DIR_ENT* ent);
int32_t pf_dir_drop_lfn(PF_VOLUME* vol, PF_DIR_ENT* ent);
int32_t pf_label_write_raw(PF_VOLUME* vol, const PF_ENT_LOC* loc, const uint8_t raw[32]);
int32_t pf_label_add_raw(PF_VOLUME* vol, const uint8_t raw[32]);
int32_t pf_dir_is_empty(PF_VOLUME* vol, const PF_DIR_REF* dir, bool* empty);
int32_t pf_dir_init_cluster(PF_VOLUME* vol, uint32_t cluster, uint32_t parent_cluster,
                            const PF_DIR_ENT* self);
int32_t pf_fix_dotdot(PF_VOLUME* vol, uint32_t dir_cluster, uint32_t new_parent);
bool pf_name_is_83(const char* name, uint32_t len);
void pf_name_to_83(const char* name, uint32_t len, uint8_t out[11]);
bool pf_match_pattern(PF_VOLUME* vol, const char* pattern, const PF_DIR_ENT* ent);
void pf_ent_long_name(const PF_DIR_ENT* ent, char* out, uint32_t size);
uint16_t pf_upcase(PF_VOLUME* vol, uint16_t c);
int32_t pf_load_upcase(PF_VOLUME* vol);
uint16_t pf_exfat_set_checksum(const uint8_t* set, uint32_t slots);
uint16_t pf_exfat_name_hash(PF_VOLUME* vol, const uint16_t* name, uint32_t len);
// Counts free slots of the fixed root (FAT12/16).
int32_t pf_root_free_entries(PF_VOLUME* vol, uint32_t* count);
// exFAT label and FAT label entry in the root.
int32_t pf_find_label(PF_VOLUME* vol, PF_DIR_ENT* ent, uint8_t raw[32]);

// ---- files (pf_file.cpp) -----------------------------------------------------------------

PF_SFD* pf_find_open(PF_VOLUME* vol, const PF_DIR_ENT* ent);
PF_SFD* pf_find_open_cluster(PF_VOLUME* vol, uint32_t first_cluster);
PF_FILE* pf_open_entry(PF_VOLUME* vol, PF_DIR_ENT* ent, const char* mode);
int32_t pf_flush_sfd(PF_SFD* sfd);
void pf_close_all(PF_VOLUME* vol, bool write_back);
