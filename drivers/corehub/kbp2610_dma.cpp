// System DMA controller driver (PL080 register layout, eight channels, lines 168 + n).
#include "drivers/corehub/kbp2610_dma.h"

#include "platform/klib/amba.h"
#include "platform/klib/delay.h"
#include "platform/klib/interrupt.h"
#include "platform/klib/io.h"
#include "platform/klib/miscdevice.h"
#include "platform/klib/module.h"
#include "platform/klib/proc_fs.h"
#include "platform/klib/sched.h"
#include "platform/klib/slab.h"
#include "platform/klib/wait.h"

#define DMAC_PHYS 0x78008000UL
#define DMAC_MAP_SIZE 0x8000
#define DMAC_IRQ_BASE 168
#define DMAC_VERSION "01.00.023"

#define DMAC_INT_STATUS 0x000
#define DMAC_TC_CLEAR 0x008
#define DMAC_ERR_CLEAR 0x010
#define DMAC_RAW_TC 0x014
#define DMAC_RAW_ERR 0x018
#define DMAC_ENABLED 0x01C
#define DMAC_CH_SRC(n) (0x100 + 0x20 * (n))
#define DMAC_CH_DST(n) (0x104 + 0x20 * (n))
#define DMAC_CH_LLI(n) (0x108 + 0x20 * (n))
#define DMAC_CH_CONTROL(n) (0x10C + 0x20 * (n))
#define DMAC_CH_CONFIG(n) (0x110 + 0x20 * (n))

#define DMAC_CONFIG_DEFAULT 0xC001  // enable, error and terminal-count interrupts unmasked
#define DMAC_CONFIG_HALT 0x400
#define DMAC_SUSPEND_MASK 0xBF      // channel 6 may keep running into a suspend

// Channel states: held from the request's check until its free. While its line is being
// requested or freed a channel is in neither table state, so a second caller touching it
// then (another free of the same channel, a free of a channel still being requested) is
// refused instead of freeing the line twice or clearing a holder's entry.
#define DMA_CH_FREE 0
#define DMA_CH_HELD 1
#define DMA_CH_REQUESTING 2
#define DMA_CH_FREEING 3

struct kbp2610_dma_channel {
    int in_use;  // DMA_CH_*: any but DMA_CH_FREE shows as busy
    kbp2610_dma_callback callback;
    u32 config;
    struct kbp2610_dma_status status;
    struct tasklet_struct tasklet;
    unsigned long data;
    wait_queue_head_t done_wait;
    int done;
    int done_error;  // the completion came with the error flag: the transfer did not finish
    int count;
    struct semaphore request_sem;
};

static struct kbp2610_dma_channel dma_channels[KBP2610_DMA_CHANNELS];
// Woken when a channel settles (freed, or held after its request) and when it is freed.
static wait_queue_head_t dma_freed_wait;
// The driver is being removed: no channel is handed out or freed any more; the removal
// gives back the lines of the channels still held.
static int dma_removing;
static struct kbp2610_dma_record* dma_record;  // kernel copy of the user record
static struct semaphore dma_record_sem;        // one REQUEST_DMA at a time uses it
static void __iomem* dma_base;

static inline void __iomem* dma_reg(unsigned int offset) { return (u8 __iomem*)dma_base + offset; }

static int dma_running(unsigned int channel) { return (readl(dma_reg(DMAC_ENABLED)) & (1u << channel)) != 0; }

static irqreturn_t kbp2610_dma_irq(int irq, void* dev_id) {
    unsigned int n = (unsigned int)irq - DMAC_IRQ_BASE;
    struct kbp2610_dma_channel* ch;

    (void)dev_id;
    if (n >= KBP2610_DMA_CHANNELS || readl(dma_reg(DMAC_INT_STATUS)) == 0) return IRQ_HANDLED;
    ch = &dma_channels[n];
    ch->status.tc = (readl(dma_reg(DMAC_RAW_TC)) & (1u << n)) != 0;
    ch->status.error = (readl(dma_reg(DMAC_RAW_ERR)) & (1u << n)) != 0;
    ch->status.src = readl(dma_reg(DMAC_CH_SRC(n)));
    ch->status.dst = readl(dma_reg(DMAC_CH_DST(n)));
    // Both status bits: an error left set would keep the line raised.
    writel(1u << n, dma_reg(DMAC_TC_CLEAR));
    writel(1u << n, dma_reg(DMAC_ERR_CLEAR));
    tasklet_schedule(&ch->tasklet);
    return IRQ_HANDLED;
}

static void kbp2610_dma_tasklet(unsigned long data) {
    struct kbp2610_dma_channel* ch = &dma_channels[data];

    if (ch->callback) ch->callback((int)data, &ch->status, ch->data);
    ch->count++;
}

int kbp2610_request_dma(unsigned int channel, kbp2610_dma_callback callback, unsigned long data) {
    struct kbp2610_dma_channel* ch;
    unsigned long flags;

    if (channel >= KBP2610_DMA_CHANNELS) return -EINVAL;
    ch = &dma_channels[channel];
    local_irq_save(flags);
    if (ch->in_use || dma_base == NULL || dma_removing || dma_running(channel)) {
        local_irq_restore(flags);
        return -EBUSY;
    }
    ch->in_use = DMA_CH_REQUESTING;  // taken while the line is requested: no other caller slips in
    local_irq_restore(flags);
    if (request_irq(DMAC_IRQ_BASE + channel, kbp2610_dma_irq, 0, "DMAC", NULL)) {
        local_irq_save(flags);
        ch->in_use = DMA_CH_FREE;
        local_irq_restore(flags);
        wake_up_all(&dma_freed_wait);
        return -EINVAL;
    }
    local_irq_save(flags);
    ch->callback = callback;
    ch->data = data;
    ch->config = DMAC_CONFIG_DEFAULT;
    ch->in_use = DMA_CH_HELD;
    local_irq_restore(flags);
    wake_up_all(&dma_freed_wait);  // a removal waits for the channel to settle
    return 0;
}

int kbp2610_wait4request_dma(unsigned int channel, kbp2610_dma_callback callback, unsigned long data) {
    struct kbp2610_dma_channel* ch;
    int rc;

    if (channel >= KBP2610_DMA_CHANNELS) return -EINVAL;
    ch = &dma_channels[channel];
    down(&ch->request_sem);
    for (;;) {
        rc = kbp2610_request_dma(channel, callback, data);
        if (rc != -EBUSY) break;
        if (wait_event_interruptible(dma_freed_wait, !ch->in_use && !dma_running(channel))) {
            rc = -ERESTARTSYS;
            break;
        }
    }
    up(&ch->request_sem);
    return rc;
}

int kbp2610_free_dma(unsigned int channel) {
    struct kbp2610_dma_channel* ch;
    unsigned long flags;

    if (channel >= KBP2610_DMA_CHANNELS) return -EINVAL;
    ch = &dma_channels[channel];
    local_irq_save(flags);
    if (ch->in_use == DMA_CH_FREE || ch->in_use == DMA_CH_FREEING) {
        local_irq_restore(flags);
        return -EINVAL;
    }
    if (ch->in_use != DMA_CH_HELD || dma_base == NULL || dma_removing || dma_running(channel)) {
        local_irq_restore(flags);
        return -EBUSY;
    }
    ch->in_use = DMA_CH_FREEING;  // one caller frees the line; a second finds it going
    local_irq_restore(flags);
    free_irq(DMAC_IRQ_BASE + channel, NULL);
    local_irq_save(flags);
    ch->callback = NULL;
    ch->in_use = DMA_CH_FREE;
    local_irq_restore(flags);
    wake_up_all(&dma_freed_wait);
    return 0;
}

void kbp2610_set_dma_sg(unsigned int channel, const struct kbp2610_dma_item* item) {
    if (channel >= KBP2610_DMA_CHANNELS || item == NULL || dma_base == NULL) return;
    writel(item->src, dma_reg(DMAC_CH_SRC(channel)));
    writel(item->dst, dma_reg(DMAC_CH_DST(channel)));
    writel(item->next, dma_reg(DMAC_CH_LLI(channel)));
    writel(item->control, dma_reg(DMAC_CH_CONTROL(channel)));
}

void kbp2610_set_dma_mode(unsigned int channel, u32 mode) {
    if (channel >= KBP2610_DMA_CHANNELS) return;
    dma_channels[channel].config = mode | DMAC_CONFIG_DEFAULT;
}

int kbp2610_enable_dma(unsigned int channel) {
    unsigned long flags;

    if (channel >= KBP2610_DMA_CHANNELS) return -EINVAL;
    local_irq_save(flags);
    if (dma_base == NULL || dma_running(channel)) {
        local_irq_restore(flags);
        return -EBUSY;
    }
    if (dma_channels[channel].in_use != DMA_CH_HELD) {
        local_irq_restore(flags);
        return -EINVAL;
    }
    local_irq_restore(flags);
    writel(dma_channels[channel].config, dma_reg(DMAC_CH_CONFIG(channel)));
    return 0;
}

void kbp2610_disable_dma(unsigned int channel) {
    if (channel >= KBP2610_DMA_CHANNELS || dma_base == NULL) return;
    writel(DMAC_CONFIG_HALT, dma_reg(DMAC_CH_CONFIG(channel)));
    writel(0, dma_reg(DMAC_CH_LLI(channel)));
    writel(0, dma_reg(DMAC_CH_CONFIG(channel)));
}

int kbp2610_dma_channel_active(unsigned int channel) {
    if (channel >= KBP2610_DMA_CHANNELS) return -EINVAL;
    return dma_base != NULL && dma_running(channel) ? -EBUSY : 0;
}

// ---- /dev/dma ---------------------------------------------------------------------------------

static void dev_callback(int channel, struct kbp2610_dma_status* status, unsigned long data) {
    struct kbp2610_dma_channel* ch = &dma_channels[channel];

    (void)data;
    ch->done_error = status->error;
    ch->done = 1;
    wake_up_interruptible(&ch->done_wait);
}

// Loads a requested channel from the record: configuration word and first item.
static void dma_load(const struct kbp2610_dma_record* record) {
    dma_channels[record->channel].config = record->config | DMAC_CONFIG_DEFAULT;
    kbp2610_set_dma_sg(record->channel, &record->item);
}

static int dma_ioctl(struct inode* inode, struct file* file, unsigned int cmd, unsigned long arg) {
    unsigned int channel = (unsigned int)arg;
    struct kbp2610_dma_record* record;
    int rc;

    (void)inode;
    (void)file;
    switch (cmd) {
    case KBP2610_DMA_IOC_REQUEST:
        if (dma_record == NULL) return -ENODEV;
        // Tasks of their own request channels at once: the one kernel copy is held meanwhile.
        down(&dma_record_sem);
        if (copy_from_user(dma_record, (const void __user*)arg, sizeof *dma_record)) {
            rc = -EFAULT;
        } else if (dma_record->channel >= KBP2610_DMA_CHANNELS) {
            rc = -EINVAL;
        } else {
            rc = kbp2610_request_dma(dma_record->channel, dev_callback, 0);
            if (rc == 0) dma_load(dma_record);
        }
        up(&dma_record_sem);
        return rc;
    case KBP2610_DMA_IOC_ENABLE: return kbp2610_enable_dma(channel);
    case KBP2610_DMA_IOC_FREE: return kbp2610_free_dma(channel);
    case KBP2610_DMA_IOC_DISABLE:
        kbp2610_disable_dma(channel);
        return 0;
    case KBP2610_DMA_IOC_ACTIVE: return kbp2610_dma_channel_active(channel);
    case KBP2610_DMA_IOC_ENABLE_SYNC: {
        struct kbp2610_dma_channel* ch;
        unsigned long flags;

        // Started with interrupts off: a transfer that is done before they are on again has
        // its completion interrupt and tasklet taken here, at the restore, and the wait below
        // finds it done instead of sleeping until the interrupt's turn comes.
        local_irq_save(flags);
        rc = kbp2610_enable_dma(channel);
        local_irq_restore(flags);
        if (rc) return rc;
        ch = &dma_channels[channel];
        rc = wait_event_interruptible(ch->done_wait, ch->done != 0);
        ch->done = 0;
        if (rc) return -ERESTARTSYS;
        // A transfer that stopped on a bus error did not copy what was asked: say so.
        return ch->done_error ? -EIO : 0;
    }
    case KBP2610_DMA_IOC_WAIT4REQUEST:
        record = (struct kbp2610_dma_record*)kmalloc(sizeof *record, GFP_KERNEL);
        if (record == NULL) return -ENOMEM;
        if (copy_from_user(record, (const void __user*)arg, sizeof *record)) {
            rc = -EFAULT;
        } else if (record->channel >= KBP2610_DMA_CHANNELS) {
            rc = -EINVAL;
        } else {
            rc = kbp2610_wait4request_dma(record->channel, dev_callback, 0);
            if (rc == 0) dma_load(record);
        }
        kfree(record);
        return rc;
    case KBP2610_DMA_IOC_SET_SG: {
        struct kbp2610_dma_record r;

        if (copy_from_user(&r, (const void __user*)arg, sizeof r)) return -EFAULT;
        kbp2610_set_dma_sg(r.channel, &r.item);
        return 0;
    }
    default: return -EINVAL;
    }
}

static int dma_open(struct inode* inode, struct file* file) {
    (void)inode;
    (void)file;
    return 0;
}

static int dma_release(struct inode* inode, struct file* file) {
    (void)inode;
    (void)file;
    return 0;
}

static const struct file_operations dma_fops = {
    THIS_MODULE, NULL, NULL, NULL, NULL, dma_ioctl, NULL, dma_open, dma_release,
};

static struct miscdevice dma_misc = {161, "DMAC driver", &dma_fops};

static int dma_proc_read(char* page, char** start, off_t off, int count, int* eof, void* data) {
    int len = 0;
    unsigned int i;

    (void)start;
    (void)data;
    (void)off;
    if (count < 50 * (KBP2610_DMA_CHANNELS + 1)) return 0;
    len += snprintf(page + len, 50, " version: %s\n", DMAC_VERSION);
    for (i = 0; i < KBP2610_DMA_CHANNELS; i++) {
        len += snprintf(page + len, 50, " %d:\t%d\t %s\n", (int)i, dma_channels[i].count,
                        dma_channels[i].in_use ? "busy" : "free");
    }
    *eof = 1;
    return len;
}

// ---- AMBA device and driver ---------------------------------------------------------------------

static int kbp2610_dmac_probe(struct amba_device* dev, struct amba_id* id) {
    unsigned int i;

    (void)id;
    if (dev->periphid != DMAC_PHYS) return 1;
    if (!request_mem_region(dev->res.start, DMAC_MAP_SIZE, dev->dev.bus_id)) return -EBUSY;
    dma_base = ioremap(dev->res.start, DMAC_MAP_SIZE);
    if (dma_base == NULL) {
        release_mem_region(dev->res.start, DMAC_MAP_SIZE);
        return -ENOMEM;
    }
    dma_record = (struct kbp2610_dma_record*)kmalloc(sizeof *dma_record, GFP_KERNEL);
    if (dma_record == NULL) {
        iounmap(dma_base);
        dma_base = NULL;
        release_mem_region(dev->res.start, DMAC_MAP_SIZE);
        return -ENOMEM;
    }
    for (i = 0; i < KBP2610_DMA_CHANNELS; i++) {
        struct kbp2610_dma_channel* ch = &dma_channels[i];

        tasklet_init(&ch->tasklet, kbp2610_dma_tasklet, i);
        sema_init(&ch->request_sem, 1);
        init_waitqueue_head(&ch->done_wait);
        ch->done = 0;
        ch->done_error = 0;
        ch->callback = NULL;
        ch->count = 0;
        ch->in_use = DMA_CH_FREE;
    }
    dma_removing = 0;
    wake_up_all(&dma_freed_wait);
    return 0;
}

// No channel's line is being requested or freed.
static bool dma_channels_settled(void) {
    unsigned long flags;
    bool settled = true;
    unsigned int i;

    local_irq_save(flags);
    for (i = 0; i < KBP2610_DMA_CHANNELS; i++) {
        if (dma_channels[i].in_use == DMA_CH_REQUESTING || dma_channels[i].in_use == DMA_CH_FREEING) settled = false;
    }
    local_irq_restore(flags);
    return settled;
}

static int kbp2610_dmac_remove(struct amba_device* dev) {
    unsigned long flags;
    unsigned int i;

    // From here no channel is handed out or freed; a request or a free already moving a
    // channel's line ends first, so that each line is then either held or free.
    local_irq_save(flags);
    dma_removing = 1;
    local_irq_restore(flags);
    wait_event(dma_freed_wait, dma_channels_settled());
    for (i = 0; i < KBP2610_DMA_CHANNELS; i++) {
        // A channel still held (user space need not free what it requested) gives its
        // line back: the handler goes with the driver, and the line must be free for
        // the next probe's requesters.
        if (dma_channels[i].in_use == DMA_CH_HELD) free_irq(DMAC_IRQ_BASE + i, NULL);
        tasklet_kill(&dma_channels[i].tasklet);
        dma_channels[i].callback = NULL;
        dma_channels[i].in_use = DMA_CH_HELD;  // nothing more to hand out
    }
    kfree(dma_record);
    dma_record = NULL;
    iounmap(dma_base);
    dma_base = NULL;
    release_mem_region(dev->res.start, DMAC_MAP_SIZE);
    return 0;
}

static int kbp2610_dmac_suspend(struct amba_device* dev, pm_message_t state) {
    unsigned int i;

    (void)dev;
    (void)state;
    while (readl(dma_reg(DMAC_ENABLED)) & DMAC_SUSPEND_MASK) udelay(100);
    for (i = 0; i < KBP2610_DMA_CHANNELS; i++) {
        if (dma_channels[i].in_use) disable_irq(DMAC_IRQ_BASE + i);
    }
    return 0;
}

static int kbp2610_dmac_resume(struct amba_device* dev) {
    unsigned int i;

    (void)dev;
    for (i = 0; i < KBP2610_DMA_CHANNELS; i++) {
        if (dma_channels[i].in_use) enable_irq(DMAC_IRQ_BASE + i);
    }
    return 0;
}

static struct amba_device dmac_device = {
    {"mb:dmac32", NULL, NULL, NULL, NULL, NULL},
    {DMAC_PHYS, 0x7800FFFFUL, NULL, IORESOURCE_MEM},
    0,
    DMAC_PHYS,
    {NO_IRQ, NO_IRQ},
};

static struct amba_id dmac_ids[] = {
    {DMAC_PHYS, 0xFFFFFFFF, NULL},
    {0, 0, NULL},
};

static struct amba_driver dmac_driver = {
    {"kbp2610_dmac", THIS_MODULE}, kbp2610_dmac_probe, kbp2610_dmac_remove, NULL,
    kbp2610_dmac_suspend,          kbp2610_dmac_resume, dmac_ids,
};

static struct proc_dir_entry* dma_proc;
static int dma_device_registered;
static int dma_driver_registered;
static int dma_misc_registered;

int kbp2610_dmac_init(void) {
    unsigned int i;

    init_waitqueue_head(&dma_freed_wait);
    sema_init(&dma_record_sem, 1);
    for (i = 0; i < KBP2610_DMA_CHANNELS; i++) {
        dma_channels[i].in_use = DMA_CH_HELD;  // nothing can be requested before probe
        dma_channels[i].count = 0;
    }
    dmac_device.periphid = DMAC_PHYS;
    dma_device_registered = amba_device_register(&dmac_device, &iomem_resource) == 0;
    if (!dma_device_registered) printk("<7>dmac> device error\n");
    dma_driver_registered = amba_driver_register(&dmac_driver) == 0;
    if (!dma_driver_registered) printk("<7>dmac> driver error\n");
    dma_misc.minor = 161;
    dma_misc_registered = misc_register(&dma_misc) == 0;
    dma_proc = create_proc_entry("driver/dma", 0444, NULL);
    if (dma_proc) dma_proc->read_proc = dma_proc_read;
    return 0;
}

void kbp2610_dmac_exit(void) {
    if (dma_driver_registered) amba_driver_unregister(&dmac_driver);
    if (dma_device_registered) amba_device_unregister(&dmac_device);
    dma_driver_registered = dma_device_registered = 0;
    if (dma_misc_registered) misc_deregister(&dma_misc);
    dma_misc_registered = 0;
    if (dma_proc) remove_proc_entry("driver/dma", NULL);
    dma_proc = NULL;
}

EXPORT_SYMBOL(kbp2610_request_dma);
EXPORT_SYMBOL(kbp2610_wait4request_dma);
EXPORT_SYMBOL(kbp2610_free_dma);
EXPORT_SYMBOL(kbp2610_set_dma_sg);
EXPORT_SYMBOL(kbp2610_set_dma_mode);
EXPORT_SYMBOL(kbp2610_enable_dma);
EXPORT_SYMBOL(kbp2610_disable_dma);
EXPORT_SYMBOL(kbp2610_dma_channel_active);
