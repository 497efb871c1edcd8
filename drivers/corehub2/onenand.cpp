// OneNAND device: registration, geometry and the command engine (chains of command
// descriptors, interrupt-driven with DMA between memory and the chip's two buffers).
#include "drivers/corehub2/nand.h"
#include "platform/klib/delay.h"
#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"

static struct onenand_device onenand_dev;

#define CODE_COPY_DATA 0xFFFF  // the engine's marker for the data-only copy

static const u16 onenand_codes[ONENAND_TYPES] = {
    0x00, 0x80, 0x13, 0x1A, 0x1A, 0x1B, CODE_COPY_DATA, 0x94, 0x23, 0x2A, 0xF3, 0x80, 0x0E, 0x0C, 0x00, 0x80, 0x95, 0x71,
};

static int cmd_is_read(int type) { return type == ONENAND_LOAD || type == ONENAND_CACHE_READ; }
static int cmd_is_write(int type) {
    return type == ONENAND_PROGRAM || type == ONENAND_PROGRAM_MARKED || type == ONENAND_OVERWRITE;
}

void onenand_dump_regs(struct onenand_device* dev, unsigned int bit) {
    nand_dbg(bit, "<3>INTSTAT=0x%04x STAT  =0x%04x ECCSTAT=0x%04x\n", onenand_read(dev, ONENAND_REG_INTERRUPT),
             onenand_read(dev, ONENAND_REG_STATUS), onenand_read(dev, ONENAND_REG_ECC_STATUS));
    nand_dbg(bit, "<3>CMD    =0x%04x SADDR1=0x%04x SADDR8 =0x%04x\n", onenand_read(dev, ONENAND_REG_COMMAND),
             onenand_read(dev, ONENAND_REG_SA1), onenand_read(dev, ONENAND_REG_SA8));
    nand_dbg(bit, "<3>SADDR3 =0x%04x SADDR4=0x%04x SBUF   =0x%04x\n", onenand_read(dev, ONENAND_REG_SA3),
             onenand_read(dev, ONENAND_REG_SA4), onenand_read(dev, ONENAND_REG_START_BUFFER));
}

// ---- polled single-block lock ---------------------------------------------------------------------

int onenand_lock1_core(struct onenand_device* dev, unsigned int block, int lock) {
    const struct nand_platform_ops* p = dev->pdata->ops;
    int attempt;
    int i;
    int rose;

    for (attempt = 0; attempt < 3; attempt++) {
        onenand_write(dev, ONENAND_REG_START_BLOCK, (u16)block);
        onenand_write(dev, ONENAND_REG_INTERRUPT, 0);
        onenand_write(dev, ONENAND_REG_COMMAND, lock ? 0x2A : 0x23);
        p->flushfifo();
        rose = 0;
        for (i = 0; i < 5; i++) {
            if (p->pollirq()) {
                rose = 1;
                break;
            }
            udelay(25);
        }
        p->clearirq();
        if (rose && !(onenand_read(dev, ONENAND_REG_STATUS) & ONENAND_STATUS_ERROR)) return 0;
    }
    return -1;
}

// The polled lock of a chain step: its command is no business of the interrupt handler.
static void chain_lock1(struct onenand_device* dev, unsigned int block, int lock) {
    dev->pdata->ops->maskirq(0);
    onenand_lock1_core(dev, block, lock);
    dev->pdata->ops->clearirq();
    dev->pdata->ops->maskirq(1);
}

// ---- transfers -------------------------------------------------------------------------------------

void onenand_set_buffer(struct onenand_device* dev, dma_addr_t address, unsigned int length) {
    dev->sg[0].page = NULL;
    dev->sg[0].offset = 0;
    dev->sg[0].dma_address = address;
    dev->sg[0].length = length;
    dev->sg_count = 1;
}

// Link items for `sectors` sectors between the chip buffer (at `offset` in the window)
// and the scatter list from its cursor; starts the DMA.
static void dma_setup(struct onenand_device* dev, unsigned int offset, unsigned int sectors, int to_chip) {
    struct onenand_engine* e = &dev->eng;
    const struct nand_platform_ops* p = dev->pdata->ops;
    u32 chip = dev->pdata->window_base + offset;
    u32 bytes = sectors * 512;
    int n = 0;

    while (bytes && e->sg_index < dev->sg_count && n < ONENAND_LLI_MAX) {
        struct scatterlist* sg = &dev->sg[e->sg_index];
        u32 take = sg->length - e->sg_offset;
        u32 mem = sg->dma_address + e->sg_offset;

        if (take > bytes) take = bytes;
        if (take > 4095 * 4) take = 4095 * 4;
        if (to_chip) p->dmasetup(&dev->lli[n], mem, chip, 0, take, 0);
        else p->dmasetup(&dev->lli[n], chip, mem, 0, take, 0);
        if (n > 0) dev->lli[n - 1].next = virt_to_bus(&dev->lli[n]);
        n++;
        chip += take;
        bytes -= take;
        e->sg_offset += take;
        if (e->sg_offset >= sg->length) {
            e->sg_index++;
            e->sg_offset = 0;
        }
    }
    if (n == 0) return;
    dev->lli[n - 1].control |= 0x80000000u;
    e->dma_busy = 1;
    p->dmastart(&dev->lli[0], to_chip ? 1 : 0);
}

static void write_start_buffer(struct onenand_device* dev, unsigned int buffer, unsigned int sectors) {
    onenand_write(dev, ONENAND_REG_START_BUFFER, (u16)((buffer ? 0xC00 : 0x800) | (sectors & dev->page_mask)));
}

static void issue(struct onenand_device* dev, u16 code) {
    dev->eng.chip_busy = 1;
    onenand_write(dev, ONENAND_REG_INTERRUPT, 0);
    onenand_write(dev, ONENAND_REG_COMMAND, code);
}

static unsigned int step_of(struct onenand_device* dev, unsigned int sector, unsigned int rest) {
    unsigned int n = dev->sectors_per_page - (sector & dev->page_mask);
    return n < rest ? n : rest;
}

// Loads the next step of a read into `buffer`.
static void load_step(struct onenand_device* dev, unsigned int buffer) {
    struct onenand_engine* e = &dev->eng;
    unsigned int n = step_of(dev, e->sector, e->rest);
    u16 code = e->code;

    if (code == 0x0E && e->rest == n) code = 0x0C;  // the last page ends the cache read
    if (code == 0x0E) e->cache_read = 1;
    if (code == 0x0C) e->cache_read = 0;
    e->step = n;
    e->buffer = buffer;
    onenand_write(dev, ONENAND_REG_SA1, (u16)e->block);
    onenand_write(dev, ONENAND_REG_SA8, onenand_sa8(dev, e->sector));
    write_start_buffer(dev, buffer, n);
    issue(dev, code);
}

// Programs the step filled into `buffer` (sectors at `sector`).
static void program_step(struct onenand_device* dev, unsigned int buffer, unsigned int sector, unsigned int n) {
    struct onenand_engine* e = &dev->eng;
    struct onenand_cmd* cmd = dev->cb.cur;
    unsigned int spare = onenand_spare_offset(dev, buffer);

    if (cmd->type == ONENAND_PROGRAM) {
        memset_io((u8 __iomem*)dev->base + spare, 0xFF, dev->spare_per_page);
        if (dev->attached_spare && sector == cmd->sector) {
            memcpy_toio((u8 __iomem*)dev->base + spare, dev->attached_spare, dev->spare_per_sector);
        }
    }
    e->step = n;
    e->buffer = buffer;
    e->chip_busy = 1;
    onenand_write(dev, ONENAND_REG_SA1, (u16)e->block);
    onenand_write(dev, ONENAND_REG_SA8, onenand_sa8(dev, sector));
    write_start_buffer(dev, buffer, n);
    issue(dev, 0x80);
}

// Fills the other buffer with the next step of a write by DMA.
static void fill_step(struct onenand_device* dev, unsigned int buffer) {
    struct onenand_engine* e = &dev->eng;
    unsigned int n = step_of(dev, e->dma_sector, e->dma_rest);

    e->dma_sectors = n;
    e->dma_buffer = buffer;
    e->ready_sector = e->dma_sector;
    dma_setup(dev, onenand_buffer_offset(dev, buffer), n, 1);
}

static void copy_step(struct onenand_device* dev) {
    struct onenand_engine* e = &dev->eng;
    unsigned int n = step_of(dev, e->sector, e->rest);

    e->step = n;
    onenand_write(dev, ONENAND_REG_SA1, (u16)e->block);
    onenand_write(dev, ONENAND_REG_SA8, onenand_sa8(dev, e->sector));
    write_start_buffer(dev, 0, n);
    if (e->code == 0x1B) {
        onenand_write(dev, ONENAND_REG_SA3, (u16)e->dst_block);
        onenand_write(dev, ONENAND_REG_SA4, onenand_sa8(dev, e->sector));
        issue(dev, 0x1B);
    } else if (e->copy_phase == 0) {
        issue(dev, 0x00);
    } else {
        memset_io((u8 __iomem*)dev->base + onenand_spare_offset(dev, 0), 0xFF, dev->spare_per_page);
        onenand_write(dev, ONENAND_REG_SA1, (u16)e->dst_block);
        issue(dev, 0x80);
    }
}

static void list_step(struct onenand_device* dev) {
    struct onenand_engine* e = &dev->eng;
    const u16* list = (const u16*)dev->cb.cur->data;

    onenand_write(dev, ONENAND_REG_SA1, list[e->list_index]);
    issue(dev, e->code);
}

// Starts the current descriptor. 0, or -1 for a type outside the table.
static int do_cmd(struct onenand_device* dev) {
    struct onenand_cb* cb = &dev->cb;
    struct onenand_cmd* cmd = cb->cur;
    struct onenand_engine* e = &dev->eng;
    unsigned int page_sector;

    if (cmd->type < 0 || cmd->type >= ONENAND_TYPES) return -1;
    cb->tag = cmd->tag;
    if (!(cmd->flags & CMD_CONTINUE) && (cmd_is_read(cmd->type) || cmd_is_write(cmd->type))) {
        e->sg_index = 0;
        e->sg_offset = 0;
    }
    e->code = onenand_codes[cmd->type];
    e->block = cmd->block;
    e->dst_block = cmd->value1;
    e->sector = cmd->sector;
    e->rest = cmd->nsect;
    e->dma_rest = cmd->nsect;
    e->dma_sector = cmd->sector;
    e->chip_busy = 0;
    e->dma_busy = 0;
    e->ready = 0;
    e->copy_phase = 0;
    e->list_index = 0;
    e->direction = cmd_is_read(cmd->type) ? 1 : cmd_is_write(cmd->type) ? 2 : 0;
    if (cmd->flags & CMD_UNLOCK_BEFORE) chain_lock1(dev, cmd->block, 0);
    if ((cmd->flags & CMD_ASSIST) && dev->ona) {
        if (dev->ona->start(dev, dev->ona, cmd) == 0) return 0;
        nand_dbg(NAND_DBG_ERROR, "<3>OneNAND Assist: cannot start, exec cmd without OneNAND Assist\n");
    }
    switch (cmd->type) {
    case ONENAND_LOAD:
    case ONENAND_CACHE_READ:
        load_step(dev, 0);
        break;
    case ONENAND_PROGRAM:
    case ONENAND_PROGRAM_MARKED:
        if (cmd->type == ONENAND_PROGRAM_MARKED && cmd->fill) cmd->fill(dev, cmd);
        fill_step(dev, 0);
        break;
    case ONENAND_OVERWRITE:
        // The page loaded into buffer 0 by the type 14 before: the new sectors go in at
        // their place; its metadata area (sectors 0-3 of a block) is left erased.
        page_sector = cmd->sector & ~dev->page_mask;
        e->overwrite_offset = cmd->sector & dev->page_mask;
        if (page_sector < 4) {
            unsigned int k;
            for (k = 0; k < dev->sectors_per_page && page_sector + k < 4; k++) {
                memset_io((u8 __iomem*)dev->base + onenand_spare_offset(dev, 0) + k * dev->spare_per_sector, 0xFF,
                          dev->spare_per_sector);
            }
        }
        e->dma_sectors = cmd->nsect;
        e->dma_buffer = 0;
        dma_setup(dev, onenand_buffer_offset(dev, 0) + e->overwrite_offset * 512, cmd->nsect, 1);
        break;
    case ONENAND_LOAD_OVERWRITE:
        onenand_write(dev, ONENAND_REG_SA1, (u16)cmd->block);
        onenand_write(dev, ONENAND_REG_SA8, onenand_sa8(dev, cmd->sector & ~dev->page_mask));
        write_start_buffer(dev, 0, 0);
        issue(dev, 0x00);
        break;
    case ONENAND_LOAD_SPARE:
    case ONENAND_PROGRAM_SPARE:
    case ONENAND_PROGRAM_SPARE_FILL:
        if (cmd->type == ONENAND_PROGRAM_SPARE) {
            memcpy_toio((u8 __iomem*)dev->base + ONENAND_SPARERAM, cmd->data, cmd->nsect * dev->spare_per_sector);
        } else if (cmd->type == ONENAND_PROGRAM_SPARE_FILL) {
            cmd->fill(dev, cmd);
        }
        onenand_write(dev, ONENAND_REG_SA1, (u16)cmd->block);
        onenand_write(dev, ONENAND_REG_SA8, onenand_sa8(dev, cmd->sector));
        write_start_buffer(dev, 0, cmd->nsect);
        issue(dev, e->code);
        break;
    case ONENAND_COPYBACK:
    case ONENAND_COPY_DATA:
        copy_step(dev);
        break;
    case ONENAND_ERASE:
    case ONENAND_RESET:
    case ONENAND_FINISH_CACHE:
        onenand_write(dev, ONENAND_REG_SA1, (u16)cmd->block);
        issue(dev, e->code);
        break;
    case ONENAND_UNLOCK:
    case ONENAND_LOCK:
        onenand_write(dev, ONENAND_REG_START_BLOCK, (u16)cmd->block);
        issue(dev, e->code);
        break;
    case ONENAND_MULTI_ERASE:
    case ONENAND_ERASE_VERIFY:
        e->rest = cmd->nsect;
        list_step(dev);
        break;
    }
    return 0;
}

static void onenand_tasklet(unsigned long data) {
    struct onenand_device* dev = (struct onenand_device*)data;

    clear_bit(0, &dev->tasklet_scheduled);
    dev->cb.done = 1;
    wake_up(&dev->cb.wq);
}

static void end_chain(struct onenand_device* dev) {
    if (!test_and_set_bit(0, &dev->tasklet_scheduled)) tasklet_schedule(&dev->tasklet);
}

void onenand_next_cmd(struct onenand_device* dev) {
    struct onenand_cb* cb = &dev->cb;
    struct onenand_cmd* cmd = cb->cur;

    if (!cmd) return;
    if ((cmd->flags & CMD_LOCK_AFTER) && !(cb->failure & CB_FAILED)) chain_lock1(dev, cmd->block, 1);
    if ((cb->failure & CB_FAILED) || !cmd->next) {
        end_chain(dev);
        return;
    }
    cb->cur = cmd->next;
    if (do_cmd(dev) < 0) {
        cb->failure |= CB_FAILED;
        end_chain(dev);
    }
}

static int read_done(struct onenand_engine* e) { return e->rest == 0 && !e->chip_busy && !e->dma_busy && !e->ready; }

// The failure code of a failed status (interrupt context).
static void record_failure(struct onenand_device* dev, struct onenand_cmd* cmd, u16 status) {
    struct onenand_cb* cb = &dev->cb;
    unsigned int code;
    u16 ecc;

    cb->status |= status;
    nand_dbg(NAND_DBG_FAIL, "<6>OneNAND: fail (0x%x)\n", status);
    if (cmd->flags & CMD_TOLERATE_FAIL) {
        code = CB_TOLERATED;
    } else if (!ONENAND_LOAD_ERROR(status)) {
        code = CB_FAILED;
    } else {
        ecc = onenand_read(dev, ONENAND_REG_ECC_STATUS);
        cb->ecc |= ecc;
        nand_dbg(NAND_DBG_FAIL, "<6>OneNAND: ECC error 0x%04x\n", ecc);
        if (!(ecc & 0xAAAA)) code = CB_FAILED;
        else if (cmd->flags & CMD_LAST_TRY) code = CB_ECC;
        else if ((cmd->flags & CMD_IGNORE_ECC) || ((cmd->flags & CMD_IGNORE_SOFT_ECC) && !(ecc & 0x8888))) code = 0;
        else code = CB_FAILED;
    }
    cb->failure |= code;
    onenand_dump_regs(dev, NAND_DBG_FAIL);
}

int nand_irq_ok(struct onenand_device* dev, int irq, enum nand_irq_line which, const struct nand_irq_texts* texts) {
    unsigned int line;

    if (!dev) {
        printk("%s", texts->no_device);
        return 0;
    }
    if (dev->magic != ONENAND_MAGIC) {
        printk(texts->wrong_magic, dev->magic);
        return 0;
    }
    line = which == NAND_IRQ_COMMAND ? dev->pdata->irq : which == NAND_IRQ_DMA ? dev->pdata->dma_irq : dev->pdata->assist_irq;
    if ((unsigned int)irq != line) {
        printk(texts->wrong_irq, irq);
        return 0;
    }
    return 1;
}

// Moves the position past the step the chip finished; a step longer than what was left is
// said (with the transfer's name) and ends the range.
static void advance_step(struct onenand_engine* e, const char* what) {
    if (e->rest < e->step) {
        printk("<3>OneNAND:on_intr:%s: ERROR (rest_sectors=%d, nsect=%d)\n", what, e->rest, e->step);
        e->rest = e->step;
    }
    e->sector += e->step;
    e->rest -= e->step;
}

static irqreturn_t on_intr(int irq, void* dev_id) {
    struct onenand_device* dev = (struct onenand_device*)dev_id;
    struct onenand_cb* cb;
    struct onenand_cmd* cmd;
    struct onenand_engine* e;
    u16 status;
    u16 intstat;

    static const struct nand_irq_texts texts = {
        "<3>OneNAND:on_intr: ERROR (dev_id == NULL)\n",
        "<3>OneNAND:on_intr:ERROR:Wrong nand magic(0x%x)\n",
        "<3>OneNAND:on_intr: Wrong IRQ %d\n",
    };

    if (!nand_irq_ok(dev, irq, NAND_IRQ_COMMAND, &texts)) return IRQ_NONE;
    cb = &dev->cb;
    e = &dev->eng;
    dev->pdata->ops->clearirq();
    if (!cb->cur) {
        printk("<3>OneNAND:on_intr: ERROR (cmd == NULL)\n");
        onenand_write(dev, ONENAND_REG_SYSCONF1, dev->sysconf1);
        onenand_dump_regs(dev, NAND_DBG_ERROR);
        return IRQ_HANDLED;
    }
    if (!e->chip_busy) {
        printk("<3>OneNAND:on_intr: ERROR (chip_busy=%d)\n", e->chip_busy);
        return IRQ_HANDLED;
    }
    if (!dev->pdata->ops->pollirq()) {
        printk("<3>OneNAND:on_intr: ERROR (IRQ pin = L)\n");
        return IRQ_HANDLED;
    }
    intstat = onenand_read(dev, ONENAND_REG_INTERRUPT);
    if (!(intstat & ONENAND_INT_DONE)) {
        printk("<3>OneNAND:on_intr: ERROR (INTSTAT = 0x%04x)\n", intstat);
        return IRQ_HANDLED;
    }
    cmd = cb->cur;
    e->chip_busy = 0;
    if (cmd->type == ONENAND_RESET) onenand_write(dev, ONENAND_REG_SYSCONF1, dev->sysconf1);
    status = onenand_read(dev, ONENAND_REG_STATUS);
    if (status & ONENAND_STATUS_ERROR) record_failure(dev, cmd, status);
    if (cb->failure & CB_FAILED) {
        if (e->dma_busy) dev->pdata->ops->dmastop();
        e->dma_busy = 0;
        onenand_next_cmd(dev);
        return IRQ_HANDLED;
    }

    switch (cmd->type) {
    case ONENAND_LOAD:
    case ONENAND_CACHE_READ:
        cb->ecc |= onenand_read(dev, ONENAND_REG_ECC_STATUS);
        e->sector += e->step;
        e->rest -= e->step;
        if (e->dma_busy) {
            e->ready = 1;
            e->ready_sectors = e->step;
            e->ready_buffer = e->buffer;
        } else {
            e->dma_sectors = e->step;
            e->dma_buffer = e->buffer;
            dma_setup(dev, onenand_buffer_offset(dev, e->buffer), e->step, 0);
            if (e->rest) load_step(dev, e->buffer ^ 1);
        }
        if (!read_done(e)) return IRQ_HANDLED;
        break;
    case ONENAND_PROGRAM:
    case ONENAND_PROGRAM_MARKED:
        advance_step(e, "TRANSFER_TO_DEVICE");
        if (e->ready) {
            e->ready = 0;
            program_step(dev, e->ready_buffer, e->ready_sector, e->ready_sectors);
            if (e->dma_rest) fill_step(dev, e->ready_buffer ^ 1);
            return IRQ_HANDLED;
        }
        if (e->rest) return IRQ_HANDLED;  // the DMA interrupt goes on
        break;
    case ONENAND_OVERWRITE:
        e->rest = 0;
        break;
    case ONENAND_COPYBACK:
        advance_step(e, "TRANSFER_NONE:CMD_COPY");
        if (e->rest) {
            copy_step(dev);
            return IRQ_HANDLED;
        }
        break;
    case ONENAND_COPY_DATA:
        if (e->copy_phase == 0) {
            e->copy_phase = 1;
            copy_step(dev);
            return IRQ_HANDLED;
        }
        e->copy_phase = 0;
        advance_step(e, "TRANSFER_NONE:CMD_COPY2");
        if (e->rest) {
            copy_step(dev);
            return IRQ_HANDLED;
        }
        break;
    case ONENAND_MULTI_ERASE:
    case ONENAND_ERASE_VERIFY:
        e->list_index++;
        if (e->list_index < cmd->nsect) {
            list_step(dev);
            return IRQ_HANDLED;
        }
        e->rest = 0;
        break;
    default:
        e->rest = 0;
        break;
    }
    onenand_next_cmd(dev);
    return IRQ_HANDLED;
}

static irqreturn_t on_dma_intr(int irq, void* dev_id) {
    struct onenand_device* dev = (struct onenand_device*)dev_id;
    struct onenand_cb* cb;
    struct onenand_cmd* cmd;
    struct onenand_engine* e;

    static const struct nand_irq_texts texts = {
        "<3>OneNAND:on_dma_intr: ERROR (dev_id == NULL)\n",
        "<3>OneNAND:on_dma_intr: Wrong nand magic (0x%x)\n",
        "<3>OneNAND:on_dma_intr: Wrong IRQ %d\n",
    };

    if (!nand_irq_ok(dev, irq, NAND_IRQ_DMA, &texts)) return IRQ_NONE;
    if (!dev->pdata->ops->dmastat()) {
        printk("<3>OneNAND:on_dma_intr: spurious\n");
        return IRQ_HANDLED;
    }
    dev->pdata->ops->dmaclear();
    cb = &dev->cb;
    e = &dev->eng;
    cmd = cb->cur;
    if (!cmd || !e->dma_busy) return IRQ_HANDLED;
    e->dma_busy = 0;
    if (e->dma_rest < e->dma_sectors) {
        printk(e->direction == 1 ? "<3>OneNAND:on_dma_intr:TRANSFER_FROM_DEVICE: ERROR (dma_rest=%d, dma_nsect=%d)\n"
                                 : "<3>OneNAND:on_dma_intr:TRANSFER_TO_DEVICE: ERROR (dma_rest=%d, dma_nsect=%d)\n",
               e->dma_rest, e->dma_sectors);
        e->dma_rest = e->dma_sectors;
    }
    e->dma_rest -= e->dma_sectors;
    e->dma_sector += e->dma_sectors;
    e->moved += e->dma_sectors;
    if (cb->failure & CB_FAILED) {
        if (!e->chip_busy) onenand_next_cmd(dev);
        return IRQ_HANDLED;
    }
    if (cmd->type == ONENAND_OVERWRITE) {
        unsigned int page_sector = cmd->sector & ~dev->page_mask;
        e->chip_busy = 1;
        onenand_write(dev, ONENAND_REG_SA1, (u16)e->block);
        onenand_write(dev, ONENAND_REG_SA8, onenand_sa8(dev, page_sector));
        write_start_buffer(dev, 0, 0);
        issue(dev, 0x80);
        return IRQ_HANDLED;
    }
    if (e->direction == 1) {
        if (e->ready) {
            e->ready = 0;
            e->dma_sectors = e->ready_sectors;
            e->dma_buffer = e->ready_buffer;
            dma_setup(dev, onenand_buffer_offset(dev, e->ready_buffer), e->ready_sectors, 0);
            if (e->rest && !e->chip_busy) load_step(dev, e->ready_buffer ^ 1);
            return IRQ_HANDLED;
        }
        if (read_done(e)) onenand_next_cmd(dev);
        return IRQ_HANDLED;
    }
    // A buffer was filled for a program.
    if (!e->chip_busy) {
        program_step(dev, e->dma_buffer, e->ready_sector, e->dma_sectors);
        if (e->dma_rest) fill_step(dev, e->dma_buffer ^ 1);
    } else {
        e->ready = 1;
        e->ready_buffer = e->dma_buffer;
        e->ready_sectors = e->dma_sectors;
    }
    return IRQ_HANDLED;
}

void onenand_exec_cmd(struct onenand_device* dev, struct onenand_cb* cb) {
    unsigned long flags;

    local_irq_save(flags);
    if (dev->chain_active) nand_dbg(NAND_DBG_ERROR, "<3>OneNAND:onenand_exec_cmd: ERROR (cmd != NULL)\n");
    dev->chain_active = 1;
    if (cb != &dev->cb) dev->cb.cur = cb->cur;
    dev->cb.done = 0;
    dev->cb.failure = 0;
    dev->cb.status = 0;
    dev->cb.ecc = 0;
    dev->eng.moved = 0;
    dev->eng.cache_read = 0;
    if (do_cmd(dev) < 0) {
        dev->cb.failure |= CB_FAILED;
        end_chain(dev);
    }
    local_irq_restore(flags);
}

int sleep_until_done(struct onenand_device* dev) {
    struct onenand_cb* cb = &dev->cb;
    long left;
    unsigned long flags;

    left = wait_event_timeout(cb->wq, cb->done != 0, 3000);
    local_irq_save(flags);
    if (!left && !cb->done) {
        local_irq_restore(flags);
        nand_dbg(NAND_DBG_ERROR, "<3>OneNAND:timeout (done = %d)\n", cb->done);
        onenand_dump_regs(dev, NAND_DBG_ERROR);
        dev->pdata->ops->dmastop();
        local_irq_save(flags);
        cb->cur = NULL;
        dev->chain_active = 0;
        dev->eng.chip_busy = 0;
        dev->eng.dma_busy = 0;
        tasklet_kill(&dev->tasklet);
        clear_bit(0, &dev->tasklet_scheduled);
        local_irq_restore(flags);
        return -1;
    }
    cb->cur = NULL;
    dev->chain_active = 0;
    local_irq_restore(flags);
    return 0;
}

int set_poll(struct onenand_device* dev, int mode) {
    dev->ops = mode ? &onenand_poll_ops : &onenand_intr_ops;
    return 0;
}

// ---- registration --------------------------------------------------------------------------------

struct onenand_device* onenand_register(struct nand_platform_data* pdata) {
    struct onenand_device* dev = &onenand_dev;
    u16 devid;
    u16 manufacturer;
    u16 version;
    u16 v;
    unsigned int d;
    unsigned long flags;

    if (dev->magic == ONENAND_MAGIC) {
        nand_dbg(NAND_DBG_ERROR, "<3>%s: too many nand devices (max: %d)\n", "onenand_register", 1);
        return NULL;
    }
    memset((void*)dev, 0, sizeof *dev);  // no waiter can be on its queue while unregistered
    dev->pdata = pdata;
    if (!request_mem_region(pdata->window_base, pdata->window_size, "nand")) {
        printk("<3>%s: request_mem_region failed.\n", "onenand_register");
        return NULL;
    }
    dev->base = ioremap(pdata->window_base, pdata->window_size);
    if (!dev->base) {
        printk("<3>%s: ioremap failed.\n", "onenand_register");
        goto fail_region;
    }
    pdata->window = dev->base;
    if (pdata->bootdata_size) {
        pdata->bootdata = ioremap(pdata->bootdata_base, pdata->bootdata_size);
        if (!pdata->bootdata) printk("<3>%s: BOOTDATA ioremap failed.\n", "onenand_register");
    }
    devid = onenand_read(dev, ONENAND_REG_DEVICE_ID);
    if (devid & 0x8) {
        printk("<3>%s: DDP is not supported.(DEVID=0x%04x)\n", "onenand_register", devid);
        goto fail_map;
    }
    d = (devid >> 4) & 0xF;
    if (d > 4) {
        printk("<3>%s: Over 2Gbit is not supported.(DEVID=0x%04x)\n", "onenand_register", devid);
        goto fail_map;
    }
    manufacturer = onenand_read(dev, ONENAND_REG_MANUFACTURER);
    version = onenand_read(dev, ONENAND_REG_VERSION);
    nand_dbg(NAND_DBG_INFO, "<6>OneNAND Manufacture ID: 0x%04x\n", manufacturer);
    nand_dbg(NAND_DBG_INFO, "<6>OneNAND VerID: 0x%04x\n", version);
    dev->cache_read = !(manufacturer == 0xEC && (version & 0xF00) <= 0x100);
    if (onenand_read(dev, ONENAND_REG_BUFFER_SIZE) == 0) {
        printk("<3>%s: DATABUFSIZE is 0.\n", "onenand_register");
        goto fail_map;
    }
    onenand_write(dev, ONENAND_DATARAM, 0x0000);
    onenand_write(dev, ONENAND_DATARAM + 2, 0xFFFF);
    v = onenand_read(dev, ONENAND_DATARAM);
    if (v != 0x0000) {
        printk("<3>%s: DATARAM0 test failed.(expect=0x0000, actual=0x%04x)\n", "onenand_register", v);
        goto fail_map;
    }
    v = onenand_read(dev, ONENAND_DATARAM + 2);
    if (v != 0xFFFF) {
        printk("<3>%s: DATARAM0 test failed.(expect=0xffff, actual=0x%04x)\n", "onenand_register", v);
        goto fail_map;
    }
    dev->sysconf1 = (u16)(onenand_read(dev, ONENAND_REG_SYSCONF1) | ONENAND_SYSCONF1_INT);
    if (d >= 2) {
        dev->sectors_per_page = 4;
        dev->block_shift = 8;
        dev->heads = 32;
        dev->page_shift = 0;
        dev->buffer_toggle = 0x800;
    } else {
        dev->sectors_per_page = 2;
        dev->block_shift = 7;
        dev->heads = 16;
        dev->page_shift = 1;
        dev->buffer_toggle = 0xC00;
    }
    dev->sectors_per_track = 8;
    dev->nblocks = 1u << (d - dev->block_shift + 15);
    dev->block_size = 1u << (dev->block_shift + 9);
    dev->sector_mask = (1u << dev->block_shift) - 1;
    dev->sectors_per_block = 1u << dev->block_shift;
    dev->page_size = 512;
    dev->spare_per_sector = 16;
    dev->spare_per_page = 16 * dev->sectors_per_page;
    dev->page_mask = dev->sectors_per_page - 1;
    dev->user_area = 0;
    dev->ops = &onenand_intr_ops;
    dev->mms_ops = &mms_onenand_ops;
    init_waitqueue_head(&dev->cb.wq);
    tasklet_init(&dev->tasklet, onenand_tasklet, (unsigned long)dev);
    dev->lli = (struct onenand_lli*)kmalloc(sizeof(struct onenand_lli) * ONENAND_LLI_MAX, GFP_KERNEL | GFP_DMA);
    if (!dev->lli) goto fail_map;
    // The handlers check the magic: it is written before the lines are requested.
    dev->magic = ONENAND_MAGIC;
    if (pdata->irq != NO_IRQ && pdata->irq) {
        pdata->ops->clearirq();
        if (request_irq(pdata->irq, on_intr, IRQF_DISABLED, "nand", dev)) {
            printk("<3>request_irq:nand(%d) failed.\n", pdata->irq);
            goto fail_lli;
        }
        local_irq_save(flags);
        onenand_write(dev, ONENAND_REG_SYSCONF1, dev->sysconf1);
        local_irq_restore(flags);
        pdata->ops->maskirq(1);
    }
    if (pdata->dma_irq != NO_IRQ && pdata->dma_irq) {
        if (request_irq(pdata->dma_irq, on_dma_intr, IRQF_DISABLED, "nand-dmac", dev)) {
            printk("<3>request_irq:nand-dmac(%d) failed.\n", pdata->dma_irq);
            if (pdata->irq != NO_IRQ && pdata->irq) free_irq(pdata->irq, dev);
            goto fail_lli;
        }
    }
    if (pdata->assist) {
        dev->ona = ona_register(dev);
        if (!dev->ona) printk("<3>ona_register failed. continue operation without ONA\n");
    }
    return dev;

fail_lli:
    dev->magic = 0;
    kfree(dev->lli);
    dev->lli = NULL;
fail_map:
    if (pdata->bootdata) iounmap(pdata->bootdata);
    pdata->bootdata = NULL;
    iounmap(dev->base);
    dev->base = NULL;
fail_region:
    release_mem_region(pdata->window_base, pdata->window_size);
    return NULL;
}
EXPORT_SYMBOL(onenand_register);

int onenand_unregister(struct onenand_device* dev) {
    struct nand_platform_data* pdata = dev->pdata;

    ona_unregister(dev);
    pdata->ops->maskirq(0);
    if (pdata->irq != NO_IRQ && pdata->irq) free_irq(pdata->irq, dev);
    if (pdata->dma_irq != NO_IRQ && pdata->dma_irq) free_irq(pdata->dma_irq, dev);
    tasklet_kill(&dev->tasklet);
    iounmap(dev->base);
    release_mem_region(pdata->window_base, pdata->window_size);
    if (pdata->bootdata) iounmap(pdata->bootdata);
    pdata->bootdata = NULL;
    kfree(dev->lli);
    dev->lli = NULL;
    dev->magic = 0;
    return 0;
}
EXPORT_SYMBOL(onenand_unregister);
