// The still-image function's one instance, its endpoint helpers and notifications.
#include <cstdarg>
#include <cstdio>

#include "drivers/usbg/usbg_still_priv.h"
#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"

struct usbg_function* sicd_fn = nullptr;

void sicd_error_line(const char* file, int line, const char* format, ...) {
    const char* base = std::strrchr(file, '/');
    base = base != nullptr ? base + 1 : file;
    char text[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    printk("%s(%d): [E]%s", base, line, text);
}

struct sicd_state* sicd_state_of(void) {
    return sicd_fn != nullptr ? static_cast<sicd_state*>(sicd_fn->priv) : nullptr;
}

struct usb_ep* sicd_gadget_ep(int index) {
    if (sicd_fn == nullptr || sicd_fn->eps == nullptr || index >= sicd_fn->ep_count) return nullptr;
    return sicd_fn->eps[index];
}

int sicd_create_instance(void) {
    if (sicd_fn != nullptr) return 0;
    auto* fn = static_cast<usbg_function*>(kzalloc(sizeof(usbg_function), GFP_ATOMIC));
    auto* st = static_cast<sicd_state*>(kzalloc(sizeof(sicd_state), GFP_ATOMIC));
    if (fn == nullptr || st == nullptr) {
        kfree(fn);
        kfree(st);
        SICD_ERR("can not create instance\n");
        return -ENOMEM;
    }
    st->status = USBG_STILL_STATUS_BUSY;
    fn->priv = st;
    sicd_fn = fn;
    return 0;
}

void sicd_free_instance(void) {
    if (sicd_fn == nullptr) return;
    usbg_cmn_clear_probe_info(sicd_fn);
    usbg_cmn_clear_ep_list(sicd_fn);
    kfree(sicd_fn->priv);
    kfree(sicd_fn);
    sicd_fn = nullptr;
}

void sicd_notify(u32 type, u32 number, u32 length, const void* data) {
    if (type > 7) {
        SICD_ERR("Unknown Callback ID\n");
        return;
    }
    const usbg_probe_info* p = &sicd_fn->probe;
    const u8* w = p->words + 4 * type;
    u32 code = u32(w[0]) | u32(w[1]) << 8 | u32(w[2]) << 16 | u32(w[3]) << 24;
    (void)usb_event_add_queue(0, code, p->owner, number, length, data);
}

void sicd_cancel(int index) {
    sicd_state* st = sicd_state_of();
    usb_ep* ep = sicd_gadget_ep(index);
    if (st == nullptr || ep == nullptr) return;
    unsigned long flags;
    local_irq_save(flags);
    sicd_ep* rec = &st->ep[index];
    if (rec->req != nullptr && rec->in_flight) (void)usb_ep_dequeue(ep, rec->req);
    local_irq_restore(flags);
}

void sicd_cancel_bulk(void) {
    sicd_cancel(SICD_EP_BULK_IN);
    sicd_cancel(SICD_EP_BULK_OUT);
}

int sicd_halt(int index) {
    sicd_state* st = sicd_state_of();
    usb_ep* ep = sicd_gadget_ep(index);
    if (st == nullptr || ep == nullptr) return -EIO;
    unsigned long flags;
    local_irq_save(flags);
    st->ep[index].halted = 1;
    int rc;
    if (index == SICD_EP_BULK_IN) {
        sicd_cancel(index);
        rc = usb_ep_set_halt(ep);
    } else {
        rc = usb_ep_set_halt(ep);
        sicd_cancel(index);
    }
    local_irq_restore(flags);
    return rc;
}
