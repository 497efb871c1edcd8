// I2C master controller driver: messages cut into frames of at most 16 bytes, run one
// after the other from the interrupt tasklet.
#include "drivers/corehub/i2c_qiru.h"

#include "platform/klib/amba.h"
#include "platform/klib/completion.h"
#include "platform/klib/delay.h"
#include "platform/klib/interrupt.h"
#include "platform/klib/io.h"
#include "platform/klib/list.h"
#include "platform/klib/module.h"
#include "platform/klib/sched.h"
#include "platform/klib/slab.h"
#include "platform/klib/wait.h"

#define I2C_QIRU_PHYS 0x7A010000UL
#define I2C_QIRU_SIZE 0x3C
#define I2C_QIRU_IRQ 187

#define I2C_REG_STATUS 0x00
#define I2C_REG_CONTROL 0x04
#define I2C_REG_COUNT 0x08
#define I2C_REG_FIFO 0x0C
#define I2C_REG_TIMING_A 0x10
#define I2C_REG_TIMING_B 0x14
#define I2C_REG_ENABLE 0x1C
#define I2C_REG_RESET 0x20
#define I2C_REG_FRAME 0x24
#define I2C_REG_IRQ 0x28
#define I2C_REG_ACTIVE 0x2C
#define I2C_REG_LINE 0x34
#define I2C_REG_BUS 0x38

#define I2C_WRITE_PENDING 0x8000
#define I2C_STATUS_ERROR 0x20
#define I2C_BUS_IDLE 3
#define I2C_PENDING_WAITS 16
#define I2C_RETRIES 3
#define I2C_FRAME_MAX 16

#define I2C_CTL_ALWAYS 0x80
#define I2C_CTL_ADDRESS 0x01
#define I2C_CTL_STOP 0x02
#define I2C_CTL_WRITE 0x04
#define I2C_CTL_READ 0x08

// Why the queue thread stops: a suspend keeps the queued requests for the thread the
// resume starts; the driver's exit ends each with -ESHUTDOWN, so that its owner gets its
// messages back.
#define I2C_STOP_SUSPEND 1
#define I2C_STOP_EXIT 2

#define I2C_UNSUPPORTED_FLAGS (I2C_M_TEN | I2C_M_NO_RD_ACK | I2C_M_IGNORE_NAK | I2C_M_REV_DIR_ADDR | I2C_M_NOSTART)

// Platform enable bytes around every transfer (fixed I/O area, virtual 0xFA058138,
// 0xFA058140, 0xFA058358).
static const unsigned long i2c_qiru_enable_phys[3] = {0x7A058138UL, 0x7A058140UL, 0x7A058358UL};

static unsigned int timeout = 5000;  // completion time-out, milliseconds
module_param(timeout, uint, 0);

struct i2c_qiru_frame {
    u16 control;
    u8 data[I2C_FRAME_MAX];
    u8* dest;  // read frames: where the received bytes go
    int count;
};

struct i2c_qiru_request {
    struct i2c_msg* msgs;
    int num;
    int speed;
    void (*callback)(void* arg, int result);
    void* arg;
    struct list_head link;
};

static struct i2c_qiru_state {
    struct semaphore sem;  // one transfer at a time; suspend holds it
    struct list_head queue;
    wait_queue_head_t thread_wait;
    int stop;  // I2C_STOP_*: the thread leaves its loop; cleared by the thread at its end
    wait_queue_head_t done_wait;
    int retries;
    struct i2c_msg* msgs;
    int num;
    int next;
    int busy;
    int result;
    int first;
    int done;
    int last;
    struct i2c_msg msg;
    void __iomem* base;
    struct i2c_qiru_frame frame;
    struct tasklet_struct tasklet;
    struct completion thread_exited;
} i2c_qiru_state;

static inline void __iomem* i2c_qiru_reg(unsigned int offset) { return (u8 __iomem*)i2c_qiru_state.base + offset; }

static void i2c_qiru_abort(void) {
    (void)readw(i2c_qiru_reg(I2C_REG_BUS));
    writew(0, i2c_qiru_reg(I2C_REG_LINE));
    writew(1, i2c_qiru_reg(I2C_REG_RESET));
}

static int i2c_qiru_wait_ready(unsigned int offset) {
    int waits = 0;

    while (readw(i2c_qiru_reg(offset)) & I2C_WRITE_PENDING) {
        if (waits++ == I2C_PENDING_WAITS) {
            i2c_qiru_abort();
            return -1;
        }
        udelay(100);
    }
    return 0;
}

static int i2c_qiru_write_reg(unsigned int offset, u16 value) {
    if (i2c_qiru_wait_ready(offset) < 0) return -1;
    writew(value, i2c_qiru_reg(offset));
    return 0;
}

static void i2c_qiru_set_enables(u8 value) {
    for (unsigned long phys : i2c_qiru_enable_phys) writeb(value, IO_ADDRESS(phys));
}

static void i2c_qiru_stop(void) {
    i2c_qiru_abort();
    writew(0, i2c_qiru_reg(I2C_REG_ACTIVE));
    (void)i2c_qiru_write_reg(I2C_REG_ENABLE, 0);
    i2c_qiru_set_enables(0);
}

static int i2c_qiru_issue(u16 control) {
    if (readw(i2c_qiru_reg(I2C_REG_IRQ)) != 0 && i2c_qiru_write_reg(I2C_REG_IRQ, 1) < 0) return -1;
    return i2c_qiru_write_reg(I2C_REG_CONTROL, control);
}

static int i2c_qiru_load_msg(const struct i2c_msg* msg, int is_last) {
    if ((msg->flags & I2C_M_RD) && msg->len == 0) return -EINVAL;
    i2c_qiru_state.msg = *msg;
    i2c_qiru_state.first = 1;
    i2c_qiru_state.done = 0;
    i2c_qiru_state.last = is_last;
    return 0;
}

// 1: a frame was built; 0: no more frames; negative: a message could not be loaded.
static int i2c_qiru_next_frame(struct i2c_qiru_frame* frame) {
    struct i2c_qiru_state* s = &i2c_qiru_state;

    for (;;) {
        memset(frame, 0, sizeof *frame);
        if ((s->first && s->msg.len == 0) || s->done < s->msg.len) {
            int n;
            bool read = (s->msg.flags & I2C_M_RD) != 0;
            frame->control |= I2C_CTL_ALWAYS;
            if (s->first) {
                s->first = 0;
                frame->control |= I2C_CTL_ADDRESS;
                frame->data[0] = (u8)((s->msg.addr << 1) | (s->msg.flags & I2C_M_RD));
                frame->count = 1;
                if (read) {
                    frame->control |= I2C_CTL_WRITE;
                    return 1;
                }
            }
            if (!read) {
                n = min_t(int, I2C_FRAME_MAX - frame->count, s->msg.len - s->done);
                frame->control |= I2C_CTL_WRITE;
                memcpy(frame->data + frame->count, s->msg.buf + s->done, (size_t)n);
            } else {
                n = min_t(int, I2C_FRAME_MAX, s->msg.len - s->done);
                frame->control |= I2C_CTL_READ;
                frame->dest = s->msg.buf + s->done;
            }
            frame->count += n;
            s->done += n;
            if (s->done >= s->msg.len && s->last) frame->control |= I2C_CTL_STOP;
            return 1;
        }
        if (s->next >= s->num) return 0;
        s->retries = I2C_RETRIES;
        s->result += s->msgs[s->next].len;
        int rc = i2c_qiru_load_msg(&s->msgs[s->next], s->next == s->num - 1);
        if (rc < 0) return rc;
        s->next++;
    }
}

static int i2c_qiru_start_frame(const struct i2c_qiru_frame* frame) {
    i2c_qiru_state.frame = *frame;
    writew(1, i2c_qiru_reg(I2C_REG_FRAME));
    if (!(frame->control & I2C_CTL_READ)) {
        for (int i = 0; i < min_t(int, frame->count, I2C_FRAME_MAX); i++) writew(frame->data[i], i2c_qiru_reg(I2C_REG_FIFO));
    }
    if (i2c_qiru_write_reg(I2C_REG_COUNT, (u16)((frame->count - 1) & 0xF)) < 0) return -1;
    return i2c_qiru_issue(frame->control);
}

// Ends the transfer with `result`; the caller wakes.
static void i2c_qiru_finish(int result, bool abort) {
    i2c_qiru_state.result = result;
    i2c_qiru_state.busy = 0;
    if (abort) i2c_qiru_abort();
    wake_up(&i2c_qiru_state.done_wait);
}

static void i2c_qiru_tasklet(unsigned long data) {
    struct i2c_qiru_state* s = &i2c_qiru_state;
    struct i2c_qiru_frame next;
    int rc;

    (void)data;
    if (!s->busy) return;  // a transfer that timed out or was stopped
    if (readw(i2c_qiru_reg(I2C_REG_STATUS)) & I2C_STATUS_ERROR) {
        writew(I2C_STATUS_ERROR, i2c_qiru_reg(I2C_REG_STATUS));
        if (s->retries > 0) {
            s->retries--;
            if (i2c_qiru_issue(s->frame.control) < 0) i2c_qiru_finish(-1, false);
            return;
        }
        i2c_qiru_finish(-ENODEV, true);
        return;
    }
    if (((readw(i2c_qiru_reg(I2C_REG_COUNT)) >> 4) & 0xF) + 1 != s->frame.count) {
        i2c_qiru_finish(-EFAULT, true);
        return;
    }
    if (s->frame.control & I2C_CTL_READ) {
        for (int i = 0; i < min_t(int, s->frame.count, I2C_FRAME_MAX); i++) s->frame.dest[i] = (u8)readw(i2c_qiru_reg(I2C_REG_FIFO));
    }
    rc = i2c_qiru_next_frame(&next);
    if (rc < 0) {
        i2c_qiru_finish(rc, false);
    } else if (rc == 0) {
        i2c_qiru_finish(s->result, false);
    } else {
        rc = i2c_qiru_start_frame(&next);
        if (rc < 0) i2c_qiru_finish(rc, false);
    }
}

static irqreturn_t i2c_qiru_handler(int irq, void* dev_id) {
    u16 flag;

    (void)irq;
    (void)dev_id;
    flag = readw(i2c_qiru_reg(I2C_REG_IRQ));
    if (!(flag & 1)) return IRQ_HANDLED;
    if (i2c_qiru_wait_ready(I2C_REG_IRQ) == 0) writew((u16)(flag | 1), i2c_qiru_reg(I2C_REG_IRQ));
    tasklet_schedule(&i2c_qiru_state.tasklet);
    return IRQ_HANDLED;
}

static int i2c_qiru_transfer(struct i2c_msg* msgs, int num, int speed) {
    struct i2c_qiru_state* s = &i2c_qiru_state;
    struct i2c_qiru_frame frame;
    unsigned long flags;
    long left;
    int rc;

    i2c_qiru_set_enables(1);
    if (i2c_qiru_write_reg(I2C_REG_ENABLE, 1) < 0 || i2c_qiru_wait_ready(I2C_REG_ENABLE) < 0) return -1;
    if (!(readw(i2c_qiru_reg(I2C_REG_ENABLE)) & 1)) return -EFAULT;
    writew(1, i2c_qiru_reg(I2C_REG_ACTIVE));
    if (speed == 0) {
        if (i2c_qiru_write_reg(I2C_REG_TIMING_A, 53) < 0 || i2c_qiru_write_reg(I2C_REG_TIMING_B, 53) < 0) return -1;
    } else if (speed == 1) {
        if (i2c_qiru_write_reg(I2C_REG_TIMING_A, 12) < 0 || i2c_qiru_write_reg(I2C_REG_TIMING_B, 4) < 0) return -1;
    } else {
        return -EINVAL;
    }
    if ((readw(i2c_qiru_reg(I2C_REG_BUS)) & 0x7FFF) != I2C_BUS_IDLE) return -EIO;
    writew(1, i2c_qiru_reg(I2C_REG_LINE));

    local_irq_save(flags);
    s->msgs = msgs;
    s->num = num;
    s->retries = I2C_RETRIES;
    s->next = 0;
    s->result = 0;
    s->msg.len = 1;  // a finished message: the first build loads message 0
    s->done = 1;
    s->first = 0;
    rc = i2c_qiru_next_frame(&frame);
    if (rc <= 0) {
        local_irq_restore(flags);
        return rc;
    }
    s->busy = 1;
    rc = i2c_qiru_start_frame(&frame);
    local_irq_restore(flags);
    if (rc < 0) {
        s->busy = 0;
        return rc;
    }
    left = wait_event_interruptible_timeout(s->done_wait, !s->busy, (long)(timeout * 100 / 1000));
    local_irq_save(flags);
    if (s->busy) {
        s->busy = 0;  // the tasklet leaves a late frame alone
        local_irq_restore(flags);
        return left < 0 ? -EINTR : -EBUSY;
    }
    local_irq_restore(flags);
    return s->result;
}

int i2c_qiru_xfer(struct i2c_msg* msgs, int num, int speed) {
    int rc;

    if (!msgs) return -EINVAL;
    if (down_interruptible(&i2c_qiru_state.sem)) return -EINTR;
    for (int i = 0; i < num; i++) {
        if (msgs[i].flags & I2C_UNSUPPORTED_FLAGS) {
            up(&i2c_qiru_state.sem);
            return -ENOSYS;
        }
    }
    rc = i2c_qiru_transfer(msgs, num, speed);
    i2c_qiru_stop();
    up(&i2c_qiru_state.sem);
    return rc;
}

int i2c_qiru_xfer_async(struct i2c_msg* msgs, int num, int speed, void (*callback)(void* arg, int result), void* arg) {
    struct i2c_qiru_request* req;
    unsigned long flags;

    if (!msgs || !callback) return -EINVAL;
    req = (struct i2c_qiru_request*)kmalloc(sizeof *req, GFP_ATOMIC);
    if (!req) return -ENOMEM;
    req->msgs = msgs;
    req->num = num;
    req->speed = speed;
    req->callback = callback;
    req->arg = arg;
    local_irq_save(flags);
    list_add_tail(&req->link, &i2c_qiru_state.queue);
    local_irq_restore(flags);
    wake_up(&i2c_qiru_state.thread_wait);
    return 0;
}

static bool i2c_qiru_thread_has_work(void) {
    return i2c_qiru_state.stop || !list_empty(&i2c_qiru_state.queue);
}

static int i2c_observe_req_queue(void* data) {
    struct i2c_qiru_state* s = &i2c_qiru_state;
    unsigned long flags;

    (void)data;
    daemonize("i2c_observe_req_queue");
    for (;;) {
        struct i2c_qiru_request* req;
        int result;

        wait_event(s->thread_wait, i2c_qiru_thread_has_work());
        if (s->stop) break;
        local_irq_save(flags);
        req = list_entry(s->queue.next, struct i2c_qiru_request, link);
        list_del(&req->link);
        local_irq_restore(flags);
        result = i2c_qiru_xfer(req->msgs, req->num, req->speed);
        req->callback(req->arg, result);
        kfree(req);
    }
    // At a suspend the requests still queued wait for the resume's thread; at the exit
    // none will run, and each owner hears so (its connection would stay busy for good).
    if (s->stop == I2C_STOP_EXIT) {
        for (;;) {
            struct i2c_qiru_request* req = NULL;

            local_irq_save(flags);
            if (!list_empty(&s->queue)) {
                req = list_entry(s->queue.next, struct i2c_qiru_request, link);
                list_del(&req->link);
            }
            local_irq_restore(flags);
            if (!req) break;
            req->callback(req->arg, -ESHUTDOWN);
            kfree(req);
        }
    }
    local_irq_save(flags);
    s->stop = 0;
    local_irq_restore(flags);
    wake_up_all(&s->thread_wait);
    complete_and_exit(&s->thread_exited, 0);
}

static int i2c_qiru_start_thread(void) {
    int pid;

    init_completion(&i2c_qiru_state.thread_exited);
    pid = kernel_thread(i2c_observe_req_queue, NULL, CLONE_FS | CLONE_FILES | CLONE_SIGHAND);
    return pid < 0 ? pid : 0;
}

static void i2c_qiru_stop_thread(int why) {
    i2c_qiru_state.stop = why;
    wake_up(&i2c_qiru_state.thread_wait);
    wait_event(i2c_qiru_state.thread_wait, !i2c_qiru_state.stop);
    wait_for_completion(&i2c_qiru_state.thread_exited);
}

static int i2c_qiru_amba_suspend(struct amba_device* dev, pm_message_t state) {
    (void)dev;
    (void)state;
    i2c_qiru_stop_thread(I2C_STOP_SUSPEND);
    down(&i2c_qiru_state.sem);
    free_irq(I2C_QIRU_IRQ, NULL);
    return 0;
}

static int i2c_qiru_amba_resume(struct amba_device* dev) {
    int rc;

    (void)dev;
    rc = request_irq(I2C_QIRU_IRQ, i2c_qiru_handler, 0, "QIRU I2C", NULL);
    if (rc) return rc;
    up(&i2c_qiru_state.sem);
    i2c_qiru_state.stop = 0;
    return i2c_qiru_start_thread();
}

static struct amba_device i2c_qiru_device = {
    {"i2c_device", NULL, NULL, NULL, NULL, NULL},
    {I2C_QIRU_PHYS, I2C_QIRU_PHYS + I2C_QIRU_SIZE, NULL, IORESOURCE_MEM},
    0,
    I2C_QIRU_PHYS,
    {I2C_QIRU_IRQ, NO_IRQ},
};

static struct amba_id i2c_qiru_ids[] = {
    {I2C_QIRU_PHYS, 0xFFFFFFFF, NULL},
    {0, 0, NULL},
};

static struct amba_driver i2c_qiru_driver = {
    {"i2c_driver", THIS_MODULE}, NULL, NULL, NULL, i2c_qiru_amba_suspend, i2c_qiru_amba_resume, i2c_qiru_ids,
};

int i2c_qiru_init(void) {
    struct i2c_qiru_state* s = &i2c_qiru_state;
    int rc;

    i2c_qiru_device.periphid = I2C_QIRU_PHYS;
    rc = amba_device_register(&i2c_qiru_device, &iomem_resource);
    if (rc) return rc;
    rc = amba_driver_register(&i2c_qiru_driver);
    if (rc) {
        amba_device_unregister(&i2c_qiru_device);
        return rc;
    }
    if (!request_mem_region(I2C_QIRU_PHYS, I2C_QIRU_SIZE, "i2c-qiru")) goto fail_region;
    s->base = ioremap(I2C_QIRU_PHYS, I2C_QIRU_SIZE);
    if (!s->base) goto fail_map;
    if (request_irq(I2C_QIRU_IRQ, i2c_qiru_handler, 0, "QIRU I2C", NULL)) goto fail_irq;
    tasklet_init(&s->tasklet, i2c_qiru_tasklet, 0);
    init_waitqueue_head(&s->done_wait);
    sema_init(&s->sem, 1);
    INIT_LIST_HEAD(&s->queue);
    init_waitqueue_head(&s->thread_wait);
    s->stop = 0;
    s->busy = 0;
    if (i2c_qiru_start_thread()) goto fail_thread;
    return 0;

fail_thread:
    free_irq(I2C_QIRU_IRQ, NULL);
fail_irq:
    iounmap(s->base);
    s->base = NULL;
fail_map:
    release_mem_region(I2C_QIRU_PHYS, I2C_QIRU_SIZE);
fail_region:
    amba_driver_unregister(&i2c_qiru_driver);
    amba_device_unregister(&i2c_qiru_device);
    return -ENODEV;
}

void i2c_qiru_exit(void) {
    i2c_qiru_stop_thread(I2C_STOP_EXIT);
    tasklet_kill(&i2c_qiru_state.tasklet);
    free_irq(I2C_QIRU_IRQ, NULL);
    iounmap(i2c_qiru_state.base);
    i2c_qiru_state.base = NULL;
    release_mem_region(I2C_QIRU_PHYS, I2C_QIRU_SIZE);
    amba_driver_unregister(&i2c_qiru_driver);
    amba_device_unregister(&i2c_qiru_device);
}

EXPORT_SYMBOL(i2c_qiru_xfer);
EXPORT_SYMBOL(i2c_qiru_xfer_async);
