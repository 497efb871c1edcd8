// /dev/hpd: one hot-plug client per open file; reads never block, poll waits for a level
// that differs from the one last read.
#include "drivers/avlink/hpd.h"

#include "platform/klib/fs.h"
#include "platform/klib/miscdevice.h"
#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"

// Gives each open file its own hot-plug client and a small context that holds the latest level,
// the level last read and the number of reports between them. The core's callback fills the
// context on the executor's thread and wakes pollers; read and poll look at it from the caller's
// side, so both sides take the interrupt lock. An open file gets no reports until the start ioctl
// has run.
#define HPD_LEVEL_NONE 2  // nothing read yet
// Handed out as a poll event mask, where this bit is POLLERR.
#define HPD_POLL_ERROR 0x08

struct hpd_dev_context {
    int level_read;
    int level;
    unsigned long reports;
    unsigned int error;
    wait_queue_head_t wait;
    struct HpdClient* client;
};

// On the executor's thread.
static void hpd_dev_notify(void* user, int result, int level, unsigned long count) {
    struct hpd_dev_context* ctx = (struct hpd_dev_context*)user;
    unsigned long flags;
    bool wake;

    (void)count;
    local_irq_save(flags);
    ctx->reports++;
    ctx->level = level;
    if (result) ctx->error = HPD_POLL_ERROR;
    // A level equal to the one last read wakes nobody: after reading 1, a drop to 0 wakes, but the
    // return to 1 does not, though reports has grown by 2.
    wake = result || ctx->level != ctx->level_read;
    local_irq_restore(flags);
    if (wake) wake_up_interruptible(&ctx->wait);
}

static int hpd_dev_open(struct inode* inode, struct file* filp) {
    struct hpd_dev_context* ctx = (struct hpd_dev_context*)kzalloc(sizeof *ctx, GFP_KERNEL);

    (void)inode;
    if (!ctx) return -ENOMEM;
    ctx->level_read = HPD_LEVEL_NONE;
    init_waitqueue_head(&ctx->wait);
    // The context is complete before the client exists, because the client's callback uses its
    // wait queue.
    ctx->client = hpd_core_open(hpd_dev_notify, ctx);
    if (!ctx->client) {
        kfree(ctx);
        return -ENODEV;
    }
    filp->private_data = ctx;
    return 0;
}

static int hpd_dev_release(struct inode* inode, struct file* filp) {
    struct hpd_dev_context* ctx = (struct hpd_dev_context*)filp->private_data;

    (void)inode;
    // The client goes first, as its callback writes into the context freed next.
    hpd_core_release(ctx->client);
    kfree(ctx);
    return 0;
}

static ssize_t hpd_dev_read(struct file* filp, char __user* buffer, size_t count, loff_t* pos) {
    struct hpd_dev_context* ctx = (struct hpd_dev_context*)filp->private_data;
    struct hpd_read_record record;
    unsigned long flags;

    (void)pos;
    if (count < sizeof record) return -EMSGSIZE;
    local_irq_save(flags);
    record.level = (u32)ctx->level;
    record.reports = (u32)ctx->reports;
    // Level and count are taken together under the lock, so a report lands either in this record
    // or in the next. The copy to the user comes after the lock is dropped because it may fault
    // and sleep.
    ctx->reports = 0;
    ctx->level_read = ctx->level;
    local_irq_restore(flags);
    if (copy_to_user(buffer, &record, sizeof record)) return -EINVAL;
    return sizeof record;
}

static unsigned int hpd_dev_poll(struct file* filp, poll_table* table) {
    struct hpd_dev_context* ctx = (struct hpd_dev_context*)filp->private_data;
    unsigned int mask = 0;
    unsigned long flags;

    // Registered before the state is looked at, so a report arriving in between still wakes the
    // caller. A fresh file is readable at once, since level 0 differs from HPD_LEVEL_NONE.
    poll_wait(filp, &ctx->wait, table);
    local_irq_save(flags);
    if (ctx->error) {
        mask = ctx->error;
        // An error is told once and comes before a waiting level, which the next poll then shows.
        ctx->error = 0;
    } else if (ctx->level != ctx->level_read) {
        mask = POLLIN | POLLRDNORM;
    }
    local_irq_restore(flags);
    return mask;
}

static int hpd_dev_ioctl(struct inode* inode, struct file* filp, unsigned int cmd, unsigned long arg) {
    struct hpd_dev_context* ctx = (struct hpd_dev_context*)filp->private_data;
    struct hpd_start_record start;

    (void)inode;
    switch (cmd) {
        case HPD_IOC_START:
            if (copy_from_user(&start, (const void __user*)arg, sizeof start)) return -EINVAL;
            return hpd_core_start(ctx->client, start.cycle_ms, start.count);
        case HPD_IOC_STOP: return hpd_core_stop(ctx->client);
        default: return -EINVAL;
    }
}

static const struct file_operations hpd_dev_fops = {
    NULL, NULL, hpd_dev_read, NULL, hpd_dev_poll, hpd_dev_ioctl, NULL, hpd_dev_open, hpd_dev_release,
};

static struct qirumisc_dev hpd_misc = {QIRUMISC_CHAR, HPD_MINOR, "hpd-dev", &hpd_dev_fops, NULL};

int hpd_dev_init(void) { return qirumisc_register(&hpd_misc); }

void hpd_dev_exit(void) { qirumisc_deregister(&hpd_misc); }
