// The vendor function: its two control nodes, the blocking send and receive, the gadget
// callbacks and the take-over by vendor request.
#include "drivers/usbg/usbg_sen.h"

#include "drivers/usbg/usbg_ldisc.h"

#include "platform/klib/io.h"
#include "platform/klib/module.h"
#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"
#include "platform/klib/wait.h"

namespace {

constexpr int kSenEps = 4;
// State bits of an endpoint record.
constexpr int kQueued = 0;
constexpr int kDone = 1;
constexpr int kStopped = 2;
constexpr int kActive = 3;

struct sen_ep {
    struct usb_request* req;
    struct usb_request last;  // the last completed request
    wait_queue_head_t wq;
    unsigned long flags;
    u8 direction;
    void** slot;
};

struct sen_priv {
    u8* vendor_table;  // two 8-byte setup packets, or null
    u8 reserved[24];
};

sen_ep* s_eps = nullptr;
u8* s_send_buf = nullptr;
u8* s_recv_buf = nullptr;
struct usbg_function* s_active = nullptr;  // the function the gadget core started

void sen_trace(const char* func, int line) { printk("%s(%d) ", func, line); }

u32 probe_word(const usbg_function* fn, unsigned offset) {
    const u8* w = fn->probe.words + (offset - 4);
    return u32(w[0]) | u32(w[1]) << 8 | u32(w[2]) << 16 | u32(w[3]) << 24;
}

void sen_notify(usbg_function* fn, unsigned offset, u32 number, u32 length, const void* data) {
    (void)usb_event_add_queue(0, probe_word(fn, offset), fn->probe.owner, number, length, data);
}

usb_ep* sen_gadget_ep(const usbg_function* fn, int index) {
    if (fn == nullptr || fn->eps == nullptr || index >= fn->ep_count) return nullptr;
    return fn->eps[index];
}

void sen_complete(struct usb_ep* ep, struct usb_request* req) {
    auto* rec = static_cast<sen_ep*>(ep->driver_data);
    if (rec == nullptr) return;
    unsigned long flags;
    local_irq_save(flags);
    rec->last = *req;
    set_bit(kDone, &rec->flags);
    local_irq_restore(flags);
    wake_up(&rec->wq);
}

void sen_cleanup(usbg_function* fn, u8 count, struct usb_ep** eps) {
    for (int i = 0; i < count && i < kSenEps; ++i) {
        sen_ep* rec = &s_eps[i];
        if (rec->req != nullptr) {
            if (test_bit(kQueued, &rec->flags)) (void)usb_ep_dequeue(eps[i], rec->req);
            usb_ep_free_request(eps[i], rec->req);
            rec->req = nullptr;
        }
        kfree(rec->slot);
        rec->slot = nullptr;
        eps[i]->driver_data = nullptr;
    }
    usbg_cmn_clear_ep_list(fn);
}

void core_start(struct usb_gadgetcore_driver* drv, u8 param, u8 count, struct usb_ep** eps) {
    auto* fn = static_cast<usbg_function*>(drv->context);
    if (usbg_cmn_make_ep_list(fn, param, count, eps) != 0) {
        sen_cleanup(fn, 0, eps);
        return;
    }
    for (int i = 0; i < count && i < kSenEps; ++i) {
        sen_ep* rec = &s_eps[i];
        rec->req = nullptr;
        rec->last = usb_request{};
        rec->direction = (i % 2) == 0 ? 0x80 : 0;
        rec->slot = static_cast<void**>(kzalloc(sizeof(void*), GFP_ATOMIC));
        eps[i]->driver_data = rec;
        rec->flags = 0;
        if (rec->slot != nullptr) rec->req = usb_ep_alloc_request(eps[i], GFP_ATOMIC);
        if (rec->slot == nullptr || rec->req == nullptr) {
            sen_cleanup(fn, count, eps);
            return;
        }
    }
    s_active = fn;
    // With four endpoints, 2 and 3 are the serial line.
    if (count >= kSenEps) (void)usbg_ldisc_start(fn);
    sen_notify(fn, 4, USBG_SEN_NOTIFY_START, 0, nullptr);
}

void core_stop(struct usb_gadgetcore_driver* drv) {
    auto* fn = static_cast<usbg_function*>(drv->context);
    if (fn->ep_count >= kSenEps) (void)usbg_ldisc_stop(fn);
    for (int i = 0; i < fn->ep_count && i < kSenEps; ++i) {
        sen_ep* rec = &s_eps[i];
        usb_ep* ep = fn->eps[i];
        set_bit(kStopped, &rec->flags);
        wake_up(&rec->wq);
        if (rec->req != nullptr && (i >= 2 || test_bit(kQueued, &rec->flags))) (void)usb_ep_dequeue(ep, rec->req);
        if (rec->req != nullptr) usb_ep_free_request(ep, rec->req);
        rec->req = nullptr;
        kfree(rec->slot);
        rec->slot = nullptr;
        clear_bit(kActive, &rec->flags);
        ep->driver_data = nullptr;
    }
    usbg_cmn_clear_ep_list(fn);
    if (s_active == fn) s_active = nullptr;
    sen_notify(fn, 8, USBG_SEN_NOTIFY_STOP, 0, nullptr);
}

int core_vendor(struct usb_gadgetcore_driver* drv, const u8* setup, struct usb_ep* ep0) {
    (void)ep0;
    auto* fn = static_cast<usbg_function*>(drv->context);
    auto* priv = static_cast<sen_priv*>(fn->priv);
    if (priv == nullptr || priv->vendor_table == nullptr) return 2;
    for (u32 i = 0; i < 2; ++i) {
        if (std::memcmp(setup, priv->vendor_table + 8 * i, 8) != 0) continue;
        if (usb_gadgetcore_stop_other_driver(drv) == 0) {
            u8 index[4] = {u8(i), 0, 0, 0};
            sen_notify(fn, 32, USBG_SEN_NOTIFY_VENDOR, sizeof index, index);
        }
        break;
    }
    return 2;
}

// One blocking transfer on endpoint 0 (send) or 1 (receive).
long sen_transfer(usbg_function* fn, int index, usbg_sen_xfer __user* user) {
    const bool send = index == 0;
    const char* func = send ? "fops_se_ioctl_send" : "fops_se_ioctl_receive";
    usbg_sen_xfer x;
    if (copy_from_user(&x, user, sizeof x) != 0) {
        sen_trace(func, __LINE__);
        return -EBUSY;
    }
    const bool physical = (x.flags & USBG_SEN_FLAG_PHYSICAL) != 0;
    const bool dma = (x.flags & USBG_SEN_FLAG_DMA) != 0;
    u8* bounce = send ? s_send_buf : s_recv_buf;
    s32 result = 0;
    long ioctl_rc = 0;
    void __iomem* mapped = nullptr;
    bool own_queued = false;
    sen_ep* rec = &s_eps[index];
    if (x.length < 0 || (!physical && u32(x.length) > USBG_SEN_BOUNCE_SIZE)) {
        printk("%s(%d) sz=%d\n", func, __LINE__, x.length);
        result = -EINVAL;
        goto out;
    }
    if (send && !physical && copy_from_user(bounce, x.data, u32(x.length)) != 0) {
        sen_trace(func, __LINE__);
        ioctl_rc = -EBUSY;
        goto out;
    }
    {
        unsigned long flags;
        local_irq_save(flags);
        usb_ep* ep = sen_gadget_ep(fn, index);
        if (ep == nullptr || ep->driver_data != rec || rec->req == nullptr) {
            local_irq_restore(flags);
            result = -EAGAIN;
            goto out;
        }
        *rec->slot = &x;
        if (test_and_set_bit(kQueued, &rec->flags)) {
            local_irq_restore(flags);
            if (send) {
                result = -EBUSY;
            } else {
                ioctl_rc = -ENOSYS;
            }
            goto out;
        }
        own_queued = true;
        set_bit(kActive, &rec->flags);
        usb_request* req = rec->req;
        if (physical) {
            mapped = x.length > 0 ? ioremap(reinterpret_cast<uintptr_t>(x.data), u32(x.length)) : nullptr;
            req->buf = mapped;
            req->dma = dma ? dma_addr_t(reinterpret_cast<uintptr_t>(x.data)) : 0;
        } else {
            req->buf = bounce;
            req->dma = dma ? virt_to_phys(bounce) : 0;
        }
        if (req->buf == nullptr) {
            clear_bit(kQueued, &rec->flags);
            local_irq_restore(flags);
            ioctl_rc = -ENOSYS;
            goto out;
        }
        req->length = u32(x.length);
        req->zero = send ? 1 : 0;
        req->short_not_ok = 0;
        req->context = fn;
        req->complete = sen_complete;
        clear_bit(kStopped, &rec->flags);
        clear_bit(kDone, &rec->flags);
        int rc = test_bit(kActive, &rec->flags) ? usb_ep_queue(ep, req, GFP_ATOMIC) : -ESHUTDOWN;
        local_irq_restore(flags);
        if (rc != 0) {
            clear_bit(kQueued, &rec->flags);
            if (rc == -ESHUTDOWN) {
                result = -EAGAIN;
            } else {
                ioctl_rc = -ENOSYS;
            }
            goto out;
        }
    }
    if (wait_event_interruptible(rec->wq, test_bit(kDone, &rec->flags) || test_bit(kStopped, &rec->flags)) != 0 ||
        test_bit(kStopped, &rec->flags)) {
        // A signal or a stop: the request may still be queued on the buffer about to be
        // unmapped. Take it back and wait for its completion before letting go of it.
        unsigned long flags;
        local_irq_save(flags);
        usb_ep* ep = sen_gadget_ep(fn, index);
        if (ep != nullptr && rec->req != nullptr && !test_bit(kDone, &rec->flags)) (void)usb_ep_dequeue(ep, rec->req);
        local_irq_restore(flags);
        if (rec->req != nullptr) wait_event(rec->wq, test_bit(kDone, &rec->flags) || rec->req == nullptr);
        clear_bit(kDone, &rec->flags);
        clear_bit(kQueued, &rec->flags);
        result = -EINTR;
    } else {
        clear_bit(kDone, &rec->flags);
        clear_bit(kQueued, &rec->flags);
        int status = rec->last.status;
        if (status == -ESHUTDOWN) {
            result = -EINTR;
        } else if (send && status == 0) {
            result = s32(rec->last.actual);
        } else if (!send && (status == 0 || status == -EOVERFLOW)) {
            u32 n = rec->last.actual < u32(x.length) ? rec->last.actual : u32(x.length);
            result = s32(n);
            if (!physical && copy_to_user(x.data, bounce, n) != 0) sen_trace(func, __LINE__);
        } else {
            ioctl_rc = -ENOSYS;
        }
    }
out:
    {
        unsigned long flags;
        local_irq_save(flags);
        if (own_queued && rec->req != nullptr) {
            rec->req->buf = nullptr;
            rec->req->dma = 0;
        }
        local_irq_restore(flags);
        if (mapped != nullptr) iounmap(mapped);
    }
    if (copy_to_user(&user->length, &result, sizeof result) != 0) sen_trace(func, __LINE__);
    return ioctl_rc;
}

long sen_register(usbg_function* fn, void __user* arg) {
    auto* priv = static_cast<sen_priv*>(fn->priv);
    // A register that comes again (a retry after a refusal) replaces the earlier copies.
    usbg_cmn_clear_probe_info(fn);
    if (usbg_cmn_copy_probe_info(fn, arg) != 0) return -ENOBUFS;
    if (fn->probe.id_count > 1) {
        usbg_cmn_clear_probe_info(fn);
        return -ENOSYS;
    }
    usb_gadgetcore_driver* d = &fn->driver;
    *d = usb_gadgetcore_driver{};
    d->id[0] = u8(fn->probe.ids[0]);
    d->id[1] = u8(fn->probe.ids[0] >> 8);
    d->context = fn;
    d->start = core_start;
    d->stop = core_stop;
    d->vendor = core_vendor;
    int rc = usb_gadgetcore_register_driver(d);
    if (fn->probe.notify == nullptr) return rc;
    kfree(priv->vendor_table);
    priv->vendor_table = static_cast<u8*>(kzalloc(32, GFP_KERNEL));
    if (priv->vendor_table == nullptr) return -ENOSYS;
    u32 n = fn->probe.notify_length < 16 ? fn->probe.notify_length : 16;
    std::memcpy(priv->vendor_table, fn->probe.notify, n);
    return rc;
}

int sen_open(struct inode* inode, struct file* file) {
    if (usbg_cmn_new(inode, file) != 0) return -ENODEV;
    auto* fn = static_cast<usbg_function*>(file->private_data);
    fn->priv = kzalloc(sizeof(sen_priv), GFP_KERNEL);
    if (fn->priv == nullptr) {
        usbg_cmn_delete(fn);
        file->private_data = nullptr;
        return -ENOBUFS;
    }
    return 0;
}

int sen_release(struct inode* inode, struct file* file) {
    (void)inode;
    auto* fn = static_cast<usbg_function*>(file->private_data);
    if (fn == nullptr) return 0;
    // A function still with the gadget core goes first: the core keeps its record.
    usb_gadgetcore_unregister_driver(&fn->driver);
    auto* priv = static_cast<sen_priv*>(fn->priv);
    if (priv != nullptr) kfree(priv->vendor_table);
    kfree(priv);
    usbg_cmn_delete(fn);
    return 0;
}

int sen_ioctl(struct inode* inode, struct file* file, unsigned int cmd, unsigned long arg) {
    (void)inode;
    auto* fn = static_cast<usbg_function*>(file->private_data);
    void __user* user = reinterpret_cast<void __user*>(arg);
    unsigned type = KLIB_IOC_TYPE(cmd);
    unsigned dir = KLIB_IOC_DIR(cmd);
    if (type == 0xE0) {
        if (KLIB_IOC_NR(cmd) > 1) return -ENOTTY;
        if (dir != KLIB_IOC_NONE && !access_ok(VERIFY_READ, user, KLIB_IOC_SIZE(cmd))) return -EFAULT;
        if (cmd == USBG_SEN_IOC_REGISTER) return sen_register(fn, user);
        if (cmd == USBG_SEN_IOC_UNREGISTER) {
            auto* priv = static_cast<sen_priv*>(fn->priv);
            kfree(priv->vendor_table);
            priv->vendor_table = nullptr;
            usb_gadgetcore_unregister_driver(&fn->driver);
            usbg_cmn_clear_probe_info(fn);
            return 0;
        }
        return -ENOTTY;
    }
    if (type == 0xE8) {
        if (KLIB_IOC_NR(cmd) > 1) return -ENOTTY;
        if (dir == KLIB_IOC_NONE || !access_ok(VERIFY_WRITE, user, sizeof(usbg_sen_xfer))) return -EFAULT;
        if (cmd == USBG_SEN_IOC_SEND) return sen_transfer(fn, 0, static_cast<usbg_sen_xfer*>(user));
        if (cmd == USBG_SEN_IOC_RECEIVE) return sen_transfer(fn, 1, static_cast<usbg_sen_xfer*>(user));
        return -ENOTTY;
    }
    return -ENOTTY;
}

const struct file_operations sen_fops = {
    THIS_MODULE, NULL, NULL, NULL, NULL, sen_ioctl, NULL, sen_open, sen_release,
};

struct qirumisc_dev sen_se_dev = {QIRUMISC_CHAR, USBG_SEN_SE_MINOR, "USB SE", &sen_fops, nullptr};
struct qirumisc_dev sen_te_dev = {QIRUMISC_CHAR, USBG_SEN_TE_MINOR, "USB TE", &sen_fops, nullptr};

}  // namespace

int init_usbg_sen(void) {
    int rc = usbg_cmn_reg(&sen_se_dev);
    if (rc != 0) return rc;
    rc = usbg_cmn_reg(&sen_te_dev);
    if (rc != 0) {
        usbg_cmn_dereg(&sen_se_dev);
        return rc;
    }
    s_send_buf = static_cast<u8*>(kmalloc(USBG_SEN_BOUNCE_SIZE, GFP_KERNEL));
    s_recv_buf = static_cast<u8*>(kmalloc(USBG_SEN_BOUNCE_SIZE, GFP_KERNEL));
    s_eps = static_cast<sen_ep*>(kzalloc(sizeof(sen_ep) * kSenEps, GFP_KERNEL));
    if (s_send_buf == nullptr || s_recv_buf == nullptr || s_eps == nullptr) {
        kfree(s_send_buf);
        kfree(s_recv_buf);
        kfree(s_eps);
        s_send_buf = s_recv_buf = nullptr;
        s_eps = nullptr;
        usbg_cmn_dereg(&sen_te_dev);
        usbg_cmn_dereg(&sen_se_dev);
        return -ENOMEM;
    }
    for (int i = 0; i < kSenEps; ++i) {
        new (&s_eps[i].wq) wait_queue_head_t();
        init_waitqueue_head(&s_eps[i].wq);
    }
    rc = usbg_ldisc_init();
    if (rc != 0) {
        exit_usbg_sen();
        return rc;
    }
    return 0;
}

void exit_usbg_sen(void) {
    usbg_ldisc_exit();
    usbg_cmn_dereg(&sen_se_dev);
    usbg_cmn_dereg(&sen_te_dev);
    kfree(s_send_buf);
    kfree(s_recv_buf);
    if (s_eps != nullptr)
        for (int i = 0; i < kSenEps; ++i) s_eps[i].wq.~wait_queue_head_t();
    kfree(s_eps);
    s_send_buf = s_recv_buf = nullptr;
    s_eps = nullptr;
}

// ---- the serial line's view of the endpoint records -------------------------------------------

struct usb_request* usbg_sen_line_request(int index) {
    return s_eps != nullptr && index >= 0 && index < kSenEps ? s_eps[index].req : nullptr;
}
void** usbg_sen_line_slot(int index) {
    return s_eps != nullptr && index >= 0 && index < kSenEps ? s_eps[index].slot : nullptr;
}
bool usbg_sen_line_active(int index) {
    return s_eps != nullptr && index >= 0 && index < kSenEps && test_bit(kActive, &s_eps[index].flags);
}
void usbg_sen_line_set_active(int index) {
    if (s_eps != nullptr && index >= 0 && index < kSenEps) set_bit(kActive, &s_eps[index].flags);
}
struct usb_ep* usbg_sen_line_ep(struct usbg_function* fn, int index) { return sen_gadget_ep(fn, index); }
