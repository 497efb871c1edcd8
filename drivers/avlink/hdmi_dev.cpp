// /dev/hdmi: one HDMI core client per open file, with its own queue of 12-byte
// notification records; reads never block, poll waits for a record.
#include <cstring>

#include "drivers/avlink/hdmi_core_status.h"
#include "platform/klib/fs.h"
#include "platform/klib/miscdevice.h"
#include "platform/klib/record_queue.h"
#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"

#define HDMI_POLL_ERROR 0x08
#define HDMI_REGISTER_HEAD 12

struct hdmi_dev_context {
    struct record_queue queue;
    struct hdmi_core_client* client;
};

// From the core, maybe with interrupts off.
static void hdmi_dev_notify(const void* record, int length, void* context) {
    struct hdmi_dev_context* ctx = (struct hdmi_dev_context*)context;

    record_queue_put(&ctx->queue, record, length);
}

static int hdmi_dev_open(struct inode* inode, struct file* filp) {
    struct hdmi_dev_context* ctx = (struct hdmi_dev_context*)kzalloc(sizeof *ctx, GFP_KERNEL);

    (void)inode;
    if (!ctx) return -ENOMEM;
    record_queue_init(&ctx->queue, sizeof(struct Shdmi_read_data), HDMI_POLL_ERROR);
    ctx->client = hdmi_core_open(hdmi_dev_notify, ctx);
    if (!ctx->client) {
        kfree(ctx);
        return -ENODEV;
    }
    filp->private_data = ctx;
    return 0;
}

static int hdmi_dev_release(struct inode* inode, struct file* filp) {
    struct hdmi_dev_context* ctx = (struct hdmi_dev_context*)filp->private_data;

    (void)inode;
    hdmi_core_release(ctx->client);
    record_queue_purge(&ctx->queue);
    kfree(ctx);
    filp->private_data = NULL;
    return 0;
}

static ssize_t hdmi_dev_read(struct file* filp, char __user* buffer, size_t count, loff_t* pos) {
    struct hdmi_dev_context* ctx = (struct hdmi_dev_context*)filp->private_data;

    (void)pos;
    return record_queue_read(&ctx->queue, buffer, count);
}

static ssize_t hdmi_dev_write(struct file* filp, const char __user* buffer, size_t count, loff_t* pos) {
    struct hdmi_dev_context* ctx = (struct hdmi_dev_context*)filp->private_data;
    struct Shdmi_write_data status;
    int rc;

    (void)pos;
    if (count < sizeof status) return -EMSGSIZE;
    if (copy_from_user(&status, buffer, sizeof status)) return -EINVAL;
    rc = hdmi_core_set_device_status(ctx->client, (const u8*)&status);
    return rc ? rc : (ssize_t)count;
}

static unsigned int hdmi_dev_poll(struct file* filp, poll_table* table) {
    struct hdmi_dev_context* ctx = (struct hdmi_dev_context*)filp->private_data;

    return record_queue_poll(&ctx->queue, filp, table);
}

// The register access record: direction, address and count, then count data bytes. Only
// the record's own 12 + count bytes are copied in and back.
static int hdmi_dev_register(struct hdmi_dev_context* ctx, const void __user* user) {
    struct hdmi_register_access access;
    int rc;

    memset(&access, 0, sizeof access);
    if (copy_from_user(&access, user, HDMI_REGISTER_HEAD)) return -EINVAL;
    if (access.count < 1 || access.count > 16) return -EINVAL;
    if (copy_from_user(&access, user, HDMI_REGISTER_HEAD + access.count)) return -EINVAL;
    rc = hdmi_core_set_register(ctx->client, &access);
    if (rc < 0) return rc;
    if (copy_to_user((void __user*)user, &access, HDMI_REGISTER_HEAD + access.count)) return -EINVAL;
    return 0;
}

static int hdmi_dev_ioctl(struct inode* inode, struct file* filp, unsigned int cmd, unsigned long arg) {
    struct hdmi_dev_context* ctx = (struct hdmi_dev_context*)filp->private_data;
    u32 word = 0;
    const void __user* record = NULL;
    unsigned int n = cmd - HDMI_IOC(0);

    (void)inode;
    if (cmd < HDMI_IOC(1) || cmd > HDMI_IOC(12)) return -EINVAL;
    // The argument points at the command's word: the value of a scalar command, or the
    // address of a record command's record (as wide as an address on this processor).
    if (n == 1 || n == 2 || n == 5 || n == 6 || n == 8 || n == 9) {
        if (copy_from_user(&record, (const void __user*)arg, sizeof record)) return -EINVAL;
    } else if (copy_from_user(&word, (const void __user*)arg, sizeof word)) {
        return -EINVAL;
    }
    switch (n) {
        case 1: {
            u32 mask;
            if (copy_from_user(&mask, record, sizeof mask)) return -EINVAL;
            return hdmi_core_set_connect(ctx->client, &mask);
        }
        case 2: {
            struct hdmi_monitor_status status;
            int rc = hdmi_core_get_monitor_status(ctx->client, &status);
            if (rc) return rc;
            return copy_to_user((void __user*)record, &status, sizeof status) ? -EINVAL : 0;
        }
        case 3: return hdmi_core_set_power(ctx->client, (int)word);
        case 4: return hdmi_core_set_tmds(ctx->client, (int)word);
        case 5: {
            struct hdmi_reso_data reso;
            if (copy_from_user(&reso, record, sizeof reso)) return -EINVAL;
            return hdmi_core_set_reso(ctx->client, &reso);
        }
        case 6: {
            struct Shdmi_xvycc_data xvycc;
            if (copy_from_user(&xvycc, record, sizeof xvycc)) return -EINVAL;
            return hdmi_core_set_xvycc(ctx->client, &xvycc);
        }
        case 7: return hdmi_core_set_srcdev(ctx->client, (int)(word & 0xFF));
        case 8: {
            struct Shdmi_audio_data audio;
            if (copy_from_user(&audio, record, sizeof audio)) return -EINVAL;
            return hdmi_core_set_audio(ctx->client, &audio);
        }
        case 9: return hdmi_dev_register(ctx, record);
        case 10: return hdmi_core_set_ctmode(ctx->client, (int)word);
        case 11: return hdmi_core_set_content(ctx->client, (int)word);
        case 12: return hdmi_core_set_dimension(ctx->client, (int)word);
        default: return -EINVAL;
    }
}

static const struct file_operations hdmi_dev_fops = {
    NULL, NULL, hdmi_dev_read, hdmi_dev_write, hdmi_dev_poll, hdmi_dev_ioctl, NULL, hdmi_dev_open, hdmi_dev_release,
};

static struct qirumisc_dev hdmi_misc = {QIRUMISC_CHAR, HDMI_MINOR, "hdmi-dev", &hdmi_dev_fops, NULL};

int hdmi_dev_init(void) { return qirumisc_register(&hdmi_misc); }

void hdmi_dev_exit(void) { qirumisc_deregister(&hdmi_misc); }
