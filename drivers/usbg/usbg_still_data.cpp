// The still-image function's data device: the reserved buffer mapped uncached into the
// responder, and transfers that only name a region of it.
#include "drivers/usbg/usbg_still_priv.h"
#include "platform/klib/io.h"
#include "platform/klib/module.h"
#include "platform/klib/spinlock.h"

namespace {

struct sicd_done {
    u32 address;
    u32 result;  // a negative status, else the bytes moved
};

void sicd_data_done(struct usb_ep* ep, struct usb_request* req, u32 number) {
    auto* rec = static_cast<sicd_ep*>(ep->driver_data);
    if (rec != nullptr) rec->in_flight = 0;
    sicd_done done{u32(reinterpret_cast<uintptr_t>(req->context)), req->status != 0 ? u32(req->status) : req->actual};
    u8 data[8];
    for (int i = 0; i < 4; ++i) {
        data[i] = u8(done.address >> (8 * i));
        data[4 + i] = u8(done.result >> (8 * i));
    }
    sicd_notify(USBG_STILL_CB_DATA, number, sizeof data, data);
}

void sicd_recv_comp(struct usb_ep* ep, struct usb_request* req) {
    sicd_state* st = sicd_state_of();
    u32 number = USBG_STILL_DATA_RECV;
    if (st != nullptr && st->reset_pending != 0) {
        st->reset_pending = 0;
        number = USBG_STILL_DATA_RECV_AFTER_RESET;
    }
    sicd_data_done(ep, req, number);
}

void sicd_send_comp(struct usb_ep* ep, struct usb_request* req) { sicd_data_done(ep, req, USBG_STILL_DATA_SEND); }

ssize_t sicd_transfer(int index, const char __user* address, size_t count) {
    sicd_state* st = sicd_state_of();
    unsigned long user = reinterpret_cast<unsigned long>(address);
    // Measured from the window's start, so that a region that wraps the address space is
    // outside the window too.
    if (st->user_base == 0 || user < st->user_base || count > USBG_STILL_BUFFER_SIZE ||
        user - st->user_base > USBG_STILL_BUFFER_SIZE - count) {
        SICD_ERR("invalid buffer\n");
        return -EINVAL;
    }
    unsigned long flags;
    local_irq_save(flags);
    usb_ep* ep = sicd_gadget_ep(index);
    sicd_ep* rec = &st->ep[index];
    int rc = 0;
    if (st->status != USBG_STILL_STATUS_OK) {
        SICD_ERR("status!=OK\n");
        rc = -EIO;
    } else if (ep == nullptr) {
        SICD_ERR("ep==NULL\n");
        rc = -EIO;
    } else if (rec->in_flight) {
        SICD_ERR("ep==NULL\n");
        rc = -EBUSY;
    } else if (rec->req == nullptr) {
        SICD_ERR("can not alloc request\n");
        rc = -ENOMEM;
    } else if (st->buf == nullptr) {
        SICD_ERR("buffer area err\n");
        rc = -EFAULT;
    }
    if (rc != 0) {
        local_irq_restore(flags);
        return rc;
    }
    usb_request* req = rec->req;
    unsigned long offset = user - st->user_base;
    req->length = unsigned(count);
    req->context = reinterpret_cast<void*>(user);
    req->buf = st->buf + offset;
    req->dma = st->buf_phys + dma_addr_t(offset);
    if (index == SICD_EP_BULK_OUT) {
        req->complete = sicd_recv_comp;
        req->zero = 0;
        req->short_not_ok = 0;
    } else {
        req->complete = sicd_send_comp;
        req->zero = count == 0 || (count % ep->maxpacket == 0 && count != 0x8000) ? 1 : 0;
        req->short_not_ok = 0;
    }
    rec->in_flight = 1;
    rc = usb_ep_queue(ep, req, GFP_ATOMIC);
    if (rc != 0) {
        SICD_ERR("usb_ep_queue err_code=%d\n", rc);
        rec->in_flight = 0;
    }
    local_irq_restore(flags);
    return rc;
}

int sicd_data_open(struct inode* inode, struct file* file) {
    (void)inode;
    file->private_data = sicd_fn;
    sicd_state* st = sicd_state_of();
    if (st->buf != nullptr) {
        SICD_ERR("already opened\n");
        return -EBUSY;
    }
    auto* buf = static_cast<u8*>(ioremap_nocache(USBG_STILL_BUFFER_PHYS, USBG_STILL_BUFFER_SPAN));
    if (buf == nullptr) {
        SICD_ERR("sicd_data_buf no mem...\n");
        return -ENOMEM;
    }
    st->buf = buf;
    st->buf_phys = USBG_STILL_BUFFER_PHYS;
    return 0;
}

int sicd_data_release(struct inode* inode, struct file* file) {
    (void)inode;
    (void)file;
    sicd_state* st = sicd_state_of();
    sicd_cancel_bulk();
    if (st->buf != nullptr) iounmap(st->buf);
    st->buf = nullptr;
    st->buf_phys = 0;
    st->user_base = 0;
    return 0;
}

int sicd_data_mmap(struct file* file, struct vm_area_struct* area) {
    (void)file;
    unsigned long size = area->vm_end - area->vm_start;
    if (size > USBG_STILL_BUFFER_SIZE) {
        SICD_ERR("mmap size > USBG_STILL_BUFFER_SIZE\n");
        return -EINVAL;
    }
    area->vm_flags |= VM_IO | VM_RESERVED;
    area->vm_page_prot = pgprot_noncached(area->vm_page_prot);
    int rc = remap_pfn_range(area, area->vm_start, USBG_STILL_BUFFER_PHYS >> PAGE_SHIFT, size, area->vm_page_prot);
    if (rc != 0) {
        SICD_ERR("mmap fail %d\n", rc);
        return rc;
    }
    sicd_state_of()->user_base = area->vm_start;
    return 0;
}

ssize_t sicd_data_read(struct file* file, char __user* address, size_t count, loff_t* pos) {
    (void)file;
    (void)pos;
    return sicd_transfer(SICD_EP_BULK_OUT, address, count);
}

ssize_t sicd_data_write(struct file* file, const char __user* address, size_t count, loff_t* pos) {
    (void)file;
    (void)pos;
    return sicd_transfer(SICD_EP_BULK_IN, address, count);
}

}  // namespace

const struct file_operations sicd_data_fops = {
    THIS_MODULE, NULL, sicd_data_read, sicd_data_write, NULL, NULL, NULL, sicd_data_open, sicd_data_release,
    sicd_data_mmap,
};
