// Block metadata of the translation layer on the OneNAND (mms_onenand_ops): the marks in
// the spare areas of the first four sectors of each block, the written marks of the other
// sectors, the bad-block mark, the boot data and the boot block, and the composite program
// sequences (assign, rewrite, safe write, copy).
#include "drivers/corehub2/nand.h"

#define BOOTDATA_SIGNATURE 0x314C4254u
#define BOOTBLOCK_WORD 0x4C425845u
#define BOOTBLOCK_MARK 0x5555
#define BOOTBLOCK_SEARCH 14
#define SPARE 16

static void put_word(u8* spare, u16 word) {
    spare[2] = (u8)word;
    spare[3] = (u8)(word >> 8);
}
static u16 get_word(const u8* spare) { return (u16)(spare[2] | (spare[3] << 8)); }

// ---- spare fill callbacks (command type 4 and 11) -------------------------------------------------

static void spare_fill(struct onenand_device* dev, unsigned int slots) {
    memset_io((u8 __iomem*)dev->base + ONENAND_SPARERAM, 0xFF, slots * SPARE);
}

static void spare_word(struct onenand_device* dev, unsigned int slot, u16 word) {
    u8 bytes[2] = {(u8)word, (u8)(word >> 8)};
    memcpy_toio((u8 __iomem*)dev->base + ONENAND_SPARERAM + slot * SPARE + 2, bytes, 2);
}

static void set_lbn(struct onenand_device* dev, struct onenand_cmd* cmd) {
    spare_fill(dev, 2);
    spare_word(dev, 0, (u16)cmd->value1);
    spare_word(dev, 1, (u16)cmd->value2);
}

static void set_extra(struct onenand_device* dev, struct onenand_cmd* cmd) {
    spare_fill(dev, 1);
    spare_word(dev, 0, (u16)cmd->value1);
}

static void set_dirty(struct onenand_device* dev, struct onenand_cmd* cmd) {
    unsigned int i;

    spare_fill(dev, cmd->nsect);
    for (i = 0; i < cmd->nsect; i++) spare_word(dev, i, 0);
}

static void set_dirty2(struct onenand_device* dev, struct onenand_cmd* cmd) {
    unsigned int i;

    (void)cmd;
    spare_fill(dev, 2 * dev->sectors_per_page);
    for (i = 0; i < 2 * dev->sectors_per_page; i++) spare_word(dev, i, 0);
}

static void set_clean2(struct onenand_device* dev, struct onenand_cmd* cmd) {
    (void)cmd;
    spare_fill(dev, 2 * dev->sectors_per_page);
}

static struct onenand_cmd* desc(struct onenand_cmd* d, int type, unsigned int flags, unsigned int block, unsigned int sector,
                                unsigned int nsect) {
    memset(d, 0, sizeof *d);
    d->type = type;
    d->flags = flags;
    d->block = block;
    d->sector = sector;
    d->nsect = nsect;
    return d;
}

static int exec(struct onenand_device* dev, struct onenand_cmd* first) {
    dev->cb.cur = first;
    onenand_exec_cmd(dev, &dev->cb);
    return sleep_until_done(dev);
}

// ---- boot data ---------------------------------------------------------------------------------

static int table_fits(u32 start, u32 size, u32 region) {
    u64 begin = (u64)start * 512;
    return begin <= region && size <= region - begin;
}

static int entries_valid(const u16* table, u32 bytes, unsigned int nblocks) {
    u32 i;
    for (i = 0; i < bytes / 2; i++) {
        if (table[i] != MMS_NO_BLOCK && table[i] >= nblocks) return 0;
    }
    return 1;
}

static void bootblock_search(struct onenand_device* dev, u8* sector_buffer) {
    unsigned int block;
    u8 spare[SPARE];
    unsigned int done;
    u32 word;
    u32 user;

    if (dev->user_area != 0) return;
    for (block = 0; block < BOOTBLOCK_SEARCH && block < dev->nblocks; block++) {
        if (dev->ops->is_badblock(dev, block)) continue;
        if (dev->ops->read_extra(dev, block, 0, spare, 1) == -1) continue;
        if ((spare[14] | (spare[15] << 8)) != BOOTBLOCK_MARK) continue;
        if (dev->ops->read_sectors(dev, block, 0, sector_buffer, 1, &done) & 1) continue;
        memcpy(&word, sector_buffer, 4);
        if (word != BOOTBLOCK_WORD) continue;
        nand_dbg(NAND_DBG_INFO, "<6>OneNAND: bootblock found at %d\n", block);
        memcpy(&user, sector_buffer + 20, 4);
        if (user < dev->nblocks) dev->user_area = (u16)user;
        else nand_dbg(NAND_DBG_TABLE, "<6>OneNAND: illegal userarea %lu (ignored)\n", (unsigned long)user);
        nand_dbg(NAND_DBG_INFO, "<6>OneNAND: userarea start at %d\n", dev->user_area);
        return;
    }
}

static int mms_load_meta(struct onenand_device* dev, struct mms_tables* tables, u8* sector_buffer) {
    u32* h = (u32*)dev->pdata->bootdata;
    u32 region = dev->pdata->bootdata_size;
    u32 l = 2 * dev->nblocks;
    u32 i;

    if (!h) {
        nand_dbg(NAND_DBG_TABLE, "<6>OneNAND:BOOTDATA is not mapped\n");
        goto scan;
    }
    if (h[0] != BOOTDATA_SIGNATURE) {
        nand_dbg(NAND_DBG_TABLE, "<6>OneNAND:BOOTDATA: signature not found.\n");
        goto scan;
    }
    if (h[9] >= dev->nblocks) {
        nand_dbg(NAND_DBG_TABLE, "<6>OneNAND:BOOTDATA: illegal userarea %lu\n", (unsigned long)h[9]);
        goto scan;
    }
    dev->user_area = (u16)h[9];
    nand_dbg(NAND_DBG_INFO, "<6>OneNAND:BOOTDATA: userarea start at %d\n", dev->user_area);
    if (h[1] != 1) {
        nand_dbg(NAND_DBG_TABLE, "<6>OneNAND:BOOTDATA: need to scan, flag: 0x%08lu\n", (unsigned long)h[1]);
        goto scan;
    }
    if (h[2] != h[4] + h[6] + h[8]) {
        nand_dbg(NAND_DBG_TABLE, "<6>OneNAND: illegal tablesize: %lu, bbtSize: %lu, lptSize: %lu, frtSize: %lu\n",
                 (unsigned long)h[2], (unsigned long)h[4], (unsigned long)h[6], (unsigned long)h[8]);
        goto scan;
    }
    // Each table lies inside the boot-data region and holds at most one entry a block.
    if (!table_fits(h[3], h[4], region)) {
        nand_dbg(NAND_DBG_TABLE, "<6>OneNAND: bbtStart out of range %lu\n", (unsigned long)h[3]);
        goto scan;
    }
    if (h[4] > l) {
        nand_dbg(NAND_DBG_TABLE, "<6>OneNAND: bbtSize out of range %lu\n", (unsigned long)h[4]);
        goto scan;
    }
    if (h[4] & 1) {
        nand_dbg(NAND_DBG_TABLE, "<6>OneNAND: bbtSize is not multible of block_t %lu\n", (unsigned long)h[4]);
        goto scan;
    }
    if (!table_fits(h[5], h[6], region) || h[6] > l) {
        nand_dbg(NAND_DBG_TABLE, "<6>OneNAND: lptSize out of range %lu\n", (unsigned long)h[6]);
        goto scan;
    }
    if (h[6] & 1) {
        nand_dbg(NAND_DBG_TABLE, "<6>OneNAND: lptSize is not multible of block_t %lu\n", (unsigned long)h[6]);
        goto scan;
    }
    if (!table_fits(h[7], h[8], region) || h[8] > l) {
        nand_dbg(NAND_DBG_TABLE, "<6>OneNAND: frtSize out of range %lu\n", (unsigned long)h[8]);
        goto scan;
    }
    if (h[8] & 1) {
        nand_dbg(NAND_DBG_TABLE, "<6>OneNAND: frtSize is not multible of block_t %lu\n", (unsigned long)h[8]);
        goto scan;
    }
    if (!entries_valid((const u16*)((u8*)h + h[3] * 512), h[4], dev->nblocks) ||
        !entries_valid((const u16*)((u8*)h + h[5] * 512), h[6], dev->nblocks) ||
        !entries_valid((const u16*)((u8*)h + h[7] * 512), h[8], dev->nblocks)) {
        nand_dbg(NAND_DBG_TABLE, "<6>OneNAND:BOOTDATA: illegal block in the tables\n");
        goto scan;
    }
    for (i = 0; i < dev->nblocks; i++) tables->lpt[i] = MMS_NO_BLOCK;
    memcpy(tables->bad_table, (u8*)h + h[3] * 512, h[4]);
    memcpy(tables->lpt, (u8*)h + h[5] * 512, h[6]);
    memcpy(tables->free_table, (u8*)h + h[7] * 512, h[8]);
    tables->bad_count = (u16)(h[4] / 2);
    tables->free_count = (u16)(h[8] / 2);
    h[0] = 0;
    return 0;

scan:
    bootblock_search(dev, sector_buffer);
    return -1;
}

// ---- block metadata ---------------------------------------------------------------------------------

static int mms_read_lbn(struct onenand_device* dev, unsigned int block, u16* lbn) {
    u8 spare[SPARE];
    int rc = dev->ops->read_extra(dev, block, 2, spare, 1);

    if (rc != -1) *lbn = get_word(spare);
    return rc;
}

static int mms_is_badblock(struct onenand_device* dev, unsigned int block) {
    u8 spare[SPARE];

    if (dev->ops->is_badblock(dev, block)) return 1;
    if (dev->ops->read_extra(dev, block, 2, spare, 1) == -1) return 1;
    return spare[4] != 0xFF;
}

static int mms_mark_badblock(struct onenand_device* dev, unsigned int block) {
    u8 spare[SPARE];
    int rc;

    if (dev->ops->lock1(dev, block, 0)) {
        nand_dbg(NAND_DBG_FAIL, "<6>OneNAND:mms_mark_badblock: can not unlock %d\n", block);
        return -1;
    }
    memset(spare, 0xFF, sizeof spare);
    spare[4] = 0x00;
    rc = dev->ops->write_extra(dev, block, 2, spare, 1);
    if (rc) nand_dbg(NAND_DBG_FAIL, "<6>OneNAND:mms_mark_badblock: failed\n");
    dev->ops->lock1(dev, block, 1);
    return rc ? -1 : 0;
}

// The four spare areas of sectors 0-3, in one program where a page holds them.
static int mms_write_image(struct onenand_device* dev, unsigned int block, const u8* image) {
    unsigned int at;
    unsigned int n = dev->sectors_per_page < 4 ? dev->sectors_per_page : 4;

    for (at = 0; at < 4; at += n) {
        if (dev->ops->write_extra(dev, block, at, image + at * SPARE, n)) return -1;
    }
    return 0;
}

static int mms_assign_block(struct onenand_device* dev, unsigned int block, unsigned int logical, unsigned int origin,
                            int phase) {
    u8 image[4 * SPARE];

    if (logical == MMS_NO_BLOCK) return 0;
    memset(image, 0xFF, sizeof image);
    switch (phase) {
    case 1:
        put_word(image + 2 * SPARE, (u16)logical);
        put_word(image + 3 * SPARE, (u16)origin);
        break;
    case 2: put_word(image + 1 * SPARE, 0); break;
    case 3: put_word(image, 0); break;
    case 4:
        put_word(image, 0);
        put_word(image + 1 * SPARE, 0);
        put_word(image + 2 * SPARE, (u16)logical);
        put_word(image + 3 * SPARE, (u16)origin);
        break;
    default:
        nand_dbg(NAND_DBG_ERROR, "<3>OneNAND:mms_assign_block: illegal phase %d\n", phase);
        return -1;
    }
    if (mms_write_image(dev, block, image)) {
        nand_dbg(NAND_DBG_FAIL, "<6>OneNAND:mms_assign_block: failed (block: %d, phase: %d)\n", block, phase);
        return -1;
    }
    return 0;
}

static void mms_set_extra(struct onenand_device* dev, u8* spare, u16 word, u8 byte) {
    (void)dev;
    put_word(spare, word);
    spare[4] = byte;
}

static int mms_is_dirty(struct onenand_device* dev, unsigned int block, unsigned int sector) {
    u8 spare[SPARE];

    if (sector < 4) return -1;
    if (dev->ops->read_extra(dev, block, sector, spare, 1) != 0) return 1;
    return get_word(spare) != 0xFFFF;
}

static int mms_copy_sectors(struct onenand_device* dev, unsigned int source, unsigned int sector, unsigned int count,
                            unsigned int destination) {
    unsigned int end = sector + count;
    int rc;

    if (sector < 4) {
        unsigned int low = end < 4 ? end : 4;
        rc = dev->ops->copy_sectors(dev, source, sector, low - sector, destination, 0);
        if (rc) return rc;
        sector = low;
    }
    if (sector < end) return dev->ops->copy_sectors(dev, source, sector, end - sector, destination, 1);
    return 0;
}

static int mms_write_sectors(struct onenand_device* dev, unsigned int block, unsigned int sector, const void* buffer,
                             unsigned int count, int mode) {
    struct onenand_cmd cmds[2];
    dma_addr_t address = dma_map_single(NULL, (void*)buffer, count * 512, DMA_TO_DEVICE);
    unsigned int end = sector + count;
    int rc = 0;

    if (dma_mapping_error(address)) {
        nand_dbg(NAND_DBG_ERROR, "<3>OneNAND:mms_write_sectors: dma_map_single failed\n");
        return -1;
    }
    if (dev->ops->lock1(dev, block, 0)) {
        nand_dbg(NAND_DBG_FAIL, "<6>OneNAND: mms_write_sectors: can not unlock %d\n", block);
        return -1;
    }
    onenand_set_buffer(dev, address, count * 512);
    if (mode == 0) {
        unsigned int s = sector;
        int continued = 0;
        while (s < end && rc == 0) {
            unsigned int part_end = s < 4 && end > 4 ? 4 : end;
            struct onenand_cmd* d = desc(&cmds[0], ONENAND_PROGRAM_MARKED, continued ? CMD_CONTINUE : 0, block, s, part_end - s);
            d->fill = s >= 4 ? set_dirty2 : set_clean2;
            if (exec(dev, d)) {
                nand_dbg(NAND_DBG_ERROR, "<3>OneNAND:mms_write_sectors: timeout\n");
                rc = -1;
            } else if ((dev->cb.failure & CB_FAILED) || dev->eng.rest) {
                nand_dbg(NAND_DBG_FAIL, "<6>OneNAND:mss_write_sectors fail (stat=0x%x)\n", dev->cb.status);
                rc = -1;
            }
            continued = 1;
            s = part_end;
        }
    } else {
        unsigned int s = sector;
        int continued = 0;
        while (s < end && rc == 0) {
            unsigned int n = dev->sectors_per_page - (s & dev->page_mask);
            struct onenand_cmd* first;
            struct onenand_cmd* data;
            if (n > end - s) n = end - s;
            data = desc(&cmds[1], ONENAND_PROGRAM, continued ? CMD_CONTINUE : 0, block, s, n);
            first = data;
            if (s >= 4) {
                first = desc(&cmds[0], ONENAND_PROGRAM_SPARE_FILL, 0, block, s, n);
                first->fill = set_dirty;
                first->next = data;
            }
            if (exec(dev, first)) {
                nand_dbg(NAND_DBG_ERROR, "<3>OneNAND:mms_write_sectors(safe): timeout\n");
                rc = -1;
            } else if ((dev->cb.failure & CB_FAILED) || dev->eng.rest) {
                nand_dbg(NAND_DBG_FAIL, "<6>OneNAND:mss_write_sectors(safe) fail (stat=0x%x)\n", dev->cb.status);
                rc = -1;
            }
            continued = 1;
            s += n;
        }
    }
    dev->ops->lock1(dev, block, 1);
    return rc;
}

// Copies of [from, to) of the old block into the new one: data only below sector 4, with
// the spare (the written marks) from sector 4 on.
static int add_copies(struct onenand_cmd* d, int n, unsigned int old, unsigned int fresh, unsigned int from,
                      unsigned int to, unsigned int flags) {
    if (from < 4 && from < to) {
        unsigned int low = to < 4 ? to : 4;
        desc(&d[n], ONENAND_COPY_DATA, flags, old, from, low - from)->value1 = fresh;
        n++;
        from = low;
    }
    if (from < to) {
        desc(&d[n], ONENAND_COPYBACK, flags, old, from, to - from)->value1 = fresh;
        n++;
    }
    return n;
}

#define REWRITE_DESCS 12

static int mms_rewrite(struct onenand_device* dev, unsigned int fresh, unsigned int sector, unsigned int count,
                       unsigned int old, unsigned int logical, int last) {
    struct onenand_cmd d[REWRITE_DESCS];
    unsigned int spb = dev->sectors_per_block;
    unsigned int mask = dev->page_mask;
    unsigned int end = sector + count;
    unsigned int copy_flags = last ? CMD_LAST_TRY : CMD_IGNORE_SOFT_ECC;
    unsigned int data_flags = 0;
    int n = 0;
    int i;
    int failed_tag;

    dma_sync_sg_for_device(NULL, dev->sg, dev->sg_count, DMA_TO_DEVICE);
    if (dev->ops->lock1(dev, fresh, 0)) return -1;
    desc(&d[n], ONENAND_PROGRAM_SPARE_FILL, 0, fresh, 2, 2);
    d[n].fill = set_lbn;
    d[n].value1 = logical;
    d[n].value2 = old;
    n++;
    if ((sector == 0 && count == spb) || old == MMS_NO_BLOCK) {
        if (count) n++, desc(&d[n - 1], ONENAND_PROGRAM, 0, fresh, sector, count);
    } else {
        unsigned int first_page = sector & ~mask;
        unsigned int s = sector;
        n = add_copies(d, n, old, fresh, 0, count ? first_page : spb, copy_flags);
        if (count) {
            if (s & mask) {  // a first partial page: the old page with the new sectors in it
                unsigned int page_end = first_page + mask + 1;
                unsigned int k = (end < page_end ? end : page_end) - s;
                desc(&d[n++], ONENAND_LOAD_OVERWRITE, copy_flags, old, first_page, mask + 1);
                desc(&d[n++], ONENAND_OVERWRITE, data_flags | CMD_OVERWRITE, fresh, s, k);
                data_flags = CMD_CONTINUE;
                s += k;
            }
            if (end - s > mask && (end & ~mask) > s) {  // whole new pages
                unsigned int whole_end = end & ~mask;
                desc(&d[n++], ONENAND_PROGRAM, data_flags, fresh, s, whole_end - s);
                data_flags = CMD_CONTINUE;
                s = whole_end;
            }
            if (s < end) {  // a last partial page
                desc(&d[n++], ONENAND_LOAD_OVERWRITE, copy_flags, old, s, mask + 1);
                desc(&d[n++], ONENAND_OVERWRITE, data_flags | CMD_OVERWRITE, fresh, s, end - s);
                s = end;
            }
            n = add_copies(d, n, old, fresh, (end + mask) & ~mask, spb, copy_flags);
        }
    }
    desc(&d[n], ONENAND_PROGRAM_SPARE_FILL, CMD_LOCK_AFTER, fresh, 1, 1);
    d[n].fill = set_extra;
    d[n].value1 = 0;
    n++;
    if (old != MMS_NO_BLOCK) {
        desc(&d[n], ONENAND_ERASE, CMD_UNLOCK_BEFORE | CMD_LOCK_AFTER, old, 0, 0);
        d[n].tag = 1;
        n++;
    }
    desc(&d[n], ONENAND_PROGRAM_SPARE_FILL, CMD_UNLOCK_BEFORE | CMD_LOCK_AFTER, fresh, 0, 1);
    d[n].fill = set_extra;
    d[n].value1 = 0;
    d[n].tag = 2;
    n++;
    for (i = 0; i + 1 < n; i++) d[i].next = &d[i + 1];

    if (exec(dev, &d[0])) {
        nand_dbg(NAND_DBG_ERROR, "<3>OneNAND:mms_rewrite timeout (%d,%d,%d,%d) tag=%d\n", fresh, sector, count, old,
                 dev->cb.tag);
        return dev->cb.tag == 1 || dev->cb.tag == 2 ? -2 : -1;
    }
    if ((dev->cb.failure & CB_FAILED) || dev->eng.rest) {
        failed_tag = dev->cb.tag;
        nand_dbg(NAND_DBG_FAIL, "<6>OneNAND:mms_rewrite fail (%d,%d,%d,%d) (stat=0x%x) tag=%d\n", fresh, sector, count, old,
                 dev->cb.status, failed_tag);
        return failed_tag == 1 || failed_tag == 2 ? -2 : -1;
    }
    return 0;
}

const struct mms_onenand_ops mms_onenand_ops = {
    mms_load_meta, mms_read_lbn, mms_is_badblock, mms_mark_badblock, mms_assign_block, mms_set_extra, mms_rewrite,
    mms_write_sectors, mms_copy_sectors, mms_is_dirty,
};
