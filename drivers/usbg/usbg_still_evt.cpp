// The still-image function's event device: at most 32 bytes on the interrupt-in endpoint.
#include "drivers/usbg/usbg_still_priv.h"
#include "platform/klib/module.h"
#include "platform/klib/spinlock.h"

namespace {

void sicd_evt_comp(struct usb_ep* ep, struct usb_request* req) {
    (void)req;
    auto* rec = static_cast<sicd_ep*>(ep->driver_data);
    if (rec != nullptr) rec->in_flight = 0;
}

int sicd_evt_open(struct inode* inode, struct file* file) {
    (void)inode;
    file->private_data = sicd_fn;
    return 0;
}

int sicd_evt_release(struct inode* inode, struct file* file) {
    (void)inode;
    (void)file;
    return 0;
}

ssize_t sicd_evt_write(struct file* file, const char __user* data, size_t count, loff_t* pos) {
    (void)file;
    (void)pos;
    sicd_state* st = sicd_state_of();
    if (count > sizeof st->event || data == nullptr) {
        SICD_ERR("data==NULL\n");
        return -EINVAL;
    }
    unsigned long flags;
    local_irq_save(flags);
    usb_ep* ep = sicd_gadget_ep(SICD_EP_INT_IN);
    sicd_ep* rec = &st->ep[SICD_EP_INT_IN];
    int rc = 0;
    if (ep == nullptr) {
        SICD_ERR("ep==NULL\n");
        rc = -EIO;
    } else if (rec->in_flight) {
        SICD_ERR("ep==NULL\n");
        rc = -EBUSY;
    } else if (rec->req == nullptr) {
        SICD_ERR("can not alloc request\n");
        rc = -ENOMEM;
    }
    local_irq_restore(flags);
    if (rc != 0) return rc;
    if (copy_from_user(st->event, data, count) != 0) {
        SICD_ERR("copy_from_user\n");
        return -EBUSY;
    }
    local_irq_save(flags);
    // The configuration may have ended while the bytes were copied.
    ep = sicd_gadget_ep(SICD_EP_INT_IN);
    usb_request* req = rec->req;
    if (ep == nullptr || req == nullptr || rec->in_flight) {
        local_irq_restore(flags);
        SICD_ERR("ep==NULL\n");
        return ep == nullptr || req == nullptr ? -EIO : -EBUSY;
    }
    req->buf = st->event;
    req->length = unsigned(count);
    req->dma = 0;
    req->zero = count == 0 ? 1 : 0;
    req->complete = sicd_evt_comp;
    rec->in_flight = 1;
    rc = usb_ep_queue(ep, req, GFP_ATOMIC);
    if (rc != 0) {
        SICD_ERR("usb_ep_queue err_code=%d\n", rc);
        rec->in_flight = 0;
    }
    local_irq_restore(flags);
    return rc;
}

}  // namespace

const struct file_operations sicd_evt_fops = {
    THIS_MODULE, NULL, NULL, sicd_evt_write, NULL, NULL, NULL, sicd_evt_open, sicd_evt_release, NULL,
};
