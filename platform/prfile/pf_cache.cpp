// Per-drive sector cache in the caller's areas: a FAT pool (FAT and exFAT bitmap sectors)
// and a data pool (directory sectors and partial file sectors), write-back, least recently
// used first out. Dirty FAT-type pages always reach the medium before dirty data pages, so
// a directory entry never points at a chain the FAT does not hold yet.
#include <cstring>

#include "platform/prfile/pf_disk.h"
#include "platform/prfile/pf_internal.h"

namespace {

// kFree has to stay 0: pf_cache_init clears the page records with memset and relies on that to
// make them free.
enum : uint8_t { kFree = 0, kClean = 1, kDirty = 2 };

bool in_fat(const PF_VOLUME* vol, uint32_t sector) {
    return sector >= vol->fat_start && sector < vol->fat_start + vol->fat_size;
}

// Writes one page to its own sector (`primary`), to the further FAT copies (`mirrors`), or both.
// The state is left alone, so the caller marks the page clean once all its writes have succeeded.
int32_t write_page(PF_VOLUME* vol, uint32_t i, bool primary, bool mirrors) {
    PF_CACHE_PAGE& pg = vol->pages[i];
    const uint8_t* data = vol->buffers[i].b;
    if (primary && pf_raw_write(vol, data, pg.sector, 1) != 0) return PF_ERR_EIO;
    if (mirrors && pg.kind == PF_PAGE_FAT && in_fat(vol, pg.sector) &&
        vol->fs_type != PF_FMT_EXFAT) {
        // Cached FAT sectors are numbered in the first copy. With fat_start 32 and fat_size 100,
        // sector 40 is repeated at 140 for k = 1.
        for (uint32_t k = 1; k < vol->num_fats; ++k)
            if (pf_raw_write(vol, data, pg.sector + k * vol->fat_size, 1) != 0) return PF_ERR_EIO;
    }
    return 0;
}

// Both pools share one page array: the FAT pages come first, the data pages follow up to pool_end.
uint32_t pool_begin(const PF_VOLUME* vol, PfPageKind kind) {
    return kind == PF_PAGE_FAT ? 0 : vol->num_fat_pages;
}

int32_t flush_data_kind(PF_VOLUME* vol, uint8_t kind) {
    for (uint32_t i = vol->num_fat_pages; i < vol->num_fat_pages + vol->num_data_pages; ++i) {
        if (vol->pages[i].state != kDirty || vol->pages[i].kind != kind) continue;
        if (write_page(vol, i, true, false) != 0) return PF_ERR_EIO;
        vol->pages[i].state = kClean;
    }
    return 0;
}
uint32_t pool_end(const PF_VOLUME* vol, PfPageKind kind) {
    return kind == PF_PAGE_FAT ? vol->num_fat_pages : vol->num_fat_pages + vol->num_data_pages;
}

// Sectors from `sector` on that a FAT read window may take: up to the end of the FAT or of
// the exFAT bitmap the sector lies in.
uint32_t window_room(const PF_VOLUME* vol, uint32_t sector) {
    if (in_fat(vol, sector)) return vol->fat_start + vol->fat_size - sector;
    if (vol->fs_type == PF_FMT_EXFAT && vol->bitmap_cluster) {
        uint32_t first = pf_cluster_sector(vol, vol->bitmap_cluster);
        uint32_t count = uint32_t((vol->bitmap_size + PF_SECTOR_SIZE - 1) / PF_SECTOR_SIZE);
        // With a bitmap of 5 sectors from sector 200 on, sector 203 leaves room for 2.
        if (sector >= first && sector - first < count) return first + count - sector;
    }
    return 0;
}

// Reads a window of FAT (or bitmap) sectors, from `sector` on, in one transfer into a run
// of pages of the FAT pool, taken in turn; dirty pages of the run are written back first.
// Sectors cached elsewhere keep that page. *page stays null when no window fits.
int32_t load_window(PF_VOLUME* vol, uint32_t sector, uint8_t** page) {
    *page = nullptr;
    uint32_t n = vol->fat_window;
    // At most half the pool is taken, so one load leaves the other pages cached. A window of 16
    // with 20 FAT pages shrinks to 10.
    if (n > vol->num_fat_pages / 2) n = vol->num_fat_pages / 2;
    uint32_t room = window_room(vol, sector);
    if (n > room) n = room;
    // This test must come before the subtraction below, which would wrap around for a sector past
    // the volume.
    if (sector >= vol->num_sectors) return 0;
    if (uint64_t(sector) + n > vol->num_sectors) n = vol->num_sectors - sector;
    // A single sector is left to the caller's one-page path. Up to here no page has been touched,
    // so the victim the caller chose still holds.
    if (n < 2) return 0;
    uint32_t base = vol->window_next;
    // The transfer needs neighbouring buffers, so a run that would pass the end of the pool starts
    // again at page 0.
    if (base + n > vol->num_fat_pages) base = 0;
    vol->window_next = base + n;
    for (uint32_t i = base; i < base + n; ++i) {
        if (vol->pages[i].state == kDirty && write_page(vol, i, true, true) != 0) return PF_ERR_EIO;
        // Freed before the read overwrites the buffers: if the read fails, no page still claims
        // its former sector.
        vol->pages[i].state = kFree;
    }
    if (pf_raw_read(vol, vol->buffers[base].b, sector, n) != 0) return PF_ERR_EIO;
    for (uint32_t k = 0; k < n; ++k) {
        // The other page may be dirty and so newer than what was just read. The page of this run
        // then stays free, which keeps a sector from being cached twice.
        bool elsewhere = false;
        for (uint32_t i = 0; i < vol->num_fat_pages && !elsewhere; ++i)
            elsewhere = (i < base || i >= base + n) && vol->pages[i].state != kFree &&
                        vol->pages[i].sector == sector + k;
        if (elsewhere) continue;   // k > 0 only: the caller missed `sector` itself
        PF_CACHE_PAGE& pg = vol->pages[base + k];
        pg.sector = sector + k;
        pg.kind = PF_PAGE_FAT;
        pg.state = kClean;
        pg.stamp = ++vol->stamp;
    }
    // A sequential reader now hits this page and then the one after it without a scan of the pool.
    vol->last_page[0] = base;
    *page = vol->buffers[base].b;
    return 0;
}

}  // namespace

int32_t pf_raw_read(PF_VOLUME* vol, uint8_t* buf, uint32_t sector, uint32_t count) {
    if (count == 0) return 0;
    // The sum is taken in 64 bits so that a large sector number cannot wrap past the check. A
    // range error does not set io_failed; a failed or short transfer does.
    if (uint64_t(sector) + count > vol->num_sectors) {
        pf_set_error(PF_ERR_EIO);
        return PF_ERR_EIO;
    }
    PDM_DISK* disk = vol->disk;
    uint32_t done = 0;
    if (disk->tbl.p_func->physical_read(disk, buf, vol->part_start + sector, count, &done) != 0 ||
        done != count) {
        vol->io_failed = 1;
        pf_set_error(PF_ERR_EIO);
        return PF_ERR_EIO;
    }
    return 0;
}

int32_t pf_raw_write(PF_VOLUME* vol, const uint8_t* buf, uint32_t sector, uint32_t count) {
    if (count == 0) return 0;
    // An empty write has already succeeded above, even on a write-protected volume.
    if (vol->write_protected) {
        pf_set_error(PF_ERR_EACCES);
        return PF_ERR_EACCES;
    }
    if (uint64_t(sector) + count > vol->num_sectors) {
        pf_set_error(PF_ERR_EIO);
        return PF_ERR_EIO;
    }
    PDM_DISK* disk = vol->disk;
    uint32_t done = 0;
    if (disk->tbl.p_func->physical_write(disk, buf, vol->part_start + sector, count, &done) != 0 ||
        done != count) {
        vol->io_failed = 1;
        pf_set_error(PF_ERR_EIO);
        return PF_ERR_EIO;
    }
    vol->clean_mark_failed = 0;  // the medium takes writes again
    return 0;
}

void pf_cache_init(PF_VOLUME* vol) {
    PF_CACHE_SETTING* cs = vol->drv_tbl ? vol->drv_tbl->cache : nullptr;
    vol->pages = cs ? cs->pages : nullptr;
    vol->buffers = cs ? cs->buffers : nullptr;
    vol->num_fat_pages = cs ? cs->num_fat_pages : 0;
    vol->num_data_pages = cs ? cs->num_data_pages : 0;
    // A window of 1 turns windowed reads off, since load_window wants at least 2 sectors.
    vol->fat_window = cs && cs->num_fat_buff_size ? cs->num_fat_buff_size : 1;
    for (uint32_t i = 0; i < vol->num_fat_pages + vol->num_data_pages; ++i)
        memset(&vol->pages[i], 0, sizeof(PF_CACHE_PAGE));
    vol->stamp = 0;
}

// Drops dirty pages without writing them; changes that are to be kept must be flushed first.
void pf_cache_invalidate(PF_VOLUME* vol) {
    for (uint32_t i = 0; i < vol->num_fat_pages + vol->num_data_pages; ++i)
        vol->pages[i].state = kFree;
}

// Dirty pages i, i + 1, ... that hold consecutive sectors: their buffers follow each other
// too, so they go to the medium in one transfer.
uint32_t dirty_run(const PF_VOLUME* vol, uint32_t i, uint32_t end) {
    // Page i is counted unseen, so the caller must pass a dirty one. Dirty pages of one kind with
    // sectors 40, 41, 42, 50 give a run of 3.
    uint32_t n = 1;
    while (i + n < end && vol->pages[i + n].state == kDirty &&
           vol->pages[i + n].kind == vol->pages[i].kind &&
           vol->pages[i + n].sector == vol->pages[i].sector + n)
        ++n;
    return n;
}

// Works in two passes: the first writes every dirty page to its own sector, the second writes the
// FAT copies. Pages stay dirty through the first pass because the second finds its work by that
// state, and after a failure those not yet finished are written again by the next flush.
int32_t pf_cache_flush_fat(PF_VOLUME* vol) {
    bool any = false;
    for (uint32_t i = 0; i < vol->num_fat_pages;) {
        if (vol->pages[i].state != kDirty) {
            ++i;
            continue;
        }
        any = true;
        uint32_t n = dirty_run(vol, i, vol->num_fat_pages);
        if (pf_raw_write(vol, vol->buffers[i].b, vol->pages[i].sector, n) != 0) return PF_ERR_EIO;
        i += n;
    }
    if (!any) return 0;
    for (uint32_t i = 0; i < vol->num_fat_pages;) {
        if (vol->pages[i].state != kDirty) {
            ++i;
            continue;
        }
        uint32_t n = dirty_run(vol, i, vol->num_fat_pages);
        const PF_CACHE_PAGE& pg = vol->pages[i];
        if (pg.kind == PF_PAGE_FAT && in_fat(vol, pg.sector) && vol->fs_type != PF_FMT_EXFAT &&
            pg.sector + n <= vol->fat_start + vol->fat_size) {
            for (uint32_t k = 1; k < vol->num_fats; ++k)
                if (pf_raw_write(vol, vol->buffers[i].b, pg.sector + k * vol->fat_size, n) != 0)
                    return PF_ERR_EIO;
        } else {
            // Taken for exFAT, for sectors outside the first FAT and for a run that crosses its
            // end. write_page decides page by page whether there are copies to write; a bitmap
            // page needs none and just becomes clean.
            for (uint32_t j = i; j < i + n; ++j)
                if (write_page(vol, j, false, true) != 0) return PF_ERR_EIO;
        }
        for (uint32_t j = i; j < i + n; ++j) vol->pages[j].state = kClean;
        i += n;
    }
    return 0;
}

// Brings one sector and its FAT copies to the medium ahead of the other dirty pages. A sector that
// is not cached or not dirty counts as success.
int32_t pf_cache_write_fat_now(PF_VOLUME* vol, uint32_t sector) {
    for (uint32_t i = 0; i < vol->num_fat_pages; ++i) {
        PF_CACHE_PAGE& pg = vol->pages[i];
        if (pg.state != kDirty || pg.sector != sector) continue;
        if (write_page(vol, i, true, true) != 0) return PF_ERR_EIO;
        pg.state = kClean;
        return 0;
    }
    return 0;
}

bool pf_cache_any_dirty(const PF_VOLUME* vol) {
    for (uint32_t i = 0; i < vol->num_fat_pages + vol->num_data_pages; ++i)
        if (vol->pages[i].state == kDirty) return true;
    return false;
}

int32_t pf_cache_flush(PF_VOLUME* vol) {
    // File contents go first, then the FAT that links their clusters, then the directory sectors
    // that refer to the chains. A failure stops the sequence, so later stages do not get ahead of
    // earlier ones.
    if (flush_data_kind(vol, PF_PAGE_FILE) != 0) return PF_ERR_EIO;
    if (pf_cache_flush_fat(vol) != 0) return PF_ERR_EIO;
    return flush_data_kind(vol, PF_PAGE_DATA);
}

// Returns the cached sector, loading it on a miss, or null after an error. The pointer holds until
// a later call reuses the page, and changes made through it must be followed by
// pf_cache_mark_dirty or they are lost on eviction.
uint8_t* pf_cache_get(PF_VOLUME* vol, uint32_t sector, PfPageKind kind, bool for_overwrite) {
    uint32_t b = pool_begin(vol, kind), e = pool_end(vol, kind);
    if (b == e) {
        pf_set_error(PF_ERR_EIO);
        return nullptr;
    }
    uint32_t& last = vol->last_page[kind == PF_PAGE_FAT ? 0 : 1];
    // The page last used, or the one after it (sequential reads of a window).
    for (uint32_t i = last; i <= last + 1; ++i) {
        // `last` is a mere hint and `last` + 1 may lie beyond the pool, hence the range check
        // before the page is looked at.
        if (i >= b && i < e && vol->pages[i].state != kFree && vol->pages[i].sector == sector) {
            vol->pages[i].stamp = ++vol->stamp;
            // The page takes the kind of the latest request, which decides the stage of
            // pf_cache_flush that writes it.
            vol->pages[i].kind = kind;
            last = i;
            return vol->buffers[i].b;
        }
    }
    uint32_t victim = b;
    uint32_t best = UINT32_MAX;   // stamp of the victim; 0 once a free page is found
    for (uint32_t i = b; i < e; ++i) {
        PF_CACHE_PAGE& pg = vol->pages[i];
        if (pg.state != kFree && pg.sector == sector) {
            pg.stamp = ++vol->stamp;
            pg.kind = kind;
            last = i;
            return vol->buffers[i].b;
        }
        if (pg.state == kFree) {
            // Stamps in use start at 1, so with `best` at 0 no used page can displace the first
            // free one. The scan still goes on, as the sector may be cached further along.
            if (best != 0) {
                best = 0;
                victim = i;
            }
        } else if (pg.stamp < best) {
            best = pg.stamp;
            victim = i;
        }
    }
    // A page about to be overwritten needs no old contents, so no window is read for it.
    if (kind == PF_PAGE_FAT && !for_overwrite) {
        uint8_t* page;
        if (load_window(vol, sector, &page) != 0) return nullptr;
        if (page) return page;
    }
    PF_CACHE_PAGE& pg = vol->pages[victim];
    if (pg.state == kDirty) {
        // A data page may describe clusters whose links sit in dirty FAT pages.
        if (pg.kind == PF_PAGE_DATA && pf_cache_flush_fat(vol) != 0) return nullptr;
        if (write_page(vol, victim, true, true) != 0) return nullptr;
        pg.state = kClean;
    }
    // Stays free until the new contents are in, so a failed read does not leave the old sector
    // number on a changed buffer.
    pg.state = kFree;
    if (for_overwrite) {
        memset(vol->buffers[victim].b, 0, PF_SECTOR_SIZE);
    } else if (pf_raw_read(vol, vol->buffers[victim].b, sector, 1) != 0) {
        return nullptr;
    }
    pg.sector = sector;
    pg.kind = kind;
    // Clean even when only zero-filled for an overwrite: the caller fills the page and marks it
    // dirty.
    pg.state = kClean;
    pg.stamp = ++vol->stamp;
    last = victim;
    return vol->buffers[victim].b;
}

void pf_cache_mark_dirty(PF_VOLUME* vol, uint8_t* page) {
    // The page number comes from the distance to the first buffer, so `page` must point into this
    // volume's buffer array.
    uint32_t i = uint32_t((page - vol->buffers[0].b) / PF_SECTOR_SIZE);
    vol->pages[i].state = kDirty;
    pf_note_change(vol);
}

int32_t pf_read_sectors(PF_VOLUME* vol, uint8_t* buf, uint32_t sector, uint32_t count) {
    if (pf_raw_read(vol, buf, sector, count) != 0) return PF_ERR_EIO;
    // Dirty pages are newer than the medium and are laid over the result. For 8 sectors from 100
    // on, a dirty page of sector 103 replaces the fourth.
    for (uint32_t i = 0; i < vol->num_fat_pages + vol->num_data_pages; ++i) {
        PF_CACHE_PAGE& pg = vol->pages[i];
        if (pg.state == kDirty && pg.sector >= sector && pg.sector - sector < count)
            memcpy(buf + size_t(pg.sector - sector) * PF_SECTOR_SIZE, vol->buffers[i].b,
                   PF_SECTOR_SIZE);
    }
    return 0;
}

int32_t pf_write_sectors(PF_VOLUME* vol, const uint8_t* buf, uint32_t sector, uint32_t count) {
    if (pf_raw_write(vol, buf, sector, count) != 0) return PF_ERR_EIO;
    for (uint32_t i = 0; i < vol->num_fat_pages + vol->num_data_pages; ++i) {
        PF_CACHE_PAGE& pg = vol->pages[i];
        if (pg.state != kFree && pg.sector >= sector && pg.sector - sector < count) {
            memcpy(vol->buffers[i].b, buf + size_t(pg.sector - sector) * PF_SECTOR_SIZE,
                   PF_SECTOR_SIZE);
            // The page now equals the medium. Left dirty, it would be written a second time; left
            // unchanged, it would serve old contents.
            pg.state = kClean;
        }
    }
    pf_note_change(vol);
    return 0;
}

// Looks without renewing the stamp, so a page found here is no less likely to be evicted.
uint8_t* pf_fatcache_page(PF_VOLUME* vol, uint32_t sector) {
    for (uint32_t i = 0; i < vol->num_fat_pages; ++i)
        if (vol->pages[i].state != kFree && vol->pages[i].sector == sector)
            return vol->buffers[i].b;
    return nullptr;
}

const uint8_t* pf_fatcache_lookup(PF_VOLUME* vol, uint32_t sector) { return pf_fatcache_page(vol, sector); }

// Leaves the FAT pool without dirty pages, so inserts that follow can reuse pages without writing
// back.
int32_t pf_fatcache_prepare(PF_VOLUME* vol) { return pf_cache_flush_fat(vol); }

int32_t pf_fatcache_insert(PF_VOLUME* vol, uint32_t sector, const uint8_t* data) {
    // A cached page wins over `data`, since it may hold changes not yet written.
    if (pf_fatcache_lookup(vol, sector)) return 0;
    uint8_t* page = pf_cache_get(vol, sector, PF_PAGE_FAT, true);
    if (!page) return PF_ERR_EIO;
    // The page stays clean, so `data` must match the medium: a difference would not be written
    // back.
    memcpy(page, data, PF_SECTOR_SIZE);
    return 0;
}
