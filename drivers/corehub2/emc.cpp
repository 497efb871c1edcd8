// NAND controller platform services (nand/platform/emc), the access lamp and the
// OneNAND Assist engine.
#include "drivers/corehub2/nand.h"
#include "platform/klib/delay.h"
#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"

// Physical addresses of the registers (the static I/O map puts them 0x80000000 higher).
#define EMC_WRITE_BUFFER 0x78000004
#define EMC_BURST 0x78000094
#define DMAC_BASE 0x78008000
// Each channel has a 0x20-byte bank: channel 2 starts at 0x78008140. Within it the code uses 0x00
// for the source, 0x04 destination, 0x08 next link item, 0x0C control and 0x10 configuration.
#define DMAC_CH(n) (DMAC_BASE + 0x100 + 0x20 * (n))
#define INTC_PENDING 0x7A400004
#define GPIO_INT_CLEAR 0x770D1284
#define GPIO_INT_LEVEL 0x770D1D04
#define GPIO_INT_ENABLE 0x770D1104
#define GPIO_INT_DISABLE 0x770D1184
#define FREE_COUNTER 0x770D0624
#define NAND_PIN_BIT (1u << 22)
#define DMAC_CFG_TO_CHIP 0x01008001
#define DMAC_CFG_FROM_CHIP 0x01009009
#define DMAC_CTL_WORDS 0x0C492000
#define DMAC_CTL_INTERRUPT 0x80000000u

static inline u32 io_rd(unsigned long phys) { return readl(IO_ADDRESS(phys)); }
static inline void io_wr(unsigned long phys, u32 value) { writel(value, IO_ADDRESS(phys)); }

// Writes 1 and then spins until the bit reads back as 0. There is no time limit, so the
// controller's clock must be running.
static void emc_flushfifo(void) {
    io_wr(EMC_WRITE_BUFFER, 1);
    while (io_rd(EMC_WRITE_BUFFER) & 1) cpu_relax();
}

static void emc_syncburst(int on) {
    unsigned long flags;
    u32 v;

    // Interrupts stay off between the read and the write, so a handler on this processor cannot
    // change the register in between and have its change overwritten.
    local_irq_save(flags);
    v = io_rd(EMC_BURST);
    io_wr(EMC_BURST, on ? (v | 0x40) : (v & ~0x40u));
    local_irq_restore(flags);
}

// Writes a single bit, so pending interrupts of other DMA channels stay untouched.
static void emc_dmaclear(void) { io_wr(DMAC_BASE + 0x008, 1u << EMC_DMA_CHANNEL); }

static void emc_dmadump(void) {
    int n;

    printk("<3>DMAC: INTSTAT: 0x%08x INTTCSTAT: 0x%08x INTERRSTAT: 0x%08x\n", io_rd(DMAC_BASE), io_rd(DMAC_BASE + 0x04),
           io_rd(DMAC_BASE + 0x0C));
    printk("<3>DMAC: RAWINT:  0x%08x RAWINTTC:  0x%08x ENBLCHS:    0x%08x\n", io_rd(DMAC_BASE + 0x18),
           io_rd(DMAC_BASE + 0x14), io_rd(DMAC_BASE + 0x1C));
    printk("<3>DMAC: SOFTBREQ:0x%08x SOFTSREQ:  0x%08x SOFTLBREQ:  0x%08x SOFTLSREQ: 0x%08x\n", io_rd(DMAC_BASE + 0x20),
           io_rd(DMAC_BASE + 0x24), io_rd(DMAC_BASE + 0x28), io_rd(DMAC_BASE + 0x2C));
    printk("<3>DMAC: CONFIG:  0x%08x SYNC:      0x%08x SREQMASK:   0x%08x\n", io_rd(DMAC_BASE + 0x30),
           io_rd(DMAC_BASE + 0x34), io_rd(DMAC_BASE + 0x38));
    for (n = 0; n < 8; n++) {
        printk("<3>DMAC: CH%d SRC: 0x%08x DST:       0x%08x LLI:   0x%08x\n", n, io_rd(DMAC_CH(n)), io_rd(DMAC_CH(n) + 4),
               io_rd(DMAC_CH(n) + 8));
        printk("<3>DMAC: CH%d CTRL:0x%08x CONFIG:    0x%08x\n", n, io_rd(DMAC_CH(n) + 0x0C), io_rd(DMAC_CH(n) + 0x10));
    }
}

// Returns at once if the channel is idle. Otherwise it tries three times to switch it off, with
// 250 us between the two configuration writes, and panics if the enable bit still reads 1: going
// on would let the channel write into memory that is about to be reused.
static void emc_dmastop(void) {
    int retry;
    u32 cfg;

    for (retry = 0; retry < 3; retry++) {
        cfg = io_rd(DMAC_CH(EMC_DMA_CHANNEL) + 0x10);
        if (!(cfg & 1)) return;
        nand_dbg(NAND_DBG_ERROR, "<3>OneNAND: DMAC Halt(retry = %d) cfg = 0x%08lx\n", retry, (unsigned long)cfg);
        io_wr(DMAC_CH(EMC_DMA_CHANNEL) + 0x10, 0x40000);
        // Cuts the link chain, so the channel has no further item to load while it is being
        // stopped.
        io_wr(DMAC_CH(EMC_DMA_CHANNEL) + 0x08, 0);
        udelay(250);
        io_wr(DMAC_CH(EMC_DMA_CHANNEL) + 0x10, 0);
    }
    if (!(io_rd(DMAC_CH(EMC_DMA_CHANNEL) + 0x10) & 1)) return;
    printk("<3>OneNAND Error Detect: %s @ %s:L%d\n", "dmastop", "nand/platform/emc.c", 187);
    emc_dmadump();
    panic("OneNAND: DMA channel %d cannot be halted", EMC_DMA_CHANNEL);
}

// Copies the first link item into the channel; the controller fetches the rest itself through
// next. Direction 1 means towards the chip, any other value from it.
static void emc_dmastart(struct onenand_lli* item, int direction) {
    emc_dmastop();
    io_wr(DMAC_CH(EMC_DMA_CHANNEL) + 0x00, item->src);
    io_wr(DMAC_CH(EMC_DMA_CHANNEL) + 0x04, item->dst);
    io_wr(DMAC_CH(EMC_DMA_CHANNEL) + 0x08, item->next);
    io_wr(DMAC_CH(EMC_DMA_CHANNEL) + 0x0C, item->control);
    // Must be the last write: both configuration values have bit 0, the enable bit, set, so the
    // channel starts here and needs its addresses and control word in place.
    io_wr(DMAC_CH(EMC_DMA_CHANNEL) + 0x10, direction == 1 ? DMAC_CFG_TO_CHIP : DMAC_CFG_FROM_CHIP);
}

static void emc_dmasetup(struct onenand_lli* item, u32 src, u32 dst, u32 next, u32 bytes, int interrupt) {
    item->src = src;
    item->dst = dst;
    item->next = next;
    // The count is in words, so bytes should be a multiple of 4. For example, 512 bytes give 0x80
    // and a control word of 0x0C492080, or 0x8C492080 with the interrupt requested.
    item->control = (bytes / 4) | DMAC_CTL_WORDS | (interrupt == 1 ? DMAC_CTL_INTERRUPT : 0);
}

static int emc_dmastat(void) { return (io_rd(DMAC_BASE + 0x04) >> EMC_DMA_CHANNEL) & 1; }
// Looks at the interrupt controller's pending bit, whereas emc_pollirq reads the level of the
// chip's pin and so works while the interrupt is masked.
static int emc_probeirq(void) { return (io_rd(INTC_PENDING) >> 18) & 1; }
static void emc_clearirq(void) { io_wr(GPIO_INT_CLEAR, NAND_PIN_BIT); }
static int emc_pollirq(void) { return (io_rd(GPIO_INT_LEVEL) & NAND_PIN_BIT) != 0; }
// Despite the name, a nonzero argument enables the interrupt. Separate enable and disable
// registers mean no read-modify-write is needed.
static void emc_maskirq(int enable) { io_wr(enable ? GPIO_INT_ENABLE : GPIO_INT_DISABLE, NAND_PIN_BIT); }

static u32 emc_timer_start;

// Call with 0 to start the timer, then with n to ask whether n units have passed. There is one
// start value for the whole driver, so two timings cannot overlap.
static int emc_elapse_timer(int n) {
    // Inverting turns a falling counter into a rising one, and the unsigned subtraction below
    // survives a wrap: readings of 5 and then 0xFFFFFFFB become 0xFFFFFFFA and 4, a difference of
    // 10.
    u32 now = ~io_rd(FREE_COUNTER);

    if (n == 0) {
        emc_timer_start = now;
        return 0;
    }
    return (now - emc_timer_start) / EMC_TIMER_UNIT >= (u32)n ? 1 : 0;
}

// Filled by position, so the order must match the members of struct nand_platform_ops.
const struct nand_platform_ops emc_ops = {
    emc_flushfifo, emc_syncburst, emc_dmaclear, emc_dmastart, emc_dmastop, emc_dmasetup,
    emc_dmastat,   emc_probeirq,  emc_clearirq, emc_pollirq,  emc_maskirq, emc_elapse_timer,
};

struct nand_platform_data emc_platform_data = {
    &emc_ops, 0x00000000, 0x20000, NULL, 54, 174, 1, 224, 0x10052400, 0x5C00, NULL,
};

// ---- access lamp ---------------------------------------------------------------------------------

int nand_led_handle = -1;
// Remembers the lamp's state so that acclamp calls the LED core just on a change, however often
// the flash code repeats the same request.
int nand_lamp_lit;

void acclamp(int on) {
    // No lamp was opened, or it has been closed again.
    if (nand_led_handle < 0) return;
    if (on) {
        if (!nand_lamp_lit) {
            pLedCore->ops->Vled_on(nand_led_handle);
            nand_lamp_lit = 1;
        }
    } else if (nand_lamp_lit) {
        pLedCore->ops->Vled_off(nand_led_handle);
        nand_lamp_lit = 0;
    }
}

// ---- OneNAND Assist ---------------------------------------------------------------------------------

#define ONA_PHYS 0x78098000
#define ONA_SRAM_PHYS 0x7809C000
// Holds the microcode and, right behind it, the command words. Of its 512 words the microcode
// takes 252, which leaves room for 260 command words, one per page touched.
#define ONA_SRAM_SIZE 2048
#define ONA_DATA_PORT 0x78094000
#define ONA_FIRM_WORDS 252
#define ONA_LLI_BYTES 2048
// A command word has 11 bits for the block number, so 2048 is the most that can be addressed;
// ona_register refuses larger chips.
#define ONA_MAX_BLOCKS 2048
#define ONA_IRQ 224

#define ONA_RESET 0x000
#define ONA_RUN 0x004
#define ONA_STEP 0x008
#define ONA_PC 0x00C
#define ONA_O_PORT 0x010
#define ONA_I_PORT 0x014
#define ONA_UREG(n) (0x100 + 4 * (n))
#define ONA_INTEN 0x200
#define ONA_INTCLR 0x204
#define ONA_INTOUT 0x208
#define ONA_ERRSTAT 0x20C
#define ONA_DMACEN 0x300
#define ONA_DMATCCNT 0x304
#define ONA_DMACBREQ 0x308
#define ONA_DMACCLR 0x30C
#define ONA_DMACTC 0x310
#define ONA_COMEND 0x400
#define ONA_USTAT 0x404

#define ONA_CTL_BYTES 0x0F01B000
#define ONA_CTL_WORDS 0x0F492000

// The engine's microcode, revision 1.3: 1008 bytes loaded verbatim; opaque to the driver.
static const u32 ona_firm[ONA_FIRM_WORDS] = {
    0xE3A00000, 0xE5901100, 0xE5902104, 0xE1A03821, 0xE3C1C8FF, 0xE35C000E, 0x0A000004, 0xE35C0000,
    0x1A00001F, 0xE3A04000, 0xEA000001, 0xE3A04001, 0xE1540003, 0xAA000018,
};

// The one engine record. ona_register hands out its address, and ona_dumpreg reads it directly.
static struct ona_engine ona_record;

static inline u32 ona_rd(unsigned int reg) { return readl(IO_ADDRESS(ONA_PHYS + reg)); }
static inline void ona_wr(unsigned int reg, u32 value) { writel(value, IO_ADDRESS(ONA_PHYS + reg)); }

static void ona_dumpreg(void) {
    printk("<3>OneNAND Assist: RESET:  0x%08x RUN:      0x%08x STEP:    0x%08x PC:     0x%08x\n", ona_rd(ONA_RESET),
           ona_rd(ONA_RUN), ona_rd(ONA_STEP), ona_rd(ONA_PC));
    printk("<3>OneNAND Assist: O_PORT: 0x%08x I_PORT:   0x%08x ERRSTAT: 0x%08x USTAT:  0x%08x\n", ona_rd(ONA_O_PORT),
           ona_rd(ONA_I_PORT), ona_rd(ONA_ERRSTAT), ona_rd(ONA_USTAT));
    printk("<3>OneNAND Assist: INTEN:  0x%08x INTCLR:   0x%08x INTOUT:  0x%08x COMEND: 0x%08x\n", ona_rd(ONA_INTEN),
           ona_rd(ONA_INTCLR), ona_rd(ONA_INTOUT), ona_rd(ONA_COMEND));
    printk("<3>OneNAND Assist: DMACEN: 0x%08x DMACBREQ: 0x%08x DMACCLR: 0x%08x DMACTC: 0x%08x DMATCCNT: 0x%08x\n",
           ona_rd(ONA_DMACEN), ona_rd(ONA_DMACBREQ), ona_rd(ONA_DMACCLR), ona_rd(ONA_DMACTC), ona_rd(ONA_DMATCCNT));
    printk("<3>OneNAND Assist: UREG0:  0x%08x UREG1:    0x%08x UREG2:   0x%08x UREG3:  0x%08x\n", ona_rd(ONA_UREG(0)),
           ona_rd(ONA_UREG(1)), ona_rd(ONA_UREG(2)), ona_rd(ONA_UREG(3)));
    printk("<3>OneNAND Assist: UREG4:  0x%08x UREG5:    0x%08x UREG6:   0x%08x UREG7:  0x%08x\n", ona_rd(ONA_UREG(4)),
           ona_rd(ONA_UREG(5)), ona_rd(ONA_UREG(6)), ona_rd(ONA_UREG(7)));
    // Shows the first command word, which starts right after the 1008 bytes of microcode, or 0 if
    // the SRAM is not mapped.
    printk("<3>OneNAND Assist: TBL[0x%04x + 0x%04x]:    0x%08x\n", 0x4000, 1008,
           ona_record.sram ? readl((u8 __iomem*)ona_record.sram + 1008) : 0);
}

// Resets the engine, enables its interrupt and loads the microcode. It allocates nothing, so it
// can be run again on a registered engine. Returns 0, or -1 if the reset bit does not clear.
int ona_init(struct ona_engine* ona) {
    int i;

    ona_wr(ONA_RESET, 1);
    // Polls up to five times, 25 us apart, for the engine to clear the bit; the separate check
    // below decides between success and timeout.
    for (i = 0; i < 5 && ona_rd(ONA_RESET) != 0; i++) udelay(25);
    if (ona_rd(ONA_RESET) != 0) {
        printk("<3>OneNAND Assist: reset timeout (%d us)\n", 5);
        return -1;
    }
    ona_wr(ONA_INTEN, 1);
    // The engine must stand still while its program memory is overwritten.
    ona_wr(ONA_RUN, 0);
    memcpy_toio(ona->sram, ona->firm, sizeof ona_firm);
    return 0;
}

// Clears the engine's interrupt before halting it. The interrupt handler calls this on its error
// path and after a finished command alike.
void ona_stop(struct onenand_device* dev) {
    (void)dev;
    ona_wr(ONA_INTCLR, 1);
    ona_wr(ONA_RUN, 0);
    ona_wr(ONA_COMEND, 1);
}

void ona_irq(struct onenand_device* dev, int enable) {
    (void)dev;
    if (enable) enable_irq(ONA_IRQ);
    else disable_irq(ONA_IRQ);
}

// Link items moving `bytes` between the data port and memory at `addr`: an unaligned
// head and tail by bytes, the middle by words. Returns the items used or -1.
static int ona_dma_items(struct onenand_lli* items, int used, u32 addr, u32 bytes) {
    // Bytes up to the next word boundary. For addr 0x1003 and 10 bytes the head is 1, the middle 8
    // and the tail 1: one byte at 0x1003, two words at 0x1004 and one byte at 0x100C.
    u32 head = (4 - (addr & 3)) & 3;
    u32 middle;

    // A short piece may end before the boundary: 2 bytes at 0x1001 have a computed head of 3,
    // which is cut to 2 and leaves no middle or tail.
    if (head > bytes) head = bytes;
    middle = (bytes - head) & ~3u;
    if (head) {
        if (used >= ONENAND_LLI_MAX) return -1;
        // The next field stays 0 here; ona_start links the items once the whole command is laid
        // out.
        items[used++] = (struct onenand_lli){ONA_DATA_PORT, addr, 0, ONA_CTL_BYTES | head};
        addr += head;
    }
    while (middle) {
        // The count has to fit the 12 low bits of the control word, so one item moves at most 4095
        // words, or 16380 bytes.
        u32 words = middle / 4 > 4095 ? 4095 : middle / 4;
        if (used >= ONENAND_LLI_MAX) return -1;
        items[used++] = (struct onenand_lli){ONA_DATA_PORT, addr, 0, ONA_CTL_WORDS | words};
        addr += words * 4;
        middle -= words * 4;
        bytes -= words * 4;
    }
    bytes -= head;
    if (bytes) {
        if (used >= ONENAND_LLI_MAX) return -1;
        items[used++] = (struct onenand_lli){ONA_DATA_PORT, addr, 0, ONA_CTL_BYTES | bytes};
    }
    return used;
}

// Turns a read command into one command word per page for the engine and one DMA chain for the
// data, then starts both. Each -1 return comes before the interrupt mask, DMA channel or engine
// registers are touched, so a refused command leaves the hardware idle.
static int ona_start(struct onenand_device* dev, struct ona_engine* ona, struct onenand_cmd* cmd) {
    unsigned int spp = dev->sectors_per_page;
    unsigned int sector = cmd->sector;
    unsigned int left = cmd->nsect;
    int sg = 0;
    u32 sg_off = 0;
    int items = 0;
    unsigned int words = 0;
    unsigned int selector = 8;
    int i;

    if (cmd->type != ONENAND_LOAD && cmd->type != ONENAND_CACHE_READ) return -1;
    while (left) {
        // Sectors up to the end of the current page. With 4 sectors per page, a read of 4 sectors
        // from sector 2 splits into 2 and 2.
        unsigned int n = spp - (sector & dev->page_mask);
        u32 bytes;
        int first = items;

        if (n > left) n = left;
        bytes = n * 512;
        // One page may be spread over several scatter entries, and one entry may span several
        // pages, so sg and sg_off carry over from page to page.
        while (bytes) {
            u32 take;
            // The scatter list is shorter than the command; stop before reading past its end.
            if (sg >= dev->sg_count) return -1;
            take = dev->sg[sg].length - sg_off;
            if (take > bytes) take = bytes;
            items = ona_dma_items(ona->lli, items, dev->sg[sg].dma_address + sg_off, take);
            if (items < 0) {
                printk("<3>OneNAND Assist: ona setup: overflow dma_lli %d > %d\n", ONENAND_LLI_MAX + 1, ONENAND_LLI_MAX);
                return -1;
            }
            sg_off += take;
            bytes -= take;
            if (sg_off == dev->sg[sg].length) {
                sg++;
                sg_off = 0;
            }
        }
        // Checks that the word about to be written still fits: with 260 words stored, 252 + 260 +
        // 1 exceeds the 512 words of the SRAM.
        if ((ONA_FIRM_WORDS + words + 1) * 4 > ONA_SRAM_SIZE) {
            printk("<3>OneNAND Assist: ona setup: overflow sram %d > %d\n", (ONA_FIRM_WORDS + words + 1) * 4, ONA_SRAM_SIZE);
            return -1;
        }
        // Packs block, start sector, sector count, DMA item count less one, and selector. A full
        // page has count 0 because of the modulo. Block 5, sector 2, 2 sectors of a 4-sector page,
        // one item and selector 8 give 0x40101005.
        writel((cmd->block & 0x7FF) | ((sector & 0xFF) << 11) | ((n % spp) << 19) | ((u32)(items - first - 1) << 21) |
                   (selector << 27),
               (u8 __iomem*)ona->sram + (ONA_FIRM_WORDS + words) * 4);
        words++;
        // Alternates between 8 and 12, so consecutive pages of a command use different selectors.
        selector = selector == 8 ? 12 : 8;
        sector += n;
        left -= n;
    }
    for (i = 0; i < items; i++) {
        // Links are bus addresses because the DMA controller follows them itself; 0 ends the
        // chain.
        ona->lli[i].next = i + 1 < items ? virt_to_bus(&ona->lli[i + 1]) : 0;
    }
    // Completion is reported through the engine's own interrupt, so the chip's pin is masked for
    // the duration; ona_intr clears and enables it again.
    dev->pdata->ops->maskirq(0);
    // The channel is armed before the engine runs, so it is ready for the first data request.
    dev->pdata->ops->dmastart(&ona->lli[0], 0);
    ona_wr(ONA_UREG(0), (cmd->type == ONENAND_LOAD ? 0x00 : 0x0E) | (words << 16));
    // Tells the microcode where the command words begin, as a word index into the SRAM; their
    // number is in the upper half of UREG0.
    ona_wr(ONA_UREG(1), ONA_FIRM_WORDS);
    ona_wr(ONA_PC, 0);
    // Must come last, since the engine starts executing at once with whatever the registers hold.
    ona_wr(ONA_RUN, 1);
    return 0;
}

// Ends the engine's current command: checks that the interrupt is genuine, records the result in
// the control block, returns the chip's interrupt to normal and passes control to
// onenand_next_cmd, after a failure as well as after a success.
static irqreturn_t ona_intr(int irq, void* dev_id) {
    struct onenand_device* dev = (struct onenand_device*)dev_id;
    struct onenand_cb* cb;
    u32 errstat;

    static const struct nand_irq_texts texts = {
        "<3>OneNAND Assist: ona_intr: ERROR (dev_id == NULL)\n",
        "<3>OneNAND Assist: ona_intr: ERROR:Wrong nand magic(0x%x)\n",
        "<3>OneNAND Assist: ona_intr: Wrong IRQ %d\n",
    };

    if (!nand_irq_ok(dev, irq, NAND_IRQ_ASSIST, &texts)) return IRQ_NONE;
    if (!(ona_rd(ONA_INTOUT) & 1)) {
        printk("<3>OneNAND Assist: ona_intr: Wrong intstat %d\n", ona_rd(ONA_INTOUT));
        return IRQ_HANDLED;
    }
    cb = &dev->cb;
    // No command is in progress. Stopping the engine also clears its interrupt, which would
    // otherwise stay raised.
    if (!cb->cur) {
        printk(cb->done ? "<3>OneNAND Assist: ona_intr: ERROR (cmd == NULL)\n" : "<3>OneNAND Assist: ona_intr: ERROR (cur == NULL)\n");
        ona_stop(dev);
        return IRQ_HANDLED;
    }
    errstat = ona_rd(ONA_ERRSTAT);
    if (errstat & 1) {
        // Bit 0 says the command completed; bit 3 on top of it adds an ECC note without marking
        // the command as failed.
        if (errstat & 8) cb->ecc |= 0x5555;
    } else {
        printk("<3>OneNAND Assist: ona_intr: ERROR (errstat: 0x%08x)\n", errstat);
        ona_dumpreg();
        cb->failure |= CB_FAILED;
        cb->status |= onenand_read(dev, ONENAND_REG_STATUS);
        // The engine gave up part-way, so the channel may still be waiting for data and has to be
        // stopped before its buffers are used again.
        dev->pdata->ops->dmastop();
    }
    ona_stop(dev);
    dev->pdata->ops->clearirq();
    // Cleared first and enabled second, so an edge left from the engine's own accesses does not
    // fire as soon as the pin is unmasked.
    dev->pdata->ops->maskirq(1);
    if (!(cb->failure & CB_FAILED)) {
        // The engine moved the whole command; after a failure nothing of it counts as read.
        dev->eng.rest = 0;
        // dma_rest has to be added to the moved total before the next line resets it.
        dev->eng.moved += dev->eng.dma_rest;
        dev->eng.dma_rest = 0;
    }
    onenand_next_cmd(dev);
    return IRQ_HANDLED;
}

// Fills in the single engine record and claims its resources in order: SRAM mapping, link list,
// interrupt, reset. A failure releases what was claimed before it and returns NULL.
struct ona_engine* ona_register(struct onenand_device* dev) {
    struct ona_engine* ona = &ona_record;

    if (dev->nblocks > ONA_MAX_BLOCKS) {
        printk("<3>OneNAND Assist: ONA not support %d nblocks\n", dev->nblocks);
        return NULL;
    }
    nand_dbg(NAND_DBG_INFO, "<6>OneNAND Assist: firm revision %s: firm size %d byte\n", "1.3", (int)sizeof ona_firm);
    ona->firm = ona_firm;
    ona->init = ona_init;
    ona->start = ona_start;
    ona->irq = ona_intr;
    ona->dumpreg = ona_dumpreg;
    ona->sram = ioremap_cached(ONA_SRAM_PHYS, ONA_SRAM_SIZE);
    if (!ona->sram) {
        printk("<3>OneNAND Assist: ioremap_cached(0x%08x, 0x%08x) failed.\n", ONA_SRAM_PHYS, ONA_SRAM_SIZE);
        return NULL;
    }
    // Memory suitable for DMA, because the controller reads the link items from it directly.
    ona->lli = (struct onenand_lli*)kmalloc(ONA_LLI_BYTES, GFP_KERNEL | GFP_DMA);
    if (!ona->lli) {
        printk("<3>OneNAND Assist: kmalloc() failed.\n");
        iounmap(ona->sram);
        ona->sram = NULL;
        return NULL;
    }
    // The handler is installed before ona_init, which is what enables the engine's interrupt.
    if (request_irq(ONA_IRQ, ona_intr, IRQF_DISABLED, "ona", dev)) {
        printk("<3>OneNAND Assist: request_irq: ona_irq(%d) failed.\n", ONA_IRQ);
        kfree(ona->lli);
        iounmap(ona->sram);
        ona->sram = NULL;
        return NULL;
    }
    if (ona_init(ona)) {
        free_irq(ONA_IRQ, dev);
        kfree(ona->lli);
        iounmap(ona->sram);
        ona->sram = NULL;
        return NULL;
    }
    return ona;
}

void ona_unregister(struct onenand_device* dev) {
    struct ona_engine* ona = dev->ona;

    if (!ona) return;
    // Freed first, so ona_intr can no longer run while the link list and the SRAM mapping
    // disappear.
    free_irq(ONA_IRQ, dev);
    kfree(ona->lli);
    ona->lli = NULL;
    iounmap(ona->sram);
    ona->sram = NULL;
    // Makes a second call return at the check above instead of releasing everything twice.
    dev->ona = NULL;
}
