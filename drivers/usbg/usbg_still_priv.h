// Shared between the still-image function's sources; not an interface.
#pragma once

#include "drivers/usbg/usbg_still.h"
#include "platform/klib/slab.h"

#define SICD_EP_BULK_OUT 0
#define SICD_EP_BULK_IN 1
#define SICD_EP_INT_IN 2
#define SICD_EPS 3

struct sicd_ep {
    u8 address;
    u8 halted;
    u8 in_flight;
    struct usb_request* req;
};

struct sicd_state {
    u8* buf;               // kernel address of the reserved buffer, while the data device is open
    dma_addr_t buf_phys;
    unsigned long user_base;  // where the buffer is mapped in user space (mmap)
    u16 status;
    struct sicd_ep ep[SICD_EPS];
    u8 ctrl[32];
    u8 event[32];
    u32 reset_pending;
    unsigned long flags;   // saved interrupt state of the function lock
};

extern struct usbg_function* sicd_fn;

void sicd_error_line(const char* file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
#define SICD_ERR(...) sicd_error_line(__FILE__, __LINE__, __VA_ARGS__)

struct sicd_state* sicd_state_of(void);
struct usb_ep* sicd_gadget_ep(int index);  // null while stopped
int sicd_create_instance(void);
void sicd_free_instance(void);
// Notification of callback type `type` with `number` and data.
void sicd_notify(u32 type, u32 number, u32 length, const void* data);
// Function lock held or not: cancel a request in flight.
void sicd_cancel(int index);
void sicd_cancel_bulk(void);
int sicd_halt(int index);

extern const struct file_operations sicd_core_fops;
extern const struct file_operations sicd_data_fops;
extern const struct file_operations sicd_evt_fops;
