// OneNAND operations in interrupt mode (descriptor chains on the command engine) and in
// polling mode (the processor drives the registers and copies the buffers itself).
#include "drivers/corehub2/nand.h"
#include "platform/klib/delay.h"
#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"

#define RETRIES 3

static const char* retry_text(int attempt) { return attempt + 1 < RETRIES ? "(retry)" : ""; }
static const char* reset_text(int attempt) { return attempt + 1 < RETRIES ? " and retry" : ""; }

static struct onenand_cmd* cmd_init(struct onenand_device* dev, int slot, int type, unsigned int flags,
                                    unsigned int block, unsigned int sector, unsigned int nsect) {
    struct onenand_cmd* cmd = &dev->cmds[slot];

    memset(cmd, 0, sizeof *cmd);
    cmd->type = type;
    cmd->flags = flags;
    cmd->block = block;
    cmd->sector = sector;
    cmd->nsect = nsect;
    return cmd;
}

// Runs a chain from its first descriptor; 0, or -1 on a timeout.
static int run_chain(struct onenand_device* dev, struct onenand_cmd* first) {
    dev->cb.cur = first;
    onenand_exec_cmd(dev, &dev->cb);
    return sleep_until_done(dev);
}

// Runs one command without data; 0, or -1 on a timeout or a failure, each said with the
// command's name.
static int run_single(struct onenand_device* dev, int type, unsigned int block, const char* name) {
    struct onenand_cmd* cmd = cmd_init(dev, 0, type, 0, block, 0, 0);

    if (run_chain(dev, cmd)) {
        nand_dbg(NAND_DBG_ERROR, "<3>OneNAND:%s timeout\n", name);
        return -1;
    }
    if (dev->cb.failure & CB_FAILED) {
        nand_dbg(NAND_DBG_FAIL, "<6>OneNAND:%s fail (stat=0x%x)\n", name, dev->cb.status);
        return -1;
    }
    return 0;
}

static int intr_reset(struct onenand_device* dev) { return run_single(dev, ONENAND_RESET, 0, "reset"); }

// Ends a cache read that a timed-out chain left open (0x0C); 0 or -1.
static int finish_cache_read(struct onenand_device* dev, unsigned int block) {
    return run_single(dev, ONENAND_FINISH_CACHE, block, "finish_cache_read");
}

static int ecc_bits(u16 ecc) {
    int bits = 0;
    if (ecc & 0x8888) bits |= 8;
    if (ecc & 0x5555) bits |= 2;
    if (ecc & 0x2222) bits |= 4;
    return bits;
}

// The read chain: with cache read, a partial first page, the whole pages by cache read
// and the rest; without, one plain load.
static struct onenand_cmd* onenand_build_read_chain(struct onenand_device* dev, unsigned int block, unsigned int sector,
                                                    unsigned int count, unsigned int flags, int tag) {
    unsigned int spp = dev->sectors_per_page;
    unsigned int first_end;
    struct onenand_cmd* head = NULL;
    struct onenand_cmd** link = &head;
    int slot = 0;
    unsigned int whole;

    if (!dev->cache_read || (flags & CMD_ASSIST)) {
        head = cmd_init(dev, 0, ONENAND_LOAD, flags, block, sector, count);
        head->tag = tag;
        return head;
    }
    if (sector & dev->page_mask) {
        first_end = (sector & ~dev->page_mask) + spp;
        unsigned int n = sector + count <= (sector & ~dev->page_mask) + 3 * spp ? count : first_end - sector;
        *link = cmd_init(dev, slot++, ONENAND_LOAD, flags, block, sector, n);
        (*link)->tag = tag;
        link = &(*link)->next;
        sector += n;
        count -= n;
    }
    whole = count / spp;
    if (whole >= 2) {
        unsigned int continued = slot > 0 ? CMD_CONTINUE : 0;
        *link = cmd_init(dev, slot++, ONENAND_CACHE_READ, flags | continued, block, sector, whole * spp);
        (*link)->tag = tag;
        link = &(*link)->next;
        sector += whole * spp;
        count -= whole * spp;
    }
    if (count) {
        unsigned int continued = slot > 0 ? CMD_CONTINUE : 0;
        *link = cmd_init(dev, slot++, ONENAND_LOAD, flags | continued, block, sector, count);
        (*link)->tag = tag;
    }
    return head;
}

// Stops and reinitialises the Assist engine after a read it ran did not end well. Its start
// masked the chip's interrupt line, which only its own interrupt unmasks: a run that never
// ended left it masked, and the reset and the attempts after it would wait in vain.
static void assist_restart(struct onenand_device* dev) {
    ona_stop(dev);
    ona_init(dev->ona);
    dev->pdata->ops->clearirq();
    dev->pdata->ops->maskirq(1);
}

// Reads into the device's scatter list: 0 or the result bits (8 main uncorrectable, 4 spare
// uncorrectable, 2 corrected, 1 failed). `assist`: a request's read (the engine may run it),
// else a kernel buffer's, each with its own failure lines.
static int read_common(struct onenand_device* dev, unsigned int block, unsigned int sector, unsigned int count,
                       unsigned int* done, int assist, const char* name) {
    int attempt;
    int result = 1;

    for (attempt = 0; attempt < RETRIES; attempt++) {
        int with_ona = assist && attempt == 0 && dev->ona;
        unsigned int flags = with_ona ? (CMD_ASSIST | CMD_IGNORE_SOFT_ECC) : CMD_IGNORE_SOFT_ECC;
        struct onenand_cmd* chain;

        if (!assist && attempt + 1 == RETRIES) flags |= CMD_LAST_TRY;
        chain = onenand_build_read_chain(dev, block, sector, count, flags, with_ona ? 1 : 0);
        if (run_chain(dev, chain)) {
            nand_dbg(NAND_DBG_ERROR, "<3>OneNAND:%s timeout (tag = %d) (%d,%d,%d) (reset%s)\n", name, dev->cb.tag, block,
                     sector, count, reset_text(attempt));
            if (with_ona) assist_restart(dev);
            if (dev->eng.cache_read && finish_cache_read(dev, block)) break;
            if (intr_reset(dev)) break;
            result = 1;
            continue;
        }
        result = ecc_bits(dev->cb.ecc);
        if ((dev->cb.failure & CB_FAILED) || dev->eng.rest) {
            if ((dev->cb.failure & CB_FAILED) && assist) {
                nand_dbg(NAND_DBG_FAIL, "<6>OneNAND:%s fail (tag = %d) (%d,%d,%d) (stat = 0x%x) (rest = %d) %s\n", name,
                         dev->cb.tag, block, sector, count, dev->cb.status, dev->eng.rest, retry_text(attempt));
            } else if (dev->cb.failure & CB_FAILED) {
                nand_dbg(NAND_DBG_FAIL, "<6>OneNAND:%s fail (tag = %d) (%d,%d,%d) (stat = 0x%x) %s\n", name, dev->cb.tag,
                         block, sector, count, dev->cb.status, retry_text(attempt));
            } else if (assist) {
                nand_dbg(NAND_DBG_FAIL, "<6>OneNAND:%s fail (tag = %d) (%d,%d,%d) (rest_sectors = %d) %s\n", name, dev->cb.tag,
                         block, sector, count, dev->eng.rest, retry_text(attempt));
            } else {
                nand_dbg(NAND_DBG_FAIL, "<6>OneNAND:%s fail (tag = %d) (rest_sectors = %d) %s\n", name, dev->cb.tag,
                         dev->eng.rest, retry_text(attempt));
            }
            if (with_ona) assist_restart(dev);
            result |= 1;
            // What reached memory before the failure, over the chain's commands: never the
            // page that failed to load, nor a page whose DMA was stopped.
            if (done) *done = dev->eng.moved;
            continue;
        }
        if (done) *done = count;
        return result;
    }
    return result | 1;
}

static int intr_read_sg(struct onenand_device* dev, unsigned int block, unsigned int sector, unsigned int count,
                        unsigned int* done) {
    if (done) *done = 0;
    return read_common(dev, block, sector, count, done, 1, "read_sg");
}

static int intr_read_sectors(struct onenand_device* dev, unsigned int block, unsigned int sector, void* buffer,
                             unsigned int count, unsigned int* done) {
    dma_addr_t address = dma_map_single(NULL, buffer, count * 512, DMA_FROM_DEVICE);

    if (done) *done = 0;
    if (dma_mapping_error(address)) {
        nand_dbg(NAND_DBG_ERROR, "<3>OneNAND:read_sectors: dma_map_single failed\n");
        return 1;
    }
    onenand_set_buffer(dev, address, count * 512);
    return read_common(dev, block, sector, count, done, 0, "read_sectors");
}

static int program_common(struct onenand_device* dev, unsigned int block, unsigned int sector, unsigned int count,
                          const char* timeout_text, const char* fail_text, const char* rest_text) {
    struct onenand_cmd* cmd = cmd_init(dev, 0, ONENAND_PROGRAM, 0, block, sector, count);

    if (run_chain(dev, cmd)) {
        nand_dbg(NAND_DBG_ERROR, "%s", timeout_text);
        intr_reset(dev);
        return -1;
    }
    if (dev->cb.failure & CB_FAILED) {
        nand_dbg(NAND_DBG_FAIL, fail_text, dev->cb.status);
        return -1;
    }
    if (dev->eng.rest) {
        nand_dbg(NAND_DBG_FAIL, rest_text, dev->eng.rest);
        return -1;
    }
    return 0;
}

static int intr_write_sg(struct onenand_device* dev, unsigned int block, unsigned int sector, unsigned int count) {
    if (program_common(dev, block, sector, count, "<3>OneNAND:write_sg timeout\n", "<6>OneNAND:write_sg fail (stat = 0x%x)\n",
                       "<6>OneNAND:write_sg fail (rest_sectors = %d)\n")) {
        return -1;
    }
    return (int)count;
}

static int intr_write_sectors(struct onenand_device* dev, unsigned int block, unsigned int sector, const void* buffer,
                              unsigned int count) {
    dma_addr_t address = dma_map_single(NULL, (void*)buffer, count * 512, DMA_TO_DEVICE);

    if (dma_mapping_error(address)) {
        nand_dbg(NAND_DBG_ERROR, "<3>OneNAND:write_sectors: dma_map_single failed\n");
        return -1;
    }
    onenand_set_buffer(dev, address, count * 512);
    return program_common(dev, block, sector, count, "<3>OneNAND:write_sectors: timeout (reset)\n",
                          "<6>OneNAND:write_sectors fail (stat = 0x%x)\n", "<6>OneNAND:write_sectors fail (rest_sectors = %d)\n");
}

static int intr_copy_sectors(struct onenand_device* dev, unsigned int source, unsigned int sector, unsigned int count,
                             unsigned int destination, int with_spare) {
    int attempt;

    for (attempt = 0; attempt < RETRIES; attempt++) {
        struct onenand_cmd* cmd = cmd_init(dev, 0, with_spare ? ONENAND_COPYBACK : ONENAND_COPY_DATA,
                                           attempt + 1 == RETRIES ? CMD_IGNORE_ECC : 0, source, sector, count);
        cmd->value1 = destination;
        if (run_chain(dev, cmd)) {
            nand_dbg(NAND_DBG_ERROR, "<3>OneNAND:copy_sectors timeout (reset)\n");
            intr_reset(dev);
            return -1;
        }
        if (dev->cb.failure & CB_FAILED) {
            if (ONENAND_LOAD_ERROR(dev->cb.status)) {
                nand_dbg(NAND_DBG_FAIL, "<6>OneNAND:copy_sectors read error %s\n", retry_text(attempt));
                count = dev->eng.rest;
                sector = dev->eng.sector;
                continue;
            }
            nand_dbg(NAND_DBG_FAIL, "<6>OneNAND:copy_sectors fail (stat = 0x%x)\n", dev->cb.status);
            return -1;
        }
        if (dev->eng.rest) {
            nand_dbg(NAND_DBG_FAIL, "<6>OneNAND:copy_sectors fail (rest_sectors = %d)\n", dev->eng.rest);
            return -1;
        }
        return 0;
    }
    return -1;
}

static int intr_read_extra(struct onenand_device* dev, unsigned int block, unsigned int sector, void* buffer,
                           unsigned int count) {
    int attempt;
    int result = -1;

    if ((sector & dev->page_mask) + count > dev->sectors_per_page || count == 0) {
        nand_dbg(NAND_DBG_ERROR, "<3>OneNAND:read_extra: can not across page boundary.\n");
        return -1;
    }
    for (attempt = 0; attempt < RETRIES; attempt++) {
        struct onenand_cmd* cmd = cmd_init(dev, 0, ONENAND_LOAD_SPARE, CMD_LAST_TRY, block, sector, count);
        if (run_chain(dev, cmd)) {
            nand_dbg(NAND_DBG_ERROR, "<3>OneNAND:read_extra timeout (%d,%d) (reset%s)\n", block, sector, reset_text(attempt));
            if (intr_reset(dev)) break;
            continue;
        }
        if (dev->cb.failure & CB_FAILED) {
            nand_dbg(NAND_DBG_FAIL, "<6>OneNAND:read_extra fail (%d,%d) (stat = 0x%x) %s\n", block, sector, dev->cb.status,
                     retry_text(attempt));
            continue;
        }
        result = ONENAND_LOAD_ERROR(dev->cb.status) ? -2 : 0;
        break;
    }
    memcpy_fromio(buffer, (u8 __iomem*)dev->base + ONENAND_SPARERAM, count * dev->spare_per_sector);
    return result;
}

static int intr_write_extra(struct onenand_device* dev, unsigned int block, unsigned int sector, const void* buffer,
                            unsigned int count) {
    struct onenand_cmd* cmd = cmd_init(dev, 0, ONENAND_PROGRAM_SPARE, 0, block, sector, count);

    cmd->data = buffer;
    if (run_chain(dev, cmd)) {
        nand_dbg(NAND_DBG_ERROR, "<3>OneNAND:write_extra timeout (reset)\n");
        intr_reset(dev);
        return -1;
    }
    if (dev->cb.failure & CB_FAILED) {
        nand_dbg(NAND_DBG_FAIL, "<6>OneNAND:write_extra fail (stat = 0x%x)\n", dev->cb.status);
        return -1;
    }
    return 0;
}

static int intr_lock1(struct onenand_device* dev, unsigned int block, int lock) {
    int rc;

    dev->pdata->ops->maskirq(0);
    rc = onenand_lock1_core(dev, block, lock);
    dev->pdata->ops->clearirq();
    dev->pdata->ops->maskirq(1);
    return rc;
}

static int intr_erase_block(struct onenand_device* dev, unsigned int block) {
    int attempt;
    int result = -1;

    if (dev->ops->lock1(dev, block, 0)) {
        nand_dbg(NAND_DBG_FAIL, "<6>OneNAND:erase_block: can not unlock %d\n", block);
        return -1;
    }
    for (attempt = 0; attempt < RETRIES; attempt++) {
        struct onenand_cmd* cmd = cmd_init(dev, 0, ONENAND_ERASE, 0, block, 0, 0);
        if (run_chain(dev, cmd)) {
            nand_dbg(NAND_DBG_ERROR, "<3>OneNAND:erase_block timeout (block=%d) (reset%s)\n", block, reset_text(attempt));
            if (intr_reset(dev)) break;
            continue;
        }
        if (dev->cb.failure & CB_FAILED) {
            nand_dbg(NAND_DBG_FAIL, "<6>OneNAND:erase_block fail (block=%d, stat=0x%x) %s\n", block, dev->cb.status,
                     retry_text(attempt));
            continue;
        }
        result = 0;
        break;
    }
    dev->ops->lock1(dev, block, 1);
    return result;
}

// Ends a multi-block erase the chip may still hold, then resets it.
static void erase_multi_stop(struct onenand_device* dev, const u16* list) {
    if (onenand_read(dev, ONENAND_REG_COMMAND) == 0x95) {
        struct onenand_cmd* cmd = cmd_init(dev, 0, ONENAND_ERASE, 0, list[0], 0, 0);
        if (run_chain(dev, cmd)) {
            nand_dbg(NAND_DBG_ERROR, "<3>OneNAND: erase_block_error_stop timeout (block=%d)\n", list[0]);
        } else if (dev->cb.failure & CB_FAILED) {
            nand_dbg(NAND_DBG_FAIL, "<6>OneNAND: erase_block fail (block=%d, stat=0x%x)\n", list[0], dev->cb.status);
        }
    }
    intr_reset(dev);
}

static int intr_erase_multi_block(struct onenand_device* dev, const u16* list, int n) {
    int i;
    int attempt;
    int result = -1;

    if (n < 1 || n > 64) {
        nand_dbg(NAND_DBG_ERROR, "<3>OneNAND:erase_multi_block illegal nr_blocks %d\n", n);
        return -1;
    }
    for (i = 0; i < n; i++) {
        if (dev->ops->lock1(dev, list[i], 0)) {
            nand_dbg(NAND_DBG_FAIL, "<6>OneNAND: lock error: flag = %d, block = %d\n", 0, list[i]);
            for (i = 0; i < n; i++) dev->ops->lock1(dev, list[i], 1);
            return -1;
        }
    }
    for (attempt = 0; attempt < RETRIES; attempt++) {
        struct onenand_cmd* first;
        if (n == 1) {
            first = cmd_init(dev, 0, ONENAND_ERASE, CMD_TOLERATE_FAIL, list[0], 0, 0);
        } else {
            first = cmd_init(dev, 0, ONENAND_MULTI_ERASE, 0, 0, 0, (unsigned int)(n - 1));
            first->data = list;
            first->next = cmd_init(dev, 1, ONENAND_ERASE, CMD_TOLERATE_FAIL, list[n - 1], 0, 0);
            first->next->tag = 1;
        }
        struct onenand_cmd* verify = cmd_init(dev, 2, ONENAND_ERASE_VERIFY, 0, 0, 0, (unsigned int)n);
        verify->data = list;
        verify->tag = 2;
        if (n == 1) first->next = verify;
        else first->next->next = verify;
        if (run_chain(dev, first)) {
            nand_dbg(NAND_DBG_ERROR, "<3>OneNAND: erase_multi_block timeout (reset%s)\n", reset_text(attempt));
            erase_multi_stop(dev, list);
            continue;
        }
        if (dev->cb.failure & CB_FAILED) {
            nand_dbg(NAND_DBG_FAIL, "<6>OneNAND: erase_multi_block fail (tag=%d) %s\n", dev->cb.tag, retry_text(attempt));
            erase_multi_stop(dev, list);
            continue;
        }
        result = 0;
        break;
    }
    for (i = 0; i < n; i++) dev->ops->lock1(dev, list[i], 1);
    return result;
}

static int any_is_badblock(struct onenand_device* dev, unsigned int block) {
    u8 spare[16];
    u16 word;

    if (dev->ops->read_extra(dev, block, 0, spare, 1) == -1) return 1;
    memcpy(&word, spare, 2);
    if (word != 0xFFFF) return 1;
    if (dev->ops->read_extra(dev, block, dev->sectors_per_page, spare, 1) == -1) return 1;
    memcpy(&word, spare, 2);
    return word != 0xFFFF;
}

static int lock_all(struct onenand_device* dev, int lock) {
    unsigned int block;
    int result = 0;

    for (block = lock ? dev->user_area : 0; block < dev->nblocks; block++) {
        int attempt;
        int ok = 0;

        if (!lock) {
            onenand_write(dev, ONENAND_REG_START_BLOCK, (u16)block);
            if (onenand_read(dev, ONENAND_REG_WP_STATUS) & 0x4) continue;
        }
        for (attempt = 0; attempt < RETRIES; attempt++) {
            struct onenand_cmd* cmd = cmd_init(dev, 0, lock ? ONENAND_LOCK : ONENAND_UNLOCK, 0, block, 0, 0);
            if (run_chain(dev, cmd)) {
                nand_dbg(NAND_DBG_ERROR, lock ? "<3>OneNAND:lock timeout (block=%d) (reset%s)\n"
                                              : "<3>OneNAND:unlock timeout (block=%d) (reset%s)\n",
                         block, reset_text(attempt));
                if (intr_reset(dev)) return -1;
                continue;
            }
            if (dev->cb.failure & CB_FAILED) {
                nand_dbg(NAND_DBG_FAIL, lock ? "<6>OneNAND:lock fail (block=%d, stat = 0x%x) %s\n"
                                             : "<6>OneNAND:unlock fail (block=%d, stat = 0x%x) %s\n",
                         block, dev->cb.status, retry_text(attempt));
                continue;
            }
            ok = 1;
            break;
        }
        if (!ok) result = -1;
    }
    return result;
}

static int intr_lock(struct onenand_device* dev) { return lock_all(dev, 1); }
static int intr_unlock(struct onenand_device* dev) { return lock_all(dev, 0); }

static int any_suspend(struct onenand_device* dev) {
    const struct nand_platform_ops* p = dev->pdata->ops;

    p->elapse_timer(0);
    while (onenand_read(dev, ONENAND_REG_STATUS) & 0x8000) {
        if (p->elapse_timer(10)) {
            printk("<6>OneNAND: suspend timeout\n");
            dev->ops->reset(dev);
            break;
        }
        cpu_relax();
    }
    disable_irq(dev->pdata->irq);
    disable_irq(dev->pdata->dma_irq);
    if (dev->ona) ona_irq(dev, 0);
    return 0;
}

static int any_resume(struct onenand_device* dev) {
    unsigned long flags;

    onenand_write(dev, ONENAND_REG_INTERRUPT, 0);
    local_irq_save(flags);
    onenand_write(dev, ONENAND_REG_SYSCONF1, dev->sysconf1);
    local_irq_restore(flags);
    dev->pdata->ops->clearirq();
    enable_irq(dev->pdata->irq);
    enable_irq(dev->pdata->dma_irq);
    if (dev->ona) {
        ona_irq(dev, 1);
        if (ona_init(dev->ona)) {
            printk("<3>ONA: init failed, opretion continued without ONA\n");
            ona_unregister(dev);
        }
    }
    return 0;
}

// ---- polling mode --------------------------------------------------------------------------------

// The polled completion wait: 0, -1 (failed), -2 (time-out), -3 (load error: main area or
// no uncorrectable bits), -4 (only the spare area uncorrectable).
static int poll_wait(struct onenand_device* dev) {
    const struct nand_platform_ops* p = dev->pdata->ops;
    u16 status;
    u16 ecc;

    p->flushfifo();
    p->elapse_timer(0);
    while (!(onenand_read(dev, ONENAND_REG_INTERRUPT) & ONENAND_INT_DONE)) {
        if (p->elapse_timer(10)) return -2;
        cpu_relax();
    }
    status = onenand_read(dev, ONENAND_REG_STATUS);
    if (!(status & ONENAND_STATUS_ERROR)) return 0;
    onenand_dump_regs(dev, NAND_DBG_ERROR);
    if (!ONENAND_LOAD_ERROR(status)) return -1;
    ecc = onenand_read(dev, ONENAND_REG_ECC_STATUS);
    if ((ecc & 0x8888) || !(ecc & 0xAAAA)) return -3;
    return -4;
}

static void poll_issue(struct onenand_device* dev, u16 code) {
    onenand_write(dev, ONENAND_REG_INTERRUPT, 0);
    onenand_write(dev, ONENAND_REG_COMMAND, code);
}

static void poll_address(struct onenand_device* dev, unsigned int block, unsigned int sector, unsigned int buffer,
                         unsigned int n) {
    onenand_write(dev, ONENAND_REG_SA1, (u16)block);
    onenand_write(dev, ONENAND_REG_SA8, onenand_sa8(dev, sector));
    onenand_write(dev, ONENAND_REG_START_BUFFER, (u16)((buffer ? 0xC00 : 0x800) | (n & dev->page_mask)));
}

static int reset_poll(struct onenand_device* dev) {
    unsigned long flags;
    const struct nand_platform_ops* p = dev->pdata->ops;

    poll_issue(dev, 0xF3);
    p->elapse_timer(0);
    while (!p->elapse_timer(1)) cpu_relax();
    local_irq_save(flags);
    onenand_write(dev, ONENAND_REG_SYSCONF1, dev->sysconf1);
    local_irq_restore(flags);
    return poll_wait(dev) == 0 ? 0 : -1;
}

// A polled operation keeps the chip's interrupt line masked: its commands are no business
// of the interrupt handler.
static void poll_begin(struct onenand_device* dev) { dev->pdata->ops->maskirq(0); }
static int poll_end(struct onenand_device* dev, int rc) {
    dev->pdata->ops->clearirq();
    dev->pdata->ops->maskirq(1);
    return rc;
}

// Up to three attempts of `step`; a time-out resets the chip first.
typedef int (*poll_step_fn)(struct onenand_device*, void* context);
static int poll_retry(struct onenand_device* dev, poll_step_fn step, void* context) {
    int attempt;
    int rc = -1;

    for (attempt = 0; attempt < RETRIES; attempt++) {
        rc = step(dev, context);
        if (rc == 0) return 0;
        if (rc == -2 && reset_poll(dev)) return -1;
    }
    return -1;
}

struct poll_rw {
    unsigned int block, sector, count;
    u8* buffer;
    const u8* spare;
    unsigned int destination;
    int with_spare;
};

static int read_sectors_step(struct onenand_device* dev, void* context) {
    struct poll_rw* rw = (struct poll_rw*)context;
    unsigned int s = rw->sector;
    unsigned int left = rw->count;
    u8* out = rw->buffer;
    unsigned int buffer = 0;

    while (left) {
        unsigned int n = dev->sectors_per_page - (s & dev->page_mask);
        int rc;
        if (n > left) n = left;
        poll_address(dev, rw->block, s, buffer, n);
        poll_issue(dev, 0x00);
        rc = poll_wait(dev);
        if (rc) return rc;
        if (onenand_read(dev, ONENAND_REG_ECC_STATUS)) return -3;
        memcpy_fromio(out, (u8 __iomem*)dev->base + onenand_buffer_offset(dev, buffer), n * 512);
        out += n * 512;
        s += n;
        left -= n;
        buffer ^= 1;
    }
    return 0;
}

static int poll_read_sectors(struct onenand_device* dev, unsigned int block, unsigned int sector, void* buffer,
                             unsigned int count, unsigned int* done) {
    struct poll_rw rw = {block, sector, count, (u8*)buffer, NULL, 0, 0};

    poll_begin(dev);
    if (poll_end(dev, poll_retry(dev, read_sectors_step, &rw))) {
        if (done) *done = 0;
        return 1;
    }
    if (done) *done = count;
    return 0;
}

static int poll_write_sectors(struct onenand_device* dev, unsigned int block, unsigned int sector, const void* buffer,
                              unsigned int count) {
    unsigned int s = sector;
    unsigned int left = count;
    const u8* in = (const u8*)buffer;
    unsigned int buf = 0;

    poll_begin(dev);
    while (left) {
        unsigned int n = dev->sectors_per_page - (s & dev->page_mask);
        unsigned int spare = onenand_spare_offset(dev, buf);
        if (n > left) n = left;
        memcpy_toio((u8 __iomem*)dev->base + onenand_buffer_offset(dev, buf), in, n * 512);
        memset_io((u8 __iomem*)dev->base + spare, 0xFF, dev->spare_per_page);
        if (dev->attached_spare && s == sector) {
            memcpy_toio((u8 __iomem*)dev->base + spare, dev->attached_spare, dev->spare_per_sector);
        }
        poll_address(dev, block, s, buf, n);
        poll_issue(dev, 0x80);
        if (poll_wait(dev)) return poll_end(dev, -1);
        in += n * 512;
        s += n;
        left -= n;
        buf ^= 1;
    }
    return poll_end(dev, 0);
}

static int read_extra_step(struct onenand_device* dev, void* context) {
    struct poll_rw* rw = (struct poll_rw*)context;

    poll_address(dev, rw->block, rw->sector, 0, rw->count);
    poll_issue(dev, 0x13);
    return poll_wait(dev);
}

static int poll_read_extra(struct onenand_device* dev, unsigned int block, unsigned int sector, void* buffer,
                           unsigned int count) {
    struct poll_rw rw = {block, sector, count, NULL, NULL, 0, 0};
    int rc;

    if ((sector & dev->page_mask) + count > dev->sectors_per_page || count == 0) {
        nand_dbg(NAND_DBG_ERROR, "<3>OneNAND:read_extra: can not across page boundary.\n");
        return -1;
    }
    poll_begin(dev);
    rc = poll_end(dev, poll_retry(dev, read_extra_step, &rw));
    memcpy_fromio(buffer, (u8 __iomem*)dev->base + ONENAND_SPARERAM, count * dev->spare_per_sector);
    return rc;
}

static int poll_write_extra(struct onenand_device* dev, unsigned int block, unsigned int sector, const void* buffer,
                            unsigned int count) {
    memcpy_toio((u8 __iomem*)dev->base + ONENAND_SPARERAM, buffer, count * dev->spare_per_sector);
    poll_begin(dev);
    poll_address(dev, block, sector, 0, count);
    poll_issue(dev, 0x1A);
    return poll_end(dev, poll_wait(dev) ? -1 : 0);
}

static int lock1_step(struct onenand_device* dev, void* context) {
    struct poll_rw* rw = (struct poll_rw*)context;

    onenand_write(dev, ONENAND_REG_START_BLOCK, (u16)rw->block);
    poll_issue(dev, rw->count ? 0x2A : 0x23);
    return poll_wait(dev);
}

static int poll_lock1(struct onenand_device* dev, unsigned int block, int lock) {
    struct poll_rw rw = {block, 0, (unsigned int)(lock != 0), NULL, NULL, 0, 0};

    poll_begin(dev);
    return poll_end(dev, poll_retry(dev, lock1_step, &rw));
}

static int erase_step(struct onenand_device* dev, void* context) {
    struct poll_rw* rw = (struct poll_rw*)context;

    onenand_write(dev, ONENAND_REG_SA1, (u16)rw->block);
    poll_issue(dev, 0x94);
    return poll_wait(dev);
}

static int poll_erase_block(struct onenand_device* dev, unsigned int block) {
    struct poll_rw rw = {block, 0, 0, NULL, NULL, 0, 0};
    struct poll_rw lock = {block, 0, 0, NULL, NULL, 0, 0};
    int rc;

    poll_begin(dev);
    if (poll_retry(dev, lock1_step, &lock)) {
        nand_dbg(NAND_DBG_FAIL, "<6>OneNAND:erase_block: can not unlock %d\n", block);
        return poll_end(dev, -1);
    }
    rc = poll_retry(dev, erase_step, &rw);
    lock.count = 1;
    (void)poll_retry(dev, lock1_step, &lock);
    return poll_end(dev, rc);
}

static int copy_step_poll(struct onenand_device* dev, void* context) {
    struct poll_rw* rw = (struct poll_rw*)context;

    while (rw->count) {
        unsigned int n = dev->sectors_per_page - (rw->sector & dev->page_mask);
        int rc;
        if (n > rw->count) n = rw->count;
        poll_address(dev, rw->block, rw->sector, 0, n);
        poll_issue(dev, 0x00);
        rc = poll_wait(dev);
        if (rc && rc != -4) return rc;
        if (!rw->with_spare) memset_io((u8 __iomem*)dev->base + onenand_spare_offset(dev, 0), 0xFF, dev->spare_per_page);
        poll_address(dev, rw->destination, rw->sector, 0, n);
        poll_issue(dev, 0x80);
        rc = poll_wait(dev);
        if (rc) return rc;
        rw->sector += n;
        rw->count -= n;
    }
    return 0;
}

static int poll_copy_sectors(struct onenand_device* dev, unsigned int source, unsigned int sector, unsigned int count,
                             unsigned int destination, int with_spare) {
    struct poll_rw rw = {source, sector, count, NULL, NULL, destination, with_spare};

    poll_begin(dev);
    return poll_end(dev, poll_retry(dev, copy_step_poll, &rw));
}

static int poll_reset(struct onenand_device* dev) {
    poll_begin(dev);
    return poll_end(dev, reset_poll(dev));
}

const struct onenand_ops onenand_intr_ops = {
    intr_read_sg,      intr_write_sg,    intr_read_sectors, intr_write_sectors, intr_copy_sectors, intr_read_extra,
    intr_write_extra,  intr_erase_block, intr_erase_multi_block, any_is_badblock, intr_reset, intr_lock,
    intr_unlock,       intr_lock1,       set_poll,          any_suspend,        any_resume,
};

const struct onenand_ops onenand_poll_ops = {
    intr_read_sg,     intr_write_sg,    poll_read_sectors, poll_write_sectors, poll_copy_sectors, poll_read_extra,
    poll_write_extra, poll_erase_block, NULL,              any_is_badblock,    poll_reset,        intr_lock,
    intr_unlock,      poll_lock1,       set_poll,          any_suspend,        any_resume,
};
