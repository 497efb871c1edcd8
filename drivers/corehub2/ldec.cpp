// Hardware decompression engine: the kernel path through the decompression framework and
// the user path through /dev/ldec, both on DMA channels 2 (input) and 3 (output).
#include "drivers/corehub2/ldec.h"

#include "platform/klib/amba.h"
#include "platform/klib/decompress.h"
#include "platform/klib/delay.h"
#include "platform/klib/dma.h"
#include "platform/klib/fs.h"
#include "platform/klib/interrupt.h"
#include "platform/klib/io.h"
#include "platform/klib/miscdevice.h"
#include "platform/klib/module.h"
#include "platform/klib/proc_fs.h"
#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"
#include "platform/klib/wait.h"

#define LDEC_PHYS 0x78090000
#define LDEC_WINDOW 0x78094000
#define LDEC_IRQ 225
#define LDEC_DMA_IRQ 171
#define LDEC_MINOR 30
#define LDEC_REVISION "2.1"

#define LDEC_CTRL 0x00
#define LDEC_MODE 0x04
#define LDEC_WRCTRL 0x08
#define LDEC_RDCTRL 0x0C
#define LDEC_RDCTRL2 0x10
#define LDEC_INT 0x14
#define LDEC_INTENBL 0x18
#define LDEC_INTCLEAR 0x1C
#define LDEC_REV 0x20
#define LDEC_INT_OK 0x1001
#define LDEC_INT_ENABLE 0x6FFE

#define MODE_KERNEL 0x20041B
#define MODE_WORDS 0x20200F
#define MODE_BYTES 0x10100F

#define DMAC_BASE 0x78008000
#define DMAC_CH(n) (DMAC_BASE + 0x100 + 0x20 * (n))
#define CH_IN 2
#define CH_OUT 3
#define CFG_IN 0x01000C81
#define CFG_OUT 0x0100D10F
#define CTL_WORDS 0x0F492000
#define CTL_BYTES 0x0F01B000
#define CTL_LAST 0x80000000u
#define ITEM_MAX 4095  // the control word's transfer count

struct ldec_lli {
    u32 src;
    u32 dst;
    u32 next;
    u32 control;
};

struct ldec_trans {
    struct page** pages;
    int nr_pages;
    u32 offset;
    int length;
    int dir;  // 0 input, 1 output
    struct ldec_lli* lli;
    int lli_bytes;
    int dma_length;
};

struct ldec_ctx {
    u32 mode;
    int done;
    u32 error;
    wait_queue_head_t wq;
    struct mutex lock;
    struct ldec_lli* in_items;   // 64 bytes
    struct ldec_lli* out_items;  // 32 bytes
};

static struct ldec_ctx ldec_context;
static struct decompress_driver ldec_framework;

static inline u32 reg_rd(unsigned int reg) { return readl(IO_ADDRESS(LDEC_PHYS + reg)); }
static inline void reg_wr(unsigned int reg, u32 value) { writel(value, IO_ADDRESS(LDEC_PHYS + reg)); }
static inline u32 dma_rd(unsigned long phys) { return readl(IO_ADDRESS(phys)); }
static inline void dma_wr(unsigned long phys, u32 value) { writel(value, IO_ADDRESS(phys)); }

static void ldec_dump(void) {
    printk("<3>LDEC: CTRL:  0x%08x MODE:   0x%08x\n", reg_rd(LDEC_CTRL), reg_rd(LDEC_MODE));
    printk("<3>LDEC: WRCTRL:0x%08x RDCTRL: 0x%08x RDCTRL2: 0x%08x\n", reg_rd(LDEC_WRCTRL), reg_rd(LDEC_RDCTRL),
           reg_rd(LDEC_RDCTRL2));
    printk("<3>LDEC: INT:   0x%08x INTENBL:0x%08x INTCLEAR:0x%08x\n", reg_rd(LDEC_INT), reg_rd(LDEC_INTENBL),
           reg_rd(LDEC_INTCLEAR));
}

static void ldec_reset(struct ldec_ctx* ctx) {
    reg_wr(LDEC_CTRL, 1);
    reg_wr(LDEC_CTRL, 0);
    reg_wr(LDEC_MODE, ctx->mode);
    reg_wr(LDEC_INTENBL, LDEC_INT_ENABLE);
}

static void ldec_set_mode(struct ldec_ctx* ctx, u32 mode) {
    if (ctx->mode == mode) return;
    ctx->mode = mode;
    ldec_reset(ctx);
}

static int ldec_dma_stop_each(int ch) {
    int retry;

    for (retry = 0; retry < 3 && (dma_rd(DMAC_CH(ch) + 0x10) & 1); retry++) {
        printk("<3>LDEC: %s: DMAC(CH: %d) Halt(retry = %d) cfg = 0x%08x\n", __func__, ch, retry, dma_rd(DMAC_CH(ch) + 0x10));
        dma_wr(DMAC_CH(ch) + 0x10, 0x40000);
        dma_wr(DMAC_CH(ch) + 0x08, 0);
        udelay(250);
        dma_wr(DMAC_CH(ch) + 0x10, 0);
    }
    return (dma_rd(DMAC_CH(ch) + 0x10) & 1) ? -EIO : 0;
}

static void ldec_dma_stop(void) {
    ldec_dma_stop_each(CH_IN);
    ldec_dma_stop_each(CH_OUT);
}

static void ldec_dma_start(int ch, struct ldec_lli* first, u32 config) {
    ldec_dma_stop_each(ch);
    dma_wr(DMAC_CH(ch) + 0x00, first->src);
    dma_wr(DMAC_CH(ch) + 0x04, first->dst);
    dma_wr(DMAC_CH(ch) + 0x08, first->next);
    dma_wr(DMAC_CH(ch) + 0x0C, first->control);
    dma_wr(DMAC_CH(ch) + 0x10, config);
}

// Chains n items: each names the next (bit 0 set), the last ends with 1.
static void ldec_link(struct ldec_lli* items, int n) {
    int i;
    for (i = 0; i < n; i++) items[i].next = i + 1 < n ? (virt_to_bus(&items[i + 1]) | 1) : 1;
}

// Input items for one piece: a byte head up to the next word, the words, a byte tail.
static int ldec_input_items(struct ldec_lli* items, int n, u32 addr, u32 len) {
    u32 head = (4 - (addr & 3)) & 3;
    u32 words;

    if (head > len) head = len;
    if (head) {
        items[n++] = (struct ldec_lli){addr, LDEC_WINDOW, 0, CTL_BYTES | head};
        addr += head;
        len -= head;
    }
    words = len / 4;
    while (words) {
        u32 k = words > ITEM_MAX ? ITEM_MAX : words;
        items[n++] = (struct ldec_lli){addr, LDEC_WINDOW, 0, CTL_WORDS | k};
        addr += k * 4;
        len -= k * 4;
        words -= k;
    }
    if (len) items[n++] = (struct ldec_lli){addr, LDEC_WINDOW, 0, CTL_BYTES | len};
    return n;
}

static int ldec_wait_until_done(struct ldec_ctx* ctx) {
    long left;

    if (!ctx->done) {
        left = wait_event_timeout(ctx->wq, ctx->done != 0, 300);
        if (!left) {
            printk("<3>LDEC: %s: timeout (done = %d)\n", __func__, ctx->done);
            ldec_dump();
            ldec_reset(ctx);
            return -EIO;
        }
    }
    if (ctx->error) {
        ldec_reset(ctx);
        return -EIO;
    }
    return 0;
}

// ---- kernel transfers -------------------------------------------------------------------------

static int ldec_decomp_dma(struct ldec_ctx* ctx, void* dst, int dstlen, void* src, int srclen) {
    u32 words = (u32)dstlen / 4;
    int out_n = (int)((words + ITEM_MAX - 1) / ITEM_MAX);
    int in_n_max = 2 + (int)(((u32)srclen / 4 + ITEM_MAX - 1) / ITEM_MAX);
    struct ldec_lli* out = ctx->out_items;
    struct ldec_lli* in = ctx->in_items;
    u32 dst_bus = virt_to_bus(dst);
    u32 src_bus = virt_to_bus(src);
    int in_n;
    int i;
    int rc;

    if (!dst_bus || !src_bus || words == 0) return -EINVAL;
    // Long buffers need more items than the fixed ones hold.
    if (out_n > 2) out = (struct ldec_lli*)kmalloc(sizeof(*out) * (size_t)out_n, GFP_KERNEL | GFP_DMA);
    if (in_n_max > 4) in = (struct ldec_lli*)kmalloc(sizeof(*in) * (size_t)in_n_max, GFP_KERNEL | GFP_DMA);
    if (!out || !in) {
        rc = -ENOMEM;
        goto out;
    }
    ldec_set_mode(ctx, MODE_KERNEL);
    ctx->done = 0;
    ctx->error = 0;
    for (i = 0; i < out_n; i++) {
        u32 k = words - (u32)i * ITEM_MAX > ITEM_MAX ? ITEM_MAX : words - (u32)i * ITEM_MAX;
        out[i] = (struct ldec_lli){LDEC_WINDOW, dst_bus + (u32)i * ITEM_MAX * 4, 0, CTL_WORDS | k};
    }
    out[out_n - 1].control |= CTL_LAST;
    ldec_link(out, out_n);
    ldec_dma_start(CH_OUT, &out[0], CFG_OUT);
    reg_wr(LDEC_CTRL, 2);
    in_n = ldec_input_items(in, 0, src_bus, (u32)srclen);
    ldec_link(in, in_n);
    ldec_dma_start(CH_IN, &in[0], CFG_IN);
    rc = ldec_wait_until_done(ctx);
    reg_wr(LDEC_CTRL, 0);
    if (rc) ldec_dma_stop();
    else rc = dstlen;
out:
    if (out && out != ctx->out_items) kfree(out);
    if (in && in != ctx->in_items) kfree(in);
    return rc;
}

// ---- user transfers -----------------------------------------------------------------------------

static void ldec_put_pages(struct ldec_trans* t) {
    int i;

    if (t->pages) {
        for (i = 0; i < t->nr_pages; i++) {
            if (t->pages[i]) page_cache_release(t->pages[i]);
        }
        kfree(t->pages);
    }
    kfree(t->lli);
    t->pages = NULL;
    t->lli = NULL;
}

static int ldec_get_user_pages(struct ldec_trans* t, unsigned long addr, int length, int dir) {
    int got;

    t->dir = dir;
    t->length = length;
    t->offset = (u32)(addr & 0xFFF);
    t->nr_pages = (int)((t->offset + (u32)length + 4095) / 4096);
    t->pages = (struct page**)kzalloc(sizeof(struct page*) * (size_t)t->nr_pages, GFP_KERNEL);
    if (!t->pages) {
        printk("<3>LDEC: %s: Cannot alloc trans->pages, dir = %d, nr_pages = %d\n", __func__, dir, t->nr_pages);
        return -ENOMEM;
    }
    down_read(&get_current()->mm->mmap_sem);
    got = get_user_pages(get_current(), get_current()->mm, addr & PAGE_MASK, t->nr_pages, dir == 1, 0, t->pages, NULL);
    up_read(&get_current()->mm->mmap_sem);
    if (got < t->nr_pages) {
        printk("<3>LDEC: %s: failed get_user_pages(), addr = 0x%p, ret = %d, nr_pages = %d, dir = %d\n", __func__,
               (void*)addr, got, t->nr_pages, dir);
        if (got < 0) t->nr_pages = 0;
        else t->nr_pages = got;
        ldec_put_pages(t);
        return -EFAULT;
    }
    // Byte items stop at 4095 bytes: a whole page takes two of them.
    t->lli_bytes = (int)sizeof(struct ldec_lli) * (dir == 0 ? t->nr_pages + 2 : 2 * t->nr_pages);
    t->lli = (struct ldec_lli*)kmalloc((size_t)t->lli_bytes, GFP_KERNEL | GFP_DMA);
    if (!t->lli) {
        printk("<3>LDEC: %s: Cannot alloc trans->lli, dir = %d, %d byte\n", __func__, dir, t->lli_bytes);
        ldec_put_pages(t);
        return -ENOMEM;
    }
    return 0;
}

static u32 page_bus(struct ldec_trans* t, int index, u32 offset) {
    return virt_to_bus((u8*)page_address(t->pages[index]) + offset);
}

static int ldec_read_from_dmacsram(struct ldec_trans* t, int rest) {
    u32 rdctrl = reg_rd(LDEC_RDCTRL);
    int left = (rdctrl & 0x70) == 0x10 ? (int)((rdctrl >> 8) & 0x3F) : 0;
    u32 pos = t->offset + (u32)(t->length - rest);
    int copied = 0;

    if (left != rest) {
        printk("<3>LDEC: %s: RCDTRL is wrong: RDCTRL = 0x%08x, rest.len = %d\n", __func__, rdctrl, rest);
        return -EIO;
    }
    while (copied < rest) {
        int idx = (int)(pos / 4096);
        u32 in_page = pos % 4096;
        int n = (int)(4096 - in_page) < rest - copied ? (int)(4096 - in_page) : rest - copied;
        if (idx >= t->nr_pages) {
            printk("<3>LDEC: %s: index over flow: idx = %d, nr_pages = %d\n", __func__, idx, t->nr_pages);
            return -EIO;
        }
        memcpy_fromio((u8*)page_address(t->pages[idx]) + in_page, (u8 __iomem*)IO_ADDRESS(LDEC_WINDOW) + copied,
                      (size_t)n);
        flush_dcache_page(t->pages[idx]);
        copied += n;
        pos += (u32)n;
    }
    return 0;
}

static int ldec_wait_for_decomp(void) {
    int i;
    u32 wr = 0;

    for (i = 0; i < 3; i++) {
        wr = reg_rd(LDEC_WRCTRL);
        if (!(wr & 0x3F40)) return 0;
        udelay(250);
    }
    printk("<3>LDEC: %s: decompressing has not done yet, WRCTRL: 0x%08x\n", __func__, wr);
    ldec_dump();
    return -EIO;
}

static int ldec_decomp_dma_user(struct ldec_ctx* ctx, void* dst, int dstlen, void* src, int srclen) {
    struct ldec_trans in = {};
    struct ldec_trans out = {};
    unsigned long d = (unsigned long)dst;
    unsigned long s = (unsigned long)src;
    u32 unit;
    int rest;
    int n;
    int i;
    int rc;
    u32 pos;
    int left;

    rc = ldec_get_user_pages(&in, s, srclen, 0);
    if (rc) return rc;
    rc = ldec_get_user_pages(&out, d, dstlen, 1);
    if (rc) {
        ldec_put_pages(&in);
        return rc;
    }
    ldec_set_mode(ctx, (d & 3) == 0 ? MODE_WORDS : MODE_BYTES);
    unit = ctx->mode == MODE_WORDS ? 32 : 16;
    rest = (int)((u32)dstlen % unit);
    if (out.offset + (u32)dstlen - (u32)rest > 4096) rest = (int)((out.offset + (u32)dstlen) % unit);
    out.dma_length = dstlen - rest;
    ctx->done = 0;
    ctx->error = 0;

    // Output: one item per page piece (byte items split at 4095 bytes).
    n = 0;
    pos = out.offset;
    left = out.dma_length;
    while (left > 0) {
        int idx = (int)(pos / 4096);
        u32 in_page = pos % 4096;
        u32 piece = 4096 - in_page < (u32)left ? 4096 - in_page : (u32)left;
        u32 done = 0;
        while (done < piece) {
            u32 k = piece - done;
            if (ctx->mode == MODE_WORDS) {
                out.lli[n++] = (struct ldec_lli){LDEC_WINDOW, page_bus(&out, idx, in_page + done), 0, CTL_WORDS | (k / 4)};
            } else {
                if (k > ITEM_MAX) k = ITEM_MAX;
                out.lli[n++] = (struct ldec_lli){LDEC_WINDOW, page_bus(&out, idx, in_page + done), 0, CTL_BYTES | k};
            }
            done += k;
        }
        pos += piece;
        left -= (int)piece;
    }
    if (n > 0) {
        out.lli[n - 1].control |= CTL_LAST;
        ldec_link(out.lli, n);
        ldec_dma_start(CH_OUT, &out.lli[0], CFG_OUT);
    }
    reg_wr(LDEC_CTRL, 2);
    // Input: the pieces of the source, page by page.
    n = 0;
    pos = in.offset;
    left = srclen;
    while (left > 0) {
        int idx = (int)(pos / 4096);
        u32 in_page = pos % 4096;
        u32 piece = 4096 - in_page < (u32)left ? 4096 - in_page : (u32)left;
        n = ldec_input_items(in.lli, n, page_bus(&in, idx, in_page), piece);
        pos += piece;
        left -= (int)piece;
    }
    ldec_link(in.lli, n);
    ldec_dma_start(CH_IN, &in.lli[0], CFG_IN);
    rc = 0;
    if (out.dma_length) rc = ldec_wait_until_done(ctx);
    if (!rc && rest) {
        rc = ldec_wait_for_decomp();
        if (!rc) rc = ldec_read_from_dmacsram(&out, rest);
    }
    reg_wr(LDEC_CTRL, 0);
    if (rc) ldec_dma_stop();
    for (i = 0; i < out.nr_pages; i++) SetPageDirty(out.pages[i]);
    ldec_put_pages(&in);
    ldec_put_pages(&out);
    return rc ? rc : dstlen;
}

// ---- checked transfers --------------------------------------------------------------------------

typedef int (*ldec_transfer_fn)(struct ldec_ctx*, void*, int, void*, int);

static int ldec_do_decompress(struct ldec_ctx* ctx, ldec_transfer_fn fn, void* dst, int dstlen, void* src, int srclen) {
    int rc;

    if (srclen <= 0) {
        printk("<3>LDEC: %s: invalid srclen: %d\n", __func__, srclen);
        return -EINVAL;
    }
    if (dstlen <= 0) {
        printk("<3>LDEC: %s: inalid dstlen: %d\n", __func__, dstlen);
        return -EINVAL;
    }
    mutex_lock(&ctx->lock);
    rc = fn(ctx, dst, dstlen, src, srclen);
    if (rc >= 0) {
        mutex_unlock(&ctx->lock);
        return rc;
    }
    printk("<3>LDEC: %s: ldec_decompress error ret = %d, retry = %d\n", __func__, rc, 1);
    reg_wr(LDEC_CTRL, 0);
    ldec_reset(ctx);
    mutex_unlock(&ctx->lock);
    printk("<3>LDEC: src: addr = 0x%p, len = %d\n", src, srclen);
    printk("<3>LDEC: dst: addr = 0x%p, len = %d\n", dst, dstlen);
    return rc;
}

static int ldec_decompress(void* dst, int dstlen, void* src, int srclen, void* context) {
    return ldec_do_decompress((struct ldec_ctx*)context, ldec_decomp_dma, dst, dstlen, src, srclen);
}

// ---- interrupts -----------------------------------------------------------------------------------

static irqreturn_t ldec_intr(int irq, void* dev_id) {
    struct ldec_ctx* ctx = (struct ldec_ctx*)dev_id;
    u32 status;

    if (irq != LDEC_IRQ) {
        printk("<3>LDEC: %s: wrong IRQ %d\n", __func__, irq);
        return IRQ_NONE;
    }
    status = reg_rd(LDEC_INT);
    if (ctx->done) {
        printk("<3>LDEC: %s: alread done (done = %d): int(0x%08x)\n", __func__, ctx->done, status);
    } else {
        ctx->error |= status & ~(u32)LDEC_INT_OK;
        if (ctx->error) {
            printk("<3>LDEC: %s: device error(0x%08x)\n", __func__, ctx->error);
            ldec_dump();
        }
    }
    reg_wr(LDEC_INTCLEAR, status);
    if (!ctx->done) {
        ctx->done = 1;
        wake_up(&ctx->wq);
    }
    return IRQ_HANDLED;
}

static irqreturn_t ldec_dma_intr(int irq, void* dev_id) {
    struct ldec_ctx* ctx = (struct ldec_ctx*)dev_id;
    u32 status;

    if (irq != LDEC_DMA_IRQ) {
        printk("<3>LDEC: %s: wrong IRQ %d\n", __func__, irq);
        return IRQ_NONE;
    }
    status = reg_rd(LDEC_INT);
    if (ctx->done) {
        printk("<3>LDEC: %s: alread done (done = %d)\n", __func__, ctx->done);
    } else {
        ctx->error |= status & ~(u32)LDEC_INT_OK;
        if (ctx->error) {
            printk("<3>LDEC: %s: device error(0x%08x)\n", __func__, ctx->error);
            ldec_dump();
        }
    }
    dma_wr(DMAC_BASE + 0x008, 1u << CH_OUT);
    if (!ctx->done) {
        ctx->done = 1;
        wake_up(&ctx->wq);
    }
    return IRQ_HANDLED;
}

// ---- /dev/ldec and /proc/ldec ---------------------------------------------------------------------

static int ldec_open(struct inode* inode, struct file* file) {
    (void)inode;
    file->private_data = &ldec_context;
    return 0;
}

static int ldec_release(struct inode* inode, struct file* file) {
    (void)inode;
    file->private_data = NULL;
    return 0;
}

static int ldec_ioctl(struct inode* inode, struct file* file, unsigned int cmd, unsigned long arg) {
    struct ldec_ctx* ctx = (struct ldec_ctx*)file->private_data;
    struct ldec_arg a;
    int rc;

    (void)inode;
    if (!ctx) {
        printk("<3>LDEC: %s: invalid file descriptor\n", __func__);
        return -EBADF;
    }
    if (cmd != LDEC_IOC_DECOMPRESS) {
        printk("<3>LDEC: %s: invalid command %d\n", __func__, cmd);
        return -ENOTTY;
    }
    if (copy_from_user(&a, (void __user*)arg, sizeof a)) return -EFAULT;
    rc = ldec_do_decompress(ctx, ldec_decomp_dma_user, a.dst, a.dstlen, (void*)a.src, a.srclen);
    return rc < 0 ? rc : 0;
}

static const struct file_operations ldec_fops = {
    THIS_MODULE, NULL, NULL, NULL, NULL, ldec_ioctl, NULL, ldec_open, ldec_release,
};

static struct qirumisc_dev ldec_misc = {QIRUMISC_CHAR, LDEC_MINOR, "ldec", &ldec_fops, NULL};

static int ldec_read_proc(char* page, char** start, off_t offset, int count, int* eof, void* data) {
    (void)start;
    (void)offset;
    (void)count;
    (void)data;
    *eof = 1;
    return snprintf(page, PAGE_SIZE, "chip revision: 0x%02x, driver revision: %s\nmode: 0x%08x\n", reg_rd(LDEC_REV) & 0xFF,
                    LDEC_REVISION, ldec_context.mode);
}

// ---- bus binding ----------------------------------------------------------------------------------------

static int ldec_probe(struct amba_device* dev, struct amba_id* id) {
    struct ldec_ctx* ctx = &ldec_context;
    struct proc_dir_entry* entry;
    int rc = 0;

    (void)dev;
    (void)id;
    mutex_lock(&ctx->lock);
    entry = create_proc_entry("ldec", 0444, NULL);
    if (!entry) {
        printk("<3>LDEC: %s: cannot create proc entry\n", __func__);
        rc = -ENOMEM;
        goto out;
    }
    entry->read_proc = ldec_read_proc;
    ctx->in_items = (struct ldec_lli*)kmalloc(64, GFP_KERNEL | GFP_DMA);
    ctx->out_items = (struct ldec_lli*)kmalloc(32, GFP_KERNEL | GFP_DMA);
    if (!ctx->in_items || !ctx->out_items) {
        rc = -ENOMEM;
        goto fail_items;
    }
    if (request_irq(LDEC_IRQ, ldec_intr, IRQF_DISABLED, "ldec", ctx)) {
        printk("<3>LDEC: %s: request_irq() failed, IRQ_LDEC = %d \n", __func__, LDEC_IRQ);
        rc = -EBUSY;
        goto fail_items;
    }
    if (request_irq(LDEC_DMA_IRQ, ldec_dma_intr, IRQF_DISABLED, "ldec-dmac", ctx)) {
        printk("<3>LDEC: %s: request_irq() failed,  DMAC_IRQ_FROMLDEC = %d\n", __func__, LDEC_DMA_IRQ);
        rc = -EBUSY;
        goto fail_irq;
    }
    ldec_framework.type = LDEC_DECOMPRESS_TYPE;
    ldec_framework.decompress = ldec_decompress;
    ldec_framework.context = ctx;
    rc = decompress_driver_register(&ldec_framework);
    if (rc) goto fail_dma_irq;
    rc = qirumisc_register(&ldec_misc);
    if (rc) goto fail_framework;
    ctx->mode = MODE_KERNEL;
    ldec_reset(ctx);
    goto out;

fail_framework:
    decompress_driver_unregister(&ldec_framework);
fail_dma_irq:
    free_irq(LDEC_DMA_IRQ, ctx);
fail_irq:
    free_irq(LDEC_IRQ, ctx);
fail_items:
    kfree(ctx->in_items);
    kfree(ctx->out_items);
    ctx->in_items = ctx->out_items = NULL;
    remove_proc_entry("ldec", NULL);
out:
    mutex_unlock(&ctx->lock);
    return rc;
}

static int ldec_remove(struct amba_device* dev) {
    struct ldec_ctx* ctx = &ldec_context;

    (void)dev;
    mutex_lock(&ctx->lock);
    qirumisc_deregister(&ldec_misc);
    decompress_driver_unregister(&ldec_framework);
    free_irq(LDEC_IRQ, ctx);
    free_irq(LDEC_DMA_IRQ, ctx);
    kfree(ctx->in_items);
    kfree(ctx->out_items);
    ctx->in_items = ctx->out_items = NULL;
    remove_proc_entry("ldec", NULL);
    mutex_unlock(&ctx->lock);
    return 0;
}

static int ldec_suspend(struct amba_device* dev, pm_message_t state) {
    (void)dev;
    (void)state;
    mutex_lock(&ldec_context.lock);
    disable_irq(LDEC_DMA_IRQ);
    disable_irq(LDEC_IRQ);
    mutex_unlock(&ldec_context.lock);
    return 0;
}

static int ldec_resume(struct amba_device* dev) {
    (void)dev;
    mutex_lock(&ldec_context.lock);
    enable_irq(LDEC_IRQ);
    enable_irq(LDEC_DMA_IRQ);
    ldec_reset(&ldec_context);
    mutex_unlock(&ldec_context.lock);
    return 0;
}

static struct amba_device ldec_device = {
    {"ldec", NULL, NULL, NULL, NULL, NULL},
    {LDEC_PHYS, 0x78098000, NULL, IORESOURCE_MEM},
    0,
    LDEC_PHYS,
    {LDEC_IRQ, NO_IRQ},
};

static struct amba_id ldec_ids[] = {
    {LDEC_PHYS, 0xFFFFFFFF, NULL},
    {0, 0, NULL},
};

static struct amba_driver ldec_driver = {
    {"ldec", THIS_MODULE}, ldec_probe, ldec_remove, NULL, ldec_suspend, ldec_resume, ldec_ids,
};

int ldec_init(void) {
    int rc;

    init_waitqueue_head(&ldec_context.wq);
    mutex_init(&ldec_context.lock);
    rc = amba_device_register(&ldec_device, &iomem_resource);
    if (rc) return rc;
    rc = amba_driver_register(&ldec_driver);
    if (rc) amba_device_unregister(&ldec_device);
    return rc;
}

void ldec_exit(void) {
    amba_driver_unregister(&ldec_driver);
    amba_device_unregister(&ldec_device);
}
