// The mass-storage function's gadget callbacks: start and stop of the configuration,
// halts, the two class requests, and the reset recovery of Bulk-Only Transport. They run
// in the gadget core's context with local interrupts disabled and only post messages.
#include "drivers/usbg/storage.h"
#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"

u8 storage_wait_reset = 0;
u8 storage_bulk_in_halt_pending = 0;
u8 storage_bulk_out_halt_pending = 0;
u32 storage_reset_count = 0;

namespace {

constexpr u8 kClassOut = 0x21;
constexpr u8 kClassIn = 0xA1;
constexpr u8 kBulkOnlyReset = 0xFF;
constexpr u8 kGetMaxLun = 0xFE;

void storage_free_ep(struct usb_ep* ep) {
    auto* ctx = static_cast<storage_ep_ctx*>(ep->driver_data);
    if (ctx == nullptr) return;
    if (ctx->req != nullptr) {
        (void)usb_ep_dequeue(ep, ctx->req);
        usb_ep_free_request(ep, ctx->req);
    }
    kfree(ctx);
    ep->driver_data = nullptr;
}

void ep0_complete(struct usb_ep* ep, struct usb_request* req) {
    if (req->status != 0) error_ep_request_put_message(req->status);
    usb_ep_free_buffer(ep, req->buf, req->dma, 4);
    usb_ep_free_request(ep, req);
}

bool recovery_in_progress() { return storage_bulk_in_halt_pending || storage_bulk_out_halt_pending; }

}  // namespace

void storage_set_waitResetRecovery(void) {
    unsigned long flags;
    local_irq_save(flags);
    storage_wait_reset = storage_bulk_in_halt_pending = storage_bulk_out_halt_pending = 1;
    local_irq_restore(flags);
}

void storage_start(struct usb_gadgetcore_driver* drv, u8 param, u8 count, struct usb_ep** eps) {
    STORAGE_ENTRY(STF_CTRL);
    auto* fn = static_cast<usbg_function*>(drv->context);
    if (usbg_cmn_make_ep_list(fn, param, count, eps) != 0) {
        STORAGE_FAIL(STF_CTRL);
        return;
    }
    u8 slots = count < 2 ? count : 2;
    for (u8 i = 0; i < slots; ++i) {
        auto* ctx = static_cast<storage_ep_ctx*>(kzalloc(sizeof(storage_ep_ctx), GFP_ATOMIC));
        struct usb_request* req = ctx != nullptr ? usb_ep_alloc_request(eps[i], GFP_ATOMIC) : nullptr;
        if (req == nullptr) {
            kfree(ctx);
            STORAGE_FAIL(STF_CTRL);
            for (u8 j = 0; j < i; ++j) storage_free_ep(eps[j]);
            storage_maincnt_clearEp();
            usbg_cmn_clear_ep_list(fn);
            return;
        }
        ctx->req = req;
        eps[i]->driver_data = ctx;
        storage_maincnt_setEp(eps[i], i);
    }
    unsigned long flags;
    local_irq_save(flags);
    storage_wait_reset = storage_bulk_in_halt_pending = storage_bulk_out_halt_pending = 0;
    local_irq_restore(flags);
    storage_maincnt_reqStart();
}

void storage_stop(struct usb_gadgetcore_driver* drv) {
    STORAGE_ENTRY(STF_CTRL);
    auto* fn = static_cast<usbg_function*>(drv->context);
    storage_maincnt_clearEp();
    for (u8 i = 0; fn->eps != nullptr && i < fn->ep_count; ++i) storage_free_ep(fn->eps[i]);
    usbg_cmn_clear_ep_list(fn);
    storage_maincnt_reqStop();
}

void storage_ep_set_halt(struct usb_gadgetcore_driver* drv, struct usb_ep* ep) {
    (void)drv;
    auto* ctx = static_cast<storage_ep_ctx*>(ep->driver_data);
    if (ctx != nullptr && ctx->req != nullptr) (void)usb_ep_dequeue(ep, ctx->req);
    if (usb_ep_set_halt(ep) != 0) STORAGE_FAIL(STF_CTRL);
}

void storage_ep_clear_halt(struct usb_gadgetcore_driver* drv, struct usb_ep* ep) {
    (void)drv;
    u32 slot = ep == storage_maincnt_getEp(0) ? 0 : 1;
    unsigned long flags;
    local_irq_save(flags);
    if (!recovery_in_progress()) {
        if (usb_ep_clear_halt(ep) != 0) STORAGE_FAIL(STF_CTRL);
        local_irq_restore(flags);
        storage_maincnt_epClearHalt(slot);
        return;
    }
    if (storage_wait_reset) {  // the host must send the reset first: the endpoint stays halted
        local_irq_restore(flags);
        return;
    }
    if (slot == 0)
        storage_bulk_in_halt_pending = 0;
    else
        storage_bulk_out_halt_pending = 0;
    bool done = !recovery_in_progress();
    if (done) {
        struct usb_ep* in = storage_maincnt_getEp(0);
        struct usb_ep* out = storage_maincnt_getEp(1);
        if ((in != nullptr && usb_ep_clear_halt(in) != 0) || (out != nullptr && usb_ep_clear_halt(out) != 0))
            STORAGE_FAIL(STF_CTRL);
    }
    local_irq_restore(flags);
    if (done) storage_maincnt_compResetRecovery();
}

int storage_class(struct usb_gadgetcore_driver* drv, const u8* setup, struct usb_ep* ep0) {
    (void)drv;
    u16 value = u16(setup[2] | setup[3] << 8);
    u16 index = u16(setup[4] | setup[5] << 8);
    u16 length = u16(setup[6] | setup[7] << 8);
    bool reset = setup[0] == kClassOut && setup[1] == kBulkOnlyReset;
    bool max_lun = setup[0] == kClassIn && setup[1] == kGetMaxLun;
    if ((!reset && !max_lun) || value != 0 || index != 0) return 2;
    if (reset) {
        unsigned long flags;
        local_irq_save(flags);
        bool recovering = recovery_in_progress();
        if (recovering) storage_wait_reset = 0;
        if (!recovering) {
            ++storage_reset_count;
            // The transfers queued before the reset end now, so that a CBW the host sends
            // once the reset is done never lands in a request the main controller drops.
            for (u32 slot = 0; slot < 2; ++slot) {
                struct usb_ep* ep = storage_maincnt_getEp(slot);
                auto* ctx = ep != nullptr ? static_cast<storage_ep_ctx*>(ep->driver_data) : nullptr;
                if (ctx != nullptr && ctx->req != nullptr) (void)usb_ep_dequeue(ep, ctx->req);
            }
        }
        local_irq_restore(flags);
        if (!recovering) storage_maincnt_compMassStorageReset();
        return 0;
    }
    struct usb_request* req = usb_ep_alloc_request(ep0, GFP_ATOMIC);
    dma_addr_t dma = 0;
    void* buf = req != nullptr ? usb_ep_alloc_buffer(ep0, 4, &dma, GFP_ATOMIC) : nullptr;
    if (buf == nullptr) {
        if (req != nullptr) usb_ep_free_request(ep0, req);
        return 1;
    }
    u32 reply = length != 0 ? 1 : 0;
    static_cast<u8*>(buf)[0] = u8(storage_ctrl_rec != nullptr ? storage_ctrl_rec->highest_lun : 0);
    req->buf = buf;
    req->dma = dma;
    req->length = reply;
    req->no_interrupt = 0;
    req->short_not_ok = 0;
    req->zero = reply < length && reply % ep0->maxpacket == 0 ? 1 : 0;
    req->complete = ep0_complete;
    if (usb_ep_queue(ep0, req, GFP_ATOMIC) != 0) {
        STORAGE_FAIL(STF_CTRL);
        usb_ep_free_buffer(ep0, buf, dma, 4);
        usb_ep_free_request(ep0, req);
        return 1;
    }
    return 0;
}
