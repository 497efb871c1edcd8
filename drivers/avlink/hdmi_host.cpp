// The transmitter's registers as I2C messages: a write is one message of the offset byte
// and the data, a read the offset then a read message (a repeated start between them).
#include "drivers/avlink/hdmi_host.h"

#include "drivers/corehub/i2c_qiru.h"
#include "platform/klib/gpio.h"
#include "platform/klib/list.h"
#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"
#include "platform/klib/wait.h"

struct hdmi_host_connection {
    struct list_head link;
    struct i2c_msg msgs[2];
    int count;
    u8 bytes[1 + HDMI_HOST_WRITE_MAX];  // the offset, then the data of a write
    u8 landing[HDMI_HOST_WRITE_MAX];  // an asynchronous read's bytes until its end
    u8* destination;                  // where they go then (the caller's buffer)
    int read_count;
    hdmi_host_callback callback;
    void* arg;
    u8 busy;      // an asynchronous transfer is queued
    u8 released;  // released while busy: the transfer's end frees it
};

static struct {
    struct list_head connections;
    int speed;                 // speed mode of the I2C controller: always 0
    wait_queue_head_t ended;   // a released connection's transfer ended (its record freed)
} hdmi_host;

#define HDMI_HOST_EXIT_WAIT (5 * HZ)  // far more than the controller's time-outs of a queue

static bool hdmi_host_released_listed(void) {
    struct hdmi_host_connection* pos;

    list_for_each_entry(pos, &hdmi_host.connections, link) {
        if (pos->released) return true;
    }
    return false;
}

static struct hdmi_host_connection* hdmi_host_open(void) {
    struct hdmi_host_connection* conn = (struct hdmi_host_connection*)kzalloc(sizeof *conn, GFP_ATOMIC);
    unsigned long flags;

    if (!conn) return NULL;
    local_irq_save(flags);
    list_add_tail(&conn->link, &hdmi_host.connections);
    local_irq_restore(flags);
    return conn;
}

static int hdmi_host_release(struct hdmi_host_connection* conn) {
    unsigned long flags;

    if (!conn) return -EINVAL;
    local_irq_save(flags);
    if (conn->busy) {
        conn->released = 1;
        local_irq_restore(flags);
        return 0;
    }
    list_del(&conn->link);
    local_irq_restore(flags);
    kfree(conn);
    return 0;
}

// Lays out the messages; false when the count does not fit the record.
static bool hdmi_host_prepare_write(struct hdmi_host_connection* conn, u32 address, int count, const u8* data) {
    if (count < 1 || count > HDMI_HOST_WRITE_MAX || !data) return false;
    conn->bytes[0] = hdmi_host_offset(address);
    memcpy(conn->bytes + 1, data, (size_t)count);
    conn->msgs[0] = i2c_msg{hdmi_host_device(address), 0, (u16)(count + 1), conn->bytes};
    conn->count = 1;
    return true;
}

static bool hdmi_host_prepare_read(struct hdmi_host_connection* conn, u32 address, int count, u8* destination) {
    if (count < 1 || count > 0xFFFF || !destination) return false;
    conn->bytes[0] = hdmi_host_offset(address);
    conn->msgs[0] = i2c_msg{hdmi_host_device(address), 0, 1, conn->bytes};
    conn->msgs[1] = i2c_msg{hdmi_host_device(address), I2C_M_RD, (u16)count, destination};
    conn->count = 2;
    return true;
}

static int hdmi_host_sync(struct hdmi_host_connection* conn) {
    int rc = i2c_qiru_xfer(conn->msgs, conn->count, hdmi_host.speed);
    return rc < 0 ? rc : 0;
}

static int hdmi_host_write_sync(struct hdmi_host_connection* conn, u32 address, int count, const u8* data) {
    if (!conn || !hdmi_host_prepare_write(conn, address, count, data)) return -EINVAL;
    return hdmi_host_sync(conn);
}

static int hdmi_host_read_sync(struct hdmi_host_connection* conn, u32 address, int count, u8* destination) {
    if (!conn || !hdmi_host_prepare_read(conn, address, count, destination)) return -EINVAL;
    return hdmi_host_sync(conn);
}

// The I2C controller's thread ends a queued transfer of `arg`, which may have been
// released (then freed here) meanwhile.
static void hdmi_host_transfer_done(void* arg, int result) {
    struct hdmi_host_connection* conn = NULL;
    struct hdmi_host_connection* pos;
    hdmi_host_callback callback;
    void* callback_arg;
    unsigned long flags;

    local_irq_save(flags);
    list_for_each_entry(pos, &hdmi_host.connections, link) {
        if (pos == arg) {
            conn = pos;
            break;
        }
    }
    if (!conn) {
        local_irq_restore(flags);
        return;
    }
    conn->busy = 0;
    if (conn->released) {
        list_del(&conn->link);
        wake_up(&hdmi_host.ended);  // under the lock: a module exit waiting sees it off the list
        local_irq_restore(flags);
        kfree(conn);
        return;
    }
    // The caller's buffer is written only now: a connection released meanwhile (its owner
    // maybe freed) has been dropped above.
    if (conn->destination) {
        if (result >= 0) memcpy(conn->destination, conn->landing, (size_t)conn->read_count);
        conn->destination = NULL;
    }
    callback = conn->callback;
    callback_arg = conn->arg;
    // Still under the interrupt lock: once a release has returned, no end is reported for
    // the connection any more (its owner may be gone).
    if (callback) callback(callback_arg, result < 0 ? result : 0);
    local_irq_restore(flags);
}

static int hdmi_host_async(struct hdmi_host_connection* conn, hdmi_host_callback callback, void* arg) {
    int rc;

    conn->callback = callback;
    conn->arg = arg;
    conn->busy = 1;
    rc = i2c_qiru_xfer_async(conn->msgs, conn->count, hdmi_host.speed, hdmi_host_transfer_done, conn);
    if (rc) conn->busy = 0;
    return rc;
}

static int hdmi_host_write_async(struct hdmi_host_connection* conn, u32 address, int count, const u8* data,
                                 hdmi_host_callback callback, void* arg) {
    if (!conn || conn->busy || !hdmi_host_prepare_write(conn, address, count, data)) return -EINVAL;
    return hdmi_host_async(conn, callback, arg);
}

static int hdmi_host_read_async(struct hdmi_host_connection* conn, u32 address, int count, u8* destination,
                                hdmi_host_callback callback, void* arg) {
    int rc;

    if (!conn || conn->busy || count > HDMI_HOST_WRITE_MAX || !destination ||
        !hdmi_host_prepare_read(conn, address, count, conn->landing))
        return -EINVAL;
    conn->destination = destination;
    conn->read_count = count;
    rc = hdmi_host_async(conn, callback, arg);
    if (rc) conn->destination = NULL;
    return rc;
}

void hdmi_host_get_tx_operations(struct hdmi_host_operations* ops) {
    ops->open = hdmi_host_open;
    ops->release = hdmi_host_release;
    ops->write_sync = hdmi_host_write_sync;
    ops->write_async = hdmi_host_write_async;
    ops->read_sync = hdmi_host_read_sync;
    ops->read_async = hdmi_host_read_async;
}

void hdmi_host_get_apb_operations(struct hdmi_host_operations* ops) { hdmi_host_get_tx_operations(ops); }

// ---- the power pin -------------------------------------------------------------------------------

static int hdmi_host_gpio_open(struct hdmi_gpio_pin* descriptor, const struct hdmi_gpio_pin* pin) {
    int rc;

    if (!pin) return -ENODEV;
    rc = gpio_register_bit(pin->port, pin->bit);
    if (rc) return rc;
    rc = gpio_set_mode_bit(pin->port, pin->bit, pin->mode);
    if (rc) {
        gpio_unregister_bit(pin->port, pin->bit);
        return rc;
    }
    *descriptor = *pin;
    return 0;
}

static int hdmi_host_gpio_read(struct hdmi_gpio_pin* descriptor, u8* out) {
    *out = 0;
    return gpio_get_data_bit(descriptor->port, descriptor->bit, out);
}

static int hdmi_host_gpio_write(struct hdmi_gpio_pin* descriptor, int value) {
    return gpio_set_data_bit(descriptor->port, descriptor->bit, value & 0xFF);
}

static int hdmi_host_gpio_release(struct hdmi_gpio_pin* descriptor) {
    int rc = gpio_unregister_bit(descriptor->port, descriptor->bit);
    if (rc == 0) memset(descriptor, 0, sizeof *descriptor);
    return rc;
}

void hdmi_host_get_gpio_operations(struct hdmi_gpio_operations* ops) {
    ops->open = hdmi_host_gpio_open;
    ops->release = hdmi_host_gpio_release;
    ops->read = hdmi_host_gpio_read;
    ops->write = hdmi_host_gpio_write;
}

int hdmi_host_init_module(void) {
    INIT_LIST_HEAD(&hdmi_host.connections);
    hdmi_host.speed = 0;
    init_waitqueue_head(&hdmi_host.ended);
    return 0;
}

// A connection released while its transfer was queued stays listed until the I2C
// controller's thread ends that transfer, and is freed there. The exit waits for those
// ends (corehub_drv, which runs them, goes after us): once it returns no end comes into
// the module, and no record is left on the list for the next load to lose. One still
// listed after the wait is left alone, as the controller may yet write into it.
void hdmi_host_exit_module(void) {
    if (!wait_event_timeout(hdmi_host.ended, !hdmi_host_released_listed(), HDMI_HOST_EXIT_WAIT))
        printk(KERN_WARNING "hdmi_host: a released connection's transfer did not end\n");
}
