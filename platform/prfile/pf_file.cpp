// Files: open modes, shared descriptors, cluster lookup with sampled link lists, reads and
// writes (whole sectors straight to the device, partial sectors through the cache), seek,
// sync and status.
#include <cstring>

#include "platform/prfile/pf_internal.h"
#include "platform/sys/sys.h"

namespace {

// Carries out file access on mounted volumes. Handles opened on the same directory entry share one
// descriptor, which holds the entry copy, the chain's length and tail and the sampled links; a
// handle keeps its own position, mode, error and last located cluster. A transfer turns the
// position into a cluster index, locates that cluster from the nearest known point, and moves a
// run of adjacent clusters. A write grows the chain first, moves the data, then raises the sizes;
// the entry goes out at a flush or close. pf_find_open, pf_flush_sfd, pf_close_all and
// pf_open_entry take no lock themselves.
enum : uint32_t { kRead = 1, kWrite = 2, kAppend = 4, kContig = 8, kTrunc = 16, kCreate = 32 };

// Accepts an optional 'c', one of r, w or a, an optional '+', an optional 'b', in that order:
// "cw+b" parses, "rb+" is refused because 'b' has to come last. *bits is left alone on failure.
bool parse_mode(const char* mode, uint32_t* bits) {
    if (!mode) return false;
    uint32_t b = 0;
    const char* m = mode;
    if (*m == 'c') {
        b |= kContig;
        ++m;
    }
    switch (*m) {
    case 'r': b |= kRead; break;
    case 'w': b |= kWrite | kTrunc | kCreate; break;
    case 'a': b |= kWrite | kAppend | kCreate; break;
    default: return false;
    }
    ++m;
    if (*m == '+') {
        // "r+" gains writing here but neither kTrunc nor kCreate, so the file has to exist and
        // keeps its contents.
        b |= kRead | kWrite;
        ++m;
    }
    if (*m == 'b') ++m;
    if (*m) return false;
    *bits = b;
    return true;
}

// Position of the slot that identifies an entry (the short entry on FAT, the 0x85 entry on
// exFAT).
void main_slot(const PF_VOLUME* vol, const PF_ENT_LOC& loc, uint32_t* sector, uint32_t* off) {
    // On FAT the short entry is the last of the set's 32-byte slots, on exFAT the 0x85 entry is
    // the first. With 512-byte sectors, a FAT set of 3 slots at offset 448 gives 448 + 64 = 512,
    // which is offset 0 of the set's second sector.
    uint32_t pos = loc.offset + (vol->fs_type == PF_FMT_EXFAT ? 0 : (loc.slots - 1) * 32u);
    *sector = loc.sector[pos / PF_SECTOR_SIZE];
    *off = pos % PF_SECTOR_SIZE;
}

// Reserves nothing: the slot stays free until pf_open_entry sets in_use as its last step, so an
// open that fails midway has no handle to give back.
PF_FILE* free_file() {
    for (uint32_t i = 0; i < g_pf.num_files; ++i)
        if (!g_pf.files[i].in_use) return &g_pf.files[i];
    return nullptr;
}

// A descriptor with open_count 0 is free. As with handles, finding one does not claim it;
// pf_open_entry does that by raising the count.
PF_SFD* free_sfd() {
    for (PF_SFD& s : g_pf.area->sfds)
        if (!s.open_count) return &s;
    return nullptr;
}

// The pointer is checked against the table's bounds before it is followed, so a null or foreign
// pointer is never read. A handle whose volume is no longer mounted fails too.
bool file_ok(PF_FILE* f) {
    if (!f || !g_pf.files || f < g_pf.files || f >= g_pf.files + g_pf.num_files || !f->in_use ||
        !f->sfd || !f->sfd->vol || !f->sfd->vol->mounted)
        return false;
    // A failure left by an earlier operation must not count against the one that starts now.
    f->sfd->vol->io_failed = 0;
    return true;
}

// Stores a cluster only if it belongs in the next unfilled slot, so the list has no gaps and slot
// s holds the cluster of index s * step. With interval 3 the step is 4: indexes 0, 4 and 8 go to
// slots 0, 1 and 2, and index 8 is ignored while slot 1 is empty.
void record_sample(PF_SFD* sfd, uint32_t index, uint32_t cluster) {
    PF_CLST_FILE& l = sfd->link;
    if (!l.buffer || l.max_count == 0) return;
    uint32_t step = uint32_t(l.interval) + 1;
    if (index % step) return;
    uint32_t slot = index / step;
    if (slot == sfd->link_filled && slot < l.max_count) {
        l.buffer[slot] = cluster;
        ++sfd->link_filled;
    }
}

// Cluster number of cluster index `index` of the file.
int32_t locate(PF_FILE* f, uint32_t index, uint32_t* cluster) {
    // FAT links lead forward only, so the walk starts from the furthest known point not past
    // `index`: the first cluster, the handle's last cluster, the chain's end or a sample.
    PF_SFD* sfd = f->sfd;
    PF_VOLUME* vol = sfd->vol;
    const PF_DIR_ENT& ent = sfd->ent;
    if (ent.first_cluster == 0) return PF_ERR_EIO;
    if (ent.no_fat_chain) {
        uint64_t c = uint64_t(ent.first_cluster) + index;
        // Cluster numbers start at 2, which makes num_clusters + 1 the highest valid one. The sum
        // is 64 bits wide so that it cannot wrap past this test.
        if (c > vol->num_clusters + 1) return PF_ERR_EIO;
        *cluster = uint32_t(c);
        return 0;
    }
    uint32_t i = 0, c = ent.first_cluster;
    // A cur_cluster of 0 means nothing has been located yet. After a seek backwards the cached
    // point lies past `index` and cannot be used.
    if (f->cur_cluster && f->cur_index <= index) {
        i = f->cur_index;
        c = f->cur_cluster;
    }
    // The chain's end is a short cut, unless it would skip samples the list still lacks.
    const uint32_t step = uint32_t(sfd->link.interval) + 1;
    // True while the list has room and its next sample lies inside the known chain. With step 4,
    // two samples stored and last_index 20, the next one is index 8, so the walk has to pass
    // through it.
    const bool filling = sfd->link.buffer && sfd->link_filled < sfd->link.max_count &&
                         uint64_t(sfd->link_filled) * step <= sfd->last_index;
    if (sfd->last_cluster && !filling && sfd->last_index <= index && sfd->last_index >= i) {
        i = sfd->last_index;
        c = sfd->last_cluster;
    }
    if (sfd->link.buffer && sfd->link_filled) {
        uint32_t slot = index / step;
        // Past the stored samples the last one is the best start. With step 4, three samples and
        // index 14, slot 3 becomes slot 2 and the walk starts at index 8, following 6 links
        // instead of 14.
        if (slot >= sfd->link_filled) slot = sfd->link_filled - 1;
        if (slot * step > i) {
            i = slot * step;
            c = sfd->link.buffer[slot];
        }
    }
    // The starting point is offered as well: without it a walk from the first cluster would not
    // fill slot 0, and the samples after it would be turned away.
    record_sample(sfd, i, c);
    while (i < index) {
        uint32_t next;
        if (pf_next_cluster(vol, c, &next) != 0) return PF_ERR_EIO;
        // The chain ended before `index`, so it is shorter than the caller's position calls for.
        if (next == PF_CLUSTER_EOC) {
            pf_set_error(PF_ERR_EIO);
            return PF_ERR_EIO;
        }
        c = next;
        ++i;
        record_sample(sfd, i, c);
    }
    f->cur_index = index;
    f->cur_cluster = c;
    *cluster = c;
    return 0;
}

// pf_chain_check of a file's chain; a FAT chain through the chains walked since the FAT
// last changed a link, so that opening a file opened before walks no chain again.
int32_t file_chain_check(PF_VOLUME* vol, const PF_DIR_ENT* ent, uint32_t* count, uint32_t* last) {
    if (ent->first_cluster == 0 || ent->no_fat_chain)
        return pf_chain_check(vol, ent->first_cluster, ent->no_fat_chain, ent->size, count, last);
    return pf_chain_walk_kept(vol, ent->first_cluster, count, last);
}

// Clusters now in the chain, and its last cluster.
int32_t chain_tail(PF_SFD* sfd) {
    // A nonzero last_cluster marks length and tail as known. Code that cuts or drops the chain has
    // to zero it, or the old tail would go on being used.
    PF_VOLUME* vol = sfd->vol;
    PF_DIR_ENT& ent = sfd->ent;
    if (sfd->last_cluster) return 0;
    if (ent.first_cluster == 0) {
        sfd->chain_len = 0;
        return 0;
    }
    if (ent.no_fat_chain) {
        // Rounds the size up to clusters: 70000 bytes in 32768-byte clusters make 3. A file with a
        // first cluster but size 0 still counts as owning one.
        uint64_t n = (ent.size + pf_cluster_bytes(vol) - 1) >> vol->cluster_shift;
        if (n == 0) n = 1;
        sfd->chain_len = uint32_t(n);
        sfd->last_index = uint32_t(n - 1);
        sfd->last_cluster = ent.first_cluster + uint32_t(n - 1);
        return 0;
    }
    uint32_t c = ent.first_cluster, n = 1;
    for (;;) {
        uint32_t next;
        if (pf_next_cluster(vol, c, &next) != 0) return PF_ERR_EIO;
        if (next == PF_CLUSTER_EOC) break;
        c = next;
        // A chain cannot hold more clusters than the volume has, so a higher count means the links
        // form a loop; without this bound the walk would not end.
        if (++n > vol->num_clusters) {
            pf_set_error(PF_ERR_EIO);
            return PF_ERR_EIO;
        }
    }
    sfd->chain_len = n;
    sfd->last_index = n - 1;
    sfd->last_cluster = c;
    return 0;
}

// Makes the chain at least `clusters` long. Answers 0, or PF_ERR_ENOSPC with the chain as
// long as it could be made.
int32_t grow_chain(PF_SFD* sfd, uint64_t clusters) {
    PF_VOLUME* vol = sfd->vol;
    PF_DIR_ENT& ent = sfd->ent;
    // chain_len means nothing until chain_tail has filled it in, so this comes before the first
    // comparison.
    if (chain_tail(sfd) != 0) return PF_ERR_EIO;
    if (clusters <= sfd->chain_len) return 0;
    if (ent.no_fat_chain) {
        // A contiguous exFAT file gets its FAT links before it grows.
        if (pf_write_contiguous_chain(vol, ent.first_cluster, sfd->chain_len) != 0)
            return PF_ERR_EIO;
        // From here on locate and run_length follow links instead of adding to the first cluster,
        // which is why the links are written before the flag is cleared.
        ent.no_fat_chain = 0;
        sfd->modified = 1;
    }
    // One pass may yield fewer clusters than asked for, so the loop goes on until the length is
    // reached. The descriptor is brought up to date after each run; on failure chain_len therefore
    // tells pf_fwrite how much room there is.
    while (sfd->chain_len < clusters) {
        uint64_t want = clusters - sfd->chain_len;
        uint32_t first, got;
        int32_t rc = pf_alloc_run(vol, sfd->last_cluster, want > 0x100000 ? 0x100000 : uint32_t(want),
                                  sfd->contiguous, &first, &got);
        if (rc != 0) return rc;
        if (ent.first_cluster == 0) {
            ent.first_cluster = first;
            sfd->modified = 1;
        }
        sfd->chain_len += got;
        sfd->last_index = sfd->chain_len - 1;
        // The clusters of one run are consecutive: first 100 and got 8 end at 107.
        sfd->last_cluster = first + got - 1;
    }
    return 0;
}

// Number of clusters from `cluster` on that follow each other on the medium, up to `limit`.
int32_t run_length(PF_FILE* f, uint32_t index, uint32_t cluster, uint32_t limit, uint32_t* len) {
    // Counts the given cluster too, so the result is at least 1. For the chain 50, 51, 52, 90 and
    // limit 4 it is 3. A chain without FAT links is contiguous throughout and gets the whole
    // limit.
    PF_SFD* sfd = f->sfd;
    PF_VOLUME* vol = sfd->vol;
    uint32_t n = 1;
    if (sfd->ent.no_fat_chain) {
        *len = limit;
        return 0;
    }
    uint32_t c = cluster;
    while (n < limit) {
        uint32_t next;
        if (pf_next_cluster(vol, c, &next) != 0) return PF_ERR_EIO;
        if (next != c + 1) break;
        c = next;
        ++n;
        record_sample(sfd, index + n - 1, c);
    }
    // Leaves the handle's cached point on the last cluster of the run, so that a transfer going on
    // behind it needs to follow just one link.
    f->cur_index = index + n - 1;
    f->cur_cluster = c;
    *len = n;
    return 0;
}

// After a write that failed part-way, the clusters it took past the file's new size are
// given back: the chain ends where the size ends (none for an empty file), as it would have
// had the write asked for no more. Answers 0, or PF_ERR_EIO when the chain cannot be cut.
int32_t drop_unused_clusters(PF_FILE* f) {
    PF_SFD* sfd = f->sfd;
    PF_VOLUME* vol = sfd->vol;
    PF_DIR_ENT& ent = sfd->ent;
    // grow_chain clears no_fat_chain before it adds clusters, so a chain that still has the flag
    // has gained none.
    if (ent.first_cluster == 0 || ent.no_fat_chain) return 0;
    if (chain_tail(sfd) != 0) return PF_ERR_EIO;
    const uint64_t keep = (ent.size + pf_cluster_bytes(vol) - 1) >> vol->cluster_shift;
    // With 32768-byte clusters, a size of 70000 and a chain of 10, keep is 3: the chain is cut
    // after index 2 and seven clusters are freed.
    if (keep >= sfd->chain_len) return 0;
    uint32_t rest = 0;
    if (keep == 0) {
        rest = ent.first_cluster;
        ent.first_cluster = 0;
        sfd->modified = 1;
    } else {
        uint32_t last = 0;
        if (locate(f, uint32_t(keep - 1), &last) != 0) return PF_ERR_EIO;
        // The link to the surplus part has to be read before the end mark overwrites it, since it
        // is what leads to the clusters to be freed.
        if (pf_next_cluster(vol, last, &rest) != 0) return PF_ERR_EIO;
        if (pf_fat_set(vol, last, PF_CLUSTER_EOC) != 0) return PF_ERR_EIO;
    }
    // The chain's new end (or the entry that lets go of it) reaches the medium before the
    // clusters past it are freed, so that no chain on the card runs into free clusters. A
    // card that refuses the write now keeps them all in the cache for a later one.
    if (keep == 0 && pf_dir_write_entry(vol, &ent) != 0) return PF_ERR_EIO;
    (void)pf_cache_flush(vol);
    if (rest != PF_CLUSTER_EOC && pf_free_chain(vol, rest, false, 0, 0) != 0) return PF_ERR_EIO;
    // The descriptor's view of the chain: its length, its end and the sampled links in it.
    sfd->chain_len = uint32_t(keep);
    sfd->last_index = keep > 0 ? uint32_t(keep - 1) : 0;
    // Zero makes chain_tail below work out the tail again instead of returning at once.
    sfd->last_cluster = 0;
    const uint32_t step = uint32_t(sfd->link.interval) + 1;
    // Samples at or past the new end point to freed clusters. With step 4, three samples and keep
    // 6, index 8 is out and (6 - 1) / 4 + 1 = 2 samples stay.
    if (sfd->link_filled > 0 && uint64_t(sfd->link_filled - 1) * step >= keep)
        sfd->link_filled = keep == 0 ? 0 : uint32_t((keep - 1) / step + 1);
    // The cached point may lie in the part just freed, so the next locate has to start afresh.
    f->cur_index = 0;
    f->cur_cluster = 0;
    return chain_tail(sfd);
}

enum class Dir { Read, Write };

// Moves bytes between the file at its position and the caller's buffer. Answers the byte
// count moved; *err is set on failure.
uint64_t transfer(PF_FILE* f, uint8_t* buf, uint64_t n, Dir dir, int32_t* err) {
    // The outer loop takes one run of adjacent clusters per pass, the inner one splits it into a
    // partial first sector, whole sectors and a partial last one. With 512-byte sectors, 1500
    // bytes from position 100 move as 412, 1024 and 64. The caller must have clipped n to the
    // chain.
    PF_SFD* sfd = f->sfd;
    PF_VOLUME* vol = sfd->vol;
    const uint32_t cs = pf_cluster_bytes(vol);
    uint64_t done = 0;
    *err = 0;
    while (done < n) {
        uint64_t pos = f->pos;
        uint32_t index = uint32_t(pos >> vol->cluster_shift);
        uint32_t in_cluster = uint32_t(pos & (cs - 1));
        uint32_t cluster;
        if (locate(f, index, &cluster) != 0) {
            *err = PF_ERR_EIO;
            break;
        }
        uint64_t left = n - done;
        // The offset inside the first cluster counts too: 2 bytes that straddle a boundary need
        // two clusters. The cap of 4096 below limits how far one pass looks ahead, not how much is
        // moved in the end.
        uint64_t clusters_wanted = (in_cluster + left + cs - 1) / cs;
        uint32_t run;
        if (run_length(f, index, cluster, clusters_wanted > 4096 ? 4096 : uint32_t(clusters_wanted),
                       &run) != 0) {
            *err = PF_ERR_EIO;
            break;
        }
        uint64_t span = uint64_t(run) * cs - in_cluster;
        if (span > left) span = left;
        uint32_t sector = pf_cluster_sector(vol, cluster) + in_cluster / PF_SECTOR_SIZE;
        uint32_t head = in_cluster % PF_SECTOR_SIZE;
        uint64_t moved = 0;
        while (moved < span) {
            uint64_t rest = span - moved;
            if (head == 0 && rest >= PF_SECTOR_SIZE) {
                uint32_t count = uint32_t(rest / PF_SECTOR_SIZE);
                int32_t rc = dir == Dir::Read
                           ? pf_read_sectors(vol, buf + done + moved, sector, count)
                           : pf_write_sectors(vol, buf + done + moved, sector, count);
                if (rc != 0) {
                    *err = PF_ERR_EIO;
                    break;
                }
                moved += uint64_t(count) * PF_SECTOR_SIZE;
                sector += count;
                continue;
            }
            uint32_t piece = PF_SECTOR_SIZE - head;
            if (piece > rest) piece = uint32_t(rest);
            // A sector wholly past the written data needs no read before it is changed.
            uint64_t sector_pos = pos + moved - head;
            // pf_fwrite raises valid_size after this function returns, so the comparison is with
            // the data that was there before the call.
            bool fresh = dir == Dir::Write && sector_pos >= sfd->ent.valid_size;
            uint8_t* page = pf_cache_get(vol, sector, PF_PAGE_FILE, fresh);
            if (!page) {
                *err = PF_ERR_EIO;
                break;
            }
            if (dir == Dir::Read) {
                memcpy(buf + done + moved, page + head, piece);
            } else {
                memcpy(page + head, buf + done + moved, piece);
                pf_cache_mark_dirty(vol, page);
            }
            moved += piece;
            head = 0;
            ++sector;
        }
        // Bytes moved before an error still count, and the position moves with them; pf_fwrite
        // derives the new file size from that position.
        done += moved;
        f->pos += moved;
        if (*err) break;
    }
    return done;
}

// Changes the descriptor's entry only. The modified flag is what makes the next pf_flush_sfd write
// it to the directory.
void touch_modify(PF_SFD* sfd) {
    uint16_t d, t, ms;
    pf_now(sfd->vol, &d, &t, &ms);
    PF_STAMPS& s = sfd->ent.stamps;
    s.modify_date = d;
    s.modify_time = t;
    if (sfd->vol->fs_type == PF_FMT_EXFAT) s.modify_10ms = ms;
    sfd->ent.attr |= ATTR_ARCH;
    sfd->modified = 1;
}

// Writes nothing, so a caller that wants the changes kept flushes first. The last handle to go
// clears the descriptor, and with it the sampled link list.
void release(PF_FILE* f) {
    PF_SFD* sfd = f->sfd;
    if (sfd && sfd->open_count && --sfd->open_count == 0) memset(sfd, 0, sizeof *sfd);
    memset(f, 0, sizeof *f);
}

}  // namespace

// Entries are compared by where their main slot lies on the medium. The first cluster would not
// do, since empty files have none.
PF_SFD* pf_find_open(PF_VOLUME* vol, const PF_DIR_ENT* ent) {
    if (!ent->loc.valid) return nullptr;
    uint32_t s1, o1;
    main_slot(vol, ent->loc, &s1, &o1);
    for (PF_SFD& s : g_pf.area->sfds) {
        if (!s.open_count || s.vol != vol) continue;
        uint32_t s2, o2;
        main_slot(vol, s.ent.loc, &s2, &o2);
        if (s1 == s2 && o1 == o2) return &s;
    }
    return nullptr;
}

PF_SFD* pf_find_open_cluster(PF_VOLUME* vol, uint32_t first_cluster) {
    // 0 stands for "no chain" and would match any open empty file.
    if (first_cluster == 0) return nullptr;
    for (PF_SFD& s : g_pf.area->sfds)
        if (s.open_count && s.vol == vol && s.ent.first_cluster == first_cluster) return &s;
    return nullptr;
}

int32_t pf_flush_sfd(PF_SFD* sfd) {
    PF_VOLUME* vol = sfd->vol;
    if (sfd->modified) {
        // Data and chain first, then the entry that reaches them.
        if (pf_cache_flush(vol) != 0) return PF_ERR_EIO;
        if (pf_dir_write_entry(vol, &sfd->ent) != 0) return PF_ERR_EIO;
        // Cleared only once the entry has been written, so after a failure the next flush tries
        // again. The flush below then carries the entry itself out of the cache.
        sfd->modified = 0;
    }
    return pf_cache_flush(vol);
}

// Drops the volume's handles and descriptors without writing their pending changes, so a caller
// that needs those flushes before. A handle cleared here fails file_ok afterwards.
void pf_close_all(PF_VOLUME* vol, bool) {
    for (uint32_t i = 0; i < g_pf.num_files; ++i) {
        PF_FILE& f = g_pf.files[i];
        if (f.in_use && f.sfd && f.sfd->vol == vol) release(&f);
    }
    for (PF_SFD& s : g_pf.area->sfds)
        if (s.vol == vol) memset(&s, 0, sizeof s);
}

PF_FILE* pf_open_entry(PF_VOLUME* vol, PF_DIR_ENT* ent, const char* mode) {
    uint32_t bits;
    if (!parse_mode(mode, &bits)) {
        pf_set_error(PF_ERR_EINVAL);
        return nullptr;
    }
    if (ent->attr & ATTR_DIR) {
        pf_set_error(PF_ERR_EISDIR);
        return nullptr;
    }
    if (ent->attr & ATTR_VOLUME) {
        pf_set_error(PF_ERR_ENOENT);
        return nullptr;
    }
    if ((bits & kWrite) && (ent->attr & ATTR_RDONLY)) {
        pf_set_error(PF_ERR_EACCES);
        return nullptr;
    }
    if ((bits & kWrite) && vol->write_protected) {
        pf_set_error(PF_ERR_EACCES);
        return nullptr;
    }
    PF_FILE* f = free_file();
    if (!f) {
        pf_set_error(PF_ERR_EMFILE);
        return nullptr;
    }
    // If the file is open already, its descriptor's entry is used instead of the caller's, since
    // it may hold a size that has not been written out yet.
    PF_SFD* sfd = pf_find_open(vol, ent);
    if (!sfd) {
        sfd = free_sfd();
        if (!sfd) {
            pf_set_error(PF_ERR_EMFILE);
            return nullptr;
        }
        memset(sfd, 0, sizeof *sfd);
        sfd->vol = vol;
        sfd->ent = *ent;
        // FAT records no valid length. Setting it to the size keeps pf_fread from filling any part
        // of the file with zeros.
        if (vol->fs_type != PF_FMT_EXFAT) sfd->ent.valid_size = sfd->ent.size;
        // The chain is walked once, at the first open. A chain that cannot be walked (a
        // loop, a free, bad or outside link) or that does not hold the size (shorter or
        // longer than it calls for) makes a corrupt file: it opens, but moves no data, so
        // that it neither repeats clusters nor reaches into another file's. A truncating open
        // frees a chain it can walk, and the file is sound again; one it cannot walk is
        // refused before anything changes.
        uint32_t count, last;
        int32_t walked = file_chain_check(vol, ent, &count, &last);
        if (walked != 0 && (bits & kTrunc)) {
            memset(sfd, 0, sizeof *sfd);
            pf_set_error(PF_ERR_EIO);
            return nullptr;
        }
        // A size of 70000 in 32768-byte clusters wants 3; a FAT chain of 2 or 4 marks the file
        // corrupt. A contiguous file has no links to count, so the comparison is left out.
        uint64_t want = (ent->size + pf_cluster_bytes(vol) - 1) >> vol->cluster_shift;
        sfd->corrupt = walked != 0 || (!ent->no_fat_chain && want != count);
        // Hands the walk's result to the descriptor, which spares chain_tail a second one.
        if (walked == 0 && count) {
            sfd->chain_len = count;
            sfd->last_index = count - 1;
            sfd->last_cluster = last;
        }
    } else if (bits & kTrunc) {
        pf_set_error(PF_ERR_EACCES);   // another open still reads the old contents
        return nullptr;
    }
    if (bits & kContig) sfd->contiguous = 1;
    // An empty file without a chain has nothing to free, so its entry is not rewritten.
    if ((bits & kTrunc) && (sfd->ent.size != 0 || sfd->ent.first_cluster != 0)) {
        // The entry lets go of the chain before the chain is freed.
        uint32_t first = sfd->ent.first_cluster;
        bool contig = sfd->ent.no_fat_chain;
        uint64_t size = sfd->ent.size;
        // Taken, like the three values above, before the fields are cleared: pf_free_chain needs
        // them when the entry no longer has them.
        uint32_t own = pf_entry_clusters(vol, &sfd->ent);
        sfd->ent.first_cluster = 0;
        sfd->ent.size = sfd->ent.valid_size = 0;
        sfd->ent.no_fat_chain = 0;
        sfd->last_cluster = sfd->last_index = sfd->chain_len = 0;
        sfd->corrupt = 0;
        touch_modify(sfd);
        if (pf_dir_write_entry(vol, &sfd->ent) != 0 || pf_cache_flush(vol) != 0 ||
            pf_free_chain(vol, first, contig, size, own) != 0 || pf_cache_flush(vol) != 0) {
            // The open has not been counted yet, so a count of 0 means this call filled the
            // descriptor and has to empty it again.
            if (!sfd->open_count) memset(sfd, 0, sizeof *sfd);
            pf_set_error(PF_ERR_EIO);
            return nullptr;
        }
        sfd->modified = 0;
    }
    ++sfd->open_count;
    memset(f, 0, sizeof *f);
    f->in_use = 1;
    f->sfd = sfd;
    f->mode = bits;
    f->pos = (bits & kAppend) ? sfd->ent.size : 0;
    return f;
}

PF_FILE* pf_fopen(const char* path, const char* mode) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    PF_SETTLE settle;
    uint32_t bits;
    if (!parse_mode(mode, &bits)) {
        pf_set_error(PF_ERR_EINVAL);
        return nullptr;
    }
    PF_PATH p;
    int32_t rc = pf_parse_path(path, &p);
    // A path without components names the root, which is a directory and cannot be opened as a
    // file.
    if (rc == 0 && p.count == 0) rc = PF_ERR_EISDIR;
    if (rc != 0) {
        pf_set_error(rc);
        return nullptr;
    }
    if (pf_has_wildcard(p.comps[p.count - 1], p.lens[p.count - 1])) {
        pf_set_error(PF_ERR_EINVAL);
        return nullptr;
    }
    PF_DIR_REF dir;
    rc = pf_walk_parent(&p, &dir);
    if (rc != 0) {
        pf_set_error(rc);
        return nullptr;
    }
    PF_DIR_ENT ent;
    rc = pf_dir_lookup(p.vol, &dir, p.comps[p.count - 1], p.lens[p.count - 1], &ent);
    // pf_create takes the lock again while it is held here, which works because the mutex is
    // recursive.
    if (rc == PF_ERR_ENOENT && (bits & kCreate))
        return pf_create(path, (bits & kContig) ? PF_CREATE_CONTIGUOUS : PF_CREATE_NORMAL);
    if (rc != 0) {
        pf_set_error(rc);
        return nullptr;
    }
    return pf_open_entry(p.vol, &ent, mode);
}

PF_FILE* pf_create(const char* path, int32_t mode) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    PF_SETTLE settle;
    if (mode != PF_CREATE_NORMAL && mode != PF_CREATE_CONTIGUOUS) {
        pf_set_error(PF_ERR_EINVAL);
        return nullptr;
    }
    PF_PATH p;
    int32_t rc = pf_parse_path(path, &p);
    if (rc == 0 && p.count == 0) rc = PF_ERR_EINVAL;
    if (rc != 0) {
        pf_set_error(rc);
        return nullptr;
    }
    PF_VOLUME* vol = p.vol;
    if (vol->write_protected) {
        pf_set_error(PF_ERR_EACCES);
        return nullptr;
    }
    // Checked before the directory is touched, so that a full table does not leave behind a new
    // entry that could not be opened.
    if (!free_file() || !free_sfd()) {
        pf_set_error(PF_ERR_EMFILE);
        return nullptr;
    }
    PF_DIR_REF dir;
    rc = pf_walk_parent(&p, &dir);
    if (rc != 0) {
        pf_set_error(rc);
        return nullptr;
    }
    PF_DIR_ENT ent;
    const char* name = p.comps[p.count - 1];
    uint32_t len = p.lens[p.count - 1];
    if (pf_has_wildcard(name, len)) {
        pf_set_error(PF_ERR_EINVAL);
        return nullptr;
    }
    rc = pf_dir_lookup(vol, &dir, name, len, &ent);
    if (rc == 0) {
        pf_set_error(PF_ERR_EEXIST);
        return nullptr;
    }
    // Only a definite "not found" lets the entry be added; after any other error the name might
    // exist already, and adding it would make a duplicate.
    if (rc != PF_ERR_ENOENT) {
        pf_set_error(rc);
        return nullptr;
    }
    // Zeroed, the entry has no size and no first cluster, so the "w+" open at the end finds
    // nothing to truncate.
    memset(&ent, 0, sizeof ent);
    ent.attr = ATTR_ARCH;
    pf_new_stamps(vol, &ent.stamps);
    rc = pf_dir_add(vol, &dir, name, len, &ent);
    if (rc == 0 && pf_cache_flush(vol) != 0) rc = PF_ERR_EIO;
    if (rc != 0) {
        pf_set_error(rc);
        return nullptr;
    }
    return pf_open_entry(vol, &ent, mode == PF_CREATE_CONTIGUOUS ? "cw+" : "w+");
}

int32_t pf_fclose(PF_FILE* file) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    PF_SETTLE settle;
    // Does not use file_ok, because a handle has to be given back even when its volume is no
    // longer mounted.
    if (!file || !g_pf.files || file < g_pf.files || file >= g_pf.files + g_pf.num_files ||
        !file->in_use)
        return pf_fail(PF_ERR_EINVAL);
    int32_t rc = 0;
    PF_SFD* sfd = file->sfd;
    if (sfd && sfd->vol && sfd->vol->mounted) {
        sfd->vol->io_failed = 0;
        if (pf_flush_sfd(sfd) != 0) rc = PF_ERR_EIO;
    }
    // The handle is gone even if the flush failed; the return value is then the sign that data may
    // not have reached the medium.
    release(file);
    return rc ? pf_fail(rc) : 0;
}

// Answers whole items, though the position moves by bytes: with 30 bytes left, 10 items of 4 move
// 30 bytes and answer 7. Reaching the end of the file is no error.
uint32_t pf_fread(void* buf, uint32_t size, uint32_t count, PF_FILE* file) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    if (!file_ok(file)) {
        pf_set_error(PF_ERR_EINVAL);
        return 0;
    }
    if (!(file->mode & kRead) || (!buf && size && count)) {
        file->err = PF_ERR_EACCES;
        pf_set_error(file->err);
        return 0;
    }
    if (size == 0 || count == 0) return 0;
    PF_SFD* sfd = file->sfd;
    uint64_t want = uint64_t(size) * count;
    uint64_t avail = sfd->ent.size > file->pos ? sfd->ent.size - file->pos : 0;
    if (want > avail) want = avail;
    if (want && sfd->corrupt) {
        file->err = PF_ERR_EIO;
        pf_set_error(file->err);
        return 0;
    }
    uint64_t got = 0;
    int32_t err = 0;
    // Bytes past the valid data length (exFAT) read as zeros.
    uint64_t valid = sfd->ent.valid_size > file->pos ? sfd->ent.valid_size - file->pos : 0;
    // With size 1000, valid length 600 and position 500, a read of 400 takes 100 bytes from the
    // medium and fills 300 with zeros.
    uint64_t from_medium = want < valid ? want : valid;
    if (from_medium) got = transfer(file, static_cast<uint8_t*>(buf), from_medium, Dir::Read, &err);
    // After a failed transfer the rest must not be filled, or lost data would look like zeros that
    // were read.
    if (!err && got < want) {
        memset(static_cast<uint8_t*>(buf) + got, 0, size_t(want - got));
        file->pos += want - got;
        got = want;
    }
    if (err) {
        file->err = err;
        pf_set_error(err);
    }
    return uint32_t(got / size);
}

// The steps depend on their order: grow the chain, move the data, raise the sizes, then cut what
// an error left unused. The answer counts whole items, as in pf_fread.
uint32_t pf_fwrite(const void* buf, uint32_t size, uint32_t count, PF_FILE* file) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    if (!file_ok(file)) {
        pf_set_error(PF_ERR_EINVAL);
        return 0;
    }
    PF_SFD* sfd = file->sfd;
    PF_VOLUME* vol = sfd->vol;
    if (!(file->mode & kWrite) || vol->write_protected || (!buf && size && count)) {
        file->err = PF_ERR_EACCES;
        pf_set_error(file->err);
        return 0;
    }
    if (size == 0 || count == 0) return 0;
    if (sfd->corrupt) {
        file->err = PF_ERR_EIO;
        pf_set_error(file->err);
        return 0;
    }
    // Set again at each write, since a seek or another handle's write may have changed where the
    // end is.
    if (file->mode & kAppend) file->pos = sfd->ent.size;
    uint64_t want = uint64_t(size) * count;
    int32_t limit_err = 0;
    if (vol->fs_type != PF_FMT_EXFAT && file->pos + want > PF_FAT_FILE_SIZE_MAX) {
        // A write across the FAT size limit is cut to what fits. The error is kept apart and
        // reported at the end, unless a more serious one came up.
        want = file->pos < PF_FAT_FILE_SIZE_MAX ? PF_FAT_FILE_SIZE_MAX - file->pos : 0;
        limit_err = PF_ERR_EFBIG;
    }
    int32_t err = 0;
    uint64_t end = file->pos + want;
    uint64_t clusters = (end + pf_cluster_bytes(vol) - 1) >> vol->cluster_shift;
    if (want) {
        int32_t rc = grow_chain(sfd, clusters);
        if (rc != 0) {
            err = rc == PF_ERR_ENOSPC ? PF_ERR_ENOSPC : PF_ERR_EIO;
            // When the volume fills up, the part that fits is still written. With 32768-byte
            // clusters, 3 in the chain and position 90000, a write of 20000 is cut to 98304 -
            // 90000 = 8304.
            uint64_t have = uint64_t(sfd->chain_len) << vol->cluster_shift;
            want = have > file->pos ? (have - file->pos < want ? have - file->pos : want) : 0;
        }
    }
    uint64_t done = 0;
    if (want) {
        int32_t terr;
        done = transfer(file, static_cast<uint8_t*>(const_cast<void*>(buf)), want, Dir::Write, &terr);
        if (terr) err = terr;
    }
    if (file->pos > sfd->ent.size) {
        sfd->ent.size = file->pos;
    }
    if (file->pos > sfd->ent.valid_size) sfd->ent.valid_size = file->pos;
    // Comes after the size update because the cut is made where ent.size ends; earlier it would
    // free clusters that were just written.
    if (err != 0 && drop_unused_clusters(file) != 0) err = PF_ERR_EIO;
    if (done || want == 0) touch_modify(sfd);
    if (!err) err = limit_err;
    if (err) {
        file->err = err;
        pf_set_error(err);
    }
    return uint32_t(done / size);
}

int32_t pf_fseek(PF_FILE* file, int64_t offset, int32_t origin) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    if (!file_ok(file)) return pf_fail(PF_ERR_EINVAL);
    PF_SFD* sfd = file->sfd;
    int64_t base;
    switch (origin) {
    case PF_SEEK_SET: base = 0; break;
    case PF_SEEK_CUR: base = int64_t(file->pos); break;
    case PF_SEEK_END: base = int64_t(sfd->ent.size); break;
    default: return pf_fail(PF_ERR_EINVAL);
    }
    // The base is not negative, so only a positive offset can overflow the sum.
    if ((offset > 0 && base > INT64_MAX - offset)) return pf_fail(PF_ERR_EINVAL);
    int64_t target = base + offset;
    if (target < 0) return pf_fail(PF_ERR_EINVAL);
    if (sfd->vol->fs_type != PF_FMT_EXFAT && uint64_t(target) > PF_FAT_FILE_SIZE_MAX)
        return pf_fail(PF_ERR_EFBIG);
    // The end itself is allowed, anything past it is refused, so a seek cannot open a gap in the
    // file.
    if (uint64_t(target) > sfd->ent.size) return pf_fail(PF_ERR_EINVAL);
    file->pos = uint64_t(target);
    return 0;
}

int32_t pf_fgetpos(PF_FILE* file, uint64_t* pos) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    if (!file_ok(file) || !pos) return pf_fail(PF_ERR_EINVAL);
    *pos = file->pos;
    return 0;
}

int32_t pf_fsync(PF_FILE* file) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    PF_SETTLE settle;
    if (!file_ok(file)) return pf_fail(PF_ERR_EINVAL);
    if (pf_flush_sfd(file->sfd) != 0) {
        file->err = PF_ERR_EIO;
        return pf_fail(PF_ERR_EIO);
    }
    return 0;
}

// Answers the last error recorded for the handle. Later successful calls do not reset it; opening
// a handle starts it at 0.
int32_t pf_ferror(PF_FILE* file) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    return file && file->in_use ? file->err : PF_ERR_EINVAL;
}

// The descriptor is shared and is cleared when its last handle closes, so the pointer is good only
// while one is open.
PF_SFD* pf_file_sfd(PF_FILE* file) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    return file && file->in_use ? file->sfd : nullptr;
}

int32_t pf2_fpstat(PF_FILE* file, PF_STAT* stat) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    if (!file_ok(file) || !stat) return pf_fail(PF_ERR_EINVAL);
    // Read from the descriptor, so the size includes writes whose entry has not been flushed yet.
    const PF_DIR_ENT& e = file->sfd->ent;
    stat->fstfz = e.size;
    stat->fstat = e.attr;
    stat->stamps = e.stamps;
    return 0;
}

// The list belongs to the descriptor and so serves all handles of the file. Walks write samples
// into the caller's buffer, which has to stay in place until the list is disabled or the last
// handle closes.
int32_t pf_fsetclstlink(PF_FILE* file, int32_t mode, const PF_CLST_FILE* list) {
    std::lock_guard<sys::RecursiveMutex> guard(pf_lock());
    if (!file_ok(file)) return pf_fail(PF_ERR_EINVAL);
    PF_SFD* sfd = file->sfd;
    if (mode == PF_CLST_LINK_ENABLE) {
        if (!list || !list->buffer || list->max_count == 0) return pf_fail(PF_ERR_EINVAL);
        sfd->link = *list;
        // Whatever the buffer holds counts for nothing; walks from the first cluster fill it slot
        // by slot.
        sfd->link_filled = 0;
        return 0;
    }
    if (mode == PF_CLST_LINK_DISABLE) {
        sfd->link = PF_CLST_FILE{};
        sfd->link_filled = 0;
        return 0;
    }
    return pf_fail(PF_ERR_EINVAL);
}
