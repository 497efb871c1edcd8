// The USB function common layer: pure bookkeeping, no locks; every failure is -ENOBUFS.
#include "drivers/usbg/usbg_cmn.h"

#include "platform/klib/slab.h"

int usbg_cmn_reg(struct qirumisc_dev* record) { return qirumisc_register(record); }

void usbg_cmn_dereg(struct qirumisc_dev* record) { qirumisc_deregister(record); }

int usbg_cmn_new(struct inode* inode, struct file* file) {
    (void)inode;
    auto* fn = static_cast<usbg_function*>(kzalloc(sizeof(usbg_function), GFP_KERNEL));
    if (fn == nullptr) return -ENOBUFS;
    file->private_data = fn;
    return 0;
}

void usbg_cmn_delete(struct usbg_function* fn) {
    if (fn == nullptr) return;
    usbg_cmn_clear_probe_info(fn);
    usbg_cmn_clear_ep_list(fn);
    kfree(fn);
}

int usbg_cmn_copy_probe_info(struct usbg_function* fn, const void __user* user) {
    usbg_probe_info* p = &fn->probe;
    if (copy_from_user(p, user, sizeof *p) != 0) {
        std::memset(p, 0, sizeof *p);
        return -ENOBUFS;
    }
    const u16* user_ids = p->ids;
    const u32* user_notify = p->notify;
    p->ids = nullptr;
    p->notify = nullptr;
    if (p->id_count == 0) return -ENOBUFS;
    auto* ids = static_cast<u16*>(kmalloc(2u * p->id_count, GFP_KERNEL));
    if (ids == nullptr || copy_from_user(ids, user_ids, 2u * p->id_count) != 0) {
        kfree(ids);
        return -ENOBUFS;
    }
    if (user_notify == nullptr) {
        p->notify_length = 0;
        p->ids = ids;
        return 0;
    }
    auto* table = static_cast<u32*>(kmalloc(p->notify_length != 0 ? p->notify_length : 1, GFP_KERNEL));
    if (table == nullptr || copy_from_user(table, user_notify, p->notify_length) != 0) {
        kfree(table);
        kfree(ids);
        return -ENOBUFS;
    }
    p->ids = ids;
    p->notify = table;
    return 0;
}

void usbg_cmn_clear_probe_info(struct usbg_function* fn) {
    kfree(fn->probe.notify);
    kfree(fn->probe.ids);
    fn->probe.notify = nullptr;
    fn->probe.ids = nullptr;
}

int usbg_cmn_make_ep_list(struct usbg_function* fn, u8 param, u8 count, struct usb_ep** eps) {
    fn->start_param = param;
    fn->ep_count = count;
    kfree(fn->eps);
    fn->eps = static_cast<usb_ep**>(kcalloc(count != 0 ? count : 1, sizeof(usb_ep*), GFP_ATOMIC));
    if (fn->eps == nullptr) return -ENOBUFS;
    for (u8 i = 0; i < count; ++i) fn->eps[i] = eps[i];
    return 0;
}

void usbg_cmn_clear_ep_list(struct usbg_function* fn) {
    kfree(fn->eps);
    fn->eps = nullptr;
}

void usbg_cmn_notify(struct usbg_function* fn, u32 number, u32 length, const void* data) {
    const usbg_probe_info* p = &fn->probe;
    u32 code = p->notify != nullptr && (number + 1) * 4 <= p->notify_length ? p->notify[number] : 0;
    (void)usb_event_add_queue(0, code, p->owner, number, length, data);
}
