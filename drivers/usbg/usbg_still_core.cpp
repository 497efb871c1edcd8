// The still-image function's core device and the gadget core's callbacks.
#include "drivers/usbg/usbg_still_priv.h"
#include "platform/klib/module.h"
#include "platform/klib/spinlock.h"

namespace {

const u8 kEpAddress[SICD_EPS] = {0x01, 0x82, 0x83};
const char* const kEpName[SICD_EPS] = {"SICD data recv (Bulk-out)", "SICD data send (Bulk-in) ",
                                       "SICD event send (Int.-in)"};

void core_cb_nop(struct usb_gadgetcore_driver* drv) { (void)drv; }

int sicd_index_of(struct usb_ep* ep) {
    for (int i = 0; i < SICD_EPS; ++i)
        if (sicd_gadget_ep(i) == ep && ep != nullptr) return i;
    return -1;
}

void core_cb_start(struct usb_gadgetcore_driver* drv, u8 param, u8 count, struct usb_ep** eps) {
    (void)drv;
    sicd_state* st = sicd_state_of();
    if (usbg_cmn_make_ep_list(sicd_fn, param, count, eps) != 0 || count < SICD_EPS) {
        SICD_ERR("usbg_cmn_make_ep_list\n");
        return;
    }
    for (int i = 0; i < SICD_EPS; ++i) {
        usb_ep* ep = sicd_fn->eps[i];
        sicd_ep* rec = &st->ep[i];
        rec->address = kEpAddress[i];
        rec->halted = 0;
        rec->in_flight = 0;
        rec->req = usb_ep_alloc_request(ep, GFP_ATOMIC);
        ep->driver_data = rec;
        ep->name = kEpName[i];
    }
    st->status = USBG_STILL_STATUS_BUSY;
    sicd_notify(USBG_STILL_CB_START, 0, 0, nullptr);
}

void core_cb_stop(struct usb_gadgetcore_driver* drv) {
    (void)drv;
    sicd_state* st = sicd_state_of();
    for (int i = 0; i < SICD_EPS; ++i) sicd_cancel(i);
    for (int i = 0; i < SICD_EPS; ++i) {
        usb_ep* ep = sicd_gadget_ep(i);
        if (ep != nullptr && st->ep[i].req != nullptr) usb_ep_free_request(ep, st->ep[i].req);
        st->ep[i] = sicd_ep{};
    }
    usbg_cmn_clear_ep_list(sicd_fn);
    st->status = USBG_STILL_STATUS_BUSY;
    sicd_notify(USBG_STILL_CB_STOP, 0, 0, nullptr);
}

void core_cb_set_halt(struct usb_gadgetcore_driver* drv, struct usb_ep* ep) {
    (void)drv;
    int i = sicd_index_of(ep);
    if (i < 0) return;
    sicd_cancel_bulk();
    sicd_state_of()->ep[i].halted = 1;
    sicd_cancel(i);
    if (usb_ep_set_halt(ep) != 0) return;
    sicd_notify(USBG_STILL_CB_SET_HALT, 0, 0, nullptr);
}

void core_cb_clear_halt(struct usb_gadgetcore_driver* drv, struct usb_ep* ep) {
    (void)drv;
    int i = sicd_index_of(ep);
    if (i < 0) return;
    sicd_state* st = sicd_state_of();
    st->ep[i].halted = 0;
    int rc = usb_ep_clear_halt(ep);
    bool any = false;
    for (const sicd_ep& rec : st->ep) any = any || rec.halted != 0;
    if (!any) sicd_notify(USBG_STILL_CB_CLEAR_HALT, 0, 0, nullptr);
    (void)rc;
}

void sicd_ep0_comp(struct usb_ep* ep, struct usb_request* req) {
    if (req == nullptr) {
        SICD_ERR("req==NULL\n");
        return;
    }
    usb_ep_free_request(ep, req);
}

// Queues a control data stage; on failure the request is freed and 1 returned.
int sicd_ep0_queue(struct usb_ep* ep0, struct usb_request* req) {
    int rc = usb_ep_queue(ep0, req, GFP_ATOMIC);
    if (rc != 0) {
        SICD_ERR("usb_ep_queue err_code=%d\n", rc);
        usb_ep_free_request(ep0, req);
        return 1;
    }
    return 0;
}

struct usb_request* sicd_ep0_request(struct usb_ep* ep0) {
    usb_request* req = usb_ep_alloc_request(ep0, GFP_ATOMIC);
    if (req == nullptr) SICD_ERR("usb_ep_alloc_request\n");
    return req;
}

int core_cb_class(struct usb_gadgetcore_driver* drv, const u8* setup, struct usb_ep* ep0) {
    (void)drv;
    if ((setup[0] & 0x20) == 0 || (setup[0] & 0x01) == 0) return 2;
    sicd_state* st = sicd_state_of();
    unsigned wanted = unsigned(setup[6]) | unsigned(setup[7]) << 8;
    switch (setup[1]) {
    case 0x64: {  // cancel
        if ((setup[0] & 0x80) != 0) return 1;
        sicd_cancel_bulk();
        usb_request* req = sicd_ep0_request(ep0);
        if (req == nullptr) return 1;
        req->buf = st->ctrl;
        req->length = sizeof st->ctrl;
        req->zero = 0;
        req->short_not_ok = 0;
        req->complete = sicd_ep0_comp;
        (void)sicd_ep0_queue(ep0, req);
        if (st->status == USBG_STILL_STATUS_OK) {
            st->status = USBG_STILL_STATUS_BUSY;
            sicd_notify(USBG_STILL_CB_CLASS, USBG_STILL_CLASS_CANCEL, 0, nullptr);
        }
        return 0;
    }
    case 0x66: {  // device reset
        sicd_cancel_bulk();
        usb_request* req = sicd_ep0_request(ep0);
        if (req == nullptr) return 1;
        req->buf = st->ctrl;
        req->length = 0;
        req->zero = 1;
        req->complete = sicd_ep0_comp;
        if (sicd_ep0_queue(ep0, req) != 0) return 1;
        if (st->status == USBG_STILL_STATUS_OK) {
            st->status = USBG_STILL_STATUS_BUSY;
            sicd_notify(USBG_STILL_CB_CLASS, USBG_STILL_CLASS_RESET, 0, nullptr);
        } else {
            st->reset_pending = 1;
        }
        return 0;
    }
    case 0x67: {  // get device status
        usb_request* req = sicd_ep0_request(ep0);
        if (req == nullptr) return 1;
        unsigned n = 4;
        for (const sicd_ep& rec : st->ep) {
            if (!rec.halted) continue;
            st->ctrl[n] = rec.address;
            st->ctrl[n + 1] = st->ctrl[n + 2] = st->ctrl[n + 3] = 0;
            n += 4;
        }
        st->ctrl[0] = u8(n);
        st->ctrl[1] = u8(n >> 8);
        st->ctrl[2] = u8(st->status);
        st->ctrl[3] = u8(st->status >> 8);
        req->buf = st->ctrl;
        req->length = n < wanted ? n : wanted;
        req->zero = 1;
        req->complete = sicd_ep0_comp;
        return sicd_ep0_queue(ep0, req);
    }
    default:
        return 1;
    }
}

int sicd_core_open(struct inode* inode, struct file* file) {
    (void)inode;
    if (sicd_state_of() != nullptr) sicd_state_of()->reset_pending = 0;
    file->private_data = sicd_fn;
    return 0;
}

int sicd_core_release(struct inode* inode, struct file* file) {
    (void)inode;
    (void)file;
    return 0;
}

long sicd_register(void __user* arg) {
    // One entry of the identification array is all the function uses.
    auto* user = static_cast<usbg_probe_info*>(arg);
    usbg_probe_info probe;
    if (copy_from_user(&probe, user, sizeof probe) != 0) {
        SICD_ERR("copy probe info\n");
        return -ENOBUFS;
    }
    probe.id_count = 1;
    // A register that comes again replaces the earlier copies.
    usbg_cmn_clear_probe_info(sicd_fn);
    if (usbg_cmn_copy_probe_info(sicd_fn, &probe) != 0) {
        SICD_ERR("copy probe info\n");
        return -ENOBUFS;
    }
    usb_gadgetcore_driver* d = &sicd_fn->driver;
    *d = usb_gadgetcore_driver{};
    d->name = "Still Image Capture Device";
    d->id[0] = u8(sicd_fn->probe.ids[0]);
    d->id[1] = u8(sicd_fn->probe.ids[0] >> 8);
    d->context = sicd_fn;
    d->start = core_cb_start;
    d->stop = core_cb_stop;
    d->set_halt = core_cb_set_halt;
    d->clear_halt = core_cb_clear_halt;
    d->suspend = core_cb_nop;
    d->resume = core_cb_nop;
    d->klass = core_cb_class;
    d->vendor = nullptr;
    return usb_gadgetcore_register_driver(d);
}

long sicd_status(unsigned int cmd, void __user* arg) {
    sicd_state* st = sicd_state_of();
    usbg_still_status rec{};
    bool copied = copy_from_user(&rec, arg, sizeof rec) == 0;
    unsigned long flags;
    if (cmd == USBG_STILL_IOC_STATUS) {
        local_irq_save(flags);
        if (copied) st->status = rec.status;
        local_irq_restore(flags);
        return 0;
    }
    local_irq_save(flags);
    if (copied) st->status = rec.status;
    local_irq_restore(flags);
    u16 mask = copied ? rec.halt : 0;
    if (mask == 0) mask = USBG_STILL_HALT_BULK_IN | USBG_STILL_HALT_BULK_OUT;
    int rc = 0;
    if ((mask & USBG_STILL_HALT_BULK_OUT) != 0) {
        rc = sicd_halt(SICD_EP_BULK_OUT);
        if (rc != 0) SICD_ERR("BULK-OUT ep halt fail\n");
    }
    if ((mask & USBG_STILL_HALT_BULK_IN) != 0) {
        rc = sicd_halt(SICD_EP_BULK_IN);
        if (rc != 0) SICD_ERR("BULK-IN ep halt fail\n");
    }
    sicd_cancel_bulk();
    return rc;
}

int sicd_core_ioctl(struct inode* inode, struct file* file, unsigned int cmd, unsigned long arg) {
    (void)inode;
    (void)file;
    unsigned type = KLIB_IOC_TYPE(cmd);
    if (type != 0xE0 && type != 0xE5) {
        SICD_ERR("invalid ioctl magic number\n");
        return -ENOTTY;
    }
    if (KLIB_IOC_NR(cmd) > 2) {
        SICD_ERR("invalid ioctl seq. number\n");
        return -ENOTTY;
    }
    void __user* user = reinterpret_cast<void __user*>(arg);
    unsigned dir = KLIB_IOC_DIR(cmd);
    if (dir != KLIB_IOC_NONE) {
        int kind = (dir & KLIB_IOC_READ) != 0 ? VERIFY_WRITE : VERIFY_READ;
        if (!access_ok(kind, user, KLIB_IOC_SIZE(cmd))) {
            SICD_ERR("invalid ioctl dir\n");
            return -EFAULT;
        }
    }
    switch (cmd) {
    case USBG_STILL_IOC_REGISTER:
        return sicd_register(user);
    case USBG_STILL_IOC_UNREGISTER:
        usb_gadgetcore_unregister_driver(&sicd_fn->driver);
        usbg_cmn_clear_probe_info(sicd_fn);
        return 0;
    case USBG_STILL_IOC_STATUS:
    case USBG_STILL_IOC_STATUS_HALT:
        return sicd_status(cmd, user);
    default:
        SICD_ERR("invalid ioctl seq. number\n");
        return -ENOTTY;
    }
}

}  // namespace

const struct file_operations sicd_core_fops = {
    THIS_MODULE, NULL, NULL, NULL, NULL, sicd_core_ioctl, NULL, sicd_core_open, sicd_core_release, NULL,
};
