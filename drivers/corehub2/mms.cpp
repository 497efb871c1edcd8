// Flash translation layer: tables, table build with power-loss repair, free-block choice,
// moves and rewrites, and the storage descriptor's operations.
#include "drivers/corehub2/mms.h"

#include "platform/klib/slab.h"

#define FREE_COUNTER 0x770D0624
#define SCRUB_BATCH 64
#define MET_FREE 1  // in the free table
#define MET_BAD 2   // its erase failed: bad, in no other table

static struct mms_device mms_dev;

static const struct onenand_ops* dev_ops(struct mms_device* m) { return m->onenand->ops; }
static const struct mms_onenand_ops* meta(struct mms_device* m) { return m->onenand->mms_ops; }
static unsigned int spb(struct mms_device* m) { return m->onenand->sectors_per_block; }

// ---- tables -------------------------------------------------------------------------------------------

static int table_has(const u16* table, u16 count, unsigned int block) {
    u16 i;
    for (i = 0; i < count; i++) {
        if (table[i] == block) return 1;
    }
    return 0;
}

static void mms_add_free_block(struct mms_device* m, unsigned int block) {
    if (m->t.free_count < m->onenand->nblocks) m->t.free_table[m->t.free_count++] = (u16)block;
}

// The table build's own add: a block it meets twice (an erased origin of a repair, erased
// again when the scan comes to it) goes in once, and one found bad not at all. While the
// build runs only it changes the free table, and it keeps the marks: they say what the
// table holds without a search of it.
static void add_free_once(struct mms_device* m, unsigned int block) {
    u16 before = m->t.free_count;

    if (m->met[block]) return;
    mms_add_free_block(m, block);
    if (m->t.free_count != before) m->met[block] = MET_FREE;
}

static void mms_add_bad_block(struct mms_device* m, unsigned int block) {
    if (!table_has(m->t.bad_table, m->t.bad_count, block) && m->t.bad_count < m->onenand->nblocks) {
        m->t.bad_table[m->t.bad_count++] = (u16)block;
    }
}

static void remove_free(struct mms_device* m, unsigned int block) {
    u16 i;
    for (i = 0; i < m->t.free_count; i++) {
        if (m->t.free_table[i] == block) {
            m->t.free_table[i] = m->t.free_table[--m->t.free_count];
            return;
        }
    }
}

void mms_table_bad(struct mms_device* m, unsigned int block) {
    remove_free(m, block);
    mms_add_bad_block(m, block);
}

void mms_table_free(struct mms_device* m, unsigned int block) { mms_add_free_block(m, block); }

static void mms_random_reset(struct mms_device* m) { m->random_state = 0; }

static u16 mms_random(struct mms_device* m, unsigned int n) {
    if (m->random_state == 0) {
        m->random_state = ~readl(IO_ADDRESS(FREE_COUNTER));
        nand_dbg(NAND_DBG_INFO, "<6>OneNAND:random_seed = 0x%lx\n", (unsigned long)m->random_state);
    }
    m->random_state = m->random_state * 1103515245u + 12345u;
    return (u16)((m->random_state >> 16) % n);
}

static unsigned int mms_take_free_block(struct mms_device* m, unsigned int reserve) {
    unsigned int i;
    unsigned int block;

    if (m->t.free_count <= reserve) return MMS_NO_BLOCK;
    i = mms_random(m, m->t.free_count);
    block = m->t.free_table[i];
    m->t.free_table[i] = m->t.free_table[--m->t.free_count];
    return block;
}

// Erases a block; a failure makes it bad. 0 or -1.
static int mms_drop_block(struct mms_device* m, unsigned int block) {
    if (block == MMS_NO_BLOCK) return 0;
    if (dev_ops(m)->erase_block(m->onenand, block)) {
        meta(m)->mark_badblock(m->onenand, block);
        mms_add_bad_block(m, block);
        return -1;
    }
    if (block >= m->onenand->user_area) mms_add_free_block(m, block);
    return 0;
}

static int mms_assign_fresh(struct mms_device* m, unsigned int logical, unsigned int block) {
    int rc;

    if (dev_ops(m)->lock1(m->onenand, block, 0)) return -1;
    rc = meta(m)->assign_block(m->onenand, block, logical, MMS_NO_BLOCK, 4);
    dev_ops(m)->lock1(m->onenand, block, 1);
    if (rc) return -1;
    m->t.lpt[logical] = (u16)block;
    return 0;
}

// ---- table build --------------------------------------------------------------------------------------

// A block erased again (a repair's origin) may be free already, from an earlier batch: a
// failed erase takes it out of the free table.
static void scrub(struct mms_device* m, unsigned int block) {
    if (dev_ops(m)->erase_block(m->onenand, block)) {
        nand_dbg(NAND_DBG_FAIL, "<6>0x%04x is badblock (erase_block() failed)\n", block);
        meta(m)->mark_badblock(m->onenand, block);
        if (m->met[block] == MET_FREE) remove_free(m, block);
        m->met[block] = MET_BAD;
        mms_add_bad_block(m, block);
        return;
    }
    add_free_once(m, block);
}

// The erased blocks the scan met, less those a repair has found bad since (an erase would
// take their bad mark away).
static void scrub_batch(struct mms_device* m, u16* list, int n) {
    int i;
    int kept = 0;

    for (i = 0; i < n; i++) {
        if (m->met[list[i]] != MET_BAD) list[kept++] = list[i];
    }
    n = kept;
    if (n == 0) return;
    if (!dev_ops(m)->erase_multi_block) {
        for (i = 0; i < n; i++) scrub(m, list[i]);
        return;
    }
    if (dev_ops(m)->erase_multi_block(m->onenand, list, n)) {
        nand_dbg(NAND_DBG_FAIL, "<6>MMS: multi block erase error\n");
        for (i = 0; i < n; i++) scrub(m, list[i]);
        return;
    }
    for (i = 0; i < n; i++) add_free_once(m, list[i]);
}

static void add_pending(struct mms_device* m, unsigned int physical, unsigned int logical) {
    if (m->pending_count >= MMS_PENDING_MAX) {
        nand_dbg(NAND_DBG_FAIL, "<6>MMS: !! FATAL ERROR: illegal blocks overflow (index: %d, pblk: %d, lblk: %d)!!\n",
                 m->pending_count, physical, logical);
        return;
    }
    m->pending[m->pending_count].physical = (u16)physical;
    m->pending[m->pending_count].logical = (u16)logical;
    m->pending_count++;
}

static void count_logical(struct mms_device* m) {
    struct onenand_device* o = m->onenand;
    u16 i;
    u32 bad = 0;

    for (i = 0; i < m->t.bad_count; i++) {
        if (m->t.bad_table[i] >= o->user_area) bad++;
    }
    m->logical_blocks = o->nblocks - o->user_area - bad;
    m->size = m->logical_blocks * o->block_size;
}

static void mms_build_tables(struct mms_device* m) {
    struct onenand_device* o = m->onenand;
    u16 batch[SCRUB_BATCH];
    int batched = 0;
    unsigned int b;

    m->pending_count = 0;
    if (meta(m)->load_meta) {
        if (meta(m)->load_meta(o, &m->t, m->sector_buffer) == 0) goto done;
        nand_dbg(NAND_DBG_TABLE, "<6>MMS:load_meta failed\n");
    }
    nand_dbg(NAND_DBG_INFO, "<6>MMS: build tables\n");
    m->t.free_count = 0;
    m->t.bad_count = 0;
    memset(m->met, 0, o->nblocks);
    for (b = 0; b < o->nblocks; b++) m->t.lpt[b] = MMS_NO_BLOCK;
    for (b = o->user_area; b < o->nblocks; b++) {
        u8 spare[64];
        u16 valid, written, logical, origin;
        int rc;

        if (meta(m)->is_badblock(o, b)) {
            nand_dbg(NAND_DBG_INFO, "<6>MMS: 0x%04x is badblock\n", b);
            mms_add_bad_block(m, b);
            continue;
        }
        // Sectors 0-3 in one read where a page holds them, else page by page.
        rc = 0;
        for (unsigned int at = 0; at < 4 && rc != -1; at += o->sectors_per_page) {
            int part = dev_ops(m)->read_extra(o, b, at, spare + at * 16, o->sectors_per_page < 4 ? o->sectors_per_page : 4);
            if (part != 0) rc = part;
        }
        if (rc == -1) {
            nand_dbg(NAND_DBG_FAIL, "<6>MMS: 0x%04x: read_extra failed\n", b);
            scrub(m, b);
            continue;
        }
        valid = (u16)(spare[2] | (spare[3] << 8));
        written = (u16)(spare[16 + 2] | (spare[16 + 3] << 8));
        logical = (u16)(spare[32 + 2] | (spare[32 + 3] << 8));
        origin = (u16)(spare[48 + 2] | (spare[48 + 3] << 8));
        if (written == 0xFFFF) {
            batch[batched++] = (u16)b;
            if (batched == SCRUB_BATCH) {
                scrub_batch(m, batch, batched);
                batched = 0;
            }
            continue;
        }
        if (logical >= o->nblocks) {
            nand_dbg(NAND_DBG_FAIL, "<6>MMS: 0x%04x: illegal lbn(0x%04x)\n", b, logical);
            scrub(m, b);
            continue;
        }
        m->t.lpt[logical] = (u16)b;
        if (valid != 0xFFFF) continue;
        nand_dbg(NAND_DBG_INFO, "<6>MMS: Outage while moving block(lbn: 0x%04x) from 0x%04x(erase) to 0x%04x(valid)\n",
                 logical, origin, b);
        if (origin >= o->nblocks) {
            nand_dbg(NAND_DBG_FAIL, "<6>MMS: 0x%04x: illegal original block(0x%04x)\n", b, origin);
            add_pending(m, b, logical);
            continue;
        }
        // The origin is scrubbed only while it still holds this logical block (or nothing):
        // a block erased and reused since belongs to another one.
        {
            u16 origin_lbn = MMS_NO_BLOCK;
            int read = meta(m)->read_lbn(o, origin, &origin_lbn);
            if ((read == -1 || origin_lbn == logical || origin_lbn == MMS_NO_BLOCK) && origin >= o->user_area &&
                origin != b && !table_has(m->t.bad_table, m->t.bad_count, origin)) {
                scrub(m, origin);
            }
        }
        if (dev_ops(m)->lock1(o, b, 0)) {
            nand_dbg(NAND_DBG_FAIL, "<6>MMS: Cannot unlock %d\n", b);
            nand_dbg(NAND_DBG_FAIL, "<6>MMS: 0x%04x: set_state failed\n", b);
            add_pending(m, b, logical);
            continue;
        }
        rc = meta(m)->assign_block(o, b, logical, origin, 3);
        dev_ops(m)->lock1(o, b, 1);
        if (rc) {
            nand_dbg(NAND_DBG_FAIL, "<6>MMS: 0x%04x: set_state failed\n", b);
            add_pending(m, b, logical);
        }
    }
    scrub_batch(m, batch, batched);
done:
    count_logical(m);
}

static int mms_move_block(struct mms_device* m, unsigned int logical, unsigned int old, unsigned int s, const void* data,
                          unsigned int n, int mode);

void mms_load_tables(struct mms_device* m) {
    int i;

    mms_build_tables(m);
    for (i = 0; i < m->pending_count; i++) {
        struct mms_pending* p = &m->pending[i];
        int rc;

        // Only while the table still maps the block: a later copy, or a repair that took
        // the logical block elsewhere, must not be overwritten by this stale one.
        if (m->t.lpt[p->logical] != p->physical) continue;
        nand_dbg(NAND_DBG_INFO, "<6>MMS: move block pbn = 0x%04x, lbn = 0x%04x\n", p->physical, p->logical);
        rc = mms_move_block(m, p->logical, p->physical, spb(m), NULL, 0, 0);
        if (rc) nand_dbg(NAND_DBG_FAIL, "<6>MMS: write_and_move_block failed(%d)\n", rc);
    }
    m->pending_count = 0;
}

static void mms_free_tables(struct mms_device* m) {
    kfree(m->t.lpt);
    kfree(m->t.free_table);
    kfree(m->t.bad_table);
    kfree(m->met);
    m->t.lpt = m->t.free_table = m->t.bad_table = NULL;
    m->met = NULL;
    m->t.free_count = m->t.bad_count = 0;
}

static int mms_get_tables(struct mms_device* m) {
    size_t bytes = sizeof(u16) * m->onenand->nblocks;

    m->t.lpt = (u16*)kmalloc(bytes, GFP_KERNEL);
    m->t.free_table = (u16*)kmalloc(bytes, GFP_KERNEL);
    m->t.bad_table = (u16*)kmalloc(bytes, GFP_KERNEL);
    m->met = (u8*)kmalloc(m->onenand->nblocks, GFP_KERNEL);
    if (!m->t.lpt || !m->t.free_table || !m->t.bad_table || !m->met) {
        mms_free_tables(m);
        return -ENOMEM;
    }
    mms_load_tables(m);
    return 0;
}

// ---- moves and rewrites ---------------------------------------------------------------------------------

static int write_data(struct mms_device* m, unsigned int block, unsigned int s, const void* data, unsigned int n, int mode) {
    if (mode < 0) return dev_ops(m)->write_sectors(m->onenand, block, s, data, n);
    return meta(m)->write_sectors(m->onenand, block, s, data, n, 0);
}

// The logical block gets a new physical block holding the old block's sectors with n new
// ones at s (the old block's sectors after them are copied too).
static int mms_move_block(struct mms_device* m, unsigned int logical, unsigned int old, unsigned int s, const void* data,
                          unsigned int n, int mode) {
    struct onenand_device* o = m->onenand;
    int pass;

    for (pass = 0; pass < 3; pass++) {
        unsigned int e = MMS_NO_BLOCK;
        int attempt;
        int ok = 0;

        for (attempt = 0; attempt < 3 && !ok; attempt++) {
            e = mms_take_free_block(m, 1);
            if (e == MMS_NO_BLOCK) return -1;
            if (dev_ops(m)->lock1(o, e, 0)) return -1;
            if (meta(m)->assign_block(o, e, logical, old, 1)) goto retry;
            if (old != MMS_NO_BLOCK && s > 0 && meta(m)->copy_sectors(o, old, 0, s, e)) goto retry;
            if (n > 0 && write_data(m, e, s, data, n, mode)) goto retry;
            if (dev_ops(m)->lock1(o, e, 0)) return -1;  // the data write locked it
            if (old != MMS_NO_BLOCK && s + n < spb(m) && meta(m)->copy_sectors(o, old, s + n, spb(m) - s - n, e)) goto retry;
            if (meta(m)->assign_block(o, e, logical, old, 2)) goto retry;
            dev_ops(m)->lock1(o, e, 1);
            ok = 1;
            break;
        retry:
            dev_ops(m)->lock1(o, e, 1);
            mms_drop_block(m, e);
        }
        if (!ok) return -1;
        if (old != MMS_NO_BLOCK) {
            mms_drop_block(m, old);
            m->t.lpt[logical] = MMS_NO_BLOCK;
        }
        if (dev_ops(m)->lock1(o, e, 0)) return -1;
        if (meta(m)->assign_block(o, e, logical, old, 3) == 0) {
            dev_ops(m)->lock1(o, e, 1);
            m->t.lpt[logical] = (u16)e;
            return 0;
        }
        dev_ops(m)->lock1(o, e, 1);
        if (old == MMS_NO_BLOCK) {
            mms_drop_block(m, e);
            continue;
        }
        m->t.lpt[logical] = (u16)e;
        old = e;
        s = spb(m);
        n = 0;
    }
    return -1;
}

static int mms_rewrite_block(struct mms_device* m, unsigned int logical, unsigned int s, unsigned int n) {
    unsigned int old = m->t.lpt[logical];
    int attempt;

    for (attempt = 0; attempt < 3; attempt++) {
        unsigned int fresh = mms_take_free_block(m, old == MMS_NO_BLOCK ? 1 : 0);
        int rc;

        if (fresh == MMS_NO_BLOCK) return -1;
        rc = meta(m)->rewrite(m->onenand, fresh, s, n, old, logical, attempt == 2);
        if (rc == 0) {
            if (old != MMS_NO_BLOCK && old >= m->onenand->user_area) mms_add_free_block(m, old);
            m->t.lpt[logical] = (u16)fresh;
            return 0;
        }
        nand_dbg(NAND_DBG_FAIL, "<6>OneNAND: rewrite fail (ret=%d) %s\n", rc, attempt < 2 ? "(retry)" : "");
        if (rc == -2) {
            mms_drop_block(m, old);
            m->t.lpt[logical] = (u16)fresh;
            old = fresh;
            s = 0;
            n = 0;
        } else {
            mms_drop_block(m, fresh);
        }
    }
    return -1;
}

static unsigned int mms_reuse_block(struct mms_device* m, unsigned int logical) {
    unsigned int block = m->t.lpt[logical];
    int erased = 0;
    int attempt;

    if (block != MMS_NO_BLOCK) {
        if (dev_ops(m)->erase_block(m->onenand, block)) {
            meta(m)->mark_badblock(m->onenand, block);
            mms_add_bad_block(m, block);
        } else {
            erased = 1;
        }
    }
    m->t.lpt[logical] = MMS_NO_BLOCK;
    for (attempt = 0; attempt < 3; attempt++) {
        unsigned int b = erased ? block : mms_take_free_block(m, 1);
        erased = 0;
        if (b == MMS_NO_BLOCK) return MMS_NO_BLOCK;
        if (mms_assign_fresh(m, logical, b) == 0) return b;
        mms_drop_block(m, b);
    }
    return MMS_NO_BLOCK;
}

static int mms_write_in_place(struct mms_device* m, unsigned int logical, unsigned int s, const void* data, unsigned int n,
                              int mode) {
    unsigned int block = m->t.lpt[logical];
    unsigned int before = block;
    int reused = 0;
    int rc;

    if (block == MMS_NO_BLOCK) {
        block = mms_reuse_block(m, logical);
        if (block == MMS_NO_BLOCK) return -1;
        reused = 1;
    }
    if (mode < 0) {
        if (dev_ops(m)->lock1(m->onenand, block, 0)) return -1;
        rc = dev_ops(m)->write_sectors(m->onenand, block, s, data, n);
        dev_ops(m)->lock1(m->onenand, block, 1);
    } else {
        rc = meta(m)->write_sectors(m->onenand, block, s, data, n, mode);
    }
    if (rc == 0) return 0;
    if (reused) {
        mms_drop_block(m, block);
        m->t.lpt[logical] = MMS_NO_BLOCK;
        block = before;
    }
    return mms_move_block(m, logical, block, s, data, n, mode);
}

// ---- descriptor operations ---------------------------------------------------------------------------------

static struct mms_device* mms_of(struct sdm_descriptor* d) { return (struct mms_device*)d->owner; }

// Fills the request's segments for n sectors with 0xFF; returns the sectors filled.
static unsigned int fill_unmapped(struct request* rq, unsigned int n) {
    unsigned int bytes = n * 512;
    unsigned int filled = 0;
    struct bio* bio;

    rq_for_each_bio(bio, rq) {
        struct bio_vec* v;
        int i;
        bio_for_each_segment(v, bio, i) {
            unsigned int take = v->bv_len;
            if (filled >= bytes) break;
            if (take > bytes - filled) take = bytes - filled;
            memset((u8*)kmap(v->bv_page) + v->bv_offset, 0xFF, take);
            kunmap(v->bv_page);
            filled += take;
        }
    }
    return filled / 512;
}

static int map_request(struct onenand_device* o, struct request* rq) {
    int n = blk_rq_map_sg(rq->q, rq, o->sg);
    if (n <= 0 || dma_map_sg(NULL, o->sg, n, rq_data_dir(rq) ? DMA_TO_DEVICE : DMA_FROM_DEVICE) != n) return -1;
    o->sg_count = n;
    return 0;
}

static int xfer_request(struct sdm_descriptor* d, struct request* rq, unsigned int* count) {
    struct mms_device* m = mms_of(d);
    struct onenand_device* o = m->onenand;
    u32 sector = (u32)rq->sector;
    unsigned int logical = sector >> o->block_shift;
    unsigned int s = sector & o->sector_mask;
    unsigned int n = spb(m) - s;
    unsigned int physical;
    unsigned int done = 0;
    int rc;

    *count = 0;
    if (rq->nr_sectors < n) n = (unsigned int)rq->nr_sectors;
    if (logical >= m->logical_blocks) return -1;
    if (rq_data_dir(rq) == WRITE) {
        if (map_request(o, rq) || mms_rewrite_block(m, logical, s, n)) return -1;
        *count = n;
        return 0;
    }
    physical = m->t.lpt[logical];
    if (physical == MMS_NO_BLOCK) {
        *count = fill_unmapped(rq, n);
        return 0;
    }
    if (map_request(o, rq)) return -1;
    rc = o->ops->read_sg(o, physical, s, n, &done);
    if (rc == 0) {
        *count = n;
        return 0;
    }
    if (rc & 0xE) {
        nand_dbg(NAND_DBG_FAIL, "<6>OneNAND:read_req: replace ECC error block %d\n", physical);
        mms_rewrite_block(m, logical, 0, 0);
    }
    if (rc & 1) {
        *count = done;
        return -1;
    }
    *count = n;
    return 0;
}

static int read_sectors(struct sdm_descriptor* d, u32 sector, void* buffer, u32 count, int flag, u32* done) {
    struct mms_device* m = mms_of(d);
    struct onenand_device* o = m->onenand;
    u8* out = (u8*)buffer;
    u32 got = 0;

    *done = 0;
    while (got < count) {
        unsigned int logical = (sector + got) >> o->block_shift;
        unsigned int s = (sector + got) & o->sector_mask;
        unsigned int n = spb(m) - s;
        unsigned int physical;

        if (n > count - got) n = count - got;
        if (logical >= m->logical_blocks) return -1;
        physical = m->t.lpt[logical];
        if (physical == MMS_NO_BLOCK) {
            memset(out + got * 512, 0xFF, n * 512);
        } else {
            unsigned int read = 0;
            int rc = o->ops->read_sectors(o, physical, s, out + got * 512, n, &read);
            // Bit 0 failed; bit 3 a main area still uncorrectable after the last attempt, which
            // answers it without bit 0: its data is no data either. Bit 2 (the spare area's)
            // stops only a read that asks so (flag 0).
            if ((rc & 1) || (rc & 8) || (!flag && (rc & 4))) {
                *done = got;
                return -1;
            }
        }
        got += n;
    }
    *done = count;
    return 0;
}

static int write_blocks(struct sdm_descriptor* d, u32 sector, const void* buffer, u32 count, int mode, int autoerase) {
    struct mms_device* m = mms_of(d);
    struct onenand_device* o = m->onenand;
    const u8* in = (const u8*)buffer;
    u32 put = 0;

    while (put < count) {
        unsigned int logical = (sector + put) >> o->block_shift;
        unsigned int s = (sector + put) & o->sector_mask;
        unsigned int n = spb(m) - s;

        if (n > count - put) n = count - put;
        if (logical >= m->logical_blocks) return -1;
        if (autoerase && s == 0 && m->t.lpt[logical] != MMS_NO_BLOCK) {
            mms_drop_block(m, m->t.lpt[logical]);
            m->t.lpt[logical] = MMS_NO_BLOCK;
        }
        if (mms_write_in_place(m, logical, s, in + put * 512, n, mode)) return -1;
        put += n;
    }
    return 0;
}

static int write_sectors_overwrite(struct sdm_descriptor* d, u32 sector, const void* buffer, u32 count, int mode) {
    return write_blocks(d, sector, buffer, count, mode, 0);
}

static int write_sectors_autoerase(struct sdm_descriptor* d, u32 sector, const void* buffer, u32 count, int mode) {
    (void)mode;
    return write_blocks(d, sector, buffer, count, -1, 1);
}

static int erase_block(struct sdm_descriptor* d, u32 logical) {
    struct mms_device* m = mms_of(d);

    if (logical >= m->logical_blocks) return -1;
    if (m->t.lpt[logical] == MMS_NO_BLOCK) return 0;
    mms_drop_block(m, m->t.lpt[logical]);
    m->t.lpt[logical] = MMS_NO_BLOCK;
    return 0;
}

static int erase_reuse(struct sdm_descriptor* d, u32 sector) {
    struct mms_device* m = mms_of(d);
    unsigned int logical = sector >> m->onenand->block_shift;

    if (logical >= m->logical_blocks) return -1;
    return mms_reuse_block(m, logical) == MMS_NO_BLOCK ? -1 : 0;
}

static int getpblkid(struct sdm_descriptor* d, u32 sector) {
    struct mms_device* m = mms_of(d);
    unsigned int logical = sector >> m->onenand->block_shift;

    return logical < m->logical_blocks ? m->t.lpt[logical] : MMS_NO_BLOCK;
}

static int swapblk(struct sdm_descriptor* d, u32 sector_a, u32 sector_b) {
    struct mms_device* m = mms_of(d);
    unsigned int a = sector_a >> m->onenand->block_shift;
    unsigned int b = sector_b >> m->onenand->block_shift;
    unsigned int pa;
    unsigned int pb;

    if (a >= m->logical_blocks || b >= m->logical_blocks) return -1;
    pa = m->t.lpt[a];
    pb = m->t.lpt[b];
    if (pa != MMS_NO_BLOCK && dev_ops(m)->erase_block(m->onenand, pa)) {
        meta(m)->mark_badblock(m->onenand, pa);
        mms_add_bad_block(m, pa);
        pa = MMS_NO_BLOCK;
    }
    if (pb != MMS_NO_BLOCK && pb != pa && dev_ops(m)->erase_block(m->onenand, pb)) {
        meta(m)->mark_badblock(m->onenand, pb);
        mms_add_bad_block(m, pb);
        pb = MMS_NO_BLOCK;
    }
    m->t.lpt[a] = MMS_NO_BLOCK;
    m->t.lpt[b] = MMS_NO_BLOCK;
    // An unmapped side stays unmapped on the other logical block.
    if (pa != MMS_NO_BLOCK && mms_assign_fresh(m, b, pa)) mms_drop_block(m, pa);
    if (pb != MMS_NO_BLOCK && mms_assign_fresh(m, a, pb)) mms_drop_block(m, pb);
    return 0;
}

static int is_dirty(struct sdm_descriptor* d, u32 sector) {
    struct mms_device* m = mms_of(d);
    unsigned int logical = sector >> m->onenand->block_shift;

    if (logical >= m->logical_blocks || m->t.lpt[logical] == MMS_NO_BLOCK) return -EINVAL;
    return meta(m)->is_dirty(m->onenand, m->t.lpt[logical], sector & m->onenand->sector_mask);
}

static int media_changed(struct sdm_descriptor* d) {
    struct mms_device* m = mms_of(d);
    int changed = (int)m->media_changed;

    m->media_changed = 0;
    return changed;
}

static int mms_set_poll(struct sdm_descriptor* d, int mode) {
    struct mms_device* m = mms_of(d);

    m->onenand->ops->set_poll(m->onenand, mode);
    return 0;
}

static int mms_suspend(struct sdm_descriptor* d, int flag) {
    struct mms_device* m = mms_of(d);

    (void)flag;
    return m->onenand->ops->suspend(m->onenand);
}

static int mms_resume(struct sdm_descriptor* d) {
    struct mms_device* m = mms_of(d);

    m->onenand->ops->resume(m->onenand);
    mms_random_reset(m);
    return 0;
}

// ---- registration -------------------------------------------------------------------------------------------

struct mms_device* mms_register_nand_device(struct onenand_device* onenand) {
    struct mms_device* m = &mms_dev;
    struct sdm_descriptor* d = &m->descriptor;
    int rc;

    if (m->magic == MMS_MAGIC) {
        nand_dbg(NAND_DBG_ERROR, "<3>%s: too many mms_devices (max: %d)\n", "mms_register_nand_device", 1);
        return NULL;
    }
    memset(m, 0, sizeof *m);
    m->sector_buffer = (u8*)kmalloc(512, GFP_KERNEL | GFP_DMA);
    if (!m->sector_buffer) return NULL;
    m->onenand = onenand;
    m->logical_blocks = onenand->nblocks;
    if (mms_get_tables(m)) {
        nand_dbg(NAND_DBG_TABLE, "<6>MMS: failed to get lptable\n");
        kfree(m->sector_buffer);
        m->sector_buffer = NULL;
        return NULL;
    }
    nand_dbg(NAND_DBG_INFO, "<6>%s: mms device %d registered. \n", "mms_register_nand_device", 0);
    nand_dbg(NAND_DBG_INFO, "<6>    physical device size: 0x%x\n", onenand->nblocks * onenand->block_size);
    nand_dbg(NAND_DBG_INFO, "<6>    number of physical blocks: 0x%x\n", onenand->nblocks);
    nand_dbg(NAND_DBG_INFO, "<6>    block size: 0x%x\n", onenand->block_size);
    nand_dbg(NAND_DBG_INFO, "<6>    page size: 0x%x\n", onenand->page_size);
    nand_dbg(NAND_DBG_INFO, "<6>    logical device size: 0x%lx\n", (unsigned long)m->size);
    nand_dbg(NAND_DBG_INFO, "<6>    cache read: %s\n", onenand->cache_read ? "ENABLE" : "DISABLE");
    nand_dbg(NAND_DBG_INFO, "<6>    OneNAND Assist: %s\n", onenand->ona ? "ENABLE" : "DISABLE");
    d->sector_size = 512;
    d->sectors = m->size / 512;
    d->logical_blocks = m->logical_blocks;
    d->heads = onenand->heads;
    d->sectors_per_track = onenand->sectors_per_track;
    d->erase_block_size = onenand->block_size;
    d->owner = m;
    d->ops.xfer_request = xfer_request;
    d->ops.read_sectors = read_sectors;
    d->ops.write_sectors_autoerase = write_sectors_autoerase;
    d->ops.write_sectors_overwrite = write_sectors_overwrite;
    d->ops.erase_block = erase_block;
    d->ops.erase_reuse = erase_reuse;
    d->ops.getpblkid = getpblkid;
    d->ops.swapblk = swapblk;
    d->ops.is_dirty = is_dirty;
    d->ops.do_ioctl = mms_sdmblk_do_ioctl;
    d->ops.media_changed = media_changed;
    d->ops.set_poll = mms_set_poll;
    d->ops.suspend = mms_suspend;
    d->ops.resume = mms_resume;
    d->module = onenand->owner;
    m->magic = MMS_MAGIC;
    rc = sdm_register_device(d);
    if (rc) {
        mms_free_tables(m);
        kfree(m->sector_buffer);
        memset(m, 0, sizeof *m);
        return NULL;
    }
    onenand->mms = m;
    return m;
}
EXPORT_SYMBOL(mms_register_nand_device);

int mms_unregister_nand_device(struct mms_device* m) {
    if (sdm_unregister_device(&m->descriptor)) return -1;
    kfree(m->sector_buffer);
    mms_free_tables(m);
    if (m->onenand) m->onenand->mms = NULL;
    memset(m, 0, sizeof *m);
    return 0;
}
EXPORT_SYMBOL(mms_unregister_nand_device);
