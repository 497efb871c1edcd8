// /dev/pmd: the power-management device. The user-space processes agree on a system
// suspend through it: one asks (command 1), every open file acknowledges (command 2), and
// the asking file alone learns that the suspend may go ahead. On the way into the suspend
// the device loads a memory image from the internal flash into RAM.
#include "drivers/corehub/corehub.h"
#include "drivers/corehub/ipcm.h"
#include "drivers/corehub2/mms_ioc.h"
#include "platform/klib/amba.h"
#include "platform/klib/blkdev.h"
#include "platform/klib/fs.h"
#include "platform/klib/io.h"
#include "platform/klib/list.h"
#include "platform/klib/miscdevice.h"
#include "platform/klib/module.h"
#include "platform/klib/slab.h"
#include "platform/klib/wait.h"

#define PMD_MINOR 20
#define PMD_PERIPH_ID 0x100044

#define PMD_IOC_REQUEST 1
#define PMD_IOC_ACK 2
#define PMD_IOC_STATE 3

#define PMD_IDLE 1
#define PMD_REQUESTED 2
#define PMD_ACKED 3
#define PMD_RESUMED 4

#define PMD_FLASH "/dev/nflasha0"
#define PMD_HEADER_OFFSET 0x80
#define PMD_SECTOR 512

struct pmd_client {
    struct list_head link;
    int event;  // 1: an event is waiting
    int acked;
    wait_queue_head_t wq;
};

// What the state command copies out.
struct pmd_state_rec {
    u32 state;
    u32 request;
};

// Used without a lock, as the driver always has: the processes that share the device take
// turns by its protocol.
static int pmd_state;
static u32 pmd_request_value;
static struct pmd_client* pmd_requester;
static LIST_HEAD(pmd_clients);

static int pmd_notify(void) {
    struct pmd_client* c;
    int n = 0;

    if (pmd_state == PMD_ACKED) {
        if (!pmd_requester) return 0;
        pmd_requester->event = 1;
        wake_up_interruptible(&pmd_requester->wq);
        return 1;
    }
    list_for_each_entry(c, &pmd_clients, link) {
        c->event = 1;
        if (pmd_state == PMD_RESUMED) c->acked = 0;
        wake_up_interruptible(&c->wq);
        n++;
    }
    return n;
}

static void pmd_check_acks(void) {
    struct pmd_client* c;
    int missing = 0;

    list_for_each_entry(c, &pmd_clients, link) {
        if (c->acked != 1) missing++;
    }
    if (missing) return;
    pmd_state = PMD_ACKED;
    pmd_notify();
}

static int pmd_open(struct inode* inode, struct file* filp) {
    struct pmd_client* c;

    (void)inode;
    c = (struct pmd_client*)kzalloc(sizeof *c, GFP_KERNEL);
    if (!c) {
        printk("<6>pmd> nomem.\n");
        return -ENOMEM;
    }
    init_waitqueue_head(&c->wq);
    list_add_tail(&c->link, &pmd_clients);
    filp->private_data = c;
    return 0;
}

static int pmd_release(struct inode* inode, struct file* filp) {
    struct pmd_client* c = (struct pmd_client*)filp->private_data;

    (void)inode;
    list_del(&c->link);
    // A requester that goes away is forgotten: nothing may wake a freed client.
    if (pmd_requester == c) pmd_requester = NULL;
    kfree(c);
    return 0;
}

static ssize_t pmd_read(struct file* filp, char __user* buf, size_t count, loff_t* pos) {
    (void)filp;
    (void)buf;
    (void)count;
    (void)pos;
    return 0;
}

static ssize_t pmd_write(struct file* filp, const char __user* buf, size_t count, loff_t* pos) {
    (void)filp;
    (void)buf;
    (void)pos;
    return (ssize_t)count;
}

static unsigned int pmd_poll(struct file* filp, poll_table* wait) {
    struct pmd_client* c = (struct pmd_client*)filp->private_data;

    if (c->event == 1) return POLLIN | POLLRDNORM;
    poll_wait(filp, &c->wq, wait);
    return c->event == 1 ? POLLIN | POLLRDNORM : 0;
}

static int pmd_ioctl(struct inode* inode, struct file* filp, unsigned int cmd, unsigned long arg) {
    struct pmd_client* c = (struct pmd_client*)filp->private_data;
    struct pmd_state_rec rec;

    (void)inode;
    switch (cmd) {
    case PMD_IOC_REQUEST:
        if (copy_from_user(&pmd_request_value, (const void __user*)arg, sizeof pmd_request_value)) {
            pmd_request_value = 0;
            return -EINVAL;
        }
        pmd_state = PMD_REQUESTED;
        pmd_requester = c;
        pmd_notify();
        pmd_check_acks();
        return 0;
    case PMD_IOC_ACK:
        c->acked = 1;
        pmd_check_acks();
        return 0;
    case PMD_IOC_STATE:
        rec.state = (u32)pmd_state;
        rec.request = pmd_request_value;
        if (copy_to_user((void __user*)arg, &rec, sizeof rec)) return -EINVAL;
        c->event = 0;
        return 0;
    default:
        return -EINVAL;
    }
}

// ---- the image load of the suspend --------------------------------------------------------------------

// Reads one physical sector of the flash; the command and its result must succeed (0 or 2).
static int pmd_read_sector(struct block_device* bdev, u32 address, void* buffer) {
    struct mms_phys_record r;

    memset(&r, 0, sizeof r);
    r.address = address;
    r.area = 0;
    r.data_length = PMD_SECTOR;
    r.data = buffer;
    r.result = -1;
    if (ioctl_by_bdev(bdev, MMS_IOC_PREAD, (unsigned long)&r) != 0) return -EINVAL;
    if (r.result != 0 && r.result != 2) return -EINVAL;
    return 0;
}

static int pmd_load_image(struct block_device* bdev) {
    u8* sector;
    u32 first;
    u32 count;
    u32 dest;
    u8* mapped;
    u32 i;
    int rc;

    sector = (u8*)kzalloc(PMD_SECTOR, GFP_KERNEL);
    if (!sector) return -ENOMEM;
    rc = pmd_read_sector(bdev, 0, sector);
    if (rc) {
        kfree(sector);
        return rc;
    }
    memcpy(&first, sector + PMD_HEADER_OFFSET, 4);
    memcpy(&count, sector + PMD_HEADER_OFFSET + 4, 4);
    memcpy(&dest, sector + PMD_HEADER_OFFSET + 16, 4);
    kfree(sector);
    if (count == 0) return 0;
    // A header of an erased flash names no image that fits the memory: refused.
    if (count > 0xFFFFFFFFu / PMD_SECTOR) return -EINVAL;
    mapped = (u8*)ioremap(dest, (size_t)count * PMD_SECTOR);
    if (!mapped) return -EINVAL;
    rc = 0;
    for (i = 0; i < count && rc == 0; i++) rc = pmd_read_sector(bdev, first + i, mapped + (size_t)i * PMD_SECTOR);
    iounmap(mapped);
    return rc;
}

static int pmd_suspend(struct amba_device* dev, pm_message_t state) {
    static int holder_fixed;
    int holder_token;
    struct block_device* bdev;
    int rc;

    (void)dev;
    (void)state;
    bdev = open_bdev_excl(PMD_FLASH, O_RDONLY, &holder_token);
    if (IS_ERR(bdev)) bdev = open_bdev_excl(PMD_FLASH, O_RDONLY, &holder_fixed);
    if (IS_ERR(bdev)) {
        printk("<6>open block device (bd_claim) failed err=%ld \n", PTR_ERR(bdev));
        return -EBUSY;
    }
    rc = pmd_load_image(bdev);
    close_bdev_excl(bdev);
    return rc;
}

static int pmd_resume(struct amba_device* dev) {
    (void)dev;
    pmd_state = PMD_RESUMED;
    pmd_requester = NULL;
    pmd_notify();
    return 0;
}

static int pmd_probe(struct amba_device* dev, struct amba_id* id) {
    (void)id;
    if (dev->periphid != PMD_PERIPH_ID) {
        printk("pmd> probe(%x) no such device\n", dev->periphid);
        return -ENXIO;
    }
    return 0;
}

static int pmd_remove(struct amba_device* dev) {
    (void)dev;
    return 0;
}

static struct amba_device pmd_device = {
    {"mb:pmd", NULL, NULL, NULL, NULL, NULL},
    {0, 0, NULL, 0},
    0,
    PMD_PERIPH_ID,
    {NO_IRQ, NO_IRQ},
};

static struct amba_id pmd_ids[] = {
    {PMD_PERIPH_ID, 0xFFFFFFFF, NULL},
    {0, 0, NULL},
};

static struct amba_driver pmd_driver = {
    {"pmd-qiru", THIS_MODULE}, pmd_probe, pmd_remove, NULL, pmd_suspend, pmd_resume, pmd_ids,
};

static const struct file_operations pmd_fops = {
    THIS_MODULE,
    NULL,  // no seek
    pmd_read,
    pmd_write,
    pmd_poll,
    pmd_ioctl,
    NULL,
    pmd_open,
    pmd_release,
};

static struct qirumisc_dev pmd_misc = {QIRUMISC_CHAR, PMD_MINOR, "pmd", &pmd_fops, NULL};

int init_pmd(void) {
    int rc;

    pmd_device.periphid = PMD_PERIPH_ID;
    rc = amba_device_register(&pmd_device, &iomem_resource);
    if (rc) {
        printk("<7>pmd>device error\n");
        return -1;
    }
    rc = amba_driver_register(&pmd_driver);
    if (rc) {
        printk("<7>pmd>driver error\n");
        amba_device_unregister(&pmd_device);
        return -1;
    }
    rc = qirumisc_register(&pmd_misc);
    if (rc) {
        printk("qirumisc_register failed\n");
        amba_driver_unregister(&pmd_driver);
        amba_device_unregister(&pmd_device);
        return -1;
    }
    pmd_state = PMD_IDLE;
    pmd_requester = NULL;
    return 0;
}

void exit_pmd(void) {
    amba_driver_unregister(&pmd_driver);
    amba_device_unregister(&pmd_device);
    qirumisc_deregister(&pmd_misc);
}
