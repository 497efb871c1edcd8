// Cluster tables: FAT12/16/32 and exFAT FAT entries, the exFAT allocation bitmap, free
// counts and the cluster allocator.
#include <algorithm>
#include <cstring>

#include "platform/bytes/byte_order.h"
#include "platform/prfile/pf_internal.h"

namespace {

// Byte offset of a cluster's entry in the FAT.
uint64_t entry_offset(const PF_VOLUME* vol, uint32_t cluster) {
    switch (vol->fs_type) {
    case PF_FMT_FAT12: return cluster + cluster / 2;
    case PF_FMT_FAT16: return uint64_t(cluster) * 2;
    default: return uint64_t(cluster) * 4;
    }
}

// The FAT sector that holds (the first byte of) a cluster's entry.
uint32_t fat_sector(const PF_VOLUME* vol, uint32_t cluster) {
    return vol->fat_start + uint32_t(entry_offset(vol, cluster) / PF_SECTOR_SIZE);
}

uint8_t* fat_byte(PF_VOLUME* vol, uint64_t offset) {
    uint8_t* page = pf_cache_get(vol, vol->fat_start + uint32_t(offset / PF_SECTOR_SIZE),
                                 PF_PAGE_FAT, false);
    return page ? page + offset % PF_SECTOR_SIZE : nullptr;
}

bool units_tracked(const PF_VOLUME* vol) { return vol->clusters_per_block > 1; }

uint32_t unit_of(const PF_VOLUME* vol, uint32_t cluster) {
    return (cluster - vol->unit_base_cluster) / vol->clusters_per_block;
}

// Whether every cluster of a unit is a valid, free cluster.
int32_t unit_free(PF_VOLUME* vol, uint32_t unit, bool* free) {
    uint32_t first = vol->unit_base_cluster + unit * vol->clusters_per_block;
    *free = false;
    if (first < 2 || uint64_t(first) + vol->clusters_per_block - 1 > vol->num_clusters + 1)
        return 0;
    for (uint32_t c = first; c < first + vol->clusters_per_block; ++c) {
        uint32_t v;
        if (vol->fs_type == PF_FMT_EXFAT) {
            uint32_t bit = c - 2;
            uint32_t byte_off = bit / 8;
            uint8_t* page = pf_cache_get(vol, pf_cluster_sector(vol, vol->bitmap_cluster) +
                                             byte_off / PF_SECTOR_SIZE, PF_PAGE_FAT, false);
            if (!page) return PF_ERR_EIO;
            v = (page[byte_off % PF_SECTOR_SIZE] >> (bit % 8)) & 1;
        } else if (pf_fat_get(vol, c, &v) != 0) {
            return PF_ERR_EIO;
        }
        if (v != 0) return 0;
    }
    *free = true;
    return 0;
}

bool cluster_free_now(PF_VOLUME* vol, uint32_t c, int32_t* err);

}  // namespace

bool pf_is_eoc(const PF_VOLUME* vol, uint32_t v) {
    switch (vol->fs_type) {
    case PF_FMT_FAT12: return v >= 0xFF8;
    case PF_FMT_FAT16: return v >= 0xFFF8;
    case PF_FMT_FAT32: return v >= 0x0FFFFFF8;
    default: return v >= 0xFFFFFFF8;
    }
}

int32_t pf_fat_get(PF_VOLUME* vol, uint32_t cluster, uint32_t* value) {
    uint64_t off = entry_offset(vol, cluster);
    uint8_t* p = fat_byte(vol, off);
    if (!p) return PF_ERR_EIO;
    switch (vol->fs_type) {
    case PF_FMT_FAT12: {
        uint32_t lo = *p;
        uint8_t* q = (off + 1) % PF_SECTOR_SIZE ? p + 1 : fat_byte(vol, off + 1);
        if (!q) return PF_ERR_EIO;
        uint32_t v = lo | uint32_t(*q) << 8;
        *value = cluster & 1 ? v >> 4 : v & 0xFFF;
        return 0;
    }
    case PF_FMT_FAT16: *value = p[0] | p[1] << 8; return 0;
    case PF_FMT_FAT32: *value = ByteOrder_ReadLE32(p) & 0x0FFFFFFF; return 0;
    default: *value = ByteOrder_ReadLE32(p); return 0;
    }
}

int32_t pf_fat_set(PF_VOLUME* vol, uint32_t cluster, uint32_t value) {
    // A link that changes may cut, grow or re-route a chain that was walked before; taking a
    // free cluster changes no such chain.
    uint32_t old;
    if (pf_fat_get(vol, cluster, &old) != 0) return PF_ERR_EIO;
    if (old != 0) ++vol->fat_generation;
    if (value == PF_CLUSTER_EOC) {
        value = vol->fs_type == PF_FMT_FAT12 ? 0xFFF
              : vol->fs_type == PF_FMT_FAT16 ? 0xFFFF
              : vol->fs_type == PF_FMT_FAT32 ? 0x0FFFFFFF : 0xFFFFFFFF;
    }
    uint64_t off = entry_offset(vol, cluster);
    uint8_t* p = fat_byte(vol, off);
    if (!p) return PF_ERR_EIO;
    switch (vol->fs_type) {
    case PF_FMT_FAT12: {
        uint8_t* page1 = p - off % PF_SECTOR_SIZE;
        bool split = (off + 1) % PF_SECTOR_SIZE == 0;
        if (cluster & 1) *p = uint8_t((*p & 0x0F) | (value << 4 & 0xF0));
        else *p = uint8_t(value);
        pf_cache_mark_dirty(vol, page1);
        uint8_t* q = split ? fat_byte(vol, off + 1) : p + 1;
        if (!q) return PF_ERR_EIO;
        if (cluster & 1) *q = uint8_t(value >> 4);
        else *q = uint8_t((*q & 0xF0) | (value >> 8 & 0x0F));
        pf_cache_mark_dirty(vol, q - (off + 1) % PF_SECTOR_SIZE);
        return 0;
    }
    case PF_FMT_FAT16:
        p[0] = uint8_t(value);
        p[1] = uint8_t(value >> 8);
        break;
    case PF_FMT_FAT32: ByteOrder_WriteLE32(p, (ByteOrder_ReadLE32(p) & 0xF0000000) | (value & 0x0FFFFFFF)); break;
    default: ByteOrder_WriteLE32(p, value); break;
    }
    pf_cache_mark_dirty(vol, p - off % PF_SECTOR_SIZE);
    return 0;
}

int32_t pf_next_cluster(PF_VOLUME* vol, uint32_t cluster, uint32_t* next) {
    uint32_t v;
    if (!pf_valid_cluster(vol, cluster)) {
        pf_set_error(PF_ERR_EIO);
        return PF_ERR_EIO;
    }
    if (pf_fat_get(vol, cluster, &v) != 0) return PF_ERR_EIO;
    if (pf_is_eoc(vol, v)) {
        *next = PF_CLUSTER_EOC;
        return 0;
    }
    if (!pf_valid_cluster(vol, v)) {
        pf_set_error(PF_ERR_EIO);
        return PF_ERR_EIO;
    }
    *next = v;
    return 0;
}

int32_t pf_chain_walk(PF_VOLUME* vol, uint32_t first, uint32_t* count, uint32_t* last) {
    if (!pf_valid_cluster(vol, first)) {
        pf_set_error(PF_ERR_EIO);
        return PF_ERR_EIO;
    }
    // Brent's cycle search: the tortoise waits at the cluster reached after each power of
    // two steps, so a chain that comes back on itself meets it within two turns of its loop.
    uint32_t tortoise = first, c = first, n = 1, power = 1, steps = 1;
    for (;;) {
        uint32_t next;
        if (pf_next_cluster(vol, c, &next) != 0) return PF_ERR_EIO;
        if (next == PF_CLUSTER_EOC) break;
        c = next;
        if (c == tortoise || ++n > vol->num_clusters) {
            pf_set_error(PF_ERR_EIO);
            return PF_ERR_EIO;
        }
        if (steps == power) {
            tortoise = c;
            power <<= 1;
            steps = 0;
        }
        ++steps;
    }
    *count = n;
    *last = c;
    return 0;
}

int32_t pf_chain_walk_kept(PF_VOLUME* vol, uint32_t first, uint32_t* count, uint32_t* last) {
    for (const auto& seen : vol->walked_chains)
        if (seen.first_cluster == first && seen.generation == vol->fat_generation) {
            *count = seen.count;
            *last = seen.last;
            return 0;
        }
    if (pf_chain_walk(vol, first, count, last) != 0) return PF_ERR_EIO;
    auto& slot = vol->walked_chains[vol->walked_chain_next++ % 8];
    slot = {first, *count, *last, vol->fat_generation};
    return 0;
}

int32_t pf_chain_check(PF_VOLUME* vol, uint32_t first, bool contiguous, uint64_t size,
                       uint32_t* count, uint32_t* last) {
    uint64_t want = (size + pf_cluster_bytes(vol) - 1) >> vol->cluster_shift;
    *count = *last = 0;
    if (first == 0) return size == 0 ? 0 : PF_ERR_EIO;
    if (contiguous) {
        uint64_t n = want ? want : 1;
        if (!pf_valid_cluster(vol, first) || first + n - 1 > vol->num_clusters + 1) {
            pf_set_error(PF_ERR_EIO);
            return PF_ERR_EIO;
        }
        *count = uint32_t(n);
        *last = first + uint32_t(n) - 1;
        return 0;
    }
    return pf_chain_walk(vol, first, count, last);
}

int32_t pf_bitmap_set(PF_VOLUME* vol, uint32_t cluster, uint32_t count, bool used) {
    uint32_t base = pf_cluster_sector(vol, vol->bitmap_cluster);
    for (uint32_t c = cluster; c < cluster + count; ++c) {
        uint32_t bit = c - 2;
        uint32_t byte_off = bit / 8;
        uint8_t* page = pf_cache_get(vol, base + byte_off / PF_SECTOR_SIZE, PF_PAGE_FAT, false);
        if (!page) return PF_ERR_EIO;
        uint8_t& b = page[byte_off % PF_SECTOR_SIZE];
        if (used) b = uint8_t(b | 1u << (bit % 8));
        else b = uint8_t(b & ~(1u << (bit % 8)));
        pf_cache_mark_dirty(vol, page);
    }
    return 0;
}

namespace {

bool cluster_free_now(PF_VOLUME* vol, uint32_t c, int32_t* err) {
    *err = 0;
    if (vol->fs_type == PF_FMT_EXFAT) {
        uint32_t bit = c - 2;
        uint32_t byte_off = bit / 8;
        uint8_t* page = pf_cache_get(vol, pf_cluster_sector(vol, vol->bitmap_cluster) +
                                         byte_off / PF_SECTOR_SIZE, PF_PAGE_FAT, false);
        if (!page) {
            *err = PF_ERR_EIO;
            return false;
        }
        return !((page[byte_off % PF_SECTOR_SIZE] >> (bit % 8)) & 1);
    }
    uint32_t v;
    if (pf_fat_get(vol, c, &v) != 0) {
        *err = PF_ERR_EIO;
        return false;
    }
    return v == 0;
}

}  // namespace

int32_t pf_count_free(PF_VOLUME* vol) {
    // One pass over the FAT or the bitmap, sector by sector through the cache (which reads
    // them in windows of the FAT read size); whole free units are counted on the way.
    const bool track = units_tracked(vol);
    const uint32_t cpb = vol->clusters_per_block, base = vol->unit_base_cluster;
    const uint32_t bitmap = vol->fs_type == PF_FMT_EXFAT ? pf_cluster_sector(vol, vol->bitmap_cluster) : 0;
    uint32_t free = 0, blocks = 0, run = 0;
    const uint8_t* page = nullptr;
    uint32_t page_sector = 0;
    // A table or bitmap sector of zeros (most of a card's) says that every cluster it covers
    // is free: they are counted together, a whole unit at a time.
    static const uint8_t kZeros[PF_SECTOR_SIZE] = {};
    const uint32_t per_sector = vol->fs_type == PF_FMT_EXFAT   ? PF_SECTOR_SIZE * 8
                                : vol->fs_type == PF_FMT_FAT16 ? PF_SECTOR_SIZE / 2
                                                               : PF_SECTOR_SIZE / 4;
    for (uint32_t c = 2; c <= vol->num_clusters + 1; ++c) {
        if (vol->fs_type != PF_FMT_FAT12) {
            // The sector is taken at the first cluster it covers (as the lookup below takes it).
            const uint32_t index = vol->fs_type == PF_FMT_EXFAT ? c - 2 : c;
            if (index % per_sector == 0 || c == 2) {
                const uint32_t sector = (vol->fs_type == PF_FMT_EXFAT ? bitmap : vol->fat_start) + index / per_sector;
                page = pf_cache_get(vol, sector, PF_PAGE_FAT, false);
                if (!page) return PF_ERR_EIO;
                page_sector = sector;
                if (memcmp(page, kZeros, PF_SECTOR_SIZE) == 0) {
                    const uint32_t end = std::min<uint64_t>(uint64_t(c) - index % per_sector + per_sector,
                                                            uint64_t(vol->num_clusters) + 2);
                    free += end - c;
                    for (uint32_t x = std::max(c, base); track && x < end;) {
                        const uint32_t k = (x - base) % cpb;
                        if (k == 0 && end - x >= cpb) {   // a whole unit free
                            ++blocks;
                            run = cpb;
                            x += cpb;
                            continue;
                        }
                        if (k == 0) run = 0;
                        ++run;
                        if (k == cpb - 1 && run == cpb) ++blocks;
                        ++x;
                    }
                    c = end - 1;
                    continue;
                }
            }
        }
        bool is_free;
        if (vol->fs_type == PF_FMT_FAT12) {
            uint32_t v;
            if (pf_fat_get(vol, c, &v) != 0) return PF_ERR_EIO;
            is_free = v == 0;
        } else {
            uint64_t off = vol->fs_type == PF_FMT_EXFAT ? (c - 2) / 8 : entry_offset(vol, c);
            uint32_t sector = (vol->fs_type == PF_FMT_EXFAT ? bitmap : vol->fat_start) +
                              uint32_t(off / PF_SECTOR_SIZE);
            if (!page || sector != page_sector) {
                page = pf_cache_get(vol, sector, PF_PAGE_FAT, false);
                if (!page) return PF_ERR_EIO;
                page_sector = sector;
            }
            const uint8_t* p = page + off % PF_SECTOR_SIZE;
            switch (vol->fs_type) {
            case PF_FMT_FAT16: is_free = (p[0] | p[1]) == 0; break;
            case PF_FMT_FAT32: is_free = (ByteOrder_ReadLE32(p) & 0x0FFFFFFF) == 0; break;
            default: is_free = !((*p >> ((c - 2) % 8)) & 1); break;
            }
        }
        free += is_free;
        if (track && c >= base) {
            uint32_t k = (c - base) % cpb;
            if (k == 0) run = 0;
            run += is_free;
            if (k == cpb - 1 && run == cpb) ++blocks;
        }
    }
    vol->free.free_clusters = free;
    vol->free.free_blocks = track ? blocks : free;
    vol->free.valid = 1;
    vol->free_from_fsinfo = 0;
    return 0;
}

void pf_note_change(PF_VOLUME* vol) {
    if (vol->changed) return;
    vol->changed = 1;
    // The volume is marked in use on the medium before the first change of it is written
    // (the change that called here waits in the cache, or went to clusters nothing reaches
    // yet): FAT32's FSInfo count "unknown", the dirty bit of FAT12/16's boot sector, exFAT's
    // VolumeDirty. A mount that finds the mark
    // knows that the volume may be half-changed.
    if (vol->fs_type == PF_FMT_FAT32 && !vol->fsinfo_unknown) {
        vol->fsinfo_unknown = 1;
        pf_write_fsinfo(vol, false);
    }
    if (vol->fs_type != PF_FMT_FAT32 && !vol->exfat_dirty_set) {
        vol->exfat_dirty_set = 1;
        if (vol->fs_type == PF_FMT_EXFAT) pf_set_exfat_dirty(vol, true);
        else pf_set_fat16_dirty(vol, true);
    }
}

namespace {

// Length of the free run starting at c, up to `limit` clusters.
int32_t free_run(PF_VOLUME* vol, uint32_t c, uint32_t limit, uint32_t* len) {
    uint32_t n = 0;
    int32_t err = 0;
    while (n < limit && c + n <= vol->num_clusters + 1 && cluster_free_now(vol, c + n, &err)) ++n;
    *len = n;
    return err;
}

int32_t take_run(PF_VOLUME* vol, uint32_t prev, uint32_t first, uint32_t count) {
    bool track = units_tracked(vol) && vol->free.valid;
    uint32_t u0 = 0, u1 = 0;
    uint32_t whole_before = 0;
    if (track) {
        u0 = first >= vol->unit_base_cluster ? unit_of(vol, first) : 0;
        u1 = unit_of(vol, first + count - 1);
        for (uint32_t u = u0; u <= u1; ++u) {
            bool f;
            if (unit_free(vol, u, &f) != 0) return PF_ERR_EIO;
            whole_before += f;
        }
    }
    // A link reaches the medium only after the entry it points to: the run is linked from
    // its end back to its start, a FAT sector it leaves is written before the sector that
    // links into it, and the link from the chain's old end comes last. A power cut then
    // leaves at most a chain longer than its entry's size (or lost clusters), never a link
    // into a cluster the FAT on the card still calls free. (A card that refuses these
    // writes keeps the sectors dirty for a later flush; the allocation itself goes on.)
    for (uint32_t i = count; i-- > 0;) {
        uint32_t c = first + i;
        if (i + 1 < count && fat_sector(vol, c) != fat_sector(vol, c + 1))
            (void)pf_cache_write_fat_now(vol, fat_sector(vol, c + 1));
        if (pf_fat_set(vol, c, i + 1 < count ? c + 1 : PF_CLUSTER_EOC) != 0) return PF_ERR_EIO;
    }
    if (vol->fs_type == PF_FMT_EXFAT && pf_bitmap_set(vol, first, count, true) != 0)
        return PF_ERR_EIO;
    if (prev && fat_sector(vol, prev) != fat_sector(vol, first))
        (void)pf_cache_write_fat_now(vol, fat_sector(vol, first));
    if (prev && pf_fat_set(vol, prev, first) != 0) return PF_ERR_EIO;
    if (vol->free.valid && vol->free.free_clusters < count) {
        vol->free.valid = 0;   // a count taken from FSInfo was wrong: count again when asked
    } else if (vol->free.valid) {
        vol->free.free_clusters -= count;
        if (track) vol->free.free_blocks -= whole_before;
        else vol->free.free_blocks = vol->free.free_clusters;
    }
    vol->alloc_hint = first + count;
    if (vol->alloc_hint > vol->num_clusters + 1) vol->alloc_hint = 2;
    return 0;
}

}  // namespace

int32_t pf_alloc_run(PF_VOLUME* vol, uint32_t prev, uint32_t wanted, bool contiguous,
                     uint32_t* first, uint32_t* got) {
    *first = 0;
    *got = 0;
    if (wanted == 0) return 0;
    if (vol->free.valid && vol->free.free_clusters == 0 && !vol->free_from_fsinfo) {
        pf_set_error(PF_ERR_ENOSPC);
        return PF_ERR_ENOSPC;
    }
    uint32_t len;
    // Grow in place first.
    if (prev && prev + 1 <= vol->num_clusters + 1) {
        if (free_run(vol, prev + 1, wanted, &len) != 0) return PF_ERR_EIO;
        if (len && (!contiguous || len == wanted)) {
            if (take_run(vol, prev, prev + 1, len) != 0) return PF_ERR_EIO;
            *first = prev + 1;
            *got = len;
            return 0;
        }
    }
    // Whole units through the embedder's search (FAT32 with unit allocation).
    if (vol->fs_type == PF_FMT_FAT32 && (vol->cfg.volume_config & PF_VOLCFG_UNIT_ALLOC) &&
        units_tracked(vol) && g_pf.port.free_unit_search) {
        uint32_t cpb = vol->clusters_per_block;
        uint32_t want_units = (wanted + cpb - 1) / cpb * cpb;
        uint32_t f = 0, l = 0;
        for (int pass = 0; pass < 2; ++pass) {
            uint32_t from = pass == 0 ? vol->alloc_hint : 2;
            if (from < 2) from = 2;
            if (g_pf.port.free_unit_search(vol, from, vol->num_clusters + 1, want_units, 3, &f,
                                           &l) == 0 &&
                f != 0xFFFFFFFFu && l >= f && l - f + 1 >= cpb && pf_valid_cluster(vol, f)) {
                uint32_t n = l - f + 1 < wanted ? l - f + 1 : wanted;
                if (!contiguous || n == wanted) {
                    if (take_run(vol, prev, f, n) != 0) return PF_ERR_EIO;
                    *first = f;
                    *got = n;
                    return 0;
                }
            }
        }
    }
    // First fit from the hint, wrapping once; contiguous requests look for a whole run
    // before they settle for the first free run.
    for (int strict = contiguous ? 1 : 0; strict >= 0; --strict) {
        uint32_t start = vol->alloc_hint >= 2 && vol->alloc_hint <= vol->num_clusters + 1
                       ? vol->alloc_hint : 2;
        uint32_t c = start;
        for (uint32_t scanned = 0; scanned < vol->num_clusters;) {
            int32_t err;
            if (cluster_free_now(vol, c, &err)) {
                if (free_run(vol, c, wanted, &len) != 0) return PF_ERR_EIO;
                if (!strict || len == wanted) {
                    if (take_run(vol, prev, c, len) != 0) return PF_ERR_EIO;
                    *first = c;
                    *got = len;
                    return 0;
                }
                scanned += len;
                c += len;
            } else {
                if (err) return err;
                ++scanned;
                ++c;
            }
            if (c > vol->num_clusters + 1) c = 2;
        }
    }
    if (vol->free.valid) {
        vol->free.free_clusters = 0;
        vol->free.free_blocks = 0;
        vol->free_from_fsinfo = 0;
    }
    pf_set_error(PF_ERR_ENOSPC);
    return PF_ERR_ENOSPC;
}

uint32_t pf_entry_clusters(const PF_VOLUME* vol, const PF_DIR_ENT* ent) {
    if ((ent->attr & ATTR_DIR) && vol->fs_type != PF_FMT_EXFAT) return 0;
    uint64_t n = (ent->size + pf_cluster_bytes(vol) - 1) >> vol->cluster_shift;
    return n == 0 ? 1 : n > vol->num_clusters ? vol->num_clusters : uint32_t(n);
}

int32_t pf_free_chain(PF_VOLUME* vol, uint32_t first, bool contiguous, uint64_t size,
                      uint32_t limit) {
    if (first == 0) return 0;
    bool track = units_tracked(vol) && vol->free.valid;
    uint32_t freed = 0;
    uint32_t blocks_freed = 0;
    // A unit that holds a cluster of the chain was not wholly free before; it is counted
    // when the walk leaves it wholly free. A unit left free holds no later chain cluster,
    // so no unit is counted twice.
    auto leave_unit = [&](uint32_t c) -> int32_t {
        if (!track || c < vol->unit_base_cluster) return 0;
        bool f;
        if (unit_free(vol, unit_of(vol, c), &f) != 0) return PF_ERR_EIO;
        blocks_freed += f;
        return 0;
    };
    if (contiguous) {
        uint64_t n = (size + pf_cluster_bytes(vol) - 1) >> vol->cluster_shift;
        if (n == 0) n = 1;
        if (!pf_valid_cluster(vol, first) || first + n - 1 > vol->num_clusters + 1) {
            pf_set_error(PF_ERR_EIO);
            return PF_ERR_EIO;
        }
        if (pf_bitmap_set(vol, first, uint32_t(n), false) != 0) return PF_ERR_EIO;
        freed = uint32_t(n);
        for (uint32_t c = first; c < first + freed; ++c)
            if (c + 1 == first + freed || (c + 1 - vol->unit_base_cluster) %
                                              vol->clusters_per_block == 0)
                if (leave_unit(c) != 0) return PF_ERR_EIO;
    } else {
        uint32_t c = first;
        while (c != PF_CLUSTER_EOC) {
            if (freed > vol->num_clusters) {
                pf_set_error(PF_ERR_EIO);
                return PF_ERR_EIO;
            }
            uint32_t next;
            if (pf_next_cluster(vol, c, &next) != 0) return PF_ERR_EIO;
            if (pf_fat_set(vol, c, 0) != 0) return PF_ERR_EIO;
            if (vol->fs_type == PF_FMT_EXFAT && pf_bitmap_set(vol, c, 1, false) != 0)
                return PF_ERR_EIO;
            ++freed;
            if (limit && freed == limit) next = PF_CLUSTER_EOC;   // the rest is not this entry's
            if (track && (next == PF_CLUSTER_EOC || next < vol->unit_base_cluster ||
                          c < vol->unit_base_cluster || unit_of(vol, next) != unit_of(vol, c)))
                if (leave_unit(c) != 0) return PF_ERR_EIO;
            c = next;
        }
    }
    if (vol->free.valid && uint64_t(vol->free.free_clusters) + freed > vol->num_clusters) {
        vol->free.valid = 0;   // a count taken from FSInfo was wrong: count again when asked
    } else if (vol->free.valid) {
        vol->free.free_clusters += freed;
        if (track) vol->free.free_blocks += blocks_freed;
        else if (!units_tracked(vol)) vol->free.free_blocks = vol->free.free_clusters;
    }
    return 0;
}

int32_t pf_write_contiguous_chain(PF_VOLUME* vol, uint32_t first, uint32_t clusters) {
    for (uint32_t i = 0; i < clusters; ++i)
        if (pf_fat_set(vol, first + i, i + 1 < clusters ? first + i + 1 : PF_CLUSTER_EOC) != 0)
            return PF_ERR_EIO;
    return 0;
}
