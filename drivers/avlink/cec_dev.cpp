// /dev/cec: one CEC core client per open file with its own queue of 12-byte notification
// records; reads never block, poll waits for a record.
#include <cstring>

#include "drivers/avlink/cec.h"
#include "platform/klib/fs.h"
#include "platform/klib/miscdevice.h"
#include "platform/klib/record_queue.h"
#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"

#define CEC_RECORD 12
#define CEC_POLL_ERROR 0x08

struct cec_dev_context {
    struct record_queue queue;
    struct CecClient* client;
};

static void cec_dev_notify(const void* record, int length, void* user) {
    struct cec_dev_context* ctx = (struct cec_dev_context*)user;

    record_queue_put(&ctx->queue, record, length);
}

static int cec_dev_open(struct inode* inode, struct file* filp) {
    struct cec_dev_context* ctx = (struct cec_dev_context*)kzalloc(sizeof *ctx, GFP_KERNEL);

    (void)inode;
    if (!ctx) return -ENOMEM;
    record_queue_init(&ctx->queue, CEC_RECORD, CEC_POLL_ERROR);
    ctx->client = cec_core_open(cec_dev_notify, ctx);
    if (!ctx->client) {
        kfree(ctx);
        return -ENODEV;
    }
    filp->private_data = ctx;
    return 0;
}

static int cec_dev_release(struct inode* inode, struct file* filp) {
    struct cec_dev_context* ctx = (struct cec_dev_context*)filp->private_data;
    int rc;

    (void)inode;
    rc = cec_core_set_connect(ctx->client, 0);
    cec_core_release(ctx->client);
    record_queue_purge(&ctx->queue);
    kfree(ctx);
    filp->private_data = NULL;
    return rc;
}

static ssize_t cec_dev_read(struct file* filp, char __user* buffer, size_t count, loff_t* pos) {
    struct cec_dev_context* ctx = (struct cec_dev_context*)filp->private_data;

    (void)pos;
    return record_queue_read(&ctx->queue, buffer, count);
}

static ssize_t cec_dev_write(struct file* filp, const char __user* buffer, size_t count, loff_t* pos) {
    struct cec_dev_context* ctx = (struct cec_dev_context*)filp->private_data;
    struct cec_device_status status;
    int rc;

    (void)pos;
    if (count < sizeof status) return -EMSGSIZE;
    if (copy_from_user(&status, buffer, sizeof status)) return -EINVAL;
    rc = cec_core_set_device_status(ctx->client, &status);
    return rc ? rc : (ssize_t)count;
}

static unsigned int cec_dev_poll(struct file* filp, poll_table* table) {
    struct cec_dev_context* ctx = (struct cec_dev_context*)filp->private_data;

    return record_queue_poll(&ctx->queue, filp, table);
}

// The argument points at the command's word: the value, or for CONNECT, SEND and
// REGISTER the address of the record (as wide as an address on this processor).
static int cec_dev_ioctl(struct inode* inode, struct file* filp, unsigned int cmd, unsigned long arg) {
    struct cec_dev_context* ctx = (struct cec_dev_context*)filp->private_data;
    const void __user* record = NULL;
    u32 word = 0;
    int rc;

    (void)inode;
    if (cmd == CEC_IOC_CONNECT || cmd == CEC_IOC_SEND || cmd == CEC_IOC_REGISTER) {
        if (copy_from_user(&record, (const void __user*)arg, sizeof record)) return -EINVAL;
    } else if (copy_from_user(&word, (const void __user*)arg, sizeof word)) {
        return -EINVAL;
    }
    switch (cmd) {
        case CEC_IOC_CONNECT: {
            u32 mask;
            if (copy_from_user(&mask, record, sizeof mask)) return -EINVAL;
            return cec_core_set_connect(ctx->client, mask);
        }
        case CEC_IOC_POWER: return cec_core_set_power(ctx->client, word);
        case CEC_IOC_STATUS: return cec_core_set_status(ctx->client, word);
        case CEC_IOC_REQUEST: return cec_core_set_request(ctx->client, word);
        case CEC_IOC_SEND: {
            struct cec_frame_record frame;
            if (copy_from_user(&frame, record, sizeof frame)) return -EINVAL;
            return cec_core_set_send(ctx->client, &frame);
        }
        case CEC_IOC_REGISTER: {
            struct cec_register_record r;
            if (copy_from_user(&r, record, sizeof r)) return -EINVAL;
            rc = cec_core_set_register(ctx->client, &r);
            if (rc) return rc;
            return copy_to_user((void __user*)record, &r, sizeof r) ? -EINVAL : 0;
        }
        case CEC_IOC_CYCLE_TIME: return cec_core_set_cycle_time(ctx->client, word);
        case CEC_IOC_KEY_INTERVAL: return cec_core_set_key_interval(ctx->client, word);
        case CEC_IOC_GET_ABORT: {
            u32 flag = (u32)cec_core_get_abort_flag();
            return copy_to_user((void __user*)arg, &flag, sizeof flag) ? -EINVAL : 0;
        }
        case CEC_IOC_LGC_ADDR: return cec_core_set_lgc_addr(ctx->client, word & 0xFF);
        default: return -EINVAL;
    }
}

static const struct file_operations cec_dev_fops = {
    NULL, NULL, cec_dev_read, cec_dev_write, cec_dev_poll, cec_dev_ioctl, NULL, cec_dev_open, cec_dev_release,
};

static struct qirumisc_dev cec_misc = {QIRUMISC_CHAR, CEC_MINOR, "cec-dev", &cec_dev_fops, NULL};

int cec_dev_init(void) { return qirumisc_register(&cec_misc); }

void cec_dev_exit(void) { qirumisc_deregister(&cec_misc); }
