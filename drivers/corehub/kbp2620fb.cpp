// Copy and shift engine device: completion interrupts 74 (copy) and 242 (shift) and the
// cache maintenance the engines need around a user buffer.
#include "drivers/corehub/kbp2620fb.h"

#include "platform/klib/amba.h"
#include "platform/klib/dma.h"
#include "platform/klib/interrupt.h"
#include "platform/klib/io.h"
#include "platform/klib/module.h"
#include "platform/klib/proc_fs.h"
#include "platform/klib/sched.h"
#include "platform/klib/slab.h"
#include "platform/klib/wait.h"

#define KBP2620FB_ID 0xFF76E040U
#define KBP2620FB_IRQ_COPY 74
#define KBP2620FB_IRQ_SHIFT 242
#define KBP2620FB_STATUS_PHYS 0x12C918DCUL
#define KBP2620FB_STATUS_SIZE 32
#define KBP2620FB_SHIFT_CHANNELS 3
#define KBP2620FB_SHIFT_TIMEOUT 30  // ticks
// A buffer the engines work on never comes near this; a larger request is refused before
// anything is allocated.
#define KBP2620FB_SYNC_MAX_PAGES 65536

struct kbp2620fb_state {
    void __iomem* status;
    wait_queue_head_t copy_wait;
    u8 copy_done;
    wait_queue_head_t shift_wait[KBP2620FB_SHIFT_CHANNELS];
    u8 shift_done[KBP2620FB_SHIFT_CHANNELS];
};

static struct kbp2620fb_state kbp2620fb_state;

static irqreturn_t kbp2620fb_copy_irq(int irq, void* dev_id) {
    struct kbp2620fb_state* s = (struct kbp2620fb_state*)dev_id;

    (void)irq;
    s->copy_done = 1;
    wake_up_interruptible(&s->copy_wait);
    return IRQ_HANDLED;
}

static irqreturn_t kbp2620fb_shift_irq(int irq, void* dev_id) {
    struct kbp2620fb_state* s = (struct kbp2620fb_state*)dev_id;
    u32 word = readl(s->status);
    unsigned int first = (word >> 8) & 0xFF;
    unsigned int second = (word >> 24) & 0xFF;
    unsigned int numbers[2];
    unsigned int i;

    (void)irq;
    if (first == 2 && second == 2) second = 0xFF;  // one channel named twice
    numbers[0] = first;
    numbers[1] = second;
    for (i = 0; i < 2; i++) {
        if (numbers[i] < KBP2620FB_SHIFT_CHANNELS) {
            s->shift_done[numbers[i]] = 1;
            wake_up_interruptible(&s->shift_wait[numbers[i]]);
        }
    }
    if (first >= KBP2620FB_SHIFT_CHANNELS && second >= KBP2620FB_SHIFT_CHANNELS) {
        printk("<3>kbp2620fb : channel number (%d,%d) error\n", (int)first, (int)second);
    }
    return IRQ_HANDLED;
}

static int kbp2620fb_wait_shift(struct kbp2620fb_state* s, unsigned long arg) {
    u32 value;
    unsigned int channel;
    long rc;

    if (arg == 0) {
        printk("<3>kbp2620fb : ioctl() parameter arg 0x%08X error\n", (unsigned int)arg);
        return -EINVAL;
    }
    if (copy_from_user(&value, (const void __user*)arg, sizeof value)) {
        printk("<3>kbp2620fb : copy_from_user() error\n");
        return -EFAULT;
    }
    channel = value & 0xFF;
    if (channel >= KBP2620FB_SHIFT_CHANNELS) return -EINVAL;
    if (s->shift_done[channel]) {
        s->shift_done[channel] = 0;
        return 0;
    }
    rc = wait_event_interruptible_timeout(s->shift_wait[channel], s->shift_done[channel] != 0,
                                          KBP2620FB_SHIFT_TIMEOUT);
    s->shift_done[channel] = 0;
    if (rc > 0) return 0;
    return rc < 0 ? -ERESTARTSYS : -ENODEV;
}

static int kbp2620fb_cache_sync(unsigned long arg) {
    struct kbp2620fb_cache_sync r;
    struct page** pages;
    unsigned long start;
    u64 span;
    int nr_pages;
    int pinned;
    int i;
    u32 left;
    unsigned int offset;

    if (copy_from_user(&r, (const void __user*)arg, sizeof r)) {
        printk("<3>kbp2620fb : copy_from_user() error\n");
        return -EFAULT;
    }
    if (r.direction > 1) {
        printk("<3>kbp2620fbinvalid parameter: dir = %d\n", (int)r.direction);
        return -EINVAL;
    }
    // Counted wide: a huge length must not wrap into a small page count.
    span = (u64)(r.address % PAGE_SIZE) + r.length + PAGE_SIZE - 1;
    if ((u64)r.address + r.length > 0x100000000ULL || span / PAGE_SIZE > KBP2620FB_SYNC_MAX_PAGES) return -EINVAL;
    nr_pages = (int)(span / PAGE_SIZE);
    if (nr_pages == 0) return 0;
    pages = (struct page**)kmalloc(sizeof *pages * (size_t)nr_pages, GFP_KERNEL);
    if (pages == NULL) {
        printk("<3>kbp2620fb : failed kmalloc(), nr_pages = %d\n", nr_pages);
        return -ENOMEM;
    }
    start = (unsigned long)r.address;
    down_read(&klib_current_mm()->mmap_sem);
    pinned = get_user_pages(get_current(), klib_current_mm(), start & PAGE_MASK, nr_pages, 0, 1, pages, NULL);
    up_read(&klib_current_mm()->mmap_sem);
    if (pinned < nr_pages) {
        printk("<3>kbp2620fbfailed get_user_pages(), addr = 0x%p, ret = %d, nr_pages = %d\n", (void*)start, pinned,
               nr_pages);
        for (i = 0; i < pinned; i++) page_cache_release(pages[i]);
        kfree(pages);
        return -EIO;
    }
    left = r.length;
    offset = r.address % PAGE_SIZE;
    for (i = 0; i < nr_pages && left != 0; i++) {
        u32 n = PAGE_SIZE - offset < left ? (u32)(PAGE_SIZE - offset) : left;

        dma_cache_maint((const u8*)page_address(pages[i]) + offset, n,
                        r.direction == KBP2620FB_SYNC_TO_ENGINE ? DMA_TO_DEVICE : DMA_FROM_DEVICE);
        left -= n;
        offset = 0;
    }
    for (i = 0; i < nr_pages; i++) page_cache_release(pages[i]);
    kfree(pages);
    return 0;
}

static int kbp2620fb_ioctl(struct inode* inode, struct file* file, unsigned int cmd, unsigned long arg) {
    struct kbp2620fb_state* s = &kbp2620fb_state;

    (void)inode;
    (void)file;
    switch (cmd) {
    case KBP2620FB_IOC_WAIT_COPY: {
        int rc = 0;

        if (!s->copy_done) rc = wait_event_interruptible(s->copy_wait, s->copy_done != 0);
        s->copy_done = 0;
        return rc ? -ERESTARTSYS : 0;
    }
    case KBP2620FB_IOC_WAIT_SHIFT: return kbp2620fb_wait_shift(s, arg);
    case KBP2620FB_IOC_CACHE_SYNC: return kbp2620fb_cache_sync(arg);
    default: return -EINVAL;
    }
}

static int kbp2620fb_open(struct inode* inode, struct file* file) {
    (void)inode;
    (void)file;
    return 0;
}

static int kbp2620fb_release(struct inode* inode, struct file* file) {
    (void)inode;
    (void)file;
    return 0;
}

static const struct file_operations kbp2620fb_fops = {
    THIS_MODULE, NULL, NULL, NULL, NULL, kbp2620fb_ioctl, NULL, kbp2620fb_open, kbp2620fb_release,
};

static int kbp2620fb_proc_read(char* page, char** start, off_t off, int count, int* eof, void* data) {
    (void)start;
    (void)data;
    *eof = 1;
    if (off != 0 || count < 16) return 0;
    return snprintf(page, (size_t)count, "done_cpy %d\n", kbp2620fb_state.copy_done);
}

static int kbp2620fb_probe(struct amba_device* dev, struct amba_id* id) {
    struct kbp2620fb_state* s = &kbp2620fb_state;
    struct proc_dir_entry* proc;
    int rc;
    int i;

    (void)id;
    rc = request_irq(KBP2620FB_IRQ_COPY, kbp2620fb_copy_irq, IRQF_SHARED, "kbp2620fb cpy int", s);
    if (rc) {
        printk("<3>kbp2620fb : request_irq(%d) error %d\n", KBP2620FB_IRQ_COPY, rc);
        return rc;
    }
    rc = request_irq(KBP2620FB_IRQ_SHIFT, kbp2620fb_shift_irq, 0, "kbp2620fb sft int", s);
    if (rc) {
        printk("<3>kbp2620fb : request_irq(%d) error %d\n", KBP2620FB_IRQ_SHIFT, rc);
        goto fail_shift;
    }
    rc = register_chrdev(KBP2620FB_MAJOR, "kbp2620fb", &kbp2620fb_fops);
    if (rc) {
        printk("<3>kbp2620fb : register_chrdev() error %d\n", rc);
        goto fail_chrdev;
    }
    init_waitqueue_head(&s->copy_wait);
    s->copy_done = 0;
    for (i = 0; i < KBP2620FB_SHIFT_CHANNELS; i++) {
        init_waitqueue_head(&s->shift_wait[i]);
        s->shift_done[i] = 0;
    }
    s->status = ioremap(KBP2620FB_STATUS_PHYS, KBP2620FB_STATUS_SIZE);
    if (s->status == NULL) {
        printk("<3>kbp2620fb : ioremap() error\n");
        rc = -ENXIO;
        goto fail_map;
    }
    proc = create_proc_entry("driver/kbp2620fb", 0644, NULL);
    if (proc == NULL) {
        printk("<3>kbp2620fb : create_proc_entry() error\n");
        rc = -ENOMEM;
        goto fail_proc;
    }
    proc->read_proc = kbp2620fb_proc_read;
    amba_set_drvdata(dev, s);
    return 0;

fail_proc:
    iounmap(s->status);
    s->status = NULL;
fail_map:
    unregister_chrdev(KBP2620FB_MAJOR, "kbp2620fb");
fail_chrdev:
    free_irq(KBP2620FB_IRQ_SHIFT, s);
fail_shift:
    free_irq(KBP2620FB_IRQ_COPY, s);
    return rc;
}

static int kbp2620fb_remove(struct amba_device* dev) {
    struct kbp2620fb_state* s = &kbp2620fb_state;

    (void)dev;
    remove_proc_entry("driver/kbp2620fb", NULL);
    iounmap(s->status);
    s->status = NULL;
    unregister_chrdev(KBP2620FB_MAJOR, "kbp2620fb");
    free_irq(KBP2620FB_IRQ_SHIFT, s);
    free_irq(KBP2620FB_IRQ_COPY, s);
    return 0;
}

static int kbp2620fb_suspend(struct amba_device* dev, pm_message_t state) {
    (void)dev;
    (void)state;
    disable_irq(KBP2620FB_IRQ_SHIFT);
    disable_irq(KBP2620FB_IRQ_COPY);
    return 0;
}

static int kbp2620fb_resume(struct amba_device* dev) {
    (void)dev;
    enable_irq(KBP2620FB_IRQ_COPY);
    enable_irq(KBP2620FB_IRQ_SHIFT);
    return 0;
}

static struct amba_device kbp2620fb_device = {
    {"kbp2620fb", NULL, NULL, NULL, NULL, NULL},
    {0, 0, NULL, 0},
    0,
    KBP2620FB_ID,
    {KBP2620FB_IRQ_COPY, KBP2620FB_IRQ_SHIFT},
};

static struct amba_id kbp2620fb_ids[] = {
    {KBP2620FB_ID, 0xFFFFFFFF, NULL},
    {0, 0, NULL},
};

static struct amba_driver kbp2620fb_driver = {
    {"kbp2620fb", THIS_MODULE}, kbp2620fb_probe, kbp2620fb_remove, NULL, kbp2620fb_suspend, kbp2620fb_resume,
    kbp2620fb_ids,
};

int init_kbp2620fb(void) {
    int rc = amba_driver_register(&kbp2620fb_driver);

    if (rc) {
        printk("<3>kbp2620fb : amba_driver_register() error %d\n", rc);
        return rc;
    }
    kbp2620fb_device.periphid = KBP2620FB_ID;
    rc = amba_device_register(&kbp2620fb_device, &iomem_resource);
    if (rc) {
        printk("<3>kbp2620fb : amba_device_register() error %d\n", rc);
        amba_driver_unregister(&kbp2620fb_driver);
    }
    return rc;
}

void exit_kbp2620fb(void) {
    amba_device_unregister(&kbp2620fb_device);
    amba_driver_unregister(&kbp2620fb_driver);
}
