// The check of a volume found marked in use at its mount: a change was cut off (a power cut,
// a card pulled) and may have left its work half-done. What the kit's write order can leave
// is finished or undone here, with the least change that makes the volume whole again:
// - a chain longer than its entry's size is cut back to it (the tail is a cut write's
//   allocation, or a cut truncation's), and a size past its chain is cut back to the chain;
// - a chain that runs into a free, bad or outside cluster, into another entry's first
//   cluster, or into one that another entry (or its own chain) already holds, ends before it;
//   an entry whose very first cluster is such loses its clusters (a directory its entry);
// - a cluster that no entry holds is freed (a cut allocation's, or a cut removal's), and on
//   exFAT the allocation bitmap is made to say which clusters are held;
// - the FAT's copies are made equal to the first, which the kit always writes first, and the
//   boot sectors' label to the root's;
// - the free count is made again, and the volume marked clean.
// Entries are mended before any cluster is freed, so that a cut in the check itself leaves
// a volume still marked in use, which the next mount checks again.
#include <cstring>
#include <vector>

#include "platform/bytes/byte_order.h"
#include "platform/prfile/pf_internal.h"

namespace {

// Directories deeper than any path the kit can name are held but not read.
constexpr int kDeepestChecked = 64;

uint32_t bad_value(const PF_VOLUME* vol) {
    switch (vol->fs_type) {
    case PF_FMT_FAT12: return 0xFF7;
    case PF_FMT_FAT16: return 0xFFF7;
    case PF_FMT_FAT32: return 0x0FFFFFF7;
    default: return 0xFFFFFFF7;
    }
}

struct Check {
    PF_VOLUME* vol;
    std::vector<uint64_t> held;    // a bit for each cluster an entry (or the volume) holds
    std::vector<uint64_t> heads;   // a bit for each cluster an entry names as its first

    static bool bit(const std::vector<uint64_t>& v, uint32_t c) { return v[c / 64] >> (c % 64) & 1; }
    static void set(std::vector<uint64_t>& v, uint32_t c) { v[c / 64] |= uint64_t(1) << (c % 64); }
    bool is_held(uint32_t c) const { return bit(held, c); }
    void hold(uint32_t c) { set(held, c); }

    int32_t end_chain_at(uint32_t c) { return pf_fat_set(vol, c, PF_CLUSTER_EOC); }

    // Takes the chain from *first for one holder: at most `want` clusters (0: the whole
    // chain). The chain ends where it stops being the holder's; *first becomes 0 when not
    // even its first cluster is. Answers the clusters held in *kept.
    int32_t hold_chain(uint32_t* first, uint64_t want, uint64_t* kept) {
        *kept = 0;
        uint32_t c = *first, prev = 0;
        if (!pf_valid_cluster(vol, c)) {
            *first = 0;
            return 0;
        }
        for (;;) {
            uint32_t v;
            if (pf_fat_get(vol, c, &v) != 0) return PF_ERR_EIO;
            if (is_held(c) || v == 0 || v == bad_value(vol) || (prev != 0 && bit(heads, c))) {
                // Not the holder's: held already (a cross-link, a loop), another entry's
                // first cluster (that entry keeps it, whichever is read first), or free or
                // bad on the FAT (a link written before the entry it reaches).
                if (prev == 0) {
                    *first = 0;
                    return 0;
                }
                return end_chain_at(prev);
            }
            hold(c);
            ++*kept;
            const bool end = pf_is_eoc(vol, v);
            if (want && *kept == want) return end ? 0 : end_chain_at(c);
            if (end) return 0;
            if (!pf_valid_cluster(vol, v)) return end_chain_at(c);
            prev = c;
            c = v;
        }
    }

    // A contiguous run of `count` clusters from *first (exFAT NoFatChain, the bitmap, the
    // up-case table): held up to the first cluster that is outside or held already.
    void hold_run(uint32_t* first, uint64_t count, uint64_t* kept) {
        *kept = 0;
        for (uint64_t i = 0; i < count; ++i) {
            uint64_t c = uint64_t(*first) + i;
            if (c > vol->num_clusters + 1 || c < 2 || is_held(uint32_t(c))) break;
            hold(uint32_t(c));
            ++*kept;
        }
        if (*kept == 0) *first = 0;
    }

    // Mends one entry: its clusters held, its size and first cluster as they are held.
    // *dropped is set when the entry had to go (a directory without its first cluster).
    int32_t mend_entry(PF_DIR_ENT* ent, bool* dropped) {
        *dropped = false;
        const uint32_t shift = vol->cluster_shift;
        const bool dir = (ent->attr & ATTR_DIR) != 0;
        const bool exfat = vol->fs_type == PF_FMT_EXFAT;
        // What the entry calls for: a file's size, an exFAT directory's data length; a FAT
        // directory keeps no size and holds its whole chain.
        const uint64_t want = dir && !exfat ? 0 : (ent->size + pf_cluster_bytes(vol) - 1) >> shift;
        PF_DIR_ENT before = *ent;
        uint64_t kept = 0;
        if (ent->first_cluster != 0 && (want != 0 || (dir && !exfat))) {
            if (ent->no_fat_chain) hold_run(&ent->first_cluster, want, &kept);
            else if (hold_chain(&ent->first_cluster, want, &kept) != 0) return PF_ERR_EIO;
        } else {
            ent->first_cluster = 0;   // an empty file holds no cluster
        }
        if (dir && ent->first_cluster == 0) {
            *dropped = true;
            return pf_dir_delete_entry(vol, ent);
        }
        if (ent->first_cluster == 0) ent->no_fat_chain = 0;
        const uint64_t held_bytes = kept << shift;
        if ((!dir || exfat) && ent->size > held_bytes) ent->size = held_bytes;
        if (ent->valid_size > ent->size) ent->valid_size = ent->size;
        if (ent->first_cluster == before.first_cluster && ent->size == before.size &&
            ent->valid_size == before.valid_size && ent->no_fat_chain == before.no_fat_chain)
            return 0;
        return pf_dir_write_entry(vol, ent);
    }

    // Every entry of the tree below the root, depth first; directories are mended before
    // they are read. `names_only`: the first pass, which only notes each entry's first
    // cluster (a directory that cannot be read is passed over).
    int32_t walk_tree(bool names_only = false) {
        std::vector<PF_DIR_REF> stack;
        std::vector<int> depth;
        PF_DIR_REF root;
        pf_root_ref(vol, &root);
        stack.push_back(root);
        depth.push_back(0);
        while (!stack.empty()) {
            PF_DIR_REF dir = stack.back();
            const int level = depth.back();
            stack.pop_back();
            depth.pop_back();
            uint32_t index = 0;
            for (;;) {
                PF_DIR_ENT ent;
                int32_t rc = pf_dir_read(vol, &dir, &index, &ent);
                if (rc == PF_ERR_ENOENT || (rc != 0 && names_only)) break;
                if (rc != 0) return rc;
                if (ent.attr & ATTR_VOLUME) continue;
                if (vol->fs_type != PF_FMT_EXFAT && ent.short_name[0] == '.') continue;
                bool dropped = false;
                if (names_only) {
                    if (pf_valid_cluster(vol, ent.first_cluster)) {
                        // A directory named twice (a loop of the tree) is read once.
                        if (bit(heads, ent.first_cluster)) continue;
                        set(heads, ent.first_cluster);
                    }
                } else if (mend_entry(&ent, &dropped) != 0) {
                    return PF_ERR_EIO;
                }
                if (dropped || !(ent.attr & ATTR_DIR)) continue;
                if (level + 1 >= kDeepestChecked) continue;
                PF_DIR_REF child;
                pf_dir_of_entry(vol, &ent, &child);
                stack.push_back(child);
                depth.push_back(level + 1);
            }
        }
        return 0;
    }

    // The volume's own clusters: the FAT32 and exFAT root's chain, the exFAT allocation
    // bitmap and up-case table.
    int32_t hold_volume() {
        if (vol->root_cluster) {
            uint32_t root = vol->root_cluster;
            uint64_t kept;
            if (hold_chain(&root, 0, &kept) != 0) return PF_ERR_EIO;
            if (root == 0) return PF_ERR_EIO;   // no root: nothing here can be mended
        }
        if (vol->fs_type == PF_FMT_EXFAT) {
            const uint32_t shift = vol->cluster_shift;
            uint64_t kept;
            uint32_t first = vol->bitmap_cluster;
            hold_run(&first, (vol->bitmap_size + pf_cluster_bytes(vol) - 1) >> shift, &kept);
            first = vol->upcase_cluster;
            if (first) hold_run(&first, (vol->upcase_size + pf_cluster_bytes(vol) - 1) >> shift, &kept);
        }
        return 0;
    }

    // Clusters no holder has are freed; on exFAT the bitmap says which are held. The table's
    // sector (or the bitmap's) is taken from the cache once for the clusters it covers, not
    // once a cluster, and a FAT sector is taken only when it covers a cluster no holder has,
    // as a lookup of each such cluster would take it: the same sectors are read and written.
    int32_t free_the_rest() {
        const uint32_t last = vol->num_clusters + 1;
        if (vol->fs_type == PF_FMT_EXFAT) {
            const uint32_t base = pf_cluster_sector(vol, vol->bitmap_cluster);
            constexpr uint32_t kPerSector = PF_SECTOR_SIZE * 8;
            for (uint32_t c = 2; c <= last;) {
                const uint32_t sector = (c - 2) / kPerSector;
                const uint32_t end = c - 2 + kPerSector - (c - 2) % kPerSector + 2;   // the next sector's first
                uint8_t* page = pf_cache_get(vol, base + sector, PF_PAGE_FAT, false);
                if (!page) return PF_ERR_EIO;
                for (; c < end && c <= last; ++c) {
                    const uint32_t bit = c - 2;
                    const bool set = (page[bit / 8 % PF_SECTOR_SIZE] >> (bit % 8)) & 1;
                    if (set == is_held(c)) continue;
                    if (pf_bitmap_set(vol, c, 1, is_held(c)) != 0) return PF_ERR_EIO;
                    page = pf_cache_get(vol, base + sector, PF_PAGE_FAT, false);   // as the set left it
                    if (!page) return PF_ERR_EIO;
                }
            }
            return 0;
        }
        if (vol->fs_type == PF_FMT_FAT12) {
            // Entries of a byte and a half, some across two sectors: one lookup each.
            for (uint32_t c = 2; c <= last; ++c) {
                if (is_held(c)) continue;
                uint32_t v;
                if (pf_fat_get(vol, c, &v) != 0) return PF_ERR_EIO;
                if (v != 0 && v != bad_value(vol) && pf_fat_set(vol, c, 0) != 0) return PF_ERR_EIO;
            }
            return 0;
        }
        // FAT16 and FAT32 entries never straddle a sector.
        const uint32_t entry_bytes = vol->fs_type == PF_FMT_FAT16 ? 2 : 4, per_sector = PF_SECTOR_SIZE / entry_bytes;
        for (uint32_t c = 2; c <= last;) {
            if (c % 64 == 0 && held[c / 64] == ~uint64_t(0)) {   // 64 clusters held together
                c += 64;
                continue;
            }
            if (is_held(c)) {
                ++c;
                continue;
            }
            const uint32_t sector = vol->fat_start + c / per_sector, end = (c / per_sector + 1) * per_sector;
            const uint8_t* page = pf_cache_get(vol, sector, PF_PAGE_FAT, false);
            if (!page) return PF_ERR_EIO;
            static const uint8_t kZeros[PF_SECTOR_SIZE] = {};
            if (memcmp(page, kZeros, PF_SECTOR_SIZE) == 0) {   // every entry free: nothing to free
                c = end;
                continue;
            }
            for (; c < end && c <= last; ++c) {
                if (is_held(c)) continue;
                const uint8_t* p = page + c % per_sector * entry_bytes;
                const uint32_t v = entry_bytes == 2 ? uint32_t(p[0] | p[1] << 8) : ByteOrder_ReadLE32(p) & 0x0FFFFFFF;
                if (v == 0 || v == bad_value(vol)) continue;
                if (pf_fat_set(vol, c, 0) != 0) return PF_ERR_EIO;
                page = pf_cache_get(vol, sector, PF_PAGE_FAT, false);   // as the set left it
                if (!page) return PF_ERR_EIO;
            }
        }
        return 0;
    }

    // The boot sectors' label is the root's (written first by a change of label), or none.
    int32_t equal_labels() {
        if (vol->fs_type == PF_FMT_EXFAT) return 0;
        PF_DIR_ENT ent;
        uint8_t raw[32];
        const int32_t rc = pf_find_label(vol, &ent, raw);
        if (rc != 0 && rc != PF_ERR_ENOENT) return rc;
        return pf_write_boot_label(vol, rc == 0 ? raw : kPfNoLabel);
    }

    // The FAT's other copies take the first one's sectors where they differ.
    int32_t equal_copies() {
        if (vol->fs_type == PF_FMT_EXFAT || vol->num_fats < 2) return 0;
        constexpr uint32_t kChunk = 32;
        std::vector<uint8_t> first(kChunk * PF_SECTOR_SIZE), other(kChunk * PF_SECTOR_SIZE);
        for (uint32_t s = 0; s < vol->fat_size; s += kChunk) {
            const uint32_t n = vol->fat_size - s < kChunk ? vol->fat_size - s : kChunk;
            if (pf_raw_read(vol, first.data(), vol->fat_start + s, n) != 0) return PF_ERR_EIO;
            for (uint32_t k = 1; k < vol->num_fats; ++k) {
                const uint32_t copy = vol->fat_start + k * vol->fat_size + s;
                if (pf_raw_read(vol, other.data(), copy, n) != 0) return PF_ERR_EIO;
                for (uint32_t i = 0; i < n; ++i) {
                    const size_t at = size_t(i) * PF_SECTOR_SIZE;
                    if (memcmp(first.data() + at, other.data() + at, PF_SECTOR_SIZE) != 0 &&
                        pf_raw_write(vol, first.data() + at, copy + i, 1) != 0)
                        return PF_ERR_EIO;
                }
            }
        }
        return 0;
    }
};

}  // namespace

int32_t pf_check_volume(PF_VOLUME* vol) {
    Check k;
    k.vol = vol;
    k.held.assign((uint64_t(vol->num_clusters) + 2 + 63) / 64, 0);
    k.heads = k.held;
    // Entries first, written back before a cluster is freed; then the clusters, the FAT's
    // copies and the count; the marks last.
    if (k.walk_tree(true) != 0 || k.hold_volume() != 0 || k.walk_tree() != 0 || pf_cache_flush(vol) != 0)
        return PF_ERR_EIO;
    if (k.free_the_rest() != 0 || pf_cache_flush(vol) != 0) return PF_ERR_EIO;
    if (k.equal_copies() != 0 || k.equal_labels() != 0 || pf_count_free(vol) != 0) return PF_ERR_EIO;
    vol->changed = 1;
    if (vol->fs_type == PF_FMT_FAT32) vol->fsinfo_unknown = 1;   // FSInfo takes the new count
    else vol->exfat_dirty_set = 1;                                 // the boot sector's flag goes
    return pf_volume_mark_clean(vol);
}
