// /dev/ipcm: one datagram port per open file onto the IPCM core.
#include "drivers/corehub/ipcm.h"
#include "platform/klib/fs.h"
#include "platform/klib/miscdevice.h"
#include "platform/klib/module.h"
#include "platform/klib/slab.h"

#define IPCMDEV_MINOR 9
#define IPCMDEV_CONNECTED 0  // bit of ipcmdev_ctx.flags

static_assert(KLIB_IOW('I', 1, struct ipcm_addr) == IPCMIOC_CONNECT, "connect request");
static_assert(KLIB_IOR('I', 2, u32) == IPCMIOC_QUEUED, "queued-count request");
static_assert(KLIB_IO('I', 3) == IPCMIOC_FLUSH_ALL, "flush request");

struct ipcmdev_ctx {
    struct ipcm_addr conn;
    struct ipcm_request_rec* req;
    struct list_head rx;  // struct ipcmdev_rx, oldest first
    u32 queued;
    unsigned long flags;
    wait_queue_head_t wq;    // readers and poll
    struct semaphore rsem;  // serialises readers
};

// A received message: the header, then `length` data bytes.
struct ipcmdev_rx {
    struct list_head link;
    u32 length;
};

static inline u8* ipcmdev_rx_data(struct ipcmdev_rx* entry) { return (u8*)(entry + 1); }

static void ipcmdev_receive(struct ipcm_request_rec* req, const void* data, u32 length, void* arg) {
    struct ipcmdev_ctx* ctx = (struct ipcmdev_ctx*)arg;
    struct ipcmdev_rx* entry;
    unsigned long flags;

    (void)req;
    entry = (struct ipcmdev_rx*)kmalloc(sizeof *entry + length, GFP_ATOMIC);
    if (!entry) return;  // dropped for this file
    entry->length = length;
    memcpy(ipcmdev_rx_data(entry), data, length);

    local_irq_save(flags);
    list_add_tail(&entry->link, &ctx->rx);
    ctx->queued++;
    local_irq_restore(flags);
    wake_up_interruptible(&ctx->wq);
}

static bool ipcmdev_rx_empty(struct ipcmdev_ctx* ctx) {
    unsigned long flags;
    bool empty;

    local_irq_save(flags);
    empty = list_empty(&ctx->rx);
    local_irq_restore(flags);
    return empty;
}

static int ipcmdev_open(struct inode* inode, struct file* filp) {
    struct ipcmdev_ctx* ctx;

    (void)inode;
    ctx = (struct ipcmdev_ctx*)kzalloc(sizeof *ctx, GFP_KERNEL);
    if (!ctx) return -ENOMEM;
    INIT_LIST_HEAD(&ctx->rx);
    init_waitqueue_head(&ctx->wq);
    sema_init(&ctx->rsem, 1);
    filp->private_data = ctx;
    return 0;
}

static int ipcmdev_release(struct inode* inode, struct file* filp) {
    struct ipcmdev_ctx* ctx = (struct ipcmdev_ctx*)filp->private_data;
    struct ipcmdev_rx *entry, *next;

    (void)inode;
    if (test_bit(IPCMDEV_CONNECTED, &ctx->flags)) ipcm_free(ctx->req);  // no more callbacks
    list_for_each_entry_safe(entry, next, &ctx->rx, link) {
        list_del(&entry->link);
        kfree(entry);
    }
    kfree(ctx);
    return 0;
}

static ssize_t ipcmdev_read(struct file* filp, char __user* buf, size_t count, loff_t* pos) {
    struct ipcmdev_ctx* ctx = (struct ipcmdev_ctx*)filp->private_data;
    struct ipcmdev_rx* entry;
    unsigned long flags;
    u32 length;

    (void)pos;
    if (!test_bit(IPCMDEV_CONNECTED, &ctx->flags)) return -ENOTCONN;
    if (down_interruptible(&ctx->rsem)) return -ERESTARTSYS;
    while (ipcmdev_rx_empty(ctx)) {
        up(&ctx->rsem);
        if (filp->f_flags & O_NONBLOCK) return -EAGAIN;
        if (wait_event_interruptible(ctx->wq, !list_empty(&ctx->rx))) return -ERESTARTSYS;
        if (down_interruptible(&ctx->rsem)) return -ERESTARTSYS;
    }

    // Only readers remove entries, and they hold the semaphore.
    local_irq_save(flags);
    entry = list_first_entry(&ctx->rx, struct ipcmdev_rx, link);
    local_irq_restore(flags);
    length = entry->length;
    if (length > count) {
        up(&ctx->rsem);
        return -EMSGSIZE;
    }
    if (copy_to_user(buf, ipcmdev_rx_data(entry), length)) {
        up(&ctx->rsem);
        return -EFAULT;
    }
    local_irq_save(flags);
    list_del(&entry->link);
    ctx->queued--;
    local_irq_restore(flags);
    kfree(entry);
    up(&ctx->rsem);
    return length;
}

static ssize_t ipcmdev_write(struct file* filp, const char __user* buf, size_t count, loff_t* pos) {
    struct ipcmdev_ctx* ctx = (struct ipcmdev_ctx*)filp->private_data;
    int rc;

    (void)pos;
    if (!test_bit(IPCMDEV_CONNECTED, &ctx->flags)) return -ENOTCONN;
    rc = ipcm_send_from_user(&ctx->conn, buf, count, 0);
    return rc ? rc : (ssize_t)count;
}

static unsigned int ipcmdev_poll(struct file* filp, poll_table* wait) {
    struct ipcmdev_ctx* ctx = (struct ipcmdev_ctx*)filp->private_data;
    unsigned int mask = POLLOUT | POLLWRNORM;

    poll_wait(filp, &ctx->wq, wait);
    if (!ipcmdev_rx_empty(ctx)) mask |= POLLIN | POLLRDNORM;
    return mask;
}

static int ipcmdev_connect(struct ipcmdev_ctx* ctx, const void __user* arg) {
    struct ipcm_addr addr;
    struct ipcm_request_rec* req;
    unsigned long flags;
    int was;

    if (copy_from_user(&addr, arg, sizeof addr)) return -EFAULT;
    if (addr.local > IPCM_EP_MAX || addr.peer > IPCM_EP_MAX) return -EINVAL;
    if (ipcm_routing_lookup(addr.local, addr.peer) < 0 || ipcm_routing_lookup(addr.peer, addr.local) < 0)
        return -ENETUNREACH;

    local_irq_save(flags);
    was = test_and_set_bit(IPCMDEV_CONNECTED, &ctx->flags);
    if (!was) ctx->conn = addr;
    local_irq_restore(flags);
    if (was) return -EISCONN;

    req = ipcm_request(&addr, ipcmdev_receive, ctx);
    if (!req) {
        clear_bit(IPCMDEV_CONNECTED, &ctx->flags);
        return -EFAULT;
    }
    ctx->req = req;
    return 0;
}

static int ipcmdev_ioctl(struct inode* inode, struct file* filp, unsigned int cmd, unsigned long arg) {
    struct ipcmdev_ctx* ctx = (struct ipcmdev_ctx*)filp->private_data;
    unsigned long flags;
    u32 queued;

    (void)inode;
    switch (cmd) {
    case IPCMIOC_CONNECT:
        return ipcmdev_connect(ctx, (const void __user*)arg);
    case IPCMIOC_QUEUED:
        local_irq_save(flags);
        queued = ctx->queued;
        local_irq_restore(flags);
        return put_user(queued, (u32 __user*)arg);
    case IPCMIOC_FLUSH_ALL:
        return ipcm_flush_all();
    default:
        return -EINVAL;
    }
}

static const struct file_operations ipcmdev_fops = {
    THIS_MODULE,
    NULL,  // no seek
    ipcmdev_read,
    ipcmdev_write,
    ipcmdev_poll,
    ipcmdev_ioctl,
    NULL,
    ipcmdev_open,
    ipcmdev_release,
};

static struct qirumisc_dev ipcmdev_misc = {QIRUMISC_CHAR, IPCMDEV_MINOR, "ipcm", &ipcmdev_fops, NULL};

int ipcmdev_init(void) { return qirumisc_register(&ipcmdev_misc); }

void ipcmdev_exit(void) { qirumisc_deregister(&ipcmdev_misc); }
