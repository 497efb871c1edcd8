// The platform's USB gadget core: endpoints and requests in the layout of the 2.6.22
// gadget API, the registration of a function's driver record, and the notification queue
// that user space reads.
//
// The device controller is high speed: endpoint 0 has a 64-byte packet, the two bulk
// endpoints (granted to a function at start in the order bulk-in, bulk-out) 512 bytes.
// Completions and callbacks run with local interrupts disabled, as from the controller's
// interrupt; a function must not sleep in them.
#pragma once

#include "platform/klib/dma.h"
#include "platform/klib/list.h"

struct usb_ep;

struct usb_request {
    void* buf;
    unsigned length;
    dma_addr_t dma;  // 0: no buffer
    unsigned no_interrupt : 1;
    unsigned zero : 1;          // end an exact multiple of the packet size with a zero-length packet
    unsigned short_not_ok : 1;
    void (*complete)(struct usb_ep* ep, struct usb_request* req);
    void* context;
    struct list_head list;  // the controller's while queued
    int status;             // 0 or a negative errno
    unsigned actual;        // bytes moved
};

struct usb_ep_ops {
    int (*enable)(struct usb_ep* ep, const void* descriptor);
    int (*disable)(struct usb_ep* ep);
    struct usb_request* (*alloc_request)(struct usb_ep* ep, gfp_t flags);
    void (*free_request)(struct usb_ep* ep, struct usb_request* req);
    void* (*alloc_buffer)(struct usb_ep* ep, unsigned bytes, dma_addr_t* dma, gfp_t flags);
    void (*free_buffer)(struct usb_ep* ep, void* buf, dma_addr_t dma, unsigned bytes);
    int (*queue)(struct usb_ep* ep, struct usb_request* req, gfp_t flags);
    int (*dequeue)(struct usb_ep* ep, struct usb_request* req);
    int (*set_halt)(struct usb_ep* ep, int value);
    int (*fifo_status)(struct usb_ep* ep);
    void (*fifo_flush)(struct usb_ep* ep);
};

struct usb_ep {
    void* driver_data;  // the function's
    const char* name;
    const struct usb_ep_ops* ops;
    struct list_head ep_list;
    unsigned maxpacket : 16;
};

static inline struct usb_request* usb_ep_alloc_request(struct usb_ep* ep, gfp_t flags) {
    return ep->ops->alloc_request(ep, flags);
}
static inline void usb_ep_free_request(struct usb_ep* ep, struct usb_request* req) { ep->ops->free_request(ep, req); }
static inline void* usb_ep_alloc_buffer(struct usb_ep* ep, unsigned bytes, dma_addr_t* dma, gfp_t flags) {
    return ep->ops->alloc_buffer(ep, bytes, dma, flags);
}
static inline void usb_ep_free_buffer(struct usb_ep* ep, void* buf, dma_addr_t dma, unsigned bytes) {
    ep->ops->free_buffer(ep, buf, dma, bytes);
}
static inline int usb_ep_queue(struct usb_ep* ep, struct usb_request* req, gfp_t flags) {
    return ep->ops->queue(ep, req, flags);
}
static inline int usb_ep_dequeue(struct usb_ep* ep, struct usb_request* req) { return ep->ops->dequeue(ep, req); }
static inline int usb_ep_set_halt(struct usb_ep* ep) { return ep->ops->set_halt(ep, 1); }
static inline int usb_ep_clear_halt(struct usb_ep* ep) { return ep->ops->set_halt(ep, 0); }

// A function's driver record. Its address names the driver in every call; the core hands
// it back as the first argument of each callback.
struct usb_gadgetcore_driver {
    const char* name;
    u8 id[2];  // identification bytes
    void* context;
    void (*start)(struct usb_gadgetcore_driver* drv, u8 param, u8 count, struct usb_ep** eps);
    void (*stop)(struct usb_gadgetcore_driver* drv);
    void (*set_halt)(struct usb_gadgetcore_driver* drv, struct usb_ep* ep);
    void (*clear_halt)(struct usb_gadgetcore_driver* drv, struct usb_ep* ep);
    void (*suspend)(struct usb_gadgetcore_driver* drv);
    void (*resume)(struct usb_gadgetcore_driver* drv);
    // 0 handled, 1 failed, 2 not a request of this function.
    int (*klass)(struct usb_gadgetcore_driver* drv, const u8* setup, struct usb_ep* ep0);
    int (*vendor)(struct usb_gadgetcore_driver* drv, const u8* setup, struct usb_ep* ep0);
};

// -EBUSY while another function is registered.
int usb_gadgetcore_register_driver(struct usb_gadgetcore_driver* drv);
void usb_gadgetcore_unregister_driver(struct usb_gadgetcore_driver* drv);
// Stops the active function (its stop callback) so that `drv` can take over.
int usb_gadgetcore_stop_other_driver(struct usb_gadgetcore_driver* drv);
// Queues a notification for user space; at most 16 bytes of data, copied.
int usb_event_add_queue(int queue, u32 code, u32 owner, u32 number, u32 length, const void* data);
